#pragma once
// Byte helpers shared by the ConMon format modules; not part of the library's interface.
// Received bytes are read only after the caller has checked that the field lies inside
// what was received.

#include "dante/platform_shared/aud_types.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace conmon_detail {

// Host-order fields, as the IPC messages carry them.
inline uint16_t get_u16(const uint8_t *p)
{
    uint16_t value;
    memcpy(&value, p, sizeof value);
    return value;
}

inline uint32_t get_u32(const uint8_t *p)
{
    uint32_t value;
    memcpy(&value, p, sizeof value);
    return value;
}

inline void put_u16(uint8_t *p, uint16_t value)
{
    memcpy(p, &value, sizeof value);
}

inline void put_u32(uint8_t *p, uint32_t value)
{
    memcpy(p, &value, sizeof value);
}

// True when [offset, offset + size) lies inside length bytes; wide arithmetic so that
// no wire value can wrap the sum.
inline bool fits(uint64_t offset, uint64_t size, uint64_t length)
{
    return offset <= length && size <= length - offset;
}

// Length of a NUL-terminated text inside a field of size bytes, or size when the
// field holds no terminator.
inline size_t field_strlen(const uint8_t *field, size_t size)
{
    const void *nul = memchr(field, 0, size);
    return nul ? static_cast<size_t>(static_cast<const uint8_t *>(nul) - field) : size;
}

// Writes text into a fixed field: at most size - 1 characters, then zeros to the
// field's end, so no earlier content of the buffer travels with the message.
inline void put_text_field(uint8_t *field, size_t size, const char *text)
{
    memset(field, 0, size);
    if (!text)
        return;
    const size_t length = strnlen(text, size - 1);
    memcpy(field, text, length);
}

// Copies a field's text into a target of target_size bytes, cut to fit and terminated.
inline void copy_text_field(char *target, size_t target_size, const uint8_t *field, size_t field_size)
{
    if (!target || target_size == 0)
        return;
    size_t length = field_strlen(field, field_size);
    if (length > target_size - 1)
        length = target_size - 1;
    memcpy(target, field, length);
    memset(target + length, 0, target_size - length);
}

} // namespace conmon_detail
