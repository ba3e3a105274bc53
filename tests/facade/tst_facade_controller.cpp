// The device-access facade: lifecycle and teardown, the capture interface it is
// told about, search replies as the network model receives them, function requests,
// the event queue, and the Dante controller while the Dante layer is off.

#include <QtTest>

#include "support/FakeModelRegistry.h"
#include "support/FakeWinPcap.h"
#include "support/OwnTestHome.h"
#include "support/ProgramEnd.h"
#include "support/VrmpTestFrames.h"
#include "support/WorkerMain.h"
#include "common/QvzTiming.h"
#include "facade/CNetworkController.h"
#include "protocol/link/CWinPcapNIF.h"

#include <QDeadlineTimer>

#include <cstring>
#include <memory>
#include <utility>

using namespace VrmpTest;

namespace {

const QByteArray kOwnMac = QByteArray::fromHex("020000000001");
const QByteArray kOtherOwnMac = QByteArray::fromHex("020000000002"); // the second interface's
const QByteArray kSwitchMac = QByteArray::fromHex("00a0de112233");
const QByteArray kGroup12 = QByteArray::fromHex("034b7c00e812");
const QByteArray kGroup13 = QByteArray::fromHex("034b7c00e813");
constexpr int kModelWithSystemName = 14;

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

// A facade on a fake capture device, with the seams a main window would give it, built
// and started on the window's thread as the program does. The cases' own thread makes
// the calls of the program's workers: the monitor thread's searches and events, the
// interface worker's change of capture, the requests of the pollers and dialogs.
struct Facade {
    FakeWinPcapBackend backend;
    CSelectedNetworkIF selected;
    FakeModelRegistry registry;
    FakeNetworkManager manager;
    std::unique_ptr<CNetworkController> facade;

    explicit Facade(bool start = false)
    {
        selected.Set(QStringLiteral("fake0"), kOwnMac);
        registry.SetDefaultModel(kModelWithSystemName);
        StNetworkControllerSeams seams;
        seams.backend = &backend;
        seams.selectedInterface = &selected;
        seams.networkManager = &manager;
        seams.requestPolicy = &registry;
        seams.addressSource = [] { return QStringList(); };
        facade = QvzOnWindowThread([&seams] {
            auto built = std::make_unique<CNetworkController>(seams);
            built->Initialize();
            return built;
        });
        if (start) {
            facade->NotifyNetworkIFChange();
            OnWindow([](CNetworkController &c) { return c.Start(); });
        }
    }
    // Taken down as only the program's end does, after the window closed.
    ~Facade()
    {
        QvzOnWindowThread([this] {
            const CQvzProgramEnd end;
            facade.reset();
        });
    }
    CNetworkController *operator->() { return facade.get(); }
    // A call the window makes, made on the window's thread.
    template <typename Call>
    auto OnWindow(Call call) -> decltype(call(std::declval<CNetworkController &>()))
    {
        return QvzOnWindowThread([this, &call] { return call(*facade); });
    }
    // The window's close: the end asked and waited for as the program's end does.
    bool EndAtClose()
    {
        const CQvzProgramEnd end;
        OnWindow([](CNetworkController &c) { return c.End(); });
        QDeadlineTimer deadline(5000);
        while (!OnWindow([](CNetworkController &c) { return c.IsEndComplete(); })) {
            if (deadline.hasExpired())
                return false;
            QTest::qWait(10);
        }
        return true;
    }
};

} // namespace

class TestFacadeController : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void startEndAndRelease();
    void interfaceChange();
    void listsCaptureInterfaces();
    void searchAsksTheNetworkManager();
    void searchReplyNamesTheStack_data();
    void searchReplyNamesTheStack();
    void searchReplyOfAnOlderRequestIsDropped();
    void functionRequestsGoThroughTheFacade();
    void eventsInOrderAndDropRules();
    void eventQueueIsBounded();
    void trapsFromTheWireReachTheQueue();
    void everyQueuedThingWakesTheConsumer_data();
    void everyQueuedThingWakesTheConsumer();
    void teardownStopsTheReceiveThreadFirst();
    void danteOff_data();
    void danteOff();
};

