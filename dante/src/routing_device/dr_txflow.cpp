// Transmit flow records of a device: added from the ARCP transmit flow blocks of its
// flow queries, read through registry handles, and the TXFLOWS refresh.

#include "dr_channels.h"
#include "dr_device_private.h"
#include "dr_txflow.h"

#include "dante/platform_shared/aud_log.h"
#include "dante/src/routing/bundle.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The flag values are bits of the flags word as it arrives in a flow block: the record stores that
// word unchanged and the accessors test it with these masks. A configuration keeps its own flags
// with the same masks, and CommitBody turns them into the word that is sent.
enum
{
    kTxFlowHandleId = 1,
    kFlagDeviceMade = 0x0001,
    kFlagPersistent = 0x0002,
    kFlagNotAdvertised = 0x0010
};

} // namespace

// One flow as last reported by the device. The record owns the two arrays, slots and addresses,
// but not the channels that slots points to. Records live by value in the list's array, so their
// address changes when the array grows; outside code therefore holds a handle, whose object
// pointer is kept up to date.
struct dr_txflow_data
{
    dr_handle_t *handle; // first: the handle table looks here
    dr_device_t *device;
    uint16_t id;
    uint16_t flags;
    uint16_t num_slots;
    // Also the allocated length of addresses: it is raised only together with a new array, so an
    // index below it is within bounds.
    uint16_t num_interfaces;
    uint16_t flow_class;
    uint64_t aes67_sdp_session_id;
    uint32_t aes67_sdp_origin_addr;
    uint32_t aes67_media_clock_offset;
    char name[32];
    char destination_device[32];
    char destination_flow[32];
    uint32_t sample_rate;
    uint16_t encoding;
    uint16_t fpp;
    // Kept in nanoseconds as received; dr_txflow_get_latency_us converts it on reading.
    uint32_t latency_ns;
    // Allocated once with the list's max_slots entries, not num_slots, so a later block with more
    // slots for the same record still fits without a new allocation.
    dr_txchannel_t **slots;
    dr_txflow_address_t *addresses;
};

// The flow list of one device. Entries below num_flows are current; entries from there up to
// capacity may still own slot and address arrays from an earlier fill, which the next fill takes
// over. The device and the handle table are borrowed.
struct dr_txflows
{
    dr_device_t *device;
    dr_handles_t *handles;
    uint16_t num_flows;
    uint16_t capacity;
    dr_txflow_data *flows;
    uint16_t max_slots;
};

namespace {

// Turns a handle into its record, or null when the handle is null, is of another kind, or has lost
// its record. Clearing the list sets object to null, so a handle kept across a refresh fails here
// instead of reaching a record that now describes another flow.
const dr_txflow_data *Data(const dr_txflow_t *flow)
{
    if (!flow || flow->id != kTxFlowHandleId || !flow->object)
        return nullptr;
    return static_cast<const dr_txflow_data *>(flow->object);
}

// The target must have room for 32 bytes: at most 31 characters are copied, plus the terminating
// zero.
void CopyName(char *target, const char *source)
{
    // Names with ".", "=" or "@" are not names: empty, like an absent one.
    if (!source || strpbrk(source, ".=@")) {
        target[0] = 0;
        return;
    }
    snprintf(target, 32, "%.31s", source);
}

// Gets a handle for the record from the table and notes it in the record. The note is needed
// later: dr_txflows_clear uses it to detach the handle, and growing the array uses it to point the
// handle at the moved record.
aud_error_t Handle(dr_txflows_t *list, dr_txflow_data *record, dr_txflow_t **handle)
{
    dr_handle_t *got = dr_handles_get_handle(list->handles, record, kTxFlowHandleId);
    if (!got)
        return DR_ERR_NO_MORE_HANDLES;
    record->handle = got;
    *handle = got;
    return AUD_SUCCESS;
}

} // namespace

// Declares data in the calling function and returns from that function when the handle has no
// record. It expands to more than one statement, so it has to stand at function scope, not as the
// unbraced body of an if, and only in functions that return aud_error_t.
#define DR_TXFLOW_DATA(flow)                                                                                           \
    const dr_txflow_data *data = Data(flow);                                                                           \
    if (!data)                                                                                                         \
    return DR_ERR_INVALID_HANDLE

// The list starts without a record array; the first added flow allocates it. max_slots is fixed
// for the list's lifetime because the slot arrays are allocated with that length.
dr_txflows_t *dr_txflows_new(dr_device_t *device, dr_handles_t *handles, uint16_t max_slots)
{
    dr_txflows_t *list = static_cast<dr_txflows_t *>(calloc(1, sizeof(dr_txflows_t)));
    if (!list)
        return nullptr;
    list->device = device;
    list->handles = handles;
    list->max_slots = max_slots;
    return list;
}

void dr_txflows_delete(dr_txflows_t *list)
{
    if (!list)
        return;
    // Detaches the handles first, while the records they point to still exist.
    dr_txflows_clear(list);
    // Runs to capacity, not num_flows: the clear above has just set num_flows to 0, and records
    // past the count can still own arrays.
    for (unsigned i = 0; i < list->capacity; ++i) {
        free(list->flows[i].slots);
        free(list->flows[i].addresses);
    }
    free(list->flows);
    free(list);
}

