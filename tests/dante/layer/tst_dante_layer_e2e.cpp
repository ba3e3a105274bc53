// The whole Dante layer end to end, each part its own (no stand-in for the browser's
// device list or the routing reader's queue), inside a network namespace of its own:
// the scripted DNS-SD daemon advertises a redundant device, our ConMon server on
// 127.0.0.1:8900 speaks for it and our fake ARCP device answers its routing control.
// The device is found, named and read; its unsolicited status becomes one event per
// interface; a receive-flow change is read after the report delay; it keeps one entry
// per address after a change; Reset, SetUseIfIndexNum and Start bring the four threads
// back, also when one of them is still ending at Reset's bound; Terminate ends them;
// with Dante off nothing runs and nothing is sent.

// Before any Qt header: the fake device's records have fields that Qt's keywords would take.
#include "ArcpDeviceThread.h"

#include "DanteLayerTestSupport.h"

#include "common/QvzTiming.h"
#include "dante/layer/CDanteController.h"
#include "dante/layer/DanteLayerTypes.h"
#include "dante/peers/ConmonTestServer.h"
#include "dante/peers/NetnsLoopback.h"
#include "dante/platform_shared/aud_interface.h"
#include "dante/src/discovery/dnssd/dnssd_scripted.h"
#include "dante/src/routing/arcp.h"
#include "support/RootTests.h"
#include "support/WorkerMain.h"

#include <QElapsedTimer>
#include <QtTest>

#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>

using dnssd::ScriptedDaemon;

namespace {

std::string g_skipReason;

const char kArc[] = "_netaudio-arc._udp.";
const char kCmc[] = "_netaudio-cmc._udp.";
const char kName[] = "Stage-1";
const quint8 kDeviceId[8] = {0x00, 0x1d, 0xc1, 0xff, 0xfe, 0x00, 0x00, 0x01};
const QByteArray kPrimary = QByteArray::fromHex("001dc1000001");
const QByteArray kSecondary = QByteArray::fromHex("001dc1000002");
// Long enough for a loaded machine; only a hang runs it out.
const int kWait = 20000;

QByteArray MacOf(const StEventData &event)
{
    return QByteArray(reinterpret_cast<const char *>(event.mac), 6);
}

quint32 Word(const StEventData &event, int index)
{
    quint32 word = 0;
    memcpy(&word, event.eventData + index * 4, sizeof word);
    return word;
}

QList<StEventData> EventsNumbered(const FakeDanteSink &sink, quint32 number)
{
    QList<StEventData> found;
    for (const StEventData &event : sink.events()) {
        if (event.eventNum == number)
            found.append(event);
    }
    return found;
}

// The network manager as the browser sees it: counts the clock polls asked for, and
// can hold the asking thread, as a network manager busy elsewhere would.
class FakeNetworkManager : public IQvzNetworkManager
{
public:
    int GetNetworkSearchSwitchInfo(quint8 (*)[6], int &count) override
    {
        count = 1;
        return 0;
    }
    int GetDanteClockStatusRequest() override
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        ++m_polls;
        ++m_held;
        m_changed.notify_all();
        m_changed.wait(lock, [this] { return !m_hold; });
        --m_held;
        return 0;
    }
    int Polls()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_polls;
    }
    int Held()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_held;
    }
    void Hold(bool hold)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_hold = hold;
        m_changed.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_polls = 0;
    int m_held = 0;
    bool m_hold = false;
};

// The four threads of the layer, by name, as they run.
QStringList Running(CDanteController &dante)
{
    QStringList running;
    if (CDanteAudinateListener *listener = dante.GetAudinateDanteListener(); listener && listener->IsActive())
        running << QStringLiteral("listener");
    if (CDanteBrowse *browse = dante.GetDanteBrowse(); browse && browse->IsActive())
        running << QStringLiteral("browse");
    if (CDanteRouting *routing = dante.GetDanteRouting(); routing && routing->IsActive())
        running << QStringLiteral("routing");
    if (CDanteClient *client = dante.GetDanteClient(); client && client->IsActive())
        running << QStringLiteral("client");
    return running;
}

const QStringList kAllFour = {QStringLiteral("listener"), QStringLiteral("browse"), QStringLiteral("routing"),
                              QStringLiteral("client")};

} // namespace

