#pragma once
// The older VLAN list file "vlan_setting.ini" and the order of the registered VLAN
// list, read by the main window at start.

#include "common/QvzWholeFile.h"
#include "registry/IQvzRegistryHost.h"

#include <QList>
#include <QString>

// Replaces `list` with the "default" VLAN and the entries of group VLAN_LIST of the
// INI file at `path` (keys VLAN2 up to VLAN33, until the first missing key or
// "NoVlanId"), sorted by registration number. 0. A row whose VLAN ID lies outside
// kVlanIdFirst-kVlanIdLast or whose registration number lies outside
// kVlanRegistNumFirst-kVlanRegistNumLast (not a number reads as 0) is logged and left
// out. A path that names anything but a regular file (a FIFO would block the reader),
// or a file larger than kMaxSettingIniFileBytes (common/QvzFileLimits.h), is not read:
// -1, with the "default" VLAN alone. The file is only read (common/QvzIniStore.h):
// a line whose value the INI reader would read as an object is left out and logged.
int ReadVlanSettingFile(const QString &path, QList<vlanData_t> &list);
// Ascending by registration number (a selection sort: of equal numbers, the first
// found moves forward).
void vlanListSortByRegistNum(QList<vlanData_t> &list);
// Appends {1, 1, "default"} and sorts when no entry has VLAN ID 1 named "default".
void EnsureDefaultVlan(QList<vlanData_t> &list);

// Replaces `destination` with a copy of `source` through a temporary file beside the
// destination, so a failed copy leaves the old file as it was; copying a file onto
// itself changes nothing. The copy gets owner write added to the source's
// permissions (never write for group or others). A source larger than maxBytes (when
// not negative) is refused before anything is copied: a file brought in that its reader
// would refuse anyway never costs the time of its copy. 0, or -1 when the copy failed or
// was refused. `result`, when given, gets the write's outcome once the source was read
// (why the destination was not replaced: what stands there, the disk); it is left as
// it was when the source itself could not be taken.
int ReplaceFileWithCopy(const QString &source, const QString &destination, qint64 maxBytes = -1,
                        StQvzSaveResult *result = nullptr);

// Whether the snapshot reader takes the file at `path`, read to its end as the store
// reads it: false for one it refuses as a whole (not a regular file, larger than a
// snapshot can be, without a snapshot's head, more rows of a kind than a network
// served holds, a line longer than any written). A file whose faulty lines the reader
// passes over is taken, as the reader takes it.
bool IsSnapshotFileToTake(const QString &path);
// The same for the label-setting reader: false for a file it refuses as a whole (not a
// regular file, too large, without a label file's head, too many rows or lines, a line
// longer than any written).
bool IsLabelFileToTake(const QString &path);

// Replaces the stored snapshot file `destination` by a copy of `source` when the
// snapshot reader takes `source` (read first, before a byte is copied): a file it
// refuses would leave the user with no snapshot, and their own file stays. 0, or -1
// when refused or when the copy failed (ReplaceFileWithCopy, with a snapshot's bound).
int ReplaceSnapshotFileWithCopy(const QString &source, const QString &destination, StQvzSaveResult *result = nullptr);
// The same for the label-setting file, with the label reader: a file it refuses leaves
// the user's labels as they were.
int ReplaceLabelFileWithCopy(const QString &source, const QString &destination, StQvzSaveResult *result = nullptr);

// Worker only: removes the stored snapshot file at `path`, first kept as a copy at
// `keepCopyAs` when that is given (a copy that fails is logged, and the file is removed
// all the same: it belongs to a network no longer in use). 0 removed, QVZ_ERR_NOTEXIST
// nothing there, -1 not removed.
int RemoveSnapshotFileAt(const QString &path, const QString &keepCopyAs);
