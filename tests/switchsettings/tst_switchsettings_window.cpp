// The settings window's frame and switch tab over the fake facade and a fake host:
// rows per family, values replacing "取得中" as the reading pass delivers them, the
// buttons that follow, each tab drawn at once as it comes into view, the message box,
// closing, the switch tab's actions, and the reading threads of many openings.

#include <QtTest>

#include "support/EnglishTexts.h"
#include "support/FakeRegistryHost.h"
#include "support/FakeSettingsWindowHost.h"
#include "support/LabelSaveRefused.h"
#include "support/OwnTestHome.h"
#include "support/ProgramEnd.h"
#include "support/RootTests.h"
#include "support/SavesDone.h"
#include "support/SilentSwitch.h"
#include "switchsettings/CJXQ4700DataUpdateThread.h"
#include "switchsettings/CJXQ4700SettingDisplay.h"

#include "common/QvzFolders.h"
#include "common/QvzTiming.h"
#include "resources/MeshlookResources.h"

#include <QJsonObject>
#include <QLabel>
#include <QListWidget>
#include <QScopeGuard>
#include <QPushButton>
#include <QSemaphore>
#include <QTabWidget>
#include <QTableWidget>

#include <memory>

namespace {

// The length is passed because the literals hold zero bytes. Built from the bare pointer, a
// QByteArray would stop at the first of them, and these keys would all be empty and equal.
const QByteArray kJxq4610("\x00\x11\x22\x00\x00\x01", 6);
const QByteArray kJxq4610P("\x00\x11\x22\x00\x00\x02", 6);
const QByteArray kJxq4700("\x00\x11\x22\x00\x00\x03", 6);
const QByteArray kJxq4700_8G("\x00\x11\x22\x00\x00\x04", 6);
const QByteArray kOtherJxq4610("\x00\x11\x22\x00\x00\x05", 6);
const QByteArray kPc("\x00\x11\x22\x00\x00\x06", 6);

// The two texts a cell shows in place of a value. In the working data -1 stands for a value still
// being read and -2 for a read that failed, as the mirroring rows of switchValueTexts_data show.
const QString kReading = QStringLiteral("取得中");
const QString kFailed = QStringLiteral("取得失敗");

// The window puts four blanks before a formatted value. Expected texts of two lines write the
// blanks of their second line themselves, since this adds them only at the front.
QString lead(const QString &text)
{
    return QStringLiteral("    ") + text;
}

// Both ends of a range count: {{0, 3}, {68, 80}} gives 4 + 13 = 17 rows. Ranges are appended in
// the order given, so write them ascending, or the list will not equal what shownRows returns.
QList<int> rangeOf(std::initializer_list<QPair<int, int>> ranges)
{
    QList<int> rows;
    for (const auto &range : ranges) {
        for (int row = range.first; row <= range.second; ++row)
            rows.append(row);
    }
    return rows;
}

// The hidden flag belongs to the row and not to the view, so this also works for the grid of a tab
// that is not in front. The result is ascending.
QList<int> shownRows(const QTableWidget *table)
{
    QList<int> rows;
    for (int row = 0; row < table->rowCount(); ++row) {
        if (!table->isRowHidden(row))
            rows.append(row);
    }
    return rows;
}

// Column 2 holds the value. A missing item gives an empty string, so a caller cannot tell it from
// an item with no text.
QString cellText(const QTableWidget *table, int row)
{
    const QTableWidgetItem *item = table->item(row, 2);
    return item ? item->text() : QString();
}

using SwitchDataSetter = std::function<void(nowData_Switch_t &)>;

// Pictures go to the folder named by the environment variable, or to the temporary folder when it
// is not set. The callers check the result of the save, so the folder has to exist and be
// writable.
QString artefactFolder()
{
    return qEnvironmentVariable("MESHLOOK_BIN_DIR", QDir::tempPath());
}

} // namespace

// Lets a data table have a column of setter functions. The macro specialises a Qt template, so it
// has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(SwitchDataSetter)

class TestSwitchSettingsWindow : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls initTestCase once, and init and cleanup around every data row of every test.
    // Two rows of one test therefore never share a window.
    void initTestCase();
    void init();
    void cleanup();

    void rowsPerFamily_data();
    void rowsPerFamily();
    void poeRowFollowsTheSelectedPort_data();
    void poeRowFollowsTheSelectedPort();
    void readingTurnsIntoValues_data();
    void readingTurnsIntoValues();
    void aFailedReadShowsFailedAndEnablesTheButton();
    void switchValueTexts_data();
    void switchValueTexts();
    void unchangedDataTouchesNoCell();
    void wrapLabelText_data();
    void wrapLabelText();
    void titleDoesNotStack();
    void resultClosesTheWindow_data();
    void resultClosesTheWindow();
    void portGridHiddenUntilAPortIsChosen();
    void tabComingIntoViewShowsTheValuesOfThatMoment_data();
    void tabComingIntoViewShowsTheValuesOfThatMoment();
    void otherSwitches();
    void otherSwitchVlansKeptByAFactoryReset();

    void rebootAfterConfirmation_data();
    void rebootAfterConfirmation();
    void windowAnswersWhileTheSwitchIsSilent_data();
    void windowAnswersWhileTheSwitchIsSilent();
    void confirmationsDefaultToTheAnswerThatChangesNothing_data();
    void confirmationsDefaultToTheAnswerThatChangesNothing();
    void factoryResetRetriesTheNameOnATimer();
    void closeStopsTheNameRetries();
    void toggleSendsOnlyAChange_data();
    void toggleSendsOnlyAChange();
    void unchangedNameSendsNothing();
    void labelIsKeptLocally();
    void labelRefusedSaysWhy_data();
    void labelRefusedSaysWhy();
    void closingDuringAnEditorSendsNothing();
    void firmwareUpdateCarriesTheWindow();
    void sectionsOpenAndClose();
    void vlanNewTakesTheSmallestFreeNumber();
    void vlanNewAtTheLimitShowsOnlyTheBox();
    void vlanSettingSendsTheDeletions();

    void tabsAndPortListInEachLanguage_data();
    void tabsAndPortListInEachLanguage();

    void twentyOpeningsLeaveNoThread();
    void destroyedWhileReadingLeavesTheThreadToEnd();

private:
    CJXQ4700SettingDisplay &open(const QByteArray &mac);
    // Waits until the pass of the current opening has ended and its values are stored.
    void finishReading();
    void addSwitch(const QByteArray &mac, const QString &model, const QString &label);

    // Unlike the other three fakes, this one is not replaced between tests. init clears its
    // failures and calls and sets its devices again, so state added to it by other means would
    // carry over into the next test.
    FakeNetworkController m_facade;
    FakeSettingsWindowHost m_host;
    FakeSettingEditorLauncher m_launcher;
    FakeSettingsDialogs m_dialogs;
    // Declared last so that it is destroyed first: the window refers to the host and the launcher
    // above.
    std::unique_ptr<CJXQ4700SettingDisplay> m_window;
};

void TestSwitchSettingsWindow::initTestCase()
{
    // Runs the program's own pauses at one percent of their length, so that retries and timers end
    // within the waits of the tests. closeStopsTheNameRetries goes back to full length for a
    // while.
    QvzTiming::SetScalePercent(1);
    InitMeshlookResources();
}

// One text serves as tree label, system name and label in the host and as the device's name in the
// facade. Tests that compare a name with the current one, such as unchangedNameSendsNothing, rely
// on the two sides agreeing.
void TestSwitchSettingsWindow::addSwitch(const QByteArray &mac, const QString &model, const QString &label)
{
    FakeSettingsWindowHost::Record &record = m_host.record(mac);
    record.modelName = model;
    record.treeLabel = label;
    record.systemName = label;
    record.label = label;
    FakeNetworkController::Device device;
    device.systemName = label.toUtf8();
    m_facade.SetDevice(mac, device);
}

