// The settings window's port tab, offscreen, over the fake facade: its rows per family,
// the port list, values arriving from the reading pass, the buttons turning usable,
// the sections, and the button handlers running a scripted editor and handing exactly
// one port command to the command object (or none when the edit is not confirmed).

#include <QtTest>

#include "PortReadScripts.h"

#include "support/FakeNetworkController.h"
#include "switchsettings/CJXQ4700SettingDisplay.h"
#include "support/FakeSettingsWindowHost.h"

#include "common/QvzTiming.h"
#include "resources/MeshlookResources.h"

#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>

#include <functional>
#include <memory>

namespace {

// The facade's device and the host's record are both stored under this address, and initialize()
// is given the same one. With a different address the window would look at a switch that has no
// scripted values.
const QByteArray kMac = QByteArray::fromHex("00a0de445566");
// The text expected as the result of every command that actions() lets through, compared whole.
const QString kComplete = QStringLiteral("設定が完了しました。");
// The four leading blanks are part of the cell text. The values drawn later carry the same indent,
// so comparisons have to include it.
const QString kReading = QStringLiteral("    取得中");

// Returns the folder for the screenshots below the build directory. It can be called for each
// picture, since mkpath() also succeeds when the folder is already there.
QString Artefacts()
{
    const QString folder = QStringLiteral(QT_TESTCASE_BUILDDIR) + QStringLiteral("/artefacts");
    QDir().mkpath(folder);
    return folder;
}

// Shorthand for a VLAN record. The joined flag defaults to 0, so only the tests that describe
// trunk membership need to pass it.
vlanData_t vlan(int registNum, int vlanId, const QString &name, int joined = 0)
{
    return vlanData_t{registNum, vlanId, name, joined};
}

// The registration numbers deliberately differ from the order of the IDs: number 2 is VLAN 30, 3
// is VLAN 10 and 4 is VLAN 20. A test can thus tell a list sorted by ID from one in registration
// order, and a request that carries the number from one that carries the ID.
const QList<vlanData_t> kRegistered = {vlan(1, 1, QStringLiteral("default")), vlan(2, 30, QStringLiteral("video")),
                                       vlan(3, 10, QStringLiteral("audio")), vlan(4, 20, QStringLiteral("control"))};

// One switch of a model, its host and an editor that answers from a queue.
struct Bench {
    // The window must stay the last member. Members are destroyed in reverse order, so it goes
    // before the launcher, host and facade it was given references or pointers to.
    FakeNetworkController facade;
    FakeSettingsWindowHost host;
    FakeSettingEditorLauncher launcher;
    std::unique_ptr<CJXQ4700SettingDisplay> window;

    // Fills the host with the facade, the VLANs and the switch's record before the window is built
    // on it, and attaches the launcher last. The window is not opened here; a test first scripts
    // the device and then calls initialize(), directly or through openPortTab().
    explicit Bench(const QString &model)
    {
        host.facade = &facade;
        host.registered = kRegistered;
        host.record(kMac).modelName = model;
        host.record(kMac).treeLabel = QStringLiteral("stage-left");
        host.record(kMac).systemName = QStringLiteral("stage-left");
        facade.SetDevice(kMac, FakeNetworkController::Device());
        window = std::make_unique<CJXQ4700SettingDisplay>(host);
        window->setEditorLauncher(&launcher);
    }
};

using Script = std::function<void(FakeNetworkController::Device &)>;
using Check = std::function<void(Bench &)>;


// No port shapes or polices.
void qosOff(FakeNetworkController::Device &d)
{
    // Request keys count ports from 1, while the working record's arrays count from 0: key
    // "GetQosShapingSpeed:2" belongs to shaping[1].
    for (int p = 1; p <= SETTING_PORT_COUNT; ++p) {
        d.values.insert(QStringLiteral("GetQosShapingSpeed:%1").arg(p), -1);
        d.values.insert(QStringLiteral("GetQosPolicingSpeed:%1").arg(p), -1);
    }
}

// Column 2 holds the values. A missing item yields a marker text instead of a null access, so a
// failed comparison shows what was wrong.
QString cellText(CJXQ4700SettingDisplay &window, int row)
{
    const QTableWidgetItem *item = window.PortTable()->item(row, 2);
    return item ? item->text() : QStringLiteral("<none>");
}

// Lists the rows from first to last, both included, that are not hidden. It asks for the hidden
// flag and not for what is scrolled into view, so the height of the window does not matter.
QList<int> shownRows(QTableWidget *table, int first, int last)
{
    QList<int> rows;
    for (int row = first; row <= last; ++row) {
        if (!table->isRowHidden(row))
            rows << row;
    }
    return rows;
}

} // namespace

// QtTest can store a type in a data column only when it is a known metatype. The macro specialises
// a Qt template and so has to stand outside the unnamed namespace, before the first addColumn()
// that uses the type.
Q_DECLARE_METATYPE(Script)
Q_DECLARE_METATYPE(Check)

class TestSwitchSettingsPortWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void beforeAnySwitch();
    void portTabPerModel_data();
    void portTabPerModel();
    void sectionsOpenAndClose();
    void jxq4610TrunkRowsOfTheSelectedPort();
    void actions_data();
    void actions();
    void qosRefusalShowsTheReasonAndSendsNothing();
    void deletedWhileAnEditorRuns_data();
    void deletedWhileAnEditorRuns();
    void noSelectedPortShowsTheNoticeOnly();
    void unchangedTextsLeaveTheCellsAlone();

private:
    // Opens the window for its switch, shows the port tab with `port` selected and
    // waits for the reading pass to end.
    static bool openPortTab(CJXQ4700SettingDisplay &window, int port);
};

void TestSwitchSettingsPortWindow::initTestCase()
{
    // Runs once before all the tests. The scale has to be set before a window exists, and the
    // waits below go through QvzTiming::Ms so that they shrink along with the window's own
    // intervals.
    InitMeshlookResources();
    QvzTiming::SetScalePercent(1);
}

// Takes the port counted from 1 and selects list row port - 1. It returns false when the pass has
// not ended within 30 seconds, so callers wrap it in QVERIFY. Device scripts must be applied
// before the call, or the pass may read the old values.
bool TestSwitchSettingsPortWindow::openPortTab(CJXQ4700SettingDisplay &window, int port)
{
    window.initialize(kMac);
    window.show();
    window.Tabs()->setCurrentIndex(1);
    window.PortList()->setCurrentRow(port - 1);
    if (!QTest::qWaitFor([&] { return !window.IsReading(); }, 30000))
        return false;
    // Values reach the window through the event loop, so those still queued when the pass ends are
    // delivered here, before the caller looks at the working data.
    QCoreApplication::processEvents();
    return true;
}

// Never calls initialize(), so everything checked here comes from building the window alone.
void TestSwitchSettingsPortWindow::beforeAnySwitch()
{
    Bench bench(QStringLiteral("JXQ4610-8G"));
    CJXQ4700SettingDisplay &window = *bench.window;
    QTableWidget *table = window.PortTable();
    // Rows 0 to 86; the other tests rely on these fixed row numbers for every model, because a row
    // that does not apply is hidden and not removed.
    QCOMPARE(table->rowCount(), 87);
    for (int row = 15; row <= 48; ++row)
        QCOMPARE(cellText(window, row), QStringLiteral("    "));
    // (Row 50 asks for the groups of the switch's ports: none before a switch is known.)
    for (int row : {1, 10, 14, 75, 85, 86}) {
        QPushButton *button = window.PortButton(row);
        QVERIFY2(button, qPrintable(QStringLiteral("row %1").arg(row)));
        QCOMPARE(button->text(), QStringLiteral("設定"));
        QVERIFY2(!button->isEnabled(), qPrintable(QStringLiteral("row %1").arg(row)));
        // The style sheet is checked besides the enabled flag because the two are separate
        // properties; portTabPerModel() expects the white counterpart once the button is usable.
        QVERIFY(button->styleSheet().startsWith(QStringLiteral("color: gray;")));
    }
    QCOMPARE(cellText(window, 1), kReading);
    // The merged cells: one button for the eight basic rows, the trunk name over 33 rows.
    QCOMPARE(table->rowSpan(1, 3), 8);
    // The spans must end where the section ends: 14 + 35 - 1 = 48 for the button cell and 16 + 33
    // - 1 = 48 for the trunk name.
    QCOMPARE(table->rowSpan(14, 3), 35);
    QCOMPARE(table->rowSpan(16, 1), 33);
    QCOMPARE(table->columnSpan(13, 1), 3);
    // Rows 13 and 49 carry the buttons that open and close the tag VLAN and multiple VLAN
    // sections, so they belong to no setting of their own.
    QVERIFY(window.PortButton(13) && window.PortButton(49));
    QCOMPARE(window.PortButton(13)->text(), QStringLiteral("タグVLAN"));
}

void TestSwitchSettingsPortWindow::portTabPerModel_data()
{
    // The expected rows are the whole visible set, so a row shown by mistake fails as much as a
    // missing one. The two JXQ4610P-8G cases differ only in the port, which shows that row 86
    // depends on the selected port and not just on the model.
    QTest::addColumn<QString>("model");
    QTest::addColumn<int>("port");
    QTest::addColumn<QList<int>>("rowsShown"); // of rows 0-86, sections closed
    QTest::addColumn<int>("listRows");         // ports offered in the list
    QTest::addColumn<QString>("row7");         // the family's name of the VRMP row

    const QString filter = QStringLiteral("VRMPフィルター");
    QTest::newRow("JXQ4610-8G") << "JXQ4610-8G" << 2 << QList<int>{0, 1, 2, 3, 7, 13} << 8 << filter;
    QTest::newRow("JXQ4610P-8G port 1 pauses PoE")
        << "JXQ4610P-8G" << 1 << QList<int>{0, 1, 2, 3, 7, 13, 86} << 8 << filter;
    QTest::newRow("JXQ4610P-8G port 5 does not") << "JXQ4610P-8G" << 5 << QList<int>{0, 1, 2, 3, 7, 13} << 8 << filter;
    // Rows 14 to 48 and 50 to 73 are absent because their sections start closed, leaving only the
    // headers 13 and 49. Rows 85 and 86 are not offered for this model.
    QTest::newRow("JXQ4700-24G") << "JXQ4700-24G" << 3
                                 << QList<int>{0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13,
                                               49, 74, 75, 76, 77, 78, 79, 80, 81, 82, 83, 84}
                                 << 24 << QStringLiteral("VRMPフレームの遮断");
}

