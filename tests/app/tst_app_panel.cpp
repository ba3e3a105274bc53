// The front panel of the main window, offscreen without components over the real
// registry on the fake facade: the port-state icons of a switch by link, speed, loop,
// SFP level and load; the stack members and their buttons and badge; an access
// point's LAN ports and radios; a port that goes down; clearing and the tab change.
// Screenshots of three panels are written under the build folder's "artefacts".

#include "app/QVZmonitor.h"
#include "WindowUnderTest.h"

#include "network/NetworkFixture.h"
#include "views/PanelRules.h"

#include "common/QvzFolders.h"

#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>

using namespace NetworkTest;

namespace {

// Answers each request at once: Ok for message boxes, an empty name for file choosers, Rejected
// for dialogs. No modal loop starts, so an offscreen run cannot wait for a person.
class CQuietDialogs : public IQvzUserDialogs
{
public:
    QMessageBox::StandardButton ShowMessageBox(QWidget *, QMessageBox::Icon, const QString &, const QString &,
                                               QMessageBox::StandardButtons,
                                               QMessageBox::StandardButton, const QvzBoxButtonTexts &) override
    {
        return QMessageBox::Ok;
    }
    void ShowAbout(QWidget *, const QString &, const QString &) override {}
    QString GetOpenFileName(QWidget *, const QString &, const QString &, const QString &) override { return {}; }
    QString GetSaveFileName(QWidget *, const QString &, const QString &, const QString &) override { return {}; }
    int Exec(QDialog *) override { return QDialog::Rejected; }
    void OpenUrl(const QUrl &) override {}
};

// Thirteen values, all 0 except index 2, which is 2. Stacked() gives this to the fake device
// together with StackOf() and then checks that the registry recorded stack mode 2.
stSettingInfoRep StackedSetting()
{
    stSettingInfoRep rep;
    for (int i = 0; i < 13; ++i)
        rep.settingValues[i] = ExtFuncIntegerValue(i == 2 ? 2 : 0);
    return rep;
}

// A negative count means "as many as there are units". An explicit count lets the reported number
// differ from the list: {1, 2} with count 0 gives two unit records under a unit count of 0.
stStackInfoRep StackOf(const QList<int> &units, int count = -1)
{
    stStackInfoRep stack;
    stack.firstValue = ExtFuncIntegerValue(1);
    stack.stackMode = ExtFuncIntegerValue(2);
    stack.unitCount = ExtFuncIntegerValue(count < 0 ? units.size() : count);
    for (const int id : units) {
        stStackInfoUnitRep unit;
        unit.unitId = ExtFuncIntegerValue(id);
        stack.units.append(unit);
    }
    return stack;
}

// QImage equality also compares the pixel format, so both sides of a comparison are brought to
// ARGB32 here and in Expected(). A label without a picture gives a null image.
QImage Image(const QLabel *label)
{
    return label->pixmap(Qt::ReturnByValue).toImage().convertToFormat(QImage::Format_ARGB32);
}

// The turning is done by the panel's own QvzPanelRotatePixmap(), so a comparison checks which
// picture was chosen and which way up it is, not the rotation itself. The name must exist in the
// resources: a missing one gives a null image, which equals that of an empty label.
QImage Expected(const QString &name, bool turned)
{
    QPixmap pixmap(QStringLiteral(":/QVZmonitor/Resources/") + name);
    if (turned)
        pixmap = QvzPanelRotatePixmap(pixmap);
    return pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
}

// A port record: port, status, loop, SFP receive level, transmit load, combo state.
struct StPort {
    // In a stack the number carries the member too, 200 to a member: 405 is 2 * 200 + 5, so member
    // 2, label 5.
    unsigned port;
    // 0 makes Ports() write no port information at all. The rows below use 2, 4, 6 and 7 for 10,
    // 100, 1000 and 10G links, and 11 for an abnormal status.
    int status;
    bool loop;
    // 0 writes nothing; the rows use 1 for a low receive level and 2 for a high one.
    unsigned sfp;
    // 0 writes nothing; 1 is a high load (yellow picture) and 2 a load at its limit.
    unsigned load;
    int combo;
};

} // namespace

// Each test gets a fresh fixture and window from init(). It first fills the registry through
// Ports() and Stacked(), then calls Select(), which draws from what the registry holds at that
// moment, and last inspects the labels. Data written after Select() shows only after another
// Select(), a click or one of the window's notices.
class TestAppPanel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void portStateIcons_data();
    void portStateIcons();
    void onePictureUprightAndTurned();
    void pictureAtTheOriginOfTheIcons();
    void stackMembers_data();
    void stackMembers();
    void badgeFollowsTheStackNumber();
    void chosenStackButtonStandsOut_data();
    void chosenStackButtonStandsOut();
    void accessPoint_data();
    void accessPoint();
    void portThatGoesDownLosesItsIcon();
    void nothingSelectedClearsTheTab();
    void unknownAndOtherDevicesDrawNothing();
    void tabChangeRedrawsUnderTheViewMutex();
    void screenshots();

