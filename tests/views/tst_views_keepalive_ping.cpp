// The keep-alive ping thread over the real registry and network model, with a
// scripted ping runner: down only after N failed pings in a row, a reply starts the
// count again, the state goes into the terminal's port record and the events 56
// and 57 through the network model's intake. The system's ping runs against
// 127.0.0.1 and against an address nothing answers, in a namespace of our own.

#include "network/NetworkFixture.h"

#include "support/FakeHost.h"
#include "support/OnWorker.h"
#include "support/ProgramEnd.h"
#include "support/OwnTestHome.h"
#include "views/CPingExecuteThread.h"
#include "support/RootTests.h"

#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <sched.h>

#include <functional>

using namespace NetworkTest;

namespace {

// The main window as the ping thread sees it.
class CKeepAliveHost : public FakeHost, public IQvzKeepAliveHost
{
public:
    int GetMonitoringTimeIntervalExecution() override { return interval.load(); }
    int GetMonitoringTimeWaitResponce() override { return wait.load(); }
    int GetMonitoringNumDownDetect() override { return downCount.load(); }
    CModelInfo *GetCModelInfo() override { return keepAliveRegistry; }

    std::atomic<int> interval{1};
    std::atomic<int> wait{1};
    std::atomic<int> downCount{3};
    CModelInfo *keepAliveRegistry = nullptr;
};

// Answers each ping from a script ("r" reply, "f" no reply); once the script is
// used up every ping waits for the stop flag, so nothing more is judged.
class CScriptedRunner : public IQvzPingRunner
{
public:
    explicit CScriptedRunner(const QString &script) : m_script(script) {}

    EPingOutcome Ping(const QByteArray &address, int, const std::atomic<bool> &stop) override
    {
        {
            QMutexLocker lock(&m_lock);
            m_addresses.append(address);
            if (m_next < m_script.size())
                return m_script.at(m_next++) == QLatin1Char('r') ? EPingOutcome::Reply : EPingOutcome::NoReply;
        }
        while (!stop.load())
            QThread::msleep(1);
        return EPingOutcome::Stopped;
    }
    QList<QByteArray> Addresses()
    {
        QMutexLocker lock(&m_lock);
        return m_addresses;
    }
    bool Done()
    {
        QMutexLocker lock(&m_lock);
        return m_next >= m_script.size() && m_addresses.size() > m_script.size();
    }

private:
    QMutex m_lock;
    QString m_script;
    int m_next = 0;
    QList<QByteArray> m_addresses;
};

// S1 with the terminal A on its port 5.
void BuildTree(Fixture &f)
{
    f.facade.SetDevice(M("S1"), FakeNetworkController::Device());
    StSearchReply first = Reply(M("S1"), {{5, M("A")}});
    f.network->UpdateNetworkInfo(&first);
}

EPingResultState PortState(Fixture &f, const QByteArray &mac, unsigned port)
{
    CModelDataInfo record;
    f.registry->GetModelDataInfo(mac, record);
    EPingResultState state = PING_RESULT_NONE;
    for (const CModelPoeInfo &poe : record.GetModelPoeInfoList()) {
        if (poe.GetPortNum() == port)
            state = poe.GetConfirmationSurvivalState();
    }
    return state;
}

QList<unsigned> EventNumbers(Fixture &f)
{
    QList<unsigned> numbers;
    for (const CNetworkEventInfo &event : f.Events()) {
        if (event.GetEventNum() == ENetworkEventNum::PingDetectedDown
            || event.GetEventNum() == ENetworkEventNum::PingDetectedUp)
            numbers.append(event.GetEventNum());
    }
    return numbers;
}

} // namespace

class TestViewsKeepAlivePing : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void reportsThroughTheIntake_data();
    void reportsThroughTheIntake();
    void invalidAddressFailsWithoutRunning();
    void stopEndsARunningPing();
    void newTargetReportsAgain();
    void systemPing();

private:
    CPingExecuteThread *Thread(CScriptedRunner *runner, const QByteArray &address = "192.0.2.7");

    CKeepAliveHost m_host;
};

void TestViewsKeepAlivePing::initTestCase()
{
    OwnTestHome::Enter();
    // A monitoring second of 10 ms: a cycle a few milliseconds long.
    QvzTiming::SetScalePercent(1);
}

