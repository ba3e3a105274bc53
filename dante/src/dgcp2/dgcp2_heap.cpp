/*
 * Packs variable-length items onto the end of a DGCP message body and reads them back by their
 * byte offset. The size field in the message head doubles as the append position: a writer takes
 * the current end, checks for room, stores its data big-endian and then advances the size, so a
 * refused write leaves the message as it was. Offsets handed out are even, and 32-bit data starts
 * on a multiple of 4 within the body. Readers treat an offset as unverified input and check it,
 * and the lengths found there, against the used body. Array handles and views point straight into
 * the body, and the element accessors at the end work through those pointers.
 */
#include "dgcp2_heap.h"

#include "dante/platform_shared/aud_types.h"

#include <cstring>

namespace {

// Offsets count from the start of the body, so the length in use is also the offset the next item
// gets.
uint16_t used_length(const dgcp2_message_t *message)
{
    return dgcp2_message_get_body_size(message);
}

// Rounds up to an even count, so that the next item starts on a 16-bit boundary: 5 becomes 6,
// while 6 stays 6.
uint32_t even(uint32_t n)
{
    return (n + 1u) & ~1u;
}

// Gives the padding needed before 32-bit data. Since writers keep the end even, the remainder is 0
// or 2, and two bytes always suffice: 6 needs 2 to reach 8, and 8 needs none.
uint32_t pad_to_4(uint32_t at)
{
    return (at % 4u) ? 2u : 0u;
}

// Room for bytes more at the end of the body.
bool fits(const dgcp2_message_t *message, uint32_t bytes)
{
    // The sum is taken in 32 bits so that a large request cannot wrap back under the limit. A
    // message without a body fails here, which the writers report as AUD_ERR_MSGSIZE.
    return message->body && uint32_t(used_length(message)) + bytes <= message->max_body_size;
}

// The size field after an item of bytes was appended.
void grow(dgcp2_message_t *message, uint32_t bytes)
{
    // The size field covers head and body together, hence the head size in the sum. Call this once
    // per item, after its start offset was taken, because it moves the end.
    const uint32_t size = uint32_t(message->head_size) + used_length(message) + bytes;
    dgcp2_head_set_size(dgcp2_message_get_head(message), static_cast<uint16_t>(size));
}

// [at, at + bytes) inside the used body; wide arithmetic, no wrap.
bool inside(const dgcp2_message_t *message, uint32_t at, uint32_t bytes)
{
    const uint32_t used = used_length(message);
    // The order matters: once at <= used holds, used - at cannot go below zero. With 10 bytes
    // used, 4 bytes at offset 8 are refused because only 2 remain.
    return at <= used && bytes <= used - at;
}

// The common entry check of a reader: an even start inside the used body.
aud_error_t check_start(const dgcp2_message_t *message, uint16_t offset, uint16_t alignment)
{
    // In an empty body no offset passes, not even 0. Passing only means that the item starts
    // inside the body; the caller still has to check that its whole length fits.
    if (!message || !message->body || offset % alignment != 0 || offset >= used_length(message))
        return AUD_ERR_INVALIDPARAMETER;
    return AUD_SUCCESS;
}

// Appends the count word and reserves the elements without filling them. The handle's offset is
// that of the count word, which is what the readers expect, while its elements pointer already
// skips any padding.
aud_error_t write_array(dgcp2_message_t *message, uint16_t count, bool wide, dgcp2_heap_array_t *handle)
{
    const uint32_t at = used_length(message);
    // The padding goes between the count word and the elements. A wide array at offset 4 would
    // have its elements at 6, so 2 bytes move them to 8; one at offset 6 has them at 8 with no
    // padding.
    const uint32_t pad = wide ? pad_to_4(at + 2) : 0;
    const uint32_t bytes = 2 + pad + uint32_t(count) * (wide ? 4u : 2u);
    if (!fits(message, bytes))
        return AUD_ERR_MSGSIZE;
    uint8_t *p = message->body + at;
    aud_put_u16_be(p, count);
    if (pad)
        aud_put_u16_be(p + 2, 0);
    grow(message, bytes);
    handle->offset = static_cast<uint16_t>(at);
    handle->num_words16 = static_cast<uint16_t>(wide ? 2u * count : count);
    handle->num_elements32 = wide ? count : 0;
    handle->elements = p + 2 + pad;
    return AUD_SUCCESS;
}

// The count and elements of the array whose count word is at offset.
aud_error_t array_at(const dgcp2_message_t *message, uint16_t offset, bool wide, uint16_t *count,
                     uint32_t *elements_at)
{
    const aud_error_t start = check_start(message, offset, 2);
    if (start != AUD_SUCCESS)
        return start;
    if (!inside(message, offset, 2))
        return AUD_ERR_INVALIDDATA;
    const uint16_t n = aud_get_u16_be(message->body + offset);
    // The padding isn't recorded in the message but worked out again from the offset, exactly as
    // write_array did. An array must therefore be read with the same element width it was written
    // with.
    const uint32_t first = offset + 2u + (wide ? pad_to_4(offset + 2u) : 0u);
    // The count comes from the message, so the whole element range is checked before a pointer to
    // it is handed out. Even 65535 wide elements, 262140 bytes, fit the 32-bit product.
    if (!inside(message, first, uint32_t(n) * (wide ? 4u : 2u)))
        return AUD_ERR_INVALIDDATA;
    *count = n;
    *elements_at = first;
    return AUD_SUCCESS;
}

} // namespace

