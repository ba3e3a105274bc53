// Receive and transmit channel objects: folding ARCP channel records in, stale marks,
// accessors and the requests that change a channel on its device.

#include "dr_channels.h"
#include "dr_device_private.h"
#include "dr_rxflow.h"
#include "dr_txlabel.h"

#include "dante/platform_shared/aud_log.h"
#include "dante/src/routing/arcp.h"
#include "dante/src/routing/rx_channel.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

// Keeps a local copy of each receive and transmit channel of a device and sends the requests that
// change them. The update functions check a record from the device first, then fold it in field by
// field, setting the caller's changed flag where a tracked value differs and clearing the stale
// mark. Requests do not alter the copy: on success they mark the channel stale, and the new state
// arrives with a later record. A channel with id 0 has no identity yet, so requests and the format
// getters refuse it. Update functions only ever raise changed, so one flag can gather the result
// of many calls.
struct dr_rxchannel
{
    // 0 until a record is folded in or dr_rxchannel_set_id gives it one.
    uint16_t id;
    uint16_t flags; // bit 0 may subscribe to its own device
    // DR_SIGNAL_REFLEVEL_NONE while the device reports no level.
    int16_t signal_reflevel;
    dante_formats_t formats;
    char name[DR_CHANNEL_NAME_SIZE];
    uint16_t config_flags; // bit 0 muted, bit 1 disabled
    uint16_t flow_slot_id;
    // This name and the device name are filled together or both empty;
    // dr_rxchannel_update_subscription keeps them so.
    char subscribed_channel[DR_CHANNEL_NAME_SIZE];
    char subscribed_device[DR_CHANNEL_NAME_SIZE];
    uint8_t status;
    // Stored for callers; nothing here acts on it.
    uint32_t flowsub_schedule_remove;
    uint8_t interface_status_bytes[2];
    // Point at the two bytes above, inside the same object, so a channel must not be copied or
    // moved as plain memory.
    uint8_t *interface_status[2];
    dr_device_t *device;
    // Derived from formats and rebuilt whenever those change.
    dante_legacy_encodings_t legacy_encodings;
    uint16_t associated_flow_id;
    uint8_t connections_available;
    uint8_t connections_active;
    // "channel@device", built from the two stored names. With at most 31 characters each, 31 + 1 +
    // 31 plus the terminator fills the 64 bytes exactly.
    char subscription[64];
    // Set from creation until a record is folded in, and again after each successful request.
    uint32_t stale;
};

// The transmit side has no subscription state. Its flags use a layout of their own, not the bits
// of the record they come from.
struct dr_txchannel
{
    uint16_t id;
    uint16_t flags; // bit 0 enabled, bit 1 record flag 0x04, bit 2 muted
    // Channel records can only clear this; the value itself comes in through
    // dr_txchannel_set_signal_reflevel_internal.
    int16_t signal_reflevel;
    char name[DR_CHANNEL_NAME_SIZE];
    dante_formats_t formats;
    dr_device_t *device;
    dante_legacy_encodings_t legacy_encodings;
    uint32_t stale;
};

namespace {

// Bits of the stored flags and config_flags fields. The update functions translate the record's
// bits into these, so neither set may be used in place of the other.
enum
{
    kRxFlagSelf = 0x0001,
    kRxConfigMuted = 0x0001,
    kRxConfigDisabled = 0x0002,
    kTxFlagEnabled = 0x0001,
    kTxFlag04 = 0x0002,
    kTxFlagMuted = 0x0004
};

// Cuts the name to 31 characters and always terminates it. The update functions compare names over
// DR_CHANNEL_NAME_SIZE - 1 characters to fit this.
void CopyName(char *target, const char *source)
{
    snprintf(target, DR_CHANNEL_NAME_SIZE, "%.31s", source);
}

// Reads the record's format block; false for one that does not resolve.
bool FoldFormats(dante_formats_t *formats, dante_legacy_encodings_t *legacy, const uint8_t *block,
                 aud_bool_t *changed)
{
    if (!block)
        return false;
    dante_formats_t read;
    dr_read_arcp_channel_formats(block, &read);
    // The legacy encodings depend on the formats alone, so they are worked out again only when the
    // formats differ.
    if (!dante_formats_equals(&read, formats)) {
        *formats = read;
        // Cleared first so that no encoding of the previous formats can remain behind a shorter
        // new list.
        memset(legacy, 0, sizeof *legacy);
        dante_formats_get_legacy_encodings(formats, legacy);
        *changed = 1;
    }
    return true;
}

// The index is checked against both the reported count and the size of the array, so a count
// larger than the array cannot lead outside it. Anything beyond reads as 0.
uint16_t LegacyAt(const dante_legacy_encodings_t *legacy, unsigned index)
{
    return index < legacy->num_encodings && index < DANTE_FORMATS_MAX_NON_PCM_ENCODINGS ? legacy->encodings[index]
                                                                                       : 0;
}

// Body of the requests that name one channel and nothing else. False when either step fails, which
// the sender gets as the result of its fill function.
bool SingleIdBody(dgcp_packet_buf *buf, uint16_t id)
{
    return arcp_query_range_init(buf) && arcp_query_range_add_id(buf, id);
}

} // namespace