class TestDanteLayerE2e : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void advertisedDeviceIsFoundNamedAndRead();
    void unsolicitedStatusGivesOneEventPerInterface();
    void receiveFlowChangeIsReadAfterTheReportDelay();
    void redundantDeviceKeepsTwoEntriesAfterAChange();
    void resetAndStartBringTheFourThreadsBack();
    void partStillEndingAtTheResetBoundComesBack();
    void resetIsBoundedWhilePeersAreSilent();
    void terminateEndsTheFourThreads();
    void danteOffDoesNothing();

private:
    void Advertise();
    // Starts the layer and waits until the device is known by both its addresses.
    void StartAndFind();
    std::string NameOf(const QByteArray &mac);

    std::unique_ptr<ConmonTestServer> m_server;
    std::unique_ptr<ScriptedDaemon> m_daemon;
    std::unique_ptr<ArcpDeviceThread> m_device;
    FakeDanteSettings m_settings;
    FakeDanteSink m_sink;
    std::unique_ptr<FakeNetworkManager> m_manager;
    std::unique_ptr<CDanteController> m_dante;
    uint32_t m_loopback = 0;
};

void TestDanteLayerE2e::initTestCase()
{
    if (!g_skipReason.empty())
        MESHLOOK_SKIP_NEEDS_ROOT(g_skipReason.c_str());
    aud_interface_t lo;
    QCOMPARE(aud_interface_get_loopback(&lo), AUD_SUCCESS);
    m_loopback = lo.index;
}

void TestDanteLayerE2e::init()
{
    QvzTiming::SetScalePercent(100);
    m_server = std::make_unique<ConmonTestServer>();
    QVERIFY(m_server->start());
    ConmonTestServer::Device stage;
    stage.name = kName;
    memcpy(stage.instanceId.device_id.data, kDeviceId, sizeof kDeviceId);
    stage.instanceId.process_id = 1;
    stage.statusBodies[CONMON_AUDINATE_MESSAGE_TYPE_INTERFACE_STATUS] =
        ToVector(InterfaceBody(1, {{0x01, 1000, true}, {0x02, 1000, true}}));
    stage.statusBodies[CONMON_AUDINATE_MESSAGE_TYPE_VERSIONS_STATUS] = ToVector(VersionsBody(0x2218));
    stage.statusBodies[CONMON_AUDINATE_MESSAGE_TYPE_SRATE_STATUS] = ToVector(SrateBody(48000));
    stage.statusBodies[CONMON_AUDINATE_MESSAGE_TYPE_CLOCKING_STATUS] = ToVector(ClockingBody(3, 3, 0, {6, 9}));
    m_server->addDevice(stage);

    m_daemon = std::make_unique<ScriptedDaemon>();
    m_daemon->Install();
    m_device = std::make_unique<ArcpDeviceThread>();
    QVERIFY(m_device->Open());
    m_device->With([](ArcpFakeDevice &device) {
        device.node().name = kName;
        return 0;
    });
    Advertise();

    // Off from the start for the row that asks for it: nothing may have spoken before.
    m_settings.on = QByteArray(QTest::currentTestFunction()) != "danteOffDoesNothing";
    m_sink.clear();
    m_manager = std::make_unique<FakeNetworkManager>();
    StDanteControllerSeams seams;
    seams.settings = &m_settings;
    seams.events = &m_sink;
    seams.networkManager = m_manager.get();
    m_dante = std::make_unique<CDanteController>(seams);
    QCOMPARE(m_dante->Initialize(), 0u);
    QCOMPARE(m_dante->SetUseIfIndexNum(int(m_loopback)), 0u);
}

void TestDanteLayerE2e::cleanup()
{
    if (m_manager)
        m_manager->Hold(false);
    m_dante.reset();
    m_manager.reset();
    m_device.reset();
    m_daemon.reset();
    if (m_server)
        m_server->stop();
    m_server.reset();
    QvzTiming::SetScalePercent(100);
}

