/*
 * Builds and reads packets that start with a fixed big-endian head, followed by data reached
 * through 16-bit offsets from the packet start. The size field in that head drives both sides:
 * builders append at the current size and move it forward, while resolvers treat it as the end of
 * readable data. A builder therefore sets up the head or message size first and only then
 * allocates strings, arrays or blocks. Offsets stay in network order between allocation, storage
 * and resolving, with 0 meaning absent or failed. Array messages and properties add a counted
 * entry table directly behind the head.
 */
#include "packet.h"

#include "dante/src/tools/dt_log.h"

#include <cstdlib>
#include <cstring>

namespace {

// The smallest packet buffer: a head and room for a few body bytes.
constexpr unsigned kMinBufferCapacity = 16;

constexpr unsigned kOffsetVersion = 0;
constexpr unsigned kOffsetSize = 2;
constexpr unsigned kOffsetSeqnum = 4;
constexpr unsigned kOffsetOpcode = 6;
constexpr unsigned kOffsetStatus = 8;

// An array message keeps its maximum and count in one byte each, which is why neither can exceed
// 255. Entries follow from byte 12.
constexpr unsigned kArrayMsgMaximum = 10;
constexpr unsigned kArrayMsgCount = 11;
constexpr unsigned kArrayMsgEntries = 12;
constexpr unsigned kArrayMsgMaxEntries = 255;

// Sizes are 16-bit on the wire, whatever the block could hold.
unsigned Capacity(dgcp_packet_buf *buf)
{
    // The inferring call may write the default size into the buffer, so this needs a mutable
    // buffer even though it only reports a limit.
    const unsigned capacity = dgcp_packet_buf_infer_size(buf);
    return capacity > DGCP_PACKET_MAX_SIZE ? unsigned(DGCP_PACKET_MAX_SIZE) : capacity;
}

unsigned AlignUp(unsigned value, unsigned alignment)
{
    // The alignment is a power-of-two exponent, not a byte count: value 13 with alignment 2 gives
    // mask 3 and result 16. An alignment of 0 leaves the value unchanged.
    const unsigned mask = (1u << alignment) - 1u;
    return (value + mask) & ~mask;
}

} // namespace

// ---- Head ----------------------------------------------------------------------------

void dgcp_init(uint8_t *packet, uint16_t version, uint16_t seqnum, uint16_t opcode)
{
    aud_put_u16_be(packet + kOffsetVersion, version);
    // A fresh packet is just its head. Later allocations append at this size, so calling this on a
    // packet that already has a body drops the body from the message.
    aud_put_u16_be(packet + kOffsetSize, DGCP_HEADER_SIZE);
    aud_put_u16_be(packet + kOffsetSeqnum, seqnum);
    aud_put_u16_be(packet + kOffsetOpcode, opcode);
    aud_put_u16_be(packet + kOffsetStatus, DGCP_STATUS_REQUEST);
}

uint16_t dgcp_version(const uint8_t *packet)
{
    return aud_get_u16_be(packet + kOffsetVersion);
}

uint16_t dgcp_size(const uint8_t *packet)
{
    return aud_get_u16_be(packet + kOffsetSize);
}

uint16_t dgcp_seqnum(const uint8_t *packet)
{
    return aud_get_u16_be(packet + kOffsetSeqnum);
}

uint16_t dgcp_opcode(const uint8_t *packet)
{
    return aud_get_u16_be(packet + kOffsetOpcode);
}

uint16_t dgcp_status(const uint8_t *packet)
{
    return aud_get_u16_be(packet + kOffsetStatus);
}

void dgcp_set_version(uint8_t *packet, uint16_t version)
{
    aud_put_u16_be(packet + kOffsetVersion, version);
}

void dgcp_set_size(uint8_t *packet, uint16_t size)
{
    aud_put_u16_be(packet + kOffsetSize, size);
}

void dgcp_set_seqnum(uint8_t *packet, uint16_t seqnum)
{
    aud_put_u16_be(packet + kOffsetSeqnum, seqnum);
}

void dgcp_set_opcode(uint8_t *packet, uint16_t opcode)
{
    aud_put_u16_be(packet + kOffsetOpcode, opcode);
}

void dgcp_set_status(uint8_t *packet, uint16_t status)
{
    aud_put_u16_be(packet + kOffsetStatus, status);
}

