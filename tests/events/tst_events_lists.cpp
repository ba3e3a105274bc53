// The caution and event lists: merge rules, identity of a caution, renumbering,
// the 1000 cap, the event registrations and ends, and the lock order under load.

#include "FakeEventContext.h"

#include "events/CNetworkEventStore.h"

#include <QtTest>

#include <atomic>

using Ports = QList<quint32>;

namespace {

// Three different addresses let a test tell apart the reporting switch, a second device and a
// terminal behind a port.
const QByteArray kSwitch = Mac(0x0a);
const QByteArray kOther = Mac(0x0b);
const QByteArray kTerminal = Mac(0x21, 0x04);

// Value-initialisation zeroes the other fields, so two calls differ in the detail alone. The store
// hands that detail back as the monitoring status number.
StEventData Monitoring(quint32 detail)
{
    StEventData e{};
    e.detail = detail;
    return e;
}

} // namespace

// Qt Test calls the private slots one by one, with init() before and cleanup() after each, so no
// test sees rows left by another. The expected return codes follow one scheme: 2 when the caution
// list changed, 4 when an event line was added, 0 when nothing changed.
class TestEventLists : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test finds init, cleanup and the _data slots by name. Renamed or moved out of the private
    // slots section, they would no longer be called in those roles.
    void init();
    void cleanup();

    void commonCautionCollectsPorts();
    void loopCautionNotesReceiveLoopPorts();
    void deletingPortsOfCommonCaution();
    void qosCautionRenumberedInPlace();
    void qosSendPortStatus_data();
    void qosSendPortStatus();
    void listsDropExactlyTheOldestAtTheCap();
    void systemMonitoringCautionsByStatusNumber();
    void onePortOneRowReadsTreeAndRegistry();
    void otherManagerCautionMatchedByPort();
    void searchesRunOldestOrNewestFirst();
    void mergedPortEventsTrackTheCondition();
    void onePortEventsKeepTheirPortInFreeString();
    void supplyLevelsRecordChangesOnly_data();
    void supplyLevelsRecordChangesOnly();
    void poeStartStopNeedsTheTerminalOnThatPort();
    void endLineAtTheCapRequestsRewrite();
    void stackLinkDownQueriesAndSnapshotCreation();
    void guiPathAndTreeLockingWorkerDoNotDeadlock();

private:
    Ports CautionPorts(int index);
    QList<quint32> CautionNumbers();

    // The fixture owns all three objects. They live for one test function only.
    QTemporaryDir *m_dir = nullptr;
    FakeEventContext *m_context = nullptr;
    CNetworkEventStore *m_store = nullptr;
};

// The directory and the context come first because the store is constructed with both.
void TestEventLists::init()
{
    m_dir = new QTemporaryDir;
    m_context = new FakeEventContext;
    m_store = new CNetworkEventStore(m_context, m_dir->path());
}

// Reverse order of creation: the store goes first, while the context and directory it was given
// still exist.
void TestEventLists::cleanup()
{
    delete m_store;
    delete m_context;
    delete m_dir;
}

// Fetches the list anew on each call, so it shows the state after the latest change. An index past
// the end gives an empty port list instead of an out-of-range access, and a caution without ports
// gives the same result. The index must not be negative.
Ports TestEventLists::CautionPorts(int index)
{
    CNetworkEventStore::CautionList list;
    m_store->GetNetowrkCautionInfo(list);
    return index < list.size() ? list.at(index).GetPortNum() : Ports{};
}

// Keeps the list order, so one comparison checks both which cautions exist and where they stand:
// {19, 1} means that 19 is now the older entry.
QList<quint32> TestEventLists::CautionNumbers()
{
    CNetworkEventStore::CautionList list;
    m_store->GetNetowrkCautionInfo(list);
    QList<quint32> numbers;
    for (const CNetworkCautionInfo &c : list)
        numbers.append(c.GetCautionNum());
    return numbers;
}

