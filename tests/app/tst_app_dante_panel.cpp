// The Dante panel and the detail pane's action buttons of the main window, built
// offscreen without its own components over the real registry and network model of
// tests/support: the panel drawn from the selected device's Dante record, emptied,
// its clear button; the settings dialog or settings window a device gets, its web
// page and the Dante Controller, with the boxes, dialog runs and URLs recorded.

#include "app/QVZmonitor.h"
#include "WindowUnderTest.h"

#include "network/NetworkFixture.h"
#include "views/QPaintLabel.h"

#include "common/QvzFolders.h"

#include <QDir>
#include <QEnterEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QTreeWidget>

using namespace NetworkTest;

namespace {

// Expected texts of the two warnings, compared character for character with what the window hands
// to the recorder, so a reworded message has to be changed here too.
const char kNotFound[] = "Dante Controllerが見つかりません。Dante Controllerをインストールしてください。";
const char kNoAddress[] = "IPアドレスが不正なためWeb設定画面を開けません。";

// Takes the place of the real dialogs: a call notes its arguments or runs a hook and returns at
// once, so no modal loop can block a test. The window gets it through the start options in
// Build().
class CRecordingDialogs : public IQvzUserDialogs
{
public:
    QStringList boxes; // "title:text"
    QStringList urls;
    // Runs in place of a dialog's own event loop. Test functions store lambdas here that refer to
    // their local variables, which is why init() empties it before the next row.
    std::function<void(QDialog *)> onExec;

    // Answers Ok whatever buttons were offered, and drops the icon and the parent. A test
    // therefore tells a warning from other boxes by the recorded title.
    QMessageBox::StandardButton ShowMessageBox(QWidget *, QMessageBox::Icon, const QString &title,
                                               const QString &text, QMessageBox::StandardButtons,
                                               QMessageBox::StandardButton, const QvzBoxButtonTexts &) override
    {
        boxes.append(title + QLatin1Char(':') + text);
        return QMessageBox::Ok;
    }
    void ShowAbout(QWidget *, const QString &, const QString &) override {}
    // An empty file name is what Qt's own file dialogs return on cancel, so both file questions
    // count as cancelled.
    QString GetOpenFileName(QWidget *, const QString &, const QString &, const QString &) override { return {}; }
    QString GetSaveFileName(QWidget *, const QString &, const QString &, const QString &) override { return {}; }
    // The dialog is not shown. The hook sees it in the state its caller prepared, and the caller
    // then gets the answer of a cancelled dialog.
    int Exec(QDialog *dialog) override
    {
        if (onExec)
            onExec(dialog);
        return QDialog::Rejected;
    }
    void OpenUrl(const QUrl &url) override { urls.append(url.toString()); }
};

// The resource picture a label shows, by file name; "none" without a picture.
QString PictureName(const QLabel *label)
{
    const QPixmap shown = label->pixmap(Qt::ReturnByValue);
    if (shown.isNull())
        return QStringLiteral("none");
    const QImage image = shown.toImage();
    for (const char *name :
         {"panel_dante_icon_locked.png", "panel_dante_icon_unlocked.png", "panel_dante_ind_mute_on.png",
          "panel_dante_ind_mute_off.png", "DANTE_port_state_100.png", "DANTE_port_state_1G.png",
          "Dante_node_SinglePort.png", "Dante_node_DaisyChain.png", "Dante_node_Redundant.png"}) {
        // The label is matched by comparing pixels with each listed resource, and the first equal
        // picture wins. A new panel picture has to be added to the list, or the label reads as
        // "other".
        if (QPixmap(QStringLiteral(":/QVZmonitor/Resources/") + QLatin1String(name)).toImage() == image)
            return QString::fromLatin1(name).section(QLatin1Char('.'), 0, 0);
    }
    return QStringLiteral("other");
}

// Asks isHidden(), the label's own state, because most tests never show the main window and
// isVisible() would then be false for every label.
QString Shown(const QLabel *label)
{
    return label->isHidden() ? QStringLiteral("hidden") : PictureName(label);
}

QString IconName(const QPushButton *button)
{
    // An icon does not give back its file name, so both sides are rendered at 54 by 25 and
    // compared as images. The sizes here and below must stay equal, or nothing matches.
    const QImage shown = button->icon().pixmap(QSize(54, 25)).toImage();
    for (const char *name : {"panel_dante_btn_clear", "panel_dante_btn_clear_hover", "panel_dante_btn_clear_down"}) {
        const QIcon icon(QStringLiteral(":/QVZmonitor/Resources/%1.png").arg(QLatin1String(name)));
        if (icon.pixmap(QSize(54, 25)).toImage() == shown)
            return QString::fromLatin1(name);
    }
    return QStringLiteral("other");
}

// A flat aggregate, so that a data row can be written as one brace list. The member order is the
// order of the values in kStage and in the rows; moving a member silently shifts them.
struct StRecord {
    QString name;
    // The three places are maximum, unicast and multicast. Record() writes tx to the output flows
    // and rx to the input flows.
    quint32 tx[3];
    quint32 rx[3];
    quint32 frequency, bitDepth, latency, pullUp;
    quint32 txUtil, txError, rxUtil, rxError;
    bool lock, mute;
    quint32 primaryStatus, primarySpeed, secondaryStatus, secondarySpeed, mode;
};

// Turns the flat values into the registry's record type through its setters, one setter for one
// value.
CDanteInfo Record(const StRecord &r)
{
    CDanteInfo info;
    info.SetDeviceName(r.name);
    info.SetOutputFlowMax(r.tx[0]);
    info.SetOutputFlowUnicast(r.tx[1]);
    info.SetOutputFlowMulticast(r.tx[2]);
    info.SetInputFlowMax(r.rx[0]);
    info.SetInputFlowUnicast(r.rx[1]);
    info.SetInputFlowMulticast(r.rx[2]);
    info.SetFrequency(r.frequency);
    info.SetBitDepth(r.bitDepth);
    info.SetLatency(r.latency);
    info.SetPullUpDownStatus(r.pullUp);
    info.SetTxUtilization(r.txUtil);
    info.SetTxError(r.txError);
    info.SetRxUtilization(r.rxUtil);
    info.SetRxError(r.rxError);
    info.SetLockStatus(r.lock);
    info.SetMuteStatus(r.mute);
    info.SetPrimaryLinkStatus(r.primaryStatus);
    info.SetPrimaryLinkSpeed(r.primarySpeed);
    info.SetSecondaryLinkStatus(r.secondaryStatus);
    info.SetSecondaryLinkSpeed(r.secondarySpeed);
    info.SetRedundancyMode(r.mode);
    return info;
}

// The utilisations sit on both sides of the unit change: 131072 * 8 / 1024 is 1024 and is expected
// as 1Mbps, while 131071 gives 1023.99 and is expected as 1023Kbps. Free transmit flows come to 32
// - 16 - 6 = 10.
const StRecord kStage{QStringLiteral("Stage Left"),
                      {32, 16, 6},
                      {32, 4, 0},
                      48000,
                      24,
                      1000,
                      2,
                      131072,
                      3,
                      131071,
                      0,
                      true,
                      false,
                      1,
                      1000,
                      0,
                      0xFFFFFFFFu,
                      0};

} // namespace

