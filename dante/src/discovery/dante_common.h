#pragma once
// The small value types every Dante module shares: device, channel and label
// names; channel subscriptions (channel@device); 64-bit identifiers in their
// DNS-SD text forms; device and process-instance identifiers; versions; the
// socket set a caller-driven client hands to its caller's select; and the texts
// of receive-subscription and client states. Plain functions over storage the
// caller owns; nothing allocates, logs or keeps state.

#include "dante/platform_shared/aud_error.h"

#include <cstddef>
#include <cstdint>
#include <sys/select.h>

#define DANTE_NAME_LENGTH 32
#define DANTE_ADVERTISED_NAME_LENGTH 40
// Each output of drm_split_subscription: 32 characters and a terminator.
#define DANTE_SUBSCRIPTION_PART_LENGTH 33

// A device, channel or label name: at most 31 characters; compared without regard to case.
typedef char dante_name_t[DANTE_NAME_LENGTH];
typedef char dante_advertised_name_t[DANTE_ADVERTISED_NAME_LENGTH];

#define DANTE_DEVICE_ID_LENGTH 8
#define DANTE_ID64_LENGTH 8
#define DANTE_DEVICE_ID_STR_LENGTH 17
#define DANTE_INSTANCE_ID_STR_LENGTH 23
#define DANTE_ID64_DNSSD_BUF_LENGTH 18

typedef struct dante_device_id
{
    uint8_t data[DANTE_DEVICE_ID_LENGTH];
} dante_device_id_t;

// A process on a device; copied and compared as its 10 bytes.
typedef struct dante_instance_id
{
    dante_device_id_t device_id;
    uint16_t process_id;
} dante_instance_id_t;

// A manufacturer or model identifier; trailing zero bytes are not significant.
typedef struct dante_id64
{
    uint8_t data[DANTE_ID64_LENGTH];
} dante_id64_t;

typedef struct dante_version
{
    uint8_t major;
    uint8_t minor;
    uint16_t build;
} dante_version_t;

// The sockets a client wants watched: highest descriptor + 1 (select's first
// argument; 0 when empty), the read set and the write set. Callers zero it first.
typedef struct dante_sockets
{
    int n;
    fd_set read_fds;
    fd_set write_fds;
} dante_sockets_t;

typedef uint8_t dante_rxstatus_t;

typedef enum dante_client_state
{
    DANTE_CLIENT_STATE_NONE = 0,
    DANTE_CLIENT_STATE_DISCONNECTED = 1,
    DANTE_CLIENT_STATE_RESOLVING = 2,
    DANTE_CLIENT_STATE_CONNECTING = 3,
    DANTE_CLIENT_STATE_CONNECTED = 4,
    DANTE_CLIENT_STATE_DISCONNECTING = 5,
    DANTE_CLIENT_STATE_ERROR = 6
} dante_client_state_t;

// Options of dante_name_copy_with_options.
enum
{
    DANTE_NAME_COPY_ACCEPT_ANY = 0x1,
    DANTE_NAME_COPY_CLEAR_ON_FAILURE = 0x2,
    DANTE_NAME_COPY_TRUNCATE = 0x4,
    DANTE_NAME_COPY_ADVERTISED = 0x8
};

// Flags of dante_id64_from_dnssd_text_prefix.
enum
{
    DANTE_ID64_PREFIX_MAY_END_EARLY = 0x1,
    DANTE_ID64_PREFIX_ALLOW_LONGER = 0x2
};

int dante_name_is_valid_device_name(const char *name);
int dante_name_is_valid_channel_or_label_name(const char *name);
int dante_name_equals(const char *a, const char *b);
// 0, 3 without a destination, 4 for '.', '=' or '@' (destination emptied), 8 when
// cut to 31 characters.
aud_error_t dante_name_copy(dante_name_t destination, const char *source);
// 0, or 8 when cut to 39 characters.
aud_error_t dante_advertised_name_copy(dante_advertised_name_t destination, const char *source);
// destination holds 32 bytes, or 40 with DANTE_NAME_COPY_ADVERTISED.
aud_error_t dante_name_copy_with_options(char *destination, const char *source, unsigned int options);
// Splits channel@device[.rest] into outputs of 33 bytes; the position after the
// device part, or null for a malformed text.
const char *drm_split_subscription(const char *subscription, char *channel, char *device);

char *dante_device_id_to_string(const dante_device_id_t *id, char *buffer);
char *dante_instance_id_to_string(const dante_instance_id_t *id, char *buffer);
char *dante_id64_to_dnssd_text(const dante_id64_t *id, char *buffer);
char *dante_id64_to_dnssd_hex(const dante_id64_t *id, char *buffer);
int dante_id64_from_dnssd_text(dante_id64_t *id, const char *text);
int dante_id64_from_dnssd_text_prefix(dante_id64_t *id, const char *text, size_t length, unsigned int flags);
// Significant bytes: up to and including the last non-zero byte.
size_t dante_id64_significant_length(const dante_id64_t *id);
int dante_version_parse_checked(const char *text, dante_version_t *version);

// Adds a descriptor to the read set; 3 for one select cannot watch.
aud_error_t dante_sockets_add_read(dante_sockets_t *sockets, int descriptor);
// which 0: read set, 1: write set. count: room on entry, set descriptors on return.
void dante_sockets_list_sockets(const dante_sockets_t *sockets, unsigned int which, size_t *count, int *descriptors);

const char *dante_rxstatus_to_string(dante_rxstatus_t status);
const char *dante_client_state_to_string(dante_client_state_t state);
