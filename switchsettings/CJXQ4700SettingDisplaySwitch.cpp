// The switch tab of the settings window: its cells (merged cells, buttons, value
// texts, button states) and the actions behind its buttons.

#include "CJXQ4700SettingDisplay.h"

#include "IQvzSettingEditorLauncher.h"
#include "IQvzSettingsWindowHost.h"

#include "common/SettingsGridTables.h"
#include "views/QvzLabelSaveBox.h"
#include "views/QvzUserDialogs.h"
#include "views/QvzPictureReader.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QMutexLocker>
#include <QPushButton>
#include <QTableWidget>
#include <QTransform>

#include <functional>

namespace {

// Builds the table of switch-wide settings and runs the actions behind its buttons. Fixed row
// numbers tie everything together: one row number selects the cell format, button, slot, value
// text and ready check, so moving a row means changing all of these places. Values come from
// settingData and host, where special negative codes mark a value still being read or one that
// failed to read. A click on a setting first runs an editor or a confirmation box, then shows the
// progress box, and ends in MessageUpdate when nothing has to be sent or in execCommand_Switch
// otherwise. The VLAN list is also guarded by a mutex, held while entries are read or changed.
const char *const kSectionIcon = ":/QVZmonitor/Resources/acd_menu_open_close_blue.png";
// Left margin of the value texts; texts of two lines repeat it after the line feed so that both
// lines start at the same column.
const QString kLead = QStringLiteral("    ");
// The value column's text width before a line is broken.
constexpr int kSwitchWrapWidth = 250;

// A failed read counts as ready too: only the reading code gives false, so a button does not stay
// disabled after its value could not be fetched.
bool isJXQ4700SwitchReady(int value)
{
    return value != SETTING_VALUE_READING;
}

} // namespace

// One picture serves both states: open uses it as drawn, closed turns it 270 degrees clockwise,
// which equals a quarter turn to the left.
QIcon CJXQ4700SettingDisplay::sectionIcon(bool open)
{
    QPixmap picture = QvzResourcePixmap(QString::fromLatin1(kSectionIcon));
    if (!open)
        picture = picture.transformed(QTransform().rotate(270));
    return QIcon(picture);
}

// Returns a button without a parent; putButton takes it over when it adds it to a cell layout. It
// starts with the closed arrow, so the section flags must start as closed too.
QPushButton *CJXQ4700SettingDisplay::makeSectionButton(const QString &text)
{
    auto *button = new QPushButton(text);
    // The flat flag is more than looks: putButton tests it to decide whether to replace the style
    // sheet, and without it the left alignment set below would be lost.
    button->setFlat(true);
    button->setIcon(sectionIcon(false));
    QFont font = button->font();
    font.setFamily(QStringLiteral("Meiryo UI"));
    button->setFont(font);
    button->setStyleSheet(QStringLiteral("text-align: left;"));
    return button;
}

// Also the style that buttonColumnWidth measures with, so a change of padding, border or minimum
// size here changes the column width.
QString CJXQ4700SettingDisplay::enabledButtonStyle()
{
    return QStringLiteral("color: white; background-color: rgb(0, 0, 127);\tborder-style: outset; border-width: 2px; "
                          "border-radius: 5px; border-color: beige; min-width: 4em; min-height: 2em;");
}

// Differs from the enabled style only in its colours. Keep the border and minimum sizes equal in
// both, or a button would change size whenever its state switches.
QString CJXQ4700SettingDisplay::disabledButtonStyle()
{
    return QStringLiteral("color: gray; background-color: lightgray;\tborder-style: outset; border-width: 2px; "
                          "border-radius: 5px; border-color: beige; min-width: 4em; min-height: 2em;");
}

// Measures a real button instead of calculating a width: a temporary one with the text of row 0
// gets the table's button style and is asked for its size hint. It is a local object, so it is
// gone again when the method returns.
int CJXQ4700SettingDisplay::buttonColumnWidth()
{
    const CJXQ4700SettingCommon common(nullptr);
    QPushButton probe(common.getButtonNameTableSwitch(0), this);
    probe.setStyleSheet(enabledButtonStyle());
    // Applies the style sheet now; a widget that was never shown might otherwise report a size
    // hint without the minimum width and border.
    probe.ensurePolished();
    return probe.sizeHint().width() + 2;
}

// Wraps the button in a plain widget, because a cell widget set directly would be stretched over
// the whole cell and could not be aligned.
QWidget *CJXQ4700SettingDisplay::putButton(QTableWidget *table, int row, int column, QPushButton *button,
                                           Qt::Alignment alignment)
{
    auto *cell = new QWidget(this);
    auto *layout = new QHBoxLayout(cell);
    layout->setContentsMargins(0, 0, 0, 0);
    // The layout makes the cell the button's parent, so the button lives exactly as long as its
    // cell.
    layout->addWidget(button, 0, alignment);
    // A style sheet on a parent also reaches its children, so this white background would show on
    // the button as well; that is why non-flat buttons get their own sheet next.
    cell->setStyleSheet(QStringLiteral("background: white;"));
    // The button keeps its own look inside the white cell.
    if (!button->isFlat())
        button->setStyleSheet(enabledButtonStyle());
    // The table takes ownership of the cell and deletes a widget that was set at this position
    // before.
    table->setCellWidget(row, column, cell);
    return cell;
}

// ---- Cells ----

