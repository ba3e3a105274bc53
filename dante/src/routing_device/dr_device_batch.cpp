// Lockdown and batch subscriptions, with the answers that continue a batch.

#include "dr_batch.h"
#include "dr_channels.h"
#include "dr_device_private.h"
#include "dr_rxflow.h"
#include "dr_txflow.h"

#include "dante/platform_shared/aud_log.h"
#include "dante/src/routing/arcp.h"
#include "dante/src/routing/bundle.h"
#include "dante/src/routing/node.h"
#include "dante/src/routing/rx_channel.h"

#include <algorithm>
#include <cstring>

namespace {

// Sends requests that change a device's configuration, and spreads lists too long for one message
// over several messages on the same request. A batch begins with a check of the caller's items;
// StartBatch then fills and sends the first message and stores the position in the request's batch
// data. The answer handlers recognise a batch by its request code and call
// dr_device_batch_continue, which resends from that position until the list is used up, then marks
// the component stale and completes the request. The start and the handler must therefore use the
// same dr_device_batch_op. The other functions send single requests or apply their answers.
enum
{
    kRequestCodeBatchSubscribe = 4,
    kRequestCodeBatchTxLabel = 5,
    kRequestCodeBatchRxLabel = 6,
    kRequestCodeBatchTxFlow = 7,
    // Room reserved per subscription entry of a subscription message.
    kSubscriptionEntryRoom = 20
};

// What a batch request keeps in its 16 bytes of batch data: the caller's items (which
// must outlive the request) and how far they have been sent.
struct BatchData
{
    // Both numbers are 16 bits wide, which is why CheckBatchStart refuses more than 65535 items.
    // The position cannot pass count, since FillBatch asks for no more than what is left.
    uint16_t count;
    uint16_t position;
    // Untyped because four item types share this struct. ItemAt casts it back, so the fill
    // function must be the one that belongs to the batch that stored the pointer.
    const void *items;
};
static_assert(sizeof(BatchData) <= 16, "batch data fits the request's 16 bytes");

// Writes up to n items from the position on; the number written.
typedef unsigned BatchFill(dr_device_t *device, dgcp_packet_buf *buf, const BatchData &data, unsigned n,
                           aud_bool_t *changed);

// Describes one kind of batch, so that FillBatch, StartBatch and dr_device_batch_continue need not
// know the item type. A new kind needs a fill function, a constant of this type and an answer
// handler that tests for its code.
struct dr_device_batch_op
{
    // May write fewer items than asked when the message is full. It has to write them in order and
    // without gaps, because the position moves on by the number it returns.
    BatchFill *fill;
    // Limit for one message, not for the batch; a longer list takes several messages.
    unsigned max_items;
    unsigned entry_size;
    uint16_t opcode;
    dr_device_component_t component;
    // Stored on the request at the start and compared in the answer handler, which tells a batch
    // from a single request.
    uint32_t code;
};

// Copies the state out with memcpy, as the request holds it as plain bytes. The result is a
// snapshot: a new position is lost unless WriteBatch puts it back.
BatchData ReadBatch(dr_device_t *device, dr_request_id_t request)
{
    BatchData data;
    memcpy(&data, dr_devices_get_batch_data(device->devices, request), sizeof data);
    return data;
}

// Called only after a message has been sent, so a failed send does not move the stored position.
void WriteBatch(dr_device_t *device, dr_request_id_t request, const BatchData &data)
{
    memcpy(dr_devices_get_batch_data(device->devices, request), &data, sizeof data);
}

// Index i counts from the batch position, not from the start of the list: with position 10, i = 2
// gives items[12]. Nothing is checked here; the fill loops keep i below the number FillBatch
// worked out.
template <typename Item>
const Item &ItemAt(const BatchData &data, unsigned i)
{
    return static_cast<const Item *>(data.items)[data.position + i];
}

// A name field of an item, terminated even when the caller filled all 32 bytes.
struct Name
{
    explicit Name(const char (&field)[32])
    {
        // Copies the whole field, including whatever follows a terminator inside it. A name of 32
        // characters fills text[0] to text[31], and the zero at text[32] ends it.
        memcpy(text, field, sizeof field);
        text[32] = 0;
    }
    char text[33];
};

// Writes subscriptions until n are done or the next one is not accepted by the message. The
// receive channels are marked stale one by one, and changed collects whether that altered
// anything, so the caller can send one notification for the whole message.
unsigned dr_device_batch_subscribe_fill_packet(dr_device_t *device, dgcp_packet_buf *buf, const BatchData &data, unsigned n,
                           aud_bool_t *changed)
{
    unsigned written = 0;
    for (; written < n; ++written) {
        const dr_device_subscription_t &item = ItemAt<dr_device_subscription_t>(data, written);
        // The two Name temporaries live until the whole condition has been evaluated, so their
        // text stays valid for the length of the call.
        if (!arcp_204_rx_sub_req_alloc_str(buf, item.rxchannel_id, Name(item.tx_channel).text,
                                           Name(item.tx_device).text))
            break;
        // A batch may also start in the RESOLVED state. The entry is then written just the same,
        // but no channel object is looked up.
        if (device->state == DR_DEVICE_STATE_ACTIVE) {
            dr_rxchannel_t *rx = dr_device_rxchannel_with_id(device, item.rxchannel_id);
            // An id without a channel object has still been written to the message; there is just
            // nothing to mark for it.
            if (rx)
                *changed |= dr_rxchannel_mark_stale_inner(rx, 0);
        }
    }
    return written;
}

// Marks the label component as a whole after the loop instead of marking objects one by one, so it
// has no use for the changed argument. Nothing is marked when not a single label was written.
unsigned dr_device_batch_txlabel_fill_packet(dr_device_t *device, dgcp_packet_buf *buf, const BatchData &data, unsigned n, aud_bool_t *)
{
    unsigned written = 0;
    for (; written < n; ++written) {
        const dr_device_txlabel_item_t &item = ItemAt<dr_device_txlabel_item_t>(data, written);
        if (!arcp_tx_aliases_alloc_with_label(buf, item.label_id, item.channel_id, Name(item.label).text))
            break;
    }
    if (written && device->state == DR_DEVICE_STATE_ACTIVE)
        dr_device_mark_component_stale(device, DR_DEVICE_COMPONENT_TXLABELS);
    return written;
}

// An empty name is passed on as a null pointer, not as an empty string. The component mark after
// the loop cascades to the receive channel objects, so this fill does no marking per channel.
unsigned dr_device_batch_rxlabel_fill_packet(dr_device_t *device, dgcp_packet_buf *buf, const BatchData &data, unsigned n, aud_bool_t *)
{
    unsigned written = 0;
    for (; written < n; ++written) {
        const dr_device_rxlabel_item_t &item = ItemAt<dr_device_rxlabel_item_t>(data, written);
        const Name name(item.name);
        if (!arcp_204_rx_relabel_alloc_with_label(buf, item.rxchannel_id, name.text[0] ? name.text : nullptr))
            break;
    }
    if (written && device->state == DR_DEVICE_STATE_ACTIVE)
        dr_device_mark_component_stale(device, DR_DEVICE_COMPONENT_RXCHANNELS);
    return written;
}

// Reserves the block for a flow first and fills its slots afterwards, so a flow that does not fit
// leaves no partial slot list behind and opens the next message instead.
unsigned dr_device_batch_tx_flow_fill_packet(dr_device_t *device, dgcp_packet_buf *buf, const BatchData &data, unsigned n, aud_bool_t *)
{
    const uint8_t format[ARCP_CHANNEL_FORMAT_SHORT_SIZE] = {};
    unsigned written = 0;
    for (; written < n; ++written) {
        const dr_device_txflow_item_t &item = ItemAt<dr_device_txflow_item_t>(data, written);
        uint8_t *block = arcp_204_tx_bundles_alloc(buf, item.flow_id, format, 0, item.num_slots);
        if (!block)
            break;
        aud_put_u16_be(block + 2, 2);
        // dr_device_batch_txflow has limited num_slots to 16 before this loop uses it as its
        // bound. A flow with a non-zero id and no slots passes that check, and the loop then
        // writes nothing.
        for (unsigned slot = 0; slot < item.num_slots; ++slot)
            arcp_204_tx_bundle_set_slot_channel(block, slot, item.channels[slot]);
    }
    if (written && device->state == DR_DEVICE_STATE_ACTIVE)
        dr_device_mark_component_stale(device, DR_DEVICE_COMPONENT_TXFLOWS);
    return written;
}

// The opcode serves the first message and the resends alike, so later parts of a batch go out as
// the same kind of request.
const dr_device_batch_op kSubscribeOp = {&dr_device_batch_subscribe_fill_packet, DR_DEVICE_BATCH_SUBSCRIBE_MAX_ITEMS, kSubscriptionEntryRoom,
                              ARCP_OP_RX_SUBSCRIBE, DR_DEVICE_COMPONENT_RXCHANNELS, kRequestCodeBatchSubscribe};
const dr_device_batch_op kTxLabelOp = {&dr_device_batch_txlabel_fill_packet, DR_DEVICE_BATCH_TXLABEL_MAX_ITEMS, ARCP_TX_ALIAS_ENTRY_SIZE,
                            ARCP_OP_TX_LABEL_SET, DR_DEVICE_COMPONENT_TXLABELS, kRequestCodeBatchTxLabel};
const dr_device_batch_op kRxLabelOp = {&dr_device_batch_rxlabel_fill_packet, DR_DEVICE_BATCH_RXLABEL_MAX_ITEMS, ARCP_RX_RELABEL_ENTRY_SIZE,
                            ARCP_OP_RX_CHANNEL_RENAME, DR_DEVICE_COMPONENT_RXCHANNELS, kRequestCodeBatchRxLabel};
const dr_device_batch_op kTxFlowOp = {&dr_device_batch_tx_flow_fill_packet, DR_DEVICE_BATCH_TXFLOW_MAX_ITEMS, ARCP_BUNDLE_ENTRY_SIZE,
                           ARCP_OP_TX_FLOW_SET, DR_DEVICE_COMPONENT_TXFLOWS, kRequestCodeBatchTxFlow};

// Fills the next message from the batch position. False when not even one item fits
// an empty message: such an item could never be sent, so the batch is refused rather
// than asked again and again.
bool FillBatch(dr_device_t *device, const dr_device_batch_op &op, dgcp_packet_buf *buf, BatchData *data, aud_bool_t *changed)
{
    // The remaining items, capped by the limit per message. With count 40, position 32 and a limit
    // of 16 this gives 8. Both callers make sure that something remains.
    const unsigned n = std::min<unsigned>(op.max_items, data->count - data->position);
    if (!dgcp_array_msg_buffer_init(buf, n, op.entry_size))
        return false;
    const unsigned written = op.fill(device, buf, *data, n, changed);
    // Moves on by what was written, not by n, so items that did not fit come first in the next
    // message: 12 written out of 16 from position 0 leaves position 12. Only the caller's copy
    // changes here; the request is updated once the send has succeeded.
    data->position = uint16_t(data->position + written);
    return written > 0;
}

// Common entry check for the four batches. A batch cannot do without a request, as
// dr_device_set_name can, because its position is kept there between messages.
aud_error_t CheckBatchStart(const dr_device_t *device, dr_device_response_fn *callback, dr_request_id_t *request,
                            unsigned count, const void *items)
{
    if ((device->state != DR_DEVICE_STATE_RESOLVED && device->state != DR_DEVICE_STATE_ACTIVE) || !callback ||
        !request)
        return AUD_ERR_INVALIDSTATE;
    // The upper limit keeps the later cast to uint16_t exact: 65536 would turn into 0 and the
    // batch would look empty.
    if (count == 0 || count > 0xFFFF || !items)
        return AUD_ERR_INVALIDPARAMETER;
    return AUD_SUCCESS;
}

// The format must take a string and then an int, in that order. A device without a name is logged
// with an empty one, and without an environment the log pointer is null.
void LogBatch(const dr_device_t *device, const char *format, unsigned count)
{
    const char *name = dr_device_get_name(device);
    aud_log(device->env ? device->env->log : nullptr, AUD_LOGLEVEL_DEBUG, format, name ? name : "", int(count));
}

// The items must have been validated before this call, since the later messages are filled from
// them without another check.
aud_error_t StartBatch(dr_device_t *device, const dr_device_batch_op &op, dr_device_response_fn *callback,
                       dr_request_id_t *request, unsigned count, const void *items, aud_bool_t *changed)
{
    BatchData data = {uint16_t(count), 0, items};
    const aud_error_t result = dr_device_send_request(
        device, callback, request, op.opcode,
        [&](dgcp_packet_buf *buf) { return FillBatch(device, op, buf, &data, changed); }, op.code);
    // The lambda filled the message through a reference, so data already holds the position after
    // the first message. The state cannot be stored earlier, because the request is only known
    // once the send call has returned.
    if (result == AUD_SUCCESS)
        WriteBatch(device, *request, data);
    return result;
}

// The answer to one message of a batch: the next message, or the end of the batch.
void dr_device_batch_continue(dr_device_t *device, const dr_device_batch_op &op, dr_request_id_t request)
{
    BatchData data = ReadBatch(device, request);
    // Reached with the answer to the last message. With 20 items of which 16 went out at the
    // start, the first answer finds 16 below 20 and sends 4 more; the second finds 20 and ends the
    // batch.
    if (data.position >= data.count) {
        // Comes before completion, so the mark is already set when the request ends. It cascades
        // to the channels or labels where the component has them.
        dr_device_mark_component_stale(device, op.component);
        dr_devices_complete_request(device->devices, request, AUD_SUCCESS);
        return;
    }
    aud_bool_t changed = 0;
    const aud_error_t result = dr_device_resend(device, request, op.opcode, [&](dgcp_packet_buf *buf) {
        return FillBatch(device, op, buf, &data, &changed);
    });
    // Covers a failed send as well as an item that does not fit an empty message. The batch stops
    // here, and nothing already sent is taken back.
    if (result != AUD_SUCCESS) {
        dr_devices_complete_request(device->devices, request, result);
        return;
    }
    WriteBatch(device, request, data);
    // Only the subscription fill sets changed; the other fills mark their component themselves.
    // Cascade is 0 because just the channels in this message became stale, not the whole set.
    if (changed)
        dr_device_mark_component_stale_inner(device, op.component, 0, changed);
}

// Looks at the first character of each field, so bytes behind a leading zero do not count.
bool Unsubscribes(const dr_device_subscription_t &item)
{
    return !item.tx_channel[0] && !item.tx_device[0];
}

// Accepts two forms: both names empty, which is an unsubscribe, or both given and well formed. One
// name without the other is refused, and receive channel id 0 is refused in either form.
bool ValidItem(const dr_device_subscription_t &item)
{
    if (item.rxchannel_id == 0)
        return false;
    const Name channel(item.tx_channel);
    const Name host(item.tx_device);
    if (!channel.text[0] && !host.text[0])
        return true;
    if (!channel.text[0] || !host.text[0])
        return false;
    // A single dot is accepted as device name beside valid labels. Channel "ch1" with device "."
    // can pass, while "ch1" with an empty device has been refused above.
    return arcp_is_valid_label(channel.text) && (strcmp(host.text, ".") == 0 || arcp_is_valid_label(host.text));
}

} // namespace

