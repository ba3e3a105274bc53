/*
 * Fills and clears a panel of one device's audio network state, opens the settings window or web
 * page of a device, and handles the external controller process. Panel data goes one way: the
 * selected MAC comes from the host, the registry copies its facts into a CDanteInfo, and rule
 * functions turn those into the texts and pictures put on the form's labels. Settings take one of
 * two routes by model, and both register their dialog with the host as the current one.
 * InitControllerProcess has to run before a start request can have an effect.
 */
#include "CDantePane.h"

#include "catalog/CAddDeviceInfoManager.h"

#include <QPointer>
#include "common/QvzLog.h"
#include "switchsettings/CJXQ4700SettingDisplay.h"
#include "agents/SlaveSettingDialog.h"
#include "views/QvzUserDialogs.h"

#include "views/DantePanelRules.h"
#include "views/DeviceListRules.h"
#include "views/QPaintLabel.h"
#include "views/QvzPictureReader.h"

#include "catalog/CAddDeviceInfoManager.h"
#include "catalog/CDanteInfo.h"
#include "catalog/CModelDetailInfo.h"
#include "catalog/CModelLabelInfo.h"
#include "common/QvzConvert.h"
#include "network/CNetworkManager.h"
#include "registry/CModelInfo.h"

#include <QCoreApplication>
#include <QDebug>
#include <QEvent>
#include <QFontMetrics>
#include <QImage>
#include <QMutexLocker>
#include <QPushButton>

namespace {

// The context has to equal the one in the QT_TRANSLATE_NOOP marks below, or the lookup misses and
// the source text is shown untranslated.
QString TrMain(const char *text)
{
    return QCoreApplication::translate("QMainWindow", text);
}

void SetPicture(QLabel *label, const QString &path)
{
    label->setPixmap(QvzResourcePixmap(path));
}

// One set of counts feeds both the number labels and the bar, so the two agree. The free count is
// derived here rather than passed in.
void FillFlows(QPaintLabel *bar, QLabel *maxLabel, QLabel *unicastLabel, QLabel *multicastLabel, QLabel *freeLabel,
               quint32 max, quint32 unicast, quint32 multicast)
{
    maxLabel->setText(QString::number(max));
    unicastLabel->setText(QString::number(unicast));
    multicastLabel->setText(QString::number(multicast));
    freeLabel->setText(QString::number(QvzDanteFreeFlows(max, unicast, multicast)));
    bar->SetUnicast(unicast);
    bar->SetMulticast(multicast);
    bar->SetMax(max);
}

void ClearBar(QPaintLabel *bar)
{
    bar->SetUnicast(0);
    bar->SetMulticast(0);
    bar->SetMax(0);
}

} // namespace

CDantePane::CDantePane(Ui::QVZmonitorClass &form, IDantePaneHost &host, QObject *parent)
    : QObject(parent), ui(form), m_host(host)
{
}

CDantePane::~CDantePane() = default;

// ---- The Dante panel ----

int CDantePane::InitWidgetDANTE()
{
    ui.widgetDANTEImage->setStyleSheet(QStringLiteral("QFrame{color:white;}"));
    ui.widgetDANTEImage->hide();
    for (QLabel *label : {ui.labelDANTENodeMode, ui.labelDANTEPrimary, ui.labelDANTESecondary, ui.labelDanteLockState})
        label->setPixmap(QPixmap());
    return 0;
}

void CDantePane::updateDANTEInfo()
{
    // Held until the function returns, so the selection check and the fill happen under one lock.
    QMutexLocker view(&m_host.DisplayMutex());
    const QByteArray mac = m_host.SelectedTreeMac();
    // The notice comes queued: by now the user may have chosen a switch, whose
    // front panel must not give way to an empty Dante panel.
    if (mac.isEmpty() || !m_host.IsDanteDevice(mac))
        return;
    // Without a registry the info stays default-constructed and the panel is still shown, filled
    // from those defaults.
    CDanteInfo info;
    if (CModelInfo *registry = m_host.Registry())
        registry->GetDanteInfo(mac, info);
    DispDetailImageDevice4DANTE(mac, info);
}

