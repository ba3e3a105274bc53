#pragma once
// What the agent list and its workers need of the core and the main window. The
// window implements it with one-line answers; tests implement it with a fake.
//
// Threads: the refresh thread calls GetSlavesInfoList, GetDispStatus,
// GetThreadConditionChangeIdle, GetSlaveInfoData and NotifyNetworkStateUpdate from its
// own thread; batch workers call the batch state from theirs. Everything else is
// called on the GUI thread.

#include "AgentBatchState.h"
#include "AgentRecords.h"

#include <QByteArray>
#include <QList>
#include <QString>

class CModelInfo;
class CSnapshot;
class IQvzNetworkController;

class IQvzAgentsHost
{
public:
    virtual ~IQvzAgentsHost() = default;

    // ---- The agent list, copied whole under its lock ----
    virtual void GetSlavesInfoList(QString caller, unsigned line, QList<_SlavesInfo> *out) = 0;
    virtual void SetSlavesInfoList(QString caller, unsigned line, QList<_SlavesInfo> *in) = 0;

    // ---- Batch state ----
    virtual CAgentBatchState &AgentBatchState() = 0;
    // True while a batch operation holds the monitoring threads idle.
    virtual bool GetThreadConditionChangeIdle() = 0;
    virtual void SetThreadConditionChangeIdle(bool idle) = 0;

    // ---- The view ----
    // 1 while the agent view is shown, 0 while the map is.
    virtual int GetDispStatus() = 0;
    // Queued to the window's network-state update, which rebuilds and redraws the list.
    virtual void NotifyNetworkStateUpdate() = 0;

    // ---- Components (null in a window that has none) ----
    virtual IQvzNetworkController *Facade() = 0;
    virtual CModelInfo *Registry() = 0;
    virtual CSnapshot *Snapshot() = 0;
    // Reads an agent's system name, address, serial number and firmware revision from
    // the switch into its record (the registry's GetSlaveInfoData); its result.
    virtual int GetSlaveInfoData(const QByteArray &mac) = 0;
};
