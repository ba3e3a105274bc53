// Discovery intake: search replies, devices on ports, terminals, and the values the
// snapshot and the address resolution hand over become device records.

#include "RegistryFixture.h"

#include <QtTest>

using namespace RegistryTest;

namespace {

StSearchReply Reply(const QByteArray &mac, const char *model, const char *systemName, quint32 ports,
                    qint32 stacked = 0, QList<const char *> members = {})
{
    StSearchReply reply{};
    memcpy(reply.mac, mac.constData(), 6);
    qstrncpy(reply.modelName, model, sizeof reply.modelName);
    qstrncpy(reply.systemName, systemName, sizeof reply.systemName);
    for (int i = 0; i < members.size() && i < 4; ++i)
        qstrncpy(reply.stackModelName[i], members.at(i), sizeof reply.stackModelName[i]);
    reply.stacked = stacked;
    reply.portCount = ports;
    return reply;
}

} // namespace

class TestRegistryIntake : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void newSwitchGetsRecordLabelAndPoeThread();
    void identityChange_data();
    void identityChange();
    void identicalReplyWritesNothing();
    void unsetMacIsIgnored();
    void fullLengthFieldsAreReadWithABound();
    void devicesOnPortsAndTerminals();
    void danteTerminalGetsOneNameThread();
    void danteQuestionIsAskedOutsideTheDeviceList();
    void finishedPoeThreadsAreReaped();
    void snapshotValuesAndAddresses();
    void forcedDetailUpdateNeedsTheThread();

private:
    std::unique_ptr<Fixture> m_f;
};

void TestRegistryIntake::initTestCase()
{
    QvzTiming::SetScalePercent(1);
    PrepareDataFolder();
}

void TestRegistryIntake::init()
{
    m_f.reset(new Fixture);
}

void TestRegistryIntake::cleanup()
{
    m_f.reset();
}

void TestRegistryIntake::newSwitchGetsRecordLabelAndPoeThread()
{
    CModelInfo &r = *m_f->registry;
    const QByteArray mac = Mac(1);
    // A PoE model: its supply start thread asks every port but the one without PoE pause.
    FakeNetworkController::Device device;
    m_f->facade.SetDevice(mac, device);
    const StSearchReply reply = Reply(mac, "JXQ4600-5PoE", "sw-1", 5);
    QCOMPARE(r.SetModelDataInfoList(&reply), 0);

    CModelDataInfo record;
    r.GetModelDataInfo(mac, record);
    QCOMPARE(record.GetModelName(), QStringLiteral("JXQ4600-5PoE"));
    QCOMPARE(record.GetSysName(), QStringLiteral("sw-1"));
    QCOMPARE(record.GetStackList(), QStringList({QString(), QString(), QString(), QString()}));
    QCOMPARE(record.GetStackNo(), 0u);
    QCOMPARE(record.GetPortCnt(), 5u);
    QCOMPARE(record.GetDefaultName(), QStringLiteral("JXQ4600-5PoE"));
    QVERIFY(record.GetUpdateTime().isValid());
    CModelLabelInfo label;
    r.GetModelLabelInfo(mac, label);
    QCOMPARE(label.GetModelName(), QStringLiteral("JXQ4600-5PoE"));

    QTRY_COMPARE_WITH_TIMEOUT(m_f->facade.count(QStringLiteral("SetPoeSupply:4")), 1, 5000);
    QStringList asked;
    for (const QString &call : m_f->facade.calls()) {
        if (call.startsWith(QLatin1String("SetPoeSupply")))
            asked.append(call);
    }
    QCOMPARE(asked, QStringList({"SetPoeSupply:1", "SetPoeSupply:2", "SetPoeSupply:3", "SetPoeSupply:4"}));
}

void TestRegistryIntake::identityChange_data()
{
    QTest::addColumn<QString>("field");
    QTest::newRow("model name") << "model";
    QTest::newRow("system name") << "system";
    QTest::newRow("stack member names") << "stack";
    QTest::newRow("stacked flag") << "stacked";
    QTest::newRow("port count") << "ports";
}

