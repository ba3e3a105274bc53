// The capture link at its edges: a request waiting through a reopen of the device, a
// stop that comes at any moment of a wait, a terminate that races an open, sends while
// the capture is not open yet, a waiter that cannot read while the receive thread
// routes its reply, the receive thread taking spread frames a batch a wake, and an
// interface deleted and created again, or set down and up, on a namespace link.
//
// Each request waits with a deadline far beyond what the test allows it: a wait that
// hangs to its deadline fails the bound, a busy machine does not come near it.

#include <QtTest>

#include "LinkEdgeBackend.h"
#include "common/QvzTiming.h"
#include "protocol/bench/FarEndSocket.h"
#include "protocol/codec/CWinPcapBer.h"
#include "protocol/link/CWinPcapNIF.h"
#include "protocol/netns/VrmpTestNetwork.h"
#include "support/VrmpTestFrames.h"
#include "support/RootTests.h"
#include "support/WorkerMain.h"

#include <QMap>
#include <QProcess>
#include <QStandardPaths>

#include <poll.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <limits>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

using namespace VrmpTest;

namespace {

using Clock = std::chrono::steady_clock;

const QByteArray kOwnMac = QByteArray::fromHex("02aa00000001");
const QByteArray kSwitchA = QByteArray::fromHex("00a0de000001");
const QByteArray kGroup13 = QByteArray::fromHex("034b7c00e813");
const QByteArray kGroup15 = QByteArray::fromHex("034b7c00e815");

// A request's deadline: only a hang reaches it.
constexpr int kDeadlineMs = 30000;
// What a wait that ends promptly stays under, with every core busy.
constexpr int kPromptMs = 5000;

const quint8 *Bytes(const QByteArray &mac)
{
    return reinterpret_cast<const quint8 *>(mac.constData());
}

QByteArray NameReply(const QByteArray &sw, int id, const QByteArray &name, const QByteArray &own = kOwnMac)
{
    return Frame(kGroup13, sw, WPC_ETHERTYPE_VRMP,
                 Payload(0, id, sw, own, App(WPC_OP_FUNCTION_REPLY, Int(0) + Int(0) + Oct(name))));
}

QByteArray SearchReply(const QByteArray &sw, int id)
{
    return Frame(kGroup13, sw, WPC_ETHERTYPE_VRMP,
                 Payload(0, id, sw, kOwnMac,
                         App(WPC_OP_SEARCH_REPLY,
                             Int(1) + Oct(sw) + Int(2) + Oct("JXQ4710-8G") + Oct("sys") + Seq(Oct(kOwnMac)))));
}

QByteArray LinkUpTrap(const QByteArray &sw, int port)
{
    return Frame(kGroup15, sw, WPC_ETHERTYPE_VRMP, Payload(0, 0, sw, kOwnMac, App(WPC_OP_LINKUP_TRAP, Int(port) + Int(5))));
}

QByteArray SwitchMac(int n)
{
    QByteArray mac = QByteArray::fromHex("00a0de000000");
    mac[4] = char(n >> 8);
    mac[5] = char(n);
    return mac;
}

// Every queued reply to search id.
int Drain(CWinPcapNIF &link, qint32 id)
{
    int n = 0;
    while (link.TakeSearchReply(id))
        ++n;
    return n;
}

Clock::time_point In(int ms)
{
    return Clock::now() + std::chrono::milliseconds(ms);
}

qint64 MsSince(Clock::time_point t)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t).count();
}

// Joins on the way out, so that a failed check does not leave a thread running.
struct Joined {
    std::thread thread;
    ~Joined()
    {
        if (thread.joinable())
            thread.join();
    }
};

// Lets a held open go on the way out (declared after the thread that opens).
struct OpenReleased {
    LinkEdgeBackend &backend;
    ~OpenReleased() { backend.Release(); }
};

// One request waiting on its own thread.
struct Requester {
    CWinPcapNIF &link;
    CWinPcapWaiter &waiter;
    std::function<bool()> stop;
    LinkEdgeBackend *failReads = nullptr; // its reads fail when set
    std::atomic<int> end{-1};
    Clock::time_point ended;
    std::thread::id id;
    Joined run;

    void Start()
    {
        run.thread = std::thread([this] {
            if (failReads)
                failReads->FailReadsOf(std::this_thread::get_id());
            const CWinPcapNIF::WaitEnd e = link.WaitForReply(waiter, In(kDeadlineMs), stop);
            ended = Clock::now();
            end = int(e);
        });
        id = run.thread.get_id();
    }
    std::thread::id Id() const { return id; }
    void Join()
    {
        if (run.thread.joinable())
            run.thread.join();
    }
};

