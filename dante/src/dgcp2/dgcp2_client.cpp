/*
 * Runs the client side of the protocol over a socket the owner supplies: requests go out from a
 * fixed set of slots, and incoming datagrams become callbacks. The usual path is to create the
 * client, initialise it with a socket, set keepalives if wanted, then allocate a slot, fill its
 * message and send it. Sending stamps a sequence number into the slot's head, and processing uses
 * that number to find the slot a response belongs to. The connection state decides which opcodes
 * may be sent and which messages reach the owner. Keepalives run on event loop timers or, without
 * a loop, on stored clocks checked during processing.
 */
#include "dgcp2_client_private.h"

#include "dante/platform_shared/aud_event_loop.h"
#include "dante/platform_shared/aud_log.h"
#include "dante/platform_shared/aud_socket.h"
#include "dante/platform_shared/aud_time.h"

#include <cstdlib>
#include <cstring>

namespace {

// A polling client may have been created with a null env, so this lookup and the next have to
// allow for it.
aud_log_t *log_of(const dgcp2_client_t *client)
{
    return client->env ? client->env->log : nullptr;
}

aud_event_loop_t *loop_of(const dgcp2_client_t *client)
{
    return client->env ? client->env->events : nullptr;
}

bool keepalives_on(const dgcp2_client_t *client)
{
    return AUD_FLAG_ISSET(client->flags, DGCP2_CLIENT_FLAG_KEEPALIVES);
}

// With an event loop the timers do this work. A loop client must not be judged by
// last_receive_time, because restart_receive_clock does not update it in that mode.
bool polling_keepalives(const dgcp2_client_t *client)
{
    return keepalives_on(client) && !client->use_event_loop;
}

bool is_zero(const aud_utime_t *time)
{
    return time->tv_sec == 0 && time->tv_usec == 0;
}

aud_utime_t sum(const aud_utime_t &a, const aud_utime_t &b)
{
    aud_utime_t out = a;
    aud_utime_add(&out, &b);
    return out;
}

// The keepalive clocks and the timers they are compared with run on the monotonic clock.
aud_utime_t now()
{
    aud_utime_t time = {0, 0};
    aud_utime_get_monotonic(&time);
    return time;
}

void notify(dgcp2_client_t *client, uint32_t flags, dgcp2_client_request_t *request, const dgcp2_message_t *message,
            aud_error_t result)
{
    // The info record lives on this stack frame, so a callback that wants to keep it must copy it.
    // A callback may terminate the client but must not delete it, because callers such as
    // dgcp2_client_process read the client again afterwards.
    if (!client->event_cb)
        return;
    dgcp2_client_event_info_t info;
    info.flags = flags;
    info.request = request;
    info.message = message;
    info.result = result;
    client->event_cb(client, &info);
}

// Each slot carries the client id in its version 2 head; the rest the owner fills.
void update_requests(dgcp2_client_t *client)
{
    for (uint32_t i = 0; i < client->request_limit; ++i) {
        // The back pointer lets send and release work from a request alone. The slot's state is
        // left as it is, so a slot that was active before a repeated initialise stays active.
        dgcp2_client_request_t *request = &client->requests[i];
        request->client = client;
        request->index = i;
        dgcp2_message_prepare(&request->message, client->header_version);
        if (client->header_version >= 2)
            dgcp2_head2_set_client_id(dgcp2_message_get_head2(&request->message), &client->client_id);
    }
}

void remove_receive_timer(dgcp2_client_t *client)
{
    // Clearing the pointer makes a second call do nothing and tells arm_receive_timer to add a new
    // timer instead of updating a removed one.
    if (client->receive_timer) {
        aud_timer_event_remove(client->receive_timer);
        client->receive_timer = nullptr;
    }
}

void remove_send_timer(dgcp2_client_t *client)
{
    if (client->send_timer) {
        aud_timer_event_remove(client->send_timer);
        client->send_timer = nullptr;
    }
}

aud_error_t arm_receive_timer(dgcp2_client_t *client, const char *func, const char *tag)
{
    aud_error_t result;
    // A pending timer is pushed out. Once it has fired or been removed the pointer is null and a
    // new one-shot timer is added. The full receive timeout is handed over either way, so what is
    // measured is silence, not the age of the connection.
    if (client->receive_timer) {
        result = aud_timer_event_update_single(client->receive_timer, nullptr, &client->keepalive_receive_timeout);
    } else {
        result = aud_event_loop_timer_add_single(loop_of(client), dgcp2_client_keepalive_recv_timer, nullptr,
                                                 &client->keepalive_receive_timeout, client, &client->receive_timer);
    }
    if (result == AUD_SUCCESS)
        aud_timer_event_set_tag(client->receive_timer, func, tag);
    return result;
}

// Common end of the polled check and the receive timer. The state changes before the callback, so
// the callback may already allocate and send a new CONNECT. Slots still waiting for a response are
// not released here.
void lose_server(dgcp2_client_t *client)
{
    aud_log(log_of(client), AUD_LOGLEVEL_ERROR, "%s: server has disappeared, disconnecting!\n", __func__);
    client->state = DGCP2_CLIENT_STATE_DISCONNECTED;
    notify(client, DGCP2_CLIENT_EVENT_FLAG_STATE_CHANGED | DGCP2_CLIENT_EVENT_FLAG_CONNECTION_LOST, nullptr, nullptr,
           AUD_ERR_TIMEDOUT);
}

void restart_receive_clock(dgcp2_client_t *client)
{
    if (!client->use_event_loop) {
        client->last_receive_time = now();
        return;
    }
    arm_receive_timer(client, "dgcp2_client_process", "keepalive recv");
}

void restart_send_clock(dgcp2_client_t *client)
{
    // A request counts as traffic, so the next keepalive moves a full interval away: with an
    // interval of 2 seconds and a request sent at 10.5, the polled deadline becomes 12.5.
    if (!client->use_event_loop) {
        client->last_send_time = now();
        return;
    }
    if (client->send_timer)
        aud_timer_event_update_recurring(client->send_timer, nullptr, &client->keepalive_send_interval);
}

// Each call overwrites the single receive buffer, so the previous message is gone. The size goes
// in as the room available and comes back as the bytes received, which is why it is reset for each
// datagram.
aud_error_t receive_one(dgcp2_client_t *client, size_t *size, aud_sockaddr_t *from)
{
    *size = sizeof client->receive.packet;
    if (AUD_FLAG_ISSET(client->flags, DGCP2_CLIENT_FLAG_SERVER_ADDRESS))
        return aud_socket_recvfrom(client->socket, client->receive.packet, size, from);
    // Without a stored server address there is nothing to compare the sender with, so from is only
    // given a defined value for the log line in handle_datagram.
    aud_sockaddr_init_null(from);
    return aud_socket_recv(client->socket, client->receive.packet, size);
}

void handle_datagram(dgcp2_client_t *client, size_t size, const aud_sockaddr_t *from)
{
    char source[128];
    aud_log(log_of(client), AUD_LOGLEVEL_VERBOSE, "%s: read a message (size=%u source=%s\n", "dgcp2_client_process",
            unsigned(size), aud_sockaddr_to_string(from, source, sizeof source));
    // A datagram from another address is dropped before its content is used, so it can neither
    // renew the keepalive clock nor complete a request.
    if (AUD_FLAG_ISSET(client->flags, DGCP2_CLIENT_FLAG_SERVER_ADDRESS) && !aud_sockaddr_equal(from, &client->server)) {
        char server[128];
        aud_log(log_of(client), AUD_LOGLEVEL_WARNING, "%s: not from server (server=%s address=%s)\n",
                "dgcp2_client_process", aud_sockaddr_to_string(&client->server, server, sizeof server), source);
        return;
    }
    dgcp2_message_t *message = &client->receive;
    // The head fields may be read only when at least a whole head has arrived. Below that, part of
    // the head would be bytes left over from an earlier datagram.
    if (size < message->head_size) {
        aud_log(log_of(client), AUD_LOGLEVEL_WARNING, "%s: message too small (%u < %u)\n", "dgcp2_client_process",
                unsigned(size), unsigned(message->head_size));
        return;
    }
    const dgcp2_head_t *head = dgcp2_message_get_const_head(message);
    // Field and byte count must agree exactly: 52 bytes received with a field of 48 or 60 are
    // dropped. dgcp2_message_get_body_size later relies on the field alone.
    if (dgcp2_head_get_size(head) != size) {
        aud_log(log_of(client), AUD_LOGLEVEL_WARNING, "%s: invalid size in message (msg=%u, recved=%u)\n",
                "dgcp2_client_process", unsigned(dgcp2_head_get_size(head)), unsigned(size));
        return;
    }
    const uint16_t status = dgcp2_head_get_status(head);
    // A well-formed message shows that the server is alive, even if it matches no request.
    // NOT_CONNECTED is the exception: a server that answers only with that status is allowed to
    // time out.
    if (keepalives_on(client) && status != DGCP2_SC_NOT_CONNECTED) {
        aud_log(log_of(client), AUD_LOGLEVEL_DEBUG, "%s: Got a server message, updating keepalives...\n",
                "dgcp2_client_process");
        restart_receive_clock(client);
    }
    // Events must be sorted out before the slot search: one built by dgcp2_message_init_event
    // carries sequence number 0, which a waiting request may carry too.
    if (status == DGCP2_SC_EVENT) {
        dgcp2_client_process_event(client, message);
        return;
    }
    const uint16_t seqnum = dgcp2_head_get_seqnum(head);
    for (uint32_t i = 0; i < client->request_limit; ++i) {
        dgcp2_client_request_t *request = &client->requests[i];
        // The number compared is the one dgcp2_client_send_message left in the slot's own head.
        // Inactive slots are passed over because they still hold the number of their last use.
        if (request->state == DGCP2_CLIENT_REQUEST_STATE_ACTIVE
            && dgcp2_head_get_seqnum(dgcp2_message_get_const_head(&request->message)) == seqnum) {
            dgcp2_client_process_response(client, request, message);
            return;
        }
    }
    // Only the latest keepalive can match, since each send overwrites the number in this one
    // message. Its response ends here without a callback.
    if (keepalives_on(client) && seqnum == dgcp2_head_get_seqnum(dgcp2_message_get_const_head(&client->keepalive))) {
        aud_log(log_of(client), AUD_LOGLEVEL_VERBOSE, "%s: Got a keepalive response\n", "dgcp2_client_process");
        return;
    }
    aud_log(log_of(client), AUD_LOGLEVEL_INFO,
            "%s: No active request for non-event message with seqnum 0x%04x: ignoring message\n",
            "dgcp2_client_process", unsigned(seqnum));
}

} // namespace

