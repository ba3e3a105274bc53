/*
 * Declares the handle-based interface to a single device: an open call yields a dr_device_t, and
 * the other calls read it, send requests through it or are fed by the registry. Control is event
 * driven. Sockets are collected and processed, a matched response reaches
 * dr_device_handle_response, handlers receive it as a dr_device_response_t, and changes go out as
 * a bit mask to the changed callback. The state gates most of the data: versions and the
 * capabilities query need RESOLVED, while counts, limits and status flags need ACTIVE. A caller
 * therefore opens, waits for the state to advance, and only then relies on channel or flow
 * numbers.
 */
#pragma once
// One Dante device's routing view inside a registry: opening by name (DNS-SD), at
// explicit addresses or on this computer; its states, names and addresses; change
// reporting; the capabilities sequence that makes it ACTIVE; its stale components and
// their counts. Every operation runs on the registry owner's thread; requests have no
// time-out of their own (cancel them or close the device).

#include "dr_devices.h"

#include "dante/platform_shared/aud_list.h"

#include <cstdint>

// The order of the values matters. ERROR is the lowest, so a test such as state <
// DR_DEVICE_STATE_RESOLVED catches a failed device as well as one still resolving. Zero-filled
// memory reads as ERROR, not as a neutral starting state.
typedef enum dr_device_state
{
    DR_DEVICE_STATE_ERROR = 0,
    DR_DEVICE_STATE_RESOLVING = 1,
    DR_DEVICE_STATE_RESOLVED = 2,
    DR_DEVICE_STATE_QUERYING = 3,
    DR_DEVICE_STATE_ACTIVE = 4
} dr_device_state_t;

// Numbered from 0 without gaps, so a component can index an array of DR_DEVICE_COMPONENT_COUNT
// entries. COUNT is a bound and not a component; a new component has to go before it and raises
// it.
typedef enum dr_device_component
{
    DR_DEVICE_COMPONENT_TXCHANNELS = 0,
    DR_DEVICE_COMPONENT_RXCHANNELS = 1,
    DR_DEVICE_COMPONENT_TXLABELS = 2,
    DR_DEVICE_COMPONENT_TXFLOWS = 3,
    DR_DEVICE_COMPONENT_RXFLOWS = 4,
    DR_DEVICE_COMPONENT_PROPERTIES = 5,
    DR_DEVICE_COMPONENT_COUNT = 6
} dr_device_component_t;

// Bits of the change mask.
enum
{
    // The first index equals DR_DEVICE_COMPONENT_COUNT, which leaves bits 0 to 5 below it, as many
    // as there are components. With a seventh component, number 6 used as a bit position would
    // coincide with the name bit, so these values would have to move too.
    DR_DEVICE_CHANGE_INDEX_NAME = 6,
    DR_DEVICE_CHANGE_INDEX_STATE = 7,
    DR_DEVICE_CHANGE_INDEX_STALE = 8,
    DR_DEVICE_CHANGE_INDEX_STATUS = 9,
    DR_DEVICE_CHANGE_INDEX_ADDRESSES = 10,
    // This index and the next have no ready-made mask here, so shift them before testing: 1u << 11
    // is 0x800 and 1u << 16 is 0x10000. The second does not fit in 16 bits, so a change mask must
    // stay 32 bits wide.
    DR_DEVICE_CHANGE_INDEX_RXFLOW_ERROR_FLAGS = 11,
    DR_DEVICE_CHANGE_INDEX_RXFLOW_MAX_LATENCY = 16,
    DR_DEVICE_CHANGE_NAME = 1u << 6,
    DR_DEVICE_CHANGE_STATE = 1u << 7,
    DR_DEVICE_CHANGE_STALE = 1u << 8,
    DR_DEVICE_CHANGE_STATUS = 1u << 9,
    DR_DEVICE_CHANGE_ADDRESSES = 1u << 10
};