bool RunIp(const QStringList &arguments)
{
    QString ip = QStandardPaths::findExecutable(QStringLiteral("ip"));
    if (ip.isEmpty())
        ip = QStandardPaths::findExecutable(QStringLiteral("ip"), {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")});
    QProcess process;
    process.start(ip, arguments);
    return process.waitForFinished(10000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

} // namespace

class TestProtocolCaptureEdges : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void requestAnsweredThroughAReopen_data();
    void requestAnsweredThroughAReopen();
    void stopEndsTheWaitAtOnce_data();
    void stopEndsTheWaitAtOnce();
    void stopWhileTheCaptureIsTakenEndsTheWait();
    void terminateDuringAnOpenEndsTheReceiveThread();
    void nothingSentBeforeTheCaptureIsOpen_data();
    void nothingSentBeforeTheCaptureIsOpen();
    void nothingSentAfterTheCloseReturns();
    void waiterThatCannotReadGetsItsReplyRouted();
    void replyRoutedBeforeTheRequestReadsEndsItsWait();
    void errorSeenByARequestReopensTheDevice();
    void requestTakesTheReadOverFromTheReceiveThread();
    void receiveThreadRestsWhileARequestReads();
    void spreadFramesTakenABatchAWake();
    void receiveThreadPausesOnlyAfterAPartialReadNobodyWaitsFor_data();
    void receiveThreadPausesOnlyAfterAPartialReadNobodyWaitsFor();
    void spreadFramesOnALibpcapCapture_data();
    void spreadFramesOnALibpcapCapture();
    void interfaceComesBack_data();
    void interfaceComesBack();
    void requestsAnsweredAcrossRepeatedReopens_data();
    void requestsAnsweredAcrossRepeatedReopens();
    void sendsGoBeforeTheReopensAskedAfterThem_data();
    void sendsGoBeforeTheReopensAskedAfterThem();

private:
    int m_scale = 100;
};

void TestProtocolCaptureEdges::init()
{
    m_scale = QvzTiming::ScalePercent();
}

void TestProtocolCaptureEdges::cleanup()
{
    QvzTiming::SetScalePercent(m_scale);
}

void TestProtocolCaptureEdges::requestAnsweredThroughAReopen_data()
{
    QTest::addColumn<bool>("startsDuringOpen");
    // The device is reopened (an address change) while the request reads it.
    QTest::newRow("reopen while the request reads") << false;
    // The request comes while the device is being opened.
    QTest::newRow("request while the device opens") << true;
}

void TestProtocolCaptureEdges::requestAnsweredThroughAReopen()
{
    QFETCH(bool, startsDuringOpen);
    LinkEdgeBackend backend;
    CWinPcapNIF link(&backend);
    link.Start();
    QCOMPARE(link.OpenDevice({QStringLiteral("fake0"), kOwnMac}), 0);
    for (int round = 0; round < 5; ++round) {
        const int id = 10 + round;
        StWPCSwitchPacket reply{};
        CWinPcapWaiter waiter(id, Bytes(kSwitchA), &reply);
        link.AddWaiter(waiter);
        Requester requester{link, waiter, {}};
        Joined reopener;
        backend.SetOpenDelay(150);
        if (startsDuringOpen) {
            reopener.thread = std::thread([&link] { link.ReopenDevice(); });
            QVERIFY(backend.WaitOpening(kPromptMs));
            requester.Start();
        } else {
            requester.Start();
            QVERIFY(backend.WaitReadBy(requester.Id(), kPromptMs));
            reopener.thread = std::thread([&link] { link.ReopenDevice(); });
        }
        reopener.thread.join();
        backend.SetOpenDelay(0);
        QVERIFY(link.IsDeviceOpen());
        const Clock::time_point pushed = Clock::now();
        QVERIFY(backend.Receive(NameReply(kSwitchA, id, "after the reopen")));
        requester.Join();
        link.RemoveWaiter(waiter);
        QCOMPARE(requester.end.load(), int(CWinPcapNIF::WaitEnd::Received));
        const qint64 took = std::chrono::duration_cast<std::chrono::milliseconds>(requester.ended - pushed).count();
        QVERIFY2(took < kPromptMs, qPrintable(QStringLiteral("round %1: answered %2 ms after the reply came").arg(round).arg(took)));
    }
    link.Terminate();
}

void TestProtocolCaptureEdges::stopEndsTheWaitAtOnce_data()
{
    QTest::addColumn<QString>("when");
    QTest::addColumn<int>("rounds");
    // The stop breaks the request's own read.
    QTest::newRow("while it reads") << "reading" << 5;
    // The request cannot read (its capture fails it) and sleeps until a reply is routed.
    QTest::newRow("while it cannot read") << "failing" << 5;
    // The stop comes right after the request looked at its stop condition and before
    // it reads; many rounds, as it races the request's next read.
    QTest::newRow("just after it looked") << "looked" << 1000;
}

void TestProtocolCaptureEdges::stopEndsTheWaitAtOnce()
{
    QFETCH(QString, when);
    QFETCH(int, rounds);
    LinkEdgeBackend backend;
    CWinPcapNIF link(&backend);
    // The link's clock stands still: a failing capture is never reopened here, which
    // would wake the request on its own.
    link.SetClock([] { return qint64(1000000); });
    link.Start();
    QCOMPARE(link.OpenDevice({QStringLiteral("fake0"), kOwnMac}), 0);
    for (int round = 0; round < rounds; ++round) {
        StWPCSwitchPacket reply{};
        CWinPcapWaiter waiter(round, Bytes(kSwitchA), &reply);
        link.AddWaiter(waiter);
        std::atomic<bool> stopped{false};
        std::atomic<int> looks{0};
        Clock::time_point stopAt = Clock::now();
        Joined stopper;
        const auto stopNow = [&] {
            stopAt = Clock::now();
            stopped = true;
            link.WakeWaiters();
        };
        // Each look is counted once its answer is read.
        std::function<bool()> stop = [&] {
            const bool answer = stopped.load();
            ++looks;
            return answer;
        };
        if (when == QLatin1String("looked")) {
            // The first look says no and sets the stop off at once; the stopper waits
            // for the wait-table lock the request holds while it looks.
            stop = [&] {
                if (looks++ == 0) {
                    stopper.thread = std::thread(stopNow);
                    return false;
                }
                return stopped.load();
            };
        }
        Requester requester{link, waiter, stop, when == QLatin1String("failing") ? &backend : nullptr};
        requester.Start();
        if (when != QLatin1String("looked")) {
            QVERIFY(backend.WaitReadBy(requester.Id(), kPromptMs));
            // Its second look comes after its read failed, right before it sleeps; the
            // wait-table lock it holds from that look until it sleeps keeps the stop's
            // wake until then.
            if (when == QLatin1String("failing"))
                QTRY_VERIFY_WITH_TIMEOUT(looks.load() >= 2, kPromptMs);
            stopNow();
        }
        requester.Join();
        if (stopper.thread.joinable())
            stopper.thread.join();
        link.RemoveWaiter(waiter);
        backend.FailReadsOf(std::thread::id());
        QCOMPARE(requester.end.load(), int(CWinPcapNIF::WaitEnd::Stopped));
        const qint64 took = std::chrono::duration_cast<std::chrono::milliseconds>(requester.ended - stopAt).count();
        QVERIFY2(took < kPromptMs, qPrintable(QStringLiteral("round %1: the wait ended %2 ms after the stop").arg(round).arg(took)));
    }
    link.Terminate();
}

void TestProtocolCaptureEdges::stopWhileTheCaptureIsTakenEndsTheWait()
{
    // The stop comes after the request looked at its stop condition, while it finds the
    // capture taken by the receive thread's read, which does not let go: the request
    // must not go to sleep on the stop it has not seen. The interrupt the request sends
    // the receive thread raises the stop right then, and it and every later one are
    // kept from the read, which thus holds the capture until the link ends.
    LinkEdgeBackend backend;
    CWinPcapNIF link(&backend);
    link.Start();
    QCOMPARE(link.OpenDevice({QStringLiteral("fake0"), kOwnMac}), 0);
    QTRY_VERIFY_WITH_TIMEOUT(backend.Reading() > 0, kPromptMs);
    std::atomic<bool> stopped{false};
    std::atomic<bool> raised{false};
    backend.SetInterruptHook([&] {
        if (!raised.exchange(true)) {
            stopped = true;
            link.WakeWaiters(); // interrupts the read again: kept from it too
        }
        return false;
    });
    StWPCSwitchPacket reply{};
    CWinPcapWaiter waiter(40, Bytes(kSwitchA), &reply);
    link.AddWaiter(waiter);
    Requester requester{link, waiter, [&] { return stopped.load(); }};
    requester.Start();
    const bool ended = QTest::qWaitFor([&] { return requester.end.load() >= 0; }, kPromptMs);
    const bool stillRead = backend.Reading() > 0;
    backend.SetInterruptHook({});
    link.Terminate(); // breaks the read, and the wait if it still sleeps
    requester.Join();
    link.RemoveWaiter(waiter);
    QVERIFY(raised.load());
    QVERIFY2(stillRead, "the receive thread let go of the capture");
    QVERIFY2(ended, "the request slept on after the stop");
    QCOMPARE(requester.end.load(), int(CWinPcapNIF::WaitEnd::Stopped));
}

void TestProtocolCaptureEdges::terminateDuringAnOpenEndsTheReceiveThread()
{
    // The receive thread reads with no time-out; the handle that the open brings after
    // the terminate looked for one to break must not be read.
    for (int round = 0; round < 20; ++round) {
        LinkEdgeBackend backend;
        CWinPcapNIF link(&backend);
        link.Start();
        QCOMPARE(link.OpenDevice({QStringLiteral("fake0"), kOwnMac}), 0);
        QTRY_VERIFY_WITH_TIMEOUT(backend.Reading() > 0, kPromptMs);
        backend.Hold();
        Joined opener{std::thread([&link] { link.ReopenDevice(); })};
        OpenReleased released{backend};
        QVERIFY(backend.WaitOpening(kPromptMs));
        if (round % 2) {
            link.Terminate();
            backend.Release();
        } else {
            backend.Release();
            link.Terminate();
        }
        opener.thread.join();
        const Clock::time_point terminated = Clock::now();
        QTRY_VERIFY_WITH_TIMEOUT(!link.IsActive(), kPromptMs);
        QVERIFY2(MsSince(terminated) < kPromptMs, qPrintable(QStringLiteral("round %1").arg(round)));
    }
}

void TestProtocolCaptureEdges::nothingSentBeforeTheCaptureIsOpen_data()
{
    QTest::addColumn<bool>("fromAnother");
    QTest::newRow("first interface") << false;
    QTest::newRow("from another interface") << true;
}

void TestProtocolCaptureEdges::nothingSentBeforeTheCaptureIsOpen()
{
    // A search sent before the capture reads would have all its replies go by unread:
    // while the capture opens, nothing goes out, on the new interface or the old one.
    QFETCH(bool, fromAnother);
    LinkEdgeBackend backend;
    CWinPcapNIF link(&backend);
    const QByteArray payload = Payload(0, 1, kOwnMac, kSwitchA, App(WPC_OP_SEARCH_REQUEST, Int(0)));
    const auto sendSearch = [&] {
        return link.SendData(Bytes(payload), payload.size(), WPC_KIND_BASIC, Bytes(QByteArray::fromHex("034b7c00e812")));
    };
    if (fromAnother) {
        QCOMPARE(link.OpenDevice({QStringLiteral("fake1"), QByteArray::fromHex("02aa00000002")}), 0);
        QCOMPARE(sendSearch(), 0);
        backend.ClearSent();
    }
    backend.Hold();
    Joined opener{std::thread([&link] { link.OpenDevice({QStringLiteral("fake0"), kOwnMac}); })};
    OpenReleased released{backend};
    QVERIFY(backend.WaitOpening(kPromptMs));
    QCOMPARE(sendSearch(), -1);
    QVERIFY(link.Identity().deviceName.isEmpty());
    backend.Release();
    opener.thread.join();
    QVERIFY(backend.Sent().isEmpty());
    QVERIFY(link.IsDeviceOpen());
    QCOMPARE(link.Identity().deviceName, QStringLiteral("fake0"));
    QCOMPARE(sendSearch(), 0);
    QCOMPARE(backend.Sent().size(), 1);
    QCOMPARE(backend.Records().last().deviceName, QStringLiteral("fake0"));
}

void TestProtocolCaptureEdges::nothingSentAfterTheCloseReturns()
{
    // A send racing a close goes out before the close returns or not at all: once the
    // close has returned no send handle is open, and none is opened again, and no frame
    // leaves on the interface the user has left.
    LinkEdgeBackend backend;
    CWinPcapNIF link(&backend);
    const QByteArray payload = Payload(0, 1, kOwnMac, kSwitchA, App(WPC_OP_SEARCH_REQUEST, Int(0)));
    std::atomic<bool> sending{true};
    std::atomic<quint64> tries{0};
    Joined sender{std::thread([&] {
        while (sending.load()) {
            link.SendData(Bytes(payload), payload.size(), WPC_KIND_BASIC, Bytes(QByteArray::fromHex("034b7c00e812")));
            tries.fetch_add(1);
        }
    })};
    // The sender's next try that began after now has ended.
    const auto nextTryEnded = [&] {
        const quint64 from = tries.load();
        const auto until = Clock::now() + std::chrono::milliseconds(kPromptMs);
        while (tries.load() < from + 2 && Clock::now() < until)
            std::this_thread::yield();
        return tries.load() >= from + 2;
    };
    constexpr int kRounds = 2000;
    int handlesLeft = 0;
    int framesAfter = 0;
    for (int round = 0; round < kRounds; ++round) {
        QCOMPARE(link.OpenDevice({QStringLiteral("fake0"), kOwnMac}), 0);
        QVERIFY(nextTryEnded()); // a send is under way as the close begins
        QCOMPARE(link.CloseDevice(), 0);
        const int liveAtReturn = backend.LiveHandles();
        const int sentAtReturn = backend.Sent().size();
        QVERIFY(nextTryEnded());
        if (liveAtReturn != 0 || backend.LiveHandles() != 0)
            ++handlesLeft;
        if (backend.Sent().size() != sentAtReturn)
            ++framesAfter;
    }
    sending = false;
    sender.thread.join();
    QVERIFY2(handlesLeft == 0 && framesAfter == 0,
             qPrintable(QStringLiteral("in %1 rounds: a handle open after the close %2 times, a frame sent after it %3 times")
                            .arg(kRounds)
                            .arg(handlesLeft)
                            .arg(framesAfter)));
}

void TestProtocolCaptureEdges::waiterThatCannotReadGetsItsReplyRouted()
{
    // The request's reads fail: it gives the capture up to the receive thread and
    // sleeps until that routes its reply, which must wake it.
    LinkEdgeBackend backend;
    CWinPcapNIF link(&backend);
    link.SetClock([] { return qint64(1000000); }); // no reopen after the errors
    link.Start();
    QCOMPARE(link.OpenDevice({QStringLiteral("fake0"), kOwnMac}), 0);
    for (int round = 0; round < 5; ++round) {
        StWPCSwitchPacket reply{};
        CWinPcapWaiter waiter(50 + round, Bytes(kSwitchA), &reply);
        link.AddWaiter(waiter);
        Requester requester{link, waiter, {}, &backend};
        requester.Start();
        const bool failed = backend.WaitReadBy(requester.Id(), kPromptMs);
        // The receive thread reads once the request has let go of the capture.
        const bool handedOver = QTest::qWaitFor([&backend] { return backend.Reading() > 0; }, kPromptMs);
        const Clock::time_point pushed = Clock::now();
        QVERIFY(backend.Receive(NameReply(kSwitchA, 50 + round, "routed")));
        requester.Join();
        link.RemoveWaiter(waiter);
        backend.FailReadsOf(std::thread::id());
        QVERIFY(failed);
        QVERIFY2(handedOver, "the receive thread never read again");
        QCOMPARE(requester.end.load(), int(CWinPcapNIF::WaitEnd::Received));
        QVERIFY2(std::chrono::duration_cast<std::chrono::milliseconds>(requester.ended - pushed).count() < kPromptMs,
                 qPrintable(QStringLiteral("round %1: the routed reply did not wake its request").arg(round)));
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(reply.body.functionReply.value.octets),
                            int(reply.body.functionReply.valueLength)),
                 QByteArray("routed"));
    }
    link.Terminate();
}

