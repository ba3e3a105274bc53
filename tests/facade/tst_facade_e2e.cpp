// End to end: the facade, the request engine and the real libpcap capture link
// on one end of a veth pair, simulated switches (vrmp_sim_switch) on the other
// end inside a private network namespace. Needs root (or CAP_NET_ADMIN and
// CAP_NET_RAW); elsewhere every test skips with the reason.

#include "facade/CNetworkController.h"
#include "protocol/codec/StSearchReply.h"
#include "common/QvzResult.h"
#include "common/QvzTiming.h"
#include "protocol/netns/VrmpTestNetwork.h"
#include "support/EndToEnd.h"
#include "support/FakeModelRegistry.h"
#include "support/OwnTestHome.h"
#include "support/ProgramEnd.h"
#include "support/WorkerMain.h"

#include <QElapsedTimer>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <QtTest>

#include <cstring>
#include <memory>

namespace {

// Every switch here is a JXQ4700-8G to the registry, a model that may read and
// write the system name, the LED brightness and energy saving.
constexpr int kModelJxq4700_8G = 14;
constexpr quint32 kSystemName = 0x0106;
constexpr quint32 kLedBrightness = 0x0108;

QByteArray Mac(const quint8 *mac)
{
    return QByteArray(reinterpret_cast<const char *>(mac), 6);
}

QString MacText(const QByteArray &mac)
{
    return VrmpTestNetwork::MacText(mac);
}

// A MAC given as six raw bytes or as text with any separators.
QByteArray MacOf(const QByteArray &macOrText)
{
    if (macOrText.size() == 6)
        return macOrText;
    QByteArray digits;
    for (char c : macOrText) {
        if (isxdigit(static_cast<unsigned char>(c)))
            digits.append(c);
    }
    return QByteArray::fromHex(digits);
}

} // namespace

class TestFacadeE2e : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void searchFindsSwitchesWithTheirPorts();
    void aThousandSwitchesAnsweringAtOnceAreAllFound();
    void chainedSwitchesAnswerTheTerminalsRead_data();
    void chainedSwitchesAnswerTheTerminalsRead();
    void otherManagersSearchIsReported();
    void trapBecomesEventRecord_data();
    void trapBecomesEventRecord();
    void functionSetThenGetRoundTrips_data();
    void functionSetThenGetRoundTrips();
    void functionReplyOnTheWire_data();
    void functionReplyOnTheWire();
    void initAndReleaseReachTheSwitch();
    void interfaceChangeMovesCaptureAndSending();

private:
    // Sets up the segment and the facade on link 0; false after a skip (the
    // machine allows no namespaces) or a failure.
    bool Bring(int links = 1);
    SimSwitchProcess *Peer(const QList<QJsonObject> &switches, int link = 0);
    // A network with one JXQ4710-8G that a search has found; null after a skip or failure.
    SimSwitchProcess *OneSwitchFound(const QByteArray &mac);
    void SelectLink(int link);
    // Searches until every MAC has answered, collecting the converted replies.
    bool SearchUntil(const QList<QByteArray> &macs, QHash<QByteArray, StSearchReply> *found, int timeoutMs = 10000,
                     int roundMs = 300);
    // A set with the value ("int" or "text"), or a get when there is none.
    quint32 FunctionRequest(const QByteArray &mac, const char *key, const QJsonObject &value, StWPCFunctionReply *reply);
    int AttemptTimeoutMs() const { return QvzTiming::Ms(QvzTiming::RequestTimeout); }

    static QByteArray SwitchMac(int n) { return VrmpTestNetwork::UniqueMac(0x53, static_cast<quint8>(n)); }

    std::unique_ptr<VrmpTestNetwork> m_net;
    CSelectedNetworkIF m_selected;
    FakeModelRegistry m_registry;
    FakeNetworkManager m_networkManager;
    std::unique_ptr<CNetworkController> m_facade;
};

