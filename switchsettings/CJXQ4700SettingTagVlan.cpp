/*
 * Edits one port's tag-VLAN entry in a table of cell widgets and hands the result back through
 * Run(). The constructor builds and connects the widgets before it loads the stored entry, so
 * loading passes through the same slots as user input and fills the pending entry of the stored
 * mode. After OK, settingValue() compares the widgets with the state noted at opening and merges
 * the pending entry with the stored one; the confirmation summary uses the same result. Closing
 * goes through eventFilter(), and settingConfirmed alone tells Run() whether there is an entry to
 * return.
 */
#include "CJXQ4700SettingTagVlan.h"

#include "CJXQ4700SettingCommon.h"
#include "IQvzSettingEditorWindow.h"
#include "SettingDialogLooks.h"

#include "common/QvzLog.h"
#include "views/QvzUserDialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDebug>
#include <QEvent>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPalette>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>

#include <algorithm>

namespace {

// The dialog CloseRunning() acts on. As a QPointer it turns null by itself when the dialog is
// deleted, so it cannot dangle.
QPointer<CJXQ4700SettingTagVlan> g_running;

struct StColumn {
    int width;
    const char *header;
};

// Column 0 is a sliver that keeps the grey edge of the settings window's grids.
const StColumn *columnTable()
{
    static const StColumn columns[3] = {{1, ""}, {180, ""}, {473, ""}};
    return columns;
}

const QString kIndent = QStringLiteral("    ");

// Without item flags the cell can be neither selected nor edited. Passing the item to setItem()
// makes the table its owner.
QTableWidgetItem *greyItem(const QString &text = QString())
{
    auto *item = new QTableWidgetItem(text);
    item->setForeground(Qt::black);
    item->setBackground(QColor(240, 240, 240));
    item->setFlags(Qt::NoItemFlags);
    return item;
}

} // namespace

// ---- Form ----------------------------------------------------------------------------

void Ui_JXQ4700TagVlanSettingUi::setupUi(QWidget *form)
{
    form->setObjectName(QStringLiteral("JXQ4700TagVlanSettingUi"));
    form->setFixedSize(830, 510);
    SettingEditorWhitePalette(form);

    itemLabel = new QLabel(form);
    itemLabel->setObjectName(QStringLiteral("itemLabel"));
    itemLabel->setGeometry(30, 10, 800, 30);
    SettingEditorTitleLabel(itemLabel);
    label_ExtextPort = new QLabel(form);
    label_ExtextPort->setObjectName(QStringLiteral("label_ExtextPort"));
    label_ExtextPort->setGeometry(30, 40, 671, 61);

    tableWidget_port = new QTableWidget(form);
    tableWidget_port->setObjectName(QStringLiteral("tableWidget_port"));
    tableWidget_port->setGeometry(30, 99, 760, 361);
    SettingEditorTable(tableWidget_port);
    tableWidget_port->setColumnCount(3);
    tableWidget_port->setRowCount(0);
    tableWidget_port->horizontalHeader()->setDefaultSectionSize(200);
    // Column 0 is one pixel wide: a larger minimum would widen it.
    tableWidget_port->horizontalHeader()->setMinimumSectionSize(1);

    settingOK = new QPushButton(form);
    settingOK->setObjectName(QStringLiteral("settingOK"));
    settingOK->setGeometry(660, 470, 65, 30);
    settingOK->setMaximumSize(65, 30);
    settingCancel = new QPushButton(form);
    settingCancel->setObjectName(QStringLiteral("settingCancel"));
    settingCancel->setGeometry(728, 470, 65, 30);
    settingCancel->setMaximumSize(65, 30);
    settingVLAN = new QPushButton(form);
    settingVLAN->setObjectName(QStringLiteral("settingVLAN"));
    settingVLAN->setGeometry(30, 470, 120, 30);
    settingVLAN->setMaximumSize(120, 30);
    for (QPushButton *button : {settingOK, settingCancel, settingVLAN}) {
        button->setMinimumSize(52, 28);
        SettingEditorButtonLook(button, true);
    }
    retranslateUi(form);
}

