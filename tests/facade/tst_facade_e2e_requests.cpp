// End to end, the switch reads and settings: the facade, the request engine and the
// real libpcap capture link on one end of a veth pair, simulated switches
// (vrmp_sim_switch) with status values, settings, VLAN tables, learned addresses, a
// management address and firmware revisions on the other end, inside a private network
// namespace. Needs root (or CAP_NET_ADMIN and CAP_NET_RAW); elsewhere every test skips
// with the reason.

#include "facade/CNetworkController.h"
#include "protocol/codec/StSearchReply.h"
#include "common/QvzCancelScope.h"
#include "common/QvzResult.h"
#include "common/QvzTiming.h"
#include "common/SwitchFunctionTable.h"
#include "protocol/netns/VrmpTestNetwork.h"
#include "support/EndToEnd.h"
#include "support/FakeModelRegistry.h"
#include "support/OwnTestHome.h"
#include "support/ProgramEnd.h"
#include "support/WorkerMain.h"

#include <QElapsedTimer>
#include <QScopeGuard>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>
#include <memory>
#include <mutex>

namespace {

constexpr int kJxq4700_8Poe = 16;  // VLANs by mode, trunk and access registers
constexpr int kJxq4721P_10Nt = 24; // VLANs as two ID lists; a management address
constexpr int kJxq4800_16G = 26;   // extended functions only after Rev.2.00.6

const unsigned char *Raw(const QByteArray &b) { return reinterpret_cast<const unsigned char *>(b.constData()); }

QString MacText(const QByteArray &mac) { return VrmpTestNetwork::MacText(mac); }


// n learned addresses 02:00:00:00:<n>, the fifth of them a multicast group.
QJsonArray LearnedMacs(int n)
{
    QJsonArray macs;
    for (int i = 1; i <= n; ++i)
        macs.append(i == 5 ? QStringLiteral("01:00:5e:00:00:05")
                           : QStringLiteral("02:00:00:00:%1:%2").arg(i / 256, 2, 16, QLatin1Char('0')).arg(i % 256, 2, 16, QLatin1Char('0')));
    return macs;
}

} // namespace

class TestFacadeE2eRequests : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void statusValuesArePerPort();
    void settingRoundTripsAndResetRestoresTheDefault();
    void vlansOfAPortInBothStyles();
    void learnedMacsSurviveADroppedPage();
    void managementAddressSetAndReadBack();
    void capabilityFollowsTheSwitchesFirmware();
    void userReadGoesBetweenTheAttemptsOfPollsToASilentSwitch_data();
    void userReadGoesBetweenTheAttemptsOfPollsToASilentSwitch();
    void userReadGoesBetweenThePagesOfATableRead_data();
    void userReadGoesBetweenThePagesOfATableRead();
    void cancelledReadSendsNoFurtherAttempt();

private:
    // The segment, the facade on link 0, and one simulated switch process with these
    // switches, all found by a search; null after a skip or a failure.
    SimSwitchProcess *Bring(const QList<QJsonObject> &switches);
    QList<QJsonObject> FunctionRequests(SimSwitchProcess *peer, quint32 functionId);

    static QByteArray SwitchMac(int n) { return VrmpTestNetwork::UniqueMac(0x54, static_cast<quint8>(n)); }

    std::unique_ptr<VrmpTestNetwork> m_net;
    CSelectedNetworkIF m_selected;
    FakeModelRegistry m_models;
    FakeNetworkManager m_networkManager;
    std::unique_ptr<CNetworkController> m_facade;
};

void TestFacadeE2eRequests::initTestCase()
{
    OwnTestHome::Enter();
    // One attempt lasts 600 ms: long enough for a reply over a loaded machine, short
    // enough for a dropped page to cost little.
    QvzTiming::SetScalePercent(20);
}

