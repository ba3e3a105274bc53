// The routing device registry: its sockets, request slots, message dispatch, handle
// table, and the routing library's texts and conversions.

#include "dr_device_private.h"

#include "dante/platform_shared/aud_list.h"
#include "dante/platform_shared/aud_log.h"
#include "dante/platform_shared/aud_socket.h"
#include "dante/platform_shared/aud_time.h"
#include "dante/src/routing/arcp.h"

#include "common/QvzTiming.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// A null registry, or one created without an environment, gives a null log, so the helpers below
// need no check of their own.
aud_log_t *Log(const dr_devices_t *devices)
{
    return devices && devices->env ? devices->env->log : nullptr;
}

// Idle slots are left alone, so request_count drops once per allocation even if a request is both
// cancelled and completed. Only the flag and the code are cleared; context, callback and message
// stay in the slot until dr_devices_allocate_request wipes it.
void FreeSlot(dr_devices_t *devices, dr_request *slot)
{
    if (!slot->active)
        return;
    slot->active = 0;
    slot->code = 0;
    --devices->request_count;
}

// Leaves an open, non-blocking socket in the registry and reports the change of sockets, or
// returns the first failure. The UNIX socket is bound at once because a datagram peer can answer
// only a socket that has a name.
aud_error_t OpenSocket(dr_devices_t *devices, aud_socket_t *socket, int family)
{
    aud_error_t result;
    if (family == AUD_AF_UNIX) {
        aud_log(Log(devices), AUD_LOGLEVEL_DEBUG, "%s: creating UNIX socket\n", __func__);
        result = aud_socket_bind_auto_datagram(socket, AUD_AF_UNIX, nullptr);
    } else {
        aud_log(Log(devices), AUD_LOGLEVEL_DEBUG, "%s: creating INET socket\n", __func__);
        result = aud_socket_init_datagram(socket, AUD_AF_INET);
    }
    if (result != AUD_SUCCESS)
        return result;
    // ReadSocket reads until nothing is left, so a blocking socket would hang dr_devices_process
    // after the last message.
    result = aud_socket_set_blocking(*socket, 0);
    if (result != AUD_SUCCESS) {
        aud_socket_close(socket);
        return result;
    }
    dr_devices_on_sockets_changed(devices);
    return AUD_SUCCESS;
}

// Matches the datagram in rx_buf, sent by rx_source, to a waiting request by sequence number and
// hands it to that request's device. ReadSocket must have filled both fields, and they hold good
// only until its next read.
void dr_devices_process_message(dr_devices_t *devices, size_t size)
{
    // If 40 bytes arrive and the head claims 60, the message is dropped; if 60 arrive and it
    // claims 40, it goes on, as long as 40 covers the header.
    const uint8_t *message = devices->rx_buf;
    aud_log(Log(devices), AUD_LOGLEVEL_DEBUG, "%s: Got a message (%u bytes)", __func__, unsigned(size));
    // A head that is cut short or claims more than arrived is not read on.
    if (size < DGCP_HEADER_SIZE || dgcp_size(message) < DGCP_HEADER_SIZE || dgcp_size(message) > size) {
        aud_log(Log(devices), AUD_LOGLEVEL_WARNING, "%s: dropping malformed message (%u bytes)\n", __func__,
                unsigned(size));
        return;
    }
    const uint16_t seqnum = dgcp_seqnum(message);
    const uint16_t opcode = dgcp_opcode(message);
    if (dgcp_status(message) == DGCP_STATUS_REQUEST) {
        aud_log(Log(devices), AUD_LOGLEVEL_WARNING, "%s: Unexpected request seqnum=0x%04x opcode=0x%04x", __func__,
                seqnum, opcode);
        return;
    }
    // A freed slot keeps its old sequence number, so the active flag has to be tested too. A late
    // answer to a cancelled request therefore matches nothing and ends at the "Unhandled response"
    // warning.
    for (unsigned i = 0; i < devices->request_limit; ++i) {
        dr_request *slot = &devices->requests[i];
        if (!slot->active || slot->seqnum != seqnum)
            continue;
        // Only the device the request went to may answer it: any other host or port on
        // the network could otherwise complete or steer a routing request.
        if (slot->opcode != opcode || !dr_device_addresses_contains(slot->device->addresses, &devices->rx_source)) {
            char text[128];
            aud_log(Log(devices), AUD_LOGLEVEL_ERROR,
                    "%s: dropping response seqnum=0x%04x opcode=0x%04x from %s: not from the request's device\n",
                    __func__, seqnum, opcode, aud_sockaddr_to_string(&devices->rx_source, text, sizeof text));
            // The slot stays active, so the true answer can still arrive before the deadline;
            // otherwise ExpireRequests ends the request.
            return;
        }
        // Handling the response may complete the request and even close its device, so neither the
        // slot nor the device is touched after this call.
        dr_device_handle_response(slot->device, slot, &devices->rx_source, message);
        aud_log(Log(devices), AUD_LOGLEVEL_DEBUG, "%s: finished", __func__);
        return;
    }
    aud_log(Log(devices), AUD_LOGLEVEL_WARNING, "%s: Unhandled response seqnum=0x%04x opcode=0x%04x", __func__,
            seqnum, opcode);
}

