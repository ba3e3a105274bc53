// Dante devices and access points: the Dante passes and what a failed request keeps,
// the per-device name thread, the clock status, the access-point radios, and the
// wireless-client test.

#include "RegistryFixture.h"

#include <QTextStream>
#include <QtTest>

using namespace RegistryTest;

namespace {

// Both flags go by address into the detail passes called below. They live outside the fixture, so
// init() has to lower them again, and no test here raises one: the passes run to their natural
// end.
std::atomic<bool> g_stop{false};
std::atomic<bool> g_restart{false};

// Builds one fake device whose answers are known numbers, so a test can follow a value from here
// into the registry: maxFlows 32 comes back as GetInputFlowMax() 32, and flowsInUse 2 as
// GetInputFlow() 2. The sample rate is not set here, although the full pass stores 48000 for it.
FakeNetworkController::Device DanteDevice(const char *name)
{
    FakeNetworkController::Device d;
    d.danteName = name;
    d.manufacturer = "Audio Maker";
    d.product = "Stagebox 16";
    d.inputFlows.maxFlows = 32;
    d.inputFlows.flowsInUse = 2;
    d.outputFlows.maxFlows = 32;
    d.outputFlows.unicastFlows = 1;
    d.latency = 1000;
    // The connect port is left alone in this device, and the full pass then reports these primary
    // figures. lightDetailPass moves it to the secondary port to get the other pair.
    d.portStatus.primaryTxUtilization = 5;
    d.portStatus.primaryRxErrors = 1;
    d.ifStatus.redundancy = 1;
    d.ifStatus.primaryLinkSpeed = 1000;
    d.ifStatus.primaryLinkStatus = 1;
    d.mute = true;
    d.locked = false;
    // Two entries, which clockStatus counts again after the clock request.
    d.portStates = {QStringLiteral("Locked"), QStringLiteral("-")};
    d.pullUpDown = 2;
    return d;
}

} // namespace

// Drives the registry against a fake facade and a fake host. A test places a device under its own
// Mac(n), calls a pass or starts a thread, and then compares three things: the stored record, the
// requests the facade logged, and the notices the host counted. Failures are injected by request
// name. Work done in threads is polled with a time limit of five seconds, because it ends at no
// fixed moment.
class TestRegistryDante : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void commonInfo();
    void fullDetailPass();
    void failedRequestsKeepStoredValues();
    void lightDetailPass();
    void clockStatus();
    void nameThreadForANewDevice_data();
    void nameThreadForANewDevice();
    void nameThreadForAKnownDevice();
    void nameThreadStopsBetweenItsRequests();
    void oneNameThreadPerDeviceUntilReaped();
    void accessPointRadios_data();
    void accessPointRadios();
    void accessPointWithoutLinks();
    void wirelessClient();
    void danteRecordOperations();

private:
    // Owns the registry, the facade and the host of the running test. The exact counts compared
    // below rely on a new fixture for each test and data row, since a shared one would carry over
    // earlier notices, calls and records.
    std::unique_ptr<Fixture> m_f;
};

void TestRegistryDante::initTestCase()
{
    // Runs once, ahead of the first init(), so every fixture is created with the timing scale and
    // the data folder already in place.
    QvzTiming::SetScalePercent(1);
    PrepareDataFolder();
}

void TestRegistryDante::init()
{
    g_stop = false;
    g_restart = false;
    m_f.reset(new Fixture);
    // Dante is on by default here. The access-point and wireless-client tests turn it off
    // themselves before they fill the registry.
    m_f->host.danteEnabled = true;
}

void TestRegistryDante::cleanup()
{
    // QtTest calls this even when a check has failed and returned early from the test, so the
    // fixture is released on that path too.
    m_f.reset();
}

