// The item editor's frame: the form, the table of the tab, the sizing of the window to
// the item's rows, the end of the caller's loop and the value handed back.

#include "switchsettings/CJXQ4700Setting.h"
#include "switchsettings/CJXQ4700SettingEditorUi.h"

#include "common/SettingsGridTables.h"
#include "switchsettings/CJXQ4700SettingCommon.h"
#include "switchsettings/CJXQ4700SettingThread.h"
#include "switchsettings/IQvzSettingEditorWindow.h"
#include "switchsettings/SettingDialogLooks.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QEventLoop>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTableWidget>

namespace {

// The table always gets the full grid's row count, even though one item is edited, so a row number
// means the same grid row in the format map, the item names and the sizing code.
constexpr int kSwitchRows = SETTINGS_SWITCH_GRID_ROWS;
constexpr int kPortRows = SETTINGS_PORT_GRID_ROWS;

} // namespace

// ---- Option codings ---------------------------------------------------------------------

int OptionOfStoredValue(int value, int count)
{
    // With a count of 4, a stored 3 selects option 3, while 4 and -1 both give -1, which a combo
    // box takes as no selection.
    return value >= 0 && value < count ? value : -1;
}

// Kind 26 becomes option 18 and 28 becomes 20, closing the gap left by 18-25. Those kinds have no
// transmit option, so they fall through both ranges to -1, although the receive list accepts them.
int TxCounterOptionOfKind(int kind)
{
    // The switch numbers its transmit-only kinds 26-28; the list shows them after the shared 0-17.
    if (kind >= 26 && kind <= 28)
        return kind - 8;
    if (kind >= 0 && kind <= 17)
        return kind;
    return -1;
}

int RxCounterOptionOfKind(int kind)
{
    return kind >= 0 && kind <= 25 ? kind : -1;
}

int PoeClassOptionCount(int port)
{
    // Ports are counted from 1 here, so port 1 has three options and port 2 has two. Passing a
    // zero-based index would swap them.
    return port % 2 == 1 ? 3 : 2;
}

// The stored values are not contiguous, so each one is mapped by hand. A stored 5 is option 2 on
// port 3 but -1 on port 2, where the combo has no third entry to select.
int PoeClassOptionOfValue(int value, int port)
{
    switch (value) {
    case 0:
        return 0;
    case 4:
        return 1;
    case 5:
        return PoeClassOptionCount(port) > 2 ? 2 : -1;
    default:
        return -1;
    }
}

// The options are the stored modes rotated by one: 0, 1, 2 become 1, 2, 0. getSettingValue hands
// back the option and not the stored mode, so whoever takes the value has to apply the reverse
// mapping.
int TagModeOptionOfStored_JXQ4700(int mode)
{
    switch (mode) {
    case 0:
        return 1;
    case 1:
        return 2;
    case 2:
        return 0;
    default:
        return -1;
    }
}

int TagModeOptionOfStored_JXQ4610(int mode)
{
    // Unlike the JXQ4700 mapping this never yields -1, so the combo always has a valid choice and
    // an unread mode appears as access.
    return mode == 1 ? 1 : 0;
}

// ---- Construction -----------------------------------------------------------------------

