/*
 * Keeps a local copy of what the manager reports and sends it requests through a DGCP version 2
 * client that it owns. Init opens the socket, sets up that client and installs
 * cmm_client_on_event, which updates the stored records, gathers change flags and makes a single
 * call to the owner at the end. active_request links the two directions: connect and
 * set_system_config fill it, and a response, reset, cancel, disconnect or terminate clears it. The
 * valid bits decide whether the record getters return a pointer or null.
 */
#include "cmm_client_private.h"

#include "dante/platform_shared/aud_log.h"
#include "dante/platform_shared/aud_sockaddr.h"
#include "dante/platform_shared/aud_socket.h"
#include "dante/platform_shared/aud_time.h"
#include "dante/src/dgcp2/dgcp2_heap.h"

#include <cstdlib>
#include <cstring>

namespace {

// The manager's keepalive clocks: a keepalive after 10 s without sending, the
// manager counted as gone after 31 s without hearing from it.
const aud_utime_t kKeepaliveSendInterval = {10, 0};
const aud_utime_t kKeepaliveReceiveTimeout = {31, 0};

aud_log_t *log_of(const cmm_client *client)
{
    return client->env ? client->env->log : nullptr;
}

// Raises the flag on a real transition and not on a repeat, so an owner told of a change finds a
// state different from the one before.
void set_connection_state(cmm_client *client, cmm_client_state_t state, uint32_t *flags)
{
    if (client->connection_state == state)
        return;
    aud_log(log_of(client), AUD_LOGLEVEL_DEBUG, "%s: state is now %u (was %u)\n", "_cmm_client_set_connection_state",
            unsigned(state), unsigned(client->connection_state));
    client->connection_state = state;
    *flags |= CMM_CLIENT_EVENT_FLAG_CONNECTION_STATE_CHANGED;
}

// Raises no flag, as the owner's events have none for this record; the move to CONNECTED that
// follows in cmm_client_on_event tells the owner to look.
void store_info(cmm_client *client, const cmm_info_t *info)
{
    client->valid |= CMM_CLIENT_VALID_INFO;
    if (!cmm_info_equals(&client->info, info))
        client->info = *info;
}

// The valid bit is set before the comparison, so options equal to the stored copy raise no flag
// but still count as received. After a reset the stored copy is zeroed, and that is what the next
// arrival is compared with.
void store_options(cmm_client *client, const cmm_options_t *options, uint32_t *flags)
{
    client->valid |= CMM_CLIENT_VALID_OPTIONS;
    if (cmm_options_equals(&client->options, options))
        return;
    client->options = *options;
    *flags |= CMM_CLIENT_EVENT_FLAG_OPTIONS_CHANGED;
}

// Stores the state and takes this process's own lock flag from its process list. A state equal to
// the stored one returns before the list is searched.
void store_state(cmm_client *client, const cmm_state_t *state, uint32_t *flags)
{
    client->valid |= CMM_CLIENT_VALID_STATE;
    if (cmm_state_equals(&client->state, state))
        return;
    client->state = *state;
    *flags |= CMM_CLIENT_EVENT_FLAG_STATE_CHANGED;
    // A state that does not list this process leaves its lock flag as it was.
    for (uint16_t i = 0; i < cmm_state_num_processes(state); ++i) {
        const cmm_process_t *listed = cmm_state_process_at_index(state, i);
        // Matched on the operating system process id that init stored and connect sent, not on the
        // port-based id given to the DGCP client.
        if (listed->id != client->process.id)
            continue;
        // Reduced to 0 or 1 before comparing, so a listed value of 4 against a stored 1 is no
        // change.
        const int32_t locking = listed->locking_configuration ? 1 : 0;
        if (locking != client->process.locking_configuration) {
            client->process.locking_configuration = locking;
            *flags |= CMM_CLIENT_EVENT_FLAG_PROCESS_CHANGED;
        }
        break;
    }
}

// Returns the client to its unconnected condition and raises flags for what is really lost. A
// connected, unlocked client with valid options, no state and a request in flight yields 0x1 | 0x8
// | 0x2 = 0xB. The valid bits have to be read before they are cleared.
void reset(cmm_client *client, uint32_t *flags)
{
    if (client->active_request) {
        dgcp2_client_request_cancel(client->active_request);
        client->active_request = nullptr;
        *flags |= CMM_CLIENT_EVENT_FLAG_REQUEST_COMPLETED;
    }
    if (client->valid & CMM_CLIENT_VALID_OPTIONS)
        *flags |= CMM_CLIENT_EVENT_FLAG_OPTIONS_CHANGED;
    if (client->valid & CMM_CLIENT_VALID_STATE)
        *flags |= CMM_CLIENT_EVENT_FLAG_STATE_CHANGED;
    client->valid = 0;
    memset(&client->info, 0, sizeof client->info);
    memset(&client->options, 0, sizeof client->options);
    memset(&client->state, 0, sizeof client->state);
    if (client->process.locking_configuration) {
        client->process.locking_configuration = 0;
        *flags |= CMM_CLIENT_EVENT_FLAG_PROCESS_CHANGED;
    }
    set_connection_state(client, CMM_CLIENT_STATE_INITIALISED, flags);
}

// Reads the opcode from the request that was sent, so it works even when no reply message came.
uint16_t request_opcode(const dgcp2_client_request_t *request)
{
    return dgcp2_head_get_opcode(dgcp2_message_get_const_head(dgcp2_client_request_get_const_message(request)));
}

// Handles the reply to a configuration change. A bad status is logged but does not stop the read:
// if the body still holds a state, it is stored. The result the owner sees is set by
// cmm_client_on_event, not here.
void on_set_config_response(cmm_client *client, const dgcp2_message_t *message, uint32_t *flags)
{
    if (!message) {
        aud_log(log_of(client), AUD_LOGLEVEL_ERROR, "%s: SET_CONFIG failed: no response\n", "cmm_client_on_event");
        return;
    }
    const uint16_t status = dgcp2_message_get_status(message);
    if (status != DGCP2_SC_RESPONSE)
        aud_log(log_of(client), AUD_LOGLEVEL_ERROR, "%s: SET_CONFIG response status=%s\n", "cmm_client_on_event",
                cmmp_status_to_string(status));
    cmm_state_t state;
    if (cmmp_read_state(message, &state) != AUD_SUCCESS)
        return;
    aud_log(log_of(client), AUD_LOGLEVEL_DEBUG, "%s: SET_CONFIG: state is now:\n", "cmm_client_on_event");
    cmm_log_state(log_of(client), AUD_LOGLEVEL_DEBUG, &state, "  ");
    store_state(client, &state, flags);
}

// Bodies are read into a local record first, so one that cannot be read leaves the stored record
// and its valid bit untouched. Opcodes other than state and options are ignored.
void on_event_message(cmm_client *client, const dgcp2_message_t *message, aud_error_t *result, uint32_t *flags)
{
    if (!message)
        return;
    const uint16_t opcode = dgcp2_head_get_opcode(dgcp2_message_get_const_head(message));
    char text[AUD_ERROR_MESSAGE_SIZE];
    if (opcode == CMM_OPCODE_STATE) {
        cmm_state_t state;
        const aud_error_t read = cmmp_read_state(message, &state);
        if (read != AUD_SUCCESS) {
            *result = read;
            aud_log(log_of(client), AUD_LOGLEVEL_ERROR, "%s: Error reading state: %s\n", "cmm_client_on_event",
                    aud_error_message(read, text));
            return;
        }
        aud_log(log_of(client), AUD_LOGLEVEL_DEBUG, "%s: state is:\n", "cmm_client_on_event");
        cmm_log_state(log_of(client), AUD_LOGLEVEL_DEBUG, &state, "  ");
        store_state(client, &state, flags);
    } else if (opcode == CMM_OPCODE_OPTIONS) {
        cmm_options_t options;
        const aud_error_t read = cmmp_read_options(message, &options);
        if (read != AUD_SUCCESS) {
            *result = read;
            aud_log(log_of(client), AUD_LOGLEVEL_ERROR, "%s: Error reading options: %s\n", "cmm_client_on_event",
                    aud_error_message(read, text));
            return;
        }
        aud_log(log_of(client), AUD_LOGLEVEL_DEBUG, "%s: options are:\n", "cmm_client_on_event");
        cmm_log_options(log_of(client), AUD_LOGLEVEL_DEBUG, &options, "  ");
        store_options(client, &options, flags);
    }
}

// The DGCP version 2 client's callback: turns its flags into the owner's.
void cmm_client_on_event(dgcp2_client_t *dgcp2, const dgcp2_client_event_info_t *info)
{
    auto *client = static_cast<cmm_client *>(dgcp2_client_get_context(dgcp2));
    if (!client)
        return;
    aud_log(log_of(client), AUD_LOGLEVEL_DEBUG, "%s: flags=0x%08x\n", __func__, unsigned(info->flags));
    // flags and result collect the effects of the whole event, so the owner hears of them once:
    // completing the active request while moving to CONNECTED gives 0x1 | 0x2 = 0x3 in one call.
    uint32_t flags = 0;
    aud_error_t result = AUD_SUCCESS;
    const dgcp2_client_state_t state = dgcp2_client_get_state(dgcp2);
    const bool state_changed = AUD_FLAG_ISSET(info->flags, DGCP2_CLIENT_EVENT_FLAG_STATE_CHANGED);

    // Loss is handled first, so the old records are gone before anything new from this event is
    // stored.
    if (AUD_FLAG_ISSET(info->flags, DGCP2_CLIENT_EVENT_FLAG_CONNECTION_LOST)
        || (state_changed
            && (state == DGCP2_CLIENT_STATE_DISCONNECTED || state == DGCP2_CLIENT_STATE_DISCONNECTING)))
        reset(client, &flags);
    if (state_changed && state == DGCP2_CLIENT_STATE_CONNECTING) {
        set_connection_state(client, CMM_CLIENT_STATE_CONNECTING, &flags);
    } else if (state_changed && state == DGCP2_CLIENT_STATE_CONNECTED) {
        // A connect reply whose information cannot be read still counts as connected; the stored
        // information then stays as it was.
        cmm_info_t manager;
        if (info->message && cmmp_read_info(info->message, &manager) == AUD_SUCCESS)
            store_info(client, &manager);
        set_connection_state(client, CMM_CLIENT_STATE_CONNECTED, &flags);
    }
    if (AUD_FLAG_ISSET(info->flags, DGCP2_CLIENT_EVENT_FLAG_RESPONSE) && info->request) {
        if (request_opcode(info->request) == CMM_OPCODE_SET_CONFIG)
            on_set_config_response(client, info->message, &flags);
        // A disconnect request is not recorded as active, so its reply completes nothing for the
        // owner. The pointer is cleared before the callback below runs, so connect and
        // set_system_config no longer refuse with AUD_ERR_INVALIDSTATE.
        if (info->request == client->active_request) {
            client->active_request = nullptr;
            flags |= CMM_CLIENT_EVENT_FLAG_REQUEST_COMPLETED;
            // Without a message there is no status to translate; an error in info->result replaces
            // this value below.
            result = info->message ? cmmp_status_to_error(dgcp2_message_get_status(info->message)) : AUD_SUCCESS;
        }
    }
    if (AUD_FLAG_ISSET(info->flags, DGCP2_CLIENT_EVENT_FLAG_EVENT))
        on_event_message(client, info->message, &result, &flags);

    // Runs last, when records, connection state and active_request are settled. An event that
    // raised no flag is not passed on.
    if (flags && client->event_cb) {
        cmm_client_event_info_t owner;
        owner.flags = flags;
        owner.result = info->result != AUD_SUCCESS ? info->result : result;
        client->event_cb(client, &owner);
    }
}

// A request of the manager's protocol version in a fresh slot; the caller writes the
// body and sends it.
aud_error_t begin_request(cmm_client *client, uint16_t opcode, dgcp2_client_request_t **request)
{
    const aud_error_t result = dgcp2_client_allocate_request(client->dgcp2, request);
    if (result != AUD_SUCCESS)
        return result;
    // From here the slot is the caller's, which has to send it or give it back.
    dgcp2_message_init_request(dgcp2_client_request_get_message(*request), CMMP_VERSION, opcode);
    return AUD_SUCCESS;
}

} // namespace

