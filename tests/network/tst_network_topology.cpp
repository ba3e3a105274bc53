// The topology from search replies (agents, links, terminals dropped, per-switch
// threads started), the lost detection, and the store's reads, lifecycle, interface
// change and notification hub.

#include "NetworkFixture.h"

#include "network/TopologyIndex.h"
#include "registry/CModelInfoThreads.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSet>

#include <algorithm>
#include <future>
#include <memory>

using namespace NetworkTest;

namespace {

constexpr const char *kTenPorts = "JXQ4710P-10G";

using StPorts = QMap<int, QByteArray>; // port -> device of a search reply

QStringList LinkTexts(CNetworkManager &network)
{
    QList<CConnectInfo> links;
    network.GetConnectInfoList(links);
    QStringList texts;
    for (const CConnectInfo &link : links)
        texts.append(QStringLiteral("%1.%2 %3").arg(N(link.GetParentMacAddr())).arg(link.GetPortNum()).arg(N(link.GetMacAddr())));
    return texts;
}

QStringList TermTexts(CNetworkManager &network)
{
    QList<CTermConnectInfo> terminals;
    network.GetTermConnectInfoList(terminals);
    QStringList texts;
    for (const CTermConnectInfo &t : terminals)
        texts.append(QStringLiteral("%1.%2 %3 #%4")
                         .arg(N(t.GetParentMacAddr()))
                         .arg(t.GetPortNum())
                         .arg(N(t.GetMacAddr()))
                         .arg(t.GetRecognitionCnt()));
    return texts;
}

bool HasPortRecord(CModelInfo &registry, const QByteArray &mac, quint32 port)
{
    QList<CModelPortInfo> ports;
    registry.GetModelPortInfo(mac, ports);
    for (const CModelPortInfo &p : ports) {
        if (p.GetPortNum() == port)
            return true;
    }
    return false;
}

// A switch the fake facade answers for, with terminals learned on its ports.
void ScriptSwitch(FakeNetworkController &facade, const QByteArray &mac, const QMap<int, QList<QByteArray>> &learned)
{
    FakeNetworkController::Device device;
    for (auto it = learned.constBegin(); it != learned.constEnd(); ++it) {
        device.portSpeed.insert(it.key(), 5);
        device.learned.insert(it.key(), it.value());
    }
    facade.SetDevice(mac, device);
}

} // namespace

class TestNetworkTopology : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void firstReplyMakesAgentLinksAndStartsItsThreads();
    void sameReplyAgainChangesNothing();
    void laterReplyDropsAndReplacesLinks();
    void terminalOnAPortThatLeadsToADeviceIsDropped();
    void replyKeepsPortCautionsOfConnectedPortsOnly_data();
    void replyKeepsPortCautionsOfConnectedPortsOnly();
    void stackMembersNumberTheirPorts();
    void nullReplyRebuildsTheTreeOnly();
    void zeroMacReplyIsIgnored();
    void switchIsLostAfterTheSetNumberOfSilentCycles();
    void sameReplyAfterALossMendsTheLinks_data();
    void sameReplyAfterALossMendsTheLinks();
    void switchFoundAgainIsReadAgainOnceInTheTree();
    void switchLostOrChangedIsReadAgainAtOnce_data();
    void switchLostOrChangedIsReadAgainAtOnce();
    void switchesBackAfterABreakAreReadAgainAFewAtOnce_data();
    void switchesBackAfterABreakAreReadAgainAFewAtOnce();
    void indexesAgreeWithTheirListAfterAChange_data();
    void indexesAgreeWithTheirListAfterAChange();
    void accessPointKeepsItsUplinkAfterAnotherSwitchIsLost();
    void lostSwitchTakesItsFaultCautions_data();
    void lostSwitchTakesItsFaultCautions();
    void emptyNetworkRecomputesOnce();
    void searchSwitchInfoNamesTheFirstAgent();
    void readsCopyAndFilter();
    void perDeviceReadsFollowTheModel_data();
    void perDeviceReadsFollowTheModel();
    void notificationBitsEmitInOrder_data();
    void notificationBitsEmitInOrder();
    void interfaceChangeEmptiesTheModelButKeepsTheHistory();
    void endDeletesEveryThreadOnce();
    void guiReadsAndTreeWritersRunTogether();
};

void TestNetworkTopology::initTestCase()
{
    QvzTiming::SetScalePercent(1);
    for (const char *name : {"PC", "S1", "S2", "S3", "A", "B", "C", "T", "X"})
        M(QString::fromLatin1(name));
}

void TestNetworkTopology::firstReplyMakesAgentLinksAndStartsItsThreads()
{
    Fixture f;
    f.host.Select(M("S1"));
    f.facade.SetDevice(M("S1"), FakeNetworkController::Device());
    StSearchReply reply = Reply(M("S1"), {{1, M("A")}, {5, M("B")}, {9, M("C")}}, 10, kTenPorts);
    const unsigned bits = f.network->UpdateNetworkInfo(&reply);
    QVERIFY(bits & 1);

    QList<CSlaveConnectInfo> agents;
    f.network->GetSlaveConnectInfoList(agents);
    QCOMPARE(agents.size(), 1);
    QCOMPARE(agents.first().GetParentMacAddr(), M("S1"));
    QVERIFY(agents.first().GetFindFlg());
    QCOMPARE(LinkTexts(*f.network), (QStringList{"S1.1 A", "S1.5 B", "S1.9 C"}));
    QCOMPARE(RowTexts(f.Tree()), (QStringList{"S1.1 A 0 0", "S1.5 B 0 0", "S1.9 C 0 0"}));
    // The registry knows every device the switch reported.
    CModelDataInfo record;
    f.registry->GetModelDataInfo(M("B"), record);
    QCOMPARE(record.GetMacAddr(), M("B"));

    QCOMPARE(f.network->TermConnectUpdateThreadCount(), 1);
    QCOMPARE(f.network->PortInfoGetThreadCount(), 1);
    QCOMPARE(f.network->VlanInfoUpdateThreadCount(), 1);
    QCOMPARE(f.network->IpAddrUpdateThreadCount(), 1);
}

void TestNetworkTopology::sameReplyAgainChangesNothing()
{
    Fixture f;
    f.host.Select(M("S1"));
    StSearchReply reply = Reply(M("S1"), {{1, M("A")}, {5, M("B")}}, 10, kTenPorts);
    f.network->UpdateNetworkInfo(&reply);
    const QList<CCompareMatchInfo> before = f.Tree();
    QTRY_VERIFY(f.network->IsFinishPortInfoGetThread());
    QCOMPARE(f.network->PortInfoGetThreadCount(), 0);

    QCOMPARE(f.network->UpdateNetworkInfo(&reply), 0u);
    QCOMPARE(RowTexts(f.Tree()), RowTexts(before));
    QCOMPARE(f.network->PortInfoGetThreadCount(), 0);
    QCOMPARE(f.network->TermConnectUpdateThreadCount(), 1);

    // A new system name alone moves no link, but the switch is renamed.
    qstrcpy(reply.systemName, "stage-left");
    QCOMPARE(f.network->UpdateNetworkInfo(&reply), 0u);
    CModelDataInfo record;
    f.registry->GetModelDataInfo(M("S1"), record);
    QCOMPARE(record.GetSysName(), QStringLiteral("stage-left"));
}

