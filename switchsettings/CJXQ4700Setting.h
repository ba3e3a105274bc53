#pragma once
// The item editor of the switch settings window: a modal top-level window that edits one
// item of the window's switch tab (tab 0, ids 0-80) or port tab (tab 1, ids 0-86).
//
// The window's launcher builds it from copies of the working records, runs it in a
// nested loop and, once the loop has returned, asks getSettingValue for the value and
// deletes it. The editor reads the window only through IQvzSettingEditorWindow and
// takes one copy of the working VLAN list (at most 33 entries) and, for the port tab,
// one copy of the selected port's trunk list at construction: the combo texts, the
// check boxes and the values handed back all index that one copy, so they always agree,
// and no widget past the 33rd is ever indexed.
//
// Every confirmation and error box is built in place and run through QvzUserDialogs().
// Closing the editor (its own buttons, the window's close, CloseOpenEditor of the
// launcher) ends an open box as Cancel and quits the caller's loop; nothing is deleted
// inside one of the editor's own slots.
//
// The work is split by concern: the frame, the switch rows, the switch checks, the port
// rows, the port confirmation, the tag-VLAN rows and the slots each have their own unit.

#include "switchsettings/JXQ4700SettingData.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <array>

class IQvzSettingEditorWindow;
class QCheckBox;
class QComboBox;
class QEventLoop;
class QLabel;
class QLineEdit;
class QMessageBox;
class QPushButton;
class QRadioButton;
class QTableWidget;

// The action on a detected loop as the editor hands it on (set 1 of the radio texts).
enum RADIO_BUTTON_2POINT_E : int {
    RADIO_BUTTON_2POINT_NOT_CHOSEN = -1, // neither radio: the action is kept
    RADIO_BUTTON_2POINT_NO_SHUTDOWN = 0,
    RADIO_BUTTON_2POINT_AUTO_RECOVERY = 2,
};

// ---- Option codings of the port items (pure rules, tested as tables) -------------------

// A stored value with no option of its own (not read, failed, or one the list lacks)
// selects no option (-1), so the switch keeps it unless the user picks one.
//
// The option of a transmit frame-counter combo for a stored kind: the transmit-only
// kinds 26-28 stand at 18-20.
int TxCounterOptionOfKind(int kind);
// The option of a receive frame-counter combo (0-25) for a stored kind.
int RxCounterOptionOfKind(int kind);
// PoE class: odd ports offer three options, even ports two (no class 4).
int PoeClassOptionCount(int port);
// The option for a stored class value (0 none, 4 class 3, 5 class 4 on odd ports).
int PoeClassOptionOfValue(int value, int port);
// JXQ4700 tag mode: the option (0 hybrid, 1 access, 2 trunk) of a stored mode (0 access,
// 1 trunk, 2 hybrid); -1 (none) for a mode not read, failed or unknown.
int TagModeOptionOfStored_JXQ4700(int mode);
// JXQ4610 tag mode: the option (0 access, 1 trunk) of a stored mode; -1, -2 and unknown
// modes access.
int TagModeOptionOfStored_JXQ4610(int mode);
// The option of a combo of count options for a stored value: the value when it is one,
// else -1.
int OptionOfStoredValue(int value, int count);

class CJXQ4700Setting : public QWidget
{
    Q_OBJECT

public:
    CJXQ4700Setting(int tabIndex, int itemId, QEventLoop *loop, const nowData_Switch_t &switchRecord,
                    const nowData_Port_t &portRecord, IQvzSettingEditorWindow &window);
    ~CJXQ4700Setting() override;

    // After the loop has returned: whether the edit was confirmed, and then the item's value.
    bool getSettingValue(int tabIndex, QVariant &value);
    // The confirmation of the item: QMessageBox::Ok confirms; Cancel for any other answer
    // and, without a box, for an item that has nothing to confirm.
    int showMessageBox_Switch(int itemId);
    int showMessageBox_Port(int itemId);
    // The caller's loop is replaced (the launcher makes the editor before its loop).
    void setEventLoop(QEventLoop *loop) { eventLoop = loop; }

    // True while the tag-VLAN data of some port is not read yet.
    bool vlanSettingLoadCheck();
    // True when some of the VLANs to delete are in use on other JXQ4700 switches; message
    // then holds the text to show.
    bool disableDeleteVlanIdCheck(QString &message, const QList<vlanData_t> &deleted);

    // The value readers. A value that was not read and that the user left empty or
    // unchosen reads as -1 (kept as the switch has it).
    void getLoopDetect(int &count, RADIO_BUTTON_2POINT_E &action, int &recoveryTime);
    // use 1 when mirroring is used, 0 when not, -1 when neither is chosen; snifferPort is
    // left as it is when no sniffer radio is checked; directions takes one combo index
    // per port that has one.
    void getPortMirroring(int &use, int &snifferPort, int *directions);
    int getPowerSavingMode();
    int getLEDModePointing();
    int getEeeUsePointing();
    int getFlowControlUsePointing();
    int getLoopDetectUsePointing();
    int getQoSUsePointing();
    int getIgmpUsePointing();
    int getPoESupplyUsePointing();