// Independent bits that can be set together: 0x5 means a name conflict on a locked device. Test
// them with &, not with ==.
enum
{
    DR_DEVICE_STATUS_NAME_CONFLICT = 0x1,
    DR_DEVICE_STATUS_NO_ROUTING = 0x2,
    DR_DEVICE_STATUS_LOCKED = 0x4
};

enum
{
    DR_DEVICE_OPEN_FLAG_ADDRESSES = 0x1,
    DR_DEVICE_OPEN_FLAG_INTERFACES = 0x2,
    // Sizes both per-slot arrays of the open configuration, so valid slots are 0 and 1.
    DR_DEVICE_MAX_INTERFACES = 2,
    DR_DEVICE_REQUEST_VERSION_MAX = 0x271D
};

// One call can carry several changes: 0x180 reports state and staleness together, so test each bit
// rather than switching on the value. This is a function type, not a pointer type, hence the *
// where it is used as a parameter or result.
typedef void dr_device_changed_fn(dr_device_t *device, uint32_t changes);

// Slot n of interfaces and slot n of addresses describe the same connection, and flags holds
// DR_DEVICE_OPEN_FLAG_ bits.
typedef struct dr_device_open_config
{
    // The string must stay valid and unchanged for as long as the configuration is used; a
    // temporary buffer would leave a dangling pointer.
    const char *name; // not copied
    uint32_t num_interfaces;
    uint32_t flags;
    aud_interface_identifier_t interfaces[DR_DEVICE_MAX_INTERFACES];
    struct
    {
        uint32_t addr; // network order
        uint16_t port; // 0: 4440
    } addresses[DR_DEVICE_MAX_INTERFACES];
} dr_device_open_config_t;

typedef struct dr_device_address
{
    // Convert with ntohl before comparing ranges or doing arithmetic; on a little-endian machine
    // the raw number has its bytes reversed.
    uint32_t host; // network order
    uint16_t port;
} dr_device_address_t;

// Compare major first, then minor, then patch; a higher patch means nothing when the major numbers
// differ.
typedef struct dr_device_version
{
    uint8_t major;
    uint8_t minor;
    uint16_t patch;
} dr_device_version_t;

// What every response handler receives.
typedef struct dr_device_response
{
    dr_device_t *device;
    dr_request_id_t request;
    const uint8_t *message;
    uint16_t status;
    uint16_t status_code;  // bits 12-15 cleared
    // Kept in place, not shifted down: a status of 0x1022 gives class 0x1000 and code 0x0022, and
    // OR-ing the two restores the status. Comparing the class with 1 would never match.
    uint16_t status_class; // bits 12-15 only
    uint16_t opcode;
} dr_device_response_t;

// ---- Opening -------------------------------------------------------------------------
dr_device_open_config_t *dr_device_open_config_new(const char *name);
void dr_device_open_config_free(dr_device_open_config_t *config);
// Fills storage the caller already owns, such as a local variable. Such a configuration must not
// go to dr_device_open_config_free, which is the counterpart of dr_device_open_config_new.
void dr_device_open_config_init(dr_device_open_config_t *config, const char *name);
void dr_device_open_config_enable_interface_by_index(dr_device_open_config_t *config, unsigned slot,
                                                     unsigned index);
void dr_device_open_config_enable_interface_by_name(dr_device_open_config_t *config, unsigned slot,
                                                    const char *name);
void dr_device_open_config_enable_address(dr_device_open_config_t *config, unsigned slot, uint32_t addr,
                                          uint16_t port);

// 0; 3 for bad arguments; 6 out of memory; the last resolution error or 11 when no
// slot got an address or a running resolution.
aud_error_t dr_device_open_with_config(dr_devices_t *devices, dr_device_open_config_t *config,
                                       dr_device_t **device);
aud_error_t dr_device_open_remote(dr_devices_t *devices, const char *name, dr_device_t **device);
aud_error_t dr_device_open_remote_on_interface(dr_devices_t *devices, const char *name, unsigned index,
                                               dr_device_t **device);
