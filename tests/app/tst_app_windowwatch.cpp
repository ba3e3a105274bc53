// The watch over a running program's window's thread: every way of holding the thread
// up is reported, whatever it is called, and neither rest nor short work is, on a quiet
// machine or on one whose every core is busy.

#include <QtTest>

#include "support/RootTests.h"
#include "support/WindowThreadWatch.h"

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace {

// A step that ends at all ends well within it on the busiest machine.
constexpr int kHangMs = 30000;

// Two busy loops per core, each ending by itself after kHangMs at the latest.
class CBusyCores
{
public:
    explicit CBusyCores(bool on)
    {
        if (!on)
            return;
        const unsigned cores = qMax(1u, std::thread::hardware_concurrency());
        for (unsigned i = 0; i < 2 * cores; ++i) {
            m_loops.emplace_back([this] {
                QElapsedTimer clock;
                clock.start();
                unsigned spin = 0;
                while (!m_stop.load(std::memory_order_relaxed) && clock.elapsed() < kHangMs)
                    ++spin;
            });
        }
    }
    ~CBusyCores()
    {
        m_stop = true;
        for (std::thread &loop : m_loops)
            loop.join();
    }

private:
    std::atomic<bool> m_stop{false};
    std::vector<std::thread> m_loops;
};

} // namespace

class TestAppWindowWatch : public QObject
{
    Q_OBJECT

private slots:
    void holdUpsAreReportedAndRestIsNot_data();
    void holdUpsAreReportedAndRestIsNot();
};

void TestAppWindowWatch::holdUpsAreReportedAndRestIsNot_data()
{
    QTest::addColumn<QByteArray>("command");
    QTest::addColumn<bool>("busyCores");
    // Empty: no report; else what the one report names.
    QTest::addColumn<QString>("reported");
    QTest::newRow("resting") << QByteArray("idle") << false << QString();
    QTest::newRow("resting, every core busy") << QByteArray("idle") << true << QString();
    QTest::newRow("short work") << QByteArray("work") << false << QString();
    QTest::newRow("short work, every core busy") << QByteArray("work") << true << QString();
    QTest::newRow("sleep") << QByteArray("sleep") << false << QStringLiteral("nanosleep");
    QTest::newRow("lock held by a worker") << QByteArray("futex") << false << QStringLiteral("futex");
    QTest::newRow("lock held by a worker, every core busy") << QByteArray("futex") << true << QStringLiteral("futex");
    QTest::newRow("read of a pipe") << QByteArray("pipe") << false << QStringLiteral("in read");
    QTest::newRow("file lock") << QByteArray("flock") << false << QStringLiteral("flock");
    QTest::newRow("fsync") << QByteArray("fsync") << false << QStringLiteral("fsync");
    QTest::newRow("poll with a short time-out") << QByteArray("poll") << false << QStringLiteral("poll");
    QTest::newRow("a child's end") << QByteArray("waitpid") << false << QStringLiteral("wait4");
    QTest::newRow("spin") << QByteArray("spin") << false << QStringLiteral("of its own CPU time");
}

void TestAppWindowWatch::holdUpsAreReportedAndRestIsNot()
{
    QFETCH(QByteArray, command);
    QFETCH(bool, busyCores);
    QFETCH(QString, reported);
    if (geteuid() != 0)
        MESHLOOK_SKIP_NEEDS_ROOT("watching another process's system calls and mounting a file system need root");

    QProcess helper;
    helper.setProgram(QString::fromLocal8Bit(qgetenv("MESHLOOK_BIN_DIR")) + QStringLiteral("/windowwatch_helper"));
    if (command == "fsync")
        helper.setArguments({QStringLiteral("--fuse")});
    helper.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    helper.start();
    QVERIFY2(helper.waitForStarted(kHangMs), qPrintable(helper.errorString()));
    QByteArray said;
    auto saidLine = [&](const QByteArray &line) {
        return QTest::qWaitFor(
            [&] {
                said += helper.readAllStandardOutput();
                return said.contains(line + '\n');
            },
            kHangMs);
    };
    QVERIFY2(saidLine("ready"), said.constData());

    CWindowThreadWatch watch;
    QString whyNot;
    QVERIFY2(watch.Start(helper.processId(), 0, &whyNot), qPrintable(whyNot));
    {
        CBusyCores busy(busyCores);
        // The watch sees the loop at rest before and after.
        QTest::qWait(100);
        helper.write(command + '\n');
        QVERIFY2(saidLine("done " + command), said.constData());
        QTest::qWait(100);
        watch.Stop();
    }
    helper.closeWriteChannel();
    QVERIFY(helper.waitForFinished(kHangMs));

    const QStringList reports = watch.Reports();
    if (reported.isEmpty()) {
        QVERIFY2(reports.isEmpty(), qPrintable(reports.join(QLatin1Char('\n'))));
    } else {
        QVERIFY2(reports.size() == 1, qPrintable(QStringLiteral("%1 reports: %2").arg(reports.size()).arg(reports.join(QLatin1Char('\n')))));
        QVERIFY2(reports.first().contains(reported), qPrintable(reports.first()));
    }
}

QTEST_GUILESS_MAIN(TestAppWindowWatch)
#include "tst_app_windowwatch.moc"