cmm_client *cmm_client_new(aud_env_t *env)
{
    // The zeros from calloc carry meaning: state 0 is INITIALISED, no record is valid, no request
    // is active and port 0 makes init use the default.
    auto *client = static_cast<cmm_client *>(calloc(1, sizeof(cmm_client)));
    if (!client)
        return nullptr;
    client->env = env;
    // 0 can be a real descriptor, so an unopened socket needs its own marker.
    client->socket = AUD_SOCKET_INVALID;
    client->dgcp2 = dgcp2_client_new(env, env && env->events ? 1 : 0, 2, 1);
    if (!client->dgcp2) {
        free(client);
        return nullptr;
    }
    return client;
}

// Frees the DGCP client and the record but does not close the socket, so cmm_client_terminate has
// to come first.
void cmm_client_delete(cmm_client *client)
{
    if (!client)
        return;
    dgcp2_client_delete(client->dgcp2);
    free(client);
}

// Stores the port for init to read, so a call after init does not move the open socket. Port 0
// selects the default.
aud_error_t cmm_client_set_server_port(cmm_client *client, uint16_t port)
{
    if (!client)
        return AUD_ERR_INVALIDPARAMETER;
    client->server_port = port;
    return AUD_SUCCESS;
}

// A step that fails returns at once without undoing the earlier ones. The process record is filled
// last, so connect must wait until this has returned success.
aud_error_t cmm_client_init(cmm_client *client, const char *name)
{
    if (!client)
        return AUD_ERR_INVALIDPARAMETER;
    aud_sockaddr_t server;
    aud_error_t result = aud_sockaddr_init(&server, AUD_AF_INET, "127.0.0.1",
                                           client->server_port ? client->server_port : uint16_t(CMM_DEFAULT_SERVER_PORT));
    if (result != AUD_SUCCESS)
        return result;
    if ((result = aud_socket_connect_datagram(&client->socket, &server)) != AUD_SUCCESS)
        return result;
    aud_log(log_of(client), AUD_LOGLEVEL_DEBUG, "%s: opened cmm client socket %d\n", __func__, client->socket);
    if ((result = aud_socket_set_blocking(client->socket, 0)) != AUD_SUCCESS)
        return result;
    dante_instance_id_t id;
    memset(&id, 0, sizeof id);
    aud_sockaddr_t local;
    // Connecting the datagram socket gave it a local port, which serves as the process id of this
    // DGCP instance; before the connect there would be no such port to read.
    if ((result = aud_socket_get_name(client->socket, &local)) != AUD_SUCCESS)
        return result;
    id.process_id = aud_sockaddr_port(&local);
    if ((result = dgcp2_client_initialise(client->dgcp2, &id, client->socket, 1, 0, nullptr)) != AUD_SUCCESS)
        return result;
    result = dgcp2_client_set_keepalives(client->dgcp2, CMMP_VERSION, &kKeepaliveSendInterval,
                                         &kKeepaliveReceiveTimeout);
    if (result != AUD_SUCCESS)
        return result;
    dgcp2_client_set_context(client->dgcp2, client);
    dgcp2_client_set_event_cb(client->dgcp2, cmm_client_on_event);
    // Zeroing first supplies the terminator: a name of CMM_PROCESS_NAME_LENGTH characters or more
    // is cut to one less, and the last byte stays 0.
    memset(&client->process, 0, sizeof client->process);
    if (name) {
        const size_t length = strnlen(name, CMM_PROCESS_NAME_LENGTH - 1);
        memcpy(client->process.name, name, length);
    }
    uint32_t pid = 0;
    aud_pid_get(&pid);
    client->process.id = static_cast<int32_t>(pid);
    client->process.locking_configuration = 0;
    return AUD_SUCCESS;
}

