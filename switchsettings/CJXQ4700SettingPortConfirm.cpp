// The confirmation of the port items: a box that names the port and lists the new
// values of the item as its details. Port items are not checked here; what the switch
// refuses is reported when the setting is sent.

#include "switchsettings/CJXQ4700Setting.h"
#include "switchsettings/CJXQ4700SettingEditorUi.h"

#include "common/SettingsGridTables.h"
#include "switchsettings/CJXQ4700SettingCommon.h"
#include "switchsettings/IQvzSettingEditorWindow.h"
#include "switchsettings/JXQ4700PortTab.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMessageBox>
#include <QRadioButton>

namespace {

// "name : value".
QString valueLine(const CJXQ4700SettingCommon &texts, const QString &name, const QString &value)
{
    // A single arg() call fills all places at once, so a percent sign followed by a digit inside
    // `name` or `value` is not taken for another place.
    return QStringLiteral("%1%2%3%2%4")
        .arg(name, texts.getOtherStringTable(OTHER_STRING_BLANK), texts.getOtherStringTable(OTHER_STRING_COLON), value);
}

} // namespace

// Builds the detail text from the widgets initRowPort made for the same item number and returns
// the answer of the box; onSettingOkSlot confirms on QMessageBox::Ok alone. A new item needs a
// case both here and in initRowPort, with the same row numbers.
int CJXQ4700Setting::showMessageBox_Port(int item)
{
    CJXQ4700SettingCommon texts;
    const QString lf = texts.getOtherStringTable(OTHER_STRING_LINE_FEED);
    const QString blank = texts.getOtherStringTable(OTHER_STRING_BLANK);
    const int port = m_port;
    const QString title = QStringLiteral("%1 (Port%2)").arg(itemLabel()->text()).arg(port);
    const QString message = texts.getOtherStringTable(OTHER_STRING_PORT) + blank + QString::number(port) + blank
                            + texts.getMessageTable(SETTING_MESSAGE_NAMED_CHANGE_AS_FOLLOWS);
    const bool jxq4700 = dispModelType() == 0;
    QString detail;
    // A value the user chose nothing for stays as the port tab shows it.
    const auto kept = [&](int row) {
        // Takes the text the port tab shows for the stored value and cuts off as many leading
        // characters as the tab's indent has; without a text the result is empty. The port number
        // counts from 1, the index into the record from 0.
        const std::optional<QString> text = PortValueText(row, portData, port - 1, dispModelType(),
                                                          settingDisplay.getSettingSwitchMaxFrameCounter());
        return text ? text->mid(PortTabIndent().size()) : QString();
    };

    switch (item) {
    case 1: {
        QStringList lines;
        for (int r = 1; r <= 8; ++r) {
            // initRowPort makes the widgets of all eight rows on both models and only hides some
            // on the JXQ4610, so the rows to list are told by the display map, not by a null
            // pointer.
            if (!jxq4700 && !IsSettingsGridRowShown(portRowDispMap(), r, 1))
                continue;
            const QString name = jxq4700 ? texts.getItemNameTablePort(r, false, false)
                                         : texts.getItemNameTablePort_JXQ4610(r, false, false);
            QString value;
            if (r == 3) {
                value = speedCombo && speedCombo->currentIndex() >= 0 ? speedCombo->currentText() : kept(3);
            } else {
                // Must match the choice in initRowPort, so that the box uses the words on the
                // radio buttons: row 7 takes word pair 3 on the JXQ4700 but pair 2 on the JXQ4610,
                // row 8 takes pair 3 on both.
                const int set = (r == 8 || (r == 7 && jxq4700)) ? 3 : 2;
                // The arrays are indexed by row - 1. A negative result means nothing is chosen,
                // which is how initRowPort leaves a value that was not read.
                const int use = pairValue(basicUseRadios[size_t(r - 1)], basicNotUseRadios[size_t(r - 1)]);
                value = use < 0 ? kept(r) : texts.getSelectRadiobuttonTable(set, use);
            }
            lines.append(valueLine(texts, name, value));
        }
        detail = lines.join(lf);
        break;
    }
    case 10: {
        const auto option = [&](int row, const QComboBox *combo) {
            // `row` picks both the text table and the stored value to fall back on; rows 11 and 12
            // share the shaping table.
            const int chosen = comboIndex(combo);
            if (chosen < 0)
                return kept(row);
            return row == 10 ? texts.getRemarkingTable(chosen) : texts.getShapingTable(chosen);
        };
        detail = valueLine(texts, texts.getItemNameTablePort(10, false, false), option(10, remarkingCombo));
        // The same model test as in initRowPort, which creates the shaping and policing combos for
        // this model alone.
        if (settingDisplay.getSettingModel() == MODELNAME_JXQ4700_24G) {
            detail += lf + valueLine(texts, texts.getItemNameTablePort(11, false, false), option(11, shapingCombo))
                      + lf + valueLine(texts, texts.getItemNameTablePort(12, false, false), option(12, policingCombo));
        }
        break;
    }
    case 14:
        // A mode that failed to read must be chosen: the switch is told the whole entry.
        if (jxq4700 && comboIndex(tagModeCombo) < 0)
            return runItemBox(title, texts.getMessageTable(SETTING_MESSAGE_NOT_SELECTED), QString(), true, false);
        if (jxq4700)
            tagVlanSetInfoMessage_JXQ4700(detail);
        else
            tagVlanSetInfoMessage_JXQ4610(detail);
        break;
    case 50: {
        QStringList groups;
        for (int g = 1; g <= m_maxPort; ++g) {
            // A membership left unknown is kept and not listed.
            if (groupValue(multipleVlanCheckBoxes[size_t(g - 1)]) == 1)
                groups.append(QString::number(g));
        }
        const QString name = texts.getItemNameTablePort(50, false, false);
        if (groups.isEmpty())
            detail = valueLine(texts, name, texts.getOtherStringTable(OTHER_STRING_NOT_JOINED));
        else
            detail = QStringLiteral("%1%2%3%2").arg(name, blank, texts.getOtherStringTable(OTHER_STRING_COLON))
                     + groups.join(texts.getOtherStringTable(OTHER_STRING_SEPARATOR));
        break;
    }
    case 75: {
        // The same bounds as in initRowPort, so each of the n slots has its combo and the index
        // stays inside the arrays.
        const int n = qBound(0, settingDisplay.getSettingSwitchMaxFrameCounter(), SETTING_FRAME_COUNTER_SLOTS);
        const auto block = [&](int nameRow, const std::array<QComboBox *, SETTING_FRAME_COUNTER_SLOTS> &combos,
                               bool transmit) {
            QString text = QStringLiteral("%1%2%3%2").arg(texts.getItemNameTablePort(nameRow, false, false), blank,
                                                          texts.getOtherStringTable(OTHER_STRING_COLON))
                           + lf + blank + blank;
            // Slot k of a block is grid row nameRow + k, so the third receive counter falls back
            // on row 82. The indent is added only while another slot follows; the block then ends
            // in a line feed, and the one put between the two blocks makes an empty line.
            for (int k = 0; k < n; ++k) {
                const int option = comboIndex(combos[size_t(k)]);
                if (option < 0)
                    text += kept(nameRow + k);
                else
                    text += transmit ? texts.getTxFrameCounterTable(option) : texts.getRxFrameCounterTable(option);
                text += lf;
                if (k + 1 < n)
                    text += blank + blank;
            }
            return text;
        };
        detail = QStringLiteral("%1%2%3").arg(block(75, txCounterCombos, true), lf, block(80, rxCounterCombos, false));
        break;
    }
    case 85:
        detail = comboIndex(poeClassCombo) < 0 ? kept(85) : texts.getPoeClassSettingTable(comboIndex(poeClassCombo));
        break;
    case 86:
        detail = getPoESupplyUsePointing() < 0 ? kept(86) : texts.getPoESupplyModeString(getPoESupplyUsePointing());
        break;
    default:
        // An item without a case shows no box and counts as cancelled, so the editor stays open.
        return QMessageBox::Cancel;
    }
    return runItemBox(title, message, detail, false, false);
}

