// Caution and event records, their port lists, and the event number tables.

#include "events/CNetworkEventRecords.h"
#include "events/ENetworkEventNum.h"

#include <QtTest>

using Ports = QList<quint32>;
// QTest keeps data columns by their meta-type, so the port list is declared here before addColumn
// and QFETCH use it.
Q_DECLARE_METATYPE(Ports)

class TestEventRecords : public QObject
{
    Q_OBJECT

private slots:
    void cautionPortOperations_data();
    void cautionPortOperations();
    void eventPortOperationsMatchCaution();
    void searchMarksFirstOccurrenceInOwnList();
    void receiveLoopPortsKeepArrivalOrderOnce();
    void constructorsFillDefaults();
    void copiesAreIndependent();
    void switchEventNumberTable();
    void systemMonitoringLookups_data();
    void systemMonitoringLookups();
};

// Each step: +port adds, -port deletes.
void TestEventRecords::cautionPortOperations_data()
{
    QTest::addColumn<Ports>("initial");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<Ports>("expected");
    // Adding sorts the list: 3 goes in first, then 1, and the result reads 1, 3.
    QTest::newRow("add 3 then 1 sorts") << Ports{} << QStringList{"+3", "+1"} << Ports{1, 3};
    // Adding does not look for duplicates, so 3 stands twice afterwards. The next row relies on
    // this state to show that one delete removes both.
    QTest::newRow("a present port is added again") << Ports{} << QStringList{"+3", "+1", "+3"} << Ports{1, 3, 3};
    QTest::newRow("delete removes every occurrence") << Ports{} << QStringList{"+3", "+1", "+3", "-3"} << Ports{1};
    QTest::newRow("delete from an empty list") << Ports{} << QStringList{"-4"} << Ports{};
    QTest::newRow("constructor order kept until a change") << Ports{5, 2} << QStringList{} << Ports{5, 2};
    // Nothing equals 7, yet 5, 2 comes back as 2, 5. A delete therefore reorders the list even
    // when it removes nothing, and a caller cannot take an unchanged order for granted.
    QTest::newRow("deleting an absent port still sorts") << Ports{5, 2} << QStringList{"-7"} << Ports{2, 5};
}

void TestEventRecords::cautionPortOperations()
{
    QFETCH(Ports, initial);
    QFETCH(QStringList, steps);
    QFETCH(Ports, expected);
    // The initial list enters through the constructor and not through the add method, so its order
    // is not touched before the first step runs.
    CNetworkCautionInfo caution(QDateTime(), 1, QByteArray(), QByteArray(), initial, CCorrectRouteInfo(), false,
                                Ports{}, 0);
    for (const QString &step : steps) {
        // The first character is the operation and the rest is the port, so "+3" becomes port 3. A
        // step without a plus sign is treated as a delete.
        const quint32 port = step.mid(1).toUInt();
        const int rc = step.startsWith('+') ? caution.AddCautionPortInfo(port) : caution.DelCautionPortInfo(port);
        // The return code is 0 for deletes that find nothing too, such as "-4" on an empty list,
        // so it cannot be used to learn whether a port was present.
        QCOMPARE(rc, 0);
    }
    QCOMPARE(caution.GetPortNum(), expected);
    // The count includes duplicates: 1, 3, 3 counts as three entries, not as two distinct ports.
    QCOMPARE(caution.GetCautionPortInfoCount(), expected.size());
}

// Event records must follow the same rules as caution records: constructor order is kept, and a
// change then sorts the whole list. Adding 3 to 5, 2 gives 2, 3, 5, and deleting 2 leaves 3, 5.
void TestEventRecords::eventPortOperationsMatchCaution()
{
    CNetworkEventInfo event(QDateTime(), 2, QByteArray(), QByteArray(), Ports{5, 2}, CCorrectRouteInfo(), 0,
                            QString(), 0);
    QCOMPARE(event.GetPortNum(), (Ports{5, 2}));
    event.AddEventPortInfo(3);
    QCOMPARE(event.GetPortNum(), (Ports{2, 3, 5}));
    event.DelEventPortInfo(2);
    QCOMPARE(event.GetPortNum(), (Ports{3, 5}));
    CNetworkEventInfo::PortIterator pos;
    QVERIFY(event.SearchNetworkEventInfoPortNum(5, &pos));
    QVERIFY(!event.SearchNetworkEventInfoPortNum(9, &pos));
}