// Success means that the request was sent, not that the manager accepted it; the outcome comes
// later through cmm_client_on_event. Init must have succeeded, since it prepares both the DGCP
// client and the process record sent here.
aud_error_t cmm_client_connect(cmm_client *client)
{
    if (!client)
        return AUD_ERR_INVALIDPARAMETER;
    if (client->active_request)
        return AUD_ERR_INVALIDSTATE;
    dgcp2_client_request_t *request = nullptr;
    aud_error_t result = begin_request(client, DGCP2_OPCODE_CONNECT, &request);
    if (result != AUD_SUCCESS)
        return result;
    result = cmmp_write_process(dgcp2_client_request_get_message(request), &client->process, nullptr);
    if (result == AUD_SUCCESS)
        result = dgcp2_client_request_send(request);
    // A request that could not be written or sent is given back, and active_request stays null so
    // the caller can try again.
    if (result != AUD_SUCCESS) {
        dgcp2_client_request_cancel(request);
        return result;
    }
    client->active_request = request;
    return AUD_SUCCESS;
}

// Shares the single active slot with connect, so a change cannot be sent until the connect request
// has been answered or cancelled. A state carried in the reply is stored by
// on_set_config_response.
aud_error_t cmm_client_set_system_config(cmm_client *client, const cmm_system_config_t *system_config)
{
    if (!client || !system_config)
        return AUD_ERR_INVALIDPARAMETER;
    if (client->active_request)
        return AUD_ERR_INVALIDSTATE;
    dgcp2_client_request_t *request = nullptr;
    aud_error_t result = begin_request(client, CMM_OPCODE_SET_CONFIG, &request);
    if (result != AUD_SUCCESS)
        return result;
    result = cmmp_write_system_config(dgcp2_client_request_get_message(request), system_config, nullptr);
    if (result == AUD_SUCCESS) {
        aud_log(log_of(client), AUD_LOGLEVEL_DEBUG, "%s: Sending SET CONFIG request with config:\n", __func__);
        cmm_log_system_config(log_of(client), AUD_LOGLEVEL_DEBUG, system_config, "  ");
        result = dgcp2_client_request_send(request);
    }
    if (result != AUD_SUCCESS) {
        dgcp2_client_request_cancel(request);
        return result;
    }
    client->active_request = request;
    aud_log(log_of(client), AUD_LOGLEVEL_DEBUG, "%s: Sent request, request id is %p\n", __func__,
            static_cast<void *>(request));
    return AUD_SUCCESS;
}

