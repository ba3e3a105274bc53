/*
 * Turns owner calls into datagrams and incoming datagrams into state changes and owner callbacks.
 * Request operations write into the one send_buffer and end in issue_request, which sends it and
 * ties a record to its sequence number. conmon_client_process_sockets reads into receive_buffer,
 * and process_message either handles an event or finds the waiting record and completes it. The
 * connect request and the keepalives share connect_request, outside the request table. For an
 * auto-connecting client, to_state_inner arms the clocks that send keepalives, detect a silent
 * server and start reconnects. A disconnect wipes registrations, received subscriptions and server
 * data, so an owner sets them up again afterwards.
 */
#include "conmon_client_private.h"

#include "dante/platform_shared/aud_log.h"
#include "dante/platform_shared/aud_socket.h"
#include "dante/platform_shared/aud_string.h"
#include "dante/platform_shared/aud_time.h"
#include "dante/src/conmon/conmon_text.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace {

// The channel types a client serves on sockets of its own: metering, serial and
// vendor broadcast.
constexpr uint32_t kOwnChannelBits = 0xA2;
constexpr uint16_t kSerialPort = 8705;
constexpr uint16_t kVendorBroadcastPort = 8707;
// The address bytes in network order, 224.0.0.232. The 224.0.0.x range is link-local multicast,
// which routers do not forward, so this traffic stays on the local network.
constexpr uint8_t kSerialGroup[4] = {224, 0, 0, 232};

// Intervals of an auto-connecting client, by state.
const aud_utime_t kConnectingTimeout = {2, 0};
// Must stay well above kKeepaliveInterval. With keepalives 3 seconds apart, about three of them
// (at 3, 6 and 9 seconds) can go unanswered before 10 seconds of silence end the connection.
const aud_utime_t kConnectedTimeout = {10, 0};
// The pause between losing a connection, or being refused one, and the next attempt.
const aud_utime_t kReconnectTimeout = {5, 0};
// Counted from the last send that expects a response, so a busy client sends few keepalives or
// none.
const aud_utime_t kKeepaliveInterval = {3, 0};
// The keepalive time-out a connect request announces for an auto-connecting client.
constexpr uint16_t kAnnouncedTimeoutSeconds = 10;

aud_log_t *log_of(const conmon_client *client)
{
    return client->env ? client->env->log : nullptr;
}

// Null means the owner drives the client by select. This decides how the clocks run: with a loop
// the two timers carry them, without one the due times in the record are polled by
// conmon_client_process_sockets.
aud_event_loop_t *loop_of(const conmon_client *client)
{
    return client->env ? client->env->events : nullptr;
}

// Zeros stand for "not armed" in a due time and for "no clock in this state" in an interval.
bool is_zero(const aud_utime_t &time)
{
    return time.tv_sec == 0 && time.tv_usec == 0;
}

void clear(aud_utime_t &time)
{
    time.tv_sec = 0;
    time.tv_usec = 0;
}

// Keepalive and connection due times run on the monotonic clock.
aud_utime_t now()
{
    aud_utime_t time = {0, 0};
    aud_utime_get_monotonic(&time);
    return time;
}

const char *state_name(uint32_t state)
{
    switch (state) {
    case CONMON_CLIENT_NO_CONNECTION:
        return "NO_CONNECTION";
    case CONMON_CLIENT_CONNECTING:
        return "CONNECTING";
    case CONMON_CLIENT_CONNECTED:
        return "CONNECTED";
    case CONMON_CLIENT_RECONNECT_PENDING:
        return "RECONNECT_PENDING";
    default:
        return "???";
    }
}

// The buffer must hold AUD_ERROR_MESSAGE_SIZE bytes. Callers keep one on the stack, and the
// returned text is to be used while that buffer lives.
const char *error_text(aud_error_t error, char *buffer)
{
    return aud_error_message(error, buffer);
}

// The range test comes first because it also bounds the shift. Type 5, for example, tests bit 0x20
// of the configured enable bits.
bool channel_enabled(const conmon_client *client, uint16_t channel_type)
{
    return channel_type < CONMON_NUM_CHANNELS && (client->config.channel_enable_bits & (1u << channel_type));
}

// Tells the channel types apart by who carries their messages, whatever the configuration enables.
// 0xA2 has bits 1, 5 and 7 set, so those three types bypass the server when sending.
bool served_by_own_channel(uint16_t channel_type)
{
    return channel_type < CONMON_NUM_CHANNELS && (kOwnChannelBits & (1u << channel_type));
}

// Drops the top four bits, where the no-response mark sits, so a status of 0xF001 compares as
// 0x001. Statuses are compared through this helper rather than directly.
uint16_t status_kind(uint16_t status)
{
    return static_cast<uint16_t>(status & 0x0FFF);
}

aud_error_t mapped(uint16_t status)
{
    return conmon_ipc_status_to_error(status_kind(status));
}

// ---- request records ----

bool is_connect_record(const conmon_client *client, const conmon_client_request *record)
{
    // Identity is by address. The connect record lives inside the client and not in the table, so
    // it must not reach cc_free_handle, which would lower requests_pending for a record that was
    // never counted.
    return record == &client->connect_request;
}

// A handle an owner passes back: the connect record or one of the table's records.
conmon_client_request *record_of(conmon_client *client, conmon_client_request_id_t handle)
{
    // A handle is checked by its address before it is used, so a foreign or null handle yields
    // null. An unused record of the table still passes; a caller that cares must test in_use
    // itself.
    if (!handle)
        return nullptr;
    if (handle == &client->connect_request)
        return handle;
    if (!client->requests)
        return nullptr;
    // Integers are compared because ordering pointers into different objects has no defined
    // result. With 24-byte records, a handle 48 bytes past the start is record 2, while one 50
    // bytes past it has a remainder of 2 and is rejected.
    const uintptr_t first = reinterpret_cast<uintptr_t>(client->requests);
    const uintptr_t at = reinterpret_cast<uintptr_t>(handle);
    const uintptr_t size = sizeof(conmon_client_request);
    if (at < first || at >= first + size * client->request_limit || (at - first) % size != 0)
        return nullptr;
    return handle;
}

// Takes a free record, searching round the table from the slot after the last one handed out. With
// a limit of 10 and next_request_slot at 8, it tries 8, 9, 0, 1 and so on. A record just freed is
// therefore reused late, which keeps an old handle from soon meaning a new request.
conmon_client_request *cc_new_handle(conmon_client *client)
{
    // The table does not exist before the first connect, so a request made then finds no record.
    if (!client->requests || client->requests_pending >= client->request_limit)
        return nullptr;
    for (uint32_t n = 0; n < client->request_limit; ++n) {
        const uint32_t index = (client->next_request_slot + n) % client->request_limit;
        conmon_client_request *record = &client->requests[index];
        if (record->in_use)
            continue;
        // Clears what the previous user of the slot left behind, above all the context, which is
        // null until the owner sets one.
        memset(record, 0, sizeof *record);
        record->in_use = 1;
        ++client->requests_pending;
        client->next_request_slot = (index + 1) % client->request_limit;
        return record;
    }
    return nullptr;
}

// Calling this for a free record does nothing, which complete relies on: a response callback may
// cancel its own request or disconnect the client, and the record is then already free when the
// callback returns. Without the test requests_pending would wrap below zero.
void cc_free_handle(conmon_client *client, conmon_client_request *record)
{
    if (!record->in_use)
        return;
    record->in_use = 0;
    --client->requests_pending;
}

// The callback and opcode stay in the record; in_use alone says whether they mean anything.
void clear_connect_record(conmon_client *client)
{
    client->connect_request.in_use = 0;
    client->connect_request.seqnum = 0;
}

// The connect record only clears; the connect callback hears of it when the client
// is not auto-connecting and notification is wanted. The record is cleared after
// the callback has returned.
void complete_connect(conmon_client *client, aud_error_t result, bool notify)
{
    conmon_client_request *record = &client->connect_request;
    // The record still counts as in use while the callback runs, so its context can be read. For
    // the same reason a new connect request from inside the callback is refused by
    // send_on_connect_record; start it after the callback has returned.
    if (!client->auto_connect && notify && record->in_use && record->callback)
        record->callback(client, record, result);
    clear_connect_record(client);
}

// Ends a request with its result. The callback runs before the record is freed, so the owner can
// still read the context by the handle and the slot cannot be given away meanwhile. It also still
// counts against the limit: with a limit of 1, a new tracked request from inside the callback gets
// NOBUFS.
void complete(conmon_client *client, conmon_client_request *record, aud_error_t result)
{
    if (is_connect_record(client, record)) {
        complete_connect(client, result, true);
        return;
    }
    if (record->callback)
        record->callback(client, record, result);
    cc_free_handle(client, record);
}

// ---- clocks ----

void update_connection_timeout(conmon_client *client)
{
    // Moves the deadline a full interval ahead. process_message calls this for valid messages from
    // the server, so the time-out measures the server's silence and not the age of the connection.
    // Clients connected by hand have no such clock.
    const char *func = "conmon_client_update_connection_timeout";
    if (!client->auto_connect) {
        aud_log(log_of(client), AUD_LOGLEVEL_DEBUG, "%s: finished (manually connected)\n", func);
        return;
    }
    if (is_zero(client->connection_timeout_interval)) {
        aud_log(log_of(client), AUD_LOGLEVEL_DEBUG, "%s: finished (no timeout interval)\n", func);
        return;
    }
    // With an event loop the timer holds the deadline and next_connection_timeout stays zero, so
    // conmon_client_get_next_action_time reports nothing due for such a client.
    if (loop_of(client)) {
        aud_timer_event_update_recurring(client->connection_timeout_timer, nullptr,
                                         &client->connection_timeout_interval);
        return;
    }
    client->next_connection_timeout = now();
    aud_utime_add(&client->next_connection_timeout, &client->connection_timeout_interval);
}

// Postpones the next keepalive by a full interval. send_ipc calls this after a send that expects a
// response, since that exchange shows whether the server lives just as a keepalive would.
void update_keepalive_send_time(conmon_client *client)
{
    const char *func = "conmon_client_update_keepalive_send_time";
    if (!client->auto_connect) {
        aud_log(log_of(client), AUD_LOGLEVEL_DEBUG, "%s: finished (manually connected)\n", func);
        return;
    }
    if (is_zero(client->keepalive_interval)) {
        aud_log(log_of(client), AUD_LOGLEVEL_DEBUG, "%s: finished (no timeout interval)\n", func);
        return;
    }
    if (loop_of(client)) {
        aud_timer_event_update_recurring(client->keepalive_timer, nullptr, &client->keepalive_interval);
        return;
    }
    client->next_keepalive_time = now();
    aud_utime_add(&client->next_keepalive_time, &client->keepalive_interval);
}

// Changes the state and sets the clocks that belong to it. Old clocks are disarmed first, then the
// new intervals are chosen and armed, and the owner is told last. A change to the present state
// does nothing, so it neither restarts a clock nor calls the owner.
void to_state_inner(conmon_client *client, uint32_t state, bool notify, const char *caller, const char *reason)
{
    if (client->state == state)
        return;
    aud_log(log_of(client), AUD_LOGLEVEL_INFO, "%s(%s): %s->%s (%s)\n", "conmon_client_to_state_inner", caller,
            state_name(client->state), state_name(state), reason ? reason : "???");
    // A client connected by hand has no clocks to set and gets no connection_state_changed call;
    // its owner learns of the connection through the connect callback.
    if (!client->auto_connect) {
        client->state = state;
        return;
    }
    if (loop_of(client)) {
        aud_timer_event_stop(client->keepalive_timer);
        aud_timer_event_stop(client->connection_timeout_timer);
    } else {
        clear(client->next_keepalive_time);
        clear(client->next_connection_timeout);
    }
    // Each case below sets just the intervals its state uses. RECONNECT_PENDING must not inherit
    // the keepalive of CONNECTED, and NO_CONNECTION leaves both clocks off.
    clear(client->keepalive_interval);
    clear(client->connection_timeout_interval);
    client->state = state;
    switch (state) {
    case CONMON_CLIENT_CONNECTING:
        client->connection_timeout_interval = kConnectingTimeout;
        break;
    case CONMON_CLIENT_CONNECTED:
        client->connection_timeout_interval = kConnectedTimeout;
        client->keepalive_interval = kKeepaliveInterval;
        break;
    case CONMON_CLIENT_RECONNECT_PENDING:
        client->connection_timeout_interval = kReconnectTimeout;
        break;
    default:
        break;
    }
    if (!is_zero(client->connection_timeout_interval))
        update_connection_timeout(client);
    if (!is_zero(client->keepalive_interval))
        update_keepalive_send_time(client);
    // Comes last, so the callback sees the new state with its clocks armed, and may itself
    // disconnect the client without a later step here arming them again.
    if (notify && client->connection_state_changed)
        client->connection_state_changed(client);
}

