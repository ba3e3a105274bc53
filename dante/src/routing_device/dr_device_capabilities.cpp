// The capabilities sequence (node query, property availability, names) that takes a
// device from RESOLVED to ACTIVE, its status flags, stale components and counts.

#include "dr_channels.h"
#include "dr_device_private.h"
#include "dr_txlabel.h"

#include "dante/platform_shared/aud_log.h"
#include "dante/src/routing/arcp.h"
#include "dante/src/routing/node.h"

#include <cstdio>
#include <cstring>

namespace {

// Runs a chain of queries on one request to bring a device into use, and to check it again later.
// The answer to the node query sizes the device's collections; the answer handlers then hand over
// to dr_device_query_capabilities_next, which sends the next pending query or makes the device
// ACTIVE. While QUERYING, answers are stored; once ACTIVE, capabilities are compared, and a
// difference puts the device in the error state. Stale marks tell listeners which components need
// reading again and are reported only when something changed. Several getters give out values only
// in the ACTIVE state.
enum
{
    kRequestCodeCapabilities = 0,
    kRequestCodeUpdateName = 1
};

// Property keys by their availability bit number.
const uint16_t kPropertyKeys[] = {0x8204, 0x8205, 0x0210, 0x0211, 0x8301, 0x8302, 0x8306, 0x8304,
                                  0x0310, 0x0311, 0x0303, 0x8021, 0x00F0, 0x0022, 0x0201, 0x8060};

// A key's place in the table is its bit number in the device's property masks, so reordering the
// table would change the masks that callers see. 0x8204 gives 0 and 0x0210 gives 2. An unknown key
// gives -1, which must be caught before it is used as a shift.
int PropertyBit(uint16_t key)
{
    for (unsigned i = 0; i < AUD_NUM_ELEMENTS(kPropertyKeys); ++i) {
        if (kPropertyKeys[i] == key)
            return int(i);
    }
    return -1;
}

// Ceilings on what a capabilities answer may announce. Every count sizes memory that is
// allocated (and cleared) as soon as the answer arrives, or for each flow later on, so a
// faulty device or any host answering in its place could otherwise make us take hundreds
// of megabytes per answer. A device has at most two network interfaces (primary and
// secondary). The largest Dante devices have 512 channels each way; the other ceilings
// leave twice that, and four labels per channel, so no real device is refused.
enum : uint16_t
{
    kMaxChannels = 1024,
    kMaxFlowSlots = 1024,
    kMaxFlows = 1024,
    kMaxTxLabels = 4096
};

// Holds the parsed answer until it has been accepted, so a refused answer leaves the counts of the
// device as they were.
struct Capabilities
{
    uint32_t capability_flags;
    uint32_t status_flags;
    uint16_t num_interfaces;
    uint16_t num_txchannels;
    uint16_t num_rxchannels;
    uint16_t txflow_slots;
    uint16_t rxflow_slots;
    uint16_t max_txlabels;
    uint16_t max_txflows;
    uint16_t max_rxflows;
    uint16_t error_flags;
    uint16_t error_fields;
};

// Decides by the channel counts whether a component exists on this device, so the counts must be
// set before anything is marked stale. An unknown number gives false, which also keeps
// dr_device_mark_component_stale_inner from indexing the stale array with it.
bool Applies(const dr_device_t *device, unsigned component)
{
    switch (component) {
    case DR_DEVICE_COMPONENT_TXCHANNELS:
    case DR_DEVICE_COMPONENT_TXLABELS:
    case DR_DEVICE_COMPONENT_TXFLOWS:
        return device->num_txchannels > 0;
    case DR_DEVICE_COMPONENT_RXCHANNELS:
    case DR_DEVICE_COMPONENT_RXFLOWS:
        return device->num_rxchannels > 0;
    case DR_DEVICE_COMPONENT_PROPERTIES:
        return true;
    default:
        return false;
    }
}

// Sets the error state first and completes the request second, so the state is already right when
// the request ends. Its callers return straight afterwards without using the request again.
void Fail(dr_device_t *device, dr_request_id_t request, aud_error_t error, const char *action)
{
    dr_device_set_state(device, DR_DEVICE_STATE_ERROR, error, action);
    dr_devices_complete_request(device->devices, request, error);
}

// Builds a head-only query into the request's packet and sends it again on the same
// request.
aud_error_t SendOnRequest(dr_device_t *device, dr_request_id_t request, uint16_t opcode)
{
    // The new header overwrites the previous query in this packet, so anything still needed from
    // that message must have been read before.
    dgcp_packet_buf *packet = dr_devices_get_request_packet(device->devices, request);
    dr_device_init_packet(device, packet, opcode);
    return dr_devices_send_message(device->devices, request, packet, device->addresses);
}

// One step of the chain: it sends at most one query and is called again by the handler of the
// answer. With both pending bits set, the first call asks for property availability, the second
// for the names, and the third finishes.
void dr_device_query_capabilities_next(dr_device_t *device, dr_request_id_t request)
{
    // dr_device_handle_router_identity reads this code to tell a step of the chain from a separate
    // name update.
    dr_devices_set_request_code(device->devices, request, kRequestCodeCapabilities);
    if (device->pending_capability_queries & DR_DEVICE_PENDING_PROP_AVAIL) {
        // Cleared before sending, so that the call made after the answer moves on to the names and
        // does not ask the same thing again.
        device->pending_capability_queries &= ~DR_DEVICE_PENDING_PROP_AVAIL;
        const aud_error_t result = SendOnRequest(device, request, ARCP_OP_PROPERTY_AVAIL);
        if (result != AUD_SUCCESS)
            Fail(device, request, result, "QueryCapabilities: Error sending PROP_AVAIL query");
        return;
    }
    if (device->pending_capability_queries & DR_DEVICE_PENDING_NAMES) {
        device->pending_capability_queries &= ~DR_DEVICE_PENDING_NAMES;
        // Capability flag 0x100 selects the identity query, whose answer can also bring the
        // default name and the versions. The flag comes from the node query, so that answer must
        // have been stored by now.
        const uint16_t opcode =
            (device->capability_flags & 0x100) ? ARCP_OP_IDENTITY_QUERY : ARCP_OP_NAMES_QUERY;
        const aud_error_t result = SendOnRequest(device, request, opcode);
        if (result != AUD_SUCCESS)
            Fail(device, request, result, "QueryCapabilities: Error sending NAMES query");
        return;
    }
    // Nothing is pending any more. A device that was ACTIVE all along was only being checked and
    // sees no state change here.
    if (device->state == DR_DEVICE_STATE_QUERYING)
        dr_device_set_state(device, DR_DEVICE_STATE_ACTIVE, AUD_SUCCESS, nullptr);
    dr_devices_complete_request(device->devices, request, AUD_SUCCESS);
}

// An empty advertised name leaves the actual name alone. Otherwise at most 31 characters are
// taken, and a longer name is cut.
void CopyAdvertisedToActual(dr_device_t *device)
{
    if (!device->advertised_name[0])
        return;
    snprintf(device->actual_name, sizeof device->actual_name, "%.31s", device->advertised_name);
}

// The ceilings are inclusive: 1024 channels pass and 1025 do not. A single count above its ceiling
// refuses the whole answer.
bool WithinCeilings(const Capabilities &caps)
{
    return caps.num_interfaces <= DR_DEVICE_MAX_INTERFACES && caps.num_txchannels <= kMaxChannels &&
           caps.num_rxchannels <= kMaxChannels && caps.txflow_slots <= kMaxFlowSlots &&
           caps.rxflow_slots <= kMaxFlowSlots && caps.max_txflows <= kMaxFlows && caps.max_rxflows <= kMaxFlows &&
           caps.max_txlabels <= kMaxTxLabels;
}

// Fills caps from a node query answer; INVALIDDATA for one cut short or one announcing
// more than the ceilings above.
aud_error_t ReadCapabilities(const dr_device_t *device, const dr_device_response_t *response, Capabilities *caps,
                             bool *name_conflict)
{
    // Whatever an older device does not announce stays 0, and so do all the counts of an answer
    // that is only a header.
    memset(caps, 0, sizeof *caps);
    *name_conflict = false;
    const uint8_t *message = response->message;
    // For these two statuses a bare header is a valid answer: the device counts as one without
    // routing and without channels. In other cases the validation below decides.
    if (dgcp_size(message) == DGCP_HEADER_SIZE &&
        (response->status == 0x000F || response->status == 0x0601)) {
        caps->status_flags = DR_DEVICE_STATUS_NO_ROUTING;
        return AUD_SUCCESS;
    }
    if (arcp_node_query_validate(message) != AUD_SUCCESS)
        return AUD_ERR_INVALIDDATA;
    caps->capability_flags = arcp_node_query_flags(message);
    caps->num_txchannels = arcp_node_query_tx_channels(message);
    caps->num_rxchannels = arcp_node_query_rx_channels(message);
    caps->rxflow_slots = arcp_node_query_rx_slots(message);
    caps->txflow_slots = arcp_node_query_tx_slots(message);
    // Below 0x2600 these four fields are not read. One interface is assumed and the maxima stay 0,
    // which is why Maximum answers with AUD_ERR_VERSION for such a device.
    if (dr_device_get_request_version(device) >= 0x2600) {
        caps->num_interfaces = arcp_node_query_intfs(message);
        caps->max_txlabels = arcp_node_query_tx_max_aliases(message);
        caps->max_txflows = arcp_node_query_tx_max_bund(message);
        caps->max_rxflows = arcp_node_query_rx_max_bund(message);
    } else {
        caps->num_interfaces = 1;
    }
    caps->error_flags = arcp_node_query_per_rxflow_error_flags(message);
    caps->error_fields = arcp_node_query_per_rxflow_error_fields(message);
    // Refused before anything is sized from it; INVALIDDATA as for an answer cut short.
    if (!WithinCeilings(*caps))
        return AUD_ERR_INVALIDDATA;
    // Tests the version of the answer, not the request version used above. From 0x2703 on the
    // status word decides: 0x20002, for example, sets the name conflict and the locked flag. For
    // older answers the only sign is the channel counts, and a device with none in either
    // direction is taken as not routing.
    if (dgcp_version(message) >= 0x2703) {
        const uint32_t status = arcp_node_query_status(message);
        if (status & 0x10000)
            caps->status_flags |= DR_DEVICE_STATUS_NO_ROUTING;
        if (status & 0x20000) {
            caps->status_flags |= DR_DEVICE_STATUS_NAME_CONFLICT;
            *name_conflict = true;
        }
        if (status & 0x2)
            caps->status_flags |= DR_DEVICE_STATUS_LOCKED;
    } else if (caps->num_txchannels == 0 && caps->num_rxchannels == 0) {
        caps->status_flags |= DR_DEVICE_STATUS_NO_ROUTING;
    }
    return AUD_SUCCESS;
}

// Compares the sizes the device was set up with, along with the capability flags and the interface
// count. Status flags are left out, because they may change on an active device and the caller
// deals with them separately.
bool SameCapabilities(const dr_device_t *device, const Capabilities &caps)
{
    return device->capability_flags == caps.capability_flags && device->num_interfaces == caps.num_interfaces &&
           device->num_txchannels == caps.num_txchannels && device->num_rxchannels == caps.num_rxchannels &&
           device->max_txlabels == caps.max_txlabels && device->max_txflows == caps.max_txflows &&
           device->max_rxflows == caps.max_rxflows && device->txflow_slots == caps.txflow_slots &&
           device->rxflow_slots == caps.rxflow_slots;
}

// Passes changed as 0, so listeners are told only where a mark is new or, with cascade, where an
// object below the component became stale.
void MarkAllStale(dr_device_t *device, aud_bool_t cascade)
{
    for (unsigned c = 0; c < DR_DEVICE_COMPONENT_COUNT; ++c)
        dr_device_mark_component_stale_inner(device, dr_device_component_t(c), cascade, 0);
}

} // namespace

