// The window's thread never waits: a bounded wait of ours made there is reported (and
// nowhere else, nor during the program's end), and a request sender is ended or
// cancelled without waiting for its worker, the request in flight sending nothing more.

#include <QtTest>

#include "common/QvzCancelScope.h"
#include "common/QvzRequestSender.h"
#include "common/QvzWindowWait.h"
#include "common/QvzWorkerPool.h"
#include "common/QvzWorkerThread.h"
#include "support/WindowGap.h"

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

#include <cstdlib>
#include <cstring>

namespace {

// The hang window: a wait that ends at all ends well within it on the busiest machine.
constexpr int kHangMs = 30000;

// Runs until it is stopped (as a thread of its own or a pooled pass), or for `ms`.
// One that ends at once has ended before its stop returns: the quickest answer a
// worker can give, which a stop must still report as a wait.
class CBusyWorker : public CQvzWorkerThread
{
public:
    explicit CBusyWorker(int ms = kHangMs, bool endsAtOnce = false) : m_ms(ms), m_endsAtOnce(endsAtOnce) {}
    std::atomic<bool> running{false};

    int StopRequest() override
    {
        CQvzWorkerThread::StopRequest();
        QDeadlineTimer hang(kHangMs);
        while (m_endsAtOnce && IsBusy() && !hang.hasExpired())
            std::this_thread::yield();
        return 0;
    }

protected:
    void run() override
    {
        running = true;
        SleepFor(m_ms, StopOnly);
    }

private:
    const int m_ms;
    const bool m_endsAtOnce;
};

// A silent switch's request as the request engine sends it: before every attempt it
// asks the cancel flag; each attempt waits its time-out for an answer that never comes,
// or until the test lets it end (release), so what it checks meanwhile is not a race
// against the attempt's time.
struct StSilentRequest {
    std::atomic<int> attempts{0};
    std::atomic<bool> ended{false};
    QSemaphore release;
    quint32 Run(int maxAttempts, int attemptMs)
    {
        for (int i = 0; i < maxAttempts; ++i) {
            if (CQvzCancelScope::Cancelled())
                break;
            ++attempts;
            (void)release.tryAcquire(1, attemptMs);
        }
        ended = true;
        return 0x50000002;
    }
};

} // namespace

class TestCommonWindowWait : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void programEndsWithinItsBound();
    void waitsAreReportedOnTheWindowThreadOnly_data();
    void waitsAreReportedOnTheWindowThreadOnly();
    void senderEndsWithoutWaiting_data();
    void senderEndsWithoutWaiting();
    void cancelledRequestSendsNothingMore_data();
    void cancelledRequestSendsNothingMore();
    void cancelSaysWhetherARequestHadGoneOut();
    void cancelScopesNestAndEnd();
};