uint16_t dgcp_pkt_data_size(const uint8_t *packet)
{
    const uint16_t size = dgcp_size(packet);
    // A size field smaller than the head yields 0 here, because the plain subtraction would wrap
    // to a huge length.
    return size < DGCP_HEADER_SIZE ? 0 : static_cast<uint16_t>(size - DGCP_HEADER_SIZE);
}

// ---- Status --------------------------------------------------------------------------

int dgcp_status_is_warning(const uint8_t *packet)
{
    return (dgcp_status(packet) & DGCP_STATUS_WARNING_FLAG) != 0;
}

aud_bool_t dgcp_status_is_not_error(const uint8_t *packet)
{
    const uint16_t status = dgcp_status(packet);
    // A warning counts as not an error, so callers that care about warnings must also ask
    // dgcp_status_is_warning.
    return (status == DGCP_STATUS_SUCCESS || (status & DGCP_STATUS_WARNING_FLAG)) ? AUD_TRUE : AUD_FALSE;
}

void dgcp_set_warning(uint8_t *packet, uint16_t code)
{
    // The top four bits are left out of the comparison. A status whose low twelve bits differ from
    // success stays as it is, so a recorded error is not replaced by a mere warning.
    if ((dgcp_status(packet) & 0x0FFF) == DGCP_STATUS_SUCCESS)
        dgcp_set_status(packet, static_cast<uint16_t>(code | DGCP_STATUS_WARNING_FLAG));
}

aud_bool_t dgcp_is_response_to_msg(const uint8_t *response, const uint8_t *request)
{
    // The status field tells the two directions apart, since a request carries the request status
    // and a response anything else. Opcode, sequence number and version must then all agree, so a
    // late reply to an earlier sequence number does not match.
    return (dgcp_status(response) != DGCP_STATUS_REQUEST && dgcp_status(request) == DGCP_STATUS_REQUEST
            && dgcp_opcode(response) == dgcp_opcode(request) && dgcp_seqnum(response) == dgcp_seqnum(request)
            && dgcp_version(response) == dgcp_version(request))
        ? AUD_TRUE
        : AUD_FALSE;
}

int dgcp_init_response_to_msg(uint8_t *response, const uint8_t *request)
{
    // Copying the head carries over version, sequence number and opcode, which
    // dgcp_is_response_to_msg compares later. memmove lets the response be built in the request's
    // own memory. Size and status are overwritten afterwards because the request's values do not
    // apply to an empty successful reply.
    memmove(response, request, DGCP_HEADER_SIZE);
    dgcp_set_size(response, DGCP_HEADER_SIZE);
    dgcp_set_status(response, DGCP_STATUS_SUCCESS);
    return 1;
}

// ---- Packet buffer and sizes ---------------------------------------------------------

dgcp_packet_buf *dgcp_packet_buf_alloc(unsigned capacity)
{
    const unsigned bytes = capacity == 0 ? unsigned(DGCP_PACKET_BUF_DEFAULT_SIZE) : capacity;
    // The assertion tests the effective size, so a capacity of 0 passes through the default while
    // 1 to 15 are refused.
    AUD_ASSERT(bytes >= kMinBufferCapacity);
    // Zeroed, so that a byte a builder leaves alone never carries stale memory.
    auto *buf = static_cast<dgcp_packet_buf *>(calloc(1, sizeof(dgcp_packet_buf) + bytes));
    if (!buf)
        return nullptr;
    // The requested capacity is stored unchanged, so 0 remains until dgcp_packet_buf_infer_size
    // replaces it with the same default that was allocated here.
    buf->size = capacity;
    // The packet bytes sit directly behind the struct in the same allocation, so freeing the
    // buffer releases both and the packet pointer must not be freed separately.
    buf->packet = reinterpret_cast<uint8_t *>(buf + 1);
    return buf;
}

unsigned dgcp_packet_buf_infer_size(dgcp_packet_buf *buf)
{
    // A zero size means the default applies. Writing it back makes later calls agree; memory
    // supplied by a caller with size 0 must really hold that many bytes.
    if (buf->size == 0)
        buf->size = DGCP_PACKET_BUF_DEFAULT_SIZE;
    AUD_ASSERT(buf->size >= kMinBufferCapacity);
    return buf->size;
}

