// The main window's persisted settings and setting files.

#include "QVZmonitor.h"

#include "WindowSettingFiles.h"

#include "common/QvzFolders.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTimer>

// The store is opened under the application name in effect at the moment: the
// default one while the constructor reads, "Meshlook" when the destructor writes.
// The executable is "Meshlook", so both are the same ~/.config/Korvane/Meshlook.conf.

int QVZmonitor::readSettings()
{
    QSettings store(QStringLiteral("Korvane"), QCoreApplication::applicationName());
    m_geometry = store.value(QStringLiteral("geometry"), QByteArray()).toByteArray();
    m_windowState = store.value(QStringLiteral("windowState"), QByteArray()).toByteArray();
    m_networkIF = store.value(QStringLiteral("NetworkIF"), QByteArray()).toByteArray();
    ui.splitter->setSizes({store.value(QStringLiteral("splitter1"), 280).toInt(),
                           store.value(QStringLiteral("splitter2"), 905).toInt()});
    ui.splitter_2->setSizes({store.value(QStringLiteral("splitter3"), 240).toInt(),
                             store.value(QStringLiteral("splitter4"), 300).toInt()});
    m_settings = ReadMonitoringSettings(store);
    ReadListDisplaySettings(store, m_listDisp);
    return 0;
}

void QVZmonitor::writeSettings()
{
    QSettings store(QStringLiteral("Korvane"), QCoreApplication::applicationName());
    WriteLayoutSettings(store);
    WriteInterfaceSetting(store);
    WriteMonitoringSettings(store, m_settings);
    WriteListDisplaySettings(store, m_listDisp);
}

void QVZmonitor::WriteLayoutSettings(QSettings &store)
{
    store.setValue(QStringLiteral("geometry"), saveGeometry());
    store.setValue(QStringLiteral("windowState"), saveState(0));
    const QList<int> sizes = ui.splitter->sizes();
    const QList<int> sizes2 = ui.splitter_2->sizes();
    store.setValue(QStringLiteral("splitter1"), sizes.value(0));
    store.setValue(QStringLiteral("splitter2"), sizes.value(1));
    store.setValue(QStringLiteral("splitter3"), sizes2.value(0));
    store.setValue(QStringLiteral("splitter4"), sizes2.value(1));
}

void QVZmonitor::WriteInterfaceSetting(QSettings &store)
{
    store.setValue(QStringLiteral("NetworkIF"), ui.comboBoxNetworkIF->currentData(Qt::UserRole).toByteArray());
}

// A killed or crashed program keeps every setting changed before: each is on disk
// as soon as it changes. What the constructor sets up while it reads the store is
// not a change of the user's.
void QVZmonitor::SaveChangedSettings(unsigned which)
{
    if (!m_settingsWritable)
        return;
    QSettings store(QStringLiteral("Korvane"), QCoreApplication::applicationName());
    if (which & kSettingsLayout)
        WriteLayoutSettings(store);
    if (which & kSettingsInterface)
        WriteInterfaceSetting(store);
    if (which & kSettingsMonitoring)
        WriteMonitoringSettings(store, m_settings);
    store.sync();
    if (store.status() != QSettings::NoError)
        qWarning().noquote() << "the settings could not be written to" << store.fileName();
}

// A drag resizes or moves many times a second: one write after the events of a pass.
void QVZmonitor::ScheduleLayoutSave()
{
    if (!m_settingsWritable || m_layoutSavePending)
        return;
    m_layoutSavePending = true;
    QTimer::singleShot(0, this, [this] {
        m_layoutSavePending = false;
        SaveChangedSettings(kSettingsLayout);
    });
}

void QVZmonitor::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    ScheduleLayoutSave();
}

void QVZmonitor::moveEvent(QMoveEvent *event)
{
    QMainWindow::moveEvent(event);
    ScheduleLayoutSave();
}

void QVZmonitor::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange)
        ScheduleLayoutSave();
}

int QVZmonitor::ReadSettingIniFile(QMap<INI_KEYDEF_E, QString> &map)
{
    return ::ReadSettingIniFile(DataFilePath(QStringLiteral("setting.ini")), map);
}

QString QVZmonitor::GetSettingIniData(INI_KEYDEF_E key)
{
    auto it = m_settingIni.constFind(key);
    if (it == m_settingIni.constEnd()) {
        qDebug() << "GetSettingIniData: no value for key" << static_cast<int>(key);
        return QString();
    }
    return it.value();
}

int QVZmonitor::ReadVlanSettingFile(QList<vlanData_t> &list)
{
    QList<vlanData_t> read;
    ::ReadVlanSettingFile(DataFilePath(QStringLiteral("vlan_setting.ini")), read);
    QMutexLocker lock(&m_vlanMutex);
    list = read;
    return 0;
}

