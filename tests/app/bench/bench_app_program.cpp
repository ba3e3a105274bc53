// The program users run, measured from outside: the Meshlook executable (test hooks on,
// as the end-to-end tests start it) in a network namespace of its own, in the Japanese
// locale its users run it in, against 0, 100, 1,000 and 2,000 simulated switches on a
// private segment (a chain of up to a thousand per simulator process, each further chain
// hung from the first switch of the one before), and against 100
// and 1,000 switches with 20 terminals learned behind each ("100x20": a size with
// terminals). The switches answer a search spread in time, a tenth of a millisecond a
// switch, as independent switches do; "1000x20@5ms" has each switch answer function
// requests after a delay of its own of up to 5 ms, as real switches take milliseconds,
// and "1000x20@0-5ms" each reply of each switch after a delay of its own from 0 to
// 5 ms, as independent switches answer: every switch at its own pace, one request
// sooner than the next.
// For each size it reports, from /proc:
//   - the time from the window being shown until every switch is in the tree (the goal:
//     within a second, so a first search lost at the start shows), and until every
//     terminal is too (the tree widget's own switch rows); the program's CPU time from its
//     start until then (all its threads), less what its answers to the benchmark's polls
//     took, by its own account;
//   - its threads at the peak of that span and at rest;
//   - its CPU over a span at rest (60 s by default) as a share of one core, measured
//     once the work of the first appearance has died down;
//   - what it wrote to its standard error at rest (nothing, unless tracing is asked for);
//   - its resident memory at rest;
// and how the first appearance's CPU grows between the sizes with terminals, as n^x
// in switches, and what replies that take milliseconds cost beside replies at once:
// the CPU of a size with delayed replies beside the same size answering at once (the
// goal: 1.3 times at most), and every terminal in the tree within 15 s of the window.
// That ratio compares two figures that each swing by a third from run to run on a busy
// machine: each side is measured MESHLOOK_BENCH_RATIO_RUNS times (3 by default; the
// size's own run is the first), the two sides taking turns, and the ratio is the one
// of their medians.
// Where Xvfb is installed the program draws on an X server of the benchmark's own
// (the platform users have, with what it loads); elsewhere offscreen.
//
//     sudo bench_app_program
//     MESHLOOK_BENCH_SWITCHES=0,100 MESHLOOK_BENCH_REST_SECONDS=20 sudo bench_app_program
//     MESHLOOK_BENCH_SWITCHES=100x20,1000x20,1000x20@5ms,1000x20@0-5ms sudo bench_app_program
//
// Needs root (namespaces, raw sockets). Not part of the test run.

#include "support/OwnXServer.h"
#include "support/BenchFigures.h"
#include "support/EndToEnd.h"

#include <QDir>
#include <QJsonArray>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