// indexes must hold at least count entries, since the array carries no length of its own.
aud_error_t dr_device_open_remote_on_interfaces(dr_devices_t *devices, const char *name, unsigned count,
                                                const unsigned *indexes, dr_device_t **device);
aud_error_t dr_device_open_remote_on_interfaces_extended(dr_devices_t *devices, const char *name, unsigned count,
                                                         const unsigned *indexes, uint32_t mask,
                                                         dr_device_t **device);
aud_error_t dr_device_open_addresses(dr_devices_t *devices, unsigned count, const uint32_t *addresses,
                                     dr_device_t **device);
// addresses and ports are parallel arrays: entry n of each belongs to the same interface, so both
// need count entries.
aud_error_t dr_device_open_addresses_ports(dr_devices_t *devices, unsigned count, const uint32_t *addresses,
                                           const uint16_t *ports, dr_device_t **device);
aud_error_t dr_device_open_local(dr_devices_t *devices, dr_device_t **device);
aud_error_t dr_device_open_path(dr_devices_t *devices, const char *path, uint16_t request_version,
                                dr_device_t **device);
aud_error_t dr_device_open_local_extended(dr_devices_t *devices, uint16_t port, uint16_t request_version,
                                          dr_device_t **device);
aud_error_t dr_device_open_local_on_port(void);

// ---- Closing and names ---------------------------------------------------------------
void dr_device_close(dr_device_t *device);
const char *dr_device_get_name(const dr_device_t *device);
const char *dr_device_get_actual_name(const dr_device_t *device);
const char *dr_device_get_advertised_name(const dr_device_t *device);
const char *dr_device_get_connect_name(const dr_device_t *device);
const char *dr_device_get_default_name(const dr_device_t *device);

// ---- State and versions --------------------------------------------------------------
dr_device_state_t dr_device_get_state(const dr_device_t *device);
// error and action describe a failure and matter for the ERROR state;
// dr_device_get_error_state_error and dr_device_get_error_state_action are the matching readers.
void dr_device_set_state(dr_device_t *device, dr_device_state_t state, aud_error_t error, const char *action);
aud_error_t dr_device_get_error_state_error(const dr_device_t *device);
const char *dr_device_get_error_state_action(const dr_device_t *device);
uint16_t dr_device_get_request_version(const dr_device_t *device);
// 3 without out, 5 before RESOLVED.
aud_error_t dr_device_get_protocol_version(const dr_device_t *device, dr_device_version_t *version);
aud_error_t dr_device_get_apec_version(const dr_device_t *device, uint32_t *version);
aud_bool_t dr_device_supports_rx_templates(const dr_device_t *device);
aud_bool_t dr_device_is_safe_mode(const dr_device_t *device);

// ---- Caller links --------------------------------------------------------------------
void dr_device_set_context(dr_device_t *device, void *context);
// The changed callback receives only the device and the mask, so this pointer is its way back to
// the caller's own object.
void *dr_device_get_context(const dr_device_t *device);
void dr_device_set_changed_callback(dr_device_t *device, dr_device_changed_fn *callback);
dr_device_changed_fn *dr_device_get_changed_callback(const dr_device_t *device);
dr_devices_t *dr_device_get_devices(const dr_device_t *device);
aud_env *dr_device_get_env(const dr_device_t *device);
// The node through which the registry lists the device.
aud_list_node_t *dr_device_get_list_node(dr_device_t *device);
aud_bool_t dr_device_is_local(const dr_device_t *device);
aud_bool_t dr_device_is_local_connection(const dr_device_t *device);

// ---- Addresses and sockets -----------------------------------------------------------
aud_error_t dr_device_get_address(const dr_device_t *device, dr_device_address_t *address);
aud_error_t dr_device_get_addresses(const dr_device_t *device, unsigned *count, dr_device_address_t *addresses);
dr_device_addresses_t *dr_device_get_sockaddrs(dr_device_t *device);
aud_error_t dr_device_get_sockets(dr_device_t *device, dante_sockets_t *sockets);
// Takes the descriptors found ready after waiting on the set from dr_device_get_sockets.
aud_error_t dr_device_process_sockets(dr_device_t *device, dante_sockets_t *ready);
void dr_device_fire_changes(dr_device_t *device, uint32_t changes);

