#include "QvzRegularFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

bool QvzOpenRegularFile(QFile &file, QIODevice::OpenMode mode)
{
    if (file.isOpen())
        file.close();
    // Only reading is offered: writers go through QSaveFile, which replaces the
    // path whatever stood there.
    if (mode & (QIODevice::WriteOnly | QIODevice::Append | QIODevice::Truncate))
        return false;
    const QByteArray path = QFile::encodeName(file.fileName());
    if (path.isEmpty())
        return false;
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer.
    const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return false;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return false;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    if (!file.open(fd, mode | QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    return true;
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
