#pragma once
// A worker whose body is a function of its owner's: for a loop that is a member of
// a class that is no thread itself (the capture link, the request engine, the Dante
// parts). The owner keeps the worker as a member and ends it before it goes itself.
//
// The body gets the worker, to read its stop request and to sleep on it. A loop that
// waits on something of its own (descriptors in select, its own condition) is stopped
// by its owner: onStop, when given, is that stop, and a stop request asked of the
// running worker calls it too, so StopAndWait and QvzRetireWorker end such a loop.
//
// An owner whose body uses the owner ends it with a stop that ends its loop promptly,
// then a wait without bound (wait()): the thread must have ended before the object
// it uses goes.

#include "QvzWorkerThread.h"

#include <functional>

class CQvzCallWorker : public CQvzWorkerThread
{
    Q_OBJECT
public:
    using Body = std::function<void(CQvzCallWorker &)>;

    explicit CQvzCallWorker(Body body, std::function<void()> onStop = {}, QObject *parent = nullptr);

    // The base's stop, then the owner's (onStop) while the worker runs. 0.
    int StopRequest() override;

    // For the body, on the worker's own thread: the base's sleeps.
    using CQvzWorkerThread::SleepFor;
    using CQvzWorkerThread::SleepUntilWoken;

    // Started at least once: running, or ended (a std::thread not yet joined).
    bool HasStarted() const { return isRunning() || isFinished(); }
    // Whether the calling thread is this worker's.
    bool IsCurrentThread() const { return QThread::currentThread() == this; }

protected:
    void run() override;

private:
    const Body m_body;
    const std::function<void()> m_onStop;
};