// ---- Requests ------------------------------------------------------------------------
void dr_device_init_packet(dr_device_t *device, dgcp_packet_buf *packet, uint16_t opcode);
aud_bool_t dr_device_is_request_active(dr_device_t *device, dr_request_id_t request);
// An unanswered request stays active until it is cancelled or the device is closed, so a caller
// that wants a deadline must keep its own timer and call this with the id it was given.
aud_error_t dr_device_cancel_request(dr_device_t *device, dr_request_id_t request);
aud_error_t dr_device_ping(dr_device_t *device, dr_device_response_fn *callback, dr_request_id_t *request);
// Unlike a ping, it takes no callback and hands back no request id, so there is nothing to pass to
// dr_device_cancel_request.
aud_error_t dr_device_reset(dr_device_t *device);
// Called by the registry for a response that matched one of this device's requests.
void dr_device_handle_response(dr_device_t *device, dr_request_id_t request, const aud_sockaddr_t *source,
                               const uint8_t *message);

// ---- Capabilities, status and components ---------------------------------------------
// 0 when sent, 5 before RESOLVED, or the error of allocating or sending.
aud_error_t dr_device_query_capabilities(dr_device_t *device, dr_device_response_fn *callback,
                                         dr_request_id_t *request);
aud_error_t dr_device_update_name(dr_device_t *device, dr_device_response_fn *callback, dr_request_id_t *request);
aud_bool_t dr_device_is_component_stale(const dr_device_t *device, dr_device_component_t component);
void dr_device_mark_component_stale(dr_device_t *device, dr_device_component_t component);
// The fuller form of dr_device_mark_component_stale, with cascade and changed chosen by the
// caller.
void dr_device_mark_component_stale_inner(dr_device_t *device, dr_device_component_t component, aud_bool_t cascade,
                                          aud_bool_t changed);
void dr_device_clear_component_stale(dr_device_t *device, dr_device_component_t component);
// 3 without device or out, 5 unless ACTIVE.
aud_error_t dr_device_get_status_flags(const dr_device_t *device, uint32_t *flags);
// The return value tells whether the question could be answered and can_rename holds the answer;
// check the error before reading the flag.
aud_error_t dr_device_can_rename(const dr_device_t *device, aud_bool_t *can_rename);
aud_bool_t dr_device_has_signal_reference_levels(const dr_device_t *device);
// 0 unless ACTIVE.
uint16_t dr_device_num_interfaces(const dr_device_t *device);
// A zero is ambiguous here: the device may have no such channels or may not be ACTIVE yet. Check
// the state before treating it as a real count.
uint16_t dr_device_num_txchannels(const dr_device_t *device);
uint16_t dr_device_num_rxchannels(const dr_device_t *device);
uint16_t dr_device_get_num_rxchannels(const dr_device_t *device);
uint16_t dr_device_max_txflow_slots(const dr_device_t *device);
uint16_t dr_device_max_rxflow_slots(const dr_device_t *device);
// 5 unless ACTIVE, 15 below request version 0x2600.
aud_error_t dr_device_max_txflows(const dr_device_t *device, uint16_t *out);
// Failure comes back as an error instead of a zero limit, unlike the slot counts above. An ACTIVE
// device at request version 0x25FF gives 15, while one at 0x2600 passes the version check.
aud_error_t dr_device_max_rxflows(const dr_device_t *device, uint16_t *out);
aud_error_t dr_device_max_txlabels(const dr_device_t *device, uint16_t *out);
uint32_t dr_device_get_property_availability(const dr_device_t *device);
// Kept apart from availability, so code about to write a property should consult this mask and not
// infer it from the other.
uint32_t dr_device_get_property_settable(const dr_device_t *device);