namespace {

constexpr int kSwitchesPerPeer = 1000; // the most one simulator process plays
constexpr int kAppearanceBoundMs = 600000; // bounds a hang, never judges speed
constexpr int kSettleMs = 15000;
constexpr int kTerminalsMax = 1000; // per switch
constexpr int kReplyDelayMaxMs = 10000; // as far as the simulator goes
// The goal for the first appearance's CPU growth between sizes with terminals.
constexpr double kGrowthGoal = 1.1;
// The goals for replies that take milliseconds: the first appearance's CPU beside the
// same network answering at once, and every terminal in the tree after the window.
constexpr double kDelayedCpuGoal = 1.3;
constexpr double kTerminalsShownGoalMs = 15000;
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

// A network size: switches, terminals learned behind each, and how long each switch
// takes at most to answer a function request (each its own delay up to that, or each
// reply its own).
struct StSize {
    int switches = 0;
    int terminals = 0;
    int replyDelayMs = 0;
    bool eachReply = false;
    QByteArray Name() const
    {
        return QByteArray::number(switches) + (terminals > 0 ? "x" + QByteArray::number(terminals) : QByteArray())
            + (replyDelayMs > 0 ? QByteArray(eachReply ? "@0-" : "@") + QByteArray::number(replyDelayMs) + "ms"
                                : QByteArray());
    }
};

// "N", "NxK" (N switches, K terminals each), either with "@Dms" (function replies
// after up to D ms, one delay a switch) or "@0-Dms" (each reply its own delay up to
// D ms), comma separated.
QList<StSize> Sizes()
{
    QList<StSize> sizes;
    const QByteArray asked = qgetenv("MESHLOOK_BENCH_SWITCHES");
    for (const QByteArray &item :
         (asked.isEmpty() ? QByteArray("0,100,1000,2000,100x20,1000x20,1000x20@5ms,1000x20@0-5ms") : asked).split(',')) {
        QByteArray network = item.trimmed();
        StSize size;
        bool delayOk = true;
        const int at = network.indexOf('@');
        if (at >= 0) {
            QByteArray delay = network.mid(at + 1);
            if (delay.startsWith("0-")) {
                size.eachReply = true;
                delay = delay.mid(2);
            }
            delayOk = delay.endsWith("ms");
            if (delayOk)
                size.replyDelayMs = delay.chopped(2).toInt(&delayOk);
            network.truncate(at);
        }
        const QList<QByteArray> parts = network.split('x');
        bool switchesOk = false;
        bool terminalsOk = true;
        size.switches = parts.at(0).toInt(&switchesOk);
        if (parts.size() == 2)
            size.terminals = parts.at(1).toInt(&terminalsOk);
        if (switchesOk && terminalsOk && delayOk && parts.size() <= 2 && size.switches >= 0
            && size.switches <= 8 * kSwitchesPerPeer && size.terminals >= 0 && size.terminals <= kTerminalsMax
            && size.replyDelayMs >= 0 && size.replyDelayMs <= kReplyDelayMaxMs)
            sizes.append(size);
        else
            std::printf("MESHLOOK_BENCH_SWITCHES: \"%s\" dropped\n", item.trimmed().constData());
    }
    return sizes;
}

// The switches both the network model holds and the tree widget shows as rows.
int SwitchesInTree(const QJsonObject &state)
{
    return qMin(state.value(QStringLiteral("agents")).toInt(), state.value(QStringLiteral("treeSwitchRows")).toInt());
}

int RestSeconds()
{
    bool ok = false;
    const int v = qEnvironmentVariableIntValue("MESHLOOK_BENCH_REST_SECONDS", &ok);
    return ok && v > 0 ? v : 60;
}

// Runs of each side of a delayed-against-instant ratio, the size's own run included.
int RatioRuns()
{
    bool ok = false;
    const int v = qEnvironmentVariableIntValue("MESHLOOK_BENCH_RATIO_RUNS", &ok);
    return ok && v > 0 ? qMin(v, 9) : 3;
}

double Median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    const int n = values.size();
    if (n == 0)
        return 0;
    return n % 2 ? values.at(n / 2) : (values.at(n / 2 - 1) + values.at(n / 2)) / 2.0;
}

QByteArray Figures(const QList<double> &values)
{
    QByteArray text;
    for (const double v : values)
        text += (text.isEmpty() ? "" : " ") + QByteArray::number(v, 'f', 0);
    return text;
}


} // namespace

class BenchAppProgram : public QObject
{
    Q_OBJECT

public:
    BenchAppProgram()
    {
        // One size may take its appearance bound, the quiet wait and the rest: longer
        // than QtTest's five minutes a function. Read before the first function runs.
        if (qEnvironmentVariableIsEmpty("QTEST_FUNCTION_TIMEOUT"))
            qputenv("QTEST_FUNCTION_TIMEOUT", QByteArray::number(kAppearanceBoundMs + kSettleMs + kQuietBoundMs + 3600000));
    }

private slots:
    void initTestCase();
    void program_data();
    void program();
    void cleanupTestCase();

private:
    // Starts the simulated network of `size` and the program on it, in Japanese on the
    // benchmark's X server: false (the failure or skip recorded) when either did not.
    bool StartNetwork(EndToEnd::CMeshlookOnSimulatedNetwork &e2e, const StSize &size);
    // A run of its own of `size` up to its first appearance: the program's CPU (ms) from
    // its start until every switch and terminal is in the tree, less its answers to the
    // polls; negative when it did not get there.
    double AppearanceCpuMs(const StSize &size, int run);

