#pragma once
// The line format of "history.csv" and "history.txt".
//
// "history.csv": UTF-8 with a byte-order mark, no header, one event per line,
// oldest first; 14 fields joined by ",", each line ended by LF alone:
//   date yyyyMMddhhmmss, number, parent MAC, child MAC, ports joined by "-",
//   correct-route MAC, correct-route port, queue, free string, global port,
//   supply level, child IP, maximum supply level, monitoring-status number.
// The format has no quoting, so the two free texts (free string, child IP) are
// written with commas and control characters turned into blanks: a device name
// from the network must not split a line or wipe the history at the next start.
// For the same reason a line is written within its reader's bound
// (common/QvzFileLimits.h): at most kMaxHistoryPorts ports and kMaxHistoryTextChars
// characters of each free text.
//
// "history.txt": UTF-8 with a byte-order mark; per event "yyyy/MM/dd hh:mm:ss: "
// and its message text, then LF. Never read back.

#include "CNetworkEventRecords.h"

#include <QByteArray>
#include <QHash>
#include <QIODevice>
#include <QString>
#include <QStringList>

#include <functional>

namespace QvzHistoryFile {

constexpr int kFieldCount = 14;
// Readers stop at a line of this many fields or more: the file is not ours.
constexpr int kInvalidFieldCount = 15;

QByteArray ByteOrderMark();

// A text field as written: ",", CR, LF and every other control character become blanks.
QString CleanFieldText(const QString &text);

// One line of "history.csv" with its LF.
QByteArray FormatHistoryLine(const CNetworkEventInfo &event);
// One line of "history.txt" with its LF.
QByteArray FormatDisplayLine(const CNetworkEventInfo &event, const QString &message);

// Reads "history.csv" lines one by one. Fields a line does not have keep what
// earlier lines set (the reader's working record lives for the whole file).
class CHistoryLineReader
{
public:
    // false when the line has 15 fields or more (the file is invalid); otherwise
    // the working record, updated from the line, is copied to *event.
    bool ReadLine(const QString &line, CNetworkEventInfo *event);

private:
    CNetworkEventInfo m_event;
    CCorrectRouteInfo m_route;
};

// The display lines of a "history.txt" stream, oldest first: UTF-8, a leading
// byte-order mark skipped, line ends dropped; only its last `maxLines` lines are kept.
// A line longer than kMaxHistoryTextLineBytes (common/QvzFileLimits.h) is never held
// whole: none of the stream's lines is given then, and *whole is false.
QStringList ReadDisplayLines(QIODevice &in, int maxLines, bool *whole = nullptr);

// The message texts that "history.txt" holds for the events loaded from
// "history.csv", keyed by each event's history line (FormatHistoryLine).
//
// Both files are written from one copy of the event list, so line for line they
// are the same events; but a kill between their two saves can leave the text one
// event behind, cut at the front by the 1000 cap. The two lists are lined up at the
// offset where the most lines overlap and every overlapping text line carries its
// event's date; the events that then have no line get no text. A text made when the
// devices were known is richer than one made at start, before the registry knows
// any device (serial numbers, stack port names), so the loaded history keeps these.
QHash<QByteArray, QString> MatchDisplayTexts(const QList<CNetworkEventInfo> &events, const QStringList &lines);

// Reads a whole history stream: UTF-8, a leading byte-order mark skipped, lines
// ended by LF (CRs dropped, the last line needs no LF, a final LF adds no line).
// Each event goes to the sink in file order. 0, or 0x60000002 (QVZ_ERR_HISTORY_DATA)
// at the first line of 15 fields or more, or longer than kMaxHistoryLineBytes (never
// held whole); events before it have reached the sink.
quint32 ParseHistory(QIODevice &in, const std::function<void(const CNetworkEventInfo &)> &sink);

} // namespace QvzHistoryFile
