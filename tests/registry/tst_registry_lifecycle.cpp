// The registry's lifecycle and its update threads: start, the end check and its mask,
// an interface change that waits for no poller, the bounded wait of the destructor, the selection
// request, the idle rule, the forced passes, and a lock-order stress.

#include "RegistryFixture.h"

#include "common/QvzWindowWait.h"

#include <QMutex>
#include <QSemaphore>
#include <QThread>
#include <QtTest>

#include <atomic>

using namespace RegistryTest;

namespace {

// Collects the debug lines written while it lives, from any thread.
class LogCapture
{
public:
    LogCapture()
    {
        QMutexLocker lock(&s_lock);
        s_current = this;
        m_previous = qInstallMessageHandler(&LogCapture::Handle);
    }
    ~LogCapture()
    {
        qInstallMessageHandler(m_previous);
        QMutexLocker lock(&s_lock); // a line being written now finishes first
        s_current = nullptr;
    }
    int count(const QString &part) const
    {
        QMutexLocker lock(&s_lock);
        int n = 0;
        for (const QString &line : m_lines)
            n += line.contains(part) ? 1 : 0;
        return n;
    }

private:
    static void Handle(QtMsgType, const QMessageLogContext &, const QString &message)
    {
        QMutexLocker lock(&s_lock);
        if (s_current)
            s_current->m_lines.append(message);
    }
    static QMutex s_lock;
    static LogCapture *s_current;
    QtMessageHandler m_previous = nullptr;
    QStringList m_lines;
};
QMutex LogCapture::s_lock;
LogCapture *LogCapture::s_current = nullptr;

FakeNetworkController::Device Switch(const QByteArray &systemName = "sw")
{
    FakeNetworkController::Device d;
    d.systemName = systemName;
    d.fanRpm = {{1, 3000}};
    return d;
}

StSearchReply Reply(const QByteArray &mac, const char *model, quint32 ports, qint32 stacked = 0,
                    QList<const char *> members = {})
{
    StSearchReply reply{};
    memcpy(reply.mac, mac.constData(), 6);
    qstrncpy(reply.modelName, model, sizeof reply.modelName);
    for (int i = 0; i < members.size() && i < 4; ++i)
        qstrncpy(reply.stackModelName[i], members.at(i), sizeof reply.stackModelName[i]);
    reply.stacked = stacked;
    reply.portCount = ports;
    return reply;
}

} // namespace

class TestRegistryLifecycle : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void endCheckReachesItsFullMask();
    void endCheckWaitsForABusyDetailThread();
    void selectionRequest();
    void nothingSelectedChangesNothing();
    void interfaceChangeKeepsRecordsAndRestartsThreads();
    void interfaceChangeWaitsForNoPoller_data();
    void interfaceChangeWaitsForNoPoller();
    void threadBeginsAgainAfterASlowRequest_data();
    void threadBeginsAgainAfterASlowRequest();
    void destructorStopsHeldThreads();
    void noLeakGuardAfterACompleteEnd();
    void idleHoldsEveryPollingThread();
    void heldPollersSleepUntilTheHoldEnds();
    void functionStatusOffSuppressesPolls();
    void forcedCommonPassTakesConnectedDevicesInMacOrder();
    void forcedCommonPassReadsTheTreeOnceAChange();
    void forceDuringAForcedPassGetsAPassOfItsOwn_data();
    void forceDuringAForcedPassGetsAPassOfItsOwn();
    void commonPollerSleepsWithNothingSelected_data();
    void commonPollerSleepsWithNothingSelected();
    void newSelectionCutsARunningFetchShort();
    void allUpdatePassRefreshesEachDeviceOnce();
    void stackedSwitchGetsPoeStartOnStackPorts();
    void locksNeverDeadlock();

private:
    std::unique_ptr<Fixture> m_f;
};

void TestRegistryLifecycle::initTestCase()
{
    QvzTiming::SetScalePercent(1);
    PrepareDataFolder();
}

void TestRegistryLifecycle::init()
{
    m_f.reset(new Fixture);
}

void TestRegistryLifecycle::cleanup()
{
    m_f.reset();
}

void TestRegistryLifecycle::endCheckReachesItsFullMask()
{
    CModelInfo &r = *m_f->registry;
    QCOMPARE(r.Start(), 0);
    QCOMPARE(EndAtProgramEnd(r), 0);
    QCOMPARE(EndAtProgramEnd(r), 0); // twice is harmless
    QTRY_VERIFY_WITH_TIMEOUT(r.IsEndComplete(), 5000);
    QVERIFY(r.IsEndComplete()); // and asking again stays true
    QCOMPARE(r.StartReqModelCmnUpdateThread(), -1);
    QCOMPARE(r.ForceExecModelCmnInfoUpdateThread(), -1);
    QCOMPARE(r.StopReqModelInfoAllUpdateThread(), -1);
    QVERIFY(r.IsFinishModelDetailUpdateThread());
}

