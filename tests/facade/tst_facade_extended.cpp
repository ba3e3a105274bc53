// The facade's extended operations: what it adds to the exchange (null arguments,
// the operation it does not offer, the flow-control write that goes unanswered).

#include <QtTest>

#include "facade/CNetworkController.h"
#include "common/QvzResult.h"
#include "common/QvzTiming.h"
#include "support/FakeModelRegistry.h"
#include "support/FakeWinPcap.h"
#include "support/ProgramEnd.h"
#include "support/VrmpTestFrames.h"
#include "support/WorkerMain.h"

#include <memory>

using namespace VrmpTest;

namespace {

const QByteArray kOwnMac = QByteArray::fromHex("020000000001");
const QByteArray kSwitchMac = QByteArray::fromHex("00a0de130001");
constexpr int kModelJxq4610P_8G = 13; // command set 8: the on/off functions and mirroring

const unsigned char *Raw(const QByteArray &b) { return reinterpret_cast<const unsigned char *>(b.constData()); }

} // namespace

class TestFacadeExtended : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QvzTiming::SetScalePercent(5); }
    void nullArgumentsSendNothing();
    void unansweredFlowControlWriteCountsAsDone();

private:
    struct Facade {
        FakeWinPcapBackend backend;
        FakeModelRegistry registry;
        CSelectedNetworkIF selected;
        std::unique_ptr<CNetworkController> facade;
        Facade()
        {
            registry.SetDefaultModel(kModelJxq4610P_8G);
            StNetworkControllerSeams seams;
            seams.backend = &backend;
            seams.selectedInterface = &selected;
            seams.requestPolicy = &registry;
            seams.addressSource = [] { return QStringList(); };
            // Built and started on the window's thread, as the program starts it; the
            // capture opened here, a worker, as the facade's interface worker opens it.
            facade = QvzOnWindowThread([&seams] {
                auto built = std::make_unique<CNetworkController>(seams);
                built->Initialize();
                built->Start();
                return built;
            });
            selected.Set(QStringLiteral("fake0"), kOwnMac);
            facade->NotifyNetworkIFChange();
        }
        // Taken down as only the program's end does, after the window closed.
        ~Facade()
        {
            QvzOnWindowThread([this] {
                const CQvzProgramEnd end;
                facade.reset();
            });
        }
        int ExtendedSent()
        {
            int n = 0;
            for (const QByteArray &f : backend.Sent())
                n += Parse(f).packet.kind == WPC_KIND_EXTENDED ? 1 : 0;
            return n;
        }
    };
};

void TestFacadeExtended::nullArgumentsSendNothing()
{
    Facade f;
    stVlanPortModeAll modes;
    stMirroringAll mirroring;
    int value = 0;
    QCOMPARE(f.facade->GetVlanPortModeAll(Raw(kSwitchMac), &modes), quint32(QVZ_ERR_PARAM));
    QCOMPARE(f.facade->GetSettingInfo(Raw(kSwitchMac), nullptr), quint32(QVZ_ERR_PARAM));
    QCOMPARE(f.facade->GetStatusPortAll(nullptr, nullptr, StatusPortAllReq{}), quint32(QVZ_ERR_PARAM));
    QCOMPARE(f.facade->GetFlowControlSystemUse(Raw(kSwitchMac), nullptr), quint32(QVZ_ERR_PARAM));
    QCOMPARE(f.facade->SetQoSSystemUse(nullptr, 1), quint32(QVZ_ERR_PARAM));
    QCOMPARE(f.facade->SetMirroringAll(Raw(kSwitchMac), nullptr), quint32(QVZ_ERR_PARAM));
    QCOMPARE(f.facade->GetMirroringAll(nullptr, &mirroring), quint32(QVZ_ERR_PARAM));
    QCOMPARE(f.facade->GetIGMPSnoopingSystemUse(nullptr, &value), quint32(QVZ_ERR_PARAM));
    QCOMPARE(f.facade->execColdStart(nullptr), quint32(QVZ_ERR_PARAM));
    QCOMPARE(f.ExtendedSent(), 0);
}

void TestFacadeExtended::unansweredFlowControlWriteCountsAsDone()
{
    // The switch restarts its ports on this write and its reply is lost with them.
    Facade f;
    QTest::ignoreMessage(QtDebugMsg, "[Set]FlowControlSystemUse Timeout Detected. 2sec Sleep.");
    QElapsedTimer timer;
    timer.start();
    QCOMPARE(f.facade->SetFlowControlSystemUse(Raw(kSwitchMac), 1), 0u);
    QVERIFY(timer.elapsed() >= QvzTiming::Ms(QvzTiming::ExtendedFunctionTimeout)
                                   + QvzTiming::Ms(QvzTiming::FlowControlSetPause));
    QCOMPARE(f.ExtendedSent(), 1);
    // Any other write left unanswered is a failure.
    QCOMPARE(f.facade->SetLoopDetectSystemUse(Raw(kSwitchMac), 1), quint32(QVZ_ERR_NTWK_TIMEOUT));
}

// The extended reads and writes are the registry's and the settings window's workers':
// the cases make them on a worker thread.
QVZ_TEST_WORKER_MAIN(TestFacadeExtended)
#include "tst_facade_extended.moc"
