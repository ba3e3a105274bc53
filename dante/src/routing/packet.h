#pragma once
// DGCP version 1 packets: the 10-byte head every ARCP message starts with, the buffer
// a request is built in, bounds-checked resolution of the 16-bit in-packet offsets,
// allocation at the end of a packet, and the generic bodies the ARCP bodies are built
// on (array messages, in-packet and offset arrays, extensible blocks, properties).
//
// A packet is read in place. Its head's size field bounds every read: a caller hands
// over a received packet only when the datagram holds at least 10 bytes and at least
// as many as the size field says. Offsets are passed and returned in wire order (as
// they sit in the packet), so an allocated offset can be stored into a field as is and
// a field handed to a resolution as is.

#include "dante/platform_shared/aud_types.h"

#include <cstddef>
#include <cstdint>

enum
{
    DGCP_HEADER_SIZE = 10,
    DGCP_PACKET_BUF_DEFAULT_SIZE = 1400,
    DGCP_PACKET_MAX_SIZE = 0xFFFF
};

// Status words.
enum
{
    DGCP_STATUS_REQUEST = 0x0000,
    DGCP_STATUS_SUCCESS = 0x0001,
    DGCP_STATUS_WARNING_FLAG = 0x8000,
    DGCP_STATUS_QUERY_TOO_SHORT = 0x0022,
    DGCP_STATUS_QUERY_TOO_LONG = 0x0023,
    // Low 12 bits of a list response that did not hold every item asked for.
    DGCP_STATUS_MORE_ITEMS = 0x0112
};

// Alignment exponents of offsets and allocations.
enum
{
    DGCP_OFFSET_ALIGN_8 = 0,
    DGCP_OFFSET_ALIGN_16 = 1,
    DGCP_OFFSET_ALIGN_32 = 2,
    DGCP_OFFSET_ALIGN_64 = 3
};

// One packet under construction or just received, in one block: the capacity, then
// the packet bytes (`packet` points just past this record, inside the same block).
// A capacity of 0 stands for 1400. Free the block with free().
typedef struct dgcp_packet_buf
{
    unsigned size;
    uint8_t *packet;
} dgcp_packet_buf;

// Reads a 16-bit field as it sits in the packet (wire order) and writes one back.
static inline uint16_t dgcp_raw16(const uint8_t *field)
{
    uint16_t value;
    __builtin_memcpy(&value, field, sizeof value);
    return value;
}

static inline void dgcp_set_raw16(uint8_t *field, uint16_t value)
{
    __builtin_memcpy(field, &value, sizeof value);
}

// Wire order from host order and back.
static inline uint16_t dgcp_htons(uint16_t value)
{
    return aud_swap_be16(value);
}

static inline uint16_t dgcp_ntohs(uint16_t value)
{
    return aud_swap_be16(value);
}

// ---- Head ----------------------------------------------------------------------------
void dgcp_init(uint8_t *packet, uint16_t version, uint16_t seqnum, uint16_t opcode);
uint16_t dgcp_version(const uint8_t *packet);
uint16_t dgcp_size(const uint8_t *packet);
uint16_t dgcp_seqnum(const uint8_t *packet);
uint16_t dgcp_opcode(const uint8_t *packet);
uint16_t dgcp_status(const uint8_t *packet);
void dgcp_set_version(uint8_t *packet, uint16_t version);
void dgcp_set_size(uint8_t *packet, uint16_t size);
void dgcp_set_seqnum(uint8_t *packet, uint16_t seqnum);
void dgcp_set_opcode(uint8_t *packet, uint16_t opcode);
void dgcp_set_status(uint8_t *packet, uint16_t status);
// Size of the body: size − 10 (0 for a size field below 10).
uint16_t dgcp_pkt_data_size(const uint8_t *packet);

