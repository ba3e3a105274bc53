// The rows of the tag-VLAN port item, one builder per switch family, and the JXQ4610
// mode change that refills the VLAN combo and restores each mode's pending choice.
//
// Every text, box and value comes from the editor's one VLAN list (and, for the
// JXQ4700 family, its one trunk list), so combo positions, box positions and list
// positions are the same numbers.

#include "switchsettings/CJXQ4700Setting.h"
#include "switchsettings/CJXQ4700SettingEditorUi.h"

#include "switchsettings/CJXQ4700SettingCommon.h"
#include "switchsettings/IQvzSettingEditorWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QTableWidget>

namespace {

const char kComboStyle[] = "QComboBox:editable{ background:white; } QComboBox:!editable{ background:lightGray; } "
                           "QComboBox QAbstractItemView {background:white}";

// Gives "20(Sales)" for id 20 named Sales. tagVlanModeChanged_JXQ4610 fills the combo with this
// text and also searches it by this text, so the format has to stay in this one place.
QString text4610(const vlanData_t &entry)
{
    return QStringLiteral("%1(%2)").arg(entry.vlanId).arg(entry.vlanName);
}

using BoxSlot = void (CJXQ4700Setting::*)(int);
// stateChanged tells a slot the new state but not which box sent it, so each position has a slot
// of its own: element 0 is Checkbox01 and belongs to the first VLAN row. The order of the entries
// is therefore the meaning of the table.
const BoxSlot kBoxSlots[SETTING_LIST_MAX] = {
    &CJXQ4700Setting::onStateChangeTagVlanIDCheckbox01, &CJXQ4700Setting::onStateChangeTagVlanIDCheckbox02,
    &CJXQ4700Setting::onStateChangeTagVlanIDCheckbox03, &CJXQ4700Setting::onStateChangeTagVlanIDCheckbox04,
    &CJXQ4700Setting::onStateChangeTagVlanIDCheckbox05, &CJXQ4700Setting::onStateChangeTagVlanIDCheckbox06,
    &CJXQ4700Setting::onStateChangeTagVlanIDCheckbox07, &CJXQ4700Setting::onStateChangeTagVlanIDCheckbox08,
    &CJXQ4700Setting::onStateChangeTagVlanIDCheckbox09, &CJXQ4700Setting::onStateChangeTagVlanIDCheckbox10,
    &CJXQ4700Setting::onStateChangeTagVlanIDCheckbox11, &CJXQ4700Setting::onStateChangeTagVlanIDCheckbox12,
    &CJXQ4700Setting::onStateChangeTagVlanIDCheckbox13, &CJXQ4700Setting::onStateChangeTagVlanIDCheckbox14,
    &CJXQ4700Setting::onStateChangeTagVlanIDCheckbox15, &CJXQ4700Setting::onStateChangeTagVlanIDCheckbox16,
    &CJXQ4700Setting::onStateChangeTagVlanIDCheckbox17, &CJXQ4700Setting::onStateChangeTagVlanIDCheckbox18,
    &CJXQ4700Setting::onStateChangeTagVlanIDCheckbox19, &CJXQ4700Setting::onStateChangeTagVlanIDCheckbox20,
    &CJXQ4700Setting::onStateChangeTagVlanIDCheckbox21, &CJXQ4700Setting::onStateChangeTagVlanIDCheckbox22,
    &CJXQ4700Setting::onStateChangeTagVlanIDCheckbox23, &CJXQ4700Setting::onStateChangeTagVlanIDCheckbox24,
    &CJXQ4700Setting::onStateChangeTagVlanIDCheckbox25, &CJXQ4700Setting::onStateChangeTagVlanIDCheckbox26,
    &CJXQ4700Setting::onStateChangeTagVlanIDCheckbox27, &CJXQ4700Setting::onStateChangeTagVlanIDCheckbox28,
    &CJXQ4700Setting::onStateChangeTagVlanIDCheckbox29, &CJXQ4700Setting::onStateChangeTagVlanIDCheckbox30,
    &CJXQ4700Setting::onStateChangeTagVlanIDCheckbox31, &CJXQ4700Setting::onStateChangeTagVlanIDCheckbox32,
    &CJXQ4700Setting::onStateChangeTagVlanIDCheckbox33};

} // namespace