void TestSwitchSettingsWindow::init()
{
    m_host = FakeSettingsWindowHost();
    m_launcher = FakeSettingEditorLauncher();
    m_dialogs = FakeSettingsDialogs();
    // Has to follow the assignment of a fresh host above, which would otherwise wipe the pointer.
    m_host.facade = &m_facade;
    m_facade.ClearFailures();
    m_facade.clearCalls();
    addSwitch(kJxq4610, QStringLiteral("JXQ4610-8G"), QStringLiteral("SW-4610"));
    addSwitch(kJxq4610P, QStringLiteral("JXQ4610P-8G"), QStringLiteral("SW-4610P"));
    addSwitch(kJxq4700, QStringLiteral("JXQ4700-24G"), QStringLiteral("SW-4700"));
    addSwitch(kJxq4700_8G, QStringLiteral("JXQ4700-8G"), QStringLiteral("SW-4700-8"));
    addSwitch(kOtherJxq4610, QStringLiteral("JXQ4610-16G"), QStringLiteral("SW-other"));
    // A record with nothing but a model name, for a device that has no settings window.
    // otherSwitches offers it and expects it to be turned down.
    m_host.record(kPc).modelName = QStringLiteral("PC");
    // The dialogs are set for the whole program, so boxes asked anywhere in the window's code land
    // in m_dialogs. cleanup takes the pointer away again.
    SetQvzUserDialogs(&m_dialogs);
    m_window = std::make_unique<CJXQ4700SettingDisplay>(m_host);
    m_window->setEditorLauncher(&m_launcher);
}

void TestSwitchSettingsWindow::cleanup()
{
    // A test that raised the scale may have left early on a failed check, so the short pauses are
    // restored here for the tests that follow.
    QvzTiming::SetScalePercent(1);
    // The hook often captures locals of the test that has just returned. It goes before the window
    // does, because a reader may still be making calls while the window is torn down.
    m_facade.SetOnCall({});
    m_window.reset();
    SetQvzUserDialogs(nullptr);
}

// Does not wait for the reading: the window is shown while its reader thread may still be at work.
// Tests that need the values call finishReading next. The reference holds until m_window is
// replaced or reset.
CJXQ4700SettingDisplay &TestSwitchSettingsWindow::open(const QByteArray &mac)
{
    m_window->initialize(mac);
    m_window->show();
    return *m_window;
}

// The window's own texts (tabs, port list, the hint before a port is chosen) in Japanese,
// and in English with the translation loaded, as a picture of each.
void TestSwitchSettingsWindow::tabsAndPortListInEachLanguage_data()
{
    QTest::addColumn<bool>("english");
    QTest::addColumn<QStringList>("texts"); // the two tabs, port 1, the hint
    QTest::newRow("Japanese") << false
                              << QStringList{"スイッチの設定", "ポートの設定", "ポート 1",
                                             "左欄から設定変更するポートを選択してください。"};
    QTest::newRow("English") << true
                             << QStringList{"Switch settings", "Port settings", "Port 1",
                                            "Select the port to change in the list on the left."};
}

void TestSwitchSettingsWindow::tabsAndPortListInEachLanguage()
{
    QFETCH(bool, english);
    QFETCH(QStringList, texts);
    // Kept to the end of the test so that the translation stays in force while the window is
    // built, checked and pictured. A QTranslator leaves the application when it is destroyed, so a
    // later Japanese row is not touched by it.
    std::unique_ptr<QTranslator> translation;
    if (english) {
        translation = EnglishTexts::Install();
        QVERIFY(translation);
    }
    // The program loads its translation before it makes any window.
    m_window = std::make_unique<CJXQ4700SettingDisplay>(m_host);
    CJXQ4700SettingDisplay &window = open(kJxq4700_8G);
    QTabWidget *tabs = window.Tabs();
    auto *hint = window.findChild<QLabel *>(QStringLiteral("label"));
    QVERIFY(hint);
    // The extra parentheses keep the commas inside the braces from being taken as separators
    // between the macro's arguments.
    QCOMPARE((QStringList{tabs->tabText(0), tabs->tabText(1), window.PortList()->item(0)->text(), hint->text()}),
             texts);
    // The hint has to fit its label on one line in both languages; a longer translation would be
    // cut off.
    QVERIFY2(hint->fontMetrics().horizontalAdvance(hint->text()) <= hint->width(), qPrintable(hint->text()));
    // The pictures are to show values and not the reading text, so the pass ends before the first
    // one is taken.
    finishReading();
    const QString language = english ? QStringLiteral("en") : QStringLiteral("ja");
    for (int tab = 0; tab < 2; ++tab) {
        tabs->setCurrentIndex(tab);
        QVERIFY(window.grab().toImage().save(
            QStringLiteral("%1/settings_window_tab%2_%3.png").arg(artefactFolder()).arg(tab).arg(language)));
    }
}

void TestSwitchSettingsWindow::finishReading()
{
    // The pointer is there only while the window is open; after close() ReaderThread() gives null.
    // Call this helper between opening and closing.
    CJXQ4700DataUpdateThread *reader = m_window->ReaderThread();
    QVERIFY(reader);
    QTRY_VERIFY_WITH_TIMEOUT(reader->isFinished(), 30000);
    QCoreApplication::processEvents(); // the values queued behind the end
    // Draws the stored values at once by calling the refresh directly, so the checks that follow
    // do not depend on when its timer fires.
    m_window->timeout_JXQ4700Config();
}

// ---- Rows, values, buttons ----

void TestSwitchSettingsWindow::rowsPerFamily_data()
{
    QTest::addColumn<QByteArray>("mac");
    QTest::addColumn<QList<int>>("switchRows");
    QTest::addColumn<QList<int>>("portRows");
    QTest::addColumn<int>("ports");

    // JXQ4610: the system rows, the seven on/off items and the actions; the port tab's
    // basic rows, its VRMP filter and the closed tag-VLAN heading, no frame counters.
    QTest::newRow("JXQ4610-8G") << kJxq4610 << rangeOf({{0, 3}, {68, 80}}) << QList<int>{0, 1, 2, 3, 7, 13} << 8;
    // PoE supply only on a port that can pause it (port 1 is selected at opening).
    QTest::newRow("JXQ4610P-8G") << kJxq4610P << rangeOf({{0, 3}, {68, 80}})
                                 << QList<int>{0, 1, 2, 3, 7, 13, 86} << 8;
    // JXQ4700: closed sections; the 24G shows shaping, policing and all ten counters.
    QTest::newRow("JXQ4700-24G") << kJxq4700 << rangeOf({{0, 8}, {75, 76}, {79, 80}})
                                 << rangeOf({{0, 13}, {49, 49}, {74, 84}}) << 24;
    // Compared with the 24G above, rows 11, 12, 78, 79, 83 and 84 are absent, which leaves 20 of
    // its 26 port rows.
    QTest::newRow("JXQ4700-8G") << kJxq4700_8G << rangeOf({{0, 8}, {75, 76}, {79, 80}})
                                << rangeOf({{0, 10}, {13, 13}, {49, 49}, {74, 77}, {80, 82}}) << 8;
}

void TestSwitchSettingsWindow::rowsPerFamily()
{
    QFETCH(QByteArray, mac);
    QFETCH(QList<int>, switchRows);
    QFETCH(QList<int>, portRows);
    QFETCH(int, ports);
    CJXQ4700SettingDisplay &window = open(mac);
    QCOMPARE(shownRows(window.SwitchTable()), switchRows);
    QCOMPARE(shownRows(window.PortTable()), portRows);
    // The list is counted by its shown rows, because items for ports that a model lacks are hidden
    // and not removed.
    int listed = 0;
    for (int row = 0; row < window.PortList()->count(); ++row)
        listed += !window.PortList()->isRowHidden(row);
    QCOMPARE(listed, ports);
    QCOMPARE(window.Tabs()->currentIndex(), 0);
    // A current row of -1 means that no item is chosen: opening a switch must not pick a port in
    // the list by itself.
    QCOMPARE(window.PortList()->currentRow(), -1);
    // A hidden port row's name is white, a shown one's black.
    QCOMPARE(window.PortTable()->item(4, 1)->foreground().color(), window.PortTable()->isRowHidden(4)
                                                                       ? QColor(Qt::white)
                                                                       : QColor(Qt::black));
}

void TestSwitchSettingsWindow::poeRowFollowsTheSelectedPort_data()
{
    QTest::addColumn<QByteArray>("mac");
    QTest::addColumn<int>("port");
    QTest::addColumn<bool>("row85");
    QTest::addColumn<bool>("row86");
    // Ports 4 and 5 are the two sides of the limit on this model: row 86 shows for 4 and is hidden
    // for 5. Row 85 stays hidden in all four cases.
    QTest::newRow("JXQ4610P-8G port 4 can pause") << kJxq4610P << 4 << false << true;
    QTest::newRow("JXQ4610P-8G port 5 cannot") << kJxq4610P << 5 << false << false;
    QTest::newRow("JXQ4610-8G has no PoE") << kJxq4610 << 1 << false << false;
    QTest::newRow("JXQ4700-24G has no PoE class") << kJxq4700 << 1 << false << false;
}

