// A request waiting for its reply reads the capture itself: its reply reaches it with
// no receive thread in between, the other frames of its reads are routed as the
// receive thread routes them, requests that wait together each get their own reply,
// a stop or a close ends a reading wait, and the receive thread reads again once no
// request does. Last, the libpcap reader's waits, interrupts and breaks on a
// namespace link.
//
// Every wait below is bounded only to show a hang; none measures speed.

#include <QtTest>

#include "common/QvzTiming.h"
#include "protocol/link/CWinPcapNIF.h"
#include "protocol/netns/VrmpTestNetwork.h"
#include "support/FakeWinPcap.h"
#include "support/VrmpTestFrames.h"
#include "support/RootTests.h"
#include "support/WorkerMain.h"

#include <array>
#include <atomic>
#include <chrono>
#include <thread>

using namespace VrmpTest;

namespace {

using Clock = std::chrono::steady_clock;

const QByteArray kOwnMac = QByteArray::fromHex("02aa00000001");
const QByteArray kSwitchA = QByteArray::fromHex("00a0de000001");
const QByteArray kSwitchB = QByteArray::fromHex("00a0de000002");
const QByteArray kSwitchC = QByteArray::fromHex("00a0de000003");
const QByteArray kGroup13 = QByteArray::fromHex("034b7c00e813");

// Far longer than any test waits: only a hang reaches it.
constexpr int kHangMs = 20000;

const quint8 *Bytes(const QByteArray &mac)
{
    return reinterpret_cast<const quint8 *>(mac.constData());
}

// A switch's reply to a get of "system-name".
QByteArray NameReply(const QByteArray &sw, int id, const QByteArray &name)
{
    return Frame(kGroup13, sw, WPC_ETHERTYPE_VRMP,
                 Payload(0, id, sw, kOwnMac, App(WPC_OP_FUNCTION_REPLY, Int(0) + Int(0) + Oct(name))));
}

QByteArray SearchReply(const QByteArray &sw, int id)
{
    return Frame(kGroup13, sw, WPC_ETHERTYPE_VRMP,
                 Payload(0, id, sw, kOwnMac,
                         App(WPC_OP_SEARCH_REPLY,
                             Int(1) + Oct(sw) + Int(2) + Oct("JXQ4710-8G") + Oct("sys") + Seq(Oct(kOwnMac)))));
}

QByteArray NameOf(const StWPCSwitchPacket &reply)
{
    const StWPCFunctionReply &f = reply.body.functionReply;
    return QByteArray(reinterpret_cast<const char *>(f.value.octets), static_cast<int>(f.valueLength));
}

Clock::time_point In(int ms)
{
    return Clock::now() + std::chrono::milliseconds(ms);
}

// Two requests' waits, ended: each received its own reply ("a", "b"); both waiters removed.
void BothAnswered(CWinPcapNIF &link, CWinPcapWaiter &a, CWinPcapWaiter &b, std::array<CWinPcapNIF::WaitEnd, 2> ends,
                  std::array<const StWPCSwitchPacket *, 2> replies)
{
    link.RemoveWaiter(a);
    link.RemoveWaiter(b);
    QCOMPARE(ends[0], CWinPcapNIF::WaitEnd::Received);
    QCOMPARE(ends[1], CWinPcapNIF::WaitEnd::Received);
    QCOMPARE(NameOf(*replies[0]), QByteArray("a"));
    QCOMPARE(NameOf(*replies[1]), QByteArray("b"));
}

} // namespace

class TestProtocolWaiterReads : public QObject
{
    Q_OBJECT

private slots:
    void replyReachesItsRequestWithoutTheReceiveThread();
    void requestsWaitingTogetherEachGetTheirReply();
    void readerKeepsTheCaptureBetweenItsReads();
    void captureHandedOnReachesTheThirdWaiter_data();
    void captureHandedOnReachesTheThirdWaiter();
    void receiveThreadReadsAgainAfterTheRequests();
    void readingWaitEnds_data();
    void readingWaitEnds();
    void libpcapReaderWaitsAndBreaks();
};

