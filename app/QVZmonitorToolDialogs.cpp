// What the tool dialogs ask of the window.

#include "QVZmonitor.h"

#include "views/PingRunner.h"

QString QVZmonitor::PingToolInterfaceAddress()
{
    return m_pNetworkManager ? m_pNetworkManager->GetIpAddr(GetSelectIFMacAddr()) : QString();
}

QString QVZmonitor::PingToolNetmask(const QString &address)
{
    return QvzNetmaskOfAddress(address);
}

std::shared_ptr<IQvzPingRunner> QVZmonitor::PingToolRunner()
{
    return std::make_shared<CQvzPingProcessRunner>();
}

void QVZmonitor::PingToolClosed()
{
    if (m_pModelInfo)
        m_pModelInfo->NotifyPortConnectUpdateRequest();
}
