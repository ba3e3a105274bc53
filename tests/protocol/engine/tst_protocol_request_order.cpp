// The order of the exchanges with one switch: one at a time, served in the order they
// came, a user's request before the monitor's polls waiting with it, and a poll that
// retries against a silent switch letting a waiting user's request go between its
// attempts. Against a switch played over the fake capture backend: a request the
// test holds stays unanswered until the test answers it, every other is answered at
// once, and the switch's log of requests is the order in which they were served.
//
// Every wait below is bounded only to show a hang; none measures speed, but the last
// test's, which shows that a user waits for one attempt of a poll, not for all of them.

#include <QtTest>

#include "common/QvzTiming.h"
#include "support/SwitchRequestFixture.h"

#include <QElapsedTimer>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

using namespace SwitchRequestTest;

namespace {

constexpr int kHangMs = 20000;
// The port a held request asks for: its reply waits until the test sends it.
constexpr int kHeldPort = 1;

// The switch: answers every "status-port-speed" read at once with link up, but holds
// the read of kHeldPort (its request id is kept for Release), and stays silent for the
// ports in silentFrom and above.
struct HeldSwitch {
    Engine engine;
    std::mutex lock;
    QList<FakeRequest> held;
    int silentFrom = 1000;

    HeldSwitch()
    {
        engine.sw.Script([this](const FakeRequest &r) {
            const qint64 port = r.indexes.value(0);
            std::lock_guard<std::mutex> guard(lock);
            if (port == kHeldPort) {
                held.append(r);
                return FakeReply::Silent();
            }
            if (port >= silentFrom)
                return FakeReply::Silent();
            return FakeReply::Int(5);
        });
    }
    // Answers the held read.
    void Release()
    {
        FakeRequest r;
        {
            std::lock_guard<std::mutex> guard(lock);
            r = held.last();
        }
        const QByteArray body = VrmpTest::Int(0) + VrmpTest::Int(0) + VrmpTest::Int(5);
        engine.backend.Receive(VrmpTest::Frame(QByteArray(reinterpret_cast<const char *>(WPC_GROUP_MAC_13), 6),
                                               r.target, WPC_ETHERTYPE_VRMP,
                                               VrmpTest::Payload(0, r.id, r.target, r.sender,
                                                                 VrmpTest::App(WPC_OP_FUNCTION_REPLY, body))));
    }
    // The ports read, in the order the switch was asked (each attempt once).
    QList<int> PortsAsked() const
    {
        QList<int> ports;
        for (const FakeRequest &r : engine.sw.Requests()) {
            if (r.operation == WPC_OP_FUNCTION_REQUEST)
                ports.append(int(r.indexes.value(0)));
        }
        return ports;
    }
    int Waiting() { return engine.ctl->RequestsWaitingFor(Raw(kSwitchMac)); }
};

// Requests on threads of their own; on the way out the engine ends first, so that a
// request left waiting for its turn (a fault) ends too and its thread can be joined.
struct Requesters {
    HeldSwitch &sw;
    std::vector<std::thread> threads;
    std::vector<std::unique_ptr<std::atomic<quint32>>> results;

    // port read by a request of the user's or of the monitor's; its index.
    int Start(int port, bool user)
    {
        results.push_back(std::make_unique<std::atomic<quint32>>(0xFFFFFFFFu));
        std::atomic<quint32> *result = results.back().get();
        CWinPcapController *ctl = sw.engine.ctl.get();
        threads.emplace_back([ctl, port, user, result] {
            std::unique_ptr<CWinPcapController::UserRequestScope> scope;
            if (user)
                scope = std::make_unique<CWinPcapController::UserRequestScope>();
            int out = 0;
            *result = ctl->FunctionRequestGetStatusPortSpeed(Raw(kSwitchMac), port, &out);
        });
        return int(results.size()) - 1;
    }
    bool Ended(int i) const { return *results[size_t(i)] != 0xFFFFFFFFu; }
    bool AllEnded() const
    {
        for (size_t i = 0; i < results.size(); ++i) {
            if (!Ended(int(i)))
                return false;
        }
        return true;
    }
    ~Requesters()
    {
        if (!AllEnded())
            sw.engine.ctl->Terminate();
        for (std::thread &t : threads)
            t.join();
    }
};

} // namespace

class TestProtocolRequestOrder : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { QvzTiming::SetScalePercent(100); }
    void oneExchangeWithASwitchAtATime();
    void requestsToOneSwitchServedInTheOrderTheyCame();
    void userRequestGoesBeforeTheQueuedPolls();
    void retryingPollLetsTheUserGoBetweenItsAttempts();
};