// Lets a CDanteInfo travel through QVariant as a test data column. It has to stand at global
// scope, ahead of the addColumn and QFETCH that use the type.
Q_DECLARE_METATYPE(CDanteInfo)

class TestAppDantePanel : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test finds these slots by name: this one runs once, init() and cleanup() run around every
    // data row, and a slot ending in _data supplies the rows of its namesake.
    void initTestCase();
    void init();
    void cleanup();
    void panelFill_data();
    void panelFill();
    void emptyPanelKeepsThePullUp();
    void redrawOnlyForASelectedDanteDevice();
    void screenshot();
    void clearButton_data();
    void clearButton();
    void refreshButton();
    void settings_data();
    void settings();
    void settingsWindowReopenedAndClosed();
    void settingsWindowCloseSparesARunningDialog();
    void webPage_data();
    void webPage();
    void danteController_data();
    void danteController();
    void danteControllerProcessEnds_data();
    void danteControllerProcessEnds();

private:
    void Build(bool dante);
    void Select(const QByteArray &mac);
    QString PanelText();

    // Owns the registry and network model that the window uses through raw pointers, so it must
    // outlive the window. Both Build() and cleanup() destroy the window while the fixture still
    // exists.
    std::unique_ptr<Fixture> m_f;
    std::unique_ptr<QVZmonitor> m_window;
    CRecordingDialogs m_dialogs;
};

void TestAppDantePanel::initTestCase()
{
    WindowTest::UseOwnHome();
    for (const char *name : {"PC", "S1", "S2", "S3", "S4", "D1"})
        M(QString::fromLatin1(name));
}

// Builds the same small network afresh for each row: S2 and S4 share a model, S3 has another, S1
// takes the fixture's default, and D1 is known by its Dante name. The window comes last, as it
// reads all this.
void TestAppDantePanel::init()
{
    m_dialogs.boxes.clear();
    m_dialogs.urls.clear();
    m_dialogs.onExec = nullptr;
    m_f.reset(new Fixture);
    m_f->host.danteEnabled = true;
    m_f->host.SetOwnInterface(M("PC"));
    m_f->Switch(M("S1"));
    m_f->Switch(M("S2"), "JXQ4610-8G");
    m_f->Switch(M("S3"), "JXQ4700-8G");
    m_f->Switch(M("S4"), "JXQ4610-8G");
    m_f->registry->SetDanteDeviceName(M("D1"), QStringLiteral("Stage Left"));
    // Dante on where it is the program's state under test: the panel of a Dante
    // device and the Dante Controller. Each such start asks the local Dante manager
    // for its interface and waits for it a while, so the rest runs with Dante off.
    const QByteArray function(QTest::currentTestFunction());
    // Functions are picked by name, so a new or renamed one starts with Dante on unless it is
    // listed. The prefix covers both settingsWindow tests. danteController starts off and rebuilds
    // the window itself for the rows that need Dante.
    Build(function != "settings" && !function.startsWith("settingsWindow") && function != "webPage"
          && function != "clearButton" && function != "refreshButton" && function != "danteController");
}

