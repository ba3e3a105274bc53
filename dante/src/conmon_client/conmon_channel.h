#pragma once
// ConMon channels: one channel type's ConMon messages carried over UDP sockets of
// the channel's own instead of through the local ConMon server. A client owns a set
// with one channel per type it serves itself (metering, serial, vendor broadcast),
// each only when its configuration enables it; with the default configuration the
// set is empty and answers every call with nothing to do.
//
// A message that arrives on both networks is delivered once: a window remembers
// recent messages by source instance and sequence number for 2 s.

#include "dante/platform_shared/aud_env.h"
#include "dante/platform_shared/aud_interface.h"
#include "dante/platform_shared/aud_sockaddr.h"
#include "dante/platform_shared/aud_types.h"
#include "dante/src/conmon/conmon_message.h"
#include "dante/src/conmon/conmon_subscription.h"
#include "dante/src/conmon/conmon_types.h"

#include <cstdint>

enum
{
    CONMON_CHANNEL_MESSAGE_SIZE = CONMON_MESSAGE_HEAD_SIZE + CONMON_MESSAGE_MAX_BODY_SIZE,
    CONMON_CHANNEL_DEFAULT_PACKETS_PER_PASS = 32,
    CONMON_CHANNEL_WINDOW_SLOTS = 32,
    CONMON_CHANNEL_WINDOW_SECONDS = 2
};

// A whole ConMon message, head then body: what a channel sends and receives.
typedef struct conmon_message
{
    conmon_message_head head;
    conmon_message_body_t body;
} conmon_message_t;

static_assert(sizeof(conmon_message_t) == CONMON_CHANNEL_MESSAGE_SIZE, "a ConMon message fits one datagram");

typedef enum conmon_channel_mode
{
    CONMON_CHANNEL_MODE_PUSH = 0,
    CONMON_CHANNEL_MODE_PASSIVE_ANYCAST = 1,
    CONMON_CHANNEL_MODE_PASSIVE_MULTICAST = 2,
    CONMON_CHANNEL_MODE_REMOTE_ANYCAST = 3,
    CONMON_CHANNEL_MODE_REMOTE_MULTICAST = 4,
    CONMON_CHANNEL_MODE_MULTICAST_ONLY = 5,
    CONMON_CHANNEL_MODE_COMBO_UNICAST_RECV = 6,
    CONMON_CHANNEL_MODE_COMBO_MULTICAST_RECV = 7,
    CONMON_CHANNEL_MODE_LOCAL = 8,
    CONMON_CHANNEL_MODE_SUBSCRIBE_ONLY = 9,
    CONMON_NUM_CHANNEL_MODES = 10
} conmon_channel_mode_t;

typedef struct conmon_channel_mode_info
{
    uint32_t mode;
    uint32_t shared_tx_sockets; // a set holding such a channel opens a transmit socket per network
    uint32_t unicast_to_subscribers; // sends go to every tx subscription
    uint32_t multicast_tx; // sends go to the group through the shared transmit sockets
    uint32_t multicast_rx; // joins the group; accepts only multicast-addressed datagrams
    uint32_t event_driven; // sockets handled by the environment's event loop
} conmon_channel_mode_info_t;

extern const conmon_channel_mode_info_t CHANNEL_MODE_INFO[CONMON_NUM_CHANNEL_MODES];

typedef struct conmon_channel conmon_channel;
typedef struct conmon_channels conmon_channels;

// Called for every new message; the message is the channel's receive buffer.
typedef void conmon_channel_message_fn(conmon_channel *channel, const conmon_message_t *message, void *context);

struct conmon_channel
{
    conmon_channels *owner;
    uint16_t channel_type;
    uint16_t mode;
    conmon_endpoint_addresses_t unicast_addresses;
    const conmon_networks_t *networks; // the client's
    const aud_interface_t *interfaces; // the client's two records
    aud_interface_t loopback; // REMOTE_ANYCAST only
    aud_env_t *env;
    uint16_t unicast_port;
    uint16_t multicast_port;
    aud_sockaddr_t multicast_group;
    aud_socket_t normal_socket;
    aud_socket_t alternate_socket;
    uint32_t joined_interface[CONMON_MAX_NETWORKS];
    conmon_channel_message_fn *message_callback;
    void *callback_context;
    conmon_message_window_t *window;
    conmon_client_subscriptions *tx_subscriptions;
    conmon_client_subscriptions *rx_subscriptions;
    uint16_t next_seqnum;
    uint32_t packets_per_pass;
    conmon_message_t receive; // every receive lands here
};

struct conmon_channels
{
    aud_env_t *env;
    const conmon_networks_t *networks;
    const aud_interface_t *interfaces;
    uint32_t multicast_loopback;
    uint32_t shared_tx;
    dante_instance_id_t instance_id;
    conmon_channel *channels[CONMON_NUM_CHANNELS];
    uint32_t multicast_interface_set[CONMON_MAX_NETWORKS];
    aud_socket_t tx_sockets[CONMON_MAX_NETWORKS];
};