private:
    // Puts the devices in the tree under S1 and selects `mac` (signals blocked: the
    // panel is drawn here as the selection would draw it).
    void Select(const QByteArray &mac);
    void Ports(const QByteArray &mac, const QList<StPort> &ports);
    void Stacked(const QByteArray &mac, const QList<int> &units, unsigned stackNo = 1, int count = -1);
    QLabel *Label(int port) { return m_window->PortStateLabel(port); }

    // Declared before the window, because the window works on raw pointers to this fixture's
    // registry and network and must be destroyed first.
    std::unique_ptr<Fixture> m_f;
    std::unique_ptr<QVZmonitor> m_window;
    // Declared after the window and so destroyed before it, while the window's options hold its
    // address. This is fine because cleanup() has already reset the window by then.
    CQuietDialogs m_dialogs;
};

// Runs once, ahead of the first init(). The home must be set up before any window exists, because
// cleanup() deletes the whole data folder after each test.
void TestAppPanel::initTestCase()
{
    WindowTest::UseOwnHome();
    // The results are dropped, so the calls matter only for what M() does when it first meets a
    // name. Every device name used by the tests passes through here in one fixed order.
    for (const char *name : {"PC", "S1", "SW", "ST", "AP", "T1"})
        M(QString::fromLatin1(name));
}

// SW is a 28-port switch and AP an access point with two LAN ports. ST is not created here: the
// tests that need a stack add it with Stacked().
void TestAppPanel::init()
{
    m_f.reset(new Fixture);
    m_f->host.SetOwnInterface(M("PC"));
    m_f->Switch(M("S1"));
    m_f->Switch(M("SW"), "JXQ4810-28GT", 28);
    m_f->Switch(M("AP"), "JQZ802", 2);

    StQvzMonitorOptions options =
        WindowTest::Options(&m_dialogs, M("PC"), QStringLiteral("capPC"), QStringLiteral("ethPC"));
    // Raw pointers into the fixture, so it has to be built before the window and outlive it.
    options.registry = m_f->registry.get();
    options.network = m_f->network.get();
    m_window.reset(new QVZmonitor(options));
}

// The window goes first because it still points into the fixture. The data folder is removed last,
// when no window is left that could use it, so the next test starts without stored state.
void TestAppPanel::cleanup()
{
    m_window.reset();
    m_f.reset();
    QDir(QVZCMN_GetSpecialFolder(SPECIAL_FOLDER_DATA)).removeRecursively();
}

void TestAppPanel::Select(const QByteArray &mac)
{
    // The rows put PC, SW, ST and AP on ports 1 to 4 of S1. ST is listed even when the test never
    // called Stacked().
    QList<CCompareMatchInfo> rows;
    int port = 1;
    rows.append(CCompareMatchInfo(M("S1"), unsigned(port++), M("PC"), ENetWorkStatus(0)));
    for (const char *name : {"SW", "ST", "AP"})
        rows.append(CCompareMatchInfo(M("S1"), unsigned(port++), M(QString::fromLatin1(name)), ENetWorkStatus(0)));
    {
        // The blocker lives only to the end of this scope. Rebuilding the tree and choosing the
        // item therefore cause no drawing of their own, and the two calls after the scope draw the
        // panel exactly once.
        const QSignalBlocker block(m_window->Form().treeWidget);
        m_window->ProcTreeDisp(M("S1"), rows, QByteArray());
        QTreeWidget *tree = m_window->Form().treeWidget;
        for (QTreeWidgetItemIterator it(tree); *it; ++it) {
            if ((*it)->data(0, Qt::UserRole).toByteArray() == mac) {
                tree->setCurrentItem(*it);
                (*it)->setSelected(true);
            }
        }
    }
    // Fails before anything is drawn if the address was not found in the tree.
    QCOMPARE(m_window->GetMACAddressSelectTree(), mac);
    // Icons of the previous device are hidden first, since drawing some devices leaves the icons
    // as they are (see unknownAndOtherDevicesDrawNothing).
    m_window->HidePortIcon();
    m_window->ProcTabChange(m_window->Form().tabWidgetSlaveImage->currentIndex());
}

// Each part of a record is written only when it is not zero, so a port can exist in the registry
// through a single property. {5, 0, true, 0, 0, 0} writes a loop and no link information, which is
// the "loop without link" case.
void TestAppPanel::Ports(const QByteArray &mac, const QList<StPort> &ports)
{
    for (const StPort &p : ports) {
        if (p.status != 0)
            m_f->registry->SetModelPortInfo(mac, p.port, p.status, 0, 0, 0, 0, 0.0, p.combo, SET_PORT_INFO_SW_DETAIL);
        if (p.loop)
            m_f->registry->UpdateModelDataInfoLoopStatus(2, mac, p.port, true);
        if (p.sfp)
            m_f->registry->SetModelPortInfoSfpRecvPortStatus(mac, p.port, p.sfp);
        if (p.load)
            m_f->registry->SetModelPortInfoSfpSendPortStatus(mac, p.port, p.load);
    }
}