CPingExecuteThread *TestViewsKeepAlivePing::Thread(CScriptedRunner *runner, const QByteArray &address)
{
    auto *thread = new CPingExecuteThread(nullptr, &m_host, M("S1"), M("A"), 5, address, 1);
    if (runner)
        thread->SetPingRunner(std::unique_ptr<IQvzPingRunner>(runner));
    return thread;
}

void TestViewsKeepAlivePing::reportsThroughTheIntake_data()
{
    QTest::addColumn<int>("downCount");
    QTest::addColumn<QString>("script");
    QTest::addColumn<QList<unsigned>>("events"); // in the order registered
    QTest::addColumn<int>("downs");
    QTest::addColumn<int>("finalState");

    QTest::newRow("first reply reports up") << 3 << "r" << QList<unsigned>{57} << 0 << int(PING_RESULT_UP);
    QTest::newRow("occasional loss stays up") << 3 << "rffrffrff" << QList<unsigned>{57} << 0
                                              << int(PING_RESULT_UP);
    QTest::newRow("three failures in a row: down") << 3 << "rfff" << QList<unsigned>{57, 56} << 1
                                                   << int(PING_RESULT_DOWN);
    QTest::newRow("down is reported once") << 2 << "ffffff" << QList<unsigned>{56} << 1 << int(PING_RESULT_DOWN);
    QTest::newRow("a reply after down reports up") << 2 << "ffr" << QList<unsigned>{56, 57} << 1
                                                   << int(PING_RESULT_UP);
    QTest::newRow("failures below the count keep checking") << 3 << "ff" << QList<unsigned>{} << 0
                                                            << int(PING_RESULT_CHECKING);
}

void TestViewsKeepAlivePing::reportsThroughTheIntake()
{
    QFETCH(int, downCount);
    QFETCH(QString, script);
    QFETCH(QList<unsigned>, events);
    QFETCH(int, downs);
    QFETCH(int, finalState);

    Fixture f;
    BuildTree(f);
    m_host.keepAliveRegistry = f.registry.get();
    m_host.downCount = downCount;
    auto *runner = new CScriptedRunner(script);
    std::unique_ptr<CPingExecuteThread> thread(Thread(runner));
    QSignalSpy down(thread.get(), &CPingExecuteThread::PingDownStateUpdate);
    QSignalSpy finished(thread.get(), &CPingExecuteThread::PingThreadFinished);
    CNetworkManager *network = f.network.get();
    connect(thread.get(), &CPingExecuteThread::PingStateChanged, thread.get(),
            [network](QByteArray switchMac, uint port, EPingResultState state, QByteArray terminalMac) {
                QvzReportPingState(network, switchMac, port, state, terminalMac);
            },
            Qt::DirectConnection);

    QCOMPARE(thread->StartRequest(), 0);
    QTRY_VERIFY_WITH_TIMEOUT(runner->Done(), 10000);
    QCOMPARE(thread->StopRequest(), 0);
    QVERIFY(finished.wait(5000) || finished.size() == 1);
    QVERIFY(thread->wait(5000));

    QCOMPARE(EventNumbers(f), events);
    QCOMPARE(down.size(), downs);
    if (downs > 0)
        QCOMPARE(down.first(), (QVariantList{M("S1"), 5u, M("A")}));
    QCOMPARE(int(PortState(f, M("A"), 5)), finalState);
    QCOMPARE(finished.first().first().toUInt(), 1u);
    for (const QByteArray &address : runner->Addresses())
        QCOMPARE(address, QByteArray("192.0.2.7"));
    m_host.keepAliveRegistry = nullptr;
}

void TestViewsKeepAlivePing::invalidAddressFailsWithoutRunning()
{
    // No program can be found: a ping that were started would fail to start and be
    // left unjudged, so only a failure counted without running anything declares down.
    QTemporaryDir empty;
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", empty.path().toUtf8());
    Fixture f;
    BuildTree(f);
    m_host.keepAliveRegistry = f.registry.get();
    m_host.downCount = 2;
    std::unique_ptr<CPingExecuteThread> thread(Thread(nullptr, "192.168.1.300"));
    QSignalSpy down(thread.get(), &CPingExecuteThread::PingDownStateUpdate);
    thread->StartRequest();
    const bool declared = down.wait(10000) || down.size() == 1;
    thread->StopRequest();
    QVERIFY(thread->wait(5000));
    qputenv("PATH", path);
    m_host.keepAliveRegistry = nullptr;
    QVERIFY(declared);
    QCOMPARE(PortState(f, M("A"), 5), PING_RESULT_DOWN);

    CQvzPingProcessRunner runner;
    const std::atomic<bool> stop{false};
    qputenv("PATH", empty.path().toUtf8());
    const EPingOutcome invalid = QvzOnWorker([&] { return runner.Ping("1.2.3.4;reboot", 1000, stop); });
    const EPingOutcome valid = QvzOnWorker([&] { return runner.Ping("127.0.0.1", 1000, stop); });
    qputenv("PATH", path);
    QCOMPARE(invalid, EPingOutcome::NoReply);
    QCOMPARE(valid, EPingOutcome::NotRun);
}

