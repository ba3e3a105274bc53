/*
 * Reads a snapshot file from bytes into StData. Parse sets up one text stream, CheckHead takes the
 * three head lines from it, and ReadData continues from there, so the two must run in that order.
 * ReadData remembers the current section and passes each data line to that section's Analyze
 * function, which appends to the shared StData or returns a code. A faulty line does not stop the
 * reading: the first code is kept and later lines are still taken. Only a line or row count over
 * its limit ends it early, with the data emptied.
 */
#include "SnapshotFileFormat.h"

#include "QvzPortText.h"

#include "common/QvzConvert.h"

namespace QvzSnapshotFile {

namespace {

// "key = value" split at the first "=", both trimmed; false without "=".
bool SplitLine(const QString &line, QString *key, QString *value)
{
    const int equals = line.indexOf(QLatin1Char('='));
    if (equals < 0)
        return false;
    *key = line.left(equals).trimmed();
    *value = line.mid(equals + 1).trimmed();
    return true;
}

bool ParseMac(const QString &text, QByteArray *mac)
{
    if (!QVZCMN_IsEnableMacAddress(text, false))
        return false;
    *mac = QVZCMN_ConvertMacAddr(text);
    return mac->size() == 6;
}

// The text between the quotes of a quoted value; false when it is not quoted.
bool Unquote(const QString &value, QString *text)
{
    // Working on a copy lets a caller pass the same string as input and output, as AnalyzeComment
    // does, and leaves the output alone on failure.
    QString inner = value;
    if (!QVZCMN_CutBothEndsOneChar(&inner))
        return false;
    *text = inner;
    return true;
}

bool IsDecimalInteger(const QString &text)
{
    bool ok = false;
    text.trimmed().toLongLong(&ok, 10);
    return ok;
}

} // namespace

EQvzLine ReadBoundedLine(QTextStream &in, QString *line)
{
    const EQvzLine got = QvzReadBoundedLine(in, kMaxSnapshotLineChars, line);
    if (got == EQvzLine::Line) {
        // Text from the first NUL on is dropped; a line that starts with NUL becomes empty and is
        // counted as an empty line.
        const int nul = line->indexOf(QChar(0));
        if (nul >= 0)
            line->truncate(nul);
    }
    return got;
}

bool ReadLine(QTextStream &in, QString *line)
{
    // End of input and an overlong line both give false here, so CheckHead reports either as a
    // format fault.
    return ReadBoundedLine(in, line) == EQvzLine::Line;
}

int CheckSection(const QString &line)
{
    if (line == QLatin1String("[FORMAT]"))
        return SectionFormat;
    if (line == QLatin1String("[CONNECTION]"))
        return SectionConnection;
    if (line == QLatin1String("[COMMENT]"))
        return SectionComment;
    if (line == QLatin1String("[MODELTYPE]"))
        return SectionModelType;
    if (line == QLatin1String("[SYSTEMNAME]"))
        return SectionSystemName;
    // Tested after the known names, so it catches only the remaining bracketed lines. The match is
    // exact: "[COMMENT] " with a trailing space is not a header but a data line.
    if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']')))
        return SectionUnknown;
    return SectionNone;
}

bool CheckTypeLabel(const QString &line)
{
    if (!line.contains(QLatin1String("TYPE")) || !line.contains(QLatin1Char('=')))
        return false;
    const QString value = line.mid(line.indexOf(QLatin1Char('=')) + 1).trimmed();
    return value == QLatin1String("NETWORK_SNAPSHOT_KT") || value == QLatin1String("NETWORK_SNAPSHOT");
}

bool CheckVersionLabel(const QString &line)
{
    if (!line.contains(QLatin1String("VERSION")) || !line.contains(QLatin1Char('=')))
        return false;
    const QString value = line.mid(line.indexOf(QLatin1Char('=')) + 1).trimmed();
    // The split is at the first point and both sides must be integers: "1.0" passes, while "1" and
    // "1.2.3" fail, the latter because "2.3" is no integer. The numbers themselves are not
    // compared with anything.
    const int point = value.indexOf(QLatin1Char('.'));
    if (point < 0)
        return false;
    return IsDecimalInteger(value.left(point)) && IsDecimalInteger(value.mid(point + 1));
}

quint32 CheckHead(QTextStream &in)
{
    QString line;
    if (!ReadLine(in, &line) || CheckSection(line) != SectionFormat)
        return kFormat;
    if (!ReadLine(in, &line) || !CheckTypeLabel(line))
        return kFormat;
    if (!ReadLine(in, &line) || !CheckVersionLabel(line))
        return kFormat;
    return 0;
}