// Separates the two notices of the common pass. The tree notification follows a changed name,
// while the detail notice follows a changed name or a selected device. The detail count therefore
// goes 1 (new name), 1 (same name, not selected), 2 (same name, selected).
void TestRegistryDante::commonInfo()
{
    CModelInfo &r = *m_f->registry;
    const QByteArray mac = Mac(1);
    m_f->facade.SetDevice(mac, DanteDevice("Console-1"));
    QCOMPARE(r.GetDanteCommonInfo(&g_stop, &g_restart, mac), 0);
    CModelDataInfo record;
    r.GetModelDataInfo(mac, record);
    QCOMPARE(record.GetModelName(), QStringLiteral("Console-1"));
    QVERIFY(record.GetModelTypeDante());
    FakeRegistryNetwork &net = m_f->host.network;
    QCOMPARE(net.read(net.notifications).size(), 1); // a new name: the tree is redrawn
    QCOMPARE(net.read(net.notifications).at(0).first, 1u);
    QCOMPARE(net.read(net.notifications).at(0).second, QStringLiteral("Dante DevName Update."));
    QCOMPARE(m_f->host.detailUpdates.load(), 1);

    // The same name again: stored, the detail view told only when selected, no tree update.
    QCOMPARE(r.GetDanteCommonInfo(&g_stop, &g_restart, mac), 0);
    QCOMPARE(net.read(net.notifications).size(), 1);
    QCOMPARE(m_f->host.detailUpdates.load(), 1);
    m_f->host.Select(mac);
    QCOMPARE(r.GetDanteCommonInfo(&g_stop, &g_restart, mac), 0);
    QCOMPARE(m_f->host.detailUpdates.load(), 2);

    // The name is the one thing this pass must have, so its failure is the result of the pass. The
    // full detail pass, by contrast, still returns 0 when its name request fails.
    m_f->facade.Fail(QStringLiteral("GetDanteDeviceName"), 0x50010002u);
    QCOMPARE(r.GetDanteCommonInfo(&g_stop, &g_restart, mac), -1);
}

// Follows every group of values through one complete pass: names, flows, rates, port and interface
// figures, clock and pull-up. It then checks the notices and the order of the requests.
void TestRegistryDante::fullDetailPass()
{
    CModelInfo &r = *m_f->registry;
    const QByteArray mac = Mac(2);
    m_f->facade.SetDevice(mac, DanteDevice("Stage-A"));
    // Selected before the pass because the Dante detail notice counted below goes to the displayed
    // device. The clock notice does not depend on the selection: lightDetailPass gets one from a
    // full pass over an unselected device.
    m_f->host.Select(mac);
    r.SetDanteTrafficClearFlg(true);
    QCOMPARE(r.GetDanteDetailInfo(&g_stop, &g_restart, mac), 0);
    QVERIFY(m_f->facade.lastClearErrors()); // the clear request reached the device
    // The flag works once: the pass takes it along with its statistics request and lowers it, so
    // the next pass does not clear the device's counters again.
    QVERIFY(!r.GetDanteTrafficClearFlg());
    CDanteInfo info;
    r.GetDanteInfo(mac, info);
    QCOMPARE(info.GetDeviceName(), QStringLiteral("Stage-A"));
    QCOMPARE(info.GetProductType(), QStringLiteral("Stagebox 16"));
    QCOMPARE(info.GetInputFlowMax(), 32u);
    QCOMPARE(info.GetInputFlow(), 2u);
    QCOMPARE(info.GetOutputFlowUnicast(), 1u);
    QCOMPARE(info.GetFrequency(), 48000u);
    QCOMPARE(info.GetTxUtilization(), 5u);
    QCOMPARE(info.GetRxError(), 1u);
    QCOMPARE(info.GetPrimaryLinkSpeed(), 1000u);
    QVERIFY(info.GetMuteStatus());
    QVERIFY(!info.GetLockStatus());
    QCOMPARE(info.GetPullUpDownStatus(), 2u);
    CModelDataInfo record;
    r.GetModelDataInfo(mac, record);
    QCOMPARE(record.GetModelName(), QStringLiteral("Stage-A"));
    QCOMPARE(m_f->host.danteInfoUpdates.load(), 1);
    QCOMPARE(m_f->host.danteClockUpdates.load(), 1);
    // Eleven requests, in the order of the pass.
    QStringList dante;
    // Keeps the logged names that begin with GetDante, so other requests in the log cannot disturb
    // the comparison of the order.
    for (const QString &call : m_f->facade.calls()) {
        if (call.startsWith(QLatin1String("GetDante")))
            dante.append(call);
    }
    QCOMPARE(dante, QStringList({"GetDanteDeviceName", "GetDanteManufacturerName", "GetDanteInputFlow",
                                 "GetDanteOutputFlow", "GetDanteSampleRate", "GetDanteBitDepth", "GetDanteLatency",
                                 "GetDantePortStatus", "GetDanteIfStatus", "GetDanteClockStatus",
                                 "GetDantePullUpDown"}));
}

