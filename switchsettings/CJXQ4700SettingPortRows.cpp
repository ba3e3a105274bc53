// The item editor's rows of the port items: the widgets of the selected port's item,
// preset from the editor's copy of the port record, the heading, the explanation line
// and the number of rows the window is fitted to.

#include "switchsettings/CJXQ4700Setting.h"
#include "switchsettings/CJXQ4700SettingEditorUi.h"

#include "common/SettingsGridTables.h"
#include "switchsettings/CJXQ4700SettingCommon.h"
#include "switchsettings/IQvzSettingEditorWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QTableWidget>

namespace {

// The combos made by comboCell are not editable, so they get the grey face; the popup list has its
// own rule to stay white.
const char kComboStyle[] = "QComboBox:editable{ background:white; } QComboBox:!editable{ background:lightGray; } "
                           "QComboBox QAbstractItemView {background:white}";

} // namespace

void CJXQ4700Setting::combineCell_Port(QTableWidget *table, int row)
{
    // A merge is skipped when it would run past the table's end: a span of 5 at row 75 needs at
    // least 80 rows. A span of 1 needs no merge.
    const cellFormat_t format = SettingsGridCellFormat(portRowFormatMap(), row);
    if (format.nameRowSpan > 1 && row + format.nameRowSpan <= table->rowCount())
        table->setSpan(row, 1, format.nameRowSpan, 1);
    if (format.valueRowSpan > 1 && row + format.valueRowSpan <= table->rowCount())
        table->setSpan(row, 2, format.valueRowSpan, 1);
}