void TestFacadeE2e::initTestCase()
{
    OwnTestHome::Enter();
    // One attempt of a function request lasts 600 ms instead of 3 s: long
    // enough for a reply over a loaded machine, short enough to run out.
    QvzTiming::SetScalePercent(20);
}

void TestFacadeE2e::init()
{
    m_selected.Clear();
    m_registry.SetDefaultModel(kModelJxq4700_8G);
}

void TestFacadeE2e::cleanup()
{
    // Taking the facade down stands for the program's end, which joins its threads.
    // The window's thread ends it and takes it down.
    const CQvzProgramEnd end;
    if (m_facade) {
        QvzOnWindowThread([this] { m_facade->End(); });
        QTRY_VERIFY_WITH_TIMEOUT(m_facade->IsEndComplete(), 5000);
        QvzOnWindowThread([this] { m_facade.reset(); });
    }
    m_net.reset(); // the namespace, the links and the simulated switches go with it
}

SimSwitchProcess *TestFacadeE2e::OneSwitchFound(const QByteArray &mac)
{
    if (!Bring())
        return nullptr;
    SimSwitchProcess *peer = Peer({{{"mac", MacText(mac)}, {"model", "JXQ4710-8G"}, {"ports", 8}}});
    QHash<QByteArray, StSearchReply> found;
    if (!peer || !SearchUntil({mac}, &found)) {
        QTest::qFail("the simulated switch was not found", __FILE__, __LINE__);
        return nullptr;
    }
    return peer;
}

bool TestFacadeE2e::Bring(int links)
{
    m_net = EndToEnd::Segment(links);
    if (!m_net)
        return false;
    StNetworkControllerSeams seams;
    seams.selectedInterface = &m_selected;
    seams.networkManager = &m_networkManager;
    seams.requestPolicy = &m_registry;
    // The capture is reopened whenever the computer's addresses change; other
    // programs on this machine must not do that in the middle of a timed test.
    seams.addressSource = [] { return QStringList(); };
    // Built on the window's thread, as the program builds it.
    m_facade = QvzOnWindowThread([&seams] { return std::make_unique<CNetworkController>(seams); });
    SelectLink(0);
    QvzOnWindowThread([this] {
        m_facade->Initialize();
        m_facade->Start();
    });
    // The capture opened here, a worker, as the facade's interface worker opens it.
    const int opened = m_facade->NotifyNetworkIFChange();
    if (opened != 0) {
        QTest::qFail(qPrintable(QStringLiteral("opening the capture on %1 gave %2").arg(m_net->NearInterface()).arg(opened)),
                     __FILE__, __LINE__);
        return false;
    }
    return true;
}

void TestFacadeE2e::SelectLink(int link)
{
    m_selected.Set(m_net->NearInterface(link), m_net->NearMac(link));
}

SimSwitchProcess *TestFacadeE2e::Peer(const QList<QJsonObject> &switches, int link)
{
    QString error;
    SimSwitchProcess *peer = m_net->StartPeer(EndToEnd::SwitchArguments(switches), link, &error);
    if (!peer)
        qWarning("%s", qPrintable(error));
    return peer;
}

bool TestFacadeE2e::SearchUntil(const QList<QByteArray> &macs, QHash<QByteArray, StSearchReply> *found, int timeoutMs,
                                int roundMs)
{
    // Replies to an older request are dropped by design, so each round sends
    // a request and drains until the round's time is up; the first rounds may
    // go out before the simulated switches or the capture are listening.
    QElapsedTimer clock;
    clock.start();
    auto complete = [&] {
        for (const QByteArray &mac : macs) {
            if (!found->contains(mac))
                return false;
        }
        return true;
    };
    while (!complete() && clock.elapsed() < timeoutMs) {
        if (m_facade->SendSearchRequest() != 0)
            return false;
        QElapsedTimer round;
        round.start();
        while (!complete() && round.elapsed() < roundMs) {
            StSearchReply reply;
            memset(&reply, 0, sizeof reply);
            if (m_facade->GetSearchReply(&reply) == QVZ_NTWK_SEARCHREP_EXIST)
                found->insert(Mac(reply.mac), reply);
            else
                QTest::qWait(10);
        }
    }
    return complete();
}