void TestFacadeE2eRequests::cleanup()
{
    // Taking the facade down stands for the program's end, which joins its threads.
    // The window's thread ends it and takes it down.
    const CQvzProgramEnd end;
    if (m_facade) {
        QvzOnWindowThread([this] { m_facade->End(); });
        QTRY_VERIFY_WITH_TIMEOUT(m_facade->IsEndComplete(), 5000);
        QvzOnWindowThread([this] { m_facade.reset(); });
    }
    m_net.reset();
    m_selected.Clear();
}

SimSwitchProcess *TestFacadeE2eRequests::Bring(const QList<QJsonObject> &switches)
{
    m_net = EndToEnd::Segment();
    if (!m_net)
        return nullptr;
    StNetworkControllerSeams seams;
    seams.selectedInterface = &m_selected;
    seams.networkManager = &m_networkManager;
    seams.requestPolicy = &m_models;
    seams.modelRegistry = &m_models;
    seams.addressSource = [] { return QStringList(); };
    // Built on the window's thread, as the program builds it.
    m_facade = QvzOnWindowThread([&seams] { return std::make_unique<CNetworkController>(seams); });
    m_selected.Set(m_net->NearInterface(), m_net->NearMac());
    QvzOnWindowThread([this] {
        m_facade->Initialize();
        m_facade->Start();
    });
    // The capture opened here, a worker, as the facade's interface worker opens it.
    if (m_facade->NotifyNetworkIFChange() != 0) {
        QTest::qFail("the capture could not be opened", __FILE__, __LINE__);
        return nullptr;
    }

    QList<QByteArray> macs;
    for (const QJsonObject &sw : switches)
        macs << QByteArray::fromHex(sw.value("mac").toString().remove(QLatin1Char(':')).toLatin1());
    SimSwitchProcess *peer = EndToEnd::StartSwitches(*m_net, switches);
    if (!peer)
        return nullptr;
    // The first searches may go out before the capture listens; search until all answered.
    QSet<QByteArray> found;
    QElapsedTimer clock;
    clock.start();
    while (found.size() < macs.size() && clock.elapsed() < 10000) {
        m_facade->SendSearchRequest();
        QElapsedTimer round;
        round.start();
        while (found.size() < macs.size() && round.elapsed() < 300) {
            StSearchReply reply;
            memset(&reply, 0, sizeof reply);
            if (m_facade->GetSearchReply(&reply) == QVZ_NTWK_SEARCHREP_EXIST)
                found.insert(QByteArray(reinterpret_cast<const char *>(reply.mac), 6));
            else
                QTest::qWait(10);
        }
    }
    if (found.size() < macs.size()) {
        QTest::qFail("the simulated switches were not found", __FILE__, __LINE__);
        return nullptr;
    }
    return peer;
}

QList<QJsonObject> TestFacadeE2eRequests::FunctionRequests(SimSwitchProcess *peer, quint32 functionId)
{
    peer->Sync();
    QList<QJsonObject> seen;
    for (const QJsonObject &e : peer->Events()) {
        if (SimSwitchProcess::Request(8)(e) && e.value("function").toInt() == int(functionId))
            seen.append(e);
    }
    return seen;
}

void TestFacadeE2eRequests::statusValuesArePerPort()
{
    const QByteArray a = SwitchMac(1);
    m_models.SetModel(a, kJxq4700_8Poe);
    SimSwitchProcess *peer = Bring({QJsonObject{
        {"mac", MacText(a)}, {"model", "JXQ4700-8PoE"}, {"ports", 8},
        {"values", QJsonArray{QJsonObject{{"function", "serial-number"}, {"text", "S12345"}}}},
        {"perIndex", QJsonObject{{"status-port-speed", QJsonObject{{"3", 6}, {"4", 12}}},
                                 {"status-poe-state", QJsonObject{{"3", 22}}},
                                 {"status-counter-octet-tx", QJsonObject{{"3", 5000000000LL}}}}}}});
    if (!peer)
        return;

    int speed = -7;
    QCOMPARE(m_facade->GetPortSpeed(Raw(a), 3, &speed), 0u);
    QCOMPARE(speed, 6);
    QCOMPARE(m_facade->GetPortSpeed(Raw(a), 4, &speed), 0u);
    QCOMPARE(speed, 11); // 12 is a state the system does not tell apart
    int poe = -7;
    QCOMPARE(m_facade->GetPoeStatus(Raw(a), 3, &poe), 0u);
    QCOMPARE(poe, 15);
    quint64 octets = 0;
    QCOMPARE(m_facade->GetPortTxTraffic(Raw(a), 3, &octets), 0u);
    QCOMPARE(octets, quint64(5000000000ULL));
    char serial[65];
    QCOMPARE(m_facade->GetSerialNumber(Raw(a), serial, sizeof serial), 0u);
    QCOMPARE(QByteArray(serial), QByteArray("S12345"));
    // A port the switch has no value for is answered "not offered": no link.
    QCOMPARE(m_facade->GetPortSpeed(Raw(a), 5, &speed), 0u);
    QCOMPARE(speed, 0);
}