// Repeats the opening steps instead of using openPortTab(), because it has to look at the window
// before the reading pass delivers anything.
void TestSwitchSettingsPortWindow::portTabPerModel()
{
    QFETCH(QString, model);
    QFETCH(int, port);
    QFETCH(QList<int>, rowsShown);
    QFETCH(int, listRows);
    QFETCH(QString, row7);

    Bench bench(model);
    CJXQ4700SettingDisplay &window = *bench.window;
    // The device is scripted before initialize(), which starts the reading, so that the pass finds
    // these values from its first request on.
    bench.facade.Edit(kMac, everyPortRead);
    window.initialize(kMac);
    window.show();
    window.Tabs()->setCurrentIndex(1);
    window.PortList()->setCurrentRow(port - 1);

    // Nothing has arrived from the switch yet: the values are being read and the
    // buttons cannot be used.
    QCOMPARE(window.getSettingPort(), port);
    // The checks down to the row label must stay ahead of the first QTRY macro. That macro runs
    // the event loop, after which values may have arrived and the button may be usable.
    QCOMPARE(cellText(window, 1), kReading);
    QVERIFY(!window.PortButton(1)->isEnabled());
    QVERIFY(window.PortTable()->isVisible());
    QCOMPARE(shownRows(window.PortTable(), 0, 86), rowsShown);
    // Ports the model lacks are hidden in the list, so count() alone would not give the number
    // offered.
    int offered = 0;
    for (int row = 0; row < window.PortList()->count(); ++row)
        offered += window.PortList()->isRowHidden(row) ? 0 : 1;
    QCOMPARE(offered, listRows);
    QCOMPARE(window.PortTable()->item(7, 1)->text().trimmed(), row7);

    // The refresh shows the values as they come and turns the button usable.
    QTRY_COMPARE_WITH_TIMEOUT(cellText(window, 1), QStringLiteral("    使用する"), 30000);
    QTRY_COMPARE_WITH_TIMEOUT(cellText(window, 3), QStringLiteral("    自動判別(auto)"), 30000);
    QTRY_VERIFY_WITH_TIMEOUT(window.PortButton(1)->isEnabled(), 30000);
    QVERIFY(window.PortButton(1)->styleSheet().startsWith(QStringLiteral("color: white;")));
    QTRY_VERIFY_WITH_TIMEOUT(!window.IsReading(), 30000);
    // The last values may arrive just before the pass ends. Two refresh intervals with a margin
    // let them be drawn, so the picture shows the finished tab.
    QTest::qWait(QvzTiming::Ms(QvzTiming::SettingRefresh) * 2 + 50);

    // The data tag names the picture and keeps the cases from overwriting one another:
    // "JXQ4610P-8G port 5 does not" becomes settings_port_tab_JXQ4610P-8G_port_5_does_not.png.
    const QString tag = QString::fromUtf8(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('_'));
    QVERIFY(window.grab().save(Artefacts() + QStringLiteral("/settings_port_tab_%1.png").arg(tag)));
    window.close();
}

void TestSwitchSettingsPortWindow::sectionsOpenAndClose()
{
    Bench bench(QStringLiteral("JXQ4700-8G"));
    CJXQ4700SettingDisplay &window = *bench.window;
    QVERIFY(openPortTab(window, 1));
    QTableWidget *table = window.PortTable();

    // Multiple VLAN: the groups of the switch's eight ports.
    window.PortButton(49)->click();
    // The section has 24 rows, 50 to 73, and shows one per port of the model: eight ports give 50
    // to 50 + 8 - 1 = 57.
    QCOMPARE(shownRows(table, 50, 73), (QList<int>{50, 51, 52, 53, 54, 55, 56, 57}));
    window.PortButton(49)->click();
    QCOMPARE(shownRows(table, 50, 73), QList<int>{});
    QCOMPARE(table->item(50, 1)->foreground().color(), QColor(Qt::white));

    // Tag VLAN: mode, access VLAN and one trunk row per registered VLAN besides the default.
    window.PortButton(13)->click();
    // Row 14 is the mode and row 15 the access VLAN. Four VLANs are registered and the default is
    // left out, so three trunk rows follow, 16 to 18.
    QCOMPARE(shownRows(table, 14, 48), (QList<int>{14, 15, 16, 17, 18}));
    // Audio comes first although it was registered after video, because the trunk rows follow the
    // VLAN IDs: 10, 20, 30.
    QTRY_COMPARE_WITH_TIMEOUT(cellText(window, 16), QStringLiteral("    audio\n    [VID=10] : 未参加"), 30000);
    window.PortButton(13)->click();
    QCOMPARE(shownRows(table, 14, 48), QList<int>{});
    window.close();
}

