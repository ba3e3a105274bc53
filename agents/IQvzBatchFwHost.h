#pragma once
// What the batch firmware update (its file selection, run dialog and worker) needs
// of the core and the main window. The window answers with one line each; tests
// answer with a fake.
//
// Threads: the worker calls BatchFacade, ModelNameType, JudgeBulkTransfer and
// SetFirmwareRevision from its own thread (the registry and the facade lock what
// they hold); everything else is called on the GUI thread.

#include "AgentRecords.h"

#include "catalog/CAddDeviceInfoManager.h"

#include <QByteArray>
#include <QList>
#include <QString>

class IQvzNetworkController;
class SlavesFwupDialog;

class IQvzBatchFwHost
{
public:
    virtual ~IQvzBatchFwHost() = default;

    // ---- GUI thread ----
    // The agent list, copied whole under its lock.
    virtual void GetSlavesInfoList(QString caller, unsigned line, QList<_SlavesInfo> *out) = 0;
    // Holds the monitoring threads idle while a batch runs (true), releases them (false).
    virtual void SetThreadConditionChangeIdle(bool idle) = 0;
    // The registry's firmware revision of the agent (empty when unknown).
    virtual QString FirmwareRevision(const QByteArray &mac) = 0;
    // The run dialog open now: the window keeps it while it runs.
    virtual void SetSlavesFwupDialog(SlavesFwupDialog *dialog) = 0;
    virtual void DeleteSlavesFwupDialog() = 0;

    // ---- The worker's thread ----
    virtual IQvzNetworkController *BatchFacade() = 0;
    virtual EModelNameType ModelNameType(const QByteArray &mac) = 0;
    // 0: the agent takes firmware by bulk transfer; 1: it does not; 2: no revision.
    virtual int JudgeBulkTransfer(const QString &revision, const QByteArray &mac) = 0;
    // Stores the revision the agent reported after its update in the registry's record.
    virtual void SetFirmwareRevision(const QByteArray &mac, const QString &revision) = 0;
};
