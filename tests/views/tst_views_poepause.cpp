// The PoE pause over the real registry and network model, with a facade whose PoE
// supply answers are scripted: one stop and one start per pause on the terminal's
// own port, nothing for a terminal the tree does not show there, a refused restart
// asked again a few seconds later (up to three times) while the port stays shown as
// paused, then given up with the switch's own state read afresh, and the events 56,
// 58 and 59 through the network model's intake.

#include "PoePauseHost.h"

#include "views/KeepAliveCells.h"
#include "support/OwnTestHome.h"
#include "support/SilentSwitch.h"

#include <QLabel>
#include <QPushButton>

#include <QElapsedTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

using namespace NetworkTest;

namespace {

// The facade with the PoE supply requests logged as "stop:<port>" / "start:<port>"
// and answered from scripts.
class CPoeFacade : public FakeNetworkController
{
public:
    quint32 SetPoeSupply(const unsigned char *mac, int port, int request) override
    {
        QMutexLocker lock(&m_poeLock);
        const bool stop = request == 1;
        log.append(QStringLiteral("%1:%2:%3")
                       .arg(stop ? QStringLiteral("stop") : QStringLiteral("start"))
                       .arg(N(QByteArray(reinterpret_cast<const char *>(mac), 6)))
                       .arg(port));
        QList<quint32> &script = stop ? stopAnswers : startAnswers;
        return script.isEmpty() ? 0 : script.takeFirst();
    }
    QStringList Log()
    {
        QMutexLocker lock(&m_poeLock);
        return log;
    }

    QStringList log;
    QList<quint32> stopAnswers;
    QList<quint32> startAnswers;

private:
    QMutex m_poeLock;
};

// A switch that does not answer: each request waits until the test lets the switch
// answer (or for a bound only a hang reaches, then as timed out).
class CSilentPoeFacade : public FakeNetworkController
{
public:
    quint32 SetPoeSupply(const unsigned char *, int, int) override { return silence.Hold() ? 0 : 0x50000002; }
    CSwitchSilence silence;
};

// S1 with the terminal A on port 5 and B on port 6.
void BuildTree(Fixture &f)
{
    f.facade.SetDevice(M("S1"), FakeNetworkController::Device());
    StSearchReply first = Reply(M("S1"), {{5, M("A")}, {6, M("B")}});
    f.network->UpdateNetworkInfo(&first);
}

// The supply and keep-alive events in the order they were registered.
QList<unsigned> Events(Fixture &f)
{
    QList<unsigned> numbers;
    for (const CNetworkEventInfo &event : f.Events()) {
        if (event.GetEventNum() >= ENetworkEventNum::PingDetectedDown
            && event.GetEventNum() <= ENetworkEventNum::PoeSupplyStarted)
            numbers.append(event.GetEventNum());
    }
    return numbers;
}

CModelPoeInfo Record(Fixture &f, const QByteArray &mac, unsigned port)
{
    return QvzLastPoeRecord(f.registry.get(), mac, port);
}

} // namespace

class TestViewsPoePause : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void pause_data();
    void pause();
    void refusedRestartShowsPausedUntilTaken();
    void givenUpRestartReadsTheSwitchAgain();
    void newLengthRunsFromTheChange();
    void twoPausesOfOnePort();
    void windowAnswersWhileTheSwitchIsSilent();
};

void TestViewsPoePause::initTestCase()
{
    OwnTestHome::Enter();
    // A pause second of 10 ms, a restart retry 30 ms later.
    QvzTiming::SetScalePercent(1);
}

void TestViewsPoePause::pause_data()
{
    QTest::addColumn<QByteArray>("terminal");
    QTest::addColumn<unsigned>("port");
    QTest::addColumn<int>("pingState");          // the terminal's keep-alive state before
    QTest::addColumn<QList<quint32>>("stops");     // the switch's answers
    QTest::addColumn<QList<quint32>>("starts");
    QTest::addColumn<QStringList>("requests");
    QTest::addColumn<QList<unsigned>>("events");
    QTest::addColumn<int>("pausedAtEnd");

    const QList<quint32> ok;
    QTest::newRow("one stop and one start on the terminal's own port")
        << M("A") << 5u << int(PING_RESULT_DOWN) << ok << ok << QStringList{"stop:S1:5", "start:S1:5"}
        << QList<unsigned>{58, 59} << 0;
    QTest::newRow("a watched terminal shown up is reported down first")
        << M("A") << 5u << int(PING_RESULT_UP) << ok << ok << QStringList{"stop:S1:5", "start:S1:5"}
        << QList<unsigned>{56, 58, 59} << 0;
    QTest::newRow("a terminal the tree shows on another port: nothing asked")
        << M("B") << 5u << int(PING_RESULT_DOWN) << ok << ok << QStringList{} << QList<unsigned>{} << 0;
    QTest::newRow("a terminal the tree does not show: nothing asked")
        << M("C") << 5u << int(PING_RESULT_DOWN) << ok << ok << QStringList{} << QList<unsigned>{} << 0;
    QTest::newRow("a refused stop: no pause")
        << M("A") << 5u << int(PING_RESULT_DOWN) << QList<quint32>{2} << ok << QStringList{"stop:S1:5"}
        << QList<unsigned>{} << 0;
    QTest::newRow("a refused restart is asked again")
        << M("A") << 5u << int(PING_RESULT_DOWN) << ok << QList<quint32>{0x50000002}
        << QStringList{"stop:S1:5", "start:S1:5", "start:S1:5"} << QList<unsigned>{58, 59} << 0;
    QTest::newRow("a restart refused four times is given up: no longer shown paused, the button offered")
        << M("A") << 5u << int(PING_RESULT_DOWN) << ok
        << QList<quint32>{0x50000002, 0x50000002, 0x50000002, 0x50000002}
        << QStringList{"stop:S1:5", "start:S1:5", "start:S1:5", "start:S1:5", "start:S1:5"}
        << QList<unsigned>{58} << 0;
}