void TestFacadeController::initTestCase()
{
    OwnTestHome::Enter();
    QvzTiming::SetScalePercent(1);
}

void TestFacadeController::startEndAndRelease()
{
    Facade f;
    auto isEndComplete = [](CNetworkController &c) { return c.IsEndComplete(); };
    QCOMPARE(f.OnWindow([](CNetworkController &c) { return c.Start(); }), 0);
    QVERIFY(!f.OnWindow(isEndComplete));
    // a second start leaves the running threads alone
    QCOMPARE(f.OnWindow([](CNetworkController &c) { return c.Start(); }), 0);
    // From here on the window's close, which ends the program.
    const CQvzProgramEnd end;
    QCOMPARE(f.OnWindow([](CNetworkController &c) { return c.End(); }), 0);
    QTRY_VERIFY_WITH_TIMEOUT(f.OnWindow(isEndComplete), 5000);

    // The release still goes out once the threads have ended.
    QCOMPARE(f->NotifyNetworkIFChange(), 0);
    f.backend.ClearSent();
    QCOMPARE(f.OnWindow([](CNetworkController &c) { return c.SendRelease(); }), 0u);
    const QList<QByteArray> sent = f.backend.Sent();
    QCOMPARE(sent.size(), 1);
    const SentFrame release = Parse(sent.first());
    QCOMPARE(release.packet.operation, quint32(WPC_OP_RELEASE));
    QCOMPARE(release.dst, kGroup12);
    // Requests are refused after the end.
    QCOMPARE(f->SendSearchRequest(), quint32(QVZ_ERR_GENERAL));
}

// The facade reads the selected interface when told it changed and hands the link
// that interface: captures and sends go there, and nowhere once none is selected.
void TestFacadeController::interfaceChange()
{
    Facade f;
    QCOMPARE(f->NotifyNetworkIFChange(), 0);
    QVERIFY(f.backend.HasCapture());
    QCOMPARE(f->SendSearchRequest(), 0u);
    QCOMPARE(Mac(Parse(f.backend.Sent().last()).packet.senderMac), kOwnMac);

    // No interface selected: the device is closed and nothing is sent.
    f.selected.Clear();
    f.backend.ClearSent();
    QCOMPARE(f->NotifyNetworkIFChange(), 0);
    QVERIFY(!f.backend.HasCapture());
    QCOMPARE(f.backend.LiveHandles(), 0);
    QCOMPARE(f->SendSearchRequest(), quint32(QVZ_ERR_GENERAL));
    QCOMPARE(f->SendRelease(), quint32(QVZ_ERR_NTWK_SEND));
    QVERIFY(f.backend.Sent().isEmpty());
    QCOMPARE(f.backend.captureOpens.load(), 1);

    f.selected.Set(QStringLiteral("fake1"), kOtherOwnMac);
    f.backend.failOpen = true;
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("cannot open fake1"));
    QCOMPARE(f->NotifyNetworkIFChange(), -1);
    QVERIFY(!f.backend.HasCapture());
    f.backend.failOpen = false;
    QCOMPARE(f->NotifyNetworkIFChange(), 0);
    QVERIFY(f.backend.HasCapture());
    QCOMPARE(f->SendSearchRequest(), 0u);
    const QList<FakeHandleRecord> records = f.backend.Records();
    QCOMPARE(records.last().deviceName, QStringLiteral("fake1"));
    QVERIFY(!records.last().capture);
    const SentFrame search = Parse(f.backend.Sent().last());
    QCOMPARE(Mac(search.packet.senderMac), kOtherOwnMac);
    QCOMPARE(f.backend.Sent().last().mid(6, 6), kOtherOwnMac);

    // While suspended, device requests give up without a frame.
    QCOMPARE(f.OnWindow([](CNetworkController &c) { return c.SetSuspendCommandRequest(true); }), 0);
    f.backend.ClearSent();
    StWPCFunctionReply reply;
    QCOMPARE(f->FunctionRequestGet(Raw(kSwitchMac), "system-name", 0, 0, 0, reply), quint32(QVZ_ERR_GENERAL));
    QVERIFY(f.backend.Sent().isEmpty());
    QCOMPARE(f.OnWindow([](CNetworkController &c) { return c.SetSuspendCommandRequest(false); }), 0);
    QCOMPARE(f->FunctionRequestGet(Raw(kSwitchMac), "system-name", 0, 0, 0, reply), quint32(QVZ_ERR_NTWK_TIMEOUT));
    QVERIFY(!f.backend.Sent().isEmpty());
}

