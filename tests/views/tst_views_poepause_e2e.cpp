// End to end: a keep-alive ping (scripted runner) declares a terminal down, the armed
// PoE pause asks the real facade, over the real libpcap capture on one end of a veth
// pair, to stop and start the supply of the terminal's port on a simulated switch
// (vrmp_sim_switch) in a private network namespace. The tree is the network model's,
// built from the switch's own search reply. Needs root; elsewhere it skips.

#include "PoePauseHost.h"

#include "common/QvzResult.h"
#include "facade/CNetworkController.h"
#include "protocol/codec/StSearchReply.h"
#include "protocol/netns/VrmpTestNetwork.h"
#include "support/FakeHost.h"
#include "support/FakeModelRegistry.h"
#include "support/OwnTestHome.h"
#include "support/ProgramEnd.h"
#include "support/RootTests.h"

#include <QElapsedTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>
#include <QJsonArray>
#include <QJsonDocument>

using namespace NetworkTest;

namespace {

constexpr int kStopPoeSupply = 0x0907;
constexpr int kStartPoeSupply = 0x0908;
constexpr unsigned kTerminalPort = 3;

class CKeepAliveHost : public FakeHost, public IQvzKeepAliveHost
{
public:
    int GetMonitoringTimeIntervalExecution() override { return 1; }
    int GetMonitoringTimeWaitResponce() override { return 1; }
    int GetMonitoringNumDownDetect() override { return 2; }
    CModelInfo *GetCModelInfo() override { return keepAliveRegistry; }
    CModelInfo *keepAliveRegistry = nullptr;
};

// A reply, then failures; after its script every ping waits for the stop flag.
class CFailingRunner : public IQvzPingRunner
{
public:
    EPingOutcome Ping(const QByteArray &, int, const std::atomic<bool> &stop) override
    {
        static const char kScript[] = "rff";
        if (m_next < 3)
            return kScript[m_next++] == 'r' ? EPingOutcome::Reply : EPingOutcome::NoReply;
        while (!stop.load())
            QThread::msleep(1);
        return EPingOutcome::Stopped;
    }

private:
    int m_next = 0;
};

QString Json(const QJsonObject &o)
{
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

} // namespace

class TestViewsPoePauseE2e : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void terminalDownMakesOneCycleOnItsPort();
    void refusedRestartIsAskedAgain();
    void windowAnswersWhileTheSwitchIsSilent();

private:
    // The segment, the facade and one simulated PoE switch with the terminal on its
    // port 3, its search reply taken into the registry and the tree; null after a skip.
    SimSwitchProcess *Bring(Fixture &f, const QJsonArray &rules);
    // One keep-alive ping of the terminal, armed for the pause, until the pause ended.
    void DeclareDownAndPause(Fixture &f);
    QList<QJsonObject> Requests(SimSwitchProcess *peer, int functionId);

    QByteArray m_switch;
    QByteArray m_terminal;
    std::unique_ptr<VrmpTestNetwork> m_net;
    CSelectedNetworkIF m_selected;
    FakeNetworkManager m_networkManager;
    std::unique_ptr<CNetworkController> m_facade;
    CKeepAliveHost m_host;
};

void TestViewsPoePauseE2e::initTestCase()
{
    OwnTestHome::Enter();
    // A request attempt of 600 ms, a pause of 200 ms, a restart retry 600 ms later.
    QvzTiming::SetScalePercent(20);
    m_switch = VrmpTestNetwork::UniqueMac(0x5b, 1);
    m_terminal = VrmpTestNetwork::UniqueMac(0x5b, 2);
}

void TestViewsPoePauseE2e::cleanup()
{
    // Taking the facade down stands for the program's end, which joins its threads.
    const CQvzProgramEnd end;
    if (m_facade) {
        m_facade->End();
        QTRY_VERIFY_WITH_TIMEOUT(m_facade->IsEndComplete(), 5000);
    }
    m_facade.reset();
    m_net.reset();
    m_selected.Clear();
    m_host.keepAliveRegistry = nullptr;
}

