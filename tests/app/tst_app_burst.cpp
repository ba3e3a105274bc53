// The main window under a burst of notices: the model tells the window of every fact it
// learns, from its worker threads, thousands within a second when a network comes back.
// Each view the notices redraw is drawn at most once an interval, whether the notices
// come all at once or spread over several intervals, and the last of them is drawn.

#include "app/QVZmonitor.h"
#include "AgentNetwork.h"
#include "WindowUnderTest.h"

#include "catalog/CAddDeviceInfoManager.h"
#include "common/QvzTiming.h"
#include "views/QvzUserDialogs.h"

#include <QElapsedTimer>
#include <QScopeGuard>
#include <QtTest>

#include <atomic>
#include <memory>
#include <thread>

using namespace AgentListTest;

Q_DECLARE_METATYPE(QVZmonitor::EView)

class TestAppBurst : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void aBurstCostsEachViewOneRedrawAnInterval_data();
    void aBurstCostsEachViewOneRedrawAnInterval();

private:
    CQvzScriptedUserDialogs m_dialogs{[](const QJsonObject &) {}};
    std::unique_ptr<StAgentNetwork> m_net;
    std::unique_ptr<QVZmonitor> m_window;
    QByteArray m_model;
};

void TestAppBurst::initTestCase()
{
    WindowTest::UseOwnHome();
    QCoreApplication::setApplicationName(QStringLiteral("Meshlook"));
    CAddDeviceInfoManager *catalogue = CAddDeviceInfoManager::getInstance();
    for (int i = 1; i < 57 && m_model.isEmpty(); ++i) {
        const auto type = static_cast<EModelNameType>(i);
        if (catalogue->getMaxPort(type) >= 24)
            m_model = catalogue->getModelName(type).toLatin1();
    }
    QVERIFY(!m_model.isEmpty());
}

void TestAppBurst::cleanup()
{
    m_window.reset();
    m_net.reset();
}

void TestAppBurst::aBurstCostsEachViewOneRedrawAnInterval_data()
{
    QTest::addColumn<QString>("notice");
    QTest::addColumn<QVZmonitor::EView>("view");
    QTest::addColumn<int>("spreadMs"); // the notices sent evenly over this long; 0: at once
    const struct {
        const char *notice;
        QVZmonitor::EView view;
    } kinds[] = {
        {"network state", QVZmonitor::VIEW_TREE},
        {"Dante clock status", QVZmonitor::VIEW_TREE},
        {"connected devices", QVZmonitor::VIEW_LIST},
        {"device details", QVZmonitor::VIEW_DETAIL},
        {"port information", QVZmonitor::VIEW_PANEL},
        {"access point information", QVZmonitor::VIEW_PANEL},
        {"Dante information", QVZmonitor::VIEW_DANTE},
        {"cautions", QVZmonitor::VIEW_EVENTS},
        {"history", QVZmonitor::VIEW_EVENTS},
    };
    for (const auto &kind : kinds) {
        for (int spreadMs : {0, 1500}) {
            const QString name = QStringLiteral("%1, %2").arg(QLatin1String(kind.notice),
                                                             spreadMs == 0 ? QStringLiteral("at once")
                                                                           : QStringLiteral("over %1 ms").arg(spreadMs));
            QTest::newRow(qPrintable(name)) << QString::fromLatin1(kind.notice) << kind.view << spreadMs;
        }
    }
}

