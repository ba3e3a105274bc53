// The transmit label table of a device and the TXLABELS refresh.

#include "dr_channels.h"
#include "dr_device_private.h"
#include "dr_txlabel.h"

#include "dante/src/routing/arcp.h"
#include "dante/src/routing/rx_channel.h"

#include <cstdlib>
#include <cstring>

// One entry of the device's label table. The table is an array of max_txlabels slots and label ids
// are 1-based, so label 5 lives at index 4. A slot is free when channel is null, and searches skip
// it whatever its name holds.
struct dr_txlabel
{
    // Index in the table plus one, written once when the table is allocated.
    uint16_t id;
    // Update writes at most 32 bytes here. It is emptied together with channel, so a free slot
    // carries no old name.
    char name[34];
    // Nonzero until a query answer has settled the slot; label queries ask for the slots marked
    // here.
    uint32_t stale;
    // Borrowed from the device's channels, so dr_txlabels_clear_labels_for_channel has to drop it
    // before the channel goes away.
    dr_txchannel_t *channel;
};

namespace {

// Single place where a label id becomes a slot. Null covers a missing table, id 0 and ids past
// max_txlabels, which callers turn into AUD_ERR_RANGE.
dr_txlabel *Slot(const dr_device_t *device, uint16_t label_id)
{
    if (!device->txlabels || label_id == 0 || label_id > device->max_txlabels)
        return nullptr;
    return &device->txlabels[label_id - 1];
}

void Fill(const dr_txlabel &slot, dr_txlabel_info_t *info)
{
    info->channel = slot.channel;
    info->id = slot.id;
    memcpy(info->name, slot.name, sizeof info->name - 1);
    info->name[sizeof info->name - 1] = 0;
}

// Books the outcome of an update. A null changes leaves the stale mark as it was. changed is set
// here but not reset, so one structure can gather the result of many updates.
void Report(dr_txlabel *slot, bool change, dr_txlabel_changes_t *changes)
{
    if (!changes)
        return;
    if (change)
        changes->changed = 1;
    // With mark_stale a changed slot becomes stale and an old mark survives. Without it the data
    // came from a query answer, so the mark is cleared even when nothing differed.
    slot->stale = changes->mark_stale ? (change || slot->stale) : 0;
}

// Sets or frees a slot. With a channel, a null or empty name keeps the stored one; without a
// channel, the slot is freed and name is ignored. Freeing a slot that is already free is no
// change, yet still reaches Report, which is how a refresh clears the mark of an unused label.
aud_error_t Update(dr_txlabel *slot, dr_txchannel_t *channel, const char *name, dr_txlabel_changes_t *changes)
{
    bool change = false;
    if (channel) {
        if (name && name[0] && !dante_name_equals(name, slot->name)) {
            // The name goes through a local copy first, so one that is refused leaves the slot's
            // name, channel and stale mark untouched.
            char copy[32];
            if (dante_name_copy_with_options(copy, name, 0) != AUD_SUCCESS)
                return AUD_ERR_INVALIDPARAMETER;
            memcpy(slot->name, copy, sizeof copy);
            change = true;
        }
        if (channel != slot->channel) {
            slot->channel = channel;
            change = true;
        }
    } else if (slot->channel) {
        slot->channel = nullptr;
        slot->name[0] = 0;
        change = true;
    }
    Report(slot, change, changes);
    return AUD_SUCCESS;
}

} // namespace

// Allocates the table once the device's label capacity is known, and only while it is being
// queried. A zero capacity and a second call are refused, the latter because it would lose the
// existing table.
aud_error_t dr_txlabels_new(dr_device_t *device)
{
    if (device->state != DR_DEVICE_STATE_QUERYING)
        return AUD_ERR_INVALIDSTATE;
    if (device->max_txlabels == 0)
        return AUD_ERR_INVALIDDATA;
    if (device->txlabels)
        return AUD_ERR_ALREADY;
    device->txlabels = static_cast<dr_txlabel *>(calloc(device->max_txlabels, sizeof(dr_txlabel)));
    if (!device->txlabels)
        return AUD_ERR_NOMEMORY;
    for (unsigned i = 0; i < device->max_txlabels; ++i) {
        device->txlabels[i].id = uint16_t(i + 1);
        // Nothing is known about the labels yet, so the first refresh has to ask for them from id
        // 1 on.
        device->txlabels[i].stale = 1;
    }
    return AUD_SUCCESS;
}

