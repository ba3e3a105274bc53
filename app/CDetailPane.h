#pragma once
// The detail pane of the main window: the device selected in the tree put into the
// detail text, the device buttons, the front panel or the Dante panel and the
// connected-device list; the refresh of its text on the registry's notice; and the
// fold of the text.
//
// Everything here runs on the GUI thread. SelectTree is called with the view mutex
// held (tree selection, network-state redraw, reference node) or without it (Dante
// clock redraw, snapshot redisplay); nothing it calls may take the view mutex again.
// The tab widget's signals are blocked around every change of its current tab and
// every removal of a tab here, so its tab-change handler, which takes the view
// mutex, never runs inside a selection.

#include "CFrontPanelPane.h"

#include "app/forms/QVZmonitorForm.h"

#include "network/CNetworkManager.h"
#include "registry/CModelInfo.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QString>

class CSnapshot;
class QMutex;

// What the detail pane needs of the core and of the rest of the window.
class IDetailPaneHost
{
public:
    virtual CModelInfo *Registry() = 0;
    virtual CNetworkManager *Network() = 0;
    virtual CSnapshot *Snapshot() = 0;
    // Held by the refresh of the detail text around its redraw.
    virtual QMutex &ViewMutex() = 0;
    virtual bool IsEnableDante() = 0;
    // The tree's selection.
    virtual QByteArray GetMACAddressSelectTree() = 0;
    virtual bool IsNetworkDisconnectSlave(const QByteArray &mac) = 0;
    // The Dante panel.
    virtual int ClearDANTEInfo() = 0;
    virtual int DispDetailImageDevice4DANTE(const QByteArray &mac, CDanteInfo info) = 0;
    // The connected-device list.
    virtual int DispConnectDevice(const QByteArray &mac) = 0;
    // The list alone: the caller draws the front panel's tab after it.
    virtual int DispConnectDeviceList(const QByteArray &mac) = 0;
    // The front panel and its tabs.
    virtual int DetailTab() const = 0;
    virtual int ProcTabChange(int index) = 0;
    virtual int DispFormatDetailImageDevice4Slave(const QByteArray &mac, int tab) = 0;
    virtual int HidePortIcon() = 0;
    virtual int AddTabBandwidthUsage() = 0;
    virtual int AddTabPoEFeedingCondition() = 0;
    virtual int ClearTabBandwidthUsage() = 0;
    virtual int ClearTabPoEFeedingCondition() = 0;
    virtual const CFrontPanelPane::StPanelTabWidgets &UsageTab() const = 0;
    virtual const CFrontPanelPane::StPanelTabWidgets &PoETab() const = 0;

protected:
    ~IDetailPaneHost() = default;
};

class CDetailPane : public QObject
{
    Q_OBJECT

public:
    CDetailPane(Ui::QVZmonitorClass &ui, IDetailPaneHost &host, QObject *parent);

    // ---- The selection shown and the pane's buttons ----
    int SelectTree(const QByteArray &mac, bool newSelection);
    int ClearDetailInfoDevice();
    // Around a tree redraw that puts its selection back: the emptying of the detail
    // text is held until the same device's text is drawn again (a text that reads the
    // same is then left as it is, scroll place included); releasing the hold empties
    // a text nothing drew since.
    void KeepTextForReselect(bool keep);
    int UpdateInformationDeviceSelectTree();
    void updateDetailDevInfo();
    void UpdateSelectedSlaveInfo();
    void DeviceDetailHideButtonClicked();
    int DispDetailInfoDevice(const QByteArray &mac, bool newSelection);
    void BaseButtonShwAndHide(const QByteArray &mac);
    int ControlShowConnectDevice(bool show);
    bool IsDetailHidden() const { return m_detailHidden; }
    // The tree was emptied: the next selection of any device draws it afresh.
    void ForgetLastSelectTree() { m_lastSelectTreeMac.clear(); }

    // ---- The detail text (the rules live in views/DetailText) ----
    QString CreateOutputDetailDeviceInfo4Slave(const QByteArray &mac);
    QString CreateOutputDetailDeviceInfo4DANTE(const QByteArray &mac);
    QString CreateOutputDetailDeviceInfo4UnsupportSlave(const QByteArray &mac);
    QString CreateStrLabel(const QString &label);
    QString CreateStrDeviceName(const QString &name);
    QString CreateStrComment(const QString &comment);
    QString CreateStrMaker(const QString &maker);
    QString CreateStrMACAddress(const QString &mac);
    QString CreateStrSnapshotFunc(bool on);
    QString CreateStringEnergySave(EModelNameType type, int value);
    QString CreateLeaderFollower(const QList<QString> &states);
    int GetConnectPortMacAddr(const QByteArray &switchMac, unsigned port, QByteArray &mac);
    int GetConnectPortInfo(const QByteArray &switchMac, unsigned port, CConnectInfo &info);
    int GetTermConnectPortInfo(const QByteArray &switchMac, unsigned port, CTermConnectInfo &info);
    int ConvertPowerConsumption(double &watts, unsigned poeClass);

private:
    Ui::QVZmonitorClass &ui;
    IDetailPaneHost &m_host;
    bool m_detailHidden = false;    // the detail text folded away
    QByteArray m_lastSelectTreeMac; // the device whose details were drawn last
    // The button row's geometry while the detail text is folded away.
    QRect m_savedButtonRowGeometry{0, 0, 0, 0};
    // The device whose text the box holds, and the scroll values (vertical,
    // horizontal) the box had when the tree rebuild emptied it: the redraw that puts
    // the same device back keeps the reader's place.
    QByteArray m_detailTextMac;
    QPoint m_scrollBeforeClear{-1, -1};
    bool m_keepTextForReselect = false;
    bool m_textClearHeld = false; // the box holds a text it would have been emptied of
};
