// The status side of the Dante layer: status bodies through the handlers into events,
// and end to end against our own ConMon server: unsolicited status through the
// listener, control requests answered through the listener, stale answers drained,
// Reset and Terminate bounded, and nothing at all with Dante off.

#include "DanteLayerTestSupport.h"

#include "common/QvzTiming.h"
#include "dante/layer/CDanteController.h"
#include "dante/layer/DanteLayerTypes.h"
#include "dante/layer/DanteStatusHandlers.h"
#include "dante/peers/ConmonTestServer.h"
#include "dante/peers/NetnsLoopback.h"
#include "support/RootTests.h"
#include "support/WorkerMain.h"

#include <QElapsedTimer>
#include <QtTest>

#include <future>
#include <memory>

namespace {

std::string g_skipReason;

dante_device_id_t DeviceId(quint8 last)
{
    dante_device_id_t id;
    const quint8 bytes[8] = {0x00, 0x1d, 0xc1, 0xff, 0xfe, 0x00, 0x00, last};
    memcpy(id.data, bytes, sizeof bytes);
    return id;
}

const QByteArray kStagePrimary = QByteArray::fromHex("001dc1000001");
const QByteArray kStageSecondary = QByteArray::fromHex("001dc1000002");
const QByteArray kSoloMac = QByteArray::fromHex("001dc1000011");

// The first n words of an event's value area.
QList<quint32> Words(const StEventData &event, int n)
{
    QList<quint32> words;
    for (int i = 0; i < n; ++i) {
        quint32 word = 0;
        memcpy(&word, event.eventData + 4 * i, sizeof word);
        words.append(word);
    }
    return words;
}

QByteArray Mac(const StEventData &event)
{
    return QByteArray(reinterpret_cast<const char *>(event.mac), 6);
}

// A Dante layer on fakes: a redundant device "Stage-1" and a one-interface "Solo".
struct StLayer {
    explicit StLayer(bool danteOn = true)
    {
        settings.on = danteOn;
        FakeDeviceList::Device stage;
        stage.name = "Stage-1";
        stage.macs = {kStagePrimary, kStageSecondary};
        devices.add(DeviceId(0x01), stage);
        FakeDeviceList::Device solo;
        solo.name = "Solo";
        solo.macs = {kSoloMac};
        solo.srate = false;
        solo.pullup = false;
        devices.add(DeviceId(0x11), solo);
        StDanteControllerSeams seams;
        seams.settings = &settings;
        seams.events = &sink;
        seams.deviceList = &devices;
        seams.routingRequests = &routing;
        controller.reset(new CDanteController(seams));
    }
    // The listener's context as its thread has it, for calling the handlers directly.
    StDanteAudinateListenerInfo Info()
    {
        StDanteAudinateListenerInfo info;
        info.owner = controller.get();
        info.controller = controller->GetAudinateDanteController();
        return info;
    }
    FakeDanteSettings settings;
    FakeDanteSink sink;
    FakeDeviceList devices;
    FakeRoutingRequests routing;
    std::unique_ptr<CDanteController> controller;
};

ConmonTestServer::Device ServerDevice(const std::string &name, quint8 idLast)
{
    ConmonTestServer::Device device;
    device.name = name;
    device.instanceId.device_id = DeviceId(idLast);
    device.instanceId.process_id = 1;
    return device;
}

} // namespace

class TestDanteLayerStatus : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void valueDecoders_data();
    void valueDecoders();
    void statusBodies_data();
    void statusBodies();
    void answerGoesToTheWaitingRequestOnly();
    void danteOffDoesNothing();
    void unsolicitedStatusThroughTheListener();
    void listenerConnectsOnceTheServerAnswers();
    void controlRequestsAnsweredThroughTheListener();
    void staleAnswerIsDrainedByTheNextRequest();
    void resetIsBoundedAndStartBringsTheListenerBack();
    void activeWhileTheListenerThreadSetsUp();
    void terminateEndsAWaitingRequest();

private:
    std::unique_ptr<ConmonTestServer> m_server;
};

void TestDanteLayerStatus::initTestCase()
{
    // The control requests' waits of 3 s become 300 ms.
    QvzTiming::SetScalePercent(10);
}

void TestDanteLayerStatus::init()
{
    if (!g_skipReason.empty())
        return;
    m_server.reset(new ConmonTestServer());
    QVERIFY(m_server->start());
}

