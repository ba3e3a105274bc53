// The receive thread at rest: with no interface open, with a reopen not yet due, and
// reading a quiet segment it sleeps until something happens instead of turning on a
// tick, and a stop or a close still ends a read that waits for a frame.
//
// A rest is checked by the receive thread's own count of the times it went to sleep
// (/proc), over a window: a busy machine can only make that count smaller, so the
// bound shows a thread that turns on a tick, not the machine's speed.

#include <QtTest>

#include "common/QvzTiming.h"
#include "protocol/link/CWinPcapNIF.h"
#include "protocol/netns/VrmpTestNetwork.h"
#include "support/FakeWinPcap.h"
#include "support/ProgramEnd.h"
#include "support/RootTests.h"

#include <QDir>
#include <QFile>
#include <QSet>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

namespace {

QSet<QString> ThreadIds()
{
    const QStringList tasks = QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    return QSet<QString>(tasks.begin(), tasks.end());
}

QByteArray TaskFile(const QString &tid, const char *name)
{
    QFile file(QStringLiteral("/proc/self/task/%1/%2").arg(tid, QLatin1String(name)));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The times the thread went to sleep of its own accord; -1 when it is gone.
qint64 Sleeps(const QString &tid)
{
    for (const QByteArray &line : TaskFile(tid, "status").split('\n')) {
        if (line.startsWith("voluntary_ctxt_switches:"))
            return line.mid(line.indexOf(':') + 1).trimmed().toLongLong();
    }
    return -1;
}

// The sleeps of the thread over a window of ms, this thread sleeping meanwhile
// (no event loop turning).
qint64 SleepsOver(const QString &tid, int ms)
{
    const qint64 before = Sleeps(tid);
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    return Sleeps(tid) - before;
}

// Starts the link's receive thread and says which thread it is.
QString StartReceiver(CWinPcapNIF &link)
{
    const QSet<QString> before = ThreadIds();
    link.Start();
    const QSet<QString> started = ThreadIds() - before;
    return started.size() == 1 ? *started.begin() : QString();
}

const QByteArray kOwnMac = QByteArray::fromHex("02aa00000001");

// Far more than a thread asleep until an event makes in the window, far fewer than
// one waking on the worker tick (100 a second at production timing).
constexpr int kWindowMs = 1000;
constexpr int kMostSleeps = 3;

} // namespace

class TestProtocolCaptureRest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void receiverRestsWithoutCapture_data();
    void receiverRestsWithoutCapture();
    void openedDeviceEndsTheRest();
    void quietSegmentBlocksTheRead();

private:
    int m_scale = 100;
};

void TestProtocolCaptureRest::initTestCase()
{
    // Production timing: the windows are measured against the real ticks.
    m_scale = QvzTiming::ScalePercent();
    QvzTiming::SetScalePercent(100);
}

void TestProtocolCaptureRest::cleanupTestCase()
{
    QvzTiming::SetScalePercent(m_scale);
}

void TestProtocolCaptureRest::receiverRestsWithoutCapture_data()
{
    QTest::addColumn<bool>("reopenFails");
    // No interface chosen: nothing to read until one is opened.
    QTest::newRow("no interface") << false;
    // The interface went away and the reopen failed: nothing to do until the next try.
    QTest::newRow("reopen not yet due") << true;
}

