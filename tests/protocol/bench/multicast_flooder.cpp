// Floods one interface with multicast UDP/IP frames of the kind a Dante network
// carries (audio flows to 239.255.x.x, 200-300 bytes), at a paced rate, for the
// receive-path benchmark (bench_protocol_flood.cpp). It runs inside the
// benchmark's private network namespace on the far end of a veth pair.
//
//     bench_multicast_flooder --interface IF [--rate N] [--seconds S]
//
// Prints "ready" once the socket is open, and at the end one line
// "sent N frames in S s (R/s), E send errors, K frames skipped". Stops by
// itself after S seconds (at most 60) or on SIGTERM. Needs root or CAP_NET_RAW.

#include <arpa/inet.h>
#include <linux/if_ether.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

namespace {

constexpr int kGroups = 16;
constexpr int kBatchMax = 256;
constexpr long kRateMax = 2000000;
constexpr double kSecondsMax = 60;

volatile sig_atomic_t g_stop = 0;

void OnSignal(int)
{
    g_stop = 1;
}

uint16_t Checksum(const uint8_t *bytes, int length)
{
    uint32_t sum = 0;
    for (int i = 0; i + 1 < length; i += 2)
        sum += static_cast<uint32_t>(bytes[i] << 8 | bytes[i + 1]);
    if (length & 1)
        sum += static_cast<uint32_t>(bytes[length - 1] << 8);
    while (sum >> 16)
        sum = (sum & 0xFFFF) + (sum >> 16);
    return static_cast<uint16_t>(~sum);
}

// An IPv4 multicast UDP frame from source to group 239.255.0.<group + 1>.
std::vector<uint8_t> BuildFrame(const uint8_t *source, int group, int frameLength)
{
    std::vector<uint8_t> f(static_cast<size_t>(frameLength), 0);
    const uint8_t groupIp[4] = {239, 255, 0, static_cast<uint8_t>(group + 1)};
    // The IPv4 multicast MAC carries the low 23 bits of the group address.
    const uint8_t destination[6] = {0x01, 0x00, 0x5e, static_cast<uint8_t>(groupIp[1] & 0x7F), groupIp[2], groupIp[3]};
    memcpy(&f[0], destination, 6);
    memcpy(&f[6], source, 6);
    f[12] = 0x08;
    f[13] = 0x00;
    uint8_t *ip = &f[14];
    const int ipLength = frameLength - 14;
    ip[0] = 0x45;
    ip[1] = 0xB8; // expedited forwarding, as audio flows are marked
    ip[2] = static_cast<uint8_t>(ipLength >> 8);
    ip[3] = static_cast<uint8_t>(ipLength);
    ip[6] = 0x40; // don't fragment
    ip[8] = 32;   // time to live
    ip[9] = 17;   // UDP
    const uint8_t sourceIp[4] = {169, 254, 10, 20};
    memcpy(ip + 12, sourceIp, 4);
    memcpy(ip + 16, groupIp, 4);
    const uint16_t headerSum = Checksum(ip, 20);
    ip[10] = static_cast<uint8_t>(headerSum >> 8);
    ip[11] = static_cast<uint8_t>(headerSum);
    uint8_t *udp = ip + 20;
    const int udpLength = ipLength - 20;
    udp[0] = 0x10; // source port 4321
    udp[1] = 0xE1;
    udp[2] = 0x10; // destination port 4321
    udp[3] = 0xE1;
    udp[4] = static_cast<uint8_t>(udpLength >> 8);
    udp[5] = static_cast<uint8_t>(udpLength);
    // Checksum 0: none, as IPv4 allows. The payload is a made-up sample pattern.
    for (int i = 8; i < udpLength; ++i)
        udp[i] = static_cast<uint8_t>(i * 7 + group);
    return f;
}

double Seconds(const timespec &from, const timespec &to)
{
    return static_cast<double>(to.tv_sec - from.tv_sec) + static_cast<double>(to.tv_nsec - from.tv_nsec) / 1e9;
}

int Usage()
{
    fprintf(stderr, "usage: bench_multicast_flooder --interface IF [--rate FRAMES_PER_S] [--seconds S]\n");
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    const char *interfaceName = nullptr;
    long rate = 100000;
    double seconds = 5;
    for (int i = 1; i < argc; ++i) {
        const bool hasValue = i + 1 < argc;
        if (!strcmp(argv[i], "--interface") && hasValue) {
            interfaceName = argv[++i];
        } else if (!strcmp(argv[i], "--rate") && hasValue) {
            char *end = nullptr;
            rate = strtol(argv[++i], &end, 10);
            if (*end || rate < 1 || rate > kRateMax)
                return Usage();
        } else if (!strcmp(argv[i], "--seconds") && hasValue) {
            char *end = nullptr;
            seconds = strtod(argv[++i], &end);
            if (*end || !(seconds > 0) || seconds > kSecondsMax)
                return Usage();
        } else {
            return Usage();
        }
    }
    if (!interfaceName || strlen(interfaceName) >= IFNAMSIZ)
        return Usage();

    const unsigned index = if_nametoindex(interfaceName);
    if (index == 0) {
        fprintf(stderr, "no interface %s: %s\n", interfaceName, strerror(errno));
        return 1;
    }
    // Protocol 0: the socket only sends and is handed no frames.
    const int fd = socket(AF_PACKET, SOCK_RAW | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        fprintf(stderr, "packet socket: %s\n", strerror(errno));
        return 1;
    }
    sockaddr_ll address{};
    address.sll_family = AF_PACKET;
    address.sll_ifindex = static_cast<int>(index);
    if (bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
        fprintf(stderr, "bind to %s: %s\n", interfaceName, strerror(errno));
        close(fd);
        return 1;
    }
    // Straight to the driver: other packet sockets on this end (the simulated
    // switch listens to everything) do not see the flood as outgoing frames.
    const int one = 1;
    if (setsockopt(fd, SOL_PACKET, PACKET_QDISC_BYPASS, &one, sizeof one) != 0)
        fprintf(stderr, "PACKET_QDISC_BYPASS: %s (going on without)\n", strerror(errno));

    uint8_t source[6] = {0x02, 0x0D, 0xA7, 0xE0, 0x00, 0x01};
    ifreq request{};
    memcpy(request.ifr_name, interfaceName, strlen(interfaceName));
    if (ioctl(fd, SIOCGIFHWADDR, &request) == 0)
        memcpy(source, request.ifr_hwaddr.sa_data, 6);

    std::vector<std::vector<uint8_t>> frames;
    for (int g = 0; g < kGroups; ++g)
        frames.push_back(BuildFrame(source, g, 200 + g * 100 / (kGroups - 1)));

    // Messages cycle through the groups; a batch starts where the last one ended.
    std::vector<iovec> vectors(kGroups);
    std::vector<mmsghdr> messages(kBatchMax);
    for (size_t i = 0; i < vectors.size(); ++i) {
        vectors[i].iov_base = frames[i % kGroups].data();
        vectors[i].iov_len = frames[i % kGroups].size();
    }

    signal(SIGTERM, OnSignal);
    signal(SIGINT, OnSignal);
    printf("ready\n");
    fflush(stdout);

    timespec start{};
    clock_gettime(CLOCK_MONOTONIC, &start);
    timespec tick = start;
    long long sent = 0;
    long long skipped = 0; // refused by a full device queue, and not retried
    long long errors = 0;
    for (;;) {
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        const double elapsed = Seconds(start, now);
        if (g_stop || elapsed >= seconds)
            break;
        long long due = static_cast<long long>(elapsed * static_cast<double>(rate)) - sent - skipped;
        while (due > 0 && !g_stop) {
            const int batch = static_cast<int>(std::min<long long>(due, kBatchMax));
            for (int i = 0; i < batch; ++i) {
                memset(&messages[static_cast<size_t>(i)], 0, sizeof(mmsghdr));
                messages[static_cast<size_t>(i)].msg_hdr.msg_iov = &vectors[static_cast<size_t>((sent + i) % kGroups)];
                messages[static_cast<size_t>(i)].msg_hdr.msg_iovlen = 1;
            }
            const int n = sendmmsg(fd, messages.data(), static_cast<unsigned>(batch), 0);
            if (n <= 0) {
                // The pace is the point, not every frame: what the device refused
                // is skipped, not sent late in a burst.
                ++errors;
                skipped += batch;
                break;
            }
            sent += n;
            due -= n;
        }
        // Paced in one-millisecond steps on an absolute clock, so a late wake-up
        // is made up in the next step instead of lowering the rate.
        tick.tv_nsec += 1000000;
        if (tick.tv_nsec >= 1000000000) {
            tick.tv_nsec -= 1000000000;
            ++tick.tv_sec;
        }
        clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &tick, nullptr);
    }
    timespec end{};
    clock_gettime(CLOCK_MONOTONIC, &end);
    const double took = Seconds(start, end);
    printf("sent %lld frames in %.3f s (%.0f/s), %lld send errors, %lld frames skipped\n", sent, took,
           took > 0 ? static_cast<double>(sent) / took : 0.0, errors, skipped);
    fflush(stdout);
    close(fd);
    return 0;
}
