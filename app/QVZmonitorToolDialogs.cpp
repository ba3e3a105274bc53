// What the tool dialogs ask of the window.

#include "QVZmonitor.h"

#include "CNetworkIFPane.h"

#include "views/PingRunner.h"

// The interface pane's last read: the window reads no interface itself.
QString QVZmonitor::PingToolInterfaceAddress()
{
    return m_networkIFPane ? m_networkIFPane->OwnAddress() : QString();
}

QString QVZmonitor::PingToolNetmask(const QString &address)
{
    return m_networkIFPane && address == m_networkIFPane->OwnAddress() ? m_networkIFPane->OwnNetmask() : QString();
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
