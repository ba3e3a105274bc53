// The bandwidth-usage and PoE-feeding tabs of the main window's front panel, built
// offscreen without components over the real registry and network model: building
// and tearing down the tabs (count guards, rebuilt tabs, no tab change announced,
// nothing left dangling), the bandwidth icons and the four PoE passes drawn from the
// registry's port records, with stacks shown member by member.

#include "app/QVZmonitor.h"
#include "WindowUnderTest.h"

#include "network/NetworkFixture.h"

#include "catalog/CAddDeviceInfoManager.h"
#include "common/QvzFolders.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTranslator>

#include <memory>

using namespace NetworkTest;

Q_DECLARE_METATYPE(EModelNameType)

namespace {

// Result the tab builders and the drawing calls give when they decline to work, as opposed to 0
// for done. The tests meet it when the tab count does not fit, the model is unknown, or the model
// has no list for that pass.
constexpr int kNotDrawn = 0x10000001;
const QString kPictures = QStringLiteral(":/QVZmonitor/Resources/");

// Answers every dialog at once, so that an offscreen run cannot stop in a modal box nobody can
// close. File names come back empty and Exec comes back rejected, which is what a cancelled dialog
// gives.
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

// The picture a label shows, comparable with a resource picture; null for none.
QImage Shown(const QLabel *label)
{
    // The by-value overload gives a null pixmap for a label without a picture, so no pointer has
    // to be checked.
    const QPixmap pixmap = label->pixmap(Qt::ReturnByValue);
    return pixmap.isNull() ? QImage() : pixmap.toImage();
}

// Goes through QPixmap so that the picture has taken the same route as one read back from a label.
// No name gives a null image, and two null images compare equal; that is how "" in the test tables
// matches a label with no picture.
QImage Picture(const QString &name)
{
    return name.isEmpty() ? QImage() : QPixmap(kPictures + name).toImage();
}

// Whether the button's clicked signal reaches the window's front panel; the
// connections are cut on the way, so it is asked last.
bool ConnectedToPanel(QPushButton *button, QObject *window)
{
    // A null slot stands for every slot of the panel. The call returns true only if it cut at
    // least one connection, so its result is the answer, and asking twice about the same button
    // gives false the second time.
    QObject *panel = window->findChild<CFrontPanelPane *>();
    return panel && QObject::disconnect(button, &QPushButton::clicked, panel, nullptr);
}

// The "setting-info" and "stack-info" replies of a stack of these units.
stSettingInfoRep StackedSetting()
{
    // Thirteen words, all 0 except word 2, whose value 2 marks the switch as stacking.
    stSettingInfoRep rep;
    for (int i = 0; i < 13; ++i)
        rep.settingValues[i] = ExtFuncIntegerValue(i == 2 ? 2 : 0);
    return rep;
}

// Only the unit ids are filled in for each member; the remaining fields of a unit keep their
// defaults. The count follows the list, so {1, 2} reports two units.
stStackInfoRep StackOf(const QList<int> &units)
{
    stStackInfoRep stack;
    stack.firstValue = ExtFuncIntegerValue(1);
    stack.stackMode = ExtFuncIntegerValue(2);
    stack.unitCount = ExtFuncIntegerValue(units.size());
    for (const int id : units) {
        stStackInfoUnitRep unit;
        unit.unitId = ExtFuncIntegerValue(id);
        stack.units.append(unit);
    }
    return stack;
}

using LabelPictures = QMap<int, QString>;
using LabelPlaces = QMap<int, QPoint>;

// A port record as the registry keeps it.
struct StPort {
    // In a stack the number carries the member: 200 per member plus the port, so 201 is port 1 of
    // member 1, counting members from 0.
    unsigned port;
    // In the test tables 0 is link down, 6 is drawn as a copper link and 7 as an SFP link; 1, 12
    // and 17 hide the bandwidth label.
    int status;
    // A code, not the class itself: in the tables 4 gives the class 2 picture, 18 class 5, 21
    // class 8, 10 the irregular one and 0 the stopped one, while 1 and 22 leave the label empty.
    int poe;
    // Which connector of a combo port is meant: 1 takes the SFP place and 2 the copper place, 0 is
    // used for ordinary ports.
    int combo;
    bool loop;
    // For this field and the next, 0 means that SelectSwitch does not make the registry call at
    // all.
    unsigned sfpReceive;
    unsigned qosSend;
};

} // namespace

// Lets a test table hold StPort, and QList<StPort> with it. It has to stand at global scope,
// outside the unnamed namespace, because the macro specialises a Qt template.
Q_DECLARE_METATYPE(StPort)

class TestAppPanelTabs : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    // Qt Test calls this before each data row as well as before each plain test, so every row
    // starts from freshly built tabs.
    void init();

    void startUpBuildsBothTabs();
    void buildGuards_data();
    void buildGuards();
    void rebuiltTabsKeepTheirIndexAndConnections();
    void tearingDownTheCurrentTabIsSilent();
    void drawingAfterTearDownTouchesNoRemovedWidget();
    void translatedTitles();
    void containersKeepTheirScrollAreasWide();
    void foldedDetailTurnsTheHideArrow_data();
    void foldedDetailTurnsTheHideArrow();

    void bandwidthIcons_data();
    void bandwidthIcons();
    void bandwidthPictureOfOnePort();
    void bandwidthUnknownModelAndEmptyList();

    void poePasses_data();
    void poePasses();
    void poePassResults_data();
    void poePassResults();

    void stackedBandwidth_data();
    void stackedBandwidth();
    void stackedPoE();

