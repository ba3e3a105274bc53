/*
 * Builds and reads the table entries of channel messages: transmit channels with their labels and
 * levels, receive channels, subscriptions and renames. An entry is a fixed-size record, while its
 * names, formats, status bytes and extension words lie elsewhere in the same packet and are
 * reached through 16-bit offsets. Those offsets stay in wire order from storing to resolving; ids,
 * flags and levels are converted to and from big-endian. Builders that take text store it before
 * allocating the entry that refers to it, so a failed store returns null without adding an entry.
 */
#include "rx_channel.h"

#include <cstring>
#include <strings.h>

namespace {

constexpr unsigned kArrayMsgMaximum = 10;
constexpr unsigned kArrayMsgCount = 11;

// Receive channel record fields.
constexpr unsigned kRxId = 0;
constexpr unsigned kRxFlags = 2;
constexpr unsigned kRxFormat = 4;
constexpr unsigned kRxSubChannel = 6;
constexpr unsigned kRxSubDevice = 8;
constexpr unsigned kRxName = 10;
// These two are single bytes with one bit per interface; the other fields are 16 bits wide.
constexpr unsigned kRxAvailable = 12;
constexpr unsigned kRxActive = 13;
constexpr unsigned kRxStatus = 14;
constexpr unsigned kRxConnectionStatus = 16;
constexpr unsigned kRxExtension = 18;

// Words of the receive channel's extensible block.
constexpr unsigned kRxExtDbuWord = 1;
constexpr unsigned kRxExtPhysicalIdWord = 2;
// Sizes in bytes, large enough for the word each setter writes: word 1 takes bytes 2 and 3, so 4
// is enough, but word 2 takes bytes 4 and 5 and needs the longer block.
constexpr unsigned kRxExtDbuSize = 4;
constexpr unsigned kRxExtPhysicalIdSize = 8;

constexpr unsigned kMaxInterfaces = 8;

// Byte 10 holds the table's maximum and byte 11 its current count. Builders ask this before
// storing text, so that a full table, say 16 of 16, is refused before packet space goes to a
// string that no entry would use.
bool BufferFormHasRoom(const dgcp_packet_buf *buf)
{
    return buf->packet[kArrayMsgCount] < buf->packet[kArrayMsgMaximum];
}

// One status byte per interface up to the highest bit set.
unsigned InterfaceCount(uint8_t available)
{
    unsigned count = 0;
    // An unused interface below the highest one still gets a byte, so that the interface number
    // can index the block directly: 0x05 gives 3, with byte 1 unused, and 0 gives 0.
    for (unsigned bit = 0; bit < kMaxInterfaces; ++bit) {
        if (available & (1u << bit))
            count = bit + 1;
    }
    return count;
}

bool InterfaceAvailable(const uint8_t *entry, unsigned intf)
{
    // The range test must come first, because shifting by the full width of the integer or more is
    // undefined.
    return intf < kMaxInterfaces && (entry[kRxAvailable] & (1u << intf));
}

// Words are 16-bit units counted from the start of the block, so word 2 is written at byte 4.
// Returns 0, with no word written, when the block cannot be obtained.
int SetExtensionWord(uint8_t *data, dgcp_packet_buf *buf, unsigned length, unsigned word, uint16_t value)
{
    AUD_ASSERT(data && buf);
    uint8_t *block = dgcp_extensible_data_allocate_get(buf, length, 0, DGCP_OFFSET_ALIGN_32, data + kRxExtension);
    if (!block)
        return 0;
    aud_put_u16_be(block + 2 * word, value);
    return 1;
}

int GetExtensionWord(const uint8_t *entry, const uint8_t *packet, unsigned word, uint16_t *out)
{
    const uint8_t *block = dgcp_extensible_data_resolve(packet, dgcp_raw16(entry + kRxExtension),
                                                        dgcp_array_msg_size(packet, ARCP_RX_CHANNEL_ENTRY_SIZE));
    // The first byte of the block is read as its length in words. If it holds 2, word 1 can be
    // read but word 2 counts as absent, so a short block is not read past its end.
    if (!block || word >= block[0])
        return 0;
    // A null out place turns the call into a plain test for presence.
    if (out)
        *out = aud_get_u16_be(block + 2 * word);
    return 1;
}

} // namespace

// ---- Transmit channels ---------------------------------------------------------------

