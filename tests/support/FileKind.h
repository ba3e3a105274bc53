#pragma once
// What stands at a path, told apart without opening it or following a link.

#include <QFile>
#include <QString>

#include <sys/stat.h>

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