// Builds a stack in the order a real one becomes known: a search reply for four 28-port units (28
// * 4 = 112 ports), then a device on the fake facade that offers setting-info and stack-info, then
// the registry's own query for them. stackNo is the stack number in the reply; 0 means none was
// reported.
void TestAppPanel::Stacked(const QByteArray &mac, const QList<int> &units, unsigned stackNo, int count)
{
    StSearchReply reply = Reply(mac, {}, 28 * 4, "JXQ4810-28GT");
    // Reply() is given one model name; slots 1 to 3 for the other units are filled here. qstrncpy
    // keeps the text terminated within the field.
    for (int i = 1; i < 4; ++i)
        qstrncpy(reply.stackModelName[i], "JXQ4810-28GT", sizeof reply.stackModelName[i]);
    reply.stacked = qint32(stackNo);
    m_f->registry->SetModelDataInfoList(&reply);
    FakeNetworkController::Device d;
    d.offered = {QStringLiteral("setting-info"), QStringLiteral("stack-info")};
    d.settingInfo = {StackedSetting()};
    d.stackInfo = {StackOf(units, count)};
    m_f->facade.SetDevice(mac, d);
    // The query reads from the fake device, so SetDevice() has to come before it.
    QCOMPARE(m_f->registry->SetModelDataInfoList_Stack(mac), 0);
    CModelDataInfo record;
    m_f->registry->GetModelDataInfo(mac, record);
    QCOMPARE(record.GetStackInfo().StackMode, 2u);
}

// The values in a row must follow the order of these columns. An empty picture means the label is
// hidden and its image is not compared.
void TestAppPanel::portStateIcons_data()
{
    QTest::addColumn<int>("port");
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("loop");
    QTest::addColumn<unsigned>("sfp");
    QTest::addColumn<unsigned>("load");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<QString>("picture");
    QTest::addColumn<bool>("turned");

    // JXQ4810-28GT: odd ports upright, even ports face down; 25-28 SFP cages.
    QTest::newRow("1000BASE-T upright") << 1 << 6 << false << 0u << 0u << true << "link_color_1000base_t.png" << false;
    QTest::newRow("1000BASE-T turned") << 2 << 6 << false << 0u << 0u << true << "link_color_1000base_t.png" << true;
    QTest::newRow("100BASE") << 3 << 4 << false << 0u << 0u << true << "link_color_100base.png" << false;
    QTest::newRow("10BASE turned") << 4 << 2 << false << 0u << 0u << true << "link_color_10base.png" << true;
    // Status 0 writes no link information, yet the icon is shown: on a switch a loop alone is
    // enough.
    QTest::newRow("loop without link") << 5 << 0 << true << 0u << 0u << true << "abnormal_upward.png" << false;
    // Port 6 faces down, but the loop has a downward picture of its own, so nothing is rotated and
    // "turned" stays false.
    QTest::newRow("loop on a turned port points down") << 6 << 6 << true << 0u << 0u << true << "abnormal_down.png"
                                                       << false;
    // A load warning replaces the link picture: status 6 alone would give the 1000BASE-T icon.
    QTest::newRow("high load") << 7 << 6 << false << 0u << 1u << true << "abnormal_up_ylw.png" << false;
    QTest::newRow("load at its limit") << 9 << 6 << false << 0u << 2u << true << "abnormal_upward.png" << false;
    QTest::newRow("abnormal status hidden") << 11 << 11 << false << 0u << 0u << false << "" << false;
    QTest::newRow("SFP 10G") << 25 << 7 << false << 0u << 0u << true << "sfp_color_10g.png" << false;
    // Port 26 is even but still upright, as the cages are not turned. The receive level wins over
    // the load: load 1 alone would give the yellow picture.
    QTest::newRow("SFP 1000 level high with high load") << 26 << 6 << false << 2u << 1u << true << "sfp_!.png" << false;
    QTest::newRow("SFP level low") << 27 << 6 << false << 1u << 0u << true << "sfp_!.png" << false;
}

void TestAppPanel::portStateIcons()
{
    QFETCH(int, port);
    QFETCH(int, status);
    QFETCH(bool, loop);
    QFETCH(unsigned, sfp);
    QFETCH(unsigned, load);
    QFETCH(bool, shown);
    QFETCH(QString, picture);
    QFETCH(bool, turned);
    const QByteArray mac = M("SW");
    // Port 12 always has a plain link beside the port under test, so the test also shows that
    // drawing goes on past a hidden or abnormal port.
    Ports(mac, {{unsigned(port), status, loop, sfp, load, 0}, {12, 6, false, 0, 0, 0}});
    Select(mac);
    QLabel *label = Label(port);
    QCOMPARE(label->isVisibleTo(m_window.get()), shown);
    // Checked for hidden icons too: the label is placed even when the status keeps it from being
    // shown.
    QCOMPARE(label->geometry(), QvzPanelPortIconRect(MODELNAME_JXQ4810_28GT, port, 0));
    if (!picture.isEmpty())
        QCOMPARE(Image(label), Expected(picture, turned));
    // The other port with a record is drawn, every port without one hidden.
    QVERIFY(Label(12)->isVisibleTo(m_window.get()));
    for (int n = 1; n <= kQvzPanelPortLabels; ++n) {
        if (n != port && n != 12)
            QVERIFY2(!Label(n)->isVisibleTo(m_window.get()), qPrintable(QString::number(n)));
    }
    QVERIFY(!m_window->Form().labelPort24GHz->isVisibleTo(m_window.get()));
}