void TestProtocolWaiterReads::replyReachesItsRequestWithoutTheReceiveThread()
{
    // No receive thread at all: the request's own reads route its reply, and the
    // search replies that came before it into their queue.
    FakeWinPcapBackend backend;
    CWinPcapNIF link(&backend);
    QCOMPARE(link.OpenDevice({QStringLiteral("fake0"), kOwnMac}), 0);
    std::atomic<int> consumerWakes{0};
    link.SetSearchQueueWake([&consumerWakes] { ++consumerWakes; });

    StWPCSwitchPacket reply{};
    CWinPcapWaiter waiter(41, Bytes(kSwitchA), &reply);
    link.AddWaiter(waiter);
    QVERIFY(backend.Receive({SearchReply(kSwitchB, 7), NameReply(kSwitchB, 41, "not asked"),
                             NameReply(kSwitchA, 41, "core-switch")}));
    QCOMPARE(link.WaitForReply(waiter, In(kHangMs), {}), CWinPcapNIF::WaitEnd::Received);
    QVERIFY(link.RemoveWaiter(waiter));
    QCOMPARE(NameOf(reply), QByteArray("core-switch"));
    QVERIFY(link.TakeSearchReply(7) != nullptr);
    QCOMPARE(consumerWakes.load(), 1);
    link.SetSearchQueueWake({});
}

void TestProtocolWaiterReads::requestsWaitingTogetherEachGetTheirReply()
{
    // One request reads, the other sleeps; each reply goes to its own request,
    // whoever read it, in either order of arrival.
    FakeWinPcapBackend backend;
    CWinPcapNIF link(&backend);
    link.Start();
    QCOMPARE(link.OpenDevice({QStringLiteral("fake0"), kOwnMac}), 0);
    for (int round = 0; round < 20; ++round) {
        StWPCSwitchPacket replyA{};
        StWPCSwitchPacket replyB{};
        CWinPcapWaiter a(100 + round, Bytes(kSwitchA), &replyA);
        CWinPcapWaiter b(200 + round, Bytes(kSwitchB), &replyB);
        link.AddWaiter(a);
        link.AddWaiter(b);
        CWinPcapNIF::WaitEnd endB = CWinPcapNIF::WaitEnd::Stopped;
        std::thread other([&] { endB = link.WaitForReply(b, In(kHangMs), {}); });
        const QByteArray first = round % 2 ? NameReply(kSwitchA, 100 + round, "a") : NameReply(kSwitchB, 200 + round, "b");
        const QByteArray second = round % 2 ? NameReply(kSwitchB, 200 + round, "b") : NameReply(kSwitchA, 100 + round, "a");
        QVERIFY(backend.Receive(first));
        QVERIFY(backend.Receive(second));
        const CWinPcapNIF::WaitEnd endA = link.WaitForReply(a, In(kHangMs), {});
        other.join();
        BothAnswered(link, a, b, {endA, endB}, {&replyA, &replyB});
    }
    link.Terminate();
}

void TestProtocolWaiterReads::readerKeepsTheCaptureBetweenItsReads()
{
    // Two requests wait; one reads, frame after frame, none of them its reply. The
    // other is not woken for each read: it sleeps until its own reply is routed to it
    // or the reader leaves. Each request looks at its stop condition once a round of
    // its wait, so the looks count the rounds: about one a read, and a few more.
    FakeWinPcapBackend backend;
    CWinPcapNIF link(&backend); // no receive thread: only the requests read
    QCOMPARE(link.OpenDevice({QStringLiteral("fake0"), kOwnMac}), 0);
    StWPCSwitchPacket replyA{};
    StWPCSwitchPacket replyB{};
    CWinPcapWaiter a(301, Bytes(kSwitchA), &replyA);
    CWinPcapWaiter b(302, Bytes(kSwitchB), &replyB);
    link.AddWaiter(a);
    link.AddWaiter(b);
    std::atomic<int> looks{0};
    const auto look = [&looks] {
        ++looks;
        return false;
    };
    CWinPcapNIF::WaitEnd endA = CWinPcapNIF::WaitEnd::Stopped;
    CWinPcapNIF::WaitEnd endB = CWinPcapNIF::WaitEnd::Stopped;
    std::thread requesterA([&] { endA = link.WaitForReply(a, In(kHangMs), look); });
    QTRY_VERIFY_WITH_TIMEOUT(backend.Reading() > 0, kHangMs);
    std::thread requesterB([&] { endB = link.WaitForReply(b, In(kHangMs), look); });
    constexpr int kFrames = 40;
    for (int i = 0; i < kFrames; ++i) {
        QVERIFY(backend.Receive(NameReply(kSwitchA, 900 + i, "not asked")));
        QVERIFY(backend.WaitIdle(kHangMs));
    }
    QVERIFY(backend.Receive(QList<QByteArray>{NameReply(kSwitchB, 302, "b"), NameReply(kSwitchA, 301, "a")}));
    requesterA.join();
    requesterB.join();
    BothAnswered(link, a, b, {endA, endB}, {&replyA, &replyB});
    qInfo("%d looks for %d reads", looks.load(), kFrames + 1);
    QVERIFY2(looks.load() <= kFrames + 10, qPrintable(QStringLiteral("%1 looks").arg(looks.load())));
}