// ---- Life ----------------------------------------------------------------------------

dr_rxchannel_t *dr_rxchannel_new(dr_device_t *device)
{
    // Zeroed memory gives id 0, empty names and no subscription; only the fields for which zero is
    // the wrong start are set below.
    dr_rxchannel_t *channel = static_cast<dr_rxchannel_t *>(calloc(1, sizeof(dr_rxchannel_t)));
    if (!channel)
        return nullptr;
    channel->device = device;
    channel->interface_status[0] = &channel->interface_status_bytes[0];
    channel->interface_status[1] = &channel->interface_status_bytes[1];
    channel->signal_reflevel = DR_SIGNAL_REFLEVEL_NONE;
    // Nothing is known about the channel yet, so it starts as stale.
    channel->stale = 1;
    return channel;
}

dr_txchannel_t *dr_txchannel_new(dr_device_t *device)
{
    dr_txchannel_t *channel = static_cast<dr_txchannel_t *>(calloc(1, sizeof(dr_txchannel_t)));
    if (!channel)
        return nullptr;
    channel->device = device;
    channel->signal_reflevel = DR_SIGNAL_REFLEVEL_NONE;
    channel->stale = 1;
    return channel;
}

void dr_rxchannel_delete(dr_rxchannel_t *channel)
{
    free(channel);
}

// Labels that refer to the channel are cleared while it still exists, so this must run before the
// device's labels are gone. Null is accepted.
void dr_txchannel_delete(dr_txchannel_t *channel)
{
    if (channel)
        dr_txlabels_clear_labels_for_channel(channel->device, channel);
    free(channel);
}

// Sets the id alone: the stale mark stays, because the rest of the channel is still unknown.
void dr_rxchannel_set_id(dr_rxchannel_t *channel, uint16_t id)
{
    channel->id = id;
}

void dr_txchannel_set_id(dr_txchannel_t *channel, uint16_t id)
{
    channel->id = id;
}

// ---- Folding records in --------------------------------------------------------------

