#pragma once
// The routing device registry: one UDP socket (and, for a device on this computer, a
// local datagram socket) from which every ARCP request to every open device leaves and
// on which every response arrives, a fixed table of outstanding requests, the open
// devices and the handle table of the flow objects. Also the routing library's result
// texts, state, component, change and property names, and the DGCP status conversion.
//
// The registry starts no thread and takes no lock: its owner collects its sockets
// (dr_devices_get_sockets), waits on them no longer than the next action time
// (dr_devices_get_next_action_time) and calls dr_devices_process, also when the wait
// ended without a ready socket. A request whose answer does not come within the
// timing table's DanteRoutingRequest completes with 10 (TIMEDOUT) and puts its device
// in ERROR: an answer that only a stranger sent, or none at all, never leaves the
// request waiting for ever.

#include "dante/platform_shared/aud_env.h"
#include "dante/platform_shared/aud_error.h"
#include "dante/platform_shared/aud_interface.h"
#include "dante/platform_shared/aud_sockaddr.h"
#include "dante/src/discovery/dante_common.h"
#include "dante/src/discovery/dante_formats.h"
#include "dante/src/routing/packet.h"

#include <cstdint>

typedef struct dr_devices dr_devices_t;
typedef struct dr_device dr_device_t;
typedef struct dr_device_addresses dr_device_addresses_t;
typedef struct dr_handles dr_handles_t;
typedef struct dr_request dr_request;
// Opaque to callers; valid until the request completes or is cancelled.
typedef dr_request *dr_request_id_t;

typedef void dr_devices_sockets_changed_fn(dr_devices_t *devices);
typedef void dr_device_response_fn(dr_device_t *device, dr_request_id_t request, aud_error_t result);

// Routing results beside the library's own.
enum
{
    DR_ERR_INVALID_HANDLE = 0x100,
    DR_ERR_NO_MORE_HANDLES = 0x101,
    DR_ERR_CAPABILITIES_CHANGED = 0x140,
    DR_ERR_LABEL_CANONICAL_NAME = 0x150,
    DR_ERR_LABEL_OTHER_CANONICAL_NAME = 0x151,
    DR_ERR_LABEL_EXISTS = 0x152,
    DR_ERR_LABEL_MISSING = 0x153
};

enum
{
    DR_DEVICES_DEFAULT_REQUEST_LIMIT = 16,
    DR_DEVICES_RECV_BUF_SIZE = 1400,
    DR_PROTOCOL_UNIX = 1,
    DR_PROTOCOL_INET = 2
};

// ---- Registry life -------------------------------------------------------------------
// 0, 6 (NOMEMORY) or the socket's error.
aud_error_t dr_devices_new(aud_env *env, dr_devices_t **devices);
// 0, 3 for null, 5 while devices are open.
aud_error_t dr_devices_delete(dr_devices_t *devices);
// 0, 3 for an unknown protocol, or the socket's error.
aud_error_t dr_devices_enable_protocol(dr_devices_t *devices, unsigned protocol);

aud_env *dr_devices_get_env(dr_devices_t *devices);
dr_handles_t *dr_devices_get_handles(dr_devices_t *devices);
const aud_interface_t *dr_devices_get_localhost(const dr_devices_t *devices);
void *dr_devices_get_context(const dr_devices_t *devices);
void dr_devices_set_context(dr_devices_t *devices, void *context);
dr_devices_sockets_changed_fn *dr_devices_get_sockets_changed_callback(const dr_devices_t *devices);
void dr_devices_set_sockets_changed_callback(dr_devices_t *devices, dr_devices_sockets_changed_fn *callback);
unsigned dr_devices_get_request_limit(const dr_devices_t *devices);
// 0, 3 for 0, 5 while requests are pending, 6 out of memory.
aud_error_t dr_devices_set_request_limit(dr_devices_t *devices, unsigned limit);
unsigned dr_devices_num_requests_pending(const dr_devices_t *devices);
unsigned dr_devices_get_num_handles(const dr_devices_t *devices);
aud_error_t dr_devices_set_num_handles(dr_devices_t *devices, unsigned count);