SimSwitchProcess *TestViewsPoePauseE2e::Bring(Fixture &f, const QJsonArray &rules)
{
    m_net = std::make_unique<VrmpTestNetwork>();
    QString whyNot;
    if (!m_net->SetUp(&whyNot)) {
        m_net.reset();
        RootTests::SkipOrFail(whyNot, __FILE__, __LINE__);
        return nullptr;
    }
    StNetworkControllerSeams seams;
    seams.selectedInterface = &m_selected;
    seams.networkManager = &m_networkManager;
    seams.requestPolicy = f.registry.get();
    seams.modelRegistry = f.registry.get();
    seams.addressSource = [] { return QStringList(); };
    m_facade = std::make_unique<CNetworkController>(seams);
    m_selected.Set(m_net->NearInterface(), m_net->NearMac());
    m_facade->Initialize();
    m_facade->Start();
    if (m_facade->NotifyNetworkIFChange() != 0) {
        QTest::qFail("the capture could not be opened", __FILE__, __LINE__);
        return nullptr;
    }

    const QJsonObject sw{{"mac", VrmpTestNetwork::MacText(m_switch)},
                         {"model", "JXQ4600-5PoE"},
                         {"systemName", "floor-p"},
                         {"ports", 5},
                         {"portMacs", QJsonObject{{QString::number(kTerminalPort), VrmpTestNetwork::MacText(m_terminal)}}},
                         {"rules", rules}};
    QString error;
    SimSwitchProcess *peer = m_net->StartPeer({QStringLiteral("--switch"), Json(sw)}, 0, &error);
    if (!peer) {
        QTest::qFail(qPrintable(error), __FILE__, __LINE__);
        return nullptr;
    }
    // The network model builds its tree from the switch's own reply: the terminal on port 3.
    f.facade.SetDevice(m_switch, FakeNetworkController::Device());
    QElapsedTimer clock;
    clock.start();
    bool taken = false;
    while (!taken && clock.elapsed() < 15000) {
        m_facade->SendSearchRequest();
        QElapsedTimer round;
        round.start();
        while (!taken && round.elapsed() < 300) {
            StSearchReply reply;
            memset(&reply, 0, sizeof reply);
            if (m_facade->GetSearchReply(&reply) == QVZ_NTWK_SEARCHREP_EXIST) {
                f.registry->SetModelDataInfoList(&reply);
                f.network->UpdateNetworkInfo(&reply);
                taken = QByteArray(reinterpret_cast<const char *>(reply.mac), 6) == m_switch;
            } else {
                QTest::qWait(10);
            }
        }
    }
    if (!taken) {
        QTest::qFail("the simulated switch never answered the search", __FILE__, __LINE__);
        return nullptr;
    }
    return peer;
}

void TestViewsPoePauseE2e::DeclareDownAndPause(Fixture &f)
{
    m_host.keepAliveRegistry = f.registry.get();
    CPauseHost pauseHost(f, m_facade.get());
    std::unique_ptr<CPingExecuteThread> thread(
        new CPingExecuteThread(nullptr, &m_host, m_switch, m_terminal, kTerminalPort, "192.0.2.9", 1));
    thread->SetPingRunner(std::unique_ptr<IQvzPingRunner>(new CFailingRunner));
    // As the window wires it: the reports through the network model's intake on the
    // ping thread, and the arming, which brings a down report to the pause on this one.
    CNetworkManager *network = f.network.get();
    connect(thread.get(), &CPingExecuteThread::PingStateChanged, thread.get(),
            [network](QByteArray switchMac, uint port, EPingResultState state, QByteArray terminalMac) {
                QvzReportPingState(network, switchMac, port, state, terminalMac);
            },
            Qt::DirectConnection);
    connect(thread.get(), &CPingExecuteThread::PingDownStateUpdate, &pauseHost,
            [&pauseHost](QByteArray switchMac, uint port, QByteArray terminalMac) {
                pauseHost.pause.poeTemporaryPause(switchMac, port, terminalMac);
            });
    thread->StartRequest();
    QTRY_COMPARE_WITH_TIMEOUT(pauseHost.pause.PoePauseInfoList().size(), 1, 15000);
    QTRY_VERIFY_WITH_TIMEOUT(pauseHost.pause.PoePauseInfoList().isEmpty(), 15000);
    thread->StopRequest();
    QVERIFY(thread->wait(5000));
    QCoreApplication::sendPostedEvents();
}

QList<QJsonObject> TestViewsPoePauseE2e::Requests(SimSwitchProcess *peer, int functionId)
{
    peer->Sync();
    const QString target = VrmpTestNetwork::MacText(m_switch);
    QList<QJsonObject> seen;
    for (const QJsonObject &e : peer->Events()) {
        if (SimSwitchProcess::Request(8)(e) && e.value("function").toInt() == functionId
            && e.value("target").toString().compare(target, Qt::CaseInsensitive) == 0)
            seen.append(e);
    }
    return seen;
}