// ---- writers ----

aud_error_t dgcp2_heap_write_sized_raw(dgcp2_message_t *message, uint16_t length, const void *data, uint16_t *offset)
{
    if (!message)
        return AUD_ERR_INVALIDPARAMETER;
    const uint32_t at = used_length(message);
    // The length word keeps the exact length while the body grows by the rounded one: 5 bytes of
    // data store a length of 5 and take 2 + 6 = 8 bytes.
    const uint32_t bytes = 2 + even(length);
    if (!fits(message, bytes))
        return AUD_ERR_MSGSIZE;
    uint8_t *p = message->body + at;
    aud_put_u16_be(p, length);
    // Null data reserves a zeroed block of the given length, which can be filled in later at the
    // returned offset plus 2.
    if (data)
        memcpy(p + 2, data, length);
    else
        memset(p + 2, 0, length);
    grow(message, bytes);
    if (offset)
        *offset = static_cast<uint16_t>(at);
    return AUD_SUCCESS;
}

// Appends bytes with no length word, so the reader has to know the length already. A length of 0
// writes nothing and succeeds, and the offset returned is then the current end of the body.
aud_error_t dgcp2_heap_write_fixed_raw(dgcp2_message_t *message, uint16_t length, const void *data, uint16_t *offset)
{
    if (!message)
        return AUD_ERR_INVALIDPARAMETER;
    const uint32_t at = used_length(message);
    const uint32_t bytes = even(length);
    if (bytes && !fits(message, bytes))
        return AUD_ERR_MSGSIZE;
    if (length) {
        if (data)
            memcpy(message->body + at, data, length);
        else
            memset(message->body + at, 0, length);
        grow(message, bytes);
    }
    if (offset)
        *offset = static_cast<uint16_t>(at);
    return AUD_SUCCESS;
}

// The returned offset is that of the value itself, after any padding. With 6 bytes in use the
// value goes to offset 8 and the body grows to 12.
aud_error_t dgcp2_heap_write_uint32(dgcp2_message_t *message, uint32_t value, uint16_t *offset)
{
    if (!message || !offset)
        return AUD_ERR_INVALIDPARAMETER;
    const uint32_t at = used_length(message);
    const uint32_t pad = pad_to_4(at);
    if (!fits(message, pad + 4))
        return AUD_ERR_MSGSIZE;
    aud_put_u32_be(message->body + at + pad, value);
    grow(message, pad + 4);
    *offset = static_cast<uint16_t>(at + pad);
    return AUD_SUCCESS;
}

