/*
 * Builds the caution and history records and edits the port lists inside them. Both record classes
 * pass their port work to the same three helpers, so searching, adding and removing behave alike
 * for cautions and events. Adding or removing a port leaves the list in ascending order, while the
 * received-loop list of a caution keeps arrival order and holds a port once. A constructor that
 * does not take some value leaves that member to its default initialisation. No lock is taken
 * here, so code that shares a record between threads must guard it.
 */
#include "CNetworkEventRecords.h"

#include <algorithm>

namespace {

// The search is linear and so also works on the unsorted received-loop list. On a miss the
// position is set to end(), which must not be dereferenced; a null position means the caller only
// wants the yes or no.
bool SearchPort(QList<quint32> &list, quint32 port, QList<quint32>::iterator *position)
{
    // The non-const begin() detaches a shared QList first, so the iterator points into this
    // record's own data. A later add or removal on the list can invalidate it.
    auto it = std::find(list.begin(), list.end(), port);
    if (position)
        *position = it;
    return it != list.end();
}

// Duplicates are not filtered: adding 3 to {1, 3} gives {1, 3, 3}. A caller that wants each port
// once must search first.
void AddPortSorted(QList<quint32> &list, quint32 port)
{
    // Appending and then sorting puts the port in its place: {2, 5} plus 3 is {2, 5, 3} and then
    // {2, 3, 5}.
    list.append(port);
    std::sort(list.begin(), list.end());
}

// Removes every copy of the port, so {1, 3, 3} without 3 is {1}. A port that is not in the list is
// no error.
void DelPortSorted(QList<quint32> &list, quint32 port)
{
    list.removeAll(port);
    // Removal keeps the order of a sorted list; the sort matters for a list the constructor took
    // over unsorted.
    std::sort(list.begin(), list.end());
}

} // namespace

// ---- CNetworkCautionInfo ----

CNetworkCautionInfo::CNetworkCautionInfo(const QDateTime &date, quint32 cautionNum, const QByteArray &parentMac,
                                         const QByteArray &childMac, const QList<quint32> &ports,
                                         const CCorrectRouteInfo &route, bool recvFlg,
                                         const QList<quint32> &recvLoopPorts, quint32 queueNum)
    : m_date(date), m_cautionNum(cautionNum), m_parentMacAddr(parentMac), m_childMacAddr(childMac),
      m_portNum(ports), m_correctRoute(route), m_recvFlg(recvFlg), m_recvLoopPortNum(recvLoopPorts),
      m_queueNum(queueNum)
{
}

// Form for a monitoring status, which belongs to no port: the port and received-loop lists start
// empty, so a port search on such a record fails until a port is added.
CNetworkCautionInfo::CNetworkCautionInfo(const QDateTime &date, quint32 cautionNum, const QByteArray &parentMac,
                                         const QByteArray &childMac, bool recvFlg, quint32 monitoringStatusNumber)
    : m_date(date), m_cautionNum(cautionNum), m_parentMacAddr(parentMac), m_childMacAddr(childMac),
      m_recvFlg(recvFlg), m_monitoringStatusNumber(monitoringStatusNumber)
{
}

// Repeats the first constructor's initialisers and adds the child's IP address. It does not
// delegate, so a member added to one has to be added to the other as well.
CNetworkCautionInfo::CNetworkCautionInfo(const QDateTime &date, quint32 cautionNum, const QByteArray &parentMac,
                                         const QByteArray &childMac, const QList<quint32> &ports,
                                         const CCorrectRouteInfo &route, bool recvFlg,
                                         const QList<quint32> &recvLoopPorts, quint32 queueNum,
                                         const QString &childIpAddr)
    : m_date(date), m_cautionNum(cautionNum), m_parentMacAddr(parentMac), m_childMacAddr(childMac),
      m_portNum(ports), m_correctRoute(route), m_recvFlg(recvFlg), m_recvLoopPortNum(recvLoopPorts),
      m_queueNum(queueNum), m_childIpAddr(childIpAddr)
{
}

// The position points into the record's own port list and is valid only until the next change of
// that list.
bool CNetworkCautionInfo::SearchCautionPortInfo(quint32 port, PortIterator *position)
{
    return SearchPort(m_portNum, port, position);
}

// The result is 0 in every case and does not tell whether the port was already there.
int CNetworkCautionInfo::AddCautionPortInfo(quint32 port)
{
    AddPortSorted(m_portNum, port);
    return 0;
}

// Removing the last port leaves a record with an empty list; dropping the record itself is up to
// the caller.
int CNetworkCautionInfo::DelCautionPortInfo(quint32 port)
{
    DelPortSorted(m_portNum, port);
    return 0;
}

// Searches the ports whose loop trap was received, a list apart from the caution's own ports: a
// port may be in one and not in the other.
bool CNetworkCautionInfo::SearchRecvLoopPortNum(quint32 port, PortIterator *position)
{
    return SearchPort(m_recvLoopPortNum, port, position);
}

