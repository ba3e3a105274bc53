// The monitor's core on its own: no widget, no window, only the fake capture library
// with two switches played over it. The core finds them, turns a trap into a caution,
// writes the history file into its data folder, keeps the user's selection, wakes the
// pollers that sleep until the selection or the batch hold changes, and ends.

#include <QtTest>

#include "core/CQvzMonitorCore.h"
#include "common/QvzTiming.h"
#include "network/CNetworkManager.h"
#include "registry/CModelInfo.h"
#include "support/FakeHost.h"
#include "support/FakeNetworkHost.h"
#include "support/FakeWinPcap.h"
#include "support/OnWorker.h"
#include "support/OwnTestHome.h"
#include "support/ProgramEnd.h"
#include "support/VrmpTestFrames.h"

#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

using namespace VrmpTest;

namespace {

const QByteArray kOwnMac = QByteArray::fromHex("020000000001");
const QByteArray kSwitchA = QByteArray::fromHex("00a0de0000a1");
const QByteArray kSwitchB = QByteArray::fromHex("00a0de0000b2");
const QByteArray kGroup13 = QByteArray::fromHex("034b7c00e813");
constexpr int kLoopTrapCaution = 2;

QByteArray FromSwitch(const QByteArray &mac, int id, const QByteArray &body)
{
    return Frame(kGroup13, mac, WPC_ETHERTYPE_VRMP, Payload(0, id, mac, kOwnMac, body));
}

// A switch's search reply: 8 ports, the MAC seen behind each (empty: none).
QByteArray SearchReply(const QByteArray &mac, int id, const QList<QByteArray> &portMacs)
{
    QByteArray ports;
    for (int port = 0; port < 8; ++port)
        ports += Oct(port < portMacs.size() && !portMacs.at(port).isEmpty() ? portMacs.at(port) : QByteArray(6, '\0'));
    return FromSwitch(mac, id,
                      App(WPC_OP_SEARCH_REPLY, Int(1) + Oct(mac) + Int(2) + Oct("JXQ4710-8G") + Oct("sw") + Seq(ports)));
}

// A tree row as "PARENT.port CHILD", the MACs in hex.
QStringList Rows(CNetworkManager *network)
{
    QList<CCompareMatchInfo> rows;
    network->GetCompareMatchInfoList(rows);
    QStringList texts;
    for (const CCompareMatchInfo &row : rows)
        texts << QStringLiteral("%1.%2 %3")
                     .arg(QString::fromLatin1(row.GetParentMacAddr().toHex()))
                     .arg(row.GetPortNum())
                     .arg(QString::fromLatin1(row.GetMacAddr().toHex()));
    texts.sort();
    return texts;
}

bool HasCaution(CNetworkManager *network, int number, const QByteArray &mac, quint32 port)
{
    QList<CNetworkCautionInfo> cautions;
    network->GetNetowrkCautionInfo(cautions);
    for (const CNetworkCautionInfo &caution : cautions) {
        if (int(caution.GetCautionNum()) == number && caution.GetParentMacAddr() == mac
            && caution.GetPortNum().contains(port))
            return true;
    }
    return false;
}

// Whether a line of the history file has the event number as its second field.
bool HistoryHas(const QString &path, int number)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray &line : file.readAll().split('\n')) {
        const QList<QByteArray> fields = line.split(',');
        if (fields.size() > 1 && fields.at(1) == QByteArray::number(number))
            return true;
    }
    return false;
}

// The window's answer to the hold, the core's own value; each read is recorded with
// the class of the thread that made it.
class CHeldHost : public FakeNetworkHost
{
public:
    bool GetThreadConditionChangeIdle() override
    {
        const bool held = core.load() && core.load()->IsHeldIdle();
        QMutexLocker lock(&m_readsLock);
        if (const QThread *thread = QThread::currentThread())
            m_reads[thread->metaObject()->className()].append(held);
        return held;
    }
    QList<bool> ReadsOn(const QByteArray &threadClass) const
    {
        QMutexLocker lock(&m_readsLock);
        return m_reads.value(threadClass);
    }

    std::atomic<const CQvzMonitorCore *> core{nullptr};

private:
    mutable QMutex m_readsLock;
    QHash<QByteArray, QList<bool>> m_reads;
};

} // namespace

