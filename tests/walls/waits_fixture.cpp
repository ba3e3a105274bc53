// Waits as callers spell them, none of them told to the window-wait reporter: the
// waits wall must find each by what it calls. Compiled, never linked or run.

#include <QMutex>
#include <QProcess>
#include <QSemaphore>
#include <QThread>
#include <QWaitCondition>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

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
    condition.wait(lock, [&ready] { return ready; });
}

bool FixtureWaitsOnAConditionForAWhile(std::condition_variable &condition, std::mutex &mutex, bool &ready)
{
    std::unique_lock<std::mutex> lock(mutex);
    return condition.wait_for(lock, std::chrono::milliseconds(100), [&ready] { return ready; });
}

void FixtureWaitsOnAQtCondition(QWaitCondition &condition, QMutex &mutex)
{
    mutex.lock();
    condition.wait(&mutex, 100);
    mutex.unlock();
}

void FixtureTakesASemaphore(QSemaphore &semaphore)
{
    semaphore.acquire();
}

void FixtureSleeps()
{
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    QThread::msleep(10);
}

bool FixtureWaitsForAChild(QProcess &process)
{
    return process.waitForFinished(100);
}
