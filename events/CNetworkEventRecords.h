/*
 * Holds the data the event store keeps and hands out, with no logic beyond field access and the
 * upkeep of port lists. A caution and an event each embed a route by value, so one copy of a
 * record is complete in itself. Every getter returns a copy, and every setter overwrites one field
 * unchecked and returns 0, so a change made to a fetched list or route counts only once it is set
 * back. The port-list searches instead hand out a position inside the record itself, which is good
 * only until that list next changes.
 */
#pragma once
// The three value records of the event store: a current caution, one history
// event, and the switch port a device belongs on (or that reported it).
//
// Plain values: copying copies every field, no record locks or compares. A record
// inside one of the store's lists is read and changed only under that list's
// mutex; readers work on copies. MACs are six raw bytes (empty: no MAC); ports
// use the running numbering (stack members at offsets of 200); dates are local.
// The port-list operations keep the list sorted ascending after every add or
// delete; a list handed to a constructor or a setter keeps its order until then.

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QtGlobal>

// The MAC and the port describe one place together, yet nothing here ties them. Code that changes
// a route sets both, or builds a new object and assigns it whole.
class CCorrectRouteInfo
{
public:
    // Gives an empty MAC and port 0, which is also what a default-constructed caution or event
    // holds as its route.
    CCorrectRouteInfo() = default;
    CCorrectRouteInfo(const QByteArray &correctMac, quint32 correctPort)
        : m_correctMacAddr(correctMac), m_correctPortNum(correctPort)
    {
    }

    QByteArray GetCorrectMacAddr() const { return m_correctMacAddr; }
    // Leaves the port alone: a route of MAC A and port 3 becomes MAC B and port 3, so the port has
    // to follow if it differs on the new device.
    int SetCorrectMacAddr(const QByteArray &value) { m_correctMacAddr = value; return 0; }
    quint32 GetCorrectPortNum() const { return m_correctPortNum; }
    int SetCorrectPortNum(quint32 value) { m_correctPortNum = value; return 0; }

private:
    QByteArray m_correctMacAddr;
    quint32 m_correctPortNum = 0;
};

// Two port lists with different rules live side by side. The caution ports are sorted and may hold
// a port twice; the received-loop ports stay in the order they were added, and AddRecvLoopPortNum
// takes a port once. Code that relies on the order of the first list, such as a binary search,
// does not carry over to the second.
class CNetworkCautionInfo
{
public:
    using PortIterator = QList<quint32>::iterator;

    CNetworkCautionInfo() = default;
    CNetworkCautionInfo(const QDateTime &date, quint32 cautionNum, const QByteArray &parentMac,
                        const QByteArray &childMac, const QList<quint32> &ports,
                        const CCorrectRouteInfo &route, bool recvFlg, const QList<quint32> &recvLoopPorts,
                        quint32 queueNum);
    // The last two arguments convert into each other without an error. Swapped, a status of 3
    // would arrive as the flag true and the flag true as status 1, so check their order at each
    // call.
    CNetworkCautionInfo(const QDateTime &date, quint32 cautionNum, const QByteArray &parentMac,
                        const QByteArray &childMac, bool recvFlg, quint32 monitoringStatusNumber);
    // No constructor takes the display-off flag, and none takes ports together with a monitoring
    // status; SetDisplayOff and SetMonitoringStatusNumber supply those afterwards.
    CNetworkCautionInfo(const QDateTime &date, quint32 cautionNum, const QByteArray &parentMac,
                        const QByteArray &childMac, const QList<quint32> &ports,
                        const CCorrectRouteInfo &route, bool recvFlg, const QList<quint32> &recvLoopPorts,
                        quint32 queueNum, const QString &childIpAddr);

