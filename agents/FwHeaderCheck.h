#pragma once
// The header check of a firmware file: whether the file is one of the model's
// (its signature), and which revision it carries. Pure functions over the file's
// bytes, so any thread may call them.
//
// Every read stays inside the file's data: the window taken from the file (also
// from an image offset the file's directory names) is filled with zero bytes past
// the data's end, so positions past the end read zeros.

#include "catalog/CAddDeviceInfoManager.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>

// The bytes of the file the check looks at, from its start or from an image offset.
constexpr int kQvzFwHeaderWindow = 100000;

// What the catalogue says about a model's firmware files.
struct StQvzFwFileParams {
    bool scramble = false;    // the header is unscrambled (libfwSalt) before it is read
    QString signature;        // the text that identifies the model's files; empty: none known
    int signatureStart = 0;   // first and last signature byte, inclusive
    int signatureEnd = 0;
    int revisionAt = 0;       // the revision field: four 16-bit big-endian numbers
    bool asciiRevision = false; // each number as two ASCII decimal digits
};

StQvzFwFileParams QvzFwFileParams(EModelNameType type);

// kQvzFwHeaderWindow bytes of `data` from `offset`, zeros where the data ends
// (all zeros for an offset at or past its end, or a negative one).
QByteArray QvzFwHeaderWindow(const QByteArray &data, qint64 offset);
// The same window read from an open random-access file: only these bytes are read.
QByteArray QvzFwHeaderWindow(QIODevice &file, qint64 offset);

// The outcome of the check: the revision text ("Rev.3.07.01", "Rev.1.02.03 (build 5)",
// "Rev.2.03.05"), or `valid` false when the file is not the model's, its directory
// names no image, or its revision cannot be read: an all-zero revision, or one the
// batch run could not read back from the text (QVZCMN_FwRevText).
struct StQvzFwHeader {
    bool valid = false;
    QString revision;
};

StQvzFwHeader QvzCheckFwHeader(const QByteArray &file, EModelNameType type, const StQvzFwFileParams &params);
// The same check over an open random-access file, reading only the windows it looks at
// (a firmware file may be far larger than what is worth holding for its header).
StQvzFwHeader QvzCheckFwHeader(QIODevice &file, EModelNameType type, const StQvzFwFileParams &params);

// The text a row of the file selection shows for the file: its revision, or the
// catalogue's bad-file text.
QString QvzFwFileRevisionText(const QByteArray &file, EModelNameType type);
QString QvzFwFileRevisionText(QIODevice &file, EModelNameType type);
// The catalogue's bad-file text (it also marks an unknown revision in a run).
QString QvzFwBadFileText();

// Two revision texts name the same firmware: both parse to the same four numbers
// and neither parses to all zeros (a text that is no revision is unknown, and an
// unknown revision is never the same as another).
bool QvzSameFwRevision(const QString &first, const QString &second);
// A revision text that parses to all zeros (no revision, "-", the bad-file text).
bool QvzUnknownFwRevision(const QString &revision);
