#pragma once
// Datagram sockets (UDP over IPv4, local datagram sockets) with the library's
// types; every failure is an aud_error_t, system errors translated.

#include "aud_error.h"
#include "aud_interface.h"
#include "aud_sockaddr.h"
#include "aud_types.h"

#include <cstddef>
#include <cstdint>

// Items of an arrival record.
enum
{
    AUD_RECV_DEST_SOURCE = 0x01,
    AUD_RECV_DEST_DESTINATION = 0x02,
    AUD_RECV_DEST_IFNAME = 0x04,
    AUD_RECV_DEST_IFINDEX = 0x08,
    AUD_RECV_DEST_TTL = 0x10
};

typedef struct aud_recv_destination
{
    uint32_t flags; // in: items wanted (low byte); out: items filled
    aud_sockaddr_t source;
    aud_sockaddr_t destination; // port 0
    char *ifname; // the caller's buffer
    uint32_t ifname_size;
    uint8_t ifindex; // low 8 bits of the arrival interface index
    uint8_t ttl;
} aud_recv_destination_t;

aud_bool_t aud_socket_is_valid(aud_socket_t socket);

// 3 for no handle or one already holding a socket.
aud_error_t aud_socket_init_datagram(aud_socket_t *handle, int family);
// Closes, removing a bound local path, and leaves -1 in the handle.
aud_error_t aud_socket_close(aud_socket_t *handle);
aud_error_t aud_socket_bind(aud_socket_t socket, const aud_sockaddr_t *address);
aud_error_t aud_socket_connect(aud_socket_t socket, const aud_sockaddr_t *address);
aud_error_t aud_socket_bind_datagram(aud_socket_t *handle, const aud_sockaddr_t *address);
aud_error_t aud_socket_connect_datagram(aud_socket_t *handle, const aud_sockaddr_t *address);
aud_error_t aud_socket_connect_datagram_on_interface(aud_socket_t *handle, const aud_sockaddr_t *address,
                                                     const aud_interface_t *iface);
// Family 1 only: binds to a fresh unique local path, left in address when given.
aud_error_t aud_socket_bind_auto_datagram(aud_socket_t *handle, int family, aud_sockaddr_t *address);
aud_error_t aud_socket_get_name(aud_socket_t socket, aud_sockaddr_t *address);
aud_error_t aud_socket_get_peer_name(aud_socket_t socket, aud_sockaddr_t *address);

aud_error_t aud_socket_set_blocking(aud_socket_t socket, int blocking);
aud_error_t aud_socket_set_recv_timeout(aud_socket_t socket, const aud_utime_t *timeout);
aud_error_t aud_socket_set_reuse_address(aud_socket_t socket, int on);
aud_error_t aud_socket_set_reuse_port(aud_socket_t socket, int on);
aud_error_t aud_socket_get_recv_buffer_size(aud_socket_t socket, int *size);
aud_error_t aud_socket_set_recv_buffer_size(aud_socket_t socket, int size);
aud_error_t aud_socket_get_send_buffer_size(aud_socket_t socket, int *size);
aud_error_t aud_socket_set_send_buffer_size(aud_socket_t socket, int size);
aud_error_t aud_socket_set_tos(aud_socket_t socket, int tos);
aud_error_t aud_socket_set_broadcast(aud_socket_t socket, int on);
aud_error_t aud_socket_set_multicast_ttl(aud_socket_t socket, int ttl);
aud_error_t aud_socket_set_multicast_interface(aud_socket_t socket, const aud_interface_t *iface);
// 3 for a group outside 224.0.0.0/4; group in network order.
aud_error_t aud_socket_add_membership(aud_socket_t socket, uint32_t group, const aud_interface_t *iface);
aud_error_t aud_socket_drop_membership(aud_socket_t socket, uint32_t group, const aud_interface_t *iface);
aud_error_t aud_socket_set_multicast_loopback(aud_socket_t socket, int on);
// Per-datagram TTL, destination address and arrival interface.
aud_error_t aud_socket_set_recv_destination(aud_socket_t socket, int on);
// Not available: always 9.
aud_error_t aud_socket_set_bind_to_interface(aud_socket_t socket, const aud_interface_t *iface);

// Sizes are the room on entry and the bytes moved on return; a failure leaves
// them alone. A non-blocking socket without data gives 10 TIMEDOUT.
aud_error_t aud_socket_recv(aud_socket_t socket, void *buffer, size_t *size);
aud_error_t aud_socket_recv_peek_no_wait(aud_socket_t socket, void *buffer, size_t *size);
aud_error_t aud_socket_recvfrom(aud_socket_t socket, void *buffer, size_t *size, aud_sockaddr_t *from);
aud_error_t aud_socket_recv_destination(aud_socket_t socket, void *buffer, size_t *size,
                                        aud_recv_destination_t *arrival);
aud_error_t aud_socket_send(aud_socket_t socket, const void *data, size_t *size);
aud_error_t aud_socket_send_non_blocking(aud_socket_t socket, const void *data, size_t *size);
aud_error_t aud_socket_sendto(aud_socket_t socket, const void *data, size_t *size, const aud_sockaddr_t *to);

// Waits until one of the sockets is readable; the others become -1 in the
// array. 10 on time-out (array unchanged); 3 for a descriptor that is negative
// or beyond what select can watch.
aud_error_t aud_sockets_wait_for_read(aud_socket_t *sockets, unsigned int count, const aud_utime_t *timeout);
aud_error_t aud_socket_wait_for_read(aud_socket_t socket, const aud_utime_t *timeout);
