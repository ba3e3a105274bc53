/*
 * Builds and reads, in place inside a packet, the flow blocks of ARCP transmit and receive flow
 * messages. Each array entry holds the offset of a block: a head with id, format and two counts,
 * then a table of address offsets, slots (channel ids for transmit, channel map offsets for
 * receive) and one last slot for the status block's offset. The alloc call comes first, because
 * the counts it writes fix where the setters find their slots; the setters then append addresses,
 * strings and status to the packet. For reading, validation and the by-index lookups check that a
 * block's table fits, and further offsets are resolved only when asked for.
 */
#include "bundle.h"

#include <cstring>

namespace {

// Fields shared by transmit and receive flow blocks.
constexpr unsigned kBundleId = 0;
constexpr unsigned kBundleFlags = 2;
// Eight bytes, 4 to 11: the short channel format, ending right where the address count starts.
constexpr unsigned kBundleFormat = 4;
constexpr unsigned kBundleNumAddrs = 12;
constexpr unsigned kBundleNumSlots = 14;

constexpr unsigned kTxTable = 16;
// A receive block has one extra word here, the length of each channel map in 16-bit words, so its
// table starts 2 bytes later than a transmit block's.
constexpr unsigned kRxMapWords = 16;
constexpr unsigned kRxTable = 18;

// Transmit status block words.
constexpr unsigned kTxStatusStatus = 1;
// These are word indexes: the byte position is twice the value, so the first destination is at
// byte 4 of the status block. Word 0 begins with the block's length in words.
constexpr unsigned kTxStatusFirstDest = 2;
constexpr unsigned kTxStatusSecondDest = 3;
constexpr unsigned kTxStatusFpp = 4;
constexpr unsigned kTxStatusLabel = 5;
// A 32-bit value filling words 6 and 7, which is why the class follows at 8.
constexpr unsigned kTxStatusLatency = 6;
constexpr unsigned kTxStatusClass = 8;
constexpr unsigned kTxStatusAes67 = 9;

// Receive status block fields.
constexpr unsigned kRxStatusActive = 2;
// Unlike the transmit constants these are byte offsets, used without doubling. The length itself
// is a single byte counting 16-bit words.
constexpr unsigned kRxStatusLength = 4;
constexpr unsigned kRxStatusLatency = 8;
constexpr unsigned kRxStatusClass = 12;
constexpr unsigned kRxStatusClassValue = 14;
// Eight words are 16 bytes, which ends just after the class value at 14.
constexpr unsigned kRxStatusWords = 8;

unsigned NumAddrs(const uint8_t *block)
{
    return aud_get_u16_be(block + kBundleNumAddrs);
}

unsigned NumSlots(const uint8_t *block)
{
    return aud_get_u16_be(block + kBundleNumSlots);
}

// Offset of the status slot, which ends the block's table.
unsigned TxStatusSlot(const uint8_t *block)
{
    // With 2 addresses and 8 slots the status slot is at 16 + 2 × 10 = 36. Changing either count
    // after the status is set would make this look in the wrong place.
    return kTxTable + 2 * (NumAddrs(block) + NumSlots(block));
}

unsigned RxStatusSlot(const uint8_t *block)
{
    return kRxTable + 2 * (NumAddrs(block) + NumSlots(block));
}

// End of the entry array. Passed as the lower bound when offsets are resolved, so that none can
// lead back into the header or the entries.
unsigned TableEnd(const uint8_t *packet)
{
    return dgcp_array_msg_size(packet, ARCP_BUNDLE_ENTRY_SIZE);
}

// A flow block whose table, status slot included, lies inside the packet.
const uint8_t *ResolveBlock(const uint8_t *packet, uint16_t offset, bool transmit)
{
    unsigned available = 0;
    // The minimum size makes sure the two counts can be read; only then can they be used to work
    // out how long the table really is.
    const uint8_t *block = dgcp_offset_resolve_sized(packet, offset, TableEnd(packet), 0, DGCP_OFFSET_ALIGN_32,
                                                     transmit ? ARCP_TX_BUNDLE_MIN_SIZE : ARCP_RX_BUNDLE_MIN_SIZE,
                                                     &available);
    if (!block)
        return nullptr;
    // The 2 added bytes are the status slot itself. Two counts of 65535 give about 262,000 bytes,
    // so the sum cannot wrap in 32 bits and a huge count simply fails the comparison.
    const unsigned table_end = (transmit ? TxStatusSlot(block) : RxStatusSlot(block)) + 2;
    return table_end <= available ? block : nullptr;
}

// Null both for an index without an entry and for an entry whose block does not resolve.
const uint8_t *BlockAtIndex(const uint8_t *packet, unsigned index, bool transmit)
{
    const uint8_t *entry = dgcp_array_msg_entry_at_index(packet, index, ARCP_BUNDLE_ENTRY_SIZE);
    if (!entry)
        return nullptr;
    return ResolveBlock(packet, dgcp_raw16(entry), transmit);
}

// Checks the entry array and the table of each block. The address, map and status offsets inside a
// block are not followed here; their accessors resolve them on use.
int Validate(const uint8_t *packet, bool transmit)
{
    const unsigned size = dgcp_size(packet);
    // The size test must stay first: TableEnd depends on the entry count, which a shorter message
    // does not hold.
    if (size < 12 || TableEnd(packet) > size)
        return 0;
    const unsigned count = dgcp_array_msg_count(packet);
    for (unsigned i = 0; i < count; ++i) {
        const uint8_t *entry = dgcp_array_msg_entry_at_index(packet, i, ARCP_BUNDLE_ENTRY_SIZE);
        if (!entry)
            return 0;
        // An entry of 0 names no block and is accepted, so a valid message can still give null for
        // some index.
        if (dgcp_raw16(entry) != 0 && !ResolveBlock(packet, dgcp_raw16(entry), transmit))
            return 0;
    }
    return 1;
}

// Allocates a block and then the entry that points to it. The entry is filled last, so it never
// refers to a block that could not be allocated.
uint8_t *AllocBlock(dgcp_packet_buf *buf, unsigned size)
{
    uint8_t *block = nullptr;
    const uint16_t offset = dgcp_offset_allocate(buf, size, DGCP_OFFSET_ALIGN_32, &block);
    if (!offset)
        return nullptr;
    // The block stays in the packet when its entry cannot be had.
    uint8_t *entry = dgcp_array_msg_buffer_alloc_entry(buf, ARCP_BUNDLE_ENTRY_SIZE);
    if (!entry)
        return nullptr;
    // Offsets stay in wire order from allocation to storage, hence the raw store; only arithmetic
    // on them needs a byte swap.
    dgcp_set_raw16(entry, offset);
    return block;
}

// Writes the counts that locate every table slot. A null format leaves the format bytes as they
// are.
void WriteHead(uint8_t *block, const uint8_t *format, uint16_t n, uint16_t m)
{
    aud_put_u16_be(block + kBundleNumAddrs, n);
    aud_put_u16_be(block + kBundleNumSlots, m);
    if (format)
        memcpy(block + kBundleFormat, format, ARCP_CHANNEL_FORMAT_SHORT_SIZE);
}

// Appends a copy of the address and stores its offset in the slot; a null address clears the slot
// and counts as success. Setting a slot twice appends a second copy and leaves the first in the
// packet, no longer referred to.
int SetAddr(uint8_t *slot, dgcp_packet_buf *buf, const arcp_sockaddr *address)
{
    if (!address) {
        dgcp_set_raw16(slot, 0);
        return 1;
    }
    // The length byte decides how much is copied from the caller's record, so it must cover length
    // and family (2) and not exceed the 20 bytes of the structure.
    if (address->len < ARCP_SOCKADDR_LEN_UNSPEC || address->len > sizeof(arcp_sockaddr))
        return 0;
    const uint16_t offset = dgcp_offset_allocate_data(buf, address->len, DGCP_OFFSET_ALIGN_32, address);
    if (!offset)
        return 0;
    dgcp_set_raw16(slot, offset);
    return 1;
}

// The table argument is kTxTable or kRxTable, the only difference between the two kinds of block
// here.
const arcp_sockaddr *Addr(const uint8_t *block, const uint8_t *packet, unsigned index, unsigned table)
{
    if (index >= NumAddrs(block))
        return nullptr;
    return arcp_sockaddr_resolve(packet, dgcp_raw16(block + table + 2 * index), TableEnd(packet));
}

// Returns the status block, making it on first use and recording it in the status slot. Setters
// can therefore be called in any order once the counts are in place.
uint8_t *TxStatusBlock(uint8_t *block, dgcp_packet_buf *buf)
{
    return dgcp_extensible_data_allocate_get(buf, ARCP_TX_BUNDLE_STATUS_SIZE, 0, DGCP_OFFSET_ALIGN_32,
                                             block + TxStatusSlot(block));
}

int SetTxStatusWord(uint8_t *block, dgcp_packet_buf *buf, unsigned word, uint16_t value)
{
    uint8_t *status = TxStatusBlock(block, buf);
    if (!status)
        return 0;
    aud_put_u16_be(status + 2 * word, value);
    return 1;
}

// Same contract as TxStatusBlock, but the length byte is not at the start of a receive status
// block, so it is written here by hand.
uint8_t *RxStatusBlock(uint8_t *block, dgcp_packet_buf *buf)
{
    uint8_t *slot = block + RxStatusSlot(block);
    const uint16_t existing = dgcp_raw16(slot);
    // The stored offset is in wire order and must be swapped before it can serve as an index into
    // the packet.
    if (existing)
        return buf->packet + dgcp_ntohs(existing);
    uint8_t *status = nullptr;
    const uint16_t offset = dgcp_offset_allocate(buf, ARCP_RX_BUNDLE_STATUS_SIZE, DGCP_OFFSET_ALIGN_32, &status);
    if (!offset)
        return nullptr;
    status[kRxStatusLength] = kRxStatusWords;
    dgcp_set_raw16(slot, offset);
    return status;
}

// The class and the word after it exist only in a block of 8 words or more that the
// packet holds whole.
bool RxStatusHasClass(const uint8_t *status, const uint8_t *packet)
{
    // The length byte alone is not enough: arcp_rx_bundle_status guarantees just 12 bytes, while
    // the class starts at byte 12.
    return status[kRxStatusLength] >= kRxStatusWords
        && static_cast<unsigned>(status - packet) + ARCP_RX_BUNDLE_STATUS_SIZE <= dgcp_size(packet);
}

} // namespace