// A first pass fills the record, then the same pass runs with all eleven requests failing. What
// remains afterwards shows which values survive a failure and which are replaced by a mark.
void TestRegistryDante::failedRequestsKeepStoredValues()
{
    CModelInfo &r = *m_f->registry;
    const QByteArray mac = Mac(3);
    m_f->facade.SetDevice(mac, DanteDevice("Amp-7"));
    QCOMPARE(r.GetDanteDetailInfo(&g_stop, &g_restart, mac), 0);
    r.SetDanteTrafficClearFlg(true);
    // Every request fails now (the device has left the browse list for a moment).
    for (const char *op : {"GetDanteDeviceName", "GetDanteManufacturerName", "GetDanteInputFlow",
                           "GetDanteOutputFlow", "GetDanteSampleRate", "GetDanteBitDepth", "GetDanteLatency",
                           "GetDantePortStatus", "GetDanteIfStatus", "GetDanteClockStatus", "GetDantePullUpDown"})
        m_f->facade.Fail(QString::fromLatin1(op), 0x50010002u);
    // A failed request is passed over and the next one is still made, so the pass as a whole
    // reports 0 even though nothing was read.
    QCOMPARE(r.GetDanteDetailInfo(&g_stop, &g_restart, mac), 0);
    QVERIFY(!r.GetDanteTrafficClearFlg()); // cleared after the statistics request, failed or not
    CDanteInfo info;
    r.GetDanteInfo(mac, info);
    QCOMPARE(info.GetDeviceName(), QStringLiteral("Amp-7")); // never replaced by an empty name
    QCOMPARE(info.GetProductType(), QStringLiteral("Stagebox 16"));
    QCOMPARE(info.GetInputFlowMax(), 32u);
    QCOMPARE(info.GetFrequency(), 48000u);
    QCOMPARE(info.GetLatency(), 1000u);
    QCOMPARE(info.GetPullUpDownStatus(), 2u);
    QVERIFY(info.GetMuteStatus());
    // The error count and the two utilisations below depend on the same failed port status request
    // but are treated differently: the count keeps its last reading of 1, while the utilisation of
    // 5 gives way to the unknown mark.
    QCOMPARE(info.GetRxError(), 1u);
    // A utilisation that could not be read is marked as unknown.
    QCOMPARE(info.GetTxUtilization(), 0xFFFFFFFFu);
    QCOMPARE(info.GetRxUtilization(), 0xFFFFFFFFu);
    CModelDataInfo record;
    r.GetModelDataInfo(mac, record);
    QCOMPARE(record.GetModelName(), QStringLiteral("Amp-7"));
}

