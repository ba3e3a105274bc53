/*
 * Opens and drives the datagram sockets behind message channels, whose mode selects a table row
 * that decides which sends, checks and options apply. Datagrams come in through
 * conmon_channel_handle_message from the event loop or through conmon_channel_process when polled;
 * both paths check length and arrival network, filter duplicates and call the channel's callback.
 * A set owns its channels and one shared multicast transmit socket per network. Channels are given
 * their modes first, then conmon_channels_initialise opens the shared sockets. Interface and
 * network records are borrowed from the caller, who reports changes through the address-change
 * calls.
 */
#include "conmon_channel.h"

#include "dante/platform_shared/aud_event_loop.h"
#include "dante/platform_shared/aud_log.h"
#include "dante/platform_shared/aud_socket.h"
#include "dante/platform_shared/aud_time.h"
#include "dante/src/conmon/conmon_text.h"

#include <cstdlib>
#include <cstring>

// Rows are looked up with the mode as index, so their order has to follow the mode numbers; a row
// out of place would give a channel another mode's behaviour.
const conmon_channel_mode_info_t CHANNEL_MODE_INFO[CONMON_NUM_CHANNEL_MODES] = {
    {CONMON_CHANNEL_MODE_PUSH, 0, 1, 0, 0, 1},
    {CONMON_CHANNEL_MODE_PASSIVE_ANYCAST, 1, 0, 0, 0, 0},
    {CONMON_CHANNEL_MODE_PASSIVE_MULTICAST, 0, 0, 0, 0, 0},
    {CONMON_CHANNEL_MODE_REMOTE_ANYCAST, 0, 1, 0, 0, 0},
    {CONMON_CHANNEL_MODE_REMOTE_MULTICAST, 0, 0, 1, 1, 0},
    {CONMON_CHANNEL_MODE_MULTICAST_ONLY, 0, 0, 1, 1, 1},
    {CONMON_CHANNEL_MODE_COMBO_UNICAST_RECV, 1, 1, 1, 0, 1},
    {CONMON_CHANNEL_MODE_COMBO_MULTICAST_RECV, 1, 1, 1, 1, 1},
    {CONMON_CHANNEL_MODE_LOCAL, 0, 0, 0, 0, 0},
    {CONMON_CHANNEL_MODE_SUBSCRIBE_ONLY, 1, 0, 0, 0, 0},
};

