/*
 * Implements the receive side of the routing model: lookup of channels and flows by index or id,
 * plain field access, and copying, comparing and clearing of flow configuration and status. A flow
 * reaches its per-slot channel sets and its interface records through pointer arrays, while a
 * separate buffers record keeps the blocks behind them so that they can be released together. The
 * copy and compare functions work field by field under bit masks and report differences as the
 * same kind of mask. Slot and interface counts say how much is in use, and the max values say how
 * much is allocated; loops over two flows are limited by both. Buffers must be attached to a flow
 * before its slots or addresses can be used.
 */
#include "routing_model_rx.h"

#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace {

// A flow made by drm_rxflow_memory_new: the record and its buffers in one block.
struct RxFlowMemory
{
    // Must stay the first member: drm_rxflow_memory_delete turns the flow pointer back into a
    // pointer to the whole block.
    drm_rxflow_t flow;
    drm_rxflow_buffers_t buffers;
};

// Ignores case, so "Mic" and "mic" are equal. A masked copy therefore neither rewrites nor reports
// a name that differs only in case.
bool NamesEqual(const char *a, const char *b)
{
    return strncasecmp(a, b, DRM_NAME_SIZE) == 0;
}

// Copies the full DRM_NAME_SIZE bytes whatever the string length, so both arrays must be at least
// that large. The last byte is forced to NUL, which cuts a source that fills the whole array.
void CopyName(char *to, const char *from)
{
    memcpy(to, from, DRM_NAME_SIZE);
    to[DRM_NAME_SIZE - 1] = '\0';
}

bool FormatsEqual(const dante_format_t &a, const dante_format_t &b)
{
    return a.samplerate == b.samplerate && a.encoding == b.encoding;
}

// Two unset addresses are the same address: copying or comparing flows whose
// interfaces have none must not see a change.
bool SameAddress(const aud_sockaddr_t *a, const aud_sockaddr_t *b)
{
    // When either side is unset the families alone decide: two unset addresses match, and an unset
    // one never matches a set one.
    if (a->sa.family == AUD_AF_UNSPEC || b->sa.family == AUD_AF_UNSPEC)
        return a->sa.family == b->sa.family;
    return aud_sockaddr_equal(a, b) != AUD_FALSE;
}

// Id sets of one device's flows have the same size; sets of other sizes are compared
// id by id so that a mismatch is a difference, never an assertion.
bool SameIdset(const drm_idset_t *a, const drm_idset_t *b)
{
    if (a->num_bytes == b->num_bytes)
        return drm_idset_equals(a, b) != AUD_FALSE;
    // Different counts already prove a difference and save the walk over the ids.
    if (a->num_ids != b->num_ids)
        return false;
    // Runs to the larger limit so that an id only the bigger set can hold is still seen; the
    // smaller set answers false for it. The counter is wider than 16 bits so that a limit of 65535
    // does not loop forever.
    const unsigned last = a->max_id > b->max_id ? a->max_id : b->max_id;
    for (unsigned id = 1; id <= last; ++id) {
        if (drm_idset_contains(a, static_cast<uint16_t>(id)) != drm_idset_contains(b, static_cast<uint16_t>(id)))
            return false;
    }
    return true;
}

void CopyIdset(drm_idset_t *to, const drm_idset_t *from)
{
    if (to->num_bytes == from->num_bytes) {
        drm_idset_copy(to, from);
        return;
    }
    // drm_idset_copy asserts equal sizes, so other sizes go through clear and union. Ids above the
    // destination's max_id are dropped on the way.
    drm_idset_clear(to);
    drm_idset_add_idset(to, from);
}

// Returns how many slots can be indexed in both flows: the smallest of count and the two
// capacities, or 0 when either flow has no slot array. A count of 4 with capacities 8 and 2 gives
// 2.
unsigned SlotLimit(const drm_rxflow_t *a, const drm_rxflow_t *b, unsigned count)
{
    if (!a->slot_sets || !b->slot_sets)
        return 0;
    if (count > a->max_slots)
        count = a->max_slots;
    if (count > b->max_slots)
        count = b->max_slots;
    return count;
}

// Applies the same rule as SlotLimit to the interface arrays, so no caller indexes past the
// shorter one.
unsigned InterfaceLimit(const drm_rxflow_t *a, const drm_rxflow_t *b, unsigned count)
{
    if (!a->interfaces || !b->interfaces)
        return 0;
    if (count > a->max_interfaces)
        count = a->max_interfaces;
    if (count > b->max_interfaces)
        count = b->max_interfaces;
    return count;
}

// Slots beyond the common limit are not looked at, so callers that care about differing slot
// counts compare num_slots themselves.
bool SlotsDiffer(const drm_rxflow_t *a, const drm_rxflow_t *b, unsigned count)
{
    const unsigned limit = SlotLimit(a, b, count);
    for (unsigned i = 0; i < limit; ++i) {
        if (!SameIdset(a->slot_sets[i], b->slot_sets[i]))
            return true;
    }
    return false;
}

bool AddressesDiffer(const drm_rxflow_t *a, const drm_rxflow_t *b, unsigned count)
{
    const unsigned limit = InterfaceLimit(a, b, count);
    for (unsigned i = 0; i < limit; ++i) {
        if (!SameAddress(&a->interfaces[i]->address, &b->interfaces[i]->address))
            return true;
    }
    return false;
}

