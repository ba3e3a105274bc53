// Device record access: which setter creates a record, which stamps the update time,
// which notice it sends for the selected device, the updates driven by traps, and the
// rule that a notice is sent only after the device list is released.

#include "RegistryFixture.h"

#include <QtTest>

#include <cmath>
#include <functional>

using namespace RegistryTest;

namespace {

// Kind of signal a setter is expected to send. PortNotice is counted by the host's
// connectPortInfoUpdates, ListNotice by its listUpdates.
enum Notice { NoNotice, PortNotice, ListNotice };

using Setter = std::function<void(CModelInfo &, const QByteArray &)>;

// Gives the four flow fields four consecutive values, so a swapped field shows up in a check:
// Flows(10) has max 10, in use 11, multicast 12 and unicast 13.
StDanteFlowData Flows(quint32 base)
{
    StDanteFlowData f;
    f.maxFlows = base;
    f.flowsInUse = base + 1;
    f.multicastFlows = base + 2;
    f.unicastFlows = base + 3;
    return f;
}

} // namespace

// QTest::addColumn and QFETCH need both types registered as metatypes. The macro has to stand at
// global scope, hence after the unnamed namespace is closed.
Q_DECLARE_METATYPE(Setter)
Q_DECLARE_METATYPE(Notice)

class TestRegistryRecords : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    // Qt Test pairs a test with its table by name: the slot with the _data suffix runs first, then
    // the test runs once for each row.
    void setterTable_data();
    void setterTable();
    void linkEventsChangeStatusOnceAndNotifyOnce();
    void loopEventsAddOnlyLoopingPorts();
    void portInfoTypesWriteTheirFields();
    void deletePortKeepsLoopingPortsAndResetsRadios();
    void deletePortLeavesTheRestAndEarlierCopies_data();
    void deletePortLeavesTheRestAndEarlierCopies();
    void modelNameIsStampedOnlyOnCreation();
    void vlanNoticeOnlyWhenAskedAndSelected();
    void longDanteFormTakesTheConnectPortsStatistics();
    void firmwareFlagAndProgressRelay();
    void listCopyLeavesOutUnidentifiedRecords();
    void noticesAreSentAfterTheListIsReleased();

private:
    // Holds the registry and the fake host of the current run. init() replaces it before each test
    // function and each data row, so no row sees records left by another.
    std::unique_ptr<Fixture> m_f;
};

void TestRegistryRecords::initTestCase()
{
    QvzTiming::SetScalePercent(1);
    PrepareDataFolder();
}

void TestRegistryRecords::init()
{
    m_f.reset(new Fixture);
}

void TestRegistryRecords::cleanup()
{
    // Runs after a failed check too, so the registry and its host are gone before the next fixture
    // is built.
    m_f.reset();
}

