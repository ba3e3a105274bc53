#pragma once
// The rules of the keep-alive ping: how failed pings add up to "down", and which
// address texts may be pinged at all.

#include <QString>
#include <QtGlobal>

// Counts failed pings in a row. A terminal is declared down after `limit`
// consecutive failures; any reply starts the count again, so occasional loss on a
// healthy device never declares it down (with the PoE pause armed, that would cut
// its power). After a down declaration the count starts again from zero.
class CQvzDownCounter
{
public:
    enum EResult { NothingToReport = 0, ReplySeen = 2, DownDeclared = 3 };

    explicit CQvzDownCounter(qint64 limit = 3) : m_limit(limit) {}

    // A changed limit starts the count again; true when it changed.
    bool SetLimit(qint64 limit);
    qint64 Limit() const { return m_limit; }
    // The cycle result of one judged ping.
    EResult Judge(bool reply);
    qint64 Failures() const { return m_failures; }

private:
    qint64 m_limit;
    qint64 m_failures = 0;
};

// An IPv4 address as four decimal numbers 0-255 joined by points (blanks around it
// ignored), written back in its plain form ("010.0.0.1" is 10.0.0.1, never octal).
// False for anything else, and for 0.0.0.0, which is no device.
bool QvzNormalisePingAddress(const QString &text, QString *normalised);