int CDantePane::DispDetailImageDevice4DANTE(const QByteArray &, const CDanteInfo &info)
{
    ui.tabWidgetSlaveImage->hide();
    ui.widgetDANTEImage->show();

    QLabel *name = ui.labelDeviceName;
    // The text is cut to the label's width at this moment, and a later resize does not restore it.
    // DanteHookState reads this label, so it reports the shortened name.
    name->setText(name->fontMetrics().elidedText(info.GetDeviceName(), Qt::ElideRight, name->width()));

    // Output flows of the device are the transmit side of the panel and input flows the receive
    // side; the same pairing has to hold in both calls.
    FillFlows(ui.labelTransmitFlows, ui.labelTransmitFlowsMax, ui.labelTransmitFlowsUnicast,
              ui.labelTransmitFlowsMulticast, ui.labelTransmitFlowsFree, info.GetOutputFlowMax(),
              info.GetOutputFlowUnicast(), info.GetOutputFlowMulticast());
    FillFlows(ui.labelReceiveFlows, ui.labelReceiveFlowsMax, ui.labelReceiveFlowsUnicast,
              ui.labelReceiveFlowsMulticast, ui.labelReceiveFlowsFree, info.GetInputFlowMax(),
              info.GetInputFlowUnicast(), info.GetInputFlowMulticast());

    SetPicture(ui.labelDanteLockState, QvzDanteLockPicture(info.GetLockStatus()));
    ui.labelDanteData->setText(QvzDanteDataText(info.GetFrequency(), info.GetBitDepth(), info.GetLatency()));
    ui.labelPullUpDown->setText(QvzDantePullUpDownText(info.GetPullUpDownStatus()));

    ui.labelUtilizationTx->setText(QvzDanteUtilizationText(info.GetTxUtilization()));
    ui.labelErrosTx->setText(QString::number(info.GetTxError()));
    ui.labelUtilizationRx->setText(QvzDanteUtilizationText(info.GetRxUtilization()));
    ui.labelErrosRx->setText(QString::number(info.GetRxError()));

    SetPicture(ui.labelMute, QvzDanteMutePicture(info.GetMuteStatus()));

    const StQvzDanteInterfaces interfaces = QvzDanteInterfaces(info);
    // A hidden interface label keeps its old picture; a shown one gets its new picture before it
    // appears, so the old one never flashes up.
    const auto place = [](QLabel *label, bool shown, const QString &picture) {
        if (!shown) {
            label->hide();
            return;
        }
        SetPicture(label, picture);
        label->show();
    };
    place(ui.labelDANTEPrimary, interfaces.primaryShown, interfaces.primary);
    place(ui.labelDANTESecondary, interfaces.secondaryShown, interfaces.secondary);
    // The picture and the visibility of the node mode are decided separately: when modeSet is
    // false the label keeps the picture it had, while modeShown still shows or hides it.
    if (interfaces.modeSet)
        SetPicture(ui.labelDANTENodeMode, interfaces.mode);
    ui.labelDANTENodeMode->setVisible(interfaces.modeShown);
    return 0;
}

