// The registry as the request engine's policy: handed to the real facade (over a fake
// capture library), it decides which function requests leave the program.

#include "RegistryFixture.h"
#include "facade/CNetworkController.h"
#include "protocol/engine/WinPcapSwitchCapability.h"
#include "support/FakeWinPcap.h"
#include "support/OnWorker.h"
#include "support/VrmpTestFrames.h"

#include <QtTest>

using namespace RegistryTest;

namespace {

const QByteArray kOwnMac = QByteArray::fromHex("020000000001");
const QByteArray kSwitchMac = QByteArray::fromHex("020000000099");

const quint8 *Raw(const QByteArray &b)
{
    return reinterpret_cast<const quint8 *>(b.constData());
}

// The function requests the facade put on the wire.
int FunctionRequestsSent(FakeWinPcapBackend &backend)
{
    int n = 0;
    for (const QByteArray &frame : backend.Sent())
        n += VrmpTest::Parse(frame).packet.operation == WPC_OP_FUNCTION_REQUEST ? 1 : 0;
    return n;
}

} // namespace

class TestRegistryPolicy : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void answers_data();
    void answers();
    void facadeAsksTheRegistry();
};

void TestRegistryPolicy::initTestCase()
{
    QvzTiming::SetScalePercent(1);
    PrepareDataFolder();
}

void TestRegistryPolicy::answers_data()
{
    QTest::addColumn<QString>("model");
    QTest::addColumn<bool>("dante");
    QTest::addColumn<int>("commandSet");
    QTest::newRow("JXQ4700-8G") << "JXQ4700-8G" << false << 0;
    QTest::newRow("JXQ4610-8G") << "JXQ4610-8G" << false << 7;
    QTest::newRow("access point") << "JQZ512" << false << 2;
    QTest::newRow("terminal") << "" << false << WPC_COMMAND_SET_NONE;
    QTest::newRow("model the catalogue does not know") << "XYZ" << false << WPC_COMMAND_SET_NONE;
    QTest::newRow("Dante device") << "JXQ4700-8G" << true << WPC_COMMAND_SET_NONE;
}

void TestRegistryPolicy::answers()
{
    QFETCH(QString, model);
    QFETCH(bool, dante);
    QFETCH(int, commandSet);
    Fixture f;
    f.host.danteEnabled = dante;
    f.registry->SetModelDataModelName(kSwitchMac, model);
    if (dante)
        f.registry->SetDanteDeviceName(kSwitchMac, model);
    IWinPcapRequestPolicy &policy = *f.registry;
    QCOMPARE(policy.GetCommandSet(Raw(kSwitchMac)), commandSet);
    QVERIFY(!policy.IsFwUpdateRunning(Raw(kSwitchMac)));
    f.registry->SetModelFwUpdateExec(Raw(kSwitchMac), true);
    QVERIFY(policy.IsFwUpdateRunning(Raw(kSwitchMac)));
    QVERIFY(!policy.IsMonitoringHeldIdle());
    f.host.SetIdle(true);
    QVERIFY(policy.IsMonitoringHeldIdle());
}

void TestRegistryPolicy::facadeAsksTheRegistry()
{
    Fixture f;
    FakeWinPcapBackend backend;
    CSelectedNetworkIF selected;
    selected.Set(QStringLiteral("fake0"), kOwnMac);
    StNetworkControllerSeams seams;
    seams.backend = &backend;
    seams.selectedInterface = &selected;
    seams.requestPolicy = f.registry.get();
    seams.addressSource = [] { return QStringList(); };
    // Taken down as only the program's end takes it down.
    std::unique_ptr<CNetworkController, CQvzDeleteAtProgramEnd> owned(new CNetworkController(seams));
    CNetworkController &facade = *owned;
    facade.Initialize();
    // The capture is opened on the facade's interface worker, and the function requests
    // are made by the program's workers (pollers, request senders): so here.
    QvzOnWorker([&facade] { return facade.NotifyNetworkIFChange(); });
    facade.Start();
    StWPCFunctionReply reply;
    const auto get = [&facade, &reply] {
        return QvzOnWorker(
            [&facade, &reply] { return facade.FunctionRequestGet(Raw(kSwitchMac), "system-name", 0, 0, 0, reply); });
    };

    // A device the registry knows no model of: answered inside the program, nothing sent.
    QCOMPARE(get(), 0u);
    QCOMPARE(reply.replyType, 6u);
    QCOMPARE(FunctionRequestsSent(backend), 0);

    // A switch of a model that offers the function: the request goes out (and times out here).
    f.registry->SetModelDataModelName(kSwitchMac, QStringLiteral("JXQ4700-8G"));
    QCOMPARE(get(), quint32(QVZ_ERR_NTWK_TIMEOUT));
    const int sent = FunctionRequestsSent(backend);
    QVERIFY(sent > 0);

    // While its firmware is being transferred, or monitoring is held idle, nothing goes out.
    f.registry->SetModelFwUpdateExec(Raw(kSwitchMac), true);
    QCOMPARE(get(), quint32(QVZ_ERR_GENERAL));
    f.registry->SetModelFwUpdateExec(Raw(kSwitchMac), false);
    f.host.SetIdle(true);
    QCOMPARE(get(), quint32(QVZ_ERR_GENERAL));
    QCOMPARE(FunctionRequestsSent(backend), sent);
    f.host.SetIdle(false);

    {
        const CQvzProgramEnd end;
        facade.End();
    }
    QTRY_VERIFY_WITH_TIMEOUT(facade.IsEndComplete(), 5000);
}

QTEST_GUILESS_MAIN(TestRegistryPolicy)
#include "tst_registry_policy.moc"