// ---- life ----

dgcp2_client_t *dgcp2_client_new(aud_env_t *env, int use_event_loop, int header_version, uint32_t request_limit)
{
    // A null env is accepted for polling only, because loop mode needs the event loop for its
    // socket and timers.
    if (use_event_loop && (!env || !env->events))
        return nullptr;
    auto *client = static_cast<dgcp2_client_t *>(calloc(1, sizeof(dgcp2_client_t)));
    if (!client)
        return nullptr;
    client->env = env;
    client->use_event_loop = use_event_loop ? 1 : 0;
    client->state = DGCP2_CLIENT_STATE_DISCONNECTED;
    client->header_version = header_version;
    client->socket = AUD_SOCKET_INVALID;
    client->request_limit = request_limit ? request_limit : 1;
    // The zeroed memory matters: slot states are not set afterwards, so allocation relies on the
    // inactive state being the zero value.
    client->requests = static_cast<dgcp2_client_request_t *>(calloc(client->request_limit,
                                                                    sizeof(dgcp2_client_request_t)));
    if (!client->requests) {
        free(client);
        return nullptr;
    }
    dgcp2_message_prepare(&client->receive, header_version);
    dgcp2_message_prepare(&client->keepalive, header_version);
    update_requests(client);
    return client;
}

void dgcp2_client_delete(dgcp2_client_t *client)
{
    if (!client)
        return;
    // Termination comes first because it takes the client out of the event loop, which would
    // otherwise keep a pointer to freed memory. Request pointers handed out earlier end with the
    // array below.
    dgcp2_client_terminate(client);
    free(client->requests);
    free(client);
}