// The light pass makes three requests and takes the rest from the record. It therefore needs an
// earlier full pass, here the one that stored the connect port.
void TestRegistryDante::lightDetailPass()
{
    CModelInfo &r = *m_f->registry;
    const QByteArray mac = Mac(4);
    FakeNetworkController::Device d = DanteDevice("Mic-2");
    // Set before the full pass, since the light pass does not ask for the interface status and
    // would not notice a later change of the port.
    d.ifStatus.connectPort = DANTE_CONNECT_PORT_SECONDARY;
    d.portStatus.secondaryTxUtilization = 40;
    d.portStatus.secondaryRxErrors = 9;
    m_f->facade.SetDevice(mac, d);
    QCOMPARE(r.GetDanteDetailInfo(&g_stop, &g_restart, mac), 0);
    // Changes two values the light pass reads again. The secondary error count is not touched, so
    // it must still be 9 afterwards, while latency goes from 1000 to 2000 and utilisation from 40
    // to 41.
    m_f->facade.Edit(mac, [](FakeNetworkController::Device &dev) {
        dev.latency = 2000;
        dev.portStatus.secondaryTxUtilization = 41;
    });
    // Drops the eleven requests of the full pass from the log, so that the list compared below
    // holds the light pass alone.
    m_f->facade.clearCalls();
    m_f->host.Select(mac);
    QCOMPARE(r.GetDanteDetailInfo2nd(&g_stop, &g_restart, mac), 0);
    QCOMPARE(m_f->facade.calls(), QStringList({"GetDanteDeviceName", "GetDanteLatency", "GetDantePortStatus"}));
    CDanteInfo info;
    r.GetDanteInfo(mac, info);
    QCOMPARE(info.GetLatency(), 2000u);
    QCOMPARE(info.GetTxUtilization(), 41u); // the stored connect port is the secondary interface
    QCOMPARE(info.GetRxError(), 9u);
    QCOMPARE(m_f->host.danteInfoUpdates.load(), 1);
    QCOMPARE(m_f->host.danteClockUpdates.load(), 1); // only the full pass told the clock view

    // The two failures weigh differently in this pass: a failed latency request gives -1, while a
    // failed port status request still gives 0 and marks the utilisation as unknown.
    m_f->facade.Fail(QStringLiteral("GetDanteLatency"), 0x50010002u);
    QCOMPARE(r.GetDanteDetailInfo2nd(&g_stop, &g_restart, mac), -1);
    // Without this the latency request would go on failing and the pass would return -1 before the
    // port status case could be judged.
    m_f->facade.ClearFailures();
    m_f->facade.Fail(QStringLiteral("GetDantePortStatus"), 0x50010002u);
    r.SetDanteTrafficClearFlg(true);
    QCOMPARE(r.GetDanteDetailInfo2nd(&g_stop, &g_restart, mac), 0);
    QVERIFY(!r.GetDanteTrafficClearFlg());
    r.GetDanteInfo(mac, info);
    QCOMPARE(info.GetTxUtilization(), 0xFFFFFFFFu);
}

// The clock request fills an existing record but does not create one. It is also the source of the
// mute state and the port states, as no other request is made in this test.
void TestRegistryDante::clockStatus()
{
    CModelInfo &r = *m_f->registry;
    const QByteArray mac = Mac(5);
    m_f->facade.SetDevice(mac, DanteDevice("Clock"));
    QCOMPARE(r.GetClockStatus(mac, false), 0); // no record: nothing stored, no notice
    QCOMPARE(m_f->host.danteClockUpdates.load(), 0);
    // Storing a name creates the record that the first call lacked, and the same request now has a
    // place to put its answer.
    r.SetDanteDeviceName(mac, QStringLiteral("Clock"));
    QCOMPARE(r.GetClockStatus(mac, true), 0);
    QCOMPARE(m_f->host.danteClockUpdates.load(), 1);
    CDanteInfo info;
    r.GetDanteInfo(mac, info);
    QVERIFY(info.GetMuteStatus());
    QCOMPARE(info.GetPortState().size(), 2);
    m_f->facade.Fail(QStringLiteral("GetDanteClockStatus"), 0x50010001u);
    QCOMPARE(r.GetClockStatus(mac, true), -1);
    QCOMPARE(r.GetClockStatus(QByteArray::fromHex("0102"), true), -1);
}

// The first two columns set the scene and the last three are expectations. labelMaker is the maker
// already on the label, and an empty one means that none was set.
void TestRegistryDante::nameThreadForANewDevice_data()
{
    QTest::addColumn<bool>("makerAnswers");
    QTest::addColumn<QString>("labelMaker");
    QTest::addColumn<QString>("maker");
    QTest::addColumn<QString>("product");
    QTest::addColumn<QString>("labelModel");

    QTest::newRow("maker answers, no maker yet") << true << "" << "Audio Maker" << "Stagebox 16" << "Stagebox 16";
    // The label holds the text that the OUI list gives for the address, so it counts as a default
    // and the device's own answer replaces it.
    QTest::newRow("maker answers, maker from the OUI list") << true << "Example Networks" << "Audio Maker"
                                                            << "Stagebox 16" << "Stagebox 16";
    // This text differs from the list's entry, so it is taken as typed by the user and kept. The
    // product name is still filled in.
    QTest::newRow("maker answers, maker the user typed") << true << "My maker" << "My maker" << "Stagebox 16"
                                                         << "Stagebox 16";
    // The maker request also brings the product, so its failure leaves both empty, and the label's
    // model name with them. The device name, read before it, is stored all the same.
    QTest::newRow("maker request fails") << false << "" << "" << "" << "";
}