// Columns: "creates" tells whether a call for an unknown MAC leaves a record, "stamps" whether a
// call on an existing record without update time gives it one, "notice" which signal goes out for
// a selected device that has a record, and "noticeWithoutRecord" whether that signal also goes out
// when the selected MAC had no record at the time of the call.
void TestRegistryRecords::setterTable_data()
{
    QTest::addColumn<Setter>("setter");
    QTest::addColumn<bool>("creates");
    QTest::addColumn<bool>("stamps");
    QTest::addColumn<Notice>("notice");
    QTest::addColumn<bool>("noticeWithoutRecord");

    const auto port = [](unsigned p) { return p; };
    QTest::newRow("SetModelDetailInfo") << Setter([](CModelInfo &r, const QByteArray &m) {
        CModelDetailInfo d;
        d.SetIpAddr(QStringLiteral("10.0.0.1"));
        r.SetModelDetailInfo(m, d);
    }) << true << false << NoNotice << false;
    QTest::newRow("SetModelPortInfo") << Setter([port](CModelInfo &r, const QByteArray &m) {
        r.SetModelPortInfo(m, port(3), 6, 0, 0, 0, 0, 0.0, 0, SET_PORT_INFO_SW_DETAIL);
    }) << true << false << NoNotice << false;
    // Deleting a port for an unknown MAC must not bring a record into being, and a deletion sends
    // no signal even for the selected device.
    QTest::newRow("DelModelPortInfo") << Setter([](CModelInfo &r, const QByteArray &m) {
        r.DelModelPortInfo(m, 3, false);
    }) << false << false << NoNotice << false;
    QTest::newRow("SetModelPortInfoSfpRecvPortStatus") << Setter([](CModelInfo &r, const QByteArray &m) {
        r.SetModelPortInfoSfpRecvPortStatus(m, 3, 2);
    }) << true << false << PortNotice << true;
    QTest::newRow("SetModelPortInfoSfpSendPortStatus") << Setter([](CModelInfo &r, const QByteArray &m) {
        r.SetModelPortInfoSfpSendPortStatus(m, 3, 2);
    }) << true << false << PortNotice << true;
    QTest::newRow("SetModelPortInfoConfirmationSurveivalState") << Setter([](CModelInfo &r, const QByteArray &m) {
        r.SetModelPortInfoConfirmationSurveivalState(m, 3, true, PING_RESULT_UP);
    }) << true << false << PortNotice << true;
    QTest::newRow("SetModelPortInfoPoEAutoPauseState") << Setter([](CModelInfo &r, const QByteArray &m) {
        r.SetModelPortInfoPoEAutoPauseState(m, 3, AUTO_PAUSE_POE_CHECKED_ENABLED, PAUSE_POE_PAUSED);
    }) << true << false << PortNotice << true;
    QTest::newRow("SetDanteDeviceName") << Setter([](CModelInfo &r, const QByteArray &m) {
        r.SetDanteDeviceName(m, QStringLiteral("Stagebox"));
    }) << true << false << NoNotice << false;
    // The statistics, interface status and port state arguments are null or empty here, so the row
    // also covers the long form called without them.
    QTest::newRow("SetDanteInfo long form") << Setter([](CModelInfo &r, const QByteArray &m) {
        const StDanteFlowData in = Flows(1);
        const StDanteFlowData out = Flows(5);
        r.SetDanteInfo(m, QStringLiteral("n"), &in, &out, 48000, 24, 1, nullptr, false, true, {}, 0, nullptr,
                       QStringLiteral("p"));
    }) << true << false << NoNotice << false;
    QTest::newRow("SetDanteInfo record") << Setter([](CModelInfo &r, const QByteArray &m) {
        r.SetDanteInfo(m, CDanteInfo());
    }) << true << false << NoNotice << false;
    QTest::newRow("SetWlessApInfo") << Setter([](CModelInfo &r, const QByteArray &m) {
        r.SetWlessApInfo(m, CWirelessInfo());
    }) << true << false << NoNotice << false;
    QTest::newRow("SetModelFwUpdateExec") << Setter([](CModelInfo &r, const QByteArray &m) {
        r.SetModelFwUpdateExec(reinterpret_cast<const unsigned char *>(m.constData()), true);
    }) << false << false << NoNotice << false;
    // "stamps" is false although this setter stamps a record it creates: the column is checked on
    // a record that SetModelDetailInfo made beforehand. modelNameIsStampedOnlyOnCreation() covers
    // the other half.
    QTest::newRow("SetModelDataModelName") << Setter([](CModelInfo &r, const QByteArray &m) {
        r.SetModelDataModelName(m, QStringLiteral("JXQ4700-8G"));
    }) << true << false << NoNotice << false;
    // The one row that stamps an existing record. For an unknown MAC it creates nothing, yet the
    // list notice still goes out if that MAC is selected.
    QTest::newRow("SetModelUpdateTime") << Setter([](CModelInfo &r, const QByteArray &m) {
        r.SetModelUpdateTime(m);
    }) << false << true << ListNotice << true;
    // The trap updates notify only on a change, so the expected notice relies on setterTable()
    // removing port 3 before its last call.
    QTest::newRow("UpdateModelDataInfoPortStatus link up") << Setter([](CModelInfo &r, const QByteArray &m) {
        r.UpdateModelDataInfoPortStatus(21, m, 3, 6);
    }) << false << false << PortNotice << false;
    QTest::newRow("UpdateModelDataInfoLoopStatus loop") << Setter([](CModelInfo &r, const QByteArray &m) {
        r.UpdateModelDataInfoLoopStatus(2, m, 3, true);
    }) << false << false << PortNotice << false;
    // The final true asks for the notice. The record is created by the same call, which is why a
    // MAC without record gets its notice too.
    QTest::newRow("UpdateModelVlanInfo with notice") << Setter([](CModelInfo &r, const QByteArray &m) {
        r.UpdateModelVlanInfo(m, {CModelVlanInfo(3, {CModelVlanPortInfo(10, VLAN_PORT_KIND_ACCESS)})}, true);
    }) << true << false << ListNotice << true;
}

