/*
 * Builds, reads and checks the pieces of ARCP packets: heads, lists of id ranges, channel format
 * blocks, socket addresses and a table of labels already stored. Numbers are written big-endian
 * through the aud_put functions, while the raw address accessors hand over bytes as stored. Space
 * in a packet comes from the dgcp buffer functions, and a failure there is passed on as 0. Most
 * accessors check nothing, so a block from a received packet has to come from its resolve
 * function, which verifies that it fits.
 */
#include "arcp.h"

#include <arpa/inet.h>
#include <cstdio>
#include <cstring>
#include <strings.h>

const uint16_t k_arcp_version_curr = 0x271D;
const char k_arcp_service_type[] = "_netaudio-arc._udp";
const uint16_t k_arcp_default_port = 4440;
const char k_arcp_default_socket_path[] = "/tmp/arcp";
const uint8_t k_arcp_sockaddr_inaddr6_zero[16] = {};

namespace {

constexpr unsigned kMaxLabelLength = 32;
// Byte positions from the start of the packet. Range n begins at 12 + 4n, so the third one, n = 2,
// is at 20.
constexpr unsigned kQueryRangeCount = 11;
constexpr unsigned kQueryRangeFirst = 12;
constexpr unsigned kRangeSize = 4;
constexpr unsigned kMaxRanges = 255;

// Byte positions in a format block: the rate fills bytes 0 to 3, then the number of slots, the
// number in use, and from byte 6 the encodings, two bytes each.
constexpr unsigned kFormatSlots = 4;
constexpr unsigned kFormatInUse = 5;
constexpr unsigned kFormatEncodings = 6;
// Extension after n slots: length byte, zero byte, native encoding, PCM native, PCM map.
constexpr unsigned kFormatExtensionSize = 8;
// The extension's length byte counts two-byte words: 4 words are the 8 bytes of
// kFormatExtensionSize.
constexpr unsigned kFormatExtensionWords = 4;

// An end of 0 leaves a range open and a start of 0 means the single id in end: (5,0) is 5 and up,
// (0,5) is 5 alone. That leaves only (0,0) and a reversed pair such as (7,3) as empty.
bool RangeIsEmpty(unsigned start, unsigned end)
{
    return (start == 0 && end == 0) || (start != 0 && end != 0 && end < start);
}

// The extension follows the last slot, used or not: with 3 slots it begins at 6 + 6 = 12.
unsigned FormatExtension(const uint8_t *format)
{
    return kFormatEncodings + 2u * format[kFormatSlots];
}

size_t FormatAddress(const arcp_sockaddr *address, bool with_port, char *out, size_t room)
{
    int written = 0;
    if (address->family == ARCP_SOCKADDR_FAMILY_INET) {
        const uint8_t *a = address->addr;
        written = with_port ? snprintf(out, room, "%u.%u.%u.%u.%u", a[0], a[1], a[2], a[3],
                                       static_cast<unsigned>(aud_get_u16_be(address->port)))
                            : snprintf(out, room, "%u.%u.%u.%u", a[0], a[1], a[2], a[3]);
    } else if (address->family == ARCP_SOCKADDR_FAMILY_INET6) {
        const uint8_t *a = address->addr;
        written = snprintf(out, room, "%x:%x:%x:%x:%x:%x:%x:%x", aud_get_u16_be(a), aud_get_u16_be(a + 2),
                           aud_get_u16_be(a + 4), aud_get_u16_be(a + 6), aud_get_u16_be(a + 8),
                           aud_get_u16_be(a + 10), aud_get_u16_be(a + 12), aud_get_u16_be(a + 14));
        if (with_port && written > 0 && static_cast<size_t>(written) < room)
            written += snprintf(out + written, room - static_cast<size_t>(written), ".%u",
                                static_cast<unsigned>(aud_get_u16_be(address->port)));
    } else {
        written = snprintf(out, room, "<unknown>");
    }
    return written < 0 ? 0 : static_cast<size_t>(written);
}

// Copies at most *length characters of the text, always terminated, and reports the
// text's full length.
char *CopyOut(const char *full, size_t full_length, char *text, size_t *length)
{
    const size_t room = *length;
    const size_t copied = full_length < room ? full_length : room;
    memcpy(text, full, copied);
    text[copied] = '\0';
    *length = full_length;
    return text;
}

char *AddressToString(const arcp_sockaddr *address, bool with_port, char *text, size_t *length)
{
    if (!text || !length)
        return nullptr;
    if (!address) {
        // A null address still leaves the printable text "null" in the buffer, but the return
        // value is null.
        CopyOut("null", 4, text, length);
        return nullptr;
    }
    // The longest text is IPv6 with a port: 39 characters, a dot and 5 digits, 45 in all.
    char full[64];
    const size_t full_length = FormatAddress(address, with_port, full, sizeof full);
    return CopyOut(full, full_length, text, length);
}

} // namespace