// Starts the chain on a RESOLVED device or repeats it on one further along. The state test relies
// on the order of the state values, with those before RESOLVED refused. The out pointer may be
// null and is written only on success.
aud_error_t dr_device_query_capabilities(dr_device_t *device, dr_device_response_fn *callback,
                                         dr_request_id_t *out)
{
    if (device->state < DR_DEVICE_STATE_RESOLVED)
        return AUD_ERR_INVALIDSTATE;
    dr_request_id_t request = nullptr;
    aud_error_t result = dr_devices_allocate_request(device->devices, device, callback, &request);
    if (result != AUD_SUCCESS)
        return result;
    dgcp_packet_buf *packet = dr_devices_get_request_packet(device->devices, request);
    dr_device_init_packet(device, packet, ARCP_OP_NODE_QUERY);
    result = dr_devices_send_message(device->devices, request, packet, device->addresses);
    if (result != AUD_SUCCESS) {
        // The query could not be sent, so the request is cancelled, not completed, and the error
        // reaches the caller as the return value.
        dr_devices_cancel_request(device->devices, request);
        return result;
    }
    if (out)
        *out = request;
    // Both follow-up queries are noted here, ahead of the node answer that sets them going. That
    // answer can still clear them if it is empty.
    device->pending_capability_queries = DR_DEVICE_PENDING_PROP_AVAIL | DR_DEVICE_PENDING_NAMES;
    // An ACTIVE device keeps its state, and that is what makes the answer handlers compare where
    // they would otherwise store.
    if (device->state == DR_DEVICE_STATE_RESOLVED)
        dr_device_set_state(device, DR_DEVICE_STATE_QUERYING, AUD_SUCCESS, nullptr);
    return AUD_SUCCESS;
}