void TestFacadeE2eRequests::settingRoundTripsAndResetRestoresTheDefault()
{
    const QByteArray a = SwitchMac(1);
    m_models.SetModel(a, kJxq4700_8Poe);
    SimSwitchProcess *peer = Bring({QJsonObject{{"mac", MacText(a)}, {"model", "JXQ4700-8PoE"}, {"ports", 8},
                                                {"defaults", QJsonObject{{"loopdetect-count", 3}}}}});
    if (!peer)
        return;
    const quint32 loopCount = 0x0801;

    QCOMPARE(m_facade->SetLoopdetectCount(250, Raw(a)), 0u);
    int count = -7;
    QCOMPARE(m_facade->GetLoopdetectCount(&count, Raw(a)), 0u);
    QCOMPARE(count, 250);
    // 3 is the switch's own default: written as a reset, and read back as 3.
    QCOMPARE(m_facade->SetLoopdetectCount(3, Raw(a)), 0u);
    QCOMPARE(m_facade->GetLoopdetectCount(&count, Raw(a)), 0u);
    QCOMPARE(count, 3);
    // Out of range: refused before anything is sent.
    QCOMPARE(m_facade->SetLoopdetectCount(2, Raw(a)), quint32(QVZ_ERR_GENERAL));

    const QList<QJsonObject> seen = FunctionRequests(peer, loopCount);
    QCOMPARE(seen.size(), 4);
    QCOMPARE(seen[0].value("access").toInt(), 0);
    QCOMPARE(seen[0].value("value").toObject().value("int").toInt(), 250);
    QCOMPARE(seen[2].value("access").toInt(), 1);
    QCOMPARE(seen[2].value("value").toObject().value("null").toBool(), true);
    QCOMPARE(seen[3].value("access").toInt(), 2);

    // A per-port setting by its port.
    QCOMPARE(m_facade->SetSpeed(PORT_SPEED_100_FULL, 5, Raw(a)), 0u);
    EPortSpeed portSpeed = PORT_SPEED_AUTO;
    QCOMPARE(m_facade->GetSpeed(&portSpeed, 5, Raw(a)), 0u);
    QCOMPARE(portSpeed, PORT_SPEED_100_FULL);
}

