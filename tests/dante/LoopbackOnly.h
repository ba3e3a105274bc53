#pragma once
// For tests of the Dante library's network output that need nothing but loopback.
//
// Such a test must meet the same network wherever it runs: the namespace it is started
// in may have no loopback (an empty namespace of a container) or routes of any kind,
// and the kernel's answer to a send follows them (a send the desktop refuses with
// EACCES is unreachable where no route exists). Enter() moves the process into a
// namespace of its own with only loopback up where the system grants one; elsewhere
// the process stays where it is, and WhyNotUsable() says when loopback is not up there.

#include "dante/peers/NetnsLoopback.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace LoopbackOnly {

inline std::string &NamespaceRefusal()
{
    static std::string reason;
    return reason;
}

// Call first in main, before any thread exists, so the whole process moves.
inline void Enter()
{
    NamespaceRefusal() = enterLoopbackNamespace();
}

// Empty when a datagram socket can be bound on loopback, else why not.
inline std::string WhyNotUsable()
{
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return std::string("socket: ") + strerror(errno);
    sockaddr_in local;
    memset(&local, 0, sizeof local);
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool bound = bind(fd, reinterpret_cast<const sockaddr *>(&local), sizeof local) == 0;
    const int error = errno;
    close(fd);
    if (bound)
        return std::string();
    std::string why = std::string("loopback is not up here (") + strerror(error) + ")";
    if (!NamespaceRefusal().empty())
        why += ", and " + NamespaceRefusal();
    return why;
}

// Loopback's broadcast address, 127.255.255.255, in network order: a send to it without
// SO_BROADCAST is refused (EACCES) wherever loopback is up, and never leaves the machine.
inline uint32_t Broadcast()
{
    return htonl(INADDR_LOOPBACK | 0x00ffffffu);
}

} // namespace LoopbackOnly