// Works on the local device only; for another one it returns AUD_ERR_INVALIDSTATE without sending.
// The locked flag is not touched here but when dr_device_handle_lockdown gets the answer.
aud_error_t dr_device_set_lockdown(dr_device_t *device, dr_device_response_fn *callback, dr_request_id_t *request,
                                   aud_bool_t locked)
{
    if (!device->local)
        return AUD_ERR_INVALIDSTATE;
    return dr_device_send_request(device, callback, request, locked ? ARCP_OP_LOCKDOWN_ON : ARCP_OP_LOCKDOWN_OFF,
                                  nullptr);
}

void dr_device_handle_lockdown(dr_device_t *device, const dr_device_response_t *response)
{
    if (response->status_code == DGCP_STATUS_SUCCESS) {
        // Kept for comparison, so that a device already in the requested state causes no
        // notification.
        const uint32_t before = device->status_flags;
        if (response->opcode == ARCP_OP_LOCKDOWN_ON)
            device->status_flags |= DR_DEVICE_STATUS_LOCKED;
        else
            device->status_flags &= ~uint32_t(DR_DEVICE_STATUS_LOCKED);
        if (before != device->status_flags)
            dr_device_fire_changes(device, DR_DEVICE_CHANGE_STATUS);
    }
    dr_devices_complete_request(device->devices, response->request, AUD_SUCCESS);
}