void TestFacadeController::listsCaptureInterfaces()
{
    Facade f;
    QList<StAllDevs> list;

    QCOMPARE(f->GetAllDevs(nullptr), int(QVZ_ERR_PARAM));
    QCOMPARE(f->GetAllDevs(&list), -1); // the library lists nothing
    QVERIFY(list.isEmpty());
    f.backend.listFails = true;
    QCOMPARE(f->GetAllDevs(&list), -1);
    QVERIFY(list.isEmpty());
    f.backend.listFails = false;

    StWPCIfData eth{QStringLiteral("eth0"), QStringLiteral("Wired"), {0x00, 0x11, 0x22, 0x33, 0x44, 0x55}};
    StWPCIfData lo{QStringLiteral("lo"), QString(), {}};
    f.backend.devices = {eth, lo};
    list.append(StAllDevs{QStringLiteral("kept"), QString(), {}});
    QCOMPARE(f->GetAllDevs(&list), 0);
    QCOMPARE(list.size(), 3);
    QCOMPARE(list[0].name, QStringLiteral("kept"));
    QCOMPARE(list[1].name, QStringLiteral("eth0"));
    QCOMPARE(list[1].description, QStringLiteral("Wired"));
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(list[1].mac), 6), QByteArray::fromHex("001122334455"));
    QCOMPARE(list[2].name, QStringLiteral("lo"));
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(list[2].mac), 6), QByteArray(6, '\0'));
}

// The facade asks the network manager before every request (the engine never asks
// upward); with the one switch it names, the agent list goes out empty.
void TestFacadeController::searchAsksTheNetworkManager()
{
    Facade f;
    f->NotifyNetworkIFChange();
    QCOMPARE(f->SendSearchRequest(), 0u);
    QCOMPARE(f->SendSearchRequest(), 0u);
    QCOMPARE(f.manager.asked.load(), 2);
    const QByteArray frame = f.backend.Sent().last();
    QCOMPARE(frame.size(), 60);
    // value 30, this interface as manager, an empty SEQUENCE of agents.
    QVERIFY(frame.mid(14).contains(QByteArray::fromHex("6082000f" "02011e" "0406020000000001" "30820000")));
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

    Facade f(true);
    QCOMPARE(f->SendSearchRequest(), 0u);
    const qint32 id = Parse(f.backend.Sent().last()).packet.messageId;
    const QByteArray port1 = QByteArray::fromHex("001122334455");
    const QByteArray port3 = QByteArray::fromHex("00aabbccddee");
    QVERIFY(f.backend.Receive(FromSwitch(
        0, id,
        App(WPC_OP_SEARCH_REPLY, Int(1) + Oct(kSwitchMac) + Int(2) + Oct(modelText) + Oct("core-switch")
                                     + Seq(Oct(port1) + Oct(QByteArray(6, '\0')) + Oct(port3))))));
    QVERIFY(f.backend.WaitIdle());

    StSearchReply reply;
    memset(&reply, 0x5A, sizeof reply); // the facade must write every field it hands on
    QCOMPARE(f->GetSearchReply(&reply), quint32(QVZ_NTWK_SEARCHREP_EXIST));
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

    QCOMPARE(f->GetSearchReply(&reply), quint32(QVZ_NTWK_SEARCHREP_NONE));
    QCOMPARE(f->GetSearchReply(nullptr), quint32(QVZ_ERR_PARAM));
}

