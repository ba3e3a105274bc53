/*
 * Wraps Linux datagram sockets, over IPv4 and local paths, in the library's error codes and its
 * own address record. Addresses are converted to the kernel's form just before a system call and
 * back just after one, and a failing call has its system error translated at once. A socket is
 * opened into a handle that must hold a negative value beforehand, then bound or connected, used
 * for traffic, and closed, which makes the handle invalid again. Local sockets also own a file in
 * the file system, so binding and closing remove stale paths. Sizes passed by pointer to the send
 * and receive calls hold the capacity or length going in and the bytes moved coming out.
 */
#include "aud_socket.h"

#include "aud_sockaddr_system.h"
#include "aud_string.h"
#include "aud_time.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace {

// Has to run straight after the failing call, since a later system call such as close may
// overwrite the thread's last error.
aud_error_t lastSystemError()
{
    return aud_error_from_system_error(aud_system_error_get_last());
}

// Does not check the descriptor itself: a negative one fails inside setsockopt and comes back as a
// translated system error, not as AUD_ERR_INVALIDPARAMETER.
aud_error_t setIntOption(aud_socket_t socket, int level, int name, int value)
{
    if (setsockopt(socket, level, name, &value, sizeof value) != 0)
        return lastSystemError();
    return AUD_SUCCESS;
}

aud_error_t getIntOption(aud_socket_t socket, int level, int name, int *value)
{
    socklen_t length = sizeof *value;
    if (getsockopt(socket, level, name, value, &length) != 0)
        return lastSystemError();
    return AUD_SUCCESS;
}

// Stays in network byte order, as the kernel structures want it. A null interface or one without
// an IPv4 address gives 0, the wildcard address, which leaves the choice of interface to the
// kernel.
uint32_t interfaceAddress(const aud_interface_t *iface)
{
    return iface && iface->address.sa.family == AUD_AF_INET ? iface->address.in.addr : 0;
}

// Shared by joining and leaving; option selects which. The group is in network byte order and is
// refused before the system call unless it is a multicast address. A membership belongs to a group
// and interface pair, so a drop should name the same interface as the add did.
aud_error_t membership(aud_socket_t socket, uint32_t group, const aud_interface_t *iface, int option)
{
    if (socket < 0 || !aud_inaddr_is_multicast(group))
        return AUD_ERR_INVALIDPARAMETER;
    struct ip_mreq request;
    memset(&request, 0, sizeof request);
    request.imr_multiaddr.s_addr = group;
    request.imr_interface.s_addr = interfaceAddress(iface);
    if (setsockopt(socket, IPPROTO_IP, option, &request, sizeof request) != 0)
        return lastSystemError();
    return AUD_SUCCESS;
}

// On failure *size keeps the caller's capacity. A datagram longer than the buffer is cut without
// an error: 150 bytes read into a buffer of 100 report 100. A result of 0 is a success, because a
// datagram may be empty.
aud_error_t receive(aud_socket_t socket, void *buffer, size_t *size, int flags, aud_sockaddr_t *from)
{
    if (socket < 0 || !buffer || !size)
        return AUD_ERR_INVALIDPARAMETER;
    struct sockaddr_storage sender;
    socklen_t senderLength = sizeof sender;
    const ssize_t received = recvfrom(socket, buffer, *size, flags,
                                      from ? reinterpret_cast<struct sockaddr *>(&sender) : nullptr,
                                      from ? &senderLength : nullptr);
    if (received < 0)
        return lastSystemError();
    // The length the kernel wrote back goes along, because a local sender's path is only as long
    // as that says.
    if (from)
        aud_sockaddr_from_system(from, reinterpret_cast<struct sockaddr *>(&sender), senderLength);
    *size = static_cast<size_t>(received);
    return AUD_SUCCESS;
}

// Has no destination argument, so the socket must be connected first. MSG_NOSIGNAL makes a broken
// connection come back as an error code instead of a SIGPIPE that could end the process.
aud_error_t sendData(aud_socket_t socket, const void *data, size_t *size, int flags)
{
    if (socket < 0 || !data || !size)
        return AUD_ERR_INVALIDPARAMETER;
    const ssize_t sent = send(socket, data, *size, flags | MSG_NOSIGNAL);
    if (sent < 0)
        return lastSystemError();
    *size = static_cast<size_t>(sent);
    return AUD_SUCCESS;
}

} // namespace