private:
    // A switch of `model` with these port records, selected in the tree; with units, a
    // stack of them.
    QByteArray SelectSwitch(const char *model, int ports, const QList<StPort> &records,
                            const QList<int> &units = {});
    // Labels shown with their pictures ("" for none); every other label is hidden.
    void CheckLabels(const QVZmonitor::StPanelTabWidgets &tab, const LabelPictures &shown);
    // Index 0 is the form's own port-state tab; the bandwidth and PoE tabs are added behind it as
    // 1 and 2.
    QTabWidget *Tabs() { return m_window->Form().tabWidgetSlaveImage; }

    std::unique_ptr<Fixture> m_f;
    std::unique_ptr<QVZmonitor> m_window;
    CQuietDialogs m_dialogs;
    // Counts up through the whole run and goes into the names "SW%1" and "odd%1", so no test meets
    // the registry records of an earlier one.
    int m_switchCount = 0;
};

void TestAppPanelTabs::initTestCase()
{
    WindowTest::UseOwnHome();
    // Pins the address behind the name "PC" before it is used for the host's interface, the window
    // options and the computer's row in the tree.
    QCOMPARE(M("PC"), QByteArray::fromHex("020000000001"));

    m_f.reset(new Fixture);
    m_f->host.SetOwnInterface(M("PC"));
    StQvzMonitorOptions options =
        WindowTest::Options(&m_dialogs, M("PC"), QStringLiteral("capPC"), QStringLiteral("ethPC"));
    // Plain pointers into the fixture, which keeps ownership. The fixture therefore has to outlive
    // the window.
    options.registry = m_f->registry.get();
    options.network = m_f->network.get();
    m_window.reset(new QVZmonitor(options));
}

// One window for the whole case, its tabs rebuilt before each test; every test's
// switch has a MAC of its own.
void TestAppPanelTabs::init()
{
    {
        // With signals blocked, going back to the first tab does not run the window's reaction to
        // a tab change, which might draw for the switch of the previous test.
        const QSignalBlocker block(Tabs());
        Tabs()->setCurrentIndex(0);
    }
    m_window->ClearTabPoEFeedingCondition();
    m_window->ClearTabBandwidthUsage();
    // The order matters: the bandwidth tab is built only while there is one tab, the PoE tab only
    // while there are two. Both results are checked because every test relies on the indexes 1 and
    // 2.
    QCOMPARE(m_window->AddTabBandwidthUsage(), 0);
    QCOMPARE(m_window->AddTabPoEFeedingCondition(), 0);
}

void TestAppPanelTabs::cleanupTestCase()
{
    // The window goes first because it was given pointers into the fixture and to m_dialogs. Left
    // to the destructor, m_dialogs would go before the window, since members are destroyed in
    // reverse order of declaration.
    m_window.reset();
    m_f.reset();
    // Comes after both resets, so that neither the window nor the fixture is still alive when the
    // data folder is removed with everything in it.
    QDir(QVZCMN_GetSpecialFolder(SPECIAL_FOLDER_DATA)).removeRecursively();
}

// Registers a new switch, feeds the records into the registry one by one and then selects it in
// the tree, so that a later drawing call finds the device both known and current. The address
// returned is the key for those calls.
QByteArray TestAppPanelTabs::SelectSwitch(const char *model, int ports, const QList<StPort> &records,
                                          const QList<int> &units)
{
    const QByteArray mac = M(QStringLiteral("SW%1").arg(++m_switchCount));
    StSearchReply reply = Reply(mac, {}, ports, model);
    // Starts at 1 because Reply already received the model. Two units thus fill entry 1 only;
    // qstrncpy cuts a long name and still ends it with a zero.
    for (int i = 1; i < units.size(); ++i)
        qstrncpy(reply.stackModelName[i], model, sizeof reply.stackModelName[i]);
    reply.stacked = units.isEmpty() ? 0 : 1;
    m_f->registry->SetModelDataInfoList(&reply);
    if (!units.isEmpty()) {
        FakeNetworkController::Device device;
        device.offered = {QStringLiteral("setting-info"), QStringLiteral("stack-info")};
        device.settingInfo = {StackedSetting()};
        device.stackInfo = {StackOf(units)};
        // The fake device gets its replies before the stack call below, so that they are in place
        // when the registry asks for them.
        m_f->facade.SetDevice(mac, device);
        m_f->registry->SetModelDataInfoList_Stack(mac);
    }
    for (const StPort &p : records) {
        m_f->registry->SetModelPortInfo(mac, p.port, p.status, 0, 0, 0, p.poe, 0.0, p.combo,
                                        SET_PORT_INFO_PORT_THREAD);
        // Loop, receive and send states are set after the port record itself and only where the
        // row asks for them; otherwise the registry's own initial state is what gets tested.
        if (p.loop)
            m_f->registry->UpdateModelDataInfoLoopStatus(2, mac, p.port, true);
        if (p.sfpReceive)
            m_f->registry->SetModelPortInfoSfpRecvPortStatus(mac, p.port, p.sfpReceive);
        if (p.qosSend)
            m_f->registry->SetModelPortInfoSfpSendPortStatus(mac, p.port, p.qosSend);
    }
    CCompareMatchInfo row(mac, 1, M("PC"), NETWORK_STATUS_OK);
    m_window->ProcTreeDisp(mac, {row}, mac);
    // A failing QCOMPARE runs a bare return, which does not compile in a function that returns a
    // value. Inside the lambda it records the failure, and the address is still returned.
    [&] { QCOMPARE(m_window->GetMACAddressSelectTree(), mac); }();
    return mac;
}

// Looks at all 52 labels, so a label drawn by mistake fails as well as one that is missing. A
// failure leaves only this helper; the calling test goes on to its next line.
void TestAppPanelTabs::CheckLabels(const QVZmonitor::StPanelTabWidgets &tab, const LabelPictures &shown)
{
    for (int n = 1; n <= 52; ++n) {
        const QLabel *l = tab.ports[n - 1];
        const QByteArray where = QByteArray("label ") + QByteArray::number(n);
        // isHidden reads the label's own flag. isVisible would be false for every label as long as
        // the window or the tab page is not on screen.
        QVERIFY2(l->isHidden() == !shown.contains(n), where.constData());
        if (shown.contains(n))
            QVERIFY2(Shown(l) == Picture(shown.value(n)), where.constData());
    }
}