quint32 TestFacadeE2e::FunctionRequest(const QByteArray &mac, const char *key, const QJsonObject &value,
                                         StWPCFunctionReply *reply)
{
    CNetworkController *controller = m_facade.get();
    const auto *m = reinterpret_cast<const unsigned char *>(mac.constData());
    memset(reply, 0, sizeof *reply);
    if (value.contains(QStringLiteral("int")))
        return controller->FunctionRequestSetInteger(m, key, 0, 0, 0, value.value(QStringLiteral("int")).toInt(), reply);
    if (value.contains(QStringLiteral("text")))
        return controller->FunctionRequestSetText(m, key, 0, 0, 0, value.value(QStringLiteral("text")).toString().toUtf8(),
                                                  reply);
    return controller->FunctionRequestGet(m, key, 0, 0, 0, *reply);
}

void TestFacadeE2e::searchFindsSwitchesWithTheirPorts()
{
    if (!Bring())
        return;
    const QByteArray a = SwitchMac(1), b = SwitchMac(2), c = SwitchMac(3);
    const QByteArray terminal = SwitchMac(9);
    SimSwitchProcess *peer = Peer({
        {{"mac", MacText(a)}, {"model", "JXQ4710-8G"}, {"systemName", "core"}, {"ports", 8},
         {"portMacs", QJsonObject{{"1", "manager"}, {"2", MacText(b)}}}},
        {{"mac", MacText(b)}, {"stack", QJsonArray{"None", "JXQ4810-28GT", "JXQ4810-28GT", "None"}},
         {"systemName", "stack-b"}, {"ports", 28}, {"portMacs", QJsonObject{{"1", MacText(a)}, {"28", MacText(c)}}}},
        {{"mac", MacText(c)}, {"model", "JXQ4600-16G"}, {"systemName", ""}, {"ports", 16},
         {"portMacs", QJsonObject{{"16", MacText(b)}, {"5", MacText(terminal)}}}},
    });
    QVERIFY(peer);

    QHash<QByteArray, StSearchReply> found;
    QVERIFY2(SearchUntil({a, b, c}, &found), qPrintable(QStringLiteral("found %1 of 3").arg(found.size())));
    QCOMPARE(found.size(), 3);

    const StSearchReply &ra = found.value(a);
    QCOMPARE(QByteArray(ra.modelName), QByteArray("JXQ4710-8G"));
    QCOMPARE(QByteArray(ra.systemName), QByteArray("core"));
    QCOMPARE(ra.stacked, 0);
    QCOMPARE(ra.portCount, 8u);
    QCOMPARE(Mac(ra.portMacs[0]), m_net->NearMac()); // the switch sees us on port 1
    QCOMPARE(Mac(ra.portMacs[1]), b);
    QCOMPARE(Mac(ra.portMacs[2]), QByteArray(6, '\0'));

    const StSearchReply &rb = found.value(b);
    QCOMPARE(QByteArray(rb.modelName), QByteArray("JXQ4810-28GT"));
    QCOMPARE(rb.stacked, 1);
    QCOMPARE(QByteArray(rb.stackModelName[0]), QByteArray("None"));
    QCOMPARE(QByteArray(rb.stackModelName[2]), QByteArray("JXQ4810-28GT"));
    QCOMPARE(QByteArray(rb.systemName), QByteArray("stack-b"));
    QCOMPARE(rb.portCount, 28u);
    QCOMPARE(Mac(rb.portMacs[0]), a);
    QCOMPARE(Mac(rb.portMacs[27]), c);

    const StSearchReply &rc = found.value(c);
    QCOMPARE(QByteArray(rc.modelName), QByteArray("JXQ4600-16G"));
    QCOMPARE(QByteArray(rc.systemName), QByteArray());
    QCOMPARE(rc.portCount, 16u);
    QCOMPARE(Mac(rc.portMacs[4]), terminal);
    QCOMPARE(Mac(rc.portMacs[15]), b);

    // Every request carried this interface's MAC and the value 30.
    QVERIFY(peer->Sync());
    const auto searches = SimSwitchProcess::Request(0);
    QVERIFY(peer->Count(searches) >= 1);
    for (const QJsonObject &e : peer->Events()) {
        if (!searches(e))
            continue;
        QCOMPARE(e.value("from").toString(), MacText(m_net->NearMac()));
        QCOMPARE(e.value("value").toInt(), 30);
    }
}