    QDateTime GetDate() const { return m_date; }
    int SetDate(const QDateTime &value) { m_date = value; return 0; }
    quint32 GetCautionNum() const { return m_cautionNum; }
    int SetCautionNum(quint32 value) { m_cautionNum = value; return 0; }
    QByteArray GetParentMacAddr() const { return m_parentMacAddr; }
    int SetParentMacAddr(const QByteArray &value) { m_parentMacAddr = value; return 0; }
    QByteArray GetChildMacAddr() const { return m_childMacAddr; }
    int SetChildMacAddr(const QByteArray &value) { m_childMacAddr = value; return 0; }
    // The copy shares its storage with the record until one of them changes, so it is cheap and a
    // later AddCautionPortInfo does not show in it. Do not take it while a position from the
    // search is still to be written through, because that write could reach both lists.
    QList<quint32> GetPortNum() const { return m_portNum; }
    int SetPortNum(const QList<quint32> &value) { m_portNum = value; return 0; }
    // Changing the port of the returned route leaves the record as it was; pass the changed route
    // to SetCorrectRouteInfo to store it.
    CCorrectRouteInfo GetCorrectRouteInfo() const { return m_correctRoute; }
    int SetCorrectRouteInfo(const CCorrectRouteInfo &value) { m_correctRoute = value; return 0; }
    bool GetRecvFlg() const { return m_recvFlg; }
    int SetRecvFlg(bool value) { m_recvFlg = value; return 0; }
    QList<quint32> GetRecvLoopPortNum() const { return m_recvLoopPortNum; }
    int SetRecvLoopPortNum(const QList<quint32> &value) { m_recvLoopPortNum = value; return 0; }
    quint32 GetQueueNum() const { return m_queueNum; }
    int SetQueueNum(quint32 value) { m_queueNum = value; return 0; }
    QString GetChildIPAddr() const { return m_childIpAddr; }
    int SetChildIPAddr(const QString &value) { m_childIpAddr = value; return 0; }
    bool GetDisplayOff() const { return m_displayOff; }
    int SetDisplayOff(bool value) { m_displayOff = value; return 0; }
    quint32 GetMonitoringStatusNumber() const { return m_monitoringStatusNumber; }
    int SetMonitoringStatusNumber(quint32 value) { m_monitoringStatusNumber = value; return 0; }

    // true and *position at the first occurrence; false and *position at the end.
    // The position points into this record's own list.
    bool SearchCautionPortInfo(quint32 port, PortIterator *position);
    // Appends (a present port again) and sorts. 0.
    int AddCautionPortInfo(quint32 port);
    // Removes every occurrence and sorts what is left. 0.
    int DelCautionPortInfo(quint32 port);
    // Counts entries, not distinct ports: for 3, 3 and 7 it gives 3, and after
    // DelCautionPortInfo(3) it gives 1.
    int GetCautionPortInfoCount() const { return m_portNum.size(); }
    // Uses the same iterator type as the search of the caution ports, so the compiler will not
    // notice a position from one list being used with the other.
    bool SearchRecvLoopPortNum(quint32 port, PortIterator *position);
    // Appends only an absent port; no sorting. 0.
    int AddRecvLoopPortNum(quint32 port);

private:
    // A null date until one is given; isValid() is false for it.
    QDateTime m_date;
    quint32 m_cautionNum = 0;
    QByteArray m_parentMacAddr;
    QByteArray m_childMacAddr;
    QList<quint32> m_portNum;
    CCorrectRouteInfo m_correctRoute;
    bool m_recvFlg = false;
    QList<quint32> m_recvLoopPortNum;
    quint32 m_queueNum = 0;
    QString m_childIpAddr;
    bool m_displayOff = false;
    quint32 m_monitoringStatusNumber = 0;
};

// Shares many field names with the caution record but no base class, so neither converts to the
// other and a field both need is added twice. It has no receive flag, loop ports or display-off
// flag; the free text, the global port and the two supply levels exist only here.
class CNetworkEventInfo
{
public:
    using PortIterator = QList<quint32>::iterator;

