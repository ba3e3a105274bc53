// The device browser against the scripted DNS-SD daemon: advertised devices become
// one entry per interface with the addresses and capabilities the control requests
// tell, are subscribed and polled, and go when their adverts go; devices in safe mode
// only raise their event, and once started again normally are entries like any
// other; a device's entries are learned again after a change, one per address; a
// DNS-SD daemon missing or gone is waited for, and a stop ends the pause before the
// next browse. Lookups and the switch.

#include "DanteWarnings.h"
#include "FakeDantePartsHost.h"

#include "dante/layer/CDanteBrowse.h"
#include "dante/layer/CDanteClient.h"
#include "common/QvzTiming.h"
#include "dante/src/discovery/dnssd/dnssd_scripted.h"
#include "support/WorkerMain.h"

#include <QtTest>

#include <cstring>
#include <memory>

using dnssd::ScriptedDaemon;

namespace {

const char kArc[] = "_netaudio-arc._udp.";
const char kCmc[] = "_netaudio-cmc._udp.";
const char kSafe[] = "_dante-safe._udp.";
const uint32_t kInterface = 5;
const quint8 kDeviceId[8] = {0x00, 0x1d, 0xc1, 0xff, 0xfe, 0x12, 0x34, 0x56};
// Long enough for a loaded machine; only a hang runs it out.
const int kWait = 15000;

std::vector<uint8_t> ConmonTxt()
{
    return ScriptedDaemon::Txt({"id=001dc1fffe123456", "process=2", "vid=0000000000000001", "vba=10.0.0.255",
                                "mf=Korvane", "model=_0a0b"});
}

QByteArray Bytes(const quint8 *bytes, int size)
{
    return QByteArray(reinterpret_cast<const char *>(bytes), size);
}

QByteArray Bytes(const DanteMacAddress &mac)
{
    return Bytes(mac.data(), 6);
}

} // namespace

class TestDanteLayerBrowse : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void deviceFoundAndDropped_data();
    void deviceFoundAndDropped();
    void learnedWhenTheConmonAdvertArrives();
    void learnedOnceTheListenerRuns();
    void changedDeviceKeepsOneEntryPerAddress_data();
    void changedDeviceKeepsOneEntryPerAddress();
    void safeModeDeviceOnlyRaisesItsEvent();
    void safeModeNameEndsInItsRecord_data();
    void safeModeNameEndsInItsRecord();
    void deviceBackFromSafeModeGoesWithItsAdverts();
    void conmonOnlyAdvertIsNotEntered();
    void lookups();
    void danteOffDoesNothing();
    void stopAndRestart();
    void daemonMissingIsWaitedFor_data();
    void daemonMissingIsWaitedFor();
    void stopDuringTheRestartPause();

private:
    void Advertise(const std::string &name, bool conmon = true);
    static void Advertise(ScriptedDaemon *daemon, const std::string &name, bool conmon);
    int CountOf(const std::string &name);
    void AddDirectly(const std::string &name);

    std::unique_ptr<ScriptedDaemon> m_daemon;
    // A daemon started after the first one went; installed over it.
    std::unique_ptr<ScriptedDaemon> m_nextDaemon;
    std::unique_ptr<DanteWarnings> m_warnings;
    std::unique_ptr<FakeDantePartsHost> m_host;
    std::unique_ptr<CDanteClient> m_client;
    std::unique_ptr<CDanteBrowse> m_browse;
};

void TestDanteLayerBrowse::init()
{
    m_daemon = std::make_unique<ScriptedDaemon>();
    m_daemon->Install();
    m_warnings = std::make_unique<DanteWarnings>();
    m_host = std::make_unique<FakeDantePartsHost>();
    // Never started: the subscriptions the browser asks for stay queued for the test.
    m_client = std::make_unique<CDanteClient>(m_host.get());
    m_browse = std::make_unique<CDanteBrowse>(m_host.get());
    m_host->client = m_client.get();
    m_host->browse = m_browse.get();
    m_browse->SetUseIfIndexNum(int(kInterface));
}

