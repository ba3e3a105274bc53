#pragma once
// The main window: the spine of the program. It holds the monitor's core
// (CQvzMonitorCore: the device-access facade, the registry, the network model, the
// snapshot store and the keep-alive store, wired to each other) and is the host the
// components ask for the user's settings and through which they notify the views.
// It builds its widgets from the form, keeps the persisted settings, chooses the
// network interface, carries the menu commands and ends the components in order when
// it closes.
//
// Built with StQvzMonitorOptions::startComponents false it creates and starts no
// component and no thread (no capture), and its boxes and file dialogs go through
// the injected IQvzUserDialogs: that is how tests drive it offscreen.
//
// Threads: everything here runs on the GUI thread, except the getters and the host
// operations, which workers call at any time without waiting for the GUI; the
// monitoring values are written whole on the GUI thread only, the selected
// interface is handed out through CSelectedNetworkIF's locked copies, and the
// signals reach the GUI thread queued.
//
// The window is a set of panes, one controller per area, each a QObject built on the
// form: the network tree (CNetworkTreePane), the connected-device list
// (CDeviceListPane), the detail pane (CDetailPane), the front panel with its tabs
// (CFrontPanelPane), the Dante panel (CDantePane), the keep-alive pings and PoE
// pauses (CKeepAlivePane), the interface choice (CNetworkIFPane), the menu and
// toolbar commands (CWindowCommands), the persisted settings and setting files
// (CWindowSettings) and the agent view (CAgentListPane). Each reaches the core and the
// other areas only through the host interface in its own header, which this class
// implements privately with one-line answers; the window keeps every name of these
// areas as a one-line delegation, so callers and tests keep their names.

#include "CAgentListPane.h"
#include "CDantePane.h"
#include "CDetailPane.h"
#include "CDeviceListPane.h"
#include "CFrontPanelPane.h"
#include "CKeepAlivePane.h"
#include "CNetworkTreePane.h"
#include "CNetworkIFPane.h"
#include "CWindowCommands.h"
#include "CWindowSettings.h"
#include "DanteControllerLauncher.h"
#include "NetworkIFList.h"
#include "MonitoringSettingsStore.h"
#include "QvzSingleApplication.h"
#include "CNotifyAddrChangeThread.h"
#include "catalog/CAddDeviceInfoManager.h"
#include "tools/BaseSettingDialog.h"
#include "tools/CQVZAccessBrowseSetting.h"
#include "tools/PingSendDialog.h"
#include "tools/IQvzToolsHost.h"
#include "switchsettings/IQvzVlanRegistrationHost.h"
#include "views/QvzUserDialogs.h"
#include "agents/BatchLaunch.h"
#include "agents/IQvzAgentDialogsHost.h"
#include "agents/IQvzBatchConfigHost.h"
#include "agents/SlaveSettingDialog.h"
// The batch firmware update.
#include "agents/FwSelFileDialog.h"
#include "agents/IQvzBatchFwHost.h"
#include "agents/SlavesFwupDialog.h"

#include "agents/CSlaveInfoUpdateThread.h"
#include "common/QvzSeams.h"
#include "switchsettings/CJXQ4700SettingDisplay.h"
#include "switchsettings/IQvzSettingsWindowHost.h"
#include "switchsettings/CJXQ4700SettingEditorLauncher.h"
#include "core/CQvzMonitorCore.h"
#include "facade/CNetworkController.h"
#include "network/CNetworkManager.h"
#include "network/IQvzNetworkHost.h"
#include "registry/CKeepAliveStateManager.h"
#include "registry/CModelInfo.h"
#include "views/CPingExecuteThread.h"
#include "views/PoePause.h"
#include "views/QvzTestHooks.h"
#include "views/QvzViewRedraw.h"
#include "views/TreeRules.h"
#include "views/DeviceListRules.h"
#include "common/CStringResorceCommon.h"

#include "app/forms/QVZmonitorForm.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>
#include <QIcon>
#include <QImage>
#include <QPalette>
#include <QPixmap>
#include <QVector>
#include <QSet>
#include <QList>
#include <QMainWindow>
#include <QMap>
#include <QMutex>
#include <QNetworkConfigurationManager>
#include <QPointer>
#include <QProcess>
#include <QPoint>
#include <QRect>
#include <QString>

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <string>

class CMessageArea;
class CWholeMap;
class QCheckBox;
class QTableWidget;
class QTableWidgetItem;
class CSnapshot;
class QCheckBox;
class QLabel;
class QPushButton;
class QScrollArea;
class QJsonArray;
class QTreeWidgetItem;

// How the window is built.
struct StQvzMonitorOptions {
    // False: no component, no thread, no capture (the window under test).
    bool startComponents = true;
    // Boxes, file dialogs, dialog runs and the browser; null: the real ones.
    IQvzUserDialogs *dialogs = nullptr;
    // The command-line arguments (the program first); empty: the application's.
    QStringList arguments;
    bool useArguments = false;
    // Replaces the four components' end report at shutdown (bits as closeEvent's mask).
    std::function<unsigned()> endMaskQuery;
    // Replaces the capture library's and the system's interface lists.
    std::function<int(QList<StAllDevs> *)> captureDevices;
    std::function<QList<StSystemInterface>()> systemInterfaces;
    // Without components: a registry and a network model the test made (not owned),
    // which the views read.
    CModelInfo *registry = nullptr;
    CNetworkManager *network = nullptr;
    CSnapshot *snapshot = nullptr;
    CKeepAliveStateManager *keepAlive = nullptr;
    // Without components: the facade the PoE pause asks (not owned); null: the window's own.
    IQvzNetworkController *poeFacade = nullptr;
    // The facade the per-agent dialogs ask (not owned); null: the window's own.
    IQvzNetworkController *agentFacade = nullptr;
    // The available area of the screen that holds a frame; null: the real screens'.
    std::function<QRect(const QRect &frame)> availableScreen;
};