void TestNetworkTopology::laterReplyDropsAndReplacesLinks()
{
    Fixture f;
    f.host.Select(M("S1"));
    StSearchReply first = Reply(M("S1"), {{1, M("A")}, {5, M("B")}, {9, M("C")}}, 10, kTenPorts);
    f.network->UpdateNetworkInfo(&first);
    f.registry->SetModelPortInfo(M("S1"), 5, 5, 0, 0, 0, 0, 0.0, 0, SET_PORT_INFO_PORT_THREAD);
    QTRY_VERIFY(f.network->IsFinishPortInfoGetThread());

    // Port 5 empty now: its link and its port record go.
    StSearchReply empty5 = Reply(M("S1"), {{1, M("A")}, {9, M("C")}}, 10, kTenPorts);
    QVERIFY(f.network->UpdateNetworkInfo(&empty5) & 1);
    QCOMPARE(LinkTexts(*f.network), (QStringList{"S1.1 A", "S1.9 C"}));
    QVERIFY(!HasPortRecord(*f.registry, M("S1"), 5));
    QCOMPARE(f.network->PortInfoGetThreadCount(), 0);

    // Another device on port 9: replaced, and port 9 alone is collected.
    StSearchReply other9 = Reply(M("S1"), {{1, M("A")}, {9, M("X")}}, 10, kTenPorts);
    QVERIFY(f.network->UpdateNetworkInfo(&other9) & 1);
    QCOMPARE(LinkTexts(*f.network), (QStringList{"S1.1 A", "S1.9 X"}));
    QCOMPARE(f.network->PortInfoGetThreadCount(), 1);
    f.network->StartPortInfoGetThread(M("S1"), {9}); // the same key is not started twice
    QCOMPARE(f.network->PortInfoGetThreadCount(), 1);
}

// Each search reply ends the port-bound cautions (here SFP receive power) of the
// ports where nothing is connected any more, looking the model's links and
// terminals up as they stand after the reply: a port with a link or a terminal keeps
// its caution, an empty one loses it.
void TestNetworkTopology::replyKeepsPortCautionsOfConnectedPortsOnly_data()
{
    QTest::addColumn<StPorts>("laterReply"); // port -> device
    QTest::addColumn<QList<int>>("kept");
    // The same reply again: nothing changed, the lists and their indexes stand.
    QTest::newRow("nothing changed") << StPorts{{1, M("A")}} << QList<int>{1, 9};
    // The link on port 1 is dropped: its caution goes with it.
    QTest::newRow("link dropped") << StPorts{} << QList<int>{9};
    // Devices turn up on ports 3 and 9: a caution there now stays; on port 9 the
    // device's link takes the place of the terminal, which is dropped.
    QTest::newRow("links added, terminal dropped")
        << StPorts{{1, M("A")}, {3, M("B")}, {9, M("C")}} << QList<int>{1, 3, 9};
}

void TestNetworkTopology::replyKeepsPortCautionsOfConnectedPortsOnly()
{
    QFETCH(StPorts, laterReply);
    QFETCH(QList<int>, kept);
    Fixture f;
    ScriptSwitch(f.facade, M("S1"), {{9, {M("T")}}});
    StSearchReply first = Reply(M("S1"), {{1, M("A")}}, 10, kTenPorts);
    f.network->UpdateNetworkInfo(&first); // starts the terminal thread, which learns T on port 9
    QTRY_COMPARE(TermTexts(*f.network), QStringList{"S1.9 T #1"});
    QTRY_COMPARE(f.network->TermConnectUpdateThreadCount(), 1);
    f.network->StopRequestTermConnectUpdateThread();
    QTRY_VERIFY(f.network->IsFinishTermConnectUpdateThread());
    for (int port : {1, 3, 7, 9})
        f.network->RegistNetworkCautionInfoListCmn(M("S1"), ENetworkEventNum::SfpRecvUnder, port, 0, 0);

    StSearchReply later = Reply(M("S1"), laterReply, 10, kTenPorts);
    f.network->UpdateNetworkInfo(&later);
    QList<int> ports;
    for (const CNetworkCautionInfo &caution : f.Cautions()) {
        QCOMPARE(caution.GetParentMacAddr(), M("S1"));
        for (quint32 port : caution.GetPortNum())
            ports.append(int(port));
    }
    std::sort(ports.begin(), ports.end());
    QCOMPARE(ports, kept);
}

void TestNetworkTopology::terminalOnAPortThatLeadsToADeviceIsDropped()
{
    Fixture f;
    ScriptSwitch(f.facade, M("S1"), {{9, {M("T")}}});
    StSearchReply reply = Reply(M("S1"), {{1, M("A")}}, 10, kTenPorts);
    f.network->UpdateNetworkInfo(&reply); // starts the terminal thread, which learns T
    QTRY_COMPARE(TermTexts(*f.network), QStringList{"S1.9 T #1"});
    QTRY_COMPARE(RowTexts(f.Tree()), (QStringList{"S1.1 A 0 0", "S1.9 T 0 0"}));

    StSearchReply reported = Reply(M("S1"), {{1, M("A")}, {9, M("X")}}, 10, kTenPorts);
    QVERIFY(f.network->UpdateNetworkInfo(&reported) & 1);
    QVERIFY(TermTexts(*f.network).isEmpty());
    QCOMPARE(RowTexts(f.Tree()), (QStringList{"S1.1 A 0 0", "S1.9 X 0 0"}));
}

void TestNetworkTopology::stackMembersNumberTheirPorts()
{
    Fixture f;
    // Two 28-port members; each keeps 26 user ports in a stack.
    StSearchReply reply = Reply(M("S1"), {{1, M("A")}, {26, M("B")}, {27, M("C")}, {52, M("X")}}, 52, "JXQ4710P-28G");
    reply.stacked = 1;
    qstrncpy(reply.stackModelName[1], "JXQ4710P-28G", sizeof reply.stackModelName[1]);
    f.network->UpdateNetworkInfo(&reply);
    QCOMPARE(LinkTexts(*f.network), (QStringList{"S1.1 A", "S1.26 B", "S1.201 C", "S1.226 X"}));
}

void TestNetworkTopology::nullReplyRebuildsTheTreeOnly()
{
    Fixture f;
    StSearchReply reply = Reply(M("S1"), {{1, M("A")}}, 10, kTenPorts);
    f.network->UpdateNetworkInfo(&reply);
    f.snapshot->SetSnapshotInfoList({CSnapConnectInfo(M("S1"), 2, M("A"))});
    f.facade.clearCalls();
    const int threads = f.network->TermConnectUpdateThreadCount();

    QVERIFY(f.network->UpdateNetworkInfo(nullptr) & 1);
    QCOMPARE(RowTexts(f.Tree()), QStringList{"S1.1 A 1 4"});
    QCOMPARE(f.network->TermConnectUpdateThreadCount(), threads);
    QCOMPARE(LinkTexts(*f.network), QStringList{"S1.1 A"});
}

void TestNetworkTopology::zeroMacReplyIsIgnored()
{
    Fixture f;
    StSearchReply reply = Reply(QByteArray(6, '\0'), {{1, M("A")}}, 10, kTenPorts);
    QCOMPARE(f.network->UpdateConnectInfoList(&reply, nullptr, nullptr, nullptr), 0u);
    QList<CSlaveConnectInfo> agents;
    f.network->GetSlaveConnectInfoList(agents);
    QVERIFY(agents.isEmpty());
}