// Runs the setter three times: on a selected MAC without record, on a known but unselected MAC,
// and on that same MAC once selected. The order matters, as the second run leaves port data behind
// that the third has to clear first.
void TestRegistryRecords::setterTable()
{
    QFETCH(Setter, setter);
    QFETCH(bool, creates);
    QFETCH(bool, stamps);
    QFETCH(Notice, notice);
    QFETCH(bool, noticeWithoutRecord);
    CModelInfo &r = *m_f->registry;
    FakeRegistryHost &host = m_f->host;

    auto notices = [&host](Notice kind) {
        return kind == PortNotice ? host.connectPortInfoUpdates.load()
                                  : (kind == ListNotice ? host.listUpdates.load() : 0);
    };
    // Tells whether a record exists by the lookup leaving its argument untouched when there is
    // none: the port count 12345 survives only then, as a stored record overwrites it.
    auto exists = [&r](const QByteArray &mac) {
        CModelDataInfo record;
        record.SetPortCnt(12345);
        r.GetModelDataInfo(mac, record);
        return record.GetPortCnt() != 12345;
    };

    // A MAC without record, selected in the tree.
    const QByteArray fresh = Mac(1);
    host.Select(fresh);
    setter(r, fresh);
    QCOMPARE(exists(fresh), creates);
    // Adding both counters also catches a signal of the wrong kind: a PortNotice row must give 1 +
    // 0, and the check after it says which counter moved.
    QCOMPARE(notices(PortNotice) + notices(ListNotice), noticeWithoutRecord ? 1 : 0);
    if (noticeWithoutRecord)
        QCOMPARE(notices(notice), 1);

    // A known MAC whose record has never been stamped (a detail record made it).
    host.ResetCounters();
    const QByteArray known = Mac(2);
    // SetModelDetailInfo creates the record without an update time, so a valid time found below
    // can only come from the setter under test.
    r.SetModelDetailInfo(known, CModelDetailInfo());
    setter(r, known);
    CModelDataInfo after;
    r.GetModelDataInfo(known, after);
    QCOMPARE(after.GetUpdateTime().isValid(), stamps);
    QCOMPARE(notices(PortNotice) + notices(ListNotice), 0); // not the selection

    host.Select(known);
    host.ResetCounters();
    // The run before may have left port 3 with status 6 or looping, and an identical trap would
    // then send nothing. Passing false removes the port even when it loops; the loop update after
    // it finds no port and no loop, and so adds nothing.
    r.DelModelPortInfo(known, 3, false); // so the trap updates see a change again
    r.UpdateModelDataInfoLoopStatus(2, known, 3, false);
    // Drops whatever the preparation above may have counted, so the next check sees the setter's
    // own signals alone.
    host.ResetCounters();
    setter(r, known);
    QCOMPARE(notices(PortNotice) + notices(ListNotice), notice == NoNotice ? 0 : 1);
    if (notice != NoNotice)
        QCOMPARE(notices(notice), 1);
}

void TestRegistryRecords::linkEventsChangeStatusOnceAndNotifyOnce()
{
    CModelInfo &r = *m_f->registry;
    const QByteArray mac = Mac(3);
    r.SetModelDetailInfo(mac, CModelDetailInfo());
    m_f->host.Select(mac);

    // Event 21 stores the status it is given and adds the port if it has no record yet. The
    // second, identical call changes nothing, so the counter stays at 1.
    r.UpdateModelDataInfoPortStatus(21, mac, 5, 6);
    r.UpdateModelDataInfoPortStatus(21, mac, 5, 6); // repeated, identical
    QCOMPARE(m_f->host.connectPortInfoUpdates.load(), 1);
    QList<CModelPortInfo> ports;
    r.GetModelPortInfo(mac, ports);
    QCOMPARE(ports.size(), 1);
    QCOMPARE(ports.at(0).GetPortStatus(), 6u);

    // The stored status goes from 6 to 0, not to the 9 passed in. That is a change, so the counter
    // reaches 2.
    r.UpdateModelDataInfoPortStatus(22, mac, 5, 9); // link down: 0 whatever the status says
    r.GetModelPortInfo(mac, ports);
    QCOMPARE(ports.at(0).GetPortStatus(), 0u);
    QCOMPARE(m_f->host.connectPortInfoUpdates.load(), 2);

    // Event 23 is ignored altogether: the status stays 0 and no third notice is sent.
    r.UpdateModelDataInfoPortStatus(23, mac, 5, 6); // another event number
    r.GetModelPortInfo(mac, ports);
    QCOMPARE(ports.at(0).GetPortStatus(), 0u);
    QCOMPARE(m_f->host.connectPortInfoUpdates.load(), 2);

    // A MAC without record is never created by a trap.
    r.UpdateModelDataInfoPortStatus(21, Mac(4), 1, 6);
    CModelDataInfo none;
    // A marker value: 7 is still there after the lookup only if no record was found for Mac(4).
    none.SetPortCnt(7);
    r.GetModelDataInfo(Mac(4), none);
    QCOMPARE(none.GetPortCnt(), 7u);
}