// connection_state does not change here but when the DGCP client reports DISCONNECTING,
// DISCONNECTED or a lost connection. Without a connection there is nothing to end, which counts as
// success.
aud_error_t cmm_client_disconnect(cmm_client *client)
{
    if (!client)
        return AUD_ERR_INVALIDPARAMETER;
    if (client->connection_state == CMM_CLIENT_STATE_INITIALISED)
        return AUD_SUCCESS;
    // The pending request is dropped with no REQUEST_COMPLETED event from here.
    if (client->active_request) {
        dgcp2_client_request_cancel(client->active_request);
        client->active_request = nullptr;
    }
    dgcp2_client_request_t *request = nullptr;
    const aud_error_t result = begin_request(client, DGCP2_OPCODE_DISCONNECT, &request);
    if (result != AUD_SUCCESS)
        return result;
    const aud_error_t sent = dgcp2_client_request_send(request);
    if (sent != AUD_SUCCESS)
        dgcp2_client_request_release(request);
    return sent;
}

bool cmm_client_has_active_request(const cmm_client *client)
{
    return client && client->active_request;
}

// Drops the pending request without calling the owner, who already knows. With none pending it
// returns AUD_ERR_INVALIDSTATE.
aud_error_t cmm_client_cancel_active_request(cmm_client *client)
{
    if (!client)
        return AUD_ERR_INVALIDPARAMETER;
    if (!client->active_request)
        return AUD_ERR_INVALIDSTATE;
    dgcp2_client_request_cancel(client->active_request);
    client->active_request = nullptr;
    return AUD_SUCCESS;
}