// Empties the list without freeing anything. Each handle noted in a record loses its object, so
// its holder gets DR_ERR_INVALID_HANDLE from then on and has to ask for the flow again. The
// records keep their arrays for the next fill.
void dr_txflows_clear(dr_txflows_t *list)
{
    for (unsigned i = 0; i < list->num_flows; ++i) {
        if (list->flows[i].handle) {
            list->flows[i].handle->object = nullptr;
            list->flows[i].handle = nullptr;
        }
    }
    list->num_flows = 0;
}

uint16_t dr_txflows_num_flows(const dr_txflows_t *list)
{
    return list->num_flows;
}

aud_error_t dr_txflows_flow_at_index(dr_txflows_t *list, unsigned index, dr_txflow_t **handle)
{
    if (!handle || index >= list->num_flows)
        return AUD_ERR_INVALIDPARAMETER;
    return Handle(list, &list->flows[index], handle);
}

// Searches linearly, since records stand in the order in which the device reported them and not by
// id.
aud_error_t dr_txflows_flow_with_id(dr_txflows_t *list, uint16_t id, dr_txflow_t **handle)
{
    if (!handle)
        return AUD_ERR_INVALIDPARAMETER;
    for (unsigned i = 0; i < list->num_flows; ++i) {
        if (list->flows[i].id == id)
            return Handle(list, &list->flows[i], handle);
    }
    return AUD_ERR_NOTFOUND;
}

// Stores one flow block. A flow whose id is already listed is updated in place, so its handle
// stays valid; otherwise the record after the last is filled and is counted only at the very end.
// A return before that point leaves num_flows as it was, so a half-filled new record is not
// visible.
aud_error_t dr_txflows_add_flow_internal(dr_txflows_t *list, const uint8_t *block, const uint8_t *message)
{
    dr_device_t *device = list->device;
    const uint16_t id = arcp_204_tx_bundle_id(block);
    const uint16_t num_slots = arcp_204_tx_bundle_num_slots(block);
    // A record with more slots than a flow holds cannot be stored: it is refused
    // before anything of it is taken.
    if (num_slots > list->max_slots) {
        dr_device_set_state(device, DR_DEVICE_STATE_ERROR, DR_ERR_CAPABILITIES_CHANGED,
                            "AddTxFlow: too many slots");
        return DR_ERR_CAPABILITIES_CHANGED;
    }
    dr_txflow_data *record = nullptr;
    bool appended = false;
    for (unsigned i = 0; i < list->num_flows && !record; ++i) {
        if (list->flows[i].id == id)
            record = &list->flows[i];
    }
    if (!record) {
        if (list->num_flows == list->capacity) {
            // Capacity goes 8, 16, 32 and so on. It is held in 16 bits, so after 32768 the next
            // step, 65536, exceeds 0xFFFF and is refused as out of memory.
            const unsigned capacity = list->capacity ? 2u * list->capacity : 8u;
            if (capacity > 0xFFFF) {
                dr_device_set_state(device, DR_DEVICE_STATE_ERROR, AUD_ERR_NOMEMORY, "AddTxFlow: No Memory");
                return AUD_ERR_NOMEMORY;
            }
            // Zeroed memory matters here: in the new tail the array pointers are null and
            // num_interfaces is 0, which is how the code further down knows that it must allocate.
            dr_txflow_data *flows = static_cast<dr_txflow_data *>(calloc(capacity, sizeof(dr_txflow_data)));
            if (!flows) {
                dr_device_set_state(device, DR_DEVICE_STATE_ERROR, AUD_ERR_NOMEMORY, "AddTxFlow: No Memory");
                return AUD_ERR_NOMEMORY;
            }
            if (list->flows)
                memcpy(flows, list->flows, list->capacity * sizeof(dr_txflow_data));
            // Frees only the old record array. The slot and address arrays were carried over by
            // pointer in the copy and now belong to the new records.
            free(list->flows);
            list->flows = flows;
            list->capacity = uint16_t(capacity);
            // The records moved: their handles follow them.
            for (unsigned i = 0; i < list->num_flows; ++i) {
                if (list->flows[i].handle)
                    list->flows[i].handle->object = &list->flows[i];
            }
        }
        // This record may be left over from before a clear, with its arrays still attached. They
        // are reused, while the handle is reset and the id is set anew.
        record = &list->flows[list->num_flows];
        record->device = device;
        record->handle = nullptr;
        record->id = id;
        appended = true;
    }
    record->flags = arcp_204_tx_bundle_flags(block);
    const uint8_t *format = arcp_204_tx_bundle_format(block);
    record->sample_rate = arcp_channel_format_rate(format);
    record->encoding = arcp_channel_format_encoding(format);
    const uint8_t *status = arcp_tx_bundle_status(block, message);
    // Names, latency and flow class come from the status part of the block, which is read only
    // from request version 0x2600 and only when the block has one. Otherwise the flow gets its id
    // as name, for instance "7" for id 7, and empty or zero values for the rest.
    if (dr_device_get_request_version(device) >= 0x2600 && status) {
        CopyName(record->name, arcp_tx_bundle_status_string(status, message, 5));
        CopyName(record->destination_device, arcp_tx_bundle_status_string(status, message, 2));
        CopyName(record->destination_flow, arcp_tx_bundle_status_string(status, message, 3));
        record->latency_ns = arcp_tx_bundle_status_latency(status);
        record->fpp = arcp_tx_bundle_status_word(status, 4);
        const uint16_t flow_class = arcp_tx_bundle_status_word(status, 8);
        // Reset first, so that a flow which changed its class, or whose AES67 details cannot be
        // read, does not keep the values of an earlier report.
        record->aes67_sdp_session_id = 0;
        record->aes67_sdp_origin_addr = 0;
        record->aes67_media_clock_offset = 0;
        if (flow_class == ARCP_BUNDLE_FLOW_CLASS_AES67) {
            record->flow_class = 2;
            arcp_aes67_flow_info information;
            if (arcp_tx_bundle_status_aes67(status, message, &information)) {
                record->aes67_sdp_session_id = information.sdp_session_id;
                record->aes67_sdp_origin_addr = information.origin_addr;
                record->aes67_media_clock_offset = information.media_clock_offset;
            }
        } else {
            // Maps the received class to the one callers see: AES67 became 2 above, 0 and 1 both
            // become 1, and another value becomes 0.
            record->flow_class = flow_class <= 1 ? 1 : 0;
        }
    } else {
        snprintf(record->name, sizeof record->name, "%d", int(id));
        record->fpp = 0;
        record->latency_ns = 0;
        record->flow_class = 0;
        record->destination_device[0] = 0;
        record->destination_flow[0] = 0;
    }
    // With max_slots 0 no array is made and none is needed, because the check at the top then lets
    // through only blocks without slots.
    if (!record->slots && list->max_slots) {
        record->slots = static_cast<dr_txchannel_t **>(calloc(list->max_slots, sizeof(dr_txchannel_t *)));
        if (!record->slots)
            return AUD_ERR_NOMEMORY;
    }
    // Set only once the array exists, so that the count does not promise slots that could not be
    // allocated.
    record->num_slots = num_slots;
    for (unsigned i = 0; i < num_slots; ++i)
        record->slots[i] = dr_device_txchannel_with_id(device, arcp_204_tx_bundle_slot_channel(block, i));
    const uint16_t num_addrs = arcp_204_tx_bundle_num_addrs(block);
    // The array is replaced only when the block has more addresses than it can hold. The new one
    // is allocated before the old one is freed, so a failure leaves the record with its old array
    // and matching count.
    if (num_addrs > record->num_interfaces) {
        dr_txflow_address_t *addresses =
            static_cast<dr_txflow_address_t *>(calloc(num_addrs, sizeof(dr_txflow_address_t)));
        if (!addresses)
            return AUD_ERR_NOMEMORY;
        free(record->addresses);
        record->addresses = addresses;
        record->num_interfaces = num_addrs;
    }
    for (unsigned i = 0; i < num_addrs; ++i) {
        const arcp_sockaddr *address = arcp_204_tx_bundle_addr(block, message, i);
        if (!address || address->family != ARCP_SOCKADDR_FAMILY_INET)
            continue;
        // The host stays in network byte order, while the port is converted to host order.
        // WriteAddress relies on the same convention when it sends an address.
        record->addresses[i].host = arcp_sockaddr_inaddr_raw(address);
        record->addresses[i].port = dgcp_ntohs(arcp_sockaddr_port_raw(address));
    }
    // Last step for a new flow: from here on the lookups can find it.
    if (appended)
        ++list->num_flows;
    return AUD_SUCCESS;
}