namespace {

aud_log_t *log_of(const conmon_channel *channel)
{
    return channel->env ? channel->env->log : nullptr;
}

aud_log_t *set_log(const conmon_channels *channels)
{
    return channels->env ? channels->env->log : nullptr;
}

aud_event_loop_t *loop_of(const conmon_channel *channel)
{
    return channel->env ? channel->env->events : nullptr;
}

const char *type_name(const conmon_channel *channel)
{
    const char *text = conmon_channel_type_to_string(channel->channel_type);
    return text ? text : "unknown";
}

// A mode beyond the table falls back to the local row, whose flags are all 0, so such a channel
// neither joins groups nor sends through conmon_channel_send_message.
const conmon_channel_mode_info_t &info(const conmon_channel *channel)
{
    return CHANNEL_MODE_INFO[channel->mode < CONMON_NUM_CHANNEL_MODES ? channel->mode : uint16_t(CONMON_CHANNEL_MODE_LOCAL)];
}

// Caps the count at CONMON_MAX_NETWORKS, the bound of the per-network loops, so a larger number in
// the record cannot lead past their slots. A missing record counts as no networks.
uint16_t network_count(const conmon_networks_t *networks)
{
    if (!networks)
        return 0;
    return networks->num_networks < CONMON_MAX_NETWORKS ? networks->num_networks : uint16_t(CONMON_MAX_NETWORKS);
}

// The IPv4 address (network order) of an interface record, 0 when it has none.
uint32_t interface_address(const aud_interface_t *iface)
{
    return iface->address.sa.family == AUD_AF_INET ? iface->address.in.addr : 0;
}

const char *error_text(aud_error_t error, char *buffer)
{
    return aud_error_message(error, buffer);
}

// Records ports, group and one unicast endpoint per network. Slots and bits match by index: two
// networks give num_addrs 2 and valid_flags 1 | 2 = 3. With unicast port 0 the endpoint list stays
// empty.
void initialise_addresses(conmon_channel *channel, uint16_t unicast_port, uint16_t multicast_port, uint32_t group)
{
    // Cleared first, so initialising again does not keep bits of networks that are no longer
    // there.
    memset(&channel->unicast_addresses, 0, sizeof channel->unicast_addresses);
    channel->unicast_port = unicast_port;
    channel->multicast_port = multicast_port;
    aud_sockaddr_init_inet(&channel->multicast_group, group, multicast_port);
    if (!unicast_port)
        return;
    const uint16_t count = network_count(channel->networks);
    channel->unicast_addresses.num_addrs = count;
    for (uint16_t i = 0; i < count; ++i) {
        channel->unicast_addresses.addrs[i].addr = channel->networks->networks[i].ip_address;
        channel->unicast_addresses.addrs[i].port = unicast_port;
        channel->unicast_addresses.valid_flags |= uint16_t(1u << i);
    }
    char text[128];
    aud_log(log_of(channel), AUD_LOGLEVEL_DEBUG, "%s(%s): unicast channel addresses are %s\n",
            "conmon_channel_initialise_addresses", type_name(channel),
            conmon_endpoint_addresses_to_string(&channel->unicast_addresses, text, sizeof text));
}

// Group memberships follow the links of the networks' interfaces.
void update_sockets(conmon_channel *channel)
{
    // Channels that take no multicast have no memberships to maintain, and without interface
    // records there is nothing to join on.
    if (!info(channel).multicast_rx || !channel->interfaces)
        return;
    for (int i = 0; i < CONMON_MAX_NETWORKS; ++i) {
        const aud_interface_t *iface = &channel->interfaces[i];
        const uint32_t address = interface_address(iface);
        const bool up = iface->up != 0;
        aud_log(log_of(channel), AUD_LOGLEVEL_DEBUG, "%s(%s/%d): link=%s iface=0x%08x join=0x%08x \n",
                "conmon_channel_update_sockets", type_name(channel), i, up ? "up" : "down", unsigned(address),
                unsigned(channel->joined_interface[i]));
        // The kernel drops a membership with its interface; nothing to leave.
        if (!up || address != channel->joined_interface[i])
            channel->joined_interface[i] = 0;
        // joined_interface holds the address under which the group was joined, or 0 for none. A
        // new address was cleared to 0 just above and so goes on to join again, while an unchanged
        // one stops here.
        if (!up || address == 0 || address == channel->joined_interface[i])
            continue;
        const aud_error_t result =
            aud_socket_add_membership(channel->normal_socket, channel->multicast_group.in.addr, iface);
        if (result == AUD_SUCCESS) {
            channel->joined_interface[i] = address;
            aud_log(log_of(channel), AUD_LOGLEVEL_DEBUG, "%s(%s/%d): Added multicast membership\n",
                    "conmon_channel_update_sockets", type_name(channel), i);
        } else {
            char text[AUD_ERROR_MESSAGE_SIZE];
            aud_log(log_of(channel), result == AUD_ERR_ADDRINUSE ? AUD_LOGLEVEL_NOTICE : AUD_LOGLEVEL_ERROR,
                    "%s(%s/%d): Error adding multicast membership: %s\n", "conmon_channel_update_sockets",
                    type_name(channel), i, error_text(result, text));
            // A membership that outlived a link drop (none is ever left) is still a
            // membership: remember it, or every later change would try again.
            if (result == AUD_ERR_ADDRINUSE)
                channel->joined_interface[i] = address;
        }
    }
}

void close_socket(conmon_channel *channel, aud_socket_t *socket, const char *which)
{
    if (!aud_socket_is_valid(*socket))
        return;
    // The handler is removed while the descriptor is still open. After the close the system may
    // give the same number to another socket, and the loop would still have this channel as its
    // user pointer.
    if (loop_of(channel))
        aud_event_loop_socket_update(loop_of(channel), *socket, AUD_SOCKET_EVENT_READ, nullptr, nullptr, DONT_CARE);
    aud_socket_close(socket);
    aud_log(log_of(channel), AUD_LOGLEVEL_DEBUG, "%s(%s/%s): closed socket\n", "conmon_channel_terminate_sockets",
            type_name(channel), which);
}

// Tries both slots whatever the mode, so it also cleans up when just one of the pair was opened.
void terminate_sockets(conmon_channel *channel)
{
    close_socket(channel, &channel->alternate_socket, "alternate");
    close_socket(channel, &channel->normal_socket, "normal");
}

// One socket bound to the any-address and port; which is "normal" or "alternate".
aud_error_t open_socket(conmon_channel *channel, aud_socket_t *socket, uint16_t port, bool normal)
{
    const char *which = normal ? "normal" : "alternate";
    const char *func = "conmon_channel_initialise_sockets";
    char text[AUD_ERROR_MESSAGE_SIZE];
    // A later failure returns with the socket still open; initialise_sockets is the one that
    // closes it.
    aud_error_t result = aud_socket_init_datagram(socket, AUD_AF_INET);
    if (result != AUD_SUCCESS) {
        aud_log(log_of(channel), AUD_LOGLEVEL_ERROR, "%s(%s/%s): Error initialising socket: %s\n", func,
                type_name(channel), which, error_text(result, text));
        return result;
    }
    // REMOTE_ANYCAST keeps the exclusive bind that a socket without re-use gets. For the other
    // modes a failure to set the option is logged and opening goes on, since the bind below
    // decides whether the port can be had.
    if (channel->mode != CONMON_CHANNEL_MODE_REMOTE_ANYCAST) {
        aud_log(log_of(channel), AUD_LOGLEVEL_DEBUG, "%s(%s/%s): socket is %d, setting socket re-use\n", func,
                type_name(channel), which, *socket);
        result = aud_socket_set_reuse_address(*socket, 1);
        if (result != AUD_SUCCESS)
            aud_log(log_of(channel), AUD_LOGLEVEL_ERROR, "%s(%s/%s): Error enabling address re-use: %s\n", func,
                    type_name(channel), which, error_text(result, text));
    }
    // Port re-use lets several sockets on one machine bind the group's port, so it is set where
    // multicast is received. The alternate socket carries the unicast port and does not get it.
    if (normal && info(channel).multicast_rx) {
        result = aud_socket_set_reuse_port(*socket, 1);
        if (result == AUD_ERR_NOTSUPPORTED)
            aud_log(log_of(channel), AUD_LOGLEVEL_NOTICE, "%s(%s/%s): Can't enable port re-use, continuing anyway: %s\n",
                    func, type_name(channel), which, error_text(result, text));
        else if (result != AUD_SUCCESS)
            aud_log(log_of(channel), AUD_LOGLEVEL_ERROR, "%s(%s/%s): Error enabling port re-use: %s\n", func,
                    type_name(channel), which, error_text(result, text));
    }
    // Port 0 lets the system choose a free port, which conmon_channel_initialise_remote_unicast
    // reads back after the bind.
    aud_sockaddr_t any;
    aud_sockaddr_init_inet(&any, 0, port);
    aud_log(log_of(channel), AUD_LOGLEVEL_DEBUG, "%s(%s/%s): binding to address 0x%08x:%u\n", func,
            type_name(channel), which, 0u, unsigned(port));
    result = aud_socket_bind(*socket, &any);
    if (result != AUD_SUCCESS) {
        char address[128];
        aud_log(log_of(channel), AUD_LOGLEVEL_ERROR, "%s(%s/%s): Error binding to %s: %s\n", func, type_name(channel),
                which, aud_sockaddr_to_string(&any, address, sizeof address), error_text(result, text));
        return result;
    }
    // Asks for the arrival data that validate_destination_info requires. A failure ends the
    // opening, because datagrams without that data would be dropped one after another.
    result = aud_socket_set_recv_destination(*socket, 1);
    if (result != AUD_SUCCESS) {
        aud_log(log_of(channel), AUD_LOGLEVEL_ERROR, "%s(%s/%s): Error enabling recv destination: %s\n", func,
                type_name(channel), which, error_text(result, text));
        return result;
    }
    // Event-driven modes register the channel as the handler's user pointer, so it must stay alive
    // until close_socket removes the handler. The other modes are polled by
    // conmon_channel_process, whose read loop depends on an empty socket returning at once instead
    // of blocking.
    if (info(channel).event_driven) {
        result = aud_event_loop_socket_update(loop_of(channel), *socket, AUD_SOCKET_EVENT_READ,
                                              conmon_channel_handle_message, channel, DONT_CARE);
        if (result != AUD_SUCCESS) {
            aud_log(log_of(channel), AUD_LOGLEVEL_ERROR, "%s(%s/%s): Error adding socket to event loop: %s\n", func,
                    type_name(channel), which, error_text(result, text));
            return result;
        }
    } else {
        result = aud_socket_set_blocking(*socket, 0);
        if (result != AUD_SUCCESS) {
            aud_log(log_of(channel), AUD_LOGLEVEL_ERROR, "%s(%s/%s): Error making socket non-blocking: %s\n", func,
                    type_name(channel), which, error_text(result, text));
            return result;
        }
    }
    return AUD_SUCCESS;
}

// True for two different ports that are both nonzero. With unicast 5000 and multicast 5001 the
// normal socket binds 5001 and the alternate one 5000; with equal ports, or with one of them 0,
// the normal socket serves alone.
bool needs_alternate(const conmon_channel *channel)
{
    return channel->unicast_port && channel->multicast_port && channel->unicast_port != channel->multicast_port;
}

aud_error_t initialise_sockets(conmon_channel *channel)
{
    aud_log(log_of(channel), AUD_LOGLEVEL_DEBUG, "%s(%s): creating socket\n", "conmon_channel_initialise_sockets",
            type_name(channel));
    // The multicast port takes precedence here because update_sockets adds the group memberships
    // to the normal socket.
    const uint16_t port = channel->multicast_port ? channel->multicast_port : channel->unicast_port;
    aud_error_t result = open_socket(channel, &channel->normal_socket, port, true);
    if (result == AUD_SUCCESS && needs_alternate(channel))
        result = open_socket(channel, &channel->alternate_socket, channel->unicast_port, false);
    // The pair is kept whole or not at all: if the alternate socket fails, the normal one is
    // closed too.
    if (result != AUD_SUCCESS) {
        terminate_sockets(channel);
        return result;
    }
    aud_log(log_of(channel), AUD_LOGLEVEL_DEBUG, "%s(%s): finished\n", "conmon_channel_initialise_sockets",
            type_name(channel));
    // Joining needs an open socket, so the first attempt is made here. Interfaces that are down
    // now are picked up by a later address change.
    update_sockets(channel);
    return AUD_SUCCESS;
}

aud_error_t initialise_with_sockets(conmon_channel *channel, uint16_t mode, uint16_t unicast_port,
                                    uint16_t multicast_port, uint32_t group)
{
    // The mode comes first, because open_socket takes its options from the mode's row. The
    // addresses come before the sockets, because initialise_sockets reads the ports from the
    // channel.
    channel->mode = mode;
    channel->next_seqnum = 0;
    initialise_addresses(channel, unicast_port, multicast_port, group);
    return initialise_sockets(channel);
}

// The network a datagram arrived on, from its arrival record; -1 drops it.
int validate_destination_info(conmon_channel *channel, const aud_recv_destination_t *arrival)
{
    const char *func = "conmon_channel_validate_destination_info";
    // The three checks cover the fields that receive asked for. If one was not supplied the
    // datagram is dropped, as its sender, its destination or its network would be unknown.
    if (!(arrival->flags & AUD_RECV_DEST_SOURCE)) {
        aud_log(log_of(channel), AUD_LOGLEVEL_WARNING, "%s(%s) error recving message: no 'from' information\n", func,
                type_name(channel));
        return -1;
    }
    if (!(arrival->flags & AUD_RECV_DEST_DESTINATION)) {
        aud_log(log_of(channel), AUD_LOGLEVEL_WARNING, "%s(%s) error recving message: no 'to' information\n", func,
                type_name(channel));
        return -1;
    }
    if (!(arrival->flags & AUD_RECV_DEST_IFINDEX)) {
        aud_log(log_of(channel), AUD_LOGLEVEL_WARNING, "%s(%s) error recving message: no 'index' information\n",
                func, type_name(channel));
        return -1;
    }
    // The platform reports the low 8 bits of the arrival interface's index.
    const uint8_t index = arrival->ifindex;
    for (uint16_t i = 0; i < network_count(channel->networks); ++i) {
        // Both sides are cut to 8 bits before comparing: a network on interface index 258 becomes
        // 2 and matches an arrival index of 2. The first match wins, and its position is the
        // network id.
        if (uint8_t(channel->networks->networks[i].interface_index) == index)
            return i;
    }
    // Traffic from the same machine can arrive on the loopback interface, which need not appear in
    // the network records, so a remote unicast channel counts it as network 0.
    if (channel->mode == CONMON_CHANNEL_MODE_REMOTE_ANYCAST && uint8_t(channel->loopback.index) == index) {
        aud_log(log_of(channel), AUD_LOGLEVEL_DEBUG, "%s(%s): mapping localhost index %d to network id 0\n", func,
                type_name(channel), int(index));
        return 0;
    }
    aud_log(log_of(channel), AUD_LOGLEVEL_WARNING, "%s(%s): error finding network id for interface index %d\n", func,
            type_name(channel), int(index));
    return -1;
}

// Takes a message that has passed the length and network checks and delivers it unless it is of
// the wrong kind or a duplicate. The callback gets a pointer to the channel's receive buffer,
// which the next receive overwrites, so a callback that needs the message longer must copy it.
void process_message(conmon_channel *channel, size_t length, const aud_recv_destination_t *arrival, int network)
{
    const char *func = "conmon_channel_process_message";
    char from[128];
    char to[128];
    aud_log(log_of(channel), AUD_LOGLEVEL_DEBUG, "%s(%s): got a message (length=%lu from=%s to=%s network_id=%d)\n",
            func, type_name(channel), static_cast<unsigned long>(length),
            aud_sockaddr_to_string(&arrival->source, from, sizeof from),
            aud_sockaddr_to_string(&arrival->destination, to, sizeof to), network);
    if (arrival->flags & AUD_RECV_DEST_DESTINATION) {
        // Modes that receive multicast refuse unicast, and the others refuse multicast. The test
        // goes by the channel's mode, not by which of its sockets the datagram came in on.
        const bool multicast = aud_sockaddr_is_multicast(&arrival->destination);
        if (info(channel).multicast_rx && !multicast) {
            aud_log(log_of(channel), AUD_LOGLEVEL_DEBUG, "%s(%s): ignoring unexpected unicast message\n", func,
                    type_name(channel));
            return;
        }
        if (!info(channel).multicast_rx && multicast) {
            aud_log(log_of(channel), AUD_LOGLEVEL_DEBUG, "%s(%s): ignoring unexpected multicast message\n", func,
                    type_name(channel));
            return;
        }
    }
    dante_instance_id_t source;
    conmon_message_head_get_instance_id(&channel->receive.head, &source);
    aud_utime_t now = {0, 0};
    // The monotonic clock keeps the window's times in order even when the wall clock is set back
    // or forward.
    aud_utime_get_monotonic(&now);
    // A false result means that the window has already seen this message, for instance when the
    // sender's copy for a second network arrives. Sender id and sequence number stay the same
    // between such copies, so the callback runs for the first one.
    if (!conmon_message_window_add(channel->window, &source, conmon_message_head_get_seqnum(&channel->receive.head),
                                   static_cast<uint16_t>(network), &arrival->source, &now)) {
        aud_log(log_of(channel), AUD_LOGLEVEL_DEBUG, "%s(%s): finished (duplicate message)\n", func,
                type_name(channel));
        return;
    }
    // A channel without a callback still enters the message in the window, so a later copy is
    // treated as a duplicate.
    if (channel->message_callback)
        channel->message_callback(channel, &channel->receive, channel->callback_context);
    aud_log(log_of(channel), AUD_LOGLEVEL_DEBUG, "%s(%s): finished (new message)\n", func, type_name(channel));
}

aud_error_t receive(conmon_channel *channel, aud_socket_t socket, size_t *length, aud_recv_destination_t *arrival)
{
    // arrival->flags goes in as the list of wanted fields and is tested afterwards for what came
    // back. length works the same way: buffer size in, received bytes out.
    memset(arrival, 0, sizeof *arrival);
    arrival->flags = AUD_RECV_DEST_SOURCE | AUD_RECV_DEST_DESTINATION | AUD_RECV_DEST_IFINDEX;
    *length = sizeof channel->receive;
    return aud_socket_recv_destination(socket, &channel->receive, length, arrival);
}

// A datagram that is not exactly one whole message is dropped: 0 on the quiet path,
// the logging path names why.
bool whole_message(conmon_channel *channel, size_t length, bool log_reason)
{
    // The head has to be complete before its body size is read; after a shorter datagram that
    // field could be left over from the previous message in the same buffer.
    if (length < CONMON_MESSAGE_HEAD_SIZE) {
        if (log_reason)
            aud_log(log_of(channel), AUD_LOGLEVEL_WARNING,
                    "%s(%s) receved invalid message: size %u < conmon message head size %d\n",
                    "conmon_channel_handle_message", type_name(channel), unsigned(length),
                    int(CONMON_MESSAGE_HEAD_SIZE));
        return false;
    }
    // The match is exact, so a datagram with extra bytes is refused as well as a cut one. A body
    // size of 100 requires the head size plus 100 bytes.
    const size_t expected = CONMON_MESSAGE_HEAD_SIZE + size_t(conmon_message_head_get_body_size(&channel->receive.head));
    if (length != expected) {
        if (log_reason)
            aud_log(log_of(channel), AUD_LOGLEVEL_WARNING,
                    "%s(%s) receved invalid message: size %u != expected size %d\n", "conmon_channel_handle_message",
                    type_name(channel), unsigned(length), int(expected));
        return false;
    }
    return true;
}

// Reads at most packets_per_pass datagrams, so a busy socket cannot hold the caller for ever.
// AUD_ERR_TIMEDOUT means that nothing more is waiting and ends the pass as a success. Dropped
// datagrams count towards the limit as well.
aud_error_t process_socket(conmon_channel *channel, aud_socket_t socket)
{
    for (uint32_t n = 0; n < channel->packets_per_pass; ++n) {
        size_t length = 0;
        aud_recv_destination_t arrival;
        const aud_error_t result = receive(channel, socket, &length, &arrival);
        if (result == AUD_ERR_TIMEDOUT)
            return AUD_SUCCESS;
        if (result != AUD_SUCCESS) {
            char text[AUD_ERROR_MESSAGE_SIZE];
            aud_log(log_of(channel), AUD_LOGLEVEL_ERROR, "%s(%s): error recving: %s\n", "conmon_channel_process",
                    type_name(channel), error_text(result, text));
            return result;
        }
        aud_log(log_of(channel), AUD_LOGLEVEL_DEBUG, "%s(%s): got message\n", "conmon_channel_process",
                type_name(channel));
        if (!whole_message(channel, length, false))
            continue;
        const int network = validate_destination_info(channel, &arrival);
        if (network >= 0)
            process_message(channel, length, &arrival, network);
    }
    return AUD_SUCCESS;
}

// Ties each shared transmit socket to its network's interface once that has an address and a link.
// multicast_interface_set remembers the success, and conmon_channel_send_message passes over
// networks without it. Repeated calls are cheap: finished networks are skipped and the others get
// another try.
void set_multicast_interfaces(conmon_channels *channels)
{
    const char *func = "conmon_channels_update_tx_multicast_sockets";
    aud_log(set_log(channels), AUD_LOGLEVEL_DEBUG, "%s: starting\n", func);
    if (!channels->shared_tx || !channels->interfaces)
        return;
    for (int i = 0; i < CONMON_MAX_NETWORKS; ++i) {
        if (channels->multicast_interface_set[i]) {
            aud_log(set_log(channels), AUD_LOGLEVEL_DEBUG, "%s: Already set multicast interface for network %d\n",
                    func, i);
            continue;
        }
        const aud_interface_t *iface = &channels->interfaces[i];
        if (interface_address(iface) == 0 || !iface->up) {
            aud_log(set_log(channels), AUD_LOGLEVEL_DEBUG,
                    "%s: Not setting multicast interface for network %d: no address or link down\n", func, i);
            continue;
        }
        const aud_error_t result = aud_socket_set_multicast_interface(channels->tx_sockets[i], iface);
        if (result == AUD_SUCCESS) {
            channels->multicast_interface_set[i] = 1;
            aud_log(set_log(channels), AUD_LOGLEVEL_DEBUG, "%s: Set multicast interface for tx multicast socket on network %d\n",
                    func, i);
        } else {
            char text[AUD_ERROR_MESSAGE_SIZE];
            aud_log(set_log(channels), AUD_LOGLEVEL_WARNING,
                    "%s: Unable to set multicast interface for tx multicast socket on network %d: %s\n", func, i,
                    error_text(result, text));
        }
    }
}

} // namespace