uint16_t dgcp_set_msg_size(dgcp_packet_buf *buf, unsigned size)
{
    // Zero is shorthand for a message with no body. On refusal the function returns 0 and leaves
    // the old size field in place.
    if (size == 0)
        size = DGCP_HEADER_SIZE;
    if (size > Capacity(buf))
        return 0;
    dgcp_set_size(buf->packet, static_cast<uint16_t>(size));
    return static_cast<uint16_t>(size);
}

uint16_t dgcp_set_data_size(dgcp_packet_buf *buf, unsigned data_size)
{
    // Testing before the head is added keeps a very large data size from wrapping around to a
    // small, acceptable total.
    if (data_size > DGCP_PACKET_MAX_SIZE - DGCP_HEADER_SIZE)
        return 0;
    return dgcp_set_msg_size(buf, data_size + DGCP_HEADER_SIZE);
}

uint16_t dgcp_increment_size(dgcp_packet_buf *buf, unsigned increment)
{
    const unsigned size = dgcp_size(buf->packet);
    // The first test bounds the increment alone, so the sum in the second cannot wrap. The added
    // bytes are not cleared here; callers that need zeros clear them.
    if (increment > Capacity(buf) || size + increment > Capacity(buf))
        return 0;
    dgcp_set_size(buf->packet, static_cast<uint16_t>(size + increment));
    return static_cast<uint16_t>(size + increment);
}

// ---- Offsets -------------------------------------------------------------------------

const uint8_t *dgcp_offset_resolve_sized(const uint8_t *packet, uint16_t offset, unsigned lower, unsigned upper,
                                         unsigned alignment, unsigned min_size, unsigned *out_available)
{
    static const char kFunction[] = "dgcp_offset_resolve_sized";
    AUD_ASSERT(alignment <= DGCP_OFFSET_ALIGN_64);
    // Zero is the normal way to say that a field is absent, so it returns null without a log
    // entry, unlike the malformed offsets below.
    if (offset == 0)
        return nullptr;
    // The offset arrives exactly as stored in the packet, in network order. The bounds, by
    // contrast, are in host order.
    const unsigned host_offset = dgcp_ntohs(offset);
    // The head can never be a target, even when the caller passes a lower bound of 0.
    if (lower < DGCP_HEADER_SIZE)
        lower = DGCP_HEADER_SIZE;
    const unsigned size = dgcp_size(packet);
    // The readable range ends at the packet size or the upper bound, whichever is smaller; an
    // upper bound of 0 means none. The size field is taken as given, so the caller must ensure
    // that many bytes were really received.
    unsigned end = size;
    if (upper != 0) {
        if (upper <= lower) {
            dt_log(DT_LOG_NOTICE, "%s: upper bound %u < lower bound %u", kFunction, upper, lower);
            return nullptr;
        }
        if (upper < size)
            end = upper;
    }
    if (host_offset < lower || host_offset >= end) {
        dt_log(DT_LOG_NOTICE, "%s: offset %u not in range %u .. %u", kFunction, host_offset, lower, end);
        return nullptr;
    }
    // The range check above makes this at least 1. With size 60, upper bound 40 and offset 32, 8
    // bytes are available, so a minimum size of 8 passes and 9 fails.
    const unsigned available = end - host_offset;
    if (available < min_size) {
        dt_log(DT_LOG_NOTICE, "%s: max size %u < min size %u", kFunction, available, min_size);
        return nullptr;
    }
    const unsigned mask = (1u << alignment) - 1u;
    // Alignment is judged on the offset from the packet start, not on the memory address. With
    // alignment 2 the mask is 3, so offset 20 passes and 22 fails.
    if (host_offset & mask) {
        dt_log(DT_LOG_NOTICE, "%s: offset %u mismatched alignment %u (%x)", kFunction, host_offset, alignment, mask);
        return nullptr;
    }
    if (out_available)
        *out_available = available;
    return packet + host_offset;
}

const uint8_t *dgcp_offset_resolve(const uint8_t *packet, uint16_t offset, unsigned lower, unsigned alignment,
                                   unsigned min_size)
{
    return dgcp_offset_resolve_sized(packet, offset, lower, 0, alignment, min_size, nullptr);
}

