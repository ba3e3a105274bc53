#pragma once
// A folder made read-only for as long as it lives: a read-only bind mount of itself
// (root only).

#include <QByteArray>
#include <QFile>
#include <QString>

#include <sys/mount.h>

class CReadOnlyFolder
{
public:
    explicit CReadOnlyFolder(const QString &folder) : m_folder(QFile::encodeName(folder))
    {
        m_set = ::mount(m_folder.constData(), m_folder.constData(), nullptr, MS_BIND, nullptr) == 0;
        m_set = m_set
            && ::mount(nullptr, m_folder.constData(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0;
    }
    ~CReadOnlyFolder() { ::umount2(m_folder.constData(), MNT_DETACH); }
    CReadOnlyFolder(const CReadOnlyFolder &) = delete;
    CReadOnlyFolder &operator=(const CReadOnlyFolder &) = delete;
    bool IsSet() const { return m_set; }

private:
    QByteArray m_folder;
    bool m_set = false;
};