// ---- Heads and labels ----------------------------------------------------------------

void arcp_msg_head_init(uint8_t *packet, uint16_t seqnum, uint16_t opcode)
{
    dgcp_init(packet, k_arcp_version_curr, seqnum, opcode);
}

void arcp_msg_head_init_vers(uint8_t *packet, uint16_t version, uint16_t seqnum, uint16_t opcode)
{
    dgcp_init(packet, version, seqnum, opcode);
}

int arcp_is_valid_label(const char *text)
{
    if (!text || !text[0])
        return 0;
    // Looking one character past the limit is enough to tell 32 from too long, and keeps the scan
    // short on text that has no terminator nearby.
    const size_t length = strnlen(text, kMaxLabelLength + 1);
    if (length > kMaxLabelLength)
        return 0;
    return strpbrk(text, ".=@") ? 0 : 1;
}

// ---- Ranges --------------------------------------------------------------------------

void arcp_range_set(arcp_range *range, uint16_t start, uint16_t end)
{
    aud_put_u16_be(range->start, start);
    aud_put_u16_be(range->end, end);
}

uint16_t arcp_range_start(const arcp_range *range)
{
    return aud_get_u16_be(range->start);
}

uint16_t arcp_range_end(const arcp_range *range)
{
    return aud_get_u16_be(range->end);
}

// Turns a range from a packet into explicit bounds within 1 to max_id and returns how many ids it
// selects, or 0 with {0, 0} for none. With max_id 64: (5,0) gives 5 to 64, 60 ids; (60,100) gives
// 60 to 64, 5 ids; (0,7) gives 7 alone; (9,3) gives none.
unsigned arcp_util_normalise_range(const arcp_range *range, arcp_util_range *out, uint16_t max_id)
{
    arcp_util_range result = {0, 0};
    unsigned count = 0;
    if (range) {
        unsigned start = arcp_range_start(range);
        unsigned end = arcp_range_end(range);
        bool selects = true;
        if (start != 0) {
            // The end of 0 has to be handled before end < start, or an open range would be taken
            // for a reversed one.
            if (start > max_id)
                selects = false;
            else if (end == 0 || end > max_id)
                end = max_id;
            else if (end < start)
                selects = false;
        } else if (end == 0 || end > max_id) {
            // A single id above max_id selects nothing, whereas the end of a longer range is cut
            // to max_id.
            selects = false;
        } else {
            start = end;
        }
        if (selects) {
            result.start = static_cast<uint16_t>(start);
            result.end = static_cast<uint16_t>(end);
            count = end - start + 1;
        }
    }
    if (out)
        *out = result;
    return count;
}

// Returns 1 when range now covers the new ids too, or there were none to add, and 0 when a gap
// lies between them. Ranges that only touch are joined: (1,4) with (5,8) gives (1,8), while (1,4)
// with (6,8) gives 0 and stays (1,4).
int arcp_util_range_merge(arcp_util_range *range, uint16_t start, uint16_t end)
{
    if (RangeIsEmpty(start, end))
        return 1;
    // An empty range takes the new one in the form given, so (0,7) is kept as (0,7) and not as
    // (7,7).
    if (RangeIsEmpty(range->start, range->end)) {
        range->start = start;
        range->end = end;
        return 1;
    }
    // Work on the explicit forms; the caller's range changes only when merged.
    unsigned r_start = range->start;
    unsigned r_end = range->end;
    if (r_start == 0)
        r_start = r_end;
    unsigned n_start = start;
    unsigned n_end = end;
    if (n_start == 0)
        n_start = n_end;
    if (n_start < r_start) {
        // The new range starts lower, so it must reach at least the id just before r_start. An
        // open end always does.
        if (n_end != 0 && n_end + 1 < r_start)
            return 0;
        r_start = n_start;
        if (r_end != 0) {
            if (n_end == 0)
                r_end = 0;
            else if (n_end > r_end)
                r_end = n_end;
        }
    } else {
        // An open range already covers everything from its start upwards.
        if (r_end == 0)
            return 1;
        if (n_start > r_end + 1)
            return 0;
        if (n_end == 0)
            r_end = 0;
        else if (n_end > r_end)
            r_end = n_end;
    }
    range->start = static_cast<uint16_t>(r_start);
    range->end = static_cast<uint16_t>(r_end);
    return 1;
}