// ---- sending ----

conmon_ipc_message_t *send_buffer(conmon_client *client)
{
    return &client->send_buffer;
}

// Starts a message in the send buffer. A sequence number of 0 asks send_ipc to assign one. The
// size must already count any payload, which the caller writes behind the head afterwards; bytes
// there keep their old content until then.
void write_head_only(conmon_client *client, uint16_t opcode, uint16_t size)
{
    conmon_ipc_head head;
    head.version = client->config.ipc_version;
    head.size = size;
    head.seqnum = 0;
    head.opcode = opcode;
    head.status = CONMON_IPC_STATUS_REQUEST;
    memcpy(client->send_buffer.data, &head, sizeof head);
}

// Sends the message in the send buffer, numbering it first if it has no number. expects_response
// tells whether the server's answer will show that it is alive, and so whether the keepalive may
// be postponed.
aud_error_t send_ipc(conmon_client *client, bool expects_response)
{
    conmon_ipc_message_t *message = send_buffer(client);
    if (message->head.seqnum == 0) {
        // Zero means "not numbered yet" and is skipped. A new client begins with 1, and after
        // 65535 the 16-bit counter wraps to 0 and is set to 1 here.
        if (client->next_seqnum == 0)
            client->next_seqnum = 1;
        message->head.seqnum = client->next_seqnum++;
    }
    // The size comes from the message itself, so it is checked against the head and the buffer
    // before that many bytes are read from it.
    size_t size = message->head.size;
    if (size < CONMON_IPC_HEAD_SIZE || size > sizeof message->data)
        return AUD_ERR_INVALIDPARAMETER;
    const aud_error_t result = aud_socket_send(client->socket, message->data, &size);
    // A fire-and-forget message does not postpone the keepalive: it may get no answer, and a
    // client sending nothing else would then run into its connection time-out.
    if (result == AUD_SUCCESS && expects_response)
        update_keepalive_send_time(client);
    return result;
}

// The message in the send buffer goes out on the connect record.
aud_error_t send_on_connect_record(conmon_client *client, conmon_client_response_fn *callback)
{
    // There is one such record, so a connect request and a keepalive cannot be outstanding
    // together. A caller that wants to replace an old one clears the record first.
    conmon_client_request *record = &client->connect_request;
    if (record->in_use)
        return AUD_ERR_INVALIDSTATE;
    const aud_error_t result = send_ipc(client, true);
    if (result != AUD_SUCCESS)
        return result;
    // Filled in after the send, because send_ipc assigns the sequence number and because a failed
    // send must leave the record free. No response can slip in between, as responses are read in a
    // later step on the same thread.
    record->in_use = 1;
    record->seqnum = client->send_buffer.head.seqnum;
    record->opcode = client->send_buffer.head.opcode;
    record->callback = callback;
    record->context = nullptr;
    return AUD_SUCCESS;
}

aud_error_t send_connect_request(conmon_client *client, conmon_client_response_fn *callback)
{
    memset(&client->send_buffer, 0, sizeof client->send_buffer);
    // The announced time-out matches the 10 seconds the client itself waits. A client connected by
    // hand sends no keepalives and announces 0.
    const uint16_t keepalive = client->auto_connect ? kAnnouncedTimeoutSeconds : 0;
    const aud_error_t written = conmon_ipc_write_connect_request(&client->send_buffer, client->config.ipc_version, 0,
                                                                 client->config.client_name, keepalive);
    if (written != AUD_SUCCESS)
        return written;
    return send_on_connect_record(client, callback);
}

// The common end of every request operation; the request is in the send buffer.
aud_error_t issue_request(conmon_client *client, conmon_client_response_fn *callback,
                          conmon_client_request_id_t *request_id)
{
    // NO_CONNECTION is the one state refused here. In the others, CONNECTING included, the result
    // of the send decides.
    if (client->state == CONMON_CLIENT_NO_CONNECTION)
        return AUD_ERR_NOTCONN;
    // Nobody could hear of the answer, so no record is used. A handle without a callback does take
    // a record, which is freed when the response arrives.
    if (!callback && !request_id) {
        // The mark asks the server not to answer at all. It is set when the connect response said
        // the server honours it; otherwise an answer may come, and process_message logs it as
        // unhandled.
        if (client->server_flags & CONMON_SERVER_FLAG_NO_RESPONSE)
            client->send_buffer.head.status |= CONMON_IPC_STATUS_FLAG_NO_RESPONSE;
        return send_ipc(client, false);
    }
    // Taken before the send, so a full table stops the request from going out. Sent first, it
    // would be carried out by the server while its response could not be matched to anything.
    conmon_client_request *record = cc_new_handle(client);
    if (!record)
        return AUD_ERR_NOBUFS;
    const aud_error_t result = send_ipc(client, true);
    if (result != AUD_SUCCESS) {
        cc_free_handle(client, record);
        return result;
    }
    // Read back from the buffer after the send, because send_ipc put the sequence number there.
    // process_message finds the record by this number and then checks the opcode.
    record->seqnum = client->send_buffer.head.seqnum;
    record->opcode = client->send_buffer.head.opcode;
    record->callback = callback;
    // Written on success alone; after a failure the caller's variable is unchanged.
    if (request_id)
        *request_id = record;
    return AUD_SUCCESS;
}

// The start, end and failure lines every request operation logs.
aud_error_t finish_request(conmon_client *client, const char *func, aud_error_t result)
{
    // Logs the outcome and passes the result through unchanged, so callers can return this call
    // directly.
    if (result == AUD_SUCCESS) {
        aud_log(log_of(client), AUD_LOGLEVEL_DEBUG, "%s: finished\n", func);
    } else {
        char text[AUD_ERROR_MESSAGE_SIZE];
        aud_log(log_of(client), AUD_LOGLEVEL_ERROR, "%s: error sending message: %s\n", func,
                error_text(result, text));
    }
    return result;
}

// ---- connection ----

void close_connection_socket(conmon_client *client, bool notify)
{
    // The loop's watch is dropped while the descriptor is still open. After the close the system
    // may give the same number to another socket, and the loop would then watch a stranger.
    if (loop_of(client))
        aud_event_loop_socket_update(loop_of(client), client->socket, AUD_SOCKET_EVENT_READ, nullptr, nullptr,
                                     DONT_CARE);
    aud_socket_close(&client->socket);
    // The client's own channels go down with the connection. handle_connect_response initialises
    // them again once a server has answered.
    conmon_channels_terminate(client->channels);
    // Called after both the socket and the channels are down, so an owner that collects its
    // sockets from this callback gets the new set.
    if (notify && client->sockets_changed)
        client->sockets_changed(client);
}

// Takes a client from whatever state it is in to its disconnected one: RECONNECT_PENDING when
// auto-connecting, else NO_CONNECTION. The result goes to a waiting connect callback. It also
// works without an open socket, when it just resets the record. Message callbacks, global
// subscriptions and received subscriptions are forgotten and must be made again after a reconnect.
void disconnect_helper(conmon_client *client, bool send_notice, aud_error_t result, bool notify)
{
    if (aud_socket_is_valid(client->socket)) {
        // The state changes further down, so during sockets_changed conmon_client_get_networks may
        // still return this record; it then shows no networks.
        client->networks.num_networks = 0;
        if (send_notice) {
            // Tells the server before the socket closes. The result is ignored because the client
            // disconnects either way, and no answer is awaited.
            write_head_only(client, CONMON_IPC_OPCODE_DISCONNECT, CONMON_IPC_HEAD_SIZE);
            send_ipc(client, false);
        }
        close_connection_socket(client, notify);
    }
    // The table stays allocated for the next connection. Outstanding requests are dropped without
    // calling their callbacks, so an owner that waits for one must treat a disconnect as its end.
    if (client->requests) {
        for (uint32_t i = 0; i < client->request_limit; ++i)
            client->requests[i].in_use = 0;
    }
    client->requests_pending = 0;
    memset(client->message_callbacks, 0, sizeof client->message_callbacks);
    memset(client->global_subscriptions, 0, sizeof client->global_subscriptions);
    memset(client->dante_device_name, 0, sizeof client->dante_device_name);
    memset(client->dns_domain_name, 0, sizeof client->dns_domain_name);
    memset(&client->networks, 0, sizeof client->networks);
    // Subscription pointers the owner got from the lookups no longer describe a subscription after
    // this.
    conmon_client_subscriptions_clear(client->rx_subscriptions);
    memset(&client->instance_id, 0, sizeof client->instance_id);
    // The channels must not go on working under the identity of the ended connection, so they are
    // handed the zeroed id as well.
    conmon_channels_set_instance_id(client->channels, &client->instance_id);
    // For an auto-connecting client complete_connect just clears the record, which frees it for
    // the next attempt before the owner hears of the new state.
    if (client->auto_connect) {
        complete_connect(client, result, notify);
        to_state_inner(client, CONMON_CLIENT_RECONNECT_PENDING, notify, "conmon_client_disconnect_helper",
                       "auto-connection disconnected");
    } else {
        // The state changes before the connect callback runs, so the callback already finds the
        // client in NO_CONNECTION.
        to_state_inner(client, CONMON_CLIENT_NO_CONNECTION, notify, "conmon_client_disconnect_helper",
                       "manual connection disconnected");
        complete_connect(client, result, notify);
    }
}

// Declared ahead because connect_internal registers it with the event loop, while its body leads
// through conmon_client_process back to the code below.
void handle_socket_event(aud_error_t cause, aud_socket_t socket, int kind, void *user);

// Opens the socket, has it watched and sends the connect request. Success means the request is out
// and the state is CONNECTING; the server's answer arrives later in handle_connect_response. The
// failures after the socket is open close it again, so another attempt can start from the top.
// notify is true for a reconnect from the clock and false for calls made by the owner.
aud_error_t connect_internal(conmon_client *client, conmon_client_response_fn *callback, bool notify)
{
    const char *func = "conmon_client_connect_internal";
    char text[AUD_ERROR_MESSAGE_SIZE];
    if (aud_socket_is_valid(client->socket)) {
        aud_log(log_of(client), AUD_LOGLEVEL_WARNING, "%s: Already connected\n", func);
        return AUD_ERR_ISCONN;
    }
    if (!client->requests) {
        // Allocated at the first connect and kept until the client is deleted. From here on the
        // request limit is fixed, which is why conmon_client_set_request_limit checks for this
        // table.
        client->requests =
            static_cast<conmon_client_request *>(calloc(client->request_limit, sizeof(conmon_client_request)));
        if (!client->requests)
            return AUD_ERR_NOMEMORY;
    }
    aud_sockaddr_t *server = &client->config.server_address;
    // The default is written into the configuration, so later attempts find the address already
    // there and skip this step.
    if (server->sa.family == AUD_AF_UNSPEC) {
        const aud_error_t resolved = aud_sockaddr_init_dns_datagram(server, AUD_AF_INET, "127.0.0.1", "8900");
        if (resolved != AUD_SUCCESS) {
            aud_log(log_of(client), AUD_LOGLEVEL_ERROR, "%s: Unknown address %s port %s\n", func, "127.0.0.1",
                    "8900");
            return resolved;
        }
    }
    // Covers a server address that was given without a port.
    if (aud_sockaddr_port(server) == 0)
        aud_sockaddr_set_port(server, CONMON_DEFAULT_SERVER_PORT);
    // Connecting a datagram socket makes the kernel pass on just this peer's datagrams. It also
    // lets an unreachable port show up as a refused connection on a later read, which
    // conmon_client_process_sockets uses to notice a missing server.
    aud_error_t result = aud_socket_connect_datagram(&client->socket, server);
    if (result != AUD_SUCCESS) {
        aud_log(log_of(client), AUD_LOGLEVEL_ERROR, "%s: Error initialising socket\n", func);
        return result;
    }
    // A processing pass tries a read without asking whether data is waiting, so a blocking socket
    // could hold up the whole pass. A failure is logged and the connect goes on.
    if (aud_socket_set_blocking(client->socket, 0) != AUD_SUCCESS)
        aud_log(log_of(client), AUD_LOGLEVEL_WARNING, "%s: Could not set conmon socket %d to blocking\n", func,
                client->socket);
    if (loop_of(client)) {
        result = aud_event_loop_socket_update(loop_of(client), client->socket, AUD_SOCKET_EVENT_READ,
                                              handle_socket_event, client, DONT_CARE);
        if (result != AUD_SUCCESS) {
            aud_log(log_of(client), AUD_LOGLEVEL_WARNING, "%s: Error adding socket to event loop: %s\n", func,
                    error_text(result, text));
            // A socket the loop does not watch would never have its response read, so the attempt
            // ends here.
            aud_socket_close(&client->socket);
            return result;
        }
    } else {
        aud_log(log_of(client), AUD_LOGLEVEL_NOTICE,
                "%s: No event loop in env, assuming application is managing sockets\n", func);
        // The owner must add the new socket to its select set to see the response.
        // conmon_client_connect and conmon_client_auto_connect pass notify as false, so after
        // those calls the owner collects the sockets on its own.
        if (notify && client->sockets_changed)
            client->sockets_changed(client);
    }
    result = send_connect_request(client, callback);
    if (result != AUD_SUCCESS) {
        close_connection_socket(client, false);
        return result;
    }
    // The state changes once the request is out. On the failure paths above it stays as it was, so
    // a pending reconnect remains pending.
    to_state_inner(client, CONMON_CLIENT_CONNECTING, notify, func, "Connecting");
    return AUD_SUCCESS;
}

