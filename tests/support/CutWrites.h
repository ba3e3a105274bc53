#pragma once
// Writes cut short, the two ways a disk does it to a save: a file-size limit (ulimit -f,
// with SIGXFSZ ignored, so write() takes the bytes below the limit and then fails with
// EFBIG), and a disk that fills up (write() takes what fits, then fails with ENOSPC),
// injected through the whole-file writer's seam.

#include "common/QvzWholeFile.h"
#include "support/FileSizeLimit.h"

#include <QByteArray>
#include <QFile>

#include <atomic>
#include <cerrno>

#include <unistd.h>

// A disk with `bytes` free while it lives: the writes of the whole-file writer take
// that much in all, then are refused with ENOSPC.
class CDiskFull
{
public:
    explicit CDiskFull(qint64 bytes)
    {
        Free().store(bytes);
        QvzSetWholeFileWriteCall(&CDiskFull::Write);
    }
    ~CDiskFull() { QvzSetWholeFileWriteCall(nullptr); }
    CDiskFull(const CDiskFull &) = delete;
    CDiskFull &operator=(const CDiskFull &) = delete;

private:
    static std::atomic<qint64> &Free()
    {
        static std::atomic<qint64> free{0};
        return free;
    }
    static ssize_t Write(int fd, const void *data, size_t size)
    {
        const qint64 room = Free().load();
        if (room <= 0) {
            errno = ENOSPC;
            return -1;
        }
        const size_t take = static_cast<size_t>(qMin<qint64>(room, static_cast<qint64>(size)));
        const ssize_t n = ::write(fd, data, take);
        if (n > 0)
            Free().fetch_sub(n);
        return n;
    }
};

inline QByteArray CutWritesReadAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<cannot open>");
}