// Reads the state back from the widgets, not from the registry, so it tells what the user would
// see. The lock has no text of its own and is recognised by comparing its pixels with the two
// known pictures.
QJsonObject CDantePane::DanteHookState() const
{
    // QImage equality also depends on the pixel format, so both sides are brought to ARGB32 before
    // they are compared.
    const auto image = [](const QPixmap &pixmap) { return pixmap.toImage().convertToFormat(QImage::Format_ARGB32); };
    const QImage lock = image(ui.labelDanteLockState->pixmap(Qt::ReturnByValue));
    // An empty string covers two cases: no picture on the label, as after ClearDANTEInfo, and a
    // picture that matches neither lock state.
    const QString lockState = lock.isNull()                               ? QString()
        : lock == image(QvzResourcePixmap(QvzDanteLockPicture(true)))  ? QStringLiteral("locked")
        : lock == image(QvzResourcePixmap(QvzDanteLockPicture(false))) ? QStringLiteral("unlocked")
                                                              : QString();
    // Visibility is asked relative to the window, so the panel counts as shown even while the
    // window itself is hidden or minimised.
    return QJsonObject{{"shown", ui.widgetDANTEImage->isVisibleTo(ui.widgetDANTEImage->window())},
                       {"name", ui.labelDeviceName->text()},
                       {"lock", lockState},
                       {"data", ui.labelDanteData->text()}};
}

// Empties the contents only: whether the panel and its interface labels are shown is left as it
// was. The data and utilization labels get their own placeholder texts instead of becoming blank.
int CDantePane::ClearDANTEInfo()
{
    ui.labelDeviceName->setText(QString());
    ClearBar(ui.labelReceiveFlows);
    ClearBar(ui.labelTransmitFlows);
    ui.labelDanteData->setText(QvzDanteEmptyDataText());
    ui.labelUtilizationTx->setText(QvzDanteEmptyUtilizationText());
    ui.labelUtilizationRx->setText(QvzDanteEmptyUtilizationText());
    ui.labelErrosTx->setText(QString());
    ui.labelErrosRx->setText(QString());
    for (QLabel *label : {ui.labelDanteLockState, ui.labelDANTEPrimary, ui.labelDANTESecondary, ui.labelDANTENodeMode,
                          ui.labelMute})
        label->setPixmap(QPixmap());
    for (QLabel *label : {ui.labelTransmitFlowsMax, ui.labelTransmitFlowsUnicast, ui.labelTransmitFlowsMulticast,
                          ui.labelTransmitFlowsFree, ui.labelReceiveFlowsMax, ui.labelReceiveFlowsUnicast,
                          ui.labelReceiveFlowsMulticast, ui.labelReceiveFlowsFree})
        label->setText(QString());
    // The pull-up text stays until the next fill.
    return 0;
}

void CDantePane::ClearClicked()
{
    // Only raises a flag in the registry; the numbers on the panel stay until a later fill.
    if (CModelInfo *registry = m_host.Registry())
        registry->SetDanteTrafficClearFlg(true);
}

void CDantePane::ClearPressed()
{
    ui.pushButtonClear->setIcon(QvzResourceIcon(QvzDanteClearButtonPicture(EQvzDanteClearButton::Down)));
}

void CDantePane::ClearReleased()
{
    // Goes back to the hover picture, since the pointer is normally still on the button after a
    // click; the Leave event then brings the normal one.
    ui.pushButtonClear->setIcon(QvzResourceIcon(QvzDanteClearButtonPicture(EQvzDanteClearButton::Hover)));
}

// True means the event was an enter or leave of the clear button and has been dealt with. Other
// widgets, other events and a null event give false, leaving them to the caller.
bool CDantePane::ClearButtonEvent(QObject *watched, QEvent *event)
{
    if (watched != ui.pushButtonClear || !event)
        return false;
    switch (event->type()) {
    case QEvent::Enter:
        ui.pushButtonClear->setIcon(QvzResourceIcon(QvzDanteClearButtonPicture(EQvzDanteClearButton::Hover)));
        return true;
    case QEvent::Leave:
        ui.pushButtonClear->setIcon(QvzResourceIcon(QvzDanteClearButtonPicture(EQvzDanteClearButton::Normal)));
        return true;
    default:
        return false;
    }
}

void CDantePane::RefreshClicked()
{
    m_host.RefreshSelectedDevice();
    if (CNetworkManager *network = m_host.Network())
        network->GetDanteClockStatusForceRequest();
}