// One clock serves three waits, and the state says which has run out. Suppose the last message
// came at 0: the connection is dropped at 10 seconds, a new attempt starts at 15, gives up at 17
// if nobody answers, and the next starts at 22.
void process_connection_timeout(conmon_client *client)
{
    switch (client->state) {
    case CONMON_CLIENT_CONNECTING:
    case CONMON_CLIENT_CONNECTED:
        // The notice is sent even though the server seems silent, since it may be alive and still
        // hold this client as connected.
        disconnect_helper(client, true, AUD_ERR_TIMEDOUT, true);
        break;
    case CONMON_CLIENT_RECONNECT_PENDING:
        // If the attempt fails at once the state stays RECONNECT_PENDING, and a later expiry tries
        // again.
        connect_internal(client, nullptr, true);
        break;
    default:
        aud_log(log_of(client), AUD_LOGLEVEL_DEBUG, "%s: Ignoring event in unexpected state %s\n",
                "conmon_client_process_connection_timeout", state_name(client->state));
        break;
    }
}

// Sends an empty message on the connect record, so a full request table cannot hold up keepalives
// and requests_pending does not count them. The answer has no callback; process_message clears the
// record and restarts the connection time-out.
void send_keepalive(conmon_client *client)
{
    write_head_only(client, CONMON_IPC_OPCODE_NULL, CONMON_IPC_HEAD_SIZE);
    // An unanswered keepalive is forgotten when the next one goes out.
    if (client->connect_request.in_use)
        clear_connect_record(client);
    const aud_error_t result = send_on_connect_record(client, nullptr);
    if (result != AUD_SUCCESS) {
        char text[AUD_ERROR_MESSAGE_SIZE];
        aud_log(log_of(client), AUD_LOGLEVEL_ERROR, "%s: error sending keepalive message: %s\n",
                "conmon_client_send_keepalive", error_text(result, text));
    }
}

// The event loop's path to send_keepalive. A client without a loop gets there from
// conmon_client_process_sockets instead.
void keepalive_timer_event(aud_error_t cause, aud_timer_event_t *timer)
{
    auto *client = static_cast<conmon_client *>(aud_timer_event_user(timer));
    const char *func = "conmon_client_keepalive_timer_event";
    if (!client)
        return;
    if (cause != AUD_SUCCESS) {
        aud_log(log_of(client), AUD_LOGLEVEL_DEBUG, "%s: finished (cause != FIRED)\n", func);
        return;
    }
    // A keepalive belongs to an established connection. In CONNECTING the record it needs holds
    // the connect request, and send_keepalive would clear that.
    if (client->state != CONMON_CLIENT_CONNECTED) {
        aud_log(log_of(client), AUD_LOGLEVEL_DEBUG, "%s: finished (not connected)\n", func);
        return;
    }
    aud_log(log_of(client), AUD_LOGLEVEL_DEBUG, "%s: sending keepalive\n", func);
    send_keepalive(client);
}

// The event loop's path to process_connection_timeout, which decides by state what the expiry
// means.
void timeout_timer_event(aud_error_t cause, aud_timer_event_t *timer)
{
    auto *client = static_cast<conmon_client *>(aud_timer_event_user(timer));
    const char *func = "conmon_client_timeout_timer_event";
    if (!client)
        return;
    if (cause != AUD_SUCCESS) {
        aud_log(log_of(client), AUD_LOGLEVEL_DEBUG, "%s: finished (cause != FIRED)\n", func);
        return;
    }
    aud_log(log_of(client), AUD_LOGLEVEL_DEBUG, "%s: connection timed out\n", func);
    process_connection_timeout(client);
}

// ---- interfaces of the networks ----

aud_error_t lookup_interfaces(conmon_client *client)
{
    // The count comes from the server, so it is held to the size of the interfaces array, whose
    // entries stand at the same index as their networks.
    const uint16_t count = client->networks.num_networks < CONMON_MAX_NETWORKS ? client->networks.num_networks
                                                                                : uint16_t(CONMON_MAX_NETWORKS);
    for (uint16_t i = 0; i < count; ++i) {
        const uint32_t index = client->networks.networks[i].interface_index;
        // Interface indexes start at 1, so 0 names no interface. The entry is left as it was.
        if (index == 0)
            continue;
        // The first failing lookup ends the loop and later networks are not looked up. Callers
        // take that as a failure of the whole set and leave the channels alone.
        const aud_error_t result = aud_interface_get_by_index(&client->interfaces[i], index);
        if (result != AUD_SUCCESS)
            return result;
    }
    return AUD_SUCCESS;
}

// ---- subscriptions ----

struct ChangedList
{
    // Collects the subscription records touched by one message, so the owner gets a single call
    // for them. The array has as many places as the received-subscription table has records, so
    // distinct records fit; entries from count on are not initialised.
    unsigned int count = 0;
    const conmon_client_subscription *entries[CONMON_CLIENT_MAX_SUBSCRIPTIONS];

    void append(const conmon_client_subscription *subscription)
    {
        // A message may name the same subscription twice. The record is then reported once, with
        // its final values.
        for (unsigned int i = 0; i < count; ++i) {
            if (entries[i] == subscription)
                return;
        }
        if (count < CONMON_CLIENT_MAX_SUBSCRIPTIONS)
            entries[count++] = subscription;
    }
};

// Brings a subscription list from the server into the client's tables. A TX list replaces the
// table of receivers of this client's metering; an RX list is merged record by record, and those
// that changed are added to changed. An error can come midway, with earlier changes already made
// and listed, so callers report the list whatever the result.
aud_error_t merge_subscriptions(conmon_client *client, const conmon_ipc_message_t *message, ChangedList *changed)
{
    uint16_t direction = CONMON_CHANNEL_DIRECTION_RX;
    uint16_t count = 0;
    aud_error_t result = conmon_ipc_read_subscription_changes(message, &direction, &count);
    if (result != AUD_SUCCESS)
        return result;
    if (direction == CONMON_CHANNEL_DIRECTION_TX) {
        // After transmit metering has been switched off a list may still be on its way; taking it
        // would fill the table again.
        if (!client->tx_metering_enabled)
            return AUD_SUCCESS;
        // The message holds the complete list, so receivers it no longer names must go. This table
        // is internal and its changes are not reported to the owner.
        conmon_client_subscriptions_clear(client->tx_subscriptions);
        const uint16_t size = conmon_client_subscriptions_size(client->tx_subscriptions);
        for (uint16_t i = 0; i < count && i < size; ++i) {
            conmon_client_subscription *record =
                conmon_client_subscriptions_subscription_at_index(client->tx_subscriptions, i);
            // An entry that cannot be read leaves its record cleared, not half filled, and the
            // entries behind it keep their positions.
            if (conmon_ipc_read_subscription_change(message, i, record) != AUD_SUCCESS) {
                conmon_client_subscription_clear(record);
                continue;
            }
            conmon_client_subscription_update_sockaddrs(record);
        }
        return AUD_SUCCESS;
    }
    // Judged by the version in this message and not by the configured one. Version 0x1200 leaves
    // the connection fields untouched, 0x1300 and later set them.
    const bool with_connections = message->head.version > 0x12FF;
    for (uint16_t i = 0; i < count; ++i) {
        conmon_client_subscription scratch;
        if (conmon_ipc_read_subscription_change(message, i, &scratch) != AUD_SUCCESS)
            continue;
        // The key borrows the device name from scratch, so it is good for this round of the loop
        // and no longer.
        const conmon_client_subscription_rx_key key = {scratch.channel_type, scratch.device_name, 0};
        conmon_client_subscription *record =
            conmon_client_subscriptions_get_rx_subscription(client->rx_subscriptions, &key);
        bool any = false;
        if (!record) {
            // A subscription not seen before gets a record here, and counts as changed even if the
            // setters below find nothing new. When no record can be added the merge ends, and what
            // was merged so far stays.
            result = conmon_client_subscriptions_add_rx_subscription(client->rx_subscriptions, &key, scratch.rxstatus,
                                                                     &record);
            if (result != AUD_SUCCESS)
                return result;
            any = true;
        }
        const bool has_id = scratch.valid & CONMON_SUBSCRIPTION_VALID_INSTANCE_ID;
        const bool has_addresses = scratch.valid & CONMON_SUBSCRIPTION_VALID_ADDRESSES;
        // The |= matters: its right side is evaluated even when any is already true. With || the
        // first change would skip the remaining setters and leave the record partly old. A missing
        // id or address is passed as null instead of being skipped, so the record follows what the
        // server last said.
        any |= conmon_client_subscription_set_instance_id(record, has_id ? &scratch.instance_id : nullptr) != 0;
        any |= conmon_client_subscription_set_addresses(record, has_addresses ? &scratch.addresses : nullptr) != 0;
        any |= conmon_client_subscription_set_status(record, scratch.rxstatus) != 0;
        if (with_connections) {
            any |= conmon_client_subscription_set_connections_available(record, scratch.connections_available) != 0;
            any |= conmon_client_subscription_set_connections_active(record, scratch.connections_active) != 0;
        }
        // Comes after the addresses are set, as the socket addresses are brought up to date from
        // the record.
        conmon_client_subscription_update_sockaddrs(record);
        if (any)
            changed->append(record);
    }
    return AUD_SUCCESS;
}

// The owner is not called for a message that changed nothing. The entries point at the client's
// own records, so an owner that needs them later copies what it wants.
void report_subscriptions(conmon_client *client, const ChangedList &changed)
{
    if (changed.count && client->subscriptions_changed)
        client->subscriptions_changed(client, changed.count, changed.entries);
}

// ---- messages from the server ----

void dispatch_channel_message(conmon_client *client, uint16_t channel_type, uint16_t origin,
                              const conmon_message_head *head, const conmon_message_body_t *body)
{
    // Both values come straight from a message and index an array, so they are bounded before use.
    if (channel_type >= CONMON_NUM_CHANNELS || origin > CONMON_CLIENT_ORIGIN_REMOTE)
        return;
    const conmon_client_message_callbacks_t &stored = client->message_callbacks[channel_type][origin];
    // For the control channel a control callback takes precedence; without one a monitoring
    // callback stored for that origin is used. Control callbacks are registered for the remote
    // origin, so a local control message takes the second way.
    if (channel_type == CONMON_CHANNEL_TYPE_CONTROL && stored.control)
        stored.control(client, head, body);
    else if (stored.message)
        stored.message(client, channel_type, origin, head, body);
}

