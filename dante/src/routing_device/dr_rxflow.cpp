// Receive flow records of a device: added from the ARCP receive flow blocks of its flow
// queries into receive flow records of the routing model, read through registry
// handles, and the RXFLOWS refresh.

#include "dr_channels.h"
#include "dr_device_private.h"
#include "dr_rxflow.h"

#include "dante/src/routing/bundle.h"
#include "dante/src/routing/rx_template.h"
#include "dante/src/routing/routing_model_rx.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The handle id marks a registry handle as one of a receive flow, and Data() compares it before it
// casts the object pointer. The request code travels with the delete request. Nonzero manual
// fields are what let dr_rxflow_delete accept a flow.
enum
{
    kRxFlowHandleId = 2,
    kRequestCodeDelete = 3,
    kManualFields = 0x0780
};

} // namespace

// One receive flow as the handle table, the list and the routing model see it. A record outlives
// the flow it describes: dr_rxflows_clear leaves it allocated, and TakeRecord fills it again for
// the next flow that lands at its position.
struct dr_rxflow_data
{
    dr_handle_t *handle; // first: the handle table looks here
    // Lets the accessors reach the device from a bare handle, for the request version, the channel
    // lookup and the statistics arrays.
    dr_device_t *device;
    // Its slots and interfaces live in the buffers below, so it can be filled only after
    // dr_rxflow_data_ensure_allocated has succeeded.
    drm_rxflow_t flow;
    drm_rxflow_buffers_t buffers;
    // Nonzero once the buffers exist. It stays 0 after a failed allocation, so the next use of the
    // record tries again and the delete leaves the buffers alone.
    uint32_t buffers_allocated;
};

// A device's receive flows. The first num_flows pointers are the current flows in the order they
// were added; from there up to capacity a pointer is null or a spare record kept for reuse.
struct dr_rxflows
{
    dr_device_t *device;
    // Borrowed from the creator: dr_rxflows_delete detaches its records from this table but does
    // not free it.
    dr_handles_t *handles;
    uint16_t num_flows;
    uint16_t capacity;
    // Each record is allocated on its own and never moves: the routing model's buffers
    // point back at their flow.
    dr_rxflow_data **flows;
    // The slot room of each record's buffers, and the limit that every incoming flow or template
    // is held against.
    uint16_t max_slots;
};

namespace {

// Turns a handle into its record, or null for a null handle, one of another kind, or one whose
// flow was cleared. The last case works because dr_rxflows_clear and dr_rxflows_delete set the
// handle's object to null, so a holder gets an error rather than a record now describing another
// flow.
const dr_rxflow_data *Data(const dr_rxflow_t *flow)
{
    if (!flow || flow->id != kRxFlowHandleId || !flow->object)
        return nullptr;
    return static_cast<const dr_rxflow_data *>(flow->object);
}

// A null out pointer is refused before the table is asked, so no handle is taken that nobody could
// release. The record keeps the handle it got, which is how a later clear finds and detaches it.
aud_error_t Handle(dr_rxflows_t *list, dr_rxflow_data *record, dr_rxflow_t **handle)
{
    if (!handle)
        return AUD_ERR_INVALIDPARAMETER;
    dr_handle_t *got = dr_handles_get_handle(list->handles, record, kRxFlowHandleId);
    if (!got)
        return DR_ERR_NO_MORE_HANDLES;
    record->handle = got;
    *handle = got;
    return AUD_SUCCESS;
}

// Common end for an answer that does not fit what the device announced, and for exhausted memory:
// the device goes to ERROR with the action as its text, and the caller hands the same result on to
// complete the request.
aud_error_t Refuse(dr_device_t *device, const char *action)
{
    dr_device_set_state(device, DR_DEVICE_STATE_ERROR, DR_ERR_CAPABILITIES_CHANGED, action);
    return DR_ERR_CAPABILITIES_CHANGED;
}

// Looks through the slots in use, since one channel may sit in any of them. The id is the device's
// receive channel number, which counts from 1.
bool HoldsChannel(const dr_rxflow_data *record, uint16_t id)
{
    for (unsigned slot = 0; slot < record->flow.num_slots; ++slot) {
        const drm_idset_t *set = drm_rxflow_channels_at_slot(&record->flow, slot);
        if (set && drm_idset_contains(set, id))
            return true;
    }
    return false;
}

// Allocates a record's buffers once, sized by the device's counts at that moment, with room for at
// least one interface. Later changes of those counts do not resize them, which is why the add
// methods also test a flow against its own max_slots and max_interfaces.
aud_error_t dr_rxflow_data_ensure_allocated(dr_rxflows_t *list, dr_rxflow_data *record)
{
    dr_device_t *device = list->device;
    const uint16_t channels = device->num_rxchannels;
    const uint16_t interfaces = device->num_interfaces ? device->num_interfaces : 1;
    if (!record->buffers_allocated) {
        const aud_error_t result =
            drm_rxflow_buffers_alloc(&record->flow, &record->buffers, list->max_slots, interfaces, channels);
        if (result != AUD_SUCCESS)
            return result;
        record->buffers_allocated = 1;
    }
    return AUD_SUCCESS;
}

// The next free record of the list for a new flow (counted by the caller once it is
// filled); the device goes to ERROR when memory runs out.
aud_error_t TakeRecord(dr_rxflows_t *list, uint16_t id, const char *flows_action, const char *flow_action,
                       dr_rxflow_data **out)
{
    dr_device_t *device = list->device;
    // The pointer array starts at 4 and doubles: 4, 8, 16 and on to 32768. The next step, 65536,
    // would not fit the 16-bit capacity, so it is refused like a failed allocation. Only the
    // pointers are copied; the records stay where they are.
    if (list->num_flows == list->capacity) {
        const unsigned capacity = list->capacity ? 2u * list->capacity : 4u;
        dr_rxflow_data **flows =
            capacity <= 0xFFFF ? static_cast<dr_rxflow_data **>(calloc(capacity, sizeof(dr_rxflow_data *))) : nullptr;
        if (!flows)
            return Refuse(device, flows_action);
        if (list->flows)
            memcpy(flows, list->flows, list->capacity * sizeof(dr_rxflow_data *));
        free(list->flows);
        list->flows = flows;
        list->capacity = uint16_t(capacity);
    }
    // A null entry has never held a flow. Otherwise a record left from before a clear, or from an
    // add that failed, is taken again together with its buffers.
    if (!list->flows[list->num_flows]) {
        list->flows[list->num_flows] = static_cast<dr_rxflow_data *>(calloc(1, sizeof(dr_rxflow_data)));
        if (!list->flows[list->num_flows])
            return Refuse(device, flow_action);
    }
    dr_rxflow_data *record = list->flows[list->num_flows];
    record->device = device;
    // A reused record must not start with a handle from its earlier life, or that old handle could
    // lead to the new flow.
    record->handle = nullptr;
    if (dr_rxflow_data_ensure_allocated(list, record) != AUD_SUCCESS)
        return Refuse(device, flow_action);
    record->flow.id = id;
    *out = record;
    return AUD_SUCCESS;
}

} // namespace