void TestDanteLayerBrowse::cleanup()
{
    m_browse.reset();
    m_client.reset();
    m_host.reset();
    m_warnings.reset();
    m_nextDaemon.reset();
    m_daemon.reset();
    QvzTiming::SetScalePercent(100);
}

void TestDanteLayerBrowse::Advertise(const std::string &name, bool conmon)
{
    Advertise(m_daemon.get(), name, conmon);
}

void TestDanteLayerBrowse::Advertise(ScriptedDaemon *daemon, const std::string &name, bool conmon)
{
    daemon->AddAdvert(kInterface, name, kArc);
    daemon->SetResolveAnswer(kInterface, name, kArc, name + ".local.", 4440,
                             ScriptedDaemon::Txt({"arcp_vers=2.7.1", "router_vers=4.1.2"}));
    if (conmon) {
        daemon->AddAdvert(kInterface, name, kCmc);
        daemon->SetResolveAnswer(kInterface, name, kCmc, name + ".local.", 8800, ConmonTxt());
    }
}

int TestDanteLayerBrowse::CountOf(const std::string &name)
{
    int count = 0;
    for (const StDanteDevice &device : m_browse->Devices())
        count += device.name == name ? 1 : 0;
    return count;
}

// Enters a device as the browse thread would, without the thread.
void TestDanteLayerBrowse::AddDirectly(const std::string &name)
{
    m_browse->NotifyNodeChanged(name.c_str(), DANTE_NODE_CHANGE_ADDED, false, kDeviceId);
    m_browse->ChangeNode();
}

void TestDanteLayerBrowse::deviceFoundAndDropped_data()
{
    QTest::addColumn<int>("interfaces");
    QTest::newRow("one interface") << 1;
    QTest::newRow("redundant device") << 2;
}

void TestDanteLayerBrowse::deviceFoundAndDropped()
{
    QFETCH(int, interfaces);
    std::vector<DanteMacAddress> macs = {Mac(0x01)};
    if (interfaces == 2)
        macs.push_back(Mac(0x02));
    m_host->SetMacs("Studio-A", macs, 15);
    QCOMPARE(m_browse->Start(), quint32(QVZ_SUCCESS));
    QVERIFY(m_browse->IsActive());
    Advertise("Studio-A");

    QTRY_COMPARE_WITH_TIMEOUT(CountOf("Studio-A"), interfaces, kWait);
    // A one-interface device's entry comes with its advert, its address once the device
    // has been asked: a busy machine may look in between.
    QTRY_COMPARE_WITH_TIMEOUT(Bytes(m_browse->Devices()[0].mac, 6), Bytes(macs[0]), kWait);
    const std::vector<StDanteDevice> devices = m_browse->Devices();
    for (int k = 0; k < interfaces; ++k) {
        QCOMPARE(Bytes(devices[size_t(k)].mac, 6), Bytes(macs[size_t(k)]));
        QCOMPARE(Bytes(devices[size_t(k)].deviceId, 8), Bytes(kDeviceId, 8));
        QVERIFY(devices[size_t(k)].alive);
        quint8 mac[6] = {};
        QCOMPARE(m_browse->GetMacAddr("Studio-A", mac, unsigned(k)), quint32(QVZ_SUCCESS));
        QCOMPARE(Bytes(mac, 6), Bytes(macs[size_t(k)]));
        std::string name;
        QCOMPARE(m_browse->GetDeviceName(macs[size_t(k)].data(), &name), quint32(QVZ_SUCCESS));
        QCOMPARE(QByteArray::fromStdString(name), QByteArray("Studio-A"));
        QVERIFY(m_browse->IsAlive(macs[size_t(k)].data()));
    }
    quint8 beyond[6] = {};
    QCOMPARE(m_browse->GetMacAddr("Studio-A", beyond, unsigned(interfaces)), quint32(QVZ_ERR_GENERAL));
    QVERIFY(m_browse->IsSRateCommandSupported("Studio-A"));
    QVERIFY(m_browse->IsRedundancyCommandSupported("Studio-A"));
    // The device is subscribed once (its interfaces share the name) and each detected
    // interface polled once (the device may also have been polled for its change when
    // its ConMon advert came after the other).
    QCOMPARE(m_client->PendingRequests(), 1);
    const int polls = m_host->ClockPolls();
    QVERIFY2(polls == interfaces || polls == interfaces + 1, qPrintable(QString::number(polls)));

    m_daemon->RemoveAdvert(kInterface, "Studio-A", kArc);
    m_daemon->RemoveAdvert(kInterface, "Studio-A", kCmc);
    QTRY_COMPARE_WITH_TIMEOUT(CountOf("Studio-A"), 0, kWait);
    QVERIFY(!m_browse->IsAlive(macs[0].data()));
    std::string name;
    QCOMPARE(m_browse->GetDeviceName(macs[0].data(), &name), quint32(QVZ_ERR_GENERAL));
    // One poll per entry that went.
    QTRY_COMPARE_WITH_TIMEOUT(m_host->ClockPolls(), polls + interfaces, kWait);
    QCOMPARE(m_client->PendingRequests(), 1);
}