void TestDanteLayerE2e::Advertise()
{
    m_daemon->AddAdvert(m_loopback, kName, kArc);
    m_daemon->SetResolveAnswer(m_loopback, kName, kArc, "stage-1.local.", m_device->Port(),
                               ScriptedDaemon::Txt({"arcp_vers=2.7.16", "router_vers=4.1.2"}));
    m_daemon->AddAdvert(m_loopback, kName, kCmc);
    m_daemon->SetResolveAnswer(m_loopback, kName, kCmc, "stage-1.local.", 8800,
                               ScriptedDaemon::Txt({"id=001dc1fffe000001", "process=1"}));
}

std::string TestDanteLayerE2e::NameOf(const QByteArray &mac)
{
    std::string name;
    if (m_dante->GetDeviceName(reinterpret_cast<const unsigned char *>(mac.constData()), &name) != 0)
        return std::string();
    return name;
}

void TestDanteLayerE2e::StartAndFind()
{
    QCOMPARE(m_dante->Start(), 0u);
    QTRY_COMPARE_WITH_TIMEOUT(Running(*m_dante), kAllFour, kWait);
    // The listener's five registrations; the device is learned once the listener runs.
    QTRY_COMPARE_WITH_TIMEOUT(m_server->registrations().size(), size_t(5), kWait);
    QTRY_COMPARE_WITH_TIMEOUT(NameOf(kPrimary), std::string(kName), kWait);
    QTRY_COMPARE_WITH_TIMEOUT(NameOf(kSecondary), std::string(kName), kWait);
}

void TestDanteLayerE2e::advertisedDeviceIsFoundNamedAndRead()
{
    StartAndFind();
    QVERIFY(m_dante->IsAlive(reinterpret_cast<const unsigned char *>(kPrimary.constData())));
    const QByteArray stranger = QByteArray::fromHex("001dc1000099");
    QCOMPARE(NameOf(stranger), std::string());
    QVERIFY(!m_dante->IsAlive(reinterpret_cast<const unsigned char *>(stranger.constData())));
    // The browser asked for a clock poll and for the device's keepalive subscription.
    QTRY_VERIFY_WITH_TIMEOUT(m_manager->Polls() >= 1, kWait);
    QTRY_COMPARE_WITH_TIMEOUT(m_dante->GetDanteClient()->PendingRequests(), 0, kWait);

    quint32 rate = 0;
    QCOMPARE(m_dante->GetSampleRate(kName, &rate), 0u);
    QCOMPARE(rate, 48000u);
    bool mute = true, locked = false;
    QList<QString> states;
    QCOMPARE(m_dante->GetClockStatus(kName, &mute, &locked, &states), 0u);
    QVERIFY(!mute);
    QVERIFY(locked);
    QCOMPARE(states, QList<QString>({"Leader", "Follower", "-", "-", "-", "-"}));
    // Flow counts straight from the device's routing control.
    StDanteFlowData flows;
    QCOMPARE(m_dante->GetInputFlow(kName, &flows), 0u);
    QCOMPARE(flows.maxFlows, 16u);
    QCOMPARE(flows.flowsInUse, 2u);
    // Answers raise no events.
    QCOMPARE(m_sink.size(), 0);
}

void TestDanteLayerE2e::unsolicitedStatusGivesOneEventPerInterface()
{
    StartAndFind();
    m_sink.clear();
    m_server->sendStatus(kName, CONMON_CHANNEL_TYPE_STATUS, ToVector(SrateBody(96000)));
    QTRY_COMPARE_WITH_TIMEOUT(m_sink.size(), 2, kWait);
    // No third one comes behind them.
    QTest::qWait(QvzTiming::Ms(QvzTiming::DanteListenerWait) * 3);
    const QList<StEventData> events = m_sink.events();
    QCOMPARE(events.size(), 2);
    for (int k = 0; k < 2; ++k) {
        QCOMPARE(events[k].eventNum, 0x10000003u);
        QCOMPARE(Word(events[k], 0), 96000u);
    }
    QCOMPARE(MacOf(events[0]), kPrimary);
    QCOMPARE(MacOf(events[1]), kSecondary);
}