void TestFacadeE2eRequests::vlansOfAPortInBothStyles()
{
    const QByteArray a = SwitchMac(1), b = SwitchMac(2);
    m_models.SetModel(a, kJxq4700_8Poe);
    m_models.SetModel(b, kJxq4721P_10Nt);
    SimSwitchProcess *peer = Bring({
        QJsonObject{{"mac", MacText(a)}, {"model", "JXQ4700-8PoE"}, {"ports", 8},
                    {"vlans", QJsonObject{{"registers", QJsonObject{{"2", 20}, {"3", 30}, {"5", 50}}},
                                          {"ports", QJsonObject{{"6", QJsonObject{{"mode", 2}, {"access", 3},
                                                                                  {"registers", QJsonArray{2, 5}}}}}}}}},
        QJsonObject{{"mac", MacText(b)}, {"model", "JXQ4721P-10NT"}, {"ports", 10},
                    {"vlans", QJsonObject{{"ports", QJsonObject{{"6", QJsonObject{{"tagged", QJsonArray{30}},
                                                                                  {"untagged", QJsonArray{1, 10, 20}}}}}}}}},
    });
    if (!peer)
        return;

    QVERIFY(m_facade->IsEnableVlanIdGetCmd(Raw(a)));
    std::list<StWPCVlan> list;
    QCOMPARE(m_facade->GetVlanId(Raw(a), 6, &list), 0u);
    QList<QPair<int, int>> vlans;
    for (const StWPCVlan &v : list)
        vlans.append(qMakePair(v.vlanId, v.untagged));
    // Trunk registers 2 and 5 tagged, then the access register 3 untagged.
    QCOMPARE(vlans, (QList<QPair<int, int>>{{20, 0}, {50, 0}, {30, 1}}));

    list.clear();
    QCOMPARE(m_facade->GetVlanId(Raw(b), 6, &list), 0u);
    vlans.clear();
    for (const StWPCVlan &v : list)
        vlans.append(qMakePair(v.vlanId, v.untagged));
    QCOMPARE(vlans, (QList<QPair<int, int>>{{30, 0}, {1, 1}, {10, 1}, {20, 1}}));

    // A trunk membership written is read back the same way.
    QCOMPARE(m_facade->SetTagVLANTrunk(6, 0, 5, Raw(a)), 0u);
    list.clear();
    QCOMPARE(m_facade->GetVlanId(Raw(a), 6, &list), 0u);
    QCOMPARE(int(list.size()), 2);
    QCOMPARE(list.front().vlanId, 20);
}

void TestFacadeE2eRequests::learnedMacsSurviveADroppedPage()
{
    const QByteArray a = SwitchMac(1);
    m_models.SetModel(a, kJxq4700_8Poe);
    const quint32 macTable = 0x0304;
    SimSwitchProcess *peer = Bring({QJsonObject{
        {"mac", MacText(a)}, {"model", "JXQ4700-8PoE"}, {"ports", 8},
        {"perIndex", QJsonObject{{"status-port-speed", QJsonObject{{"3", 6}}}}},
        {"learnedMacs", QJsonObject{{"3", LearnedMacs(25)}}},
        {"rules", QJsonArray{QJsonObject{{"function", "status-macaddress-port"}, {"page", 2}, {"silent", true},
                                         {"times", 1}}}}}});
    if (!peer)
        return;

    std::list<StMacAddr> list;
    QCOMPARE(m_facade->GetMacAddrConnectPort(Raw(a), 3, &list, -1), 0u);
    // 25 learned, the multicast group left out, each once although pages 0 and 1 came twice.
    QCOMPARE(int(list.size()), 24);
    QSet<QByteArray> distinct;
    for (const StMacAddr &m : list) {
        QVERIFY((m.addr[0] & 1) == 0);
        distinct.insert(QByteArray(reinterpret_cast<const char *>(m.addr), 6));
    }
    QCOMPARE(distinct.size(), 24);

    QList<int> pages;
    for (const QJsonObject &e : FunctionRequests(peer, macTable))
        pages.append(e.value("sequenceIndex").toInt());
    QCOMPARE(pages, (QList<int>{0, 1, 2, 0, 1, 2}));
    QVERIFY(peer->Count([](const QJsonObject &e) { return e.value("event") == QLatin1String("silent"); }) == 1);
}