void TestProtocolRequestOrder::oneExchangeWithASwitchAtATime()
{
    // While one exchange waits for its reply, a second one with the same switch is not
    // sent; it goes once the first has ended.
    HeldSwitch sw;
    Requesters requests{sw, {}, {}};
    requests.Start(kHeldPort, false);
    QTRY_COMPARE_WITH_TIMEOUT(sw.PortsAsked(), QList<int>{kHeldPort}, kHangMs);
    requests.Start(2, false);
    QTRY_COMPARE_WITH_TIMEOUT(sw.Waiting(), 1, kHangMs);
    QCOMPARE(sw.PortsAsked(), QList<int>{kHeldPort});
    sw.Release();
    QTRY_VERIFY_WITH_TIMEOUT(requests.AllEnded(), kHangMs);
    QCOMPARE(sw.PortsAsked(), (QList<int>{kHeldPort, 2}));
    QCOMPARE(quint32(*requests.results[0]), 0u);
    QCOMPARE(quint32(*requests.results[1]), 0u);
}

void TestProtocolRequestOrder::requestsToOneSwitchServedInTheOrderTheyCame()
{
    // Four threads come one after another while the switch is busy: each is served in
    // its turn, so the fourth waits for the three before it and for no one else. Each
    // ending exchange hands the switch on: none is left waiting with the switch free.
    for (int round = 0; round < 10; ++round) {
        HeldSwitch sw;
        Requesters requests{sw, {}, {}};
        requests.Start(kHeldPort, false);
        QTRY_COMPARE_WITH_TIMEOUT(sw.PortsAsked(), QList<int>{kHeldPort}, kHangMs);
        for (int n = 1; n <= 4; ++n) {
            requests.Start(10 + n, false);
            QTRY_COMPARE_WITH_TIMEOUT(sw.Waiting(), n, kHangMs);
        }
        sw.Release();
        QTRY_VERIFY2_WITH_TIMEOUT(requests.AllEnded(), qPrintable(QStringLiteral("round %1: %2 left waiting, asked %3")
                                                                       .arg(round)
                                                                       .arg(sw.Waiting())
                                                                       .arg(QTest::toString(sw.PortsAsked()))),
                                  kHangMs);
        QCOMPARE(sw.PortsAsked(), (QList<int>{kHeldPort, 11, 12, 13, 14}));
    }
}

void TestProtocolRequestOrder::userRequestGoesBeforeTheQueuedPolls()
{
    // Two polls wait for the switch, then a dialog's read comes: it is served first.
    HeldSwitch sw;
    Requesters requests{sw, {}, {}};
    requests.Start(kHeldPort, true); // a user's: it keeps the switch to its end
    QTRY_COMPARE_WITH_TIMEOUT(sw.PortsAsked(), QList<int>{kHeldPort}, kHangMs);
    requests.Start(11, false);
    QTRY_COMPARE_WITH_TIMEOUT(sw.Waiting(), 1, kHangMs);
    requests.Start(12, false);
    QTRY_COMPARE_WITH_TIMEOUT(sw.Waiting(), 2, kHangMs);
    requests.Start(20, true);
    QTRY_COMPARE_WITH_TIMEOUT(sw.Waiting(), 3, kHangMs);
    sw.Release();
    QTRY_VERIFY_WITH_TIMEOUT(requests.AllEnded(), kHangMs);
    QCOMPARE(sw.PortsAsked(), (QList<int>{kHeldPort, 20, 11, 12}));
}

void TestProtocolRequestOrder::retryingPollLetsTheUserGoBetweenItsAttempts()
{
    // A poll reads a port the switch is silent about: two attempts, each its whole
    // time-out. A dialog's read comes during the first attempt: it goes out after that
    // attempt, before the poll's second, and is answered within one attempt of the poll
    // and its own reply, well inside its own bound (two attempts). The poll then goes
    // on and times out as it would have.
    QvzTiming::SetScalePercent(20);
    const int attemptMs = QvzTiming::Ms(QvzTiming::RequestTimeout);
    HeldSwitch sw;
    sw.silentFrom = 30;
    Requesters requests{sw, {}, {}};
    const int poll = requests.Start(30, false);
    QTRY_COMPARE_WITH_TIMEOUT(sw.PortsAsked(), QList<int>{30}, kHangMs);
    QElapsedTimer clock;
    clock.start();
    const int user = requests.Start(20, true);
    QTRY_VERIFY_WITH_TIMEOUT(requests.Ended(user), kHangMs);
    const qint64 userMs = clock.elapsed();
    QTRY_VERIFY_WITH_TIMEOUT(requests.Ended(poll), kHangMs);
    QCOMPARE(sw.PortsAsked(), (QList<int>{30, 20, 30}));
    QCOMPARE(quint32(*requests.results[size_t(user)]), 0u);
    QCOMPARE(quint32(*requests.results[size_t(poll)]), quint32(QVZ_ERR_NTWK_TIMEOUT));
    QVERIFY2(userMs < 2 * attemptMs, qPrintable(QStringLiteral("the user's read took %1 ms; one attempt is %2 ms")
                                                     .arg(userMs)
                                                     .arg(attemptMs)));
}

QTEST_GUILESS_MAIN(TestProtocolRequestOrder)
#include "tst_protocol_request_order.moc"