void TestNetworkTopology::switchIsLostAfterTheSetNumberOfSilentCycles()
{
    Fixture f;
    f.host.lossCount = 3;
    ScriptSwitch(f.facade, M("S2"), {{4, {M("T")}}});
    StSearchReply s1 = Reply(M("S1"), {{1, M("S2")}}, 10, kTenPorts);
    StSearchReply s2 = Reply(M("S2"), {{2, M("S1")}}, 10, kTenPorts);
    f.network->UpdateNetworkInfo(&s1);
    f.network->UpdateNetworkInfo(&s2);
    QTRY_COMPARE(TermTexts(*f.network), QStringList{"S2.4 T #1"});
    f.registry->SetModelPortInfo(M("S1"), 1, 5, 0, 0, 0, 0, 0.0, 0, SET_PORT_INFO_PORT_THREAD);
    f.network->DeleteConnectInfoListLostCntOver(); // both answered in this cycle

    // S2 misses cycles 1 and 2, answers in 3: it stays and counts from 0 again.
    for (int cycle = 1; cycle <= 2; ++cycle) {
        f.network->UpdateNetworkInfo(&s1);
        QCOMPARE(f.network->DeleteConnectInfoListLostCntOver() & 1, 0u);
    }
    f.network->UpdateNetworkInfo(&s1);
    f.network->UpdateNetworkInfo(&s2);
    f.network->DeleteConnectInfoListLostCntOver();
    QList<CSlaveConnectInfo> agents;
    f.network->GetSlaveConnectInfoList(agents);
    QCOMPARE(agents.size(), 2);
    QCOMPARE(agents.at(1).GetLostCnt(), 0);

    // Now it misses three in a row: gone at the end of the third with all that hung on it.
    unsigned bits = 0;
    for (int cycle = 1; cycle <= 3; ++cycle) {
        f.network->UpdateNetworkInfo(&s1);
        bits = f.network->DeleteConnectInfoListLostCntOver();
        if (cycle < 3)
            QCOMPARE(bits & 1, 0u);
    }
    QVERIFY(bits & 1);
    agents.clear();
    f.network->GetSlaveConnectInfoList(agents);
    QCOMPARE(agents.size(), 1);
    QCOMPARE(LinkTexts(*f.network), QStringList{}); // S1.1 S2 (the port S2 hung on) and S2's own
    QVERIFY(TermTexts(*f.network).isEmpty());
    QVERIFY(!HasPortRecord(*f.registry, M("S1"), 1));
    QVERIFY(f.Tree().isEmpty());
}

// A reply the same as its switch's last one changes nothing only while the links and
// terminals are as that reply left them: once another step took a link away, the
// same reply makes it again.
void TestNetworkTopology::sameReplyAfterALossMendsTheLinks_data()
{
    QTest::addColumn<bool>("neighbourLost"); // else: dropped as a stray device
    // The lost detection takes S2 with its links and terminals.
    QTest::newRow("neighbour lost") << true;
    // With no snapshot, a switch that is no agent is dropped from the links alone.
    QTest::newRow("stray device dropped") << false;
}

void TestNetworkTopology::sameReplyAfterALossMendsTheLinks()
{
    QFETCH(bool, neighbourLost);
    Fixture f;
    f.host.lossCount = 1;
    f.Switch(M("S2"));
    StSearchReply s1 = Reply(M("S1"), {{1, M("S2")}, {5, M("A")}}, 10, kTenPorts);
    f.network->UpdateNetworkInfo(&s1);
    if (neighbourLost) {
        StSearchReply s2 = Reply(M("S2"), {{2, M("S1")}}, 10, kTenPorts);
        f.network->UpdateNetworkInfo(&s2);
    }
    f.network->DeleteConnectInfoListLostCntOver();
    QCOMPARE(f.network->UpdateNetworkInfo(&s1), 0u); // the same again: nothing to change
    if (neighbourLost)
        QVERIFY(f.network->DeleteConnectInfoListLostCntOver() & 1); // S2 silent: lost
    else
        f.network->DeleteDeviceFromCompareMatchList();
    QCOMPARE(LinkTexts(*f.network), QStringList{"S1.5 A"});

    // S1 still sees S2 behind its port 1.
    QVERIFY(f.network->UpdateNetworkInfo(&s1) & 1);
    QCOMPARE(LinkTexts(*f.network), (QStringList{"S1.5 A", "S1.1 S2"}));
    QCOMPARE(RowTexts(f.Tree()), (QStringList{"S1.5 A 0 0", "S1.1 S2 0 0"}));
    QCOMPARE(f.network->UpdateNetworkInfo(&s1), 0u);
}

void TestNetworkTopology::switchFoundAgainIsReadAgainOnceInTheTree()
{
    // A switch lost and found again (its adapter pulled and plugged in) is read as a
    // new switch: its details are asked for again, and only once the tree shows it,
    // since the registry reads only the switches the tree shows connected. The loss and
    // the finding run back to back, within the same stamp of the local time. F1 is the
    // switch swapped; F2 and F3 stay, linked to each other, and the registry's reads of
    // the switches each step found show it has read them.
    Fixture f;
    f.host.lossCount = 1;
    const QByteArray f1 = M("F1"), f2 = M("F2"), f3 = M("F3");
    FakeNetworkController::Device device;
    device.serial = "OLD-SERIAL";
    f.facade.SetDevice(f1, device);
    f.facade.SetDevice(f2, FakeNetworkController::Device());
    f.facade.SetDevice(f3, FakeNetworkController::Device());
    StSearchReply r1 = Reply(f1, {{1, f2}}, 10, kTenPorts);
    StSearchReply r2 = Reply(f2, {{2, f1}, {3, f3}}, 10, kTenPorts);
    StSearchReply r2Alone = Reply(f2, {{3, f3}}, 10, kTenPorts);
    StSearchReply r3 = Reply(f3, {{3, f2}}, 10, kTenPorts);
    auto drain = [&](const QList<StSearchReply *> &replies, bool letPassRun) {
        CNetworkManager::StReplyDrain d;
        const int before = f.facade.macsOf(QStringLiteral("GetEnergySaving")).count(f2);
        for (StSearchReply *reply : replies)
            f.network->MergeSearchReply(reply, &d);
        // Reads asked while the replies were merged meet the tree before they are
        // compared into it: let them run to their end (the last is of F2, whose reply
        // changed too), as a busy machine lets them.
        // With the request asked only after the comparison, nothing is read here and
        // the wait ends unmet.
        if (letPassRun)
            (void)QTest::qWaitFor([&] { return f.facade.macsOf(QStringLiteral("GetEnergySaving")).count(f2) > before; },
                                  3000);
        f.network->CompareMergedReplies(&d);
    };
    auto serialOf = [&](const QByteArray &mac) {
        CModelDetailInfo detail;
        f.registry->GetModelDetailInfo(mac, detail);
        return detail.GetSerialNumber();
    };

    // Each drain that found a switch has the registry read it (F3 last of the first,
    // F2 alone of the second, whose reply changed); it is waited for, so no read runs
    // on into the next step.
    auto readsOf = [&](const QByteArray &mac) { return f.facade.macsOf(QStringLiteral("GetEnergySaving")).count(mac); };
    int before = readsOf(f3);
    drain({&r1, &r2, &r3}, false);
    QTRY_COMPARE_WITH_TIMEOUT(serialOf(f1), QStringLiteral("OLD-SERIAL"), 20000);
    QTRY_VERIFY_WITH_TIMEOUT(readsOf(f3) > before, 20000);

    // F1 silent for a cycle: lost, and gone from the tree.
    f.network->DeleteConnectInfoListLostCntOver();
    before = readsOf(f2);
    drain({&r2Alone, &r3}, false);
    QTRY_VERIFY_WITH_TIMEOUT(readsOf(f2) > before, 20000);
    f.network->DeleteConnectInfoListLostCntOver();
    QList<CSlaveConnectInfo> agents;
    f.network->GetSlaveConnectInfoList(agents);
    QCOMPARE(agents.size(), 2);
    for (const CCompareMatchInfo &row : f.Tree())
        QVERIFY(row.GetMacAddr() != f1 && row.GetParentMacAddr() != f1);

    // Back, with the serial number of the unit now behind that MAC.
    f.facade.Edit(f1, [](FakeNetworkController::Device &d) { d.serial = "NEW-SERIAL"; });
    auto serialReadsOfF1 = [&] { return f.facade.macsOf(QStringLiteral("GetSerialNumber")).count(f1); };
    const int asked = serialReadsOfF1();
    drain({&r1, &r2, &r3}, true);
    QTRY_VERIFY_WITH_TIMEOUT(serialReadsOfF1() > asked, 20000);
    QTRY_COMPARE_WITH_TIMEOUT(serialOf(f1), QStringLiteral("NEW-SERIAL"), 20000);
}

