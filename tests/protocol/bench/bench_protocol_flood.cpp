// The receive path under a multicast flood. A Dante network puts tens of thousands
// of audio frames a second on the wire the manager listens to; the capture's kernel
// filter is what keeps them out of the receive thread. This benchmark builds a
// private segment (VrmpTestNetwork: a namespace and a veth pair), runs one simulated
// switch and bench_multicast_flooder on the far end, and the facade on the near end,
// then measures over a quiet window and a flood window:
//   - the link's actual receive rate (the near end's rx_packets),
//   - the receive thread's CPU time (its own thread clock),
//   - round trips of function get requests through the facade against the first
//     time-out (one attempt, QvzTiming RequestTimeout), and how many went out again.
// It runs once with the production capture and once with the same capture opened
// without its kernel filter, through the facade's backend seam (--filtered-only
// skips that). Needs root (network namespaces and raw sockets). Not part of the
// test run; run it from a Release build:
//     bench_protocol_flood [--rate 100000] [--seconds 5] [--requests 200]
//                          [--filtered-only] [--unfiltered-snaplen 0]

#include "facade/CNetworkController.h"
#include "protocol/link/WinPcapBackend.h"
#include "protocol/codec/StSearchReply.h"
#include "common/QvzResult.h"
#include "common/QvzTiming.h"
#include "protocol/netns/VrmpTestNetwork.h"
#include "support/BenchFigures.h"
#include "support/FakeModelRegistry.h"
#include "support/OwnTestHome.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>

#include <pcap/pcap.h>
#include <pthread.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#ifndef MESHLOOK_FLOODER_PATH
#define MESHLOOK_FLOODER_PATH ""
#endif