aud_error_t dr_rxchannel_update(dr_rxchannel_t *channel, const uint8_t *record, const uint8_t *message,
                                aud_bool_t *changed)
{
    // A receive channel may come without a name. One that is present but not a valid label refuses
    // the whole record.
    const char *name = arcp_204_rx_channel_label(record, message);
    if (name && !arcp_is_valid_label(name))
        return AUD_ERR_INVALIDPARAMETER;
    // Both checks stand before the first write, so a refused record leaves the channel as it was,
    // stale mark included.
    const uint8_t *format = arcp_204_rx_channel_format(record, message);
    if (!format)
        return AUD_ERR_INVALIDDATA;
    channel->stale = 0;
    const uint16_t id = arcp_204_rx_channel_id(record);
    if (id != channel->id) {
        channel->id = id;
        *changed = 1;
    }
    // A differing name replaces the stored one, and a record without a name clears it, so that an
    // old name does not linger.
    if (name && strncmp(name, channel->name, DR_CHANNEL_NAME_SIZE - 1) != 0) {
        CopyName(channel->name, name);
        *changed = 1;
    } else if (!name && channel->name[0]) {
        channel->name[0] = 0;
        *changed = 1;
    }
    const uint16_t flags = arcp_204_rx_channel_flags(record);
    const uint16_t config = uint16_t(((flags & ARCP_RX_CHANNEL_FLAG_MUTED) ? kRxConfigMuted : 0) |
                                     ((flags & ARCP_RX_CHANNEL_FLAG_DISABLED) ? kRxConfigDisabled : 0));
    if (config != channel->config_flags) {
        channel->config_flags = config;
        *changed = 1;
    }
    FoldFormats(&channel->formats, &channel->legacy_encodings, format, changed);
    // Must be stored before the subscription is folded in below: dr_rxchannel_update_subscription
    // accepts "." as device only when this flag is set.
    const uint16_t own = (flags & ARCP_RX_CHANNEL_FLAG_SUBSCRIBE_SELF) ? kRxFlagSelf : 0;
    if (own != channel->flags) {
        channel->flags = own;
        *changed = 1;
    }
    const uint8_t available = arcp_204_rx_channel_connections_available(record);
    const uint8_t active = arcp_204_rx_channel_connections_active(record);
    // Bit i stands for interface i, and the loop stops at the first one not available. With
    // available 3 and active 1 the two states become 1 and 0; with available 2 neither is touched.
    for (unsigned i = 0; i < 2 && (available & (1u << i)); ++i) {
        const uint8_t value = (active & (1u << i)) ? 1 : 0;
        if (*channel->interface_status[i] != value) {
            *channel->interface_status[i] = value;
            *changed = 1;
        }
    }
    // The level counts only when the record announces it and its value can be read; otherwise the
    // channel goes back to having none. The cast restores the sign of the 16-bit value.
    uint16_t level = 0;
    if ((flags & ARCP_RX_CHANNEL_FLAG_DBU) && arcp_rx_channel_get_dbu(record, message, &level))
        channel->signal_reflevel = int16_t(level);
    else
        channel->signal_reflevel = DR_SIGNAL_REFLEVEL_NONE;
    channel->connections_available = available;
    channel->connections_active = active;
    // A channel record carries no flow id, so 0 is passed and the association with a flow is
    // cleared. Of the status only the low byte is kept.
    dr_rxchannel_update_subscription(channel, 0, arcp_204_rx_channel_subscribed_channel(record, message),
                                     arcp_204_rx_channel_subscribed_device(record, message),
                                     uint8_t(arcp_204_rx_channel_status(record) & 0xFF), changed);
    return AUD_SUCCESS;
}

// Folds in the subscription, whether it comes with a channel record or from elsewhere with a flow
// id. Only two non-empty names make a subscription; if either is null or empty, the channel counts
// as unsubscribed.
aud_error_t dr_rxchannel_update_subscription(dr_rxchannel_t *channel, uint16_t flow_id, const char *channel_name,
                                             const char *device_name, uint8_t status, aud_bool_t *changed)
{
    if (flow_id != channel->associated_flow_id) {
        channel->associated_flow_id = flow_id;
        *changed = 1;
    }
    const bool has_channel = channel_name && channel_name[0];
    const bool has_device = device_name && device_name[0];
    if (has_channel && has_device) {
        const bool self = strcmp(device_name, ".") == 0;
        // "." stands for the channel's own device and is allowed only if the channel can subscribe
        // to itself; any other device name must be a valid label. A refusal returns before the
        // names and the status are touched.
        if (!arcp_is_valid_label(channel_name) || (self && !dr_rxchannel_can_subscribe_to_self(channel)) ||
            (!self && !arcp_is_valid_label(device_name)))
            return AUD_ERR_INVALIDPARAMETER;
        // Compares no more characters than CopyName keeps, so a name that was cut when stored does
        // not count as changed every time.
        if (strncmp(channel_name, channel->subscribed_channel, DR_CHANNEL_NAME_SIZE - 1) != 0 ||
            strncmp(device_name, channel->subscribed_device, DR_CHANNEL_NAME_SIZE - 1) != 0) {
            CopyName(channel->subscribed_channel, channel_name);
            CopyName(channel->subscribed_device, device_name);
            // Built from the stored copies, so the joined text always agrees with the two separate
            // names.
            snprintf(channel->subscription, sizeof channel->subscription, "%s@%s", channel->subscribed_channel,
                     channel->subscribed_device);
            *changed = 1;
        }
    } else if (channel->subscribed_channel[0] || channel->subscribed_device[0]) {
        // All three texts are emptied together, so the getters for channel, device and joined form
        // return null alike.
        channel->subscribed_channel[0] = 0;
        channel->subscribed_device[0] = 0;
        channel->subscription[0] = 0;
        *changed = 1;
    }
    if (status != channel->status) {
        channel->status = status;
        *changed = 1;
    }
    return AUD_SUCCESS;
}