void TestEventRecords::searchMarksFirstOccurrenceInOwnList()
{
    CNetworkCautionInfo caution;
    // The two 7s stand at indexes 1 and 2, so the later write shows which of them the search has
    // found.
    caution.SetPortNum(Ports{4, 7, 7, 9});
    CNetworkCautionInfo::PortIterator pos;
    QVERIFY(caution.SearchCautionPortInfo(7, &pos));
    // The position is in the record's own list: changing through it changes the record.
    *pos = 8;
    QCOMPARE(caution.GetPortNum(), (Ports{4, 8, 7, 9}));
    QVERIFY(!caution.SearchCautionPortInfo(1, &pos));
    // The failed search above has moved pos away from its earlier hit. A second iterator from
    // another failed search gives something to compare with, as the end position is not reachable
    // from outside otherwise in this test.
    CNetworkCautionInfo::PortIterator pos2;
    caution.SearchCautionPortInfo(1, &pos2);
    QVERIFY(pos == pos2); // both at the list's end
}

// The receive loop list follows other rules than the caution ports: it is not sorted, and a port
// already present is not added again. Adding 9, 3, 9 therefore gives 9, 3.
void TestEventRecords::receiveLoopPortsKeepArrivalOrderOnce()
{
    CNetworkCautionInfo caution;
    caution.AddRecvLoopPortNum(9);
    caution.AddRecvLoopPortNum(3);
    caution.AddRecvLoopPortNum(9);
    QCOMPARE(caution.GetRecvLoopPortNum(), (Ports{9, 3}));
    CNetworkCautionInfo::PortIterator pos;
    QVERIFY(caution.SearchRecvLoopPortNum(3, &pos));
}

void TestEventRecords::constructorsFillDefaults()
{
    const QDateTime now = QDateTime::currentDateTime();
    const CNetworkEventInfo event(now, 61);
    QCOMPARE(event.GetDate(), now);
    QCOMPARE(event.GetEventNum(), 61u);
    QVERIFY(event.GetParentMacAddr().isEmpty() && event.GetChildMacAddr().isEmpty());
    QVERIFY(event.GetPortNum().isEmpty());
    QVERIFY(event.GetCorrectRouteInfo().GetCorrectMacAddr().isEmpty());
    QCOMPARE(event.GetCorrectRouteInfo().GetCorrectPortNum(), 0u);
    QVERIFY(event.GetFreeString().isEmpty() && event.GetChildIPAddr().isEmpty());
    // The fields are unsigned, so one comparison of the sum covers them together: short of a
    // wrap-around, it is 0 only if each term is 0.
    QCOMPARE(event.GetQueueNum() + event.GetGlobalPortNum() + event.GetSupplyLevel() + event.GetMaxSupplyLevel()
                 + event.GetMonitoringStatusNumber(),
             0u);
    // Without arguments the date stays invalid; it is not set to the current time.
    QVERIFY(!CNetworkEventInfo().GetDate().isValid());

    // This shorter constructor takes a flag and the monitoring status after the two addresses. The
    // checks pin that 1000 lands in the status and not in the queue number, and that the true flag
    // does not switch the display off.
    const CNetworkCautionInfo monitoring(now, 0x20040000, QByteArray("abcdef"), QByteArray("abcdef"), true, 1000);
    QCOMPARE(monitoring.GetQueueNum(), 0u);
    QCOMPARE(monitoring.GetMonitoringStatusNumber(), 1000u);
    QVERIFY(monitoring.GetPortNum().isEmpty() && !monitoring.GetDisplayOff());
    // The longer form ends with the child's IP address here, and the status left out falls back to
    // 0.
    const CNetworkCautionInfo withIp(now, 56, QByteArray("abcdef"), QByteArray("ghijkl"), Ports{3},
                                     CCorrectRouteInfo(QByteArray("abcdef"), 3), true, Ports{3}, 0,
                                     QStringLiteral("10.0.0.2"));
    QCOMPARE(withIp.GetMonitoringStatusNumber(), 0u);
    QCOMPARE(withIp.GetChildIPAddr(), QStringLiteral("10.0.0.2"));

    // Several neighbouring arguments are plain integers, so a swapped order would still compile.
    // The final 1 has to arrive as the maximum supply level and leave the status at 0.
    const CNetworkEventInfo supply(now, 60, QByteArray(), QByteArray(), Ports{0}, CCorrectRouteInfo(), 0, QString(), 0,
                                   0, QString(), 1);
    QCOMPARE(supply.GetMaxSupplyLevel(), 1u);
    QCOMPARE(supply.GetMonitoringStatusNumber(), 0u);
}