void TestAppPanel::onePictureUprightAndTurned()
{
    // One picture upright on port 1 and turned on port 2, drawn by one selection and
    // again by the next: each port keeps its own way up.
    const QByteArray mac = M("SW");
    Ports(mac, {{1, 6, false, 0, 0, 0}, {2, 6, false, 0, 0, 0}});
    // Round 0 draws the same switch twice in a row; round 1 goes to S1 and back. A picture that
    // was rotated in place and reused would come out the wrong way up on one of the ports.
    for (int round = 0; round < 2; ++round) {
        Select(round == 0 ? mac : M("S1"));
        Select(mac);
        QCOMPARE(Image(Label(1)), Expected(QStringLiteral("link_color_1000base_t.png"), false));
        QCOMPARE(Image(Label(2)), Expected(QStringLiteral("link_color_1000base_t.png"), true));
    }
}

void TestAppPanel::pictureAtTheOriginOfTheIcons()
{
    Select(M("SW"));
    Ui::QVZmonitorClass &ui = m_window->Form();
    const QPixmap panel(QStringLiteral(":/QVZmonitor/Resources/JXQ4810-28GT.png"));
    QVERIFY(!panel.isNull());
    QCOMPARE(Image(ui.labelPortState), panel.toImage().convertToFormat(QImage::Format_ARGB32));
    // Icon positions are relative to their parent. Only with the same parent, and the picture at
    // (0, 0), do they fall on the drawn sockets.
    QCOMPARE(ui.labelPortState->parentWidget(), Label(1)->parentWidget());
    // The picture is drawn from the top-left corner of the icons' parent, whole.
    QCOMPARE(ui.labelPortState->pos(), QPoint(0, 0));
    QCOMPARE(ui.labelPortState->alignment(), Qt::AlignLeft | Qt::AlignTop);
    QVERIFY(ui.labelPortState->height() >= panel.height());
    // The panel keeps 15 pixels beyond the picture's width, and the scroll area's contents must
    // ask for the same width. Both go back to 0 when the tab is cleared.
    QCOMPARE(ui.labelPortState->minimumWidth(), panel.width() + 15);
    QCOMPARE(ui.scrollAreaWidgetContents->minimumWidth(), panel.width() + 15);
    QVERIFY(ui.tabWidgetSlaveImage->isVisibleTo(m_window.get()));
    QVERIFY(!ui.widgetDANTEImage->isVisibleTo(m_window.get()));
    // Not stacked: no badge (the model can be stacked, so it is placed) but no buttons.
    QVERIFY(!ui.labelStackID->isVisibleTo(m_window.get()));
    QVERIFY(!ui.pushButtonStack1->isVisibleTo(m_window.get()));
}

// Button k stores member k - 1, and a member's port p is drawn on label p - 200 * member: 603 with
// member 3 gives label 3. Ports 200 and 600 leave remainder 0, so they have no label and must
// light none.
void TestAppPanel::stackMembers_data()
{
    QTest::addColumn<QList<int>>("units");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("click");    // stack button pressed, 0: none
    QTest::addColumn<QList<int>>("buttons"); // shown
    QTest::addColumn<int>("member");   // stored afterwards
    QTest::addColumn<QList<int>>("labels"); // port labels shown
    QTest::addColumn<QString>("badge");

    // Records: port 5 (member 0), 205 (1), 405 (2), 603 (3), 200 and 600 (number 0).
    QTest::newRow("four units, member 1 at first")
        << QList<int>{1, 2, 3, 4} << -1 << 0 << QList<int>{1, 2, 3, 4} << 0 << QList<int>{5} << "1.png";
    QTest::newRow("button 3 shows member 2's ports on their own labels")
        << QList<int>{1, 2, 3, 4} << -1 << 3 << QList<int>{1, 2, 3, 4} << 2 << QList<int>{5} << "3.png";
    QTest::newRow("button 4") << QList<int>{1, 2, 3, 4} << -1 << 4 << QList<int>{1, 2, 3, 4} << 3 << QList<int>{3}
                              << "4.png";
    QTest::newRow("button 2") << QList<int>{1, 2, 3, 4} << -1 << 2 << QList<int>{1, 2, 3, 4} << 1
                              << QList<int>{1, 5} << "2.png";
    QTest::newRow("units 1 and 3 show their buttons only")
        << QList<int>{1, 3} << -1 << 0 << QList<int>{1, 3} << 0 << QList<int>{5} << "1.png";
    // The stack label depends on the device being stacked, the buttons on the unit count, so here
    // the first is shown without the second.
    QTest::newRow("unit count 0: the label, no button")
        << QList<int>{1, 2} << 0 << 0 << QList<int>{} << 0 << QList<int>{5} << "1.png";
}

