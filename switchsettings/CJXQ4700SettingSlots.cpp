// The item editor's slots that react to the user: the sniffer-port group of port
// mirroring, the tag-VLAN mode, VLAN and check-box reactions, and the three buttons.

#include "switchsettings/CJXQ4700Setting.h"
#include "switchsettings/CJXQ4700SettingEditorUi.h"

#include "switchsettings/IQvzSettingEditorWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QMessageBox>
#include <QRadioButton>

// Keeps one sniffer port checked and its direction combo disabled. With port 3 as the sniffer port
// and port 5 clicked, radio 3 is unchecked and its combo enabled again, then combo 5 is disabled.
void CJXQ4700Setting::onSnifaPortRadiobuttonToggled(int portIndex, bool checked)
{
    const int n = m_maxPort;
    if (portIndex < 0 || portIndex >= n || !snifferRadios[size_t(portIndex)] || !directionCombos[size_t(portIndex)])
        return;
    // setChecked() below would emit toggled and enter this slot again; a radio unchecked by the
    // loop would then be checked once more by the else branch. No return may come between here and
    // the unblocking at the end, or the radios stay silent.
    for (int i = 0; i < n; ++i) {
        if (snifferRadios[size_t(i)])
            snifferRadios[size_t(i)]->blockSignals(true);
    }
    if (checked) {
        for (int i = 0; i < n; ++i) {
            if (i == portIndex || !snifferRadios[size_t(i)])
                continue;
            snifferRadios[size_t(i)]->setChecked(false);
            if (directionCombos[size_t(i)])
                directionCombos[size_t(i)]->setEnabled(true);
        }
    } else {
        // A sniffer port is given up only by choosing another one.
        snifferRadios[size_t(portIndex)]->setChecked(true);
    }
    directionCombos[size_t(portIndex)]->setEnabled(false);
    for (int i = 0; i < n; ++i) {
        if (snifferRadios[size_t(i)])
            snifferRadios[size_t(i)]->blockSignals(false);
    }
}

// The slots carry the port in their name, counted from 1, while the arrays count from 0. A slot
// past the model's ports is stopped by the range check.
#define SNIFFER_SLOT(N)                                                                                                \
    void CJXQ4700Setting::onSnifaPortRadiobuttonToggled##N(bool checkState)                                           \
    {                                                                                                                  \
        onSnifaPortRadiobuttonToggled(N - 1, checkState);                                                              \
    }
SNIFFER_SLOT(1)
SNIFFER_SLOT(2)
SNIFFER_SLOT(3)
SNIFFER_SLOT(4)
SNIFFER_SLOT(5)
SNIFFER_SLOT(6)
SNIFFER_SLOT(7)
SNIFFER_SLOT(8)
SNIFFER_SLOT(9)
SNIFFER_SLOT(10)
SNIFFER_SLOT(11)
SNIFFER_SLOT(12)
SNIFFER_SLOT(13)
SNIFFER_SLOT(14)
SNIFFER_SLOT(15)
SNIFFER_SLOT(16)
SNIFFER_SLOT(17)
SNIFFER_SLOT(18)
SNIFFER_SLOT(19)
SNIFFER_SLOT(20)
SNIFFER_SLOT(21)
SNIFFER_SLOT(22)
SNIFFER_SLOT(23)
SNIFFER_SLOT(24)
#undef SNIFFER_SLOT

void CJXQ4700Setting::tagVlanModeChanged(int currentIdx)
{
    // Everything is enabled first, so a change from mode 2 to mode 1 does not leave the access
    // combo disabled. An index other than 1 and 2, -1 included, ends with all enabled.
    if (accessVlanCombo)
        accessVlanCombo->setEnabled(true);
    const int m = m_trunkList.size();
    for (int i = 0; i < m; ++i) {
        if (trunkCheckBoxes[size_t(i)])
            trunkCheckBoxes[size_t(i)]->setEnabled(true);
    }
    if (currentIdx == 2 && accessVlanCombo) {
        accessVlanCombo->setEnabled(false);
    } else if (currentIdx == 1) {
        for (int i = 0; i < m; ++i) {
            if (trunkCheckBoxes[size_t(i)])
                trunkCheckBoxes[size_t(i)]->setEnabled(false);
        }
    }
}