// The three kinds of row the two builders share: a combo in row 14 or 15, a box per row.
static QComboBox *tagCombo(QWidget *cell)
{
    // The cell has to come with a layout. Dropping its alignment lets the combo stretch over the
    // cell, less 15 pixels at either side.
    cell->layout()->setAlignment(Qt::Alignment());
    cell->layout()->setContentsMargins(15, 0, 15, 0);
    auto *combo = new QComboBox(cell);
    combo->setStyleSheet(QString::fromLatin1(kComboStyle));
    cell->layout()->addWidget(combo);
    return combo;
}

// The cell becomes the box's parent and deletes it. Text colours are set for all three palette
// groups so that a disabled box, as in the JXQ4610 access mode, turns dark gray whatever the
// inherited palette says.
static QCheckBox *tagBox(QWidget *cell, const QString &text)
{
    auto *box = new QCheckBox(text, cell);
    QPalette palette = box->palette();
    palette.setColor(QPalette::Active, QPalette::WindowText, Qt::black);
    palette.setColor(QPalette::Inactive, QPalette::WindowText, Qt::black);
    palette.setColor(QPalette::Disabled, QPalette::WindowText, Qt::darkGray);
    box->setPalette(palette);
    cell->layout()->addWidget(box);
    return box;
}

// Builds the mode, access VLAN and trunk rows from row on, connects the mode combo, then shows the
// port's stored values. rowCount returns the rows used, two combos plus one per trunk candidate,
// so 3 candidates give 5.
void CJXQ4700Setting::createTagVlanSettingObject_JXQ4700(QTableWidget *table, int row, int &rowCount)
{
    CJXQ4700SettingCommon texts;
    const auto white = [table](int r) {
        if (QTableWidgetItem *value = table->item(r, 2))
            value->setBackground(QColor(255, 255, 255));
    };
    tagModeCombo = tagCombo(valueCell(table, row));
    for (int i = 0; i <= 2; ++i)
        tagModeCombo->addItem(texts.getTagVlanModeTable(i));
    white(row);
    accessVlanCombo = tagCombo(valueCell(table, row + 1));
    // The first option is fixed text and the loop starts at 1, so position 0 of m_vlanList has to
    // be the default VLAN for options and list to line up.
    accessVlanCombo->addItem(QStringLiteral("default[VID=1]"));
    for (int i = 1; i < m_vlanList.size(); ++i)
        accessVlanCombo->addItem(
            QStringLiteral("%1[VID=%2]").arg(m_vlanList.at(i).vlanName).arg(m_vlanList.at(i).vlanId));
    white(row + 1);
    combineCell_Port(table, row + 2);

    const int m = m_trunkList.size();
    rowCount = m < 1 ? 2 : m + 2;
    for (int i = 0; i < m; ++i) {
        QWidget *cell = valueCell(table, row + 2 + i);
        const vlanData_t &candidate = m_trunkList.at(i);
        trunkCheckBoxes[size_t(i)] =
            tagBox(cell, QStringLiteral("%1[VID=%2]").arg(candidate.vlanName).arg(candidate.vlanId));
        white(row + 2 + i);
    }
    // Connected before the stored mode is set, so a stored option other than 0 runs
    // tagVlanModeChanged with the combos and boxes already built. Option 0 is current since the
    // first addItem and sends no signal.
    connect(tagModeCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &CJXQ4700Setting::tagVlanModeChanged);

    const int index = m_port - 1;
    const tagVlanData_t &stored = portData.tagVlan[size_t(index)];
    // A mode or access VLAN that failed to read selects no option: the access VLAN is
    // then kept, and a mode must be chosen before OK.
    tagModeCombo->setCurrentIndex(TagModeOptionOfStored_JXQ4700(stored.mode));
    // This family finds the access VLAN by registNum, the JXQ4610 builder by VLAN id. No match
    // leaves -1, a combo with nothing selected.
    int position = -1;
    for (int i = 0; i < m_vlanList.size(); ++i) {
        if (m_vlanList.at(i).registNum == stored.accessVlan.registNum) {
            position = i;
            break;
        }
    }
    accessVlanCombo->setCurrentIndex(position);
    // Marks pair with boxes by position; with 4 stored marks and 3 boxes the fourth is ignored. A
    // joinFlag other than 0 or 1 shows the box as not read.
    const int marks = qMin(int(stored.trunkVlanList.size()), m);
    for (int i = 0; i < marks; ++i) {
        const int joined = stored.trunkVlanList.at(i).joinFlag;
        if (joined == 1)
            trunkCheckBoxes[size_t(i)]->setChecked(true);
        else if (joined != 0)
            showMembershipNotRead(trunkCheckBoxes[size_t(i)]);
    }
}