    // The tag-VLAN summaries of the confirmation.
    void tagVlanSetInfoMessage_JXQ4700(QString &text);
    void tagVlanSetInfoMessage_JXQ4610(QString &text);

    // The sniffer-port group: exactly one sniffer radio stays checked and the sniffer
    // port's direction cannot be chosen.
    void onSnifaPortRadiobuttonToggled(int portIndex, bool checked);

    // Widgets the tests and the window's hooks reach (null where the item has none).
    QTableWidget *switchTable() const;
    QTableWidget *portTable() const;
    QLabel *itemLabel() const;
    QLabel *explanationLabel() const;
    QPushButton *okButton() const;
    QPushButton *cancelButton() const;
    QPushButton *vlanButton() const;

    // Switch-item widgets.
    QLineEdit *labelEdit = nullptr;
    QLineEdit *commentEdit = nullptr;
    QLineEdit *nameEdit = nullptr;
    QRadioButton *normalModeRadio = nullptr;
    QRadioButton *economyModeRadio = nullptr;
    QLineEdit *loopCountEdit = nullptr;
    QRadioButton *autoRecoveryRadio = nullptr;
    QLineEdit *recoveryTimeEdit = nullptr;
    QRadioButton *noShutdownRadio = nullptr;
    QRadioButton *mirroringUseRadio = nullptr;
    QRadioButton *mirroringNotUseRadio = nullptr;
    std::array<QRadioButton *, SETTING_PORT_COUNT> snifferRadios{};
    std::array<QComboBox *, SETTING_PORT_COUNT> directionCombos{};
    QLineEdit *newVlanIdEdit = nullptr;
    std::array<QLineEdit *, SETTING_LIST_MAX> vlanNameEdits{};
    std::array<QCheckBox *, SETTING_LIST_MAX> vlanDeleteCheckBoxes{};
    QRadioButton *ledLinkActRadio = nullptr;
    QRadioButton *ledOffRadio = nullptr;
    // Items 69, 70, 71, 73 and 74, in this order.
    std::array<QRadioButton *, 5> useRadios{};
    std::array<QRadioButton *, 5> notUseRadios{};

    // Port-item widgets.
    std::array<QRadioButton *, 8> basicUseRadios{};
    std::array<QRadioButton *, 8> basicNotUseRadios{};
    QComboBox *speedCombo = nullptr;
    QComboBox *remarkingCombo = nullptr;
    QComboBox *shapingCombo = nullptr;
    QComboBox *policingCombo = nullptr;
    QComboBox *tagModeCombo = nullptr;
    QComboBox *accessVlanCombo = nullptr;
    std::array<QCheckBox *, SETTING_LIST_MAX> trunkCheckBoxes{};
    std::array<QCheckBox *, SETTING_PORT_COUNT> multipleVlanCheckBoxes{};
    std::array<QComboBox *, SETTING_FRAME_COUNTER_SLOTS> txCounterCombos{};
    std::array<QComboBox *, SETTING_FRAME_COUNTER_SLOTS> rxCounterCombos{};
    QComboBox *poeClassCombo = nullptr;
    QRadioButton *poeSupplyEnableRadio = nullptr;
    QRadioButton *poeSupplyDisableRadio = nullptr;

