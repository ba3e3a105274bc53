#pragma once
// The base of every worker thread of the program: its stop request, its sleep, its
// restart, its bounded stop and its end.
//
// The stop request is one atomic flag, set by any thread and read by the loop and
// by the long requests the loop hands it to (StopFlag()). SleepFor waits on a
// condition variable, so a stop request (or, where the loop asks for it, a Wake())
// ends the sleep at once instead of after the interval.
//
// A running QThread must never be deleted (Qt aborts the program). Owners end a
// worker through QvzRetireWorker: ask it to stop, wait with a bound, delete it when
// it ended, and otherwise leave it running and have it deleted once it finishes
// (by the event loop of the thread the object lives in; without one it is left).
//
// A per-switch worker runs its passes on the shared pool instead of a thread of
// its own (StartInPool, CQvzWorkerPool): a worker at rest then costs no thread.
// IsBusy covers both forms (queued, or running either way), and the stop, the
// bounded wait, the retirement and the deletion below treat a queued pass as the
// worker at work: a stop drops it, which ends the worker as if its run had returned.

#include <QThread>

#include "QvzWorkerPool.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <type_traits>

class CQvzWorkerThread : public QThread
{
    Q_OBJECT
public:
    explicit CQvzWorkerThread(QObject *parent = nullptr);
    ~CQvzWorkerThread() override;

    // Sets the stop request and ends a sleep at once; whether the thread runs or not.
    void RequestStop();
    bool IsStopRequested() const { return m_stop.load(); }
    // For requests that take the flag and give up as soon as it is set.
    std::atomic<bool> *StopFlag() { return &m_stop; }

    // The thread's own stop: by default the request is set only while the thread
    // runs, so a stop asked of a thread at rest cannot cut its next start short.
    // Classes with more to do on a stop do it here. 0.
    virtual int StopRequest();

    // Clears the stop request and starts the thread again; false (nothing changed)
    // while it still runs.
    bool Restart();

    // StopRequest(), then waits at most ms: true when the thread has ended. One
    // that has not is logged and left running.
    bool StopAndWait(unsigned long ms);

    // Ends the sleep of SleepFor once, even before the stop request.
    void Wake();

    // Queues a pass of run() on the pool (the shared one when none is given): false
    // when a pass is queued already, which serves this request too. A start asked
    // while a pass runs follows it.
    bool StartInPool(CQvzWorkerPool::EOrder order = CQvzWorkerPool::Back, int delayMs = 0,
                     CQvzWorkerPool *pool = nullptr);
    // Queued in a pool, running a pooled pass, or running as a thread of its own.
    bool IsBusy() const;
    // Whether a pass that is ready must wait: the pool parks it without calling
    // run() until whoever lifts the hold calls CQvzWorkerPool::ReleaseHeld(). Asked
    // under the pool's lock: a flag read, no more.
    virtual bool IsHeld() const { return false; }

    // Has the object deleted once the thread has finished (at once, by deleteLater,
    // when it already has). The caller must let go of its pointer.
    void DeleteWhenFinished();
    // Workers whose owner let go of them while they still ran (DeleteWhenFinished) and
    // that are not deleted yet: such a worker may still reach whatever its owner used,
    // so that must outlive it.
    static int LeftToFinish();

    // Which events end a sleep besides its time.
    enum ESleepEnd { StopOrWake, StopOnly };

protected:
    // Sleeps ms on the calling (worker) thread; a stop request ends it at once, and
    // so does a Wake() with StopOrWake (a wake asked before the sleep ends it at
    // once too). False when the stop request is set.
    bool SleepFor(int ms, ESleepEnd end = StopOrWake);
    // Sleeps until a Wake() (one asked before ends it at once) or the stop request,
    // with no time limit: a loop with nothing to do until then does not turn.
    bool SleepUntilWoken();
    // Clears the stop request (a loop that ends, so it can be started again).
    void ClearStopRequest() { m_stop.store(false); }
    // Clears the stop request and says whether it was set.
    bool TakeStopRequest() { return m_stop.exchange(false); }

    // The stop request; set it through RequestStop(), which also ends a sleep.
    std::atomic<bool> m_stop{false};

private:
    friend class CQvzWorkerPool;
    void OnFinished();
    void OnStarted();
    // The pool's end of a pass (run returned, or the queued pass dropped): the
    // worker counts as ended; true when it is to be deleted now (DeleteWhenFinished).
    bool EndPass();
    // Waits until no pooled pass is queued or runs; false after ms.
    bool WaitPassEnd(unsigned long ms);

    std::mutex m_sleepMutex;
    std::condition_variable m_sleep;
    bool m_woken = false; // under m_sleepMutex

    // A pooled pass: none, queued (or waiting its delay) in m_pool, or running.
    enum EPass { PassNone, PassPending, PassRunning };

    mutable std::mutex m_stateMutex;
    std::condition_variable m_passEnded;
    EPass m_pass = PassNone;             // under m_stateMutex; set by the pool
    CQvzWorkerPool *m_pool = nullptr;    // under m_stateMutex: the pool of its last pass
    bool m_ended = false;                // under m_stateMutex: run() has returned since the last start
    quint64 m_passesBegun = 0;           // under m_stateMutex: pooled passes whose run() began
    bool m_deleteWhenFinished = false;   // under m_stateMutex
    bool m_leftToFinish = false;         // under m_stateMutex: counted in LeftToFinish()
};

namespace QvzWorker {
// Deletes a worker that is not busy: true (and thread gone) then, false while it is
// queued or still runs.
bool DeleteIfFinished(CQvzWorkerThread *thread);
} // namespace QvzWorker

// The owner's end of a worker: StopAndWait(ms); deleted when it ended, else left to
// run and deleted once it finishes, beforeLeaving (if given) being called first.
// The owner's pointer is dropped either way. True when it had ended (or there was
// none).
template <typename Thread>
bool QvzRetireWorker(Thread *&thread, unsigned long ms,
                     const std::function<void(typename std::enable_if<true, Thread>::type *)> &beforeLeaving = {})
{
    static_assert(std::is_base_of<CQvzWorkerThread, Thread>::value, "a worker thread");
    Thread *worker = thread;
    thread = nullptr;
    if (!worker)
        return true;
    if (worker->StopAndWait(ms)) {
        delete worker;
        return true;
    }
    if (beforeLeaving)
        beforeLeaving(worker);
    worker->DeleteWhenFinished();
    return false;
}

// Deletes the worker when it is not running and drops the pointer: true when the
// pointer is null afterwards.
template <typename Thread>
bool QvzDeleteFinishedWorker(Thread *&thread)
{
    static_assert(std::is_base_of<CQvzWorkerThread, Thread>::value, "a worker thread");
    if (!thread)
        return true;
    if (!QvzWorker::DeleteIfFinished(thread))
        return false;
    thread = nullptr;
    return true;
}
