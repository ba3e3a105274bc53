/*
 * Filters, formats and delivers log lines to six kinds of sink. The formatting calls compare the
 * level with max_threshold, print into the log's buffer and pass the result to dispatch; the plain
 * string calls go to dispatch without using the buffer. Dispatch builds at most one timestamp and
 * offers the line to each sink whose own threshold admits it. A failed network send reports itself
 * through dispatch again, using a separate stack buffer. Nothing here locks the log, so threads
 * sharing one must take turns.
 */
#include "aud_log.h"

#include "aud_socket.h"
#include "aud_string.h"
#include "aud_time.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <syslog.h>

// Indexed by level. aud_loglevel_from_string searches the same table, and network lines carry just
// the first letter, so None and Notice both show as N.
const char *const AUD_LOGLEVEL_STRINGS[AUD_NUM_LOGLEVELS] = {
    "None", "Critical", "Error", "Warning", "Notice", "Info", "Debug", "Verbose",
};

namespace {

const char kUndefinedLevel[] = "Undef";

// By level; Verbose deliberately maps to error rather than debug.
const int kSyslogPriority[AUD_NUM_LOGLEVELS] = {
    LOG_ERR, LOG_CRIT, LOG_ERR, LOG_WARNING, LOG_NOTICE, LOG_INFO, LOG_DEBUG, LOG_ERR,
};

// Bits 1, 2 and 3, giving 14: the stdio sinks are stamped, while network, syslog and custom lines
// are not until asked for.
const uint32_t kDefaultTimestampMask = (1u << AUD_LOG_SINK_STDOUT) | (1u << AUD_LOG_SINK_STDERR)
    | (1u << AUD_LOG_SINK_STREAM);

// Declared early because the calls form a circle: dispatch reaches logSinkFailure through
// writeNetwork, and logSinkFailure calls dispatch.
void dispatch(aud_log_t *log, aud_loglevel_t level, const aud_utime_t *time, const char *text, size_t length);

// Keeps max_threshold equal to the largest threshold. If it were too low, lines that a sink wants
// would be dropped before dispatch.
void recomputeMaximum(aud_log_t *log)
{
    aud_loglevel_t maximum = 0;
    for (aud_loglevel_t threshold : log->thresholds) {
        if (threshold > maximum)
            maximum = threshold;
    }
    log->max_threshold = maximum;
}

// Higher numbers are more detailed: a sink at Info (5) takes a Warning (3), a sink at Error (2)
// does not.
bool admits(const aud_log_t *log, unsigned int sink, aud_loglevel_t level)
{
    return level <= log->thresholds[sink];
}

bool stamped(const aud_log_t *log, unsigned int sink)
{
    return (log->timestamp_mask & (1u << sink)) != 0;
}

// Needs a length of at least 1, because it looks at the last character to decide whether to add a
// newline. The text is printed by length and need not be terminated there.
void writeStream(FILE *stream, const char *timestamp, aud_loglevel_t level, const char *text, size_t length)
{
    if (timestamp)
        fprintf(stream, "%s ", timestamp);
    fprintf(stream, "%s %.*s", aud_loglevel_to_string(level), static_cast<int>(length), text);
    if (text[length - 1] != '\n')
        fputc('\n', stream);
    // Flushing each line keeps it from being lost in the stdio buffer if the process dies soon
    // after.
    fflush(stream);
}

// Logs a line about the log's own network sink without touching the format
// buffer, which may still hold the line being sent.
void logSinkFailure(aud_log_t *log, aud_loglevel_t level, const char *format, ...)
    __attribute__((format(printf, 3, 4)));
void logSinkFailure(aud_log_t *log, aud_loglevel_t level, const char *format, ...)
{
    if (level > log->max_threshold)
        return;
    char line[512];
    va_list args;
    va_start(args, format);
    const int length = vsnprintf(line, sizeof line, format, args);
    va_end(args);
    if (length <= 0)
        return;
    // vsnprintf returns the length the full text would have had, so a 600-character message counts
    // as the 511 that fit.
    const size_t used = static_cast<size_t>(length) < sizeof line ? static_cast<size_t>(length) : sizeof line - 1;
    dispatch(log, level, nullptr, line, used);
}

// Sends one datagram to an endpoint; false when the endpoint failed, which is
// then handled and logged.
bool sendToEndpoint(aud_log_t *log, unsigned int id, const char *data, size_t size)
{
    aud_log_endpoint_t *endpoint = &log->endpoints[id];
    size_t sent = size;
    aud_error_t result = aud_socket_sendto(endpoint->socket, data, &sent, &endpoint->destination);
    // The callers never send an empty datagram, so a success with zero bytes sent is treated as a
    // failure.
    if (result == AUD_SUCCESS && sent == 0)
        result = AUD_ERR_FAULT;
    if (result == AUD_SUCCESS)
        return true;
    // Kept for the messages and for restoring, since both branches below change the field.
    const aud_socket_t socket = endpoint->socket;
    // The descriptor no longer names a socket, so retrying is pointless: the endpoint is shut down
    // until an address is set for it again.
    if (result == AUD_ERR_NOTSOCK) {
        memset(&endpoint->destination, 0, sizeof endpoint->destination);
        aud_socket_close(&endpoint->socket);
        logSinkFailure(log, AUD_LOGLEVEL_ERROR, "aud_log: bad network logging socket %d - network logging disabled: %s (%d)",
                       socket, aud_error_get_name(result), result);
    } else {
        char address[50];
        aud_sockaddr_to_string(&endpoint->destination, address, sizeof address);
        // Out of the log while its own failure is reported, so the report does
        // not go back to the failing endpoint.
        endpoint->socket = AUD_SOCKET_INVALID;
        // The report may still go out through the other endpoint. If that one fails in the same
        // way it is taken out as well, and its own report finds no open endpoint, which ends the
        // nesting.
        logSinkFailure(log, AUD_LOGLEVEL_NOTICE, "aud_log: network logging to %s (fd %d) failed: %s (%d)", address,
                       socket, aud_error_get_name(result), result);
        // Put back because such a failure may pass; the next line tries this endpoint again.
        endpoint->socket = socket;
    }
    return false;
}

// Splits a line over as many datagrams as it needs; only the first has the timestamp and level
// letter. With a 15-character stamp the prefix takes 18 of 1458 bytes, so 3000 bytes of text go
// out as 1440, 1458 and 102.
void writeNetwork(aud_log_t *log, const char *timestamp, aud_loglevel_t level, const char *text, size_t length)
{
    bool open[AUD_NUM_LOG_ENDPOINTS];
    bool any = false;
    for (unsigned int id = 0; id < AUD_NUM_LOG_ENDPOINTS; ++id) {
        open[id] = aud_socket_is_valid(log->endpoints[id].socket);
        any = any || open[id];
    }
    if (!any)
        return;
    char datagram[AUD_LOG_NETWORK_DATAGRAM_SIZE];
    size_t used = 0;
    if (timestamp) {
        const size_t stampLength = strlen(timestamp);
        memcpy(datagram, timestamp, stampLength);
        used = stampLength;
    }
    // The leading space is written even without a timestamp, so an unstamped line starts with a
    // space, the letter and a space.
    datagram[used++] = ' ';
    datagram[used++] = aud_loglevel_to_string(level)[0];
    datagram[used++] = ' ';
    size_t offset = length < sizeof datagram - used ? length : sizeof datagram - used;
    memcpy(datagram + used, text, offset);
    used += offset;
    // A failing endpoint gets no more of this line; the other one does.
    for (unsigned int id = 0; id < AUD_NUM_LOG_ENDPOINTS; ++id) {
        if (open[id])
            open[id] = sendToEndpoint(log, id, datagram, used);
    }
    // Written for exactly two endpoints; a larger AUD_NUM_LOG_ENDPOINTS needs this condition
    // changed too.
    while (offset < length && (open[0] || open[1])) {
        const size_t chunk = length - offset < sizeof datagram ? length - offset : sizeof datagram;
        for (unsigned int id = 0; id < AUD_NUM_LOG_ENDPOINTS; ++id) {
            // The socket is tested again because the failure report of one endpoint can itself be
            // sent to the other and close it.
            if (open[id] && aud_socket_is_valid(log->endpoints[id].socket))
                open[id] = sendToEndpoint(log, id, text + offset, chunk);
            else
                open[id] = false;
        }
        offset += chunk;
    }
}

// Sinks are served in a fixed order, the custom function last. The same stamp text is shared by
// all sinks whose timestamp bit is set; the others get null.
void dispatch(aud_log_t *log, aud_loglevel_t level, const aud_utime_t *time, const char *text, size_t length)
{
    // writeStream reads text[length - 1], so an empty line must stop here.
    if (length == 0)
        return;
    char timestamp[AUD_LOG_TIMESTAMP_SIZE];
    const char *stamp = nullptr;
    if (log->timestamp_mask != 0) {
        char ctimeText[64];
        aud_utime_ctime(time, ctimeText);
        // Skips the weekday and its space at the front of ctime-style text and keeps 15
        // characters, such as "Jan 31 23:59:59", which with the terminator fill the 16-byte array.
        snprintf(timestamp, sizeof timestamp, "%15.15s", strlen(ctimeText) > 4 ? ctimeText + 4 : "");
        stamp = timestamp;
    }
    if (admits(log, AUD_LOG_SINK_STDOUT, level))
        writeStream(stdout, stamped(log, AUD_LOG_SINK_STDOUT) ? stamp : nullptr, level, text, length);
    if (admits(log, AUD_LOG_SINK_STDERR, level))
        writeStream(stderr, stamped(log, AUD_LOG_SINK_STDERR) ? stamp : nullptr, level, text, length);
    if (admits(log, AUD_LOG_SINK_STREAM, level) && log->stream)
        writeStream(log->stream, stamped(log, AUD_LOG_SINK_STREAM) ? stamp : nullptr, level, text, length);
    if (admits(log, AUD_LOG_SINK_NETWORK, level))
        writeNetwork(log, stamped(log, AUD_LOG_SINK_NETWORK) ? stamp : nullptr, level, text, length);
    if (admits(log, AUD_LOG_SINK_SYSLOG, level))
        aud_log_to_system(log, stamped(log, AUD_LOG_SINK_SYSLOG) ? stamp : nullptr, level, text, length);
    if (admits(log, AUD_LOG_SINK_CUSTOM, level) && log->custom_fn)
        log->custom_fn(log, stamped(log, AUD_LOG_SINK_CUSTOM) ? stamp : nullptr, level, text, length);
}

// Frees the buffer only if the log allocated it. With buf null, the next formatted line allocates
// a default one.
void dropBuffer(aud_log_t *log)
{
    if (!log->buf_external)
        free(log->buf);
    log->buf = nullptr;
    log->bufsize = 0;
    log->buf_external = AUD_FALSE;
}

} // namespace

