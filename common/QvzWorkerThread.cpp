#include "QvzWorkerThread.h"

#include "QvzLog.h"

#include <QMutexLocker>

#include <chrono>

CQvzWorkerThread::CQvzWorkerThread(QObject *parent) : QThread(parent)
{
    // Direct: the thread itself records its end, so an owner that gave up waiting
    // learns of it without a race against the end.
    connect(this, &QThread::started, this, &CQvzWorkerThread::OnStarted, Qt::DirectConnection);
    connect(this, &QThread::finished, this, &CQvzWorkerThread::OnFinished, Qt::DirectConnection);
}

CQvzWorkerThread::~CQvzWorkerThread()
{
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
    if (isRunning())
        RequestStop();
    return 0;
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
    std::unique_lock<std::mutex> lock(m_sleepMutex);
    if (ms > 0) {
        m_sleep.wait_for(lock, std::chrono::milliseconds(ms),
                         [this, end] { return m_stop.load() || (end == StopOrWake && m_woken); });
    }
    if (end == StopOrWake)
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
    StopRequest();
    if (wait(ms))
        return true;
    qCDebug(lcCommon, "%s did not stop within %lu ms; it is left running", metaObject()->className(), ms);
    return false;
}

void CQvzWorkerThread::OnStarted()
{
    QMutexLocker lock(&m_endMutex);
    m_ended = false;
}

void CQvzWorkerThread::OnFinished()
{
    bool deleteNow = false;
    {
        QMutexLocker lock(&m_endMutex);
        m_ended = true;
        deleteNow = m_deleteWhenFinished;
    }
    if (deleteNow)
        deleteLater();
}

void CQvzWorkerThread::DeleteWhenFinished()
{
    QMutexLocker lock(&m_endMutex);
    if (m_ended || !isRunning())
        deleteLater();
    else
        m_deleteWhenFinished = true;
}

bool QvzWorker::DeleteIfFinished(CQvzWorkerThread *thread)
{
    if (!thread)
        return true;
    if (thread->isRunning())
        return false;
    // A thread past run() may still be inside its own end; this wait is that short.
    thread->wait();
    delete thread;
    return true;
}