// Declares the local "data" and leaves the enclosing function with DR_ERR_INVALID_HANDLE when the
// handle is no longer good. Use it once per function, as a statement of its own, in functions
// returning aud_error_t. The out parameters are still untouched when it returns.
#define DR_RXFLOW_DATA(flow)                                                                                           \
    const dr_rxflow_data *data = Data(flow);                                                                           \
    if (!data)                                                                                                         \
    return DR_ERR_INVALID_HANDLE

// The list starts without records; the pointer array comes with the first flow. Null when memory
// runs out. The device and the handle table must outlive the list.
dr_rxflows_t *dr_rxflows_new(dr_device_t *device, dr_handles_t *handles, uint16_t max_slots)
{
    dr_rxflows_t *list = static_cast<dr_rxflows_t *>(calloc(1, sizeof(dr_rxflows_t)));
    if (!list)
        return nullptr;
    list->device = device;
    list->handles = handles;
    list->max_slots = max_slots;
    return list;
}

// Detaches the handles first, so that callers still holding one get an invalid handle instead of
// freed memory. A null list is accepted.
void dr_rxflows_delete(dr_rxflows_t *list)
{
    if (!list)
        return;
    for (unsigned i = 0; i < list->num_flows; ++i) {
        if (list->flows[i]->handle) {
            list->flows[i]->handle->object = nullptr;
            list->flows[i]->handle = nullptr;
        }
    }
    // Runs to capacity, not num_flows: spare records behind the current flows own buffers too and
    // would leak otherwise.
    for (unsigned i = 0; i < list->capacity; ++i) {
        if (!list->flows[i])
            continue;
        if (list->flows[i]->buffers_allocated)
            drm_rxflow_buffers_delete(&list->flows[i]->buffers);
        free(list->flows[i]);
    }
    free(list->flows);
    free(list);
}

// Empties the list but keeps the records and their buffers for the next answer. Handles held by
// callers turn invalid here, yet their holders must still release them.
void dr_rxflows_clear(dr_rxflows_t *list)
{
    for (unsigned i = 0; i < list->num_flows; ++i) {
        dr_rxflow_data *record = list->flows[i];
        // The channels of an AES67 flow are marked before the flow is dropped, because its slot
        // sets are the one place this list has them. dr_device_handle_rxflow_query takes the marks
        // back after the last page and reports the channels as changed.
        if (record->flow.flow_class == DRM_RXFLOW_CLASS_AES67) {
            for (unsigned id = 1; id <= list->device->num_rxchannels; ++id) {
                if (HoldsChannel(record, uint16_t(id)))
                    dr_rxchannel_set_flowsub_schedule_remove(dr_device_rxchannel_with_id(list->device, uint16_t(id)),
                                                             1);
            }
        }
        if (record->handle) {
            record->handle->object = nullptr;
            record->handle = nullptr;
        }
    }
    list->num_flows = 0;
}

uint16_t dr_rxflows_num_flows(const dr_rxflows_t *list)
{
    return list->num_flows;
}

// The index counts from 0 and holds until the list is next cleared or added to. On success the
// caller owns a handle to be given back with dr_rxflow_release.
aud_error_t dr_rxflows_flow_at_index(dr_rxflows_t *list, unsigned index, dr_rxflow_t **handle)
{
    if (index >= list->num_flows)
        return AUD_ERR_INVALIDPARAMETER;
    return Handle(list, list->flows[index], handle);
}

aud_error_t dr_rxflows_flow_with_id(dr_rxflows_t *list, uint16_t id, dr_rxflow_t **handle)
{
    for (unsigned i = 0; i < list->num_flows; ++i) {
        if (list->flows[i]->flow.id == id)
            return Handle(list, list->flows[i], handle);
    }
    return AUD_ERR_NOTFOUND;
}

// The first flow in list order with the channel in one of its slots. A null channel gives
// AUD_ERR_INVALIDPARAMETER, while a channel in no flow gives AUD_ERR_NOTFOUND.
aud_error_t dr_rxflows_flow_with_channel(dr_rxflows_t *list, const dr_rxchannel_t *channel, dr_rxflow_t **handle)
{
    if (!channel)
        return AUD_ERR_INVALIDPARAMETER;
    for (unsigned i = 0; i < list->num_flows; ++i) {
        if (HoldsChannel(list->flows[i], dr_rxchannel_get_id(channel)))
            return Handle(list, list->flows[i], handle);
    }
    return AUD_ERR_NOTFOUND;
}

// Answers without taking a handle. 0 means no channel, no flow with it, or a latency below one
// microsecond; the division drops the remainder, so 1000999 ns reads as 1000.
uint32_t dr_rxflows_latency_us_for_channel(const dr_rxflows_t *list, const dr_rxchannel_t *channel)
{
    if (!channel)
        return 0;
    for (unsigned i = 0; i < list->num_flows; ++i) {
        if (HoldsChannel(list->flows[i], dr_rxchannel_get_id(channel)))
            return list->flows[i]->flow.latency_ns / 1000;
    }
    return 0;
}