void TestRegistryLifecycle::endCheckWaitsForABusyDetailThread()
{
    CModelInfo &r = *m_f->registry;
    const QByteArray mac = Mac(1);
    m_f->facade.SetDevice(mac, Switch());
    const StSearchReply reply = Reply(mac, "JXQ4700-8G", 8);
    r.SetModelDataInfoList(&reply);
    CallGate gate(m_f->facade, QStringLiteral("GetPortSpeed:1"));
    m_f->host.Select(mac);
    r.NotifyPortConnectUpdateRequest();
    QVERIFY(gate.WaitEntered()); // the detail thread is inside a request
    EndAtProgramEnd(r);
    QVERIFY(!r.IsEndComplete());
    QVERIFY(!r.IsEndComplete()); // the stop request is repeated, nothing blocks
    gate.Release();
    QTRY_VERIFY_WITH_TIMEOUT(r.IsEndComplete(), 5000);
    // The pass was cut short after the request: no later port was asked.
    QCOMPARE(m_f->facade.count(QStringLiteral("GetPortSpeed:2")), 0);
}

void TestRegistryLifecycle::selectionRequest()
{
    CModelInfo &r = *m_f->registry;
    const QByteArray mac = Mac(2);
    m_f->facade.SetDevice(mac, Switch());
    const StSearchReply reply = Reply(mac, "JXQ4700-8G", 8);
    r.SetModelDataInfoList(&reply);
    FakeRegistryNetwork &net = m_f->host.network;
    net.set([&] { net.terminals = {CTermConnectInfo(mac, 3, Mac(3), 1)}; });
    m_f->host.danteEnabled = true;
    FakeNetworkController::Device dante;
    dante.danteName = "Mic-1";
    m_f->facade.SetDevice(Mac(3), dante);

    m_f->host.Select(mac);
    r.NotifyPortConnectUpdateRequest();
    QCOMPARE(m_f->host.listUpdates.load(), 1);
    CModelDataInfo record;
    r.GetModelDataInfo(mac, record);
    QVERIFY(record.GetUpdateTime().isValid());
    QCOMPARE(net.read(net.vlanThreads).size(), 1);
    QCOMPARE(net.read(net.vlanThreads).at(0).second, 8u);
    QCOMPARE(net.read(net.ipThreads), QList<QByteArray>{mac});
    QCOMPARE(net.read(net.forcedTermUpdates).at(0).second, 0u);
    // The Dante terminal of the switch gets its name thread; the detail thread fetches the switch.
    QTRY_COMPARE_WITH_TIMEOUT(net.findDante.load(), true, 5000);
    QTRY_VERIFY_WITH_TIMEOUT(m_f->facade.count(QStringLiteral("GetPortSpeed:8")) == 1, 5000);

    QCOMPARE(r.UpdateRequestModelDetailInfo(), 0);
    QCOMPARE(net.read(net.ipThreads).size(), 2);
}

void TestRegistryLifecycle::nothingSelectedChangesNothing()
{
    CModelInfo &r = *m_f->registry;
    r.NotifyPortConnectUpdateRequest();
    FakeRegistryNetwork &net = m_f->host.network;
    QCOMPARE(m_f->host.listUpdates.load(), 0);
    QVERIFY(net.read(net.vlanThreads).isEmpty());
    QVERIFY(net.read(net.ipThreads).isEmpty());
    QVERIFY(net.read(net.forcedTermUpdates).isEmpty());
    QTest::qWait(20);
    QVERIFY(m_f->facade.calls().isEmpty());
}

void TestRegistryLifecycle::interfaceChangeKeepsRecordsAndRestartsThreads()
{
    CModelInfo &r = *m_f->registry;
    r.Start();
    r.SetModelDataModelName(Mac(4), QStringLiteral("JXQ4700-8G"));
    r.ChangeModelName(Mac(4), QStringLiteral("label model"));
    QCOMPARE(r.NotifyNetworkIFChange(), 0);
    CModelDataInfo record;
    r.GetModelDataInfo(Mac(4), record);
    QCOMPARE(record.GetModelName(), QStringLiteral("JXQ4700-8G"));
    QCOMPARE(r.GetModelLabelInfoList().size(), 1);
    // The common thread polls again once function-status monitoring is on.
    m_f->facade.SetDevice(Mac(4), Switch());
    m_f->host.funcStatusSeconds = 1;
    m_f->host.Select(Mac(4));
    QTRY_VERIFY_WITH_TIMEOUT(m_f->facade.count(QStringLiteral("GetSystemName")) >= 1, 5000);
    // And the all-update thread turns: its next pass takes the links.
    FakeRegistryNetwork &net = m_f->host.network;
    net.set([&] { net.links = {CConnectInfo(Mac(4), 1, Mac(5))}; });
    m_f->host.terminalInfoSeconds = 10;
    r.NotifyModelMonitoringIntervalTimeChange();
    QTRY_VERIFY_WITH_TIMEOUT(!net.read(net.macRefreshes).isEmpty(), 5000);
}

enum EPollerHold { InsideARequest, RunReturning };

