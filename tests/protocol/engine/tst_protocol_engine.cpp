#include <QtTest>

#include "support/FakeWinPcap.h"
#include "support/VrmpTestFrames.h"
#include "common/QvzTiming.h"
#include "facade/CEventDataQueue.h"
#include "protocol/engine/CWinPcapController.h"
#include "support/FakeHost.h"

#include <memory>
#include <thread>

using namespace VrmpTest;

namespace {

const QByteArray kOwnMac = QByteArray::fromHex("020000000001");
const QByteArray kSwitchMac = QByteArray::fromHex("00a0de112233");
const QByteArray kOtherMac = QByteArray::fromHex("00a0de445566");
const QByteArray kGroup12 = QByteArray::fromHex("034b7c00e812");
const QByteArray kGroup13 = QByteArray::fromHex("034b7c00e813");
const QByteArray kGroup14 = QByteArray::fromHex("034b7c00e814");
const QByteArray kGroup15 = QByteArray::fromHex("034b7c00e815");

const quint8 *Raw(const QByteArray &b) { return reinterpret_cast<const quint8 *>(b.constData()); }

// A frame as a switch sends it to this system.
QByteArray FromSwitch(int kind, int id, const QByteArray &body, const QByteArray &sender = kSwitchMac,
                      const QByteArray &dst = kGroup13, quint16 etherType = WPC_ETHERTYPE_VRMP)
{
    return Frame(dst, sender, etherType, Payload(kind, id, sender, kOwnMac, body));
}

QByteArray FunctionReply(int id, const QByteArray &sender = kSwitchMac)
{
    return FromSwitch(0, id, App(WPC_OP_FUNCTION_REPLY, Int(0) + Int(0) + Oct("sw1")), sender);
}

StWPCSwitchPacket FunctionPacket(int sequenceIndex)
{
    StWPCSwitchPacket p{};
    p.operation = WPC_OP_FUNCTION_REQUEST;
    p.body.functionRequest.sequenceIndex = sequenceIndex;
    p.body.functionRequest.access = 2;
    p.body.functionRequest.functionId = 0x0106;
    p.body.functionRequest.valueKind = WPC_VALUE_NULL;
    return p;
}

QList<quint32> Operations(const QList<QByteArray> &frames)
{
    QList<quint32> ops;
    for (const QByteArray &f : frames)
        ops.append(Parse(f).packet.operation);
    return ops;
}

// A controller on a fake capture device; threads started on request.
struct Engine {
    FakeWinPcapBackend backend;
    std::unique_ptr<CWinPcapController> ctl;

    explicit Engine(std::function<void(const QByteArray &)> responder = {}, bool start = true)
    {
        backend.onSend = std::move(responder);
        ctl = std::make_unique<CWinPcapController>(&backend);
        ctl->SetAddressSource([] { return QStringList(); });
        ctl->Initialize();
        ctl->OpenDevice(QStringLiteral("fake0"));
        if (start)
            ctl->Start();
    }
};

} // namespace

class TestProtocolEngine : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void replyMatching_data();
    void replyMatching();
    void retriesAndAbort_data();
    void retriesAndAbort();
    void replyDuringLaterAttemptCompletes();
    void refusedStoppedAndReleased();
    void waitTableDropsDuplicateAndLateReplies();
    void messageIdsWrap();
    void receiveFilter_data();
    void receiveFilter();
    void searchRepliesMatchLatestRequest();
    void foreignSearchRequestSenders();
    void trapsBecomeEvents_data();
    void trapsBecomeEvents();
    void eventQueueBoundAndOrder();
    void terminateStopsThreadsPromptly();
    void captureErrorsReopenTheDevice();
    void addressWatchComparesTheList();
    void initRequestRepeatsOnBusyAndIsCapped_data();
    void initRequestRepeatsOnBusyAndIsCapped();
    void deviceListAndOpen();

private:
    FakeHost m_host;
};

void TestProtocolEngine::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    QvzTiming::SetScalePercent(1); // a 3000 ms attempt waits 30 ms
}

void TestProtocolEngine::init()
{
    m_host.selected.Set(QStringLiteral("fake0"), kOwnMac);
}

void TestProtocolEngine::replyMatching_data()
{
    QTest::addColumn<QByteArray>("sender");
    QTest::addColumn<int>("idOffset");
    QTest::addColumn<quint32>("result");
    QTest::newRow("the target's reply with the request's id completes it") << kSwitchMac << 0 << 0u;
    QTest::newRow("the same id from another switch is dropped") << kOtherMac << 0 << quint32(QVZ_ERR_NTWK_TIMEOUT);
    QTest::newRow("the target's reply to another id is dropped") << kSwitchMac << 1 << quint32(QVZ_ERR_NTWK_TIMEOUT);
}

