#include "CWindowSettings.h"

#include "MonitoringSettingsStore.h"
#include "common/QvzFileLimits.h"
#include "common/QvzIniStore.h"
#include "common/QvzLog.h"
#include "common/QvzTiming.h"
#include "tools/BaseSettingDialog.h"
#include "WindowSettingFiles.h"

#include "common/QvzLog.h"
#include "network/CNetworkManager.h"
#include "registry/CModelInfo.h"
#include "registry/LabelSettingFile.h"
#include "registry/RegisteredVlanBounds.h"
#include "views/QvzSaveResultBox.h"
#include "views/QvzUserDialogs.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QGuiApplication>
#include <QMainWindow>
#include <QMutexLocker>
#include <QPointer>
#include <QScreen>
#include <QStandardPaths>
#include <QTimer>

#include <memory>

CWindowSettings::CWindowSettings(Ui::QVZmonitorClass &form, QMainWindow &window, IWindowSettingsHost &host,
                                 QObject *parent)
    : QObject(parent), ui(form), m_window(window), m_host(host)
{
}

QString WindowSettingsStorePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/Korvane/")
        + QCoreApplication::applicationName() + QStringLiteral(".conf");
}

struct CWindowSettings::StStoreState {
    bool usable = true;
    bool read = false;
    QSet<QString> ownKeys; // the store's keys the window read at its start
};

struct CWindowSettings::StSavedValues {
    unsigned which = 0;
    QString path;
    QByteArray geometry;
    QByteArray windowState;
    QList<int> sizes;
    QList<int> sizes2;
    QByteArray networkIF;
    StMonitoringSettings monitoring;
    bool listDisp[LISTDISP_COUNT] = {};
};

namespace {
// The list's display flags are written only at the window's end, with the rest.
constexpr unsigned kSettingsListDisplay = 0x8;
} // namespace

// Only the window's own file: QSettings of an organisation and an application reads,
// for every key that file lacks, "Korvane.conf" beside it and the copies under
// XDG_CONFIG_DIRS too, files the program never writes. The store reads the file once
// through the bounded reader and our own INI reader, which never streams an object
// (common/QvzIniStore.h), and takes no lock file: whatever stands at "<file>.lock" is
// never looked at.
std::unique_ptr<QvzIniStore> CWindowSettings::OpenStore(StStoreState &state)
{
    if (!state.usable)
        return nullptr;
    auto store = std::make_unique<QvzIniStore>(
        WindowSettingsStorePath(),
        StQvzIniBounds{kMaxWindowSettingsFileBytes, kMaxWindowSettingsReadBytes, kMaxWindowSettingsLineBytes});
    // The keys the window read at its start are its own in every later save too.
    store->addOwnKeys(state.ownKeys);
    // A FIFO in its place, or a file of a size the window never reads, is set aside as
    // ".bad" (a copy of its bytes) and the window starts from its defaults.
    if (store->load() < 0) {
        // Nothing is written over it for the rest of the run: the user's file stays as
        // it is. What could be read of it (all but the lines a mend would have left out,
        // when the disk took no mend) is what the window uses.
        state.usable = false;
        qCWarning(lcApp).noquote() << "the window's settings file" << store->fileName()
                                   << "could not be read whole, set aside or mended: the window keeps its settings in"
                                      " memory only"
                                   << (state.read ? "from now on"
                                                  : store->found() ? "and starts from what it read of it"
                                                                   : "and starts from the defaults");
        return store->found() ? std::move(store) : nullptr;
    }
    return store;
}