void TestProtocolWaiterReads::captureHandedOnReachesTheThirdWaiter_data()
{
    QTest::addColumn<bool>("secondStops");
    // The reader's last read brings its own reply and the second's: the second may be
    // handed the capture as it leaves with its reply, and must hand it on.
    QTest::newRow("two replies in one read") << false;
    // The second is handed the capture and leaves at once, stopped, without reading.
    QTest::newRow("the waiter handed the capture stops") << true;
}

void TestProtocolWaiterReads::captureHandedOnReachesTheThirdWaiter()
{
    // Three requests wait: the first reads, the other two sleep until it leaves. When
    // the first leaves it hands the capture to the second; the second leaves without
    // reading, and the third, whose reply then comes, must be the one that reads it.
    // No receive thread: a capture handed to nobody is read by nobody, and the third
    // request would wait out its deadline with its reply in the capture.
    QFETCH(bool, secondStops);
    FakeWinPcapBackend backend;
    CWinPcapNIF link(&backend);
    QCOMPARE(link.OpenDevice({QStringLiteral("fake0"), kOwnMac}), 0);
    for (int round = 0; round < 20; ++round) {
        const int id = 1000 + 10 * round;
        StWPCSwitchPacket replyA{};
        StWPCSwitchPacket replyB{};
        StWPCSwitchPacket replyC{};
        CWinPcapWaiter a(id, Bytes(kSwitchA), &replyA);
        CWinPcapWaiter b(id + 1, Bytes(kSwitchB), &replyB);
        CWinPcapWaiter c(id + 2, Bytes(kSwitchC), &replyC);
        link.AddWaiter(a);
        link.AddWaiter(b);
        link.AddWaiter(c);
        std::atomic<bool> stopB{false};
        std::atomic<bool> stopC{false};
        std::atomic<bool> endedC{false};
        CWinPcapNIF::WaitEnd endA = CWinPcapNIF::WaitEnd::Stopped;
        CWinPcapNIF::WaitEnd endB = CWinPcapNIF::WaitEnd::Stopped;
        CWinPcapNIF::WaitEnd endC = CWinPcapNIF::WaitEnd::Stopped;
        std::thread requesterA([&] { endA = link.WaitForReply(a, In(kHangMs), {}); });
        QTRY_VERIFY_WITH_TIMEOUT(backend.Reading() > 0, kHangMs);
        std::thread requesterB([&] { endB = link.WaitForReply(b, In(kHangMs), [&stopB] { return stopB.load(); }); });
        std::thread requesterC([&] {
            endC = link.WaitForReply(c, In(kHangMs), [&stopC] { return stopC.load(); });
            endedC = true;
        });
        const bool bothSleep = QTest::qWaitFor([&] { return link.WaitersSeekingCapture() == 2; }, kHangMs);
        if (secondStops) {
            stopB = true; // looked at when it is woken: by the capture handed to it
            QVERIFY(backend.Receive(NameReply(kSwitchA, id, "a")));
        } else {
            QVERIFY(backend.Receive(QList<QByteArray>{NameReply(kSwitchB, id + 1, "b"), NameReply(kSwitchA, id, "a")}));
        }
        requesterA.join();
        requesterB.join();
        QVERIFY(backend.Receive(NameReply(kSwitchC, id + 2, "c")));
        const bool answered = QTest::qWaitFor([&] { return endedC.load(); }, kHangMs / 2);
        if (!answered) {
            stopC = true;
            link.WakeWaiters();
        }
        requesterC.join();
        link.RemoveWaiter(a);
        link.RemoveWaiter(b);
        link.RemoveWaiter(c);
        QVERIFY(bothSleep);
        QVERIFY2(answered, qPrintable(QStringLiteral("round %1: the third request's reply lay unread in the capture")
                                          .arg(round)));
        QCOMPARE(endA, CWinPcapNIF::WaitEnd::Received);
        QCOMPARE(endB, secondStops ? CWinPcapNIF::WaitEnd::Stopped : CWinPcapNIF::WaitEnd::Received);
        QCOMPARE(endC, CWinPcapNIF::WaitEnd::Received);
        QCOMPARE(NameOf(replyC), QByteArray("c"));
    }
}

