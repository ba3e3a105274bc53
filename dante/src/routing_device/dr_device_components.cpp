// A device's channel collections: built when its capabilities arrive, refreshed
// component by component (a 0x112 answer covers only the first part of the range
// asked, so the query goes out again from the first channel still stale), freed on
// close.

#include "dr_channels.h"
#include "dr_device_private.h"
#include "dr_properties.h"
#include "dr_rxflow.h"
#include "dr_txflow.h"
#include "dr_txlabel.h"

#include "dante/src/routing/arcp.h"
#include "dante/src/routing/rx_channel.h"

#include <cstdlib>

namespace {

bool OpenRangeBody(dgcp_packet_buf *buf, uint16_t first)
{
    // The zero passed as the end leaves the range open, so the query asks for every channel from
    // first onward.
    return arcp_query_range_init(buf) && arcp_query_range_add_range(buf, first, 0);
}

// Scans in index order, so the result is the stale channel with the lowest position. A null array
// or a zero count gives null, which the callers read as nothing left to ask for.
template <typename Channel>
Channel *FirstStale(Channel **channels, unsigned count, aud_bool_t (*is_stale)(const Channel *))
{
    for (unsigned i = 0; channels && i < count; ++i) {
        if (is_stale(channels[i]))
            return channels[i];
    }
    return nullptr;
}

void Complete(dr_device_t *device, dr_request_id_t request, aud_error_t result)
{
    dr_devices_complete_request(device->devices, request, result);
}

// The device enters the error state before the request completes, so code run by the completion
// already finds DR_DEVICE_STATE_ERROR.
void Fail(dr_device_t *device, dr_request_id_t request, aud_error_t error, const char *action)
{
    dr_device_set_state(device, DR_DEVICE_STATE_ERROR, error, action);
    Complete(device, request, error);
}

// Sends the continuation on the same request; a send failure completes it.
bool Continue(dr_device_t *device, dr_request_id_t request, uint16_t opcode, uint16_t first)
{
    const aud_error_t result =
        dr_device_resend(device, request, opcode, [&](dgcp_packet_buf *buf) { return OpenRangeBody(buf, first); });
    // The request is finished here when the resend fails, so a caller must return right after
    // Continue and not complete the request again. That holds for either result, which is why the
    // handlers below ignore it.
    if (result != AUD_SUCCESS) {
        Complete(device, request, result);
        return false;
    }
    return true;
}

} // namespace

// Sizes everything from the counts already stored in the device, so those must be set first. It
// returns at the first failure and leaves what was built so far in the device's fields, where
// dr_device_free_components can release it.
aud_error_t dr_device_create_components(dr_device_t *device)
{
    if (device->num_txchannels) {
        device->txchannels = static_cast<dr_txchannel_t **>(calloc(device->num_txchannels, sizeof(dr_txchannel_t *)));
        if (!device->txchannels)
            return AUD_ERR_NOMEMORY;
        // calloc has set every slot to null, so if a channel cannot be created, the slots from
        // that one on hold null and not garbage.
        for (unsigned i = 0; i < device->num_txchannels; ++i) {
            device->txchannels[i] = dr_txchannel_new(device);
            if (!device->txchannels[i])
                return AUD_ERR_NOMEMORY;
            // Ids start at 1 while the array starts at 0: index 0 gets id 1, index 63 gets id 64.
            // The lookups by id and the answer handlers rely on this when they index with id - 1.
            dr_txchannel_set_id(device->txchannels[i], uint16_t(i + 1));
        }
    }
    if (dr_device_create_error_arrays(device) != AUD_SUCCESS)
        return AUD_ERR_NOMEMORY;
    if (device->max_txlabels) {
        const aud_error_t result = dr_txlabels_new(device);
        if (result != AUD_SUCCESS)
            return result;
    }
    // Flow collections follow the channel counts: a device with 0 transmit and 32 receive channels
    // gets rxflows but no txflows.
    if (device->num_txchannels) {
        device->txflows = dr_txflows_new(device, dr_devices_get_handles(device->devices), device->txflow_slots);
        if (!device->txflows)
            return AUD_ERR_NOMEMORY;
    }
    if (device->num_rxchannels) {
        device->rxflows = dr_rxflows_new(device, dr_devices_get_handles(device->devices), device->rxflow_slots);
        if (!device->rxflows)
            return AUD_ERR_NOMEMORY;
        // Without slots or interfaces the device announces no flow to read a template into.
        if (device->rxflow_slots && device->num_interfaces) {
            device->rxflow_memory =
                drm_rxflow_memory_new(device->rxflow_slots, device->num_interfaces, device->num_rxchannels);
            if (!device->rxflow_memory)
                return AUD_ERR_NOMEMORY;
        }
        device->rxchannels = static_cast<dr_rxchannel_t **>(calloc(device->num_rxchannels, sizeof(dr_rxchannel_t *)));
        if (!device->rxchannels)
            return AUD_ERR_NOMEMORY;
        for (unsigned i = 0; i < device->num_rxchannels; ++i) {
            device->rxchannels[i] = dr_rxchannel_new(device);
            if (!device->rxchannels[i])
                return AUD_ERR_NOMEMORY;
            dr_rxchannel_set_id(device->rxchannels[i], uint16_t(i + 1));
        }
    }
    return AUD_SUCCESS;
}