// The null pointer matters: lookups and loops over the table test it and then behave as if there
// were no labels.
void dr_txlabels_delete(dr_device_t *device)
{
    free(device->txlabels);
    device->txlabels = nullptr;
}

// Takes the channel by id. When the lookup gives null the slot is freed rather than the call
// failing, and the refresh uses channel id 0 with a null name for that.
aud_error_t dr_txlabel_set(dr_device_t *device, uint16_t label_id, uint16_t channel_id, const char *name,
                           dr_txlabel_changes_t *changes)
{
    return dr_txlabel_set_inner(device, label_id, dr_device_txchannel_with_id(device, channel_id), name, changes);
}

aud_error_t dr_txlabel_set_inner(dr_device_t *device, uint16_t label_id, dr_txchannel_t *channel, const char *name,
                                 dr_txlabel_changes_t *changes)
{
    dr_txlabel *slot = Slot(device, label_id);
    if (!slot)
        return AUD_ERR_RANGE;
    return Update(slot, channel, name, changes);
}

// Frees a slot in use. A free slot gives AUD_ERR_NOTFOUND before Update runs, so its stale mark
// stays as it was.
aud_error_t dr_txlabel_delete(dr_device_t *device, uint16_t label_id, dr_txlabel_changes_t *changes)
{
    dr_txlabel *slot = Slot(device, label_id);
    if (!slot)
        return AUD_ERR_RANGE;
    if (!slot->channel)
        return AUD_ERR_NOTFOUND;
    return Update(slot, nullptr, nullptr, changes);
}

namespace {

// Lists the slots in use, for one channel or, with only null, for the device. count is the room in
// infos on entry and the number of matches on return. With 5 matches and room for 2, two entries
// are filled and count becomes 5, so a caller can compare it with its room, or pass null infos to
// learn the size first.
aud_error_t Collect(const dr_device_t *device, const dr_txchannel_t *only, unsigned *count, dr_txlabel_info_t *infos)
{
    if (!count)
        return AUD_ERR_INVALIDPARAMETER;
    unsigned used = 0;
    for (unsigned i = 0; device->txlabels && i < device->max_txlabels; ++i) {
        const dr_txlabel &slot = device->txlabels[i];
        if (!slot.channel || (only && slot.channel != only))
            continue;
        if (infos && used < *count)
            Fill(slot, &infos[used]);
        ++used;
    }
    *count = used;
    return AUD_SUCCESS;
}

} // namespace

aud_error_t dr_txlabels_get(const dr_device_t *device, unsigned *count, dr_txlabel_info_t *infos)
{
    return Collect(device, nullptr, count, infos);
}

aud_error_t dr_txlabels_get_for_channel(const dr_txchannel_t *channel, unsigned *count, dr_txlabel_info_t *infos)
{
    if (!channel)
        return AUD_ERR_INVALIDPARAMETER;
    return Collect(dr_txchannel_get_device(channel), channel, count, infos);
}

// A null info makes this a plain test of whether the label is in use.
aud_error_t dr_txlabel_get_by_id(const dr_device_t *device, uint16_t label_id, dr_txlabel_info_t *info)
{
    const dr_txlabel *slot = Slot(device, label_id);
    if (!slot)
        return AUD_ERR_RANGE;
    if (!slot->channel)
        return AUD_ERR_NOTFOUND;
    if (info)
        Fill(*slot, info);
    return AUD_SUCCESS;
}

// Passes no change record, so the slots are freed without touching their stale marks and without
// telling the caller that anything changed.
void dr_txlabels_clear_labels_for_channel(dr_device_t *device, const dr_txchannel_t *channel)
{
    for (unsigned i = 0; device->txlabels && i < device->max_txlabels; ++i) {
        if (device->txlabels[i].channel == channel)
            Update(&device->txlabels[i], nullptr, nullptr, nullptr);
    }
}