// Parses and checks the answer in full before changing the device, then acts by state: QUERYING
// builds the collections, ACTIVE compares with what is there, and any other state is an error.
void dr_device_handle_capabilities(dr_device_t *device, const dr_device_response_t *response)
{
    Capabilities caps;
    bool name_conflict = false;
    const bool empty = dgcp_size(response->message) == DGCP_HEADER_SIZE;
    aud_error_t result = ReadCapabilities(device, response, &caps, &name_conflict);
    if (result != AUD_SUCCESS) {
        Fail(device, response->request, result, "Querying capabilities");
        return;
    }
    // Such a device is asked nothing further: with no bits pending, the next step goes straight to
    // the end of the chain.
    if (empty)
        device->pending_capability_queries = 0;
    else if (!name_conflict && dgcp_version(response->message) >= 0x2703)
        CopyAdvertisedToActual(device);

    if (device->state == DR_DEVICE_STATE_QUERYING) {
        // A repeated query while still querying rebuilds the collections at the new size.
        dr_device_free_components(device);
        // The counts have to be in place before dr_device_create_components runs, and before
        // MarkAllStale, whose Applies test reads them.
        device->status_flags = caps.status_flags;
        device->capability_flags = caps.capability_flags;
        device->num_interfaces = caps.num_interfaces;
        device->num_txchannels = caps.num_txchannels;
        device->num_rxchannels = caps.num_rxchannels;
        device->max_txlabels = caps.max_txlabels;
        device->max_txflows = caps.max_txflows;
        device->max_rxflows = caps.max_rxflows;
        device->txflow_slots = caps.txflow_slots;
        device->rxflow_slots = caps.rxflow_slots;
        device->rxflow_error_flags_available = caps.error_flags;
        device->rxflow_error_fields_available = caps.error_fields;
        result = dr_device_create_components(device);
        if (result != AUD_SUCCESS) {
            Fail(device, response->request, result, "Querying capabilities");
            return;
        }
        // The cascade is left off because the objects were created just now; it would have no
        // effect before the ACTIVE state anyway.
        MarkAllStale(device, 0);
    } else if (device->state == DR_DEVICE_STATE_ACTIVE) {
        // An active device is not resized. One set up with 64 transmit channels that now reports
        // 32 goes to the error state with DR_ERR_CAPABILITIES_CHANGED.
        if (!SameCapabilities(device, caps)) {
            Fail(device, response->request, DR_ERR_CAPABILITIES_CHANGED, "Querying capabilities");
            return;
        }
        // Equal sizes say nothing about the contents, so channels and labels are marked stale
        // together with their components.
        MarkAllStale(device, 1);
        // A changed status needs no rebuilding, so it is taken over and reported, but only if it
        // really differs.
        if (device->status_flags != caps.status_flags) {
            device->status_flags = caps.status_flags;
            dr_device_fire_changes(device, DR_DEVICE_CHANGE_STATUS);
        }
    } else {
        // The device has left both states in which this answer can be used, so there is nothing to
        // apply it to.
        Fail(device, response->request, AUD_ERR_INVALIDSTATE, "Querying capabilities");
        return;
    }
    dr_device_query_capabilities_next(device, response->request);
}

