#pragma once
// The tool layer's process-wide log and the segmented datagram send. A message
// has a level (1 Debug to 7 Fatal error) and goes to each enabled output whose
// filter admits it. The settings are plain process-wide values meant to be set
// before logging starts; as initialised, Warning and above go to standard
// error with a time stamp and lower levels are not even formatted.

#include "dante/platform_shared/aud_error.h"
#include "dante/platform_shared/aud_sockaddr.h"
#include "dante/platform_shared/aud_types.h"

#include <cstdarg>
#include <cstddef>
#include <cstdio>

enum
{
    DT_LOG_NOERROR = 0,
    DT_LOG_DEBUG = 1,
    DT_LOG_INFO = 2,
    DT_LOG_NOTICE = 3,
    DT_LOG_WARNING = 4,
    DT_LOG_ERROR = 5,
    DT_LOG_CRITICAL = 6,
    DT_LOG_FATAL = 7,
    DT_LOG_UNDEFINED = 8
};

// Output mask bits.
enum
{
    DT_LOG_TO_STDOUT = 0x01,
    DT_LOG_TO_STDERR = 0x02,
    DT_LOG_TO_SYSLOG = 0x04,
    DT_LOG_TO_SOCKET = 0x10,
    DT_LOG_TO_STREAM = 0x20
};

// Level texts and system-log priorities by level; levels above 8 use row 8.
extern const char *const k_log_txt[DT_LOG_UNDEFINED + 1];
extern const int k_log_syslog[DT_LOG_UNDEFINED + 1];

#define DT_LOG_SEGMENT_SIZE 1458

void dt_log(unsigned int level, const char *format, ...) __attribute__((format(printf, 2, 3)));
void dt_vlog(unsigned int level, const char *format, va_list args) __attribute__((format(printf, 2, 0)));
void dt_log_str(unsigned int level, const char *text);
struct dt_stringbuf;
void dt_log_strbuf(unsigned int level, struct dt_stringbuf *buf);

// Sets the output mask; the network bit opens the UDP log socket, clearing it
// closes the socket.
void dt_logto(unsigned int mask);
unsigned int dt_logto_get(void);
unsigned int dt_log_threshold(void);
void dt_log_set_stream_threshold(unsigned int threshold);
unsigned int dt_log_get_stream_threshold(void);
void dt_log_set_stream(FILE *stream);
FILE *dt_log_get_stream(void);
FILE *dt_log_get_stream_active(void);
void dt_log_set_socket_threshold(unsigned int threshold);
void dt_log_set_socket_addr(const aud_sockaddr_t *address);
void dt_log_set_socket_interface(const char *name);
void dt_log_set_tempbuf(size_t size, char *buffer);
const char *dt_loglevel_to_str(unsigned int level);

// Sends data as consecutive datagrams of at most segment bytes; length returns
// the bytes sent. The first failure ends it and is returned.
aud_error_t dt_sendto_segments(aud_socket_t socket, const void *data, size_t *length, const aud_sockaddr_t *to,
                               size_t segment);