void TestProtocolEngine::replyMatching()
{
    QFETCH(QByteArray, sender);
    QFETCH(int, idOffset);
    QFETCH(quint32, result);
    FakeWinPcapBackend *backend = nullptr;
    Engine e([&](const QByteArray &frame) {
        const SentFrame s = Parse(frame);
        if (s.packet.operation == WPC_OP_FUNCTION_REQUEST)
            backend->Receive(FunctionReply(s.packet.messageId + idOffset, sender));
    });
    backend = &e.backend;
    StWPCSwitchPacket p = FunctionPacket(0);
    // A reply ends the wait at once, so the completing row can afford a long time-out.
    const int timeout = result == 0 ? 10000 : QvzTiming::Ms(QvzTiming::RequestTimeout);
    QCOMPARE(e.ctl->SendPacket(p, Raw(kSwitchMac), true, 0, false, 0, WPC_KIND_BASIC, timeout), result);
    if (result == 0) {
        QCOMPARE(p.operation, quint32(WPC_OP_FUNCTION_REPLY));
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(p.body.functionReply.value.octets)), QByteArray("sw1"));
        QCOMPARE(Mac(p.senderMac), kSwitchMac);
    }
}

void TestProtocolEngine::retriesAndAbort_data()
{
    QTest::addColumn<quint32>("operation");
    QTest::addColumn<int>("sequenceIndex");
    QTest::addColumn<int>("retries");
    QTest::addColumn<QList<quint32>>("frames");
    QTest::newRow("a first page is tried retries+1 times, each followed by an abort")
        << quint32(WPC_OP_FUNCTION_REQUEST) << 0 << 1 << QList<quint32>{8, 6, 8, 6};
    QTest::newRow("a later page gets one abort and is not sent again")
        << quint32(WPC_OP_FUNCTION_REQUEST) << 1 << 3 << QList<quint32>{8, 6};
    QTest::newRow("other requests are retried without aborts")
        << quint32(WPC_OP_FWUP_READY_REQUEST) << 0 << 2 << QList<quint32>{2, 2, 2};
}

void TestProtocolEngine::retriesAndAbort()
{
    QFETCH(quint32, operation);
    QFETCH(int, sequenceIndex);
    QFETCH(int, retries);
    QFETCH(QList<quint32>, frames);
    Engine e;
    StWPCSwitchPacket p = FunctionPacket(sequenceIndex);
    p.operation = operation;
    QCOMPARE(e.ctl->SendPacket(p, Raw(kSwitchMac), true, retries, false, 0, WPC_KIND_BASIC,
                               QvzTiming::Ms(QvzTiming::RequestTimeout)), quint32(QVZ_ERR_NTWK_TIMEOUT));
    const QList<QByteArray> sent = e.backend.Sent();
    QCOMPARE(Operations(sent), frames);
    // Every attempt carries one id; each abort draws its own and goes to the same switch.
    const qint32 requestId = Parse(sent.first()).packet.messageId;
    for (const QByteArray &f : sent) {
        const SentFrame s = Parse(f);
        QVERIFY(s.decoded);
        QCOMPARE(Mac(s.packet.targetMac), kSwitchMac);
        QCOMPARE(s.dst, kGroup12);
        if (s.packet.operation == operation)
            QCOMPARE(s.packet.messageId, requestId);
        else
            QVERIFY(s.packet.messageId != requestId);
    }
}

void TestProtocolEngine::replyDuringLaterAttemptCompletes()
{
    // The switch answers the first attempt late, while the second waits: same id, so it counts.
    FakeWinPcapBackend *backend = nullptr;
    int requests = 0;
    Engine e([&](const QByteArray &frame) {
        const SentFrame s = Parse(frame);
        if (s.packet.operation == WPC_OP_FUNCTION_REQUEST && ++requests == 2)
            backend->Receive(FunctionReply(s.packet.messageId));
    });
    backend = &e.backend;
    StWPCSwitchPacket p = FunctionPacket(0);
    QCOMPARE(e.ctl->SendPacket(p, Raw(kSwitchMac), true, 1, false, 0, WPC_KIND_BASIC, 300), 0u);
    QCOMPARE(requests, 2);
    QCOMPARE(Operations(e.backend.Sent()), (QList<quint32>{8, 6, 8}));
}