// Stores the two property masks while QUERYING and compares them in any other state, where a
// difference is an error. Properties that the answer does not mention are neither changed nor
// compared.
void dr_device_handle_property_availability(dr_device_t *device, const dr_device_response_t *response)
{
    if (response->status_code != DGCP_STATUS_SUCCESS) {
        const aud_error_t error = dgcp_status_to_aud_error(response->status_code);
        Fail(device, response->request, error, "QueryCapabilities: Error handling PROP_AVAIL");
        return;
    }
    const uint8_t *message = response->message;
    const unsigned count = dgcp_array_msg_count(message);
    for (unsigned i = 0; i < count; ++i) {
        const uint8_t *entry = dgcp_array_msg_entry_at_index(message, i, DGCP_PROP_ENTRY_SIZE);
        // A missing entry ends the loop without an error; what was read up to there stays in
        // effect and the chain goes on.
        if (!entry)
            break;
        const int bit = PropertyBit(dgcp_prop_key(entry));
        // Keys outside the table are passed over, so a device may report properties that have no
        // bit here.
        if (bit < 0)
            continue;
        const uint16_t value = dgcp_prop_valint(entry);
        // Cannot overflow, as the table has 16 keys. Key 0x0211 sits at position 3 and gives mask
        // 8; a value of 1 then sets that bit in property_available and clears it in
        // property_settable.
        const uint32_t mask = 1u << bit;
        const bool available = value & 1;
        const bool settable = value & 2;
        if (device->state == DR_DEVICE_STATE_QUERYING) {
            device->property_available = available ? device->property_available | mask
                                                   : device->property_available & ~mask;
            device->property_settable = settable ? device->property_settable | mask
                                                 : device->property_settable & ~mask;
        } else if (available != bool(device->property_available & mask) ||
                   settable != bool(device->property_settable & mask)) {
            Fail(device, response->request, DR_ERR_CAPABILITIES_CHANGED,
                 "QueryCapabilities: Error updating PROP_AVAIL");
            return;
        }
    }
    dr_device_query_capabilities_next(device, response->request);
}

