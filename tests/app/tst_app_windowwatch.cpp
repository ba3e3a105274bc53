// The watch over a running program's window's thread: every way of holding the thread
// up is reported, whatever it is called, and neither rest nor short work is, on a quiet
// machine or on one whose every core is busy.

#include <QtTest>

#include "support/RootTests.h"
#include "support/WindowThreadWatch.h"

#include <atomic>
#include <csignal>
#include <memory>
#include <thread>
#include <vector>

#include <sys/syscall.h>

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

// The helper program, driven through its standard input and output.
class CHelper
{
public:
    bool Start(const QStringList &arguments)
    {
        m_process.setProgram(QString::fromLocal8Bit(qgetenv("MESHLOOK_BIN_DIR")) + QStringLiteral("/windowwatch_helper"));
        m_process.setArguments(arguments);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start();
        if (!m_process.waitForStarted(kHangMs)) {
            m_said = m_process.errorString().toLocal8Bit();
            return false;
        }
        return SaidLine("ready");
    }
    void Tell(const QByteArray &command) { m_process.write(command + '\n'); }
    bool SaidLine(const QByteArray &line)
    {
        return QTest::qWaitFor(
            [&] {
                m_said += m_process.readAllStandardOutput();
                return m_said.contains(line + '\n');
            },
            kHangMs);
    }
    const char *Said() const { return m_said.constData(); }
    qint64 Pid() const { return m_process.processId(); }
    bool End()
    {
        m_process.closeWriteChannel();
        return m_process.waitForFinished(kHangMs);
    }

private:
    QProcess m_process;
    QByteArray m_said;
};

// The system call thread tid of process pid is in ("running" when in none).
QByteArray SystemCall(qint64 pid)
{
    QFile file(QStringLiteral("/proc/%1/task/%1/syscall").arg(pid));
    return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed() : QByteArray();
}

// The state letter of process pid's main thread.
char State(qint64 pid)
{
    QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
    const QByteArray stat = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    const int close = stat.lastIndexOf(')');
    return close >= 0 && close + 2 < stat.size() ? stat.at(close + 2) : '?';
}

} // namespace

class TestAppWindowWatch : public QObject
{
    Q_OBJECT

private slots:
    void holdUpsAreReportedAndRestIsNot_data();
    void holdUpsAreReportedAndRestIsNot();
    void restResumedAfterAStopIsRest();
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

    CHelper helper;
    QVERIFY2(helper.Start(command == "fsync" ? QStringList{QStringLiteral("--fuse")} : QStringList{}), helper.Said());

    CWindowThreadWatch watch;
    QString whyNot;
    QVERIFY2(watch.Start(helper.Pid(), 0, &whyNot), qPrintable(whyNot));
    {
        CBusyCores busy(busyCores);
        // The watch sees the loop at rest before and after.
        QTest::qWait(100);
        helper.Tell(command);
        QVERIFY2(helper.SaidLine("done " + command), helper.Said());
        QTest::qWait(100);
        watch.Stop();
    }
    QVERIFY(helper.End());

    const QStringList reports = watch.Reports();
    if (reported.isEmpty()) {
        QVERIFY2(reports.isEmpty(), qPrintable(reports.join(QLatin1Char('\n'))));
    } else {
        QVERIFY2(reports.size() == 1, qPrintable(QStringLiteral("%1 reports: %2").arg(reports.size()).arg(reports.join(QLatin1Char('\n')))));
        QVERIFY2(reports.first().contains(reported), qPrintable(reports.first()));
    }
}

// A stop and a continue (a debugger, a job control stop, a frozen group) while the loop
// rests with a time-out: the kernel resumes its poll as restart_syscall. The watch sees
// that resumed wait alone, with nothing before it, and still knows it for the loop's rest.
void TestAppWindowWatch::restResumedAfterAStopIsRest()
{
    if (geteuid() != 0)
        MESHLOOK_SKIP_NEEDS_ROOT("watching another process's system calls needs root");

#ifndef SYS_poll
    QSKIP("here the loop rests in ppoll, which the kernel resumes as itself");
#else
    CHelper helper;
    QVERIFY2(helper.Start({}), helper.Said());
    // A rest of 1.5 s: the loop's poll has a time-out, so a stop resumes it as restart_syscall.
    helper.Tell("idle");
    const qint64 pid = helper.Pid();
    auto inTimedPoll = [&] {
        const QList<QByteArray> call = SystemCall(pid).split(' ');
        bool ok = false;
        return call.size() > 3 && call.at(0) == QByteArray::number(SYS_poll) && call.at(3).toULongLong(&ok, 16) <= 1500 && ok;
    };
    QVERIFY2(QTest::qWaitFor(inTimedPoll, kHangMs), SystemCall(pid).constData());
    QCOMPARE(::kill(static_cast<pid_t>(pid), SIGSTOP), 0);
    QVERIFY(QTest::qWaitFor([&] { return State(pid) == 'T'; }, kHangMs));
    QCOMPARE(::kill(static_cast<pid_t>(pid), SIGCONT), 0);
    QVERIFY2(QTest::qWaitFor([&] { return SystemCall(pid).startsWith(QByteArray::number(SYS_restart_syscall) + ' '); }, kHangMs), SystemCall(pid).constData());

    CWindowThreadWatch watch;
    QString whyNot;
    QVERIFY2(watch.Start(pid, 0, &whyNot), qPrintable(whyNot));
    QVERIFY2(helper.SaidLine("done idle"), helper.Said());
    watch.Stop();
    QVERIFY(helper.End());
    QVERIFY2(watch.Reports().isEmpty(), qPrintable(watch.Reports().join(QLatin1Char('\n'))));
#endif
}

QTEST_GUILESS_MAIN(TestAppWindowWatch)
#include "tst_app_windowwatch.moc"
