#pragma once
// What a batch operation (firmware update, CONFIG import or export of the marked
// agents) shares with its workers: the result of each agent and the running flag of
// a CONFIG worker. The idle hold of the monitoring threads is the core's. Workers
// append results and read the flag from their own threads: the flag is atomic and the
// list has its own lock, so no hand-over depends on timing.

#include "common/QvzResult.h"

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QString>

#include <atomic>

// One agent's result of a batch run.
struct _SlavesOperateResult {
    QByteArray mac;
    int status = 0; // 1 when the program's result is a success, 4 otherwise
    StQvzRetWithSwitchResult result;
    // Why the agent's file was not written, in the user's words (the export's save
    // refused); empty otherwise.
    QString saveRefusal;
};

class CAgentBatchState
{
public:
    void ClearSlavesOperateResult();
    QList<_SlavesOperateResult> GetSlavesOperateResult() const;
    // Appends one record: one MAC may occur several times, in arrival order.
    void SetSlavesOperateResult(const QByteArray &mac, const StQvzRetWithSwitchResult &result,
                                const QString &saveRefusal = QString());

    void SetSlavesOperateRunning(bool running) { m_running.store(running); }
    bool GetSlavesOperateRunning() const { return m_running.load(); }

private:
    mutable QMutex m_resultMutex;
    QList<_SlavesOperateResult> m_results;
    std::atomic<bool> m_running{false};
};