void TestRegistryDante::nameThreadForANewDevice()
{
    QFETCH(bool, makerAnswers);
    QFETCH(QString, labelMaker);
    QFETCH(QString, maker);
    QFETCH(QString, product);
    QFETCH(QString, labelModel);
    CModelInfo &r = *m_f->registry;
    // Gives the OUI 020000 the maker Example Networks, which is the labelMaker text of the second
    // row. That match is how a maker from the list is told apart from one the user typed.
    QByteArray oui("note\n020000 (base 16) Example Networks\n");
    QTextStream in(&oui);
    r.SetOuiFileData(in);
    const QByteArray mac = Mac(6);
    m_f->facade.SetDevice(mac, DanteDevice("Stagebox-6"));
    if (!makerAnswers)
        m_f->facade.Fail(QStringLiteral("GetDanteManufacturerName"), 0x50010002u);
    // The label is prepared before the thread starts, because the thread decides from the maker it
    // finds there whether to replace it.
    r.SetLabelSettingDefaultModelName(mac, QString());
    if (!labelMaker.isEmpty())
        r.ChangeModelMaker(mac, labelMaker);

    r.StartDanteDevNameUpdateThread(mac);
    // Raised in every row, also when the maker request fails, since the new name alone is enough.
    // The second wait makes sure that the thread has ended before its results are read.
    QTRY_VERIFY_WITH_TIMEOUT(m_f->host.network.findDante.load(), 5000);
    QTRY_VERIFY_WITH_TIMEOUT(r.IsFinishDanteDevNameUpdateThread(), 5000);
    CModelDataInfo record;
    r.GetModelDataInfo(mac, record);
    QCOMPARE(record.GetModelName(), QStringLiteral("Stagebox-6"));
    QVERIFY(record.GetModelTypeDante());
    QCOMPARE(record.GetDanteInfo().GetProductType(), product);
    CModelLabelInfo label;
    r.GetModelLabelInfo(mac, label);
    QCOMPARE(label.GetModelMaker(), maker);
    QCOMPARE(label.GetModelName(), labelModel);
}

// With name, product and maker all present, the thread has just the name to check. An unchanged
// name costs one request and leaves findDante down; a changed one raises it.
void TestRegistryDante::nameThreadForAKnownDevice()
{
    CModelInfo &r = *m_f->registry;
    const QByteArray mac = Mac(7);
    m_f->facade.SetDevice(mac, DanteDevice("Known"));
    r.SetDanteDeviceName(mac, QStringLiteral("Known"));
    r.SetDanteProductType(mac, QStringLiteral("Product"));
    r.SetLabelSettingDefaultModelName(mac, QString());
    r.ChangeModelMaker(mac, QStringLiteral("Typed maker"));
    r.StartDanteDevNameUpdateThread(mac);
    // findDante stays false for an unchanged name and cannot be waited for, so the request count
    // shows that the thread has done its work.
    QTRY_VERIFY_WITH_TIMEOUT(m_f->facade.count(QStringLiteral("GetDanteDeviceName")) == 1, 5000);
    QTRY_VERIFY_WITH_TIMEOUT(r.IsFinishDanteDevNameUpdateThread(), 5000);
    QCOMPARE(m_f->facade.calls(), QStringList{QStringLiteral("GetDanteDeviceName")});
    QVERIFY(!m_f->host.network.findDante.load());

    // A new name is stored and makes the tree update.
    m_f->facade.Edit(mac, [](FakeNetworkController::Device &d) { d.danteName = "Renamed"; });
    // The wait above has reaped the first thread. Otherwise this start would be ignored, because
    // one thread per device is allowed.
    r.StartDanteDevNameUpdateThread(mac);
    QTRY_VERIFY_WITH_TIMEOUT(m_f->host.network.findDante.load(), 5000);
    QTRY_VERIFY_WITH_TIMEOUT(r.IsFinishDanteDevNameUpdateThread(), 5000);
    CModelDataInfo record;
    r.GetModelDataInfo(mac, record);
    QCOMPARE(record.GetModelName(), QStringLiteral("Renamed"));
}

