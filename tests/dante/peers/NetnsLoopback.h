#pragma once
// Moves the whole test process into a network namespace of its own with only the
// loopback interface, brought up and able to join multicast groups, so the fixed
// ports of the local Dante software (8900, 8850) never meet anything of the
// machine. Call it first in main, before any thread exists. Returns the reason when
// the namespace is refused, else empty.

#include <cerrno>
#include <cstring>
#include <net/if.h>
#include <sched.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

inline std::string enterLoopbackNamespace()
{
    if (unshare(CLONE_NEWNET) != 0) {
        const int first = errno;
        // Without root a user namespace may still grant a network namespace.
        if (unshare(CLONE_NEWUSER | CLONE_NEWNET) != 0)
            return std::string("a private network namespace is refused: ") + strerror(first);
    }
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    if (fd < 0)
        return std::string("socket: ") + strerror(errno);
    ifreq request;
    memset(&request, 0, sizeof request);
    strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
    bool up = ioctl(fd, SIOCGIFFLAGS, &request) == 0;
    if (up) {
        request.ifr_flags = static_cast<short>(request.ifr_flags | IFF_UP | IFF_RUNNING | IFF_MULTICAST);
        up = ioctl(fd, SIOCSIFFLAGS, &request) == 0;
    }
    const int error = errno;
    close(fd);
    if (!up)
        return std::string("bringing up lo: ") + strerror(error);
    return std::string();
}