void CJXQ4700SettingDisplay::combineCell_Switch(const int &row)
{
    // Rows without an entry keep the table's default of single cells and normal height.
    if (!switchRowFormatMap().contains(row))
        return;
    const cellFormat_t format = SettingsGridCellFormat(switchRowFormatMap(), row);
    QTableWidget *table = form.tableWidget_switch;
    if (format.nameRowSpan > 0)
        table->setSpan(row, 1, format.nameRowSpan, 1);
    if (format.valueRowSpan > 0)
        table->setSpan(row, 2, format.valueRowSpan, 1);
    if (format.buttonRowSpan > 0)
        table->setSpan(row, 3, format.buttonRowSpan, 1);
    // The factor multiplies the current height, so this must run once per row: with a height of 30
    // and a factor of 2 the first call gives 60, a second one would give 120.
    if (format.rowHeightFactor > 0)
        table->setRowHeight(row, table->rowHeight(row) * format.rowHeightFactor);
    // A new span at the same cell replaces the earlier one, so the row span is passed again here.
    // The lower bound of 1 covers formats that merge columns only, where the row span is 0.
    if (format.nameColumnSpan > 0)
        table->setSpan(row, 1, qMax(1, format.nameRowSpan), format.nameColumnSpan);
}

// Gives a row its button and connects it. The section headings in rows 8 and 34 are treated apart,
// since their arrow button stands in the name column; all other rows get a button only if the
// table has a text for it.
void CJXQ4700SettingDisplay::createButtonCell_Switch(int row)
{
    const CJXQ4700SettingCommon common(nullptr);
    QTableWidget *table = form.tableWidget_switch;
    if (row == 8 || row == 34) {
        // A section heading: the arrow button sits in the first cell of the name span,
        // where the table shows it (a cell widget inside a span is not drawn).
        QPushButton *section = makeSectionButton(common.getItemNameTableSwitch(row, false, false));
        putButton(table, row, 1, section, Qt::AlignLeft | Qt::AlignVCenter);
        setConnect_Switch(row, section, 1);
        if (row == 8)
            switchButtonMap.insert(row, section);
        // Row 34 carries two buttons, the arrow in column 1 and the create button in column 3.
        // Neither goes into switchButtonMap, which holds one button per row; the arrow is kept in
        // vlanSectionButton by setConnect_Switch.
        if (row == 34) {
            auto *create = new QPushButton(common.getButtonNameTableSwitch(34));
            putButton(table, row, 3, create, Qt::AlignCenter);
            setConnect_Switch(row, create, 3);
        }
        return;
    }
    // An empty text is the mark for a row without a button.
    const QString text = common.getButtonNameTableSwitch(row);
    if (text.isEmpty())
        return;
    auto *button = new QPushButton(text);
    button->setObjectName(QStringLiteral("switchButton%1").arg(row));
    putButton(table, row, 3, button, Qt::AlignCenter);
    // The button stands in column 3 but 1 is passed; the column matters to setConnect_Switch only
    // for row 34, so the value has no effect here.
    setConnect_Switch(row, button, 1);
    // statusCheack_Switch finds the button through this map when it enables or disables it, so a
    // button left out would never change state.
    switchButtonMap.insert(row, button);
}

// Connects a button to the slot of its row. Call it once per button, because a second call would
// add a second connection and run the slot twice per click.
void CJXQ4700SettingDisplay::setConnect_Switch(int row, QPushButton *button, int column)
{
    using Slot = void (CJXQ4700SettingDisplay::*)();
    // Built on the first call and then shared. A new row with a button needs an entry here,
    // otherwise its button is drawn but does nothing.
    static const QMap<int, Slot> rowSlots = {
        {0, &CJXQ4700SettingDisplay::onButtonChangeSwitchName},
        {1, &CJXQ4700SettingDisplay::onButtonChangedLabel},
        {2, &CJXQ4700SettingDisplay::onButtonChangedComment},
        {4, &CJXQ4700SettingDisplay::onButtonChangePSMode},
        {6, &CJXQ4700SettingDisplay::onButtonLoopDetect},
        {8, &CJXQ4700SettingDisplay::onButtonPortMirroringOpenClose},
        {9, &CJXQ4700SettingDisplay::onButtonPortMirroring},
        {35, &CJXQ4700SettingDisplay::onButtonVlanSetting},
        {68, &CJXQ4700SettingDisplay::onSiwtchButtonChange_LEDMode},
        {69, &CJXQ4700SettingDisplay::onSiwtchButtonChange_EEE},
        {70, &CJXQ4700SettingDisplay::onSiwtchButtonChange_FlowControl},
        {71, &CJXQ4700SettingDisplay::onSiwtchButtonChange_LoopDetect},
        {72, &CJXQ4700SettingDisplay::onSiwtchButtonChange_MirroringAll},
        {73, &CJXQ4700SettingDisplay::onSiwtchButtonChange_QoS},
        {74, &CJXQ4700SettingDisplay::onSiwtchButtonChange_IGMP},
        {75, &CJXQ4700SettingDisplay::onButtonResetFrameCount},
        {76, &CJXQ4700SettingDisplay::onButtonUpdateFW},
        {77, &CJXQ4700SettingDisplay::onButtonConfigSave},
        {78, &CJXQ4700SettingDisplay::onButtonConfigApply},
        {79, &CJXQ4700SettingDisplay::onButtonReboot},
        {80, &CJXQ4700SettingDisplay::onButtonInit},
    };
    if (!button)
        return;
    // Handled before the map lookup because the row number alone cannot tell the two buttons of
    // this row apart; the column does.
    if (row == 34) {
        if (column == 3)
            connect(button, &QPushButton::clicked, this, &CJXQ4700SettingDisplay::onButtonVlanNew);
        else if (column == 1) {
            connect(button, &QPushButton::clicked, this, &CJXQ4700SettingDisplay::onButtonVlanOpenClose);
            vlanSectionButton = button;
        }
        return;
    }
    const auto slot = rowSlots.constFind(row);
    if (slot == rowSlots.constEnd())
        return;
    connect(button, &QPushButton::clicked, this, *slot);
    // Remembered so that opening and closing the section can swap the arrow icon.
    if (row == 8)
        mirroringSectionButton = button;
}

