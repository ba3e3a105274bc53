/*
 * Exchanges whole Ethernet frames with one interface through a Linux packet socket. Open must
 * succeed before frames can flow: it looks up the interface, creates and binds the descriptor,
 * then turns on promiscuous mode and enlarges the receive queue. The descriptor is non-blocking,
 * so Read returns at once when nothing waits, while SendAll does its own waiting with poll.
 * Failures come back as false with a text in error, which must point to a string.
 */
#include "PacketSocket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <linux/if_ether.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

PacketSocket::~PacketSocket()
{
    Close();
}

bool PacketSocket::Open(const QString &interfaceName, QString *error)
{
    Close();
    const QByteArray name = interfaceName.toLocal8Bit();
    m_ifIndex = static_cast<int>(if_nametoindex(name.constData()));
    // Interface numbers start at 1 and if_nametoindex returns 0 on failure; a bind with index 0
    // would listen on every interface.
    if (m_ifIndex == 0) {
        *error = QStringLiteral("no interface %1: %2").arg(interfaceName, QString::fromLocal8Bit(strerror(errno)));
        return false;
    }
    m_fd = socket(AF_PACKET, SOCK_RAW | SOCK_NONBLOCK | SOCK_CLOEXEC, htons(ETH_P_ALL));
    if (m_fd < 0) {
        *error = QStringLiteral("packet socket: %1").arg(QString::fromLocal8Bit(strerror(errno)));
        return false;
    }
    sockaddr_ll addr{};
    addr.sll_family = AF_PACKET;
    addr.sll_protocol = htons(ETH_P_ALL);
    addr.sll_ifindex = m_ifIndex;
    if (bind(m_fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0) {
        *error = QStringLiteral("bind to %1: %2").arg(interfaceName, QString::fromLocal8Bit(strerror(errno)));
        Close();
        return false;
    }
    packet_mreq mreq{};
    mreq.mr_ifindex = m_ifIndex;
    mreq.mr_type = PACKET_MR_PROMISC;
    if (setsockopt(m_fd, SOL_PACKET, PACKET_ADD_MEMBERSHIP, &mreq, sizeof mreq) != 0) {
        *error = QStringLiteral("promiscuous mode on %1: %2").arg(interfaceName, QString::fromLocal8Bit(strerror(errno)));
        Close();
        return false;
    }
    // A bulk transfer window arrives as up to a hundred full frames back to back; a
    // real switch buffers them, so the simulated one must not drop the tail of it.
    const int receiveBuffer = 8 << 20;
    // The forced option may exceed the system's rmem_max limit but needs CAP_NET_ADMIN; without it
    // the plain option applies and the kernel caps the size at that limit.
    if (setsockopt(m_fd, SOL_SOCKET, SO_RCVBUFFORCE, &receiveBuffer, sizeof receiveBuffer) != 0)
        setsockopt(m_fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
    return true;
}

void PacketSocket::Close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    // The reset keeps a second Close from closing a number that another open file may have been
    // given since.
    m_fd = -1;
}

QByteArray PacketSocket::Read()
{
    // Larger than any frame we accept, so an oversized one is seen (and refused) whole.
    char buf[9216];
    for (;;) {
        sockaddr_ll from{};
        socklen_t fromLen = sizeof from;
        const ssize_t n = recvfrom(m_fd, buf, sizeof buf, 0, reinterpret_cast<sockaddr *>(&from), &fromLen);
        if (n < 0)
            return QByteArray();
        // The kernel can also hand over copies of frames leaving through this interface; the loop
        // reads past them, so the caller does not take one for an empty queue.
        if (from.sll_pkttype == PACKET_OUTGOING)
            continue;
        return QByteArray(buf, static_cast<int>(n));
    }
}

bool PacketSocket::SendAll(const QList<QByteArray> &frames, QString *error)
{
    constexpr int kBatch = 64;
    constexpr int kRoomWaitMs = 1000;
    int next = 0;
    while (next < frames.size()) {
        mmsghdr messages[kBatch] = {};
        iovec parts[kBatch] = {};
        const int count = qMin(kBatch, frames.size() - next);
        for (int i = 0; i < count; ++i) {
            const QByteArray &frame = frames.at(next + i);
            parts[i].iov_base = const_cast<char *>(frame.constData());
            parts[i].iov_len = static_cast<size_t>(frame.size());
            messages[i].msg_hdr.msg_iov = &parts[i];
            messages[i].msg_hdr.msg_iovlen = 1;
        }
        const int sent = sendmmsg(m_fd, messages, static_cast<unsigned>(count), 0);
        // The kernel may take fewer than count. Of 150 frames, a first call taking 64 and a second
        // taking 10 leave next at 74, where the third batch starts.
        if (sent > 0) {
            next += sent;
            continue;
        }
        if (sent < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != ENOBUFS && errno != EINTR) {
            *error = QStringLiteral("sendmmsg: %1").arg(QString::fromLocal8Bit(strerror(errno)));
            return false;
        }
        // The limit is for one stall, not for the whole list: after a batch moves on, the next
        // wait gets a fresh 1000 ms.
        pollfd room{m_fd, POLLOUT, 0};
        if (poll(&room, 1, kRoomWaitMs) == 0) {
            *error = QStringLiteral("no room to send for %1 ms").arg(kRoomWaitMs);
            return false;
        }
    }
    return true;
}

bool PacketSocket::Send(const QByteArray &frame, QString *error)
{
    const ssize_t n = ::send(m_fd, frame.constData(), static_cast<size_t>(frame.size()), 0);
    if (n != frame.size()) {
        *error = QStringLiteral("send: %1").arg(n < 0 ? QString::fromLocal8Bit(strerror(errno)) : QStringLiteral("short write"));
        return false;
    }
    return true;
}
