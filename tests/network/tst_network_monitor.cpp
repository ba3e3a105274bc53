// The monitor thread's search cycle with the timing table scaled down (a search
// request at once, a collection when something is queued and at the cycle's close,
// the notifications with their bits and reasons), other managers' search requests,
// the two pollers of the selected switch and the reaper.

#include "NetworkFixture.h"

#include <QDir>
#include <QElapsedTimer>
#include <QRegularExpression>

#include "common/QvzWorkerPool.h"

using namespace NetworkTest;

namespace {

// The times at which search requests went out.
struct StSearchTimes {
    QMutex lock;
    QElapsedTimer clock;
    QList<qint64> sent;
    void Record()
    {
        QMutexLocker locker(&lock);
        sent.append(clock.elapsed());
    }
    QList<qint64> Sent()
    {
        QMutexLocker locker(&lock);
        return sent;
    }
};

// A facade whose search cannot go out while no interface is open, as the real one
// refuses it before the capture and the interface's MAC are there; optionally one that
// does not wake the monitor when it queues something.
class CClosedFacade : public FakeNetworkController
{
public:
    std::atomic<bool> open{false};
    std::atomic<bool> wakes{true};
    std::atomic<int> tries{0};
    StSearchTimes sent;

    quint32 SendSearchRequest() override
    {
        ++tries;
        if (!open.load())
            return quint32(-1);
        sent.Record();
        return FakeNetworkController::SendSearchRequest();
    }
    bool SetQueueWake(std::function<void()> wake) override
    {
        if (!wakes.load())
            return false;
        return FakeNetworkController::SetQueueWake(std::move(wake));
    }
};

} // namespace

class TestNetworkMonitor : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void searchIsSentAtOnceAndTheCycleClosesAtTheInterval();
    void newIntervalTakesEffectAtOnce();
    void eventsAreDrainedIntoTheIntake();
    void otherManagerGetsOneCautionAndExpires();
    void senderMapIgnoresForgedAndCapsItsSize();
    void functionStatusPollerFollowsTheSelection();
    void bandwidthPollerReadsOnlyManagedSwitches();
    void reaperDeletesFinishedOnePassThreads();
    void threadsStayBoundedAsALargeNetworkAppears();
    void answeredSearchCostsFewLooks();
    void monitorLooksOnlyWhenDue();
    void queuedWorkEndsTheMonitorsSleep_data();
    void queuedWorkEndsTheMonitorsSleep();
    void unsentSearchGoesOutWhenTheInterfaceOpens_data();
    void unsentSearchGoesOutWhenTheInterfaceOpens();
    void openingSendsOneSearch();
    void segmentAnsweringAtOnceIsComparedAsAWhole_data();
    void segmentAnsweringAtOnceIsComparedAsAWhole();
};

void TestNetworkMonitor::initTestCase()
{
    StartNetworkLog();
    // One tick 50 ms, one monitoring second 100 ms.
    QvzTiming::SetScalePercent(10);
    for (const char *name : {"S1", "S2", "W", "MGR", "PC"})
        M(QString::fromLatin1(name));
}

void TestNetworkMonitor::cleanupTestCase()
{
    qInstallMessageHandler(NetworkLog().previous);
}

void TestNetworkMonitor::init()
{
    ClearNetworkLog();
}

