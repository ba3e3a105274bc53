#include "CWindowSettings.h"

#include "QvzStandins.h"
#include "WindowSettingFiles.h"

#include "network/CNetworkManager.h"
#include "registry/CModelInfo.h"
#include "views/QvzUserDialogs.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QMainWindow>
#include <QMutexLocker>
#include <QSettings>
#include <QTimer>

CWindowSettings::CWindowSettings(Ui::QVZmonitorClass &form, QMainWindow &window, IWindowSettingsHost &host,
                                 QObject *parent)
    : QObject(parent), ui(form), m_window(window), m_host(host)
{
}

int CWindowSettings::readSettings()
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
    FillSlavesColumnTable(m_listDisp, m_slavesColumns);
    return 0;
}

void CWindowSettings::writeSettings()
{
    QSettings store(QStringLiteral("Korvane"), QCoreApplication::applicationName());
    WriteLayoutSettings(store);
    WriteInterfaceSetting(store);
    WriteMonitoringSettings(store, m_settings);
    WriteListDisplaySettings(store, m_listDisp);
}

void CWindowSettings::WriteLayoutSettings(QSettings &store)
{
    store.setValue(QStringLiteral("geometry"), m_window.saveGeometry());
    store.setValue(QStringLiteral("windowState"), m_window.saveState(0));
    const QList<int> sizes = ui.splitter->sizes();
    const QList<int> sizes2 = ui.splitter_2->sizes();
    store.setValue(QStringLiteral("splitter1"), sizes.value(0));
    store.setValue(QStringLiteral("splitter2"), sizes.value(1));
    store.setValue(QStringLiteral("splitter3"), sizes2.value(0));
    store.setValue(QStringLiteral("splitter4"), sizes2.value(1));
}

void CWindowSettings::WriteInterfaceSetting(QSettings &store)
{
    store.setValue(QStringLiteral("NetworkIF"), ui.comboBoxNetworkIF->currentData(Qt::UserRole).toByteArray());
}