void TestSwitchSettingsPortWindow::jxq4610TrunkRowsOfTheSelectedPort()
{
    Bench bench(QStringLiteral("JXQ4610-8G"));
    CJXQ4700SettingDisplay &window = *bench.window;
    bench.facade.Edit(kMac, port2Trunk);
    QVERIFY(openPortTab(window, 2));
    window.PortButton(13)->click();

    // The native VLAN 20 is untagged; the joined VLANs 10 and 30 one per row. Each
    // redraw starts again at the top of the trunk list.
    for (int pass = 0; pass < 2; ++pass) {
        // Waiting for more than one refresh ensures the rows have been drawn again before they are
        // compared. If a redraw went on from the previous position, the second pass would find the
        // VLANs in other rows.
        QTest::qWait(QvzTiming::Ms(QvzTiming::SettingRefresh) * 2 + 50);
        QTRY_COMPARE_WITH_TIMEOUT(cellText(window, 15), QStringLiteral("    20(control)"), 30000);
        QCOMPARE(window.PortTable()->item(15, 1)->text(), QStringLiteral("        ネイティブVLAN ID"));
        QCOMPARE(cellText(window, 16), QStringLiteral("    10(audio)"));
        QCOMPARE(cellText(window, 17), QStringLiteral("    30(video)"));
        // The first trunk row without a VLAN gets a dash and stays hidden, so VLANs of an earlier
        // drawing cannot remain behind the visible rows.
        QCOMPARE(cellText(window, 18), QStringLiteral("    -"));
        QCOMPARE(shownRows(window.PortTable(), 14, 48), (QList<int>{14, 15, 16, 17}));
    }
    QVERIFY(window.grab().save(Artefacts() + QStringLiteral("/settings_port_tab_JXQ4610-8G_trunk.png")));

    // Port 1 is an access port of the default VLAN.
    window.PortList()->setCurrentRow(0);
    // Compared without waiting, so selecting a port has to redraw the section at once and not at
    // the next refresh. The dash in row 16 also shows that port 2's trunk rows have been cleared.
    QCOMPARE(cellText(window, 15), QStringLiteral("    1(default)"));
    QCOMPARE(window.PortTable()->item(15, 1)->text(), QStringLiteral("        アクセスVLAN ID"));
    QCOMPARE(cellText(window, 16), QStringLiteral("    -"));
    window.close();
}

