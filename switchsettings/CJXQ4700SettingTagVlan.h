#pragma once
// The tag-VLAN dialog of one port of a JXQ4610 switch: access or trunk mode, the access
// (or native) VLAN and, in trunk mode, the VLANs the port joins tagged. Each mode keeps
// its own pending entry, so switching the mode back and forth keeps both choices. OK asks
// for confirmation with a summary; "VLANの登録" leaves for the VLAN registration dialog.
//
// One VLAN list, copied from the working data at construction and cut to the first 33
// entries, gives the combo texts, the check boxes and the trunk list, so their indexes
// always agree. Top-level and parentless; Run() is how the settings window runs it.

#include "switchsettings/JXQ4700SettingData.h"

#include <QList>
#include <QPointer>
#include <QWidget>

class IQvzSettingEditorWindow;
class QCheckBox;
class QComboBox;
class QEventLoop;
class QLabel;
class QMessageBox;
class QPushButton;
class QTableWidget;
class QTableWidgetItem;

// The form (translation context "JXQ4700TagVlanSettingUi").
class Ui_JXQ4700TagVlanSettingUi
{
public:
    QLabel *itemLabel = nullptr;
    QLabel *label_ExtextPort = nullptr;
    QTableWidget *tableWidget_port = nullptr;
    QPushButton *settingOK = nullptr;
    QPushButton *settingCancel = nullptr;
    QPushButton *settingVLAN = nullptr;

    void setupUi(QWidget *form);
    void retranslateUi(QWidget *form);
};

class CJXQ4700SettingTagVlan : public QWidget
{
    Q_OBJECT

public:
    // Mode combo and pending entries: 0 access, 1 trunk.
    enum { MODE_ACCESS = 0, MODE_TRUNK = 1 };

    // `port`: the port selected in the port tab, 1 to 24.
    CJXQ4700SettingTagVlan(QEventLoop *loop, const nowData_Switch_t &switchData, const nowData_Port_t &portData,
                           IQvzSettingEditorWindow &window, int port);
    ~CJXQ4700SettingTagVlan() override;

    // Builds the dialog, shows it application-modal and waits in a nested loop until it
    // closes; deletes it after the loop has returned. True and the port's new entry when
    // the user confirmed; false (entry untouched) otherwise and for a port outside 1-24.
    static bool Run(IQvzSettingEditorWindow &window, int port, const nowData_Switch_t &switchData,
                    const nowData_Port_t &portData, tagVlanData_t &entry);
    // Closes the dialog Run() shows now, if any: its loop ends, unconfirmed.
    static void CloseRunning();

    // False and entry untouched unless confirmed; else the pending entry of the mode shown.
    // With the mode the port had, what the user left as it was shown keeps the stored
    // value: an access or native VLAN the list lacks (shown by a stand-in) and the trunk
    // marks not touched, so an entry left alone comes back as stored.
    bool getSettingValue(tagVlanData_t &entry) const;

    const Ui_JXQ4700TagVlanSettingUi &Form() const { return ui; }
    QComboBox *ModeCombo() const { return modeCombo; }
    QComboBox *AccessVlanCombo() const { return accessVlanCombo; }
    const QList<QCheckBox *> &TrunkCheckBoxes() const { return trunkCheckBoxes; }
    // The details of the confirmation as it would show now.
    QString SummaryText();

public slots:
    void tagVlanModeChanged_JXQ4610(int currentIdx);
    void tagAccessVlanChanged_JXQ4610(int currentIdx);
    void onStateChangeTagVlanIDCheckbox(int state);
    void onSettingOkSlot();
    void onSettingCancelSlot();
    void onSettingVLANSlot();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void createTagVlanTable();
    void setObjectSignal();
    void setDefaultValue();
    void adjustWindowSizeToTableHeight();
    int showMessageBox();
    void tagVlanSetInfoMessage_JXQ4610(QString &text);
    int showConfirmationMessageBox(const QString &title, const QString &text, int type);
    QString vlanText(const vlanData_t &vlan) const;
    // What the widgets show once set from the stored entry.
    void noteShownValues();
    // The entry OK hands back for the mode shown now.
    tagVlanData_t settingValue() const;

    Ui_JXQ4700TagVlanSettingUi ui;
    nowData_Switch_t switchData;
    nowData_Port_t portData;
    IQvzSettingEditorWindow &settingDisplay;
    QEventLoop *eventLoop;
    int selectedPort;
    QList<vlanData_t> vlanList; // the one list every widget and pending list is indexed by
    bool settingConfirmed = false;
    QPointer<QMessageBox> openMessageBox;
    tagVlanData_t accessModeEntry;
    tagVlanData_t trunkModeEntry;
    QComboBox *modeCombo = nullptr;
    QComboBox *accessVlanCombo = nullptr;
    QTableWidgetItem *vlanIdRowItem = nullptr;
    QList<QCheckBox *> trunkCheckBoxes;
    // As shown at opening, and the user's picks (even of what was shown): the access or
    // native VLAN per mode, the trunk marks per box.
    int shownMode = -1;
    int shownVlanIndex = -1;
    QList<bool> shownMarks;
    bool vlanPicked[2] = {false, false};
    QList<bool> marksPicked;
};
