// The port tab of the settings window: its cells and the actions behind its buttons.
//
// The rules (texts, readiness, command values) are the free functions of
// JXQ4700PortTab; what is here puts them into the grid and runs the editors.

#include "CJXQ4700SettingDisplay.h"

#include "IQvzSettingEditorLauncher.h"
#include "JXQ4700PortTab.h"

#include "common/SettingsGridTables.h"

#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>

namespace {

// Rows of the two collapsible sections of the port grid.
constexpr int kTagVlanSectionFirst = PORT_ROW_TAG_VLAN;
// Closing the section hides this whole range, while opening shows its first two rows and lets
// hideUnnecessaryVlanRow_Port() decide on the rest.
constexpr int kTagVlanSectionLast = PORT_ROW_TRUNK_LAST;
// The width the value column wraps at.
constexpr int kPortValueWrapWidth = 180;
// Every pass of the wrapping breaks one more line; a text never needs more passes
// than this, and a width narrower than one character must not loop for ever.
constexpr int kMaxWrapPasses = 64;

// An editor's list answer, whichever list form the editor chose.
QList<int> intList(const QVariant &value)
{
    // An exact QList<int> is taken out whole. Anything else goes through toList(), where an
    // element that is not a number becomes 0 and a variant without a list gives an empty result,
    // so a command builder may get fewer entries than the editor has fields.
    if (value.userType() == qMetaTypeId<QList<int>>())
        return value.value<QList<int>>();
    QList<int> list;
    for (const QVariant &element : value.toList())
        list.append(element.toInt());
    return list;
}

} // namespace

// ---- Cells ----------------------------------------------------------------------------

int CJXQ4700SettingDisplay::portTabDispModelType()
{
    // The cache is keyed by the address, so a family that changes under the same address goes
    // unnoticed until listItemSelected() clears the key. While both addresses are empty the
    // registry is not asked and the member's initial value 1 is returned.
    if (portTabFamilyMac != settingData.settingMacAddr) {
        portTabFamily = getDispModelType(settingData.settingMacAddr);
        portTabFamilyMac = settingData.settingMacAddr;
    }
    return portTabFamily;
}

void CJXQ4700SettingDisplay::combineCell_Port(int &row)
{
    QTableWidget *table = form.tableWidget_port;
    // Rows without a format entry keep their single cells, and the lookup below runs only for rows
    // the map holds.
    if (!portRowFormatMap().contains(row))
        return;
    const cellFormat_t format = SettingsGridCellFormat(portRowFormatMap(), row);
    // A span of one cell is no span (the table warns about it).
    if (format.nameRowSpan > 1)
        table->setSpan(row, 1, format.nameRowSpan, 1);
    if (format.valueRowSpan > 1)
        table->setSpan(row, 2, format.valueRowSpan, 1);
    if (format.buttonRowSpan > 1)
        table->setSpan(row, 3, format.buttonRowSpan, 1);
    if (format.nameColumnSpan > 1)
        table->setSpan(row, 1, 1, format.nameColumnSpan);
}

// Builds one of two kinds of button. A section heading gets an arrow button in column 1 that
// carries the item name itself; other rows get a plain button in column 3. A row without a button
// text gets neither a widget nor a map entry, which statusCheack_Port() later sees as a null
// button.
void CJXQ4700SettingDisplay::createButtonCell_Port(int row)
{
    const CJXQ4700SettingCommon texts;
    QPushButton *button = nullptr;
    if (row == PORT_ROW_TAG_VLAN_SECTION || row == PORT_ROW_MULTIPLE_VLAN_SECTION) {
        button = makeSectionButton(texts.getItemNameTablePort(row, false, false));
        button->setObjectName(QStringLiteral("portButton%1").arg(row));
        putButton(form.tableWidget_port, row, 1, button, Qt::AlignLeft | Qt::AlignVCenter);
    } else {
        const QString text = texts.getButtonNameTablePort(row);
        if (text.isEmpty())
            return;
        button = new QPushButton(text);
        button->setObjectName(QStringLiteral("portButton%1").arg(row));
        putButton(form.tableWidget_port, row, 3, button, Qt::AlignHCenter | Qt::AlignVCenter);
    }
    setConnect_Port(row, button);
    portButtonMap.insert(row, button);
}

