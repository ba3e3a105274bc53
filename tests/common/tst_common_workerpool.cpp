#include <QtTest>

#include "common/QvzTiming.h"
#include "common/QvzWorkerPool.h"
#include "common/QvzWorkerThread.h"
#include "support/ProgramEnd.h"

#include <QPointer>
#include <QSemaphore>

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

namespace {

// The hang window: on the busiest machine an end that comes at all comes well within it.
constexpr int kHangMs = 30000;
// Longer than any test runs: a pass delayed this long must never come due in a test.
constexpr int kNever = 3600 * 1000;

// What the passes of one test did: who ran in which order, and how many ran at once.
struct CRecord {
    std::mutex lock;
    QStringList order;
    int running = 0;
    int most = 0;
    std::atomic<int> passes{0};
};

// One pass: records itself, then (with a gate) waits until the test opens it.
class CJob : public CQvzWorkerThread
{
public:
    CJob(CRecord *record, const QString &name, QSemaphore *gate = nullptr)
        : m_record(record), m_name(name), m_gate(gate)
    {
    }

    std::atomic<int> runs{0};
    std::atomic<bool> held{false};
    mutable std::atomic<int> heldAsks{0};
    bool IsHeld() const override
    {
        ++heldAsks;
        return held.load();
    }

protected:
    void run() override
    {
        ++runs;
        {
            std::lock_guard<std::mutex> lock(m_record->lock);
            m_record->order << m_name;
            m_record->most = qMax(m_record->most, ++m_record->running);
        }
        if (m_gate)
            m_gate->tryAcquire(1, kHangMs);
        {
            std::lock_guard<std::mutex> lock(m_record->lock);
            --m_record->running;
        }
        ++m_record->passes;
    }

private:
    CRecord *m_record;
    const QString m_name;
    QSemaphore *m_gate;
};

// A reaper's stand-in: sleeps until woken, and counts the wakes.
class CListener : public CQvzWorkerThread
{
public:
    std::atomic<int> wakes{0};

protected:
    void run() override
    {
        while (SleepUntilWoken())
            ++wakes;
    }
};

} // namespace

class TestCommonWorkerPool : public QObject
{
    Q_OBJECT

private slots:
    void runsNoMoreThanItsBound_data();
    void runsNoMoreThanItsBound();
    void queueOrder_data();
    void queueOrder();
    void stoppedQueuedPassEndsWithoutRunning_data();
    void stoppedQueuedPassEndsWithoutRunning();
    void startDuringAPassFollowsIt();
    void workerIsDeletedOnlyAfterItsPassEnded();
    void heldPassWaitsInThePool();
    void parkedPassesWaitForTheRelease();
    void listenersAreWokenWhenAWorkerEnds();
};

void TestCommonWorkerPool::runsNoMoreThanItsBound_data()
{
    QTest::addColumn<int>("bound");
    QTest::addColumn<int>("jobs");
    QTest::newRow("one at a time") << 1 << 8;
    QTest::newRow("fewer jobs than the bound") << 4 << 3;
    QTest::newRow("many jobs, a few threads") << 4 << 64;
    QTest::newRow("thousands of jobs") << CQvzWorkerPool::kDefaultMaxRunning << 3000;
}

// The first `bound` passes hold their threads until the gate opens: the others
// wait queued, none starts early, and all run once the gate opens.
void TestCommonWorkerPool::runsNoMoreThanItsBound()
{
    QFETCH(int, bound);
    QFETCH(int, jobs);
    CRecord record;
    QSemaphore gate;
    CQvzWorkerPool pool(bound);
    std::vector<std::unique_ptr<CJob>> workers;
    for (int i = 0; i < jobs; ++i) {
        workers.emplace_back(new CJob(&record, QString::number(i), &gate));
        QVERIFY(workers.back()->StartInPool(CQvzWorkerPool::Back, 0, &pool));
    }
    const int first = qMin(bound, jobs);
    QTRY_COMPARE_WITH_TIMEOUT(pool.RunningCount(), first, kHangMs);
    QCOMPARE(pool.PendingCount(), jobs - first);
    // A pass counts as running once a thread has taken it; it records itself when its
    // run begins, which a busy machine may put off.
    const auto started = [&record] {
        std::lock_guard<std::mutex> lock(record.lock);
        return record.order.size();
    };
    QTRY_COMPARE_WITH_TIMEOUT(started(), first, kHangMs);
    QVERIFY(pool.ThreadCount() <= bound);
    for (const auto &worker : workers)
        QVERIFY(worker->IsBusy());

    gate.release(jobs);
    QTRY_COMPARE_WITH_TIMEOUT(record.passes.load(), jobs, kHangMs);
    QTRY_COMPARE_WITH_TIMEOUT(pool.RunningCount(), 0, kHangMs);
    for (const auto &worker : workers) {
        QTRY_VERIFY_WITH_TIMEOUT(!worker->IsBusy(), kHangMs);
        QCOMPARE(worker->runs.load(), 1);
    }
    QVERIFY(record.most <= bound);
    QVERIFY(pool.ThreadCount() <= bound);
    QCOMPARE(pool.PendingCount(), 0);
}

