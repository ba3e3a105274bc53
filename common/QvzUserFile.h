#pragma once
// One face for a file the user keeps (settings, history, snapshot, labels, reports):
// read bounded, set aside, written whole. Every reader and writer of such a file goes
// through it, so the rules are composed in one place and no second path can skip one:
//
// - read: only a regular file (a FIFO or a device would block the reader for ever, a
//   folder reads as nothing), only up to the bound its format gives (QvzFileLimits.h:
//   what the program itself writes), checked before a byte is read;
// - set aside: a file that failed to read is kept as a copy of its bytes, "<name>.bad"
//   or the next free name, before anything is written over it (a link is followed to
//   the bytes it names: the copy is never the link, never a second name of the user's
//   file, and no later write reaches it); setting aside then removes the name alone, so
//   the file a link named, or the other names of a hard-linked file, keep their bytes
//   and their inode;
// - write: whole or not at all (QvzWholeFile.h), and never more than its reader takes:
//   a save over the bound is refused with an error and the old file kept, rather than
//   written and set aside at the next start.

#include "QvzWholeFile.h"

#include <QByteArray>
#include <QIODevice>
#include <QFile>
#include <QString>


// What a read found.
enum class EQvzUserFileRead {
    kRead,    // the bytes, every one of them
    kAbsent,  // nothing at the path
    kUnreadable, // not a regular file, or it could not be opened or read: nothing read
    kTooLarge,   // larger than the bound: nothing read
};

class QvzUserFile
{
public:
    QvzUserFile(const QString &path, qint64 maxBytes) : m_path(path), m_maxBytes(maxBytes) {}

    QString path() const { return m_path; }
    qint64 maxBytes() const { return m_maxBytes; }

    // The whole file into `bytes` (cleared otherwise).
    EQvzUserFileRead read(QByteArray *bytes) const;
    // Opens `file` (its name set to the path here) for a reader that takes it a line at
    // a time: kRead only for a regular file within the bound; `file` is closed otherwise.
    // (A file of the bound that grows past it is the reader's to stop at its bound.)
    EQvzUserFileRead open(QFile &file, QIODevice::OpenMode mode = QIODevice::ReadOnly) const;

    // Keeps a copy of the file's bytes as "<path>.bad" (or the next free name); the file
    // itself stays. True when kept, or when nothing is there; false leaves nothing may be
    // written over it. Anything but a regular file holds no bytes of ours and is moved
    // aside under that name (never opened); a folder is left where it is (false).
    bool keepAsBad() const;
    // keepAsBad(), then the path's name removed: what the user's file was (a link's
    // target, a hard link's inode) stays as it was. True when nothing stands at the path.
    bool setAside() const;
    // Moves what stands at the path aside, as it is, to "<path>.bad" (or the next free
    // name) without reading a byte of it: for a file of the program's own making (a
    // file dialog's state or lock) that is no longer of its kind, whose bytes are
    // nobody's work and may be too many to copy. True when moved, or when nothing is
    // there; false leaves it where it is.
    bool moveAside() const;

    // Replaces the file with `bytes`, whole. Refused, with the old file kept, when they
    // are more than the bound, cannot all be written, or the path names no regular file;
    // the result says why (`error`: the log's words).
    StQvzSaveResult saveWhole(const QByteArray &bytes, QString *error = nullptr) const;
    // The same with what `source` holds from where it stands to its end, copied a piece
    // at a time: refused, the old file kept, as soon as it holds more than the bound.
    // `mode` gives the file's permission bits (as chmod takes them); negative keeps
    // those of the file replaced, or what the umask leaves for a new one.
    StQvzSaveResult saveCopyOf(QIODevice &source, int mode = -1, QString *error = nullptr) const;

private:
    QString m_path;
    qint64 m_maxBytes = 0;
};