// The index means different things by mode: in access mode it goes to vlanAt() as it is, in trunk
// mode 0 is no VLAN and the VLAN at list position i has index i + 1. Each mode writes to its own
// entry, so a choice in one leaves the other's alone.
void CJXQ4700Setting::tagAccessVlanChanged_JXQ4610(int currentIdx)
{
    if (!tagModeCombo)
        return;
    const int n = m_vlanList.size();
    const int mode = tagModeCombo->currentIndex();
    if (mode == 0) {
        if (const vlanData_t *entry = vlanAt(currentIdx)) {
            accessModeEntry.accessVlan.vlanId = entry->vlanId;
            accessModeEntry.accessVlan.vlanName = entry->vlanName;
        }
    } else if (mode == 1) {
        // n itself is valid because of the leading entry: with 3 VLANs, index 3 is list position
        // 2.
        if (currentIdx < 0 || currentIdx > n)
            return;
        // Index 0 matches no box, so all become enabled. The box of the former native VLAN is
        // enabled again, but its mark does not come back.
        for (int j = 0; j < n; ++j) {
            QCheckBox *box = trunkCheckBoxes[size_t(j)];
            if (!box)
                continue;
            if (j == currentIdx - 1) {
                // The native VLAN cannot be a tagged member too; the box's slot clears its mark.
                box->setEnabled(false);
                box->setChecked(false);
            } else {
                box->setEnabled(true);
            }
        }
        if (currentIdx == 0) {
            trunkModeEntry.accessVlan.vlanId = 0;
            trunkModeEntry.accessVlan.vlanName.clear();
        } else {
            const vlanData_t &entry = m_vlanList.at(currentIdx - 1);
            trunkModeEntry.accessVlan.vlanId = entry.vlanId;
            trunkModeEntry.accessVlan.vlanName = entry.vlanName;
        }
    }
}

// Copies the box's state into the trunk entry that the confirmation lists. Outside trunk mode the
// boxes do not count, so their changes are dropped.
void CJXQ4700Setting::onStateChangeTagVlanIDCheckbox(int position)
{
    if (!tagModeCombo || tagModeCombo->currentIndex() != 1)
        return;
    if (position < 0 || position >= trunkModeEntry.trunkVlanList.size() || position >= SETTING_LIST_MAX)
        return;
    trunkModeEntry.trunkVlanList[position].joinFlag = checkedValue(trunkCheckBoxes[size_t(position)]);
}

// NN keeps the leading zero for the slot's name, while N has to be given without it, as 08 and 09
// are not valid integer literals. The signal's state is ignored; the box is asked instead.
#define BOX_SLOT(NN, N)                                                                                                \
    void CJXQ4700Setting::onStateChangeTagVlanIDCheckbox##NN(int)                                                      \
    {                                                                                                                  \
        onStateChangeTagVlanIDCheckbox(N - 1);                                                                         \
    }
BOX_SLOT(01, 1)
BOX_SLOT(02, 2)
BOX_SLOT(03, 3)
BOX_SLOT(04, 4)
BOX_SLOT(05, 5)
BOX_SLOT(06, 6)
BOX_SLOT(07, 7)
BOX_SLOT(08, 8)
BOX_SLOT(09, 9)
BOX_SLOT(10, 10)
BOX_SLOT(11, 11)
BOX_SLOT(12, 12)
BOX_SLOT(13, 13)
BOX_SLOT(14, 14)
BOX_SLOT(15, 15)
BOX_SLOT(16, 16)
BOX_SLOT(17, 17)
BOX_SLOT(18, 18)
BOX_SLOT(19, 19)
BOX_SLOT(20, 20)
BOX_SLOT(21, 21)
BOX_SLOT(22, 22)
BOX_SLOT(23, 23)
BOX_SLOT(24, 24)
BOX_SLOT(25, 25)
BOX_SLOT(26, 26)
BOX_SLOT(27, 27)
BOX_SLOT(28, 28)
BOX_SLOT(29, 29)
BOX_SLOT(30, 30)
BOX_SLOT(31, 31)
BOX_SLOT(32, 32)
BOX_SLOT(33, 33)
#undef BOX_SLOT

void CJXQ4700Setting::onSettingOkSlot()
{
    const int answer = tabIndex != 0 ? showMessageBox_Port(itemId) : showMessageBox_Switch(itemId);
    if (answer != QMessageBox::Ok)
        return;
    // Set before close(), so that it already holds when the close is handled.
    settingConfirmed = true;
    close();
}

void CJXQ4700Setting::onSettingCancelSlot()
{
    close();
}

void CJXQ4700Setting::onSettingVLANSlot()
{
    const int answer =
        showConfirmationMessageBox(windowTitle(), tr("タグVLANの設定を終了し、「VLANの登録」ダイアログを開きますか?"));
    if (answer != QMessageBox::Ok)
        return;
    // settingConfirmed is left as it is, so going to the VLAN registration does not confirm the
    // item.
    settingDisplay.OpenVlanRegistrationAndClose();
    close();
}

int CJXQ4700Setting::showConfirmationMessageBox(const QString &title, const QString &text)
{
    // Has no parent that would delete it, so it is deleted below, after execOpenBox() has returned
    // the answer.
    auto *box = new QMessageBox;
    box->setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
    // OK closes the editor and the settings window with what was chosen: Return keeps them.
    box->setDefaultButton(QMessageBox::Cancel);
    if (!title.isEmpty())
        box->setWindowTitle(title);
    if (!text.isEmpty())
        box->setText(text);
    const int answer = execOpenBox(box);
    delete box;
    return answer;
}