// Empties one socket, dispatching each datagram before the next overwrites rx_buf. A socket that
// is closed or not marked ready counts as success with nothing read.
aud_error_t ReadSocket(dr_devices_t *devices, aud_socket_t socket, const dante_sockets_t *ready)
{
    if (!aud_socket_is_valid(socket) || !ready || !FD_ISSET(socket, &ready->read_fds))
        return AUD_SUCCESS;
    for (;;) {
        // The call takes the buffer's capacity in size and gives back the datagram's length, so it
        // is set anew each round; otherwise a short message would shrink the room for the next
        // one.
        size_t size = sizeof devices->rx_buf;
        const aud_error_t result = aud_socket_recvfrom(socket, devices->rx_buf, &size, &devices->rx_source);
        // On a non-blocking socket this result means that no datagram is waiting, which is the
        // normal way out of the loop.
        if (result == AUD_ERR_TIMEDOUT)
            return AUD_SUCCESS;
        if (result == AUD_ERR_INTERRUPTED)
            return result;
        if (result != AUD_SUCCESS) {
            aud_log(Log(devices), AUD_LOGLEVEL_ERROR, "%s: Error reading socket %d: %s", __func__, socket,
                    aud_error_message(result, devices->errbuf));
            return result;
        }
        dr_devices_process_message(devices, size);
    }
}

// Compares addresses without reading through the device pointer, so it can be asked about a device
// that may already have been freed.
bool IsOpen(const dr_devices_t *devices, const dr_device_t *device)
{
    for (const aud_list_node_t *node = devices->devices.head; node; node = node->next) {
        if (node->owner == device)
            return true;
    }
    return false;
}

// Ends every request whose message has waited its time: a device that stays silent,
// or whose answers come only from strangers, fails like a device answering from the
// wrong port. Answers already read were handled before this.
void ExpireRequests(dr_devices_t *devices)
{
    aud_utime_t now = {0, 0};
    aud_utime_get_monotonic(&now);
    // All slots are held against the single time read above. A deadline equal to that time has
    // already expired, and a slot that was allocated but not yet sent has timed at 0 and is passed
    // over.
    for (unsigned i = 0; i < devices->request_limit; ++i) {
        dr_request *slot = &devices->requests[i];
        if (!slot->active || !slot->timed || aud_utime_compare(&slot->deadline, &now) > 0)
            continue;
        // Kept in a local because completing the request frees the slot, and the callback may
        // allocate it again for another device.
        dr_device_t *device = slot->device;
        aud_log(Log(devices), AUD_LOGLEVEL_ERROR, "%s: no answer to seqnum=0x%04x opcode=0x%04x\n", __func__,
                slot->seqnum, slot->opcode);
        dr_devices_complete_request(devices, slot, AUD_ERR_TIMEDOUT);
        // The completion may have closed the device.
        if (IsOpen(devices, device))
            dr_device_set_state(device, DR_DEVICE_STATE_ERROR, AUD_ERR_TIMEDOUT, "No answer to request");
    }
}

// An id is the address of its slot, so null is the one bad value that can be told apart here.
// Callers must forget an id once its request has ended, since the same address is handed out
// again. The caller argument puts the public function's name in the log.
bool CheckRequest(const dr_devices_t *devices, dr_request_id_t request, const char *caller)
{
    if (request)
        return true;
    aud_log(Log(devices), AUD_LOGLEVEL_ERROR, "%s: Unknown request id %p", caller, static_cast<void *>(request));
    return false;
}

} // namespace

// ---- Registry life -------------------------------------------------------------------

