// The local Dante software's interfaces through the facade, against our own ConMon
// manager on 127.0.0.1:8850 in a network namespace of its own: the caller gets the
// manager's answer, and a manager that never answers costs the caller no more than
// the timing table's caller wait, never the manager's own connection wait.

#include "common/QvzTiming.h"
#include "common/QvzWindowWait.h"
#include "dante/layer/DanteLayerTestSupport.h"
#include "dante/peers/CmmTestManager.h"
#include "dante/peers/NetnsLoopback.h"
#include "facade/CNetworkController.h"
#include "support/OnWorker.h"
#include "support/ProgramEnd.h"
#include "support/RootTests.h"

#include <QtTest>

#include <cstring>
#include <memory>

namespace {

std::string g_skipReason;

const uint8_t kMacEn0[6] = {0x00, 0x1D, 0xC1, 0xAA, 0xBB, 0xCC};
const uint8_t kMacEn1[6] = {0x00, 0x1D, 0xC1, 0xAA, 0xBB, 0xCD};

QByteArray Mac(const uint8_t *mac)
{
    return QByteArray(reinterpret_cast<const char *>(mac), 6);
}

// The interface each configuration change the manager received names, in order.
QStringList ConfigNames(const CmmTestManager &manager)
{
    // A name travels as big-endian 32-bit characters.
    const auto wide = [](const char *name) {
        QByteArray out;
        for (const char *c = name; *c; ++c)
            out += QByteArray(3, '\0') + *c;
        return out;
    };
    QStringList names;
    for (const CmmTestManager::Bytes &body : manager.requestBodies(CMM_OPCODE_SET_CONFIG)) {
        const QByteArray bytes(reinterpret_cast<const char *>(body.data()), int(body.size()));
        names << (bytes.contains(wide("en0")) ? "en0" : bytes.contains(wide("en1")) ? "en1" : "?");
    }
    return names;
}

} // namespace

class TestFacadeDanteManager : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void answersThroughTheInterface();
    void silentManagerEndsTheCallersWaitFirst_data();
    void silentManagerEndsTheCallersWaitFirst();
    void switchOnTheWindowThreadWaitsForNothing_data();
    void switchOnTheWindowThreadWaitsForNothing();

private:
    std::unique_ptr<CmmTestManager> m_manager;
};

void TestFacadeDanteManager::initTestCase()
{
    if (!g_skipReason.empty())
        MESHLOOK_SKIP_NEEDS_ROOT(g_skipReason.c_str());
    // The caller waits 3 s, the manager's connection 5 s: real time, so a loaded
    // machine cannot bring the silent manager's end before the caller's.
    QvzTiming::SetScalePercent(100);
    QVERIFY(QvzTiming::Ms(QvzTiming::DanteManagerCallerWait) < QvzTiming::Ms(QvzTiming::DanteManagerConnect));
}

void TestFacadeDanteManager::init()
{
    m_manager.reset(new CmmTestManager);
    cmm_options_t options;
    memset(&options, 0, sizeof options);
    options.num_interfaces = 2;
    options.interfaces[0] = CmmTestManager::makeInterface(L"en0", kMacEn0);
    options.interfaces[1] = CmmTestManager::makeInterface(L"en1", kMacEn1);
    m_manager->setOptions(options);
    cmm_config_t config;
    memset(&config, 0, sizeof config);
    config.num_interfaces = 1;
    config.interfaces[0] = CmmTestManager::makeInterface(L"en0", kMacEn0);
    m_manager->setCurrentConfig(config);
}

void TestFacadeDanteManager::cleanup()
{
    m_manager.reset();
}

void TestFacadeDanteManager::answersThroughTheInterface()
{
    QVERIFY(m_manager->start());
    // Taken down at the function's end as the program's end takes the facade down.
    const std::unique_ptr<CNetworkController, CQvzDeleteAtProgramEnd> controller(new CNetworkController);
    IQvzNetworkController *facade = controller.get();
    // The program asks on its workers: the interface pane's request worker reads the
    // interfaces, the facade's Dante worker chooses one.
    QByteArray primary;
    QByteArray secondary;
    QCOMPARE(QvzOnWorker([&] { return facade->GetDanteManagerInterfaces(&primary, &secondary); }), 0u);
    QCOMPARE(primary, Mac(kMacEn0));
    QCOMPARE(secondary, QByteArray(6, '\0'));
    QCOMPARE(QvzOnWorker([&] { return facade->SetDanteManagerInterfaces(QStringLiteral("en1")); }), 0u);
    QCOMPARE(QvzOnWorker([&] { return facade->GetDanteManagerInterfaces(nullptr, &secondary); }), 2u);
}

void TestFacadeDanteManager::silentManagerEndsTheCallersWaitFirst_data()
{
    QTest::addColumn<bool>("set");
    QTest::newRow("reading the interfaces") << false;
    QTest::newRow("choosing an interface") << true;
}