void TestNetworkMonitor::searchIsSentAtOnceAndTheCycleClosesAtTheInterval()
{
    // Declared before the model: its monitor thread records here until the model ends.
    StSearchTimes times;
    Fixture f;
    f.host.searchSeconds = 3; // 300 ms
    f.host.lossCount = 2;
    times.clock.start();
    f.facade.SetOnSearch([&times] { times.Record(); });
    StSearchReply reply = Reply(M("S1"), {{1, M("S2")}}, 10, "JXQ4710P-10G");
    f.facade.QueueSearchReply(reply);

    f.network->StartReqNetworkMonitorThread();
    QTRY_VERIFY_WITH_TIMEOUT(times.Sent().size() >= 3, 10000);

    // The first turn sends and collects nothing; the turns between sends collect.
    const QStringList calls = f.facade.calls();
    QCOMPARE(calls.first(), QStringLiteral("SendSearchRequest"));
    const int second = calls.indexOf(QStringLiteral("SendSearchRequest"), 1);
    QVERIFY(second > 0);
    QVERIFY(calls.mid(1, second - 1).count(QStringLiteral("GetSearchRequestSenderList")) >= 2);
    const QList<qint64> sent = times.Sent();
    for (int i = 1; i < sent.size(); ++i)
        QVERIFY2(sent.at(i) - sent.at(i - 1) >= 295, qPrintable(QStringLiteral("gap %1 ms").arg(sent.at(i) - sent.at(i - 1))));

    // The reply made the switch an agent, told as a network-state change of the pass.
    QTRY_COMPARE(Logged(QStringLiteral("** [Emit] NotifyNetworkStateUpdate(Network Search.) *****")), 1);
    QList<CSlaveConnectInfo> agents;
    f.network->GetSlaveConnectInfoList(agents);
    QCOMPARE(agents.size(), 1);

    // Silent from then on: lost at the close of the second cycle without a reply.
    QTRY_COMPARE_WITH_TIMEOUT(Logged(QStringLiteral("** [Emit] NotifyNetworkStateUpdate(Retry Over.) *****")), 1,
                              10000);
    agents.clear();
    f.network->GetSlaveConnectInfoList(agents);
    QVERIFY(agents.isEmpty());
}

void TestNetworkMonitor::newIntervalTakesEffectAtOnce()
{
    StSearchTimes times;
    Fixture f;
    f.host.searchSeconds = 60; // 6000 ms
    times.clock.start();
    f.facade.SetOnSearch([&times] { times.Record(); });
    f.network->StartReqNetworkMonitorThread();
    QTRY_VERIFY_WITH_TIMEOUT(times.Sent().size() >= 1, 30000);

    f.host.searchSeconds = 10; // 1000 ms
    const qint64 changed = times.clock.elapsed();
    f.network->NotifyNetworkSearchIntervalChange();
    QTRY_VERIFY_WITH_TIMEOUT(times.Sent().size() >= 3, 30000);
    const QList<qint64> sent = times.Sent();
    // Sent on the next turn, long before the old interval ran out (a busy machine may
    // make the turn late, never by seconds); then 1000 ms apart.
    QVERIFY2(sent.at(1) - sent.at(0) < 4000, qPrintable(QString::number(sent.at(1) - sent.at(0))));
    QVERIFY2(sent.at(1) >= changed, qPrintable(QString::number(sent.at(1) - changed)));
    QVERIFY2(sent.at(2) - sent.at(1) >= 995, qPrintable(QString::number(sent.at(2) - sent.at(1))));
}

void TestNetworkMonitor::eventsAreDrainedIntoTheIntake()
{
    Fixture f;
    StEventData event;
    memset(&event, 0, sizeof event);
    event.eventNum = ENetworkEventNum::SnapFileComplete;
    event.value = 11;
    f.facade.QueueEvent(event);
    event.eventNum = ENetworkEventNum::SnapFileReadFormatFail;
    f.facade.QueueEvent(event);
    f.network->StartReqNetworkMonitorThread();
    QTRY_COMPARE(Logged(QStringLiteral("** [Emit] NotifyHistoryMessageDispRequest(Network Search.) *****")), 1);
    // Both of one pass are told in one notification.
    QCOMPARE(Logged(QStringLiteral("** [Emit] NotifyNotifyMessageDispRequest(Network Search.) *****")), 1);
    QCOMPARE(f.Events().size(), 1);
    QCOMPARE(f.Events().first().GetEventNum(), quint32(ENetworkEventNum::SnapFileComplete));
    QCOMPARE(f.Cautions().size(), 1);
}