// Looks at the sign only; it does not ask the kernel whether the descriptor is still open.
aud_bool_t aud_socket_is_valid(aud_socket_t socket)
{
    return socket >= 0;
}

// The handle must be set to AUD_SOCKET_INVALID before the first use. An open handle is refused, as
// overwriting it would leak its descriptor.
aud_error_t aud_socket_init_datagram(aud_socket_t *handle, int family)
{
    if (!handle || *handle >= 0)
        return AUD_ERR_INVALIDPARAMETER;
    // IPPROTO_UDP belongs to the IPv4 family; a local socket takes protocol 0.
    const int protocol = family == AUD_AF_INET ? IPPROTO_UDP : 0;
    // Close-on-exec: a child program (the address tool) must not inherit them.
    const int fd = socket(aud_family_to_system(family), SOCK_DGRAM | SOCK_CLOEXEC, protocol);
    if (fd < 0) {
        *handle = AUD_SOCKET_INVALID;
        return lastSystemError();
    }
    *handle = fd;
    return AUD_SUCCESS;
}

// Closing an already invalid handle succeeds, so cleanup code may call this twice. The handle is
// invalid afterwards, which allows it to be opened again.
aud_error_t aud_socket_close(aud_socket_t *handle)
{
    if (!handle)
        return AUD_ERR_INVALIDPARAMETER;
    if (*handle < 0)
        return AUD_SUCCESS;
    // The name has to be read while the descriptor is open; after close nothing here would tell
    // which path to remove.
    aud_sockaddr_t own;
    if (aud_socket_get_name(*handle, &own) == AUD_SUCCESS && own.sa.family == AUD_AF_UNIX)
        aud_unix_path_remove_stale(own.un.path);
    close(*handle);
    *handle = AUD_SOCKET_INVALID;
    return AUD_SUCCESS;
}

// The address is converted first, so one that cannot be bound is refused before any file is
// touched.
aud_error_t aud_socket_bind(aud_socket_t socket, const aud_sockaddr_t *address)
{
    if (socket < 0 || !address)
        return AUD_ERR_INVALIDPARAMETER;
    struct sockaddr_storage system;
    socklen_t length = 0;
    if (!aud_sockaddr_to_system(address, &system, &length))
        return AUD_ERR_INVALIDPARAMETER;
    // A local bind creates its path and fails if something already exists there, even the empty
    // placeholder of a unique path.
    if (address->sa.family == AUD_AF_UNIX)
        aud_unix_path_remove_stale(address->un.path);
    if (bind(socket, reinterpret_cast<struct sockaddr *>(&system), length) != 0)
        return lastSystemError();
    return AUD_SUCCESS;
}

// On a datagram socket this sends nothing: it sets the peer for later sends and limits receiving
// to datagrams from that peer.
aud_error_t aud_socket_connect(aud_socket_t socket, const aud_sockaddr_t *address)
{
    if (socket < 0 || !address)
        return AUD_ERR_INVALIDPARAMETER;
    struct sockaddr_storage system;
    socklen_t length = 0;
    if (!aud_sockaddr_to_system(address, &system, &length))
        return AUD_ERR_INVALIDPARAMETER;
    if (connect(socket, reinterpret_cast<struct sockaddr *>(&system), length) != 0)
        return lastSystemError();
    return AUD_SUCCESS;
}

// Opens and binds in one step. The handle must be invalid on entry, and a failed bind leaves it
// invalid again.
aud_error_t aud_socket_bind_datagram(aud_socket_t *handle, const aud_sockaddr_t *address)
{
    if (!handle || !address)
        return AUD_ERR_INVALIDPARAMETER;
    aud_error_t result = aud_socket_init_datagram(handle, address->sa.family);
    if (result != AUD_SUCCESS)
        return result;
    result = aud_socket_bind(*handle, address);
    if (result != AUD_SUCCESS) {
        // The error is already held in result, so close cannot disturb it. A plain close is enough
        // because the failed bind gave the socket no path of its own.
        close(*handle);
        *handle = AUD_SOCKET_INVALID;
    }
    return result;
}