// Returns the lowest label id in use with this name. 0 can stand for none because ids start at 1.
uint16_t dr_txlabels_id_for_name(const dr_device_t *device, const char *name)
{
    for (unsigned i = 0; name && device->txlabels && i < device->max_txlabels; ++i) {
        if (device->txlabels[i].channel && dante_name_equals(device->txlabels[i].name, name))
            return device->txlabels[i].id;
    }
    return 0;
}

// label_id is written only when the name is found; otherwise the caller's value stays.
dr_txchannel_t *dr_txlabels_channel_for_name(const dr_device_t *device, const char *name, uint16_t *label_id)
{
    const uint16_t id = dr_txlabels_id_for_name(device, name);
    if (!id)
        return nullptr;
    if (label_id)
        *label_id = id;
    return Slot(device, id)->channel;
}

// Marks the slots alone, not the TXLABELS component. The result tells whether at least one slot
// was fresh before, so a repeated call returns 0.
aud_bool_t dr_txlabels_mark_stale_inner(dr_device_t *device)
{
    aud_bool_t any = 0;
    for (unsigned i = 0; device->txlabels && i < device->max_txlabels; ++i) {
        if (!device->txlabels[i].stale) {
            device->txlabels[i].stale = 1;
            any = 1;
        }
    }
    return any;
}

aud_error_t dr_txlabel_mark_stale(dr_device_t *device, uint16_t label_id)
{
    dr_txlabel *slot = Slot(device, label_id);
    if (!slot)
        return AUD_ERR_RANGE;
    // A slot already marked needs no second notice to the component.
    if (slot->stale)
        return AUD_SUCCESS;
    slot->stale = 1;
    dr_device_mark_component_stale_inner(device, DR_DEVICE_COMPONENT_TXLABELS, 0, 1);
    return AUD_SUCCESS;
}

aud_bool_t dr_txchannel_has_label(const dr_txchannel_t *channel, const char *name)
{
    if (!channel || !name)
        return 0;
    uint16_t id = 0;
    // Resolves the name across the device and compares the holder, so a label held by another
    // channel gives 0.
    return dr_txlabels_channel_for_name(dr_txchannel_get_device(channel), name, &id) == channel;
}

// which is a bit mask. With both bits set, the canonical name is tried first and a match there
// skips the label table.
aud_bool_t dr_txchannel_has_name(const dr_txchannel_t *channel, const char *name, unsigned which)
{
    if (!channel || !name)
        return 0;
    if ((which & DR_TXCHANNEL_NAME_CANONICAL) && dante_name_equals(dr_txchannel_get_canonical_name(channel), name))
        return 1;
    return (which & DR_TXCHANNEL_NAME_LABEL) && dr_txchannel_has_label(channel, name);
}

// Walks channels by index, so the lowest index wins when several match.
dr_txchannel_t *dr_device_txchannel_with_name(dr_device_t *device, const char *name, unsigned which)
{
    for (unsigned i = 0; i < device->num_txchannels; ++i) {
        dr_txchannel_t *channel = dr_device_txchannel_at_index(device, i);
        if (dr_txchannel_has_name(channel, name, which))
            return channel;
    }
    return nullptr;
}

aud_error_t dr_txchannel_get_txlabels(const dr_txchannel_t *channel, unsigned *count, dr_txlabel_info_t *infos)
{
    if (!channel)
        return AUD_ERR_INVALIDPARAMETER;
    if (!dr_txchannel_get_id(channel))
        return AUD_ERR_INVALIDSTATE;
    return dr_txlabels_get_for_channel(channel, count, infos);
}

void dr_txchannel_clear_txlabels(dr_txchannel_t *channel)
{
    if (channel)
        dr_txlabels_clear_labels_for_channel(dr_txchannel_get_device(channel), channel);
}

aud_error_t dr_device_get_txlabels(const dr_device_t *device, unsigned *count, dr_txlabel_info_t *infos)
{
    return dr_txlabels_get(device, count, infos);
}

