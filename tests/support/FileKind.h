#pragma once
// What stands at a path, told apart without opening it or following a link.

#include <QDir>
#include <QFile>
#include <QString>

#include <cstring>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

// "none", "file", "fifo", "folder", "link" or "other".
inline QString FileKindAt(const QString &path)
{
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return QStringLiteral("none");
    if (S_ISREG(st.st_mode))
        return QStringLiteral("file");
    if (S_ISFIFO(st.st_mode))
        return QStringLiteral("fifo");
    if (S_ISDIR(st.st_mode))
        return QStringLiteral("folder");
    if (S_ISLNK(st.st_mode))
        return QStringLiteral("link");
    return QStringLiteral("other");
}

// Makes at `path` what a save must never replace: "fifo", "socket", "device" (a character
// node of our own, root only; never a system one), "folder", or "link to a device" /
// "link to a fifo" / "link to a folder": a link to one made at "<path>.node".
inline bool MakeFileKindAt(const QString &path, const QString &kind)
{
    const QByteArray raw = QFile::encodeName(path);
    if (kind.startsWith(QLatin1String("link to a "))) {
        const QString node = path + QStringLiteral(".node");
        return MakeFileKindAt(node, kind.mid(10))
            && ::symlink(QFile::encodeName(node).constData(), raw.constData()) == 0;
    }
    if (kind == QLatin1String("fifo"))
        return ::mkfifo(raw.constData(), 0600) == 0;
    if (kind == QLatin1String("device"))
        return ::mknod(raw.constData(), S_IFCHR | 0600, makedev(1, 3)) == 0;
    if (kind == QLatin1String("folder"))
        return QDir().mkpath(path);
    if (kind == QLatin1String("socket")) {
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        if (size_t(raw.size()) >= sizeof address.sun_path)
            return false;
        std::memcpy(address.sun_path, raw.constData(), size_t(raw.size()));
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        if (fd < 0)
            return false;
        const bool bound = ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
        ::close(fd);
        return bound;
    }
    return false;
}