void TestProtocolEngine::refusedStoppedAndReleased()
{
    Engine e;
    StWPCSwitchPacket p = FunctionPacket(0);
    QCOMPARE(e.ctl->SendPacket(p, Raw(kSwitchMac), true, -1, false, 0, 0, 1000), quint32(QVZ_ERR_GENERAL));
    QCOMPARE(e.backend.Sent().size(), 0);

    // Suspend while a request waits a long time: it gives up at once.
    quint32 rc = 0;
    QElapsedTimer timer;
    timer.start();
    std::thread waiter([&] { rc = e.ctl->SendPacket(p, Raw(kSwitchMac), true, 0, false, 0, 0, 60000); });
    QTRY_COMPARE(e.backend.Sent().size(), 1);
    e.ctl->SetSuspendCommandRequest(true);
    waiter.join();
    QCOMPARE(rc, quint32(QVZ_ERR_GENERAL));
    QVERIFY(timer.elapsed() < 10000);
    QCOMPARE(e.ctl->AbortRequest(Raw(kSwitchMac)), quint32(QVZ_ERR_GENERAL));
    e.ctl->SetSuspendCommandRequest(false);

    // Without a selected interface nothing goes out.
    m_host.selected.Clear();
    QCOMPARE(e.ctl->SearchRequest(), quint32(QVZ_ERR_GENERAL));
    QCOMPARE(e.ctl->AbortRequest(Raw(kSwitchMac)), quint32(QVZ_ERR_NTWK_SEND));
    m_host.selected.Set(QStringLiteral("fake0"), kOwnMac);

    // After Terminate requests are refused, but the release still goes out.
    e.ctl->Terminate();
    e.backend.ClearSent();
    QCOMPARE(e.ctl->SendPacket(p, Raw(kSwitchMac), true, 0, false, 0, 0, 1000), quint32(QVZ_ERR_GENERAL));
    QCOMPARE(e.ctl->AbortRequest(Raw(kSwitchMac)), quint32(QVZ_ERR_GENERAL));
    QCOMPARE(e.ctl->SearchRequest(), quint32(QVZ_ERR_GENERAL));
    QCOMPARE(e.ctl->Release(), 0u);
    const QList<QByteArray> sent = e.backend.Sent();
    QCOMPARE(sent.size(), 1);
    QCOMPARE(Parse(sent[0]).packet.operation, quint32(WPC_OP_RELEASE));
    QCOMPARE(Mac(Parse(sent[0]).packet.targetMac), kGroup12);
}

void TestProtocolEngine::waitTableDropsDuplicateAndLateReplies()
{
    FakeWinPcapBackend backend;
    CWinPcapNIF link(&backend);
    auto reply = [](int id, const char *text) {
        return FromSwitch(0, id, App(WPC_OP_FUNCTION_REPLY, Int(0) + Int(0) + Oct(text)));
    };
    auto text = [](const StWPCSwitchPacket &p) {
        return QByteArray(reinterpret_cast<const char *>(p.body.functionReply.value.octets));
    };
    StWPCSwitchPacket out{};

    // A second reply to an answered entry does not replace the first.
    link.AddWaitReply(7, Raw(kSwitchMac));
    QCOMPARE(link.TakeWaitReply(7, Raw(kSwitchMac), out), 0);
    QCOMPARE(link.ProcessFrame(Raw(reply(7, "first")), reply(7, "first").size()), 0);
    QCOMPARE(link.ProcessFrame(Raw(reply(7, "second")), reply(7, "second").size()), 0);
    QCOMPARE(link.TakeWaitReply(7, Raw(kSwitchMac), out), 1);
    QCOMPARE(text(out), QByteArray("first"));

    // A reply for which nobody waits any more changes nothing.
    QCOMPARE(link.ProcessFrame(Raw(reply(7, "late")), reply(7, "late").size()), 0);
    StWPCPacketInfo entry{};
    QCOMPARE(link.GetWaitReply(entry, 7), -1);

    // With two entries of one id, the reply fills the first.
    link.AddWaitReply(9, Raw(kSwitchMac));
    link.AddWaitReply(9, Raw(kSwitchMac));
    link.ProcessFrame(Raw(reply(9, "one")), reply(9, "one").size());
    QCOMPARE(link.TakeWaitReply(9, Raw(kSwitchMac), out), 1);
    QCOMPARE(link.TakeWaitReply(9, Raw(kSwitchMac), out), 0);
    QCOMPARE(link.DeleteWaitReply(9, Raw(kSwitchMac)), 0);
    QCOMPARE(link.TakeWaitReply(9, Raw(kSwitchMac), out), -1);
}

