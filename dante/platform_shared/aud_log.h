#pragma once
// The levelled log every module of the Dante library reports through. A line
// reaches each sink whose threshold admits its level; a new log has every
// threshold at None and stays silent.

#include "aud_interface.h"
#include "aud_sockaddr.h"
#include "aud_types.h"

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>

typedef unsigned int aud_loglevel_t;
enum
{
    AUD_LOGLEVEL_NONE = 0,
    AUD_LOGLEVEL_CRITICAL = 1,
    AUD_LOGLEVEL_ERROR = 2,
    AUD_LOGLEVEL_WARNING = 3,
    AUD_LOGLEVEL_NOTICE = 4,
    AUD_LOGLEVEL_INFO = 5,
    AUD_LOGLEVEL_DEBUG = 6,
    AUD_LOGLEVEL_VERBOSE = 7,
    AUD_NUM_LOGLEVELS = 8
};

// Level names by level: "None" to "Verbose".
extern const char *const AUD_LOGLEVEL_STRINGS[AUD_NUM_LOGLEVELS];

// Sinks by index; the index selects the threshold and the timestamp bit 1 << index.
enum
{
    AUD_LOG_SINK_NETWORK = 0,
    AUD_LOG_SINK_STDOUT = 1,
    AUD_LOG_SINK_STDERR = 2,
    AUD_LOG_SINK_STREAM = 3,
    AUD_LOG_SINK_SYSLOG = 4,
    AUD_LOG_SINK_CUSTOM = 5,
    AUD_NUM_LOG_SINKS = 6
};

#define AUD_NUM_LOG_ENDPOINTS 2
#define AUD_LOG_DEFAULT_BUFSIZE 16384
// Bytes of one network log datagram.
#define AUD_LOG_NETWORK_DATAGRAM_SIZE 1458
// "Jan 31 23:59:59" and its terminator.
#define AUD_LOG_TIMESTAMP_SIZE 16

typedef struct aud_log aud_log_t;

typedef void (*aud_log_custom_fn)(aud_log_t *log, const char *timestamp, aud_loglevel_t level,
                                  const char *text, size_t length);

typedef struct aud_log_endpoint
{
    aud_sockaddr_t destination;
    aud_interface_t multicast_interface;
    aud_socket_t socket; // -1 when closed
} aud_log_endpoint_t;

struct aud_log
{
    char name[128];
    aud_loglevel_t max_threshold; // the largest of the thresholds, tested first
    aud_loglevel_t thresholds[AUD_NUM_LOG_SINKS];
    uint32_t timestamp_mask;
    FILE *stream;
    aud_log_endpoint_t endpoints[AUD_NUM_LOG_ENDPOINTS];
    aud_log_custom_fn custom_fn;
    void *custom_context;
    char *buf;
    size_t bufsize;
    aud_bool_t buf_external;
};

aud_log_t *aud_log_new(void);
void aud_log_delete(aud_log_t *log);
void aud_log_set_name(aud_log_t *log, const char *name);
const char *aud_log_get_name(const aud_log_t *log);
// 5 while an external buffer is in use, 6 when a larger buffer cannot be had.
aud_error_t aud_log_set_bufsize(aud_log_t *log, size_t size);
void aud_log_set_external_buf(aud_log_t *log, char *buffer, size_t size);

aud_loglevel_t aud_log_threshold(const aud_log_t *log, unsigned int sink);
void aud_log_set_threshold(aud_log_t *log, unsigned int sink, aud_loglevel_t level);
void aud_log_set_all_thresholds(aud_log_t *log, aud_loglevel_t level);
void aud_log_set_timestamping(aud_log_t *log, unsigned int sink, aud_bool_t on);
void aud_log_set_all_timestamping(aud_log_t *log, aud_bool_t on);
void aud_log_set_stream(aud_log_t *log, FILE *stream);
FILE *aud_log_stream(const aud_log_t *log);
void aud_log_set_custom_fn(aud_log_t *log, aud_log_custom_fn fn);
void aud_log_set_custom_context(aud_log_t *log, void *context);
void *aud_log_get_custom_context(const aud_log_t *log);

void aud_log_set_sockaddr_by_endpoint(aud_log_t *log, const aud_sockaddr_t *address, unsigned int endpoint);
void aud_log_set_sockaddr(aud_log_t *log, const aud_sockaddr_t *address);
void aud_log_set_multicast_interface_by_endpoint(aud_log_t *log, const aud_interface_t *iface,
                                                 unsigned int endpoint);
void aud_log_set_multicast_interface(aud_log_t *log, const aud_interface_t *iface);
const aud_sockaddr_t *aud_log_sockaddr_by_endpoint(const aud_log_t *log, unsigned int endpoint);
const aud_sockaddr_t *aud_log_sockaddr(const aud_log_t *log);

void aud_log(aud_log_t *log, aud_loglevel_t level, const char *format, ...)
    __attribute__((format(printf, 3, 4)));
void aud_vlog(aud_log_t *log, aud_loglevel_t level, const char *format, va_list args)
    __attribute__((format(printf, 3, 0)));
void aud_log_timestamp(aud_log_t *log, aud_loglevel_t level, const aud_utime_t *time, const char *format, ...)
    __attribute__((format(printf, 4, 5)));
void aud_vlog_timestamp(aud_log_t *log, aud_loglevel_t level, const aud_utime_t *time, const char *format,
                        va_list args) __attribute__((format(printf, 4, 0)));
void aud_log_str(aud_log_t *log, aud_loglevel_t level, const char *text);
void aud_log_str_timestamp(aud_log_t *log, aud_loglevel_t level, const aud_utime_t *time, const char *text);
// The system-log sink.
void aud_log_to_system(aud_log_t *log, const char *timestamp, aud_loglevel_t level, const char *text,
                       size_t length);

const char *aud_loglevel_to_string(aud_loglevel_t level);
// A number 0-7 or a level name in any case; 8 for anything else.
aud_loglevel_t aud_loglevel_from_string(const char *text);