aud_error_t dgcp2_heap_write_str(dgcp2_message_t *message, const char *text, uint16_t *offset)
{
    if (!message || !text || !offset)
        return AUD_ERR_INVALIDPARAMETER;
    const size_t length = strlen(text);
    // Bounding the length first keeps the narrowing to 32 bits below from losing anything.
    if (length >= DGCP2_PACKET_SIZE)
        return AUD_ERR_MSGSIZE;
    const uint32_t at = used_length(message);
    // The terminator is stored too and counts before rounding: "abc" takes 4 bytes, "abcd" takes 6
    // and an empty string 2.
    const uint32_t bytes = even(static_cast<uint32_t>(length) + 1);
    if (!fits(message, bytes))
        return AUD_ERR_MSGSIZE;
    memcpy(message->body + at, text, length + 1);
    grow(message, bytes);
    *offset = static_cast<uint16_t>(at);
    return AUD_SUCCESS;
}

// Stores each wchar_t as one 32-bit big-endian unit, whatever the platform's wchar_t width. Units
// aren't combined or converted.
aud_error_t dgcp2_heap_write_wcs32(dgcp2_message_t *message, const wchar_t *text, uint16_t *offset)
{
    if (!message || !text || !offset)
        return AUD_ERR_INVALIDPARAMETER;
    const size_t length = wcslen(text);
    if (length >= DGCP2_PACKET_SIZE)
        return AUD_ERR_MSGSIZE;
    const uint32_t at = used_length(message);
    const uint32_t pad = pad_to_4(at);
    // For "ab" at offset 2 this is 2 bytes of padding and three units, terminator included: 14
    // bytes, with the text starting at offset 4.
    const uint32_t bytes = pad + 4u * (static_cast<uint32_t>(length) + 1);
    if (!fits(message, bytes))
        return AUD_ERR_MSGSIZE;
    uint8_t *p = message->body + at + pad;
    // Runs up to and including length, so the terminator is written by the same loop.
    for (size_t i = 0; i <= length; ++i)
        aud_put_u32_be(p + 4 * i, static_cast<uint32_t>(text[i]));
    grow(message, bytes);
    *offset = static_cast<uint16_t>(at + pad);
    return AUD_SUCCESS;
}

// Reserves an array for the caller to fill through the handle. The elements hold whatever the
// buffer held before, so set each one before sending.
aud_error_t dgcp2_heap_alloc_array16(dgcp2_message_t *message, uint16_t count, dgcp2_heap_array_t *handle)
{
    if (!message || !handle)
        return AUD_ERR_INVALIDPARAMETER;
    return write_array(message, count, false, handle);
}

// The 32-bit form of the same reservation; its elements are set with dgcp2_heap_array_set32.
aud_error_t dgcp2_heap_alloc_array32(dgcp2_message_t *message, uint16_t count, dgcp2_heap_array_t *handle)
{
    if (!message || !handle)
        return AUD_ERR_INVALIDPARAMETER;
    return write_array(message, count, true, handle);
}

aud_error_t dgcp2_heap_write_array16(dgcp2_message_t *message, uint16_t count, const uint16_t *values,
                                     uint16_t *offset)
{
    if (!message)
        return AUD_ERR_INVALIDPARAMETER;
    dgcp2_heap_array_t handle;
    const aud_error_t result = write_array(message, count, false, &handle);
    if (result != AUD_SUCCESS)
        return result;
    // A null values pointer gives an array of zeroes, unlike the alloc functions, which leave the
    // elements unset.
    for (uint16_t i = 0; i < count; ++i)
        dgcp2_heap_array_set16(&handle, i, values ? values[i] : 0);
    if (offset)
        *offset = handle.offset;
    return AUD_SUCCESS;
}

aud_error_t dgcp2_heap_write_array32(dgcp2_message_t *message, uint16_t count, const uint32_t *values,
                                     uint16_t *offset)
{
    if (!message)
        return AUD_ERR_INVALIDPARAMETER;
    dgcp2_heap_array_t handle;
    const aud_error_t result = write_array(message, count, true, &handle);
    if (result != AUD_SUCCESS)
        return result;
    for (uint16_t i = 0; i < count; ++i)
        dgcp2_heap_array_set32(&handle, i, values ? values[i] : 0);
    if (offset)
        *offset = handle.offset;
    return AUD_SUCCESS;
}