// Handles the answers to two queries: the names query brings just the actual name, the identity
// query can add the default name, the advertised name and the versions. The request code then
// decides whether the chain goes on or a separate name update is completed.
void dr_device_handle_router_identity(dr_device_t *device, const dr_device_response_t *response)
{
    // An answer of either kind settles the names step, so the chain does not ask for it again.
    device->pending_capability_queries &= ~DR_DEVICE_PENDING_NAMES;
    const uint32_t code = dr_devices_get_request_code(device->devices, response->request);
    const uint8_t *message = response->message;
    uint32_t changes = 0;
    if (response->status_code == DGCP_STATUS_SUCCESS && response->opcode == ARCP_OP_NAMES_QUERY) {
        // The name starts directly behind the header. The constant is put in network order because
        // the function takes offsets as they stand in a message, like the raw ones used further
        // down.
        const char *name = dgcp_offset_resolve_str_len(message, dgcp_htons(DGCP_HEADER_SIZE), DGCP_HEADER_SIZE,
                                                       nullptr);
        if (!name) {
            dr_devices_complete_request(device->devices, response->request, AUD_ERR_INVALIDDATA);
            return;
        }
        // An exact comparison, so a change of letter case alone also updates the name and is
        // reported.
        if (strcmp(name, device->actual_name) != 0) {
            dante_name_copy(device->actual_name, name);
            changes |= DR_DEVICE_CHANGE_NAME;
        }
        // This answer has no advertised name to look at, so the conflict is worked out from the
        // one already held; an empty one means no conflict. The flag of the local device is left
        // as it is.
        if (!device->local) {
            const bool conflict = device->advertised_name[0] && !dante_name_equals(device->actual_name,
                                                                                   device->advertised_name);
            const uint32_t before = device->status_flags;
            device->status_flags = conflict ? before | DR_DEVICE_STATUS_NAME_CONFLICT
                                            : before & ~uint32_t(DR_DEVICE_STATUS_NAME_CONFLICT);
            if (before != device->status_flags)
                changes |= DR_DEVICE_CHANGE_STATUS;
        }
    } else if (response->status_code == DGCP_STATUS_SUCCESS && response->opcode == ARCP_OP_IDENTITY_QUERY) {
        // The names block and the version block are found through the offsets at 12
        // and 14; an answer without a names block carries nothing usable.
        const uint8_t *names = dgcp_size(message) >= 16 ? dgcp_offset_resolve(message, dgcp_raw16(message + 12),
                                                                               DGCP_HEADER_SIZE, DGCP_OFFSET_ALIGN_16, 8)
                                                        : nullptr;
        if (!names) {
            dr_devices_complete_request(device->devices, response->request, AUD_ERR_INVALIDDATA);
            return;
        }
        // The names block holds offsets to three strings: the actual name at 2, the default name
        // at 4 and the advertised name at 6. Only the actual name is required.
        const char *actual = dgcp_offset_resolve_str_len(message, dgcp_raw16(names + 2), DGCP_HEADER_SIZE, nullptr);
        if (!actual) {
            dr_devices_complete_request(device->devices, response->request, AUD_ERR_INVALIDDATA);
            return;
        }
        const char *default_name =
            dgcp_offset_resolve_str_len(message, dgcp_raw16(names + 4), DGCP_HEADER_SIZE, nullptr);
        const char *advertised =
            dgcp_offset_resolve_str_len(message, dgcp_raw16(names + 6), DGCP_HEADER_SIZE, nullptr);
        // Falls back to the actual name, so the comparison and the copy below have a string to
        // work with.
        if (!default_name)
            default_name = actual;
        if (strcmp(actual, device->actual_name) != 0) {
            dante_name_copy(device->actual_name, actual);
            changes |= DR_DEVICE_CHANGE_NAME;
        }
        if (strcmp(default_name, device->default_name) != 0) {
            dante_name_copy(device->default_name, default_name);
            changes |= DR_DEVICE_CHANGE_NAME;
        }
        const uint32_t before = device->status_flags;
        // The advertised name is kept only while it differs from the actual one. Otherwise it is
        // emptied and the flag cleared, so after this answer a filled advertised_name and the
        // conflict flag go together.
        if (advertised && !dante_name_equals(advertised, actual)) {
            if (strcmp(advertised, device->advertised_name) != 0) {
                dante_advertised_name_copy(device->advertised_name, advertised);
                changes |= DR_DEVICE_CHANGE_NAME;
            }
            device->status_flags |= DR_DEVICE_STATUS_NAME_CONFLICT;
        } else {
            device->advertised_name[0] = 0;
            device->status_flags &= ~uint32_t(DR_DEVICE_STATUS_NAME_CONFLICT);
        }
        if (before != device->status_flags)
            changes |= DR_DEVICE_CHANGE_STATUS;
        const uint8_t *version =
            dgcp_offset_resolve(message, dgcp_raw16(message + 14), DGCP_HEADER_SIZE, DGCP_OFFSET_ALIGN_32, 10);
        if (version) {
            // The word is split into 8 bits each for major, minor and patch, and the lowest byte
            // is dropped: 0x04010203 gives 4, 1 and 2. Without a version block the stored versions
            // stay as they were.
            const uint32_t router = aud_get_u32_be(version + 4);
            device->router_version.major = uint8_t(router >> 24);
            device->router_version.minor = uint8_t(router >> 16);
            device->router_version.patch = uint16_t((router >> 8) & 0xFF);
            device->protocol_version = aud_get_u16_be(version + 8);
        }
    } else if ((response->status_code & 0xFF0) == 0x030 && code == kRequestCodeCapabilities) {
        // A status whose middle digits are 03, such as 0x0031, does not stop the chain. A remote
        // device then takes its advertised name, if it has one, as its actual name.
        if (!device->local)
            CopyAdvertisedToActual(device);
        dr_device_query_capabilities_next(device, response->request);
        return;
    } else {
        // Whatever is left ends the request with the translated status and changes neither names
        // nor flags.
        dr_devices_complete_request(device->devices, response->request,
                                    dgcp_status_to_aud_error(response->status_code));
        return;
    }
    // Within the chain the request is still needed for the next step, so it must not be completed
    // here.
    if (code == kRequestCodeCapabilities) {
        dr_device_query_capabilities_next(device, response->request);
        return;
    }
    // Only a separate name update gets this far. Name and status changes are reported together in
    // one call.
    dr_device_fire_changes(device, changes);
    dr_devices_complete_request(device->devices, response->request, dgcp_status_to_aud_error(response->status_code));
}