// Validates the whole list before anything is sent, so one bad item stops the batch without side
// effects. A list made up of unsubscribes goes out as channel ids under ARCP_OP_RX_UNSUBSCRIBE. A
// mixed list goes through StartBatch, where an unsubscribe is an entry with two empty names.
aud_error_t dr_device_batch_subscribe(dr_device_t *device, dr_device_response_fn *callback,
                                      dr_request_id_t *request, unsigned count,
                                      const dr_device_subscription_t *items)
{
    aud_error_t result = CheckBatchStart(device, callback, request, count, items);
    if (result != AUD_SUCCESS)
        return result;
    bool all_unsubscribe = true;
    for (unsigned i = 0; i < count; ++i) {
        if (!ValidItem(items[i]))
            return AUD_ERR_INVALIDPARAMETER;
        // A single real subscription turns this off for the whole list.
        all_unsubscribe = all_unsubscribe && Unsubscribes(items[i]);
    }
    LogBatch(device, "%s: batch subscribing (%d items)\n", count);
    aud_bool_t changed = 0;
    if (all_unsubscribe) {
        unsigned listed = 0;
        result = dr_device_send_request(
            device, callback, request, ARCP_OP_RX_UNSUBSCRIBE,
            [&](dgcp_packet_buf *buf) {
                if (!arcp_query_range_init(buf))
                    return false;
                for (; listed < count && arcp_query_range_add_id(buf, items[listed].rxchannel_id); ++listed) {
                }
                return listed > 0;
            },
            kRequestCodeBatchSubscribe);
        if (result != AUD_SUCCESS)
            return result;
        for (unsigned i = 0; i < listed && device->state == DR_DEVICE_STATE_ACTIVE; ++i) {
            dr_rxchannel_t *rx = dr_device_rxchannel_with_id(device, items[i].rxchannel_id);
            if (rx)
                changed |= dr_rxchannel_mark_stale_inner(rx, 0);
        }
        dr_device_mark_component_stale(device, DR_DEVICE_COMPONENT_RXFLOWS);
    } else {
        result = StartBatch(device, kSubscribeOp, callback, request, count, items, &changed);
        if (result != AUD_SUCCESS)
            return result;
    }
    // Without cascade, so channels not named in the list keep their state. Passing changed makes
    // the notification fire when a channel became stale although the component was stale already.
    if (device->state == DR_DEVICE_STATE_ACTIVE)
        dr_device_mark_component_stale_inner(device, DR_DEVICE_COMPONENT_RXCHANNELS, 0, changed);
    return AUD_SUCCESS;
}

