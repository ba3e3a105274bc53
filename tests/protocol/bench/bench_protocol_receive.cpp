// Frame in to waiter awake: a function reply sent on the far end of a veth pair in a
// private network namespace, read by the link's own receive thread through libpcap
// on the near end (the capture read, the receive thread's locks, the address filter,
// the envelope, the route and the decode into the waiter's record), to the request
// asleep on its waiter on another thread running again. Median and p99 over many
// wakes. The reference, in the same run on the same link: a thread asleep in recv()
// on a plain packet socket on the near end, woken by the same frame; what the kernel
// and the scheduler cost before the link does anything.
// For information, the routing alone on one core (register, route and decode a frame
// given in memory, take the reply, unregister): no capture, no wake.
// Needs root (a network namespace and raw sockets). Not part of the test run.
//
//     bench_protocol_receive [--wakes 5000] [--cycles 200000]

#include "FarEndSocket.h"
#include "protocol/link/CWinPcapNIF.h"
#include "protocol/netns/VrmpTestNetwork.h"
#include "support/BenchFigures.h"
#include "support/FakeWinPcap.h"
#include "support/OwnTestHome.h"
#include "support/VrmpTestFrames.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <limits>
#include <thread>
#include <vector>

using namespace BenchFigures;
using namespace VrmpTest;