// ---- channels ----

conmon_channel *conmon_channel_new(uint16_t channel_type, aud_env_t *env, const aud_interface_t *interfaces,
                                   const conmon_networks_t *networks)
{
    auto *channel = static_cast<conmon_channel *>(calloc(1, sizeof(conmon_channel)));
    if (!channel)
        return nullptr;
    // Without its window the channel is given up, so the receive path can use the window without
    // checking for null.
    channel->window = conmon_message_window_new(CONMON_CHANNEL_WINDOW_SLOTS, CONMON_CHANNEL_WINDOW_SECONDS);
    if (!channel->window) {
        free(channel);
        return nullptr;
    }
    channel->channel_type = channel_type;
    // With mode LOCAL and both sockets invalid, a channel that is processed or deleted before it
    // is initialised touches no socket. The interface and network pointers are kept, not copied,
    // so those records have to outlive the channel.
    channel->mode = CONMON_CHANNEL_MODE_LOCAL;
    channel->env = env;
    channel->interfaces = interfaces;
    channel->networks = networks;
    channel->normal_socket = AUD_SOCKET_INVALID;
    channel->alternate_socket = AUD_SOCKET_INVALID;
    channel->packets_per_pass = CONMON_CHANNEL_DEFAULT_PACKETS_PER_PASS;
    return channel;
}

