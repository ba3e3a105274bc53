#include "QvzRegularFile.h"

#include <QTextStream>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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
