// The agent list's refresh thread on a fake host: a request runs a pass at once while
// the agent view is shown, is forgotten while the map is, waits out a batch run; LACK
// agents are never asked; a stop ends a pass after the current agent and still
// notifies; passes come by themselves at the period; a thread its owner gave up on
// never calls into that owner again.

#include "agents/CSlaveInfoUpdateThread.h"
#include "agents/IQvzAgentsHost.h"

#include "common/QvzTiming.h"
#include "support/ProgramEnd.h"

#include <QMutex>
#include <QSemaphore>
#include <QtTest>

#include <atomic>

namespace {

class CFakeAgentsHost : public IQvzAgentsHost
{
public:
    void GetSlavesInfoList(QString, unsigned, QList<_SlavesInfo> *out) override
    {
        Called();
        m_agents.GetSlavesInfoList({}, 0, out);
    }
    void SetSlavesInfoList(QString, unsigned, QList<_SlavesInfo> *in) override { m_agents.SetSlavesInfoList({}, 0, in); }
    CAgentBatchState &AgentBatchState() override { return m_batch; }
    bool GetThreadConditionChangeIdle() override
    {
        Called();
        ++idleReads;
        return idle.load();
    }
    void SetThreadConditionChangeIdle(bool value) override { idle.store(value); }
    int GetDispStatus() override
    {
        Called();
        return disp.load();
    }
    void NotifyNetworkStateUpdate() override
    {
        Called();
        ++notifies;
    }
    IQvzNetworkController *Facade() override { return nullptr; }
    CModelInfo *Registry() override { return nullptr; }
    CSnapshot *Snapshot() override { return nullptr; }
    int GetSlaveInfoData(const QByteArray &mac) override
    {
        Called();
        inRead = true;
        {
            QMutexLocker lock(&m_mutex);
            m_asked.append(mac);
        }
        ++asks;
        if (block.load()) {
            entered.release();
            release.acquire();
        }
        // Busy until the thread is told to stop.
        if (CQvzWorkerThread *thread = readsUntilStopped.load()) {
            while (!thread->IsStopRequested())
                QThread::yieldCurrentThread();
        }
        inRead = false;
        return 0;
    }
    // A call that began after the owner let go of the thread.
    void Called()
    {
        if (gone.load())
            ++callsAfterGone;
    }
    void Reset()
    {
        QMutexLocker lock(&m_mutex);
        m_asked.clear();
    }
    QList<QByteArray> Asked()
    {
        QMutexLocker lock(&m_mutex);
        return m_asked;
    }

    std::atomic<bool> idle{false};
    // Each turn of the thread's loop reads the hold once.
    std::atomic<int> idleReads{0};
    std::atomic<int> disp{1};
    std::atomic<int> notifies{0};
    std::atomic<int> asks{0};
    std::atomic<bool> block{false};
    std::atomic<CQvzWorkerThread *> readsUntilStopped{nullptr};
    std::atomic<bool> inRead{false};
    std::atomic<bool> gone{false};
    std::atomic<int> callsAfterGone{0};
    QSemaphore entered;
    QSemaphore release;

private:
    CAgentList m_agents;
    CAgentBatchState m_batch;
    QMutex m_mutex;
    QList<QByteArray> m_asked;
};

QByteArray Mac(int n)
{
    QByteArray mac = QByteArray::fromHex("020000000000");
    mac[5] = static_cast<char>(n);
    return mac;
}

} // namespace

class TestAgentsRefresh : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void requestRunsAPassAndSkipsLack();
    void requestForgottenWhileTheMapIsShown();
    void requestWaitsForTheBatchRun();
    void stopEndsAPassAfterTheCurrentAgent();
    void passesComeAtThePeriod();
    void restsBetweenPasses();
    void leftRunningItNeverCallsItsOwnerAgain();

private:
    CFakeAgentsHost m_host;
    CSlaveInfoUpdateThread *m_thread = nullptr;
};

void TestAgentsRefresh::init()
{
    QvzTiming::SetScalePercent(100);
    QList<_SlavesInfo> list;
    for (int i = 0; i < 3; ++i) {
        _SlavesInfo info;
        info.mac = Mac(i);
        info.route = i == 0 ? QStringLiteral("PC") : QStringLiteral("PC-%1").arg(i);
        info.status = i == 1 ? NETWORK_STATUS_LACK : NETWORK_STATUS_OK;
        list.append(info);
    }
    m_host.SetSlavesInfoList({}, 0, &list);
    m_host.idle = false;
    m_host.idleReads = 0;
    m_host.disp = 1;
    m_host.notifies = 0;
    m_host.asks = 0;
    m_host.block = false;
    m_host.readsUntilStopped = nullptr;
    m_host.inRead = false;
    m_host.gone = false;
    m_host.callsAfterGone = 0;
    m_host.Reset();
    m_thread = new CSlaveInfoUpdateThread(m_host);
}

