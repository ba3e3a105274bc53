#pragma once
// The facade's event queue: traps converted by the receive thread and the Dante
// layer's events, drained by the network model's monitor thread, which each record
// queued wakes (SetWake).
//
// Usage: CNetworkController holds one by value, forwards its SetEventData and
// GetEventData to it, and points the protocol controller's event sink at
// SetEventData. The queue is bounded: when nobody drains it, the oldest record is
// dropped (with a debug line) to make room. Its lock is never held with another.

#include "protocol/codec/StEventData.h"

#include <QMutex>

#include <deque>
#include <functional>
#include <mutex>

class CEventDataQueue
{
public:
    static constexpr int kDefaultCapacity = 4096;

    explicit CEventDataQueue(int capacity = kDefaultCapacity);

    // Appends a copy; a record without a MAC is dropped unless it is the Dante
    // safe-mode event, which is known only by name. Always 0.
    int SetEventData(const StEventData &record);
    // 0x50040000 and the oldest record, 0x50040001 when empty, 2 for a missing record.
    quint32 GetEventData(StEventData *record);
    int Count() const;
    int Capacity() const { return m_capacity; }
    // Called after each record queued (on the queuing thread, outside the queue's
    // lock), so that the consumer sleeps until then; an empty function stops the
    // calls, and none runs once this returns.
    void SetWake(std::function<void()> wake);

private:
    mutable QMutex m_lock;
    // Taken alone, then the consumer's own wake under it.
    std::mutex m_wakeLock;
    std::function<void()> m_wake;
    std::deque<StEventData> m_queue;
    int m_capacity;
};