void handle_event(conmon_client *client, const conmon_ipc_message_t *message)
{
    // Set while the owner's callbacks may run and cleared at the single end of the function. The
    // cases therefore leave by break; a return would leave the mark set.
    client->in_event = 1;
    const uint8_t *data = message->data;
    switch (message->head.opcode) {
    case CONMON_IPC_OPCODE_NETWORKS_CHANGED: {
        conmon_networks_t networks;
        if (conmon_ipc_read_networks_changed(message, &networks) != AUD_SUCCESS)
            break;
        // The server may repeat its networks. An identical record ends here, so the channels and
        // the owner are not disturbed for nothing.
        if (memcmp(&networks, &client->networks, sizeof networks) == 0)
            break;
        // Stored before the lookup because lookup_interfaces reads the client's record and not a
        // parameter.
        client->networks = networks;
        const aud_error_t result = lookup_interfaces(client);
        if (result != AUD_SUCCESS) {
            char text[AUD_ERROR_MESSAGE_SIZE];
            aud_log(log_of(client), AUD_LOGLEVEL_WARNING, "%s: Error initialising interfaces: %s\n",
                    "conmon_client_handle_event_message", error_text(result, text));
        } else {
            // The channels are told once their interfaces are known. If the lookup failed they
            // keep what they had, but the owner still hears of the new networks below.
            conmon_channels_on_address_change(client->channels);
        }
        if (client->networks_changed)
            client->networks_changed(client);
        break;
    }
    case CONMON_IPC_OPCODE_DANTE_DEVICE_NAME_CHANGED: {
        char name[CONMON_NAME_LENGTH];
        // The length is capped one below the field size, so there is room for the terminator even
        // if the sender filled the whole field.
        const size_t length = strnlen(reinterpret_cast<const char *>(data + CONMON_IPC_HEAD_SIZE), CONMON_NAME_LENGTH - 1);
        memcpy(name, data + CONMON_IPC_HEAD_SIZE, length);
        name[length] = 0;
        // A name already known, for instance from the answer to this client's own rename request,
        // does not reach the callback.
        if (strncmp(name, client->dante_device_name, CONMON_NAME_LENGTH) == 0)
            break;
        memcpy(client->dante_device_name, name, sizeof name);
        if (client->dante_device_name_changed)
            client->dante_device_name_changed(client);
        break;
    }
    case CONMON_IPC_OPCODE_DNS_DOMAIN_NAME_CHANGED: {
        char name[CONMON_DOMAIN_NAME_LENGTH];
        const size_t length =
            strnlen(reinterpret_cast<const char *>(data + CONMON_IPC_HEAD_SIZE), CONMON_DOMAIN_NAME_LENGTH - 1);
        memcpy(name, data + CONMON_IPC_HEAD_SIZE, length);
        name[length] = 0;
        // As with the device name, a repeated value ends here without a call.
        if (strncmp(name, client->dns_domain_name, CONMON_DOMAIN_NAME_LENGTH) == 0)
            break;
        memcpy(client->dns_domain_name, name, sizeof name);
        if (client->dns_domain_name_changed)
            client->dns_domain_name_changed(client);
        break;
    }
    case CONMON_IPC_OPCODE_SUBSCRIPTIONS_CHANGED: {
        ChangedList changed;
        // The result is not used: changes merged before a failure are in the list and are reported
        // all the same.
        merge_subscriptions(client, message, &changed);
        report_subscriptions(client, changed);
        break;
    }
    case CONMON_IPC_OPCODE_CHANNEL_MESSAGE: {
        uint16_t channel_type;
        uint16_t origin;
        // Copied out bytewise because a position in the byte buffer need not be aligned for a
        // 16-bit read. These IPC fields are taken in host order, unlike the fields of the channel
        // message's own head, which are big-endian.
        memcpy(&channel_type, data + 10, sizeof channel_type);
        memcpy(&origin, data + 12, sizeof origin);
        // Head and body point into receive_buffer. They last for the callback, which must copy
        // what it keeps and must not process the client again, since that would read a new
        // datagram over them.
        dispatch_channel_message(client, channel_type, origin,
                                 reinterpret_cast<const conmon_message_head *>(data + CONMON_IPC_CHANNEL_MESSAGE_HEAD),
                                 reinterpret_cast<const conmon_message_body_t *>(
                                     data + CONMON_IPC_CHANNEL_MESSAGE_HEAD + CONMON_MESSAGE_HEAD_SIZE));
        break;
    }
    case CONMON_IPC_OPCODE_NAMED_CHANNEL_MESSAGE: {
        uint16_t channel_type;
        uint16_t origin;
        memcpy(&channel_type, data + 10, sizeof channel_type);
        memcpy(&origin, data + 12, sizeof origin);
        const auto *head = reinterpret_cast<const conmon_message_head *>(data + CONMON_IPC_NAMED_CHANNEL_MESSAGE_HEAD);
        // This message brings the sender's name along. While the callback runs, the record lets
        // conmon_client_device_name_for_instance_id name a sender that is not in the subscription
        // table.
        conmon_client_named_message_t named;
        named.device_name = reinterpret_cast<const char *>(data + CONMON_IPC_NAMED_CHANNEL_MESSAGE_NAME);
        conmon_message_head_get_instance_id(head, &named.source);
        client->current_named_message = &named;
        dispatch_channel_message(client, channel_type, origin, head,
                                 reinterpret_cast<const conmon_message_body_t *>(
                                     data + CONMON_IPC_NAMED_CHANNEL_MESSAGE_HEAD + CONMON_MESSAGE_HEAD_SIZE));
        // Reset at once, because the record is on this function's stack and its name lies in the
        // receive buffer.
        client->current_named_message = nullptr;
        break;
    }
    default:
        break;
    }
    client->in_event = 0;
}

// Handles the answer to the connect request: retries with an older version, takes over the
// server's data, or ends the attempt. restart_timeout comes in true and goes out false when a new
// connect request is on its way, so the attempt keeps its original deadline.
aud_error_t handle_connect_response(conmon_client *client, conmon_client_request *record,
                                    const conmon_ipc_message_t *message, bool *restart_timeout)
{
    const char *func = "conmon_client_handle_connect_response";
    const uint16_t kind = status_kind(message->head.status);
    // An older server rejects the size of the newer request and shows its own version in the
    // answer. The retry cannot repeat itself: after it the configured version is below
    // CONMON_IPC_VERSION_1400 and this condition no longer holds. Later connections start with the
    // lower version too.
    if (kind == CONMON_IPC_STATUS_INVALID_SIZE && client->config.ipc_version >= CONMON_IPC_VERSION_1400
        && message->head.version < CONMON_IPC_VERSION_1400) {
        // An older server: speak its version and its layout.
        client->config.ipc_version = message->head.version;
        // Kept so that the owner's callback moves to the second request and hears the final
        // result. The handle stays good as well, because both requests use the same record.
        conmon_client_response_fn *callback = client->connect_request.callback;
        clear_connect_record(client);
        const aud_error_t result = send_connect_request(client, callback);
        *restart_timeout = result != AUD_SUCCESS;
        return result;
    }
    if (kind == CONMON_IPC_STATUS_RESPONSE) {
        // Connect requests go out on the connect record, so a match with a table record is not an
        // answer to one. Its content must not replace the server data.
        if (!is_connect_record(client, record)) {
            aud_log(log_of(client), AUD_LOGLEVEL_NOTICE, "%s: connection handle mismatch, ignoring message!\n", func);
            return AUD_SUCCESS;
        }
        // Done before the state changes and before callbacks run, so the owner finds name, version
        // and networks complete once it hears of the connection.
        conmon_ipc_read_connect_response(message, &client->server_flags, &client->server_version,
                                         &client->server_version_build, client->dante_device_name,
                                         client->dns_domain_name, &client->instance_id, &client->networks);
        conmon_channels_set_instance_id(client->channels, &client->instance_id);
        char text[AUD_ERROR_MESSAGE_SIZE];
        // The order is identity, interfaces, channels: the channels were created over the
        // interfaces array and need it filled before they open their sockets. A failure here is
        // logged and the connection still completes, without working channels.
        aud_error_t result = lookup_interfaces(client);
        if (result != AUD_SUCCESS) {
            aud_log(log_of(client), AUD_LOGLEVEL_WARNING, "%s: Error initialising interfaces: %s\n", func,
                    error_text(result, text));
        } else {
            result = conmon_channels_initialise(client->channels);
            if (result != AUD_SUCCESS)
                aud_log(log_of(client), AUD_LOGLEVEL_WARNING, "%s: Error initialising channel sockets: %s\n", func,
                        error_text(result, text));
            conmon_channels_on_address_change(client->channels);
        }
    }
    // Carries the server's verdict to the connect callback. Trouble with interfaces or channels
    // above does not change it.
    const aud_error_t result = mapped(message->head.status);
    // The two kinds of client differ in order. Here the record is cleared first, so that it is
    // free when CONNECTED arms the keepalive or the owner's state callback runs.
    if (client->auto_connect) {
        complete_connect(client, result, true);
        if (kind == CONMON_IPC_STATUS_RESPONSE) {
            to_state_inner(client, CONMON_CLIENT_CONNECTED, true, func, "auto-connection completed");
        } else {
            // A refused attempt closes its socket, so the next attempt can open one.
            close_connection_socket(client, true);
            to_state_inner(client, CONMON_CLIENT_RECONNECT_PENDING, true, func, "auto-connection failed");
        }
    } else {
        // The state changes before the connect callback, so the callback can already read the
        // server's data, which the lookups give out in CONNECTED alone. After a refusal the client
        // stays in CONNECTING with its socket open; the owner disconnects before it connects
        // again.
        if (kind == CONMON_IPC_STATUS_RESPONSE)
            to_state_inner(client, CONMON_CLIENT_CONNECTED, true, func, "manual connection completed");
        complete_connect(client, result, true);
    }
    return AUD_SUCCESS;
}

// Takes one datagram from receive_buffer to its effect. Events go to handle_event. Responses are
// matched by sequence number and then by opcode, their data is stored, and the request is
// completed. A valid message restarts the connection time-out, except when a connect request has
// just been sent again.
aud_error_t process_message(conmon_client *client, size_t length)
{
    const char *func = "conmon_client_process_message";
    const conmon_ipc_message_t *message = &client->receive_buffer;
    // A malformed datagram is logged and dropped with success, so the owner's loop goes on. It
    // does not restart the time-out, as it is no evidence of a working server.
    const uint16_t invalid = conmon_ipc_validate(message, length);
    if (invalid) {
        const char *text = conmon_ipc_status_to_string(invalid);
        aud_log(log_of(client), AUD_LOGLEVEL_ERROR, "%s: Error validating: %s!\n", func, text ? text : "?");
        return AUD_SUCCESS;
    }
    const conmon_ipc_head head = message->head;
    if (status_kind(head.status) == CONMON_IPC_STATUS_EVENT) {
        handle_event(client, message);
        // Comes after the event's callbacks. If one of them disconnected the client, auto_connect
        // is off and this does nothing.
        update_connection_timeout(client);
        return AUD_SUCCESS;
    }
    conmon_client_request *record = nullptr;
    // in_use must be tested along with the number, because a freed table record keeps its old
    // sequence number.
    if (client->connect_request.in_use && client->connect_request.seqnum == head.seqnum) {
        record = &client->connect_request;
    } else if (client->requests) {
        for (uint32_t i = 0; i < client->request_limit; ++i) {
            if (client->requests[i].in_use && client->requests[i].seqnum == head.seqnum) {
                record = &client->requests[i];
                break;
            }
        }
    }
    // Ordinary for a request that was cancelled, for a keepalive replaced by a later one, or for a
    // fire-and-forget request the server answered anyway. It still shows that the server is alive.
    if (!record) {
        aud_log(log_of(client), AUD_LOGLEVEL_INFO, "%s: Unhandled response seqnum=0x%04x opcode=0x%04x\n", func,
                unsigned(head.seqnum), unsigned(head.opcode));
        update_connection_timeout(client);
        return AUD_SUCCESS;
    }
    // The number fits but the answer is for another operation. The request is ended with
    // INVALIDDATA, because otherwise it would hold its record until the connection ends.
    if (head.opcode != record->opcode) {
        aud_log(log_of(client), AUD_LOGLEVEL_ERROR, "%s: Response seqnum=0x%04x has opcode 0x%04x, expected 0x%04x\n",
                func, unsigned(head.seqnum), unsigned(head.opcode), unsigned(record->opcode));
        complete(client, record, AUD_ERR_INVALIDDATA);
        update_connection_timeout(client);
        return AUD_SUCCESS;
    }
    aud_error_t result = AUD_SUCCESS;
    const bool ok = status_kind(head.status) == CONMON_IPC_STATUS_RESPONSE;
    switch (head.opcode) {
    case CONMON_IPC_OPCODE_CONNECT: {
        bool restart = true;
        result = handle_connect_response(client, record, message, &restart);
        // The connect request went out again, so the attempt is still running and the time-out
        // armed for it must not be extended.
        if (!restart)
            return result;
        break;
    }
    case CONMON_IPC_OPCODE_SET_DANTE_DEVICE_NAME:
        // The server's answer carries the name now in force, which is stored before the callback
        // so that the callback can read it. dante_device_name_changed is not called for it.
        if (ok) {
            const size_t name_length =
                strnlen(reinterpret_cast<const char *>(message->data + CONMON_IPC_HEAD_SIZE), CONMON_NAME_LENGTH - 1);
            memset(client->dante_device_name, 0, sizeof client->dante_device_name);
            memcpy(client->dante_device_name, message->data + CONMON_IPC_HEAD_SIZE, name_length);
        }
        complete(client, record, mapped(head.status));
        break;
    case CONMON_IPC_OPCODE_SUBSCRIBE:
        // A response of just the head has no subscription entries to merge. With entries, the
        // table is updated first, then the request's callback runs, and the general subscriptions
        // callback last.
        if (ok && head.size > CONMON_IPC_HEAD_SIZE) {
            ChangedList changed;
            merge_subscriptions(client, message, &changed);
            complete(client, record, AUD_SUCCESS);
            report_subscriptions(client, changed);
        } else {
            complete(client, record, mapped(head.status));
        }
        break;
    case CONMON_IPC_OPCODE_ENABLE_TX_METERING:
        // Metering counts as enabled from the server's consent, and from then on TX lists are
        // accepted. Switching off works the other way round and takes effect when the request is
        // sent.
        if (ok)
            client->tx_metering_enabled = 1;
        complete(client, record, mapped(head.status));
        break;
    case CONMON_IPC_OPCODE_NULL:
        // A keepalive and a conmon_client_send_noop request have the same opcode. The record tells
        // them apart: the first just clears, the second has an owner to answer.
        if (is_connect_record(client, record)) {
            clear_connect_record(client);
            break;
        }
        complete(client, record, mapped(head.status));
        break;
    default:
        // Other requests carry no data back, and their status alone becomes the result.
        if (!is_connect_record(client, record))
            complete(client, record, mapped(head.status));
        break;
    }
    update_connection_timeout(client);
    return result;
}