// Opens and connects in one step, with the same rule for the handle as the binding variant:
// invalid on entry, and invalid again if connecting fails.
aud_error_t aud_socket_connect_datagram(aud_socket_t *handle, const aud_sockaddr_t *address)
{
    if (!handle || !address)
        return AUD_ERR_INVALIDPARAMETER;
    aud_error_t result = aud_socket_init_datagram(handle, address->sa.family);
    if (result != AUD_SUCCESS)
        return result;
    result = aud_socket_connect(*handle, address);
    if (result != AUD_SUCCESS)
        aud_socket_close(handle);
    return result;
}

// Binds to the interface's address, then selects the interface for sending, then connects. A
// failure at any of these steps closes the socket and invalidates the handle.
aud_error_t aud_socket_connect_datagram_on_interface(aud_socket_t *handle, const aud_sockaddr_t *address,
                                                     const aud_interface_t *iface)
{
    if (!handle || !address || !iface)
        return AUD_ERR_INVALIDPARAMETER;
    aud_error_t result = aud_socket_init_datagram(handle, address->sa.family);
    if (result != AUD_SUCCESS)
        return result;
    // Binding before connecting fixes the source address; otherwise connect would choose one from
    // the routing table. Port 0 lets the kernel pick a free port.
    aud_sockaddr_t local;
    aud_sockaddr_init_inet(&local, interfaceAddress(iface), 0);
    result = aud_socket_bind(*handle, &local);
    if (result == AUD_SUCCESS) {
        // Pins unicast sending to the interface without the privilege that
        // binding to the device would need.
        const int index = static_cast<int>(htonl(iface->index));
        // The option takes the index in network byte order, hence htonl above: index 2 is passed
        // as 0x02000000 on a little-endian host.
        result = setIntOption(*handle, IPPROTO_IP, IP_UNICAST_IF, index);
    }
    if (result == AUD_SUCCESS)
        result = aud_socket_connect(*handle, address);
    if (result != AUD_SUCCESS)
        aud_socket_close(handle);
    return result;
}

// Gives a local socket a fresh path of its own, so that a peer can reply to it. Creating the path
// leaves a placeholder file, which the bind then replaces with the socket. The address is optional
// and is written only on success.
aud_error_t aud_socket_bind_auto_datagram(aud_socket_t *handle, int family, aud_sockaddr_t *address)
{
    if (!handle)
        return AUD_ERR_INVALIDPARAMETER;
    if (family != AUD_AF_UNIX)
        return AUD_ERR_NOTSUPPORTED;
    aud_sockaddr_t local;
    aud_error_t result = aud_sockaddr_init_unix(&local, nullptr);
    if (result == AUD_SUCCESS)
        result = aud_socket_bind_datagram(handle, &local);
    // The bind removes the placeholder itself, so this matters when the failure came earlier, for
    // example because the handle was already open.
    if (result != AUD_SUCCESS) {
        // The placeholder file of the unique path is ours to remove.
        if (local.sa.family == AUD_AF_UNIX)
            aud_unix_path_remove_stale(local.un.path);
        return result;
    }
    if (address)
        *address = local;
    return AUD_SUCCESS;
}

// After a bind to port 0 this is the way to learn which port the kernel assigned.
aud_error_t aud_socket_get_name(aud_socket_t socket, aud_sockaddr_t *address)
{
    if (socket < 0 || !address)
        return AUD_ERR_INVALIDPARAMETER;
    struct sockaddr_storage system;
    socklen_t length = sizeof system;
    if (getsockname(socket, reinterpret_cast<struct sockaddr *>(&system), &length) != 0)
        return lastSystemError();
    aud_sockaddr_from_system(address, reinterpret_cast<struct sockaddr *>(&system), length);
    return AUD_SUCCESS;
}