// The counts must still be those used at creation, because they bound the loops that delete the
// channels. Pointers are set to null after release, so the index lookups return null afterwards
// instead of reaching freed channels.
void dr_device_free_components(dr_device_t *device)
{
    dr_device_free_error_arrays(device);
    dr_txlabels_delete(device);
    dr_txflows_delete(device->txflows);
    device->txflows = nullptr;
    dr_rxflows_delete(device->rxflows);
    device->rxflows = nullptr;
    drm_rxflow_memory_delete(device->rxflow_memory);
    device->rxflow_memory = nullptr;
    // The array itself may be missing if creation stopped early or the device has no channels of
    // this direction, so it is tested before each slot is read.
    for (unsigned i = 0; device->txchannels && i < device->num_txchannels; ++i)
        dr_txchannel_delete(device->txchannels[i]);
    for (unsigned i = 0; device->rxchannels && i < device->num_rxchannels; ++i)
        dr_rxchannel_delete(device->rxchannels[i]);
    free(device->txchannels);
    free(device->rxchannels);
    device->txchannels = nullptr;
    device->rxchannels = nullptr;
}

// ---- Accessors -----------------------------------------------------------------------

aud_error_t dr_device_get_txchannels(dr_device_t *device, uint16_t *count, dr_txchannel_t ***channels)
{
    // The collections are handed out only while the device is active. Either output pointer may be
    // null if the caller wants just the other value.
    if (device->state != DR_DEVICE_STATE_ACTIVE)
        return AUD_ERR_INVALIDSTATE;
    if (count)
        *count = device->num_txchannels;
    if (channels)
        *channels = device->txchannels;
    return AUD_SUCCESS;
}

aud_error_t dr_device_get_rxchannels(dr_device_t *device, uint16_t *count, dr_rxchannel_t ***channels)
{
    if (device->state != DR_DEVICE_STATE_ACTIVE)
        return AUD_ERR_INVALIDSTATE;
    if (count)
        *count = device->num_rxchannels;
    // The caller receives the device's own array, not a copy, so it must not free it or use it
    // after dr_device_free_components.
    if (channels)
        *channels = device->rxchannels;
    return AUD_SUCCESS;
}

// Lookup that also demands an active device; dr_device_txchannel_with_id does the same search
// without regard to the state.
dr_txchannel_t *dr_device_get_txchannel_by_id(dr_device_t *device, uint16_t id)
{
    return device->state == DR_DEVICE_STATE_ACTIVE ? dr_device_txchannel_with_id(device, id) : nullptr;
}

dr_rxchannel_t *dr_device_get_rxchannel(dr_device_t *device, unsigned index)
{
    return device->state == DR_DEVICE_STATE_ACTIVE ? dr_device_rxchannel_at_index(device, index) : nullptr;
}

// Works in any device state. Testing the array first covers the time before creation and after
// release, when the count alone could still look valid.
dr_txchannel_t *dr_device_txchannel_at_index(dr_device_t *device, unsigned index)
{
    return device->txchannels && index < device->num_txchannels ? device->txchannels[index] : nullptr;
}

dr_rxchannel_t *dr_device_rxchannel_at_index(dr_device_t *device, unsigned index)
{
    return device->rxchannels && index < device->num_rxchannels ? device->rxchannels[index] : nullptr;
}

// Id 5 reads index 4. Id 0 names no channel and gives null, as does an id above the channel count.
dr_txchannel_t *dr_device_txchannel_with_id(dr_device_t *device, uint16_t id)
{
    return id ? dr_device_txchannel_at_index(device, id - 1u) : nullptr;
}

dr_rxchannel_t *dr_device_rxchannel_with_id(dr_device_t *device, uint16_t id)
{
    return id ? dr_device_rxchannel_at_index(device, id - 1u) : nullptr;
}

// ---- Refresh -------------------------------------------------------------------------

