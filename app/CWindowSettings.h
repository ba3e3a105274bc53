#pragma once
// The main window's persisted settings: its layout, the interface chosen last, the
// monitoring values, the agent list's display flags, and the two setting files of the
// data folder ("setting.ini" and the older "vlan_setting.ini") with the registered
// VLAN list they start.
//
// Each setting the user changes is handed at once to the program's save queue
// (common/QvzSaveQueue.h), so a killed program keeps it and the window's thread waits
// for no disk: the store is read and written on the queue's worker, in order, the
// last state winning; the window's end hands over its last state and flushes it.
// What the window sets up while it reads the store is not a change of the user's
// (SetWritable). The store is the file of the application name in effect at the
// moment: the default one while the window is built, "Meshlook" when it ends. The
// executable is "Meshlook", so both are the same ~/.config/Korvane/Meshlook.conf.
// Only that file is read: none of the files QSettings would fall back on for a key
// it lacks ("Korvane.conf", the copies under XDG_CONFIG_DIRS), through the program's
// own store (common/QvzIniStore.h): read bounded by our own INI reader, which never
// streams an object, written whole, no lock file taken or looked at. What the window
// never writes (a FIFO, a file of more than a megabyte) is set aside as ".bad" and the
// window starts from its defaults. A store it can read is always read, and can always
// be saved again: what must go to keep a save within the bound is what the window does
// not use, kept in ".bad" first. One that can be neither set aside nor mended is not
// written, and the window keeps in memory what it read of it.
//
// Threads: the GUI thread, except the registered VLAN list, the monitoring values and
// the "setting.ini" values, which the components read at any time (the list and the
// monitoring values under locks of their own, written on the GUI thread only; the
// "setting.ini" values are read once at start and never written after).

#include "MonitoringSettingsStore.h"

#include "app/forms/QVZmonitorForm.h"
#include "common/QvzWholeFile.h"
#include "common/QvzSaveQueue.h"
#include "registry/IQvzRegistryHost.h"
#include "registry/LabelSaveTell.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QObject>
#include <QRect>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>

class CModelInfo;
class CNetworkManager;
class IQvzUserDialogs;
class QMainWindow;
class QvzIniStore;

// The file of the window's own store (where QSettings of "Korvane" and the
// application name in effect keeps it), found without opening it.
QString WindowSettingsStorePath();

// What the settings need of the core and of the rest of the window.
class IWindowSettingsHost
{
public:
    virtual ~IWindowSettingsHost() = default;
    virtual CModelInfo *Registry() = 0;
    virtual CNetworkManager *Network() = 0;
    virtual IQvzUserDialogs &Dialogs() = 0;
    // A file of the data folder.
    virtual QString DataFilePath(const QString &name) const = 0;
    // The PoE pause length changed.
    virtual void RestartPoePauseTimers() = 0;
    // Whether the snapshot is compared by target device changed.
    virtual void RedisplaySnapshotChange() = 0;
    // The area a window may take on the screen that holds the frame given (the
    // desktop's panels left out): that screen's, else the primary one's.
    virtual QRect AvailableScreenAt(const QRect &frame) const;
};

class CWindowSettings : public QObject
{
    Q_OBJECT

public:
    // A save's outcome, on the window's thread.
    using SaveTold = std::function<void(const StQvzSaveResult &)>;
    // Which settings SaveChangedSettings writes.
    enum : unsigned { kSettingsLayout = 0x1, kSettingsInterface = 0x2, kSettingsMonitoring = 0x4 };

    CWindowSettings(Ui::QVZmonitorClass &ui, QMainWindow &window, IWindowSettingsHost &host, QObject *parent);

    // The whole store: read once while the window is built (on its thread, before it
    // is shown), handed to the save queue when it ends and flushed (FlushSaves).
    int readSettings();
    void writeSettings();
    // The program's end: waits, within its bound, for the saves handed over (true when
    // none is left).
    static bool FlushSaves();
    // From now on a change is the user's and is written at once.
    void SetWritable() { m_writable = true; }
    // Hands the settings of `which` (and of every change before) to the save queue;
    // `done`, when given, is told the outcome on this thread.
    void SaveChangedSettings(unsigned which, CQvzSaveQueue::Done done = {});
    // A drag resizes or moves many times a second: one write after the events of a pass.
    void ScheduleLayoutSave();
    // The window's size and place as saved, or the first start's when none was saved
    // or Qt refuses what was; either is then fitted into the available screen.
    int AdjustScreen();
    // The interface chosen at the last exit.
    QByteArray SavedNetworkIF() const { return m_networkIF; }
    // The user's choice, not one used while it is away: kept and written at once.
    void SaveChosenNetworkIF(const QByteArray &mac) { m_networkIF = mac; SaveChangedSettings(kSettingsInterface); }