uint8_t *arcp_204_tx_channels_alloc(dgcp_packet_buf *buf, uint16_t id, uint16_t flags, uint16_t format_offset,
                                    uint16_t name_offset)
{
    uint8_t *entry = dgcp_array_msg_buffer_alloc_entry(buf, ARCP_TX_CHANNEL_ENTRY_SIZE);
    if (!entry)
        return nullptr;
    aud_put_u16_be(entry, id);
    aud_put_u16_be(entry + 2, flags);
    // Offsets arrive in wire order, so they are copied raw; converting them like the id and flags
    // would spoil them on a little-endian host.
    dgcp_set_raw16(entry + 4, format_offset);
    dgcp_set_raw16(entry + 6, name_offset);
    return entry;
}

const uint8_t *arcp_204_tx_channels_at_index(const uint8_t *packet, unsigned index)
{
    return dgcp_array_msg_entry_at_index(packet, index, ARCP_TX_CHANNEL_ENTRY_SIZE);
}

uint16_t arcp_204_tx_channel_id(const uint8_t *entry)
{
    return aud_get_u16_be(entry);
}

uint16_t arcp_204_tx_channel_flags(const uint8_t *entry)
{
    return aud_get_u16_be(entry + 2);
}

const uint8_t *arcp_204_tx_channel_format(const uint8_t *entry, const uint8_t *packet)
{
    // The entry size must match the one used to allocate and index this table, since the extent of
    // the table is worked out from it.
    return arcp_channel_format_resolve(packet, dgcp_raw16(entry + 4),
                                       dgcp_array_msg_size(packet, ARCP_TX_CHANNEL_ENTRY_SIZE));
}

const char *arcp_204_tx_channel_label(const uint8_t *entry, const uint8_t *packet)
{
    return dgcp_array_msg_buffer_get_string(packet, dgcp_raw16(entry + 6), ARCP_TX_CHANNEL_ENTRY_SIZE);
}

// ---- Transmit labels -----------------------------------------------------------------

uint8_t *arcp_tx_aliases_alloc(dgcp_packet_buf *buf, uint16_t label_id, uint16_t channel_id, uint16_t text_offset)
{
    uint8_t *entry = dgcp_array_msg_buffer_alloc_entry(buf, ARCP_TX_ALIAS_ENTRY_SIZE);
    if (!entry)
        return nullptr;
    aud_put_u16_be(entry, label_id);
    aud_put_u16_be(entry + 2, channel_id);
    dgcp_set_raw16(entry + 4, text_offset);
    return entry;
}

uint8_t *arcp_tx_aliases_alloc_with_label(dgcp_packet_buf *buf, uint16_t label_id, uint16_t channel_id,
                                          const char *text)
{
    // The allocation below would also need a free entry, but by then the text would already be in
    // the packet.
    if (!BufferFormHasRoom(buf))
        return nullptr;
    uint16_t offset = 0;
    // Channel id 0 or a null text gives an entry with offset 0, which the validator accepts as
    // having no label.
    if (channel_id != 0 && text) {
        offset = dgcp_store_string(buf, text);
        if (!offset)
            return nullptr;
    }
    return arcp_tx_aliases_alloc(buf, label_id, channel_id, offset);
}

const uint8_t *arcp_tx_aliases_at_index(const uint8_t *packet, unsigned index)
{
    return dgcp_array_msg_entry_at_index(packet, index, ARCP_TX_ALIAS_ENTRY_SIZE);
}

uint16_t arcp_tx_alias_id(const uint8_t *entry)
{
    return aud_get_u16_be(entry);
}

uint16_t arcp_tx_alias_channel_id(const uint8_t *entry)
{
    return aud_get_u16_be(entry + 2);
}

const char *arcp_tx_alias_label(const uint8_t *entry, const uint8_t *packet)
{
    return dgcp_array_msg_buffer_get_string(packet, dgcp_raw16(entry + 4), ARCP_TX_ALIAS_ENTRY_SIZE);
}

// Accepts a packet only if its table fits within the stated size and every nonzero label offset
// resolves to a string. It checks structure alone: ids are not compared, so duplicates pass.
int arcp_tx_aliases_validate(const uint8_t *packet)
{
    const unsigned size = dgcp_size(packet);
    // The length test comes first because the entry count sits in byte 11, so a shorter packet
    // must be turned away before the table size is computed from it.
    if (size < 12 || dgcp_array_msg_size(packet, ARCP_TX_ALIAS_ENTRY_SIZE) > size)
        return 0;
    const unsigned count = dgcp_array_msg_count(packet);
    for (unsigned i = 0; i < count; ++i) {
        const uint8_t *entry = arcp_tx_aliases_at_index(packet, i);
        if (!entry)
            return 0;
        // A label that fails to resolve is an error only when its offset is nonzero.
        if (dgcp_raw16(entry + 4) != 0 && !arcp_tx_alias_label(entry, packet))
            return 0;
    }
    return 1;
}

