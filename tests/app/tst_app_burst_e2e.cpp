// End to end: the Meshlook executable, offscreen in a network namespace, against 2,000
// simulated switches (two chains of a thousand, one network). Once every switch is in
// the tree and has been read, the segment's far end goes down for a few seconds (the
// switches miss a search but are not lost) and comes up again, with every core of the
// machine kept busy by two busy loops each. Every switch back is read again and the
// model tells the window of each fact it learns: the window's thread must keep
// answering the harness all the while. Its longest answer is compared with a few
// seconds, which only a window drawing once a fact (a whole tree and reference list a
// switch) exceeds; and every switch's details are read again after the break.
// Needs root; elsewhere it skips with the reason.

#include "support/EndToEnd.h"

#include <QDir>
#include <QElapsedTimer>
#include <QHash>
#include <QJsonArray>
#include <QSet>
#include <QStandardPaths>
#include <QtTest>

#include <csignal>
#include <ctime>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

using namespace AppTest;
using namespace EndToEnd;

namespace {

constexpr int kSwitchesPerPeer = 1000;
constexpr int kSwitches = 2000;
constexpr int kSerialNumber = 0x0103;
// Bounds that show a hang, never a machine's speed.
constexpr int kAppearanceBoundMs = 600000;
constexpr int kStallBoundMs = 5000;       // the window's longest answer during the burst
constexpr int kDetailsBackBoundMs = 300000; // every switch read again after the break
constexpr int kBusyBoundMs = 900000;      // the busy loops end by themselves after this

// Two busy loops a core, each a child process of its own that spins until its time
// is up (or it is killed): the machine as loaded as the shared one the fault showed on.
class CBusyLoops
{
public:
    CBusyLoops(int count, int boundMs)
    {
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        const time_t until = now.tv_sec + boundMs / 1000 + 1;
        for (int i = 0; i < count; ++i) {
            const pid_t pid = fork();
            if (pid == 0) {
                // Only async-signal-safe calls in the child of a threaded process; it
                // ends with the test, however the test ends.
                prctl(PR_SET_PDEATHSIG, SIGKILL);
                timespec t{};
                volatile unsigned long spin = 0;
                for (;;) {
                    for (int k = 0; k < 1000000; ++k)
                        spin = spin + 1;
                    clock_gettime(CLOCK_MONOTONIC, &t);
                    if (t.tv_sec >= until)
                        _exit(0);
                }
            }
            if (pid > 0)
                m_children.push_back(pid);
        }
    }
    ~CBusyLoops()
    {
        for (pid_t pid : m_children)
            kill(pid, SIGKILL);
        for (pid_t pid : m_children)
            waitpid(pid, nullptr, 0);
    }
    int Count() const { return static_cast<int>(m_children.size()); }

private:
    std::vector<pid_t> m_children;
};

// The switches whose serial number the simulators were asked for since each one's
// event `from` (a peer's events are read once, whatever the number of looks).
class CSerialReads
{
public:
    explicit CSerialReads(const QList<SimSwitchProcess *> &peers) : m_peers(peers), m_seen(peers.size(), 0) {}
    // From now on only reads after this moment count.
    void Restart()
    {
        m_targets.clear();
        for (int i = 0; i < m_peers.size(); ++i)
            m_seen[i] = m_peers.at(i)->Events().size();
    }
    int Count()
    {
        for (int i = 0; i < m_peers.size(); ++i) {
            const QList<QJsonObject> &events = m_peers.at(i)->Events();
            for (; m_seen[i] < events.size(); ++m_seen[i]) {
                const QJsonObject &e = events.at(m_seen[i]);
                if (SimSwitchProcess::Request(8)(e) && e.value(QStringLiteral("function")).toInt(-1) == kSerialNumber)
                    m_targets.insert(e.value(QStringLiteral("target")).toString().toLower());
            }
        }
        return m_targets.size();
    }

private:
    QList<SimSwitchProcess *> m_peers;
    std::vector<int> m_seen;
    QSet<QString> m_targets;
};

} // namespace

class TestAppBurstE2e : public QObject
{
    Q_OBJECT

public:
    TestAppBurstE2e()
    {
        // The first appearance and the reads after the break may take QtTest's five
        // minutes a function on a busy machine. Read before the first function runs.
        if (qEnvironmentVariableIsEmpty("QTEST_FUNCTION_TIMEOUT"))
            qputenv("QTEST_FUNCTION_TIMEOUT", QByteArray::number(kAppearanceBoundMs + kDetailsBackBoundMs + 300000));
    }

private slots:
    void initTestCase();
    void windowAnswersThroughTheReturnOfEverySwitch_data();
    void windowAnswersThroughTheReturnOfEverySwitch();
};

void TestAppBurstE2e::initTestCase()
{
    if (qEnvironmentVariableIsEmpty("MESHLOOK_BIN_DIR"))
        qputenv("MESHLOOK_BIN_DIR", QFile::encodeName(QCoreApplication::applicationDirPath()));
}

void TestAppBurstE2e::windowAnswersThroughTheReturnOfEverySwitch_data()
{
    QTest::addColumn<int>("downMs");
    QTest::newRow("down 1 s") << 1000;
    QTest::newRow("down 3 s") << 3000;
    QTest::newRow("down 7 s") << 7000;
}