// ---- Accessors -----------------------------------------------------------------------

aud_error_t dr_txflow_get_id(const dr_txflow_t *flow, uint16_t *id)
{
    DR_TXFLOW_DATA(flow);
    *id = data->id;
    return AUD_SUCCESS;
}

// The name is not copied: the pointer leads into the record. It must not be kept across a refresh
// or the adding of flows, since the record can be overwritten or its array freed when it grows.
aud_error_t dr_txflow_get_name(const dr_txflow_t *flow, const char **name)
{
    DR_TXFLOW_DATA(flow);
    *name = data->name;
    return AUD_SUCCESS;
}

// A flow counts as manual when the device did not make it itself. dr_txflow_delete and
// dr_txflow_replace_channels accept only such flows.
aud_error_t dr_txflow_is_manual(const dr_txflow_t *flow, aud_bool_t *manual)
{
    DR_TXFLOW_DATA(flow);
    *manual = (data->flags & kFlagDeviceMade) ? 0 : 1;
    return AUD_SUCCESS;
}

aud_error_t dr_txflow_is_persistent(const dr_txflow_t *flow, aud_bool_t *persistent)
{
    DR_TXFLOW_DATA(flow);
    *persistent = (data->flags & kFlagPersistent) ? 1 : 0;
    return AUD_SUCCESS;
}

// The stored bit has the opposite sense, so a flow without it counts as advertised.
aud_error_t dr_txflow_is_advertised(const dr_txflow_t *flow, aud_bool_t *advertised)
{
    DR_TXFLOW_DATA(flow);
    *advertised = (data->flags & kFlagNotAdvertised) ? 0 : 1;
    return AUD_SUCCESS;
}