aud_error_t dr_txchannel_update(dr_txchannel_t *channel, const uint8_t *record, const uint8_t *message,
                                aud_bool_t *changed)
{
    // Unlike a receive channel, a transmit channel must have a name: a missing one refuses the
    // record just as an invalid one does. As on the receive side, the checks come before any
    // write.
    const char *name = arcp_204_tx_channel_label(record, message);
    if (!name || !arcp_is_valid_label(name))
        return AUD_ERR_INVALIDPARAMETER;
    const uint8_t *format = arcp_204_tx_channel_format(record, message);
    if (!format)
        return AUD_ERR_INVALIDDATA;
    channel->stale = 0;
    const uint16_t id = arcp_204_tx_channel_id(record);
    if (id != channel->id) {
        channel->id = id;
        *changed = 1;
    }
    const uint16_t record_flags = arcp_204_tx_channel_flags(record);
    // Moves the record's bits 0x02, 0x04 and 0x08 to the stored bits 1, 2 and 4. Record flags of
    // 0x0A, enabled and muted, are stored as 1 | 4 = 5.
    const uint16_t flags = uint16_t(((record_flags & 0x02) ? kTxFlagEnabled : 0) |
                                    ((record_flags & 0x04) ? kTxFlag04 : 0) |
                                    ((record_flags & 0x08) ? kTxFlagMuted : 0));
    if (flags != channel->flags) {
        channel->flags = flags;
        *changed = 1;
    }
    if (strncmp(name, channel->name, DR_CHANNEL_NAME_SIZE - 1) != 0) {
        CopyName(channel->name, name);
        *changed = 1;
    }
    FoldFormats(&channel->formats, &channel->legacy_encodings, format, changed);
    // The record tells only whether a level exists. Without the flag the stored level is dropped;
    // with it the level is left as it is, since its value is delivered separately.
    if (!(record_flags & ARCP_TX_CHANNEL_FLAG_DBU) && channel->signal_reflevel != DR_SIGNAL_REFLEVEL_NONE) {
        channel->signal_reflevel = DR_SIGNAL_REFLEVEL_NONE;
        *changed = 1;
    }
    return AUD_SUCCESS;
}

// Takes bits in the stored layout, not the record's, and leaves the others as they are. It reports
// no change and does not touch the stale mark.
void dr_txchannel_set_flag_internal(dr_txchannel_t *channel, uint16_t bits, aud_bool_t on)
{
    channel->flags = on ? uint16_t(channel->flags | bits) : uint16_t(channel->flags & ~bits);
}

// Stores a level obtained apart from the channel record, and raises changed only if it differs.
void dr_txchannel_set_signal_reflevel_internal(dr_txchannel_t *channel, int16_t level, aud_bool_t *changed)
{
    if (channel->signal_reflevel != level) {
        channel->signal_reflevel = level;
        *changed = 1;
    }
}

// ---- Stale marks ---------------------------------------------------------------------

aud_bool_t dr_rxchannel_is_stale(const dr_rxchannel_t *channel)
{
    return channel->stale != 0;
}

aud_bool_t dr_txchannel_is_stale(const dr_txchannel_t *channel)
{
    return channel->stale != 0;
}