void TestRegistryRecords::loopEventsAddOnlyLoopingPorts()
{
    CModelInfo &r = *m_f->registry;
    const QByteArray mac = Mac(5);
    r.SetModelDetailInfo(mac, CModelDetailInfo());
    m_f->host.Select(mac);

    r.UpdateModelDataInfoLoopStatus(2, mac, 7, false); // no record for the port, no loop: nothing
    QList<CModelPortInfo> ports;
    r.GetModelPortInfo(mac, ports);
    QVERIFY(ports.isEmpty());
    QCOMPARE(m_f->host.connectPortInfoUpdates.load(), 0);

    // The first call adds port 7 and notifies; the repeated one finds the flag already set and
    // stays silent, which leaves the counter at 1.
    r.UpdateModelDataInfoLoopStatus(2, mac, 7, true);
    r.UpdateModelDataInfoLoopStatus(2, mac, 7, true);
    r.GetModelPortInfo(mac, ports);
    QCOMPARE(ports.size(), 1);
    QVERIFY(ports.at(0).GetLoopStatus());
    // A port added by a loop event knows nothing of its link, so its status starts at 0.
    QCOMPARE(ports.at(0).GetPortStatus(), 0u);
    QCOMPARE(m_f->host.connectPortInfoUpdates.load(), 1);

    // 21 means link up to the port status update, but here any effect would clear the flag. It
    // must still be set afterwards.
    r.UpdateModelDataInfoLoopStatus(21, mac, 7, false); // not the loop event
    r.GetModelPortInfo(mac, ports);
    QVERIFY(ports.at(0).GetLoopStatus());
}

// Takes one port through the types in a fixed order, each step building on the values left by the
// one before: the counter 111 stored first has to survive types 4 and 2 until type 3 replaces it.
void TestRegistryRecords::portInfoTypesWriteTheirFields()
{
    CModelInfo &r = *m_f->registry;
    const QByteArray mac = Mac(6);
    // Type 4 for a port without record stores every value given.
    r.SetModelPortInfo(mac, 1, 6, 111, 222, 3, 4, 12.5, 1, SET_PORT_INFO_TERMINAL);
    QList<CModelPortInfo> ports;
    r.GetModelPortInfo(mac, ports);
    QCOMPARE(ports.size(), 1);
    QCOMPARE(ports.at(0).GetPoeClass(), 3u);
    QCOMPARE(ports.at(0).GetPoeStatus(), 4u);
    QCOMPARE(ports.at(0).GetPortSupplyElectricEnergy(), 12.5);
    QCOMPARE(ports.at(0).GetComboStatus(), 1u);
    QCOMPARE(ports.at(0).GetTxTraffic(), 111ull);

    // Type 4 for an existing port changes only the status.
    r.SetModelPortInfo(mac, 1, 7, 0, 0, 0, 0, 0.0, 0, SET_PORT_INFO_TERMINAL);
    r.GetModelPortInfo(mac, ports);
    QCOMPARE(ports.at(0).GetPortStatus(), 7u);
    QCOMPARE(ports.at(0).GetPoeClass(), 3u);
    QCOMPARE(ports.at(0).GetPortSupplyElectricEnergy(), 12.5);

    // Type 2 writes the PoE fields but keeps the counters; type 3 takes new counters.
    r.SetModelPortInfo(mac, 1, 6, 999, 999, 1, 2, 3.5, 2, SET_PORT_INFO_SW_DETAIL);
    r.GetModelPortInfo(mac, ports);
    QCOMPARE(ports.at(0).GetPoeClass(), 1u);
    QCOMPARE(ports.at(0).GetComboStatus(), 2u);
    // The 999 passed with type 2 was dropped; the counter is still the one from the first call.
    QCOMPARE(ports.at(0).GetTxTraffic(), 111ull);
    r.SetModelPortInfo(mac, 1, 6, 5000, 6000, 1, 2, 3.5, 2, SET_PORT_INFO_BANDWIDTH);
    r.GetModelPortInfo(mac, ports);
    QCOMPARE(ports.at(0).GetTxTraffic(), 5000ull);
    QCOMPARE(ports.at(0).GetRxTraffic(), 6000ull);
}