// A pool thread runs one pass after another: a scope that ended must leave the thread
// as it found it, or every later pass there reads the user's cancel of an earlier one.
void TestCommonWindowWait::cancelScopesNestAndEnd()
{
    std::atomic<bool> outerFlag{false};
    std::atomic<bool> innerFlag{true};
    QVERIFY(!CQvzCancelScope::Cancelled());
    {
        const CQvzCancelScope outer(&outerFlag);
        QVERIFY(!CQvzCancelScope::Cancelled());
        {
            const CQvzCancelScope inner(&innerFlag);
            QVERIFY(CQvzCancelScope::Cancelled()); // the innermost counts
        }
        QVERIFY2(!CQvzCancelScope::Cancelled(), "the outer scope was not restored when the inner one ended");
        outerFlag = true;
        QVERIFY(CQvzCancelScope::Cancelled());
    }
    QVERIFY2(!CQvzCancelScope::Cancelled(), "a cancel outlived its scope");

    // The same on a pooled pass: a cancelled one, then another on the only thread.
    struct StPass : CQvzWorkerThread {
        std::function<void()> body;
        void run() override { body(); }
    };
    std::atomic<int> readCancelled{-1};
    StPass cancelled;
    cancelled.body = [&innerFlag] {
        const CQvzCancelScope scope(&innerFlag);
        (void)CQvzCancelScope::Cancelled();
    };
    StPass later;
    later.body = [&readCancelled] { readCancelled = CQvzCancelScope::Cancelled() ? 1 : 0; };
    CQvzWorkerPool pool(1); // ends before the passes it runs
    QVERIFY(pool.Submit(&cancelled));
    QVERIFY(pool.Submit(&later));
    QTRY_VERIFY_WITH_TIMEOUT(readCancelled.load() >= 0, kHangMs);
    QCOMPARE(readCancelled.load(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(pool.BusyCount(), 0, kHangMs);
}

void TestCommonWindowWait::cleanup()
{
    QvzWindowWait::SetProgramEnding(false);
    // What a test left running ends before the next one counts.
    QTRY_COMPARE_WITH_TIMEOUT(CQvzWorkerPool::Shared().BusyCount(), 0, kHangMs);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TestCommonWindowWait::waitsAreReportedOnTheWindowThreadOnly_data()
{
    QTest::addColumn<QString>("worker"); // "thread", "pooled", "at rest", "pool end"
    QTest::addColumn<bool>("fromWorkerThread");
    QTest::addColumn<bool>("ending");
    QTest::addColumn<bool>("endsAtOnce"); // the worker has ended before its stop returns
    QTest::addColumn<int>("reported");
    QTest::newRow("bounded stop of a running thread") << "thread" << false << false << false << 1;
    QTest::newRow("bounded stop of a running pooled pass") << "pooled" << false << false << false << 1;
    QTest::newRow("bounded stop of a thread that ends at once") << "thread" << false << false << true << 1;
    QTest::newRow("bounded stop of a pooled pass that ends at once") << "pooled" << false << false << true << 1;
    QTest::newRow("a pool's end waits for its running pass") << "pool end" << false << false << false << 1;
    QTest::newRow("a worker at rest is no wait") << "at rest" << false << false << false << 0;
    QTest::newRow("made on a worker's thread") << "thread" << true << false << false << 0;
    QTest::newRow("made during the program's end") << "pooled" << false << true << false << 0;
}

void TestCommonWindowWait::waitsAreReportedOnTheWindowThreadOnly()
{
    QFETCH(QString, worker);
    QFETCH(bool, fromWorkerThread);
    QFETCH(bool, ending);
    QFETCH(bool, endsAtOnce);
    QFETCH(int, reported);
    QvzWindowWait::SetProgramEnding(ending);
    if (reported)
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("^") + QLatin1String(QvzWindowWait::kReportPrefix)));
    const int before = QvzWindowWait::ReportCount();

    if (worker == QLatin1String("pool end")) {
        auto pool = std::make_unique<CQvzWorkerPool>(1);
        CBusyWorker pass(3000);
        QVERIFY(pass.StartInPool(CQvzWorkerPool::Back, 0, pool.get()));
        QTRY_VERIFY_WITH_TIMEOUT(pass.running.load(), kHangMs);
        pool.reset();
    } else {
        CBusyWorker busy(kHangMs, endsAtOnce);
        if (worker == QLatin1String("thread"))
            busy.start();
        else if (worker == QLatin1String("pooled"))
            QVERIFY(busy.StartInPool());
        if (worker != QLatin1String("at rest"))
            QTRY_VERIFY_WITH_TIMEOUT(busy.running.load(), kHangMs);
        bool stopped = false;
        if (fromWorkerThread) {
            std::thread other([&] { stopped = busy.StopAndWait(kHangMs); });
            other.join();
        } else {
            stopped = busy.StopAndWait(kHangMs);
        }
        QVERIFY(stopped);
    }
    QCOMPARE(QvzWindowWait::ReportCount() - before, reported);
}

void TestCommonWindowWait::senderEndsWithoutWaiting_data()
{
    QTest::addColumn<bool>("destroyed"); // else cancelled
    QTest::newRow("sender destroyed with a request out") << true;
    QTest::newRow("sender cancelled with a request out") << false;
}

// A dialog taken down while its request waits on a silent switch: the window's thread
// goes on at once (its loop keeps turning), waits for nothing, and the answer that
// comes goes to nobody.
void TestCommonWindowWait::senderEndsWithoutWaiting()
{
    QFETCH(bool, destroyed);
    const auto request = std::make_shared<StSilentRequest>();
    const auto answered = std::make_shared<std::atomic<bool>>(false);
    auto sender = std::make_unique<CQvzRequestSender>();
    // Attempts that last until the test lets them end: a sender that waited would wait
    // its whole bound.
    sender->Send([request] { return request->Run(2, kHangMs); }, [answered](quint32) { *answered = true; });
    QTRY_VERIFY_WITH_TIMEOUT(request->attempts.load() == 1, kHangMs);

    CWindowGap gap;
    const int reports = QvzWindowWait::ReportCount();
    gap.Restart();
    if (destroyed)
        sender.reset();
    else
        sender->Cancel();
    {
        // The loop turns on for a while, waiting in its own idle wait only: a sleep of
        // the test's here, drawn out on a loaded machine, would be taken for the window's.
        QEventLoop loop;
        QTimer::singleShot(50, &loop, &QEventLoop::quit);
        loop.exec();
    }
    const QStringList heldUp = gap.HeldUp();
    QVERIFY2(heldUp.isEmpty(), qPrintable(heldUp.join(QStringLiteral("; "))));
    QCOMPARE(QvzWindowWait::ReportCount(), reports);
    QVERIFY(!request->ended.load());
    request->release.release(2);
    QTRY_VERIFY_WITH_TIMEOUT(request->ended.load(), kHangMs);
    QTRY_COMPARE_WITH_TIMEOUT(CQvzWorkerPool::Shared().BusyCount(), 0, kHangMs);
    QCoreApplication::sendPostedEvents();
    QVERIFY(!answered->load());
    if (sender)
        QCOMPARE(sender->Pending(), 0);
}

void TestCommonWindowWait::cancelledRequestSendsNothingMore_data()
{
    QTest::addColumn<bool>("destroyed");
    QTest::addColumn<int>("cancelAfterMs"); // into the first attempt's wait
    QTest::newRow("cancelled at once") << false << 0;
    QTest::newRow("cancelled late in the attempt") << false << 250;
    QTest::newRow("destroyed at once") << true << 0;
    QTest::newRow("destroyed late in the attempt") << true << 250;
}

// The request in flight asks the cancel flag before each attempt: once the user
// cancelled, no further attempt goes out, and a request queued behind it never runs.
void TestCommonWindowWait::cancelledRequestSendsNothingMore()
{
    QFETCH(bool, destroyed);
    QFETCH(int, cancelAfterMs);
    const auto request = std::make_shared<StSilentRequest>();
    const auto queuedRan = std::make_shared<std::atomic<bool>>(false);
    auto sender = std::make_unique<CQvzRequestSender>();
    sender->Send([request] { return request->Run(5, 300); }, [](quint32) {});
    sender->Send([queuedRan] { *queuedRan = true; return quint32(0); }, [](quint32) {});
    // Under way: a loaded machine may look only after the first attempt has passed.
    QTRY_VERIFY_WITH_TIMEOUT(request->attempts.load() >= 1, kHangMs);
    if (cancelAfterMs)
        QTest::qWait(cancelAfterMs);
    // Counted at the cancel, not guessed from the time: on a loaded machine the wait
    // above may outlast an attempt or two.
    const int sentBeforeCancel = request->attempts.load();
    if (destroyed)
        sender.reset();
    else
        QVERIFY(sender->Cancel());
    QTRY_VERIFY_WITH_TIMEOUT(request->ended.load(), kHangMs);
    QTRY_COMPARE_WITH_TIMEOUT(CQvzWorkerPool::Shared().BusyCount(), 0, kHangMs);
    // One attempt may have asked the flag just before the cancel and gone out after it.
    QVERIFY2(request->attempts.load() <= sentBeforeCancel + 1,
             qPrintable(QStringLiteral("%1 attempts went out after the cancel")
                            .arg(request->attempts.load() - sentBeforeCancel)));
    QVERIFY(!queuedRan->load());
}

// Nothing sent, or every answer in: a cancel has nothing that may have reached the switch.
void TestCommonWindowWait::cancelSaysWhetherARequestHadGoneOut()
{
    CQvzRequestSender sender;
    QVERIFY(!sender.Cancel());
    bool answered = false;
    sender.Send([] { return quint32(0); }, [&answered](quint32) { answered = true; });
    QTRY_VERIFY_WITH_TIMEOUT(answered, kHangMs);
    QVERIFY(!sender.Cancel());
    // A Send after a cancel starts afresh.
    answered = false;
    sender.Send([] { return quint32(7); }, [&answered](quint32 result) { answered = result == 7; });
    QTRY_VERIFY_WITH_TIMEOUT(answered, kHangMs);
}

// Once its end has begun, the program ends within the bound even though a thread of
// it never returns; its waits are no longer reported.
void TestCommonWindowWait::programEndsWithinItsBound()
{
    // Run as a program of its own (this one, started again): a fork of the test beside
    // QtTest's watchdog thread could copy a lock that thread holds into a child that
    // then waits on it for ever.
    constexpr int kBoundMs = 300;
    QElapsedTimer clock;
    clock.start();
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--end-within"), QString::number(kBoundMs)});
    QVERIFY2(child.waitForStarted(kHangMs), qPrintable(child.errorString()));
    if (!child.waitForFinished(kHangMs)) {
        child.kill();
        child.waitForFinished(kHangMs);
        QFAIL("the program did not end within the hang window after its end began");
    }
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 0);
    QVERIFY(clock.elapsed() >= kBoundMs);
}

namespace {
// The child of programEndsWithinItsBound: its end begins, and a worker that never ends
// holds the thread that would end the program.
int EndWithinChild(int boundMs)
{
    QvzWindowWait::EndProgramWithin(boundMs);
    if (!QvzWindowWait::ProgramEnding())
        return 3;
    std::this_thread::sleep_for(std::chrono::hours(1));
    return 2;
}
} // namespace

int main(int argc, char **argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--end-within") == 0)
        return EndWithinChild(std::atoi(argv[2]));
    QCoreApplication app(argc, argv);
    TestCommonWindowWait test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_common_windowwait.moc"
