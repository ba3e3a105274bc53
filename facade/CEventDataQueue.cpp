/*
 * Buffers event records first in, first out between the threads that append them and a consumer
 * taking one per call, with separate locks for the records and the wake callback.
 */
#include "CEventDataQueue.h"

#include "common/QvzLog.h"
#include "common/QvzResult.h"

#include <QMutexLocker>

#include <cstring>

// A capacity of 0 or below becomes 1, so a full queue has a front record to drop.
CEventDataQueue::CEventDataQueue(int capacity)
    : m_capacity(capacity > 0 ? capacity : 1)
{
}

int CEventDataQueue::SetEventData(const StEventData &record)
{
    static const quint8 kNoMac[WPC_MAC_LEN] = {};
    if (memcmp(record.mac, kNoMac, WPC_MAC_LEN) == 0 && record.eventNum != WPC_EVENT_DANTE_SAFE_MODE)
        return 0;
    bool dropped = false;
    {
        QMutexLocker lock(&m_lock);
        if (static_cast<int>(m_queue.size()) >= m_capacity) {
            m_queue.pop_front();
            dropped = true;
        }
        m_queue.push_back(record);
    }
    if (dropped)
        qCDebug(lcFacade, "[%s][%d] event queue full (%d), oldest event dropped", __func__, __LINE__, m_capacity);
    // Held during the call, so SetWake waits for one under way; the callback must not call
    // SetEventData or SetWake, which would lock this mutex again.
    std::lock_guard<std::mutex> lock(m_wakeLock);
    if (m_wake)
        m_wake();
    return 0;
}

void CEventDataQueue::SetWake(std::function<void()> wake)
{
    std::lock_guard<std::mutex> lock(m_wakeLock);
    m_wake = std::move(wake);
}

quint32 CEventDataQueue::GetEventData(StEventData *record)
{
    if (!record)
        return QVZ_ERR_PARAM;
    QMutexLocker lock(&m_lock);
    // When empty, the caller's record stays unchanged.
    if (m_queue.empty())
        return QVZ_NTWK_EVENT_NONE;
    *record = m_queue.front();
    m_queue.pop_front();
    return QVZ_NTWK_EVENT_EXIST;
}

int CEventDataQueue::Count() const
{
    QMutexLocker lock(&m_lock);
    return static_cast<int>(m_queue.size());
}
