// VLAN membership: the start rules, the per-port read on a single switch and on a
// stack, the extended read for all ports (nine members at most, never more than the
// reply carries, missing ports marked), the markers for unreadable and failed ports,
// the access point's wireless side, and a stopped collection that stores nothing.

#include "NetworkFixture.h"

#include <QRegularExpression>

using namespace NetworkTest;

namespace {

// "port: id/a id/t; ..." in list order, -1 as port "w".
QString VlanText(CModelInfo &registry, const QByteArray &mac)
{
    // An empty VLAN list joins to an empty string, so comparing with QString() checks that nothing
    // was stored for the switch.
    CModelDataInfo record;
    registry.GetModelDataInfo(mac, record);
    QStringList ports;
    for (const CModelVlanInfo &port : record.GetModelVlanInfoList()) {
        QStringList members;
        for (const CModelVlanPortInfo &m : port.GetVlanPortInfoList())
            members.append(QStringLiteral("%1/%2").arg(m.GetVlanId()).arg(m.GetVlanPortKind() == VLAN_PORT_KIND_ACCESS ? "a" : "t"));
        const QString number = port.GetPortNum() == 0xFFFFFFFFu ? QStringLiteral("w") : QString::number(port.GetPortNum());
        // A stored port without members still prints its number and colon, as in "3:", which keeps
        // it apart from a port that has no entry at all.
        ports.append(number + QLatin1Char(':') + (members.isEmpty() ? QString() : QLatin1Char(' ') + members.join(QLatin1Char(' '))));
    }
    return ports.join(QStringLiteral("; "));
}

// Each pair is the VLAN id and its untagged flag. Order and repeated ids are passed on untouched,
// so a test can feed unsorted and duplicate input.
std::list<StWPCVlan> Vlans(const QList<QPair<int, int>> &entries)
{
    std::list<StWPCVlan> list;
    for (const auto &e : entries) {
        StWPCVlan v;
        v.vlanId = e.first;
        v.untagged = e.second;
        list.push_back(v);
    }
    return list;
}

// The announced count is set apart from the members added, so an entry can claim more ids than it
// holds, as port 4 in extendedReadForAllPorts does with nine announced and three present.
stVlanPortVlanAllRep Entry(int port, int mode, int native, int announced, const QList<int> &members)
{
    stVlanPortVlanAllRep entry;
    entry.portNumber = ExtFuncIntegerValue(port);
    entry.vlanMode = ExtFuncIntegerValue(mode);
    entry.thirdHeaderValue = ExtFuncIntegerValue(0);
    entry.nativeVlanId = ExtFuncIntegerValue(native);
    entry.vlanIdCount = ExtFuncIntegerValue(announced);
    for (int id : members)
        entry.vlanIds.append(ExtFuncIntegerValue(id));
    return entry;
}

} // namespace

// Each test builds its own Fixture, so registry, facade and host state never carry over. Qt Test
// runs initTestCase first and fills the table from the _data slot before running the slot of the
// same name.
class TestNetworkVlan : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void startsOnlyForTheSelectedSwitchUnlessForced();
    void singleSwitchReadsItsLinkedPorts();
    void stackReadsEveryPort();
    void extendedReadForAllPorts();
    void failedExtendedReadMarksEveryPort();
    void modelWithoutVlanReadingIsMarkedAtOnce();
    void accessPointAddsItsWirelessSide();
    void stoppedCollectionStoresNothing();
    void readsForTheUserAreTheUsers_data();
    void readsForTheUserAreTheUsers();

private:
    // Calls GetVlanInfo directly on a local thread object that is not started here, so the result
    // can be checked on return without waiting. This also bypasses the start rules, which is why
    // tests using it need no selection.
    int Collect(Fixture &f, const QByteArray &mac, unsigned ports)
    {
        CVlanInfoUpdateThread thread(f.network.get(), mac, ports);
        return thread.GetVlanInfo();
    }
};

void TestNetworkVlan::initTestCase()
{
    // Set once here because Qt Test calls this slot before the first test, so the scale is in
    // place for all of them.
    QvzTiming::SetScalePercent(1);
}

