/*
 * Reads the wall and monotonic clocks, does arithmetic on pairs of seconds and microseconds,
 * converts them to ticks, sleeps, and supplies random numbers and facts about the system. The
 * ntime, tick and current ctime readings are built on aud_utime_get, so the test shift in
 * g_wall_offset_us reaches them but not the monotonic clock. The sleeps end in sleepFor, and the
 * random source seeds itself on first use if aud_platform_startup has not done so. The system
 * facts come from os-release or uname and pass through copyText, whole or not at all.
 */
#include "aud_time.h"

#include "common/QvzWindowWait.h"
#include "aud_string.h"

#include "common/QvzFileLimits.h"
#include "common/QvzRegularFd.h"

#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <sched.h>
#include <sys/random.h>
#include <sys/time.h>
#include <sys/utsname.h>
#include <unistd.h>

namespace {

const int32_t kMicrosPerSecond = 1000000;

std::atomic<bool> g_random_initialised{false};

// The test shift of the wall clock, in microseconds.
std::atomic<int64_t> g_wall_offset_us{0};

// Reads the last system error, so it has to run straight after the failed call, before another
// call can overwrite it.
aud_error_t lastSystemError()
{
    return aud_error_from_system_error(aud_system_error_get_last());
}

// Sleeps the whole time; EINTR ends it early.
int sleepFor(time_t seconds, long nanoseconds)
{
    struct timespec request = {seconds, nanoseconds};
    QvzWindowWait::Note("Dante library sleep", static_cast<qint64>(seconds) * 1000 + nanoseconds / 1000000);
    return nanosleep(&request, nullptr);
}

// Unlike aud_strlcpy this refuses to cut: "Linux" needs a size of at least 6, and a smaller buffer
// is left untouched.
aud_error_t copyText(char *buffer, size_t size, const char *text)
{
    if (!buffer || strlen(text) + 1 > size)
        return AUD_ERR_INVALIDPARAMETER;
    memcpy(buffer, text, strlen(text) + 1);
    return AUD_SUCCESS;
}

// The system's description of itself, opened only as a regular file of such a
// description's size: a FIFO in its place would block the caller for ever.
FILE *openOsRelease()
{
    static const char *const kPaths[] = {"/etc/os-release", "/usr/lib/os-release"};
    for (const char *path : kPaths) {
        const int fd = QvzOpenRegularFd(path, kMaxOsReleaseFileBytes);
        if (fd < 0)
            continue;
        FILE *file = fdopen(fd, "r");
        if (file)
            return file;
        // A failed fdopen leaves the descriptor open, so it is closed here; on success the
        // caller's fclose closes both.
        close(fd);
    }
    return nullptr;
}

// One field of os-release ("NAME", "ID", ...), quotes removed; false when the
// file or the field is missing. No more than the file's bound is read, however it
// grows meanwhile; a line longer than the buffer is passed over whole.
bool readOsRelease(const char *key, char *value, size_t size)
{
    FILE *file = openOsRelease();
    if (!file)
        return false;
    const size_t keyLength = strlen(key);
    char line[512];
    bool found = false;
    bool lineStart = true;
    long long taken = 0;
    while (!found && taken < kMaxOsReleaseFileBytes && fgets(line, sizeof line, file)) {
        const size_t got = strlen(line);
        taken += static_cast<long long>(got);
        const bool wasLineStart = lineStart;
        // A 600-character line arrives as 511 characters without a newline and then the rest,
        // which does not begin a line; both pieces are skipped. End of file lets a last line
        // without a newline count as whole.
        lineStart = (got > 0 && line[got - 1] == '\n') || feof(file);
        if (!wasLineStart || !lineStart)
            continue;
        // The "=" test keeps a key from matching a longer one that begins with it. Equal first
        // characters mean the line has at least keyLength of them, so the index stays inside the
        // text.
        if (strncmp(line, key, keyLength) != 0 || line[keyLength] != '=')
            continue;
        char *text = line + keyLength + 1;
        text[strcspn(text, "\r\n")] = '\0';
        size_t length = strlen(text);
        // Quotes go only as a matching pair, and the length test keeps a lone quote from being
        // taken as both ends.
        if (length >= 2 && (text[0] == '"' || text[0] == '\'') && text[length - 1] == text[0]) {
            text[length - 1] = '\0';
            ++text;
        }
        aud_strlcpy(value, text, size);
        // An empty value counts as missing, and the search goes on.
        found = value[0] != '\0';
    }
    fclose(file);
    return found;
}

} // namespace

