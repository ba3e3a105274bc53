// The network model's event names over the real registry and tree: the intake
// refuses what the tree and the registry refuse, the Dante record's read-modify-write
// loses nothing to the registry's own writes, and the GUI thread's event path runs
// beside a worker that holds the tree mutex while it registers, without deadlock.

#include "NetworkFixture.h"

#include "catalog/CDanteInfo.h"
#include "events/EventMessageText.h"
#include "support/OwnTestHome.h"

#include <QThread>

#include <atomic>
#include <cstring>

using namespace NetworkTest;

namespace {

StEventData Record()
{
    StEventData event;
    memset(&event, 0, sizeof event);
    return event;
}

// S1 with S2 on its port 2 and a device A on its port 5.
void BuildTree(Fixture &f)
{
    f.facade.SetDevice(M("S1"), FakeNetworkController::Device());
    f.facade.SetDevice(M("S2"), FakeNetworkController::Device());
    StSearchReply first = Reply(M("S1"), {{2, M("S2")}, {5, M("A")}});
    StSearchReply second = Reply(M("S2"), {{1, M("S1")}});
    f.network->UpdateNetworkInfo(&first);
    f.network->UpdateNetworkInfo(&second);
}

} // namespace

class TestNetworkEvents : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void intakeThroughTheModel();
    void danteRecordChangesAreNotLost();
    void guiPathBesideATreeLockingWorker();
    void guardBandFromTheSwitchRecord_data();
    void guardBandFromTheSwitchRecord();
};

void TestNetworkEvents::initTestCase()
{
    OwnTestHome::Enter();
    QvzTiming::SetScalePercent(10);
}

void TestNetworkEvents::intakeThroughTheModel()
{
    Fixture f;
    BuildTree(f);
    StEventData event = Record();
    // A managed switch of the tree: caution and event, with their text.
    QCOMPARE(f.network->UpdateEventInfo(M("S1"), ENetworkEventNum::LoopTrap, 5, 11, event, QByteArray()), 6u);
    // A device of the tree that is no switch: the switch-only number is refused.
    QCOMPARE(f.network->UpdateEventInfo(M("A"), ENetworkEventNum::LoopTrap, 1, 11, event, QByteArray()), 0u);
    // A switch outside the tree.
    QCOMPARE(f.network->UpdateEventInfo(M("S9"), ENetworkEventNum::LoopTrap, 1, 11, event, QByteArray()), 0u);
    QCOMPARE(f.Cautions().size(), 1);
    QCOMPARE(CautionText(f.Cautions().first()), QStringLiteral("2 S1 S1 5 S1.5"));
    const QList<CNetworkEventInfo> events = f.Events();
    QCOMPARE(events.size(), 1);
    QString text;
    ConvertEventMessage(*f.network->EventContext(), text, events.first());
    QVERIFY2(text.contains(QStringLiteral("ループ")), qPrintable(text));

    // The keep-alive notices of the GUI thread, for the device the tree shows on the port.
    QCOMPARE(f.network->UpdateEventInfo(M("S1"), ENetworkEventNum::PingDetectedDown, 5, 11, event, M("A")), 6u);
    QCOMPARE(f.network->UpdateEventInfo(M("S1"), ENetworkEventNum::PingDetectedUp, 5, 11, event, M("A")), 6u);
    // The periodic re-check ends the loop nobody reported again, through the registry's loop mark.
    f.network->UpdateEventInfo();
    QCOMPARE(f.network->UpdateEventInfo() & 3u, 3u);
    QVERIFY(f.Cautions().isEmpty());
}

void TestNetworkEvents::danteRecordChangesAreNotLost()
{
    Fixture f;
    const QByteArray dante = M("D1");
    f.host.Select(dante);
    constexpr int kRounds = 2000;
    std::atomic<bool> go{false};
    // Another writer of the same record counts in its input-flow field while the
    // handler stores the latency of the Dante layer's records: neither may undo the other.
    QThread *writer = QThread::create([&] {
        while (!go.load())
            QThread::yieldCurrentThread();
        for (int i = 0; i < kRounds; ++i)
            f.registry->UpdateDanteInfo(dante, [](CDanteInfo &info) { info.SetInputFlow(info.GetInputFlow() + 1); });
    });
    writer->start();
    go = true;
    for (quint32 i = 1; i <= kRounds; ++i) {
        StEventData event = Record();
        memcpy(event.eventData, &i, sizeof i);
        // The selected device's Dante panel is told.
        QCOMPARE(f.network->UpdateInternalEventDanteLatencyChanged(dante, ENetworkEventNum::DanteLatencyChanged, 0, 0,
                                                                   event),
                 8u);
    }
    QVERIFY(writer->wait(30000));
    delete writer;
    CDanteInfo info;
    f.registry->GetDanteInfo(dante, info);
    QCOMPARE(info.GetLatency(), quint32(kRounds));
    QCOMPARE(info.GetInputFlow(), quint32(kRounds));
}