void Ui_JXQ4700TagVlanSettingUi::retranslateUi(QWidget *form)
{
    // The context is named explicitly because the form class is no QObject and has no tr() of its
    // own.
    const auto tr = [](const char *text) { return QCoreApplication::translate("JXQ4700TagVlanSettingUi", text); };
    form->setWindowTitle(tr("Form"));
    // The window title and both label texts set here are replaced later in the dialog's
    // constructor, so calling this again afterwards would bring the placeholders back.
    itemLabel->setText(tr("TextLabel"));
    label_ExtextPort->setText(tr("portタブ設定情報説明文"));
    settingOK->setText(tr("設定"));
    settingCancel->setText(tr("キャンセル"));
    settingVLAN->setText(tr("VLANの登録"));
}

// ---- The dialog ----------------------------------------------------------------------

CJXQ4700SettingTagVlan::CJXQ4700SettingTagVlan(QEventLoop *loop, const nowData_Switch_t &switchData,
                                               const nowData_Port_t &portData, IQvzSettingEditorWindow &window,
                                               int port)
    : QWidget(nullptr), switchData(switchData), portData(portData), settingDisplay(window), eventLoop(loop),
      selectedPort(port), vlanList(switchData.vlanList.mid(0, SETTING_LIST_MAX))
{
    if (switchData.vlanList.size() > SETTING_LIST_MAX)
        qCDebug(lcSettings, "%s()[%d] %d VLANs, the first %d are offered", __func__, __LINE__, int(switchData.vlanList.size()),
               SETTING_LIST_MAX);
    // Both pending entries start without a VLAN: ID 0 and an empty name. The mode slot looks this
    // up as "0()" and falls back to the first combo item when there is no such text. The trunk
    // entry gets MODE_TRUNK only once trunk mode is shown.
    for (tagVlanData_t *entry : {&accessModeEntry, &trunkModeEntry}) {
        entry->mode = MODE_ACCESS;
        entry->accessVlan = vlanData_t{0, 0, QString(), 0};
        entry->trunkVlanList.clear();
    }
    // The marks start at 0 whatever joinFlag held in the switch's list. The port's own marks
    // arrive later, when setDefaultValue() ticks the boxes.
    trunkModeEntry.trunkVlanList = vlanList;
    for (vlanData_t &vlan : trunkModeEntry.trunkVlanList)
        vlan.joinFlag = 0;

    ui.setupUi(this);
    setWindowTitle(settingDisplay.SettingWindowTitle());
    installEventFilter(this);
    ui.itemLabel->setText(CJXQ4700SettingCommon().getItemNameTablePort(13, false, false));
    createTagVlanTable();
    // The order matters: the slots must be connected before the stored entry is loaded, because
    // they copy the loaded values into the pending entry. The shown values are noted after that,
    // or the loaded ones would count as changes by the user.
    setObjectSignal();
    setDefaultValue();
    noteShownValues();
    adjustWindowSizeToTableHeight();
    connect(ui.settingOK, &QPushButton::clicked, this, &CJXQ4700SettingTagVlan::onSettingOkSlot);
    connect(ui.settingCancel, &QPushButton::clicked, this, &CJXQ4700SettingTagVlan::onSettingCancelSlot);
    connect(ui.settingVLAN, &QPushButton::clicked, this, &CJXQ4700SettingTagVlan::onSettingVLANSlot);
}

// A box made by showConfirmationMessageBox() has no parent, so Qt would not delete it together
// with the dialog.
CJXQ4700SettingTagVlan::~CJXQ4700SettingTagVlan()
{
    if (openMessageBox)
        delete openMessageBox.data();
}

bool CJXQ4700SettingTagVlan::Run(IQvzSettingEditorWindow &window, int port, const nowData_Switch_t &switchData,
                                 const nowData_Port_t &portData, tagVlanData_t &entry)
{
    // selectedPort - 1 later indexes portData.tagVlan without another check, so a port out of
    // range has to be turned away before the dialog is built.
    if (port < 1 || port > SETTING_PORT_COUNT) {
        qCDebug(lcSettings, "%s()[%d] no port selected : %d", __func__, __LINE__, port);
        return false;
    }
    QEventLoop loop;
    QPointer<CJXQ4700SettingTagVlan> dialog = new CJXQ4700SettingTagVlan(&loop, switchData, portData, window, port);
    dialog->setWindowModality(Qt::ApplicationModal);
    // If Run() is entered while another dialog is waiting in its loop, g_running goes back to that
    // outer dialog once the inner one has ended.
    const QPointer<CJXQ4700SettingTagVlan> outer = g_running;
    g_running = dialog;
    dialog->show();
    loop.exec();
    g_running = outer;
    // The dialog can be deleted while the loop runs. The QPointer is null then, and the result
    // counts as not confirmed.
    if (!dialog)
        return false;
    const bool confirmed = dialog->getSettingValue(entry);
    delete dialog.data();
    return confirmed;
}

