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

#include <QSet>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <QVariant>

// The bounds of a store.
struct StQvzIniBounds {
    // No save writes more; a file of up to this is read as it is.
    qint64 fileBytes = 0;
    // A larger file, up to this, is still read (0: none is): its first save leaves out
    // what the program does not use, and keeps the file whole as ".bad" first.
    qint64 readBytes = 0;
    // The longest line the program writes for one of its own keys (0: any): a longer one
    // is no value the program wrote: it reads as absent, and goes with what the program
    // does not use.
    int ownLineBytes = 0;
};

class QvzIniStore
{
public:
    // `maxBytes`: the file's bound (QvzFileLimits.h), for reading and for writing.
    QvzIniStore(const QString &path, qint64 maxBytes) : QvzIniStore(path, StQvzIniBounds{maxBytes, 0, 0}) {}
    QvzIniStore(const QString &path, const StQvzIniBounds &bounds) : m_file(path, bounds.fileBytes), m_bounds(bounds) {}

    // What load does with a file it cannot take as it is.
    enum class ELoad {
        kMend,     // sets it aside (kept as ".bad" first) or saves it without the lines it cannot take
        kReadOnly, // reads what it can, changes nothing on disk, and the store is then not written
    };
    // Reads the file (again, when called again; values set since are dropped).
    //  0 read, or there is no file (no values); a file larger than the bound but within
    //    the read bound is read too (oversized()): its next sync writes it;
    //  1 (kMend) what stood there was no store of ours (not a regular file, larger than
    //    the read bound): kept as ".bad" and removed, the store starts empty; or it held
    //    lines Qt's reader would read as objects (QvzIniGuard.h): kept as ".bad" and
    //    saved whole again without those lines, its other values read;
    // -1 it could be neither read nor set aside or mended (a folder, a full disk), or
    //    (kReadOnly) could not be read: the file stays as it was and the store never
    //    writes it; the values are those that could be read (found() tells whether it
    //    was read: a file that could not be mended was, and its values are there).
    // A line whose value reads as an object is never taken: the key keeps the value of
    // an earlier line, or is absent; of plain lines of one key the last one counts.
    // kReadOnly gives 0 for a file with lines it leaves out, and is then not written.
    int load(ELoad mode = ELoad::kMend);

    // Whether load found a file there and read it.
    bool found() const { return m_found; }
    // Whether sync may write the file.
    bool writable() const { return m_writable; }
    // Whether the file read was larger than the bound: sync writes it within the bound.
    bool oversized() const { return m_oversized; }
    QString fileName() const { return m_file.path(); }

    // Every key asked for (value, contains) or set is one of the program's own: a save
    // that must leave something out to stay within the bound keeps those. A value whose
    // line is longer than the own line bound reads as absent.
    QVariant value(const QString &key, const QVariant &fallback = QVariant()) const;
    bool contains(const QString &key) const;
    void setValue(const QString &key, const QVariant &value);
    // Keys below are taken within `group` until the matching endGroup.
    void beginGroup(const QString &group);
    void endGroup();
    // The program's own keys ("group/key"): those of another opening of the same store
    // taken over, so a save of this one keeps them too.
    QSet<QString> ownKeys() const { return m_own; }
    void addOwnKeys(const QSet<QString> &keys) { m_own.unite(keys); }

    // Writes the whole file when a value was set since it was read (or it was read
    // oversized). True when written, or when nothing changed. When the text would be more
    // than the bound, the file is first kept whole as ".bad" and written with the
    // program's own keys alone (those whose line is within the own line bound): what the
    // program does not use goes, the user's change is written, and memory then holds what
    // the file holds. False, with the file as it was and `error` saying why, when the store
    // may not be written, a value has no INI form, the copy could not be kept, or the disk
    // refused a byte. `result`, when given, gets the outcome: the disk's refusal as the
    // whole-file writer tells it, any other reason in `detail`.
    bool sync(QString *error = nullptr, StQvzSaveResult *result = nullptr);

    const QSettings::SettingsMap &values() const { return m_map; }

private:
    QString FullKey(const QString &key) const;
    // Whether the value is one the program may have written for a key of its own: its
    // line within the own line bound.
    bool OwnValueAt(QSettings::SettingsMap::const_iterator it) const;

    QvzUserFile m_file;
    StQvzIniBounds m_bounds;
    QSettings::SettingsMap m_map;
    QStringList m_groups;
    mutable QSet<QString> m_own;
    bool m_writable = true;
    bool m_found = false;
    bool m_changed = false;
    bool m_oversized = false;
    // The file read holds lines its map leaves out: kept as ".bad" before a save.
    bool m_unread = false;
};