// ---- Building and tearing down ----

void TestAppPanelTabs::startUpBuildsBothTabs()
{
    QCOMPARE(Tabs()->count(), 3);
    struct Expect {
        // A reference, so the checks read the window's own tab structure and not a copy of it.
        const QVZmonitor::StPanelTabWidgets &tab;
        int index;
        const char *page;
        const char *title;
        const char *prefix;
    };
    const Expect expected[] = {
        {m_window->UsageTab(), 1, "tabBandwidthUsage", "帯域使用量(％)", "labelUsagePort"},
        {m_window->PoETab(), 2, "tabPoEFeeding", "PoE給電状態(クラス)", "labelPoEFeedingPort"},
    };
    const Ui::QVZmonitorClass &form = m_window->Form();
    for (const Expect &e : expected) {
        const QVZmonitor::StPanelTabWidgets &tab = e.tab;
        QVERIFY(tab.page);
        QCOMPARE(Tabs()->widget(e.index), tab.page);
        QCOMPARE(Tabs()->tabText(e.index), QString::fromUtf8(e.title));
        QCOMPARE(tab.page->objectName(), QLatin1String(e.page));
        // The tree: page > container > scroll area > contents > picture, ports, badge.
        QCOMPARE(tab.container->parentWidget(), tab.page);
        QCOMPARE(tab.hideButton->parentWidget(), tab.container);
        QCOMPARE(tab.scrollArea->parentWidget(), tab.container);
        QCOMPARE(tab.scrollArea->widget(), tab.contents);
        QCOMPARE(tab.picture->parentWidget(), tab.contents);
        QCOMPARE(tab.stackNo->parentWidget(), tab.contents);
        // The names count from 1 and the array from 0, so ports[0] of the bandwidth tab is
        // labelUsagePort1.
        for (int i = 0; i < 52; ++i) {
            QVERIFY(tab.ports[i]);
            QCOMPARE(tab.ports[i]->parentWidget(), tab.contents);
            QCOMPARE(tab.ports[i]->objectName(), QLatin1String(e.prefix) + QString::number(i + 1));
        }
        // The member controls copy the form's and are wired; so is the hide button.
        QCOMPARE(tab.stackLabel->text(), form.labelStackID->text());
        const QPushButton *formButtons[4] = {form.pushButtonStack1, form.pushButtonStack2, form.pushButtonStack3,
                                             form.pushButtonStack4};
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(tab.stackButtons[i]->text(), QString::number(i + 1));
            QCOMPARE(tab.stackButtons[i]->isCheckable(), formButtons[i]->isCheckable());
        }
        QVERIFY(ConnectedToPanel(tab.hideButton, m_window.get()));
        QCOMPARE(tab.container->maximumHeight(), form.widgetPortState->maximumHeight());
    }
}

// The tab count is the whole condition for a build: one tab for bandwidth, two for PoE. That fixes
// their order and also keeps either from being built twice.
void TestAppPanelTabs::buildGuards_data()
{
    QTest::addColumn<int>("tabsBefore");
    QTest::addColumn<bool>("poe");
    QTest::addColumn<int>("result");
    QTest::newRow("PoE behind the port-state tab alone") << 1 << true << kNotDrawn;
    QTest::newRow("PoE while it exists") << 3 << true << kNotDrawn;
    QTest::newRow("bandwidth while it exists alone") << 2 << false << kNotDrawn;
    QTest::newRow("bandwidth while all three exist") << 3 << false << kNotDrawn;
    QTest::newRow("bandwidth behind the port-state tab") << 1 << false << 0;
    QTest::newRow("PoE behind the bandwidth tab") << 2 << true << 0;
}

void TestAppPanelTabs::buildGuards()
{
    QFETCH(int, tabsBefore);
    QFETCH(bool, poe);
    QFETCH(int, result);
    // Clears from the back: a wanted count of 2 removes the PoE tab alone, a count of 1 removes
    // both.
    if (tabsBefore < 3)
        m_window->ClearTabPoEFeedingCondition();
    if (tabsBefore < 2)
        m_window->ClearTabBandwidthUsage();
    QCOMPARE(Tabs()->count(), tabsBefore);
    // Null for a tab just cleared, so the comparison after a refused build also shows that no
    // half-built page was left in the structure.
    QWidget *const usagePage = m_window->UsageTab().page;
    QWidget *const poePage = m_window->PoETab().page;

    QCOMPARE(poe ? m_window->AddTabPoEFeedingCondition() : m_window->AddTabBandwidthUsage(), result);
    QCOMPARE(Tabs()->count(), tabsBefore + (result == 0 ? 1 : 0));
    // A refused build leaves the references as they were.
    if (result != 0) {
        QCOMPARE(m_window->UsageTab().page, usagePage);
        QCOMPARE(m_window->PoETab().page, poePage);
    } else {
        QCOMPARE(Tabs()->widget(poe ? 2 : 1), poe ? m_window->PoETab().page : m_window->UsageTab().page);
    }
}