void TestDanteLayerE2e::receiveFlowChangeIsReadAfterTheReportDelay()
{
    StartAndFind();
    m_sink.clear();
    // The delay is taken when the report is queued: queued scaled, read in real time.
    QvzTiming::SetScalePercent(20);
    const int delay = QvzTiming::Ms(QvzTiming::DanteFlowReportDelay);
    QElapsedTimer timer;
    timer.start();
    m_server->sendStatus(kName, CONMON_CHANNEL_TYPE_STATUS, ToVector(NoticeBody(CONMON_AUDINATE_MESSAGE_TYPE_RX_FLOW_CHANGE)));
    const bool queued = QTest::qWaitFor([&] { return m_dante->GetDanteRouting()->PendingRequests() == 1; }, kWait);
    QvzTiming::SetScalePercent(100);
    QVERIFY(queued);

    QTRY_COMPARE_WITH_TIMEOUT(EventsNumbered(m_sink, 0x10000001).size(), 2, kWait);
    const qint64 elapsed = timer.elapsed();
    QVERIFY2(elapsed >= delay, qPrintable(QString::number(elapsed)));
    const QList<StEventData> events = EventsNumbered(m_sink, 0x10000001);
    QCOMPARE(MacOf(events[0]), kPrimary);
    QCOMPARE(MacOf(events[1]), kSecondary);
    for (const StEventData &event : events) {
        QCOMPARE(Word(event, 0), 16u); // receive flows at most
        QCOMPARE(Word(event, 1), 2u);  // in use
    }
    QCOMPARE(m_dante->GetDanteRouting()->PendingRequests(), 0);
}

void TestDanteLayerE2e::redundantDeviceKeepsTwoEntriesAfterAChange()
{
    StartAndFind();
    // The ConMon advert goes and comes back: the device is modified twice.
    m_daemon->RemoveAdvert(m_loopback, kName, kCmc);
    QTRY_COMPARE_WITH_TIMEOUT(NameOf(kPrimary), std::string(), kWait);
    m_daemon->AddAdvert(m_loopback, kName, kCmc);
    QTRY_COMPARE_WITH_TIMEOUT(NameOf(kPrimary), std::string(kName), kWait);
    QTRY_COMPARE_WITH_TIMEOUT(NameOf(kSecondary), std::string(kName), kWait);
    // Once learned again, the list stays at one entry per address.
    QTest::qWait(QvzTiming::Ms(QvzTiming::DanteBrowsePass) * 5);
    const std::vector<StDanteDevice> devices = m_dante->GetDanteBrowse()->Devices();
    QCOMPARE(int(devices.size()), 2);
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(devices[0].mac), 6), kPrimary);
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(devices[1].mac), 6), kSecondary);
}

void TestDanteLayerE2e::resetAndStartBringTheFourThreadsBack()
{
    StartAndFind();
    QElapsedTimer timer;
    timer.start();
    QCOMPARE(m_dante->Reset(), 0u);
    const qint64 resetMs = timer.elapsed();
    QVERIFY2(resetMs < 1000, qPrintable(QString::number(resetMs)));
    QCOMPARE(Running(*m_dante), QStringList());
    QCOMPARE(NameOf(kPrimary), std::string());

    QCOMPARE(m_dante->SetUseIfIndexNum(int(m_loopback)), 0u);
    m_server->reset();
    ConmonTestServer::Device stage;
    stage.name = kName;
    memcpy(stage.instanceId.device_id.data, kDeviceId, sizeof kDeviceId);
    stage.instanceId.process_id = 1;
    stage.statusBodies[CONMON_AUDINATE_MESSAGE_TYPE_INTERFACE_STATUS] =
        ToVector(InterfaceBody(1, {{0x01, 1000, true}, {0x02, 1000, true}}));
    stage.statusBodies[CONMON_AUDINATE_MESSAGE_TYPE_VERSIONS_STATUS] = ToVector(VersionsBody(0x2218));
    stage.statusBodies[CONMON_AUDINATE_MESSAGE_TYPE_SRATE_STATUS] = ToVector(SrateBody(44100));
    m_server->addDevice(stage);
    timer.restart();
    StartAndFind();
    qInfo("Reset %lld ms, Start to the device found again %lld ms", static_cast<long long>(resetMs),
          static_cast<long long>(timer.elapsed()));
    quint32 rate = 0;
    QCOMPARE(m_dante->GetSampleRate(kName, &rate), 0u);
    QCOMPARE(rate, 44100u);
}