// Zeroed memory supplies most defaults: thresholds at None, no stream, no custom function and no
// buffer yet.
aud_log_t *aud_log_new(void)
{
    auto *log = static_cast<aud_log_t *>(calloc(1, sizeof(aud_log_t)));
    if (!log)
        return nullptr;
    log->timestamp_mask = kDefaultTimestampMask;
    // Zero is a valid descriptor, so the cleared field would look like an open socket.
    for (aud_log_endpoint_t &endpoint : log->endpoints)
        endpoint.socket = AUD_SOCKET_INVALID;
    return log;
}

// Closes the endpoint sockets, but leaves the stream, an external buffer and the custom context to
// their owners.
void aud_log_delete(aud_log_t *log)
{
    if (!log)
        return;
    for (aud_log_endpoint_t &endpoint : log->endpoints)
        aud_socket_close(&endpoint.socket);
    dropBuffer(log);
    free(log);
}

void aud_log_set_name(aud_log_t *log, const char *name)
{
    if (log)
        aud_strlcpy(log->name, name ? name : "", sizeof log->name);
}

const char *aud_log_get_name(const aud_log_t *log)
{
    return log ? log->name : nullptr;
}

aud_error_t aud_log_set_bufsize(aud_log_t *log, size_t size)
{
    if (!log)
        return AUD_ERR_INVALIDPARAMETER;
    // Size 0 also detaches an external buffer, which makes it the way out of the invalid state
    // below.
    if (size == 0) {
        dropBuffer(log);
        return AUD_SUCCESS;
    }
    if (log->buf_external)
        return AUD_ERR_INVALIDSTATE;
    // Shrinking only lowers the recorded size. Going from 16384 to 1024 keeps the block, but a
    // later request for 4096 allocates anew because 1024 is all that is remembered.
    if (log->buf && log->bufsize >= size) {
        log->bufsize = size;
        return AUD_SUCCESS;
    }
    // Allocated before the old buffer is freed, so on failure the log keeps working with the one
    // it has.
    auto *buffer = static_cast<char *>(calloc(1, size));
    if (!buffer)
        return AUD_ERR_NOMEMORY;
    free(log->buf);
    log->buf = buffer;
    log->bufsize = size;
    return AUD_SUCCESS;
}