void TestDanteLayerStatus::cleanup()
{
    if (m_server)
        m_server->stop();
    m_server.reset();
}

void TestDanteLayerStatus::valueDecoders_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<quint32>("state");
    QTest::addColumn<QString>("display");
    QTest::newRow("MASTER is the leader") << "MASTER" << 1u << "Leader";
    QTest::newRow("SLAVE is a follower") << "SLAVE" << 2u << "Follower";
    QTest::newRow("LISTENING") << "LISTENING" << 3u << "Listening";
    QTest::newRow("PRE_MASTER") << "PRE_MASTER" << 4u << "Pre-Leader";
    QTest::newRow("PASSIVE") << "PASSIVE" << 5u << "Passive";
    QTest::newRow("DISABLE") << "DISABLE" << 0u << "-";
    QTest::newRow("the library's DISABLED is not listed") << "DISABLED" << 0u << "-";
    QTest::newRow("case matters") << "master" << 0u << "-";
    QTest::newRow("an empty text") << "" << 0u << "-";
}

void TestDanteLayerStatus::valueDecoders()
{
    QFETCH(QString, text);
    QFETCH(quint32, state);
    QFETCH(QString, display);
    QCOMPARE(quint32(DanteClockPortStateStr2Enum(text.toStdString())), state);
    QCOMPARE(QString::fromStdString(DanteClockPortStateEnum2DispStr(state)), display);
    // Fixed rules beside the table.
    QCOMPARE(QString::fromStdString(DanteClockPortStateEnum2DispStr(6)), QStringLiteral("-"));
    QVERIFY(GetDanteLockStatus(2, 0));
    QVERIFY(!GetDanteLockStatus(3, 2));
    QVERIFY(GetDanteLockStatus(3, 3));
    QCOMPARE(GetDantePortStatus(0x0003), 1u);
    QCOMPARE(GetDantePortStatus(0x0002), 2u);
    QVERIFY(GetDanteMuteStatus(4));
    QVERIFY(!GetDanteMuteStatus(0));
}

void TestDanteLayerStatus::statusBodies_data()
{
    QTest::addColumn<QString>("device");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<quint32>("number"); // 0: no event
    QTest::addColumn<int>("events");
    QTest::addColumn<QList<quint32>>("words");
    QTest::addColumn<QStringList>("routing");

    const QList<quint32> none;
    const QStringList noRouting;
    QTest::newRow("sample rate of a redundant device: one event per interface")
        << "Stage-1" << SrateBody(48000) << 0x10000003u << 2 << QList<quint32>{48000} << noRouting;
    QTest::newRow("sample rate of a one-interface device: one event")
        << "Solo" << SrateBody(96000) << 0x10000003u << 1 << QList<quint32>{96000} << noRouting;
    QTest::newRow("sample rate cut short is dropped") << "Stage-1" << SrateBody(48000).left(11) << 0u << 0 << none
                                                      << noRouting;
    QTest::newRow("a body shorter than its Audinate head is dropped")
        << "Stage-1" << SrateBody(48000).left(6) << 0u << 0 << none << noRouting;
    QTest::newRow("encoding") << "Solo" << EncBody(24) << 0x10000004u << 1 << QList<quint32>{24} << noRouting;
    QTest::newRow("encoding cut short is dropped") << "Solo" << EncBody(24).left(12) << 0u << 0 << none << noRouting;
    QTest::newRow("pull-up") << "Solo" << PullupBody(2) << 0x10000008u << 1 << QList<quint32>{2} << noRouting;
    QTest::newRow("pull-up cut short is dropped") << "Solo" << PullupBody(2).left(10) << 0u << 0 << none
                                                  << noRouting;
    QTest::newRow("interface status of two interfaces, the second down")
        << "Solo" << InterfaceBody(1, {{1, 1000, true}, {2, 100, false}}) << 0x10000006u << 1
        << QList<quint32>{1, 1000, 1, 100, 2} << noRouting;
    QTest::newRow("interface status of one interface: no secondary values")
        << "Solo" << InterfaceBody(0, {{1, 1000, true}}) << 0x10000006u << 1 << QList<quint32>{0, 1000, 1, 0, 0}
        << noRouting;
    QTest::newRow("interface status cut inside its records is dropped")
        << "Solo" << InterfaceBody(1, {{1, 1000, true}, {2, 100, false}}).left(40) << 0u << 0 << none << noRouting;
    // Clocking: mute byte, locked byte, two zero bytes, six port states.
    QTest::newRow("clocking with three ports, the second reporting state 0")
        << "Solo" << ClockingBody(3, 3, 1, {6, 0, 9}) << 0x10000007u << 1 << QList<quint32>{0x0101, 1, 0, 2, 0, 0, 0}
        << noRouting;
    QTest::newRow("clocking of eight ports: the ports past the sixth are ignored")
        << "Solo" << ClockingBody(2, 0, 0, {4, 5, 6, 7, 9, 3, 6, 6}) << 0x10000007u << 1
        << QList<quint32>{0x0100, 3, 4, 1, 5, 2, 0, 0} << noRouting;
    QTest::newRow("clocking without a port table: every port state 0")
        << "Solo" << ClockingBody(3, 2, 0, {}) << 0x10000007u << 1
        << QList<quint32>{0x0000, 0, 0, 0, 0, 0, 0} << noRouting;
    QTest::newRow("clocking cut inside its port table is dropped")
        << "Solo" << ClockingBody(3, 3, 0, {6, 9, 4}).chopped(4) << 0u << 0 << none << noRouting;
    QTest::newRow("versions raise no event") << "Solo" << VersionsBody(0x2218) << 0u << 0 << none << noRouting;
    QTest::newRow("manufacturer raises no event") << "Solo" << ManfBody("Maker", "Box") << 0u << 0 << none
                                                  << noRouting;
    QTest::newRow("an unknown type is dropped") << "Solo" << NoticeBody(0x99) << 0u << 0 << none << noRouting;
    QTest::newRow("a property change asks the routing reader for the latency")
        << "Stage-1" << NoticeBody(0x106) << 0u << 0 << none << QStringList{"Stage-1/2"};
    QTest::newRow("a receive-flow change asks for the receive flows")
        << "Stage-1" << NoticeBody(0x105) << 0u << 0 << none << QStringList{"Stage-1/0"};
    QTest::newRow("a transmit-flow change asks for the transmit flows")
        << "Stage-1" << NoticeBody(0x104) << 0u << 0 << none << QStringList{"Stage-1/1"};
}