aud_error_t dr_device_txlabel_with_id(const dr_device_t *device, uint16_t label_id, dr_txlabel_info_t *info)
{
    return dr_txlabel_get_by_id(device, label_id, info);
}

aud_error_t dr_device_mark_txlabel_stale(dr_device_t *device, uint16_t label_id)
{
    return dr_txlabel_mark_stale(device, label_id);
}

// ---- Label requests ------------------------------------------------------------------

namespace {

// Sends a label change holding exactly one entry, which dr_device_handle_txlabel_configure relies
// on when it reads the request back. Label id 0 leaves the choice of slot to the device; channel
// id 0 with a null label asks for removal.
aud_error_t SendLabelEntry(dr_device_t *device, dr_device_response_fn *callback, dr_request_id_t *request,
                           uint16_t label_id, uint16_t channel_id, const char *label)
{
    return dr_device_send_request(device, callback, request, ARCP_OP_TX_LABEL_SET, [&](dgcp_packet_buf *buf) {
        return dgcp_array_msg_buffer_init(buf, 1, ARCP_TX_ALIAS_ENTRY_SIZE) &&
               arcp_tx_aliases_alloc_with_label(buf, label_id, channel_id, label);
    });
}

// 0 when channel may be given the name as a label; 0x150 or 0x151 when the name is a
// channel's canonical name.
aud_error_t CanonicalConflict(dr_txchannel_t *channel, const char *name)
{
    dr_txchannel_t *holder =
        dr_device_txchannel_with_name(dr_txchannel_get_device(channel), name, DR_TXCHANNEL_NAME_CANONICAL);
    if (!holder)
        return AUD_SUCCESS;
    return holder == channel ? aud_error_t(DR_ERR_LABEL_CANONICAL_NAME)
                             : aud_error_t(DR_ERR_LABEL_OTHER_CANONICAL_NAME);
}

// The usual channel checks; the request place is cleared once they pass.
aud_error_t CheckChannel(const dr_txchannel_t *channel, dr_request_id_t *request)
{
    if (!channel)
        return AUD_ERR_INVALIDPARAMETER;
    if (!dr_txchannel_get_id(channel))
        return AUD_ERR_INVALIDSTATE;
    if (request)
        *request = nullptr;
    return AUD_SUCCESS;
}

} // namespace

// Sends a new label or, with DR_TXLABEL_OPTION_MOVE, takes one over from another channel. The
// table is not touched here; it changes when the answer is handled.
aud_error_t dr_txchannel_add_txlabel(dr_txchannel_t *channel, dr_device_response_fn *callback,
                                     dr_request_id_t *request, const char *label, unsigned options)
{
    aud_error_t result = CheckChannel(channel, request);
    if (result != AUD_SUCCESS)
        return result;
    if (!label || !arcp_is_valid_label(label))
        return AUD_ERR_INVALIDPARAMETER;
    if ((result = CanonicalConflict(channel, label)) != AUD_SUCCESS)
        return result;
    dr_device_t *device = dr_txchannel_get_device(channel);
    uint16_t existing = 0;
    const dr_txchannel_t *holder = dr_txlabels_channel_for_name(device, label, &existing);
    // Success without a request: nothing is sent, the callback is not used and the request place
    // stays null.
    if (holder == channel)
        return AUD_SUCCESS;
    if (holder && !(options & DR_TXLABEL_OPTION_MOVE))
        return DR_ERR_LABEL_EXISTS;
    // A moved label keeps its id. If channel 2 holds "Mic" as label 4, moving it to channel 5
    // sends label 4, channel 5, "Mic"; an unheld name sends label 0 instead.
    return SendLabelEntry(device, callback, request, holder ? existing : 0, dr_txchannel_get_id(channel), label);
}

