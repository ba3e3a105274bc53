#pragma once
// The mirroring dialog of a JXQ4610 switch: the sniffer port (or no mirroring) and one
// monitored port with the direction of the frames copied from it, started from the
// switch's current record. The sniffer port can never be the monitored port: its radio
// button is disabled, and OK is disabled while the two would be the same.
//
// A sniffer or monitored port of the current record outside 1 to the port count is
// ignored (port 1 is then checked as for a record without entry); widgets exist only
// for the ports of the model (at most 24). A record still being read, or that failed to
// read, starts with no sniffer choice and OK refused until the user makes one. Top-level
// and parentless; Run() is how the settings window runs it.

#include "protocol/codec/WinPcapExtendedRecords.h"

#include <QPointer>
#include <QWidget>

#include <array>

class IQvzSettingEditorWindow;
class QComboBox;
class QEventLoop;
class QLabel;
class QMessageBox;
class QPushButton;
class QRadioButton;
class QTableWidget;

// The form (translation context "JXQ4700SettingUi_SwitchMirroring").
class Ui_JXQ4700SettingUi_SwitchMirroring
{
public:
    QLabel *itemLabel = nullptr;
    QTableWidget *tableWidget_SnifferTarget = nullptr;
    QTableWidget *tableWidget_MonitoringPortInfo = nullptr;
    QPushButton *settingOK = nullptr;
    QPushButton *settingCancel = nullptr;

    void setupUi(QWidget *form);
    void retranslateUi(QWidget *form);
};

class CJXQ4700SettingMirroring : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kPortMax = 24;

    // `maxPort`: the model's port count (more than 24 is taken as 24).
    CJXQ4700SettingMirroring(QEventLoop *loop, const stMirroringAll &current, int maxPort,
                             IQvzSettingEditorWindow &window);
    ~CJXQ4700SettingMirroring() override;

    // Builds the dialog, shows it application-modal and waits in a nested loop until it
    // closes; deletes it after the loop has returned. True and the new record when the
    // user confirmed; false (value untouched) otherwise.
    static bool Run(IQvzSettingEditorWindow &window, const stMirroringAll &current, stMirroringAll &value);
    // Closes the dialog Run() shows now, if any: its loop ends, unconfirmed.
    static void CloseRunning();

    // False and all untouched unless confirmed. Else the record of the widgets: one entry
    // with one pair, or, without a sniffer port, the current record's entries without pairs.
    // What the user left as it was shown (sniffer port, monitored port, direction) keeps
    // the current record's value, so a value the dialog could only show by a stand-in
    // (a port past the model's, a direction without an option) is handed back as the
    // switch has it; left all alone, the current record comes back whole.
    bool getSettingValue(stMirroringAll *all) const;
    void getMirroringDataFromObjectSet(stMirroringAll *all) const;

    const Ui_JXQ4700SettingUi_SwitchMirroring &Form() const { return ui; }
    int PortCount() const { return portCount; }
    QComboBox *SnifferCombo() const { return snifferCombo; }
    // Null outside the model's ports.
    QRadioButton *MonitorRadio(int port) const;
    QComboBox *DirectionCombo(int port) const;

public slots:
    void onSnifaportTargetChanged(int selectNum);
    void onMonitoringPortInfoPortRadiobuttonToggled(int index, bool checkState);
    void onSettingOkSlot();
    void onSettingCancelSlot();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void createSnifferTable();
    void createMonitoringPortInfoTable();
    void setObjectSignal();
    void setDefaultValue();
    void adjustWindowSizeToTableHeight();
    int showMessageBox_Switch();
    // The index of the checked monitored radio, 0 when none.
    int checkedMonitorIndex() const;
    // OK is refused while the sniffer port is the monitored port.
    void updateOkState(bool keepWithoutSniffer);
    void blockRadioSignals(bool block);
    // What the widgets show now, noted once they are set from the current record.
    void noteShownValues();
    bool snifferChosen() const;
    bool monitoredChosen() const;
    bool directionChosen() const;
    // The record OK hands back (getSettingValue's, confirmed or not).
    void buildSettingValue(stMirroringAll *all) const;

    Ui_JXQ4700SettingUi_SwitchMirroring ui;
    stMirroringAll current;
    IQvzSettingEditorWindow &settingDisplay;
    QEventLoop *eventLoop;
    int portCount;
    bool settingConfirmed = false;
    bool awaitingChoice = false; // no sniffer choice yet (a record never read)
    QPointer<QMessageBox> openMessageBox;
    QComboBox *snifferCombo = nullptr;
    std::array<QRadioButton *, kPortMax> monitorRadios{};
    std::array<QComboBox *, kPortMax> directionCombos{};
    // As shown at opening, and whether the user picked an item (even the one shown).
    int shownSniffer = -1;
    int shownMonitored = 0; // index
    int shownDirection = 0;
    bool snifferPicked = false;
    bool monitoredPicked = false;
    std::array<bool, kPortMax> directionPicked{};
};