void TestCommonWorkerPool::queueOrder_data()
{
    // Queued behind a pass that holds the only thread: "+" marks a forced (front) start.
    QTest::addColumn<QStringList>("starts");
    QTest::addColumn<QStringList>("order");
    QTest::newRow("in the order asked") << QStringList{"a", "b", "c"} << QStringList{"a", "b", "c"};
    QTest::newRow("a forced one runs next") << QStringList{"a", "b", "+c"} << QStringList{"c", "a", "b"};
    QTest::newRow("the last forced runs first") << QStringList{"+a", "b", "+c"} << QStringList{"c", "a", "b"};
}

void TestCommonWorkerPool::queueOrder()
{
    QFETCH(QStringList, starts);
    QFETCH(QStringList, order);
    CRecord record;
    QSemaphore gate;
    CQvzWorkerPool pool(1);
    CJob blocker(&record, QStringLiteral("blocker"), &gate);
    QVERIFY(blocker.StartInPool(CQvzWorkerPool::Back, 0, &pool));
    QTRY_COMPARE_WITH_TIMEOUT(pool.RunningCount(), 1, kHangMs);
    std::vector<std::unique_ptr<CJob>> workers;
    for (QString name : starts) {
        const bool forced = name.startsWith(QLatin1Char('+'));
        name.remove(QLatin1Char('+'));
        workers.emplace_back(new CJob(&record, name));
        QVERIFY(workers.back()->StartInPool(forced ? CQvzWorkerPool::Front : CQvzWorkerPool::Back, 0, &pool));
    }
    gate.release();
    QTRY_COMPARE_WITH_TIMEOUT(record.passes.load(), starts.size() + 1, kHangMs);
    // A pass counts itself before it returns: its workers go only once it has ended,
    // as an owner deletes only workers at rest.
    QTRY_COMPARE_WITH_TIMEOUT(pool.BusyCount(), 0, kHangMs);
    std::lock_guard<std::mutex> lock(record.lock);
    QCOMPARE(record.order, QStringList{"blocker"} + order);
}

void TestCommonWorkerPool::stoppedQueuedPassEndsWithoutRunning_data()
{
    QTest::addColumn<int>("delayMs"); // the queued pass waits for its delay, or is ready
    QTest::addColumn<bool>("retire"); // the owner's bounded end, else a plain stop request
    QTest::newRow("ready, stopped") << 0 << false;
    QTest::newRow("ready, retired") << 0 << true;
    QTest::newRow("waiting its delay, stopped") << kNever << false;
    QTest::newRow("waiting its delay, retired") << kNever << true;
}

// A stopped switch's job: the stop ends it at once (no wait for a thread, nothing
// left queued), its run is never called, and the passes behind it still run.
void TestCommonWorkerPool::stoppedQueuedPassEndsWithoutRunning()
{
    QFETCH(int, delayMs);
    QFETCH(bool, retire);
    CRecord record;
    QSemaphore gate;
    CQvzWorkerPool pool(1);
    CJob blocker(&record, QStringLiteral("blocker"), &gate);
    QVERIFY(blocker.StartInPool(CQvzWorkerPool::Back, 0, &pool));
    QTRY_COMPARE_WITH_TIMEOUT(pool.RunningCount(), 1, kHangMs);
    auto *stopped = new CJob(&record, QStringLiteral("stopped"));
    QPointer<CQvzWorkerThread> watched(stopped);
    CJob after(&record, QStringLiteral("after"));
    QVERIFY(stopped->StartInPool(CQvzWorkerPool::Back, delayMs, &pool));
    QVERIFY(after.StartInPool(CQvzWorkerPool::Back, 0, &pool));
    QCOMPARE(pool.PendingCount(), 2);

    if (retire) {
        CJob *held = stopped;
        QVERIFY(QvzRetireWorker(held, kHangMs)); // ended at once, so deleted at once
        QVERIFY(watched.isNull());
    } else {
        QCOMPARE(stopped->StopRequest(), 0);
        QVERIFY(!stopped->IsBusy());
        QVERIFY(!stopped->IsStopRequested()); // as if its run had returned
        CJob *held = stopped;
        QVERIFY(QvzDeleteFinishedWorker(held));
    }
    QCOMPARE(pool.PendingCount(), 1);
    gate.release();
    QTRY_COMPARE_WITH_TIMEOUT(record.passes.load(), 2, kHangMs);
    QTRY_COMPARE_WITH_TIMEOUT(pool.RunningCount(), 0, kHangMs);
    std::lock_guard<std::mutex> lock(record.lock);
    QCOMPARE(record.order, (QStringList{"blocker", "after"}));
}