void TestNetworkVlan::startsOnlyForTheSelectedSwitchUnlessForced()
{
    Fixture f;
    const QByteArray s1 = M(QStringLiteral("S1"));
    f.Switch(s1);
    f.facade.SetDevice(s1, FakeNetworkController::Device());
    // No switch is selected yet, so the plain start is refused, and the count of 0 shows that no
    // thread was left behind.
    QCOMPARE(f.network->StartVlanInfoUpdateThread(s1, 8), -1);
    QCOMPARE(f.network->VlanInfoUpdateThreadCount(), 0);
    f.host.Select(s1);
    // The selection is now right, so the display status alone accounts for this refusal.
    f.host.dispStatus = 1; // the agent list is shown
    QCOMPARE(f.network->StartVlanInfoUpdateThread(s1, 8), -1);
    f.host.dispStatus = 0;
    QCOMPARE(f.network->StartVlanInfoUpdateThread(s1, 8), 0);
    // A repeated start for the same switch also returns 0 while the count stays at 1: a result of
    // 0 does not mean that a new thread was made.
    QCOMPARE(f.network->StartVlanInfoUpdateThread(s1, 8), 0);
    QCOMPARE(f.network->VlanInfoUpdateThreadCount(), 1);
    QTRY_VERIFY(f.network->IsFinishVlanInfoUpdateThread(false));

    // With the selection cleared the plain start would be refused again, as at the top, so the
    // success below comes from forcing.
    f.host.Select(QByteArray());
    QCOMPARE(f.network->StartVlanInfoUpdateThreadForce(s1, 8), 0);
    QCOMPARE(f.network->VlanInfoUpdateThreadCount(), 1);
    // A key of only five bytes is refused even with the last argument true.
    QCOMPARE(f.network->StartVlanInfoUpdateThreadBody(QByteArray("short"), 8, true), -1);
}

void TestNetworkVlan::singleSwitchReadsItsLinkedPorts()
{
    Fixture f;
    const QByteArray s1 = M(QStringLiteral("S1"));
    f.Switch(s1);
    FakeNetworkController::Device device;
    // Given as 20, 10 tagged, 10 untagged; expected as 10/a 10/t 20/t. The stored list is
    // therefore ordered by id, with the untagged entry first when an id occurs twice.
    device.vlans.insert(2, Vlans({{20, 0}, {10, 0}, {10, 1}}));
    f.facade.SetDevice(s1, device);
    f.facade.Fail(QStringLiteral("GetVlanId"), 0x50000002, 5);
    // Ports 2 and 5 get 5 as third argument and port 6 gets 0. Of the eight ports asked for, only
    // 2 and 5 appear in the result; port 6 and those without port information are left out.
    f.registry->SetModelPortInfo(s1, 2, 5, 0, 0, 0, 0, 0.0, 0, SET_PORT_INFO_PORT_THREAD);
    f.registry->SetModelPortInfo(s1, 5, 5, 0, 0, 0, 0, 0.0, 0, SET_PORT_INFO_PORT_THREAD);
    f.registry->SetModelPortInfo(s1, 6, 0, 0, 0, 0, 0, 0.0, 0, SET_PORT_INFO_PORT_THREAD);
    // The failed read of port 5 does not fail the collection: it still returns 0 and the port
    // carries the -2 marker.
    QCOMPARE(Collect(f, s1, 8), 0);
    QCOMPARE(VlanText(*f.registry, s1), QStringLiteral("2: 10/a 10/t 20/t; 5: -2/a"));
}

void TestNetworkVlan::stackReadsEveryPort()
{
    Fixture f;
    const QByteArray s1 = M(QStringLiteral("S1"));
    StSearchReply reply = Reply(s1, {}, 52, "JXQ4810-28GT");
    reply.stacked = 1;
    qstrncpy(reply.stackModelName[1], "JXQ4810-28GT", sizeof reply.stackModelName[1]);
    f.registry->SetModelDataInfoList(&reply);
    FakeNetworkController::Device device;
    // The numbering jumps after port 26 to 201, so 28 ports end at 202. No port information is set
    // here, yet unread-looking ports such as 1 and 2 are still listed, with no members.
    device.vlans.insert(201, Vlans({{1, 1}}));
    f.facade.SetDevice(s1, device);
    f.facade.Fail(QStringLiteral("GetVlanId"), 0x50000002, 202);
    // Must be registered before the collection runs. Qt Test also fails the test if the message
    // never arrives, so this checks that the failure is logged.
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("GetVlanId Failed. is stack Mac")));
    QCOMPARE(Collect(f, s1, 28), 0);
    const QString text = VlanText(*f.registry, s1);
    QVERIFY2(text.startsWith(QStringLiteral("1:; 2:; ")), qPrintable(text));
    QVERIFY2(text.endsWith(QStringLiteral("26:; 201: 1/a; 202: -2/a")), qPrintable(text));
}