namespace {

const QByteArray kSwitchMac = QByteArray::fromHex("00a0de112233");
const QByteArray kGroup13 = QByteArray::fromHex("034b7c00e813");
constexpr qint32 kId = 4711;
constexpr int kBurstFrames = 1000;
constexpr int kBurstRounds = 5;

using Clock = std::chrono::steady_clock;

// The sending end: a socket inside the namespace, sending the frame when asked.
class FarSender
{
public:
    FarSender(const QString &netns, const QString &farInterface, const QByteArray &frame)
        : m_frame(frame), m_fd(FarEnd::OpenPacketSocketIn(netns, farInterface, 0))
    {
    }
    ~FarSender()
    {
        if (m_fd >= 0)
            close(m_fd);
    }
    FarSender(const FarSender &) = delete;
    FarSender &operator=(const FarSender &) = delete;
    bool Ready() const { return m_fd >= 0; }
    // Sends the frame now; the time just before the send.
    Clock::time_point Send()
    {
        const Clock::time_point at = Clock::now();
        if (send(m_fd, m_frame.constData(), static_cast<size_t>(m_frame.size()), 0) != m_frame.size())
            ++failures;
        return at;
    }
    std::atomic<int> failures{0};

private:
    QByteArray m_frame;
    int m_fd;
};

// The sender's wait while its frame is on its way: asleep, as a program's other
// threads mostly are. A sender that spun would keep the core that the kernel often
// wakes the receiving thread on (the one that ran the send), and the wake measured
// would be a wait for the spinner's turn to end, not the link's own time.
void WhileInFlight()
{
    std::this_thread::sleep_for(std::chrono::microseconds(20));
}

struct StLatencies {
    std::vector<double> us;
    int timedOut = 0; // frames whose wake never came within the second allowed
    // A wake that timed out counts as later than any that came: a p99 over a run
    // with more than 1 % of them lost is infinite, not the p99 of the rest.
    double At(double p) const
    {
        const size_t all = us.size() + static_cast<size_t>(timedOut);
        if (all == 0)
            return 0;
        const size_t index = std::min(all - 1, static_cast<size_t>(p * static_cast<double>(all)));
        if (index >= us.size())
            return std::numeric_limits<double>::infinity();
        std::vector<double> sorted = us;
        std::sort(sorted.begin(), sorted.end());
        return sorted[index];
    }
};

// The reference: a thread asleep in recv() on the near end.
StLatencies MeasureSocket(FarSender &sender, const QString &nearInterface, int wakes)
{
    StLatencies result;
    const int fd = FarEnd::OpenPacketSocket(nearInterface, WPC_ETHERTYPE_VRMP);
    if (fd < 0)
        return result;
    timeval timeout{1, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    std::atomic<int> phase{0}; // 1: about to sleep in recv; 2: woken
    std::atomic<bool> stop{false};
    std::atomic<long long> woken{0};
    std::thread reader([&] {
        char buffer[2048];
        while (!stop.load()) {
            phase.store(1);
            const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
            if (n > 0) {
                woken.store(Clock::now().time_since_epoch().count());
                phase.store(2);
                while (phase.load() == 2 && !stop.load())
                    std::this_thread::yield();
            }
        }
    });
    for (int i = 0; i < wakes; ++i) {
        while (phase.load() != 1)
            std::this_thread::yield();
        std::this_thread::sleep_for(std::chrono::microseconds(200)); // asleep by now
        const Clock::time_point sent = sender.Send();
        const Clock::time_point deadline = Clock::now() + std::chrono::seconds(1);
        while (phase.load() != 2 && Clock::now() < deadline)
            WhileInFlight();
        if (phase.load() == 2)
            result.us.push_back(std::chrono::duration<double, std::micro>(
                                    Clock::time_point(Clock::duration(woken.load())) - sent)
                                    .count());
        else
            ++result.timedOut;
        phase.store(0);
    }
    stop.store(true);
    phase.store(0);
    reader.join();
    close(fd);
    return result;
}

// Notes when the receive thread routed the reply, to tell the capture's part of the
// wait from the waiter's wake.
class RoutedAt : public IWPCReplyCollector
{
public:
    bool Collect(const StWPCSwitchPacket &) override
    {
        at.store(Clock::now().time_since_epoch().count());
        return true;
    }
    void Restart() override {}
    std::atomic<long long> at{0};
};

// The link: its receive thread reads the capture; a request sleeps on its waiter.
StLatencies MeasureLink(FarSender &sender, CWinPcapNIF &link, int wakes, StLatencies *routed)
{
    StLatencies result;
    RoutedAt routedAt;
    const auto *target = reinterpret_cast<const quint8 *>(kSwitchMac.constData());
    std::atomic<int> phase{0}; // 1: the waiter is registered; 2: it has its reply or gave up
    std::atomic<bool> stop{false};
    std::atomic<long long> woken{0};
    std::atomic<bool> received{false};
    std::thread requester([&] {
        StWPCSwitchPacket reply{};
        while (!stop.load()) {
            CWinPcapWaiter waiter(kId, target, &reply, &routedAt);
            link.AddWaiter(waiter);
            phase.store(1);
            const auto end = link.WaitForReply(waiter, Clock::now() + std::chrono::seconds(1), [&] { return stop.load(); });
            woken.store(Clock::now().time_since_epoch().count());
            link.RemoveWaiter(waiter);
            received.store(end == CWinPcapNIF::WaitEnd::Received);
            phase.store(2);
            while (phase.load() == 2 && !stop.load())
                std::this_thread::yield();
        }
    });
    for (int i = 0; i < wakes; ++i) {
        while (phase.load() != 1)
            std::this_thread::yield();
        std::this_thread::sleep_for(std::chrono::microseconds(200)); // asleep on its condition by now
        const Clock::time_point sent = sender.Send();
        while (phase.load() != 2)
            WhileInFlight();
        if (received.load()) {
            result.us.push_back(std::chrono::duration<double, std::micro>(
                                    Clock::time_point(Clock::duration(woken.load())) - sent)
                                    .count());
            routed->us.push_back(std::chrono::duration<double, std::micro>(
                                     Clock::time_point(Clock::duration(routedAt.at.load())) - sent)
                                     .count());
        } else {
            ++result.timedOut;
        }
        phase.store(0);
    }
    stop.store(true);
    phase.store(0);
    link.WakeWaiters();
    requester.join();
    return result;
}

// A search answered by a whole segment: frames sent back to back, and the wakes of the
// search-queue consumer that the link's reads gave (one a read that queued any).
struct StBurst {
    int sent = 0;
    int queued = 0;
    int consumerWakes = 0;
};

StBurst MeasureBurst(FarSender &sender, CWinPcapNIF &link, int frames, int rounds)
{
    StBurst result;
    std::atomic<int> wakes{0};
    link.SetSearchQueueWake([&wakes] { ++wakes; });
    for (int round = 0; round < rounds; ++round) {
        const int before = wakes.load();
        for (int i = 0; i < frames; ++i)
            sender.Send();
        result.sent += frames;
        // Until the last reply is queued, or a second after the last one came.
        int queued = 0;
        Clock::time_point quietSince = Clock::now();
        while (queued < frames && Clock::now() - quietSince < std::chrono::seconds(1)) {
            if (link.TakeSearchReply(kId)) {
                ++queued;
                quietSince = Clock::now();
            } else {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        }
        result.queued += queued;
        result.consumerWakes += wakes.load() - before;
    }
    link.SetSearchQueueWake({});
    return result;
}

// Register, route a frame given in memory, take the reply, unregister; ns a cycle.
double RoutingAloneNs(const QByteArray &frame, long long cycles)
{
    FakeWinPcapBackend backend;
    CWinPcapNIF link(&backend);
    link.OpenDevice(StWPCLinkIdentity{QStringLiteral("bench0"), QByteArray::fromHex("020000000001")});
    const auto *bytes = reinterpret_cast<const quint8 *>(frame.constData());
    const auto *target = reinterpret_cast<const quint8 *>(kSwitchMac.constData());
    StWPCSwitchPacket record{};
    const Clock::time_point start = Clock::now();
    for (long long i = 0; i < cycles; ++i) {
        CWinPcapWaiter waiter(kId, target, &record);
        link.AddWaiter(waiter);
        link.ProcessFrame(bytes, frame.size());
        link.WaitForReply(waiter, Clock::time_point(), {});
        link.RemoveWaiter(waiter);
    }
    return std::chrono::duration<double, std::nano>(Clock::now() - start).count() / double(cycles);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Frame in to waiter awake through the real capture path."));
    parser.addHelpOption();
    parser.addOption({QStringLiteral("wakes"), QStringLiteral("Frames sent to a sleeping waiter."), QStringLiteral("n"),
                      QStringLiteral("5000")});
    parser.addOption({QStringLiteral("cycles"), QStringLiteral("Cycles of the routing alone."), QStringLiteral("n"),
                      QStringLiteral("200000")});
    parser.process(app);
    const int wakes = qBound(100, parser.value(QStringLiteral("wakes")).toInt(), 1000000);
    const long long cycles = qBound(1000LL, parser.value(QStringLiteral("cycles")).toLongLong(), 100000000LL);
    OwnTestHome::Enter();

    VrmpTestNetwork net;
    QString whyNot;
    if (!net.SetUp(&whyNot)) {
        fprintf(stderr, "bench_protocol_receive: %s\n", qPrintable(whyNot));
        return 1;
    }
    // The reply a switch sends to a get of "system-name".
    const QByteArray frame =
        Frame(kGroup13, kSwitchMac, WPC_ETHERTYPE_VRMP,
              Payload(0, kId, kSwitchMac, net.NearMac(), App(WPC_OP_FUNCTION_REPLY, Int(0) + Int(0) + Oct("core-switch"))));
    FarSender sender(net.Namespace(), net.FarInterface(), frame);
    if (!sender.Ready()) {
        fprintf(stderr, "bench_protocol_receive: cannot send on %s in %s\n", qPrintable(net.FarInterface()),
                qPrintable(net.Namespace()));
        return 1;
    }

    const StLatencies socketWakes = MeasureSocket(sender, net.NearInterface(), wakes);

    CWinPcapNIF link; // the libpcap backend
    link.Initialize();
    link.Start();
    if (link.OpenDevice(StWPCLinkIdentity{net.NearInterface(), net.NearMac()}) != 0) {
        fprintf(stderr, "bench_protocol_receive: cannot open %s\n", qPrintable(net.NearInterface()));
        return 1;
    }
    // The receive thread is reading once the first frame reaches a waiter.
    StLatencies routed;
    const StLatencies linkWakes = MeasureLink(sender, link, wakes, &routed);
    const QByteArray searchReply =
        Frame(kGroup13, kSwitchMac, WPC_ETHERTYPE_VRMP,
              Payload(0, kId, kSwitchMac, net.NearMac(),
                      App(WPC_OP_SEARCH_REPLY, Int(1) + Oct(kSwitchMac) + Int(2) + Oct("JXQ4710-8G") + Oct("sys")
                                                   + Seq(Oct(net.NearMac())))));
    FarSender burstSender(net.Namespace(), net.FarInterface(), searchReply);
    const StBurst burst = burstSender.Ready() ? MeasureBurst(burstSender, link, kBurstFrames, kBurstRounds) : StBurst();
    link.Terminate();

    const double routingNs = RoutingAloneNs(frame, cycles);

    printf("frame sent on the far end to a thread awake on the near end, %d frames, load %s\n", wakes,
           Load().constData());
    printf("  link (capture read, receive thread, route, decode, waiter woken): %zu woken, median %.1f us, p99 %.1f us\n",
           linkWakes.us.size(), linkWakes.At(0.5), linkWakes.At(0.99));
    printf("    of which frame to reply routed (capture read, receive thread):  median %.1f us, p99 %.1f us\n",
           routed.At(0.5), routed.At(0.99));
    printf("  reference (recv() on a packet socket):                         %zu woken, median %.1f us, p99 %.1f us\n",
           socketWakes.us.size(), socketWakes.At(0.5), socketWakes.At(0.99));
    printf("search replies sent back to back, %d rounds: %d of %d queued, %d consumer wakes (%.1f replies a wake)\n",
           kBurstRounds, burst.queued, burst.sent, burst.consumerWakes,
           burst.consumerWakes ? double(burst.queued) / burst.consumerWakes : 0.0);
    printf("routing alone on one core (no capture, no wake): %.1f ns a cycle over %lld cycles\n", routingNs, cycles);
    if (sender.failures.load() != 0 || linkWakes.us.empty())
        fprintf(stderr, "bench_protocol_receive: %d sends failed, %zu replies reached their waiter\n",
                sender.failures.load(), linkWakes.us.size());
    printf("  timed out (no wake within 1 s): link %d, socket %d\n", linkWakes.timedOut, socketWakes.timedOut);
    // The goals: a median within 3x, a p99 within 2x the plain socket's in the same run,
    // and no reply lost.
    TableRow("receive: frame to waiter awake, median (ref. socket recv)", linkWakes.At(0.5), socketWakes.At(0.5), "us");
    GoalRow("receive: frame to waiter awake, median vs 3x socket recv median", linkWakes.At(0.5),
            3.0 * socketWakes.At(0.5), "us");
    TableRow("receive: frame to waiter awake, p99 (ref. socket recv)", linkWakes.At(0.99), socketWakes.At(0.99), "us");
    GoalRow("receive: frame to waiter awake, p99 vs 2x socket recv p99", linkWakes.At(0.99), 2.0 * socketWakes.At(0.99),
            "us");
    GoalRow("receive: replies that never woke their waiter vs none", linkWakes.timedOut, 0, "frames");
    return linkWakes.us.empty() ? 1 : 0;
}
