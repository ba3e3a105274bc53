#pragma once
// A FIFO put in place of a file, and a bounded run of code that must not block on it.
//
// A reader that opens a FIFO for reading waits in open() until a writer comes, for
// ever. The test runs the code on a thread of its own and waits a bound that shows a
// hang, not a slow machine; if the code is still blocked then, the trap opens the
// FIFO for writing and closes it, so the blocked open() returns, reads an end of
// file and the thread ends: a failing check, never a hung test.

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QThread>

#include <atomic>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace FifoTrap {

inline bool Make(const QString &path)
{
    return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
}

inline bool IsFifo(const QString &path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISFIFO(st.st_mode);
}

// Opens each FIFO of `fifos` for writing and closes it again: a reader blocked in
// open() on one goes on, and reads an end of file.
inline void LetGo(const QStringList &fifos)
{
    for (const QString &fifo : fifos) {
        const int fd = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0)
            ::close(fd);
    }
}

// Runs `work` and waits at most `boundMs` for it. True when it ended within the bound.
// When it did not, every FIFO of `fifos` is opened for writing and closed again until
// the work ends, so a reader blocked on one goes on.
inline bool RunsWithin(const std::function<void()> &work, int boundMs, const QStringList &fifos)
{
    std::atomic<bool> done{false};
    std::thread runner([&] {
        work();
        done.store(true);
    });
    QElapsedTimer timer;
    timer.start();
    while (!done.load() && timer.elapsed() < boundMs)
        QThread::msleep(5);
    const bool inTime = done.load();
    while (!done.load()) {
        LetGo(fifos);
        QThread::msleep(20);
    }
    runner.join();
    return inTime;
}

} // namespace FifoTrap
