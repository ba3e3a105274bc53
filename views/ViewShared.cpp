/*
 * Converts between raw device MACs and hex cell names, each way giving an empty result for
 * malformed input.
 */
#include "views/ViewShared.h"

QString QvzCellNameFromMac(const QByteArray &mac)
{
    if (mac.size() != 6) {
        return QString();
    }
    return QString::fromLatin1(mac.toHex());
}

QByteArray QvzMacFromCellName(const QString &name)
{
    if (name.size() != 12) {
        return QByteArray();
    }
    // QByteArray::fromHex skips characters that are not hex, so without this check "00zz11223344"
    // would give five bytes.
    for (const QChar c : name) {
        if (!((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('f')) ||
              (c >= QLatin1Char('A') && c <= QLatin1Char('F')))) {
            return QByteArray();
        }
    }
    return QByteArray::fromHex(name.toLatin1());
}
