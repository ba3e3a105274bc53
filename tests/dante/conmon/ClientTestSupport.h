#pragma once
// Helpers of the ConMon client tests: an environment without event loop whose log
// lines the test can read, byte conversions, and a bounded loop that drives a
// caller-driven client until a condition holds.

#include "dante/platform_shared/aud_env.h"
#include "dante/platform_shared/aud_log.h"
#include "dante/platform_shared/aud_time.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <sys/resource.h>
#include <sys/select.h>
#include <vector>

// An environment as the system's own threads have it (no event loop), with a log
// that keeps every line for the test.
class TestEnv
{
public:
    TestEnv()
    {
        m_log = aud_log_new();
        aud_log_set_threshold(m_log, AUD_LOG_SINK_CUSTOM, AUD_LOGLEVEL_VERBOSE);
        aud_log_set_custom_context(m_log, this);
        aud_log_set_custom_fn(m_log, &TestEnv::collect);
        m_env.log = m_log;
        m_env.events = nullptr;
        m_env.refcount = 1;
        m_env.flags = AUD_ENV_FLAG_LOCAL;
    }
    ~TestEnv() { aud_log_delete(m_log); }
    TestEnv(const TestEnv &) = delete;
    TestEnv &operator=(const TestEnv &) = delete;

    aud_env_t *env() { return &m_env; }
    QStringList lines() const { return m_lines; }
    void clear() { m_lines.clear(); }
    // Lines containing text.
    int count(const QString &text) const { return m_lines.filter(text).size(); }

private:
    static void collect(aud_log_t *log, const char *, aud_loglevel_t, const char *text, size_t length)
    {
        auto *self = static_cast<TestEnv *>(aud_log_get_custom_context(log));
        self->m_lines << QString::fromUtf8(text, int(length)).trimmed();
    }

    aud_env_t m_env{};
    aud_log_t *m_log = nullptr;
    QStringList m_lines;
};

inline QByteArray toBytes(const std::vector<uint8_t> &bytes)
{
    return QByteArray(reinterpret_cast<const char *>(bytes.data()), int(bytes.size()));
}

inline QByteArray toBytes(const void *data, size_t size)
{
    return QByteArray(static_cast<const char *>(data), int(size));
}

// Waits on socket (up to 10 ms a turn) and calls process, until done() holds or
// timeoutMs passed. Returns done().
inline bool pumpUntil(int socket, const std::function<void()> &process, const std::function<bool()> &done,
                      int timeoutMs = 3000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        if (socket >= 0 && socket < FD_SETSIZE) {
            fd_set readable;
            FD_ZERO(&readable);
            FD_SET(socket, &readable);
            timeval wait = {0, 10000};
            select(socket + 1, &readable, nullptr, nullptr, &wait);
        }
        process();
    }
    return true;
}

// Makes room for descriptors at and a little above FD_SETSIZE; false when the
// process may not have them.
inline bool roomAboveSelectLimit()
{
    rlimit files;
    if (getrlimit(RLIMIT_NOFILE, &files) != 0)
        return false;
    const rlim_t wanted = rlim_t(FD_SETSIZE) + 64;
    if (files.rlim_cur >= wanted)
        return true;
    files.rlim_cur = wanted;
    if (files.rlim_max < wanted)
        files.rlim_max = wanted;
    return setrlimit(RLIMIT_NOFILE, &files) == 0;
}

// A monotonic time value shifted from now, as the clients keep their due times.
inline aud_utime_t nowPlusMs(int64_t milliseconds)
{
    aud_utime_t time;
    aud_utime_get_monotonic(&time);
    aud_utime_t shift;
    const int64_t absolute = milliseconds < 0 ? -milliseconds : milliseconds;
    shift.tv_sec = absolute / 1000;
    shift.tv_usec = int32_t((absolute % 1000) * 1000);
    if (milliseconds < 0)
        aud_utime_sub(&time, &shift);
    else
        aud_utime_add(&time, &shift);
    return time;
}