// Fails with a translated system error when the socket has no connected peer.
aud_error_t aud_socket_get_peer_name(aud_socket_t socket, aud_sockaddr_t *address)
{
    if (socket < 0 || !address)
        return AUD_ERR_INVALIDPARAMETER;
    struct sockaddr_storage system;
    socklen_t length = sizeof system;
    if (getpeername(socket, reinterpret_cast<struct sockaddr *>(&system), &length) != 0)
        return lastSystemError();
    aud_sockaddr_from_system(address, reinterpret_cast<struct sockaddr *>(&system), length);
    return AUD_SUCCESS;
}

// Reads the flags first and changes only O_NONBLOCK, so the other status flags survive.
aud_error_t aud_socket_set_blocking(aud_socket_t socket, int blocking)
{
    if (socket < 0)
        return AUD_ERR_INVALIDPARAMETER;
    const int flags = fcntl(socket, F_GETFL, 0);
    if (flags < 0)
        return lastSystemError();
    const int wanted = blocking ? (flags & ~O_NONBLOCK) : (flags | O_NONBLOCK);
    if (fcntl(socket, F_SETFL, wanted) != 0)
        return lastSystemError();
    return AUD_SUCCESS;
}

// A timeout of zero means waiting without limit here, unlike in aud_sockets_wait_for_read, where
// it polls. The value is not normalised, so tv_usec must lie between 0 and 999999 or the kernel
// refuses it.
aud_error_t aud_socket_set_recv_timeout(aud_socket_t socket, const aud_utime_t *timeout)
{
    if (socket < 0 || !timeout)
        return AUD_ERR_INVALIDPARAMETER;
    struct timeval value;
    value.tv_sec = static_cast<time_t>(timeout->tv_sec);
    value.tv_usec = timeout->tv_usec;
    if (setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &value, sizeof value) != 0)
        return lastSystemError();
    return AUD_SUCCESS;
}

// Only the value 1 turns the option on; 2 turns it off. It affects a later bind, so set it before
// binding.
aud_error_t aud_socket_set_reuse_address(aud_socket_t socket, int on)
{
    if (socket < 0)
        return AUD_ERR_INVALIDPARAMETER;
    return setIntOption(socket, SOL_SOCKET, SO_REUSEADDR, on == 1 ? 1 : 0);
}

// Sockets that are to share a port each need this set before their bind.
aud_error_t aud_socket_set_reuse_port(aud_socket_t socket, int on)
{
    if (socket < 0)
        return AUD_ERR_INVALIDPARAMETER;
    return setIntOption(socket, SOL_SOCKET, SO_REUSEPORT, on == 1 ? 1 : 0);
}

// Linux reports twice the size that was set, the extra being its own bookkeeping: after setting
// 65536 this gives 131072, if the system limit allows that much.
aud_error_t aud_socket_get_recv_buffer_size(aud_socket_t socket, int *size)
{
    if (socket < 0 || !size)
        return AUD_ERR_INVALIDPARAMETER;
    return getIntOption(socket, SOL_SOCKET, SO_RCVBUF, size);
}

// The kernel silently caps the request at its system limit, so success does not prove that the
// full size was granted; read it back to find out.
aud_error_t aud_socket_set_recv_buffer_size(aud_socket_t socket, int size)
{
    if (socket < 0)
        return AUD_ERR_INVALIDPARAMETER;
    return setIntOption(socket, SOL_SOCKET, SO_RCVBUF, size);
}

aud_error_t aud_socket_get_send_buffer_size(aud_socket_t socket, int *size)
{
    if (socket < 0 || !size)
        return AUD_ERR_INVALIDPARAMETER;
    return getIntOption(socket, SOL_SOCKET, SO_SNDBUF, size);
}

aud_error_t aud_socket_set_send_buffer_size(aud_socket_t socket, int size)
{
    if (socket < 0)
        return AUD_ERR_INVALIDPARAMETER;
    return setIntOption(socket, SOL_SOCKET, SO_SNDBUF, size);
}

// Only the low byte is passed on: 0x1b8 becomes 0xb8.
aud_error_t aud_socket_set_tos(aud_socket_t socket, int tos)
{
    return setIntOption(socket, IPPROTO_IP, IP_TOS, tos & 0xff);
}