void TestDanteLayerBrowse::learnedWhenTheConmonAdvertArrives()
{
    m_host->SetMacs("Late", {Mac(0x11)});
    QCOMPARE(m_browse->Start(), quint32(QVZ_SUCCESS));
    // Without the ConMon advert there is no device id to ask with.
    Advertise("Late", false);
    QTRY_COMPARE_WITH_TIMEOUT(CountOf("Late"), 1, kWait);
    QCOMPARE(Bytes(m_browse->Devices()[0].mac, 6), QByteArray(6, '\0'));
    QCOMPARE(m_host->MacQueries(), 0);

    m_daemon->AddAdvert(kInterface, "Late", kCmc);
    m_daemon->SetResolveAnswer(kInterface, "Late", kCmc, "late.local.", 8800, ConmonTxt());
    QTRY_COMPARE_WITH_TIMEOUT(Bytes(m_browse->Devices()[0].mac, 6), Bytes(Mac(0x11)), kWait);
    QCOMPARE(CountOf("Late"), 1);
    QCOMPARE(m_client->PendingRequests(), 1);
}

void TestDanteLayerBrowse::learnedOnceTheListenerRuns()
{
    m_host->listenerActive = false;
    m_host->SetMacs("Quiet", {Mac(0x21)});
    QCOMPARE(m_browse->Start(), quint32(QVZ_SUCCESS));
    Advertise("Quiet");
    QTRY_COMPARE_WITH_TIMEOUT(CountOf("Quiet"), 1, kWait);
    QCOMPARE(m_host->MacQueries(), 0);
    QCOMPARE(m_client->PendingRequests(), 0);

    // The learn step asks once the listener runs.
    m_host->listenerActive = true;
    QTRY_COMPARE_WITH_TIMEOUT(Bytes(m_browse->Devices()[0].mac, 6), Bytes(Mac(0x21)), kWait);
    QCOMPARE(m_client->PendingRequests(), 1);
}

void TestDanteLayerBrowse::changedDeviceKeepsOneEntryPerAddress_data()
{
    QTest::addColumn<int>("before");
    QTest::addColumn<QList<int>>("after");
    QTest::newRow("the same two addresses") << 2 << QList<int>{1, 2};
    QTest::newRow("a new secondary interface") << 2 << QList<int>{1, 3};
    QTest::newRow("the secondary interface gone") << 2 << QList<int>{1};
    QTest::newRow("a secondary interface added") << 1 << QList<int>{1, 2};
}

