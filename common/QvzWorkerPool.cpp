#include "QvzWorkerPool.h"

#include "QvzWindowWait.h"
#include "QvzWorkerThread.h"

#include <QCoreApplication>
#include <QThread>

#include <algorithm>

CQvzWorkerPool::CQvzWorkerPool(int maxRunning) : m_max(std::max(1, maxRunning)) {}

CQvzWorkerPool::~CQvzWorkerPool()
{
    std::vector<CQvzWorkerThread *> toDelete;
    std::vector<QThread *> threads;
    bool passRunning = false;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_shutdown = true;
        passRunning = m_running > 0;
        for (auto &entry : m_pending) {
            if (entry.first->EndPass())
                toDelete.push_back(entry.first);
        }
        m_pending.clear();
        m_ready.clear();
        m_timed.clear();
        m_held.clear();
        m_follow.clear();
        WakeListenersLocked();
        threads.swap(m_threads);
    }
    m_work.notify_all();
    for (CQvzWorkerThread *worker : toDelete)
        worker->deleteLater();
    if (passRunning)
        QvzWindowWait::Note("worker pool end");
    for (QThread *thread : threads) {
        thread->wait();
        delete thread;
    }
}

CQvzWorkerPool &CQvzWorkerPool::Shared()
{
    // Never deleted: workers may outlive every owner that could end it, and its
    // threads sleep at the process's end.
    static CQvzWorkerPool *shared = new CQvzWorkerPool();
    return *shared;
}

bool CQvzWorkerPool::Submit(CQvzWorkerThread *worker, EOrder order, int delayMs)
{
    if (!worker)
        return false;
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_shutdown)
        return false;
    {
        std::lock_guard<std::mutex> state(worker->m_stateMutex);
        switch (worker->m_pass) {
        case CQvzWorkerThread::PassPending:
            return false;
        case CQvzWorkerThread::PassRunning:
            // The first request asked during the pass is the one kept.
            return worker->m_pool == this && m_follow.emplace(worker, Follow{order, delayMs}).second;
        case CQvzWorkerThread::PassNone:
            break;
        }
        if (worker->isRunning())
            return false;
        worker->m_pass = CQvzWorkerThread::PassPending;
        worker->m_pool = this;
        worker->m_ended = false;
    }
    QueueLocked(worker, order, delayMs);
    return true;
}

void CQvzWorkerPool::QueueLocked(CQvzWorkerThread *worker, EOrder order, int delayMs)
{
    Position position;
    if (delayMs > 0) {
        position.where = InTimed;
        position.due = m_timed.emplace(Clock::now() + std::chrono::milliseconds(delayMs), Timed{worker, order});
    } else {
        position.ready = m_ready.insert(order == Front ? m_ready.begin() : m_ready.end(), worker);
    }
    m_pending[worker] = position;
    SpawnIfNeededLocked();
    m_work.notify_one();
}

void CQvzWorkerPool::SpawnIfNeededLocked()
{
    // One thread for each ready pass, and one to keep the time of the delayed ones.
    const size_t wanted = m_ready.size() + (m_timed.empty() ? 0 : 1);
    while (static_cast<int>(m_threads.size()) < m_max && static_cast<size_t>(m_idle + m_starting) < wanted) {
        QThread *thread = QThread::create([this] { ThreadLoop(); });
        thread->setObjectName(QStringLiteral("QvzPool"));
        m_threads.push_back(thread);
        ++m_starting;
        thread->start();
    }
}

bool CQvzWorkerPool::MoveDueLocked(Clock::time_point now)
{
    bool moved = false;
    while (!m_timed.empty() && m_timed.begin()->first <= now) {
        const Timed due = m_timed.begin()->second;
        m_timed.erase(m_timed.begin());
        Position &position = m_pending[due.worker];
        position.where = InReady;
        position.ready = m_ready.insert(due.order == Front ? m_ready.begin() : m_ready.end(), due.worker);
        moved = true;
    }
    return moved;
}