void TestRegistryLifecycle::interfaceChangeWaitsForNoPoller_data()
{
    // The window's thread asks for the interface change while the common-information
    // poller is held: it returns at once, without a window-wait report, and the
    // poller polls again from a fresh start once it is let go, not lost and never
    // started twice.
    QTest::addColumn<int>("hold");
    QTest::addColumn<bool>("stopAfter"); // the poller is stopped again after the change
    QTest::addColumn<int>("newRuns");    // thread starts after the change
    QTest::newRow("poller inside a request: it ends the request and begins again in its run")
        << int(InsideARequest) << false << 0;
    QTest::newRow("poller stopped, its run returning: started once more after it has returned")
        << int(RunReturning) << false << 1;
    QTest::newRow("poller stopped, its run returning, stopped again: the start owed is cancelled")
        << int(RunReturning) << true << 0;
}

void TestRegistryLifecycle::interfaceChangeWaitsForNoPoller()
{
    QFETCH(int, hold);
    QFETCH(bool, stopAfter);
    QFETCH(int, newRuns);
    CModelInfo &r = *m_f->registry;
    const QByteArray mac = Mac(6);
    const QString poll = QStringLiteral("GetSystemName");
    m_f->facade.SetDevice(mac, Switch());
    r.SetModelDataModelName(mac, QStringLiteral("JXQ4700-8G"));

    // The poller's thread, met in its request; inside it while the gate is closed.
    struct StHeld {
        std::atomic<QThread *> thread{nullptr};
        std::atomic<bool> holdRequest{false};
        std::atomic<bool> holdEnd{false};
        std::atomic<int> starts{0};
        QSemaphore entered;
        QSemaphore open;
    };
    auto held = std::make_shared<StHeld>();
    held->holdRequest = hold == InsideARequest;
    m_f->facade.SetOnCall([held, poll](const QString &call) {
        if (call != poll)
            return;
        QThread *none = nullptr;
        held->thread.compare_exchange_strong(none, QThread::currentThread());
        if (held->holdRequest.exchange(false)) {
            held->entered.release();
            held->open.tryAcquire(1, 5000);
        }
    });
    m_f->host.funcStatusSeconds = 1; // before the selection wakes the poller
    m_f->host.Select(mac);
    QTRY_VERIFY_WITH_TIMEOUT(held->thread.load() != nullptr, 10000);
    QObject watch; // the connections below go with it
    connect(held->thread.load(), &QThread::started, &watch, [held]() { ++held->starts; }, Qt::DirectConnection);
    connect(held->thread.load(), &QThread::finished, &watch, [held]() {
        // Past run(), inside the thread's own end: the gate has decided it leaves.
        if (held->holdEnd.exchange(false)) {
            held->entered.release();
            held->open.tryAcquire(1, 5000);
        }
    }, Qt::DirectConnection);
    if (hold == RunReturning) {
        held->holdEnd = true;
        QCOMPARE(r.StopReqModelCmnUpdateThread(), 0);
    }
    QVERIFY(held->entered.tryAcquire(1, 10000));

    const int reports = QvzWindowWait::ReportCount();
    const int polls = m_f->facade.count(poll);
    QCOMPARE(r.NotifyNetworkIFChange(), 0);
    if (stopAfter)
        QCOMPARE(r.StopReqModelCmnUpdateThread(), 0);
    const int reported = QvzWindowWait::ReportCount() - reports;
    held->open.release();
    QCOMPARE(reported, 0);

    if (stopAfter) {
        QThread *thread = held->thread.load();
        QTRY_VERIFY_WITH_TIMEOUT(thread->isFinished(), 10000);
        // The run's end, queued to this thread: where a start still owed would be made.
        QCoreApplication::processEvents();
        QVERIFY2(!thread->isRunning(), "(the poller was started again after its stop)");
        QCOMPARE(m_f->facade.count(poll), polls);
    } else {
        QTRY_VERIFY_WITH_TIMEOUT(m_f->facade.count(poll) >= polls + 2, 30000);
    }
    QCOMPARE(held->starts.load(), newRuns);
    m_f->host.funcStatusSeconds = 0;
    m_f->facade.SetOnCall(nullptr);
}

void TestRegistryLifecycle::threadBeginsAgainAfterASlowRequest_data()
{
    // A start asked while the thread is still inside the request that its stop must
    // wait for: once that request ends, the thread runs again instead of leaving.
    QTest::addColumn<bool>("interfaceChange");
    QTest::addColumn<QString>("heldCall");
    QTest::addColumn<int>("callsAfter"); // at least, once the held call has ended
    QTest::newRow("common-information poller after an interface change: it polls again")
        << true << QStringLiteral("GetSystemName") << 2;
    QTest::newRow("detail thread after a deselection and a new selection: it fetches the new one")
        << false << QStringLiteral("GetPortSpeed:1") << 1;
}

