/*
 * Formats diagnostic lines and hands them to an installed hook or, without one, prints those at or
 * above a threshold to stderr with a time stamp. Separately, it packs, reads and compares IPv4
 * socket addresses kept as a family plus raw bytes in network order. The hook pointer is the only
 * state that changes between calls, and while set it receives lines of every level.
 */
#include "routing_platform.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace {
// The tool log's initial threshold, which nothing in the system changes.
constexpr unsigned kDtLogThreshold = 4;
routing_dt_log_hook_fn g_hook = nullptr;

const char *LevelText(unsigned level)
{
    static const char *const kTexts[] = {"No error", "Debug", "Info", "Notice", "Warning",
                                         "Error", "Critical error", "Fatal error", "Undefined error"};
    // Levels past the table share its last text, so 12 reads as "Undefined error".
    return kTexts[level > 8 ? 8 : level];
}
} // namespace

void routing_dt_log_set_hook(routing_dt_log_hook_fn hook)
{
    g_hook = hook;
}

void routing_dt_log(unsigned level, const char *format, ...)
{
    // Without a hook, level 3 is dropped before any formatting and level 4 is printed.
    if (!g_hook && level < kDtLogThreshold)
        return;
    char line[512];
    va_list args;
    va_start(args, format);
    // Text beyond 511 characters is cut off, and the hook too gets the shortened line.
    vsnprintf(line, sizeof line, format, args);
    va_end(args);
    if (g_hook) {
        g_hook(level, line);
        return;
    }
    // Month, day and time, as the tool log stamps its stream lines.
    char stamp[32] = "";
    const time_t now = time(nullptr);
    struct tm parts;
    if (localtime_r(&now, &parts))
        strftime(stamp, sizeof stamp, "%b %e %H:%M:%S", &parts);
    fprintf(stderr, "%s %s: %s", stamp, LevelText(level), line);
    const size_t length = strlen(line);
    if (length == 0 || line[length - 1] != '\n')
        fputc('\n', stderr);
}

void routing_sockaddr_init_inet(routing_sockaddr_t *address, uint32_t inaddr_netorder, uint16_t port)
{
    memset(address, 0, sizeof *address);
    address->len = 16;
    address->family = ROUTING_SOCKADDR_FAMILY_INET;
    // The port fills data bytes 0 and 1 and the address bytes 2 to 5. Port 4440 becomes 0x11 0x58,
    // while the address is copied as it is, being in network order already.
    aud_put_u16_be(address->data, port);
    memcpy(address->data + 2, &inaddr_netorder, sizeof inaddr_netorder);
}

void routing_sockaddr_init_null(routing_sockaddr_t *address)
{
    // Only the family changes; the port and address readers test it first, so leftover bytes are
    // not returned.
    address->family = ROUTING_SOCKADDR_FAMILY_NONE;
}

uint16_t routing_sockaddr_port(const routing_sockaddr_t *address)
{
    if (!address || address->family != ROUTING_SOCKADDR_FAMILY_INET)
        return 0;
    return aud_get_u16_be(address->data);
}

uint32_t routing_sockaddr_inaddr(const routing_sockaddr_t *address)
{
    if (!address || address->family != ROUTING_SOCKADDR_FAMILY_INET)
        return 0;
    uint32_t inaddr;
    memcpy(&inaddr, address->data + 2, sizeof inaddr);
    return inaddr;
}

aud_bool_t routing_sockaddr_equal(const routing_sockaddr_t *a, const routing_sockaddr_t *b)
{
    // An address without a family equals nothing, not even another one without a family.
    if (!a || !b || a->family == ROUTING_SOCKADDR_FAMILY_NONE || b->family == ROUTING_SOCKADDR_FAMILY_NONE)
        return AUD_FALSE;
    size_t length = a->len;
    if (length > sizeof *a)
        length = sizeof *a;
    return memcmp(a, b, length) == 0 ? AUD_TRUE : AUD_FALSE;
}