aud_error_t dgcp2_client_initialise(dgcp2_client_t *client, const dante_instance_id_t *client_id,
                                    aud_socket_t socket, int connection_oriented, int wait_for_disconnect_response,
                                    const aud_sockaddr_t *server)
{
    if (!client || !aud_socket_is_valid(socket))
        return AUD_ERR_INVALIDPARAMETER;
    // Without an id the client is named after its socket: the device id is zero and the process id
    // is the local port, so port 40000 gives process id 40000. If the port cannot be read, the
    // process id stays zero as well.
    if (client_id) {
        client->client_id = *client_id;
    } else {
        memset(&client->client_id, 0, sizeof client->client_id);
        aud_sockaddr_t local;
        if (aud_socket_get_name(socket, &local) == AUD_SUCCESS)
            client->client_id.process_id = aud_sockaddr_port(&local);
    }
    client->connection_oriented = connection_oriented ? 1 : 0;
    client->wait_for_disconnect_response = wait_for_disconnect_response ? 1 : 0;
    client->socket = socket;
    if (server) {
        client->server = *server;
        AUD_FLAG_SET(client->flags, DGCP2_CLIENT_FLAG_SERVER_ADDRESS);
    } else {
        memset(&client->server, 0, sizeof client->server);
        AUD_FLAG_CLR(client->flags, DGCP2_CLIENT_FLAG_SERVER_ADDRESS);
    }
    // The slots were stamped at creation, before the id was known, so they are stamped again. The
    // keepalive message is not among them, which is why dgcp2_client_set_keepalives belongs after
    // this call.
    if (client->header_version >= 2)
        update_requests(client);
    // Once registered, the loop may call dgcp2_client_socket_event with this client, so id, socket
    // and server address are set before this point.
    if (client->use_event_loop) {
        const aud_error_t result = aud_event_loop_socket_update(loop_of(client), socket, AUD_SOCKET_EVENT_READ,
                                                                dgcp2_client_socket_event, client, DONT_CARE);
        if (result != AUD_SUCCESS)
            return result;
    }
    char id[DANTE_INSTANCE_ID_STR_LENGTH];
    aud_log(log_of(client), AUD_LOGLEVEL_DEBUG, "%s: Client id is now %s\n", __func__,
            dante_instance_id_to_string(&client->client_id, id));
    return AUD_SUCCESS;
}