// A search sent while the replies to the one before are on their way keeps those
// replies; a reply to a search older than the last few the interface sent is dropped.
void TestFacadeController::searchReplyOfAnOlderRequestIsDropped()
{
    Facade f(true);
    QCOMPARE(f->SendSearchRequest(), 0u);
    const qint32 old = Parse(f.backend.Sent().last()).packet.messageId;
    for (int i = 0; i < CWinPcapNIF::kSearchIdsKept; ++i)
        QCOMPARE(f->SendSearchRequest(), 0u);
    const QList<QByteArray> sent = f.backend.Sent();
    const qint32 previous = Parse(sent.at(sent.size() - 2)).packet.messageId;
    const QByteArray body = App(WPC_OP_SEARCH_REPLY, Int(1) + Oct(kSwitchMac) + Int(2) + Oct("X") + Oct("s") + Seq({}));
    QVERIFY(f.backend.Receive(FromSwitch(0, old, body)));
    QVERIFY(f.backend.Receive(FromSwitch(0, previous, body)));
    QVERIFY(f.backend.WaitIdle());
    StSearchReply reply;
    QCOMPARE(f->GetSearchReply(&reply), quint32(QVZ_NTWK_SEARCHREP_EXIST));
    QCOMPARE(f->GetSearchReply(&reply), quint32(QVZ_NTWK_SEARCHREP_NONE));

    QList<QByteArray> senders;
    QCOMPARE(f->GetSearchRequestSenderList(nullptr), quint32(QVZ_ERR_PARAM));
    QCOMPARE(f->GetSearchRequestSenderList(&senders), 0u);
    f.selected.Clear();
    f->NotifyNetworkIFChange();
    QCOMPARE(f->GetSearchRequestSenderList(&senders), quint32(QVZ_NTWK_SEARCHREQ_NOIF));
    QCOMPARE(f->SendSearchRequest(), quint32(QVZ_ERR_GENERAL));
}

// Get, set, reset and execute by key are the facade's, on the caller's thread.
void TestFacadeController::functionRequestsGoThroughTheFacade()
{
    Facade f(true);
    FakeWinPcapBackend *backend = &f.backend;
    backend->onSend = [backend](const QByteArray &frame) {
        const SentFrame s = Parse(frame);
        if (s.packet.operation == WPC_OP_FUNCTION_REQUEST)
            backend->Receive(FromSwitch(0, s.packet.messageId, App(WPC_OP_FUNCTION_REPLY, Int(0) + Int(0) + Oct("sw1"))));
        if (s.packet.operation == WPC_OP_INIT_REQUEST)
            backend->Receive(FromSwitch(0, s.packet.messageId, App(WPC_OP_INIT_REPLY, Int(0))));
    };
    QvzTiming::SetScalePercent(50);
    auto restore = qScopeGuard([] { QvzTiming::SetScalePercent(1); });
    const quint8 *mac = Raw(kSwitchMac);
    StWPCFunctionReply reply;
    QCOMPARE(f->FunctionRequestGet(mac, "system-name", 0, 0, 0, reply), 0u);
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(reply.value.octets)), QByteArray("sw1"));
    QCOMPARE(f->FunctionRequestSetText(mac, "system-name", 0, 0, 0, "core"), 0u);
    QCOMPARE(f->FunctionRequestSetInteger(mac, "led-brightness", 0, 0, 0, 2), 0u);
    QCOMPARE(f->FunctionRequestReset(mac, "led-brightness", 0, 0, 0), 0u);
    QCOMPARE(f->FunctionRequestExec(mac, "clear-macaddress-table", 0, 0, 0), 0u);
    QCOMPARE(f->InitRequest(mac), 0u);
    QList<int> accesses;
    for (const QByteArray &frame : f.backend.Sent()) {
        const SentFrame s = Parse(frame);
        if (s.packet.operation == WPC_OP_FUNCTION_REQUEST)
            accesses << int(frame.at(14 + 4 + 3 + 3 + 8 + 8 + 4 + 3 + 2));
    }
    QCOMPARE(accesses, (QList<int>{2, 0, 0, 1, 3}));
    // Without a request policy the facade knows no model: nothing is offered.
    StNetworkControllerSeams bare;
    bare.backend = &f.backend;
    std::unique_ptr<CNetworkController> noPolicy =
        QvzOnWindowThread([&bare] { return std::make_unique<CNetworkController>(bare); });
    auto takeDown = qScopeGuard([&noPolicy] {
        QvzOnWindowThread([&noPolicy] {
            const CQvzProgramEnd end;
            noPolicy.reset();
        });
    });
    QCOMPARE(noPolicy->FunctionRequestGet(mac, "system-name", 0, 0, 0, reply), 0u);
    QCOMPARE(reply.replyType, 6u);
}