// Produces the unwrapped text of the value column from the current data and changes nothing.
// createNowStatusCell_Switch compares this result with the last one to see whether the cell has to
// be redrawn.
QString CJXQ4700SettingDisplay::switchValueText(int row)
{
    const CJXQ4700SettingCommon common(nullptr);
    const QString reading = common.getOtherStringTable(OTHER_STRING_READING);
    const QString failed = common.getOtherStringTable(OTHER_STRING_READ_FAILED);
    const nowData_Switch_t &sw = settingData.nowDataSwitch();
    const QByteArray &mac = settingData.settingMacAddr;
    // -2 read failed, -1 not read yet, else the value's own text (asked for only then:
    // the tables log keys they lack).
    auto readOr = [&](int value, const std::function<QString()> &text) {
        return value == SETTING_VALUE_READ_FAILED ? failed : value == SETTING_VALUE_READING ? reading : text();
    };
    // 0 and 1 have texts; -1 is being read; anything else failed.
    using Getter = QString (CJXQ4700SettingCommon::*)(int) const;
    // Stricter than readOr: a value such as 2 gives the failed text instead of being passed to the
    // getter.
    auto onOff = [&](int value, Getter getter) {
        return value == 0 || value == 1 ? (common.*getter)(value) : value == SETTING_VALUE_READING ? reading : failed;
    };

    QString text = kLead;
    switch (row) {
    // The name has no reading code of its own, so an empty name stands for not read yet.
    case 0: {
        const QString name = host.SystemName(mac);
        return text + (name.isEmpty() ? reading : name);
    }
    case 1:
        return text + host.ModelLabel(mac);
    case 2:
        return text + host.ModelComment(mac);
    case 3:
        return text + common.getOtherStringTable(host.SnapShotUse(mac) ? OTHER_STRING_ON : OTHER_STRING_OFF);
    case 4: {
        const int saving = host.EnergySaving(mac);
        return text + (saving == SETTING_VALUE_READING ? reading : common.getSelectRadiobuttonTable(0, saving));
    }
    case 6:
        return text + readOr(sw.loopDetectCount, [&]() {
                   return QStringLiteral("%1%2%3")
                       .arg(sw.loopDetectCount)
                       .arg(common.getOtherStringTable(OTHER_STRING_BLANK), common.getOtherStringTable(OTHER_STRING_TIMES));
               });
    // The recovery time gets a second line only when the link-down choice is 2. It has its own
    // reading and failed texts, so the first line can be known while the second is still being
    // read.
    case 7: {
        text += readOr(sw.loopDetectLinkdown, [&]() { return common.getSelectRadiobuttonTable(1, sw.loopDetectLinkdown); });
        if (sw.loopDetectLinkdown == 2) {
            text += common.getOtherStringTable(OTHER_STRING_LINE_FEED) + kLead + readOr(sw.loopRecoveryTimer, [&]() {
                        return QStringLiteral("%1%2%3")
                            .arg(sw.loopRecoveryTimer)
                            .arg(common.getOtherStringTable(OTHER_STRING_BLANK),
                                 common.getOtherStringTable(OTHER_STRING_SECONDS));
                    });
        }
        return text;
    }
    case 9:
        return text + readOr(sw.mirroringUse, [&]() { return common.getSelectRadiobuttonTable(2, sw.mirroringUse); });
    case 35:
        return text + common.getOtherStringTable(OTHER_STRING_DEFAULT_VLAN_ID)
               + common.getOtherStringTable(OTHER_STRING_LINE_FEED) + kLead
               + common.getOtherStringTable(OTHER_STRING_DEFAULT_VLAN_NAME);
    case 68:
        return text + onOff(sw.ledMode, &CJXQ4700SettingCommon::getLedBrihtnessModeString);
    case 69:
        return text + onOff(sw.eee, &CJXQ4700SettingCommon::getSystemUseSettingString);
    case 70:
        return text + onOff(sw.flowControlSystemUse, &CJXQ4700SettingCommon::getSystemUseSettingString);
    case 71:
        return text + onOff(sw.loopDetectSystemUse, &CJXQ4700SettingCommon::getSystemUseSettingString);
    case 73:
        return text + onOff(sw.qosSystemUse, &CJXQ4700SettingCommon::getSystemUseSettingString);
    case 74:
        return text + onOff(sw.igmpSnoopingSystemUse, &CJXQ4700SettingCommon::getSystemUseSettingString);
    case 72: {
        // The count doubles as the state of the whole setting: the reading code and other negative
        // values are caught here, so the text is built only from a count of 0 or more.
        const int header = sw.mirroringAll.mirrorCount;
        if (header == SETTING_VALUE_READING)
            return text + reading;
        if (header < 0)
            return text + failed;
        return text + common.getMirroringAllSettingString(&sw.mirroringAll);
    }
    default:
        break;
    }
    // One row per port: row 10 is port 1 with source entry 0, row 33 is port 24 with source entry
    // 23.
    if (row >= 10 && row <= 33) {
        const int port = row - 9;
        const int dest = sw.mirroringDestPort;
        const int src = sw.mirroringSrc[size_t(port - 1)];
        // Both values are needed for the text. Reading is tested before failed, so the row shows a
        // failure only once neither value is pending.
        if (dest == SETTING_VALUE_READING || src == SETTING_VALUE_READING)
            return text + reading;
        if (dest == SETTING_VALUE_READ_FAILED || src == SETTING_VALUE_READ_FAILED)
            return text + failed;
        // Entry 0 of this table is the extra text for the destination port, so the source modes
        // start at entry 1: mode 0 takes entry 1, mode 2 takes entry 3.
        text += common.getPortMirroringTable(src + 1);
        if (port == dest)
            text += common.getOtherStringTable(OTHER_STRING_BLANK) + common.getPortMirroringTable(0);
        return text;
    }
    // Row 35 shows the default VLAN, which is list entry 0, so the rows after it start at entry 1:
    // row 36 shows entry 1 and row 67 entry 32.
    if (row >= 36 && row <= 67) {
        const int index = row - 35;
        // Held until the text is complete, since vlan refers to an element inside the list and a
        // change from elsewhere would leave it dangling.
        QMutexLocker lock(&settingData.vlanListMutex());
        const QList<vlanData_t> &list = sw.vlanList;
        // A row beyond the end of the list gets only the left margin as its text.
        if (list.size() > index) {
            const vlanData_t &vlan = list.at(index);
            text += common.getOtherStringTable(OTHER_STRING_VLAN_ID_LABEL) + QString::number(vlan.vlanId)
                    + common.getOtherStringTable(OTHER_STRING_LINE_FEED) + kLead
                    + common.getOtherStringTable(OTHER_STRING_NAME_LABEL) + vlan.vlanName;
        }
        return text;
    }
    return text;
}

