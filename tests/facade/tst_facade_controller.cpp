// The device-access facade: lifecycle, capture interface, search replies as the
// network model receives them, the event queue, and the Dante controller while
// the Dante layer is off.

#include <QtTest>

#include "support/FakeModelRegistry.h"
#include "support/FakeWinPcap.h"
#include "support/VrmpTestFrames.h"
#include "common/QvzTiming.h"
#include "facade/CNetworkController.h"
#include "support/FakeHost.h"

#include <cstring>

using namespace VrmpTest;

namespace {

const QByteArray kOwnMac = QByteArray::fromHex("020000000001");
const QByteArray kSwitchMac = QByteArray::fromHex("00a0de112233");
const QByteArray kGroup12 = QByteArray::fromHex("034b7c00e812");
const QByteArray kGroup13 = QByteArray::fromHex("034b7c00e813");

const quint8 *Raw(const QByteArray &b) { return reinterpret_cast<const quint8 *>(b.constData()); }

QByteArray FromSwitch(int kind, int id, const QByteArray &body)
{
    return Frame(kGroup13, kSwitchMac, WPC_ETHERTYPE_VRMP, Payload(kind, id, kSwitchMac, kOwnMac, body));
}

QByteArray LinkDownTrap(int port) { return FromSwitch(0, 77, App(WPC_OP_LINKDOWN_TRAP, Int(port))); }

StEventData Event(const QByteArray &mac, quint32 eventNum, quint32 port = 0)
{
    StEventData e;
    memset(&e, 0, sizeof e);
    memcpy(e.mac, mac.constData(), qMin(6, mac.size()));
    e.eventNum = eventNum;
    e.port = port;
    return e;
}

QByteArray Text(const char *field) { return QByteArray(field, int(strnlen(field, WPC_NAME_TEXT_MAX + 1))); }

} // namespace

class TestFacadeController : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void startEndAndRelease();
    void interfaceChange();
    void listsCaptureInterfaces();
    void searchReplyNamesTheStack_data();
    void searchReplyNamesTheStack();
    void searchReplyOfAnOlderRequestIsDropped();
    void eventsInOrderAndDropRules();
    void eventQueueIsBounded();
    void trapsFromTheWireReachTheQueue();
    void destroyedWhileTrapsArrive();
    void danteOffAnswers();

private:
    FakeHost m_host;
    FakeModelRegistry m_registry;
};

void TestFacadeController::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    QvzTiming::SetScalePercent(1);
    m_host.registry = &m_registry;
}

void TestFacadeController::init()
{
    m_host.selected.Set(QStringLiteral("fake0"), kOwnMac);
}

void TestFacadeController::startEndAndRelease()
{
    FakeWinPcapBackend backend;
    CNetworkController facade(&backend);
    facade.GetCWinPcapController()->SetAddressSource([] { return QStringList(); });
    QCOMPARE(facade.Initialize(), 0);
    QCOMPARE(facade.Start(), 0);
    QVERIFY(!facade.IsEndComplete());
    QCOMPARE(facade.Start(), 0); // a second start leaves the running threads alone
    QCOMPARE(facade.End(), 0);
    QTRY_VERIFY_WITH_TIMEOUT(facade.IsEndComplete(), 5000);

    // The release still goes out once the threads have ended.
    QCOMPARE(facade.NotifyNetworkIFChange(), 0);
    backend.ClearSent();
    QCOMPARE(facade.SendRelease(), 0u);
    const QList<QByteArray> sent = backend.Sent();
    QCOMPARE(sent.size(), 1);
    const SentFrame release = Parse(sent.first());
    QCOMPARE(release.packet.operation, quint32(WPC_OP_RELEASE));
    QCOMPARE(release.dst, kGroup12);
    // Requests are refused after the end.
    QCOMPARE(facade.SendSearchRequest(), quint32(QVZ_ERR_GENERAL));
}