// A request without the batch code has no position to continue from and is completed at once.
void dr_device_handle_rxchannel_subscribe(dr_device_t *device, const dr_device_response_t *response)
{
    if (dr_devices_get_request_code(device->devices, response->request) == kRequestCodeBatchSubscribe)
        dr_device_batch_continue(device, kSubscribeOp, response->request);
    else
        dr_devices_complete_request(device->devices, response->request, AUD_SUCCESS);
}

aud_error_t dr_device_batch_txlabel(dr_device_t *device, dr_device_response_fn *callback, dr_request_id_t *request,
                                    unsigned count, const dr_device_txlabel_item_t *items)
{
    const aud_error_t result = CheckBatchStart(device, callback, request, count, items);
    if (result != AUD_SUCCESS)
        return result;
    for (unsigned i = 0; i < count; ++i) {
        const Name label(items[i].label);
        // An entry needs an id or a text: id 0 with an empty label is refused, id 7 with an empty
        // label passes. A label that is given must also be well formed.
        if ((items[i].label_id == 0 && !label.text[0]) || (label.text[0] && !arcp_is_valid_label(label.text)))
            return AUD_ERR_INVALIDPARAMETER;
    }
    LogBatch(device, "%s: batch labelling (%d items)\n", count);
    // Needed for the shared signature; the label fill does not set it.
    aud_bool_t changed = 0;
    return StartBatch(device, kTxLabelOp, callback, request, count, items, &changed);
}

