/*
 * Collects the records of a batch run in one list: every access holds the same mutex, and a reader
 * gets a copy it can walk without the lock.
 */
#include "AgentBatchState.h"

#include <QMutexLocker>

void CAgentBatchState::ClearSlavesOperateResult()
{
    QMutexLocker lock(&m_resultMutex);
    m_results.clear();
}

QList<_SlavesOperateResult> CAgentBatchState::GetSlavesOperateResult() const
{
    QMutexLocker lock(&m_resultMutex);
    return m_results;
}

void CAgentBatchState::SetSlavesOperateResult(const QByteArray &mac, const StQvzRetWithSwitchResult &result,
                                              const QString &saveRefusal)
{
    // The switch's own word does not decide: only the program's result does.
    const _SlavesOperateResult record{mac, result.eQvzRet == QVZ_SUCCESS ? 1 : 4, result, saveRefusal};
    // Building the record first keeps the locked part to the append.
    QMutexLocker lock(&m_resultMutex);
    m_results.append(record);
}