// Null when memory runs out.
conmon_channel *conmon_channel_new(uint16_t channel_type, aud_env_t *env, const aud_interface_t *interfaces,
                                   const conmon_networks_t *networks);
void conmon_channel_delete(conmon_channel *channel);

aud_error_t conmon_channel_initialise_push(conmon_channel *channel, uint16_t unicast_port);
aud_error_t conmon_channel_initialise_passive_anycast(conmon_channel *channel, uint16_t unicast_port);
aud_error_t conmon_channel_initialise_passive_multicast(conmon_channel *channel);
// Port 0: the system chooses, and the channel reports the port it bound.
aud_error_t conmon_channel_initialise_remote_unicast(conmon_channel *channel, uint16_t unicast_port,
                                                     conmon_client_subscriptions *tx_subscriptions,
                                                     conmon_client_subscriptions *rx_subscriptions);
// group: IPv4 in network order.
aud_error_t conmon_channel_initialise_remote_multicast(conmon_channel *channel, uint16_t multicast_port,
                                                       uint32_t group);
aud_error_t conmon_channel_initialise_multicast(conmon_channel *channel, uint16_t multicast_port, uint32_t group);
aud_error_t conmon_channel_initialise_combo_unicast_recv(conmon_channel *channel, uint16_t unicast_port,
                                                         uint16_t multicast_port, uint32_t group,
                                                         conmon_client_subscriptions *tx_subscriptions,
                                                         conmon_client_subscriptions *rx_subscriptions);
aud_error_t conmon_channel_initialise_combo_multicast_recv(conmon_channel *channel, uint16_t unicast_port,
                                                           uint16_t multicast_port, uint32_t group,
                                                           conmon_client_subscriptions *tx_subscriptions,
                                                           conmon_client_subscriptions *rx_subscriptions);
aud_error_t conmon_channel_initialise_local(conmon_channel *channel);
aud_error_t conmon_channel_initialise_subscribe_only(conmon_channel *channel, uint16_t unicast_port);
aud_error_t conmon_channel_terminate(conmon_channel *channel);

// 0 stores the default of 32; returns the stored count.
uint32_t conmon_channel_set_max_packets_per_process(conmon_channel *channel, uint32_t count);
uint16_t conmon_channel_get_mode(const conmon_channel *channel);
uint16_t conmon_channel_get_channel_type(const conmon_channel *channel);
uint16_t conmon_channel_get_unicast_port(const conmon_channel *channel);
uint16_t conmon_channel_get_multicast_port(const conmon_channel *channel);
const conmon_endpoint_addresses_t *conmon_channel_get_unicast_addresses(const conmon_channel *channel);
aud_bool_t conmon_channel_is_active(const conmon_channel *channel);
void conmon_channel_set_message_callback(conmon_channel *channel, conmon_channel_message_fn *callback,
                                         void *context);
void conmon_channel_on_address_change(conmon_channel *channel);

// Writes the channel's next sequence number into the head and advances it.
void conmon_channel_prepare_message(conmon_channel *channel, conmon_message_t *message);
// PUSH channels only (5 otherwise). Without addresses the message loops back to the
// channel's own callback. sent_bits (may be null) gets a bit per entry reached.
aud_error_t conmon_channel_send_message_to(conmon_channel *channel, const conmon_message_t *message,
                                           const conmon_endpoint_addresses_t *addresses, uint16_t *sent_bits);
aud_error_t conmon_channel_send_message(conmon_channel *channel, const conmon_message_t *message);
// The event loop's read handler of an event-driven channel's sockets.
void conmon_channel_handle_message(aud_error_t cause, aud_socket_t socket, int kind, void *user);
// Reads at most packets-per-pass datagrams from each socket.
aud_error_t conmon_channel_process(conmon_channel *channel);

// A set with a channel for each type whose bit (0 to 8) is set; null on any failure.
conmon_channels *conmon_channels_new(aud_env_t *env, const aud_interface_t *interfaces,
                                     const conmon_networks_t *networks, uint32_t channel_bits,
                                     aud_bool_t multicast_loopback);
void conmon_channels_delete(conmon_channels *channels);
void conmon_channels_set_instance_id(conmon_channels *channels, const dante_instance_id_t *instance_id);
aud_error_t conmon_channels_initialise(conmon_channels *channels);
aud_error_t conmon_channels_terminate(conmon_channels *channels);
conmon_channel *conmon_channels_get_channel(conmon_channels *channels, uint16_t channel_type);
// Adds every open channel socket to the read set.
aud_error_t conmon_channels_get_sockets(conmon_channels *channels, dante_sockets_t *sockets);
void conmon_channels_on_address_change(conmon_channels *channels);
aud_error_t conmon_channels_process(conmon_channels *channels);
