#pragma once
// The main window's network tree: its redraws, the icons and colours of its rows, the
// reference node it is drawn from, and the selection every other view follows. The
// rules live in views/TreeRules; the pane reads the registry, the network model and
// the settings for them and builds the widgets of the form.
//
// Everything here runs on the GUI thread, except GetMACAddressCurrentSelectTree,
// GetMACAddressNearestDeviceOwn and CheckDispAPMAC, which workers call: the first two
// answer them from copies, the last reads only the registry and the catalogue.

#include "views/QvzUserDialogs.h"

#include "network/CNetworkManager.h"
#include "registry/CModelInfo.h"
#include "views/TreeRules.h"

#include "app/forms/QVZmonitorForm.h"

#include <QByteArray>
#include <QFont>
#include <QFontMetrics>
#include <QHash>
#include <QIcon>
#include <QImage>
#include <QJsonArray>
#include <QList>
#include <QModelIndex>
#include <QMutex>
#include <QObject>
#include <QPair>
#include <QPalette>
#include <QVector>
#include <QSet>
#include <QString>

#include <memory>

class CJXQ4700SettingDisplay;
class CWindowTreeFacts;
class QTreeWidgetItem;

// What the tree needs of the core and of the window's other areas. A call into
// another area carries the name of the window's method that answers it, after the
// area's name.
class INetworkTreePaneHost
{
public:
    virtual ~INetworkTreePaneHost() = default;

    virtual CModelInfo *Registry() = 0;
    virtual CNetworkManager *Network() = 0;
    virtual IQvzUserDialogs &Dialogs() = 0;
    virtual QWidget *DialogParent() = 0;
    // The display mutex the window's redraw slots share.
    virtual QMutex &DisplayMutex() = 0;
    virtual bool IsCompTargetDevice() = 0;
    virtual bool IsEnableDante() = 0;
    // Any thread: the locked copy of the chosen interface's MAC.
    virtual QByteArray GetSelectIFMacAddr() = 0;
    // The switch settings window; null when there is none.
    virtual CJXQ4700SettingDisplay *AgentSettingDisplay() = 0;

    // The detail pane and the front panel.
    virtual int DetailSelectTree(const QByteArray &mac, bool newSelection) = 0;
    virtual int DetailClearDetailInfoDevice() = 0;
    // While kept, the detail text's emptying waits for the re-selection of the same
    // device (which leaves a text that reads the same alone); the release empties it
    // when nothing drew it since.
    virtual void DetailKeepTextForReselect(bool keep) = 0;
    // Forgets the device whose details were drawn last, so that its next selection
    // draws them again.
    virtual void ForgetLastSelectTreeMac() = 0;
    virtual int PanelClearFormatDetailImageDevice4Slave(int tab) = 0;
    virtual int PanelHidePortIcon() = 0;
    // The connected-device list.
    virtual int DispConnectDevice(const QByteArray &mac) = 0;
    virtual int ClearConnectDevice() = 0;
    virtual int ClearList() = 0;
    // The agent lists, after a redraw of the tree.
    virtual void AgentsRefreshAfterTree() = 0;
    virtual void AgentsJxq4700SeriesListUpdate() = 0;
    // The window's UpdateFuncStatus signal.
    virtual void EmitUpdateFuncStatus() = 0;
    // The selected device the core keeps for the workers.
    virtual void SelectedTreeDeviceChanged(const QByteArray &mac) = 0;
};

class CNetworkTreePane : public QObject
{
    Q_OBJECT

public:
    // One device the reference-node box offers.
    struct _ReferenceNodeInfo {
        QByteArray mac;
        QString text;
    };

    CNetworkTreePane(Ui::QVZmonitorClass &ui, INetworkTreePaneHost &host, QObject *parent);
    ~CNetworkTreePane() override;

    int InitTree();

    // The redraws and the tree they build. The agent lists follow the tree's redraw
    // in an event of their own (RefreshAgentsAfterTree).
    void updateNetworkState();
    void UpdateDanteClockStatus();
    void completeConnectDeviceDetailInfoGet();
    int ProcTreeDisp(const QByteArray &referenceMac, const QList<CCompareMatchInfo> &rows, const QByteArray &selected);
    int DispTree(const QByteArray &referenceMac, QList<CCompareMatchInfo> rows, const QByteArray &selected);
    QTreeWidgetItem *CreateTreeItemTop(QTreeWidgetItem *parent, const QByteArray &mac, const QByteArray &selected);
    int AddChild(QTreeWidgetItem *item, const QByteArray &mac, const QList<CCompareMatchInfo> &rows,
                 const QByteArray &selected);
    QTreeWidgetItem *CreateTreeItem(QTreeWidgetItem *parent, const QByteArray &mac, ENetWorkStatus status,
                                    const QByteArray &selected);
    unsigned GetChildCount(const QByteArray &mac, const QByteArray &child, const QList<CCompareMatchInfo> &rows);
    void SetConnectDeviceCount(QTreeWidgetItem *item, const QList<CCompareMatchInfo> &children);
    // The same for mac's children: from the redraw's rows while one runs.
    void SetConnectDeviceCount(QTreeWidgetItem *item, const QByteArray &mac);
    int ClearTreeItemAll();
    int NotifyTreeNotSelect();
    int treeWidget_currentItemCursolDesignChanged(QTreeWidgetItem *now, QTreeWidgetItem *previous);
    int InittreeWidget_ItemFont(QTreeWidgetItem *start, QTreeWidgetItem *reset);
    // The MACs of the items drawn by the last redraw, in the order they were made.
    QList<QByteArray> DrawnDevices() const { return m_drawnDevices; }