void TestSwitchSettingsPortWindow::actions_data()
{
    // Each case is one press of a button with port 2 selected. The expected calls are compared as
    // a complete, ordered list, so a superfluous write or a changed order fails too.
    QTest::addColumn<QString>("model");
    QTest::addColumn<Script>("script"); // what the switch holds before the window opens
    QTest::addColumn<int>("button");
    QTest::addColumn<bool>("confirm");
    // Ignored for button 14, where actions() builds the answer itself from tagOption.
    QTest::addColumn<QVariant>("answer");
    // The launcher's record of the request. For an item editor the number after the colon is the
    // row of the pressed button; the JXQ4610 tag VLAN dialog is recorded with the port instead.
    QTest::addColumn<QString>("asked");
    QTest::addColumn<int>("command"); // the port command's item; -1 none
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<Check>("check");
    // Has an effect only for button 14; the other cases pass 1 merely to fill the column.
    QTest::addColumn<int>("tagOption"); // the JXQ4700 tag-VLAN editor's mode option

    const Script nothing = [](FakeNetworkController::Device &) {};
    const Check none = [](Bench &) {};
    // QVariant has no constructor for a list of int, so the values are wrapped through the
    // metatype system.
    auto list = [](const QList<int> &values) { return QVariant::fromValue(values); };

    // Port 2 reads use on, crossover on, auto speed, VRMP filter off.
    QTest::newRow("basic settings JXQ4610: only the new speed")
        << "JXQ4610-8G" << Script(everyPortRead) << 1 << true << list({1, 1, 4, 0, 0, 0, 0, 0}) << "item 1:1" << 1
        << QStringList{"SetSpeed:2"} << Check([](Bench &b) {
               // The editor answers positions in its list, not switch values: option 4 is written
               // as speed 5. The first two answers equal what was read and therefore cause no
               // write.
               QCOMPARE(b.facade.written("SetSpeed:2").toInt(), 5);
               QCOMPARE(b.window->WorkingData().nowDataPort().speed[1], 5);
           }) << 1;
    // Port 2 runs at 1000 full duplex, which the JXQ4610's list has no option for: the
    // editor selects none, and switching the crossover off leaves the speed alone.
    QTest::newRow("basic settings JXQ4610: a speed without an option is kept")
        << "JXQ4610-8G" << Script([](FakeNetworkController::Device &d) {
               // The shared script runs first, so the speed inserted after it is the one the
               // switch holds when the pass reads it.
               everyPortRead(d);
               d.values.insert(QStringLiteral("GetSpeed:2"), 6);
           })
        << 1 << true << list({1, 0, -1, 0, 0, 0, 0, 0}) << "item 1:1" << 1 << QStringList{"SetClossStraightAutoCorrect:2"}
        << Check([](Bench &b) {
               // An answer of -1 means no option was chosen. Taken as a value it would overwrite
               // the speed, so both the missing SetSpeed call and the kept 6 matter here.
               QCOMPARE(b.facade.written("SetClossStraightAutoCorrect:2").toInt(), 0);
               QCOMPARE(b.window->WorkingData().nowDataPort().speed[1], 6);
           }) << 1;
    // The answers differ from what the switch holds, so a handler that overlooked the cancelled
    // editor would send a command and fail the case.
    QTest::newRow("basic settings not confirmed")
        << "JXQ4610-8G" << Script(everyPortRead) << 1 << false << list({0, 0, 5, 0, 0, 0, 0, 0}) << "item 1:1" << -1
        << QStringList{} << none << 1;
    // Use, crossover and speed repeat the values already read, which leaves five changed settings
    // and so five calls.
    QTest::newRow("basic settings JXQ4700: all eight, downshift to data blocking")
        << "JXQ4700-8G" << Script(everyPortRead) << 1 << true << list({1, 1, 0, 1, 1, 1, 1, 1}) << "item 1:1" << 1
        << QStringList{"SetLinkSpeedDownShift:2", "SetFlowControl:2", "SetLoopDetect_Port:2",
                       "SetShutoutSwitchControlPacket:2", "SetShutoutDataPacket:2"}
        << none << 1;
    QTest::newRow("QoS JXQ4700-24G: DSCP, unit, shaping and policing")
        << "JXQ4700-24G" << Script(qosOff) << 10 << true << list({1, 3, 5}) << "item 1:10" << 10
        << QStringList{"SetDscpRemarkingType:2",  "SetDscpRemarkingClass:2", "SetQosSpeedUnit",
                       "SetQosShapingUse:2",      "SetQosShapingSpeed:2",    "SetQosPolicingUse:2",
                       "SetQosPolicingSpeed:2"}
        << Check([](Bench &b) {
               // The DSCP options run against the classes: class = 5 - option, so option 1 gives
               // 4, and option 4 in the next case gives 1.
               QCOMPARE(b.facade.written("SetDscpRemarkingClass:2").toInt(), 4);
               QCOMPARE(b.facade.written("SetQosSpeedUnit").toInt(), 1);
               // A speed is written as one less than its option, since option 0 stands for off:
               // shaping 3 is written as 2 and policing 5 as 4. The working record keeps the
               // option itself, hence 3 below.
               QCOMPARE(b.facade.written("SetQosShapingSpeed:2").toInt(), 2);
               QCOMPARE(b.facade.written("SetQosPolicingSpeed:2").toInt(), 4);
               QCOMPARE(b.window->WorkingData().nowDataPort().shaping[1], 3);
           }) << 1;
    QTest::newRow("QoS JXQ4700-8G: DSCP only, no unit")
        << "JXQ4700-8G" << nothing << 10 << true << list({4}) << "item 1:10" << 10
        << QStringList{"SetDscpRemarkingType:2", "SetDscpRemarkingClass:2"}
        << Check([](Bench &b) { QCOMPARE(b.facade.written("SetDscpRemarkingClass:2").toInt(), 1); }) << 1;
    QTest::newRow("tag VLAN JXQ4610: the dialog's trunk entry as it stands")
        << "JXQ4610-8G" << Script(port2Trunk) << 14 << true << QVariant() << "tagVlan 2" << 14 << QStringList{"SetVlanPortModeAll"}
        << Check([](Bench &b) {
               stVlanPortModeAllEntry sent;
               int writes = 0;
               // The entry is copied out and compared outside, because a failing QCOMPARE only
               // returns from the lambda it stands in.
               b.facade.Edit(kMac, [&](FakeNetworkController::Device &d) {
                   writes = d.vlanPortModesWritten.size();
                   // first() must not be called on an empty list. Without a write, the comparison
                   // of the count below fails and ends the check before the entry is looked at.
                   if (writes > 0)
                       sent = d.vlanPortModesWritten.first().ports.value(0);
               });
               QCOMPARE(writes, 1);
               QCOMPARE(sent.portNumber, 2);
               QCOMPARE(sent.vlanMode, 1);
               QCOMPARE(sent.nativeVlanId, 20);
               QCOMPARE(sent.vlanPairCount, 2);
               // Each pair is a VLAN ID and its joined flag from the dialog's trunk list. VLAN 30
               // is sent with 0, so an entry that is not joined is passed on and not dropped.
               QCOMPARE(sent.vlanPairs, (QList<QPair<int, int>>{{10, 1}, {30, 0}}));
               QCOMPARE(b.window->WorkingData().nowDataPort().tagVlan[1].mode, 1);
               QCOMPARE(b.host.calls.count(QStringLiteral("NotifyPortConnectUpdateRequest")), 1);
           }) << 1;
    QTest::newRow("tag VLAN JXQ4610 not confirmed")
        << "JXQ4610-8G" << Script(port2Trunk) << 14 << false << QVariant() << "tagVlan 2" << -1 << QStringList{} << none << 1;
    QTest::newRow("tag VLAN JXQ4700: option 1 is an access port")
        << "JXQ4700-8G" << nothing << 14 << true << QVariant() << "item 1:14" << 14
        << QStringList{"SetTagVLANMode:2", "SetTagVLANId:3", "SetTagVLANAccess:2"} << Check([](Bench &b) {
               // The written mode is one less than the option: 1 - 1 = 0 for an access port. In
               // the calls, SetTagVLANId:3 carries the registration number of audio, while the
               // other two end in the port.
               QCOMPARE(b.facade.written("SetTagVLANMode:2").toInt(), 0);
               QCOMPARE(b.window->WorkingData().nowDataPort().tagVlan[1].accessVlan.vlanId, 10);
           }) << 1;
    // The editor is confirmed and still no command follows, so actions() expects the notice to be
    // visible here, unlike in the cancelled cases.
    QTest::newRow("tag VLAN JXQ4700: option 3 is no mode, nothing is sent")
        << "JXQ4700-8G" << nothing << 14 << true << QVariant() << "item 1:14" << -1 << QStringList{} << none << 3;
    // The position in the answer gives the group: entries 0 and 2 are set, so groups 1 and 3 are
    // written for port 2. Groups answered with 0 cause no call.
    QTest::newRow("multiple VLAN: groups 1 and 3")
        << "JXQ4700-8G" << nothing << 50 << true << list({1, 0, 1, 0, 0, 0, 0, 0}) << "item 1:50" << 50
        << QStringList{"SetMultipleVLANUse", "SetMultipleVLAN:2,1", "SetMultipleVLAN:2,3"} << none << 1;
    QTest::newRow("frame counters: transmit option 19 in slot 2 is kind 27")
        << "JXQ4700-8G" << nothing << 75 << true << list({0, 19, 0, 0, 2, 12}) << "item 1:75" << 75
        << QStringList{"SetTxFrameCounter:2,2", "SetRxFrameCounter:2,2", "SetRxFrameCounter:2,3"}
        << Check([](Bench &b) {
               // The answer holds three transmit slots followed by three receive slots: 0, 19, 0
               // and 0, 2, 12. Slots left at 0 are not written. Transmit option 19 is translated
               // to kind 27, whereas receive option 12 is written unchanged.
               QCOMPARE(b.facade.written("SetTxFrameCounter:2,2").toInt(), 27);
               QCOMPARE(b.facade.written("SetRxFrameCounter:2,3").toInt(), 12);
           }) << 1;
    QTest::newRow("PoE class option 2 is class 5")
        << "JXQ4700-8PoE" << nothing << 85 << true << QVariant(2) << "item 1:85" << 85
        << QStringList{"SetPoeClassSetting:2"}
        << Check([](Bench &b) { QCOMPARE(b.facade.written("SetPoeClassSetting:2").toInt(), 5); }) << 1;
    QTest::newRow("PoE supply option 1 stops the supply")
        << "JXQ4610P-8G" << Script([](FakeNetworkController::Device &d) { d.poeStatus[2] = 1; }) << 86 << true
        << QVariant(1) << "item 1:86" << 86 << QStringList{"SetPoeSupply:2"}
        << Check([](Bench &b) { QCOMPARE(b.window->WorkingData().nowDataPort().poeSupply[1], 1); }) << 1;
}