void TestAppPanelTabs::rebuiltTabsKeepTheirIndexAndConnections()
{
    // A QPointer turns null when its object is destroyed. No event loop runs between the clearing
    // and the check, so the widgets must really be deleted by then and not merely scheduled for
    // it.
    QPointer<QWidget> oldPage = m_window->UsageTab().page;
    QPointer<QPushButton> oldButton = m_window->UsageTab().stackButtons[0];
    m_window->ClearTabPoEFeedingCondition();
    m_window->ClearTabBandwidthUsage();
    QCOMPARE(Tabs()->count(), 1);
    QVERIFY(oldPage.isNull());
    QVERIFY(oldButton.isNull());
    // Every reference is forgotten, not only the page.
    for (const QVZmonitor::StPanelTabWidgets *tab : {&m_window->UsageTab(), &m_window->PoETab()}) {
        QVERIFY(!tab->page && !tab->container && !tab->hideButton && !tab->scrollArea && !tab->contents);
        QVERIFY(!tab->picture && !tab->stackNo && !tab->stackLabel);
        QVERIFY(std::all_of(std::begin(tab->ports), std::end(tab->ports), [](QLabel *l) { return !l; }));
        QVERIFY(std::all_of(std::begin(tab->stackButtons), std::end(tab->stackButtons),
                            [](QPushButton *b) { return !b; }));
    }
    // Tearing down what is gone changes nothing.
    QCOMPARE(m_window->ClearTabBandwidthUsage(), 0);
    QCOMPARE(Tabs()->count(), 1);

    QCOMPARE(m_window->AddTabBandwidthUsage(), 0);
    QCOMPARE(m_window->AddTabPoEFeedingCondition(), 0);
    QCOMPARE(Tabs()->indexOf(m_window->UsageTab().page), 1);
    QCOMPARE(Tabs()->indexOf(m_window->PoETab().page), 2);
    for (const QVZmonitor::StPanelTabWidgets *tab : {&m_window->UsageTab(), &m_window->PoETab()}) {
        // This cuts the member buttons' connections, so nothing later in this test may rely on
        // clicking them; the next init builds new ones.
        for (QPushButton *button : tab->stackButtons)
            QVERIFY(ConnectedToPanel(button, m_window.get()));
    }
    // The copies take the form's member buttons as they are now.
    const QString formStyle = m_window->Form().pushButtonStack3->styleSheet();
    // Changes the form's button between two builds, which shows that the style is read at build
    // time and not once for the life of the window.
    m_window->Form().pushButtonStack3->setStyleSheet(QStringLiteral("QPushButton{color: rgb(1, 2, 3);}"));
    m_window->ClearTabPoEFeedingCondition();
    QCOMPARE(m_window->AddTabPoEFeedingCondition(), 0);
    // Put back before the comparison, because a failing QCOMPARE returns at once and the form is
    // shared by all the tests.
    m_window->Form().pushButtonStack3->setStyleSheet(formStyle);
    QCOMPARE(m_window->PoETab().stackButtons[2]->styleSheet(), QStringLiteral("QPushButton{color: rgb(1, 2, 3);}"));
    for (const QVZmonitor::StPanelTabWidgets *tab : {&m_window->UsageTab(), &m_window->PoETab()}) {
        QVERIFY(ConnectedToPanel(tab->hideButton, m_window.get()));
    }
}

void TestAppPanelTabs::tearingDownTheCurrentTabIsSilent()
{
    QSignalSpy changes(Tabs(), &QTabWidget::currentChanged);
    {
        const QSignalBlocker block(Tabs());
        // Blocked so that the test's own move from tab 0 to 2 is not counted by the spy.
        Tabs()->setCurrentIndex(2);
    }
    // Removing the current page makes QTabWidget choose another one and announce it. Index 2 falls
    // back to 1, so the next call removes the current tab again, and neither may let
    // currentChanged out.
    m_window->ClearTabPoEFeedingCondition();
    QCOMPARE(Tabs()->count(), 2);
    m_window->ClearTabBandwidthUsage();
    QCOMPARE(Tabs()->count(), 1);
    QCOMPARE(changes.count(), 0);
}

void TestAppPanelTabs::drawingAfterTearDownTouchesNoRemovedWidget()
{
    const QByteArray mac = SelectSwitch("JXQ4810P-28GT", 28,
                                        {{1, 6, 4, 0, false, 0, 0}, {25, 7, 0, 0, false, 0, 0}});
    // The PoE tab goes first, so round one draws with the bandwidth tab still there and round two
    // with both gone.
    for (int tab : {2, 1}) {
        {
            const QSignalBlocker block(Tabs());
            Tabs()->setCurrentIndex(0);
        }
        if (tab == 2)
            m_window->ClearTabPoEFeedingCondition();
        else
            m_window->ClearTabBandwidthUsage();
        // Under ASan a touched removed label fails here.
        QCOMPARE(m_window->HidePortIcon(), 0);
        QCOMPARE(m_window->HideBandwidthUsageIcon(), 0);
        QCOMPARE(m_window->HideBandwidthUsageIconStack(), 0);
        QCOMPARE(m_window->HidePoEFeedingClassIcon(), 0);
        QCOMPARE(m_window->HidePoEFeedingClassIconStack(), 0);
        QCOMPARE(m_window->DispBandwidthUsage(mac), 0);
        QCOMPARE(m_window->DispPoEFeedingCondition(mac), 0);
        QCOMPARE(m_window->DispPoEFeedingConditionSFP(mac), 0);
        // Refused because this model has no QSFP list, not because the tab is gone; the other
        // passes return 0 even without their widgets.
        QCOMPARE(m_window->DispPoEFeedingConditionQSFP(mac), kNotDrawn);
        QCOMPARE(m_window->DispPoEFeedingConditionComboSFP(mac), 0);
        QCOMPARE(m_window->DispDetailImageDevice4Slave(mac), 0);
    }
    // The port-state tab still draws.
    QCOMPARE(m_window->ProcTabChange(0), 0);
}

void TestAppPanelTabs::translatedTitles()
{
    QTranslator english;
    // The folder comes from the environment. Without the variable or the file the load fails, and
    // the message shows the path that was tried.
    const QString qm = QDir(qEnvironmentVariable("MESHLOOK_BIN_DIR")).filePath(QStringLiteral("Meshlook_en.qm"));
    QVERIFY2(english.load(qm), qPrintable(qm));
    QCoreApplication::installTranslator(&english);
    // A title gets its language when the tab is built, so both tabs are rebuilt while the
    // translator is installed. They keep the English text after it is removed.
    m_window->ClearTabPoEFeedingCondition();
    m_window->ClearTabBandwidthUsage();
    m_window->AddTabBandwidthUsage();
    m_window->AddTabPoEFeedingCondition();
    QCoreApplication::removeTranslator(&english);
    QCOMPARE(Tabs()->tabText(1), QStringLiteral("Bandwidth usage (%)"));
    QCOMPARE(Tabs()->tabText(2), QStringLiteral("PoE supply (class)"));
}

