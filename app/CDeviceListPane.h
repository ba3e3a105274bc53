#pragma once
// The main window's connected-device list: the table of what hangs from the ports of
// the device selected in the tree, its cell widgets (snapshot box, kind picture,
// address with the browser button), and the in-place editing of the user's data
// about a device (icon, label, model name, comment, maker, power figure) in it and
// in the agent list. The rules live in views/DeviceListRules; the pane reads the
// registry, the network model and the snapshot store for them and builds the
// widgets of the form. Everything here runs on the GUI thread.

#include "views/QvzUserDialogs.h"

#include "catalog/CModelPortInfo.h"
#include "common/CStringResorceCommon.h"
#include "network/CNetworkManager.h"
#include "registry/CModelInfo.h"
#include "views/CPingExecuteThread.h"
#include "views/CTableWidgetItemChangeDialog.h"
#include "views/DeviceListRules.h"

#include "app/forms/QVZmonitorForm.h"

#include <QByteArray>
#include <QColor>
#include <QJsonArray>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QPair>
#include <QPixmap>
#include <QString>
#include <QVariant>
#include <QVector>

#include <functional>

class CMessageArea;
class CSnapshot;
class QCheckBox;
class QEvent;
class QTableWidget;
class QTableWidgetItem;

// What the list needs of the core and of the window's other areas. A call into
// another area carries the name of the window's method that answers it, after the
// area's name; the tree's carry the names alone.
class IDeviceListPaneHost
{
public:
    virtual ~IDeviceListPaneHost() = default;

    virtual CModelInfo *Registry() = 0;
    virtual CNetworkManager *Network() = 0;
    virtual CSnapshot *Snapshot() = 0;
    virtual IQvzUserDialogs &Dialogs() = 0;
    virtual QWidget *DialogParent() = 0;
    // The display mutex the window's redraw slots share.
    virtual QMutex &DisplayMutex() = 0;
    virtual CMessageArea *Messages() = 0;
    virtual QByteArray GetSelectIFMacAddr() = 0;

    // The network tree.
    virtual QByteArray GetMACAddressSelectTree() = 0;
    virtual bool IsDisp(const QByteArray &mac, ENetWorkStatus status) = 0;
    virtual bool IsChangeColor(const QByteArray &mac, bool snapshotUse, ENetWorkStatus status, QColor &colour) = 0;
    virtual int CheckVirtualController(const QByteArray *apMac, const QByteArray *mac) = 0;
    virtual int CheckWirelessModule(const QByteArray *apMac, const QByteArray *mac) = 0;
    virtual bool IsDANTE(const QByteArray &mac) = 0;
    virtual bool IsSlave(const QByteArray &mac) = 0;
    virtual bool IsSwitchAp(const QByteArray &mac) = 0;
    virtual QString GetPathIcon(const QByteArray &mac) = 0;

    // The detail pane and the front panel: the detail text again, and the panel's
    // current tab redrawn.
    virtual void DetailUpdateDetailDevInfo() = 0;
    virtual void PanelRedrawDetailTab() = 0;

    // The keep-alive and PoE pause cells.
    virtual const QList<_PingThreadInfo *> &KeepAlivePingThreads() = 0;
    virtual QWidget *KeepAliveAddConfirmExistCell(const QByteArray &mac, bool rowColoured, const QColor &rowColour,
                                                  CModelPoeInfo *poe) = 0;
    virtual QWidget *KeepAliveAddPoePauseCell(const QByteArray &mac, CModelPoeInfo *poe) = 0;
    virtual int KeepAliveChangeConfirmExistAuto(const QByteArray &mac, unsigned port) = 0;
    virtual int KeepAliveChangeConfirmExistManual(const QByteArray &mac, QCheckBox *box) = 0;
    virtual int KeepAliveChangePoeSupplyPauseAuto(const QByteArray &mac, QCheckBox *box, unsigned port) = 0;
    virtual int KeepAliveChangePoeSupplyPauseManual(const QByteArray &mac, QCheckBox *box) = 0;

    // The snapshot redisplay and the agent list.
    virtual void CommandsRedisplaySnapshotChange() = 0;
    virtual int AgentsUpdateSlavesInfo() = 0;
    virtual int AgentsDispList_Slaves() = 0;
};

class CDeviceListPane : public QObject
{
    Q_OBJECT

public:
    CDeviceListPane(Ui::QVZmonitorClass &ui, IDeviceListPaneHost &host, QObject *parent);

