// The Dante panel of a selected Dante device, and the detail pane's action buttons:
// the device's settings, its web page and the Dante Controller.

#include "QVZmonitor.h"

#include "views/DantePanelRules.h"
#include "views/DeviceListRules.h"
#include "views/QPaintLabel.h"

#include "catalog/CAddDeviceInfoManager.h"
#include "catalog/CModelDetailInfo.h"
#include "catalog/CModelLabelInfo.h"
#include "common/QvzConvert.h"

#include <QCoreApplication>
#include <QDebug>
#include <QEvent>
#include <QFontMetrics>
#include <QMutexLocker>
#include <QPushButton>

namespace {

QString TrMain(const char *text)
{
    return QCoreApplication::translate("QMainWindow", text);
}

void SetPicture(QLabel *label, const QString &path)
{
    label->setPixmap(path.isEmpty() ? QPixmap() : QPixmap(path));
}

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

// ---- The Dante panel ----

int QVZmonitor::InitWidgetDANTE()
{
    ui.widgetDANTEImage->setStyleSheet(QStringLiteral("QFrame{color:white;}"));
    ui.widgetDANTEImage->hide();
    for (QLabel *label : {ui.labelDANTENodeMode, ui.labelDANTEPrimary, ui.labelDANTESecondary, ui.labelDanteLockState})
        label->setPixmap(QPixmap());
    return 0;
}

void QVZmonitor::updateDANTEInfo()
{
    QMutexLocker view(&m_mutex);
    const QByteArray mac = GetMACAddressSelectTree();
    // The notice comes queued: by now the user may have chosen a switch, whose
    // front panel must not give way to an empty Dante panel.
    if (mac.isEmpty() || !IsDANTE(mac))
        return;
    CDanteInfo info;
    if (m_pModelInfo)
        m_pModelInfo->GetDanteInfo(mac, info);
    DispDetailImageDevice4DANTE(mac, info);
}

int QVZmonitor::DispDetailImageDevice4DANTE(const QByteArray &, CDanteInfo info)
{
    ui.tabWidgetSlaveImage->hide();
    ui.widgetDANTEImage->show();

    QLabel *name = ui.labelDeviceName;
    name->setText(name->fontMetrics().elidedText(info.GetDeviceName(), Qt::ElideRight, name->width()));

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
    if (interfaces.modeSet)
        SetPicture(ui.labelDANTENodeMode, interfaces.mode);
    ui.labelDANTENodeMode->setVisible(interfaces.modeShown);
    return 0;
}

int QVZmonitor::ClearDANTEInfo()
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

void QVZmonitor::on_pushButtonClear_clicked()
{
    if (m_pModelInfo)
        m_pModelInfo->SetDanteTrafficClearFlg(true);
}

void QVZmonitor::on_pushButtonClear_pressed()
{
    ui.pushButtonClear->setIcon(QIcon(QvzDanteClearButtonPicture(EQvzDanteClearButton::Down)));
}

void QVZmonitor::on_pushButtonClear_released()
{
    ui.pushButtonClear->setIcon(QIcon(QvzDanteClearButtonPicture(EQvzDanteClearButton::Hover)));
}

bool QVZmonitor::eventFilter_pushButtonClear(QObject *watched, QEvent *event)
{
    if (watched != ui.pushButtonClear || !event)
        return false;
    switch (event->type()) {
    case QEvent::Enter:
        ui.pushButtonClear->setIcon(QIcon(QvzDanteClearButtonPicture(EQvzDanteClearButton::Hover)));
        return true;
    case QEvent::Leave:
        ui.pushButtonClear->setIcon(QIcon(QvzDanteClearButtonPicture(EQvzDanteClearButton::Normal)));
        return true;
    default:
        return false;
    }
}

void QVZmonitor::on_pushButtonRefresh_clicked()
{
    UpdateInformationDeviceSelectTree();
    if (m_pNetworkManager)
        m_pNetworkManager->GetDanteClockStatusForceRequest();
}

// ---- Settings of a device ----

void QVZmonitor::on_pushButtonBaseSetting_clicked()
{
    SlaveBaseSetting(GetMACAddressSelectTree());
}

void QVZmonitor::on_pushButtonBaseSetting_Slaves_clicked()
{
    const auto *button = qobject_cast<QPushButton *>(sender());
    if (!button)
        return;
    SlaveBaseSetting(QVZCMN_ConvertMacAddr(button->accessibleName()));
}

void QVZmonitor::SlaveBaseSetting(QByteArray mac)
{
    // No device (nothing selected, a button without a MAC): nothing to set up.
    if (mac.size() != 6 || !m_pModelInfo)
        return;
    const auto index = static_cast<EModelNameType>(m_pModelInfo->GetModelNameType(mac));
    const bool jxq4700 =
        index == MODELNAME_JXQ4700_8G || index == MODELNAME_JXQ4700_24G || index == MODELNAME_JXQ4700_8POE;

    if (!jxq4700 && CAddDeviceInfoManager::getInstance()->isJXQ4700ConfigButtonVisible(index)) {
        // The settings window of the JXQ4610 family. It keeps an agent settings
        // dialog, never shown, for its firmware update, and ends it when it closes.
        CModelLabelInfo label;
        m_pModelInfo->GetModelLabelInfo(mac, label);
        // A window opened again for another switch ends the previous opening's dialog.
        DeleteSlaveSettingDialog();
        auto *dialog = new SlaveSettingDialog(mac, index, label.GetSnapShotUse(), this);
        m_pSlaveSettingDialog = dialog;
        m_settingWindowDialog = dialog;
        if (m_pSlaveSettingDisplay) {
            m_pSlaveSettingDisplay->initialize(mac);
            m_pSlaveSettingDisplay->setWindowModality(Qt::ApplicationModal);
            m_pSlaveSettingDisplay->show();
        }
        return;
    }

    if (!ConfirmSnapshotFunctionRunning())
        return;
    CModelLabelInfo label;
    m_pModelInfo->GetModelLabelInfo(mac, label);
    QPointer<SlaveSettingDialog> dialog = new SlaveSettingDialog(mac, index, label.GetSnapShotUse(), this);
    m_pSlaveSettingDialog = dialog;
    dialog->setWindowFlags(dialog->windowFlags() & ~Qt::WindowContextHelpButtonHint);
    m_dialogs->Exec(dialog);
    delete dialog.data();
    m_pSlaveSettingDialog = nullptr;
}

void QVZmonitor::DeleteSlaveSettingDialog()
{
    // Only the dialog of the settings window's current opening: a dialog the
    // settings button runs by itself ends with its own run.
    if (!m_settingWindowDialog)
        return;
    SlaveSettingDialog *dialog = m_settingWindowDialog;
    m_settingWindowDialog = nullptr;
    if (m_pSlaveSettingDialog == dialog)
        m_pSlaveSettingDialog = nullptr;
    delete dialog;
}

// ---- The device's web page ----

void QVZmonitor::on_pushButtonWebSetting_clicked()
{
    if (!ConfirmSnapshotFunctionRunning())
        return;
    CModelDetailInfo detail;
    if (m_pModelInfo)
        m_pModelInfo->GetModelDetailInfo(GetMACAddressSelectTree(), detail);
    // Only a device address makes the page: the text comes from the network.
    const QUrl url = QvzCheckedBrowseUrl(QString(), detail.GetIpAddr());
    if (url.isValid()) {
        m_dialogs->OpenUrl(url);
        return;
    }
    WarnBox(TrMain(QT_TRANSLATE_NOOP("QMainWindow", "警告")),
            TrMain(QT_TRANSLATE_NOOP("QMainWindow", "IPアドレスが不正なためWeb設定画面を開けません。")));
}

// ---- The Dante Controller ----

void QVZmonitor::on_pushButtonDANTE_clicked()
{
    if (IsEnableDante())
        startDANTEController();
}

void QVZmonitor::on_pushButtonDANTEController_clicked()
{
    if (IsEnableDante())
        startDANTEController();
}

int QVZmonitor::startDANTEController()
{
    if (!IsEnableDante() || !m_danteControllerProcess)
        return 0;
    if (m_danteControllerLauncher)
        m_danteControllerLauncher(m_danteControllerProcess);
    return 0;
}

void QVZmonitor::processErrorDANTE(QProcess::ProcessError error)
{
    if (!IsEnableDante())
        return;
    switch (error) {
    case QProcess::FailedToStart:
        WarnBox(TrMain(QT_TRANSLATE_NOOP("QMainWindow", "警告")),
                TrMain(QT_TRANSLATE_NOOP("QMainWindow",
                                         "Dante Controllerが見つかりません。Dante Controllerをインストールしてください。")));
        if (m_danteControllerProcess)
            m_danteControllerProcess->close();
        break;
    case QProcess::Crashed:
    case QProcess::Timedout:
    case QProcess::ReadError:
    case QProcess::WriteError:
    case QProcess::UnknownError:
        qDebug() << "Dante Controller start command error" << error;
        break;
    }
}

void QVZmonitor::processFinishedDANTE(int exitCode, QProcess::ExitStatus status)
{
    switch (status) {
    case QProcess::NormalExit:
    case QProcess::CrashExit:
        qDebug() << "Dante Controller start command ended" << exitCode << status;
        if (m_danteControllerProcess)
            m_danteControllerProcess->close();
        break;
    }
}