int arcp_range_merge(arcp_range *range, uint16_t start, uint16_t end)
{
    // The merge works on a host-order copy, so the bytes in the packet stay as they were when the
    // ranges do not join.
    arcp_util_range host = {arcp_range_start(range), arcp_range_end(range)};
    if (!arcp_util_range_merge(&host, start, end))
        return 0;
    arcp_range_set(range, host.start, host.end);
    return 1;
}

// ---- Query-range bodies --------------------------------------------------------------

int arcp_query_range_init(dgcp_packet_buf *buf)
{
    // Has to run before the add functions, which read the count byte and append at the message
    // size. Setting the size to 12 also discards ranges added earlier.
    if (!dgcp_set_msg_size(buf, kQueryRangeFirst))
        return 0;
    buf->packet[kQueryRangeCount - 1] = 0;
    buf->packet[kQueryRangeCount] = 0;
    return 1;
}

// Appends at the end of the message, so nothing else may be added between ranges; the readers
// expect them back to back from byte 12. Only (0,0) is refused, and a reversed pair is stored as
// given.
int arcp_query_range_add_range(dgcp_packet_buf *buf, uint16_t start, uint16_t end)
{
    if (start == 0 && end == 0)
        return 0;
    const unsigned count = buf->packet[kQueryRangeCount];
    // The count is one byte.
    if (count >= kMaxRanges)
        return 0;
    // The size before growing is where the new range goes. The count rises only after the buffer
    // has grown, so a failure leaves both in step.
    const unsigned size = dgcp_size(buf->packet);
    if (!dgcp_increment_size(buf, kRangeSize))
        return 0;
    arcp_range_set(reinterpret_cast<arcp_range *>(buf->packet + size), start, end);
    buf->packet[kQueryRangeCount] = static_cast<uint8_t>(count + 1);
    return 1;
}

// Extends the last range when id directly follows it: adding 5, 6 and 7 gives (0,5), then (5,6),
// then (5,7), and a 9 after that starts a new (0,9). Earlier ranges are not looked at, so ids
// added in ascending order give the shortest list.
int arcp_query_range_add_id(dgcp_packet_buf *buf, uint16_t id)
{
    if (id == 0)
        return 0;
    const unsigned count = buf->packet[kQueryRangeCount];
    if (count > 0) {
        auto *last = reinterpret_cast<arcp_range *>(buf->packet + kQueryRangeFirst + kRangeSize * (count - 1));
        const uint16_t last_end = arcp_range_end(last);
        // Without the test for 0, an open last range would match id 1, whose id - 1 is 0 as well.
        if (last_end != 0 && last_end == id - 1) {
            const uint16_t last_start = arcp_range_start(last);
            // A start of 0 marks a single id, so that id becomes the explicit start.
            arcp_range_set(last, last_start == 0 ? last_end : last_start, id);
            return 1;
        }
    }
    return arcp_query_range_add_range(buf, 0, id);
}

unsigned arcp_query_range_count(const uint8_t *packet)
{
    return dgcp_size(packet) < kQueryRangeFirst ? 0 : packet[kQueryRangeCount];
}

// Checks the count and the message size, as a packet may announce more ranges than it carries.
// With a count of 3 in 20 bytes, indexes 0 and 1 resolve and index 2 gives null, because it would
// end at 24.
const arcp_range *arcp_query_range_at_index(const uint8_t *packet, unsigned index)
{
    if (index >= arcp_query_range_count(packet)
        || kQueryRangeFirst + kRangeSize * (index + 1) > dgcp_size(packet))
        return nullptr;
    return reinterpret_cast<const arcp_range *>(packet + kQueryRangeFirst + kRangeSize * index);
}

// The size must match the count exactly: for 2 ranges it is 20 bytes, so 16 is too short and 24
// too long.
uint16_t arcp_query_range_validate(const uint8_t *packet)
{
    const unsigned size = dgcp_size(packet);
    if (size < kQueryRangeFirst)
        return DGCP_STATUS_QUERY_TOO_SHORT;
    const unsigned expected = kQueryRangeFirst + kRangeSize * packet[kQueryRangeCount];
    if (size < expected)
        return DGCP_STATUS_QUERY_TOO_SHORT;
    if (size > expected)
        return DGCP_STATUS_QUERY_TOO_LONG;
    return DGCP_STATUS_SUCCESS;
}