// Writes one flow block into the record with the same id, or into a new one. Repeating a block
// therefore updates the flow instead of doubling it, and handles on it stay good. A new record is
// counted after it is filled, so an error on the way leaves it outside the list.
aud_error_t dr_rxflows_add_flow_internal(dr_rxflows_t *list, const uint8_t *block, const uint8_t *message)
{
    dr_device_t *device = list->device;
    const uint16_t id = arcp_204_rx_bundle_id(block);
    dr_rxflow_data *record = nullptr;
    bool taken = false;
    for (unsigned i = 0; i < list->num_flows && !record; ++i) {
        if (list->flows[i]->flow.id == id)
            record = list->flows[i];
    }
    if (!record) {
        const aud_error_t result = TakeRecord(list, id, "AddRxFlow: Allocating Memory For Flows",
                                              "AddRxFlow: Allocating Memory For Flow", &record);
        if (result != AUD_SUCCESS)
            return result;
        taken = true;
    }
    drm_rxflow_t *flow = &record->flow;
    // Clears first, so nothing of an earlier flow shows through where this block has no value. The
    // id is written after the clears for the same reason.
    drm_rxflow_clear_config(flow);
    drm_rxflow_clear_status(flow);
    flow->id = id;
    const uint16_t num_slots = arcp_204_rx_bundle_num_slots(block);
    // Tested before num_slots is stored, because later loops index the slot buffers with it. Both
    // limits matter: the list's own, and the room this record was really given.
    if (num_slots > list->max_slots || num_slots > flow->max_slots)
        return Refuse(device, "AddRxFlow: NumSlots > MaxSlots");
    flow->num_slots = num_slots;
    const uint16_t num_interfaces = arcp_204_rx_bundle_num_addrs(block);
    if (num_interfaces > device->num_interfaces || num_interfaces > flow->max_interfaces)
        return Refuse(device, "AddRxFlow: NumInterfaces > MaxInterfaces");
    flow->num_interfaces = num_interfaces;
    const uint8_t *format = arcp_204_rx_bundle_format(block);
    flow->format.samplerate = arcp_channel_format_rate(format);
    flow->format.encoding = arcp_channel_format_encoding(format);
    const uint16_t flags = arcp_204_rx_bundle_flags(block);
    // Moves the message's flag bits over to the routing model's own flags one by one; the two sets
    // are separate and must not be copied as a whole.
    flow->config_flags = uint16_t(((flags & ARCP_BUNDLE_FLAG_PERSISTENT) ? DRM_RXFLOW_CONFIG_PERSISTENT : 0) |
                                  ((flags & ARCP_RX_BUNDLE_FLAG_FLOW_SUBSCRIPTION) ? DRM_RXFLOW_CONFIG_FLOW_SUBSCRIPTION
                                                                                   : 0));
    // A flow not marked as made by the device counts as manual. This holds from request version
    // 0x2600 on; the branch for older devices below sets it back to 0, so their flows cannot be
    // deleted through dr_rxflow_delete.
    flow->manual_flags = (flags & ARCP_BUNDLE_FLAG_DEVICE_MADE) ? 0 : kManualFields;
    if (dr_device_get_request_version(device) >= 0x2600) {
        const uint8_t *status = arcp_rx_bundle_status(block, message);
        if (!status)
            return AUD_ERR_INVALIDDATA;
        // One bit per interface, lowest bit first. With active = 2 and two interfaces, interface 0
        // gets status 0 and interface 1 gets status 1.
        const uint16_t active = arcp_rx_bundle_status_active_interfaces(status);
        for (unsigned j = 0; j < flow->num_interfaces; ++j)
            flow->interfaces[j]->status = (active >> j) & 1;
        flow->latency_ns = arcp_rx_bundle_status_latency(status);
        flow->status_word = arcp_rx_bundle_status_status(status);
        uint16_t flow_class = 0;
        uint16_t value = 0;
        arcp_rx_bundle_status_flow_class(status, message, &flow_class, &value);
        // The class stays 0 for a class not handled here, and for an AES67 flow whose extra block
        // cannot be read. Such a flow is still listed, but its channels get no slot id and its
        // AES67 getters answer 0.
        flow->flow_class = 0;
        if (flow_class <= 1) {
            flow->flow_class = DRM_RXFLOW_CLASS_ORDINARY;
        } else if (flow_class == ARCP_BUNDLE_FLOW_CLASS_AES67) {
            arcp_aes67_flow_info information;
            if (arcp_rx_bundle_status_aes67(status, message, &information)) {
                flow->flow_class = DRM_RXFLOW_CLASS_AES67;
                flow->rtp_sdp_session_id = information.sdp_session_id;
                flow->rtp_transmitter_addr = information.origin_addr;
                flow->media_clock_offset = information.media_clock_offset;
            }
        }
    } else {
        flow->manual_flags = 0;
        flow->status_word = 0;
        flow->latency_ns = 0;
    }
    const uint16_t words = arcp_204_rx_bundle_map_words(block);
    for (unsigned slot = 0; slot < flow->num_slots; ++slot) {
        drm_idset_t *set = drm_rxflow_channels_at_slot(flow, slot);
        if (!set)
            continue;
        // Emptied before the map is looked up, so a slot without a map ends up empty rather than
        // with the channels of an earlier flow.
        drm_idset_clear(set);
        const uint8_t *map = arcp_204_rx_bundle_chan_map(block, message, slot);
        if (!map)
            continue;
        // Each map word covers 16 channels, so the loop stops at the smaller of the device's
        // channel count and the map's reach. With 64 receive channels and 2 words it tests
        // channels 1 to 32 and does not read past the map.
        for (unsigned c = 1; c <= device->num_rxchannels && c <= 16u * words; ++c) {
            if (!arcp_rx_channel_map_has_chan(map, uint16_t(c)))
                continue;
            drm_idset_add(set, uint16_t(c));
            // Slots count from 0 in the loop but from 1 as a slot id, so slot 0 is stored as 1.
            // The class must be known by now, which is why the status is read before the maps.
            if (flow->flow_class == DRM_RXFLOW_CLASS_AES67)
                dr_rxchannel_set_flow_slot_id(dr_device_rxchannel_with_id(device, uint16_t(c)), uint16_t(slot + 1));
        }
    }
    // The port is turned into host order, while the address is passed on as it stands in the
    // message. An interface with a missing or non-IPv4 address gets a null address, which
    // dr_rxflow_address_at_index reports as 0 and port 0.
    for (unsigned j = 0; j < flow->num_interfaces; ++j) {
        aud_sockaddr_t *target = &flow->interfaces[j]->address;
        const arcp_sockaddr *address = arcp_204_rx_bundle_addr(block, message, j);
        if (address && address->family == ARCP_SOCKADDR_FAMILY_INET)
            aud_sockaddr_init_inet(target, arcp_sockaddr_inaddr_raw(address),
                                   dgcp_ntohs(arcp_sockaddr_port_raw(address)));
        else
            aud_sockaddr_init_null(target);
    }
    // From here the flow is visible to the lookups. A record found by its id was counted already
    // and must not be counted twice.
    if (taken)
        ++list->num_flows;
    // The flow query handler reports the flows as changed itself, so a manual flow adds just the
    // channel event here.
    if (flow->manual_flags)
        dr_device_fire_changes(device, 1u << DR_DEVICE_COMPONENT_RXCHANNELS);
    return AUD_SUCCESS;
}

