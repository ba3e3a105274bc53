#include "QvzRegularFile.h"
#include "QvzRegularFd.h"

#include <QTextStream>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The descriptor of a regular file at `path` open for reading, or -1 (errno set).
int OpenRegular(const char *path)
{
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer.
    const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return -1;
    struct stat st {};
    const bool stated = ::fstat(fd, &st) == 0;
    const int error = stated ? EINVAL : errno;
    if (!stated || !S_ISREG(st.st_mode)) {
        ::close(fd);
        errno = error;
        return -1;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return fd;
}

} // namespace

int QvzOpenRegularFd(const char *path, long long maxBytes)
{
    if (!path || !*path) {
        errno = ENOENT;
        return -1;
    }
    const int fd = OpenRegular(path);
    if (fd < 0)
        return -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || st.st_size > maxBytes) {
        ::close(fd);
        errno = EFBIG;
        return -1;
    }
    return fd;
}

bool QvzOpenRegularFile(QFile &file, QIODevice::OpenMode mode)
{
    if (file.isOpen())
        file.close();
    // Only reading is offered: writers go through QvzWholeFile, which replaces the
    // path whatever stood there.
    if (mode & (QIODevice::WriteOnly | QIODevice::Append | QIODevice::Truncate))
        return false;
    const QByteArray path = QFile::encodeName(file.fileName());
    if (path.isEmpty())
        return false;
    const int fd = OpenRegular(path.constData());
    if (fd < 0)
        return false;
    if (!file.open(fd, mode | QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    return true;
}

bool QvzOpenResource(const QString &path, QFile &file)
{
    if (file.isOpen())
        file.close();
    // Qt reads a name that starts with ':' from the resources compiled in, and only
    // such a name.
    if (!path.startsWith(QLatin1Char(':'))) {
        file.setFileName(QString());
        return false;
    }
    file.setFileName(path);
    if (file.open(QIODevice::ReadOnly))
        return true;
    file.setFileName(QString());
    return false;
}

bool QvzIsRegularFile(const QString &path)
{
    struct stat st {};
    const QByteArray name = QFile::encodeName(path);
    return !name.isEmpty() && ::stat(name.constData(), &st) == 0 && S_ISREG(st.st_mode);
}

bool QvzIsRegularFileOrAbsent(const QString &path)
{
    struct stat st {};
    const QByteArray name = QFile::encodeName(path);
    if (name.isEmpty())
        return false;
    if (::stat(name.constData(), &st) != 0)
        return errno == ENOENT;
    return S_ISREG(st.st_mode);
}

EQvzLine QvzReadBoundedLine(QIODevice &in, int maxBytes, QByteArray *line)
{
    line->clear();
    if (in.atEnd())
        return EQvzLine::End;
    // Room for the bound, one byte more to tell an over-long line, the line feed and
    // the terminator QIODevice::readLine writes.
    const int room = maxBytes + 3;
    line->resize(room);
    const qint64 n = in.readLine(line->data(), room);
    if (n <= 0) {
        line->clear();
        return EQvzLine::End;
    }
    line->resize(static_cast<int>(n));
    if (line->endsWith('\n'))
        line->chop(1);
    if (line->size() > maxBytes) {
        line->clear();
        return EQvzLine::TooLong;
    }
    return EQvzLine::Line;
}

EQvzLine QvzReadBoundedLine(QTextStream &in, int maxChars, QString *line)
{
    line->clear();
    if (in.atEnd())
        return EQvzLine::End;
    // The stream counts the line end within its bound: CR LF takes two.
    *line = in.readLine(static_cast<qint64>(maxChars) + 2);
    if (line->size() > maxChars) {
        line->clear();
        return EQvzLine::TooLong;
    }
    return EQvzLine::Line;
}
