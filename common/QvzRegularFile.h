#pragma once
// Opening the files a user or another program may have put in place of ours.
//
// Anything that is not a regular file (a FIFO, a device, a socket) can block an
// open() or a read() for ever, and a directory reads as nothing. Every reader of a
// file named by a setting, a dialog or a folder search opens it through these, so
// such a path is refused at once instead of freezing the thread that reads it.

#include <QByteArray>
#include <QFile>
#include <QString>

class QTextStream;

// Opens `file` (its name already set) for reading, only when it is a regular file
// (a link is followed). The open itself never blocks; the descriptor is checked
// after it is open, so the check and the read speak of the same file. False, with
// the file closed, for anything else or when it cannot be opened.
bool QvzOpenRegularFile(QFile &file, QIODevice::OpenMode mode = QIODevice::ReadOnly);

// Opens `file` for reading on `path` when it names a resource compiled into the
// program (":/..."): no file system is reached, so nothing can block, and reading is
// the only mode there is. False, with the file closed and unnamed, for any other path
// or a resource the program does not hold.
bool QvzOpenResource(const QString &path, QFile &file);

// Whether `path` names a regular file (a link is followed).
bool QvzIsRegularFile(const QString &path);

// Whether `path` names nothing, or a regular file: what a reader that treats a
// missing file as empty (QSettings over an INI file) may be handed.
bool QvzIsRegularFileOrAbsent(const QString &path);

// What a bounded line read gives.
enum class EQvzLine {
    Line,    // a line, without its line end
    End,     // the end of the input: no line
    TooLong, // a line longer than the bound: not read, and the input is read no further
};

// The next line of `in`, of at most `maxBytes` bytes without its line feed (a CR
// before it stays). The bytes read are never more than the bound and a line feed:
// an over-long line is never held whole.
EQvzLine QvzReadBoundedLine(QIODevice &in, int maxBytes, QByteArray *line);

// The next line of a text stream, of at most `maxChars` characters without its line
// end (LF or CR LF), held no longer than that bound and its line end.
EQvzLine QvzReadBoundedLine(QTextStream &in, int maxChars, QString *line);