// ---- Transmit flows ------------------------------------------------------------------

uint8_t *arcp_204_tx_bundles_alloc(dgcp_packet_buf *buf, uint16_t flow_id, const uint8_t *format, uint16_t n,
                                   uint16_t m)
{
    // The last 2 bytes are the status slot after the n + m table words.
    uint8_t *block = AllocBlock(buf, kTxTable + 2 * (n + m) + 2);
    if (!block)
        return nullptr;
    aud_put_u16_be(block + kBundleId, flow_id);
    // With no addresses and no slots the head is skipped, so a given format is not stored either.
    if (n || m)
        WriteHead(block, format, n, m);
    return block;
}

// The plain field getters below do no checking of their own; they need a block obtained here or
// from the alloc call.
const uint8_t *arcp_204_tx_bundles_at_index(const uint8_t *packet, unsigned index)
{
    return BlockAtIndex(packet, index, true);
}

uint16_t arcp_204_tx_bundle_id(const uint8_t *block)
{
    return aud_get_u16_be(block + kBundleId);
}

uint16_t arcp_204_tx_bundle_flags(const uint8_t *block)
{
    return aud_get_u16_be(block + kBundleFlags);
}

const uint8_t *arcp_204_tx_bundle_format(const uint8_t *block)
{
    return block + kBundleFormat;
}