// Renames a label in place: the old name must resolve to this channel, and its id is sent with the
// new text.
aud_error_t dr_txchannel_replace_txlabel(dr_txchannel_t *channel, dr_device_response_fn *callback,
                                         dr_request_id_t *request, const char *old_label, const char *new_label,
                                         unsigned options)
{
    aud_error_t result = CheckChannel(channel, request);
    if (result != AUD_SUCCESS)
        return result;
    if (!old_label || !new_label || !arcp_is_valid_label(new_label))
        return AUD_ERR_INVALIDPARAMETER;
    dr_device_t *device = dr_txchannel_get_device(channel);
    uint16_t old_id = 0;
    if (dr_txlabels_channel_for_name(device, old_label, &old_id) != channel)
        return AUD_ERR_NOTFOUND;
    if ((result = CanonicalConflict(channel, new_label)) != AUD_SUCCESS)
        return result;
    const dr_txchannel_t *holder = dr_txlabels_channel_for_name(device, new_label, nullptr);
    if (holder && holder != channel && !(options & DR_TXLABEL_OPTION_MOVE))
        return DR_ERR_LABEL_EXISTS;
    // If the new name is being moved from another channel, its former slot is not part of this
    // request. The answer handler frees that slot when it finds the name under a different id.
    return SendLabelEntry(device, callback, request, old_id, dr_txchannel_get_id(channel), new_label);
}

// Removal needs the label to be this channel's own: a name nobody holds gives
// DR_ERR_LABEL_MISSING, one held elsewhere DR_ERR_LABEL_EXISTS.
aud_error_t dr_txchannel_remove_txlabel(dr_txchannel_t *channel, dr_device_response_fn *callback,
                                        dr_request_id_t *request, const char *label)
{
    aud_error_t result = CheckChannel(channel, request);
    if (result != AUD_SUCCESS)
        return result;
    if (!label || !arcp_is_valid_label(label))
        return AUD_ERR_INVALIDPARAMETER;
    if ((result = CanonicalConflict(channel, label)) != AUD_SUCCESS)
        return result;
    dr_device_t *device = dr_txchannel_get_device(channel);
    uint16_t label_id = 0;
    const dr_txchannel_t *holder = dr_txlabels_channel_for_name(device, label, &label_id);
    if (!holder)
        return DR_ERR_LABEL_MISSING;
    if (holder != channel)
        return DR_ERR_LABEL_EXISTS;
    return SendLabelEntry(device, callback, request, label_id, 0, nullptr);
}

// Goes by id without consulting the table, so a label that is already free is noticed only when
// the answer is handled, as AUD_ERR_NOTFOUND.
aud_error_t dr_device_remove_txlabel_with_id(dr_device_t *device, dr_device_response_fn *callback,
                                             dr_request_id_t *request, uint16_t label_id)
{
    if (request)
        *request = nullptr;
    return SendLabelEntry(device, callback, request, label_id, 0, nullptr);
}

// Applies the answer to a label change. Channel and text come from the request, the slot from the
// answer, and the table is updated before the request completes. Answers belonging to a batch are
// taken by dr_device_continue_txlabel_batch first.
void dr_device_handle_txlabel_configure(dr_device_t *device, const dr_device_response_t *response)
{
    if (dr_device_continue_txlabel_batch(device, response))
        return;
    const uint32_t txlabels_changed = 1u << DR_DEVICE_COMPONENT_TXLABELS;
    // The one label entry this answer is for is still in the request's own packet.
    const uint8_t *asked = response->request->message;
    const uint8_t *entry = arcp_tx_aliases_validate(asked) && dgcp_array_msg_count(asked) == 1
                               ? arcp_tx_aliases_at_index(asked, 0)
                               : nullptr;
    if (!entry) {
        dr_devices_complete_request(device->devices, response->request, AUD_ERR_INVALIDDATA);
        return;
    }
    const uint16_t label_id = arcp_tx_alias_id(entry);
    const uint16_t channel_id = arcp_tx_alias_channel_id(entry);
    const char *text = arcp_tx_alias_label(entry, asked);
    // mark_stale is on, so a slot changed here is still asked for in a later label query.
    dr_txlabel_changes_t changes = {0, 1};
    aud_error_t result = AUD_SUCCESS;
    if (text && text[0]) {
        // The answer names the one slot the device used.
        const uint8_t *m = response->message;
        const arcp_range *range = arcp_query_range_count(m) == 1 ? arcp_query_range_at_index(m, 0) : nullptr;
        const uint16_t start = range ? arcp_range_start(range) : 0;
        const uint16_t end = range ? arcp_range_end(range) : 0;
        // The range must name one slot, as 0 to 7 or 7 to 7; 5 to 7 is refused. If the request
        // named a slot, the answer must agree: asking for label 4 and getting 7 is invalid data,
        // while asking with label 0 accepts 7.
        if (!range || !end || (start && start != end) || (label_id && label_id != end)) {
            dr_device_fire_changes(device, txlabels_changed);
            dr_devices_complete_request(device->devices, response->request, AUD_ERR_INVALIDDATA);
            return;
        }
        // The name may still sit in another slot after a move. That slot is freed first, otherwise
        // two slots would carry the name and lookups would return the lower id.
        const uint16_t other = dr_txlabels_id_for_name(device, text);
        if (other && other != end)
            dr_txlabel_delete(device, other, &changes);
        result = dr_txlabel_set(device, end, channel_id, text, &changes);
    } else {
        // Without text the entry has to be a removal, which means channel id 0 and a real label
        // id.
        if (channel_id || !label_id) {
            dr_device_fire_changes(device, txlabels_changed);
            dr_devices_complete_request(device->devices, response->request, AUD_ERR_INVALIDDATA);
            return;
        }
        result = dr_txlabel_delete(device, label_id, &changes);
    }
    if (changes.changed)
        dr_device_fire_changes(device, txlabels_changed);
    // Completed last because entry and text point into the request's own packet.
    dr_devices_complete_request(device->devices, response->request, result);
}

