#pragma once
// A file the user chose to send to a switch (a firmware image, a CONFIG), looked at on
// a worker and never on the window's thread: opening a path can block (a FIFO, a
// device, a file system that does not answer), and reading an image of up to 2 GiB
// takes seconds. The dialogs hand the path to a CQvzRequestSender and take the
// outcome on their own thread; one closed meanwhile hears nothing.
//
// Every open goes through the face for a user's file (QvzUserFile.h): a regular file
// within its bound, refused before a byte of it is read otherwise.

#include <QByteArray>
#include <QFile>
#include <QString>

#include <functional>

class CQvzRequestSender;
class QWidget;

// What became of a chosen file.
enum class EQvzChosenFile {
    kTaken,      // a regular file within the bound: opened (and read, where asked)
    kNotAFile,   // a FIFO, a folder, a socket or a device: nothing read
    kUnreadable, // nothing there, or it could not be opened or read whole
    kTooLarge,   // larger than the bound: nothing read
};

// What a chosen file is for: the refusal names it.
enum class EQvzChosenKind { kFirmware, kConfig };

// Worker only. Opens `path` into `file` (kTaken: open for reading, no byte read).
EQvzChosenFile QvzOpenChosenFile(const QString &path, qint64 maxBytes, QFile &file);
// Worker only. The whole file into `bytes` (cleared unless kTaken).
EQvzChosenFile QvzReadChosenFile(const QString &path, qint64 maxBytes, QByteArray *bytes);

// The window's thread. Reads `path` whole on the sender's worker; `read` gets the
// outcome and the bytes back on the window's thread, unless the sender was cancelled
// (the dialog went) meanwhile.
void QvzSendChosenFileRead(CQvzRequestSender &sender, const QString &path, qint64 maxBytes,
                           std::function<void(EQvzChosenFile, const QByteArray &)> read);

// The window's thread. Tells the user why the file cannot be used (a warning box under
// `title`, through the dialog seam). Nothing for kTaken.
void QvzShowChosenFileRefused(QWidget *parent, const QString &title, EQvzChosenFile outcome, EQvzChosenKind kind);

// Called on the thread that opens a chosen file, just before it opens it (tests: which
// thread reads, and a read held at work). Null: none.
using QvzChosenFileHook = void (*)(const QString &path);
void QvzSetChosenFileHook(QvzChosenFileHook hook);