// ---- Channel format blocks -----------------------------------------------------------

void arcp_channel_format_init(uint8_t *format)
{
    memset(format, 0, ARCP_CHANNEL_FORMAT_SHORT_SIZE);
}

void arcp_channel_format_set_rate(uint8_t *format, uint32_t rate)
{
    aud_put_u32_be(format, rate);
}

// Writes the first encoding and leaves the in-use count alone, which arcp_channel_format_resolve
// accepts as 0 in a block without slots.
void arcp_channel_format_set_encoding(uint8_t *format, uint16_t encoding)
{
    aud_put_u16_be(format + kFormatEncodings, encoding);
}

uint32_t arcp_channel_format_rate(const uint8_t *format)
{
    return aud_get_u32_be(format);
}

uint16_t arcp_channel_format_encoding(const uint8_t *format)
{
    return aud_get_u16_be(format + kFormatEncodings);
}

unsigned arcp_channel_format_encoding_count(const uint8_t *format)
{
    return format[kFormatInUse];
}

// The index is not checked; keep it below arcp_channel_format_encoding_count.
uint16_t arcp_channel_format_encoding_at_index(const uint8_t *format, unsigned index)
{
    return aud_get_u16_be(format + kFormatEncodings + 2 * index);
}

// A block without slots has no extension and yields 0. With 2 slots the extension begins at 10 and
// this value lies at 12.
uint16_t arcp_channel_format_native_encoding(const uint8_t *format)
{
    return format[kFormatSlots] ? aud_get_u16_be(format + FormatExtension(format) + 2) : 0;
}

uint16_t arcp_channel_format_pcm_native(const uint8_t *format)
{
    return format[kFormatSlots] ? aud_get_u16_be(format + FormatExtension(format) + 4) : 0;
}

uint16_t arcp_channel_format_pcm_map(const uint8_t *format)
{
    return format[kFormatSlots] ? aud_get_u16_be(format + FormatExtension(format) + 6) : 0;
}

// Works in two steps, because the full size depends on the slot count inside the block. The short
// size is ensured first, then slots and extension are held against what is available: 3 slots need
// 6 + 6 + 8 = 20 bytes. More encodings in use than slots is refused, since reading them would run
// into the extension.
const uint8_t *arcp_channel_format_resolve(const uint8_t *packet, uint16_t offset, unsigned lower)
{
    unsigned available = 0;
    const uint8_t *format = dgcp_offset_resolve_sized(packet, offset, lower, 0, DGCP_OFFSET_ALIGN_32,
                                                      ARCP_CHANNEL_FORMAT_SHORT_SIZE, &available);
    if (!format)
        return nullptr;
    const unsigned slots = format[kFormatSlots];
    if (slots == 0)
        return format[kFormatInUse] <= 1 ? format : nullptr;
    if (FormatExtension(format) + kFormatExtensionSize > available || format[kFormatInUse] > slots)
        return nullptr;
    return format;
}

uint16_t arcp_channel_format_avail_alloc(dgcp_packet_buf *buf, uint8_t **out_block, unsigned slots)
{
    // The slot count is stored in one byte.
    if (slots > 0xFF)
        return 0;
    uint8_t *block = nullptr;
    const uint16_t offset =
        dgcp_offset_allocate(buf, kFormatEncodings + 2 * slots + kFormatExtensionSize, DGCP_OFFSET_ALIGN_32, &block);
    if (!offset)
        return 0;
    // The slot count has to be written first, as FormatExtension reads it from the block to find
    // the length byte.
    block[kFormatSlots] = static_cast<uint8_t>(slots);
    block[FormatExtension(block)] = kFormatExtensionWords;
    if (out_block)
        *out_block = block;
    return offset;
}

// Returns the new number of encodings in use, so 0 can only mean that the slots are full.
unsigned arcp_channel_format_avail_add_encoding(uint8_t *block, uint16_t encoding)
{
    const unsigned used = block[kFormatInUse];
    if (used >= block[kFormatSlots])
        return 0;
    aud_put_u16_be(block + kFormatEncodings + 2 * used, encoding);
    block[kFormatInUse] = static_cast<uint8_t>(used + 1);
    return used + 1;
}