void TestEventLists::commonCautionCollectsPorts()
{
    QCOMPARE(m_store->RegistNetworkCautionInfoListCmn(kSwitch, 1, 3, 11, 0), 2u);
    QCOMPARE(m_store->RegistNetworkCautionInfoListCmn(kSwitch, 19, 4, 11, 0), 2u);
    CNetworkEventStore::CautionList list;
    m_store->GetNetowrkCautionInfo(list);
    // Kept as the reference date: the repeat on port 3 must leave it unchanged, and the report of
    // port 2 must exceed it.
    const QDateTime first = list.at(0).GetDate();

    // The same port again: only the receive flag, no new date, no move.
    list[0].SetRecvFlg(false);
    QCOMPARE(m_store->RegistNetworkCautionInfoListCmn(kSwitch, 1, 3, 11, 0), 0u);
    m_store->GetNetowrkCautionInfo(list);
    QCOMPARE(list.at(0).GetCautionNum(), 1u);
    QCOMPARE(list.at(0).GetDate(), first);
    QVERIFY(list.at(0).GetRecvFlg());

    // A second port: re-dated, moved to the end, both ports ascending.
    QTest::qWait(5);
    QCOMPARE(m_store->RegistNetworkCautionInfoListCmn(kSwitch, 1, 2, 11, 0), 2u);
    m_store->GetNetowrkCautionInfo(list);
    // Number 1 was registered first, so finding it behind 19 proves the move to the end.
    QCOMPARE(CautionNumbers(), (QList<quint32>{19, 1}));
    // Port 3 was registered before port 2, so {2, 3} shows sorting and not arrival order.
    QCOMPARE(list.at(1).GetPortNum(), (Ports{2, 3}));
    // The strict comparison depends on the short wait above. QDateTime counts in milliseconds, and
    // without the pause both dates could be equal.
    QVERIFY(list.at(1).GetDate() > first);
    QCOMPARE(list.at(1).GetCorrectRouteInfo().GetCorrectMacAddr(), kSwitch);
    QCOMPARE(list.at(1).GetChildMacAddr(), kSwitch);
}

void TestEventLists::loopCautionNotesReceiveLoopPorts()
{
    m_store->RegistNetworkCautionInfoListCmn(kSwitch, 2, 3, 11, 0);
    CNetworkEventStore::CautionList list;
    m_store->GetNetowrkCautionInfo(list);
    // The registration that creates the caution also notes its port as a receive-loop port.
    QCOMPARE(list.at(0).GetRecvLoopPortNum(), (Ports{3}));
    // A new port joins the caution but is not a receive-loop port yet.
    m_store->RegistNetworkCautionInfoListCmn(kSwitch, 2, 5, 11, 0);
    m_store->GetNetowrkCautionInfo(list);
    QCOMPARE(list.at(0).GetPortNum(), (Ports{3, 5}));
    QCOMPARE(list.at(0).GetRecvLoopPortNum(), (Ports{3}));
    // Reported again on a listed port: noted once.
    m_store->RegistNetworkCautionInfoListCmn(kSwitch, 2, 5, 11, 0);
    m_store->RegistNetworkCautionInfoListCmn(kSwitch, 2, 5, 11, 0);
    m_store->GetNetowrkCautionInfo(list);
    // Port 5 was reported three times here: the first report added it to the caution, the second
    // noted it as a receive-loop port, and the third must not add a duplicate.
    QCOMPARE(list.at(0).GetRecvLoopPortNum(), (Ports{3, 5}));
    // Another number never notes receive-loop ports on a repeat.
    m_store->RegistNetworkCautionInfoListCmn(kSwitch, 16, 1, 11, 0);
    m_store->RegistNetworkCautionInfoListCmn(kSwitch, 16, 1, 11, 0);
    m_store->GetNetowrkCautionInfo(list);
    // The single entry comes from creating the caution, just as number 2 started with {3} above.
    QCOMPARE(list.at(1).GetRecvLoopPortNum(), (Ports{1}));
}

void TestEventLists::deletingPortsOfCommonCaution()
{
    m_store->RegistNetworkCautionInfoListCmn(kSwitch, 2, 3, 11, 0);
    m_store->RegistNetworkCautionInfoListCmn(kSwitch, 2, 5, 11, 0);
    m_store->RegistNetworkCautionInfoListCmn(kSwitch, 19, 1, 11, 0);
    // Port 7 was never part of the caution, so nothing changes and the result is 0.
    QCOMPARE(m_store->DeleteNetworkCautionInfoListCmn(kSwitch, 2, 7), 0u);
    QCOMPARE(m_store->DeleteNetworkCautionInfoListCmn(kSwitch, 2, 3), 2u);
    // Removing one of several ports counts as a change to the caution: it moves behind 19 and
    // keeps only port 5.
    QCOMPARE(CautionNumbers(), (QList<quint32>{19, 2}));
    QCOMPARE(CautionPorts(1), (Ports{5}));
    // Port 5 was the last one left, so the whole caution disappears instead of staying with an
    // empty port list.
    QCOMPARE(m_store->DeleteNetworkCautionInfoListCmn(kSwitch, 2, 5), 2u);
    QCOMPARE(CautionNumbers(), (QList<quint32>{19}));
    // The number and port exist, but under another switch. The address is part of a caution's
    // identity.
    QCOMPARE(m_store->DeleteNetworkCautionInfoListCmn(kOther, 19, 1), 0u);
}

