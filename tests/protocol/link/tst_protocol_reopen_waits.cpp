// A reopen of the capture device (the address watch's) and what may wait on it: its
// wait for the replies of the requests already sent ends as soon as they are answered
// or given up, the link ends, or the interface is opened afresh or closed; a reopen
// that cannot open the device leaves it to the receive thread, which tries again until
// it opens and never waits for replies itself, so a missing adapter does not hold the
// sends for a request time-out each try; a send waits for one open of the device at
// most, and fails as soon as that open finds no device.
//
// Real times: each wait ended by an event must end before its own bound (one request
// time-out), which only a wait that sat the bound out reaches.

#include <QtTest>

#include "common/QvzResult.h"
#include "common/QvzTiming.h"
#include "common/QvzWindowWait.h"
#include "protocol/codec/CWinPcapBer.h"
#include "protocol/link/CWinPcapNIF.h"
#include "support/FakeWinPcap.h"
#include "support/WorkerMain.h"
#include "LinkEdgeBackend.h"

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

const QByteArray kOwnMac = QByteArray::fromHex("02aa00000001");
const QByteArray kSwitchA = QByteArray::fromHex("00a0de000001");
// Only a hang reaches it.
constexpr int kHangMs = 30000;

const quint8 *Bytes(const QByteArray &mac)
{
    return reinterpret_cast<const quint8 *>(mac.constData());
}

qint64 MsBetween(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(to - from).count();
}

int RequestTimeout()
{
    return QvzTiming::Ms(QvzTiming::RequestTimeout);
}

// A function request to switch A, as a waiting request sends it.
int SendRequest(CWinPcapNIF &link, int id)
{
    StWPCSwitchPacket packet{};
    packet.kind = WPC_KIND_BASIC;
    packet.messageId = id;
    packet.operation = WPC_OP_FUNCTION_REQUEST;
    packet.body.functionRequest.access = 2;
    packet.body.functionRequest.functionId = 0x0106;
    packet.body.functionRequest.valueKind = WPC_VALUE_NULL;
    memcpy(packet.senderMac, kOwnMac.constData(), 6);
    memcpy(packet.targetMac, kSwitchA.constData(), 6);
    quint8 payload[WPC_PAYLOAD_MAX];
    int length = 0;
    if (CWinPcapBer::BerEncode(payload, &length, packet, sizeof payload) != 0)
        return -1;
    return link.SendData(payload, length, WPC_KIND_BASIC, Bytes(kSwitchA));
}

// The fake library, with the moment of every attempt to open a capture.
class TimedOpens : public FakeWinPcapBackend
{
public:
    std::unique_ptr<IWinPcapHandle> OpenCapture(const QString &name, const StWinPcapOpenSettings &settings,
                                                QString *error) override
    {
        {
            std::lock_guard<std::mutex> lock(m_timesLock);
            m_times.push_back(Clock::now());
        }
        return FakeWinPcapBackend::OpenCapture(name, settings, error);
    }
    std::vector<Clock::time_point> Times()
    {
        std::lock_guard<std::mutex> lock(m_timesLock);
        return m_times;
    }

private:
    std::mutex m_timesLock;
    std::vector<Clock::time_point> m_times;
};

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

} // namespace

class TestProtocolReopenWaits : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void reopenWaitEndsAtOnce_data();
    void reopenWaitEndsAtOnce();
    void failedReopenIsTriedUntilTheDeviceOpens();
    void retriesDoNotWaitForReplies();
    void sendFailsOnceTheDeviceDoesNotOpen_data();
    void sendFailsOnceTheDeviceDoesNotOpen();
    void windowThreadWaitsForNoCaptureAndReportsAReplyWait_data();
    void windowThreadWaitsForNoCaptureAndReportsAReplyWait();
};

void TestProtocolReopenWaits::initTestCase()
{
    // A request time-out of 3 s, a reopen retry every second.
    QvzTiming::SetScalePercent(100);
}

void TestProtocolReopenWaits::reopenWaitEndsAtOnce_data()
{
    QTest::addColumn<QString>("event");
    QTest::newRow("the request gives up") << "removed";
    QTest::newRow("the link ends") << "terminated";
    QTest::newRow("another interface is opened") << "opened";
    QTest::newRow("the interface is closed") << "closed";
}