void conmon_channel_delete(conmon_channel *channel)
{
    if (!channel)
        return;
    // The sockets go before the memory, because the event loop holds this channel as user pointer
    // until close_socket removes the handler.
    conmon_channel_terminate(channel);
    conmon_message_window_delete(channel->window);
    free(channel);
}

// With a unicast port and no multicast port, one socket is enough. This is the mode that
// conmon_channel_send_message_to insists on.
aud_error_t conmon_channel_initialise_push(conmon_channel *channel, uint16_t unicast_port)
{
    if (!channel)
        return AUD_ERR_INVALIDPARAMETER;
    return initialise_with_sockets(channel, CONMON_CHANNEL_MODE_PUSH, unicast_port, 0, 0);
}

// Opens no socket; the port and addresses are recorded for others to read through
// conmon_channel_get_unicast_addresses.
aud_error_t conmon_channel_initialise_passive_anycast(conmon_channel *channel, uint16_t unicast_port)
{
    if (!channel)
        return AUD_ERR_INVALIDPARAMETER;
    channel->mode = CONMON_CHANNEL_MODE_PASSIVE_ANYCAST;
    initialise_addresses(channel, unicast_port, 0, 0);
    return AUD_SUCCESS;
}

// Sets the mode and nothing else, so ports and addresses keep their earlier values.
aud_error_t conmon_channel_initialise_passive_multicast(conmon_channel *channel)
{
    if (!channel)
        return AUD_ERR_INVALIDPARAMETER;
    channel->mode = CONMON_CHANNEL_MODE_PASSIVE_MULTICAST;
    return AUD_SUCCESS;
}

