// The item editor's rows of the switch items: the widgets of each item, their limits,
// options and initial values, and the title above the table.

#include "switchsettings/CJXQ4700Setting.h"

#include "common/SettingsGridTables.h"
#include "switchsettings/CJXQ4700SettingCommon.h"
#include "switchsettings/IQvzSettingEditorWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

const char kLineEditStyle[] = "QLineEdit { border: 2px solid gray; border-radius: 1px; background:white;}";
const char kBlackStyle[] = "color:black;";

// A length of 32767 is QLineEdit's own default, so the number fields that pass it are limited by
// their validator and not by their length.
QLineEdit *lineEdit(QWidget *parent, int maxLength)
{
    auto *edit = new QLineEdit(parent);
    edit->setMaxLength(maxLength);
    edit->setStyleSheet(QString::fromLatin1(kLineEditStyle));
    return edit;
}

// The black text is set explicitly because the cells are painted white; with a light palette text
// the label would be hard to see.
QRadioButton *radio(QWidget *parent, const QString &text)
{
    auto *button = new QRadioButton(text, parent);
    button->setStyleSheet(QString::fromLatin1(kBlackStyle));
    return button;
}

QLabel *label(QWidget *parent, const QString &text)
{
    auto *l = new QLabel(text, parent);
    l->setStyleSheet(QString::fromLatin1(kBlackStyle));
    return l;
}

// A pair of radios side by side in a cell; checked is the one to check, none for null.
void radioPair(QWidget *cell, QRadioButton *a, QRadioButton *b, int spacing, QRadioButton *checked)
{
    // The cast is unchecked: the cell must come from valueCell, which installs a box layout. A
    // cell from vlanValueCell has no layout at this point, and the calls below would use a null
    // pointer.
    auto *layout = static_cast<QBoxLayout *>(cell->layout());
    layout->setSpacing(spacing);
    layout->addWidget(a);
    layout->addWidget(b);
    if (checked)
        checked->setChecked(true);
}

// The radio of a stored two-way value: `one` for 1, `zero` for 0, none for a value that
// was not read or has no radio, so that it is kept unless the user picks one.
QRadioButton *radioOfValue(int value, QRadioButton *one, QRadioButton *zero)
{
    return value == 1 ? one : value == 0 ? zero : nullptr;
}

// The two-line cell of one VLAN: "VLAN ID : " beside its ID widget, "名前 : " beside its
// name edit. A grid keeps each value level with its label whatever the font's size.
void vlanCell(QWidget *parent, const QString &idLabel, const QString &nameLabel, QWidget *idWidget, QLineEdit *nameEdit)
{
    // The parent must not have a layout yet, since a widget accepts just one. That is why VLAN
    // rows are made with vlanValueCell instead of valueCell. Adding the widgets to the grid also
    // makes them children of the parent.
    auto *grid = new QGridLayout(parent);
    grid->setContentsMargins(18, 6, 10, 6);
    grid->setHorizontalSpacing(4);
    grid->setVerticalSpacing(2);
    grid->addWidget(label(parent, idLabel), 0, 0);
    grid->addWidget(label(parent, nameLabel), 1, 0);
    grid->addWidget(idWidget, 0, 1, Qt::AlignLeft);
    grid->addWidget(nameEdit, 1, 1);
    grid->setColumnStretch(1, 1);
}

} // namespace

// Brings back one row after initRowSwitch has hidden the whole table. Column 1 holds the name and
// column 2 the value; a cell without an item is skipped.
void CJXQ4700Setting::showRow(QTableWidget *table, int row)
{
    table->setRowHidden(row, false);
    if (QTableWidgetItem *name = table->item(row, 1))
        name->setBackground(QColor(240, 240, 240));
    if (QTableWidgetItem *value = table->item(row, 2))
        value->setBackground(QColor(255, 255, 255));
}

// Like valueCell, but leaves the cell without a layout, so that vlanCell can install its grid.
QWidget *CJXQ4700Setting::vlanValueCell(QTableWidget *table, int row)
{
    auto *cell = new QWidget(this);
    cell->setStyleSheet(QStringLiteral("background: white;"));
    table->setCellWidget(row, 2, cell);
    showRow(table, row);
    return cell;
}