void TestProtocolReopenWaits::reopenWaitEndsAtOnce()
{
    QFETCH(QString, event);
    TimedOpens backend;
    CWinPcapNIF link(&backend);
    link.Start();
    QCOMPARE(link.OpenDevice({QStringLiteral("fake0"), kOwnMac}), 0);

    // A request to a switch that does not answer is out.
    StWPCSwitchPacket reply{};
    CWinPcapWaiter waiter(7, Bytes(kSwitchA), &reply);
    link.AddWaiter(waiter);
    QCOMPARE(SendRequest(link, 7), 0);

    std::atomic<bool> reopened{false};
    Clock::time_point began;
    Clock::time_point ended;
    Joined reopener;
    reopener.thread = std::thread([&] {
        began = Clock::now();
        link.ReopenDevice();
        ended = Clock::now();
        reopened = true;
    });
    // Its wait for that reply has begun.
    QTRY_VERIFY_WITH_TIMEOUT(link.ReopensHoldingSends() > 0 || reopened.load(), kHangMs);
    QVERIFY2(!reopened.load(), "the reopen did not wait for the request's reply");

    const QByteArray otherMac = QByteArray::fromHex("02aa00000002");
    if (event == QLatin1String("removed"))
        link.RemoveWaiter(waiter);
    else if (event == QLatin1String("terminated"))
        link.Terminate();
    else if (event == QLatin1String("opened"))
        QCOMPARE(link.OpenDevice({QStringLiteral("fake1"), otherMac}), 0);
    else
        QCOMPARE(link.CloseDevice(), 0);
    reopener.thread.join();
    QVERIFY2(MsBetween(began, ended) < RequestTimeout(),
             qPrintable(QStringLiteral("the reopen waited %1 ms, its whole bound").arg(MsBetween(began, ended))));

    if (event == QLatin1String("opened")) {
        // The open stands for the reopen: the interface opened is the one kept.
        QVERIFY(link.IsDeviceOpen());
        QCOMPARE(link.Identity().deviceName, QStringLiteral("fake1"));
        QCOMPARE(backend.captureOpens.load(), 2);
        QCOMPARE(backend.Records().last().deviceName, QStringLiteral("fake1"));
    } else if (event == QLatin1String("closed")) {
        QVERIFY(!link.IsDeviceOpen());
        QVERIFY(link.Identity().deviceName.isEmpty());
    }
    link.RemoveWaiter(waiter);
    link.Terminate();
}

void TestProtocolReopenWaits::failedReopenIsTriedUntilTheDeviceOpens()
{
    // The address changed while the adapter was briefly gone: the reopen finds no
    // device, and the capture must come back once it is there again.
    TimedOpens backend;
    CWinPcapNIF link(&backend);
    link.Start();
    QCOMPARE(link.OpenDevice({QStringLiteral("fake0"), kOwnMac}), 0);
    backend.failOpen = true;
    QCOMPARE(link.ReopenDevice(), -1);
    QVERIFY(!link.IsDeviceOpen());
    backend.failOpen = false;
    QTRY_VERIFY_WITH_TIMEOUT(link.IsDeviceOpen(), kHangMs);
    QCOMPARE(link.Identity().deviceName, QStringLiteral("fake0"));
    link.Terminate();
}