uint16_t arcp_204_tx_bundle_num_addrs(const uint8_t *block)
{
    return static_cast<uint16_t>(NumAddrs(block));
}

uint16_t arcp_204_tx_bundle_num_slots(const uint8_t *block)
{
    return static_cast<uint16_t>(NumSlots(block));
}

uint16_t arcp_204_tx_bundle_slot_channel(const uint8_t *block, unsigned slot)
{
    // A slot past the count reads as 0, which the caller cannot tell from a stored 0.
    if (slot >= NumSlots(block))
        return 0;
    return aud_get_u16_be(block + kTxTable + 2 * (NumAddrs(block) + slot));
}

int arcp_204_tx_bundle_set_slot_channel(uint8_t *block, unsigned slot, uint16_t channel)
{
    if (slot >= NumSlots(block))
        return 0;
    aud_put_u16_be(block + kTxTable + 2 * (NumAddrs(block) + slot), channel);
    return 1;
}

const arcp_sockaddr *arcp_204_tx_bundle_addr(const uint8_t *block, const uint8_t *packet, unsigned index)
{
    return Addr(block, packet, index, kTxTable);
}

const uint8_t *arcp_tx_bundle_status(const uint8_t *block, const uint8_t *packet)
{
    // Version 0x2600 itself is excluded here, though arcp_rx_bundle_status accepts it.
    if (dgcp_version(packet) <= ARCP_VERSION_TXFLOW_STATUS)
        return nullptr;
    // An extensible block at 4-byte alignment whose declared words lie inside the packet.
    unsigned available = 0;
    const uint8_t *status = dgcp_offset_resolve_sized(packet, dgcp_raw16(block + TxStatusSlot(block)),
                                                      TableEnd(packet), 0, DGCP_OFFSET_ALIGN_32, 2, &available);
    // The first byte gives the block's length in words. Checking it once against the packet lets
    // the readers below compare their index with that byte alone.
    return (status && 2u * status[0] <= available) ? status : nullptr;
}