// Picks the click handler by row. The two section rows also store their button, because the
// open/close handlers turn its arrow through that pointer. A row not listed here keeps its button
// but a click does nothing.
void CJXQ4700SettingDisplay::setConnect_Port(int row, QPushButton *button)
{
    void (CJXQ4700SettingDisplay::*slot)() = nullptr;
    switch (row) {
    case PORT_ROW_BASIC:
        slot = &CJXQ4700SettingDisplay::onButtonBaseSetting;
        break;
    case PORT_ROW_QOS:
        slot = &CJXQ4700SettingDisplay::onButtonDscpRemarking;
        break;
    case PORT_ROW_TAG_VLAN_SECTION:
        slot = &CJXQ4700SettingDisplay::onButtonTagVlanOpenClose;
        tagVlanSectionButton = button;
        break;
    case PORT_ROW_TAG_VLAN:
        slot = &CJXQ4700SettingDisplay::onButtonTagVlan;
        break;
    case PORT_ROW_MULTIPLE_VLAN_SECTION:
        slot = &CJXQ4700SettingDisplay::onButtonMultipleVlanOpenClose;
        multipleVlanSectionButton = button;
        break;
    case PORT_ROW_GROUP_FIRST:
        slot = &CJXQ4700SettingDisplay::onButtonMultiPleVlanJoined;
        break;
    case PORT_ROW_TX_COUNTER_FIRST:
        slot = &CJXQ4700SettingDisplay::onButtonFrameCounter;
        break;
    case PORT_ROW_POE_CLASS:
        slot = &CJXQ4700SettingDisplay::onButtonPoEClassSetting;
        break;
    case PORT_ROW_POE_SUPPLY:
        slot = &CJXQ4700SettingDisplay::onButtonPoESupplySetting;
        break;
    default:
        return;
    }
    connect(button, &QPushButton::clicked, this, slot);
}

// Forms the value text of one row, compares it with the text drawn last and touches the table only
// on a difference. Call it for the rows in ascending order, since the trunk rows of the JXQ4610
// family continue from one another.
void CJXQ4700SettingDisplay::createNowStatusCell_Port(int row)
{
    QTableWidget *table = form.tableWidget_port;
    if (row < 0 || row >= table->rowCount())
        return;
    // The height is measured once, before this method has resized any row, and later heights are
    // computed from it. Measuring again later could pick up an already enlarged row, and the rows
    // would grow with each redraw.
    if (portBaseRowHeight < 0)
        portBaseRowHeight = table->rowHeight(1);

    QString text;
    // The VLAN rows need the VLAN list and have side effects (the name of the access row, the
    // trunk cursor), so they have their own builders. With the address "0" just the indent remains
    // and the cell looks empty.
    if (row >= PORT_ROW_ACCESS_VLAN && row <= PORT_ROW_TRUNK_LAST) {
        text = PortTabIndent();
        if (settingData.settingMacAddr != QByteArrayLiteral("0")) {
            text += portTabDispModelType() == 0 ? createTagVLANTableString_JXQ4700(row)
                                                                      : createTagVLANTableString_JXQ4610(row);
        }
    } else {
        const std::optional<QString> value =
            PortValueText(row, settingData.nowDataPort(), settingData.selectedPort - 1,
                          portTabDispModelType(), settingData.maxFrameCounter);
        // No value means the row has nothing to draw here: its cell and its cached text stay as
        // they are.
        if (!value)
            return;
        text = *value;
    }

    // Unchanged texts leave the table alone: the refresh runs every 100 ms.
    const auto cached = portCellTextCache.constFind(row);
    // The comparison uses the text before wrapping, which saves the wrapping too. It has to come
    // after the text is built, because the VLAN builders must run even for an unchanged row to
    // move the trunk cursor on. Code that changes a value cell elsewhere must also drop its cache
    // entry, or the cell is not redrawn.
    if (cached != portCellTextCache.constEnd() && *cached == text)
        return;
    const QFontMetrics metrics(table->font());
    const QString wrapped = portSettingWordWlap(metrics, kPortValueWrapWidth, text, row, QString());
    const int lineFeeds = wrapped.count(QLatin1Char('\n'));
    // A text with n breaks has n + 1 lines, and their full height is added to the base. With a
    // base of 30 and a font height of 12, two breaks give 30 + 3 * 12 = 66; a text without breaks
    // returns the row to 30.
    table->setRowHeight(row, lineFeeds > 0 ? portBaseRowHeight + (lineFeeds + 1) * metrics.height()
                                           : portBaseRowHeight);
    if (QTableWidgetItem *item = table->item(row, 2))
        item->setText(wrapped);
    portCellTextCache.insert(row, text);
}