void TestViewsPoePauseE2e::terminalDownMakesOneCycleOnItsPort()
{
    Fixture f;
    SimSwitchProcess *peer = Bring(f, QJsonArray());
    if (!peer)
        return;
    DeclareDownAndPause(f);

    const QList<QJsonObject> stops = Requests(peer, kStopPoeSupply);
    const QList<QJsonObject> starts = Requests(peer, kStartPoeSupply);
    QCOMPARE(stops.size(), 1);
    QCOMPARE(starts.size(), 1);
    QCOMPARE(stops.first().value("index").toArray(), QJsonArray{int(kTerminalPort)});
    QCOMPARE(starts.first().value("index").toArray(), QJsonArray{int(kTerminalPort)});
    QCOMPARE(QvzLastPoeRecord(f.registry.get(), m_terminal, kTerminalPort).GetAutoPausePoeState(),
             PAUSE_POE_SUPPLIED);
    QList<unsigned> events;
    for (const CNetworkEventInfo &event : f.Events()) {
        if (event.GetEventNum() >= ENetworkEventNum::PingDetectedDown
            && event.GetEventNum() <= ENetworkEventNum::PoeSupplyStarted)
            events.append(event.GetEventNum());
    }
    QCOMPARE(events, (QList<unsigned>{57, 56, 58, 59}));
}

void TestViewsPoePauseE2e::refusedRestartIsAskedAgain()
{
    Fixture f;
    // The switch refuses the first restart ("not offered").
    const QJsonArray rules{QJsonObject{{"function", "start-poe-supply"}, {"access", "exec"}, {"replyType", 6},
                                       {"times", 1}}};
    SimSwitchProcess *peer = Bring(f, rules);
    if (!peer)
        return;
    DeclareDownAndPause(f);

    QCOMPARE(Requests(peer, kStopPoeSupply).size(), 1);
    const QList<QJsonObject> starts = Requests(peer, kStartPoeSupply);
    QCOMPARE(starts.size(), 2);
    for (const QJsonObject &start : starts)
        QCOMPARE(start.value("index").toArray(), QJsonArray{int(kTerminalPort)});
    QCOMPARE(QvzLastPoeRecord(f.registry.get(), m_terminal, kTerminalPort).GetAutoPausePoeState(),
             PAUSE_POE_SUPPLIED);
}

// The switch does not answer the stop: the request waits out every attempt. Events
// posted to the window's thread meanwhile are answered while it waits, and their answer
// times (p99, max) are printed.
void TestViewsPoePauseE2e::windowAnswersWhileTheSwitchIsSilent()
{
    Fixture f;
    const QJsonArray rules{QJsonObject{{"function", "stop-poe-supply"}, {"access", "exec"}, {"silent", true}}};
    SimSwitchProcess *peer = Bring(f, rules);
    if (!peer)
        return;
    CPauseHost pauseHost(f, m_facade.get());

    QObject window;
    std::atomic<bool> asking{true};
    std::atomic<bool> probing{true};
    int answeredWhileAsking = 0; // on the window's thread
    std::mutex latencyLock;
    std::vector<qint64> latencies; // microseconds, of the events posted while the stop was out
    QElapsedTimer clock;
    clock.start();
    std::thread prober([&] {
        while (probing.load()) {
            const qint64 posted = clock.nsecsElapsed();
            const bool during = asking.load();
            QMetaObject::invokeMethod(&window, [&, posted, during] {
                const qint64 waited = (clock.nsecsElapsed() - posted) / 1000;
                if (during) {
                    std::lock_guard<std::mutex> lock(latencyLock);
                    latencies.push_back(waited);
                }
                if (pauseHost.steps.isEmpty())
                    ++answeredWhileAsking;
            }, Qt::QueuedConnection);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
    QElapsedTimer asked;
    asked.start();
    pauseHost.pause.poeTemporaryPause(m_switch, kTerminalPort, m_terminal);
    QTRY_VERIFY_WITH_TIMEOUT(!pauseHost.steps.isEmpty(), 60000);
    const qint64 askedMs = asked.elapsed();
    asking = false;
    probing = false;
    prober.join();
    QCoreApplication::sendPostedEvents();

    std::vector<qint64> sorted;
    {
        std::lock_guard<std::mutex> lock(latencyLock);
        sorted = latencies;
    }
    std::sort(sorted.begin(), sorted.end());
    QVERIFY(!sorted.empty());
    const size_t p99 = std::min(sorted.size() - 1, sorted.size() * 99 / 100);
    qInfo("stop to a silent switch for %lld ms; window answer: %d events, p99 %.1f ms, max %.1f ms",
          static_cast<long long>(askedMs), int(sorted.size()), sorted[p99] / 1000.0, sorted.back() / 1000.0);
    // Refused by its time-out: no pause, nothing asked of the switch but the stop.
    QVERIFY(pauseHost.pause.PoePauseInfoList().isEmpty());
    QCOMPARE(pauseHost.pause.RequestsOut(), 0);
    QVERIFY(!Requests(peer, kStopPoeSupply).isEmpty());
    QVERIFY(Requests(peer, kStartPoeSupply).isEmpty());
    QVERIFY2(answeredWhileAsking > 0, "the window answered nothing while the stop was out");
}

QTEST_MAIN(TestViewsPoePauseE2e)
#include "tst_views_poepause_e2e.moc"