aud_error_t aud_utime_get(aud_utime_t *time)
{
    if (!time)
        return AUD_ERR_INVALIDPARAMETER;
    struct timeval now;
    if (gettimeofday(&now, nullptr) != 0)
        return lastSystemError();
    time->tv_sec = now.tv_sec;
    time->tv_usec = static_cast<int32_t>(now.tv_usec);
    const int64_t offset = g_wall_offset_us.load(std::memory_order_relaxed);
    if (offset != 0) {
        // The sign is split off so that the shift has no negative part: -1500000 becomes {1,
        // 500000}, which is subtracted.
        const int64_t size = offset < 0 ? -offset : offset;
        const aud_utime_t shift = {size / kMicrosPerSecond, static_cast<int32_t>(size % kMicrosPerSecond)};
        if (offset < 0)
            aud_utime_sub(time, &shift);
        else
            aud_utime_add(time, &shift);
    }
    return AUD_SUCCESS;
}

aud_error_t aud_utime_get_monotonic(aud_utime_t *time)
{
    if (!time)
        return AUD_ERR_INVALIDPARAMETER;
    struct timespec now;
    if (clock_gettime(CLOCK_MONOTONIC, &now) != 0)
        return lastSystemError();
    time->tv_sec = now.tv_sec;
    time->tv_usec = static_cast<int32_t>(now.tv_nsec / 1000);
    return AUD_SUCCESS;
}

void aud_utime_set_wall_offset_for_test(const aud_utime_t *offset)
{
    const int64_t micros = offset ? offset->tv_sec * kMicrosPerSecond + offset->tv_usec : 0;
    g_wall_offset_us.store(micros, std::memory_order_relaxed);
}

aud_error_t aud_ntime_get(aud_ntime_t *ntime)
{
    if (!ntime)
        return AUD_ERR_INVALIDPARAMETER;
    aud_utime_t now{};
    const aud_error_t result = aud_utime_get(&now);
    if (result != AUD_SUCCESS)
        return result;
    ntime->tv_sec = static_cast<int32_t>(now.tv_sec);
    ntime->tv_nsec = now.tv_usec * 1000;
    return AUD_SUCCESS;
}

// A failed clock reading prints the epoch, and a time ctime_r cannot express gives empty text.
char *aud_utime_ctime(const aud_utime_t *time, char *buffer)
{
    if (!buffer)
        return buffer;
    aud_utime_t now = {0, 0};
    if (!time) {
        if (aud_utime_get(&now) != AUD_SUCCESS)
            now.tv_sec = 0;
        time = &now;
    }
    const time_t seconds = static_cast<time_t>(time->tv_sec);
    if (!ctime_r(&seconds, buffer))
        buffer[0] = '\0';
    return buffer;
}

char *aud_ntime_ctime(const aud_ntime_t *ntime, char *buffer)
{
    if (!ntime)
        return aud_utime_ctime(nullptr, buffer);
    const aud_utime_t time = {ntime->tv_sec, ntime->tv_nsec / 1000};
    return aud_utime_ctime(&time, buffer);
}

// Both times must be normalised: {0, 1000000} would rank before {1, 0} although they are equal.
int aud_utime_compare(const aud_utime_t *a, const aud_utime_t *b)
{
    if (a->tv_sec != b->tv_sec)
        return a->tv_sec < b->tv_sec ? -1 : 1;
    if (a->tv_usec != b->tv_usec)
        return a->tv_usec < b->tv_usec ? -1 : 1;
    return 0;
}

// Carries only upwards: {1, 2500000} becomes {3, 500000}, and a negative tv_usec stays as it is.
void aud_utime_normalise(aud_utime_t *time)
{
    if (time->tv_usec >= kMicrosPerSecond) {
        time->tv_sec += time->tv_usec / kMicrosPerSecond;
        time->tv_usec %= kMicrosPerSecond;
    }
}

void aud_utime_add(aud_utime_t *time, const aud_utime_t *duration)
{
    time->tv_sec += duration->tv_sec;
    // Both parts are below 10^6 when normalised; the sum is formed wide so that
    // unnormalised inputs cannot overflow.
    int64_t micros = static_cast<int64_t>(time->tv_usec) + duration->tv_usec;
    if (micros >= kMicrosPerSecond) {
        time->tv_sec += micros / kMicrosPerSecond;
        micros %= kMicrosPerSecond;
    }
    time->tv_usec = static_cast<int32_t>(micros);
}