// Port 2 is plain and port 3 loops, so the keep flag can be tried on both kinds of port within one
// record.
void TestRegistryRecords::deletePortKeepsLoopingPortsAndResetsRadios()
{
    CModelInfo &r = *m_f->registry;
    const QByteArray mac = Mac(7);
    r.SetModelPortInfo(mac, 2, 6, 0, 0, 0, 0, 0.0, 0, SET_PORT_INFO_SW_DETAIL);
    r.UpdateModelDataInfoLoopStatus(2, mac, 3, true);
    CWirelessInfo radios;
    // Switched on so that the reset can be seen: the deletion must bring it back to off.
    radios.SetZone24GHzEnable(true);
    r.SetWlessApInfo(mac, radios);

    r.DelModelPortInfo(mac, 3, true); // the looping port stays
    QList<CModelPortInfo> ports;
    r.GetModelPortInfo(mac, ports);
    QCOMPARE(ports.size(), 2);
    CWirelessInfo after;
    r.GetWlessApInfo(mac, after);
    QVERIFY(!after.GetZone24GHzEnable()); // reset even though no port record went

    // Without the keep flag the looping port goes as well. Port 2 then goes although the flag is
    // set, because the flag protects looping ports only.
    r.DelModelPortInfo(mac, 3, false);
    r.DelModelPortInfo(mac, 2, true);
    r.GetModelPortInfo(mac, ports);
    QVERIFY(ports.isEmpty());
}

namespace {
// A port list in a line: "number:status" and an "L" for a looping port.
QString PortsText(const QList<CModelPortInfo> &ports)
{
    // Port 2 with status 12 and a loop reads "2:12L". An empty list gives an empty text, which the
    // row for the only port expects.
    QStringList out;
    for (const CModelPortInfo &p : ports)
        out << QStringLiteral("%1:%2%3").arg(p.GetPortNum()).arg(p.GetPortStatus()).arg(p.GetLoopStatus() ? "L" : "");
    return out.join(QLatin1Char(' '));
}
} // namespace

// The test stores each port with status 10 + number, so port 3 reads "3:13". The "L" comes from
// the loop updates made afterwards, which leave the status alone.
void TestRegistryRecords::deletePortLeavesTheRestAndEarlierCopies_data()
{
    QTest::addColumn<QList<unsigned>>("ports");
    QTest::addColumn<QList<unsigned>>("looping");
    QTest::addColumn<unsigned>("port");
    QTest::addColumn<bool>("keepLoopPort");
    QTest::addColumn<QString>("after");

    const QList<unsigned> three{1, 2, 3};
    QTest::newRow("a port without record") << three << QList<unsigned>{} << 5u << false << "1:11 2:12 3:13";
    QTest::newRow("the first port") << three << QList<unsigned>{} << 1u << false << "2:12 3:13";
    QTest::newRow("a middle port, the order kept") << three << QList<unsigned>{} << 2u << false << "1:11 3:13";
    QTest::newRow("the last port") << three << QList<unsigned>{} << 3u << true << "1:11 2:12";
    QTest::newRow("the only port") << QList<unsigned>{4} << QList<unsigned>{} << 4u << false << "";
    QTest::newRow("a looping port kept") << three << QList<unsigned>{2} << 2u << true << "1:11 2:12L 3:13";
    QTest::newRow("a looping port not kept") << three << QList<unsigned>{2} << 2u << false << "1:11 3:13";
    // The flag looks at the port to be deleted, not at the others: port 2 goes although port 3
    // loops, and port 3 keeps its mark.
    QTest::newRow("a plain port while loops are kept") << three << QList<unsigned>{3} << 2u << true
                                                       << "1:11 3:13L";
}