// Either output may be null when the caller wants only the other value.
aud_error_t dr_txflow_get_format(const dr_txflow_t *flow, uint32_t *sample_rate, uint16_t *encoding)
{
    DR_TXFLOW_DATA(flow);
    if (sample_rate)
        *sample_rate = data->sample_rate;
    if (encoding)
        *encoding = data->encoding;
    return AUD_SUCCESS;
}

// Rounds down to whole microseconds: 250000 ns gives 250, 1500 ns gives 1 and 999 ns gives 0.
aud_error_t dr_txflow_get_latency_us(const dr_txflow_t *flow, uint32_t *latency)
{
    DR_TXFLOW_DATA(flow);
    *latency = data->latency_ns / 1000;
    return AUD_SUCCESS;
}

aud_error_t dr_txflow_get_fpp(const dr_txflow_t *flow, uint16_t *fpp)
{
    DR_TXFLOW_DATA(flow);
    *fpp = data->fpp;
    return AUD_SUCCESS;
}

// Both strings point into the record, as with dr_txflow_get_name, and are empty when the device
// reported no usable name. Either output may be null.
aud_error_t dr_txflow_get_destination(const dr_txflow_t *flow, const char **device_name, const char **flow_name)
{
    DR_TXFLOW_DATA(flow);
    if (device_name)
        *device_name = data->destination_device;
    if (flow_name)
        *flow_name = data->destination_flow;
    return AUD_SUCCESS;
}

aud_error_t dr_txflow_num_slots(const dr_txflow_t *flow, uint16_t *count)
{
    DR_TXFLOW_DATA(flow);
    *count = data->num_slots;
    return AUD_SUCCESS;
}

// Succeeds for a slot within the flow even if no channel was found for it when the block was read,
// so the returned channel has to be checked for null.
aud_error_t dr_txflow_channel_at_slot(const dr_txflow_t *flow, unsigned index, dr_txchannel_t **channel)
{
    DR_TXFLOW_DATA(flow);
    if (index >= data->num_slots)
        return AUD_ERR_INVALIDPARAMETER;
    *channel = data->slots[index];
    return AUD_SUCCESS;
}

aud_error_t dr_txflow_num_interfaces(const dr_txflow_t *flow, uint16_t *count)
{
    DR_TXFLOW_DATA(flow);
    *count = data->num_interfaces;
    return AUD_SUCCESS;
}

aud_error_t dr_txflow_address_at_index(const dr_txflow_t *flow, unsigned index, dr_txflow_address_t *address)
{
    DR_TXFLOW_DATA(flow);
    if (index >= data->num_interfaces)
        return AUD_ERR_INVALIDPARAMETER;
    *address = data->addresses[index];
    return AUD_SUCCESS;
}

aud_error_t dr_txflow_get_flow_class(const dr_txflow_t *flow, uint16_t *flow_class)
{
    DR_TXFLOW_DATA(flow);
    *flow_class = data->flow_class;
    return AUD_SUCCESS;
}

// A flow that is not of class 2 gives 0 with success, as in the two accessors that follow. The
// class has to be tested, because a record filled without a status part does not reset its AES67
// fields.
aud_error_t dr_txflow_get_aes67_media_clock_offset(const dr_txflow_t *flow, uint32_t *offset)
{
    DR_TXFLOW_DATA(flow);
    *offset = data->flow_class == 2 ? data->aes67_media_clock_offset : 0;
    return AUD_SUCCESS;
}

aud_error_t dr_txflow_get_aes67_sdp_origin_addr(const dr_txflow_t *flow, uint32_t *address)
{
    DR_TXFLOW_DATA(flow);
    *address = data->flow_class == 2 ? data->aes67_sdp_origin_addr : 0;
    return AUD_SUCCESS;
}

aud_error_t dr_txflow_get_aes67_sdp_session_id(const dr_txflow_t *flow, uint64_t *session)
{
    DR_TXFLOW_DATA(flow);
    *session = data->flow_class == 2 ? data->aes67_sdp_session_id : 0;
    return AUD_SUCCESS;
}

aud_error_t dr_txflow_release(dr_txflow_t **flow)
{
    return dr_handle_release(flow);
}

// ---- The device's flows --------------------------------------------------------------

uint16_t dr_device_num_txflows(const dr_device_t *device)
{
    return device->txflows ? dr_txflows_num_flows(device->txflows) : 0;
}

// A device without a flow list answers AUD_ERR_INVALIDPARAMETER, the same as an index out of
// range.
aud_error_t dr_device_txflow_at_index(dr_device_t *device, unsigned index, dr_txflow_t **flow)
{
    return device->txflows ? dr_txflows_flow_at_index(device->txflows, index, flow) : AUD_ERR_INVALIDPARAMETER;
}

aud_error_t dr_device_txflow_with_id(dr_device_t *device, uint16_t id, dr_txflow_t **flow)
{
    return device->txflows ? dr_txflows_flow_with_id(device->txflows, id, flow) : AUD_ERR_INVALIDPARAMETER;
}