// The event loop's way into the client. A readable socket leads to one ordinary processing pass,
// which also serves the channels.
void handle_socket_event(aud_error_t cause, aud_socket_t socket, int kind, void *user)
{
    auto *client = static_cast<conmon_client *>(user);
    if (!client || cause != AUD_SUCCESS)
        return;
    if (kind != AUD_SOCKET_EVENT_READ) {
        aud_log(log_of(client), AUD_LOGLEVEL_WARNING, "%s: unhandled event type %u for socket %d\n",
                "conmon_client_socket_event", unsigned(kind), socket);
        return;
    }
    conmon_client_process(client);
}

// Messages on the client's own channels.
void conmon_client_handle_message(conmon_channel *channel, const conmon_message_t *message, void *context)
{
    // Receives what arrives on the client's own sockets, where the server takes no part and so
    // gives no origin. The origin is worked out here, and the message goes to the callback stored
    // by conmon_client_register_monitoring_messages.
    auto *client = static_cast<conmon_client *>(context);
    if (!client)
        return;
    dante_instance_id_t source;
    conmon_message_head_get_instance_id(&message->head, &source);
    // A message is local when its sender has this client's instance id. The whole id is compared,
    // so another process on the same device counts as remote.
    const uint16_t origin = memcmp(&source, &client->instance_id, sizeof source) == 0
                                ? uint16_t(CONMON_CLIENT_ORIGIN_LOCAL)
                                : uint16_t(CONMON_CLIENT_ORIGIN_REMOTE);
    const uint16_t channel_type = conmon_channel_get_channel_type(channel);
    if (channel_type >= CONMON_NUM_CHANNELS)
        return;
    const conmon_client_message_callbacks_t &stored = client->message_callbacks[channel_type][origin];
    if (stored.message)
        stored.message(client, channel_type, origin, &message->head, &message->body);
}

// Creation of a channel the client serves itself; a failure is returned.
aud_error_t initialise_own_channel(conmon_client *client, uint16_t channel_type)
{
    // Sets up one channel by its kind: metering by unicast, serial and vendor broadcast by
    // multicast. Packet limit and callback are set after the channel initialised, so a failed one
    // is never connected to the client.
    conmon_channel *channel = conmon_channels_get_channel(client->channels, channel_type);
    if (!channel)
        return AUD_ERR_NOMEMORY;
    aud_error_t result = AUD_SUCCESS;
    if (channel_type == CONMON_CHANNEL_TYPE_METERING) {
        // Metering goes to individual devices, so this channel is given both tables: the receivers
        // this client sends to and the subscriptions it receives from.
        result = conmon_channel_initialise_remote_unicast(channel, client->config.metering_channel_port,
                                                          client->tx_subscriptions, client->rx_subscriptions);
    } else if (channel_type == CONMON_CHANNEL_TYPE_SERIAL) {
        uint32_t group;
        // Copying the bytes keeps the address in network order on little-endian and big-endian
        // machines alike; a number written in code would need converting.
        memcpy(&group, kSerialGroup, sizeof group);
        result = conmon_channel_initialise_remote_multicast(channel, kSerialPort, group);
    } else {
        // The group comes from the configuration. conmon_client_new_config calls this for such a
        // channel after checking that the address is multicast.
        result = conmon_channel_initialise_remote_multicast(channel, kVendorBroadcastPort,
                                                            client->config.vendor_broadcast_address);
    }
    if (result != AUD_SUCCESS)
        return result;
    conmon_channel_set_max_packets_per_process(channel, client->config.packets_per_process[channel_type]);
    conmon_channel_set_message_callback(channel, conmon_client_handle_message, client);
    return AUD_SUCCESS;
}

// Releases a client, including one that conmon_client_new_config could not finish, whose missing
// parts are still null from calloc. It does not close the connection; conmon_client_delete
// disconnects first.
void free_client(conmon_client *client)
{
    // The timers go first because they hold the client as their user pointer and must not fire
    // once its parts are gone.
    if (client->keepalive_timer)
        aud_timer_event_remove(client->keepalive_timer);
    if (client->connection_timeout_timer)
        aud_timer_event_remove(client->connection_timeout_timer);
    free(client->requests);
    conmon_client_subscriptions_delete(client->rx_subscriptions);
    conmon_client_subscriptions_delete(client->tx_subscriptions);
    conmon_channels_delete(client->channels);
    free(client);
}

// A null device name makes it a request for the whole channel type, as the global operations use
// it. The sequence number is left 0 for send_ipc to fill in.
aud_error_t write_subscription_request(conmon_client *client, bool subscribe, uint16_t channel_type,
                                       const char *device_name, uint16_t port)
{
    return subscribe ? conmon_ipc_write_subscribe_request(send_buffer(client), client->config.ipc_version, 0,
                                                          channel_type, device_name, port)
                     : conmon_ipc_write_unsubscribe_request(send_buffer(client), client->config.ipc_version, 0,
                                                            channel_type, device_name, port);
}

// The port on which the client's own metering socket receives, which the server passes on or uses
// for this client's metering. Without a metering channel it is 0.
uint16_t metering_port(const conmon_client *client)
{
    conmon_channel *channel = conmon_channels_get_channel(client->channels, CONMON_CHANNEL_TYPE_METERING);
    return channel ? conmon_channel_get_unicast_port(channel) : 0;
}

// The length checks of control and monitoring messages.
aud_error_t check_body(conmon_client *client, const char *func, const conmon_vendor_id_t *vendor_id,
                       const conmon_message_body_t *body, uint16_t body_length, int channel_type)
{
    // The upper bound also protects the copy into channel_message in
    // conmon_client_send_monitoring_message. A null body is accepted when the length is 0.
    if (body_length > CONMON_MESSAGE_MAX_BODY_SIZE || (body_length && !body))
        return AUD_ERR_INVALIDPARAMETER;
    // Bodies under this vendor id begin with a head of their own, so a shorter one cannot be valid
    // and gets MSGSIZE. Other vendors' bodies, and messages without a vendor id, are not judged.
    if (vendor_id && memcmp(vendor_id, CONMON_VENDOR_ID_AUDINATE, sizeof *vendor_id) == 0
        && body_length < CONMON_AUDINATE_HEAD_SIZE) {
        // A negative channel type marks a control message and just selects the wording of the log
        // line.
        if (channel_type < 0)
            aud_log(log_of(client), AUD_LOGLEVEL_ERROR, "%s: message (body) size too small %u\n", func,
                    unsigned(body_length));
        else
            aud_log(log_of(client), AUD_LOGLEVEL_ERROR, "%s: message (body) size too small %u channel type %d\n",
                    func, unsigned(body_length), channel_type);
        return AUD_ERR_MSGSIZE;
    }
    return AUD_SUCCESS;
}

} // namespace

// ---- life ----

aud_error_t conmon_client_new_config(aud_env_t *env, const conmon_client_config *config, conmon_client **out)
{
    if (!env || !config || !out)
        return AUD_ERR_INVALIDPARAMETER;
    // The zeroed memory is a valid start: NO_CONNECTION is 0, no clock is armed, no record is in
    // use, and free_client can tell what has not been created yet.
    auto *client = static_cast<conmon_client *>(calloc(1, sizeof(conmon_client)));
    if (!client)
        return AUD_ERR_NOMEMORY;
    client->env = env;
    client->config = *config;
    // The configuration is copied whole, so the terminator is set here in case the given name
    // fills its field.
    client->config.client_name[CONMON_NAME_LENGTH - 1] = 0;
    // Must be set explicitly, because the 0 left by calloc is a valid descriptor and would look
    // like an open connection.
    client->socket = AUD_SOCKET_INVALID;
    client->request_limit = CONMON_CLIENT_DEFAULT_REQUEST_LIMIT;
    client->rx_subscriptions = conmon_client_subscriptions_new(CONMON_CLIENT_MAX_SUBSCRIPTIONS);
    // Not attempted when the first table failed, so the single test below covers both.
    client->tx_subscriptions = client->rx_subscriptions
                                   ? conmon_client_subscriptions_new(CONMON_CLIENT_MAX_SUBSCRIPTIONS)
                                   : nullptr;
    if (!client->tx_subscriptions) {
        free_client(client);
        return AUD_ERR_NOMEMORY;
    }
    // Keeps those enabled types that the client serves itself. Enable bits of 0x13, for example,
    // leave 0x02; the others travel through the server.
    const uint32_t own = config->channel_enable_bits & kOwnChannelBits;
    // The channels get the client's own interfaces and networks by address, which is why
    // connecting fills those in before the channels are initialised.
    client->channels = conmon_channels_new(env, client->interfaces, &client->networks, own, AUD_FALSE);
    if (!client->channels) {
        free_client(client);
        return AUD_ERR_NOMEMORY;
    }
    conmon_channels_set_instance_id(client->channels, &client->instance_id);
    if (own & (1u << CONMON_CHANNEL_TYPE_METERING)) {
        const aud_error_t result = initialise_own_channel(client, CONMON_CHANNEL_TYPE_METERING);
        if (result != AUD_SUCCESS) {
            // By configuration a failed metering channel may be tolerated, for instance when its
            // port is taken. The serial and vendor broadcast channels have no such setting, and
            // their failure ends the creation.
            if (!config->allow_metering_channel_failure) {
                free_client(client);
                return result;
            }
            // The client goes on without a metering channel.
            conmon_channel_delete(client->channels->channels[CONMON_CHANNEL_TYPE_METERING]);
            // Cleared so that nothing later, free_client included, finds a pointer to the deleted
            // channel.
            client->channels->channels[CONMON_CHANNEL_TYPE_METERING] = nullptr;
        }
    }
    if (own & (1u << CONMON_CHANNEL_TYPE_SERIAL)) {
        const aud_error_t result = initialise_own_channel(client, CONMON_CHANNEL_TYPE_SERIAL);
        if (result != AUD_SUCCESS) {
            free_client(client);
            return result;
        }
    }
    // Without a multicast address in the configuration the channel is left uninitialised and the
    // client is created all the same.
    if ((own & (1u << CONMON_CHANNEL_TYPE_VENDOR_BROADCAST))
        && aud_inaddr_is_multicast(config->vendor_broadcast_address)) {
        const aud_error_t result = initialise_own_channel(client, CONMON_CHANNEL_TYPE_VENDOR_BROADCAST);
        if (result != AUD_SUCCESS) {
            free_client(client);
            return result;
        }
    }
    // Timers exist just for clients with an event loop. They are allocated here and armed later by
    // to_state_inner.
    if (loop_of(client)) {
        aud_error_t result =
            aud_event_loop_timer_alloc(loop_of(client), keepalive_timer_event, client, &client->keepalive_timer);
        if (result == AUD_SUCCESS)
            result = aud_event_loop_timer_alloc(loop_of(client), timeout_timer_event, client,
                                                &client->connection_timeout_timer);
        if (result != AUD_SUCCESS) {
            free_client(client);
            return result;
        }
        aud_timer_event_set_tag(client->keepalive_timer, "conmon_client_new_config", "keepalive send");
        aud_timer_event_set_tag(client->connection_timeout_timer, "conmon_client_new_config", "connection timeout");
    }
    *out = client;
    return AUD_SUCCESS;
}

aud_error_t conmon_client_new(aud_env_t *env, conmon_client **client, const char *client_name)
{
    conmon_client_config config;
    conmon_client_config_init_defaults(&config, client_name);
    return conmon_client_new_config(env, &config, client);
}

aud_error_t conmon_client_new_extended(aud_env_t *env, const char *client_name, const aud_sockaddr_t *server,
                                       uint16_t ipc_version, conmon_client **client)
{
    // Starts from the defaults and then overrides them. The IPC version is set in every call,
    // while a null server keeps the default address.
    conmon_client_config config;
    conmon_client_config_init_defaults(&config, client_name);
    if (server)
        conmon_client_config_set_server_address(&config, server);
    conmon_client_config_set_ipc_version(&config, ipc_version);
    return conmon_client_new_config(env, &config, client);
}

aud_error_t conmon_client_delete(conmon_client *client)
{
    if (!client)
        return AUD_ERR_INVALIDPARAMETER;
    // Sends the disconnect notice if a socket is open and closes it. No callback runs, so the
    // owner's objects behind the callbacks may already be on their way out.
    conmon_client_disconnect(client);
    free_client(client);
    return AUD_SUCCESS;
}