    CXServer m_x;
    QString m_display;
    // The first appearance's CPU (ms) of each size with terminals measured: from the
    // window shown, and from the start.
    struct StMeasured {
        StSize size;
        double fromShownCpuMs = 0;
        double fromStartCpuMs = 0;
    };
    QList<StMeasured> m_withTerminals;
};

bool BenchAppProgram::StartNetwork(EndToEnd::CMeshlookOnSimulatedNetwork &e2e, const StSize &size)
{
    const int switches = size.switches;
    const int terminals = size.terminals;
    const int replyDelayMs = size.replyDelayMs;
    const bool eachReply = size.eachReply;
    if (!e2e.SetUp())
        return false;
    // Each chain's base differs in its third octet, and so do its terminals.
    const auto chainBase = [](int k) {
        return QByteArray::fromHex("025c4a000001").replace(2, 1, QByteArray(1, char(0x4a + k)));
    };
    const int chains = (switches + kSwitchesPerPeer - 1) / kSwitchesPerPeer;
    for (int first = 0, k = 0; first < switches; first += kSwitchesPerPeer, ++k) {
        const int count = qMin(kSwitchesPerPeer, switches - first);
        QStringList arguments{QStringLiteral("--chain"), QString::number(count), QStringLiteral("--base-mac"),
                              VrmpTestNetwork::MacText(chainBase(k))};
        // One network, as the user's is: each further chain hangs from the first switch
        // of the one before, so the tree reaches every switch from the computer's.
        if (k > 0)
            arguments << QStringLiteral("--uplink-mac") << VrmpTestNetwork::MacText(chainBase(k - 1));
        if (k + 1 < chains)
            arguments << QStringLiteral("--branch-mac") << VrmpTestNetwork::MacText(chainBase(k + 1));
        if (terminals > 0)
            arguments << QStringLiteral("--terminals") << QString::number(terminals);
        if (replyDelayMs > 0)
            arguments << QStringLiteral("--function-delay-us") << QString::number(replyDelayMs * 1000);
        if (replyDelayMs > 0 && eachReply)
            arguments << QStringLiteral("--function-delay-each-reply");
        // The whole segment answers over 100 us a switch, however many processes play it.
        arguments << QStringLiteral("--search-spread-us") << QString::number(100LL * switches)
                  << QStringLiteral("--seed") << QString::number(k + 1);
        QString error;
        if (!e2e.Net().StartPeer(arguments, 0, &error)) {
            QTest::qFail(qPrintable(error), __FILE__, __LINE__);
            return false;
        }
    }
    // Japanese, as users run it: its own texts, no English translation loaded, the CJK fonts.
    QStringList environment{QStringLiteral("LC_ALL=ja_JP.UTF-8"), QStringLiteral("LANG=ja_JP.UTF-8"),
                            QStringLiteral("LANGUAGE=ja")};
    if (!m_display.isEmpty())
        environment << QStringLiteral("QT_QPA_PLATFORM=xcb") << QStringLiteral("DISPLAY=") + m_display;
    return e2e.StartMeshlook(environment);
}

double BenchAppProgram::AppearanceCpuMs(const StSize &size, int run)
{
    EndToEnd::CMeshlookOnSimulatedNetwork e2e(
        QStringLiteral("r%1t%2n%3").arg(size.switches).arg(size.terminals).arg(run));
    if (!StartNetwork(e2e, size))
        return -1;
    AppTest::CMeshlookProcess &app = e2e.App();
    const qint64 pid = app.Pid();
    const int allTerminals = size.switches * size.terminals;
    double pollsCpuMs = 0;
    bool appeared = false;
    QElapsedTimer clock;
    clock.start();
    while (!appeared && pid > 0 && clock.elapsed() < kAppearanceBoundMs) {
        const QJsonObject state = app.State(30000);
        pollsCpuMs = state.value(QStringLiteral("hookCpuMs")).toDouble();
        appeared = SwitchesInTree(state) >= size.switches
            && state.value(QStringLiteral("terminalRows")).toInt() >= allTerminals;
        if (!appeared)
            QTest::qWait(20);
    }
    const double cpuMs = Read(pid).cpuMs - pollsCpuMs;
    app.Send("close");
    app.WaitForExit(60000);
    return appeared ? cpuMs : -1;
}

