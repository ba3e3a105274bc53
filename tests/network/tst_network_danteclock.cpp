// The Dante clock poller over the real registry and network model: which requests
// lead to a poll and when, counted by the fake facade's clock reads.

#include "NetworkFixture.h"
#include "support/ProgramEnd.h"

#include <QElapsedTimer>

using namespace NetworkTest;

namespace {

const QString kClockRead = QStringLiteral("GetDanteClockStatus");

// A tree of one switch with a Dante device on port 5 and another device on port 6.
void BuildDanteTree(Fixture &f)
{
    f.host.danteEnabled = true;
    f.facade.SetDevice(M("S1"), FakeNetworkController::Device());
    FakeNetworkController::Device dante;
    dante.danteName = "Stage-1";
    f.facade.SetDevice(M("D1"), dante);
    StSearchReply reply = Reply(M("S1"), {{5, M("D1")}, {6, M("PC")}});
    f.network->UpdateNetworkInfo(&reply);
}

// The network model's Dante clock poller, made and started as the model makes and
// starts it; stopped only as the model's end at the program's end stops it.
struct StPoller {
    explicit StPoller(Fixture &f) : thread(f.network.get()) {}
    ~StPoller()
    {
        const CQvzProgramEnd end;
        thread.StopAndWait(30000);
    }
    CGetDanteClockStatusThread thread;
};

} // namespace

class TestNetworkDanteClock : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void danteOffEndsAtOnce();
    void intervalZeroIsServedOnTheNextTick();
    void forcedPollLeavesThePeriodicRequestPending();
    void periodicRequestsWithinAnIntervalGiveOnePoll();
    void periodicRequestWaitsForTheRunningIntervalsEnd();
    void deviceLearnedAfterItsPassGetsItsName();
    void restsUntilARequest();
};

void TestNetworkDanteClock::initTestCase()
{
    QvzTiming::SetScalePercent(100);
}

void TestNetworkDanteClock::danteOffEndsAtOnce()
{
    Fixture f;
    BuildDanteTree(f);
    f.host.danteEnabled = false;
    f.host.funcStatusSeconds = 0;
    StPoller poller(f);
    poller.thread.StartRequest();
    QVERIFY(poller.thread.wait(10000));
    emit poller.thread.GetClockStatusForceSignal();
    emit poller.thread.GetClockStatusSignal();
    QCOMPARE(f.facade.count(kClockRead), 0);
}

void TestNetworkDanteClock::intervalZeroIsServedOnTheNextTick()
{
    Fixture f;
    BuildDanteTree(f);
    // Function-status monitoring switched off: its interval reads 0.
    f.host.funcStatusSeconds = 0;
    StPoller poller(f);
    poller.thread.StartRequest();
    emit poller.thread.GetClockStatusSignal();
    // Only the Dante device of the tree is read, and the tree is redrawn once.
    QTRY_COMPARE_WITH_TIMEOUT(f.facade.count(kClockRead), 1, 10000);
    QCOMPARE(f.facade.macsOf(kClockRead), QList<QByteArray>({M("D1")}));
    QTRY_COMPARE_WITH_TIMEOUT(f.host.count(QStringLiteral("NotifyDanteClockStatus")), 1, 10000);
    emit poller.thread.GetClockStatusSignal();
    QTRY_COMPARE_WITH_TIMEOUT(f.facade.count(kClockRead), 2, 10000);
}

void TestNetworkDanteClock::forcedPollLeavesThePeriodicRequestPending()
{
    Fixture f;
    BuildDanteTree(f);
    // An interval far beyond the test: the periodic request waits.
    f.host.funcStatusSeconds = 3600;
    StPoller poller(f);
    poller.thread.StartRequest();
    emit poller.thread.GetClockStatusSignal();
    emit poller.thread.GetClockStatusForceSignal();
    emit poller.thread.GetClockStatusForceSignal();
    QTRY_COMPARE_WITH_TIMEOUT(f.facade.count(kClockRead), 1, 10000);
    // The periodic request is still pending: with the interval down to 0 it is served.
    f.host.funcStatusSeconds = 0;
    QTRY_COMPARE_WITH_TIMEOUT(f.facade.count(kClockRead), 2, 10000);
}