CJXQ4700Setting::CJXQ4700Setting(int tabIndex, int itemId, QEventLoop *loop, const nowData_Switch_t &switchRecord,
                                 const nowData_Port_t &portRecord, IQvzSettingEditorWindow &window)
    : QWidget(nullptr), ui(new Ui), switchData(switchRecord), portData(portRecord), settingDisplay(window),
      itemId(itemId), tabIndex(tabIndex), eventLoop(loop)
{
    // The one list of this editor: every combo, box and value indexes it, never a later copy.
    m_vlanList = settingDisplay.getVlanList().mid(0, SETTING_LIST_MAX);
    // The clamp keeps every loop up to m_maxPort inside the arrays sized by SETTING_PORT_COUNT,
    // whatever count the window reports.
    m_maxPort = qBound(0, settingDisplay.getSettingSwitchMaxPort(), SETTING_PORT_COUNT);
    // The selected port is counted from 1 and is not clamped, so code that turns it into an array
    // index has to check the range first, as item 14 in getSettingValue does.
    m_port = settingDisplay.getSettingPort();
    // The family has to be known before initTable runs, because createColumnHeader picks the port
    // item names by it.
    m_dispModelType = settingDisplay.getDispModelType(settingDisplay.getSettingMacAddr());
    if (tabIndex != 0)
        m_trunkList = settingDisplay.getTrunkVlanList().mid(0, SETTING_LIST_MAX);

    // The form comes first: the title aside, everything below works on widgets that do not exist
    // until setupUi has run.
    ui->setupUi(this);
    setWindowTitle(settingDisplay.SettingWindowTitle());

    // The pending trunk entry starts with every VLAN of the editor's list at the same position,
    // none of them joined. Writing the flags detaches this copy, so the flags in m_vlanList stay
    // as they were.
    trunkModeEntry.trunkVlanList = m_vlanList;
    for (vlanData_t &entry : trunkModeEntry.trunkVlanList)
        entry.joinFlag = 0;

    // The editor filters its own events, so eventFilter sees a close from any source before the
    // widget handles it. That makes it the one place where the caller's loop is ended.
    installEventFilter(this);
    initTable(tabIndex, itemId);

    connect(ui->settingOK, &QPushButton::clicked, this, &CJXQ4700Setting::onSettingOkSlot);
    connect(ui->settingCancel, &QPushButton::clicked, this, &CJXQ4700Setting::onSettingCancelSlot);
    connect(ui->settingVLAN, &QPushButton::clicked, this, &CJXQ4700Setting::onSettingVLANSlot);
    // Only the tag-VLAN item of the port tab offers the VLAN button.
    ui->settingVLAN->setVisible(tabIndex == 1 && itemId == 14);
}

CJXQ4700Setting::~CJXQ4700Setting()
{
    delete ui;
}

QTableWidget *CJXQ4700Setting::switchTable() const
{
    return ui->tableWidget_switch;
}
QTableWidget *CJXQ4700Setting::portTable() const
{
    return ui->tableWidget_port;
}
QLabel *CJXQ4700Setting::itemLabel() const
{
    return ui->itemLabel;
}
QLabel *CJXQ4700Setting::explanationLabel() const
{
    return ui->label_ExtextPort;
}
QPushButton *CJXQ4700Setting::okButton() const
{
    return ui->settingOK;
}
QPushButton *CJXQ4700Setting::cancelButton() const
{
    return ui->settingCancel;
}
QPushButton *CJXQ4700Setting::vlanButton() const
{
    return ui->settingVLAN;
}

const vlanData_t *CJXQ4700Setting::vlanAt(int index) const
{
    // A combo without a selection passes -1 and gets null, so callers have to test the result. The
    // pointer refers into m_vlanList and is good only while that list is unchanged.
    return index >= 0 && index < m_vlanList.size() ? &m_vlanList.at(index) : nullptr;
}

int CJXQ4700Setting::dispModelType()
{
    return m_dispModelType;
}

void CJXQ4700Setting::initTable(int tab, int item)
{
    // Both branches keep the same order: createColumnHeader sets the row count and puts an item in
    // every cell, and only then does the row builder work on the item's rows. Reversed, the
    // builder would find a table without rows.
    if (tab != 0) {
        ui->tableWidget_switch->hide();
        ui->tableWidget_port->show();
        ui->label_ExtextPort->show();
        createColumnHeader(ui->tableWidget_port);
        initRowPort(ui->tableWidget_port, item);
    } else {
        ui->tableWidget_switch->show();
        ui->tableWidget_port->hide();
        ui->label_ExtextPort->hide();
        createColumnHeader(ui->tableWidget_switch);
        initRowSwitch(ui->tableWidget_switch, item);
    }
}

