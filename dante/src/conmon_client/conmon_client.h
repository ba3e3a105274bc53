#pragma once
// The ConMon client: the system's connection to the local ConMon server over one
// connected UDP socket (127.0.0.1 port 8900 unless configured otherwise), speaking
// the ConMon IPC protocol. It connects, keeps a table of outstanding requests and
// matches responses to them, registers for monitoring messages, subscribes to
// devices, sends control and monitoring messages, and turns the server's events
// into calls of the owner's callbacks.
//
// The client starts no thread and takes no lock. Its owner drives it: collect its
// sockets (conmon_client_get_sockets), wait with select, and call
// conmon_client_process_sockets; every callback runs inside that call or inside the
// operation that caused it. One thread uses a client at a time.
//
// Results are aud_error_t values. Every request operation takes a response callback
// (or null) and a place for the request handle (or null); with neither, the request
// is fire-and-forget and takes no table record. Requests fail with NOTCONN (0x28)
// while NO_CONNECTION and NOBUFS (0x23) when the request table is full.

#include "dante/platform_shared/aud_env.h"
#include "dante/platform_shared/aud_interface.h"
#include "dante/platform_shared/aud_sockaddr.h"
#include "dante/platform_shared/aud_types.h"
#include "dante/src/conmon/conmon_client_config.h"
#include "dante/src/conmon/conmon_message.h"
#include "dante/src/conmon/conmon_subscription.h"
#include "dante/src/conmon/conmon_types.h"

#include <cstdint>

typedef enum conmon_client_state
{
    CONMON_CLIENT_NO_CONNECTION = 0,
    CONMON_CLIENT_CONNECTING = 1,
    CONMON_CLIENT_CONNECTED = 2,
    CONMON_CLIENT_RECONNECT_PENDING = 3
} conmon_client_state_t;

// Origins of monitoring messages.
enum
{
    CONMON_CLIENT_ORIGIN_LOCAL = 0,
    CONMON_CLIENT_ORIGIN_REMOTE = 1
};

enum
{
    // The size of the request table unless changed before the first connect.
    CONMON_CLIENT_DEFAULT_REQUEST_LIMIT = 10,
    CONMON_CLIENT_MAX_SUBSCRIPTIONS = 96,
    // The server honours the no-response mark.
    CONMON_SERVER_FLAG_NO_RESPONSE = 0x1,
    // Or-ed into a fire-and-forget request's status for such a server.
    CONMON_IPC_STATUS_FLAG_NO_RESPONSE = 0xF000
};

typedef struct conmon_client conmon_client;
// Identifies an outstanding request towards its owner; opaque.
typedef struct conmon_client_request *conmon_client_request_id_t;

typedef void conmon_client_response_fn(conmon_client *client, conmon_client_request_id_t request_id,
                                       aud_error_t result);
// Sockets changed, connection state changed, networks changed, Dante device name
// changed, DNS domain name changed.
typedef void conmon_client_event_fn(conmon_client *client);
// The records are the client's own; they may be read during the call.
typedef void conmon_client_subscriptions_changed_fn(conmon_client *client, unsigned int count,
                                                    const conmon_client_subscription *const *subscriptions);
typedef void conmon_client_message_fn(conmon_client *client, uint16_t channel_type, uint16_t origin,
                                      const conmon_message_head *head, const conmon_message_body_t *body);
typedef void conmon_client_control_message_fn(conmon_client *client, const conmon_message_head *head,
                                              const conmon_message_body_t *body);

// ---- life and connection ----

aud_error_t conmon_client_new(aud_env_t *env, conmon_client **client, const char *client_name);
// server (may be null) and the IPC version replace the defaults.
aud_error_t conmon_client_new_extended(aud_env_t *env, const char *client_name, const aud_sockaddr_t *server,
                                       uint16_t ipc_version, conmon_client **client);
aud_error_t conmon_client_new_config(aud_env_t *env, const conmon_client_config *config, conmon_client **client);
aud_error_t conmon_client_delete(conmon_client *client);
// SUCCESS: the connect request is on its way; the callback gets its result later.
aud_error_t conmon_client_connect(conmon_client *client, conmon_client_response_fn *callback,
                                  conmon_client_request_id_t *request_id);
aud_error_t conmon_client_auto_connect(conmon_client *client);
aud_error_t conmon_client_disconnect(conmon_client *client);
conmon_client_state_t conmon_client_state(const conmon_client *client);
const char *conmon_client_get_client_name(const conmon_client *client);
void conmon_client_set_context(conmon_client *client, void *context);
void *conmon_client_context(const conmon_client *client);

void conmon_client_set_sockets_changed_callback(conmon_client *client, conmon_client_event_fn *callback);
void conmon_client_set_connection_state_changed_callback(conmon_client *client, conmon_client_event_fn *callback);
void conmon_client_set_networks_changed_callback(conmon_client *client, conmon_client_event_fn *callback);
void conmon_client_set_dante_device_name_changed_callback(conmon_client *client, conmon_client_event_fn *callback);
void conmon_client_set_dns_domain_name_changed_callback(conmon_client *client, conmon_client_event_fn *callback);
void conmon_client_set_subscriptions_changed_callback(conmon_client *client,
                                                      conmon_client_subscriptions_changed_fn *callback);

aud_error_t conmon_client_set_server_port(conmon_client *client, uint16_t port);
uint32_t conmon_client_request_limit(const conmon_client *client);
// Taken only before the first connect and when not 0; returns the limit in force.
uint32_t conmon_client_set_request_limit(conmon_client *client, uint32_t limit);
uint32_t conmon_client_requests_pending(const conmon_client *client);
void *conmon_client_request_get_context(const conmon_client *client, conmon_client_request_id_t request_id);
void conmon_client_request_set_context(conmon_client *client, conmon_client_request_id_t request_id, void *context);
// Forgets an outstanding request without calling its callback.
void conmon_client_request_cancel(conmon_client *client, conmon_client_request_id_t request_id);

