// The checks of the switch items on OK, their error texts in precedence order, the
// confirmation box that lists the change, and the two VLAN checks of the VLAN list.

#include "switchsettings/CJXQ4700Setting.h"
#include "switchsettings/CJXQ4700SettingEditorUi.h"

#include "switchsettings/CJXQ4700SettingCommon.h"
#include "switchsettings/IQvzSettingEditorWindow.h"
#include "views/QvzUserDialogs.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>

namespace {

// The text of a stored value the switch keeps because the user chose nothing for it:
// "取得中" or "取得失敗" for a value not read, the number for one without an option.
QString keptText(const CJXQ4700SettingCommon &texts, int stored)
{
    // The reading marker is tested before the sign, so it keeps its own text even where its value
    // is negative. Any other negative value counts as a failed read, and a stored 7 that no option
    // covers comes out as "7".
    if (stored == SETTING_VALUE_READING)
        return texts.getOtherStringTable(OTHER_STRING_READING);
    if (stored < 0)
        return texts.getOtherStringTable(OTHER_STRING_READ_FAILED);
    return QString::number(stored);
}

} // namespace

// Runs the box and reduces its result to a message box button, so that callers can compare with Ok
// or Cancel. openMessageBox points at the box for the length of the run and is cleared before the
// return, because runItemBox deletes the box right after. The box stays the caller's to free.
int CJXQ4700Setting::execOpenBox(QMessageBox *box)
{
    openMessageBox = box;
    // QDialog::Accepted is 1 and Rejected is 0, while the QMessageBox button values are much
    // larger flags, so the mapping below cannot mistake a real button for a dialog code.
    int answer = QvzUserDialogs().Exec(box);
    // A harness ends a dialog run with accept or reject; a real box returns its button.
    if (answer == QDialog::Accepted)
        answer = QMessageBox::Ok;
    else if (answer == QDialog::Rejected)
        answer = QMessageBox::Cancel;
    openMessageBox.clear();
    return answer;
}

// Builds and runs the one box an item gets on OK. An error shows the message alone; otherwise the
// execute question is added on a new line and the change is listed as detailed text, unfolded from
// the start.
int CJXQ4700Setting::runItemBox(const QString &title, const QString &message, const QString &detail, bool error,
                                bool hideCancel)
{
    CJXQ4700SettingCommon texts;
    auto *box = new QMessageBox;
    QString text = message;
    if (error) {
        // Without an Ok button, a user can end an error box only with Cancel, so the caller
        // applies nothing. The detail argument is not used in this branch.
        box->setStandardButtons(QMessageBox::Cancel);
    } else {
        text += texts.getOtherStringTable(OTHER_STRING_LINE_FEED) + texts.getMessageTable(SETTING_MESSAGE_EXECUTE_CONFIRM);
        box->setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        if (!detail.isEmpty())
            box->setDetailedText(detail);
    }
    box->setWindowTitle(title);
    box->setText(text);
    box->setStyleSheet(QStringLiteral("QLabel{min-width:500px;};"));
    // setDefaultButton and button() look a button up by its standard value, so they must follow
    // setStandardButtons. Both branches above include Cancel, which is why the pointer is used
    // without a null test.
    box->setDefaultButton(QMessageBox::Cancel);
    QAbstractButton *cancel = box->button(QMessageBox::Cancel);
    cancel->setText(texts.getOtherStringTable(OTHER_STRING_CANCEL));
    QAbstractButton *details = nullptr;
    // A non-empty detailed text makes QMessageBox add its own details button. Ok and Cancel have
    // other roles, so ActionRole finds it, and one click unfolds the text.
    if (!box->detailedText().isEmpty()) {
        for (QAbstractButton *button : box->buttons()) {
            if (box->buttonRole(button) == QMessageBox::ActionRole) {
                details = button;
                break;
            }
        }
        if (details)
            details->click();
    }
    // The button box shows every button again whenever it lays them out (a style change,
    // the first show), so the box is shown before its buttons are hidden: the details
    // stay open without a toggle, and Escape or closing is the only Cancel. Modal before
    // it shows, since a run of a box already shown would not make it modal.
    box->setWindowModality(Qt::ApplicationModal);
    box->show();
    if (details)
        details->hide();
    if (hideCancel)
        cancel->hide();
    const int answer = execOpenBox(box);
    // The box was created without a parent, so nothing else frees it. The cancel and details
    // pointers are dead from here on.
    delete box;
    return answer;
}