// Holds the thread inside its name request while the stop is asked for. The answer that arrives is
// still stored, but the maker request that would follow is not made.
void TestRegistryDante::nameThreadStopsBetweenItsRequests()
{
    CModelInfo &r = *m_f->registry;
    const QByteArray mac = Mac(8);
    m_f->facade.SetDevice(mac, DanteDevice("Late"));
    {
        CallGate gate(m_f->facade, QStringLiteral("GetDanteDeviceName"));
        r.StartDanteDevNameUpdateThread(mac);
        // The stop must come while the request is under way. If End() ran earlier, the thread
        // could leave before reading the name, and the last check would fail.
        QVERIFY(gate.WaitEntered());
        r.End(); // asks the Dante-name threads to stop
        gate.Release();
    }
    QTRY_VERIFY_WITH_TIMEOUT(r.IsEndComplete(), 5000);
    QCOMPARE(m_f->facade.count(QStringLiteral("GetDanteManufacturerName")), 0);
    CModelDataInfo record;
    r.GetModelDataInfo(mac, record);
    QCOMPARE(record.GetModelName(), QStringLiteral("Late")); // the name read is kept
}

// A device keeps its thread entry until IsFinishDanteDevNameUpdateThread() removes it. Until then
// a further start does nothing, even when the thread has already ended.
void TestRegistryDante::oneNameThreadPerDeviceUntilReaped()
{
    CModelInfo &r = *m_f->registry;
    const QByteArray mac = Mac(9);
    m_f->facade.SetDevice(mac, DanteDevice("Once"));
    r.StartDanteDevNameUpdateThread(mac);
    r.StartDanteDevNameUpdateThread(mac);
    QCOMPARE(r.DanteDevNameUpdateThreadCount(), 1);
    QTRY_VERIFY_WITH_TIMEOUT(m_f->host.network.findDante.load(), 5000);
    // Gives the thread time to end after its last visible step. Polling the finish check instead
    // would reap the entry, and the finished but unreaped state could not be tested.
    QTest::qWait(20);
    r.StartDanteDevNameUpdateThread(mac); // finished but not reaped: still counts
    QCOMPARE(r.DanteDevNameUpdateThreadCount(), 1);
    QTRY_VERIFY_WITH_TIMEOUT(r.IsFinishDanteDevNameUpdateThread(), 5000);
    QCOMPARE(r.DanteDevNameUpdateThreadCount(), 0);
    r.StartDanteDevNameUpdateThread(mac);
    QCOMPARE(r.DanteDevNameUpdateThreadCount(), 1);
    // Four starts have led to two name requests: the second and third were ignored because an
    // entry was still present.
    QTRY_COMPARE_WITH_TIMEOUT(m_f->facade.count(QStringLiteral("GetDanteDeviceName")), 2, 5000);

    r.StartDanteMakerUpdateThread(mac);
    QTRY_VERIFY_WITH_TIMEOUT(r.IsFinishDanteMakerUpdateThread(), 5000);
}