// Runs one case: open the tab on port 2, queue the answer, press the button, then compare what the
// editor was asked, the command signal, its result and the facade calls. Cases without a command
// leave early.
void TestSwitchSettingsPortWindow::actions()
{
    QFETCH(QString, model);
    QFETCH(Script, script);
    QFETCH(int, button);
    QFETCH(bool, confirm);
    QFETCH(QVariant, answer);
    QFETCH(QString, asked);
    QFETCH(int, command);
    QFETCH(QStringList, calls);
    QFETCH(Check, check);
    QFETCH(int, tagOption);

    Bench bench(model);
    CJXQ4700SettingDisplay &window = *bench.window;
    bench.facade.Edit(kMac, script);
    QVERIFY(openPortTab(window, 2));

    // The JXQ4700 tag-VLAN editor answers the working record with the mode as its
    // option (1: access) and the access VLAN "audio"; the JXQ4610 dialog a trunk entry
    // with native VLAN 20.
    FakeSettingEditorLauncher::Answer reply;
    reply.confirmed = confirm;
    reply.value = answer;
    if (button == 14) {
        // A copy of the record as it was read, so only port 2, index 1, differs from the working
        // data. It has to be taken after openPortTab(), when the reading is over.
        nowData_Port_t record = window.WorkingData().nowDataPort();
        record.tagVlan[1].mode = tagOption;
        record.tagVlan[1].accessVlan = vlan(3, 10, QStringLiteral("audio"));
        reply.value = QVariant::fromValue(record);
        // Both kinds of answer are filled, since the same press leads to the item editor on one
        // family and to the dialog on the other.
        reply.tagVlan.mode = 1;
        reply.tagVlan.accessVlan = vlan(4, 20, QStringLiteral("control"));
        reply.tagVlan.trunkVlanList = {vlan(3, 10, QStringLiteral("audio"), 1), vlan(2, 30, QStringLiteral("video"), 0)};
    }
    bench.launcher.answers.append(reply);

    // The spies have to exist before the click, because the command signal is expected as soon as
    // click() returns.
    QSignalSpy commands(&window, &CJXQ4700SettingDisplay::execCommand_Port);
    QSignalSpy results(window.CommandObject(), &CJXQ4700SettingThread::MessageUpdate);
    // Drops the requests of the reading pass, so that the calls compared later are only those of
    // the command.
    bench.facade.clearCalls();
    QPushButton *pushed = window.PortButton(button);
    QVERIFY(pushed);
    // The button is enabled by a refresh, which may come after the end of the pass. click() on a
    // disabled button does nothing, and the editor would never be asked.
    QTRY_VERIFY_WITH_TIMEOUT(pushed->isEnabled(), 30000);
    pushed->click();

    QCOMPARE(bench.launcher.asked, QStringList{asked});
    if (command < 0) {
        QCOMPARE(commands.count(), 0);
        // A result would come back from the command object later, so a short wait gives a wrongly
        // started command the chance to show itself.
        QTest::qWait(50);
        QCOMPARE(results.count(), 0);
        QCOMPARE(bench.facade.calls(), QStringList{});
        // A confirmed edit has shown the notice; a cancelled one nothing.
        QCOMPARE(window.MessageBox()->isVisible(), confirm);
        return;
    }
    QCOMPARE(commands.count(), 1);
    QCOMPARE(commands.first().at(0).toInt(), command);
    QCOMPARE(commands.first().at(2).toBool(), false);
    QCOMPARE(commands.first().at(3).toInt(), 0);
    // The result may already be there. Calling wait() alone would then stand waiting for a second
    // one until the time ran out.
    QVERIFY(results.count() == 1 || results.wait(30000));
    QCOMPARE(results.count(), 1);
    QCOMPARE(results.first().first().toString(), kComplete);
    QCOMPARE(bench.facade.calls(), calls);
    // Runs only after the result has arrived, when the writes are done and the working record can
    // be compared.
    check(bench);
    window.close();
}