// Asks for the names alone, outside the chain, and so leaves the device state untouched. The
// caller's request pointer is optional and is written only on success.
aud_error_t dr_device_update_name(dr_device_t *device, dr_device_response_fn *callback, dr_request_id_t *out)
{
    if (device->state < DR_DEVICE_STATE_RESOLVED)
        return AUD_ERR_INVALIDSTATE;
    dr_request_id_t request = nullptr;
    aud_error_t result = dr_devices_allocate_request(device->devices, device, callback, &request);
    if (result != AUD_SUCCESS)
        return result;
    // Set before sending, because dr_device_handle_router_identity takes an answer with the
    // capabilities code as a step of the chain and would go on with the next query.
    dr_devices_set_request_code(device->devices, request, kRequestCodeUpdateName);
    // Same choice as in the chain. Before a node query has been answered it depends on whatever
    // flags the device holds.
    const uint16_t opcode = (device->capability_flags & 0x100) ? ARCP_OP_IDENTITY_QUERY : ARCP_OP_NAMES_QUERY;
    result = SendOnRequest(device, request, opcode);
    if (result != AUD_SUCCESS) {
        dr_devices_cancel_request(device->devices, request);
        return result;
    }
    if (out)
        *out = request;
    return AUD_SUCCESS;
}

// ---- Stale marks ---------------------------------------------------------------------