aud_error_t dr_devices_new(aud_env *env, dr_devices_t **out)
{
    if (!out)
        return AUD_ERR_INVALIDPARAMETER;
    // The zero fill is relied on: counters, the processing flags and the callback all start at 0
    // or null.
    dr_devices_t *devices = static_cast<dr_devices_t *>(calloc(1, sizeof(dr_devices_t)));
    if (!devices)
        return AUD_ERR_NOMEMORY;
    devices->env = env;
    // Zero can be a real descriptor, so both sockets are marked invalid before any path can reach
    // dr_devices_delete, which closes whatever looks valid.
    devices->comms_socket = AUD_SOCKET_INVALID;
    devices->unix_socket = AUD_SOCKET_INVALID;
    aud_list_init(&devices->devices);
    const aud_error_t lo = aud_interface_get_loopback(&devices->localhost);
    // Loopback is optional: a failed lookup is only logged, and have_localhost stays 0.
    if (lo == AUD_SUCCESS) {
        devices->have_localhost = 1;
        aud_log(Log(devices), AUD_LOGLEVEL_DEBUG, "%s: Found localhost interface with index %d\n", __func__,
                int(devices->localhost.index));
    } else {
        aud_log(Log(devices), AUD_LOGLEVEL_WARNING, "%s: Error getting localhost interface index: %d\n", __func__,
                int(lo));
    }
    // The table starts with one entry; dr_devices_set_num_handles enlarges it while no handle is
    // in use.
    devices->handles = dr_handles_new(1);
    devices->request_limit = DR_DEVICES_DEFAULT_REQUEST_LIMIT;
    devices->requests = static_cast<dr_request *>(calloc(devices->request_limit, sizeof(dr_request)));
    // One check serves both allocations, because dr_handles_delete and free each accept null.
    if (!devices->handles || !devices->requests) {
        dr_handles_delete(devices->handles);
        free(devices->requests);
        free(devices);
        return AUD_ERR_NOMEMORY;
    }
    // The INET socket is part of every new registry, while the UNIX one waits for a later
    // dr_devices_enable_protocol. No callback is set yet, so opening it here notifies nobody.
    const aud_error_t result = dr_devices_enable_protocol(devices, DR_PROTOCOL_INET);
    if (result != AUD_SUCCESS) {
        dr_devices_delete(devices);
        return result;
    }
    *out = devices;
    aud_log(Log(devices), AUD_LOGLEVEL_DEBUG, "%s: opened arcp comms socket %d\n", __func__, devices->comms_socket);
    return AUD_SUCCESS;
}

// Every device must be closed first: while the list holds one, the call fails with
// AUD_ERR_INVALIDSTATE and changes nothing.
aud_error_t dr_devices_delete(dr_devices_t *devices)
{
    if (!devices)
        return AUD_ERR_INVALIDPARAMETER;
    if (devices->devices.count)
        return AUD_ERR_INVALIDSTATE;
    free(devices->requests);
    if (aud_socket_is_valid(devices->comms_socket)) {
        aud_log(Log(devices), AUD_LOGLEVEL_DEBUG, "%s: closing arcp comms socket %d\n", __func__,
                devices->comms_socket);
        aud_socket_close(&devices->comms_socket);
    }
    if (aud_socket_is_valid(devices->unix_socket)) {
        aud_log(Log(devices), AUD_LOGLEVEL_DEBUG, "%s: closing arcp unix comms socket %d\n", __func__,
                devices->unix_socket);
        aud_socket_close(&devices->unix_socket);
    }
    dr_handles_delete(devices->handles);
    free(devices);
    return AUD_SUCCESS;
}

// Can be called repeatedly: a protocol whose socket is already open succeeds without opening
// another.
aud_error_t dr_devices_enable_protocol(dr_devices_t *devices, unsigned protocol)
{
    if (protocol == DR_PROTOCOL_UNIX)
        return aud_socket_is_valid(devices->unix_socket) ? AUD_SUCCESS
                                                         : OpenSocket(devices, &devices->unix_socket, AUD_AF_UNIX);
    if (protocol == DR_PROTOCOL_INET)
        return aud_socket_is_valid(devices->comms_socket) ? AUD_SUCCESS
                                                          : OpenSocket(devices, &devices->comms_socket, AUD_AF_INET);
    aud_log(Log(devices), AUD_LOGLEVEL_ERROR, "%s: unsupported protocol %d\n", __func__, int(protocol));
    return AUD_ERR_INVALIDPARAMETER;
}

aud_env *dr_devices_get_env(dr_devices_t *devices)
{
    return devices->env;
}

dr_handles_t *dr_devices_get_handles(dr_devices_t *devices)
{
    return devices->handles;
}

// The result points into the registry and lives as long as it does; its content means something
// only when have_localhost is set.
const aud_interface_t *dr_devices_get_localhost(const dr_devices_t *devices)
{
    return &devices->localhost;
}

void *dr_devices_get_context(const dr_devices_t *devices)
{
    return devices->context;
}

void dr_devices_set_context(dr_devices_t *devices, void *context)
{
    devices->context = context;
}

dr_devices_sockets_changed_fn *dr_devices_get_sockets_changed_callback(const dr_devices_t *devices)
{
    return devices->sockets_changed;
}

void dr_devices_set_sockets_changed_callback(dr_devices_t *devices, dr_devices_sockets_changed_fn *callback)
{
    devices->sockets_changed = callback;
}

unsigned dr_devices_get_request_limit(const dr_devices_t *devices)
{
    return devices->request_limit;
}