void CJXQ4700Setting::createColumnHeader(QTableWidget *table)
{
    CJXQ4700SettingCommon texts;
    const bool port = table == ui->tableWidget_port;
    table->setRowCount(port ? kPortRows : kSwitchRows);
    table->setColumnCount(4);
    table->setHorizontalHeaderLabels(
        {texts.getHeaderName(0), texts.getHeaderName(1), texts.getHeaderName(2), texts.getHeaderName(3)});
    // The fourth column's 63 pixels are the same 63 that adjustWindowSizeToTableHeight takes off
    // the table, the buttons and the window when that column is hidden.
    static const int widths[4] = {1, 300, 380, 63};
    // The form's minimum section size would widen the 1-pixel spacer column.
    table->horizontalHeader()->setMinimumSectionSize(1);
    for (int column = 0; column < 4; ++column)
        table->setColumnWidth(column, widths[column]);
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table->horizontalHeader()->setSectionsClickable(false);

    const bool jxq4700 = dispModelType() == 0;
    for (int row = 0; row < table->rowCount(); ++row) {
        QString name;
        if (!port)
            name = texts.getItemNameTableSwitch(row, true, true);
        else if (jxq4700)
            name = texts.getItemNameTablePort(row, true, true);
        else
            name = texts.getItemNameTablePort_JXQ4610(row, true, true);
        // Every cell gets its own item, which the table then owns. Without flags a cell can be
        // neither selected nor edited, so input goes only to the widgets placed in the cells.
        for (int column = 0; column < 4; ++column) {
            auto *item = new QTableWidgetItem(column == 1 ? name : QString());
            item->setForeground(Qt::black);
            item->setFlags(Qt::NoItemFlags);
            item->setBackground(column < 2 ? QColor(240, 240, 240) : QColor(255, 255, 255));
            table->setItem(row, column, item);
        }
    }
    // adjustWindowSizeToTableHeight tests this hidden state to decide whether the window is
    // narrowed.
    table->setColumnHidden(3, true);
}

// Spans are set only when larger than one, since a single cell needs none. The height is
// multiplied from the row's current height, so this must run once per row: a factor of 2 turns 30
// pixels into 60, and a second call would make it 120.
void CJXQ4700Setting::combineCell_Switch(QTableWidget *table, int row)
{
    const cellFormat_t format = SettingsGridCellFormat(switchRowFormatMap(), row);
    if (format.nameRowSpan > 1)
        table->setSpan(row, 1, format.nameRowSpan, 1);
    if (format.valueRowSpan2 > 1)
        table->setSpan(row, 2, format.valueRowSpan2, 1);
    if (format.rowHeightFactor != 0) {
        const int height = table->rowHeight(row);
        // The loop-detection action row holds two radios and the recovery time between them.
        const int factor = format.rowHeightFactor + (row == 7 ? 1 : 0);
        table->setRowHeight(row, height * factor);
    }
}

void CJXQ4700Setting::adjustWindowSizeToTableHeight(QTableWidget *table, int row, int rowCount)
{
    // A widget with its own style sheet takes the application's font, not its parent's:
    // the cells are given the table's, which their widths and the row heights are made for.
    for (QWidget *cellWidget : table->viewport()->findChildren<QWidget *>())
        cellWidget->setFont(table->font());
    // The form's 30-pixel row minimum would make the thin line above the item a blank row.
    table->verticalHeader()->setMinimumSectionSize(1);
    // The row just above the item is shown one pixel high as its top border. An item in row 0 has
    // no such row.
    if (row > 0 && row <= table->rowCount()) {
        table->setRowHidden(row - 1, false);
        table->setRowHeight(row - 1, 1);
    }
    // One row's height stands for all of the item's rows, so they are taken to be equally high. A
    // row outside the table counts as 0.
    int height = (row >= 0 && row < table->rowCount() ? table->rowHeight(row) : 0) * rowCount;
    // The header row as this style draws it (26 pixels in the original look).
    if (headerShown)
        height += qMax(26, table->horizontalHeader()->sizeHint().height());
    QPushButton *buttons[3] = {ui->settingOK, ui->settingCancel, ui->settingVLAN};
    // The window only ever shrinks. For example, three 30-pixel rows and a 26-pixel header make
    // 116: the table becomes 117 high, the buttons go 126 below its top edge and the window ends
    // 38 below that. An item taller than the form's table keeps the form's height and scrolls.
    if (table->height() > height) {
        table->setFixedHeight(height + 1);
        const int top = table->y() + height + 10;
        // The order of the array matters: all three buttons move vertically, but the later loops
        // shift only the first two, OK and Cancel, to the left.
        for (QPushButton *button : buttons) {
            button->setGeometry(button->x(), top, button->width(), 28);
        }
        setFixedHeight(top + 38);
        // Without a scroll bar its strip of 16 pixels is cut from the table. Qt also reports the
        // bar as not visible while the editor itself has not been shown.
        if (!table->verticalScrollBar()->isVisible()) {
            table->setFixedWidth(table->width() - 16);
            for (int i = 0; i < 2; ++i)
                buttons[i]->move(buttons[i]->x() - 18, buttons[i]->y());
            setFixedWidth(width() - 18);
        }
    }
    if (table->isColumnHidden(3) || table == ui->tableWidget_port) {
        table->setFixedWidth(table->width() - 63);
        for (int i = 0; i < 2; ++i)
            buttons[i]->move(buttons[i]->x() - 63, buttons[i]->y());
        setFixedWidth(width() - 63);
    }
    // This comes last because it works from the buttons' final positions and the final window
    // width.
    SettingEditorFitButtons(this, ui->settingOK, ui->settingCancel,
                            {ui->settingOK, ui->settingCancel, ui->settingVLAN});
}

