/*
 * Pings one terminal at an interval on its own thread, writes the judged state to the model
 * registry and sends signals when it changes. In each cycle run() copies target and settings,
 * ExecPing() has the runner ping, processFinished() lets the counter judge the outcome, and
 * MarkPort() writes the state. m_lock guards the target, while m_stopLock orders a stop against a
 * registry write. The free functions at the end stop or leave a whole list of such threads and
 * turn an up or down state into a network event.
 */
#include "views/CPingExecuteThread.h"

#include "common/QvzWindowWait.h"
#include "common/QvzLog.h"
#include "common/QvzTiming.h"
#include "events/ENetworkEventNum.h"
#include "network/CNetworkManager.h"
#include "registry/CModelInfo.h"

#include <QDebug>
#include <QDeadlineTimer>
#include <QElapsedTimer>

#include <cstring>

namespace {

// The last match wins: with records for ports 1, 2 and 1, port 1 gives the third. Without a match
// the result is a default-constructed record, whose state run() compares like any other.
CModelPoeInfo LastRecordOfPort(const CModelDataInfo &record, unsigned port)
{
    CModelPoeInfo found;
    for (const CModelPoeInfo &poe : record.GetModelPoeInfoList()) {
        if (poe.GetPortNum() == port)
            found = poe;
    }
    return found;
}

int SecondsToMs(int seconds)
{
    // A negative setting counts as 0.
    return qMax(0, seconds) * QvzTiming::Ms(QvzTiming::MonitoringSecond);
}

} // namespace

CPingExecuteThread::CPingExecuteThread(QObject *parent, IQvzKeepAliveHost *host, QByteArray switchMac,
                                       QByteArray terminalMac, unsigned port, QByteArray address, unsigned threadId)
    : CQvzWorkerThread(parent),
      m_switchMac(switchMac),
      m_terminalMac(terminalMac),
      m_address(address),
      m_port(port),
      m_runner(new CQvzPingProcessRunner),
      m_threadId(threadId)
{
    // A queued connection between threads can only copy an argument whose type is registered.
    qRegisterMetaType<EPingResultState>("EPingResultState");
    setObjectName(QStringLiteral("CPingExecuteThread"));
    m_host = host;
    // Without a host the counter keeps its default limit; run() sets the limit again in each
    // cycle.
    if (IQvzKeepAliveHost *settings = m_host.load())
        m_counter = CQvzDownCounter(settings->GetMonitoringNumDownDetect());
}

CPingExecuteThread::~CPingExecuteThread() = default;

void CPingExecuteThread::SetPingRunner(std::unique_ptr<IQvzPingRunner> runner)
{
    // Refused while the thread runs, since ExecPing() uses m_runner there without a lock. Null is
    // ignored, so ExecPing() always has a runner to call.
    if (runner && !isRunning())
        m_runner = std::move(runner);
}

int CPingExecuteThread::StartRequest()
{
    // Must come before start(), because run() leaves its loop as soon as it sees a stop.
    ClearStopRequest();
    start(QThread::InheritPriority);
    return 0;
}

int CPingExecuteThread::StopRequest()
{
    QMutexLocker lock(&m_stopLock);
    return CQvzWorkerThread::StopRequest();
}

bool CPingExecuteThread::MarkPort(CModelInfo *registry, const QByteArray &terminalMac, unsigned port,
                                  EPingResultState state)
{
    // Under the lock a stop takes: either the state is written before the stop
    // returns, or the stop is seen and nothing is written.
    QMutexLocker lock(&m_stopLock);
    if (m_stop)
        return false;
    // A null registry still gives true: the result tells whether a stop came first, not whether
    // anything was written.
    if (registry)
        registry->SetModelPortInfoConfirmationSurveivalState(terminalMac, port, true, state);
    return true;
}

void CPingExecuteThread::ChangeTarget(QByteArray switchMac, QByteArray terminalMac, unsigned port, QByteArray address)
{
    {
        // All four fields change under one lock, so run() never pairs the new terminal with the
        // old address. A ping under way goes on with its own copies.
        QMutexLocker lock(&m_lock);
        m_switchMac = switchMac;
        m_terminalMac = terminalMac;
        m_port = port;
        m_address = address;
    }
    // Lets run() report a judged state even when the record already holds the same one.
    m_reportAgain = true;
}

