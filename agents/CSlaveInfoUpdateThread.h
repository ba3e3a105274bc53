#pragma once
// The agent list's refresh: every 30 seconds, or at once when asked, it reads each
// listed agent's system name, address, serial number and firmware revision from the
// switch into the registry, then has the window rebuild the list. It runs a pass only
// while the agent view is shown and no batch operation holds the switches; a request
// made while a batch runs waits for its end, one made while the map is shown is dropped.

#include "common/QvzWorkerThread.h"

#include <atomic>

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

protected:
    void run() override;

private:
    // One pass over the list; stops between agents on a stop request.
    void Pass();

    IQvzAgentsHost &m_host;
    std::atomic<bool> m_updateNow{false};
};