void TestSwitchSettingsWindow::poeRowFollowsTheSelectedPort()
{
    QFETCH(QByteArray, mac);
    QFETCH(int, port);
    QFETCH(bool, row85);
    QFETCH(bool, row86);
    CJXQ4700SettingDisplay &window = open(mac);
    // Sets the port in the working data and calls the row handler directly, so the result depends
    // on neither a click in the list nor the reading pass.
    window.WorkingData().selectedPort = port;
    window.hideUnnecessaryPoERow_Port();
    QCOMPARE(!window.PortTable()->isRowHidden(85), row85);
    QCOMPARE(!window.PortTable()->isRowHidden(86), row86);
}

void TestSwitchSettingsWindow::readingTurnsIntoValues_data()
{
    QTest::addColumn<QByteArray>("mac");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("artefact");
    QTest::newRow("JXQ4610-8G LED mode") << kJxq4610 << 68 << QStringLiteral("OFFモード")
                                         << QStringLiteral("tst_switchsettings_window_jxq4610-8g.png");
    QTest::newRow("JXQ4610P-8G flow control") << kJxq4610P << 70 << QStringLiteral("使用する")
                                              << QStringLiteral("tst_switchsettings_window_jxq4610p-8g.png");
    QTest::newRow("JXQ4700-24G loop detection") << kJxq4700 << 6 << QStringLiteral("5 回")
                                                << QStringLiteral("tst_switchsettings_window_jxq4700-24g.png");
}

void TestSwitchSettingsWindow::readingTurnsIntoValues()
{
    QFETCH(QByteArray, mac);
    QFETCH(int, row);
    QFETCH(QString, value);
    QFETCH(QString, artefact);
    // All rows get the same device, and each looks at one value of it: LED brightness 1 reads
    // "OFFモード", flow control 1 reads "使用する", and a loop count of 5 reads "5 回".
    m_facade.Edit(mac, [](FakeNetworkController::Device &d) {
        d.values = {{"GetLedBrightness", 1},      {"GetFlowControlSystemUse", 1}, {"GetLoopdetectCount", 5},
                    {"GetLoopdetectLinkdown", 2}, {"GetLoopdetectRecovery_timer", 300}, {"GetMirroringUse", true},
                    {"GetMirroringDest", 3},      {"GetMirroringSrcRx:0", true}};
    });
    // The first pass waits on the first read, so "取得中" can be looked at first.
    QSemaphore firstRead;
    // The semaphore starts with no permits, so the reader's call stays in the hook while this
    // thread draws and checks the reading state.
    m_facade.SetOnCall([&](const QString &) { firstRead.acquire(); });
    CJXQ4700SettingDisplay &window = open(mac);
    window.timeout_JXQ4700Config();
    QCOMPARE(cellText(window.SwitchTable(), row), lead(kReading));
    QPushButton *button = window.SwitchButton(row);
    QVERIFY(button);
    // While its value is being read a row cannot be edited: the button is disabled and gray. After
    // the pass the same button is checked again, enabled and white.
    QVERIFY(!button->isEnabled());
    QVERIFY(button->styleSheet().startsWith(QStringLiteral("color: gray;")));
    m_facade.SetOnCall({});
    // The hook is off for new calls by now, but a call already inside it still waits for a permit.
    // The large number frees however many there are; without it the reader would never finish.
    firstRead.release(1000);

    finishReading();
    // Line feeds are taken out first, so that a value broken over lines in its cell still compares
    // by its text.
    QCOMPARE(cellText(window.SwitchTable(), row).remove(QLatin1Char('\n')), lead(value));
    QVERIFY(button->isEnabled());
    QVERIFY(button->styleSheet().startsWith(QStringLiteral("color: white;")));
    // The name comes from the device record, the snapshot flag from the label record.
    QCOMPARE(cellText(window.SwitchTable(), 0), lead(m_host.record(mac).systemName));
    QCOMPARE(cellText(window.SwitchTable(), 3), lead(QStringLiteral("On")));
    QVERIFY(window.SwitchButton(0)->isEnabled());
    // Every button of the grid is whole inside the view, beside the scroll bar.
    QCoreApplication::processEvents();
    QTableWidget *grid = window.SwitchTable();
    for (int r = 0; r < grid->rowCount(); ++r) {
        QWidget *cell = grid->cellWidget(r, 3);
        QPushButton *cellButton = cell ? cell->findChild<QPushButton *>() : nullptr;
        if (!cellButton || grid->isRowHidden(r))
            continue;
        // Measured in the coordinates of the viewport, which leaves out the scroll bar.
        // QRect::right() is the last pixel inside, so a button from 10 to 99 fits a view 100 wide,
        // and one ending at 100 does not.
        const QRect inView(cellButton->mapTo(grid->viewport(), QPoint(0, 0)), cellButton->size());
        QVERIFY2(inView.left() >= grid->columnViewportPosition(3) && inView.right() < grid->viewport()->width(),
                 qPrintable(QStringLiteral("row %1: button %2..%3, view %4 wide")
                                .arg(r).arg(inView.left()).arg(inView.right()).arg(grid->viewport()->width())));
    }
    // For this display type the two sections are unfolded before the picture is taken, so that it
    // shows their rows as well.
    if (window.getDispModelType(mac) == 0) {
        window.onButtonPortMirroringOpenClose();
        window.onButtonVlanOpenClose();
    }
    QVERIFY(window.grab().toImage().save(artefactFolder() + QLatin1Char('/') + artefact));
}

void TestSwitchSettingsWindow::aFailedReadShowsFailedAndEnablesTheButton()
{
    // The facade answers this one read with an error. The row then has to leave the reading state
    // with its button enabled, so that the setting can still be changed although its value is
    // unknown.
    m_facade.Fail(QStringLiteral("GetLedBrightness"), 2);
    CJXQ4700SettingDisplay &window = open(kJxq4610);
    finishReading();
    QCOMPARE(cellText(window.SwitchTable(), 68), lead(kFailed));
    QVERIFY(window.SwitchButton(68)->isEnabled());
}

