/*
 * Filters, formats and distributes log messages. The entry points first drop a message below the
 * combined threshold, before any formatting; the rest reaches passOn as finished text, which hands
 * it to the enabled outputs. The stream and network writers then check their own thresholds,
 * because the combined one is the lowest among the enabled outputs. The settings sit in g_log, and
 * a setter that changes the mask or a threshold must end with recomputeThreshold. The segmented
 * send at the end uses none of these settings.
 */
#include "dt_log.h"

#include "dt_stringbuf.h"

#include "dante/platform_shared/aud_interface.h"
#include "dante/platform_shared/aud_socket.h"
#include "dante/platform_shared/aud_string.h"
#include "dante/platform_shared/aud_time.h"

#include <cstdlib>
#include <cstring>
#include <syslog.h>

// Indexed through row. The first character of a text doubles as the level mark in network lines,
// so Warning is sent as W and rewording an entry can change that mark.
const char *const k_log_txt[DT_LOG_UNDEFINED + 1] = {
    "No error", "Debug", "Info", "Notice", "Warning", "Error", "Critical error", "Fatal error", "Undefined error",
};

const int k_log_syslog[DT_LOG_UNDEFINED + 1] = {
    LOG_INFO, LOG_DEBUG, LOG_INFO, LOG_NOTICE, LOG_WARNING, LOG_ERR, LOG_CRIT, LOG_ALERT, LOG_ERR,
};

namespace {

const size_t kNetworkLineSize = 4096;
const size_t kInterfaceNameSize = 64;

struct ToolLogSettings
{
    unsigned int mask = DT_LOG_TO_STDERR;
    // Derived by recomputeThreshold from the mask and the two output thresholds. The starting
    // value has to agree with the defaults around it, since nothing computes it before the first
    // setter call.
    unsigned int threshold = DT_LOG_WARNING;
    unsigned int streamThreshold = DT_LOG_WARNING;
    bool streamTimestamps = true;
    FILE *stream = nullptr;
    unsigned int networkThreshold = DT_LOG_INFO;
    bool networkTimestamps = false;
    aud_sockaddr_t destination = {};
    char interfaceName[kInterfaceNameSize] = {};
    aud_socket_t socket = AUD_SOCKET_INVALID;
    bool networkBusy = false;
    char *tempbuf = nullptr;
    size_t tempbufSize = 0;
};

ToolLogSettings g_log;

unsigned int row(unsigned int level)
{
    return level > DT_LOG_UNDEFINED ? static_cast<unsigned int>(DT_LOG_UNDEFINED) : level;
}

// Takes the lowest threshold among the enabled outputs. With stderr at 4 and the socket at 2 the
// result is 2, and writeStream later drops levels 2 and 3. The system log has no threshold, so it
// forces 0; with no output enabled the result is 8.
void recomputeThreshold()
{
    unsigned int threshold = DT_LOG_UNDEFINED;
    if (g_log.mask & DT_LOG_TO_SYSLOG) {
        threshold = 0;
    } else {
        if ((g_log.mask & (DT_LOG_TO_STDOUT | DT_LOG_TO_STDERR | DT_LOG_TO_STREAM))
            && g_log.streamThreshold < threshold)
            threshold = g_log.streamThreshold;
        if ((g_log.mask & DT_LOG_TO_SOCKET) && g_log.networkThreshold < threshold)
            threshold = g_log.networkThreshold;
    }
    g_log.threshold = threshold;
}

void makeTimestamp(char *timestamp, size_t size)
{
    aud_utime_t now = {0, 0};
    aud_utime_get(&now);
    char text[64];
    aud_utime_ctime(&now, text);
    // Skips four characters and pads or cuts the rest to exactly 15, which with the terminator
    // fills the 16 bytes passOn provides. A ctime-style "Thu Jan  1 00:00:00 1970" gives "Jan  1
    // 00:00:00".
    snprintf(timestamp, size, "%15.15s", strlen(text) > 4 ? text + 4 : "");
}

void writeStream(FILE *stream, const char *timestamp, unsigned int level, const char *text, size_t length)
{
    if (level < g_log.streamThreshold)
        return;
    if (g_log.streamTimestamps && timestamp)
        fprintf(stream, "%s ", timestamp);
    fprintf(stream, "%s: %.*s", dt_loglevel_to_str(level), static_cast<int>(length), text);
    if (length == 0 || text[length - 1] != '\n')
        fputc('\n', stream);
    fflush(stream);
}

void writeNetwork(const char *timestamp, unsigned int level, const char *text, size_t length)
{
    if (level < g_log.networkThreshold || g_log.networkBusy)
        return;
    g_log.networkBusy = true;
    char line[kNetworkLineSize];
    int used = 0;
    if (g_log.networkTimestamps && timestamp)
        used = snprintf(line, sizeof line, "%s ", timestamp);
    if (used >= 0 && static_cast<size_t>(used) < sizeof line) {
        const int more = snprintf(line + used, sizeof line - static_cast<size_t>(used), "%c %.*s",
                                  dt_loglevel_to_str(level)[0], static_cast<int>(length), text);
        // snprintf reports the length the full text would have had, so the sum may exceed the
        // buffer; the clamp below cuts 5000 to the 4095 characters really stored.
        used = more < 0 ? -1 : used + more;
    }
    if (used > 0) {
        size_t lineLength = static_cast<size_t>(used) < sizeof line ? static_cast<size_t>(used) : sizeof line - 1;
        if (aud_socket_is_valid(g_log.socket)) {
            // The terminator is sent too: a full line is 4096 bytes and leaves as datagrams of
            // 1458, 1458 and 1180.
            size_t sent = lineLength + 1;
            const aud_error_t result = dt_sendto_segments(g_log.socket, line, &sent, &g_log.destination,
                                                          DT_LOG_SEGMENT_SIZE);
            // This message takes the normal path to the other outputs, while networkBusy keeps it
            // from entering this function's sending part again.
            if (result != AUD_SUCCESS)
                dt_log(DT_LOG_NOTICE, "%s: network logging failed: %s (%d)", "log_socket", aud_error_get_name(result),
                       result);
        }
    }
    g_log.networkBusy = false;
}

void passOn(unsigned int level, const char *text, size_t length)
{
    char timestamp[16] = {};
    const bool stamped = g_log.streamTimestamps || g_log.networkTimestamps;
    if (stamped)
        makeTimestamp(timestamp, sizeof timestamp);
    const char *stamp = stamped ? timestamp : nullptr;
    if (g_log.mask & DT_LOG_TO_STDOUT)
        writeStream(stdout, stamp, level, text, length);
    if (g_log.mask & DT_LOG_TO_STDERR)
        writeStream(stderr, stamp, level, text, length);
    if ((g_log.mask & DT_LOG_TO_STREAM) && g_log.stream)
        writeStream(g_log.stream, stamp, level, text, length);
    if (g_log.mask & DT_LOG_TO_SYSLOG)
        syslog(k_log_syslog[row(level)], "%.*s", static_cast<int>(length), text);
    // The network comes last because its failure message may overwrite the shared temporary buffer
    // that text can point into; by then the other outputs are done.
    if (g_log.mask & DT_LOG_TO_SOCKET)
        writeNetwork(stamp, level, text, length);
}

} // namespace