// Opens the socket before recording the addresses, the reverse of the other modes with sockets,
// because the caller may pass port 0 and the real port is known only after the bind.
aud_error_t conmon_channel_initialise_remote_unicast(conmon_channel *channel, uint16_t unicast_port,
                                                     conmon_client_subscriptions *tx_subscriptions,
                                                     conmon_client_subscriptions *rx_subscriptions)
{
    if (!channel)
        return AUD_ERR_INVALIDPARAMETER;
    aud_log(log_of(channel), AUD_LOGLEVEL_DEBUG, "%s (%s): initialising channel as REMOTE_ANYCAST\n", __func__,
            type_name(channel));
    channel->mode = CONMON_CHANNEL_MODE_REMOTE_ANYCAST;
    channel->tx_subscriptions = tx_subscriptions;
    channel->rx_subscriptions = rx_subscriptions;
    // initialise_sockets reads both ports from the channel, and initialise_addresses has not run
    // yet, so they are set directly.
    channel->unicast_port = unicast_port;
    channel->multicast_port = 0;
    channel->next_seqnum = 0;
    // validate_destination_info compares arrivals with this index, so it has to be known before
    // the first datagram is read.
    aud_error_t result = aud_interface_get_loopback(&channel->loopback);
    if (result != AUD_SUCCESS)
        return result;
    if ((result = initialise_sockets(channel)) != AUD_SUCCESS)
        return result;
    aud_sockaddr_t bound;
    if ((result = aud_socket_get_name(channel->normal_socket, &bound)) != AUD_SUCCESS) {
        terminate_sockets(channel);
        return result;
    }
    // Records the port that was really bound: if 0 was asked for and the system chose 40001, then
    // unicast_port and the endpoints of the networks all say 40001.
    initialise_addresses(channel, aud_sockaddr_port(&bound), 0, 0);
    update_sockets(channel);
    return AUD_SUCCESS;
}

// There is no unicast port, so no alternate socket is opened and the unicast endpoint list stays
// empty.
aud_error_t conmon_channel_initialise_remote_multicast(conmon_channel *channel, uint16_t multicast_port,
                                                       uint32_t group)
{
    if (!channel)
        return AUD_ERR_INVALIDPARAMETER;
    return initialise_with_sockets(channel, CONMON_CHANNEL_MODE_REMOTE_MULTICAST, 0, multicast_port, group);
}

aud_error_t conmon_channel_initialise_multicast(conmon_channel *channel, uint16_t multicast_port, uint32_t group)
{
    if (!channel)
        return AUD_ERR_INVALIDPARAMETER;
    return initialise_with_sockets(channel, CONMON_CHANNEL_MODE_MULTICAST_ONLY, 0, multicast_port, group);
}

// Both ports can be in use here; when they differ, the unicast one goes to the alternate socket.
// The subscription tables are borrowed: the channel reads tx_subscriptions when it sends and does
// not free either table.
aud_error_t conmon_channel_initialise_combo_unicast_recv(conmon_channel *channel, uint16_t unicast_port,
                                                         uint16_t multicast_port, uint32_t group,
                                                         conmon_client_subscriptions *tx_subscriptions,
                                                         conmon_client_subscriptions *rx_subscriptions)
{
    if (!channel)
        return AUD_ERR_INVALIDPARAMETER;
    channel->tx_subscriptions = tx_subscriptions;
    channel->rx_subscriptions = rx_subscriptions;
    return initialise_with_sockets(channel, CONMON_CHANNEL_MODE_COMBO_UNICAST_RECV, unicast_port, multicast_port,
                                   group);
}

// Ports, sockets and tables are handled as in conmon_channel_initialise_combo_unicast_recv; the
// difference lies in the mode's table row.
aud_error_t conmon_channel_initialise_combo_multicast_recv(conmon_channel *channel, uint16_t unicast_port,
                                                           uint16_t multicast_port, uint32_t group,
                                                           conmon_client_subscriptions *tx_subscriptions,
                                                           conmon_client_subscriptions *rx_subscriptions)
{
    if (!channel)
        return AUD_ERR_INVALIDPARAMETER;
    channel->tx_subscriptions = tx_subscriptions;
    channel->rx_subscriptions = rx_subscriptions;
    return initialise_with_sockets(channel, CONMON_CHANNEL_MODE_COMBO_MULTICAST_RECV, unicast_port, multicast_port,
                                   group);
}

// Clears ports and endpoints. Since the flags of this mode's row are all 0,
// conmon_channel_send_message accepts a valid message, sends nothing and returns success.
aud_error_t conmon_channel_initialise_local(conmon_channel *channel)
{
    if (!channel)
        return AUD_ERR_INVALIDPARAMETER;
    channel->mode = CONMON_CHANNEL_MODE_LOCAL;
    initialise_addresses(channel, 0, 0, 0);
    return AUD_SUCCESS;
}

// Records the endpoints without opening a socket, as passive anycast does, but under a mode of its
// own.
aud_error_t conmon_channel_initialise_subscribe_only(conmon_channel *channel, uint16_t unicast_port)
{
    if (!channel)
        return AUD_ERR_INVALIDPARAMETER;
    channel->mode = CONMON_CHANNEL_MODE_SUBSCRIBE_ONLY;
    initialise_addresses(channel, unicast_port, 0, 0);
    return AUD_SUCCESS;
}

