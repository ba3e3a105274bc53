// The capture link and the request engine on a fake capture device: the receive
// filter, the wait table, send-and-wait with retries and aborts, search queues,
// traps, the capture-error run and the reopen back-off, the address watch, the init
// exchange and the bulk read window.

#include <QtTest>

#include "support/FakeModelRegistry.h"
#include "support/FakeWinPcap.h"
#include "support/OwnTestHome.h"
#include "support/VrmpTestFrames.h"
#include "support/WindowThreadPart.h"
#include "support/WorkerMain.h"
#include "common/QvzCancelScope.h"
#include "common/QvzLog.h"
#include "common/QvzTiming.h"
#include "facade/CEventDataQueue.h"
#include "protocol/engine/CWinPcapController.h"

#include <atomic>
#include <chrono>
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

QByteArray FunctionReply(int id, const QByteArray &sender = kSwitchMac, const char *text = "sw1")
{
    return FromSwitch(0, id, App(WPC_OP_FUNCTION_REPLY, Int(0) + Int(0) + Oct(text)), sender);
}

QByteArray SearchReply(int id, const QByteArray &sender, qint64 firstNumber = 1)
{
    return FromSwitch(0, id, App(WPC_OP_SEARCH_REPLY, Int(firstNumber) + Oct(sender) + Int(2) + Oct("JXQ4710-8G")
                                                          + Oct("sys") + Seq(Oct(kOwnMac))),
                      sender);
}

QByteArray SearchRequestFrom(const QByteArray &sender)
{
    return Frame(kGroup12, sender, WPC_ETHERTYPE_VRMP,
                 Payload(0, 3, sender, kGroup12, App(0, Int(30) + Oct(sender) + Seq(QByteArray()))));
}

// A block of a bulk read as the switch sends it: to this computer's own MAC.
QByteArray BulkBlock(int id, quint32 block, const QByteArray &sender = kSwitchMac, int status = 0)
{
    const QByteArray data(8, char('A' + block % 26));
    return FromSwitch(8, id, App(WPC_OP_BULK_TRANSFER_REPLY, Int(status) + Int(block) + Oct(data)), sender, kOwnMac,
                      WPC_ETHERTYPE_BULK);
}

QString Text(const StWPCSwitchPacket &p)
{
    return QString::fromLatin1(reinterpret_cast<const char *>(p.body.functionReply.value.octets));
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

StWPCExchange Wait(int retries, int timeoutMs)
{
    return StWPCExchange::WaitReply(WPC_KIND_BASIC, retries, timeoutMs);
}

QList<quint32> Operations(const QList<QByteArray> &frames)
{
    QList<quint32> ops;
    for (const QByteArray &f : frames)
        ops.append(Parse(f).packet.operation);
    return ops;
}

int Attempt() { return QvzTiming::Ms(QvzTiming::RequestTimeout); }

// A controller on a fake capture device opened on this computer's interface.
struct Engine {
    FakeWinPcapBackend backend;
    FakeModelRegistry policy;
    QvzWindowThreadPart<CWinPcapController> ctl;

    // Built and started on the window's thread as the facade's start does it; opened
    // as its interface worker opens it.
    explicit Engine(std::function<void(const QByteArray &)> responder = {}, bool start = true)
    {
        backend.onSend = std::move(responder);
        ctl = QvzMakeOnWindowThread<CWinPcapController>(&backend, &policy);
        QvzOnWindowThread([this] {
            ctl->SetAddressSource([] { return QStringList(); });
            ctl->Initialize();
        });
        ctl->OpenDevice(QStringLiteral("fake0"), kOwnMac);
        if (start)
            QvzOnWindowThread([this] { ctl->Start(); });
    }
};

// A link opened on this computer's interface, driven without its thread.
struct Link {
    FakeWinPcapBackend backend;
    CWinPcapNIF link{&backend};

    Link() { link.OpenDevice(StWPCLinkIdentity{QStringLiteral("fake0"), kOwnMac}); }
    int Feed(const QByteArray &frame) { return link.ProcessFrame(Raw(frame), frame.size()); }
};

// Collects the link's debug lines while it lives (QTest's handler would only print them).
class LinkLines
{
public:
    LinkLines()
    {
        s_self = this;
        m_previous = qInstallMessageHandler(&LinkLines::Handle);
    }
    ~LinkLines()
    {
        qInstallMessageHandler(m_previous);
        s_self = nullptr;
    }
    QStringList Lines()
    {
        QMutexLocker lock(&m_lock);
        return m_lines;
    }

private:
    static void Handle(QtMsgType, const QMessageLogContext &context, const QString &text)
    {
        if (s_self && QLatin1String(context.category) == QLatin1String(lcLink().categoryName())) {
            QMutexLocker lock(&s_self->m_lock);
            s_self->m_lines.append(text);
        }
    }
    static LinkLines *s_self;
    QtMessageHandler m_previous = nullptr;
    QMutex m_lock;
    QStringList m_lines;
};
LinkLines *LinkLines::s_self = nullptr;

} // namespace

class TestProtocolEngine : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void replyMatching_data();
    void replyMatching();
    void retriesAndAbort_data();
    void retriesAndAbort();
    void theAbortFrame();
    void lateReplyToAnEarlierAttemptCompletesTheNext();
    void refusedStoppedAndReleased();
    void waitTableWakesOnlyTheWaiterItCompletes();
    void requestsToSeveralSwitchesSleepUntilTheirOwnReply();
    void framesWaitingAtAWakeAreTakenTogether();
    void messageIdsWrap();
    void receiveFilter_data();
    void receiveFilter();
    void searchRepliesAnswerTheRecentRequestsOfTheInterface();
    void repliesBeforeTheFirstSearchAreDropped();
    void foreignSearchRequestSenders();
    void searchQueuesAreCapped();
    void searchRequestLockFailure();
    void trapsBecomeEvents_data();
    void trapsBecomeEvents();
    void eventQueueBoundAndOrder();
    void terminateStopsThreadsPromptly();
    void captureErrorsReopenTheDevice();
    void captureErrorRunLasts5000ms();
    void missingInterfaceIsRetriedWithBackOff();
    void kernelFiltersOnBothHandles_data();
    void kernelFiltersOnBothHandles();
    void addressWatchComparesTheList();
    void interfaceChangeDoesNotWaitForTheWatchsReopen_data();
    void interfaceChangeDoesNotWaitForTheWatchsReopen();
    void initRequestRepeatsOnBusyAndIsCapped_data();
    void initRequestRepeatsOnBusyAndIsCapped();
    void initReplyOfAnotherOperation_data();
    void initReplyOfAnotherOperation();
    void bulkReadWindow_data();
    void bulkReadWindow();
    void bulkReadsCarryNoCountOver();
    void bulkWriteAcknowledgement();
    void cancelledTransferSendsOnlyItsAbort_data();
    void cancelledTransferSendsOnlyItsAbort();
    void deviceListAndOpen();
};

void TestProtocolEngine::initTestCase()
{
    OwnTestHome::Enter();
    QvzTiming::SetScalePercent(1); // a 3000 ms attempt waits 30 ms
}