void TestAppPanel::stackMembers()
{
    QFETCH(QList<int>, units);
    QFETCH(int, count);
    QFETCH(int, click);
    QFETCH(QList<int>, buttons);
    QFETCH(int, member);
    QFETCH(QList<int>, labels);
    QFETCH(QString, badge);
    const QByteArray mac = M("ST");
    Stacked(mac, units, 1, count);
    // Member 1 (201-400) has ports 201 and 205; member 2 port 405 with a loop.
    Ports(mac, {{5, 6, false, 0, 0, 0},
                {200, 6, false, 0, 0, 0},
                {201, 6, false, 0, 0, 0},
                {205, 4, false, 0, 0, 0},
                {405, 0, true, 0, 0, 0},
                {600, 6, false, 0, 0, 0},
                {603, 2, false, 0, 0, 0}});
    // Member 0 is stored at first, so this draws unit 1. A click afterwards stores another member
    // and redraws.
    Select(mac);
    Ui::QVZmonitorClass &ui = m_window->Form();
    QPushButton *const stackButtons[4] = {ui.pushButtonStack1, ui.pushButtonStack2, ui.pushButtonStack3,
                                          ui.pushButtonStack4};
    if (click)
        stackButtons[click - 1]->click();

    // Read back from the registry, because the chosen member is kept there and not in the window's
    // buttons.
    CModelDetailInfo detail;
    m_f->registry->GetModelDetailInfo(mac, detail);
    QCOMPARE(detail.GetChoiceStackID(), member);
    QVERIFY(ui.labelStackID->isVisibleTo(m_window.get()));
    for (int k = 1; k <= 4; ++k) {
        QCOMPARE(stackButtons[k - 1]->isVisibleTo(m_window.get()), buttons.contains(k));
        // The chosen member's button is checked and styled as chosen, even when hidden.
        QCOMPARE(stackButtons[k - 1]->isChecked(), k == member + 1);
        QCOMPARE(stackButtons[k - 1]->styleSheet(),
                 k == member + 1 ? QvzPanelStackButtonChosenStyle() : QvzPanelStackButtonOtherStyle());
    }
    // Labels are shared by all members, so an icon left from the member shown before would be
    // caught here.
    for (int n = 1; n <= kQvzPanelPortLabels; ++n)
        QCOMPARE(Label(n)->isVisibleTo(m_window.get()), labels.contains(n));
    if (member == 2) // port 405: a loop without link
        QCOMPARE(Image(Label(5)), Expected(QStringLiteral("abnormal_upward.png"), false));
    if (member == 1) // port 205 at 100 Mbit/s, upright
        QCOMPARE(Image(Label(5)), Expected(QStringLiteral("link_color_100base.png"), false));
    QVERIFY(ui.labelStackNo->isVisibleTo(m_window.get()));
    QCOMPARE(ui.labelStackNo->geometry(), QvzPanelStackBadgeRect(MODELNAME_JXQ4810_28GT));
    QCOMPARE(Image(ui.labelStackNo), Expected(badge, false));
}

// The chosen unit's button reads as chosen: drawn lighter than the other units'
// buttons, never darker (a pressed, sunken look reads as the opposite).
void TestAppPanel::chosenStackButtonStandsOut_data()
{
    QTest::addColumn<int>("unit");
    for (int unit = 1; unit <= 4; ++unit)
        QTest::addRow("unit %d of 4", unit) << unit;
}

void TestAppPanel::chosenStackButtonStandsOut()
{
    QFETCH(int, unit);
    // The window is really shown at a fixed size, as the test measures buttons as drawn rather
    // than their properties.
    m_window->resize(1400, 900);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    Stacked(M("ST"), {1, 2, 3, 4});
    Ports(M("ST"), {{5, 6, false, 0, 0, 0}});
    Select(M("ST"));
    Ui::QVZmonitorClass &ui = m_window->Form();
    QPushButton *const buttons[4] = {ui.pushButtonStack1, ui.pushButtonStack2, ui.pushButtonStack3,
                                     ui.pushButtonStack4};
    buttons[unit - 1]->click();
    // Lightness of the button as drawn, away from the pointer.
    const auto lightness = [](QPushButton *button) {
        // Averages the grey value, 0 to 255, over all the button's pixels. RGB32 leaves no
        // transparency to distort the sum.
        const QImage image = button->grab().toImage().convertToFormat(QImage::Format_RGB32);
        qint64 sum = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x)
                sum += qGray(image.pixel(x, y));
        }
        // A null image has no pixels, so the division by its area is avoided.
        return image.isNull() ? 0.0 : double(sum) / (image.width() * image.height());
    };
    // Moves the pointer to the window's corner so that no button is measured in its hover look.
    QTest::mouseMove(m_window.get(), QPoint(1, 1));
    const double chosen = lightness(buttons[unit - 1]);
    for (int k = 0; k < 4; ++k) {
        if (k == unit - 1)
            continue;
        QVERIFY(buttons[k]->isVisibleTo(m_window.get()));
        // Asks for a clear gap of more than 30 grey levels: with the chosen button at 200, each
        // other one must be below 170.
        QVERIFY2(chosen > lightness(buttons[k]) + 30,
                 qPrintable(QStringLiteral("chosen %1, unit %2: %3").arg(chosen).arg(k + 1).arg(lightness(buttons[k]))));
    }
    // One picture is enough, so only the row for unit 3 saves it.
    if (unit == 3) {
        const QString folder = QStringLiteral(QT_TESTCASE_BUILDDIR) + QStringLiteral("/artefacts");
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(ui.tabWidgetSlaveImage->grab().save(folder + QStringLiteral("/panel_stack_4_units.png")));
    }
}