class TestCoreHeadless : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void findsSwitchesRaisesATrapCautionAndWritesHistory();
    void selectionIsHeldAndAnnouncedOnce_data();
    void selectionIsHeldAndAnnouncedOnce();
    void changesWakeTheSleepingPollers_data();
    void changesWakeTheSleepingPollers();
    void reopenOfTheCaptureSendsTheSearchAgain();
    void forwardedCallDuringShutdownNeverReachesAGoneModel_data();
    void forwardedCallDuringShutdownNeverReachesAGoneModel();
};

void TestCoreHeadless::initTestCase()
{
    OwnTestHome::Enter();
    // A search cycle of a few hundred milliseconds, request attempts likewise.
    QvzTiming::SetScalePercent(20);
    QVERIFY(!QCoreApplication::instance()->inherits("QApplication"));
}

void TestCoreHeadless::findsSwitchesRaisesATrapCautionAndWritesHistory()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    FakeWinPcapBackend backend;
    FakeNetworkHost host;
    host.searchSeconds = 2;
    FakeHost settings;

    // A behind the computer's port 1 with B on its port 2; B sees A on its port 1.
    // Function requests go unanswered: each ends with its (scaled) time-out.
    std::atomic<int> searches{0};
    backend.onSend = [&](const QByteArray &frame) {
        const SentFrame sent = Parse(frame);
        if (!sent.decoded || sent.packet.kind != 0 || sent.packet.operation != WPC_OP_SEARCH_REQUEST)
            return;
        ++searches;
        const int id = sent.packet.messageId;
        backend.Receive(SearchReply(kSwitchA, id, {kOwnMac, kSwitchB}));
        backend.Receive(SearchReply(kSwitchB, id, {kSwitchA}));
    };

    StQvzCoreOptions options;
    options.dataFolder = dir.path();
    options.captureBackend = &backend;
    options.addressSource = [] { return QStringList(); };
    // Taken down at the function's end as only the program's end takes the core down.
    const std::unique_ptr<CQvzMonitorCore, CQvzDeleteAtProgramEnd> owned(
        new CQvzMonitorCore(host, settings, settings, options));
    CQvzMonitorCore &core = *owned;
    core.BuildComponents();
    QVERIFY(core.Registry() && core.Network() && core.Snapshot() && core.KeepAlive());

    core.Initialize();
    core.Start();
    core.SelectInterface(QStringLiteral("fake0"), kOwnMac);
    // The capture opened on a worker, as the facade's interface worker opens it.
    QCOMPARE(QvzOnWorker([&core] { return core.Facade()->NotifyNetworkIFChange(); }), 0);

    // Both switches are found and placed: the tree has their rows.
    const QString a = QString::fromLatin1(kSwitchA.toHex());
    const QString b = QString::fromLatin1(kSwitchB.toHex());
    const QString pc = QString::fromLatin1(kOwnMac.toHex());
    QTRY_VERIFY_WITH_TIMEOUT(Rows(core.Network()).contains(a + QStringLiteral(".2 ") + b), 60000);
    QVERIFY2(Rows(core.Network()).contains(a + QStringLiteral(".1 ") + pc), qPrintable(Rows(core.Network()).join('|')));
    QVERIFY(searches.load() > 0);
    // The model tells the host after it has placed the rows.
    QTRY_VERIFY_WITH_TIMEOUT(host.count(QStringLiteral("NotifyNetworkStateUpdate")) > 0, 60000);

    // A loop on A's port 3: a caution in the event store and a line in the history file.
    QTRY_VERIFY_WITH_TIMEOUT(backend.Receive(FromSwitch(kSwitchA, 4711, App(WPC_OP_LOOP_TRAP, Int(3))))
                                 && HasCaution(core.Network(), kLoopTrapCaution, kSwitchA, 3),
                             60000);
    QTRY_VERIFY_WITH_TIMEOUT(HistoryHas(dir.filePath(QStringLiteral("history.csv")), kLoopTrapCaution), 60000);

    // Every component reports its end within a bound that only a hang exceeds.
    {
        // The window's close: the program's end.
        const CQvzProgramEnd end;
        QCOMPARE(core.EndAndWait(60000, 10), unsigned(CQvzMonitorCore::kEndAll));
        core.Shutdown(CQvzMonitorCore::kEndAll);
    }
    QVERIFY(!core.Facade() && !core.Registry() && !core.Network() && !core.Snapshot() && !core.KeepAlive());
}