aud_error_t dr_device_batch_rxlabel(dr_device_t *device, dr_device_response_fn *callback, dr_request_id_t *request,
                                    unsigned count, const dr_device_rxlabel_item_t *items)
{
    const aud_error_t result = CheckBatchStart(device, callback, request, count, items);
    if (result != AUD_SUCCESS)
        return result;
    for (unsigned i = 0; i < count; ++i) {
        const Name name(items[i].name);
        // An empty name is allowed, and the fill function turns it into a null pointer. A bad item
        // gives AUD_ERR_INVALIDDATA here, while the other batches report AUD_ERR_INVALIDPARAMETER.
        if (items[i].rxchannel_id == 0 || (name.text[0] && !dante_name_is_valid_channel_or_label_name(name.text)))
            return AUD_ERR_INVALIDDATA;
    }
    LogBatch(device, "%s: batch labelling (%d items)\n", count);
    aud_bool_t changed = 0;
    return StartBatch(device, kRxLabelOp, callback, request, count, items, &changed);
}

void dr_device_handle_rxchannel_relabel(dr_device_t *device, const dr_device_response_t *response)
{
    if (dr_devices_get_request_code(device->devices, response->request) == kRequestCodeBatchRxLabel)
        dr_device_batch_continue(device, kRxLabelOp, response->request);
    else
        dr_devices_complete_request(device->devices, response->request, AUD_SUCCESS);
}