// Request ids are addresses inside the table, so it can be replaced only while no request is
// pending. The limit may go up or down, but zero is refused.
aud_error_t dr_devices_set_request_limit(dr_devices_t *devices, unsigned limit)
{
    if (limit == 0)
        return AUD_ERR_INVALIDPARAMETER;
    if (devices->request_count)
        return AUD_ERR_INVALIDSTATE;
    // The new table is obtained before the old one is freed, so running out of memory leaves the
    // registry as it was.
    dr_request *requests = static_cast<dr_request *>(calloc(limit, sizeof(dr_request)));
    if (!requests)
        return AUD_ERR_NOMEMORY;
    free(devices->requests);
    devices->requests = requests;
    devices->request_limit = limit;
    devices->request_next = 0;
    return AUD_SUCCESS;
}

unsigned dr_devices_num_requests_pending(const dr_devices_t *devices)
{
    return devices->request_count;
}

unsigned dr_devices_get_num_handles(const dr_devices_t *devices)
{
    return dr_handles_get_num_handles(devices->handles);
}

aud_error_t dr_devices_set_num_handles(dr_devices_t *devices, unsigned count)
{
    return dr_handles_set_num_handles(devices->handles, count);
}

// Collects what the caller should wait on: the shared INET socket, the UNIX one if open, then the
// sockets of each device. After the wait, the ready set goes to dr_devices_process.
aud_error_t dr_devices_get_sockets(dr_devices_t *devices, dante_sockets_t *sockets)
{
    aud_log(Log(devices), AUD_LOGLEVEL_VERBOSE, "%s: adding 'devices' socket %d\n", __func__, devices->comms_socket);
    dante_sockets_add_read(sockets, devices->comms_socket);
    if (aud_socket_is_valid(devices->unix_socket)) {
        aud_log(Log(devices), AUD_LOGLEVEL_VERBOSE, "%s: adding 'devices' unix socket %d\n", __func__,
                devices->unix_socket);
        dante_sockets_add_read(sockets, devices->unix_socket);
    }
    for (aud_list_node_t *node = devices->devices.head; node; node = node->next)
        dr_device_get_sockets(static_cast<dr_device_t *>(node->owner), sockets);
    return AUD_SUCCESS;
}

// Runs one pass: the devices' own sockets, the shared sockets, expired requests, and last the
// notice of changed sockets. The result tells only how reading the shared sockets went.
aud_error_t dr_devices_process(dr_devices_t *devices, dante_sockets_t *ready)
{
    if (!aud_socket_is_valid(devices->comms_socket))
        return AUD_ERR_NOTCONN;
    // While this is set, dr_devices_on_sockets_changed only makes a note. Three devices changing
    // sockets in one pass thus cause one callback, after the walk over the list is over.
    devices->processing = 1;
    for (aud_list_node_t *node = devices->devices.head; node;) {
        // Fetched beforehand because the device may be closed during its own turn, taking its list
        // node with it.
        aud_list_node_t *next = node->next;
        const aud_error_t result = dr_device_process_sockets(static_cast<dr_device_t *>(node->owner), ready);
        // A failing device is logged and the pass goes on, so it cannot hold up the others.
        if (result != AUD_SUCCESS)
            aud_log(Log(devices), AUD_LOGLEVEL_ERROR, "%s: Error processing sockets: %s", __func__,
                    aud_error_message(result, devices->errbuf));
        node = next;
    }
    aud_error_t result = ReadSocket(devices, devices->comms_socket, ready);
    // The UNIX socket is read only if the INET read ended cleanly; otherwise its messages wait for
    // a later pass.
    if (result == AUD_SUCCESS && aud_socket_is_valid(devices->unix_socket))
        result = ReadSocket(devices, devices->unix_socket, ready);
    // Comes after reading, so an answer that has already arrived beats its deadline, and runs even
    // after a read error, so silent requests still end.
    ExpireRequests(devices);
    devices->processing = 0;
    if (devices->sockets_changed_pending) {
        // Both flags are cleared before the callback runs, so a change made inside it is reported
        // directly instead of being held back.
        devices->sockets_changed_pending = 0;
        if (devices->sockets_changed)
            devices->sockets_changed(devices);
    }
    return result;
}

// Gives the earliest deadline among sent requests, on the monotonic clock, so the caller knows how
// long it may sleep before calling dr_devices_process. Deadlines of 12.5 s and 11.9 s give 11.9 s;
// a zero time means nothing is waiting.
aud_error_t dr_devices_get_next_action_time(const dr_devices_t *devices, aud_utime_t *when)
{
    if (!devices || !when)
        return AUD_ERR_INVALIDPARAMETER;
    when->tv_sec = 0;
    when->tv_usec = 0;
    bool any = false;
    for (unsigned i = 0; i < devices->request_limit; ++i) {
        const dr_request *slot = &devices->requests[i];
        if (!slot->active || !slot->timed)
            continue;
        // The flag lets the first deadline in unconditionally: none would compare earlier than the
        // zero set above.
        if (!any || aud_utime_compare(&slot->deadline, when) < 0)
            *when = slot->deadline;
        any = true;
    }
    return AUD_SUCCESS;
}