// Frees the three blocks made by drm_rxflow_buffers_update_slots. The sets do not own their bytes,
// which all lie in the one slot_bytes block, so freeing that block replaces a drm_idset_free per
// set. Clearing pointers and counts leaves the flow in the state in which slots can be allocated
// again. buffers->flow must be set.
void ReleaseSlots(drm_rxflow_buffers_t *buffers)
{
    drm_rxflow_t *flow = buffers->flow;
    free(flow->slot_sets);
    free(buffers->slot_idsets);
    free(buffers->slot_bytes);
    flow->slot_sets = nullptr;
    flow->max_slots = 0;
    flow->num_slots = 0;
    buffers->slot_idsets = nullptr;
    buffers->slot_bytes = nullptr;
}

// Counterpart of ReleaseSlots for interfaces. The pointer array belongs to the flow and the
// records to the buffers, but both go together because the pointers lead into the records.
void ReleaseInterfaces(drm_rxflow_buffers_t *buffers)
{
    drm_rxflow_t *flow = buffers->flow;
    free(flow->interfaces);
    free(buffers->interface_records);
    flow->interfaces = nullptr;
    flow->max_interfaces = 0;
    flow->num_interfaces = 0;
    buffers->interface_records = nullptr;
}

} // namespace

// ---- Receive model -------------------------------------------------------------------

void *drm_rx_get_device(const drm_rx_t *rx)
{
    return rx->device;
}

uint16_t drm_rx_num_channels(const drm_rx_t *rx)
{
    return rx->num_channels;
}

uint16_t drm_rx_max_flow_slots(const drm_rx_t *rx)
{
    return rx->max_flow_slots;
}

uint16_t drm_rx_num_flows(const drm_rx_t *rx)
{
    return rx->num_flows;
}

uint32_t drm_rx_get_goal_latency_ns(const drm_rx_t *rx)
{
    return rx->goal_latency_ns;
}

uint16_t drm_rx_get_requested_fpp(const drm_rx_t *rx)
{
    return rx->requested_fpp;
}

drm_rxchannel_t *drm_rx_channel_at_index(const drm_rx_t *rx, unsigned index)
{
    // Returns null past the end or when there is no array. An entry inside the range can itself be
    // null, which drm_rx_equal_config allows for.
    return (index < rx->num_channels && rx->channels) ? rx->channels[index] : nullptr;
}

drm_rxflow_t *drm_rx_flow_at_index(const drm_rx_t *rx, unsigned index)
{
    return (index < rx->num_flows && rx->flows) ? rx->flows[index] : nullptr;
}

drm_rxchannel_t *drm_rx_channel_with_id(const drm_rx_t *rx, uint16_t id)
{
    // Ids count from 1, so id 1 is index 0. Id 0 means no channel and is caught before the
    // subtraction could wrap.
    return id == 0 ? nullptr : drm_rx_channel_at_index(rx, id - 1u);
}

drm_rxflow_t *drm_rx_flow_with_id(const drm_rx_t *rx, uint16_t id)
{
    return id == 0 ? nullptr : drm_rx_flow_at_index(rx, id - 1u);
}

static bool ChannelsEqual(const drm_rxchannel_t *a, const drm_rxchannel_t *b)
{
    // Two missing channels are equal, and a missing one differs from any present one.
    if (!a || !b)
        return a == b;
    // Persistent fields are compared here first, so testing only a's flags further down speaks for
    // both channels.
    if (a->persistent_fields != b->persistent_fields || a->config_flags != b->config_flags
        || !NamesEqual(a->name, b->name) || !NamesEqual(a->subscribed_channel, b->subscribed_channel)
        || !NamesEqual(a->subscribed_device, b->subscribed_device))
        return false;
    if (a->persistent_fields & DRM_RXCHANNEL_PERSIST_FLOW) {
        // Compares flow ids instead of pointers, because channels of two separate models point to
        // different flow objects. A channel without a flow counts as id 0.
        const unsigned flow_a = a->flow ? a->flow->id : 0;
        const unsigned flow_b = b->flow ? b->flow->id : 0;
        if (flow_a != flow_b)
            return false;
    }
    return true;
}

aud_bool_t drm_rx_equal_config(const drm_rx_t *a, const drm_rx_t *b)
{
    if (!a || !b)
        return a == b ? AUD_TRUE : AUD_FALSE;
    // With equal counts, every index used below is in range for both models.
    if (a->num_channels != b->num_channels || a->num_flows != b->num_flows)
        return AUD_FALSE;
    for (unsigned i = 0; i < a->num_channels; ++i) {
        if (!ChannelsEqual(drm_rx_channel_at_index(a, i), drm_rx_channel_at_index(b, i)))
            return AUD_FALSE;
    }
    for (unsigned i = 0; i < a->num_flows; ++i) {
        const drm_rxflow_t *flow_a = drm_rx_flow_at_index(a, i);
        const drm_rxflow_t *flow_b = drm_rx_flow_at_index(b, i);
        // Two empty flow positions match; an empty one against a used one is a difference.
        if (!flow_a || !flow_b) {
            if (flow_a != flow_b)
                return AUD_FALSE;
            continue;
        }
        if (!drm_rxflow_equal_config(flow_a, flow_b))
            return AUD_FALSE;
    }
    return AUD_TRUE;
}