int CWindowSettings::readSettings()
{
    m_store = std::make_shared<StStoreState>();
    const std::unique_ptr<QvzIniStore> store = OpenStore(*m_store);
    m_store->read = true;
    // Without a store every value takes its default, as from an empty one.
    const auto value = [&store](const QString &key, const QVariant &fallback) {
        return store ? store->value(key, fallback) : fallback;
    };
    m_geometry = value(QStringLiteral("geometry"), QByteArray()).toByteArray();
    m_windowState = value(QStringLiteral("windowState"), QByteArray()).toByteArray();
    m_networkIF = value(QStringLiteral("NetworkIF"), QByteArray()).toByteArray();
    ui.splitter->setSizes(
        {value(QStringLiteral("splitter1"), 280).toInt(), value(QStringLiteral("splitter2"), 905).toInt()});
    ui.splitter_2->setSizes(
        {value(QStringLiteral("splitter3"), 240).toInt(), value(QStringLiteral("splitter4"), 300).toInt()});
    {
        const StMonitoringSettings read = store ? ReadMonitoringSettings(*store) : StMonitoringSettings();
        QMutexLocker lock(&m_settingsMutex);
        m_settings = read;
    }
    if (store) {
        ReadListDisplaySettings(*store, m_listDisp);
    } else {
        for (bool &shown : m_listDisp)
            shown = true;
    }
    FillSlavesColumnTable(m_listDisp, m_slavesColumns);
    if (store) {
        m_store->ownKeys = store->ownKeys();
        // A store past its bound is saved at once within it, with the values the window
        // just read (kept whole as ".bad" first), so every later save can be written.
        // When the disk takes no such save, the file stays as it is and the window keeps
        // what it read in memory.
        if (store->oversized() && store->writable() && !store->sync()) {
            m_store->usable = false;
            qCWarning(lcApp).noquote() << "the window's settings file" << store->fileName()
                                       << "could not be saved within its bound: the window keeps what it read in"
                                          " memory only";
        }
    }
    return 0;
}

void CWindowSettings::writeSettings()
{
    PostSave(kSettingsLayout | kSettingsInterface | kSettingsMonitoring | kSettingsListDisplay, {});
    // The window's end: what is due is written before the components end, within the
    // end's bound (a save held by the disk is left to the process's end).
    FlushSaves();
}

bool CWindowSettings::FlushSaves()
{
    return CQvzSaveQueue::Shared().Flush(QvzTiming::Ms(QvzTiming::SaveFlushLimit));
}

CWindowSettings::StSavedValues CWindowSettings::TakeValues(unsigned which) const
{
    StSavedValues values;
    values.which = which;
    values.path = WindowSettingsStorePath();
    if (which & kSettingsLayout) {
        values.geometry = m_window.saveGeometry();
        values.windowState = m_window.saveState(0);
        values.sizes = ui.splitter->sizes();
        values.sizes2 = ui.splitter_2->sizes();
    }
    values.networkIF = m_networkIF;
    values.monitoring = m_settings;
    for (int i = 0; i < LISTDISP_COUNT; ++i)
        values.listDisp[i] = m_listDisp[i];
    return values;
}

void CWindowSettings::PostSave(unsigned which, SaveTold done)
{
    // A save of one group takes the place of one of another still waiting: it writes
    // every group changed so far, each with its value of now.
    m_changed |= which;
    if (!m_store)
        m_store = std::make_shared<StStoreState>();
    const std::shared_ptr<StStoreState> state = m_store;
    const StSavedValues values = TakeValues(m_changed);
    QvzPostUserSave(values.path, [state, values] { return WriteStore(*state, values); }, this, std::move(done));
}

StQvzSaveResult CWindowSettings::WriteStore(StStoreState &state, const StSavedValues &values)
{
    const std::unique_ptr<QvzIniStore> store = OpenStore(state);
    if (!store || !store->writable()) {
        StQvzSaveResult refused;
        refused.fault = EQvzSaveFault::kOther;
        refused.path = values.path;
        refused.detail =
            QCoreApplication::translate("CWindowSettings", "ウィンドウの設定ファイルは、今回の起動中は書き込みません。");
        return refused;
    }
    if (values.which & kSettingsLayout) {
        store->setValue(QStringLiteral("geometry"), values.geometry);
        store->setValue(QStringLiteral("windowState"), values.windowState);
        store->setValue(QStringLiteral("splitter1"), values.sizes.value(0));
        store->setValue(QStringLiteral("splitter2"), values.sizes.value(1));
        store->setValue(QStringLiteral("splitter3"), values.sizes2.value(0));
        store->setValue(QStringLiteral("splitter4"), values.sizes2.value(1));
    }
    // The interface chosen, not the one in use: with the adapter unplugged another, or
    // none, is used in its place until it is back.
    if ((values.which & kSettingsInterface) && !values.networkIF.isEmpty())
        store->setValue(QStringLiteral("NetworkIF"), values.networkIF);
    if (values.which & kSettingsMonitoring)
        WriteMonitoringSettings(*store, values.monitoring);
    if (values.which & kSettingsListDisplay)
        WriteListDisplaySettings(*store, values.listDisp);
    StQvzSaveResult saved;
    if (!store->sync(nullptr, &saved))
        qCWarning(lcApp).noquote() << "the settings could not be written to" << store->fileName();
    return saved;
}