// ---- Device list ---------------------------------------------------------------------

void dr_devices_on_device_created(dr_devices_t *devices, dr_device_t *device)
{
    aud_list_insert_tail(&devices->devices, dr_device_get_list_node(device));
}

// Requests still open for this device are dropped without their callbacks, so whoever waits on
// them hears nothing. Afterwards no active slot points at the device, and a late answer cannot
// reach it.
void dr_devices_on_device_deleting(dr_devices_t *devices, dr_device_t *device)
{
    for (unsigned i = 0; i < devices->request_limit; ++i) {
        if (devices->requests[i].active && devices->requests[i].device == device)
            FreeSlot(devices, &devices->requests[i]);
    }
    AUD_ASSERT(devices->devices.count > 0);
    aud_list_remove(dr_device_get_list_node(device));
}

// Reports at once, or leaves a note for the end of the running dr_devices_process pass.
void dr_devices_on_sockets_changed(dr_devices_t *devices)
{
    if (devices->processing) {
        devices->sockets_changed_pending = 1;
        return;
    }
    if (devices->sockets_changed)
        devices->sockets_changed(devices);
}

// ---- Requests ------------------------------------------------------------------------

aud_error_t dr_devices_allocate_request(dr_devices_t *devices, dr_device_t *device, dr_device_response_fn *callback,
                                        dr_request_id_t *request)
{
    if (devices->request_count >= devices->request_limit)
        return AUD_ERR_NOBUFS;
    // The search starts after the slot given out last, so a freed slot is reused as late as
    // possible. With a limit of 4, request_next at 3 and slots 3 and 0 busy, it tries 3, 0 and 1,
    // takes 1 and moves request_next to 2.
    for (unsigned n = 0; n < devices->request_limit; ++n) {
        const unsigned i = (devices->request_next + n) % devices->request_limit;
        dr_request *slot = &devices->requests[i];
        if (slot->active)
            continue;
        // Clears what the previous request left behind. In particular timed becomes 0, which keeps
        // ExpireRequests away until the message is sent.
        memset(slot, 0, sizeof *slot);
        slot->active = 1;
        slot->device = device;
        slot->callback = callback;
        slot->packet.size = sizeof slot->message;
        // The packet points at the buffer inside this same slot, so a slot must not be copied or
        // moved while in use.
        slot->packet.packet = slot->message;
        ++devices->request_count;
        devices->request_next = (i + 1) % devices->request_limit;
        *request = slot;
        return AUD_SUCCESS;
    }
    return AUD_ERR_NOBUFS;
}

dgcp_packet_buf *dr_devices_get_request_packet(dr_devices_t *devices, dr_request_id_t request)
{
    if (!CheckRequest(devices, request, __func__))
        return nullptr;
    // Only the header is cleared, so fields that the caller doesn't set go out as zero; body bytes
    // keep what an earlier use of this request wrote.
    memset(request->message, 0, DGCP_HEADER_SIZE);
    return &request->packet;
}

aud_error_t dr_devices_set_request_code(dr_devices_t *devices, dr_request_id_t request, uint32_t code)
{
    if (!CheckRequest(devices, request, __func__))
        return AUD_ERR_INVALIDPARAMETER;
    request->code = code;
    return AUD_SUCCESS;
}

// Zero comes back for a null id and also once the request has ended, because FreeSlot clears the
// code. A completion callback therefore can't read it any more.
uint32_t dr_devices_get_request_code(dr_devices_t *devices, dr_request_id_t request)
{
    return CheckRequest(devices, request, __func__) ? request->code : 0;
}

// Records an outcome ahead of completion; a stored failure takes precedence over the result given
// to dr_devices_complete_request.
aud_error_t dr_devices_set_request_result(dr_devices_t *devices, dr_request_id_t request, aud_error_t result)
{
    if (!CheckRequest(devices, request, __func__))
        return AUD_ERR_INVALIDPARAMETER;
    request->result = result;
    return AUD_SUCCESS;
}

uint8_t *dr_devices_get_batch_data(dr_devices_t *devices, dr_request_id_t request)
{
    return CheckRequest(devices, request, __func__) ? request->batch : nullptr;
}

aud_bool_t dr_devices_is_request_active(dr_devices_t *devices, dr_request_id_t request)
{
    return CheckRequest(devices, request, __func__) && request->active;
}

void dr_devices_set_request_context(dr_devices_t *devices, dr_request_id_t request, void *context)
{
    (void)devices;
    AUD_ASSERT(request);
    request->context = context;
}

void *dr_devices_get_request_context(dr_devices_t *devices, dr_request_id_t request)
{
    (void)devices;
    AUD_ASSERT(request);
    return request->context;
}

