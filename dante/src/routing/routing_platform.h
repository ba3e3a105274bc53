#pragma once
// Platform facilities that the routing formats use but that the Dante platform layer
// does not offer yet: the tool layer's levelled log (dt_log), the library's socket
// address record (aud_sockaddr_t) and its channel format records (dante_format_t,
// dante_formats_t). Each keeps the platform's layout and meaning under a name of its
// own, so that the platform's version can take its place one for one and no symbol
// or type of the platform is defined twice meanwhile.

#include "dante/platform_shared/aud_types.h"

#include <cstdint>

// ---- Tool log (stands in for dt_log) ------------------------------------------------
// Levels as the tool log's: 1 Debug, 2 Info, 3 Notice, 4 Warning, 5 Error,
// 6 Critical error, 7 Fatal error. As the tool log's settings are never changed,
// only level 4 and above reach standard error; lower levels are not even formatted.
void routing_dt_log(unsigned level, const char *format, ...) __attribute__((format(printf, 2, 3)));

// A test hook that receives every line, whatever its level, in place of standard
// error; null restores the default output.
typedef void (*routing_dt_log_hook_fn)(unsigned level, const char *line);
void routing_dt_log_set_hook(routing_dt_log_hook_fn hook);

// ---- Socket address (stands in for aud_sockaddr_t) ----------------------------------
// 108 bytes in the BSD layout: a length byte (16 for IPv4), a family byte (0 unset,
// 1 local path, 2 IPv4), then for IPv4 the port and the address, both in network order.
enum
{
    ROUTING_SOCKADDR_FAMILY_NONE = 0,
    ROUTING_SOCKADDR_FAMILY_LOCAL = 1,
    ROUTING_SOCKADDR_FAMILY_INET = 2
};

typedef struct routing_sockaddr
{
    uint8_t len;
    uint8_t family;
    uint8_t data[106];
} routing_sockaddr_t;

// Clears the record and makes it IPv4: the address as given (network order), the
// port given in host order and stored in network order.
void routing_sockaddr_init_inet(routing_sockaddr_t *address, uint32_t inaddr_netorder, uint16_t port);
// Marks the record unset (family 0); the other bytes stay as they were.
void routing_sockaddr_init_null(routing_sockaddr_t *address);
// The port of an IPv4 record in host order; 0 for other families.
uint16_t routing_sockaddr_port(const routing_sockaddr_t *address);
// The IPv4 address in network order; 0 for other families.
uint32_t routing_sockaddr_inaddr(const routing_sockaddr_t *address);
// False unless both are given and have a family; then the first length-byte count
// of bytes decide.
aud_bool_t routing_sockaddr_equal(const routing_sockaddr_t *a, const routing_sockaddr_t *b);

// ---- Channel formats (stand in for dante_format_t and dante_formats_t) --------------
typedef struct routing_format
{
    uint32_t samplerate;
    uint16_t encoding;
} routing_format_t;

typedef struct routing_formats
{
    uint32_t samplerate;
    uint16_t native_encoding;
    uint16_t num_non_pcm_encodings;
    uint16_t reserved;
    uint16_t native_pcm;
    uint16_t pcm_map;
    uint16_t non_pcm_encodings[8];
} routing_formats_t;