void CPingExecuteThread::DetachHost()
{
    // run() ends on either of the two, a null host or a stop.
    m_host = nullptr;
    RequestStop();
}

IQvzKeepAliveHost *CPingExecuteThread::Host()
{
    return m_host.load();
}

int CPingExecuteThread::ExecPing(const QByteArray &address, int waitMs)
{
    // The runner watches the stop flag: a running ping is ended on this thread itself.
    m_outcome = m_runner->Ping(address, waitMs, m_stop);
    // -1 means there is nothing to judge: the counter is left alone, so a ping that did not run or
    // was stopped does not count as a missing reply.
    if (m_outcome == EPingOutcome::NotRun || m_outcome == EPingOutcome::Stopped)
        return -1;
    processFinished();
    return 0;
}

void CPingExecuteThread::processFinished()
{
    if (m_outcome != EPingOutcome::Reply && m_outcome != EPingOutcome::NoReply)
        return;
    m_cycleResult = m_counter.Judge(m_outcome == EPingOutcome::Reply);
}

void CPingExecuteThread::run()
{
    QByteArray switchMac;
    QByteArray terminalMac;
    QByteArray address;
    unsigned port = 0;
    // Works on copies so that m_lock is not held during a ping, which would block ChangeTarget()
    // for as long.
    auto copyTarget = [&] {
        QMutexLocker lock(&m_lock);
        switchMac = m_switchMac;
        terminalMac = m_terminalMac;
        address = m_address;
        port = m_port;
    };
    copyTarget();
    // The port is marked as being checked until the first judged result replaces this state.
    if (IQvzKeepAliveHost *host = Host()) {
        if (MarkPort(host->GetCModelInfo(), terminalMac, port, PING_RESULT_CHECKING))
            emit PingStateUpdate(switchMac);
    }

    while (!m_stop) {
        IQvzKeepAliveHost *host = Host();
        if (!host)
            break;
        // Settings are read anew in each cycle, so a change takes effect without restarting the
        // thread.
        const int intervalMs = SecondsToMs(host->GetMonitoringTimeIntervalExecution());
        m_counter.SetLimit(host->GetMonitoringNumDownDetect());
        const int waitMs = SecondsToMs(host->GetMonitoringTimeWaitResponce());
        copyTarget();

        // Started before the ping so that its duration comes off the sleep: at an interval of 5000
        // ms, a ping of 1200 ms leaves 3800 ms and one of 6000 ms leaves the minimum of 1 ms.
        QElapsedTimer cycle;
        cycle.start();
        if (ExecPing(address, waitMs) == 0 && m_cycleResult != CQvzDownCounter::NothingToReport) {
            CModelInfo *registry = host->GetCModelInfo();
            CModelDataInfo record;
            if (registry)
                registry->GetModelDataInfo(terminalMac, record);
            // The counter's results are used directly as EPingResultState values, so the numbers
            // of the two enums must keep matching.
            const EPingResultState state = static_cast<EPingResultState>(m_cycleResult);
            // MarkPort() stands last because it writes: it is reached only when there is something
            // to report, and its false after a stop keeps the signals below from being sent.
            if (registry && (LastRecordOfPort(record, port).GetConfirmationSurvivalState() != state
                             || m_reportAgain.load())
                && MarkPort(registry, terminalMac, port, state)) {
                emit PingStateUpdate(switchMac);
                emit PingStateChanged(switchMac, port, state, terminalMac);
                if (state == PING_RESULT_DOWN)
                    emit PingDownStateUpdate(switchMac, port, terminalMac);
                // Cleared only after a report; a cycle without one leaves the request standing.
                m_reportAgain = false;
            }
        }
        // Reset so that a result is not reported again in a later cycle that judges nothing.
        m_cycleResult = CQvzDownCounter::NothingToReport;

        // The next ping starts one interval after this one started; a cycle that
        // could not ping waits all the same, so no pings run back to back.
        SleepFor(static_cast<int>(qMax<qint64>(1, intervalMs - cycle.elapsed())));
    }
    // Sent on every way out of the loop, be it a stop or a missing host; the ID tells the receiver
    // which thread ended.
    emit PingThreadFinished(m_threadId);
}