void TestNetworkTopology::switchLostOrChangedIsReadAgainAtOnce_data()
{
    // How F1 leaves and comes back, now with another serial number: by the searches it
    // misses (the lost detection runs that many times without its reply), by an
    // interface change, or by a reply that differs from the one it sent before.
    QTest::addColumn<int>("missed");
    QTest::addColumn<int>("lossCount");
    QTest::addColumn<bool>("interfaceChange");
    QTest::addColumn<QString>("change"); // what its reply carries anew
    QTest::newRow("silent for one search") << 1 << 3 << false << QString();
    QTest::newRow("silent for two searches") << 2 << 3 << false << QString();
    QTest::newRow("silent until lost") << 1 << 1 << false << QString();
    QTest::newRow("interface down and up") << 0 << 3 << true << QString();
    QTest::newRow("new system name, never silent") << 0 << 3 << false << QStringLiteral("name");
    QTest::newRow("new port count, never silent") << 0 << 3 << false << QStringLiteral("ports");
    QTest::newRow("new stack member, never silent") << 0 << 3 << false << QStringLiteral("stack");
    QTest::newRow("new device on a port, never silent") << 0 << 3 << false << QStringLiteral("port");
    QTest::newRow("new system name after one silent search") << 1 << 3 << false << QStringLiteral("name");
}

void TestNetworkTopology::switchLostOrChangedIsReadAgainAtOnce()
{
    // A switch that was lost, however briefly and by whatever path, or whose reply
    // differs from the one it sent before, may be another unit behind the same MAC:
    // its details are asked for by the drain that takes its reply, not by a later
    // periodic pass. A switch that answers every search with the same reply is not
    // read again.
    QFETCH(int, missed);
    QFETCH(int, lossCount);
    QFETCH(bool, interfaceChange);
    QFETCH(QString, change);
    Fixture f;
    f.host.lossCount = lossCount;
    // The test runs the search cycles; the monitor an interface change starts runs none.
    f.host.searchSeconds = 100000;
    const QByteArray f1 = M("F1"), f2 = M("F2"), t = M("T");
    FakeNetworkController::Device device;
    device.serial = "OLD-SERIAL";
    f.facade.SetDevice(f1, device);
    f.facade.SetDevice(f2, FakeNetworkController::Device());
    StSearchReply r1 = Reply(f1, {{1, f2}}, 10, kTenPorts);
    StSearchReply r2 = Reply(f2, {{2, f1}}, 10, kTenPorts);
    auto serialOf = [&](const QByteArray &mac) {
        CModelDetailInfo detail;
        f.registry->GetModelDetailInfo(mac, detail);
        return detail.GetSerialNumber();
    };
    // One search cycle's replies; whether they made the details of the switches due.
    auto drain = [&](const QList<StSearchReply *> &replies) {
        CNetworkManager::StReplyDrain d;
        for (StSearchReply *reply : replies)
            f.network->MergeSearchReply(reply, &d);
        const bool due = d.detailsDue;
        f.network->CompareMergedReplies(&d);
        return due;
    };

    QVERIFY(drain({&r1, &r2}));
    QTRY_COMPARE_WITH_TIMEOUT(serialOf(f1), QStringLiteral("OLD-SERIAL"), 20000);
    // Found at every search, the same replies: nothing to read again.
    for (int cycle = 0; cycle < 2; ++cycle) {
        f.network->DeleteConnectInfoListLostCntOver();
        QVERIFY2(!drain({&r1, &r2}), "an unchanged switch answering every search was read again");
    }

    f.facade.Edit(f1, [](FakeNetworkController::Device &d) { d.serial = "NEW-SERIAL"; });
    f.network->DeleteConnectInfoListLostCntOver();
    for (int cycle = 0; cycle < missed; ++cycle) {
        QVERIFY(!drain({&r2}));
        f.network->DeleteConnectInfoListLostCntOver();
    }
    if (interfaceChange)
        f.network->NotifyNetworkIFChange();
    if (change == QLatin1String("name"))
        qstrcpy(r1.systemName, "stage-left");
    else if (change == QLatin1String("ports"))
        r1.portCount = 8;
    else if (change == QLatin1String("stack"))
        qstrcpy(r1.stackModelName[1], kTenPorts);
    else if (change == QLatin1String("port"))
        memcpy(r1.portMacs[4], t.constData(), 6);

    QVERIFY2(drain({&r1, &r2}), "the switch's reply after it came back did not make its details due");
    QTRY_COMPARE_WITH_TIMEOUT(serialOf(f1), QStringLiteral("NEW-SERIAL"), 20000);
    // Read once: the next search with the same replies asks nothing again.
    f.network->DeleteConnectInfoListLostCntOver();
    QVERIFY(!drain({&r1, &r2}));
}

void TestNetworkTopology::switchesBackAfterABreakAreReadAgainAFewAtOnce_data()
{
    // A network of `switches` (each of eight ports: one up to its parent, seven down to
    // its children), of which every `every`-th misses one search and then answers again.
    // Each switch takes `answer` times FoundReadSpacing to answer the first request of a
    // read: quick, the spacing sets the pace; slow, the bound on reads at once does.
    QTest::addColumn<int>("switches");
    QTest::addColumn<int>("every");
    QTest::addColumn<int>("answer");
    QTest::newRow("all of two thousand back, quick answers") << 2000 << 1 << 0;
    QTest::newRow("all of two thousand back, slow answers") << 2000 << 1 << 8;
    QTest::newRow("one in ten of two thousand back") << 2000 << 10 << 2;
    QTest::newRow("one of two thousand back") << 2000 << 2000 << 0;
}

