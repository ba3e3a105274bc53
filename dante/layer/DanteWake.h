#pragma once
// A descriptor that a stop request makes readable, so a Dante thread waiting in
// select on its library's sockets wakes at once instead of at the end of its wait.
// Without the descriptor (the system refused one) the waits simply run their time.

#include <sys/eventfd.h>
#include <sys/select.h>
#include <unistd.h>

#include <cstdint>

class CDanteWake
{
public:
    CDanteWake() : m_fd(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}
    ~CDanteWake()
    {
        if (m_fd >= 0)
            close(m_fd);
    }
    CDanteWake(const CDanteWake &) = delete;
    CDanteWake &operator=(const CDanteWake &) = delete;

    void Raise()
    {
        if (m_fd >= 0) {
            const uint64_t one = 1;
            [[maybe_unused]] const ssize_t written = write(m_fd, &one, sizeof one);
        }
    }
    void Clear()
    {
        if (m_fd >= 0) {
            uint64_t count = 0;
            [[maybe_unused]] const ssize_t taken = read(m_fd, &count, sizeof count);
        }
    }
    // Adds the descriptor to a read set whose highest descriptor + 1 is *n.
    void AddTo(fd_set *set, int *n) const
    {
        if (m_fd >= 0 && m_fd < FD_SETSIZE) {
            FD_SET(m_fd, set);
            if (m_fd + 1 > *n)
                *n = m_fd + 1;
        }
    }
    bool IsIn(const fd_set *set) const { return m_fd >= 0 && m_fd < FD_SETSIZE && FD_ISSET(m_fd, set); }

private:
    const int m_fd;
};