void TestFacadeController::interfaceChange()
{
    FakeWinPcapBackend backend;
    CNetworkController facade(&backend);
    CWinPcapNIF &link = facade.GetCWinPcapController()->GetLink();

    QCOMPARE(facade.NotifyNetworkIFChange(), 0);
    QVERIFY(link.IsDeviceOpen());

    // No interface selected: the device is closed and stays closed.
    m_host.selected.Clear();
    QCOMPARE(facade.NotifyNetworkIFChange(), 0);
    QVERIFY(!link.IsDeviceOpen());
    QCOMPARE(backend.captureOpens.load(), 1);

    m_host.selected.Set(QStringLiteral("fake1"), kOwnMac);
    backend.failOpen = true;
    QCOMPARE(facade.NotifyNetworkIFChange(), -1);
    QVERIFY(!link.IsDeviceOpen());
    backend.failOpen = false;
    QCOMPARE(facade.NotifyNetworkIFChange(), 0);
    QVERIFY(link.IsDeviceOpen());

    // While suspended, device requests give up; the flag is the controller's.
    QCOMPARE(facade.SetSuspendCommandRequest(true), 0);
    QVERIFY(facade.GetCWinPcapController()->IsSuspendCommandRequest());
    StWPCFunctionReply reply;
    m_registry.SetModel(kSwitchMac, 14);
    QCOMPARE(facade.GetCWinPcapController()->FunctionRequestGet(Raw(kSwitchMac), "system-name", 0, 0, 0, reply),
             quint32(QVZ_ERR_GENERAL));
    QCOMPARE(facade.SetSuspendCommandRequest(false), 0);
    QVERIFY(!facade.GetCWinPcapController()->IsSuspendCommandRequest());
}

void TestFacadeController::listsCaptureInterfaces()
{
    FakeWinPcapBackend backend;
    CNetworkController facade(&backend);
    QList<StAllDevs> list;

    QCOMPARE(facade.GetAllDevs(nullptr), int(QVZ_ERR_PARAM));
    QCOMPARE(facade.GetAllDevs(&list), -1); // the library lists nothing
    QVERIFY(list.isEmpty());
    backend.listFails = true;
    QCOMPARE(facade.GetAllDevs(&list), -1);
    QVERIFY(list.isEmpty());
    backend.listFails = false;

    StWPCIfData eth{QStringLiteral("eth0"), QStringLiteral("Wired"), {0x00, 0x11, 0x22, 0x33, 0x44, 0x55}};
    StWPCIfData lo{QStringLiteral("lo"), QString(), {}};
    backend.devices = {eth, lo};
    list.append(StAllDevs{QStringLiteral("kept"), QString(), {}});
    QCOMPARE(facade.GetAllDevs(&list), 0);
    QCOMPARE(list.size(), 3);
    QCOMPARE(list[0].name, QStringLiteral("kept"));
    QCOMPARE(list[1].name, QStringLiteral("eth0"));
    QCOMPARE(list[1].description, QStringLiteral("Wired"));
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(list[1].mac), 6), QByteArray::fromHex("001122334455"));
    QCOMPARE(list[2].name, QStringLiteral("lo"));
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(list[2].mac), 6), QByteArray(6, '\0'));
}

