// The terminals behind switch ports and access points: recognition counts over
// passes, ports that lead to switches, the serial number, a failed read that leaves
// the terminals alone, the thread per agent with its forcing and delays, and the tree
// recomputed for what changed, once for passes that finish together.

#include "NetworkFixture.h"
#include "common/QvzWorkerPool.h"

#include <QSemaphore>

#include <future>

using namespace NetworkTest;

namespace {

QStringList TermTexts(CNetworkManager &network)
{
    QList<CTermConnectInfo> terminals;
    network.GetTermConnectInfoList(terminals);
    QStringList texts;
    for (const CTermConnectInfo &t : terminals) {
        const QString port = t.GetPortNum() == 0xFFFFFFFFu ? QStringLiteral("w") : QString::number(t.GetPortNum());
        texts.append(QStringLiteral("%1.%2 %3 #%4").arg(N(t.GetParentMacAddr()), port, N(t.GetMacAddr())).arg(t.GetRecognitionCnt()));
    }
    return texts;
}

using LinkMap = QMap<int, QByteArray>;

} // namespace

Q_DECLARE_METATYPE(LinkMap)

class TestNetworkTerminals : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void recognitionCountGrowsAndAMoveIsANewTerminal();
    void portWithASwitchCarriesNoTerminals();
    void serialNumberIsStoredOnceGiven();
    void failedReadLeavesTheTerminalsAlone();
    void accessPointTerminalsAreItsWirelessClients();
    void passReadsItsOwnLinksApart();
    void newTerminalsRebuildTheTreeAndAreTold();
    void forceDuringTheDelayIsServedByThatPass();
    void forceDuringTheReadCutsThePassShort();
    void passDueWhileHeldWaitsParked_data();
    void passDueWhileHeldWaitsParked();
    void removingAPortDropsItsTerminalsAndTheirCautions();
    void learnedAddressRefreshUsesTheStoredPortStates();
    void threadListReadsRunBesideThreadStarts();
    void secondPassRecomputesTheTreeOnlyForAChange_data();
    void secondPassRecomputesTheTreeOnlyForAChange();
    void passesFinishingTogetherShareTheirRecomputes();
    void passesMergedWhileTheListsAreHeldAllShow();
    void eachPassFindsItsOwnTerminalsAfterOthersMoved();
    void treeIsAFreshComparisonWhateverChangedBetween();
    void portsWithALinkAreNotReadAfterTheLinksChange_data();
    void portsWithALinkAreNotReadAfterTheLinksChange();
    void keptReplyComesBackWhole_data();
    void keptReplyComesBackWhole();

private:
    int Pass(Fixture &f, const QByteArray &mac)
    {
        std::atomic<bool> stop{false};
        std::atomic<bool> force{false};
        return f.network->UpdateTermConnectInfo(&stop, &force, mac);
    }
};

void TestNetworkTerminals::initTestCase()
{
    QvzTiming::SetScalePercent(1);
    StartNetworkLog();
    for (const char *name : {"S1", "S2", "W", "T", "T2", "X", "Y", "A"})
        M(QString::fromLatin1(name));
}

void TestNetworkTerminals::recognitionCountGrowsAndAMoveIsANewTerminal()
{
    Fixture f;
    f.Switch(M("S1"));
    FakeNetworkController::Device device;
    device.portSpeed = {{3, 5}, {4, 5}};
    device.learned = {{3, {M("T")}}, {4, {M("T2")}}};
    f.facade.SetDevice(M("S1"), device);

    for (int pass = 0; pass < 3; ++pass)
        QCOMPARE(Pass(f, M("S1")), 0);
    QCOMPARE(TermTexts(*f.network), (QStringList{"S1.3 T #3", "S1.4 T2 #3"}));

    // T moves to port 5: new there, lost on 3; T2 goes on counting.
    f.facade.Edit(M("S1"), [](FakeNetworkController::Device &d) {
        d.portSpeed = {{4, 5}, {5, 5}};
        d.learned = {{4, {M("T2")}}, {5, {M("T")}}};
    });
    QCOMPARE(Pass(f, M("S1")), 0);
    QCOMPARE(TermTexts(*f.network), (QStringList{"S1.4 T2 #4", "S1.5 T #1"}));
    // Only the terminals first seen in the latest pass are handed out for addresses.
    QList<CTermConnectInfo> fresh;
    f.network->GetTermConnectInfo(M("S1"), fresh);
    QCOMPARE(fresh.size(), 1);
    QCOMPARE(fresh.first().GetMacAddr(), M("T"));
}

void TestNetworkTerminals::portWithASwitchCarriesNoTerminals()
{
    Fixture f;
    f.Switch(M("S1"));
    f.Switch(M("S2"));
    FakeNetworkController::Device device;
    device.portSpeed = {{5, 5}, {6, 5}};
    device.learned = {{5, {M("T"), M("S2")}}, {6, {M("X")}}};
    f.facade.SetDevice(M("S1"), device);
    QCOMPARE(Pass(f, M("S1")), 0);
    QCOMPARE(TermTexts(*f.network), QStringList{"S1.6 X #1"});
}

void TestNetworkTerminals::serialNumberIsStoredOnceGiven()
{
    Fixture f;
    f.Switch(M("S1"));
    FakeNetworkController::Device device;
    device.serial = "@";
    f.facade.SetDevice(M("S1"), device);
    Pass(f, M("S1"));
    Pass(f, M("S1"));
    QCOMPARE(f.facade.count(QStringLiteral("GetSerialNumber")), 2);
    CModelDetailInfo detail;
    f.registry->GetModelDetailInfo(M("S1"), detail);
    QVERIFY(detail.GetSerialNumber().isEmpty());

    f.facade.Edit(M("S1"), [](FakeNetworkController::Device &d) { d.serial = "SN0042"; });
    f.host.Clear();
    Pass(f, M("S1"));
    Pass(f, M("S1"));
    QCOMPARE(f.facade.count(QStringLiteral("GetSerialNumber")), 3);
    f.registry->GetModelDetailInfo(M("S1"), detail);
    QCOMPARE(detail.GetSerialNumber(), QStringLiteral("SN0042"));
    // A serial number learned is a change the windows are told of.
    QCOMPARE(f.host.count(QStringLiteral("NotifyNetworkStateUpdate")), 1);
}

