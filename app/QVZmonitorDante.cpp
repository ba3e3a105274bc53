// The main window's Dante panel and device action button names, handed to the Dante pane.

#include "QVZmonitor.h"

#include "CDantePane.h"

// ---- The Dante panel ----

int QVZmonitor::InitWidgetDANTE()
{
    return m_dantePane->InitWidgetDANTE();
}

void QVZmonitor::updateDANTEInfo()
{
    m_dantePane->updateDANTEInfo();
}

int QVZmonitor::DispDetailImageDevice4DANTE(const QByteArray &mac, CDanteInfo info)
{
    return m_dantePane->DispDetailImageDevice4DANTE(mac, info);
}

int QVZmonitor::ClearDANTEInfo()
{
    return m_dantePane->ClearDANTEInfo();
}

void QVZmonitor::on_pushButtonClear_clicked()
{
    m_dantePane->ClearClicked();
}

void QVZmonitor::on_pushButtonClear_pressed()
{
    m_dantePane->ClearPressed();
}

void QVZmonitor::on_pushButtonClear_released()
{
    m_dantePane->ClearReleased();
}

bool QVZmonitor::eventFilter_pushButtonClear(QObject *watched, QEvent *event)
{
    return m_dantePane->ClearButtonEvent(watched, event);
}

void QVZmonitor::on_pushButtonRefresh_clicked()
{
    m_dantePane->RefreshClicked();
}

// ---- Settings of a device ----

void QVZmonitor::on_pushButtonBaseSetting_clicked()
{
    m_dantePane->BaseSettingClicked();
}

// The row is known only from the button that sent the signal. sender() is null when the slot is
// called directly and not through a signal, so code that already holds the button should go
// through AgentSettingsButtonClicked, which passes it to the same pane method.
void QVZmonitor::on_pushButtonBaseSetting_Slaves_clicked()
{
    m_dantePane->BaseSettingOfRow(sender());
}

void QVZmonitor::SlaveBaseSetting(QByteArray mac)
{
    m_dantePane->SlaveBaseSetting(mac);
}

void QVZmonitor::DeleteSlaveSettingDialog()
{
    m_dantePane->DeleteSlaveSettingDialog();
}

void QVZmonitor::on_pushButtonWebSetting_clicked()
{
    m_dantePane->WebSettingClicked();
}

// ---- The Dante Controller ----

void QVZmonitor::on_pushButtonDANTE_clicked()
{
    m_dantePane->DanteControllerClicked();
}

// Leads to the same pane action as on_pushButtonDANTE_clicked, so the two buttons cannot drift
// apart.
void QVZmonitor::on_pushButtonDANTEController_clicked()
{
    m_dantePane->DanteControllerClicked();
}

int QVZmonitor::startDANTEController()
{
    return m_dantePane->startDANTEController();
}

// The launcher is taken by value and moved on, so the caller's own copy stays usable.
void QVZmonitor::SetDanteControllerLauncher(QvzDanteControllerLauncher launcher)
{
    m_dantePane->SetDanteControllerLauncher(std::move(launcher));
}

QProcess *QVZmonitor::DanteControllerProcess() const
{
    return m_dantePane->DanteControllerProcess();
}

void QVZmonitor::processErrorDANTE(QProcess::ProcessError error)
{
    m_dantePane->processErrorDANTE(error);
}

void QVZmonitor::processFinishedDANTE(int exitCode, QProcess::ExitStatus status)
{
    m_dantePane->processFinishedDANTE(exitCode, status);
}

// ---- What the Dante pane asks of the window ----





bool QVZmonitor::IsDanteDevice(const QByteArray &mac)
{
    return IsDANTE(mac);
}

// Only files an update request with the registry. Nothing is redrawn by the time this returns, so
// the pane must not expect new data straight after the call.
void QVZmonitor::RefreshSelectedDevice()
{
    UpdateInformationDeviceSelectTree();
}

bool QVZmonitor::ConfirmSnapshotStop()
{
    return ConfirmSnapshotFunctionRunning();
}

void QVZmonitor::ShowWarning(const QString &title, const QString &text)
{
    WarnBox(title, text);
}

CJXQ4700SettingDisplay *QVZmonitor::SwitchSettingWindow()
{
    return m_pSlaveSettingDisplay;
}

// The batch launch reads the same pointer through CurrentSettingDialog, so both see one dialog. It
// may be null.
SlaveSettingDialog *QVZmonitor::CurrentSlaveSettingDialog()
{
    return m_pSlaveSettingDialog;
}

// Only the pointer is replaced. A dialog that was stored before is not closed or deleted here, so
// whoever sets a new one must have dealt with the old one first.
void QVZmonitor::SetCurrentSlaveSettingDialog(SlaveSettingDialog *dialog)
{
    m_pSlaveSettingDialog = dialog;
}