// ---- Signal reference levels ---------------------------------------------------------

uint8_t *arcp_tx_channel_dbu_alloc(dgcp_packet_buf *buf, uint16_t start, uint16_t end, uint16_t level)
{
    uint8_t *entry = dgcp_array_msg_alloc_entry(buf, ARCP_TX_DBU_ENTRY_SIZE);
    if (!entry)
        return nullptr;
    // The range fills the first four bytes of the entry and the level the next two.
    arcp_range_set(reinterpret_cast<arcp_range *>(entry), start, end);
    aud_put_u16_be(entry + 4, level);
    return entry;
}

// Keeps the table short by widening the last entry when the level is the same and arcp_range_merge
// accepts the new range; the existing entry is then returned and the count stays as it was.
// Earlier entries are not searched, so the order in which ranges are appended affects how many
// entries result.
uint8_t *arcp_tx_channel_dbu_append(dgcp_packet_buf *buf, uint16_t start, uint16_t end, uint16_t level)
{
    // Only a range with both ends 0 is refused here; a single 0 passes on.
    if (start == 0 && end == 0)
        return nullptr;
    const unsigned count = dgcp_array_msg_count(buf->packet);
    if (count > 0) {
        uint8_t *last = dgcp_array_msg_entry_at_index_mutable(buf, count - 1, ARCP_TX_DBU_ENTRY_SIZE);
        // The level is compared first, as a successful merge changes the last entry in place.
        if (last && aud_get_u16_be(last + 4) == level
            && arcp_range_merge(reinterpret_cast<arcp_range *>(last), start, end))
            return last;
    }
    return arcp_tx_channel_dbu_alloc(buf, start, end, level);
}

// ---- Receive channels ----------------------------------------------------------------

uint8_t *arcp_204_rx_channels_alloc(dgcp_packet_buf *buf, uint16_t id)
{
    uint8_t *entry = dgcp_array_msg_buffer_alloc_entry(buf, ARCP_RX_CHANNEL_ENTRY_SIZE);
    // Just the id is filled in here. The connection bytes and the status offset are set by
    // arcp_204_rx_channel_set_connections, which has to run before any per-interface status is
    // written.
    if (entry)
        aud_put_u16_be(entry + kRxId, id);
    return entry;
}

void arcp_204_rx_channel_set_connections(uint8_t *entry, uint8_t available, uint8_t active)
{
    entry[kRxAvailable] = available;
    entry[kRxActive] = active;
    // Clearing the offset makes the next status write allocate a block sized for the new
    // availability mask. Calling this again later therefore detaches statuses already written.
    dgcp_set_raw16(entry + kRxConnectionStatus, 0);
}

// Writes one interface's status, allocating the shared block on the first call and reusing it
// afterwards. With availability 0x05 the block has 3 bytes: interface 2 writes the last of them,
// and interface 1 is refused with 0.
int arcp_204_rx_channel_set_connection_status_for_intf(uint8_t *entry, dgcp_packet_buf *buf, uint8_t status,
                                                       unsigned intf)
{
    if (!InterfaceAvailable(entry, intf))
        return 0;
    uint16_t offset = dgcp_raw16(entry + kRxConnectionStatus);
    if (!offset) {
        // The size is fixed by the availability mask at this moment, so a bit added directly to
        // the mask afterwards could lead to a write past the block.
        offset = dgcp_offset_allocate(buf, InterfaceCount(entry[kRxAvailable]), DGCP_OFFSET_ALIGN_8, nullptr);
        if (!offset)
            return 0;
        dgcp_set_raw16(entry + kRxConnectionStatus, offset);
    }
    // The stored offset is in wire order and has to be converted before it can index the packet.
    buf->packet[dgcp_ntohs(offset) + intf] = status;
    return 1;
}

const uint8_t *arcp_204_rx_channel_connection_status(const uint8_t *entry, const uint8_t *packet)
{
    // The length comes from the same mask that sized the block when it was written, so reader and
    // writer agree on how many bytes belong to it.
    return dgcp_offset_resolve(packet, dgcp_raw16(entry + kRxConnectionStatus), 0, DGCP_OFFSET_ALIGN_8,
                               InterfaceCount(entry[kRxAvailable]));
}

