#pragma once
// The ConMon client's record, for the client itself and for tests that move its
// clocks. Owners use the operations of conmon_client.h.

#include "conmon_channel.h"
#include "conmon_client.h"
#include "dante/platform_shared/aud_event_loop.h"
#include "dante/src/conmon/conmon_ipc.h"

struct conmon_client_request
{
    uint32_t in_use;
    uint16_t seqnum;
    uint16_t opcode;
    conmon_client_response_fn *callback;
    void *context;
};

// The callback stored for one channel type and origin: a monitoring message
// callback, or for the control channel a control message callback.
typedef struct conmon_client_message_callbacks
{
    conmon_client_message_fn *message;
    conmon_client_control_message_fn *control;
} conmon_client_message_callbacks_t;

// A named channel message while its callback runs.
typedef struct conmon_client_named_message
{
    const char *device_name;
    dante_instance_id_t source;
} conmon_client_named_message_t;

struct conmon_client
{
    aud_env_t *env;
    conmon_client_config config;
    conmon_channels *channels;
    uint32_t auto_connect;
    aud_socket_t socket;
    uint32_t state;
    uint16_t next_seqnum;
    // Due times on the monotonic clock; zeros when not armed.
    aud_utime_t next_keepalive_time;
    aud_utime_t next_connection_timeout;
    aud_timer_event_t *keepalive_timer;
    aud_timer_event_t *connection_timeout_timer;
    aud_utime_t keepalive_interval;
    aud_utime_t connection_timeout_interval;
    uint16_t server_flags;
    conmon_server_version_t server_version;
    uint32_t server_version_build;
    char dante_device_name[CONMON_NAME_LENGTH];
    char dns_domain_name[CONMON_DOMAIN_NAME_LENGTH];
    dante_instance_id_t instance_id;
    conmon_networks_t networks;
    aud_interface_t interfaces[CONMON_MAX_NETWORKS];
    uint32_t in_event;
    const conmon_client_named_message_t *current_named_message;
    uint32_t request_limit;
    uint32_t requests_pending;
    uint32_t next_request_slot;
    conmon_client_request *requests;
    conmon_client_request connect_request;
    uint32_t tx_metering_enabled;
    conmon_client_subscriptions *tx_subscriptions;
    uint32_t global_subscriptions[CONMON_NUM_CHANNELS];
    conmon_client_subscriptions *rx_subscriptions;
    void *context;
    conmon_client_event_fn *sockets_changed;
    conmon_client_event_fn *connection_state_changed;
    conmon_client_event_fn *networks_changed;
    conmon_client_event_fn *dante_device_name_changed;
    conmon_client_event_fn *dns_domain_name_changed;
    conmon_client_subscriptions_changed_fn *subscriptions_changed;
    conmon_client_message_callbacks_t message_callbacks[CONMON_NUM_CHANNELS][2];
    conmon_ipc_message_t send_buffer;
    conmon_ipc_message_t receive_buffer;
    conmon_message_t channel_message;
};