uint16_t arcp_tx_bundle_status_word(const uint8_t *status, unsigned index)
{
    // A shorter block is legal: words it does not have read as 0.
    return index < status[0] ? aud_get_u16_be(status + 2 * index) : 0;
}

uint32_t arcp_tx_bundle_status_latency(const uint8_t *status)
{
    // Both halves must exist, so the block needs at least 8 words; one of 7 words gives 0.
    return kTxStatusLatency + 1 < status[0] ? aud_get_u32_be(status + 2 * kTxStatusLatency) : 0;
}

const char *arcp_tx_bundle_status_string(const uint8_t *status, const uint8_t *packet, unsigned index)
{
    if (index >= status[0])
        return nullptr;
    return dgcp_offset_resolve_str_len(packet, dgcp_raw16(status + 2 * index), 0, nullptr);
}

int arcp_tx_bundle_status_aes67(const uint8_t *status, const uint8_t *packet, arcp_aes67_flow_info *information)
{
    if (arcp_tx_bundle_status_word(status, kTxStatusClass) != ARCP_BUNDLE_FLOW_CLASS_AES67)
        return 0;
    // A block of fewer than 10 words has no such word, so the offset passed on is 0.
    const uint16_t offset = kTxStatusAes67 < status[0] ? dgcp_raw16(status + 2 * kTxStatusAes67) : 0;
    return arcp_aes67_flow_info_read(packet, offset, information);
}

int arcp_204_tx_bundle_set_addr(uint8_t *block, dgcp_packet_buf *buf, unsigned index, const arcp_sockaddr *address)
{
    if (index >= NumAddrs(block))
        return 0;
    return SetAddr(block + kTxTable + 2 * index, buf, address);
}

int arcp_tx_bundle_set_status(uint8_t *block, dgcp_packet_buf *buf, uint16_t status)
{
    return SetTxStatusWord(block, buf, kTxStatusStatus, status);
}

// Stores both destinations or neither. A null name leaves its word unchanged and is not a failure.
int arcp_tx_bundle_set_dest(uint8_t *block, dgcp_packet_buf *buf, const char *first, const char *second)
{
    // Taken before the status block is requested, so that a failure can also give back a block
    // made by this very call.
    const uint16_t size_before = dgcp_size(buf->packet);
    uint8_t *slot = block + TxStatusSlot(block);
    const bool had_status = dgcp_raw16(slot) != 0;
    uint8_t *status = TxStatusBlock(block, buf);
    bool stored = status != nullptr;
    if (stored && first) {
        const uint16_t offset = dgcp_store_string(buf, first);
        stored = offset != 0;
        if (stored)
            dgcp_set_raw16(status + 2 * kTxStatusFirstDest, offset);
    }
    if (stored && second) {
        const uint16_t offset = dgcp_store_string(buf, second);
        stored = offset != 0;
        if (stored)
            dgcp_set_raw16(status + 2 * kTxStatusSecondDest, offset);
    }
    if (stored)
        return 1;
    // Cutting the packet back drops whatever strings were stored, so every offset that might point
    // at them has to be cleared below.
    dgcp_set_size(buf->packet, size_before);
    if (!had_status) {
        // The status block made for this call went with the rest.
        dgcp_set_raw16(slot, 0);
    } else if (status) {
        // The status block is older than this call and survives, but both destinations are
        // cleared, including any set by an earlier call.
        dgcp_set_raw16(status + 2 * kTxStatusFirstDest, 0);
        dgcp_set_raw16(status + 2 * kTxStatusSecondDest, 0);
    }
    return 0;
}