// Item numbers are grid rows: an item's widgets start at the row of its number, and their pointers
// go into members that showMessageBox_Port and the slots read later. m_port and portData must be
// set before the call.
void CJXQ4700Setting::initRowPort(QTableWidget *table, int item)
{
    combineCell_Port(table, item);
    CJXQ4700SettingCommon texts;
    const int port = m_port;
    const int p = port - 1;
    const bool validPort = p >= 0 && p < SETTING_PORT_COUNT;
    for (int row = 0; row < table->rowCount(); ++row)
        table->setRowHidden(row, true);

    const cellFormat_t format = SettingsGridCellFormat(portRowFormatMap(), item);
    // Default number of rows, overridden by several cases. A span of 0 or four equal spans mean a
    // single row: spans 3, 3, 3, 3 give 1, while 1, 1, 1, 3 give 3.
    int rowCount = format.buttonRowSpan;
    if (rowCount == 0
        || (format.nameRowSpan == format.valueRowSpan && format.valueRowSpan == format.valueRowSpan2
            && format.valueRowSpan2 == format.buttonRowSpan))
        rowCount = 1;
    QString heading;
    const bool jxq4700 = dispModelType() == 0;

    // The combo is a child of its cell and goes with it; the members only point at it. valueCell
    // must hand out a widget that already has a layout.
    const auto comboCell = [&](int row) {
        QWidget *cell = valueCell(table, row);
        cell->layout()->setAlignment(Qt::Alignment());
        cell->layout()->setContentsMargins(15, 0, 15, 0);
        auto *combo = new QComboBox(cell);
        combo->setStyleSheet(QString::fromLatin1(kComboStyle));
        cell->layout()->addWidget(combo);
        return combo;
    };
    const auto whiteValue = [&](int row) {
        if (QTableWidgetItem *value = table->item(row, 2))
            value->setBackground(QColor(255, 255, 255));
    };

    // Without a port of the record there is nothing to preset; the item builds nothing.
    if (!validPort)
        item = -1;

    switch (item) {
    case 1: {
        rowCount = 8;
        for (int r = 1; r <= 8; ++r) {
            if (r == 3) {
                speedCombo = comboCell(3);
                speedCombo->setContentsMargins(15, 0, 0, 0);
                const int options = jxq4700 ? 6 : 5;
                for (int i = 0; i < options; ++i)
                    speedCombo->addItem(texts.getSpeedTable(i));
                // A speed without an option of its own (1000 full duplex on the JXQ4610,
                // a failed read) selects none, so the port keeps it unless the user picks one.
                const int speed = portData.speed[size_t(p)];
                // Speeds are stored from 1, options count from 0: speed 1 selects option 0, while
                // speed 6 is past the JXQ4610's five options and gives -1. The index must be set
                // even then, since the first addItem() on an empty combo selects option 0 by
                // itself.
                speedCombo->setCurrentIndex(speed >= 1 && speed <= options ? speed - 1 : -1);
                continue;
            }
            const int set = (r == 8 || (r == 7 && jxq4700)) ? 3 : 2;
            QWidget *cell = valueCell(table, r);
            cell->layout()->setSpacing(50);
            cell->layout()->setContentsMargins(18, 0, 0, 0);
            // Radio buttons with the same parent exclude one another, so a separate cell for each
            // row keeps the pairs independent.
            auto *use = new QRadioButton(texts.getSelectRadiobuttonTable(set, 1), cell);
            auto *notUse = new QRadioButton(texts.getSelectRadiobuttonTable(set, 0), cell);
            use->setStyleSheet(QStringLiteral("color:black;"));
            notUse->setStyleSheet(QStringLiteral("color:black;"));
            cell->layout()->addWidget(use);
            cell->layout()->addWidget(notUse);
            basicUseRadios[size_t(r - 1)] = use;
            basicNotUseRadios[size_t(r - 1)] = notUse;
            int field = 0;
            // Tells how a stored value other than 0 and 1 is shown. A value of 2 checks the "use"
            // radio in rows 1, 2, 4 and 6, but the other one in rows 5, 7 and 8.
            bool otherwiseUse = true;
            switch (r) {
            case 1:
                field = portData.portUse[size_t(p)];
                break;
            case 2:
                field = portData.autoCrossover[size_t(p)];
                break;
            case 4:
                field = portData.speedDownshift[size_t(p)];
                break;
            case 5:
                field = portData.flowControl[size_t(p)];
                otherwiseUse = false;
                break;
            case 6:
                field = portData.loopDetectPortUse[size_t(p)];
                break;
            case 7:
                field = portData.blockingControlPacket[size_t(p)];
                otherwiseUse = false;
                break;
            default:
                field = portData.blockingDataPacket[size_t(p)];
                otherwiseUse = false;
                break;
            }
            // A value that was not read checks neither radio: it is kept unless the user picks one.
            if (field == SETTING_VALUE_READING || field == SETTING_VALUE_READ_FAILED)
                continue;
            // The two unread markers have to be sorted out before this, or they would be taken for
            // ordinary values and check a radio.
            const bool checkUse = field == 1 || (field != 0 && otherwiseUse);
            (checkUse ? use : notUse)->setChecked(true);
        }
        // While the port has a link it cannot be switched to unused here. Index 0 is row 1, filled
        // by the loop above.
        if (settingDisplay.isPortLinkup(unsigned(port)))
            basicNotUseRadios[0]->setEnabled(false);
        // The heading is the name of the grid row just before the item's first one (0, 9, 13, 49,
        // 74); items 85 and 86 use their own row.
        heading = texts.getItemNameTablePort(0, false, false);
        if (!jxq4700) {
            for (int r : {4, 5, 6, 8})
                table->setRowHidden(r, true);
            // Rows 1, 2, 3 and 7 remain, hence the count of 4.
            rowCount = 4;
        }
        break;
    }
    case 10: {
        const bool withShaping = settingDisplay.getSettingModel() == MODELNAME_JXQ4700_24G;
        remarkingCombo = comboCell(10);
        for (int i = 0; i <= 4; ++i)
            remarkingCombo->addItem(texts.getRemarkingTable(i));
        // The second argument is the number of options, so it must follow the loop that fills the
        // combo.
        remarkingCombo->setCurrentIndex(OptionOfStoredValue(portData.dscpRemarking[size_t(p)], 5));
        if (withShaping) {
            shapingCombo = comboCell(11);
            policingCombo = comboCell(12);
            for (int i = 0; i <= 9; ++i) {
                shapingCombo->addItem(texts.getShapingTable(i));
                policingCombo->addItem(texts.getShapingTable(i));
            }
            shapingCombo->setCurrentIndex(OptionOfStoredValue(portData.shaping[size_t(p)], 10));
            policingCombo->setCurrentIndex(OptionOfStoredValue(portData.policing[size_t(p)], 10));
        } else {
            rowCount = 1;
        }
        heading = texts.getItemNameTablePort(9, false, false);
        break;
    }
    case 14:
        if (jxq4700)
            createTagVlanSettingObject_JXQ4700(table, 14, rowCount);
        else
            createTagVlanSettingObject_JXQ4610(table, 14, rowCount);
        heading = texts.getItemNameTablePort(13, false, false);
        break;
    case 50: {
        const int n = m_maxPort;
        rowCount = n;
        for (int g = 1; g <= n; ++g) {
            // Group g is in row 49 + g; with 24 ports the last box is in row 73, just before the
            // counter heading's row 74.
            QWidget *cell = valueCell(table, 49 + g);
            cell->layout()->setContentsMargins(15, 0, 0, 0);
            auto *box = new QCheckBox(QStringLiteral("%1").arg(g), cell);
            box->setStyleSheet(QStringLiteral("color:black;"));
            cell->layout()->addWidget(box);
            multipleVlanCheckBoxes[size_t(g - 1)] = box;
            whiteValue(49 + g);
        }
        for (int g = 1; g <= n; ++g) {
            QCheckBox *box = multipleVlanCheckBoxes[size_t(g - 1)];
            const int joined = portData.multipleVlan[size_t(p)][size_t(g - 1)];
            if (joined == 1) {
                box->setChecked(true);
            } else if (joined != 0) {
                showMembershipNotRead(box);
            }
        }
        heading = texts.getItemNameTablePort(49, false, false);
        break;
    }
    case 75: {
        const int n = qBound(0, settingDisplay.getSettingSwitchMaxFrameCounter(), SETTING_FRAME_COUNTER_SLOTS);
        // Transmit slots start at row 75 and receive slots at row 80 whatever n is: with n = 3,
        // rows 75 to 77 and 80 to 82 are used, 6 in all.
        rowCount = 2 * n;
        for (int k = 1; k <= n; ++k) {
            QComboBox *tx = comboCell(74 + k);
            for (int i = 0; i <= 20; ++i)
                tx->addItem(texts.getTxFrameCounterTable(i));
            txCounterCombos[size_t(k - 1)] = tx;
            whiteValue(74 + k);
            // The call at the top merged only the cells at row 75; the receive block's cells start
            // at row 80 and need their own merge.
            combineCell_Port(table, 80);
            QComboBox *rx = comboCell(79 + k);
            for (int i = 0; i <= 25; ++i)
                rx->addItem(texts.getRxFrameCounterTable(i));
            rxCounterCombos[size_t(k - 1)] = rx;
            whiteValue(79 + k);
            // The record holds counter kinds, not option numbers, so both are converted. This must
            // follow the filling, as an empty combo has no option to select.
            tx->setCurrentIndex(TxCounterOptionOfKind(portData.txCounterType[size_t(p)][size_t(k - 1)]));
            rx->setCurrentIndex(RxCounterOptionOfKind(portData.rxCounterType[size_t(p)][size_t(k - 1)]));
        }
        heading = texts.getItemNameTablePort(74, false, false);
        break;
    }
    case 85: {
        poeClassCombo = comboCell(85);
        for (int i = 0; i < PoeClassOptionCount(port); ++i)
            poeClassCombo->addItem(texts.getPoeClassSettingTable(i));
        poeClassCombo->setCurrentIndex(PoeClassOptionOfValue(portData.poeClass[size_t(p)], port));
        whiteValue(85);
        heading = texts.getItemNameTablePort(85, false, false);
        break;
    }
    case 86: {
        QWidget *cell = valueCell(table, 86);
        cell->layout()->setSpacing(50);
        poeSupplyEnableRadio = new QRadioButton(texts.getPoESupplyModeString(0), cell);
        poeSupplyDisableRadio = new QRadioButton(texts.getPoESupplyModeString(1), cell);
        poeSupplyEnableRadio->setStyleSheet(QStringLiteral("color:black;"));
        poeSupplyDisableRadio->setStyleSheet(QStringLiteral("color:black;"));
        cell->layout()->addWidget(poeSupplyEnableRadio);
        cell->layout()->addWidget(poeSupplyDisableRadio);
        // As the port tab shows the value and the command writes it: 0 is "有効". A value
        // that was not read checks neither, so it is kept unless the user picks one.
        const int supply = portData.poeSupply[size_t(p)];
        if (supply != SETTING_VALUE_READING && supply != SETTING_VALUE_READ_FAILED)
            (supply == 0 ? poeSupplyEnableRadio : poeSupplyDisableRadio)->setChecked(true);
        heading = texts.getItemNameTablePort(86, false, false);
        break;
    }
    default:
        break;
    }

    itemLabel()->setText(heading);
    // Must come before the fitting, because it can move the table down and shorten it. For a port
    // outside the record `item` is now -1: heading and explanation stay empty, while the fitting
    // still gets the real item from itemId.
    ExplanationTextSet(table, item);
    adjustWindowSizeToTableHeight(table, itemId, rowCount);
}

void CJXQ4700Setting::ExplanationTextSet(QTableWidget *table, int item)
{
    CJXQ4700SettingCommon texts;
    const QString text =
        item == 1 || item == 14 || item == 86 ? texts.getPortSettingExplanString(item, m_port) : QString();
    QLabel *label = explanationLabel();
    if (text.isEmpty()) {
        label->hide();
        return;
    }
    label->setText(text);
    const int height = table->height();
    // bottom() is the last pixel row inside the label, so 1 leads to the first one below it and 11
    // is the gap. A label at y 50 with height 30 gives 79 + 1 + 11 = 91.
    const int top = label->geometry().bottom() + 1 + 11;
    // The table gives up at its upper end what the label takes: height 400 with the label at 50
    // becomes 50 + 400 - 91 = 359, so it ends at 450, as a table level with the label did. The
    // height comes from the table itself, so a second call would shorten it again.
    table->setGeometry(table->x(), top, table->width(), label->y() + height - top);
}