uint8_t arcp_204_rx_channel_connection_status_for_intf(const uint8_t *entry, const uint8_t *packet, unsigned intf)
{
    // 255 is the answer both for an interface that is not available and for a block that does not
    // resolve, so callers cannot tell these apart from a stored 255.
    if (!InterfaceAvailable(entry, intf))
        return 255;
    const uint8_t *statuses = arcp_204_rx_channel_connection_status(entry, packet);
    return statuses ? statuses[intf] : 255;
}

int arcp_rx_channel_set_dbu(uint8_t *entry, dgcp_packet_buf *buf, uint16_t level)
{
    return SetExtensionWord(entry, buf, kRxExtDbuSize, kRxExtDbuWord, level);
}

int arcp_rx_channel_set_physical_id(uint8_t *entry, dgcp_packet_buf *buf, uint16_t id)
{
    return SetExtensionWord(entry, buf, kRxExtPhysicalIdSize, kRxExtPhysicalIdWord, id);
}

const uint8_t *arcp_204_rx_channels_at_index(const uint8_t *packet, unsigned index)
{
    return dgcp_array_msg_entry_at_index(packet, index, ARCP_RX_CHANNEL_ENTRY_SIZE);
}

uint16_t arcp_204_rx_channel_id(const uint8_t *entry)
{
    return aud_get_u16_be(entry + kRxId);
}

uint16_t arcp_204_rx_channel_flags(const uint8_t *entry)
{
    return aud_get_u16_be(entry + kRxFlags);
}

const uint8_t *arcp_204_rx_channel_format(const uint8_t *entry, const uint8_t *packet)
{
    return arcp_channel_format_resolve(packet, dgcp_raw16(entry + kRxFormat),
                                       dgcp_array_msg_size(packet, ARCP_RX_CHANNEL_ENTRY_SIZE));
}

const char *arcp_204_rx_channel_subscribed_channel(const uint8_t *entry, const uint8_t *packet)
{
    return dgcp_array_msg_buffer_get_string(packet, dgcp_raw16(entry + kRxSubChannel), ARCP_RX_CHANNEL_ENTRY_SIZE);
}

const char *arcp_204_rx_channel_subscribed_device(const uint8_t *entry, const uint8_t *packet)
{
    return dgcp_array_msg_buffer_get_string(packet, dgcp_raw16(entry + kRxSubDevice), ARCP_RX_CHANNEL_ENTRY_SIZE);
}

const char *arcp_204_rx_channel_label(const uint8_t *entry, const uint8_t *packet)
{
    return dgcp_array_msg_buffer_get_string(packet, dgcp_raw16(entry + kRxName), ARCP_RX_CHANNEL_ENTRY_SIZE);
}

uint8_t arcp_204_rx_channel_connections_available(const uint8_t *entry)
{
    return entry[kRxAvailable];
}

uint8_t arcp_204_rx_channel_connections_active(const uint8_t *entry)
{
    return entry[kRxActive];
}

uint16_t arcp_204_rx_channel_status(const uint8_t *entry)
{
    return aud_get_u16_be(entry + kRxStatus);
}

int arcp_rx_channel_get_dbu(const uint8_t *entry, const uint8_t *packet, uint16_t *out_level)
{
    // Returns 0 and leaves the out place untouched when the block is absent or too short.
    return GetExtensionWord(entry, packet, kRxExtDbuWord, out_level);
}

int arcp_rx_channel_get_physical_id(const uint8_t *entry, const uint8_t *packet, uint16_t *out_id)
{
    return GetExtensionWord(entry, packet, kRxExtPhysicalIdWord, out_id);
}

// ---- Subscriptions and renames -------------------------------------------------------

uint8_t *arcp_204_rx_sub_req_alloc(dgcp_packet_buf *buf, uint16_t channel_id, uint16_t name_offset,
                                   uint16_t device_offset)
{
    uint8_t *entry = dgcp_array_msg_buffer_alloc_entry(buf, ARCP_RX_SUB_REQ_ENTRY_SIZE);
    if (!entry)
        return nullptr;
    aud_put_u16_be(entry, channel_id);
    dgcp_set_raw16(entry + 2, name_offset);
    dgcp_set_raw16(entry + 4, device_offset);
    return entry;
}