// ---- Receive channels ----------------------------------------------------------------

drm_rx_t *drm_rxchannel_get_rx(const drm_rxchannel_t *channel)
{
    return channel->rx;
}

uint16_t drm_rxchannel_get_id(const drm_rxchannel_t *channel)
{
    return channel->id;
}

const char *drm_rxchannel_get_name(const drm_rxchannel_t *channel)
{
    return channel->name;
}

uint16_t drm_rxchannel_get_config_flags(const drm_rxchannel_t *channel)
{
    return channel->config_flags;
}

const dante_formats_t *drm_rxchannel_get_formats(const drm_rxchannel_t *channel)
{
    return &channel->formats;
}

const char *drm_rxchannel_get_subscribed_channel(const drm_rxchannel_t *channel)
{
    // An empty name means no subscription and is returned as null, so callers must test before
    // using the string.
    return channel->subscribed_channel[0] ? channel->subscribed_channel : nullptr;
}

const char *drm_rxchannel_get_subscribed_device(const drm_rxchannel_t *channel)
{
    return channel->subscribed_device[0] ? channel->subscribed_device : nullptr;
}

uint8_t drm_rxchannel_get_status(const drm_rxchannel_t *channel)
{
    return channel->status;
}

drm_rxflow_t *drm_rxchannel_get_flow(const drm_rxchannel_t *channel)
{
    return channel->flow;
}

uint16_t drm_rxchannel_get_flow_slot_id(const drm_rxchannel_t *channel)
{
    return channel->flow_slot_id;
}

uint16_t drm_rxchannel_num_interfaces(const drm_rxchannel_t *channel)
{
    return channel->num_interfaces;
}

uint8_t drm_rxchannel_status_on_interface(const drm_rxchannel_t *channel, unsigned index)
{
    // The index has to pass the channel's own count and the fixed array size, and the entry may be
    // unset; in each of these cases the status is 0.
    if (index >= channel->num_interfaces || index >= DRM_RXCHANNEL_MAX_INTERFACES
        || !channel->interface_status[index])
        return 0;
    // The channel holds a pointer to the status, so the value read is the current one and not a
    // copy taken earlier.
    return *channel->interface_status[index];
}

// Returns the stored fields, but keeps the flow association only while the flow justifies it: it
// must exist, be in mode 2 or 3 and be configured as persistent. Otherwise the flow bit and
// DRM_RXCHANNEL_PERSIST_0x08 are dropped together. Only the returned value is filtered; the
// channel is left unchanged.
uint16_t drm_rxchannel_get_persistent_fields(const drm_rxchannel_t *channel)
{
    uint16_t fields = channel->persistent_fields;
    if (fields & DRM_RXCHANNEL_PERSIST_FLOW) {
        const drm_rxflow_t *flow = channel->flow;
        const unsigned mode = flow ? drm_rxflow_get_mode(flow) : 0;
        if (!flow || (mode != 2 && mode != 3) || !(flow->config_flags & DRM_RXFLOW_CONFIG_PERSISTENT))
            fields = static_cast<uint16_t>(fields & ~(DRM_RXCHANNEL_PERSIST_FLOW | DRM_RXCHANNEL_PERSIST_0x08));
    }
    return fields;
}

// ---- Receive flows -------------------------------------------------------------------

drm_rx_t *drm_rxflow_get_rx(const drm_rxflow_t *flow)
{
    return flow->rx;
}

uint16_t drm_rxflow_get_id(const drm_rxflow_t *flow)
{
    return flow->id;
}

// Derives the mode from which fields were set manually, and from the transmitter names only when
// none were. The order of the tests decides overlaps: 0x07A0 contains both 0x0780 and 0x00A0 and
// gives 1, while 0x00E0 contains both 0x0060 and 0x00A0 and gives 2.
unsigned drm_rxflow_get_mode(const drm_rxflow_t *flow)
{
    const uint32_t manual = flow->manual_flags;
    if ((manual & 0x0780) == 0x0780)
        return 1;
    if ((manual & 0x0060) == 0x0060)
        return 2;
    if ((manual & 0x00A0) == 0x00A0)
        return 3;
    // Manual flags that complete none of the three patterns give 0, even if transmitter names are
    // set. For example, 0x0020 alone ends here.
    if (manual)
        return 0;
    // With both a device and a flow name the mode is 4. With a device only, at least one slot in
    // use is needed for mode 5.
    if (flow->tx_device[0] && flow->tx_flow[0])
        return 4;
    if (flow->tx_device[0] && flow->num_slots)
        return 5;
    return 0;
}

aud_bool_t drm_rxflow_is_active(const drm_rxflow_t *flow)
{
    return flow->status != 0 ? AUD_TRUE : AUD_FALSE;
}

uint8_t drm_rxflow_get_status(const drm_rxflow_t *flow)
{
    return flow->status;
}

uint16_t drm_rxflow_get_config_flags(const drm_rxflow_t *flow)
{
    return flow->config_flags;
}

uint32_t drm_rxflow_get_manual_flags(const drm_rxflow_t *flow)
{
    return flow->manual_flags;
}