void TestSwitchSettingsWindow::switchValueTexts_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<SwitchDataSetter>("set");
    QTest::addColumn<QString>("text");
    using Set = SwitchDataSetter;

    QTest::newRow("loop count 3") << 6 << Set([](nowData_Switch_t &s) { s.loopDetectCount = 3; }) << lead("3 回");
    QTest::newRow("loop count failed") << 6 << Set([](nowData_Switch_t &s) { s.loopDetectCount = -2; })
                                       << lead(kFailed);
    QTest::newRow("loop action 2 with its recovery time")
        << 7 << Set([](nowData_Switch_t &s) {
               s.loopDetectLinkdown = 2;
               s.loopRecoveryTimer = 300;
           })
        << lead("ポートを自動シャットダウンして自動解除する\n    300 秒");
    // The recovery time is left as the window set it up, so only the second line reads as still
    // being read. The action itself is known and is shown already.
    QTest::newRow("loop action 2, recovery time being read")
        << 7 << Set([](nowData_Switch_t &s) { s.loopDetectLinkdown = 2; })
        << lead("ポートを自動シャットダウンして自動解除する\n    取得中");
    // A recovery time of 300 is stored but must not appear: action 0 gives one line, whatever the
    // timer holds.
    QTest::newRow("loop action 0 has no recovery line")
        << 7 << Set([](nowData_Switch_t &s) {
               s.loopDetectLinkdown = 0;
               s.loopRecoveryTimer = 300;
           })
        << lead("ポートを自動シャットダウンしない");
    // Rows 10 to 17 stand for ports 1 to 8, so port 8 is row 17 and its source flag is index 7.
    // Being the destination adds the sniffer wording to the monitoring state.
    QTest::newRow("sniffer port 8, not monitored itself")
        << 17 << Set([](nowData_Switch_t &s) {
               s.mirroringDestPort = 8;
               s.mirroringSrc.fill(0);
           })
        << lead("監視しない スニファポート");
    // Port 2 is row 11 and index 1 of the source array. The value 3 gives both directions, "送信,
    // 受信".
    QTest::newRow("port 2 monitored both ways")
        << 11 << Set([](nowData_Switch_t &s) {
               s.mirroringDestPort = 8;
               s.mirroringSrc.fill(0);
               s.mirroringSrc[1] = 3;
           })
        << lead("送信, 受信");
    // Two states meet in one cell: the destination has failed (-2) and the source was never set. A
    // value still being read wins over a failure, because the cell is not final yet.
    QTest::newRow("destination failed, source being read: being read first")
        << 10 << Set([](nowData_Switch_t &s) { s.mirroringDestPort = -2; }) << lead(kReading);
    // The setter does nothing: before any list has been read, row 35 already shows the default
    // VLAN.
    QTest::newRow("default VLAN") << 35 << Set([](nowData_Switch_t &) {}) << lead("VLAN ID : 1\n    名前 : default");
    const Set threeVlans = [](nowData_Switch_t &s) {
        s.vlanList = {vlanData_t{1, 1, "default", 0}, vlanData_t{2, 10, "audio", 0}, vlanData_t{3, 20, "video", 0}};
    };
    // Row 35 shows the list's first entry, so row 37 shows index 2, VLAN 20. Row 38 would be index
    // 3, one past the end of three entries, and gives only the four blanks.
    QTest::newRow("second VLAN of three") << 37 << threeVlans << lead("VLAN ID : 20\n    名前 : video");
    QTest::newRow("beyond the list: blanks") << 38 << threeVlans << lead("");
    QTest::newRow("LED mode 1") << 68 << Set([](nowData_Switch_t &s) { s.ledMode = 1; }) << lead("OFFモード");
    QTest::newRow("LED mode failed") << 68 << Set([](nowData_Switch_t &s) { s.ledMode = -2; }) << lead(kFailed);
    QTest::newRow("EEE out of range is a failure") << 69 << Set([](nowData_Switch_t &s) { s.eee = 7; })
                                                  << lead(kFailed);
    QTest::newRow("IGMP on") << 74 << Set([](nowData_Switch_t &s) { s.igmpSnoopingSystemUse = 1; })
                             << lead("使用する");
    QTest::newRow("mirroring being read") << 72 << Set([](nowData_Switch_t &s) { s.mirroringAll.mirrorCount = -1; })
                                          << lead(kReading);
    QTest::newRow("mirroring failed") << 72 << Set([](nowData_Switch_t &s) { s.mirroringAll.mirrorCount = -2; })
                                      << lead(kFailed);
}

// The window is built but never opened here, so no reader writes to the working data. Fields that
// a setter leaves alone keep their starting state, which the rows about values still being read
// depend on.
void TestSwitchSettingsWindow::switchValueTexts()
{
    QFETCH(int, row);
    QFETCH(SwitchDataSetter, set);
    QFETCH(QString, text);
    set(m_window->WorkingData().nowDataSwitch());
    QCOMPARE(m_window->switchValueText(row), text);
}

void TestSwitchSettingsWindow::unchangedDataTouchesNoCell()
{
    CJXQ4700SettingDisplay &window = open(kJxq4610);
    finishReading();
    QTableWidget *table = window.SwitchTable();
    // A cell changed behind the window's back stays as it is while the data does not change.
    table->item(68, 2)->setText(QStringLiteral("untouched"));
    // 77 serves as a marker like the text above it. A redraw of the row sets its height too, so
    // both marks must survive a refresh without changes and both must go once the LED mode
    // changes.
    table->setRowHeight(68, 77);
    window.timeout_JXQ4700Config();
    QCOMPARE(table->item(68, 2)->text(), QStringLiteral("untouched"));
    QCOMPARE(table->rowHeight(68), 77);
    window.WorkingData().nowDataSwitch().ledMode = 1;
    window.timeout_JXQ4700Config();
    QCOMPARE(table->item(68, 2)->text(), lead("OFFモード"));
    QVERIFY(table->rowHeight(68) != 77);
}

void TestSwitchSettingsWindow::wrapLabelText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("widthInChars");
    QTest::addColumn<QString>("wrapped");
    // Widths are counted in widths of "x", the only letter the texts use; 0 is the
    // text's own width.
    QTest::newRow("narrower than the width: unchanged") << "xxxxxx" << 10 << "xxxxxx";
    QTest::newRow("exactly as wide as the width: unchanged") << "xxxxxxxxxxxxxxxxxxxx" << 0 << "xxxxxxxxxxxxxxxxxxxx";
    // With a width of 10, nine letters stay below it and a tenth would reach it, so the first line
    // ends after nine. Only one break is made, and the rest stays on the second line however long
    // it is.
    QTest::newRow("long text: one break where it reaches the width, four blanks and the tail")
        << "xxxxxxxxxxxxxxxxxxxxxxxxxx" << 10 << "xxxxxxxxx\n    >>xxxxxxxxxxxxxxxxx";
    QTest::newRow("a line feed starts a new line, the long line breaks once")
        << "xx\nxxxxxxxxxxxxxx" << 10 << "xx\nxxxxxxxxx\n    >>xxxxx";
}

void TestSwitchSettingsWindow::wrapLabelText()
{
    QFETCH(QString, text);
    QFETCH(int, widthInChars);
    QFETCH(QString, wrapped);
    QFont font;
    // A size in pixels keeps the font independent of the screen's resolution. The width is then
    // counted in advances of the same font, so the expected breaks do not depend on which font is
    // installed.
    font.setPixelSize(12);
    const QFontMetrics metrics(font);
    const int width = widthInChars > 0 ? metrics.horizontalAdvance(QLatin1Char('x')) * widthInChars
                                       : metrics.horizontalAdvance(text);
    QCOMPARE(CJXQ4700SettingDisplay::wrapLabelText(metrics, width, text, QStringLiteral(">>")), wrapped);
    // Wrapping to the end breaks every over-long line.
    const QString full = m_window->switchSettingWordWlap(metrics, width, text, QStringLiteral(">>"));
    // A text with n line feeds has n + 1 lines, and mid() leaves out the last. That one was not
    // broken and may be exactly as wide as the limit, as in the second data row, where the loop
    // checks nothing.
    for (const QString &line : full.split(QLatin1Char('\n')).mid(0, full.count(QLatin1Char('\n'))))
        QVERIFY2(metrics.horizontalAdvance(line) < width, qPrintable(line));
}

void TestSwitchSettingsWindow::titleDoesNotStack()
{
    const QString base = m_window->windowTitle();
    QCOMPARE(base, QStringLiteral("機器設定"));
    open(kJxq4610);
    QCOMPARE(m_window->windowTitle(), QStringLiteral("機器設定-[SW-4610]"));
    m_window->close();
    // Closing restores the bare title. The next opening adds its own switch to that, which keeps
    // "[SW-4610]" out of the title for SW-4700.
    QCOMPARE(m_window->windowTitle(), base);
    QCOMPARE(m_host.calls.count(QStringLiteral("DeleteSlaveSettingDialog")), 1);
    open(kJxq4700);
    QCOMPARE(m_window->windowTitle(), QStringLiteral("機器設定-[SW-4700]"));
}

void TestSwitchSettingsWindow::resultClosesTheWindow_data()
{
    QTest::addColumn<QByteArray>("mac");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("closes");
    const QString restarted = QStringLiteral("再起動を実行しました。");
    const QString reset = QStringLiteral("工場出荷時の状態に戻しました。");
    // The VLAN numbers follow the fixed text, so this message differs from the plain reset message
    // as a whole. The window still has to know it as a finished reset and close.
    const QString resetKept = CJXQ4700SettingCommon().getMessageTable(SETTING_MESSAGE_INIT_DONE_VLAN_KEPT)
                              + QStringLiteral("10, 20");
    QTest::newRow("restart, JXQ4610") << kJxq4610 << restarted << true;
    QTest::newRow("restart, JXQ4700") << kJxq4700 << restarted << true;
    QTest::newRow("factory reset, JXQ4610") << kJxq4610 << reset << true;
    QTest::newRow("factory reset keeping VLANs, JXQ4610") << kJxq4610 << resetKept << true;
    QTest::newRow("factory reset, JXQ4700: the name is written back") << kJxq4700 << reset << false;
    QTest::newRow("a setting done") << kJxq4610 << QStringLiteral("設定が完了しました。") << false;
}