// One simulated switch process plays a thousand switches, which answer one search
// request all at once, back to back on the wire. The capture holds the burst: every
// one of them is found from that single request.
void TestFacadeE2e::aThousandSwitchesAnsweringAtOnceAreAllFound()
{
    if (!Bring())
        return;
    constexpr int kSwitches = 1000;
    const QByteArray base = QByteArray::fromHex("025c49000001");
    QString error;
    SimSwitchProcess *peer = m_net->StartPeer({QStringLiteral("--chain"), QString::number(kSwitches),
                                               QStringLiteral("--base-mac"), MacText(base)},
                                              0, &error);
    QVERIFY2(peer, qPrintable(error));
    // The capture and the switches are listening once the first switch has answered.
    // A round leaves time for its thousand replies to be read, even on a loaded machine.
    QHash<QByteArray, StSearchReply> found;
    QVERIFY(SearchUntil({base}, &found, 60000, 5000));
    const auto replies = SimSwitchProcess::Sent(QStringLiteral("searchReply"));
    QVERIFY(peer->WaitFor(replies, kSwitches * peer->Count(SimSwitchProcess::Request(0)), 20000));
    const int before = peer->Count(replies);
    // What the warm-up left is read away until nothing has come for half a second, so
    // the measured burst meets an empty capture buffer.
    StSearchReply reply;
    QElapsedTimer quiet;
    quiet.start();
    while (quiet.elapsed() < 500) {
        if (m_facade->GetSearchReply(&reply) == QVZ_NTWK_SEARCHREP_EXIST)
            quiet.restart();
        else
            QTest::qWait(20);
    }

    found.clear();
    QCOMPARE(m_facade->SendSearchRequest(), 0u);
    QVERIFY(peer->WaitFor(replies, before + kSwitches, 20000));
    QElapsedTimer clock;
    clock.start();
    while (found.size() < kSwitches && clock.elapsed() < 30000) {
        memset(&reply, 0, sizeof reply);
        if (m_facade->GetSearchReply(&reply) == QVZ_NTWK_SEARCHREP_EXIST)
            found.insert(Mac(reply.mac), reply);
        else
            QTest::qWait(10);
    }
    QCOMPARE(found.size(), kSwitches);
    // The 501st switch of the chain (its MAC counts 500 up from the base) names itself.
    QByteArray middleMac = base;
    middleMac[4] = char(0x01);
    middleMac[5] = char(0xF5);
    const StSearchReply &middle = found.value(middleMac);
    QVERIFY(middle.portCount >= 8);
    QCOMPARE(QByteArray(middle.systemName), QByteArray("sim-switch-501"));
}

void TestFacadeE2e::chainedSwitchesAnswerTheTerminalsRead_data()
{
    QTest::addColumn<int>("terminals");
    QTest::newRow("none") << 0;
    QTest::newRow("three pages each") << 25;
}