void TestNetworkTerminals::failedReadLeavesTheTerminalsAlone()
{
    Fixture f;
    f.Switch(M("S1"));
    FakeNetworkController::Device device;
    device.portSpeed = {{2, 5}, {3, 5}};
    device.learned = {{2, {M("X")}}, {3, {M("T")}}};
    f.facade.SetDevice(M("S1"), device);
    Pass(f, M("S1"));
    QCOMPARE(TermTexts(*f.network), (QStringList{"S1.2 X #1", "S1.3 T #1"}));

    // The learned table of port 3 cannot be read: nothing is merged, nothing lost.
    f.facade.Fail(QStringLiteral("GetMacAddrConnectPort"), 0x50000002, 3);
    QCOMPARE(Pass(f, M("S1")), -1);
    QCOMPARE(TermTexts(*f.network), (QStringList{"S1.2 X #1", "S1.3 T #1"}));
    f.facade.ClearFailures();
    QCOMPARE(Pass(f, M("S1")), 0);
    QCOMPARE(TermTexts(*f.network), (QStringList{"S1.2 X #2", "S1.3 T #2"}));
}

void TestNetworkTerminals::accessPointTerminalsAreItsWirelessClients()
{
    Fixture f;
    f.Switch(M("S1"));
    f.Switch(M("W"), "JQZ502", 1);
    StSearchReply reply = Reply(M("S1"), {{2, M("W")}}, 8);
    f.network->UpdateNetworkInfo(&reply);
    FakeNetworkController::Device device;
    device.portSpeed = {{2, 5}};
    device.learned = {{2, {M("W"), M("X"), M("Y")}}};
    f.facade.SetDevice(M("S1"), device);
    f.facade.SetDevice(M("W"), FakeNetworkController::Device());

    QCOMPARE(Pass(f, M("W")), 0);
    QCOMPARE(TermTexts(*f.network), (QStringList{"W.w X #1", "W.w Y #1"}));

    // A switch learned behind the access point as well: it gets no terminals.
    f.Switch(M("S2"));
    f.facade.Edit(M("S1"), [](FakeNetworkController::Device &d) { d.learned[2].append(M("S2")); });
    QCOMPARE(Pass(f, M("W")), 0);
    QVERIFY(TermTexts(*f.network).isEmpty());
}

// A pass reads the links on its switch's ports and the one to it, in the live list's
// order, from a copy of its own: a pass under way never holds the live list shared.
void TestNetworkTerminals::passReadsItsOwnLinksApart()
{
    Fixture f;
    f.Switch(M("S1"));
    f.Switch(M("S2"));
    f.Switch(M("W"), "JQZ502", 1);
    StSearchReply s1 = Reply(M("S1"), {{1, M("S2")}, {2, M("W")}}, 8);
    StSearchReply s2 = Reply(M("S2"), {{3, M("S3")}, {5, M("S1")}}, 8);
    f.network->UpdateNetworkInfo(&s1);
    f.network->UpdateNetworkInfo(&s2);
    const auto texts = [](const QList<CConnectInfo> &links) {
        QStringList out;
        for (const CConnectInfo &link : links)
            out << QStringLiteral("%1.%2 %3").arg(N(link.GetParentMacAddr())).arg(link.GetPortNum()).arg(N(link.GetMacAddr()));
        return out;
    };
    const auto sameAsTheWholeList = [&] {
        QList<CConnectInfo> all;
        f.network->GetConnectInfoList(all);
        QVERIFY(all.size() >= 3);
        for (const char *name : {"S1", "S2", "S3", "S4", "W", "Z"}) {
            const QByteArray mac = M(name);
            QList<CConnectInfo> expected;
            for (const CConnectInfo &link : qAsConst(all)) {
                if (link.GetParentMacAddr() == mac || link.GetMacAddr() == mac)
                    expected.append(link);
            }
            const QList<CConnectInfo> own = f.network->LinksOfSwitch(mac);
            QCOMPARE(texts(own), texts(expected));
        }
    };
    sameAsTheWholeList();
    // Links added after the look-ups, and links dropped from the list, are followed.
    f.Switch(M("S3"));
    StSearchReply s3 = Reply(M("S3"), {{1, M("S2")}, {4, M("S4")}}, 8);
    f.network->UpdateNetworkInfo(&s3);
    sameAsTheWholeList();
    f.network->DeleteConnectInfoListLostCntOver();
    sameAsTheWholeList();
    // The access point's pass still finds the port it hangs from.
    FakeNetworkController::Device device;
    device.portSpeed = {{2, 5}};
    device.learned = {{2, {M("W"), M("X")}}};
    f.facade.SetDevice(M("S1"), device);
    f.facade.SetDevice(M("W"), FakeNetworkController::Device());
    QCOMPARE(Pass(f, M("W")), 0);
    QCOMPARE(TermTexts(*f.network), QStringList{"W.w X #1"});
}