void TestProtocolEngine::cleanup()
{
    QvzTiming::SetScalePercent(1);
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
    const int timeout = result == 0 ? 10000 : Attempt();
    QCOMPARE(e.ctl->SendPacket(p, Raw(kSwitchMac), Wait(0, timeout)), result);
    if (result == 0) {
        QCOMPARE(p.operation, quint32(WPC_OP_FUNCTION_REPLY));
        QCOMPARE(Text(p), QStringLiteral("sw1"));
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
    QCOMPARE(e.ctl->SendPacket(p, Raw(kSwitchMac), Wait(retries, Attempt())), quint32(QVZ_ERR_NTWK_TIMEOUT));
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

// The abort after a timed-out function request, byte for byte as written by hand:
// kind 0, the next id, this interface as sender, the switch as target, an empty
// [APPLICATION 6], padded to 46 bytes.
void TestProtocolEngine::theAbortFrame()
{
    Engine e;
    e.ctl->SetNextMessageID(5);
    StWPCSwitchPacket p = FunctionPacket(1);
    QCOMPARE(e.ctl->SendPacket(p, Raw(kSwitchMac), Wait(0, Attempt())), quint32(QVZ_ERR_NTWK_TIMEOUT));
    const QList<QByteArray> sent = e.backend.Sent();
    QCOMPARE(sent.size(), 2);
    const QByteArray expected = QByteArray::fromHex("034b7c00e812" "020000000001" "e812"
                                                    "3082001a" "020100" "020106" "0406020000000001"
                                                    "040600a0de112233" "66820000")
                                + QByteArray(16, '\0');
    QCOMPARE(sent[1].toHex(), expected.toHex());
    QCOMPARE(Parse(sent[0]).packet.messageId, 5);

    // AbortRequest sends the same frame with an id of its own.
    e.backend.ClearSent();
    QCOMPARE(e.ctl->AbortRequest(Raw(kSwitchMac)), 0u);
    QCOMPARE(e.ctl->AbortRequest(nullptr), quint32(QVZ_ERR_PARAM));
    QByteArray next = expected;
    next[14 + 9] = 7; // the id's content octet
    QCOMPARE(e.backend.Sent().value(0).toHex(), next.toHex());
}

void TestProtocolEngine::lateReplyToAnEarlierAttemptCompletesTheNext()
{
    // The switch answers only while the second attempt waits, and with the id it saw
    // on the first: every attempt carries that id, so the reply counts.
    FakeWinPcapBackend *backend = nullptr;
    int requests = 0;
    qint32 firstId = -1;
    Engine e([&](const QByteArray &frame) {
        const SentFrame s = Parse(frame);
        if (s.packet.operation != WPC_OP_FUNCTION_REQUEST)
            return;
        if (++requests == 1)
            firstId = s.packet.messageId;
        else
            backend->Receive(FunctionReply(firstId));
    });
    backend = &e.backend;
    StWPCSwitchPacket p = FunctionPacket(0);
    QCOMPARE(e.ctl->SendPacket(p, Raw(kSwitchMac), Wait(1, 300)), 0u);
    QCOMPARE(requests, 2);
    QCOMPARE(p.messageId, firstId);
    QCOMPARE(Operations(e.backend.Sent()), (QList<quint32>{8, 6, 8}));
}

void TestProtocolEngine::refusedStoppedAndReleased()
{
    Engine e;
    StWPCSwitchPacket p = FunctionPacket(0);
    QCOMPARE(e.ctl->SendPacket(p, Raw(kSwitchMac), Wait(-1, 1000)), quint32(QVZ_ERR_GENERAL));
    QCOMPARE(e.ctl->SendPacket(p, nullptr, Wait(0, 1000)), quint32(QVZ_ERR_PARAM));
    QCOMPARE(e.backend.Sent().size(), 0);

    // Suspend while a request waits a long time: it gives up at once.
    quint32 rc = 0;
    QElapsedTimer timer;
    timer.start();
    std::thread waiter([&] { rc = e.ctl->SendPacket(p, Raw(kSwitchMac), Wait(0, 60000)); });
    QTRY_COMPARE(e.backend.Sent().size(), 1);
    QvzOnWindowThread([&] { e.ctl->SetSuspendCommandRequest(true); }); // as the window suspends them
    waiter.join();
    QCOMPARE(rc, quint32(QVZ_ERR_GENERAL));
    QVERIFY(timer.elapsed() < 10000);
    QCOMPARE(e.ctl->AbortRequest(Raw(kSwitchMac)), quint32(QVZ_ERR_GENERAL));
    QvzOnWindowThread([&] { e.ctl->SetSuspendCommandRequest(false); });

    // Without an interface nothing goes out.
    e.ctl->CloseDevice();
    QCOMPARE(e.ctl->SearchRequest(StWPCSearchRequest{}), quint32(QVZ_ERR_GENERAL));
    QCOMPARE(e.ctl->AbortRequest(Raw(kSwitchMac)), quint32(QVZ_ERR_NTWK_SEND));
    QCOMPARE(e.backend.Sent().size(), 1);
    e.ctl->OpenDevice(QStringLiteral("fake0"), kOwnMac);

    // After Terminate requests are refused, but the release still goes out.
    e.ctl->Terminate();
    e.backend.ClearSent();
    QCOMPARE(e.ctl->SendPacket(p, Raw(kSwitchMac), Wait(0, 1000)), quint32(QVZ_ERR_GENERAL));
    QCOMPARE(e.ctl->AbortRequest(Raw(kSwitchMac)), quint32(QVZ_ERR_GENERAL));
    QCOMPARE(e.ctl->SearchRequest(StWPCSearchRequest{}), quint32(QVZ_ERR_GENERAL));
    QCOMPARE(e.ctl->Release(), 0u);
    const QList<QByteArray> sent = e.backend.Sent();
    QCOMPARE(sent.size(), 1);
    QCOMPARE(Parse(sent[0]).packet.operation, quint32(WPC_OP_RELEASE));
    QCOMPARE(Mac(Parse(sent[0]).packet.targetMac), kGroup12);
}

void TestProtocolEngine::waitTableWakesOnlyTheWaiterItCompletes()
{
    Link l;
    const auto deadlineIn = [](int ms) { return std::chrono::steady_clock::now() + std::chrono::milliseconds(ms); };
    StWPCSwitchPacket first{};
    StWPCSwitchPacket second{};

    // A second reply to an answered waiter does not replace the first; a reply from
    // another switch never completes it.
    CWinPcapWaiter seven(7, Raw(kSwitchMac), &first);
    l.link.AddWaiter(seven);
    QCOMPARE(l.Feed(FunctionReply(7, kOtherMac, "other")), 0);
    QCOMPARE(l.link.WaitForReply(seven, deadlineIn(1), {}), CWinPcapNIF::WaitEnd::TimedOut);
    QCOMPARE(l.Feed(FunctionReply(7, kSwitchMac, "first")), 0);
    QCOMPARE(l.Feed(FunctionReply(7, kSwitchMac, "second")), 0);
    QCOMPARE(l.link.WaitForReply(seven, deadlineIn(1000), {}), CWinPcapNIF::WaitEnd::Received);
    QVERIFY(l.link.RemoveWaiter(seven));
    QCOMPARE(Text(first), QStringLiteral("first"));

    // A reply for which nobody waits any more changes nothing.
    QCOMPARE(l.Feed(FunctionReply(7, kSwitchMac, "late")), 0);
    QCOMPARE(Text(first), QStringLiteral("first"));
    QCOMPARE(l.link.WaiterCount(), 0);

    // Two waiters of one id: the reply fills the first registered and wakes it alone.
    CWinPcapWaiter a(9, Raw(kSwitchMac), &first);
    CWinPcapWaiter b(9, Raw(kSwitchMac), &second);
    l.link.AddWaiter(a);
    l.link.AddWaiter(b);
    std::atomic<int> woken{0};
    std::thread sleeper([&] {
        if (l.link.WaitForReply(b, deadlineIn(300), {}) == CWinPcapNIF::WaitEnd::Received)
            ++woken;
    });
    QCOMPARE(l.Feed(FunctionReply(9, kSwitchMac, "one")), 0);
    QCOMPARE(l.link.WaitForReply(a, deadlineIn(1000), {}), CWinPcapNIF::WaitEnd::Received);
    sleeper.join();
    QCOMPARE(woken.load(), 0);
    QCOMPARE(Text(first), QStringLiteral("one"));
    QVERIFY(l.link.RemoveWaiter(a));
    QVERIFY(!l.link.RemoveWaiter(b));

    // The stop condition ends a wait when the waiters are woken.
    CWinPcapWaiter c(11, Raw(kSwitchMac), &first);
    l.link.AddWaiter(c);
    std::atomic<bool> stop{false};
    std::thread stopper([&] {
        stop = true;
        l.link.WakeWaiters();
    });
    QCOMPARE(l.link.WaitForReply(c, deadlineIn(60000), [&] { return stop.load(); }), CWinPcapNIF::WaitEnd::Stopped);
    stopper.join();
    l.link.RemoveWaiter(c);
}

// Requests to several switches wait at once: a reply for one wakes neither the request
// reading the capture nor the one that found the capture taken. Each wake of a waiting
// request asks its stop condition again, so those calls count its wakes.
void TestProtocolEngine::requestsToSeveralSwitchesSleepUntilTheirOwnReply()
{
    Link l;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    StWPCSwitchPacket records[3]{};
    CWinPcapWaiter reader(21, Raw(kSwitchMac), &records[0]);
    CWinPcapWaiter seeker(22, Raw(kOtherMac), &records[1]);
    l.link.AddWaiter(reader);
    std::atomic<int> readerLooks{0};
    std::atomic<int> seekerLooks{0};
    std::atomic<int> ends{0};
    std::thread readerThread([&] {
        if (l.link.WaitForReply(reader, deadline, [&] { return ++readerLooks < 0; }) == CWinPcapNIF::WaitEnd::Received)
            ++ends;
    });
    QTRY_COMPARE(l.backend.Reading(), 1); // the first request reads the capture
    l.link.AddWaiter(seeker);
    std::thread seekerThread([&] {
        if (l.link.WaitForReply(seeker, deadline, [&] { return ++seekerLooks < 0; }) == CWinPcapNIF::WaitEnd::Received)
            ++ends;
    });
    QTRY_VERIFY(seekerLooks.load() >= 1);

    // Replies to a third request, routed as another reader would route them.
    const int readerBefore = readerLooks.load();
    const int seekerBefore = seekerLooks.load();
    for (int i = 0; i < 50; ++i) {
        const int looks = seekerLooks.load();
        CWinPcapWaiter answered(100 + i, Raw(kSwitchMac), &records[2]);
        l.link.AddWaiter(answered);
        QCOMPARE(l.Feed(FunctionReply(100 + i, kSwitchMac, "x")), 0);
        QVERIFY(l.link.RemoveWaiter(answered));
        // Time for a wrongly woken request to look again; nothing is judged by it.
        (void)QTest::qWaitFor([&] { return seekerLooks.load() != looks; }, 20);
    }
    const int readerWakes = readerLooks.load() - readerBefore;
    const int seekerWakes = seekerLooks.load() - seekerBefore;

    QCOMPARE(l.Feed(FunctionReply(22, kOtherMac, "other")), 0);
    QVERIFY(l.backend.Receive(FunctionReply(21, kSwitchMac, "mine")));
    seekerThread.join();
    readerThread.join();
    QVERIFY(l.link.RemoveWaiter(reader));
    QVERIFY(l.link.RemoveWaiter(seeker));
    QCOMPARE(ends.load(), 2);
    QCOMPARE(Text(records[0]), QStringLiteral("mine"));
    QCOMPARE(Text(records[1]), QStringLiteral("other"));
    QVERIFY2(readerWakes + seekerWakes <= 1, qPrintable(QStringLiteral("50 replies for another request woke the reader "
                                                                      "%1 and the other waiting request %2 times")
                                                            .arg(readerWakes)
                                                            .arg(seekerWakes)));
}

// Frames that arrived while the receive thread was busy are all taken at its next
// wake, in one read: the reply completes its waiter, the search frames and the trap
// are delivered, and the search-queue consumer is woken once for all of them. A
// frame routed on its own still wakes the consumer.
void TestProtocolEngine::framesWaitingAtAWakeAreTakenTogether()
{
    Link l;
    std::atomic<int> consumerWakes{0};
    l.link.SetSearchQueueWake([&consumerWakes] { ++consumerWakes; });
    std::atomic<int> events{0};
    l.link.SetEventSink([&events](const StEventData &) { ++events; });
    StWPCSwitchPacket record{};
    CWinPcapWaiter waiter(7, Raw(kSwitchMac), &record);
    l.link.AddWaiter(waiter);
    l.link.Start();
    QTRY_COMPARE(l.backend.Reading(), 1);

    QVERIFY(l.backend.Receive(QList<QByteArray>{SearchReply(5, kSwitchMac), FunctionReply(7),
                                                SearchRequestFrom(kOtherMac), SearchReply(5, kOtherMac),
                                                FromSwitch(0, 1, App(22, QByteArray()))}));
    QVERIFY(l.backend.WaitIdle());
    QCOMPARE(l.backend.CaptureBatches(), QList<int>{5});
    QCOMPARE(l.link.WaitForReply(waiter, std::chrono::steady_clock::now(), {}), CWinPcapNIF::WaitEnd::Received);
    QVERIFY(l.link.RemoveWaiter(waiter));
    QCOMPARE(Text(record), QStringLiteral("sw1"));
    QCOMPARE(events.load(), 1);
    QCOMPARE(consumerWakes.load(), 1);
    for (const QByteArray &sender : {kSwitchMac, kOtherMac}) {
        const std::unique_ptr<StWPCSwitchPacket> reply = l.link.TakeSearchReply(5);
        QVERIFY(reply);
        QCOMPARE(Mac(reply->senderMac), sender);
    }
    QList<QByteArray> senders;
    QCOMPARE(l.link.GetSearchRequestRcvData(senders), quint32(QVZ_NTWK_SEARCHREQ_RECV));

    Link alone; // no receive thread
    std::atomic<int> aloneWakes{0};
    alone.link.SetSearchQueueWake([&aloneWakes] { ++aloneWakes; });
    QCOMPARE(alone.Feed(SearchReply(5, kSwitchMac)), 0);
    QCOMPARE(aloneWakes.load(), 1);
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
    QTest::newRow("an operation kind 0 does not know is dropped")
        << FromSwitch(0, 1, App(7, Int(1)), kSwitchMac, kGroup13) << false << false;
}

void TestProtocolEngine::receiveFilter()
{
    QFETCH(QByteArray, frame);
    QFETCH(bool, sendFirst);
    QFETCH(bool, routed);
    Link l;
    if (sendFirst) {
        const QByteArray payload(46, '\0');
        QCOMPARE(l.link.SendData(Raw(payload), payload.size(), WPC_KIND_BASIC, Raw(kSwitchMac)), 0);
    }
    QCOMPARE(l.Feed(frame), routed ? 0 : -1);
}

// The replies to a search still on their way when the next search goes out (the
// start's and the open notice's, moments apart) are handed out with the next one's;
// a reply to an id never sent as a search, or sent from another interface, is not.
void TestProtocolEngine::searchRepliesAnswerTheRecentRequestsOfTheInterface()
{
    Engine e;
    QCOMPARE(e.ctl->SearchRequest(StWPCSearchRequest{}), 0u);
    QCOMPARE(e.ctl->SearchRequest(StWPCSearchRequest{}), 0u);
    const QList<QByteArray> sent = e.backend.Sent();
    QCOMPARE(sent.size(), 2);
    const SentFrame first = Parse(sent[0]);
    const SentFrame second = Parse(sent[1]);
    QCOMPARE(first.dst, kGroup12);
    QCOMPARE(first.etherType, WPC_ETHERTYPE_VRMP);
    QCOMPARE(Mac(second.packet.targetMac), kGroup12);
    QCOMPARE(sent[1].size(), 60); // 46-byte padded payload: no agents listed

    const qint32 neverSearched = second.packet.messageId + 1000;
    for (const QByteArray &f : {SearchReply(first.packet.messageId, kSwitchMac),
                                SearchReply(neverSearched, kSwitchMac),
                                SearchReply(second.packet.messageId, kSwitchMac),
                                SearchReply(second.packet.messageId, kOtherMac)})
        QVERIFY(e.backend.Receive(f));
    QVERIFY(e.backend.WaitIdle());
    StWPCSwitchPacket p{};
    QCOMPARE(e.ctl->GetSearchReplyData(p), quint32(QVZ_NTWK_SEARCHREP_EXIST));
    QCOMPARE(Mac(p.senderMac), kSwitchMac);
    QCOMPARE(p.messageId, first.packet.messageId);
    QCOMPARE(e.ctl->GetSearchReplyData(p), quint32(QVZ_NTWK_SEARCHREP_EXIST));
    QCOMPARE(Mac(p.senderMac), kSwitchMac);
    QCOMPARE(p.messageId, second.packet.messageId);
    const std::unique_ptr<StWPCSwitchPacket> next = e.ctl->TakeSearchReply();
    QVERIFY(next);
    QCOMPARE(Mac(next->senderMac), kOtherMac);
    QCOMPARE(e.ctl->GetSearchReplyData(p), quint32(QVZ_NTWK_SEARCHREP_NONE));

    // Another interface: the first request went out from the one before.
    e.ctl->CloseDevice();
    e.ctl->OpenDevice(QStringLiteral("fake1"), QByteArray::fromHex("02bb00000001"));
    QVERIFY(e.backend.Receive(SearchReply(first.packet.messageId, kSwitchMac)));
    QVERIFY(e.backend.WaitIdle());
    QCOMPARE(e.ctl->GetSearchReplyData(p), quint32(QVZ_NTWK_SEARCHREP_NONE));
}

// Before the first request the latest id is none, so every reply is dropped; a
// reply that arrived then does not wait in the queue for a later request of its id.
void TestProtocolEngine::repliesBeforeTheFirstSearchAreDropped()
{
    Engine e;
    QVERIFY(e.backend.Receive(SearchReply(0, kSwitchMac)));
    QVERIFY(e.backend.Receive(SearchReply(-1, kOtherMac)));
    QVERIFY(e.backend.WaitIdle());
    StWPCSwitchPacket p{};
    QCOMPARE(e.ctl->GetSearchReplyData(p), quint32(QVZ_NTWK_SEARCHREP_NONE));
    QCOMPARE(e.ctl->SearchRequest(StWPCSearchRequest{}), 0u);
    QCOMPARE(Parse(e.backend.Sent().value(0)).packet.messageId, 0);
    QCOMPARE(e.ctl->GetSearchReplyData(p), quint32(QVZ_NTWK_SEARCHREP_NONE));
}

void TestProtocolEngine::foreignSearchRequestSenders()
{
    Engine e;
    for (const QByteArray &sender : {kOwnMac, kSwitchMac, kOtherMac, kSwitchMac})
        QVERIFY(e.backend.Receive(SearchRequestFrom(sender)));
    QVERIFY(e.backend.WaitIdle());
    QList<QByteArray> senders;
    QCOMPARE(e.ctl->GetSearchRequestRcvData(nullptr), quint32(QVZ_ERR_PARAM));
    QCOMPARE(e.ctl->GetSearchRequestRcvData(&senders), quint32(QVZ_NTWK_SEARCHREQ_RECV));
    QCOMPARE(senders, (QList<QByteArray>{kSwitchMac, kOtherMac}));
    QCOMPARE(e.ctl->GetSearchRequestRcvData(&senders), 0u);
    QVERIFY(senders.isEmpty());

    // Without an interface the queue is emptied and nothing reported.
    QVERIFY(e.backend.Receive(SearchRequestFrom(kSwitchMac)));
    QVERIFY(e.backend.WaitIdle());
    e.ctl->CloseDevice();
    QCOMPARE(e.ctl->GetSearchRequestRcvData(&senders), quint32(QVZ_NTWK_SEARCHREQ_NOIF));
    e.ctl->OpenDevice(QStringLiteral("fake0"), kOwnMac);
    QCOMPARE(e.ctl->GetSearchRequestRcvData(&senders), 0u);
}

// Nobody drains the queues: each keeps its newest entries up to its bound and says
// once per drop that it dropped the oldest. The reply queue holds far more than a
// segment of two thousand switches answers with.
void TestProtocolEngine::searchQueuesAreCapped()
{
    Link l;
    const int cap = CWinPcapNIF::kSearchReplyQueueMax;
    QVERIFY(cap >= 8000);
    for (int i = 0; i < cap; ++i)
        QCOMPARE(l.Feed(SearchReply(4, kSwitchMac, i)), 0);
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("search-reply queue full, oldest dropped"));
    QCOMPARE(l.Feed(SearchReply(4, kSwitchMac, cap)), 0);
    int count = 0;
    quint32 firstNumber = 0;
    while (std::unique_ptr<StWPCSwitchPacket> p = l.link.TakeSearchReply(4)) {
        if (count++ == 0)
            firstNumber = p->body.searchReply.firstNumber;
    }
    QCOMPARE(count, cap);
    QCOMPARE(firstNumber, 1u);

    const int senderCap = CWinPcapNIF::kSearchRequestQueueMax;
    QCOMPARE(senderCap, 1024);
    auto sender = [](int i) {
        QByteArray mac = QByteArray::fromHex("02aa00000000");
        mac[4] = char(i >> 8);
        mac[5] = char(i);
        return mac;
    };
    for (int i = 0; i < senderCap; ++i)
        QCOMPARE(l.Feed(SearchRequestFrom(sender(i))), 0);
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("search-request queue full, oldest dropped"));
    QCOMPARE(l.Feed(SearchRequestFrom(sender(senderCap))), 0);
    QList<QByteArray> senders;
    QCOMPARE(l.link.GetSearchRequestRcvData(senders), quint32(QVZ_NTWK_SEARCHREQ_RECV));
    QCOMPARE(senders.size(), senderCap);
    QCOMPARE(senders.first(), sender(1));
    QCOMPARE(senders.last(), sender(senderCap));
}