void TestRegistryIntake::identityChange()
{
    QFETCH(QString, field);
    CModelInfo &r = *m_f->registry;
    const QByteArray mac = Mac(2);
    const StSearchReply first = Reply(mac, "JXQ4600-5PoE", "sw-a", 5, 0, {"", "", "", ""});
    r.SetModelDataInfoList(&first);
    CModelDataInfo before;
    r.GetModelDataInfo(mac, before);
    QTRY_COMPARE_WITH_TIMEOUT(m_f->facade.count(QStringLiteral("SetPoeSupply:4")), 1, 5000);

    StSearchReply second = first;
    if (field == QLatin1String("model"))
        qstrcpy(second.modelName, "JXQ4600-10PoE");
    else if (field == QLatin1String("system"))
        qstrcpy(second.systemName, "sw-b");
    else if (field == QLatin1String("stack"))
        qstrcpy(second.stackModelName[1], "JXQ4600-5PoE");
    else if (field == QLatin1String("stacked"))
        second.stacked = 1;
    else
        second.portCount = 4;
    r.SetModelDataInfoList(&second);
    // A new PoE supply start pass runs for the changed switch.
    QTRY_COMPARE_WITH_TIMEOUT(m_f->facade.count(QStringLiteral("SetPoeSupply:1")), 2, 5000);

    CModelDataInfo after;
    r.GetModelDataInfo(mac, after);
    // All five identity fields and the default name are rewritten; the time stays.
    QCOMPARE(after.GetModelName(), QString::fromLatin1(second.modelName));
    QCOMPARE(after.GetSysName(), QString::fromLatin1(second.systemName));
    QCOMPARE(after.GetStackList().at(1), QString::fromLatin1(second.stackModelName[1]));
    QCOMPARE(after.GetStackNo(), static_cast<quint32>(second.stacked));
    QCOMPARE(after.GetPortCnt(), second.portCount);
    QCOMPARE(after.GetDefaultName(), QString::fromLatin1(second.modelName));
    QCOMPARE(after.GetUpdateTime(), before.GetUpdateTime());
}

void TestRegistryIntake::identicalReplyWritesNothing()
{
    CModelInfo &r = *m_f->registry;
    const QByteArray mac = Mac(3);
    m_f->facade.SetDevice(mac, FakeNetworkController::Device());
    const StSearchReply reply = Reply(mac, "JXQ4600-5PoE", "sw", 5);
    r.SetModelDataInfoList(&reply);
    QTRY_COMPARE_WITH_TIMEOUT(m_f->facade.count(QStringLiteral("SetPoeSupply:4")), 1, 5000);
    // The label's model name is the user's now; an identical reply must not touch it.
    r.ChangeModelName(mac, QString());
    CModelDataInfo before;
    r.GetModelDataInfo(mac, before);
    r.SetModelDataIpAddr(mac, QStringLiteral("10.0.0.9")); // a change outside the identity

    r.SetModelDataInfoList(&reply);
    CModelDataInfo after;
    r.GetModelDataInfo(mac, after);
    QCOMPARE(after.GetUpdateTime(), before.GetUpdateTime());
    QCOMPARE(after.GetDefaultName(), before.GetDefaultName());
    CModelLabelInfo label;
    r.GetModelLabelInfo(mac, label);
    QCOMPARE(label.GetModelName(), QString());
    QTest::qWait(50); // a thread started now would ask the facade within this time
    QCOMPARE(m_f->facade.count(QStringLiteral("SetPoeSupply:1")), 1);
}

void TestRegistryIntake::unsetMacIsIgnored()
{
    CModelInfo &r = *m_f->registry;
    const StSearchReply reply = Reply(QByteArray(6, '\0'), "JXQ4700-8G", "x", 8);
    r.SetModelDataInfoList(&reply);
    QList<CModelDataInfo> all;
    r.GetModelDataInfoList(all);
    QVERIFY(all.isEmpty());
    QVERIFY(r.GetModelLabelInfoList().isEmpty());
    QCOMPARE(r.SetModelDataInfoList(static_cast<const StSearchReply *>(nullptr)), 0);
}

