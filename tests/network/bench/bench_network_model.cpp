// The network model's passes over a large network, fed straight into the model:
// a topology pass (every switch's search reply once, nothing changed), a comparison
// pass (the tree rebuilt against a snapshot of the same network, with the label,
// comment and caution upkeep), a lost-detection pass (every switch answered) and one
// that loses a switch. Prints the CPU time of each pass on the calling thread (the
// median and the least of the rounds) and the peak memory, and the comparison pass
// after one switch's terminal moved to another port, the case a running network meets
// most, beside a plain comparison of the same lists written the textbook way; once all
// sizes ran, how both grow with the network (n^k between each two sizes). Then the
// first appearance:
// every switch's first terminal pass at once, as after the first search, the switches
// queued for a few threads that each take the next one; its figure is the CPU all of
// these passes took together, beside the pages they touched for the first time. The switches answer those passes from a fixed table
// without the fake's call log, so the figure is the model's own. Last, the live model
// at rest: every switch answering every search, the threads the process holds and the
// CPU it takes (all its threads, % of one core) over a few seconds once the network
// has appeared; with --idle-held, while a batch operation holds the monitoring
// with every switch's terminal pass asked.
//
//   bench_network_model [--switches 100,300,1000] [--ports 52] [--terminals 20] [--rounds 5]
//                       [--first-appearance 100,300,1000,2000] [--threads 8]
//                       [--idle 100,1000] [--idle-seconds 10] [--idle-cautions 0] [--idle-held]
//
// Meaningful only from a Release build without sanitizers. Not run by CTest.

#include "network/CNetworkManager.h"
#include "network/CNetworkThreads.h"
#include "network/CSnapshot.h"

#include "common/QvzTiming.h"
#include "events/ENetworkEventNum.h"
#include "registry/CKeepAliveStateManager.h"
#include "registry/CModelInfo.h"
#include "support/FakeNetworkController.h"
#include "support/FakeNetworkHost.h"
#include "support/ModelStack.h"
#include "support/BenchFigures.h"
#include "support/OwnTestHome.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLoggingCategory>
#include <QMap>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <future>
#include <memory>
#include <thread>
#include <unordered_map>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

using namespace BenchFigures;

namespace {

QByteArray MacOf(quint8 kind, int n)
{
    QByteArray mac = QByteArray::fromHex("020000000000");
    mac[1] = static_cast<char>(kind);
    mac[3] = static_cast<char>((n >> 16) & 0xFF);
    mac[4] = static_cast<char>((n >> 8) & 0xFF);
    mac[5] = static_cast<char>(n & 0xFF);
    return mac;
}

// Answers the reads of a terminal pass from devices fixed before the passes start,
// without the call log and the lock a test reads the fake through: the first
// appearance's figure is the model's CPU, not the recording of the calls.
class CQuietController : public FakeNetworkController
{
public:
    void Freeze(const QHash<QByteArray, Device> &devices) { m_frozen = devices; }

    quint32 GetSerialNumber(const unsigned char *mac, char *buffer, int length) override
    {
        const Device *d = Of(mac);
        if (!d || length <= 64)
            return d ? 2 : kSilent;
        memset(buffer, 0, static_cast<size_t>(length));
        memcpy(buffer, d->serial.constData(), static_cast<size_t>(qMin(d->serial.size(), length)));
        return 0;
    }
    quint32 GetPortSpeed(const unsigned char *mac, int port, int *out) override
    {
        const Device *d = Of(mac);
        if (!d)
            return kSilent;
        *out = d->portSpeed.value(port);
        return 0;
    }
    quint32 GetMacAddrConnectPort(const unsigned char *mac, int port, std::list<StMacAddr> *list,
                                  int speedCode) override
    {
        const Device *d = Of(mac);
        if (!d)
            return kSilent;
        const int speed = speedCode == -1 ? d->portSpeed.value(port) : speedCode;
        if (speed == 0)
            return 0;
        for (const QByteArray &learned : d->learned.value(port)) {
            StMacAddr entry;
            memcpy(entry.addr, learned.constData(), 6);
            list->push_back(entry);
        }
        return 0;
    }

private:
    const Device *Of(const unsigned char *mac) const
    {
        if (!mac)
            return nullptr;
        auto it = m_frozen.constFind(QByteArray::fromRawData(reinterpret_cast<const char *>(mac), 6));
        return it == m_frozen.constEnd() ? nullptr : &it.value();
    }