// Replaces the window over the existing fixture. A failed check in here returns only from this
// helper, so the calling test carries on.
void TestAppDantePanel::Build(bool dante)
{
    // The former window goes before the new one is made, so two windows never work on the same
    // fixture. Widget pointers taken from the former one are invalid afterwards.
    m_window.reset();
    // What the shell reads at start.
    qputenv("MESHLOOK_DANTE", dante ? "1" : "0");
    StQvzMonitorOptions options =
        WindowTest::Options(&m_dialogs, M("PC"), QStringLiteral("capPC"), QStringLiteral("ethPC"));
    // Lent, not given: m_f keeps the ownership of both.
    options.registry = m_f->registry.get();
    options.network = m_f->network.get();
    m_window.reset(new QVZmonitor(options));
    // Shows that the environment variable set above really reached the window's constructor.
    QCOMPARE(m_window->IsEnableDante(), dante);
}

// Also runs after a failed check, so it allows for a missing window and for a settings window
// still open. The main window is destroyed before the fixture whose objects it points to.
void TestAppDantePanel::cleanup()
{
    if (m_window && m_window->SlaveSettingDisplay())
        m_window->SlaveSettingDisplay()->hide();
    m_window.reset();
    m_f.reset();
    qunsetenv("MESHLOOK_DANTE");
    // The data folder is deleted whole, so files saved by one row cannot influence the next.
    QDir(QVZCMN_GetSpecialFolder(SPECIAL_FOLDER_DATA)).removeRecursively();
}

// Fills the tree with the five connections of S1 and makes the given device the selected one, as
// the panel and the detail pane's buttons work on the selection.
void TestAppDantePanel::Select(const QByteArray &mac)
{
    const QStringList rows{"S1.1 PC", "S1.2 S2", "S1.3 S3", "S1.4 S4", "S1.5 D1"};
    QList<CCompareMatchInfo> list;
    for (const QString &text : rows) {
        const QStringList parts = text.split(QLatin1Char(' '));
        const QStringList where = parts.at(0).split(QLatin1Char('.'));
        // The row "S1.5 D1" becomes the connection from S1, port 5, to D1. All rows carry the
        // status value 0.
        list.append(CCompareMatchInfo(M(where.at(0)), where.at(1).toUInt(), M(parts.at(1)), static_cast<ENetWorkStatus>(0)));
    }
    m_window->ProcTreeDisp(M("S1"), list, mac);
    QCOMPARE(m_window->GetMACAddressSelectTree(), mac);
}

// "name | tx max/unicast/multicast/free | rx … | data | pull-up | tx utilisation
// errors | rx … | lock mute | primary secondary mode | bars".
QString TestAppDantePanel::PanelText()
{
    // Gathers the whole panel into one string, so a single comparison covers it and a failure
    // prints every part side by side.
    Ui::QVZmonitorClass &ui = m_window->Form();
    const auto flows = [](QLabel *a, QLabel *b, QLabel *c, QLabel *d) {
        return QStringList{a->text(), b->text(), c->text(), d->text()}.join(QLatin1Char('/'));
    };
    // Reads the figures handed to the bar, not its pixels; the drawn colours are looked at in
    // screenshot().
    const auto bar = [](const QPaintLabel *label) {
        return QStringLiteral("%1/%2/%3").arg(label->Max()).arg(label->Unicast()).arg(label->Multicast());
    };
    // The lock and mute pictures are read without regard to visibility, whereas the three link
    // labels report "hidden" first and their picture only when not hidden.
    return QStringList{
        ui.labelDeviceName->text(),
        flows(ui.labelTransmitFlowsMax, ui.labelTransmitFlowsUnicast, ui.labelTransmitFlowsMulticast,
              ui.labelTransmitFlowsFree),
        flows(ui.labelReceiveFlowsMax, ui.labelReceiveFlowsUnicast, ui.labelReceiveFlowsMulticast,
              ui.labelReceiveFlowsFree),
        ui.labelDanteData->text(),
        ui.labelPullUpDown->text(),
        ui.labelUtilizationTx->text() + QLatin1Char(' ') + ui.labelErrosTx->text(),
        ui.labelUtilizationRx->text() + QLatin1Char(' ') + ui.labelErrosRx->text(),
        PictureName(ui.labelDanteLockState) + QLatin1Char(' ') + PictureName(ui.labelMute),
        Shown(ui.labelDANTEPrimary) + QLatin1Char(' ') + Shown(ui.labelDANTESecondary) + QLatin1Char(' ')
            + Shown(ui.labelDANTENodeMode),
        bar(ui.labelTransmitFlows) + QLatin1Char(' ') + bar(ui.labelReceiveFlows)}
        .join(QStringLiteral(" | "));
}