// A chain with terminals answers the port reads the program makes for them: link up
// on the uplink, the downlink and the terminal port, that port's learned addresses
// (locally administered, distinct across the chain, none a switch's), none elsewhere.
void TestFacadeE2e::chainedSwitchesAnswerTheTerminalsRead()
{
    QFETCH(int, terminals);
    if (!Bring())
        return;
    constexpr int kSwitches = 3;
    constexpr int kTerminalPort = 3;
    QList<QByteArray> chain;
    for (int i = 0; i < kSwitches; ++i)
        chain.append(QByteArray::fromHex("025c47000001").replace(5, 1, QByteArray(1, char(1 + i))));
    QString error;
    QVERIFY2(m_net->StartPeer({QStringLiteral("--chain"), QString::number(kSwitches), QStringLiteral("--base-mac"),
                               MacText(chain.first()), QStringLiteral("--terminals"), QString::number(terminals)},
                              0, &error),
             qPrintable(error));
    QHash<QByteArray, StSearchReply> found;
    QVERIFY(SearchUntil(chain, &found));

    QSet<QByteArray> seen;
    for (const QByteArray &mac : qAsConst(chain)) {
        const auto *raw = reinterpret_cast<const unsigned char *>(mac.constData());
        const int ports = static_cast<int>(found.value(mac).portCount);
        QVERIFY(ports >= 8);
        for (int port = 1; port <= ports; ++port) {
            int speed = 0;
            QCOMPARE(m_facade->GetPortSpeed(raw, port, &speed), 0u);
            QCOMPARE(speed != 0, port <= kTerminalPort);
            std::list<StMacAddr> learned;
            QCOMPARE(m_facade->GetMacAddrConnectPort(raw, port, &learned, -1), 0u);
            QCOMPARE(static_cast<int>(learned.size()), port == kTerminalPort ? terminals : 0);
            for (const StMacAddr &address : learned) {
                const QByteArray terminal = Mac(address.addr);
                QCOMPARE(terminal.at(0) & 0x03, 0x02); // locally administered, unicast
                QVERIFY2(!chain.contains(terminal), qPrintable(MacText(terminal)));
                QVERIFY2(!seen.contains(terminal), qPrintable(MacText(terminal)));
                seen.insert(terminal);
            }
        }
    }
    QCOMPARE(seen.size(), kSwitches * terminals);
}

void TestFacadeE2e::otherManagersSearchIsReported()
{
    const QByteArray a = SwitchMac(1);
    SimSwitchProcess *peer = OneSwitchFound(a);
    if (!peer)
        return;

    // Another manager's request shows up as its sender's MAC; our own never does.
    const QByteArray other = SwitchMac(0x40);
    QList<QByteArray> senders;
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            QList<QByteArray> now;
            peer->Command({{"cmd", "managerSearch"}, {"mac", MacText(other)}});
            QTest::qWait(50);
            m_facade->GetSearchRequestSenderList(&now);
            senders += now;
            return !senders.isEmpty();
        }(),
        10000);
    for (const QByteArray &s : qAsConst(senders))
        QCOMPARE(MacOf(s), other);
}

void TestFacadeE2e::trapBecomesEventRecord_data()
{
    QTest::addColumn<QJsonObject>("trap");
    QTest::addColumn<quint32>("eventNum");
    QTest::addColumn<quint32>("port");
    QTest::addColumn<quint32>("value");
    QTest::addColumn<quint32>("detail");
    QTest::addColumn<QByteArray>("peerMac");

    const QByteArray none(6, '\0');
    QTest::newRow("link up with a bad speed code is speed 11")
        << QJsonObject{{"trap", "linkUp"}, {"port", 3}, {"speed", 12}} << 21u << 3u << 11u << 0u << none;
    QTest::newRow("link down") << QJsonObject{{"trap", "linkDown"}, {"port", 7}} << 22u << 7u << 0u << 0u << none;
    QTest::newRow("PoE state 13 is the guard band event")
        << QJsonObject{{"trap", "poe"}, {"port", 2}, {"state", 13}} << 53u << 2u << 0u << 0u << none;
    QTest::newRow("system monitoring raised, with detail")
        << QJsonObject{{"trap", "notify"}, {"type", "0x0101"}, {"integers", QJsonArray{3, 4, 9}}} << 0x20030000u << 0u
        << 0u << 9u << none;
    const QByteArray peerMac = QByteArray::fromHex("0a1b2c3d4e5f");
    QTest::newRow("another manager on port 4")
        << QJsonObject{{"trap", "notify"}, {"type", "0x0C01"}, {"flag", 0}, {"state", 0}, {"port", 4},
                       {"peerMac", MacText(peerMac)}}
        << 67u << 4u << 0u << 0u << peerMac;
}

