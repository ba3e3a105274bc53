#pragma once
// The Meshlook executable run by a test: offscreen, with a home, runtime and data
// folder of its own, driven over its test hooks (MESHLOOK_TEST_HOOKS=1: "state" and
// "close" on standard input; boxes, "shown" and state as JSON lines on standard
// output), optionally inside a network namespace so that it never captures or sends
// on the machine's own interfaces.
//
// A wait the program's window made (its line on standard error starts with
// QvzWindowWait::kReportPrefix) fails the test that runs it: whatever the test looks
// at, the window must never have waited for a worker, a lock or a reply. So does what
// the watch over the window's thread sees from outside (CWindowThreadWatch), from the
// window's first paint to the test's "close": the thread asleep outside its event
// loop's idle wait, or busy for long, whatever the code that made it so. Each of these
// fails the test function current when the harness next looks (its waits, its sends,
// its cleanup, the harness's end); one seen where no test function runs fails the test
// program's exit.

// The program's report line; the header alone, nothing of the program is linked.
#include "../common/QvzWindowWait.h"
#include "support/RootTests.h"
#include "support/WindowThreadWatch.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <cstdio>
#include <cstdlib>
#include <functional>

namespace AppTest {

// Failures of the program's window seen where no test function ran to take them: they
// fail the test program's exit instead.
inline QStringList &UntoldWindowFailures()
{
    static QStringList untold;
    return untold;
}

inline void FailExitWithUntold()
{
    const QStringList &untold = UntoldWindowFailures();
    if (untold.isEmpty())
        return;
    for (const QString &failure : untold)
        std::fprintf(stderr, "FAIL!  : the program's window, outside any test function: %s\n", qPrintable(failure));
    std::fflush(nullptr);
    std::_Exit(1);
}

inline QString MeshlookProgram()
{
    return QString::fromLocal8Bit(qgetenv("MESHLOOK_BIN_DIR")) + QStringLiteral("/Meshlook");
}

inline QString IpProgram()
{
    QString ip = QStandardPaths::findExecutable(QStringLiteral("ip"));
    if (ip.isEmpty())
        ip = QStandardPaths::findExecutable(QStringLiteral("ip"), {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")});
    return ip;
}

inline bool RunIp(const QStringList &arguments, QString *error = nullptr)
{
    QProcess ip;
    ip.start(IpProgram(), arguments);
    if (!ip.waitForFinished(10000) || ip.exitStatus() != QProcess::NormalExit || ip.exitCode() != 0) {
        if (error)
            *error = QString::fromLocal8Bit(ip.readAllStandardError()).trimmed();
        return false;
    }
    return true;
}

// A network namespace of its own, with only its loopback until a test moves an
// interface in; removed again by the destructor.
class CAppNamespace
{
public:
    explicit CAppNamespace(const QString &tag)
        : m_name(QStringLiteral("mla%1%2").arg(QCoreApplication::applicationPid()).arg(tag))
    {
    }
    ~CAppNamespace()
    {
        if (m_made)
            RunIp({QStringLiteral("netns"), QStringLiteral("delete"), m_name});
    }
    // False with the reason where the machine allows none; where root tests are
    // required the running test has failed by then (RootTests::FailIfRequired).
    bool Make(QString *whyNot)
    {
        if (IpProgram().isEmpty()) {
            *whyNot = QStringLiteral("the ip tool (iproute2) is not installed");
            RootTests::FailIfRequired(*whyNot, __FILE__, __LINE__);
            return false;
        }
        QString error;
        if (!RunIp({QStringLiteral("netns"), QStringLiteral("add"), m_name}, &error)) {
            *whyNot = QStringLiteral("network namespaces are not available here (needs root): %1").arg(error);
            RootTests::FailIfRequired(*whyNot, __FILE__, __LINE__);
            return false;
        }
        m_made = true;
        RunIp({QStringLiteral("-n"), m_name, QStringLiteral("link"), QStringLiteral("set"), QStringLiteral("lo"),
               QStringLiteral("up")});
        return true;
    }
    // Moves an interface of this process's namespace in and brings it up.
    bool Adopt(const QString &interface, QString *error)
    {
        return RunIp({QStringLiteral("link"), QStringLiteral("set"), interface, QStringLiteral("netns"), m_name}, error)
            && RunIp({QStringLiteral("-n"), m_name, QStringLiteral("link"), QStringLiteral("set"), QStringLiteral("dev"),
                      interface, QStringLiteral("addrgenmode"), QStringLiteral("none")},
                     error)
            && RunIp({QStringLiteral("-n"), m_name, QStringLiteral("link"), QStringLiteral("set"), interface,
                      QStringLiteral("up")},
                     error);
    }
    QString Name() const { return m_name; }

private:
    QString m_name;
    bool m_made = false;
};

class CMeshlookProcess
{
public:
    // home: the user's folder; runtime: the runtime folder (shared by instances that
    // must see each other).
    CMeshlookProcess(const QString &home, const QString &runtime) : m_home(home), m_runtime(runtime)
    {
        QObject::connect(&m_process, &QProcess::readyReadStandardOutput, [this] { Read(); });
        QObject::connect(&m_process, &QProcess::readyReadStandardError, [this] { ReadError(); });
    }
    ~CMeshlookProcess()
    {
        m_watch.Stop();
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
        ReadError();
        Check();
        if (!m_failures.isEmpty()) {
            // No test function runs any more: the test program's exit fails instead.
            static const bool armed = std::atexit(FailExitWithUntold) == 0;
            (void)armed;
            UntoldWindowFailures() << m_failures;
        }
    }

    // The window's waits the program reported so far (their lines).
    QList<QByteArray> WindowWaits() const { return m_windowWaits; }
    // What the watch over the window's thread reported so far.
    QStringList WindowThreadReports() const { return m_watch.Reports(); }

    // Fails the current test function with every failure of the program's window not
    // told yet (its waits, the watch's reports). The harness looks on its own at each
    // of its calls; a test may look at any time.
    void Check()
    {
        for (const QString &report : m_watch.TakeReports())
            m_failures << report;
        if (m_failures.isEmpty() || !QTest::currentTestFunction())
            return;
        const QString message = QStringLiteral("the program's window: ") + m_failures.join(QStringLiteral("; "));
        m_failures.clear();
        QTest::qFail(message.toUtf8().constData(), __FILE__, __LINE__);
    }

    // Starts it in the namespace (empty: this one), with the command line's arguments.
    bool Start(const QString &netns, const QStringList &extraEnvironment = {}, const QStringList &arguments = {})
    {
        QDir().mkpath(m_home);
        QDir().mkpath(m_runtime);
        QFile::setPermissions(m_runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), m_home);
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime);
        for (const char *name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "MESHLOOK_DANTE"})
            env.remove(QLatin1String(name));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("MESHLOOK_TEST_HOOKS"), QStringLiteral("1"));
        env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
        for (const QString &pair : extraEnvironment)
            env.insert(pair.section(QLatin1Char('='), 0, 0), pair.section(QLatin1Char('='), 1));
        m_process.setProcessEnvironment(env);
        m_clock.start();
        if (netns.isEmpty())
            m_process.start(MeshlookProgram(), arguments);
        else
            m_process.start(IpProgram(),
                            QStringList{QStringLiteral("netns"), QStringLiteral("exec"), netns, MeshlookProgram()} + arguments);
        return m_process.waitForStarted(10000);
    }

    void Send(const QByteArray &line)
    {
        // The program's end is its own: the watch ends before the window is told to close.
        if (line == "close")
            m_watch.Stop();
        // What the hooks read or draw for the test (the window's state, a picture of it)
        // runs on the window's thread but is the test's, not the program's: the watch
        // pauses until its answer comes.
        const QByteArray word = line.split(' ').value(0);
        static const QList<QByteArray> instruments{"state", "tree", "list", "slaves", "panel", "text", "grab", "screenshot"};
        if (instruments.contains(word)) {
            m_instrumentsOut << QString::fromLatin1(word);
            m_watch.Pause();
        }
        Check();
        m_process.write(line + '\n');
        m_process.waitForBytesWritten(1000);
    }
    // The first event after `from` that matches, waiting up to timeoutMs; empty when none.
    QJsonObject WaitFor(const std::function<bool(const QJsonObject &)> &match, int timeoutMs, int from = 0)
    {
        QJsonObject found;
        (void)QTest::qWaitFor(
            [&] {
                Check();
                for (int i = from; i < m_events.size(); ++i) {
                    if (match(m_events.at(i))) {
                        found = m_events.at(i);
                        return true;
                    }
                }
                return false;
            },
            timeoutMs);
        // An instrument's answer that never came: the watch goes on.
        if (found.isEmpty() && !m_instrumentsOut.isEmpty()) {
            m_instrumentsOut.clear();
            m_watch.Resume();
        }
        return found;
    }
    static std::function<bool(const QJsonObject &)> Event(const QString &name)
    {
        return [name](const QJsonObject &e) { return e.value(QStringLiteral("event")).toString() == name; };
    }
    // The window's state, asked for now.
    QJsonObject State(int timeoutMs = 5000)
    {
        const int from = m_events.size();
        Send("state");
        return WaitFor(Event(QStringLiteral("state")), timeoutMs, from);
    }
    bool WaitForExit(int timeoutMs)
    {
        const bool ended = m_process.state() == QProcess::NotRunning || m_process.waitForFinished(timeoutMs);
        m_watch.Stop();
        ReadError();
        Check();
        return ended;
    }
    int ExitCode() const { return m_process.exitCode(); }
    QProcess::ExitStatus ExitStatus() const { return m_process.exitStatus(); }
    qint64 ElapsedMs() const { return m_clock.elapsed(); }
    // The program's process id ("ip netns exec" runs it in its own place); 0 when it
    // does not run.
    qint64 Pid() const { return m_process.processId(); }
    const QList<QJsonObject> &Events() const { return m_events; }
    QByteArray StandardError() const { return m_stderr; }
    // Everything written to standard output, the harness's events included.
    QByteArray StandardOutput() const { return m_stdout; }
    // Milliseconds from the start to each event's arrival.
    QList<qint64> Arrivals() const { return m_arrivals; }