void TestAppDantePanel::panelFill_data()
{
    QTest::addColumn<CDanteInfo>("record");
    QTest::addColumn<QString>("panel");
    // The value a record carries for a figure that was not reported; the panel is expected to show
    // dashes for it.
    constexpr quint32 none = 0xFFFFFFFFu;

    QTest::newRow("a full record") << Record(kStage)
                                   << "Stage Left | 32/16/6/10 | 32/4/0/28 | 48kHz  24bit  1000us | +0.1% | 1Mbps 3 | "
                                      "1023Kbps 0 | panel_dante_icon_locked panel_dante_ind_mute_off | "
                                      "DANTE_port_state_1G hidden Dante_node_SinglePort | 32/16/6 32/4/0";
    // Frequency, bit depth, pull-up and utilisation turn to dashes through the unreported value,
    // latency through 0. The dashes for latency are followed by two spaces of their own, so the
    // three spaces before the bar are intended.
    QTest::newRow("nothing reported")
        << Record({QStringLiteral("Desk"), {8, 0, 0}, {8, 0, 0}, none, none, 0, none, none, 0, none, 0, false, true,
                   0, none, 0, none, 0})
        << "Desk | 8/0/0/8 | 8/0/0/8 | ----  ----  ----   | ---- | --- 0 | --- 0 | "
           "panel_dante_icon_unlocked panel_dante_ind_mute_on | hidden hidden hidden | 8/0/0 8/0/0";
    // Free flows stop at 0 instead of wrapping round in unsigned arithmetic: 8 - 6 - 6 and 4 - 0 -
    // 9 are both expected as 0, while the bars keep the raw figures. 44100 is cut down to 44kHz.
    QTest::newRow("more flows in use than the maximum, pull-up past the list, redundant pair")
        << Record({QStringLiteral("Amp"), {8, 6, 6}, {4, 0, 9}, 44100, 16, 250, 7, 0, 0, 0, 12, true, false, 2, 100,
                   1, 1000, 1})
        << "Amp | 8/6/6/0 | 4/0/9/0 | 44kHz  16bit  250us | ---- | 0Kbps 0 | 0Kbps 12 | "
           "panel_dante_icon_locked panel_dante_ind_mute_off | "
           "DANTE_port_state_100 DANTE_port_state_1G Dante_node_Redundant | 8/6/6 4/0/9";
    // Here frequency and bit depth are 0, not unreported, so they show as "0kHz" and "0bit" where
    // the row for the bare device shows dashes.
    QTest::newRow("a record with its defaults")
        << CDanteInfo()
        << " | 0/0/0/0 | 0/0/0/0 | 0kHz  0bit  ----   | ---- | 0Kbps 0 | 0Kbps 0 | "
           "panel_dante_icon_locked panel_dante_ind_mute_off | hidden hidden hidden | 0/0/0 0/0/0";
}

void TestAppDantePanel::panelFill()
{
    QFETCH(CDanteInfo, record);
    QFETCH(QString, panel);
    m_f->registry->SetDanteInfo(M("D1"), record);
    Select(M("D1"));
    Ui::QVZmonitorClass &ui = m_window->Form();
    // Both are first put in the opposite state, so the last two checks prove that the redraw
    // itself brought up the Dante panel and took away the front panel.
    ui.widgetDANTEImage->hide();
    ui.tabWidgetSlaveImage->show();

    // The registry's notice: drawn from the selected device's record.
    emit m_window->NotifyDANTEInfoUpdate();
    // No event loop runs between the signal and this check, so the redraw has to happen inside the
    // emit.
    QCOMPARE(PanelText(), panel);
    QVERIFY(!ui.widgetDANTEImage->isHidden());
    QVERIFY(ui.tabWidgetSlaveImage->isHidden());
}

// Fills the panel first, so that what clearing leaves behind can be seen: the pull-up text stays
// at "+0.1%", and the secondary port stays hidden as the fill left it, while the other pictures
// are removed.
void TestAppDantePanel::emptyPanelKeepsThePullUp()
{
    m_f->registry->SetDanteInfo(M("D1"), Record(kStage));
    Select(M("D1"));
    m_window->updateDANTEInfo();
    QCOMPARE(m_window->ClearDANTEInfo(), 0);
    QCOMPARE(PanelText(), QStringLiteral(" | /// | /// | 0kHz  0bit  0us | +0.1% | 0Kbps  | 0Kbps  | none none | "
                                         "none hidden none | 0/0/0 0/0/0"));
}