void CJXQ4700SettingTagVlan::CloseRunning()
{
    if (g_running)
        g_running->close();
}

// Gives "10(office)" for ID 10 named office. The mode slot fills the combo with this text and
// finds the pending VLAN again by an exact match on it, so both sides must keep the same format.
QString CJXQ4700SettingTagVlan::vlanText(const vlanData_t &vlan) const
{
    return QStringLiteral("%1(%2)").arg(vlan.vlanId).arg(vlan.vlanName);
}

void CJXQ4700SettingTagVlan::createTagVlanTable()
{
    const CJXQ4700SettingCommon texts;
    ui.label_ExtextPort->setText(texts.getPortSettingExplanString(14, selectedPort));

    QTableWidget *table = ui.tableWidget_port;
    const StColumn *columns = columnTable();
    QStringList headers;
    for (int column = 0; column < 3; ++column) {
        table->setColumnWidth(column, columns[column].width);
        headers << tr(columns[column].header);
    }
    table->setHorizontalHeaderLabels(headers);
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table->horizontalHeader()->setSectionsClickable(false);
    table->horizontalHeader()->setVisible(false);

    // Row 0 holds the mode, row 1 the access or native VLAN, and row i + 2 the check box of
    // vlanList entry i. Five VLANs make 7 rows, with the trunk label spanning rows 2 to 6.
    const int count = vlanList.size();
    table->setRowCount(count + 2);
    for (int row = 0; row < count + 2; ++row)
        table->setItem(row, 0, greyItem());
    table->setItem(0, 1, greyItem(kIndent + texts.getItemNameTablePort(14, false, false)));
    // Kept in a member because the mode slot changes this label between access and trunk mode.
    vlanIdRowItem = greyItem(kIndent + texts.getPortTableRowNameAccessVlan(0));
    table->setItem(1, 1, vlanIdRowItem);
    for (int row = 2; row < count + 2; ++row)
        table->setItem(row, 1, greyItem(row == 2 ? kIndent + texts.getItemNameTablePort(16, false, false) : QString()));
    if (count > 1)
        table->setSpan(2, 1, count, 1);

    modeCombo = new QComboBox;
    modeCombo->setObjectName(QStringLiteral("modeCombo"));
    modeCombo->addItem(texts.getTagVlanModeTable(1));
    modeCombo->addItem(texts.getTagVlanModeTable(2));
    table->setCellWidget(0, 2, SettingEditorCellContainer(modeCombo, QMargins(15, 0, 15, 0)));

    accessVlanCombo = new QComboBox;
    accessVlanCombo->setObjectName(QStringLiteral("accessVlanCombo"));
    // These items stay visible only while no mode is chosen and the combo is disabled; the mode
    // slot clears them and fills in its own. The signals are not connected yet, so no slot sees
    // this filling.
    accessVlanCombo->addItem(QStringLiteral("1(default)"));
    for (int i = 1; i < count; ++i)
        accessVlanCombo->addItem(vlanText(vlanList.at(i)));
    table->setCellWidget(1, 2, SettingEditorCellContainer(accessVlanCombo, QMargins(15, 0, 15, 0)));

    for (int i = 0; i < count; ++i) {
        auto *box = new QCheckBox(vlanText(vlanList.at(i)));
        box->setObjectName(QStringLiteral("trunkCheckBox%1").arg(i + 1));
        // Coloured through the palette: a style sheet would drop the table's font.
        QPalette palette = box->palette();
        palette.setColor(QPalette::Active, QPalette::WindowText, Qt::black);
        palette.setColor(QPalette::Inactive, QPalette::WindowText, Qt::black);
        palette.setColor(QPalette::Disabled, QPalette::WindowText, Qt::darkGray);
        box->setPalette(palette);
        trunkCheckBoxes.append(box);
        table->setCellWidget(i + 2, 2, SettingEditorCellContainer(box, QMargins(15, 0, 0, 0)));
    }
}