// Refreshes one value cell and its row height, and does nothing if the text is the same as last
// time. Safe to ask for every row number: headings, action rows and numbers outside the grid are
// filtered out first.
void CJXQ4700SettingDisplay::createNowStatusCell_Switch(int row)
{
    if (row < 0 || row >= SETTINGS_SWITCH_GRID_ROWS || row == 5 || row == 8 || row == 34 || row >= 75)
        return;
    // These rows are left alone during construction; statusCheack_Switch likewise holds back rows
    // 0 and 4 until then.
    if (constructing && (row <= 4 || (row >= 68 && row <= 74)))
        return;
    QTableWidget *table = form.tableWidget_switch;
    // Taken once, from row 0, on the first refresh that gets this far. Later heights are worked
    // out from this fixed value, so repeated refreshes do not let a row grow.
    if (switchBaseRowHeight < 0)
        switchBaseRowHeight = table->rowHeight(0);
    const QString text = switchValueText(row);
    // The cache holds the text before wrapping, so an unchanged value skips both the font
    // measuring and the table update.
    const auto cached = switchCellTextCache.constFind(row);
    if (cached != switchCellTextCache.constEnd() && *cached == text)
        return;

    const QFontMetrics metrics(table->font());
    // VLAN rows carry a label before the name, so their wrapped lines are given a deeper indent.
    const QString indent = row >= 36 && row <= 67 ? QStringLiteral("         ") : QString();
    const QString wrapped = switchSettingWordWlap(metrics, kSwitchWrapWidth, text, indent);
    const int feeds = int(wrapped.count(QLatin1Char('\n')));
    // With a base height of 30 and a line spacing of 15, one line feed gives 30 + 2 * 15 = 60.
    // Without a feed the row returns to the base height, so it also shrinks again when a text gets
    // shorter.
    table->setRowHeight(row, feeds > 0 ? switchBaseRowHeight + (feeds + 1) * metrics.lineSpacing()
                                       : switchBaseRowHeight);
    if (QTableWidgetItem *item = table->item(row, 2))
        item->setText(wrapped);
    switchCellTextCache.insert(row, text);
}