uint16_t drm_rxflow_num_slots(const drm_rxflow_t *flow)
{
    return flow->num_slots;
}

uint16_t drm_rxflow_num_interfaces(const drm_rxflow_t *flow)
{
    return flow->num_interfaces;
}

const dante_format_t *drm_rxflow_get_format(const drm_rxflow_t *flow)
{
    return &flow->format;
}

const char *drm_rxflow_get_tx_device(const drm_rxflow_t *flow)
{
    // Returned as stored, so an unset name comes back as an empty string, unlike the channel's
    // subscription names, which come back as null.
    return flow->tx_device;
}

const char *drm_rxflow_get_tx_flow(const drm_rxflow_t *flow)
{
    return flow->tx_flow;
}

uint32_t drm_rxflow_get_latency_ns(const drm_rxflow_t *flow)
{
    return flow->latency_ns;
}

uint16_t drm_rxflow_get_flow_class(const drm_rxflow_t *flow)
{
    return flow->flow_class;
}

uint32_t drm_rxflow_get_media_clock_offset(const drm_rxflow_t *flow)
{
    return flow->media_clock_offset;
}

void drm_rxflow_set_media_clock_offset(drm_rxflow_t *flow, uint32_t offset)
{
    flow->media_clock_offset = offset;
}

uint64_t drm_rxflow_get_rtp_sdp_session_id(const drm_rxflow_t *flow)
{
    return flow->rtp_sdp_session_id;
}

void drm_rxflow_set_rtp_sdp_session_id(drm_rxflow_t *flow, uint64_t id)
{
    flow->rtp_sdp_session_id = id;
}

uint64_t drm_rxflow_get_rtp_sdp_session_version(const drm_rxflow_t *flow)
{
    return flow->rtp_sdp_session_version;
}

void drm_rxflow_set_rtp_sdp_session_version(drm_rxflow_t *flow, uint64_t version)
{
    flow->rtp_sdp_session_version = version;
}

uint32_t drm_rxflow_get_rtp_transmitter_addr(const drm_rxflow_t *flow)
{
    return flow->rtp_transmitter_addr;
}

void drm_rxflow_set_rtp_transmitter_addr(drm_rxflow_t *flow, uint32_t address)
{
    flow->rtp_transmitter_addr = address;
}

drm_idset_t *drm_rxflow_channels_at_slot(const drm_rxflow_t *flow, unsigned slot)
{
    // Bounded by the allocated slots and not by num_slots, so a slot can be reached before it is
    // counted as in use. The result is the flow's own set, and changes to it change the flow.
    return (flow->slot_sets && slot < flow->max_slots) ? flow->slot_sets[slot] : nullptr;
}

aud_sockaddr_t *drm_rxflow_address_on_interface(const drm_rxflow_t *flow, unsigned index)
{
    // Like slots, interfaces are bounded by capacity. The pointer leads into the flow's own record
    // and ends with the flow's buffers.
    return (flow->interfaces && index < flow->max_interfaces) ? &flow->interfaces[index]->address : nullptr;
}

uint8_t drm_rxflow_status_on_interface(const drm_rxflow_t *flow, unsigned index)
{
    // A missing interface reads as 0, the same value a cleared status has.
    return (flow->interfaces && index < flow->max_interfaces) ? flow->interfaces[index]->status : 0;
}

// ---- Copying, comparing, clearing ----------------------------------------------------

