#pragma once
// A bounded set of threads that runs the passes of many workers.
//
// A large network has a worker per switch (and per port), nearly all of them at
// rest at any moment. A worker started through the pool costs no thread of its
// own: its pass is queued here and run, on one of at most MaxRunning() pool
// threads, by a call of its run(). The worker keeps its meaning for its owner
// (CQvzWorkerThread::IsBusy, StopRequest, StopAndWait, DeleteWhenFinished):
//   - a stop asked of a pass still queued removes it: the worker ends at once, as if
//     its run had returned, and its run is never called;
//   - a pass queued with Front goes before every other ready pass ("runs next");
//   - a pass queued with a delay waits in the pool, not on a thread, until it is due;
//   - a pass queued while the worker's previous pass still runs follows that pass;
//   - a pass that is ready while its worker is held (IsHeld) is parked: still queued,
//     so a stop drops it and a further start is served by it, but no thread looks at
//     it again until ReleaseHeld() is called (by whoever lifts the hold).
// Pool threads are made as passes need them, up to the bound, and sleep without a
// tick until a pass is ready or a delayed one comes due. End listeners (the owners'
// reapers) are woken each time a worker ends, so they need not look on a tick.
//
// Lock order: the pool's lock, then a worker's state lock; neither is held while a
// run() is called. IsHeld is asked under the pool's lock: a flag read, no more.

#include <chrono>
#include <condition_variable>
#include <list>
#include <map>
#include <mutex>
#include <unordered_map>
#include <vector>

class CQvzWorkerThread;
class QThread;

class CQvzWorkerPool
{
public:
    // Enough for the passes of a thousand switches; the passes mostly wait on the
    // network, so more would add threads rather than speed.
    static constexpr int kDefaultMaxRunning = 16;

    explicit CQvzWorkerPool(int maxRunning = kDefaultMaxRunning);
    // Pending passes end without running; running ones are waited for.
    ~CQvzWorkerPool();
    CQvzWorkerPool(const CQvzWorkerPool &) = delete;
    CQvzWorkerPool &operator=(const CQvzWorkerPool &) = delete;

    // The pool of the program's per-switch workers; it lives until the process ends.
    static CQvzWorkerPool &Shared();

    enum EOrder { Back, Front };

    // Queues a pass of the worker, ready after delayMs. False when a pass of it is
    // already queued (that pass serves this request too), or when it runs as a
    // thread of its own. While its pass runs the new one is kept and queued as soon
    // as the running one returns.
    bool Submit(CQvzWorkerThread *worker, EOrder order = Back, int delayMs = 0);
    // Drops the worker's queued pass (and one kept to follow its running pass): true
    // when one was queued, the worker having then ended.
    bool Cancel(CQvzWorkerThread *worker);
    // Puts the parked passes back at the head of the ready queue, in the order they
    // were parked, and wakes threads for them. Called after a hold has changed: a pass
    // whose worker is still held is parked again. Since the hold is asked and a pass
    // parked under the pool's lock, a hold lifted before this call is never missed.
    void ReleaseHeld();

    // Woken (CQvzWorkerThread::Wake) after every end of a worker of this pool.
    void AddEndListener(CQvzWorkerThread *listener);
    void RemoveEndListener(CQvzWorkerThread *listener);

    int MaxRunning() const { return m_max; }
    // Pool threads made so far (never more than MaxRunning()).
    int ThreadCount() const;
    int RunningCount() const;
    int PendingCount() const;
    // Passes parked while their worker is held.
    int HeldCount() const;
    // Passes queued (due or not) or running, read at one moment: 0 once every
    // worker of the pool is at rest, a pass kept to follow a running one included.
    int BusyCount() const;

private:
    using Clock = std::chrono::steady_clock;
    struct Timed {
        CQvzWorkerThread *worker;
        EOrder order;
    };
    // Where a pending pass waits: the ready queue, the timed ones, or the parked ones.
    enum EWhere { InReady, InTimed, InHeld };
    struct Position {
        EWhere where = InReady;
        std::list<CQvzWorkerThread *>::iterator ready; // in m_ready, or in m_held when InHeld
        std::multimap<Clock::time_point, Timed>::iterator due;
    };
    struct Follow {
        EOrder order;
        int delayMs;
    };

    void ThreadLoop();
    // Under m_lock.
    void QueueLocked(CQvzWorkerThread *worker, EOrder order, int delayMs);
    // Moves the passes now due to the ready queue; true when it moved one.
    bool MoveDueLocked(Clock::time_point now);
    void WakeListenersLocked();
    void SpawnIfNeededLocked();

    const int m_max;
    mutable std::mutex m_lock;
    std::condition_variable m_work;
    std::list<CQvzWorkerThread *> m_ready;
    std::multimap<Clock::time_point, Timed> m_timed;
    std::list<CQvzWorkerThread *> m_held; // parked passes, in the order they were parked
    std::unordered_map<CQvzWorkerThread *, Position> m_pending;
    std::unordered_map<CQvzWorkerThread *, Follow> m_follow; // passes asked while one runs
    std::vector<CQvzWorkerThread *> m_listeners;
    std::vector<QThread *> m_threads;
    int m_idle = 0;     // pool threads waiting for a pass
    int m_starting = 0; // pool threads made that have not yet looked at the queue
    int m_running = 0;
    bool m_shutdown = false;
};