// Enables the button of a row once all values its editor starts from have arrived. Rows without a
// case here are never switched by this method.
void CJXQ4700SettingDisplay::statusCheack_Switch(int row)
{
    const nowData_Switch_t &sw = settingData.nowDataSwitch();
    bool ready = false;
    switch (row) {
    case 0:
        if (constructing)
            return;
        ready = !host.SystemName(settingData.settingMacAddr).isEmpty();
        break;
    case 4:
        if (constructing)
            return;
        ready = host.EnergySaving(settingData.settingMacAddr) != SETTING_VALUE_READING;
        break;
    // The button serves rows 6 and 7 together, so the recovery time has to be there as well, even
    // when the current choice does not show it.
    case 6:
        ready = isJXQ4700SwitchReady(sw.loopDetectCount) && isJXQ4700SwitchReady(sw.loopDetectLinkdown)
                && isJXQ4700SwitchReady(sw.loopRecoveryTimer);
        break;
    case 9: {
        ready = isJXQ4700SwitchReady(sw.mirroringUse) && isJXQ4700SwitchReady(sw.mirroringDestPort);
        // Only the ports the model has are waited for; the bounds keep the index inside the source
        // array even if maxPort is negative or too large.
        const int ports = qBound(0, settingData.maxPort, SETTING_PORT_COUNT);
        for (int i = 0; ready && i < ports; ++i)
            ready = isJXQ4700SwitchReady(sw.mirroringSrc[size_t(i)]);
        break;
    }
    case 68: ready = isJXQ4700SwitchReady(sw.ledMode); break;
    case 69: ready = isJXQ4700SwitchReady(sw.eee); break;
    case 70: ready = isJXQ4700SwitchReady(sw.flowControlSystemUse); break;
    case 71: ready = isJXQ4700SwitchReady(sw.loopDetectSystemUse); break;
    case 72: ready = isJXQ4700SwitchReady(sw.mirroringAll.mirrorCount); break;
    case 73: ready = isJXQ4700SwitchReady(sw.qosSystemUse); break;
    case 74: ready = isJXQ4700SwitchReady(sw.igmpSnoopingSystemUse); break;
    default:
        return;
    }
    // value() gives a null pointer for a row without a button, which the test below catches.
    QPushButton *button = switchButtonMap.value(row);
    const CJXQ4700SettingCommon common(nullptr);
    if (!button || common.getButtonNameTableSwitch(row).isEmpty() || button->isEnabled() == ready)
        return;
    // Reached only when the state really changes, because setting a style sheet makes Qt restyle
    // the widget and this check runs for unchanged rows too.
    button->setEnabled(ready);
    button->setStyleSheet(ready ? enabledButtonStyle() : disabledButtonStyle());
}

// Repeats wrapLabelText on its own result until a pass changes nothing. The limit depends on the
// length: a text of 100 characters gets at most 101 passes.
QString CJXQ4700SettingDisplay::switchSettingWordWlap(const QFontMetrics &metrics, int width, const QString &text,
                                                      const QString &indent)
{
    QString current = text;
    // Each pass breaks one more over-long line; a line of a single too-wide character
    // cannot be broken further, so the passes end.
    for (int pass = 0; pass <= text.size(); ++pass) {
        const QString next = wrapLabelText(metrics, width, current, indent);
        if (next == current)
            break;
        current = next;
    }
    return current;
}

// ---- Editors and boxes ----

bool CJXQ4700SettingDisplay::showSettingWidget(int item, QVariant &value)
{
    if (!editorLauncher)
        return false;
    const QPointer<CJXQ4700SettingDisplay> self(this);
    // The window can be closed and still exist, which the guarded pointer cannot show; comparing
    // the counter before and after the editor catches that case.
    const int closes = closeCount;
    editorRunning = true;
    const bool confirmed = editorLauncher->RunItemEditor(*this, form.tabWidget->currentIndex(), item,
                                                         settingData.nowDataSwitch(), settingData.nowDataPort(),
                                                         value);
    // The window may have closed (or gone) while the editor ran: nothing is sent then.
    if (!self)
        return false;
    // Stands after the pointer test on purpose: this is a member, and writing it in a deleted
    // window would corrupt memory.
    editorRunning = false;
    return confirmed && closes == closeCount;
}

// Works like showSettingWidget, but for the mirroring dialog. The result is written only after a
// confirmed edit in a window that stayed open; in all other cases it keeps its old content.
bool CJXQ4700SettingDisplay::showSettingWidget_Mirroring(stMirroringAll *result)
{
    if (!editorLauncher || !result)
        return false;
    const QPointer<CJXQ4700SettingDisplay> self(this);
    const int closes = closeCount;
    editorRunning = true;
    stMirroringAll edited;
    const bool confirmed =
        editorLauncher->RunMirroringDialog(*this, settingData.nowDataSwitch().mirroringAll, edited);
    if (!self)
        return false;
    editorRunning = false;
    if (!confirmed || closes != closeCount)
        return false;
    *result = edited;
    return true;
}

// Asks before an action that cannot simply be undone, or reports the VLAN limit for row 34. A row
// without a text counts as cancelled, so a wrong number never starts an action.
int CJXQ4700SettingDisplay::showMessageBox_Switch(int row)
{
    const CJXQ4700SettingCommon common(nullptr);
    const QString feed = common.getOtherStringTable(OTHER_STRING_LINE_FEED);
    const QString confirm = common.getMessageTable(SETTING_MESSAGE_EXECUTE_CONFIRM);
    QString title;
    QString text;
    QMessageBox::StandardButtons buttons = QMessageBox::Ok | QMessageBox::Cancel;
    switch (row) {
    case 34:
        title = common.getOtherStringTable(OTHER_STRING_VLAN_ID_CREATE);
        text = common.getMessageTable(SETTING_MESSAGE_VLAN_LIMIT);
        // Only a notice, with nothing to decide; its caller ignores the result.
        buttons = QMessageBox::Ok;
        break;
    case 75:
        title = common.getItemNameTableSwitch(75, false, false);
        text = common.getMessageTable(SETTING_MESSAGE_COUNTER_RESET_CONFIRM) + feed + confirm;
        break;
    case 79:
        title = common.getItemNameTableSwitch(79, false, false);
        text = common.getMessageTable(SETTING_MESSAGE_REBOOT_CONFIRM) + feed + confirm;
        break;
    case 80:
        title = common.getItemNameTableSwitch(80, false, false);
        text = common.getMessageTable(SETTING_MESSAGE_INIT_CONFIRM) + feed + confirm;
        break;
    default:
        return QMessageBox::Cancel;
    }
    return QvzUserDialogs().ShowMessageBox(this, QMessageBox::NoIcon, title, text, buttons, QMessageBox::Cancel);
}