void TestSwitchSettingsPortWindow::qosRefusalShowsTheReasonAndSendsNothing()
{
    Bench bench(QStringLiteral("JXQ4700-24G"));
    CJXQ4700SettingDisplay &window = *bench.window;
    // Shaping 512kbps (unit 0) and policing 50Mbps (unit 2) cannot share the switch's unit.
    bench.launcher.confirm(QVariant::fromValue(QList<int>{0, 2, 6}));
    // The answer queued above leaves DSCP at 0, so the speeds are the only reason for a refusal.
    // In actions_data(), options 3 and 5 are accepted because both use unit 1.
    QVERIFY(openPortTab(window, 1));
    QSignalSpy commands(&window, &CJXQ4700SettingDisplay::execCommand_Port);
    QSignalSpy messages(&window, &CJXQ4700SettingDisplay::MessageUpdate);
    bench.facade.clearCalls();
    QTRY_VERIFY_WITH_TIMEOUT(window.PortButton(10)->isEnabled(), 30000);
    window.PortButton(10)->click();
    QCOMPARE(commands.count(), 0);
    QCOMPARE(messages.count(), 1);
    QCOMPARE(messages.first().first().toString(),
             QStringLiteral("QoS機能の設定に失敗しました。\n送信シェーピングと受信ポリシングが使用できない組み合わせです。"));
    // The signal has been counted already, but the box may take up the text only later, so this is
    // polled.
    QTRY_COMPARE_WITH_TIMEOUT(window.MessageBox()->text(), messages.first().first().toString(), 30000);
    QCOMPARE(bench.facade.calls(), QStringList{});
    window.close();
}

// The window deleted while one of its editors runs: the handler touches nothing of it
// afterwards and nothing is sent.
void TestSwitchSettingsPortWindow::deletedWhileAnEditorRuns_data()
{
    // The cases cover both ways of asking for an editor, the JXQ4610 dialog and the item editor,
    // since each has its own code after the editor returns.
    QTest::addColumn<QString>("model");
    QTest::addColumn<int>("button");
    QTest::addColumn<QString>("asked");
    QTest::newRow("JXQ4610 tag-VLAN dialog") << "JXQ4610-8G" << 14 << "tagVlan 2";
    QTest::newRow("JXQ4700 tag-VLAN editor") << "JXQ4700-8G" << 14 << "item 1:14";
    QTest::newRow("basic settings editor") << "JXQ4700-8G" << 1 << "item 1:1";
}

