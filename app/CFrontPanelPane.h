#pragma once
// The front panel of the selected switch or access point: the tab set, the panel
// picture, the dispatch of the current tab's port icons, the port-state tab, the
// stack member shown and its buttons, the bandwidth-usage and PoE-feeding tabs (built
// in code as copies of the port-state tab), and the port tabs' scroll areas kept as
// wide as their containers.
//
// Everything here runs on the GUI thread. The rules (icon choice, placement, member
// filter, badge, radios) are the free functions of views/PanelRules and
// views/PanelTabRules; the pane reads the records and sets widgets.
// Lock order: the view mutex is taken only by the three notice handlers and the tab
// change, never by anything they call; the host's GetMACAddressSelectTree takes the
// selection mutex inside it.

#include "app/forms/QVZmonitorForm.h"

#include "catalog/CAddDeviceInfoManager.h"
#include "registry/CModelInfo.h"

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QPixmap>
#include <QRect>
#include <QString>

#include <array>

class QEvent;
class QLabel;
class QMutex;
class QPushButton;
class QScrollArea;
class QWidget;

// What the front panel needs of the core and of the rest of the window.
class IFrontPanelPaneHost
{
public:
    virtual CModelInfo *Registry() = 0;
    // Held by the notice handlers and the tab change around their redraw.
    virtual QMutex &ViewMutex() = 0;
    // The tree's selection.
    virtual QByteArray GetMACAddressSelectTree() = 0;
    virtual bool IsSlave(const QByteArray &mac) = 0;
    // The detail pane: whether its text is folded away, and its fold button.
    virtual bool IsDetailHidden() const = 0;
    virtual void DeviceDetailHideButtonClicked() = 0;

protected:
    ~IFrontPanelPaneHost() = default;
};

class CFrontPanelPane : public QObject
{
    Q_OBJECT

public:
    // The widgets of one built optional tab; all null while the tab does not exist,
    // and reset whole when it is torn down.
    struct StPanelTabWidgets {
        QWidget *page = nullptr;
        QWidget *container = nullptr;
        QPushButton *hideButton = nullptr;
        QScrollArea *scrollArea = nullptr;
        QWidget *contents = nullptr;
        QLabel *picture = nullptr;
        QLabel *ports[52] = {};
        QLabel *stackNo = nullptr;
        QLabel *stackLabel = nullptr;
        QPushButton *stackButtons[4] = {};
    };

    CFrontPanelPane(Ui::QVZmonitorClass &ui, IFrontPanelPaneHost &host, QObject *parent);

    // ---- The panel picture, the tab dispatch and the port-state tab ----
    int InitTab();
    int ProcTabChange(int index);
    // The tab last passed to ProcTabChange.
    int DetailTab() const { return m_detailTab; }
    int DispFormatDetailImageDevice4Slave(const QByteArray &mac, int tab);
    int DispDetailImageDevice4Slave(const QByteArray &mac);
    int HidePortIcon();
    int ClearFormatDetailImageDevice4Slave(int tab);
    int HidePortStateIcon();
    QString GetPathPanelIcon(const QByteArray &mac);
    QRect GetGeometryPortIcon(EModelNameType model, int port, unsigned comboState);
    bool IsPortIconDisp(unsigned portStatus, bool loop);
    bool JdgDispStack(int *member);
    QString GetModelNameWithColorInformation(CModelDataInfo *record);
    QPixmap GetIconPortSpeed(int port, unsigned portStatus, bool loop, unsigned sfpRecvStatus,
                             unsigned transmitLoadStatus, EModelNameType model, unsigned comboState);
    QPixmap RotateIcon(EModelNameType model, int port, QPixmap pixmap);
    QString GetPathPortSpeedIcon(unsigned portStatus, EModelNameType model, int port, unsigned comboState);
    QString GetPathAbnormalIcon(EModelNameType model, int port, unsigned comboState);
    QString GetPathWarningIcon(EModelNameType model, int port, unsigned comboState);
    PosPortTable GetPosModel(EModelNameType model);
    int DispPortState(const QByteArray &mac);
    int SetPortStateSlave(QList<CModelPortInfo> ports, EModelNameType model);
    int SetPortStateWLAN(QList<CModelPortInfo> ports, CWirelessInfo radios);
    int HidePortStateIconStack();
    QLabel *PortStateLabel(int port);
    QJsonObject PanelHookState();

