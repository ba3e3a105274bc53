#pragma once
// A request the user cancelled sends nothing more: no further attempt, no next page,
// no restart. The thread that runs a cancellable request (a dialog's request sender)
// opens a CQvzCancelScope with the flag its owner sets on Cancel, Escape or Close; the
// request engine asks Cancelled() before every frame it would send for that request
// and ends the request instead (with its cancelled result) once the flag is set.
// Scopes nest per thread: the innermost one counts. Without a scope nothing is
// cancelled.

#include <atomic>

class CQvzCancelScope
{
public:
    explicit CQvzCancelScope(const std::atomic<bool> *cancel);
    ~CQvzCancelScope();
    CQvzCancelScope(const CQvzCancelScope &) = delete;
    CQvzCancelScope &operator=(const CQvzCancelScope &) = delete;

    // Whether the innermost scope open on this thread has been cancelled.
    static bool Cancelled();

private:
    const std::atomic<bool> *m_cancel;
    const std::atomic<bool> *m_outer;
};