    QHash<QByteArray, Device> m_frozen;
};

// A large network's threads can take long to end: wait for them as long as it takes.
struct StNetwork : StModelStack {
    QList<StSearchReply> replies;
    ~StNetwork()
    {
        while (!EndAll())
            ;
    }
};

// A tree of switches, three below each; switch 0 reports the computer on port 1,
// every other switch its parent on port 1 and its children on ports 2 to 4.
// Terminals sit on ports 5 onwards, one learned MAC each.
void BuildSwitches(StNetwork &n, int switches, int ports, int terminalsPerSwitch,
                   QHash<QByteArray, FakeNetworkController::Device> *devices = nullptr)
{
    const QByteArray pc = MacOf(0xcc, 1);
    n.host.SetOwnInterface(pc);
    for (int i = 0; i < switches; ++i) {
        StSearchReply reply;
        memset(&reply, 0, sizeof reply);
        const QByteArray mac = MacOf(0x5c, i);
        memcpy(reply.mac, mac.constData(), 6);
        qstrncpy(reply.modelName, "JXQ4810-52GT", sizeof reply.modelName);
        // The name its status read gives too: a switch whose two answers disagreed
        // would be renamed on every search, and the rest would measure that.
        qstrncpy(reply.systemName, FakeNetworkController::Device().systemName.constData(), sizeof reply.systemName);
        qstrncpy(reply.stackModelName[0], "JXQ4810-52GT", sizeof reply.stackModelName[0]);
        reply.portCount = static_cast<quint32>(ports);
        const QByteArray up = i == 0 ? pc : MacOf(0x5c, (i - 1) / 3);
        memcpy(reply.portMacs[0], up.constData(), 6);
        for (int c = 1; c <= 3; ++c) {
            const int child = 3 * i + c;
            if (child < switches)
                memcpy(reply.portMacs[c], MacOf(0x5c, child).constData(), 6);
        }
        n.replies.append(reply);

        FakeNetworkController::Device device;
        for (int t = 0; t < terminalsPerSwitch && 5 + t <= ports; ++t) {
            device.portSpeed.insert(5 + t, 5);
            device.learned.insert(5 + t, {MacOf(0x7e, i * terminalsPerSwitch + t)});
        }
        n.facade.SetDevice(mac, device);
        if (devices)
            devices->insert(mac, device);
    }
}

void Build(StNetwork &n, int switches, int ports, int terminalsPerSwitch,
           QHash<QByteArray, FakeNetworkController::Device> *devices = nullptr)
{
    BuildSwitches(n, switches, ports, terminalsPerSwitch, devices);
    // The terminal threads the first replies start are held idle and stopped: the
    // passes are run below, one after the other, on this thread.
    n.host.SetIdle(true);
    for (StSearchReply &reply : n.replies)
        n.network->UpdateNetworkInfo(&reply);
    n.network->StopRequestTermConnectUpdateThread();
    while (!n.network->IsFinishTermConnectUpdateThread())
        QThread::msleep(10);
    n.host.SetIdle(false);
    std::atomic<bool> stop{false};
    std::atomic<bool> force{false};
    for (int i = 0; i < switches; ++i)
        n.network->UpdateTermConnectInfo(&stop, &force, MacOf(0x5c, i));
    n.facade.clearCalls();
}

// The calling thread's minor page faults so far.
qint64 ThreadMinorFaults()
{
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_minflt;
}

// The first passes of every switch at once, as after the first search: `threads`
// threads (0: one per switch) let go together, each taking the next switch of the
// queue and adding up the CPU its passes took (what they merged and any recompute of
// the tree they ran).
void RunFirstAppearanceAtScale(int switches, int ports, int terminalsPerSwitch, int threadCount)
{
    StNetwork n;
    QHash<QByteArray, FakeNetworkController::Device> devices;
    BuildSwitches(n, switches, ports, terminalsPerSwitch, &devices);
    // The replies make the links; the terminal threads they start are stopped unused.
    n.host.SetIdle(true);
    for (StSearchReply &reply : n.replies)
        n.network->UpdateNetworkInfo(&reply);
    n.network->StopRequestTermConnectUpdateThread();
    while (!n.network->IsFinishTermConnectUpdateThread())
        QThread::msleep(10);
    n.host.SetIdle(false);
    // The passes read the switches through the quiet controller.
    CQuietController quiet;
    quiet.Freeze(devices);
    n.host.controller = &quiet;
    n.Wire();

    const int told0 = n.host.count(QStringLiteral("NotifyNetworkStateUpdate"));
    const int pool = threadCount <= 0 ? switches : qMin(threadCount, switches);
    std::promise<void> start;
    const std::shared_future<void> go = start.get_future().share();
    std::atomic<qint64> cpuUs{0};
    // Pages the passes touched for the first time: on a virtual machine each costs
    // tens of microseconds, so much of the CPU figure can be the memory it grows by.
    std::atomic<qint64> faults{0};
    // The switches wait in one queue, as for a pool's workers: each thread takes the
    // next one when its pass is done.
    std::atomic<int> next{0};
    std::vector<std::thread> threads;
    threads.reserve(static_cast<size_t>(pool));
    for (int k = 0; k < pool; ++k) {
        threads.emplace_back([&n, &cpuUs, &faults, &next, go, switches] {
            go.wait();
            const qint64 faultsBefore = ThreadMinorFaults();
            const double before = ThreadCpuMs();
            std::atomic<bool> stop{false};
            std::atomic<bool> force{false};
            for (int i = next.fetch_add(1); i < switches; i = next.fetch_add(1))
                n.network->UpdateTermConnectInfo(&stop, &force, MacOf(0x5c, i));
            cpuUs += static_cast<qint64>((ThreadCpuMs() - before) * 1000.0);
            faults += ThreadMinorFaults() - faultsBefore;
        });
    }
    QElapsedTimer clock;
    clock.start();
    start.set_value();
    for (std::thread &thread : threads)
        thread.join();
    const double wallMs = static_cast<double>(clock.elapsed());
    QList<CCompareMatchInfo> rows;
    n.network->GetCompareMatchInfoList(rows);
    n.host.controller = &n.facade;
    n.Wire();
    printf("%5d switches x %d terminals, %4d threads: first appearance %9.1f ms CPU (%.0f ms wall), %d network-state "
           "notifications, %d rows, %lld pages first touched\n",
           switches, terminalsPerSwitch, pool, static_cast<double>(cpuUs.load()) / 1000.0, wallMs,
           n.host.count(QStringLiteral("NotifyNetworkStateUpdate")) - told0, int(rows.size()),
           static_cast<long long>(faults.load()));
    fflush(stdout);
}

void RunFirstAppearance(int switches, int ports, int terminalsPerSwitch, int threadCount)
{
    // At real timing: the network's other threads wake as seldom as they do in use.
    const int scale = QvzTiming::ScalePercent();
    QvzTiming::SetScalePercent(100);
    RunFirstAppearanceAtScale(switches, ports, terminalsPerSwitch, threadCount);
    QvzTiming::SetScalePercent(scale);
}

int ProcessThreads()
{
    return int(QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}

double ProcessCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// One thread of the process as the kernel counts it: its name, the CPU it has run
// (ns, from schedstat) and the times it went to sleep of its own accord.
struct StThreadUse {
    QByteArray name;
    qint64 cpuNs = 0;
    qint64 sleeps = 0;
};

QByteArray ReadProc(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QHash<qint64, StThreadUse> ThreadUse()
{
    QHash<qint64, StThreadUse> use;
    const QString tasks = QStringLiteral("/proc/self/task/");
    for (const QString &tid : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        StThreadUse thread;
        thread.name = ReadProc(tasks + tid + QStringLiteral("/comm")).trimmed();
        thread.cpuNs = ReadProc(tasks + tid + QStringLiteral("/schedstat")).split(' ').value(0).toLongLong();
        for (const QByteArray &line : ReadProc(tasks + tid + QStringLiteral("/status")).split('\n')) {
            if (line.startsWith("voluntary_ctxt_switches:"))
                thread.sleeps = line.mid(line.indexOf(':') + 1).trimmed().toLongLong();
        }
        use.insert(tid.toLongLong(), thread);
    }
    return use;
}

// What each kind of thread took between two readings, by thread name: the threads,
// their CPU (% of one core over wallMs) and their wakes per second. The calling
// thread is the harness (it only waits and looks); every other thread is the
// product's, the fake's answers included, as they run on the product's threads.
void PrintThreadUse(const QHash<qint64, StThreadUse> &before, const QHash<qint64, StThreadUse> &after, qint64 wallMs)
{
    struct StSum {
        int threads = 0;
        double cpuMs = 0;
        qint64 sleeps = 0;
    };
    const qint64 self = static_cast<qint64>(gettid());
    QMap<QByteArray, StSum> byName;
    StSum product;
    for (auto it = after.constBegin(); it != after.constEnd(); ++it) {
        const StThreadUse start = before.value(it.key());
        StSum &sum = byName[it.key() == self ? QByteArray("(harness) ") + it->name : it->name];
        const double cpuMs = static_cast<double>(it->cpuNs - start.cpuNs) / 1e6;
        const qint64 sleeps = it->sleeps - start.sleeps;
        ++sum.threads;
        sum.cpuMs += cpuMs;
        sum.sleeps += sleeps;
        if (it.key() != self) {
            ++product.threads;
            product.cpuMs += cpuMs;
            product.sleeps += sleeps;
        }
    }
    const double seconds = static_cast<double>(wallMs) / 1000.0;
    auto line = [seconds](const QByteArray &name, const StSum &sum) {
        printf("      %-28s %3d threads  CPU %6.3f %% of a core  %8.1f wakes/s\n", name.constData(), sum.threads,
               sum.cpuMs / 10.0 / seconds, static_cast<double>(sum.sleeps) / seconds);
    };
    for (auto it = byName.constBegin(); it != byName.constEnd(); ++it)
        line(it.key(), it.value());
    line("product threads together", product);
}

// The live model at production timing: started as the program starts it, every
// switch answering every search. Once all have appeared (every terminal known, no
// pass left), the process's threads and the CPU all of them take over `seconds`,
// this thread only waiting.
void RunIdle(int switches, int ports, int terminalsPerSwitch, int seconds, int cautions, bool held)
{
    const int scale = QvzTiming::ScalePercent();
    QvzTiming::SetScalePercent(100);
    {
        StNetwork n;
        const int before = ProcessThreads();
        BuildSwitches(n, switches, ports, terminalsPerSwitch);
        n.facade.AnswerEverySearch(n.replies.toVector());
        // Port-bound cautions, as a venue's SFP links with low receive power raise:
        // one on the first terminal port of each of the first switches.
        for (int i = 0; i < qMin(cautions, switches); ++i) {
            StEventData event;
            memset(&event, 0, sizeof event);
            memcpy(event.mac, MacOf(0x5c, i).constData(), 6);
            event.eventNum = ENetworkEventNum::SfpRecvUnder;
            event.port = 5;
            n.facade.QueueEvent(event);
        }
        // The fake's call log would grow with every request of a long run.
        n.facade.SetOnSearch([&n] { n.facade.clearCalls(); });
        QElapsedTimer appearing;
        appearing.start();
        n.network->Start();
        int most = ProcessThreads();
        const int expected = switches * qMin(terminalsPerSwitch, qMax(0, ports - 4));
        for (;;) {
            most = qMax(most, ProcessThreads());
            QList<CTermConnectInfo> terminals;
            n.network->GetTermConnectInfoList(terminals);
            if (terminals.size() >= expected && n.network->PortInfoUpdateThreadCount() == 0 &&
                n.network->PortInfoGetThreadCount() == 0 && n.network->IpAddrUpdateThreadCount() == 0 &&
                n.network->VlanInfoUpdateThreadCount() == 0)
                break;
            if (appearing.elapsed() > 600000) {
                printf("%5d switches: not all appeared in 10 min (%d of %d terminals)\n", switches,
                       int(terminals.size()), expected);
                break;
            }
            QCoreApplication::processEvents();
            QThread::msleep(50);
        }
        const double appearedS = static_cast<double>(appearing.elapsed()) / 1000.0;
        if (held) {
            // Held with every switch's terminal pass asked, as link changes during a
            // firmware update ask them: the passes wait for the hold's end.
            n.host.SetIdle(true);
            for (const StSearchReply &reply : qAsConst(n.replies))
                n.network->NotifyTermConnectInfoForceUpdateRequest(
                    QByteArray(reinterpret_cast<const char *>(reply.mac), 6), 0);
        }
        const int atRest = ProcessThreads();
        // Said before the rest is measured, so a profiler can be attached for it.
        QList<CNetworkCautionInfo> raised;
        n.network->GetNetowrkCautionInfo(raised);
        printf("%5d switches appeared in %.1f s, %d cautions; at rest for %d s (pid %lld)\n", switches, appearedS,
               int(raised.size()), seconds, static_cast<long long>(QCoreApplication::applicationPid()));
        fflush(stdout);
        const QHash<qint64, StThreadUse> use0 = ThreadUse();
        const double cpu0 = ProcessCpuMs();
        QElapsedTimer wall;
        wall.start();
        while (wall.elapsed() < seconds * 1000) {
            QCoreApplication::processEvents();
            QThread::msleep(200);
            most = qMax(most, ProcessThreads());
        }
        const double cpuMs = ProcessCpuMs() - cpu0;
        const QHash<qint64, StThreadUse> use1 = ThreadUse();
        const double percent = 100.0 * cpuMs / static_cast<double>(wall.elapsed());
        printf("%5d switches x %d terminals at rest%s: %d threads (%d before the model, at most %d), idle CPU %.2f %% "
               "of a core over %.0f s (appeared in %.1f s); load %s\n",
               switches, terminalsPerSwitch, held ? " (held)" : "", atRest, before, most, percent,
               static_cast<double>(wall.elapsed()) / 1000.0, appearedS, Load().constData());
        PrintThreadUse(use0, use1, wall.elapsed());
        fflush(stdout);
        n.host.SetIdle(false);
        n.facade.SetOnSearch({});
        n.facade.AnswerEverySearch({});
    }
    QvzTiming::SetScalePercent(scale);
}

template <typename Pass>
double TimeMs(const Pass &pass)
{
    const double start = ThreadCpuMs();
    pass();
    return ThreadCpuMs() - start;
}

// The comparison pass written the plain way, the yardstick for how the comparison's
// time grows with the network: every link's and counted terminal's place into one
// hash (a terminal at a place already given left out), each place a row, then every
// snapshot entry looked up by its place. The least a comparison by place does, over
// the same records the model holds: its growth is what this machine's caches make of
// linear work over a network of that size.
struct StPlainPlace {
    quint64 parent;
    quint64 mac;
    quint32 port;
    bool operator==(const StPlainPlace &o) const { return parent == o.parent && mac == o.mac && port == o.port; }
};

struct StPlainPlaceHash {
    size_t operator()(const StPlainPlace &p) const
    {
        return std::hash<quint64>()(p.parent * 0x9E3779B97F4A7C15ULL ^ p.mac ^ (quint64(p.port) << 47));
    }
};

struct StPlainRow {
    const QByteArray *parent;
    const QByteArray *mac;
    quint32 port;
    int status;
};

int PlainComparison(const QList<CConnectInfo> &links, const QList<CTermConnectInfo> &terminals,
                    const QList<CSnapConnectInfo> &snapshot, std::vector<StPlainRow> *rows)
{
    std::unordered_map<StPlainPlace, int, StPlainPlaceHash> places;
    places.reserve(static_cast<size_t>(links.size() + terminals.size()));
    rows->clear();
    auto add = [&](const auto &record) {
        const StPlainPlace place{record.GetParentMacValue(), record.GetMacValue(), record.GetPortNum()};
        if (places.emplace(place, int(rows->size())).second)
            rows->push_back(StPlainRow{&record.GetParentMacAddr(), &record.GetMacAddr(), record.GetPortNum(), 0});
    };
    for (const CConnectInfo &link : links)
        add(link);
    for (const CTermConnectInfo &terminal : terminals) {
        if (terminal.GetRecognitionCnt() != 0)
            add(terminal);
    }
    int matched = 0;
    for (const CSnapConnectInfo &entry : snapshot) {
        const auto it = places.find(StPlainPlace{RecordMacValue(entry.GetParentMacAddr()),
                                                 RecordMacValue(entry.GetMacAddr()), entry.GetPortNum()});
        if (it != places.end()) {
            (*rows)[static_cast<size_t>(it->second)].status = 1;
            ++matched;
        }
    }
    return matched;
}

// The comparison pass and its plain yardstick at one network size (medians, ms).
struct StComparisonFigures {
    int switches = 0;
    double comparison = 0;
    double oneMoved = 0;
    double plain = 0;
};
QList<StComparisonFigures> comparisonFigures;

void Run(int switches, int ports, int terminalsPerSwitch, int rounds)
{
    StNetwork n;
    QElapsedTimer setup;
    setup.start();
    QHash<QByteArray, FakeNetworkController::Device> devices;
    Build(n, switches, ports, terminalsPerSwitch, &devices);
    n.snapshot->NotifySnapShotSaveRequest(false);
    // Written and read back on the save queue's worker, applied here when back.
    while (!n.snapshot->FileWorkDone())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const double setupMs = setup.elapsed();

    QList<CConnectInfo> links;
    QList<CTermConnectInfo> terminals;
    QList<CCompareMatchInfo> rows;
    n.network->GetConnectInfoList(links);
    n.network->GetTermConnectInfoList(terminals);
    n.network->GetCompareMatchInfoList(rows);

    QList<double> topology;
    QList<double> comparison;
    QList<double> lost;
    // Pages a comparison pass touches for the first time: a pass that frees and takes
    // back large arrays each time faults them in again, a cost per row that only
    // large networks pay.
    QList<double> comparisonFaults;
    for (int r = 0; r < rounds; ++r) {
        topology.append(TimeMs([&n] {
            for (StSearchReply &reply : n.replies)
                n.network->UpdateNetworkInfo(&reply);
        }));
        const qint64 faultsBefore = ThreadMinorFaults();
        comparison.append(TimeMs([&n] { n.network->UpdateNetworkInfo(nullptr); }));
        comparisonFaults.append(static_cast<double>(ThreadMinorFaults() - faultsBefore));
        lost.append(TimeMs([&n] { n.network->DeleteConnectInfoListLostCntOver(); }));
    }
    // The plain comparison over the same lists, in rounds of its own: run between the
    // model's passes it would leave them a cache its own tables filled.
    QList<double> plain;
    const QList<CSnapConnectInfo> snap = n.snapshot->GetSnapConnectInfoList();
    std::vector<StPlainRow> plainRows;
    int matched = 0;
    for (int r = 0; r < rounds; ++r)
        plain.append(TimeMs([&] { matched = PlainComparison(links, terminals, snap, &plainRows); }));
    if (matched != snap.size())
        printf("      (the plain comparison matched %d of %d snapshot entries)\n", matched, int(snap.size()));
    // The pass the product runs most: after one switch's terminal pass found one of its
    // terminals on another port (and, the round after, back on its own).
    QList<double> oneSwitch;
    {
        const QByteArray moving = MacOf(0x5c, switches / 2);
        const FakeNetworkController::Device home = devices.value(moving);
        FakeNetworkController::Device away = home;
        if (!away.learned.isEmpty()) {
            const int from = away.learned.firstKey();
            const int to = ports;
            away.learned.insert(to, away.learned.take(from));
            away.portSpeed.insert(to, away.portSpeed.value(from));
            away.portSpeed.remove(from);
        }
        std::atomic<bool> stop{false};
        std::atomic<bool> force{false};
        for (int r = 0; r < rounds; ++r) {
            n.facade.SetDevice(moving, r % 2 == 0 ? away : home);
            n.network->UpdateTermConnectInfo(&stop, &force, moving);
            oneSwitch.append(TimeMs([&n] { n.network->UpdateNetworkInfo(nullptr); }));
        }
        n.facade.SetDevice(moving, home);
        n.network->UpdateTermConnectInfo(&stop, &force, moving);
        n.network->UpdateNetworkInfo(nullptr);
        n.facade.clearCalls();
    }
    // Where a comparison pass goes: the steps, the registry's label upkeep, the comment
    // upkeep and the snapshot cautions.
    QList<double> steps, labels, comments, cautions;
    for (int r = 0; r < rounds; ++r) {
        QList<CConnectInfo> l = links;
        QList<CTermConnectInfo> t = terminals;
        QList<CSnapConnectInfo> s = n.snapshot->GetSnapConnectInfoList();
        QList<CCompareMatchInfo> tree;
        steps.append(TimeMs([&] {
            n.network->UpdateConnectMatchListSnapEnable(&l, &t, &s, &tree);
            n.network->UpdateConnectMatchListKeepAliveConnect(&tree);
            n.network->DeleteCompareMatchInfoListOverlap(&tree);
        }));
        labels.append(TimeMs([&] { n.registry->UpdateModelLabelInfoList(tree); }));
        comments.append(TimeMs([&] { n.snapshot->UpdateModelCommentInfoList(tree); }));
        cautions.append(TimeMs([&] { n.network->UpdateNetworkEventInfo(tree); }));
    }

    // One pass that loses the last switch (a leaf) with its terminals and rebuilds the tree.
    n.host.lossCount = 1;
    for (int i = 0; i + 1 < n.replies.size(); ++i)
        n.network->UpdateNetworkInfo(&n.replies[i]);
    const double losing = TimeMs([&n] { n.network->DeleteConnectInfoListLostCntOver(); });

    const QPair<double, double> memory = Memory();
    printf("%5d switches x %d ports, %6d terminals, %6d links, %6d rows, snapshot %6d entries (setup %.1f s)\n", switches,
           ports, int(terminals.size()), int(links.size()), int(rows.size()), int(n.snapshot->GetSnapConnectInfoList().size()),
           setupMs / 1000.0);
    printf("      topology pass %8.2f ms (least %.2f)   comparison pass %8.2f ms (least %.2f)\n", Median(topology),
           Least(topology), Median(comparison), Least(comparison));
    printf("      comparison pass after one switch's terminal moved %8.2f ms (least %.2f)\n", Median(oneSwitch),
           Least(oneSwitch));
    printf("      plain comparison (yardstick)  %8.2f ms (least %.2f)\n", Median(plain), Least(plain));
    printf("      lost detection %7.3f ms (least %.3f)   losing a switch %8.2f ms\n", Median(lost), Least(lost), losing);
    printf("      comparison: steps %.2f ms, labels %.2f ms, comments %.2f ms, snapshot cautions %.2f ms (least of each)\n",
           Least(steps), Least(labels), Least(comments), Least(cautions));
    printf("      memory: peak %.1f MiB, now %.1f MiB; a comparison pass touches %.0f pages for the first time\n",
           memory.first, memory.second, Median(comparisonFaults));
    fflush(stdout);
    const QByteArray what = QByteArray::number(switches) + " switches: comparison pass (plain comparison)";
    TableRow(what.constData(), Median(comparison), Median(plain), "ms");
    comparisonFigures.append(StComparisonFigures{switches, Median(comparison), Median(oneSwitch), Median(plain)});
}

// How the comparison pass grows between each two sizes run, as n^k, beside the plain
// comparison's growth over the same sizes in the same run.
void PrintComparisonGrowth()
{
    if (comparisonFigures.size() < 2)
        return;
    auto exponent = [](double from, double to, int fromN, int toN) {
        return from > 0 && to > 0 ? std::log(to / from) / std::log(double(toN) / double(fromN)) : 0.0;
    };
    printf("comparison pass growth (n^k; the plain comparison's k beside it, load %s)\n", Load().constData());
    for (int i = 0; i < comparisonFigures.size(); ++i) {
        for (int j = i + 1; j < comparisonFigures.size(); ++j) {
            const StComparisonFigures &a = comparisonFigures.at(i);
            const StComparisonFigures &b = comparisonFigures.at(j);
            const double full = exponent(a.comparison, b.comparison, a.switches, b.switches);
            const double moved = exponent(a.oneMoved, b.oneMoved, a.switches, b.switches);
            const double plain = exponent(a.plain, b.plain, a.switches, b.switches);
            printf("  %5d -> %5d switches: comparison pass n^%.2f, after one terminal moved n^%.2f, plain n^%.2f\n",
                   a.switches, b.switches, full, moved, plain);
            const QByteArray what = "comparison pass growth " + QByteArray::number(a.switches) + " -> "
                                    + QByteArray::number(b.switches) + " switches (plain comparison)";
            TableRow(what.constData(), full, plain, "(exponent)");
        }
    }
    fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    OwnTestHome::Enter();
    // Production timing: a scaled-down table makes every per-switch thread spin and the
    // figures measure that storm instead of the program.
    QLoggingCategory::setFilterRules(QStringLiteral("meshlook.*.debug=false"));
    QCommandLineParser parser;
    parser.addHelpOption();
    QCommandLineOption switches(QStringLiteral("switches"), QStringLiteral("Network sizes, comma separated."),
                                QStringLiteral("list"), QStringLiteral("100,300,1000"));
    QCommandLineOption ports(QStringLiteral("ports"), QStringLiteral("Ports per switch."), QStringLiteral("n"),
                             QStringLiteral("52"));
    QCommandLineOption terminals(QStringLiteral("terminals"), QStringLiteral("Terminals per switch."),
                                 QStringLiteral("n"), QStringLiteral("20"));
    QCommandLineOption rounds(QStringLiteral("rounds"), QStringLiteral("Rounds per pass (median shown)."),
                              QStringLiteral("n"), QStringLiteral("5"));
    QCommandLineOption firstAppearance(QStringLiteral("first-appearance"),
                                       QStringLiteral("Network sizes of the first appearance, comma separated."),
                                       QStringLiteral("list"), QStringLiteral("100,300,1000,2000"));
    QCommandLineOption threads(QStringLiteral("threads"),
                               QStringLiteral("Threads of the first appearance's passes (0: one per switch)."),
                               QStringLiteral("n"), QStringLiteral("8"));
    QCommandLineOption idle(QStringLiteral("idle"), QStringLiteral("Network sizes of the live model at rest."),
                            QStringLiteral("list"), QStringLiteral("100,1000"));
    QCommandLineOption idleSeconds(QStringLiteral("idle-seconds"), QStringLiteral("How long the rest is measured."),
                                   QStringLiteral("s"), QStringLiteral("10"));
    QCommandLineOption idleCautions(QStringLiteral("idle-cautions"),
                                    QStringLiteral("Switches with a port-bound caution in the live model at rest."),
                                    QStringLiteral("n"), QStringLiteral("0"));
    QCommandLineOption idleHeld(QStringLiteral("idle-held"),
                                QStringLiteral("The live model at rest held idle, as during a batch operation."));
    parser.addOptions(
        {switches, ports, terminals, rounds, firstAppearance, threads, idle, idleSeconds, idleCautions, idleHeld});
    parser.process(app);
    for (const QString &size : parser.value(switches).split(QLatin1Char(','), Qt::SkipEmptyParts))
        Run(size.toInt(), parser.value(ports).toInt(), parser.value(terminals).toInt(), parser.value(rounds).toInt());
    PrintComparisonGrowth();
    for (const QString &size : parser.value(firstAppearance).split(QLatin1Char(','), Qt::SkipEmptyParts))
        RunFirstAppearance(size.toInt(), parser.value(ports).toInt(), parser.value(terminals).toInt(),
                           parser.value(threads).toInt());
    for (const QString &size : parser.value(idle).split(QLatin1Char(','), Qt::SkipEmptyParts))
        RunIdle(size.toInt(), parser.value(ports).toInt(), parser.value(terminals).toInt(),
                parser.value(idleSeconds).toInt(), parser.value(idleCautions).toInt(), parser.isSet(idleHeld));
    return 0;
}