void TestSwitchSettingsWindow::resultClosesTheWindow()
{
    QFETCH(QByteArray, mac);
    QFETCH(QString, message);
    QFETCH(bool, closes);
    CJXQ4700SettingDisplay &window = open(mac);
    // The result text is handed in directly, without sending a command, so the test covers only
    // what the window makes of the message.
    window.updateMessage(message);
    QCOMPARE(window.MessageBox()->text(), message);
    QCOMPARE(window.MessageBox()->standardButtons(), QMessageBox::StandardButtons(QMessageBox::Ok));
    QCOMPARE(window.isVisible(), !closes);
    QCOMPARE(window.CloseCount(), closes ? 1 : 0);
}

void TestSwitchSettingsWindow::portGridHiddenUntilAPortIsChosen()
{
    CJXQ4700SettingDisplay &window = open(kJxq4610);
    // isHidden() is true only for a widget hidden on purpose, not for one that merely lies on a
    // tab out of view. That is why it is false here and turns true when the port tab comes up with
    // no port chosen.
    QVERIFY(!window.PortTable()->isHidden());
    window.Tabs()->setCurrentIndex(1);
    QVERIFY(window.PortTable()->isHidden());
}

void TestSwitchSettingsWindow::tabComingIntoViewShowsTheValuesOfThatMoment_data()
{
    QTest::addColumn<int>("tab");
    QTest::addColumn<bool>("reopened");
    QTest::newRow("switch tab") << 0 << false;
    QTest::newRow("port tab") << 1 << false;
    QTest::newRow("switch tab of a window opened again for another switch") << 0 << true;
}

// The refresh redraws the tab in view only. A tab coming into view shows the values
// read until that moment, as a fresh draw of them does, at once: not what it showed
// when it was last in view (nor, for a window opened again, what the last opening
// showed) until the refresh's next round.
void TestSwitchSettingsWindow::tabComingIntoViewShowsTheValuesOfThatMoment()
{
    QFETCH(int, tab);
    QFETCH(bool, reopened);
    CJXQ4700SettingDisplay &window = open(kJxq4610);
    finishReading();
    // A port chosen, so that the port tab shows its grid.
    window.Tabs()->setCurrentIndex(1);
    // Without a chosen port the port tab hides its grid, and there would be nothing to compare in
    // the port row.
    window.PortList()->setCurrentRow(0);
    // Another tab in view; a window opened again shows the switch tab all along.
    window.Tabs()->setCurrentIndex(reopened ? 0 : 1 - tab);
    QTableWidget *table = tab == 0 ? window.SwitchTable() : window.PortTable();
    // Takes the value column of every row, hidden ones too, so a stale text in a folded section
    // would count as well.
    const auto texts = [table] {
        QStringList cells;
        for (int row = 0; row < table->rowCount(); ++row)
            cells.append(cellText(table, row));
        return cells;
    };
    const QStringList before = texts();
    if (reopened) {
        window.close();
        open(kJxq4610P);
    } else {
        // Values that change while the tab is out of view.
        int &led = window.WorkingData().nowDataSwitch().ledMode;
        led = led == 1 ? 0 : 1;
        int &use = window.WorkingData().nowDataPort().portUse[0];
        use = use == 1 ? 2 : 1;
        window.Tabs()->setCurrentIndex(tab);
    }
    QCOMPARE(window.Tabs()->currentIndex(), tab);
    // Taken before the refresh is called by hand: this is what the tab drew by itself on coming
    // into view. The draw after it supplies the texts to compare with.
    const QStringList shown = texts();
    window.timeout_JXQ4700Config();
    const QStringList fresh = texts();
    // Guards against an empty success: if the values had not changed, a tab that never redrew
    // would pass the comparison below.
    QVERIFY(fresh != before);
    for (int row = 0; row < fresh.size(); ++row)
        QVERIFY2(shown.at(row) == fresh.at(row), qPrintable(QStringLiteral("row %1: shown '%2', fresh '%3'")
                                                                .arg(row)
                                                                .arg(shown.at(row), fresh.at(row))));
}

void TestSwitchSettingsWindow::otherSwitches()
{
    open(kJxq4610);
    QCOMPARE(m_host.calls.count(QStringLiteral("RefillOtherSwitches")), 1);
    // The list offers the edited switch itself, a PC and one switch twice. The two that remain
    // keep the order in which they were offered.
    for (const QByteArray &mac : {kJxq4610, kPc, kOtherJxq4610, kJxq4700, kOtherJxq4610})
        m_window->setOtherJXQ4700MacAddr(mac);
    // Not the edited switch, not twice, and only models with the settings window.
    QCOMPARE(m_window->getOtherJXQ4700MacAddr(), (QList<QByteArray>{kOtherJxq4610, kJxq4700}));
    // The JXQ4610-16G gives 0 and not 16; of the two switches asked here only the JXQ4700-24G
    // gives its number of ports.
    QCOMPARE(m_window->getPortMax_OtherSw(kOtherJxq4610), 0);
    QCOMPARE(m_window->getPortMax_OtherSw(kJxq4700), 24);
}

void TestSwitchSettingsWindow::otherSwitchVlansKeptByAFactoryReset()
{
    // Port 1 adds 10, and its -1 is dropped. Port 16 adds 20 and names 10 again, which is listed
    // once. Port 17 lies beyond the 16 ports, so 30 must not appear.
    m_host.record(kOtherJxq4610).portVlans = {{1, {10, -1}}, {16, {20, 10}}, {17, {30}}};
    // The window learns of other switches when it asks the host to refill them during opening, so
    // the hook has to be in place before open().
    m_host.onRefill = [&]() { m_window->setOtherJXQ4700MacAddr(kOtherJxq4610); };
    open(kJxq4610);
    // Ports 1 to 16 of the other JXQ4610-16G; the end-of-list markers are no VLANs.
    QList<int> ids = m_window->OtherSwitchVlanIds();
    // Sorted because the test fixes only which VLANs are listed, not their order.
    std::sort(ids.begin(), ids.end());
    QCOMPARE(ids, (QList<int>{10, 20}));
}

// ---- Switch-tab actions ----

void TestSwitchSettingsWindow::rebootAfterConfirmation_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("sent");
    QTest::newRow("OK restarts and closes") << int(QMessageBox::Ok) << true;
    QTest::newRow("Cancel does nothing") << int(QMessageBox::Cancel) << false;
}

void TestSwitchSettingsWindow::rebootAfterConfirmation()
{
    QFETCH(int, answer);
    QFETCH(bool, sent);
    CJXQ4700SettingDisplay &window = open(kJxq4610);
    finishReading();
    // The answer has to be queued before the click, as the box is asked from within it.
    m_dialogs.answers = {QMessageBox::StandardButton(answer)};
    window.SwitchButton(79)->click();
    QCOMPARE(m_dialogs.boxes.size(), 1);
    QCOMPARE(m_dialogs.boxes.first().title, QStringLiteral("再起動"));
    QCOMPARE(m_dialogs.boxes.first().text, QStringLiteral("再起動を実施します。\n実行してもよろしいですか？"));
    if (!sent) {
        QVERIFY(!window.MessageBox()->isVisible());
        // Gives a command that was sent by mistake time to reach the facade before its calls are
        // counted.
        QTest::qWait(20);
        QCOMPARE(m_facade.count(QStringLiteral("ReqRestart")), 0);
        QVERIFY(window.isVisible());
        return;
    }
    // Checked without letting events run: the box already says that the setting is being changed
    // when the click returns. The window goes only after the result has come in through the event
    // loop.
    QCOMPARE(window.MessageBox()->text(), QStringLiteral("設定を変更しています。"));
    QCOMPARE(window.MessageBox()->windowTitle(), QStringLiteral("再起動"));
    QTRY_VERIFY(!window.isVisible());
    QCOMPARE(m_facade.count(QStringLiteral("ReqRestart")), 1);
    QCOMPARE(window.MessageBox()->text(), QStringLiteral("再起動を実行しました。"));
}

// A restart to a switch that keeps it waiting: the window answers meanwhile, and may be
// closed meanwhile; the restart still reaches the switch once, and a result for a window
// already closed is shown nowhere.
void TestSwitchSettingsWindow::windowAnswersWhileTheSwitchIsSilent_data()
{
    QTest::addColumn<bool>("closedMeanwhile");
    QTest::newRow("left open") << false;
    QTest::newRow("closed while the switch is silent") << true;
}