void TestNetworkTerminals::newTerminalsRebuildTheTreeAndAreTold()
{
    Fixture f;
    f.Switch(M("S1"));
    f.host.Select(M("S1"));
    FakeNetworkController::Device device;
    device.serial = "SN1";
    device.portSpeed = {{3, 5}};
    device.learned = {{3, {M("T")}}};
    f.facade.SetDevice(M("S1"), device);
    CModelDetailInfo detail;
    detail.SetSerialNumber(QStringLiteral("SN1"));
    f.registry->SetModelDetailInfo(M("S1"), detail);

    QTest::ignoreMessage(QtDebugMsg, "** [Emit] NotifyNetworkStateUpdate(Update Term Connect.) *****");
    Pass(f, M("S1"));
    QCOMPARE(RowTexts(f.Tree()), QStringList{"S1.3 T 0 0"});
    QCOMPARE(f.network->IpAddrUpdateThreadCount(), 1); // the selected switch's addresses
    CModelDataInfo record;
    f.registry->GetModelDataInfo(M("T"), record);
    QCOMPARE(record.GetMacAddr(), M("T"));

    // A switch with nothing but switches on its ports, and its serial number known,
    // tells nothing.
    f.Switch(M("S2"));
    FakeNetworkController::Device bare;
    bare.serial = "SN2";
    bare.portSpeed = {{1, 5}};
    bare.learned = {{1, {M("S1")}}};
    f.facade.SetDevice(M("S2"), bare);
    detail.SetSerialNumber(QStringLiteral("SN2"));
    f.registry->SetModelDetailInfo(M("S2"), detail);
    f.host.Clear();
    Pass(f, M("S2"));
    QCOMPARE(f.host.count(QStringLiteral("NotifyNetworkStateUpdate")), 0);
}

void TestNetworkTerminals::forceDuringTheDelayIsServedByThatPass()
{
    Fixture f;
    f.Switch(M("S1"));
    f.facade.SetDevice(M("S1"), FakeNetworkController::Device());
    StSearchReply reply = Reply(M("S1"), {}, 8);
    f.network->UpdateNetworkInfo(&reply); // the thread starts and makes its first pass
    QTRY_COMPARE(f.facade.count(QStringLiteral("GetPortSpeed:1")), 1);

    f.network->NotifyTermConnectInfoForceUpdateRequest(M("S1"), 300);
    f.network->NotifyTermConnectInfoForceUpdateRequest(M("S1"), 300);
    QTRY_COMPARE(f.facade.count(QStringLiteral("GetPortSpeed:1")), 2);
    // Once the pool holds no pass at all, the worker has ended: a third pass would
    // have been queued before that (to follow the second, at the latest) and would
    // have run by then.
    QTRY_COMPARE(CQvzWorkerPool::Shared().BusyCount(), 0);
    QCOMPARE(f.facade.count(QStringLiteral("GetPortSpeed:1")), 2);
}

void TestNetworkTerminals::forceDuringTheReadCutsThePassShort()
{
    Fixture f;
    f.Switch(M("S1"));
    FakeNetworkController::Device device;
    device.portSpeed = {{6, 5}};
    device.learned = {{6, {M("T")}}};
    f.facade.SetDevice(M("S1"), device);
    // The first time port 4 is read, a link trap arrives.
    std::atomic<bool> once{true};
    CNetworkManager *network = f.network.get();
    f.facade.SetOnCall([&once, network](const QString &call) {
        if (call == QLatin1String("GetPortSpeed:4") && once.exchange(false))
            network->NotifyTermConnectInfoForceUpdateRequest(M("S1"), 0);
    });
    StSearchReply reply = Reply(M("S1"), {}, 8);
    f.network->UpdateNetworkInfo(&reply);
    // The cut pass wrote nothing; the one that followed found T once.
    QTRY_COMPARE(TermTexts(*f.network), QStringList{"S1.6 T #1"});
    QCOMPARE(f.facade.count(QStringLiteral("GetPortSpeed:1")), 2);
    f.facade.SetOnCall(nullptr);
}

// A pass that comes due while a batch operation holds the monitoring is parked in
// the pool: it is not looked at again while the hold lasts (the pool reads the hold
// once, when it parks it; a slow machine only reads less within the wait), and it runs
// once the hold ends. A force asked meanwhile is served by it, not lost and not
// doubled; a stop drops it.
void TestNetworkTerminals::passDueWhileHeldWaitsParked_data()
{
    QTest::addColumn<bool>("force");
    QTest::addColumn<bool>("stop");
    QTest::newRow("runs at the hold's end") << false << false;
    QTest::newRow("forced while held: served by it") << true << false;
    QTest::newRow("stopped while held: dropped") << false << true;
}

void TestNetworkTerminals::passDueWhileHeldWaitsParked()
{
    QFETCH(bool, force);
    QFETCH(bool, stop);
    Fixture f;
    f.Switch(M("S1"));
    f.facade.SetDevice(M("S1"), FakeNetworkController::Device());
    CQvzWorkerPool &pool = CQvzWorkerPool::Shared();
    QTRY_COMPARE(pool.BusyCount(), 0);
    f.host.SetIdle(true);
    StSearchReply reply = Reply(M("S1"), {}, 8);
    f.network->UpdateNetworkInfo(&reply);
    QTRY_COMPARE(pool.HeldCount(), 1);
    if (force)
        f.network->NotifyTermConnectInfoForceUpdateRequest(M("S1"), 0);
    if (stop)
        f.network->StopRequestTermConnectUpdateThread();
    // The pool's threads are plain QThreads.
    const int asked = f.host.IdleReadsOn("QThread");
    QTest::qWait(100 * QvzTiming::Ms(QvzTiming::WorkerTick));
    QCOMPARE(f.host.IdleReadsOn("QThread"), asked);
    QCOMPARE(pool.HeldCount(), stop ? 0 : 1);
    QCOMPARE(f.facade.count(QStringLiteral("GetPortSpeed:1")), 0);

    f.host.SetIdle(false);
    const int passes = stop ? 0 : 1;
    QTRY_COMPARE(f.facade.count(QStringLiteral("GetPortSpeed:1")), passes);
    QTRY_COMPARE(pool.BusyCount(), 0);
    QCOMPARE(f.facade.count(QStringLiteral("GetPortSpeed:1")), passes);
}