// Skips a block without slots, where these bytes are not part of an extension.
void arcp_channel_format_avail_set_native_encoding(uint8_t *block, uint16_t encoding)
{
    if (block[kFormatSlots])
        aud_put_u16_be(block + FormatExtension(block) + 2, encoding);
}

void arcp_channel_format_avail_set_pcm(uint8_t *block, uint16_t pcm_native, uint16_t pcm_map)
{
    if (!block[kFormatSlots])
        return;
    aud_put_u16_be(block + FormatExtension(block) + 4, pcm_native);
    aud_put_u16_be(block + FormatExtension(block) + 6, pcm_map);
}

// ---- Socket addresses ----------------------------------------------------------------

void arcp_sockaddr_init_unspec(arcp_sockaddr *address, unsigned family)
{
    memset(address, 0, sizeof *address);
    if (family == ARCP_SOCKADDR_FAMILY_INET) {
        address->len = ARCP_SOCKADDR_LEN_INET;
        address->family = ARCP_SOCKADDR_FAMILY_INET;
    } else if (family == ARCP_SOCKADDR_FAMILY_INET6) {
        address->len = ARCP_SOCKADDR_LEN_INET6;
        address->family = ARCP_SOCKADDR_FAMILY_INET6;
    } else {
        // Any other family yields an unspecified address with its shorter length.
        address->len = ARCP_SOCKADDR_LEN_UNSPEC;
        address->family = ARCP_SOCKADDR_FAMILY_UNSPEC;
    }
}

int arcp_sockaddr_init_inet_str(arcp_sockaddr *address, const char *text, uint16_t port)
{
    struct in_addr parsed;
    parsed.s_addr = 0;
    if (text && inet_pton(AF_INET, text, &parsed) != 1)
        return 0;
    memset(address, 0, sizeof *address);
    address->len = ARCP_SOCKADDR_LEN_INET;
    address->family = ARCP_SOCKADDR_FAMILY_INET;
    aud_put_u16_be(address->port, port);
    memcpy(address->addr, &parsed.s_addr, 4);
    return 1;
}

uint16_t arcp_sockaddr_port_raw(const arcp_sockaddr *address)
{
    if (address->family != ARCP_SOCKADDR_FAMILY_INET && address->family != ARCP_SOCKADDR_FAMILY_INET6)
        return 0;
    return dgcp_raw16(address->port);
}

unsigned arcp_sockaddr_set_port_raw(arcp_sockaddr *address, uint16_t port)
{
    if (address->family != ARCP_SOCKADDR_FAMILY_INET && address->family != ARCP_SOCKADDR_FAMILY_INET6)
        return 0;
    dgcp_set_raw16(address->port, port);
    return address->family;
}

uint32_t arcp_sockaddr_inaddr_raw(const arcp_sockaddr *address)
{
    if (address->family != ARCP_SOCKADDR_FAMILY_INET)
        return 0xFFFFFFFFu;
    uint32_t inaddr;
    memcpy(&inaddr, address->addr, sizeof inaddr);
    return inaddr;
}

// Two nulls are equal, but two addresses of an unspecified family never are, as they hold nothing
// to compare. For IPv4 only the first 4 address bytes count.
static int SockaddrEqual(const arcp_sockaddr *a, const arcp_sockaddr *b, bool with_port)
{
    if (!a && !b)
        return 1;
    if (!a || !b)
        return 0;
    if (a->len != b->len || a->family != b->family)
        return 0;
    size_t address_size = 0;
    if (a->family == ARCP_SOCKADDR_FAMILY_INET)
        address_size = 4;
    else if (a->family == ARCP_SOCKADDR_FAMILY_INET6)
        address_size = 16;
    else
        return 0;
    if (with_port && memcmp(a->port, b->port, sizeof a->port) != 0)
        return 0;
    return memcmp(a->addr, b->addr, address_size) == 0 ? 1 : 0;
}

int arcp_sockaddr_equal(const arcp_sockaddr *a, const arcp_sockaddr *b)
{
    return SockaddrEqual(a, b, true);
}

int arcp_sockaddr_equal_addr(const arcp_sockaddr *a, const arcp_sockaddr *b)
{
    return SockaddrEqual(a, b, false);
}