void TestDanteLayerStatus::statusBodies()
{
    QFETCH(QString, device);
    QFETCH(QByteArray, body);
    QFETCH(quint32, number);
    QFETCH(int, events);
    QFETCH(QList<quint32>, words);
    QFETCH(QStringList, routing);

    StLayer layer;
    StDanteAudinateListenerInfo info = layer.Info();
    // The body sits in a whole body buffer whose bytes past its length are noise.
    conmon_message_body_t buffer;
    memset(&buffer, 0xEE, sizeof buffer);
    memcpy(buffer.data, body.constData(), size_t(body.size()));
    QVERIFY(!ReceiveResponse(&info, &buffer, device.toStdString(), quint16(body.size())));

    const QList<StEventData> queued = layer.sink.events();
    QCOMPARE(queued.size(), events);
    for (int i = 0; i < queued.size(); ++i) {
        QCOMPARE(queued[i].eventNum, number);
        QCOMPARE(queued[i].macIndex, quint32(i));
        QCOMPARE(Words(queued[i], words.size()), words);
    }
    if (device == QLatin1String("Stage-1") && events == 2) {
        QCOMPARE(Mac(queued[0]), kStagePrimary);
        QCOMPARE(Mac(queued[1]), kStageSecondary);
    }
    QCOMPARE(layer.routing.requests(), routing);
}

void TestDanteLayerStatus::answerGoesToTheWaitingRequestOnly()
{
    // No server needed: the handlers' answer test against the pending request.
    StLayer layer;
    CDanteAudinateController *requests = layer.controller->GetAudinateDanteController();
    QVERIFY(requests);
    QCOMPARE(requests->GetRequestType(), quint32(DANTE_REQUEST_NONE));
    QVERIFY(requests->GetRequestDeviceName().empty());
    StListenerData record;
    record.srateData.current = 44100;
    // Nothing pending: no answer is taken.
    QVERIFY(!requests->AnswerIfPending("Stage-1", 1u << DANTE_REQUEST_SRATE, record));

    StLayer off(false);
    QCOMPARE(off.controller->GetAudinateDanteController(), static_cast<CDanteAudinateController *>(nullptr));
}