void TestNetworkDanteClock::periodicRequestsWithinAnIntervalGiveOnePoll()
{
    Fixture f;
    BuildDanteTree(f);
    f.host.funcStatusSeconds = 1;
    StPoller poller(f);
    poller.thread.StartRequest();
    emit poller.thread.GetClockStatusSignal();
    emit poller.thread.GetClockStatusSignal();
    emit poller.thread.GetClockStatusSignal();
    QTRY_COMPARE_WITH_TIMEOUT(f.facade.count(kClockRead), 1, 15000);
    // Two more intervals pass without a second poll.
    QTest::qWait(2 * QvzTiming::Ms(QvzTiming::MonitoringSecond) + 200);
    QCOMPARE(f.facade.count(kClockRead), 1);
}

void TestNetworkDanteClock::periodicRequestWaitsForTheRunningIntervalsEnd()
{
    Fixture f;
    BuildDanteTree(f);
    f.host.funcStatusSeconds = 2;
    const int interval = 2 * QvzTiming::Ms(QvzTiming::MonitoringSecond);
    QElapsedTimer clock;
    clock.start();
    StPoller poller(f);
    poller.thread.StartRequest();
    // Idle past the first interval's end, into the middle of the second interval.
    QTest::qWait(interval + interval / 2);
    const qint64 askedAt = clock.elapsed();
    emit poller.thread.GetClockStatusSignal();
    // Served at the second interval's end, not at once: the poller's clock restarted
    // at the first interval's end although nothing was polled then. The poller started
    // after this clock, so its interval ends lie no earlier than ours.
    if (askedAt + interval / 4 < 2 * interval) {
        QTest::qWait(interval / 4);
        QCOMPARE(f.facade.count(kClockRead), 0);
    }
    QTRY_COMPARE_WITH_TIMEOUT(f.facade.count(kClockRead), 1, 15000);
}

void TestNetworkDanteClock::deviceLearnedAfterItsPassGetsItsName()
{
    Fixture f;
    f.host.danteEnabled = true;
    f.host.funcStatusSeconds = 0;
    // The switch's terminal pass comes before the Dante layer has learned the device.
    f.facade.SetDevice(M("S1"), FakeNetworkController::Device());
    f.facade.SetDevice(M("D1"), FakeNetworkController::Device());
    StSearchReply reply = Reply(M("S1"), {{5, M("D1")}, {6, M("PC")}});
    f.network->UpdateNetworkInfo(&reply);
    f.facade.Edit(M("D1"), [](FakeNetworkController::Device &d) { d.danteName = "Stage-1"; });
    StPoller poller(f);
    poller.thread.StartRequest();
    emit poller.thread.GetClockStatusSignal();
    QTRY_COMPARE_WITH_TIMEOUT(f.facade.count(kClockRead), 1, 10000);
    const auto name = [&f] {
        CModelDataInfo record;
        f.registry->GetModelDataInfo(M("D1"), record);
        return record.GetDanteInfo().GetDeviceName();
    };
    QTRY_COMPARE_WITH_TIMEOUT(name(), QStringLiteral("Stage-1"), 10000);
}

// With Dante on and nothing asked, the thread sleeps: counted against the monitor's
// search cycles at a tenth of the timing, where a thread that looked once an interval
// second would read the interval at least twice a cycle. A request still wakes it.
void TestNetworkDanteClock::restsUntilARequest()
{
    const int scale = QvzTiming::ScalePercent();
    QvzTiming::SetScalePercent(10);
    const auto restore = qScopeGuard([scale] { QvzTiming::SetScalePercent(scale); });
    Fixture f;
    BuildDanteTree(f);
    f.host.funcStatusSeconds = 1; // 100 ms
    f.host.searchSeconds = 1;     // 100 ms
    f.host.lossCount = 100;
    StPoller poller(f);
    poller.thread.StartRequest();
    // Only the poller's own reads count: the registry's pollers read the interval too.
    const auto reads = [&f, &poller] { return f.host.FuncStatusReadsBy(&poller.thread); };
    QTRY_VERIFY(reads() >= 1);
    const int before = reads();
    f.network->StartReqNetworkMonitorThread();
    QTRY_VERIFY_WITH_TIMEOUT(f.facade.searchCount() >= 6, 30000);
    QVERIFY2(reads() <= before + 1, qPrintable(QString::number(reads() - before)));
    QCOMPARE(f.facade.count(kClockRead), 0);

    emit poller.thread.GetClockStatusSignal();
    QTRY_COMPARE_WITH_TIMEOUT(f.facade.count(kClockRead), 1, 10000);
}

QTEST_GUILESS_MAIN(TestNetworkDanteClock)
#include "tst_network_danteclock.moc"