// The template counterpart of dr_rxflows_add_flow_internal, with the same rule for ids and for
// counting. It copies from the caller's working flow and fires no change event; the caller does
// that. *out is set on success only and points into the list, so it is good until the next clear.
aud_error_t dr_rxflows_add_template_internal(dr_rxflows_t *list, const drm_rxflow_t *template_flow,
                                             dr_rxflow_data **out)
{
    if (!list || !template_flow || !out)
        return AUD_ERR_INVALIDPARAMETER;
    dr_device_t *device = list->device;
    dr_rxflow_data *record = nullptr;
    bool taken = false;
    for (unsigned i = 0; i < list->num_flows && !record; ++i) {
        if (list->flows[i]->flow.id == template_flow->id)
            record = list->flows[i];
    }
    if (!record) {
        const aud_error_t result = TakeRecord(list, template_flow->id, "AddRxTemplate: Allocating Memory for flows",
                                              "AddRxTemplate: Allocating Memory for flow", &record);
        if (result != AUD_SUCCESS)
            return result;
        taken = true;
    }
    drm_rxflow_t *flow = &record->flow;
    drm_rxflow_clear_config(flow);
    drm_rxflow_clear_status(flow);
    // The room is tested before the copy, so a template with more slots or interfaces than the
    // record's buffers is refused and not copied.
    if (template_flow->num_slots > list->max_slots || template_flow->num_slots > flow->max_slots)
        return Refuse(device, "AddRxTemplate: NumSlots > MaxSlots");
    if (template_flow->num_interfaces > device->num_interfaces || template_flow->num_interfaces > flow->max_interfaces)
        return Refuse(device, "AddRxTemplate: NumInterfaces > MaxInterfaces");
    drm_rxflow_copy_config(flow, template_flow, nullptr, nullptr);
    drm_rxflow_copy_status(flow, template_flow, nullptr);
    flow->id = template_flow->id;
    if (taken)
        ++list->num_flows;
    *out = record;
    return AUD_SUCCESS;
}

// Null for an invalid handle, in which case *device is left as it was. The flow belongs to the
// list, so the pointer must not be kept across a clear.
const drm_rxflow_t *dr_rxflow_handle_flow(const dr_rxflow_t *handle, dr_device_t **device)
{
    const dr_rxflow_data *data = Data(handle);
    if (!data)
        return nullptr;
    if (device)
        *device = data->device;
    return &data->flow;
}

drm_rxflow_t *dr_rxflow_data_flow(dr_rxflow_data *data)
{
    return &data->flow;
}

// ---- Accessors -----------------------------------------------------------------------

namespace {

// Lets the name getters answer null for an unset name, so that callers have one test for a missing
// text.
const char *NonEmpty(const char *text)
{
    return text[0] ? text : nullptr;
}

} // namespace

aud_error_t dr_rxflow_get_id(const dr_rxflow_t *flow, uint16_t *id)
{
    DR_RXFLOW_DATA(flow);
    *id = data->flow.id;
    return AUD_SUCCESS;
}

aud_error_t dr_rxflow_get_name(const dr_rxflow_t *flow, const char **name)
{
    DR_RXFLOW_DATA(flow);
    *name = NonEmpty(data->flow.name);
    return AUD_SUCCESS;
}

aud_error_t dr_rxflow_get_tx_device_name(const dr_rxflow_t *flow, const char **name)
{
    DR_RXFLOW_DATA(flow);
    *name = NonEmpty(data->flow.tx_device);
    return AUD_SUCCESS;
}

aud_error_t dr_rxflow_get_tx_flow_name(const dr_rxflow_t *flow, const char **name)
{
    DR_RXFLOW_DATA(flow);
    *name = NonEmpty(data->flow.tx_flow);
    return AUD_SUCCESS;
}

// The mode comes from drm_rxflow_get_mode: 1 is manual here, 2 a multicast template and 3 a
// unicast template. At most one of the three getters can therefore answer true for a flow.
aud_error_t dr_rxflow_is_manual(const dr_rxflow_t *flow, aud_bool_t *manual)
{
    DR_RXFLOW_DATA(flow);
    *manual = drm_rxflow_get_mode(&data->flow) == 1;
    return AUD_SUCCESS;
}

aud_error_t dr_rxflow_is_persistent(const dr_rxflow_t *flow, aud_bool_t *persistent)
{
    DR_RXFLOW_DATA(flow);
    *persistent = (data->flow.config_flags & DRM_RXFLOW_CONFIG_PERSISTENT) ? 1 : 0;
    return AUD_SUCCESS;
}

// Interface 0 decides for the whole flow. Without interface buffers the answer is AUD_ERR_NODATA,
// and with a non-IPv4 or null address it is false.
aud_error_t dr_rxflow_is_multicast(const dr_rxflow_t *flow, aud_bool_t *multicast)
{
    DR_RXFLOW_DATA(flow);
    if (!data->flow.interfaces || data->flow.max_interfaces == 0)
        return AUD_ERR_NODATA;
    const aud_sockaddr_t *address = &data->flow.interfaces[0]->address;
    *multicast = address->sa.family == AUD_AF_INET && aud_sockaddr_is_multicast(address);
    return AUD_SUCCESS;
}