void CWindowSettings::SaveChangedSettings(unsigned which)
{
    if (!m_writable)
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

void CWindowSettings::ScheduleLayoutSave()
{
    if (!m_writable || m_layoutSavePending)
        return;
    m_layoutSavePending = true;
    QTimer::singleShot(0, this, [this] {
        m_layoutSavePending = false;
        SaveChangedSettings(kSettingsLayout);
    });
}

int CWindowSettings::AdjustScreen()
{
    const int dw = m_window.frameGeometry().width() - m_window.geometry().width();
    const int dh = m_window.frameGeometry().height() - m_window.geometry().height();
    m_window.setMinimumWidth(1350 - dw);
    m_window.setMinimumHeight(700 - dh);
    if (!m_geometry.isEmpty()) {
        m_window.restoreGeometry(m_geometry);
        m_window.restoreState(m_windowState, 0);
        return 0;
    }
    m_window.setGeometry(dw / 2, dh - dw / 2, 1350 - dw, 700 - dh);
    return 0;
}

void CWindowSettings::EditMonitoringSettings(QWidget *dialogParent)
{
    BaseSettingDialog dialog(dialogParent, m_settings);
    dialog.setWindowFlags(dialog.windowFlags() & ~Qt::WindowContextHelpButtonHint);
    if (m_host.Dialogs().Exec(&dialog) != QDialog::Accepted)
        return;
    ApplyMonitoringSettings(dialog.Values());
}

void CWindowSettings::ApplyMonitoringSettings(const StMonitoringSettings &v)
{
    StMonitoringSettings &s = m_settings;
    CNetworkManager *network = m_host.Network();
    if (v.MoniTimeIntSlave != s.MoniTimeIntSlave) {
        s.MoniTimeIntSlave = v.MoniTimeIntSlave;
        if (network)
            network->NotifyNetworkSearchIntervalChange();
    }
    if (v.MoniNumTimeLossDetectSlave != s.MoniNumTimeLossDetectSlave) {
        s.MoniNumTimeLossDetectSlave = v.MoniNumTimeLossDetectSlave;
        if (network)
            network->NotifyModelLostJudgeCountChange();
    }
    // An interval is set before the poller reading it is started: one started on an
    // interval of 0 (polling off) sleeps until it is woken again.
    const bool funcStatusIntervalChanged = v.MoniTimeIntFuncStatus != s.MoniTimeIntFuncStatus;
    s.MoniTimeIntFuncStatus = v.MoniTimeIntFuncStatus;
    if (v.MoniTimeIntFuncStatusCB != s.MoniTimeIntFuncStatusCB) {
        s.MoniTimeIntFuncStatusCB = v.MoniTimeIntFuncStatusCB;
        if (network)
            network->NotifyNetworkFuncStatus(v.MoniTimeIntFuncStatusCB);
    }
    if (funcStatusIntervalChanged) {
        if (CModelInfo *registry = m_host.Registry())
            registry->NotifyFuncStatusIntervalChange();
    }
    s.MoniTimeIntBandwidthusage = v.MoniTimeIntBandwidthusage;
    if (v.MoniTimeIntBandwidthusageCB != s.MoniTimeIntBandwidthusageCB) {
        s.MoniTimeIntBandwidthusageCB = v.MoniTimeIntBandwidthusageCB;
        if (network)
            network->NotifyNetworkBandwidthUsage(v.MoniTimeIntBandwidthusageCB);
    }
    if (v.MoniTimeIntTermInfo != s.MoniTimeIntTermInfo) {
        s.MoniTimeIntTermInfo = v.MoniTimeIntTermInfo;
        if (CModelInfo *registry = m_host.Registry())
            registry->NotifyModelMonitoringIntervalTimeChange();
    }
    if (v.MoniTimeIntExecution != s.MoniTimeIntExecution) {
        s.MoniTimeIntExecution = v.MoniTimeIntExecution;
        if (network)
            network->NotifyNetworkExecuteIntervalTimeChange();
    }
    if (v.MoniTimeWaitResponse != s.MoniTimeWaitResponse) {
        s.MoniTimeWaitResponse = v.MoniTimeWaitResponse;
        if (network)
            network->NotifyNetworkWaitResponseTimeChange();
    }
    if (v.MoniNumDownDetect != s.MoniNumDownDetect) {
        s.MoniNumDownDetect = v.MoniNumDownDetect;
        if (network)
            network->NotifyNetworkDownDetectNumChange();
    }
    if (v.MoniTimeStopPoe != s.MoniTimeStopPoe) {
        s.MoniTimeStopPoe = v.MoniTimeStopPoe;
        m_host.RestartPoePauseTimers();
    }
    if (v.CompTargetDevice != s.CompTargetDevice) {
        s.CompTargetDevice = v.CompTargetDevice;
        m_host.RedisplaySnapshotChange();
    }
    // Only A4 (0) and A6 (1) exist.
    s.WholeMapPrintSize = (v.WholeMapPrintSize == 0 || v.WholeMapPrintSize == 1) ? v.WholeMapPrintSize : 0;
    SaveChangedSettings(kSettingsMonitoring);
}

int CWindowSettings::ReadSettingIniFile()
{
    return ::ReadSettingIniFile(m_host.DataFilePath(QStringLiteral("setting.ini")), m_settingIni);
}

QString CWindowSettings::GetSettingIniData(INI_KEYDEF_E key) const
{
    auto it = m_settingIni.constFind(key);
    if (it == m_settingIni.constEnd()) {
        qDebug() << "GetSettingIniData: no value for key" << static_cast<int>(key);
        return QString();
    }
    return it.value();
}

void CWindowSettings::ReadVlanSettingFile()
{
    const QString path = m_host.DataFilePath(QStringLiteral("vlan_setting.ini"));
    if (!QFile::exists(path))
        return;
    QList<vlanData_t> read;
    ::ReadVlanSettingFile(path, read);
    QMutexLocker lock(&m_vlanMutex);
    m_vlanList = read;
}

void CWindowSettings::EnsureDefaultVlan()
{
    QMutexLocker lock(&m_vlanMutex);
    ::EnsureDefaultVlan(m_vlanList);
}

void CWindowSettings::GetLabelSettingVlanList(QList<vlanData_t> *out)
{
    QMutexLocker lock(&m_vlanMutex);
    if (out != &m_vlanList)
        *out = m_vlanList;
}

int CWindowSettings::ReadLabelSettingVlanList(QList<vlanData_t> *list)
{
    {
        QMutexLocker lock(&m_vlanMutex);
        if (list != &m_vlanList)
            m_vlanList = *list;
    }
    // The save asks for the list again: the lock is free by now.
    CModelInfo *registry = m_host.Registry();
    return registry ? registry->writeVlanIdToFile() : 0;
}

QList<vlanData_t> CWindowSettings::VlanList()
{
    QMutexLocker lock(&m_vlanMutex);
    return m_vlanList;
}