void TestFacadeE2e::trapBecomesEventRecord()
{
    QFETCH(QJsonObject, trap);
    QFETCH(quint32, eventNum);
    QFETCH(quint32, port);
    QFETCH(quint32, value);
    QFETCH(quint32, detail);
    QFETCH(QByteArray, peerMac);

    const QByteArray a = SwitchMac(1);
    SimSwitchProcess *peer = OneSwitchFound(a);
    if (!peer)
        return;

    trap.insert("cmd", "trap");
    trap.insert("mac", MacText(a));
    StEventData event;
    bool got = false;
    // Sent again while nothing arrives: a frame may fall into a capture reopen.
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            if (peer->Command(trap).value("event") != QLatin1String("ack"))
                return false;
            for (int i = 0; i < 20 && !got; ++i) {
                memset(&event, 0, sizeof event);
                got = m_facade->GetEventData(&event) == QVZ_NTWK_EVENT_EXIST;
                if (!got)
                    QTest::qWait(10);
            }
            return got;
        }(),
        10000);
    QCOMPARE(Mac(event.mac), a);
    QCOMPARE(event.eventNum, eventNum);
    QCOMPARE(event.port, port);
    QCOMPARE(event.value, value);
    QCOMPARE(event.detail, detail);
    QCOMPARE(Mac(event.peerMac), peerMac);
}

void TestFacadeE2e::functionSetThenGetRoundTrips_data()
{
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<quint32>("functionId");
    QTest::addColumn<QJsonObject>("value");
    QTest::newRow("system name as text") << QByteArray("system-name") << kSystemName
                                         << QJsonObject{{"text", "e2e-switch"}};
    QTest::newRow("LED brightness as INTEGER") << QByteArray("led-brightness") << kLedBrightness
                                               << QJsonObject{{"int", 2}};
}

void TestFacadeE2e::functionSetThenGetRoundTrips()
{
    QFETCH(QByteArray, key);
    QFETCH(quint32, functionId);
    QFETCH(QJsonObject, value);
    const QByteArray a = SwitchMac(1);
    SimSwitchProcess *peer = OneSwitchFound(a);
    if (!peer)
        return;

    StWPCFunctionReply reply;
    QCOMPARE(FunctionRequest(a, key.constData(), value, &reply), 0u);
    QCOMPARE(reply.replyType, 0u);
    QCOMPARE(FunctionRequest(a, key.constData(), {}, &reply), 0u);
    QCOMPARE(reply.replyType, 0u);
    if (value.contains("text")) {
        QCOMPARE(reply.valueKind, 1);
        const QByteArray text = value.value("text").toString().toUtf8();
        QCOMPARE(reply.valueLength, static_cast<quint32>(text.size()));
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(reply.value.octets), text.size()), text);
    } else {
        QCOMPARE(reply.valueKind, 0);
        QCOMPARE(reply.value.integer, qint64(value.value("int").toInt()));
    }

    // What went over the wire: our set with its value, then a get with NULL.
    QVERIFY(peer->Sync());
    const auto functions = SimSwitchProcess::Request(8);
    QList<QJsonObject> seen;
    for (const QJsonObject &e : peer->Events()) {
        if (functions(e))
            seen.append(e);
    }
    QCOMPARE(seen.size(), 2);
    QCOMPARE(seen[0].value("access").toInt(), 0);
    QCOMPARE(seen[0].value("function").toInt(), int(functionId));
    QCOMPARE(seen[0].value("value").toObject(), value);
    QCOMPARE(seen[0].value("from").toString(), MacText(m_net->NearMac()));
    QCOMPARE(seen[0].value("destination").toString(), QStringLiteral("03:4b:7c:00:e8:12"));
    QCOMPARE(seen[1].value("access").toInt(), 2);
    QCOMPARE(seen[1].value("value").toObject().value("null").toBool(), true);
    QVERIFY(seen[0].value("id").toInt() != seen[1].value("id").toInt());
}