void TestProtocolEngine::messageIdsWrap()
{
    FakeWinPcapBackend backend;
    CWinPcapController ctl(&backend);
    QCOMPARE(ctl.GetMessageID(), 0);
    QCOMPARE(ctl.GetMessageID(), 1);
    QCOMPARE(ctl.GetMessageID(), 2);
    ctl.SetNextMessageID(2147483647);
    QCOMPARE(ctl.GetMessageID(), 2147483647);
    QCOMPARE(ctl.GetMessageID(), 0);
}

void TestProtocolEngine::receiveFilter_data()
{
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<bool>("sendFirst");
    QTest::addColumn<bool>("routed");
    const QByteArray initReply = App(WPC_OP_BULK_INIT_REPLY, Int(0) + Int(0) + QByteArray::fromHex("0500") + Int(4) + Int(1452));
    const QByteArray reply = App(1, Int(1) + Oct(kSwitchMac) + Int(2) + Oct("JXQ4710-8G") + Oct("sys") + Seq(QByteArray()));
    QTest::newRow("VRMP to :12 is decoded") << FromSwitch(0, 1, reply, kSwitchMac, kGroup12) << false << true;
    QTest::newRow("VRMP to :13 is decoded") << FromSwitch(0, 1, reply, kSwitchMac, kGroup13) << false << true;
    QTest::newRow("VRMP to :15 is decoded") << FromSwitch(0, 1, reply, kSwitchMac, kGroup15) << false << true;
    QTest::newRow("VRMP to :14 (other managers' requests) is dropped")
        << FromSwitch(0, 1, reply, kSwitchMac, kGroup14) << false << false;
    QTest::newRow("VRMP to this computer's own MAC is dropped")
        << FromSwitch(0, 1, reply, kSwitchMac, kOwnMac) << true << false;
    QTest::newRow("bulk before anything was sent is dropped")
        << FromSwitch(8, 1, initReply, kSwitchMac, kOwnMac, WPC_ETHERTYPE_BULK) << false << false;
    QTest::newRow("bulk to the last source MAC is accepted")
        << FromSwitch(8, 1, initReply, kSwitchMac, kOwnMac, WPC_ETHERTYPE_BULK) << true << true;
    QTest::newRow("bulk to another MAC is dropped")
        << FromSwitch(8, 1, initReply, kSwitchMac, kOtherMac, WPC_ETHERTYPE_BULK) << true << false;
    QTest::newRow("another EtherType is dropped")
        << FromSwitch(0, 1, reply, kSwitchMac, kGroup13, 0x0800) << false << false;
    QTest::newRow("a header alone is dropped") << kGroup13 + kSwitchMac + QByteArray::fromHex("e812") << false << false;
    QTest::newRow("a 2000-byte frame is decoded from its first 1600 payload bytes")
        << (FromSwitch(0, 1, reply, kSwitchMac, kGroup13) + QByteArray(2000, '\x07')).left(2000) << false << true;
    QTest::newRow("an undecodable payload is dropped")
        << Frame(kGroup13, kSwitchMac, WPC_ETHERTYPE_VRMP, QByteArray::fromHex("3100")) << false << false;
}

void TestProtocolEngine::receiveFilter()
{
    QFETCH(QByteArray, frame);
    QFETCH(bool, sendFirst);
    QFETCH(bool, routed);
    FakeWinPcapBackend backend;
    CWinPcapNIF link(&backend);
    if (sendFirst) {
        const QByteArray payload(46, '\0');
        QCOMPARE(link.SendData(Raw(payload), payload.size(), WPC_KIND_BASIC, Raw(kSwitchMac)), 0);
    }
    QCOMPARE(link.ProcessFrame(Raw(frame), frame.size()), routed ? 0 : -1);
}

