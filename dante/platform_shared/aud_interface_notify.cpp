// The interface change watch: a netlink route socket registered with the event
// loop; each readable datagram tells which interfaces changed.

#include "aud_env.h"
#include "aud_event_loop.h"
#include "aud_socket.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

const size_t kMessageRoom = 4096;
// The interface index sits right after the netlink header and four bytes of
// family, type and flags, in link and address messages alike.
const size_t kIndexOffset = NLMSG_HDRLEN + 4;

// RTM_NEWLINK is also sent when an existing link changes state, so a cable going up or down counts
// here, not just interfaces appearing and vanishing.
bool isInterfaceMessage(uint16_t type)
{
    return type == RTM_NEWLINK || type == RTM_DELLINK || type == RTM_NEWADDR || type == RTM_DELADDR;
}

// Does not unregister the socket, so aud_interface_handle_remove takes it out of the event loop
// before calling this.
void closeAndFree(aud_interface_handle_t *handle)
{
    if (handle->socket >= 0)
        close(handle->socket);
    free(handle);
}

// Event loop callback; user is the handle given at registration. It turns one datagram into at
// most one call of fn.
void onReadable(aud_error_t cause, aud_socket_t socket, int, void *user)
{
    auto *handle = static_cast<aud_interface_handle_t *>(user);
    if (!handle)
        return;
    // A cause of 1 ends the watch: fn hears it with an empty mask and the handle is freed right
    // after. The owner must drop its pointer then and must not remove the handle itself, which
    // would free it twice.
    if (cause == 1) {
        handle->fn(1, handle, 0);
        closeAndFree(handle);
        return;
    }
    uint8_t data[kMessageRoom];
    // With nothing pending this returns at once; an error or an empty read just waits for the next
    // readable event.
    const ssize_t received = recv(socket, data, sizeof data, MSG_DONTWAIT);
    if (received <= 0)
        return;
    // The kernel batches messages into one datagram: every length is checked
    // against the bytes received before a field is read.
    uint32_t mask = 0;
    size_t offset = 0;
    const size_t total = static_cast<size_t>(received);
    // offset never passes total, so the unsigned subtraction cannot wrap.
    while (total - offset >= NLMSG_HDRLEN) {
        struct nlmsghdr header;
        memcpy(&header, data + offset, sizeof header);
        if (header.nlmsg_len < NLMSG_HDRLEN || header.nlmsg_len > total - offset)
            break;
        if (isInterfaceMessage(header.nlmsg_type) && header.nlmsg_len >= kIndexOffset + 4) {
            int32_t index = 0;
            memcpy(&index, data + offset + kIndexOffset, sizeof index);
            // Indexes fold into 32 bits: interface 3 sets bit 3, and so does interface 35. A set
            // bit therefore means that one of several interfaces may have changed.
            mask |= 1u << (static_cast<uint32_t>(index) % 32u);
        }
        // Messages start on 4-byte boundaries, so a length of 30 advances by 32. If the last one
        // lacks its padding the loop ends, with its bit already recorded.
        const size_t step = NLMSG_ALIGN(header.nlmsg_len);
        if (step == 0 || step > total - offset)
            break;
        offset += step;
    }
    // The handle is not touched after this call.
    if (mask != 0)
        handle->fn(0, handle, mask);
}

} // namespace

// Stores the handle in out only on success. The handle keeps the loop pointer for its later
// removal, so the loop must outlive it.
aud_error_t aud_interface_add_notify(aud_event_loop_t *loop, aud_interface_notify_fn fn, void *context,
                                     aud_interface_handle_t **out)
{
    if (!loop || !fn || !out)
        return AUD_ERR_INVALIDPARAMETER;
    auto *handle = static_cast<aud_interface_handle_t *>(calloc(1, sizeof(aud_interface_handle_t)));
    if (!handle)
        return AUD_ERR_NOMEMORY;
    handle->loop = loop;
    handle->fn = fn;
    handle->context = context;
    handle->socket = socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_ROUTE);
    if (handle->socket < 0) {
        // The error is read before free, which could overwrite it.
        const aud_error_t result = aud_error_from_system_error(aud_system_error_get_last());
        free(handle);
        return result;
    }
    struct sockaddr_nl local;
    memset(&local, 0, sizeof local);
    local.nl_family = AF_NETLINK;
    // Joins link changes and IPv4 address changes; IPv6 address changes are not subscribed to.
    local.nl_groups = RTMGRP_LINK | RTMGRP_IPV4_IFADDR;
    if (bind(handle->socket, reinterpret_cast<struct sockaddr *>(&local), sizeof local) != 0) {
        const aud_error_t result = aud_error_from_system_error(aud_system_error_get_last());
        closeAndFree(handle);
        return result;
    }
    aud_error_t result = aud_socket_set_blocking(handle->socket, 0);
    if (result == AUD_SUCCESS)
        result = aud_event_loop_socket_update(loop, handle->socket, AUD_SOCKET_EVENT_READ, onReadable, handle,
                                              MUST_NOT_EXIST);
    if (result != AUD_SUCCESS) {
        closeAndFree(handle);
        return result;
    }
    *out = handle;
    return AUD_SUCCESS;
}

aud_error_t aud_interface_add_notify_with_env(aud_env *env, aud_interface_notify_fn fn, void *context,
                                              aud_interface_handle_t **handle)
{
    if (!env)
        return AUD_ERR_INVALIDPARAMETER;
    return aud_interface_add_notify(env->events, fn, context, handle);
}

aud_error_t aud_interface_handle_remove(aud_interface_handle_t *handle)
{
    if (!handle)
        return AUD_ERR_INVALIDPARAMETER;
    // Unregister first: once closed, the descriptor number can be reused for another file while
    // the loop still watches it.
    aud_event_loop_socket_update(handle->loop, handle->socket, AUD_SOCKET_EVENT_READ, nullptr, nullptr, MUST_EXIST);
    closeAndFree(handle);
    return AUD_SUCCESS;
}

void *aud_interface_handle_user(const aud_interface_handle_t *handle)
{
    return handle ? handle->context : nullptr;
}