void TestAppPanelTabs::containersKeepTheirScrollAreasWide()
{
    for (const QVZmonitor::StPanelTabWidgets *tab : {&m_window->UsageTab(), &m_window->PoETab()}) {
        const QRect before = tab->scrollArea->geometry();
        // Sent straight to the container, whose real size does not change. Of the new size only
        // the width counts: 500 gives a scroll area 465 wide which, starting at x 32, ends 3
        // pixels before the edge.
        QResizeEvent resize(QSize(500, 126), tab->container->size());
        QCoreApplication::sendEvent(tab->container, &resize);
        QCOMPARE(tab->scrollArea->geometry(), QRect(before.x(), before.y(), 465, before.height()));
        QCOMPARE(before.x(), 32);
    }
}

void TestAppPanelTabs::foldedDetailTurnsTheHideArrow_data()
{
    QTest::addColumn<bool>("poe");
    QTest::addColumn<bool>("folded");
    QTest::newRow("bandwidth, folded") << false << true;
    QTest::newRow("bandwidth, shown") << false << false;
    QTest::newRow("PoE, folded") << true << true;
    QTest::newRow("PoE, shown") << true << false;
}

void TestAppPanelTabs::foldedDetailTurnsTheHideArrow()
{
    QFETCH(bool, poe);
    QFETCH(bool, folded);
    const QByteArray mac = SelectSwitch("JXQ4810P-28GT", 28, {{1, 6, 4, 0, false, 0, 0}});
    const QVZmonitor::StPanelTabWidgets &tab = poe ? m_window->PoETab() : m_window->UsageTab();
    // The button toggles, and the window is shared by all rows, so the second click at the end
    // unfolds the detail again.
    if (folded)
        tab.hideButton->click();
    const QImage arrow = Picture(QStringLiteral("arrow.png"));
    const QImage turned = arrow.transformed(QTransform().rotate(180));
    // A red marker takes the place of the icon before drawing. The click itself may already have
    // turned the arrow, and without the marker the test could not tell whether the drawing call
    // sets it too.
    QImage marker(arrow.size(), QImage::Format_ARGB32_Premultiplied);
    marker.fill(Qt::red);
    tab.hideButton->setIcon(QIcon(QPixmap::fromImage(marker)));
    QCOMPARE(poe ? m_window->DispPoEFeedingCondition(mac) : m_window->DispBandwidthUsage(mac), 0);
    // Converted because QImage calls two images different when their formats differ, even with the
    // same pixels.
    const QImage shown = tab.hideButton->icon().pixmap(arrow.size()).toImage().convertToFormat(turned.format());
    QCOMPARE(shown == turned, folded);
    if (folded)
        tab.hideButton->click();
}

// ---- Bandwidth tab ----

void TestAppPanelTabs::bandwidthIcons_data()
{
    QTest::addColumn<StPort>("record");
    QTest::addColumn<int>("label");
    QTest::addColumn<bool>("visible");
    QTest::addColumn<QString>("picture");
    // A JXQ4810-28GT: SFP 25-28, even ports turned; traffic stands still (level 0).
    QTest::newRow("1000BASE-T upright") << StPort{1, 6, 0, 0, false, 0, 0} << 1 << true << "bandwidth_up_5.png";
    QTest::newRow("1000BASE-T turned") << StPort{2, 6, 0, 0, false, 0, 0} << 2 << true << "bandwidth_down_5.png";
    QTest::newRow("SFP 10G") << StPort{26, 7, 0, 0, false, 0, 0} << 26 << true << "sfp_bandwidth_5.png";
    // The same port number in a stack is a stack link and shows the stopped picture instead;
    // compare port 227 in stackedBandwidth.
    QTest::newRow("not stacked: port 27 is no stack link")
        << StPort{27, 7, 0, 0, false, 0, 0} << 27 << true << "sfp_bandwidth_5.png";
    // Link down leaves the label without a picture, whereas the hidden rows for status 1, 12 and
    // 17 still expect one. The picture is compared for hidden labels too.
    QTest::newRow("link down: hidden") << StPort{3, 0, 0, 0, false, 0, 0} << 3 << false << "";
    // The loop is looked at before the link: the same port with status 0 now appears.
    QTest::newRow("link down with a loop: abnormal")
        << StPort{3, 0, 0, 0, true, 0, 0} << 3 << true << "abnormal_upward.png";
    QTest::newRow("status 1: hidden") << StPort{5, 1, 0, 0, false, 0, 0} << 5 << false << "bandwidth_up_5.png";
    QTest::newRow("status 12: hidden") << StPort{5, 12, 0, 0, false, 0, 0} << 5 << false << "bandwidth_up_5.png";
    QTest::newRow("status 17: hidden") << StPort{5, 17, 0, 0, false, 0, 0} << 5 << false << "bandwidth_up_5.png";
    QTest::newRow("send queue high: warning") << StPort{7, 6, 0, 0, false, 0, 1} << 7 << true << "abnormal_up_ylw.png";
    // Both conditions hold here and the abnormal picture wins over the yellow warning.
    QTest::newRow("warning and SFP receive above: abnormal")
        << StPort{7, 6, 0, 0, false, 2, 1} << 7 << true << "abnormal_upward.png";
    // The label number 0 matches none of 1 to 52, so the test demands that all of them are hidden.
    // A record for port 53 must not reach past the end of the label array.
    QTest::newRow("port 53 has no label") << StPort{53, 6, 0, 0, false, 0, 0} << 0 << false << "";
}