// Closes the sockets and leaves mode, ports and endpoints alone, so the getters still answer
// afterwards. The memory is released by conmon_channel_delete.
aud_error_t conmon_channel_terminate(conmon_channel *channel)
{
    if (!channel)
        return AUD_ERR_INVALIDPARAMETER;
    terminate_sockets(channel);
    return AUD_SUCCESS;
}

// Sets the limit for one pass of process_socket over one socket. A count of 0 restores the default
// instead of stopping reception, and the value now in force is returned.
uint32_t conmon_channel_set_max_packets_per_process(conmon_channel *channel, uint32_t count)
{
    channel->packets_per_pass = count ? count : uint32_t(CONMON_CHANNEL_DEFAULT_PACKETS_PER_PASS);
    return channel->packets_per_pass;
}

uint16_t conmon_channel_get_mode(const conmon_channel *channel)
{
    return channel->mode;
}

uint16_t conmon_channel_get_channel_type(const conmon_channel *channel)
{
    return channel->channel_type;
}

uint16_t conmon_channel_get_unicast_port(const conmon_channel *channel)
{
    return channel->unicast_port;
}

uint16_t conmon_channel_get_multicast_port(const conmon_channel *channel)
{
    return channel->multicast_port;
}

// Points into the channel itself, so what the caller sees changes with later address updates, and
// the pointer ends with the channel.
const conmon_endpoint_addresses_t *conmon_channel_get_unicast_addresses(const conmon_channel *channel)
{
    return &channel->unicast_addresses;
}

// The normal socket alone decides, since the alternate one is opened only after it. Null and the
// modes that open no socket count as inactive.
aud_bool_t conmon_channel_is_active(const conmon_channel *channel)
{
    return channel && aud_socket_is_valid(channel->normal_socket) ? AUD_TRUE : AUD_FALSE;
}

// A null callback turns delivery off, though arriving messages are still read and entered in the
// window. The context is handed back unchanged with each delivery.
void conmon_channel_set_message_callback(conmon_channel *channel, conmon_channel_message_fn *callback,
                                         void *context)
{
    channel->message_callback = callback;
    channel->callback_context = context;
}

// Renews the endpoints filled in at initialisation and adds no new ones: with valid_flags 3, slots
// 0 and 1 are renewed and slot 2 is left alone. The memberships then follow the same change.
void conmon_channel_on_address_change(conmon_channel *channel)
{
    if (!channel)
        return;
    for (uint16_t i = 0; i < CONMON_MAX_NETWORKS; ++i) {
        if (!(channel->unicast_addresses.valid_flags & (1u << i)))
            continue;
        // A slot past the current network count gets address 0 while its bit and port stay, so it
        // is filled again when that network comes back.
        channel->unicast_addresses.addrs[i].addr =
            i < network_count(channel->networks) ? channel->networks->networks[i].ip_address : 0;
    }
    update_sockets(channel);
}

// Stamps the next sequence number, which wraps from 65535 to 0. Call it once per message and not
// per destination: the send functions do not touch the number, and receivers use it to recognise
// copies.
void conmon_channel_prepare_message(conmon_channel *channel, conmon_message_t *message)
{
    aud_put_u16_be(message->head.seqnum, channel->next_seqnum);
    channel->next_seqnum = static_cast<uint16_t>(channel->next_seqnum + 1);
}

// Sends to a list of endpoints, or with a null list gives the message straight to this channel's
// own callback, without a socket or the duplicate window. sent_bits reports the slots that were
// sent to: slots 0 and 2 give 1 | 4 = 5.
aud_error_t conmon_channel_send_message_to(conmon_channel *channel, const conmon_message_t *message,
                                           const conmon_endpoint_addresses_t *addresses, uint16_t *sent_bits)
{
    if (!channel || !message)
        return AUD_ERR_INVALIDPARAMETER;
    if (channel->mode != CONMON_CHANNEL_MODE_PUSH)
        return AUD_ERR_INVALIDSTATE;
    // Cleared before the loopback path and the size check, so on those returns the caller reads 0
    // and not old bits.
    if (sent_bits)
        *sent_bits = 0;
    if (!addresses) {
        if (channel->message_callback)
            channel->message_callback(channel, message, channel->callback_context);
        aud_log(log_of(channel), AUD_LOGLEVEL_DEBUG, "%s(%s): fired loopback message\n", __func__, type_name(channel));
        return AUD_SUCCESS;
    }
    char text[128];
    aud_log(log_of(channel), AUD_LOGLEVEL_DEBUG, "%s(%s): Sending message to addresses %s\n", __func__,
            type_name(channel), conmon_endpoint_addresses_to_string(addresses, text, sizeof text));
    conmon_log_message(log_of(channel), AUD_LOGLEVEL_DEBUG, &message->head, "  ");
    // The size in the head decides how many bytes are sent, so it must cover at least the head and
    // must not reach past the message structure.
    const size_t size = aud_get_u16_be(message->head.size);
    if (size < CONMON_MESSAGE_HEAD_SIZE || size > sizeof *message)
        return AUD_ERR_INVALIDPARAMETER;
    aud_error_t first_failure = AUD_SUCCESS;
    bool reached = false;
    bool tried = false;
    const uint16_t count = addresses->num_addrs < CONMON_MAX_NETWORKS ? addresses->num_addrs
                                                                       : uint16_t(CONMON_MAX_NETWORKS);
    for (uint16_t i = 0; i < count; ++i) {
        // Slots without a valid bit or with port 0 do not count as tried, which matters for the
        // return value below.
        if (!(addresses->valid_flags & (1u << i)) || addresses->addrs[i].port == 0)
            continue;
        tried = true;
        aud_sockaddr_t to;
        aud_sockaddr_init_inet(&to, addresses->addrs[i].addr, addresses->addrs[i].port);
        // The send call takes the length by pointer and may change it, so each endpoint starts
        // from a fresh copy.
        size_t length = size;
        const aud_error_t result = aud_socket_sendto(channel->normal_socket, message, &length, &to);
        if (result == AUD_SUCCESS) {
            reached = true;
            if (sent_bits)
                *sent_bits |= uint16_t(1u << i);
        } else {
            char error[AUD_ERROR_MESSAGE_SIZE];
            aud_log(log_of(channel), AUD_LOGLEVEL_ERROR, "%s(%s/%d): Error sending message: %s\n", __func__,
                    type_name(channel), int(i), error_text(result, error));
            if (first_failure == AUD_SUCCESS)
                first_failure = result;
        }
    }
    // One endpoint that was sent to is enough for success, and so is a list with nothing to try.
    // The first error is returned when each attempt failed.
    return (reached || !tried) ? AUD_SUCCESS : first_failure;
}