void TestFacadeE2eRequests::managementAddressSetAndReadBack()
{
    const QByteArray b = SwitchMac(2);
    m_models.SetModel(b, kJxq4721P_10Nt);
    SimSwitchProcess *peer = Bring({QJsonObject{
        {"mac", MacText(b)}, {"model", "JXQ4721P-10NT"}, {"ports", 10},
        {"ip", QJsonObject{{"address", "192.168.1.5"}, {"prefix", 24}, {"vlan", 1}}}}});
    if (!peer)
        return;

    std::string address, mask;
    bool dhcp = true;
    int vlan = -7;
    QCOMPARE(m_facade->GetIPAddressSetting(Raw(b), &address, &mask, &dhcp, &vlan), 0u);
    QCOMPARE(QString::fromStdString(address), QStringLiteral("192.168.1.5"));
    QCOMPARE(QString::fromStdString(mask), QStringLiteral("255.255.255.0"));
    QCOMPARE(vlan, 1);
    QVERIFY(!dhcp);

    QCOMPARE(m_facade->SetIPAddress(Raw(b), "010.000.000.020", "255.255.0.0", 5, false), 0u);
    std::string plain;
    QCOMPARE(m_facade->GetIPAddress(Raw(b), &plain), 0u);
    QCOMPARE(QString::fromStdString(plain), QStringLiteral("10.0.0.20"));
    QCOMPARE(m_facade->GetIPAddressSetting(Raw(b), &address, &mask, &dhcp, &vlan), 0u);
    QCOMPARE(QString::fromStdString(mask), QStringLiteral("255.255.0.0"));
    QCOMPARE(vlan, 5);

    QCOMPARE(m_facade->SetIPAddress(Raw(b), "", "", 7, true), 0u);
    QCOMPARE(m_facade->GetIPAddressSetting(Raw(b), &address, &mask, &dhcp, &vlan), 0u);
    QVERIFY(dhcp);
    QCOMPARE(vlan, 7);

    const QList<QJsonObject> seen = FunctionRequests(peer, 0x1013);
    QStringList written;
    for (const QJsonObject &e : seen) {
        if (e.value("access").toInt() == 0)
            written << e.value("value").toObject().value("text").toString() + QLatin1Char('@')
                           + QString::number(e.value("index").toArray().first().toInt());
    }
    QCOMPARE(written, (QStringList{"10.0.0.20/16@5", "dhcp@7"}));
}

void TestFacadeE2eRequests::capabilityFollowsTheSwitchesFirmware()
{
    const QByteArray older = SwitchMac(3), newer = SwitchMac(4);
    m_models.SetModel(older, kJxq4800_16G);
    m_models.SetModel(newer, kJxq4800_16G);
    SimSwitchProcess *peer = Bring({
        QJsonObject{{"mac", MacText(older)}, {"model", "JXQ4800-16G"}, {"ports", 16}, {"firmwareRevision", "Rev.2.00.6"}},
        QJsonObject{{"mac", MacText(newer)}, {"model", "JXQ4800-16G"}, {"ports", 16}, {"firmwareRevision", "Rev.2.00.7"}},
    });
    if (!peer)
        return;

    // The registry does not know either revision yet: each is read from its switch.
    QVERIFY(!m_facade->isEnableExtendedFuncton(older, "vlan-port-vlan-all", SWITCH_ACCESS_GET));
    QVERIFY(m_facade->isEnableExtendedFuncton(newer, "vlan-port-vlan-all", SWITCH_ACCESS_GET));
    const QList<QJsonObject> reads = FunctionRequests(peer, 0x0102);
    QCOMPARE(reads.size(), 2);
    QCOMPARE(reads[0].value("target").toString(), MacText(older));
    QCOMPARE(reads[1].value("target").toString(), MacText(newer));

    // Once the registry has it, the switch is not asked.
    m_models.SetRecord(older, {QStringLiteral("JXQ4800-16G"), QStringLiteral("S1"), QStringLiteral("Rev.2.01.0")});
    QVERIFY(m_facade->isEnableExtendedFuncton(older, "vlan-port-vlan-all", SWITCH_ACCESS_GET));
    QCOMPARE(FunctionRequests(peer, 0x0102).size(), 2);
}

void TestFacadeE2eRequests::userReadGoesBetweenTheAttemptsOfPollsToASilentSwitch_data()
{
    QTest::addColumn<bool>("answered");    // the user reads the name the switch answers, else a port it is silent about
    QTest::addColumn<int>("boundAttempts"); // the user's own bound, in attempts
    QTest::newRow("answered name read") << true << 0;
    QTest::newRow("silent port read") << false << 2;
}