// Ends the request without calling its callback. An answer that comes later finds no active slot
// and is only logged.
aud_error_t dr_devices_cancel_request(dr_devices_t *devices, dr_request_id_t request)
{
    if (!CheckRequest(devices, request, __func__))
        return AUD_ERR_INVALIDPARAMETER;
    FreeSlot(devices, request);
    return AUD_SUCCESS;
}

aud_error_t dr_devices_complete_request(dr_devices_t *devices, dr_request_id_t request, aud_error_t result)
{
    if (!CheckRequest(devices, request, __func__))
        return AUD_ERR_INVALIDPARAMETER;
    // These are copied out because the slot is freed before the callback runs. That order lets the
    // callback start a new request even when the table was full: with a limit of 1, allocation
    // would otherwise fail with AUD_ERR_NOBUFS. A callback should fetch its context before
    // allocating, since it may be given this very slot, wiped.
    dr_device_t *device = request->device;
    dr_device_response_fn *callback = request->callback;
    const aud_error_t stored = request->result;
    FreeSlot(devices, request);
    // A failure stored earlier wins: stored AUD_ERR_INVALIDDATA with a result of AUD_SUCCESS
    // reports AUD_ERR_INVALIDDATA.
    if (callback)
        callback(device, request, stored != AUD_SUCCESS ? stored : result);
    return AUD_SUCCESS;
}

// Numbers the message, starts the request's clock and sends. The caller must already have written
// the size and opcode into the header. With a null request the message goes out untracked, and an
// answer to it would be logged as unhandled.
aud_error_t dr_devices_send_message(dr_devices_t *devices, dr_request_id_t request, dgcp_packet_buf *packet,
                                    dr_device_addresses_t *addresses)
{
    uint8_t *message = packet->packet;
    const size_t size = dgcp_size(message);
    // The number is 16 bits wide, so 0xFFFF is followed by 0.
    const uint16_t seqnum = devices->next_seqnum++;
    dgcp_set_seqnum(message, seqnum);
    if (request) {
        request->seqnum = seqnum;
        // Kept beside the number because dr_devices_process_message accepts an answer only if both
        // agree.
        request->opcode = dgcp_opcode(message);
        const int ms = QvzTiming::Ms(QvzTiming::DanteRoutingRequest);
        // Splits milliseconds into seconds and microseconds: 2500 ms would become 2 s and 500000
        // µs.
        const aud_utime_t wait = {ms / 1000, int32_t(ms % 1000) * 1000};
        aud_utime_get_monotonic(&request->deadline);
        aud_utime_add(&request->deadline, &wait);
        // The clock runs from before the send. If sending fails, the slot stays active until the
        // caller cancels or completes it, or the deadline passes.
        request->timed = 1;
    }
    const aud_sockaddr_t *first = dr_device_addresses_address_at_index(addresses, 0);
    // The first address alone decides: a UNIX one gets a single message, and further addresses are
    // not tried. The UNIX protocol must have been enabled beforehand.
    if (first && first->sa.family == AUD_AF_UNIX) {
        size_t sent = size;
        return aud_socket_sendto(devices->unix_socket, message, &sent, first);
    }
    aud_error_t first_failure = AUD_SUCCESS;
    bool any = false;
    bool sent_one = false;
    // The same message with the same number goes to every address. Once one answer has completed
    // the request, an answer from another address finds no slot and is dropped.
    for (unsigned i = 0; i < dr_device_addresses_num_addresses(addresses); ++i) {
        const aud_sockaddr_t *to = dr_device_addresses_address_at_index(addresses, i);
        if (!to)
            continue;
        any = true;
        // The send call takes the size by pointer, so each destination gets a fresh copy rather
        // than the count left by the one before.
        size_t sent = size;
        const aud_error_t result = aud_socket_sendto(devices->comms_socket, message, &sent, to);
        if (result == AUD_SUCCESS)
            sent_one = true;
        else if (first_failure == AUD_SUCCESS)
            first_failure = result;
    }
    if (!any)
        return AUD_ERR_INVALIDSTATE;
    // One delivery is enough: if the first of three addresses fails and the second works, the send
    // succeeds. When all fail, the earliest error is returned.
    return sent_one ? AUD_SUCCESS : first_failure;
}

// ---- Handles -------------------------------------------------------------------------

dr_handles_t *dr_handles_new(unsigned count)
{
    if (count == 0)
        return nullptr;
    dr_handles_t *handles = static_cast<dr_handles_t *>(calloc(1, sizeof(dr_handles_t)));
    if (!handles)
        return nullptr;
    handles->handles = static_cast<dr_handle_t *>(calloc(count, sizeof(dr_handle_t)));
    if (!handles->handles) {
        free(handles);
        return nullptr;
    }
    handles->num_handles = count;
    return handles;
}

