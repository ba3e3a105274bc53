#include <QtTest>

#include "common/QvzWorkerCall.h"
#include "common/QvzWorkerThread.h"
#include "support/OnWorker.h"
#include "support/ProgramEnd.h"

#include <QPointer>
#include <QSemaphore>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace {

// Longer than any test runs: a sleep that ends did not wait it out.
constexpr int kForever = 3600 * 1000;

// The hang window: on the busiest machine an end that comes at all comes well within it.
constexpr int kHangMs = 30000;

// The window's thread ends a worker only without waiting (a bound of 0); a bounded
// stop is made by a worker (the registry's update thread stops its readers of found
// switches so, and starts them again on its next pass) or at the program's end. The
// test's main thread is the window's thread: a worker's bounded stop is made on a worker.
bool StopAndWaitOnWorker(CQvzWorkerThread &worker, unsigned long ms)
{
    return QvzOnWorker([&worker, ms] { return worker.StopAndWait(ms); });
}

// Sleeps once (or, with `loop`, until stopped) and says how each sleep ended.
class CSleeper : public CQvzWorkerThread
{
public:
    CSleeper(int ms, ESleepEnd end, bool loop = false) : m_ms(ms), m_end(end), m_loop(loop) {}

    std::atomic<int> runs{0};
    std::atomic<bool> asleep{false};
    std::atomic<int> lastResult{-1}; // SleepFor's answer: 1 true, 0 false

protected:
    void run() override
    {
        ++runs;
        do {
            asleep = true;
            lastResult = SleepFor(m_ms, m_end) ? 1 : 0;
            asleep = false;
        } while (m_loop && !IsStopRequested());
    }

private:
    const int m_ms;
    const ESleepEnd m_end;
    const bool m_loop;
};

// Ignores the stop request: ends only when the test lets it (or after a minute, so
// a fault shows as a slow failure rather than a hang).
class CStubborn : public CQvzWorkerThread
{
public:
    QSemaphore entered;
    QSemaphore go;

protected:
    void run() override
    {
        entered.release();
        go.tryAcquire(1, 60000);
    }
};

} // namespace

class TestCommonWorker : public QObject
{
    Q_OBJECT

private slots:
    void sleepEnds_data();
    void sleepEnds();
    void wakeDoesNotEndAStopOnlySleep();
    void restartRunsTheBodyAgain();
    void stopOfAThreadAtRestDoesNotCutItsNextStart();
    void retire_data();
    void retire();
    void finishedWorkerIsDeletedOnlyWhenNotRunning();
    void callWorkerStopIsItsOwners();
    void callWorkerRestartsOnItsThread();
};

void TestCommonWorker::sleepEnds_data()
{
    QTest::addColumn<bool>("stop");    // else Wake()
    QTest::addColumn<bool>("early");   // asked before the thread sleeps
    QTest::addColumn<bool>("stopOnly");
    QTest::addColumn<int>("result");   // SleepFor's answer
    QTest::newRow("stop ends a sleep") << true << false << false << 0;
    QTest::newRow("stop ends a stop-only sleep") << true << false << true << 0;
    QTest::newRow("stop asked before the sleep") << true << true << false << 0;
    QTest::newRow("wake ends a sleep") << false << false << false << 1;
    QTest::newRow("wake asked before the sleep is not lost") << false << true << false << 1;
}

// A stop (or a wake) ends an hour's sleep: within the hang window, not by speed.
void TestCommonWorker::sleepEnds()
{
    QFETCH(bool, stop);
    QFETCH(bool, early);
    QFETCH(bool, stopOnly);
    QFETCH(int, result);
    CSleeper worker(kForever, stopOnly ? CQvzWorkerThread::StopOnly : CQvzWorkerThread::StopOrWake);
    if (early) {
        if (stop)
            worker.RequestStop();
        else
            worker.Wake();
    }
    worker.start();
    QTRY_VERIFY_WITH_TIMEOUT(worker.asleep || worker.isFinished(), kHangMs);
    if (!early) {
        if (stop)
            worker.RequestStop();
        else
            worker.Wake();
    }
    QVERIFY2(worker.wait(kHangMs), "the sleep waited out its time");
    QCOMPARE(worker.lastResult.load(), result);
}