void TestEventLists::qosCautionRenumberedInPlace()
{
    QCOMPARE(m_store->RegistNetworkCautionInfoListCmn1PortQueue(kSwitch, 50, 3, 11, 2), 2u);
    // An unrelated second caution makes the position visible. With one entry, staying in place and
    // moving to the end would look the same.
    m_store->RegistNetworkCautionInfoListCmn(kSwitch, 1, 1, 11, 0);
    CNetworkEventStore::CautionList before;
    m_store->GetNetowrkCautionInfo(before);
    QTest::qWait(5);
    QCOMPARE(m_store->RegistNetworkCautionInfoListCmn1PortQueue(kSwitch, 51, 3, 11, 2), 2u);
    CNetworkEventStore::CautionList after;
    m_store->GetNetowrkCautionInfo(after);
    // Numbers 50 and 51 replace each other for the same port and queue. The entry gets a new
    // number and date but stays at index 0, unlike a common caution, which moves to the end when
    // its ports change.
    QCOMPARE(CautionNumbers(), (QList<quint32>{51, 1}));
    QVERIFY(after.at(0).GetDate() > before.at(0).GetDate());
    // The same number for the same port and queue is no change, so a repeat returns 0.
    QCOMPARE(m_store->RegistNetworkCautionInfoListCmn1PortQueue(kSwitch, 51, 3, 11, 2), 0u);
    QCOMPARE(m_store->RegistNetworkCautionInfoListCmn1PortQueue(kSwitch, 50, 3, 11, 2), 2u);
    QCOMPARE(CautionNumbers(), (QList<quint32>{50, 1}));
    // Another queue of the port is another caution.
    QCOMPARE(m_store->RegistNetworkCautionInfoListCmn1PortQueue(kSwitch, 51, 3, 11, 1), 2u);
    QCOMPARE(CautionNumbers(), (QList<quint32>{50, 1, 51}));
    // Normal again for queue 2 removes only that queue's caution.
    QCOMPARE(m_store->DeleteNetworkCautionInfoListCmn1Port1Queue(kSwitch, 3, 2), 2u);
    QCOMPARE(CautionNumbers(), (QList<quint32>{1, 51}));
    // Queue 1 of the same port still has its caution, and a repeated delete for queue 2 must not
    // touch it.
    QCOMPARE(m_store->DeleteNetworkCautionInfoListCmn1Port1Queue(kSwitch, 3, 2), 0u);
}

void TestEventLists::qosSendPortStatus_data()
{
    // Each row lists the cautions to register in order and the status expected for the port. The
    // last two rows hold the same numbers in opposite order, so the result must not depend on
    // which came first.
    QTest::addColumn<QList<quint32>>("numbers"); // registered on port 3, queues 1, 2, ...
    QTest::addColumn<quint32>("status");
    QTest::newRow("none") << QList<quint32>{} << 0u;
    QTest::newRow("high") << QList<quint32>{50} << 1u;
    QTest::newRow("high then over") << QList<quint32>{50, 51} << 2u;
    QTest::newRow("over then high") << QList<quint32>{51, 50} << 2u;
}

void TestEventLists::qosSendPortStatus()
{
    QFETCH(QList<quint32>, numbers);
    QFETCH(quint32, status);
    // Each number gets its own queue. On a shared queue the second would renumber the first, and
    // the mixed rows would end with one caution instead of two.
    quint32 queue = 1;
    for (quint32 n : numbers)
        m_store->RegistNetworkCautionInfoListCmn1PortQueue(kSwitch, n, 3, 11, queue++);
    // Number 51 alone would give status 2, so the "none" row fails if cautions of port 4 are
    // counted for port 3.
    m_store->RegistNetworkCautionInfoListCmn1PortQueue(kSwitch, 51, 4, 11, 1); // another port
    QCOMPARE(m_store->GetQosSendPortStatus(kSwitch, 3), status);
}