void drm_rxflow_copy_config_masked(drm_rxflow_t *destination, const drm_rxflow_t *source, uint32_t field_mask,
                                   uint32_t manual_mask, uint32_t *out_changed, uint32_t *out_changed_manual)
{
    // Copies the fields selected by field_mask, writing a field only when it differs, so the
    // reported mask names real changes. Manual flags have their own mask and their own result.
    // Slot sets and addresses are copied by value into the destination's existing buffers;
    // pointers and capacities are never taken from the source.
    drm_rxflow_t *d = destination;
    const drm_rxflow_t *s = source;
    uint32_t changed = 0;

    const uint32_t old_manual = d->manual_flags;
    // Bits inside manual_mask come from the source and the rest stay. With old 0x0060, source
    // 0x00A0 and mask 0x00C0 the result is 0x00A0, and the changed bits are 0x00C0.
    d->manual_flags = (old_manual & ~manual_mask) | (s->manual_flags & manual_mask);
    // Uses the saved old value, because the destination's flags have already been overwritten.
    const uint32_t changed_manual = manual_mask & (old_manual ^ s->manual_flags);

    // Copies a single configuration bit and reports it under its field bit. The two numbers are
    // passed separately because a field's mask need not equal the bit's position in config_flags.
    auto copy_config_bit = [&](uint32_t field, uint16_t bit) {
        if ((field_mask & field) && ((d->config_flags ^ s->config_flags) & bit)) {
            d->config_flags = static_cast<uint16_t>((d->config_flags & ~bit) | (s->config_flags & bit));
            changed |= field;
        }
    };
    copy_config_bit(DRM_RXFLOW_FIELD_PERSISTENT, DRM_RXFLOW_CONFIG_PERSISTENT);
    copy_config_bit(DRM_RXFLOW_FIELD_FLOW_SUBSCRIPTION, DRM_RXFLOW_CONFIG_FLOW_SUBSCRIPTION);

    if ((field_mask & DRM_RXFLOW_FIELD_NAME) && !NamesEqual(d->name, s->name)) {
        CopyName(d->name, s->name);
        changed |= DRM_RXFLOW_FIELD_NAME;
    }
    if ((field_mask & DRM_RXFLOW_FIELD_FORMAT) && !FormatsEqual(d->format, s->format)) {
        d->format = s->format;
        changed |= DRM_RXFLOW_FIELD_FORMAT;
    }
    if ((field_mask & DRM_RXFLOW_FIELD_AUX_VALUE) && d->aux_value != s->aux_value) {
        d->aux_value = s->aux_value;
        changed |= DRM_RXFLOW_FIELD_AUX_VALUE;
    }
    if ((field_mask & DRM_RXFLOW_FIELD_LATENCY) && d->latency_ns != s->latency_ns) {
        d->latency_ns = s->latency_ns;
        changed |= DRM_RXFLOW_FIELD_LATENCY;
    }
    // The AES67 group goes as a whole, and only when the flow class changes.
    if ((field_mask & DRM_RXFLOW_FIELD_AES67) && d->flow_class != s->flow_class) {
        d->flow_class = s->flow_class;
        d->rtp_sdp_session_id = s->rtp_sdp_session_id;
        d->rtp_sdp_session_version = s->rtp_sdp_session_version;
        d->rtp_transmitter_addr = s->rtp_transmitter_addr;
        d->media_clock_offset = s->media_clock_offset;
        changed |= DRM_RXFLOW_FIELD_AES67;
    }
    if ((field_mask & DRM_RXFLOW_FIELD_TX_DEVICE) && !NamesEqual(d->tx_device, s->tx_device)) {
        CopyName(d->tx_device, s->tx_device);
        changed |= DRM_RXFLOW_FIELD_TX_DEVICE;
    }
    if ((field_mask & DRM_RXFLOW_FIELD_TX_FLOW) && !NamesEqual(d->tx_flow, s->tx_flow)) {
        CopyName(d->tx_flow, s->tx_flow);
        changed |= DRM_RXFLOW_FIELD_TX_FLOW;
    }
    // The counts are copied before the slot sets and addresses, because the loops below take their
    // limits from the destination's counts. Copying them later would leave newly added slots out.
    if ((field_mask & DRM_RXFLOW_FIELD_NUM_SLOTS) && d->num_slots != s->num_slots) {
        d->num_slots = s->num_slots;
        changed |= DRM_RXFLOW_FIELD_NUM_SLOTS;
    }
    if ((field_mask & DRM_RXFLOW_FIELD_NUM_INTERFACES) && d->num_interfaces != s->num_interfaces) {
        d->num_interfaces = s->num_interfaces;
        changed |= DRM_RXFLOW_FIELD_NUM_INTERFACES;
    }
    if (field_mask & DRM_RXFLOW_FIELD_SLOTS) {
        // If the slot count was not selected, the destination's own count still applies. The limit
        // also keeps a count taken from the source from running past the slots allocated here.
        const unsigned limit = SlotLimit(d, s, d->num_slots);
        for (unsigned i = 0; i < limit; ++i) {
            // Testing each set first means the field is reported only when at least one set was
            // different.
            if (!SameIdset(d->slot_sets[i], s->slot_sets[i])) {
                CopyIdset(d->slot_sets[i], s->slot_sets[i]);
                changed |= DRM_RXFLOW_FIELD_SLOTS;
            }
        }
    }
    if (field_mask & DRM_RXFLOW_FIELD_ADDRESSES) {
        // Uses the destination's count, possibly just updated, cut to what both flows have
        // allocated.
        const unsigned limit = InterfaceLimit(d, s, d->num_interfaces);
        for (unsigned i = 0; i < limit; ++i) {
            if (!SameAddress(&d->interfaces[i]->address, &s->interfaces[i]->address)) {
                d->interfaces[i]->address = s->interfaces[i]->address;
                changed |= DRM_RXFLOW_FIELD_ADDRESSES;
            }
        }
    }
    // Both results are optional, and the copy is carried out in full either way.
    if (out_changed)
        *out_changed = changed;
    if (out_changed_manual)
        *out_changed_manual = changed_manual;
}

void drm_rxflow_copy_config(drm_rxflow_t *destination, const drm_rxflow_t *source, uint32_t *out_changed,
                            uint32_t *out_changed_manual)
{
    // The two default masks decide what an ordinary copy carries over; callers that need other
    // fields use the masked function directly.
    drm_rxflow_copy_config_masked(destination, source, DRM_RXFLOW_COPY_FIELDS_DEFAULT, DRM_RXFLOW_COPY_MANUAL_DEFAULT,
                                  out_changed, out_changed_manual);
}