void TestFacadeController::eventsInOrderAndDropRules()
{
    Facade f;
    StEventData out;
    QCOMPARE(f->GetEventData(&out), quint32(QVZ_NTWK_EVENT_NONE));
    QCOMPARE(f->GetEventData(nullptr), quint32(QVZ_ERR_PARAM));

    QCOMPARE(f->SetEventData(Event(kSwitchMac, 21, 1)), 0);
    QCOMPARE(f->SetEventData(Event(QByteArray(6, '\0'), 0x10000001)), 0); // no MAC: dropped
    StEventData safeMode = Event(QByteArray(6, '\0'), WPC_EVENT_DANTE_SAFE_MODE);
    memcpy(safeMode.deviceName, "stage-box", 9);
    QCOMPARE(f->SetEventData(safeMode), 0); // known only by name: kept
    QCOMPARE(f->SetEventData(Event(kSwitchMac, 22, 2)), 0);

    QCOMPARE(f->GetEventData(&out), quint32(QVZ_NTWK_EVENT_EXIST));
    QCOMPARE(out.eventNum, 21u);
    QCOMPARE(out.port, 1u);
    QCOMPARE(f->GetEventData(&out), quint32(QVZ_NTWK_EVENT_EXIST));
    QCOMPARE(out.eventNum, quint32(WPC_EVENT_DANTE_SAFE_MODE));
    QCOMPARE(QByteArray(out.deviceName), QByteArray("stage-box"));
    QCOMPARE(f->GetEventData(&out), quint32(QVZ_NTWK_EVENT_EXIST));
    QCOMPARE(out.eventNum, 22u);
    QCOMPARE(f->GetEventData(&out), quint32(QVZ_NTWK_EVENT_NONE));
}

void TestFacadeController::eventQueueIsBounded()
{
    Facade f;
    const int capacity = CEventDataQueue::kDefaultCapacity;
    for (int i = 0; i < capacity; ++i)
        f->SetEventData(Event(kSwitchMac, 21, quint32(i)));
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("event queue full .* oldest event dropped"));
    f->SetEventData(Event(kSwitchMac, 21, quint32(capacity)));

    // The oldest record made room; the newest is the last one out.
    StEventData out;
    QCOMPARE(f->GetEventData(&out), quint32(QVZ_NTWK_EVENT_EXIST));
    QCOMPARE(out.port, 1u);
    int count = 1;
    while (f->GetEventData(&out) == QVZ_NTWK_EVENT_EXIST)
        ++count;
    QCOMPARE(count, capacity);
    QCOMPARE(out.port, quint32(capacity));
}

void TestFacadeController::trapsFromTheWireReachTheQueue()
{
    Facade f(true);
    QVERIFY(f.backend.Receive(LinkDownTrap(4)));
    QVERIFY(f.backend.Receive(LinkDownTrap(5)));

    QList<StEventData> events;
    auto drain = [&] {
        StEventData e;
        while (f->GetEventData(&e) == QVZ_NTWK_EVENT_EXIST)
            events << e;
        return events.size();
    };
    QTRY_COMPARE_WITH_TIMEOUT(drain(), 2, 5000);
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(events[0].mac), 6), kSwitchMac);
    QCOMPARE(events[0].eventNum, 22u);
    QCOMPARE(events[0].port, 4u);
    QCOMPARE(events[1].port, 5u);
    QVERIFY(f.EndAtClose());
}

void TestFacadeController::everyQueuedThingWakesTheConsumer_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("search reply") << QStringLiteral("reply");
    QTest::newRow("another manager's search request") << QStringLiteral("request");
    QTest::newRow("trap") << QStringLiteral("trap");
    QTest::newRow("event of the Dante layer") << QStringLiteral("event");
}

