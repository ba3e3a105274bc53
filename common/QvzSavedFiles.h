#pragma once
// The files the system saves whole in its data folder, and what is left of a save that
// was cut short.
//
// Every such file is written through QSaveFile, which writes a temporary beside it and
// renames it over the file when it is complete. Qt 5.15 names that temporary
// "<file>.<six letters>", the letters drawn at random from A-Z and a-z (with O_TMPFILE
// the name exists only between linking and renaming; without it, for the whole save).
// A process killed in between leaves the temporary behind. At start, before anything
// reads its files, the main window removes them (QvzRemoveSaveLeftovers).
//
// A file brought into the data folder whole (File > Open, the label import, a snapshot
// given at start, the copy kept at a change of interface) is copied to a temporary
// beside it, ".<file>.<six letters>" (QTemporaryFile's draw, hidden), and renamed over
// it when whole; a process killed during the copy leaves that one behind, as large as
// the file it brought. The same sweep removes it.
//
// Six letters can also be a word a person chose ("snapshot.nms.backup"). A random
// draw gives a word written all in lower case, all in upper case or capitalised only
// three times in 64; such names are left alone, so a file of the user's is never taken
// for ours (the few leftovers of ours this spares are harmless).

#include <QString>
#include <QStringList>

// "snapshot.nms", "history.csv", "history.txt", "label_setting.nml", "setting.ini",
// "vlan_setting.ini", and "snapshot.nms.bak" (the copy kept at a change of interface).
QStringList QvzSavedDataFiles();

// Whether `fileName` (a name, not a path) is the temporary of a cut-short save or copy
// of one of `savedFiles`: "<file>.<six letters>" or ".<file>.<six letters>".
bool QvzIsSaveLeftover(const QString &fileName, const QStringList &savedFiles);

// Removes from `folder` the regular files that QvzIsSaveLeftover names (never a
// directory or a link); returns the names removed.
QStringList QvzRemoveSaveLeftovers(const QString &folder, const QStringList &savedFiles);

// Keeps the file `path` as `path` + ".bad", replacing an older one: a second name for
// the same bytes where the file system allows it, else a whole copy. True when the
// file is kept (or does not exist); false when it could not be, and then nothing may
// be written over it. Anything but a regular file (a FIFO in its place) is never
// opened: it is renamed to the second name.
bool QvzKeepFileAsBad(const QString &path);