void TestDanteLayerBrowse::changedDeviceKeepsOneEntryPerAddress()
{
    QFETCH(int, before);
    QFETCH(QList<int>, after);
    std::vector<DanteMacAddress> first = {Mac(1)};
    if (before == 2)
        first.push_back(Mac(2));
    m_host->SetMacs("Rack", first);
    AddDirectly("Rack");
    QCOMPARE(CountOf("Rack"), before);

    std::vector<DanteMacAddress> second;
    for (int last : after)
        second.push_back(Mac(quint8(last)));
    m_host->SetMacs("Rack", second);
    m_browse->NotifyNodeChanged("Rack", DANTE_NODE_CHANGE_MODIFIED, false, kDeviceId);
    m_browse->ChangeNode();
    QCOMPARE(Bytes(m_browse->Devices()[0].mac, 6), QByteArray(6, '\0'));
    // The learn step visits one entry a pass; a few passes come round to all.
    for (int pass = 0; pass < 4; ++pass)
        m_browse->CheckDeviceList();

    const std::vector<StDanteDevice> devices = m_browse->Devices();
    QCOMPARE(int(devices.size()), after.size());
    for (int k = 0; k < after.size(); ++k)
        QCOMPARE(Bytes(devices[size_t(k)].mac, 6), Bytes(second[size_t(k)]));
}

void TestDanteLayerBrowse::safeModeDeviceOnlyRaisesItsEvent()
{
    QCOMPARE(m_browse->Start(), quint32(QVZ_SUCCESS));
    m_daemon->AddAdvert(kInterface, "Rescue", kSafe);
    m_daemon->SetResolveAnswer(kInterface, "Rescue", kSafe, "rescue.local.", 8800,
                               ScriptedDaemon::Txt({"safe=3", "id=001dc1fffe123456", "process=1"}));
    QTRY_COMPARE_WITH_TIMEOUT(int(m_host->Events().size()), 1, kWait);
    // Its withdrawal is no new start: no second event. A device advertised after it
    // is entered only once the withdrawal has been taken.
    m_daemon->RemoveAdvert(kInterface, "Rescue", kSafe);
    m_host->SetMacs("After", {Mac(0x33)});
    Advertise("After");
    QTRY_COMPARE_WITH_TIMEOUT(CountOf("After"), 1, kWait);
    QCOMPARE(int(m_host->Events().size()), 1);

    for (const StEventData &event : m_host->Events()) {
        QCOMPARE(event.eventNum, quint32(0x10000009));
        QCOMPARE(Bytes(event.mac, 6), QByteArray(6, '\0'));
        QCOMPARE(event.macIndex, 0u);
        quint32 value = 0;
        memcpy(&value, event.eventData, sizeof value);
        QCOMPARE(value, 1u);
        QCOMPARE(event.value, 0u);
        QCOMPARE(QByteArray(event.deviceName), QByteArray("Rescue"));
    }
    QCOMPARE(CountOf("Rescue"), 0);
}

// The record's name field ends with a zero byte whatever the name's length: a name that
// does not fit loses its end, not its terminator.
void TestDanteLayerBrowse::safeModeNameEndsInItsRecord_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("kept");
    QTest::newRow("a short name") << 6 << 6;
    QTest::newRow("one byte below the field") << 127 << 127;
    QTest::newRow("the field's size") << 128 << 127;
    QTest::newRow("longer than the field") << 300 << 127;
}

void TestDanteLayerBrowse::safeModeNameEndsInItsRecord()
{
    QFETCH(int, length);
    QFETCH(int, kept);
    std::string name;
    for (int i = 0; i < length; ++i)
        name += char('a' + i % 26);
    QVERIFY(m_browse->SafeModeChanged(name.c_str(), true, DANTE_NODE_CHANGE_ADDED));
    QCOMPARE(int(m_host->Events().size()), 1);
    const StEventData event = m_host->Events().front();
    const size_t inField = qstrnlen(event.deviceName, sizeof event.deviceName);
    QVERIFY2(inField < sizeof event.deviceName, "the name fills its field without a zero byte");
    QCOMPARE(QByteArray(event.deviceName, int(inField)), QByteArray::fromStdString(name).left(kept));
}

