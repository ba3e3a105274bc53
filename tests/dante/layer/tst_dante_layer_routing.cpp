// The routing reader against our fake ARCP device on loopback, found through the
// scripted DNS-SD daemon: flow counts and latency as a read sums them up, a device
// that does not answer or keeps answering ends the read by the timing table, the
// request slots of an unanswered device are freed when it is closed, queued reports
// become events for every known interface, and the reader's life.

// Before any Qt header: the fake device's records have fields that Qt's keywords would take.
#include "ArcpDeviceThread.h"

#include "FakeDantePartsHost.h"

#include "dante/layer/CDanteBrowse.h"
#include "dante/layer/CDanteRouting.h"

#include "common/QvzTiming.h"
#include "dante/platform_shared/aud_interface.h"
#include "dante/src/discovery/dnssd/dnssd_scripted.h"
#include "dante/src/routing/arcp.h"
#include "support/WorkerMain.h"

#include <QtTest>

#include <atomic>
#include <cstring>
#include <memory>
#include <thread>

using dnssd::ScriptedDaemon;

namespace {

const char kArc[] = "_netaudio-arc._udp.";
const quint8 kDeviceId[8] = {0x00, 0x1d, 0xc1, 0xff, 0xfe, 0x12, 0x34, 0x56};
const int kWait = 15000;

quint32 Word(const StEventData &event, int index)
{
    quint32 word = 0;
    memcpy(&word, event.eventData + index * 4, sizeof word);
    return word;
}

QByteArray Bytes(const quint8 *bytes)
{
    return QByteArray(reinterpret_cast<const char *>(bytes), 6);
}

} // namespace

class TestDanteLayerRouting : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void inputFlows_data();
    void inputFlows();
    void outputFlowsAndLatency();
    void silentDeviceEndsTheReadAndFreesItsSlots();
    void unknownNameFails();
    void deviceThatKeepsAnsweringEndsAtTheLimit();
    void queuedReportsRaiseEvents_data();
    void queuedReportsRaiseEvents();
    void resetAndRestart();
    void resetDuringARead();
    void danteOffDoesNothing();

private:
    void Advertise(const std::string &name);

    std::unique_ptr<ScriptedDaemon> m_daemon;
    std::unique_ptr<ArcpDeviceThread> m_device;
    std::unique_ptr<FakeDantePartsHost> m_host;
    std::unique_ptr<CDanteBrowse> m_browse;
    std::unique_ptr<CDanteRouting> m_routing;
    uint32_t m_loopback = 0;
};

void TestDanteLayerRouting::init()
{
    QvzTiming::SetScalePercent(100);
    m_daemon = std::make_unique<ScriptedDaemon>();
    m_daemon->Install();
    aud_interface_t lo;
    QCOMPARE(aud_interface_get_loopback(&lo), AUD_SUCCESS);
    m_loopback = lo.index;
    m_device = std::make_unique<ArcpDeviceThread>();
    QVERIFY(m_device->Open());
    m_host = std::make_unique<FakeDantePartsHost>();
    m_browse = std::make_unique<CDanteBrowse>(m_host.get());
    m_host->browse = m_browse.get();
    m_routing = std::make_unique<CDanteRouting>(m_host.get());
    Advertise("fake-dev");
}

void TestDanteLayerRouting::cleanup()
{
    m_routing.reset();
    m_browse.reset();
    m_host.reset();
    m_device.reset();
    m_daemon.reset();
    QvzTiming::SetScalePercent(100);
}

void TestDanteLayerRouting::Advertise(const std::string &name)
{
    m_daemon->AddAdvert(m_loopback, name, kArc);
    m_daemon->SetResolveAnswer(m_loopback, name, kArc, name + ".local.", m_device->Port(),
                               ScriptedDaemon::Txt({"arcp_vers=2.7.16", "router_vers=4.1.2"}));
}

void TestDanteLayerRouting::inputFlows_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<unsigned>("multicast");
    QTest::addColumn<unsigned>("unicast");
    QTest::newRow("239.255.1.2 is multicast") << "239.255.1.2" << 1u << 0u;
    QTest::newRow("10.0.0.5 is unicast") << "10.0.0.5" << 0u << 1u;
    QTest::newRow("239.1.2.4 lies outside 239.255") << "239.1.2.4" << 0u << 1u;
    QTest::newRow("no address counts as multicast") << "" << 1u << 0u;
}

