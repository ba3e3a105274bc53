// The program users run, measured from outside: the Meshlook executable (test hooks on,
// as the end-to-end tests start it) in a network namespace of its own, against 0, 100,
// 1,000 and 2,000 simulated switches on a private segment (a chain of up to a thousand
// per simulator process). For each size it reports, from /proc:
//   - the time from the window being shown until every switch is in the tree, and the
//     program's CPU time over that span (all its threads);
//   - its threads at the peak of that span and at rest;
//   - its CPU over a span at rest (60 s by default) as a share of one core, measured
//     once the work of the first appearance has died down;
//   - its resident memory at rest.
// Where Xvfb is installed the program draws on an X server of the benchmark's own
// (the platform users have, with what it loads); elsewhere offscreen.
//
//     sudo bench_app_program
//     MESHLOOK_BENCH_SWITCHES=0,100 MESHLOOK_BENCH_REST_SECONDS=20 sudo bench_app_program
//
// Needs root (namespaces, raw sockets). Not part of the test run.

#include "support/BenchFigures.h"
#include "support/EndToEnd.h"

#include <QDir>
#include <QJsonArray>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

#include <unistd.h>

#include <cstdio>
#include <memory>

namespace {

constexpr int kSwitchesPerPeer = 1000; // the most one simulator process plays
constexpr int kAppearanceBoundMs = 600000; // bounds a hang, never judges speed
constexpr int kSettleMs = 15000;
// After the settle, the first appearance's own work (each new switch's common
// information, PoE start, ports and terminals) may still run on a slow or busy
// machine: the rest is measured once a window of this length used less than this
// share of a core, or after the bound.
constexpr int kQuietWindowMs = 5000;
constexpr double kQuietShare = 5.0;
constexpr int kQuietBoundMs = 180000;

struct StProcFigures {
    double cpuMs = 0;  // user + system, all threads
    int threads = 0;
    double rssMiB = 0;
};

StProcFigures Read(qint64 pid)
{
    StProcFigures f;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (stat.open(QIODevice::ReadOnly)) {
        const QByteArray line = stat.readAll();
        // The command name may hold blanks; the fields after it are counted from its ')'.
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 12) {
            const double tick = static_cast<double>(sysconf(_SC_CLK_TCK));
            f.cpuMs = (fields.at(11).toDouble() + fields.at(12).toDouble()) * 1000.0 / tick;
        }
    }
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray &raw : status.readAll().split('\n')) {
            const QList<QByteArray> parts = raw.simplified().split(' ');
            if (parts.size() >= 2 && parts.at(0) == "Threads:")
                f.threads = parts.at(1).toInt();
            if (parts.size() >= 2 && parts.at(0) == "VmRSS:")
                f.rssMiB = parts.at(1).toDouble() / 1024.0;
        }
    }
    return f;
}

QList<int> Sizes()
{
    QList<int> sizes;
    const QByteArray asked = qgetenv("MESHLOOK_BENCH_SWITCHES");
    for (const QByteArray &n : (asked.isEmpty() ? QByteArray("0,100,1000,2000") : asked).split(',')) {
        bool ok = false;
        const int v = n.trimmed().toInt(&ok);
        if (ok && v >= 0 && v <= 8 * kSwitchesPerPeer)
            sizes.append(v);
    }
    return sizes;
}

int RestSeconds()
{
    bool ok = false;
    const int v = qEnvironmentVariableIntValue("MESHLOOK_BENCH_REST_SECONDS", &ok);
    return ok && v > 0 ? v : 60;
}

// An X server of our own, on the first free display, for as long as the benchmark runs.
class CXServer
{
public:
    ~CXServer()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.terminate();
            if (!m_process.waitForFinished(5000))
                m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
    // The display (":N"), or empty where Xvfb is missing or did not start.
    QString Start()
    {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (xvfb.isEmpty())
            return QString();
        // -displayfd: the server picks a free display and writes its number.
        m_process.setProcessChannelMode(QProcess::SeparateChannels);
        m_process.start(xvfb, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                               QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"),
                               QStringLiteral("1920x1080x24")});
        if (!m_process.waitForStarted(10000))
            return QString();
        QByteArray number;
        QElapsedTimer clock;
        clock.start();
        while (!number.contains('\n') && clock.elapsed() < 20000 && m_process.state() == QProcess::Running) {
            m_process.waitForReadyRead(500);
            number += m_process.readAllStandardOutput();
        }
        number = number.trimmed();
        return number.isEmpty() ? QString() : QStringLiteral(":") + QString::fromLatin1(number);
    }

private:
    QProcess m_process;
};

} // namespace

class BenchAppProgram : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void program_data();
    void program();

private:
    CXServer m_x;
    QString m_display;
};

void BenchAppProgram::initTestCase()
{
    // The program beside the benchmark, as both are built into bin/.
    if (qEnvironmentVariableIsEmpty("MESHLOOK_BIN_DIR"))
        qputenv("MESHLOOK_BIN_DIR", QFile::encodeName(QCoreApplication::applicationDirPath()));
    m_display = m_x.Start();
    std::printf("platform: %s\n", m_display.isEmpty() ? "offscreen (no Xvfb)" : qPrintable("xcb on Xvfb " + m_display));
}

void BenchAppProgram::program_data()
{
    QTest::addColumn<int>("switches");
    for (int n : Sizes())
        QTest::newRow(qPrintable(QString::number(n))) << n;
}

