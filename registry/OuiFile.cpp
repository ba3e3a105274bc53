#include "OuiFile.h"

#include "common/QvzConvert.h"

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

quint32 Parse(QTextStream &in, COuiInfo *table)
{
    if (in.atEnd())
        return 0;
    table->SetFileGanerate(in.readLine());
    // The list has some 200000 lines, most of them address lines of no interest: one
    // buffer serves them all instead of a fresh string per line.
    QString line;
    while (!in.atEnd()) {
        in.readLineInto(&line);
        const quint32 rc = ParseLine(line, table);
        if (rc != 0)
            return rc;
    }
    return 0;
}

} // namespace OuiFile