void TestAppPanelTabs::bandwidthIcons()
{
    QFETCH(StPort, record);
    QFETCH(int, label);
    QFETCH(bool, visible);
    QFETCH(QString, picture);
    const QByteArray mac = SelectSwitch("JXQ4810-28GT", 28, {record});
    const QVZmonitor::StPanelTabWidgets &tab = m_window->UsageTab();
    // Drawn over what another device left: every label starts hidden.
    for (QLabel *l : tab.ports)
        l->show();
    QCOMPARE(m_window->DispBandwidthUsage(mac), 0);
    for (int n = 1; n <= 52; ++n) {
        QLabel *l = tab.ports[n - 1];
        if (n != label) {
            QVERIFY2(l->isHidden(), qPrintable(QString::number(n)));
            continue;
        }
        QCOMPARE(!l->isHidden(), visible);
        QCOMPARE(Shown(l), Picture(picture));
        // The place is checked for the hidden labels as well, so it is set whether or not the port
        // is shown.
        QCOMPARE(l->geometry(), m_window->GetGeometryPortIcon(MODELNAME_JXQ4810_28GT, n, record.combo));
    }
}

void TestAppPanelTabs::bandwidthPictureOfOnePort()
{
    const auto model = MODELNAME_JXQ4810_28GT;
    // Of the two levels given, 3 and 7, the higher one is shown, and level 7 leads to the picture
    // ending in 70.
    const ETrafficeVolume level = m_window->GetBandwidthUsageDisplay(TRAFFICE_VOLUME_3, TRAFFICE_VOLUME_7);
    QCOMPARE(level, TRAFFICE_VOLUME_7);
    QCOMPARE(m_window->GetIconPortBandwidthUsage(1, 6, false, 0, 0, level, model, 0, false).toImage(),
             Picture(QStringLiteral("bandwidth_up_70.png")));
    QCOMPARE(m_window->GetPathPortBandwidthUsageIcon(level, 6, model, 1, 0, false),
             kPictures + QStringLiteral("bandwidth_up_70.png"));
    // A stack link shows the stopped picture whatever its traffic, unless it is abnormal.
    QCOMPARE(m_window->GetIconPortBandwidthUsage(27, 7, false, 0, 0, TRAFFICE_VOLUME_10, model, 0, true).toImage(),
             Picture(QStringLiteral("sfp_color_stop.png")));
    // Same link and traffic as before, only the loop argument is now true, and that overrides the
    // stack link's stopped picture.
    QCOMPARE(m_window->GetIconPortBandwidthUsage(27, 7, true, 0, 0, TRAFFICE_VOLUME_10, model, 0, true).toImage(),
             Picture(QStringLiteral("sfp_!.png")));
    QVERIFY(m_window->GetIconPortBandwidthUsage(1, 0, false, 0, 0, TRAFFICE_VOLUME_0, model, 0, false).isNull());
    // 202 is port 2 of member 1 and 201 its port 1, so the even and odd rule works on the number
    // within the member.
    QVERIFY(m_window->IsRotateIcon(model, 202));
    QVERIFY(m_window->IsUpIcon(model, 201));
    QVERIFY(m_window->IsIconSizeNormal(model));
    QVERIFY(!m_window->IsIconSizeNormal(MODELNAME_QVZ7_8));
    // 401 is the first port of member 2. 400 is not part of it: a multiple of 200 is number 0 and
    // stands for no port.
    QVERIFY(m_window->JdgStackPortNum(401, 2));
    QVERIFY(!m_window->JdgStackPortNum(400, 2));
}

void TestAppPanelTabs::bandwidthUnknownModelAndEmptyList()
{
    const QByteArray mac = SelectSwitch("JXQ4810-28GT", 28, {{1, 6, 0, 0, false, 0, 0}});
    QCOMPARE(m_window->DispBandwidthUsage(mac), 0);
    QLabel *port1 = m_window->UsageTab().ports[0];
    QVERIFY(!port1->isHidden());
    // A model the catalogue does not know leaves the last drawing as it was.
    const QByteArray odd = M(QStringLiteral("odd%1").arg(++m_switchCount));
    m_f->Switch(odd, "NOT-A-MODEL", 8);
    // Port 2 gets a live link on purpose. If the unknown model were drawn even in part, label 2
    // would appear, and the check below expects it hidden.
    m_f->registry->SetModelPortInfo(odd, 2, 6, 0, 0, 0, 0, 0.0, 0, SET_PORT_INFO_PORT_THREAD);
    QCOMPARE(m_window->DispBandwidthUsage(odd), kNotDrawn);
    QVERIFY(!port1->isHidden());
    QVERIFY(m_window->UsageTab().ports[1]->isHidden());
    // A device the registry does not know has no port records: everything hidden.
    QCOMPARE(m_window->DispBandwidthUsage(M("nobody")), 0);
    QVERIFY(port1->isHidden());
}

// ---- PoE tab ----