aud_socket_t conmon_client_get_socket(const conmon_client *client);
// INVALIDSTATE, the set untouched, for a closed client that is not auto-connecting.
// Descriptors select cannot watch are left out of the set.
aud_error_t conmon_client_get_sockets(conmon_client *client, dante_sockets_t *sockets);
aud_error_t conmon_client_process(conmon_client *client);
// One pass: at most one datagram from the server, the channels, due time-outs.
aud_error_t conmon_client_process_sockets(conmon_client *client, const dante_sockets_t *sockets,
                                          aud_utime_t *next_action);
// The next action time is a reading of the monotonic clock (aud_utime_get_monotonic);
// zeros when nothing is due.
aud_error_t conmon_client_get_next_action_time(const conmon_client *client, aud_utime_t *next_action);
aud_bool_t conmon_client_is_metering_channel_active(const conmon_client *client);

// ---- requests ----

aud_error_t conmon_client_register_monitoring_messages(conmon_client *client, conmon_client_response_fn *callback,
                                                       conmon_client_request_id_t *request_id,
                                                       uint16_t channel_type, uint16_t origin,
                                                       conmon_client_message_fn *message_callback);
aud_error_t conmon_client_register_control_messages(conmon_client *client, conmon_client_response_fn *callback,
                                                    conmon_client_request_id_t *request_id,
                                                    conmon_client_control_message_fn *message_callback);
aud_error_t conmon_client_subscribe(conmon_client *client, conmon_client_response_fn *callback,
                                    conmon_client_request_id_t *request_id, uint16_t channel_type,
                                    const char *device_name);
aud_error_t conmon_client_unsubscribe(conmon_client *client, conmon_client_response_fn *callback,
                                      conmon_client_request_id_t *request_id, uint16_t channel_type,
                                      const char *device_name);
aud_error_t conmon_client_subscribe_global(conmon_client *client, conmon_client_response_fn *callback,
                                           conmon_client_request_id_t *request_id, uint16_t channel_type);
aud_error_t conmon_client_unsubscribe_global(conmon_client *client, conmon_client_response_fn *callback,
                                             conmon_client_request_id_t *request_id, uint16_t channel_type);
// timeout (may be null) travels with the request to the server.
aud_error_t conmon_client_send_control_message(conmon_client *client, conmon_client_response_fn *callback,
                                               conmon_client_request_id_t *request_id, const char *target,
                                               uint16_t message_class, const conmon_vendor_id_t *vendor_id,
                                               const conmon_message_body_t *body, uint16_t body_length,
                                               const aud_utime_t *timeout);
aud_error_t conmon_client_send_monitoring_message(conmon_client *client, conmon_client_response_fn *callback,
                                                  conmon_client_request_id_t *request_id, uint16_t channel_type,
                                                  uint16_t message_class, const conmon_vendor_id_t *vendor_id,
                                                  const conmon_message_body_t *body, uint16_t body_length);
aud_error_t conmon_client_send_noop(conmon_client *client, conmon_client_response_fn *callback,
                                    conmon_client_request_id_t *request_id);
aud_error_t conmon_client_set_dante_device_name(conmon_client *client, conmon_client_response_fn *callback,
                                                conmon_client_request_id_t *request_id, const char *device_name);
aud_error_t conmon_client_set_remote_control_allowed(conmon_client *client, conmon_client_response_fn *callback,
                                                     conmon_client_request_id_t *request_id, aud_bool_t allowed);
aud_error_t conmon_client_set_tx_metering_enabled(conmon_client *client, conmon_client_response_fn *callback,
                                                  conmon_client_request_id_t *request_id, aud_bool_t enabled);

// ---- server information and lookups ----

// Each of these is null in every state but CONNECTED.
const char *conmon_client_get_dante_device_name(const conmon_client *client);
const char *conmon_client_get_dns_domain_name(const conmon_client *client);
const dante_instance_id_t *conmon_client_get_instance_id(const conmon_client *client);
const conmon_networks_t *conmon_client_get_networks(const conmon_client *client);
const conmon_server_version_t *conmon_client_get_server_version(const conmon_client *client);
const uint32_t *conmon_client_get_server_version_build(const conmon_client *client);

// NOTCONN while NO_CONNECTION or CONNECTING.
aud_error_t conmon_client_get_monitoring_messages_cb(const conmon_client *client, uint16_t channel_type,
                                                     uint16_t origin, conmon_client_message_fn **callback);
aud_error_t conmon_client_get_control_messages_cb(const conmon_client *client,
                                                  conmon_client_control_message_fn **callback);
aud_bool_t conmon_client_is_subscribed_global(const conmon_client *client, uint16_t channel_type);
aud_bool_t conmon_client_is_tx_metering_enabled(const conmon_client *client);
const conmon_client_subscription *conmon_client_get_subscription(conmon_client *client, uint16_t channel_type,
                                                                 const char *device_name);
uint16_t conmon_client_max_subscriptions(const conmon_client *client);
const conmon_client_subscription *conmon_client_subscription_at_index(const conmon_client *client, uint16_t index);
const char *conmon_client_device_name_for_instance_id(const conmon_client *client,
                                                      const dante_instance_id_t *instance_id);
const dante_instance_id_t *conmon_client_instance_id_for_device_name(const conmon_client *client,
                                                                     const char *device_name);