// The port goes from the stored record alone: a copy handed out before is still the
// list it was, and the other ports keep their values and order.
void TestRegistryRecords::deletePortLeavesTheRestAndEarlierCopies()
{
    QFETCH(QList<unsigned>, ports);
    QFETCH(QList<unsigned>, looping);
    QFETCH(unsigned, port);
    QFETCH(bool, keepLoopPort);
    QFETCH(QString, after);
    CModelInfo &r = *m_f->registry;
    const QByteArray mac = Mac(8);
    // The ports are stored before any loop is marked. A loop update for a port without record
    // would add it with status 0 and at the end of the list, instead of marking the existing one.
    // qAsConst keeps the loop from detaching the shared list.
    for (unsigned p : qAsConst(ports))
        r.SetModelPortInfo(mac, p, int(10 + p), 0, 0, 0, 0, 0.0, 0, SET_PORT_INFO_SW_DETAIL);
    for (unsigned p : qAsConst(looping))
        r.UpdateModelDataInfoLoopStatus(2, mac, p, true);
    QList<CModelPortInfo> earlier;
    r.GetModelPortInfo(mac, earlier);
    // Taken as text before the deletion. Qt lists share their data until written to, so a deletion
    // that changed shared data in place would show as a difference between this text and the
    // earlier copy.
    const QString whole = PortsText(earlier);

    r.DelModelPortInfo(mac, port, keepLoopPort);
    QList<CModelPortInfo> now;
    r.GetModelPortInfo(mac, now);
    QCOMPARE(PortsText(now), after);
    QCOMPARE(PortsText(earlier), whole);
    // And again: nothing more goes, and the copy still holds.
    r.DelModelPortInfo(mac, port, keepLoopPort);
    r.GetModelPortInfo(mac, now);
    QCOMPARE(PortsText(now), after);
    QCOMPARE(PortsText(earlier), whole);
}

// Covers both ways into SetModelDataModelName: Mac(8) gets its record from the call itself and is
// stamped, Mac(9) already has one and only changes its name.
void TestRegistryRecords::modelNameIsStampedOnlyOnCreation()
{
    CModelInfo &r = *m_f->registry;
    const QByteArray mac = Mac(8);
    r.SetModelDataModelName(mac, QStringLiteral("JXQ4700-8G"));
    CModelDataInfo first;
    r.GetModelDataInfo(mac, first);
    QVERIFY(first.GetUpdateTime().isValid());
    QCOMPARE(first.GetModelName(), QStringLiteral("JXQ4700-8G"));

    const QByteArray other = Mac(9);
    r.SetModelDetailInfo(other, CModelDetailInfo());
    r.SetModelDataModelName(other, QStringLiteral("X"));
    CModelDataInfo changed;
    r.GetModelDataInfo(other, changed);
    QCOMPARE(changed.GetModelName(), QStringLiteral("X"));
    QVERIFY(!changed.GetUpdateTime().isValid());
}

// The same VLAN list is sent three times, so only the flag and the selection differ. The counter
// goes 0, 1, 1: not asked for, asked for and selected, asked for while another device is selected.
void TestRegistryRecords::vlanNoticeOnlyWhenAskedAndSelected()
{
    CModelInfo &r = *m_f->registry;
    const QByteArray mac = Mac(10);
    const QList<CModelVlanInfo> vlans = {CModelVlanInfo(1, {CModelVlanPortInfo(20, VLAN_PORT_KIND_TAGGED)})};
    m_f->host.Select(mac);
    r.UpdateModelVlanInfo(mac, vlans, false);
    QCOMPARE(m_f->host.listUpdates.load(), 0);
    r.UpdateModelVlanInfo(mac, vlans, true);
    QCOMPARE(m_f->host.listUpdates.load(), 1);
    m_f->host.Select(Mac(11));
    r.UpdateModelVlanInfo(mac, vlans, true);
    QCOMPARE(m_f->host.listUpdates.load(), 1);

    CModelVlanInfo port1;
    r.GetModelVlanInfo(mac, 1, port1);
    QCOMPARE(port1.GetVlanPortInfoList().at(0).GetVlanId(), 20);
    // Port 2 has no VLAN entry, so the lookup must leave the argument as it is, with port number
    // 99.
    CModelVlanInfo untouched(99, {});
    r.GetModelVlanInfo(mac, 2, untouched);
    QCOMPARE(untouched.GetPortNum(), 99u);
}