aud_error_t dgcp2_heap_write_sockaddr(dgcp2_message_t *message, const aud_sockaddr_t *address, uint16_t *offset)
{
    if (!message || !address)
        return AUD_ERR_INVALIDPARAMETER;
    const uint32_t at = used_length(message);
    // An unspecified address is stored as the family word alone, 2 bytes without padding, so its
    // offset may be one that is not a multiple of 4.
    if (address->sa.family == AUD_AF_UNSPEC) {
        if (!fits(message, 2))
            return AUD_ERR_MSGSIZE;
        aud_put_u16_be(message->body + at, AUD_AF_UNSPEC);
        grow(message, 2);
        if (offset)
            *offset = static_cast<uint16_t>(at);
        return AUD_SUCCESS;
    }
    if (address->sa.family != AUD_AF_INET)
        return AUD_ERR_NOTSUPPORTED;
    // An IPv4 address takes 8 bytes from a multiple of 4: family, port, then the four octets.
    const uint32_t pad = pad_to_4(at);
    if (!fits(message, pad + 8))
        return AUD_ERR_MSGSIZE;
    uint8_t *p = message->body + at + pad;
    aud_put_u16_be(p, AUD_AF_INET);
    aud_put_u16_be(p + 2, aud_sockaddr_port(address));
    // The stored address is in network order; the wire holds its octets last first.
    uint8_t octets[4];
    memcpy(octets, &address->in.addr, sizeof octets);
    for (int i = 0; i < 4; ++i)
        p[4 + i] = octets[3 - i];
    grow(message, pad + 8);
    if (offset)
        *offset = static_cast<uint16_t>(at + pad);
    return AUD_SUCCESS;
}

// ---- readers ----

aud_error_t dgcp2_heap_read_sized_raw(const dgcp2_message_t *message, uint16_t offset, uint16_t *length, void *data)
{
    // On entry *length is the room at data; on success it becomes the stored length, even if less
    // was copied. With room for 4 and 10 bytes stored, 4 are copied and 10 is reported, so a
    // larger result means truncation. Null data just asks for the length.
    if (!length)
        return AUD_ERR_INVALIDPARAMETER;
    const aud_error_t start = check_start(message, offset, 2);
    if (start != AUD_SUCCESS)
        return start;
    if (!inside(message, offset, 2))
        return AUD_ERR_INVALIDPARAMETER;
    const uint16_t stored = aud_get_u16_be(message->body + offset);
    if (!inside(message, offset + 2u, stored))
        return AUD_ERR_INVALIDDATA;
    if (data)
        memcpy(data, message->body + offset + 2, stored < *length ? stored : *length);
    *length = stored;
    return AUD_SUCCESS;
}

aud_error_t dgcp2_heap_read_fixed_raw(const dgcp2_message_t *message, uint16_t offset, uint16_t length, void *data)
{
    const aud_error_t start = check_start(message, offset, 2);
    if (start != AUD_SUCCESS)
        return start;
    // Unlike the writer, the reader refuses a length of 0. As the length is the caller's and not
    // the message's, an overrun counts as a bad parameter rather than bad data.
    if (length == 0 || !inside(message, offset, length))
        return AUD_ERR_INVALIDPARAMETER;
    if (data)
        memcpy(data, message->body + offset, length);
    return AUD_SUCCESS;
}

aud_error_t dgcp2_heap_read_uint32(const dgcp2_message_t *message, uint16_t offset, uint32_t *value)
{
    if (!value)
        return AUD_ERR_INVALIDPARAMETER;
    // Requires a multiple of 4, which is what dgcp2_heap_write_uint32 returns.
    const aud_error_t start = check_start(message, offset, 4);
    if (start != AUD_SUCCESS)
        return start;
    if (!inside(message, offset, 4))
        return AUD_ERR_INVALIDDATA;
    *value = aud_get_u32_be(message->body + offset);
    return AUD_SUCCESS;
}

// Returns the text in place, without a copy, so the pointer lasts only as long as the message body
// and its contents do.
const char *dgcp2_heap_get_str(const dgcp2_message_t *message, uint16_t offset)
{
    if (check_start(message, offset, 2) != AUD_SUCCESS)
        return nullptr;
    const char *text = reinterpret_cast<const char *>(message->body + offset);
    // The search stops at the end of the used body. Finding a terminator there is what allows
    // callers to use strlen on the result.
    if (!memchr(text, 0, used_length(message) - offset))
        return nullptr;
    return text;
}