// A consumer that cannot have the queue's lock in its eleven tries gives up with
// 0x50050002 and leaves the queue for the next tick.
void TestProtocolEngine::searchRequestLockFailure()
{
    QvzTiming::SetScalePercent(100); // eleven real 10 ms tries
    Link l;
    QCOMPARE(l.Feed(SearchRequestFrom(kSwitchMac)), 0);
    QList<QByteArray> senders{QByteArray("stale")};
    quint32 rc = 0;
    QElapsedTimer timer;
    {
        std::unique_lock<std::timed_mutex> held = l.link.HoldSearchRequestQueue();
        QTest::ignoreMessage(QtDebugMsg, "QVZ_NTWK_SEARCHREQ_LOCKFAIL");
        timer.start();
        std::thread consumer([&] { rc = l.link.GetSearchRequestRcvData(senders); });
        consumer.join();
    }
    QCOMPARE(rc, quint32(QVZ_NTWK_SEARCHREQ_LOCKFAIL));
    QVERIFY2(timer.elapsed() >= 100, qPrintable(QString::number(timer.elapsed())));
    QVERIFY(senders.isEmpty());
    QCOMPARE(l.link.GetSearchRequestRcvData(senders), quint32(QVZ_NTWK_SEARCHREQ_RECV));
    QCOMPARE(senders, QList<QByteArray>{kSwitchMac});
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
    Link l;
    CEventDataQueue queue;
    l.link.SetEventSink([&queue](const StEventData &e) { queue.SetEventData(e); });
    l.Feed(FromSwitch(kind, 1, body));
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
    QTRY_COMPARE(e.backend.Reading(), 1);
    QElapsedTimer timer;
    timer.start();
    e.ctl->Terminate();
    QTRY_VERIFY_WITH_TIMEOUT(!e.ctl->IsActive(), 5000);
    QVERIFY(timer.elapsed() < 5000);
    QVERIFY(e.ctl->IsTerminate()); // the watch ends without clearing the flag
    QvzOnWindowThread([&] { e.ctl->Start(); }); // not restarted after Terminate
    QVERIFY(!e.ctl->IsActive());
}