void TestNetworkTopology::switchesBackAfterABreakAreReadAgainAFewAtOnce()
{
    // Switches back after a break are read again, each once, and only they: the others
    // keep their own schedule. However many come back at once, a few are read side by
    // side (a switch slow to answer does not hold the next back), never more than
    // kFoundReadsAtOnce, and each read begins no sooner than FoundReadSpacing after the
    // one before, so a burst reaches the link and the model as a stream. The same
    // holds for the switches found at first.
    QFETCH(int, switches);
    QFETCH(int, every);
    QFETCH(int, answer);
    Fixture f;
    f.host.lossCount = 3;
    auto macOf = [](int i) {
        QByteArray mac = QByteArray::fromHex("02b000000000");
        mac[4] = static_cast<char>((i >> 8) & 0xFF);
        mac[5] = static_cast<char>(i & 0xFF);
        return mac;
    };
    QVector<StSearchReply> replies;
    QSet<QByteArray> all, back;
    for (int i = 0; i < switches; ++i) {
        StPorts ports;
        if (i > 0)
            ports.insert(1, macOf((i - 1) / 7));
        for (int child = 7 * i + 1; child <= 7 * i + 7 && child < switches; ++child)
            ports.insert(2 + child - (7 * i + 1), macOf(child));
        replies.append(Reply(macOf(i), ports));
        f.facade.SetDevice(macOf(i), FakeNetworkController::Device());
        all.insert(macOf(i));
        if (i % every == every - 1)
            back.insert(macOf(i));
    }
    auto drain = [&](bool withReturning) {
        CNetworkManager::StReplyDrain d;
        for (StSearchReply &reply : replies) {
            if (withReturning || !back.contains(QByteArray(reinterpret_cast<const char *>(reply.mac), 6)))
                f.network->MergeSearchReply(&reply, &d);
        }
        f.network->CompareMergedReplies(&d);
    };
    const qint64 spacing = qint64(QvzTiming::Ms(QvzTiming::FoundReadSpacing)) * 1000000;
    // A read of a switch's common facts begins with its system name and ends with its
    // link aggregation; the times reads began since the burst, and how many ran at once.
    struct StReads {
        QMutex lock;
        QElapsedTimer clock;
        qint64 burst = 0;
        QVector<qint64> begun;
        int ended = 0;
        int running = 0;
        int most = 0;
    };
    auto reads = std::make_shared<StReads>();
    reads->clock.start();
    const unsigned long answerUs = static_cast<unsigned long>(answer * spacing / 1000);
    f.facade.SetOnCall([reads, answerUs](const QString &call) {
        const bool begins = call == QLatin1String("GetSystemName");
        if (!begins && call != QLatin1String("GetLingAggregationType"))
            return;
        {
            QMutexLocker lock(&reads->lock);
            if (begins)
                reads->begun.append(reads->clock.nsecsElapsed() - reads->burst);
            else
                ++reads->ended;
            reads->running += begins ? 1 : -1;
            reads->most = qMax(reads->most, reads->running);
        }
        if (begins && answerUs > 0)
            QThread::usleep(answerUs);
    });
    auto burst = [&] {
        QMutexLocker lock(&reads->lock);
        reads->burst = reads->clock.nsecsElapsed();
        reads->begun.clear();
        reads->ended = 0;
        reads->most = reads->running;
    };
    auto readEach = [&](const QSet<QByteArray> &wanted) {
        const QList<QByteArray> read = f.facade.macsOf(QStringLiteral("GetLingAggregationType"));
        return QSet<QByteArray>(read.cbegin(), read.cend()).contains(wanted);
    };
    // Empty when `count` reads ran, each once, at most kFoundReadsAtOnce at a time, the
    // n-th begun no sooner than n spacings after the burst (a start that follows the one
    // before sooner would bring one such read ahead of its time); and when reads slow to
    // answer ran side by side.
    auto streamFault = [&](int count) {
        QMutexLocker lock(&reads->lock);
        if (reads->begun.size() != count || reads->ended != count)
            return QStringLiteral("%1 reads began and %2 ended, not %3").arg(reads->begun.size()).arg(reads->ended).arg(count);
        if (reads->most > CModelCmnInfoUpdateThread::kFoundReadsAtOnce)
            return QStringLiteral("%1 reads ran at once, more than %2").arg(reads->most).arg(CModelCmnInfoUpdateThread::kFoundReadsAtOnce);
        for (int i = 0; i < count; ++i) {
            if (reads->begun.at(i) < i * spacing)
                return QStringLiteral("read %1 of %2 began %3 us after the burst, sooner than %4 us")
                    .arg(i + 1)
                    .arg(count)
                    .arg(reads->begun.at(i) / 1000)
                    .arg(i * spacing / 1000);
        }
        if (answer >= 2 && count >= 100 && reads->most < 2)
            return QStringLiteral("%1 reads of switches slow to answer ran one at a time").arg(count);
        return QString();
    };

    // Found at first: every switch is read. The bounds show a hang only.
    burst();
    drain(true);
    QTRY_VERIFY_WITH_TIMEOUT(readEach(all), 240000);
    const QString firstFault = streamFault(switches);
    f.network->DeleteConnectInfoListLostCntOver();
    drain(true);

    // The break: silent for one search, not lost.
    f.network->DeleteConnectInfoListLostCntOver();
    drain(false);
    f.network->DeleteConnectInfoListLostCntOver();
    f.facade.clearCalls();
    burst();
    drain(true);
    QTRY_VERIFY_WITH_TIMEOUT(readEach(back), 240000);
    // Nothing else follows: wait as long as a few of those reads took, then count.
    QTest::qWait(int((50 + answer) * spacing / 1000000) + 100);
    const QList<QByteArray> read = f.facade.macsOf(QStringLiteral("GetLingAggregationType"));
    const int others = static_cast<int>(std::count_if(read.cbegin(), read.cend(),
                                                      [&back](const QByteArray &mac) { return !back.contains(mac); }));
    QVERIFY2(others == 0, qPrintable(QStringLiteral("%1 reads after the break, %2 of them of switches that never left")
                                         .arg(read.size())
                                         .arg(others)));
    QCOMPARE(read.size(), back.size());
    const QString backFault = streamFault(back.size());
    QVERIFY2(backFault.isEmpty(), qPrintable(QStringLiteral("back after the break: ") + backFault));
    QVERIFY2(firstFault.isEmpty(), qPrintable(QStringLiteral("found at first: ") + firstFault));
}

void TestNetworkTopology::indexesAgreeWithTheirListAfterAChange_data()
{
    // Which look-up is made (so its map is built) before the list changes; after the
    // change and Invalidate(), every look-up answers as a walk of the list does.
    QTest::addColumn<QString>("before");
    QTest::newRow("MACs at a port") << QStringLiteral("at");
    QTest::newRow("positions of a parent") << QStringLiteral("parent");
    QTest::newRow("positions of a MAC") << QStringLiteral("mac");
    QTest::newRow("every map") << QStringLiteral("all");
}

void TestNetworkTopology::indexesAgreeWithTheirListAfterAChange()
{
    QFETCH(QString, before);
    const QByteArray x = M("IX"), s = M("IS"), ap = M("IAP"), d = M("ID");
    QList<CConnectInfo> links{CConnectInfo(x, 1, s), CConnectInfo(s, 1, x), CConnectInfo(s, 2, ap),
                              CConnectInfo(ap, 1, s), CConnectInfo(ap, 2, d), CConnectInfo(ap, 3, x)};
    CPlaceIndex<CConnectInfo> index;
    QList<CSlaveConnectInfo> agents{CSlaveConnectInfo(x, 0, true), CSlaveConnectInfo(s, 0, true),
                                    CSlaveConnectInfo(ap, 0, true)};
    CAgentIndex agentIndex;
    const QList<QByteArray> keys{x, s, ap, d};
    auto build = [&] {
        for (const QByteArray &key : keys) {
            if (before == "at" || before == "all")
                index.At(links, key, 1);
            if (before == "parent" || before == "all")
                index.PositionsOf(links, key);
            if (before == "mac" || before == "all")
                index.PositionsOfMac(links, key);
            agentIndex.Find(agents, key);
        }
    };
    auto walked = [&](auto keyOf, const QByteArray &key) {
        QVector<int> positions;
        for (int i = 0; i < links.size(); ++i) {
            if ((links.at(i).*keyOf)() == key)
                positions.append(i);
        }
        return positions;
    };
    auto check = [&](const char *when) {
        for (const QByteArray &key : keys) {
            const QVector<int> *parent = index.PositionsOf(links, key);
            const QVector<int> *mac = index.PositionsOfMac(links, key);
            QVERIFY2((parent ? *parent : QVector<int>()) == walked(&CConnectInfo::GetParentMacAddr, key),
                     qPrintable(QStringLiteral("%1: positions of parent %2").arg(when, N(key))));
            QVERIFY2((mac ? *mac : QVector<int>()) == walked(&CConnectInfo::GetMacAddr, key),
                     qPrintable(QStringLiteral("%1: positions of MAC %2").arg(when, N(key))));
            for (quint32 port = 1; port <= 3; ++port) {
                QVector<QByteArray> there;
                for (const CConnectInfo &link : qAsConst(links)) {
                    if (link.GetParentMacAddr() == key && link.GetPortNum() == port)
                        there.append(link.GetMacAddr());
                }
                const QVector<QByteArray> *at = index.At(links, key, port);
                QVERIFY2((at ? *at : QVector<QByteArray>()) == there,
                         qPrintable(QStringLiteral("%1: MACs at %2.%3").arg(when, N(key)).arg(port)));
            }
            int first = -1;
            for (int i = 0; i < agents.size() && first < 0; ++i)
                first = agents.at(i).GetParentMacAddr() == key ? i : -1;
            QVERIFY2(agentIndex.Find(agents, key) == first, qPrintable(QStringLiteral("%1: agent %2").arg(when, N(key))));
        }
    };

    // X is lost: its links, and those to it, go (as the lost detection removes them).
    build();
    for (auto it = links.begin(); it != links.end();)
        it = it->GetParentMacAddr() == x || it->GetMacAddr() == x ? links.erase(it) : it + 1;
    index.Invalidate();
    agents.removeFirst();
    agentIndex.Invalidate();
    check("after a loss");
    if (QTest::currentTestFailed())
        return;

    // Appended after a rebuild, then replaced whole.
    build();
    links.append(CConnectInfo(s, 3, d));
    index.Added(links.last());
    agents.append(CSlaveConnectInfo(d, 0, true));
    agentIndex.Added(agents.last(), agents.size() - 1);
    check("after an append");
    if (QTest::currentTestFailed())
        return;
    build();
    links = {CConnectInfo(ap, 1, s), CConnectInfo(s, 2, ap)};
    index.Invalidate();
    agents = {CSlaveConnectInfo(ap, 0, true)};
    agentIndex.Invalidate();
    check("after a replacement");
}