// The caller keeps ownership and must keep the buffer alive while it is set. A null buffer or zero
// size detaches an external buffer and leaves one the log allocated alone.
void aud_log_set_external_buf(aud_log_t *log, char *buffer, size_t size)
{
    if (!log)
        return;
    if (buffer && size > 0) {
        dropBuffer(log);
        log->buf = buffer;
        log->bufsize = size;
        log->buf_external = AUD_TRUE;
    } else if (log->buf_external) {
        dropBuffer(log);
    }
}

aud_loglevel_t aud_log_threshold(const aud_log_t *log, unsigned int sink)
{
    return log && sink < AUD_NUM_LOG_SINKS ? log->thresholds[sink] : static_cast<aud_loglevel_t>(AUD_LOGLEVEL_NONE);
}

void aud_log_set_threshold(aud_log_t *log, unsigned int sink, aud_loglevel_t level)
{
    if (!log || sink >= AUD_NUM_LOG_SINKS)
        return;
    log->thresholds[sink] = level;
    // Raising above the maximum settles it directly; any other change may have lowered the sink
    // that held it. With sinks at 6 and 3, setting the first to 2 must bring the maximum down to
    // 3.
    if (level > log->max_threshold)
        log->max_threshold = level;
    else
        recomputeMaximum(log);
}