// Returns false without touching the request when it is not a label batch, which leaves the answer
// to the caller. After true the request has been resent or completed and must be left alone.
bool dr_device_continue_txlabel_batch(dr_device_t *device, const dr_device_response_t *response)
{
    if (dr_devices_get_request_code(device->devices, response->request) != kRequestCodeBatchTxLabel)
        return false;
    dr_device_batch_continue(device, kTxLabelOp, response->request);
    return true;
}

// ---- Device-wide writes --------------------------------------------------------------

aud_error_t dr_device_set_name(dr_device_t *device, dr_device_response_fn *callback, dr_request_id_t *request,
                               const char *name)
{
    // A null or empty name skips the validation and is sent as an empty string.
    if (name && name[0] && !dante_name_is_valid_device_name(name))
        return AUD_ERR_INVALIDDATA;
    // Shared by both ways of sending, so the message body is the same with and without a request.
    const auto body = [&](dgcp_packet_buf *buf) { return arcp_node_relabel_req_init(buf, name ? name : "") != 0; };
    if (request)
        return dr_device_send_request(device, callback, request, ARCP_OP_NODE_RELABEL, body);
    // Without a request there is no request packet to build in, so the message is built on the
    // stack. A body that does not fit the header plus 64 bytes ends in AUD_ERR_NOBUFS.
    struct
    {
        dgcp_packet_buf buf;
        uint8_t message[DGCP_HEADER_SIZE + 64];
    } packet = {};
    packet.buf.size = sizeof packet.message;
    packet.buf.packet = packet.message;
    dr_device_init_packet(device, &packet.buf, ARCP_OP_NODE_RELABEL);
    if (!body(&packet.buf))
        return AUD_ERR_NOBUFS;
    // No request is attached, so success only says that the message was sent, and callback is not
    // used on this path.
    return dr_devices_send_message(device->devices, nullptr, &packet.buf, device->addresses);
}