    CNetworkEventInfo() = default;
    CNetworkEventInfo(const QDateTime &date, quint32 eventNum);
    // This form and the next three differ by one more trailing argument each: supply level, then
    // child address, then maximum supply level. The argument count picks the overload.
    CNetworkEventInfo(const QDateTime &date, quint32 eventNum, const QByteArray &parentMac,
                      const QByteArray &childMac, const QList<quint32> &ports, const CCorrectRouteInfo &route,
                      quint32 queueNum, const QString &freeString, quint32 globalPortNum);
    CNetworkEventInfo(const QDateTime &date, quint32 eventNum, const QByteArray &parentMac,
                      const QByteArray &childMac, const QList<quint32> &ports, const CCorrectRouteInfo &route,
                      quint32 queueNum, const QString &freeString, quint32 globalPortNum, quint32 supplyLevel);
    CNetworkEventInfo(const QDateTime &date, quint32 eventNum, const QByteArray &parentMac,
                      const QByteArray &childMac, const QList<quint32> &ports, const CCorrectRouteInfo &route,
                      quint32 queueNum, const QString &freeString, quint32 globalPortNum, quint32 supplyLevel,
                      const QString &childIpAddr);
    // The two supply levels are both plain numbers with the address between them, so exchanging
    // them compiles: the current level is the tenth argument, the maximum the twelfth.
    CNetworkEventInfo(const QDateTime &date, quint32 eventNum, const QByteArray &parentMac,
                      const QByteArray &childMac, const QList<quint32> &ports, const CCorrectRouteInfo &route,
                      quint32 queueNum, const QString &freeString, quint32 globalPortNum, quint32 supplyLevel,
                      const QString &childIpAddr, quint32 maxSupplyLevel);
    // The fifth argument tells this form from the others: a number here, a port list there. It
    // takes no ports, route, queue or supply level.
    CNetworkEventInfo(const QDateTime &date, quint32 eventNum, const QByteArray &parentMac,
                      const QByteArray &childMac, quint32 monitoringStatusNumber, const QString &freeString,
                      quint32 globalPortNum);

    QDateTime GetDate() const { return m_date; }
    int SetDate(const QDateTime &value) { m_date = value; return 0; }
    quint32 GetEventNum() const { return m_eventNum; }
    int SetEventNum(quint32 value) { m_eventNum = value; return 0; }
    QByteArray GetParentMacAddr() const { return m_parentMacAddr; }
    int SetParentMacAddr(const QByteArray &value) { m_parentMacAddr = value; return 0; }
    QByteArray GetChildMacAddr() const { return m_childMacAddr; }
    int SetChildMacAddr(const QByteArray &value) { m_childMacAddr = value; return 0; }
    QList<quint32> GetPortNum() const { return m_portNum; }
    int SetPortNum(const QList<quint32> &value) { m_portNum = value; return 0; }
    CCorrectRouteInfo GetCorrectRouteInfo() const { return m_correctRoute; }
    int SetCorrectRouteInfo(const CCorrectRouteInfo &value) { m_correctRoute = value; return 0; }
    quint32 GetQueueNum() const { return m_queueNum; }
    int SetQueueNum(quint32 value) { m_queueNum = value; return 0; }
    QString GetFreeString() const { return m_freeString; }
    int SetFreeString(const QString &value) { m_freeString = value; return 0; }
    quint32 GetGlobalPortNum() const { return m_globalPortNum; }
    int SetGlobalPortNum(quint32 value) { m_globalPortNum = value; return 0; }
    quint32 GetSupplyLevel() const { return m_supplyLevel; }
    int SetSupplyLevel(quint32 value) { m_supplyLevel = value; return 0; }
    QString GetChildIPAddr() const { return m_childIpAddr; }
    int SetChildIPAddr(const QString &value) { m_childIpAddr = value; return 0; }
    quint32 GetMaxSupplyLevel() const { return m_maxSupplyLevel; }
    int SetMaxSupplyLevel(quint32 value) { m_maxSupplyLevel = value; return 0; }
    quint32 GetMonitoringStatusNumber() const { return m_monitoringStatusNumber; }
    int SetMonitoringStatusNumber(quint32 value) { m_monitoringStatusNumber = value; return 0; }

    bool SearchNetworkEventInfoPortNum(quint32 port, PortIterator *position);
    // Sorting can move entries: adding 2 to 3 and 7 gives 2, 3, 7, so port 3 goes from index 0 to
    // 1. Fetch any position from the search again afterwards.
    int AddEventPortInfo(quint32 port);
    int DelEventPortInfo(quint32 port);

private:
    QDateTime m_date;
    quint32 m_eventNum = 0;
    QByteArray m_parentMacAddr;
    QByteArray m_childMacAddr;
    QList<quint32> m_portNum;
    CCorrectRouteInfo m_correctRoute;
    quint32 m_queueNum = 0;
    QString m_freeString;
    quint32 m_globalPortNum = 0;
    quint32 m_supplyLevel = 0;
    QString m_childIpAddr;
    quint32 m_maxSupplyLevel = 0;
    quint32 m_monitoringStatusNumber = 0;
};