void TestFacadeController::searchReplyNamesTheStack_data()
{
    QTest::addColumn<QByteArray>("modelText");
    QTest::addColumn<QByteArray>("model");
    QTest::addColumn<int>("stacked");
    QTest::addColumn<QList<QByteArray>>("members");

    QTest::newRow("one word: the model, not stacked")
        << QByteArray("JXQ4710-8G") << QByteArray("JXQ4710-8G") << 0 << QList<QByteArray>{"", "", "", ""};
    QTest::newRow("members: the first one present names the model")
        << QByteArray("None JXQ4710-8G JXQ4710-16G None") << QByteArray("JXQ4710-8G") << 1
        << QList<QByteArray>{"None", "JXQ4710-8G", "JXQ4710-16G", "None"};
    QTest::newRow("no member present: empty model, still stacked")
        << QByteArray("None None") << QByteArray() << 1 << QList<QByteArray>{"None", "None", "", ""};
    QTest::newRow("a fifth part is ignored")
        << QByteArray("A B C D E") << QByteArray("A") << 1 << QList<QByteArray>{"A", "B", "C", "D"};
    QTest::newRow("two blanks make an empty member, which does not name the model")
        << QByteArray("None  X") << QByteArray("X") << 1 << QList<QByteArray>{"None", "", "X", ""};
    QTest::newRow("case counts: none is a model")
        << QByteArray("none X") << QByteArray("none") << 1 << QList<QByteArray>{"none", "X", "", ""};
    QTest::newRow("a 64-character model name is kept whole")
        << QByteArray(64, 'M') << QByteArray(64, 'M') << 0 << QList<QByteArray>{"", "", "", ""};
    QTest::newRow("a leading blank makes an empty first member")
        << (QByteArray(" ") + QByteArray(63, 'M')) << QByteArray(63, 'M') << 1
        << QList<QByteArray>{"", QByteArray(63, 'M'), "", ""};
}

void TestFacadeController::searchReplyNamesTheStack()
{
    QFETCH(QByteArray, modelText);
    QFETCH(QByteArray, model);
    QFETCH(int, stacked);
    QFETCH(QList<QByteArray>, members);

    FakeWinPcapBackend backend;
    CNetworkController facade(&backend);
    QCOMPARE(facade.NotifyNetworkIFChange(), 0);
    QCOMPARE(facade.SendSearchRequest(), 0u);
    const qint32 id = Parse(backend.Sent().last()).packet.messageId;
    const QByteArray port1 = QByteArray::fromHex("001122334455");
    const QByteArray port3 = QByteArray::fromHex("00aabbccddee");
    const QByteArray frame = FromSwitch(
        0, id,
        App(WPC_OP_SEARCH_REPLY, Int(1) + Oct(kSwitchMac) + Int(2) + Oct(modelText) + Oct("core-switch")
                                     + Seq(Oct(port1) + Oct(QByteArray(6, '\0')) + Oct(port3))));
    QCOMPARE(facade.GetCWinPcapController()->GetLink().ProcessFrame(Raw(frame), frame.size()), 0);

    StSearchReply reply;
    memset(&reply, 0x5A, sizeof reply); // the facade must write every field it hands on
    QCOMPARE(facade.GetSearchReply(&reply), quint32(QVZ_NTWK_SEARCHREP_EXIST));
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(reply.mac), 6), kSwitchMac);
    QCOMPARE(Text(reply.modelName), model);
    QCOMPARE(reply.stacked, stacked);
    for (int i = 0; i < 4; ++i)
        QCOMPARE(Text(reply.stackModelName[i]), members[i]);
    QCOMPARE(Text(reply.systemName), QByteArray("core-switch"));
    QCOMPARE(reply.portCount, 3u);
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(reply.portMacs[0]), 6), port1);
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(reply.portMacs[2]), 6), port3);
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(reply.portMacs[799]), 6), QByteArray(6, '\0'));

    QCOMPARE(facade.GetSearchReply(&reply), quint32(QVZ_NTWK_SEARCHREP_NONE));
    QCOMPARE(facade.GetSearchReply(nullptr), quint32(QVZ_ERR_PARAM));
}