void TestViewsPoePause::pause()
{
    QFETCH(QByteArray, terminal);
    QFETCH(unsigned, port);
    QFETCH(int, pingState);
    QFETCH(QList<quint32>, stops);
    QFETCH(QList<quint32>, starts);
    QFETCH(QStringList, requests);
    QFETCH(QList<unsigned>, events);
    QFETCH(int, pausedAtEnd);

    Fixture f;
    BuildTree(f);
    CPoeFacade facade;
    facade.stopAnswers = stops;
    facade.startAnswers = starts;
    CPauseHost host(f, &facade);
    f.registry->SetModelPortInfoConfirmationSurveivalState(terminal, port, true,
                                                           static_cast<EPingResultState>(pingState));
    f.registry->SetModelPortInfoPoEAutoPauseState(terminal, port, AUTO_PAUSE_POE_CHECKED_ENABLED, PAUSE_POE_SUPPLIED);

    host.pause.poeTemporaryPause(M("S1"), port, terminal);
    QTRY_VERIFY_WITH_TIMEOUT(host.pause.PoePauseInfoList().isEmpty() && host.pause.RequestsOut() == 0, 10000);
    QCOMPARE(facade.Log(), requests);
    QCOMPARE(Events(f), events);
    QCOMPARE(int(Record(f, terminal, port).GetAutoPausePoeState()), pausedAtEnd);
    // The arming survives the pause.
    QCOMPARE(Record(f, terminal, port).GetAutoPausePoeEnable(), AUTO_PAUSE_POE_CHECKED_ENABLED);
    // The list of the switch is redrawn after each step, and never for a pause not asked.
    QCOMPARE(host.steps.isEmpty(), requests.isEmpty());
    QCOMPARE(host.steps.count(QStringLiteral("S1")), host.steps.size());
    QTest::qWait(50);
    QCOMPARE(host.strayTimerEvents, 0);
}

void TestViewsPoePause::refusedRestartShowsPausedUntilTaken()
{
    Fixture f;
    BuildTree(f);
    CPoeFacade facade;
    // Refused three times, taken at the last retry: until then the port shows paused.
    // Retries 600 ms apart, so the look between two of them is not outrun.
    QvzTiming::SetScalePercent(20);
    facade.startAnswers = {0x50000002, 0x50000002, 0x50000002};
    CPauseHost host(f, &facade);
    host.seconds = 1;
    host.pause.poeTemporaryPause(M("S1"), 5, M("A"));
    QTRY_COMPARE_WITH_TIMEOUT(Record(f, M("A"), 5).GetAutoPausePoeState(), PAUSE_POE_PAUSED, 5000);
    QTRY_COMPARE_WITH_TIMEOUT(facade.Log().size(), 2, 5000);
    // Refused: still shown paused, the pause still pending with its retry timer.
    QTRY_VERIFY_WITH_TIMEOUT(host.pause.PoePauseInfoList().size() == 1
                                 && host.pause.PoePauseInfoList().first()->RestartRetries >= 1,
                             5000);
    QCOMPARE(Record(f, M("A"), 5).GetAutoPausePoeState(), PAUSE_POE_PAUSED);
    QTRY_VERIFY_WITH_TIMEOUT(host.pause.PoePauseInfoList().isEmpty() && host.pause.RequestsOut() == 0, 10000);
    QvzTiming::SetScalePercent(1);
    QCOMPARE(facade.Log().size(), 5);
    QCOMPARE(Record(f, M("A"), 5).GetAutoPausePoeState(), PAUSE_POE_SUPPLIED);
}