void drm_rxflow_copy_status(drm_rxflow_t *destination, const drm_rxflow_t *source, uint32_t *out_changed)
{
    uint32_t changed = 0;
    // Covers only the interfaces in use in both flows. With 2 in the destination and 1 in the
    // source, the destination's second status keeps its value.
    const unsigned count =
        InterfaceLimit(destination, source,
                       destination->num_interfaces < source->num_interfaces ? destination->num_interfaces
                                                                            : source->num_interfaces);
    for (unsigned i = 0; i < count; ++i) {
        if (destination->interfaces[i]->status != source->interfaces[i]->status) {
            destination->interfaces[i]->status = source->interfaces[i]->status;
            changed |= DRM_RXFLOW_FIELD_ADDRESSES;
        }
    }
    if (destination->status != source->status) {
        destination->status = source->status;
        // The overall status shares one bit with the interface statuses, so the result tells that
        // some status changed but not which.
        changed |= DRM_RXFLOW_FIELD_ADDRESSES;
    }
    if (out_changed)
        *out_changed = changed;
}

aud_bool_t drm_rxflow_equal_config(const drm_rxflow_t *a, const drm_rxflow_t *b)
{
    // The counts are compared before the contents, and && stops at the first difference, so a's
    // counts stand for both flows by the time slots and addresses are examined. Status fields play
    // no part.
    const bool equal = a->manual_flags == b->manual_flags && a->config_flags == b->config_flags
        && NamesEqual(a->name, b->name) && FormatsEqual(a->format, b->format) && a->aux_value == b->aux_value
        && a->latency_ns == b->latency_ns && NamesEqual(a->tx_device, b->tx_device)
        && NamesEqual(a->tx_flow, b->tx_flow) && a->num_slots == b->num_slots
        && a->num_interfaces == b->num_interfaces && !SlotsDiffer(a, b, a->num_slots)
        && !AddressesDiffer(a, b, a->num_interfaces);
    return equal ? AUD_TRUE : AUD_FALSE;
}

uint32_t drm_rxflow_compare_manual_config(const drm_rxflow_t *a, const drm_rxflow_t *b,
                                          const drm_rxflow_compare_options *options)
{
    // Missing options mean nothing excluded, no restriction and a complete comparison.
    const drm_rxflow_compare_options none = {0, 0, AUD_FALSE};
    if (!options)
        options = &none;
    // An include mask of 0 means all fields, not none. Exclude wins over include: include 0x0060
    // with exclude 0x0020 leaves 0x0040.
    uint32_t fields = ~options->exclude;
    if (options->include)
        fields &= options->include;
    uint32_t fa = a->manual_flags & fields;
    const uint32_t fb = b->manual_flags & fields;
    // A field set manually in only one flow is a difference in itself, whatever values the flows
    // hold.
    uint32_t result = fa ^ fb;
    // With stop set, the result only tells that there is a difference; it need not name every
    // differing field.
    if (options->stop && result)
        return result;
    // Leaves the fields set in both flows, the only ones whose values are worth comparing. With
    // 0x0060 and 0x00A0, the result so far is 0x00C0 and 0x0020 remains to be checked.
    fa &= ~result;

    // Pairs a field bit with the outcome of its comparison. All outcomes are worked out when the
    // table is built; the loop then picks those whose field is set manually in both flows.
    struct Check
    {
        uint32_t field;
        bool differs;
    };
    // Field 0x8000 compares configuration bit 15, as the comparison has always done,
    // although the masked copy uses that field for bit 1; nothing sets bit 15.
    const Check checks[] = {
        {DRM_RXFLOW_FIELD_PERSISTENT, ((a->config_flags ^ b->config_flags) & 0x0001) != 0},
        {DRM_RXFLOW_FIELD_FLOW_SUBSCRIPTION, ((a->config_flags ^ b->config_flags) & 0x8000) != 0},
        {DRM_RXFLOW_FIELD_NAME, !NamesEqual(a->name, b->name)},
        {DRM_RXFLOW_FIELD_FORMAT, !FormatsEqual(a->format, b->format)},
        {DRM_RXFLOW_FIELD_AUX_VALUE, a->aux_value != b->aux_value},
        {DRM_RXFLOW_FIELD_LATENCY, a->latency_ns != b->latency_ns},
        {DRM_RXFLOW_FIELD_TX_DEVICE, !NamesEqual(a->tx_device, b->tx_device)},
        {DRM_RXFLOW_FIELD_TX_FLOW, !NamesEqual(a->tx_flow, b->tx_flow)},
        {DRM_RXFLOW_FIELD_NUM_SLOTS, a->num_slots != b->num_slots},
        {DRM_RXFLOW_FIELD_NUM_INTERFACES, a->num_interfaces != b->num_interfaces},
        {DRM_RXFLOW_FIELD_SLOTS, SlotsDiffer(a, b, a->num_slots < b->num_slots ? a->num_slots : b->num_slots)},
        {DRM_RXFLOW_FIELD_ADDRESSES,
         AddressesDiffer(a, b, a->num_interfaces < b->num_interfaces ? a->num_interfaces : b->num_interfaces)},
    };
    // Differences in fields that are not manual on both sides are skipped here, so automatic
    // values can differ without being reported.
    for (const Check &check : checks) {
        if (!(fa & check.field) || !check.differs)
            continue;
        result |= check.field;
        if (options->stop)
            return result;
    }
    return result;
}

aud_bool_t drm_rxflow_equal_manual_config(const drm_rxflow_t *a, const drm_rxflow_t *b)
{
    // Only zero or non-zero matters here, so the comparison may end at the first difference.
    const drm_rxflow_compare_options stop = {0, 0, AUD_TRUE};
    return drm_rxflow_compare_manual_config(a, b, &stop) == 0 ? AUD_TRUE : AUD_FALSE;
}