void TestProtocolEngine::searchRepliesMatchLatestRequest()
{
    Engine e({}, false);
    QCOMPARE(e.ctl->SearchRequest(), 0u);
    QCOMPARE(e.ctl->SearchRequest(), 0u);
    const QList<QByteArray> sent = e.backend.Sent();
    QCOMPARE(sent.size(), 2);
    const SentFrame first = Parse(sent[0]);
    const SentFrame second = Parse(sent[1]);
    QCOMPARE(first.dst, kGroup12);
    QCOMPARE(first.etherType, WPC_ETHERTYPE_VRMP);
    QCOMPARE(Mac(second.packet.targetMac), kGroup12);
    QCOMPARE(sent[1].size(), 60); // 46-byte padded payload: no agents listed

    auto reply = [](int id, const QByteArray &sender) {
        return FromSwitch(0, id, App(1, Int(1) + Oct(sender) + Int(2) + Oct("JXQ4710-8G") + Oct("sys")
                                            + Seq(Oct(kOwnMac))), sender);
    };
    CWinPcapNIF &link = e.ctl->GetLink();
    for (const QByteArray &f : {reply(first.packet.messageId, kSwitchMac), reply(second.packet.messageId, kSwitchMac),
                                reply(second.packet.messageId, kOtherMac)})
        QCOMPARE(link.ProcessFrame(Raw(f), f.size()), 0);
    StWPCSwitchPacket p{};
    QCOMPARE(e.ctl->GetSearchReplyData(p), quint32(QVZ_NTWK_SEARCHREP_EXIST));
    QCOMPARE(Mac(p.senderMac), kSwitchMac);
    QCOMPARE(p.messageId, second.packet.messageId);
    QCOMPARE(e.ctl->GetSearchReplyData(p), quint32(QVZ_NTWK_SEARCHREP_EXIST));
    QCOMPARE(Mac(p.senderMac), kOtherMac);
    QCOMPARE(e.ctl->GetSearchReplyData(p), quint32(QVZ_NTWK_SEARCHREP_NONE));
}

void TestProtocolEngine::foreignSearchRequestSenders()
{
    Engine e({}, false);
    CWinPcapNIF &link = e.ctl->GetLink();
    auto request = [](const QByteArray &sender) {
        const QByteArray f = Frame(kGroup12, sender, WPC_ETHERTYPE_VRMP,
                                   Payload(0, 3, sender, kGroup12, App(0, Int(30) + Oct(sender) + Seq(QByteArray()))));
        return f;
    };
    for (const QByteArray &sender : {kOwnMac, kSwitchMac, kOtherMac, kSwitchMac}) {
        const QByteArray f = request(sender);
        QCOMPARE(link.ProcessFrame(Raw(f), f.size()), 0);
    }
    QList<QByteArray> senders;
    QCOMPARE(e.ctl->GetSearchRequestRcvData(nullptr), quint32(QVZ_ERR_PARAM));
    QCOMPARE(e.ctl->GetSearchRequestRcvData(&senders), quint32(QVZ_NTWK_SEARCHREQ_RECV));
    QCOMPARE(senders, (QList<QByteArray>{kSwitchMac, kOtherMac}));
    QCOMPARE(e.ctl->GetSearchRequestRcvData(&senders), 0u);
    QVERIFY(senders.isEmpty());

    // Without a selected interface the queue is emptied and nothing reported.
    const QByteArray f = request(kSwitchMac);
    link.ProcessFrame(Raw(f), f.size());
    m_host.selected.Clear();
    QCOMPARE(e.ctl->GetSearchRequestRcvData(&senders), quint32(QVZ_NTWK_SEARCHREQ_NOIF));
    m_host.selected.Set(QStringLiteral("fake0"), kOwnMac);
    QCOMPARE(e.ctl->GetSearchRequestRcvData(&senders), 0u);
}