quint32 ReadData(QTextStream &in, StData *data, int maxRows)
{
    int mode = SectionNone;
    quint32 result = 0;
    // Data lines per mode (SectionFormat to SectionNone), then empty lines and headers.
    constexpr int kEmptyLines = SectionNone + 1;
    constexpr int kHeaders = SectionNone + 2;
    // Indexed by section value, with two more counters behind SectionNone, so SectionNone has to
    // stay the highest section value.
    int rows[kHeaders + 1] = {};
    QString line;
    for (;;) {
        const EQvzLine got = ReadBoundedLine(in, &line);
        if (got == EQvzLine::End)
            break;
        if (got == EQvzLine::TooLong) {
            // No line the writer writes is this long: the file is not one of ours.
            *data = StData();
            data->tooLarge = true;
            return kFormat;
        }
        const int kind = line.isEmpty() ? SectionNone : CheckSection(line);
        // Each kind of line has its own count, and a section that appears twice goes on with the
        // same one. With maxRows 2, the third line of a kind ends the reading.
        const int counted = line.isEmpty() ? kEmptyLines : kind == SectionNone ? mode : kHeaders;
        if (++rows[counted] > maxRows) {
            *data = StData();
            data->tooLarge = true;
            return kFormat;
        }
        if (line.isEmpty())
            continue;
        quint32 code = 0;
        // The range test relies on the four data sections having consecutive values, with
        // SectionFormat and SectionUnknown outside them.
        if (kind >= SectionConnection && kind <= SectionSystemName) {
            mode = kind;
        } else if (kind == SectionFormat || kind == SectionUnknown) {
            // A second head or an unknown section: it and its lines are faults.
            mode = kind;
            code = kWarData;
        } else {
            switch (mode) {
            case SectionConnection:
                code = AnalyzeConnection(line, data);
                break;
            case SectionComment:
                code = AnalyzeComment(line, data);
                break;
            case SectionModelType:
                code = AnalyzeModelType(line, data);
                break;
            case SectionSystemName:
                code = AnalyzeSystemName(line, data);
                break;
            default:
                code = kWarData;
                break;
            }
        }
        // Keeps the first fault only; later ones do not replace it.
        if (result == 0)
            result = code;
    }
    return result;
}

quint32 AnalyzeConnection(const QString &line, StData *data)
{
    QString key;
    QString value;
    // A line without "=" is ignored, not reported; the other Analyze functions do the same.
    if (!SplitLine(line, &key, &value))
        return 0;
    const int underscore = key.indexOf(QLatin1Char('_'));
    if (underscore < 0)
        return kWarData;
    QByteArray parent;
    QByteArray mac;
    unsigned port = 0;
    // The key is "<parent MAC>_<port text>", so "4.3" after the underscore gives port 603. Port 0
    // is refused even when the text converts.
    if (!ParseMac(key.left(underscore), &parent) || !QVZCMN_PortStrToNum(key.mid(underscore + 1), &port) || port == 0
        || !ParseMac(value, &mac))
        return kWarData;
    data->connections.append(CSnapConnectInfo(parent, port, mac));
    return 0;
}

quint32 AnalyzeComment(const QString &line, StData *data)
{
    QString key;
    QString value;
    if (!SplitLine(line, &key, &value))
        return 0;
    QByteArray mac;
    if (!ParseMac(key, &mac))
        return kWarData;
    // Up to the first comma that no backslash protects.
    QString collected;
    for (const QChar c : value) {
        // The backslash stays in the collected text for the decoding below: from "a\,b",x the part
        // "a\,b" is taken, quotes included.
        if (c == QLatin1Char(',') && (collected.isEmpty() || collected.back() != QLatin1Char('\\')))
            break;
        collected.append(c);
    }
    QString comment;
    if (!collected.isEmpty()) {
        QString quoted = collected.trimmed();
        if (!Unquote(quoted, &quoted))
            return kWarData;
        comment = QVZCMN_DecodeEscapeString(QVZCMN_ChangeCtrlcodeString(quoted));
        // The length is measured after decoding, so escape characters do not count. Without this
        // test the CModelCommentInfo constructor would silently store an empty comment.
        if (comment.size() > CModelCommentInfo::kMaxCommentLength)
            return kWarData;
    }
    // The first valid comment for a MAC wins. A line refused above has not entered its MAC, so a
    // later correct line is still accepted.
    if (data->commentMacs.contains(mac))
        return kOverlap;
    data->commentMacs.insert(mac);
    data->comments.append(CModelCommentInfo(mac, comment));
    return 0;
}

quint32 AnalyzeModelType(const QString &line, StData *data)
{
    QString key;
    QString value;
    if (!SplitLine(line, &key, &value))
        return 0;
    QByteArray mac;
    QString text;
    if (!ParseMac(key, &mac) || !Unquote(value, &text))
        return kWarData;
    StModelType entry;
    entry.mac = mac;
    const int underscore = text.indexOf(QLatin1Char('_'));
    // The whole text is kept as the colour name before it is cut: "AB_C" gives colour name "AB_C"
    // and model name "AB". An underscore in first place would leave no model name, so that text
    // stays whole.
    if (underscore >= 1) {
        entry.colorModelName = text.trimmed();
        text = text.left(underscore).trimmed();
    }
    entry.modelName = text;
    data->modelTypes.append(entry);
    return 0;
}

quint32 AnalyzeSystemName(const QString &line, StData *data)
{
    QString key;
    QString value;
    if (!SplitLine(line, &key, &value))
        return 0;
    QByteArray mac;
    QString text;
    if (!ParseMac(key, &mac) || !Unquote(value, &text))
        return kWarData;
    // The text between the quotes is stored as it stands; unlike comments, no escapes are decoded.
    data->systemNames.append(StSystemName{mac, text});
    return 0;
}

quint32 Parse(const QByteArray &bytes, StData *data, int maxRows)
{
    QTextStream in(bytes, QIODevice::ReadOnly);
    // The codec must be set before the first read, or the head would be decoded with the default
    // one.
    in.setCodec("UTF-8");
    const quint32 head = CheckHead(in);
    // A bad head returns before any section is read, and data is left untouched.
    if (head != 0)
        return head;
    return ReadData(in, data, maxRows);
}

} // namespace QvzSnapshotFile