aud_error_t conmon_client_connect(conmon_client *client, conmon_client_response_fn *callback,
                                  conmon_client_request_id_t *request_id)
{
    const char *func = "conmon_client_connect";
    if (!client)
        return AUD_ERR_INVALIDPARAMETER;
    // An auto-connecting client manages its own attempts on the same socket and connect record, so
    // a connect by hand would collide with them.
    if (client->auto_connect) {
        aud_log(log_of(client), AUD_LOGLEVEL_WARNING, "%s: Invalid state auto-reconnect enabled\n", func);
        return AUD_ERR_INVALIDSTATE;
    }
    if (client->state != CONMON_CLIENT_NO_CONNECTION) {
        aud_log(log_of(client), AUD_LOGLEVEL_WARNING, "%s: Invalid state (Already connecting / connected)\n", func);
        return AUD_ERR_INVALIDSTATE;
    }
    // The callback cannot run before this returns, since the response is read in a later pass. The
    // owner therefore has its handle in time, and picks up the new socket without a
    // sockets_changed call.
    const aud_error_t result = connect_internal(client, callback, false);
    if (result == AUD_SUCCESS && request_id)
        *request_id = &client->connect_request;
    return result;
}

aud_error_t conmon_client_auto_connect(conmon_client *client)
{
    if (!client)
        return AUD_ERR_INVALIDPARAMETER;
    // Calling this twice is harmless, whatever state the first call has reached.
    if (client->auto_connect)
        return AUD_SUCCESS;
    if (client->state != CONMON_CLIENT_NO_CONNECTION)
        return AUD_ERR_INVALIDSTATE;
    // Set before the attempt because everything below depends on it: the connect request announces
    // a keepalive time-out, and to_state_inner arms the clocks.
    client->auto_connect = 1;
    // A failed first attempt is not reported as an error. The client goes to RECONNECT_PENDING and
    // tries again after 5 seconds, as it would after losing a connection.
    if (connect_internal(client, nullptr, false) != AUD_SUCCESS)
        to_state_inner(client, CONMON_CLIENT_RECONNECT_PENDING, false, "conmon_client_auto_connect",
                       "Connection attempt failed");
    return AUD_SUCCESS;
}

aud_error_t conmon_client_disconnect(conmon_client *client)
{
    if (!client)
        return AUD_ERR_INVALIDPARAMETER;
    aud_log(log_of(client), AUD_LOGLEVEL_INFO, "%s: disconnecting\n", __func__);
    // With notify false the state, socket and connect callbacks are not called: the owner asked
    // for this and knows.
    disconnect_helper(client, true, AUD_SUCCESS, false);
    if (client->auto_connect) {
        // The helper has left an auto-connecting client in RECONNECT_PENDING with its clock armed.
        // This step disarms it and must come before auto_connect is cleared, because
        // to_state_inner leaves the clocks alone for a client connected by hand.
        to_state_inner(client, CONMON_CLIENT_NO_CONNECTION, false, __func__, "disabling auto-connection");
        client->auto_connect = 0;
    }
    return AUD_SUCCESS;
}

conmon_client_state_t conmon_client_state(const conmon_client *client)
{
    return client ? static_cast<conmon_client_state_t>(client->state) : CONMON_CLIENT_NO_CONNECTION;
}

const char *conmon_client_get_client_name(const conmon_client *client)
{
    return client ? client->config.client_name : nullptr;
}

void conmon_client_set_context(conmon_client *client, void *context)
{
    if (client)
        client->context = context;
}

void *conmon_client_context(const conmon_client *client)
{
    return client ? client->context : nullptr;
}

void conmon_client_set_sockets_changed_callback(conmon_client *client, conmon_client_event_fn *callback)
{
    // The callbacks set by this group of functions survive a disconnect, unlike the message
    // callbacks, and null removes one.
    if (client)
        client->sockets_changed = callback;
}

void conmon_client_set_connection_state_changed_callback(conmon_client *client, conmon_client_event_fn *callback)
{
    if (client)
        client->connection_state_changed = callback;
}

void conmon_client_set_networks_changed_callback(conmon_client *client, conmon_client_event_fn *callback)
{
    if (client)
        client->networks_changed = callback;
}

void conmon_client_set_dante_device_name_changed_callback(conmon_client *client, conmon_client_event_fn *callback)
{
    if (client)
        client->dante_device_name_changed = callback;
}

void conmon_client_set_dns_domain_name_changed_callback(conmon_client *client, conmon_client_event_fn *callback)
{
    if (client)
        client->dns_domain_name_changed = callback;
}

void conmon_client_set_subscriptions_changed_callback(conmon_client *client,
                                                      conmon_client_subscriptions_changed_fn *callback)
{
    if (client)
        client->subscriptions_changed = callback;
}

aud_error_t conmon_client_set_server_port(conmon_client *client, uint16_t port)
{
    if (!client)
        return AUD_ERR_INVALIDPARAMETER;
    // The address is read when the socket is connected, so a change during a connection or a
    // pending reconnect is refused.
    if (client->state != CONMON_CLIENT_NO_CONNECTION)
        return AUD_ERR_INVALIDSTATE;
    return aud_sockaddr_set_port(&client->config.server_address, port);
}

uint32_t conmon_client_request_limit(const conmon_client *client)
{
    return client ? client->request_limit : 0;
}

uint32_t conmon_client_set_request_limit(conmon_client *client, uint32_t limit)
{
    if (!client)
        return 0;
    // Once the table is allocated, its size must agree with request_limit, which bounds the loops
    // and address checks over it. The limit then stays, and the caller sees the value in force in
    // the return value.
    if (!client->requests && limit)
        client->request_limit = limit;
    return client->request_limit;
}

uint32_t conmon_client_requests_pending(const conmon_client *client)
{
    // Counts table records in use. The connect request, keepalives and fire-and-forget requests
    // are not in it.
    return client ? client->requests_pending : 0;
}

void *conmon_client_request_get_context(const conmon_client *client, conmon_client_request_id_t request_id)
{
    if (!client)
        return nullptr;
    // The cast is needed because record_of hands out a writable record for its other callers;
    // nothing is written here.
    const conmon_client_request *record = record_of(const_cast<conmon_client *>(client), request_id);
    return record ? record->context : nullptr;
}

void conmon_client_request_set_context(conmon_client *client, conmon_client_request_id_t request_id, void *context)
{
    if (!client)
        return;
    // A handle names a record and not one particular request. After its response the same record
    // can serve another request, so the owner sets a context while the request is outstanding and
    // drops the handle afterwards.
    if (conmon_client_request *record = record_of(client, request_id))
        record->context = context;
}

void conmon_client_request_cancel(conmon_client *client, conmon_client_request_id_t request_id)
{
    if (!client)
        return;
    conmon_client_request *record = record_of(client, request_id);
    // A request that has already completed has nothing left to cancel.
    if (!record || !record->in_use)
        return;
    if (is_connect_record(client, record)) {
        // Here the connect record belongs to the automatic attempts and keepalives, so the owner
        // cannot cancel it.
        if (client->auto_connect)
            return;
        // Cancelling the connect abandons the connection; no callback is called.
        clear_connect_record(client);
        disconnect_helper(client, true, AUD_SUCCESS, false);
        return;
    }
    // The server is not told and may still carry out the request. Its late response finds no
    // record and is logged as unhandled.
    cc_free_handle(client, record);
}

aud_socket_t conmon_client_get_socket(const conmon_client *client)
{
    return client ? client->socket : AUD_SOCKET_INVALID;
}

aud_error_t conmon_client_get_sockets(conmon_client *client, dante_sockets_t *sockets)
{
    // Adds to the caller's set and does not empty it first, so several clients can share one set.
    // The caller clears it before the first of them.
    if (!client || !sockets)
        return AUD_ERR_INVALIDPARAMETER;
    if (aud_socket_is_valid(client->socket)) {
        // A descriptor select cannot watch never enters the set.
        if (client->socket < FD_SETSIZE) {
            FD_SET(client->socket, &sockets->read_fds);
            // select wants the highest descriptor plus one: descriptor 7 raises n to 8, unless
            // another socket has already raised it further.
            if (client->socket + 1 > sockets->n)
                sockets->n = client->socket + 1;
        }
    } else if (!client->auto_connect) {
        // A client without a socket has nothing to wait for, unless it is auto-connecting: then it
        // is between attempts and goes on to the channels.
        return AUD_ERR_INVALIDSTATE;
    }
    return conmon_channels_get_sockets(client->channels, sockets);
}

aud_error_t conmon_client_process(conmon_client *client)
{
    // Passing no socket set is fine, because conmon_client_process_sockets does not look at it.
    return conmon_client_process_sockets(client, nullptr, nullptr);
}

// The owner's regular call: read one datagram, serve the channels, then look at the clocks. The
// socket set is not used; a read is tried in each pass on the non-blocking socket. An owner
// without an event loop must therefore also call this when nothing is readable, by the time given
// in next_action, or due keepalives and reconnects wait.
aud_error_t conmon_client_process_sockets(conmon_client *client, const dante_sockets_t *, aud_utime_t *next_action)
{
    const char *func = "conmon_client_process_sockets";
    if (!client)
        return AUD_ERR_INVALIDPARAMETER;
    char text[AUD_ERROR_MESSAGE_SIZE];
    aud_error_t pass = AUD_SUCCESS;
    if (aud_socket_is_valid(client->socket)) {
        // In: the room in the buffer. Out: the bytes received, which process_message checks the
        // message against.
        size_t length = sizeof client->receive_buffer.data;
        const aud_error_t result = aud_socket_recv(client->socket, client->receive_buffer.data, &length);
        // A UDP read reports these when an earlier send found no one listening on the server's
        // port, so the server is not running.
        const bool refused = result == AUD_ERR_CONNREFUSED || result == AUD_ERR_CONNRESET;
        if (result == AUD_SUCCESS) {
            pass = process_message(client, length);
        } else if (result == AUD_ERR_TIMEDOUT) {
            // nothing waiting
        } else if (result == AUD_ERR_INTERRUPTED) {
            // The pass ends here without channels or clocks; the caller can simply call again.
            return result;
        } else if (refused && client->state == CONMON_CLIENT_CONNECTING) {
            aud_log(log_of(client), AUD_LOGLEVEL_INFO,
                    "%s: Got a CONNREFUSED while waiting for a connect response, aborting connect\n", func);
            // No notice is sent, as nobody is there to read it. For a client connected by hand
            // this is where the connect callback hears of the refusal; the pass itself succeeds
            // because the failure has been dealt with.
            disconnect_helper(client, false, result, true);
            return AUD_SUCCESS;
        } else if (refused && client->state == CONMON_CLIENT_CONNECTED && client->auto_connect) {
            // An auto-connecting client drops the connection and starts again after the reconnect
            // pause. One connected by hand takes the branch below instead: the error is returned
            // and its owner decides whether to disconnect.
            complete_connect(client, result, true);
            disconnect_helper(client, false, result, true);
            return AUD_SUCCESS;
        } else {
            aud_log(log_of(client), AUD_LOGLEVEL_ERROR, "%s: Error reading socket %d: %s\n", func, client->socket,
                    error_text(result, text));
            return result;
        }
    }
    // Served even if the message above gave an error, which is kept in pass and returned at the
    // end.
    const aud_error_t channels = conmon_channels_process(client->channels);
    if (channels != AUD_SUCCESS) {
        aud_log(log_of(client), AUD_LOGLEVEL_ERROR, "%s: Error processing channels: %s\n", func,
                error_text(channels, text));
        return channels;
    }
    // With an event loop the timers do this work, and doing it here as well would run each expiry
    // twice.
    if (client->auto_connect && !loop_of(client)) {
        // Read after the datagram was handled, so a response that arrived just in time has already
        // moved the deadline ahead.
        const aud_utime_t current = now();
        if (!is_zero(client->next_connection_timeout)
            && aud_utime_compare(&client->next_connection_timeout, &current) < 0) {
            aud_log(log_of(client), AUD_LOGLEVEL_DEBUG, "%s: time to process connection timeout\n", func);
            // Comes before the keepalive on purpose. If the connection is dropped, to_state_inner
            // zeroes the keepalive time, and the next test does not send on a closed socket.
            process_connection_timeout(client);
        }
        if (!is_zero(client->next_keepalive_time) && aud_utime_compare(&client->next_keepalive_time, &current) < 0) {
            aud_log(log_of(client), AUD_LOGLEVEL_DEBUG, "%s: time to send keepalive\n", func);
            // A successful send sets the next due time through send_ipc, so nothing is rearmed
            // here.
            send_keepalive(client);
        }
    }
    // Asked at the end, when messages and expiries of this pass have set their new due times.
    if (next_action)
        conmon_client_get_next_action_time(client, next_action);
    return pass;
}