// Returns 1 only when the channel goes from fresh to stale. A channel already stale returns at
// once, so the device is not told again. With notify 0 the device is not told at all, which suits
// a caller that marks its channels as part of marking the device.
int dr_rxchannel_mark_stale_inner(dr_rxchannel_t *channel, aud_bool_t notify)
{
    if (channel->stale)
        return 0;
    channel->stale = 1;
    if (notify)
        dr_device_mark_component_stale_inner(channel->device, DR_DEVICE_COMPONENT_RXCHANNELS, 0, 1);
    return 1;
}

// Works as on the receive side, but reports to the device's transmit channel component.
int dr_txchannel_mark_stale_inner(dr_txchannel_t *channel, aud_bool_t notify)
{
    if (channel->stale)
        return 0;
    channel->stale = 1;
    if (notify)
        dr_device_mark_component_stale_inner(channel->device, DR_DEVICE_COMPONENT_TXCHANNELS, 0, 1);
    return 1;
}

// The form for use from outside: the device always learns of a fresh channel turning stale.
int dr_rxchannel_mark_stale(dr_rxchannel_t *channel)
{
    return dr_rxchannel_mark_stale_inner(channel, 1);
}

int dr_txchannel_mark_stale(dr_txchannel_t *channel)
{
    return dr_txchannel_mark_stale_inner(channel, 1);
}

// ---- Accessors -----------------------------------------------------------------------

dr_device_t *dr_rxchannel_get_device(const dr_rxchannel_t *channel)
{
    return channel->device;
}

dr_device_t *dr_txchannel_get_device(const dr_txchannel_t *channel)
{
    return channel->device;
}

uint16_t dr_rxchannel_get_id(const dr_rxchannel_t *channel)
{
    return channel->id;
}

uint16_t dr_txchannel_get_id(const dr_txchannel_t *channel)
{
    return channel->id;
}

const char *dr_rxchannel_get_name(const dr_rxchannel_t *channel)
{
    return channel->name;
}

const char *dr_txchannel_get_canonical_name(const dr_txchannel_t *channel)
{
    return channel->name;
}

uint16_t dr_rxchannel_get_associated_flow_id(const dr_rxchannel_t *channel)
{
    return channel->associated_flow_id;
}

uint8_t dr_rxchannel_get_status(const dr_rxchannel_t *channel)
{
    return channel->status;
}

// Null, not an empty string, when there is no subscription; the two getters below do the same. The
// text belongs to the channel and changes with the next update.
const char *dr_rxchannel_get_subscription(const dr_rxchannel_t *channel)
{
    return channel->subscription[0] ? channel->subscription : nullptr;
}

const char *dr_rxchannel_get_subscription_channel(const dr_rxchannel_t *channel)
{
    return channel->subscribed_channel[0] ? channel->subscribed_channel : nullptr;
}

const char *dr_rxchannel_get_subscription_device(const dr_rxchannel_t *channel)
{
    return channel->subscribed_device[0] ? channel->subscribed_device : nullptr;
}

uint16_t dr_rxchannel_get_flow_slot_id(const dr_rxchannel_t *channel)
{
    return channel->flow_slot_id;
}

void dr_rxchannel_set_flow_slot_id(dr_rxchannel_t *channel, uint16_t slot)
{
    channel->flow_slot_id = slot;
}

uint32_t dr_rxchannel_get_flowsub_schedule_remove(const dr_rxchannel_t *channel)
{
    return channel->flowsub_schedule_remove;
}

void dr_rxchannel_set_flowsub_schedule_remove(dr_rxchannel_t *channel, uint32_t flag)
{
    channel->flowsub_schedule_remove = flag;
}

uint8_t dr_rxchannel_get_connections_available(const dr_rxchannel_t *channel)
{
    return channel->connections_available;
}

uint8_t dr_rxchannel_get_connections_active(const dr_rxchannel_t *channel)
{
    return channel->connections_active;
}

// Only interfaces 0 and 1 exist here; a higher number reads as 0. An interface that is not
// available keeps its last value, so check dr_rxchannel_get_connections_available too.
uint8_t dr_rxchannel_get_interface_status(const dr_rxchannel_t *channel, unsigned intf)
{
    return intf < 2 ? *channel->interface_status[intf] : 0;
}

// The latency is a property of the flow that feeds the channel, so the device is asked for it.
// Null gives 0.
uint32_t dr_rxchannel_get_subscription_latency_us(const dr_rxchannel_t *channel)
{
    return channel ? dr_device_rxflow_latency_us_for_channel(channel->device, channel) : 0;
}

