#pragma once
// The one ordered worker of the saves the window starts: the window's thread hands a
// save over and goes on, and never waits for a disk, a mount or a lock to take it.
//
// A save is given for a key (the path of the file it writes): saves run one after
// another in the order given, and a save given while one of the same key still waits
// takes its place, so the last state wins and a burst of changes costs one write. The
// one that runs is never touched: a newer one follows it. Whoever asks to be told is
// told of the outcome queued on its own thread, and a save that took the place of
// another tells that one's askers too (their state is within the newer one). An asker
// gone by then is told nothing.
//
// The program's end hands over its last saves and flushes them within its bound
// (Flush): a save still held then is left to the process's end.
//
// Threads: Post, Idle and Flush from any thread; the saves run on the queue's own
// worker, which starts with the first save and is never deleted.

#include "QvzWholeFile.h"

#include <QObject>
#include <QString>

#include <functional>

class CQvzSaveQueue
{
public:
    // Writes the file; false with `error` saying why.
    using Save = std::function<bool(QString *error)>;
    // The outcome, on the asker's thread.
    using Done = std::function<void(bool saved, const QString &error)>;

    // The program's queue. The first call makes it (any thread).
    static CQvzSaveQueue &Shared();

    // Queues `save` of `key`; `done`, when given, is called on `context`'s thread once
    // it (or a save that took its place) has run, unless `context` is gone by then.
    void Post(const QString &key, Save save, QObject *context = nullptr, Done done = {});

    // Nothing waits and nothing runs.
    bool Idle() const;
    // Waits at most ms for every save queued to have run: true when none is left. For
    // the program's end (a wait: told to QvzWindowWait first).
    bool Flush(int ms);

    // Saves run so far (tests).
    int SavesRun() const;

    // Called on the worker just before each save runs (tests: which saves run, and a
    // save held at work). Null: none.
    using SaveHook = void (*)(const QString &key);
    static void SetSaveHook(SaveHook hook);

private:
    CQvzSaveQueue();
    struct StState;
    StState *m_state;
};

// A save a user's action made, whose outcome is shown to the user (QvzShowSaveResult):
// `save` runs on the shared queue's worker under the key `path`, and its result comes
// back to `done` on `context`'s thread, unless `context` is gone by then. A save whose
// place a later one of the same file took is told that one's outcome.
void QvzPostUserSave(const QString &path, std::function<StQvzSaveResult()> save, QObject *context,
                     std::function<void(const StQvzSaveResult &)> done);