aud_bool_t dr_device_is_component_stale(const dr_device_t *device, dr_device_component_t component)
{
    // The cast turns a negative number into a very large one, so a single comparison covers both
    // ends of the array.
    return unsigned(component) < DR_DEVICE_COMPONENT_COUNT && device->stale[component];
}

// Callers that have already marked objects below the component pass changed as 1, so listeners
// hear of it even when the component itself was stale before.
void dr_device_mark_component_stale_inner(dr_device_t *device, dr_device_component_t component, aud_bool_t cascade,
                                          aud_bool_t changed)
{
    if (!Applies(device, unsigned(component)))
        return;
    // Marking twice counts as no change, so repeated calls stay quiet unless an object below the
    // component becomes stale.
    if (!device->stale[component]) {
        device->stale[component] = 1;
        changed = 1;
    }
    // The objects are reached only on an ACTIVE device. Flows and properties have no branch here,
    // so for them the component mark is all there is.
    if (cascade && device->state == DR_DEVICE_STATE_ACTIVE) {
        if (component == DR_DEVICE_COMPONENT_TXCHANNELS && device->txchannels) {
            // Joining with |= calls the function for each channel. A short-circuiting || would
            // stop marking after the first change.
            for (unsigned i = 0; i < device->num_txchannels; ++i)
                changed |= dr_txchannel_mark_stale_inner(device->txchannels[i], 0);
        } else if (component == DR_DEVICE_COMPONENT_TXLABELS) {
            changed |= dr_txlabels_mark_stale_inner(device);
        } else if (component == DR_DEVICE_COMPONENT_RXCHANNELS && device->rxchannels) {
            for (unsigned i = 0; i < device->num_rxchannels; ++i)
                changed |= dr_rxchannel_mark_stale_inner(device->rxchannels[i], 0);
        }
    }
    // One notification stands for the component and its objects together, however many of them
    // changed.
    if (changed)
        dr_device_fire_changes(device, DR_DEVICE_CHANGE_STALE);
}

// The usual form: with cascade, and with nothing marked beforehand. Code that has marked single
// channels itself uses the inner function, so as not to mark all of them.
void dr_device_mark_component_stale(dr_device_t *device, dr_device_component_t component)
{
    dr_device_mark_component_stale_inner(device, component, 1, 0);
}

// Clears the component's own mark and leaves those of its channels or labels alone. A component
// that was not stale, or a number out of range, causes no notification.
void dr_device_clear_component_stale(dr_device_t *device, dr_device_component_t component)
{
    if (unsigned(component) >= DR_DEVICE_COMPONENT_COUNT || !device->stale[component])
        return;
    device->stale[component] = 0;
    dr_device_fire_changes(device, DR_DEVICE_CHANGE_STALE);
}


// ---- Status and counts ---------------------------------------------------------------