aud_error_t conmon_client_get_next_action_time(const conmon_client *client, aud_utime_t *next_action)
{
    if (!client || !next_action)
        return AUD_ERR_INVALIDPARAMETER;
    // Gives the earlier of the two armed clocks. With a keepalive due at 103 and the time-out at
    // 110, the answer is 103; with one of them at zero, the other. A client with an event loop
    // gets zeros because its timers hold the times.
    clear(*next_action);
    if (!client->auto_connect)
        return AUD_SUCCESS;
    const aud_utime_t &keepalive = client->next_keepalive_time;
    const aud_utime_t &timeout = client->next_connection_timeout;
    if (!is_zero(keepalive))
        *next_action = keepalive;
    // The zero test on next_action matters: an unarmed keepalive compares as earlier than a real
    // time and would hide the time-out.
    if (!is_zero(timeout) && (is_zero(*next_action) || aud_utime_compare(&timeout, next_action) < 0))
        *next_action = timeout;
    return AUD_SUCCESS;
}

aud_bool_t conmon_client_is_metering_channel_active(const conmon_client *client)
{
    if (!client)
        return AUD_FALSE;
    return conmon_channel_is_active(conmon_channels_get_channel(client->channels, CONMON_CHANNEL_TYPE_METERING));
}

// ---- requests ----

aud_error_t conmon_client_register_monitoring_messages(conmon_client *client, conmon_client_response_fn *callback,
                                                       conmon_client_request_id_t *request_id,
                                                       uint16_t channel_type, uint16_t origin,
                                                       conmon_client_message_fn *message_callback)
{
    // Stores the callback and, where the server delivers the messages, asks it to start or stop
    // doing so. A null callback unregisters. The entry is lost at a disconnect, so an owner
    // registers again after a reconnect.
    const char *func = "conmon_client_register_monitoring_messages";
    if (!client || channel_type >= CONMON_NUM_CHANNELS || origin > CONMON_CLIENT_ORIGIN_REMOTE)
        return AUD_ERR_INVALIDPARAMETER;
    aud_log(log_of(client), AUD_LOGLEVEL_DEBUG, "%s: starting\n", func);
    if (!channel_enabled(client, channel_type)) {
        aud_log(log_of(client), AUD_LOGLEVEL_WARNING, "%s: not initialised\n", func);
        return AUD_ERR_NOTINITIALISED;
    }
    // Stored before the request is sent, so messages that come ahead of the response are not
    // missed. If the request fails the entry stays. The control entry is cleared, which leaves one
    // kind of callback per place.
    client->message_callbacks[channel_type][origin].message = message_callback;
    client->message_callbacks[channel_type][origin].control = nullptr;
    // These messages arrive on the client's own sockets, so the server has nothing to do. The
    // response callback is not called and the handle is null: success here is the whole answer,
    // and the owner must not wait for more.
    if (channel_type == CONMON_CHANNEL_TYPE_SERIAL || channel_type == CONMON_CHANNEL_TYPE_VENDOR_BROADCAST) {
        if (request_id)
            *request_id = nullptr;
        return finish_request(client, func, AUD_SUCCESS);
    }
    // The metering messages come to the client's own unicast socket, so the request has to name
    // its port. Other types arrive over the connection.
    const uint16_t port = channel_type == CONMON_CHANNEL_TYPE_METERING ? metering_port(client) : 0;
    conmon_ipc_write_register_messages_request(send_buffer(client), client->config.ipc_version, 0,
                                               message_callback ? AUD_TRUE : AUD_FALSE, channel_type, origin, port);
    return finish_request(client, func, issue_request(client, callback, request_id));
}

aud_error_t conmon_client_register_control_messages(conmon_client *client, conmon_client_response_fn *callback,
                                                    conmon_client_request_id_t *request_id,
                                                    conmon_client_control_message_fn *message_callback)
{
    // The counterpart of conmon_client_register_monitoring_messages for the control channel, for
    // messages of remote origin. It replaces a monitoring callback stored in the same place.
    const char *func = "conmon_client_register_control_messages";
    if (!client)
        return AUD_ERR_INVALIDPARAMETER;
    aud_log(log_of(client), AUD_LOGLEVEL_DEBUG, "%s: starting\n", func);
    conmon_client_message_callbacks_t &stored =
        client->message_callbacks[CONMON_CHANNEL_TYPE_CONTROL][CONMON_CLIENT_ORIGIN_REMOTE];
    stored.control = message_callback;
    stored.message = nullptr;
    conmon_ipc_write_register_messages_request(send_buffer(client), client->config.ipc_version, 0,
                                               message_callback ? AUD_TRUE : AUD_FALSE, CONMON_CHANNEL_TYPE_CONTROL,
                                               CONMON_CLIENT_ORIGIN_REMOTE, 0);
    return finish_request(client, func, issue_request(client, callback, request_id));
}

aud_error_t conmon_client_subscribe(conmon_client *client, conmon_client_response_fn *callback,
                                    conmon_client_request_id_t *request_id, uint16_t channel_type,
                                    const char *device_name)
{
    const char *func = "conmon_client_subscribe";
    // An empty name is refused here, so that it does not pass for a request without a device,
    // which has its own operation.
    if (!client || !device_name || !device_name[0])
        return AUD_ERR_INVALIDPARAMETER;
    aud_log(log_of(client), AUD_LOGLEVEL_DEBUG, "%s: starting\n", func);
    if (!channel_enabled(client, channel_type)) {
        aud_log(log_of(client), AUD_LOGLEVEL_WARNING, "%s: not initialised\n", func);
        return AUD_ERR_NOTINITIALISED;
    }
    const uint16_t port = channel_type == CONMON_CHANNEL_TYPE_METERING ? metering_port(client) : 0;
    // No record is made at this point. It appears in the table when the server's response or a
    // later event brings the subscription, and until then conmon_client_get_subscription may find
    // nothing.
    const aud_error_t written = write_subscription_request(client, true, channel_type, device_name, port);
    if (written != AUD_SUCCESS)
        return finish_request(client, func, written);
    return finish_request(client, func, issue_request(client, callback, request_id));
}

aud_error_t conmon_client_unsubscribe(conmon_client *client, conmon_client_response_fn *callback,
                                      conmon_client_request_id_t *request_id, uint16_t channel_type,
                                      const char *device_name)
{
    const char *func = "conmon_client_unsubscribe";
    if (!client || !device_name || !device_name[0])
        return AUD_ERR_INVALIDPARAMETER;
    aud_log(log_of(client), AUD_LOGLEVEL_DEBUG, "%s: starting\n", func);
    if (!channel_enabled(client, channel_type)) {
        aud_log(log_of(client), AUD_LOGLEVEL_WARNING, "%s: not initialised\n", func);
        return AUD_ERR_NOTINITIALISED;
    }
    aud_error_t result = write_subscription_request(client, false, channel_type, device_name, 0);
    if (result == AUD_SUCCESS)
        result = issue_request(client, callback, request_id);
    // The local record goes as soon as the request is sent, without waiting for the response, and
    // is kept if the send failed. Pointers to it from earlier lookups must not be used afterwards.
    if (result == AUD_SUCCESS) {
        const conmon_client_subscription_rx_key key = {channel_type, device_name, 0};
        conmon_client_subscription *record =
            conmon_client_subscriptions_get_rx_subscription_ignore_port(client->rx_subscriptions, &key);
        if (record)
            conmon_client_subscriptions_remove_subscription(client->rx_subscriptions, record);
    }
    return finish_request(client, func, result);
}

aud_error_t conmon_client_subscribe_global(conmon_client *client, conmon_client_response_fn *callback,
                                           conmon_client_request_id_t *request_id, uint16_t channel_type)
{
    const char *func = "conmon_client_subscribe_global";
    if (!client || channel_type >= CONMON_NUM_CHANNELS)
        return AUD_ERR_INVALIDPARAMETER;
    aud_log(log_of(client), AUD_LOGLEVEL_DEBUG, "%s: starting\n", func);
    aud_error_t result = write_subscription_request(client, true, channel_type, nullptr, 0);
    if (result == AUD_SUCCESS)
        result = issue_request(client, callback, request_id);
    // Marks that the request was sent and not that the server agreed; a refusal reaches the owner
    // through the response callback. A disconnect clears the mark.
    if (result == AUD_SUCCESS)
        client->global_subscriptions[channel_type] = 1;
    return finish_request(client, func, result);
}

aud_error_t conmon_client_unsubscribe_global(conmon_client *client, conmon_client_response_fn *callback,
                                             conmon_client_request_id_t *request_id, uint16_t channel_type)
{
    const char *func = "conmon_client_unsubscribe_global";
    if (!client || channel_type >= CONMON_NUM_CHANNELS)
        return AUD_ERR_INVALIDPARAMETER;
    aud_log(log_of(client), AUD_LOGLEVEL_DEBUG, "%s: starting\n", func);
    aud_error_t result = write_subscription_request(client, false, channel_type, nullptr, 0);
    if (result == AUD_SUCCESS)
        result = issue_request(client, callback, request_id);
    // Cleared on sending as well. A failed send leaves the mark, as the subscription then still
    // stands at the server.
    if (result == AUD_SUCCESS)
        client->global_subscriptions[channel_type] = 0;
    return finish_request(client, func, result);
}

aud_error_t conmon_client_send_control_message(conmon_client *client, conmon_client_response_fn *callback,
                                               conmon_client_request_id_t *request_id, const char *target,
                                               uint16_t message_class, const conmon_vendor_id_t *vendor_id,
                                               const conmon_message_body_t *body, uint16_t body_length,
                                               const aud_utime_t *timeout)
{
    const char *func = "conmon_client_send_control_message";
    if (!client)
        return AUD_ERR_INVALIDPARAMETER;
    aud_log(log_of(client), AUD_LOGLEVEL_DEBUG, "%s: starting\n", func);
    // Checked before the send buffer is touched. check_body logs the size failure itself, so the
    // result is returned without finish_request.
    const aud_error_t checked = check_body(client, func, vendor_id, body, body_length, -1);
    if (checked != AUD_SUCCESS)
        return checked;
    // Control messages go through the server, which also gets the time-out; the client keeps no
    // clock for the request.
    const aud_error_t written =
        conmon_ipc_write_send_message(send_buffer(client), client->config.ipc_version, 0, CONMON_CHANNEL_TYPE_CONTROL,
                                      timeout, target, message_class, vendor_id, body, body_length);
    if (written != AUD_SUCCESS)
        return finish_request(client, func, written);
    return finish_request(client, func, issue_request(client, callback, request_id));
}

aud_error_t conmon_client_send_monitoring_message(conmon_client *client, conmon_client_response_fn *callback,
                                                  conmon_client_request_id_t *request_id, uint16_t channel_type,
                                                  uint16_t message_class, const conmon_vendor_id_t *vendor_id,
                                                  const conmon_message_body_t *body, uint16_t body_length)
{
    // Sends by one of two ways. Types the client serves itself go straight out on their channel
    // and are finished on return; the others are wrapped in a request to the server, which answers
    // later.
    const char *func = "conmon_client_send_monitoring_message";
    if (!client)
        return AUD_ERR_INVALIDPARAMETER;
    aud_log(log_of(client), AUD_LOGLEVEL_DEBUG, "%s: starting\n", func);
    if (!channel_enabled(client, channel_type)) {
        aud_log(log_of(client), AUD_LOGLEVEL_WARNING, "%s: not initialised\n", func);
        return AUD_ERR_NOTINITIALISED;
    }
    const aud_error_t checked = check_body(client, func, vendor_id, body, body_length, channel_type);
    if (checked != AUD_SUCCESS)
        return checked;
    if (served_by_own_channel(channel_type)) {
        // No answer follows a direct send, so there is no request to identify. The response
        // callback is not called, and the returned result is the final one.
        if (request_id)
            *request_id = nullptr;
        conmon_channel *channel = conmon_channels_get_channel(client->channels, channel_type);
        if (!channel) {
            aud_log(log_of(client), AUD_LOGLEVEL_WARNING, "%s: not initialised\n", func);
            return AUD_ERR_NOTINITIALISED;
        }
        conmon_message_t *message = &client->channel_message;
        // Clearing the head is enough. Bytes behind the new body may be left from an earlier
        // message, and the size field tells where the message ends.
        memset(&message->head, 0, sizeof message->head);
        aud_put_u16_be(message->head.message_class, message_class);
        // The fields are big-endian because the message goes to other machines. The size counts
        // head and body together, and check_body has bounded the body.
        aud_put_u16_be(message->head.size, static_cast<uint16_t>(CONMON_MESSAGE_HEAD_SIZE + body_length));
        // The sender's identity comes from the connect response, and receivers use it to tell
        // local messages from remote ones. Without a connection it is zeros.
        aud_put_u16_be(message->head.process_id, client->instance_id.process_id);
        message->head.source_id = client->instance_id.device_id;
        if (vendor_id)
            message->head.vendor_id = *vendor_id;
        if (body_length)
            memcpy(message->body.data, body->data, body_length);
        conmon_channel_prepare_message(channel, message);
        const aud_error_t result = conmon_channel_send_message(channel, message);
        if (result != AUD_SUCCESS) {
            char text[AUD_ERROR_MESSAGE_SIZE];
            aud_log(log_of(client), AUD_LOGLEVEL_ERROR, "%s: error sending %s message: %s\n", func,
                    conmon_channel_type_to_string(channel_type), error_text(result, text));
            return result;
        }
        aud_log(log_of(client), AUD_LOGLEVEL_DEBUG, "%s: finished\n", func);
        return AUD_SUCCESS;
    }
    // Unlike a control message, a monitoring message has no target and no time-out, hence the two
    // nulls.
    const aud_error_t written = conmon_ipc_write_send_message(send_buffer(client), client->config.ipc_version, 0,
                                                              channel_type, nullptr, nullptr, message_class,
                                                              vendor_id, body, body_length);
    if (written != AUD_SUCCESS)
        return finish_request(client, func, written);
    return finish_request(client, func, issue_request(client, callback, request_id));
}