void TestProtocolReopenWaits::retriesDoNotWaitForReplies()
{
    // While the device is missing the receive thread tries again about once a second.
    // A request sent meanwhile, and sent again as its caller does until it goes out,
    // does not make each try wait for its reply: the tries go on at their pace, and the
    // frame goes out only once the device has opened.
    TimedOpens backend;
    CWinPcapNIF link(&backend);
    link.Start();
    QCOMPARE(link.OpenDevice({QStringLiteral("fake0"), kOwnMac}), 0);
    backend.failOpen = true;
    QCOMPARE(link.ReopenDevice(), -1);
    backend.ClearSent();

    StWPCSwitchPacket reply{};
    CWinPcapWaiter waiter(9, Bytes(kSwitchA), &reply);
    const Clock::time_point asked = Clock::now();
    std::atomic<int> sent{1};
    std::atomic<bool> openAtSend{false};
    Joined sender{std::thread([&] {
        const Clock::time_point bound = Clock::now() + std::chrono::milliseconds(kHangMs);
        while (sent.load() != 0 && Clock::now() < bound) {
            link.AddWaiter(waiter);
            sent = SendRequest(link, 9);
            openAtSend = link.IsDeviceOpen();
            link.RemoveWaiter(waiter);
            if (sent.load() != 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(QvzTiming::Ms(QvzTiming::WorkerTick)));
        }
    })};
    const auto triesAfter = [&] {
        std::vector<Clock::time_point> after;
        for (const Clock::time_point &t : backend.Times()) {
            if (t > asked)
                after.push_back(t);
        }
        return after;
    };
    QTRY_VERIFY_WITH_TIMEOUT(triesAfter().size() >= 3, kHangMs);
    const std::vector<Clock::time_point> tries = triesAfter();
    for (size_t i = 1; i < tries.size(); ++i) {
        const qint64 gap = MsBetween(tries[i - 1], tries[i]);
        QVERIFY2(gap < RequestTimeout(),
                 qPrintable(QStringLiteral("try %1 came %2 ms after the one before").arg(i).arg(gap)));
    }
    QVERIFY2(backend.Sent().isEmpty(), "a request went out while no capture was open");
    backend.failOpen = false;
    QTRY_VERIFY_WITH_TIMEOUT(link.IsDeviceOpen(), kHangMs);
    sender.thread.join();
    QCOMPARE(sent.load(), 0);
    QVERIFY(openAtSend.load());
    QCOMPARE(backend.Sent().size(), 1);
    link.Terminate();
}

void TestProtocolReopenWaits::sendFailsOnceTheDeviceDoesNotOpen_data()
{
    QTest::addColumn<QString>("when");
    // The address watch's reopen found the interface down; the receive thread tries
    // again about once a second.
    QTest::newRow("sent after a reopen found no device") << "after reopen";
    QTest::newRow("sent after an open found no device") << "after open";
    // The send waits for the reopen under way, and fails with it.
    QTest::newRow("sent while a reopen opens") << "opening";
    QTest::newRow("sent while a reopen waits for replies") << "replies";
}

void TestProtocolReopenWaits::sendFailsOnceTheDeviceDoesNotOpen()
{
    // The interface is down: a worker's send (a search, a poll) fails with the link's
    // error as soon as the open it waited for, or the one it brought forward, finds no
    // device, not at a bound of its own: the search keeps its period and a lost switch
    // is found lost in time. Nothing goes out.
    QFETCH(QString, when);
    LinkEdgeBackend backend;
    CWinPcapNIF link(&backend);
    link.Start();
    QCOMPARE(link.OpenDevice({QStringLiteral("fake0"), kOwnMac}), 0);
    backend.failOpen = true;
    backend.ClearSent();

    StWPCSwitchPacket reply{};
    CWinPcapWaiter out(7, Bytes(kSwitchA), &reply);
    std::atomic<int> sent{1};
    std::atomic<bool> done{false};
    Clock::time_point ended;
    const auto sendFromWorker = [&] {
        return std::thread([&] {
            sent = SendRequest(link, 8);
            ended = Clock::now();
            done = true;
        });
    };
    Joined reopener;
    Joined worker;
    OpenReleased released{backend};
    Clock::time_point from;
    if (when == QLatin1String("after reopen") || when == QLatin1String("after open")) {
        if (when == QLatin1String("after reopen")) {
            QCOMPARE(link.ReopenDevice(), -1);
        } else {
            QCOMPARE(link.CloseDevice(), 0);
            QCOMPARE(link.OpenDevice({QStringLiteral("fake0"), kOwnMac}), -1);
        }
        from = Clock::now();
        worker.thread = sendFromWorker();
    } else {
        if (when == QLatin1String("opening")) {
            backend.Hold();
        } else {
            // A request to a switch that does not answer is out: the reopen waits for it.
            link.AddWaiter(out);
            QCOMPARE(SendRequest(link, 7), 0);
            backend.ClearSent();
        }
        reopener.thread = std::thread([&link] { link.ReopenDevice(); });
        if (when == QLatin1String("opening"))
            QVERIFY(backend.WaitOpening(kHangMs));
        else
            QTRY_VERIFY_WITH_TIMEOUT(link.ReopensHoldingSends() > 0, kHangMs);
        worker.thread = sendFromWorker();
        QTRY_VERIFY_WITH_TIMEOUT(link.SendsInProgress() == 1 || done.load(), kHangMs);
        QVERIFY2(!done.load(), "the send did not wait for the reopen under way");
        from = Clock::now();
        if (when == QLatin1String("opening"))
            backend.Release();
        else
            link.RemoveWaiter(out);
    }
    worker.thread.join();
    link.RemoveWaiter(out);
    QCOMPARE(sent.load(), int(QVZ_ERR_NTWK_SEND));
    QVERIFY2(MsBetween(from, ended) < RequestTimeout(),
             qPrintable(QStringLiteral("the send failed %1 ms after the device did not open").arg(MsBetween(from, ended))));
    QVERIFY(backend.Sent().isEmpty());
    QVERIFY(!link.IsDeviceOpen());
    link.Terminate();
}