aud_error_t dr_device_update_component(dr_device_t *device, dr_device_response_fn *callback,
                                       dr_request_id_t *request, dr_device_component_t component)
{
    // The transmit and receive channel updates below do not test the state themselves, so this is
    // where a refresh of an inactive device is turned away.
    if (device->state != DR_DEVICE_STATE_ACTIVE)
        return AUD_ERR_INVALIDSTATE;
    switch (component) {
    case DR_DEVICE_COMPONENT_TXCHANNELS:
        return dr_device_update_txchannels(device, callback, request);
    case DR_DEVICE_COMPONENT_RXCHANNELS:
        return dr_device_update_rxchannels(device, callback, request);
    case DR_DEVICE_COMPONENT_PROPERTIES:
        return dr_device_update_properties(device, callback, request);
    case DR_DEVICE_COMPONENT_TXFLOWS:
        return dr_device_update_txflows(device, callback, request);
    case DR_DEVICE_COMPONENT_RXFLOWS:
        return dr_device_update_rxflows(device, callback, request);
    case DR_DEVICE_COMPONENT_TXLABELS:
        return dr_device_update_txlabels(device, callback, request);
    default:
        return AUD_ERR_INVALIDPARAMETER;
    }
}

aud_error_t dr_device_update_txchannels(dr_device_t *device, dr_device_response_fn *callback,
                                        dr_request_id_t *request)
{
    dr_txchannel_t *first = FirstStale(device->txchannels, device->num_txchannels, &dr_txchannel_is_stale);
    // With nothing stale, no request is sent: the component is marked fresh and success is
    // returned at once. The callback is not invoked and request is not written on this path, so a
    // caller must not wait for an answer on the strength of AUD_SUCCESS alone.
    if (!first) {
        dr_device_clear_component_stale(device, DR_DEVICE_COMPONENT_TXCHANNELS);
        return AUD_SUCCESS;
    }
    // The range runs from the first stale channel to the end, so fresh channels behind it are
    // asked for again. If only 5 and 9 are stale, the query starts at 5 and includes 6 to 8.
    const uint16_t id = dr_txchannel_get_id(first);
    return dr_device_send_request(device, callback, request, ARCP_OP_TX_CHANNEL_QUERY,
                                  [&](dgcp_packet_buf *buf) { return OpenRangeBody(buf, id); });
}

aud_error_t dr_device_update_rxchannels(dr_device_t *device, dr_device_response_fn *callback,
                                        dr_request_id_t *request)
{
    dr_rxchannel_t *first = FirstStale(device->rxchannels, device->num_rxchannels, &dr_rxchannel_is_stale);
    // As for transmit channels, success here can mean that no request was needed and no callback
    // will follow.
    if (!first) {
        dr_device_clear_component_stale(device, DR_DEVICE_COMPONENT_RXCHANNELS);
        return AUD_SUCCESS;
    }
    const uint16_t id = dr_rxchannel_get_id(first);
    return dr_device_send_request(device, callback, request, ARCP_OP_RX_CHANNEL_QUERY,
                                  [&](dgcp_packet_buf *buf) { return OpenRangeBody(buf, id); });
}

void dr_device_handle_txchannel_query(dr_device_t *device, const dr_device_response_t *response)
{
    const uint8_t *message = response->message;
    // Collects changes over all records, so one answer raises at most one change event however
    // many channels differ.
    aud_bool_t changed = 0;
    const unsigned count = dgcp_array_msg_count(message);
    for (unsigned i = 0; i < count; ++i) {
        const uint8_t *record = arcp_204_tx_channels_at_index(message, i);
        // Stands as the result when the record cannot be located in the message, which ends the
        // request with AUD_ERR_INVALIDDATA.
        aud_error_t result = AUD_ERR_INVALIDDATA;
        if (record) {
            const uint16_t id = arcp_204_tx_channel_id(record);
            // The id indexes the array directly, so it must lie between 1 and the channel count.
            // With 64 channels, id 65 means the device no longer matches the capabilities it was
            // built from, and the whole device goes to the error state.
            if (id == 0 || id > device->num_txchannels) {
                Fail(device, response->request, DR_ERR_CAPABILITIES_CHANGED, "TxChannelQuery: invalid ID");
                return;
            }
            result = dr_txchannel_update(device->txchannels[id - 1], record, message, &changed);
        }
        // Records before the bad one have already been applied, so their changes are announced
        // before the request ends with the error.
        if (result != AUD_SUCCESS) {
            if (changed)
                dr_device_fire_changes(device, 1u << DR_DEVICE_COMPONENT_TXCHANNELS);
            Complete(device, response->request, result);
            return;
        }
    }
    if (changed)
        dr_device_fire_changes(device, 1u << DR_DEVICE_COMPONENT_TXCHANNELS);
    // If an answer refreshed channels 1 to 32 of 64, the first stale one is 33 and the same
    // request continues from there. If no channel is stale despite the status, the query counts as
    // finished.
    if (response->status_code == DGCP_STATUS_MORE_ITEMS) {
        dr_txchannel_t *first = FirstStale(device->txchannels, device->num_txchannels, &dr_txchannel_is_stale);
        if (first) {
            Continue(device, response->request, ARCP_OP_TX_CHANNEL_QUERY, dr_txchannel_get_id(first));
            return;
        }
    }
    // Reference levels come in a second stage on the same request, starting at channel 1. The
    // component stays stale and the request open until dr_device_handle_txchannel_reflevel ends
    // both.
    if (dr_device_has_signal_reference_levels(device)) {
        Continue(device, response->request, ARCP_OP_TX_REFLEVEL_QUERY, 1);
        return;
    }
    dr_device_clear_component_stale(device, DR_DEVICE_COMPONENT_TXCHANNELS);
    Complete(device, response->request, AUD_SUCCESS);
}

