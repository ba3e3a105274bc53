#pragma once
// The VLAN registration dialog: the program's registered VLANs (registration number,
// VLAN ID, name) as a table of at most 32 rows, the default VLAN's row read-only, with
// cells edited in place and checked as they change, rows added with proposed values
// and deleted. OK replaces the registered list with the table (the host saves the
// label-setting file at once); Cancel and closing change nothing. Nothing is sent to a
// switch. The dialog is application-modal and deletes itself when it closes.
//
// A registered list longer than 32 entries (an imported label file) shows its first 32;
// the others are kept as they are on OK, and their numbers and IDs count as taken.
// A number or ID cell that is empty or reads 0 counts as empty.

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QString>

#include <array>

#include "registry/IQvzRegistryHost.h"

class IQvzVlanRegistrationHost;
class QLabel;
class QMessageBox;
class QPushButton;
class QTableWidget;
class QTableWidgetItem;

// The form (object name and translation context "VlanIdSettingDialog").
class Ui_VlanIdSettingDialog
{
public:
    QLabel *label_Info = nullptr;
    QTableWidget *tableWidget_VlanIdList = nullptr;
    QPushButton *settingAdd = nullptr;
    QPushButton *settingOK = nullptr;
    QPushButton *settingCancel = nullptr;

    void setupUi(QDialog *dialog);
    void retranslateUi(QDialog *dialog);
};

// Ids of getMessageDispString.
enum VLANID_MSGTYPE_E : int {
    VLANID_MSGTYPE_REGIST_NUM_RANGE = 0,
    VLANID_MSGTYPE_REGIST_NUM_REGISTERED = 1,
    VLANID_MSGTYPE_VLAN_ID_RANGE = 2,
    VLANID_MSGTYPE_VLAN_ID_REGISTERED = 3,
    VLANID_MSGTYPE_NAME_CHARACTERS = 4,
};

class CQVZVlanIdSetting : public QDialog
{
    Q_OBJECT

public:
    static constexpr int kRowMax = 32; // the default row included
    enum EColumn { COLUMN_REGIST_NUM = 0, COLUMN_VLAN_ID = 1, COLUMN_NAME = 2, COLUMN_DELETE = 3 };

    CQVZVlanIdSetting(IQvzVlanRegistrationHost &host, QWidget *parent);
    ~CQVZVlanIdSetting() override;

    // How the settings window's editors open it: on the main window, without the
    // context-help button, shown (not run); it deletes itself when it closes.
    static CQVZVlanIdSetting *ShowOn(IQvzVlanRegistrationHost &host, QWidget *mainWindow);

    int ShownRowCount() const { return m_shownRows; }
    const Ui_VlanIdSettingDialog &Form() const { return ui; }
    // The delete button of a row; null for the default row and outside 0-31.
    QPushButton *DeleteButton(int row) const;

    static QString getMessageDispString(int id);

private slots:
    void on_VlanIdTableWidget_itemChanged(QTableWidgetItem *item);
    void onSettingAddSlot();
    void onSettingDeleteSlot();
    void onSettingOkSlot();
    void onSettingCancelSlot();

private:
    void createColumnHeader(QTableWidget *table);
    void createRowData(QTableWidget *table);
    void renewVlanTable(QTableWidget *table);
    void setAddButtonStatus();
    void setOkButtonStatus();
    int showConfirmationMessageBox(const QString &title, const QString &text);

    // The value of a number cell; 0 when it is empty, not a number or 0.
    int cellNumber(int row, int column) const;
    QString cellText(int row, int column) const;
    // Whether a row other than `row`, or a kept entry past the 32nd, holds `value` in `column`.
    bool numberTaken(int row, int column, int value) const;
    // The rows with a VLAN ID, in table order, as entries of the registered list.
    QList<vlanData_t> tableEntries() const;

    Ui_VlanIdSettingDialog ui;
    IQvzVlanRegistrationHost &m_host;
    QList<vlanData_t> m_vlanList;
    QList<vlanData_t> m_keptPastTable; // entries past the 32nd, kept unchanged on OK
    std::array<QPushButton *, kRowMax> m_deleteButtons{};
    int m_shownRows = 0;
    QPointer<QMessageBox> m_openMessageBox;
};

// The proposals of Add, from the sorted numbers and IDs the table (and the kept entries)
// hold. Number: the first gap after the smallest one, else the largest + 1; 2 for fewer
// than two. ID: one more than the end of the run of consecutive IDs that begins at the
// smallest ID of 101 or more; 101 when there is none or fewer than two IDs. Any ints
// are taken; a proposal past the largest int is the largest int.
int VlanRegistrationProposedNumber(const QList<int> &sortedNumbers);
int VlanRegistrationProposedVlanId(const QList<int> &sortedIds);
// The list sorted by registration number as the main window sorts it: a selection sort
// that swaps the first smallest remaining entry to the front.
void VlanRegistrationSortByRegistNum(QList<vlanData_t> &list);
