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
    static const char kHex[] = "0123456789abcdef";
    QStringList made;
    made.reserve(routes.size());
    for (const QString &route : routes) {
        // The port texts are walked in place: a chain a thousand switches deep must not
        // copy the rest of its route at every level.
        QStringRef rest;
        if (route != QLatin1String("PC") && route != QvzNoRoute()) {
            const int at = route.indexOf(QLatin1String("PC-"));
            rest = at < 0 ? QStringRef(&route) : route.midRef(at + 3);
        }
        // Three digits a level, written in place; a port beyond three hex digits (none
        // the parser accepts) would take more, and is appended as it is.
        QString key(depth * 3, QLatin1Char('0'));
        QChar *out = key.data();
        int written = 0;
        int pos = 0;
        for (int level = 0; level < depth; ++level) {
            quint32 port = 0;
            if (pos < rest.size()) {
                const int dash = rest.indexOf(QLatin1Char('-'), pos);
                const QStringRef text = dash < 0 ? rest.mid(pos) : rest.mid(pos, dash - pos);
                if (!QVZCMN_PortStrToNum(text, &port))
                    return false;
                pos = dash < 0 ? rest.size() : dash + 1;
            }
            if (port < 0x1000 && written + 3 <= key.size()) {
                out[written++] = QLatin1Char(kHex[(port >> 8) & 0xF]);
                out[written++] = QLatin1Char(kHex[(port >> 4) & 0xF]);
                out[written++] = QLatin1Char(kHex[port & 0xF]);
            } else {
                key.truncate(written);
                key.append(QString::number(port, 16));
                written = key.size();
                key.append(QString((depth - level - 1) * 3, QLatin1Char('0')));
                out = key.data();
            }
        }
        key.truncate(written);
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