// Opens the progress box, titled after the item on the current tab. The box has no buttons, so
// each caller has to go on to MessageUpdate or to a command, or the text would stay as it is.
void CJXQ4700SettingDisplay::showUpdateMessage(int row)
{
    const CJXQ4700SettingCommon common(nullptr);
    QString title;
    // The same row number means different items on the two tabs, so the tab decides which name
    // table is used; port names also depend on the model type.
    if (form.tabWidget->currentIndex() == 0)
        title = common.getItemNameTableSwitch(row, false, false);
    else if (getDispModelType(settingData.settingMacAddr) == 1)
        title = common.getItemNameTablePort_JXQ4610(row, false, false);
    else
        title = common.getItemNameTablePort(row, false, false);
    const QString text = common.getMessageTable(SETTING_MESSAGE_CHANGING);
    messageBox->setWindowTitle(title);
    messageBox->setStyleSheet(QStringLiteral("QLabel{min-width: %1px;}").arg(messageLabelWidth(text)));
    messageBox->setText(text);
    messageBox->setStandardButtons(QMessageBox::NoButton);
    // Drawn while the command runs on its worker; its result replaces the text.
    messageBox->show();
}

// Finds the lowest free number from 1 to 256: a list holding 1, 2 and 4 gives 3. Takes no lock
// itself, so the caller must hold the VLAN list mutex.
int CJXQ4700SettingDisplay::searchMostSmallRegistNum(const QList<vlanData_t> &list)
{
    constexpr int kLast = 256;
    bool used[kLast + 1] = {};
    for (const vlanData_t &vlan : list) {
        // Numbers outside the range are skipped, since they would index past the array.
        if (vlan.registNum >= 1 && vlan.registNum <= kLast)
            used[vlan.registNum] = true;
    }
    for (int number = 1; number <= kLast; ++number) {
        if (!used[number])
            return number;
    }
    return 1;
}

// Hides all VLAN rows of the port tab and then shows the ones needed. It locks the VLAN list mutex
// itself, so callers give up their own lock first.
void CJXQ4700SettingDisplay::hideUnnecessaryVlanRow_Port()
{
    QTableWidget *table = form.tableWidget_port;
    for (int row = 16; row <= 47; ++row)
        setRowShown(table, row, false, true);
    QMutexLocker lock(&settingData.vlanListMutex());
    QList<vlanData_t> &list = settingData.nowDataSwitch().vlanList;
    if (getDispModelType(settingData.settingMacAddr) == 0) {
        const int n = qMin(int(list.size()), SETTING_LIST_MAX);
        // One row per VLAN after the first entry: three entries show rows 16 and 17, and a list
        // with only one entry shows none.
        for (int row = 16; n > 1 && row <= 14 + n; ++row)
            setRowShown(table, row, true, true);
    } else {
        int row = 16;
        const int port = settingData.selectedPort;
        if (port >= 1 && port <= SETTING_PORT_COUNT) {
            // Rows are filled from 16 upwards by counting joined VLANs only, so the shown rows
            // have no gaps; a row stands for the position among the joined VLANs, not for a list
            // index.
            for (const vlanData_t &vlan : settingData.nowDataPort().tagVlan[size_t(port - 1)].trunkVlanList) {
                if (vlan.joinFlag == 1 && row <= 47)
                    setRowShown(table, row++, true, true);
            }
        }
        // Nothing was joined or no valid port is selected: one row stays visible so that the item
        // does not vanish from the tab.
        if (row == 16)
            setRowShown(table, 16, true, true);
    }
    CJXQ4700SettingData::vlanListSort(list);
}

// ---- Edit rowSlots ----

void CJXQ4700SettingDisplay::toggleSwitchItem(int row, int current)
{
    QVariant value;
    if (!showSettingWidget(row, value))
        return;
    showUpdateMessage(row);
    // Neither choice (a value that failed to read, left as it was) sends nothing.
    const int wanted = value.toInt() < 0 ? current : value.toInt() != 0 ? 1 : 0;
    if (wanted == current)
        emit MessageUpdate(CJXQ4700SettingCommon(nullptr).getMessageTable(SETTING_MESSAGE_COMPLETE));
    else
        emit execCommand_Switch(row, wanted);
}

// An unchanged name only turns the progress box into the completion message, without a command to
// the switch.
void CJXQ4700SettingDisplay::onButtonChangeSwitchName()
{
    QVariant value;
    if (!showSettingWidget(0, value))
        return;
    showUpdateMessage(0);
    const QString name = value.toString();
    if (name == host.SystemName(settingData.settingMacAddr))
        emit MessageUpdate(CJXQ4700SettingCommon(nullptr).getMessageTable(SETTING_MESSAGE_COMPLETE));
    else
        emit execCommand_Switch(0, name);
}

// The label is kept by the host and not sent to the switch, so no command follows and completion
// is reported directly. The host's update calls come after the change so that their receivers find
// the new label.
void CJXQ4700SettingDisplay::onButtonChangedLabel()
{
    QVariant value;
    if (!showSettingWidget(1, value))
        return;
    showUpdateMessage(1);
    const QString label = value.toString();
    // The label stays as entered (in the table and in memory); a file that did not take
    // it says why, over this window while it is open.
    host.ChangeModelLabel(settingData.settingMacAddr, label, QvzLabelSaveBox(this, windowTitle()));
    if (QTableWidgetItem *item = form.tableWidget_switch->item(1, 2))
        item->setText(label);
    host.EmitDetailDevInfoUpdate();
    host.EmitNetworkStateUpdate();
    host.EmitNotifyMessageDispRequest();
    host.EmitHistoryMessageDispRequest();
    emit MessageUpdate(CJXQ4700SettingCommon(nullptr).getMessageTable(SETTING_MESSAGE_COMPLETE));
}

