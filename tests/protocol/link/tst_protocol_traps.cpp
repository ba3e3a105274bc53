// The receive thread's trap conversion as pure functions: the PoE trap map, the
// system-monitoring status table and the link-up speed codes, each row against the
// protocol's own tables.

#include <QtTest>

#include "protocol/link/CWinPcapNIF.h"
#include "protocol/link/SystemMonitoringStatusTable.h"

#include <cstring>

namespace {

const quint8 kSwitch[WPC_MAC_LEN] = {0x00, 0xA0, 0xDE, 0x11, 0x22, 0x33};

StWPCSwitchPacket Trap(quint32 kind, quint32 operation)
{
    StWPCSwitchPacket p{};
    memset(&p.body, 0, sizeof p.body);
    p.kind = kind;
    p.operation = operation;
    memcpy(p.senderMac, kSwitch, WPC_MAC_LEN);
    return p;
}

// The system-monitoring groups as the protocol lists them: group NN, trap item, the
// state and caution flag of its raised row, and the state of its cleared row (-1: the
// group has none). Raised rows are event 0x20NN0000, cleared rows 0x20NN0001.
struct Group {
    quint32 nn;
    quint32 item;
    quint32 raisedState;
    quint8 raisedCaution;
    int clearedState;
};

const Group kGroups[] = {
    {0x00, 0, 2, 1, -1}, {0x01, 1, 2, 1, -1}, {0x02, 2, 2, 1, 1},   {0x03, 3, 4, 1, 0},   {0x04, 4, 2, 1, 0},
    {0x05, 5, 3, 1, 0},  {0x06, 6, 2, 1, 0},  {0x07, 7, 3, 1, 0},   {0x08, 8, 2, 1, 0},   {0x09, 9, 3, 1, 0},
    {0x0A, 10, 2, 1, 0}, {0x0B, 11, 3, 1, -1}, {0x0C, 12, 2, 1, 0}, {0x0D, 17, 3, 1, 0},  {0x0E, 13, 4, 1, 0},
    {0x0F, 14, 4, 1, 0}, {0x10, 15, 4, 1, 0}, {0x11, 16, 4, 1, -1}, {0x12, 18, 2, 1, 0},  {0x13, 19, 3, 1, 0},
    {0x14, 20, 3, 1, -1}, {0x15, 21, 5, 1, 0}, {0x16, 22, 3, 1, 0}, {0x17, 23, 5, 1, 0},  {0x18, 24, 3, 1, 0},
    {0x19, 25, 5, 1, 0}, {0x1A, 26, 3, 1, 0}, {0x1B, 27, 5, 1, 0},  {0x1C, 28, 3, 1, 0},  {0x1D, 29, 6, 0, 7},
    {0x1E, 30, 6, 0, 7}, {0x1F, 31, 2, 1, 0}, {0x20, 32, 3, 1, 0},  {0x21, 33, 2, 1, 0},  {0x22, 34, 3, 1, 0},
    {0x23, 35, 2, 1, 0}, {0x24, 36, 3, 1, 0}, {0x25, 37, 2, 1, 0},  {0x26, 38, 3, 1, 0},  {0x27, 39, 2, 1, 0},
    {0x28, 40, 3, 1, 0}, {0x29, 41, 2, 1, 0}, {0x2A, 42, 3, 1, 0},
};

} // namespace

class TestProtocolTraps : public QObject
{
    Q_OBJECT

private slots:
    void poeTrapMap_data();
    void poeTrapMap();
    void linkUpSpeed_data();
    void linkUpSpeed();
    void systemMonitoringTableRows_data();
    void systemMonitoringTableRows();
    void systemMonitoringTableInvariants();
    void systemMonitoringTrapConversion();
};

// A PoE trap's state 0..21 by the protocol's map; states outside it give no event.
void TestProtocolTraps::poeTrapMap_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<quint32>("event");
    const quint32 map[22] = {4, 5, 6, 7, 8, 3, 11, 10, 12, 13, 14, 15, 9, 53, 0, 0, 0, 0, 63, 64, 65, 66};
    const char *names[22] = {"supply to class 0", "supply to class 1", "supply to class 2", "supply to class 3",
                             "supply to class 4", "supply stopped", "over-current", "stopped for a class 4 port",
                             "maximum supply exceeded", "temperature", "fan stopped", "power-supply fault",
                             "class above the port's setting", "total supply in the guard band", "unused 14",
                             "unused 15", "unused 16", "unused 17", "supply to class 5", "supply to class 6",
                             "supply to class 7", "supply to class 8"};
    for (int state = 0; state < 22; ++state)
        QTest::addRow("state %d: %s", state, names[state]) << state << map[state];
    QTest::newRow("state 22 is past the map") << 22 << 0u;
    QTest::newRow("a negative state") << -1 << 0u;
    QTest::newRow("a large state") << 1000 << 0u;
}

void TestProtocolTraps::poeTrapMap()
{
    QFETCH(int, state);
    QFETCH(quint32, event);
    StWPCSwitchPacket p = Trap(WPC_KIND_TRAP, WPC_OP_POE_TRAP);
    p.body.poeTrap.port = 7;
    p.body.poeTrap.state = state;
    const StEventData e = CWinPcapNIF::ConvertTrap(p);
    QCOMPARE(e.eventNum, event);
    QCOMPARE(e.port, 7u); // the port is reported whatever the state
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(e.mac), WPC_MAC_LEN),
             QByteArray(reinterpret_cast<const char *>(kSwitch), WPC_MAC_LEN));
}