// Calls the redraw directly for a switch and then for the Dante device, and checks which of the
// two views is up.
void TestAppDantePanel::redrawOnlyForASelectedDanteDevice()
{
    m_f->registry->SetDanteInfo(M("D1"), Record(kStage));
    Ui::QVZmonitorClass &ui = m_window->Form();
    const auto panelShown = [&] { return !ui.widgetDANTEImage->isHidden(); };
    // A notice that arrives after the user chose a switch leaves its front panel.
    Select(M("S1"));
    ui.widgetDANTEImage->hide();
    ui.tabWidgetSlaveImage->show();
    m_window->updateDANTEInfo();
    QVERIFY(!panelShown());
    QVERIFY(!ui.tabWidgetSlaveImage->isHidden());
    // The window is new and has drawn no record yet, so an empty name shows that the call for the
    // switch wrote nothing into the panel either.
    QVERIFY(ui.labelDeviceName->text().isEmpty());

    Select(M("D1"));
    m_window->updateDANTEInfo();
    QVERIFY(panelShown());
    QCOMPARE(ui.labelDeviceName->text(), QStringLiteral("Stage Left"));
}

// The panel as drawn, for a person to look at.
void TestAppDantePanel::screenshot()
{
    m_f->registry->SetDanteInfo(M("D1"), Record(kStage));
    Select(M("D1"));
    m_window->resize(1600, 1000);
    m_window->show();
    // The window must be on screen before the visibility check below can hold, as isVisible() also
    // depends on the parents.
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    m_window->updateDANTEInfo();
    QWidget *panel = m_window->Form().widgetDANTEImage;
    QVERIFY(panel->isVisible());
    const QImage image = panel->grab().toImage();
    QVERIFY(!image.isNull());

    // The transmit bar over the panel picture: 16 of 32 unicast, 6 multicast.
    QPaintLabel *bar = m_window->Form().labelTransmitFlows;
    QCOMPARE(bar->size(), QSize(221, 10));
    // Row 5 is the middle of the bar's 10 pixels. Widget positions are used directly as image
    // positions, which holds at a device pixel ratio of 1.
    const QPoint origin = bar->mapTo(panel, QPoint(0, 5));
    // At 221 pixels for 32 flows, one flow is about 6.9 pixels wide. Unicast ends near 110 and
    // multicast near 152, so 50 falls in the first colour, 130 in the second and 180 behind both.
    QCOMPARE(image.pixelColor(origin + QPoint(50, 0)), QColor(64, 212, 92));
    QCOMPARE(image.pixelColor(origin + QPoint(130, 0)), QColor(251, 215, 16));
    QVERIFY(image.pixelColor(origin + QPoint(180, 0)) != QColor(251, 215, 16));

    const QByteArray bin = qgetenv("MESHLOOK_BIN_DIR");
    // With the variable set, the picture goes beside the binary folder: "/b/bin" gives
    // "/b/artefacts". A trailing slash would make it "/b/bin/artefacts", because absolutePath()
    // drops what follows the last slash.
    const QString folder = (bin.isEmpty() ? QStringLiteral(QT_TESTCASE_BUILDDIR)
                                          : QFileInfo(QString::fromLocal8Bit(bin)).absolutePath())
        + QStringLiteral("/artefacts");
    QVERIFY(QDir().mkpath(folder));
    const QString path = folder + QStringLiteral("/dante_panel.png");
    QVERIFY(image.save(path));
    qInfo().noquote() << "screenshot of the Dante panel:" << path;

    // A name longer than its label is cut at the right end.
    CDanteInfo longName = Record(kStage);
    longName.SetDeviceName(QStringLiteral("Front-of-house stage box with a very long Dante device name"));
    m_f->registry->SetDanteInfo(M("D1"), longName);
    m_window->updateDANTEInfo();
    QLabel *name = m_window->Form().labelDeviceName;
    // Three checks together pin the shortening: the text ends in the ellipsis character, what
    // precedes it is an unchanged beginning of the name, and the result fits the label's width.
    QVERIFY2(name->text().endsWith(QChar(0x2026)), qPrintable(name->text()));
    QVERIFY(longName.GetDeviceName().startsWith(name->text().chopped(1)));
    QVERIFY(name->fontMetrics().horizontalAdvance(name->text()) <= name->width());
}

void TestAppDantePanel::clearButton_data()
{
    // The consumed column is the event filter's answer. Steps 0 to 2 do not call the filter, so it
    // stays false for them.
    QTest::addColumn<int>("step"); // 0 click, 1 press, 2 release, 3 enter, 4 leave, 5 other event
    QTest::addColumn<QString>("icon");
    QTest::addColumn<bool>("consumed");
    QTest::newRow("a click asks for the counters' clearing, its release leaves the hover picture")
        << 0 << "panel_dante_btn_clear_hover" << false;
    QTest::newRow("pressed") << 1 << "panel_dante_btn_clear_down" << false;
    QTest::newRow("released") << 2 << "panel_dante_btn_clear_hover" << false;
    QTest::newRow("the mouse enters") << 3 << "panel_dante_btn_clear_hover" << true;
    QTest::newRow("the mouse leaves") << 4 << "panel_dante_btn_clear" << true;
    QTest::newRow("any other event goes on") << 5 << "panel_dante_btn_clear" << false;
}