void TestProtocolEngine::trapsBecomeEvents_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("recorded");
    QTest::addColumn<quint32>("eventNum");
    QTest::addColumn<quint32>("port");
    QTest::addColumn<quint32>("value");
    QTest::addColumn<quint32>("queueNum");
    QTest::addColumn<quint32>("detail");
    QTest::addColumn<QByteArray>("peer");
    const QByteArray none(6, '\0');
    auto notify = [](const char *type, const QByteArray &seq) { return App(0, Oct(QByteArray::fromHex(type)) + Seq(seq)); };

    QTest::newRow("link up with an invalid speed reports 11") << 0 << App(20, Int(3) + Int(12)) << true << 21u << 3u << 11u << 0u << 0u << none;
    QTest::newRow("link up with speed 0 keeps 0") << 0 << App(20, Int(3) + Int(0)) << true << 21u << 3u << 0u << 0u << 0u << none;
    QTest::newRow("link down") << 0 << App(21, Int(5)) << true << 22u << 5u << 0u << 0u << 0u << none;
    QTest::newRow("fan") << 0 << App(22, QByteArray()) << true << 1u << 0u << 0u << 0u << 0u << none;
    QTest::newRow("loop") << 0 << App(23, Int(8)) << true << 2u << 8u << 0u << 0u << 0u << none;
    QTest::newRow("backup active") << 1 << App(24, Int(2) + Int(1)) << true << 20u << 2u << 0u << 0u << 0u << none;
    QTest::newRow("backup unknown state") << 1 << App(24, Int(2) + Int(2)) << true << 0u << 2u << 0u << 0u << 0u << none;
    QTest::newRow("PoE state 13 is the guard band") << 1 << App(25, Int(4) + Int(13)) << true << 53u << 4u << 0u << 0u << 0u << none;
    QTest::newRow("PoE state 15 has no event") << 1 << App(25, Int(4) + Int(15)) << true << 0u << 4u << 0u << 0u << 0u << none;
    QTest::newRow("PoE state 22 is past the map") << 1 << App(25, Int(4) + Int(22)) << true << 0u << 4u << 0u << 0u << 0u << none;
    QTest::newRow("PoE controller has no port") << 1 << App(26, Int(2)) << true << 17u << 0u << 0u << 0u << 0u << none;
    QTest::newRow("system monitoring cleared row") << 4 << notify("0101", Int(29) + Int(7) + Int(5)) << true << 0x201D0001u << 0u << 0u << 0u << 5u << none;
    QTest::newRow("system monitoring item 17 is group 0x0D") << 4 << notify("0101", Int(17) + Int(3) + Int(1)) << true << 0x200D0000u << 0u << 0u << 0u << 1u << none;
    QTest::newRow("system monitoring unknown pair") << 4 << notify("0101", Int(11) + Int(0) + Int(5)) << true << 0u << 0u << 0u << 0u << 0u << none;
    QTest::newRow("stack information") << 4 << notify("0102", Int(9) + Int(0)) << true << 62u << 0u << 0u << 0u << 0u << none;
    QTest::newRow("SFP level under") << 4 << notify("0201", Int(6) + Int(1)) << true << 47u << 6u << 0u << 0u << 0u << none;
    QTest::newRow("SFP level unknown state has no port") << 4 << notify("0201", Int(6) + Int(7)) << true << 0u << 0u << 0u << 0u << 0u << none;
    QTest::newRow("transmit load over") << 4 << notify("0501", Int(6) + Int(3) + Int(2)) << true << 51u << 6u << 0u << 3u << 0u << none;
    QTest::newRow("second manager detected") << 4 << notify("0c01", Int(0) + Seq(Int(0) + Int(0) + Int(12) + Oct(kOtherMac))) << true << 67u << 12u << 0u << 0u << 0u << kOtherMac;
    QTest::newRow("second manager with flag 1") << 4 << notify("0c01", Int(0) + Seq(Int(1) + Int(0) + Int(12) + Oct(kOtherMac))) << true << 0u << 0u << 0u << 0u << 0u << none;
    QTest::newRow("notify type 0x0301 gives no record") << 4 << notify("0301", Int(1) + Int(1)) << false << 0u << 0u << 0u << 0u << 0u << none;
}

void TestProtocolEngine::trapsBecomeEvents()
{
    QFETCH(int, kind);
    QFETCH(QByteArray, body);
    QFETCH(bool, recorded);
    QFETCH(quint32, eventNum);
    QFETCH(quint32, port);
    QFETCH(quint32, value);
    QFETCH(quint32, queueNum);
    QFETCH(quint32, detail);
    QFETCH(QByteArray, peer);
    FakeWinPcapBackend backend;
    CWinPcapNIF link(&backend);
    CEventDataQueue queue;
    link.SetEventSink([&queue](const StEventData &e) { queue.SetEventData(e); });
    const QByteArray frame = FromSwitch(kind, 1, body);
    link.ProcessFrame(Raw(frame), frame.size());
    StEventData e{};
    QCOMPARE(queue.GetEventData(&e), recorded ? quint32(QVZ_NTWK_EVENT_EXIST) : quint32(QVZ_NTWK_EVENT_NONE));
    if (!recorded)
        return;
    QCOMPARE(Mac(e.mac), kSwitchMac);
    QCOMPARE(e.eventNum, eventNum);
    QCOMPARE(e.port, port);
    QCOMPARE(e.value, value);
    QCOMPARE(e.queueNum, queueNum);
    QCOMPARE(e.detail, detail);
    QCOMPARE(Mac(e.peerMac), peer);
    QCOMPARE(queue.GetEventData(&e), quint32(QVZ_NTWK_EVENT_NONE));
}