void TestEventLists::listsDropExactlyTheOldestAtTheCap()
{
    // This registration keeps one caution per port, so 999 ports give 999 entries. The common
    // variant would merge them all into one caution and never reach the cap.
    for (quint32 port = 1; port <= 999; ++port)
        m_store->RegistNetworkCautionInfoListCmn1Port(kSwitch, 47, port, 11, 0);
    QCOMPARE(CautionNumbers().size(), 999);
    m_store->RegistNetworkCautionInfoListCmn1Port(kSwitch, 47, 1000, 11, 0);
    // The 1000th entry still fits and port 1 is still first, so nothing is dropped before the cap
    // is exceeded.
    QCOMPARE(CautionNumbers().size(), 1000);
    QCOMPARE(CautionPorts(0), (Ports{1}));
    m_store->RegistNetworkCautionInfoListCmn1Port(kSwitch, 47, 1001, 11, 0);
    QCOMPARE(CautionNumbers().size(), 1000);
    // Entry 1001 pushes out exactly one: port 1 is gone, port 2 leads, and port 1001 sits at index
    // 999.
    QCOMPARE(CautionPorts(0), (Ports{2}));
    QCOMPARE(CautionPorts(999), (Ports{1001}));

    // Events have the same cap but are not merged here: each call appends a line and returns 4. Of
    // 1001 lines the first is dropped, which leaves ports 2 to 1001.
    for (quint32 port = 1; port <= 1001; ++port)
        QCOMPARE(m_store->RegistNetworkEventInfoListCmn(kSwitch, 3, port, 11, 0), 4u);
    CNetworkEventStore::EventList events;
    m_store->GetNetworkEventInfo(events);
    QCOMPARE(events.size(), 1000);
    QCOMPARE(events.first().GetPortNum(), (Ports{2}));
    QCOMPARE(events.last().GetPortNum(), (Ports{1001}));
}

void TestEventLists::systemMonitoringCautionsByStatusNumber()
{
    // These cautions have no port. The number and the status number together identify them, so 7
    // repeated is no change, while 8, or 7 under another number, makes a new entry.
    QCOMPARE(m_store->RegistNetworkCautionInfoListCmn(kSwitch, 0x20050000, Monitoring(7)), 2u);
    QCOMPARE(m_store->RegistNetworkCautionInfoListCmn(kSwitch, 0x20050000, Monitoring(7)), 0u);
    QCOMPARE(m_store->RegistNetworkCautionInfoListCmn(kSwitch, 0x20050000, Monitoring(8)), 2u);
    QCOMPARE(m_store->RegistNetworkCautionInfoListCmn(kSwitch, 0x20040000, Monitoring(7)), 2u);
    CNetworkEventStore::CautionList list;
    m_store->GetNetowrkCautionInfo(list);
    QVERIFY(list.at(0).GetPortNum().isEmpty());
    QCOMPARE(list.at(0).GetMonitoringStatusNumber(), 7u);
    // The clearing code finds the raising code with the same status number only.
    QCOMPARE(m_store->DeleteNetworkCautionInfoListCmn(kSwitch, 0x20050001, Monitoring(7)), 2u);
    // Only the entry with status 7 under 0x20050000 was removed. The remaining 0x20050000 is the
    // one with status 8, and 0x20040000 keeps its own status 7.
    QCOMPARE(CautionNumbers(), (QList<quint32>{0x20050000, 0x20040000}));
    QCOMPARE(m_store->DeleteNetworkCautionInfoListCmn(kSwitch, 0x20050001, Monitoring(7)), 0u);

    QCOMPARE(m_store->RegistNetworkEventInfoListCmn(kSwitch, 0x20050001, Monitoring(8)), 4u);
    CNetworkEventStore::EventList events;
    m_store->GetNetworkEventInfo(events);
    QCOMPARE(events.last().GetMonitoringStatusNumber(), 8u);
    QVERIFY(events.last().GetPortNum().isEmpty());
}

void TestEventLists::onePortOneRowReadsTreeAndRegistry()
{
    FakeDevice terminal;
    terminal.ip = QStringLiteral("192.0.2.7");
    // Makes the terminal known by address, so the store can fill in the IP address checked further
    // down.
    m_context->SetDevice(kTerminal, terminal);
    // Nothing behind the port: nothing registered.
    QCOMPARE(m_store->RegistNetworkCautionInfoList1Port1Row(kSwitch, 11, 7, 11, 0, true, QByteArray()), 0u);
    QVERIFY(CautionNumbers().isEmpty());

    // From here on the tree shows the terminal behind port 7 and another device behind port 8.
    m_context->SetTree({{kSwitch, 7, kTerminal}, {kSwitch, 8, kOther}});
    // The terminal shown behind another port is not this one.
    QCOMPARE(m_store->RegistNetworkCautionInfoList1Port1Row(kSwitch, 56, 8, 11, 0, false, kTerminal), 0u);
    // With an empty terminal address the store takes the device that the tree shows behind the
    // port. The child address checked below is therefore kTerminal, though it was not passed in.
    QCOMPARE(m_store->RegistNetworkCautionInfoList1Port1Row(kSwitch, 11, 7, 11, 0, true, QByteArray()), 2u);
    QCOMPARE(m_store->RegistNetworkCautionInfoList1Port1Row(kSwitch, 11, 7, 11, 0, true, QByteArray()), 0u);
    QCOMPARE(m_store->RegistNetworkCautionInfoList1Port1Row(kSwitch, 56, 7, 11, 0, false, kTerminal), 2u);
    CNetworkEventStore::CautionList list;
    m_store->GetNetowrkCautionInfo(list);
    QCOMPARE(list.size(), 2);
    QCOMPARE(list.at(0).GetChildMacAddr(), kTerminal);
    QCOMPARE(list.at(0).GetChildIPAddr(), QStringLiteral("192.0.2.7"));
    // The flag passed at registration comes back as display-off: true for number 11, false for
    // number 56.
    QVERIFY(list.at(0).GetDisplayOff());
    QVERIFY(!list.at(1).GetDisplayOff());

    // Deleting must name the port of the caution as well: the right terminal with port 8 matches
    // nothing.
    QCOMPARE(m_store->DeleteNetworkCautionInfoList1Port1Row(kSwitch, 56, 8, kTerminal), 0u);
    QCOMPARE(m_store->DeleteNetworkCautionInfoList1Port1Row(kSwitch, 56, 7, kTerminal), 2u);
    QCOMPARE(m_store->DeleteNetworkCautionInfoList1Port1Row(kSwitch, 11, 7, QByteArray()), 2u);
    QVERIFY(CautionNumbers().isEmpty());
}