aud_error_t dgcp2_client_set_keepalives(dgcp2_client_t *client, uint16_t version, const aud_utime_t *send_interval,
                                        const aud_utime_t *receive_timeout)
{
    if (!client || !send_interval || !receive_timeout || version == 0)
        return AUD_ERR_INVALIDPARAMETER;
    AUD_FLAG_SET(client->flags, DGCP2_CLIENT_FLAG_KEEPALIVES);
    client->keepalive_send_interval = *send_interval;
    client->keepalive_receive_timeout = *receive_timeout;
    aud_utime_normalise(&client->keepalive_send_interval);
    aud_utime_normalise(&client->keepalive_receive_timeout);
    // One message serves for all keepalives: it has no body, so its size field is 10 or 20, and
    // only the sequence number changes from one send to the next.
    dgcp2_message_init_request(&client->keepalive, version, DGCP2_OPCODE_NULL);
    if (client->header_version >= 2)
        dgcp2_head2_set_client_id(dgcp2_message_get_head2(&client->keepalive), &client->client_id);
    // A polling client needs no timers; dgcp2_client_process compares the stored clocks instead.
    if (!client->use_event_loop)
        return AUD_SUCCESS;
    // The old timer goes first, so calling this again puts the new interval in force and does not
    // leave two timers running. The receive timer below is replaced in the same way.
    remove_send_timer(client);
    aud_error_t result = aud_event_loop_timer_add_recurring(loop_of(client), dgcp2_client_keepalive_send_timer,
                                                            nullptr, &client->keepalive_send_interval, client,
                                                            &client->send_timer);
    if (result != AUD_SUCCESS)
        return result;
    aud_timer_event_set_tag(client->send_timer, __func__, "keepalive send");
    remove_receive_timer(client);
    result = arm_receive_timer(client, __func__, "keepalive recv");
    return result;
}

// May be called twice, since the first call leaves null timers and an invalid socket. The
// connection state and the slots are not reset, no callback is made, and closing the socket is
// left to the caller.
void dgcp2_client_terminate(dgcp2_client_t *client)
{
    if (!client)
        return;
    if (client->use_event_loop) {
        if (aud_socket_is_valid(client->socket))
            aud_event_loop_socket_update(loop_of(client), client->socket, AUD_SOCKET_EVENT_READ, nullptr, nullptr,
                                         DONT_CARE);
        remove_send_timer(client);
        remove_receive_timer(client);
    }
    // The invalid socket also makes a running dgcp2_client_process stop after the current
    // callback.
    client->socket = AUD_SOCKET_INVALID;
    client->next_seqnum = 0;
}

// ---- accessors ----

dgcp2_client_state_t dgcp2_client_get_state(const dgcp2_client_t *client)
{
    return client->state;
}

void *dgcp2_client_get_context(const dgcp2_client_t *client)
{
    return client->context;
}

void dgcp2_client_set_context(dgcp2_client_t *client, void *context)
{
    client->context = context;
}

dgcp2_client_event_fn *dgcp2_client_get_event_cb(const dgcp2_client_t *client)
{
    return client->event_cb;
}

void dgcp2_client_set_event_cb(dgcp2_client_t *client, dgcp2_client_event_fn *callback)
{
    client->event_cb = callback;
}

uint32_t dgcp2_client_get_request_limit(const dgcp2_client_t *client)
{
    return client->request_limit;
}

aud_error_t dgcp2_client_set_request_limit(dgcp2_client_t *client, uint32_t limit)
{
    if (!client)
        return AUD_ERR_INVALIDPARAMETER;
    // Swapping the array invalidates the request pointers handed out so far, so it is refused
    // while a connection is up or changing. An unchanged limit returns below and keeps pointers
    // and active slots.
    if (client->state != DGCP2_CLIENT_STATE_DISCONNECTED)
        return AUD_ERR_INVALIDSTATE;
    if (limit == 0)
        limit = 1;
    if (limit == client->request_limit)
        return AUD_SUCCESS;
    // The new array is obtained before the old one is freed, so a failed allocation leaves the
    // client as it was.
    auto *slots = static_cast<dgcp2_client_request_t *>(calloc(limit, sizeof(dgcp2_client_request_t)));
    if (!slots)
        return AUD_ERR_NOMEMORY;
    free(client->requests);
    client->requests = slots;
    client->request_limit = limit;
    // The new slots are inactive, so the count of active slots has to start again with them.
    client->num_requests_pending = 0;
    update_requests(client);
    return AUD_SUCCESS;
}

uint32_t dgcp2_client_num_requests_pending(const dgcp2_client_t *client)
{
    return client->num_requests_pending;
}

int dgcp2_client_is_sleeping(const dgcp2_client_t *client)
{
    return client->sleeping;
}

void dgcp2_client_set_sleeping(dgcp2_client_t *client, int sleeping)
{
    if (!client)
        return;
    // Reducing the value to 0 or 1 makes the comparison work: 5 after 1 is no change.
    sleeping = sleeping ? 1 : 0;
    if (sleeping == client->sleeping)
        return;
    client->sleeping = sleeping;
    aud_log(log_of(client), AUD_LOGLEVEL_INFO, "%s: client is now %s\n", __func__, sleeping ? "sleeping" : "awake");
    // Falling asleep moves no clock, and with a zero timeout there is no receive deadline to move.
    if (sleeping || is_zero(&client->keepalive_receive_timeout))
        return;
    // The silence while asleep does not count against the server.
    client->last_receive_time = now();
    if (client->use_event_loop && client->receive_timer) {
        const aud_error_t result =
            aud_timer_event_update_single(client->receive_timer, nullptr, &client->keepalive_receive_timeout);
        if (result == AUD_SUCCESS) {
            aud_log(log_of(client), AUD_LOGLEVEL_INFO, "%s: pushed recv timer out!\n", __func__);
            aud_timer_event_set_tag(client->receive_timer, __func__, "keepalive recv");
        } else {
            aud_log(log_of(client), AUD_LOGLEVEL_ERROR, "%s: error pushing recv timer: 0x%04x!\n", __func__,
                    unsigned(result));
        }
    } else {
        aud_log(log_of(client), AUD_LOGLEVEL_DEBUG, "%s: didn't push recv timer (no events or no timer)!\n",
                __func__);
    }
}