void TestNetworkTerminals::removingAPortDropsItsTerminalsAndTheirCautions()
{
    Fixture f;
    f.network->RegistNetworkCautionInfoListCmn(M("T"), ENetworkEventNum::DanteSafemode, 0, 0, 0);
    f.network->RegistNetworkCautionInfoListCmn(M("X"), ENetworkEventNum::DanteSafemode, 0, 0, 0);
    QList<CTermConnectInfo> terminals{CTermConnectInfo(M("S1"), 3, M("T"), 1), CTermConnectInfo(M("S1"), 4, M("X"), 1),
                                      CTermConnectInfo(M("S2"), 3, M("Y"), 1)};
    QCOMPARE(f.network->DeleteTermConnectInfo(&terminals, M("S1"), 3), 2u);
    QCOMPARE(terminals.size(), 2);
    QCOMPARE(f.Cautions().size(), 1);
    QCOMPARE(f.Cautions().first().GetParentMacAddr(), M("X"));
    QCOMPARE(f.network->DeleteTermConnectInfo(&terminals, M("S1"), 9), 0u);
}

void TestNetworkTerminals::learnedAddressRefreshUsesTheStoredPortStates()
{
    Fixture f;
    f.Switch(M("S1"));
    FakeNetworkController::Device device;
    device.learned = {{3, {M("T")}}};
    f.facade.SetDevice(M("S1"), device);
    f.registry->SetModelPortInfo(M("S1"), 3, 5, 0, 0, 0, 0, 0.0, 0, SET_PORT_INFO_PORT_THREAD);
    std::atomic<bool> stop{false};
    std::atomic<bool> force{false};
    QCOMPARE(f.network->UpdateTermConnectInfo_UpdateMacAddr(&stop, &force, M("S1")), 0);
    // No speed is asked: the stored state of port 3 opens its learned table.
    QCOMPARE(f.facade.count(QStringLiteral("GetPortSpeed:3")), 0);
    QCOMPARE(f.facade.count(QStringLiteral("GetMacAddrConnectPort:3")), 1);
    // Its result is not merged into the model.
    QList<CTermConnectInfo> terminals;
    f.network->GetTermConnectInfoList(terminals);
    QVERIFY(terminals.isEmpty());
    // A raised flag cuts the loop short.
    QList<CConnectInfo> links;
    stop = true;
    QCOMPARE(f.network->UpdateTermConnectInfoSW_UpdateMacAddr(&stop, &force, M("S1"), &links, &terminals), -1);
}

void TestNetworkTerminals::threadListReadsRunBesideThreadStarts()
{
    Fixture f;
    QList<QByteArray> agents;
    for (int i = 0; i < 64; ++i)
        agents.append(M(QStringLiteral("L%1").arg(i)));
    // Traps force refreshes and shutdown stops the threads from other threads than the
    // topology update, which starts a thread for every new agent: the list grows (and
    // moves in memory) under the readers.
    std::atomic<bool> done{false};
    auto reader = std::async(std::launch::async, [&] {
        for (int i = 0; !done; ++i) {
            f.network->NotifyTermConnectInfoForceUpdateRequest(agents.at(i % agents.size()), 0);
            if (i % 8 == 0)
                f.network->StopRequestTermConnectUpdateThread();
        }
    });
    for (const QByteArray &agent : qAsConst(agents)) {
        StSearchReply reply = Reply(agent, {}, 8);
        f.network->UpdateNetworkInfo(&reply);
    }
    done = true;
    reader.wait();
    QCOMPARE(f.network->TermConnectUpdateThreadCount(), agents.size());
}

namespace {

// The comparisons with the snapshot made since the log was cleared: each writes its
// last step's line once.
int Comparisons()
{
    int count = 0;
    for (const QString &line : NetworkLogLines()) {
        if (line.startsWith(QLatin1String("[8] Cnct:")))
            ++count;
    }
    return count;
}

using PortSpeeds = QMap<int, int>;
using LearnedMacs = QMap<int, QList<QByteArray>>;

const QString kTermTold = QStringLiteral("** [Emit] NotifyNetworkStateUpdate(Update Term Connect.) *****");

} // namespace

void TestNetworkTerminals::secondPassRecomputesTheTreeOnlyForAChange_data()
{
    QTest::addColumn<PortSpeeds>("speeds");
    QTest::addColumn<LearnedMacs>("learned");
    QTest::addColumn<bool>("serialGiven");
    QTest::addColumn<QStringList>("terminals");
    QTest::addColumn<int>("recomputes");

    const PortSpeeds up{{3, 5}, {4, 5}};
    const LearnedMacs first{{3, {M("T"), M("X")}}, {4, {M("T2")}}};
    QTest::newRow("all seen again") << up << first << false
                                    << QStringList{"S1.3 T #2", "S1.3 X #2", "S1.4 T2 #2"} << 0;
    QTest::newRow("one new") << up << LearnedMacs{{3, {M("T"), M("X")}}, {4, {M("T2"), M("Y")}}}
                             << false
                             << QStringList{"S1.3 T #2", "S1.3 X #2", "S1.4 T2 #2", "S1.4 Y #1"} << 1;
    QTest::newRow("one lost") << up << LearnedMacs{{3, {M("T")}}, {4, {M("T2")}}} << false
                              << QStringList{"S1.3 T #2", "S1.4 T2 #2"} << 1;
    QTest::newRow("one moved") << PortSpeeds{{3, 5}, {4, 5}, {5, 5}}
                               << LearnedMacs{{3, {M("T")}}, {4, {M("T2")}}, {5, {M("X")}}}
                               << false << QStringList{"S1.3 T #2", "S1.4 T2 #2", "S1.5 X #1"} << 1;
    QTest::newRow("read in another order") << up << LearnedMacs{{3, {M("X"), M("T")}}, {4, {M("T2")}}}
                                           << false
                                           << QStringList{"S1.3 X #2", "S1.3 T #2", "S1.4 T2 #2"} << 1;
    QTest::newRow("serial number learned") << up << first << true
                                           << QStringList{"S1.3 T #2", "S1.3 X #2", "S1.4 T2 #2"} << 1;
}