int arcp_tx_bundle_set_fpp(uint8_t *block, dgcp_packet_buf *buf, uint16_t frames)
{
    return SetTxStatusWord(block, buf, kTxStatusFpp, frames);
}

int arcp_tx_bundle_set_latency(uint8_t *block, dgcp_packet_buf *buf, uint32_t latency)
{
    uint8_t *status = TxStatusBlock(block, buf);
    if (!status)
        return 0;
    aud_put_u32_be(status + 2 * kTxStatusLatency, latency);
    return 1;
}

int arcp_tx_bundle_set_flow_label(uint8_t *block, dgcp_packet_buf *buf, const char *name)
{
    uint8_t *status = TxStatusBlock(block, buf);
    if (!status)
        return 0;
    uint16_t offset = 0;
    if (name) {
        offset = dgcp_store_string(buf, name);
        // Leaves the previous label in place. A status block created a moment ago also stays,
        // unlike in arcp_tx_bundle_set_dest.
        if (!offset)
            return 0;
    }
    dgcp_set_raw16(status + 2 * kTxStatusLabel, offset);
    return 1;
}

int arcp_tx_bundle_set_flow_class(uint8_t *block, dgcp_packet_buf *buf, uint16_t flow_class)
{
    uint8_t *status = TxStatusBlock(block, buf);
    if (!status)
        return 0;
    aud_put_u16_be(status + 2 * kTxStatusClass, flow_class);
    // Clears the AES67 offset so that a record from an earlier class does not outlive the change.
    dgcp_set_raw16(status + 2 * kTxStatusAes67, 0);
    return 1;
}

int arcp_tx_bundle_set_flow_class_aes67(uint8_t *block, dgcp_packet_buf *buf, const arcp_aes67_flow_info *information)
{
    uint8_t *status = TxStatusBlock(block, buf);
    if (!status)
        return 0;
    // Written before the record, so the class stays set even when the record finds no room and 0
    // is returned.
    aud_put_u16_be(status + 2 * kTxStatusClass, ARCP_BUNDLE_FLOW_CLASS_AES67);
    if (!information) {
        dgcp_set_raw16(status + 2 * kTxStatusAes67, 0);
        return 1;
    }
    return arcp_aes67_flow_info_write(buf, status + 2 * kTxStatusAes67, information) ? 1 : 0;
}

int arcp_204_tx_bundles_validate(const uint8_t *packet)
{
    return Validate(packet, true);
}

// ---- Receive flows -------------------------------------------------------------------

uint8_t *arcp_204_rx_bundles_alloc(dgcp_packet_buf *buf, uint16_t flow_id, const uint8_t *format, uint16_t n,
                                   uint16_t m, uint16_t w)
{
    uint8_t *block = AllocBlock(buf, kRxTable + 2 * (n + m) + 2);
    if (!block)
        return nullptr;
    aud_put_u16_be(block + kBundleId, flow_id);
    if (!n && !m)
        return block;
    WriteHead(block, format, n, m);
    aud_put_u16_be(block + kRxMapWords, w);
    if (m > 0) {
        // One allocation holds the maps of all slots back to back, w words each. With w = 2 and
        // maps at 120, slots 0, 1 and 2 get offsets 120, 124 and 128. If there is no room, no map
        // offsets are written and the block is still returned, so callers must check each map
        // pointer.
        const uint16_t maps = dgcp_offset_allocate(buf, 2u * w * m, DGCP_OFFSET_ALIGN_16, nullptr);
        if (maps) {
            for (unsigned slot = 0; slot < m; ++slot)
                dgcp_set_raw16(block + kRxTable + 2 * (n + slot),
                               dgcp_htons(static_cast<uint16_t>(dgcp_ntohs(maps) + 2u * w * slot)));
        }
    }
    return block;
}