// Reads the mode, access VLAN and boxes straight from the widgets; the caller has made sure that a
// mode is chosen. The access and trunk parts are both built first, and the mode decides at the end
// which are used.
void CJXQ4700Setting::tagVlanSetInfoMessage_JXQ4700(QString &text)
{
    CJXQ4700SettingCommon texts;
    const QString lf = texts.getOtherStringTable(OTHER_STRING_LINE_FEED);
    const QString blank = texts.getOtherStringTable(OTHER_STRING_BLANK);
    const QString colon = texts.getOtherStringTable(OTHER_STRING_COLON);
    const int mode = comboIndex(tagModeCombo);
    const QString modeLine =
        valueLine(texts, texts.getItemNameTablePort(14, false, false), texts.getTagVlanModeTable(mode)) + lf;

    QString accessLine;
    if (const vlanData_t *access = vlanAt(comboIndex(accessVlanCombo))) {
        accessLine = QStringLiteral("%1%2%3%2%4%2%5%6")
                         .arg(texts.getItemNameTablePort(15, false, false), blank, colon,
                              QString::number(access->vlanId), texts.getOtherStringTable(OTHER_STRING_NAME_LABEL),
                              access->vlanName)
                     + lf;
    } else {
        // No access VLAN chosen: the port keeps the one the switch has.
        const int stored = portData.tagVlan[size_t(qBound(0, m_port - 1, SETTING_PORT_COUNT - 1))].accessVlan.registNum;
        accessLine = valueLine(texts, texts.getItemNameTablePort(15, false, false),
                               texts.getOtherStringTable(stored == SETTING_VALUE_READING ? OTHER_STRING_READING
                                                                                         : OTHER_STRING_READ_FAILED))
                     + lf;
    }
    QString trunkLines;
    // The record's list serves only to tell a membership still being read from a failed one. It is
    // matched by position with m_trunkList and the check boxes and may be shorter, hence the size
    // test below.
    const QList<vlanData_t> &stored = portData.tagVlan[size_t(qBound(0, m_port - 1, SETTING_PORT_COUNT - 1))].trunkVlanList;
    for (int i = 0; i < m_trunkList.size(); ++i) {
        const vlanData_t &entry = m_trunkList.at(i);
        // A membership left unknown is kept: it reads as the port tab shows it.
        const int joined = groupValue(trunkCheckBoxes[size_t(i)]);
        const QString membership =
            joined >= 0 ? texts.getTagVlanTrunkJoinLeaveTable(joined)
                        : texts.getOtherStringTable(i < stored.size() && stored.at(i).joinFlag == SETTING_VALUE_READING
                                                        ? OTHER_STRING_READING
                                                        : OTHER_STRING_READ_FAILED);
        trunkLines += QStringLiteral("%1%2%3%2%4%2%5%6%2%7")
                          .arg(texts.getItemNameTablePort(16, false, false), blank, colon, QString::number(entry.vlanId),
                               texts.getOtherStringTable(OTHER_STRING_NAME_LABEL), entry.vlanName, membership)
                      + lf;
    }
    // Lists what tagVlanModeChanged leaves enabled: mode 1 disables the trunk boxes, mode 2 the
    // access combo, and any other mode uses both parts.
    if (mode == 1)
        text = modeLine + accessLine;
    else if (mode == 2)
        text = modeLine + trunkLines;
    else
        text = modeLine + accessLine + trunkLines;
}