// Builds the text from a copy of the selected port's entry. With no port selected the index is -1
// and a default entry is used instead of reading outside the array. The access row's name depends
// on the VLAN mode, so it is renamed here even when the value text stays the same.
QString CJXQ4700SettingDisplay::createTagVLANTableString_JXQ4700(int row)
{
    const int index = settingData.selectedPort - 1;
    const tagVlanData_t entry =
        index >= 0 && index < SETTING_PORT_COUNT ? settingData.nowDataPort().tagVlan[size_t(index)] : tagVlanData_t();
    if (row == PORT_ROW_ACCESS_VLAN) {
        if (QTableWidgetItem *name = form.tableWidget_port->item(row, 1))
            name->setText(PortAccessVlanRowName(0, entry.mode));
    }
    return PortTagVlanText_JXQ4700(row, entry, settingData.nowDataSwitch().vlanList);
}

// Works like the JXQ4700 builder, but the trunk rows share trunkRowCursor: each row starts its
// search where the row before it stopped. Drawing one trunk row alone, or in another order, would
// show the wrong VLAN.
QString CJXQ4700SettingDisplay::createTagVLANTableString_JXQ4610(int row)
{
    const int index = settingData.selectedPort - 1;
    const tagVlanData_t entry =
        index >= 0 && index < SETTING_PORT_COUNT ? settingData.nowDataPort().tagVlan[size_t(index)] : tagVlanData_t();
    if (row == PORT_ROW_ACCESS_VLAN) {
        if (QTableWidgetItem *name = form.tableWidget_port->item(row, 1))
            name->setText(PortAccessVlanRowName(1, entry.mode));
    }
    const QString text = PortTagVlanText_JXQ4610(row, entry, settingData.nowDataSwitch().vlanList, trunkRowCursor);
    // The last trunk row ends the walk, and the next redraw has to start at 0 again. The row
    // visibility is worked out anew here because the joined VLANs may have changed; a closed
    // section is skipped, as opening it does the same work.
    if (row == PORT_ROW_TRUNK_LAST) {
        if (tagVlanSectionOpen)
            hideUnnecessaryVlanRow_Port();
        trunkRowCursor = 0;
    }
    return text;
}

// Wraps by repetition: each pass adds at most one break, and the loop ends when a pass changes
// nothing. A text that needs three breaks therefore takes four passes. In the VLAN rows every "["
// first moves to a line of its own, indented by four blanks, so "A[1][2]" has two breaks before
// any width is checked.
QString CJXQ4700SettingDisplay::portSettingWordWlap(const QFontMetrics &metrics, int width, const QString &text,
                                                    int row, const QString &extra)
{
    QString result = text;
    if (row >= PORT_ROW_ACCESS_VLAN && row <= PORT_ROW_TRUNK_LAST)
        result.replace(QLatin1Char('['), QLatin1String("\n    ["));
    for (int pass = 0; pass < kMaxWrapPasses; ++pass) {
        const QString next = wrapLabelText(metrics, width, result, extra);
        if (next == result)
            break;
        result = next;
    }
    return result;
}

// Enables a row's button only while the values its editor needs are ready. The section buttons are
// not in the list, so a section can be opened and closed at any time.
void CJXQ4700SettingDisplay::statusCheack_Port(int row)
{
    switch (row) {
    case PORT_ROW_BASIC:
    case PORT_ROW_QOS:
    case PORT_ROW_TAG_VLAN:
    case PORT_ROW_GROUP_FIRST:
    case PORT_ROW_TX_COUNTER_FIRST:
    case PORT_ROW_POE_CLASS:
    case PORT_ROW_POE_SUPPLY:
        break;
    default:
        return;
    }
    QPushButton *button = portButtonMap.value(row);
    if (!button || CJXQ4700SettingCommon().getButtonNameTablePort(row).isEmpty())
        return;
    const bool ready = PortRowReady(row, settingData.nowDataPort(), settingData.selectedPort - 1,
                                    portTabDispModelType(), settingData.maxPort,
                                    settingData.maxFrameCounter, settingData.settingMacAddr == QByteArrayLiteral("0"));
    // Setting a style sheet makes the widget restyle itself, which is too costly to repeat on
    // every refresh, so only a change of state goes further. A button that is ready from the start
    // keeps the style it was created with.
    if (button->isEnabled() == ready)
        return;
    button->setEnabled(ready);
    button->setStyleSheet(ready ? enabledButtonStyle() : disabledButtonStyle());
}

