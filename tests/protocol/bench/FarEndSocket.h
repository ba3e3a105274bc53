#pragma once
// Raw packet sockets for the benchmarks that play the far end of a veth pair
// themselves: a socket on an interface of this namespace, or one opened inside a
// named network namespace (by a short-lived thread that alone enters it; the
// descriptor then works from any thread).

#include <QString>

#include <arpa/inet.h>
#include <fcntl.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <sched.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>

namespace FarEnd {

// Bound to the interface; receives frames of this EtherType (0: sends only). -1 on failure.
inline int OpenPacketSocket(const QString &interfaceName, quint16 etherType)
{
    const int fd = socket(AF_PACKET, SOCK_RAW | SOCK_CLOEXEC, htons(etherType));
    if (fd < 0)
        return -1;
    sockaddr_ll address{};
    address.sll_family = AF_PACKET;
    address.sll_protocol = htons(etherType);
    address.sll_ifindex = static_cast<int>(if_nametoindex(interfaceName.toLocal8Bit().constData()));
    if (address.sll_ifindex == 0 || bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// The same, on an interface inside the network namespace netns (as "ip netns" names it).
inline int OpenPacketSocketIn(const QString &netns, const QString &interfaceName, quint16 etherType)
{
    int fd = -1;
    std::thread opener([&] {
        const int ns = open(QStringLiteral("/run/netns/%1").arg(netns).toLocal8Bit().constData(), O_RDONLY | O_CLOEXEC);
        if (ns < 0)
            return;
        if (setns(ns, CLONE_NEWNET) == 0)
            fd = OpenPacketSocket(interfaceName, etherType);
        close(ns);
    });
    opener.join();
    return fd;
}

} // namespace FarEnd