void TestFacadeE2e::functionReplyOnTheWire_data()
{
    QTest::addColumn<QJsonArray>("rules");
    QTest::addColumn<int>("access");
    QTest::addColumn<quint32>("result");
    QTest::addColumn<int>("attempts");
    QTest::addColumn<int>("aborts");

    // energy-saving: a get is resent once after a time-out, a set never. A
    // delay of -1 stands for halfway into the second attempt.
    const QJsonObject silent{{"silent", true}};
    QTest::newRow("silent switch: get times out after both attempts")
        << QJsonArray{silent} << 2 << quint32(QVZ_ERR_NTWK_TIMEOUT) << 2 << 2;
    QTest::newRow("silent switch: set times out after its one attempt")
        << QJsonArray{silent} << 0 << quint32(QVZ_ERR_NTWK_TIMEOUT) << 1 << 1;
    QTest::newRow("late reply to the first attempt completes the second")
        << QJsonArray{QJsonObject{{"delayMs", -1}, {"times", 1}}, QJsonObject{{"silent", true}, {"times", 1}}} << 2
        << 0u << 2 << 1;
    QTest::newRow("duplicate replies complete the request once")
        << QJsonArray{QJsonObject{{"copies", 3}}} << 2 << 0u << 1 << 0;
    QTest::newRow("reply of another operation is an unusable reply")
        << QJsonArray{QJsonObject{{"operation", 13}}} << 2 << quint32(QVZ_ERR_NTWK_RECV) << 1 << 0;
}

void TestFacadeE2e::functionReplyOnTheWire()
{
    QFETCH(QJsonArray, rules);
    QFETCH(int, access);
    QFETCH(quint32, result);
    QFETCH(int, attempts);
    QFETCH(int, aborts);
    if (!Bring())
        return;
    const QByteArray a = SwitchMac(1);
    for (int i = 0; i < rules.size(); ++i) {
        QJsonObject rule = rules.at(i).toObject();
        rule.insert("function", "energy-saving");
        if (rule.value("delayMs").toInt() < 0)
            rule.insert("delayMs", AttemptTimeoutMs() * 3 / 2);
        rules[i] = rule;
    }
    SimSwitchProcess *peer = Peer({{{"mac", MacText(a)}, {"model", "JXQ4710-8G"}, {"ports", 8},
                                    {"values", QJsonArray{QJsonObject{{"function", "energy-saving"}, {"int", 1}}}},
                                    {"rules", rules}}});
    QVERIFY(peer);
    QHash<QByteArray, StSearchReply> found;
    QVERIFY(SearchUntil({a}, &found));

    StWPCFunctionReply reply;
    QElapsedTimer clock;
    clock.start();
    QJsonObject value;
    if (access == 0)
        value.insert("int", 1);
    QCOMPARE(FunctionRequest(a, "energy-saving", value, &reply), result);
    if (result == QVZ_ERR_NTWK_TIMEOUT)
        QVERIFY(clock.elapsed() >= attempts * AttemptTimeoutMs());
    if (result == 0 && access == 2) {
        QCOMPARE(reply.replyType, 0u);
        QCOMPARE(reply.value.integer, qint64(1));
    }

    // Every attempt carries the same message id; each time-out is followed by an abort.
    QVERIFY(peer->WaitFor(SimSwitchProcess::Request(6), aborts, 2000));
    QVERIFY(peer->Sync());
    QList<int> ids;
    for (const QJsonObject &e : peer->Events()) {
        if (SimSwitchProcess::Request(8)(e))
            ids.append(e.value("id").toInt());
    }
    QCOMPARE(ids.size(), attempts);
    QCOMPARE(ids.count(ids.first()), attempts);
    QCOMPARE(peer->Count(SimSwitchProcess::Request(6)), aborts);
}

