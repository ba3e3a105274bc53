#pragma once
// The client of the local ConMon manager, which decides the network interfaces the
// local Dante software uses. It connects over DGCP version 2 to UDP 127.0.0.1 port
// 8850, registers its own process, keeps the manager's information, options and
// state as they arrive, sends configuration changes and reports every change to its
// owner through one callback. Its owner drives it like the DGCP version 2 client:
// wait on cmm_client_get_socket, then cmm_client_process.
//
// Calling order: new, init, set context and callback, connect, process until
// CONNECTED with options and state valid, requests, then disconnect, terminate,
// delete.

#include "cmm.h"
#include "dante/platform_shared/aud_env.h"
#include "dante/platform_shared/aud_types.h"

#include <cstdint>

enum
{
    CMM_DEFAULT_SERVER_PORT = 8850
};

typedef enum cmm_client_state
{
    CMM_CLIENT_STATE_INITIALISED = 0,
    CMM_CLIENT_STATE_CONNECTING = 1,
    CMM_CLIENT_STATE_CONNECTED = 2
} cmm_client_state_t;

// Owner flags of an event.
enum
{
    CMM_CLIENT_EVENT_FLAG_REQUEST_COMPLETED = 0x1,
    CMM_CLIENT_EVENT_FLAG_CONNECTION_STATE_CHANGED = 0x2,
    CMM_CLIENT_EVENT_FLAG_PROCESS_CHANGED = 0x4,
    CMM_CLIENT_EVENT_FLAG_OPTIONS_CHANGED = 0x8,
    CMM_CLIENT_EVENT_FLAG_STATE_CHANGED = 0x10
};

typedef struct cmm_client cmm_client;

typedef struct cmm_client_event_info
{
    uint32_t flags;
    aud_error_t result; // 0, or what ended the request or the connection
} cmm_client_event_info_t;

typedef void cmm_client_event_fn(cmm_client *client, const cmm_client_event_info_t *info);

// Null when memory runs out.
cmm_client *cmm_client_new(aud_env_t *env);
void cmm_client_delete(cmm_client *client);
aud_error_t cmm_client_set_server_port(cmm_client *client, uint16_t port);
// Opens the socket to the manager and sets up the DGCP version 2 client; a failure
// leaves the socket open for cmm_client_terminate to close.
aud_error_t cmm_client_init(cmm_client *client, const char *name);
// 5 while a request is in flight.
aud_error_t cmm_client_connect(cmm_client *client);
aud_error_t cmm_client_disconnect(cmm_client *client);
aud_error_t cmm_client_set_system_config(cmm_client *client, const cmm_system_config_t *system_config);
bool cmm_client_has_active_request(const cmm_client *client);
aud_error_t cmm_client_cancel_active_request(cmm_client *client);
// Action times are readings of the monotonic clock (aud_utime_get_monotonic).
aud_error_t cmm_client_process(cmm_client *client, aud_utime_t *next_timeout);
aud_error_t cmm_client_get_next_action_time(const cmm_client *client, aud_utime_t *when);
// Closes the socket; connection state and records stay.
void cmm_client_terminate(cmm_client *client);
void cmm_client_set_sleeping(cmm_client *client, int sleeping);

cmm_client_state_t cmm_client_get_connection_state(const cmm_client *client);
aud_socket_t cmm_client_get_socket(const cmm_client *client);
void *cmm_client_get_context(const cmm_client *client);
void cmm_client_set_context(cmm_client *client, void *context);
cmm_client_event_fn *cmm_client_get_event_cb(const cmm_client *client);
void cmm_client_set_event_cb(cmm_client *client, cmm_client_event_fn *callback);
const cmm_process_t *cmm_client_get_process(const cmm_client *client);
cmm_config_t *cmm_client_get_temp_config(cmm_client *client);
// Null until the manager has sent them.
const cmm_info_t *cmm_client_get_system_info(const cmm_client *client);
const cmm_options_t *cmm_client_get_system_options(const cmm_client *client);
const cmm_state_t *cmm_client_get_system_state(const cmm_client *client);