void CJXQ4700SettingTagVlan::setObjectSignal()
{
    connect(modeCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &CJXQ4700SettingTagVlan::tagVlanModeChanged_JXQ4610);
    connect(accessVlanCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &CJXQ4700SettingTagVlan::tagAccessVlanChanged_JXQ4610);
    for (QCheckBox *box : qAsConst(trunkCheckBoxes))
        connect(box, &QCheckBox::stateChanged, this, &CJXQ4700SettingTagVlan::onStateChangeTagVlanIDCheckbox);
    // A pick counts even when it is the item already shown: a stand-in picked on purpose.
    connect(accessVlanCombo, QOverload<int>::of(&QComboBox::activated), this, [this] {
        // Keeps a mode index of -1 out of the two-element vlanPicked array.
        const int mode = modeCombo->currentIndex();
        if (mode == MODE_ACCESS || mode == MODE_TRUNK)
            vlanPicked[mode] = true;
    });
    marksPicked.clear();
    for (int i = 0; i < trunkCheckBoxes.size(); ++i) {
        marksPicked.append(false);
        // clicked comes from the user's action and not from setChecked(), so boxes ticked while
        // loading or switching modes are not taken for picks.
        connect(trunkCheckBoxes.at(i), &QCheckBox::clicked, this, [this, i] { marksPicked[i] = true; });
    }
}

// Records the baseline for settingValue(). If the stored mode could not be shown, shownMode
// becomes -1, and a mode chosen later then counts as a new one.
void CJXQ4700SettingTagVlan::noteShownValues()
{
    shownMode = modeCombo->currentIndex();
    shownVlanIndex = accessVlanCombo->currentIndex();
    shownMarks.clear();
    for (const QCheckBox *box : qAsConst(trunkCheckBoxes))
        shownMarks.append(box->isChecked());
}

tagVlanData_t CJXQ4700SettingTagVlan::settingValue() const
{
    const int mode = modeCombo->currentIndex();
    // With no mode chosen this takes the trunk entry, and the next check returns it before mode is
    // used as an array index. onSettingOkSlot() refuses that state, so it is not confirmed.
    tagVlanData_t entry = mode == MODE_ACCESS ? accessModeEntry : trunkModeEntry;
    // Another mode than the stored one (or one that failed to read) is the user's entry whole.
    if (mode != shownMode || (mode != MODE_ACCESS && mode != MODE_TRUNK))
        return entry;
    const tagVlanData_t &stored = portData.tagVlan[static_cast<size_t>(selectedPort - 1)];
    // Example: the port has access VLAN 40 stored, but the list offers only 1 and 10. The combo
    // shows VLAN 1 and the pending entry holds 1. Left alone, the entry gets 40 back; if the user
    // picks 1 in the combo, vlanPicked makes it stay 1.
    const bool vlanChosen = vlanPicked[mode] || accessVlanCombo->currentIndex() != shownVlanIndex;
    if (!vlanChosen && entry.accessVlan.vlanId != stored.accessVlan.vlanId)
        entry.accessVlan = stored.accessVlan;
    if (mode != MODE_TRUNK)
        return entry;
    // The marks of the list in its order: the ones the user set or cleared (the native
    // VLAN's box among them, cleared by its choice) from the boxes, the others as stored
    // (a VLAN the port does not list is one it has not joined); then the stored marks of
    // VLANs the list does not offer.
    QList<vlanData_t> marks;
    // Example: the list offers 1, 10 and 20, the port has joined 10, 20 and 99, and the user
    // unticks 10. VLAN 1 has no stored mark and stays 0, 10 becomes 0, 20 keeps its stored 1, and
    // 99 is appended below unchanged.
    for (int i = 0; i < entry.trunkVlanList.size(); ++i) {
        vlanData_t mark = entry.trunkVlanList.at(i);
        // A mark without a box counts as chosen, and testing that first keeps at(i) in range. The
        // comparison with shownMarks is needed beside marksPicked because a box unticked by the
        // native VLAN choice emits no clicked signal.
        const bool chosen = i >= trunkCheckBoxes.size() || marksPicked.value(i)
                            || trunkCheckBoxes.at(i)->isChecked() != shownMarks.value(i);
        if (!chosen) {
            const auto kept = std::find_if(stored.trunkVlanList.cbegin(), stored.trunkVlanList.cend(),
                                           [&mark](const vlanData_t &vlan) { return vlan.vlanId == mark.vlanId; });
            if (kept != stored.trunkVlanList.cend())
                mark.joinFlag = kept->joinFlag;
        }
        marks.append(mark);
    }
    for (const vlanData_t &kept : stored.trunkVlanList) {
        // Matching by ID keeps a VLAN already covered by the list from being added a second time.
        if (std::none_of(marks.cbegin(), marks.cend(), [&kept](const vlanData_t &mark) { return mark.vlanId == kept.vlanId; }))
            marks.append(kept);
    }
    entry.trunkVlanList = marks;
    return entry;
}