void aud_log_set_all_thresholds(aud_log_t *log, aud_loglevel_t level)
{
    if (!log)
        return;
    for (aud_loglevel_t &threshold : log->thresholds)
        threshold = level;
    log->max_threshold = level;
}

void aud_log_set_timestamping(aud_log_t *log, unsigned int sink, aud_bool_t on)
{
    if (!log || sink >= AUD_NUM_LOG_SINKS)
        return;
    if (on)
        log->timestamp_mask |= 1u << sink;
    else
        log->timestamp_mask &= ~(1u << sink);
}

void aud_log_set_all_timestamping(aud_log_t *log, aud_bool_t on)
{
    // 0x3f is one bit for each of the six sinks and must grow if a sink is added.
    if (log)
        log->timestamp_mask = on ? 0x3fu : 0u;
}

// The stream is borrowed: it must stay open while set, and nothing here closes it.
void aud_log_set_stream(aud_log_t *log, FILE *stream)
{
    if (log)
        log->stream = stream;
}

FILE *aud_log_stream(const aud_log_t *log)
{
    return log ? log->stream : nullptr;
}

void aud_log_set_custom_fn(aud_log_t *log, aud_log_custom_fn fn)
{
    if (log)
        log->custom_fn = fn;
}

// Not passed to the custom function as an argument; the function gets the log and can fetch it
// with aud_log_get_custom_context.
void aud_log_set_custom_context(aud_log_t *log, void *context)
{
    if (log)
        log->custom_context = context;
}

void *aud_log_get_custom_context(const aud_log_t *log)
{
    return log ? log->custom_context : nullptr;
}

// An endpoint is on as long as its socket is valid. A null address closes it; a new address on an
// open endpoint only replaces the destination and keeps the socket.
void aud_log_set_sockaddr_by_endpoint(aud_log_t *log, const aud_sockaddr_t *address, unsigned int id)
{
    AUD_ASSERT(id < AUD_NUM_LOG_ENDPOINTS);
    if (!log)
        return;
    aud_log_endpoint_t *endpoint = &log->endpoints[id];
    if (!address) {
        memset(&endpoint->destination, 0, sizeof endpoint->destination);
        aud_socket_close(&endpoint->socket);
        return;
    }
    endpoint->destination = *address;
    // The chain does the work in order: open a socket only if there is none, then apply the
    // remembered interface only if that succeeded and one was named.
    if (!aud_socket_is_valid(endpoint->socket)
        && aud_socket_init_datagram(&endpoint->socket, AUD_AF_INET) == AUD_SUCCESS
        && endpoint->multicast_interface.name[0]) {
        aud_socket_set_multicast_interface(endpoint->socket, &endpoint->multicast_interface);
    }
}

void aud_log_set_sockaddr(aud_log_t *log, const aud_sockaddr_t *address)
{
    aud_log_set_sockaddr_by_endpoint(log, address, 0);
}

// The choice is stored as well as applied, so it may be set before the address that opens the
// socket.
void aud_log_set_multicast_interface_by_endpoint(aud_log_t *log, const aud_interface_t *iface, unsigned int id)
{
    AUD_ASSERT(id < AUD_NUM_LOG_ENDPOINTS);
    if (!log)
        return;
    aud_log_endpoint_t *endpoint = &log->endpoints[id];
    if (iface)
        endpoint->multicast_interface = *iface;
    else
        memset(&endpoint->multicast_interface, 0, sizeof endpoint->multicast_interface);
    if (aud_socket_is_valid(endpoint->socket))
        aud_socket_set_multicast_interface(endpoint->socket, iface);
}