void TestDanteLayerStatus::danteOffDoesNothing()
{
    if (!g_skipReason.empty())
        MESHLOOK_SKIP_NEEDS_ROOT(g_skipReason.c_str());
    StLayer layer(false);
    CDanteController &dante = *layer.controller;
    QCOMPARE(dante.Initialize(), 0u);
    QCOMPARE(dante.Start(), 0u);
    QVERIFY(!dante.IsActive());
    QCOMPARE(dante.GetAudinateDanteListener(), static_cast<CDanteAudinateListener *>(nullptr));
    std::string name = "untouched";
    QCOMPARE(dante.GetDeviceName(nullptr, &name), 0xFFFFFFFFu);
    const unsigned char mac[6] = {0x00, 0x1d, 0xc1, 0, 0, 1};
    QCOMPARE(dante.GetDeviceName(mac, &name), 0xFFFFFFFFu);
    QCOMPARE(name, std::string("untouched"));
    quint32 rate = 7;
    QCOMPARE(dante.GetSampleRate("Stage-1", &rate), 0xFFFFFFFFu);
    QCOMPARE(rate, 7u);
    bool mute = true, locked = true;
    QCOMPARE(dante.GetClockStatus("Stage-1", &mute, &locked, nullptr), 0xFFFFFFFFu);
    QVERIFY(!dante.IsAlive(mac));
    QCOMPARE(dante.Terminate(), 0u);
    QCOMPARE(dante.Reset(), 0u);
    QCOMPARE(dante.SetUseIfIndexNum(3), 0u);
    // Nothing ever spoke to the ConMon server, not even a connect request.
    QTest::qWait(50);
    QCOMPARE(m_server->received().size(), size_t(0));
}