    // ---- The registry's notices, the tab widget and the stack members ----
    void updateConnectPortInfo();
    void updateWirelessAPInfo();
    void updateImageDevice();
    void on_tabWidgetSlaveImage_currentChanged(int index);
    void stackNumberDisplay(const QByteArray &mac);
    void stackIDDisplay(const QByteArray &mac);
    void UpdateStackIDCheckedPortState();
    void UpdateStackIDCheckedUsage();
    void UpdateStackIDCheckedPoE();
    void on_PushStack1Button() { PushStackButton(0, 1); }
    void on_PushStack2Button() { PushStackButton(0, 2); }
    void on_PushStack3Button() { PushStackButton(0, 3); }
    void on_PushStack4Button() { PushStackButton(0, 4); }
    void on_PushUsageStack1Button() { PushStackButton(1, 1); }
    void on_PushUsageStack2Button() { PushStackButton(1, 2); }
    void on_PushUsageStack3Button() { PushStackButton(1, 3); }
    void on_PushUsageStack4Button() { PushStackButton(1, 4); }
    void on_PushPoEStack1Button() { PushStackButton(2, 1); }
    void on_PushPoEStack2Button() { PushStackButton(2, 2); }
    void on_PushPoEStack3Button() { PushStackButton(2, 3); }
    void on_PushPoEStack4Button() { PushStackButton(2, 4); }

    // ---- The bandwidth and PoE tabs ----
    const StPanelTabWidgets &UsageTab() const { return m_tabUsage; }
    const StPanelTabWidgets &PoETab() const { return m_tabPoE; }
    int AddTabBandwidthUsage();
    int AddTabPoEFeedingCondition();
    int ClearTabBandwidthUsage();
    int ClearTabPoEFeedingCondition();
    int DispBandwidthUsage(const QByteArray &mac);
    int HideBandwidthUsageIcon();
    int HideBandwidthUsageIconStack();
    int DispPoEFeedingCondition(const QByteArray &mac);
    int DispPoEFeedingConditionSFP(const QByteArray &mac);
    int DispPoEFeedingConditionQSFP(const QByteArray &mac);
    int DispPoEFeedingConditionComboSFP(const QByteArray &mac);
    int HidePoEFeedingClassIcon();
    int HidePoEFeedingClassIconStack();
    QPixmap GetIconPortBandwidthUsage(int port, unsigned portStatus, bool loop, unsigned sfpReceiveStatus,
                                      unsigned qosSendStatus, ETrafficeVolume level, EModelNameType model,
                                      unsigned comboState, bool stackLinkPort);
    QPixmap GetIconPortPoEFeedingCondition(int port, unsigned poeState, EModelNameType model, unsigned comboState);
    ETrafficeVolume GetBandwidthUsageDisplay(ETrafficeVolume a, ETrafficeVolume b);
    QString GetPathPortBandwidthUsageIcon(ETrafficeVolume level, unsigned portStatus, EModelNameType model, int port,
                                          unsigned comboState, bool stackLinkPort);
    bool JdgStackPortNum(int port, int member);
    bool IsRotateIcon(EModelNameType model, int port);
    bool IsUpIcon(EModelNameType model, int port);
    bool IsIconSizeNormal(EModelNameType model);

    // Resize events of the port tabs' containers; true when consumed.
    bool eventFilter_scrollArea(QObject *watched, QEvent *event);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct StPanelTabNames;
    StPanelTabWidgets BuildPanelTab(const StPanelTabNames &names, const QString &title,
                                    const std::array<void (CFrontPanelPane::*)(), 4> &stackSlots);
    void TearDownPanelTab(StPanelTabWidgets &tab);
    int DispPoEFeedingStopList(const QByteArray &mac, bool qsfp, const char *function);
    // Stores the member of stack button `button` (1-4) of tab `tab` and redraws.
    void PushStackButton(int tab, int button);
    // Checks and styles the chosen member's button among four.
    void MarkStackButtons(QPushButton *const buttons[4], int chosen);
    // Lays a panel picture on a tab's picture label and sizes it and its container.
    void PlacePanelPicture(QLabel *picture, QWidget *container, const QPixmap &pixmap);
    // The picture at path, turned halfway when asked. The program's own pictures (its
    // resources, which do not change while it runs) are loaded once: a panel's fifty
    // port icons drawn at every reselection each went through the pixmap cache's file
    // checks again.
    QPixmap Picture(const QString &path, bool turned = false);

    Ui::QVZmonitorClass &ui;
    IFrontPanelPaneHost &m_host;
    int m_detailTab = 0; // the tab last passed to ProcTabChange
    QLabel *m_portStateLabels[53] = {};
    StPanelTabWidgets m_tabUsage;
    StPanelTabWidgets m_tabPoE;
    QHash<QString, QPixmap> m_pictures[2]; // by path, as loaded and turned halfway
};