void TestProtocolCaptureEdges::replyRoutedBeforeTheRequestReadsEndsItsWait()
{
    // The request has looked for its reply and found none; before its first read the
    // receive thread routes that reply, and a reopen, which lets the reply in first,
    // replaces the capture. Nothing more comes: the request must find its reply before
    // it reads the new capture, not read that until its deadline. The interrupt the
    // request sends the receive thread's read is its step between the look and the
    // read: it is held there while the reply is routed and the capture replaced.
    LinkEdgeBackend backend;
    CWinPcapNIF link(&backend);
    link.Start();
    QCOMPARE(link.OpenDevice({QStringLiteral("fake0"), kOwnMac}), 0);
    QTRY_VERIFY_WITH_TIMEOUT(backend.Reading() > 0, kPromptMs);
    std::mutex holdLock;
    std::condition_variable holdCond;
    bool held = false;
    bool resumed = false;
    const auto resume = [&] {
        {
            std::lock_guard<std::mutex> lock(holdLock);
            resumed = true;
        }
        holdCond.notify_all();
    };
    backend.SetInterruptHook([&] {
        std::unique_lock<std::mutex> lock(holdLock);
        if (!held) {
            held = true;
            holdCond.notify_all();
            holdCond.wait_for(lock, std::chrono::milliseconds(kDeadlineMs), [&] { return resumed; });
        }
        return true;
    });
    const int id = 95;
    StWPCSwitchPacket reply{};
    CWinPcapWaiter waiter(id, Bytes(kSwitchA), &reply);
    link.AddWaiter(waiter);
    const QByteArray payload = Payload(0, id, kOwnMac, kSwitchA, App(WPC_OP_INIT_REQUEST, QByteArray()));
    QCOMPARE(link.SendData(Bytes(payload), payload.size(), WPC_KIND_BASIC, Bytes(kSwitchA)), 0);
    std::atomic<bool> giveUp{false};
    Requester requester{link, waiter, [&giveUp] { return giveUp.load(); }};
    requester.Start();
    bool interrupted = false;
    {
        std::unique_lock<std::mutex> lock(holdLock);
        interrupted = holdCond.wait_for(lock, std::chrono::milliseconds(kPromptMs), [&] { return held; });
    }
    const bool routed = interrupted && backend.Receive(NameReply(kSwitchA, id, "routed"));
    const int reopened = routed ? link.ReopenDevice() : -1;
    resume();
    const bool ended = QTest::qWaitFor([&] { return requester.end.load() >= 0; }, kPromptMs);
    giveUp = true;
    link.WakeWaiters(); // a request that read on looks at its stop
    requester.Join();
    backend.SetInterruptHook({});
    link.RemoveWaiter(waiter);
    link.Terminate();
    QVERIFY2(interrupted, "the request never interrupted the receive thread's read");
    QVERIFY(routed);
    QCOMPARE(reopened, 0);
    QCOMPARE(backend.captureOpens.load(), 2);
    QVERIFY2(ended, "the request read the new capture with its reply routed already");
    QCOMPARE(requester.end.load(), int(CWinPcapNIF::WaitEnd::Received));
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(reply.body.functionReply.value.octets),
                        int(reply.body.functionReply.valueLength)),
             QByteArray("routed"));
}