void TestDanteLayerRouting::inputFlows()
{
    QFETCH(QString, address);
    QFETCH(unsigned, multicast);
    QFETCH(unsigned, unicast);
    m_device->With([&](ArcpFakeDevice &device) {
        device.node().rx_flows = {{1, 0x0002, {{1}}, address.toStdString(), 5004, 1000000},
                                  {2, 0x0002, {{2}}, "239.255.9.9", 5004, 1000000}};
        return 0;
    });
    unsigned maxFlows = 0, flows = 0, multicastFlows = 0, unicastFlows = 0;
    QCOMPARE(m_routing->GetInputFlow("fake-dev", maxFlows, flows, multicastFlows, unicastFlows),
             quint32(QVZ_SUCCESS));
    QCOMPARE(maxFlows, 16u);
    QCOMPARE(flows, 2u);
    QCOMPARE(multicastFlows, multicast + 1);
    QCOMPARE(unicastFlows, unicast);
}

void TestDanteLayerRouting::outputFlowsAndLatency()
{
    unsigned maxFlows = 0, flows = 0, multicast = 0, unicast = 0;
    QCOMPARE(m_routing->GetOutputFlow("fake-dev", maxFlows, flows, multicast, unicast), quint32(QVZ_SUCCESS));
    // One flow set up by hand, two made by the device.
    QCOMPARE(maxFlows, 32u);
    QCOMPARE(flows, 3u);
    QCOMPARE(multicast, 1u);
    QCOMPARE(unicast, 2u);

    unsigned latency = 0;
    QCOMPARE(m_routing->GetLatency("fake-dev", latency), quint32(QVZ_SUCCESS));
    QCOMPARE(latency, 1000u); // the receive latency, in microseconds

    RoutingData data;
    QCOMPARE(m_routing->GetRoutingData(DANTE_ROUTING_REQUEST_LATENCY, "fake-dev", data), quint32(QVZ_SUCCESS));
    QCOMPARE(data.value[2], 4u); // transmit channels
    QCOMPARE(data.value[4], 5000u);
    QCOMPARE(data.value[5], 2u); // receive channels
    QCOMPARE(m_routing->RequestSlotsInUse(), 0);
}

void TestDanteLayerRouting::silentDeviceEndsTheReadAndFreesItsSlots()
{
    // Real time: a quiet wait any shorter could end the answering read below on a
    // loaded machine.
    m_device->With([](ArcpFakeDevice &device) {
        device.Script(ARCP_OP_NODE_QUERY, ArcpFakeDevice::Mode::Silence);
        return 0;
    });
    unsigned maxFlows = 7, flows = 7, multicast = 7, unicast = 7;
    QCOMPARE(m_routing->GetInputFlow("fake-dev", maxFlows, flows, multicast, unicast), quint32(QVZ_ERR_GENERAL));
    QCOMPARE(maxFlows + flows + multicast + unicast, 28u);
    // A device that never became ACTIVE has no latency: no zeros in its place.
    unsigned latency = 7;
    QCOMPARE(m_routing->GetLatency("fake-dev", latency), quint32(QVZ_ERR_GENERAL));
    QCOMPARE(latency, 7u);
    QCOMPARE(m_routing->RequestSlotsInUse(), 1); // the capabilities query still open

    // The next read closes the silent device; its query's slot is free again.
    m_device->With([](ArcpFakeDevice &device) {
        device.ClearScripts();
        return 0;
    });
    QCOMPARE(m_routing->GetLatency("fake-dev", latency), quint32(QVZ_SUCCESS));
    QCOMPARE(m_routing->RequestSlotsInUse(), 0);

    // Queued, the silent read raises nothing.
    m_device->With([](ArcpFakeDevice &device) {
        device.Script(ARCP_OP_NODE_QUERY, ArcpFakeDevice::Mode::Silence);
        return 0;
    });
    QCOMPARE(m_routing->RequestRoutingData(DANTE_ROUTING_REQUEST_LATENCY, "fake-dev"), quint32(QVZ_ERR_GENERAL));
    QVERIFY(m_host->Events().empty());
}