void TestSwitchSettingsWindow::windowAnswersWhileTheSwitchIsSilent()
{
    QFETCH(bool, closedMeanwhile);
    constexpr int kAnswersWanted = 20;
    CJXQ4700SettingDisplay &window = open(kJxq4610);
    finishReading();
    CSwitchSilence silence;
    // Only the restart is held back; other facade calls pass straight through.
    m_facade.SetOnCall([&silence](const QString &call) {
        if (call == QLatin1String("ReqRestart"))
            silence.Hold();
    });
    // Declared after the silence object, so it runs before that object is destroyed, and it does
    // so on an early return from a failed check as well. The hook must not outlive what it refers
    // to.
    auto unhook = qScopeGuard([this] { m_facade.SetOnCall({}); });
    m_dialogs.answers = {QMessageBox::Ok};
    bool boxShownAfterClose = false;
    CSilenceProber prober(silence, kAnswersWanted, true, [&](int answered) {
        // At the tenth of the twenty answers wanted the window is closed, so the restart is still
        // waiting at the switch and the other ten answers have to come after the close.
        if (closedMeanwhile && answered == kAnswersWanted / 2)
            window.close();
    });
    window.SwitchButton(79)->click();
    // Both parts are needed. In the row that closes the window it is invisible early on, and only
    // the idle command object tells that the restart has ended.
    QTRY_VERIFY_WITH_TIMEOUT(!window.isVisible() && window.CommandObject()->isIdle(), 2 * CSwitchSilence::kHangMs);
    prober.Stop();
    QVERIFY2(prober.Answered() >= kAnswersWanted,
             qPrintable(QStringLiteral("the window answered %1 while the switch was silent (%2)")
                            .arg(prober.Answered())
                            .arg(prober.AnswerTimes())));
    QCOMPARE(m_facade.count(QStringLiteral("ReqRestart")), 1);
    // The result text is set in the box in both rows. What differs is whether the box is shown:
    // for a closed window it must stay invisible.
    QCOMPARE(window.MessageBox()->text(), QStringLiteral("再起動を実行しました。"));
    if (closedMeanwhile)
        boxShownAfterClose = window.MessageBox()->isVisible();
    QVERIFY(!boxShownAfterClose);
    window.MessageBox()->hide();
}

// Return in a box that would reset, restart or clear the switch must not do it.
void TestSwitchSettingsWindow::confirmationsDefaultToTheAnswerThatChangesNothing_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("defaultButton");
    QTest::newRow("frame counter reset") << 75 << QStringLiteral("フレームカウンターのリセット") << QStringLiteral("Cancel");
    QTest::newRow("restart") << 79 << QStringLiteral("再起動") << QStringLiteral("Cancel");
    QTest::newRow("factory reset") << 80 << QStringLiteral("工場出荷時の状態に戻す") << QStringLiteral("Cancel");
}

void TestSwitchSettingsWindow::confirmationsDefaultToTheAnswerThatChangesNothing()
{
    QFETCH(int, row);
    QFETCH(QString, title);
    QFETCH(QString, defaultButton);
    QList<QJsonObject> shown;
    // These dialogs report every box as a JSON object, including the name of its default button,
    // which the test reads back below.
    CQvzScriptedUserDialogs scripted([&shown](const QJsonObject &line) { shown.append(line); });
    SetQvzUserDialogs(&scripted);
    // Runs before the scripted dialogs are destroyed, because it is declared after them. Otherwise
    // the program-wide pointer would be left on a dead object when cleanup destroys the window.
    const auto restore = qScopeGuard([this] { SetQvzUserDialogs(&m_dialogs); });
    // Answers the box so that the click returns, and with Cancel, so that nothing is reset or
    // restarted.
    scripted.QueueBoxAnswer(QMessageBox::Cancel);
    CJXQ4700SettingDisplay &window = open(kJxq4700);
    finishReading();
    window.SwitchButton(row)->click();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.first().value(QStringLiteral("title")).toString(), title);
    QCOMPARE(shown.first().value(QStringLiteral("default")).toString(), defaultButton);
}

void TestSwitchSettingsWindow::factoryResetRetriesTheNameOnATimer()
{
    CJXQ4700SettingDisplay &window = open(kJxq4700);
    finishReading();
    // The switch takes its name only at the third try, while it restarts.
    int tries = 0;
    m_facade.Fail(QStringLiteral("ChangeSwitchName"), 1);
    // The count goes up only for the name command, because && stops at the first comparison for
    // other calls. Clearing the failure inside the hook at the third call lets that same try
    // succeed, which makes three calls in all.
    m_facade.SetOnCall([&](const QString &call) {
        if (call == QLatin1String("ChangeSwitchName") && ++tries == 3)
            m_facade.ClearFailures();
    });
    m_dialogs.answers = {QMessageBox::Ok};
    window.SwitchButton(80)->click();
    QCOMPARE(m_dialogs.boxes.first().title, QStringLiteral("工場出荷時の状態に戻す"));
    // The GUI thread goes on between the tries (they run on a timer).
    QTRY_COMPARE_WITH_TIMEOUT(window.MessageBox()->text(), QStringLiteral("工場出荷時の状態に戻しました。"), 30000);
    // The hook uses the local counter, so it is taken off once the last try is over.
    m_facade.SetOnCall({});
    QCOMPARE(m_facade.count(QStringLiteral("setInitRequest")), 1);
    QCOMPARE(m_facade.count(QStringLiteral("ChangeSwitchName")), 3);
    QCOMPARE(m_facade.written(QStringLiteral("ChangeSwitchName")).toString(), QStringLiteral("SW-4700"));
    // A JXQ4700 switch's window stays open.
    QVERIFY(window.isVisible());
}

void TestSwitchSettingsWindow::closeStopsTheNameRetries()
{
    CJXQ4700SettingDisplay &window = open(kJxq4700);
    finishReading();
    m_facade.Fail(QStringLiteral("ChangeSwitchName"), 1);
    m_dialogs.answers = {QMessageBox::Ok};
    // Real pauses: the first try fails and the next waits seconds away.
    QvzTiming::SetScalePercent(100);
    window.SwitchButton(80)->click();
    // Waits for the first try. After it fails, the next one is due only after a pause at full
    // length, which leaves time to close the window in between.
    QTRY_COMPARE(m_facade.count(QStringLiteral("ChangeSwitchName")), 1);
    QVERIFY(window.CommandObject()->isNameRetryPending());
    window.close();
    QVERIFY(!window.CommandObject()->isNameRetryPending());
    QvzTiming::SetScalePercent(1);
    // With the short pauses back, a try armed after the close would run soon. The wait gives it
    // the chance to show up in the count.
    QTest::qWait(100);
    QCOMPARE(m_facade.count(QStringLiteral("ChangeSwitchName")), 1);
}

void TestSwitchSettingsWindow::toggleSendsOnlyAChange_data()
{
    QTest::addColumn<int>("current");
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("written"); // -1: nothing sent
    QTest::newRow("on, answered off: sends 0") << 1 << 0 << 0;
    // An answer other than 0 counts as on: the 5 differs from the current 0 and is sent as 1, not
    // as 5.
    QTest::newRow("off, answered 5: sends 1") << 0 << 5 << 1;
    QTest::newRow("on, answered on: nothing") << 1 << 1 << -1;
}

void TestSwitchSettingsWindow::toggleSendsOnlyAChange()
{
    QFETCH(int, current);
    QFETCH(int, answer);
    QFETCH(int, written);
    // The device needs its value before the window opens, because the reading pass takes it from
    // there.
    m_facade.Edit(kJxq4610, [&](FakeNetworkController::Device &d) { d.values["GetFlowControlSystemUse"] = current; });
    CJXQ4700SettingDisplay &window = open(kJxq4610);
    finishReading();
    // Makes sure that the pass delivered the value; the decision to send depends on comparing the
    // answer with it.
    QCOMPARE(window.WorkingData().nowDataSwitch().flowControlSystemUse, current);
    m_launcher.confirm(answer);
    window.SwitchButton(70)->click();
    QCOMPARE(m_launcher.asked, QStringList{QStringLiteral("item 0:70")});
    // The finished message comes even when nothing was sent, so it serves as the end of the action
    // in all three rows, and the calls can be counted after it.
    QTRY_COMPARE(window.MessageBox()->text(), QStringLiteral("設定が完了しました。"));
    QCOMPARE(m_facade.count(QStringLiteral("SetFlowControlSystemUse")), written < 0 ? 0 : 1);
    if (written >= 0) {
        QCOMPARE(m_facade.written(QStringLiteral("SetFlowControlSystemUse")).toInt(), written);
        // The working data takes the new value from the command itself, without another reading
        // pass.
        QCOMPARE(window.WorkingData().nowDataSwitch().flowControlSystemUse, written);
    }
}

