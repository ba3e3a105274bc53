#pragma once
// A settings file of the program in INI form (the window's store "Meshlook.conf",
// "setting.ini", "vlan_setting.ini"): its values by "group/key", read once from the
// file's bytes through the bounded reader of a user's file (QvzUserFile.h) and our own
// INI format (QvzIniReadMap), and written back whole (QvzUserFile::saveWhole, QvzIniWriteMap):
// the files keep the form and the keys QSettings gave them, byte for byte, and read
// back the same both ways.
//
// No lock file is taken, read or looked at. QSettings takes a QLockFile beside every
// file it writes ("<file>.lock", waited for without a bound): a lock left by a kill
// during a save, another host's, another user's, a link to nothing or a folder there
// held the start for 30 s, for ever, or kept the store unread. The program is a single
// instance and the only writer of its settings files, and each save replaces its file
// whole by a rename: a reader sees the old file or the new one, never a mix, with no
// lock. So whatever stands at "<file>.lock" is never opened, waited for or removed.
//
// Threads: one store object on one thread; each object reads its file when loaded.

#include "QvzUserFile.h"

#include <QSettings>
#include <QString>
#include <QStringList>
#include <QVariant>

class QvzIniStore
{
public:
    // `maxBytes`: the file's bound (QvzFileLimits.h), for reading and for writing.
    QvzIniStore(const QString &path, qint64 maxBytes) : m_file(path, maxBytes) {}

    // What load does with a file it cannot take as it is.
    enum class ELoad {
        kMend,     // sets it aside (kept as ".bad" first) or saves it without the lines it cannot take
        kReadOnly, // reads what it can, changes nothing on disk, and the store is then not written
    };
    // Reads the file (again, when called again; values set since are dropped).
    //  0 read, or there is no file (no values);
    //  1 (kMend) what stood there was no store of ours (not a regular file, larger than
    //    the bound): kept as ".bad" and removed, the store starts empty; or it held
    //    lines Qt's reader would read as objects (QvzIniGuard.h): kept as ".bad" and
    //    saved whole again without those lines, its other values read (a value that
    //    reads as an object only once decoded is read as absent, the file left as it is);
    // -1 it could be neither read nor set aside or mended (a folder, a full disk), or
    //    (kReadOnly) could not be read: the file stays as it was and the store never
    //    writes it; the values are those that could be read.
    // kReadOnly gives 0 for a file with lines it leaves out, and is then not written.
    int load(ELoad mode = ELoad::kMend);

    // Whether load found a file there and read it.
    bool found() const { return m_found; }
    // Whether sync may write the file.
    bool writable() const { return m_writable; }
    QString fileName() const { return m_file.path(); }

    QVariant value(const QString &key, const QVariant &fallback = QVariant()) const;
    bool contains(const QString &key) const;
    void setValue(const QString &key, const QVariant &value);
    // Keys below are taken within `group` until the matching endGroup.
    void beginGroup(const QString &group);
    void endGroup();

    // Writes the whole file when a value was set since it was read. True when written, or
    // when nothing changed. False, with the file as it was and `error` saying why, when
    // the store may not be written, a value has no INI form, the text would be more than
    // the file's reader takes, or the disk refused a byte.
    bool sync(QString *error = nullptr);

    const QSettings::SettingsMap &values() const { return m_map; }

private:
    QString FullKey(const QString &key) const;

    QvzUserFile m_file;
    QSettings::SettingsMap m_map;
    QStringList m_groups;
    bool m_writable = true;
    bool m_found = false;
    bool m_changed = false;
};