// Last stage of a transmit channel refresh. Entries carry a range of ids and one level for all of
// them, so a single entry can set many channels.
void dr_device_handle_txchannel_reflevel(dr_device_t *device, const dr_device_response_t *response)
{
    const uint8_t *message = response->message;
    aud_bool_t changed = 0;
    const unsigned count = dgcp_array_msg_count(message);
    for (unsigned i = 0; i < count; ++i) {
        const uint8_t *entry = dgcp_array_msg_entry_at_index(message, i, ARCP_TX_DBU_ENTRY_SIZE);
        // A missing entry ends the reading without failing the request; levels set by earlier
        // entries are kept.
        if (!entry)
            break;
        uint16_t first = aud_get_u16_be(entry);
        uint16_t last = aud_get_u16_be(entry + 2);
        // The level is signed: the bytes FF F6 are read as 65526 and become -10.
        const int16_t level = int16_t(aud_get_u16_be(entry + 4));
        // The range must be checked against the channel count before the loop uses it as indexes.
        // An entry that fails is skipped and the next one is still read.
        if (!dr_check_arcp_range(&first, &last, device->num_txchannels))
            continue;
        // The counter is wider than the 16-bit ids, so the loop also ends when last is 65535,
        // where a 16-bit counter would wrap to 0.
        for (unsigned id = first; id <= last; ++id)
            dr_txchannel_set_signal_reflevel_internal(device->txchannels[id - 1], level, &changed);
    }
    if (changed)
        dr_device_fire_changes(device, 1u << DR_DEVICE_COMPONENT_TXCHANNELS);
    dr_device_clear_component_stale(device, DR_DEVICE_COMPONENT_TXCHANNELS);
    Complete(device, response->request, AUD_SUCCESS);
}

// Runs like the transmit handler but has no reference level stage, so the answer that leaves
// nothing more to fetch also clears the stale mark and completes the request.
void dr_device_handle_rxchannel_query(dr_device_t *device, const dr_device_response_t *response)
{
    const uint8_t *message = response->message;
    aud_bool_t changed = 0;
    const unsigned count = dgcp_array_msg_count(message);
    for (unsigned i = 0; i < count; ++i) {
        const uint8_t *record = arcp_204_rx_channels_at_index(message, i);
        aud_error_t result = AUD_ERR_INVALIDDATA;
        if (record) {
            const uint16_t id = arcp_204_rx_channel_id(record);
            // An id outside 1 to the receive channel count would index past the array, so it puts
            // the device in the error state and not just the request.
            if (id == 0 || id > device->num_rxchannels) {
                Fail(device, response->request, DR_ERR_CAPABILITIES_CHANGED, "RxChannelQuery: invalid ID");
                return;
            }
            result = dr_rxchannel_update(device->rxchannels[id - 1], record, message, &changed);
        }
        if (result != AUD_SUCCESS) {
            if (changed)
                dr_device_fire_changes(device, 1u << DR_DEVICE_COMPONENT_RXCHANNELS);
            Complete(device, response->request, result);
            return;
        }
    }
    if (changed)
        dr_device_fire_changes(device, 1u << DR_DEVICE_COMPONENT_RXCHANNELS);
    if (response->status_code == DGCP_STATUS_MORE_ITEMS) {
        dr_rxchannel_t *first = FirstStale(device->rxchannels, device->num_rxchannels, &dr_rxchannel_is_stale);
        // The request stays open while a continuation is under way; clearing the stale mark now
        // would hide the channels still to be fetched.
        if (first) {
            Continue(device, response->request, ARCP_OP_RX_CHANNEL_QUERY, dr_rxchannel_get_id(first));
            return;
        }
    }
    dr_device_clear_component_stale(device, DR_DEVICE_COMPONENT_RXCHANNELS);
    Complete(device, response->request, AUD_SUCCESS);
}