namespace {

// Writes a single id range into the query, starting at first and with 0 as its end, so that no
// last id is named.
bool OpenRange(dgcp_packet_buf *buf, uint16_t first)
{
    return arcp_query_range_init(buf) && arcp_query_range_add_range(buf, first, 0);
}

} // namespace

// Asks the device for its flows from id 1 on. When the component is not stale nothing is sent, so
// success is returned but the callback is not passed on. The replies are taken in by
// dr_device_handle_txflow_query.
aud_error_t dr_device_update_txflows(dr_device_t *device, dr_device_response_fn *callback, dr_request_id_t *request)
{
    if (!device->txflows || !dr_device_is_component_stale(device, DR_DEVICE_COMPONENT_TXFLOWS))
        return AUD_SUCCESS;
    const aud_error_t result = dr_device_send_request(device, callback, request, ARCP_OP_TX_FLOW_QUERY,
                                                      [](dgcp_packet_buf *buf) { return OpenRange(buf, 1); });
    // The old records go only after the query was sent; if sending fails, the list and its handles
    // stay usable. Handles obtained before this point no longer have a flow.
    if (result == AUD_SUCCESS)
        dr_txflows_clear(device->txflows);
    return result;
}

// Takes one reply page. While the device reports more items, the same request is sent again from
// the next id and stays open; the stale mark is cleared, the change announced and the request
// completed only with the last page. An error also ends the request, but leaves the component
// stale so that a later update queries again.
void dr_device_handle_txflow_query(dr_device_t *device, const dr_device_response_t *response)
{
    const uint8_t *message = response->message;
    aud_error_t result = AUD_SUCCESS;
    unsigned highest = 0;
    const unsigned count = dgcp_array_msg_count(message);
    for (unsigned i = 0; i < count && device->txflows; ++i) {
        const uint8_t *block = arcp_204_tx_bundles_at_index(message, i);
        if (!block)
            continue;
        const uint16_t id = arcp_204_tx_bundle_id(block);
        // An id above the device's flow limit contradicts the capabilities known so far, so the
        // device goes into the error state and the request ends at once, without announcing a
        // change.
        if (id > device->max_txflows) {
            dr_device_set_state(device, DR_DEVICE_STATE_ERROR, DR_ERR_CAPABILITIES_CHANGED, "TxFlowQuery: Invalid ID");
            dr_devices_complete_request(device->devices, response->request, DR_ERR_CAPABILITIES_CHANGED);
            return;
        }
        result = dr_txflows_add_flow_internal(device->txflows, block, message);
        if (result != AUD_SUCCESS)
            break;
        // The highest id is tracked rather than the last one, so the next page starts correctly
        // even if the blocks are not sorted.
        if (id > highest)
            highest = id;
    }
    // If the ids seen reach 16 and more items follow, the next range starts at 17. The limit keeps
    // the 16-bit id from wrapping: 0xFFFF plus 1 would start again at 0.
    if (result == AUD_SUCCESS && response->status_code == DGCP_STATUS_MORE_ITEMS && highest < 0xFFFF) {
        const uint16_t next = uint16_t(highest + 1);
        result = dr_device_resend(device, response->request, ARCP_OP_TX_FLOW_QUERY,
                                  [&](dgcp_packet_buf *buf) { return OpenRange(buf, next); });
        // The request is still under way, so it must be neither completed nor announced yet.
        if (result == AUD_SUCCESS)
            return;
    } else if (result == AUD_SUCCESS) {
        dr_device_clear_component_stale(device, DR_DEVICE_COMPONENT_TXFLOWS);
    }
    dr_device_fire_changes(device, 1u << DR_DEVICE_COMPONENT_TXFLOWS);
    dr_devices_complete_request(device->devices, response->request, result);
}

// ---- Changing flows --------------------------------------------------------------------

struct dr_txflow_config
{
    uint32_t kind;
    dr_device_t *device;
    uint16_t id;
    uint16_t flags;
    uint16_t num_slots;
    uint16_t num_interfaces;
    uint16_t flow_class;
    char name[32];
    uint32_t sample_rate;
    uint16_t encoding;
    uint16_t fpp;
    uint32_t latency_ns;
    dr_txchannel_t **slots;
    // Null until dr_txflow_config_set_address is first called. That state has meaning at commit:
    // without the array no addresses are sent and the persistent flag is encoded differently.
    dr_txflow_address_t *addresses;
};