void TestDanteLayerE2e::partStillEndingAtTheResetBoundComesBack()
{
    StartAndFind();
    // The browser is held in its clock-poll request when the device goes: its thread
    // cannot end before the network manager lets it go.
    m_manager->Hold(true);
    m_daemon->RemoveAdvert(m_loopback, kName, kArc);
    m_daemon->RemoveAdvert(m_loopback, kName, kCmc);
    QTRY_COMPARE_WITH_TIMEOUT(m_manager->Held(), 1, kWait);

    QElapsedTimer timer;
    timer.start();
    QCOMPARE(m_dante->Reset(), 0u);
    const qint64 resetMs = timer.elapsed();
    QVERIFY2(resetMs < QvzTiming::Ms(QvzTiming::DanteResetWait) + 200, qPrintable(QString::number(resetMs)));
    QVERIFY(m_dante->GetDanteBrowse()->IsActive()); // still ending

    // Start does not wait for it either; the other three run at once.
    timer.restart();
    QCOMPARE(m_dante->Start(), 0u);
    QVERIFY2(timer.elapsed() < 1000, qPrintable(QString::number(timer.elapsed())));
    QTRY_VERIFY_WITH_TIMEOUT(Running(*m_dante).contains(QStringLiteral("listener")), kWait);
    QVERIFY(Running(*m_dante).contains(QStringLiteral("routing")));
    QVERIFY(Running(*m_dante).contains(QStringLiteral("client")));

    // Let go, the old browse thread ends and a new one browses again.
    m_manager->Hold(false);
    Advertise();
    QTRY_COMPARE_WITH_TIMEOUT(NameOf(kPrimary), std::string(kName), kWait);
    QTRY_COMPARE_WITH_TIMEOUT(Running(*m_dante), kAllFour, kWait);
}

// Every peer falls silent while the parts wait on them: the ConMon server for the
// listener, the subscription client and a control request, the device for a routing
// read. Reset still returns within its bound, every wait ends, and once the peers
// answer again a Start brings the four threads back.
void TestDanteLayerE2e::resetIsBoundedWhilePeersAreSilent()
{
    StartAndFind();
    m_server->setSendMessageAnswer(ConmonTestServer::SendMessageAnswer::None);
    m_device->With([](ArcpFakeDevice &device) {
        device.Script(ARCP_OP_NODE_QUERY, ArcpFakeDevice::Mode::Silence);
        return 0;
    });
    auto control = std::async(std::launch::async, [this] {
        quint32 rate = 0;
        return m_dante->GetSampleRate(kName, &rate);
    });
    auto routing = std::async(std::launch::async, [this] {
        StDanteFlowData flows;
        return m_dante->GetInputFlow(kName, &flows);
    });
    QTRY_COMPARE_WITH_TIMEOUT(m_dante->GetAudinateDanteController()->GetRequestType(), quint32(DANTE_REQUEST_SRATE),
                              kWait);
    QTRY_VERIFY_WITH_TIMEOUT(
        m_device->With([](ArcpFakeDevice &device) { return device.Count(ARCP_OP_NODE_QUERY); }) > 0, kWait);
    m_server->setSilent(true);

    QElapsedTimer timer;
    timer.start();
    QCOMPARE(m_dante->Reset(), 0u);
    const qint64 resetMs = timer.elapsed();
    QVERIFY2(resetMs < QvzTiming::Ms(QvzTiming::DanteResetWait) + 200, qPrintable(QString::number(resetMs)));
    QCOMPARE(control.get(), 0xFFFFFFFFu);
    QVERIFY(routing.get() != 0u);

    m_server->setSilent(false);
    m_server->setSendMessageAnswer(ConmonTestServer::SendMessageAnswer::Response);
    m_device->With([](ArcpFakeDevice &device) {
        device.ClearScripts();
        return 0;
    });
    QCOMPARE(m_dante->SetUseIfIndexNum(int(m_loopback)), 0u);
    StartAndFind();
    quint32 rate = 0;
    QCOMPARE(m_dante->GetSampleRate(kName, &rate), 0u);
    QCOMPARE(rate, 48000u);
}

