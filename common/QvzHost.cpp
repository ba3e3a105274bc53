#include "QvzHost.h"

#include <QMutexLocker>
#include <atomic>

namespace {
std::atomic<IQvzHost *> g_host{nullptr};
}

IQvzHost *GetQVZmonitorWindow()
{
    return g_host.load(std::memory_order_acquire);
}

void SetQVZmonitorWindow(IQvzHost *host)
{
    g_host.store(host, std::memory_order_release);
}

void CSelectedNetworkIF::Set(const QString &deviceName, const QByteArray &mac)
{
    QMutexLocker lock(&m_lock);
    m_deviceName = deviceName;
    m_mac = mac;
}

void CSelectedNetworkIF::Clear()
{
    Set(QString(), QByteArray());
}

QString CSelectedNetworkIF::DeviceName() const
{
    QMutexLocker lock(&m_lock);
    return m_deviceName;
}

QByteArray CSelectedNetworkIF::Mac() const
{
    QMutexLocker lock(&m_lock);
    return m_mac;
}

bool CSelectedNetworkIF::IsSelected() const
{
    QMutexLocker lock(&m_lock);
    return m_mac.size() == 6;
}
