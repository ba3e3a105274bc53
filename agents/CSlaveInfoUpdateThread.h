#pragma once
// The agent list's refresh: every 30 seconds, or at once when asked, it reads each
// listed agent's system name, address, serial number and firmware revision from the
// switch into the registry, then has the window rebuild the list. It runs a pass only
// while the agent view is shown and no batch operation holds the switches; a request
// made while a batch runs waits for its end, one made while the map is shown is dropped.
//
// Its owner may give up waiting for it to end (the window's bounded shutdown wait) and
// leave it running: DetachHost then cuts it off, so it never calls into a host that
// is about to go.

#include "common/QvzWorkerThread.h"

#include <atomic>
#include <mutex>

class IQvzAgentsHost;

class CSlaveInfoUpdateThread : public CQvzWorkerThread
{
    Q_OBJECT
public:
    explicit CSlaveInfoUpdateThread(IQvzAgentsHost &host, QObject *parent = nullptr);

    // Starts the thread with inherited priority and clears the stop request. 0.
    int StartRequest();
    // A pass now rather than at the next period.
    void UpdateRequest();
    bool IsUpdateRequested() const { return m_updateNow.load(); }
    // The batch operations' hold was set or lifted: a pass waiting for its end,
    // asleep until then, looks again.
    void NotifyHoldChange() { Wake(); }

    // The period between two passes, in milliseconds (30 s, scaled by the timing table).
    static int PeriodMs();

    // Stops the thread and lets go of the host: once this returns no call reaches
    // the host again. A call under way (a switch read, bounded by its requests'
    // time-outs) is waited for, since it may use what the host is about to destroy.
    void DetachHost();

protected:
    void run() override;

private:
    // One pass over the list; stops between agents on a stop request.
    void Pass();
    // Runs call with the host under the host lock; false (call not run) once detached.
    template <typename Call>
    bool WithHost(Call &&call);

    // Held through every call into the host, so DetachHost waits one out.
    std::mutex m_hostMutex;
    IQvzAgentsHost *m_host; // under m_hostMutex; null once detached
    // Set before DetachHost waits for the lock: a call not yet begun is not begun.
    std::atomic<bool> m_detached{false};
    std::atomic<bool> m_updateNow{false};
};