void TestProtocolEngine::captureErrorsReopenTheDevice()
{
    Engine e;
    QCOMPARE(e.backend.captureOpens.load(), 1);
    // Errors that last the reopen delay make the receive thread open the device again.
    e.backend.SetCaptureError(true);
    QTRY_VERIFY(e.backend.captureOpens.load() >= 2);
    // A reopen that fails is tried again after the back-off until it succeeds.
    e.backend.failOpen = true;
    const int attempts = e.backend.openAttempts.load();
    QTRY_VERIFY(e.backend.openAttempts.load() >= attempts + 3);
    e.backend.SetCaptureError(false);
    const int opens = e.backend.captureOpens.load();
    e.backend.failOpen = false;
    QTRY_VERIFY(e.backend.captureOpens.load() > opens);

    // And frames flow again through the new handle, on the same interface.
    FakeWinPcapBackend *backend = &e.backend;
    backend->onSend = [backend](const QByteArray &frame) {
        const SentFrame s = Parse(frame);
        if (s.packet.operation == WPC_OP_FUNCTION_REQUEST)
            backend->Receive(FunctionReply(s.packet.messageId));
    };
    StWPCSwitchPacket p = FunctionPacket(0);
    QCOMPARE(e.ctl->SendPacket(p, Raw(kSwitchMac), Wait(0, 5000)), 0u);
    for (const FakeHandleRecord &r : e.backend.Records())
        QCOMPARE(r.deviceName, QStringLiteral("fake0"));
}