void TestAppPanel::badgeFollowsTheStackNumber()
{
    const QByteArray mac = M("ST");
    // No stack number reported: "1.png" whatever member is stored.
    Stacked(mac, {1, 2, 3}, 0);
    Select(mac);
    // Stores member 2, which would give "3.png" if a stack number had been reported.
    m_window->Form().pushButtonStack3->click();
    QCOMPARE(Image(m_window->Form().labelStackNo), Expected(QStringLiteral("1.png"), false));

    // A member the buttons never store: no button changes its mark, no badge picture,
    // no port drawn.
    Stacked(mac, {1, 2, 3}, 2);
    Ports(mac, {{5, 6, false, 0, 0, 0}});
    CModelDetailInfo detail;
    m_f->registry->GetModelDetailInfo(mac, detail);
    // The buttons store 0 to 3, so 5 can only come from outside them. It is written straight into
    // the registry before the next Select().
    detail.SetChoiceStackID(5);
    m_f->registry->SetModelDetailInfo(mac, detail);
    Select(mac);
    // Button 3 is still checked from the click above: with no button matching member 5, the marks
    // are left alone.
    QVERIFY(m_window->Form().pushButtonStack3->isChecked());
    QVERIFY(!m_window->Form().pushButtonStack1->isChecked());
    QVERIFY(m_window->Form().labelStackNo->isVisibleTo(m_window.get()));
    QVERIFY(m_window->Form().labelStackNo->pixmap(Qt::ReturnByValue).isNull());
    QVERIFY(!Label(5)->isVisibleTo(m_window.get()));
    int member = -1;
    // The stored member is handed out as it is, even though no button stands for it.
    QVERIFY(m_window->JdgDispStack(&member));
    QCOMPARE(member, 5);

    // A switch that is not stacked: false, the member left alone.
    Select(M("SW"));
    // A value no stack here uses, so any write to the variable would show.
    member = 7;
    QVERIFY(!m_window->JdgDispStack(&member));
    QCOMPARE(member, 7);
}

void TestAppPanel::accessPoint_data()
{
    QTest::addColumn<bool>("on24");
    QTest::addColumn<bool>("on5");
    QTest::addColumn<int>("status1");
    QTest::addColumn<bool>("loop1");

    QTest::newRow("both radios, port 1 linked") << true << true << 6 << false;
    QTest::newRow("2.4 GHz only") << true << false << 6 << false;
    // Differs from a switch, where a loop alone shows the icon: an access point's port needs a
    // link.
    QTest::newRow("port with a loop and no link stays hidden") << false << true << 0 << true;
}

void TestAppPanel::accessPoint()
{
    QFETCH(bool, on24);
    QFETCH(bool, on5);
    QFETCH(int, status1);
    QFETCH(bool, loop1);
    const QByteArray mac = M("AP");
    CWirelessInfo radios;
    radios.SetZone24GHzEnable(on24);
    radios.SetZone50GHzEnable(on5);
    m_f->registry->SetWlessApInfo(mac, radios);
    // Port 3 lies beyond the two LAN ports of this model. Its record must draw nothing, which the
    // check on Label(3) covers.
    Ports(mac, {{1, status1, loop1, 0, 0, 0}, {2, 4, false, 0, 0, 0}, {3, 6, false, 0, 0, 0}});
    Ui::QVZmonitorClass &ui = m_window->Form();
    // Taken before the selection, because a radio that is off must be hidden without being moved.
    const QRect old24 = ui.labelPort24GHz->geometry();
    const QRect old5 = ui.labelPort5GHz->geometry();
    Select(mac);
    QCOMPARE(Label(1)->isVisibleTo(m_window.get()), status1 != 0);
    QCOMPARE(Label(1)->geometry(), QvzPanelPortIconRect(MODELNAME_JQZ802, 1, 0));
    QVERIFY(Label(2)->isVisibleTo(m_window.get()));
    // JQZ802 turns its LAN ports (mounted face down).
    QCOMPARE(Image(Label(2)),
             Expected(QStringLiteral("link_color_100base.png"), CAddDeviceInfoManager::getInstance()->isIconRotatePort(
                                                                    MODELNAME_JQZ802, 2)));
    QVERIFY(!Label(3)->isVisibleTo(m_window.get()));
    QCOMPARE(ui.labelPort24GHz->isVisibleTo(m_window.get()), on24);
    QCOMPARE(ui.labelPort5GHz->isVisibleTo(m_window.get()), on5);
    QCOMPARE(ui.labelPort24GHz->geometry(), on24 ? QvzPanelRadioRect(MODELNAME_JQZ802, 2) : old24);
    QCOMPARE(ui.labelPort5GHz->geometry(), on5 ? QvzPanelRadioRect(MODELNAME_JQZ802, 3) : old5);
    QVERIFY(!ui.labelPort5GHz_2->isVisibleTo(m_window.get()));
    QVERIFY(!ui.labelStackNo->isVisibleTo(m_window.get()));
}