// Primary statistics are 1 to 4 and secondary ones 11 to 14, so each value read back tells which
// side it was taken from.
void TestRegistryRecords::longDanteFormTakesTheConnectPortsStatistics()
{
    CModelInfo &r = *m_f->registry;
    const QByteArray mac = Mac(12);
    StDantePortStatus stats;
    stats.primaryTxUtilization = 1;
    stats.primaryTxErrors = 2;
    stats.primaryRxUtilization = 3;
    stats.primaryRxErrors = 4;
    stats.secondaryTxUtilization = 11;
    stats.secondaryTxErrors = 12;
    stats.secondaryRxUtilization = 13;
    stats.secondaryRxErrors = 14;
    StDanteIfStatus ifs;
    ifs.redundancy = 1;
    ifs.primaryLinkSpeed = 1000;
    ifs.connectPort = DANTE_CONNECT_PORT_SECONDARY;
    const StDanteFlowData in = Flows(10);
    const StDanteFlowData out = Flows(20);
    r.SetDanteInfo(mac, QStringLiteral("Console"), &in, &out, 96000, 32, 500, &stats, true, false,
                   {QStringLiteral("a"), QStringLiteral("b")}, 3, &ifs, QStringLiteral("Product"));
    CDanteInfo info;
    r.GetDanteInfo(mac, info);
    QCOMPARE(info.GetDeviceName(), QStringLiteral("Console"));
    QCOMPARE(info.GetProductType(), QStringLiteral("Product"));
    // Input comes from Flows(10), with max 10 and in use 11; output comes from Flows(20), whose
    // unicast value is 20 + 3 = 23.
    QCOMPARE(info.GetInputFlowMax(), 10u);
    QCOMPARE(info.GetInputFlow(), 11u);
    QCOMPARE(info.GetOutputFlowUnicast(), 23u);
    QCOMPARE(info.GetFrequency(), 96000u);
    QCOMPARE(info.GetTxUtilization(), 11u);
    QCOMPARE(info.GetRxError(), 14u);
    QCOMPARE(info.GetConnectPort(), DANTE_CONNECT_PORT_SECONDARY);
    QCOMPARE(info.GetPortState().size(), 2);

    // A second call on the same record with only the connect port switched and the port states
    // emptied. The values must follow the port: transmit utilization goes from 11 to 1, receive
    // errors from 14 to 4.
    ifs.connectPort = DANTE_CONNECT_PORT_PRIMARY;
    r.SetDanteInfo(mac, QStringLiteral("Console"), &in, &out, 96000, 32, 500, &stats, true, false, {}, 3, &ifs,
                   QStringLiteral("Product"));
    r.GetDanteInfo(mac, info);
    QCOMPARE(info.GetTxUtilization(), 1u);
    QCOMPARE(info.GetRxError(), 4u);
}

void TestRegistryRecords::firmwareFlagAndProgressRelay()
{
    CModelInfo &r = *m_f->registry;
    const QByteArray mac = Mac(13);
    // Points into mac's own buffer, so it stays valid only while mac lives and is not modified.
    const auto *raw = reinterpret_cast<const unsigned char *>(mac.constData());
    QVERIFY(!r.GetModelFwUpdateExec(raw));
    r.SetModelFwUpdateExec(raw, true); // no record: nothing to mark
    QVERIFY(!r.GetModelFwUpdateExec(raw));
    r.SetModelDetailInfo(mac, CModelDetailInfo());
    r.SetModelFwUpdateExec(raw, true);
    QVERIFY(r.GetModelFwUpdateExec(raw));

    // With both dialogs open, the last argument of the relay alone decides the receiver: true goes
    // to the setting dialog, false to the batch dialog.
    m_f->host.settingDialogOpen = true;
    m_f->host.batchDialogOpen = true;
    StQvzRetWithSwitchResult result;
    result.eQvzRet = QVZ_ERR_NTWK_TIMEOUT;
    result.eSwitchResult = SWITCH_RESULT_BUSY;
    r.FwUpStatusUpdateRequest(512, result, true);
    QCOMPARE(m_f->host.dialogProgress, QList<int>{512});
    QVERIFY(m_f->host.batchProgress.isEmpty());
    r.FwUpStatusUpdateRequest(-1, result, false);
    QCOMPARE(m_f->host.batchProgress.size(), 1);
    // A negative progress value is relayed as it is, not clamped or dropped.
    QCOMPARE(m_f->host.batchProgress.at(0).first, -1);
    const QVariant variant = m_f->host.batchProgress.at(0).second;
    // The result travels inside a QVariant. The type name is checked because value() quietly
    // returns a default object when the stored type does not fit.
    QCOMPARE(QString::fromLatin1(variant.typeName()), QStringLiteral("StQvzRetWithSwitchResult"));
    QCOMPARE(variant.value<StQvzRetWithSwitchResult>().eSwitchResult, SWITCH_RESULT_BUSY);
}