void TestNetworkTerminals::secondPassRecomputesTheTreeOnlyForAChange()
{
    QFETCH(PortSpeeds, speeds);
    QFETCH(LearnedMacs, learned);
    QFETCH(bool, serialGiven);
    QFETCH(QStringList, terminals);
    QFETCH(int, recomputes);

    Fixture f;
    f.Switch(M("S1"));
    // A snapshot makes every comparison write its steps.
    f.snapshot->SetSnapshotInfoList({CSnapConnectInfo(M("S1"), 3, M("T"))});
    FakeNetworkController::Device device;
    device.serial = "@"; // none yet
    device.portSpeed = {{3, 5}, {4, 5}};
    device.learned = {{3, {M("T"), M("X")}}, {4, {M("T2")}}};
    f.facade.SetDevice(M("S1"), device);
    QCOMPARE(Pass(f, M("S1")), 0);
    const QStringList rows = RowTexts(f.Tree());
    QCOMPARE(rows.size(), 3);

    f.facade.Edit(M("S1"), [&](FakeNetworkController::Device &d) {
        if (serialGiven)
            d.serial = "SN2";
        d.portSpeed = speeds;
        d.learned = learned;
    });
    ClearNetworkLog();
    f.host.Clear();
    QCOMPARE(Pass(f, M("S1")), 0);
    QCOMPARE(TermTexts(*f.network), terminals);
    QCOMPARE(Comparisons(), recomputes);
    QCOMPARE(Logged(kTermTold), recomputes);
    QCOMPARE(f.host.count(QStringLiteral("NotifyNetworkStateUpdate")), recomputes);
    if (recomputes == 0)
        QCOMPARE(RowTexts(f.Tree()), rows);
    else
        QCOMPARE(f.Tree().size(), terminals.size());
}

void TestNetworkTerminals::passesFinishingTogetherShareTheirRecomputes()
{
    constexpr int kSwitches = 50;
    constexpr int kTerminals = 5;
    Fixture f;
    QList<QByteArray> switches;
    for (int i = 0; i < kSwitches; ++i) {
        const QByteArray mac = M(QStringLiteral("B%1").arg(i));
        switches.append(mac);
        f.Switch(mac);
        FakeNetworkController::Device device;
        device.serial = "SN";
        for (int t = 0; t < kTerminals; ++t) {
            device.portSpeed.insert(t + 2, 5);
            device.learned.insert(t + 2, {M(QStringLiteral("B%1T%2").arg(i).arg(t))});
        }
        f.facade.SetDevice(mac, device);
    }
    f.snapshot->SetSnapshotInfoList({CSnapConnectInfo(switches.first(), 2, M("B0T0"))});

    // The first search: every switch answers and gets its terminal thread, held idle.
    f.host.SetIdle(true);
    for (const QByteArray &mac : qAsConst(switches)) {
        StSearchReply reply = Reply(mac, {}, 8);
        f.network->UpdateNetworkInfo(&reply);
    }
    // The first passes read their switches at the same time, as many as the worker
    // pool runs at once, as after the first search of a large network: each waits at
    // its first port until all of those are reading, then they merge one after the
    // other while the pool starts the rest.
    constexpr int kTogether = qMin(kSwitches, CQvzWorkerPool::kDefaultMaxRunning);
    QSemaphore reading;
    QSemaphore gate;
    std::atomic<int> held{0};
    f.facade.SetOnCall([&](const QString &call) {
        if (call == QLatin1String("GetPortSpeed:1") && held.fetch_add(1) < kTogether) {
            reading.release();
            gate.acquire();
        }
    });
    ClearNetworkLog();
    f.host.Clear();
    f.host.SetIdle(false);
    QVERIFY2(reading.tryAcquire(kTogether, 60000), qPrintable(QStringLiteral("the terminal passes did not start: %1 held, pool running %2 pending %3").arg(held.load()).arg(CQvzWorkerPool::Shared().RunningCount()).arg(CQvzWorkerPool::Shared().PendingCount())));
    gate.release(kTogether);

    QTRY_COMPARE_WITH_TIMEOUT(f.Tree().size(), kSwitches * kTerminals, 60000);
    f.network->StopRequestTermConnectUpdateThread();
    QTRY_VERIFY_WITH_TIMEOUT(f.network->IsFinishTermConnectUpdateThread(), 60000);
    f.facade.SetOnCall(nullptr);
    QList<CTermConnectInfo> terminals;
    f.network->GetTermConnectInfoList(terminals);
    QCOMPARE(terminals.size(), kSwitches * kTerminals);

    // One recompute served a batch of passes (eight of them in a network this size),
    // and each was told: a batch asks once, the passes merged before its recompute
    // runs do not ask again, and the last pass to end asks for what is left.
    const int comparisons = Comparisons();
    QVERIFY2(comparisons >= 1 && comparisons <= kSwitches / 8 + 1, qPrintable(QString::number(comparisons)));
    QCOMPARE(Logged(kTermTold), comparisons);
}

namespace {

// Set on the threads whose passes the fake holds at a read.
thread_local bool t_heldPass = false;

} // namespace