void TestFacadeE2eRequests::userReadGoesBetweenTheAttemptsOfPollsToASilentSwitch()
{
    // The switch has fallen silent to the monitor's port reads (each poll waits out both
    // its attempts), and three monitor threads poll it back to back. A dialog's read
    // comes just after a poll's attempt went out: it goes before the polls queued for
    // the switch, and the attempt under way ends at once for it. So the read ends
    // within its own bound (its reply, or its own two attempts) and a small margin,
    // never after the rest of the poll's attempt, however many polls wait. A poll cut
    // short sends that attempt again: each still ends as it would have, timed out after
    // both its own attempts.
    QFETCH(bool, answered);
    QFETCH(int, boundAttempts);
    const QByteArray a = SwitchMac(7);
    m_models.SetModel(a, kJxq4700_8Poe);
    SimSwitchProcess *peer = Bring({QJsonObject{
        {"mac", MacText(a)}, {"model", "JXQ4700-8PoE"}, {"ports", 8},
        {"values", QJsonArray{QJsonObject{{"function", "system-name"}, {"text", "core-sw"}}}},
        {"rules", QJsonArray{QJsonObject{{"function", "status-port-speed"}, {"access", "get"}, {"silent", true}}}}}});
    if (!peer)
        return;
    constexpr int kPollPort = 3;
    constexpr int kUserPort = 4;
    constexpr quint32 kPortSpeed = 0x0206;
    const int attemptMs = QvzTiming::Ms(QvzTiming::RequestTimeout);
    std::atomic<bool> polling{true};
    std::mutex resultsLock;
    QList<quint32> pollResults;
    std::vector<std::thread> pollers;
    for (int i = 0; i < 3; ++i) {
        pollers.emplace_back([&] {
            while (polling.load()) {
                int speed = 0;
                const quint32 rc = m_facade->GetPortSpeed(Raw(a), kPollPort, &speed);
                std::lock_guard<std::mutex> lock(resultsLock);
                pollResults.append(rc);
            }
        });
    }
    auto stopPolling = qScopeGuard([&] {
        polling = false;
        for (std::thread &t : pollers)
            t.join();
    });
    const auto pollAttempt = [](const QJsonObject &e) {
        return SimSwitchProcess::Request(8)(e) && e.value("function").toInt() == int(kPortSpeed)
            && e.value("index").toArray().first().toInt() == kPollPort;
    };
    constexpr int kRounds = 3;
    for (int round = 0; round < kRounds; ++round) {
        // Just after a poll's attempt went out: the most of an attempt is left to wait.
        QVERIFY(peer->WaitFor(pollAttempt, peer->Count(pollAttempt) + 1, 10000));
        QElapsedTimer clock;
        clock.start();
        char name[65] = {};
        int speed = -7;
        quint32 rc = 0;
        {
            const CQvzUserRequest user;
            rc = answered ? m_facade->GetSystemName(Raw(a), name, sizeof name)
                          : m_facade->GetPortSpeed(Raw(a), kUserPort, &speed);
        }
        const qint64 tookMs = clock.elapsed();
        const qint64 boundMs = boundAttempts * attemptMs + attemptMs / 2;
        QVERIFY2(tookMs < boundMs,
                 qPrintable(QStringLiteral("round %1: the user's read took %2 ms; its own bound and a margin are "
                                           "%3 ms, one attempt %4 ms")
                                .arg(round)
                                .arg(tookMs)
                                .arg(boundMs)
                                .arg(attemptMs)));
        if (answered) {
            QCOMPARE(rc, 0u);
            QCOMPARE(QByteArray(name), QByteArray("core-sw"));
        } else {
            QCOMPARE(rc, quint32(QVZ_ERR_NTWK_TIMEOUT));
        }
    }
    stopPolling.dismiss();
    polling = false;
    for (std::thread &t : pollers)
        t.join();

    // Every poll timed out after both its attempts (one id each); those cut short sent
    // an attempt more, one for each user's read at least.
    QVERIFY(!pollResults.isEmpty());
    for (quint32 rc : qAsConst(pollResults))
        QCOMPARE(rc, quint32(QVZ_ERR_NTWK_TIMEOUT));
    QHash<int, int> sendsOfPoll;
    for (const QJsonObject &e : FunctionRequests(peer, kPortSpeed)) {
        if (pollAttempt(e))
            ++sendsOfPoll[e.value("id").toInt()];
    }
    QCOMPARE(sendsOfPoll.size(), pollResults.size());
    int sentAgain = 0;
    for (auto it = sendsOfPoll.cbegin(); it != sendsOfPoll.cend(); ++it) {
        QVERIFY2(it.value() >= 2, qPrintable(QStringLiteral("poll %1 was sent %2 times").arg(it.key()).arg(it.value())));
        sentAgain += it.value() - 2;
    }
    QVERIFY2(sentAgain >= kRounds, qPrintable(QStringLiteral("%1 attempts of polls were sent again").arg(sentAgain)));
}