void BenchAppProgram::initTestCase()
{
    // The program beside the benchmark, as both are built into bin/.
    if (qEnvironmentVariableIsEmpty("MESHLOOK_BIN_DIR"))
        qputenv("MESHLOOK_BIN_DIR", QFile::encodeName(QCoreApplication::applicationDirPath()));
    m_display = m_x.Start(QStringLiteral("1920x1080x24"), 20000);
    std::printf("platform: %s\n", m_display.isEmpty() ? "offscreen (no Xvfb)" : qPrintable("xcb on Xvfb " + m_display));
}

void BenchAppProgram::program_data()
{
    QTest::addColumn<int>("switches");
    QTest::addColumn<int>("terminals");
    QTest::addColumn<int>("replyDelayMs");
    QTest::addColumn<bool>("eachReply");
    for (const StSize &size : Sizes())
        QTest::newRow(size.Name().constData()) << size.switches << size.terminals << size.replyDelayMs
                                               << size.eachReply;
}

void BenchAppProgram::program()
{
    QFETCH(int, switches);
    QFETCH(int, terminals);
    QFETCH(int, replyDelayMs);
    QFETCH(bool, eachReply);
    const StSize size{switches, terminals, replyDelayMs, eachReply};
    const int allTerminals = switches * terminals;
    EndToEnd::CMeshlookOnSimulatedNetwork e2e(QStringLiteral("b%1t%2").arg(switches).arg(terminals));
    if (!StartNetwork(e2e, size))
        return;
    AppTest::CMeshlookProcess &app = e2e.App();
    const qint64 pid = app.Pid();
    QVERIFY(pid > 0);

    // From the window shown until the tree holds every switch and every terminal.
    const StProcFigures shown = Read(pid);
    QElapsedTimer clock;
    clock.start();
    int peakThreads = shown.threads;
    int rows = 0;
    int terminalRows = 0;
    double switchesMs = -1;
    // The program's own account of the CPU its answers to these polls took.
    double pollsCpuMs = 0;
    while (clock.elapsed() < kAppearanceBoundMs) {
        // Every switch known to the network model, and as many switch rows in the tree
        // widget itself; every terminal a row of the tree.
        const QJsonObject state = app.State(30000);
        rows = SwitchesInTree(state);
        terminalRows = state.value(QStringLiteral("terminalRows")).toInt();
        pollsCpuMs = state.value(QStringLiteral("hookCpuMs")).toDouble();
        peakThreads = qMax(peakThreads, Read(pid).threads);
        if (rows >= switches && switchesMs < 0)
            switchesMs = static_cast<double>(clock.elapsed());
        if (rows >= switches && terminalRows >= allTerminals)
            break;
        QTest::qWait(switchesMs < 0 ? 20 : 200);
    }
    const double appearedMs = static_cast<double>(clock.elapsed());
    const StProcFigures appeared = Read(pid);
    QVERIFY2(rows >= switches, qPrintable(QStringLiteral("%1 of %2 in the tree").arg(rows).arg(switches)));
    QVERIFY2(terminalRows >= allTerminals,
             qPrintable(QStringLiteral("%1 of %2 terminals in the tree").arg(terminalRows).arg(allTerminals)));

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
    const int stderrBeforeRest = app.StandardError().size();
    QElapsedTimer rest;
    rest.start();
    QTest::qWait(restSeconds * 1000);
    const StProcFigures restEnd = Read(pid);
    // What the program wrote to its standard error at rest, beside all it wrote since it started.
    QTest::qWait(100);
    const int stderrAll = app.StandardError().size();
    const int stderrAtRest = stderrAll - stderrBeforeRest;
    const double restShare = 100.0 * (restEnd.cpuMs - restStart.cpuMs) / static_cast<double>(rest.elapsed());
    const QJsonObject atRest = app.State(30000);
    const int rowsAfter = SwitchesInTree(atRest);
    QVERIFY2(rowsAfter >= switches, qPrintable(QStringLiteral("%1 of %2 in the tree at rest").arg(rowsAfter).arg(switches)));
    const int terminalsAfter = atRest.value(QStringLiteral("terminalRows")).toInt();
    QVERIFY2(terminalsAfter >= allTerminals,
             qPrintable(QStringLiteral("%1 of %2 terminals in the tree at rest").arg(terminalsAfter).arg(allTerminals)));

    // The CPU counts from the process's start: the start-up is part of what the user waits
    // for. What the benchmark's own polls cost the program is taken off.
    const double appearanceCpuMs = appeared.cpuMs - pollsCpuMs;
    // From the window shown: /proc counts in ticks, the polls in nanoseconds, so a size
    // with nothing to show may come out a fraction below zero.
    const double fromShownCpuMs = qMax(0.0, appeared.cpuMs - shown.cpuMs - pollsCpuMs);
    const QByteArray n = size.Name();
    const QByteArray what = terminals > 0 ? n + " (switches x terminals)" : n + " switches";
    std::printf("%s: every switch in the tree %.0f ms after the window showed, every one %.0f ms; CPU %.0f ms from "
                "the start (%.0f ms of it from the window shown), besides %.0f ms answering the benchmark's polls; "
                "threads peak %d, at rest %d; "
                "quiet %.0f ms after that; at rest %.2f %% of a core over %d s, %.1f MiB resident; "
                "tree rows %d, of them switches %d and terminals %d\n",
                what.constData(), switchesMs, appearedMs, appearanceCpuMs, fromShownCpuMs,
                pollsCpuMs, peakThreads,
                restEnd.threads, settledMs, restShare, restSeconds, restEnd.rssMiB,
                atRest.value(QStringLiteral("treeRows")).toInt(), rowsAfter, terminalsAfter);
    // The growth is taken over the appearance's own work: the start-up's fixed cost
    // would flatten it.
    if (terminals > 0)
        m_withTerminals.append({size, fromShownCpuMs, appearanceCpuMs});
    // Each figure beside its goal, or beside a reference where it has none. Every switch
    // is in the tree within a second of the window showing; the CPU of the first
    // appearance, counted from the start, stays within 6 ms a switch with 20 terminals
    // each at 1,000 switches (the goal) and is shown beside the same rate elsewhere.
    if (switches > 0) {
        BenchFigures::GoalRow(("program, " + what + ": every switch in the tree after the window shows vs 1 s").constData(),
                              switchesMs, 1000, "ms");
        if (terminals > 0)
            BenchFigures::TableRow(
                ("program, " + what + ": every switch and terminal in the tree (wall) vs one search cycle").constData(),
                appearedMs, 3000, "ms");
        if (terminals > 0 && switches >= 1000)
            BenchFigures::GoalRow(
                ("program, " + what + ": every switch and terminal in the tree after the window shows vs goal")
                    .constData(),
                appearedMs, kTerminalsShownGoalMs, "ms");
        const QByteArray cpuWhat = "program, " + what + ": CPU of the first appearance from the start vs 6 ms a switch";
        if (switches >= 1000 && terminals > 0)
            BenchFigures::GoalRow(cpuWhat.constData(), appearanceCpuMs, 6.0 * switches, "ms");
        else
            BenchFigures::TableRow(cpuWhat.constData(), appearanceCpuMs, 6.0 * switches, "ms");
    }
    BenchFigures::TableRow(("program, " + what + ": threads at peak vs at rest").constData(), peakThreads,
                           restEnd.threads, "threads");
    const double cpuGoal = switches > 1000 ? 1.2 : 0.7;
    BenchFigures::GoalRow(("program, " + what + ": CPU at rest vs goal").constData(), restShare, cpuGoal, "% core");
    BenchFigures::GoalRow(("program, " + what + ": standard error at rest vs nothing").constData(), stderrAtRest, 0,
                          "bytes");
    BenchFigures::TableRow(("program, " + what + ": standard error since the start").constData(), stderrAll, 0, "bytes");
    // The goals: 75 MiB with no switch, 120 MB up to 1,000 switches and 180 MB at 2,000,
    // each compared in MiB. They are set for switches alone; with terminals the row says
    // which size's goal stands beside it.
    const double rssGoal = switches == 0 ? 75.0 : BenchFigures::MbAsMiB(switches <= 1000 ? 120 : 180);
    const QByteArray rssWhat = "program, " + what + ": resident memory at rest vs "
        + (terminals > 0 ? QByteArray("the goal for ") + QByteArray::number(switches) + " switches without terminals"
                         : QByteArray("goal"));
    if (terminals > 0)
        BenchFigures::TableRow(rssWhat.constData(), restEnd.rssMiB, rssGoal, "MiB");
    else
        BenchFigures::GoalRow(rssWhat.constData(), restEnd.rssMiB, rssGoal, "MiB");

    app.Send("close");
    QVERIFY(app.WaitForExit(60000));
}