void CJXQ4700SettingTagVlan::setDefaultValue()
{
    const tagVlanData_t &stored = portData.tagVlan[static_cast<size_t>(selectedPort - 1)];
    // A mode not read, failed or unknown shows none: the switch is told the whole entry,
    // so the user chooses one before OK.
    if (stored.mode != MODE_ACCESS && stored.mode != MODE_TRUNK) {
        const QSignalBlocker blocker(modeCombo);
        modeCombo->setCurrentIndex(-1);
        // Nothing else can be chosen before the mode, which fills them.
        accessVlanCombo->setEnabled(false);
        for (QCheckBox *box : qAsConst(trunkCheckBoxes))
            box->setEnabled(false);
        return;
    }
    const int mode = stored.mode;
    {
        // The slot is called directly below because the combo already stands at index 0 after
        // filling: selecting access mode would emit nothing and leave the VLAN combo and the
        // pending entry unset. The blocker prevents a second run in trunk mode.
        const QSignalBlocker blocker(modeCombo);
        modeCombo->setCurrentIndex(mode);
    }
    tagVlanModeChanged_JXQ4610(mode);

    int index = 0;
    for (int i = 0; i < vlanList.size(); ++i) {
        if (vlanList.at(i).vlanId == stored.accessVlan.vlanId) {
            index = mode == MODE_TRUNK ? i + 1 : i;
            break;
        }
    }
    accessVlanCombo->setCurrentIndex(index);

    if (mode != MODE_TRUNK)
        return;
    // Has to follow the combo selection, which disables the native VLAN's box. Each tick runs the
    // check box slot, and that writes the marks to the pending trunk entry.
    for (const vlanData_t &trunk : stored.trunkVlanList) {
        if (trunk.joinFlag != 1)
            continue;
        for (int i = 0; i < vlanList.size(); ++i) {
            // The native VLAN's box is disabled: it cannot be tagged as well.
            if (vlanList.at(i).vlanId == trunk.vlanId && trunkCheckBoxes.at(i)->isEnabled())
                trunkCheckBoxes.at(i)->setChecked(true);
        }
    }
}