void TestRegistryIntake::fullLengthFieldsAreReadWithABound()
{
    CModelInfo &r = *m_f->registry;
    const QByteArray mac = Mac(4);
    StSearchReply reply = Reply(mac, "", "", 8);
    // Every text field filled to its last byte, no terminating zero anywhere.
    memset(reply.modelName, 'M', sizeof reply.modelName);
    memset(reply.systemName, 'S', sizeof reply.systemName);
    for (auto &member : reply.stackModelName)
        memset(member, 'K', sizeof member);
    r.SetModelDataInfoList(&reply);
    CModelDataInfo record;
    r.GetModelDataInfo(mac, record);
    QCOMPARE(record.GetModelName(), QString(65, QLatin1Char('M')));
    QCOMPARE(record.GetSysName(), QString(65, QLatin1Char('S')));
    QCOMPARE(record.GetStackList().at(3), QString(65, QLatin1Char('K')));
}

void TestRegistryIntake::devicesOnPortsAndTerminals()
{
    CModelInfo &r = *m_f->registry;
    const QByteArray device = Mac(5);
    r.SetModelDataInfoList(Mac(90), 3, device);
    CModelDataInfo created;
    r.GetModelDataInfo(device, created);
    QVERIFY(created.GetUpdateTime().isValid());
    QList<CModelDataInfo> named;
    r.GetModelDataInfoList(named);
    QVERIFY(named.isEmpty()); // known, but not identified yet

    // Parent and port have no effect: the same device seen elsewhere is the same record.
    r.SetModelDataInfoList(Mac(91), 7, device);
    r.SetModelDataInfoList(CTermConnectInfo(Mac(92), 1, device, 1));
    r.SetModelDataInfoList(CTermConnectInfo(Mac(92), 2, Mac(6), 1));
    int records = 0;
    for (const QByteArray &mac : {device, Mac(6)}) {
        CModelDataInfo copy;
        copy.SetPortCnt(77);
        r.GetModelDataInfo(mac, copy);
        records += copy.GetPortCnt() == 0 ? 1 : 0;
    }
    QCOMPARE(records, 2);
    QCOMPARE(r.DanteDevNameUpdateThreadCount(), 0); // Dante off: no name thread
}

void TestRegistryIntake::danteTerminalGetsOneNameThread()
{
    CModelInfo &r = *m_f->registry;
    m_f->host.danteEnabled = true;
    const QByteArray mac = Mac(7);
    FakeNetworkController::Device dante;
    dante.danteName = "Stagebox-1";
    m_f->facade.SetDevice(mac, dante);
    // Hold the thread's second request until the test has taken the terminal in again.
    CallGate gate(m_f->facade, QStringLiteral("GetDanteManufacturerName"));
    for (int i = 0; i < 5; ++i)
        r.SetModelDataInfoList(CTermConnectInfo(Mac(93), 1, mac, 1));
    QVERIFY(gate.WaitEntered());
    QCOMPARE(r.DanteDevNameUpdateThreadCount(), 1);
    gate.Release();
    QTRY_COMPARE_WITH_TIMEOUT(m_f->host.network.findDante.load(), true, 5000);
    r.Start(); // the controller reaps the finished thread
    QTRY_COMPARE_WITH_TIMEOUT(r.DanteDevNameUpdateThreadCount(), 0, 5000);
    CModelDataInfo record;
    r.GetModelDataInfo(mac, record);
    QCOMPARE(record.GetModelName(), QStringLiteral("Stagebox-1"));
    QVERIFY(record.GetModelTypeDante());
}

