/*
 * Guards the chosen interface's name and MAC with one mutex: a change replaces both together, and
 * readers leave with copies.
 */
#include "QvzSeams.h"

#include <QMutexLocker>

#include <cstring>

void CSelectedNetworkIF::Set(const QString &deviceName, const QByteArray &mac)
{
    QMutexLocker lock(&m_lock);
    m_deviceName = deviceName;
    m_mac = mac;
}

void CSelectedNetworkIF::Clear()
{
    // Set takes the lock itself; holding the non-recursive mutex here would deadlock.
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

void CSelectedNetworkIF::Get(QString *deviceName, QByteArray *mac) const
{
    QMutexLocker lock(&m_lock);
    if (deviceName)
        *deviceName = m_deviceName;
    if (mac)
        *mac = m_mac;
}

bool CSelectedNetworkIF::IsSelected() const
{
    QMutexLocker lock(&m_lock);
    // Only the MAC's length decides: a name stored with an empty MAC counts as unselected.
    return m_mac.size() == 6;
}

int CSelectedNetworkIF::GetMACAddressSelectNetworkIF(quint8 *mac)
{
    const QByteArray m = Mac();
    if (m.size() != 6 || !mac)
        return QVZ_ERR_NOTEXIST;
    memcpy(mac, m.constData(), 6);
    return 0;
}

int CSelectedNetworkIF::GetMACAddressSelectNetworkIF(QByteArray &mac)
{
    // May be empty despite the 0 returned, so callers must check its size.
    mac = Mac();
    return 0;
}