// Refills the VLAN combo and shows the pending entry of the new mode. modeCombo must already stand
// at currentIdx, because the slots triggered from here read the mode from the combo and not from
// this argument.
void CJXQ4700SettingTagVlan::tagVlanModeChanged_JXQ4610(int currentIdx)
{
    const CJXQ4700SettingCommon texts;
    accessVlanCombo->setEnabled(true);
    if (currentIdx == MODE_ACCESS) {
        {
            // clear() and the first addItem() move the current index. Unblocked, that would make
            // the VLAN slot overwrite the pending VLAN before it is looked up below.
            const QSignalBlocker blocker(accessVlanCombo);
            for (QCheckBox *box : qAsConst(trunkCheckBoxes)) {
                box->setEnabled(false);
                box->setChecked(false); // the slot keeps the trunk choice outside trunk mode
            }
            vlanIdRowItem->setText(kIndent + texts.getPortTableRowNameAccessVlan(0));
            accessVlanCombo->clear();
            for (const vlanData_t &vlan : qAsConst(vlanList))
                accessVlanCombo->addItem(vlanText(vlan));
        }
        accessModeEntry.mode = MODE_ACCESS;
        int index = accessVlanCombo->findText(vlanText(accessModeEntry.accessVlan), Qt::MatchExactly | Qt::MatchCaseSensitive);
        // The refilled combo already stands at item 0, so setCurrentIndex(0) emits nothing and the
        // pending entry must be set to the first VLAN by hand.
        if (index < 0) {
            index = 0;
            if (!vlanList.isEmpty()) {
                accessModeEntry.accessVlan.vlanId = vlanList.first().vlanId;
                accessModeEntry.accessVlan.vlanName = vlanList.first().vlanName;
            }
        }
        accessVlanCombo->setCurrentIndex(index);
    } else if (currentIdx == MODE_TRUNK) {
        // The remembered marks are restored below; the boxes are cleared without
        // reporting it, or clearing would wipe what is to be restored.
        const QList<vlanData_t> remembered = trunkModeEntry.trunkVlanList;
        {
            const QSignalBlocker blocker(accessVlanCombo);
            for (QCheckBox *box : qAsConst(trunkCheckBoxes)) {
                const QSignalBlocker boxBlocker(box);
                box->setEnabled(true);
                box->setChecked(false);
            }
            vlanIdRowItem->setText(kIndent + texts.getPortTableRowNameAccessVlan(1));
            accessVlanCombo->clear();
            accessVlanCombo->addItem(QStringLiteral("none"));
            for (const vlanData_t &vlan : qAsConst(vlanList))
                accessVlanCombo->addItem(vlanText(vlan));
        }
        trunkModeEntry.mode = MODE_TRUNK;
        trunkModeEntry.trunkVlanList = remembered;
        int index = accessVlanCombo->findText(vlanText(trunkModeEntry.accessVlan), Qt::MatchExactly | Qt::MatchCaseSensitive);
        // A remembered "none" ends up here too: it is looked up as "0(none)" or "0()", while the
        // item reads just "none".
        if (index < 0) {
            index = 0;
            trunkModeEntry.accessVlan.vlanId = 0;
            trunkModeEntry.accessVlan.vlanName = QStringLiteral("none");
        }
        accessVlanCombo->setCurrentIndex(index);
        // Each tick makes the check box slot rewrite the whole pending list from the boxes, so the
        // loop must read the copy. With marks 1, 0, 1 the first tick leaves 1, 0, 0 in the pending
        // list, and ticking box 2 restores 1, 0, 1.
        for (int i = 0; i < remembered.size() && i < trunkCheckBoxes.size(); ++i) {
            if (remembered.at(i).joinFlag == 1 && trunkCheckBoxes.at(i)->isEnabled())
                trunkCheckBoxes.at(i)->setChecked(true);
        }
    }
}

// Stores the chosen VLAN in the pending entry of the current mode. In trunk mode item 3 means
// vlanList entry 2, whose box is disabled and unticked; in access mode item 3 is entry 3.
void CJXQ4700SettingTagVlan::tagAccessVlanChanged_JXQ4610(int currentIdx)
{
    if (currentIdx < 0)
        return;
    if (modeCombo->currentIndex() == MODE_TRUNK) {
        for (int i = 0; i < trunkCheckBoxes.size(); ++i) {
            QCheckBox *box = trunkCheckBoxes.at(i);
            if (i + 1 == currentIdx) {
                box->setEnabled(false);
                box->setChecked(false);
            } else {
                // This frees the box of the previous native VLAN, but a tick it had does not
                // return, since unticking it wrote 0 to the pending mark.
                box->setEnabled(true);
            }
        }
        if (currentIdx == 0) {
            trunkModeEntry.accessVlan.vlanId = 0;
            trunkModeEntry.accessVlan.vlanName.clear();
        } else if (currentIdx - 1 < vlanList.size()) {
            trunkModeEntry.accessVlan.vlanId = vlanList.at(currentIdx - 1).vlanId;
            trunkModeEntry.accessVlan.vlanName = vlanList.at(currentIdx - 1).vlanName;
        }
    } else if (modeCombo->currentIndex() == MODE_ACCESS && currentIdx < vlanList.size()) {
        accessModeEntry.accessVlan.vlanId = vlanList.at(currentIdx).vlanId;
        accessModeEntry.accessVlan.vlanName = vlanList.at(currentIdx).vlanName;
    }
}