void TestNetworkMonitor::otherManagerGetsOneCautionAndExpires()
{
    Fixture f;
    // Seen in three passes in a row, then quiet.
    f.facade.QueueSenders({M("MGR")});
    f.facade.QueueSenders({M("MGR")});
    f.facade.QueueSenders({M("MGR")});
    f.network->StartReqNetworkMonitorThread();
    QTRY_COMPARE(f.Cautions().size(), 1);
    QCOMPARE(f.Cautions().first().GetCautionNum(), quint32(ENetworkEventNum::SearchRequestRcvNotice));
    QCOMPARE(f.Cautions().first().GetPortNum(), QList<quint32>{1});
    QCOMPARE(Logged(QStringLiteral("** [Emit] NotifyNotifyMessageDispRequest(SearchRequestRecived) *****")), 1);

    // 3000 ms (scaled 30 s) after its last request it is gone.
    QTRY_VERIFY_WITH_TIMEOUT(f.Cautions().isEmpty(), 15000);
    const QList<CNetworkEventInfo> events = f.Events();
    QCOMPARE(events.size(), 2);
    QCOMPARE(events.at(0).GetEventNum(), quint32(ENetworkEventNum::SearchRequestRcvNotice));
    QCOMPARE(events.at(1).GetEventNum(), quint32(ENetworkEventNum::SearchRequestRcvLost));
    QCOMPARE(events.at(1).GetParentMacAddr(), M("MGR"));
}

void TestNetworkMonitor::senderMapIgnoresForgedAndCapsItsSize()
{
    Fixture f;
    f.host.SetOwnInterface(M("PC"));
    QList<QByteArray> forged{QByteArray::fromHex("034b7c00e812"), QByteArray(6, '\0'), M("PC"),
                             QByteArray::fromHex("0201")};
    QCOMPARE(f.network->UpdateSearchRequestRcvNotification(&forged), 0u);
    QVERIFY(f.network->SearchRequestSenders().isEmpty());

    QList<QByteArray> many;
    for (int i = 0; i < 70; ++i) {
        QByteArray mac = QByteArray::fromHex("0a0000000000");
        mac[5] = static_cast<char>(i);
        many.append(mac);
    }
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("more than 64 managers")));
    QCOMPARE(f.network->UpdateSearchRequestRcvNotification(&many), 6u);
    QCOMPARE(f.network->SearchRequestSenders().size(), 64);
    QCOMPARE(f.Cautions().size(), 64);
    // Seen again: no new caution or event.
    QList<QByteArray> again{many.first()};
    QCOMPARE(f.network->UpdateSearchRequestRcvNotification(&again), 0u);
    QCOMPARE(f.Events().size(), 64);
}