// Offers two modes and takes its trunk boxes from m_vlanList itself, so the default VLAN has a box
// too. The mode handler has to run before the access VLAN and the marks are set, because it
// refills the combo and clears the boxes.
void CJXQ4700Setting::createTagVlanSettingObject_JXQ4610(QTableWidget *table, int row, int &rowCount)
{
    CJXQ4700SettingCommon texts;
    const auto white = [table](int r) {
        if (QTableWidgetItem *value = table->item(r, 2))
            value->setBackground(QColor(255, 255, 255));
    };
    tagModeCombo = tagCombo(valueCell(table, row));
    tagModeCombo->addItem(texts.getTagVlanModeTable(1));
    tagModeCombo->addItem(texts.getTagVlanModeTable(2));
    white(row);
    accessVlanCombo = tagCombo(valueCell(table, row + 1));
    accessVlanCombo->addItem(QStringLiteral("1(default)"));
    for (int i = 1; i < m_vlanList.size(); ++i)
        accessVlanCombo->addItem(text4610(m_vlanList.at(i)));
    white(row + 1);
    combineCell_Port(table, row + 2);

    const int n = m_vlanList.size();
    rowCount = n < 1 ? 2 : n + 2;
    for (int i = 0; i < n; ++i) {
        trunkCheckBoxes[size_t(i)] = tagBox(valueCell(table, row + 2 + i), text4610(m_vlanList.at(i)));
        white(row + 2 + i);
    }

    connect(tagModeCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &CJXQ4700Setting::tagVlanModeChanged_JXQ4610);
    connect(accessVlanCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &CJXQ4700Setting::tagAccessVlanChanged_JXQ4610);
    for (int i = 0; i < n; ++i)
        connect(trunkCheckBoxes[size_t(i)], &QCheckBox::stateChanged, this, kBoxSlots[i]);

    const tagVlanData_t &stored = portData.tagVlan[size_t(m_port - 1)];
    const int mode = TagModeOptionOfStored_JXQ4610(stored.mode);
    {
        // The signal is held back so that the handler runs once, by the direct call below. Relying
        // on the signal would skip the refill when the stored mode is option 0, which is already
        // current.
        const QSignalBlocker blocker(tagModeCombo);
        tagModeCombo->setCurrentIndex(mode);
    }
    tagVlanModeChanged_JXQ4610(mode);

    // List position 2 becomes option 3 in trunk mode and option 2 in access mode. An id missing
    // from the list falls back to option 0.
    int position = -1;
    for (int i = 0; i < n; ++i) {
        if (m_vlanList.at(i).vlanId == stored.accessVlan.vlanId) {
            position = i;
            break;
        }
    }
    // Trunk mode's options begin with "none".
    accessVlanCombo->setCurrentIndex(position < 0 ? 0 : (mode == 1 ? position + 1 : position));

    for (const vlanData_t &trunk : stored.trunkVlanList) {
        if (trunk.joinFlag != 1)
            continue;
        // Marks are matched by id, so their order in the stored list does not matter. A joined
        // VLAN that is not in m_vlanList has no box and is skipped.
        for (int i = 0; i < n; ++i) {
            if (m_vlanList.at(i).vlanId == trunk.vlanId) {
                trunkCheckBoxes[size_t(i)]->setChecked(true);
                break;
            }
        }
    }
}