aud_error_t dr_rxflow_get_format(const dr_rxflow_t *flow, uint32_t *sample_rate, uint16_t *encoding)
{
    DR_RXFLOW_DATA(flow);
    if (sample_rate)
        *sample_rate = data->flow.format.samplerate;
    if (encoding)
        *encoding = data->flow.format.encoding;
    return AUD_SUCCESS;
}

aud_error_t dr_rxflow_get_latency_us(const dr_rxflow_t *flow, uint32_t *latency)
{
    DR_RXFLOW_DATA(flow);
    *latency = data->flow.latency_ns / 1000;
    return AUD_SUCCESS;
}

// Rebuilds the mask from the statuses stored by dr_rxflows_add_flow_internal: statuses 0 and 1 on
// two interfaces give 2. Below request version 0x2600 no status is read from the flow block, so
// the answer is AUD_ERR_VERSION instead of an empty mask.
aud_error_t dr_rxflow_get_connections_active(const dr_rxflow_t *flow, uint16_t *mask)
{
    DR_RXFLOW_DATA(flow);
    if (dr_device_get_request_version(data->device) < 0x2600)
        return AUD_ERR_VERSION;
    uint16_t bits = 0;
    for (unsigned j = 0; j < data->flow.num_interfaces; ++j) {
        if (data->flow.interfaces[j]->status == 1)
            bits = uint16_t(bits | (1u << j));
    }
    *mask = bits;
    return AUD_SUCCESS;
}

aud_error_t dr_rxflow_num_slots(const dr_rxflow_t *flow, uint16_t *count)
{
    DR_RXFLOW_DATA(flow);
    *count = data->flow.num_slots;
    return AUD_SUCCESS;
}

aud_error_t dr_rxflow_num_slot_channels(const dr_rxflow_t *flow, unsigned slot, uint16_t *count)
{
    DR_RXFLOW_DATA(flow);
    // Slots count from 0. The bound is the flow's slots in use and not its buffers, which may have
    // room for more.
    const drm_idset_t *set = slot < data->flow.num_slots ? drm_rxflow_channels_at_slot(&data->flow, slot) : nullptr;
    if (!set)
        return AUD_ERR_INVALIDPARAMETER;
    *count = set->num_ids;
    return AUD_SUCCESS;
}

// The index counts within the slot's set, from 0 to one below dr_rxflow_num_slot_channels. The set
// holds ids, so the channel object is looked up in the device on every call.
aud_error_t dr_rxflow_slot_channel_at_index(const dr_rxflow_t *flow, unsigned slot, unsigned index,
                                            dr_rxchannel_t **channel)
{
    DR_RXFLOW_DATA(flow);
    const drm_idset_t *set = slot < data->flow.num_slots ? drm_rxflow_channels_at_slot(&data->flow, slot) : nullptr;
    if (!set || index >= set->num_ids)
        return AUD_ERR_INVALIDPARAMETER;
    *channel = dr_device_rxchannel_with_id(data->device, drm_idset_get_nth_element(set, uint16_t(index)));
    return AUD_SUCCESS;
}

aud_error_t dr_rxflow_num_interfaces(const dr_rxflow_t *flow, uint16_t *count)
{
    DR_RXFLOW_DATA(flow);
    *count = data->flow.num_interfaces;
    return AUD_SUCCESS;
}

aud_error_t dr_rxflow_address_at_index(const dr_rxflow_t *flow, unsigned index, dr_rxflow_address_t *address)
{
    DR_RXFLOW_DATA(flow);
    if (index >= data->flow.num_interfaces)
        return AUD_ERR_INVALIDPARAMETER;
    const aud_sockaddr_t *held = &data->flow.interfaces[index]->address;
    if (held->sa.family == AUD_AF_INET) {
        address->host = held->in.addr;
        address->port = aud_sockaddr_port(held);
    } else {
        address->host = 0;
        address->port = 0;
    }
    return AUD_SUCCESS;
}

aud_error_t dr_rxflow_get_flow_class(const dr_rxflow_t *flow, uint16_t *flow_class)
{
    DR_RXFLOW_DATA(flow);
    *flow_class = data->flow.flow_class;
    return AUD_SUCCESS;
}

aud_error_t dr_rxflow_release(dr_rxflow_t **flow)
{
    return dr_handle_release(flow);
}

aud_error_t dr_rxflow_is_multicast_template(const dr_rxflow_t *flow, aud_bool_t *multicast_template)
{
    DR_RXFLOW_DATA(flow);
    *multicast_template = drm_rxflow_get_mode(&data->flow) == 2;
    return AUD_SUCCESS;
}

aud_error_t dr_rxflow_is_unicast_template(const dr_rxflow_t *flow, aud_bool_t *unicast_template)
{
    DR_RXFLOW_DATA(flow);
    *unicast_template = drm_rxflow_get_mode(&data->flow) == 3;
    return AUD_SUCCESS;
}

// This and the two getters below answer 0 with AUD_SUCCESS for a flow of another class. Since 0
// may also be a real value, ask dr_rxflow_get_flow_class when the difference matters.
aud_error_t dr_rxflow_get_aes67_media_clock_offset(const dr_rxflow_t *flow, uint32_t *offset)
{
    DR_RXFLOW_DATA(flow);
    *offset = data->flow.flow_class == DRM_RXFLOW_CLASS_AES67 ? data->flow.media_clock_offset : 0;
    return AUD_SUCCESS;
}

aud_error_t dr_rxflow_get_aes67_sdp_session_id(const dr_rxflow_t *flow, uint64_t *session)
{
    DR_RXFLOW_DATA(flow);
    *session = data->flow.flow_class == DRM_RXFLOW_CLASS_AES67 ? data->flow.rtp_sdp_session_id : 0;
    return AUD_SUCCESS;
}

aud_error_t dr_rxflow_get_aes67_sdp_origin_addr(const dr_rxflow_t *flow, uint32_t *address)
{
    DR_RXFLOW_DATA(flow);
    *address = data->flow.flow_class == DRM_RXFLOW_CLASS_AES67 ? data->flow.rtp_transmitter_addr : 0;
    return AUD_SUCCESS;
}