void TestCoreHeadless::selectionIsHeldAndAnnouncedOnce_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("mac");
    QTest::addColumn<QByteArray>("device");
    QTest::addColumn<int>("notices");

    QTest::newRow("unchanged: no notice") << QStringLiteral("fake0") << kOwnMac << kSwitchA << 0;
    QTest::newRow("another interface name") << QStringLiteral("fake1") << kOwnMac << kSwitchA << 1;
    QTest::newRow("another interface MAC") << QStringLiteral("fake0") << QByteArray::fromHex("020000000002")
                                           << kSwitchA << 1;
    QTest::newRow("another device") << QStringLiteral("fake0") << kOwnMac << kSwitchB << 1;
    QTest::newRow("no device") << QStringLiteral("fake0") << kOwnMac << QByteArray() << 1;
    QTest::newRow("interface and device") << QStringLiteral("fake1") << QByteArray() << kSwitchB << 2;
}

void TestCoreHeadless::selectionIsHeldAndAnnouncedOnce()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, mac);
    QFETCH(QByteArray, device);
    QFETCH(int, notices);

    FakeWinPcapBackend backend;
    FakeNetworkHost host;
    FakeHost settings;
    StQvzCoreOptions options;
    options.captureBackend = &backend;
    options.addressSource = [] { return QStringList(); };
    QTemporaryDir dir;
    options.dataFolder = dir.path();
    // Taken down at the function's end as only the program's end takes the core down.
    const std::unique_ptr<CQvzMonitorCore, CQvzDeleteAtProgramEnd> owned(
        new CQvzMonitorCore(host, settings, settings, options));
    CQvzMonitorCore &core = *owned;
    core.BuildComponents();
    core.SelectInterface(QStringLiteral("fake0"), kOwnMac);
    core.SetSelectedDevice(kSwitchA);

    QSignalSpy changed(&core, &CQvzMonitorCore::SelectionChanged);
    core.SelectInterface(name, mac);
    core.SetSelectedDevice(device);
    QCOMPARE(changed.count(), notices);

    // The facade, the common helpers and the components all read the same pair.
    QCOMPARE(core.SelectedInterfaceName(), name);
    QCOMPARE(core.SelectedInterface().GetDeviceNameSelectNetworkIF(), name);
    QByteArray read;
    core.SelectedInterface().GetMACAddressSelectNetworkIF(read);
    QCOMPARE(read, mac);
    QCOMPARE(core.Selection().GetSelectIFMacAddr(), mac);
    QCOMPARE(core.Selection().GetMACAddressCurrentSelectTree(), device);
    QCOMPARE(core.Registry()->SelectedMac(), device);
    QCOMPARE(core.Registry()->OwnInterfaceMac(), mac);
}

void TestCoreHeadless::changesWakeTheSleepingPollers_data()
{
    QTest::addColumn<QByteArray>("poller"); // the class of its thread
    QTest::addColumn<bool>("heldFirst");    // else asleep for want of a selection
    QTest::addColumn<bool>("release");      // the change: the hold's end, else a selection

    QTest::newRow("a new selection wakes the registry's common poller") << QByteArray("CModelCmnInfoUpdateThread") << false << false;
    QTest::newRow("a new selection wakes the function-status poller") << QByteArray("CUpdateFuncStatus") << false << false;
    QTest::newRow("the hold's end wakes the registry's common poller") << QByteArray("CModelCmnInfoUpdateThread") << true << true;
    QTest::newRow("the hold's end wakes the function-status poller") << QByteArray("CUpdateFuncStatus") << true << true;
}