// What the monitor thread sleeps on: one call for each thing queued, on the queuing
// thread, after the thing can be taken; none once the wake is cleared.
void TestFacadeController::everyQueuedThingWakesTheConsumer()
{
    QFETCH(QString, kind);
    Facade f(true);
    QCOMPARE(f->SendSearchRequest(), 0u);
    const qint32 id = Parse(f.backend.Sent().last()).packet.messageId;
    const QByteArray reply = FromSwitch(
        0, id, App(WPC_OP_SEARCH_REPLY, Int(1) + Oct(kSwitchMac) + Int(2) + Oct("X") + Oct("s") + Seq({})));
    const QByteArray request =
        Frame(kGroup12, kSwitchMac, WPC_ETHERTYPE_VRMP,
              Payload(0, 3, kSwitchMac, kGroup12, App(WPC_OP_SEARCH_REQUEST, Int(30) + Oct(kSwitchMac) + Seq({}))));
    auto queue = [&] {
        if (kind == QStringLiteral("reply"))
            QVERIFY(f.backend.Receive(reply));
        else if (kind == QStringLiteral("request"))
            QVERIFY(f.backend.Receive(request));
        else if (kind == QStringLiteral("trap"))
            QVERIFY(f.backend.Receive(LinkDownTrap(4)));
        else
            f->SetEventData(Event(kSwitchMac, 21, 1));
        QVERIFY(f.backend.WaitIdle());
    };
    // Whether the queued thing was there to take when its wake came.
    auto takeOne = [&f, &kind] {
        if (kind == QStringLiteral("reply")) {
            StSearchReply r;
            return f->GetSearchReply(&r) == QVZ_NTWK_SEARCHREP_EXIST;
        }
        if (kind == QStringLiteral("request")) {
            QList<QByteArray> senders;
            return f->GetSearchRequestSenderList(&senders) == QVZ_NTWK_SEARCHREQ_RECV;
        }
        StEventData e;
        return f->GetEventData(&e) == QVZ_NTWK_EVENT_EXIST;
    };
    std::atomic<int> wakes{0};
    std::atomic<int> takenAtWake{0};
    QVERIFY(f->SetQueueWake([&] {
        ++wakes;
        if (takeOne())
            ++takenAtWake;
    }));
    queue();
    queue();
    QTRY_COMPARE_WITH_TIMEOUT(wakes.load(), 2, 5000);
    QCOMPARE(takenAtWake.load(), 2);

    QVERIFY(f->SetQueueWake({}));
    queue();
    bool took = false;
    QTRY_VERIFY_WITH_TIMEOUT(took = took || takeOne(), 5000);
    QCOMPARE(wakes.load(), 2);
    QVERIFY(f.EndAtClose());
}

// The receive thread hands traps to the facade's queue. Destroying the facade while
// traps arrive ends that thread (breaking its read, which here would block for 30 s)
// and closes both handles before the queue goes; the sanitizers see any write into
// a destroyed queue.
void TestFacadeController::teardownStopsTheReceiveThreadFirst()
{
    for (int round = 0; round < 20; ++round) {
        Facade f(true);
        QVERIFY(f->SendSearchRequest() == 0); // the send handle is open too
        QTRY_COMPARE(f.backend.Reading(), 1);
        QCOMPARE(f.backend.LiveHandles(), 2);
        for (int i = 0; i < 50; ++i)
            f.backend.Receive(LinkDownTrap(i + 1));
        QElapsedTimer timer;
        timer.start();
        QvzOnWindowThread([&f] {
            const CQvzProgramEnd end;
            f.facade.reset();
        });
        QVERIFY2(timer.elapsed() < 5000, qPrintable(QString::number(timer.elapsed())));
        QCOMPARE(f.backend.LiveHandles(), 0);
        QVERIFY(!f.backend.HasCapture());
    }
}

// With the Dante features off every question is refused (-1) before its arguments
// are looked at, nothing is written to its outputs, the life cycle does nothing and
// gives 0, and no device is alive.
void TestFacadeController::danteOff_data()
{
    QTest::addColumn<int>("operation");
    const char *names[] = {"GetDeviceName", "GetInputFlow",   "GetOutputFlow", "GetSampleRate",
                           "GetBitDepth",   "GetLatency",     "GetPortStatus", "GetIfStatus",
                           "GetClockStatus", "GetManufacturerName", "GetPullUpDown"};
    for (int i = 0; i < int(sizeof names / sizeof names[0]); ++i)
        QTest::newRow(names[i]) << i;
}