void TestRegistryLifecycle::threadBeginsAgainAfterASlowRequest()
{
    QFETCH(bool, interfaceChange);
    QFETCH(QString, heldCall);
    QFETCH(int, callsAfter);
    CModelInfo &r = *m_f->registry;
    const QByteArray mac = Mac(11);
    m_f->facade.SetDevice(mac, Switch());
    const StSearchReply reply = Reply(mac, "JXQ4700-8G", 8);
    r.SetModelDataInfoList(&reply);
    CallGate gate(m_f->facade, heldCall);
    if (interfaceChange)
        m_f->host.funcStatusSeconds = 1; // before the selection wakes the poller
    m_f->host.Select(mac);
    if (!interfaceChange)
        r.NotifyPortConnectUpdateRequest();
    QVERIFY(gate.WaitEntered());
    if (interfaceChange) {
        QCOMPARE(r.NotifyNetworkIFChange(), 0); // waits for no held request
    } else {
        r.CancelModelDetailInfoUpdateRequest();
        r.NotifyPortConnectUpdateRequest();
    }
    const int before = m_f->facade.count(heldCall);
    gate.Release();
    QTRY_VERIFY_WITH_TIMEOUT(m_f->facade.count(heldCall) >= before + callsAfter, 10000);
    m_f->host.funcStatusSeconds = 0;
}

void TestRegistryLifecycle::destructorStopsHeldThreads()
{
    int guards = 0;
    {
        LogCapture log;
        {
        FakeRegistryHost host;
        FakeNetworkController facade;
        host.controller = &facade;
        std::unique_ptr<CModelInfo, CQvzDeleteAtProgramEnd> registry(new CModelInfo(&host, host.Collaborators()));
        registry->Start();
        registry->StartDanteDevNameUpdateThread(Mac(7));
        // Deleted without End, at the program's end: every held thread is stopped,
        // waited for and deleted.
        }
        guards = log.count(QStringLiteral("Destructor Memory leak Guard"));
    }
    QVERIFY(guards >= 5);
}

void TestRegistryLifecycle::noLeakGuardAfterACompleteEnd()
{
    FakeRegistryHost host;
    std::unique_ptr<CModelInfo, CQvzDeleteAtProgramEnd> registry(new CModelInfo(&host, host.Collaborators()));
    registry->Start();
    EndAtProgramEnd(*registry);
    QTRY_VERIFY_WITH_TIMEOUT(registry->IsEndComplete(), 5000);
    LogCapture log;
    registry.reset();
    QCOMPARE(log.count(QStringLiteral("Memory leak Guard")), 0);
}

void TestRegistryLifecycle::idleHoldsEveryPollingThread()
{
    CModelInfo &r = *m_f->registry;
    const QByteArray mac = Mac(8);
    m_f->facade.SetDevice(mac, Switch());
    m_f->host.SetIdle(true);
    // A PoE switch found while a batch operation runs: its supply start pass does nothing.
    const StSearchReply reply = Reply(mac, "JXQ4600-5PoE", 5);
    r.SetModelDataInfoList(&reply);
    r.Start();
    m_f->host.funcStatusSeconds = 1;
    m_f->host.terminalInfoSeconds = 10;
    m_f->host.network.set([&] { m_f->host.network.links = {CConnectInfo(mac, 1, Mac(9))}; });
    m_f->host.Select(mac);
    r.NotifyPortConnectUpdateRequest();
    r.ForceExecModelCmnInfoUpdateThread();
    QTest::qWait(300); // many intervals of every thread
    QCOMPARE(m_f->facade.calls(), QStringList());
    QVERIFY(m_f->host.network.read(m_f->host.network.macRefreshes).isEmpty());

    m_f->host.SetIdle(false); // the pending requests run now
    QTRY_VERIFY_WITH_TIMEOUT(m_f->facade.count(QStringLiteral("GetPortSpeed:1")) >= 1, 5000);
    QTRY_VERIFY_WITH_TIMEOUT(m_f->facade.count(QStringLiteral("GetSystemName")) >= 1, 5000);
    QCOMPARE(m_f->facade.count(QStringLiteral("SetPoeSupply:1")), 0);
}

