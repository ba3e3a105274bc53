#pragma once
// The files the system saves whole in its data folder, what is left of a save that was
// cut short, and the copies kept of files that failed to read.
//
// Every save and every copy brought into the data folder whole (File > Open, the label
// import, a snapshot given at start, the copy kept at a change of interface) goes through
// QvzWholeFile: a temporary beside the file, renamed over it when whole. A process killed
// in between leaves the temporary behind. The temporaries are written to a record in the
// data folder as they are made, and at start, before anything reads its files, the main
// window removes those the record names and the disk still holds as the same files
// (QvzRemoveSaveLeftovers). Nothing else is ever removed: a file a person put there, by
// whatever name, is not one the program can show it made.

#include <QString>
#include <QStringList>

// The record of temporaries in `folder`.
QString QvzStagingRecordPath(const QString &folder);

// Removes the temporaries an earlier run recorded in `folder` and never renamed or
// removed (only regular files that are still the very files made: same device, same
// inode), then records this run's temporaries there. Returns the paths removed.
QStringList QvzRemoveSaveLeftovers(const QString &folder);

// Keeps a copy of the file `path` as `path` + ".bad", or, when that name is taken, as
// ".bad.2", ".bad.3", ...: an earlier copy is never replaced. The copy is of the bytes
// (a link is followed to the file it names), so no later write of the file reaches it.
// True when the file is kept (or does not exist); false when it could not be, and then
// nothing may be written over it. Anything but a regular file (a FIFO in its place) is
// never opened: it is moved aside under the free name.
bool QvzKeepFileAsBad(const QString &path);

// Moves `path` aside to the first free of "<path>.bad", "<path>.bad.2", ... without
// replacing anything. True when moved (or absent); false leaves it where it is.
// Both give up when every name up to ".bad.<kQvzMaxBadCopies>" is taken.
constexpr int kQvzMaxBadCopies = 999;
bool QvzMoveFileAsBad(const QString &path);
