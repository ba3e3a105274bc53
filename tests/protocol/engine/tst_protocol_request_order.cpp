// The order of the exchanges with one switch: one at a time, served in the order they
// came, a user's request before the monitor's polls waiting with it, and a poll that
// waits for a reply ending that wait when a user's request queues, giving the switch to
// it and sending its attempt again after, without counting the attempt cut short.
// Against a switch played over the fake capture backend: a request the test holds
// stays unanswered until the test answers it, every other is answered at once, and
// the switch's log of requests is the order in which they were served.
//
// Every wait below is bounded only to show a hang; none measures speed, but
// userDoesNotWaitForTheAttemptOfAPoll's, which shows that a user does not wait for the
// rest of a poll's attempt.

#include <QtTest>

#include "common/QvzCancelScope.h"
#include "common/QvzResult.h"
#include "common/QvzTiming.h"
#include "support/SwitchRequestFixture.h"
#include "support/WorkerMain.h"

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
    void Release() { Answer(Held().last(), 5); }
    // Answers one request with this speed value.
    void Answer(const FakeRequest &r, qint64 speed)
    {
        const QByteArray body = VrmpTest::Int(0) + VrmpTest::Int(0) + VrmpTest::Int(speed);
        engine.backend.Receive(VrmpTest::Frame(QByteArray(reinterpret_cast<const char *>(WPC_GROUP_MAC_13), 6),
                                               r.target, WPC_ETHERTYPE_VRMP,
                                               VrmpTest::Payload(0, r.id, r.target, r.sender,
                                                                 VrmpTest::App(WPC_OP_FUNCTION_REPLY, body))));
    }
    // The reads of kHeldPort the switch was sent, each attempt once.
    QList<FakeRequest> Held()
    {
        std::lock_guard<std::mutex> guard(lock);
        return held;
    }
    // PortsAsked as a text, for a failure message.
    QString PortsAskedText() const
    {
        QStringList ports;
        for (int port : PortsAsked())
            ports << QString::number(port);
        return ports.join(QLatin1Char(' '));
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
    std::vector<std::unique_ptr<std::atomic<int>>> speeds;

    // port read by a request of the user's or of the monitor's; its index.
    int Start(int port, bool user)
    {
        results.push_back(std::make_unique<std::atomic<quint32>>(0xFFFFFFFFu));
        speeds.push_back(std::make_unique<std::atomic<int>>(-1));
        std::atomic<quint32> *result = results.back().get();
        std::atomic<int> *speed = speeds.back().get();
        CWinPcapController *ctl = sw.engine.ctl.get();
        threads.emplace_back([ctl, port, user, result, speed] {
            std::unique_ptr<CWinPcapController::UserRequestScope> scope;
            if (user)
                scope = std::make_unique<CWinPcapController::UserRequestScope>();
            int out = 0;
            const quint32 rc = ctl->FunctionRequestGetStatusPortSpeed(Raw(kSwitchMac), port, &out);
            *speed = out;
            *result = rc;
        });
        return int(results.size()) - 1;
    }
    bool Ended(int i) const { return *results[size_t(i)] != 0xFFFFFFFFu; }
    quint32 Result(int i) const { return *results[size_t(i)]; }
    int Speed(int i) const { return *speeds[size_t(i)]; }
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

// The switch of the table tests: the learned-address table of every port is two pages
// of one address each; the first dropPage1 requests for page 1 stay unanswered, every
// one does when dropEveryPage1 is set, and while holdPage0 is set the requests for
// page 0 wait for AnswerPage0. Port-speed reads are answered at once, but for the
// ports from silentFrom on.
struct TableSwitch {
    Engine engine;
    std::mutex lock;
    int dropPage1 = 0;
    bool dropEveryPage1 = false;
    bool holdPage0 = false;
    QList<FakeRequest> heldPage0;
    int silentFrom = 1000;

    TableSwitch()
    {
        const quint32 table = WinPcapGetSwitchFunctionInfo(std::string("status-macaddress-port"))->funcId;
        engine.sw.Script([this, table](const FakeRequest &r) {
            std::lock_guard<std::mutex> guard(lock);
            if (r.functionId != table)
                return r.indexes.value(0) >= silentFrom ? FakeReply::Silent() : FakeReply::Int(5);
            if (r.sequenceIndex == 1 && (dropEveryPage1 || dropPage1-- > 0))
                return FakeReply::Silent();
            if (r.sequenceIndex == 0 && holdPage0) {
                heldPage0.append(r);
                return FakeReply::Silent();
            }
            return FakeReply::Text(Page(r.sequenceIndex), r.sequenceIndex == 0 ? 1 : 0);
        });
    }
    static QByteArray Page(int index) { return QByteArray::fromHex("0200000000") + char(index + 1); }
    // Answers the last request for page 0 held, and answers page 0 at once from now on.
    void AnswerPage0()
    {
        FakeRequest r;
        {
            std::lock_guard<std::mutex> guard(lock);
            holdPage0 = false;
            r = heldPage0.last();
        }
        const QByteArray body = VrmpTest::Int(0) + VrmpTest::Int(1) + VrmpTest::Oct(Page(0));
        engine.backend.Receive(VrmpTest::Frame(QByteArray(reinterpret_cast<const char *>(WPC_GROUP_MAC_13), 6),
                                               r.target, WPC_ETHERTYPE_VRMP,
                                               VrmpTest::Payload(0, r.id, r.target, r.sender,
                                                                 VrmpTest::App(WPC_OP_FUNCTION_REPLY, body))));
    }
    int Waiting() { return engine.ctl->RequestsWaitingFor(Raw(kSwitchMac)); }
    // The requests as the switch read them: "mac:<page>" or "speed:<port>".
    QStringList Asked() const
    {
        QStringList lines;
        for (const FakeRequest &r : engine.sw.Requests()) {
            if (r.operation != WPC_OP_FUNCTION_REQUEST)
                continue;
            if (r.functionId == WinPcapGetSwitchFunctionInfo(std::string("status-macaddress-port"))->funcId)
                lines << QStringLiteral("mac:%1").arg(r.sequenceIndex);
            else
                lines << QStringLiteral("speed:%1").arg(r.indexes.value(0));
        }
        return lines;
    }
    int Frames() const { return engine.sw.Requests().size(); }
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
    void userDoesNotWaitForTheAttemptOfAPoll_data();
    void userDoesNotWaitForTheAttemptOfAPoll();
    void pollCutShortByUsersKeepsItsAttempts();
    void lateReplyToAnAttemptCutShortIsDropped();
    void pollWithARepliedPageGivesWayAndStartsItsTableOver_data();
    void pollWithARepliedPageGivesWayAndStartsItsTableOver();
    void userWaitingThroughAnAnsweredPageStartsTheTableOver();
    void attemptCutShortResumesWithTheTimeItHadLeft();
    void cancelledRequestSendsNothingMore_data();
    void cancelledRequestSendsNothingMore();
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

void TestProtocolRequestOrder::userDoesNotWaitForTheAttemptOfAPoll_data()
{
    QTest::addColumn<int>("port");            // the user's read; 20 answered, 31 silent
    QTest::addColumn<quint32>("result");      // the user's
    QTest::addColumn<int>("boundAttempts");   // the user's own bound, in attempts
    QTest::addColumn<QList<int>>("asked");
    // The poll's attempt cut short is sent again: it still has both of its own.
    QTest::newRow("answered read") << 20 << 0u << 0 << QList<int>{30, 20, 30, 30};
    QTest::newRow("silent read") << 31 << quint32(QVZ_ERR_NTWK_TIMEOUT) << 2 << QList<int>{30, 31, 31, 30, 30};
}

void TestProtocolRequestOrder::userDoesNotWaitForTheAttemptOfAPoll()
{
    // A poll reads a port the switch is silent about: two attempts, each its whole
    // time-out. A dialog's read comes just after the poll's first attempt went out:
    // the poll's wait ends at once, the user's read goes out and ends within its own
    // bound (its reply, or its own two attempts), not after the rest of the poll's
    // attempt. The poll then sends that attempt again and times out as it would have,
    // after both its attempts.
    QFETCH(int, port);
    QFETCH(int, boundAttempts);
    QvzTiming::SetScalePercent(20);
    const int attemptMs = QvzTiming::Ms(QvzTiming::RequestTimeout);
    HeldSwitch sw;
    sw.silentFrom = 30;
    Requesters requests{sw, {}, {}};
    const int poll = requests.Start(30, false);
    QTRY_COMPARE_WITH_TIMEOUT(sw.PortsAsked(), QList<int>{30}, kHangMs);
    QElapsedTimer clock;
    clock.start();
    const int user = requests.Start(port, true);
    QTRY_VERIFY_WITH_TIMEOUT(requests.Ended(user), kHangMs);
    const qint64 userMs = clock.elapsed();
    const qint64 boundMs = boundAttempts * attemptMs + attemptMs / 2;
    QVERIFY2(userMs < boundMs, qPrintable(QStringLiteral("the user's read took %1 ms; its own bound and a margin "
                                                         "are %2 ms, one attempt of the poll %3 ms")
                                              .arg(userMs)
                                              .arg(boundMs)
                                              .arg(attemptMs)));
    QTEST(requests.Result(user), "result");
    QTRY_VERIFY_WITH_TIMEOUT(requests.Ended(poll), kHangMs);
    QTEST(sw.PortsAsked(), "asked");
    QCOMPARE(requests.Result(poll), quint32(QVZ_ERR_NTWK_TIMEOUT));
}

void TestProtocolRequestOrder::pollCutShortByUsersKeepsItsAttempts()
{
    // A poll of two attempts waits for the switch to answer; three dialog reads come
    // one after another, each while the poll waits, more than the poll has attempts.
    // Each one cuts the poll's attempt short, and none of those counts: the switch then
    // answers the poll, and the poll ends with its reading, as without the users.
    HeldSwitch sw;
    Requesters requests{sw, {}, {}};
    const int poll = requests.Start(kHeldPort, false);
    QList<int> asked{kHeldPort};
    QTRY_COMPARE_WITH_TIMEOUT(sw.PortsAsked(), asked, kHangMs);
    for (int port = 21; port <= 23; ++port) {
        const int user = requests.Start(port, true);
        QTRY_VERIFY_WITH_TIMEOUT(requests.Ended(user), kHangMs);
        QCOMPARE(requests.Result(user), 0u);
        QVERIFY2(!requests.Ended(poll), qPrintable(QStringLiteral("the poll ended with 0x%1 after the user's read "
                                                                  "of port %2; asked %3")
                                                       .arg(requests.Result(poll), 0, 16)
                                                       .arg(port)
                                                       .arg(sw.PortsAskedText())));
        asked << port << kHeldPort;
        QTRY_COMPARE_WITH_TIMEOUT(sw.PortsAsked(), asked, kHangMs);
    }
    sw.Release();
    QTRY_VERIFY_WITH_TIMEOUT(requests.Ended(poll), kHangMs);
    QCOMPARE(requests.Result(poll), 0u);
    QCOMPARE(requests.Speed(poll), 5);
    QCOMPARE(sw.PortsAsked(), asked);
    // Every attempt of the poll carried its one id.
    const QList<FakeRequest> held = sw.Held();
    QCOMPARE(held.size(), 4);
    for (const FakeRequest &r : held)
        QCOMPARE(r.id, held.first().id);
}

void TestProtocolRequestOrder::lateReplyToAnAttemptCutShortIsDropped()
{
    // A poll's attempt is cut short by a dialog's read of the same port, and the
    // switch answers the poll's attempt while the user's read waits: that reply is
    // dropped (the user's read is no longer waiting for it), the user's read ends with
    // its own reply, and the poll, sent again with the same id, with the reply to it.
    HeldSwitch sw;
    Requesters requests{sw, {}, {}};
    const int poll = requests.Start(kHeldPort, false);
    QTRY_COMPARE_WITH_TIMEOUT(sw.Held().size(), 1, kHangMs);
    const int user = requests.Start(kHeldPort, true);
    QTRY_COMPARE_WITH_TIMEOUT(sw.Held().size(), 2, kHangMs);
    const QList<FakeRequest> out = sw.Held();
    QVERIFY(out[1].id != out[0].id);
    sw.Answer(out[0], 6);  // late, to the attempt cut short
    sw.Answer(out[1], 10); // the user's
    QTRY_VERIFY_WITH_TIMEOUT(requests.Ended(user), kHangMs);
    QCOMPARE(requests.Result(user), 0u);
    QCOMPARE(requests.Speed(user), 10);
    QTRY_COMPARE_WITH_TIMEOUT(sw.Held().size(), 3, kHangMs);
    QCOMPARE(sw.Held()[2].id, out[0].id);
    QVERIFY(!requests.Ended(poll));
    sw.Answer(sw.Held()[2], 6);
    QTRY_VERIFY_WITH_TIMEOUT(requests.Ended(poll), kHangMs);
    QCOMPARE(requests.Result(poll), 0u);
    QCOMPARE(requests.Speed(poll), 6);
}

void TestProtocolRequestOrder::pollWithARepliedPageGivesWayAndStartsItsTableOver_data()
{
    QTest::addColumn<int>("users"); // dialog reads, each while the poll waits for page 1
    QTest::newRow("one user") << 1;
    // Users are no lost page: they never count against the read's restarts.
    QTest::newRow("more users than the read has restarts") << CWinPcapController::kMacTableRestartMax + 1;
}

void TestProtocolRequestOrder::pollWithARepliedPageGivesWayAndStartsItsTableOver()
{
    // A poll reads a port's learned addresses: page 0 is answered, page 1 is not (yet).
    // A dialog's read comes while the poll waits for page 1: the poll, although it has
    // had a reply, gives the switch up at once, and then reads its table again from
    // page 0, so the table it ends with holds no page from before the user's read.
    QFETCH(int, users);
    TableSwitch sw;
    sw.dropPage1 = users;
    std::atomic<quint32> pollResult{0xFFFFFFFFu};
    std::list<StMacAddr> table;
    std::thread poll([&] {
        pollResult = sw.engine.ctl->FunctionRequestGetStatusMacAddressPort(Raw(kSwitchMac), 3, &table);
    });
    auto joinPoll = qScopeGuard([&] {
        sw.engine.ctl->Terminate();
        poll.join();
    });
    QStringList asked;
    for (int user = 0; user < users; ++user) {
        asked << "mac:0" << "mac:1";
        QTRY_COMPARE_WITH_TIMEOUT(sw.Asked(), asked, kHangMs);
        int speed = -7;
        quint32 userResult = 0xFFFFFFFFu;
        std::thread([&] {
            const CWinPcapController::UserRequestScope scope;
            userResult = sw.engine.ctl->FunctionRequestGetStatusPortSpeed(Raw(kSwitchMac), 20, &speed);
        }).join();
        QCOMPARE(userResult, 0u);
        QCOMPARE(speed, 5);
        asked << "speed:20";
    }
    QTRY_COMPARE_WITH_TIMEOUT(quint32(pollResult), 0u, kHangMs);
    asked << "mac:0" << "mac:1";
    QCOMPARE(sw.Asked(), asked);
    QCOMPARE(int(table.size()), 2);
}

void TestProtocolRequestOrder::userWaitingThroughAnAnsweredPageStartsTheTableOver()
{
    // A poll's page 0 is cut short by dialog reads until it gives way in the middle of
    // an attempt no more (16 times): the next user then waits while page 0 is answered,
    // and goes between page 0 and page 1. The poll reads its table again from page 0,
    // so the table holds no page from before that user's read.
    constexpr int kCutsInAnAttempt = 16;
    TableSwitch sw;
    sw.holdPage0 = true;
    std::atomic<quint32> pollResult{0xFFFFFFFFu};
    std::list<StMacAddr> table;
    std::thread poll([&] {
        pollResult = sw.engine.ctl->FunctionRequestGetStatusMacAddressPort(Raw(kSwitchMac), 3, &table);
    });
    std::vector<std::thread> users;
    auto join = qScopeGuard([&] {
        sw.engine.ctl->Terminate();
        poll.join();
        for (std::thread &t : users)
            t.join();
    });
    const auto userRead = [&sw] {
        const CWinPcapController::UserRequestScope scope;
        int speed = 0;
        sw.engine.ctl->FunctionRequestGetStatusPortSpeed(Raw(kSwitchMac), 20, &speed);
    };
    QStringList asked{"mac:0"};
    QTRY_COMPARE_WITH_TIMEOUT(sw.Asked(), asked, kHangMs);
    for (int cut = 0; cut < kCutsInAnAttempt; ++cut) {
        std::thread(userRead).join();
        asked << "speed:20" << "mac:0";
        // Briskly: the cuts are to come within page 0's attempts.
        if (!QTest::qWaitFor([&] { return sw.Asked() == asked; }, kHangMs))
            QCOMPARE(sw.Asked(), asked);
    }
    users.emplace_back(userRead);
    QTRY_COMPARE_WITH_TIMEOUT(sw.Waiting(), 1, kHangMs);
    QCOMPARE(sw.Asked(), asked);
    sw.AnswerPage0();
    QTRY_COMPARE_WITH_TIMEOUT(quint32(pollResult), 0u, kHangMs);
    asked << "speed:20" << "mac:0" << "mac:1";
    QCOMPARE(sw.Asked(), asked);
    QCOMPARE(int(table.size()), 2);
}

void TestProtocolRequestOrder::attemptCutShortResumesWithTheTimeItHadLeft()
{
    // A poll of a port the switch is silent about takes its two attempts. Dialog reads
    // that cut its attempts short (at a half, one and one and a half attempt lengths)
    // do not lengthen it: each attempt cut short is sent again for the time it had
    // left, so the poll takes the switch for lost after about its two attempts, as the
    // same poll without users did in this run, not after one more attempt for each cut.
    QvzTiming::SetScalePercent(50);
    const int attemptMs = QvzTiming::Ms(QvzTiming::RequestTimeout);
    const auto pollMs = [attemptMs](bool users) -> qint64 {
        HeldSwitch sw;
        sw.silentFrom = 30;
        Requesters requests{sw, {}, {}};
        const int poll = requests.Start(30, false);
        QElapsedTimer clock;
        clock.start();
        if (!QTest::qWaitFor([&] { return !sw.PortsAsked().isEmpty(); }, kHangMs))
            return -1;
        for (int cut = 1; users && cut <= 3; ++cut) {
            if (!QTest::qWaitFor([&] { return clock.elapsed() >= cut * attemptMs / 2; }, kHangMs))
                return -1;
            const int user = requests.Start(20, true);
            if (!QTest::qWaitFor([&] { return requests.Ended(user); }, kHangMs))
                return -1;
        }
        if (!QTest::qWaitFor([&] { return requests.Ended(poll); }, kHangMs))
            return -1;
        const qint64 ms = clock.elapsed();
        return requests.Result(poll) == quint32(QVZ_ERR_NTWK_TIMEOUT) ? ms : -2;
    };
    const qint64 alone = pollMs(false);
    QVERIFY2(alone > 0, "the poll without users did not time out");
    const qint64 cut = pollMs(true);
    QVERIFY2(cut > 0, "the poll cut short did not time out");
    QVERIFY2(cut < alone + attemptMs / 2,
             qPrintable(QStringLiteral("the poll cut short three times took %1 ms, alone %2 ms; one attempt is %3 ms")
                            .arg(cut)
                            .arg(alone)
                            .arg(attemptMs)));
}

void TestProtocolRequestOrder::cancelledRequestSendsNothingMore_data()
{
    QTest::addColumn<bool>("table");      // the learned-address read, else a port's speed
    QTest::addColumn<int>("framesBefore"); // frames seen when the flag is set; 0: set before the request
    QTest::newRow("read cancelled before it starts") << false << 0;
    QTest::newRow("read cancelled after its first attempt") << false << 1;
    QTest::newRow("table read cancelled while a later page is lost") << true << 2;
}

void TestProtocolRequestOrder::cancelledRequestSendsNothingMore()
{
    // The user cancels a request while it waits for a switch that does not answer: no
    // further attempt, page or restart goes out for it, and it ends with the cancelled
    // result, not as a success.
    QFETCH(bool, table);
    QFETCH(int, framesBefore);
    QvzTiming::SetScalePercent(20);
    TableSwitch sw;
    sw.silentFrom = 30;
    sw.dropEveryPage1 = true;
    std::atomic<bool> cancel{framesBefore == 0};
    std::atomic<quint32> result{0xFFFFFFFFu};
    std::thread requester([&] {
        const CWinPcapController::UserRequestScope user;
        const CQvzCancelScope scope(&cancel);
        if (table) {
            std::list<StMacAddr> list;
            result = sw.engine.ctl->FunctionRequestGetStatusMacAddressPort(Raw(kSwitchMac), 3, &list);
        } else {
            int speed = 0;
            result = sw.engine.ctl->FunctionRequestGetStatusPortSpeed(Raw(kSwitchMac), 30, &speed);
        }
    });
    auto joinRequester = qScopeGuard([&] {
        sw.engine.ctl->Terminate();
        requester.join();
    });
    QTRY_COMPARE_WITH_TIMEOUT(sw.Frames(), framesBefore, kHangMs);
    cancel = true;
    QTRY_VERIFY_WITH_TIMEOUT(result != 0xFFFFFFFFu, kHangMs);
    // Long enough for a further attempt to have gone out.
    QTest::qWait(QvzTiming::Ms(QvzTiming::RequestTimeout));
    QVERIFY2(sw.Frames() == framesBefore, qPrintable(QStringLiteral("sent after the cancel: %1")
                                                         .arg(sw.Asked().mid(framesBefore).join(QLatin1Char(' ')))));
    QCOMPARE(result.load(), quint32(QVZ_ERR_NTWK_CANCELLED));
}

QVZ_TEST_WORKER_MAIN(TestProtocolRequestOrder)
#include "tst_protocol_request_order.moc"
