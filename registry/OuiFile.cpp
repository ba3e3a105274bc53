#include "OuiFile.h"

namespace OuiFile {

namespace {
const QString kMarker = QStringLiteral("(base 16)");

bool HexPair(const QString &text, int at, char *out)
{
    if (text.size() < at + 2)
        return false;
    const QChar hi = text.at(at);
    const QChar lo = text.at(at + 1);
    auto isHex = [](QChar c) {
        return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('f'))
            || (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
    };
    if (!isHex(hi) || !isHex(lo))
        return false;
    *out = static_cast<char>(text.mid(at, 2).toUInt(nullptr, 16));
    return true;
}
} // namespace

quint32 ParseLine(const QString &line, COuiInfo *table)
{
    if (!line.contains(kMarker))
        return 0;
    const QStringList parts = line.split(kMarker, Qt::KeepEmptyParts);
    const QString oui = parts.at(0).trimmed();
    QByteArray bytes(3, '\0');
    for (int i = 0; i < 3; ++i) {
        if (!HexPair(oui, i * 2, bytes.data() + i))
            return kErrPrefix;
    }
    const QString maker = parts.size() > 1 ? parts.at(1).trimmed() : QString();
    table->AddOuiMakerInfo(COuiMakerInfo(bytes, maker.isNull() ? QStringLiteral("") : maker));
    return 0;
}

quint32 Parse(QTextStream &in, COuiInfo *table)
{
    if (in.atEnd())
        return 0;
    table->SetFileGanerate(in.readLine());
    while (!in.atEnd()) {
        const quint32 rc = ParseLine(in.readLine(), table);
        if (rc != 0)
            return rc;
    }
    return 0;
}

} // namespace OuiFile
