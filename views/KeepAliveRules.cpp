/*
 * Turns single ping results into a down verdict through a running failure count, and reduces
 * address text to plain dotted IPv4 form or refuses it.
 */
#include "views/KeepAliveRules.h"

#include <QStringList>

bool CQvzDownCounter::SetLimit(qint64 limit)
{
    // Setting the same limit again keeps the running count, so repeating a setting does not delay
    // a verdict.
    if (limit == m_limit)
        return false;
    m_limit = limit;
    m_failures = 0;
    return true;
}

CQvzDownCounter::EResult CQvzDownCounter::Judge(bool reply)
{
    if (reply) {
        m_failures = 0;
        return ReplySeen;
    }
    ++m_failures;
    // A limit below one would never be reached: one failure is then enough.
    if (m_failures >= qMax<qint64>(1, m_limit)) {
        m_failures = 0;
        return DownDeclared;
    }
    return NothingToReport;
}

bool QvzNormalisePingAddress(const QString &text, QString *normalised)
{
    const QStringList parts = text.trimmed().split(QLatin1Char('.'));
    if (parts.size() != 4)
        return false;
    QStringList plain;
    bool allZero = true;
    for (const QString &part : parts) {
        if (part.isEmpty() || part.size() > 3)
            return false;
        for (const QChar c : part) {
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return false;
        }
        // At most three ASCII digits get this far, so the conversion can neither fail nor
        // overflow; it reads base 10, so "010" gives 10.
        const int value = part.toInt();
        if (value > 255)
            return false;
        allZero = allZero && value == 0;
        plain.append(QString::number(value));
    }
    if (allZero)
        return false;
    if (normalised)
        *normalised = plain.join(QLatin1Char('.'));
    return true;
}