namespace {

// Nothing of the thread reaches the window any more.
void DisconnectPingThread(CPingExecuteThread *thread)
{
    // A null receiver and slot drop every connection of that signal. Signals not named here, such
    // as QThread's own finished(), stay connected.
    QObject::disconnect(thread, &CPingExecuteThread::PingStateUpdate, nullptr, nullptr);
    QObject::disconnect(thread, &CPingExecuteThread::PingDownStateUpdate, nullptr, nullptr);
    QObject::disconnect(thread, &CPingExecuteThread::PingThreadFinished, nullptr, nullptr);
    QObject::disconnect(thread, &CPingExecuteThread::PingStateChanged, nullptr, nullptr);
}

// A running QThread is never deleted: it is left to end on its own.
void LeavePingThread(CPingExecuteThread *thread, quint32 threadId)
{
    thread->DetachHost();
    // A QObject parent deletes its children, which would destroy this thread while it still runs.
    thread->setParent(nullptr);
    thread->DeleteWhenFinished();
    qCDebug(lcViews) << "keep-alive ping thread" << threadId << "still runs; left alive";
}

} // namespace

void QvzStopPingThreads(QList<_PingThreadInfo *> &list, unsigned long boundMs)
{
    // All threads are told to stop before the first wait, so they end side by side and not one
    // after another.
    for (_PingThreadInfo *entry : qAsConst(list)) {
        if (entry->PingThread)
            entry->PingThread->StopRequest();
    }
    // One deadline serves the whole list: with a bound of 3000 ms and a first thread that takes
    // 2000 ms, 1000 ms remain for the others. Once it has passed, wait() only tells whether a
    // thread has already ended.
    QDeadlineTimer deadline(static_cast<qint64>(boundMs));
    for (_PingThreadInfo *entry : qAsConst(list)) {
        CPingExecuteThread *thread = entry->PingThread;
        if (thread) {
            DisconnectPingThread(thread);
            QvzWindowWait::Note("ping thread end");
            if (thread->wait(deadline))
                delete thread;
            else
                LeavePingThread(thread, entry->ThreadId);
        }
        // The entry is freed even when its thread is left running; an entry without a thread is
        // just freed.
        delete entry;
    }
    list.clear();
}

void QvzLeavePingThreads(QList<_PingThreadInfo *> &list)
{
    // Unlike QvzStopPingThreads this does not wait, so one loop is enough: a thread that has not
    // ended yet is left to finish alone.
    for (_PingThreadInfo *entry : qAsConst(list)) {
        if (CPingExecuteThread *thread = entry->PingThread) {
            thread->StopRequest();
            DisconnectPingThread(thread);
            if (!QvzWorker::DeleteIfFinished(thread))
                LeavePingThread(thread, entry->ThreadId);
        }
        delete entry;
    }
    list.clear();
}

unsigned QvzReportPingState(CNetworkManager *network, const QByteArray &switchMac, unsigned port,
                            EPingResultState state, const QByteArray &terminalMac)
{
    if (!network)
        return 0;
    StEventData data;
    // StEventData must stay a plain struct for this; both events are sent with it zeroed.
    memset(&data, 0, sizeof data);
    unsigned result = 0;
    constexpr unsigned kEventValue = 11;
    if (state == PING_RESULT_DOWN)
        result = network->UpdateEventInfo(switchMac, ENetworkEventNum::PingDetectedDown, port, kEventValue, data,
                                          terminalMac);
    else if (state == PING_RESULT_UP)
        result = network->UpdateEventInfo(switchMac, ENetworkEventNum::PingDetectedUp, port, kEventValue, data,
                                          terminalMac);
    // Also called for a state that is neither up nor down, with a result of 0 because no event was
    // updated.
    network->SendNetworkUpdateEventNotify(result, QStringLiteral("Ping State Changed."));
    return result;
}