// ---- requests ----

aud_error_t dgcp2_client_allocate_request(dgcp2_client_t *client, dgcp2_client_request_t **request)
{
    if (!client || !request)
        return AUD_ERR_INVALIDPARAMETER;
    // The pending count equals the number of active slots, so a full set is refused without a
    // search.
    if (client->num_requests_pending >= client->request_limit)
        return AUD_ERR_NOBUFS;
    for (uint32_t i = 0; i < client->request_limit; ++i) {
        dgcp2_client_request_t *slot = &client->requests[i];
        // The lowest free index wins. The message still holds what its last use left there, so the
        // owner must write a fresh head with dgcp2_message_init_request before adding a body.
        if (slot->state == DGCP2_CLIENT_REQUEST_STATE_INACTIVE) {
            slot->state = DGCP2_CLIENT_REQUEST_STATE_ACTIVE;
            ++client->num_requests_pending;
            *request = slot;
            return AUD_SUCCESS;
        }
    }
    // Reached only when the count and the slot states disagree.
    return AUD_ERR_NOTFOUND;
}

dgcp2_message_t *dgcp2_client_request_get_message(dgcp2_client_request_t *request)
{
    return &request->message;
}

const dgcp2_message_t *dgcp2_client_request_get_const_message(const dgcp2_client_request_t *request)
{
    return &request->message;
}

uint32_t dgcp2_client_request_get_index(const dgcp2_client_request_t *request)
{
    return request->index;
}

dgcp2_client_request_t *dgcp2_client_request_at_index(dgcp2_client_t *client, uint32_t index)
{
    // There is no range check: index must be below the request limit. The slot is returned whether
    // it is active or not.
    return &client->requests[index];
}

void dgcp2_client_request_release(dgcp2_client_request_t *request)
{
    // The state test makes a second release do nothing. Without it the count would drop twice for
    // one slot and no longer match the active slots.
    if (!request || request->state != DGCP2_CLIENT_REQUEST_STATE_ACTIVE)
        return;
    request->state = DGCP2_CLIENT_REQUEST_STATE_INACTIVE;
    --request->client->num_requests_pending;
}

void dgcp2_client_request_cancel(dgcp2_client_request_t *request)
{
    // This is purely local: nothing is sent to the server, which may still answer.
    dgcp2_client_request_release(request);
}

aud_error_t dgcp2_client_opcode_ok(const dgcp2_client_t *client, uint16_t opcode)
{
    const bool connect = opcode == DGCP2_OPCODE_CONNECT;
    const bool disconnect = opcode == DGCP2_OPCODE_DISCONNECT;
    // A client without connections has no use for CONNECT and DISCONNECT, and its state does not
    // matter for the other opcodes.
    if (!client->connection_oriented)
        return (connect || disconnect) ? AUD_ERR_INVALIDPARAMETER : AUD_SUCCESS;
    switch (client->state) {
    case DGCP2_CLIENT_STATE_DISCONNECTED:
        return connect ? AUD_SUCCESS : AUD_ERR_INVALIDSTATE;
    case DGCP2_CLIENT_STATE_CONNECTED:
        return connect ? AUD_ERR_INVALIDSTATE : AUD_SUCCESS;
    // While a connect or disconnect is under way only DISCONNECT passes, so an unanswered connect
    // can be abandoned and an unanswered disconnect repeated.
    case DGCP2_CLIENT_STATE_CONNECTING:
    case DGCP2_CLIENT_STATE_DISCONNECTING:
    default:
        return disconnect ? AUD_SUCCESS : AUD_ERR_INVALIDSTATE;
    }
}

aud_error_t dgcp2_client_send_message(dgcp2_client_t *client, dgcp2_message_t *message)
{
    if (!client || !message)
        return AUD_ERR_INVALIDPARAMETER;
    dgcp2_head_t *head = dgcp2_message_get_head(message);
    // The size field decides how many bytes go out, so it must include the body: with a version 2
    // head, values from 20 to 1472 are accepted.
    const uint16_t size = dgcp2_head_get_size(head);
    aud_log(log_of(client), AUD_LOGLEVEL_DEBUG, "%s: sending message (seqnum=0x%04x, opcode=0x%04x len=0x%04zx)\n",
            __func__, unsigned(client->next_seqnum), unsigned(dgcp2_head_get_opcode(head)), size_t(size));
    // A message whose size field the owner left outside the packet is never sent.
    if (size < message->head_size || size > sizeof message->packet)
        return AUD_ERR_INVALIDPARAMETER;
    // Written just before sending, over whatever the init function put there. It stays in the
    // message, which is how handle_datagram can match the response.
    dgcp2_head_set_seqnum(head, client->next_seqnum);
    // After 65535 the number returns to 0. It advances even if the send below fails, so a repeated
    // send carries a new number.
    client->next_seqnum = static_cast<uint16_t>(client->next_seqnum + 1);
    size_t length = size;
    if (AUD_FLAG_ISSET(client->flags, DGCP2_CLIENT_FLAG_SERVER_ADDRESS))
        return aud_socket_sendto(client->socket, message->packet, &length, &client->server);
    return aud_socket_send(client->socket, message->packet, &length);
}