// Held idle, every polling thread sleeps until the hold ends: each reads the hold
// once after it was woken and not again however long the hold lasts (a slow machine
// only reads less within the wait); one looking each tick reads it hundreds of
// times. Its end wakes each of them to the pass it was asked for; a stop while held
// ends them at once.
void TestRegistryLifecycle::heldPollersSleepUntilTheHoldEnds()
{
    CModelInfo &r = *m_f->registry;
    const QByteArray mac = Mac(13);
    m_f->facade.SetDevice(mac, Switch());
    const StSearchReply reply = Reply(mac, "JXQ4700-8G", 8);
    r.SetModelDataInfoList(&reply);
    m_f->host.funcStatusSeconds = 1;
    m_f->host.terminalInfoSeconds = 1;
    m_f->host.network.set([&] { m_f->host.network.links = {CConnectInfo(mac, 1, Mac(14))}; });
    m_f->host.SetIdle(true);
    r.Start();
    m_f->host.Select(mac);
    r.NotifyPortConnectUpdateRequest();
    r.ForceExecModelCmnInfoUpdateThread();
    QCOMPARE(r.StartReqConnectModelUpdateThread(mac), 0);
    const QList<const char *> pollers{"CModelInfoAllUpdateThread", "CModelCmnInfoUpdateThread",
                                      "CModelDetailInfoUpdateThread", "CModelConnectModelUpdateThread"};
    const auto reads = [&] {
        QList<int> counts;
        for (const char *poller : pollers)
            counts << m_f->host.reads.On(poller);
        return counts;
    };
    const auto allLooked = [&] { return !reads().contains(0); };
    QTRY_VERIFY_WITH_TIMEOUT(allLooked(), 30000);
    const int tick = QvzTiming::Ms(QvzTiming::WorkerTick);
    QTest::qWait(50 * tick); // a start under way settles
    const QList<int> asleep = reads();
    QTest::qWait(300);
    QCOMPARE(reads(), asleep);
    QCOMPARE(m_f->facade.calls(), QStringList());

    m_f->host.SetIdle(false);
    QTRY_VERIFY_WITH_TIMEOUT(m_f->host.network.connectListReads.On("CModelInfoAllUpdateThread") >= 1, 30000);
    QTRY_VERIFY_WITH_TIMEOUT(m_f->facade.count(QStringLiteral("GetSystemName")) >= 1, 30000);
    QTRY_VERIFY_WITH_TIMEOUT(m_f->facade.count(QStringLiteral("GetPortSpeed:1")) >= 1, 30000);

    // Held again, then ended: each thread leaves its sleep at once.
    m_f->host.SetIdle(true);
    QCOMPARE(EndAtProgramEnd(r), 0);
    QTRY_VERIFY_WITH_TIMEOUT(r.IsEndComplete(), 30000);
}

void TestRegistryLifecycle::functionStatusOffSuppressesPolls()
{
    CModelInfo &r = *m_f->registry;
    const QByteArray mac = Mac(10);
    FakeNetworkController::Device dante;
    dante.danteName = "Amp-1";
    m_f->facade.SetDevice(mac, dante);
    m_f->host.danteEnabled = true;
    r.SetDanteDeviceName(mac, QStringLiteral("Amp-1"));
    m_f->host.funcStatusSeconds = 0;
    m_f->host.Select(mac);
    r.NotifyPortConnectUpdateRequest(); // the full Dante fetch of a new selection
    QTRY_COMPARE_WITH_TIMEOUT(m_f->facade.count(QStringLiteral("GetDantePullUpDown")), 1, 5000);
    QCOMPARE(r.ForceUpdateModelDetailInfo(), 0);
    QTest::qWait(200);
    QCOMPARE(m_f->facade.count(QStringLiteral("GetDanteLatency")), 1); // no light fetch, no common poll
    QCOMPARE(m_f->host.detailUpdates.load(), 0);

    m_f->host.funcStatusSeconds = 1; // switched on, as the window does it: the forced request runs
    QCOMPARE(r.NotifyFuncStatusIntervalChange(), 0);
    QTRY_VERIFY_WITH_TIMEOUT(m_f->facade.count(QStringLiteral("GetDanteLatency")) >= 2, 5000);
}