// ---- TXLABELS refresh ----------------------------------------------------------------

namespace {

// Adds the ids of the stale labels from first on, as single ids, while they fit.
bool StaleLabelsBody(dr_device_t *device, dgcp_packet_buf *buf, uint16_t first)
{
    if (!arcp_query_range_init(buf))
        return false;
    bool any = false;
    // Wider than the 16-bit ids on purpose: with 65535 labels a 16-bit counter would wrap to 0 and
    // the loop would not end.
    for (unsigned id = first; id <= device->max_txlabels; ++id) {
        if (!device->txlabels[id - 1].stale)
            continue;
        if (!arcp_query_range_add_id(buf, uint16_t(id)))
            break;
        any = true;
    }
    return any;
}

// Returns 0 when no label from that id on is stale, or when there is no table. A from of 0 starts
// at label 1.
uint16_t FirstStaleLabel(const dr_device_t *device, uint16_t from)
{
    for (unsigned id = from ? from : 1; device->txlabels && id <= device->max_txlabels; ++id) {
        if (device->txlabels[id - 1].stale)
            return uint16_t(id);
    }
    return 0;
}

} // namespace

aud_error_t dr_device_update_txlabels(dr_device_t *device, dr_device_response_fn *callback, dr_request_id_t *request)
{
    if (!dr_device_is_component_stale(device, DR_DEVICE_COMPONENT_TXLABELS))
        return AUD_SUCCESS;
    // Finding the first stale label up front guarantees that the query body has something to ask.
    // Without transmit channels no label is asked for.
    const uint16_t first = device->num_txchannels ? FirstStaleLabel(device, 1) : 0;
    if (!first) {
        // Nothing to ask, so the component is up to date. No request is sent and the callback is
        // not used.
        dr_device_clear_component_stale(device, DR_DEVICE_COMPONENT_TXLABELS);
        return AUD_SUCCESS;
    }
    return dr_device_send_request(device, callback, request, ARCP_OP_TX_LABEL_QUERY,
                                  [&](dgcp_packet_buf *buf) { return StaleLabelsBody(device, buf, first); });
}