aud_error_t dr_devices_get_sockets(dr_devices_t *devices, dante_sockets_t *sockets);
// Reads the ready sockets (ready may be null: time only), then ends the requests
// whose time is up. 0, 40 (NOTCONN) when the comms socket is closed, 7 when a read is
// interrupted, or the read error.
aud_error_t dr_devices_process(dr_devices_t *devices, dante_sockets_t *ready);
// The time by which dr_devices_process must run again to end a request that is not
// answered, on the monotonic clock (aud_utime_get_monotonic); zeros while no
// request waits. 3 without devices or when.
aud_error_t dr_devices_get_next_action_time(const dr_devices_t *devices, aud_utime_t *when);

// ---- Called by the device objects ----------------------------------------------------
void dr_devices_on_device_created(dr_devices_t *devices, dr_device_t *device);
void dr_devices_on_device_deleting(dr_devices_t *devices, dr_device_t *device);
void dr_devices_on_sockets_changed(dr_devices_t *devices);

// 0, or 35 (NOBUFS) when every slot is in use.
aud_error_t dr_devices_allocate_request(dr_devices_t *devices, dr_device_t *device, dr_device_response_fn *callback,
                                        dr_request_id_t *request);
dgcp_packet_buf *dr_devices_get_request_packet(dr_devices_t *devices, dr_request_id_t request);
aud_error_t dr_devices_set_request_code(dr_devices_t *devices, dr_request_id_t request, uint32_t code);
uint32_t dr_devices_get_request_code(dr_devices_t *devices, dr_request_id_t request);
aud_error_t dr_devices_set_request_result(dr_devices_t *devices, dr_request_id_t request, aud_error_t result);
uint8_t *dr_devices_get_batch_data(dr_devices_t *devices, dr_request_id_t request);
aud_bool_t dr_devices_is_request_active(dr_devices_t *devices, dr_request_id_t request);
void dr_devices_set_request_context(dr_devices_t *devices, dr_request_id_t request, void *context);
void *dr_devices_get_request_context(dr_devices_t *devices, dr_request_id_t request);
aud_error_t dr_devices_cancel_request(dr_devices_t *devices, dr_request_id_t request);
aud_error_t dr_devices_complete_request(dr_devices_t *devices, dr_request_id_t request, aud_error_t result);
// Numbers the message, records the number and opcode in the request (when given) and
// sends it to the device's addresses: 0 when one send succeeded, the first failure,
// or 5 without a valid address.
aud_error_t dr_devices_send_message(dr_devices_t *devices, dr_request_id_t request, dgcp_packet_buf *packet,
                                    dr_device_addresses_t *addresses);

// ---- Handles of the flow objects -----------------------------------------------------
// A flow object's first field is its handle pointer.
typedef struct dr_handle
{
    uint16_t id;
    uint16_t refcount;
    void *object;
} dr_handle_t;

dr_handles_t *dr_handles_new(unsigned count);
aud_error_t dr_handles_delete(dr_handles_t *handles);
aud_error_t dr_handles_set_num_handles(dr_handles_t *handles, unsigned count);
unsigned dr_handles_get_num_handles(const dr_handles_t *handles);
dr_handle_t *dr_handles_get_handle(dr_handles_t *handles, void *object, uint16_t id);
aud_error_t dr_handle_release(dr_handle_t **handle);

// ---- Texts and conversions -----------------------------------------------------------
char *dr_error_message(int result, char *buffer);
const char *dr_device_state_to_string(unsigned state);
const char *dr_device_component_to_string(unsigned component);
const char *dr_device_change_index_to_string(unsigned index);
const char *dr_device_property_to_string(unsigned property);
aud_error_t dgcp_status_to_aud_error(uint16_t status);
// Fills formats from an ARCP channel format block; the number of its encodings.
unsigned dr_read_arcp_channel_formats(const uint8_t *format, dante_formats_t *formats);
aud_error_t dr_get_preferred_format(const dante_formats_t *formats, uint8_t *format);
bool dr_check_arcp_range(uint16_t *first, uint16_t *last, uint16_t count);