const uint8_t *arcp_204_rx_bundles_at_index(const uint8_t *packet, unsigned index)
{
    return BlockAtIndex(packet, index, false);
}

uint16_t arcp_204_rx_bundle_id(const uint8_t *block)
{
    return aud_get_u16_be(block + kBundleId);
}

uint16_t arcp_204_rx_bundle_flags(const uint8_t *block)
{
    return aud_get_u16_be(block + kBundleFlags);
}

const uint8_t *arcp_204_rx_bundle_format(const uint8_t *block)
{
    return block + kBundleFormat;
}

uint16_t arcp_204_rx_bundle_num_addrs(const uint8_t *block)
{
    return static_cast<uint16_t>(NumAddrs(block));
}

uint16_t arcp_204_rx_bundle_num_slots(const uint8_t *block)
{
    return static_cast<uint16_t>(NumSlots(block));
}

uint16_t arcp_204_rx_bundle_map_words(const uint8_t *block)
{
    return aud_get_u16_be(block + kRxMapWords);
}

const arcp_sockaddr *arcp_204_rx_bundle_addr(const uint8_t *block, const uint8_t *packet, unsigned index)
{
    return Addr(block, packet, index, kRxTable);
}

const uint8_t *arcp_204_rx_bundle_chan_map(const uint8_t *block, const uint8_t *packet, unsigned slot)
{
    if (slot >= NumSlots(block))
        return nullptr;
    // The map offsets follow the address offsets in the same table, so the address count has to be
    // skipped first.
    const uint16_t offset = dgcp_raw16(block + kRxTable + 2 * (NumAddrs(block) + slot));
    return dgcp_offset_resolve(packet, offset, TableEnd(packet), DGCP_OFFSET_ALIGN_16,
                               2u * arcp_204_rx_bundle_map_words(block));
}

// For a packet still being built. Null when the slot is out of range, has no map, or its map would
// run past the current packet size.
uint8_t *arcp_204_rx_bundle_chan_map_editable(uint8_t *block, dgcp_packet_buf *buf, unsigned slot)
{
    if (slot >= NumSlots(block))
        return nullptr;
    const uint16_t offset = dgcp_raw16(block + kRxTable + 2 * (NumAddrs(block) + slot));
    if (!offset)
        return nullptr;
    const unsigned at = dgcp_ntohs(offset);
    if (at + 2u * arcp_204_rx_bundle_map_words(block) > dgcp_size(buf->packet))
        return nullptr;
    return buf->packet + at;
}

// Channels count from 1 and fill each big-endian word from its lowest bit: channel 1 is bit 0 of
// word 0, channel 16 its bit 15, and channel 20 (index 19) bit 3 of word 1. The map's length is
// not known here, so the channel must not exceed 16 × the map words.
int arcp_rx_channel_map_has_chan(const uint8_t *map, uint16_t channel)
{
    if (channel == 0)
        return 0;
    const unsigned index = channel - 1u;
    return (aud_get_u16_be(map + 2 * (index / 16)) >> (index % 16)) & 1u;
}

void arcp_rx_channel_map_set_has_chan(uint8_t *map, uint16_t channel)
{
    // Channel 0 has no bit; without this test the index would wrap to a huge value.
    if (channel == 0)
        return;
    const unsigned index = channel - 1u;
    uint8_t *word = map + 2 * (index / 16);
    aud_put_u16_be(word, static_cast<uint16_t>(aud_get_u16_be(word) | (1u << (index % 16))));
}

const uint8_t *arcp_rx_bundle_status(const uint8_t *block, const uint8_t *packet)
{
    if (dgcp_version(packet) < ARCP_VERSION_RXFLOW_STATUS)
        return nullptr;
    // Twelve bytes cover everything up to the end of the latency; the class fields need the
    // further test in RxStatusHasClass.
    return dgcp_offset_resolve(packet, dgcp_raw16(block + RxStatusSlot(block)), TableEnd(packet),
                               DGCP_OFFSET_ALIGN_32, 12);
}