// The model and the three states after it are inputs, and the last four columns are expectations.
// The model decides which extra radios are asked for, and the state of the second 5 GHz radio
// decides whether the 6 GHz one is.
void TestRegistryDante::accessPointRadios_data()
{
    QTest::addColumn<QString>("model");
    QTest::addColumn<bool>("second5Usable");
    QTest::addColumn<bool>("sixEnabled");
    QTest::addColumn<bool>("sixUsable");
    QTest::addColumn<bool>("readsSecond5");
    QTest::addColumn<bool>("readsSix");
    QTest::addColumn<bool>("zone6");
    QTest::addColumn<bool>("binding");

    QTest::newRow("no extra radios") << "JQZ502" << false << false << false << false << false << false << false;
    QTest::newRow("second 5 GHz radio") << "JQZ613" << true << false << false << true << false << false << false;
    QTest::newRow("both, second 5 GHz usable: 6 GHz not read") << "JQZ623" << true << true << true << true << false
                                                               << false << false;
    // The 6 GHz radio is read here and answers enabled but not usable. That is stored as zone off
    // and binding on, not as a working radio.
    QTest::newRow("both, second 5 GHz not usable: 6 GHz read") << "JQZ623" << false << true << false << true << true
                                                               << false << true;
}

void TestRegistryDante::accessPointRadios()
{
    QFETCH(QString, model);
    QFETCH(bool, second5Usable);
    QFETCH(bool, sixEnabled);
    QFETCH(bool, sixUsable);
    QFETCH(bool, readsSecond5);
    QFETCH(bool, readsSix);
    QFETCH(bool, zone6);
    QFETCH(bool, binding);
    CModelInfo &r = *m_f->registry;
    m_f->host.danteEnabled = false;
    const QByteArray mac = Mac(10);
    FakeNetworkController::Device d;
    // Port 1 has a speed, which counts as a link. Without one the radios would not be asked at
    // all, as accessPointWithoutLinks shows.
    d.portSpeed = {{1, 6}};
    // Each pair is enabled, then usable, keyed by radio number: 1 is 2.4 GHz, 2 is 5 GHz, 18 the
    // second 5 GHz and 3 the 6 GHz radio. Radio 2 is enabled but not usable, so its zone must be
    // stored as off.
    d.radios = {{1, {true, true}}, {2, {true, false}}, {18, {second5Usable, second5Usable}},
                {3, {sixEnabled, sixUsable}}};
    m_f->facade.SetDevice(mac, d);
    StSearchReply reply{};
    memcpy(reply.mac, mac.constData(), 6);
    qstrcpy(reply.modelName, model.toLatin1().constData());
    reply.portCount = 1;
    // Creates the record with its model name and its single port. The pass needs both, the name to
    // choose the radios and the port to look for a link.
    r.SetModelDataInfoList(&reply);
    m_f->host.Select(mac);
    r.GetWlapDetailInfo(&g_stop, &g_restart, mac);
    QCOMPARE(m_f->facade.count(QStringLiteral("GetWirelessApEnable:18")), readsSecond5 ? 1 : 0);
    QCOMPARE(m_f->facade.count(QStringLiteral("GetWirelessApEnable:3")), readsSix ? 1 : 0);
    CWirelessInfo radios;
    r.GetWlessApInfo(mac, radios);
    QVERIFY(radios.GetZone24GHzEnable());
    QVERIFY(!radios.GetZone50GHzEnable());
    // False has two causes here: the radio was not asked, or it answered as not usable.
    QCOMPARE(radios.GetZone50GHzEnable_2(), readsSecond5 && second5Usable);
    QCOMPARE(radios.GetZone60GHzEnable(), zone6);
    QCOMPARE(radios.GetZone60GHzBinding(), binding);
    QList<CModelPortInfo> ports;
    r.GetModelPortInfo(mac, ports);
    QCOMPARE(ports.size(), 1);
    QCOMPARE(ports.at(0).GetPoeStatus(), 1u);
    QCOMPARE(m_f->host.wirelessUpdates.load(), 1);
}