aud_error_t conmon_client_send_noop(conmon_client *client, conmon_client_response_fn *callback,
                                    conmon_client_request_id_t *request_id)
{
    const char *func = "conmon_client_send_noop";
    if (!client)
        return AUD_ERR_INVALIDPARAMETER;
    aud_log(log_of(client), AUD_LOGLEVEL_VERBOSE, "%s: starting\n", func);
    // The same message as a keepalive, but sent as an ordinary request with a table record, so its
    // response reaches the owner's callback. This makes it usable as a check that the server
    // answers.
    write_head_only(client, CONMON_IPC_OPCODE_NULL, CONMON_IPC_HEAD_SIZE);
    const aud_error_t result = issue_request(client, callback, request_id);
    if (result == AUD_SUCCESS) {
        aud_log(log_of(client), AUD_LOGLEVEL_VERBOSE, "%s: finished\n", func);
    } else {
        char text[AUD_ERROR_MESSAGE_SIZE];
        aud_log(log_of(client), AUD_LOGLEVEL_ERROR, "%s: error sending message: %s\n", func, error_text(result, text));
    }
    return result;
}

aud_error_t conmon_client_set_dante_device_name(conmon_client *client, conmon_client_response_fn *callback,
                                                conmon_client_request_id_t *request_id, const char *device_name)
{
    const char *func = "conmon_client_set_dante_device_name";
    if (!client || !device_name)
        return AUD_ERR_INVALIDPARAMETER;
    aud_log(log_of(client), AUD_LOGLEVEL_DEBUG, "%s: starting\n", func);
    // The size covers the whole fixed name field, whatever the length of the name, so the field is
    // cleared before the name goes in; the buffer still holds bytes of the last message.
    write_head_only(client, CONMON_IPC_OPCODE_SET_DANTE_DEVICE_NAME, CONMON_IPC_HEAD_SIZE + CONMON_NAME_LENGTH);
    uint8_t *field = client->send_buffer.data + CONMON_IPC_HEAD_SIZE;
    memset(field, 0, CONMON_NAME_LENGTH);
    // A longer name is cut, which leaves at least one zero as the terminator. The stored device
    // name does not change until the server's response or event brings the new one.
    memcpy(field, device_name, strnlen(device_name, CONMON_NAME_LENGTH - 1));
    return finish_request(client, func, issue_request(client, callback, request_id));
}

aud_error_t conmon_client_set_remote_control_allowed(conmon_client *client, conmon_client_response_fn *callback,
                                                     conmon_client_request_id_t *request_id, aud_bool_t allowed)
{
    const char *func = "conmon_client_set_remote_control_allowed";
    if (!client)
        return AUD_ERR_INVALIDPARAMETER;
    aud_log(log_of(client), AUD_LOGLEVEL_DEBUG, "%s: starting\n", func);
    write_head_only(client, CONMON_IPC_OPCODE_SET_REMOTE_CONTROL_ALLOWED, CONMON_IPC_HEAD_SIZE + 2);
    // Reduced to 1 or 0, since the caller may pass another non-zero value, and sent as two bytes
    // to match the size given above.
    const uint16_t flag = allowed ? 1 : 0;
    memcpy(client->send_buffer.data + CONMON_IPC_HEAD_SIZE, &flag, sizeof flag);
    return finish_request(client, func, issue_request(client, callback, request_id));
}

aud_error_t conmon_client_set_tx_metering_enabled(conmon_client *client, conmon_client_response_fn *callback,
                                                  conmon_client_request_id_t *request_id, aud_bool_t enabled)
{
    const char *func = "conmon_client_set_tx_metering_enabled";
    if (!client)
        return AUD_ERR_INVALIDPARAMETER;
    aud_log(log_of(client), AUD_LOGLEVEL_DEBUG, "%s: starting\n", func);
    if (!channel_enabled(client, CONMON_CHANNEL_TYPE_METERING)) {
        aud_log(log_of(client), AUD_LOGLEVEL_WARNING, "%s: not initialised\n", func);
        return AUD_ERR_NOTINITIALISED;
    }
    // Nothing to change, so no request goes out: the response callback is not called and the
    // handle is not written. The argument is reduced to 1 or 0 first to compare with the stored
    // value.
    if ((enabled ? 1u : 0u) == client->tx_metering_enabled)
        return AUD_SUCCESS;
    conmon_ipc_write_set_tx_metering_enabled_request(send_buffer(client), client->config.ipc_version, 0,
                                                     enabled ? AUD_TRUE : AUD_FALSE);
    const aud_error_t result = issue_request(client, callback, request_id);
    // Switching off takes effect here, without waiting for the server. The receivers are removed,
    // and with the mark cleared merge_subscriptions ignores TX lists still on their way.
    if (result == AUD_SUCCESS && !enabled) {
        client->tx_metering_enabled = 0;
        conmon_client_subscriptions_clear(client->tx_subscriptions);
    }
    return finish_request(client, func, result);
}

// ---- server information and lookups ----

const char *conmon_client_get_dante_device_name(const conmon_client *client)
{
    // Points into the client's record. A later event may overwrite the text in place and a
    // disconnect clears it, so an owner that needs it longer makes a copy.
    return client && client->state == CONMON_CLIENT_CONNECTED ? client->dante_device_name : nullptr;
}

const char *conmon_client_get_dns_domain_name(const conmon_client *client)
{
    return client && client->state == CONMON_CLIENT_CONNECTED ? client->dns_domain_name : nullptr;
}

const dante_instance_id_t *conmon_client_get_instance_id(const conmon_client *client)
{
    return client && client->state == CONMON_CLIENT_CONNECTED ? &client->instance_id : nullptr;
}

const conmon_networks_t *conmon_client_get_networks(const conmon_client *client)
{
    return client && client->state == CONMON_CLIENT_CONNECTED ? &client->networks : nullptr;
}

const conmon_server_version_t *conmon_client_get_server_version(const conmon_client *client)
{
    return client && client->state == CONMON_CLIENT_CONNECTED ? &client->server_version : nullptr;
}

const uint32_t *conmon_client_get_server_version_build(const conmon_client *client)
{
    return client && client->state == CONMON_CLIENT_CONNECTED ? &client->server_version_build : nullptr;
}

aud_error_t conmon_client_get_monitoring_messages_cb(const conmon_client *client, uint16_t channel_type,
                                                     uint16_t origin, conmon_client_message_fn **callback)
{
    if (!client || !callback || channel_type >= CONMON_NUM_CHANNELS || origin > CONMON_CLIENT_ORIGIN_REMOTE)
        return AUD_ERR_INVALIDPARAMETER;
    // In RECONNECT_PENDING the question is answered, but the disconnect has emptied the entries,
    // so the result is null unless a callback was registered since.
    if (client->state == CONMON_CLIENT_NO_CONNECTION || client->state == CONMON_CLIENT_CONNECTING)
        return AUD_ERR_NOTCONN;
    *callback = client->message_callbacks[channel_type][origin].message;
    return AUD_SUCCESS;
}

aud_error_t conmon_client_get_control_messages_cb(const conmon_client *client,
                                                  conmon_client_control_message_fn **callback)
{
    if (!client || !callback)
        return AUD_ERR_INVALIDPARAMETER;
    if (client->state == CONMON_CLIENT_NO_CONNECTION || client->state == CONMON_CLIENT_CONNECTING)
        return AUD_ERR_NOTCONN;
    *callback = client->message_callbacks[CONMON_CHANNEL_TYPE_CONTROL][CONMON_CLIENT_ORIGIN_REMOTE].control;
    return AUD_SUCCESS;
}

aud_bool_t conmon_client_is_subscribed_global(const conmon_client *client, uint16_t channel_type)
{
    if (!client || channel_type >= CONMON_NUM_CHANNELS)
        return AUD_FALSE;
    return client->global_subscriptions[channel_type] ? AUD_TRUE : AUD_FALSE;
}

aud_bool_t conmon_client_is_tx_metering_enabled(const conmon_client *client)
{
    // True from the server's consent to enable it, and false from the moment a request to disable
    // it has been sent.
    return client && client->tx_metering_enabled ? AUD_TRUE : AUD_FALSE;
}

const conmon_client_subscription *conmon_client_get_subscription(conmon_client *client, uint16_t channel_type,
                                                                 const char *device_name)
{
    if (!client || !device_name)
        return nullptr;
    const conmon_client_subscription_rx_key key = {channel_type, device_name, 0};
    // The record stays the client's own. Later messages change it in place, and an unsubscribe or
    // disconnect ends its use.
    return conmon_client_subscriptions_get_rx_subscription(client->rx_subscriptions, &key);
}

uint16_t conmon_client_max_subscriptions(const conmon_client *client)
{
    // The size of the table and not the number of subscriptions in it. It is the bound for
    // conmon_client_subscription_at_index, whose result may be null.
    return client ? conmon_client_subscriptions_size(client->rx_subscriptions) : 0;
}

const conmon_client_subscription *conmon_client_subscription_at_index(const conmon_client *client, uint16_t index)
{
    if (!client)
        return nullptr;
    return conmon_client_subscriptions_subscription_at_index_const(client->rx_subscriptions, index);
}

const char *conmon_client_device_name_for_instance_id(const conmon_client *client,
                                                      const dante_instance_id_t *instance_id)
{
    if (!client || !instance_id)
        return nullptr;
    // Looks in three places: the client's own identity, the subscriptions, and the named message
    // being delivered. The own id is compared in full.
    if (memcmp(instance_id, &client->instance_id, sizeof *instance_id) == 0)
        return client->dante_device_name;
    const conmon_client_subscriptions *table = client->rx_subscriptions;
    for (uint16_t i = 0; i < conmon_client_subscriptions_size(table); ++i) {
        const conmon_client_subscription *subscription = conmon_client_subscriptions_subscription_at_index_const(table, i);
        // Entries without a valid id are passed over. Here just the device part is compared, so
        // ids that differ in the process alone, say 1 and 2, both give the name of that device.
        if (subscription && (subscription->valid & CONMON_SUBSCRIPTION_VALID_INSTANCE_ID)
            && memcmp(&subscription->instance_id.device_id, &instance_id->device_id, sizeof instance_id->device_id)
                   == 0)
            return subscription->device_name;
    }
    // Helps during the callback of a named channel message, when the sender need not be
    // subscribed. The name lies in the receive buffer, so the callback copies it if it is needed
    // later.
    const conmon_client_named_message_t *named = client->current_named_message;
    if (named && memcmp(&named->source, instance_id, sizeof *instance_id) == 0)
        return named->device_name;
    return nullptr;
}

const dante_instance_id_t *conmon_client_instance_id_for_device_name(const conmon_client *client,
                                                                     const char *device_name)
{
    // The empty name is refused because the stored device name is cleared at a disconnect and
    // would match it, giving back an id that belongs to nobody.
    if (!client || !device_name || !device_name[0])
        return nullptr;
    // The client's own name is matched without regard to case, the subscribed names below exactly.
    // Looking for "desk" finds an own name "Desk", but not a subscription to "Desk".
    if (strncasecmp(device_name, client->dante_device_name, CONMON_NAME_LENGTH) == 0)
        return &client->instance_id;
    const conmon_client_subscriptions *table = client->rx_subscriptions;
    for (uint16_t i = 0; i < conmon_client_subscriptions_size(table); ++i) {
        const conmon_client_subscription *subscription = conmon_client_subscriptions_subscription_at_index_const(table, i);
        if (subscription && (subscription->valid & CONMON_SUBSCRIPTION_VALID_INSTANCE_ID)
            && strncmp(subscription->device_name, device_name, CONMON_NAME_LENGTH) == 0)
            return &subscription->instance_id;
    }
    return nullptr;
}