void TestNetworkTopology::accessPointKeepsItsUplinkAfterAnotherSwitchIsLost()
{
    // An access point's pass takes its switch's links through the link index: from it
    // (by parent) and to it (by MAC). After another switch is lost, the list is
    // shorter and both must be read from it anew, or the uplink is not found.
    Fixture f;
    f.host.lossCount = 1;
    const QByteArray x = M("LX"), s = M("LS"), ap = M("LAP"), d1 = M("LD1"), d2 = M("LD2");
    StSearchReply rx = Reply(x, {{1, s}}, 10, kTenPorts);
    StSearchReply rs = Reply(s, {{1, x}, {2, ap}}, 10, kTenPorts);
    StSearchReply rap = Reply(ap, {{1, s}, {2, d1}, {3, d2}}, 10, kTenPorts);
    for (StSearchReply *reply : {&rx, &rs, &rap})
        f.network->UpdateNetworkInfo(reply);
    auto texts = [](const QList<CConnectInfo> &links) {
        QStringList out;
        for (const CConnectInfo &link : links)
            out.append(QStringLiteral("%1.%2 %3").arg(N(link.GetParentMacAddr())).arg(link.GetPortNum()).arg(N(link.GetMacAddr())));
        return out;
    };
    auto walked = [&] {
        QList<CConnectInfo> all;
        f.network->GetConnectInfoList(all);
        QList<CConnectInfo> mine;
        for (const CConnectInfo &link : qAsConst(all)) {
            if (link.GetParentMacAddr() == ap || link.GetMacAddr() == ap)
                mine.append(link);
        }
        return texts(mine);
    };
    QCOMPARE(texts(f.network->LinksOfSwitch(ap)), walked());
    QVERIFY(texts(f.network->LinksOfSwitch(ap)).contains(QStringLiteral("LS.2 LAP")));

    // X falls silent and is lost; S and the access point still answer.
    f.network->DeleteConnectInfoListLostCntOver();
    f.network->UpdateNetworkInfo(&rap);
    StSearchReply rsAlone = Reply(s, {{2, ap}}, 10, kTenPorts);
    f.network->UpdateNetworkInfo(&rsAlone);
    f.network->DeleteConnectInfoListLostCntOver();
    QList<CSlaveConnectInfo> agents;
    f.network->GetSlaveConnectInfoList(agents);
    QCOMPARE(agents.size(), 2);
    QCOMPARE(texts(f.network->LinksOfSwitch(ap)), walked());
    QVERIFY(texts(f.network->LinksOfSwitch(ap)).contains(QStringLiteral("LS.2 LAP")));
}

void TestNetworkTopology::lostSwitchTakesItsFaultCautions_data()
{
    // Faults that only the switch can say have ended, on a switch that then leaves
    // the network while they last.
    QTest::addColumn<quint32>("number");
    QTest::addColumn<quint32>("port");
    QTest::addColumn<QString>("request");   // what the re-check asks the switch
    QTest::addColumn<quint32>("endNumber"); // the history line of the end

    QTest::newRow("fan stopped") << quint32(ENetworkEventNum::FanTrap) << 0u << QStringLiteral("GetFanStatus")
                                 << quint32(ENetworkEventNum::FanTrap);
    QTest::newRow("PoE over-current") << quint32(ENetworkEventNum::PoeTrapOverCurrent) << 3u
                                      << QStringLiteral("GetPoeStatus:3")
                                      << quint32(ENetworkEventNum::PoeTrapOverCurrent);
    QTest::newRow("route backup blocking") << quint32(ENetworkEventNum::BkupTrapBlocking) << 5u
                                           << QStringLiteral("GetBackupPortStatus:5")
                                           << quint32(ENetworkEventNum::BkupTrapActive);
}

void TestNetworkTopology::lostSwitchTakesItsFaultCautions()
{
    QFETCH(quint32, number);
    QFETCH(quint32, port);
    QFETCH(QString, request);
    QFETCH(quint32, endNumber);

    Fixture f;
    f.host.lossCount = 2;
    // S2 reports the condition as lasting for as long as it answers.
    FakeNetworkController::Device lasting;
    lasting.fanStatus = 1;
    lasting.poeStatus = {{3, 0}};
    lasting.backupState = {{5, 2}};
    f.facade.SetDevice(M("S2"), lasting);
    StSearchReply s1 = Reply(M("S1"), {{1, M("S2")}}, 10, kTenPorts);
    // A PoE condition names the device the tree shows on its port.
    StSearchReply s2 = Reply(M("S2"), {{2, M("S1")}, {3, M("P3")}}, 10, kTenPorts);
    f.network->UpdateNetworkInfo(&s1);
    f.network->UpdateNetworkInfo(&s2);
    f.network->DeleteConnectInfoListLostCntOver(); // both answered in this cycle
    StEventData event;
    memset(&event, 0, sizeof event);
    f.network->UpdateEventInfo(M("S2"), number, port, 11, event, QByteArray());
    QCOMPARE(f.Cautions().size(), 1);
    // The re-check runs on this thread; the registry's own threads read a new switch
    // too (its fan among others), whenever a busy machine lets them.
    const Qt::HANDLE self = QThread::currentThreadId();
    auto asked = [&f, &request, self]() { return f.facade.macsOf(request, self).count(M("S2")); };

    // One cycle without S2's reply: still an agent, still asked, the caution stays.
    f.network->UpdateNetworkInfo(&s1);
    f.network->DeleteConnectInfoListLostCntOver();
    f.network->UpdateEventInfo();
    QCOMPARE(asked(), 1);
    QCOMPARE(f.Cautions().size(), 1);
    const int eventsBefore = f.Events().size();

    // The second: S2 is lost, and its caution ends with it as an unanswered request ends it.
    f.network->UpdateNetworkInfo(&s1);
    QVERIFY(f.network->DeleteConnectInfoListLostCntOver() & 2);
    QVERIFY(f.Cautions().isEmpty());
    const QList<CNetworkEventInfo> events = f.Events();
    QCOMPARE(events.size(), eventsBefore + 1);
    QCOMPARE(events.last().GetEventNum(), endNumber);
    QCOMPARE(N(events.last().GetParentMacAddr()), QStringLiteral("S2"));

    // Later cycles send the absent switch nothing.
    for (int cycle = 0; cycle < 3; ++cycle) {
        f.network->UpdateNetworkInfo(&s1);
        f.network->DeleteConnectInfoListLostCntOver();
        f.network->UpdateEventInfo();
    }
    QCOMPARE(asked(), 1);
    QVERIFY(f.Cautions().isEmpty());
}

