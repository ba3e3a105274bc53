// The monitoring values as the window applies them: every value taken, where the
// model's threads read them, before any component is told of its change, and each
// change told once.

#include "app/CWindowSettings.h"
#include "views/QvzUserDialogs.h"

#include "support/OwnTestHome.h"

#include <QMainWindow>
#include <QtTest>

namespace {

// The window's side of the settings: counts the two notices that reach the window
// itself and, at each, reads every value the way the model's threads do.
class CSettingsHost : public IWindowSettingsHost
{
public:
    CModelInfo *Registry() override { return nullptr; }
    CNetworkManager *Network() override { return nullptr; }
    IQvzUserDialogs &Dialogs() override { return dialogs; }
    QString DataFilePath(const QString &name) const override { return name; }
    void RestartPoePauseTimers() override
    {
        ++poeRestarts;
        seenAtNotice.append(Read());
    }
    void RedisplaySnapshotChange() override
    {
        ++redisplays;
        seenAtNotice.append(Read());
    }
    // Every value through the threads' way in.
    StMonitoringSettings Read() const
    {
        StMonitoringSettings v;
        v.MoniTimeIntSlave = settings->MonitoringValue(&StMonitoringSettings::MoniTimeIntSlave);
        v.MoniNumTimeLossDetectSlave = settings->MonitoringValue(&StMonitoringSettings::MoniNumTimeLossDetectSlave);
        v.MoniTimeIntFuncStatusCB = settings->MonitoringValue(&StMonitoringSettings::MoniTimeIntFuncStatusCB);
        v.MoniTimeIntFuncStatus = settings->MonitoringValue(&StMonitoringSettings::MoniTimeIntFuncStatus);
        v.MoniTimeIntBandwidthusageCB = settings->MonitoringValue(&StMonitoringSettings::MoniTimeIntBandwidthusageCB);
        v.MoniTimeIntBandwidthusage = settings->MonitoringValue(&StMonitoringSettings::MoniTimeIntBandwidthusage);
        v.MoniTimeIntTermInfo = settings->MonitoringValue(&StMonitoringSettings::MoniTimeIntTermInfo);
        v.MoniTimeIntExecution = settings->MonitoringValue(&StMonitoringSettings::MoniTimeIntExecution);
        v.MoniTimeWaitResponse = settings->MonitoringValue(&StMonitoringSettings::MoniTimeWaitResponse);
        v.MoniNumDownDetect = settings->MonitoringValue(&StMonitoringSettings::MoniNumDownDetect);
        v.MoniTimeStopPoe = settings->MonitoringValue(&StMonitoringSettings::MoniTimeStopPoe);
        v.CompTargetDevice = settings->MonitoringValue(&StMonitoringSettings::CompTargetDevice);
        v.WholeMapPrintSize = settings->MonitoringValue(&StMonitoringSettings::WholeMapPrintSize);
        return v;
    }

    CQvzScriptedUserDialogs dialogs;
    CWindowSettings *settings = nullptr;
    int poeRestarts = 0;
    int redisplays = 0;
    QList<StMonitoringSettings> seenAtNotice;
};

// Every value other than the defaults, the print size one that does not exist.
StMonitoringSettings Changed()
{
    StMonitoringSettings v;
    v.MoniTimeIntSlave = 7;
    v.MoniNumTimeLossDetectSlave = 5;
    v.MoniTimeIntFuncStatusCB = false;
    v.MoniTimeIntFuncStatus = 0;
    v.MoniTimeIntBandwidthusageCB = false;
    v.MoniTimeIntBandwidthusage = 9;
    v.MoniTimeIntTermInfo = 600;
    v.MoniTimeIntExecution = 20;
    v.MoniTimeWaitResponse = 3;
    v.MoniNumDownDetect = 4;
    v.MoniTimeStopPoe = 12;
    v.CompTargetDevice = false;
    v.WholeMapPrintSize = 7;
    return v;
}

} // namespace

class TestAppWindowSettings : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { OwnTestHome::Enter(); }
    void valuesAreTakenBeforeAnyoneIsTold();
};

void TestAppWindowSettings::valuesAreTakenBeforeAnyoneIsTold()
{
    QMainWindow window;
    Ui::QVZmonitorClass form;
    form.setupUi(&window);
    CSettingsHost host;
    CWindowSettings settings(form, window, host, nullptr);
    host.settings = &settings;

    StMonitoringSettings expected = Changed();
    expected.WholeMapPrintSize = 0; // only A4 and A6 exist
    settings.ApplyMonitoringSettings(Changed());
    QCOMPARE(host.poeRestarts, 1);
    QCOMPARE(host.redisplays, 1);
    // Each notice found every new value in place, the one told last as the first.
    QCOMPARE(host.seenAtNotice.size(), 2);
    for (const StMonitoringSettings &seen : qAsConst(host.seenAtNotice))
        QVERIFY(seen == expected);
    QVERIFY(host.Read() == expected);
    QVERIFY(settings.Monitoring() == expected);

    // The same values again: nobody is told.
    settings.ApplyMonitoringSettings(expected);
    QCOMPARE(host.poeRestarts, 1);
    QCOMPARE(host.redisplays, 1);
}

QTEST_MAIN(TestAppWindowSettings)
#include "tst_app_window_settings.moc"