void TestFacadeController::danteOff()
{
    QFETCH(int, operation);
    // As the facade's own: built and initialised on the window's thread and taken down
    // at the program's end; started, asked and ended here, a worker, as by the facade's
    // Dante worker and the status pollers.
    std::unique_ptr<CDanteController> owned =
        QvzOnWindowThread([] { return std::make_unique<CDanteController>(); });
    auto takeDown = qScopeGuard([&owned] {
        QvzOnWindowThread([&owned] {
            const CQvzProgramEnd end;
            owned.reset();
        });
    });
    CDanteController &dante = *owned;
    QCOMPARE(QvzOnWindowThread([&dante] { return dante.Initialize(); }), 0u);
    QCOMPARE(dante.Start(), 0u);
    QVERIFY(!dante.IsActive());
    QCOMPARE(dante.SetUseIfIndexNum(3), 0u);

    const quint32 off = QVZ_ERR_GENERAL;
    std::string text("kept");
    std::string other("kept");
    StDanteFlowData flows;
    flows.maxFlows = 7;
    quint32 value = 7;
    StDantePortStatus portStatus;
    portStatus.primaryRxErrors = 7;
    StDanteIfStatus ifStatus;
    ifStatus.redundancy = 7;
    bool mute = true;
    bool locked = true;
    QList<QString> states{QStringLiteral("kept")};
    const std::string name("dev");
    for (bool nullArguments : {false, true}) {
        quint32 rc = 0;
        switch (operation) {
        case 0: rc = dante.GetDeviceName(nullArguments ? nullptr : Raw(kSwitchMac), nullArguments ? nullptr : &text); break;
        case 1: rc = dante.GetInputFlow(name, nullArguments ? nullptr : &flows); break;
        case 2: rc = dante.GetOutputFlow(name, nullArguments ? nullptr : &flows); break;
        case 3: rc = dante.GetSampleRate(name, nullArguments ? nullptr : &value); break;
        case 4: rc = dante.GetBitDepth(name, nullArguments ? nullptr : &value); break;
        case 5: rc = dante.GetLatency(name, nullArguments ? nullptr : &value); break;
        case 6: rc = dante.GetPortStatus(name, nullArguments ? nullptr : &portStatus, true); break;
        case 7: rc = dante.GetIfStatus(name, nullArguments ? nullptr : &ifStatus, Raw(kSwitchMac)); break;
        case 8: rc = dante.GetClockStatus(name, nullArguments ? nullptr : &mute, &locked, &states); break;
        case 9: rc = dante.GetManufacturerName(name, nullArguments ? nullptr : &text, &other); break;
        case 10: rc = dante.GetPullUpDown(name, nullArguments ? nullptr : &value); break;
        }
        QCOMPARE(rc, off);
    }
    QCOMPARE(text, std::string("kept"));
    QCOMPARE(other, std::string("kept"));
    QCOMPARE(flows.maxFlows, 7u);
    QCOMPARE(value, 7u);
    QCOMPARE(portStatus.primaryRxErrors, 7u);
    QCOMPARE(ifStatus.redundancy, 7u);
    QVERIFY(mute && locked);
    QCOMPARE(states, QList<QString>{QStringLiteral("kept")});
    QVERIFY(!dante.IsAlive(Raw(kSwitchMac)));
    QVERIFY(!dante.IsAlive(nullptr));
    QCOMPARE(dante.Reset(), 0u);
    QCOMPARE(dante.Terminate(), 0u);
    QVERIFY(!dante.IsActive());

    // The facade starts and ends the Dante controller with the protocol.
    Facade f(true);
    QCOMPARE(f.OnWindow([](CNetworkController &c) { return c.Reset(); }), 0);
    QCOMPARE(f.OnWindow([](CNetworkController &c) { return c.SetUseIfIndexNum(3); }), 0);
    QVERIFY(f.EndAtClose());
}

QVZ_TEST_WORKER_MAIN(TestFacadeController)
#include "tst_facade_controller.moc"