namespace {

enum
{
    kConfigNewFlow = 1,
    kConfigNewChannels = 2,
    kMulticastDefaultPort = 4321,
    kApecVersion3 = 0x3000000
};

// Allocates the configuration and its slot array together and frees both if either fails, so the
// caller gets a complete configuration or none. *config is written only on success.
aud_error_t NewConfig(dr_device_t *device, uint32_t kind, uint16_t id, uint16_t num_slots,
                      dr_txflow_config_t **config)
{
    if (!config)
        return AUD_ERR_INVALIDPARAMETER;
    dr_txflow_config_t *made = static_cast<dr_txflow_config_t *>(calloc(1, sizeof(dr_txflow_config_t)));
    dr_txchannel_t **slots = static_cast<dr_txchannel_t **>(calloc(num_slots, sizeof(dr_txchannel_t *)));
    if (!made || !slots) {
        free(made);
        free(slots);
        return AUD_ERR_NOMEMORY;
    }
    made->kind = kind;
    made->device = device;
    made->id = id;
    made->num_slots = num_slots;
    made->slots = slots;
    made->num_interfaces = dr_device_num_interfaces(device);
    *config = made;
    return AUD_SUCCESS;
}

// Shared by the constructors for new flows. Checks the slot count against the device's limit
// before anything is allocated; a new flow starts out persistent and advertised.
aud_error_t NewFlowConfig(dr_device_t *device, uint16_t id, uint16_t num_slots, uint16_t flow_class,
                          dr_txflow_config_t **config)
{
    if (!device || num_slots == 0 || num_slots > dr_device_max_txflow_slots(device))
        return AUD_ERR_INVALIDPARAMETER;
    const aud_error_t result = NewConfig(device, kConfigNewFlow, id, num_slots, config);
    if (result == AUD_SUCCESS) {
        (*config)->flags = kFlagPersistent;
        (*config)->flow_class = flow_class;
    }
    return result;
}

// Counterpart of the address reading in dr_txflows_add_flow_internal: the port is turned to
// big-endian, so 4321 is sent as the bytes 0x10 0xE1, while the host is already in network order
// and is copied as it is.
void WriteAddress(arcp_sockaddr *out, const dr_txflow_address_t &address)
{
    memset(out, 0, sizeof *out);
    out->len = ARCP_SOCKADDR_LEN_INET;
    out->family = ARCP_SOCKADDR_FAMILY_INET;
    aud_put_u16_be(out->port, address.port);
    memcpy(out->addr, &address.host, 4);
}

// Chooses the format to send. A local device, or one from kApecVersion3 on, gets the rate and
// encoding set in the configuration. For the others those two settings are not used: the first
// occupied slot decides, and with no occupied slot the device's first transmit channel does.
aud_error_t CommitFormat(dr_txflow_config_t *config, uint8_t *format)
{
    dr_device_t *device = config->device;
    // Starts at 0 so that a version which is not filled in counts as an old one.
    uint32_t apec = 0;
    dr_device_get_apec_version(device, &apec);
    if (dr_device_is_local(device) || apec >= kApecVersion3) {
        arcp_channel_format_init(format);
        arcp_channel_format_set_rate(format, config->sample_rate);
        arcp_channel_format_set_encoding(format, config->encoding);
        return AUD_SUCCESS;
    }
    // Older routers take the format of the flow's channels.
    for (unsigned i = 0; i < config->num_slots; ++i) {
        if (config->slots[i])
            return dr_txchannel_get_preferred_format(config->slots[i], format);
    }
    return dr_device_get_preferred_format(device, format);
}

// Writes the flow as a single block into the request. It returns false as soon as a part cannot be
// written, which includes a part that does not fit, and the request must then not be used.
bool CommitBody(dr_txflow_config_t *config, const uint8_t *format, dgcp_packet_buf *buf)
{
    const uint16_t num_addrs = config->addresses ? config->num_interfaces : 0;
    if (!dgcp_array_msg_buffer_init(buf, 1, ARCP_BUNDLE_ENTRY_SIZE))
        return false;
    uint8_t *block = arcp_204_tx_bundles_alloc(buf, config->id, format, num_addrs, config->num_slots);
    if (!block)
        return false;
    uint16_t flags = 0;
    // The word that is sent is built anew: a persistent flow gives 6 with addresses and 2 without,
    // any other 0. The not-advertised bit is then added, so a persistent, addressed, unadvertised
    // flow gives 0x16.
    if (config->flags & kFlagPersistent)
        flags = config->addresses ? 6 : 2;
    if (config->flags & kFlagNotAdvertised)
        flags |= kFlagNotAdvertised;
    aud_put_u16_be(block + 2, flags);
    if (config->latency_ns && !arcp_tx_bundle_set_latency(block, buf, config->latency_ns))
        return false;
    if (config->fpp && !arcp_tx_bundle_set_fpp(block, buf, config->fpp))
        return false;
    if (config->name[0] && !arcp_tx_bundle_set_flow_label(block, buf, config->name))
        return false;
    if (!arcp_tx_bundle_set_flow_class(block, buf, config->flow_class == 2 ? ARCP_BUNDLE_FLOW_CLASS_AES67 : 1))
        return false;
    // An empty slot is sent as channel id 0, so the block names a channel id for each slot of the
    // flow.
    for (unsigned i = 0; i < config->num_slots; ++i)
        arcp_204_tx_bundle_set_slot_channel(block, i, config->slots[i] ? dr_txchannel_get_id(config->slots[i]) : 0);
    for (unsigned i = 0; i < num_addrs; ++i) {
        // A reference, so a default port filled in here stays in the configuration and is still
        // there if the commit fails and is repeated.
        dr_txflow_address_t &entry = config->addresses[i];
        if (aud_inaddr_is_multicast(entry.host) && entry.port == 0)
            entry.port = kMulticastDefaultPort;
        arcp_sockaddr address;
        WriteAddress(&address, entry);
        if (!arcp_204_tx_bundle_set_addr(block, buf, i, &address))
            return false;
    }
    return true;
}

} // namespace