void TestCommonWorker::wakeDoesNotEndAStopOnlySleep()
{
    CSleeper worker(kForever, CQvzWorkerThread::StopOnly);
    worker.start();
    QTRY_VERIFY_WITH_TIMEOUT(worker.asleep, kHangMs);
    worker.Wake();
    // Still asleep a while later; however busy the machine, a wrong end would show.
    QVERIFY(!worker.wait(300));
    worker.RequestStop();
    QVERIFY(worker.wait(kHangMs));
    QCOMPARE(worker.lastResult.load(), 0);
}

void TestCommonWorker::restartRunsTheBodyAgain()
{
    CSleeper worker(kForever, CQvzWorkerThread::StopOrWake, true);
    QVERIFY(worker.Restart());
    QTRY_VERIFY_WITH_TIMEOUT(worker.asleep, kHangMs);
    QVERIFY(!worker.Restart()); // still running: nothing changes
    QCOMPARE(worker.runs.load(), 1);
    QVERIFY(StopAndWaitOnWorker(worker, kHangMs));
    QVERIFY(worker.IsStopRequested());

    // The old stop request is cleared: the body runs and sleeps again.
    QVERIFY(worker.Restart());
    QTRY_COMPARE_WITH_TIMEOUT(worker.runs.load(), 2, kHangMs);
    QTRY_VERIFY_WITH_TIMEOUT(worker.asleep, kHangMs);
    QVERIFY(!worker.wait(100));
    QVERIFY(StopAndWaitOnWorker(worker, kHangMs));
}

// A stop asked of a thread that does not run must not end its next run at once.
void TestCommonWorker::stopOfAThreadAtRestDoesNotCutItsNextStart()
{
    CSleeper worker(kForever, CQvzWorkerThread::StopOrWake, true);
    QCOMPARE(worker.StopRequest(), 0);
    QVERIFY(!worker.IsStopRequested());
    worker.start();
    QTRY_VERIFY_WITH_TIMEOUT(worker.asleep, kHangMs);
    QVERIFY(!worker.wait(100));
    QVERIFY(StopAndWaitOnWorker(worker, kHangMs));
}

void TestCommonWorker::retire_data()
{
    QTest::addColumn<bool>("obeys"); // the worker ends on a stop request
    QTest::addColumn<bool>("started");
    QTest::newRow("a running worker that stops") << true << true;
    QTest::newRow("a worker never started") << true << false;
    QTest::newRow("a worker that ignores the stop") << false << true;
}

// The owner's end: bounded, and a worker still running is never deleted under
// itself; it goes once it has finished (ASan would see a use after free).
void TestCommonWorker::retire()
{
    QFETCH(bool, obeys);
    QFETCH(bool, started);
    CStubborn *stubborn = nullptr;
    CQvzWorkerThread *worker = nullptr;
    if (obeys) {
        worker = new CSleeper(kForever, CQvzWorkerThread::StopOrWake, true);
    } else {
        stubborn = new CStubborn;
        worker = stubborn;
    }
    QPointer<CQvzWorkerThread> watched(worker);
    if (started) {
        worker->start();
        if (stubborn)
            QVERIFY(stubborn->entered.tryAcquire(1, kHangMs));
    }
    int leftCalls = 0;
    const int leftBefore = CQvzWorkerThread::LeftToFinish();
    const unsigned long boundMs = obeys ? kHangMs : 50;
    QElapsedTimer clock;
    clock.start();
    bool ended = false;
    {
        // A bounded retire is the owner's end at the program's end (the window's
        // destructor retires its own workers so, a worker it leaves being told first).
        const CQvzProgramEnd end;
        ended = QvzRetireWorker(worker, boundMs, [&leftCalls](CQvzWorkerThread *) { ++leftCalls; });
    }
    QVERIFY2(clock.elapsed() < kHangMs, "the retire did not keep to its bound");
    QVERIFY(worker == nullptr);
    QCOMPARE(ended, obeys);
    QCOMPARE(leftCalls, obeys ? 0 : 1);
    if (obeys) {
        QVERIFY(watched.isNull()); // deleted at once
        QCOMPARE(CQvzWorkerThread::LeftToFinish(), leftBefore);
        return;
    }
    QVERIFY(!watched.isNull());
    QVERIFY(watched->isRunning());
    // What it reaches must outlive it: it is counted until it is gone.
    QCOMPARE(CQvzWorkerThread::LeftToFinish(), leftBefore + 1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!watched.isNull()); // nothing deletes it while it runs
    stubborn->go.release();
    QTRY_VERIFY_WITH_TIMEOUT(watched.isNull(), kHangMs);
    QCOMPARE(CQvzWorkerThread::LeftToFinish(), leftBefore);
}