    // Icons, kinds and row colours.
    void CreateTreeIcon(const QByteArray &mac, ENetWorkStatus status, QTreeWidgetItem *item);
    int GetAbnormalIconTypeIsAbnormalChildren(const QByteArray &mac);
    QIcon CreateIconAbonormalDevice(const QByteArray &mac, int kind);
    QIcon CombineIconsHorizontally(const QList<QImage> &images, QPalette::ColorRole role, int index);
    // The folder the catalogue's relative pictures (the terminal's, in the icon folder)
    // are read from: the application folder unless a test names another. Pictures
    // already read are read again from there.
    void SetApplicationFolder(const QString &folder);
    QString GetDantePTPLeaderIconPath(const QByteArray &mac);
    int GetDanteConnectPort(const QByteArray &mac, unsigned &port);
    bool IsDisp(const QByteArray &mac, ENetWorkStatus status);
    bool IsChangeColor(const QByteArray &mac, bool snapshotUse, ENetWorkStatus status, QColor &colour);
    // Any thread.
    int CheckDispAPMAC(const QByteArray *apMac, const QByteArray *mac);
    bool HasDispAPMACs(const QByteArray &apMac);
    int CheckVirtualController(const QByteArray *apMac, const QByteArray *mac);
    int CheckWirelessModule(const QByteArray *apMac, const QByteArray *mac);
    bool IsDANTE(const QByteArray &mac);
    bool IsSlave(const QByteArray &mac);
    bool IsDevice(const QByteArray &mac);
    QString GetPathIcon(const QByteArray &mac);
    bool IsNetworkDisconnectSlave(const QByteArray &mac);

    // The reference node.
    int InitReferenceNode();
    void on_comboBoxReferenceNode_currentIndexChanged(int index);
    QByteArray GetMACAddressReferenceNode(int index);
    QList<_ReferenceNodeInfo> UpdateReferenceNodeList(const QList<CCompareMatchInfo> &rows);
    int SetReferenceNodeComboBox(const QList<_ReferenceNodeInfo> &list);
    int ClearReferenceNodeComboBox();
    int RestoreSelectStateReferenceNodeComboBox(const QList<_ReferenceNodeInfo> &list);

    // The selection.
    QByteArray GetMACAddressSelectTree();
    QByteArray GetMACAddressNearestDeviceOwn();
    void on_treeWidget_itemSelectionChanged();
    void on_treeWidget_itemChanged(QTreeWidgetItem *item, int column);
    int DispNoSelectTree();
    void GetTreeViewInfo(QByteArray &referenceNode, QByteArray &networkInterface);
    int ProcUnknownQVZSeries(const QString &text);

    // The tree's items for the test harness: depth, MAC, texts, mark, gray, selected.
    QJsonArray TreeHookItems();

protected:
    bool event(QEvent *event) override;

private:
    // Asks for one refresh of the agent lists after the tree has been painted; asks
    // made before it runs are served by it.
    void RefreshAgentsAfterTree();
    bool m_agentsRefreshAsked = false;

    // One item as a redraw wants it: what a fresh item of the device gets.
    struct StTreeLook {
        QByteArray mac;
        int parent = -1; // the parent's look; -1 for the top item
        QString label;
        QString count; // empty: none
        QIcon icon;
        bool grayLabel = false;
        bool grayCount = false;
    };
    // What the tree draws of a device: the redraw's bulk read, else read now.
    CModelInfo::StTreeDeviceRead DeviceRead(const QByteArray &mac);
    QString IconPath(const CModelInfo::StTreeDeviceRead &read);
    // The joined icon of a mark kind (KIND_ABNORMAL_ICON_NONE: the plain one, with
    // the Dante leader mark) or, for the top item without a mark, its bare picture.
    QIcon LookIcon(const CModelInfo::StTreeDeviceRead &read, int kind, bool bare);
    // The top item's look; false for a device that is not drawn at the top.
    bool TopLook(const QByteArray &mac, StTreeLook *look);
    StTreeLook ChildLook(const QByteArray &mac, ENetWorkStatus status);
    // The redraw's items from the top down, each after its parent.
    QVector<StTreeLook> PlanLooks(const QByteArray &referenceMac);
    // Sets what differs; true when the label column's content changed. An item the
    // redraw made, left as the same look was applied to it, is not read again.
    bool ApplyLook(QTreeWidgetItem *item, const StTreeLook &look);
    bool SetLook(QTreeWidgetItem *item, const StTreeLook &look);
    QTreeWidgetItem *NewItem(const StTreeLook &look);
    // The tree made anew from the looks, or brought to them keeping the items that
    // stay (false: too much differs, or another top; the tree is left as it was).
    void BuildTree(const QVector<StTreeLook> &looks, QVector<QTreeWidgetItem *> *made);
    bool UpdateTreeInPlace(const QVector<StTreeLook> &looks, QVector<QTreeWidgetItem *> *made);
    // Deletes an item with its subtree, forgetting them in m_items.
    void DeleteItem(QTreeWidgetItem *item);
    void ForgetItems(QTreeWidgetItem *item);
    // m_items made again from the tree when something else took items out of it.
    void IndexItems();
    void ItemsRemovedElsewhere();
    // The selection and its marking forgotten as ClearTreeItemAll does, the items kept.
    void ForgetTreeSelection();
    void UnmarkItem(QTreeWidgetItem *item);

