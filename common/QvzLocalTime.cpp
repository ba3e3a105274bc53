/*
 * Stamps local time from a per-thread cache, in a zone pinned beforehand.
 */
#include "QvzLocalTime.h"

#include <limits>

#include <ctime>

QDateTime QvzCurrentDateTime()
{
    thread_local qint64 madeAt = std::numeric_limits<qint64>::min();
    thread_local QDateTime made;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // Unequal, not later: a clock set back also remakes the value.
    if (now != madeAt) {
        made = QDateTime::fromMSecsSinceEpoch(now, Qt::LocalTime);
        madeAt = now;
    }
    return made;
}

void QvzPinLocalTimeZone()
{
    if (!qEnvironmentVariableIsSet("TZ"))
        qputenv("TZ", QByteArrayLiteral(":/etc/localtime"));
    // Applies TZ now; localtime_r need not do so itself.
    tzset();
}