void TestNetworkMonitor::functionStatusPollerFollowsTheSelection()
{
    Fixture f;
    f.host.funcStatusSeconds = 1; // 100 ms
    f.host.searchSeconds = 3;     // 300 ms: the search cycles count the time below
    f.host.lossCount = 10;
    // Nothing selected: the poller sleeps (it read the selection once to learn that)
    // while the monitor runs four search cycles. What is counted is the poller's own
    // looks, which its code decides; a poller looking every tick would add six a cycle.
    const char *const poller = "CUpdateFuncStatus";
    f.network->NotifyNetworkFuncStatus(true);
    QTRY_VERIFY(f.host.SelectionReadsOn(poller) >= 1);
    f.network->StartReqNetworkMonitorThread();
    QTRY_VERIFY_WITH_TIMEOUT(f.facade.searchCount() >= 5, 30000);
    QCOMPARE(f.host.SelectionReadsOn(poller), 1);
    QCOMPARE(f.host.count(QStringLiteral("UpdateFuncStatus")), 0);

    // Selected: the change wakes it, polled at once, then at the interval.
    f.host.Select(M("S1"));
    f.network->NotifySelectionChange();
    QTRY_COMPARE(f.host.count(QStringLiteral("UpdateFuncStatus")), 1);
    QTRY_VERIFY(f.host.count(QStringLiteral("UpdateFuncStatus")) >= 3);

    // Held idle by a batch operation: once the poller has seen the hold it polls no
    // more and sleeps until the hold ends. It sees the hold at most twice: at the
    // notice's wake, and once before it when its turn began between the change and
    // the notice. One looking each tick would read it about eighteen times in three
    // search cycles (six ticks each).
    const auto heldReads = [&f, poller] { return f.host.IdleValuesOn(poller).count(true); };
    QCOMPARE(heldReads(), 0);
    f.host.SetIdle(true);
    QTRY_VERIFY(heldReads() >= 1);
    const int held = f.host.count(QStringLiteral("UpdateFuncStatus"));
    int from = f.facade.searchCount();
    QTRY_VERIFY_WITH_TIMEOUT(f.facade.searchCount() >= from + 3, 30000);
    QCOMPARE(f.host.count(QStringLiteral("UpdateFuncStatus")), held);
    QVERIFY2(heldReads() <= 2, qPrintable(QString::number(heldReads())));
    f.host.SetIdle(false);
    QTRY_VERIFY(f.host.count(QStringLiteral("UpdateFuncStatus")) > held);

    // The agent list shown instead of the network view: once the poller has seen it,
    // nothing, asleep until the network view is shown again; it sees the agent list
    // at most twice, as the hold above.
    const auto listReads = [&f, poller] { return f.host.DispValuesOn(poller).count(1); };
    QCOMPARE(listReads(), 0);
    f.host.SetDispStatus(1);
    QTRY_VERIFY(listReads() >= 1);
    const int shown = f.host.count(QStringLiteral("UpdateFuncStatus"));
    from = f.facade.searchCount();
    QTRY_VERIFY_WITH_TIMEOUT(f.facade.searchCount() >= from + 3, 30000);
    QCOMPARE(f.host.count(QStringLiteral("UpdateFuncStatus")), shown);
    QVERIFY2(listReads() <= 2, qPrintable(QStringLiteral("%1 reads").arg(listReads())));
    f.host.SetDispStatus(0);
    QTRY_VERIFY(f.host.count(QStringLiteral("UpdateFuncStatus")) > shown);
    f.network->NotifyNetworkFuncStatus(false);
}

void TestNetworkMonitor::bandwidthPollerReadsOnlyManagedSwitches()
{
    Fixture f;
    f.Switch(M("S1"), "JXQ4710-8G");
    f.Switch(M("W"), "JQZ502", 1);
    f.facade.SetDevice(M("S1"), FakeNetworkController::Device());
    f.facade.SetDevice(M("W"), FakeNetworkController::Device());
    f.registry->SetModelPortInfo(M("S1"), 1, 5, 0, 0, 0, 0, 0.0, 0, SET_PORT_INFO_PORT_THREAD);
    f.registry->SetModelPortInfo(M("W"), 1, 5, 0, 0, 0, 0, 0.0, 0, SET_PORT_INFO_PORT_THREAD);
    f.host.bandwidthSeconds = 1;

    f.host.Select(M("W"));
    f.network->NotifyNetworkBandwidthUsage(true);
    const int reads = f.host.selectionReads;
    QTRY_VERIFY(f.host.selectionReads >= reads + 3);
    QVERIFY(!f.facade.calls().contains(QStringLiteral("GetPortTxTraffic:1")));

    f.host.Select(M("S1"));
    QTRY_VERIFY(f.facade.count(QStringLiteral("GetPortTxTraffic:1")) >= 2);
    QCOMPARE(f.facade.macsOf(QStringLiteral("GetPortTxTraffic:1")).first(), M("S1"));
    f.network->NotifyNetworkBandwidthUsage(false);
}

void TestNetworkMonitor::reaperDeletesFinishedOnePassThreads()
{
    Fixture f(true);
    f.facade.SetDevice(M("S1"), FakeNetworkController::Device());
    f.network->StartIpAddrUpdateThread(M("S1"));
    f.network->StartPortInfoUpdateThread(M("S1"), 3, 0);
    f.network->StartVlanInfoUpdateThreadForce(M("S1"), 8);
    QTRY_COMPARE(f.network->IpAddrUpdateThreadCount(), 0);
    QTRY_COMPARE(f.network->PortInfoUpdateThreadCount(), 0);
    QTRY_COMPARE(f.network->VlanInfoUpdateThreadCount(), 0);
}