void TestFacadeDanteManager::silentManagerEndsTheCallersWaitFirst()
{
    QFETCH(bool, set);
    m_manager->setMode(CmmTestManager::Mode::Silent);
    QVERIFY(m_manager->start());
    QByteArray primary("unchanged");
    QByteArray secondary("unchanged");
    {
        const std::unique_ptr<CNetworkController, CQvzDeleteAtProgramEnd> controller(new CNetworkController);
        IQvzNetworkController *facade = controller.get();
        // Asked here, on the window's thread, where the program never asks it: the wait
        // for the manager is told, and ends at its bound all the same. (A manager that
        // answers has its worker retired after the answer, a wait of its own that comes
        // or not as the worker's return goes; a silent one's is left to the end.)
        QVERIFY(QvzWindowWait::OnWindowThread());
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("^") + QRegularExpression::escape(QvzWindowWait::kReportPrefix)
                                                + QStringLiteral(" Dante manager bound \\d+ ms$")));
        const quint32 result = set ? facade->SetDanteManagerInterfaces(QStringLiteral("en0"))
                                   : facade->GetDanteManagerInterfaces(&primary, &secondary);
        QCOMPARE(result, 0x50000002u);
        // The late worker is the facade's: it is joined (or left, bounded) when the facade
        // goes, at the program's end.
    }
    QCOMPARE(primary, QByteArray("unchanged"));
    QCOMPARE(secondary, QByteArray("unchanged"));
}

void TestFacadeDanteManager::switchOnTheWindowThreadWaitsForNothing_data()
{
    // Two changes asked while the manager holds a change to en1.
    QTest::addColumn<QString>("waiting"); // replaced by the next before it is made
    QTest::addColumn<QString>("last");
    QTest::addColumn<QStringList>("changes"); // the configuration changes the manager received
    QTest::newRow("the held interface asked again, then the other") << "en1" << "en0" << QStringList{"en1", "en0"};
    QTest::newRow("the other interface, then the held one again") << "en0" << "en1" << QStringList{"en1", "en1"};
}

// A change of the Dante interface asked on the window's thread returns at once while
// the manager holds the one before it; the one still waiting is replaced by the next,
// the last one asked is the one the manager ends with, and the end waits for nothing.
void TestFacadeDanteManager::switchOnTheWindowThreadWaitsForNothing()
{
    QFETCH(QString, waiting);
    QFETCH(QString, last);
    // A change the manager keeps pending holds the switch that asked it.
    m_manager->setPendingDelay(std::chrono::milliseconds(1500));
    QVERIFY(m_manager->start());
    FakeDanteSettings settings;
    StNetworkControllerSeams seams;
    seams.settings = &settings;
    const std::unique_ptr<CNetworkController, CQvzDeleteAtProgramEnd> controller(new CNetworkController(seams));
    IQvzNetworkController *facade = controller.get();
    QVERIFY(QvzWindowWait::OnWindowThread());
    const int reports = QvzWindowWait::ReportCount();

    QCOMPARE(facade->SwitchDanteInterface(QStringLiteral("en1"), 0), 0);
    QCOMPARE(QvzWindowWait::ReportCount(), reports);
    QVERIFY(m_manager->waitForRequest(CMM_OPCODE_SET_CONFIG, 1, 10000));
    QCOMPARE(facade->SwitchDanteInterface(waiting, 0), 0);
    QCOMPARE(facade->SwitchDanteInterface(last, 0), 0);
    QCOMPARE(QvzWindowWait::ReportCount(), reports);

    const auto primary = [this] {
        const cmm_state_t state = m_manager->state();
        return state.current_config.num_interfaces == 1
            ? QString::fromWCharArray(cmm_interface_get_name(&state.current_config.interfaces[0]))
            : QString();
    };
    // Two calls reach the manager, each ending with its disconnect: the held one and the last.
    QTRY_COMPARE_WITH_TIMEOUT(m_manager->requestBodies(DGCP2_OPCODE_DISCONNECT).size(), size_t(2), 20000);
    QTRY_COMPARE_WITH_TIMEOUT(primary(), last, 20000);

    facade->End();
    QTRY_VERIFY_WITH_TIMEOUT(facade->IsEndComplete(), 10000);
    QTEST(ConfigNames(*m_manager), "changes");
    QCOMPARE(m_manager->requestBodies(DGCP2_OPCODE_DISCONNECT).size(), size_t(2));
    QCOMPARE(QvzWindowWait::ReportCount(), reports);
}

int main(int argc, char **argv)
{
    // Before any thread exists, so the whole process moves.
    g_skipReason = enterLoopbackNamespace();
    QCoreApplication app(argc, argv);
    TestFacadeDanteManager test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_facade_dantemanager.moc"