void TestRegistryIntake::danteQuestionIsAskedOutsideTheDeviceList()
{
    CModelInfo &r = *m_f->registry;
    m_f->host.danteEnabled = true;
    const QByteArray mac = Mac(30);
    FakeNetworkController::Device dante;
    dante.danteName = "Slow";
    m_f->facade.SetDevice(mac, dante);
    std::vector<std::future<void>> pending;
    bool readable = false;
    {
        // The Dante layer is slow to answer; the device list must stay free meanwhile.
        CallGate gate(m_f->facade, QStringLiteral("GetDanteDeviceName"));
        std::future<void> intake = std::async(std::launch::async, [&r, mac]() {
            r.SetModelDataInfoList(CTermConnectInfo(Mac(94), 1, mac, 1));
        });
        QVERIFY(gate.WaitEntered());
        readable = FinishesElsewhere([&r]() {
            QList<CModelDataInfo> all;
            r.GetModelDataInfoList(all);
            r.SetModelDataModelName(Mac(31), QStringLiteral("JXQ4700-8G"));
        }, pending, 1000);
        gate.Release();
        intake.wait();
    }
    pending.clear();
    QVERIFY(readable);
}

void TestRegistryIntake::finishedPoeThreadsAreReaped()
{
    CModelInfo &r = *m_f->registry;
    r.Start(); // the controller reaps
    for (int i = 0; i < 5; ++i) {
        const StSearchReply reply = Reply(Mac(40 + i), "JXQ4600-5PoE", "sw", 5);
        r.SetModelDataInfoList(&reply);
    }
    QTRY_COMPARE_WITH_TIMEOUT(r.PoEPortSupplyAllStartThreadCount(), 0, 5000);
}

void TestRegistryIntake::snapshotValuesAndAddresses()
{
    CModelInfo &r = *m_f->registry;
    const QByteArray mac = Mac(8);
    r.SetModelDataColorModelName(mac, QStringLiteral("JQZ512_W")); // creates the record
    CModelDataInfo record;
    r.GetModelDataInfo(mac, record);
    QCOMPARE(record.GetColorModelName(), QStringLiteral("JQZ512_W"));
    QVERIFY(record.GetUpdateTime().isValid());

    r.SetModelDataModelName(mac, QStringLiteral("JQZ512"));
    r.SetModelDataColorModelName(mac, QStringLiteral("JQZ512")); // equal to the model name: kept
    r.GetModelDataInfo(mac, record);
    QCOMPARE(record.GetColorModelName(), QStringLiteral("JQZ512_W"));

    r.SetModelDataSystemName(mac, QStringLiteral("ap-1"));
    r.GetModelDataInfo(mac, record);
    QCOMPARE(record.GetSysName(), QStringLiteral("ap-1"));

    r.SetModelDataIpAddr(mac, QStringLiteral("10.0.0.1"));
    r.SetModelDataIpAddr(mac, QStringLiteral("10.0.0.1")); // stored already: no signal
    QCOMPARE(m_f->host.IpChanges().size(), 1);
    QCOMPARE(m_f->host.IpChanges().at(0).second, QStringLiteral("10.0.0.1"));

    const QByteArray fresh = Mac(9);
    r.SetModelDataIpAddr(fresh, QStringLiteral("10.0.0.2")); // creates, no signal
    QCOMPARE(m_f->host.IpChanges().size(), 1);
    CModelDetailInfo detail;
    r.GetModelDetailInfo(fresh, detail);
    QCOMPARE(detail.GetIpAddr(), QStringLiteral("10.0.0.2"));
}

void TestRegistryIntake::forcedDetailUpdateNeedsTheThread()
{
    CModelInfo &r = *m_f->registry;
    QCOMPARE(r.ForceUpdateModelDetailInfo(), 0);
    r.End();
    QTRY_VERIFY_WITH_TIMEOUT(r.IsEndComplete(), 5000);
    QCOMPARE(r.ForceUpdateModelDetailInfo(), -1);
}

QTEST_GUILESS_MAIN(TestRegistryIntake)
#include "tst_registry_intake.moc"