aud_error_t dgcp2_heap_read_str(const dgcp2_message_t *message, uint16_t offset, char *text, size_t *size)
{
    if (!size)
        return AUD_ERR_INVALIDPARAMETER;
    // Checked here as well as in dgcp2_heap_get_str, whose null result doesn't tell a bad offset
    // from a missing terminator.
    const aud_error_t start = check_start(message, offset, 2);
    if (start != AUD_SUCCESS)
        return start;
    const char *stored = dgcp2_heap_get_str(message, offset);
    if (!stored)
        return AUD_ERR_INVALIDDATA;
    const size_t length = strlen(stored);
    // A size of 0 skips the copy, so *size - 1 cannot wrap. With room for 4, "hello" is copied as
    // "hel" plus a terminator, and *size becomes 5, the full length without the terminator.
    if (text && *size) {
        const size_t copied = length < *size - 1 ? length : *size - 1;
        memcpy(text, stored, copied);
        text[copied] = 0;
    }
    *size = length;
    return AUD_SUCCESS;
}

aud_error_t dgcp2_heap_read_wcs32(const dgcp2_message_t *message, uint16_t offset, wchar_t *text, size_t *count)
{
    if (!text || !count || *count < 1)
        return AUD_ERR_INVALIDPARAMETER;
    const aud_error_t start = check_start(message, offset, 2);
    if (start != AUD_SUCCESS)
        return start;
    // The terminator must lie inside the used body, even when the copy stops earlier.
    uint32_t length = 0;
    // Ends at a zero unit or at the first unit not wholly inside the used body, so unterminated
    // text is refused before anything is copied.
    for (;; ++length) {
        const uint32_t at = offset + 4u * length;
        if (!inside(message, at, 4))
            return AUD_ERR_INVALIDDATA;
        if (aud_get_u32_be(message->body + at) == 0)
            break;
    }
    // One place is kept for the terminator. Unlike dgcp2_heap_read_str, the count reported is what
    // was copied, not the stored length, so truncation doesn't show in it.
    const size_t copied = length < *count - 1 ? length : *count - 1;
    for (size_t i = 0; i < copied; ++i)
        text[i] = static_cast<wchar_t>(aud_get_u32_be(message->body + offset + 4 * i));
    text[copied] = 0;
    *count = copied;
    return AUD_SUCCESS;
}

// Fills the view with a pointer into the body, not a copy. The elements there are still
// big-endian, so read them with dgcp2_heap_array_view_get16.
aud_error_t dgcp2_heap_get_array16(const dgcp2_message_t *message, uint16_t offset, dgcp2_heap_array_view_t *view)
{
    if (!view)
        return AUD_ERR_INVALIDPARAMETER;
    uint16_t count = 0;
    uint32_t first = 0;
    const aud_error_t result = array_at(message, offset, false, &count, &first);
    if (result != AUD_SUCCESS)
        return result;
    view->num_words16 = count;
    view->num_elements32 = 0;
    view->elements = message->body + first;
    return AUD_SUCCESS;
}

aud_error_t dgcp2_heap_get_array32(const dgcp2_message_t *message, uint16_t offset, dgcp2_heap_array_view_t *view)
{
    if (!view)
        return AUD_ERR_INVALIDPARAMETER;
    uint16_t count = 0;
    uint32_t first = 0;
    const aud_error_t result = array_at(message, offset, true, &count, &first);
    if (result != AUD_SUCCESS)
        return result;
    // The doubled count fits 16 bits, because array_at has already found all 4-byte elements
    // inside a body whose length is itself a 16-bit value.
    view->num_words16 = static_cast<uint16_t>(2u * count);
    view->num_elements32 = count;
    view->elements = message->body + first;
    return AUD_SUCCESS;
}

// Reopens an array already in the message so that its elements can be overwritten in place.
// Neither the count word nor the message size changes.
aud_error_t dgcp2_heap_update_array16(dgcp2_message_t *message, uint16_t offset, dgcp2_heap_array_t *handle)
{
    if (!handle)
        return AUD_ERR_INVALIDPARAMETER;
    uint16_t count = 0;
    uint32_t first = 0;
    const aud_error_t result = array_at(message, offset, false, &count, &first);
    if (result != AUD_SUCCESS)
        return result;
    handle->offset = offset;
    handle->num_words16 = count;
    handle->num_elements32 = 0;
    handle->elements = message->body + first;
    return AUD_SUCCESS;
}

