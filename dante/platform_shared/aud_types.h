#pragma once
// Basic types, flag and byte-order helpers and the invariant check shared by
// every module of the Dante library.

#include <cstddef>
#include <cstdint>

typedef int aud_bool_t;
enum { AUD_FALSE = 0, AUD_TRUE = 1 };

// Flag words: test, set and clear bits of an unsigned field.
#define AUD_FLAG_ISSET(flags, flag) (((flags) & (flag)) != 0)
#define AUD_FLAG_SET(flags, flag) ((flags) |= (flag))
#define AUD_FLAG_CLR(flags, flag) ((flags) &= ~(flag))

// Number of elements of a fixed array.
#define AUD_NUM_ELEMENTS(array) (sizeof(array) / sizeof((array)[0]))

// A broken internal invariant is a programming error: the process stops with
// the file, the line and the condition, whatever the build type.
[[noreturn]] void aud_assert_fail(const char *file, int line, const char *condition);
#define AUD_ASSERT(condition) \
    ((condition) ? static_cast<void>(0) : aud_assert_fail(__FILE__, __LINE__, #condition))

// Wall-clock time or a duration; the layout of the system's timeval, so it can be
// handed to select and socket time-outs directly. Normalised: usec < 1,000,000.
typedef struct aud_utime
{
    int64_t tv_sec;
    int32_t tv_usec;
} aud_utime_t;

// Time with nanosecond resolution.
typedef struct aud_ntime
{
    int32_t tv_sec;
    int32_t tv_nsec;
} aud_ntime_t;

// A count of 1/1024 s; wraps after 2^22 seconds (about 48.5 days).
typedef uint32_t aud_tick_t;
#define AUD_TICKS_PER_SECOND 1024u

struct aud_list;

// Node of an intrusive doubly linked list, held inside the record it belongs to.
// A node in no list has list, next and prev all null.
typedef struct aud_list_node
{
    void *owner; // the containing record; set by its creator, never touched by the list
    struct aud_list *list;
    struct aud_list_node *next;
    struct aud_list_node *prev;
} aud_list_node_t;

typedef struct aud_list
{
    uint32_t count;
    aud_list_node_t *head;
    aud_list_node_t *tail;
} aud_list_t;

// A socket descriptor; -1 means none.
typedef int aud_socket_t;
#define AUD_SOCKET_INVALID (-1)

// Big-endian field access on raw bytes; the caller has checked the room.
static inline uint16_t aud_get_u16_be(const uint8_t *p)
{
    return static_cast<uint16_t>((p[0] << 8) | p[1]);
}

static inline uint32_t aud_get_u32_be(const uint8_t *p)
{
    return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16)
        | (static_cast<uint32_t>(p[2]) << 8) | static_cast<uint32_t>(p[3]);
}

static inline uint64_t aud_get_u64_be(const uint8_t *p)
{
    return (static_cast<uint64_t>(aud_get_u32_be(p)) << 32) | aud_get_u32_be(p + 4);
}

static inline void aud_put_u16_be(uint8_t *p, uint16_t value)
{
    p[0] = static_cast<uint8_t>(value >> 8);
    p[1] = static_cast<uint8_t>(value);
}

static inline void aud_put_u32_be(uint8_t *p, uint32_t value)
{
    p[0] = static_cast<uint8_t>(value >> 24);
    p[1] = static_cast<uint8_t>(value >> 16);
    p[2] = static_cast<uint8_t>(value >> 8);
    p[3] = static_cast<uint8_t>(value);
}

static inline void aud_put_u64_be(uint8_t *p, uint64_t value)
{
    aud_put_u32_be(p, static_cast<uint32_t>(value >> 32));
    aud_put_u32_be(p + 4, static_cast<uint32_t>(value));
}

// Host-order to network-order (big-endian) and back, for values held in records.
static inline uint16_t aud_swap_be16(uint16_t value)
{
    uint8_t bytes[2];
    aud_put_u16_be(bytes, value);
    uint16_t out;
    __builtin_memcpy(&out, bytes, sizeof out);
    return out;
}

static inline uint32_t aud_swap_be32(uint32_t value)
{
    uint8_t bytes[4];
    aud_put_u32_be(bytes, value);
    uint32_t out;
    __builtin_memcpy(&out, bytes, sizeof out);
    return out;
}

static inline uint64_t aud_swap_be64(uint64_t value)
{
    uint8_t bytes[8];
    aud_put_u64_be(bytes, value);
    uint64_t out;
    __builtin_memcpy(&out, bytes, sizeof out);
    return out;
}
