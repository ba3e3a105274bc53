#include "QvzSavedFiles.h"

#include "QvzLog.h"
#include "QvzRegularFile.h"
#include "QvzWholeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString FreeBadName(const QString &path, int n)
{
    const QString bad = path + QStringLiteral(".bad");
    return n == 1 ? bad : bad + QLatin1Char('.') + QString::number(n);
}

// rename() without replacing what is at `to`: RENAME_NOREPLACE, or where a file system
// lacks it, a second name made by link() (which never replaces) and the first removed.
bool RenameNoReplace(const QByteArray &from, const QByteArray &to, int *error)
{
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS) {
        *error = errno;
        return false;
    }
    if (::link(from.constData(), to.constData()) != 0) {
        *error = errno;
        return false;
    }
    ::unlink(from.constData());
    return true;
}

} // namespace

QString QvzStagingRecordPath(const QString &folder)
{
    return QDir(folder).absoluteFilePath(QStringLiteral(".meshlook_saving.rec"));
}

QStringList QvzRemoveSaveLeftovers(const QString &folder)
{
    QStringList removed;
    if (!QFileInfo(folder).isDir())
        return removed;
    const QList<StQvzStagedFile> left = QvzStartStagingRecord(QvzStagingRecordPath(folder));
    for (const StQvzStagedFile &file : left) {
        // The name alone proves nothing: only the file the program made, still there.
        if (!QvzIsStagedFile(file))
            continue;
        if (::unlink(QFile::encodeName(file.path).constData()) == 0) {
            removed.append(file.path);
            qCDebug(lcCommon) << "removed the leftover of a cut-short save or copy:" << file.path;
        } else {
            qCDebug(lcCommon) << "cannot remove the leftover of a cut-short save or copy:" << file.path;
        }
    }
    return removed;
}

bool QvzMoveFileAsBad(const QString &path)
{
    const QByteArray from = QFile::encodeName(path);
    struct stat st {};
    if (::lstat(from.constData(), &st) != 0)
        return errno == ENOENT;
    for (int n = 1; n <= kQvzMaxBadCopies; ++n) {
        const QString bad = FreeBadName(path, n);
        int error = 0;
        if (RenameNoReplace(from, QFile::encodeName(bad), &error)) {
            qCDebug(lcCommon) << "moved" << path << "aside as" << bad;
            return true;
        }
        if (error != EEXIST) {
            qCDebug(lcCommon) << "cannot move" << path << "aside as" << bad;
            return false;
        }
    }
    qCDebug(lcCommon) << "no free name to move" << path << "aside";
    return false;
}

bool QvzKeepFileAsBad(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink())
        return true;
    if (info.isDir())
        return false;
    if (!QvzIsRegularFile(path)) {
        // A FIFO, a device or a socket would block the copy for ever, and holds nothing
        // of ours: it is moved aside, never opened.
        return QvzMoveFileAsBad(path);
    }
    QFile in(path);
    if (!QvzOpenRegularFile(in)) {
        qCDebug(lcCommon) << "cannot keep" << path << "as .bad: it cannot be read";
        return false;
    }
    // The copy is staged beside the kept name and linked under the first free one. Only
    // the stretches that hold data are copied: a sparse file of gigabytes (one a reader
    // refused for its size) is kept in a moment, and takes no more room than it did.
    QvzWholeFile out(path + QStringLiteral(".bad"));
    if (!out.open())
        return false;
    const int fd = in.handle();
    const qint64 size = in.size();
    qint64 at = 0;
    char buffer[65536];
    while (at < size) {
        off_t data = ::lseek(fd, static_cast<off_t>(at), SEEK_DATA);
        if (data < 0 && errno == ENXIO)
            break; // a hole to the end
        if (data < 0)
            data = static_cast<off_t>(at); // no holes told: all of it is data
        off_t hole = ::lseek(fd, data, SEEK_HOLE);
        if (hole < 0)
            hole = static_cast<off_t>(size);
        if (!out.skipTo(data))
            return false;
        for (qint64 from = data; from < hole;) {
            const ssize_t n = ::pread(fd, buffer, static_cast<size_t>(qMin<qint64>(sizeof buffer, hole - from)), from);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                qCDebug(lcCommon) << "cannot keep" << path << "as .bad: it cannot be read";
                return false;
            }
            if (!out.write(buffer, n))
                return false;
            from += n;
        }
        at = hole;
    }
    if (!out.skipTo(size))
        return false;
    QString taken;
    if (!out.commitToFreeName(path + QStringLiteral(".bad"), &taken))
        return false;
    qCDebug(lcCommon) << "kept" << path << "as" << taken;
    return true;
}