aud_error_t dr_device_store_config(dr_device_t *device, dr_device_response_fn *callback, dr_request_id_t *request)
{
    return dr_device_send_request(device, callback, request, ARCP_OP_CONFIG_STORE, nullptr);
}

aud_error_t dr_device_clear_config(dr_device_t *device, dr_device_response_fn *callback, dr_request_id_t *request)
{
    return dr_device_send_request(device, callback, request, ARCP_OP_CONFIG_CLEAR, nullptr);
}

aud_error_t dr_device_set_txchannel_signal_reflevel(dr_device_t *device, dr_device_response_fn *callback,
                                                    dr_request_id_t *request, int16_t level)
{
    // The signed level travels as its 16-bit two's complement pattern: -10 becomes 0xFFF6.
    return dr_device_send_request(device, callback, request, ARCP_OP_TX_REFLEVEL_SET, [&](dgcp_packet_buf *buf) {
        return dgcp_array_msg_init(buf) && arcp_tx_channel_dbu_alloc(buf, 1, 0, uint16_t(level));
    });
}

// The loop can run over all component numbers, because marking skips those that do not apply, such
// as transmit flows on a device without transmit channels.
void dr_device_handle_mark_all_stale(dr_device_t *device, const dr_device_response_t *response)
{
    for (unsigned c = 0; c < DR_DEVICE_COMPONENT_COUNT; ++c)
        dr_device_mark_component_stale(device, dr_device_component_t(c));
    dr_devices_complete_request(device->devices, response->request, AUD_SUCCESS);
}

// Takes the channel ids from the request's own message, not from the answer, so that message must
// still be intact when the answer arrives.
void dr_device_handle_txchannel_flags(dr_device_t *device, const dr_device_response_t *response)
{
    // The answer confirms the request's channels. Enabling (0x2020/0x2021) is the
    // channel's enabled bit (record flag 0x02), 0x2022/0x2023 its record flag 0x04:
    // the object keeps them as its bits 0 and 1.
    const uint16_t opcode = response->opcode;
    // ARCP_OP_TX_CHANNEL_DISABLE gives bits 0x1 with on 0 and so clears bit 0;
    // ARCP_OP_TX_CHANNEL_FLAG_SET gives bits 0x2 with on 1. An opcode outside the named three
    // clears bit 1.
    const uint16_t bits = (opcode == ARCP_OP_TX_CHANNEL_ENABLE || opcode == ARCP_OP_TX_CHANNEL_DISABLE) ? 0x1 : 0x2;
    const aud_bool_t on = (opcode == ARCP_OP_TX_CHANNEL_ENABLE || opcode == ARCP_OP_TX_CHANNEL_FLAG_SET) ? 1 : 0;
    const uint8_t *asked = response->request->message;
    const unsigned ranges = arcp_query_range_count(asked);
    for (unsigned r = 0; r < ranges; ++r) {
        const arcp_range *range = arcp_query_range_at_index(asked, r);
        if (!range)
            break;
        uint16_t first = arcp_range_start(range);
        uint16_t last = arcp_range_end(range);
        // Gets both ends by pointer and may adjust them to the device's channels. A range it
        // rejects is skipped, and the ranges after it are still handled.
        if (!dr_check_arcp_range(&first, &last, device->num_txchannels))
            continue;
        // The counter is wider than the ids on purpose: a uint16_t could not pass a last of 65535,
        // and the loop would not end.
        for (unsigned id = first; id <= last; ++id)
            dr_txchannel_set_flag_internal(dr_device_txchannel_with_id(device, uint16_t(id)), bits, on);
    }
    // Component numbers serve as bit positions in the change mask. One notification covers all the
    // ranges.
    dr_device_fire_changes(device, 1u << DR_DEVICE_COMPONENT_TXCHANNELS);
    dr_devices_complete_request(device->devices, response->request, AUD_SUCCESS);
}

// ---- Transmit flow batches -----------------------------------------------------------