void TestDanteLayerRouting::unknownNameFails()
{
    QvzTiming::SetScalePercent(20);
    unsigned latency = 7;
    QCOMPARE(m_routing->GetLatency("nobody", latency), quint32(QVZ_ERR_GENERAL));
    unsigned maxFlows = 0, flows = 0, multicast = 0, unicast = 0;
    QCOMPARE(m_routing->GetOutputFlow("nobody", maxFlows, flows, multicast, unicast), quint32(QVZ_ERR_GENERAL));
    QCOMPARE(latency, 7u);
}

void TestDanteLayerRouting::deviceThatKeepsAnsweringEndsAtTheLimit()
{
    m_device->With([](ArcpFakeDevice &device) {
        device.Script(ARCP_OP_NODE_QUERY, ArcpFakeDevice::Mode::KeepAnswering);
        device.repeat_count = 60;
        return 0;
    });
    unsigned latency = 0;
    QCOMPARE(m_routing->GetLatency("fake-dev", latency), quint32(QVZ_ERR_DANTE_TIMEOUT));
}

void TestDanteLayerRouting::queuedReportsRaiseEvents_data()
{
    QTest::addColumn<int>("interfaces");
    QTest::newRow("one interface") << 1;
    QTest::newRow("redundant device") << 2;
}

void TestDanteLayerRouting::queuedReportsRaiseEvents()
{
    QFETCH(int, interfaces);
    std::vector<DanteMacAddress> macs = {Mac(0x01)};
    if (interfaces == 2)
        macs.push_back(Mac(0x02));
    m_host->SetMacs("fake-dev", macs);
    m_browse->NotifyNodeChanged("fake-dev", DANTE_NODE_CHANGE_ADDED, false, kDeviceId);
    m_browse->ChangeNode();

    // The report delay is taken when a report is queued; the reads then wait for the
    // device in real time.
    QvzTiming::SetScalePercent(10);
    const int delay = QvzTiming::Ms(QvzTiming::DanteFlowReportDelay);
    QElapsedTimer timer;
    timer.start();
    // Two flow reports of one device are one read; a latency report is another.
    m_routing->ReceiveListenerEvent("fake-dev", DANTE_ROUTING_REQUEST_INPUT_FLOW);
    m_routing->ReceiveListenerEvent("fake-dev", DANTE_ROUTING_REQUEST_INPUT_FLOW);
    m_routing->ReceiveListenerEvent("fake-dev", DANTE_ROUTING_REQUEST_LATENCY);
    QvzTiming::SetScalePercent(100);
    QCOMPARE(m_routing->PendingRequests(), 2);
    QCOMPARE(m_routing->Start(), quint32(QVZ_SUCCESS));
    QVERIFY(m_routing->IsActive());

    QTRY_COMPARE_WITH_TIMEOUT(int(m_host->KeptEvents().size()), 2 * interfaces, kWait);
    const qint64 elapsed = timer.elapsed();
    QCOMPARE(m_routing->PendingRequests(), 0);
    const std::vector<StEventData> events = m_host->KeptEvents();
    // The latency at once, the flows after the report delay.
    for (int k = 0; k < interfaces; ++k) {
        const StEventData &latency = events[size_t(k)];
        QCOMPARE(latency.eventNum, quint32(0x10000005));
        QCOMPARE(Word(latency, 0), 1000u);
        QCOMPARE(latency.macIndex, quint32(k));
        QCOMPARE(Bytes(latency.mac), QByteArray(reinterpret_cast<const char *>(macs[size_t(k)].data()), 6));
        const StEventData &flows = events[size_t(interfaces + k)];
        QCOMPARE(flows.eventNum, quint32(0x10000001));
        QCOMPARE(Word(flows, 0), 16u);
        QCOMPARE(Word(flows, 1), 2u);
        QCOMPARE(Word(flows, 2), 0u);
        QCOMPARE(Word(flows, 3), 2u);
        QCOMPARE(flows.macIndex, quint32(k));
        QCOMPARE(flows.port, 0u);
        QCOMPARE(flows.value, 0u);
    }
    QVERIFY2(elapsed >= delay, qPrintable(QString::number(elapsed)));
    // Each read offers both interfaces; the queue drops those without an address.
    QCOMPARE(int(m_host->Events().size()), 4);
}