namespace {

// Where a flow's value on an interface sits in the device's statistics arrays.
size_t ErrorIndex(const dr_rxflow_data *data, unsigned intf)
{
    uint16_t max_flows = 0;
    dr_device_max_rxflows(data->device, &max_flows);
    return size_t(intf) * max_flows + data->flow.id - 1u;
}

// Tests the id against the device's flow maximum and the interface against the device's count, not
// the flow's, because the device's counts lay out the arrays.
bool ErrorIndexInRange(const dr_rxflow_data *data, unsigned intf)
{
    uint16_t max_flows = 0;
    return data->flow.id >= 1 && dr_device_max_rxflows(data->device, &max_flows) == AUD_SUCCESS &&
           data->flow.id <= max_flows && intf < dr_device_num_interfaces(data->device);
}

} // namespace

aud_error_t dr_rxflow_get_error_flags(const dr_rxflow_t *flow, unsigned intf, uint16_t *flags,
                                      dr_rxflow_error_time_t *time)
{
    DR_RXFLOW_DATA(flow);
    // An interface the flow does not have is the caller's mistake and gives
    // AUD_ERR_INVALIDPARAMETER. Statistics not there, or a position outside them, give
    // AUD_ERR_NODATA. Nothing is written in either case, and null outs are skipped.
    if (intf >= data->flow.num_interfaces)
        return AUD_ERR_INVALIDPARAMETER;
    const uint16_t *values = nullptr;
    dr_rxflow_error_time_t stamp = {0, 0};
    if (dr_device_get_rxflow_error_flags(data->device, &values, &stamp) != AUD_SUCCESS ||
        !ErrorIndexInRange(data, intf))
        return AUD_ERR_NODATA;
    if (flags)
        *flags = values[ErrorIndex(data, intf)];
    if (time)
        *time = stamp;
    return AUD_SUCCESS;
}

aud_error_t dr_rxflow_get_error_field_uint32(const dr_rxflow_t *flow, unsigned intf, unsigned row,
                                             uint32_t *value, dr_rxflow_error_time_t *time)
{
    DR_RXFLOW_DATA(flow);
    // The row picks one of the DR_RXFLOW_ERROR_FIELD arrays, each with its own time stamp. It is
    // tested here so that a bad row is told apart from a field without data.
    if (intf >= data->flow.num_interfaces || row >= DR_RXFLOW_ERROR_NUM_FIELDS)
        return AUD_ERR_INVALIDPARAMETER;
    const uint32_t *values = nullptr;
    dr_rxflow_error_time_t stamp = {0, 0};
    if (dr_device_get_rxflow_error_fields(data->device, row, &values, &stamp) != AUD_SUCCESS ||
        !ErrorIndexInRange(data, intf))
        return AUD_ERR_NODATA;
    if (value)
        *value = values[ErrorIndex(data, intf)];
    if (time)
        *time = stamp;
    return AUD_SUCCESS;
}

// Asks the device to delete a flow by setting its id with no format, slots or addresses. The local
// list is not touched here. Flows without manual flags are refused.
aud_error_t dr_rxflow_delete(dr_rxflow_t **flow, dr_device_response_fn *callback, dr_request_id_t *request)
{
    const dr_rxflow_data *data = flow ? Data(*flow) : nullptr;
    if (!data)
        return DR_ERR_INVALID_HANDLE;
    if (data->flow.manual_flags == 0)
        return AUD_ERR_INVALIDPARAMETER;
    const uint16_t id = data->flow.id;
    const aud_error_t result = dr_device_send_request(
        data->device, callback, request, ARCP_OP_RX_FLOW_SET,
        [&](dgcp_packet_buf *buf) {
            return dgcp_array_msg_buffer_init(buf, 1, ARCP_BUNDLE_ENTRY_SIZE) &&
                   arcp_204_rx_bundles_alloc(buf, id, nullptr, 0, 0, 0);
        },
        kRequestCodeDelete);
    // The handle is given up once the request is on its way. When the send fails the caller still
    // owns it and can try again.
    if (result == AUD_SUCCESS)
        dr_rxflow_release(flow);
    return result;
}

// ---- The device's flows --------------------------------------------------------------

uint16_t dr_device_num_rxflows(const dr_device_t *device)
{
    // This and the four lookups below stand in for a device without a flow list: counts and
    // latencies are 0, and a lookup gives AUD_ERR_INVALIDPARAMETER, not AUD_ERR_NOTFOUND.
    return device->rxflows ? dr_rxflows_num_flows(device->rxflows) : 0;
}

aud_error_t dr_device_rxflow_at_index(dr_device_t *device, unsigned index, dr_rxflow_t **flow)
{
    return device->rxflows ? dr_rxflows_flow_at_index(device->rxflows, index, flow) : AUD_ERR_INVALIDPARAMETER;
}

aud_error_t dr_device_rxflow_with_id(dr_device_t *device, uint16_t id, dr_rxflow_t **flow)
{
    return device->rxflows ? dr_rxflows_flow_with_id(device->rxflows, id, flow) : AUD_ERR_INVALIDPARAMETER;
}

aud_error_t dr_device_rxflow_with_channel(dr_device_t *device, const dr_rxchannel_t *channel, dr_rxflow_t **flow)
{
    return device->rxflows ? dr_rxflows_flow_with_channel(device->rxflows, channel, flow) : AUD_ERR_INVALIDPARAMETER;
}

uint32_t dr_device_rxflow_latency_us_for_channel(const dr_device_t *device, const dr_rxchannel_t *channel)
{
    return device->rxflows ? dr_rxflows_latency_us_for_channel(device->rxflows, channel) : 0;
}

namespace {

// Builds the query body for one page, beginning at flow id first. The first request starts at 1,
// and each further page starts one past what the answer before it reached.
bool OpenRange(dgcp_packet_buf *buf, uint16_t first)
{
    return arcp_query_range_init(buf) && arcp_query_range_add_range(buf, first, 0);
}

} // namespace

