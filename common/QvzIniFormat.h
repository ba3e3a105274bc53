#pragma once
// The INI form of the program's settings files, read and written by our own code and
// handed to QSettings as a format of its own.
//
// Qt's own INI reader reads a value spelled "@Variant(...)" or "@DateTime(...)"
// through QDataStream into whatever registered type it names, and a garbled one
// crashes the process as the file is loaded; what decides the spelling is the text
// after its escapes are undone and its bytes decoded, which no check of the raw bytes
// can predict for every spelling. This reader never streams anything: a value is a
// string, a list of strings, or one of the plain spellings Qt's writer uses for the
// types the program stores ("@ByteArray(...)", "@String(...)", "@Invalid()",
// "@Size(w h)", "@Point(x y)", "@Rect(x y w h)", "@@" for a leading '@'), decoded
// here; a key holding an object spelling is left out and logged.
//
// Files of Qt's INI writer read back the same: sections ("[General]" the top level,
// "[%General]" a group of that name), keys with "%XX", "%UXXXX" and '\' for '/',
// quoted values, escapes, comma lists, ';' comments, a UTF-8 byte order mark. Raw
// text bytes are UTF-8. The writer writes exactly what Qt's INI writer writes for the
// same plain values, and refuses every other type rather than stream it.

#include <QByteArray>
#include <QIODevice>
#include <QSettings>
#include <QStringList>

// The format, registered on first use (any thread). QSettings(path, QvzIniFormat())
// reads and writes only `path`, through the functions below. Files larger than the
// largest settings file the program writes are not read (QSettings::FormatError).
QSettings::Format QvzIniFormat();

// The keys and values of INI text `bytes` (at most a settings file's bound: callers
// bound it), as QSettings keys ("group/key"). Keys whose value is an object spelling
// are left out of `map` and added to `dropped` when given; key lines read by nobody (a
// key under an empty section, a doubled or trailing slash) are left out too and added,
// as spelled, to `unread`: a map written back would not hold them.
void QvzIniReadMap(const QByteArray &bytes, QSettings::SettingsMap *map, QStringList *dropped = nullptr,
                   QStringList *unread = nullptr);

// INI text of `map`; false (and `bytes` untouched) when a value is of a type the
// reader would not give back (anything but invalid, strings, numbers, booleans, byte
// arrays, lists of those, sizes, points and rectangles).
bool QvzIniWriteMap(const QSettings::SettingsMap &map, QByteArray *bytes);

// The bytes of the line QvzIniWriteMap writes for `key` ("group/key": its last part is
// written in the group's section) and `value`, line feed included; -1 when the value
// has no INI form.
int QvzIniLineBytes(const QString &key, const QVariant &value);

// QSettings' read and write functions of the format. The write function writes the
// whole text to `device` and returns false unless every byte was taken (and, for a
// file, flushed), so QSettings never commits a file cut short.
bool QvzIniReadDevice(QIODevice &device, QSettings::SettingsMap &map);
bool QvzIniWriteDevice(QIODevice &device, const QSettings::SettingsMap &map);