void TestNetworkTerminals::passesMergedWhileTheListsAreHeldAllShow()
{
    // Nine switches: eight passes make a batch, the ninth stays under way meanwhile.
    constexpr int kSwitches = 9;
    Fixture f;
    f.snapshot->SetSnapshotInfoList({CSnapConnectInfo(M("B0"), 2, M("B0T0"))});
    QStringList expected;
    for (int i = 0; i < kSwitches; ++i) {
        const QByteArray mac = M(QStringLiteral("B%1").arg(i));
        f.Switch(mac);
        FakeNetworkController::Device device;
        device.serial = "SN";
        for (int t = 0; t < 2; ++t) {
            device.portSpeed.insert(t + 2, 5);
            device.learned.insert(t + 2, {M(QStringLiteral("B%1T%2").arg(i).arg(t))});
            expected.append(QStringLiteral("B%1.%2 B%1T%3 #1").arg(i).arg(t + 2).arg(t));
        }
        f.facade.SetDevice(mac, device);
    }
    // The held passes wait at their last read until the test lets them go.
    QSemaphore reading;
    QSemaphore gate;
    f.facade.SetOnCall([&](const QString &call) {
        if (t_heldPass && call == QLatin1String("GetMacAddrConnectPort:8")) {
            reading.release();
            gate.acquire();
        }
    });
    auto heldPass = [&](const QByteArray &mac) {
        return std::async(std::launch::async, [&f, mac] {
            t_heldPass = true;
            std::atomic<bool> stop{false};
            std::atomic<bool> force{false};
            return f.network->UpdateTermConnectInfo(&stop, &force, mac);
        });
    };
    ClearNetworkLog();
    f.host.Clear();

    // B8 is under way; B0 to B6 merge, short of a batch, and wait for the tree.
    auto last = heldPass(M("B8"));
    QVERIFY(reading.tryAcquire(1, 60000));
    for (int i = 0; i < 7; ++i)
        QCOMPARE(Pass(f, M(QStringLiteral("B%1").arg(i))), 0);
    QCOMPARE(Comparisons(), 0);
    QVERIFY(f.Tree().isEmpty());

    // B7 completes the batch and B8 ends, both while the lists are held as a
    // recompute holds them: they merge one after the other once the lists are free.
    auto batch = heldPass(M("B7"));
    QVERIFY(reading.tryAcquire(1, 60000));
    const int looked = f.host.selectionReads.load();
    f.network->LockSlaveConnectInfoList(QString(), 0);
    f.network->LockConnectInfoList(QString(), 0);
    f.network->LockTermConnectInfoList(QString(), 0);
    f.network->LockCompareMatchInfoList(QString(), 0);
    gate.release(2);
    // Both have read their switches and go for the lists.
    QTRY_VERIFY_WITH_TIMEOUT(f.host.selectionReads.load() >= looked + 2, 60000);
    f.network->UnLockCompareMatchInfoList(QString(), 0);
    f.network->UnLockTermConnectInfoList(QString(), 0);
    f.network->UnLockConnectInfoList(QString(), 0);
    f.network->UnLockSlaveConnectInfoList(QString(), 0);
    QCOMPARE(batch.get(), 0);
    QCOMPARE(last.get(), 0);
    f.facade.SetOnCall(nullptr);

    // No pass was lost to the shared recompute: every terminal is a row.
    QStringList terminals = TermTexts(*f.network);
    terminals.sort();
    expected.sort();
    QCOMPARE(terminals, expected);
    QCOMPARE(f.Tree().size(), kSwitches * 2);
    const int comparisons = Comparisons();
    QVERIFY2(comparisons == 1 || comparisons == 2, qPrintable(QString::number(comparisons)));
    QCOMPARE(Logged(kTermTold), comparisons);
}