// A start asked while the worker's pass runs is not lost: a second pass follows.
// One more start while that second pass waits is served by it.
void TestCommonWorkerPool::startDuringAPassFollowsIt()
{
    CRecord record;
    QSemaphore gate;
    CQvzWorkerPool pool(2);
    CJob worker(&record, QStringLiteral("w"), &gate);
    QVERIFY(worker.StartInPool(CQvzWorkerPool::Back, 0, &pool));
    QTRY_COMPARE_WITH_TIMEOUT(worker.runs.load(), 1, kHangMs);
    QVERIFY(worker.StartInPool(CQvzWorkerPool::Back, 0, &pool));
    QVERIFY(!worker.StartInPool(CQvzWorkerPool::Back, 0, &pool));
    gate.release();
    QTRY_COMPARE_WITH_TIMEOUT(worker.runs.load(), 2, kHangMs);
    QVERIFY(worker.IsBusy());
    gate.release();
    QTRY_VERIFY_WITH_TIMEOUT(!worker.IsBusy(), kHangMs);
    QCOMPARE(worker.runs.load(), 2);
    QCOMPARE(record.most, 1); // never two passes of one worker at once
}

// The owner lets go of a worker whose pass runs: it is not deleted under its pass,
// and goes once the pass has returned (ASan would see a use after free).
void TestCommonWorkerPool::workerIsDeletedOnlyAfterItsPassEnded()
{
    CRecord record;
    QSemaphore gate;
    CQvzWorkerPool pool(1);
    auto *worker = new CJob(&record, QStringLiteral("w"), &gate);
    QPointer<CQvzWorkerThread> watched(worker);
    QVERIFY(worker->StartInPool(CQvzWorkerPool::Back, 0, &pool));
    QTRY_COMPARE_WITH_TIMEOUT(worker->runs.load(), 1, kHangMs);

    CJob *held = worker;
    QVERIFY(!QvzDeleteFinishedWorker(held));
    QVERIFY(held == worker);
    {
        // A bounded retire of a per-switch worker is its owner's end, made only at the
        // program's end (the network model's destructor retires its threads so).
        const CQvzProgramEnd end;
        QVERIFY(!QvzRetireWorker(held, 50)); // it ignores the stop: left to end
    }
    QVERIFY(held == nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!watched.isNull());
    gate.release();
    QTRY_VERIFY_WITH_TIMEOUT(watched.isNull(), kHangMs);
}

// A pass that is ready while its worker says it is held waits in the pool without
// a run, still stoppable; it runs once the hold ends.
void TestCommonWorkerPool::heldPassWaitsInThePool()
{
    CRecord record;
    CQvzWorkerPool pool(2);
    CJob worker(&record, QStringLiteral("w"));
    worker.held = true;
    QVERIFY(worker.StartInPool(CQvzWorkerPool::Back, 0, &pool));
    CJob other(&record, QStringLiteral("other"));
    QVERIFY(other.StartInPool(CQvzWorkerPool::Back, 0, &pool));
    QTRY_COMPARE_WITH_TIMEOUT(other.runs.load(), 1, kHangMs);
    QCOMPARE(worker.runs.load(), 0);
    QVERIFY(worker.IsBusy());
    worker.held = false;
    pool.ReleaseHeld();
    QTRY_COMPARE_WITH_TIMEOUT(worker.runs.load(), 1, kHangMs);

    CJob stopped(&record, QStringLiteral("stopped"));
    stopped.held = true;
    QVERIFY(stopped.StartInPool(CQvzWorkerPool::Back, 0, &pool));
    QCOMPARE(stopped.StopRequest(), 0);
    QVERIFY(!stopped.IsBusy());
    stopped.held = false;
    QTRY_COMPARE_WITH_TIMEOUT(pool.PendingCount(), 0, kHangMs);
    QCOMPARE(stopped.runs.load(), 0);
    // The workers go once their passes have ended, as an owner deletes only workers at rest.
    QTRY_COMPARE_WITH_TIMEOUT(pool.BusyCount(), 0, kHangMs);
}

