#pragma once
// The computer's network interfaces: listing into fixed records, lookups by
// name, index, hardware address or identifier, the IPv4 addresses of one
// interface, adding and removing addresses, and display names.

#include "aud_error.h"
#include "aud_sockaddr.h"
#include "aud_types.h"

#include <cstddef>
#include <cstdint>

struct aud_env;

enum
{
    AUD_INTERFACE_TYPE_UNCLASSIFIED = 0,
    AUD_INTERFACE_TYPE_ETHERNET = 1,
    AUD_INTERFACE_TYPE_LOOPBACK = 2,
    AUD_INTERFACE_TYPE_WIRELESS = 3,
    AUD_INTERFACE_TYPE_OTHER = 4
};

#define AUD_INTERFACE_NAME_SIZE 64
#define AUD_ETHERADDR_SIZE 6
// At most this many interfaces are listed.
#define AUD_INTERFACE_LIST_MAX 32

typedef struct aud_interface
{
    char name[AUD_INTERFACE_NAME_SIZE];
    uint32_t index;
    uint32_t kind;
    uint8_t etheraddr[AUD_ETHERADDR_SIZE];
    aud_sockaddr_t address; // first IPv4 address, port 0; unset when none
    aud_sockaddr_t netmask;
    uint32_t link_speed; // Mbit/s, 0 when not determined
    uint32_t up; // up, running and link active
    uint32_t loopback;
    uint32_t multicast;
} aud_interface_t;

// Identifier flags: which of name and index are known.
enum
{
    AUD_INTERFACE_IDENTIFIER_FLAG_NAME = 1,
    AUD_INTERFACE_IDENTIFIER_FLAG_INDEX = 2
};

typedef struct aud_interface_identifier
{
    uint32_t flags;
    char name[AUD_INTERFACE_NAME_SIZE];
    uint32_t index;
} aud_interface_identifier_t;

// Exactly one of name and index (0 for none) is set.
typedef struct aud_interface_idref
{
    const char *name;
    uint32_t index;
} aud_interface_idref_t;

// One IPv4 address of an interface with its mask.
typedef struct aud_interface_address
{
    aud_sockaddr_t address;
    aud_sockaddr_t netmask;
} aud_interface_address_t;

aud_error_t aud_interface_list(aud_interface_t **list, size_t *count);
// Lists up to 32 interfaces; an interface that cannot be classified is left out
// with a warning in the environment's log.
aud_error_t aud_interface_list_with_env(struct aud_env *env, aud_interface_t **list, size_t *count);
void aud_interface_list_free(aud_interface_t *list);

// The count becomes the number of IPv4 addresses of the interface, which may
// exceed the pairs stored.
aud_error_t aud_interface_list_all_addresses(const aud_interface_t *iface, size_t *count,
                                             aud_interface_address_t *pairs);

// Lookups list the interfaces afresh; 11 when none matches.
aud_error_t aud_interface_get(aud_interface_t *out, const aud_interface_identifier_t *identifier);
aud_error_t aud_interface_get_by_idref(aud_interface_t *out, const aud_interface_idref_t *reference);
aud_error_t aud_interface_get_by_index(aud_interface_t *out, uint32_t index);
aud_error_t aud_interface_get_by_name(aud_interface_t *out, const char *name);
aud_error_t aud_interface_get_by_etheraddr(aud_interface_t *out, const uint8_t *etheraddr);
aud_error_t aud_interface_get_loopback(aud_interface_t *out);
aud_bool_t aud_etheraddr_is_zero(const uint8_t *etheraddr);

// Completes each identifier's name from its index, or its index from its name;
// found entries get both flags, the others none. 0 also when some are missing.
aud_error_t aud_interface_get_identifiers(struct aud_env *env, aud_interface_identifier_t *identifiers,
                                          size_t count);

// Adds or removes an IPv4 address through the system's "ip" tool. 3 for a
// missing or invalid name or address.
aud_error_t aud_interface_add_address(const char *name, const aud_interface_address_t *pair);
aud_error_t aud_interface_remove_address(const char *name, const aud_sockaddr_t *address);

// "display name (system name)" when the interface carries an alias, else the
// system name; at most 62 characters in a 64-byte buffer. Always 0.
aud_error_t aud_osx_interface_display_name_from_bsd_name(char *buffer, const char *name);
