// The one ordered worker of the saves the window starts: saves run in the order given,
// one of a key still waiting gives its place to the newest, every asker is told the
// outcome on its own thread, and the end's flush waits for what is due within its bound.

#include "common/QvzSaveQueue.h"
#include "support/ProgramEnd.h"

#include <QtTest>

#include <condition_variable>
#include <mutex>

namespace {

std::mutex g_lock;
std::condition_variable g_changed;
bool g_holding = false; // under g_lock
QStringList g_ran;      // under g_lock

void Hold(const QString &key)
{
    std::unique_lock<std::mutex> lock(g_lock);
    g_ran.append(key);
    g_changed.notify_all();
    g_changed.wait_for(lock, std::chrono::seconds(60), [] { return !g_holding; });
}

void SetHolding(bool holding)
{
    std::lock_guard<std::mutex> lock(g_lock);
    g_holding = holding;
    g_changed.notify_all();
}

QStringList Ran()
{
    std::lock_guard<std::mutex> lock(g_lock);
    return g_ran;
}

} // namespace

class TestCommonSaveQueue : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        QTRY_VERIFY(CQvzSaveQueue::Shared().Idle());
        std::lock_guard<std::mutex> lock(g_lock);
        g_ran.clear();
    }
    void cleanup()
    {
        SetHolding(false);
        CQvzSaveQueue::SetSaveHook(nullptr);
    }
    void lastStateWinsInOrder();
    void flushWaitsForWhatIsDueWithinItsBound();
};

// Saves of two files given while one is held at work: each file's newest state is
// written once, in the order the files were first given; every asker is told, on its
// own thread, the outcome of the save that wrote its state; an asker gone is told nothing.
void TestCommonSaveQueue::lastStateWinsInOrder()
{
    CQvzSaveQueue &queue = CQvzSaveQueue::Shared();
    CQvzSaveQueue::SetSaveHook(Hold);
    SetHolding(true);
    QStringList written; // by the saves, on the worker: read once the queue is idle
    std::mutex writtenLock;
    const auto save = [&](const QString &state, bool ok) {
        return [&, state, ok](QString *error) {
            std::lock_guard<std::mutex> lock(writtenLock);
            written.append(state);
            if (!ok)
                *error = QStringLiteral("refused");
            return ok;
        };
    };
    QList<QPair<QString, bool>> told;
    QList<bool> onThisThread;
    QObject asker;
    const auto tell = [&](const QString &who) {
        return [&, who](bool saved, const QString &) {
            told.append(qMakePair(who, saved));
            onThisThread.append(QThread::currentThread() == asker.thread());
        };
    };
    queue.Post(QStringLiteral("a"), save(QStringLiteral("a1"), true), &asker, tell(QStringLiteral("a1")));
    QTRY_COMPARE_WITH_TIMEOUT(Ran().size(), 1, 30000);
    queue.Post(QStringLiteral("a"), save(QStringLiteral("a2"), true), &asker, tell(QStringLiteral("a2")));
    queue.Post(QStringLiteral("b"), save(QStringLiteral("b1"), false), &asker, tell(QStringLiteral("b1")));
    {
        QObject gone;
        queue.Post(QStringLiteral("a"), save(QStringLiteral("a3"), true), &gone, tell(QStringLiteral("gone")));
    }
    queue.Post(QStringLiteral("b"), save(QStringLiteral("b2"), true), &asker, tell(QStringLiteral("b2")));
    queue.Post(QStringLiteral("a"), save(QStringLiteral("a4"), true), &asker, tell(QStringLiteral("a4")));
    QVERIFY(!queue.Idle());
    SetHolding(false);
    QTRY_VERIFY_WITH_TIMEOUT(queue.Idle(), 30000);
    QTRY_COMPARE(told.size(), 5);
    QCOMPARE(Ran(), (QStringList{"a", "a", "b"}));
    {
        std::lock_guard<std::mutex> lock(writtenLock);
        QCOMPARE(written, (QStringList{"a1", "a4", "b2"}));
    }
    const QList<QPair<QString, bool>> expected{
        {"a1", true}, {"a2", true}, {"a4", true}, {"b1", true}, {"b2", true}};
    QCOMPARE(told, expected);
    QCOMPARE(onThisThread, (QList<bool>{true, true, true, true, true}));
}

// The end's flush returns once what is due is written, and within its bound while a
// save is held, naming what it leaves. The program flushes only at its end (the
// window's settings written at its close and in its destructor): each flush here is
// marked so.
void TestCommonSaveQueue::flushWaitsForWhatIsDueWithinItsBound()
{
    const auto flushAtEnd = [](int ms) {
        const CQvzProgramEnd end;
        return CQvzSaveQueue::Shared().Flush(ms);
    };
    CQvzSaveQueue &queue = CQvzSaveQueue::Shared();
    std::atomic<int> saved{0};
    for (int i = 0; i < 3; ++i)
        queue.Post(QStringLiteral("f%1").arg(i), [&](QString *) { return ++saved > 0; });
    QVERIFY(flushAtEnd(30000));
    QCOMPARE(saved.load(), 3);

    CQvzSaveQueue::SetSaveHook(Hold);
    SetHolding(true);
    queue.Post(QStringLiteral("held"), [](QString *) { return true; });
    QTRY_COMPARE_WITH_TIMEOUT(Ran().size(), 1, 30000);
    queue.Post(QStringLiteral("behind"), [](QString *) { return true; });
    QElapsedTimer timer;
    timer.start();
    // What the bound leaves behind is named: the end may come before it is written.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral(
                                           "^saves not written within the end's 200 ms: held \\(running\\), behind$")));
    QVERIFY(!flushAtEnd(200));
    QVERIFY2(timer.elapsed() < 10000, qPrintable(QString::number(timer.elapsed())));
    SetHolding(false);
    QVERIFY(flushAtEnd(30000));
}

QTEST_GUILESS_MAIN(TestCommonSaveQueue)
#include "tst_common_savequeue.moc"
