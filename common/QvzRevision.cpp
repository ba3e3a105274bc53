#include "QvzRevision.h"

#include <QRegularExpression>

namespace {

// One part of a revision text as a byte: trimmed ASCII hex digits, low 8 bits
// kept; anything else reads as 0.
quint8 HexPart(const QString &part)
{
    const QString digits = part.trimmed();
    unsigned value = 0;
    for (const QChar c : digits) {
        const ushort u = c.unicode();
        int d;
        if (u >= '0' && u <= '9')
            d = u - '0';
        else if (u >= 'a' && u <= 'f')
            d = u - 'a' + 10;
        else if (u >= 'A' && u <= 'F')
            d = u - 'A' + 10;
        else
            return 0;
        value = ((value << 4) | unsigned(d)) & 0xFFu;
    }
    return quint8(value);
}

// Byte i of a parsed revision, a missing one counting as 0.
quint8 ByteAt(const QByteArray &rev, int i)
{
    return i < rev.size() ? quint8(rev.at(i)) : quint8(0);
}

// Compares two strings of ASCII digits as decimal numbers of any length, so a
// long number cannot overflow into a wrong order.
int CompareDecimal(const QString &a, const QString &b)
{
    int ia = 0;
    int ib = 0;
    while (ia < a.size() - 1 && a.at(ia) == QLatin1Char('0'))
        ++ia;
    while (ib < b.size() - 1 && b.at(ib) == QLatin1Char('0'))
        ++ib;
    const int la = a.size() - ia;
    const int lb = b.size() - ib;
    if (la != lb)
        return la < lb ? -1 : 1;
    return QStringRef(&a, ia, la).compare(QStringRef(&b, ib, lb));
}

// The three parts of a revision text and where its patch part starts.
struct RevParts {
    QString major, minor, patch, tail;
};

RevParts SplitRevision(const QString &text)
{
    RevParts parts;
    // Everything up to the first "." is the "Rev" prefix; a text without one has no parts.
    int dot = text.indexOf(QLatin1Char('.'));
    QString rest = dot < 0 ? QString() : text.mid(dot + 1);

    dot = rest.indexOf(QLatin1Char('.'));
    parts.major = dot < 0 ? rest : rest.left(dot);
    rest = dot < 0 ? QString() : rest.mid(dot + 1);

    parts.minor = rest.left(2);
    dot = rest.indexOf(QLatin1Char('.'));
    rest = dot < 0 ? QString() : rest.mid(dot + 1);

    parts.patch = rest.left(2);
    parts.tail = rest;
    return parts;
}

} // namespace

int QVZCMN_CompareRevision(const QString &first, const QString &second)
{
    if (first.isEmpty() || second.isEmpty())
        return 0;

    // Anchored at the start only: a switch may report a build suffix behind the
    // plain revision, and that suffix must not hide the revision itself.
    static const QRegularExpression pattern(QStringLiteral("\\ARev\\.([0-9]+)\\.([0-9]+)\\.([0-9]+)"));
    const QRegularExpressionMatch a = pattern.match(first);
    const QRegularExpressionMatch b = pattern.match(second);
    if (!a.hasMatch() || !b.hasMatch())
        return 0; // not comparable

    for (int group = 1; group <= 3; ++group) {
        const int order = CompareDecimal(a.captured(group), b.captured(group));
        if (order != 0)
            return order < 0 ? 2 : 3; // 2 first older, 3 first newer
    }
    return 0;
}

QByteArray QVZCMN_ConvertFwRev(const QString &revision)
{
    const RevParts parts = SplitRevision(revision);
    QByteArray out;
    out.append(char(HexPart(parts.major)));
    out.append(char(HexPart(parts.minor)));
    out.append(char(HexPart(parts.patch)));
    return out;
}

QByteArray QVZCMN_ConvertFwRev_Build(const QString &revision)
{
    const RevParts parts = SplitRevision(revision);
    QByteArray out;
    out.append(char(HexPart(parts.major)));
    out.append(char(HexPart(parts.minor)));
    out.append(char(HexPart(parts.patch)));

    // The build marker is looked for from the start of the patch on, so that a
    // one-digit patch ("Rev.2.00.6 (build 4)") keeps its build number too.
    static const QString marker = QStringLiteral("(build ");
    QString build;
    const int at = parts.tail.indexOf(marker);
    if (at >= 0) {
        const int start = at + marker.size();
        const int close = parts.tail.indexOf(QLatin1Char(')'), start);
        build = close < 0 ? parts.tail.mid(start) : parts.tail.mid(start, close - start);
    }
    out.append(char(HexPart(build)));
    return out;
}

bool QVZCMN_JdgFwRev(const QByteArray &minimum, const QByteArray &revision)
{
    for (int i = 0; i < 3; ++i) {
        const quint8 m = ByteAt(minimum, i);
        const quint8 r = ByteAt(revision, i);
        if (m != r)
            return m < r;
    }
    return true;
}

bool QVZCMN_JdgFwRev_Build(const QByteArray &first, const QByteArray &second)
{
    for (int i = 0; i < 4; ++i) {
        if (ByteAt(first, i) != ByteAt(second, i))
            return false;
    }
    return true;
}

QString QVZCMN_FwRevText(int major, int minor, int patch, int build)
{
    const int parts[] = {major, minor, patch, build};
    bool any = false;
    for (const int part : parts) {
        if (part < 0 || part > 99)
            return QString();
        any = any || part != 0;
    }
    if (!any)
        return QString();
    QString text = QStringLiteral("Rev.%1.%2.%3")
                       .arg(major)
                       .arg(minor, 2, 10, QLatin1Char('0'))
                       .arg(patch, 2, 10, QLatin1Char('0'));
    if (build != 0)
        text += QStringLiteral(" (build %1)").arg(build);
    return text;
}