// A poller asleep until the selection or the hold changes reads the hold again once
// the core has made the change, and reads its new value. Without the core's notice it
// would sleep on (the test then runs into its time limit).
void TestCoreHeadless::changesWakeTheSleepingPollers()
{
    QFETCH(QByteArray, poller);
    QFETCH(bool, heldFirst);
    QFETCH(bool, release);

    FakeWinPcapBackend backend;
    CHeldHost host;
    FakeHost settings;
    StQvzCoreOptions options;
    options.captureBackend = &backend;
    options.addressSource = [] { return QStringList(); };
    QTemporaryDir dir;
    options.dataFolder = dir.path();
    // Taken down at the function's end as only the program's end takes the core down.
    const std::unique_ptr<CQvzMonitorCore, CQvzDeleteAtProgramEnd> owned(
        new CQvzMonitorCore(host, settings, settings, options));
    CQvzMonitorCore &core = *owned;
    host.core = &core;
    core.BuildComponents();
    core.Initialize();
    core.Start();
    core.SelectInterface(QStringLiteral("fake0"), kOwnMac);
    QCOMPARE(core.Network()->NotifyNetworkFuncStatus(true), 0);

    // Asleep: it has read the hold and found itself held, or found no switch selected.
    if (heldFirst)
        core.SetHeldIdle(true);
    QTRY_VERIFY_WITH_TIMEOUT(!host.ReadsOn(poller).isEmpty() && host.ReadsOn(poller).last() == heldFirst, 60000);
    const int before = host.ReadsOn(poller).size();

    if (release)
        core.SetHeldIdle(false);
    else
        core.SetSelectedDevice(kSwitchA);
    QTRY_VERIFY_WITH_TIMEOUT(host.ReadsOn(poller).size() > before, 60000);
    QCOMPARE(host.ReadsOn(poller).at(before), false);

    {
        // The window's close: the program's end.
        const CQvzProgramEnd end;
        QCOMPARE(core.EndAndWait(60000, 10), unsigned(CQvzMonitorCore::kEndAll));
        core.Shutdown(CQvzMonitorCore::kEndAll);
    }
}

// The address watch reopens the capture when the computer's addresses change; the
// search sent before may have lost its replies, so the network model sends one at once
// rather than at its next interval, minutes away here.
void TestCoreHeadless::reopenOfTheCaptureSendsTheSearchAgain()
{
    FakeWinPcapBackend backend;
    FakeNetworkHost host;
    host.searchSeconds = 600;
    FakeHost settings;
    std::atomic<int> searches{0};
    backend.onSend = [&](const QByteArray &frame) {
        const SentFrame sent = Parse(frame);
        if (sent.decoded && sent.packet.kind == 0 && sent.packet.operation == WPC_OP_SEARCH_REQUEST)
            ++searches;
    };
    QMutex addressLock;
    QStringList addresses; // none yet: the watch reopens nothing
    StQvzCoreOptions options;
    options.captureBackend = &backend;
    options.addressSource = [&] {
        QMutexLocker lock(&addressLock);
        return addresses;
    };
    QTemporaryDir dir;
    options.dataFolder = dir.path();
    // Taken down at the function's end as only the program's end takes the core down.
    const std::unique_ptr<CQvzMonitorCore, CQvzDeleteAtProgramEnd> owned(
        new CQvzMonitorCore(host, settings, settings, options));
    CQvzMonitorCore &core = *owned;
    core.BuildComponents();
    core.Initialize();
    core.Start();
    core.SelectInterface(QStringLiteral("fake0"), kOwnMac);
    // The capture opened on a worker, as the facade's interface worker opens it.
    QCOMPARE(QvzOnWorker([&core] { return core.Facade()->NotifyNetworkIFChange(); }), 0);
    // The watch has looked and found no address; the next search by the interval is
    // minutes away (scaled).
    QTest::qWait(QvzTiming::Ms(QvzTiming::AddressWatchInterval) * 3);
    const int opened = searches.load();

    {
        QMutexLocker lock(&addressLock);
        addresses = QStringList{QStringLiteral("192.0.2.7")};
    }
    QTRY_VERIFY_WITH_TIMEOUT(searches.load() > opened, 30000);

    {
        // The window's close: the program's end.
        const CQvzProgramEnd end;
        QCOMPARE(core.EndAndWait(60000, 10), unsigned(CQvzMonitorCore::kEndAll));
        core.Shutdown(CQvzMonitorCore::kEndAll);
    }
}