void TestProtocolCaptureRest::receiverRestsWithoutCapture()
{
    QFETCH(bool, reopenFails);
    FakeWinPcapBackend backend;
    // Taken down as at the program's end, its receive thread joined.
    const std::unique_ptr<CWinPcapNIF, CQvzDeleteAtProgramEnd> owned(new CWinPcapNIF(&backend));
    CWinPcapNIF &link = *owned;
    // The receive thread's clock stands still: the failed reopen's next try never
    // comes due within the window.
    std::atomic<qint64> now{1000000};
    link.SetClock([&now] { return now.load(); });
    const QString tid = StartReceiver(link);
    QVERIFY(!tid.isEmpty());

    if (reopenFails) {
        QCOMPARE(link.OpenDevice({QStringLiteral("fake0"), kOwnMac}), 0);
        backend.failOpen = true;
        backend.SetCaptureError(true);
        const int attempts = backend.openAttempts;
        // The errors go on past the reopen limit (the clock moved on until the
        // thread has seen that); the reopen is tried and fails.
        const qint64 step = QvzTiming::Ms(QvzTiming::CaptureErrorReopen) + 1;
        QTRY_VERIFY_WITH_TIMEOUT((now += step, backend.openAttempts > attempts), 20000);
        QVERIFY(!link.IsDeviceOpen());
    }

    const qint64 sleeps = SleepsOver(tid, kWindowMs);
    qInfo("receive thread: %lld wakes in %d ms", static_cast<long long>(sleeps), kWindowMs);
    QVERIFY2(sleeps >= 0 && sleeps <= kMostSleeps, qPrintable(QStringLiteral("%1 wakes in %2 ms").arg(sleeps).arg(kWindowMs)));

    link.Terminate();
    QTRY_VERIFY_WITH_TIMEOUT(!link.IsActive(), 20000);
}

void TestProtocolCaptureRest::openedDeviceEndsTheRest()
{
    // The thread asleep without an interface reads as soon as one is opened.
    FakeWinPcapBackend backend;
    // Taken down as at the program's end, its receive thread joined.
    const std::unique_ptr<CWinPcapNIF, CQvzDeleteAtProgramEnd> owned(new CWinPcapNIF(&backend));
    CWinPcapNIF &link = *owned;
    QVERIFY(!StartReceiver(link).isEmpty());
    QCOMPARE(link.OpenDevice({QStringLiteral("fake0"), kOwnMac}), 0);
    QTRY_VERIFY_WITH_TIMEOUT(backend.WaitIdle(100), 20000);
    link.Terminate();
    QTRY_VERIFY_WITH_TIMEOUT(!link.IsActive(), 20000);
}

void TestProtocolCaptureRest::quietSegmentBlocksTheRead()
{
    VrmpTestNetwork net;
    QString whyNot;
    if (!net.SetUp(&whyNot))
        MESHLOOK_SKIP_NEEDS_ROOT(qPrintable(whyNot));

    // Taken down as at the program's end, its receive thread joined.
    const std::unique_ptr<CWinPcapNIF, CQvzDeleteAtProgramEnd> owned(new CWinPcapNIF());
    CWinPcapNIF &link = *owned;
    const QString tid = StartReceiver(link);
    QVERIFY(!tid.isEmpty());
    QCOMPARE(link.OpenDevice({net.NearInterface(), net.NearMac()}), 0);
    // Only frames of VRMP reach the thread, and nothing sends one: the read waits
    // inside the kernel.
    QTRY_VERIFY_WITH_TIMEOUT(TaskFile(tid, "wchan").contains("poll"), 20000);
    const qint64 sleeps = SleepsOver(tid, kWindowMs);
    qInfo("receive thread: %lld wakes in %d ms", static_cast<long long>(sleeps), kWindowMs);
    QVERIFY2(sleeps >= 0 && sleeps <= kMostSleeps, qPrintable(QStringLiteral("%1 wakes in %2 ms").arg(sleeps).arg(kWindowMs)));
    // It asked for a read that waits until a frame comes.
    QCOMPARE(CWinPcapNIF::CaptureSettings(1500).readTimeoutMs, CWinPcapNIF::kBlockingRead);

    // A close breaks the waiting read, and the thread rests until the next open.
    QCOMPARE(link.CloseDevice(), 0);
    QVERIFY(!link.IsDeviceOpen());
    QCOMPARE(link.OpenDevice({net.NearInterface(), net.NearMac()}), 0);
    QTRY_VERIFY_WITH_TIMEOUT(TaskFile(tid, "wchan").contains("poll"), 20000);

    // A stop breaks it too: the thread ends.
    link.Terminate();
    QTRY_VERIFY_WITH_TIMEOUT(!link.IsActive(), 20000);
}

QTEST_GUILESS_MAIN(TestProtocolCaptureRest)
#include "tst_protocol_capture_rest.moc"