void TestNetworkVlan::extendedReadForAllPorts()
{
    Fixture f;
    const QByteArray s1 = M(QStringLiteral("S1"));
    f.Switch(s1);
    FakeNetworkController::Device device;
    device.offered = {QStringLiteral("vlan-port-vlan-all")};
    QList<int> twelve;
    for (int id = 1; id <= 12; ++id)
        twelve.append(id * 10);
    // Port 1 has mode 0 and yields its native id 100 as access. Port 2 has mode 1: native 30
    // becomes access, the rest tagged, and the twelve ids are cut after nine, at 90. Port 3's
    // native id 1 is not among its ids, so it stays empty. Port 4 stores just the three ids it
    // carries, sorted. Ports 5 and 6 have no entry and get -2.
    device.vlanPortVlanAll = {Entry(1, 0, 100, 0, {}), Entry(2, 1, 30, 12, twelve), Entry(3, 1, 1, 0, {}),
                              Entry(4, 1, 1, 9, {5, 1, 7})};
    f.facade.SetDevice(s1, device);
    QCOMPARE(Collect(f, s1, 6), 0);
    QCOMPARE(VlanText(*f.registry, s1),
             QStringLiteral("1: 100/a; 2: 10/t 20/t 30/a 40/t 50/t 60/t 70/t 80/t 90/t; 3:; 4: 1/a 5/t 7/t; 5: -2/a; 6: -2/a"));
    // The extended read replaces the single reads; port 1 is not asked again on its own.
    QCOMPARE(f.facade.count(QStringLiteral("GetVlanId:1")), 0);
}

void TestNetworkVlan::failedExtendedReadMarksEveryPort()
{
    Fixture f;
    const QByteArray s1 = M(QStringLiteral("S1"));
    f.Switch(s1);
    FakeNetworkController::Device device;
    device.offered = {QStringLiteral("vlan-port-vlan-all")};
    f.facade.SetDevice(s1, device);
    // No port is given, since one call serves all ports; its failure marks all three with -2 while
    // the collection still returns 0.
    f.facade.Fail(QStringLiteral("GetVlanPortVlanAll"), 0x50000004);
    QCOMPARE(Collect(f, s1, 3), 0);
    QCOMPARE(VlanText(*f.registry, s1), QStringLiteral("1: -2/a; 2: -2/a; 3: -2/a"));
}

void TestNetworkVlan::modelWithoutVlanReadingIsMarkedAtOnce()
{
    Fixture f;
    const QByteArray s1 = M(QStringLiteral("S1"));
    f.Switch(s1);
    FakeNetworkController::Device device;
    device.vlanIdGet = false;
    f.facade.SetDevice(s1, device);
    f.host.SetIdle(true);
    // The start reports 0 without creating a thread, and the markers are already in the registry
    // on return, so no wait is needed. The id is -1 here, unlike the -2 of a failed read.
    QCOMPARE(f.network->StartVlanInfoUpdateThreadForce(s1, 3), 0);
    QCOMPARE(f.network->VlanInfoUpdateThreadCount(), 0);
    QCOMPARE(VlanText(*f.registry, s1), QStringLiteral("1: -1/a; 2: -1/a; 3: -1/a"));
}

void TestNetworkVlan::accessPointAddsItsWirelessSide()
{
    Fixture f;
    const QByteArray ap = M(QStringLiteral("W"));
    f.Switch(ap, "JQZ502", 1);
    FakeNetworkController::Device device;
    device.vlans.insert(1, Vlans({{1, 1}}));
    f.facade.SetDevice(ap, device);
    f.registry->SetModelPortInfo(ap, 1, 5, 0, 0, 0, 0, 0.0, 0, SET_PORT_INFO_PORT_THREAD);
    QCOMPARE(Collect(f, ap, 1), 0);
    // One port was asked for, but two entries come back: the wireless side is added with id -1 as
    // access.
    QCOMPARE(VlanText(*f.registry, ap), QStringLiteral("1: 1/a; w: -1/a"));
}

void TestNetworkVlan::stoppedCollectionStoresNothing()
{
    Fixture f;
    const QByteArray s1 = M(QStringLiteral("S1"));
    f.Switch(s1);
    f.facade.SetDevice(s1, FakeNetworkController::Device());
    // All four ports qualify for reading, so the missing read of port 3 can only be due to the
    // stop.
    for (quint32 port = 1; port <= 4; ++port)
        f.registry->SetModelPortInfo(s1, port, 5, 0, 0, 0, 0, 0.0, 0, SET_PORT_INFO_PORT_THREAD);
    CNetworkManager *network = f.network.get();
    // The hook sees the name of each call, so the stop request arrives at a fixed point, during
    // the read of port 2.
    f.facade.SetOnCall([network](const QString &call) {
        if (call == QLatin1String("GetVlanId:2"))
            network->StopRequestVlanInfoUpdateThread();
    });
    f.network->StartVlanInfoUpdateThreadForce(s1, 4);
    QTRY_VERIFY(f.network->IsFinishVlanInfoUpdateThread(false));
    f.facade.SetOnCall(nullptr);
    QCOMPARE(f.facade.count(QStringLiteral("GetVlanId:3")), 0);
    // Port 1 had been read before the stop, yet it is missing too: results are stored for the
    // whole collection or not at all.
    QCOMPARE(VlanText(*f.registry, s1), QString());
}