// ---- The end of the loop ----------------------------------------------------------------

bool CJXQ4700Setting::eventFilter(QObject *watched, QEvent *event)
{
    // Returning false lets the event continue to the widget, so the filter observes the close and
    // never blocks it.
    if (watched != this || event->type() != QEvent::Close)
        return false;
    if (openMessageBox) {
        // The box's own run returns Cancel and deletes it; the editor never deletes it here.
        QMessageBox *box = openMessageBox;
        // The pointer is cleared before the box is ended, so a further close arriving while the
        // box unwinds does not end it a second time.
        openMessageBox.clear();
        box->done(QMessageBox::Cancel);
    }
    // From here on a click can no longer start a confirmation in an editor whose loop is about to
    // return.
    disconnect(ui->settingOK, &QPushButton::clicked, this, &CJXQ4700Setting::onSettingOkSlot);
    disconnect(ui->settingCancel, &QPushButton::clicked, this, &CJXQ4700Setting::onSettingCancelSlot);
    disconnect(ui->settingVLAN, &QPushButton::clicked, this, &CJXQ4700Setting::onSettingVLANSlot);
    // The loop may still be null, because the launcher can supply it after construction through
    // setEventLoop.
    if (eventLoop)
        eventLoop->quit();
    // The close itself goes ahead and hides the editor.
    return false;
}

// ---- The value handed back --------------------------------------------------------------

void CJXQ4700Setting::getLoopDetect(int &count, RADIO_BUTTON_2POINT_E &action, int &recoveryTime)
{
    // A field left empty over a value that failed to read keeps that value.
    const auto number = [](const QLineEdit *edit, int stored) {
        // An item without this edit gives 0. Otherwise an empty field gives SETTING_VALUE_READING
        // if the stored value is negative, but 0 if it was read: empty over a stored 3 is 0. Text
        // that is no number also becomes 0.
        if (!edit)
            return 0;
        return edit->text().isEmpty() && stored < 0 ? SETTING_VALUE_READING : edit->text().toInt();
    };
    count = number(loopCountEdit, switchData.loopDetectCount);
    recoveryTime = number(recoveryTimeEdit, switchData.loopRecoveryTimer);
    if (autoRecoveryRadio && autoRecoveryRadio->isChecked())
        action = RADIO_BUTTON_2POINT_AUTO_RECOVERY;
    else if (noShutdownRadio && noShutdownRadio->isChecked())
        action = RADIO_BUTTON_2POINT_NO_SHUTDOWN;
    else
        action = RADIO_BUTTON_2POINT_NOT_CHOSEN;
}