// Changes the registry behind a panel already drawn and relies on the notice alone to redraw it;
// Select() is not called again.
void TestAppPanel::portThatGoesDownLosesItsIcon()
{
    const QByteArray mac = M("SW");
    Ports(mac, {{3, 6, false, 0, 0, 0}, {4, 6, false, 0, 0, 0}});
    Select(mac);
    QVERIFY(Label(3)->isVisibleTo(m_window.get()));
    // The registry drops a port's record when its link goes down, then tells the window.
    m_f->registry->DelModelPortInfo(mac, 3, false);
    // Port 4 goes from status 6 to 7, so its icon must change from 1000BASE-T to 10G. That proves
    // a redraw, not just the hiding of port 3.
    m_f->registry->SetModelPortInfo(mac, 4, 7, 0, 0, 0, 0, 0.0, 0, SET_PORT_INFO_SW_DETAIL);
    // The checks follow without running the event loop, so the window has to redraw within the
    // emit.
    emit m_window->NotifyConnectPortInfoUpdate();
    QVERIFY(!Label(3)->isVisibleTo(m_window.get()));
    QVERIFY(Label(4)->isVisibleTo(m_window.get()));
    QCOMPARE(Image(Label(4)), Expected(QStringLiteral("link_color_10gbase_t.png"), true));
}

void TestAppPanel::nothingSelectedClearsTheTab()
{
    Ui::QVZmonitorClass &ui = m_window->Form();
    Stacked(M("ST"), {1, 2});
    Ports(M("ST"), {{5, 6, false, 0, 0, 0}});
    Select(M("ST"));
    QVERIFY(ui.labelPortState->minimumWidth() > 0 && ui.labelStackNo->isVisibleTo(m_window.get()));
    // Any other tab index changes nothing.
    m_window->ClearFormatDetailImageDevice4Slave(3);
    QVERIFY(ui.labelPortState->minimumWidth() > 0 && ui.labelStackNo->isVisibleTo(m_window.get()));
    QVERIFY(Label(5)->isVisibleTo(m_window.get()));
    // Tabs that are not built are skipped.
    for (int tab = 1; tab <= 2; ++tab) {
        // A tab without a page answers 0 and does nothing. Built tabs are not cleared here.
        if (!(tab == 1 ? m_window->UsageTab() : m_window->PoETab()).page)
            QCOMPARE(m_window->ClearFormatDetailImageDevice4Slave(tab), 0);
    }

    {
        // Signals are blocked so that the window does not react to the lost selection itself; the
        // clearing must come from the explicit calls below.
        const QSignalBlocker block(ui.treeWidget);
        ui.treeWidget->clearSelection();
    }
    QVERIFY(m_window->GetMACAddressSelectTree().isEmpty());
    // An empty address is refused with this code instead of 0.
    QCOMPARE(m_window->DispDetailImageDevice4Slave(QByteArray()), 0x10000001);
    // With nothing selected, a change to the front panel tab must undo what the selection drew:
    // picture, widths, badge, buttons and port icons.
    m_window->ProcTabChange(0);
    QVERIFY(ui.labelPortState->pixmap(Qt::ReturnByValue).isNull());
    QCOMPARE(ui.labelPortState->minimumWidth(), 0);
    QCOMPARE(ui.scrollAreaWidgetContents->minimumWidth(), 0);
    QVERIFY(!ui.labelStackNo->isVisibleTo(m_window.get()));
    QVERIFY(!ui.labelStackID->isVisibleTo(m_window.get()));
    QVERIFY(!ui.pushButtonStack1->isVisibleTo(m_window.get()));
    for (int n = 1; n <= kQvzPanelPortLabels; ++n)
        QVERIFY(!Label(n)->isVisibleTo(m_window.get()));
}