int CNetworkCautionInfo::AddRecvLoopPortNum(quint32 port)
{
    // Repeated reports of a port are kept once, in order of arrival: 4, 2, 4 gives {4, 2}. There
    // is no sort, unlike the caution's port list.
    if (!m_recvLoopPortNum.contains(port))
        m_recvLoopPortNum.append(port);
    return 0;
}

// ---- CNetworkEventInfo ----

CNetworkEventInfo::CNetworkEventInfo(const QDateTime &date, quint32 eventNum) : m_date(date), m_eventNum(eventNum) {}

// The base of the longer forms below: each delegates to the next shorter one and ends here, so a
// member set here is set for all of them. The port list is taken as given, without sorting.
CNetworkEventInfo::CNetworkEventInfo(const QDateTime &date, quint32 eventNum, const QByteArray &parentMac,
                                     const QByteArray &childMac, const QList<quint32> &ports,
                                     const CCorrectRouteInfo &route, quint32 queueNum, const QString &freeString,
                                     quint32 globalPortNum)
    : m_date(date), m_eventNum(eventNum), m_parentMacAddr(parentMac), m_childMacAddr(childMac), m_portNum(ports),
      m_correctRoute(route), m_queueNum(queueNum), m_freeString(freeString), m_globalPortNum(globalPortNum)
{
}

CNetworkEventInfo::CNetworkEventInfo(const QDateTime &date, quint32 eventNum, const QByteArray &parentMac,
                                     const QByteArray &childMac, const QList<quint32> &ports,
                                     const CCorrectRouteInfo &route, quint32 queueNum, const QString &freeString,
                                     quint32 globalPortNum, quint32 supplyLevel)
    : CNetworkEventInfo(date, eventNum, parentMac, childMac, ports, route, queueNum, freeString, globalPortNum)
{
    // Set in the body because a delegating constructor may not have other member initialisers
    // beside the call. The same holds for the two forms below.
    m_supplyLevel = supplyLevel;
}

// Reaches the base through the supply-level form, so the level is already set when the address is
// stored.
CNetworkEventInfo::CNetworkEventInfo(const QDateTime &date, quint32 eventNum, const QByteArray &parentMac,
                                     const QByteArray &childMac, const QList<quint32> &ports,
                                     const CCorrectRouteInfo &route, quint32 queueNum, const QString &freeString,
                                     quint32 globalPortNum, quint32 supplyLevel, const QString &childIpAddr)
    : CNetworkEventInfo(date, eventNum, parentMac, childMac, ports, route, queueNum, freeString, globalPortNum,
                        supplyLevel)
{
    m_childIpAddr = childIpAddr;
}

// Longest form of the chain: the base runs first, then the supply level, the child address and
// last the maximum level are assigned.
CNetworkEventInfo::CNetworkEventInfo(const QDateTime &date, quint32 eventNum, const QByteArray &parentMac,
                                     const QByteArray &childMac, const QList<quint32> &ports,
                                     const CCorrectRouteInfo &route, quint32 queueNum, const QString &freeString,
                                     quint32 globalPortNum, quint32 supplyLevel, const QString &childIpAddr,
                                     quint32 maxSupplyLevel)
    : CNetworkEventInfo(date, eventNum, parentMac, childMac, ports, route, queueNum, freeString, globalPortNum,
                        supplyLevel, childIpAddr)
{
    m_maxSupplyLevel = maxSupplyLevel;
}

// Stands outside the chain and sets its members directly. It takes no ports, route, queue or
// supply levels, so a member newly added to the base form has to be considered here separately.
CNetworkEventInfo::CNetworkEventInfo(const QDateTime &date, quint32 eventNum, const QByteArray &parentMac,
                                     const QByteArray &childMac, quint32 monitoringStatusNumber,
                                     const QString &freeString, quint32 globalPortNum)
    : m_date(date), m_eventNum(eventNum), m_parentMacAddr(parentMac), m_childMacAddr(childMac),
      m_freeString(freeString), m_globalPortNum(globalPortNum), m_monitoringStatusNumber(monitoringStatusNumber)
{
}

// Same contract as the caution's search: false with end() on a miss, and a position that a later
// add or removal can invalidate.
bool CNetworkEventInfo::SearchNetworkEventInfoPortNum(quint32 port, PortIterator *position)
{
    return SearchPort(m_portNum, port, position);
}

// Does not test for a port already listed, so merging a repeated report into one entry needs a
// search before this call.
int CNetworkEventInfo::AddEventPortInfo(quint32 port)
{
    AddPortSorted(m_portNum, port);
    return 0;
}

// The event stays in the history with an empty list when its last port goes; 0 is answered whether
// or not the port was found.
int CNetworkEventInfo::DelEventPortInfo(quint32 port)
{
    DelPortSorted(m_portNum, port);
    return 0;
}