// ---- Status --------------------------------------------------------------------------
int dgcp_status_is_warning(const uint8_t *packet);
aud_bool_t dgcp_status_is_not_error(const uint8_t *packet);
// Turns a success status (ignoring its top four bits) into the warning code.
void dgcp_set_warning(uint8_t *packet, uint16_t code);
aud_bool_t dgcp_is_response_to_msg(const uint8_t *response, const uint8_t *request);
// Copies the request's head with size 10 and status 1; returns 1.
int dgcp_init_response_to_msg(uint8_t *response, const uint8_t *request);

// ---- Packet buffer and sizes ---------------------------------------------------------
// capacity 0 means 1400; at least 16. Null when memory runs out.
dgcp_packet_buf *dgcp_packet_buf_alloc(unsigned capacity);
unsigned dgcp_packet_buf_infer_size(dgcp_packet_buf *buf);
// Each returns the new packet size, or 0 (and changes nothing) past the capacity.
uint16_t dgcp_set_msg_size(dgcp_packet_buf *buf, unsigned size);
uint16_t dgcp_set_data_size(dgcp_packet_buf *buf, unsigned data_size);
uint16_t dgcp_increment_size(dgcp_packet_buf *buf, unsigned increment);

// ---- Offsets -------------------------------------------------------------------------
// The one bounds check of the format: the offset must lie in [max(lower, 10), end)
// where end is the packet size or a smaller non-zero upper bound, leave at least
// min_size bytes before the end, and be a multiple of 2^alignment. Null otherwise
// (logged at level 3, except for offset 0).
const uint8_t *dgcp_offset_resolve_sized(const uint8_t *packet, uint16_t offset, unsigned lower, unsigned upper,
                                         unsigned alignment, unsigned min_size, unsigned *out_available);
const uint8_t *dgcp_offset_resolve(const uint8_t *packet, uint16_t offset, unsigned lower, unsigned alignment,
                                   unsigned min_size);
// A NUL-terminated string that ends inside the packet; its length in *out_length.
const char *dgcp_offset_resolve_str_len(const uint8_t *packet, uint16_t offset, unsigned lower, size_t *out_length);
// A string whose NUL lies inside [lower, upper) (upper 0: the packet end).
const char *dgcp_get_string(const uint8_t *packet, uint16_t offset, unsigned lower, unsigned upper,
                            size_t *out_length);
// Wire-order offset of pointer from base; 0 when pointer lies before base.
uint16_t dgcp_offset_calculate(const void *base, const void *pointer);
// −1 before the packet, 1 beyond packet + size, 0 inside (the end counts as inside).
int dgcp_packet_validate_ptr(const uint8_t *packet, const void *pointer);

// ---- Allocation at the end of the packet ---------------------------------------------
// Each returns the wire-order offset of the new space, or 0 (packet size unchanged but
// for alignment padding already added). New space and padding are zero-filled.
uint16_t dgcp_offset_allocate(dgcp_packet_buf *buf, unsigned length, unsigned alignment, uint8_t **out_pointer);
uint16_t dgcp_offset_allocate_data(dgcp_packet_buf *buf, unsigned length, unsigned alignment, const void *source);
// Null or empty string: nothing allocated, 0.
uint16_t dgcp_offset_allocate_string(dgcp_packet_buf *buf, const char *string);
// Null string: 0; an empty string is stored as one NUL.
uint16_t dgcp_store_string(dgcp_packet_buf *buf, const char *string);
uint16_t dgcp_store_string_p(dgcp_packet_buf *buf, const char *string, char **out_pointer);

// ---- In-packet arrays and offset arrays ----------------------------------------------
// A block of a capacity byte, a count byte, padding to 2 bytes (4 for 8-byte elements)
// and capacity zeroed elements, placed at 2-byte alignment. Null for capacity 0 or
// above 255, or when it does not fit.
uint8_t *dgcp_array_allocate(dgcp_packet_buf *buf, unsigned capacity, unsigned element_size, unsigned alignment,
                             uint16_t *out_offset);
// The new count, or 0 when the array is full.
unsigned dgcp_offset_array_add_element(uint8_t *array, uint16_t offset);
uint16_t dgcp_offset_array_allocate_element(dgcp_packet_buf *buf, uint8_t *array, unsigned length,
                                            unsigned alignment, uint8_t **out_pointer);