namespace {

// The registry takes every switch for a JXQ4700-8G, a model whose system name may be read.
constexpr int kModelJxq4700_8G = 14;
constexpr const char *kKey = "system-name";
constexpr const char *kSystemName = "flood-bench";
constexpr int kFunctionRequestOperation = 8;

// The CPU clock of the link's receive thread. Requests read the capture too while
// they wait for their reply, and this benchmark makes every request on the thread
// that builds the backend: the first read from any other thread is the receive
// thread's.
class ReaderClock
{
public:
    void Reset() { m_known.store(false); }
    void Note()
    {
        if (m_known.load(std::memory_order_relaxed) || std::this_thread::get_id() == m_requester)
            return;
        if (pthread_getcpuclockid(pthread_self(), &m_clock) == 0)
            m_known.store(true, std::memory_order_release);
    }
    bool Known() const { return m_known.load(std::memory_order_acquire); }
    // Milliseconds of CPU the thread has used; -1 before its first read.
    double CpuMs() const
    {
        timespec t{};
        if (!Known() || clock_gettime(m_clock, &t) != 0)
            return -1;
        return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
    }

private:
    const std::thread::id m_requester = std::this_thread::get_id();
    std::atomic<bool> m_known{false};
    clockid_t m_clock{};
};

class ProbeHandle : public IWinPcapHandle
{
public:
    ProbeHandle(std::unique_ptr<IWinPcapHandle> inner, ReaderClock *clock) : m_inner(std::move(inner)), m_clock(clock) {}
    int Read(FrameSink sink, void *context, int timeoutMs) override
    {
        m_clock->Note();
        return m_inner->Read(sink, context, timeoutMs);
    }
    int Inject(const quint8 *frame, int length) override { return m_inner->Inject(frame, length); }
    void Interrupt() override { m_inner->Interrupt(); }
    void BreakLoop() override { m_inner->BreakLoop(); }
    int SetFilter(EWinPcapFilter filter, QString *error) override { return m_inner->SetFilter(filter, error); }

private:
    std::unique_ptr<IWinPcapHandle> m_inner;
    ReaderClock *m_clock;
};

// The production capture, opened here so that the frames the kernel dropped because
// the capture ring was full can be counted; the reading thread asks for them itself,
// as a pcap handle is not shared between threads. Unfiltered, the kernel filter the
// link asks for is not set: every frame on the link reaches the receive thread,
// which then drops the foreign ones itself.
class WatchedHandle : public IWinPcapHandle
{
public:
    WatchedHandle(pcap_t *pcap, bool filtered, std::atomic<qint64> *ringDrops)
        : m_pcap(pcap), m_reader(pcap), m_filtered(filtered), m_ringDrops(ringDrops)
    {
    }
    ~WatchedHandle() override { pcap_close(m_pcap); }
    bool Prepare(QString *error) { return m_reader.Prepare(error); }
    int Read(FrameSink sink, void *context, int timeoutMs) override
    {
        // As the link's own handle reads: every frame waiting at the wake, up to a bound.
        const int rc = m_reader.Read(sink, context, timeoutMs);
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
        const qint64 nowMs = static_cast<qint64>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
        if (nowMs - m_statsMs >= 10) {
            m_statsMs = nowMs;
            struct pcap_stat stat{};
            if (pcap_stats(m_pcap, &stat) == 0)
                m_ringDrops->store(static_cast<qint64>(stat.ps_drop));
        }
        return rc;
    }
    int Inject(const quint8 *frame, int length) override { return pcap_sendpacket(m_pcap, frame, length) == 0 ? 0 : -1; }
    void Interrupt() override { m_reader.Interrupt(); }
    void BreakLoop() override { m_reader.Break(); }
    int SetFilter(EWinPcapFilter filter, QString *error) override
    {
        if (!m_filtered)
            return 0;
        // The link's own filter for a capture handle.
        struct bpf_program program;
        if (filter != EWinPcapFilter::VrmpOnly
            || pcap_compile(m_pcap, &program, "ether proto 0xe812 or ether proto 0xe813", 1, PCAP_NETMASK_UNKNOWN) != 0) {
            if (error)
                *error = QString::fromLocal8Bit(pcap_geterr(m_pcap));
            return -1;
        }
        const int rc = pcap_setfilter(m_pcap, &program);
        pcap_freecode(&program);
        return rc == 0 ? 0 : -1;
    }

private:
    pcap_t *m_pcap;
    CWinPcapLibReader m_reader;
    bool m_filtered;
    std::atomic<qint64> *m_ringDrops;
    qint64 m_statsMs = 0;
};

// Opened with the link's settings, and the given snap length when there is one.
std::unique_ptr<IWinPcapHandle> OpenWatched(const QString &name, const StWinPcapOpenSettings &settings,
                                            int snapLength, bool filtered, std::atomic<qint64> *ringDrops)
{
    char errbuf[PCAP_ERRBUF_SIZE] = {};
    pcap_t *p = pcap_create(name.toLocal8Bit().constData(), errbuf);
    if (!p)
        return nullptr;
    pcap_set_snaplen(p, snapLength > 0 ? snapLength : settings.snapLength);
    pcap_set_promisc(p, settings.promiscuous ? 1 : 0);
    pcap_set_timeout(p, settings.readTimeoutMs);
    pcap_set_immediate_mode(p, settings.immediate ? 1 : 0);
    if (settings.bufferBytes > 0)
        pcap_set_buffer_size(p, settings.bufferBytes);
    if (pcap_activate(p) < 0) {
        fprintf(stderr, "pcap_activate: %s\n", pcap_geterr(p));
        pcap_close(p);
        return nullptr;
    }
    auto handle = std::make_unique<WatchedHandle>(p, filtered, ringDrops);
    QString error;
    if (!handle->Prepare(&error)) {
        fprintf(stderr, "%s\n", qPrintable(error));
        return nullptr;
    }
    return handle;
}

// The libpcap backend with the capture handle watched (its thread's CPU time and the
// ring's drops), and optionally unfiltered.
class BenchBackend : public IWinPcapBackend
{
public:
    explicit BenchBackend(IWinPcapBackend *real) : m_real(real) {}
    int FindAllDevs(QList<StWPCIfData> &list) override { return m_real->FindAllDevs(list); }
    std::unique_ptr<IWinPcapHandle> OpenCapture(const QString &name, const StWinPcapOpenSettings &settings,
                                                QString *error) override
    {
        std::unique_ptr<IWinPcapHandle> inner =
            OpenWatched(name, settings, filtered ? 0 : unfilteredSnapLength, filtered, &ringDrops);
        if (!inner) {
            if (error)
                *error = QStringLiteral("cannot open the watched capture");
            return nullptr;
        }
        return std::make_unique<ProbeHandle>(std::move(inner), &clock);
    }
    std::unique_ptr<IWinPcapHandle> OpenSend(const QString &name, const StWinPcapOpenSettings &settings,
                                             QString *error) override
    {
        return m_real->OpenSend(name, settings, error);
    }
    int InterfaceMtu(const QString &name) override { return m_real->InterfaceMtu(name); }