aud_error_t dgcp2_client_request_send(dgcp2_client_request_t *request)
{
    if (!request)
        return AUD_ERR_INVALIDPARAMETER;
    dgcp2_client_t *client = request->client;
    dgcp2_message_t *message = &request->message;
    const uint16_t opcode = dgcp2_head_get_opcode(dgcp2_message_get_const_head(message));
    const aud_error_t admitted = dgcp2_client_opcode_ok(client, opcode);
    // A refused opcode also frees the slot, so the caller has to allocate again before another
    // try.
    if (admitted != AUD_SUCCESS) {
        dgcp2_client_request_release(request);
        return admitted;
    }
    if (dgcp2_message_get_status(message) != DGCP2_SC_REQUEST)
        return AUD_ERR_INVALIDPARAMETER;
    const aud_error_t sent = dgcp2_client_send_message(client, message);
    // The state moves only after the socket has accepted the message, so a CONNECT that fails to
    // go out leaves the client DISCONNECTED.
    if (sent == AUD_SUCCESS) {
        if (client->connection_oriented && opcode == DGCP2_OPCODE_CONNECT) {
            client->state = DGCP2_CLIENT_STATE_CONNECTING;
            notify(client, DGCP2_CLIENT_EVENT_FLAG_STATE_CHANGED, request, nullptr, AUD_SUCCESS);
        } else if (client->connection_oriented && opcode == DGCP2_OPCODE_DISCONNECT) {
            // When waiting, the slot stays active and dgcp2_client_process_response completes the
            // change. Otherwise the disconnect is finished now, and the request pointer given to
            // the callback refers to a slot that is already free.
            if (client->wait_for_disconnect_response) {
                client->state = DGCP2_CLIENT_STATE_DISCONNECTING;
            } else {
                dgcp2_client_request_release(request);
                client->state = DGCP2_CLIENT_STATE_DISCONNECTED;
            }
            notify(client, DGCP2_CLIENT_EVENT_FLAG_STATE_CHANGED, request, nullptr, AUD_SUCCESS);
        }
        if (keepalives_on(client))
            restart_send_clock(client);
        return AUD_SUCCESS;
    }
    // Refused and reset count as a completed disconnect, so the caller gets success. The callback
    // is given no request because the slot has just been released.
    if (opcode == DGCP2_OPCODE_DISCONNECT && (sent == AUD_ERR_CONNREFUSED || sent == AUD_ERR_CONNRESET)) {
        // The server is gone anyway.
        client->state = DGCP2_CLIENT_STATE_DISCONNECTED;
        dgcp2_client_request_release(request);
        notify(client, DGCP2_CLIENT_EVENT_FLAG_STATE_CHANGED, nullptr, nullptr, AUD_SUCCESS);
        return AUD_SUCCESS;
    }
    // After other send errors the slot stays active and the state is unchanged, so the owner can
    // send the request again or release it.
    return sent;
}

// ---- processing ----

aud_error_t dgcp2_client_process(dgcp2_client_t *client, aud_utime_t *next_timeout)
{
    if (!client)
        return AUD_ERR_INVALIDPARAMETER;
    aud_log(log_of(client), AUD_LOGLEVEL_VERBOSE, "%s: starting\n", __func__);
    if (!aud_socket_is_valid(client->socket))
        return AUD_ERR_INVALIDSTATE;
    // One call drains the socket, so a single read event may deliver several messages. The loop
    // relies on the socket reporting AUD_ERR_TIMEDOUT when nothing is left, which counts as
    // success.
    for (;;) {
        size_t size = 0;
        aud_sockaddr_t from;
        const aud_error_t result = receive_one(client, &size, &from);
        if (result == AUD_ERR_TIMEDOUT) {
            aud_log(log_of(client), AUD_LOGLEVEL_VERBOSE, "%s: timed out\n", __func__);
            // Zero stands when no keepalive deadline applies. Otherwise it is replaced below by a
            // point on the monotonic clock, not by a duration.
            if (next_timeout) {
                next_timeout->tv_sec = 0;
                next_timeout->tv_usec = 0;
            }
            // Checked only once the socket is empty, so messages already waiting renew the receive
            // clock before the server is judged. A polling owner must keep calling even when no
            // data arrives.
            if (polling_keepalives(client) && client->state == DGCP2_CLIENT_STATE_CONNECTED) {
                const aud_error_t checked = dgcp2_client_check_keepalives(client);
                if (checked != AUD_SUCCESS)
                    return checked;
                if (next_timeout)
                    *next_timeout = client->next_action_time;
            }
            return AUD_SUCCESS;
        }
        // A reset ends the connection and is reported whatever the state was. Other receive errors
        // go back to the caller with the state unchanged.
        if (result == AUD_ERR_CONNRESET) {
            aud_log(log_of(client), AUD_LOGLEVEL_ERROR, "%s: error recving (CONNRESET): disconnecting\n", __func__);
            client->state = DGCP2_CLIENT_STATE_DISCONNECTED;
            notify(client, DGCP2_CLIENT_EVENT_FLAG_STATE_CHANGED, nullptr, nullptr, AUD_ERR_CONNRESET);
            return AUD_ERR_CONNRESET;
        }
        if (result != AUD_SUCCESS) {
            char text[AUD_ERROR_MESSAGE_SIZE];
            aud_log(log_of(client), AUD_LOGLEVEL_ERROR, "%s: error recving: %s\n", __func__,
                    aud_error_message(result, text));
            return result;
        }
        handle_datagram(client, size, &from);
        // A callback may have terminated the client.
        if (!aud_socket_is_valid(client->socket))
            return AUD_SUCCESS;
    }
}