void TestEventLists::otherManagerCautionMatchedByPort()
{
    QCOMPARE(m_store->RegistNetworkCautionInfoListVrmpMasterDuplicate(kSwitch, 67, 5, 0, kOther), 2u);
    QCOMPARE(m_store->RegistNetworkCautionInfoListVrmpMasterDuplicate(kSwitch, 67, 5, 0, kOther), 0u);
    // Same switch and number but port 6, so this is a second caution and is not merged into the
    // first.
    QCOMPARE(m_store->RegistNetworkCautionInfoListVrmpMasterDuplicate(kSwitch, 67, 6, 0, kTerminal), 2u);
    // A resolution reported with another port matches no caution.
    QCOMPARE(m_store->DeleteNetworkCautionInfoListVrmpMasterDuplicate(kSwitch, 67, 9, kOther), 0u);
    QCOMPARE(m_store->DeleteNetworkCautionInfoListVrmpMasterDuplicate(kSwitch, 67, 5, kOther), 2u);
    CNetworkEventStore::CautionList list;
    m_store->GetNetowrkCautionInfo(list);
    QCOMPARE(list.size(), 1);
    // The remaining child address shows that the caution of port 6 survived and the one of port 5
    // was removed.
    QCOMPARE(list.at(0).GetChildMacAddr(), kTerminal);

    QCOMPARE(m_store->RegistNetworkEventInfoListVrmpMasterDuplicate(kSwitch, 68, 5, 0, kOther), 4u);
    CNetworkEventStore::EventList events;
    m_store->GetNetworkEventInfo(events);
    QCOMPARE(events.last().GetChildMacAddr(), kOther);
    // The event line keeps the other device as its child address and the reported port in the
    // correct-route information.
    QCOMPARE(events.last().GetCorrectRouteInfo().GetCorrectPortNum(), 5u);
}

void TestEventLists::searchesRunOldestOrNewestFirst()
{
    // The searches are static and work on a list the caller supplies, so no store state is
    // involved. The iterator they set points into that list and holds only while the list is not
    // changed.
    CNetworkEventStore::CautionList cautions;
    cautions.append(CNetworkCautionInfo(QDateTime(), 1, kSwitch, kSwitch, Ports{1}, CCorrectRouteInfo(), true, {}, 0));
    cautions.append(CNetworkCautionInfo(QDateTime(), 1, kSwitch, kSwitch, Ports{2}, CCorrectRouteInfo(), true, {}, 0));
    CNetworkEventStore::CautionList::iterator c;
    // Both cautions match address and number. New entries are appended, so returning port 1 means
    // the search starts at the oldest.
    QVERIFY(CNetworkEventStore::SearchNetworkCautionInfo(kSwitch, 1, &cautions, &c));
    QCOMPARE(c->GetPortNum(), (Ports{1}));
    QVERIFY(CNetworkEventStore::SearchNetworkCautionInfoPort(kSwitch, 1, &cautions, &c, 2));
    QCOMPARE(c->GetPortNum(), (Ports{2}));
    QVERIFY(!CNetworkEventStore::SearchNetworkCautionInfo(kOther, 1, &cautions, &c));

    CNetworkEventStore::EventList events;
    events.append(CNetworkEventInfo(QDateTime(), 2, kSwitch, kSwitch, Ports{1}, CCorrectRouteInfo(), 0, {}, 7));
    events.append(CNetworkEventInfo(QDateTime(), 2, kSwitch, kSwitch, Ports{2}, CCorrectRouteInfo(), 0, {}, 8));
    events.append(CNetworkEventInfo(QDateTime(), 3, kSwitch, kSwitch, Ports{3}, CCorrectRouteInfo(), 0, {}, 7));
    CNetworkEventStore::EventList::iterator e;
    // Events are searched from the other end: of the two lines with number 2, the later one with
    // port 2 is found.
    QVERIFY(CNetworkEventStore::SearchNetworkEventInfo(kSwitch, 2, &events, &e));
    QCOMPARE(e->GetPortNum(), (Ports{2}));
    // The last argument is compared with the global port number given last to the constructor, not
    // with the port list. The newest line with 7 has number 3 and is passed over, which leaves the
    // first line.
    QVERIFY(CNetworkEventStore::SearchNetworkEventInfoPort(kSwitch, 2, &events, &e, 7));
    QCOMPARE(e->GetPortNum(), (Ports{1}));
    QVERIFY(!CNetworkEventStore::SearchNetworkEventInfoPort(kSwitch, 2, &events, &e, 9));
}