void TestDanteLayerE2e::terminateEndsTheFourThreads()
{
    StartAndFind();
    QElapsedTimer timer;
    timer.start();
    QCOMPARE(m_dante->Terminate(), 0u);
    while (!Running(*m_dante).isEmpty() && timer.elapsed() < kWait)
        QThread::usleep(500);
    const qint64 endedMs = timer.elapsed();
    qInfo("Terminate to the four threads ended: %lld ms", static_cast<long long>(endedMs));
    QCOMPARE(Running(*m_dante), QStringList());
    // Well before any wait of theirs runs out: each thread answers its stop at once.
    QVERIFY2(endedMs < QvzTiming::Ms(QvzTiming::DanteRequestWait), qPrintable(QString::number(endedMs)));
    QVERIFY(!m_dante->IsActive());
    // Until the next Reset every control request ends at once.
    quint32 rate = 0;
    QCOMPARE(m_dante->GetSampleRate(kName, &rate), 0xFFFFFFFFu);
}

void TestDanteLayerE2e::danteOffDoesNothing()
{
    QCOMPARE(m_dante->Start(), 0u);
    QTest::qWait(QvzTiming::Ms(QvzTiming::DanteBrowsePass) * 3);
    QVERIFY(!m_dante->IsActive());
    QCOMPARE(m_dante->GetDanteBrowse(), static_cast<CDanteBrowse *>(nullptr));
    QCOMPARE(m_dante->GetDanteRouting(), static_cast<CDanteRouting *>(nullptr));
    QCOMPARE(m_dante->GetDanteClient(), static_cast<CDanteClient *>(nullptr));
    QCOMPARE(m_dante->GetAudinateDanteListener(), static_cast<CDanteAudinateListener *>(nullptr));

    const unsigned char *mac = reinterpret_cast<const unsigned char *>(kPrimary.constData());
    std::string name = "untouched";
    QCOMPARE(m_dante->GetDeviceName(mac, &name), 0xFFFFFFFFu);
    QCOMPARE(name, std::string("untouched"));
    StDanteFlowData flows;
    QCOMPARE(m_dante->GetInputFlow(kName, &flows), 0xFFFFFFFFu);
    QCOMPARE(m_dante->GetOutputFlow(kName, &flows), 0xFFFFFFFFu);
    quint32 value = 7;
    QCOMPARE(m_dante->GetSampleRate(kName, &value), 0xFFFFFFFFu);
    QCOMPARE(m_dante->GetBitDepth(kName, &value), 0xFFFFFFFFu);
    QCOMPARE(m_dante->GetLatency(kName, &value), 0xFFFFFFFFu);
    QCOMPARE(m_dante->GetPullUpDown(kName, &value), 0xFFFFFFFFu);
    QCOMPARE(value, 7u);
    StDantePortStatus ports;
    QCOMPARE(m_dante->GetPortStatus(kName, &ports, false), 0xFFFFFFFFu);
    StDanteIfStatus ifStatus;
    QCOMPARE(m_dante->GetIfStatus(kName, &ifStatus, mac), 0xFFFFFFFFu);
    bool mute = true, locked = true;
    QCOMPARE(m_dante->GetClockStatus(kName, &mute, &locked, nullptr), 0xFFFFFFFFu);
    std::string manufacturer, product;
    QCOMPARE(m_dante->GetManufacturerName(kName, &manufacturer, &product), 0xFFFFFFFFu);
    QVERIFY(!m_dante->IsAlive(mac));
    QCOMPARE(m_dante->Terminate(), 0u);
    QCOMPARE(m_dante->Reset(), 0u);

    // Nothing spoke to the ConMon server, the DNS-SD daemon or the device.
    QCOMPARE(m_server->received().size(), size_t(0));
    QCOMPARE(m_daemon->Connections(), 0);
    QCOMPARE(m_device->With([](ArcpFakeDevice &device) { return int(device.Requests().size()); }), 0);
    QCOMPARE(m_sink.size(), 0);
    QCOMPARE(m_manager->Polls(), 0);
}

int main(int argc, char **argv)
{
    // Before any thread exists, so the whole process moves.
    g_skipReason = enterLoopbackNamespace();
    QCoreApplication app(argc, argv);
    // The program makes the layer's calls on its workers (the facade's Dante worker,
    // the pollers): so do the cases; the namespace entered above is their thread's too.
    return QvzExecOnWorker(app, [] { return std::make_unique<TestDanteLayerE2e>(); }, argc, argv);
}

#include "tst_dante_layer_e2e.moc"