// ---- Settings of a device ----

void CDantePane::BaseSettingClicked()
{
    SlaveBaseSetting(m_host.SelectedTreeMac());
}

void CDantePane::BaseSettingOfRow(QObject *source)
{
    // The cast gives null for a null source as well as for an object that is no push button, so
    // both end here.
    const auto *button = qobject_cast<QPushButton *>(source);
    if (!button)
        return;
    // The row's button carries its device's MAC as text in its accessible name. A text that does
    // not convert to six bytes is turned away by the size check in SlaveBaseSetting.
    SlaveBaseSetting(QVZCMN_ConvertMacAddr(button->accessibleName()));
}

void CDantePane::SlaveBaseSetting(const QByteArray &mac)
{
    CModelInfo *registry = m_host.Registry();
    // No device (nothing selected, a button without a MAC): nothing to set up.
    if (mac.size() != 6 || !registry)
        return;
    const auto index = static_cast<EModelNameType>(registry->GetModelNameType(mac));
    const bool jxq4700 =
        index == MODELNAME_JXQ4700_8G || index == MODELNAME_JXQ4700_24G || index == MODELNAME_JXQ4700_8POE;

    // The three models tested above take the ordinary dialog even if the catalog says yes for
    // them. This branch returns without blocking, so its dialog has to outlive the call and is
    // kept in m_settingWindowDialog.
    if (!jxq4700 && CAddDeviceInfoManager::getInstance()->isJXQ4700ConfigButtonVisible(index)) {
        // The settings window of the JXQ4610 family. It keeps an agent settings
        // dialog, never shown, for its firmware update, and ends it when it closes.
        CModelLabelInfo label;
        registry->GetModelLabelInfo(mac, label);
        // A window opened again for another switch ends the previous opening's dialog.
        DeleteSlaveSettingDialog();
        SlaveSettingDialog *dialog = m_host.NewSlaveSettingDialog(mac, index, label.GetSnapShotUse());
        m_host.SetCurrentSlaveSettingDialog(dialog);
        m_settingWindowDialog = dialog;
        // The dialog is the receiver of the connection, so deleting it also drops the connection.
        // Reopening the window therefore does not start an update once for each earlier opening.
        if (CJXQ4700SettingDisplay *window = m_host.SwitchSettingWindow()) {
            // The window's firmware update runs in the hidden dialog, for this opening only.
            QObject::connect(window, &CJXQ4700SettingDisplay::FirmwareUpdate, dialog,
                             &SlaveSettingDialog::on_pushButtonUpdate_clicked_JXQ4700);
            window->initialize(mac);
            // Modality has to be set before show(), because Qt does not apply a change to a window
            // that is already visible.
            window->setWindowModality(Qt::ApplicationModal);
            window->show();
        }
        return;
    }

    // Declining leaves everything untouched: no dialog has been made or registered yet.
    if (!m_host.ConfirmSnapshotStop())
        return;
    CModelLabelInfo label;
    registry->GetModelLabelInfo(mac, label);
    // Exec runs an event loop in which the dialog may be destroyed by someone else. The QPointer
    // then turns null and the delete below does nothing, instead of freeing it twice.
    QPointer<SlaveSettingDialog> dialog = m_host.NewSlaveSettingDialog(mac, index, label.GetSnapShotUse());
    m_host.SetCurrentSlaveSettingDialog(dialog);
    // Changing window flags hides a widget, so this is done before the dialog is run.
    dialog->setWindowFlags(dialog->windowFlags() & ~Qt::WindowContextHelpButtonHint);
    m_host.Dialogs().Exec(dialog);
    delete dialog.data();
    m_host.SetCurrentSlaveSettingDialog(nullptr);
}