void TestViewsKeepAlivePing::stopEndsARunningPing()
{
    Fixture f;
    m_host.keepAliveRegistry = f.registry.get();
    auto *runner = new CScriptedRunner(QString());
    QList<_PingThreadInfo *> list;
    auto *entry = new _PingThreadInfo;
    entry->PingThread = Thread(runner);
    QPointer<CPingExecuteThread> watched(entry->PingThread);
    list.append(entry);
    entry->PingThread->StartRequest();
    QTRY_VERIFY_WITH_TIMEOUT(!runner->Addresses().isEmpty(), 5000);
    QElapsedTimer clock;
    clock.start();
    // The ping ends on the stop flag alone: the stop never waits out its bound, on a
    // loaded machine either.
    const int bound = 30000;
    {
        // The window stops its keep-alive pings so only at the program's end.
        const CQvzProgramEnd end;
        QvzStopPingThreads(list, bound);
    }
    QVERIFY(list.isEmpty());
    QVERIFY(watched.isNull());
    QVERIFY2(clock.elapsed() < bound, qPrintable(QString::number(clock.elapsed())));
    m_host.keepAliveRegistry = nullptr;
}

void TestViewsKeepAlivePing::newTargetReportsAgain()
{
    Fixture f;
    BuildTree(f);
    m_host.keepAliveRegistry = f.registry.get();
    m_host.downCount = 3;
    auto *runner = new CScriptedRunner(QStringLiteral("rrrr"));
    std::unique_ptr<CPingExecuteThread> thread(Thread(runner));
    QSignalSpy changed(thread.get(), &CPingExecuteThread::PingStateChanged);
    // The terminal moved to port 6 before the first ping: the unchanged "up" of the
    // new target is reported once more, and the old port's record is not written.
    thread->ChangeTarget(M("S1"), M("A"), 6, "192.0.2.8");
    thread->StartRequest();
    QTRY_VERIFY_WITH_TIMEOUT(runner->Done(), 10000);
    thread->StopRequest();
    QVERIFY(thread->wait(5000));
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed.first().at(1).toUInt(), 6u);
    QCOMPARE(runner->Addresses().first(), QByteArray("192.0.2.8"));
    QCOMPARE(PortState(f, M("A"), 6), PING_RESULT_UP);
    m_host.keepAliveRegistry = nullptr;
}

void TestViewsKeepAlivePing::systemPing()
{
    // In a network namespace of our own: its loopback answers only us (the machine's
    // is shared with busy neighbours and may hit the kernel's ICMP rate limit), and
    // the other address is unreachable, so no echo request ever leaves the machine.
    // The last test: the process stays in that namespace.
    if (unshare(CLONE_NEWNET) != 0)
        MESHLOOK_SKIP_NEEDS_ROOT("no network namespace of our own (needs root or CAP_SYS_ADMIN)");
    const QString ip = QStandardPaths::findExecutable(QStringLiteral("ip"), {"/usr/sbin", "/sbin", "/usr/bin", "/bin"});
    if (ip.isEmpty())
        MESHLOOK_SKIP_NEEDS_ROOT("the ip tool is missing");
    QCOMPARE(QProcess::execute(ip, {"link", "set", "lo", "up"}), 0);
    CQvzPingProcessRunner runner;
    const std::atomic<bool> stop{false};
    QCOMPARE(int(QvzOnWorker([&] { return runner.Ping("127.0.0.1", 1000, stop); })), int(EPingOutcome::Reply));
    QCOMPARE(int(QvzOnWorker([&] { return runner.Ping("192.0.2.1", 1000, stop); })), int(EPingOutcome::NoReply));
}

QTEST_MAIN(TestViewsKeepAlivePing)
#include "tst_views_keepalive_ping.moc"