void TestSwitchSettingsPortWindow::deletedWhileAnEditorRuns()
{
    QFETCH(QString, model);
    QFETCH(int, button);
    QFETCH(QString, asked);
    Bench bench(model);
    bench.facade.Edit(kMac, port2Trunk);
    QVERIFY(openPortTab(*bench.window, 2));
    QPushButton *pushed = bench.window->PortButton(button);
    QVERIFY(pushed);
    QTRY_VERIFY_WITH_TIMEOUT(pushed->isEnabled(), 30000);
    // The answer is confirmed, so a handler that went on after the window's end would be on the
    // path that sends.
    bench.launcher.confirm(QVariant::fromValue(bench.window->WorkingData().nowDataPort()));
    // Destroys the window while its click handler is still on the stack. The pushed button goes
    // with it, so the pointer must not be used after click().
    bench.launcher.whileOpen = [&bench]() { bench.window.reset(); };
    bench.facade.clearCalls();
    pushed->click();
    QVERIFY(!bench.window);
    QCOMPARE(bench.launcher.asked, QStringList{asked});
    QCoreApplication::processEvents();
    // Only writes are forbidden. Read requests are let pass, because they change nothing on the
    // switch.
    for (const QString &call : bench.facade.calls())
        QVERIFY2(!call.startsWith(QLatin1String("Set")), qPrintable(call));
}

void TestSwitchSettingsPortWindow::noSelectedPortShowsTheNoticeOnly()
{
    Bench bench(QStringLiteral("JXQ4700-8G"));
    CJXQ4700SettingDisplay &window = *bench.window;
    QVERIFY(openPortTab(window, 1));
    window.PortList()->setCurrentRow(-1);
    // The port is the list row plus 1, so row -1 gives 0, which stands for no port. The handler
    // must not use it as an array index, where it would become -1.
    QCOMPARE(window.getSettingPort(), 0);
    bench.launcher.confirm(QVariant::fromValue(QList<int>{1, 1, 0, 1, 1, 1, 1, 1}));
    QSignalSpy commands(&window, &CJXQ4700SettingDisplay::execCommand_Port);
    // Called directly, so the outcome does not depend on whether the button is enabled without a
    // selection.
    window.onButtonBaseSetting();
    QCOMPARE(bench.launcher.asked, QStringList{"item 1:1"});
    QVERIFY(window.MessageBox()->isVisible());
    QCOMPARE(window.MessageBox()->text(), QStringLiteral("設定を変更しています。"));
    QCOMPARE(window.MessageBox()->windowTitle(), QStringLiteral("基本機能"));
    QCOMPARE(commands.count(), 0);
    window.close();
}

void TestSwitchSettingsPortWindow::unchangedTextsLeaveTheCellsAlone()
{
    Bench bench(QStringLiteral("JXQ4700-8G"));
    CJXQ4700SettingDisplay &window = *bench.window;
    QVERIFY(openPortTab(window, 1));
    window.PortButton(13)->click();
    QTableWidget *table = window.PortTable();
    const int lineHeight = QFontMetrics(table->font()).height();
    QTRY_COMPARE_WITH_TIMEOUT(cellText(window, 16), QStringLiteral("    audio\n    [VID=10] : 未参加"), 30000);
    // One line feed after wrapping: the base height and two lines.
    const int base = table->rowHeight(1);
    // Serves as the starting point for the second half: the row has grown with its text, so a
    // shrunken row can later tell whether the cell was written again.
    QCOMPARE(table->rowHeight(16), base + 2 * lineHeight);

    // A cell whose text the refresh would write again is not written.
    table->item(1, 2)->setText(QStringLiteral("untouched"));
    // Both marks bypass the window. If a refresh wrote the cells again, the old text would return
    // to row 1 and the larger height to row 16.
    table->setRowHeight(16, base);
    QTest::qWait(QvzTiming::Ms(QvzTiming::SettingRefresh) * 3 + 50);
    QCOMPARE(cellText(window, 1), QStringLiteral("untouched"));
    QCOMPARE(table->rowHeight(16), base);

    // A new value is drawn at the next refresh.
    window.WorkingData().nowDataPort().portUse[0] = 1;
    // The new value differs from what the window drew last, so the cell is written and the mark
    // disappears. This also proves that the refresh was running during the wait above.
    QTRY_COMPARE_WITH_TIMEOUT(cellText(window, 1), QStringLiteral("    使用する"), 30000);
    window.close();
}

// The tests create widgets, so this main function sets up a full QApplication. The moc file is
// included because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestSwitchSettingsPortWindow)
#include "tst_switchsettings_portwindow.moc"