// The clock is the link's own, so the run's bounds are exact: errors for 4999 ms
// leave the device open, the first error at 5000 ms reopens it.
void TestProtocolEngine::captureErrorRunLasts5000ms()
{
    QvzTiming::SetScalePercent(100);
    Link l;
    qint64 now = 100000;
    l.link.SetClock([&now] { return now; });
    l.backend.SetCaptureError(true);
    QCOMPARE(l.backend.captureOpens.load(), 1);
    l.link.ReceivePacket(); // the run starts
    now += 4999;
    l.link.ReceivePacket();
    QCOMPARE(l.backend.captureOpens.load(), 1);
    now += 1;
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("capture errors persist, reopening the device"));
    l.link.ReceivePacket();
    QCOMPARE(l.backend.captureOpens.load(), 2);
    QVERIFY(l.link.IsDeviceOpen());

    // A routed frame ends a run: errors after it start a new one.
    l.link.ReceivePacket(); // a new run starts at once on the reopened handle
    l.backend.SetCaptureError(false);
    QVERIFY(l.backend.Receive(SearchReply(1, kSwitchMac)));
    l.link.ReceivePacket();
    l.backend.SetCaptureError(true);
    now += 4000;
    l.link.ReceivePacket();
    now += 4999;
    l.link.ReceivePacket();
    QCOMPARE(l.backend.captureOpens.load(), 2);
}

// An interface that went away (unplugged) fails every reopen the same way: the
// receive thread tries again about once a second and says so once.
void TestProtocolEngine::missingInterfaceIsRetriedWithBackOff()
{
    QvzTiming::SetScalePercent(100);
    Link l;
    qint64 now = 100000;
    l.link.SetClock([&now] { return now; });
    l.backend.SetCaptureError(true);
    l.backend.failOpen = true;
    LinkLines lines;
    l.link.ReceivePacket();
    now += 5000;
    l.link.ReceivePacket(); // the run ends in a reopen, which fails
    QCOMPARE(l.backend.openAttempts.load(), 2);
    QVERIFY(!l.link.IsDeviceOpen());
    for (const int step : {10, 490, 499}) {
        now += step;
        l.link.ReceivePacket();
    }
    QCOMPARE(l.backend.openAttempts.load(), 2); // 999 ms after the failure: not yet
    now += 1;
    l.link.ReceivePacket();
    QCOMPARE(l.backend.openAttempts.load(), 3);
    now += 1000;
    l.link.ReceivePacket();
    QCOMPARE(l.backend.openAttempts.load(), 4);
    QCOMPARE(lines.Lines().filter(QStringLiteral("cannot reopen")).size(), 1);
    QCOMPARE(lines.Lines().filter(QStringLiteral("fake0")).size(), 1);

    // The interface is back: the next try opens it, on the interface the link was given.
    l.backend.failOpen = false;
    now += 1000;
    l.link.ReceivePacket();
    QVERIFY(l.link.IsDeviceOpen());
    QCOMPARE(l.backend.Records().last().deviceName, QStringLiteral("fake0"));
    QCOMPARE(lines.Lines().filter(QStringLiteral("reopened")).size(), 1);
    QCOMPARE(lines.Lines().size(), 3); // the run's end, the first failure, the recovery
}

// Each handle is sized from the interface's MTU: a snap length that holds its
// largest frame with a VLAN tag, and a kernel ring of slots of that size, four
// thousand for the capture (a burst of two thousand replies twice over), a few for
// the send handle, whose filter keeps its ring empty.
void TestProtocolEngine::kernelFiltersOnBothHandles_data()
{
    QTest::addColumn<int>("mtu");
    QTest::addColumn<int>("snapLength");
    QTest::addColumn<int>("captureBuffer");
    QTest::addColumn<int>("sendBuffer");
    QTest::newRow("standard frames") << 1500 << 1518 << 4096 * 1646 << 16 * 1646;
    QTest::newRow("jumbo frames") << 9000 << 9018 << 4096 * 9146 << 16 * 9146;
    QTest::newRow("MTU not readable") << 0 << 1518 << 4096 * 1646 << 16 * 1646;
    // Frames of 64 KiB: the ring keeps to 64 MiB, fewer slots.
    QTest::newRow("loopback-sized") << 65536 << 65553 << 1021 * 65681 << 16 * 65681;
}