void TestDanteLayerBrowse::deviceBackFromSafeModeGoesWithItsAdverts()
{
    m_host->SetMacs("Rescue", {Mac(0x44)});
    QCOMPARE(m_browse->Start(), quint32(QVZ_SUCCESS));
    m_daemon->AddAdvert(kInterface, "Rescue", kSafe);
    m_daemon->SetResolveAnswer(kInterface, "Rescue", kSafe, "rescue.local.", 8800,
                               ScriptedDaemon::Txt({"safe=3", "id=001dc1fffe123456", "process=1"}));
    QTRY_VERIFY_WITH_TIMEOUT(!m_host->Events().empty(), kWait);
    QCOMPARE(CountOf("Rescue"), 0);

    // It starts again normally: its adverts come (told while it is still in safe
    // mode, as its event), then the safe-mode one goes. It is an entry like any other
    // device from then on...
    Advertise("Rescue");
    QTRY_VERIFY_WITH_TIMEOUT(m_host->Events().size() >= 2, kWait);
    m_daemon->RemoveAdvert(kInterface, "Rescue", kSafe);
    QTRY_COMPARE_WITH_TIMEOUT(CountOf("Rescue"), 1, kWait);
    // ...and goes when its adverts go.
    m_daemon->RemoveAdvert(kInterface, "Rescue", kArc);
    m_daemon->RemoveAdvert(kInterface, "Rescue", kCmc);
    QTRY_COMPARE_WITH_TIMEOUT(CountOf("Rescue"), 0, kWait);
    QVERIFY(m_browse->IsActive());
}

void TestDanteLayerBrowse::conmonOnlyAdvertIsNotEntered()
{
    m_host->SetMacs("Hidden", {Mac(0x31)});
    QCOMPARE(m_browse->Start(), quint32(QVZ_SUCCESS));
    m_daemon->AddAdvert(kInterface, "Hidden", kCmc);
    m_daemon->SetResolveAnswer(kInterface, "Hidden", kCmc, "hidden.local.", 8800, ConmonTxt());
    // A device advertised with it is entered; by then the other has been seen.
    m_host->SetMacs("Shown", {Mac(0x32)});
    Advertise("Shown");
    QTRY_COMPARE_WITH_TIMEOUT(CountOf("Shown"), 1, kWait);
    QCOMPARE(CountOf("Hidden"), 0);
}

void TestDanteLayerBrowse::lookups()
{
    m_host->SetMacs("Desk", {Mac(0x41), Mac(0x42)}, 4);
    AddDirectly("Desk");

    std::string name;
    QCOMPARE(m_browse->GetDeviceName(static_cast<const void *>(kDeviceId), &name), quint32(QVZ_SUCCESS));
    QCOMPARE(QByteArray::fromStdString(name), QByteArray("Desk"));
    const quint8 otherId[8] = {1};
    QCOMPARE(m_browse->GetDeviceName(static_cast<const void *>(otherId), &name), quint32(QVZ_ERR_GENERAL));
    QCOMPARE(m_browse->GetDeviceName(static_cast<const unsigned char *>(nullptr), &name), quint32(QVZ_ERR_PARAM));
    QCOMPARE(m_browse->GetDeviceName(Mac(0x41).data(), nullptr), quint32(QVZ_ERR_PARAM));
    QCOMPARE(m_browse->GetMacAddr("Desk", nullptr, 0), quint32(QVZ_ERR_PARAM));
    QVERIFY(!m_browse->IsAlive(nullptr));

    QCOMPARE(m_browse->SetAlive("Desk", false, 1), quint32(QVZ_SUCCESS));
    QVERIFY(m_browse->IsAlive(Mac(0x41).data()));
    QVERIFY(!m_browse->IsAlive(Mac(0x42).data()));
    QCOMPARE(m_browse->SetAlive("Desk", false, 2), quint32(QVZ_ERR_GENERAL));

    QVERIFY(m_browse->IsPullupsCommandSupported("Desk"));
    QVERIFY(!m_browse->IsSRateCommandSupported("Desk"));
    QVERIFY(!m_browse->IsEncodingCommandSupported("Desk"));
    QVERIFY(!m_browse->IsPullupsCommandSupported("Nobody"));

    // A second "added" changes nothing; a removal of an unknown name neither.
    m_host->SetMacs("Desk", {Mac(0x51)});
    AddDirectly("Desk");
    m_browse->NotifyNodeChanged("Nobody", DANTE_NODE_CHANGE_REMOVED, false, nullptr);
    m_browse->ChangeNode();
    QCOMPARE(CountOf("Desk"), 2);
    QCOMPARE(Bytes(m_browse->Devices()[0].mac, 6), Bytes(Mac(0x41)));

    // A failed MAC query leaves the entry unlearned, to be asked again.
    m_host->ForgetMacs("Stage");
    AddDirectly("Stage");
    QCOMPARE(CountOf("Stage"), 1);
    m_host->SetMacs("Stage", {Mac(0x61)});
    for (int pass = 0; pass < 4; ++pass)
        m_browse->CheckDeviceList();
    QCOMPARE(Bytes(m_browse->Devices()[2].mac, 6), Bytes(Mac(0x61)));

    m_browse->InitData();
    QCOMPARE(int(m_browse->Devices().size()), 0);
    m_browse->CheckDeviceList(); // an empty list takes nothing
}

