#pragma once
// The settings window of one switch of the JXQ4700 or JXQ4610 family: a switch tab
// (81 rows) and a port tab (a port list beside 87 rows). Each row shows an item name,
// the value the working data holds and, for a changeable item, a button that runs an
// editor or asks for a confirmation and then hands one command to the command object.
//
// The main window makes one, without a parent, and keeps it; each opening is
// initialize(mac) and show(). An opening starts one reading pass, which fills the
// working data through queued values (only the GUI thread writes it); a 100 ms refresh
// draws the current tab from it. Each opening, close and destruction stops the reading
// pass of the previous one and waits for it, so no running thread is ever destroyed.
// The window has one command object for its whole life.
//
// Everything runs on the GUI thread; the reading thread only reads the window through
// IQvzSettingCommandContext (family, ports, counter slots, the VLAN-list lock).

#include "switchsettings/CJXQ4700SettingCommon.h"
#include "switchsettings/CJXQ4700SettingThread.h"
#include "switchsettings/IQvzSettingCommandContext.h"
#include "switchsettings/IQvzSettingEditorWindow.h"
#include "switchsettings/JXQ4700SettingData.h"

#include "protocol/engine/WinPcapSwitchSettings.h"

#include <QByteArray>
#include <QFontMetrics>
#include <QIcon>
#include <QJsonObject>
#include <QMap>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QVariant>
#include <QWidget>

class CJXQ4700DataUpdateThread;
class IQvzSettingEditorLauncher;
class IQvzSettingsWindowHost;
class QLabel;
class QListWidget;
class QMessageBox;
class QPushButton;
class QTabWidget;
class QTableWidget;

// The widgets of the window's form ("JXQ4700SettingDisplayUi").
struct JXQ4700SettingDisplayForm {
    QTabWidget *tabWidget = nullptr;
    QWidget *tab_Switch = nullptr;
    QTableWidget *tableWidget_switch = nullptr;
    QWidget *tab_Port = nullptr;
    QTableWidget *tableWidget_port = nullptr;
    QListWidget *listwidget_port = nullptr;
    QLabel *label = nullptr;
};

class CJXQ4700SettingDisplay : public QWidget, public IQvzSettingCommandContext, public IQvzSettingEditorWindow
{
    Q_OBJECT

public:
    // `host` answers for the registry and the main window and must outlive the window.
    explicit CJXQ4700SettingDisplay(IQvzSettingsWindowHost &host, QWidget *parent = nullptr);
    ~CJXQ4700SettingDisplay() override;

    // How the button handlers run their editors (not owned; null: nothing is confirmed).
    void setEditorLauncher(IQvzSettingEditorLauncher *launcher);

    // Prepares the window for one switch; the caller then makes it modal and shows it.
    void initialize(const QByteArray &mac);

    // ---- Getters for the cell builders, editors, command object and reader ----
    QByteArray getSettingMacAddr() const override { return settingData.settingMacAddr; }
    int getSettingPort() const override { return settingData.selectedPort; }
    int getSettingSwitchMaxPort() override { return settingData.maxPort; }
    int getSettingSwitchMaxFrameCounter() const override { return settingData.maxFrameCounter; }
    EModelNameType getSettingModel() const override { return settingData.settingModel; }
    // 0 for the JXQ4700 models, 1 for every other (and an unknown) device. Any thread.
    int getDispModelType(const QByteArray &mac) override;
    // Ports of another switch of the JXQ4700 family by its catalogue model; 0 otherwise.
    int getPortMax_OtherSw(const QByteArray &mac) override;
    // Whether the registry shows a link on the port of the edited switch.
    bool isPortLinkup(unsigned port) override;
    bool JdgVlanID(int value, const int *list, int count) const;
    // The VLANs the registry holds for the ports (1 to *maxPort) of another switch,
    // appended to `list` by VLAN ID (each once). True when it found any.
    bool getTagVlanInf(const QByteArray &mac, int *maxPort, nowData_Port_t *port, QList<vlanData_t> &list) override;
    // At most one line break, followed by four blanks and `tail`, where the text first
    // reaches `width`.
    static QString wrapLabelText(const QFontMetrics &metrics, int width, const QString &text, const QString &tail);

