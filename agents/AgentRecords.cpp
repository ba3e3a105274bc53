#include "AgentRecords.h"

#include "catalog/QvzStackPortText.h"
#include "common/QvzLog.h"

#include <QDebug>
#include <QMutexLocker>

#include <cstring>

bool QvzRouteKeys(const QStringList &routes, std::vector<QByteArray> *keys)
{
    keys->clear();
    std::vector<QByteArray> made;
    made.reserve(static_cast<size_t>(routes.size()));
    for (const QString &route : routes) {
        // The port texts are walked in place: a chain a thousand switches deep must not
        // copy the rest of its route at every level. Its key is as deep as it is, not
        // as the deepest route: the keys of such a chain would otherwise grow with the
        // square of its length.
        QStringRef rest;
        if (route != QLatin1String("PC") && route != QvzNoRoute()) {
            const int at = route.indexOf(QLatin1String("PC-"));
            rest = at < 0 ? QStringRef(&route) : route.midRef(at + 3);
        }
        QByteArray key;
        key.reserve(2 * (static_cast<int>(rest.count(QLatin1Char('-'))) + 1));
        int pos = 0;
        while (pos < rest.size()) {
            const int dash = rest.indexOf(QLatin1Char('-'), pos);
            const QStringRef text = dash < 0 ? rest.mid(pos) : rest.mid(pos, dash - pos);
            quint32 port = 0;
            if (!QVZCMN_PortStrToNum(text, &port) || port > 0xFFFF)
                return false;
            key.append(static_cast<char>((port >> 8) & 0xFF));
            key.append(static_cast<char>(port & 0xFF));
            pos = dash < 0 ? rest.size() : dash + 1;
        }
        made.push_back(key);
    }
    *keys = std::move(made);
    return true;
}

int QvzCompareRouteKeys(const QByteArray &a, const QByteArray &b)
{
    const int common = qMin(a.size(), b.size());
    const int compared = common > 0 ? std::memcmp(a.constData(), b.constData(), static_cast<size_t>(common)) : 0;
    if (compared != 0)
        return compared;
    // The deeper route's further levels against port 0.
    const QByteArray &longer = a.size() > b.size() ? a : b;
    for (int i = common; i < longer.size(); ++i) {
        if (longer.at(i) != 0)
            return &longer == &a ? 1 : -1;
    }
    return 0;
}

QList<_SlavesInfo> SortRoute(QList<_SlavesInfo> list, _SortOrder order)
{
    return QvzSortByRoute(std::move(list), order, [](const _SlavesInfo &row) { return row.route; });
}

void CAgentList::GetSlavesInfoList(const QString &caller, unsigned line, QList<_SlavesInfo> *out) const
{
    if (!out) {
        qCDebug(lcAgents).noquote() << QStringLiteral("%1(%2) argument nullptr").arg(caller).arg(line);
        return;
    }
    out->clear();
    QMutexLocker lock(&m_mutex);
    *out = m_list;
}

void CAgentList::SetSlavesInfoList(const QString &caller, unsigned line, const QList<_SlavesInfo> *in)
{
    if (!in) {
        qCDebug(lcAgents).noquote() << QStringLiteral("%1(%2) argument nullptr").arg(caller).arg(line);
        return;
    }
    const QList<_SlavesInfo> copy = *in;
    QMutexLocker lock(&m_mutex);
    m_list = copy;
}