void TestAppDantePanel::clearButton()
{
    QFETCH(int, step);
    QFETCH(QString, icon);
    QFETCH(bool, consumed);
    QPushButton *button = m_window->Form().pushButtonClear;
    // Starts from a lowered flag, so a raised one at the end can only come from the step under
    // test.
    m_f->registry->SetDanteTrafficClearFlg(false);
    QCOMPARE(IconName(button), QStringLiteral("panel_dante_btn_clear"));
    // The window's filter as the button's events meet it.
    QObject *filter = m_window.get();
    bool eaten = false;
    switch (step) {
    case 0:
        // click() emits pressed, released and clicked in turn, so the picture passes through the
        // pressed one and ends at the hover one, and the flag is raised by the time it returns.
        button->click();
        QVERIFY(m_f->registry->GetDanteTrafficClearFlg());
        break;
    case 1:
        // Emitting the signal runs just the slots connected to it, without a mouse event and
        // without a click, so the flag must stay down.
        emit button->pressed();
        break;
    case 2:
        emit button->released();
        break;
    case 3: {
        QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
        // The filter is called directly instead of sending the event, because its return value,
        // whether the event is swallowed, is what the row checks.
        eaten = filter->eventFilter(button, &enter);
        break;
    }
    case 4: {
        QEvent leave(QEvent::Leave);
        eaten = filter->eventFilter(button, &leave);
        break;
    }
    default: {
        QEvent other(QEvent::FocusIn);
        eaten = filter->eventFilter(button, &other);
        break;
    }
    }
    QCOMPARE(eaten, consumed);
    QCOMPARE(IconName(button), icon);
    if (step != 0)
        QVERIFY(!m_f->registry->GetDanteTrafficClearFlg());
}

// The refresh button asks the registry to read the selected device again (the
// registry learns which one from its host).
void TestAppDantePanel::refreshButton()
{
    Select(M("S1"));
    // Read after the selection, since selecting a device may itself ask the host. Only the
    // increase caused by the click counts.
    const int before = m_f->host.selectionReads;
    m_window->Form().pushButtonRefresh->click();
    QVERIFY(m_f->host.selectionReads > before);
}

void TestAppDantePanel::settings_data()
{
    QTest::addColumn<QString>("device");
    QTest::addColumn<bool>("agentList");
    QTest::addColumn<bool>("snapshotUse");
    QTest::addColumn<bool>("settingsWindow");
    // The model type number the dialog must report, as an int. Together with settingsWindow it
    // depends on the model given to the device in init().
    QTest::addColumn<int>("index");
    QTest::newRow("JXQ4610 family: the settings window") << "S2" << false << true << true << 11;
    QTest::newRow("JXQ4610 family from the agent list") << "S2" << true << false << true << 11;
    QTest::newRow("JXQ4700: the agent settings dialog") << "S3" << false << false << false << 14;
    QTest::newRow("JXQ4700 from the agent list") << "S3" << true << true << false << 14;
    QTest::newRow("a model without the settings window: the dialog") << "S1" << false << true << false << 17;
}

