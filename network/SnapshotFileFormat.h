#pragma once
// The text of "snapshot.nms": its head, its sections and their lines, read into plain
// records without touching the store or the registry (the store applies them), so the
// reader can be fed any bytes.
//
// Format: UTF-8 (a byte-order mark and CR LF line ends accepted), sections [FORMAT],
// [CONNECTION], [COMMENT], [MODELTYPE], [SYSTEMNAME]. The head is three lines:
// "[FORMAT]", "TYPE = NETWORK_SNAPSHOT_KT" (or NETWORK_SNAPSHOT) and "VERSION =
// major.minor". Data lines are "key = value"; a MAC is 12 hexadecimal digits; a port
// "u.p" stands for (u - 1) × 200 + p.
//   [CONNECTION]  <parent MAC>_<port> = <device MAC>
//   [COMMENT]     <MAC> = "<comment with \ before \ " and ,>"   (at most 128 characters)
//   [MODELTYPE]   <MAC> = "<model name, or colour model name>"
//   [SYSTEMNAME]  <MAC> = "<system name>"
//
// Result codes: 0 read; 0x30000003 the head is wrong, or the file holds more than a
// network served can (nothing is used); 0x30000004 a data line is invalid (the valid
// ones count); 0x30000005 a comment repeats an earlier MAC (the earlier one counts).
// With several faults the first one's code is the result.
//
// Bound: no section may hold more than kMaxSnapshotRows lines (common/QvzFileLimits.h),
// nor may the lines outside the known sections, the empty lines or the section
// headers, and no line may be longer than kMaxSnapshotLineChars. Reading stops at the
// first line beyond either, which is never held whole.

#include "NetworkModelRecords.h"

#include "common/QvzFileLimits.h"
#include "common/QvzRegularFile.h"

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>
#include <QTextStream>

namespace QvzSnapshotFile {

constexpr quint32 kNone = 0x30000001;    // QVZ_ERR_SNAPFILE_NONE
constexpr quint32 kOpen = 0x30000002;    // QVZ_ERR_SNAPFILE_OPEN
constexpr quint32 kFormat = 0x30000003;  // QVZ_ERR_SNAPFILE_FORMAT
constexpr quint32 kWarData = 0x30000004; // QVZ_ERR_SNAPFILE_WARDATA
constexpr quint32 kOverlap = 0x30000005; // QVZ_ERR_SNAPFILE_OVERLAP

// Section kinds of a line.
enum ESection : int {
    SectionFormat = 0,
    SectionConnection = 1,
    SectionComment = 2,
    SectionModelType = 3,
    SectionSystemName = 4,
    SectionUnknown = 5, // another bracketed line
    SectionNone = 6,    // not a section header
};

// A [MODELTYPE] line: the model name, and the colour model name when the text had one.
struct StModelType {
    QByteArray mac;
    QString modelName;
    QString colorModelName; // null when the line named none
};

struct StSystemName {
    QByteArray mac;
    QString systemName;
};

struct StData {
    QList<CSnapConnectInfo> connections;
    QList<CModelCommentInfo> comments;
    QList<StModelType> modelTypes;
    QList<StSystemName> systemNames;
    QSet<QByteArray> commentMacs; // the MACs of `comments`, for the repeat test
    bool tooLarge = false;        // refused for its size: every list above is empty
};

// One line without its line end, cut at its first NUL; End at the end of the stream,
// TooLong (nothing read) at a line longer than kMaxSnapshotLineChars.
EQvzLine ReadBoundedLine(QTextStream &in, QString *line);
// The same; false at the end of the stream or at an over-long line.
bool ReadLine(QTextStream &in, QString *line);
int CheckSection(const QString &line);
bool CheckTypeLabel(const QString &line);
bool CheckVersionLabel(const QString &line);
// The three head lines: 0 or kFormat.
quint32 CheckHead(QTextStream &in);
// The data lines after the head: 0 or the first failing line's code; kFormat, with
// `data` emptied and tooLarge set, at the first line beyond `maxRows` of its kind or
// at a line longer than kMaxSnapshotLineChars.
quint32 ReadData(QTextStream &in, StData *data, int maxRows = kMaxSnapshotRows);
quint32 AnalyzeConnection(const QString &line, StData *data);
quint32 AnalyzeComment(const QString &line, StData *data);
quint32 AnalyzeModelType(const QString &line, StData *data);
quint32 AnalyzeSystemName(const QString &line, StData *data);
// A whole file's bytes: the head's code, or the data's.
quint32 Parse(const QByteArray &bytes, StData *data, int maxRows = kMaxSnapshotRows);

} // namespace QvzSnapshotFile