void BenchAppProgram::program()
{
    QFETCH(int, switches);
    EndToEnd::CMeshlookOnSimulatedNetwork e2e(QStringLiteral("b%1").arg(switches));
    if (!e2e.SetUp())
        return;
    for (int first = 0, k = 0; first < switches; first += kSwitchesPerPeer, ++k) {
        const int count = qMin(kSwitchesPerPeer, switches - first);
        const QByteArray base = QByteArray::fromHex("025c4a000001").replace(2, 1, QByteArray(1, char(0x4a + k)));
        QString error;
        SimSwitchProcess *peer = e2e.Net().StartPeer({QStringLiteral("--chain"), QString::number(count),
                                                      QStringLiteral("--base-mac"), VrmpTestNetwork::MacText(base)},
                                                     0, &error);
        QVERIFY2(peer, qPrintable(error));
    }
    QStringList environment;
    if (!m_display.isEmpty())
        environment << QStringLiteral("QT_QPA_PLATFORM=xcb") << QStringLiteral("DISPLAY=") + m_display;
    if (!e2e.StartMeshlook(environment))
        return;
    AppTest::CMeshlookProcess &app = e2e.App();
    const qint64 pid = app.Pid();
    QVERIFY(pid > 0);

    // From the window shown until the tree holds every switch.
    const StProcFigures shown = Read(pid);
    QElapsedTimer clock;
    clock.start();
    int peakThreads = shown.threads;
    int rows = 0;
    while (clock.elapsed() < kAppearanceBoundMs) {
        // Every switch known to the network model, and as many rows drawn in the tree.
        const QJsonObject state = app.State(30000);
        rows = qMin(state.value(QStringLiteral("agents")).toInt(), state.value(QStringLiteral("treeRows")).toInt());
        peakThreads = qMax(peakThreads, Read(pid).threads);
        if (rows >= switches)
            break;
        QTest::qWait(200);
    }
    const double appearedMs = static_cast<double>(clock.elapsed());
    const StProcFigures appeared = Read(pid);
    QVERIFY2(rows >= switches, qPrintable(QStringLiteral("%1 of %2 in the tree").arg(rows).arg(switches)));

    // At rest: nothing asked of it while it is measured.
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < kSettleMs) {
        QTest::qWait(500);
        peakThreads = qMax(peakThreads, Read(pid).threads);
    }
    for (;;) {
        const StProcFigures from = Read(pid);
        QElapsedTimer window;
        window.start();
        QTest::qWait(kQuietWindowMs);
        const StProcFigures to = Read(pid);
        peakThreads = qMax(peakThreads, to.threads);
        const double share = 100.0 * (to.cpuMs - from.cpuMs) / static_cast<double>(qMax<qint64>(1, window.elapsed()));
        if (share < kQuietShare || settle.elapsed() >= kSettleMs + kQuietBoundMs)
            break;
    }
    const double settledMs = static_cast<double>(settle.elapsed());
    const int restSeconds = RestSeconds();
    const StProcFigures restStart = Read(pid);
    QElapsedTimer rest;
    rest.start();
    QTest::qWait(restSeconds * 1000);
    const StProcFigures restEnd = Read(pid);
    const double restShare = 100.0 * (restEnd.cpuMs - restStart.cpuMs) / static_cast<double>(rest.elapsed());
    const QJsonObject atRest = app.State(30000);
    const int rowsAfter = qMin(atRest.value(QStringLiteral("agents")).toInt(), atRest.value(QStringLiteral("treeRows")).toInt());
    QVERIFY2(rowsAfter >= switches, qPrintable(QStringLiteral("%1 of %2 in the tree at rest").arg(rowsAfter).arg(switches)));

    const QByteArray n = QByteArray::number(switches);
    std::printf("%d switches: every one in the tree after %.0f ms, %.0f ms CPU; threads peak %d, at rest %d; "
                "quiet %.0f ms after that; at rest %.2f %% of a core over %d s, %.1f MiB resident\n",
                switches, appearedMs, appeared.cpuMs - shown.cpuMs, peakThreads, restEnd.threads, settledMs, restShare,
                restSeconds, restEnd.rssMiB);
    // Each figure beside its goal (or, for the wall time, the search interval: the
    // first search cycle).
    if (switches > 0) {
        BenchFigures::TableRow(("program, " + n + " switches: every switch in the tree (wall) vs one search cycle").constData(),
                               appearedMs, 3000, "ms");
        BenchFigures::TableRow(("program, " + n + " switches: CPU of the first appearance vs 6 ms a switch").constData(),
                               appeared.cpuMs - shown.cpuMs, 6.0 * switches, "ms");
    }
    BenchFigures::TableRow(("program, " + n + " switches: threads at peak vs at rest").constData(), peakThreads,
                           restEnd.threads, "threads");
    const double cpuGoal = switches > 1000 ? 1.2 : 0.7;
    BenchFigures::TableRow(("program, " + n + " switches: CPU at rest vs goal").constData(), restShare, cpuGoal,
                           "% core");
    const double rssGoal = switches == 0 ? 70 : switches <= 1000 ? 120 : 180;
    BenchFigures::TableRow(("program, " + n + " switches: resident memory at rest vs goal").constData(),
                           restEnd.rssMiB, rssGoal, "MiB");

    app.Send("close");
    QVERIFY(app.WaitForExit(60000));
}

QTEST_GUILESS_MAIN(BenchAppProgram)
#include "bench_app_program.moc"