void TestDanteLayerStatus::unsolicitedStatusThroughTheListener()
{
    if (!g_skipReason.empty())
        MESHLOOK_SKIP_NEEDS_ROOT(g_skipReason.c_str());
    m_server->addDevice(ServerDevice("Stage-1", 0x01));
    m_server->addDevice(ServerDevice("Unlisted", 0x77));
    StLayer layer;
    QCOMPARE(layer.controller->Start(), 0u);
    QTRY_VERIFY_WITH_TIMEOUT(layer.controller->IsActive(), 10000);
    // The five registrations, remote status among them.
    QTRY_VERIFY_WITH_TIMEOUT(m_server->registrations().count({CONMON_CHANNEL_TYPE_STATUS, 1}), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(m_server->registrations().size(), size_t(5), 10000);

    // A device the browser does not list is ignored; the listed one gives one event per interface.
    m_server->sendStatus("Unlisted", CONMON_CHANNEL_TYPE_STATUS, ToVector(SrateBody(44100)));
    QElapsedTimer timer;
    timer.start();
    m_server->sendStatus("Stage-1", CONMON_CHANNEL_TYPE_STATUS, ToVector(SrateBody(48000)));
    // Looked at every millisecond, for the figure: status to queued event.
    while (layer.sink.size() < 2 && timer.elapsed() < 10000)
        QThread::usleep(200);
    qInfo("unsolicited status to queued event: %.1f ms", double(timer.nsecsElapsed()) / 1e6);
    QCOMPARE(layer.sink.size(), 2);
    const QList<StEventData> events = layer.sink.events();
    QCOMPARE(events[0].eventNum, 0x10000003u);
    QCOMPARE(Words(events[0], 1), QList<quint32>{48000});
    QCOMPARE(Mac(events[0]), kStagePrimary);
    QCOMPARE(Mac(events[1]), kStageSecondary);

    // A body too short for its type dies in the handler, not in the program.
    layer.sink.clear();
    m_server->sendStatus("Stage-1", CONMON_CHANNEL_TYPE_STATUS, ToVector(ClockingBody(3, 3, 0, {6, 9}).left(30)));
    m_server->sendStatus("Stage-1", CONMON_CHANNEL_TYPE_STATUS, ToVector(EncBody(24)));
    QTRY_COMPARE_WITH_TIMEOUT(layer.sink.size(), 2, 10000);
    QCOMPARE(layer.sink.events()[0].eventNum, 0x10000004u);

    QCOMPARE(layer.controller->Terminate(), 0u);
    QTRY_VERIFY_WITH_TIMEOUT(!layer.controller->IsActive(), 10000);
}

void TestDanteLayerStatus::listenerConnectsOnceTheServerAnswers()
{
    if (!g_skipReason.empty())
        MESHLOOK_SKIP_NEEDS_ROOT(g_skipReason.c_str());
    // No server yet: every refused connect is tried again from the listener's loop.
    m_server->stop();
    StLayer layer;
    QCOMPARE(layer.controller->Start(), 0u);
    QTRY_VERIFY_WITH_TIMEOUT(layer.controller->IsActive(), 10000);
    QTest::qWait(3 * QvzTiming::Ms(QvzTiming::DanteListenerWait));
    QVERIFY(m_server->start());
    QTRY_COMPARE_WITH_TIMEOUT(m_server->registrations().size(), size_t(5), 10000);
    QVERIFY(layer.controller->IsActive());
    layer.controller->Terminate();
    QTRY_VERIFY_WITH_TIMEOUT(!layer.controller->IsActive(), 10000);
}

void TestDanteLayerStatus::controlRequestsAnsweredThroughTheListener()
{
    if (!g_skipReason.empty())
        MESHLOOK_SKIP_NEEDS_ROOT(g_skipReason.c_str());
    ConmonTestServer::Device stage = ServerDevice("Stage-1", 0x01);
    stage.statusBodies[CONMON_AUDINATE_MESSAGE_TYPE_SRATE_STATUS] = ToVector(SrateBody(96000));
    stage.statusBodies[CONMON_AUDINATE_MESSAGE_TYPE_ENC_STATUS] = ToVector(EncBody(32));
    stage.statusBodies[CONMON_AUDINATE_MESSAGE_TYPE_CLOCKING_STATUS] = ToVector(ClockingBody(3, 3, 0, {6, 9}));
    stage.statusBodies[CONMON_AUDINATE_MESSAGE_TYPE_INTERFACE_STATUS] =
        ToVector(InterfaceBody(1, {{1, 1000, true}, {2, 1000, false}}));
    stage.statusBodies[CONMON_AUDINATE_MESSAGE_TYPE_VERSIONS_STATUS] = ToVector(VersionsBody(0x2218));
    stage.statusBodies[CONMON_AUDINATE_MESSAGE_TYPE_MANF_VERSIONS_STATUS] = ToVector(ManfBody("Maker", "Box 8"));
    // Distinct figures, so each lands in its own place.
    stage.statusBodies[CONMON_AUDINATE_MESSAGE_TYPE_IFSTATS_STATUS] =
        ToVector(IfStatsBody({{11, 12, 13, 14}, {21, 22, 23, 24}}));
    m_server->addDevice(stage);
    // Two interfaces, the secondary never connected.
    ConmonTestServer::Device solo = ServerDevice("Solo", 0x11);
    solo.statusBodies[CONMON_AUDINATE_MESSAGE_TYPE_INTERFACE_STATUS] =
        ToVector(InterfaceBody(0, {{0x11, 1000, true}, {0, 0, false}}));
    solo.statusBodies[CONMON_AUDINATE_MESSAGE_TYPE_SRATE_STATUS] = ToVector(SrateBody(44100));
    m_server->addDevice(solo);
    StLayer layer;
    CDanteController &dante = *layer.controller;
    QCOMPARE(dante.Start(), 0u);
    QTRY_COMPARE_WITH_TIMEOUT(m_server->registrations().size(), size_t(5), 10000);

    QElapsedTimer timer;
    timer.start();
    quint32 rate = 0;
    QCOMPARE(dante.GetSampleRate("Stage-1", &rate), 0u);
    qInfo("control request round trip: %.1f ms", double(timer.nsecsElapsed()) / 1e6);
    QCOMPARE(rate, 96000u);
    quint32 depth = 0;
    QCOMPARE(dante.GetBitDepth("Stage-1", &depth), 0u);
    QCOMPARE(depth, 32u);
    bool mute = true, locked = false;
    QList<QString> states;
    QCOMPARE(dante.GetClockStatus("Stage-1", &mute, &locked, &states), 0u);
    QVERIFY(!mute);
    QVERIFY(locked);
    QCOMPARE(states, QList<QString>({"Leader", "Follower", "-", "-", "-", "-"}));
    StDanteIfStatus status;
    const unsigned char secondary[6] = {0x00, 0x1d, 0xc1, 0x00, 0x00, 0x02};
    QCOMPARE(dante.GetIfStatus("Stage-1", &status, secondary), 0u);
    QCOMPARE(status.redundancy, 1u);
    QCOMPARE(status.primaryLinkStatus, 1u);
    QCOMPARE(status.secondaryLinkStatus, 2u);
    QCOMPARE(int(status.connectPort), int(DANTE_CONNECT_PORT_SECONDARY));
    std::string manufacturer, model;
    QCOMPARE(dante.GetManufacturerName("Stage-1", &manufacturer, &model), 0u);
    QCOMPARE(manufacturer, std::string("Maker"));
    QCOMPARE(model, std::string("Box 8"));
    quint32 bits = 0;
    QCOMPARE(dante.GetAudinateDanteController()->GetVersionsStatus("Stage-1", bits), 0u);
    QCOMPARE(bits, 15u);
    QList<StMacAddrData *> macs;
    QCOMPARE(dante.GetAudinateDanteController()->GetMacAddr("Stage-1", &macs), 0u);
    QCOMPARE(macs.size(), 2);
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(macs[1]->mac), 6), kStageSecondary);
    qDeleteAll(macs);
    macs.clear();
    // An interface without an address is no interface of the device.
    QCOMPARE(dante.GetAudinateDanteController()->GetMacAddr("Solo", &macs), 0u);
    QCOMPARE(macs.size(), 1);
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(macs[0]->mac), 6), kSoloMac);
    qDeleteAll(macs);
    StDantePortStatus ports;
    QCOMPARE(dante.GetPortStatus("Stage-1", &ports, false), 0u);
    const QList<quint32> figures = {ports.primaryTxUtilization,   ports.primaryRxUtilization,
                                    ports.primaryTxErrors,        ports.primaryRxErrors,
                                    ports.secondaryTxUtilization, ports.secondaryRxUtilization,
                                    ports.secondaryTxErrors,      ports.secondaryRxErrors};
    QCOMPARE(figures, QList<quint32>({11, 12, 13, 14, 21, 22, 23, 24}));
    // Answers raise no events; the interface status also told the browser the links.
    QCOMPARE(layer.sink.size(), 0);

    // A device that does not take the pull-up or sample-rate command is not asked.
    quint32 pull = 0;
    const size_t before = m_server->received().size();
    QCOMPARE(dante.GetPullUpDown("Solo", &pull), 0u);
    QCOMPARE(pull, 0xFFFFFFFFu);
    QCOMPARE(dante.GetSampleRate("Solo", &rate), 0u);
    QCOMPARE(rate, 0xFFFFFFFFu);
    QCOMPARE(m_server->received().size(), before);
    // A device the server does not know: the server responds, no status follows.
    QCOMPARE(dante.GetClockStatus("Nobody", &mute, &locked, &states), 0x50010002u);
    dante.Terminate();
}

