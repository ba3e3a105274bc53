#pragma once
// The DGCP version 2 client: sends requests to one server over a UDP socket its
// owner opened, numbers them, matches responses by sequence number, delivers events,
// and keeps a connection to a connection-oriented server alive with keepalives. It
// never blocks and starts no thread: its owner waits on the socket and calls
// dgcp2_client_process (polling mode), or the environment's event loop calls it.
// Everything it learns reaches one event callback, on the owner's thread.

#include "dgcp2.h"
#include "dante/platform_shared/aud_env.h"
#include "dante/platform_shared/aud_sockaddr.h"
#include "dante/platform_shared/aud_types.h"

#include <cstdint>

typedef enum dgcp2_client_state
{
    DGCP2_CLIENT_STATE_DISCONNECTED = 0,
    DGCP2_CLIENT_STATE_CONNECTING = 1,
    DGCP2_CLIENT_STATE_CONNECTED = 2,
    DGCP2_CLIENT_STATE_DISCONNECTING = 3
} dgcp2_client_state_t;

typedef enum dgcp2_client_request_state
{
    DGCP2_CLIENT_REQUEST_STATE_INACTIVE = 0,
    DGCP2_CLIENT_REQUEST_STATE_ACTIVE = 1
} dgcp2_client_request_state_t;

// Flags of an event callback.
enum
{
    DGCP2_CLIENT_EVENT_FLAG_STATE_CHANGED = 0x1,
    DGCP2_CLIENT_EVENT_FLAG_CONNECTION_LOST = 0x2,
    DGCP2_CLIENT_EVENT_FLAG_RESPONSE = 0x4,
    DGCP2_CLIENT_EVENT_FLAG_EVENT = 0x8
};

typedef struct dgcp2_client dgcp2_client_t;
typedef struct dgcp2_client_request dgcp2_client_request_t;

typedef struct dgcp2_client_event_info
{
    uint32_t flags;
    dgcp2_client_request_t *request; // the request concerned, or null
    const dgcp2_message_t *message; // valid only during the callback, or null
    aud_error_t result;
} dgcp2_client_event_info_t;

typedef void dgcp2_client_event_fn(dgcp2_client_t *client, const dgcp2_client_event_info_t *info);

// Null when use_event_loop is set and the environment has none, or memory runs out.
// A request limit of 0 counts as 1.
dgcp2_client_t *dgcp2_client_new(aud_env_t *env, int use_event_loop, int header_version, uint32_t request_limit);
void dgcp2_client_delete(dgcp2_client_t *client);

// No client id: device id zero, process id the socket's local port. No server
// address: the socket is connected. The socket stays the owner's.
aud_error_t dgcp2_client_initialise(dgcp2_client_t *client, const dante_instance_id_t *client_id,
                                    aud_socket_t socket, int connection_oriented, int wait_for_disconnect_response,
                                    const aud_sockaddr_t *server);
// After dgcp2_client_initialise. 3 for a null interval or version 0.
aud_error_t dgcp2_client_set_keepalives(dgcp2_client_t *client, uint16_t version, const aud_utime_t *send_interval,
                                        const aud_utime_t *receive_timeout);
// Forgets the socket and restarts the sequence numbers; the state stays.
void dgcp2_client_terminate(dgcp2_client_t *client);

dgcp2_client_state_t dgcp2_client_get_state(const dgcp2_client_t *client);
void *dgcp2_client_get_context(const dgcp2_client_t *client);
void dgcp2_client_set_context(dgcp2_client_t *client, void *context);
dgcp2_client_event_fn *dgcp2_client_get_event_cb(const dgcp2_client_t *client);
void dgcp2_client_set_event_cb(dgcp2_client_t *client, dgcp2_client_event_fn *callback);
uint32_t dgcp2_client_get_request_limit(const dgcp2_client_t *client);
// Only while DISCONNECTED (5 otherwise); 6 keeps the old slots.
aud_error_t dgcp2_client_set_request_limit(dgcp2_client_t *client, uint32_t limit);
uint32_t dgcp2_client_num_requests_pending(const dgcp2_client_t *client);
int dgcp2_client_is_sleeping(const dgcp2_client_t *client);
void dgcp2_client_set_sleeping(dgcp2_client_t *client, int sleeping);

// 35 when every slot is pending.
aud_error_t dgcp2_client_allocate_request(dgcp2_client_t *client, dgcp2_client_request_t **request);
dgcp2_message_t *dgcp2_client_request_get_message(dgcp2_client_request_t *request);
const dgcp2_message_t *dgcp2_client_request_get_const_message(const dgcp2_client_request_t *request);
uint32_t dgcp2_client_request_get_index(const dgcp2_client_request_t *request);
dgcp2_client_request_t *dgcp2_client_request_at_index(dgcp2_client_t *client, uint32_t index);
// A refused opcode releases the slot; another send failure leaves it to the owner.
aud_error_t dgcp2_client_request_send(dgcp2_client_request_t *request);
void dgcp2_client_request_release(dgcp2_client_request_t *request);
void dgcp2_client_request_cancel(dgcp2_client_request_t *request);
// 0 when the opcode may be sent in the current state, else 3 or 5.
aud_error_t dgcp2_client_opcode_ok(const dgcp2_client_t *client, uint16_t opcode);
aud_error_t dgcp2_client_send_message(dgcp2_client_t *client, dgcp2_message_t *message);

// Reads every waiting datagram; next_timeout (may be null) gets the next action time.
// Action times are readings of the monotonic clock (aud_utime_get_monotonic).
aud_error_t dgcp2_client_process(dgcp2_client_t *client, aud_utime_t *next_timeout);
aud_error_t dgcp2_client_get_next_action_time(const dgcp2_client_t *client, aud_utime_t *when);
void dgcp2_client_process_response(dgcp2_client_t *client, dgcp2_client_request_t *request,
                                   const dgcp2_message_t *message);
void dgcp2_client_process_event(dgcp2_client_t *client, const dgcp2_message_t *message);
aud_error_t dgcp2_client_check_keepalives(dgcp2_client_t *client);

// Event-loop handlers.
void dgcp2_client_socket_event(aud_error_t cause, aud_socket_t socket, int kind, void *user);
void dgcp2_client_keepalive_send_timer(aud_error_t cause, aud_timer_event_t *timer);
void dgcp2_client_keepalive_recv_timer(aud_error_t cause, aud_timer_event_t *timer);
