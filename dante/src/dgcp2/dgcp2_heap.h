#pragma once
// The body of a DGCP version 2 message as a heap: items are appended at the end of
// the body and each writer hands back the item's offset, through which records refer
// to their parts. Reading is random access by offset.
//
// Offsets count from the first body byte. Every item takes an even number of bytes;
// u32 values, wide strings, socket addresses and 32-bit array elements sit on 4-byte
// offsets. Numbers are big-endian. Pad bytes are not written (the 32-bit array's pad
// word excepted) and never read.
//
// Results: AUD_SUCCESS; AUD_ERR_INVALIDPARAMETER for a null message or required
// argument, an odd offset (not a multiple of 4 for a u32) or one outside the used
// body; AUD_ERR_MSGSIZE when a written item does not fit (the message is left
// unchanged); AUD_ERR_INVALIDDATA when a read item's length, count or terminator runs
// past the used body, or a socket address has an unknown family; AUD_ERR_NOTSUPPORTED
// for writing a socket address of a family other than none and IPv4.

#include "dgcp2.h"
#include "dante/platform_shared/aud_sockaddr.h"

#include <cstddef>
#include <cstdint>
#include <cwchar>

// A writable handle on an array's elements, which are in wire order.
typedef struct dgcp2_heap_array
{
    uint16_t offset; // of the count word
    uint16_t num_words16; // 16-bit words the elements take
    uint16_t num_elements32; // 32-bit elements (0 for a 16-bit array)
    uint8_t *elements;
} dgcp2_heap_array_t;

// A read-only view of an array's elements, in wire order.
typedef struct dgcp2_heap_array_view
{
    uint16_t num_words16;
    uint16_t num_elements32;
    const uint8_t *elements;
} dgcp2_heap_array_view_t;

// Writers: data or values null write zeros; offset places may be null unless noted.
aud_error_t dgcp2_heap_write_sized_raw(dgcp2_message_t *message, uint16_t length, const void *data, uint16_t *offset);
aud_error_t dgcp2_heap_write_fixed_raw(dgcp2_message_t *message, uint16_t length, const void *data, uint16_t *offset);
// offset required.
aud_error_t dgcp2_heap_write_uint32(dgcp2_message_t *message, uint32_t value, uint16_t *offset);
// text and offset required.
aud_error_t dgcp2_heap_write_str(dgcp2_message_t *message, const char *text, uint16_t *offset);
// Each wide character as a u32; text and offset required.
aud_error_t dgcp2_heap_write_wcs32(dgcp2_message_t *message, const wchar_t *text, uint16_t *offset);
aud_error_t dgcp2_heap_alloc_array16(dgcp2_message_t *message, uint16_t count, dgcp2_heap_array_t *handle);
aud_error_t dgcp2_heap_alloc_array32(dgcp2_message_t *message, uint16_t count, dgcp2_heap_array_t *handle);
aud_error_t dgcp2_heap_write_array16(dgcp2_message_t *message, uint16_t count, const uint16_t *values,
                                     uint16_t *offset);
aud_error_t dgcp2_heap_write_array32(dgcp2_message_t *message, uint16_t count, const uint32_t *values,
                                     uint16_t *offset);
aud_error_t dgcp2_heap_write_sockaddr(dgcp2_message_t *message, const aud_sockaddr_t *address, uint16_t *offset);

// Readers.
// length: the capacity of data on entry, the item's length on return.
aud_error_t dgcp2_heap_read_sized_raw(const dgcp2_message_t *message, uint16_t offset, uint16_t *length,
                                      void *data);
aud_error_t dgcp2_heap_read_fixed_raw(const dgcp2_message_t *message, uint16_t offset, uint16_t length, void *data);
aud_error_t dgcp2_heap_read_uint32(const dgcp2_message_t *message, uint16_t offset, uint32_t *value);
// The string inside the body, or null (null message, odd offset, offset outside the
// used body, no terminator inside it).
const char *dgcp2_heap_get_str(const dgcp2_message_t *message, uint16_t offset);
// size: the capacity of text on entry (the copy is cut and terminated), the stored
// string's full length on return. text may be null to learn the length alone.
aud_error_t dgcp2_heap_read_str(const dgcp2_message_t *message, uint16_t offset, char *text, size_t *size);
// count: the capacity in characters, terminator included (at least 1), on entry; the
// characters copied on return.
aud_error_t dgcp2_heap_read_wcs32(const dgcp2_message_t *message, uint16_t offset, wchar_t *text, size_t *count);
aud_error_t dgcp2_heap_get_array16(const dgcp2_message_t *message, uint16_t offset, dgcp2_heap_array_view_t *view);
aud_error_t dgcp2_heap_get_array32(const dgcp2_message_t *message, uint16_t offset, dgcp2_heap_array_view_t *view);
aud_error_t dgcp2_heap_update_array16(dgcp2_message_t *message, uint16_t offset, dgcp2_heap_array_t *handle);
// count: the capacity of values on entry, the array's length on return; min of the
// two are converted and copied.
aud_error_t dgcp2_heap_read_array16(const dgcp2_message_t *message, uint16_t offset, uint16_t *count,
                                    uint16_t *values);
aud_error_t dgcp2_heap_read_array32(const dgcp2_message_t *message, uint16_t offset, uint16_t *count,
                                    uint32_t *values);
aud_error_t dgcp2_heap_read_sockaddr(const dgcp2_message_t *message, uint16_t offset, aud_sockaddr_t *address);

// Element i of an array, converted to host order; the caller keeps i in range.
uint16_t dgcp2_heap_array_view_get16(const dgcp2_heap_array_view_t *view, uint16_t index);
uint32_t dgcp2_heap_array_view_get32(const dgcp2_heap_array_view_t *view, uint16_t index);
void dgcp2_heap_array_set16(dgcp2_heap_array_t *handle, uint16_t index, uint16_t value);
void dgcp2_heap_array_set32(dgcp2_heap_array_t *handle, uint16_t index, uint32_t value);