// Checks what the widgets of one item hold and asks for confirmation; Ok means that the change may
// be applied. A case either fills detail or calls fail, and both meet in the single runItemBox
// call at the end. An item without a case answers Cancel and shows no box.
int CJXQ4700Setting::showMessageBox_Switch(int item)
{
    CJXQ4700SettingCommon texts;
    const QString lf = texts.getOtherStringTable(OTHER_STRING_LINE_FEED);
    const QString blank = texts.getOtherStringTable(OTHER_STRING_BLANK);
    const QString title = itemLabel()->text();
    QString message = texts.getMessageTable(SETTING_MESSAGE_CHANGE_AS_FOLLOWS);
    QString detail;
    bool error = false;
    QList<vlanData_t> edited;
    // Replaces the heading with an error text. It does not leave the case, and a second call would
    // overwrite the first message, so the checks are chained with else and the first one that
    // fails decides the text.
    const auto fail = [&](SETTING_MESSAGE_E id) {
        message = texts.getMessageTable(id);
        error = true;
    };

    switch (item) {
    case 0:
        // An empty name is allowed and is described as the default one: model "AB" with serial
        // "12" gives "(AB_12)" after the label.
        detail = nameEdit ? nameEdit->text() : QString();
        if (detail.isEmpty())
            detail = tr("デフォルトの名称 ")
                     + QStringLiteral("(%1_%2)").arg(settingDisplay.SettingSwitchModelName(),
                                                     settingDisplay.SettingSwitchSerialNumber());
        break;
    case 1:
    case 2:
        return QMessageBox::Ok;
    case 4: {
        // A result of 1 selects option 0, the text initRowSwitch gives the normal radio, and 0
        // selects option 1, the economy text. A negative result means no choice, so the stored
        // value is shown instead.
        const int normal = getPowerSavingMode();
        detail = normal < 0 ? keptText(texts, settingDisplay.SettingSwitchEnergySaving())
                            : texts.getSelectRadiobuttonTable(0, normal == 1 ? 0 : 1);
        break;
    }
    case 6: {
        int count = 0;
        int time = 0;
        RADIO_BUTTON_2POINT_E action = RADIO_BUTTON_2POINT_NO_SHUTDOWN;
        getLoopDetect(count, action, time);
        // A field left empty over a value that failed to read (-1) is kept, not checked.
        if (count != SETTING_VALUE_READING && count <= 2) {
            // The validators let a number below their minimum stand while it is being typed, so
            // the lower limits are checked again here: a count of 2 fails and 3 passes. The count
            // comes before the time, so with both wrong the count's message is shown.
            fail(SETTING_MESSAGE_MOVE_THRESHOLD_RANGE);
        } else if (time != SETTING_VALUE_READING && time <= 0) {
            fail(SETTING_MESSAGE_RECOVERY_TIME_RANGE);
        } else {
            detail = texts.getMessageTable(SETTING_MESSAGE_LABEL_MOVE_THRESHOLD)
                     + (count < 0 ? keptText(texts, switchData.loopDetectCount) : QString::number(count)) + lf
                     + texts.getMessageTable(SETTING_MESSAGE_LABEL_LOOP_ACTION)
                     + (action == RADIO_BUTTON_2POINT_NOT_CHOSEN ? keptText(texts, switchData.loopDetectLinkdown)
                                                                 : texts.getSelectRadiobuttonTable(1, action));
            // The time is listed for automatic recovery alone, but the range check above applies
            // whichever action is chosen.
            if (action == RADIO_BUTTON_2POINT_AUTO_RECOVERY)
                detail += lf + texts.getMessageTable(SETTING_MESSAGE_LABEL_RECOVERY_TIME)
                          + (time < 0 ? keptText(texts, switchData.loopRecoveryTimer) : QString::number(time));
        }
        break;
    }
    case 9: {
        // Collects the port numbers by direction, so that the text lists ports per direction
        // rather than one line per port. Widget index i stands for port i + 1, and 0 in sniffer
        // means that no radio is checked.
        int sniffer = 0;
        QStringList ports[4];
        for (int i = 0; i < m_maxPort; ++i) {
            QComboBox *combo = directionCombos[size_t(i)];
            QRadioButton *radio = snifferRadios[size_t(i)];
            if (!combo || !radio)
                continue;
            if (radio->isChecked())
                sniffer = i + 1;
            // A combo without a selection has index -1, and its port appears in none of the four
            // lists.
            const int d = combo->currentIndex();
            if (d >= 0 && d < 4)
                ports[d].append(QString::number(i + 1));
        }
        const QString colon = texts.getOtherStringTable(OTHER_STRING_COLON);
        // A use or sniffer port left unchosen names the value the switch keeps.
        const int use = pairValue(mirroringUseRadio, mirroringNotUseRadio);
        detail = texts.getMessageTable(SETTING_MESSAGE_LABEL_PORT_MIRRORING)
                 + (use < 0 ? keptText(texts, switchData.mirroringUse) : texts.getSelectRadiobuttonTable(2, use)) + lf;
        QString lines[4];
        // Entry 0 of the mirroring table is the sniffer's label, so direction d takes its text
        // from entry d + 1. With ports 3 and 5 on index 1, both numbers share one line headed by
        // entry 2. A direction without ports leaves its line empty and adds no line feed.
        for (int d = 0; d < 4; ++d) {
            if (!ports[d].isEmpty())
                lines[d] = lf + QStringLiteral("%1%2%3%2%4%2%5")
                                    .arg(texts.getPortMirroringTable(d + 1), blank, colon,
                                         texts.getOtherStringTable(OTHER_STRING_PORT),
                                         ports[d].join(texts.getOtherStringTable(OTHER_STRING_SEPARATOR)));
        }
        detail += QStringLiteral("%1%2%3%2%4%5%6%7%8")
                      .arg(texts.getPortMirroringTable(0), blank, colon,
                           sniffer != 0 ? QString::number(sniffer) : keptText(texts, switchData.mirroringDestPort),
                           lines[0], lines[1], lines[2], lines[3]);
        break;
    }
    case 34: {
        if (!newVlanIdEdit) {
            // A full list has no row for a new VLAN.
            fail(SETTING_MESSAGE_VLAN_LIMIT);
            break;
        }
        // An empty or unreadable field converts to 0 and so fails the range check. That check
        // comes before the duplicate check, so entering 1 reports the range even though a listed
        // VLAN may have that ID.
        const int id = newVlanIdEdit->text().toInt();
        const bool known = std::any_of(m_vlanList.cbegin(), m_vlanList.cend(),
                                       [id](const vlanData_t &entry) { return entry.vlanId == id; });
        if (id < 2)
            fail(SETTING_MESSAGE_VLAN_ID_RANGE);
        else if (known)
            fail(SETTING_MESSAGE_ID_REGISTERED);
        else
            detail = texts.getMessageTable(SETTING_MESSAGE_VLAN_ID_ADD) + lf + blank + blank + QString::number(id);
        break;
    }
    case 35: {
        // Works on a copy, so that m_vlanList stays as it was if the user cancels. Index i means
        // the same VLAN in both lists until the delete loop starts.
        edited = m_vlanList;
        const int n = m_vlanList.size();
        QList<vlanData_t> deleted;
        QString changes;
        bool first = true;
        // Starts at 1 because initRowSwitch gives the first VLAN neither a name edit nor a delete
        // box. A row that is both renamed and ticked for deletion is skipped here and listed as a
        // deletion only.
        for (int i = 1; i < n; ++i) {
            QCheckBox *box = vlanDeleteCheckBoxes[size_t(i)];
            QLineEdit *name = vlanNameEdits[size_t(i)];
            if (!box || !name || box->isChecked() || name->text() == m_vlanList.at(i).vlanName)
                continue;
            if (first)
                changes += texts.getMessageTable(SETTING_MESSAGE_VLAN_ID_CHANGE) + lf;
            first = false;
            changes += blank + blank + QString::number(m_vlanList.at(i).vlanId) + lf;
            edited[i].vlanName = name->text();
        }
        first = true;
        // Runs from the end so that removeAt does not shift the entries still to be visited: with
        // rows 2 and 4 ticked, 4 goes first and 2 keeps its index. The deleted IDs are therefore
        // listed from the last row up.
        for (int i = n - 1; i >= 1; --i) {
            QCheckBox *box = vlanDeleteCheckBoxes[size_t(i)];
            if (!box || !box->isChecked())
                continue;
            if (first)
                changes += texts.getMessageTable(SETTING_MESSAGE_VLAN_ID_DELETE) + lf;
            first = false;
            changes += blank + blank + QString::number(m_vlanList.at(i).vlanId) + lf;
            deleted.append(m_vlanList.at(i));
            edited.removeAt(i);
        }
        QString inUse;
        // The order sets the precedence: nothing changed, then port data still loading, then a
        // VLAN in use on another switch. The loading check also holds back a change that consists
        // of renames alone.
        if (changes.isEmpty()) {
            fail(SETTING_MESSAGE_NOT_SELECTED);
        } else if (vlanSettingLoadCheck()) {
            fail(SETTING_MESSAGE_VLAN_READING);
        } else if (disableDeleteVlanIdCheck(inUse, deleted)) {
            message = inUse;
            error = true;
        } else {
            detail = changes;
            settingDisplay.setDeleteVlanList(deleted);
        }
        break;
    }
    case 68: {
        const int off = getLEDModePointing();
        detail = off < 0 ? keptText(texts, switchData.ledMode) : texts.getLedBrihtnessModeString(off);
        break;
    }
    case 69:
    case 70:
    case 71:
    case 73:
    case 74: {
        // Maps the item to its place in the radio arrays. The order of fields must match it, and
        // initRowSwitch repeats the same mapping, so the three have to be changed together. Item
        // 72 has no slot and falls to the default.
        const int slot = item == 69 ? 0 : item == 70 ? 1 : item == 71 ? 2 : item == 73 ? 3 : 4;
        const int fields[5] = {switchData.eee, switchData.flowControlSystemUse, switchData.loopDetectSystemUse,
                               switchData.qosSystemUse, switchData.igmpSnoopingSystemUse};
        const int use = pairValue(useRadios[size_t(slot)], notUseRadios[size_t(slot)]);
        detail = use < 0 ? keptText(texts, fields[slot]) : texts.getSystemUseSettingString(use);
        break;
    }
    default:
        return QMessageBox::Cancel;
    }

    const int answer = runItemBox(title, message, error ? QString() : detail, error, true);
    // The edited list is taken over on Ok only; after Cancel the member keeps its former content.
    if (item == 35 && answer == QMessageBox::Ok)
        editedVlanList = edited;
    return answer;
}