    // ---- The working data (Part of the window; GUI thread) ----
    QList<vlanData_t> getVlanList() override { return settingData.getVlanList(); }
    QList<vlanData_t> getTrunkVlanList() override { return settingData.getTrunkVlanList(); }
    int searchMostSmallVlanId() const override { return settingData.searchMostSmallVlanId(); }
    void setDeleteVlanList(const QList<vlanData_t> &list) override { settingData.setDeleteVlanList(list); }
    int LockVlanSettingFile() { return settingData.LockVlanSettingFile(); }
    int UnLockVlanSettingFile() { return settingData.UnLockVlanSettingFile(); }
    // Asks the main window to refill the other switches the window can serve.
    void updateOtherJXQ4700MacAddr() override;
    // Adds a switch of the network tree, when its model has the settings window.
    void setOtherJXQ4700MacAddr(const QByteArray &mac);
    // The same with the switch's model name read already.
    void setOtherJXQ4700MacAddr(const QByteArray &mac, const QString &modelName);
    // The same with the switch's model looked up already.
    void setOtherJXQ4700MacAddr(const QByteArray &mac, EModelNameType type)
    {
        settingData.setOtherJXQ4700MacAddr(mac, type);
    }
    QList<QByteArray> getOtherJXQ4700MacAddr() const override { return settingData.getOtherJXQ4700MacAddr(); }
    void clearOtherJXQ4700MacAddr() { settingData.clearOtherJXQ4700MacAddr(); }
    CJXQ4700SettingData &WorkingData() { return settingData; }

    // ---- IQvzSettingCommandContext ----
    IQvzNetworkController *NetworkController() override;
    CJXQ4700SettingData *SettingData() override { return &settingData; }
    EModelNameType ModelNameTypeOf(const QByteArray &mac) override;
    void NotifyPortConnectUpdateRequest() override;
    int ReadLabelSettingVlanList(QList<vlanData_t> *list) override;
    QList<int> OtherSwitchVlanIds() override;

    // ---- IQvzSettingEditorWindow ----
    QString SettingWindowTitle() override { return windowTitle(); }
    QWidget *SettingWindowWidget() override { return this; }
    void OpenVlanRegistrationAndClose() override;
    QString SettingSwitchSysName() override;
    QString SettingSwitchModelName() override;
    QString SettingSwitchSerialNumber() override;
    QString SettingSwitchLabel() override;
    QString SettingSwitchComment() override;
    int SettingSwitchEnergySaving() override;

    // ---- Row visibility ----
    void initTableWidgetRowDisp(const QByteArray &mac);
    void cellDataReloadOnce();
    void hideUnnecessaryQOSSettingRow_Port();
    void hideUnnecessaryFrmaeCounterRow_Port();
    void hideUnnecessaryPoERow_Port();
    void hideUnnecessaryPortRow_Switch();
    void hideUnnecessaryVlanRow_Switch();
    void hideUnnecessaryVlanRow_Port();