void TestNetworkTopology::emptyNetworkRecomputesOnce()
{
    Fixture f;
    QCOMPARE(f.network->DeleteConnectInfoListLostCntOver() & 1, 1u);
    QCOMPARE(f.network->DeleteConnectInfoListLostCntOver() & 1, 0u);
    StSearchReply reply = Reply(M("S1"), {}, 10, kTenPorts);
    f.network->UpdateNetworkInfo(&reply);
    f.network->DeleteConnectInfoListLostCntOver();
    f.host.lossCount = 2;
    f.network->DeleteConnectInfoListLostCntOver();
    QCOMPARE(f.network->DeleteConnectInfoListLostCntOver() & 1, 1u); // lost: the list is empty again
    QCOMPARE(f.network->DeleteConnectInfoListLostCntOver() & 1, 1u); // the first empty cycle after agents
    QCOMPARE(f.network->DeleteConnectInfoListLostCntOver() & 1, 0u);
}

void TestNetworkTopology::searchSwitchInfoNamesTheFirstAgent()
{
    Fixture f;
    quint8 macs[2][6] = {};
    int count = 0;
    f.network->GetNetworkSearchSwitchInfo(macs, count);
    QCOMPARE(count, 1);
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(macs[0]), 6), QByteArray(6, '\0'));
    StSearchReply first = Reply(M("S1"), {}, 10, kTenPorts);
    StSearchReply second = Reply(M("S2"), {}, 10, kTenPorts);
    f.network->UpdateNetworkInfo(&first);
    f.network->UpdateNetworkInfo(&second);
    f.network->GetNetworkSearchSwitchInfo(macs, count);
    QCOMPARE(count, 2);
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(macs[0]), 6), M("S1"));
}

void TestNetworkTopology::readsCopyAndFilter()
{
    Fixture f;
    StSearchReply s1 = Reply(M("S1"), {{3, M("A")}, {1, M("B")}}, 10, kTenPorts);
    f.network->UpdateNetworkInfo(&s1);

    // No row of the computer's own interface: the caller's list stays as it was.
    QList<CCompareMatchInfo> rows{CCompareMatchInfo(M("X"), 1, M("T"), NETWORK_STATUS_OK)};
    f.network->GetNetworkTreeInfo(rows);
    QCOMPARE(RowTexts(rows), QStringList{"X.1 T 0 0"});
    f.host.SetOwnInterface(M("B"));
    f.network->GetNetworkTreeInfo(rows);
    QCOMPARE(rows.size(), 2);

    // Children of S1 appended, then the whole list sorted by parent and port.
    QList<CCompareMatchInfo> children{CCompareMatchInfo(M("X"), 1, M("T"), NETWORK_STATUS_OK)};
    f.network->GetConnectInfo(M("S1"), children);
    QCOMPARE(RowTexts(children), (QStringList{"S1.1 B 0 0", "S1.3 A 0 0", "X.1 T 0 0"}));
    QList<CCompareMatchInfo> none{CCompareMatchInfo(M("X"), 2, M("T"), NETWORK_STATUS_OK),
                                  CCompareMatchInfo(M("S1"), 2, M("T"), NETWORK_STATUS_OK)};
    f.network->GetConnectInfo(M("C"), none);
    QCOMPARE(RowTexts(none), (QStringList{"S1.2 T 0 0", "X.2 T 0 0"}));
}

// The reads of one device's rows answer from indexes kept beside the lists: after
// each kind of change they give what filtering the whole lists gives.
void TestNetworkTopology::perDeviceReadsFollowTheModel_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QStringList>("s1Rows");
    QTest::newRow("a reply adds a device") << "adds" << QStringList{"S1.1 S2 0 0", "S1.5 A 0 0", "S1.7 C 0 0"};
    QTest::newRow("a reply drops a device") << "drops" << QStringList{"S1.1 S2 0 0"};
    QTest::newRow("a switch is lost") << "lost" << QStringList{"S1.5 A 0 0"};
    QTest::newRow("the interface changes") << "interface" << QStringList{};
}

void TestNetworkTopology::perDeviceReadsFollowTheModel()
{
    QFETCH(QString, change);
    QFETCH(QStringList, s1Rows);
    Fixture f;
    f.host.lossCount = 1;
    f.Switch(M("S2"));
    StSearchReply s1 = Reply(M("S1"), {{1, M("S2")}, {5, M("A")}}, 10, kTenPorts);
    StSearchReply s2 = Reply(M("S2"), {{2, M("S1")}, {3, M("B")}}, 10, kTenPorts);
    f.network->UpdateNetworkInfo(&s1);
    f.network->UpdateNetworkInfo(&s2);
    f.network->DeleteConnectInfoListLostCntOver(); // both answered in this cycle

    const auto rowsOf = [&](const QByteArray &parent) {
        QList<CCompareMatchInfo> rows;
        f.network->GetConnectInfo(parent, rows);
        return RowTexts(rows);
    };
    const auto linksOf = [&](const QByteArray &parent) {
        QList<CConnectInfo> links;
        f.network->GetConnectInfo(parent, links);
        QStringList texts;
        for (const CConnectInfo &link : qAsConst(links))
            texts.append(QStringLiteral("%1.%2 %3").arg(N(link.GetParentMacAddr())).arg(link.GetPortNum()).arg(N(link.GetMacAddr())));
        return texts;
    };
    // What the whole lists hold for the parent (ports are unique under a parent).
    const auto expectedRows = [&](const QByteArray &parent) {
        QList<CCompareMatchInfo> all;
        f.network->GetCompareMatchInfoList(all);
        QList<CCompareMatchInfo> own;
        for (const CCompareMatchInfo &row : qAsConst(all)) {
            if (row.GetParentMacAddr() == parent)
                own.append(row);
        }
        std::sort(own.begin(), own.end(), [](const CCompareMatchInfo &a, const CCompareMatchInfo &b) {
            return a.GetPortNum() < b.GetPortNum();
        });
        return RowTexts(own);
    };
    const auto expectedLinks = [&](const QByteArray &parent) {
        QStringList texts;
        for (const QString &text : LinkTexts(*f.network)) {
            if (text.startsWith(N(parent) + QLatin1Char('.')))
                texts.append(text);
        }
        return texts;
    };
    // Read once before the change, so the indexes are built on the old lists.
    for (const QByteArray &parent : {M("S1"), M("S2")}) {
        QCOMPARE(rowsOf(parent), expectedRows(parent));
        QCOMPARE(linksOf(parent), expectedLinks(parent));
    }
    QCOMPARE(rowsOf(M("S1")), (QStringList{"S1.1 S2 0 0", "S1.5 A 0 0"}));

    if (change == QLatin1String("adds")) {
        StSearchReply more = Reply(M("S1"), {{1, M("S2")}, {5, M("A")}, {7, M("C")}}, 10, kTenPorts);
        QVERIFY(f.network->UpdateNetworkInfo(&more) & 1);
    } else if (change == QLatin1String("drops")) {
        StSearchReply fewer = Reply(M("S1"), {{1, M("S2")}}, 10, kTenPorts);
        QVERIFY(f.network->UpdateNetworkInfo(&fewer) & 1);
    } else if (change == QLatin1String("lost")) {
        f.network->UpdateNetworkInfo(&s1);
        QVERIFY(f.network->DeleteConnectInfoListLostCntOver() & 1); // S2 silent: lost
    } else {
        f.network->NotifyNetworkIFChange();
    }

    QCOMPARE(rowsOf(M("S1")), s1Rows);
    for (const QByteArray &parent : {M("S1"), M("S2")}) {
        QCOMPARE(rowsOf(parent), expectedRows(parent));
        QCOMPARE(linksOf(parent), expectedLinks(parent));
    }
}