void TestProtocolEngine::kernelFiltersOnBothHandles()
{
    QFETCH(int, mtu);
    QFETCH(int, snapLength);
    QFETCH(int, captureBuffer);
    QFETCH(int, sendBuffer);
    Link l;
    l.backend.mtu = mtu;
    const QByteArray payload(46, '\0');
    QCOMPARE(l.link.SendData(Raw(payload), payload.size(), WPC_KIND_BASIC, Raw(kSwitchMac)), 0);
    QCOMPARE(l.link.ReopenDevice(), 0);
    const QList<FakeHandleRecord> records = l.backend.Records();
    QCOMPARE(records.size(), 3);
    for (const FakeHandleRecord &r : records) {
        QCOMPARE(r.deviceName, QStringLiteral("fake0"));
        QVERIFY(r.settings.promiscuous);
        QCOMPARE(r.settings.readTimeoutMs, CWinPcapNIF::kBlockingRead); // a read waits until a frame comes
        QVERIFY(r.settings.immediate);
        QCOMPARE(r.filters, QList<EWinPcapFilter>{r.capture ? EWinPcapFilter::VrmpOnly : EWinPcapFilter::Nothing});
    }
    QVERIFY(records[0].capture);
    QVERIFY(!records[1].capture);
    QVERIFY(records[2].capture);
    // The first capture was opened before the MTU changed; the other two after.
    for (int i = 1; i < 3; ++i) {
        QCOMPARE(records[i].settings.snapLength, snapLength);
        QCOMPARE(records[i].settings.bufferBytes, records[i].capture ? captureBuffer : sendBuffer);
    }
}

void TestProtocolEngine::addressWatchComparesTheList()
{
    FakeWinPcapBackend backend;
    // Built and started on the window's thread as the facade's start does it.
    const QvzWindowThreadPart<CWinPcapController> ctl = QvzMakeOnWindowThread<CWinPcapController>(&backend);
    QMutex lock;
    QStringList addresses{QStringLiteral("192.168.1.10"), QStringLiteral("fe80::1")};
    std::atomic<int> looks{0};
    ctl->SetAddressSource([&] {
        QMutexLocker l(&lock);
        ++looks;
        return addresses;
    });
    // Each reopen that opened the device is told, so the search it lost goes out again.
    std::atomic<int> notices{0};
    ctl->SetReopenNotice([&] { ++notices; });
    QCOMPARE(ctl->OpenDevice(QStringLiteral("fake0"), kOwnMac), 0);
    QvzOnWindowThread([&] { ctl->Start(); });
    QTRY_COMPARE(ctl->GetAddressWatchReopenCount(), 1);
    QCOMPARE(backend.captureOpens.load(), 2);
    QTRY_COMPARE(notices.load(), 1);
    // The same addresses, looked at again and again: no reopen.
    const int seen = looks.load();
    QTRY_VERIFY(looks.load() >= seen + 3);
    QCOMPARE(ctl->GetAddressWatchReopenCount(), 1);
    // A change that keeps the total text length is still a change.
    {
        QMutexLocker l(&lock);
        addresses[0] = QStringLiteral("192.168.1.11");
    }
    QTRY_COMPARE(ctl->GetAddressWatchReopenCount(), 2);
    QCOMPARE(backend.captureOpens.load(), 3);
    QTRY_COMPARE(notices.load(), 2);
    for (const FakeHandleRecord &r : backend.Records())
        QCOMPARE(r.deviceName, QStringLiteral("fake0"));
    // Without an interface a change opens nothing.
    ctl->CloseDevice();
    {
        QMutexLocker l(&lock);
        addresses[0] = QStringLiteral("192.168.1.12");
    }
    QTRY_COMPARE(ctl->GetAddressWatchReopenCount(), 3);
    QCOMPARE(backend.captureOpens.load(), 3);
    QVERIFY(!ctl->IsDeviceOpen());
    QCOMPARE(notices.load(), 2);
    ctl->Terminate();
    QTRY_VERIFY(!ctl->IsActive());
}

void TestProtocolEngine::interfaceChangeDoesNotWaitForTheWatchsReopen_data()
{
    QTest::addColumn<bool>("closeOnly");
    QTest::newRow("another interface chosen") << false;
    QTest::newRow("no interface left") << true;
}

// The address watch reopens the device while a request waits for a switch that does
// not answer; the reopen waits for that reply. The user switches the interface (the
// window's thread): the close and the open do not wait for it.
void TestProtocolEngine::interfaceChangeDoesNotWaitForTheWatchsReopen()
{
    QFETCH(bool, closeOnly);
    QvzTiming::SetScalePercent(100); // a reopen waits up to 3 s for the replies in flight
    FakeWinPcapBackend backend;
    FakeModelRegistry policy;
    // Built and started on the window's thread as the facade's start does it.
    const QvzWindowThreadPart<CWinPcapController> ctl =
        QvzMakeOnWindowThread<CWinPcapController>(&backend, &policy);
    QMutex lock;
    QStringList addresses{QStringLiteral("192.168.1.10")};
    ctl->SetAddressSource([&] {
        QMutexLocker l(&lock);
        return addresses;
    });
    QvzOnWindowThread([&] { ctl->Initialize(); });
    QCOMPARE(ctl->OpenDevice(QStringLiteral("fake0"), kOwnMac), 0);
    QvzOnWindowThread([&] { ctl->Start(); });
    QTRY_COMPARE_WITH_TIMEOUT(ctl->GetAddressWatchReopenCount(), 1, 30000);

    std::atomic<quint32> requestResult{0};
    std::thread request([&] {
        StWPCSwitchPacket p = FunctionPacket(0);
        requestResult = ctl->SendPacket(p, Raw(kSwitchMac), Wait(0, 60000));
    });
    // A failed check leaves no request waiting behind it.
    struct Ended {
        CWinPcapController &ctl;
        std::thread &request;
        ~Ended()
        {
            ctl.Terminate();
            if (request.joinable())
                request.join();
        }
    } ended{*ctl, request};
    QTRY_VERIFY_WITH_TIMEOUT(Operations(backend.Sent()).contains(quint32(WPC_OP_FUNCTION_REQUEST)), 30000);
    {
        QMutexLocker l(&lock);
        addresses[0] = QStringLiteral("192.168.1.11");
    }
    // Looked at without a pause, so the reopen is seen right as its wait begins.
    const auto seen = std::chrono::steady_clock::now();
    while (ctl->ReopensHoldingSends() == 0 && std::chrono::steady_clock::now() - seen < std::chrono::seconds(30))
        std::this_thread::yield();
    const auto began = std::chrono::steady_clock::now();
    QVERIFY(ctl->ReopensHoldingSends() > 0);

    // On the window's thread: whatever it waited for would be reported too.
    const int closed = QvzOnWindowThread([&] { return ctl->CloseDevice(); });
    const int opened = closeOnly ? 0 : QvzOnWindowThread([&] {
        return ctl->OpenDevice(QStringLiteral("fake1"), QByteArray::fromHex("020000000002"));
    });
    const qint64 took =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - began).count();
    // Half the reopen's bound: a change that waited for it took the rest of it.
    QCOMPARE(closed, 0);
    QCOMPARE(opened, 0);
    QVERIFY2(took < Attempt() / 2, qPrintable(QStringLiteral("the change of interface took %1 ms").arg(took)));
    QTRY_COMPARE_WITH_TIMEOUT(ctl->GetAddressWatchReopenCount(), 2, 30000);
    QCOMPARE(ctl->IsDeviceOpen(), !closeOnly);
    if (!closeOnly)
        QCOMPARE(backend.Records().last().deviceName, QStringLiteral("fake1"));

    // The request to the interface left gives up when the window tells it to.
    QvzOnWindowThread([&] { ctl->SetSuspendCommandRequest(true); });
    request.join();
    QCOMPARE(requestResult.load(), quint32(QVZ_ERR_GENERAL));
    ctl->Terminate();
    QTRY_VERIFY(!ctl->IsActive());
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
    QCOMPARE(e.ctl->InitRequest(nullptr), quint32(QVZ_ERR_PARAM));
    if (result != 0)
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("InitRequest still busy"));
    QElapsedTimer timer;
    timer.start();
    QCOMPARE(e.ctl->InitRequest(Raw(kSwitchMac)), result);
    // The pause between repetitions is real: 100 ms here, before each repetition.
    const qint64 pauses = qint64(inits - 1) * QvzTiming::Ms(QvzTiming::InitRepeatPause);
    QVERIFY2(timer.elapsed() >= pauses, qPrintable(QStringLiteral("%1 ms for %2 ms of pauses").arg(timer.elapsed()).arg(pauses)));
    const QList<QByteArray> sent = e.backend.Sent();
    QCOMPARE(sent.size(), inits);
    QSet<qint32> ids;
    for (const QByteArray &f : sent)
        ids.insert(Parse(f).packet.messageId);
    QCOMPARE(ids.size(), inits); // each repetition is a new exchange with its own id
}

