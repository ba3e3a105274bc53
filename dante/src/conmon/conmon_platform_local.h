#pragma once
// Stand-ins for the pieces of the Dante platform layer that the ConMon formats need
// and that the platform library does not offer yet: device and instance ids, IPv4
// socket addresses, the levelled log and two text helpers. They keep the platform's
// names and meanings, so the platform's own versions replace this file (and its .cpp)
// without a change to the modules that include it.

#include "dante/platform_shared/aud_error.h"
#include "dante/platform_shared/aud_types.h"

#include <cstdarg>
#include <cstddef>
#include <cstdint>

// The 8-byte id of a Dante device.
typedef struct dante_device_id
{
    uint8_t data[8];
} dante_device_id_t;

// A process on a Dante device: the device id, then the process id in host order.
// Copied and compared as its 10 bytes.
typedef struct dante_instance_id
{
    dante_device_id_t device_id;
    uint16_t process_id;
} dante_instance_id_t;

static_assert(sizeof(dante_instance_id_t) == 10, "instance ids are compared as 10 bytes");

enum
{
    AUD_SOCKADDR_FAMILY_NONE = 0,
    AUD_SOCKADDR_FAMILY_UNIX = 1,
    AUD_SOCKADDR_FAMILY_INET = 2
};

// A socket address with a length byte and a family byte; for IPv4 the port and the
// address are held in network order. Copied whole.
typedef struct aud_sockaddr
{
    uint8_t length;
    uint8_t family;
    uint16_t port;
    uint32_t address;
    uint8_t zero[8];
} aud_sockaddr_t;

// Clears the address, then IPv4 with the address as given (network order) and the
// port given in host order. Returns AUD_SUCCESS (AUD_ERR_INVALIDPARAMETER for null).
aud_error_t aud_sockaddr_init_inet(aud_sockaddr_t *address, uint32_t inet_address, uint16_t port);
// Sets the port (host order) of an IPv4 address; AUD_ERR_AFNOSUPPORT for another family.
aud_error_t aud_sockaddr_set_port(aud_sockaddr_t *address, uint16_t port);
// The port in host order of an IPv4 address; 0 for other families.
uint16_t aud_sockaddr_port(const aud_sockaddr_t *address);

// Log levels, most severe first.
enum
{
    AUD_LOG_CRITICAL = 1,
    AUD_LOG_ERROR = 2,
    AUD_LOG_WARNING = 3,
    AUD_LOG_NOTICE = 4,
    AUD_LOG_INFO = 5,
    AUD_LOG_DEBUG = 6,
    AUD_LOG_VERBOSE = 7
};

typedef struct aud_log aud_log_t;
typedef void (*aud_log_writer_t)(void *context, int level, const char *line);

// A log that hands every line at or below its threshold to the writer.
aud_log_t *aud_log_new_writer(int threshold, aud_log_writer_t writer, void *context);
void aud_log_delete(aud_log_t *log);
// Formats one line and writes it when a log is given and the level does not exceed
// the log's threshold.
void aud_log(aud_log_t *log, int level, const char *format, ...) __attribute__((format(printf, 3, 4)));

// Dotted text of a network-order IPv4 address; null (nothing written) when the
// buffer has 15 bytes or fewer.
char *aud_inet_ntoa(uint32_t address, char *buffer, size_t size);
// Bounded copy that always terminates a target of nonzero size; returns the source length.
size_t aud_strlcpy(char *target, const char *source, size_t size);
