/*
 * Turns route netlink messages into the changed() signal. The constructor opens and binds the
 * socket and hangs a QSocketNotifier on it; when the descriptor becomes readable, Drain() empties
 * it, counts the address and link messages, and emits once at the end. If the socket cannot be
 * opened or bound, m_fd stays -1 and no notifier exists, so nothing calls Drain().
 */
#include "QvzAddressNotices.h"

#include "common/QvzLog.h"

#include <QSocketNotifier>

#include <cerrno>
#include <cstring>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <sys/socket.h>
#include <unistd.h>

CQvzAddressNotices::CQvzAddressNotices(QObject *parent) : QObject(parent)
{
    // Non-blocking, because Drain() reads until the socket has nothing more; a blocking read would
    // hold up the event loop there.
    const int fd = ::socket(AF_NETLINK, SOCK_RAW | SOCK_NONBLOCK | SOCK_CLOEXEC, NETLINK_ROUTE);
    if (fd < 0) {
        qCWarning(lcApp) << "no route netlink socket, address changes are seen late:" << strerror(errno);
        return;
    }
    sockaddr_nl local {};
    local.nl_family = AF_NETLINK;
    local.nl_groups = RTMGRP_LINK | RTMGRP_IPV4_IFADDR | RTMGRP_IPV6_IFADDR;
    if (::bind(fd, reinterpret_cast<const sockaddr *>(&local), sizeof local) != 0) {
        qCWarning(lcApp) << "cannot listen to address changes:" << strerror(errno);
        ::close(fd);
        return;
    }
    m_fd = fd;
    m_notifier = new QSocketNotifier(m_fd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [this] { Drain(); });
}

CQvzAddressNotices::~CQvzAddressNotices()
{
    // The notifier goes first, so that it never watches a descriptor already closed.
    delete m_notifier;
    if (m_fd >= 0)
        ::close(m_fd);
}

namespace {

// NLMSG_OK with its length compared as one sign: a whole header, and the message
// within what is left of the read.
bool MessageFits(const nlmsghdr *h, int left)
{
    // NLMSG_NEXT subtracts the aligned length, so left can fall below zero: a last message of 17
    // bytes with 17 left gives 17 - 20 = -3. The first test stops that before the cast to unsigned
    // would make it huge.
    return left >= static_cast<int>(sizeof(nlmsghdr)) && h->nlmsg_len >= sizeof(nlmsghdr)
        && h->nlmsg_len <= static_cast<unsigned>(left);
}

} // namespace

void CQvzAddressNotices::Drain()
{
    bool relevant = false;
    alignas(nlmsghdr) char buffer[16384];
    for (;;) {
        sockaddr_nl from {};
        socklen_t fromLength = sizeof from;
        const ssize_t n = ::recvfrom(m_fd, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr *>(&from), &fromLength);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            // ENOBUFS: notices were lost while the loop was busy; what they said is
            // read again from the system all the same.
            if (errno == ENOBUFS)
                relevant = true;
            break;
        }
        if (fromLength != sizeof from || from.nl_family != AF_NETLINK || from.nl_pid != 0)
            continue; // not the kernel
        int left = static_cast<int>(n);
        for (const nlmsghdr *h = reinterpret_cast<const nlmsghdr *>(buffer); MessageFits(h, left);
             h = NLMSG_NEXT(h, left)) {
            switch (h->nlmsg_type) {
            case RTM_NEWADDR:
            case RTM_DELADDR:
            case RTM_NEWLINK:
            case RTM_DELLINK:
                relevant = true;
                ++m_taken;
                break;
            default:
                break;
            }
        }
    }
    if (relevant)
        emit changed();
}