// Asks the device to remove a manual flow. On success the caller's handle is released; on failure
// it remains the caller's. The record itself stays in the list until the next refresh clears it.
aud_error_t dr_txflow_delete(dr_txflow_t **flow, dr_device_response_fn *callback, dr_request_id_t *request)
{
    const dr_txflow_data *data = flow ? Data(*flow) : nullptr;
    if (!data)
        return DR_ERR_INVALID_HANDLE;
    if (data->flags & kFlagDeviceMade)
        return AUD_ERR_INVALIDPARAMETER;
    // Device and id are copied out so that nothing below has to read the record again once the
    // handle is released.
    dr_device_t *device = data->device;
    const uint16_t id = data->id;
    const aud_error_t result =
        dr_device_send_request(device, callback, request, ARCP_OP_TX_FLOW_SET, [&](dgcp_packet_buf *buf) {
            // A block that carries only the id, without format, addresses or slots, is the request
            // to remove that flow.
            return dgcp_array_msg_buffer_init(buf, 1, ARCP_BUNDLE_ENTRY_SIZE) &&
                   arcp_204_tx_bundles_alloc(buf, id, nullptr, 0, 0);
        });
    if (result != AUD_SUCCESS)
        return result;
    dr_txflow_release(flow);
    // dr_device_update_txflows queries only a stale component, so without this mark the removed
    // flow would stay listed.
    dr_device_mark_component_stale_inner(device, DR_DEVICE_COMPONENT_TXFLOWS, 1, 0);
    return AUD_SUCCESS;
}

// Starts a configuration with the id, slot count and present channels of a manual flow, for the
// caller to change and commit. It copies the slot entries, so later changes to the record do not
// reach it. Its kind makes the setters for advertising, persistence and flow class answer
// AUD_ERR_INVALIDSTATE.
aud_error_t dr_txflow_replace_channels(const dr_txflow_t *flow, dr_txflow_config_t **config)
{
    DR_TXFLOW_DATA(flow);
    if (data->flags & kFlagDeviceMade)
        return AUD_ERR_INVALIDPARAMETER;
    const aud_error_t result = NewConfig(data->device, kConfigNewChannels, data->id, data->num_slots, config);
    if (result != AUD_SUCCESS)
        return result;
    (*config)->flags = kFlagPersistent;
    for (unsigned i = 0; i < data->num_slots; ++i)
        (*config)->slots[i] = data->slots[i];
    return AUD_SUCCESS;
}

aud_error_t dr_txflow_config_new(dr_device_t *device, uint16_t id, uint16_t num_slots, dr_txflow_config_t **config)
{
    return NewFlowConfig(device, id, num_slots, 0, config);
}

aud_error_t dr_txflow_config_new_aes67_multicast(dr_device_t *device, uint16_t id, uint16_t num_slots,
                                                 dr_txflow_config_t **config)
{
    return NewFlowConfig(device, id, num_slots, 2, config);
}

// Frees the configuration and its arrays, not the channels. Null is accepted. After a successful
// commit it must not be called, since the commit has already done it.
void dr_txflow_config_discard(dr_txflow_config_t *config)
{
    if (!config)
        return;
    free(config->slots);
    free(config->addresses);
    free(config);
}

const char *dr_txflow_config_get_name(const dr_txflow_config_t *config)
{
    return config->name;
}

// Null or an empty name removes the name, and the commit then sends no label. A name that is not a
// valid label is refused and the previous one stays.
aud_error_t dr_txflow_config_set_name(dr_txflow_config_t *config, const char *name)
{
    if (!name || !name[0]) {
        config->name[0] = 0;
        return AUD_SUCCESS;
    }
    if (!arcp_is_valid_label(name))
        return AUD_ERR_INVALIDPARAMETER;
    snprintf(config->name, sizeof config->name, "%.31s", name);
    return AUD_SUCCESS;
}

aud_error_t dr_txflow_config_set_samplerate(dr_txflow_config_t *config, uint32_t sample_rate)
{
    config->sample_rate = sample_rate;
    return AUD_SUCCESS;
}

aud_error_t dr_txflow_config_set_encoding(dr_txflow_config_t *config, uint16_t encoding)
{
    config->encoding = encoding;
    return AUD_SUCCESS;
}

aud_error_t dr_txflow_config_set_fpp(dr_txflow_config_t *config, uint16_t fpp)
{
    config->fpp = fpp;
    return AUD_SUCCESS;
}

// Stored in nanoseconds in a 32-bit field, so 4294967 is the largest number of microseconds that
// fits. 0 means that no latency is sent.
aud_error_t dr_txflow_config_set_latency_us(dr_txflow_config_t *config, uint32_t latency_us)
{
    config->latency_ns = latency_us * 1000u;
    return AUD_SUCCESS;
}

uint16_t dr_txflow_config_num_slots(const dr_txflow_config_t *config)
{
    return config->num_slots;
}

dr_txchannel_t *dr_txflow_config_channel_at_slot(const dr_txflow_config_t *config, unsigned index)
{
    return index < config->num_slots ? config->slots[index] : nullptr;
}