void TestProtocolWaiterReads::receiveThreadReadsAgainAfterTheRequests()
{
    FakeWinPcapBackend backend;
    CWinPcapNIF link(&backend);
    link.Start();
    QCOMPARE(link.OpenDevice({QStringLiteral("fake0"), kOwnMac}), 0);
    for (int id = 1; id <= 5; ++id) {
        StWPCSwitchPacket reply{};
        CWinPcapWaiter waiter(id, Bytes(kSwitchA), &reply);
        link.AddWaiter(waiter);
        QVERIFY(backend.Receive(NameReply(kSwitchA, id, "core-switch")));
        QCOMPARE(link.WaitForReply(waiter, In(kHangMs), {}), CWinPcapNIF::WaitEnd::Received);
        link.RemoveWaiter(waiter);
    }
    // Nobody waits for a reply now: a search reply is the receive thread's to read.
    QVERIFY(backend.Receive(SearchReply(kSwitchB, 9)));
    std::unique_ptr<StWPCSwitchPacket> taken;
    QTRY_VERIFY_WITH_TIMEOUT(taken || (taken = link.TakeSearchReply(9)), kHangMs);
    link.Terminate();
    QTRY_VERIFY_WITH_TIMEOUT(!link.IsActive(), kHangMs);
}

void TestProtocolWaiterReads::readingWaitEnds_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("expected");
    QTest::newRow("stop") << "stop" << int(CWinPcapNIF::WaitEnd::Stopped);
    // The device is gone: the request waits out its time like any unanswered one.
    QTest::newRow("close") << "close" << int(CWinPcapNIF::WaitEnd::TimedOut);
    QTest::newRow("link ends") << "terminate" << int(CWinPcapNIF::WaitEnd::TimedOut);
}

void TestProtocolWaiterReads::readingWaitEnds()
{
    QFETCH(QString, how);
    QFETCH(int, expected);
    FakeWinPcapBackend backend;
    CWinPcapNIF link(&backend);
    QCOMPARE(link.OpenDevice({QStringLiteral("fake0"), kOwnMac}), 0);
    std::atomic<bool> stop{false};
    StWPCSwitchPacket reply{};
    CWinPcapWaiter waiter(5, Bytes(kSwitchA), &reply);
    link.AddWaiter(waiter);
    // After a stop the wait ends at once; after a close or the end it waits out its
    // deadline, which is short enough for the test and long enough that the action
    // comes while the request reads.
    const int deadlineMs = how == QLatin1String("stop") ? kHangMs : 3000;
    CWinPcapNIF::WaitEnd end = CWinPcapNIF::WaitEnd::Received;
    std::thread requester([&] { end = link.WaitForReply(waiter, In(deadlineMs), [&stop] { return stop.load(); }); });
    QTRY_VERIFY_WITH_TIMEOUT(backend.Reading() > 0, kHangMs); // the request is in its read
    if (how == QLatin1String("stop")) {
        stop.store(true);
        link.WakeWaiters();
    } else if (how == QLatin1String("close")) {
        link.CloseDevice();
    } else {
        link.Terminate();
    }
    requester.join();
    link.RemoveWaiter(waiter);
    QCOMPARE(int(end), expected);
}

void TestProtocolWaiterReads::libpcapReaderWaitsAndBreaks()
{
    VrmpTestNetwork net;
    QString whyNot;
    if (!net.SetUp(&whyNot))
        MESHLOOK_SKIP_NEEDS_ROOT(qPrintable(whyNot));
    QString error;
    std::unique_ptr<IWinPcapHandle> capture =
        GetWinPcapBackend()->OpenCapture(net.NearInterface(), CWinPcapNIF::CaptureSettings(1500), &error);
    QVERIFY2(capture, qPrintable(error));
    QCOMPARE(capture->SetFilter(EWinPcapFilter::VrmpOnly, &error), 0);
    const auto sink = [](void *, const quint8 *, int) {};

    // Nothing comes: the read ends at its time-out.
    QCOMPARE(capture->Read(sink, nullptr, 20), int(IWinPcapHandle::NextTimeout));
    // An interrupt ends one read, the next one waits again.
    capture->Interrupt();
    QCOMPARE(capture->Read(sink, nullptr, kHangMs), int(IWinPcapHandle::NextBreak));
    QCOMPARE(capture->Read(sink, nullptr, 20), int(IWinPcapHandle::NextTimeout));
    // A break is for good.
    capture->BreakLoop();
    for (int i = 0; i < 2; ++i)
        QCOMPARE(capture->Read(sink, nullptr, kHangMs), int(IWinPcapHandle::NextBreak));
}

QVZ_TEST_WORKER_MAIN(TestProtocolWaiterReads)
#include "tst_protocol_waiter_reads.moc"