aud_error_t dr_device_batch_txflow(dr_device_t *device, dr_device_response_fn *callback, dr_request_id_t *request,
                                   unsigned count, const dr_device_txflow_item_t *items)
{
    const aud_error_t result = CheckBatchStart(device, callback, request, count, items);
    if (result != AUD_SUCCESS)
        return result;
    for (unsigned i = 0; i < count; ++i) {
        // Up to 16 slots are accepted. Id 0 with no slots is refused, while id 3 with no slots or
        // id 0 with two slots passes.
        if ((items[i].flow_id == 0 && items[i].num_slots == 0) || items[i].num_slots > 16)
            return AUD_ERR_INVALIDPARAMETER;
    }
    LogBatch(device, "%s: batch flows (%d items)\n", count);
    aud_bool_t changed = 0;
    return StartBatch(device, kTxFlowOp, callback, request, count, items, &changed);
}

// Outside a batch the request has two stages: the answer to the change is followed by a flow query
// on the same request. It is therefore completed here only when that query cannot be sent.
void dr_device_handle_txflow_configure(dr_device_t *device, const dr_device_response_t *response)
{
    dr_request_id_t request = response->request;
    if (dr_devices_get_request_code(device->devices, request) == kRequestCodeBatchTxFlow) {
        dr_device_batch_continue(device, kTxFlowOp, request);
        return;
    }
    const aud_error_t status = dgcp_status_to_aud_error(response->status_code);
    // A failed change is noted on the request but does not stop the sequence; the flows are read
    // back all the same.
    if (status != AUD_SUCCESS)
        dr_devices_set_request_result(device->devices, request, status);
    dr_device_mark_component_stale(device, DR_DEVICE_COMPONENT_TXFLOWS);
    // Cleared before the query goes out, so no old entry is left when its answer comes in.
    if (device->txflows)
        dr_txflows_clear(device->txflows);
    const aud_error_t result = dr_device_resend(device, request, ARCP_OP_TX_FLOW_QUERY, [](dgcp_packet_buf *buf) {
        return arcp_query_range_init(buf) && arcp_query_range_add_range(buf, 1, 0);
    });
    if (result != AUD_SUCCESS)
        dr_devices_complete_request(device->devices, request, result);
}

// ---- Deleting all flows ---------------------------------------------------------------

aud_error_t dr_device_delete_all_txflows(dr_device_t *device, dr_device_response_fn *callback,
                                         dr_request_id_t *request)
{
    const aud_error_t result =
        dr_device_send_request(device, callback, request, DR_OP_TX_FLOW_DELETE_ALL, [](dgcp_packet_buf *buf) {
            return arcp_query_range_init(buf) && arcp_query_range_add_range(buf, 1, 0);
        });
    // The local list is emptied as soon as the request has been sent, without waiting for the
    // answer. After a failed send it stays as it was.
    if (result == AUD_SUCCESS && device->txflows)
        dr_txflows_clear(device->txflows);
    return result;
}

aud_error_t dr_device_delete_all_rxflows(dr_device_t *device, dr_device_response_fn *callback,
                                         dr_request_id_t *request)
{
    const aud_error_t result =
        dr_device_send_request(device, callback, request, DR_OP_RX_FLOW_DELETE_ALL, [](dgcp_packet_buf *buf) {
            return arcp_query_range_init(buf) && arcp_query_range_add_range(buf, 1, 0);
        });
    // Same order as for the transmit flows: the list goes once the send has succeeded, and a
    // missing list is simply passed over.
    if (result == AUD_SUCCESS && device->rxflows)
        dr_rxflows_clear(device->rxflows);
    return result;
}

// Sends the name without a request, since the device is closed right afterwards and no answer is
// waited for. When sending fails, the device goes to the error state and is not closed here.
aud_error_t dr_device_close_rename(dr_device_t *device, const char *name)
{
    if (!device)
        return AUD_ERR_INVALIDPARAMETER;
    const aud_error_t result = dr_device_set_name(device, nullptr, nullptr, name);
    if (result != AUD_SUCCESS) {
        dr_device_set_state(device, DR_DEVICE_STATE_ERROR, result, "CloseRename: Error setting name");
        return result;
    }
    dr_device_close(device);
    return AUD_SUCCESS;
}