    int InitList();
    int ClearList();
    // The list of what hangs from the device and, unless the caller draws it itself,
    // the front panel's current tab.
    int DispConnectDevice(const QByteArray &mac, bool redrawTab = true);
    int ClearConnectDevice();
    int DispList(const QByteArray &mac);
    QWidget *AddSnapshotCheckBox(QByteArray mac, bool ticked, bool highlighted, QColor colour, bool enabled);
    void SetSnapshotPushBtnStyle(QWidget *container, bool highlighted, QColor colour);
    QWidget *AddBrowserOpen(QByteArray mac, QString address, bool highlighted, QColor colour);
    void ChangeSnapshot(QByteArray mac, QCheckBox *box);
    // Every key press of the device list; true when it was consumed.
    bool eventFilter_tablewidget(QObject *watched, QEvent *event);
    int CurrentListRow() const { return m_currentRow; }
    int CurrentListColumn() const { return m_currentColumn; }

    void requestListUpdate();
    QList<CIconItem> GetIconList(QString selected);
    // The folder of the users' icon pictures.
    static QString IconFolder();
    void clickedOpenBrowse(QByteArray mac);
    void UpdateLabel(QByteArray mac, QString label);
    void UpdateComment(QByteArray mac, QString comment);
    void UpdateMaker(QByteArray mac, QString maker);
    void UpdateModelName(QByteArray mac, QString modelName);
    void UpdatePowerConsumption(QByteArray mac, QString power);

    void on_tableWidget_cellDoubleClicked(int row, int column);
    void on_tableWidget_Slaves_cellDoubleClicked(int row, int column);
    void on_tableWidget_currentCellChanged(int nowRow, int nowClm, int preRow, int preClm);

    // The list's rows for the test harness: port, MAC, colour, picture.
    QJsonArray ListHookRows();

private:
    // Connected by the cell builders.
    void on_checkboxSnapshotUse_btnClicked();
    void on_clickedOpenBrowse_ToolButton();
    void on_clickedOpenBrowse_Action();
    void on_clickedOpenBrowseGUI();
    // The keep-alive pings' addresses, by terminal.
    QvzPingAddresses PingAddresses();
    QString BrowseAddress(const QByteArray &mac);
    // A picture decoded off the GUI thread is there: the rows that show it get it.
    void PictureReady(const QStringList &files);
    // What a row's cell widgets are made from. A long list makes them only for the
    // rows near the view (MakeVisibleListCells): thousands of widgets under one
    // viewport would cost seconds to place and to paint.
    enum { kSnapshotNoBox = 0, kSnapshotAgentBox = 1, kSnapshotLabelBox = 2 };
    struct StListRowCells {
        QByteArray child;
        unsigned port = 0;
        int snapshot = kSnapshotNoBox;
        bool snapshotUse = true;
        QPixmap picture;
        QString picturePath;
        QString pictureFile; // the file picturePath names, as the picture cache knows it
        bool coloured = false;
        QColor colour;
        QString address;
        bool keepAlive = false;
        bool pause = false;
        CModelPoeInfo poe;
        bool made = false;
    };
    void MakeVisibleListCells();
    // Whether rows built aside (by cells index) and their cells are those shown.
    bool SameListRows(const QVector<QVector<QTableWidgetItem *>> &built, const QVector<StListRowCells> &cells) const;
    void MakeListRowCells(int row);
    void ToggleRowCheckBox(int column, const QByteArray &mac, QCheckBox *box);
    void EnsureLabelEntry(const QByteArray &mac, const StLabelSaveTell &tell);
    // Who hears a label save a user's edit made: a refusal says why in a box; the saves
    // of one edit share `once`.
    StLabelSaveTell TellLabelSave(const std::shared_ptr<bool> &once = std::make_shared<bool>(false));
    QPair<QString, QString> EditTitleArgs(const QByteArray &mac, bool agentList);
    bool RunEditPopup(const CTableWidgetItemChangeDialogItem &item, eLabelCommentChangeDialog key,
                      const QPair<QString, QString> &args, QTableWidget *table, const std::function<void()> &redraw,
                      QVariant &value);

    Ui::QVZmonitorClass &ui;
    IDeviceListPaneHost &m_host;

    QVector<StListRowCells> m_listCells;
    QByteArray m_listedMac; // the device whose rows the list shows
    bool m_keepSameRows = false; // DispList leaves unchanged rows as they are
    bool m_listFilling = false;
    // Current cell of the table.
    int m_currentRow = -1;
    int m_currentColumn = -1;
};