// Null counts as not able. Both the folding of subscriptions and dr_rxchannel_subscribe rely on
// this answer.
aud_bool_t dr_rxchannel_can_subscribe_to_self(const dr_rxchannel_t *channel)
{
    return channel && (channel->flags & kRxFlagSelf) ? 1 : 0;
}

aud_bool_t dr_rxchannel_is_muted(const dr_rxchannel_t *channel)
{
    return (channel->config_flags & kRxConfigMuted) ? 1 : 0;
}

// The stored bit means disabled, so the answer is its inverse, and a channel not yet filled in
// reads as enabled.
aud_bool_t dr_rxchannel_is_enabled(const dr_rxchannel_t *channel)
{
    return (channel->config_flags & kRxConfigDisabled) ? 0 : 1;
}

int16_t dr_rxchannel_get_signal_reflevel(const dr_rxchannel_t *channel)
{
    return channel->signal_reflevel;
}

aud_bool_t dr_txchannel_is_enabled(const dr_txchannel_t *channel)
{
    return (channel->flags & kTxFlagEnabled) ? 1 : 0;
}

aud_bool_t dr_txchannel_is_muted(const dr_txchannel_t *channel)
{
    return (channel->flags & kTxFlagMuted) ? 1 : 0;
}

// DR_SIGNAL_REFLEVEL_INVALID says there is no usable channel (null or id 0), as opposed to
// DR_SIGNAL_REFLEVEL_NONE for a channel without a level.
int16_t dr_txchannel_get_signal_reflevel(const dr_txchannel_t *channel)
{
    return channel && channel->id ? channel->signal_reflevel : int16_t(DR_SIGNAL_REFLEVEL_INVALID);
}

// Null until the channel has an id, because the formats mean nothing before that. The pointer
// leads into the channel, so its content follows later updates.
const dante_formats_t *dr_rxchannel_get_formats(const dr_rxchannel_t *channel)
{
    return channel && channel->id ? &channel->formats : nullptr;
}

const dante_formats_t *dr_txchannel_get_formats(const dr_txchannel_t *channel)
{
    return channel && channel->id ? &channel->formats : nullptr;
}

uint32_t dr_rxchannel_get_sample_rate(const dr_rxchannel_t *channel)
{
    return channel && channel->id ? channel->formats.samplerate : 0;
}

uint32_t dr_txchannel_get_sample_rate(const dr_txchannel_t *channel)
{
    return channel && channel->id ? channel->formats.samplerate : 0;
}

uint16_t dr_rxchannel_num_encodings(const dr_rxchannel_t *channel)
{
    return channel && channel->id ? channel->legacy_encodings.num_encodings : 0;
}

uint16_t dr_txchannel_num_encodings(const dr_txchannel_t *channel)
{
    return channel && channel->id ? channel->legacy_encodings.num_encodings : 0;
}

// 0 stands for both an index past the end and a channel without an id; dr_rxchannel_num_encodings
// gives the valid range.
uint16_t dr_rxchannel_encoding_at_index(const dr_rxchannel_t *channel, unsigned index)
{
    return channel && channel->id ? LegacyAt(&channel->legacy_encodings, index) : 0;
}

uint16_t dr_txchannel_encoding_at_index(const dr_txchannel_t *channel, unsigned index)
{
    return channel && channel->id ? LegacyAt(&channel->legacy_encodings, index) : 0;
}

// A null channel is a wrong parameter, while a channel without an id is a wrong state; the
// requests below draw the same line.
aud_error_t dr_rxchannel_get_preferred_format(const dr_rxchannel_t *channel, uint8_t *format)
{
    if (!channel)
        return AUD_ERR_INVALIDPARAMETER;
    if (!channel->id)
        return AUD_ERR_INVALIDSTATE;
    return dr_get_preferred_format(&channel->formats, format);
}

aud_error_t dr_txchannel_get_preferred_format(const dr_txchannel_t *channel, uint8_t *format)
{
    if (!channel)
        return AUD_ERR_INVALIDPARAMETER;
    if (!channel->id)
        return AUD_ERR_INVALIDSTATE;
    return dr_get_preferred_format(&channel->formats, format);
}