    // ---- Monitoring values ----
    // On the window's thread, the only one that changes them.
    const StMonitoringSettings &Monitoring() const { return m_settings; }
    // One value, on any thread: the model's threads read them while the window may
    // change them.
    template <typename T>
    T MonitoringValue(T StMonitoringSettings::*value) const
    {
        QMutexLocker lock(&m_settingsMutex);
        return m_settings.*value;
    }
    // The monitoring settings dialog: the values it returns replace these; a save the
    // disk refuses says why in a box, and the values stay in use.
    void EditMonitoringSettings(QWidget *dialogParent);
    // Takes the values, tells each component whose value changed, writes them; `saved`,
    // when given, is told the write's outcome on this thread.
    void ApplyMonitoringSettings(const StMonitoringSettings &changed, SaveTold saved = {});

    // ---- The agent list's columns ----
    const bool (&ListDisplayFlags() const)[LISTDISP_COUNT] { return m_listDisp; }
    const StSlavesColumn (&SlavesColumnTable() const)[13] { return m_slavesColumns; }
    // The display settings' choice: the ten flags, and the columns they show. Written at
    // the window's end with the rest.
    void SetListDisplayFlags(const bool *flags)
    {
        for (int i = 0; i < LISTDISP_COUNT; ++i)
            m_listDisp[i] = flags[i];
        FillSlavesColumnTable(m_listDisp, m_slavesColumns);
    }

    // ---- "setting.ini" ----
    int ReadSettingIniFile();
    QString GetSettingIniData(INI_KEYDEF_E key) const;

    // ---- The registered VLAN list ----
    // At start: the list of "vlan_setting.ini" when there is one (a regular file).
    void ReadVlanSettingFile();
    // Adds the default VLAN when the list lacks it.
    void EnsureDefaultVlan();
    void GetLabelSettingVlanList(QList<vlanData_t> *out);
    // Takes `list` and has the registry save it on the save queue (the registry's read
    // of its file, the end of a factory reset); 0.
    int ReadLabelSettingVlanList(QList<vlanData_t> *list);
    // Takes `list` and has the registry save it on the save queue; `tell` hears how
    // that went. For the user's OK on the window's thread.
    void SaveRegisteredVlanList(const QList<vlanData_t> &list, const StLabelSaveTell &tell);
    QList<vlanData_t> VlanList();

private:
    // Makes `list` the registered one, no longer than every window and editor shows.
    void TakeRegisteredVlanList(const QList<vlanData_t> &list);
    // The window's frame moved, and made smaller where it must, into the available screen.
    void KeepInsideScreen();
    // What a save writes: the values of the window at the moment it was asked.
    struct StSavedValues;
    // The store's own state across saves: on the window's thread while it is read at
    // start, then only within the saves, which run one at a time on the queue's worker.
    struct StStoreState;
    StSavedValues TakeValues(unsigned which) const;
    void PostSave(unsigned which, SaveTold done);
    // The window's own store, read; null when it could be neither read whole, set aside
    // nor mended (then it is neither read nor written for the rest of the run).
    static std::unique_ptr<QvzIniStore> OpenStore(StStoreState &state);
    static StQvzSaveResult WriteStore(StStoreState &state, const StSavedValues &values);

    Ui::QVZmonitorClass &ui;
    QMainWindow &m_window;
    IWindowSettingsHost &m_host;
    bool m_writable = false;
    bool m_layoutSavePending = false;
    unsigned m_changed = 0; // the settings changed by the user so far: each save writes them all
    std::shared_ptr<StStoreState> m_store;
    QByteArray m_geometry;
    QByteArray m_windowState;
    QByteArray m_networkIF; // the user's choice, as saved at the last exit
    StMonitoringSettings m_settings;
    mutable QMutex m_settingsMutex; // m_settings: written on the window's thread, read by the model's threads
    bool m_listDisp[LISTDISP_COUNT] = {true, true, true, true, true, true, true, true, true, true};
    StSlavesColumn m_slavesColumns[13];
    QMap<INI_KEYDEF_E, QString> m_settingIni;
    QMutex m_vlanMutex; // the registered VLAN list, read by the registry's threads
    QList<vlanData_t> m_vlanList;
};