void dt_vlog(unsigned int level, const char *format, va_list args)
{
    if (level < g_log.threshold || !format)
        return;
    if (g_log.tempbuf && g_log.tempbufSize > 0) {
        const int length = vsnprintf(g_log.tempbuf, g_log.tempbufSize, format, args);
        if (length > 0) {
            const size_t used = static_cast<size_t>(length) < g_log.tempbufSize ? static_cast<size_t>(length)
                                                                               : g_log.tempbufSize - 1;
            passOn(level, g_log.tempbuf, used);
        }
        return;
    }
    // Measuring uses up an argument list, so it works on a copy and leaves args for the real
    // formatting below.
    va_list measure;
    va_copy(measure, args);
    const int length = vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    if (length <= 0)
        return;
    char *text = static_cast<char *>(malloc(static_cast<size_t>(length) + 1));
    if (!text)
        return;
    vsnprintf(text, static_cast<size_t>(length) + 1, format, args);
    passOn(level, text, static_cast<size_t>(length));
    free(text);
}

void dt_log(unsigned int level, const char *format, ...)
{
    if (level < g_log.threshold)
        return;
    va_list args;
    va_start(args, format);
    dt_vlog(level, format, args);
    va_end(args);
}

void dt_log_str(unsigned int level, const char *text)
{
    if (level < g_log.threshold || !text || !text[0])
        return;
    passOn(level, text, strlen(text));
}