// Three records exist, but those made by a port or a Dante product type alone are left out. The
// list ends with 2 entries: the one it held before and Mac(22), which has a model name.
void TestRegistryRecords::listCopyLeavesOutUnidentifiedRecords()
{
    CModelInfo &r = *m_f->registry;
    r.SetModelPortInfo(Mac(20), 1, 6, 0, 0, 0, 0, 0.0, 0, SET_PORT_INFO_SW_DETAIL);
    r.SetDanteProductType(Mac(21), QStringLiteral("P"));
    r.SetModelDataModelName(Mac(22), QStringLiteral("JXQ4700-8G"));
    QList<CModelDataInfo> list;
    list.append(CModelDataInfo()); // kept: the copy appends
    r.GetModelDataInfoList(list);
    QCOMPARE(list.size(), 2);
    QCOMPARE(list.at(1).GetMacAddr(), Mac(22));
}

void TestRegistryRecords::noticesAreSentAfterTheListIsReleased()
{
    CModelInfo &r = *m_f->registry;
    const QByteArray mac = Mac(30);
    r.SetModelDetailInfo(mac, CModelDetailInfo());
    m_f->host.Select(mac);
    // Handed to every FinishesElsewhere call and emptied only after the last setter has returned,
    // so the futures outlive the delivery of a single signal.
    std::vector<std::future<void>> pending;
    QStringList blocked;
    // A slot that reads the registry from another thread while the signal is delivered.
    m_f->host.SetOnSignal([&](const char *signal) {
        // The read has to come from another thread: a read on the notifying thread could pass
        // under a recursive lock even while the list was still held.
        const bool ok = FinishesElsewhere([&r, mac]() {
            CModelDataInfo copy;
            r.GetModelDataInfo(mac, copy);
        }, pending);
        // Names are gathered rather than checked here, since a QVERIFY inside the lambda would
        // leave only the lambda. The final message then lists each signal that was sent too early.
        if (!ok)
            blocked.append(QString::fromLatin1(signal));
    });
    // Each call below makes a real change or asks for its notice, as a silent setter would prove
    // nothing about the lock.
    r.UpdateModelDataInfoPortStatus(21, mac, 1, 6);
    r.UpdateModelDataInfoLoopStatus(2, mac, 1, true);
    r.SetModelPortInfoSfpRecvPortStatus(mac, 1, 1);
    r.SetModelUpdateTime(mac);
    r.UpdateModelVlanInfo(mac, {}, true);
    r.SetModelDataIpAddr(mac, QStringLiteral("10.1.1.1"));
    // The callback refers to local variables of this test, while the host lives on until
    // cleanup(), so it has to be removed before they go.
    m_f->host.SetOnSignal(nullptr);
    pending.clear();
    QVERIFY2(blocked.isEmpty(), qPrintable(blocked.join(QLatin1Char(' '))));
    // Guards against an empty "blocked" list that only means no signal was sent: the link, loop
    // and SFP calls give 3 port notices, and the new address gives one IP change.
    QCOMPARE(m_f->host.connectPortInfoUpdates.load(), 3);
    QCOMPARE(m_f->host.IpChanges().size(), 1);
}

// Runs the tests under a QCoreApplication, so no display is needed. The moc file is included after
// it because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestRegistryRecords)
#include "tst_registry_records.moc"