void aud_log_set_multicast_interface(aud_log_t *log, const aud_interface_t *iface)
{
    aud_log_set_multicast_interface_by_endpoint(log, iface, 0);
}

// Points into the log itself, so it is valid only until the log is deleted and shows later address
// changes.
const aud_sockaddr_t *aud_log_sockaddr_by_endpoint(const aud_log_t *log, unsigned int id)
{
    AUD_ASSERT(id < AUD_NUM_LOG_ENDPOINTS);
    return log ? &log->endpoints[id].destination : nullptr;
}

const aud_sockaddr_t *aud_log_sockaddr(const aud_log_t *log)
{
    return aud_log_sockaddr_by_endpoint(log, 0);
}

void aud_vlog_timestamp(aud_log_t *log, aud_loglevel_t level, const aud_utime_t *time, const char *format,
                        va_list args)
{
    // Tested before formatting, so a line no sink wants costs almost nothing.
    if (!log || level > log->max_threshold || !format)
        return;
    // The buffer is allocated on first use; if that fails the line is dropped and the next one
    // tries again.
    if (!log->buf) {
        log->buf = static_cast<char *>(malloc(AUD_LOG_DEFAULT_BUFSIZE));
        if (!log->buf)
            return;
        log->bufsize = AUD_LOG_DEFAULT_BUFSIZE;
        log->buf_external = AUD_FALSE;
    }
    const int length = vsnprintf(log->buf, log->bufsize, format, args);
    if (length <= 0)
        return;
    size_t used = static_cast<size_t>(length);
    // An overlong line is cut to what fits: 20000 characters in the default 16384-byte buffer are
    // logged as 16383.
    if (used >= log->bufsize)
        used = log->bufsize - 1;
    dispatch(log, level, time, log->buf, used);
}

void aud_log_timestamp(aud_log_t *log, aud_loglevel_t level, const aud_utime_t *time, const char *format, ...)
{
    va_list args;
    va_start(args, format);
    aud_vlog_timestamp(log, level, time, format, args);
    va_end(args);
}

void aud_vlog(aud_log_t *log, aud_loglevel_t level, const char *format, va_list args)
{
    aud_vlog_timestamp(log, level, nullptr, format, args);
}

void aud_log(aud_log_t *log, aud_loglevel_t level, const char *format, ...)
{
    va_list args;
    va_start(args, format);
    aud_vlog_timestamp(log, level, nullptr, format, args);
    va_end(args);
}

// The text is not a format, so percent signs stay as they are, and its length is not limited by
// the log's buffer.
void aud_log_str_timestamp(aud_log_t *log, aud_loglevel_t level, const aud_utime_t *time, const char *text)
{
    if (!log || level > log->max_threshold || !text)
        return;
    dispatch(log, level, time, text, strlen(text));
}

void aud_log_str(aud_log_t *log, aud_loglevel_t level, const char *text)
{
    aud_log_str_timestamp(log, level, nullptr, text);
}

void aud_log_to_system(aud_log_t *, const char *, aud_loglevel_t level, const char *text, size_t length)
{
    const int priority = level < AUD_NUM_LOGLEVELS ? kSyslogPriority[level] : LOG_ERR;
    // The text goes in as an argument, so percent signs in it are not taken as conversions.
    syslog(priority, "%.*s", static_cast<int>(length), text);
}

// Never returns null, so callers may print the result or read its first letter without a check.
const char *aud_loglevel_to_string(aud_loglevel_t level)
{
    return level < AUD_NUM_LOGLEVELS ? AUD_LOGLEVEL_STRINGS[level] : kUndefinedLevel;
}

aud_loglevel_t aud_loglevel_from_string(const char *text)
{
    if (!text)
        return AUD_NUM_LOGLEVELS;
    // Only the leading digits count: "3abc" gives 3, while "9" gives 8. A text such as "-1" does
    // not start with a digit, matches no name and also gives 8.
    if (isdigit(static_cast<unsigned char>(text[0]))) {
        const long value = strtol(text, nullptr, 10);
        return value >= 0 && value < AUD_NUM_LOGLEVELS ? static_cast<aud_loglevel_t>(value) : static_cast<aud_loglevel_t>(AUD_NUM_LOGLEVELS);
    }
    for (aud_loglevel_t level = 0; level < AUD_NUM_LOGLEVELS; ++level) {
        if (strcasecmp(text, AUD_LOGLEVEL_STRINGS[level]) == 0)
            return level;
    }
    return AUD_NUM_LOGLEVELS;
}