void TestAppPanelTabs::poePasses_data()
{
    QTest::addColumn<QByteArray>("model");
    QTest::addColumn<int>("ports");
    QTest::addColumn<QList<StPort>>("records");
    // label -> picture shown ("" shown empty); labels not listed stay hidden.
    QTest::addColumn<LabelPictures>("shown");
    // label -> (port, combo) whose place it takes.
    QTest::addColumn<LabelPlaces>("places");

    // Ten ports use twelve labels: 9 and 10 take the copper places of the combo ports, 11 and 12
    // their SFP places. Port 9 has PoE code 5 in its record, yet its label shows the stopped
    // picture, so the combo pass does not go by that code.
    QTest::newRow("JXQ4810P-10G: the combo pass draws both connectors of 9 and 10")
        << QByteArray("JXQ4810P-10G") << 10
        << QList<StPort>{{1, 6, 4, 0, false, 0, 0}, {2, 6, 4, 0, false, 0, 0}, {3, 6, 1, 0, false, 0, 0},
                         {4, 6, 22, 0, false, 0, 0}, {5, 0, 0, 0, false, 0, 0}, {9, 6, 5, 2, false, 0, 0}}
        << LabelPictures{{1, "poe_class2.png"}, {2, "poe_class2_r.png"}, {3, ""}, {4, ""},
                              {5, "poe_stop.png"}, {9, "poe_stop.png"}, {10, "poe_stop_r.png"},
                              {11, "sfp_color_stop.png"}, {12, "sfp_color_stop.png"}}
        << LabelPlaces{{9, {9, 2}}, {10, {10, 2}}, {11, {9, 1}}, {12, {10, 1}}};
    // Here the record picks the connector: port 9 with combo 1 gets the SFP picture, port 10 with
    // combo 2 the PoE one. Port 10 is even but its picture is not turned, and labels 11 and 12
    // stay hidden.
    QTest::newRow("JXQ4721P-10NT: combo ports drawn from their records")
        << QByteArray("JXQ4721P-10NT") << 10
        << QList<StPort>{{9, 7, 0, 1, false, 0, 0}, {10, 6, 4, 2, false, 0, 0}}
        << LabelPictures{{9, "sfp_color_stop.png"}, {10, "poe_class2.png"}}
        << LabelPlaces{{9, {9, 1}}, {10, {10, 2}}};
    // Port 26 has a record with PoE code 2 and still looks like 25, 27 and 28, which have none:
    // these four labels depend on the model's list alone.
    QTest::newRow("JXQ4810P-28GT: port 26 only from the SFP list")
        << QByteArray("JXQ4810P-28GT") << 28
        << QList<StPort>{{26, 7, 2, 0, false, 0, 0}, {24, 6, 21, 0, false, 0, 0}, {7, 6, 10, 0, false, 0, 0}}
        << LabelPictures{{7, "poe_irregular.png"}, {24, "poe_class8_r.png"}, {25, "sfp_color_stop.png"},
                              {26, "sfp_color_stop.png"}, {27, "sfp_color_stop.png"}, {28, "sfp_color_stop.png"}}
        << LabelPlaces{{26, {26, 1}}, {24, {24, 0}}};
    // No records at all, so the six pictures can come only from the model's lists, 25 to 28 from
    // one and 29 to 30 from the other.
    QTest::newRow("JXQ4822P-30MC: SFP and QSFP lists")
        << QByteArray("JXQ4822P-30MC") << 30 << QList<StPort>{}
        << LabelPictures{{25, "sfp_color_stop.png"}, {26, "sfp_color_stop.png"}, {27, "sfp_color_stop.png"},
                              {28, "sfp_color_stop.png"}, {29, "qsfp28_color_stop.png"},
                              {30, "qsfp28_color_stop.png"}}
        << LabelPlaces{{29, {29, 1}}};
}

void TestAppPanelTabs::poePasses()
{
    QFETCH(QByteArray, model);
    QFETCH(int, ports);
    QFETCH(QList<StPort>, records);
    QFETCH(LabelPictures, shown);
    QFETCH(LabelPlaces, places);
    const QByteArray mac = SelectSwitch(model.constData(), ports, records);
    const auto type = static_cast<EModelNameType>(m_f->registry->GetModelNameType(mac));
    const QVZmonitor::StPanelTabWidgets &tab = m_window->PoETab();
    for (QLabel *l : tab.ports)
        l->show();
    // The four passes draw into the same 52 labels one after another, and only the final state is
    // checked here. What each pass returns is the subject of poePassResults.
    m_window->DispPoEFeedingCondition(mac);
    m_window->DispPoEFeedingConditionSFP(mac);
    m_window->DispPoEFeedingConditionQSFP(mac);
    m_window->DispPoEFeedingConditionComboSFP(mac);
    CheckLabels(tab, shown);
    for (auto it = places.constBegin(); it != places.constEnd(); ++it) {
        // The point is only a pair: x is the port and y the combo value, not a position.
        const QRect place = m_window->GetGeometryPortIcon(type, it.value().x(), static_cast<unsigned>(it.value().y()));
        // An empty rectangle would mean that the model has no such place, and the comparison after
        // it would say nothing.
        QVERIFY(!place.isEmpty());
        QCOMPARE(tab.ports[it.key() - 1]->geometry(), place);
    }
}

void TestAppPanelTabs::poePassResults_data()
{
    QTest::addColumn<QByteArray>("model");
    QTest::addColumn<QList<int>>("results"); // copper, SFP, QSFP, combo
    // The result tells whether a pass applies to the model at all. The switch has no port records
    // in these rows, so 0 does not mean that a record was found.
    QTest::newRow("SFP list, no QSFP") << QByteArray("JXQ4810P-28GT") << QList<int>{0, 0, kNotDrawn, 0};
    QTest::newRow("both lists") << QByteArray("JXQ4822P-30MC") << QList<int>{0, 0, 0, 0};
    QTest::newRow("combo ports: no SFP or QSFP pass")
        << QByteArray("JXQ4810P-10G") << QList<int>{0, kNotDrawn, kNotDrawn, 0};
    // The combo pass returns 0 even for this model, while a missing SFP or QSFP list is reported
    // as not drawn.
    QTest::newRow("no SFP list") << QByteArray("JXQ4700-8PoE") << QList<int>{0, kNotDrawn, kNotDrawn, 0};
    QTest::newRow("unknown model") << QByteArray() << QList<int>{kNotDrawn, kNotDrawn, kNotDrawn, kNotDrawn};
}