void CWindowSettings::SaveChangedSettings(unsigned which, CQvzSaveQueue::Done done)
{
    if (!m_writable)
        return;
    SaveTold told;
    if (done)
        told = [done](const StQvzSaveResult &saved) { done(saved.saved(), saved.detail); };
    PostSave(which, std::move(told));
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

QRect IWindowSettingsHost::AvailableScreenAt(const QRect &frame) const
{
    QScreen *screen = QGuiApplication::screenAt(frame.center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

int CWindowSettings::AdjustScreen()
{
    const int dw = m_window.frameGeometry().width() - m_window.geometry().width();
    const int dh = m_window.frameGeometry().height() - m_window.geometry().height();
    m_window.setMinimumWidth(1350 - dw);
    m_window.setMinimumHeight(700 - dh);
    // Qt refuses a geometry saved on a screen of another width (more than a quarter
    // apart) and leaves the window at the form's own size, wider than many screens.
    if (!m_geometry.isEmpty() && m_window.restoreGeometry(m_geometry)) {
        m_window.restoreState(m_windowState, 0);
    } else {
        if (!m_geometry.isEmpty())
            qCDebug(lcApp).noquote() << "the saved window geometry does not suit this screen;"
                                     << "the window opens where it first did";
        m_window.setGeometry(dw / 2, dh - dw / 2, 1350 - dw, 700 - dh);
    }
    KeepInsideScreen();
    return 0;
}

// Qt's restore moves a window back only when it is lost off every screen, and never
// makes it smaller: a frame larger than the screen, or hanging over its edge, is
// brought inside. The minimum size stays, so a screen smaller than that keeps the
// frame's top left corner on it.
void CWindowSettings::KeepInsideScreen()
{
    if (m_window.isMaximized() || m_window.isFullScreen())
        return;
    const QRect frame = m_window.frameGeometry();
    const QRect available = m_host.AvailableScreenAt(frame);
    if (!available.isValid() || available.contains(frame))
        return;
    const int dw = frame.width() - m_window.width();
    const int dh = frame.height() - m_window.height();
    const int width = qMax(m_window.minimumWidth(), qMin(m_window.width(), available.width() - dw));
    const int height = qMax(m_window.minimumHeight(), qMin(m_window.height(), available.height() - dh));
    m_window.resize(width, height);
    const int x = qMax(available.left(), qMin(frame.left(), available.left() + available.width() - (width + dw)));
    const int y = qMax(available.top(), qMin(frame.top(), available.top() + available.height() - (height + dh)));
    m_window.move(x, y);
}

void CWindowSettings::EditMonitoringSettings(QWidget *dialogParent)
{
    BaseSettingDialog dialog(dialogParent, m_settings);
    dialog.setWindowFlags(dialog.windowFlags() & ~Qt::WindowContextHelpButtonHint);
    if (m_host.Dialogs().Exec(&dialog) != QDialog::Accepted)
        return;
    // The values are in use whatever the disk does: a refused save says why, and the
    // next change (or the window's end) writes them again.
    const QString title = dialog.windowTitle();
    const QPointer<QWidget> parent(dialogParent);
    ApplyMonitoringSettings(dialog.Values(),
                            [title, parent](const StQvzSaveResult &saved) { QvzShowSaveResult(parent, title, saved); });
}

void CWindowSettings::ApplyMonitoringSettings(const StMonitoringSettings &v, SaveTold saved)
{
    // Every value is taken first, under the lock the model's threads read them with,
    // and then each component whose value changed is told: a thread woken by a notice
    // (a poller started on an interval of 0 sleeps until then) reads the new values.
    const StMonitoringSettings was = m_settings;
    StMonitoringSettings now = v;
    // Only A4 (0) and A6 (1) exist.
    if (now.WholeMapPrintSize != 0 && now.WholeMapPrintSize != 1)
        now.WholeMapPrintSize = 0;
    {
        QMutexLocker lock(&m_settingsMutex);
        m_settings = now;
    }
    CNetworkManager *network = m_host.Network();
    CModelInfo *registry = m_host.Registry();
    if (now.MoniTimeIntSlave != was.MoniTimeIntSlave && network)
        network->NotifyNetworkSearchIntervalChange();
    if (now.MoniNumTimeLossDetectSlave != was.MoniNumTimeLossDetectSlave && network)
        network->NotifyModelLostJudgeCountChange();
    if (now.MoniTimeIntFuncStatusCB != was.MoniTimeIntFuncStatusCB && network)
        network->NotifyNetworkFuncStatus(now.MoniTimeIntFuncStatusCB);
    if (now.MoniTimeIntFuncStatus != was.MoniTimeIntFuncStatus && registry)
        registry->NotifyFuncStatusIntervalChange();
    if (now.MoniTimeIntBandwidthusageCB != was.MoniTimeIntBandwidthusageCB && network)
        network->NotifyNetworkBandwidthUsage(now.MoniTimeIntBandwidthusageCB);
    if (now.MoniTimeIntTermInfo != was.MoniTimeIntTermInfo && registry)
        registry->NotifyModelMonitoringIntervalTimeChange();
    if (now.MoniTimeIntExecution != was.MoniTimeIntExecution && network)
        network->NotifyNetworkExecuteIntervalTimeChange();
    if (now.MoniTimeWaitResponse != was.MoniTimeWaitResponse && network)
        network->NotifyNetworkWaitResponseTimeChange();
    if (now.MoniNumDownDetect != was.MoniNumDownDetect && network)
        network->NotifyNetworkDownDetectNumChange();
    if (now.MoniTimeStopPoe != was.MoniTimeStopPoe)
        m_host.RestartPoePauseTimers();
    if (now.CompTargetDevice != was.CompTargetDevice)
        m_host.RedisplaySnapshotChange();
    if (m_writable)
        PostSave(kSettingsMonitoring, std::move(saved));
}

int CWindowSettings::ReadSettingIniFile()
{
    return ::ReadSettingIniFile(m_host.DataFilePath(QStringLiteral("setting.ini")), m_settingIni);
}

QString CWindowSettings::GetSettingIniData(INI_KEYDEF_E key) const
{
    auto it = m_settingIni.constFind(key);
    if (it == m_settingIni.constEnd()) {
        qCDebug(lcApp) << "GetSettingIniData: no value for key" << static_cast<int>(key);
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
    // One that is not a regular file counts as missing.
    if (::ReadVlanSettingFile(path, read) != 0)
        return;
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

void CWindowSettings::TakeRegisteredVlanList(const QList<vlanData_t> &list)
{
    QMutexLocker lock(&m_vlanMutex);
    if (&list != &m_vlanList)
        m_vlanList = list;
    // Every window and editor that opens takes the whole list: it holds no more than
    // they can show.
    if (m_vlanList.size() > kMaxRegisteredVlans) {
        qCDebug(lcApp) << "registered VLAN list cut to" << kMaxRegisteredVlans << "of" << m_vlanList.size();
        m_vlanList.erase(m_vlanList.begin() + kMaxRegisteredVlans, m_vlanList.end());
    }
}

int CWindowSettings::ReadLabelSettingVlanList(QList<vlanData_t> *list)
{
    TakeRegisteredVlanList(*list);
    // Asked on the window's thread (an import, the end of a factory reset): the save
    // takes a copy of the labels and this list now and is written on the queue.
    if (CModelInfo *registry = m_host.Registry())
        registry->PostLabelFileSave();
    return 0;
}

void CWindowSettings::SaveRegisteredVlanList(const QList<vlanData_t> &list, const StLabelSaveTell &tell)
{
    TakeRegisteredVlanList(list);
    // The save takes a copy of the labels and this list now, and writes it on the queue.
    if (CModelInfo *registry = m_host.Registry())
        registry->PostLabelFileSave(tell);
}

QList<vlanData_t> CWindowSettings::VlanList()
{
    QMutexLocker lock(&m_vlanMutex);
    return m_vlanList;
}
