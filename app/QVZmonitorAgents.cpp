// The main window's share of the agent list: its list and batch state, the display
// flags, and the answers the agent view asks of the window. The view itself is
// app/CAgentListPane.

#include "QVZmonitor.h"

#include <QTableWidget>

void QVZmonitor::GetSlavesInfoList(QString caller, unsigned line, QList<_SlavesInfo> *out)
{
    m_agentList.GetSlavesInfoList(caller, line, out);
}

void QVZmonitor::SetSlavesInfoList(QString caller, unsigned line, QList<_SlavesInfo> *in)
{
    m_agentList.SetSlavesInfoList(caller, line, in);
}

QWidget *QVZmonitor::AddSlavesChkBoxCell(QByteArray mac, QWidget *table, _SLAVES_TAB_KIND kind, QColor colour)
{
    auto *tableWidget = qobject_cast<QTableWidget *>(table);
    return tableWidget ? m_agentPane->AddSlavesChkBoxCell(mac, tableWidget, kind, colour) : nullptr;
}

void QVZmonitor::NotifyAgentFactsChange()
{
    m_agentPane->RegistryFactsChanged();
}

void QVZmonitor::SetDispSettingSlavesItem(bool *flags)
{
    if (flags)
        m_windowSettings->SetListDisplayFlags(flags);
}

void QVZmonitor::Update_DispSettingSlaves_Tbl()
{
    m_windowSettings->SetListDisplayFlags(ListDisplayFlags());
}

QvzAgentColumnsShown QVZmonitor::AgentColumnsShown()
{
    QvzAgentColumnsShown shown;
    for (int column = 0; column < 13; ++column)
        shown[static_cast<size_t>(column)] = SlavesColumnTable()[column].shown;
    return shown;
}

void QVZmonitor::on_pushButtonRefresh_Slaves()
{
    if (m_pSlaveInfoUpdateThread)
        m_pSlaveInfoUpdateThread->UpdateRequest();
}

int QVZmonitor::GetSlaveInfoData(const QByteArray &mac)
{
    return m_pModelInfo ? m_pModelInfo->GetSlaveInfoData(mac) : -1;
}

void QVZmonitor::AgentSettingsButtonClicked(QObject *button)
{
    m_dantePane->BaseSettingOfRow(button);
}