const char *dgcp_offset_resolve_str_len(const uint8_t *packet, uint16_t offset, unsigned lower, size_t *out_length)
{
    static const char kFunction[] = "dgcp_offset_resolve_str_len";
    if (offset == 0)
        return nullptr;
    const unsigned host_offset = dgcp_ntohs(offset);
    if (lower < DGCP_HEADER_SIZE)
        lower = DGCP_HEADER_SIZE;
    const unsigned size = dgcp_size(packet);
    if (host_offset < lower || host_offset >= size) {
        dt_log(DT_LOG_NOTICE, "%s: offset %u not in range %u .. %u", kFunction, host_offset, lower, size);
        return nullptr;
    }
    // The search stops at the packet's end, so a string without a NUL is rejected instead of being
    // read into whatever follows.
    const void *nul = memchr(packet + host_offset, 0, size - host_offset);
    if (!nul) {
        dt_log(DT_LOG_NOTICE, "%s: string offset %u does not terminate within packet len %u", kFunction, host_offset,
                       size - host_offset);
        return nullptr;
    }
    const char *string = reinterpret_cast<const char *>(packet + host_offset);
    // The length leaves out the NUL. The returned pointer refers into the packet and lives only as
    // long as it does.
    if (out_length)
        *out_length = static_cast<size_t>(static_cast<const char *>(nul) - string);
    return string;
}

const char *dgcp_get_string(const uint8_t *packet, uint16_t offset, unsigned lower, unsigned upper,
                            size_t *out_length)
{
    unsigned available = 0;
    // Asking for one byte is enough to find a start; the available count then limits the NUL
    // search, so the terminator must also come before the upper bound.
    const uint8_t *start =
        dgcp_offset_resolve_sized(packet, offset, lower, upper, DGCP_OFFSET_ALIGN_8, 1, &available);
    if (!start)
        return nullptr;
    const void *nul = memchr(start, 0, available);
    if (!nul)
        return nullptr;
    if (out_length)
        *out_length = static_cast<size_t>(static_cast<const uint8_t *>(nul) - start);
    return reinterpret_cast<const char *>(start);
}

uint16_t dgcp_offset_calculate(const void *base, const void *pointer)
{
    const auto from = reinterpret_cast<uintptr_t>(base);
    const auto to = reinterpret_cast<uintptr_t>(pointer);
    // A pointer before the base or too far behind it gives 0, which reads as an absent offset. So
    // does a pointer equal to the base, which is harmless to callers since offset 0 is the head.
    if (to < from || to - from > DGCP_PACKET_MAX_SIZE)
        return 0;
    return dgcp_htons(static_cast<uint16_t>(to - from));
}

int dgcp_packet_validate_ptr(const uint8_t *packet, const void *pointer)
{
    const auto start = reinterpret_cast<uintptr_t>(packet);
    const auto at = reinterpret_cast<uintptr_t>(pointer);
    if (at < start)
        return -1;
    // A pointer exactly at the end returns 0 as well, so this accepts an end position but does not
    // prove that a byte can be read there.
    if (at - start > dgcp_size(packet))
        return 1;
    return 0;
}

// ---- Allocation ----------------------------------------------------------------------

uint16_t dgcp_offset_allocate(dgcp_packet_buf *buf, unsigned length, unsigned alignment, uint8_t **out_pointer)
{
    AUD_ASSERT(alignment <= DGCP_OFFSET_ALIGN_64);
    if (length == 0)
        return 0;
    const unsigned capacity = Capacity(buf);
    const unsigned size = dgcp_size(buf->packet);
    // Space is taken at the aligned end of the message. With size 13, alignment 2 and length 8,
    // three padding bytes are cleared, the block starts at 16, and the size becomes 24.
    const unsigned padded = AlignUp(size, alignment);
    if (padded > capacity)
        return 0;
    // Padding is cleared and counted before the length is tested, so the size can grow by the
    // padding even when the request is then refused.
    if (padded != size) {
        memset(buf->packet + size, 0, padded - size);
        dgcp_set_size(buf->packet, static_cast<uint16_t>(padded));
    }
    // Comparing against the remaining room avoids adding a caller's length to the size, a sum that
    // could wrap.
    if (length > capacity - padded)
        return 0;
    uint8_t *space = buf->packet + padded;
    memset(space, 0, length);
    dgcp_set_size(buf->packet, static_cast<uint16_t>(padded + length));
    if (out_pointer)
        *out_pointer = space;
    return dgcp_htons(static_cast<uint16_t>(padded));
}