void CJXQ4700Setting::getPortMirroring(int &use, int &snifferPort, int *directions)
{
    // pairValue gives 1 for its first radio, 0 for its second and -1 for neither, so the order of
    // the arguments decides the coding in all the readers below.
    use = pairValue(mirroringUseRadio, mirroringNotUseRadio);
    // Ports without widgets are skipped and their direction keeps what the caller put there, so
    // the caller has to initialise the array. The sniffer port is reported counting from 1: index
    // 4 is port 5.
    for (int i = 0; i < SETTING_PORT_COUNT; ++i) {
        if (!snifferRadios[size_t(i)] || !directionCombos[size_t(i)])
            continue;
        if (snifferRadios[size_t(i)]->isChecked())
            snifferPort = i + 1;
        directions[i] = directionCombos[size_t(i)]->currentIndex();
    }
}

int CJXQ4700Setting::getPowerSavingMode()
{
    return pairValue(normalModeRadio, economyModeRadio);
}
int CJXQ4700Setting::getLEDModePointing()
{
    // The off radio is passed first, so LEDs off reads as 1 and link/activity as 0.
    return pairValue(ledOffRadio, ledLinkActRadio);
}
int CJXQ4700Setting::getEeeUsePointing()
{
    return pairValue(useRadios[0], notUseRadios[0]);
}
int CJXQ4700Setting::getFlowControlUsePointing()
{
    return pairValue(useRadios[1], notUseRadios[1]);
}
int CJXQ4700Setting::getLoopDetectUsePointing()
{
    return pairValue(useRadios[2], notUseRadios[2]);
}
int CJXQ4700Setting::getQoSUsePointing()
{
    return pairValue(useRadios[3], notUseRadios[3]);
}
int CJXQ4700Setting::getIgmpUsePointing()
{
    return pairValue(useRadios[4], notUseRadios[4]);
}
int CJXQ4700Setting::getPoESupplyUsePointing()
{
    // 0 enabled, 1 disabled, -1 neither chosen.
    const int enabled = pairValue(poeSupplyEnableRadio, poeSupplyDisableRadio);
    // The item's coding is the reverse of pairValue's: 1 becomes 0 and 0 becomes 1. The -1 has to
    // be passed through, since 1 - (-1) would give 2.
    return enabled < 0 ? enabled : 1 - enabled;
}