// Copies the state of the boxes as a whole, not just the one that changed. modeCombo already has
// its new index when the mode slot runs, so the unticking on a switch to access mode stops at this
// check.
void CJXQ4700SettingTagVlan::onStateChangeTagVlanIDCheckbox(int)
{
    if (modeCombo->currentIndex() != MODE_TRUNK)
        return;
    QList<vlanData_t> &trunk = trunkModeEntry.trunkVlanList;
    for (int i = 0; i < trunk.size() && i < trunkCheckBoxes.size(); ++i)
        trunk[i].joinFlag = trunkCheckBoxes.at(i)->isChecked() ? 1 : 0;
}

bool CJXQ4700SettingTagVlan::getSettingValue(tagVlanData_t &entry) const
{
    if (!settingConfirmed)
        return false;
    entry = settingValue();
    return true;
}

void CJXQ4700SettingTagVlan::onSettingOkSlot()
{
    if (modeCombo->currentIndex() < 0) {
        showConfirmationMessageBox(windowTitle(), CJXQ4700SettingCommon().getMessageTable(SETTING_MESSAGE_NOT_SELECTED), 1);
        return;
    }
    if (showMessageBox() == QMessageBox::Ok) {
        // Must be set before close(), because Run() asks for the result as soon as its loop has
        // ended.
        settingConfirmed = true;
        close();
    }
}

void CJXQ4700SettingTagVlan::onSettingCancelSlot()
{
    close();
}

void CJXQ4700SettingTagVlan::onSettingVLANSlot()
{
    const QString text = tr("タグVLANの設定を終了し、「VLANの登録」ダイアログを開きますか?");
    if (showConfirmationMessageBox(windowTitle(), text, 0) != QMessageBox::Ok)
        return;
    // Closed unconfirmed first, so the window that closes next sends nothing.
    close();
    // The dialog still exists here: Run() deletes it after its loop returns, which cannot happen
    // before this slot has finished.
    settingDisplay.OpenVlanRegistrationAndClose();
}

QString CJXQ4700SettingTagVlan::SummaryText()
{
    QString text;
    tagVlanSetInfoMessage_JXQ4610(text);
    return text;
}

// Leaves text unchanged while no mode is shown, so SummaryText() is empty then. The mode names are
// looked up from 1, hence mode + 1, while the row name takes the mode itself.
void CJXQ4700SettingTagVlan::tagVlanSetInfoMessage_JXQ4610(QString &text)
{
    const int mode = modeCombo->currentIndex();
    if (mode != MODE_ACCESS && mode != MODE_TRUNK)
        return;
    // What OK hands back: a VLAN kept as stored is named as stored.
    const tagVlanData_t entry = settingValue();
    const CJXQ4700SettingCommon texts;
    const QString blank = texts.getOtherStringTable(OTHER_STRING_BLANK);
    const QString colon = texts.getOtherStringTable(OTHER_STRING_COLON);
    const QString lineFeed = texts.getOtherStringTable(OTHER_STRING_LINE_FEED);
    // ID 0 means no native VLAN. Its name may have been cleared by the VLAN slot, and vlanText()
    // would then show "0()".
    const QString vlanValue = entry.accessVlan.vlanId == 0 ? QStringLiteral("none") : vlanText(entry.accessVlan);
    QString summary = QStringLiteral("%1%2%3%2%4")
                          .arg(texts.getItemNameTablePort(14, false, false), blank, colon,
                               texts.getTagVlanModeTable(mode + 1)) +
                      lineFeed;
    summary += QStringLiteral("%1%2%3%2%4").arg(texts.getPortTableRowNameAccessVlan(mode), blank, colon, vlanValue) +
               lineFeed;
    if (mode == MODE_TRUNK) {
        const QString trunkName = texts.getItemNameTablePort(16, false, false);
        int shown = 0;
        // Lists the offered VLANs, with their marks taken from the merged entry. Stored marks of
        // VLANs outside the list are handed back by settingValue() but not named here.
        for (const vlanData_t &vlan : trunkModeEntry.trunkVlanList) {
            if (shown++ == SETTING_LIST_MAX)
                break;
            int joined = vlan.joinFlag;
            for (const vlanData_t &kept : entry.trunkVlanList) {
                if (kept.vlanId == vlan.vlanId) {
                    joined = kept.joinFlag;
                    break;
                }
            }
            // A single arg() call with all the strings replaces the markers in one pass, so a VLAN
            // name that contains "%1" is shown as it is. Chained calls would replace it.
            summary += QStringLiteral("%1%2%3%2%4(%5)%2%6")
                           .arg(trunkName, blank, colon, QString::number(vlan.vlanId), vlan.vlanName,
                                texts.getTagVlanTrunkJoinLeaveTable(joined)) +
                       lineFeed;
        }
    }
    text = summary;
}