private:
    void ReadError()
    {
        const QByteArray chunk = m_process.readAllStandardError();
        m_stderr.append(chunk);
        m_errorBuffer.append(chunk);
        int end;
        while ((end = m_errorBuffer.indexOf('\n')) >= 0) {
            const QByteArray line = m_errorBuffer.left(end);
            m_errorBuffer.remove(0, end + 1);
            if (!line.contains(QvzWindowWait::kReportPrefix))
                continue;
            m_windowWaits.append(line);
            m_failures << QStringLiteral("it waited: ") + QString::fromUtf8(line);
        }
    }

    // From the window's first paint on.
    void StartWatch()
    {
        if (m_watchStarted)
            return;
        m_watchStarted = true;
        QString whyNot;
        if (!m_watch.Start(Pid(), 0, &whyNot)) {
            if (RootTests::Required())
                m_failures << whyNot;
            else
                qWarning("%s", qPrintable(whyNot));
        }
    }

    void Read()
    {
        const QByteArray chunk = m_process.readAllStandardOutput();
        m_stdout.append(chunk);
        m_buffer.append(chunk);
        int end;
        while ((end = m_buffer.indexOf('\n')) >= 0) {
            const QByteArray line = m_buffer.left(end);
            m_buffer.remove(0, end + 1);
            const QJsonDocument doc = QJsonDocument::fromJson(line);
            if (doc.isObject()) {
                const QString event = doc.object().value(QStringLiteral("event")).toString();
                if (event == QLatin1String("shown"))
                    StartWatch();
                if (m_instrumentsOut.removeOne(event) && m_instrumentsOut.isEmpty())
                    m_watch.Resume();
                m_events.append(doc.object());
                m_arrivals.append(m_clock.elapsed());
            }
        }
    }

    QString m_home;
    QString m_runtime;
    QProcess m_process;
    QByteArray m_buffer;
    QByteArray m_stderr;
    QByteArray m_errorBuffer;
    QList<QByteArray> m_windowWaits;
    // Not told to a test function yet.
    QStringList m_failures;
    CWindowThreadWatch m_watch;
    bool m_watchStarted = false;
    // The instruments asked for whose answers have not come yet.
    QStringList m_instrumentsOut;
    QByteArray m_stdout;
    QList<QJsonObject> m_events;
    QList<qint64> m_arrivals;
    QElapsedTimer m_clock;
};

} // namespace AppTest