void TestAppDantePanel::settings()
{
    QFETCH(QString, device);
    QFETCH(bool, agentList);
    QFETCH(bool, snapshotUse);
    QFETCH(bool, settingsWindow);
    QFETCH(int, index);
    const QByteArray mac = M(device);
    // Snapshot use is on for a new switch, as the rows without this call expect; one call turns it
    // off and answers with false.
    if (!snapshotUse)
        QVERIFY(!m_f->registry->ChangeModelSnaplShotEnable(mac));

    // What the dialog run saw while it ran.
    QString ran;
    m_dialogs.onExec = [&](QDialog *dialog) {
        auto *settings = qobject_cast<SlaveSettingDialog *>(dialog);
        // A failed check inside the lambda leaves only the lambda. The string then stays empty,
        // and the comparison after the click fails the test.
        QVERIFY(settings);
        QCOMPARE(m_window->GetSlaveSettingDialog(), settings);
        // The third row, for example, gives "S3 14 0 help:0": device, model type, snapshot use and
        // the window's help button.
        ran = QStringLiteral("%1 %2 %3 help:%4")
                  .arg(N(settings->Mac()))
                  .arg(int(settings->ModelNameType()))
                  .arg(settings->SnapshotUse())
                  .arg(bool(settings->windowFlags() & Qt::WindowContextHelpButtonHint));
    };

    if (agentList) {
        // A row's "設定" button, as the agent list makes it.
        QPushButton row(QStringLiteral("設定"));
        // No device is selected on this path. The accessible name carries the address and is all
        // that tells the slot which device the button belongs to.
        row.setAccessibleName(QVZCMN_ConvertMacAddr(mac));
        connect(&row, &QPushButton::clicked, m_window.get(), &QVZmonitor::on_pushButtonBaseSetting_Slaves_clicked);
        row.click();
    } else {
        Select(mac);
        m_window->Form().pushButtonBaseSetting->click();
    }

    CJXQ4700SettingDisplay *display = m_window->SlaveSettingDisplay();
    // The settings window object exists for every device; whether it is visible tells which way
    // was taken.
    QCOMPARE(display->isVisible(), settingsWindow);
    if (settingsWindow) {
        QVERIFY(ran.isEmpty());
        QCOMPARE(display->getSettingMacAddr(), mac);
        QCOMPARE(display->windowModality(), Qt::ApplicationModal);
        // A QPointer turns null when its object is destroyed, so the end of the dialog can be
        // checked without touching freed memory. Here the dialog exists without being shown while
        // the settings window is open.
        QPointer<SlaveSettingDialog> kept = m_window->GetSlaveSettingDialog();
        QVERIFY(kept);
        QVERIFY(!kept->isVisible());
        QCOMPARE(kept->Mac(), mac);
        QCOMPARE(int(kept->ModelNameType()), index);
        QCOMPARE(kept->SnapshotUse(), snapshotUse);
        // Closing the settings window ends its dialog.
        display->close();
        // Checked with no event loop in between, so closing must delete the dialog at once; a
        // deferred deletion would not have happened yet.
        QVERIFY(!kept);
        QVERIFY(!m_window->GetSlaveSettingDialog());
    } else {
        QCOMPARE(ran, QStringLiteral("%1 %2 %3 help:0").arg(device).arg(index).arg(snapshotUse));
        QVERIFY(!m_window->GetSlaveSettingDialog());
        // The dialog must also be gone from the window's children, otherwise each opening would
        // leave one behind until the window ends.
        QVERIFY(m_window->findChildren<SlaveSettingDialog *>().isEmpty());
    }
}

// Follows the hidden dialog's lifetime across two openings: there is one at a time, and it belongs
// to the device opened last.
void TestAppDantePanel::settingsWindowReopenedAndClosed()
{
    m_window->SlaveBaseSetting(M("S2"));
    QPointer<SlaveSettingDialog> first = m_window->GetSlaveSettingDialog();
    QVERIFY(first);
    // Opened again for another switch: the first opening's dialog goes.
    m_window->SlaveBaseSetting(M("S4"));
    QPointer<SlaveSettingDialog> second = m_window->GetSlaveSettingDialog();
    QVERIFY(!first);
    QVERIFY(second);
    QCOMPARE(second->Mac(), M("S4"));
    QCOMPARE(m_window->SlaveSettingDisplay()->getSettingMacAddr(), M("S4"));
    m_window->SlaveSettingDisplay()->close();
    QVERIFY(!second);
    // A second close has nothing left to end.
    m_window->SlaveSettingDisplay()->close();
    QVERIFY(!m_window->GetSlaveSettingDialog());
}

// Closes the settings window from inside the run of S3's dialog. That close may end only a dialog
// kept for the settings window; deleting the running one would pull it from under its own Exec
// call.
void TestAppDantePanel::settingsWindowCloseSparesARunningDialog()
{
    bool alive = false;
    m_dialogs.onExec = [&](QDialog *dialog) {
        QPointer<QDialog> running = dialog;
        m_window->SlaveSettingDisplay()->close();
        // Stays false if the dialog was deleted, if the window lost track of it, or if the hook
        // did not run at all.
        alive = running && m_window->GetSlaveSettingDialog() == running;
    };
    m_window->SlaveBaseSetting(M("S3"));
    QVERIFY(alive);
    QVERIFY(!m_window->GetSlaveSettingDialog());
}

void TestAppDantePanel::webPage_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("url"); // empty: the warning
    QTest::newRow("a device address") << "192.168.0.10" << "http://192.168.0.10";
    QTest::newRow("0.0.0.0 is an address too") << "0.0.0.0" << "http://0.0.0.0";
    QTest::newRow("no address") << "" << "";
    QTest::newRow("a host name with a path is no address") << "evil.example/setup" << "";
    QTest::newRow("an address with user info") << "user@192.168.0.10" << "";
    QTest::newRow("a part past 255") << "192.168.0.300" << "";
}