void CJXQ4700SettingDisplay::onButtonChangedComment()
{
    QVariant value;
    if (!showSettingWidget(2, value))
        return;
    showUpdateMessage(2);
    const QString comment = value.toString();
    host.ChangeModelComment(settingData.settingMacAddr, comment);
    if (QTableWidgetItem *item = form.tableWidget_switch->item(2, 2))
        item->setText(comment);
    host.EmitDetailDevInfoUpdate();
    host.EmitHistoryMessageDispRequest();
    emit MessageUpdate(CJXQ4700SettingCommon(nullptr).getMessageTable(SETTING_MESSAGE_COMPLETE));
}

// The editor counts the other way round from the stored mode: choice 0 becomes mode 1, choice 1
// becomes mode 0, and a negative choice keeps the present mode.
void CJXQ4700SettingDisplay::onButtonChangePSMode()
{
    QVariant value;
    if (!showSettingWidget(4, value))
        return;
    showUpdateMessage(4);
    // The editor's first choice is the economy mode; neither choice keeps the mode and
    // restarts nothing.
    const int mode = value.toInt() < 0 ? host.EnergySaving(settingData.settingMacAddr) : value.toInt() == 0 ? 1 : 0;
    if (mode == host.EnergySaving(settingData.settingMacAddr))
        emit MessageUpdate(CJXQ4700SettingCommon(nullptr).getMessageTable(SETTING_MESSAGE_COMPLETE));
    else
        emit execCommand_Switch(4, mode);
}

// The editor's value goes on as it is. Unlike the on/off items there is no comparison with the
// current data, so each confirmed edit sends a command.
void CJXQ4700SettingDisplay::onButtonLoopDetect()
{
    QVariant value;
    if (!showSettingWidget(6, value))
        return;
    showUpdateMessage(5);
    emit execCommand_Switch(6, value);
}

void CJXQ4700SettingDisplay::onButtonPortMirroring()
{
    QVariant value;
    if (!showSettingWidget(9, value))
        return;
    showUpdateMessage(8);
    emit execCommand_Switch(9, value);
}

void CJXQ4700SettingDisplay::onSiwtchButtonChange_LEDMode()
{
    toggleSwitchItem(68, settingData.nowDataSwitch().ledMode);
}

void CJXQ4700SettingDisplay::onSiwtchButtonChange_EEE()
{
    toggleSwitchItem(69, settingData.nowDataSwitch().eee);
}

void CJXQ4700SettingDisplay::onSiwtchButtonChange_FlowControl()
{
    toggleSwitchItem(70, settingData.nowDataSwitch().flowControlSystemUse);
}

void CJXQ4700SettingDisplay::onSiwtchButtonChange_LoopDetect()
{
    toggleSwitchItem(71, settingData.nowDataSwitch().loopDetectSystemUse);
}

void CJXQ4700SettingDisplay::onSiwtchButtonChange_QoS()
{
    toggleSwitchItem(73, settingData.nowDataSwitch().qosSystemUse);
}

void CJXQ4700SettingDisplay::onSiwtchButtonChange_IGMP()
{
    toggleSwitchItem(74, settingData.nowDataSwitch().igmpSnoopingSystemUse);
}

void CJXQ4700SettingDisplay::onSiwtchButtonChange_MirroringAll()
{
    // The edit goes into settingData.mirroringAllEdit, apart from the current data, so that the
    // two can be compared below.
    if (!showSettingWidget_Mirroring(&settingData.mirroringAllEdit))
        return;
    showUpdateMessage(72);
    const CJXQ4700SettingCommon common(nullptr);
    if (common.compairMirroringSetData(&settingData.mirroringAllEdit, &settingData.nowDataSwitch().mirroringAll))
        emit MessageUpdate(common.getMessageTable(SETTING_MESSAGE_COMPLETE));
    else
        emit execCommand_Switch(72, QVariant());
}

// ---- Action rowSlots ----

void CJXQ4700SettingDisplay::onButtonResetFrameCount()
{
    if (showMessageBox_Switch(75) == QMessageBox::Cancel)
        return;
    showUpdateMessage(75);
    emit execCommand_Switch(75, QVariant());
}

void CJXQ4700SettingDisplay::onButtonReboot()
{
    if (showMessageBox_Switch(79) == QMessageBox::Cancel)
        return;
    showUpdateMessage(79);
    emit execCommand_Switch(79, QVariant());
}

void CJXQ4700SettingDisplay::onButtonInit()
{
    if (showMessageBox_Switch(80) != QMessageBox::Ok)
        return;
    showUpdateMessage(80);
    // Gathers the switch name, the port data and the VLAN list into one request, so that the
    // command carries along what was set before the initialisation.
    InitReqSetval_t request;
    request.switchName = host.SystemName(settingData.settingMacAddr);
    request.portData = settingData.nowDataPort();
    request.vlanList = settingData.getVlanList();
    emit execCommand_Switch(80, QVariant::fromValue(request));
}