// Without this the kernel refuses to send to a broadcast address.
aud_error_t aud_socket_set_broadcast(aud_socket_t socket, int on)
{
    return setIntOption(socket, SOL_SOCKET, SO_BROADCAST, on == 1 ? 1 : 0);
}

// The mask keeps the value within one byte: 256 becomes 0, which confines datagrams to this host,
// and -1 becomes 255.
aud_error_t aud_socket_set_multicast_ttl(aud_socket_t socket, int ttl)
{
    if (socket < 0)
        return AUD_ERR_INVALIDPARAMETER;
    return setIntOption(socket, IPPROTO_IP, IP_MULTICAST_TTL, ttl & 0xff);
}

// Chooses the interface for outgoing multicast only; receiving depends on the memberships. A null
// interface passes address 0, which returns the choice to the routing table.
aud_error_t aud_socket_set_multicast_interface(aud_socket_t socket, const aud_interface_t *iface)
{
    if (socket < 0)
        return AUD_ERR_INVALIDPARAMETER;
    struct in_addr address;
    address.s_addr = interfaceAddress(iface);
    if (setsockopt(socket, IPPROTO_IP, IP_MULTICAST_IF, &address, sizeof address) != 0)
        return lastSystemError();
    return AUD_SUCCESS;
}

aud_error_t aud_socket_add_membership(aud_socket_t socket, uint32_t group, const aud_interface_t *iface)
{
    return membership(socket, group, iface, IP_ADD_MEMBERSHIP);
}

aud_error_t aud_socket_drop_membership(aud_socket_t socket, uint32_t group, const aud_interface_t *iface)
{
    return membership(socket, group, iface, IP_DROP_MEMBERSHIP);
}

// The kernel accepts a single byte for this option. On Linux it is the sending socket's setting
// that decides whether local listeners get a copy.
aud_error_t aud_socket_set_multicast_loopback(aud_socket_t socket, int on)
{
    if (socket < 0)
        return AUD_ERR_INVALIDPARAMETER;
    const unsigned char value = on == 1 ? 1 : 0;
    if (setsockopt(socket, IPPROTO_IP, IP_MULTICAST_LOOP, &value, sizeof value) != 0)
        return lastSystemError();
    return AUD_SUCCESS;
}

// Must be turned on before aud_socket_recv_destination can report a destination, interface index
// or TTL. Any nonzero value counts as on. If the second option fails, the first stays as it was
// just set.
aud_error_t aud_socket_set_recv_destination(aud_socket_t socket, int on)
{
    const int value = on ? 1 : 0;
    aud_error_t result = setIntOption(socket, IPPROTO_IP, IP_RECVTTL, value);
    if (result == AUD_SUCCESS)
        result = setIntOption(socket, IPPROTO_IP, IP_PKTINFO, value);
    return result;
}

aud_error_t aud_socket_set_bind_to_interface(aud_socket_t, const aud_interface_t *)
{
    return AUD_ERR_NOTSUPPORTED;
}

aud_error_t aud_socket_recv(aud_socket_t socket, void *buffer, size_t *size)
{
    return receive(socket, buffer, size, 0, nullptr);
}

// The datagram stays queued, so the next receive returns it again. With nothing waiting this
// returns an error at once, even on a blocking socket.
aud_error_t aud_socket_recv_peek_no_wait(aud_socket_t socket, void *buffer, size_t *size)
{
    return receive(socket, buffer, size, MSG_PEEK | MSG_DONTWAIT, nullptr);
}

aud_error_t aud_socket_recvfrom(aud_socket_t socket, void *buffer, size_t *size, aud_sockaddr_t *from)
{
    return receive(socket, buffer, size, 0, from);
}