// Hides every group row first, then shows one per port, so rows left from a switch with more ports
// disappear. With maxPort 8 the first eight rows are shown; with 0 or less none are.
void CJXQ4700SettingDisplay::hideUnnecessaryPortRow_Port()
{
    QTableWidget *table = form.tableWidget_port;
    for (int row = PORT_ROW_GROUP_FIRST; row <= PORT_ROW_GROUP_LAST; ++row)
        setRowShown(table, row, false, true);
    const int groups = qBound(0, settingData.maxPort, SETTING_PORT_COUNT);
    for (int row = PORT_ROW_GROUP_FIRST; row < PORT_ROW_GROUP_FIRST + groups; ++row)
        setRowShown(table, row, true, true);
}

// ---- Port selection -------------------------------------------------------------------

void CJXQ4700SettingDisplay::listItemSelected()
{
    form.tableWidget_port->show();
    portTabFamilyMac.clear(); // asks the registry again, once
    // List rows count from 0 and ports from 1. With no current row, -1 becomes port 0, which the
    // button handlers refuse. The port must be set before the redraw below, which reads it for
    // each row.
    settingData.selectedPort = form.listwidget_port->currentRow() + 1;
    // The grid was named for the JXQ4610 family when it was built; the families name
    // row 7 differently.
    if (QTableWidgetItem *name = form.tableWidget_port->item(7, 1)) {
        const CJXQ4700SettingCommon texts;
        const QString family = portTabDispModelType() == 0 ? texts.getItemNameTablePort(7, true, false)
                                                           : texts.getItemNameTablePort_JXQ4610(7, true, false);
        if (name->text() != family)
            name->setText(family);
    }
    // Hidden rows are drawn as well, so a section shows current values as soon as it opens. The
    // ascending order is what the trunk cursor relies on.
    for (int row = 0; row < SETTINGS_PORT_GRID_ROWS; ++row) {
        createNowStatusCell_Port(row);
        statusCheack_Port(row);
    }
    hideUnnecessaryPoERow_Port();
}

// ---- Sections -------------------------------------------------------------------------

void CJXQ4700SettingDisplay::onButtonTagVlanOpenClose()
{
    QTableWidget *table = form.tableWidget_port;
    if (tagVlanSectionOpen) {
        for (int row = kTagVlanSectionFirst; row <= kTagVlanSectionLast; ++row)
            setRowShown(table, row, false, false);
        if (tagVlanSectionButton)
            tagVlanSectionButton->setIcon(sectionIcon(false));
        tagVlanSectionOpen = false;
        return;
    }
    // These two rows are shown whatever the port's VLANs are; the trunk rows depend on the working
    // data and are settled by the call that follows.
    setRowShown(table, PORT_ROW_TAG_VLAN, true, false);
    setRowShown(table, PORT_ROW_ACCESS_VLAN, true, false);
    hideUnnecessaryVlanRow_Port();
    if (tagVlanSectionButton)
        tagVlanSectionButton->setIcon(sectionIcon(true));
    tagVlanSectionOpen = true;
}

void CJXQ4700SettingDisplay::onButtonMultipleVlanOpenClose()
{
    QTableWidget *table = form.tableWidget_port;
    if (multipleVlanSectionOpen) {
        for (int row = PORT_ROW_GROUP_FIRST; row <= PORT_ROW_GROUP_LAST; ++row)
            setRowShown(table, row, false, false);
        if (multipleVlanSectionButton)
            multipleVlanSectionButton->setIcon(sectionIcon(false));
        multipleVlanSectionOpen = false;
        return;
    }
    // Opening shows only as many group rows as the switch has ports, whereas closing hides the
    // full range.
    hideUnnecessaryPortRow_Port();
    if (multipleVlanSectionButton)
        multipleVlanSectionButton->setIcon(sectionIcon(true));
    multipleVlanSectionOpen = true;
}