void CJXQ4700SettingDisplay::onButtonUpdateFW()
{
    // Passed as a guarded pointer so that the receiver can tell whether this window still exists
    // when it wants to use it.
    emit FirmwareUpdate(QPointer<QWidget>(this), settingData.settingMacAddr);
}

void CJXQ4700SettingDisplay::onButtonConfigSave()
{
    host.ConfigSaveClicked(this, settingData.settingMacAddr);
}

void CJXQ4700SettingDisplay::onButtonConfigApply()
{
    host.ConfigApplyClicked(this, settingData.settingMacAddr);
}

// ---- Sections ----

void CJXQ4700SettingDisplay::onButtonPortMirroringOpenClose()
{
    if (!mirroringSectionOpen) {
        hideUnnecessaryPortRow_Switch();
        if (mirroringSectionButton)
            mirroringSectionButton->setIcon(sectionIcon(true));
        mirroringSectionOpen = true;
        return;
    }
    for (int row = 9; row <= 33; ++row)
        setRowShown(form.tableWidget_switch, row, false, false);
    if (mirroringSectionButton)
        mirroringSectionButton->setIcon(sectionIcon(false));
    mirroringSectionOpen = false;
}

// Same pattern as the mirroring section, for rows 35 to 67; row 34 stays visible with its arrow
// and create button.
void CJXQ4700SettingDisplay::onButtonVlanOpenClose()
{
    if (!vlanSectionOpen) {
        hideUnnecessaryVlanRow_Switch();
        if (vlanSectionButton)
            vlanSectionButton->setIcon(sectionIcon(true));
        vlanSectionOpen = true;
        return;
    }
    for (int row = 35; row <= 67; ++row)
        setRowShown(form.tableWidget_switch, row, false, true);
    if (vlanSectionButton)
        vlanSectionButton->setIcon(sectionIcon(false));
    vlanSectionOpen = false;
}

// ---- The working VLAN list ----

void CJXQ4700SettingDisplay::onButtonVlanNew()
{
    // Tested before the editor opens, so the user does not fill in a VLAN that cannot be added.
    if (settingData.getVlanList().size() >= SETTING_LIST_MAX) {
        showMessageBox_Switch(34);
        return;
    }
    QVariant value;
    if (!showSettingWidget(34, value) || !value.canConvert<vlanData_t>())
        return;
    showUpdateMessage(34);
    vlanData_t added = value.value<vlanData_t>();
    {
        QMutexLocker lock(&settingData.vlanListMutex());
        QList<vlanData_t> &list = settingData.nowDataSwitch().vlanList;
        // The number is chosen under the same lock as the append; otherwise another change in
        // between could take it and two entries would share one number.
        added.registNum = searchMostSmallRegistNum(list);
        list.append(added);
        CJXQ4700SettingData::vlanListSort(list);
        // Each port keeps its own copy of the VLAN entries with its own joined flag, so the new
        // entry has to be added to every port, not just to the switch list.
        for (tagVlanData_t &port : settingData.nowDataPort().tagVlan) {
            port.trunkVlanList.append(added);
            CJXQ4700SettingData::vlanListSort(port.trunkVlanList);
        }
    }
    // Called after the block has released the mutex, because hideUnnecessaryVlanRow_Port locks it
    // again.
    hideUnnecessaryVlanRow_Switch();
    hideUnnecessaryVlanRow_Port();
    emit MessageUpdate(CJXQ4700SettingCommon(nullptr).getMessageTable(SETTING_MESSAGE_COMPLETE));
}

// Replaces the whole VLAN list with the edited one and rebuilds each port's list from it, keeping
// the joined flags. The command is emitted last, when settingData already holds the new state and
// the mutex is free.
void CJXQ4700SettingDisplay::onButtonVlanSetting()
{
    QVariant value;
    if (!showSettingWidget(35, value))
        return;
    showUpdateMessage(34);
    const QList<vlanData_t> edited = value.value<QList<vlanData_t>>();
    {
        QMutexLocker lock(&settingData.vlanListMutex());
        settingData.nowDataSwitch().vlanList = edited;
        // The template carries each joined flag on from port to port: a VLAN a port's
        // list lacks keeps the flag of the port before.
        QList<vlanData_t> entries = edited.mid(1);
        // Example for one VLAN whose flag starts as 0: port 1 has it with 1 and gets 1, port 2
        // lacks it and also gets 1, port 3 has it with 0 and gets 0. The order of the ports
        // therefore matters.
        for (tagVlanData_t &port : settingData.nowDataPort().tagVlan) {
            for (vlanData_t &entry : entries) {
                for (const vlanData_t &trunk : qAsConst(port.trunkVlanList)) {
                    // ID and registration number must both match, so a VLAN that was removed and
                    // created again under the same ID but another number does not take over the
                    // old flag.
                    if (trunk.vlanId == entry.vlanId && trunk.registNum == entry.registNum) {
                        entry.joinFlag = trunk.joinFlag;
                        break;
                    }
                }
            }
            // Replaced only after the search, which still reads the port's old flags. VLANs that
            // are gone from the edited list drop out here.
            port.trunkVlanList = entries;
        }
    }
    hideUnnecessaryVlanRow_Switch();
    hideUnnecessaryVlanRow_Port();
    // Carries the list of deleted VLANs instead of the edited list, which settingData already
    // holds by now.
    emit execCommand_Switch(34, QVariant::fromValue(settingData.deleteVlanList));
}
