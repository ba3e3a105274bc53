#pragma once
// The Dante library's socket address: an IPv4 address with a UDP port, or a
// local (unix-domain) socket path, in one fixed 108-byte record with a length
// byte and a family byte. IPv4 addresses outside the record are 32-bit values in
// network byte order; ports are in host order unless a name says netorder.

#include "aud_error.h"
#include "aud_types.h"

#include <cstddef>
#include <cstdint>

// Families of the record's family byte.
enum
{
    AUD_AF_UNSPEC = 0,
    AUD_AF_UNIX = 1,
    AUD_AF_INET = 2
};

#define AUD_SOCKADDR_SIZE 108
// Room of the path field: 103 characters and a terminator.
#define AUD_SOCKADDR_UNIX_PATH_SIZE 104
#define AUD_SOCKADDR_INET_LEN 16
// "/tmp/sXXXXXX" and its terminator.
#define AUD_UNIQUE_UNIX_PATH_SIZE 13
// Dotted IPv4 text and its terminator.
#define AUD_INET_ADDRSTRLEN 16

typedef union aud_sockaddr
{
    struct
    {
        uint8_t len;
        uint8_t family;
    } sa;
    struct
    {
        uint8_t len;
        uint8_t family;
        uint16_t port; // network order
        uint32_t addr; // network order
        uint8_t zero[8];
    } in;
    struct
    {
        uint8_t len;
        uint8_t family;
        char path[AUD_SOCKADDR_UNIX_PATH_SIZE];
    } un;
    uint8_t raw[AUD_SOCKADDR_SIZE];
} aud_sockaddr_t;

struct sockaddr;

void aud_sockaddr_init_null(aud_sockaddr_t *address);
aud_error_t aud_sockaddr_init_unspec(aud_sockaddr_t *address, int family, uint16_t port);
// 3 for text that does not parse or family 0, 9 for another family.
aud_error_t aud_sockaddr_init(aud_sockaddr_t *address, int family, const char *text, uint16_t port);
aud_error_t aud_sockaddr_init_inet(aud_sockaddr_t *address, uint32_t ipv4, uint16_t port);
aud_error_t aud_sockaddr_init_inaddr(aud_sockaddr_t *address, const uint32_t *ipv4, uint16_t port);
aud_error_t aud_sockaddr_init_loopback(aud_sockaddr_t *address, int family, uint16_t port);
// From the system's own socket address form.
aud_error_t aud_sockaddr_init_struct_sockaddr(aud_sockaddr_t *address, const struct sockaddr *system);
// A local path: absolute as given, relative below the working directory, none
// or empty a fresh unique path. 8 when the path does not fit in 103 characters.
aud_error_t aud_sockaddr_init_unix(aud_sockaddr_t *address, const char *path);
aud_error_t aud_sockaddr_set_unix_path(aud_sockaddr_t *address, const char *path);
// Creates a unique empty file from "/tmp/sXXXXXX"; 35 for a buffer below 13
// bytes, 36 when no file can be made.
aud_error_t aud_get_unique_unix_path(char *buffer, size_t size);
// 19 for a record that is not IPv4.
aud_error_t aud_sockaddr_set_port(aud_sockaddr_t *address, uint16_t port);

const char *aud_sockaddr_unix_path(const aud_sockaddr_t *address);
uint16_t aud_sockaddr_port(const aud_sockaddr_t *address);
uint16_t aud_sockaddr_port_netorder(const aud_sockaddr_t *address);
aud_bool_t aud_sockaddr_is_multicast(const aud_sockaddr_t *address);
aud_bool_t aud_inaddr_is_multicast(uint32_t ipv4);
aud_bool_t aud_sockaddr_is_zero_addr(const aud_sockaddr_t *address);
aud_bool_t aud_sockaddr_is_loopback(const aud_sockaddr_t *address);
aud_bool_t aud_sockaddr_is_local(const aud_sockaddr_t *address);
aud_bool_t aud_sockaddr_equal(const aud_sockaddr_t *first, const aud_sockaddr_t *second);
aud_bool_t aud_sockaddr_addr_equal(const aud_sockaddr_t *first, const aud_sockaddr_t *second);

aud_error_t aud_inet_aton(const char *text, uint32_t *ipv4);
// Null, writing nothing, when size is below 16.
char *aud_inet_ntoa(uint32_t ipv4, char *buffer, size_t size);
char *aud_sockaddr_host_str(const aud_sockaddr_t *address, char *buffer, size_t size);
// As "192.168.0.10:4440 (len=16)"; a local record gives its path.
char *aud_sockaddr_to_string(const aud_sockaddr_t *address, char *buffer, size_t size);
aud_error_t aud_inet_get_host_name(char *buffer, size_t size);
aud_error_t aud_inet_get_host_name_2(char *buffer, size_t *size);

// Resolves host and service for UDP; family 0 takes the first IPv4 answer.
aud_error_t aud_sockaddr_init_dns_datagram(aud_sockaddr_t *address, int family, const char *host,
                                           const char *service);