uint16_t arcp_rx_bundle_status_status(const uint8_t *status)
{
    return aud_get_u16_be(status);
}

uint16_t arcp_rx_bundle_status_active_interfaces(const uint8_t *status)
{
    return aud_get_u16_be(status + kRxStatusActive);
}

uint32_t arcp_rx_bundle_status_latency(const uint8_t *status)
{
    return aud_get_u32_be(status + kRxStatusLatency);
}

// Either output may be null. When 0 is returned neither is written.
int arcp_rx_bundle_status_flow_class(const uint8_t *status, const uint8_t *packet, uint16_t *out_class,
                                     uint16_t *out_value)
{
    if (!RxStatusHasClass(status, packet))
        return 0;
    if (out_class)
        *out_class = aud_get_u16_be(status + kRxStatusClass);
    if (out_value)
        *out_value = aud_get_u16_be(status + kRxStatusClassValue);
    return 1;
}

int arcp_rx_bundle_status_aes67(const uint8_t *status, const uint8_t *packet, arcp_aes67_flow_info *information)
{
    if (!RxStatusHasClass(status, packet)
        || aud_get_u16_be(status + kRxStatusClass) != ARCP_BUNDLE_FLOW_CLASS_AES67)
        return 0;
    // For the AES67 class the value word is not a number but the offset of the flow record, so it
    // is read raw.
    return arcp_aes67_flow_info_read(packet, dgcp_raw16(status + kRxStatusClassValue), information);
}

int arcp_204_rx_bundle_set_addr(uint8_t *block, dgcp_packet_buf *buf, unsigned index, const arcp_sockaddr *address)
{
    if (index >= NumAddrs(block))
        return 0;
    return SetAddr(block + kRxTable + 2 * index, buf, address);
}

// Overwrites status, interfaces and latency together; a class set earlier in the same block is
// kept.
int arcp_rx_bundle_set_status(uint8_t *block, dgcp_packet_buf *buf, uint16_t status, uint16_t active_interfaces,
                              uint32_t latency)
{
    uint8_t *status_block = RxStatusBlock(block, buf);
    if (!status_block)
        return 0;
    aud_put_u16_be(status_block, status);
    aud_put_u16_be(status_block + kRxStatusActive, active_interfaces);
    aud_put_u32_be(status_block + kRxStatusLatency, latency);
    return 1;
}

int arcp_rx_bundle_set_flow_class(uint8_t *block, dgcp_packet_buf *buf, uint16_t flow_class, uint16_t value)
{
    uint8_t *status = RxStatusBlock(block, buf);
    if (!status)
        return 0;
    aud_put_u16_be(status + kRxStatusClass, flow_class);
    dgcp_set_raw16(status + kRxStatusClassValue, value);
    return 1;
}

int arcp_rx_bundle_set_flow_class_aes67(uint8_t *block, dgcp_packet_buf *buf, const arcp_aes67_flow_info *information)
{
    uint8_t *status = RxStatusBlock(block, buf);
    if (!status)
        return 0;
    aud_put_u16_be(status + kRxStatusClass, ARCP_BUNDLE_FLOW_CLASS_AES67);
    if (!information) {
        dgcp_set_raw16(status + kRxStatusClassValue, 0);
        return 1;
    }
    return arcp_aes67_flow_info_write(buf, status + kRxStatusClassValue, information) ? 1 : 0;
}

int arcp_204_rx_bundles_validate(const uint8_t *packet)
{
    return Validate(packet, false);
}

// ---- Receive flow error query --------------------------------------------------------

int arcp_rx_bundles_error_query_init(dgcp_packet_buf *buf, int option)
{
    // The size is set first so that the option and range written next lie inside the message.
    if (!dgcp_set_msg_size(buf, ARCP_RX_BUNDLES_ERROR_QUERY_SIZE))
        return 0;
    aud_put_u16_be(buf->packet + DGCP_HEADER_SIZE, option ? 1 : 0);
    // A start of 1 with an end of 0 means from id 1 to the last, so the query covers every flow.
    arcp_range_set(reinterpret_cast<arcp_range *>(buf->packet + 12), 1, 0);
    return 1;
}