void TestDanteLayerBrowse::danteOffDoesNothing()
{
    m_host->SetMacs("Desk", {Mac(0x41)});
    AddDirectly("Desk");
    m_host->enabled = false;
    QCOMPARE(m_browse->Start(), quint32(QVZ_SUCCESS));
    QVERIFY(!m_browse->IsActive());
    QCOMPARE(m_daemon->Connections(), 0);
    std::string name = "untouched";
    QCOMPARE(m_browse->GetDeviceName(Mac(0x41).data(), &name), quint32(QVZ_SUCCESS));
    QCOMPARE(QByteArray::fromStdString(name), QByteArray("untouched"));
    quint8 mac[6] = {9, 9, 9, 9, 9, 9};
    QCOMPARE(m_browse->GetMacAddr("Desk", mac, 0), quint32(QVZ_SUCCESS));
    QCOMPARE(mac[0], quint8(9));
    QVERIFY(!m_browse->IsAlive(Mac(0x41).data()));
    QVERIFY(!m_browse->IsSRateCommandSupported("Desk"));
    m_browse->NotifyNodeChanged("Other", DANTE_NODE_CHANGE_ADDED, false, kDeviceId);
    m_host->enabled = true;
    m_browse->ChangeNode();
    QCOMPARE(CountOf("Other"), 0);
}

void TestDanteLayerBrowse::stopAndRestart()
{
    QCOMPARE(m_browse->Start(), quint32(QVZ_SUCCESS));
    QCOMPARE(m_browse->Start(), quint32(QVZ_SUCCESS)); // no second thread
    QTRY_VERIFY_WITH_TIMEOUT(m_daemon->RunningBrowses() > 0, kWait);
    QElapsedTimer timer;
    timer.start();
    m_browse->Terminate();
    QTRY_VERIFY_WITH_TIMEOUT(!m_browse->IsActive(), kWait);
    // The stop wakes the wait at once; only a hang lasts the bound.
    QVERIFY2(timer.elapsed() < 2000, qPrintable(QString::number(timer.elapsed())));
    QCOMPARE(m_daemon->Connections(), 0);

    // A reset with another interface: the next thread browses there.
    m_browse->Reset();
    m_browse->InitData();
    m_browse->SetUseIfIndexNum(7);
    m_host->SetMacs("Elsewhere", {Mac(0x71)});
    QCOMPARE(m_browse->Start(), quint32(QVZ_SUCCESS));
    QVERIFY(m_browse->IsActive());
    m_daemon->AddAdvert(7, "Elsewhere", kArc);
    m_daemon->SetResolveAnswer(7, "Elsewhere", kArc, "elsewhere.local.", 4440,
                               ScriptedDaemon::Txt({"arcp_vers=2.7.1", "router_vers=4.1.2"}));
    QTRY_COMPARE_WITH_TIMEOUT(CountOf("Elsewhere"), 1, kWait);
}