// How the first appearance's CPU grows between each two sizes with the same terminals
// per switch, as n^x in switches, beside the goal.
void BenchAppProgram::cleanupTestCase()
{
    for (int i = 0; i < m_withTerminals.size(); ++i) {
        for (int j = i + 1; j < m_withTerminals.size(); ++j) {
            const StSize &a = m_withTerminals.at(i).size;
            const StSize &b = m_withTerminals.at(j).size;
            const double from = m_withTerminals.at(i).fromShownCpuMs;
            const double to = m_withTerminals.at(j).fromShownCpuMs;
            if (a.terminals != b.terminals || a.replyDelayMs != b.replyDelayMs || a.eachReply != b.eachReply
                || a.switches == b.switches || from <= 0 || to <= 0)
                continue;
            const double x = std::log(to / from) / std::log(double(b.switches) / double(a.switches));
            std::printf("first appearance CPU growth %s -> %s: n^%.2f (goal n^%.1f)\n", a.Name().constData(),
                        b.Name().constData(), x, kGrowthGoal);
            BenchFigures::GoalRow(("program, first appearance CPU growth " + a.Name() + " -> " + b.Name() + ": n^x vs goal")
                                      .constData(),
                                  x, kGrowthGoal, "(exponent)");
        }
    }
    // Replies that take milliseconds beside the same network answering at once: the
    // time the switches take to answer is spent waiting, not working. Each side's figure
    // swings from run to run with the machine's load, so both are measured again, taking
    // turns, and the medians are compared.
    const int runs = RatioRuns();
    for (const StMeasured &delayed : qAsConst(m_withTerminals)) {
        if (delayed.size.replyDelayMs == 0)
            continue;
        for (const StMeasured &instant : qAsConst(m_withTerminals)) {
            if (instant.size.replyDelayMs != 0 || instant.size.switches != delayed.size.switches
                || instant.size.terminals != delayed.size.terminals || instant.fromStartCpuMs <= 0)
                continue;
            QList<double> instantRuns{instant.fromStartCpuMs};
            QList<double> delayedRuns{delayed.fromStartCpuMs};
            for (int run = 1; run < runs; ++run) {
                const double i = AppearanceCpuMs(instant.size, run);
                const double d = AppearanceCpuMs(delayed.size, run);
                if (i > 0)
                    instantRuns << i;
                if (d > 0)
                    delayedRuns << d;
            }
            const double ratio = Median(delayedRuns) / Median(instantRuns);
            std::printf("first appearance CPU from the start, runs taking turns: %s %s ms (median %.0f), %s %s ms "
                        "(median %.0f)\n",
                        instant.size.Name().constData(), Figures(instantRuns).constData(), Median(instantRuns),
                        delayed.size.Name().constData(), Figures(delayedRuns).constData(), Median(delayedRuns));
            std::printf("first appearance CPU %s against %s: %.2f times, medians of %d and %d runs (goal %.1f)\n",
                        delayed.size.Name().constData(), instant.size.Name().constData(), ratio,
                        int(delayedRuns.size()), int(instantRuns.size()), kDelayedCpuGoal);
            BenchFigures::GoalRow(("program, first appearance CPU from the start " + delayed.size.Name() + " vs "
                                   + instant.size.Name() + ": times (medians of runs taking turns) vs goal")
                                      .constData(),
                                  ratio, kDelayedCpuGoal, "x");
        }
    }
}

QTEST_GUILESS_MAIN(BenchAppProgram)
#include "bench_app_program.moc"