void TestFacadeE2eRequests::userReadGoesBetweenThePagesOfATableRead_data()
{
    QTest::addColumn<int>("scale"); // of the timing table, in percent
    QTest::newRow("attempts of 300 ms") << 10;
    QTest::newRow("attempts of 750 ms") << 25;
}

void TestFacadeE2eRequests::userReadGoesBetweenThePagesOfATableRead()
{
    // The monitor reads the addresses learned on a port; the switch answers page 0 of
    // that table and never page 1, so the read starts over after each lost page, five
    // times. A dialog's read of the system name comes while the poll, which has had a
    // reply, waits for page 1: it ends within its own bound (two attempts) and a
    // margin, not after the poll's restarts, and the poll then reads its table again
    // from page 0.
    QFETCH(int, scale);
    QvzTiming::SetScalePercent(scale);
    auto scaleBack = qScopeGuard([] { QvzTiming::SetScalePercent(20); });
    const QByteArray a = SwitchMac(8);
    m_models.SetModel(a, kJxq4700_8Poe);
    SimSwitchProcess *peer = Bring({QJsonObject{
        {"mac", MacText(a)}, {"model", "JXQ4700-8PoE"}, {"ports", 8},
        {"values", QJsonArray{QJsonObject{{"function", "system-name"}, {"text", "core-sw"}}}},
        {"learnedMacs", QJsonObject{{"3", LearnedMacs(25)}}},
        {"rules", QJsonArray{QJsonObject{{"function", "status-macaddress-port"}, {"page", 1}, {"silent", true}}}}}});
    if (!peer)
        return;
    const int macTable = int(WinPcapGetSwitchFunctionInfo(std::string("status-macaddress-port"))->funcId);
    const int systemName = int(WinPcapGetSwitchFunctionInfo(std::string("system-name"))->funcId);
    const auto tablePage = [macTable](int page) {
        return [macTable, page](const QJsonObject &e) {
            return SimSwitchProcess::Request(8)(e) && e.value("function").toInt() == macTable
                && e.value("sequenceIndex").toInt() == page;
        };
    };
    const int attemptMs = QvzTiming::Ms(QvzTiming::RequestTimeout);
    for (int round = 0; round < 2; ++round) {
        // A poll's read of its own, so that the user comes at its first lost page, with
        // all of its restarts still ahead.
        const int page1Before = peer->Count(tablePage(1));
        std::atomic<quint32> pollResult{0xFFFFFFFFu};
        std::thread poll([&] {
            std::list<StMacAddr> list;
            pollResult = m_facade->GetMacAddrConnectPort(Raw(a), 3, &list, 6); // 6: the port has link
        });
        auto joinPoll = qScopeGuard([&] { poll.join(); });
        QVERIFY(peer->WaitFor(tablePage(1), page1Before + 1, 10000));
        QElapsedTimer clock;
        clock.start();
        char name[65] = {};
        quint32 rc = 0;
        {
            const CQvzUserRequest user;
            rc = m_facade->GetSystemName(Raw(a), name, sizeof name);
        }
        const qint64 tookMs = clock.elapsed();
        const qint64 boundMs = 2 * attemptMs + attemptMs / 2;
        QVERIFY2(tookMs < boundMs, qPrintable(QStringLiteral("round %1: the user's read took %2 ms; its own bound "
                                                             "and a margin are %3 ms, one attempt %4 ms")
                                                  .arg(round)
                                                  .arg(tookMs)
                                                  .arg(boundMs)
                                                  .arg(attemptMs)));
        QCOMPARE(rc, 0u);
        QCOMPARE(QByteArray(name), QByteArray("core-sw"));
        joinPoll.dismiss();
        poll.join();
        QCOMPARE(pollResult.load(), quint32(QVZ_ERR_NTWK_TIMEOUT));
    }
    // After each user's read the table was asked for from its first page again.
    peer->Sync();
    const QList<QJsonObject> events = peer->Events();
    int userReads = 0;
    for (int i = 0; i < events.size(); ++i) {
        const QJsonObject &e = events.at(i);
        if (!SimSwitchProcess::Request(8)(e) || e.value("function").toInt() != systemName)
            continue;
        ++userReads;
        int next = i + 1;
        while (next < events.size()
               && !(SimSwitchProcess::Request(8)(events.at(next))
                    && events.at(next).value("function").toInt() == macTable))
            ++next;
        QVERIFY2(next < events.size(), "no table read followed the user's read");
        QCOMPARE(events.at(next).value("sequenceIndex").toInt(), 0);
    }
    QCOMPARE(userReads, 2);
}