namespace {

// What the facade left running reads after the test has returned: never freed.
struct StLeftRunning {
    FakeWinPcapBackend backend;
    FakeHost settings;
    FakeNetworkHost host;
    std::atomic<int> looks{0};
    std::mutex lock;
    std::condition_variable cond;
    bool probed = false;   // under lock
    bool inProbe = false;  // under lock
    bool shutDown = false; // under lock
};

// The thread of the test's own call into the facade; the model's threads make the same
// calls and are let through.
thread_local bool t_heldCaller = false;

} // namespace

// A call of the facade's forwarded to the network model during shutdown: the facade's
// thread has the model in hand when the model, ended, is destroyed while the facade's
// threads still run. The model must not go before the call is through, nor the call
// reach it after. The address watch's notice of a reopen, and the switch search a
// request asks of the model from whatever thread sends it.
void TestCoreHeadless::forwardedCallDuringShutdownNeverReachesAGoneModel_data()
{
    QTest::addColumn<QString>("call");
    QTest::newRow("reopen notice of the address watch") << QStringLiteral("NotifyCaptureReopened");
    QTest::newRow("switch search of a search request") << QStringLiteral("GetNetworkSearchSwitchInfo");
}

void TestCoreHeadless::forwardedCallDuringShutdownNeverReachesAGoneModel()
{
    QFETCH(QString, call);
    const bool search = call == QLatin1String("GetNetworkSearchSwitchInfo");
    auto *left = new StLeftRunning;
    QTemporaryDir dir;
    StQvzCoreOptions options;
    options.captureBackend = &left->backend;
    options.dataFolder = dir.path();
    // Another address at every look: a reopen at every pass of the watch.
    if (!search)
        options.addressSource = [left] { return QStringList{QStringLiteral("192.0.2.%1").arg(++left->looks % 250 + 1)}; };
    else
        options.addressSource = [] { return QStringList(); };
    // The first such call waits (bounded) inside the window until the shutdown is through.
    options.networkCallProbe = [left, call, search](const char *name) {
        if (call != QLatin1String(name) || (search && !t_heldCaller))
            return;
        std::unique_lock<std::mutex> lock(left->lock);
        if (left->probed)
            return;
        left->probed = left->inProbe = true;
        left->cond.notify_all();
        left->cond.wait_for(lock, std::chrono::seconds(2), [left] { return left->shutDown; });
    };
    // Taken down at the function's end as only the program's end takes the core down.
    const std::unique_ptr<CQvzMonitorCore, CQvzDeleteAtProgramEnd> owned(
        new CQvzMonitorCore(left->host, left->settings, left->settings, options));
    CQvzMonitorCore &core = *owned;
    core.BuildComponents();
    core.Initialize();
    core.Start();
    core.SelectInterface(QStringLiteral("fake0"), kOwnMac);
    // The capture opened on a worker, as the facade's interface worker opens it.
    QCOMPARE(QvzOnWorker([&core] { return core.Facade()->NotifyNetworkIFChange(); }), 0);
    CNetworkController *facade = core.Facade();
    std::thread sender;
    if (search) {
        sender = std::thread([facade] {
            t_heldCaller = true;
            facade->SendSearchRequest();
        });
    }
    {
        std::unique_lock<std::mutex> lock(left->lock);
        QVERIFY(left->cond.wait_for(lock, std::chrono::seconds(60), [left] { return left->inProbe; }));
    }

    // Everything ends; the facade, whose thread is inside the call, stays. The window's
    // close: the program's end from here on.
    const CQvzProgramEnd end;
    core.End();
    QTRY_VERIFY_WITH_TIMEOUT((core.QueryEndMask() & CQvzMonitorCore::kEndNetwork) != 0, 60000);
    const unsigned mask = core.QueryEndMask() & ~unsigned(CQvzMonitorCore::kEndFacade);
    core.Shutdown(mask);
    QVERIFY(!core.Network());
    {
        std::lock_guard<std::mutex> lock(left->lock);
        left->shutDown = true;
    }
    left->cond.notify_all();
    // The call goes on; under ASan a model already freed would end the test here.
    if (sender.joinable())
        sender.join();
    QTRY_VERIFY_WITH_TIMEOUT(facade->IsEndComplete(), 60000);
}

QTEST_GUILESS_MAIN(TestCoreHeadless)
#include "tst_core_headless.moc"
