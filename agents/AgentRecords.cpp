#include "AgentRecords.h"

#include "catalog/QvzStackPortText.h"
#include "common/QvzLog.h"

#include <QDebug>
#include <QMutexLocker>

bool QvzRouteKeys(const QStringList &routes, QStringList *keys)
{
    keys->clear();
    int depth = 0;
    for (const QString &route : routes)
        depth = qMax(depth, static_cast<int>(route.count(QLatin1Char('-'))));
    QStringList made;
    made.reserve(routes.size());
    for (const QString &route : routes) {
        QString rest;
        if (route != QLatin1String("PC") && route != QvzNoRoute()) {
            const int at = route.indexOf(QLatin1String("PC-"));
            rest = at < 0 ? route : route.mid(at + 3);
        }
        QString key;
        for (int level = 0; level < depth; ++level) {
            quint32 port = 0;
            if (!rest.isEmpty()) {
                const int dash = rest.indexOf(QLatin1Char('-'));
                const QString text = dash < 0 ? rest : rest.left(dash);
                if (!QVZCMN_PortStrToNum(text, &port))
                    return false;
                rest = dash < 0 ? QString() : rest.mid(dash + 1);
            }
            key += QStringLiteral("%1").arg(port, 3, 16, QLatin1Char('0'));
        }
        made.append(key);
    }
    *keys = made;
    return true;
}

QList<_SlavesInfo> SortRoute(QList<_SlavesInfo> list, _SortOrder order)
{
    return QvzSortByRoute(std::move(list), order, [](const _SlavesInfo &row) { return row.route; });
}

void CAgentList::GetSlavesInfoList(const QString &caller, unsigned line, QList<_SlavesInfo> *out) const
{
    if (!out) {
        qCDebug(lcDebug).noquote() << QStringLiteral("%1(%2) argument nullptr").arg(caller).arg(line);
        return;
    }
    out->clear();
    QMutexLocker lock(&m_mutex);
    *out = m_list;
}

void CAgentList::SetSlavesInfoList(const QString &caller, unsigned line, const QList<_SlavesInfo> *in)
{
    if (!in) {
        qCDebug(lcDebug).noquote() << QStringLiteral("%1(%2) argument nullptr").arg(caller).arg(line);
        return;
    }
    const QList<_SlavesInfo> copy = *in;
    QMutexLocker lock(&m_mutex);
    m_list = copy;
}