// Receives one datagram together with details of its arrival. The flags say on entry which items
// are wanted and on return which were filled, so they must be set again before each call. Success
// means only that the data arrived: if source and TTL were asked for and no TTL came, only the
// source bit is set.
aud_error_t aud_socket_recv_destination(aud_socket_t socket, void *buffer, size_t *size,
                                        aud_recv_destination_t *arrival)
{
    if (!arrival)
        return AUD_ERR_INVALIDPARAMETER;
    // Cleared before the remaining checks, so that an early error return does not leave requested
    // items looking as if they had been filled.
    const uint32_t wanted = arrival->flags & 0xff;
    arrival->flags = 0;
    if (socket < 0 || !buffer || !size)
        return AUD_ERR_INVALIDPARAMETER;
    if ((wanted & AUD_RECV_DEST_IFNAME) && !arrival->ifname)
        return AUD_ERR_INVALIDPARAMETER;

    struct sockaddr_storage sender;
    memset(&sender, 0, sizeof sender);
    struct iovec data;
    data.iov_base = buffer;
    data.iov_len = *size;
    // Room for up to 1024 bytes of ancillary data, aligned for the headers.
    union {
        struct cmsghdr align;
        unsigned char bytes[1024];
    } control;
    struct msghdr message;
    memset(&message, 0, sizeof message);
    // With no name buffer set, the kernel does not report the sender.
    if (wanted & AUD_RECV_DEST_SOURCE) {
        message.msg_name = &sender;
        message.msg_namelen = sizeof sender;
    }
    message.msg_iov = &data;
    message.msg_iovlen = 1;
    message.msg_control = control.bytes;
    // The capacity going in; the kernel replaces it with the number of bytes it wrote.
    message.msg_controllen = sizeof control.bytes;

    const ssize_t received = recvmsg(socket, &message, 0);
    if (received < 0)
        return lastSystemError();
    *size = static_cast<size_t>(received);
    if (wanted & AUD_RECV_DEST_SOURCE) {
        aud_sockaddr_from_system(&arrival->source, reinterpret_cast<struct sockaddr *>(&sender),
                                 message.msg_namelen);
        arrival->flags |= AUD_RECV_DEST_SOURCE;
    }
    // If the ancillary data was cut short or is absent, the datagram and its source still count,
    // and the other items stay unflagged.
    if ((message.msg_flags & MSG_CTRUNC) || message.msg_controllen < sizeof(struct cmsghdr))
        return AUD_SUCCESS;

    // CMSG_NXTHDR keeps every header within the bytes the kernel wrote; each
    // item's own length is checked against the size of what is read from it.
    for (struct cmsghdr *item = CMSG_FIRSTHDR(&message); item; item = CMSG_NXTHDR(&message, item)) {
        if (item->cmsg_level != IPPROTO_IP)
            continue;
        // cmsg_len includes the header, so that is taken off: with a 16-byte header, a length of
        // 28 leaves the 12 bytes of an in_pktinfo. A length below the header size gives 0 instead
        // of wrapping round to a huge unsigned value.
        const size_t payload = item->cmsg_len >= CMSG_LEN(0) ? item->cmsg_len - CMSG_LEN(0) : 0;
        if (item->cmsg_type == IP_PKTINFO && payload >= sizeof(struct in_pktinfo)) {
            struct in_pktinfo info;
            memcpy(&info, CMSG_DATA(item), sizeof info);
            if (wanted & AUD_RECV_DEST_DESTINATION) {
                // ipi_addr is the destination from the packet's header, so for multicast it is the
                // group address. Packet info carries no port, hence 0.
                aud_sockaddr_init_inet(&arrival->destination, info.ipi_addr.s_addr, 0);
                arrival->flags |= AUD_RECV_DEST_DESTINATION;
            }
            if (wanted & AUD_RECV_DEST_IFINDEX) {
                arrival->ifindex = static_cast<uint8_t>(info.ipi_ifindex & 0xff);
                arrival->flags |= AUD_RECV_DEST_IFINDEX;
            }
        } else if ((item->cmsg_type == IP_TTL || item->cmsg_type == IP_RECVTTL) && payload >= 1) {
            // Linux labels the item IP_TTL although the option that enables it is IP_RECVTTL; the
            // branch accepts either.
            if (wanted & AUD_RECV_DEST_TTL) {
                // The kernel hands the TTL as an int; its first byte on a
                // little-endian host, so read the whole value when it is there.
                int ttl = 0;
                if (payload >= sizeof ttl)
                    memcpy(&ttl, CMSG_DATA(item), sizeof ttl);
                else
                    ttl = *CMSG_DATA(item);
                arrival->ttl = static_cast<uint8_t>(ttl & 0xff);
                arrival->flags |= AUD_RECV_DEST_TTL;
            }
        }
    }
    return AUD_SUCCESS;
}