uint16_t dgcp_offset_allocate_data(dgcp_packet_buf *buf, unsigned length, unsigned alignment, const void *source)
{
    uint8_t *space = nullptr;
    const uint16_t offset = dgcp_offset_allocate(buf, length, alignment, &space);
    // With a null source the reserved bytes stay zero and the caller can fill them later.
    if (offset && source)
        memcpy(space, source, length);
    return offset;
}

uint16_t dgcp_offset_allocate_string(dgcp_packet_buf *buf, const char *string)
{
    // An empty string takes no space and is recorded as absent. dgcp_store_string differs: it
    // stores a lone NUL and returns a real offset.
    if (!string || !string[0])
        return 0;
    return dgcp_offset_allocate_data(buf, static_cast<unsigned>(strlen(string) + 1), DGCP_OFFSET_ALIGN_8, string);
}

uint16_t dgcp_store_string(dgcp_packet_buf *buf, const char *string)
{
    return dgcp_store_string_p(buf, string, nullptr);
}

uint16_t dgcp_store_string_p(dgcp_packet_buf *buf, const char *string, char **out_pointer)
{
    if (!string)
        return 0;
    const size_t length = strlen(string) + 1;
    // The length is checked as size_t before it is narrowed to unsigned for the allocator.
    if (length > DGCP_PACKET_MAX_SIZE)
        return 0;
    uint8_t *space = nullptr;
    const uint16_t offset = dgcp_offset_allocate(buf, static_cast<unsigned>(length), DGCP_OFFSET_ALIGN_8, &space);
    if (!offset)
        return 0;
    memcpy(space, string, length);
    if (out_pointer)
        *out_pointer = reinterpret_cast<char *>(space);
    return offset;
}

// ---- In-packet arrays and offset arrays ----------------------------------------------

uint8_t *dgcp_array_allocate(dgcp_packet_buf *buf, unsigned capacity, unsigned element_size, unsigned alignment,
                             uint16_t *out_offset)
{
    // The capacity must fit the block's first byte, and the element limit keeps the length product
    // below within range.
    if (capacity == 0 || capacity > 0xFF || element_size > DGCP_PACKET_MAX_SIZE)
        return nullptr;
    const unsigned head = alignment >= DGCP_OFFSET_ALIGN_64 ? 4 : 2;
    // Four two-byte elements with the two-byte head take 2 + 4 * 2 = 10 bytes. The offset array
    // functions read and write from byte 2, so they need an array with that shorter head.
    const unsigned length = head + capacity * element_size;
    uint8_t *block = nullptr;
    const uint16_t offset = dgcp_offset_allocate(buf, length, DGCP_OFFSET_ALIGN_16, &block);
    if (!offset)
        return nullptr;
    block[0] = static_cast<uint8_t>(capacity);
    block[1] = 0;
    if (out_offset)
        *out_offset = offset;
    return block;
}

unsigned dgcp_offset_array_add_element(uint8_t *array, uint16_t offset)
{
    const unsigned count = array[1];
    if (count >= array[0])
        return 0;
    // The offset is stored without conversion, since the allocators already return network order.
    // The result is the new count, so 0 can only mean a full array.
    dgcp_set_raw16(array + 2 + 2 * count, offset);
    array[1] = static_cast<uint8_t>(count + 1);
    return count + 1;
}

uint16_t dgcp_offset_array_allocate_element(dgcp_packet_buf *buf, uint8_t *array, unsigned length,
                                            unsigned alignment, uint8_t **out_pointer)
{
    // Checking for a free slot first keeps a full array from using up packet space that no slot
    // would name.
    if (array[1] >= array[0])
        return 0;
    const uint16_t offset = dgcp_offset_allocate(buf, length, alignment, out_pointer);
    if (!offset)
        return 0;
    dgcp_offset_array_add_element(array, offset);
    return offset;
}

