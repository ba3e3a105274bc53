#include "QvzWorkerThread.h"

#include "QvzLog.h"
#include "QvzWindowWait.h"

#include <QElapsedTimer>

#include <chrono>

CQvzWorkerThread::CQvzWorkerThread(QObject *parent) : QThread(parent)
{
    // Direct: the thread itself records its end, so an owner that gave up waiting
    // learns of it without a race against the end.
    connect(this, &QThread::started, this, &CQvzWorkerThread::OnStarted, Qt::DirectConnection);
    connect(this, &QThread::finished, this, &CQvzWorkerThread::OnFinished, Qt::DirectConnection);
}

namespace {
std::atomic<int> g_leftToFinish{0};
} // namespace

int CQvzWorkerThread::LeftToFinish()
{
    return g_leftToFinish.load();
}

CQvzWorkerThread::~CQvzWorkerThread()
{
    // A queued pass goes with the worker; a running one would call into a deleted
    // object, so it is waited for (owners delete only ended workers: this is the
    // net under a fault, never a path).
    CQvzWorkerPool *pool = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_stateMutex);
        pool = m_pool;
        m_deleteWhenFinished = false; // it is being deleted already
        if (m_leftToFinish)
            --g_leftToFinish;
        m_leftToFinish = false;
    }
    if (pool)
        pool->Cancel(this);
    {
        std::unique_lock<std::mutex> lock(m_stateMutex);
        if (m_pass == PassRunning) {
            qCDebug(lcCommon, "%s deleted while its pass runs; waiting for it", metaObject()->className());
            QvzWindowWait::Note("worker deleted while it runs");
        }
        m_passEnded.wait(lock, [this] { return m_pass == PassNone; });
    }
    // Deleted right after its end (DeleteWhenFinished), the thread may still be in
    // Qt's end of it, past run(): that short rest is waited out before the members
    // it may still touch go. A running thread is never waited for here.
    if (!isRunning())
        wait();
}

void CQvzWorkerThread::RequestStop()
{
    m_stop.store(true);
    // Taking the mutex orders the flag with a sleeper's look at it.
    { std::lock_guard<std::mutex> lock(m_sleepMutex); }
    m_sleep.notify_all();
}

int CQvzWorkerThread::StopRequest()
{
    CQvzWorkerPool *pool = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_stateMutex);
        pool = m_pool;
    }
    // A queued pass is dropped: the worker has ended and its run is never called.
    if (pool && pool->Cancel(this))
        return 0;
    if (IsBusy())
        RequestStop();
    return 0;
}

bool CQvzWorkerThread::StartInPool(CQvzWorkerPool::EOrder order, int delayMs, CQvzWorkerPool *pool)
{
    return (pool ? pool : &CQvzWorkerPool::Shared())->Submit(this, order, delayMs);
}

bool CQvzWorkerThread::IsBusy() const
{
    {
        std::lock_guard<std::mutex> lock(m_stateMutex);
        if (m_pass != PassNone)
            return true;
    }
    return isRunning();
}

bool CQvzWorkerThread::EndPass()
{
    std::lock_guard<std::mutex> lock(m_stateMutex);
    m_pass = PassNone;
    m_ended = true;
    // The pool is not looked at again until the next pass: a worker that outlives a
    // pool it once ran on must not reach it at its stop or its end.
    m_pool = nullptr;
    // Notified under the lock: whoever sees the end may delete the worker at once.
    m_passEnded.notify_all();
    return m_deleteWhenFinished;
}

bool CQvzWorkerThread::WaitPassEnd(unsigned long ms)
{
    std::unique_lock<std::mutex> lock(m_stateMutex);
    if (ms > 0 && m_pass != PassNone)
        QvzWindowWait::Note("worker pass end", static_cast<qint64>(ms));
    return m_passEnded.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_pass == PassNone; });
}

void CQvzWorkerThread::Wake()
{
    {
        std::lock_guard<std::mutex> lock(m_sleepMutex);
        m_woken = true;
    }
    m_sleep.notify_all();
}

bool CQvzWorkerThread::SleepFor(int ms, ESleepEnd end)
{
    if (ms > 0)
        QvzWindowWait::Note("worker sleep", ms);
    std::unique_lock<std::mutex> lock(m_sleepMutex);
    if (ms > 0) {
        m_sleep.wait_for(lock, std::chrono::milliseconds(ms),
                         [this, end] { return m_stop.load() || (end == StopOrWake && m_woken); });
    }
    if (end == StopOrWake)
        m_woken = false;
    return !m_stop.load();
}

bool CQvzWorkerThread::SleepUntilWoken()
{
    QvzWindowWait::Note("worker rest");
    std::unique_lock<std::mutex> lock(m_sleepMutex);
    m_sleep.wait(lock, [this] { return m_stop.load() || m_woken; });
    m_woken = false;
    return !m_stop.load();
}

bool CQvzWorkerThread::Restart()
{
    if (isRunning())
        return false;
    ClearStopRequest();
    start(QThread::InheritPriority);
    return true;
}

bool CQvzWorkerThread::StopAndWait(unsigned long ms)
{
    // Reported once, here, when there is something to wait for: a run under way when
    // the stop is asked, or one that began before the stop dropped its queued pass.
    // Read before the stop: a worker that ends at once on it was still waited for,
    // and read only after, the report would come on a busy machine and not on a quiet
    // one. A worker at rest, or a queued pass the stop drops, returns at once and is no wait.
    bool running = false;
    quint64 passesBegun = 0;
    {
        std::lock_guard<std::mutex> lock(m_stateMutex);
        running = m_pass == PassRunning;
        passesBegun = m_passesBegun;
    }
    running = running || isRunning();
    StopRequest();
    {
        std::lock_guard<std::mutex> lock(m_stateMutex);
        running = running || m_passesBegun != passesBegun;
    }
    if (ms > 0 && (running || IsBusy()))
        QvzWindowWait::Note("worker stop", static_cast<qint64>(ms));
    QElapsedTimer clock;
    clock.start();
    bool passEnded = false;
    {
        std::unique_lock<std::mutex> lock(m_stateMutex);
        passEnded = m_passEnded.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_pass == PassNone; });
    }
    if (passEnded && wait(static_cast<unsigned long>(qMax<qint64>(0, static_cast<qint64>(ms) - clock.elapsed()))))
        return true;
    qCDebug(lcCommon, "%s did not stop within %lu ms; it is left running", metaObject()->className(), ms);
    return false;
}

void CQvzWorkerThread::OnStarted()
{
    std::lock_guard<std::mutex> lock(m_stateMutex);
    m_ended = false;
}

void CQvzWorkerThread::OnFinished()
{
    bool deleteNow = false;
    {
        std::lock_guard<std::mutex> lock(m_stateMutex);
        m_ended = true;
        deleteNow = m_deleteWhenFinished;
    }
    if (deleteNow)
        deleteLater();
}

void CQvzWorkerThread::DeleteWhenFinished()
{
    std::lock_guard<std::mutex> lock(m_stateMutex);
    if (m_pass == PassNone && (m_ended || !isRunning())) {
        deleteLater();
    } else {
        m_deleteWhenFinished = true;
        if (!m_leftToFinish)
            ++g_leftToFinish;
        m_leftToFinish = true;
    }
}

bool QvzWorker::DeleteIfFinished(CQvzWorkerThread *thread)
{
    if (!thread)
        return true;
    if (thread->IsBusy())
        return false;
    // A thread past run() may still be inside its own end; this wait is that short.
    thread->wait();
    delete thread;
    return true;
}