aud_error_t dr_device_get_status_flags(const dr_device_t *device, uint32_t *flags)
{
    // On an error the caller's variable is left unwritten, so the return value has to be looked at
    // first.
    if (!device || !flags)
        return AUD_ERR_INVALIDPARAMETER;
    // The flags are already filled while QUERYING but are not given out before the chain has
    // finished.
    if (device->state != DR_DEVICE_STATE_ACTIVE)
        return AUD_ERR_INVALIDSTATE;
    *flags = device->status_flags;
    return AUD_SUCCESS;
}

// Answers from bit 0 of the capability flags. They are needed from the device, so outside ACTIVE
// this is an error and not a plain no.
aud_error_t dr_device_can_rename(const dr_device_t *device, aud_bool_t *can_rename)
{
    if (!device || !can_rename)
        return AUD_ERR_INVALIDPARAMETER;
    if (device->state != DR_DEVICE_STATE_ACTIVE)
        return AUD_ERR_INVALIDSTATE;
    *can_rename = (device->capability_flags & 1) ? 1 : 0;
    return AUD_SUCCESS;
}

// Tests neither the pointer nor the state, unlike dr_device_can_rename, so the caller must pass a
// valid device and gets an answer from whatever flags it holds.
aud_bool_t dr_device_has_signal_reference_levels(const dr_device_t *device)
{
    return (device->capability_flags & 0x200) ? 1 : 0;
}

namespace {

// Gives 0 outside the ACTIVE state, so a loop over channels simply does not run then. A caller
// cannot tell this 0 from that of a device that has none.
uint16_t IfActive(const dr_device_t *device, uint16_t value)
{
    return device->state == DR_DEVICE_STATE_ACTIVE ? value : 0;
}

// Tests the pointer, then the state, then the version. The version matters because
// ReadCapabilities leaves the maxima at 0 below 0x2600, and that 0 would look like a real limit.
aud_error_t Maximum(const dr_device_t *device, uint16_t value, uint16_t *out)
{
    if (!out)
        return AUD_ERR_INVALIDPARAMETER;
    if (device->state != DR_DEVICE_STATE_ACTIVE)
        return AUD_ERR_INVALIDSTATE;
    if (dr_device_get_request_version(device) < 0x2600)
        return AUD_ERR_VERSION;
    *out = value;
    return AUD_SUCCESS;
}

} // namespace

// For an older device this is the single interface that ReadCapabilities assumes, not a number the
// device announced.
uint16_t dr_device_num_interfaces(const dr_device_t *device)
{
    return IfActive(device, device->num_interfaces);
}

uint16_t dr_device_num_txchannels(const dr_device_t *device)
{
    return IfActive(device, device->num_txchannels);
}

uint16_t dr_device_num_rxchannels(const dr_device_t *device)
{
    return IfActive(device, device->num_rxchannels);
}

// Gives the same value as dr_device_num_rxchannels, so a change to one has to be made to the
// other.
uint16_t dr_device_get_num_rxchannels(const dr_device_t *device)
{
    return IfActive(device, device->num_rxchannels);
}

// Cannot exceed 1024, as an answer announcing more slots is refused before it is stored.
uint16_t dr_device_max_txflow_slots(const dr_device_t *device)
{
    return IfActive(device, device->txflow_slots);
}

uint16_t dr_device_max_rxflow_slots(const dr_device_t *device)
{
    return IfActive(device, device->rxflow_slots);
}

// The maxima come with an error code, unlike the plain counts, so a missing value is not mistaken
// for a limit of 0.
aud_error_t dr_device_max_txflows(const dr_device_t *device, uint16_t *out)
{
    return Maximum(device, device->max_txflows, out);
}

aud_error_t dr_device_max_rxflows(const dr_device_t *device, uint16_t *out)
{
    return Maximum(device, device->max_rxflows, out);
}

aud_error_t dr_device_max_txlabels(const dr_device_t *device, uint16_t *out)
{
    return Maximum(device, device->max_txlabels, out);
}

// Bit n belongs to entry n of kPropertyKeys. The state is not tested, so while QUERYING the mask
// may still be incomplete.
uint32_t dr_device_get_property_availability(const dr_device_t *device)
{
    return device->property_available;
}

// Uses the same bit numbers as the availability mask. The two are stored independently, so a
// settable bit does not imply that the property is available.
uint32_t dr_device_get_property_settable(const dr_device_t *device)
{
    return device->property_settable;
}