aud_error_t aud_socket_send(aud_socket_t socket, const void *data, size_t *size)
{
    return sendData(socket, data, size, 0);
}

// Applies to this one call and leaves the socket's blocking mode alone. A full send buffer comes
// back as a translated system error.
aud_error_t aud_socket_send_non_blocking(aud_socket_t socket, const void *data, size_t *size)
{
    return sendData(socket, data, size, MSG_DONTWAIT);
}

// Names the destination for this datagram alone, so the socket need not be connected.
aud_error_t aud_socket_sendto(aud_socket_t socket, const void *data, size_t *size, const aud_sockaddr_t *to)
{
    if (socket < 0 || !data || !size || !to)
        return AUD_ERR_INVALIDPARAMETER;
    struct sockaddr_storage system;
    socklen_t length = 0;
    if (!aud_sockaddr_to_system(to, &system, &length))
        return AUD_ERR_INVALIDPARAMETER;
    const ssize_t sent = sendto(socket, data, *size, MSG_NOSIGNAL,
                                reinterpret_cast<struct sockaddr *>(&system), length);
    if (sent < 0)
        return lastSystemError();
    *size = static_cast<size_t>(sent);
    return AUD_SUCCESS;
}

// Waits until at least one socket is readable, then overwrites the entries that are not: for 5, 7,
// 9 with only 7 readable, the first and last become AUD_SOCKET_INVALID. Since an invalid entry
// makes the whole call fail, refill the array before waiting again. On timeout or error it is left
// unchanged. A null timeout waits without limit and a zero one polls.
aud_error_t aud_sockets_wait_for_read(aud_socket_t *sockets, unsigned int count, const aud_utime_t *timeout)
{
    if (!sockets && count > 0)
        return AUD_ERR_INVALIDPARAMETER;
    fd_set ready;
    FD_ZERO(&ready);
    int highest = -1;
    for (unsigned int i = 0; i < count; ++i) {
        // FD_SET past the set's end would write over the stack.
        if (sockets[i] < 0 || sockets[i] >= FD_SETSIZE)
            return AUD_ERR_INVALIDPARAMETER;
        FD_SET(sockets[i], &ready);
        if (sockets[i] > highest)
            highest = sockets[i];
    }
    struct timeval wait;
    struct timeval *limit = nullptr;
    if (timeout) {
        if (timeout->tv_sec < 0 || timeout->tv_usec < 0)
            return AUD_ERR_INVALIDPARAMETER;
        // The caller's timeout is const, so a copy is normalised.
        aud_utime_t copy = *timeout;
        aud_utime_normalise(&copy);
        wait.tv_sec = static_cast<time_t>(copy.tv_sec);
        wait.tv_usec = copy.tv_usec;
        limit = &wait;
    }
    // select wants one more than the highest descriptor: 10 for 5, 9 and 7. A signal that
    // interrupts the wait is returned as an error, not retried.
    const int result = select(highest + 1, &ready, nullptr, nullptr, limit);
    if (result < 0)
        return lastSystemError();
    if (result == 0)
        return AUD_ERR_TIMEDOUT;
    for (unsigned int i = 0; i < count; ++i) {
        if (!FD_ISSET(sockets[i], &ready))
            sockets[i] = AUD_SOCKET_INVALID;
    }
    return AUD_SUCCESS;
}

// The wait works on a copy because it may overwrite its entries; the result code alone says
// whether the socket is readable.
aud_error_t aud_socket_wait_for_read(aud_socket_t socket, const aud_utime_t *timeout)
{
    aud_socket_t copy = socket;
    return aud_sockets_wait_for_read(&copy, 1, timeout);
}