void TestDanteLayerStatus::staleAnswerIsDrainedByTheNextRequest()
{
    if (!g_skipReason.empty())
        MESHLOOK_SKIP_NEEDS_ROOT(g_skipReason.c_str());
    ConmonTestServer::Device stage = ServerDevice("Stage-1", 0x01);
    stage.statusBodies[CONMON_AUDINATE_MESSAGE_TYPE_SRATE_STATUS] = ToVector(SrateBody(96000));
    // Distinct figures, so each lands in its own place.
    stage.statusBodies[CONMON_AUDINATE_MESSAGE_TYPE_IFSTATS_STATUS] =
        ToVector(IfStatsBody({{11, 12, 13, 14}, {21, 22, 23, 24}}));
    m_server->addDevice(stage);
    // Two interfaces, the secondary never connected.
    ConmonTestServer::Device solo = ServerDevice("Solo", 0x11);
    solo.statusBodies[CONMON_AUDINATE_MESSAGE_TYPE_INTERFACE_STATUS] =
        ToVector(InterfaceBody(0, {{0x11, 1000, true}, {0, 0, false}}));
    solo.statusBodies[CONMON_AUDINATE_MESSAGE_TYPE_SRATE_STATUS] = ToVector(SrateBody(44100));
    m_server->addDevice(solo);
    StLayer layer;
    CDanteController &dante = *layer.controller;
    QCOMPARE(dante.Start(), 0u);
    QTRY_COMPARE_WITH_TIMEOUT(m_server->registrations().size(), size_t(5), 10000);
    quint32 rate = 0;
    QCOMPARE(dante.GetSampleRate("Stage-1", &rate), 0u);
    QCOMPARE(rate, 96000u);

    // The device's status arrives, the server's response never does: the request gives
    // up, and the answer queued for it stays behind.
    m_server->setSendMessageAnswer(ConmonTestServer::SendMessageAnswer::None);
    CDanteAudinateController *requests = dante.GetAudinateDanteController();
    auto first = std::async(std::launch::async, [&] {
        quint32 late = 0;
        return dante.GetSampleRate("Stage-1", &late);
    });
    QTRY_COMPARE_WITH_TIMEOUT(requests->GetRequestType(), quint32(DANTE_REQUEST_SRATE), 10000);
    m_server->sendStatus("Stage-1", CONMON_CHANNEL_TYPE_STATUS, ToVector(SrateBody(44100)));
    QCOMPARE(first.get(), 0x50010002u);
    QCOMPARE(requests->GetRequestType(), quint32(DANTE_REQUEST_NONE));
    QCOMPARE(layer.sink.size(), 0);

    // The next request gets its own answer, not the one left behind.
    m_server->setSendMessageAnswer(ConmonTestServer::SendMessageAnswer::Response);
    rate = 0;
    QCOMPARE(dante.GetSampleRate("Stage-1", &rate), 0u);
    QCOMPARE(rate, 96000u);
    // An error response from the server ends the request with its own code.
    m_server->setSendMessageAnswer(ConmonTestServer::SendMessageAnswer::Error);
    QCOMPARE(dante.GetSampleRate("Stage-1", &rate), 0x50010003u);
    dante.Terminate();
}