aud_error_t dgcp2_heap_read_array16(const dgcp2_message_t *message, uint16_t offset, uint16_t *count,
                                    uint16_t *values)
{
    if (!count)
        return AUD_ERR_INVALIDPARAMETER;
    dgcp2_heap_array_view_t view;
    const aud_error_t result = dgcp2_heap_get_array16(message, offset, &view);
    if (result != AUD_SUCCESS)
        return result;
    if (values) {
        // On entry *count is the room in values, on return the stored number. With room for 3 and
        // 5 stored, 3 are copied and 5 is reported.
        const uint16_t copied = view.num_words16 < *count ? view.num_words16 : *count;
        for (uint16_t i = 0; i < copied; ++i)
            values[i] = dgcp2_heap_array_view_get16(&view, i);
    }
    *count = view.num_words16;
    return AUD_SUCCESS;
}

aud_error_t dgcp2_heap_read_array32(const dgcp2_message_t *message, uint16_t offset, uint16_t *count,
                                    uint32_t *values)
{
    if (!count)
        return AUD_ERR_INVALIDPARAMETER;
    dgcp2_heap_array_view_t view;
    const aud_error_t result = dgcp2_heap_get_array32(message, offset, &view);
    if (result != AUD_SUCCESS)
        return result;
    // As in the 16-bit reader, null values ask only for the number of elements.
    if (values) {
        const uint16_t copied = view.num_elements32 < *count ? view.num_elements32 : *count;
        for (uint16_t i = 0; i < copied; ++i)
            values[i] = dgcp2_heap_array_view_get32(&view, i);
    }
    *count = view.num_elements32;
    return AUD_SUCCESS;
}

aud_error_t dgcp2_heap_read_sockaddr(const dgcp2_message_t *message, uint16_t offset, aud_sockaddr_t *address)
{
    // Alignment isn't checked here, as an unspecified address can start at any even offset.
    if (!message || !message->body || !address || offset >= used_length(message))
        return AUD_ERR_INVALIDPARAMETER;
    if (!inside(message, offset, 2))
        return AUD_ERR_INVALIDDATA;
    const uint8_t *p = message->body + offset;
    const uint16_t family = aud_get_u16_be(p);
    if (family == AUD_AF_UNSPEC) {
        aud_sockaddr_init_null(address);
        return AUD_SUCCESS;
    }
    // The family word has to be read first, since it decides whether 2 or 8 bytes must be present.
    if (family != AUD_AF_INET || !inside(message, offset, 8))
        return AUD_ERR_INVALIDDATA;
    uint8_t octets[4];
    // Undoes the writer's reversal: wire bytes 7, 6, 5, 4 become octets 0 to 3, which restores
    // network order in memory on any host.
    for (int i = 0; i < 4; ++i)
        octets[i] = p[7 - i];
    uint32_t ipv4;
    memcpy(&ipv4, octets, sizeof ipv4);
    aud_sockaddr_init_inet(address, ipv4, aud_get_u16_be(p + 2));
    return AUD_SUCCESS;
}

// ---- elements ----

uint16_t dgcp2_heap_array_view_get16(const dgcp2_heap_array_view_t *view, uint16_t index)
{
    // The index isn't compared with the count, so the caller must keep it below num_words16.
    // Element 3 starts at byte 6.
    return aud_get_u16_be(view->elements + 2u * index);
}

uint32_t dgcp2_heap_array_view_get32(const dgcp2_heap_array_view_t *view, uint16_t index)
{
    // The index must be below num_elements32; element 3 starts at byte 12.
    return aud_get_u32_be(view->elements + 4u * index);
}

void dgcp2_heap_array_set16(dgcp2_heap_array_t *handle, uint16_t index, uint16_t value)
{
    // Changes the message itself, as the handle points into its body. The index must be below the
    // count the array was created with.
    aud_put_u16_be(handle->elements + 2u * index, value);
}

void dgcp2_heap_array_set32(dgcp2_heap_array_t *handle, uint16_t index, uint32_t value)
{
    aud_put_u32_be(handle->elements + 4u * index, value);
}