    bool filtered = true;
    int unfilteredSnapLength = 0; // 0: the production capture's
    ReaderClock clock;
    // -1 until the capture has read its first statistics.
    std::atomic<qint64> ringDrops{-1};

private:
    IWinPcapBackend *m_real;
};

qint64 LinkCounter(const QString &interfaceName, const char *counter)
{
    QFile file(QStringLiteral("/sys/class/net/%1/statistics/%2").arg(interfaceName, QLatin1String(counter)));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    return file.readAll().trimmed().toLongLong();
}

// Runs the event loop (the simulated switch's reports) until the timer reads atMs.
void WaitUntil(const QElapsedTimer &clock, qint64 atMs)
{
    const qint64 left = atMs - clock.elapsed();
    if (left <= 0) {
        QCoreApplication::processEvents();
        return;
    }
    QEventLoop loop;
    QTimer::singleShot(static_cast<int>(left), Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

QString ProgramOf(const char *name, const QStringList &alsoIn)
{
    const QString found = QStandardPaths::findExecutable(QLatin1String(name));
    return found.isEmpty() ? QStandardPaths::findExecutable(QLatin1String(name), alsoIn) : found;
}

QString FlooderProgram()
{
    const QString fromEnv = qEnvironmentVariable("MESHLOOK_FLOODER");
    return fromEnv.isEmpty() ? QStringLiteral(MESHLOOK_FLOODER_PATH) : fromEnv;
}

struct Window
{
    QString label;
    double seconds = 0;
    qint64 rxFrames = 0;
    qint64 rxDropped = 0;
    qint64 ringDrops = -1;
    double threadCpuMs = 0;
    int requests = 0;
    int failed = 0;
    int onWire = 0;
    int replied = 0;
    int late = 0; // round trips that waited out a first time-out
    std::vector<double> roundTripsMs;
};

double Percentile(std::vector<double> sorted, double p)
{
    if (sorted.empty())
        return 0;
    std::sort(sorted.begin(), sorted.end());
    const size_t rank = static_cast<size_t>(std::ceil(p * static_cast<double>(sorted.size())));
    return sorted[std::min(sorted.size() - 1, rank > 0 ? rank - 1 : 0)];
}

class FloodBench
{
public:
    FloodBench(int rate, double seconds, int requests, int snapLength)
        : m_rate(rate), m_seconds(seconds), m_requests(requests), m_snapLength(snapLength)
    {
    }
    ~FloodBench() { StopFacade(); }

    bool SetUp();
    // Both windows with the capture filtered or not; false when the facade cannot run.
    bool RunMode(bool filtered);
    void Print() const;

private:
    bool StartFacade(bool filtered);
    void StopFacade();
    Window Measure(const QString &label, double seconds, int requests);
    bool StartFlooder(QProcess &flooder, double seconds);

    int m_rate;
    double m_seconds;
    int m_requests;
    int m_snapLength;

    VrmpTestNetwork m_net;
    CSelectedNetworkIF m_selected;
    FakeModelRegistry m_registry;
    FakeNetworkManager m_networkManager;
    std::unique_ptr<BenchBackend> m_backend;
    std::unique_ptr<CNetworkController> m_facade;
    SimSwitchProcess *m_peer = nullptr;
    QByteArray m_switchMac;
    QString m_ip;
    std::vector<Window> m_windows;
    QStringList m_flooderReports;
};

bool FloodBench::SetUp()
{
    m_ip = ProgramOf("ip", {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")});
    if (!QFileInfo(FlooderProgram()).isExecutable()) {
        fprintf(stderr, "the flooder program is missing: \"%s\"\n", qPrintable(FlooderProgram()));
        return false;
    }
    QString whyNot;
    if (!m_net.SetUp(&whyNot)) {
        fprintf(stderr, "%s\n", qPrintable(whyNot));
        return false;
    }
    m_registry.SetDefaultModel(kModelJxq4700_8G);
    m_selected.Set(m_net.NearInterface(), m_net.NearMac());
    m_switchMac = VrmpTestNetwork::UniqueMac(0x53, 1);
    const QJsonObject sw{{"mac", VrmpTestNetwork::MacText(m_switchMac)}, {"model", "JXQ4700-8G"}, {"ports", 8}};
    QString error;
    m_peer = m_net.StartPeer({QStringLiteral("--switch"), QString::fromUtf8(QJsonDocument(sw).toJson(QJsonDocument::Compact))},
                             0, &error);
    if (!m_peer) {
        fprintf(stderr, "%s\n", qPrintable(error));
        return false;
    }
    m_backend = std::make_unique<BenchBackend>(GetWinPcapBackend());
    m_backend->unfilteredSnapLength = m_snapLength;
    return true;
}

bool FloodBench::StartFacade(bool filtered)
{
    StopFacade();
    m_backend->filtered = filtered;
    m_backend->clock.Reset();
    m_backend->ringDrops.store(-1);
    StNetworkControllerSeams seams;
    seams.backend = m_backend.get();
    seams.selectedInterface = &m_selected;
    seams.networkManager = &m_networkManager;
    seams.requestPolicy = &m_registry;
    // The capture is reopened when the computer's addresses change; nothing else on
    // this machine may do that in the middle of a window.
    seams.addressSource = [] { return QStringList(); };
    m_facade = std::make_unique<CNetworkController>(seams);
    m_facade->Initialize();
    m_facade->Start();
    const int opened = m_facade->NotifyNetworkIFChange();
    if (opened != 0) {
        fprintf(stderr, "opening the capture on %s gave %d\n", qPrintable(m_net.NearInterface()), opened);
        return false;
    }

    // The switch answers once the capture listens: search until its reply comes in.
    QElapsedTimer clock;
    clock.start();
    bool found = false;
    while (!found && clock.elapsed() < 10000) {
        m_facade->SendSearchRequest();
        const qint64 roundEnd = clock.elapsed() + 300;
        while (!found && clock.elapsed() < roundEnd) {
            StSearchReply reply;
            memset(&reply, 0, sizeof reply);
            if (m_facade->GetSearchReply(&reply) == QVZ_NTWK_SEARCHREP_EXIST)
                found = memcmp(reply.mac, m_switchMac.constData(), 6) == 0;
            else
                WaitUntil(clock, clock.elapsed() + 10);
        }
    }
    if (!found) {
        fprintf(stderr, "the simulated switch did not answer a search\n");
        return false;
    }
    StWPCFunctionReply reply;
    memset(&reply, 0, sizeof reply);
    const auto *mac = reinterpret_cast<const unsigned char *>(m_switchMac.constData());
    const quint32 rc = m_facade->FunctionRequestSetText(mac, kKey, 0, 0, 0, kSystemName, &reply);
    if (rc != 0 || reply.replyType != 0 || !m_backend->clock.Known()) {
        fprintf(stderr, "setting the system name gave 0x%x, reply type %u\n", rc, reply.replyType);
        return false;
    }
    return true;
}

void FloodBench::StopFacade()
{
    if (!m_facade)
        return;
    m_facade->End();
    QElapsedTimer clock;
    clock.start();
    while (!m_facade->IsEndComplete() && clock.elapsed() < 5000)
        WaitUntil(clock, clock.elapsed() + 10);
    m_facade.reset();
}

Window FloodBench::Measure(const QString &label, double seconds, int requests)
{
    Window w;
    w.label = label;
    w.requests = requests;
    const QString near = m_net.NearInterface();
    const auto *mac = reinterpret_cast<const unsigned char *>(m_switchMac.constData());
    const auto onWire = SimSwitchProcess::Request(kFunctionRequestOperation);
    const auto replied = SimSwitchProcess::Sent(QStringLiteral("functionReply"));
    m_peer->Sync();
    const int wireBefore = m_peer->Count(onWire);
    const int repliedBefore = m_peer->Count(replied);
    const qint64 ring0 = m_backend->ringDrops.load();

    const qint64 rx0 = LinkCounter(near, "rx_packets");
    const qint64 dropped0 = LinkCounter(near, "rx_dropped");
    const double thread0 = m_backend->clock.CpuMs();
    QElapsedTimer clock;
    clock.start();
    const qint64 windowMs = static_cast<qint64>(seconds * 1000);
    for (int i = 0; i < requests; ++i) {
        WaitUntil(clock, windowMs * i / requests);
        StWPCFunctionReply reply;
        memset(&reply, 0, sizeof reply);
        QElapsedTimer trip;
        trip.start();
        const quint32 rc = m_facade->FunctionRequestGet(mac, kKey, 0, 0, 0, reply);
        w.roundTripsMs.push_back(static_cast<double>(trip.nsecsElapsed()) / 1e6);
        if (w.roundTripsMs.back() >= QvzTiming::Ms(QvzTiming::RequestTimeout))
            ++w.late;
        const bool right = rc == 0 && reply.replyType == 0 && reply.valueLength == strlen(kSystemName)
                           && memcmp(reply.value.octets, kSystemName, strlen(kSystemName)) == 0;
        if (!right)
            ++w.failed;
    }
    WaitUntil(clock, windowMs);
    w.seconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
    w.threadCpuMs = m_backend->clock.CpuMs() - thread0;
    w.rxFrames = LinkCounter(near, "rx_packets") - rx0;
    w.rxDropped = LinkCounter(near, "rx_dropped") - dropped0;
    // Lags the ring by one statistics read at most (10 ms, or a read time-out).
    m_peer->Sync();
    const qint64 ring1 = m_backend->ringDrops.load();
    w.onWire = m_peer->Count(onWire) - wireBefore;
    w.replied = m_peer->Count(replied) - repliedBefore;
    if (ring0 >= 0 && ring1 >= 0)
        w.ringDrops = ring1 - ring0;
    return w;
}

bool FloodBench::StartFlooder(QProcess &flooder, double seconds)
{
    flooder.setProcessChannelMode(QProcess::SeparateChannels);
    flooder.start(m_ip, {QStringLiteral("netns"), QStringLiteral("exec"), m_net.Namespace(), FlooderProgram(),
                         QStringLiteral("--interface"), m_net.FarInterface(), QStringLiteral("--rate"),
                         QString::number(m_rate), QStringLiteral("--seconds"), QString::number(seconds)});
    if (!flooder.waitForStarted(5000))
        return false;
    QElapsedTimer clock;
    clock.start();
    while (!flooder.canReadLine() && clock.elapsed() < 5000 && flooder.state() == QProcess::Running)
        flooder.waitForReadyRead(100);
    if (flooder.readLine().trimmed() != "ready") {
        fprintf(stderr, "the flooder did not start: %s\n", flooder.readAllStandardError().constData());
        return false;
    }
    return true;
}

bool FloodBench::RunMode(bool filtered)
{
    const QString mode = filtered ? QStringLiteral("filter on") : QStringLiteral("filter off");
    if (!StartFacade(filtered))
        return false;
    const int quietRequests = std::max(1, m_requests / 4);
    m_windows.push_back(Measure(mode + QStringLiteral(", quiet"), 2.0, quietRequests));

    QProcess flooder;
    // The flood settles before the window and is stopped after it; until then it
    // outlasts a window stretched by requests that wait out their time-outs.
    const double settle = 0.5;
    const double slack = 3.0 * QvzTiming::Ms(QvzTiming::RequestTimeout) / 1000.0;
    if (!StartFlooder(flooder, std::min(60.0, settle + m_seconds + slack))) {
        flooder.kill();
        flooder.waitForFinished(2000);
        return false;
    }
    QElapsedTimer clock;
    clock.start();
    WaitUntil(clock, static_cast<qint64>(settle * 1000));
    m_windows.push_back(Measure(mode + QStringLiteral(", flood"), m_seconds, m_requests));
    flooder.terminate();
    if (!flooder.waitForFinished(5000)) {
        flooder.kill();
        flooder.waitForFinished(2000);
    }
    m_flooderReports << mode + QStringLiteral(": ")
                            + QString::fromLocal8Bit(flooder.readAllStandardOutput() + flooder.readAllStandardError())
                                  .trimmed();
    StopFacade();
    return true;
}

void FloodBench::Print() const
{
    const int timeoutMs = QvzTiming::Ms(QvzTiming::RequestTimeout);
    printf("\nflood asked: %d frames/s of 200-300-byte multicast UDP/IP; link %s; first time-out %d ms; "
           "unfiltered snap length %s\n",
           m_rate, qPrintable(m_net.NearInterface()), timeoutMs,
           m_snapLength > 0 ? qPrintable(QString::number(m_snapLength)) : "the production capture's");
    for (const QString &report : m_flooderReports)
        printf("flooder %s\n", qPrintable(report));
    printf("\n%-18s %6s %9s %7s %9s %17s %8s %4s %5s %4s %8s %8s %9s\n", "window", "secs", "link rx/s", "rx drop",
           "ring drop", "rx thread CPU", "gets ok", "sent", "reply", "late", "median", "p99", "max");
    for (const Window &w : m_windows) {
        const double rate = w.seconds > 0 ? static_cast<double>(w.rxFrames) / w.seconds : 0;
        const double threadPercent = w.seconds > 0 ? w.threadCpuMs / (w.seconds * 10) : 0;
        char cpu[32];
        snprintf(cpu, sizeof cpu, "%.1fms %5.2f%%", w.threadCpuMs, threadPercent);
        char ok[16];
        snprintf(ok, sizeof ok, "%d/%d", w.requests - w.failed, w.requests);
        char ring[24] = "-";
        if (w.ringDrops >= 0)
            snprintf(ring, sizeof ring, "%lld", static_cast<long long>(w.ringDrops));
        printf("%-18s %6.2f %9.0f %7lld %9s %17s %8s %4d %5d %4d %6.2fms %6.2fms %7.2fms\n", qPrintable(w.label),
               w.seconds, rate, static_cast<long long>(w.rxDropped), ring, cpu, ok, w.onWire, w.replied,
               w.late,
               Percentile(w.roundTripsMs, 0.5), Percentile(w.roundTripsMs, 0.99), Percentile(w.roundTripsMs, 1.0));
    }
    printf("\nrx drop: the link's own drops; ring drop: frames the kernel dropped from the capture ring; rx thread CPU: the receive thread's CPU time and its share of one core; "
           "sent / reply: get requests the switch saw and answered (more than asked: repeats after a time-out); "
           "late: round trips that waited out the first time-out.\n");
    // The flood windows side by side: the production capture, and the same capture
    // without its kernel filter as the reference.
    const Window *on = nullptr;
    const Window *off = nullptr;
    for (const Window &w : m_windows) {
        if (w.label == QStringLiteral("filter on, flood"))
            on = &w;
        if (w.label == QStringLiteral("filter off, flood"))
            off = &w;
    }
    if (on && off) {
        BenchFigures::TableRow("flood: capture ring drops (filtered; ref. unfiltered)", double(qMax<qint64>(0, on->ringDrops)),
                               double(qMax<qint64>(0, off->ringDrops)), "frames");
        BenchFigures::TableRow("flood: receive thread CPU (filtered; ref. unfiltered)", on->threadCpuMs, off->threadCpuMs,
                               "ms");
        BenchFigures::TableRow("flood: get round trip p99 (filtered; ref. unfiltered)", Percentile(on->roundTripsMs, 0.99),
                               Percentile(off->roundTripsMs, 0.99), "ms");
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Receive path of the facade under a multicast flood."));
    parser.addHelpOption();
    parser.addOption({QStringLiteral("rate"), QStringLiteral("Flood frames per second."), QStringLiteral("n"),
                      QStringLiteral("100000")});
    parser.addOption({QStringLiteral("seconds"), QStringLiteral("Length of the flood window."), QStringLiteral("s"),
                      QStringLiteral("5")});
    parser.addOption({QStringLiteral("requests"), QStringLiteral("Function get requests in the flood window."),
                      QStringLiteral("n"), QStringLiteral("200")});
    parser.addOption({QStringLiteral("filtered-only"), QStringLiteral("Skip the run without the kernel filter.")});
    // In immediate mode each ring slot holds a whole snap length, so this sets how
    // many frames the unfiltered capture can hold while its thread is not reading.
    parser.addOption({QStringLiteral("unfiltered-snaplen"),
                      QStringLiteral("Snap length of the unfiltered capture (0: the production capture's)."),
                      QStringLiteral("bytes"), QStringLiteral("0")});
    parser.process(app);
    bool ok1 = false, ok2 = false, ok3 = false, ok4 = false;
    const int rate = parser.value(QStringLiteral("rate")).toInt(&ok1);
    const double seconds = parser.value(QStringLiteral("seconds")).toDouble(&ok2);
    const int requests = parser.value(QStringLiteral("requests")).toInt(&ok3);
    const int snapLength = parser.value(QStringLiteral("unfiltered-snaplen")).toInt(&ok4);
    if (!ok1 || !ok2 || !ok3 || !ok4 || rate < 1 || rate > 1000000 || seconds <= 0 || seconds > 30 || requests < 1
        || requests > 10000 || snapLength < 0 || snapLength > 262144) {
        fprintf(stderr, "rate 1..1000000, seconds up to 30, requests 1..10000, snap length 0..262144\n");
        return 2;
    }
    OwnTestHome::Enter();

    FloodBench bench(rate, seconds, requests, snapLength);
    if (!bench.SetUp())
        return 1;
    bool ran = bench.RunMode(true);
    if (ran && !parser.isSet(QStringLiteral("filtered-only")))
        ran = bench.RunMode(false);
    bench.Print();
    return ran ? 0 : 1;
}