aud_error_t dr_handles_delete(dr_handles_t *handles)
{
    if (!handles)
        return AUD_SUCCESS;
    if (handles->cursor != 0)
        return AUD_ERR_INVALIDSTATE;
    free(handles->handles);
    free(handles);
    return AUD_SUCCESS;
}

// Objects hold pointers into the array, so it is replaced only while every refcount is zero. The
// table can grow or keep its size: going from 16 entries to 8 is refused.
aud_error_t dr_handles_set_num_handles(dr_handles_t *handles, unsigned count)
{
    for (unsigned i = 0; i < handles->num_handles; ++i) {
        if (handles->handles[i].refcount)
            return AUD_ERR_INVALIDSTATE;
    }
    if (count < handles->num_handles)
        return AUD_ERR_INVALIDPARAMETER;
    dr_handle_t *entries = static_cast<dr_handle_t *>(calloc(count, sizeof(dr_handle_t)));
    if (!entries)
        return AUD_ERR_NOMEMORY;
    free(handles->handles);
    handles->handles = entries;
    handles->num_handles = count;
    handles->cursor = 0;
    return AUD_SUCCESS;
}

unsigned dr_handles_get_num_handles(const dr_handles_t *handles)
{
    return handles->num_handles;
}

// The object must begin with a dr_handle_t pointer, since its first bytes are read as one. A
// handle still held there is shared by raising its refcount; otherwise the table is searched. The
// caller stores the result, and each successful call needs its own dr_handle_release.
dr_handle_t *dr_handles_get_handle(dr_handles_t *handles, void *object, uint16_t id)
{
    // The object keeps the entry it was last given; once that entry was released to
    // nothing (or taken for another object) it is not the object's any more.
    dr_handle_t *held = *static_cast<dr_handle_t **>(object);
    if (held && held->object == object && held->refcount > 0) {
        ++held->refcount;
        return held;
    }
    // Makes at most one turn from the cursor, which stays on the entry returned. With 4 entries,
    // the cursor at 2, and 2 and 3 held by others, it passes both, takes the free entry 0 and
    // rests there. An id of 0 marks a free entry.
    for (unsigned n = 0; n < handles->num_handles; ++n) {
        dr_handle_t *entry = &handles->handles[handles->cursor];
        if (entry->id == 0) {
            entry->id = id;
            entry->object = object;
            entry->refcount = 1;
            return entry;
        }
        if (entry->id == id && entry->object == object) {
            ++entry->refcount;
            return entry;
        }
        handles->cursor = (handles->cursor + 1) % handles->num_handles;
    }
    return nullptr;
}

// Takes the address of the caller's pointer and nulls it even when other references remain, so a
// second release through the same pointer gets DR_ERR_INVALID_HANDLE. The entry becomes free for
// another object when its last reference goes.
aud_error_t dr_handle_release(dr_handle_t **handle)
{
    if (!handle || !*handle || (*handle)->refcount == 0)
        return DR_ERR_INVALID_HANDLE;
    dr_handle_t *entry = *handle;
    if (--entry->refcount == 0) {
        entry->id = 0;
        entry->object = nullptr;
    }
    *handle = nullptr;
    return AUD_SUCCESS;
}

// ---- Texts and conversions -----------------------------------------------------------

namespace {

struct ResultText
{
    int value;
    const char *text;
};

// Looked up by value before the general error texts, so order doesn't matter here, unlike in the
// name tables below.
const ResultText DR_RESULT_STRINGS[] = {
    {0x100, "invalid handle"},
    {0x101, "no more handles"},
    {0x140, "capabilities changed"},
    {0x150, "label error: the name is the canonical name of this channel"},
    {0x151, "label error: the name is the canonical name of another channel"},
    {0x152, "label error: the label exists on another channel"},
    {0x153, "label error: the label doesn't exist"},
};

// In this and the following name tables the position is the numeric value, so entries must keep
// the order of the constants they name.
const char *const kStates[] = {"ERROR", "RESOLVING", "RESOLVED", "QUERYING", "ACTIVE"};
const char *const kComponents[] = {"TXCHANNELS", "RXCHANNELS", "TXLABELS", "TXFLOWS", "RXFLOWS", "PROPERTIES"};
// The first six entries repeat kComponents in the same order, so a component's number also works
// as its change index: 3 is TXFLOWS in both.
const char *const kChanges[] = {"TXCHANNELS",
                                "RXCHANNELS",
                                "TXLABELS",
                                "TXFLOWS",
                                "RXFLOWS",
                                "PROPERTIES",
                                "NAME",
                                "STATE",
                                "STALE",
                                "STATUS",
                                "ADDRESSES",
                                "RXFLOW_ERROR_FLAGS",
                                "RXFLOW_EARLY_PACKETS",
                                "RXFLOW_LATE_PACKETS",
                                "RXFLOW_DROPPED_PACKETS",
                                "RXFLOW_OUT_OF_ORDER_PACKETS",
                                "RXFLOW_MAX_LATENCY"};
const char *const DR_DEVICE_PROPERTY_NAMES[] = {
    "TX_STATIC_LATENCY_NS", "TX_ERROR_LATENCY_NS",   "TX_FPP", "RX_LATENCY_NS",
    "RX_LATENCY_MAX_NS",    "RX_LATENCY_MIN_NS",     "RX_LATENCY_NETWORK_NS", "RX_FPP",
    "RX_FPP_MIN",           "RX_FLOW_DEFAULT_SLOTS", "CLOCK_SUBDOMAIN_NAME",  "NETWORK_LOOPBACK"};

} // namespace