void TestProtocolReopenWaits::windowThreadWaitsForNoCaptureAndReportsAReplyWait_data()
{
    QTest::addColumn<bool>("onWindowThread");
    QTest::newRow("the window's thread") << true;
    QTest::newRow("a worker") << false;
}

void TestProtocolReopenWaits::windowThreadWaitsForNoCaptureAndReportsAReplyWait()
{
    // While a reopen that found no device waits for the receive thread's next try, a
    // send from a worker waits for that try, brought forward, and no longer; one from
    // the window's thread fails at once instead. A wait for a switch's reply made on
    // the window's thread is reported, one made on a worker is not.
    QFETCH(bool, onWindowThread);
    TimedOpens backend;
    CWinPcapNIF link(&backend);
    link.Start();
    QCOMPARE(link.OpenDevice({QStringLiteral("fake0"), kOwnMac}), 0);
    backend.failOpen = true;
    QCOMPARE(link.ReopenDevice(), -1);
    backend.ClearSent();

    StWPCSwitchPacket reply{};
    CWinPcapWaiter waiter(9, Bytes(kSwitchA), &reply);
    int sent = 1;
    Clock::time_point asked;
    Clock::time_point answered;
    int reports = 0;
    const auto ask = [&] {
        link.AddWaiter(waiter);
        asked = Clock::now();
        sent = SendRequest(link, 9);
        answered = Clock::now();
        const int before = QvzWindowWait::ReportCount();
        link.WaitForReply(waiter, Clock::now() + std::chrono::milliseconds(1), {});
        reports = QvzWindowWait::ReportCount() - before;
        link.RemoveWaiter(waiter);
    };
    if (onWindowThread) {
        // The reply wait's report is the one this row provokes.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^%1 switch reply bound")
                                                                  .arg(QRegularExpression::escape(
                                                                      QLatin1String(QvzWindowWait::kReportPrefix)))));
        QvzOnWindowThread(ask);
        QCOMPARE(sent, int(QVZ_ERR_NTWK_SEND));
        QVERIFY2(MsBetween(asked, answered) < RequestTimeout(), "the window's thread waited for the capture");
        QVERIFY(backend.Sent().isEmpty());
        QCOMPARE(reports, 1);
    } else {
        // The worker's send brings the receive thread's next try forward and fails
        // with it, long before a request time-out.
        const size_t triesBefore = backend.Times().size();
        {
            Joined worker{std::thread(ask)};
        }
        QCOMPARE(sent, int(QVZ_ERR_NTWK_SEND));
        QVERIFY2(MsBetween(asked, answered) < RequestTimeout(),
                 qPrintable(QStringLiteral("the send failed after %1 ms").arg(MsBetween(asked, answered))));
        QVERIFY(backend.Times().size() >= triesBefore + 1);
        QVERIFY(backend.Sent().isEmpty());
        QCOMPARE(reports, 0);
        // Once the device is back a worker's send goes out.
        backend.failOpen = false;
        QTRY_VERIFY_WITH_TIMEOUT(link.IsDeviceOpen(), kHangMs);
        {
            Joined worker{std::thread(ask)};
        }
        QCOMPARE(sent, 0);
        QCOMPARE(backend.Sent().size(), 1);
        QCOMPARE(reports, 0);
    }
    link.Terminate();
}

QVZ_TEST_WORKER_MAIN(TestProtocolReopenWaits)
#include "tst_protocol_reopen_waits.moc"
