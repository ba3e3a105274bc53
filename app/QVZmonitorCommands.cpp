// The main window's command names, handed to its commands (CWindowCommands).

#include "QVZmonitor.h"

// ---- Confirmations ----

int QVZmonitor::DispMessageBoxInformation(const QString &text)
{
    return m_commands->DispMessageBoxInformation(text);
}

// Reached under a second name as well: ConfirmSnapshotStop, which answers the Dante pane, calls
// this function, so a change to the answer here changes what that pane is told too.
bool QVZmonitor::ConfirmSnapshotFunctionRunning()
{
    return m_commands->ConfirmSnapshotFunctionRunning();
}

// The callback is handed on with std::move, so whatever it captured goes along with it. Do not use
// done after the call, because it may be empty by then.
void QVZmonitor::RemoveSnapshotFile(const QString &keepCopyAs, std::function<void(int)> done)
{
    m_commands->RemoveSnapshotFile(keepCopyAs, std::move(done));
}

// ---- Snapshot and label-setting files ----

void QVZmonitor::NewClicked()
{
    m_commands->NewClicked();
}

void QVZmonitor::OpenClicked()
{
    m_commands->OpenClicked();
}

void QVZmonitor::SaveAsClicked()
{
    m_commands->SaveAsClicked();
}

void QVZmonitor::ImportClicked()
{
    m_commands->ImportClicked();
}

void QVZmonitor::ExportClicked()
{
    m_commands->ExportClicked();
}

void QVZmonitor::RedisplaySnapshotChange()
{
    m_commands->RedisplaySnapshotChange();
}

void QVZmonitor::completeSnapshotFileSave()
{
    m_commands->completeSnapshotFileSave();
}

// ---- Views and toolbar ----

int QVZmonitor::CtrlTogglebutton_MapSlaves(bool select)
{
    return m_commands->CtrlTogglebutton_MapSlaves(select);
}

void QVZmonitor::on_pushButton_Map_clicked()
{
    m_commands->MapClicked();
}

void QVZmonitor::on_pushButton_Slaves_clicked()
{
    m_commands->SlavesClicked();
}

void QVZmonitor::on_pushButtonPing_clicked()
{
    m_commands->PingClicked();
}

void QVZmonitor::on_pushButtonSnap_clicked()
{
    m_commands->SnapClicked();
}

// Called on the class and not through m_commands, so this is the one command here that does not
// need the commands object to exist.
int QVZmonitor::GetToolInformation(_FileVersionInfo &info)
{
    return CWindowCommands::GetToolInformation(info);
}

void QVZmonitor::aboutMenuClicked()
{
    m_commands->aboutMenuClicked();
}

void QVZmonitor::UserGuideMenuClicked()
{
    m_commands->UserGuideMenuClicked();
}

void QVZmonitor::clickVlanIdSetting()
{
    m_commands->clickVlanIdSetting();
}

void QVZmonitor::ShowVlanIdSetting()
{
    m_commands->ShowVlanIdSetting();
}

void QVZmonitor::LegalMenuClicked()
{
    m_commands->LegalMenuClicked();
}

void QVZmonitor::setIPAddressMenuClicked()
{
    m_commands->setIPAddressMenuClicked();
}

void QVZmonitor::on_FactoryTestButton() {}

// ---- What the commands ask of the window ----



QString QVZmonitor::DataFile(const QString &name)
{
    return DataFilePath(name);
}

// The exchange stores the new status and returns the old one in a single step, so two threads
// setting the same value cannot both see a change. Going from 0 to 1 wakes the poller once, and
// setting 1 again wakes nobody. The status is stored before the notice goes out, so a poller that
// wakes reads the new value. It is stored even when there is no network manager to tell.
void QVZmonitor::SetDispStatus(int status)
{
    // The function-status poller sleeps while the agent list is shown.
    if (m_dispStatus.exchange(status) != status && m_pNetworkManager)
        m_pNetworkManager->NotifyDisplayChange();
}

// The hold is set in the core first and the refresh thread is told afterwards. In the other order
// the thread could wake, find the old state and go back to sleep with no further notice coming.
void QVZmonitor::SetThreadConditionChangeIdle(bool idle)
{
    m_core->SetHeldIdle(idle);
    // The agent list's refresh waits for the hold's end asleep, as the core's pollers do.
    if (m_pSlaveInfoUpdateThread)
        m_pSlaveInfoUpdateThread->NotifyHoldChange();
}

QByteArray QVZmonitor::ReferenceNodeMac(int index)
{
    return GetMACAddressReferenceNode(index);
}

void QVZmonitor::RedrawTree(const QByteArray &referenceMac, const QList<CCompareMatchInfo> &rows,
                            const QByteArray &selected)
{
    ProcTreeDisp(referenceMac, rows, selected);
}

bool QVZmonitor::IsDeviceMac(const QByteArray &mac)
{
    return IsDevice(mac);
}

void QVZmonitor::ShowConnectDevices(const QByteArray &mac)
{
    DispConnectDevice(mac);
}