void dgcp_offset_array_remove_last_element(dgcp_packet_buf *buf, uint8_t *array)
{
    (void)buf;
    if (array[1] == 0)
        return;
    // The count drops first so that it indexes the removed slot: going from 3 to 2 clears bytes 6
    // and 7. The element's own data stays in the packet and its space is not reclaimed.
    array[1] = static_cast<uint8_t>(array[1] - 1);
    dgcp_set_raw16(array + 2 + 2 * array[1], 0);
}

const uint8_t *dgcp_offset_array_resolve(const uint8_t *packet, uint16_t offset, unsigned lower)
{
    unsigned available = 0;
    const uint8_t *array = dgcp_offset_resolve_sized(packet, offset, lower, 0, DGCP_OFFSET_ALIGN_16, 2, &available);
    // The used count decides how many bytes must be present, not the capacity: a count of 5 needs
    // 2 + 2 * 5 = 12 bytes.
    if (!array || 2u + 2u * array[1] > available)
        return nullptr;
    return array;
}

// ---- Extensible data blocks ----------------------------------------------------------

const uint8_t *dgcp_extensible_data_resolve(const uint8_t *packet, uint16_t offset, unsigned lower)
{
    unsigned available = 0;
    const uint8_t *block = dgcp_offset_resolve_sized(packet, offset, lower, 0, DGCP_OFFSET_ALIGN_16, 2, &available);
    // The first byte gives the block's length in 16-bit words, head included, so a value of 6
    // requires 12 bytes inside the packet.
    if (!block || 2u * block[0] > available)
        return nullptr;
    return block;
}

uint8_t *dgcp_extensible_data_allocate_get(dgcp_packet_buf *buf, unsigned length, unsigned ignored,
                                           unsigned alignment, uint8_t *offset_field)
{
    (void)ignored;
    // A nonzero field means the block was placed earlier, so repeated calls share one block. It
    // cannot grow: when it is shorter than the requested length, the result is null.
    const uint16_t existing = dgcp_raw16(offset_field);
    if (existing) {
        // A field of a packet this side builds: it names a block it placed itself.
        uint8_t *block = buf->packet + dgcp_ntohs(existing);
        return block[0] < length / 2 ? nullptr : block;
    }
    if (length / 2 > 0xFF)
        return nullptr;
    uint8_t *block = nullptr;
    const uint16_t offset = dgcp_offset_allocate(buf, length, alignment, &block);
    if (!offset)
        return nullptr;
    block[0] = static_cast<uint8_t>(length / 2);
    block[1] = 0;
    // The field may lie inside this same packet, since allocation only moves the size and never
    // relocates the bytes.
    dgcp_set_raw16(offset_field, offset);
    return block;
}

const uint8_t *dgcp_extensible_data_offset_array_index(const uint8_t *block, unsigned word_index,
                                                       const uint8_t *packet, unsigned element_index,
                                                       unsigned alignment)
{
    // A sender may supply a shorter block than the reader knows. A word beyond its stated length
    // counts as absent instead of being read from neighbouring data.
    if (!block || word_index >= block[0])
        return nullptr;
    // The array's two head bytes and the chosen element must lie inside the packet
    // before they are read.
    unsigned available = 0;
    const uint8_t *array =
        dgcp_offset_resolve_sized(packet, dgcp_raw16(block + 2 * word_index), 0, 0, alignment, 2, &available);
    // Element 2 needs a count of at least 3 and 2 + 2 * 3 = 8 available bytes; its offset is then
    // read at byte 6 of the array.
    if (!array || element_index >= array[1] || 2u + 2u * (element_index + 1) > available)
        return nullptr;
    // The one alignment applies to both the array and the element. A minimum size of 0 only proves
    // that the element's first byte is in the packet, so callers must check longer data
    // themselves.
    return dgcp_offset_resolve(packet, dgcp_raw16(array + 2 + 2 * element_index), 0, alignment, 0);
}

// ---- Array messages ------------------------------------------------------------------

uint16_t dgcp_array_msg_init(dgcp_packet_buf *buf)
{
    // This starts the growing form, where the message ends after its last entry. Entries come from
    // dgcp_array_msg_alloc_entry, and the maximum byte is not set.
    const uint16_t size = dgcp_set_msg_size(buf, kArrayMsgEntries);
    if (size)
        buf->packet[kArrayMsgCount] = 0;
    return size;
}

