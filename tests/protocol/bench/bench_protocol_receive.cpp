// The whole receive cycle of a function reply: a request registers its waiter, the
// frame comes in (address filter, envelope, route, one decode into the waiter's
// record), the waiter is completed and woken, the request takes its reply and leaves
// the wait table. Run on one core, with no network (the link is driven below its
// capture handle, as the receive thread drives it). Goal: at most 300 ns a cycle in
// a Release build. A second figure, for information, is the time from the frame to a
// waiter asleep on another thread running again.
//
//     bench_protocol_receive [--cycles 2000000] [--rounds 5]

#include "support/FakeWinPcap.h"
#include "support/VrmpTestFrames.h"
#include "protocol/link/CWinPcapNIF.h"
#include "support/BenchFigures.h"

#include <QCoreApplication>
#include <QCommandLineParser>

#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

using namespace BenchFigures;

using namespace VrmpTest;

namespace {

const QByteArray kOwnMac = QByteArray::fromHex("020000000001");
const QByteArray kSwitchMac = QByteArray::fromHex("00a0de112233");
const QByteArray kGroup13 = QByteArray::fromHex("034b7c00e813");
constexpr qint32 kId = 4711;

using Clock = std::chrono::steady_clock;

double NsSince(Clock::time_point start, long long count)
{
    return std::chrono::duration<double, std::nano>(Clock::now() - start).count() / double(count);
}

void PinToCpu(int cpu)
{
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(cpu, &set);
    pthread_setaffinity_np(pthread_self(), sizeof set, &set);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Receive cycle of a function reply, frame to woken waiter."));
    parser.addHelpOption();
    parser.addOption({QStringLiteral("cycles"), QStringLiteral("Cycles per round."), QStringLiteral("n"),
                      QStringLiteral("2000000")});
    parser.addOption({QStringLiteral("rounds"), QStringLiteral("Rounds (the median is reported)."),
                      QStringLiteral("n"), QStringLiteral("5")});
    parser.process(app);
    const long long cycles = qBound(1000LL, parser.value(QStringLiteral("cycles")).toLongLong(), 100000000LL);
    const int rounds = qBound(1, parser.value(QStringLiteral("rounds")).toInt(), 50);

    FakeWinPcapBackend backend;
    CWinPcapNIF link(&backend);
    link.OpenDevice(StWPCLinkIdentity{QStringLiteral("bench0"), kOwnMac});
    // The reply a switch sends to a get of "system-name".
    const QByteArray frame =
        Frame(kGroup13, kSwitchMac, WPC_ETHERTYPE_VRMP,
              Payload(0, kId, kSwitchMac, kOwnMac, App(WPC_OP_FUNCTION_REPLY, Int(0) + Int(0) + Oct("core-switch"))));
    const auto *bytes = reinterpret_cast<const quint8 *>(frame.constData());
    const auto *target = reinterpret_cast<const quint8 *>(kSwitchMac.constData());

    PinToCpu(0);
    StWPCSwitchPacket record{};
    std::vector<double> oneCore;
    long long failures = 0;
    for (int round = 0; round < rounds; ++round) {
        const Clock::time_point start = Clock::now();
        for (long long i = 0; i < cycles; ++i) {
            CWinPcapWaiter waiter(kId, target, &record);
            link.AddWaiter(waiter);
            link.ProcessFrame(bytes, frame.size());
            if (link.WaitForReply(waiter, Clock::time_point(), {}) != CWinPcapNIF::WaitEnd::Received)
                ++failures;
            link.RemoveWaiter(waiter);
        }
        oneCore.push_back(NsSince(start, cycles));
    }
    if (failures != 0 || memcmp(record.body.functionReply.value.octets, "core-switch", 11) != 0) {
        fprintf(stderr, "the reply did not reach its waiter (%lld misses)\n", failures);
        return 1;
    }

    // Across threads: a waiter asleep on its own condition, woken by the frame.
    const long long wakes = qMin<long long>(cycles / 100, 20000);
    std::vector<double> latencies;
    latencies.reserve(static_cast<size_t>(wakes));
    std::atomic<int> phase{0}; // 1: the waiter is registered; 2: it has its reply
    std::atomic<bool> stop{false};
    Clock::time_point sent;
    std::thread requester([&] {
        PinToCpu(1);
        StWPCSwitchPacket reply{};
        while (!stop.load()) {
            CWinPcapWaiter waiter(kId, target, &reply);
            link.AddWaiter(waiter);
            phase.store(1);
            const auto end = link.WaitForReply(waiter, Clock::now() + std::chrono::seconds(5), [&] { return stop.load(); });
            const Clock::time_point woken = Clock::now();
            link.RemoveWaiter(waiter);
            if (end == CWinPcapNIF::WaitEnd::Received)
                latencies.push_back(std::chrono::duration<double, std::nano>(woken - sent).count());
            phase.store(2);
            while (phase.load() == 2 && !stop.load())
                std::this_thread::yield();
        }
    });
    for (long long i = 0; i < wakes; ++i) {
        while (phase.load() != 1)
            std::this_thread::yield();
        // Let the requester fall asleep on its condition.
        std::this_thread::sleep_for(std::chrono::microseconds(50));
        sent = Clock::now();
        link.ProcessFrame(bytes, frame.size());
        while (phase.load() != 2)
            std::this_thread::yield();
        phase.store(0);
    }
    stop.store(true);
    phase.store(0);
    link.WakeWaiters();
    requester.join();

    std::sort(latencies.begin(), latencies.end());
    const auto at = [&](double p) {
        return latencies.empty() ? 0.0 : latencies[std::min(latencies.size() - 1, size_t(p * latencies.size()))];
    };
    printf("record size: %zu bytes (StWPCSwitchPacket)\n", sizeof(StWPCSwitchPacket));
    printf("receive cycle on one core (register, frame in, decode into the waiter, complete, take, unregister):\n");
    printf("  median of %d rounds of %lld cycles: %.1f ns per cycle (goal: at most 300 ns)\n", rounds, cycles,
           Median(oneCore));
    printf("frame in to a sleeping waiter running again on another core (%zu wakes):\n", latencies.size());
    printf("  median %.1f us, p99 %.1f us\n", at(0.5) / 1000.0, at(0.99) / 1000.0);
    return 0;
}