aud_error_t cmm_client_process(cmm_client *client, aud_utime_t *next_timeout)
{
    if (!client)
        return AUD_ERR_INVALIDPARAMETER;
    return dgcp2_client_process(client->dgcp2, next_timeout);
}

aud_error_t cmm_client_get_next_action_time(const cmm_client *client, aud_utime_t *when)
{
    if (!client)
        return AUD_ERR_INVALIDPARAMETER;
    return dgcp2_client_get_next_action_time(client->dgcp2, when);
}

void cmm_client_terminate(cmm_client *client)
{
    if (!client)
        return;
    // The DGCP client was given this socket at init, so it is shut down before the socket is
    // closed.
    dgcp2_client_terminate(client->dgcp2);
    aud_socket_close(&client->socket);
    client->active_request = nullptr;
}

void cmm_client_set_sleeping(cmm_client *client, int sleeping)
{
    if (client)
        dgcp2_client_set_sleeping(client->dgcp2, sleeping);
}

cmm_client_state_t cmm_client_get_connection_state(const cmm_client *client)
{
    return client ? client->connection_state : CMM_CLIENT_STATE_INITIALISED;
}

aud_socket_t cmm_client_get_socket(const cmm_client *client)
{
    return client ? client->socket : AUD_SOCKET_INVALID;
}