// ---- Requests ------------------------------------------------------------------------

aud_error_t dr_rxchannel_subscribe(dr_rxchannel_t *channel, dr_device_response_fn *callback,
                                   dr_request_id_t *request, const char *device_name, const char *channel_name)
{
    if (!channel)
        return AUD_ERR_INVALIDPARAMETER;
    if (!channel->id)
        return AUD_ERR_INVALIDSTATE;
    // Null and empty names mean the same. Without a channel name the request is an unsubscribe,
    // even if a device is named.
    const bool has_device = device_name && device_name[0];
    const bool has_channel = channel_name && channel_name[0];
    if (has_device && strcmp(device_name, ".") == 0) {
        // Refused here with an error of its own, so that the caller can tell a missing ability
        // from a bad name.
        if (!dr_rxchannel_can_subscribe_to_self(channel))
            return AUD_ERR_NOTSUPPORTED;
    } else if (has_device && !arcp_is_valid_label(device_name)) {
        return AUD_ERR_INVALIDPARAMETER;
    }
    if (has_channel && !arcp_is_valid_label(channel_name))
        return AUD_ERR_INVALIDPARAMETER;
    // A channel without its device names no transmitter: refused rather than sent as
    // a subscription message without an entry.
    if (has_channel && !has_device)
        return AUD_ERR_INVALIDPARAMETER;
    dr_device_t *device = channel->device;
    const uint16_t id = channel->id;
    aud_error_t result;
    if (has_channel) {
        aud_log(device->env ? device->env->log : nullptr, AUD_LOGLEVEL_DEBUG, "%s: subscribing %d to %s@%s\n",
                __func__, int(id), channel_name, device_name);
        // A message with a single entry. The fill function refers to id and the names in place, so
        // it is good only while this call runs; a false result means the entry could not be built.
        result = dr_device_send_request(device, callback, request, ARCP_OP_RX_SUBSCRIBE, [&](dgcp_packet_buf *buf) {
            return dgcp_array_msg_buffer_init(buf, 1, 20) &&
                   arcp_204_rx_sub_req_alloc_str(buf, id, channel_name, device_name);
        });
    } else {
        aud_log(device->env ? device->env->log : nullptr, AUD_LOGLEVEL_DEBUG, "%s: unsubscribing %d\n", __func__,
                int(id));
        // To unsubscribe, the channel's id is enough.
        result = dr_device_send_request(device, callback, request, ARCP_OP_RX_UNSUBSCRIBE,
                                        [&](dgcp_packet_buf *buf) { return SingleIdBody(buf, id); });
    }
    if (result != AUD_SUCCESS)
        return result;
    // A changed subscription can also create, alter or remove the flow that carries it, so the
    // receive flows are marked along with the channel. The stored subscription stays the old one
    // until the device reports anew.
    dr_rxchannel_mark_stale_inner(channel, 1);
    dr_device_mark_component_stale(device, DR_DEVICE_COMPONENT_RXFLOWS);
    return AUD_SUCCESS;
}

aud_error_t dr_rxchannel_set_name(dr_rxchannel_t *channel, dr_device_response_fn *callback,
                                  dr_request_id_t *request, const char *name)
{
    // A null name is allowed and asks for the default name; a given one must be a valid label.
    if (!channel || (name && !arcp_is_valid_label(name)))
        return AUD_ERR_INVALIDPARAMETER;
    if (!channel->id)
        return AUD_ERR_INVALIDSTATE;
    dr_device_t *device = channel->device;
    const uint16_t id = channel->id;
    if (name)
        aud_log(device->env ? device->env->log : nullptr, AUD_LOGLEVEL_DEBUG, "%s: renaming %d to %s\n", __func__,
                int(id), name);
    else
        aud_log(device->env ? device->env->log : nullptr, AUD_LOGLEVEL_DEBUG, "%s: renaming %d to default value\n",
                __func__, int(id));
    const aud_error_t result =
        dr_device_send_request(device, callback, request, ARCP_OP_RX_CHANNEL_RENAME, [&](dgcp_packet_buf *buf) {
            // name may be null at this point and is handed on as such, which is how the default
            // name is requested.
            return dgcp_array_msg_buffer_init(buf, 1, ARCP_RX_RELABEL_ENTRY_SIZE) &&
                   arcp_204_rx_relabel_alloc_with_label(buf, id, name);
        });
    if (result == AUD_SUCCESS)
        dr_rxchannel_mark_stale_inner(channel, 1);
    return result;
}