// Without a temporary buffer this goes through dt_stringbuf_rawbuf, which merges the chunks of
// buf. An empty buf gives null there, which dt_log_str ignores.
void dt_log_strbuf(unsigned int level, dt_stringbuf *buf)
{
    if (!buf || level < g_log.threshold)
        return;
    if (g_log.tempbuf && g_log.tempbufSize > 0) {
        dt_stringbuf_substr(buf, g_log.tempbuf, 0, g_log.tempbufSize - 1);
        dt_log_str(level, g_log.tempbuf);
        return;
    }
    dt_log_str(level, dt_stringbuf_rawbuf(buf));
}

void dt_logto(unsigned int mask)
{
    g_log.mask = mask;
    if (mask & DT_LOG_TO_SOCKET) {
        // The interface name is read just when the socket opens, so dt_log_set_socket_interface
        // has to come before this call. If opening fails, the mask bit stays set, writeNetwork
        // sends nothing, and a later call tries again.
        if (!aud_socket_is_valid(g_log.socket) && aud_socket_init_datagram(&g_log.socket, AUD_AF_INET) == AUD_SUCCESS
            && g_log.interfaceName[0]) {
            aud_interface_t iface;
            if (aud_interface_get_by_name(&iface, g_log.interfaceName) == AUD_SUCCESS)
                aud_socket_set_multicast_interface(g_log.socket, &iface);
        }
    } else if (aud_socket_is_valid(g_log.socket)) {
        aud_socket_close(&g_log.socket);
    }
    recomputeThreshold();
}

unsigned int dt_logto_get(void)
{
    return g_log.mask;
}

unsigned int dt_log_threshold(void)
{
    return g_log.threshold;
}

void dt_log_set_stream_threshold(unsigned int threshold)
{
    g_log.streamThreshold = threshold;
    recomputeThreshold();
}

unsigned int dt_log_get_stream_threshold(void)
{
    return g_log.streamThreshold;
}

void dt_log_set_stream(FILE *stream)
{
    g_log.stream = stream;
}

FILE *dt_log_get_stream(void)
{
    return g_log.stream;
}

FILE *dt_log_get_stream_active(void)
{
    if ((g_log.mask & DT_LOG_TO_STREAM) && g_log.stream)
        return g_log.stream;
    if (g_log.mask & DT_LOG_TO_STDERR)
        return stderr;
    if (g_log.mask & DT_LOG_TO_STDOUT)
        return stdout;
    return nullptr;
}

void dt_log_set_socket_threshold(unsigned int threshold)
{
    g_log.networkThreshold = threshold;
    recomputeThreshold();
}

void dt_log_set_socket_addr(const aud_sockaddr_t *address)
{
    if (address)
        g_log.destination = *address;
}

void dt_log_set_socket_interface(const char *name)
{
    // 62 characters at most in the 64-byte field.
    aud_strlcpy(g_log.interfaceName, name ? name : "", kInterfaceNameSize - 1);
}

// The buffer is kept by address and must stay valid until it is replaced. Messages longer than
// size - 1 characters are cut; a null buffer brings back one allocation per formatted message.
void dt_log_set_tempbuf(size_t size, char *buffer)
{
    g_log.tempbuf = buffer;
    g_log.tempbufSize = buffer ? size : 0;
}

const char *dt_loglevel_to_str(unsigned int level)
{
    return k_log_txt[row(level)];
}

aud_error_t dt_sendto_segments(aud_socket_t socket, const void *data, size_t *length, const aud_sockaddr_t *to,
                               size_t segment)
{
    if (!data || !length || !to || segment == 0)
        return AUD_ERR_INVALIDPARAMETER;
    const auto *bytes = static_cast<const uint8_t *>(data);
    const size_t total = *length;
    size_t offset = 0;
    while (offset < total) {
        // For 3000 bytes and a segment of 1458 the sizes are 1458, 1458 and 84. The offset
        // advances by the size the send call leaves here, not by the size asked for.
        size_t size = total - offset < segment ? total - offset : segment;
        const aud_error_t result = aud_socket_sendto(socket, bytes + offset, &size, to);
        if (result != AUD_SUCCESS) {
            *length = offset;
            return result;
        }
        if (size == 0) {
            // Nothing moved: going on would never end.
            *length = offset;
            return AUD_ERR_FAULT;
        }
        offset += size;
    }
    *length = offset;
    return AUD_SUCCESS;
}