void TestEventRecords::copiesAreIndependent()
{
    CNetworkCautionInfo original;
    original.SetPortNum(Ports{1, 2});
    // The copy goes from 1, 2 to 1, 2, 3 and then to 2, 3, while the original must keep 1, 2. A
    // list shared between the records would show up here.
    CNetworkCautionInfo copy = original;
    copy.AddCautionPortInfo(3);
    copy.DelCautionPortInfo(1);
    QCOMPARE(original.GetPortNum(), (Ports{1, 2}));
    QCOMPARE(copy.GetPortNum(), (Ports{2, 3}));
}

void TestEventRecords::switchEventNumberTable()
{
    QCOMPARE(SwitchEventNumberTableCount, 122);
    QCOMPARE(SwitchEventNumberTable[0], 1u);
    QCOMPARE(SwitchEventNumberTable[121], 0x202A0001u);
    // Samples from both sides of the gaps: 22 and 47 belong to the table, while 23 and 46 in the
    // next loop do not.
    for (quint32 n : {1u, 22u, 47u, 53u, 56u, 59u, 62u, 66u, 0x1000000Au, 0x1000000Cu, 0x20000000u, 0x20020001u,
                      0x20140000u})
        QVERIFY2(IsSwitchEventNumber(n), qPrintable(QString::number(n, 16)));
    for (quint32 n : {0u, 23u, 46u, 54u, 55u, 60u, 61u, 67u, 68u, 0x10000001u, 0x1000000Du, 0x20010001u, 0x20140001u})
        QVERIFY2(!IsSwitchEventNumber(n), qPrintable(QString::number(n, 16)));
    // The first comparison is index 42 against 41, so ascending order is checked from index 41
    // onwards and nothing is claimed about the entries before it.
    for (int i = 42; i < SwitchEventNumberTableCount; ++i)
        QVERIFY(SwitchEventNumberTable[i] > SwitchEventNumberTable[i - 1]);
}

void TestEventRecords::systemMonitoringLookups_data()
{
    QTest::addColumn<quint32>("number");
    // In both result columns 1 means yes, 0 means no, and -1 means that the number is not a system
    // monitoring value.
    QTest::addColumn<int>("caution");
    QTest::addColumn<int>("event");
    QTest::newRow("raised fan stop holds a caution") << 0x20030000u << 1 << 1;
    QTest::newRow("cleared fan stop ends it") << 0x20030001u << 0 << 1;
    // This number ends in 0 like the raised fan stop, yet it holds no caution. The last digit
    // alone therefore does not tell whether a caution is raised.
    QTest::newRow("power unit inserted only ends") << 0x201D0000u << 0 << 1;
    QTest::newRow("power cable inserted only ends") << 0x201E0000u << 0 << 1;
    QTest::newRow("last raised") << 0x202A0000u << 1 << 1;
    // 0x20140000 is in the switch table, but its counterpart ending in 1 is not, so raised and
    // cleared numbers do not always come in pairs.
    QTest::newRow("cleared 14 is no value") << 0x20140001u << -1 << -1;
    QTest::newRow("cleared 00 is no value") << 0x20000001u << -1 << -1;
    QTest::newRow("beyond 2A") << 0x202B0000u << -1 << -1;
    QTest::newRow("a plain number") << 2u << -1 << -1;
}

void TestEventRecords::systemMonitoringLookups()
{
    QFETCH(quint32, number);
    QFETCH(int, caution);
    QFETCH(int, event);
    QCOMPARE(GetSystemMonitoringStatusCautionInfoDisp(number), caution);
    QCOMPARE(GetSystemMonitoringStatusEventInfoDisp(number), event);
    // Membership must agree with the event look-up: it is true where that gives 1, and false in
    // the rows expecting -1.
    QCOMPARE(IsSystemMonitoringEventNumber(number), event == 1);
}

QTEST_GUILESS_MAIN(TestEventRecords)
#include "tst_events_records.moc"