void TestAppPanelTabs::poePassResults()
{
    QFETCH(QByteArray, model);
    QFETCH(QList<int>, results);
    QByteArray mac;
    if (model.isEmpty()) {
        // Registered without being selected: the passes are given the address and do not need the
        // tree. The record has a live link with a PoE code, so there is something that could be
        // drawn.
        mac = M(QStringLiteral("odd%1").arg(++m_switchCount));
        m_f->Switch(mac, "NOT-A-MODEL", 8);
        m_f->registry->SetModelPortInfo(mac, 2, 6, 0, 0, 0, 4, 0.0, 0, SET_PORT_INFO_PORT_THREAD);
    } else {
        mac = SelectSwitch(model.constData(), 8, {});
    }
    // An unknown model leaves every label as it was.
    for (QLabel *l : m_window->PoETab().ports)
        l->show();
    // The elements of a braced list are evaluated from left to right, so the passes run in the
    // order copper, SFP, QSFP, combo and the results line up with the column.
    QCOMPARE((QList<int>{m_window->DispPoEFeedingCondition(mac), m_window->DispPoEFeedingConditionSFP(mac),
                         m_window->DispPoEFeedingConditionQSFP(mac), m_window->DispPoEFeedingConditionComboSFP(mac)}),
             results);
    if (model.isEmpty()) {
        for (QLabel *l : m_window->PoETab().ports)
            QVERIFY(!l->isHidden());
    }
}

// ---- Stacks ----

void TestAppPanelTabs::stackedBandwidth_data()
{
    QTest::addColumn<int>("member");
    QTest::addColumn<LabelPictures>("shown");
    // A stack of JXQ4810-28GT: ports 27 and 28 of each member are its stack links.
    QTest::newRow("member 1, chosen by the bandwidth tab's button 2")
        << 1
        << LabelPictures{{1, "bandwidth_up_5.png"}, {26, "sfp_bandwidth_5.png"}, {27, "sfp_color_stop.png"},
                         {28, "sfp_!.png"}};
    // Members count from 0 here, so this is the first unit, and its labels equal the port numbers.
    // Port 200 belongs to no label and does not appear.
    QTest::newRow("member 0") << 0 << LabelPictures{{1, "bandwidth_up_5.png"}, {2, "bandwidth_down_5.png"}};
    // No record lies between 601 and 800. The one drawn is 801, whose remainder by 200 is 1, so
    // the last member's range has no upper end.
    QTest::newRow("member 3 from port 601 on") << 3 << LabelPictures{{1, "bandwidth_up_5.png"}};
    // There are only four members to choose from, so a higher choice hides every label, even with
    // 801 in the records.
    QTest::newRow("member 5: nothing") << 5 << LabelPictures{};
}

void TestAppPanelTabs::stackedBandwidth()
{
    QFETCH(int, member);
    QFETCH(LabelPictures, shown);
    // 200 and 400 are number 0 of their member; 228 loops.
    const QByteArray mac = SelectSwitch("JXQ4810-28GT", 28,
                                        {{1, 6, 0, 0, false, 0, 0}, {2, 6, 0, 0, false, 0, 0},
                                         {200, 6, 0, 0, false, 0, 0}, {201, 6, 0, 0, false, 0, 0},
                                         {226, 7, 0, 0, false, 0, 0}, {227, 7, 0, 0, false, 0, 0},
                                         {228, 7, 0, 0, true, 0, 0}, {400, 6, 0, 0, false, 0, 0},
                                         {801, 6, 0, 0, false, 0, 0}},
                                        {1, 2});
    // Done with signals on, so the window itself takes the bandwidth tab as current before a
    // button on it is clicked.
    Tabs()->setCurrentIndex(1);
    if (member == 1) {
        // Button index 1, labelled 2, chooses member 1. Its ports come down by 200: 201 to label
        // 1, 226 to 26, the stack links 227 and 228 to 27 and 28, the latter abnormal because of
        // its loop.
        m_window->UsageTab().stackButtons[1]->click();
    } else {
        CModelDetailInfo detail;
        // Read, change and write back, so that the other details of the device survive. Unlike the
        // button click, this does not draw, hence the explicit call after it.
        m_f->registry->GetModelDetailInfo(mac, detail);
        detail.SetChoiceStackID(member);
        m_f->registry->SetModelDetailInfo(mac, detail);
        QCOMPARE(m_window->DispBandwidthUsage(mac), 0);
    }
    // Read again from the registry, which shows that the click stored its choice there and did not
    // only redraw the tab.
    CModelDetailInfo detail;
    m_f->registry->GetModelDetailInfo(mac, detail);
    QCOMPARE(detail.GetChoiceStackID(), member);
    CheckLabels(m_window->UsageTab(), shown);
}

void TestAppPanelTabs::stackedPoE()
{
    const QByteArray mac = SelectSwitch("JXQ4810P-28GT", 28,
                                        {{5, 6, 4, 0, false, 0, 0}, {201, 6, 4, 0, false, 0, 0},
                                         {224, 6, 18, 0, false, 0, 0}, {226, 7, 2, 0, false, 0, 0}},
                                        {1, 2});
    // The PoE page has to be current for the isVisibleTo check at the end: that call ignores
    // whether the window itself is shown, but not a hidden page in between.
    Tabs()->setCurrentIndex(2);
    // Chooses member 1: 201 becomes label 1 and 224 label 24, whose code 18 is class 5. Port 5
    // belongs to member 0 and stays hidden, and the PoE code of 226 has no effect on label 26.
    m_window->PoETab().stackButtons[1]->click();
    CModelDetailInfo detail;
    m_f->registry->GetModelDetailInfo(mac, detail);
    QCOMPARE(detail.GetChoiceStackID(), 1);
    // Member 1's records on ports 1-24; the SFP ports whatever the member.
    CheckLabels(m_window->PoETab(), {{1, "poe_class2.png"}, {24, "poe_class5_r.png"}, {25, "sfp_color_stop.png"},
                                     {26, "sfp_color_stop.png"}, {27, "sfp_color_stop.png"},
                                     {28, "sfp_color_stop.png"}});
    // The copper pass refreshed the member controls of the PoE tab.
    QVERIFY(m_window->PoETab().stackLabel->isVisibleTo(m_window.get()));
    QVERIFY(m_window->PoETab().stackButtons[1]->isChecked());
}

// This main creates a QApplication, which the widgets and pixmaps here need before any of them is
// made.
QTEST_MAIN(TestAppPanelTabs)
#include "tst_app_panel_tabs.moc"
