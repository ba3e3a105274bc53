// Waits as callers spell them, none of them told to the window-wait reporter: the
// waits wall must find each by what it calls. Compiled, never linked or run.

#include <QBuffer>
#include <QFuture>
#include <QLocalSocket>
#include <QMutex>
#include <QProcess>
#include <QSemaphore>
#include <QTcpSocket>
#include <QThread>
#include <QThreadPool>
#include <QWaitCondition>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <pthread.h>
#include <semaphore.h>
#include <time.h>
#include <unistd.h>

// The pattern for this wait ends at the opening bracket, so it matches whichever overload of
// QThread::wait the argument picks.
void FixtureJoinsAQThread(QThread *thread)
{
    thread->wait(100);
}

void FixtureJoinsAStdThread(std::thread &thread)
{
    thread.join();
}

void FixtureWaitsOnACondition(std::condition_variable &condition, std::mutex &mutex, bool &ready)
{
    std::unique_lock<std::mutex> lock(mutex);
    // The overload with a predicate is a header template that loops around the plain wait, so the
    // object still needs std::condition_variable::wait.
    condition.wait(lock, [&ready] { return ready; });
}

bool FixtureWaitsOnAConditionForAWhile(std::condition_variable &condition, std::mutex &mutex, bool &ready)
{
    std::unique_lock<std::mutex> lock(mutex);
    // No wait_for symbol comes out of this: the template is inlined down to
    // pthread_cond_clockwait, and the wall's row for wait_for looks for that name.
    return condition.wait_for(lock, std::chrono::milliseconds(100), [&ready] { return ready; });
}

void FixtureWaitsOnAQtCondition(QWaitCondition &condition, QMutex &mutex)
{
    mutex.lock();
    // The mutex must be held on entry. It is released during the wait and taken again before the
    // return, after a timeout too, so the unlock below always has a lock to undo.
    condition.wait(&mutex, 100);
    mutex.unlock();
}

void FixtureTakesASemaphore(QSemaphore &semaphore)
{
    semaphore.acquire();
}

void FixtureSleeps()
{
    // sleep_for is inline as well and shows up as nanosleep, while QThread::msleep keeps a symbol
    // of its own.
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    QThread::msleep(10);
}

bool FixtureWaitsForAChild(QProcess &process)
{
    return process.waitForFinished(100);
}

bool FixtureWaitsOnAPosixCondition(pthread_cond_t *condition, pthread_mutex_t *mutex, pthread_t thread)
{
    timespec until{};
    clock_gettime(CLOCK_REALTIME, &until);
    // The deadline is an absolute time, so one second is added to the present reading of the
    // clock.
    until.tv_sec += 1;
    const bool timed = pthread_cond_timedwait(condition, mutex, &until) == 0;
    const bool waited = pthread_cond_wait(condition, mutex) == 0;
    return timed && waited && pthread_join(thread, nullptr) == 0;
}

bool FixtureTakesAPosixSemaphore(sem_t *semaphore)
{
    timespec until{};
    clock_gettime(CLOCK_REALTIME, &until);
    until.tv_sec += 1;
    return sem_wait(semaphore) == 0 && sem_timedwait(semaphore, &until) == 0
           && sem_clockwait(semaphore, CLOCK_MONOTONIC, &until) == 0;
}

bool FixtureTriesASemaphoreForAWhile(QSemaphore &semaphore)
{
    // The second argument selects the overload that can block for up to 100 ms. The form with a
    // count alone returns at once and is not on the wall's list.
    return semaphore.tryAcquire(1, 100);
}

void FixtureSleepsInEveryWay()
{
    const timespec pause{0, 1000000};
    clock_nanosleep(CLOCK_MONOTONIC, 0, &pause, nullptr);
    usleep(1000);
    sleep(1);
    QThread::sleep(1);
    QThread::usleep(1000);
}

bool FixtureWaitsForAPool(QThreadPool &pool)
{
    return pool.waitForDone(100);
}

void FixtureWaitsForAFuture(QFuture<void> &future)
{
    // QFuture forwards this call inline, so the symbol needed is that of QFutureInterfaceBase.
    future.waitForFinished();
}

bool FixtureWaitsForSockets()
{
    QLocalSocket local;
    QTcpSocket tcp;
    // QBuffer has no waitForReadyRead of its own, so its call is the one that brings in the
    // QIODevice symbol. The QTcpSocket call likewise resolves to QAbstractSocket.
    QBuffer buffer;
    return local.waitForConnected(100) && tcp.waitForConnected(100) && buffer.waitForReadyRead(100);
}
