#pragma once
// What the batch CONFIG transfer (its step-1 dialogs, run dialogs and workers) needs
// of the core and the main window. The window answers with one line each; tests
// answer with a fake.
//
// Threads: the workers call Facade() and AgentBatchState() from their own threads;
// everything else is called on the GUI thread.

#include "AgentBatchState.h"
#include "AgentRecords.h"

#include <QByteArray>
#include <QList>
#include <QString>

class IQvzNetworkController;

class IQvzBatchConfigHost
{
public:
    virtual ~IQvzBatchConfigHost() = default;

    // A copy of the agent list; `caller` and `line` name the reader in traces.
    virtual void GetSlavesInfoList(QString caller, unsigned line, QList<_SlavesInfo> *out) = 0;
    // The per-agent results and the running flag of a CONFIG worker.
    virtual CAgentBatchState &AgentBatchState() = 0;
    // True while a batch run holds the monitoring threads idle.
    virtual void SetThreadConditionChangeIdle(bool idle) = 0;
    // The device-access facade (null in a window that has none: every transfer fails).
    virtual IQvzNetworkController *BatchFacade() = 0;
    // Records in the agent's label the CONFIG file imported last and when
    // ("yyyy/MM/dd hh:mm:ss").
    virtual void ChangeConfigApplyInfo(const QByteArray &mac, const QString &time, const QString &file) = 0;
};