void TestDanteLayerBrowse::daemonMissingIsWaitedFor_data()
{
    QTest::addColumn<bool>("lostWhileBrowsing");
    QTest::newRow("no daemon at the start") << false;
    QTest::newRow("the daemon gone while browsing") << true;
}

void TestDanteLayerBrowse::daemonMissingIsWaitedFor()
{
    QFETCH(bool, lostWhileBrowsing);
    QvzTiming::SetScalePercent(10);
    m_host->SetMacs("Known", {Mac(0x81)});
    m_host->SetMacs("Back", {Mac(0x82)});
    if (lostWhileBrowsing) {
        QCOMPARE(m_browse->Start(), quint32(QVZ_SUCCESS));
        Advertise("Known");
        QTRY_COMPARE_WITH_TIMEOUT(CountOf("Known"), 1, kWait);
        m_daemon->CloseDaemon();
    } else {
        m_daemon->SetRefuseConnections(true);
        QCOMPARE(m_browse->Start(), quint32(QVZ_SUCCESS));
    }
    // Told once; the browse waits for a daemon.
    QTRY_COMPARE_WITH_TIMEOUT(DanteWarnings::Count(), 1, kWait);
    QVERIFY(m_browse->IsActive());

    ScriptedDaemon *daemon = m_daemon.get();
    if (lostWhileBrowsing) {
        m_nextDaemon = std::make_unique<ScriptedDaemon>();
        m_nextDaemon->Install();
        daemon = m_nextDaemon.get();
        Advertise(daemon, "Known", true);
    } else {
        m_daemon->SetRefuseConnections(false);
    }
    Advertise(daemon, "Back", true);
    QTRY_COMPARE_WITH_TIMEOUT(CountOf("Back"), 1, kWait);
    // The entry comes with the advert; its address once the device has been asked.
    const auto backMac = [this] {
        for (const StDanteDevice &device : m_browse->Devices()) {
            if (device.name == "Back")
                return Bytes(device.mac, 6);
        }
        return QByteArray();
    };
    QTRY_COMPARE_WITH_TIMEOUT(backMac(), Bytes(Mac(0x82)), kWait);
    // A device still advertised keeps its one entry.
    QCOMPARE(CountOf("Known"), lostWhileBrowsing ? 1 : 0);
    QVERIFY(m_browse->IsActive());
    QCOMPARE(DanteWarnings::Count(), 1);
    m_browse->Terminate();
    QTRY_VERIFY_WITH_TIMEOUT(!m_browse->IsActive(), kWait);
}

void TestDanteLayerBrowse::stopDuringTheRestartPause()
{
    // A pause far longer than the test waits: only the stop can end it.
    const int pass = 2 * kWait;
    m_browse->SetRestartPassMs(pass);
    m_daemon->SetRefuseConnections(true);
    QCOMPARE(m_browse->Start(), quint32(QVZ_SUCCESS));
    QTRY_COMPARE_WITH_TIMEOUT(DanteWarnings::Count(), 1, kWait);
    // Told just before the pause: by now the thread waits in it.
    QTest::qWait(200);
    QVERIFY(m_browse->IsActive());
    QElapsedTimer timer;
    timer.start();
    m_browse->Terminate();
    QTRY_VERIFY_WITH_TIMEOUT(!m_browse->IsActive(), kWait);
    QVERIFY2(timer.elapsed() < pass / 2, qPrintable(QString::number(timer.elapsed())));
}

// The program makes the parts' calls on its workers (the facade's Dante worker, the
// pollers), never on the window's thread: so do the cases.
QVZ_TEST_WORKER_MAIN(TestDanteLayerBrowse)
#include "tst_dante_layer_browse.moc"