void TestCommonWorker::finishedWorkerIsDeletedOnlyWhenNotRunning()
{
    auto *stubborn = new CStubborn;
    QPointer<CQvzWorkerThread> watched(stubborn);
    CStubborn *held = stubborn;
    stubborn->start();
    QVERIFY(stubborn->entered.tryAcquire(1, kHangMs));
    QVERIFY(!QvzDeleteFinishedWorker(held));
    QVERIFY(held == stubborn);
    stubborn->go.release();
    QTRY_VERIFY_WITH_TIMEOUT(QvzDeleteFinishedWorker(held), kHangMs);
    QVERIFY(held == nullptr);
    QVERIFY(watched.isNull());
}

// A loop of an owner's that waits on the owner's own condition: the worker's stop
// request reaches it through the owner's stop, asked only of a running worker.
void TestCommonWorker::callWorkerStopIsItsOwners()
{
    std::mutex lock;
    std::condition_variable cond;
    bool ownerStop = false; // under lock
    std::atomic<int> ownerStops{0};
    std::atomic<bool> waiting{false};
    CQvzCallWorker worker(
        [&](CQvzCallWorker &) {
            std::unique_lock<std::mutex> held(lock);
            waiting = true;
            cond.wait_for(held, std::chrono::milliseconds(kForever), [&] { return ownerStop; });
        },
        [&] {
            ++ownerStops;
            std::lock_guard<std::mutex> held(lock);
            ownerStop = true;
            cond.notify_all();
        });
    QCOMPARE(worker.StopRequest(), 0);
    QCOMPARE(ownerStops.load(), 0); // at rest: nothing to stop
    QVERIFY(!worker.HasStarted());
    QVERIFY(worker.Restart());
    QTRY_VERIFY_WITH_TIMEOUT(waiting.load(), kHangMs);
    QVERIFY2(StopAndWaitOnWorker(worker, kHangMs), "the owner's loop did not end");
    QCOMPARE(ownerStops.load(), 1);
    QVERIFY(worker.HasStarted()); // ended, as a thread not yet joined is started
}

// The body runs on the worker's own thread, each start anew, and sleeps on it.
void TestCommonWorker::callWorkerRestartsOnItsThread()
{
    std::atomic<int> runs{0};
    std::atomic<int> onItsThread{0};
    std::atomic<int> sleepResult{-1};
    CQvzCallWorker worker([&](CQvzCallWorker &self) {
        ++runs;
        if (self.IsCurrentThread())
            ++onItsThread;
        sleepResult = self.SleepFor(kForever, CQvzWorkerThread::StopOnly) ? 1 : 0;
    });
    QVERIFY(!worker.IsCurrentThread());
    for (int pass = 1; pass <= 2; ++pass) {
        QVERIFY(worker.Restart());
        QVERIFY(!worker.Restart()); // running: no second thread
        QTRY_COMPARE_WITH_TIMEOUT(runs.load(), pass, kHangMs);
        QVERIFY2(StopAndWaitOnWorker(worker, kHangMs), "the stop did not end the sleep");
        QCOMPARE(sleepResult.load(), 0);
    }
    QCOMPARE(onItsThread.load(), 2);
}

QTEST_GUILESS_MAIN(TestCommonWorker)
#include "tst_common_worker.moc"