namespace {

// Common path of the on/off requests for both channel types. The opcode alone says what is to
// happen, so the body holds just the channel id. mark is the stale function for the given type and
// is called only after a successful send, since a request that was not sent changes nothing.
template <typename Channel>
aud_error_t SimpleChannelRequest(Channel *channel, dr_device_response_fn *callback, dr_request_id_t *request,
                                 uint16_t opcode, int (*mark)(Channel *))
{
    if (!channel)
        return AUD_ERR_INVALIDPARAMETER;
    if (!channel->id)
        return AUD_ERR_INVALIDSTATE;
    // The caller's handle is emptied before sending, so no handle of an earlier request remains in
    // it. The two refusals above return without touching it.
    if (request)
        *request = nullptr;
    const uint16_t id = channel->id;
    const aud_error_t result = dr_device_send_request(channel->device, callback, request, opcode,
                                                      [&](dgcp_packet_buf *buf) { return SingleIdBody(buf, id); });
    if (result == AUD_SUCCESS)
        mark(channel);
    return result;
}

} // namespace

// On and off are separate operations, not one with a value, so muted only selects the opcode.
aud_error_t dr_rxchannel_set_muted(dr_rxchannel_t *channel, dr_device_response_fn *callback,
                                   dr_request_id_t *request, aud_bool_t muted)
{
    return SimpleChannelRequest(channel, callback, request,
                                muted ? ARCP_OP_RX_CHANNEL_MUTE : ARCP_OP_RX_CHANNEL_UNMUTE, &dr_rxchannel_mark_stale);
}

aud_error_t dr_txchannel_set_muted(dr_txchannel_t *channel, dr_device_response_fn *callback,
                                   dr_request_id_t *request, aud_bool_t muted)
{
    return SimpleChannelRequest(channel, callback, request,
                                muted ? ARCP_OP_TX_CHANNEL_MUTE : ARCP_OP_TX_CHANNEL_UNMUTE, &dr_txchannel_mark_stale);
}

// Enabling has its own pair of opcodes and is independent of muting; the two are kept in separate
// bits of the channel's flags.
aud_error_t dr_txchannel_set_enabled(dr_txchannel_t *channel, dr_device_response_fn *callback,
                                     dr_request_id_t *request, aud_bool_t enabled)
{
    return SimpleChannelRequest(channel, callback, request,
                                enabled ? ARCP_OP_TX_CHANNEL_ENABLE : ARCP_OP_TX_CHANNEL_DISABLE,
                                &dr_txchannel_mark_stale);
}

// Differs from the on/off requests in carrying a value, so it builds its own body instead of using
// SimpleChannelRequest.
aud_error_t dr_txchannel_set_signal_reflevel(dr_txchannel_t *channel, dr_device_response_fn *callback,
                                             dr_request_id_t *request, int16_t level)
{
    if (!channel)
        return AUD_ERR_INVALIDPARAMETER;
    if (!channel->id)
        return AUD_ERR_INVALIDSTATE;
    if (request)
        *request = nullptr;
    const uint16_t id = channel->id;
    const aud_error_t result =
        dr_device_send_request(channel->device, callback, request, ARCP_OP_TX_REFLEVEL_SET, [&](dgcp_packet_buf *buf) {
            // The level travels as an unsigned 16-bit value with the same bits: -5 is sent as
            // 0xFFFB.
            return dgcp_array_msg_init(buf) && arcp_tx_channel_dbu_alloc(buf, 0, id, uint16_t(level));
        });
    // The stored level is not changed here; until the device reports it,
    // dr_txchannel_get_signal_reflevel still returns the old one.
    if (result == AUD_SUCCESS)
        dr_txchannel_mark_stale(channel);
    return result;
}