// Puts the channel into the slot and takes it out of any other, so a channel added this way
// occupies one slot: adding the channel of slot 0 to slot 2 leaves slot 0 empty. A channel that
// was in the target slot is replaced.
aud_error_t dr_txflow_config_add_channel(dr_txflow_config_t *config, dr_txchannel_t *channel, unsigned index)
{
    if (!config || !channel || index >= config->num_slots)
        return AUD_ERR_INVALIDPARAMETER;
    if (config->slots[index] == channel)
        return AUD_SUCCESS;
    for (unsigned i = 0; i < config->num_slots; ++i) {
        if (config->slots[i] == channel)
            config->slots[i] = nullptr;
    }
    config->slots[index] = channel;
    return AUD_SUCCESS;
}

// Succeeds as well when no slot holds the channel.
aud_error_t dr_txflow_config_remove_channel(dr_txflow_config_t *config, const dr_txchannel_t *channel)
{
    if (!config || !channel)
        return AUD_ERR_INVALIDPARAMETER;
    for (unsigned i = 0; i < config->num_slots; ++i) {
        if (config->slots[i] == channel)
            config->slots[i] = nullptr;
    }
    return AUD_SUCCESS;
}

// Sets the slot directly: null empties it, and unlike dr_txflow_config_add_channel it leaves other
// slots that hold the same channel alone.
aud_error_t dr_txflow_config_set_channel_at_slot(dr_txflow_config_t *config, unsigned index,
                                                 dr_txchannel_t *channel)
{
    if (index >= config->num_slots)
        return AUD_ERR_INVALIDPARAMETER;
    config->slots[index] = channel;
    return AUD_SUCCESS;
}

aud_error_t dr_txflow_config_set_address(dr_txflow_config_t *config, unsigned index,
                                         const dr_txflow_address_t *address)
{
    if (index >= config->num_interfaces)
        return AUD_ERR_INVALIDPARAMETER;
    if (!config->addresses) {
        config->addresses =
            static_cast<dr_txflow_address_t *>(calloc(config->num_interfaces, sizeof(dr_txflow_address_t)));
        if (!config->addresses)
            return AUD_ERR_NOMEMORY;
    }
    if (address)
        config->addresses[index] = *address;
    else
        config->addresses[index].port = 0;
    return AUD_SUCCESS;
}

aud_error_t dr_txflow_config_set_advertised(dr_txflow_config_t *config, aud_bool_t on)
{
    if (config->kind != kConfigNewFlow)
        return AUD_ERR_INVALIDSTATE;
    // The flag records the opposite of the argument, so switching advertising on clears the bit.
    config->flags = uint16_t(on ? config->flags & ~kFlagNotAdvertised : config->flags | kFlagNotAdvertised);
    return AUD_SUCCESS;
}

aud_error_t dr_txflow_config_set_persistent(dr_txflow_config_t *config, aud_bool_t on)
{
    if (config->kind != kConfigNewFlow)
        return AUD_ERR_INVALIDSTATE;
    config->flags = uint16_t(on ? config->flags | kFlagPersistent : config->flags & ~kFlagPersistent);
    return AUD_SUCCESS;
}

// Accepts 0 to 2 and stores 0 as 1. The commit sends 2 as AES67 and anything else as class 1.
aud_error_t dr_txflow_config_set_flow_class(dr_txflow_config_t *config, uint16_t flow_class)
{
    if (config->kind != kConfigNewFlow)
        return AUD_ERR_INVALIDSTATE;
    if (flow_class > 2)
        return AUD_ERR_INVALIDPARAMETER;
    config->flow_class = flow_class ? flow_class : 1;
    return AUD_SUCCESS;
}

// Sends the configuration and consumes it on success: the pointer is then invalid. On an error it
// stays with the caller, who can change it, commit again or discard it. *request is set to null
// first, so it has a defined value even when the format cannot be determined.
aud_error_t dr_txflow_config_commit(dr_txflow_config_t *config, dr_device_response_fn *callback,
                                    dr_request_id_t *request)
{
    if (request)
        *request = nullptr;
    if (!config)
        return AUD_ERR_INVALIDPARAMETER;
    uint8_t format[ARCP_CHANNEL_FORMAT_SHORT_SIZE];
    aud_error_t result = CommitFormat(config, format);
    if (result != AUD_SUCCESS)
        return result;
    // Read before the configuration is freed, because the device is still needed to mark the flows
    // stale.
    dr_device_t *device = config->device;
    result = dr_device_send_request(device, callback, request, ARCP_OP_TX_FLOW_SET,
                                    [&](dgcp_packet_buf *buf) { return CommitBody(config, format, buf); });
    if (result != AUD_SUCCESS)
        return result;
    dr_txflow_config_discard(config);
    dr_device_mark_component_stale_inner(device, DR_DEVICE_COMPONENT_TXFLOWS, 1, 0);
    return AUD_SUCCESS;
}

// Takes the preferred format of the first transmit channel as that of the device; a device without
// transmit channels gives AUD_ERR_INVALIDPARAMETER.
aud_error_t dr_device_get_preferred_format(dr_device_t *device, uint8_t *format)
{
    dr_txchannel_t *first = dr_device_txchannel_at_index(device, 0);
    if (!first)
        return AUD_ERR_INVALIDPARAMETER;
    return dr_txchannel_get_preferred_format(first, format);
}