void TestEventLists::mergedPortEventsTrackTheCondition()
{
    QCOMPARE(m_store->RegistNetworkEventInfoListLoopTrap(kSwitch, 2, 3), 4u);
    QCOMPARE(m_store->RegistNetworkEventInfoListLoopTrap(kSwitch, 2, 5), 4u);
    QCOMPARE(m_store->RegistNetworkEventInfoListLoopTrap(kSwitch, 2, 3), 0u);
    // Ending one port appends a line with the ports still affected, here {5}. Ending port 3 again
    // finds it no longer listed and adds nothing.
    QCOMPARE(m_store->DeleteNetworkEventInfoListLoopTrap(kSwitch, 2, 3), 4u);
    QCOMPARE(m_store->DeleteNetworkEventInfoListLoopTrap(kSwitch, 2, 3), 0u);
    // The fan call ends port 5, which the loop call had started: both work on the same condition,
    // identified by switch and number.
    QCOMPARE(m_store->DeleteNetworkEventInfoListFanTrap(kSwitch, 2, 5), 4u);
    QCOMPARE(m_store->RegistNetworkEventInfoListFanTrap(kSwitch, 2, 3, 11), 4u);
    CNetworkEventStore::EventList events;
    m_store->GetNetworkEventInfo(events);
    QList<Ports> lines;
    for (const CNetworkEventInfo &e : events)
        lines.append(e.GetPortNum());
    // Each line is a snapshot of the affected ports after one change: 3 starts, 5 joins, 3 ends, 5
    // ends, 3 starts again. The two calls that returned 0 left no line.
    QCOMPARE(lines, (QList<Ports>{{3}, {3, 5}, {5}, {}, {3}}));
    QVERIFY(events.first().GetCorrectRouteInfo().GetCorrectMacAddr().isEmpty());
    QCOMPARE(m_store->DeleteNetworkEventInfoListCmn(kSwitch, 2, 3), 0u);
}

void TestEventLists::onePortEventsKeepTheirPortInFreeString()
{
    QCOMPARE(m_store->RegistNetworkEventInfoList1Port1Row(kSwitch, 11, 7), 4u);
    QCOMPARE(m_store->RegistNetworkEventInfoList1Port1Row(kSwitch, 11, 7), 0u);
    // Ports are separate conditions here: port 9 gets its own line and is not merged with port 7.
    QCOMPARE(m_store->RegistNetworkEventInfoList1Port1Row(kSwitch, 11, 9), 4u);
    QCOMPARE(m_store->DeleteNetworkEventInfoList1Port1Row(kSwitch, 11, 7), 4u);
    QCOMPARE(m_store->DeleteNetworkEventInfoList1Port1Row(kSwitch, 11, 7), 0u);
    // Port 7 has ended, so the same registration that returned 0 above now records a new start.
    QCOMPARE(m_store->RegistNetworkEventInfoList1Port1Row(kSwitch, 11, 7), 4u);
    CNetworkEventStore::EventList events;
    m_store->GetNetworkEventInfo(events);
    QCOMPARE(events.size(), 4);
    // The lines are start 7, start 9, end 7, start 7, so index 2 is the end line. Its empty port
    // list marks it as an end, and the free string tells which port ended.
    const CNetworkEventInfo &ended = events.at(2);
    QVERIFY(ended.GetPortNum().isEmpty());
    QCOMPARE(ended.GetFreeString(), QStringLiteral("7"));
    QCOMPARE(ended.GetGlobalPortNum(), 7u);
    QCOMPARE(events.at(3).GetPortNum(), (Ports{7}));
}