// Builds a subscription from text. Both names empty or null gives an entry with two zero offsets,
// both present gives a full entry, and one without the other is refused with null.
uint8_t *arcp_204_rx_sub_req_alloc_str(dgcp_packet_buf *buf, uint16_t channel_id, const char *tx_channel,
                                       const char *tx_device)
{
    const bool no_channel = !tx_channel || !tx_channel[0];
    const bool no_device = !tx_device || !tx_device[0];
    if (no_channel && no_device)
        return arcp_204_rx_sub_req_alloc(buf, channel_id, 0, 0);
    if (no_channel || no_device || !BufferFormHasRoom(buf))
        return nullptr;
    const uint16_t name_offset = arcp_204_rx_sub_req_find_name(buf, tx_channel, 1);
    if (!name_offset)
        return nullptr;
    // The new entry does not exist yet, so this search cannot see the channel name stored just
    // above; if both names are the same new text, it is stored twice.
    const uint16_t device_offset = arcp_204_rx_sub_req_find_name(buf, tx_device, 1);
    if (!device_offset)
        return nullptr;
    return arcp_204_rx_sub_req_alloc(buf, channel_id, name_offset, device_offset);
}

// Returns the wire-order offset of a name already used by an entry in this packet, so that many
// subscriptions to one device share a single copy of its name. Channel and device names are both
// searched, and either may serve for the other.
uint16_t arcp_204_rx_sub_req_find_name(dgcp_packet_buf *buf, const char *name, int store)
{
    if (!name)
        return 0;
    const uint8_t *packet = buf->packet;
    const unsigned count = dgcp_array_msg_count(packet);
    for (unsigned i = 0; i < count; ++i) {
        const uint8_t *entry = arcp_204_rx_sub_req_at_index(packet, i);
        if (!entry)
            break;
        const char *channel = arcp_204_rx_subscription_channel(entry, packet);
        // Case is ignored, so "mic" reuses an earlier "MIC" and the packet carries the earlier
        // spelling.
        if (channel && strcasecmp(channel, name) == 0)
            return dgcp_raw16(entry + 2);
        const char *device = arcp_204_rx_subscription_host(entry, packet);
        if (device && strcasecmp(device, name) == 0)
            return dgcp_raw16(entry + 4);
    }
    // With store at 0 this is only a lookup, and 0 then means not found; otherwise 0 means that
    // the text could not be stored.
    return store ? dgcp_store_string(buf, name) : 0;
}

const uint8_t *arcp_204_rx_sub_req_at_index(const uint8_t *packet, unsigned index)
{
    return dgcp_array_msg_entry_at_index(packet, index, ARCP_RX_SUB_REQ_ENTRY_SIZE);
}

uint16_t arcp_204_rx_subscription_id(const uint8_t *entry)
{
    return aud_get_u16_be(entry);
}

const char *arcp_204_rx_subscription_channel(const uint8_t *entry, const uint8_t *packet)
{
    return dgcp_array_msg_buffer_get_string(packet, dgcp_raw16(entry + 2), ARCP_RX_SUB_REQ_ENTRY_SIZE);
}

const char *arcp_204_rx_subscription_host(const uint8_t *entry, const uint8_t *packet)
{
    return dgcp_array_msg_buffer_get_string(packet, dgcp_raw16(entry + 4), ARCP_RX_SUB_REQ_ENTRY_SIZE);
}

uint8_t *arcp_204_rx_relabel_alloc(dgcp_packet_buf *buf, uint16_t id, uint16_t name_offset)
{
    // Id 0 is refused before an entry is taken, so the count does not change.
    if (id == 0)
        return nullptr;
    uint8_t *entry = dgcp_array_msg_buffer_alloc_entry(buf, ARCP_RX_RELABEL_ENTRY_SIZE);
    if (!entry)
        return nullptr;
    aud_put_u16_be(entry, id);
    dgcp_set_raw16(entry + 2, name_offset);
    return entry;
}

uint8_t *arcp_204_rx_relabel_alloc_with_label(dgcp_packet_buf *buf, uint16_t id, const char *name)
{
    if (id == 0 || !BufferFormHasRoom(buf))
        return nullptr;
    uint16_t offset = 0;
    // A null name leaves the offset at 0, while an empty string is still passed on to be stored.
    if (name) {
        offset = dgcp_store_string(buf, name);
        if (!offset)
            return nullptr;
    }
    return arcp_204_rx_relabel_alloc(buf, id, offset);
}