void CDantePane::DeleteSlaveSettingDialog()
{
    // Only the dialog of the settings window's current opening: a dialog the
    // settings button runs by itself ends with its own run.
    if (!m_settingWindowDialog)
        return;
    SlaveSettingDialog *dialog = m_settingWindowDialog;
    // Cleared before the delete, so a call arriving while the dialog is being destroyed finds
    // nothing left to delete.
    m_settingWindowDialog = nullptr;
    // The host may have a different dialog registered by now, and that entry must survive.
    if (m_host.CurrentSlaveSettingDialog() == dialog)
        m_host.SetCurrentSlaveSettingDialog(nullptr);
    delete dialog;
}

// ---- The device's web page ----

void CDantePane::WebSettingClicked()
{
    if (!m_host.ConfirmSnapshotStop())
        return;
    CModelDetailInfo detail;
    if (CModelInfo *registry = m_host.Registry())
        registry->GetModelDetailInfo(m_host.SelectedTreeMac(), detail);
    // Only a device address makes the page: the text comes from the network.
    const QUrl url = QvzCheckedBrowseUrl(QString(), detail.GetIpAddr());
    if (url.isValid()) {
        m_host.Dialogs().OpenUrl(url);
        return;
    }
    m_host.ShowWarning(TrMain(QT_TRANSLATE_NOOP("QMainWindow", "警告")),
                       TrMain(QT_TRANSLATE_NOOP("QMainWindow", "IPアドレスが不正なためWeb設定画面を開けません。")));
}

// ---- The Dante Controller ----

void CDantePane::InitControllerProcess()
{
    // The process has no parent, so DeleteControllerProcess is what frees it. Call this once per
    // deletion: a second call would overwrite the pointer to the first object.
    m_danteControllerProcess = new QProcess();
    connect(m_danteControllerProcess, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), this,
            &CDantePane::processFinishedDANTE);
    connect(m_danteControllerProcess, &QProcess::errorOccurred, this, &CDantePane::processErrorDANTE);
}

void CDantePane::DeleteControllerProcess()
{
    delete m_danteControllerProcess;
    // The null pointer is what makes startDANTEController and the two handlers below skip the
    // process after deletion.
    m_danteControllerProcess = nullptr;
}

void CDantePane::DanteControllerClicked()
{
    if (m_host.DanteEnabled())
        startDANTEController();
}

int CDantePane::startDANTEController()
{
    if (!m_host.DanteEnabled() || !m_danteControllerProcess)
        return 0;
    // The actual start is left to a replaceable callable; when none is set, the request quietly
    // does nothing.
    if (m_danteControllerLauncher)
        m_danteControllerLauncher(m_danteControllerProcess);
    return 0;
}

void CDantePane::processErrorDANTE(QProcess::ProcessError error)
{
    if (!m_host.DanteEnabled())
        return;
    switch (error) {
    case QProcess::FailedToStart:
        m_host.ShowWarning(TrMain(QT_TRANSLATE_NOOP("QMainWindow", "警告")),
                           TrMain(QT_TRANSLATE_NOOP(
                               "QMainWindow",
                               "Dante Controllerが見つかりません。Dante Controllerをインストールしてください。")));
        // QProcess does not emit finished when the start failed, so the close in
        // processFinishedDANTE would not happen for this case.
        if (m_danteControllerProcess)
            m_danteControllerProcess->close();
        break;
    // A crash is reported through finished too, where the process gets closed, so logging is
    // enough here.
    case QProcess::Crashed:
    case QProcess::Timedout:
    case QProcess::ReadError:
    case QProcess::WriteError:
    case QProcess::UnknownError:
        qCDebug(lcApp) << "Dante Controller start command error" << error;
        break;
    }
}

void CDantePane::processFinishedDANTE(int exitCode, QProcess::ExitStatus status)
{
    switch (status) {
    case QProcess::NormalExit:
    case QProcess::CrashExit:
        qCDebug(lcApp) << "Dante Controller start command ended" << exitCode << status;
        if (m_danteControllerProcess)
            m_danteControllerProcess->close();
        break;
    }
}