    // The pending JXQ4610 tag-VLAN entries, one per mode.
    tagVlanData_t accessModeEntry;
    tagVlanData_t trunkModeEntry;

public slots:
    void onSnifaPortRadiobuttonToggled1(bool checkState);
    void onSnifaPortRadiobuttonToggled2(bool checkState);
    void onSnifaPortRadiobuttonToggled3(bool checkState);
    void onSnifaPortRadiobuttonToggled4(bool checkState);
    void onSnifaPortRadiobuttonToggled5(bool checkState);
    void onSnifaPortRadiobuttonToggled6(bool checkState);
    void onSnifaPortRadiobuttonToggled7(bool checkState);
    void onSnifaPortRadiobuttonToggled8(bool checkState);
    void onSnifaPortRadiobuttonToggled9(bool checkState);
    void onSnifaPortRadiobuttonToggled10(bool checkState);
    void onSnifaPortRadiobuttonToggled11(bool checkState);
    void onSnifaPortRadiobuttonToggled12(bool checkState);
    void onSnifaPortRadiobuttonToggled13(bool checkState);
    void onSnifaPortRadiobuttonToggled14(bool checkState);
    void onSnifaPortRadiobuttonToggled15(bool checkState);
    void onSnifaPortRadiobuttonToggled16(bool checkState);
    void onSnifaPortRadiobuttonToggled17(bool checkState);
    void onSnifaPortRadiobuttonToggled18(bool checkState);
    void onSnifaPortRadiobuttonToggled19(bool checkState);
    void onSnifaPortRadiobuttonToggled20(bool checkState);
    void onSnifaPortRadiobuttonToggled21(bool checkState);
    void onSnifaPortRadiobuttonToggled22(bool checkState);
    void onSnifaPortRadiobuttonToggled23(bool checkState);
    void onSnifaPortRadiobuttonToggled24(bool checkState);
    void tagVlanModeChanged(int currentIdx);
    void tagVlanModeChanged_JXQ4610(int currentIdx);
    void tagAccessVlanChanged_JXQ4610(int currentIdx);
    void onStateChangeTagVlanIDCheckbox01(int state);
    void onStateChangeTagVlanIDCheckbox02(int state);
    void onStateChangeTagVlanIDCheckbox03(int state);
    void onStateChangeTagVlanIDCheckbox04(int state);
    void onStateChangeTagVlanIDCheckbox05(int state);
    void onStateChangeTagVlanIDCheckbox06(int state);
    void onStateChangeTagVlanIDCheckbox07(int state);
    void onStateChangeTagVlanIDCheckbox08(int state);
    void onStateChangeTagVlanIDCheckbox09(int state);
    void onStateChangeTagVlanIDCheckbox10(int state);
    void onStateChangeTagVlanIDCheckbox11(int state);
    void onStateChangeTagVlanIDCheckbox12(int state);
    void onStateChangeTagVlanIDCheckbox13(int state);
    void onStateChangeTagVlanIDCheckbox14(int state);
    void onStateChangeTagVlanIDCheckbox15(int state);
    void onStateChangeTagVlanIDCheckbox16(int state);
    void onStateChangeTagVlanIDCheckbox17(int state);
    void onStateChangeTagVlanIDCheckbox18(int state);
    void onStateChangeTagVlanIDCheckbox19(int state);
    void onStateChangeTagVlanIDCheckbox20(int state);
    void onStateChangeTagVlanIDCheckbox21(int state);
    void onStateChangeTagVlanIDCheckbox22(int state);
    void onStateChangeTagVlanIDCheckbox23(int state);
    void onStateChangeTagVlanIDCheckbox24(int state);
    void onStateChangeTagVlanIDCheckbox25(int state);
    void onStateChangeTagVlanIDCheckbox26(int state);
    void onStateChangeTagVlanIDCheckbox27(int state);
    void onStateChangeTagVlanIDCheckbox28(int state);
    void onStateChangeTagVlanIDCheckbox29(int state);
    void onStateChangeTagVlanIDCheckbox30(int state);
    void onStateChangeTagVlanIDCheckbox31(int state);
    void onStateChangeTagVlanIDCheckbox32(int state);
    void onStateChangeTagVlanIDCheckbox33(int state);
    void onSettingOkSlot();
    void onSettingCancelSlot();
    void onSettingVLANSlot();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Ui;

    // Frame.
    void initTable(int tabIndex, int itemId);
    void createColumnHeader(QTableWidget *table);
    void combineCell_Switch(QTableWidget *table, int row);
    void adjustWindowSizeToTableHeight(QTableWidget *table, int row, int rowCount);
    // Switch rows.
    void initRowSwitch(QTableWidget *table, int itemId);
    QWidget *valueCell(QTableWidget *table, int row, bool vertical = false);
    QWidget *vlanValueCell(QTableWidget *table, int row); // a white cell without a layout
    void showRow(QTableWidget *table, int row);
    // Port rows.
    void initRowPort(QTableWidget *table, int itemId);
    void combineCell_Port(QTableWidget *table, int row);
    void ExplanationTextSet(QTableWidget *table, int itemId);
    // Tag-VLAN rows.
    void createTagVlanSettingObject_JXQ4700(QTableWidget *table, int row, int &rowCount);
    void createTagVlanSettingObject_JXQ4610(QTableWidget *table, int row, int &rowCount);
    void onStateChangeTagVlanIDCheckbox(int position);
    // Boxes: the confirmation or error box of an item, and the plain question.
    // The switch items' box hides its Cancel (Escape answers it); the port items' box shows it.
    int runItemBox(const QString &title, const QString &message, const QString &detail, bool error,
                   bool hideCancel);
    int showConfirmationMessageBox(const QString &title, const QString &text);
    int execOpenBox(QMessageBox *box);
    // The editor's VLAN list entry at a combo or box position; null outside it.
    const vlanData_t *vlanAt(int index) const;
    int dispModelType();

    Ui *ui;
    nowData_Switch_t switchData;
    nowData_Port_t portData;
    IQvzSettingEditorWindow &settingDisplay;
    int itemId;
    int tabIndex;
    QEventLoop *eventLoop;
    bool settingConfirmed = false;
    bool headerShown = false;
    QList<vlanData_t> editedVlanList;
    QPointer<QMessageBox> openMessageBox;
    // The one VLAN list and the one trunk list of this editor (each at most 33 entries).
    QList<vlanData_t> m_vlanList;
    QList<vlanData_t> m_trunkList;
    // Port count, selected port and family, asked once at construction.
    int m_maxPort = 0;
    int m_port = 1;
    int m_dispModelType = 0;
};