bool CJXQ4700Setting::getSettingValue(int tab, QVariant &value)
{
    // An unconfirmed edit leaves the caller's value untouched. The values below are read from the
    // live widgets, so this has to be called before the editor is deleted.
    if (!settingConfirmed)
        return false;
    if (tab == 0) {
        switch (itemId) {
        case 0:
            value = nameEdit ? nameEdit->text() : QString();
            break;
        case 1:
            value = labelEdit ? labelEdit->text() : QString();
            break;
        case 2:
            value = commentEdit ? commentEdit->text() : QString();
            break;
        case 4:
            value = getPowerSavingMode();
            break;
        case 6: {
            // Only the three loop fields are filled. The rest of the record holds defaults and
            // must not be copied over the working data.
            nowData_Switch_t record;
            RADIO_BUTTON_2POINT_E action = RADIO_BUTTON_2POINT_NO_SHUTDOWN;
            getLoopDetect(record.loopDetectCount, action, record.loopRecoveryTimer);
            record.loopDetectLinkdown = action;
            value = QVariant::fromValue(record);
            break;
        }
        case 9: {
            nowData_Switch_t record;
            int directions[SETTING_PORT_COUNT] = {};
            int sniffer = SETTING_VALUE_READING;
            getPortMirroring(record.mirroringUse, sniffer, directions);
            // No sniffer port chosen: the switch keeps its own.
            record.mirroringDestPort = sniffer;
            for (int i = 0; i < SETTING_PORT_COUNT; ++i)
                record.mirroringSrc[size_t(i)] = directions[i];
            value = QVariant::fromValue(record);
            break;
        }
        case 34: {
            // With 5 VLANs the new name is in edit 5, the sixth one. With a full list that index
            // would lie past the end of the array, hence the null.
            const int n = m_vlanList.size();
            // The name edit is the row after the last VLAN; a full list has none.
            QLineEdit *nameOfNew = n < SETTING_LIST_MAX ? vlanNameEdits[size_t(n)] : nullptr;
            vlanData_t entry{-1, newVlanIdEdit ? newVlanIdEdit->text().toInt() : 0,
                             nameOfNew ? nameOfNew->text() : QString(), 0};
            value = QVariant::fromValue(entry);
            break;
        }
        case 35:
            value = QVariant::fromValue(editedVlanList);
            break;
        case 68:
            value = getLEDModePointing();
            break;
        case 69:
            value = getEeeUsePointing();
            break;
        case 70:
            value = getFlowControlUsePointing();
            break;
        case 71:
            value = getLoopDetectUsePointing();
            break;
        case 73:
            value = getQoSUsePointing();
            break;
        case 74:
            value = getIgmpUsePointing();
            break;
        // An item without a case returns true with the value unchanged, so true alone does not
        // prove that a value was set.
        default:
            break;
        }
        return true;
    }

    switch (itemId) {
    case 1: {
        // The list has eight entries, with the speed option at index 2 and use/not-use values
        // elsewhere. The radio arrays share the numbering, so their slot 2 is not read.
        QList<int> values;
        for (int row = 1; row <= 8; ++row)
            values.append(row == 3 ? comboIndex(speedCombo)
                                   : pairValue(basicUseRadios[size_t(row - 1)], basicNotUseRadios[size_t(row - 1)]));
        value = QVariant::fromValue(values);
        break;
    }
    case 10: {
        // The length depends on the model: three entries for the 24-port JXQ4700 and one for the
        // others. The receiver has to check the size before reading shaping or policing.
        QList<int> values{comboIndex(remarkingCombo)};
        if (settingDisplay.getSettingModel() == MODELNAME_JXQ4700_24G)
            values << comboIndex(shapingCombo) << comboIndex(policingCombo);
        value = QVariant::fromValue(values);
        break;
    }
    case 14: {
        nowData_Port_t record;
        // A port outside the array leaves the value unset, although the function still returns
        // true.
        const int index = m_port - 1;
        if (index < 0 || index >= SETTING_PORT_COUNT)
            break;
        // Only the selected port's entry is filled in a fresh record; the other ports hold
        // defaults.
        tagVlanData_t &entry = record.tagVlan[size_t(index)];
        if (dispModelType() == 0) {
            entry.mode = comboIndex(tagModeCombo);
            const vlanData_t *access = vlanAt(comboIndex(accessVlanCombo));
            if (access)
                entry.accessVlan = *access;
            // The join flags are matched to the check boxes purely by position. The list was cut
            // to SETTING_LIST_MAX at construction, which is also the size of the check-box array,
            // so the index stays in range.
            entry.trunkVlanList = m_trunkList;
            for (int i = 0; i < entry.trunkVlanList.size(); ++i)
                entry.trunkVlanList[i].joinFlag = groupValue(trunkCheckBoxes[size_t(i)]);
        } else {
            // The JXQ4610 choices are taken from the pending entry of the chosen mode, not from
            // the widgets. Any option other than 0 takes the trunk entry.
            entry = comboIndex(tagModeCombo) == 0 ? accessModeEntry : trunkModeEntry;
        }
        value = QVariant::fromValue(record);
        break;
    }
    case 50: {
        QList<int> values;
        for (int i = 0; i < m_maxPort; ++i)
            values.append(groupValue(multipleVlanCheckBoxes[size_t(i)]));
        value = QVariant::fromValue(values);
        break;
    }
    case 75: {
        // Both directions share one flat list, transmit first: with 4 slots, entries 0-3 are
        // transmit and 4-7 receive, so the receiver needs the same slot count to split it. The
        // entries are options, not kinds: transmit kind 26 arrives as 18.
        const int slotCount = qBound(0, settingDisplay.getSettingSwitchMaxFrameCounter(), SETTING_FRAME_COUNTER_SLOTS);
        QList<int> values;
        for (int k = 0; k < slotCount; ++k)
            values.append(comboIndex(txCounterCombos[size_t(k)]));
        for (int k = 0; k < slotCount; ++k)
            values.append(comboIndex(rxCounterCombos[size_t(k)]));
        value = QVariant::fromValue(values);
        break;
    }
    case 85:
        // This is the option, not the stored class value: option 1 stands for a stored 4 and
        // option 2 for a stored 5.
        value = comboIndex(poeClassCombo);
        break;
    case 86:
        value = getPoESupplyUsePointing();
        break;
    default:
        break;
    }
    return true;
}