// ---- Editors and commands -------------------------------------------------------------

bool CJXQ4700SettingDisplay::showSettingWidget_TagVlan(QVariant &value)
{
    // The port is read once, so the dialog and the entry stored afterwards refer to the same port
    // even if the selection changes while the dialog runs.
    const int port = settingData.selectedPort;
    if (!editorLauncher || port < 1 || port > SETTING_PORT_COUNT)
        return false;
    const QPointer<CJXQ4700SettingDisplay> self(this);
    // Comparing counts also catches a window that was closed and opened again during the dialog,
    // perhaps for another switch, which a check for visibility would miss.
    const int closes = closeCount;
    editorRunning = true;
    tagVlanData_t entry;
    const bool confirmed = editorLauncher->RunTagVlanDialog(*this, port, settingData.nowDataSwitch(),
                                                            settingData.nowDataPort(), entry);
    // The window may have been deleted while the dialog ran: nothing of it is touched then.
    if (!self)
        return false;
    editorRunning = false;
    // A dialog that returns after the window closed was not confirmed.
    if (!confirmed || closeCount != closes)
        return false;
    // The record is copied after the dialog, so values read in the meantime are kept and only the
    // edited port's entry is replaced.
    nowData_Port_t record = settingData.nowDataPort();
    record.tagVlan[size_t(port - 1)] = entry;
    value = QVariant::fromValue(record);
    return true;
}

void CJXQ4700SettingDisplay::onButtonBaseSetting()
{
    // The port handlers share this order: run the editor, stop without a message if it was not
    // confirmed, show the update message, check the port, then emit the command. The message comes
    // first so that it is up before the command starts.
    QVariant value;
    if (!showSettingWidget(PORT_ROW_BASIC, value))
        return;
    showUpdateMessage(PORT_ROW_BASIC_HEADING);
    if (settingData.selectedPort <= 0)
        return;
    // The command builder takes the port as an index from 0, so port 5 is passed as 4.
    emit execCommand_Port(CJXQ4700SettingThread::PORT_ITEM_BASIC,
                          QVariant::fromValue(PortBasicCommand(intList(value), settingData.selectedPort - 1)), false, 0);
}

void CJXQ4700SettingDisplay::onButtonDscpRemarking()
{
    QVariant value;
    if (!showSettingWidget(PORT_ROW_QOS, value))
        return;
    showUpdateMessage(PORT_ROW_QOS_HEADING);
    if (settingData.selectedPort <= 0)
        return;
    // The current port values and the speed unit of the last edit go in with the answer, because
    // the command depends on them as well as on what was entered.
    const std::optional<QosSetval_t> q =
        PortQosCommand(intList(value), settingData.settingModel == MODELNAME_JXQ4700_24G, settingData.selectedPort - 1,
                       settingData.maxPort, settingData.nowDataPort(), lastQosSpeedUnit);
    // An answer that gives no valid command sends nothing. The update message is already up at
    // this point, so the failure text is sent after it.
    if (!q) {
        emit MessageUpdate(CJXQ4700SettingCommon().getMessageTable(SETTING_MESSAGE_QOS_FAILED));
        return;
    }
    emit execCommand_Port(CJXQ4700SettingThread::PORT_ITEM_QOS, QVariant::fromValue(*q), false, 0);
}

void CJXQ4700SettingDisplay::onButtonTagVlan()
{
    // The family is fixed before the editor runs, so the conversion below matches the kind of
    // editor that gave the answer.
    const bool jxq4700 = portTabDispModelType() == 0;
    QVariant value;
    if (!(jxq4700 ? showSettingWidget(PORT_ROW_TAG_VLAN, value) : showSettingWidget_TagVlan(value)))
        return;
    showUpdateMessage(PORT_ROW_TAG_VLAN_SECTION);
    const int index = settingData.selectedPort - 1;
    if (index < 0)
        return;
    // The JXQ4700 editor leaves the chosen option in the mode field, and it must be turned into
    // the mode value before sending. The dialog of the other family returns an entry that is sent
    // unchanged.
    if (jxq4700) {
        // Reading another type out of the variant would give a default record, and its values
        // would then be sent to the switch.
        if (value.userType() != qMetaTypeId<nowData_Port_t>() || index >= SETTING_PORT_COUNT)
            return;
        nowData_Port_t record = value.value<nowData_Port_t>();
        const std::optional<int> mode = PortTagVlanModeFromOption(record.tagVlan[size_t(index)].mode);
        if (!mode)
            return;
        record.tagVlan[size_t(index)].mode = *mode;
        value = QVariant::fromValue(record);
    }
    emit execCommand_Port(CJXQ4700SettingThread::PORT_ITEM_TAG_VLAN, value, false, 0);
}

