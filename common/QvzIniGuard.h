#pragma once
// Values of an INI file that Qt's INI reader would turn into objects, and the check of
// a settings file before it is read.
//
// The program reads and writes its INI files through a format of its own
// (QvzIniFormat.h), which never streams an object whatever the spelling; the lines
// found here are left out of what the program reads all the same, and kept in ".bad"
// when the store is mended.
//
// QSettings (IniFormat, and the native format on Linux) reads a value, or any element
// of a comma-separated list, that once its escapes are undone reads "@Variant(...)" or
// "@DateTime(...)" through QDataStream into whatever registered type it names, GUI
// types included; a garbled one crashes the process as the file is loaded. None of the
// values the program reads is ever such an object, so a line holding one is left out
// before the reader sees the file.
//
// The reading of lines and values follows what QSettings does (checked against it in
// the tests): a value runs to the end of its line or to a ';' outside double quotes; a
// backslash escapes the next character (a line break too, which joins the next line)
// and double quotes may hold line breaks; its elements are split at commas outside
// quotes, blanks around them dropped, quotes removed, the escapes \a \b \f \n \r \t \v
// \" \' \? \\ undone, \x and \ followed by octal digits taking as many digits as
// follow; "@@" at the start reads as a literal '@'.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// How raw bytes of a value are decoded: byte for byte (bytes of 0x80 and above never
// spell a marker's characters, however decoded), or as UTF-8 a run at a time.
enum class EQvzIniText { kLatin1, kUtf8 };

// The elements of a value (the text after '=' up to the end of its line, as the
// reader delimits lines) as the INI reader reads them: one element, or more when the
// value is a comma-separated list.
QStringList QvzIniValueElements(const QByteArray &value, EQvzIniText text = EQvzIniText::kLatin1);

// The section and key lines of INI text, in order, as the reader delimits them (a
// UTF-8 byte order mark at the start skipped, comments and lines without '=' left
// out): a section line gives its name (the text up to its ']', blanks trimmed), a key
// line its key (blanks trimmed) and the raw text of its value; nothing is undone.
struct StQvzIniLine {
    bool section = false;
    QByteArray key;
    QByteArray value;
};
QList<StQvzIniLine> QvzIniLines(const QByteArray &bytes);

// The key lines of an INI file (section lines, comments and lines without '=' left
// out), in order: the key as written (blanks trimmed, nothing undone) and the
// elements of its value.
struct StQvzIniEntry {
    QString key;
    QStringList elements;
};
QList<StQvzIniEntry> QvzIniEntries(const QByteArray &bytes);

// Whether the INI reader would read an element as an object through QDataStream.
bool QvzIniIsStreamedValue(const QString &element);

// `bytes` without the lines whose value (or an element of it) the INI reader would
// read as an object; the keys of those lines (as written, blanks trimmed) are added to
// `droppedKeys`. Everything else is kept byte for byte.
QByteArray QvzIniWithoutStreamedValues(const QByteArray &bytes, QStringList *droppedKeys = nullptr);

// Checks the program's own settings file `path` before anything reads it, as a store
// loads it (QvzIniStore::load): only a regular file of at most `maxBytes` bytes holding
// no such lines is left as it is. One that is not a regular file (a FIFO would block the
// reader's open for ever) or is larger is kept as "<path>.bad" (a copy of its bytes) and
// removed; one that holds such lines is kept as "<path>.bad" and saved whole again
// without them (the lines left out logged with their keys). No lock file is looked at.
// 0 nothing to change or no file; 1 the file was set aside or mended; -1 it could not
// be read, set aside or mended (a full disk): it is left as it was, and nothing may
// write over it.
int QvzMendIniFile(const QString &path, qint64 maxBytes);