// An access point with no linked port is a normal case: the pass returns 0, skips the radios and
// leaves the stored radio state alone.
void TestRegistryDante::accessPointWithoutLinks()
{
    CModelInfo &r = *m_f->registry;
    m_f->host.danteEnabled = false;
    const QByteArray mac = Mac(11);
    m_f->facade.SetDevice(mac, FakeNetworkController::Device());
    StSearchReply reply{};
    memcpy(reply.mac, mac.constData(), 6);
    qstrcpy(reply.modelName, "JQZ802");
    reply.portCount = 2;
    r.SetModelDataInfoList(&reply);
    CWirelessInfo radios;
    // Set by hand so that an overwrite would show. A pass that reset the radios would turn it to
    // false.
    radios.SetZone24GHzEnable(true);
    r.SetWlessApInfo(mac, radios);
    QCOMPARE(r.GetWlapDetailInfo(&g_stop, &g_restart, mac), 0);
    QCOMPARE(m_f->facade.count(QStringLiteral("GetWirelessApEnable:1")), 0);
    r.GetWlessApInfo(mac, radios);
    QVERIFY(radios.GetZone24GHzEnable()); // left as it was
    QList<CModelPortInfo> ports;
    r.GetModelPortInfo(mac, ports);
    QCOMPARE(ports.size(), 2);
    QCOMPARE(ports.at(0).GetPortStatus(), 0u);

    // A port speed that cannot be read is an error and ends in -1, unlike ports that answer
    // without a link.
    m_f->facade.Fail(QStringLiteral("GetPortSpeed"), 0x50000002u, 2);
    QCOMPARE(r.GetWlapDetailInfo(&g_stop, &g_restart, mac), -1);
}

// Two terminals hang on the same access point, and just one of them is wireless. The answer needs
// the registry's records as well as the network rows, so the client is not recognised until it has
// been added.
void TestRegistryDante::wirelessClient()
{
    CModelInfo &r = *m_f->registry;
    m_f->host.danteEnabled = false;
    const QByteArray ap = Mac(12);
    const QByteArray client = Mac(13);
    const QByteArray wired = Mac(14);
    r.SetModelDataModelName(ap, QStringLiteral("JQZ512"));
    m_f->host.network.set([&] {
        // The client's row has port 0xFFFFFFFF, meaning no wired port, while the other terminal
        // sits on port 1. The registry entries below follow the same split with ports 0 and 1.
        m_f->host.network.rows = {CCompareMatchInfo(ap, 0xFFFFFFFFu, client, NETWORK_STATUS_OK),
                                  CCompareMatchInfo(ap, 1, wired, NETWORK_STATUS_OK)};
    });
    QVERIFY(!r.IsWirelessConnectTerm(client)); // not in the registry
    r.SetModelDataInfoList(ap, 0, client);
    r.SetModelDataInfoList(ap, 1, wired);
    QVERIFY(r.IsWirelessConnectTerm(client));
    QVERIFY(!r.IsWirelessConnectTerm(wired));
}

void TestRegistryDante::danteRecordOperations()
{
    CModelInfo &r = *m_f->registry;
    const QByteArray mac = Mac(15);
    QCOMPARE(r.IsDanteDevice(mac), -1); // the Dante layer does not know it
    m_f->facade.SetDevice(mac, DanteDevice("Dev"));
    QCOMPARE(r.IsDanteDevice(mac), 0);
    // The text has five bytes, one short of a MAC address, and gives the same -1 as an unknown
    // device.
    QCOMPARE(r.IsDanteDevice(QByteArray("short")), -1);

    QCOMPARE(r.SetDanteProductType(mac, QStringLiteral("P")), 0); // creates the record
    CDanteInfo info;
    r.GetDanteInfo(mac, info);
    QCOMPARE(info.GetProductType(), QStringLiteral("P"));
    r.SetDanteDeviceName(mac, QStringLiteral("Dev"));
    // The two clears together take away the name and the Dante mark, while the record can still be
    // read afterwards.
    r.ClearDanteInfo(mac);
    r.ClearModelTypeDante(mac);
    CModelDataInfo record;
    r.GetModelDataInfo(mac, record);
    QVERIFY(!record.GetModelTypeDante());
    QVERIFY(record.GetModelName().isEmpty());
    // Clearing an address that has no record succeeds and does nothing, so callers need not look
    // it up first.
    QCOMPARE(r.ClearDanteInfo(Mac(16)), 0);
    QCOMPARE(r.ClearModelTypeDante(Mac(16)), 0);
}

QTEST_GUILESS_MAIN(TestRegistryDante)
#include "tst_registry_dante.moc"