void *cmm_client_get_context(const cmm_client *client)
{
    return client ? client->context : nullptr;
}

void cmm_client_set_context(cmm_client *client, void *context)
{
    if (client)
        client->context = context;
}

cmm_client_event_fn *cmm_client_get_event_cb(const cmm_client *client)
{
    return client ? client->event_cb : nullptr;
}

void cmm_client_set_event_cb(cmm_client *client, cmm_client_event_fn *callback)
{
    if (client)
        client->event_cb = callback;
}

const cmm_process_t *cmm_client_get_process(const cmm_client *client)
{
    return client ? &client->process : nullptr;
}

// Hands out writable storage inside the client, so a caller can build a configuration without a
// buffer of its own. The operations here do not read it, and it lives as long as the client.
cmm_config_t *cmm_client_get_temp_config(cmm_client *client)
{
    return client ? &client->temp_config : nullptr;
}

// The pointer refers to the client's own record, which a reset zeroes in place. Fetch it again
// after an event instead of keeping it; the options and state getters work the same way.
const cmm_info_t *cmm_client_get_system_info(const cmm_client *client)
{
    return client && (client->valid & CMM_CLIENT_VALID_INFO) ? &client->info : nullptr;
}

const cmm_options_t *cmm_client_get_system_options(const cmm_client *client)
{
    return client && (client->valid & CMM_CLIENT_VALID_OPTIONS) ? &client->options : nullptr;
}

const cmm_state_t *cmm_client_get_system_state(const cmm_client *client)
{
    return client && (client->valid & CMM_CLIENT_VALID_STATE) ? &client->state : nullptr;
}