void TestProtocolCaptureEdges::errorSeenByARequestReopensTheDevice()
{
    // A vanished device reports its error once, to whoever reads, and then stays
    // silent: when a request took that error, the receive thread still reopens the
    // device once the errors have lasted long enough.
    QvzTiming::SetScalePercent(100);
    LinkEdgeBackend backend;
    CWinPcapNIF link(&backend);
    std::atomic<qint64> now{1000000};
    link.SetClock([&now] { return now.load(); });
    link.Start();
    QCOMPARE(link.OpenDevice({QStringLiteral("fake0"), kOwnMac}), 0);
    StWPCSwitchPacket reply{};
    CWinPcapWaiter waiter(60, Bytes(kSwitchA), &reply);
    link.AddWaiter(waiter);
    Requester requester{link, waiter, [] { return false; }, &backend};
    requester.Start();
    QVERIFY(backend.WaitReadBy(requester.Id(), kPromptMs));
    QCOMPARE(backend.captureOpens.load(), 1);
    // The clock moves on until the receive thread has seen the run last.
    const qint64 step = QvzTiming::Ms(QvzTiming::CaptureErrorReopen) + 1;
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("capture errors persist, reopening the device"));
    QTRY_VERIFY_WITH_TIMEOUT((now += step, backend.captureOpens.load() >= 2), kPromptMs);
    QVERIFY(link.IsDeviceOpen());
    QVERIFY(backend.Receive(NameReply(kSwitchA, 60, "reopened")));
    requester.Join();
    link.RemoveWaiter(waiter);
    backend.FailReadsOf(std::thread::id());
    QCOMPARE(requester.end.load(), int(CWinPcapNIF::WaitEnd::Received));
    link.Terminate();
}

void TestProtocolCaptureEdges::requestTakesTheReadOverFromTheReceiveThread()
{
    // The receive thread waits in a read without a time-out; a request that starts to
    // wait breaks that read off and reads its reply itself.
    LinkEdgeBackend backend;
    CWinPcapNIF link(&backend);
    link.Start();
    QCOMPARE(link.OpenDevice({QStringLiteral("fake0"), kOwnMac}), 0);
    for (int round = 0; round < 5; ++round) {
        QTRY_VERIFY_WITH_TIMEOUT(backend.Reading() > 0, kPromptMs);
        StWPCSwitchPacket reply{};
        CWinPcapWaiter waiter(70 + round, Bytes(kSwitchA), &reply);
        link.AddWaiter(waiter);
        Requester requester{link, waiter, {}};
        requester.Start();
        // Thread ids come again once their thread has ended.
        const int readBefore = backend.FramesReadBy(requester.Id());
        const bool reads = backend.WaitReadBy(requester.Id(), kPromptMs);
        QVERIFY(backend.Receive(NameReply(kSwitchA, 70 + round, "own read")));
        requester.Join();
        link.RemoveWaiter(waiter);
        QVERIFY2(reads, "the request never read: the receive thread kept the capture");
        QCOMPARE(requester.end.load(), int(CWinPcapNIF::WaitEnd::Received));
        QCOMPARE(backend.FramesReadBy(requester.Id()), readBefore + 1);
    }
    link.Terminate();
}

