#pragma once
// A limit on the size of the files a process writes (ulimit -f), for tests of saves cut
// short and of programs started under such a limit.

#include <signal.h>
#include <sys/resource.h>

// Limits the size of every file this process writes while it lives. By default this
// process ignores SIGXFSZ meanwhile, so write() takes the bytes below the limit and then
// fails with EFBIG. With `ForStartedPrograms` it catches the signal with a handler of its
// own instead: a program it starts gets the signal's default action back (a handler,
// unlike an ignored signal, does not outlive exec), so that program meets the limit as
// one the user starts from a limited shell.
class CFileSizeLimit
{
public:
    enum Signal { IgnoredHere, ForStartedPrograms };
    explicit CFileSizeLimit(rlim_t bytes, Signal signal = IgnoredHere)
    {
        struct sigaction action {};
        action.sa_handler = signal == IgnoredHere ? SIG_IGN : &CFileSizeLimit::Caught;
        sigemptyset(&action.sa_mask);
        sigaction(SIGXFSZ, &action, &m_savedAction);
        getrlimit(RLIMIT_FSIZE, &m_saved);
        rlimit limit = m_saved;
        limit.rlim_cur = bytes;
        m_set = setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~CFileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_saved);
        sigaction(SIGXFSZ, &m_savedAction, nullptr);
    }
    CFileSizeLimit(const CFileSizeLimit &) = delete;
    CFileSizeLimit &operator=(const CFileSizeLimit &) = delete;
    bool IsSet() const { return m_set; }

private:
    static void Caught(int) {}

    rlimit m_saved{};
    struct sigaction m_savedAction {};
    bool m_set = false;
};