void QVZmonitor::GetLabelSettingVlanList(QList<vlanData_t> *out)
{
    QMutexLocker lock(&m_vlanMutex);
    if (out != &m_vlanList)
        *out = m_vlanList;
}

int QVZmonitor::ReadLabelSettingVlanList(QList<vlanData_t> *list)
{
    {
        QMutexLocker lock(&m_vlanMutex);
        if (list != &m_vlanList)
            m_vlanList = *list;
    }
    // The save asks for the list again: the lock is free by now.
    return m_pModelInfo ? m_pModelInfo->writeVlanIdToFile() : 0;
}

QList<vlanData_t> QVZmonitor::VlanList()
{
    QMutexLocker lock(&m_vlanMutex);
    return m_vlanList;
}

void QVZmonitor::basicSettingClicked()
{
    BaseSettingDialog dialog(this, m_settings);
    dialog.setWindowFlags(dialog.windowFlags() & ~Qt::WindowContextHelpButtonHint);
    if (m_dialogs->Exec(&dialog) != QDialog::Accepted)
        return;
    ApplyMonitoringSettings(dialog.Values());
}

void QVZmonitor::ApplyMonitoringSettings(const StMonitoringSettings &v)
{
    StMonitoringSettings &s = m_settings;
    if (v.MoniTimeIntSlave != s.MoniTimeIntSlave) {
        s.MoniTimeIntSlave = v.MoniTimeIntSlave;
        if (m_pNetworkManager)
            m_pNetworkManager->NotifyNetworkSearchIntervalChange();
    }
    if (v.MoniNumTimeLossDetectSlave != s.MoniNumTimeLossDetectSlave) {
        s.MoniNumTimeLossDetectSlave = v.MoniNumTimeLossDetectSlave;
        if (m_pNetworkManager)
            m_pNetworkManager->NotifyModelLostJudgeCountChange();
    }
    if (v.MoniTimeIntFuncStatusCB != s.MoniTimeIntFuncStatusCB) {
        s.MoniTimeIntFuncStatusCB = v.MoniTimeIntFuncStatusCB;
        if (m_pNetworkManager)
            m_pNetworkManager->NotifyNetworkFuncStatus(v.MoniTimeIntFuncStatusCB);
    }
    s.MoniTimeIntFuncStatus = v.MoniTimeIntFuncStatus;
    if (v.MoniTimeIntBandwidthusageCB != s.MoniTimeIntBandwidthusageCB) {
        s.MoniTimeIntBandwidthusageCB = v.MoniTimeIntBandwidthusageCB;
        if (m_pNetworkManager)
            m_pNetworkManager->NotifyNetworkBandwidthUsage(v.MoniTimeIntBandwidthusageCB);
    }
    s.MoniTimeIntBandwidthusage = v.MoniTimeIntBandwidthusage;
    if (v.MoniTimeIntTermInfo != s.MoniTimeIntTermInfo) {
        s.MoniTimeIntTermInfo = v.MoniTimeIntTermInfo;
        if (m_pModelInfo)
            m_pModelInfo->NotifyModelMonitoringIntervalTimeChange();
    }
    if (v.MoniTimeIntExecution != s.MoniTimeIntExecution) {
        s.MoniTimeIntExecution = v.MoniTimeIntExecution;
        if (m_pNetworkManager)
            m_pNetworkManager->NotifyNetworkExecuteIntervalTimeChange();
    }
    if (v.MoniTimeWaitResponse != s.MoniTimeWaitResponse) {
        s.MoniTimeWaitResponse = v.MoniTimeWaitResponse;
        if (m_pNetworkManager)
            m_pNetworkManager->NotifyNetworkWaitResponseTimeChange();
    }
    if (v.MoniNumDownDetect != s.MoniNumDownDetect) {
        s.MoniNumDownDetect = v.MoniNumDownDetect;
        if (m_pNetworkManager)
            m_pNetworkManager->NotifyNetworkDownDetectNumChange();
    }
    if (v.MoniTimeStopPoe != s.MoniTimeStopPoe) {
        s.MoniTimeStopPoe = v.MoniTimeStopPoe;
        m_keepAlivePane->RestartPoePauseTimers();
    }
    if (v.CompTargetDevice != s.CompTargetDevice) {
        s.CompTargetDevice = v.CompTargetDevice;
        RedisplaySnapshotChange();
    }
    // Only A4 (0) and A6 (1) exist.
    s.WholeMapPrintSize = (v.WholeMapPrintSize == 0 || v.WholeMapPrintSize == 1) ? v.WholeMapPrintSize : 0;
    SaveChangedSettings(kSettingsMonitoring);
}