void TestFacadeController::searchReplyOfAnOlderRequestIsDropped()
{
    FakeWinPcapBackend backend;
    CNetworkController facade(&backend);
    facade.NotifyNetworkIFChange();
    QCOMPARE(facade.SendSearchRequest(), 0u);
    const qint32 old = Parse(backend.Sent().last()).packet.messageId;
    QCOMPARE(facade.SendSearchRequest(), 0u);
    const QByteArray frame =
        FromSwitch(0, old, App(WPC_OP_SEARCH_REPLY, Int(1) + Oct(kSwitchMac) + Int(2) + Oct("X") + Oct("s") + Seq({})));
    QCOMPARE(facade.GetCWinPcapController()->GetLink().ProcessFrame(Raw(frame), frame.size()), 0);
    StSearchReply reply;
    QCOMPARE(facade.GetSearchReply(&reply), quint32(QVZ_NTWK_SEARCHREP_NONE));

    QList<QByteArray> senders;
    QCOMPARE(facade.GetSearchRequestSenderList(nullptr), quint32(QVZ_ERR_PARAM));
    QCOMPARE(facade.GetSearchRequestSenderList(&senders), 0u);
    m_host.selected.Clear();
    QCOMPARE(facade.GetSearchRequestSenderList(&senders), quint32(QVZ_NTWK_SEARCHREQ_NOIF));
    QCOMPARE(facade.SendSearchRequest(), quint32(QVZ_ERR_GENERAL));
}

void TestFacadeController::eventsInOrderAndDropRules()
{
    FakeWinPcapBackend backend;
    CNetworkController facade(&backend);
    StEventData out;
    QCOMPARE(facade.GetEventData(&out), quint32(QVZ_NTWK_EVENT_NONE));
    QCOMPARE(facade.GetEventData(nullptr), quint32(QVZ_ERR_PARAM));

    QCOMPARE(facade.SetEventData(Event(kSwitchMac, 21, 1)), 0);
    QCOMPARE(facade.SetEventData(Event(QByteArray(6, '\0'), 0x10000001)), 0); // no MAC: dropped
    StEventData safeMode = Event(QByteArray(6, '\0'), WPC_EVENT_DANTE_SAFE_MODE);
    memcpy(safeMode.deviceName, "stage-box", 9);
    QCOMPARE(facade.SetEventData(safeMode), 0); // known only by name: kept
    QCOMPARE(facade.SetEventData(Event(kSwitchMac, 22, 2)), 0);

    QCOMPARE(facade.GetEventData(&out), quint32(QVZ_NTWK_EVENT_EXIST));
    QCOMPARE(out.eventNum, 21u);
    QCOMPARE(out.port, 1u);
    QCOMPARE(facade.GetEventData(&out), quint32(QVZ_NTWK_EVENT_EXIST));
    QCOMPARE(out.eventNum, quint32(WPC_EVENT_DANTE_SAFE_MODE));
    QCOMPARE(QByteArray(out.deviceName), QByteArray("stage-box"));
    QCOMPARE(facade.GetEventData(&out), quint32(QVZ_NTWK_EVENT_EXIST));
    QCOMPARE(out.eventNum, 22u);
    QCOMPARE(facade.GetEventData(&out), quint32(QVZ_NTWK_EVENT_NONE));
}

void TestFacadeController::eventQueueIsBounded()
{
    FakeWinPcapBackend backend;
    CNetworkController facade(&backend);
    const int capacity = CEventDataQueue::kDefaultCapacity;
    for (int i = 0; i < capacity; ++i)
        facade.SetEventData(Event(kSwitchMac, 21, quint32(i)));
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("event queue full .* oldest event dropped"));
    facade.SetEventData(Event(kSwitchMac, 21, quint32(capacity)));

    // The oldest record made room; the newest is the last one out.
    StEventData out;
    QCOMPARE(facade.GetEventData(&out), quint32(QVZ_NTWK_EVENT_EXIST));
    QCOMPARE(out.port, 1u);
    int count = 1;
    while (facade.GetEventData(&out) == QVZ_NTWK_EVENT_EXIST)
        ++count;
    QCOMPARE(count, capacity);
    QCOMPARE(out.port, quint32(capacity));
}