// With no flow list, or flows that are not stale, it returns AUD_SUCCESS without sending, so the
// callback will not run and *request is not set; callers must not wait for it.
aud_error_t dr_device_update_rxflows(dr_device_t *device, dr_device_response_fn *callback, dr_request_id_t *request)
{
    if (!device->rxflows || !dr_device_is_component_stale(device, DR_DEVICE_COMPONENT_RXFLOWS))
        return AUD_SUCCESS;
    const aud_error_t result = dr_device_send_request(device, callback, request, ARCP_OP_RX_FLOW_QUERY,
                                                      [](dgcp_packet_buf *buf) { return OpenRange(buf, 1); });
    // Cleared after the send succeeded, so a failed send keeps the old flows readable. From here
    // until the answer the list is empty and earlier handles are invalid.
    if (result == AUD_SUCCESS)
        dr_rxflows_clear(device->rxflows);
    return result;
}

// Takes in one page of flows. Every way out either completes the request or sends it again for the
// next page, so the caller sees one completion for the whole refresh.
void dr_device_handle_rxflow_query(dr_device_t *device, const dr_device_response_t *response)
{
    const uint8_t *message = response->message;
    const uint32_t rxflows_changed = 1u << DR_DEVICE_COMPONENT_RXFLOWS;
    unsigned highest = 0;
    const unsigned count = dgcp_array_msg_count(message);
    for (unsigned i = 0; i < count && device->rxflows; ++i) {
        const uint8_t *block = arcp_204_rx_bundles_at_index(message, i);
        if (!block)
            continue;
        const uint16_t id = arcp_204_rx_bundle_id(block);
        // An id above the announced maximum means the device is not what it was when it was
        // opened. It also would not fit the statistics layout, so the device goes to ERROR.
        if (id > device->max_rxflows) {
            dr_device_set_state(device, DR_DEVICE_STATE_ERROR, DR_ERR_CAPABILITIES_CHANGED, "RxFlowQuery: Invalid ID");
            dr_devices_complete_request(device->devices, response->request, DR_ERR_CAPABILITIES_CHANGED);
            return;
        }
        const aud_error_t result = dr_rxflows_add_flow_internal(device->rxflows, block, message);
        if (result != AUD_SUCCESS) {
            dr_device_fire_changes(device, rxflows_changed);
            dr_devices_complete_request(device->devices, response->request, result);
            return;
        }
        // The highest id is kept, not the last, so the order of blocks in a page does not matter:
        // after 3, 7, 5 the next page starts at 8.
        if (id > highest)
            highest = id;
    }
    // The bound keeps highest + 1 from wrapping to 0 in 16 bits; at 0xFFFF the listing counts as
    // finished.
    if (response->status_code == DGCP_STATUS_MORE_ITEMS && highest < 0xFFFF) {
        const uint16_t next = uint16_t(highest + 1);
        const aud_error_t result = dr_device_resend(device, response->request, ARCP_OP_RX_FLOW_QUERY,
                                                    [&](dgcp_packet_buf *buf) { return OpenRange(buf, next); });
        if (result == AUD_SUCCESS)
            return;
        dr_device_fire_changes(device, rxflows_changed);
        dr_devices_complete_request(device->devices, response->request, result);
        return;
    }
    // After the last page the marks set by dr_rxflows_clear are taken back and the channels
    // reported once, however many were marked.
    bool any = false;
    for (unsigned i = 0; i < device->num_rxchannels; ++i) {
        dr_rxchannel_t *channel = dr_device_rxchannel_at_index(device, i);
        if (dr_rxchannel_get_flowsub_schedule_remove(channel)) {
            dr_rxchannel_set_flowsub_schedule_remove(channel, 0);
            any = true;
        }
    }
    if (any)
        dr_device_fire_changes(device, 1u << DR_DEVICE_COMPONENT_RXCHANNELS);
    // The stale mark goes before the events and the completion, so a callback that asks for an
    // update again finds the flows fresh and sends nothing.
    dr_device_clear_component_stale(device, DR_DEVICE_COMPONENT_RXFLOWS);
    dr_device_fire_changes(device, rxflows_changed);
    dr_devices_complete_request(device->devices, response->request, AUD_SUCCESS);
}

// The answer to a flow change is not read for flows. The whole list is dropped and queried again
// with the same request, whose callback therefore runs after the new flows are in.
void dr_device_handle_rxflow_configure(dr_device_t *device, const dr_device_response_t *response)
{
    dr_request_id_t request = response->request;
    const aud_error_t status = dgcp_status_to_aud_error(response->status_code);
    // A refusal is stored on the request rather than completing it, because the flows are still
    // read again before the caller hears of it.
    if (status != AUD_SUCCESS)
        dr_devices_set_request_result(device->devices, request, status);
    dr_device_mark_component_stale(device, DR_DEVICE_COMPONENT_RXFLOWS);
    if (device->rxflows)
        dr_rxflows_clear(device->rxflows);
    const aud_error_t result = dr_device_resend(device, request, ARCP_OP_RX_FLOW_QUERY,
                                                [](dgcp_packet_buf *buf) { return OpenRange(buf, 1); });
    if (result != AUD_SUCCESS)
        dr_devices_complete_request(device->devices, request, result);
}

// ---- Receive templates ---------------------------------------------------------------