// Returns the configuration to empty but keeps the buffers and their capacities, so the flow can
// be filled again without allocating. Status values are not touched.
void drm_rxflow_clear_config(drm_rxflow_t *flow)
{
    flow->config_flags = 0;
    flow->manual_flags = 0;
    memset(flow->name, 0, sizeof flow->name);
    flow->format = dante_format_t{0, 0};
    flow->aux_value = 0;
    flow->latency_ns = 0;
    memset(flow->tx_device, 0, sizeof flow->tx_device);
    memset(flow->tx_flow, 0, sizeof flow->tx_flow);
    flow->flow_class = 0;
    flow->rtp_sdp_session_id = 0;
    flow->rtp_sdp_session_version = 0;
    flow->rtp_transmitter_addr = 0;
    flow->media_clock_offset = 0;
    if (flow->slot_sets) {
        // Goes over all allocated slots and not only those in use, so no old channel id reappears
        // when num_slots is raised later.
        for (unsigned i = 0; i < flow->max_slots; ++i)
            drm_idset_clear(flow->slot_sets[i]);
    }
    flow->num_slots = 0;
    if (flow->interfaces) {
        // Addresses are reset over the full capacity for the same reason.
        for (unsigned i = 0; i < flow->max_interfaces; ++i)
            aud_sockaddr_init_null(&flow->interfaces[i]->address);
    }
    flow->num_interfaces = 0;
}

void drm_rxflow_clear_status(drm_rxflow_t *flow)
{
    flow->status_word = 0;
    if (flow->interfaces) {
        // Only interfaces in use are reset. drm_rxflow_clear_config sets num_interfaces to 0, so
        // to reset the interface statuses as well, call this function before that one.
        const unsigned count = flow->num_interfaces < flow->max_interfaces ? flow->num_interfaces : flow->max_interfaces;
        for (unsigned i = 0; i < count; ++i)
            flow->interfaces[i]->status = 0;
    }
    flow->status = 0;
}

// Takes the channel out of every slot in use but one. The result counts the slots visited, not the
// removals: with 4 slots and slot_index 1 it is 3 even if none of them held the channel. A
// slot_index at or beyond the slots in use spares none.
unsigned drm_rxflow_remove_channel_from_slots_except(drm_rxflow_t *flow, uint16_t channel_id, unsigned slot_index)
{
    if (!flow->slot_sets)
        return 0;
    const unsigned count = flow->num_slots < flow->max_slots ? flow->num_slots : flow->max_slots;
    unsigned visited = 0;
    for (unsigned i = 0; i < count; ++i) {
        if (i == slot_index)
            continue;
        drm_idset_remove(flow->slot_sets[i], channel_id);
        ++visited;
    }
    return visited;
}

// ---- Allocation ----------------------------------------------------------------------

drm_rxflow_t *drm_rxflow_memory_new(uint16_t slots, uint16_t interfaces, uint16_t channels)
{
    // All three sizes are required here, while drm_rxflow_buffers_alloc itself accepts 0 slots or
    // 0 interfaces.
    if (slots == 0 || interfaces == 0 || channels == 0)
        return nullptr;
    // The zeroed block gives names, flags and status their empty values; drm_rxflow_buffers_alloc
    // sets only the buffer pointers and counts.
    auto *memory = static_cast<RxFlowMemory *>(calloc(1, sizeof(RxFlowMemory)));
    if (!memory)
        return nullptr;
    if (drm_rxflow_buffers_alloc(&memory->flow, &memory->buffers, slots, interfaces, channels) != AUD_SUCCESS) {
        // The failed call has already released its own partial allocations, so only the block
        // itself is left to free.
        free(memory);
        return nullptr;
    }
    return &memory->flow;
}

// Accepts only flows made by drm_rxflow_memory_new, or null. A flow whose buffers were attached
// with drm_rxflow_buffers_alloc is released with drm_rxflow_buffers_delete, because no enclosing
// block exists around it.
void drm_rxflow_memory_delete(drm_rxflow_t *flow)
{
    if (!flow)
        return;
    auto *memory = reinterpret_cast<RxFlowMemory *>(flow);
    // Has to come before the free, because the buffers record lies inside the same block.
    drm_rxflow_buffers_delete(&memory->buffers);
    free(memory);
}

// Attaches buffers to a flow that has none. Existing pointers in both records are overwritten
// without being freed, so neither may hold live buffers on entry. A size of 0 skips that part,
// which can be added later with the matching update function.
aud_error_t drm_rxflow_buffers_alloc(drm_rxflow_t *flow, drm_rxflow_buffers_t *buffers, uint16_t slots,
                                     uint16_t interfaces, uint16_t channels)
{
    AUD_ASSERT(flow);
    AUD_ASSERT(buffers);
    memset(buffers, 0, sizeof *buffers);
    flow->slot_sets = nullptr;
    flow->max_slots = 0;
    flow->num_slots = 0;
    flow->interfaces = nullptr;
    flow->max_interfaces = 0;
    flow->num_interfaces = 0;
    // Set before the update calls, which find the flow through this pointer and assert that it is
    // there.
    buffers->flow = flow;
    if (slots) {
        const aud_error_t result = drm_rxflow_buffers_update_slots(buffers, slots, channels);
        if (result != AUD_SUCCESS)
            return result;
    }
    if (interfaces) {
        const aud_error_t result = drm_rxflow_buffers_update_interfaces(buffers, interfaces);
        if (result != AUD_SUCCESS) {
            // Undoes the slots when the interfaces fail, so a failed call leaves no buffers
            // behind.
            ReleaseSlots(buffers);
            return result;
        }
    }
    return AUD_SUCCESS;
}

