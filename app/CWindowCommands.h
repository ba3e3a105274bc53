#pragma once
// The main window's commands: the snapshot and label-file items of the file menu with
// their confirmations, the redisplay after a snapshot change, the help menu, the
// setting dialogs, the toolbar's ping and snapshot buttons and the toggle between the
// network map and the agent list.
//
// Everything here runs on the GUI thread; the file work of the commands runs on the save
// queue's worker (common/QvzSaveQueue.h), and they go on when it reports back.

#include "app/forms/QVZmonitorForm.h"

#include "common/QvzWholeFile.h"
#include "registry/NetworkRecords.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>

class CMessageArea;
class CModelInfo;
class CNetworkManager;
class CSnapshot;
class IQvzUserDialogs;
class IQvzPingToolHost;
class IQvzVlanRegistrationHost;

// What the commands need of the core and of the rest of the window.
class IWindowCommandsHost
{
public:
    virtual ~IWindowCommandsHost() = default;
    virtual CModelInfo *Registry() = 0;
    virtual CNetworkManager *Network() = 0;
    virtual CSnapshot *Snapshot() = 0;
    virtual IQvzUserDialogs &Dialogs() = 0;
    virtual QWidget *DialogParent() = 0;
    // The message area; null when the window shows none.
    virtual CMessageArea *Messages() = 0;
    virtual void ShowWarning(const QString &title, const QString &text) = 0;
    // The path of a file of the data folder.
    virtual QString DataFile(const QString &name) = 0;
    // Which view the window shows: 0 the network map, 1 the agent list.
    virtual void SetDispStatus(int status) = 0;
    // The tree: its selected device, the reference node's MAC and the redraw.
    virtual QByteArray SelectedTreeMac() = 0;
    virtual QByteArray ReferenceNodeMac(int index) = 0;
    virtual void RedrawTree(const QByteArray &referenceMac, const QList<CCompareMatchInfo> &rows,
                            const QByteArray &selected) = 0;
    // The connected-device list: whether a MAC is a device, its devices, its redraw.
    virtual bool IsDeviceMac(const QByteArray &mac) = 0;
    virtual void ShowConnectDevices(const QByteArray &mac) = 0;
    virtual void RedrawConnectDeviceList(const QByteArray &switchMac) = 0;
    // What the ping tool asks of the window.
    virtual IQvzPingToolHost &PingToolHost() = 0;
    // What the VLAN registration dialog asks of the window.
    virtual IQvzVlanRegistrationHost &VlanRegistrationHost() = 0;
};

// The program's identity record.
struct StQvzFileVersionInfo {
    QString FileVersion;
    QString LegalCopyright;
    QString CompanyName;
    QString FileDescription;
    QString Unnamed;
    QString ProductName;
    QString ProductVersion;
};

class CWindowCommands : public QObject
{
    Q_OBJECT

public:
    CWindowCommands(Ui::QVZmonitorClass &ui, IWindowCommandsHost &host, QObject *parent);

    // ---- Confirmations ----
    int DispMessageBoxInformation(const QString &text);
    bool ConfirmSnapshotFunctionRunning();
    // Removes the stored snapshot file on the save queue's worker, first kept as a copy
    // at `keepCopyAs` when given; `done` gets 0 removed, QVZ_ERR_NOTEXIST none there or -1
    // not removed (a warning box says so) back on the window's thread.
    void RemoveSnapshotFile(const QString &keepCopyAs = QString(), std::function<void(int)> done = {});
    void RedisplaySnapshotChange();
    void completeSnapshotFileSave();
    static int GetToolInformation(StQvzFileVersionInfo &info);
    QString LastFolder() const { return m_lastFolder; }

    // ---- The file menu ----
    void NewClicked();
    void OpenClicked();
    void SaveAsClicked();
    void ImportClicked();
    void ExportClicked();

    // ---- Other menus and the toolbar ----
    int CtrlTogglebutton_MapSlaves(bool select);
    void MapClicked();
    void SlavesClicked();
    void PingClicked();
    void SnapClicked();
    void aboutMenuClicked();
    void UserGuideMenuClicked();
    void clickVlanIdSetting();
    // The VLAN registration dialog as the settings window's editors open it: shown, not run.
    void ShowVlanIdSetting();
    void LegalMenuClicked();
    void setIPAddressMenuClicked();

private:
    // The folder the file dialogs open in: the last one used, else the documents.
    QString StartFolder();
    // A copy from or to a file the user chose that failed: the reason the writer gave once
    // the source was read, else `text`.
    void ShowCopyRefused(const StQvzSaveResult &written, const QString &text);
    // Runs `work` on the save queue's worker, after every save the window handed over
    // before it, and `then` back on the window's thread once it has run; nothing when
    // the commands are gone by then. `path`: the file the work is about.
    void OnFileWorker(const QString &path, std::function<void()> work, std::function<void()> then);

    // A file copied on the worker: ReplaceFileWithCopy's result and the write's outcome.
    struct StCopied {
        int result = -1;
        StQvzSaveResult written;
    };

    Ui::QVZmonitorClass &ui;
    IWindowCommandsHost &m_host;
    QString m_lastFolder;
    // The documents folder, learnt before the window is shown: the system keeps it in a
    // file the window's thread does not read.
    QString m_documentsFolder;
    quint64 m_fileWorks = 0;
};