void TestNetworkVlan::readsForTheUserAreTheUsers_data()
{
    QTest::addColumn<bool>("extended");
    QTest::addColumn<QString>("start");
    // Two ways of reading times three starts, less the one combination skipped below, gives five
    // rows.
    for (bool extended : {false, true}) {
        const QString how = extended ? QStringLiteral("all ports at once") : QStringLiteral("port by port");
        for (const QString &start : {QStringLiteral("asked by the user"), QStringLiteral("the monitor's"),
                                     QStringLiteral("the user asks while the monitor's runs")}) {
            // One read only: no read is left once the user asks.
            if (!extended || !start.startsWith(QLatin1String("the user asks")))
                QTest::newRow(qPrintable(how + QStringLiteral(", ") + start)) << extended << start;
        }
    }
}

// A collection the user asked for (the map's VLAN update, which the user waits for)
// reads as the user's, before the monitor's polls of the same switch; the monitor's own
// collection does not; and once the user asks for a collection already under way, its
// remaining reads are the user's.
void TestNetworkVlan::readsForTheUserAreTheUsers()
{
    QFETCH(bool, extended);
    QFETCH(QString, start);
    Fixture f;
    const QByteArray s1 = M(QStringLiteral("S1"));
    f.Switch(s1);
    FakeNetworkController::Device device;
    if (extended)
        device.offered = {QStringLiteral("vlan-port-vlan-all")};
    device.vlans.insert(1, Vlans({{1, 1}}));
    f.facade.SetDevice(s1, device);
    for (quint32 port = 1; port <= 4; ++port)
        f.registry->SetModelPortInfo(s1, port, 5, 0, 0, 0, 0, 0.0, 0, SET_PORT_INFO_PORT_THREAD);
    // Needed for the rows that use the plain start, which is refused unless this switch is
    // selected and the status is 0.
    f.host.Select(s1);
    f.host.dispStatus = 0;
    const QString first = extended ? QStringLiteral("GetVlanPortVlanAll") : QStringLiteral("GetVlanId:1");
    // Atomic because the hook may write it from the collecting thread while the test thread goes
    // on.
    std::atomic<int> joined{-2}; // the user's ask: -2 not made, else its result
    if (start == QLatin1String("the user asks while the monitor's runs")) {
        CNetworkManager *network = f.network.get();
        // Asking from inside the first read guarantees that the collection is still under way when
        // the user's request comes in.
        f.facade.SetOnCall([network, first, s1, &joined](const QString &call) {
            if (call == first)
                joined.store(network->StartVlanInfoUpdateThreadForce(s1, 4));
        });
    }
    if (start == QLatin1String("asked by the user"))
        QCOMPARE(f.network->StartVlanInfoUpdateThreadForce(s1, 4), 0);
    else
        QCOMPARE(f.network->StartVlanInfoUpdateThread(s1, 4), 0);
    QTRY_VERIFY(f.network->IsFinishVlanInfoUpdateThread(false));
    // The hook holds a reference to joined, so it is removed once the collection has finished and
    // before that variable goes away.
    f.facade.SetOnCall(nullptr);
    if (start == QLatin1String("the user asks while the monitor's runs"))
        QCOMPARE(joined.load(), 0);
    const QStringList reads = extended ? QStringList{QStringLiteral("GetVlanPortVlanAll")}
                                       : QStringList{QStringLiteral("GetVlanId:1"), QStringLiteral("GetVlanId:2"),
                                                     QStringLiteral("GetVlanId:3"), QStringLiteral("GetVlanId:4")};
    for (const QString &read : reads) {
        // Exactly one read each shows that the user's request joined the running collection
        // instead of starting a second one.
        QCOMPARE(f.facade.count(read), 1);
        // The read that was under way when the user asked stays the monitor's.
        const bool users =
            start == QLatin1String("asked by the user") || (joined.load() == 0 && read != first);
        // When the user joins port by port, GetVlanId:1 must count 0 user reads and GetVlanId:2 to
        // 4 one each. In the monitor's own rows joined stays at -2, so every read must count 0.
        QVERIFY2(f.facade.userCount(read) == (users ? 1 : 0),
                 qPrintable(QStringLiteral("%1 made as the user's: %2").arg(read).arg(f.facade.userCount(read))));
    }
}

QTEST_GUILESS_MAIN(TestNetworkVlan)
#include "tst_network_vlan.moc"