void TestViewsPoePause::givenUpRestartReadsTheSwitchAgain()
{
    Fixture f;
    BuildTree(f);
    // S1 shown in the panel, its details read once when it was selected. The agent
    // list is in front, so the periodic common poll does not tell the panel either.
    f.host.dispStatus = 1;
    f.host.Select(M("S1"));
    f.registry->NotifyPortConnectUpdateRequest();
    const QString detailRead = QStringLiteral("NotifyDetailDevInfoUpdate");
    QTRY_COMPARE_WITH_TIMEOUT(f.host.count(detailRead), 1, 10000);
    CPoeFacade facade;
    facade.startAnswers = {0x50000002, 0x50000002, 0x50000002, 0x50000002};
    CPauseHost host(f, &facade);
    host.pause.poeTemporaryPause(M("S1"), 5, M("A"));
    QTRY_VERIFY_WITH_TIMEOUT(host.pause.PoePauseInfoList().isEmpty() && host.pause.RequestsOut() == 0, 10000);
    // Given up: the port's supply is read as the switch now has it, not left as the
    // pause assumed it.
    QTRY_COMPARE_WITH_TIMEOUT(f.host.count(detailRead), 2, 10000);
    // And the row offers the manual pause again in place of "停止中".
    const CModelPoeInfo poe = Record(f, M("A"), 5);
    QCOMPARE(poe.GetAutoPausePoeState(), PAUSE_POE_SUPPLIED);
    const StPoePauseCell cell = QvzBuildPoePauseCell(M("A"), &poe, QPalette());
    std::unique_ptr<QWidget> owner(cell.container);
    QVERIFY(cell.button->isVisibleTo(cell.container));
    QVERIFY(!cell.stopped->isVisibleTo(cell.container));
}

void TestViewsPoePause::newLengthRunsFromTheChange()
{
    Fixture f;
    BuildTree(f);
    CPoeFacade facade;
    CPauseHost host(f, &facade);
    host.seconds = 1000; // 10 s at this scale: never reached in the test
    host.pause.poeTemporaryPause(M("S1"), 5, M("A"));
    QTRY_COMPARE_WITH_TIMEOUT(host.pause.PoePauseInfoList().size(), 1, 5000);
    host.seconds = 1;
    host.pause.RestartTimers();
    QCOMPARE(host.timersStarted, 2);
    QTRY_VERIFY_WITH_TIMEOUT(host.pause.PoePauseInfoList().isEmpty(), 5000);
    QCOMPARE(facade.Log(), (QStringList{"stop:S1:5", "start:S1:5"}));
}

void TestViewsPoePause::twoPausesOfOnePort()
{
    Fixture f;
    BuildTree(f);
    CPoeFacade facade;
    CPauseHost host(f, &facade);
    host.seconds = 5;
    host.pause.poeTemporaryPause(M("S1"), 5, M("A"));
    host.pause.poeTemporaryPause(M("S1"), 5, M("A"));
    QTRY_COMPARE_WITH_TIMEOUT(host.pause.PoePauseInfoList().size(), 2, 5000);
    QTRY_VERIFY_WITH_TIMEOUT(host.pause.PoePauseInfoList().isEmpty() && host.pause.RequestsOut() == 0, 5000);
    QCOMPARE(facade.Log(), (QStringList{"stop:S1:5", "stop:S1:5", "start:S1:5", "start:S1:5"}));
    QCOMPARE(Events(f), (QList<unsigned>{58, 58, 59, 59}));
}

// Events posted to the window's thread all along a pause whose switch does not answer
// are answered while its request still waits: the request is not sent from the
// window's thread. The switch answers only once the window has answered enough of
// them, so a window that waits on the request never does and the switch stays silent
// to the bound. The answer times (p99, max) are printed.
void TestViewsPoePause::windowAnswersWhileTheSwitchIsSilent()
{
    constexpr int kAnswersWanted = 20;
    Fixture f;
    BuildTree(f);
    CSilentPoeFacade facade;
    CPauseHost host(f, &facade);
    host.seconds = 1;

    CSilenceProber prober(facade.silence, kAnswersWanted);
    host.pause.poeTemporaryPause(M("S1"), 5, M("A"));
    QTRY_VERIFY_WITH_TIMEOUT(host.steps.size() >= 1, 2 * CSwitchSilence::kHangMs);
    facade.silence.Answer();
    QTRY_VERIFY_WITH_TIMEOUT(host.pause.PoePauseInfoList().isEmpty() && host.pause.RequestsOut() == 0, 30000);
    prober.Stop();
    QCoreApplication::sendPostedEvents();

    qInfo("window answer while the switch is silent: %s", qPrintable(prober.AnswerTimes()));
    QVERIFY2(prober.Answered() >= kAnswersWanted,
             qPrintable(QStringLiteral("the window answered %1 events while the switch was silent")
                            .arg(prober.Answered())));
    QCOMPARE(Events(f), (QList<unsigned>{58, 59}));
}

QTEST_MAIN(TestViewsPoePause)
#include "tst_views_poepause.moc"