void TestFacadeE2eRequests::cancelledReadSendsNoFurtherAttempt()
{
    // The user cancels a read of the system name while the switch does not answer its
    // first attempt: no further attempt with that id reaches the switch, and the read
    // ends with the cancelled result.
    const QByteArray a = SwitchMac(9);
    m_models.SetModel(a, kJxq4700_8Poe);
    SimSwitchProcess *peer = Bring({QJsonObject{
        {"mac", MacText(a)}, {"model", "JXQ4700-8PoE"}, {"ports", 8},
        {"rules", QJsonArray{QJsonObject{{"function", "system-name"}, {"access", "get"}, {"silent", true}}}}}});
    if (!peer)
        return;
    const int systemName = int(WinPcapGetSwitchFunctionInfo(std::string("system-name"))->funcId);
    const auto nameRead = [systemName](const QJsonObject &e) {
        return SimSwitchProcess::Request(8)(e) && e.value("function").toInt() == systemName;
    };
    std::atomic<bool> cancel{false};
    std::atomic<quint32> result{0xFFFFFFFFu};
    std::thread reader([&] {
        const CQvzUserRequest user;
        const CQvzCancelScope scope(&cancel);
        char name[65] = {};
        result = m_facade->GetSystemName(Raw(a), name, sizeof name);
    });
    auto joinReader = qScopeGuard([&] { reader.join(); });
    QVERIFY(peer->WaitFor(nameRead, 1, 10000));
    cancel = true;
    QTRY_VERIFY_WITH_TIMEOUT(result.load() != 0xFFFFFFFFu, 10000);
    // Long enough for a further attempt to have reached the switch.
    QTest::qWait(QvzTiming::Ms(QvzTiming::RequestTimeout));
    peer->Sync();
    QList<int> ids;
    for (const QJsonObject &e : peer->Events()) {
        if (nameRead(e))
            ids << e.value("id").toInt();
    }
    QCOMPARE(ids.size(), 1);
    QCOMPARE(result.load(), quint32(QVZ_ERR_NTWK_CANCELLED));
}

// The searches, reads and settings are the network model's, the registry's and the
// dialogs' workers': the cases make them on a worker thread.
QVZ_TEST_WORKER_MAIN(TestFacadeE2eRequests)
#include "tst_facade_e2e_requests.moc"
