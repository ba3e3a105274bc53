// End to end: the registry on the real facade, the request engine and the real libpcap
// capture link on one end of a veth pair, simulated switches (vrmp_sim_switch) on the
// other end inside a private network namespace. Search replies become switch records,
// and the registry's own update threads poll the selected switch into its record. Needs
// root (or CAP_NET_ADMIN and CAP_NET_RAW); elsewhere every test skips with the reason.

#include "RegistryFixture.h"
#include "common/QvzResult.h"
#include "facade/CNetworkController.h"
#include "protocol/codec/StSearchReply.h"
#include "protocol/netns/VrmpTestNetwork.h"
#include "support/EndToEnd.h"
#include "support/FakeModelRegistry.h"
#include "support/OnWorker.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

#include <cstring>
#include <memory>

using namespace RegistryTest;

namespace {

constexpr int kStartPoeSupply = 0x0908;
constexpr int kStatusPortSpeed = 0x0206;
constexpr int kPortsPoe = 5;     // JXQ4600-5PoE: PoE started by command, port 5 without PoE pause
constexpr int kPortsManaged = 10; // JXQ4721P-10NT: per-port status reads, a management address
constexpr int kPortsB = 28;      // JXQ4810-28GT: the extended status reads, no PoE

// An attribute-0 word of "status-port-all": speed code, link state and port type.
double PortWord(int speedCode, int linkState, int portType = 0)
{
    return static_cast<double>((qint64(speedCode) << 25) | (qint64(linkState) << 16) | portType);
}

CModelPortInfo PortOf(const QList<CModelPortInfo> &ports, unsigned number, bool *found)
{
    for (const CModelPortInfo &port : ports) {
        if (port.GetPortNum() == number) {
            *found = true;
            return port;
        }
    }
    *found = false;
    return CModelPortInfo();
}

} // namespace

class TestRegistryE2e : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void searchRepliesBecomeSwitchRecords();
    void selectedSwitchIsPolledPortByPort();
    void switchOfferingStatusPortAllIsReadInOneRequest();

private:
    // The segment, the registry and the facade built on it, and one simulated switch
    // process serving these switches; null after a skip or a failure.
    SimSwitchProcess *Bring(const QList<QJsonObject> &switches);
    // Sends one search and, for `ms`, hands every reply to the registry as the network
    // model's topology update does; the number of replies handed over.
    int SearchRound(int ms = 300);
    // Search rounds until each MAC has a record with a model name.
    bool TakeInSearchReplies(const QList<QByteArray> &macs, int timeoutMs = 10000);
    CModelDataInfo Record(const QByteArray &mac);
    QList<QJsonObject> FunctionRequests(SimSwitchProcess *peer, const QByteArray &target, int functionId);

    static QByteArray SwitchMac(int n) { return VrmpTestNetwork::UniqueMac(0x5a, static_cast<quint8>(n)); }
    static QJsonObject SwitchPoe();
    static QJsonObject SwitchManaged();
    static QJsonObject SwitchB();

    std::unique_ptr<VrmpTestNetwork> m_net;
    CSelectedNetworkIF m_selected;
    FakeNetworkManager m_networkManager;
    std::unique_ptr<FakeRegistryHost> m_host;
    std::unique_ptr<CModelInfo> m_registry;
    std::unique_ptr<CNetworkController> m_facade;
};

void TestRegistryE2e::initTestCase()
{
    PrepareDataFolder();
    // One request attempt lasts 600 ms and a monitoring second 200 ms: long enough for a
    // reply over a loaded machine, short enough for the update threads to come round.
    QvzTiming::SetScalePercent(20);
}

void TestRegistryE2e::cleanup()
{
    // The registry's threads call the facade, and the facade asks the registry: the
    // registry's threads end first, then the facade's, then both go; in the program
    // only at its end.
    const CQvzProgramEnd end;
    if (m_registry) {
        m_registry->End();
        QTRY_VERIFY_WITH_TIMEOUT(m_registry->IsEndComplete(), 15000);
    }
    if (m_facade) {
        m_facade->End();
        QTRY_VERIFY_WITH_TIMEOUT(m_facade->IsEndComplete(), 5000);
    }
    m_facade.reset();
    m_registry.reset();
    m_host.reset();
    m_net.reset();
    m_selected.Clear();
}

QJsonObject TestRegistryE2e::SwitchPoe()
{
    return QJsonObject{{"mac", VrmpTestNetwork::MacText(SwitchMac(1))},
                       {"model", "JXQ4600-5PoE"},
                       {"systemName", "floor-a"},
                       {"ports", kPortsPoe}};
}