// Works network by network: first to the group over the set's shared sockets, then to the
// subscribers, as far as the mode allows. A failure does not stop the loop, but unlike
// conmon_channel_send_message_to this returns the first error even when other sends succeeded.
aud_error_t conmon_channel_send_message(conmon_channel *channel, const conmon_message_t *message)
{
    if (!channel || !message)
        return AUD_ERR_INVALIDPARAMETER;
    const size_t size = aud_get_u16_be(message->head.size);
    if (size < CONMON_MESSAGE_HEAD_SIZE || size > sizeof *message)
        return AUD_ERR_INVALIDPARAMETER;
    const unsigned seqnum = aud_get_u16_be(message->head.seqnum);
    aud_error_t first_failure = AUD_SUCCESS;
    char error[AUD_ERROR_MESSAGE_SIZE];
    char address[128];
    for (int i = 0; i < CONMON_MAX_NETWORKS; ++i) {
        if (info(channel).multicast_tx) {
            // The shared transmit sockets belong to the set, so multicast needs a channel that is
            // part of one. A network whose interface has not been set yet is passed over without
            // an error, its subscribers included.
            conmon_channels *set = channel->owner;
            if (!set || !set->multicast_interface_set[i])
                continue;
            aud_log(log_of(channel), AUD_LOGLEVEL_DEBUG, "%s(%s/%d): Sending message %d to multicast address %s\n",
                    __func__, type_name(channel), i, int(seqnum),
                    aud_sockaddr_to_string(&channel->multicast_group, address, sizeof address));
            size_t length = size;
            const aud_error_t result = aud_socket_sendto(set->tx_sockets[i], message, &length, &channel->multicast_group);
            if (result != AUD_SUCCESS) {
                aud_log(log_of(channel), AUD_LOGLEVEL_ERROR, "%s(%s/%d): Error sending message %d to %s (%s)\n",
                        __func__, type_name(channel), i, int(seqnum), address, error_text(result, error));
                if (first_failure == AUD_SUCCESS)
                    first_failure = result;
            }
        }
        if (info(channel).unicast_to_subscribers && channel->tx_subscriptions) {
            aud_log(log_of(channel), AUD_LOGLEVEL_DEBUG, "%s(%s/%d): Sending message %d to subscribers\n", __func__,
                    type_name(channel), i, int(seqnum));
            // When there are two sockets, the alternate one is bound to the unicast port, so
            // subscribers see the message come from that port and not from the multicast one.
            const aud_socket_t from = aud_socket_is_valid(channel->alternate_socket) ? channel->alternate_socket
                                                                                      : channel->normal_socket;
            conmon_client_subscriptions *table = channel->tx_subscriptions;
            // Table slots can be empty. A subscription takes part when its addresses are known and
            // its bit for this network is set, so one with bits 0 and 1 is sent two copies, one in
            // each round of the outer loop.
            for (uint16_t s = 0; s < conmon_client_subscriptions_size(table); ++s) {
                const conmon_client_subscription *subscription =
                    conmon_client_subscriptions_subscription_at_index_const(table, s);
                if (!subscription || !(subscription->valid & CONMON_SUBSCRIPTION_VALID_ADDRESSES)
                    || !(subscription->addresses.valid_flags & (1u << i)))
                    continue;
                size_t length = size;
                aud_sockaddr_to_string(&subscription->sockaddrs[i], address, sizeof address);
                const aud_error_t result = aud_socket_sendto(from, message, &length, &subscription->sockaddrs[i]);
                if (result == AUD_SUCCESS) {
                    aud_log(log_of(channel), AUD_LOGLEVEL_DEBUG, "%s(%s/network %d): Sent message %d to %s\n",
                            __func__, type_name(channel), i, int(seqnum), address);
                } else {
                    aud_log(log_of(channel), AUD_LOGLEVEL_ERROR,
                            "%s(%s/network %d): Error sending message %d to %s (%s)\n", __func__, type_name(channel),
                            i, int(seqnum), address, error_text(result, error));
                    if (first_failure == AUD_SUCCESS)
                        first_failure = result;
                }
            }
        }
    }
    return first_failure;
}

// Called by the event loop with the channel as user pointer. It reads a single datagram per call,
// where the polled path reads up to packets_per_pass, and it logs the reason when a datagram has
// the wrong length.
void conmon_channel_handle_message(aud_error_t cause, aud_socket_t socket, int, void *user)
{
    auto *channel = static_cast<conmon_channel *>(user);
    if (cause != AUD_SUCCESS || !channel)
        return;
    size_t length = 0;
    aud_recv_destination_t arrival;
    const aud_error_t result = receive(channel, socket, &length, &arrival);
    if (result != AUD_SUCCESS) {
        char text[AUD_ERROR_MESSAGE_SIZE];
        aud_log(log_of(channel), AUD_LOGLEVEL_ERROR, "%s(%s) error recving message: %s\n", __func__,
                type_name(channel), error_text(result, text));
        return;
    }
    if (!whole_message(channel, length, true))
        return;
    conmon_channels *set = channel->owner;
    // With multicast loopback on, the system also delivers what this process sent itself.
    // Comparing the sender's instance id drops those messages before they enter the duplicate
    // window or reach the callback.
    if (set && set->multicast_loopback) {
        dante_instance_id_t source;
        conmon_message_head_get_instance_id(&channel->receive.head, &source);
        if (memcmp(&source, &set->instance_id, sizeof source) == 0) {
            aud_log(log_of(channel), AUD_LOGLEVEL_DEBUG, "%s(%s) recv'ed message from self, ignoring\n", __func__,
                    type_name(channel));
            return;
        }
    }
    const int network = validate_destination_info(channel, &arrival);
    if (network >= 0)
        process_message(channel, length, &arrival, network);
}

// Reads the normal socket, then the alternate one. An error on the first returns at once and
// leaves the second for a later call; a channel without sockets returns success.
aud_error_t conmon_channel_process(conmon_channel *channel)
{
    if (!channel)
        return AUD_ERR_INVALIDPARAMETER;
    if (aud_socket_is_valid(channel->normal_socket)) {
        const aud_error_t result = process_socket(channel, channel->normal_socket);
        if (result != AUD_SUCCESS)
            return result;
    }
    if (needs_alternate(channel) && aud_socket_is_valid(channel->alternate_socket))
        return process_socket(channel, channel->alternate_socket);
    return AUD_SUCCESS;
}

// ---- channel sets ----