// Switches the rows between access (0) and trunk (1) and brings back the choice kept in
// accessModeEntry or trunkModeEntry. Another index, such as -1 for no mode, changes nothing but
// the combo's enabled state.
void CJXQ4700Setting::tagVlanModeChanged_JXQ4610(int currentIdx)
{
    if (!accessVlanCombo)
        return;
    CJXQ4700SettingCommon texts;
    accessVlanCombo->setEnabled(true);
    const int n = m_vlanList.size();
    QTableWidgetItem *rowName = portTable()->item(15, 1);

    // An entry with id 0 and name none reads "0(none)" here, which does not match the plain "none"
    // option; the fallback then lands on option 0 all the same.
    const auto findOption = [this](const vlanData_t &vlan) { return accessVlanCombo->findText(text4610(vlan), Qt::MatchExactly | Qt::MatchCaseSensitive); };

    if (currentIdx == 1) {
        {
            // Clearing and refilling would otherwise call tagAccessVlanChanged_JXQ4610 with
            // passing indexes before the pending choice is read. Only the combo is blocked: a box
            // that loses its mark still calls its slot.
            const QSignalBlocker blocker(accessVlanCombo);
            for (int i = 0; i < n; ++i) {
                trunkCheckBoxes[size_t(i)]->setEnabled(true);
                trunkCheckBoxes[size_t(i)]->setChecked(false);
            }
            if (rowName)
                rowName->setText(QStringLiteral("    ") + texts.getPortTableRowNameAccessVlan(1));
            accessVlanCombo->clear();
            accessVlanCombo->addItem(QStringLiteral("none"));
            for (const vlanData_t &entry : m_vlanList)
                accessVlanCombo->addItem(text4610(entry));
        }
        trunkModeEntry.mode = 1;
        int option = findOption(trunkModeEntry.accessVlan);
        if (option < 0) {
            trunkModeEntry.accessVlan.vlanId = 0;
            trunkModeEntry.accessVlan.vlanName = QStringLiteral("none");
            option = 0;
        }
        // The refilled combo already stands on option 0, so choosing 0 sends no signal; that is
        // why the entry was set to none by hand above.
        accessVlanCombo->setCurrentIndex(option);
        const int marks = qMin(int(trunkModeEntry.trunkVlanList.size()), n);
        for (int i = 0; i < marks; ++i) {
            if (trunkModeEntry.trunkVlanList.at(i).joinFlag == 1)
                trunkCheckBoxes[size_t(i)]->setChecked(true);
        }
    } else if (currentIdx == 0) {
        {
            const QSignalBlocker blocker(accessVlanCombo);
            for (int i = 0; i < n; ++i) {
                trunkCheckBoxes[size_t(i)]->setEnabled(false);
                trunkCheckBoxes[size_t(i)]->setChecked(false);
            }
            if (rowName)
                rowName->setText(QStringLiteral("    ") + texts.getPortTableRowNameAccessVlan(0));
            accessVlanCombo->clear();
            for (const vlanData_t &entry : m_vlanList)
                accessVlanCombo->addItem(text4610(entry));
        }
        accessModeEntry.mode = 0;
        int option = findOption(accessModeEntry.accessVlan);
        if (option < 0) {
            if (const vlanData_t *first = vlanAt(0)) {
                accessModeEntry.accessVlan.vlanId = first->vlanId;
                accessModeEntry.accessVlan.vlanName = first->vlanName;
            }
            option = 0;
        }
        accessVlanCombo->setCurrentIndex(option);
    }
}