void TestAppDantePanel::webPage()
{
    QFETCH(QString, address);
    QFETCH(QString, url);
    CModelDetailInfo detail;
    detail.SetIpAddr(address);
    m_f->registry->SetModelDetailInfo(M("S1"), detail);
    Select(M("S1"));
    m_window->Form().pushButtonWebSetting->click();
    // The two outcomes exclude each other: either one URL and no box, or one warning and no URL.
    if (url.isEmpty()) {
        QVERIFY(m_dialogs.urls.isEmpty());
        QCOMPARE(m_dialogs.boxes, QStringList{QStringLiteral("警告:") + QString::fromUtf8(kNoAddress)});
    } else {
        QCOMPARE(m_dialogs.urls, QStringList{url});
        QVERIFY(m_dialogs.boxes.isEmpty());
    }
}

void TestAppDantePanel::danteController_data()
{
    QTest::addColumn<bool>("dante");
    QTest::addColumn<bool>("toolbar");
    QTest::newRow("toolbar button") << true << true;
    QTest::newRow("pane button") << true << false;
    QTest::newRow("Dante off: the toolbar button does nothing") << false << true;
    QTest::newRow("Dante off: the pane button does nothing") << false << false;
}

void TestAppDantePanel::danteController()
{
    QFETCH(bool, dante);
    QFETCH(bool, toolbar);
    // Has to come before the button is looked up, because it replaces the window made by init().
    if (dante)
        Build(true);
    QPushButton *button = toolbar ? m_window->Form().pushButtonDANTE : m_window->Form().pushButtonDANTEController;

    // With a launcher of the test's: called once, with the window's one process.
    QList<QProcess *> launched;
    // This launcher only notes the process and does not start it, so it stays idle for the second
    // half. The lambda refers to a local list and is replaced below before that list goes out of
    // scope.
    m_window->SetDanteControllerLauncher([&](QProcess *process) { launched.append(process); });
    button->click();
    QCOMPARE(launched.size(), dante ? 1 : 0);
    if (dante)
        QCOMPARE(launched.first(), m_window->DanteControllerProcess());

    // The real launcher: on Linux there is no Dante Controller, and the user is told.
    m_window->SetDanteControllerLauncher(QvzLaunchDanteController);
    button->click();
    const QStringList expected =
        dante ? QStringList{QStringLiteral("警告:") + QString::fromUtf8(kNotFound)} : QStringList();
    // The failure may arrive through the event loop, hence the wait. With Dante off the expected
    // list is empty and the comparison holds at once.
    QTRY_COMPARE_WITH_TIMEOUT(m_dialogs.boxes, expected, 5000);
    QCOMPARE(m_window->DanteControllerProcess()->state(), QProcess::NotRunning);
    // Again: the process object is reused.
    button->click();
    QTRY_COMPARE_WITH_TIMEOUT(m_dialogs.boxes.size(), dante ? 2 : 0, 5000);
}

// The rows with -1 run a real command to its end, "false" with a failing exit code and "true" with
// a good one. The others hand an error value straight to the slot, so no program is needed.
void TestAppDantePanel::danteControllerProcessEnds_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<int>("error"); // -1: the process's own end
    QTest::addColumn<bool>("warned");
    QTest::newRow("a start command that fails is not looked at") << "false" << -1 << false;
    QTest::newRow("a start command that succeeds") << "true" << -1 << false;
    QTest::newRow("a crash leaves only a trace") << "" << int(QProcess::Crashed) << false;
    QTest::newRow("a read error leaves only a trace") << "" << int(QProcess::ReadError) << false;
    QTest::newRow("a failed start warns") << "" << int(QProcess::FailedToStart) << true;
}

void TestAppDantePanel::danteControllerProcessEnds()
{
    QFETCH(QString, program);
    QFETCH(int, error);
    QFETCH(bool, warned);
    QProcess *process = m_window->DanteControllerProcess();
    if (error < 0) {
        // A stand-in command of the test's own, without a shell.
        m_window->SetDanteControllerLauncher(
            [program](QProcess *p) { p->start(program, QStringList(), QIODevice::ReadWrite); });
        // Set up before the start, so an early end is recorded. In that case the list is already
        // filled, and waiting for a further signal would run into the timeout.
        QSignalSpy finished(process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished));
        QCOMPARE(m_window->startDANTEController(), 0);
        // Starting a process on a machine busy with other work can take seconds: the
        // bound only tells a hang.
        QVERIFY(!finished.isEmpty() || finished.wait(60000));
        QCOMPARE(process->state(), QProcess::NotRunning);
    } else {
        // Called by name, so the slot need not be public, and a renamed slot or argument type
        // fails here at run time. Within one thread the call is direct, so the box count can be
        // read right after it.
        QVERIFY(QMetaObject::invokeMethod(m_window.get(), "processErrorDANTE",
                                          Q_ARG(QProcess::ProcessError, QProcess::ProcessError(error))));
    }
    QCOMPARE(m_dialogs.boxes.size(), warned ? 1 : 0);
}

// Creates the QApplication that widgets need. The include after it brings in the moc code,
// required because the Q_OBJECT class is declared in a source file.
QTEST_MAIN(TestAppDantePanel)
#include "tst_app_dante_panel.moc"