void TestProtocolEngine::initReplyOfAnotherOperation_data()
{
    QTest::addColumn<int>("operation");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<quint32>("result");
    QTest::newRow("an Init reply (13) completes the exchange") << 13 << Int(0) << 0u;
    QTest::newRow("a function reply (9) with the init's id is no answer")
        << 9 << (Int(0) + Int(0) + QByteArray::fromHex("0500")) << quint32(QVZ_ERR_GENERAL);
    QTest::newRow("a firmware reply (3) with the init's id is no answer") << 3 << Int(0) << quint32(QVZ_ERR_GENERAL);
}

void TestProtocolEngine::initReplyOfAnotherOperation()
{
    QFETCH(int, operation);
    QFETCH(QByteArray, content);
    QFETCH(quint32, result);
    FakeWinPcapBackend *backend = nullptr;
    Engine e([&](const QByteArray &frame) {
        const SentFrame s = Parse(frame);
        if (s.packet.operation == WPC_OP_INIT_REQUEST)
            backend->Receive(FromSwitch(0, s.packet.messageId, App(operation, content)));
    });
    backend = &e.backend;
    QvzTiming::SetScalePercent(10);
    QCOMPARE(e.ctl->InitRequest(Raw(kSwitchMac)), result);
    QCOMPARE(e.backend.Sent().size(), 1); // answered at once: no second attempt
}

// A read request is answered by a window of frames with its id; the exchange takes
// them through its own collector until the window's count or block 0.
void TestProtocolEngine::bulkReadWindow_data()
{
    QTest::addColumn<int>("window");
    QTest::addColumn<QList<int>>("blocks"); // what the switch sends; 1000 + n: block n from another switch
    QTest::addColumn<int>("status");
    QTest::addColumn<quint32>("result");
    QTest::addColumn<QList<int>>("collected");

    QTest::newRow("the window's last frame ends the exchange") << 4 << QList<int>{5, 6, 7, 8} << 0 << 0u
                                                               << QList<int>{5, 6, 7, 8};
    QTest::newRow("three frames of a window of four are no answer")
        << 4 << QList<int>{5, 6, 7} << 0 << quint32(QVZ_ERR_NTWK_TIMEOUT) << QList<int>{};
    QTest::newRow("block 0 ends the window early") << 4 << QList<int>{5, 6, 0} << 0 << 0u << QList<int>{5, 6, 0};
    QTest::newRow("block 0 alone ends the file") << 4 << QList<int>{0} << 0 << 0u << QList<int>{0};
    QTest::newRow("frames from another switch are not taken")
        << 2 << QList<int>{1005, 5, 1006, 6} << 0 << 0u << QList<int>{5, 6};
    QTest::newRow("frames after the window are dropped") << 2 << QList<int>{5, 6, 7} << 0 << 0u << QList<int>{5, 6};
    QTest::newRow("a status other than 0 refuses, the window kept") << 1 << QList<int>{5} << 1
                                                                    << quint32(QVZ_ERR_NTWK_RECV) << QList<int>{5};
    QList<int> hundred;
    for (int b = 1; b <= 100; ++b)
        hundred.append(b);
    QTest::newRow("a window above 100 is taken as 100") << 150 << hundred << 0 << 0u << hundred;
}

void TestProtocolEngine::bulkReadWindow()
{
    QFETCH(int, window);
    QFETCH(QList<int>, blocks);
    QFETCH(int, status);
    QFETCH(quint32, result);
    QFETCH(QList<int>, collected);
    FakeWinPcapBackend *backend = nullptr;
    Engine e([&](const QByteArray &frame) {
        const SentFrame s = Parse(frame);
        if (s.packet.kind != WPC_KIND_BULK || s.packet.operation != WPC_OP_BULK_TRANSFER_REQUEST)
            return;
        for (int b : blocks)
            backend->Receive(b >= 1000 ? BulkBlock(s.packet.messageId, quint32(b - 1000), kOtherMac)
                                       : BulkBlock(s.packet.messageId, quint32(b), kSwitchMac, status));
    });
    backend = &e.backend;
    QvzTiming::SetScalePercent(result == QVZ_ERR_NTWK_TIMEOUT ? 1 : 100);
    StBulkFileTransferRequest request{};
    request.blockNumber = 5;
    request.ackWanted = true;
    StWPCBulkReadWindow out;
    QCOMPARE(e.ctl->BulkFileReadRequest(Raw(kSwitchMac), request, window, &out, 0, Attempt()), result);
    const SentFrame sent = Parse(e.backend.Sent().value(0));
    QCOMPARE(sent.dst, kSwitchMac);
    QCOMPARE(sent.etherType, WPC_ETHERTYPE_BULK);
    QList<int> got;
    for (quint32 b : out.blockNumbers)
        got.append(int(b));
    QCOMPARE(got, collected);
    QCOMPARE(out.data.size(), collected.size() * WPC_BULK_BLOCK_MAX);
    if (!collected.isEmpty()) {
        QCOMPARE(out.lastBlockNumber, quint32(collected.last()));
        // Each block's bytes, zero-filled to the block size.
        const int last = collected.size() - 1;
        QCOMPARE(out.data.mid(last * WPC_BULK_BLOCK_MAX, 9), QByteArray(8, char('A' + collected.last() % 26)) + '\0');
    }
}