void TestAppBurstE2e::windowAnswersThroughTheReturnOfEverySwitch()
{
    QFETCH(int, downMs);
    CMeshlookOnSimulatedNetwork e2e(QStringLiteral("u%1").arg(downMs / 1000));
    if (!e2e.SetUp())
        return;
    // Each chain's base differs in its third octet; the second hangs from the first.
    const auto chainBase = [](int k) {
        return QByteArray::fromHex("025c4a000001").replace(2, 1, QByteArray(1, char(0x4a + k)));
    };
    QList<SimSwitchProcess *> peers;
    const int chains = kSwitches / kSwitchesPerPeer;
    for (int k = 0; k < chains; ++k) {
        QStringList arguments{QStringLiteral("--chain"), QString::number(kSwitchesPerPeer), QStringLiteral("--base-mac"),
                              VrmpTestNetwork::MacText(chainBase(k))};
        if (k > 0)
            arguments << QStringLiteral("--uplink-mac") << VrmpTestNetwork::MacText(chainBase(k - 1));
        if (k + 1 < chains)
            arguments << QStringLiteral("--branch-mac") << VrmpTestNetwork::MacText(chainBase(k + 1));
        arguments << QStringLiteral("--search-spread-us") << QString::number(100LL * kSwitches) << QStringLiteral("--seed")
                  << QString::number(k + 1);
        QString error;
        SimSwitchProcess *peer = e2e.Net().StartPeer(arguments, 0, &error);
        QVERIFY2(peer, qPrintable(error));
        peers.append(peer);
    }
    if (!e2e.StartMeshlook())
        return;
    CMeshlookProcess &app = e2e.App();
    CSerialReads reads(peers);

    // Every switch in the tree and read once: the first appearance is over.
    QElapsedTimer appearance;
    appearance.start();
    bool appeared = false;
    while (!appeared && appearance.elapsed() < kAppearanceBoundMs) {
        const QJsonObject state = app.State(60000);
        appeared = state.value(QStringLiteral("agents")).toInt() >= kSwitches
            && state.value(QStringLiteral("treeSwitchRows")).toInt() >= kSwitches && reads.Count() >= kSwitches;
        if (!appeared)
            QTest::qWait(500);
    }
    qInfo("every switch in the tree and read %lld ms after the start", appearance.elapsed());
    QVERIFY2(appeared, qPrintable(QStringLiteral("after %1 ms: %2 switches read; %3")
                                      .arg(appearance.elapsed())
                                      .arg(reads.Count())
                                      .arg(QString::fromUtf8(QJsonDocument(app.State()).toJson(QJsonDocument::Compact)))));

    // Every core busy, then the break.
    const long cores = qMax(1L, sysconf(_SC_NPROCESSORS_ONLN));
    CBusyLoops busy(static_cast<int>(2 * cores), kBusyBoundMs);
    QCOMPARE(busy.Count(), static_cast<int>(2 * cores));
    const QStringList far{QStringLiteral("-n"), e2e.Net().Namespace(), QStringLiteral("link"), QStringLiteral("set"),
                          e2e.Net().FarInterface(0)};
    QString error;
    QElapsedTimer down;
    down.start();
    QVERIFY2(RunIp(far + QStringList{QStringLiteral("down")}, &error), qPrintable(error));
    qint64 longest = 0;
    while (down.elapsed() < downMs) {
        QElapsedTimer answer;
        answer.start();
        QVERIFY(!app.State(120000).isEmpty());
        longest = qMax(longest, answer.elapsed());
        QTest::qWait(50);
    }
    reads.Restart();
    QVERIFY2(RunIp(far + QStringList{QStringLiteral("up")}, &error), qPrintable(error));

    // The window asked the whole time every switch is read again.
    QElapsedTimer back;
    back.start();
    qint64 allBackMs = -1;
    int answers = 0;
    while (back.elapsed() < kDetailsBackBoundMs) {
        QElapsedTimer answer;
        answer.start();
        const QJsonObject state = app.State(120000);
        const qint64 took = answer.elapsed();
        QVERIFY2(!state.isEmpty(), qPrintable(QStringLiteral("no answer within %1 ms").arg(took)));
        longest = qMax(longest, took);
        ++answers;
        if (answers % 50 == 0)
            qInfo("%lld ms after the up: %d switches read again, longest answer %lld ms", back.elapsed(), reads.Count(),
                  longest);
        if (reads.Count() >= kSwitches) {
            allBackMs = back.elapsed();
            break;
        }
        QTest::qWait(50);
    }
    qInfo("down %d ms: the window's longest answer %lld ms over %d answers; every switch read again %lld ms after the up "
          "(%d of %d)",
          downMs, longest, answers, allBackMs, reads.Count(), kSwitches);
    QVERIFY2(longest < kStallBoundMs,
             qPrintable(QStringLiteral("the window did not answer for %1 ms after the switches came back").arg(longest)));
    QVERIFY2(allBackMs >= 0, qPrintable(QStringLiteral("%1 of %2 switches read again within %3 ms of the up")
                                            .arg(reads.Count())
                                            .arg(kSwitches)
                                            .arg(kDetailsBackBoundMs)));

    app.Send("close");
    QVERIFY(app.WaitForExit(60000));
    QCOMPARE(app.ExitCode(), 0);
}

QTEST_GUILESS_MAIN(TestAppBurstE2e)
#include "tst_app_burst_e2e.moc"