// 2,000 notices of one kind from a worker thread, as the model's threads send them:
// the view they redraw is drawn no more often than once an interval over the whole
// burst (the first at once), and once more after the last notice at most an interval
// later; never once a notice.
void TestAppBurst::aBurstCostsEachViewOneRedrawAnInterval()
{
    QFETCH(QString, notice);
    QFETCH(QVZmonitor::EView, view);
    QFETCH(int, spreadMs);
    constexpr int kNotices = 2000;
    m_net.reset(new StAgentNetwork);
    const QList<QByteArray> switches = m_net->Build(20, m_model);
    StQvzMonitorOptions options = WindowTest::Options(&m_dialogs, MacOf(0xcc, 1));
    options.registry = m_net->registry.get();
    options.network = m_net->network.get();
    options.snapshot = m_net->snapshot.get();
    m_window.reset(new QVZmonitor(options));
    QVZmonitor *window = m_window.get();
    window->updateNetworkState();
    // A switch selected: the detail, the list and the panel have something to draw.
    QVERIFY(static_cast<IQvzHookWindow *>(window)->HookSelectDevice(switches.at(1)));
    QTest::qWait(50);

    // The interval as the program has it.
    const int scale = QvzTiming::ScalePercent();
    const auto restoreScale = qScopeGuard([scale] { QvzTiming::SetScalePercent(scale); });
    QvzTiming::SetScalePercent(100);
    const int interval = QvzTiming::Ms(QvzTiming::ViewRedraw);
    QVERIFY(interval >= 100);
    // Whatever the selection asked is drawn and an interval has passed.
    QTest::qWait(2 * interval);

    const auto send = [window, notice] {
        if (notice == QLatin1String("network state"))
            emit window->NotifyNetworkStateUpdate();
        else if (notice == QLatin1String("Dante clock status"))
            emit window->NotifyDanteClockStatus();
        else if (notice == QLatin1String("connected devices"))
            emit window->NotifyListUpdateRequest();
        else if (notice == QLatin1String("device details"))
            emit window->NotifyDetailDevInfoUpdate();
        else if (notice == QLatin1String("port information"))
            emit window->NotifyConnectPortInfoUpdate();
        else if (notice == QLatin1String("access point information"))
            emit window->NotifyWirelessAPInfoUpdate();
        else if (notice == QLatin1String("Dante information"))
            emit window->NotifyDANTEInfoUpdate();
        else if (notice == QLatin1String("cautions"))
            emit window->NotifyNotifyMessageDispRequest();
        else if (notice == QLatin1String("history"))
            emit window->NotifyHistoryMessageDispRequest();
    };
    const int before = window->ViewRedraws(view);
    QElapsedTimer clock;
    clock.start();
    std::atomic<bool> sent{false};
    std::thread model([&] {
        constexpr int kSteps = 100;
        for (int step = 0; step < kSteps; ++step) {
            for (int i = 0; i < kNotices / kSteps; ++i)
                send();
            if (spreadMs > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(spreadMs / kSteps));
        }
        sent = true;
    });
    // The window's thread turns its event loop while the notices come.
    QVERIFY(QTest::qWaitFor([&] { return sent.load(); }, 600000));
    model.join();
    const qint64 sentMs = clock.elapsed();
    // Then until the view has been quiet for three intervals.
    int last = window->ViewRedraws(view);
    QElapsedTimer quiet;
    quiet.start();
    while (quiet.elapsed() < 3 * interval && clock.elapsed() < 600000) {
        QTest::qWait(interval / 5);
        if (window->ViewRedraws(view) != last) {
            last = window->ViewRedraws(view);
            quiet.restart();
        }
        // Drawn more often than once an interval: no need to watch the rest.
        if (last - before > clock.elapsed() / interval + 2)
            break;
    }
    const qint64 drawnMs = clock.elapsed() - quiet.elapsed();
    const int redraws = last - before;
    // The first at once, then one an interval at most, the last after the sending.
    const int allowed = static_cast<int>(drawnMs / interval) + 2;
    QVERIFY2(redraws >= 1, "the notices were never drawn");
    QVERIFY2(redraws <= allowed, qPrintable(QStringLiteral("%1 redraws for %2 notices sent over %3 ms, drawn until %4 ms "
                                                           "(interval %5 ms: %6 at most)")
                                                .arg(redraws)
                                                .arg(kNotices)
                                                .arg(sentMs)
                                                .arg(drawnMs)
                                                .arg(interval)
                                                .arg(allowed)));
}

QTEST_MAIN(TestAppBurst)
#include "tst_app_burst.moc"