aud_error_t dgcp2_client_get_next_action_time(const dgcp2_client_t *client, aud_utime_t *when)
{
    if (!client || !when)
        return AUD_ERR_INVALIDPARAMETER;
    // A client on the event loop gets zero, because its timers need no help from the owner.
    if (polling_keepalives(client)) {
        *when = client->next_action_time;
    } else {
        when->tv_sec = 0;
        when->tv_usec = 0;
    }
    return AUD_SUCCESS;
}

void dgcp2_client_process_event(dgcp2_client_t *client, const dgcp2_message_t *message)
{
    // Events that arrive before the connect response or during a disconnect are dropped, though
    // with keepalives on they have already renewed the receive clock.
    if (client->state != DGCP2_CLIENT_STATE_CONNECTED)
        return;
    notify(client, DGCP2_CLIENT_EVENT_FLAG_EVENT, nullptr, message, AUD_SUCCESS);
}

void dgcp2_client_process_response(dgcp2_client_t *client, dgcp2_client_request_t *request,
                                   const dgcp2_message_t *message)
{
    uint32_t flags = DGCP2_CLIENT_EVENT_FLAG_RESPONSE;
    // The opcode is taken from the request that was sent, so the response's own opcode does not
    // choose the branch.
    const uint16_t opcode = dgcp2_head_get_opcode(dgcp2_message_get_const_head(&request->message));
    if (opcode == DGCP2_OPCODE_CONNECT) {
        // A CONNECT answer that arrives after the owner has gone on to DISCONNECT is still
        // delivered but does not bring the connection back.
        if (client->state == DGCP2_CLIENT_STATE_CONNECTING) {
            flags |= DGCP2_CLIENT_EVENT_FLAG_STATE_CHANGED;
            // Any status other than DGCP2_SC_RESPONSE is a refusal. The callback's result is
            // AUD_SUCCESS even then, so the owner must look at the state or at the message's
            // status.
            client->state = dgcp2_message_get_status(message) == DGCP2_SC_RESPONSE ? DGCP2_CLIENT_STATE_CONNECTED
                                                                                     : DGCP2_CLIENT_STATE_DISCONNECTED;
        }
    } else if (opcode == DGCP2_OPCODE_DISCONNECT) {
        if (client->state != DGCP2_CLIENT_STATE_DISCONNECTED) {
            client->state = DGCP2_CLIENT_STATE_DISCONNECTED;
            flags |= DGCP2_CLIENT_EVENT_FLAG_STATE_CHANGED;
        }
    } else if (client->connection_oriented && client->state != DGCP2_CLIENT_STATE_CONNECTED) {
        // A data response that arrives when the connection is not up gets no callback, and its
        // slot stays active.
        return;
    }
    // Released before the callback, so the callback can allocate again even with a limit of 1. The
    // request stays readable until its slot is reused, while the response sits in the receive
    // buffer and lasts only until the next datagram.
    dgcp2_client_request_release(request);
    notify(client, flags, request, message, AUD_SUCCESS);
}