uint8_t *dgcp_array_msg_alloc_entry(dgcp_packet_buf *buf, unsigned entry_size)
{
    const unsigned size = dgcp_size(buf->packet);
    const unsigned count = buf->packet[kArrayMsgCount];
    // The count is one byte.
    if (size < kArrayMsgEntries || count >= kArrayMsgMaxEntries || entry_size == 0)
        return nullptr;
    if (!dgcp_increment_size(buf, entry_size))
        return nullptr;
    // The entry begins at the old end of the message. Nothing else may be appended between
    // entries, because readers find entry i at 12 + i * entry_size.
    uint8_t *entry = buf->packet + size;
    memset(entry, 0, entry_size);
    buf->packet[kArrayMsgCount] = static_cast<uint8_t>(count + 1);
    return entry;
}

uint16_t dgcp_array_msg_buffer_init(dgcp_packet_buf *buf, unsigned maximum, unsigned entry_size)
{
    // The maximum is recorded in one byte.
    if (maximum > kArrayMsgMaxEntries || entry_size > DGCP_PACKET_MAX_SIZE)
        return 0;
    // This is the reserved form: ten entries of 4 bytes set the size to 52 at once, so data
    // allocated later lands behind the whole table and the table can still fill up.
    const uint16_t size = dgcp_set_msg_size(buf, kArrayMsgEntries + maximum * entry_size);
    if (!size)
        return 0;
    buf->packet[kArrayMsgMaximum] = static_cast<uint8_t>(maximum);
    buf->packet[kArrayMsgCount] = 0;
    return size;
}

uint8_t *dgcp_array_msg_buffer_alloc_entry(dgcp_packet_buf *buf, unsigned entry_size)
{
    uint8_t *packet = buf->packet;
    const unsigned count = packet[kArrayMsgCount];
    // Both the recorded maximum and the message size limit the table. With two 4-byte entries
    // used, the next starts at byte 20 and needs a size of at least 24.
    if (count >= packet[kArrayMsgMaximum] || kArrayMsgEntries + (count + 1) * entry_size > dgcp_size(packet))
        return nullptr;
    uint8_t *entry = packet + kArrayMsgEntries + count * entry_size;
    memset(entry, 0, entry_size);
    packet[kArrayMsgCount] = static_cast<uint8_t>(count + 1);
    return entry;
}

unsigned dgcp_array_msg_count(const uint8_t *packet)
{
    // A message too short to hold the table head counts as empty.
    return dgcp_size(packet) < kArrayMsgEntries ? 0 : packet[kArrayMsgCount];
}

const uint8_t *dgcp_array_msg_entry_at_index(const uint8_t *packet, unsigned index, unsigned entry_size)
{
    // The count comes from the packet and may claim more entries than fit, so the entry's end is
    // also checked against the size.
    if (index >= dgcp_array_msg_count(packet) || kArrayMsgEntries + (index + 1) * entry_size > dgcp_size(packet))
        return nullptr;
    return packet + kArrayMsgEntries + index * entry_size;
}

uint8_t *dgcp_array_msg_entry_at_index_mutable(dgcp_packet_buf *buf, unsigned index, unsigned entry_size)
{
    return const_cast<uint8_t *>(dgcp_array_msg_entry_at_index(buf->packet, index, entry_size));
}

void dgcp_array_msg_decrement(dgcp_packet_buf *buf)
{
    // Only the count changes. In the reserved form the slot is cleared and handed out again by the
    // next allocation, while in the growing form the size still includes the removed entry.
    if (dgcp_array_msg_count(buf->packet) > 0)
        buf->packet[kArrayMsgCount] = static_cast<uint8_t>(buf->packet[kArrayMsgCount] - 1);
}

unsigned dgcp_array_msg_size(const uint8_t *packet, unsigned entry_size)
{
    // This covers the entries in use, not the slots reserved for later ones, and can therefore be
    // smaller than the packet size.
    return kArrayMsgEntries + dgcp_array_msg_count(packet) * entry_size;
}

const uint8_t *dgcp_array_msg_buffer_get_data(const uint8_t *packet, uint16_t offset, unsigned entry_size,
                                              unsigned alignment, unsigned min_size)
{
    // Using the end of the entries as lower bound stops an offset from pointing back into the
    // table.
    return dgcp_offset_resolve(packet, offset, dgcp_array_msg_size(packet, entry_size), alignment, min_size);
}