void CQvzWorkerPool::ThreadLoop()
{
    std::unique_lock<std::mutex> lock(m_lock);
    --m_starting;
    for (;;) {
        if (m_shutdown)
            return;
        const Clock::time_point now = Clock::now();
        if (MoveDueLocked(now)) {
            // Passes that came due together (a batch hold lifted, delays ending at once)
            // get threads of their own, as passes queued directly do: otherwise only the
            // threads that exist would run them, and passes that wait long on a switch
            // would keep the rest waiting behind them.
            SpawnIfNeededLocked();
            m_work.notify_all();
        }
        if (m_ready.empty()) {
            QvzWindowWait::Note("pool thread rest");
            ++m_idle;
            if (m_timed.empty()) {
                m_work.wait(lock);
            } else {
                // A copy: the entry may go while this thread waits.
                const Clock::time_point due = m_timed.begin()->first;
                m_work.wait_until(lock, due);
            }
            --m_idle;
            continue;
        }
        CQvzWorkerThread *worker = m_ready.front();
        m_ready.pop_front();
        if (worker->IsHeld()) {
            // Parked: still queued, so a stop drops it, and left alone until the hold
            // changes (ReleaseHeld) instead of being looked at again on a tick.
            Position &position = m_pending[worker];
            position.where = InHeld;
            position.ready = m_held.insert(m_held.end(), worker);
            continue;
        }
        m_pending.erase(worker);
        {
            std::lock_guard<std::mutex> state(worker->m_stateMutex);
            worker->m_pass = CQvzWorkerThread::PassRunning;
            ++worker->m_passesBegun;
        }
        ++m_running;
        lock.unlock();
        worker->run();
        // What the pass left for deletion on this thread goes now, as a thread's end would do it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        lock.lock();
        --m_running;
        const auto follow = m_follow.find(worker);
        if (follow != m_follow.end() && !m_shutdown) {
            const Follow next = follow->second;
            m_follow.erase(follow);
            {
                std::lock_guard<std::mutex> state(worker->m_stateMutex);
                worker->m_pass = CQvzWorkerThread::PassPending;
                worker->m_ended = false;
            }
            QueueLocked(worker, next.order, next.delayMs);
            continue;
        }
        m_follow.erase(worker);
        // From here the owner may delete the worker at any moment.
        const bool deleteNow = worker->EndPass();
        WakeListenersLocked();
        if (deleteNow) {
            lock.unlock();
            worker->deleteLater();
            lock.lock();
        }
    }
}

bool CQvzWorkerPool::Cancel(CQvzWorkerThread *worker)
{
    bool deleteNow = false;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_follow.erase(worker);
        const auto found = m_pending.find(worker);
        if (found == m_pending.end())
            return false;
        switch (found->second.where) {
        case InTimed:
            m_timed.erase(found->second.due);
            break;
        case InHeld:
            m_held.erase(found->second.ready);
            break;
        case InReady:
            m_ready.erase(found->second.ready);
            break;
        }
        m_pending.erase(found);
        deleteNow = worker->EndPass();
        WakeListenersLocked();
    }
    if (deleteNow)
        worker->deleteLater();
    return true;
}

void CQvzWorkerPool::ReleaseHeld()
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_held.empty() || m_shutdown)
        return;
    for (CQvzWorkerThread *worker : m_held)
        m_pending[worker].where = InReady;
    // Spliced: the iterators the positions hold stay valid.
    m_ready.splice(m_ready.begin(), m_held);
    SpawnIfNeededLocked();
    m_work.notify_all();
}

void CQvzWorkerPool::WakeListenersLocked()
{
    for (CQvzWorkerThread *listener : m_listeners)
        listener->Wake();
}

void CQvzWorkerPool::AddEndListener(CQvzWorkerThread *listener)
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (std::find(m_listeners.begin(), m_listeners.end(), listener) == m_listeners.end())
        m_listeners.push_back(listener);
}

void CQvzWorkerPool::RemoveEndListener(CQvzWorkerThread *listener)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_listeners.erase(std::remove(m_listeners.begin(), m_listeners.end(), listener), m_listeners.end());
}

int CQvzWorkerPool::ThreadCount() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return static_cast<int>(m_threads.size());
}

int CQvzWorkerPool::RunningCount() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_running;
}

int CQvzWorkerPool::PendingCount() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return static_cast<int>(m_pending.size());
}

int CQvzWorkerPool::HeldCount() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return static_cast<int>(m_held.size());
}

int CQvzWorkerPool::BusyCount() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return static_cast<int>(m_pending.size()) + m_running;
}