void TestDanteLayerRouting::resetAndRestart()
{
    QCOMPARE(m_routing->Start(), quint32(QVZ_SUCCESS));
    QVERIFY(m_routing->IsActive());
    m_routing->Terminate();
    QVERIFY(m_routing->GetTerminated());
    QTRY_VERIFY_WITH_TIMEOUT(!m_routing->IsActive(), kWait);
    QCOMPARE(m_routing->Reset(), quint32(QVZ_SUCCESS));
    unsigned latency = 7;
    // Without a context every read fails until the next InitData.
    QCOMPARE(m_routing->GetLatency("fake-dev", latency), quint32(QVZ_ERR_GENERAL));
    m_routing->ReceiveListenerEvent("fake-dev", DANTE_ROUTING_REQUEST_LATENCY);
    QCOMPARE(m_routing->InitData(), quint32(QVZ_SUCCESS));
    QCOMPARE(m_routing->PendingRequests(), 1); // the queue outlives the reset
    QVERIFY(!m_routing->GetTerminated());
    QCOMPARE(m_routing->GetLatency("fake-dev", latency), quint32(QVZ_SUCCESS));
    QCOMPARE(latency, 1000u);
    QCOMPARE(m_routing->Start(), quint32(QVZ_SUCCESS));
    QTRY_COMPARE_WITH_TIMEOUT(m_routing->PendingRequests(), 0, kWait);
}

void TestDanteLayerRouting::resetDuringARead()
{
    // A device that keeps answering keeps the read working on the registry.
    m_device->With([](ArcpFakeDevice &device) {
        device.Script(ARCP_OP_NODE_QUERY, ArcpFakeDevice::Mode::KeepAnswering);
        device.repeat_count = 60;
        return 0;
    });
    QCOMPARE(m_routing->Start(), quint32(QVZ_SUCCESS));
    std::atomic<bool> reading{false};
    std::atomic<quint32> result{QVZ_SUCCESS};
    std::thread reader([&] {
        unsigned latency = 0;
        reading = true;
        result = m_routing->GetLatency("fake-dev", latency);
    });
    QTRY_VERIFY_WITH_TIMEOUT(reading.load(), kWait);
    QTRY_VERIFY_WITH_TIMEOUT(m_device->With([](ArcpFakeDevice &device) { return device.Count(ARCP_OP_NODE_QUERY); }) > 0,
                             kWait);
    // The context goes only once the read has let it go.
    QCOMPARE(m_routing->Reset(), quint32(QVZ_SUCCESS));
    reader.join();
    QCOMPARE(result.load(), quint32(QVZ_ERR_GENERAL));
    QVERIFY(!m_routing->IsActive());
    QCOMPARE(m_routing->RequestSlotsInUse(), 0);
}

void TestDanteLayerRouting::danteOffDoesNothing()
{
    m_host->enabled = false;
    QCOMPARE(m_routing->Start(), quint32(QVZ_SUCCESS));
    QVERIFY(!m_routing->IsActive());
    unsigned latency = 7;
    QCOMPARE(m_routing->GetLatency("fake-dev", latency), quint32(QVZ_ERR_GENERAL));
    QCOMPARE(latency, 7u);
    m_routing->ReceiveListenerEvent("fake-dev", DANTE_ROUTING_REQUEST_LATENCY);
    QCOMPARE(m_routing->PendingRequests(), 0);
    QCOMPARE(m_routing->RequestRoutingData(DANTE_ROUTING_REQUEST_LATENCY, "fake-dev"), quint32(QVZ_ERR_GENERAL));
    QCOMPARE(m_device->With([](ArcpFakeDevice &device) { return int(device.Requests().size()); }), 0);
    QVERIFY(m_host->Events().empty());
}

// The program makes the parts' calls on its workers (the facade's Dante worker, the
// pollers), never on the window's thread: so do the cases.
QVZ_TEST_WORKER_MAIN(TestDanteLayerRouting)
#include "tst_dante_layer_routing.moc"