void TestRegistryLifecycle::forcedCommonPassTakesConnectedDevicesInMacOrder()
{
    CModelInfo &r = *m_f->registry;
    const QByteArray nearest = Mac(0x30);  // the computer's switch, not in the tree
    const QByteArray lacking = Mac(0x20);  // only a lacking row, takes part in snapshots
    const QByteArray optOut = Mac(0x25);   // only a lacking row, does not take part
    const QByteArray present = Mac(0x10);
    for (const QByteArray &mac : {nearest, lacking, optOut, present}) {
        r.SetModelDataModelName(mac, QStringLiteral("JXQ4700-8G"));
        m_f->facade.SetDevice(mac, Switch(mac.toHex()));
    }
    r.ChangeModelSnaplShotEnable(optOut);
    m_f->host.nearest = nearest;
    m_f->host.network.set([&] {
        m_f->host.network.rows = {CCompareMatchInfo(nearest, 1, lacking, NETWORK_STATUS_LACK),
                                  CCompareMatchInfo(nearest, 2, optOut, NETWORK_STATUS_LACK),
                                  CCompareMatchInfo(nearest, 3, present, NETWORK_STATUS_UNKNOW)};
    });
    QCOMPARE(r.ForceExecModelCmnInfoUpdateThread(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(m_f->facade.count(QStringLiteral("GetLingAggregationType")), 3, 5000);
    // Polled: the connected devices, in ascending MAC order; not the lacking one.
    const QList<QByteArray> polled = m_f->facade.macsOf(QStringLiteral("GetSystemName"));
    QCOMPARE(polled, QList<QByteArray>({present, optOut, nearest}));
}

// A forced pass over many records reads the tree once, and again only when it changed:
// a device that joins the tree while the pass runs is still polled by it.
void TestRegistryLifecycle::forcedCommonPassReadsTheTreeOnceAChange()
{
    constexpr int kSwitches = 24;
    CModelInfo &r = *m_f->registry;
    const QByteArray late = Mac(0x7f); // joins the tree during the pass, polled last
    QList<CCompareMatchInfo> rows;
    for (int i = 0; i < kSwitches; ++i) {
        const QByteArray mac = Mac(0x40 + i);
        r.SetModelDataModelName(mac, QStringLiteral("JXQ4700-8G"));
        m_f->facade.SetDevice(mac, Switch(mac.toHex()));
        rows.append(CCompareMatchInfo(Mac(0x30), static_cast<quint32>(i + 1), mac, NETWORK_STATUS_OK));
    }
    r.SetModelDataModelName(late, QStringLiteral("JXQ4700-8G"));
    m_f->facade.SetDevice(late, Switch(late.toHex()));
    m_f->host.nearest = Mac(0x30);
    m_f->host.network.set([&] { m_f->host.network.rows = rows; });
    std::atomic<bool> joined{false};
    m_f->facade.SetOnCall([&](const QString &call) {
        if (call == QLatin1String("GetSystemName") && !joined.exchange(true)) {
            m_f->host.network.set([&] {
                m_f->host.network.rows.append(CCompareMatchInfo(Mac(0x30), 99, late, NETWORK_STATUS_OK));
            });
        }
    });
    const int before = m_f->host.nearestReads.load();
    QCOMPARE(r.ForceExecModelCmnInfoUpdateThread(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(m_f->facade.count(QStringLiteral("GetSystemName")), kSwitches + 1, 10000);
    m_f->facade.SetOnCall(nullptr);
    QCOMPARE(m_f->facade.macsOf(QStringLiteral("GetSystemName")).last(), late);
    // Once for the tree the pass began with, once for the tree with the late device.
    QCOMPARE(m_f->host.nearestReads.load() - before, 2);
}

// A force asked while a forced pass runs is served by a pass of its own after it: the
// pass may already have gone past what the second force is about. Each row forces
// again from inside the forced pass's first request.
void TestRegistryLifecycle::forceDuringAForcedPassGetsAPassOfItsOwn_data()
{
    QTest::addColumn<bool>("detail");
    QTest::addColumn<QString>("request");
    QTest::newRow("common-information pass") << false << QStringLiteral("GetSystemName");
    QTest::newRow("detail pass of a Dante device") << true << QStringLiteral("GetDanteLatency");
}

void TestRegistryLifecycle::forceDuringAForcedPassGetsAPassOfItsOwn()
{
    QFETCH(bool, detail);
    QFETCH(QString, request);
    CModelInfo &r = *m_f->registry;
    const QByteArray mac = Mac(0x10);
    // An interval far longer than the test: only forced passes poll.
    m_f->host.funcStatusSeconds = 3600;
    int before = 0;
    if (detail) {
        FakeNetworkController::Device dante;
        dante.danteName = "Amp-1";
        m_f->facade.SetDevice(mac, dante);
        m_f->host.danteEnabled = true;
        r.SetDanteDeviceName(mac, QStringLiteral("Amp-1"));
        m_f->host.Select(mac);
        r.NotifyPortConnectUpdateRequest(); // the full fetch of a new selection
        QTRY_COMPARE_WITH_TIMEOUT(m_f->facade.count(QStringLiteral("GetDantePullUpDown")), 1, 5000);
        before = m_f->facade.count(request);
    } else {
        r.SetModelDataModelName(mac, QStringLiteral("JXQ4700-8G"));
        m_f->facade.SetDevice(mac, Switch(mac.toHex()));
        m_f->host.network.set([&] {
            m_f->host.network.rows = {CCompareMatchInfo(Mac(0x30), 1, mac, NETWORK_STATUS_OK)};
        });
    }
    auto force = [&r, detail] { return detail ? r.ForceUpdateModelDetailInfo() : r.ForceExecModelCmnInfoUpdateThread(); };
    std::atomic<bool> forcedAgain{false};
    m_f->facade.SetOnCall([&](const QString &call) {
        if (call == request && !forcedAgain.exchange(true))
            force();
    });
    QCOMPARE(force(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(m_f->facade.count(request), before + 2, 5000);
    m_f->facade.SetOnCall(nullptr);
    QVERIFY(forcedAgain.load());
}

// With no switch selected the common-information poller sleeps: over many passes
// of the all-update thread (the clock here) it reads nothing of the host, not even
// its interval. A selection notice wakes it and the switch is then polled at the
// interval, again and again (an interval of 0, polling off: it sleeps again, polls
// nothing, and polls once a new interval is announced); a forced pass wakes it too, and it sleeps again after it. A
// switch deselected puts it to sleep again; one still selected when it is started
// again (an interface change) is polled on without a notice.
namespace {
enum EAfterPolls { KeepSelected, Deselect, StartAgain };
}
Q_DECLARE_METATYPE(EAfterPolls)

void TestRegistryLifecycle::commonPollerSleepsWithNothingSelected_data()
{
    QTest::addColumn<int>("seconds");
    QTest::addColumn<bool>("select");
    QTest::addColumn<EAfterPolls>("afterPolls");
    QTest::newRow("selected, polled each interval") << 1 << true << KeepSelected;
    QTest::newRow("selected, polling off") << 0 << true << KeepSelected;
    QTest::newRow("forced, nothing selected") << 1 << false << KeepSelected;
    QTest::newRow("deselected after its polls: asleep again") << 1 << true << Deselect;
    QTest::newRow("started again with the switch selected: polled on") << 1 << true << StartAgain;
}

void TestRegistryLifecycle::commonPollerSleepsWithNothingSelected()
{
    QFETCH(int, seconds);
    QFETCH(bool, select);
    QFETCH(EAfterPolls, afterPolls);
    CModelInfo &r = *m_f->registry;
    const QByteArray mac = Mac(0x40);
    r.SetModelDataModelName(mac, QStringLiteral("JXQ4700-8G"));
    m_f->facade.SetDevice(mac, Switch());
    m_f->host.funcStatusSeconds = seconds;
    m_f->host.terminalInfoSeconds = 1;
    r.Start();
    const auto reads = [this] { return m_f->host.reads.On("CModelCmnInfoUpdateThread"); };
    const auto polls = [this] { return m_f->facade.count(QStringLiteral("GetSystemName")); };
    const auto waitPasses = [this](int n) {
        FakeRegistryNetwork &net = m_f->host.network;
        const int until = net.connectListReads.On("CModelInfoAllUpdateThread") + n;
        QTRY_VERIFY_WITH_TIMEOUT(net.connectListReads.On("CModelInfoAllUpdateThread") >= until, 30000);
    };
    // A poll under way when a notice came ends first: asleep once five passes go by
    // without a look at the host.
    const auto settledReads = [&] {
        int settled = reads();
        for (int tries = 0;; ++tries) {
            if (tries >= 100)
                return -1; // it goes on looking
            waitPasses(5);
            if (reads() == settled)
                return settled;
            settled = reads();
        }
    };
    // Once its start has looked at the selection, it reads nothing more.
    QTRY_VERIFY_WITH_TIMEOUT(reads() >= 1, 30000);
    waitPasses(5);
    const int asleep = reads();
    waitPasses(20);
    QCOMPARE(reads(), asleep);
    QCOMPARE(polls(), 0);

    if (select) {
        m_f->host.Select(mac);
        QCOMPARE(r.NotifySelectionChange(), 0);
        if (seconds > 0) {
            QTRY_VERIFY_WITH_TIMEOUT(polls() >= 2, 30000);
        } else {
            // Polling off: it sleeps, looking at nothing, until a new interval is set.
            QTRY_VERIFY_WITH_TIMEOUT(reads() > asleep, 30000);
            const int off = settledReads();
            QVERIFY2(off >= 0, "the poller goes on looking with polling off");
            waitPasses(20);
            QCOMPARE(reads(), off);
            QCOMPARE(polls(), 0);
            m_f->host.funcStatusSeconds = 1;
            QCOMPARE(r.NotifyFuncStatusIntervalChange(), 0);
            QTRY_VERIFY_WITH_TIMEOUT(polls() >= 2, 30000);
        }
        if (afterPolls == Deselect) {
            m_f->host.Select(QByteArray());
            // Asleep once a poll under way has ended, and it stays so.
            const int settled = settledReads();
            QVERIFY2(settled >= 0, "the poller goes on looking with nothing selected");
            const int polled = polls();
            waitPasses(20);
            QCOMPARE(reads(), settled);
            QCOMPARE(polls(), polled);
        } else if (afterPolls == StartAgain) {
            QCOMPARE(r.NotifyNetworkIFChange(), 0);
            const int looked = reads();
            const int polled = polls();
            QTRY_VERIFY_WITH_TIMEOUT(reads() >= looked + 10 && polls() >= polled + 2, 30000);
        }
        return;
    }
    m_f->host.nearest = mac;
    QCOMPARE(r.ForceExecModelCmnInfoUpdateThread(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(polls(), 1, 30000);
    waitPasses(5);
    const int after = reads();
    waitPasses(20);
    QCOMPARE(reads(), after);
    QCOMPARE(polls(), 1);
}

void TestRegistryLifecycle::newSelectionCutsARunningFetchShort()
{
    CModelInfo &r = *m_f->registry;
    const QByteArray first = Mac(11);
    const QByteArray second = Mac(12);
    FakeNetworkController::Device linked = Switch();
    for (int p = 1; p <= 24; ++p)
        linked.portSpeed.insert(p, 6);
    for (const QByteArray &mac : {first, second}) {
        m_f->facade.SetDevice(mac, linked);
        const StSearchReply reply = Reply(mac, "JXQ4700-24G", 24);
        r.SetModelDataInfoList(&reply);
    }
    CallGate gate(m_f->facade, QStringLiteral("GetPortSpeed:3"));
    m_f->host.Select(first);
    r.NotifyPortConnectUpdateRequest();
    QVERIFY(gate.WaitEntered());
    m_f->host.Select(second);
    r.NotifyPortConnectUpdateRequest();
    m_f->facade.clearCalls();
    gate.Release();
    // The first switch's fetch stopped at port 3; the second switch is fetched whole.
    QTRY_COMPARE_WITH_TIMEOUT(m_f->facade.count(QStringLiteral("GetPortSpeed:24")), 1, 5000);
    QCOMPARE(m_f->facade.count(QStringLiteral("GetPortSpeed:4")), 1);
    QList<CModelPortInfo> ports;
    r.GetModelPortInfo(first, ports);
    QCOMPARE(ports.size(), 2); // the answer of port 3 came after the new selection: not stored
    r.GetModelPortInfo(second, ports);
    QTRY_COMPARE_WITH_TIMEOUT((r.GetModelPortInfo(second, ports), ports.size()), 24, 5000);
}

void TestRegistryLifecycle::allUpdatePassRefreshesEachDeviceOnce()
{
    CModelInfo &r = *m_f->registry;
    FakeRegistryNetwork &net = m_f->host.network;
    const QByteArray parent = Mac(13);
    r.SetModelDetailInfo(parent, CModelDetailInfo());
    net.set([&] {
        net.links = {CConnectInfo(parent, 1, Mac(14)), CConnectInfo(parent, 2, Mac(15)),
                     CConnectInfo(Mac(16), 3, Mac(14))};
    });
    m_f->host.terminalInfoSeconds = 10;
    r.Start();
    QTRY_VERIFY_WITH_TIMEOUT(net.read(net.macRefreshes).size() >= 2, 5000);
    EndAtProgramEnd(r);
    QTRY_VERIFY_WITH_TIMEOUT(r.IsEndComplete(), 5000);
    const QList<QByteArray> refreshed = net.read(net.macRefreshes);
    QCOMPARE(refreshed.mid(0, 2), QList<QByteArray>({Mac(14), Mac(15)}));
    QVERIFY(refreshed.count(Mac(14)) - refreshed.count(Mac(15)) <= 1); // once per pass
    CModelDataInfo record;
    r.GetModelDataInfo(parent, record);
    QVERIFY(record.GetUpdateTime().isValid());
}

void TestRegistryLifecycle::stackedSwitchGetsPoeStartOnStackPorts()
{
    CModelInfo &r = *m_f->registry;
    const QByteArray mac = Mac(17);
    m_f->facade.SetDevice(mac, Switch());
    // Two JXQ4810P-28GT units: 26 user ports each, 25 to 28 of a unit without PoE pause.
    const StSearchReply reply = Reply(mac, "JXQ4810P-28GT", 52, 1, {"JXQ4810P-28GT", "JXQ4810P-28GT", "None", "None"});
    r.SetModelDataInfoList(&reply);
    QTRY_COMPARE_WITH_TIMEOUT(m_f->facade.count(QStringLiteral("SetPoeSupply:224")), 1, 5000);
    QTest::qWait(20);
    QStringList asked;
    for (const QString &call : m_f->facade.calls()) {
        if (call.startsWith(QLatin1String("SetPoeSupply:")))
            asked.append(call.mid(13));
    }
    QStringList expected;
    for (int p = 1; p <= 24; ++p)
        expected.append(QString::number(p));
    for (int p = 201; p <= 224; ++p)
        expected.append(QString::number(p));
    QCOMPARE(asked, expected);
}

void TestRegistryLifecycle::locksNeverDeadlock()
{
    CModelInfo &r = *m_f->registry;
    std::atomic<bool> stop{false};
    QList<QThread *> workers;
    auto spawn = [&](std::function<void(int)> work) {
        workers.append(QThread::create([&stop, work]() {
            for (int i = 0; !stop; ++i)
                work(i);
        }));
        workers.last()->start();
    };
    const QList<CCompareMatchInfo> rows = {CCompareMatchInfo(Mac(20), 1, Mac(21), NETWORK_STATUS_OK),
                                           CCompareMatchInfo(Mac(20), 2, Mac(22, true), NETWORK_STATUS_OK)};
    spawn([&](int) { r.UpdateModelLabelInfoList(rows); });
    spawn([&](int) { r.InitLabelSettingData(); });
    spawn([&](int i) {
        r.SetModelDataSwDetailInfo(Mac(22, true), QStringLiteral("sw"), QStringLiteral("10.0.0.%1").arg(i % 200),
                                   QStringLiteral("S2B%1").arg(i), QStringLiteral("Rev"), 0, {}, 0);
    });
    spawn([&](int i) { r.ChangeModelLabel(Mac(21), QString::number(i)); });
    spawn([&](int) {
        r.GetModelDataInfoPortCnt(Mac(20));
        r.GetTreeLabel(Mac(21));
        r.IsWirelessConnectTerm(Mac(21));
    });
    spawn([&](int i) {
        const StSearchReply reply = Reply(Mac(20), i % 2 ? "JXQ4700-8G" : "JXQ4700-24G", 8);
        r.SetModelDataInfoList(&reply);
    });
    r.Start(); // the controller reaps the supply start threads of the changing switch
    QTest::qWait(400);
    stop = true;
    for (QThread *worker : workers) {
        QVERIFY2(worker->wait(10000), "a worker is stuck: two locks were taken in opposite orders");
        delete worker;
    }
}

QTEST_GUILESS_MAIN(TestRegistryLifecycle)
#include "tst_registry_lifecycle.moc"