void TestDanteLayerStatus::resetIsBoundedAndStartBringsTheListenerBack()
{
    if (!g_skipReason.empty())
        MESHLOOK_SKIP_NEEDS_ROOT(g_skipReason.c_str());
    // Real time here: the bound under test is the second the Dante worker's Reset waits.
    QvzTiming::SetScalePercent(100);
    ConmonTestServer::Device stage = ServerDevice("Stage-1", 0x01);
    stage.statusBodies[CONMON_AUDINATE_MESSAGE_TYPE_SRATE_STATUS] = ToVector(SrateBody(48000));
    m_server->addDevice(stage);
    StLayer layer;
    CDanteController &dante = *layer.controller;
    QCOMPARE(dante.Start(), 0u);
    QTRY_VERIFY_WITH_TIMEOUT(dante.IsActive(), 10000);
    // A second Start while the listener runs starts no second listener.
    QCOMPARE(dante.Start(), 0u);
    QTRY_COMPARE_WITH_TIMEOUT(m_server->registrations().size(), size_t(5), 10000);
    // The listener, the control requests and the subscription client, which connects on
    // its own thread.
    QTRY_COMPARE_WITH_TIMEOUT(m_server->clientCount(), size_t(3), 10000);

    // A request waiting on a silent server while the Dante worker resets.
    m_server->setSendMessageAnswer(ConmonTestServer::SendMessageAnswer::None);
    auto waiting = std::async(std::launch::async, [&] {
        quint32 rate = 0;
        return dante.GetSampleRate("Stage-1", &rate);
    });
    QTRY_COMPARE_WITH_TIMEOUT(dante.GetAudinateDanteController()->GetRequestType(), quint32(DANTE_REQUEST_SRATE),
                              10000);
    QElapsedTimer timer;
    timer.start();
    QCOMPARE(dante.Reset(), 0u);
    const qint64 resetMs = timer.elapsed();
    // A Reset stuck behind the request would never return; the bound only tells that
    // from a loaded machine's scheduling (its own wait is a fraction of it).
    QVERIFY2(resetMs < 10000, qPrintable(QStringLiteral("Reset took %1 ms").arg(resetMs)));
    QCOMPARE(waiting.get(), 0xFFFFFFFFu);
    QVERIFY(!dante.IsActive());

    QCOMPARE(dante.SetUseIfIndexNum(2), 0u);
    // The server forgets the old clients, so the new ones' registrations show.
    m_server->reset();
    m_server->addDevice(stage);
    timer.restart();
    QCOMPARE(dante.Start(), 0u);
    // The layer is active from Start on; the listener once its new client is set up.
    QVERIFY(dante.IsActive());
    CDanteAudinateListener *listener = dante.GetAudinateDanteListener();
    while (!listener->IsActive() && timer.elapsed() < 10000)
        QThread::usleep(200);
    qInfo("Reset %lld ms, Start to an active listener %.1f ms", static_cast<long long>(resetMs),
          double(timer.nsecsElapsed()) / 1e6);
    QVERIFY(listener->IsActive());
    QVERIFY(dante.IsActive());
    QTRY_COMPARE_WITH_TIMEOUT(m_server->registrations().size(), size_t(5), 10000);
    // The new control-request client answers again.
    quint32 rate = 0;
    QCOMPARE(dante.GetSampleRate("Stage-1", &rate), 0u);
    QCOMPARE(rate, 48000u);
    dante.Terminate();
    QvzTiming::SetScalePercent(10);
}

