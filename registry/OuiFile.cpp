#include "OuiFile.h"

#include "common/QvzConvert.h"
#include "common/QvzFileLimits.h"

namespace OuiFile {

namespace {
const QString kMarker = QStringLiteral("(base 16)");

bool HexPair(const QStringRef &text, int at, char *out)
{
    if (text.size() < at + 2)
        return false;
    const int hi = QvzHexDigit(text.at(at));
    const int lo = QvzHexDigit(text.at(at + 1));
    if (hi < 0 || lo < 0)
        return false;
    *out = static_cast<char>(hi * 16 + lo);
    return true;
}

// The next line of at most kMaxOuiLineChars characters into `line`. False at the end
// of the input. A longer line is read past in pieces of the bound, never held whole;
// `line` is then empty and `*tooLong` set: the reading goes on after it.
bool ReadLine(QTextStream &in, QString *line, bool *tooLong)
{
    *tooLong = false;
    if (in.atEnd())
        return false;
    // The stream counts a line's end within the length it is asked for: a piece that
    // fills it has consumed no line end, one shorter has (or the input ended). A line
    // of the bound and its CR LF takes the bound and two.
    constexpr int kPiece = kMaxOuiLineChars + 2;
    *line = in.readLine(kPiece);
    if (line->size() <= kMaxOuiLineChars)
        return true;
    while (line->size() == kPiece && !in.atEnd())
        *line = in.readLine(kPiece);
    line->clear();
    *tooLong = true;
    return true;
}
} // namespace

quint32 ParseLine(const QString &line, COuiInfo *table)
{
    // Read in place: the list has tens of thousands of entries, and copies of each
    // line's parts would cost more than the reading itself.
    const int marker = line.indexOf(kMarker);
    if (marker < 0)
        return 0;
    const QStringRef oui = line.leftRef(marker).trimmed();
    QByteArray bytes(3, '\0');
    for (int i = 0; i < 3; ++i) {
        if (!HexPair(oui, i * 2, bytes.data() + i))
            return kErrPrefix;
    }
    // The maker: up to a second marker, if the line has one.
    const int from = marker + kMarker.size();
    const int next = line.indexOf(kMarker, from);
    const QString maker = line.midRef(from, next < 0 ? -1 : next - from).trimmed().toString();
    table->AddOuiMakerInfo(COuiMakerInfo(bytes, maker.isNull() ? QStringLiteral("") : maker));
    return 0;
}

quint32 Parse(QTextStream &in, COuiInfo *table, int *skipped)
{
    if (skipped)
        *skipped = 0;
    QString line;
    bool tooLong = false;
    if (!ReadLine(in, &line, &tooLong))
        return 0;
    if (tooLong && skipped)
        ++*skipped;
    table->SetFileGanerate(line);
    // The list has some 200000 lines, most of them address lines of no interest: one
    // buffer serves them all instead of a fresh string per line.
    while (ReadLine(in, &line, &tooLong)) {
        if (tooLong) {
            if (skipped)
                ++*skipped;
            continue;
        }
        const quint32 rc = ParseLine(line, table);
        if (rc != 0)
            return rc;
    }
    return 0;
}

} // namespace OuiFile