void TestProtocolEngine::eventQueueBoundAndOrder()
{
    CEventDataQueue queue(3);
    QCOMPARE(queue.GetEventData(nullptr), quint32(QVZ_ERR_PARAM));
    for (quint32 n = 1; n <= 4; ++n) {
        StEventData e{};
        e.mac[5] = 1;
        e.eventNum = n;
        if (n == 4)
            QTest::ignoreMessage(QtDebugMsg, QRegularExpression("event queue full \\(3\\), oldest event dropped"));
        queue.SetEventData(e);
    }
    // Without a MAC only the Dante safe-mode event is kept.
    StEventData nameless{};
    nameless.eventNum = 0x10000001;
    queue.SetEventData(nameless);
    QCOMPARE(queue.Count(), 3);
    StEventData e{};
    for (quint32 n = 2; n <= 4; ++n) {
        QCOMPARE(queue.GetEventData(&e), quint32(QVZ_NTWK_EVENT_EXIST));
        QCOMPARE(e.eventNum, n);
    }
    QCOMPARE(queue.GetEventData(&e), quint32(QVZ_NTWK_EVENT_NONE));
    nameless.eventNum = WPC_EVENT_DANTE_SAFE_MODE;
    queue.SetEventData(nameless);
    QCOMPARE(queue.GetEventData(&e), quint32(QVZ_NTWK_EVENT_EXIST));
    QCOMPARE(e.eventNum, WPC_EVENT_DANTE_SAFE_MODE);
}

void TestProtocolEngine::terminateStopsThreadsPromptly()
{
    // The fake read blocks for 30 s unless broken: stopping on a read time-out would hang here.
    Engine e;
    QTRY_VERIFY(e.ctl->IsActive());
    QElapsedTimer timer;
    timer.start();
    e.ctl->Terminate();
    QTRY_VERIFY_WITH_TIMEOUT(!e.ctl->IsActive(), 5000);
    QVERIFY(timer.elapsed() < 5000);
    QVERIFY(e.ctl->IsTerminate()); // the watch ends without clearing the flag
    e.ctl->Start();               // not restarted after Terminate
    QVERIFY(!e.ctl->IsActive());
}

void TestProtocolEngine::captureErrorsReopenTheDevice()
{
    Engine e;
    QCOMPARE(e.backend.captureOpens.load(), 1);
    // Errors that last the reopen delay make the receive thread open the device again.
    e.backend.SetCaptureError(true);
    QTRY_VERIFY(e.backend.captureOpens.load() >= 2);
    // A reopen that fails is repeated on every pass until it succeeds.
    e.backend.failOpen = true;
    const int attempts = e.backend.openAttempts.load();
    QTRY_VERIFY(e.backend.openAttempts.load() >= attempts + 3);
    e.backend.SetCaptureError(false);
    const int opens = e.backend.captureOpens.load();
    e.backend.failOpen = false;
    QTRY_VERIFY(e.backend.captureOpens.load() > opens);

    // And frames flow again through the new handle.
    FakeWinPcapBackend *backend = &e.backend;
    backend->onSend = [backend](const QByteArray &frame) {
        const SentFrame s = Parse(frame);
        if (s.packet.operation == WPC_OP_FUNCTION_REQUEST)
            backend->Receive(FunctionReply(s.packet.messageId));
    };
    StWPCSwitchPacket p = FunctionPacket(0);
    QCOMPARE(e.ctl->SendPacket(p, Raw(kSwitchMac), true, 0, false, 0, 0, 5000), 0u);
}

void TestProtocolEngine::addressWatchComparesTheList()
{
    FakeWinPcapBackend backend;
    CWinPcapController ctl(&backend);
    QMutex lock;
    QStringList addresses{QStringLiteral("192.168.1.10"), QStringLiteral("fe80::1")};
    std::atomic<int> looks{0};
    ctl.SetAddressSource([&] {
        QMutexLocker l(&lock);
        ++looks;
        return addresses;
    });
    ctl.Start();
    QTRY_COMPARE(ctl.GetAddressWatchReopenCount(), 1);
    QCOMPARE(backend.captureOpens.load(), 1);
    // The same addresses, looked at again and again: no reopen.
    const int seen = looks.load();
    QTRY_VERIFY(looks.load() >= seen + 3);
    QCOMPARE(ctl.GetAddressWatchReopenCount(), 1);
    // A change that keeps the total text length is still a change.
    {
        QMutexLocker l(&lock);
        addresses[0] = QStringLiteral("192.168.1.11");
    }
    QTRY_COMPARE(ctl.GetAddressWatchReopenCount(), 2);
    QCOMPARE(backend.captureOpens.load(), 2);
    ctl.Terminate();
    QTRY_VERIFY(!ctl.IsActive());
}