conmon_channels *conmon_channels_new(aud_env_t *env, const aud_interface_t *interfaces,
                                     const conmon_networks_t *networks, uint32_t channel_bits,
                                     aud_bool_t multicast_loopback)
{
    auto *channels = static_cast<conmon_channels *>(calloc(1, sizeof(conmon_channels)));
    if (!channels)
        return nullptr;
    channels->env = env;
    channels->interfaces = interfaces;
    channels->networks = networks;
    channels->multicast_loopback = multicast_loopback ? 1 : 0;
    // Marked invalid before the first channel is created, because the failure path below runs
    // conmon_channels_delete, which goes on to close these slots, and 0 can be a real descriptor.
    for (int i = 0; i < CONMON_MAX_NETWORKS; ++i)
        channels->tx_sockets[i] = AUD_SOCKET_INVALID;
    for (uint16_t type = 0; type < CONMON_NUM_CHANNELS; ++type) {
        // One bit per channel type: channel_bits 5 is 1 | 4 and creates types 0 and 2. The slots
        // of other types stay null, which the loops over the set allow for.
        if (!(channel_bits & (1u << type)))
            continue;
        conmon_channel *channel = conmon_channel_new(type, env, interfaces, networks);
        if (!channel) {
            conmon_channels_delete(channels);
            return nullptr;
        }
        // Gives the channel its way to the shared transmit sockets, the loopback setting and the
        // instance id.
        channel->owner = channels;
        channels->channels[type] = channel;
    }
    return channels;
}

void conmon_channels_delete(conmon_channels *channels)
{
    if (!channels)
        return;
    // Taken by reference so that the slot itself becomes null and no freed channel stays reachable
    // from the set.
    for (conmon_channel *&channel : channels->channels) {
        conmon_channel_delete(channel);
        channel = nullptr;
    }
    conmon_channels_terminate(channels);
    free(channels);
}

// conmon_channel_handle_message compares senders with this id to drop the process's own messages,
// so set it before receiving with multicast loopback on.
void conmon_channels_set_instance_id(conmon_channels *channels, const dante_instance_id_t *instance_id)
{
    if (!channels)
        return;
    if (instance_id)
        channels->instance_id = *instance_id;
    else
        memset(&channels->instance_id, 0, sizeof channels->instance_id);
}

aud_error_t conmon_channels_initialise(conmon_channels *channels)
{
    if (!channels)
        return AUD_ERR_INVALIDPARAMETER;
    bool shared = false;
    // The channels' modes are read here, so they must be initialised before the set. Channels that
    // are still LOCAL ask for no shared sockets, and then none would be opened.
    for (const conmon_channel *channel : channels->channels) {
        if (channel && info(channel).shared_tx_sockets)
            shared = true;
    }
    if (!shared)
        return AUD_SUCCESS;
    channels->shared_tx = 1;
    char text[AUD_ERROR_MESSAGE_SIZE];
    for (int i = 0; i < CONMON_MAX_NETWORKS; ++i) {
        // A socket from an earlier call is kept, so calling this again does not lose an open
        // descriptor.
        if (aud_socket_is_valid(channels->tx_sockets[i]))
            continue;
        aud_error_t result = aud_socket_init_datagram(&channels->tx_sockets[i], AUD_AF_INET);
        if (result != AUD_SUCCESS) {
            aud_log(set_log(channels), AUD_LOGLEVEL_ERROR, "%s: Error initialising tx multicast socket on interface %d: %s\n",
                    __func__, i, error_text(result, text));
            // Closes the sockets opened in earlier rounds, so a failed call does not leave some
            // networks with a socket and others without.
            conmon_channels_terminate(channels);
            return result;
        }
        // Set explicitly in both directions, because systems commonly have multicast loopback on
        // by default. A failure is logged and the socket is used all the same.
        result = aud_socket_set_multicast_loopback(channels->tx_sockets[i], channels->multicast_loopback ? 1 : 0);
        if (result != AUD_SUCCESS)
            aud_log(set_log(channels), AUD_LOGLEVEL_WARNING,
                    "%s: Error %s multicast loopback for tx multicast socket on network %d: %s\n", __func__,
                    channels->multicast_loopback ? "enabling" : "disabling", i, error_text(result, text));
    }
    // Networks that are already up can send from now on; the others are tried again by
    // conmon_channels_get_sockets and conmon_channels_on_address_change.
    set_multicast_interfaces(channels);
    return AUD_SUCCESS;
}

// Closes the shared transmit sockets and nothing else; the channels' own sockets are closed by
// conmon_channel_terminate.
aud_error_t conmon_channels_terminate(conmon_channels *channels)
{
    if (!channels)
        return AUD_ERR_INVALIDPARAMETER;
    for (aud_socket_t &socket : channels->tx_sockets)
        aud_socket_close(&socket);
    return AUD_SUCCESS;
}

// Returns null for a type out of range and also for one that was not asked for in channel_bits, so
// callers have to check.
conmon_channel *conmon_channels_get_channel(conmon_channels *channels, uint16_t channel_type)
{
    if (!channels || channel_type >= CONMON_NUM_CHANNELS)
        return nullptr;
    return channels->channels[channel_type];
}

// Adds the channels' sockets to the caller's select set without clearing it first, so other
// sources can share the set. n ends as the highest descriptor plus one, as select wants it:
// descriptors 5 and 9 give 10, and a larger n from the caller is kept.
aud_error_t conmon_channels_get_sockets(conmon_channels *channels, dante_sockets_t *sockets)
{
    if (!channels || !sockets)
        return AUD_ERR_INVALIDPARAMETER;
    // Gives networks that were not ready before another try, so an owner that calls this before
    // each wait picks them up without an address-change call.
    set_multicast_interfaces(channels);
    for (const conmon_channel *channel : channels->channels) {
        if (!channel)
            continue;
        const aud_socket_t sockets_of_channel[] = {channel->normal_socket, channel->alternate_socket};
        for (aud_socket_t socket : sockets_of_channel) {
            // A descriptor select cannot watch is never put into the set.
            if (!aud_socket_is_valid(socket) || socket >= FD_SETSIZE)
                continue;
            FD_SET(socket, &sockets->read_fds);
            if (socket + 1 > sockets->n)
                sockets->n = socket + 1;
        }
    }
    return AUD_SUCCESS;
}

// The interface records must already hold the new values, since both steps read them. Null slots
// need no test here because conmon_channel_on_address_change accepts null.
void conmon_channels_on_address_change(conmon_channels *channels)
{
    if (!channels)
        return;
    set_multicast_interfaces(channels);
    for (conmon_channel *channel : channels->channels)
        conmon_channel_on_address_change(channel);
}

// Polls the channels in order of type and stops at the first that fails, so the channels after it
// wait for the next call.
aud_error_t conmon_channels_process(conmon_channels *channels)
{
    if (!channels)
        return AUD_ERR_INVALIDPARAMETER;
    for (conmon_channel *channel : channels->channels) {
        if (!channel)
            continue;
        const aud_error_t result = conmon_channel_process(channel);
        if (result != AUD_SUCCESS)
            return result;
    }
    return AUD_SUCCESS;
}