    // ---- For tests and the harness ----
    QTableWidget *SwitchTable() const { return form.tableWidget_switch; }
    QTableWidget *PortTable() const { return form.tableWidget_port; }
    QListWidget *PortList() const { return form.listwidget_port; }
    QTabWidget *Tabs() const { return form.tabWidget; }
    QMessageBox *MessageBox() const { return messageBox; }
    QPushButton *SwitchButton(int row) const { return switchButtonMap.value(row); }
    QPushButton *PortButton(int row) const { return portButtonMap.value(row); }
    CJXQ4700SettingThread *CommandObject() const { return settingThread; }
    // The reading thread of the current opening; null when none was started or it was retired.
    CJXQ4700DataUpdateThread *ReaderThread() const { return dataUpdateThread; }
    bool IsReading() const;
    // The value text of a switch row as the refresh forms it, before wrapping.
    QString switchValueText(int row);
    // For the harness: shown, the switch, whether its pass still reads, and the value
    // texts of the switch tab's shown rows ("cells", by row) with how many are "取得中".
    QJsonObject HookState() const;
    // How often the close handling ran.
    int CloseCount() const { return closeCount; }

signals:
    // Asks the agent settings dialog to update the switch's firmware over `parent`.
    void FirmwareUpdate(QPointer<QWidget> parent, QByteArray mac);
    void MessageUpdate(QString message);
    void execCommand_Switch(int rowIdx, QVariant value);
    void execCommand_Port(int rowIdx, QVariant value, bool usePortIndex, int portIndex);

public slots:
    // The refresh: the tab in view drawn from the values read so far.
    void timeout_JXQ4700Config();
    // A tab coming into view is drawn at once.
    void tabChanged(int currentIdx);
    void updateMessage(QString message);

    // Switch tab
    void onButtonReboot();
    void onButtonInit();
    void onButtonResetFrameCount();
    void onButtonChangedLabel();
    void onButtonChangedComment();
    void onButtonUpdateFW();
    void onButtonChangeSwitchName();
    void onButtonChangePSMode();
    void onButtonLoopDetect();
    void onButtonPortMirroringOpenClose();
    void onButtonPortMirroring();
    void onButtonVlanOpenClose();
    void onButtonVlanNew();
    void onButtonVlanSetting();
    void onSiwtchButtonChange_LEDMode();
    void onSiwtchButtonChange_EEE();
    void onSiwtchButtonChange_FlowControl();
    void onSiwtchButtonChange_LoopDetect();
    void onSiwtchButtonChange_QoS();
    void onSiwtchButtonChange_IGMP();
    void onSiwtchButtonChange_MirroringAll();
    void onButtonConfigSave();
    void onButtonConfigApply();

    // Port tab
    void listItemSelected();
    void onButtonBaseSetting();
    void onButtonDscpRemarking();
    void onButtonTagVlanOpenClose();
    void onButtonTagVlan();
    void onButtonMultipleVlanOpenClose();
    void onButtonMultiPleVlanJoined();
    void onButtonFrameCounter();
    void onButtonPoEClassSetting();
    void onButtonPoESupplySetting();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

public:
    // ---- Editors and boxes (switch and port tabs) ----
    // Runs the item editor of `item` on the current tab: true when confirmed, with the
    // edited value in `value`.
    bool showSettingWidget(int item, QVariant &value);
    bool showSettingWidget_Mirroring(stMirroringAll *result);
    // The confirmation box of a switch row; the button pressed (Cancel for other rows).
    int showMessageBox_Switch(int row);
    // "設定を変更しています。" in the message box, titled with the row's item name.
    void showUpdateMessage(int row);
    static int searchMostSmallRegistNum(const QList<vlanData_t> &list);

    // ---- Switch-tab cells ----
    void combineCell_Switch(const int &row);
    void createButtonCell_Switch(int row);
    void setConnect_Switch(int row, QPushButton *button, int column);
    void createNowStatusCell_Switch(int row);
    void statusCheack_Switch(int row);
    QString switchSettingWordWlap(const QFontMetrics &metrics, int width, const QString &text, const QString &indent);