void TestNetworkEvents::guiPathBesideATreeLockingWorker()
{
    Fixture f;
    BuildTree(f);
    constexpr int kRounds = 3000;
    std::atomic<bool> stop{false};
    std::atomic<int> workerRounds{0};
    std::atomic<int> guiRounds{0};
    // As the topology update does: the tree mutex held while cautions and events are
    // registered. It keeps within a few rounds of the GUI thread's: a mutex is no
    // queue, and a worker that took it back at once after every round could hold the
    // GUI thread off for minutes on a busy machine.
    QThread *worker = QThread::create([&] {
        while (!stop.load()) {
            if (workerRounds.load() > guiRounds.load() + 4) {
                QThread::yieldCurrentThread();
                continue;
            }
            f.network->LockCompareMatchInfoList(QString(), 0);
            f.network->RegistNetworkCautionInfoListCmn(M("S2"), ENetworkEventNum::SnapMatchUnknow, 3, 0, 0);
            f.network->RegistNetworkEventInfoListCmn(M("S2"), ENetworkEventNum::SnapMatchUnknow, 3, 0, 0);
            f.network->DeleteNetworkCautionInfoListCmn(M("S2"), ENetworkEventNum::SnapMatchUnknow, 3);
            f.network->UnLockCompareMatchInfoList(QString(), 0);
            workerRounds.fetch_add(1);
        }
    });
    worker->start();
    // The GUI thread's keep-alive and PoE-pause notices read the tree and the registry
    // and register under the caution and event mutexes; the re-check reads the tree too.
    StEventData event = Record();
    for (int i = 0; i < kRounds; ++i) {
        f.network->UpdateEventInfo(M("S1"), ENetworkEventNum::PingDetectedDown, 5, 11, event, M("A"));
        f.network->UpdateEventInfo(M("S1"), ENetworkEventNum::PoeSupplyStopped, 5, 11, event, M("A"));
        f.network->UpdateEventInfo(M("S1"), ENetworkEventNum::PingDetectedUp, 5, 11, event, M("A"));
        if (i % 100 == 0)
            f.network->UpdateEventInfo();
        guiRounds.fetch_add(1);
    }
    stop = true;
    QVERIFY2(worker->wait(60000), "the tree-locking worker did not end: a lock-order deadlock");
    delete worker;
    QVERIFY(workerRounds.load() > 0);
    QCOMPARE(f.Events().size(), CNetworkEventStore::kMaxListCount);
}

void TestNetworkEvents::guardBandFromTheSwitchRecord_data()
{
    QTest::addColumn<int>("word3");
    QTest::addColumn<int>("valueCount");
    QTest::addColumn<bool>("found");
    QTest::newRow("attribute 1 offered, guard band held") << 0x2 << 3 << true;
    QTest::newRow("attribute 1 not offered") << 0x1 << 3 << false;
    QTest::newRow("block too short") << 0x2 << 2 << false;
}

void TestNetworkEvents::guardBandFromTheSwitchRecord()
{
    QFETCH(int, word3);
    QFETCH(int, valueCount);
    QFETCH(bool, found);
    Fixture f;
    const QByteArray mac = M("S1");
    f.Switch(mac);
    FakeNetworkController::Device device;
    device.offered.insert(QStringLiteral("setting-info"));
    stSettingInfoRep words;
    for (ExtFuncStdValue &value : words.settingValues)
        value = ExtFuncIntegerValue(0);
    words.settingValues[3] = ExtFuncIntegerValue(word3);
    device.settingInfo = {words};
    f.facade.SetDevice(mac, device);
    QCOMPARE(f.registry->SetModelDataInfoList_Stack(mac), 0);

    StatusPortAllUnit unit;
    unit.UnitId = 2;
    unit.UnitValueCount = valueCount;
    for (int i = 0; i < valueCount; ++i)
        unit.UnitValueList.append(i == 2 ? 153 : 1);
    StatusPortAll attribute1;
    attribute1.EntryCount = 2;
    attribute1.UnitList.append(unit);
    const StatusPortAll *attributes[3] = {nullptr, &attribute1, nullptr};
    QCOMPARE(f.registry->SetModelStatusPortAll(mac, attributes), 0);

    double watts = -1.0;
    QCOMPARE(f.network->EventContext()->GetGuardBandValue(mac, watts), found);
    if (found)
        QCOMPARE(watts, 15.3);
    QVERIFY(!f.network->EventContext()->GetGuardBandValue(M("S9"), watts));
}

QTEST_GUILESS_MAIN(TestNetworkEvents)
#include "tst_network_events.moc"