int CJXQ4700SettingTagVlan::showMessageBox()
{
    const CJXQ4700SettingCommon texts;
    const QString title = QStringLiteral("%1 (Port%2)").arg(ui.itemLabel->text()).arg(selectedPort);
    const QString blank = texts.getOtherStringTable(OTHER_STRING_BLANK);
    const QString text = texts.getOtherStringTable(OTHER_STRING_PORT) + blank + QString::number(selectedPort) + blank +
                         texts.getMessageTable(SETTING_MESSAGE_NAMED_CHANGE_AS_FOLLOWS) +
                         texts.getOtherStringTable(OTHER_STRING_LINE_FEED) +
                         texts.getMessageTable(SETTING_MESSAGE_EXECUTE_CONFIRM);
    QString details;
    tagVlanSetInfoMessage_JXQ4610(details);
    return SettingEditorConfirm(openMessageBox, title, text, details);
}

// Type 0 asks with OK and Cancel, other values show OK alone. openMessageBox lets the destructor
// and the close handling reach the box while it is open.
int CJXQ4700SettingTagVlan::showConfirmationMessageBox(const QString &title, const QString &text, int type)
{
    auto *box = new QMessageBox;
    box->setStandardButtons(type == 0 ? QMessageBox::Ok | QMessageBox::Cancel : QMessageBox::Ok);
    // OK closes the editor and the settings window with what was chosen: Return keeps them.
    box->setDefaultButton(QMessageBox::Cancel);
    if (!title.isEmpty())
        box->setWindowTitle(title);
    if (!text.isEmpty())
        box->setText(text);
    openMessageBox = box;
    const int answer = QvzUserDialogs().Exec(box);
    delete openMessageBox.data();
    openMessageBox = nullptr;
    return answer;
}

// Shrinks the form when the rows do not fill the table, taking the height of row 0 for every row.
// With rows 30 pixels high, 7 rows give 210, less than 361: the table becomes 211 high from y 99,
// bottom() is 309 and the buttons move to 309 + 1 + 11 = 321. The + 1 is needed because
// QRect::bottom() is still inside the rectangle.
void CJXQ4700SettingTagVlan::adjustWindowSizeToTableHeight()
{
    QTableWidget *table = ui.tableWidget_port;
    const int contentHeight = table->rowCount() > 0 ? table->rowHeight(0) * table->rowCount() : 0;
    if (contentHeight < table->height()) {
        table->setFixedHeight(contentHeight + 1);
        const int buttonTop = table->geometry().bottom() + 1 + 11;
        for (QPushButton *button : {ui.settingOK, ui.settingCancel, ui.settingVLAN})
            button->setGeometry(button->x(), buttonTop, button->width(), button->minimumHeight());
        setFixedHeight(table->geometry().bottom() + 1 + ui.settingOK->height() + 21);
    }
    if (!table->verticalScrollBar()->isVisible()) {
        table->setFixedWidth(table->width() - 16);
        for (QPushButton *button : {ui.settingOK, ui.settingCancel})
            button->move(button->x() - 18, button->y());
        setFixedWidth(width() - 18);
    }
    SettingEditorFitTableWidth(table);
    SettingEditorFitButtons(this, ui.settingOK, ui.settingCancel, {ui.settingOK, ui.settingCancel, ui.settingVLAN});
}

// The dialog filters its own events, as the constructor installs it on itself. Returning true
// consumes the close event, so QWidget::closeEvent() does not run; ending the loop is left to
// SettingEditorEndOnClose().
bool CJXQ4700SettingTagVlan::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == this && event->type() == QEvent::Close) {
        SettingEditorEndOnClose(this, openMessageBox, {ui.settingOK, ui.settingCancel, ui.settingVLAN}, eventLoop);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
