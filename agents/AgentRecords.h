#pragma once
// The agent list's records: one row per managed switch or access point (an agent),
// the tabs that show them, the route order, and the list the window keeps under its
// own lock. Plain values copied whole; the rules are free functions, so any thread may
// call them on its own copy.

#include "registry/NetworkRecords.h"

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <numeric>
#include <vector>

using eNetWorkStatus = ENetWorkStatus;

// One agent row. Its two check marks are the only state the user gives it; the rest
// is rebuilt from the tree, the registry and the snapshot at every refresh.
struct _SlavesInfo {
    bool fwupCheck = false;   // marked in the firmware tab
    bool configCheck = false; // marked in the CONFIG tab
    QString route;            // "PC", "PC-3-1.5", or "-" for a missing or misplaced agent
    QString sysName;
    QString label;
    QString serialNum;
    QString modelName; // the user's label record's model name
    QString macText;   // "aa:bb:..."
    QString ipAddr;
    QString fwRev;
    QString configApplyTime; // "-" when never imported
    QString configApplyFile; // "-" when never imported
    QString comment;
    QByteArray mac; // six raw bytes; the record's key
    ENetWorkStatus status = NETWORK_STATUS_OK;
};
using SlavesInfo = _SlavesInfo;

// The agent view's tabs.
enum _SLAVES_TAB_KIND : int { SLAVES_TAB_LIST = 0, SLAVES_TAB_FWUP = 1, SLAVES_TAB_CONFIG = 2 };

// The route of a missing or misplaced agent.
inline QString QvzNoRoute() { return QStringLiteral("-"); }

// ---- Route order ----

enum _SortOrder : int { SORT_ORDER_ASCENDING = 0, SORT_ORDER_DESCENDING = 1 };

// The sort key of every route: its port numbers, two bytes a level, the most
// significant byte first, as deep as the route itself. False when a port text of any
// route is no port number, and then `keys` is left empty.
bool QvzRouteKeys(const QStringList &routes, std::vector<QByteArray> *keys);

// Compares two route keys as though both were filled with port 0 to one depth:
// below zero when `a` comes first, zero when neither does.
int QvzCompareRouteKeys(const QByteArray &a, const QByteArray &b);

// Orders rows by their route text: ascending puts each agent before the agents
// behind it, ports in numeric order; descending is the reverse. Rows with equal keys
// keep their given order. A route that cannot be read, or another order value,
// leaves the list as given.
template <typename Row, typename RouteOf>
QList<Row> QvzSortByRoute(QList<Row> list, int order, RouteOf routeOf)
{
    if (list.size() < 2 || (order != SORT_ORDER_ASCENDING && order != SORT_ORDER_DESCENDING))
        return list;
    QStringList routes;
    routes.reserve(list.size());
    for (const Row &row : qAsConst(list))
        routes.append(routeOf(row));
    std::vector<QByteArray> keys;
    if (!QvzRouteKeys(routes, &keys))
        return list;
    std::vector<int> index(static_cast<size_t>(list.size()));
    std::iota(index.begin(), index.end(), 0);
    std::stable_sort(index.begin(), index.end(), [&keys, order](int a, int b) {
        const int compared = QvzCompareRouteKeys(keys[static_cast<size_t>(a)], keys[static_cast<size_t>(b)]);
        return order == SORT_ORDER_ASCENDING ? compared < 0 : compared > 0;
    });
    QList<Row> sorted;
    sorted.reserve(list.size());
    for (int i : index)
        sorted.append(list.at(i));
    return sorted;
}

QList<_SlavesInfo> SortRoute(QList<_SlavesInfo> list, _SortOrder order);

// ---- The window's copy of the list ----

// The agent list and its lock. Copies in and out are whole and made under the lock,
// taken plainly: only the copy runs under it, so no caller waits long.
class CAgentList
{
public:
    // Empties `out`, then appends every record. A null `out` copies nothing and
    // logs the caller.
    void GetSlavesInfoList(const QString &caller, unsigned line, QList<_SlavesInfo> *out) const;
    // Replaces the list with a copy of `in`. A null `in` changes nothing and logs the caller.
    void SetSlavesInfoList(const QString &caller, unsigned line, const QList<_SlavesInfo> *in);

private:
    mutable QMutex m_mutex;
    QList<_SlavesInfo> m_list;
};