// Allocates the slot sets once. Repeating the call with the same slot count succeeds and changes
// nothing, while another count is refused with an invalid-state error, since slots are never
// resized. num_slots is left to the caller.
aud_error_t drm_rxflow_buffers_update_slots(drm_rxflow_buffers_t *buffers, uint16_t slots, uint16_t channels)
{
    AUD_ASSERT(buffers);
    AUD_ASSERT(buffers->flow);
    if (slots == 0 || channels == 0)
        return AUD_ERR_INVALIDPARAMETER;
    drm_rxflow_t *flow = buffers->flow;
    AUD_ASSERT((flow->max_slots == 0) || flow->slot_sets);
    if (flow->slot_sets)
        return flow->max_slots == slots ? AUD_SUCCESS : AUD_ERR_INVALIDSTATE;
    // Rounds up to whole bytes: 20 channels take 3 bytes per slot, and the sets then accept ids up
    // to 24.
    const unsigned bytes_per_slot = (channels + 7u) / 8u;
    auto **references = static_cast<drm_idset_t **>(calloc(slots, sizeof(drm_idset_t *)));
    auto *idsets = static_cast<drm_idset_t *>(calloc(slots, sizeof(drm_idset_t)));
    // One block serves all slots. At 3 bytes per slot, the set of slot 2 begins at byte 6.
    auto *bytes = static_cast<uint8_t *>(calloc(static_cast<size_t>(slots) * bytes_per_slot, 1));
    // The three results are checked together; freeing a null pointer does nothing, so the ones
    // that succeeded need no separate handling.
    if (!references || !idsets || !bytes) {
        free(references);
        free(idsets);
        free(bytes);
        return AUD_ERR_NOMEMORY;
    }
    for (unsigned i = 0; i < slots; ++i) {
        // Handing in the storage makes the sets borrow it, which is why ReleaseSlots frees the
        // block and not the individual sets.
        drm_idset_initialise(&idsets[i], static_cast<uint16_t>(bytes_per_slot), bytes + i * bytes_per_slot);
        references[i] = &idsets[i];
    }
    // The flow is changed only after everything has succeeded, so running out of memory leaves it
    // as it was.
    flow->slot_sets = references;
    flow->max_slots = slots;
    buffers->slot_idsets = idsets;
    buffers->slot_bytes = bytes;
    return AUD_SUCCESS;
}

// Follows the same rules as the slot version: one allocation, success for a repeated equal count,
// and an error for a different one. num_interfaces is not changed.
aud_error_t drm_rxflow_buffers_update_interfaces(drm_rxflow_buffers_t *buffers, uint16_t interfaces)
{
    AUD_ASSERT(buffers);
    AUD_ASSERT(buffers->flow);
    if (interfaces == 0)
        return AUD_ERR_INVALIDPARAMETER;
    drm_rxflow_t *flow = buffers->flow;
    AUD_ASSERT((flow->max_interfaces == 0) || flow->interfaces);
    if (flow->interfaces)
        return flow->max_interfaces == interfaces ? AUD_SUCCESS : AUD_ERR_INVALIDSTATE;
    // The flow gets an array of pointers and the buffers record keeps the block they point into,
    // so the two have to be released together.
    auto **references = static_cast<drm_rxflow_interface_t **>(calloc(interfaces, sizeof(drm_rxflow_interface_t *)));
    auto *records = static_cast<drm_rxflow_interface_t *>(calloc(interfaces, sizeof(drm_rxflow_interface_t)));
    if (!references || !records) {
        free(references);
        free(records);
        return AUD_ERR_NOMEMORY;
    }
    for (unsigned i = 0; i < interfaces; ++i)
        references[i] = &records[i];
    flow->interfaces = references;
    flow->max_interfaces = interfaces;
    buffers->interface_records = records;
    return AUD_SUCCESS;
}

// Releases everything attached to the flow and then zeroes the whole flow, including names, flags
// and status. Anything still needed must be read out first. Null is accepted.
void drm_rxflow_buffers_delete(drm_rxflow_buffers_t *buffers)
{
    if (!buffers)
        return;
    if (buffers->flow) {
        ReleaseSlots(buffers);
        ReleaseInterfaces(buffers);
        memset(buffers->flow, 0, sizeof *buffers->flow);
    } else {
        // Without a flow, only the blocks recorded here can be reached. The pointer arrays are
        // held by the flow alone.
        free(buffers->slot_idsets);
        free(buffers->slot_bytes);
        free(buffers->interface_records);
    }
    // Leaves no pointer behind, so calling this again on the same record frees nothing.
    memset(buffers, 0, sizeof *buffers);
}