void aud_utime_sub(aud_utime_t *time, const aud_utime_t *duration)
{
    time->tv_sec -= duration->tv_sec;
    int64_t micros = static_cast<int64_t>(time->tv_usec) - duration->tv_usec;
    if (micros < 0) {
        // Rounds the missing microseconds up to whole seconds: {5, 200000} minus {2, 700000}
        // leaves -500000, borrows 1 and ends as {2, 500000}; -1500000 would borrow 2.
        const int64_t borrow = (-micros + kMicrosPerSecond - 1) / kMicrosPerSecond;
        time->tv_sec -= borrow;
        micros += borrow * kMicrosPerSecond;
    }
    time->tv_usec = static_cast<int32_t>(micros);
}

void aud_tick_init(void)
{
}

aud_tick_t aud_tick_from_utime(const aud_utime_t *time)
{
    const uint32_t seconds = static_cast<uint32_t>(time->tv_sec);
    // 1024 / 1000000 reduces to 16 / 15625, which keeps the product within 32 bits: 999999 * 16 is
    // 15999984 and gives 1023, while 500000 gives 512. tv_usec must be normalised and not
    // negative.
    const uint32_t fraction = static_cast<uint32_t>(time->tv_usec) * 16u / 15625u;
    return static_cast<aud_tick_t>(seconds * AUD_TICKS_PER_SECOND + fraction);
}

// Ticks follow the wall clock, so they jump when it is stepped; a failed reading gives 0.
aud_tick_t aud_tick_count(void)
{
    aud_utime_t now = {0, 0};
    aud_utime_get(&now);
    return aud_tick_from_utime(&now);
}

void aud_utime_from_ticks(aud_utime_t *time, aud_tick_t ticks)
{
    time->tv_sec = ticks / AUD_TICKS_PER_SECOND;
    // One tick is 15625 / 16 microseconds, rounded down: 512 ticks give 500000, but 1 tick gives
    // 976, which aud_tick_from_utime turns into 0.
    time->tv_usec = static_cast<int32_t>((ticks % AUD_TICKS_PER_SECOND) * 15625u / 16u);
}

void aud_ntime_from_ticks(aud_ntime_t *ntime, aud_tick_t ticks)
{
    ntime->tv_sec = static_cast<int32_t>(ticks / AUD_TICKS_PER_SECOND);
    // One tick is 1953125 / 2 nanoseconds; the largest product, 1023 * 1953125 = 1998046875, still
    // fits in 32 bits.
    ntime->tv_nsec = static_cast<int32_t>((ticks % AUD_TICKS_PER_SECOND) * 1953125u / 2u);
}

aud_error_t aud_usleep(const aud_utime_t *duration)
{
    if (!duration || duration->tv_sec < 0 || duration->tv_usec < 0)
        return AUD_ERR_INVALIDPARAMETER;
    // Whole seconds and the rest are slept separately, so an interruption in the first sleep skips
    // the second.
    if (duration->tv_sec > 0 && sleepFor(static_cast<time_t>(duration->tv_sec), 0) != 0)
        return AUD_ERR_INTERRUPTED;
    if (duration->tv_usec > 0) {
        // tv_usec may exceed a second: 2500000 sleeps 2 s and 500000000 ns, as nanosleep rejects
        // nanoseconds of 10^9 or more.
        const time_t seconds = duration->tv_usec / kMicrosPerSecond;
        const long nanos = static_cast<long>(duration->tv_usec % kMicrosPerSecond) * 1000L;
        if (sleepFor(seconds, nanos) != 0)
            return lastSystemError();
    }
    return AUD_SUCCESS;
}

aud_error_t aud_nsleep(const aud_ntime_t *duration)
{
    if (!duration || duration->tv_sec < 0)
        return AUD_ERR_INVALIDPARAMETER;
    if (duration->tv_sec > 0 && sleepFor(duration->tv_sec, 0) != 0)
        return AUD_ERR_INTERRUPTED;
    if (duration->tv_nsec >= 1000) {
        const aud_utime_t rest = {0, duration->tv_nsec / 1000};
        return aud_usleep(&rest);
    }
    return AUD_SUCCESS;
}

aud_error_t aud_ssleep(int seconds)
{
    const aud_utime_t duration = {seconds, 0};
    return aud_usleep(&duration);
}