    // Port tab
    void combineCell_Port(int &row);
    void createButtonCell_Port(int row);
    void setConnect_Port(int row, QPushButton *button);
    void createNowStatusCell_Port(int row);
    void statusCheack_Port(int row);
    QString createTagVLANTableString_JXQ4700(int row);
    QString createTagVLANTableString_JXQ4610(int row);
    QString portSettingWordWlap(const QFontMetrics &metrics, int width, const QString &text, int row,
                                const QString &extra);
    void hideUnnecessaryPortRow_Port();
    bool showSettingWidget_TagVlan(QVariant &value);
    static void GetQosDscpClass(eQos_Dscp_Type *type, eQos_Dscp_class *dscpClass, int option);
    static eQos_Speed_Unit GetQosShapingSpeedUnit(eShaping_Speed speed);
    static eQos_Speed_Unit GetQosPolicingSpeedUnit(ePolicing_Speed speed);
    // The family of the edited switch, asked of the registry once per switch: the port
    // tab's redraw asks for it on every row ten times a second.
    int portTabDispModelType();
    // Port tab end

private:
    void buildForm();
    void buildGrid(QTableWidget *table, int rows, bool switchGrid);
    void initSetting();
    // The cells and buttons of the tab in view, from the values read until now.
    void drawCurrentTab();
    // Ends the reading pass of the last opening and waits for it (bounded); a pass that
    // does not end in time is left to end on its own and deleted then.
    void retireReader();
    void closeSections();
    // The minimum label width of the message box for a message.
    int messageLabelWidth(const QString &message) const;
    // Hides or shows one grid row, colouring its name (and value) text as hidden rows have.
    static void setRowShown(QTableWidget *table, int row, bool shown, bool greyValue);
    // The flat arrow button of a section heading, closed.
    QPushButton *makeSectionButton(const QString &text);
    // The section arrow: unturned when open, turned by 270 degrees when closed.
    static QIcon sectionIcon(bool open);
    // Puts the button into a white container as the cell widget of (row, column).
    QWidget *putButton(QTableWidget *table, int row, int column, QPushButton *button, Qt::Alignment alignment);
    // The width a "設定" button of the grid needs in this face, its border included.
    int buttonColumnWidth();
    // The six on/off items: runs the row's editor and sends the answer when it differs.
    void toggleSwitchItem(int row, int current);
    static QString enabledButtonStyle();
    static QString disabledButtonStyle();

    IQvzSettingsWindowHost &host;
    IQvzSettingEditorLauncher *editorLauncher = nullptr;

    // The working data: the switch, its ports and VLANs, the model and the selected port.
    CJXQ4700SettingData settingData;

    JXQ4700SettingDisplayForm form;
    bool portTableHidePending = false;
    QTimer configTimer;
    // An editor or dialog runs (through the launcher) in a nested loop.
    bool editorRunning = false;
    // Counts closes: an editor that returns after a close is not confirmed.
    int closeCount = 0;
    CJXQ4700DataUpdateThread *dataUpdateThread = nullptr;
    // One for the window's life.
    CJXQ4700SettingThread *settingThread = nullptr;

    QPushButton *mirroringSectionButton = nullptr;
    bool mirroringSectionOpen = false;
    QPushButton *vlanSectionButton = nullptr;
    bool vlanSectionOpen = false;
    QPushButton *tagVlanSectionButton = nullptr;
    bool tagVlanSectionOpen = false;
    QPushButton *multipleVlanSectionButton = nullptr;
    bool multipleVlanSectionOpen = false;

    QMessageBox *messageBox = nullptr; // parentless, deleted with the window
    QString baseWindowTitle;
    bool constructing = true;
    QMap<int, QPushButton *> switchButtonMap;
    QMap<int, QPushButton *> portButtonMap;

    // The last value text drawn per row (before wrapping) and the base row heights.
    QMap<int, QString> switchCellTextCache;
    int switchBaseRowHeight = -1;
    QMap<int, QString> portCellTextCache;
    int portBaseRowHeight = -1;
    // Port tab: where the next JXQ4610 trunk row looks for a joined VLAN.
    int trunkRowCursor = 0;
    // Port tab: the QoS speed unit the last QoS edit settled on.
    int lastQosSpeedUnit = 3;
    // Port tab: the switch whose family portTabDispModelType last asked for, and it.
    QByteArray portTabFamilyMac;
    int portTabFamily = 1;
};