const char *dgcp_array_msg_buffer_get_string(const uint8_t *packet, uint16_t offset, unsigned entry_size)
{
    return dgcp_offset_resolve_str_len(packet, offset, dgcp_array_msg_size(packet, entry_size), nullptr);
}

// ---- Properties ----------------------------------------------------------------------

uint16_t dgcp_prop_key(const uint8_t *entry)
{
    return aud_get_u16_be(entry);
}

uint16_t dgcp_prop_valint(const uint8_t *entry)
{
    return aud_get_u16_be(entry + 2);
}

uint16_t dgcp_prop_offset(const uint8_t *entry)
{
    // These are the same two bytes as dgcp_prop_valint reads, but left in network order as the
    // resolvers expect.
    return dgcp_raw16(entry + 2);
}

const uint8_t *dgcp_props_by_key(const uint8_t *packet, uint16_t key)
{
    const unsigned count = dgcp_array_msg_count(packet);
    for (unsigned i = 0; i < count; ++i) {
        const uint8_t *entry = dgcp_array_msg_entry_at_index(packet, i, DGCP_PROP_ENTRY_SIZE);
        // A missing entry means the count runs past the packet, so later ones would be missing
        // too. Otherwise the first matching key wins.
        if (!entry)
            break;
        if (dgcp_prop_key(entry) == key)
            return entry;
    }
    return nullptr;
}

const uint8_t *dgcp_props_by_valint(const uint8_t *packet, uint16_t value)
{
    const unsigned count = dgcp_array_msg_count(packet);
    for (unsigned i = 0; i < count; ++i) {
        const uint8_t *entry = dgcp_array_msg_entry_at_index(packet, i, DGCP_PROP_ENTRY_SIZE);
        if (!entry)
            break;
        if (dgcp_prop_valint(entry) == value)
            return entry;
    }
    return nullptr;
}

uint8_t *dgcp_props_query_alloc(dgcp_packet_buf *buf, uint16_t key)
{
    // A query entry holds only the key, so the message must be walked with an entry size of 2 and
    // not with DGCP_PROP_ENTRY_SIZE.
    uint8_t *entry = dgcp_array_msg_alloc_entry(buf, 2);
    if (entry)
        aud_put_u16_be(entry, key);
    return entry;
}

uint8_t *dgcp_props_alloc(dgcp_packet_buf *buf, uint16_t key, uint16_t value)
{
    uint8_t *entry = dgcp_array_msg_buffer_alloc_entry(buf, DGCP_PROP_ENTRY_SIZE);
    if (entry) {
        aud_put_u16_be(entry, key);
        // The value is written as given, which suits an offset from the allocators. A plain
        // integer must already be in network order, unlike in dgcp_props_avail_resp_alloc.
        dgcp_set_raw16(entry + 2, value);
    }
    return entry;
}

uint8_t *dgcp_props_alloc_data(dgcp_packet_buf *buf, uint16_t key, unsigned length, unsigned alignment,
                               const void *data)
{
    if (!(key & DGCP_PROP_KEY_HAS_DATA))
        return nullptr;
    // Only take room for the data when an entry is left to name it.
    if (buf->packet[kArrayMsgCount] >= buf->packet[kArrayMsgMaximum])
        return nullptr;
    // The data goes behind the reserved table, so dgcp_array_msg_buffer_init must have run first.
    // A length of 0 yields no offset and thus no property.
    const uint16_t offset = dgcp_offset_allocate_data(buf, length, alignment, data);
    if (!offset)
        return nullptr;
    return dgcp_props_alloc(buf, key, offset);
}

uint8_t *dgcp_props_avail_resp_alloc(dgcp_packet_buf *buf, uint16_t key, uint16_t value)
{
    // Availability responses use the growing form, so they start with dgcp_array_msg_init, and the
    // value is a host-order integer converted here.
    uint8_t *entry = dgcp_array_msg_alloc_entry(buf, DGCP_PROP_ENTRY_SIZE);
    if (entry) {
        aud_put_u16_be(entry, key);
        aud_put_u16_be(entry + 2, value);
    }
    return entry;
}