void TestSwitchSettingsWindow::unchangedNameSendsNothing()
{
    CJXQ4700SettingDisplay &window = open(kJxq4610);
    finishReading();
    m_launcher.confirm(QStringLiteral("SW-4610"));
    window.SwitchButton(0)->click();
    QTRY_COMPARE(window.MessageBox()->text(), QStringLiteral("設定が完了しました。"));
    QCOMPARE(m_facade.count(QStringLiteral("ChangeSwitchName")), 0);
    // The second half is the counterpart: a name that does differ is sent once. Without it, a
    // window that never sent a name would pass.
    m_launcher.confirm(QStringLiteral("SW-new"));
    window.SwitchButton(0)->click();
    QTRY_COMPARE(m_facade.count(QStringLiteral("ChangeSwitchName")), 1);
    QCOMPARE(m_facade.written(QStringLiteral("ChangeSwitchName")).toString(), QStringLiteral("SW-new"));
}

void TestSwitchSettingsWindow::labelRefusedSaysWhy_data()
{
    QTest::addColumn<QString>("place");
    // The text in this column also chooses the kind of failure in LabelSaveRefused, so the three
    // names have to match the ones used there.
    QTest::newRow("a file at its reader's row bound") << "bound";
    QTest::newRow("a full disk") << "full";
    QTest::newRow("a read-only folder") << "read-only";
}