void TestDanteLayerStatus::activeWhileTheListenerThreadSetsUp()
{
    if (!g_skipReason.empty())
        MESHLOOK_SKIP_NEEDS_ROOT(g_skipReason.c_str());
    // The listener thread is held before its client's set-up, and the browser (which
    // waits for a DNS-SD daemon the namespace does not have) is stopped on its own: the
    // layer is still active, from Start on and after Terminate, until the listener
    // thread has gone, so the facade's end test does not take a thread still setting
    // up for an ended one.
    m_server->addDevice(ServerDevice("Stage-1", 0x01));
    std::promise<void> entered; // outlives the layer, whose end joins the thread
    StLayer layer;
    CDanteController &dante = *layer.controller;
    QCOMPARE(dante.SetUseIfIndexNum(4242), 0u);
    // Opened on every way out, or the layer's end would wait for the held thread.
    struct Gate {
        std::promise<void> release;
        std::shared_future<void> released{release.get_future()};
        bool open = false;
        void Open()
        {
            if (!open)
                release.set_value();
            open = true;
        }
        ~Gate() { Open(); }
    } gate;
    dante.GetAudinateDanteListener()->SetBeforeSetUp([&entered, released = gate.released] {
        entered.set_value();
        released.wait();
    });

    QCOMPARE(dante.Start(), 0u);
    QVERIFY(dante.IsActive());
    QVERIFY(entered.get_future().wait_for(std::chrono::seconds(10)) == std::future_status::ready);
    QCOMPARE(dante.GetDanteBrowse()->Terminate(), 0u);
    QTRY_VERIFY_WITH_TIMEOUT(!dante.GetDanteBrowse()->IsActive(), 10000);
    QVERIFY(!dante.GetAudinateDanteListener()->IsActive());
    QVERIFY(dante.IsActive());

    QCOMPARE(dante.Terminate(), 0u);
    QVERIFY(dante.IsActive());
    gate.Open();
    QTRY_VERIFY_WITH_TIMEOUT(!dante.IsActive(), 10000);
    QVERIFY(!dante.GetAudinateDanteListener()->IsRunning());
}

void TestDanteLayerStatus::terminateEndsAWaitingRequest()
{
    if (!g_skipReason.empty())
        MESHLOOK_SKIP_NEEDS_ROOT(g_skipReason.c_str());
    QvzTiming::SetScalePercent(100);
    m_server->addDevice(ServerDevice("Stage-1", 0x01));
    m_server->setSendMessageAnswer(ConmonTestServer::SendMessageAnswer::None);
    StLayer layer;
    CDanteController &dante = *layer.controller;
    QCOMPARE(dante.Start(), 0u);
    auto waiting = std::async(std::launch::async, [&] {
        quint32 rate = 0;
        return dante.GetSampleRate("Stage-1", &rate);
    });
    QTRY_COMPARE_WITH_TIMEOUT(dante.GetAudinateDanteController()->GetRequestType(), quint32(DANTE_REQUEST_SRATE),
                              10000);
    QElapsedTimer timer;
    timer.start();
    QCOMPARE(dante.Terminate(), 0u);
    QCOMPARE(waiting.get(), 0xFFFFFFFFu);
    // Well within the 3 s wait the request was in.
    QVERIFY(timer.elapsed() < 2000);
    // Until the next Reset every request ends at once.
    quint32 rate = 0;
    QCOMPARE(dante.GetSampleRate("Stage-1", &rate), 0xFFFFFFFFu);
    QTRY_VERIFY_WITH_TIMEOUT(!dante.IsActive(), 10000);
    QvzTiming::SetScalePercent(10);
}

int main(int argc, char **argv)
{
    // Before any thread exists, so the whole process moves.
    g_skipReason = enterLoopbackNamespace();
    QCoreApplication app(argc, argv);
    // The program makes the layer's calls on its workers (the facade's Dante worker,
    // the pollers): so do the cases; the namespace entered above is their thread's too.
    return QvzExecOnWorker(app, [] { return std::make_unique<TestDanteLayerStatus>(); }, argc, argv);
}

#include "tst_dante_layer_status.moc"