namespace {
int ProcessThreads()
{
    return int(QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}
} // namespace

// Three hundred switches, two terminals each, found by one search: every switch's
// terminal refresh, port and address work runs, and the process never holds more
// threads than the pool's bound and the model's few long-lived ones.
void TestNetworkMonitor::threadsStayBoundedAsALargeNetworkAppears()
{
    constexpr int kSwitches = 300;
    // The pool's threads and the model's own: monitor, reaper, history writer, Dante
    // clock, and a few of Qt's.
    constexpr int kBound = CQvzWorkerPool::kDefaultMaxRunning + 8;
    Fixture f;
    f.host.searchSeconds = 600; // no second search, so no switch is lost meanwhile
    f.host.lossCount = 10;
    f.host.SetOwnInterface(M("PC"));
    for (int i = 0; i < kSwitches; ++i) {
        const QString name = QStringLiteral("N%1").arg(i);
        const QByteArray up = i == 0 ? M("PC") : M(QStringLiteral("N%1").arg((i - 1) / 3));
        f.facade.QueueSearchReply(Reply(M(name), {{1, up}}, 8, "JXQ4710-8G"));
        FakeNetworkController::Device device;
        for (int port = 5; port <= 6; ++port) {
            device.portSpeed.insert(port, 5);
            device.learned.insert(port, {M(name + QStringLiteral("t%1").arg(port))});
        }
        f.facade.SetDevice(M(name), device);
    }
    const int before = ProcessThreads();
    f.network->Start();
    int most = before;
    auto appeared = [&f, &most] {
        most = qMax(most, ProcessThreads());
        QList<CTermConnectInfo> terminals;
        f.network->GetTermConnectInfoList(terminals);
        return terminals.size() == 2 * kSwitches && CQvzWorkerPool::Shared().PendingCount() == 0 &&
               CQvzWorkerPool::Shared().RunningCount() == 0;
    };
    QTRY_VERIFY_WITH_TIMEOUT(appeared(), 120000);
    QCOMPARE(f.network->TermConnectUpdateThreadCount(), kSwitches);
    qInfo("threads: %d before the start, at most %d while %d switches appeared", before, most, kSwitches);
    QVERIFY2(most - before <= kBound, qPrintable(QStringLiteral("%1 threads").arg(most - before)));
}

void TestNetworkMonitor::answeredSearchCostsFewLooks()
{
    // At production timing: a cycle of 1 s, a tick of 500 ms, a short tick of 10 ms.
    const int scale = QvzTiming::ScalePercent();
    QvzTiming::SetScalePercent(100);
    const auto restore = qScopeGuard([scale] { QvzTiming::SetScalePercent(scale); });
    Fixture f;
    f.host.searchSeconds = 1;
    f.host.lossCount = 10;
    // Every search is answered at once; each look that finds the queue empty is one
    // "GetSearchReply" of the log.
    f.facade.AnswerEverySearch({Reply(M("S1"), {{1, M("S2")}}, 10, "JXQ4710P-10G")});
    f.network->StartReqNetworkMonitorThread();
    const QString send = QStringLiteral("SendSearchRequest");
    QTRY_VERIFY_WITH_TIMEOUT(f.facade.count(send) >= 3, 30000);
    f.network->StopReqNetworkMonitorThread();

    // A whole cycle, from the second search to the third: the answers are taken at
    // once, then the thread looks again a few times as the burst's window runs out
    // and once a tick; not every short tick of the window (some fifty looks).
    const QStringList calls = f.facade.calls();
    const int second = calls.indexOf(send, calls.indexOf(send) + 1);
    const int third = calls.indexOf(send, second + 1);
    QVERIFY(second > 0 && third > second);
    const int looks = calls.mid(second, third - second).count(QStringLiteral("GetSearchReply"));
    qInfo("%d looks in one cycle", looks);
    QVERIFY2(looks <= 20, qPrintable(QStringLiteral("%1 looks in one cycle").arg(looks)));
    QList<CSlaveConnectInfo> agents;
    f.network->GetSlaveConnectInfoList(agents);
    QCOMPARE(agents.size(), 1);
}

// At rest (nothing queued, nothing answered) the monitor collects once a cycle, at
// its end, instead of once a tick: five ticks a cycle here.
void TestNetworkMonitor::monitorLooksOnlyWhenDue()
{
    Fixture f;
    f.host.searchSeconds = 3; // 300 ms
    f.host.lossCount = 10;
    f.network->StartReqNetworkMonitorThread();
    const QString send = QStringLiteral("SendSearchRequest");
    QTRY_VERIFY_WITH_TIMEOUT(f.facade.count(send) >= 5, 30000);
    f.network->StopReqNetworkMonitorThread();
    // From the second search to the fifth: three cycles, each closed by one pass.
    const QStringList calls = f.facade.calls();
    int from = -1;
    for (int i = 0; i < 2; ++i)
        from = calls.indexOf(send, from + 1);
    int to = from;
    for (int i = 0; i < 3; ++i)
        to = calls.indexOf(send, to + 1);
    QVERIFY(from > 0 && to > from);
    const int passes = calls.mid(from, to - from).count(QStringLiteral("GetSearchRequestSenderList"));
    QVERIFY2(passes <= 3, qPrintable(QStringLiteral("%1 passes in three cycles").arg(passes)));
}

void TestNetworkMonitor::queuedWorkEndsTheMonitorsSleep_data()
{
    QTest::addColumn<QString>("queued");
    QTest::newRow("a search reply") << QStringLiteral("reply");
    QTest::newRow("an event") << QStringLiteral("event");
    QTest::newRow("another manager's search request") << QStringLiteral("sender");
    // The lost wake-up: queued after the pass's last look, before the thread sleeps.
    QTest::newRow("an event queued as the thread goes to sleep") << QStringLiteral("event at the last look");
}

// A cycle of a minute: whatever is queued while the thread sleeps is taken long before
// the cycle's end, and a stop ends the sleep as promptly.
void TestNetworkMonitor::queuedWorkEndsTheMonitorsSleep()
{
    QFETCH(QString, queued);
    Fixture f;
    f.host.searchSeconds = 600; // 60 s
    f.host.lossCount = 10;
    f.network->StartReqNetworkMonitorThread();
    // Asleep: the first pass (whatever was queued before the start) is over.
    QTRY_VERIFY(f.facade.HasQueueWake() && f.facade.count(QStringLiteral("GetSearchRequestSenderList")) >= 1);

    StEventData event;
    memset(&event, 0, sizeof event);
    event.eventNum = ENetworkEventNum::SnapFileComplete;
    event.value = 11;
    std::atomic<bool> hooked{false};
    std::function<bool()> taken;
    if (queued == QStringLiteral("reply")) {
        f.facade.QueueSearchReply(Reply(M("S1"), {{1, M("S2")}}, 10, "JXQ4710P-10G"));
        taken = [&f] {
            QList<CSlaveConnectInfo> agents;
            f.network->GetSlaveConnectInfoList(agents);
            return agents.size() == 1;
        };
    } else if (queued == QStringLiteral("sender")) {
        f.facade.QueueSenders({M("MGR")});
        taken = [&f] { return f.Cautions().size() == 1; };
    } else {
        if (queued == QStringLiteral("event"))
            f.facade.QueueEvent(event);
        else {
            // Queued by the next pass's look that finds no event; an empty list of
            // other managers brings that pass.
            f.facade.SetOnEmptyEventLook([&f, &hooked, event] {
                if (!hooked.exchange(true))
                    f.facade.QueueEvent(event);
            });
            f.facade.QueueSenders({});
        }
        taken = [&f] { return f.Events().size() == 1; };
    }
    // A woken pass is at most a monitor tick (50 ms) away; the cycle's end, 60 s.
    QTRY_VERIFY_WITH_TIMEOUT(taken(), 20000);
    f.facade.SetOnEmptyEventLook({});
    f.network->StopReqNetworkMonitorThread();
    QTRY_VERIFY_WITH_TIMEOUT(f.network->IsFinishNetworkMonitorThread(), 20000);
    QCOMPARE(f.facade.searchCount(), 1);
}


void TestNetworkMonitor::unsentSearchGoesOutWhenTheInterfaceOpens_data()
{
    QTest::addColumn<bool>("wakes");
    QTest::newRow("facade wakes the monitor") << true;
    QTest::newRow("facade does not wake the monitor") << false;
}

// The components start before the interface is chosen: the first search finds none
// open. It goes out when the interface opens, not a search cycle (here a minute) later;
// an opening told while still none can send costs one try, not a loop of them.
void TestNetworkMonitor::unsentSearchGoesOutWhenTheInterfaceOpens()
{
    QFETCH(bool, wakes);
    CClosedFacade facade;
    facade.wakes = wakes;
    facade.sent.clock.start();
    Fixture f;
    f.host.controller = &facade;
    f.Wire();
    f.host.searchSeconds = 600; // 60 s
    f.host.lossCount = 10;
    f.network->Start();
    QTRY_COMPARE_WITH_TIMEOUT(facade.tries.load(), 1, 20000);

    // Told of an opening that still leaves the search without an interface.
    f.network->NotifyNetworkIFOpen();
    QTRY_COMPARE_WITH_TIMEOUT(facade.tries.load(), 2, 20000);
    QTest::qWait(200);
    QCOMPARE(facade.tries.load(), 2);

    facade.open = true;
    const qint64 opened = facade.sent.clock.elapsed();
    f.network->NotifyNetworkIFOpen();
    QTRY_VERIFY_WITH_TIMEOUT(!facade.sent.Sent().isEmpty(), 20000);
    const qint64 after = facade.sent.Sent().first() - opened;
    QVERIFY2(after < 20000, qPrintable(QString::number(after)));
    QCOMPARE(facade.tries.load(), 3);

    // The search that went out starts the cycle: replies to it are taken as ever.
    facade.QueueSearchReply(Reply(M("S1"), {{1, M("S2")}}, 10, "JXQ4710P-10G"));
    QTRY_VERIFY_WITH_TIMEOUT(
        [&f] {
            QList<CSlaveConnectInfo> agents;
            f.network->GetSlaveConnectInfoList(agents);
            return agents.size() == 1;
        }(),
        20000);
    QCOMPARE(facade.tries.load(), 3);
}

// The search sent at the start may have gone out while the capture was still being
// opened, its replies never read: the opening sends one search of its own, one only
// (not one a wake), and the cycle runs from it.
void TestNetworkMonitor::openingSendsOneSearch()
{
    CClosedFacade facade;
    facade.open = true;
    facade.sent.clock.start();
    Fixture f;
    f.host.controller = &facade;
    f.Wire();
    f.host.searchSeconds = 600; // 60 s
    f.network->Start();
    QTRY_COMPARE_WITH_TIMEOUT(facade.sent.Sent().size(), 1, 20000);
    f.network->NotifyNetworkIFOpen();
    QTRY_COMPARE_WITH_TIMEOUT(facade.sent.Sent().size(), 2, 20000);
    // Queued work wakes the thread: no search comes with it.
    facade.QueueSenders({});
    QTest::qWait(300);
    QCOMPARE(facade.tries.load(), 2);
}

void TestNetworkMonitor::segmentAnsweringAtOnceIsComparedAsAWhole_data()
{
    QTest::addColumn<bool>("answersTwice");
    QTest::addColumn<QList<int>>("events");
    // The whole segment as its snapshot has it: nothing to report, not even for the
    // moment before the last switch's reply was read.
    QTest::newRow("one reply a switch") << false << QList<int>{};
    // The first switch answers again at the end of the drain, without the device it
    // had on port 3: that device was there and went, and the history says both.
    QTest::newRow("a switch answers twice") << true
                                            << QList<int>{ENetworkEventNum::SnapMatchUnknow,
                                                          ENetworkEventNum::SnapMatchOk};
}

// A segment answers one search at once and the monitor takes the replies in one
// drain: the tree is compared with the snapshot as the drain leaves it (again before
// a switch that answers a second time is merged), so switches whose replies are still
// queued are never reported missing in between.
void TestNetworkMonitor::segmentAnsweringAtOnceIsComparedAsAWhole()
{
    QFETCH(bool, answersTwice);
    QFETCH(QList<int>, events);
    constexpr int kSwitches = 12;
    Fixture f;
    f.host.searchSeconds = 600; // no second search, so no switch is lost meanwhile
    f.host.lossCount = 10;
    f.host.SetOwnInterface(M("PC"));
    // A chain: C0 - C1 - ... - C11, port 1 up and port 2 down.
    QList<CSnapConnectInfo> snapshot;
    QVector<StSearchReply> replies;
    for (int i = 0; i < kSwitches; ++i) {
        const QByteArray mac = M(QStringLiteral("C%1").arg(i));
        QMap<int, QByteArray> ports;
        if (i > 0)
            ports.insert(1, M(QStringLiteral("C%1").arg(i - 1)));
        if (i + 1 < kSwitches)
            ports.insert(2, M(QStringLiteral("C%1").arg(i + 1)));
        for (auto it = ports.constBegin(); it != ports.constEnd(); ++it)
            snapshot.append(CSnapConnectInfo(mac, static_cast<quint32>(it.key()), it.value()));
        if (answersTwice && i == 0)
            ports.insert(3, M("X"));
        replies.append(Reply(mac, ports, 8, "JXQ4710-8G"));
    }
    if (answersTwice)
        replies.append(Reply(M("C0"), {{2, M("C1")}}, 8, "JXQ4710-8G"));
    f.snapshot->SetSnapshotInfoList(snapshot);
    for (const StSearchReply &reply : qAsConst(replies))
        f.facade.QueueSearchReply(reply);
    f.network->Start();
    auto settled = [&f] {
        const QList<CCompareMatchInfo> tree = f.Tree();
        if (tree.size() < kSwitches)
            return false;
        for (const CCompareMatchInfo &row : tree) {
            if (row.GetStatusFlg() != NETWORK_STATUS_OK)
                return false;
        }
        return f.facade.count(QStringLiteral("GetSearchReply")) > 0 && CQvzWorkerPool::Shared().PendingCount() == 0 &&
               CQvzWorkerPool::Shared().RunningCount() == 0;
    };
    QTRY_VERIFY2_WITH_TIMEOUT(settled(), qPrintable(RowTexts(f.Tree()).join(QLatin1String("; "))), 60000);
    QVERIFY(f.Cautions().isEmpty());
    static const QSet<int> snapshotEvents{ENetworkEventNum::SnapMatchOk, ENetworkEventNum::SnapMatchPortUnMatch,
                                          ENetworkEventNum::SnapMatchModelUnMatch, ENetworkEventNum::SnapMatchUnknow,
                                          ENetworkEventNum::SnapMathcLack};
    QStringList told;
    for (const CNetworkEventInfo &event : f.Events()) {
        if (snapshotEvents.contains(static_cast<int>(event.GetEventNum())))
            told.append(QString::number(event.GetEventNum()));
    }
    QStringList expected;
    for (int number : qAsConst(events))
        expected.append(QString::number(number));
    QCOMPARE(told.join(QLatin1Char(' ')), expected.join(QLatin1Char(' ')));
}

QTEST_GUILESS_MAIN(TestNetworkMonitor)
#include "tst_network_monitor.moc"