QJsonObject TestRegistryE2e::SwitchManaged()
{
    return QJsonObject{
        {"mac", VrmpTestNetwork::MacText(SwitchMac(3))},
        {"model", "JXQ4721P-10NT"},
        {"systemName", "floor-c"},
        {"ports", kPortsManaged},
        {"firmwareRevision", "Rev.1.02.03"},
        // A switch answers its system name as its search reply tells it.
        {"values", QJsonArray{QJsonObject{{"function", "serial-number"}, {"text", "SC-0003"}},
                              QJsonObject{{"function", "system-name"}, {"text", "floor-c"}}}},
        {"ip", QJsonObject{{"address", "192.168.1.5"}, {"prefix", 24}, {"vlan", 1}, {"dhcp", false}}},
        // Port 1 at 1000 Mbit/s supplying class 3 with 15.4 W, port 3 at 10 Gbit/s
        // without PoE; the others have no link.
        {"perIndex", QJsonObject{{"status-port-speed", QJsonObject{{"1", 7}, {"3", 8}}},
                                 {"status-poe-state", QJsonObject{{"1", 4}, {"3", 0}}},
                                 {"status-poe-supply-detail", QJsonObject{{"1", 154}}}}}};
}

QJsonObject TestRegistryE2e::SwitchB()
{
    // Setting word 3 = 1: "status-port-all" attribute 0 is offered; not stacked.
    const QJsonArray settings{1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    // One unit block (id 1, no unit values) of 28 port words: ports 2 and 7 up.
    QJsonArray statusPortAll{1, 0, 2, 0, 1, 1, 0, kPortsB};
    for (int p = 1; p <= kPortsB; ++p) {
        if (p == 2)
            statusPortAll.append(PortWord(7, 17));
        else if (p == 7)
            statusPortAll.append(PortWord(14, 18));
        else
            statusPortAll.append(PortWord(1, 0));
    }
    return QJsonObject{
        {"mac", VrmpTestNetwork::MacText(SwitchMac(2))},
        {"model", "JXQ4810-28GT"},
        {"systemName", "rack-b"},
        {"ports", kPortsB},
        {"firmwareRevision", "Rev.2.01.00"},
        {"values", QJsonArray{QJsonObject{{"function", "serial-number"}, {"text", "SB-0002"}}}},
        {"ip", QJsonObject{{"address", "192.168.1.6"}, {"prefix", 24}, {"vlan", 1}, {"dhcp", false}}},
        {"extended", QJsonArray{QJsonObject{{"function", "setting-info"}, {"pages", QJsonArray{settings}}},
                                QJsonObject{{"function", "status-port-all"}, {"index", QJsonArray{1, 0}},
                                            {"pages", QJsonArray{statusPortAll}}}}}};
}

SimSwitchProcess *TestRegistryE2e::Bring(const QList<QJsonObject> &switches)
{
    m_net = EndToEnd::Segment();
    if (!m_net)
        return nullptr;
    // The registry is the facade's request policy and its device records; the facade is
    // the registry's way to the switches.
    m_host = std::make_unique<FakeRegistryHost>();
    m_host->funcStatusSeconds = 1;
    m_registry = std::make_unique<CModelInfo>(m_host.get(), m_host->Collaborators());
    StNetworkControllerSeams seams;
    seams.selectedInterface = &m_selected;
    seams.networkManager = &m_networkManager;
    seams.requestPolicy = m_registry.get();
    seams.modelRegistry = m_registry.get();
    seams.addressSource = [] { return QStringList(); };
    m_facade = std::make_unique<CNetworkController>(seams);
    m_host->controller = m_facade.get();
    m_registry->SetCollaborators(m_host->Collaborators());
    m_selected.Set(m_net->NearInterface(), m_net->NearMac());
    m_facade->Initialize();
    m_facade->Start();
    // The program opens the capture on the facade's interface worker.
    if (QvzOnWorker([this] { return m_facade->NotifyNetworkIFChange(); }) != 0) {
        QTest::qFail("the capture could not be opened", __FILE__, __LINE__);
        return nullptr;
    }
    m_registry->Initialize();

    return EndToEnd::StartSwitches(*m_net, switches);
}

int TestRegistryE2e::SearchRound(int ms)
{
    // The network model's monitor thread sends the search.
    QvzOnWorker([this] { return m_facade->SendSearchRequest(); });
    int taken = 0;
    QElapsedTimer round;
    round.start();
    while (round.elapsed() < ms) {
        StSearchReply reply;
        memset(&reply, 0, sizeof reply);
        if (m_facade->GetSearchReply(&reply) == QVZ_NTWK_SEARCHREP_EXIST) {
            m_registry->SetModelDataInfoList(&reply);
            ++taken;
        } else {
            QTest::qWait(10);
        }
    }
    return taken;
}

bool TestRegistryE2e::TakeInSearchReplies(const QList<QByteArray> &macs, int timeoutMs)
{
    auto allKnown = [&] {
        for (const QByteArray &mac : macs) {
            if (Record(mac).GetModelName().isEmpty())
                return false;
        }
        return true;
    };
    // The first searches may go out before the capture listens: search until all answered.
    QElapsedTimer clock;
    clock.start();
    while (!allKnown() && clock.elapsed() < timeoutMs)
        SearchRound();
    return allKnown();
}

CModelDataInfo TestRegistryE2e::Record(const QByteArray &mac)
{
    CModelDataInfo record;
    m_registry->GetModelDataInfo(mac, record);
    return record;
}

QList<QJsonObject> TestRegistryE2e::FunctionRequests(SimSwitchProcess *peer, const QByteArray &target,
                                                     int functionId)
{
    peer->Sync();
    const QString targetText = VrmpTestNetwork::MacText(target);
    QList<QJsonObject> seen;
    for (const QJsonObject &e : peer->Events()) {
        if (SimSwitchProcess::Request(8)(e) && e.value("function").toInt() == functionId
            && e.value("target").toString().compare(targetText, Qt::CaseInsensitive) == 0)
            seen.append(e);
    }
    return seen;
}

void TestRegistryE2e::searchRepliesBecomeSwitchRecords()
{
    const QByteArray a = SwitchMac(1);
    const QByteArray b = SwitchMac(2);
    SimSwitchProcess *peer = Bring({SwitchPoe(), SwitchB()});
    if (!peer)
        return;
    QVERIFY(TakeInSearchReplies({a, b}));

    const CModelDataInfo recordA = Record(a);
    QCOMPARE(recordA.GetModelName(), QStringLiteral("JXQ4600-5PoE"));
    QCOMPARE(recordA.GetSysName(), QStringLiteral("floor-a"));
    QCOMPARE(recordA.GetPortCnt(), quint32(kPortsPoe));
    QCOMPARE(recordA.GetStackNo(), 0u);
    QCOMPARE(recordA.GetStackList().size(), 4);
    QCOMPARE(recordA.GetDefaultName(), QStringLiteral("JXQ4600-5PoE"));
    QCOMPARE(m_registry->GetModelType(a), MODELTYPE_SWITCH);
    QCOMPARE(Record(b).GetModelName(), QStringLiteral("JXQ4810-28GT"));
    QCOMPARE(Record(b).GetPortCnt(), quint32(kPortsB));
    CModelLabelInfo label;
    m_registry->GetModelLabelInfo(a, label);
    QCOMPARE(label.GetModelName(), QStringLiteral("JXQ4600-5PoE"));

    // A new PoE switch gets its supply started on every port that PoE pause serves,
    // through the registry's own request policy (the model it now knows); the switch
    // without PoE gets none.
    QTRY_COMPARE_WITH_TIMEOUT(FunctionRequests(peer, a, kStartPoeSupply).size(), kPortsPoe - 1, 20000);
    QCOMPARE(FunctionRequests(peer, b, kStartPoeSupply).size(), 0);
    // One supply start thread per new switch; nothing reaps them before Start().
    QCOMPARE(m_registry->PoEPortSupplyAllStartThreadCount(), 2);

    // The same replies again write nothing: no time stamp, no new supply start.
    const QDateTime stamped = recordA.GetUpdateTime();
    QTRY_VERIFY_WITH_TIMEOUT(SearchRound() >= 2, 10000);
    QCOMPARE(Record(a).GetUpdateTime(), stamped);
    QCOMPARE(Record(a).GetSysName(), QStringLiteral("floor-a"));
    QCOMPARE(m_registry->PoEPortSupplyAllStartThreadCount(), 2);

    // A renamed switch: its identity is rewritten, its time stamp kept, and its supply
    // started once more.
    const QJsonObject ack = peer->Command(
        {{"cmd", "update"}, {"mac", VrmpTestNetwork::MacText(a)}, {"switch", QJsonObject{{"systemName", "floor-a2"}}}});
    QCOMPARE(ack.value("event").toString(), QStringLiteral("ack"));
    QTRY_VERIFY_WITH_TIMEOUT((SearchRound(), Record(a).GetSysName() == QLatin1String("floor-a2")), 10000);
    QCOMPARE(Record(a).GetUpdateTime(), stamped);
    QCOMPARE(m_registry->PoEPortSupplyAllStartThreadCount(), 3);
    QTRY_COMPARE_WITH_TIMEOUT(FunctionRequests(peer, a, kStartPoeSupply).size(), 2 * (kPortsPoe - 1), 20000);
    QCOMPARE(FunctionRequests(peer, b, kStartPoeSupply).size(), 0);
}

void TestRegistryE2e::selectedSwitchIsPolledPortByPort()
{
    const QByteArray a = SwitchMac(3);
    SimSwitchProcess *peer = Bring({SwitchManaged()});
    if (!peer)
        return;
    QVERIFY(TakeInSearchReplies({a}));

    // The user selects the switch: the common thread polls it at the function-status
    // interval, the detail thread at once.
    m_host->Select(a);
    QCOMPARE(m_registry->Start(), 0);
    QCOMPARE(m_registry->NotifyNetworkIFChange(), 0);
    QCOMPARE(m_registry->NotifyPortConnectUpdateRequest(), 0);

    QTRY_COMPARE_WITH_TIMEOUT(Record(a).GetModelDetailInfo().GetIpAddr(), QStringLiteral("192.168.1.5"), 30000);
    const CModelDetailInfo detail = Record(a).GetModelDetailInfo();
    QCOMPARE(detail.GetSerialNumber(), QStringLiteral("SC-0003"));
    QCOMPARE(detail.GetFirmwareRevision(), QStringLiteral("Rev.1.02.03"));
    QCOMPARE(Record(a).GetSysName(), QStringLiteral("floor-c"));
    // The host hears of a new address after the record holds it.
    QTRY_VERIFY_WITH_TIMEOUT(m_host->IpChanges().contains(qMakePair(a, QStringLiteral("192.168.1.5"))), 30000);

    // Without "status-port-all" every port's link is asked for on its own. Ports 1 and
    // 3 are written as their answers come, long before the pass has asked the last
    // port: the pass is awaited by its requests and its signals, not by the ports.
    QTRY_VERIFY_WITH_TIMEOUT(FunctionRequests(peer, a, kStatusPortSpeed).size() >= kPortsManaged, 30000);
    QTRY_VERIFY_WITH_TIMEOUT(m_host->connectPortInfoUpdates.load() > 0, 30000);
    QTRY_VERIFY_WITH_TIMEOUT(m_host->detailUpdates.load() > 0, 30000);
    QList<CModelPortInfo> ports;
    QTRY_VERIFY_WITH_TIMEOUT((m_registry->GetModelPortInfo(a, ports), ports.size() == 2), 30000);
    bool found = false;
    const CModelPortInfo one = PortOf(ports, 1, &found);
    QVERIFY(found);
    QCOMPARE(one.GetPortStatus(), 7u);
    QCOMPARE(one.GetPoeStatus(), 4u);
    QCOMPARE(one.GetPoeClass(), 3u);
    QCOMPARE(one.GetPortSupplyElectricEnergy(), 15.4);
    const CModelPortInfo three = PortOf(ports, 3, &found);
    QVERIFY(found);
    QCOMPARE(three.GetPortStatus(), 8u);
    QCOMPARE(three.GetPoeStatus(), 0u);
    QCOMPARE(three.GetPoeClass(), 0u);
    PortOf(ports, 2, &found);
    QVERIFY(!found);
}

void TestRegistryE2e::switchOfferingStatusPortAllIsReadInOneRequest()
{
    const QByteArray b = SwitchMac(2);
    SimSwitchProcess *peer = Bring({SwitchB()});
    if (!peer)
        return;
    QVERIFY(TakeInSearchReplies({b}));

    // The network model's terminal refresh reads the switch's setting information, on
    // its thread.
    QCOMPARE(QvzOnWorker([this, b] { return m_registry->SetModelDataInfoList_Stack(b); }), 0);
    QCOMPARE(Record(b).GetSettingInfo().Words[3], 1u);

    m_host->Select(b);
    QCOMPARE(m_registry->Start(), 0);
    QCOMPARE(m_registry->NotifyPortConnectUpdateRequest(), 0);

    QList<CModelPortInfo> ports;
    QTRY_VERIFY_WITH_TIMEOUT((m_registry->GetModelPortInfo(b, ports), ports.size() == 2), 30000);
    bool found = false;
    QCOMPARE(PortOf(ports, 2, &found).GetPortStatus(), 6u);
    QVERIFY(found);
    QCOMPARE(PortOf(ports, 7, &found).GetPortStatus(), 14u);
    QVERIFY(found);
    CModelDetailInfo detail;
    m_registry->GetModelDetailInfo(b, detail);
    QCOMPARE(detail.GetStatusPortAll().UnitList.size(), 1);
    QCOMPARE(detail.GetStatusPortAll().UnitList.first().PortWordList.size(), kPortsB);
    // One extended read stood for the per-port link requests.
    QCOMPARE(FunctionRequests(peer, b, kStatusPortSpeed).size(), 0);
}

QTEST_GUILESS_MAIN(TestRegistryE2e)
#include "tst_registry_e2e.moc"
