#pragma once
// The format of the label-setting file "label_setting.nml": its reader, row by row,
// and its writer, as plain functions over text so that the registry, the tests and
// the fuzz target use the same code.
//
// Layout as written (UTF-8 with a byte-order mark, every line ending in LF):
//   [FORMAT] / TYPE = LANMAP_LABEL_KT / VERSION = 1.3 / empty line
//   [USER_SETTING] / one row per label, sorted by MAC / empty line
//   [VLAN_LIST] / one row per registered VLAN but "default" / empty line
// A label row: twelve hex digits, " = ", then eleven columns joined by ", ".
// A VLAN row: the VLAN ID, " = ", the quoted name, ", ", the quoted registration number.
//
// A quoted text is written with its control characters turned into blanks and a
// backslash before every backslash, double quote and comma; a reader drops the
// quotes, blanks the control characters and removes the escapes. The writer writes
// only what its reader accepts, so a file written and read back gives the same data.

#include "catalog/CModelLabelInfo.h"
#include "registry/IQvzRegistryHost.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QTextStream>

#include <functional>

class QFile;

namespace LabelSettingFile {

// The maker that the OUI list gives for a MAC.
using MakerLookup = std::function<QString(const QByteArray &mac)>;

// The maker's own name as the OUI lookup gives it for its devices.
extern const char *const kOwnMaker;

// Result codes.
constexpr quint32 kReadOk = 0;
constexpr quint32 kErrOpen = 0x20000004;
constexpr quint32 kErrFormat = 0x20000005;
constexpr quint32 kErrIllegalValue = 0x20000006;
constexpr quint32 kErrOverlap = 0x20000007;
constexpr quint32 kErrWrite = 0x30000001;

// Section kinds of a line.
enum Section : int {
    SectionFormat = 0,      // exactly "[FORMAT]"
    SectionUserSetting = 1, // exactly "[USER_SETTING]"
    SectionVlanList = 2,    // exactly "[VLAN_LIST]"
    SectionOther = 3,       // another "[...]"
    SectionData = 4,        // every other line
};

// The next line of the stream, cut at its first NUL character; a null text at the end,
// and at a line longer than kMaxLabelLineChars (common/QvzFileLimits.h), which is
// never held whole (*tooLong is then true).
QString ReadLine(QTextStream &in, bool *tooLong = nullptr);

int CheckSection(const QString &line);
bool CheckTypeLabel(const QString &line);
bool CheckVersionLabel(const QString &line);
// The first three lines: 0, or kErrFormat.
quint32 CheckHead(QTextStream &in);

// One [USER_SETTING] row into `out` (a default-constructed record): 0 or kErrIllegalValue.
quint32 ParseUserRow(const QString &line, CModelLabelInfo &out, const MakerLookup &maker);
// One [VLAN_LIST] row: 0 or kErrIllegalValue. *numbered is false when the row gave no
// registration number (the entry then still carries 0). A registration number outside
// kVlanRegistNumFirst-kVlanRegistNumLast makes the row invalid and is not taken.
quint32 ParseVlanRow(const QString &line, vlanData_t &out, bool *numbered);

// Everything after the head. Valid label rows are appended to `labels` unless their
// MAC is there already (kErrOverlap); `vlans` gets the "default" entry and the VLAN
// rows the registered list can hold beside it (kMaxRegisteredVlans; later rows are
// left unread). A VLAN row without a number takes the next after the largest read;
// with none left up to kVlanRegistNumLast it is invalid. `vlanSeen` tells whether a
// [VLAN_LIST] section was there. Reads to the end and returns the first fault's
// code, or 0.
// endsWithLineFeed: whether the file's last byte is a line feed. When it is not, a
// row on the last line that stops short of its last column's closing quote was cut
// by the end of the file: an invalid row (kErrIllegalValue).
// A file of more than kMaxLabelRows label rows (common/QvzFileLimits.h), more than
// kMaxLabelFileLines lines of any kind or a line longer than kMaxLabelLineChars is
// refused as a whole: kErrFormat, nothing appended to `labels`, `vlans` only the
// "default" entry, `vlanSeen` false. VLAN rows past what the registration list holds
// are left unread; *vlanRowsUnread (when given) tells how many, and a save of what was
// read would lose them.
quint32 ParseBody(QTextStream &in, QList<CModelLabelInfo> *labels, QList<vlanData_t> *vlans, bool *vlanSeen,
                  const MakerLookup &maker, bool endsWithLineFeed = true, int *vlanRowsUnread = nullptr);

// Opens the file at `path` into `file` as the reader takes it: a regular file only (kErrOpen
// for anything else, a FIFO never waited on), of at most kMaxLabelFileBytes
// (common/QvzFileLimits.h; kErrFormat, nothing read), at its start. 0 when open;
// *endsWithLineFeed then tells whether its last byte is a line feed.
quint32 OpenFile(const QString &path, QFile &file, bool *endsWithLineFeed);

// What a read of a whole file learned: the registry takes it as it is.
struct StRead {
    quint32 code = kErrOpen; // as ParseBody, or kErrOpen / kErrFormat from OpenFile
    QList<CModelLabelInfo> labels;
    QList<vlanData_t> vlans; // "default" first, as ParseBody gives them
    bool vlanSeen = false;
    // The file there holds more than was read (it is faulty, too large, cannot be read,
    // or has VLAN rows past what the registration list holds): it is kept aside
    // before a save writes over it.
    bool keepAside = false;
};

// Opens, checks and parses the file at `path`: the registry's one reader of its file
// and of a file the user brings in. Touches nothing but the file, so it runs on a
// worker and its result is applied where the labels live.
StRead Read(const QString &path, const MakerLookup &maker);

// Reads the file at `path` whole as the registry reads its own, taking nothing from
// it: 0, or the code the registry's read would give (kErrOpen or kErrFormat for a file
// refused as a whole, kErrIllegalValue or kErrOverlap for one whose valid rows count).
// For a file the user brings in, before it replaces the registry's own.
quint32 CheckFile(const QString &path, const MakerLookup &maker = {});

// The bytes of a whole file. `labels` must be sorted by MAC already. A label or VLAN
// its reader would refuse, or whose row would be longer than kMaxLabelLineChars, is
// left out (a debug line names it). `labelRows`, when given, is told the label rows
// written.
QByteArray Write(const QList<CModelLabelInfo> &labels, const QList<vlanData_t> &vlans, const MakerLookup &maker,
                 int *labelRows = nullptr);

// Sorts by MAC in ascending byte order (stable).
void SortByMac(QList<CModelLabelInfo> &labels);

} // namespace LabelSettingFile