// The model's tree is compared into again and again, keeping what is already right;
// whatever changed between two passes (a terminal moved, a reader holding the tree, a
// place given twice, rows taken out, everything cleared), it is the tree a comparison
// into an empty one makes.
void TestNetworkTerminals::treeIsAFreshComparisonWhateverChangedBetween()
{
    Fixture f;
    f.Switch(M("S1"));
    f.Switch(M("S2"));
    f.host.SetIdle(true); // the test makes the passes
    auto fresh = [&f] {
        QList<CConnectInfo> links;
        QList<CTermConnectInfo> terminals;
        f.network->GetConnectInfoList(links);
        f.network->GetTermConnectInfoList(terminals);
        QList<CSnapConnectInfo> snapshot = f.snapshot->GetSnapConnectInfoList();
        QList<CCompareMatchInfo> tree;
        f.network->UpdateConnectMatchList(&links, &terminals, &snapshot, &tree);
        f.network->DeleteCompareMatchInfoListOverlap(&tree);
        return RowTexts(tree);
    };
    FakeNetworkController::Device device;
    device.portSpeed = {{3, 5}, {4, 5}, {6, 5}};
    device.learned = {{3, {M("T")}}, {4, {M("T2")}}, {6, {M("X")}}};
    f.facade.SetDevice(M("S1"), device);
    StSearchReply s1 = Reply(M("S1"), {{1, M("S2")}}, 8);
    f.network->UpdateNetworkInfo(&s1);
    f.snapshot->SetSnapshotInfoList({CSnapConnectInfo(M("S1"), 1, M("S2")), CSnapConnectInfo(M("S1"), 3, M("T")),
                                     CSnapConnectInfo(M("S1"), 4, M("T2")), CSnapConnectInfo(M("S1"), 6, M("X"))});
    QCOMPARE(Pass(f, M("S1")), 0);
    f.network->UpdateNetworkInfo(nullptr);
    QCOMPARE(RowTexts(f.Tree()), fresh());
    QCOMPARE(f.Tree().size(), 4);

    // T and T2 change places while a reader holds the tree.
    const QList<CCompareMatchInfo> held = f.Tree();
    const QStringList heldRows = RowTexts(held);
    f.facade.Edit(M("S1"), [](FakeNetworkController::Device &d) { d.learned = {{3, {M("T2")}}, {4, {M("T")}}, {6, {M("X")}}}; });
    QCOMPARE(Pass(f, M("S1")), 0);
    QCOMPARE(RowTexts(f.Tree()), fresh());
    QVERIFY(RowTexts(f.Tree()) != heldRows);
    QCOMPARE(RowTexts(held), heldRows);
    // And back: the rows of the first pass again.
    f.facade.Edit(M("S1"), [](FakeNetworkController::Device &d) { d.learned = {{3, {M("T")}}, {4, {M("T2")}}, {6, {M("X")}}}; });
    QCOMPARE(Pass(f, M("S1")), 0);
    QCOMPARE(RowTexts(f.Tree()), heldRows);
    // The same terminals seen again while a reader holds the terminal list: their
    // counts rise in records of the model's own, and the reader's go with its copy.
    {
        QList<CTermConnectInfo> reader;
        f.network->GetTermConnectInfoList(reader);
        QCOMPARE(Pass(f, M("S1")), 0);
    }
    f.network->UpdateNetworkInfo(nullptr);
    QCOMPARE(RowTexts(f.Tree()), heldRows);
    // A terminal gone: the tree loses its row though nothing else changed.
    f.facade.Edit(M("S1"), [](FakeNetworkController::Device &d) { d.learned = {{3, {M("T")}}, {4, {M("T2")}}}; });
    QCOMPARE(Pass(f, M("S1")), 0);
    f.network->UpdateNetworkInfo(nullptr);
    QCOMPARE(RowTexts(f.Tree()), fresh());
    f.facade.Edit(M("S1"), [](FakeNetworkController::Device &d) { d.learned = {{3, {M("T")}}, {4, {M("T2")}}, {6, {M("X")}}}; });
    QCOMPARE(Pass(f, M("S1")), 0);
    QCOMPARE(RowTexts(f.Tree()), heldRows);

    // A snapshot that gives a place twice: the repeat is taken out, the rest move up.
    f.snapshot->SetSnapshotInfoList({CSnapConnectInfo(M("S1"), 1, M("S2")), CSnapConnectInfo(M("S1"), 1, M("S2")),
                                     CSnapConnectInfo(M("S1"), 5, M("T")), CSnapConnectInfo(M("S1"), 4, M("T2"))});
    for (int pass = 0; pass < 2; ++pass) {
        f.network->UpdateNetworkInfo(nullptr);
        QCOMPARE(RowTexts(f.Tree()), fresh());
    }
    // Without a snapshot, S2, which never answered a search, is taken out of the tree
    // as a stray; then it is compared again.
    f.snapshot->SetSnapshotInfoList({});
    f.network->UpdateNetworkInfo(nullptr);
    QCOMPARE(RowTexts(f.Tree()), fresh());
    f.network->DeleteDeviceFromCompareMatchList();
    QCOMPARE(f.Tree().size(), 3);
    QVERIFY(!RowTexts(f.Tree()).contains(QStringLiteral("S1.1 S2 0 0")));
    // S1's next reply shows S2 again.
    f.network->UpdateNetworkInfo(&s1);
    QCOMPARE(RowTexts(f.Tree()), fresh());
    QCOMPARE(f.Tree().size(), 4);
    // Everything cleared by a change of interface, then found again.
    f.network->NotifyNetworkIFChange();
    QVERIFY(f.Tree().isEmpty());
    f.network->UpdateNetworkInfo(&s1);
    QCOMPARE(Pass(f, M("S1")), 0);
    f.network->UpdateNetworkInfo(nullptr);
    QCOMPARE(RowTexts(f.Tree()), fresh());
    QVERIFY(f.Tree().size() >= 4);
}

void TestNetworkTerminals::eachPassFindsItsOwnTerminalsAfterOthersMoved()
{
    // A pass finds its switch's terminals through an index of their places in the
    // list; other switches' passes and the search replies move them.
    Fixture f;
    f.Switch(M("S1"));
    f.Switch(M("S2"));
    FakeNetworkController::Device first;
    first.serial = "SN1";
    first.portSpeed = {{3, 5}};
    first.learned = {{3, {M("T")}}};
    f.facade.SetDevice(M("S1"), first);
    FakeNetworkController::Device second;
    second.serial = "SN2";
    second.portSpeed = {{3, 5}, {4, 5}};
    second.learned = {{3, {M("X")}}, {4, {M("Y")}}};
    f.facade.SetDevice(M("S2"), second);
    QCOMPARE(Pass(f, M("S1")), 0);
    QCOMPARE(Pass(f, M("S2")), 0);
    QCOMPARE(TermTexts(*f.network), (QStringList{"S1.3 T #1", "S2.3 X #1", "S2.4 Y #1"}));

    // S1's terminal moves: its entries go to the end, S2's move up by one.
    f.facade.Edit(M("S1"), [](FakeNetworkController::Device &d) {
        d.portSpeed = {{5, 5}};
        d.learned = {{5, {M("T")}}};
    });
    QCOMPARE(Pass(f, M("S1")), 0);
    QCOMPARE(TermTexts(*f.network), (QStringList{"S2.3 X #1", "S2.4 Y #1", "S1.5 T #1"}));
    QCOMPARE(Pass(f, M("S2")), 0);
    QCOMPARE(TermTexts(*f.network), (QStringList{"S2.3 X #2", "S2.4 Y #2", "S1.5 T #1"}));
    QCOMPARE(Pass(f, M("S1")), 0);
    QCOMPARE(TermTexts(*f.network), (QStringList{"S2.3 X #2", "S2.4 Y #2", "S1.5 T #2"}));

    // A reply puts a switch on S2's port 3: its terminal there goes, the rest move.
    // (The terminal thread the reply starts is held idle: the test makes the passes.)
    f.host.SetIdle(true);
    StSearchReply reply = Reply(M("S2"), {{3, M("A")}}, 8);
    f.network->UpdateNetworkInfo(&reply);
    QCOMPARE(TermTexts(*f.network), (QStringList{"S2.4 Y #2", "S1.5 T #2"}));
    QCOMPARE(Pass(f, M("S1")), 0);
    QCOMPARE(TermTexts(*f.network), (QStringList{"S2.4 Y #2", "S1.5 T #3"}));
    f.facade.Edit(M("S2"), [](FakeNetworkController::Device &d) { d.learned[3] = {M("A")}; });
    QCOMPARE(Pass(f, M("S2")), 0);
    QCOMPARE(TermTexts(*f.network), (QStringList{"S2.4 Y #3", "S1.5 T #3"}));
}