// Unlike the JXQ4700 text, this one is taken from accessModeEntry and trunkModeEntry, which the
// VLAN and check-box slots update, and not from the VLAN widgets.
void CJXQ4700Setting::tagVlanSetInfoMessage_JXQ4610(QString &text)
{
    const int shown = comboIndex(tagModeCombo);
    if (shown != 0 && shown != 1)
        return;
    CJXQ4700SettingCommon texts;
    const QString lf = texts.getOtherStringTable(OTHER_STRING_LINE_FEED);
    const QString blank = texts.getOtherStringTable(OTHER_STRING_BLANK);
    const QString colon = texts.getOtherStringTable(OTHER_STRING_COLON);
    const tagVlanData_t &entry = shown == 0 ? accessModeEntry : trunkModeEntry;
    const int mode = entry.mode == 1 ? 1 : 0;
    // This model has no mode with both parts, so its modes 0 and 1 are entries 1 and 2 of the
    // shared table: access and trunk, as the JXQ4700 text uses them.
    QString result =
        valueLine(texts, texts.getItemNameTablePort(14, false, false), texts.getTagVlanModeTable(mode + 1)) + lf;
    // VLAN ID 0 stands for no VLAN: tagAccessVlanChanged_JXQ4610 stores it when the first entry of
    // the combo is chosen in trunk mode. Otherwise ID 10 with the name lab gives 10(lab).
    const QString vlan = entry.accessVlan.vlanId == 0
                             ? QStringLiteral("none")
                             : QStringLiteral("%1(%2)").arg(entry.accessVlan.vlanId).arg(entry.accessVlan.vlanName);
    result += valueLine(texts, texts.getPortTableRowNameAccessVlan(mode), vlan) + lf;
    if (mode == 1) {
        const int count = qMin(int(entry.trunkVlanList.size()), SETTING_LIST_MAX);
        for (int i = 0; i < count; ++i) {
            const vlanData_t &trunk = entry.trunkVlanList.at(i);
            // Members and non-members are both listed; a join flag other than 1 reads as not
            // joined.
            result += QStringLiteral("%1%2%3%2%4(%5)%2%6")
                          .arg(texts.getItemNameTablePort(16, false, false), blank, colon,
                               QString::number(trunk.vlanId), trunk.vlanName,
                               texts.getTagVlanTrunkJoinLeaveTable(trunk.joinFlag == 1 ? 1 : 0))
                      + lf;
        }
    }
    text = result;
}