void TestAppPanel::unknownAndOtherDevicesDrawNothing()
{
    Ports(M("SW"), {{3, 6, false, 0, 0, 0}});
    Select(M("SW"));
    QVERIFY(Label(3)->isVisibleTo(m_window.get()));
    // A terminal's port records draw nothing and leave the icons as they were.
    m_f->registry->SetModelPortInfo(M("T1"), 4, 6, 0, 0, 0, 0, 0.0, 0, SET_PORT_INFO_SW_DETAIL);
    // 0 means no error, although nothing was drawn: a device without a panel is not a failure.
    QCOMPARE(m_window->DispPortState(M("T1")), 0);
    QVERIFY(Label(3)->isVisibleTo(m_window.get()));
    QVERIFY(!Label(4)->isVisibleTo(m_window.get()));
    QVERIFY(m_window->GetPathPanelIcon(M("T1")).isEmpty());
    QCOMPARE(m_window->GetPathPanelIcon(M("SW")), QStringLiteral(":/QVZmonitor/Resources/JXQ4810-28GT.png"));
}

// Here the tab widget's signals are not blocked, so the redraws run through the window's own
// connections.
void TestAppPanel::tabChangeRedrawsUnderTheViewMutex()
{
    Ports(M("SW"), {{3, 6, false, 0, 0, 0}});
    Select(M("SW"));
    QTabWidget *tabs = m_window->Form().tabWidgetSlaveImage;
    // Every tab there is, and back: each change redraws under the view mutex, which
    // nothing it calls takes again (a self-deadlock would hang here until the test's
    // time-out).
    for (int round = 0; round < 2; ++round) {
        // Counts down so that each round ends on tab 0, the front panel, which the checks below
        // expect.
        for (int i = tabs->count() - 1; i >= 0; --i)
            tabs->setCurrentIndex(i);
    }
    QCOMPARE(tabs->currentIndex(), 0);
    QVERIFY(Label(3)->isVisibleTo(m_window.get()));
    // The notices' slots too.
    emit m_window->NotifyConnectPortInfoUpdate();
    emit m_window->NotifyWirelessAPInfoUpdate();
    emit m_window->NotifyInformationDeviceSelectTree();
    QVERIFY(Label(3)->isVisibleTo(m_window.get()));
    QVERIFY(m_window->Form().labelPortState->minimumWidth() > 0);
}

void TestAppPanel::screenshots()
{
    // The panels of a 28-port switch, a stack (member 3 shown) and an access point,
    // with a mix of states, for a person to look at.
    const QString folder = QStringLiteral(QT_TESTCASE_BUILDDIR) + QStringLiteral("/artefacts");
    QVERIFY(QDir().mkpath(folder));
    m_window->resize(1400, 900);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));

    QList<StPort> ports;
    // Multiples of 5 have no link, other multiples of 3 run at 100 Mbit/s, the rest at 1000 or,
    // above port 24, 10G. Port 10 adds a loop without link, port 7 a high load and port 27 a low
    // receive level.
    for (unsigned p = 1; p <= 28; ++p)
        ports.append({p, p % 5 == 0 ? 0 : (p % 3 == 0 ? 4 : (p > 24 ? 7 : 6)), p == 10, p == 27 ? 1u : 0u,
                      p == 7 ? 1u : 0u, 0});
    Ports(M("SW"), ports);
    Stacked(M("ST"), {1, 2, 3, 4});
    QList<StPort> stackPorts;
    // Ports 401 to 428 are labels 1 to 28 of member 2, shown by stack button 3. Every fourth one
    // has status 0 and so no record.
    for (unsigned p = 401; p <= 428; ++p)
        stackPorts.append({p, p % 4 == 0 ? 0 : 6, false, 0, 0, 0});
    // Belongs to member 0 and is not part of the unit shown in the screenshot.
    stackPorts.append({5, 6, false, 0, 0, 0});
    Ports(M("ST"), stackPorts);
    CWirelessInfo radios;
    radios.SetZone24GHzEnable(true);
    radios.SetZone50GHzEnable(true);
    m_f->registry->SetWlessApInfo(M("AP"), radios);
    Ports(M("AP"), {{1, 6, false, 0, 0, 0}, {2, 4, false, 0, 0, 0}});

    // A button other than 0 only says that a click is needed; the loop always presses stack button
    // 3.
    const struct {
        const char *name;
        QByteArray mac;
        int button;
    } shots[] = {{"panel_28port.png", M("SW"), 0}, {"panel_stack.png", M("ST"), 3}, {"panel_access_point.png", M("AP"), 0}};
    for (const auto &shot : shots) {
        // The selection must come before the click, since the button acts on the selected device,
        // and the grab after both.
        Select(shot.mac);
        if (shot.button)
            m_window->Form().pushButtonStack3->click();
        const QImage image = m_window->Form().tabWidgetSlaveImage->grab().toImage();
        QVERIFY(!image.isNull());
        const QString path = folder + QLatin1Char('/') + QLatin1String(shot.name);
        QVERIFY(image.save(path));
        qInfo().noquote() << "front panel:" << path;
    }
}

// Supplies main() with the application object that widgets need. The moc file is included below
// because the class with Q_OBJECT is defined in this source and not in a header.
QTEST_MAIN(TestAppPanel)
#include "tst_app_panel.moc"