    // The label column as wide as its widest item. Each item's width is reckoned from
    // its depth, its icon and its text's advance (cached by text); the few widest are
    // then measured as the view measures them. The view's own fit to contents would
    // measure every item in full at every layout.
    void FitLabelColumn();
    // An item's icon and label text width in the tree's font (or its own), without
    // its indentation.
    int LabelContentWidth(QTreeWidgetItem *item, const QFontMetrics &metrics, const QSize &iconSize);
    // An item changed after the fit (marked bold, relabelled): the column grows if it
    // no longer holds the item.
    void LabelDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight);
    // The width the view gives the item's label cell, its indentation included.
    int MeasuredLabelWidth(const QModelIndex &index, int depth) const;
    // Whether selecting mac draws the connected-device list.
    bool ListsConnectedDevices(const QByteArray &mac);
    QModelIndex ItemIndex(QTreeWidgetItem *item) const;
    // The selected MAC as workers see it; written on the GUI thread under m_selectMutex.
    void StoreSelectedMac(const QByteArray &mac);
    QByteArray ReadTreeSelection() const;
    QImage TreeImage(const QString &path);
    // The picture cache's word that these files' pictures are decoded.
    void PicturesReady(const QStringList &files);

    Ui::QVZmonitorClass &ui;
    INetworkTreePaneHost &m_host;

    QMutex m_selectMutex; // the tree selection
    QList<QByteArray> m_drawnDevices;
    QTreeWidgetItem *m_reselectItem = nullptr;
    QTreeWidgetItem *m_markedItem = nullptr;
    QByteArray m_referenceNode;           // the reference node remembered before the latest change
    QByteArray m_selectedTreeMac;         // under m_selectMutex
    QHash<QString, QIcon> m_treeIcons;    // joined icons by their pictures
    QHash<QString, QImage> m_treeImages;  // the pictures by path, loaded once
    QString m_applicationFolder;          // where the relative picture paths are found
    QFont m_labelFont;                    // the font the advances below are of
    QHash<QString, int> m_labelAdvances;  // a label's advance in the tree's own font
    quint64 m_labelFontEra = 0;           // counts changes of m_labelFont
    QHash<qint64, int> m_iconWidths;      // an icon's drawn width, by its cache key
    // The redraw under way: its rows (children are read from them) and the facts it
    // has read so far.
    const CQvzTreeRows *m_redrawRows = nullptr;
    CWindowTreeFacts *m_redrawFacts = nullptr;
    bool m_keepListForReselect = false; // DispNoSelectTree leaves the list alone
    bool m_keepItems = false;           // DispNoSelectTree leaves the items for the redraw to update
    // The tree's items by device, while m_itemsValid: a redraw keeps the items that
    // stay and changes only what differs.
    QHash<QByteArray, QTreeWidgetItem *> m_items;
    bool m_itemsValid = false;
    bool m_applying = false;                // the redraw changes items: the column is fitted after it
    QHash<quint64, QIcon> m_lookIcons;      // by mark kind, leader mark and picture
    QHash<QString, int> m_iconPathIds;      // picture paths as small numbers for the key above
    QHash<QPair<int, QString>, QString> m_iconPaths; // by name type and colour model name
    // What UpdateReferenceNodeList read for the redraw that follows it in the same slot
    // (updateNetworkState): the facts with the kinds of all devices, the rows indexed
    // with them and the offered switches' reads. The next DispTree takes it, whichever
    // path calls it, so it is never older than the slot that read it; it takes the
    // indexed rows only when it is given the very list they index.
    struct StSlotRead {
        std::unique_ptr<CWindowTreeFacts> facts;
        std::unique_ptr<CQvzTreeRows> indexed;
        QVector<CModelInfo::StTreeDeviceRead> reads; // of the offered switches
        CQvzMacIndex readIndex;                      // into reads
    };
    StSlotRead m_slotRead;
    StSlotRead *m_slotReads = nullptr; // the redraw's, while it runs
};