QTEST_GUILESS_MAIN(TestNetworkTerminals)
void TestNetworkTerminals::portsWithALinkAreNotReadAfterTheLinksChange_data()
{
    QTest::addColumn<LinkMap>("first");
    QTest::addColumn<LinkMap>("then");
    QTest::addColumn<bool>("handedIn");

    const LinkMap two{{2, M("S2")}, {5, M("A")}};
    QTest::newRow("the model's own links") << two << two << false;
    QTest::newRow("a link gone since the last pass") << two << LinkMap{{2, M("S2")}} << false;
    QTest::newRow("a link added since the last pass") << LinkMap{{2, M("S2")}} << LinkMap{{2, M("S2")}, {7, M("A")}}
                                                      << false;
    QTest::newRow("a link moved to another port") << LinkMap{{2, M("S2")}} << LinkMap{{6, M("S2")}} << false;
    QTest::newRow("a list handed in that is not the model's") << two << LinkMap{{5, M("A")}} << true;
}

// A pass reads the learned table of every port that carries no link: the links of the
// switch come from the list the pass is given, whichever way they are looked up.
void TestNetworkTerminals::portsWithALinkAreNotReadAfterTheLinksChange()
{
    QFETCH(LinkMap, first);
    QFETCH(LinkMap, then);
    QFETCH(bool, handedIn);
    Fixture f;
    f.Switch(M("S1"));
    FakeNetworkController::Device device;
    for (int port = 1; port <= 8; ++port)
        device.portSpeed.insert(port, 5);
    f.facade.SetDevice(M("S1"), device);
    // The replies start the switch's own refresh; it is stopped, so only the passes
    // below read the switch.
    auto reply = [&f](const LinkMap &links) {
        StSearchReply r = Reply(M("S1"), links, 8);
        f.network->UpdateNetworkInfo(&r);
        f.network->StopRequestTermConnectUpdateThread();
        QTRY_VERIFY_WITH_TIMEOUT(f.network->IsFinishTermConnectUpdateThread(), 60000);
    };
    reply(first);
    QCOMPARE(Pass(f, M("S1")), 0);
    if (!handedIn && then != first)
        reply(then);
    f.facade.clearCalls();
    if (handedIn) {
        QList<CConnectInfo> links;
        for (auto it = then.constBegin(); it != then.constEnd(); ++it)
            links.append(CConnectInfo(M("S1"), quint32(it.key()), it.value()));
        QList<CTermConnectInfo> terminals;
        std::atomic<bool> stop{false};
        QCOMPARE(f.network->UpdateTermConnectInfo(&stop, M("S1"), &links, &terminals), 0);
    } else {
        QCOMPARE(Pass(f, M("S1")), 0);
    }
    QList<int> read;
    for (int port = 1; port <= 8; ++port) {
        if (f.facade.count(QStringLiteral("GetMacAddrConnectPort:%1").arg(port)) > 0)
            read.append(port);
    }
    QList<int> expected;
    for (int port = 1; port <= 8; ++port) {
        if (!then.contains(port))
            expected.append(port);
    }
    QCOMPARE(read, expected);
}

void TestNetworkTerminals::keptReplyComesBackWhole_data()
{
    // Port places holding a MAC (1-based) and the count the reply states.
    QTest::addColumn<QList<int>>("places");
    QTest::addColumn<quint32>("count");
    QTest::newRow("no port") << QList<int>() << 0u;
    QTest::newRow("a gap before the last") << QList<int>{1, 2, 5} << 8u;
    QTest::newRow("count below the entries") << QList<int>{1, 3, 4} << 2u;
    QTest::newRow("the last place") << QList<int>{7, WPC_SEARCH_PORT_MAX} << quint32(WPC_SEARCH_PORT_MAX);
}

void TestNetworkTerminals::keptReplyComesBackWhole()
{
    // The worker keeps its reply shorter than the record; what it gives back, first
    // and after a new reply, is the record it was given, byte for byte.
    QFETCH(QList<int>, places);
    QFETCH(quint32, count);
    StSearchReply reply;
    memset(&reply, 0, sizeof reply);
    memcpy(reply.mac, M("S1").constData(), WPC_MAC_LEN);
    qstrncpy(reply.modelName, "SWX2310-10G", sizeof reply.modelName);
    qstrncpy(reply.systemName, "rack 1", sizeof reply.systemName);
    qstrncpy(reply.stackModelName[1], "None", sizeof reply.stackModelName[1]);
    reply.stacked = 1;
    for (int place : places)
        memcpy(reply.portMacs[place - 1], M("T").constData(), WPC_MAC_LEN);
    reply.portCount = count;

    StSearchReply first;
    memset(&first, 0, sizeof first);
    memcpy(first.mac, M("S1").constData(), WPC_MAC_LEN);
    memset(first.portMacs, 0x5a, sizeof first.portMacs);
    first.portCount = WPC_SEARCH_PORT_MAX;
    CTermConnectUpdateThread worker(nullptr, first);
    StSearchReply back = worker.GetSearchReply();
    QVERIFY(memcmp(&back, &first, sizeof first) == 0);
    worker.SetSearchReply(reply);
    back = worker.GetSearchReply();
    QVERIFY(memcmp(&back, &reply, sizeof reply) == 0);
    QCOMPARE(worker.GetSearchReplyMacAddr(), M("S1"));
}

#include "tst_network_terminals.moc"