void TestProtocolEngine::bulkReadsCarryNoCountOver()
{
    // Read 1 gets half its window and times out; read 2, with a window of two, ends
    // with its own second frame. A retried read starts its window afresh.
    QList<QList<int>> answers{{5, 6}, {7, 8}, {9, 10}, {9, 10, 11, 12}};
    int request = 0;
    FakeWinPcapBackend *backend = nullptr;
    Engine e([&](const QByteArray &frame) {
        const SentFrame s = Parse(frame);
        if (s.packet.kind != WPC_KIND_BULK)
            return;
        for (int b : answers.value(request++))
            backend->Receive(BulkBlock(s.packet.messageId, quint32(b)));
    });
    backend = &e.backend;
    StBulkFileTransferRequest r{};
    r.ackWanted = true;
    StWPCBulkReadWindow out;
    QCOMPARE(e.ctl->BulkFileReadRequest(Raw(kSwitchMac), r, 4, &out, 0, Attempt()), quint32(QVZ_ERR_NTWK_TIMEOUT));
    QCOMPARE(e.ctl->BulkFileReadRequest(Raw(kSwitchMac), r, 2, &out, 0, 10000), 0u);
    QCOMPARE(out.blockNumbers, (QVector<quint32>{7, 8}));
    QCOMPARE(e.ctl->BulkFileReadRequest(Raw(kSwitchMac), r, 4, &out, 1, Attempt()), 0u);
    QCOMPARE(out.blockNumbers, (QVector<quint32>{9, 10, 11, 12}));
    QCOMPARE(e.ctl->BulkFileReadRequest(nullptr, r, 4, &out, 0, 100), quint32(QVZ_ERR_PARAM));
}

void TestProtocolEngine::bulkWriteAcknowledgement()
{
    QList<QByteArray> answers; // the reply to each bulk message, in order; empty: none
    int n = 0;
    FakeWinPcapBackend *backend = nullptr;
    Engine e([&](const QByteArray &frame) {
        const SentFrame s = Parse(frame);
        const QByteArray body = answers.value(n++);
        if (s.packet.kind == WPC_KIND_BULK && !body.isEmpty())
            backend->Receive(FromSwitch(8, s.packet.messageId, body, kSwitchMac, kOwnMac, WPC_ETHERTYPE_BULK));
    });
    backend = &e.backend;
    QvzTiming::SetScalePercent(100);
    const QByteArray null = QByteArray::fromHex("0500");
    answers = {App(1, Int(2) + Int(0) + null + Int(20) + Int(512)), App(1, Int(5) + Int(0) + null + Int(1) + Int(1)),
               App(3, Int(0) + Int(1) + Oct("x")), QByteArray(), App(3, Int(0) + Int(2) + Oct("x")),
               App(3, Int(4) + Int(3) + Oct("x"))};
    StBulkFileInitRequest init{};
    init.window = 100;
    init.blockSize = 1452;
    init.valueType = WPC_VALUE_NULL;
    StBulkFileInitReply initReply{};
    QCOMPARE(e.ctl->BulkFileInitRequest(Raw(kSwitchMac), init, &initReply), 0u); // status 2: a proposal
    QCOMPARE(initReply.window, 20);
    QCOMPARE(initReply.blockSize, 512);
    QCOMPARE(e.ctl->BulkFileInitRequest(Raw(kSwitchMac), init, &initReply), quint32(QVZ_ERR_NTWK_RECV));
    QCOMPARE(e.ctl->BulkFileInitRequest(Raw(kSwitchMac), init, &initReply), quint32(QVZ_ERR_NTWK_RECV)); // op 3

    StBulkFileTransferRequest block{};
    block.blockNumber = 1;
    block.dataLength = 4;
    block.ackWanted = false;
    StBulkFileTransferReply reply{};
    QCOMPARE(e.ctl->BulkFileTransferRequest(Raw(kSwitchMac), block, &reply, 0, 60000), 0u); // not waited for
    block.ackWanted = true;
    QCOMPARE(e.ctl->BulkFileTransferRequest(Raw(kSwitchMac), block, &reply, 0, 10000), 0u);
    QCOMPARE(reply.blockNumber, 2u);
    QCOMPARE(e.ctl->BulkFileTransferRequest(Raw(kSwitchMac), block, &reply, 0, 10000), quint32(QVZ_ERR_NTWK_RECV));
    QCOMPARE(reply.status, 4u);
    QCOMPARE(e.backend.Sent().size(), 6);
    for (const QByteArray &f : e.backend.Sent())
        QCOMPARE(Parse(f).dst, kSwitchMac);
}

// A transfer request made under a cancelled scope: nothing of it goes out, whether it
// waits for a reply or not; a firmware transfer tells the switch once to abort.
void TestProtocolEngine::cancelledTransferSendsOnlyItsAbort_data()
{
    QTest::addColumn<QString>("request");
    QTest::addColumn<quint32>("result");
    QTest::addColumn<QStringList>("frames"); // "kind/operation" of each frame sent
    QTest::newRow("a bulk block that wants no acknowledgement")
        << QStringLiteral("bulk block") << quint32(QVZ_ERR_NTWK_CANCELLED) << QStringList();
    QTest::newRow("a bulk block that waits for its acknowledgement")
        << QStringLiteral("bulk window end") << quint32(QVZ_ERR_NTWK_CANCELLED) << QStringList();
    QTest::newRow("a CONFIG block") << QStringLiteral("config block") << quint32(QVZ_ERR_NTWK_CANCELLED)
                                    << QStringList();
    QTest::newRow("a firmware data phase: its abort alone")
        << QStringLiteral("firmware data") << quint32(0) << QStringList{QStringLiteral("0/6")};
}

void TestProtocolEngine::cancelledTransferSendsOnlyItsAbort()
{
    QFETCH(QString, request);
    QFETCH(quint32, result);
    QFETCH(QStringList, frames);
    Engine e;
    const std::atomic<bool> cancelled{true};
    const CQvzCancelScope scope(&cancelled);
    quint32 rc = 0xFFFFFFFFu;
    if (request.startsWith(QLatin1String("bulk"))) {
        StBulkFileTransferRequest block{};
        block.blockNumber = 1;
        block.dataLength = 4;
        block.ackWanted = request == QLatin1String("bulk window end");
        StBulkFileTransferReply reply{};
        rc = e.ctl->BulkFileTransferRequest(Raw(kSwitchMac), block, &reply, 3, Attempt());
    } else if (request == QLatin1String("config block")) {
        StApFileTransferRequest block{};
        block.blockNumber = 1;
        StApFileTransferReply reply{};
        rc = e.ctl->ApFileTransferRequest(Raw(kSwitchMac), block, &reply);
    } else {
        const QByteArray image(1500, 'i');
        rc = quint32(e.ctl->FwUpDataRequest(Raw(kSwitchMac), reinterpret_cast<const quint8 *>(image.constData()),
                                            image.size(), nullptr)
                         .eQvzRet);
    }
    QCOMPARE(rc, result);
    QStringList sent;
    for (const QByteArray &f : e.backend.Sent()) {
        const SentFrame s = Parse(f);
        sent.append(QStringLiteral("%1/%2").arg(s.packet.kind).arg(s.packet.operation));
    }
    QCOMPARE(sent, frames);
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

    QCOMPARE(ctl.OpenDevice(QString(), kOwnMac), int(QVZ_ERR_PARAM));
    QCOMPARE(ctl.OpenDevice(QStringLiteral("veth0"), kOwnMac.left(5)), int(QVZ_ERR_PARAM));
    QCOMPARE(backend.openAttempts.load(), 0);
    backend.failOpen = true;
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("cannot open veth0"));
    QCOMPARE(ctl.OpenDevice(QStringLiteral("veth0"), kOwnMac), -1);
    QVERIFY(!ctl.IsDeviceOpen());
    backend.failOpen = false;
    QCOMPARE(ctl.OpenDevice(QStringLiteral("veth0"), kOwnMac), 0);
    QVERIFY(ctl.IsDeviceOpen());
    QCOMPARE(ctl.CloseDevice(), 0);
    QVERIFY(!ctl.IsDeviceOpen());
}

QVZ_TEST_WORKER_MAIN(TestProtocolEngine)
#include "tst_protocol_engine.moc"