void TestFacadeE2e::initAndReleaseReachTheSwitch()
{
    const QByteArray a = SwitchMac(1);
    SimSwitchProcess *peer = OneSwitchFound(a);
    if (!peer)
        return;

    QCOMPARE(m_facade->InitRequest(reinterpret_cast<const quint8 *>(a.constData())), 0u);
    QVERIFY(peer->Sync());
    QCOMPARE(peer->Count(SimSwitchProcess::Request(12)), 1);

    // The window's close ends the facade and sends the release, at the program's end.
    const CQvzProgramEnd end;
    QvzOnWindowThread([this] { m_facade->End(); });
    QTRY_VERIFY_WITH_TIMEOUT(m_facade->IsEndComplete(), 5000);
    // The release goes out after the threads have ended, to every switch.
    QCOMPARE(QvzOnWindowThread([this] { return m_facade->SendRelease(); }), 0u);
    QVERIFY(peer->WaitFor(SimSwitchProcess::Request(14)));
    const QJsonObject release = peer->Events().last();
    QCOMPARE(release.value("target").toString(), QStringLiteral("03:4b:7c:00:e8:12"));
}

void TestFacadeE2e::interfaceChangeMovesCaptureAndSending()
{
    if (!Bring(2))
        return;
    const QByteArray a = SwitchMac(1), b = SwitchMac(2);
    SimSwitchProcess *peerA = Peer({{{"mac", MacText(a)}, {"model", "JXQ4710-8G"}, {"ports", 8}}}, 0);
    SimSwitchProcess *peerB = Peer({{{"mac", MacText(b)}, {"model", "JXQ4600-8G"}, {"ports", 8}}}, 1);
    QVERIFY(peerA && peerB);

    QHash<QByteArray, StSearchReply> found;
    QVERIFY(SearchUntil({a}, &found));
    QVERIFY(!found.contains(b));
    QVERIFY(peerB->Sync());
    QCOMPARE(peerB->Count(SimSwitchProcess::Request(0)), 0);

    SelectLink(1);
    QCOMPARE(m_facade->NotifyNetworkIFChange(), 0);
    QVERIFY(peerA->Sync());
    const int searchesSeenByA = peerA->Count(SimSwitchProcess::Request(0));
    found.clear();
    QVERIFY(SearchUntil({b}, &found));
    QVERIFY(!found.contains(a));
    // Nothing goes out on the old interface any more.
    QVERIFY(peerA->Sync());
    QCOMPARE(peerA->Count(SimSwitchProcess::Request(0)), searchesSeenByA);

    // No interface selected: the capture is closed, a search after the change goes
    // nowhere, and neither segment's switches see anything from this point on.
    const auto anything = [](const QJsonObject &e) { return e.value(QStringLiteral("event")) == QLatin1String("request"); };
    QVERIFY(peerA->Sync() && peerB->Sync());
    const int seenByA = peerA->Count(anything);
    const int seenByB = peerB->Count(anything);
    m_selected.Clear();
    QCOMPARE(m_facade->NotifyNetworkIFChange(), 0);
    QCOMPARE(m_facade->SendSearchRequest(), quint32(QVZ_ERR_GENERAL));
    QCOMPARE(QvzOnWindowThread([this] { return m_facade->SendRelease(); }), quint32(QVZ_ERR_NTWK_SEND));
    QTest::qWait(200);
    QVERIFY(peerA->Sync() && peerB->Sync());
    QCOMPARE(peerA->Count(anything), seenByA);
    QCOMPARE(peerB->Count(anything), seenByB);
    StSearchReply reply;
    QCOMPARE(m_facade->GetSearchReply(&reply), quint32(QVZ_NTWK_SEARCHREP_NONE));
}

// The searches, reads and settings are the network model's, the registry's and the
// dialogs' workers': the cases make them on a worker thread.
QVZ_TEST_WORKER_MAIN(TestFacadeE2e)
#include "tst_facade_e2e.moc"
