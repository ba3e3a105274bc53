/*
 * Writes events as history and display lines and reads both kinds back. FormatHistoryLine and
 * CHistoryLineReader are two halves of one format: the order in which fields are streamed out must
 * equal the case numbers of the reader's switch. ParseHistory feeds that reader line by line and
 * passes each event on. ReadDisplayLines supplies the lines that MatchDisplayTexts then pairs with
 * the loaded events by their date prefix.
 */
#include "HistoryFileFormat.h"

#include "common/QvzConvert.h"
#include "common/QvzFileLimits.h"
#include "common/QvzRegularFile.h"
#include "common/QvzResult.h"

#include <QStringList>

namespace QvzHistoryFile {

namespace {

// Shared by writer and reader, so a change here makes dates in existing files unreadable.
// Milliseconds are lost.
const char *const kDateFormat = "yyyyMMddhhmmss";

QString MacField(const QByteArray &mac)
{
    // An address that is not 6 bytes long is written as an empty field, which keeps the field
    // count.
    return mac.size() == 6 ? QVZCMN_ConvertMacAddr(mac) : QString();
}

// Empty, negative, non-numeric and too large texts all become 0 instead of failing the line.
quint32 UnsignedField(const QString &text)
{
    bool ok = false;
    const uint v = text.toUInt(&ok);
    return ok ? v : 0;
}

// What a display line holds before its message: the date and ": ".
QString DisplayPrefix(const CNetworkEventInfo &event)
{
    // MatchDisplayTexts compares this same text with the start of stored lines, so with another
    // format older files would no longer match.
    return event.GetDate().toString(QStringLiteral("yyyy/MM/dd hh:mm:ss")) + QStringLiteral(": ");
}

} // namespace

QByteArray ByteOrderMark()
{
    return QByteArray("\xEF\xBB\xBF", 3);
}

QString CleanFieldText(const QString &text)
{
    QString out = text;
    for (QChar &c : out) {
        const ushort u = c.unicode();
        // Each character is replaced one for one, so the length stays the same: "a,b" becomes "a
        // b". From 0x80 up just 0x85, 0x2028 and 0x2029 are replaced, which Unicode treats as line
        // breaks.
        if (u < 0x20 || u == 0x7F || u == ',' || u == 0x2028 || u == 0x2029 || u == 0x85)
            c = QLatin1Char(' ');
    }
    return out;
}

QByteArray FormatHistoryLine(const CNetworkEventInfo &event)
{
    // Within the line bound of its reader: no line written makes the history one
    // that is refused at the next start.
    QStringList ports;
    for (quint32 p : event.GetPortNum()) {
        // Ports beyond the limit are dropped without notice.
        if (ports.size() == kMaxHistoryPorts)
            break;
        ports.append(QString::number(p));
    }
    const CCorrectRouteInfo route = event.GetCorrectRouteInfo();
    const QDateTime date = event.GetDate();
    QStringList fields;
    fields.reserve(kFieldCount);
    // An invalid date becomes an empty field. The free texts are cut before they are cleaned, and
    // as cleaning keeps the length, the limit still holds.
    fields << (date.isValid() ? date.toString(QLatin1String(kDateFormat)) : QString())
           << QString::number(event.GetEventNum())
           << MacField(event.GetParentMacAddr())
           << MacField(event.GetChildMacAddr())
           << ports.join(QLatin1Char('-'))
           << MacField(route.GetCorrectMacAddr())
           << QString::number(route.GetCorrectPortNum())
           << QString::number(event.GetQueueNum())
           << CleanFieldText(event.GetFreeString().left(kMaxHistoryTextChars))
           << QString::number(event.GetGlobalPortNum())
           << QString::number(event.GetSupplyLevel())
           << CleanFieldText(event.GetChildIPAddr().left(kMaxHistoryTextChars))
           << QString::number(event.GetMaxSupplyLevel())
           << QString::number(event.GetMonitoringStatusNumber());
    return fields.join(QLatin1Char(',')).toUtf8() + '\n';
}

QByteArray FormatDisplayLine(const CNetworkEventInfo &event, const QString &message)
{
    // The message is ours, but it carries labels and names from devices and users.
    QString text = message;
    // Commas may stay, as a display line is not split into fields; a line break would put the
    // following lines out of step with the events.
    text.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    return (DisplayPrefix(event) + text).toUtf8() + '\n';
}

QStringList ReadDisplayLines(QIODevice &in, int maxLines, bool *whole)
{
    QStringList lines;
    bool first = true;
    if (whole)
        *whole = true;
    QByteArray raw;
    for (;;) {
        const EQvzLine got = QvzReadBoundedLine(in, kMaxHistoryTextLineBytes, &raw);
        if (got == EQvzLine::End)
            break;
        if (got == EQvzLine::TooLong) {
            // Not a file of ours: none of its texts is taken.
            if (whole)
                *whole = false;
            return QStringList();
        }
        if (first) {
            if (raw.startsWith(ByteOrderMark()))
                raw.remove(0, 3);
            first = false;
        }
        if (raw.endsWith('\r'))
            raw.chop(1);
        lines.append(QString::fromUtf8(raw));
        if (lines.size() > maxLines)
            lines.removeFirst();
    }
    return lines;
}

QHash<QByteArray, QString> MatchDisplayTexts(const QList<CNetworkEventInfo> &events, const QStringList &lines)
{
    QStringList prefixes;
    prefixes.reserve(events.size());
    for (const CNetworkEventInfo &event : events)
        prefixes.append(DisplayPrefix(event));
    const int eventCount = prefixes.size();
    const int lineCount = lines.size();

    // Line i + offset is event i's. The offset with the largest overlap wins.
    int bestOffset = 0;
    int bestOverlap = 0;
    for (int offset = -(eventCount - 1); offset < lineCount; ++offset) {
        const int from = qMax(0, -offset);
        const int to = qMin(eventCount, lineCount - offset);
        // An overlap that is no larger cannot win, so among equal overlaps the smallest matching
        // offset stays.
        if (to - from <= bestOverlap)
            continue;
        bool matches = true;
        for (int i = from; i < to && matches; ++i)
            matches = lines.at(i + offset).startsWith(prefixes.at(i));
        if (matches) {
            bestOverlap = to - from;
            bestOffset = offset;
        }
    }

    QHash<QByteArray, QString> texts;
    if (bestOverlap == 0)
        return texts;
    // Events with identical history lines share one key, and the later text replaces the earlier.
    for (int i = qMax(0, -bestOffset); i < qMin(eventCount, lineCount - bestOffset); ++i)
        texts.insert(FormatHistoryLine(events.at(i)), lines.at(i + bestOffset).mid(prefixes.at(i).size()));
    return texts;
}

bool CHistoryLineReader::ReadLine(const QString &line, CNetworkEventInfo *event)
{
    const QStringList fields = line.split(QLatin1Char(','), Qt::KeepEmptyParts);
    // Tested before anything is stored, so a refused line leaves the working record unchanged.
    if (fields.size() >= kInvalidFieldCount)
        return false;
    for (int i = 0; i < fields.size(); ++i) {
        const QString &f = fields.at(i);
        switch (i) {
        case 0:
            m_event.SetDate(QDateTime::fromString(f, QLatin1String(kDateFormat)));
            break;
        case 1: {
            // Signed, as files of old always were; an unsigned number above the
            // signed range is what our own writer makes of such a number.
            bool ok = false;
            const int v = f.toInt(&ok);
            // Both "-1" and "4294967295" give 4294967295: the first through the signed reading,
            // the second through the fallback.
            m_event.SetEventNum(ok ? quint32(v) : UnsignedField(f));
            break;
        }
        case 2:
            m_event.SetParentMacAddr(QVZCMN_ConvertMacAddr(f));
            break;
        case 3:
            m_event.SetChildMacAddr(QVZCMN_ConvertMacAddr(f));
            break;
        case 4: {
            QList<quint32> ports;
            // Splitting an empty text would give one empty part and so a false port 0.
            if (!f.isEmpty()) {
                for (const QString &number : f.split(QLatin1Char('-'), Qt::KeepEmptyParts))
                    ports.append(UnsignedField(number));
            }
            m_event.SetPortNum(ports);
            break;
        }
        case 5:
            m_route.SetCorrectMacAddr(QVZCMN_ConvertMacAddr(f));
            break;
        case 6:
            m_route.SetCorrectPortNum(UnsignedField(f));
            // The route reaches the event with its port field; a line that ends after the address
            // changes m_route alone, until a later line brings a port.
            m_event.SetCorrectRouteInfo(m_route);
            break;
        case 7:
            m_event.SetQueueNum(UnsignedField(f));
            break;
        case 8:
            m_event.SetFreeString(f);
            break;
        case 9:
            m_event.SetGlobalPortNum(UnsignedField(f));
            break;
        case 10:
            m_event.SetSupplyLevel(UnsignedField(f));
            break;
        case 11:
            m_event.SetChildIPAddr(f);
            break;
        case 12:
            m_event.SetMaxSupplyLevel(UnsignedField(f));
            break;
        case 13: {
            bool ok = false;
            // Read as 64 bits and cut to the low 32, so "4294967297" gives 1, where UnsignedField
            // would give 0.
            const qulonglong v = f.toULongLong(&ok);
            m_event.SetMonitoringStatusNumber(ok ? quint32(v & 0xFFFFFFFFu) : 0);
            break;
        }
        default:
            break;
        }
    }
    // A null event is allowed; the working record is still updated for the lines that follow.
    if (event)
        *event = m_event;
    return true;
}

quint32 ParseHistory(QIODevice &in, const std::function<void(const CNetworkEventInfo &)> &sink)
{
    CHistoryLineReader reader;
    bool first = true;
    QByteArray raw;
    for (;;) {
        // The first line may carry the byte-order mark beside its bound.
        const EQvzLine got = QvzReadBoundedLine(in, kMaxHistoryLineBytes + (first ? 3 : 0), &raw);
        if (got == EQvzLine::End)
            break;
        if (got == EQvzLine::TooLong)
            return QVZ_ERR_HISTORY_DATA; // no line the writer writes is this long
        if (first) {
            if (raw.startsWith(ByteOrderMark()))
                raw.remove(0, 3);
            first = false;
            if (raw.isEmpty() && in.atEnd())
                break; // a byte-order mark alone holds no line
        }
        // Removes each CR in the line, not just one at its end.
        raw.replace('\r', QByteArray());
        CNetworkEventInfo event;
        if (!reader.ReadLine(QString::fromUtf8(raw), &event))
            return QVZ_ERR_HISTORY_DATA;
        sink(event);
    }
    return QVZ_SUCCESS;
}

} // namespace QvzHistoryFile