void TestFacadeController::trapsFromTheWireReachTheQueue()
{
    FakeWinPcapBackend backend;
    CNetworkController facade(&backend);
    facade.GetCWinPcapController()->SetAddressSource([] { return QStringList(); });
    facade.Initialize();
    QCOMPARE(facade.NotifyNetworkIFChange(), 0);
    facade.Start();
    QVERIFY(backend.Receive(LinkDownTrap(4)));
    QVERIFY(backend.Receive(LinkDownTrap(5)));

    QList<StEventData> events;
    auto drain = [&] {
        StEventData e;
        while (facade.GetEventData(&e) == QVZ_NTWK_EVENT_EXIST)
            events << e;
        return events.size();
    };
    QTRY_COMPARE_WITH_TIMEOUT(drain(), 2, 5000);
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(events[0].mac), 6), kSwitchMac);
    QCOMPARE(events[0].eventNum, 22u);
    QCOMPARE(events[0].port, 4u);
    QCOMPARE(events[1].port, 5u);
    facade.End();
    QTRY_VERIFY_WITH_TIMEOUT(facade.IsEndComplete(), 5000);
}

// The receive thread hands traps to the facade's queue; tearing the facade down
// while they arrive must not leave the thread writing into a destroyed queue.
void TestFacadeController::destroyedWhileTrapsArrive()
{
    for (int round = 0; round < 20; ++round) {
        FakeWinPcapBackend backend;
        auto facade = std::make_unique<CNetworkController>(&backend);
        facade->GetCWinPcapController()->SetAddressSource([] { return QStringList(); });
        facade->NotifyNetworkIFChange();
        facade->Start();
        for (int i = 0; i < 50; ++i)
            backend.Receive(LinkDownTrap(i + 1));
        facade.reset();
    }
}

void TestFacadeController::danteOffAnswers()
{
    FakeWinPcapBackend backend;
    CNetworkController facade(&backend);
    CDanteController *dante = facade.GetCDanteController();
    QVERIFY(dante);
    QCOMPARE(facade.Reset(), 0);
    QCOMPARE(facade.SetUseIfIndexNum(3), 0);
    QCOMPARE(dante->Initialize(), 0u);
    QCOMPARE(dante->Start(), 0u);
    QCOMPARE(dante->Terminate(), 0u);
    QCOMPARE(dante->Reset(), 0u);
    QVERIFY(!dante->IsActive());

    const quint32 off = QVZ_ERR_GENERAL;
    std::string name;
    // Off is answered before the arguments are looked at.
    QCOMPARE(dante->GetDeviceName(nullptr, nullptr), off);
    QCOMPARE(dante->GetDeviceName(Raw(kSwitchMac), &name), off);
    StDanteFlowData flows;
    QCOMPARE(dante->GetInputFlow("dev", &flows), off);
    QCOMPARE(dante->GetOutputFlow("dev", &flows), off);
    quint32 value = 7;
    QCOMPARE(dante->GetSampleRate("dev", &value), off);
    QCOMPARE(dante->GetBitDepth("dev", &value), off);
    QCOMPARE(dante->GetLatency("dev", &value), off);
    QCOMPARE(dante->GetPullUpDown("dev", &value), off);
    QCOMPARE(value, 7u);
    StDantePortStatus portStatus;
    QCOMPARE(dante->GetPortStatus("dev", &portStatus, true), off);
    StDanteIfStatus ifStatus;
    QCOMPARE(dante->GetIfStatus("dev", &ifStatus, Raw(kSwitchMac)), off);
    bool mute = false;
    bool locked = false;
    QList<QString> states;
    QCOMPARE(dante->GetClockStatus("dev", &mute, &locked, &states), off);
    std::string maker;
    std::string product;
    QCOMPARE(dante->GetManufacturerName("dev", &maker, &product), off);
    QVERIFY(!dante->IsAlive(Raw(kSwitchMac)));
    QVERIFY(!dante->IsAlive(nullptr));
}

QTEST_GUILESS_MAIN(TestFacadeController)
#include "tst_facade_controller.moc"