// A label entered in the window whose save does not reach the file says why in a box
// over the window; the label stays as entered, in the table and in memory, and the
// file as it was.
void TestSwitchSettingsWindow::labelRefusedSaysWhy()
{
    QFETCH(QString, place);
    if (place == QLatin1String("read-only") && ::geteuid() != 0)
        MESHLOOK_SKIP_NEEDS_ROOT("a read-only bind mount is made by root");
    OwnTestHome::Enter();
    const QString data = QVZCMN_GetSpecialFolder(SPECIAL_FOLDER_DATA);
    QVERIFY(QDir().mkpath(data));
    // Also runs when a check fails. The host outlives this test, so its pointer to the registry is
    // cleared, and the data folder goes so that later tests start without a label file.
    const auto emptied = qScopeGuard([&] {
        m_host.registry = nullptr;
        QDir(data).removeRecursively();
    });
    FakeRegistryHost registryHost;
    // The registry goes only at the program's end, which joins its threads.
    const std::unique_ptr<CModelInfo, CQvzDeleteAtProgramEnd> registryPart(
        new CModelInfo(&registryHost, registryHost.Collaborators()));
    CModelInfo &registry = *registryPart;
    if (place == QLatin1String("bound")) {
        // Filling the file to its bound gives this warning. Announcing it first makes it an
        // expected message, and the test fails if it does not come.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("more than its reader takes")));
        QVERIFY(LabelSaveRefused::FillToTheBound(registry));
    }
    registry.ChangeModelName(kJxq4610, QStringLiteral("JXQ4610-8G"));
    // Saves a label while the disk still works, so that there is a file whose bytes can be
    // compared after the refused save.
    registry.ChangeModelLabel(kJxq4610, QStringLiteral("SW-4610"));
    QVERIFY(SavesDone());
    const auto read = [] {
        QFile file(CModelInfo::LabelSettingFilePath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const QByteArray before = read();
    QVERIFY(!before.isEmpty());
    // Connected only now, after the starting label has reached the file.
    m_host.registry = &registry;

    CJXQ4700SettingDisplay &window = open(kJxq4610);
    finishReading();
    m_launcher.confirm(QStringLiteral("rack 2"));
    {
        // The fault lasts for this block only. SavesDone() has to come inside it: a save still
        // under way at the closing brace could reach a disk that works again.
        const LabelSaveRefused::CDisk disk(place);
        QVERIFY(disk.IsSet());
        window.SwitchButton(1)->click();
        QVERIFY(SavesDone());
    }
    QCOMPARE(m_dialogs.boxes.size(), 1);
    QCOMPARE(m_dialogs.boxes.first().title, window.windowTitle());
    QCOMPARE(m_dialogs.boxes.first().text, LabelSaveRefused::Refusal(place).userText());
    QCOMPARE(cellText(window.SwitchTable(), 1).trimmed(), QStringLiteral("rack 2"));
    // The refused save does not undo the entry: the registry holds the new label while the file
    // below still has the old bytes.
    QCOMPARE(registry.GetModelLabel(kJxq4610), QStringLiteral("rack 2"));
    QCOMPARE(read(), before);
}

void TestSwitchSettingsWindow::labelIsKeptLocally()
{
    CJXQ4700SettingDisplay &window = open(kJxq4610);
    finishReading();
    // The opening and the reading pass have made calls of their own; clearing both records leaves
    // only what the label change causes.
    m_facade.clearCalls();
    m_host.calls.clear();
    m_launcher.confirm(QStringLiteral("rack 2"));
    window.SwitchButton(1)->click();
    // Right after the editor the cell holds the plain text, without the four leading blanks that a
    // refresh adds.
    QCOMPARE(cellText(window.SwitchTable(), 1), QStringLiteral("rack 2"));
    QCOMPARE(m_host.record(kJxq4610).label, QStringLiteral("rack 2"));
    QCOMPARE(m_host.calls, (QStringList{"ChangeModelLabel", "DetailDevInfoUpdate", "NetworkStateUpdate",
                                        "NotifyMessageDispRequest", "HistoryMessageDispRequest"}));
    QTRY_COMPARE(window.MessageBox()->text(), QStringLiteral("設定が完了しました。"));
    QVERIFY(m_facade.calls().isEmpty());
    // The refresh writes the formatted text again.
    window.timeout_JXQ4700Config();
    QCOMPARE(cellText(window.SwitchTable(), 1), lead("rack 2"));
}

void TestSwitchSettingsWindow::closingDuringAnEditorSendsNothing()
{
    CJXQ4700SettingDisplay &window = open(kJxq4610);
    finishReading();
    m_launcher.confirm(0);
    // Closes the window from inside the open editor. The launcher still hands back its confirmed 0
    // afterwards, and the window has to drop it, since its switch is no longer being edited.
    m_launcher.whileOpen = [&]() { window.close(); };
    window.SwitchButton(68)->click();
    QCOMPARE(m_launcher.closed, 1);
    QTest::qWait(20);
    QCOMPARE(m_facade.count(QStringLiteral("SetLedBrightness")), 0);
    QVERIFY(!window.MessageBox()->isVisible());
}

void TestSwitchSettingsWindow::firmwareUpdateCarriesTheWindow()
{
    CJXQ4700SettingDisplay &window = open(kJxq4610);
    QSignalSpy spy(&window, &CJXQ4700SettingDisplay::FirmwareUpdate);
    // There is no wait for the reading pass: click() does nothing on a disabled button, so the
    // signal also shows that this row can be used from the opening on.
    window.SwitchButton(76)->click();
    QCOMPARE(spy.size(), 1);
    QCOMPARE(spy.first().at(0).value<QPointer<QWidget>>().data(), static_cast<QWidget *>(&window));
    QCOMPARE(spy.first().at(1).toByteArray(), kJxq4610);
    window.SwitchButton(77)->click();
    window.SwitchButton(78)->click();
    // Only the last two host calls are compared, as the opening has already added others.
    QCOMPARE(m_host.calls.mid(m_host.calls.size() - 2), (QStringList{"ConfigSaveClicked", "ConfigApplyClicked"}));
}

void TestSwitchSettingsWindow::sectionsOpenAndClose()
{
    CJXQ4700SettingDisplay &window = open(kJxq4700_8G);
    QTableWidget *table = window.SwitchTable();
    QPushButton *mirroring = window.SwitchButton(8);
    QVERIFY(mirroring);
    QVERIFY(table->cellWidget(8, 1));
    mirroring->click();
    // This model has eight ports, so the open section shows rows 9 to 17. Rows 18 to 33 stay
    // hidden even while it is open.
    for (int row = 9; row <= 33; ++row)
        QCOMPARE(table->isRowHidden(row), row > 17);
    QCOMPARE(table->item(17, 1)->foreground().color(), QColor(Qt::black));
    mirroring->click();
    for (int row = 9; row <= 33; ++row)
        QVERIFY(table->isRowHidden(row));
    QCOMPARE(table->item(17, 1)->foreground().color(), QColor(Qt::white));

    {
        // The reader may still be running, as this test does not wait for it, and the list is
        // shared with it. The block ends before the section is opened, so the lock is free again
        // by then.
        QMutexLocker lock(&window.WorkingData().vlanListMutex());
        window.WorkingData().nowDataSwitch().vlanList = {vlanData_t{1, 1, "default", 0},
                                                         vlanData_t{3, 30, "c", 0}, vlanData_t{2, 20, "b", 0}};
    }
    window.onButtonVlanOpenClose();
    // Three VLANs fill rows 35 to 37; the rest of the section up to row 67 stays hidden.
    for (int row = 35; row <= 67; ++row)
        QCOMPARE(table->isRowHidden(row), row > 37);
    // Opening sorts the working list by VLAN ID.
    QCOMPARE(window.getVlanList().at(1).vlanId, 20);
    // The close handling folds every open section.
    window.onButtonPortMirroringOpenClose();
    window.close();
    for (int row = 9; row <= 67; ++row)
        QVERIFY(table->isRowHidden(row));
}

void TestSwitchSettingsWindow::vlanNewTakesTheSmallestFreeNumber()
{
    // The registration numbers in use are 1, 2 and 4, so the new VLAN gets 3. They run in a
    // different order from the VLAN IDs, which tells numbering and sorting apart.
    m_host.registered = {vlanData_t{1, 1, "default", 0}, vlanData_t{2, 30, "video", 0}, vlanData_t{4, 10, "audio", 0}};
    CJXQ4700SettingDisplay &window = open(kJxq4700_8G);
    finishReading();
    // The editor hands back a registration number of 0; the window has to fill in the free one.
    m_launcher.confirm(QVariant::fromValue(vlanData_t{0, 20, QStringLiteral("control"), 0}));
    window.SwitchTable()->cellWidget(34, 3)->findChild<QPushButton *>()->click();
    QCOMPARE(m_launcher.asked, QStringList{QStringLiteral("item 0:34")});
    const QList<vlanData_t> list = window.getVlanList();
    QCOMPARE(list.size(), 4);
    // Sorted by ID the list is 1, 10, 20, 30, which puts the new VLAN at index 2.
    QCOMPARE(list.at(2).vlanId, 20);
    QCOMPARE(list.at(2).registNum, 3);
    // Each port's trunk list leaves out the default VLAN: 10, 20 and 30 remain, with the new one
    // at index 1. Its join flag is 0, so no port joins a VLAN merely because it was created.
    for (const tagVlanData_t &port : window.WorkingData().nowDataPort().tagVlan) {
        QCOMPARE(port.trunkVlanList.size(), 3);
        QCOMPARE(port.trunkVlanList.at(1).vlanId, 20);
        QCOMPARE(port.trunkVlanList.at(1).joinFlag, 0);
    }
    QTRY_COMPARE(window.MessageBox()->text(), QStringLiteral("設定が完了しました。"));
    // Nothing goes to the switch for a new VLAN.
    QCOMPARE(CJXQ4700SettingDisplay::searchMostSmallRegistNum(list), 5);
}

void TestSwitchSettingsWindow::vlanNewAtTheLimitShowsOnlyTheBox()
{
    QList<vlanData_t> full;
    // 33 entries are as many as rows 35 to 67 of the switch grid can show. The next one must be
    // refused before an editor opens.
    for (int i = 1; i <= 33; ++i)
        full.append(vlanData_t{i, i, QStringLiteral("v%1").arg(i), 0});
    m_host.registered = full;
    CJXQ4700SettingDisplay &window = open(kJxq4700_8G);
    m_dialogs.answers = {QMessageBox::Ok};
    window.onButtonVlanNew();
    QVERIFY(m_launcher.asked.isEmpty());
    QCOMPARE(m_dialogs.boxes.size(), 1);
    QCOMPARE(m_dialogs.boxes.first().title, QStringLiteral("VLAN IDの作成"));
    QCOMPARE(m_dialogs.boxes.first().buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
}

void TestSwitchSettingsWindow::vlanSettingSendsTheDeletions()
{
    m_host.registered = {vlanData_t{1, 1, "default", 0}, vlanData_t{2, 10, "a", 0}, vlanData_t{3, 20, "b", 0}};
    CJXQ4700SettingDisplay &window = open(kJxq4700_8G);
    finishReading();
    // The command is caught at the signal that passes it on, so the test sees its number and data
    // whatever the switch then answers.
    QSignalSpy sent(&window, &CJXQ4700SettingDisplay::execCommand_Switch);
    window.setDeleteVlanList({vlanData_t{3, 20, "b", 0}});
    // The editor's answer is the list that remains, while the entries to delete were set
    // separately above. Only the latter, VLAN 20 here, may travel with the command; the former
    // becomes the new working list.
    m_launcher.confirm(QVariant::fromValue(QList<vlanData_t>{vlanData_t{1, 1, "default", 0}, vlanData_t{2, 10, "a", 0}}));
    window.onButtonVlanSetting();
    QCOMPARE(sent.size(), 1);
    // The command number is the row of the VLAN heading in the switch grid.
    QCOMPARE(sent.first().at(0).toInt(), 34);
    const QList<vlanData_t> deleted = sent.first().at(1).value<QList<vlanData_t>>();
    QCOMPARE(deleted.size(), 1);
    QCOMPARE(deleted.first().vlanId, 20);
    QCOMPARE(window.getVlanList().size(), 2);
    // Two VLANs remain, and without the default one a port's trunk list holds just VLAN 10.
    QCOMPARE(window.WorkingData().nowDataPort().tagVlan[0].trunkVlanList.size(), 1);
}

// ---- Threads ----

void TestSwitchSettingsWindow::twentyOpeningsLeaveNoThread()
{
    QList<QPointer<CJXQ4700DataUpdateThread>> readers;
    for (int i = 0; i < 20; ++i) {
        CJXQ4700SettingDisplay &window = open(i % 2 ? kJxq4610 : kJxq4700);
        QVERIFY(window.ReaderThread());
        // A QPointer turns null when its object is deleted, so the list can be checked for
        // leftovers without keeping a reader alive.
        readers.append(window.ReaderThread());
        // Events run in only some of the rounds, so windows are closed at different stages, with
        // and without queued events having been delivered.
        if (i % 3 == 0)
            QCoreApplication::processEvents();
        window.close();
        QVERIFY(!window.ReaderThread());
    }
    QCOMPARE(readers.size(), 20);
    // A closed window lets go of its reader at once, but the object is deleted only when its
    // thread has ended. The check therefore keeps events running until the last pointer is null.
    QTRY_VERIFY(std::all_of(readers.cbegin(), readers.cend(), [](const auto &reader) { return reader.isNull(); }));
    // One command object for the window's life.
    QCOMPARE(m_window->findChildren<CJXQ4700SettingThread *>().size(), 1);
}

void TestSwitchSettingsWindow::destroyedWhileReadingLeavesTheThreadToEnd()
{
    // The first semaphore tells the test that the reader has entered a request, the second holds
    // it there. Together they make sure that the window is destroyed in the middle of a read.
    QSemaphore inRequest;
    QSemaphore release;
    m_facade.SetOnCall([&](const QString &) {
        inRequest.release();
        release.acquire();
    });
    open(kJxq4610);
    QVERIFY(inRequest.tryAcquire(1, 30000));
    QPointer<CJXQ4700DataUpdateThread> reader = m_window->ReaderThread();
    // The reader is still in its request past the window's bounded wait.
    m_window.reset();
    // The reader has to survive the window: destroying a QThread that is still running ends the
    // program.
    QVERIFY(reader);
    m_facade.SetOnCall({});
    release.release(1000);
    // Waiting for the deletion also keeps the two semaphores alive for as long as the reader can
    // still be inside the hook that uses them.
    QTRY_VERIFY_WITH_TIMEOUT(reader.isNull(), 30000);
}

QTEST_MAIN(TestSwitchSettingsWindow)
#include "tst_switchsettings_window.moc"