void TestProtocolCaptureEdges::receiveThreadRestsWhileARequestReads()
{
    // While a request reads, the receive thread looks now and then whether it may read
    // again; it never turns in a loop meanwhile.
    QvzTiming::SetScalePercent(100);
    LinkEdgeBackend backend;
    CWinPcapNIF link(&backend);
    link.Start();
    QCOMPARE(link.OpenDevice({QStringLiteral("fake0"), kOwnMac}), 0);
    StWPCSwitchPacket reply{};
    CWinPcapWaiter waiter(90, Bytes(kSwitchA), &reply);
    link.AddWaiter(waiter);
    Requester requester{link, waiter, {}};
    requester.Start();
    QVERIFY(backend.WaitReadBy(requester.Id(), kPromptMs));
    constexpr int kWindowMs = 500;
    const quint64 before = link.ReceivePasses();
    QTest::qSleep(kWindowMs);
    const quint64 passes = link.ReceivePasses() - before;
    QVERIFY(backend.Receive(NameReply(kSwitchA, 90, "end")));
    requester.Join();
    link.RemoveWaiter(waiter);
    QCOMPARE(requester.end.load(), int(CWinPcapNIF::WaitEnd::Received));
    // At most one look a stand-aside period, four times over.
    const quint64 most = 4 * kWindowMs / QvzTiming::Ms(QvzTiming::CaptureStandAside) + 10;
    QVERIFY2(passes <= most, qPrintable(QStringLiteral("%1 passes in %2 ms").arg(passes).arg(kWindowMs)));
    link.Terminate();
}

void TestProtocolCaptureEdges::spreadFramesTakenABatchAWake()
{
    // Replies to a search come spread over the segment and nobody waits for them: the
    // receive thread takes them a batch a wake. A trap still comes through promptly,
    // and a request that waits reads its own reply as it comes.
    QvzTiming::SetScalePercent(100);
    LinkEdgeBackend backend;
    CWinPcapNIF link(&backend);
    std::atomic<int> traps{0};
    link.SetEventSink([&traps](const StEventData &) { ++traps; });
    link.Start();
    QCOMPARE(link.OpenDevice({QStringLiteral("fake0"), kOwnMac}), 0);
    QTRY_VERIFY_WITH_TIMEOUT(backend.Reading() > 0, kPromptMs);

    constexpr int kFrames = 400;
    const quint64 passesBefore = link.ReceivePasses();
    const Clock::time_point first = Clock::now();
    for (int i = 0; i < kFrames; ++i) {
        QVERIFY(backend.Receive(SearchReply(SwitchMac(i + 1), 7)));
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    const qint64 spreadMs = MsSince(first);
    int taken = 0;
    QTRY_VERIFY_WITH_TIMEOUT((taken += Drain(link, 7)) == kFrames, kPromptMs);
    const int reads = backend.CaptureBatches().size();
    const quint64 passes = link.ReceivePasses() - passesBefore;
    // One read a batch interval over the time the frames took to come, with room for
    // a machine that lets the thread run late.
    const qint64 most = spreadMs / QvzTiming::Ms(QvzTiming::CaptureBatch) + kFrames / 10 + 5;
    qInfo("%d frames over %lld ms: %d reads, %llu passes (at most %lld)", kFrames, static_cast<long long>(spreadMs),
          reads, static_cast<unsigned long long>(passes), static_cast<long long>(most));
    QVERIFY2(reads <= most, qPrintable(QStringLiteral("%1 reads for %2 frames").arg(reads).arg(kFrames)));
    QVERIFY2(passes <= quint64(2 * most), qPrintable(QStringLiteral("%1 passes for %2 frames").arg(passes).arg(kFrames)));

    QVERIFY(backend.Receive(LinkUpTrap(kSwitchA, 3)));
    QTRY_VERIFY_WITH_TIMEOUT(traps.load() == 1, kPromptMs);

    StWPCSwitchPacket reply{};
    CWinPcapWaiter waiter(99, Bytes(kSwitchA), &reply);
    link.AddWaiter(waiter);
    Requester requester{link, waiter, {}};
    requester.Start();
    QVERIFY(backend.WaitReadBy(requester.Id(), kPromptMs));
    QVERIFY(backend.Receive(NameReply(kSwitchA, 99, "mine")));
    requester.Join();
    link.RemoveWaiter(waiter);
    QCOMPARE(requester.end.load(), int(CWinPcapNIF::WaitEnd::Received));
    QCOMPARE(backend.FramesReadBy(requester.Id()), 1);
    link.Terminate();
}

void TestProtocolCaptureEdges::receiveThreadPausesOnlyAfterAPartialReadNobodyWaitsFor_data()
{
    QTest::addColumn<int>("first");         // frames of the first read
    QTest::addColumn<bool>("requestWaits"); // a request is registered meanwhile
    QTest::addColumn<bool>("paused");       // the second read comes after the batch pause
    // After a read that is not full the frames gather for the timing table's pause.
    QTest::newRow("a partial read nobody waits for") << 1 << false << true;
    // A full read has left frames waiting: they are read at once.
    QTest::newRow("a full read") << int(IWinPcapHandle::kMostFramesARead) << false << false;
    // A request's reply is routed as it comes: no pause while one waits.
    QTest::newRow("a request waits") << 1 << true << false;
}

void TestProtocolCaptureEdges::receiveThreadPausesOnlyAfterAPartialReadNobodyWaitsFor()
{
    // The gap between two reads of the receive thread, seen where it wakes the search
    // queue's consumer after each. The second read's frame is there before the first
    // read's wake (pushed with the first, or in that wake), so the gap is the pause, or
    // next to nothing. The shortest of several rounds is taken: a busy machine makes
    // some rounds slow, never all of them, and it can only lengthen a pause.
    QFETCH(int, first);
    QFETCH(bool, requestWaits);
    QFETCH(bool, paused);
    QvzTiming::SetScalePercent(100);
    const qint64 pauseUs = 1000LL * QvzTiming::Ms(QvzTiming::CaptureBatch);
    LinkEdgeBackend backend;
    backend.CapReads(true);
    CWinPcapNIF link(&backend);
    std::mutex wakeLock;
    std::vector<Clock::time_point> wakes;
    QByteArray pushOnFirstWake;
    link.SetSearchQueueWake([&] {
        std::lock_guard<std::mutex> lock(wakeLock);
        wakes.push_back(Clock::now());
        if (wakes.size() == 1 && !pushOnFirstWake.isEmpty())
            backend.Receive(pushOnFirstWake);
    });
    link.Start();
    QCOMPARE(link.OpenDevice({QStringLiteral("fake0"), kOwnMac}), 0);
    StWPCSwitchPacket reply{};
    CWinPcapWaiter waiter(41, Bytes(kSwitchA), &reply);
    if (requestWaits)
        link.AddWaiter(waiter);

    constexpr int kRounds = 21;
    qint64 shortestUs = std::numeric_limits<qint64>::max();
    for (int round = 0; round < kRounds; ++round) {
        QTRY_VERIFY_WITH_TIMEOUT(backend.Reading() > 0, kPromptMs);
        QList<QByteArray> frames;
        for (int i = 0; i < first; ++i)
            frames.append(SearchReply(SwitchMac(i + 1), round));
        {
            std::lock_guard<std::mutex> lock(wakeLock);
            wakes.clear();
            pushOnFirstWake.clear();
            if (first < IWinPcapHandle::kMostFramesARead)
                pushOnFirstWake = SearchReply(SwitchMac(first + 1), round);
            else
                frames.append(SearchReply(SwitchMac(first + 1), round));
        }
        QVERIFY(backend.Receive(frames));
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                std::lock_guard<std::mutex> lock(wakeLock);
                return wakes.size() >= 2;
            }(),
            kPromptMs);
        // Not the first round: the open has cut the first pause short.
        if (round > 0) {
            std::lock_guard<std::mutex> lock(wakeLock);
            shortestUs = qMin<qint64>(shortestUs,
                                      std::chrono::duration_cast<std::chrono::microseconds>(wakes[1] - wakes[0]).count());
        }
        QCOMPARE(Drain(link, round), first + 1);
    }
    link.SetSearchQueueWake({});
    if (requestWaits)
        link.RemoveWaiter(waiter);
    link.Terminate();
    qInfo("shortest gap between the two reads: %lld us (pause %lld us)", static_cast<long long>(shortestUs),
          static_cast<long long>(pauseUs));
    if (paused) // the timing table's pause, not one of its own length
        QVERIFY2(shortestUs < 5 * pauseUs, qPrintable(QStringLiteral("%1 us").arg(shortestUs)));
    else
        QVERIFY2(shortestUs < pauseUs / 2, qPrintable(QStringLiteral("%1 us").arg(shortestUs)));
}