aud_error_t aud_sleep_ms(unsigned int milliseconds)
{
    aud_utime_t duration = {0, 0};
    duration.tv_sec = milliseconds / 1000u;
    duration.tv_usec = static_cast<int32_t>((milliseconds % 1000u) * 1000u);
    aud_usleep(&duration);
    return AUD_SUCCESS;
}

aud_error_t aud_yield(void)
{
    return sched_yield() == 0 ? AUD_SUCCESS : AUD_ERR_SYSTEM;
}

void aud_random32_init(void)
{
    unsigned int seed = 0;
    if (getrandom(&seed, sizeof seed, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof seed)) {
        // No entropy yet (early boot): the clock and the process id still make
        // runs differ.
        aud_utime_t now = {0, 0};
        aud_utime_get(&now);
        seed = static_cast<unsigned int>(now.tv_sec) ^ static_cast<unsigned int>(now.tv_usec << 12)
            ^ static_cast<unsigned int>(getpid());
    }
    srandom(seed);
    // Set after srandom, so a thread that sees the flag finds the generator seeded.
    g_random_initialised.store(true);
}

uint32_t aud_random32(void)
{
    if (!g_random_initialised.load())
        aud_random32_init();
    // random() yields 0 to 2^31 - 1, so the top bit of the result is always 0.
    return static_cast<uint32_t>(random());
}

aud_error_t aud_platform_startup(void)
{
    aud_random32_init();
    return AUD_SUCCESS;
}

aud_error_t aud_platform_shutdown(void)
{
    return AUD_SUCCESS;
}

aud_error_t aud_pid_get(uint32_t *pid)
{
    if (pid)
        *pid = static_cast<uint32_t>(getpid());
    return AUD_SUCCESS;
}

void *aud_memdup(const void *data, size_t size)
{
    // At least one byte is requested, so for size 0 too a null result means no memory. The caller
    // releases the copy with free.
    void *copy = malloc(size ? size : 1);
    if (copy && size)
        memcpy(copy, data, size);
    return copy;
}

// The result points into path and lives as long as it does; a path ending in "/" gives empty text.
const char *aud_basename(const char *path)
{
    if (!path)
        return nullptr;
    const char *slash = strrchr(path, '/');
    return slash ? slash + 1 : path;
}

aud_error_t aud_os_get_vendor(char *buffer, size_t size)
{
    // The distribution's own name, first word ("Debian" of "Debian GNU/Linux").
    char name[128];
    if (readOsRelease("NAME", name, sizeof name)) {
        name[strcspn(name, " \t")] = '\0';
        return copyText(buffer, size, name);
    }
    struct utsname system;
    if (uname(&system) != 0)
        return copyText(buffer, size, "Linux");
    return copyText(buffer, size, system.sysname);
}

aud_error_t aud_os_get_name(char *buffer, size_t size)
{
    struct utsname system;
    if (uname(&system) != 0)
        return copyText(buffer, size, "Linux");
    return copyText(buffer, size, system.sysname);
}

aud_error_t aud_os_get_version(char *buffer, size_t size)
{
    if (!buffer)
        return AUD_ERR_INVALIDPARAMETER;
    struct utsname system;
    if (uname(&system) != 0)
        return AUD_ERR_SYSTEM;
    // The kernel release reads "6.1.0-18-amd64" or "6.18"; missing parts are 0.
    int parts[3] = {0, 0, 0};
    const char *text = system.release;
    if (!isdigit(static_cast<unsigned char>(*text)))
        return AUD_ERR_SYSTEM;
    // "6.18" stops after two parts and gives 6.18.0, "6.1.0-18-amd64" gives 6.1.0. The digit test
    // keeps strtol from taking a sign or blanks.
    for (int i = 0; i < 3 && isdigit(static_cast<unsigned char>(*text)); ++i) {
        char *end = nullptr;
        const long value = strtol(text, &end, 10);
        parts[i] = value > 0x7fffffffL ? 0x7fffffff : static_cast<int>(value);
        text = end;
        if (*text != '.')
            break;
        ++text;
    }
    // Three numbers of up to 10 digits, two dots and the terminator take at most 33 bytes.
    char version[40];
    const int length = snprintf(version, sizeof version, "%i.%i.%i", parts[0], parts[1], parts[2]);
    if (length < 0)
        return AUD_ERR_SYSTEM;
    return copyText(buffer, size, version);
}