void TestEventLists::supplyLevelsRecordChangesOnly_data()
{
    QTest::addColumn<bool>("maximum");
    QTest::newRow("supply level 54") << false;
    QTest::newRow("maximum supply level 60") << true;
}

void TestEventLists::supplyLevelsRecordChangesOnly()
{
    QFETCH(bool, maximum);
    const quint32 number = maximum ? 60 : 54;
    QList<quint32> results;
    // A switch without a record counts as level 0, so the first two calls add nothing. Only the
    // steps from 0 to 1 and from 1 to 0 add a line, giving 0, 0, 4, 0, 4.
    for (quint32 level : {0u, 0u, 1u, 1u, 0u}) {
        results.append(maximum ? m_store->RegistNetworkStatusPoeMaxSupplyLevel(kSwitch, number, 0, 11, level)
                               : m_store->RegistNetworkStatusPoeSupplyLevel(kSwitch, number, 0, 11, level));
    }
    QCOMPARE(results, (QList<quint32>{0, 0, 4, 0, 4}));
    CNetworkEventStore::EventList events;
    m_store->GetNetworkEventInfo(events);
    QCOMPARE(events.size(), 2);
    QCOMPARE(maximum ? events.at(0).GetMaxSupplyLevel() : events.at(0).GetSupplyLevel(), 1u);
    // Each call fills only its own level field. The other one stays 0 even in the line that
    // records level 1.
    QCOMPARE(maximum ? events.at(0).GetSupplyLevel() : events.at(0).GetMaxSupplyLevel(), 0u);
}

void TestEventLists::poeStartStopNeedsTheTerminalOnThatPort()
{
    FakeDevice terminal;
    terminal.ip = QStringLiteral("192.0.2.9");
    m_context->SetDevice(kTerminal, terminal);
    m_context->SetTree({{kSwitch, 4, kTerminal}});
    // The tree shows the terminal on port 4, so a report for port 5 is dropped.
    QCOMPARE(m_store->RegistNetworkEventInfoListPoeStartStop(kSwitch, 56, 5, 11, 0, kTerminal), 0u);
    // An empty address is not looked up in the tree here, unlike in the one-port caution
    // registration.
    QCOMPARE(m_store->RegistNetworkEventInfoListPoeStartStop(kSwitch, 56, 4, 11, 0, QByteArray()), 0u);
    QCOMPARE(m_store->RegistNetworkEventInfoListPoeStartStop(kSwitch, 58, 4, 11, 0, kTerminal), 4u);
    CNetworkEventStore::EventList events;
    m_store->GetNetworkEventInfo(events);
    QCOMPARE(events.size(), 1);
    QCOMPARE(events.at(0).GetChildMacAddr(), kTerminal);
    QCOMPARE(events.at(0).GetChildIPAddr(), QStringLiteral("192.0.2.9"));
    QCOMPARE(events.at(0).GetCorrectRouteInfo().GetCorrectPortNum(), 4u);
}

void TestEventLists::endLineAtTheCapRequestsRewrite()
{
    // Ports 0 to 998 give 999 lines, and the loop event below brings the list to exactly 1000.
    for (quint32 i = 0; i < 999; ++i)
        m_store->RegistNetworkEventInfoListCmn(kSwitch, 3, i, 11, 0);
    m_store->RegistNetworkEventInfoListLoopTrap(kSwitch, 2, 3);
    CHistoryFileWriteThread *writer = m_store->GetHistoryFileWriteThread();
    const int pending = writer->PendingRequests().size();
    // The writer thread is not started in this test, so its requests stay queued and can be
    // counted: one for each registered event.
    QCOMPARE(pending, 1000);
    QCOMPARE(writer->PendingRequests().first().flags, quint8(0xFF));
    QCOMPARE(m_store->DeleteNetworkEventInfoListLoopTrap(kSwitch, 2, 3), 4u);
    CNetworkEventStore::EventList events;
    m_store->GetNetworkEventInfo(events);
    QCOMPARE(events.size(), 1000);
    // The end line would be number 1001, so the line for port 0 is dropped and port 1 leads. The
    // list size stays 1000, and the end line shows only in the last entry and the request count.
    QCOMPARE(events.first().GetPortNum(), (Ports{1}));
    QVERIFY(events.last().GetPortNum().isEmpty());
    QCOMPARE(writer->PendingRequests().size(), pending + 1);
}

