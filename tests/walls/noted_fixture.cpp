// Waits told to the window-wait reporter first, and what is no wait at all: the waits
// wall finds nothing here. Compiled, never linked or run.

#include "common/QvzWindowWait.h"

#include <QSemaphore>
#include <QThread>

#include <condition_variable>
#include <mutex>

void FixtureJoinsAfterTelling(QThread *thread)
{
    QvzWindowWait::Note("fixture thread", 100);
    thread->wait(100);
}

bool FixtureWaitsAfterTelling(std::condition_variable &condition, std::mutex &mutex, bool &ready)
{
    QvzWindowWait::Note("fixture condition", 100);
    std::unique_lock<std::mutex> lock(mutex);
    return condition.wait_for(lock, std::chrono::milliseconds(100), [&ready] { return ready; });
}

// No wait: a semaphore tried without a bound, a condition woken.
bool FixtureTriesWithoutWaiting(QSemaphore &semaphore, std::condition_variable &condition)
{
    condition.notify_all();
    return semaphore.tryAcquire();
}