void TestNetworkTopology::notificationBitsEmitInOrder_data()
{
    QTest::addColumn<unsigned>("flags");
    QTest::addColumn<bool>("dante");
    QTest::addColumn<QStringList>("emitted");
    QTest::newRow("nothing") << 0u << false << QStringList{};
    QTest::newRow("Dante found alone: network state") << 0u << true << QStringList{"NotifyNetworkStateUpdate"};
    QTest::newRow("all four, in bit order")
        << 0x0Fu << false
        << QStringList{"NotifyNetworkStateUpdate", "NotifyNotifyMessageDispRequest", "NotifyHistoryMessageDispRequest",
                       "NotifyDANTEInfoUpdate"};
    QTest::newRow("other bits ignored") << 0xF0u << false << QStringList{};
}

void TestNetworkTopology::notificationBitsEmitInOrder()
{
    QFETCH(unsigned, flags);
    QFETCH(bool, dante);
    QFETCH(QStringList, emitted);
    Fixture f;
    f.host.Clear();
    f.network->SetFindDanteFlg(dante);
    if (dante)
        QTest::ignoreMessage(QtDebugMsg, "** [Emit] NotifyNetworkStateUpdate(why Regist Dante.) *****");
    f.network->SendNetworkUpdateEventNotify(flags, QStringLiteral("why"));
    QCOMPARE(f.host.signalsSeen(), emitted);
    QVERIFY(!f.network->GetFindDanteFlg());
}

void TestNetworkTopology::interfaceChangeEmptiesTheModelButKeepsTheHistory()
{
    Fixture f(true);
    StSearchReply reply = Reply(M("S1"), {{1, M("A")}}, 10, kTenPorts);
    f.network->UpdateNetworkInfo(&reply);
    f.network->RegistNetworkCautionInfoListCmn(M("S1"), ENetworkEventNum::SfpRecvUnder, 1, 0, 0);
    f.network->RegistNetworkEventInfoListCmn(M("S1"), ENetworkEventNum::SfpRecvUnder, 1, 0, 0);
    QList<QByteArray> senders{M("X")};
    f.network->UpdateSearchRequestRcvNotification(&senders);
    const QString history = f.dir.filePath(QStringLiteral("history.csv"));
    QTRY_VERIFY(QFile::exists(history));
    const int events = f.Events().size();

    f.network->NotifyNetworkIFChange();
    QList<CSlaveConnectInfo> agents;
    f.network->GetSlaveConnectInfoList(agents);
    QVERIFY(agents.isEmpty());
    QVERIFY(LinkTexts(*f.network).isEmpty());
    QVERIFY(f.Tree().isEmpty());
    QVERIFY(f.Cautions().isEmpty());
    QVERIFY(f.network->SearchRequestSenders().isEmpty());
    QCOMPARE(f.Events().size(), events);
    QVERIFY(QFile::exists(history));
}

void TestNetworkTopology::endDeletesEveryThreadOnce()
{
    Fixture f(true);
    f.network->NotifyNetworkFuncStatus(true);
    {
        // The model ends only at the program's end, which may wait within its bound.
        const CQvzProgramEnd end;
        f.network->End();
    }
    QTRY_VERIFY(f.network->IsEndComplete());
    QVERIFY(f.network->IsEndComplete());
    QCOMPARE(f.network->StartReqNetworkMonitorThread(), -1);
    QCOMPARE(f.network->StopReqNetmngThreadController(), -1);
    QCOMPARE(f.network->StartIpAddrUpdateThread(M("S1")), -1);
}

void TestNetworkTopology::guiReadsAndTreeWritersRunTogether()
{
    Fixture f;
    ScriptSwitch(f.facade, M("S2"), {{4, {M("T")}}, {5, {M("X")}}});
    f.snapshot->SetSnapshotInfoList({CSnapConnectInfo(M("S1"), 1, M("S2")), CSnapConnectInfo(M("S2"), 4, M("X"))});
    std::atomic<bool> stop{false};
    std::atomic<int> turns{0};
    // The monitor's road: replies that keep changing port 5, and the cycle's close.
    auto monitor = std::async(std::launch::async, [&] {
        StSearchReply a = Reply(M("S1"), {{1, M("S2")}, {5, M("A")}}, 10, kTenPorts);
        StSearchReply b = Reply(M("S1"), {{1, M("S2")}, {5, M("B")}}, 10, kTenPorts);
        StSearchReply s2 = Reply(M("S2"), {{1, M("S1")}}, 10, kTenPorts);
        for (int i = 0; !stop; ++i) {
            f.network->UpdateNetworkInfo(i % 2 ? &a : &b);
            f.network->UpdateNetworkInfo(&s2);
            if (i % 5 == 0)
                f.network->DeleteConnectInfoListLostCntOver();
            ++turns;
        }
    });
    // A terminal refresh that holds the four lists while it merges and recomputes.
    auto terminals = std::async(std::launch::async, [&] {
        std::atomic<bool> never{false};
        while (!stop) {
            f.network->UpdateTermConnectInfo(&never, &never, M("S2"));
            ++turns;
        }
    });
    // The GUI thread: copies, the event store's tree reads, notifications, the snapshot.
    QElapsedTimer clock;
    clock.start();
    int guiTurns = 0;
    while (clock.elapsed() < 1500) {
        QList<CCompareMatchInfo> rows;
        f.network->GetCompareMatchInfoList(rows);
        f.network->EventContext()->GetTreeRows();
        QList<CNetworkCautionInfo> cautions;
        f.network->GetNetowrkCautionInfo(cautions);
        f.network->SendNetworkUpdateEventNotify(7, QStringLiteral("stress"));
        if (guiTurns % 10 == 0) {
            f.snapshot->ChangeModelComment(M("X"), QString::number(guiTurns));
            f.snapshot->NotifySnapshotFileDelete();
            f.snapshot->SetSnapshotInfoList({CSnapConnectInfo(M("S1"), 1, M("S2"))});
            f.network->UpdateNetworkInfo(nullptr);
        }
        ++guiTurns;
    }
    stop = true;
    QVERIFY2(monitor.wait_for(std::chrono::seconds(20)) == std::future_status::ready, "the monitor's road is stuck");
    QVERIFY2(terminals.wait_for(std::chrono::seconds(20)) == std::future_status::ready, "the terminal refresh is stuck");
    QVERIFY(turns > 10);
    QVERIFY(guiTurns > 10);
    // The links are those of the last replies.
    QList<CConnectInfo> links;
    f.network->GetConnectInfoList(links);
    QCOMPARE(links.size(), 3);
}

QTEST_GUILESS_MAIN(TestNetworkTopology)
#include "tst_network_topology.moc"