namespace {

// The template reader and the template commit share this one list: routing control
// runs on one thread.
arcp_rx_template_chans g_template_chans;

// Gives the channels of a template channel list the subscription of their flow; a
// channel or flow the device does not know makes the channels stale.
void dr_device_handle_rxtemplate_channels(dr_device_t *device, const drm_rxflow_t *flow, const arcp_rx_template_chans &chans,
                           aud_bool_t *changed)
{
    // A channel list may name a flow that is not in the list. Its subscriptions cannot be filled
    // in then, so the channels are left to a later refresh.
    if (!flow) {
        dr_device_mark_component_stale(device, DR_DEVICE_COMPONENT_RXCHANNELS);
        return;
    }
    // Bounded by the array as well as by the count, so a count above the room does not read past
    // the end.
    for (unsigned i = 0; i < chans.count && i < ARCP_RX_TEMPLATE_MAX_CHANS; ++i) {
        const arcp_rx_template_chan &chan = chans.chans[i];
        dr_rxchannel_t *channel = dr_device_rxchannel_with_id(device, chan.id);
        if (!channel) {
            dr_device_mark_component_stale(device, DR_DEVICE_COMPONENT_RXCHANNELS);
            continue;
        }
        // Empty names go on as null. *changed is shared by all calls for one answer, so the caller
        // fires the channel event at most once.
        dr_rxchannel_update_subscription(channel, flow->id, chan.tx_channel[0] ? chan.tx_channel : nullptr,
                                         flow->tx_device[0] ? flow->tx_device : nullptr, chan.status, changed);
    }
}

// Gives the model flow directly, without taking a handle, for use inside this file while the list
// stays as it is.
const drm_rxflow_t *FlowWithId(dr_device_t *device, uint16_t id)
{
    for (unsigned i = 0; device->rxflows && i < device->rxflows->num_flows; ++i) {
        if (device->rxflows->flows[i]->flow.id == id)
            return &device->rxflows->flows[i]->flow;
    }
    return nullptr;
}

// Reads the templates and channel lists of an answer into the flows and channels. The
// last template flow id read in *last. False when an error completed the request.
bool dr_device_handle_rxtemplates(dr_device_t *device, const dr_device_response_t *response, uint16_t *last)
{
    const uint8_t *m = response->message;
    aud_bool_t changed = 0;
    // Tells the reader how many slots and interfaces the working record can take.
    const arcp_rx_template_room room = {device->rxflow_slots, device->num_interfaces};
    // Flow templates are read before the channel lists of the same message, since a channel list
    // names its flow by id and needs it in the list by then.
    for (const uint8_t *flow_template = arcp_rx_template_next_flow(m, nullptr);
         flow_template && device->rxflows && device->rxflow_memory;
         flow_template = arcp_rx_template_next_flow(m, flow_template)) {
        // The count goes in as the room of the array and is used afterwards as the number of
        // channels read, so it must be set anew before each read.
        g_template_chans.count = ARCP_RX_TEMPLATE_MAX_CHANS;
        // Nothing of the previous template may stay behind in the working record.
        drm_rxflow_clear_config(device->rxflow_memory);
        drm_rxflow_clear_status(device->rxflow_memory);
        if (arcp_rx_template_read_flow(m, flow_template, device->rxflow_memory, &room, &g_template_chans) !=
            AUD_SUCCESS)
            continue;
        *last = device->rxflow_memory->id;
        dr_rxflow_data *data = nullptr;
        const aud_error_t result = dr_rxflows_add_template_internal(device->rxflows, device->rxflow_memory, &data);
        // Templates before the failing one may already have changed channels, so those changes are
        // reported before the request is completed. False tells the caller to leave the request
        // alone.
        if (result != AUD_SUCCESS) {
            if (changed)
                dr_device_fire_changes(device, 1u << DR_DEVICE_COMPONENT_RXCHANNELS);
            dr_device_fire_changes(device, 1u << DR_DEVICE_COMPONENT_RXFLOWS);
            dr_devices_complete_request(device->devices, response->request, result);
            return false;
        }
        dr_device_handle_rxtemplate_channels(device, &data->flow, g_template_chans, &changed);
    }
    for (const uint8_t *block = arcp_rx_template_next_chans(m, nullptr); block;
         block = arcp_rx_template_next_chans(m, block)) {
        g_template_chans.count = ARCP_RX_TEMPLATE_MAX_CHANS;
        if (arcp_rx_template_read_chans(m, block, &g_template_chans) != AUD_SUCCESS)
            continue;
        dr_device_handle_rxtemplate_channels(device, FlowWithId(device, g_template_chans.flow_id), g_template_chans, &changed);
    }
    if (changed)
        dr_device_fire_changes(device, 1u << DR_DEVICE_COMPONENT_RXCHANNELS);
    return true;
}

} // namespace

// Lends out the shared list for building a template. Its contents last until the next template
// answer is read, so fill and use it without returning to dr_devices_process in between.
arcp_rx_template_chans *dr_rxflow_template_scratch(void)
{
    return &g_template_chans;
}

// Works in pages like the flow query, but goes on from the last template read: after id 12 the
// next page starts at 13. A successful resend leaves the request open and the flows stale until
// the final page.
void dr_device_handle_rxtemplate_query(dr_device_t *device, const dr_device_response_t *response)
{
    uint16_t last = 0;
    if (!dr_device_handle_rxtemplates(device, response, &last))
        return;
    const uint32_t rxflows_changed = 1u << DR_DEVICE_COMPONENT_RXFLOWS;
    if (response->status_code == DGCP_STATUS_MORE_ITEMS && last < 0xFFFF) {
        const uint16_t next = uint16_t(last + 1);
        const aud_error_t result = dr_device_resend(device, response->request, ARCP_OP_RX_TEMPLATE_QUERY,
                                                    [&](dgcp_packet_buf *buf) { return OpenRange(buf, next); });
        if (result != AUD_SUCCESS) {
            dr_device_fire_changes(device, rxflows_changed);
            dr_devices_complete_request(device->devices, response->request, result);
        }
        return;
    }
    dr_device_clear_component_stale(device, DR_DEVICE_COMPONENT_RXFLOWS);
    dr_device_fire_changes(device, rxflows_changed);
    dr_devices_complete_request(device->devices, response->request, AUD_SUCCESS);
}

// Unlike dr_device_handle_rxflow_configure it sends no new query: the templates in the answer
// itself are merged into the list. They are read even when the status is an error, which is kept
// on the request beforehand.
void dr_device_handle_rxtemplate_configure(dr_device_t *device, const dr_device_response_t *response)
{
    const aud_error_t status = dgcp_status_to_aud_error(response->status_code);
    if (status != AUD_SUCCESS)
        dr_devices_set_request_result(device->devices, response->request, status);
    uint16_t last = 0;
    if (!dr_device_handle_rxtemplates(device, response, &last))
        return;
    dr_device_fire_changes(device, 1u << DR_DEVICE_COMPONENT_RXFLOWS);
    dr_devices_complete_request(device->devices, response->request, AUD_SUCCESS);
}