// Valid link-speed codes are 0, 2 to 10 and 13 to 16; any other code reports 11.
void TestProtocolTraps::linkUpSpeed_data()
{
    QTest::addColumn<int>("speed");
    QTest::addColumn<quint32>("value");
    for (int speed = -1; speed <= 18; ++speed) {
        const bool valid = speed == 0 || (speed >= 2 && speed <= 10) || (speed >= 13 && speed <= 16);
        QTest::addRow("speed %d", speed) << speed << (valid ? quint32(speed) : 11u);
    }
    QTest::newRow("speed 1000") << 1000 << 11u;
}

void TestProtocolTraps::linkUpSpeed()
{
    QFETCH(int, speed);
    QFETCH(quint32, value);
    StWPCSwitchPacket p = Trap(WPC_KIND_BASIC, WPC_OP_LINKUP_TRAP);
    p.body.linkUpTrap.port = 3;
    p.body.linkUpTrap.speed = speed;
    const StEventData e = CWinPcapNIF::ConvertTrap(p);
    QCOMPARE(e.eventNum, 21u);
    QCOMPARE(e.port, 3u);
    QCOMPARE(e.value, value);
}

// Every row of the table, derived from the groups: 81 rows in ascending order of event
// number, each raised row followed by its cleared row where the group has one.
void TestProtocolTraps::systemMonitoringTableRows_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<quint32>("item");
    QTest::addColumn<quint32>("state");
    QTest::addColumn<quint32>("event");
    QTest::addColumn<int>("caution");

    int row = 0;
    for (const Group &g : kGroups) {
        QTest::addRow("0x%02X raised (item %u, state %u)", g.nn, g.item, g.raisedState)
            << row++ << g.item << g.raisedState << (0x20000000u | g.nn << 16) << int(g.raisedCaution);
        if (g.clearedState >= 0)
            QTest::addRow("0x%02X cleared (item %u, state %d)", g.nn, g.item, g.clearedState)
                << row++ << g.item << quint32(g.clearedState) << (0x20000001u | g.nn << 16) << 0;
    }
    QCOMPARE(row, SystemMonitoringStatusTableCount);
}

void TestProtocolTraps::systemMonitoringTableRows()
{
    QFETCH(int, row);
    QFETCH(quint32, item);
    QFETCH(quint32, state);
    QFETCH(quint32, event);
    QFETCH(int, caution);
    const StSystemMonitoringStatus &r = SystemMonitoringStatusTable[row];
    QCOMPARE(r.trapItem, item);
    QCOMPARE(r.trapState, state);
    QCOMPARE(r.eventNum, event);
    QCOMPARE(int(r.caution), caution);
    QCOMPARE(int(r.event), 1);

    // The lookup finds this row for its (item, state) and reports the trap's detail.
    StWPCEventNotifyTrap trap{};
    trap.notifyType = WPC_NOTIFY_SYSTEM_MONITORING;
    trap.word1 = item;
    trap.word2 = state;
    trap.word3 = 77;
    quint32 found = 0;
    quint32 detail = 0;
    QCOMPARE(CWinPcapNIF::GetSystemMonitoringStatusEventNo(found, detail, trap), 0);
    QCOMPARE(found, event);
    QCOMPARE(detail, 77u);
}

void TestProtocolTraps::systemMonitoringTableInvariants()
{
    QCOMPARE(SystemMonitoringStatusTableCount, 81);
    QSet<quint64> pairs;
    for (int i = 0; i < SystemMonitoringStatusTableCount; ++i) {
        const StSystemMonitoringStatus &r = SystemMonitoringStatusTable[i];
        if (i > 0)
            QVERIFY2(r.eventNum > SystemMonitoringStatusTable[i - 1].eventNum, qPrintable(QString::number(i)));
        QVERIFY((r.eventNum & 0xFF00FFFEu) == 0x20000000u); // 0x20NN0000 or 0x20NN0001
        if (r.eventNum & 1u)
            QCOMPARE(int(r.caution), 0); // a condition that ended is never a caution
        // (item, state) pairs are unique, so the first match is the only one.
        QVERIFY(!pairs.contains(quint64(r.trapItem) << 32 | r.trapState));
        pairs.insert(quint64(r.trapItem) << 32 | r.trapState);
    }
}

void TestProtocolTraps::systemMonitoringTrapConversion()
{
    // A known pair gives its event and the trap's third word as detail; an unknown
    // pair gives event 0 and detail 0.
    StWPCSwitchPacket p = Trap(WPC_KIND_EVENT, WPC_OP_EVENT_NOTIFY_TRAP);
    p.body.eventNotifyTrap.notifyType = WPC_NOTIFY_SYSTEM_MONITORING;
    p.body.eventNotifyTrap.word1 = 29;
    p.body.eventNotifyTrap.word2 = 7;
    p.body.eventNotifyTrap.word3 = 5;
    StEventData e = CWinPcapNIF::ConvertTrap(p);
    QCOMPARE(e.eventNum, 0x201D0001u);
    QCOMPARE(e.detail, 5u);
    QCOMPARE(e.port, 0u);

    p.body.eventNotifyTrap.word1 = 11;
    p.body.eventNotifyTrap.word2 = 0; // group 0x0B has no cleared row
    e = CWinPcapNIF::ConvertTrap(p);
    QCOMPARE(e.eventNum, 0u);
    QCOMPARE(e.detail, 0u);
    quint32 event = 99;
    quint32 detail = 0;
    QCOMPARE(CWinPcapNIF::GetSystemMonitoringStatusEventNo(event, detail, p.body.eventNotifyTrap), -1);
    QCOMPARE(event, 0u);
}

QTEST_GUILESS_MAIN(TestProtocolTraps)
#include "tst_protocol_traps.moc"