void TestEventLists::stackLinkDownQueriesAndSnapshotCreation()
{
    QList<quint32> ports;
    QVERIFY(!m_store->GetEventStackLinkDownNotice(kSwitch, &ports));
    // A null port list is accepted by the query when the switch has no such caution.
    QVERIFY(!m_store->GetEventStackLinkDownNotice(kSwitch, nullptr));
    m_store->RegistNetworkCautionInfoListCmn1Port(kSwitch, 0x1000000A, 201, 11, 0);
    m_store->RegistNetworkCautionInfoListCmn1Port(kOther, 0x1000000A, 202, 11, 0);
    m_store->RegistNetworkCautionInfoListCmn1Port(kSwitch, 0x1000000A, 5, 11, 0);
    QVERIFY(m_store->GetEventStackLinkDownNotice(kSwitch, &ports));
    // The ports come back in the order of registration, not sorted as in a merged caution, and
    // port 202 of the other switch is left out.
    QCOMPARE(ports, (Ports{201, 5}));
    QVERIFY(m_store->CheckEventStackLinkDownNotice(kSwitch, 5));
    QVERIFY(!m_store->CheckEventStackLinkDownNotice(kSwitch, 202));

    const QByteArray none(6, '\0');
    QCOMPARE(m_store->UpdateEventSnapFileCreateExcute(none, 31, 0), 2u);
    QCOMPARE(m_store->UpdateEventSnapFileCreateExcute(none, 31, 0), 0u);
    // The check returns 0 although the caution is still listed, as the successful delete on the
    // next line shows.
    QCOMPARE(m_store->CheckEventSnapFileCreateExcute(none, 31, 0), 0u);
    QCOMPARE(m_store->DeleteEventSnapFileCreateExcute(none, 31, 0), 2u);
    QCOMPARE(CautionNumbers().count(31u), 0);
}

// The GUI thread registers ping and PoE-pause rows (which read the tree) while a
// worker holds the tree and registers cautions and events, as the topology update
// does. A store that took the event mutex before reading the tree would deadlock.
void TestEventLists::guiPathAndTreeLockingWorkerDoNotDeadlock()
{
    constexpr int kRounds = 3000;
    // The terminal must be in the tree, or the registrations of this thread would find no match
    // and add no rows.
    m_context->SetTree({{kSwitch, 4, kTerminal}});
    // The history writer runs as a third thread and handles requests while the other two change
    // the lists.
    m_store->GetHistoryFileWriteThread()->StartRequest();
    std::atomic<int> workerRounds{0};
    QThread *worker = QThread::create([&] {
        for (int i = 0; i < kRounds; ++i) {
            // The worker takes the tree mutex first, and the store then locks its own data inside
            // these calls. The order is tree before events, and the store must follow it on the
            // other thread too.
            QMutexLocker tree(&m_context->treeMutex);
            m_store->RegistNetworkCautionInfoListCmn(kSwitch, 24, quint32(i % 8), 11, 0);
            m_store->RegistNetworkEventInfoListCmn(kSwitch, 24, quint32(i % 8), 11, 0);
            // Removes the port that was added four rounds earlier: round 4 registers port 4 and
            // deletes port 0. The caution thus keeps gaining and losing ports.
            m_store->DeleteNetworkCautionInfoListCmn(kSwitch, 24, quint32((i + 4) % 8));
            ++workerRounds;
        }
    });
    worker->start();
    for (int i = 0; i < kRounds; ++i) {
        m_store->RegistNetworkCautionInfoList1Port1Row(kSwitch, 56, 4, 11, 0, false, kTerminal);
        // Alternates between two numbers, so the rounds do not repeat one identical event.
        m_store->RegistNetworkEventInfoListPoeStartStop(kSwitch, i % 2 ? 56 : 57, 4, 11, 0, kTerminal);
        m_store->DeleteNetworkCautionInfoList1Port1Row(kSwitch, 56, 4, kTerminal);
        CNetworkEventStore::CautionList cautions;
        m_store->GetNetowrkCautionInfo(cautions);
        // Now and then the whole event list is emptied while the worker is adding to it.
        if (i % 500 == 0)
            m_store->DeleteAllNetworkEventInfo();
    }
    // Reached once this thread has finished its own rounds. The worker then has up to 60 seconds
    // for the rest.
    QVERIFY2(worker->wait(60000), "the tree-locking worker did not finish: lock order broken");
    delete worker;
    QCOMPARE(workerRounds.load(), kRounds);
    // The writer belongs to the store, so it is stopped and waited for before cleanup() deletes
    // the store.
    m_store->GetHistoryFileWriteThread()->StopRequest();
    QVERIFY(m_store->GetHistoryFileWriteThread()->wait(10000));
}

// Creates main() with a QCoreApplication and no GUI. The moc output is included below because the
// Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestEventLists)
#include "tst_events_lists.moc"