// Held passes are parked, not looked at again each tick: the pool asks each once
// while it is held, however long the hold lasts (a slow machine only asks less
// within the wait). A release while still held parks them again; once the hold is
// lifted the release runs them in the order they were parked. Parked, a pass is
// still queued: a stop drops it, a further start (a force) is served by it.
void TestCommonWorkerPool::parkedPassesWaitForTheRelease()
{
    CRecord record;
    CQvzWorkerPool pool(1);
    CJob a(&record, QStringLiteral("a"));
    CJob b(&record, QStringLiteral("b"));
    CJob c(&record, QStringLiteral("c"));
    for (CJob *job : {&a, &b, &c}) {
        job->held = true;
        QVERIFY(job->StartInPool(CQvzWorkerPool::Back, 0, &pool));
    }
    QTRY_COMPARE_WITH_TIMEOUT(pool.HeldCount(), 3, kHangMs);
    QTest::qWait(30 * QvzTiming::Ms(QvzTiming::WorkerTick));
    for (CJob *job : {&a, &b, &c})
        QVERIFY2(job->heldAsks.load() == 1, qPrintable(QString::number(job->heldAsks.load())));
    QCOMPARE(pool.PendingCount(), 3);

    pool.ReleaseHeld();
    QTRY_COMPARE_WITH_TIMEOUT(c.heldAsks.load(), 2, kHangMs);
    QTRY_COMPARE_WITH_TIMEOUT(pool.HeldCount(), 3, kHangMs);
    QCOMPARE(record.passes.load(), 0);

    QVERIFY(!a.StartInPool(CQvzWorkerPool::Front, 0, &pool));
    QCOMPARE(b.StopRequest(), 0);
    QVERIFY(!b.IsBusy());
    QCOMPARE(pool.HeldCount(), 2);
    for (CJob *job : {&a, &b, &c})
        job->held = false;
    pool.ReleaseHeld();
    QTRY_COMPARE_WITH_TIMEOUT(pool.BusyCount(), 0, kHangMs);
    QCOMPARE(record.order, (QStringList{"a", "c"}));
    QCOMPARE(a.runs.load(), 1);
    QCOMPARE(b.runs.load(), 0);
}

// The reapers sleep until a worker ends: each end, a run's or a dropped pass's,
// wakes them, and nothing else does.
void TestCommonWorkerPool::listenersAreWokenWhenAWorkerEnds()
{
    CRecord record;
    QSemaphore gate;
    CQvzWorkerPool pool(1);
    CListener listener;
    listener.start();
    pool.AddEndListener(&listener);
    CJob blocker(&record, QStringLiteral("blocker"), &gate);
    CJob queued(&record, QStringLiteral("queued"));
    QVERIFY(blocker.StartInPool(CQvzWorkerPool::Back, 0, &pool));
    QVERIFY(queued.StartInPool(CQvzWorkerPool::Back, 0, &pool));
    QTRY_COMPARE_WITH_TIMEOUT(pool.RunningCount(), 1, kHangMs);
    QCOMPARE(listener.wakes.load(), 0); // a start wakes no reaper
    queued.StopRequest();
    QTRY_COMPARE_WITH_TIMEOUT(listener.wakes.load(), 1, kHangMs);
    gate.release();
    QTRY_COMPARE_WITH_TIMEOUT(listener.wakes.load(), 2, kHangMs);
    QTRY_VERIFY_WITH_TIMEOUT(!blocker.IsBusy(), kHangMs);
    pool.RemoveEndListener(&listener);
    CJob late(&record, QStringLiteral("late"));
    QVERIFY(late.StartInPool(CQvzWorkerPool::Back, 0, &pool));
    QTRY_VERIFY_WITH_TIMEOUT(!late.IsBusy(), kHangMs);
    QCOMPARE(listener.wakes.load(), 2);
    // The reaper is stopped with its owner, at the program's end.
    const CQvzProgramEnd end;
    QVERIFY(listener.StopAndWait(kHangMs));
}

QTEST_GUILESS_MAIN(TestCommonWorkerPool)
#include "tst_common_workerpool.moc"