void dgcp_offset_array_remove_last_element(dgcp_packet_buf *buf, uint8_t *array);
// An offset array whose count × 2 offsets lie inside the packet.
const uint8_t *dgcp_offset_array_resolve(const uint8_t *packet, uint16_t offset, unsigned lower);

// ---- Extensible data blocks ----------------------------------------------------------
// A block whose declared length in words ends inside the packet.
const uint8_t *dgcp_extensible_data_resolve(const uint8_t *packet, uint16_t offset, unsigned lower);
// The block the field names (null when shorter than length / 2 words), or a new
// zeroed one of length bytes whose offset is stored into the field.
uint8_t *dgcp_extensible_data_allocate_get(dgcp_packet_buf *buf, unsigned length, unsigned ignored,
                                           unsigned alignment, uint8_t *offset_field);
// Word word_index of block as the offset of an offset array, then that array's
// element element_index, both resolved at the alignment.
const uint8_t *dgcp_extensible_data_offset_array_index(const uint8_t *block, unsigned word_index,
                                                       const uint8_t *packet, unsigned element_index,
                                                       unsigned alignment);

// ---- Array messages ------------------------------------------------------------------
// Growing form: entries appended directly, nothing after them.
uint16_t dgcp_array_msg_init(dgcp_packet_buf *buf);
uint8_t *dgcp_array_msg_alloc_entry(dgcp_packet_buf *buf, unsigned entry_size);
// Buffer form: a table of maximum entries reserved first, data appended behind it.
uint16_t dgcp_array_msg_buffer_init(dgcp_packet_buf *buf, unsigned maximum, unsigned entry_size);
uint8_t *dgcp_array_msg_buffer_alloc_entry(dgcp_packet_buf *buf, unsigned entry_size);
// The entry count (0 for a packet too short to carry one).
unsigned dgcp_array_msg_count(const uint8_t *packet);
// Null when index ≥ count or the entry does not lie inside the packet.
const uint8_t *dgcp_array_msg_entry_at_index(const uint8_t *packet, unsigned index, unsigned entry_size);
uint8_t *dgcp_array_msg_entry_at_index_mutable(dgcp_packet_buf *buf, unsigned index, unsigned entry_size);
void dgcp_array_msg_decrement(dgcp_packet_buf *buf);
// End of the used entry table: 12 + count × entry size.
unsigned dgcp_array_msg_size(const uint8_t *packet, unsigned entry_size);
const uint8_t *dgcp_array_msg_buffer_get_data(const uint8_t *packet, uint16_t offset, unsigned entry_size,
                                              unsigned alignment, unsigned min_size);
const char *dgcp_array_msg_buffer_get_string(const uint8_t *packet, uint16_t offset, unsigned entry_size);

// ---- Properties (4-byte entries {key, value}) ------------------------------------------
enum
{
    DGCP_PROP_KEY_HAS_DATA = 0x8000,
    DGCP_PROP_ENTRY_SIZE = 4
};
uint16_t dgcp_prop_key(const uint8_t *entry);
uint16_t dgcp_prop_valint(const uint8_t *entry);
uint16_t dgcp_prop_offset(const uint8_t *entry);
const uint8_t *dgcp_props_by_key(const uint8_t *packet, uint16_t key);
const uint8_t *dgcp_props_by_valint(const uint8_t *packet, uint16_t value);
uint8_t *dgcp_props_query_alloc(dgcp_packet_buf *buf, uint16_t key);
// The value word is stored as given: a wire-order offset or a byte-swapped integer.
uint8_t *dgcp_props_alloc(dgcp_packet_buf *buf, uint16_t key, uint16_t value);
uint8_t *dgcp_props_alloc_data(dgcp_packet_buf *buf, uint16_t key, unsigned length, unsigned alignment,
                               const void *data);
uint8_t *dgcp_props_avail_resp_alloc(dgcp_packet_buf *buf, uint16_t key, uint16_t value);