// Walks the asked ids and the answered entries side by side, which relies on the entries following
// the order of the ids. An asked id without an entry means the label is unused. For 2, 3, 5, 6
// asked and 2, 5 answered, 2 and 5 are set and 3 is freed; 6 is freed too, unless the device
// reports more items, when the query goes on from 6.
void dr_device_handle_txlabel_query(dr_device_t *device, const dr_device_response_t *response)
{
    const uint8_t *message = response->message;
    const uint32_t txlabels_changed = 1u << DR_DEVICE_COMPONENT_TXLABELS;
    if (!device->txlabels || !arcp_tx_aliases_validate(message)) {
        dr_devices_complete_request(device->devices, response->request, AUD_ERR_INVALIDDATA);
        return;
    }
    const unsigned count = dgcp_array_msg_count(message);
    // Index of the first entry not yet matched; it advances only when an asked id meets its entry.
    unsigned next = 0;
    // An id beyond the table means the device no longer has the capacity it reported earlier. This
    // is tested before the walk, so no slot has changed when the device goes to ERROR.
    if (count && arcp_tx_alias_id(arcp_tx_aliases_at_index(message, 0)) > device->max_txlabels) {
        dr_device_set_state(device, DR_DEVICE_STATE_ERROR, DR_ERR_CAPABILITIES_CHANGED,
                            "TxLabelQuery: invalid ID in response");
        dr_devices_complete_request(device->devices, response->request, DR_ERR_CAPABILITIES_CHANGED);
        return;
    }
    // The ids asked are those of the request's own message, still in its packet.
    const uint8_t *asked = response->request->message;
    // With mark_stale off, each slot updated below loses its stale mark.
    dr_txlabel_changes_t changes = {0, 0};
    const unsigned ranges = arcp_query_range_count(asked);
    for (unsigned r = 0; r < ranges; ++r) {
        const arcp_range *range = arcp_query_range_at_index(asked, r);
        if (!range)
            break;
        uint16_t first = arcp_range_start(range);
        uint16_t last = arcp_range_end(range);
        // Brings the range into plain bounds: 0 to 0 is skipped, 0 to 5 means label 5 alone, and 4
        // to 0 runs from 4 to the last label. The end is cut to the table size.
        if (!first && !last)
            continue;
        if (!first)
            first = last;
        if (!last || last > device->max_txlabels)
            last = device->max_txlabels;
        for (unsigned id = first; id <= last; ++id) {
            const uint8_t *entry = next < count ? arcp_tx_aliases_at_index(message, next) : nullptr;
            if (entry && arcp_tx_alias_id(entry) == id) {
                if (id > device->max_txlabels) {
                    dr_device_set_state(device, DR_DEVICE_STATE_ERROR, DR_ERR_CAPABILITIES_CHANGED,
                                        "TxChannelQuery: invalid ID in request");
                    dr_devices_complete_request(device->devices, response->request, DR_ERR_CAPABILITIES_CHANGED);
                    return;
                }
                dr_txlabel_set(device, uint16_t(id), arcp_tx_alias_channel_id(entry),
                               arcp_tx_alias_label(entry, message), &changes);
                // Reached when the entries have run out but the device has more: the current id is
                // the first one without an answer. Changes made so far are announced now, since
                // the next answer starts with a fresh record.
                ++next;
            } else if (next >= count && response->status_code == DGCP_STATUS_MORE_ITEMS) {
                if (changes.changed)
                    dr_device_fire_changes(device, txlabels_changed);
                const uint16_t from = uint16_t(id);
                // The same request carries the follow-up query, so it is completed here only if
                // sending fails. The ids already walked have lost their marks, and starting at
                // from keeps the query to the remainder. The walk must stop at this point because
                // asked points into that request's packet.
                const aud_error_t result =
                    dr_device_resend(device, response->request, ARCP_OP_TX_LABEL_QUERY,
                                     [&](dgcp_packet_buf *buf) { return StaleLabelsBody(device, buf, from); });
                if (result != AUD_SUCCESS)
                    dr_devices_complete_request(device->devices, response->request, result);
                return;
            } else {
                // Asked but not answered: the slot is freed and its mark cleared, so it is not
                // asked for again.
                dr_txlabel_set(device, uint16_t(id), 0, nullptr, &changes);
            }
        }
    }
    dr_device_clear_component_stale(device, DR_DEVICE_COMPONENT_TXLABELS);
    // Fired whether or not a slot changed, unlike the partial case above, and before the request
    // completes.
    dr_device_fire_changes(device, txlabels_changed);
    dr_devices_complete_request(device->devices, response->request, AUD_SUCCESS);
}