// Puts a white container with a left-aligned box layout into the value column and shows the row.
// Callers reach the layout through cell->layout() and adjust its margins, spacing or alignment
// there. The vertical flag stacks the widgets instead of placing them side by side.
QWidget *CJXQ4700Setting::valueCell(QTableWidget *table, int row, bool vertical)
{
    auto *cell = new QWidget(this);
    cell->setStyleSheet(QStringLiteral("background: white;"));
    QBoxLayout *layout = vertical ? static_cast<QBoxLayout *>(new QVBoxLayout(cell))
                                  : static_cast<QBoxLayout *>(new QHBoxLayout(cell));
    layout->setAlignment(Qt::AlignLeft);
    layout->setContentsMargins(15, 0, 0, 0);
    // The table takes ownership of the cell, and replacing or removing it deletes the widgets
    // inside as well.
    table->setCellWidget(row, 2, cell);
    showRow(table, row);
    return cell;
}

// Builds the editor for one item: hides everything, then lets the item's case create its widgets,
// show its rows and fill in the current values. The widgets are kept in members, which
// showMessageBox_Switch reads on OK, so a widget that is not created here is a null pointer there.
void CJXQ4700Setting::initRowSwitch(QTableWidget *table, int item)
{
    CJXQ4700SettingCommon texts;
    for (int row = 0; row < SETTINGS_SWITCH_GRID_ROWS; ++row)
        combineCell_Switch(table, row);
    // Hiding has to come before the switch, because showRow, called through the cell helpers,
    // makes the item's own rows visible again. Column 3 holds the delete boxes and is shown again
    // by item 35 alone.
    for (int row = 0; row < table->rowCount(); ++row)
        table->setRowHidden(row, true);
    table->setColumnHidden(3, true);

    const cellFormat_t format = SettingsGridCellFormat(switchRowFormatMap(), item);
    // A starting value of at least 1. The cases below replace it with their own count, so it
    // reaches the resize call only for an item without a case.
    int rowCount = format.buttonRowSpan > 0 ? format.buttonRowSpan : 1;
    int sizingRow = item;
    QString title;
    // The title table is not numbered like the grid throughout: item 6 takes title 5, item 9 takes
    // 8 and item 35 takes 34, while items such as 4 and 68 use their own number.
    const auto itemTitle = [&](int row) { return texts.getItemNameTableSwitch(row, false, false); };

    switch (item) {
    case 0: {
        title = itemTitle(0);
        QWidget *cell = valueCell(table, 0);
        // Clears the left alignment from valueCell, so that the edit stretches over the width of
        // the cell instead of keeping its preferred size.
        cell->layout()->setAlignment(Qt::Alignment());
        cell->layout()->setContentsMargins(15, 0, 15, 0);
        nameEdit = lineEdit(cell, 32);
        // Admits letters, digits, hyphen and underscore. The validator matches the whole text, and
        // an empty field still counts as an unfinished entry, so the user can clear it; OK then
        // describes the default name.
        nameEdit->setValidator(new QRegularExpressionValidator(
            QRegularExpression(QStringLiteral("[0-9a-zA-Z-_]{1,32}")), nameEdit));
        cell->layout()->addWidget(nameEdit);
        QString name = settingDisplay.SettingSwitchSysName();
        // Without a stored name the field starts with model and serial joined by an underscore, so
        // "AB" and "12" give "AB_12". setText does not run the validator, but it does cut the text
        // at the edit's 32 characters.
        if (name.isEmpty())
            name = QStringLiteral("%1_%2").arg(settingDisplay.SettingSwitchModelName(),
                                               settingDisplay.SettingSwitchSerialNumber());
        nameEdit->setText(name);
        rowCount = 1;
        break;
    }
    case 1:
    case 2: {
        title = itemTitle(item);
        QWidget *cell = valueCell(table, item);
        cell->layout()->setAlignment(Qt::Alignment());
        cell->layout()->setContentsMargins(15, 0, 15, 0);
        QLineEdit *edit = lineEdit(cell, 128);
        cell->layout()->addWidget(edit);
        // Both items share the widget code, and the one that is open decides which member receives
        // the edit. The other member is not set by this call.
        if (item == 1) {
            labelEdit = edit;
            edit->setText(settingDisplay.SettingSwitchLabel());
        } else {
            commentEdit = edit;
            edit->setText(settingDisplay.SettingSwitchComment());
        }
        rowCount = 1;
        break;
    }
    case 4: {
        title = itemTitle(4);
        QWidget *cell = valueCell(table, 4);
        normalModeRadio = radio(cell, texts.getSelectRadiobuttonTable(0, 0));
        economyModeRadio = radio(cell, texts.getSelectRadiobuttonTable(0, 1));
        // Economy is passed as the radio for 1 and normal as the one for 0, although normal stands
        // first on screen. A stored 1 therefore checks the second radio.
        radioPair(cell, normalModeRadio, economyModeRadio, 50,
                  radioOfValue(settingDisplay.SettingSwitchEnergySaving(), economyModeRadio, normalModeRadio));
        rowCount = 1;
        break;
    }
    case 6: {
        title = itemTitle(5);
        QWidget *countCell = valueCell(table, 6);
        countCell->layout()->setSpacing(10);
        loopCountEdit = lineEdit(countCell, 32767);
        loopCountEdit->setFixedWidth(50);
        loopCountEdit->setAlignment(Qt::AlignLeft);
        // While typing, the validator lets through a 1 or 2 as the start of a longer number, so OK
        // checks the lower limit of 3 again.
        loopCountEdit->setValidator(new QIntValidator(3, 65535, loopCountEdit));
        countCell->layout()->addWidget(loopCountEdit);
        countCell->layout()->addWidget(label(countCell, texts.getOtherStringTable(OTHER_STRING_MOVE_THRESHOLD_UNIT)));

        // The item spans two grid rows: the count in row 6 and the action in row 7. Both radios
        // share this cell as parent, which makes them exclude each other.
        QWidget *actionCell = valueCell(table, 7, true);
        actionCell->layout()->setContentsMargins(15, 0, 0, 0);
        actionCell->layout()->setSpacing(50);
        autoRecoveryRadio = radio(actionCell, texts.getSelectRadiobuttonTable(1, 2));
        noShutdownRadio = radio(actionCell, texts.getSelectRadiobuttonTable(1, 0));
        actionCell->layout()->addWidget(autoRecoveryRadio);
        actionCell->layout()->addWidget(noShutdownRadio);
        // Between the two radios, outside the layout: the time belongs to the upper choice.
        recoveryTimeEdit = lineEdit(actionCell, 32767);
        // Placed by fixed coordinates, in the 50 pixel gap that the layout leaves between the two
        // radios. A change to the spacing or the margins has to move this edit and its unit label
        // too.
        recoveryTimeEdit->setGeometry(50, 35, 50, 20);
        recoveryTimeEdit->setValidator(new QIntValidator(1, 86400, recoveryTimeEdit));
        QLabel *unit = label(actionCell, texts.getOtherStringTable(OTHER_STRING_RECOVERY_TIME_UNIT));
        unit->setGeometry(120, 35, 240, 15);

        // A value that failed to read shows no choice and an empty field: it is kept
        // unless the user enters one.
        if (switchData.loopDetectLinkdown == 2)
            autoRecoveryRadio->setChecked(true);
        else if (switchData.loopDetectLinkdown == 0)
            noShutdownRadio->setChecked(true);
        // A stored 0 is shown as "0", while a negative value leaves the field empty, which marks
        // it as not entered. The recovery time below follows the same rule.
        if (switchData.loopDetectCount >= 0)
            loopCountEdit->setText(QString::number(switchData.loopDetectCount));
        if (switchData.loopRecoveryTimer >= 0)
            recoveryTimeEdit->setText(QString::number(switchData.loopRecoveryTimer));
        rowCount = 4;
        break;
    }
    case 9: {
        title = itemTitle(8);
        QWidget *useCell = valueCell(table, 9);
        mirroringUseRadio = radio(useCell, texts.getSelectRadiobuttonTable(2, 1));
        mirroringNotUseRadio = radio(useCell, texts.getSelectRadiobuttonTable(2, 0));
        // Passes no radio to check: the stored choice is set further down, once the port rows have
        // been built.
        radioPair(useCell, mirroringUseRadio, mirroringNotUseRadio, 70, nullptr);
        using Slot = void (CJXQ4700Setting::*)(bool);
        // One slot per port, in port order, since the toggled signal carries a bool but not the
        // port. The table must have as many entries as there can be ports, because m_maxPort
        // bounds the index below.
        static const Slot toggledSlots[SETTING_PORT_COUNT] = {
            &CJXQ4700Setting::onSnifaPortRadiobuttonToggled1,  &CJXQ4700Setting::onSnifaPortRadiobuttonToggled2,
            &CJXQ4700Setting::onSnifaPortRadiobuttonToggled3,  &CJXQ4700Setting::onSnifaPortRadiobuttonToggled4,
            &CJXQ4700Setting::onSnifaPortRadiobuttonToggled5,  &CJXQ4700Setting::onSnifaPortRadiobuttonToggled6,
            &CJXQ4700Setting::onSnifaPortRadiobuttonToggled7,  &CJXQ4700Setting::onSnifaPortRadiobuttonToggled8,
            &CJXQ4700Setting::onSnifaPortRadiobuttonToggled9,  &CJXQ4700Setting::onSnifaPortRadiobuttonToggled10,
            &CJXQ4700Setting::onSnifaPortRadiobuttonToggled11, &CJXQ4700Setting::onSnifaPortRadiobuttonToggled12,
            &CJXQ4700Setting::onSnifaPortRadiobuttonToggled13, &CJXQ4700Setting::onSnifaPortRadiobuttonToggled14,
            &CJXQ4700Setting::onSnifaPortRadiobuttonToggled15, &CJXQ4700Setting::onSnifaPortRadiobuttonToggled16,
            &CJXQ4700Setting::onSnifaPortRadiobuttonToggled17, &CJXQ4700Setting::onSnifaPortRadiobuttonToggled18,
            &CJXQ4700Setting::onSnifaPortRadiobuttonToggled19, &CJXQ4700Setting::onSnifaPortRadiobuttonToggled20,
            &CJXQ4700Setting::onSnifaPortRadiobuttonToggled21, &CJXQ4700Setting::onSnifaPortRadiobuttonToggled22,
            &CJXQ4700Setting::onSnifaPortRadiobuttonToggled23, &CJXQ4700Setting::onSnifaPortRadiobuttonToggled24};
        // Port p sits in grid row 9 + p and at index p - 1 of the member arrays: port 1 is row 10
        // and index 0, directly below the use row 9.
        for (int p = 1; p <= m_maxPort; ++p) {
            QWidget *cell = valueCell(table, 9 + p);
            cell->layout()->setSpacing(50);
            QRadioButton *sniffer = radio(cell, texts.getPortMirroringTable(0));
            auto *combo = new QComboBox(cell);
            combo->setStyleSheet(QStringLiteral("QComboBox:editable{ background:white; } QComboBox:!editable{ "
                                                "background:lightGray; } QComboBox QAbstractItemView {background:white}"));
            // Table entries 1 to 4 become combo indexes 0 to 3, the same numbers mirroringSrc
            // stores. Entry 0 is the sniffer's label. showMessageBox_Switch relies on this shift
            // when it turns an index back into text.
            for (int option = 1; option <= 4; ++option)
                combo->addItem(texts.getPortMirroringTable(option));
            cell->layout()->addWidget(sniffer);
            cell->layout()->addWidget(combo);
            snifferRadios[size_t(p - 1)] = sniffer;
            directionCombos[size_t(p - 1)] = combo;
            // The sniffer radios sit in separate cells, so Qt's exclusion among radios with the
            // same parent does not link them. Each reports its change to the slot of its port
            // instead.
            connect(sniffer, &QRadioButton::toggled, this, toggledSlots[p - 1]);
        }
        // A use or sniffer port that failed to read, or a sniffer port the switch names
        // outside this switch's ports (no index), checks no radio: it is kept as the
        // switch has it unless the user picks one.
        if (QRadioButton *use = radioOfValue(switchData.mirroringUse, mirroringUseRadio, mirroringNotUseRadio))
            use->setChecked(true);
        // Checking the radio fires its toggled slot at once, so this waits until the widgets of
        // all ports exist. The port number is 1-based and the array 0-based.
        const int dest = switchData.mirroringDestPort;
        if (dest >= 1 && dest <= m_maxPort)
            snifferRadios[size_t(dest - 1)]->setChecked(true);
        for (int p = 1; p <= m_maxPort; ++p) {
            const int direction = switchData.mirroringSrc[size_t(p - 1)];
            // Stored values 0 to 3 select the option with the same index. Any other value except
            // the reading marker clears the selection with -1, and OK then lists the port under no
            // direction.
            if (direction != SETTING_VALUE_READING)
                directionCombos[size_t(p - 1)]->setCurrentIndex(direction >= 0 && direction <= 3 ? direction : -1);
        }
        // The use row plus one row per port: 8 ports give 9 rows.
        rowCount = m_maxPort + 1;
        break;
    }
    case 34: {
        title = texts.getOtherStringTable(OTHER_STRING_VLAN_ID_CREATE);
        const int n = m_vlanList.size();
        // The window opens this item only while a row is free; a full list shows none and
        // its OK answers with the limit's message.
        if (n >= SETTING_LIST_MAX) {
            // Leaves before newVlanIdEdit is created. showMessageBox_Switch takes that null
            // pointer as the sign of a full list. The last VLAN row serves for the sizing, since
            // no row is shown.
            rowCount = 1;
            sizingRow = 35 + SETTING_LIST_MAX - 1;
            break;
        }
        // VLAN rows start at grid row 35 in list order, so the new one takes the first free row:
        // with 4 VLANs it is row 39, and its widgets go to index 4.
        const int row = 35 + n;
        QWidget *cell = vlanValueCell(table, row);
        newVlanIdEdit = lineEdit(cell, 32767);
        newVlanIdEdit->setFixedSize(60, 20);
        // Typing can still leave the field empty or at 1, both of which are unfinished entries to
        // the validator. OK rejects them with the range message.
        newVlanIdEdit->setValidator(new QIntValidator(2, 4095, newVlanIdEdit));
        QLineEdit *name = lineEdit(cell, 32);
        name->setMaximumSize(320, 20);
        vlanCell(cell, texts.getOtherStringTable(OTHER_STRING_VLAN_ID_LABEL),
                 texts.getOtherStringTable(OTHER_STRING_NAME_LABEL), newVlanIdEdit, name);
        vlanNameEdits[size_t(n)] = name;

        // The delete box is created for the new row as well, but column 3 stays hidden for this
        // item, so the user does not see it.
        auto *deleteCell = new QWidget(table);
        deleteCell->setStyleSheet(QStringLiteral("background: white;"));
        auto *deleteLayout = new QHBoxLayout(deleteCell);
        deleteLayout->setAlignment(Qt::AlignCenter);
        vlanDeleteCheckBoxes[size_t(n)] = new QCheckBox(deleteCell);
        deleteLayout->addWidget(vlanDeleteCheckBoxes[size_t(n)]);
        table->setCellWidget(row, 3, deleteCell);

        // Field and name start from the same proposed ID: a proposal of 7 gives "7" and "VLAN7".
        const int proposal = settingDisplay.searchMostSmallVlanId();
        newVlanIdEdit->setText(QString::number(proposal));
        name->setText(QStringLiteral("VLAN%1").arg(proposal));
        rowCount = 1;
        sizingRow = row;
        break;
    }
    case 35: {
        title = itemTitle(34);
        const int n = m_vlanList.size();
        // The delete column is needed for this item alone, and the header becomes visible with it.
        // headerShown records that.
        table->setColumnHidden(3, false);
        table->horizontalHeader()->setVisible(true);
        headerShown = true;
        for (int i = 0; i < n; ++i) {
            const vlanData_t &entry = m_vlanList.at(i);
            const int row = 35 + i;
            // The first VLAN is shown as plain text, without a name edit or a delete box. Both
            // loops in showMessageBox_Switch start at 1 for that reason, so this entry can be
            // neither renamed nor removed here.
            if (i == 0) {
                // The VLAN's name goes in with the last arg call, so a percent sign followed by a
                // digit in it is not taken for a placeholder.
                QWidget *cell = valueCell(table, row, true);
                cell->layout()->addWidget(label(cell, QStringLiteral("%1%2\n%3%4")
                                                          .arg(texts.getOtherStringTable(OTHER_STRING_VLAN_ID_LABEL))
                                                          .arg(entry.vlanId)
                                                          .arg(texts.getOtherStringTable(OTHER_STRING_NAME_LABEL),
                                                               entry.vlanName)));
                continue;
            }
            QWidget *cell = vlanValueCell(table, row);
            QLabel *id = label(cell, QString::number(entry.vlanId));
            id->setFixedSize(60, 20);
            QLineEdit *name = lineEdit(cell, 32);
            name->setMaximumSize(320, 20);
            name->setText(entry.vlanName);
            vlanCell(cell, texts.getOtherStringTable(OTHER_STRING_VLAN_ID_LABEL),
                     texts.getOtherStringTable(OTHER_STRING_NAME_LABEL), id, name);
            // Name edit and delete box are stored under the VLAN's index in m_vlanList, not under
            // its ID or its grid row. OK uses that index to pair them with the entry again, so the
            // list must not be reordered while the editor is open.
            vlanNameEdits[size_t(i)] = name;

            auto *deleteCell = new QWidget(table);
            deleteCell->setStyleSheet(QStringLiteral("background: white;"));
            auto *deleteLayout = new QHBoxLayout(deleteCell);
            deleteLayout->setAlignment(Qt::AlignCenter);
            vlanDeleteCheckBoxes[size_t(i)] = new QCheckBox(deleteCell);
            deleteLayout->addWidget(vlanDeleteCheckBoxes[size_t(i)]);
            table->setCellWidget(row, 3, deleteCell);
        }
        // At least one row is counted, even if the list is empty.
        rowCount = qMax(1, n);
        sizingRow = 35;
        break;
    }
    case 68: {
        title = itemTitle(68);
        QWidget *cell = valueCell(table, 68);
        ledLinkActRadio = radio(cell, texts.getLedBrihtnessModeString(0));
        ledOffRadio = radio(cell, texts.getLedBrihtnessModeString(1));
        // A stored 1 checks the off radio and 0 the link one, the same numbers that select their
        // texts above.
        radioPair(cell, ledLinkActRadio, ledOffRadio, 50, radioOfValue(switchData.ledMode, ledOffRadio, ledLinkActRadio));
        rowCount = 1;
        break;
    }
    case 69:
    case 70:
    case 71:
    case 73:
    case 74: {
        title = itemTitle(item);
        // Five on/off items share this code and differ in slot and stored field alone. The mapping
        // and the order of fields are the same as in showMessageBox_Switch; if they drift apart,
        // OK would name another item's stored value.
        const int slot = item == 69 ? 0 : item == 70 ? 1 : item == 71 ? 2 : item == 73 ? 3 : 4;
        const int fields[5] = {switchData.eee, switchData.flowControlSystemUse, switchData.loopDetectSystemUse,
                               switchData.qosSystemUse, switchData.igmpSnoopingSystemUse};
        QWidget *cell = valueCell(table, item);
        useRadios[size_t(slot)] = radio(cell, texts.getSelectRadiobuttonTable(2, 1));
        notUseRadios[size_t(slot)] = radio(cell, texts.getSelectRadiobuttonTable(2, 0));
        // Use is the radio for 1 and not use the one for 0, matching the indexes of their texts in
        // table 2.
        radioPair(cell, useRadios[size_t(slot)], notUseRadios[size_t(slot)], 50,
                  radioOfValue(fields[slot], useRadios[size_t(slot)], notUseRadios[size_t(slot)]));
        rowCount = 1;
        break;
    }
    default:
        // No rows: an empty table and an empty title; OK never confirms.
        break;
    }

    // The confirmation box takes its window title from this label, so the text set here appears
    // there as well.
    itemLabel()->setText(title);
    adjustWindowSizeToTableHeight(table, sizingRow, rowCount);
    // Holds for item 0, the only one sized by row 0. A one pixel row is put above the name row,
    // which moves the grid rows down by one: the name edit is then in row 1. The insertion
    // therefore comes last, after the code that addresses rows by their grid number.
    if (sizingRow == 0) {
        table->insertRow(0);
        table->setRowHeight(0, 1);
    }
}
