// End to end: the Meshlook executable, offscreen in a network namespace with one end
// of a veth pair, against one simulated switch. The adapter is pulled out (the pair
// deleted) for longer than the program takes to lose the switch, and plugged in again
// (the pair made anew) with another unit behind it under the same MAC, which reports a
// new serial number. The switch found again is read as a new switch: the requests for
// its serial number, system name and firmware revision reach it again. Run quiet, and
// with the program pinned to one or two cores that busy loops keep occupied.
// A short interruption (the link down for a few seconds, or the switch silent with the
// link up) is read the same way: the tree shows the new unit's serial number within
// seconds, not at some later periodic read. Two thousand switches back at once after
// such a break are each read again, the window free all the while.
// Needs root; elsewhere it skips with the reason.

#include "support/EndToEnd.h"

#include <QDir>
#include <QJsonArray>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QtTest>

#include <atomic>
#include <pthread.h>
#include <sched.h>
#include <thread>
#include <vector>

using namespace AppTest;
using namespace EndToEnd;

namespace {

constexpr int kFirmwareRevision = 0x0102;
constexpr int kSerialNumber = 0x0103;
constexpr int kSystemName = 0x0106;

cpu_set_t Cores(int count)
{
    cpu_set_t set;
    CPU_ZERO(&set);
    for (int i = 0; i < count; ++i)
        CPU_SET(i, &set);
    return set;
}

// Every thread of the process on the first `cores` cores; the threads it makes later
// inherit it.
bool PinProcess(qint64 pid, int cores)
{
    const cpu_set_t set = Cores(cores);
    const QStringList tasks = QDir(QStringLiteral("/proc/%1/task").arg(pid)).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    bool all = !tasks.isEmpty();
    for (const QString &task : tasks)
        all = sched_setaffinity(static_cast<pid_t>(task.toLongLong()), sizeof set, &set) == 0 && all;
    return all;
}

// A busy loop on each of the first `cores` cores while it lives.
class CBusyCores
{
public:
    explicit CBusyCores(int cores)
    {
        for (int core = 0; core < cores; ++core) {
            m_threads.emplace_back([this, core] {
                cpu_set_t set;
                CPU_ZERO(&set);
                CPU_SET(core, &set);
                pthread_setaffinity_np(pthread_self(), sizeof set, &set);
                volatile unsigned long spin = 0;
                while (!m_stop.load(std::memory_order_relaxed))
                    spin = spin + 1;
            });
        }
    }
    ~CBusyCores()
    {
        m_stop.store(true);
        for (std::thread &thread : m_threads)
            thread.join();
    }

private:
    std::atomic<bool> m_stop{false};
    std::vector<std::thread> m_threads;
};

QJsonObject Switch(const QByteArray &mac, const QString &serial, const QString &name = QStringLiteral("R"),
                   const QString &revision = QStringLiteral("1.02.03"))
{
    return QJsonObject{{"mac", VrmpTestNetwork::MacText(mac)},
                       {"model", "JXQ4710-8G"},
                       {"ports", 8},
                       {"systemName", name},
                       {"portMacs", QJsonObject{{"1", "manager"}}},
                       {"firmwareRevision", revision},
                       {"ip", QJsonObject{{"address", "10.30.0.1"}}},
                       {"values", QJsonArray{QJsonObject{{"function", "system-name"}, {"text", name}},
                                             QJsonObject{{"function", "serial-number"}, {"text", serial}}}}};
}

// `ip` with these arguments; false with its error text.
bool RunIp(const QStringList &arguments, QString *error)
{
    QString ip = QStandardPaths::findExecutable(QStringLiteral("ip"));
    if (ip.isEmpty())
        ip = QStandardPaths::findExecutable(QStringLiteral("ip"), {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")});
    QProcess process;
    process.start(ip, arguments);
    const bool finished = process.waitForStarted(10000) && process.waitForFinished(10000);
    if (!finished)
        process.kill();
    if (!finished || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        *error = QStringLiteral("ip %1: %2").arg(arguments.join(QLatin1Char(' ')),
                                                 QString::fromLocal8Bit(process.readAllStandardError()).trimmed());
        return false;
    }
    return true;
}

// The far end of the segment's link set down or up: the program's end keeps its
// interface and loses or regains its carrier, as when a cable is pulled at the switch.
bool SetFarLink(VrmpTestNetwork &net, bool up, QString *error)
{
    return RunIp({QStringLiteral("-n"), net.Namespace(), QStringLiteral("link"), QStringLiteral("set"),
                  net.FarInterface(0), up ? QStringLiteral("up") : QStringLiteral("down")},
                 error);
}

SimSwitchProcess::Match Read(const QByteArray &mac, int function)
{
    const QString target = VrmpTestNetwork::MacText(mac);
    return [target, function](const QJsonObject &e) {
        return SimSwitchProcess::Request(8)(e) && e.value(QStringLiteral("function")).toInt(-1) == function
            && e.value(QStringLiteral("target")).toString().compare(target, Qt::CaseInsensitive) == 0;
    };
}

} // namespace

class TestAppReconnectE2e : public QObject
{
    Q_OBJECT

private slots:
    void switchFoundAgainIsReadAgain_data();
    void switchFoundAgainIsReadAgain();
    void switchBackAfterAShortBreakIsReadAgainAtOnce_data();
    void switchBackAfterAShortBreakIsReadAgainAtOnce();
    void networkBackAfterAShortBreakLeavesTheWindowFree_data();
    void networkBackAfterAShortBreakLeavesTheWindowFree();
};

void TestAppReconnectE2e::switchFoundAgainIsReadAgain_data()
{
    QTest::addColumn<int>("outageMs");
    QTest::addColumn<int>("cores"); // the program pinned to these many cores, each kept busy; 0: neither
    QTest::newRow("12 s out, quiet") << 12000 << 0;
    QTest::newRow("12 s out, one busy core") << 12000 << 1;
    QTest::newRow("12 s out, two busy cores") << 12000 << 2;
    QTest::newRow("25 s out, two busy cores") << 25000 << 2;
}

void TestAppReconnectE2e::switchFoundAgainIsReadAgain()
{
    QFETCH(int, outageMs);
    QFETCH(int, cores);
    CMeshlookOnSimulatedNetwork e2e(QStringLiteral("r"));
    if (!e2e.SetUp())
        return;
    const QByteArray mac = VrmpTestNetwork::UniqueMac(0x52, 1);
    SimSwitchProcess *peer = e2e.StartSwitches({Switch(mac, QStringLiteral("SER-OLD"))});
    if (!peer)
        return;
    if (!e2e.StartMeshlook())
        return;
    CMeshlookOnSimulatedNetwork *run = &e2e;
    CMeshlookProcess &app = e2e.App();
    std::unique_ptr<CBusyCores> busy;
    if (cores > 0) {
        QVERIFY(PinProcess(app.Pid(), cores));
        busy.reset(new CBusyCores(cores));
    }
    auto inTree = [run, &mac] {
        const QString wanted = QString::fromLatin1(mac.toHex());
        for (const QJsonValue &item : run->Ask("tree", QStringLiteral("tree")).value(QStringLiteral("items")).toArray()) {
            if (item.toObject().value(QStringLiteral("mac")).toString() == wanted)
                return true;
        }
        return false;
    };

    QVERIFY2(e2e.WaitInTree(mac), app.StandardError().right(3000).constData());
    QVERIFY(peer->WaitFor(Read(mac, kSerialNumber), 1, 90000));

    // The adapter pulled out: the switch is lost and the tree empties.
    QElapsedTimer outage;
    outage.start();
    QString error;
    QVERIFY2(e2e.Net().PullLink(0, e2e.AppNamespace(), &error), qPrintable(error));
    QVERIFY2(QTest::qWaitFor([&] { return !inTree(); }, 90000), "the switch was never lost");
    // The rest of the outage is the scenario's own length.
    QTest::qWait(static_cast<int>(qMax<qint64>(0, outageMs - outage.elapsed())));

    // Plugged in again, another unit behind the same MAC.
    QVERIFY2(e2e.Net().PlugLink(0, e2e.AppNamespace(), &error), qPrintable(error));
    peer = e2e.StartSwitches({Switch(mac, QStringLiteral("SER-NEW"))});
    if (!peer)
        return;
    QVERIFY2(e2e.WaitInTree(mac), app.StandardError().right(3000).constData());
    for (int function : {kSerialNumber, kSystemName, kFirmwareRevision})
        QVERIFY2(peer->WaitFor(Read(mac, function), 1, 60000),
                 qPrintable(QStringLiteral("no read of function 0x%1 reached the switch found again").arg(function, 4, 16,
                                                                                                   QLatin1Char('0'))));
    // And the tree names it by the serial number read.
    auto label = [run, &mac] {
        const QString wanted = QString::fromLatin1(mac.toHex());
        for (const QJsonValue &item : run->Ask("tree", QStringLiteral("tree")).value(QStringLiteral("items")).toArray()) {
            if (item.toObject().value(QStringLiteral("mac")).toString() == wanted)
                return item.toObject().value(QStringLiteral("label")).toString();
        }
        return QString();
    };
    QVERIFY2(QTest::qWaitFor([&] { return label().contains(QStringLiteral("SER-NEW")); }, 10000),
             qPrintable(QStringLiteral("the tree still shows \"%1\"").arg(label())));

    busy.reset();
    app.Send("close");
    QVERIFY(app.WaitForExit(60000));
    QCOMPARE(app.ExitCode(), 0);
}

void TestAppReconnectE2e::switchBackAfterAShortBreakIsReadAgainAtOnce_data()
{
    QTest::addColumn<bool>("linkDown"); // the link down for the break; else the switch silent with it up
    QTest::addColumn<int>("breakMs");
    QTest::addColumn<bool>("renamed"); // the new unit's system name (its search reply) differs too
    QTest::addColumn<int>("cores"); // the program pinned to these many cores, each kept busy; 0: neither
    QTest::newRow("link down 2 s, renamed, quiet") << true << 2000 << true << 0;
    QTest::newRow("link down 2 s, renamed, two busy cores") << true << 2000 << true << 2;
    QTest::newRow("link down 4 s, same name, quiet") << true << 4000 << false << 0;
    QTest::newRow("silent 5 s with the link up, same name, quiet") << false << 5000 << false << 0;
    QTest::newRow("silent 5 s with the link up, same name, two busy cores") << false << 5000 << false << 2;
}

void TestAppReconnectE2e::switchBackAfterAShortBreakIsReadAgainAtOnce()
{
    // Shorter than the program takes to lose a switch: the tree may never drop it. The
    // unit back behind the MAC has a new serial number and firmware revision, and a new
    // system name where the row says so (a break of 2 s may fall between two searches,
    // and then only the reply's new name tells); the tree shows its serial number within
    // kShownMs of its return. The bound only shows a wait for a periodic read (about
    // 25 s), not a busy machine's slowness.
    constexpr int kShownMs = 10000;
    QFETCH(bool, linkDown);
    QFETCH(int, breakMs);
    QFETCH(bool, renamed);
    QFETCH(int, cores);
    CMeshlookOnSimulatedNetwork e2e(QStringLiteral("b"));
    if (!e2e.SetUp())
        return;
    const QByteArray mac = VrmpTestNetwork::UniqueMac(0x53, 1);
    SimSwitchProcess *peer = e2e.StartSwitches({Switch(mac, QStringLiteral("SER-OLD"), QStringLiteral("before"))});
    if (!peer)
        return;
    if (!e2e.StartMeshlook())
        return;
    CMeshlookOnSimulatedNetwork *run = &e2e;
    CMeshlookProcess &app = e2e.App();
    std::unique_ptr<CBusyCores> busy;
    if (cores > 0) {
        QVERIFY(PinProcess(app.Pid(), cores));
        busy.reset(new CBusyCores(cores));
    }
    auto label = [run, &mac] {
        const QString wanted = QString::fromLatin1(mac.toHex());
        for (const QJsonValue &item : run->Ask("tree", QStringLiteral("tree")).value(QStringLiteral("items")).toArray()) {
            if (item.toObject().value(QStringLiteral("mac")).toString() == wanted)
                return item.toObject().value(QStringLiteral("label")).toString();
        }
        return QString();
    };
    QVERIFY2(QTest::qWaitFor([&] { return label().contains(QStringLiteral("SER-OLD")); }, 90000),
             qPrintable(QStringLiteral("the tree never showed the first serial number; its label: \"%1\"").arg(label())));

    // The break: the old unit goes, and the new one answers once it ends.
    QElapsedTimer pause;
    pause.start();
    QString error;
    if (linkDown)
        QVERIFY2(SetFarLink(e2e.Net(), false, &error), qPrintable(error));
    peer->Stop();
    QTest::qWait(static_cast<int>(qMax<qint64>(0, breakMs - pause.elapsed())));
    if (linkDown)
        QVERIFY2(SetFarLink(e2e.Net(), true, &error), qPrintable(error));
    peer = e2e.StartSwitches({Switch(mac, QStringLiteral("SER-NEW"), renamed ? QStringLiteral("after") : QStringLiteral("before"),
                                     QStringLiteral("2.00.00"))});
    if (!peer)
        return;
    QElapsedTimer back;
    back.start();
    const bool shown = QTest::qWaitFor([&] { return label().contains(QStringLiteral("SER-NEW")); }, kShownMs);
    const qint64 took = back.elapsed();
    QVERIFY2(shown, qPrintable(QStringLiteral("%1 ms after the switch came back the tree still showed \"%2\"")
                                   .arg(took)
                                   .arg(label())));
    for (int function : {kSerialNumber, kSystemName, kFirmwareRevision})
        QVERIFY2(peer->WaitFor(Read(mac, function), 1, 1000),
                 qPrintable(QStringLiteral("no read of function 0x%1 reached the switch back").arg(function, 4, 16,
                                                                                                  QLatin1Char('0'))));

    busy.reset();
    app.Send("close");
    QVERIFY(app.WaitForExit(60000));
    QCOMPARE(app.ExitCode(), 0);
}

void TestAppReconnectE2e::networkBackAfterAShortBreakLeavesTheWindowFree_data()
{
    QTest::addColumn<int>("switches"); // chains of at most a thousand, each hung from the one before
    QTest::addColumn<int>("breakMs");
    QTest::addColumn<int>("cores"); // the program pinned to these many cores, each kept busy
    QTest::newRow("2000 switches, link down 4 s, two busy cores") << 2000 << 4000 << 2;
}

void TestAppReconnectE2e::networkBackAfterAShortBreakLeavesTheWindowFree()
{
    // Every switch of a large network silent at once for a few seconds (the link down at
    // their end, shorter than the program takes to lose them), then back at once. Each
    // is read again, and the window stays free all the while: the watch over its thread
    // (CMeshlookProcess) fails the test on a block or a long busy turn. The bounds show
    // a hang only.
    constexpr int kPerPeer = 1000;
    QFETCH(int, switches);
    QFETCH(int, breakMs);
    QFETCH(int, cores);
    // The system-name reads that reached the switches: in all, and the switches read
    // once `counting` was set. Declared first: the peers report until they are gone.
    int nameReads = 0;
    bool counting = false;
    QSet<QString> readSince;
    CMeshlookOnSimulatedNetwork e2e(QStringLiteral("k"));
    if (!e2e.SetUp())
        return;
    const auto chainBase = [](int k) {
        return QByteArray::fromHex("025c5a000001").replace(2, 1, QByteArray(1, char(0x5a + k)));
    };
    const int chains = (switches + kPerPeer - 1) / kPerPeer;
    for (int first = 0, k = 0; first < switches; first += kPerPeer, ++k) {
        QStringList arguments{QStringLiteral("--chain"), QString::number(qMin(kPerPeer, switches - first)),
                              QStringLiteral("--base-mac"), VrmpTestNetwork::MacText(chainBase(k)),
                              QStringLiteral("--search-spread-us"), QString::number(100LL * switches)};
        if (k > 0)
            arguments << QStringLiteral("--uplink-mac") << VrmpTestNetwork::MacText(chainBase(k - 1));
        if (k + 1 < chains)
            arguments << QStringLiteral("--branch-mac") << VrmpTestNetwork::MacText(chainBase(k + 1));
        QString error;
        SimSwitchProcess *peer = e2e.Net().StartPeer(arguments, 0, &error);
        QVERIFY2(peer, qPrintable(error));
        QObject::connect(peer, &SimSwitchProcess::eventReceived, [&](const QJsonObject &e) {
            if (!SimSwitchProcess::Request(8)(e) || e.value(QStringLiteral("function")).toInt(-1) != kSystemName)
                return;
            ++nameReads;
            if (counting)
                readSince.insert(e.value(QStringLiteral("target")).toString().toLower());
        });
    }
    if (!e2e.StartMeshlook())
        return;
    CMeshlookProcess &app = e2e.App();
    QVERIFY(PinProcess(app.Pid(), cores));
    std::unique_ptr<CBusyCores> busy(new CBusyCores(cores));
    auto inTree = [&app] {
        const QJsonObject state = app.State(30000);
        return qMin(state.value(QStringLiteral("agents")).toInt(), state.value(QStringLiteral("treeSwitchRows")).toInt());
    };
    QVERIFY2(QTest::qWaitFor([&] { return inTree() >= switches; }, 300000),
             qPrintable(QStringLiteral("%1 switches in the tree, not %2").arg(inTree()).arg(switches)));

    QString error;
    QVERIFY2(SetFarLink(e2e.Net(), false, &error), qPrintable(error));
    QTest::qWait(breakMs);
    QVERIFY2(SetFarLink(e2e.Net(), true, &error), qPrintable(error));
    counting = true;
    QElapsedTimer back;
    back.start();
    // Every switch is read again after the break (the reads of those found at the
    // start and not yet read count too).
    const bool allRead = QTest::qWaitFor([&] { return readSince.size() >= switches; }, 600000);
    QVERIFY2(allRead, qPrintable(QStringLiteral("%1 of %2 switches read again within %3 s of their return")
                                     .arg(readSince.size())
                                     .arg(switches)
                                     .arg(back.elapsed() / 1000)));
    qInfo("every switch read again %lld s after the break ended; %d system-name reads in all", back.elapsed() / 1000,
          nameReads);
    QCOMPARE(inTree(), switches);
    app.Check();
    busy.reset();
    app.Send("close");
    QVERIFY(app.WaitForExit(60000));
    QCOMPARE(app.ExitCode(), 0);
}

QTEST_GUILESS_MAIN(TestAppReconnectE2e)
#include "tst_app_reconnect_e2e.moc"