void TestProtocolCaptureEdges::spreadFramesOnALibpcapCapture_data()
{
    QTest::addColumn<int>("frames");
    QTest::newRow("400 replies") << 400;
    // A segment of two thousand switches: the ring holds what comes during a pause.
    QTest::newRow("2000 replies") << 2000;
}

void TestProtocolCaptureEdges::spreadFramesOnALibpcapCapture()
{
    // The same with libpcap's reader on a namespace link, the replies sent by the far
    // end about a tenth of a millisecond apart; every one of them is queued.
    QFETCH(int, frames);
    const int kFrames = frames;
    VrmpTestNetwork net;
    QString whyNot;
    if (!net.SetUp(&whyNot))
        MESHLOOK_SKIP_NEEDS_ROOT(qPrintable(whyNot));
    QvzTiming::SetScalePercent(100);
    const int far = FarEnd::OpenPacketSocketIn(net.Namespace(), net.FarInterface(), 0);
    QVERIFY(far >= 0);
    CWinPcapNIF link;
    link.Start();
    QCOMPARE(link.OpenDevice({net.NearInterface(), net.NearMac()}), 0);

    QList<QByteArray> replies;
    for (int i = 0; i < kFrames; ++i)
        replies.append(SearchReply(SwitchMac(i + 1), 8));
    const quint64 passesBefore = link.ReceivePasses();
    const Clock::time_point first = Clock::now();
    for (const QByteArray &frame : replies) {
        QVERIFY(send(far, frame.constData(), size_t(frame.size()), 0) == frame.size());
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    const qint64 spreadMs = MsSince(first);
    int taken = 0;
    QTRY_VERIFY_WITH_TIMEOUT((taken += Drain(link, 8)) == kFrames, kPromptMs);
    const quint64 passes = link.ReceivePasses() - passesBefore;
    // Each read nobody waits for is followed by a pause, unless it was full: one pass a
    // pause over the time the frames took, one a full read, and a few for the start and
    // the end. Without the pause it would be about one a frame.
    const qint64 most = spreadMs / QvzTiming::Ms(QvzTiming::CaptureBatch) + kFrames / IWinPcapHandle::kMostFramesARead + 10;
    qInfo("%d frames over %lld ms: %llu passes (at most %lld)", kFrames, static_cast<long long>(spreadMs),
          static_cast<unsigned long long>(passes), static_cast<long long>(most));
    QVERIFY2(passes <= quint64(most), qPrintable(QStringLiteral("%1 passes for %2 frames").arg(passes).arg(kFrames)));
    close(far);
    link.Terminate();
}

void TestProtocolCaptureEdges::interfaceComesBack_data()
{
    QTest::addColumn<bool>("deleted");
    // A USB adapter pulled and plugged in again.
    QTest::newRow("deleted and created again") << true;
    QTest::newRow("set down and up") << false;
}

namespace {

// Sends a request from the link; the far end answers it when it sees it. True once a
// request has had its reply within ms.
bool AnsweredWithin(CWinPcapNIF &link, int &far, const std::function<int()> &reopenFar, int ms, int *id)
{
    const Clock::time_point until = In(ms);
    while (Clock::now() < until) {
        ++*id;
        const QByteArray payload = Payload(0, *id, kOwnMac, kSwitchA, App(WPC_OP_FUNCTION_REQUEST, Int(0)));
        StWPCSwitchPacket reply{};
        CWinPcapWaiter waiter(*id, Bytes(kSwitchA), &reply);
        link.AddWaiter(waiter);
        if (link.SendData(Bytes(payload), payload.size(), WPC_KIND_BASIC, Bytes(kSwitchA)) == 0) {
            if (far < 0)
                far = reopenFar();
            pollfd pfd{far, POLLIN, 0};
            char frame[2048];
            if (far >= 0 && poll(&pfd, 1, 300) > 0 && recv(far, frame, sizeof frame, 0) > 0) {
                const QByteArray answer = NameReply(kSwitchA, *id, "back", link.Identity().mac);
                if (send(far, answer.constData(), size_t(answer.size()), 0) == answer.size()
                    && link.WaitForReply(waiter, In(1000), {}) == CWinPcapNIF::WaitEnd::Received) {
                    link.RemoveWaiter(waiter);
                    return true;
                }
            }
        }
        link.RemoveWaiter(waiter);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

} // namespace

void TestProtocolCaptureEdges::interfaceComesBack()
{
    QFETCH(bool, deleted);
    VrmpTestNetwork net;
    QString whyNot;
    if (!net.SetUp(&whyNot))
        MESHLOOK_SKIP_NEEDS_ROOT(qPrintable(whyNot));
    // The reopen after errors and its retries at a tenth of their time.
    QvzTiming::SetScalePercent(10);
    const auto openFar = [&net] { return FarEnd::OpenPacketSocketIn(net.Namespace(), net.FarInterface(), WPC_ETHERTYPE_VRMP); };
    int far = openFar();
    QVERIFY(far >= 0);
    CWinPcapNIF link;
    link.Start();
    QCOMPARE(link.OpenDevice({net.NearInterface(), net.NearMac()}), 0);
    int id = 0;
    QVERIFY(AnsweredWithin(link, far, openFar, kPromptMs, &id));

    const QString nearIf = net.NearInterface();
    if (deleted) {
        close(far);
        far = -1;
        QVERIFY(RunIp({QStringLiteral("link"), QStringLiteral("del"), nearIf}));
        // Gone for longer than the reopen takes to come due: the reopen fails for a while.
        std::this_thread::sleep_for(std::chrono::milliseconds(3 * QvzTiming::Ms(QvzTiming::CaptureErrorReopen)));
        QVERIFY(RunIp({QStringLiteral("link"), QStringLiteral("add"), nearIf, QStringLiteral("address"),
                       VrmpTestNetwork::MacText(net.NearMac()), QStringLiteral("type"), QStringLiteral("veth"),
                       QStringLiteral("peer"), QStringLiteral("name"), net.FarInterface(), QStringLiteral("address"),
                       VrmpTestNetwork::MacText(net.FarMac())}));
        RunIp({QStringLiteral("link"), QStringLiteral("set"), QStringLiteral("dev"), nearIf, QStringLiteral("addrgenmode"),
               QStringLiteral("none")});
        QVERIFY(RunIp({QStringLiteral("link"), QStringLiteral("set"), net.FarInterface(), QStringLiteral("netns"),
                       net.Namespace()}));
        RunIp({QStringLiteral("-n"), net.Namespace(), QStringLiteral("link"), QStringLiteral("set"), QStringLiteral("dev"),
               net.FarInterface(), QStringLiteral("addrgenmode"), QStringLiteral("none")});
        QVERIFY(RunIp({QStringLiteral("-n"), net.Namespace(), QStringLiteral("link"), QStringLiteral("set"),
                       net.FarInterface(), QStringLiteral("up")}));
        QVERIFY(RunIp({QStringLiteral("link"), QStringLiteral("set"), nearIf, QStringLiteral("up")}));
    } else {
        QVERIFY(RunIp({QStringLiteral("link"), QStringLiteral("set"), nearIf, QStringLiteral("down")}));
        std::this_thread::sleep_for(std::chrono::milliseconds(3 * QvzTiming::Ms(QvzTiming::CaptureErrorReopen)));
        QVERIFY(RunIp({QStringLiteral("link"), QStringLiteral("set"), nearIf, QStringLiteral("up")}));
    }
    const bool back = AnsweredWithin(link, far, openFar, 20000, &id);
    if (far >= 0)
        close(far);
    QVERIFY2(back, "no request answered after the interface came back");
    link.Terminate();
}

void TestProtocolCaptureEdges::requestsAnsweredAcrossRepeatedReopens_data()
{
    QTest::addColumn<bool>("serialised");
    // Sends go straight to the link while it reopens (the receive thread's reopen after
    // errors is not ordered with them either).
    QTest::newRow("sends racing the reopens") << false;
    // As the request engine orders them: a send and a reopen never overlap, so what
    // is lost is a reply in flight while the capture is closed.
    QTest::newRow("sends and reopens one at a time") << true;
}

void TestProtocolCaptureEdges::requestsAnsweredAcrossRepeatedReopens()
{
    // The address watch reopens the capture while requests go out, again and again, and
    // the far end answers each at once: every request has its reply, none waits near
    // its deadline for one that went by while no capture was open.
    QFETCH(bool, serialised);
    VrmpTestNetwork net;
    QString whyNot;
    if (!net.SetUp(&whyNot))
        MESHLOOK_SKIP_NEEDS_ROOT(qPrintable(whyNot));
    QvzTiming::SetScalePercent(100);
    const int far = FarEnd::OpenPacketSocketIn(net.Namespace(), net.FarInterface(), WPC_ETHERTYPE_VRMP);
    QVERIFY(far >= 0);
    CWinPcapNIF link;
    link.Start();
    QCOMPARE(link.OpenDevice({net.NearInterface(), net.NearMac()}), 0);
    const QByteArray own = net.NearMac();

    std::atomic<bool> done{false};
    // The far end: a switch that answers every request as it sees it.
    Joined answerer{std::thread([&] {
        char frame[2048];
        while (!done.load()) {
            pollfd pfd{far, POLLIN, 0};
            if (poll(&pfd, 1, 20) <= 0)
                continue;
            const ssize_t n = recv(far, frame, sizeof frame, 0);
            if (n <= WPC_HEADER_LEN)
                continue;
            // The envelope's kind, id and sender: a request comes from the link.
            BerReader in(reinterpret_cast<const quint8 *>(frame) + WPC_HEADER_LEN, int(n) - WPC_HEADER_LEN);
            BerReader envelope;
            quint32 kind = 0;
            qint32 id = 0;
            quint8 sender[WPC_MAC_LEN] = {};
            if (!in.ReadElement(BER_OCTET_SEQUENCE, &envelope) || !envelope.BerDecodeInteger(&kind)
                || !envelope.BerDecodeInteger(&id) || !envelope.BerDecodeOctetString(sender, WPC_MAC_LEN)
                || QByteArray(reinterpret_cast<const char *>(sender), WPC_MAC_LEN) != own)
                continue; // its own replies come by too
            const QByteArray answer = NameReply(kSwitchA, id, "answered", own);
            if (send(far, answer.constData(), size_t(answer.size()), 0) != answer.size())
                qWarning("the far end could not answer %d", id);
        }
    })};

    // The engine's device lock, when the row orders sends and reopens.
    std::mutex device;
    std::atomic<int> reopens{0};
    Joined reopener{std::thread([&] {
        while (!done.load()) {
            {
                std::unique_lock<std::mutex> lock(device, std::defer_lock);
                if (serialised)
                    lock.lock();
                link.ReopenDevice();
            }
            ++reopens;
            std::this_thread::sleep_for(std::chrono::milliseconds(3));
        }
    })};

    // Far beyond an answer in a namespace with every core busy; the field's is 2 s.
    constexpr int kRequestDeadlineMs = 3000;
    constexpr int kNearDeadlineMs = kRequestDeadlineMs / 2;
    constexpr int kRequesters = 3;
    // The requests go on until many have crossed many reopens, however slowly a busy
    // machine runs them; the bound only ends a hang.
    constexpr int kRequests = 120;
    constexpr int kReopens = 20;
    constexpr int kHangBoundMs = 120000;
    std::atomic<int> requested{0};
    const Clock::time_point bound = In(kHangBoundMs);
    const auto enough = [&] { return (requested.load() >= kRequests && reopens.load() >= kReopens) || Clock::now() >= bound; };
    std::mutex resultLock;
    QStringList late;
    int answered = 0;
    qint64 slowest = 0;
    {
        std::vector<Joined> requesters(kRequesters);
        for (int r = 0; r < kRequesters; ++r) {
            requesters[r].thread = std::thread([&, r] {
                auto reply = std::make_unique<StWPCSwitchPacket>();
                for (int i = 0; !enough(); ++i) {
                    ++requested;
                    const int id = 100000 * (r + 1) + i;
                    const QByteArray payload = Payload(0, id, own, kSwitchA, App(WPC_OP_INIT_REQUEST, QByteArray()));
                    CWinPcapWaiter waiter(id, Bytes(kSwitchA), reply.get());
                    const Clock::time_point asked = Clock::now();
                    int sent;
                    {
                        std::unique_lock<std::mutex> lock(device, std::defer_lock);
                        if (serialised)
                            lock.lock();
                        link.AddWaiter(waiter);
                        sent = link.SendData(Bytes(payload), payload.size(), WPC_KIND_BASIC, Bytes(kSwitchA));
                    }
                    const CWinPcapNIF::WaitEnd end =
                        sent == 0 ? link.WaitForReply(waiter, asked + std::chrono::milliseconds(kRequestDeadlineMs), {})
                                  : CWinPcapNIF::WaitEnd::Stopped;
                    const qint64 took = MsSince(asked);
                    link.RemoveWaiter(waiter);
                    std::lock_guard<std::mutex> lock(resultLock);
                    slowest = qMax(slowest, took);
                    if (end == CWinPcapNIF::WaitEnd::Received && took < kNearDeadlineMs)
                        ++answered;
                    else
                        late.append(QStringLiteral("request %1: %2 after %3 ms (send %4)")
                                        .arg(id)
                                        .arg(end == CWinPcapNIF::WaitEnd::Received ? "answered" : "no reply")
                                        .arg(took)
                                        .arg(sent));
                }
            });
        }
    }
    done = true;
    answerer.thread.join();
    reopener.thread.join();
    close(far);
    link.Terminate();
    qInfo("%d requests answered across %d reopens, the slowest in %lld ms; %d late", answered, reopens.load(),
          static_cast<long long>(slowest), int(late.size()));
    QVERIFY2(late.isEmpty(), qPrintable(late.mid(0, 10).join(QLatin1String("; "))));
    // The reopens and the requests met many times over.
    QVERIFY2(reopens.load() >= kReopens, qPrintable(QStringLiteral("only %1 reopens").arg(reopens.load())));
    QVERIFY2(answered >= kRequests, qPrintable(QStringLiteral("only %1 requests").arg(answered)));
}

void TestProtocolCaptureEdges::sendsGoBeforeTheReopensAskedAfterThem_data()
{
    // After the first reopen, whose open is held: S a send (a request that waits for
    // its reply), R another reopen, in the order they are asked for.
    QTest::addColumn<QString>("steps");
    QTest::newRow("sends, then a reopen") << "SSSR";
    QTest::newRow("sends and reopens in turn") << "SRSRSR";
    QTest::newRow("reopens one after another, a send between") << "RRSRR";
}

void TestProtocolCaptureEdges::sendsGoBeforeTheReopensAskedAfterThem()
{
    // Sends wait for the reopen under way. Each goes out on the capture of the last
    // reopen asked before it, before any reopen asked after it closes that capture, and
    // that reopen lets its reply in first: none waits through the reopens that follow,
    // and none is answered late or lost. The switch answers each request at once.
    QFETCH(QString, steps);
    LinkEdgeBackend backend;
    CWinPcapNIF link(&backend);
    std::mutex sentLock;
    QMap<int, int> captureOfSend; // request id: the capture open when it went out
    backend.onSend = [&](const QByteArray &frame) {
        BerReader in(reinterpret_cast<const quint8 *>(frame.constData()) + WPC_HEADER_LEN, frame.size() - WPC_HEADER_LEN);
        BerReader envelope;
        quint32 kind = 0;
        qint32 id = 0;
        if (!in.ReadElement(BER_OCTET_SEQUENCE, &envelope) || !envelope.BerDecodeInteger(&kind)
            || !envelope.BerDecodeInteger(&id))
            return;
        {
            std::lock_guard<std::mutex> lock(sentLock);
            captureOfSend.insert(id, backend.captureOpens.load());
        }
        backend.Receive(NameReply(kSwitchA, id, "answered"));
    };
    link.Start();
    QCOMPARE(link.OpenDevice({QStringLiteral("fake0"), kOwnMac}), 0);

    constexpr int kRounds = 5;
    for (int round = 0; round < kRounds; ++round) {
        const int first = backend.captureOpens.load();
        backend.Hold();
        std::vector<std::unique_ptr<Joined>> threads;
        OpenReleased released{backend};
        const auto reopen = [&] {
            threads.push_back(std::make_unique<Joined>());
            threads.back()->thread = std::thread([&link] { link.ReopenDevice(); });
        };
        reopen();
        QVERIFY(backend.WaitOpening(kPromptMs));
        struct Asked {
            int id;
            int capture; // the capture it must go out on
            std::atomic<int> end{-1};
            std::atomic<int> sent{-1};
        };
        std::vector<std::unique_ptr<Asked>> asked;
        int reopens = 1;
        int sends = 0;
        for (const QChar step : steps) {
            if (step == QLatin1Char('R')) {
                reopen();
                ++reopens;
                QTRY_COMPARE_WITH_TIMEOUT(link.ReopensHoldingSends(), reopens, kPromptMs);
                continue;
            }
            asked.push_back(std::make_unique<Asked>());
            Asked &a = *asked.back();
            a.id = 1000 * (round + 1) + int(asked.size());
            a.capture = first + reopens;
            threads.push_back(std::make_unique<Joined>());
            threads.back()->thread = std::thread([&link, &a] {
                const QByteArray payload = Payload(0, a.id, kOwnMac, kSwitchA, App(WPC_OP_INIT_REQUEST, QByteArray()));
                StWPCSwitchPacket reply{};
                CWinPcapWaiter waiter(a.id, Bytes(kSwitchA), &reply);
                link.AddWaiter(waiter);
                a.sent = link.SendData(Bytes(payload), payload.size(), WPC_KIND_BASIC, Bytes(kSwitchA));
                a.end = int(a.sent == 0 ? link.WaitForReply(waiter, In(kDeadlineMs), {}) : CWinPcapNIF::WaitEnd::Stopped);
                link.RemoveWaiter(waiter);
            });
            ++sends;
            // It waits: the reopen asked next comes after it.
            QTRY_COMPARE_WITH_TIMEOUT(link.SendsInProgress(), sends, kPromptMs);
        }
        const Clock::time_point releasedAt = Clock::now();
        backend.Release();
        threads.clear();
        QStringList wrong;
        for (const std::unique_ptr<Asked> &a : asked) {
            int capture = 0;
            {
                std::lock_guard<std::mutex> lock(sentLock);
                capture = captureOfSend.value(a->id);
            }
            if (a->sent.load() != 0 || a->end.load() != int(CWinPcapNIF::WaitEnd::Received) || capture != a->capture)
                wrong.append(QStringLiteral("request %1: send %2, wait end %3, out on capture %4 instead of %5")
                                 .arg(a->id)
                                 .arg(a->sent.load())
                                 .arg(a->end.load())
                                 .arg(capture - first)
                                 .arg(a->capture - first));
        }
        QVERIFY2(wrong.isEmpty(), qPrintable(QStringLiteral("round %1: %2").arg(round).arg(wrong.join(QLatin1String("; ")))));
        QCOMPARE(backend.captureOpens.load(), first + reopens);
        QVERIFY2(MsSince(releasedAt) < kPromptMs, qPrintable(QStringLiteral("round %1 took %2 ms").arg(round).arg(MsSince(releasedAt))));
        QVERIFY(link.IsDeviceOpen());
    }
    backend.onSend = {};
    link.Terminate();
}

QVZ_TEST_WORKER_MAIN(TestProtocolCaptureEdges)
#include "tst_protocol_capture_edges.moc"