// Tells whether any port's VLAN data is still incomplete: its mode or access VLAN carries the
// reading marker, or a join flag is neither 0 nor 1.
bool CJXQ4700Setting::vlanSettingLoadCheck()
{
    // One less than the number of listed VLANs. The smaller of this and the port's own trunk list
    // bounds the loop, so a shorter list is not overrun and an empty VLAN list checks no flags.
    const int k = m_vlanList.size() - 1;
    for (int p = 0; p < m_maxPort; ++p) {
        const tagVlanData_t &entry = portData.tagVlan[size_t(p)];
        if (entry.mode == SETTING_VALUE_READING || entry.accessVlan.vlanId == SETTING_VALUE_READING)
            return true;
        const int limit = qMin(k, entry.trunkVlanList.size());
        for (int i = 0; i < limit; ++i) {
            // The unsigned comparison covers both sides at once: 0 and 1 pass, while 2 or -1,
            // which turns into a huge number, counts as not loaded.
            if (unsigned(entry.trunkVlanList.at(i).joinFlag) > 1u)
                return true;
        }
    }
    return false;
}

// Returns true, with the message filled in, when another switch uses a VLAN from the deleted list.
// If 10 and 20 are to go and another switch uses 20 and 30, the message ends in "20". When nothing
// matches, message is left untouched.
bool CJXQ4700Setting::disableDeleteVlanIdCheck(QString &message, const QList<vlanData_t> &deleted)
{
    const QList<QByteArray> others = settingDisplay.getOtherJXQ4700MacAddr();
    settingDisplay.updateOtherJXQ4700MacAddr();
    QList<int> collected;
    // Takes an ID once, and only if it is among those to be deleted. VLAN 1 is passed over at
    // once.
    const auto collect = [&collected, &deleted](int vlanId) {
        if (vlanId == 1 || collected.contains(vlanId))
            return;
        for (const vlanData_t &v : deleted) {
            if (v.vlanId == vlanId) {
                collected.append(vlanId);
                return;
            }
        }
    };
    for (const QByteArray &mac : others) {
        nowData_Port_t record;
        CJXQ4700SettingData reset;
        reset.initNowDataPort(&record);
        // The record holds SETTING_PORT_COUNT port entries, so the count is clamped before the
        // call. The call gets the count by pointer and may change it, which is why it is clamped
        // again before the loop below.
        int ports = qBound(0, settingDisplay.getPortMax_OtherSw(mac), SETTING_PORT_COUNT);
        QList<vlanData_t> used;
        if (!settingDisplay.getTagVlanInf(mac, &ports, &record, used))
            continue;
        for (const vlanData_t &v : used)
            collect(v.vlanId);
        // Port entries the registry filled: an access VLAN, or a trunk VLAN the port joined.
        ports = qBound(0, ports, SETTING_PORT_COUNT);
        for (int p = 0; p < ports; ++p) {
            const tagVlanData_t &entry = record.tagVlan[size_t(p)];
            if (entry.accessVlan.vlanId > 1)
                collect(entry.accessVlan.vlanId);
            for (const vlanData_t &trunk : entry.trunkVlanList) {
                if (trunk.joinFlag == 1)
                    collect(trunk.vlanId);
            }
        }
    }
    if (collected.isEmpty())
        return false;
    // Sorting comes before the cut, so a list that is too long keeps its lowest IDs.
    std::sort(collected.begin(), collected.end());
    // At most the 32 places the message lists.
    collected = collected.mid(0, SETTING_LIST_MAX - 1);
    CJXQ4700SettingCommon texts;
    QString list;
    for (int i = 0; i < collected.size(); ++i)
        list += (i == 0 ? QStringLiteral("%1") : QStringLiteral(",%1")).arg(collected.at(i));
    message = texts.getMessageTable(SETTING_MESSAGE_VLAN_KEPT) + list;
    return true;
}