void TestProtocolEngine::initRequestRepeatsOnBusyAndIsCapped_data()
{
    QTest::addColumn<QList<int>>("statuses"); // status per init reply; -1 sends a reply without one
    QTest::addColumn<quint32>("result");
    QTest::addColumn<int>("inits");
    QTest::newRow("a reply without a status ends the exchange") << QList<int>{-1} << 0u << 1;
    QTest::newRow("busy, then done") << QList<int>{2, 2, 0} << 0u << 3;
    QTest::newRow("another status is done too") << QList<int>{5} << 0u << 1;
    QList<int> busy;
    for (int i = 0; i < CWinPcapController::kInitRepeatMax + 5; ++i)
        busy.append(2);
    QTest::newRow("a switch that stays busy is given up on")
        << busy << quint32(QVZ_ERR_GENERAL) << CWinPcapController::kInitRepeatMax + 1;
}

void TestProtocolEngine::initRequestRepeatsOnBusyAndIsCapped()
{
    QFETCH(QList<int>, statuses);
    QFETCH(quint32, result);
    QFETCH(int, inits);
    FakeWinPcapBackend *backend = nullptr;
    int n = 0;
    Engine e([&](const QByteArray &frame) {
        const SentFrame s = Parse(frame);
        if (s.packet.operation != WPC_OP_INIT_REQUEST)
            return;
        const int status = statuses.value(n++, 0);
        backend->Receive(FromSwitch(0, s.packet.messageId, App(WPC_OP_INIT_REPLY, status < 0 ? QByteArray() : Int(status))));
    });
    backend = &e.backend;
    // Attempts of 300 ms: an answer is never late enough to cause a second attempt.
    QvzTiming::SetScalePercent(10);
    auto restore = qScopeGuard([] { QvzTiming::SetScalePercent(1); });
    QCOMPARE(e.ctl->InitRequest(nullptr), quint32(QVZ_ERR_PARAM));
    if (result != 0)
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("InitRequest still busy"));
    QCOMPARE(e.ctl->InitRequest(Raw(kSwitchMac)), result);
    const QList<QByteArray> sent = e.backend.Sent();
    QCOMPARE(sent.size(), inits);
    QSet<qint32> ids;
    for (const QByteArray &f : sent)
        ids.insert(Parse(f).packet.messageId);
    QCOMPARE(ids.size(), inits); // each repetition is a new exchange with its own id
}

void TestProtocolEngine::deviceListAndOpen()
{
    FakeWinPcapBackend backend;
    CWinPcapController ctl(&backend);
    QList<StWPCIfData> list;
    QCOMPARE(ctl.GetDeviceList(nullptr), int(QVZ_ERR_PARAM));
    QCOMPARE(ctl.GetDeviceList(&list), -1);
    backend.listFails = true;
    QCOMPARE(ctl.GetDeviceList(&list), int(QVZ_ERR_NOIFLIST));
    backend.listFails = false;
    StWPCIfData dev{};
    dev.name = QStringLiteral("veth0");
    backend.devices.append(dev);
    QCOMPARE(ctl.GetDeviceList(&list), 0);
    QCOMPARE(list.size(), 1);
    QCOMPARE(list[0].name, QStringLiteral("veth0"));

    QCOMPARE(ctl.OpenDevice(QString()), int(QVZ_ERR_PARAM));
    backend.failOpen = true;
    QCOMPARE(ctl.OpenDevice(QStringLiteral("veth0")), -1);
    QVERIFY(!ctl.GetLink().IsDeviceOpen());
    backend.failOpen = false;
    QCOMPARE(ctl.OpenDevice(QStringLiteral("veth0")), 0);
    QVERIFY(ctl.GetLink().IsDeviceOpen());
    QCOMPARE(ctl.CloseDevice(), 0);
    QVERIFY(!ctl.GetLink().IsDeviceOpen());
}

QTEST_GUILESS_MAIN(TestProtocolEngine)
#include "tst_protocol_engine.moc"