class QVZmonitor : public QMainWindow,
                   public IQvzSelectedInterface,
                   public IQvzSettings,
                   public IQvzFileDialogReplies,
                   public IQvzHookWindow,
                   private INetworkIFPaneHost,
                   public IQvzNetworkHost,
                   public IQvzKeepAliveHost,
                   private IKeepAlivePaneHost,
                   private IDantePaneHost,
                   private IWindowCommandsHost,
                   private INetworkTreePaneHost,
                   private IDeviceListPaneHost,
                   private IDetailPaneHost,
                   private IFrontPanelPaneHost,
                   private IWindowSettingsHost,
                   private IQvzToolsHost,
                   private IQvzPingToolHost,
                   private IAgentListPaneHost,
                   private IQvzAgentDialogsHost,
                   private IQvzBatchLaunchHost,
                   private IQvzVlanRegistrationHost,
                   // The switch settings window
                   private IQvzSettingsWindowHost,
                   private IQvzBatchFwHost,
                   private IQvzBatchConfigHost
{
    Q_OBJECT

public:
    // The program's identity record.
    using _FileVersionInfo = StQvzFileVersionInfo;
    // The agent-list tab a search belongs to.
    using _SLAVES_TAB_KIND = ::_SLAVES_TAB_KIND;

    explicit QVZmonitor(QWidget *parent = nullptr);
    QVZmonitor(const StQvzMonitorOptions &options, QWidget *parent = nullptr);
    ~QVZmonitor() override;

    Ui::QVZmonitorClass &Form() { return ui; }
    CMessageArea *MessageArea() const { return m_messageArea; }

    // ---- Start-up (Part of the constructor) ----
    int init();
    void LoadDanteLibrary();
    bool IsEnableDante() override { return m_danteEnabled; }
    static int CopySnapshotfile(const QString &source, const QString &destination);
    int AdjustScreen() { return m_windowSettings->AdjustScreen(); }

    // ---- Components (the core's, or those a test handed in) ----
    CQvzMonitorCore *Core() const { return m_core.get(); }
    IQvzNetworkController *GetCNetworkController() { return m_networkController; }
    CNetworkManager *GetCNetworkManager() { return m_pNetworkManager; }
    CModelInfo *GetCModelInfo() override { return m_pModelInfo; }
    CSnapshot *GetCSnapshot() { return m_pSnapshot; }
    CKeepAliveStateManager *GetCKeepAliveStateManager() { return m_pKeepAliveStateManager; }
    SlaveSettingDialog *GetSlaveSettingDialog() { return m_pSlaveSettingDialog; }
    void SetSlavesFwupDialog(SlavesFwupDialog *dialog) override { m_pSlavesFwupDialog = dialog; }
    SlavesFwupDialog *GetSlavesFwupDialog() { return m_pSlavesFwupDialog; }
    void DeleteSlavesFwupDialog() override { m_pSlavesFwupDialog = nullptr; }

    // ---- Host: monitoring settings ----
    int GetMonitoringTimeIntervalSlave() override { return m_windowSettings->MonitoringValue(&StMonitoringSettings::MoniTimeIntSlave); }
    int GetMonitoringTimeIntervalFuncStatus() override { return m_windowSettings->MonitoringValue(&StMonitoringSettings::MoniTimeIntFuncStatus); }
    int GetMonitoringTimeIntervalBandwidthUsage() override { return m_windowSettings->MonitoringValue(&StMonitoringSettings::MoniTimeIntBandwidthusage); }
    int GetMonitoringNumTimesUntilDetectLossSlave() override { return m_windowSettings->MonitoringValue(&StMonitoringSettings::MoniNumTimeLossDetectSlave); }
    int GetMonitoringTimeIntervalTerminalInfo() override { return m_windowSettings->MonitoringValue(&StMonitoringSettings::MoniTimeIntTermInfo); }
    int GetMonitoringTimeIntervalExecution() override { return m_windowSettings->MonitoringValue(&StMonitoringSettings::MoniTimeIntExecution); }
    int GetMonitoringTimeWaitResponce() override { return m_windowSettings->MonitoringValue(&StMonitoringSettings::MoniTimeWaitResponse); }
    int GetMonitoringNumDownDetect() override { return m_windowSettings->MonitoringValue(&StMonitoringSettings::MoniNumDownDetect); }
    int GetMonitoringTimeStopPoe() { return m_windowSettings->MonitoringValue(&StMonitoringSettings::MoniTimeStopPoe); }
    bool IsCompTargetDevice() override { return m_windowSettings->MonitoringValue(&StMonitoringSettings::CompTargetDevice); }
    StMonitoringSettings MonitoringSettings() const { return m_windowSettings->Monitoring(); }
    const bool (&ListDisplayFlags() const)[LISTDISP_COUNT] { return m_windowSettings->ListDisplayFlags(); }
    const StSlavesColumn (&SlavesColumnTable() const)[13] { return m_windowSettings->SlavesColumnTable(); }

    // ---- Host: the selected interface ----
    QString GetDeviceNameSelectNetworkIF() override;
    int GetMACAddressSelectNetworkIF(quint8 *mac) override;
    int GetMACAddressSelectNetworkIF(QByteArray &mac) override;
    QByteArray GetSelectIFMacAddr() override { return m_core->SelectedInterfaceMac(); }
    int SelectedIndex() const { return m_networkIFPane->SelectedIndex(); }
    int NetworkIFCount() const { return m_networkIFPane->NetworkIFCount(); }
    // The interface pane is reading the interfaces or the address on its worker.
    bool InterfaceReadsPending() const { return m_networkIFPane && m_networkIFPane->ReadsPending(); }

    // ---- Host: settings files, agent list state, dialogs ----
    QString GetSettingIniData(INI_KEYDEF_E key) override { return m_windowSettings->GetSettingIniData(key); }
    int GetDispStatus() override { return m_dispStatus; }
    bool GetThreadConditionChangeIdle() override { return m_core->IsHeldIdle(); }
    void SetThreadConditionChangeIdle(bool idle) override;
    // The transfer's progress, on the transfer's thread (app/QVZmonitorAgentDialogs.cpp).
    void SetFwMaxReplyCount(int count) override;
    void SetFwReplyCount(int count, const quint8 *mac) override;
    void SetConfigMaxReplyCount(int count) override;
    void SetConfigReplyCount(int count) override;
    bool NotifyStatusFWUpdate(int transferredSize) override;
    bool NotifyStatusFWUpdate_Slaves(int, QVariant) override { return false; }
    void GetLabelSettingVlanList(QList<vlanData_t> *out) override { m_windowSettings->GetLabelSettingVlanList(out); }
    int ReadLabelSettingVlanList(QList<vlanData_t> *list) override { return m_windowSettings->ReadLabelSettingVlanList(list); }
    void SaveRegisteredVlanList(const QList<vlanData_t> &list, const StLabelSaveTell &tell) override
    {
        m_windowSettings->SaveRegisteredVlanList(list, tell);
    }
    QList<vlanData_t> VlanList() { return m_windowSettings->VlanList(); }
    // ---- VLAN registration dialog (switchsettings/): as the settings window's editors open it, shown ----
    void ShowVlanIdSetting();

    // ---- Settings (CWindowSettings) ----
    int readSettings() { return m_windowSettings->readSettings(); }
    void writeSettings() { m_windowSettings->writeSettings(); }
    void ScheduleLayoutSave() { m_windowSettings->ScheduleLayoutSave(); }

    // ---- Interface selection ----
    int SetStartNetworkIFStartup();
    QList<_NetworkIFInfo> UpdateNetworkIFList(const QList<StSystemInterface> &system);
    int SetNetworkIFComboBox(const QList<_NetworkIFInfo> &list);
    int RestoreSelectStateNetworkIFComboBox(const QList<_NetworkIFInfo> &list);
    int ProcUpdateNewtworkIFIndex(int index, const QByteArray &mac);
    int ProcChangeNewtworkIF(int index, const QByteArray &mac);
    void ProcChangeNewtworkIFAll(int index, const QByteArray &mac);
    // The bearer API is deprecated in Qt 5.15, yet it is Qt 5's one notice of the
    // computer's network configurations coming and going.
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    int ProcNetworkConfigChanged(const QNetworkConfiguration &config);
    QT_WARNING_POP

    // ---- Confirmations and commands ----
    int DispMessageBoxInformation(const QString &text);
    bool ConfirmSnapshotFunctionRunning();
    // On the save queue's worker; `done` gets the outcome back on this thread
    // (CWindowCommands::RemoveSnapshotFile).
    void RemoveSnapshotFile(const QString &keepCopyAs = QString(), std::function<void(int)> done = {});
    void RedisplaySnapshotChange() override;
    int GetToolInformation(_FileVersionInfo &info);
    QString LastFolder() const { return m_commands->LastFolder(); }

    // The application's top-level windows on screen, this one included.
    int VisibleTopLevelWindows() const;
    // The tree's items for the test harness: depth, MAC, texts, mark, gray, selected.
    QJsonArray TreeHookItems();
    QJsonArray ListHookRows();

private:
    // IWindowCommandsHost (Registry, Network, Dialogs, DialogParent, ShowWarning,
    // SelectedTreeMac and RedrawConnectDeviceList are the other panes' too)
    QString DataFile(const QString &name) override;
    void SetDispStatus(int status) override;
    QByteArray ReferenceNodeMac(int index) override;
    void RedrawTree(const QByteArray &referenceMac, const QList<CCompareMatchInfo> &rows,
                    const QByteArray &selected) override;
    bool IsDeviceMac(const QByteArray &mac) override;
    void ShowConnectDevices(const QByteArray &mac) override;

    CWindowCommands *m_commands = nullptr;

public:
    // ---- Shutdown ----
    int ReleaseSentCount() const { return m_releaseSentCount; }
    // Activation messages read from later starts.
    int ActivationCount() const { return m_activation->Count(); }

    // ---- Views of the tree (stand-ins until their issues land) ----
    int InitTree();
    void jxq4700SeriesListUpdate();
    CJXQ4700SettingDisplay *SlaveSettingDisplay() const { return m_pSlaveSettingDisplay; }

    // ---- Network tree, its icons, the reference node and the selection (app/CNetworkTreePane) ----
public:
    using _ReferenceNodeInfo = CNetworkTreePane::_ReferenceNodeInfo;

    // The redraws and the tree they build.
    int ProcTreeDisp(const QByteArray &referenceMac, const QList<CCompareMatchInfo> &rows, const QByteArray &selected)
    {
        return m_treePane->ProcTreeDisp(referenceMac, rows, selected);
    }
    int DispTree(const QByteArray &referenceMac, QList<CCompareMatchInfo> rows, const QByteArray &selected)
    {
        return m_treePane->DispTree(referenceMac, rows, selected);
    }
    QTreeWidgetItem *CreateTreeItemTop(QTreeWidgetItem *parent, const QByteArray &mac, const QByteArray &selected)
    {
        return m_treePane->CreateTreeItemTop(parent, mac, selected);
    }
    int AddChild(QTreeWidgetItem *item, const QByteArray &mac, const QList<CCompareMatchInfo> &rows,
                 const QByteArray &selected)
    {
        return m_treePane->AddChild(item, mac, rows, selected);
    }
    QTreeWidgetItem *CreateTreeItem(QTreeWidgetItem *parent, const QByteArray &mac, ENetWorkStatus status,
                                    const QByteArray &selected)
    {
        return m_treePane->CreateTreeItem(parent, mac, status, selected);
    }
    unsigned GetChildCount(const QByteArray &mac, const QByteArray &child, const QList<CCompareMatchInfo> &rows)
    {
        return m_treePane->GetChildCount(mac, child, rows);
    }
    void SetConnectDeviceCount(QTreeWidgetItem *item, const QList<CCompareMatchInfo> &children)
    {
        m_treePane->SetConnectDeviceCount(item, children);
    }
    int ClearTreeItemAll() { return m_treePane->ClearTreeItemAll(); }
    int NotifyTreeNotSelect() { return m_treePane->NotifyTreeNotSelect(); }
    int treeWidget_currentItemCursolDesignChanged(QTreeWidgetItem *now, QTreeWidgetItem *previous)
    {
        return m_treePane->treeWidget_currentItemCursolDesignChanged(now, previous);
    }
    int InittreeWidget_ItemFont(QTreeWidgetItem *start, QTreeWidgetItem *reset)
    {
        return m_treePane->InittreeWidget_ItemFont(start, reset);
    }
    static void SortCompareMatchInfoByParentPort(QList<CCompareMatchInfo> &rows) { QvzSortByParentPort(rows); }
    // The MACs of the items drawn by the last redraw, in the order they were made.
    QList<QByteArray> DrawnDevices() const { return m_treePane->DrawnDevices(); }

    // Icons, kinds and row colours.
    void CreateTreeIcon(const QByteArray &mac, ENetWorkStatus status, QTreeWidgetItem *item)
    {
        m_treePane->CreateTreeIcon(mac, status, item);
    }
    int GetAbnormalIconTypeIsAbnormalChildren(const QByteArray &mac)
    {
        return m_treePane->GetAbnormalIconTypeIsAbnormalChildren(mac);
    }
    QIcon CreateIconAbonormalDevice(const QByteArray &mac, int kind)
    {
        return m_treePane->CreateIconAbonormalDevice(mac, kind);
    }
    QIcon CombineIconsHorizontally(const QList<QImage> &images, QPalette::ColorRole role, int index)
    {
        return m_treePane->CombineIconsHorizontally(images, role, index);
    }
    QString GetDantePTPLeaderIconPath(const QByteArray &mac) { return m_treePane->GetDantePTPLeaderIconPath(mac); }
    int GetDanteConnectPort(const QByteArray &mac, unsigned &port)
    {
        return m_treePane->GetDanteConnectPort(mac, port);
    }
    bool IsDisp(const QByteArray &mac, ENetWorkStatus status) override { return m_treePane->IsDisp(mac, status); }
    // The row colour of a device's snapshot status (tree, device list, agent lists).
    bool IsChangeColor(const QByteArray &mac, bool snapshotUse, ENetWorkStatus status, QColor &colour) override
    {
        return m_treePane->IsChangeColor(mac, snapshotUse, status, colour);
    }
    // The row colour of a caution number (the message area).
    bool IsChangeColor(quint32 number, QColor &colour);
    // Any thread: the network model's comparison asks it. -1 for the access point's own MACs, else 0.
    int CheckDispAPMAC(const QByteArray *apMac, const QByteArray *mac) override
    {
        return m_treePane->CheckDispAPMAC(apMac, mac);
    }
    bool HasDispAPMACs(const QByteArray &apMac) override { return m_treePane->HasDispAPMACs(apMac); }
    Q_INVOKABLE int CheckVirtualController(const QByteArray *apMac, const QByteArray *mac) override
    {
        return m_treePane->CheckVirtualController(apMac, mac);
    }
    Q_INVOKABLE int CheckWirelessModule(const QByteArray *apMac, const QByteArray *mac) override
    {
        return m_treePane->CheckWirelessModule(apMac, mac);
    }
    bool IsDANTE(const QByteArray &mac) override { return m_treePane->IsDANTE(mac); }
    bool IsSlave(const QByteArray &mac) override { return m_treePane->IsSlave(mac); }
    bool IsKorvaneSwitch(const QByteArray &mac) { return m_treePane->IsSlave(mac); }
    bool IsSwitchAp(const QByteArray &mac) override { return m_treePane->IsSlave(mac); }
    bool IsDevice(const QByteArray &mac) { return m_treePane->IsDevice(mac); }
    QString GetPathIcon(const QByteArray &mac) override { return m_treePane->GetPathIcon(mac); }
    bool IsNetworkDisconnectSlave(const QByteArray &mac) override { return m_treePane->IsNetworkDisconnectSlave(mac); }

    // The reference node.
    int InitReferenceNode() { return m_treePane->InitReferenceNode(); }
    QByteArray GetMACAddressReferenceNode(int index) { return m_treePane->GetMACAddressReferenceNode(index); }
    QList<_ReferenceNodeInfo> UpdateReferenceNodeList(const QList<CCompareMatchInfo> &rows)
    {
        return m_treePane->UpdateReferenceNodeList(rows);
    }
    int SetReferenceNodeComboBox(const QList<_ReferenceNodeInfo> &list)
    {
        return m_treePane->SetReferenceNodeComboBox(list);
    }
    int ClearReferenceNodeComboBox() { return m_treePane->ClearReferenceNodeComboBox(); }
    int RestoreSelectStateReferenceNodeComboBox(const QList<_ReferenceNodeInfo> &list)
    {
        return m_treePane->RestoreSelectStateReferenceNodeComboBox(list);
    }

    // The selection. GetMACAddressCurrentSelectTree and GetMACAddressNearestDeviceOwn
    // answer worker threads too, from copies the GUI thread keeps.
    QByteArray GetMACAddressSelectTree() override { return m_treePane->GetMACAddressSelectTree(); }
    QByteArray GetMACAddressCurrentSelectTree() { return m_treePane->GetMACAddressSelectTree(); }
    QByteArray GetMACAddressNearestDeviceOwn() override { return m_treePane->GetMACAddressNearestDeviceOwn(); }
    // A plain method despite its name: the tree item handler of a selection.
    void on_treeWidget_itemChanged(QTreeWidgetItem *item, int column)
    {
        m_treePane->on_treeWidget_itemChanged(item, column);
    }
    int DispNoSelectTree() { return m_treePane->DispNoSelectTree(); }
    void GetTreeViewInfo(QByteArray &referenceNode, QByteArray &networkInterface)
    {
        m_treePane->GetTreeViewInfo(referenceNode, networkInterface);
    }
    int ProcUnknownQVZSeries(const QString &text) { return m_treePane->ProcUnknownQVZSeries(text); }
    int CurrentListRow() const { return m_listPane->CurrentListRow(); }
    int CurrentListColumn() const { return m_listPane->CurrentListColumn(); }

public:
    // The views the model's notices redraw. Every notice reaches its view through that
    // view's CQvzViewRedraw (views/QvzViewRedraw.h): a burst of any size costs each
    // view one redraw an interval (app/QVZmonitorViews.cpp).
    enum EView { VIEW_TREE, VIEW_LIST, VIEW_DETAIL, VIEW_PANEL, VIEW_DANTE, VIEW_EVENTS, VIEW_COUNT };
    // What a view's notice asks; the redraw serves the OR of those it gathered.
    enum EViewWhat : unsigned {
        WHAT_TREE_NETWORK = 1, WHAT_TREE_CLOCK = 2,             // the tree
        WHAT_PANEL_PORTS = 1, WHAT_PANEL_WIRELESS = 2,          // the front panel
        WHAT_EVENTS_CAUTIONS = 1, WHAT_EVENTS_HISTORY = 2,      // the event list
    };
    // The redraws a view made for notices so far.
    int ViewRedraws(EView view) const { return m_viewRedrawCount[view]; }

private:
    // Connects the window's notices to their views.
    void ConnectViewNotices();
    // The redraw of a view for the notices it gathered.
    void RedrawView(EView view, unsigned what);
    CQvzViewRedraw *m_viewRedraws[VIEW_COUNT] = {};
    int m_viewRedrawCount[VIEW_COUNT] = {};

public slots:
    void updateNetworkState() { m_treePane->updateNetworkState(); }
    void UpdateDanteClockStatus() { m_treePane->UpdateDanteClockStatus(); }
    void completeConnectDeviceDetailInfoGet() { m_treePane->completeConnectDeviceDetailInfoGet(); }

private slots:
    void on_treeWidget_itemSelectionChanged() { m_treePane->on_treeWidget_itemSelectionChanged(); }
    void on_comboBoxReferenceNode_currentIndexChanged(int index)
    {
        m_treePane->on_comboBoxReferenceNode_currentIndexChanged(index);
    }
    void on_tableWidget_currentCellChanged(int nowRow, int nowClm, int preRow, int preClm)
    {
        m_listPane->on_tableWidget_currentCellChanged(nowRow, nowClm, preRow, preClm);
    }

private:
    // INetworkTreePaneHost (Registry, Network and DisplayMutex with the interface pane's host)
    IQvzUserDialogs &Dialogs() override { return *m_dialogs; }
    QWidget *DialogParent() override { return this; }
    CJXQ4700SettingDisplay *AgentSettingDisplay() override { return m_pSlaveSettingDisplay; }
    int DetailSelectTree(const QByteArray &mac, bool newSelection) override { return SelectTree(mac, newSelection); }
    int DetailClearDetailInfoDevice() override { return ClearDetailInfoDevice(); }
    void DetailKeepTextForReselect(bool keep) override { m_detailPane->KeepTextForReselect(keep); }
    void ForgetLastSelectTreeMac() override { ForgetLastSelectTree(); }
    int PanelClearFormatDetailImageDevice4Slave(int tab) override { return ClearFormatDetailImageDevice4Slave(tab); }
    int PanelHidePortIcon() override { return HidePortIcon(); }
    int AgentsUpdateSlavesInfo() override { return UpdateSlavesInfo(); }
    void AgentsRefreshAfterTree() override { m_agentPane->RefreshAfterTree(); }
    void AgentsJxq4700SeriesListUpdate() override { jxq4700SeriesListUpdate(); }
    void EmitUpdateFuncStatus() override { emit UpdateFuncStatus(); }
    void SelectedTreeDeviceChanged(const QByteArray &mac) override
    {
        if (m_core)
            m_core->SetSelectedDevice(mac);
    }

    CNetworkTreePane *m_treePane = nullptr;
    // ---- end of the network tree ----

    // ---- Connected-device list, its cell widgets and the in-place editing (app/CDeviceListPane) ----
public:
    int InitList() { return m_listPane->InitList(); }
    int ClearList() override { return m_listPane->ClearList(); }
    int DispConnectDevice(const QByteArray &mac) override { return m_listPane->DispConnectDevice(mac); }
    int DispConnectDeviceList(const QByteArray &mac) override { return m_listPane->DispConnectDevice(mac, false); }
    int ClearConnectDevice() override { return m_listPane->ClearConnectDevice(); }
    int DispList(const QByteArray &mac) { return m_listPane->DispList(mac); }
    QWidget *AddSnapshotCheckBox(QByteArray mac, bool ticked, bool highlighted, QColor colour, bool enabled)
    {
        return m_listPane->AddSnapshotCheckBox(mac, ticked, highlighted, colour, enabled);
    }
    void SetSnapshotPushBtnStyle(QWidget *container, bool highlighted, QColor colour)
    {
        m_listPane->SetSnapshotPushBtnStyle(container, highlighted, colour);
    }
    QWidget *AddBrowserOpen(QByteArray mac, QString address, bool highlighted, QColor colour)
    {
        return m_listPane->AddBrowserOpen(mac, address, highlighted, colour);
    }
    void ChangeSnapshot(QByteArray mac, QCheckBox *box) { m_listPane->ChangeSnapshot(mac, box); }
    // Every key press of the device list; true when it was consumed.
    bool eventFilter_tablewidget(QObject *watched, QEvent *event)
    {
        return m_listPane->eventFilter_tablewidget(watched, event);
    }

public slots:
    void requestListUpdate() { m_listPane->requestListUpdate(); }
    QList<CIconItem> GetIconList(QString selected) { return m_listPane->GetIconList(selected); }
    void clickedOpenBrowse(QByteArray mac) { m_listPane->clickedOpenBrowse(mac); }
    void UpdateLabel(QByteArray mac, QString label) { m_listPane->UpdateLabel(mac, label); }
    void UpdateComment(QByteArray mac, QString comment) { m_listPane->UpdateComment(mac, comment); }
    void UpdateMaker(QByteArray mac, QString maker) { m_listPane->UpdateMaker(mac, maker); }
    void UpdateModelName(QByteArray mac, QString modelName) { m_listPane->UpdateModelName(mac, modelName); }
    void UpdatePowerConsumption(QByteArray mac, QString power) { m_listPane->UpdatePowerConsumption(mac, power); }

private slots:
    void on_tableWidget_cellDoubleClicked(int row, int column)
    {
        m_listPane->on_tableWidget_cellDoubleClicked(row, column);
    }
    void on_tableWidget_Slaves_cellDoubleClicked(int row, int column)
    {
        m_listPane->on_tableWidget_Slaves_cellDoubleClicked(row, column);
    }

private:
    // IDeviceListPaneHost (Snapshot with the interface pane's host)
    CMessageArea *Messages() override { return m_messageArea; }
    void DetailUpdateDetailDevInfo() override { updateDetailDevInfo(); }
    void PanelRedrawDetailTab() override { ProcTabChange(DetailTab()); }
    const QList<_PingThreadInfo *> &KeepAlivePingThreads() override { return PingThreadInfoList; }
    QWidget *KeepAliveAddConfirmExistCell(const QByteArray &mac, bool rowColoured, const QColor &rowColour,
                                          CModelPoeInfo *poe) override
    {
        return AddConfirmExistCell(mac, rowColoured, rowColour, poe);
    }
    QWidget *KeepAliveAddPoePauseCell(const QByteArray &mac, CModelPoeInfo *poe) override
    {
        return AddPoePauseCell(mac, poe);
    }
    int KeepAliveChangeConfirmExistAuto(const QByteArray &mac, unsigned port) override
    {
        return ChangeConfirmExistAuto(mac, port);
    }
    int KeepAliveChangeConfirmExistManual(const QByteArray &mac, QCheckBox *box) override
    {
        return ChangeConfirmExistManual(mac, box);
    }
    int KeepAliveChangePoeSupplyPauseAuto(const QByteArray &mac, QCheckBox *box, unsigned port) override
    {
        return ChangePoeSupplyPauseAuto(mac, box, port);
    }
    int KeepAliveChangePoeSupplyPauseManual(const QByteArray &mac, QCheckBox *box) override
    {
        return ChangePoeSupplyPauseManual(mac, box);
    }
    void CommandsRedisplaySnapshotChange() override { RedisplaySnapshotChange(); }
    int AgentsDispList_Slaves() override { return DispList_Slaves(); }

    CDeviceListPane *m_listPane = nullptr;

public:
    // ---- end of the connected-device list ----

    // ---- Detail pane: the selection shown, its detail text and the pane's buttons (app/CDetailPane) ----
public:
    int SelectTree(const QByteArray &mac, bool newSelection) { return m_detailPane->SelectTree(mac, newSelection); }
    int ClearDetailInfoDevice() { return m_detailPane->ClearDetailInfoDevice(); }
    int UpdateInformationDeviceSelectTree() { return m_detailPane->UpdateInformationDeviceSelectTree(); }

public slots:
    void updateDetailDevInfo() { m_detailPane->updateDetailDevInfo(); }
    void UpdateSelectedSlaveInfo() { m_detailPane->UpdateSelectedSlaveInfo(); }

private slots:
    void DeviceDetailHideButtonClicked() override { m_detailPane->DeviceDetailHideButtonClicked(); }

public:
    int DispDetailInfoDevice(const QByteArray &mac, bool newSelection)
    {
        return m_detailPane->DispDetailInfoDevice(mac, newSelection);
    }
    void BaseButtonShwAndHide(const QByteArray &mac) { m_detailPane->BaseButtonShwAndHide(mac); }
    int ControlShowConnectDevice(bool show) { return m_detailPane->ControlShowConnectDevice(show); }
    bool IsDetailHidden() const override { return m_detailPane->IsDetailHidden(); }
    void ForgetLastSelectTree() { m_detailPane->ForgetLastSelectTree(); }

    // The detail text (the rules live in views/DetailText).
    QString CreateOutputDetailDeviceInfo4Slave(const QByteArray &mac)
    {
        return m_detailPane->CreateOutputDetailDeviceInfo4Slave(mac);
    }
    QString CreateOutputDetailDeviceInfo4DANTE(const QByteArray &mac)
    {
        return m_detailPane->CreateOutputDetailDeviceInfo4DANTE(mac);
    }
    QString CreateOutputDetailDeviceInfo4UnsupportSlave(const QByteArray &mac)
    {
        return m_detailPane->CreateOutputDetailDeviceInfo4UnsupportSlave(mac);
    }
    QString CreateStrLabel(const QString &label) { return m_detailPane->CreateStrLabel(label); }
    QString CreateStrDeviceName(const QString &name) { return m_detailPane->CreateStrDeviceName(name); }
    QString CreateStrComment(const QString &comment) { return m_detailPane->CreateStrComment(comment); }
    QString CreateStrMaker(const QString &maker) { return m_detailPane->CreateStrMaker(maker); }
    QString CreateStrMACAddress(const QString &mac) { return m_detailPane->CreateStrMACAddress(mac); }
    QString CreateStrSnapshotFunc(bool on) { return m_detailPane->CreateStrSnapshotFunc(on); }
    QString CreateStringEnergySave(EModelNameType type, int value)
    {
        return m_detailPane->CreateStringEnergySave(type, value);
    }
    QString CreateLeaderFollower(const QList<QString> &states) { return m_detailPane->CreateLeaderFollower(states); }
    int GetConnectPortMacAddr(const QByteArray &switchMac, unsigned port, QByteArray &mac)
    {
        return m_detailPane->GetConnectPortMacAddr(switchMac, port, mac);
    }
    int GetConnectPortInfo(const QByteArray &switchMac, unsigned port, CConnectInfo &info)
    {
        return m_detailPane->GetConnectPortInfo(switchMac, port, info);
    }
    int GetTermConnectPortInfo(const QByteArray &switchMac, unsigned port, CTermConnectInfo &info)
    {
        return m_detailPane->GetTermConnectPortInfo(switchMac, port, info);
    }
    int ConvertPowerConsumption(double &watts, unsigned poeClass)
    {
        return m_detailPane->ConvertPowerConsumption(watts, poeClass);
    }

private:
    // What the detail pane and the front panel ask of the window beyond its own
    // methods of the same names (the components are answered with the other panes').
    QMutex &ViewMutex() override { return m_mutex; }
    CDetailPane *m_detailPane = nullptr;
    // ---- end of the detail pane ----

public:
    // ---- Front panel with its bandwidth and PoE tabs (app/CFrontPanelPane) ----
    using StPanelTabWidgets = CFrontPanelPane::StPanelTabWidgets;
    int InitTab() { return m_panelPane->InitTab(); }
    int ProcTabChange(int index) override { return m_panelPane->ProcTabChange(index); }
    // The tab last passed to ProcTabChange.
    int DetailTab() const override { return m_panelPane->DetailTab(); }
    int DispFormatDetailImageDevice4Slave(const QByteArray &mac, int tab) override
    {
        return m_panelPane->DispFormatDetailImageDevice4Slave(mac, tab);
    }
    int DispDetailImageDevice4Slave(const QByteArray &mac) { return m_panelPane->DispDetailImageDevice4Slave(mac); }
    int HidePortIcon() override { return m_panelPane->HidePortIcon(); }
    int ClearFormatDetailImageDevice4Slave(int tab) { return m_panelPane->ClearFormatDetailImageDevice4Slave(tab); }
    int HidePortStateIcon() { return m_panelPane->HidePortStateIcon(); }
    QString GetPathPanelIcon(const QByteArray &mac) { return m_panelPane->GetPathPanelIcon(mac); }
    QRect GetGeometryPortIcon(EModelNameType model, int port, unsigned comboState)
    {
        return m_panelPane->GetGeometryPortIcon(model, port, comboState);
    }
    bool IsPortIconDisp(unsigned portStatus, bool loop) { return m_panelPane->IsPortIconDisp(portStatus, loop); }
    // True when the device selected in the tree is stacked, with its chosen member.
    bool JdgDispStack(int *member) { return m_panelPane->JdgDispStack(member); }
    QString GetModelNameWithColorInformation(CModelDataInfo *record)
    {
        return m_panelPane->GetModelNameWithColorInformation(record);
    }
    QPixmap GetIconPortSpeed(int port, unsigned portStatus, bool loop, unsigned sfpRecvStatus,
                             unsigned transmitLoadStatus, EModelNameType model, unsigned comboState)
    {
        return m_panelPane->GetIconPortSpeed(port, portStatus, loop, sfpRecvStatus, transmitLoadStatus, model,
                                             comboState);
    }
    QPixmap RotateIcon(EModelNameType model, int port, QPixmap pixmap)
    {
        return m_panelPane->RotateIcon(model, port, pixmap);
    }
    QString GetPathPortSpeedIcon(unsigned portStatus, EModelNameType model, int port, unsigned comboState)
    {
        return m_panelPane->GetPathPortSpeedIcon(portStatus, model, port, comboState);
    }
    QString GetPathAbnormalIcon(EModelNameType model, int port, unsigned comboState)
    {
        return m_panelPane->GetPathAbnormalIcon(model, port, comboState);
    }
    QString GetPathWarningIcon(EModelNameType model, int port, unsigned comboState)
    {
        return m_panelPane->GetPathWarningIcon(model, port, comboState);
    }
    PosPortTable GetPosModel(EModelNameType model) { return m_panelPane->GetPosModel(model); }
    int DispPortState(const QByteArray &mac) { return m_panelPane->DispPortState(mac); }
    int SetPortStateSlave(QList<CModelPortInfo> ports, EModelNameType model)
    {
        return m_panelPane->SetPortStateSlave(ports, model);
    }
    int SetPortStateWLAN(QList<CModelPortInfo> ports, CWirelessInfo radios)
    {
        return m_panelPane->SetPortStateWLAN(ports, radios);
    }
    int HidePortStateIconStack() { return m_panelPane->HidePortStateIconStack(); }
    // The icon label of port 1 … 53 of the port-state tab; null outside.
    QLabel *PortStateLabel(int port) { return m_panelPane->PortStateLabel(port); }
    // The port-state tab as the test harness reads it: the device drawn, the picture,
    // each shown port icon (port, rectangle, picture's key), badge and stack buttons;
    // and the Dante panel under "dante".
    QJsonObject PanelHookState();

public slots:
    void updateConnectPortInfo() { m_panelPane->updateConnectPortInfo(); }
    void updateWirelessAPInfo() { m_panelPane->updateWirelessAPInfo(); }
    void updateImageDevice() { m_panelPane->updateImageDevice(); }
    void stackNumberDisplay(QByteArray mac) { m_panelPane->stackNumberDisplay(mac); }
    void stackIDDisplay(QByteArray mac) { m_panelPane->stackIDDisplay(mac); }
    void UpdateStackIDCheckedPortState() { m_panelPane->UpdateStackIDCheckedPortState(); }
    void UpdateStackIDCheckedUsage() { m_panelPane->UpdateStackIDCheckedUsage(); }
    void UpdateStackIDCheckedPoE() { m_panelPane->UpdateStackIDCheckedPoE(); }

public:
    // The stack buttons of the bandwidth and PoE tabs, connected by the pane when it
    // builds their tab: plain members, so the form's connection by name passes them by.
    void on_PushUsageStack1Button() { m_panelPane->on_PushUsageStack1Button(); }
    void on_PushUsageStack2Button() { m_panelPane->on_PushUsageStack2Button(); }
    void on_PushUsageStack3Button() { m_panelPane->on_PushUsageStack3Button(); }
    void on_PushUsageStack4Button() { m_panelPane->on_PushUsageStack4Button(); }
    void on_PushPoEStack1Button() { m_panelPane->on_PushPoEStack1Button(); }
    void on_PushPoEStack2Button() { m_panelPane->on_PushPoEStack2Button(); }
    void on_PushPoEStack3Button() { m_panelPane->on_PushPoEStack3Button(); }
    void on_PushPoEStack4Button() { m_panelPane->on_PushPoEStack4Button(); }

    const StPanelTabWidgets &UsageTab() const override { return m_panelPane->UsageTab(); }
    const StPanelTabWidgets &PoETab() const override { return m_panelPane->PoETab(); }
    int AddTabBandwidthUsage() override { return m_panelPane->AddTabBandwidthUsage(); }
    int AddTabPoEFeedingCondition() override { return m_panelPane->AddTabPoEFeedingCondition(); }
    int ClearTabBandwidthUsage() override { return m_panelPane->ClearTabBandwidthUsage(); }
    int ClearTabPoEFeedingCondition() override { return m_panelPane->ClearTabPoEFeedingCondition(); }
    int DispBandwidthUsage(const QByteArray &mac) { return m_panelPane->DispBandwidthUsage(mac); }
    int HideBandwidthUsageIcon() { return m_panelPane->HideBandwidthUsageIcon(); }
    int HideBandwidthUsageIconStack() { return m_panelPane->HideBandwidthUsageIconStack(); }
    int DispPoEFeedingCondition(const QByteArray &mac) { return m_panelPane->DispPoEFeedingCondition(mac); }
    int DispPoEFeedingConditionSFP(const QByteArray &mac) { return m_panelPane->DispPoEFeedingConditionSFP(mac); }
    int DispPoEFeedingConditionQSFP(const QByteArray &mac) { return m_panelPane->DispPoEFeedingConditionQSFP(mac); }
    int DispPoEFeedingConditionComboSFP(const QByteArray &mac)
    {
        return m_panelPane->DispPoEFeedingConditionComboSFP(mac);
    }
    int HidePoEFeedingClassIcon() { return m_panelPane->HidePoEFeedingClassIcon(); }
    int HidePoEFeedingClassIconStack() { return m_panelPane->HidePoEFeedingClassIconStack(); }
    QPixmap GetIconPortBandwidthUsage(int port, unsigned portStatus, bool loop, unsigned sfpReceiveStatus,
                                      unsigned qosSendStatus, ETrafficeVolume level, EModelNameType model,
                                      unsigned comboState, bool stackLinkPort)
    {
        return m_panelPane->GetIconPortBandwidthUsage(port, portStatus, loop, sfpReceiveStatus, qosSendStatus, level,
                                                      model, comboState, stackLinkPort);
    }
    QPixmap GetIconPortPoEFeedingCondition(int port, unsigned poeState, EModelNameType model, unsigned comboState)
    {
        return m_panelPane->GetIconPortPoEFeedingCondition(port, poeState, model, comboState);
    }
    ETrafficeVolume GetBandwidthUsageDisplay(ETrafficeVolume a, ETrafficeVolume b)
    {
        return m_panelPane->GetBandwidthUsageDisplay(a, b);
    }
    QString GetPathPortBandwidthUsageIcon(ETrafficeVolume level, unsigned portStatus, EModelNameType model, int port,
                                          unsigned comboState, bool stackLinkPort)
    {
        return m_panelPane->GetPathPortBandwidthUsageIcon(level, portStatus, model, port, comboState, stackLinkPort);
    }
    bool JdgStackPortNum(int port, int member) { return m_panelPane->JdgStackPortNum(port, member); }
    bool IsRotateIcon(EModelNameType model, int port) { return m_panelPane->IsRotateIcon(model, port); }
    bool IsUpIcon(EModelNameType model, int port) { return m_panelPane->IsUpIcon(model, port); }
    bool IsIconSizeNormal(EModelNameType model) { return m_panelPane->IsIconSizeNormal(model); }

private slots:
    void on_tabWidgetSlaveImage_currentChanged(int index) { m_panelPane->on_tabWidgetSlaveImage_currentChanged(index); }

private:
    // Connected by the constructor, not by name.
    void on_PushStack1Button() { m_panelPane->on_PushStack1Button(); }
    void on_PushStack2Button() { m_panelPane->on_PushStack2Button(); }
    void on_PushStack3Button() { m_panelPane->on_PushStack3Button(); }
    void on_PushStack4Button() { m_panelPane->on_PushStack4Button(); }
    // Resize events of the port tabs' containers; true when consumed.
    bool eventFilter_scrollArea(QObject *watched, QEvent *event)
    {
        return m_panelPane->eventFilter_scrollArea(watched, event);
    }
    CFrontPanelPane *m_panelPane = nullptr;
    // ---- end of the front panel and its tabs ----

public:
    // ---- Dante panel and the device action buttons (app/CDantePane.cpp; app/QVZmonitorDante.cpp) ----
    int InitWidgetDANTE();
    int DispDetailImageDevice4DANTE(const QByteArray &mac, CDanteInfo info) override;
    int ClearDANTEInfo() override;
    void SlaveBaseSetting(QByteArray mac);
    void DeleteSlaveSettingDialog() override;

public slots:
    void updateDANTEInfo();

private slots:
    void processFinishedDANTE(int exitCode, QProcess::ExitStatus status);
    void processErrorDANTE(QProcess::ProcessError error);
    void on_pushButtonClear_pressed();
    void on_pushButtonClear_released();

private:
    // Hover pictures of the clear button; true when consumed.
    bool eventFilter_pushButtonClear(QObject *watched, QEvent *event);

public:
    // Starts the Dante Controller through the launcher; 0.
    int startDANTEController();
    // Replaces the launcher (QvzLaunchDanteController); for tests.
    void SetDanteControllerLauncher(QvzDanteControllerLauncher launcher);
    QProcess *DanteControllerProcess() const;
    // Named like a by-name slot, but the agent list connects its rows' buttons to it:
    // a plain member, so the form's connection by name passes it by.
    void on_pushButtonBaseSetting_Slaves_clicked();

private slots:
    void on_pushButtonClear_clicked();
    void on_pushButtonRefresh_clicked();
    void on_pushButtonBaseSetting_clicked();
    void on_pushButtonWebSetting_clicked();
    void on_pushButtonDANTE_clicked();
    void on_pushButtonDANTEController_clicked();

private:
    // IDantePaneHost (Registry, Network and SelectedTreeMac are the keep-alive pane's too)
    bool IsDanteDevice(const QByteArray &mac) override;
    void RefreshSelectedDevice() override;
    bool ConfirmSnapshotStop() override;
    void ShowWarning(const QString &title, const QString &text) override;
    CJXQ4700SettingDisplay *SwitchSettingWindow() override;
    SlaveSettingDialog *CurrentSlaveSettingDialog() override;
    void SetCurrentSlaveSettingDialog(SlaveSettingDialog *dialog) override;

    CDantePane *m_dantePane = nullptr;
    // ---- end of the Dante panel and the action buttons ----

public:

    // ---- Keep-alive pings and PoE pause (app/CKeepAlivePane.cpp; app/QVZmonitorKeepAlive.cpp) ----
    int ChangeConfirmExist(QByteArray mac, CModelPoeInfo *poe);
    int ChangeConfirmExistAuto(QByteArray mac, unsigned port);
    int ChangeConfirmExistManual(QByteArray mac, QCheckBox *box);
    QWidget *AddConfirmExistCell(QByteArray mac, bool rowColoured, QColor rowColour, CModelPoeInfo *poe);
    int makeConfirmExistStatePixmap(EPingResultState state, QLabel *label, QColor colour);
    void poeTemporaryPause(QByteArray switchMac, unsigned port, QByteArray terminalMac);
    int ChangePoeSupplyPause(QByteArray mac, QCheckBox *box, CModelPoeInfo *poe);
    int ChangePoeSupplyPauseAuto(QByteArray mac, QCheckBox *box, unsigned port);
    int ChangePoeSupplyPauseManual(QByteArray mac, QCheckBox *box);
    QWidget *AddPoePauseCell(QByteArray mac, CModelPoeInfo *poe);
private:
    // Built with the window: the pause list and the ping list live as long as it.
    CKeepAlivePane *const m_keepAlivePane;
public:
    // One entry per keep-alive ping thread (the pane's list); touched on the GUI thread only.
    QList<_PingThreadInfo *> &PingThreadInfoList;
    const QList<_PoePauseInfo *> &PoePauseInfoList() const;
    // The runner new ping threads get (null: the system's ping); for tests.
    void SetPingRunnerFactory(std::function<IQvzPingRunner *()> factory);
    // The row of "tableWidget" whose item in `column` names the MAC, with the port of
    // its column 0; -1 without such a row or when its text is no port.
    int FindListRowPort(const QByteArray &mac, int column, quint32 *port);
    // Redraws the connected-device list of the switch after a keep-alive or pause step.
    void RedrawKeepAliveList(const QByteArray &switchMac);

    // The cells' slots, for cells connected to the window.
    void on_checkboxConfirmExistExec_btnClicked();
    void on_checkboxPoeFeedingAuto_btnClicked();
    void on_pushButtonPoeManualExec_btnClicked();

public slots:
    void pingStateUpdate(QByteArray mac);
    void pingThreadFinished(uint threadID);
    void pingStateChanged(QByteArray mac, uint portNum, EPingResultState state, QByteArray portMac);
    void requestConfirmExecutionThreadInfChange(QByteArray mac, QByteArray parentMac, uint portNum);
    void changedSlaveIPAddress(QByteArray macAddr, QString ipAddr);
    void pingStateDownReceived(QByteArray mac, uint portNum, QByteArray childMac);

private:
    // IKeepAlivePaneHost
    CKeepAliveStateManager *KeepAliveStates() override;
    IQvzKeepAliveHost *PingSettings() override;
    IQvzNetworkController *PoePauseFacade() override;
    int PoePauseSeconds() override;
    int StartWindowTimer(int ms) override;
    void StopWindowTimer(int timerId) override;
    QByteArray SelectedTreeMac() override;
    void RedrawConnectDeviceList(const QByteArray &switchMac) override;
    void StyleListCell(QWidget *container, bool rowColoured, const QColor &rowColour) override;
    // ---- end of the keep-alive pings and PoE pause ----

public:

public slots:
    int CtrlTogglebutton_MapSlaves(bool select);
    void updateIpAddrDisp();
    void completeSnapshotFileSave();

    void testButtonClicked();
    void testButtonClickedBook();
    void testButtonClickedMouth();

signals:
    // The user's close was taken: the program's end begins.
    void closing();
    void quit();
    void NotifyDetailDevInfoUpdate() override;
    void NotifyNetworkStateUpdate() override;
    void NotifyConnectPortInfoUpdate() override;
    void NotifyDANTEInfoUpdate() override;
    void NotifyDanteClockStatus() override;
    void NotifyWirelessAPInfoUpdate() override;
    void NotifyConnectDeviceDetailInfoGetComplete();
    void NotifySnapshotFileSaveComplete() override;
    void NotifyNotifyMessageDispRequest() override;
    void NotifyHistoryMessageDispRequest() override;
    void NotifyListUpdateRequest() override;
    void NotifyIpAddrTebleUpdate();
    void NotifyConfirmExecutionStateUpdate(QByteArray mac);
    void RequestConfirmExecutionThreadInfChange(QByteArray mac, QByteArray parentMac, unsigned int port) override;
    void UpdateSlaveListData();
    void UpdateFuncStatus() override;
    void NotifyIpAddrSettingChange(QByteArray macAddr, QString ipAddr) override;
    void NotifyInformationDeviceSelectTree();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void timerEvent(QTimerEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void changeEvent(QEvent *event) override;
    // Closes every other shown top-level window of the application.
    void CloseOtherWindows();

private slots:
    void slotConnectionEstablished() { m_activation->TakeConnections(); }
    void NewClicked();
    void OpenClicked();
    void SaveAsClicked();
    void ImportClicked();
    void ExportClicked();
    void basicSettingClicked();
    void clickVlanIdSetting();
    void aboutMenuClicked();
    void UserGuideMenuClicked();
    void LegalMenuClicked();
    void setIPAddressMenuClicked();
    void on_pushButton_Map_clicked();
    void on_pushButton_Slaves_clicked();
    void on_pushButtonPing_clicked();
    void on_pushButtonSnap_clicked();
    void on_comboBoxNetworkIF_currentIndexChanged(int index);
    void on_comboBoxNetworkIF_activated(int index);

    // Stand-ins of the views' slots connected by name or by the constructor.
    void on_treeWidget_currentItemChanged(QTreeWidgetItem *pNowItem, QTreeWidgetItem *pPreItem);

private:
    // Named like by-name slots but connected by the constructor: plain members, so the
    // form's connection by name passes them by.
    void on_FactoryTestButton();
    void on_WholeMapButton();
    void on_pushButton_FwUp();
    void on_pushButton_Config_Apply();
    void on_pushButton_Config_Save();

private:
    // Connected to the configuration manager's signals of the same names.
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    void configurationAdded(const QNetworkConfiguration &config);
    void configurationRemoved(const QNetworkConfiguration &config);
    void configurationChanged(const QNetworkConfiguration &config);
    QT_WARNING_POP

    void Construct(const StQvzMonitorOptions &options);
    void ReplaceMessageFrame();
    void SendReleaseOnce();
    // Asks every component to end (registry, snapshot, network model, facade); no wait.
    void DeleteComponents(unsigned endMask);
    void WarnBox(const QString &title, const QString &text);
    void CriticalBox(const QString &text);
    QString DataFilePath(const QString &name) const override;
    QRect AvailableScreenAt(const QRect &frame) const override;
    QString StartFolder();
    void SwitchDanteInterface(int index);

    // The release message.
    bool m_releaseSent = false;
    int m_releaseSentCount = 0;

    Ui::QVZmonitorClass ui;
    CMessageArea *m_messageArea = nullptr;
    IQvzUserDialogs *m_dialogs = nullptr;
    std::unique_ptr<IQvzUserDialogs> m_ownDialogs;
    StQvzMonitorOptions m_options;

    QvzActivationListener *m_activation = nullptr;
    QProcess *m_networkPreferencesProcess = nullptr;

    QMutex m_mutex;          // the display mutex of the redraw slots

    QString m_lastHistoryPath;

    QPointer<SlaveSettingDialog> m_pSlaveSettingDialog;
    SlavesFwupDialog *m_pSlavesFwupDialog = nullptr;

    // The monitor's core; the facade is its own.
    std::unique_ptr<CQvzMonitorCore> m_core;
    CNetworkController *m_networkController = nullptr;
    bool m_closed = false;
    unsigned m_endMask = 0;

    CModelInfo *m_pModelInfo = nullptr;
    CNetworkManager *m_pNetworkManager = nullptr;
    CSnapshot *m_pSnapshot = nullptr;
    CKeepAliveStateManager *m_pKeepAliveStateManager = nullptr;

    // The persisted settings; made first, read by the components' threads to the end.
    CWindowSettings *m_windowSettings = nullptr;

    CNotifyAddrChangeThread *m_pNotifyAddrChangeThread = nullptr;

    bool m_danteEnabled = false;
    QPointer<CJXQ4700SettingDisplay> m_pSlaveSettingDisplay;
    // What the settings window's list of other switches was last filled from, and the
    // list it was given: a refill from the same drawn switches and names for the same
    // switch leaves the list as it is.
    struct StOtherSwitchesFill {
        QByteArray settingMac;
        QVector<QByteArray> drawn;
        QVector<QString> names;
        QList<QByteArray> filled;
    } m_otherSwitchesFill;
    std::atomic<int> m_dispStatus{0}; // written on the GUI thread, read by the registry's workers

    // ---- The settings' host (the rest it asks is answered above) ----
    void RestartPoePauseTimers() override { m_keepAlivePane->RestartPoePauseTimers(); }

    // ---- The per-agent dialogs and the batch launch (agents/; app/QVZmonitorAgentDialogs.cpp) ----
public:
    // A new agent settings dialog of the agent over the window (the caller runs or keeps it).
    SlaveSettingDialog *NewSlaveSettingDialog(const QByteArray &mac, EModelNameType index, bool snapshotUse) override;
    // The facade the per-agent dialogs use.
    IQvzNetworkController *AgentFacade();
    CBatchLaunch *BatchLaunch() const { return m_batchLaunch; }

private:
    // IQvzAgentDialogsHost
    QString TreeLabel(const QByteArray &mac) override;
    QString FirmwareRevision(const QByteArray &mac) override;
    QString SystemName(const QByteArray &mac) override;
    EModelNameType ModelNameType(const QByteArray &mac) override;
    int JudgeBulkTransfer(const QString &revision, const QByteArray &mac) override;
    QString ModelLabel(const QByteArray &mac) override;
    void ChangeModelLabel(const QByteArray &mac, const QString &label, const StLabelSaveTell &tell) override;
    QString ModelComment(const QByteArray &mac) override;
    void ChangeModelComment(const QByteArray &mac, const QString &comment) override;
    void SetModelDataIpAddr(const QByteArray &mac, const QString &ip) override;
    void UpdateRequestModelDetailInfo() override;
    void ChangeConfigApplyInfo(const QByteArray &mac, const QString &time, const QString &file) override;
    void EmitDetailDevInfoUpdate() override;
    void EmitNetworkStateUpdate() override;
    void EmitNotifyMessageDispRequest() override;
    void EmitHistoryMessageDispRequest() override;
    void EmitIpAddrSettingChange(const QByteArray &mac, const QString &ip) override;
    QString RunSystemNameDialog(QWidget *parent, const QByteArray &mac) override;
    // IQvzBatchLaunchHost
    QList<QByteArray> CheckedAgentMacs(int tabKind) override;
    QWidget *LaunchParent() override;
    QDialog *CreateBatchDialog(EQvzBatchKind kind, const QList<QByteArray> &macs, QWidget *parent) override;
    SlaveSettingDialog *CurrentSettingDialog() override;
    // IQvzBatchFwHost (the batch firmware update; the rest is answered above)
    void SetFirmwareRevision(const QByteArray &mac, const QString &revision) override;

    CBatchLaunch *m_batchLaunch = nullptr;

    // ---- The switch settings window (app/QVZmonitorSettingsWindow.cpp) ----
    // IQvzSettingsWindowHost; the records it shares with the agent dialogs are answered above.
    IQvzNetworkController *SettingsFacade() override;
    QString DeviceModelName(const QByteArray &mac) override;
    bool SnapShotUse(const QByteArray &mac) override;
    int EnergySaving(const QByteArray &mac) override;
    QString SerialNumber(const QByteArray &mac) override;
    QList<CModelPortInfo> ModelPortInfo(const QByteArray &mac) override;
    CModelVlanInfo PortVlanInfo(const QByteArray &mac, unsigned port) override;
    void NotifyPortConnectUpdateRequest() override;
    QList<vlanData_t> RegisteredVlanList() override;
    void RefillOtherSwitches() override;
    void ConfigSaveClicked(QWidget *parent, const QByteArray &mac) override;
    void ConfigApplyClicked(QWidget *parent, const QByteArray &mac) override;
    void OpenVlanRegistration() override;
    // Runs the window's editors.
    CJXQ4700SettingEditorLauncher m_settingEditorLauncher;
    // ---- end of the per-agent dialogs and the batch launch ----

    // ---- The batch transfers' facade, firmware and CONFIG alike, and the batch CONFIG
    // host (the agent list, batch state, idle hold and the label's last CONFIG file are
    // the agent list's and the per-agent dialogs' too) ----
    IQvzNetworkController *BatchFacade() override { return AgentFacade(); }
    // ---- end of the batch CONFIG transfer ----

    // ---- The network-interface pane's host (app/QVZmonitorNetworkIF.cpp) ----
    CNetworkIFPane *m_networkIFPane = nullptr;
    IQvzNetworkController *Facade() override { return m_networkController; }
    CModelInfo *Registry() override { return m_pModelInfo; }
    CNetworkManager *Network() override { return m_pNetworkManager; }
    CSnapshot *Snapshot() override { return m_pSnapshot; }
    const StQvzMonitorOptions &Options() override { return m_options; }
    void SelectInterface(const QString &captureName, const QByteArray &mac) override { m_core->SelectInterface(captureName, mac); }
    IQvzSelectedInterface &SelectedInterface() override { return m_core->SelectedInterface(); }
    QByteArray SavedNetworkIF() override { return m_windowSettings->SavedNetworkIF(); }
    bool DanteEnabled() override { return IsEnableDante(); }
    void InitComponentsAtStart() override { init(); }
    void StartComponents() override { m_core->Start(); }
    void SaveInterfaceSetting(const QByteArray &chosen) override { m_windowSettings->SaveChosenNetworkIF(chosen); }
    void WarnUser(const QString &title, const QString &text) override { WarnBox(title, text); }
    int AskUser(const QString &text) override { return DispMessageBoxInformation(text); }
    void ResetReferenceNode() override { InitReferenceNode(); }
    void ShowNoTreeSelection() override { DispNoSelectTree(); }
    QMutex &DisplayMutex() override { return m_mutex; }
    void RemoveSnapshot() override { RemoveSnapshotFile(DataFilePath(QStringLiteral("snapshot.nms.bak"))); }
    // ---- end of the network-interface pane ----

    // ---- The tool windows' host (app/QVZmonitorTools.cpp) ----
    void ToolsTreeViewInfo(QByteArray &referenceNode, QByteArray &networkInterface) override
    {
        GetTreeViewInfo(referenceNode, networkInterface);
    }
    QString ToolsDeviceIconPath(const QByteArray &mac) override { return GetPathIcon(mac); }
    bool ToolsDanteEnabled() override { return IsEnableDante(); }
    void ToolsRefreshSelectedDevice() override;
    IQvzNetworkController *ToolsNetworkController() override { return m_networkController; }
    QList<CCompareMatchInfo> ToolsTreeRows() override;
    QList<CCompareMatchInfo> ToolsRowsReportedBy(const QByteArray &mac) override;
    void ToolsStartVlanRead(const QByteArray &mac, unsigned portCount) override;
    bool ToolsVlanReadsFinished(bool stop) override;
    EModelType ToolsModelType(const QByteArray &mac) override;
    unsigned ToolsPortCount(const QByteArray &mac) override;
    void ToolsModelData(const QByteArray &mac, CModelDataInfo &out) override;
    void ToolsModelDetail(const QByteArray &mac, CModelDetailInfo &out) override;
    void ToolsModelLabel(const QByteArray &mac, CModelLabelInfo &out) override;
    void ToolsPortList(const QByteArray &mac, QList<CModelPortInfo> &out) override;
    void ToolsPortVlans(const QByteArray &mac, unsigned port, CModelVlanInfo &out) override;
    QString ToolsPortText(const QByteArray &mac, quint32 port) override;
    QString ToolsComment(const QByteArray &mac) override;
    // The whole map open now (the harness reads its rows in the "state" answer).
    QPointer<CWholeMap> m_wholeMap;
    QJsonArray ToolsHookMapRows() const;
    // ---- end of the tool windows ----

    // ---- What the test harness reads (app/QVZmonitorHooks.cpp) ----
    QWidget *HookMainWindow() override { return this; }
    QJsonArray HookTreeItems() override { return TreeHookItems(); }
    QJsonArray HookListRows() override { return ListHookRows(); }
    QJsonObject HookPanelState() override { return PanelHookState(); }
    QJsonObject HookWindowState() override;
    bool HookSelectDevice(const QByteArray &mac) override;
    // ---- end of the test harness ----

    // ---- Tool dialogs: the ping tool's host (app/QVZmonitorToolDialogs.cpp) ----
    IQvzPingToolHost &PingToolHost() override { return *this; }
    QString PingToolInterfaceAddress() override;
    QString PingToolNetmask(const QString &address) override;
    std::shared_ptr<IQvzPingRunner> PingToolRunner() override;
    void PingToolClosed() override;
    // ---- end of the tool dialogs ----
    // ---- VLAN registration dialog: its host (GetLabelSettingVlanList, SaveRegisteredVlanList above) ----
    IQvzVlanRegistrationHost &VlanRegistrationHost() override { return *this; }
    // ---- The agent list: its tables, marks, search, refresh and export (app/CAgentListPane; app/QVZmonitorAgents.cpp) ----
public:
    void GetSlavesInfoList(QString caller, unsigned line, QList<_SlavesInfo> *out) override;
    void SetSlavesInfoList(QString caller, unsigned line, QList<_SlavesInfo> *in) override;
    int UpdateSlavesInfo() { return m_agentPane->UpdateSlavesInfo(); }
    int AgentListRebuilds() const { return m_agentPane->ListRebuilds(); }
    // From any thread: the agent view draws the facts of any number of notices at most
    // once an interval, as every view does (app/QVZmonitorAgents.cpp).
    void NotifyAgentFactsChange() override;
    void SearchBaseDevice(QList<SlavesInfo> *list) { m_agentPane->SearchBaseDevice(list); }
    void CreateDispListSlaves(QList<SlavesInfo> *list, QByteArray mac, eNetWorkStatus status, QString route)
    {
        m_agentPane->CreateDispListSlaves(list, mac, status, route);
    }
    int InitList_Slaves() { return m_agentPane->InitList_Slaves(); }
    int InitList_Slaves_FwUp() { return m_agentPane->InitList_Slaves_FwUp(); }
    int InitList_Slaves_Config() { return m_agentPane->InitList_Slaves_Config(); }
    int DispList_Slaves() { return m_agentPane->DispList_Slaves(); }
    int DispList_Slaves_FwUp() { return m_agentPane->DispList_Slaves_FwUp(); }
    int DispList_Slaves_Config() { return m_agentPane->DispList_Slaves_Config(); }
    void ClearList_Slaves() { m_agentPane->ClearList_Slaves(); }
    void ClearList_Slaves_FwUp() { m_agentPane->ClearList_Slaves_FwUp(); }
    void ClearList_Slaves_Config() { m_agentPane->ClearList_Slaves_Config(); }
    bool JdgDispData_Slaves(_SlavesInfo info, _SLAVES_TAB_KIND kind) { return m_agentPane->JdgDispData_Slaves(info, kind); }
    QWidget *AddSlavesSettingBtnCell(QByteArray mac, QColor colour) { return m_agentPane->AddSlavesSettingBtnCell(mac, colour); }
    QWidget *AddSlavesChkBoxCell(QByteArray mac, QWidget *table, _SLAVES_TAB_KIND kind, QColor colour);
    void SetSearchWordSlaves(int kind) { m_agentPane->SetSearchWordSlaves(kind); }
    int DispSlaves(bool stamp) { return m_agentPane->DispSlaves(stamp); }
    int DispSlaves_FwUp() { return m_agentPane->DispSlaves_FwUp(); }
    int DispSlaves_Config() { return m_agentPane->DispSlaves_Config(); }
    void SetChkState_Slaves(_SLAVES_TAB_KIND kind, QTableWidget *table) { m_agentPane->SetChkState_Slaves(kind, table); }
    bool GetChkState_Slaves(QByteArray mac, _SLAVES_TAB_KIND kind) { return m_agentPane->GetChkState_Slaves(mac, kind); }
    unsigned Get_CheckedNum_Slaves(_SLAVES_TAB_KIND kind) { return m_agentPane->Get_CheckedNum_Slaves(kind); }
    void SetAllChkState_Slaves(bool on, _SLAVES_TAB_KIND kind, QTableWidget *table)
    {
        m_agentPane->SetAllChkState_Slaves(on, kind, table);
    }
    void ClearChkBox_Slaves(_SLAVES_TAB_KIND kind, QTableWidget *table) { m_agentPane->ClearChkBox_Slaves(kind, table); }
    const QList<QByteArray> &ShownSlaveMacs(_SLAVES_TAB_KIND kind) const { return m_agentPane->ShownMacs(kind); }
    bool eventFilter_LineEdit_Search(QObject *watched, QEvent *event, _SLAVES_TAB_KIND kind)
    {
        return m_agentPane->eventFilter_LineEdit_Search(watched, event, kind);
    }
    bool eventFilter_tablewidget_slaves(QObject *watched, QEvent *event)
    {
        return m_agentPane->eventFilter_tablewidget_slaves(watched, event);
    }
    // The display flags and the columns they show.
    void SetDispSettingSlavesItem(bool *flags) override;
    void Update_DispSettingSlaves_Tbl();
    // Batch state.
    void ClearSlavesOperateResult() { m_agentBatch.ClearSlavesOperateResult(); }
    QList<_SlavesOperateResult> GetSlavesOperateResult() { return m_agentBatch.GetSlavesOperateResult(); }
    void SetSlavesOperateResult(QByteArray mac, StQvzRetWithSwitchResult result)
    {
        m_agentBatch.SetSlavesOperateResult(mac, result);
    }
    void SetSlavesOperateRunning(bool running) { m_agentBatch.SetSlavesOperateRunning(running); }
    bool GetSlavesOperateRunning() const { return m_agentBatch.GetSlavesOperateRunning(); }
    CSlaveInfoUpdateThread *SlaveInfoUpdateThread() const { return m_pSlaveInfoUpdateThread; }
    QJsonArray SlaveHookRows() { return m_agentPane->SlaveHookRows(); }
    // The rows' check boxes (named like by-name slots: plain members, so the form's
    // connection by name passes them by).
    void on_checkboxSlavesExec_btnClicked() { m_agentPane->on_checkboxSlavesExec_btnClicked(); }
    void on_checkboxSlavesConfigExec_btnClicked() { m_agentPane->on_checkboxSlavesConfigExec_btnClicked(); }

public slots:
    void UpdateSlaveList() { m_agentPane->UpdateSlaveList(); }
    QString createListTargetCountText() { return m_agentPane->createListTargetCountText(); }
    QString createFwupTargetCountText() { return m_agentPane->createFwupTargetCountText(); }
    QString createConfigExecTargetCountText() { return m_agentPane->createConfigExecTargetCountText(); }

private slots:
    void on_tabWidget_Slaves_currentChanged(int index) { m_agentPane->on_tabWidget_Slaves_currentChanged(index); }
    void on_pushButton_AllChk_clicked() { m_agentPane->on_pushButton_AllChk_clicked(); }
    void on_pushButton_AllRelease_clicked() { m_agentPane->on_pushButton_AllRelease_clicked(); }
    void on_pushButton_AllChk_Config_clicked() { m_agentPane->on_pushButton_AllChk_Config_clicked(); }
    void on_pushButton_AllRelease_Config_clicked() { m_agentPane->on_pushButton_AllRelease_Config_clicked(); }
    void on_tableWidget_Slaves_currentCellChanged(int nowRow, int nowClm, int, int)
    {
        m_agentPane->on_tableWidget_Slaves_currentCellChanged(nowRow, nowClm);
    }
    void on_tableWidget_Slaves_FwUp_currentCellChanged(int nowRow, int nowClm, int, int)
    {
        m_agentPane->on_tableWidget_Slaves_FwUp_currentCellChanged(nowRow, nowClm);
    }
    void on_tableWidget_Slaves_Config_currentCellChanged(int nowRow, int nowClm, int, int)
    {
        m_agentPane->on_tableWidget_Slaves_Config_currentCellChanged(nowRow, nowClm);
    }

private:
    // Connected by the constructor, not by name.
    void on_pushButton_Search() { m_agentPane->on_pushButton_Search(); }
    void on_pushButton_Search_FwUp() { m_agentPane->on_pushButton_Search_FwUp(); }
    void on_pushButton_Search_Config() { m_agentPane->on_pushButton_Search_Config(); }
    void on_pushButton_Search_Del() { m_agentPane->on_pushButton_Search_Del(); }
    void on_pushButton_Search_Del_FwUp() { m_agentPane->on_pushButton_Search_Del_FwUp(); }
    void on_pushButton_Search_Del_Config() { m_agentPane->on_pushButton_Search_Del_Config(); }
    void on_pushButton_DispSetting() { m_agentPane->on_pushButton_DispSetting(); }
    void on_pushButton_ExportCsv() { m_agentPane->on_pushButton_ExportCsv(); }
    void on_pushButtonRefresh_Slaves();

    // IAgentListPaneHost (Dialogs, DialogParent, Facade, Registry, Network, Snapshot,
    // KeepAlivePingThreads, IsChangeColor, GetPathIcon and the idle hold are the other panes' too)
    CAgentBatchState &AgentBatchState() override { return m_agentBatch; }
    int GetSlaveInfoData(const QByteArray &mac) override;
    QWidget *AgentAddressCell(const QByteArray &mac, const QString &address, bool coloured,
                              const QColor &colour) override
    {
        return AddBrowserOpen(mac, address, coloured, colour);
    }
    void AgentSettingsButtonClicked(QObject *button) override;
    QvzAgentColumnsShown AgentColumnsShown() override;
    const bool *ListDisplayFlagArray() override { return ListDisplayFlags(); }

    QJsonArray HookSlaveRows() override { return SlaveHookRows(); }

    CAgentList m_agentList;
    CAgentBatchState m_agentBatch;
    CAgentListPane *m_agentPane = nullptr;
    CSlaveInfoUpdateThread *m_pSlaveInfoUpdateThread = nullptr;
    // ---- end of the agent list ----
};
