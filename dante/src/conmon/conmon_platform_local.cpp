/*
 * Builds and reads IPv4 socket addresses, hands formatted log lines to a writer the caller
 * supplies, and offers bounded text helpers. Ports go in and come out in host order and are
 * byte-swapped while stored, whereas addresses are kept exactly as given. A log object lives on
 * the heap from aud_log_new_writer until aud_log_delete.
 */
#include "conmon_platform_local.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

struct aud_log
{
    int threshold;
    aud_log_writer_t writer;
    void *context;
};

aud_error_t aud_sockaddr_init_inet(aud_sockaddr_t *address, uint32_t inet_address, uint16_t port)
{
    if (!address)
        return AUD_ERR_INVALIDPARAMETER;
    memset(address, 0, sizeof *address);
    address->length = static_cast<uint8_t>(sizeof *address);
    address->family = AUD_SOCKADDR_FAMILY_INET;
    address->port = aud_swap_be16(port);
    address->address = inet_address;
    return AUD_SUCCESS;
}

aud_error_t aud_sockaddr_set_port(aud_sockaddr_t *address, uint16_t port)
{
    if (!address || address->family != AUD_SOCKADDR_FAMILY_INET)
        return AUD_ERR_AFNOSUPPORT;
    address->port = aud_swap_be16(port);
    return AUD_SUCCESS;
}

uint16_t aud_sockaddr_port(const aud_sockaddr_t *address)
{
    if (!address || address->family != AUD_SOCKADDR_FAMILY_INET)
        return 0;
    return aud_swap_be16(address->port);
}

aud_log_t *aud_log_new_writer(int threshold, aud_log_writer_t writer, void *context)
{
    aud_log_t *log = static_cast<aud_log_t *>(calloc(1, sizeof(aud_log_t)));
    if (!log)
        return nullptr;
    log->threshold = threshold;
    log->writer = writer;
    log->context = context;
    return log;
}

void aud_log_delete(aud_log_t *log)
{
    free(log);
}

void aud_log(aud_log_t *log, int level, const char *format, ...)
{
    // Levels above the threshold are dropped: with threshold 3, a line of level 4 never reaches
    // the writer.
    if (!log || !log->writer || level > log->threshold || !format)
        return;
    char line[1024];
    va_list args;
    va_start(args, format);
    // Longer text is cut to 1023 characters and still terminated.
    vsnprintf(line, sizeof line, format, args);
    va_end(args);
    log->writer(log->context, level, line);
}

char *aud_inet_ntoa(uint32_t address, char *buffer, size_t size)
{
    if (!buffer || size <= 15)
        return nullptr;
    uint8_t bytes[4];
    memcpy(bytes, &address, sizeof bytes);
    snprintf(buffer, size, "%u.%u.%u.%u", bytes[0], bytes[1], bytes[2], bytes[3]);
    return buffer;
}

// Returns the full source length, so a result of size or more means the text was cut: 40
// characters into 32 bytes store 31 and return 40.
size_t aud_strlcpy(char *target, const char *source, size_t size)
{
    const size_t length = source ? strlen(source) : 0;
    if (target && size > 0) {
        const size_t copied = length < size - 1 ? length : size - 1;
        if (copied)
            memcpy(target, source, copied);
        target[copied] = '\0';
    }
    return length;
}