// The buffer must hold at least AUD_ERROR_MESSAGE_SIZE bytes. Values outside the table above fall
// through to aud_error_message.
char *dr_error_message(int result, char *buffer)
{
    for (const ResultText &entry : DR_RESULT_STRINGS) {
        if (entry.value == result) {
            snprintf(buffer, AUD_ERROR_MESSAGE_SIZE, "%s", entry.text);
            return buffer;
        }
    }
    return aud_error_message(result, buffer);
}

const char *dr_device_state_to_string(unsigned state)
{
    return state < AUD_NUM_ELEMENTS(kStates) ? kStates[state] : "UNKNOWN";
}

const char *dr_device_component_to_string(unsigned component)
{
    return component < AUD_NUM_ELEMENTS(kComponents) ? kComponents[component] : "UNKNOWN";
}

const char *dr_device_change_index_to_string(unsigned index)
{
    return index < AUD_NUM_ELEMENTS(kChanges) ? kChanges[index] : "UNKNOWN";
}

const char *dr_device_property_to_string(unsigned property)
{
    return property < AUD_NUM_ELEMENTS(DR_DEVICE_PROPERTY_NAMES) ? DR_DEVICE_PROPERTY_NAMES[property] : "?";
}

aud_error_t dgcp_status_to_aud_error(uint16_t status)
{
    // The mask drops the top bit and the low four bits, so only the class of the status counts:
    // 0x8112 becomes 0x0110 and gives AUD_ERR_MSGSIZE. Classes not listed become AUD_ERR_FAULT.
    switch (status & 0x7FF0) {
    case 0x0000:
        return AUD_SUCCESS;
    case 0x0010:
        return AUD_ERR_VERSION;
    case 0x0020:
    case 0x0110:
        return AUD_ERR_MSGSIZE;
    case 0x0030:
        return AUD_ERR_NOTSUPPORTED;
    case 0x00F0:
        return AUD_ERR_INVALIDSTATE;
    case 0x0100:
        return AUD_ERR_INVALIDDATA;
    default:
        return AUD_ERR_FAULT;
    }
}

// Fills formats from a channel format in a message and returns how many encodings it lists.
// Earlier content of formats is wiped first, so it need not be initialised.
unsigned dr_read_arcp_channel_formats(const uint8_t *format, dante_formats_t *formats)
{
    memset(formats, 0, sizeof *formats);
    formats->samplerate = arcp_channel_format_rate(format);
    const unsigned count = arcp_channel_format_encoding_count(format);
    if (count == 0) {
        // The short form carries one encoding and no extension.
        formats->native_encoding = arcp_channel_format_encoding(format);
        dante_formats_add_encoding(formats, formats->native_encoding);
        return formats->native_encoding ? 1 : 0;
    }
    formats->native_encoding = arcp_channel_format_native_encoding(format);
    formats->native_pcm = arcp_channel_format_pcm_native(format);
    formats->pcm_map = arcp_channel_format_pcm_map(format);
    for (unsigned i = 0; i < count; ++i)
        dante_formats_add_encoding(formats, arcp_channel_format_encoding_at_index(format, i));
    return count;
}

// Writes a format made of the sample rate and the native encoding. Without a native encoding it
// fails before touching the output.
aud_error_t dr_get_preferred_format(const dante_formats_t *formats, uint8_t *format)
{
    if (!formats->native_encoding)
        return AUD_ERR_INVALIDSTATE;
    arcp_channel_format_init(format);
    arcp_channel_format_set_rate(format, formats->samplerate);
    arcp_channel_format_set_encoding(format, formats->native_encoding);
    return AUD_SUCCESS;
}

// Settles a requested range against count items numbered from 1, where 0 means not given. With a
// count of 8, first 5 and last 0 become 5 to 8, while first 9 fails. The arguments may have been
// changed even when the result is false.
bool dr_check_arcp_range(uint16_t *first, uint16_t *last, uint16_t count)
{
    if (*first) {
        if (*last == 0 || *last > count)
            *last = count;
        return *first <= *last;
    }
    // With no first, last names a single item: 0 and 3 become 3 to 3. Here a last beyond count is
    // refused rather than cut back.
    if (*last == 0 || *last > count)
        return false;
    *first = *last;
    return true;
}