aud_error_t dgcp2_client_check_keepalives(dgcp2_client_t *client)
{
    if (!client)
        return AUD_ERR_INVALIDPARAMETER;
    if (client->sleeping)
        return AUD_SUCCESS;
    const aud_utime_t current = now();
    const aud_utime_t receive_deadline = sum(client->last_receive_time, client->keepalive_receive_timeout);
    // The deadline must have passed, not just been reached: with the last message at 100 s and a
    // timeout of 5 s, the server still counts as present at 105 s and is lost a microsecond later.
    if (aud_utime_compare(&receive_deadline, &current) < 0) {
        lose_server(client);
        return AUD_SUCCESS;
    }
    const aud_utime_t send_deadline = sum(client->last_send_time, client->keepalive_send_interval);
    // With the last send at 10 s, an interval of 1 s and a check at 11.2 s, the deadline of 11 s
    // has passed. A keepalive goes out and the following check works with 12.2 s.
    if (aud_utime_compare(&send_deadline, &current) < 0) {
        const aud_error_t sent = dgcp2_client_send_message(client, &client->keepalive);
        aud_log(log_of(client), AUD_LOGLEVEL_INFO,
                "%s: keepalive interval has expired, sending keepalive (seqnum=0x%04x)!\n", __func__,
                unsigned(dgcp2_head_get_seqnum(dgcp2_message_get_const_head(&client->keepalive))));
        // Returning before last_send_time is moved keeps a failed keepalive due at the next check.
        if (sent != AUD_SUCCESS)
            return sent;
        client->last_send_time = current;
    }
    // The send deadline as it stood: after a keepalive the owner comes back at once
    // and the next check starts from the new send time.
    client->next_action_time =
        aud_utime_compare(&receive_deadline, &send_deadline) < 0 ? receive_deadline : send_deadline;
    return AUD_SUCCESS;
}

// ---- event loop ----

void dgcp2_client_socket_event(aud_error_t cause, aud_socket_t, int kind, void *user)
{
    auto *client = static_cast<dgcp2_client_t *>(user);
    if (cause != AUD_SUCCESS || kind != AUD_SOCKET_EVENT_READ || !client)
        return;
    // No next timeout is asked for, since the loop's own timers look after the keepalives.
    dgcp2_client_process(client, nullptr);
}

void dgcp2_client_keepalive_send_timer(aud_error_t cause, aud_timer_event_t *timer)
{
    auto *client = static_cast<dgcp2_client_t *>(aud_timer_event_user(timer));
    if (cause != AUD_SUCCESS || !client)
        return;
    const aud_utime_t current = now();
    const aud_utime_t *scheduled = aud_timer_event_time(timer);
    if (scheduled) {
        aud_utime_t delay = current;
        aud_utime_sub(&delay, scheduled);
        // With an interval of 1 s, a timer due at 50 s that runs at 50.4 s sends. At 51.5 s the
        // delay of 1.5 s is over the interval, so this expiry is skipped and the recurring timer
        // is left to its next one.
        if (aud_utime_compare(&delay, &client->keepalive_send_interval) > 0) {
            aud_log(log_of(client), AUD_LOGLEVEL_DEBUG,
                    "%s: keepalive transmit interval expiry was excessively delayed:%ld.%d > %ld.%d. NOT firing.\n",
                    __func__, long(delay.tv_sec), int(delay.tv_usec), long(client->keepalive_send_interval.tv_sec),
                    int(client->keepalive_send_interval.tv_usec));
            return;
        }
    }
    aud_log(log_of(client), AUD_LOGLEVEL_DEBUG, "%s: keepalive interval has expired, sending keepalive!\n", __func__);
    dgcp2_client_send_message(client, &client->keepalive);
}

void dgcp2_client_keepalive_recv_timer(aud_error_t cause, aud_timer_event_t *timer)
{
    auto *client = static_cast<dgcp2_client_t *>(aud_timer_event_user(timer));
    if (!client)
        return;
    aud_log(log_of(client), AUD_LOGLEVEL_INFO, "%s: starting.\n", __func__);
    // A one-shot timer is freed by the loop once it has fired.
    aud_utime_t scheduled = {0, 0};
    // Copied by value while the timer can still be read. If it has no time the copy stays zero,
    // which switches the delay test off.
    if (const aud_utime_t *time = aud_timer_event_time(timer))
        scheduled = *time;
    // Cleared before the cause is examined, because the timer is spent in either case. Otherwise
    // arm_receive_timer would try to update it instead of adding a new one.
    client->receive_timer = nullptr;
    if (cause != AUD_SUCCESS)
        return;
    const aud_utime_t current = now();
    aud_utime_t delay = current;
    aud_utime_sub(&delay, &scheduled);
    const aud_utime_t unreliable = {5, 0};
    // A timer due at 100 s that runs at 107 s is 7 s late, over the limit of 5 s, so the server
    // gets another full timeout. At 103 s the expiry is accepted and the server is given up.
    const bool delayed = !is_zero(&scheduled) && aud_utime_compare(&delay, &unreliable) > 0;
    if (client->sleeping || delayed) {
        if (client->sleeping)
            aud_log(log_of(client), AUD_LOGLEVEL_ERROR,
                    "%s: keepalive timer fired wile sleeping, rescheduling. Not disconnecting.\n", __func__);
        else
            aud_log(log_of(client), AUD_LOGLEVEL_ERROR,
                    "%s: keepalive timer was excessively delayed and therefore unreliable. Not disconnecting.\n",
                    __func__);
        // If no timer can be armed, control falls through to lose_server, because nothing would be
        // left to notice a silent server.
        const aud_error_t result = arm_receive_timer(client, __func__, "ka recv");
        if (result == AUD_SUCCESS)
            return;
        char text[AUD_ERROR_MESSAGE_SIZE];
        aud_log(log_of(client), AUD_LOGLEVEL_ERROR, "%s: error resetting keepalive, disconnecting: %s\n", __func__,
                aud_error_message(result, text));
    }
    lose_server(client);
}