void CJXQ4700SettingDisplay::onButtonMultiPleVlanJoined()
{
    QVariant value;
    if (!showSettingWidget(PORT_ROW_GROUP_FIRST, value))
        return;
    showUpdateMessage(PORT_ROW_MULTIPLE_VLAN_SECTION);
    if (settingData.selectedPort <= 0)
        return;
    // Passing the answer through intList() gives the receiver a QList<int> whichever list form the
    // editor used.
    emit execCommand_Port(CJXQ4700SettingThread::PORT_ITEM_MULTIPLE_VLAN, QVariant::fromValue(intList(value)), false,
                          0);
}

void CJXQ4700SettingDisplay::onButtonFrameCounter()
{
    QVariant value;
    if (!showSettingWidget(PORT_ROW_TX_COUNTER_FIRST, value))
        return;
    showUpdateMessage(PORT_ROW_FRAME_COUNTER_HEADING);
    if (settingData.selectedPort <= 0)
        return;
    // The number of counter slots is passed along with the port index, as it differs between
    // switches.
    emit execCommand_Port(CJXQ4700SettingThread::PORT_ITEM_FRAME_COUNTER,
                          QVariant::fromValue(PortFrameCounterCommand(intList(value), settingData.selectedPort - 1,
                                                                      settingData.maxFrameCounter)),
                          false, 0);
}

void CJXQ4700SettingDisplay::onButtonPoEClassSetting()
{
    QVariant value;
    if (!showSettingWidget(PORT_ROW_POE_CLASS, value))
        return;
    showUpdateMessage(PORT_ROW_POE_CLASS);
    if (settingData.selectedPort <= 0)
        return;
    // Unlike the basic and counter commands, this value is built from the choice alone and carries
    // no port. An answer that is not a number counts as 0.
    emit execCommand_Port(CJXQ4700SettingThread::PORT_ITEM_POE_CLASS, PortPoeClassCommand(value.toInt()), false, 0);
}

void CJXQ4700SettingDisplay::onButtonPoESupplySetting()
{
    QVariant value;
    if (!showSettingWidget(PORT_ROW_POE_SUPPLY, value))
        return;
    showUpdateMessage(PORT_ROW_POE_SUPPLY);
    if (settingData.selectedPort <= 0)
        return;
    emit execCommand_Port(CJXQ4700SettingThread::PORT_ITEM_POE_SUPPLY, PortPoeSupplyCommand(value.toInt()), false, 0);
}

// ---- QoS tables -----------------------------------------------------------------------

void CJXQ4700SettingDisplay::GetQosDscpClass(eQos_Dscp_Type *type, eQos_Dscp_class *dscpClass, int option)
{
    int t = 0;
    int c = 0;
    // The table function works on plain integers, so locals receive the results and are cast
    // afterwards. Either output pointer may be null when the caller needs just one of the two.
    PortQosDscpClass(&t, &c, option);
    if (type)
        *type = eQos_Dscp_Type(t);
    if (dscpClass)
        *dscpClass = eQos_Dscp_class(c);
}

eQos_Speed_Unit CJXQ4700SettingDisplay::GetQosShapingSpeedUnit(eShaping_Speed speed)
{
    // Shaping and policing speeds use the same table by their number, so both enums must keep the
    // same numbering for equal speeds.
    return eQos_Speed_Unit(PortQosSpeedUnit(int(speed)));
}

eQos_Speed_Unit CJXQ4700SettingDisplay::GetQosPolicingSpeedUnit(ePolicing_Speed speed)
{
    return eQos_Speed_Unit(PortQosSpeedUnit(int(speed)));
}