// Null and unspecified addresses also return 0, so that result does not prove that a usable
// address is set.
int arcp_sockaddr_is_zero_addr(const arcp_sockaddr *address)
{
    if (!address)
        return 0;
    if (address->family == ARCP_SOCKADDR_FAMILY_INET6)
        return memcmp(address->addr, k_arcp_sockaddr_inaddr6_zero, 16) == 0 ? 1 : 0;
    if (address->family == ARCP_SOCKADDR_FAMILY_INET)
        return arcp_sockaddr_inaddr_raw(address) == 0 ? 1 : 0;
    return 0;
}

// IPv6 multicast begins with the byte FF. IPv4 multicast is 224 to 239 in the first byte: 239 is
// EF, which masks to E0, while 192 is C0 and fails.
int arcp_sockaddr_is_multicast(const arcp_sockaddr *address)
{
    if (!address)
        return 0;
    if (address->family == ARCP_SOCKADDR_FAMILY_INET6)
        return address->addr[0] == 0xFF ? 1 : 0;
    if (address->family == ARCP_SOCKADDR_FAMILY_INET)
        return (address->addr[0] & 0xF0) == 0xE0 ? 1 : 0;
    return 0;
}

char *arcp_sockaddr_to_string(const arcp_sockaddr *address, char *text, size_t *length)
{
    return AddressToString(address, true, text, length);
}

char *arcp_sockaddr_addr_to_string(const arcp_sockaddr *address, char *text, size_t *length)
{
    return AddressToString(address, false, text, length);
}

const arcp_sockaddr *arcp_sockaddr_resolve(const uint8_t *packet, uint16_t offset, unsigned lower)
{
    unsigned available = 0;
    const uint8_t *record =
        dgcp_offset_resolve_sized(packet, offset, lower, 0, DGCP_OFFSET_ALIGN_32, ARCP_SOCKADDR_LEN_UNSPEC, &available);
    if (!record)
        return nullptr;
    // The family byte decides how much must be present, and the record's own len field is not
    // consulted. An unknown family passes with the minimum length.
    unsigned needed = ARCP_SOCKADDR_LEN_UNSPEC;
    if (record[1] == ARCP_SOCKADDR_FAMILY_INET)
        needed = ARCP_SOCKADDR_LEN_INET;
    else if (record[1] == ARCP_SOCKADDR_FAMILY_INET6)
        needed = ARCP_SOCKADDR_LEN_INET6;
    if (available < needed)
        return nullptr;
    return reinterpret_cast<const arcp_sockaddr *>(record);
}

// ---- Label table ---------------------------------------------------------------------

void arcp_label_table_init(arcp_label_table *table, unsigned capacity)
{
    // A capacity of 0 or above the limit means the full table.
    table->capacity = (capacity == 0 || capacity > ARCP_LABEL_TABLE_CAPACITY) ? unsigned(ARCP_LABEL_TABLE_CAPACITY) : capacity;
    table->count = 0;
}

// Puts each label into the packet once and reuses its offset afterwards; without a table every
// call stores a new copy. A null or empty label succeeds with offset 0. On failure *out_offset is
// not written.
int arcp_util_add_label(dgcp_packet_buf *buf, arcp_label_table *table, const char *label, uint16_t *out_offset)
{
    uint16_t offset = 0;
    if (label && label[0]) {
        if (!table) {
            offset = dgcp_store_string(buf, label);
            if (!offset)
                return 0;
        } else {
            offset = arcp_util_get_label(buf->packet, table, label);
            if (!offset) {
                // Checked before storing, so a full table leaves the packet unchanged.
                if (table->count >= table->capacity)
                    return 0;
                char *stored = nullptr;
                offset = dgcp_store_string_p(buf, label, &stored);
                if (!offset)
                    return 0;
                table->entries[table->count].offset = offset;
                // Keeps the pointer to the stored copy, so the caller's string need not outlive
                // the call.
                table->entries[table->count].label = stored;
                ++table->count;
            }
        }
    }
    if (out_offset)
        *out_offset = offset;
    return 1;
}

// Ignores case, so "Left" and "LEFT" share one offset and the packet carries the spelling stored
// first. A return of 0 means not found.
uint16_t arcp_util_get_label(const uint8_t *packet, const arcp_label_table *table, const char *label)
{
    (void)packet;
    if (!table || !label)
        return 0;
    for (unsigned i = 0; i < table->count; ++i) {
        if (strcasecmp(table->entries[i].label, label) == 0)
            return table->entries[i].offset;
    }
    return 0;
}
