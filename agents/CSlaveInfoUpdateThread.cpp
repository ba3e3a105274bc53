#include "CSlaveInfoUpdateThread.h"

#include "IQvzAgentsHost.h"

#include "common/QvzLog.h"
#include "common/QvzTiming.h"

#include <QDebug>
#include <QElapsedTimer>

namespace {
// The period of the refresh, in the timing table's monitoring seconds.
constexpr int kRefreshSeconds = 30;
} // namespace

CSlaveInfoUpdateThread::CSlaveInfoUpdateThread(IQvzAgentsHost &host, QObject *parent)
    : CQvzWorkerThread(parent), m_host(&host)
{
    setObjectName(QStringLiteral("CSlaveInfoUpdateThread"));
}

int CSlaveInfoUpdateThread::PeriodMs()
{
    return kRefreshSeconds * QvzTiming::Ms(QvzTiming::MonitoringSecond);
}

int CSlaveInfoUpdateThread::StartRequest()
{
    start(QThread::InheritPriority);
    ClearStopRequest();
    return 0;
}

template <typename Call>
bool CSlaveInfoUpdateThread::WithHost(Call &&call)
{
    std::lock_guard<std::mutex> lock(m_hostMutex);
    if (m_detached.load() || !m_host)
        return false;
    call(*m_host);
    return true;
}

void CSlaveInfoUpdateThread::DetachHost()
{
    m_detached.store(true);
    RequestStop();
    std::lock_guard<std::mutex> lock(m_hostMutex);
    m_host = nullptr;
}

void CSlaveInfoUpdateThread::UpdateRequest()
{
    m_updateNow.store(true);
    Wake();
}

void CSlaveInfoUpdateThread::run()
{
    const int tick = QvzTiming::Ms(QvzTiming::WorkerTick);
    QElapsedTimer clock;
    clock.start();
    while (!IsStopRequested()) {
        bool held = false;
        if (!WithHost([&held](IQvzAgentsHost &host) { held = host.GetThreadConditionChangeIdle(); }))
            break;
        if (!held && (m_updateNow.load() || clock.elapsed() >= PeriodMs())) {
            clock.restart();
            int shown = 0;
            WithHost([&shown](IQvzAgentsHost &host) { shown = host.GetDispStatus(); });
            if (shown == 1)
                Pass();
            // Also when the agent view was hidden: that request is forgotten.
            m_updateNow.store(false);
        }
        // Until the next pass is due; a request or the stop wakes it. A pass that waits
        // for a batch run to end sleeps until the hold changes (NotifyHoldChange).
        const qint64 rest = PeriodMs() - clock.elapsed();
        const bool waiting = held && (m_updateNow.load() || rest <= 0);
        if (waiting)
            SleepUntilWoken();
        else
            SleepFor(static_cast<int>(qBound<qint64>(tick, rest, PeriodMs())));
    }
    qCDebug(lcAgents).noquote() << QStringLiteral("[%1][%2] ThreadFinish").arg(QLatin1String(Q_FUNC_INFO)).arg(__LINE__);
    ClearStopRequest();
}

void CSlaveInfoUpdateThread::Pass()
{
    QList<_SlavesInfo> agents;
    const QString caller = QLatin1String(Q_FUNC_INFO);
    if (!WithHost([&](IQvzAgentsHost &host) { host.GetSlavesInfoList(caller, __LINE__, &agents); }))
        return;
    for (const _SlavesInfo &agent : qAsConst(agents)) {
        if (IsStopRequested())
            break;
        // A missing agent would only spend the request's time-out.
        if (agent.status == NETWORK_STATUS_LACK)
            continue;
        qCDebug(lcAgents).noquote()
            << QStringLiteral("[%1][%2] GetInfo Target:%3").arg(QLatin1String(Q_FUNC_INFO)).arg(__LINE__).arg(agent.macText);
        if (!WithHost([&agent](IQvzAgentsHost &host) { host.GetSlaveInfoData(agent.mac); }))
            return;
    }
    // Also after a stop: what the pass read is shown. Not once the host has gone.
    WithHost([](IQvzAgentsHost &host) { host.NotifyNetworkStateUpdate(); });
}
