#pragma once
// A FIFO where a file is expected, and a watchdog that frees whoever blocks on it, so a
// test of code that would wait on it for ever fails with a message instead of hanging.
//
// Opening a FIFO for reading waits for a writer, and a read then waits for bytes. After
// its delay the watchdog opens the FIFO for writing without waiting (that succeeds only
// while a reader has it open) and closes it at once, again and again until it is
// stopped: a reader held in open() goes on, its read sees the end, and the watchdog
// remembers that it had to.

#include <QByteArray>
#include <QFile>
#include <QCoreApplication>
#include <QFileInfo>
#include <QString>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

class CFifoWatchdog
{
public:
    explicit CFifoWatchdog(const QString &fifo, int afterMs = 3000)
        : m_path(QFile::encodeName(fifo)), m_thread([this, afterMs] { Run(afterMs); })
    {
    }
    ~CFifoWatchdog() { Stop(); }
    CFifoWatchdog(const CFifoWatchdog &) = delete;
    CFifoWatchdog &operator=(const CFifoWatchdog &) = delete;

    // Ends the watchdog (at once) and says whether it had to free a reader.
    bool Stop()
    {
        {
            std::lock_guard<std::mutex> lock(m_lock);
            m_stop = true;
        }
        m_wake.notify_all();
        if (m_thread.joinable())
            m_thread.join();
        return m_freed.load();
    }

    // Makes a FIFO at `path` (anything there is removed first).
    static bool Make(const QString &path)
    {
        QFile::remove(path);
        return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
    }

private:
    void Run(int afterMs)
    {
        std::unique_lock<std::mutex> lock(m_lock);
        if (m_wake.wait_for(lock, std::chrono::milliseconds(afterMs), [this] { return m_stop; }))
            return;
        while (!m_stop) {
            const int fd = ::open(m_path.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) {
                m_freed.store(true);
                ::close(fd);
            }
            m_wake.wait_for(lock, std::chrono::milliseconds(20), [this] { return m_stop; });
        }
    }

    const QByteArray m_path;
    std::mutex m_lock;
    std::condition_variable m_wake;
    bool m_stop = false; // under m_lock
    std::atomic<bool> m_freed{false};
    std::thread m_thread; // last: it starts once the members it uses are made
};

// A FIFO in the icon folder beside the test's executable, named as a label file names a
// device's picture: the FIFO itself, or a link to it. Both are removed again with it.
class CIconFolderFifo
{
public:
    explicit CIconFolderFifo(bool link)
    {
        const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/icon/");
        const QString pid = QString::number(QCoreApplication::applicationPid());
        m_fifo = folder + QStringLiteral("zz_fifo_%1.png").arg(pid);
        m_name = link ? QStringLiteral("zz_fifolink_%1.png").arg(pid) : QFileInfo(m_fifo).fileName();
        m_paths = QStringList{m_fifo, folder + m_name};
        m_made = CFifoWatchdog::Make(m_fifo) && (!link || QFile::link(m_fifo, folder + m_name));
    }
    ~CIconFolderFifo()
    {
        for (const QString &path : m_paths)
            QFile::remove(path);
    }
    CIconFolderFifo(const CIconFolderFifo &) = delete;
    CIconFolderFifo &operator=(const CIconFolderFifo &) = delete;

    bool Made() const { return m_made; }
    // The FIFO's path, for its watchdog.
    QString Fifo() const { return m_fifo; }
    // The picture's file name as a label file gives it.
    QString Name() const { return m_name; }

private:
    QString m_fifo;
    QString m_name;
    QStringList m_paths;
    bool m_made = false;
};