void TestAgentsRefresh::cleanup()
{
    m_host.block = false;
    m_host.release.release(10);
    {
        // The window ends its refresh thread only at the program's end.
        const CQvzProgramEnd end;
        QVERIFY(m_thread->StopAndWait(60000));
        delete m_thread;
    }
    m_thread = nullptr;
    m_host.release.acquire(m_host.release.available());
    m_host.entered.acquire(m_host.entered.available());
}

void TestAgentsRefresh::requestRunsAPassAndSkipsLack()
{
    m_thread->StartRequest();
    m_thread->UpdateRequest();
    QTRY_COMPARE_WITH_TIMEOUT(m_host.notifies.load(), 1, 30000);
    QCOMPARE(m_host.Asked(), (QList<QByteArray>{Mac(0), Mac(2)}));
    QTRY_VERIFY_WITH_TIMEOUT(!m_thread->IsUpdateRequested(), 30000);
}

void TestAgentsRefresh::requestForgottenWhileTheMapIsShown()
{
    m_host.disp = 0;
    m_thread->StartRequest();
    m_thread->UpdateRequest();
    QTRY_VERIFY_WITH_TIMEOUT(!m_thread->IsUpdateRequested(), 30000);
    // Shown again later: nothing is left to run.
    m_host.disp = 1;
    QTest::qWait(50);
    QCOMPARE(m_host.asks.load(), 0);
    QCOMPARE(m_host.notifies.load(), 0);
}

void TestAgentsRefresh::requestWaitsForTheBatchRun()
{
    m_host.idle = true;
    m_thread->StartRequest();
    m_thread->UpdateRequest();
    QTest::qWait(qMax(50, 30 * QvzTiming::Ms(QvzTiming::WorkerTick)));
    QVERIFY(m_thread->IsUpdateRequested());
    QCOMPARE(m_host.asks.load(), 0);
    // It waits asleep: the hold is read at the start and at the request, not each
    // tick (a slow machine only reads it less within the wait).
    QVERIFY2(m_host.idleReads.load() <= 3, qPrintable(QString::number(m_host.idleReads.load())));
    // Let go as the window does it: the thread is told.
    m_host.idle = false;
    m_thread->NotifyHoldChange();
    QTRY_COMPARE_WITH_TIMEOUT(m_host.notifies.load(), 1, 30000);
    QCOMPARE(m_host.asks.load(), 2);
}

void TestAgentsRefresh::stopEndsAPassAfterTheCurrentAgent()
{
    m_host.block = true;
    m_thread->StartRequest();
    m_thread->UpdateRequest();
    QVERIFY(m_host.entered.tryAcquire(1, 30000));
    m_thread->StopRequest();
    m_host.release.release();
    QVERIFY(m_thread->wait(30000));
    QCOMPARE(m_host.Asked(), QList<QByteArray>{Mac(0)});
    QCOMPARE(m_host.notifies.load(), 1);
}

void TestAgentsRefresh::passesComeAtThePeriod()
{
    QvzTiming::SetScalePercent(1);
    QVERIFY(CSlaveInfoUpdateThread::PeriodMs() < 1000);
    m_thread->StartRequest();
    QTRY_VERIFY_WITH_TIMEOUT(m_host.notifies.load() >= 2, 60000);
    QVERIFY(!m_host.Asked().contains(Mac(1)));
}

// At rest the thread sleeps until its next pass or a request: it does not turn each
// tick. A slow machine only turns it less often within the wait.
void TestAgentsRefresh::restsBetweenPasses()
{
    m_thread->StartRequest();
    QTRY_VERIFY(m_host.idleReads.load() >= 1);
    QTest::qWait(30 * QvzTiming::Ms(QvzTiming::WorkerTick));
    QVERIFY2(m_host.idleReads.load() <= 2, qPrintable(QString::number(m_host.idleReads.load())));
    // A request still wakes it at once.
    m_thread->UpdateRequest();
    QTRY_COMPARE_WITH_TIMEOUT(m_host.notifies.load(), 1, 30000);
}

// The window waits a bounded time for the thread, then cuts it off and goes: the
// switch read under way ends before the window does, and no call follows it (not
// even the pass's closing notice).
void TestAgentsRefresh::leftRunningItNeverCallsItsOwnerAgain()
{
    // The read lasts until the thread is told to stop, as one waiting out its time-out.
    m_host.readsUntilStopped = m_thread;
    m_thread->StartRequest();
    m_thread->UpdateRequest();
    QTRY_VERIFY_WITH_TIMEOUT(m_host.inRead.load(), 30000);
    m_host.gone = true;
    m_thread->DetachHost();
    QVERIFY(!m_host.inRead.load());
    QVERIFY(m_thread->wait(30000));
    QCOMPARE(m_host.callsAfterGone.load(), 0);
    QCOMPARE(m_host.Asked(), QList<QByteArray>{Mac(0)});
    QCOMPARE(m_host.notifies.load(), 0);
}

QTEST_GUILESS_MAIN(TestAgentsRefresh)
#include "tst_agents_refresh.moc"
