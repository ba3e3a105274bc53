/*
 * Runs the port mirroring dialog, in which the user picks one sniffer port, one monitored port and
 * a direction. Run builds the dialog, waits in a nested event loop and reads the result after the
 * window closes. The constructor fills two tables from the current record, connects the signals,
 * applies the defaults and then notes what is shown. Later user choices are told apart from those
 * noted values, so items the user leaves alone keep what the switch reported. The confirmation
 * text and the returned value both come from buildSettingValue. A negative mirrorCount marks a
 * record that was not read, and OK stays shut until a sniffer item is chosen.
 */
#include "CJXQ4700SettingMirroring.h"

#include "CJXQ4700SettingCommon.h"
#include "IQvzSettingEditorWindow.h"
#include "SettingDialogLooks.h"
#include "common/QvzLog.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDebug>
#include <QEvent>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTableWidget>

namespace {

// The dialog of the innermost Run. The guarded pointer turns null by itself if that dialog is
// destroyed, so CloseRunning can test it at any time.
QPointer<CJXQ4700SettingMirroring> g_running;

// One table column: its width in pixels and the untranslated header text, which setColumns passes
// through tr.
struct StColumn {
    int width;
    const char *header;
};

// The array length has to agree with the count passed to setColumns and with the column count
// given in setupUi.
const StColumn *snifferColumns()
{
    static const StColumn columns[3] = {
        {1, ""}, {180, QT_TRANSLATE_NOOP("CJXQ4700SettingMirroring", "スニファポート")}, {473, ""}};
    return columns;
}

const StColumn *monitoredColumns()
{
    static const StColumn columns[4] = {{1, ""},
                                        {63, ""},
                                        {117, QT_TRANSLATE_NOOP("CJXQ4700SettingMirroring", "監視ポート")},
                                        {473, QT_TRANSLATE_NOOP("CJXQ4700SettingMirroring", "監視方向")}};
    return columns;
}

// Builds a display-only cell. Without item flags it cannot be selected or edited, and it would be
// drawn in the disabled text colour, hence the explicit black. The table takes ownership through
// setItem.
QTableWidgetItem *cellItem(const QString &text, const QColor &background)
{
    auto *item = new QTableWidgetItem(text);
    item->setForeground(Qt::black);
    item->setBackground(background);
    item->setFlags(Qt::NoItemFlags);
    return item;
}

const QColor kGrey(240, 240, 240);

// Expects the table to have its columns already, as setupUi arranges, because widths and labels
// apply only to existing columns. Fixed sections keep the user from dragging them.
void setColumns(QTableWidget *table, const StColumn *columns, int count)
{
    QStringList headers;
    for (int column = 0; column < count; ++column) {
        table->setColumnWidth(column, columns[column].width);
        headers << CJXQ4700SettingMirroring::tr(columns[column].header);
    }
    table->setHorizontalHeaderLabels(headers);
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table->horizontalHeader()->setSectionsClickable(false);
}

} // namespace

// ---- Form ----------------------------------------------------------------------------

void Ui_JXQ4700SettingUi_SwitchMirroring::setupUi(QWidget *form)
{
    form->setObjectName(QStringLiteral("JXQ4700SettingUi_SwitchMirroring"));
    form->setFixedSize(830, 510);
    SettingEditorWhitePalette(form);

    itemLabel = new QLabel(form);
    itemLabel->setObjectName(QStringLiteral("itemLabel"));
    itemLabel->setGeometry(30, 10, 800, 30);
    SettingEditorTitleLabel(itemLabel);

    tableWidget_SnifferTarget = new QTableWidget(form);
    tableWidget_SnifferTarget->setObjectName(QStringLiteral("tableWidget_SnifferTarget"));
    // Clear of the heading's underline, which the form had the table's top edge touch.
    tableWidget_SnifferTarget->setGeometry(30, 48, 760, 41);
    tableWidget_MonitoringPortInfo = new QTableWidget(form);
    tableWidget_MonitoringPortInfo->setObjectName(QStringLiteral("tableWidget_MonitoringPortInfo"));
    tableWidget_MonitoringPortInfo->setGeometry(30, 108, 760, 353);
    for (QTableWidget *table : {tableWidget_SnifferTarget, tableWidget_MonitoringPortInfo}) {
        SettingEditorTable(table);
        table->horizontalHeader()->setDefaultSectionSize(200);
        // Column 0 of both tables is 1 pixel wide; a larger minimum section size would widen it.
        table->horizontalHeader()->setMinimumSectionSize(1);
    }
    tableWidget_SnifferTarget->setColumnCount(3);
    tableWidget_MonitoringPortInfo->setColumnCount(4);

    settingOK = new QPushButton(form);
    settingOK->setObjectName(QStringLiteral("settingOK"));
    settingOK->setGeometry(660, 470, 65, 30);
    settingCancel = new QPushButton(form);
    settingCancel->setObjectName(QStringLiteral("settingCancel"));
    settingCancel->setGeometry(728, 470, 65, 30);
    for (QPushButton *button : {settingOK, settingCancel}) {
        button->setMinimumSize(52, 28);
        button->setMaximumSize(65, 30);
        SettingEditorButtonLook(button, true);
    }
    retranslateUi(form);
}

void Ui_JXQ4700SettingUi_SwitchMirroring::retranslateUi(QWidget *form)
{
    // Looks texts up in the form's own translation context, not in that of the dialog class.
    const auto tr = [](const char *text) {
        return QCoreApplication::translate("JXQ4700SettingUi_SwitchMirroring", text);
    };
    form->setWindowTitle(tr("Form"));
    itemLabel->setText(tr("TextLabel"));
    settingOK->setText(tr("設定"));
    settingCancel->setText(tr("キャンセル"));
}

// ---- The dialog ----------------------------------------------------------------------

CJXQ4700SettingMirroring::CJXQ4700SettingMirroring(QEventLoop *loop, const stMirroringAll &current, int maxPort,
                                                   IQvzSettingEditorWindow &window)
    : QWidget(nullptr), current(current), settingDisplay(window), eventLoop(loop), portCount(qBound(0, maxPort, kPortMax))
{
    // portCount was already clamped to 0..kPortMax in the initializer list, and it bounds each
    // index into the radio and combo arrays. A larger maximum is only logged; a negative one gives
    // an empty port table.
    if (maxPort > kPortMax)
        qCDebug(lcSettings, "%s()[%d] maxPort is Over : %d", __func__, __LINE__, maxPort);
    ui.setupUi(this);
    setWindowTitle(settingDisplay.SettingWindowTitle());
    // The dialog filters its own events so that eventFilter sees the Close event before QWidget
    // does.
    installEventFilter(this);
    ui.itemLabel->setText(CJXQ4700SettingCommon().getItemNameTableSwitch(72, false, false));
    ui.tableWidget_SnifferTarget->show();
    ui.tableWidget_MonitoringPortInfo->show();
    // The order matters here. The signals need the widgets that the two tables create, the
    // defaults rely on the connected handlers to enable the right rows, and noteShownValues has to
    // see the finished defaults, or they would later pass for the user's choices.
    createSnifferTable();
    createMonitoringPortInfoTable();
    setObjectSignal();
    setDefaultValue();
    noteShownValues();
    adjustWindowSizeToTableHeight();
    connect(ui.settingOK, &QPushButton::clicked, this, &CJXQ4700SettingMirroring::onSettingOkSlot);
    connect(ui.settingCancel, &QPushButton::clicked, this, &CJXQ4700SettingMirroring::onSettingCancelSlot);
}

// Takes down a confirmation box that is still open when the dialog goes.
CJXQ4700SettingMirroring::~CJXQ4700SettingMirroring()
{
    if (openMessageBox)
        delete openMessageBox.data();
}

// Returns true only for a confirmed choice; otherwise value is left untouched. The dialog is owned
// here and deleted after its result has been read.
bool CJXQ4700SettingMirroring::Run(IQvzSettingEditorWindow &window, const stMirroringAll &current,
                                   stMirroringAll &value)
{
    QEventLoop loop;
    QPointer<CJXQ4700SettingMirroring> dialog =
        new CJXQ4700SettingMirroring(&loop, current, window.getSettingSwitchMaxPort(), window);
    dialog->setWindowModality(Qt::ApplicationModal);
    // A Run started while another is active takes over g_running and gives it back afterwards, so
    // CloseRunning reaches the innermost dialog first.
    const QPointer<CJXQ4700SettingMirroring> outer = g_running;
    g_running = dialog;
    dialog->show();
    loop.exec();
    g_running = outer;
    // The dialog may have been destroyed while the loop ran. The guarded pointer is null then, and
    // the run counts as cancelled.
    if (!dialog)
        return false;
    const bool confirmed = dialog->getSettingValue(&value);
    delete dialog.data();
    return confirmed;
}

// Closes the running dialog by the same route as Cancel; does nothing when none is running.
void CJXQ4700SettingMirroring::CloseRunning()
{
    if (g_running)
        g_running->close();
}

// Takes a port number counted from 1, while the array counts from 0: port 3 gives
// monitorRadios[2]. Port 0 or one above portCount gives null.
QRadioButton *CJXQ4700SettingMirroring::MonitorRadio(int port) const
{
    return port >= 1 && port <= portCount ? monitorRadios[static_cast<size_t>(port - 1)] : nullptr;
}

QComboBox *CJXQ4700SettingMirroring::DirectionCombo(int port) const
{
    return port >= 1 && port <= portCount ? directionCombos[static_cast<size_t>(port - 1)] : nullptr;
}

void CJXQ4700SettingMirroring::createSnifferTable()
{
    const CJXQ4700SettingCommon texts;
    QTableWidget *table = ui.tableWidget_SnifferTarget;
    setColumns(table, snifferColumns(), 3);
    table->horizontalHeader()->setVisible(false);
    table->setRowCount(1);
    table->setItem(0, 0, cellItem(QString(), kGrey));
    table->setItem(0, 1, cellItem(tr("スニファポート"), kGrey));
    table->setItem(0, 2, cellItem(QString(), Qt::white));
    table->setRowHeight(0, table->rowHeight(0) + 2);

    snifferCombo = new QComboBox;
    snifferCombo->setObjectName(QStringLiteral("snifferCombo"));
    // Item 0 stands for no sniffer port, so from here on the combo index equals the port number.
    // setDefaultValue and getMirroringDataFromObjectSet rely on that; another item placed before
    // the ports would shift them all.
    snifferCombo->addItem(texts.getSystemUseSettingString(0));
    for (int port = 1; port <= portCount; ++port)
        snifferCombo->addItem(texts.getItemNameTableSwitch(9 + port, false, false));
    table->setCellWidget(0, 2, SettingEditorCellContainer(snifferCombo, QMargins(15, 0, 15, 0)));
}

// Row r belongs to port r + 1, and the same row number indexes monitorRadios and directionCombos.
void CJXQ4700SettingMirroring::createMonitoringPortInfoTable()
{
    const CJXQ4700SettingCommon texts;
    QTableWidget *table = ui.tableWidget_MonitoringPortInfo;
    setColumns(table, monitoredColumns(), 4);
    table->horizontalHeader()->setVisible(true);
    table->setRowCount(portCount);
    for (int row = 0; row < portCount; ++row) {
        table->setItem(row, 0, cellItem(QString(), kGrey));
        table->setItem(row, 1, cellItem(QString(), Qt::white));
        table->setItem(row, 2, cellItem(QStringLiteral("    %1").arg(row + 1), Qt::white));
        table->setItem(row, 3, cellItem(QString(), Qt::white));
        table->setRowHeight(row, table->rowHeight(row) + 2);

        // Each radio sits in a cell container of its own, so Qt's exclusivity among sibling radios
        // does not link the rows. The toggled handler does that instead.
        auto *radio = new QRadioButton;
        radio->setObjectName(QStringLiteral("monitorRadio%1").arg(row + 1));
        radio->setStyleSheet(QStringLiteral("color:black;"));
        QWidget *radioCell = SettingEditorCellContainer(radio, QMargins(0, 0, 0, 5));
        radioCell->layout()->setAlignment(radio, Qt::AlignCenter);
        table->setCellWidget(row, 1, radioCell);
        monitorRadios[static_cast<size_t>(row)] = radio;

        auto *direction = new QComboBox;
        direction->setObjectName(QStringLiteral("directionCombo%1").arg(row + 1));
        // The item index is the direction value itself, 0 to 2, as stored in the second half of a
        // monitored port pair.
        for (int kind = 0; kind < 3; ++kind)
            direction->addItem(texts.getMirroringString(kind));
        table->setCellWidget(row, 3, SettingEditorCellContainer(direction, QMargins(15, 0, 15, 0)));
        directionCombos[static_cast<size_t>(row)] = direction;
    }
}

void CJXQ4700SettingMirroring::setObjectSignal()
{
    // currentIndexChanged also fires for changes made by code, which lets setDefaultValue drive
    // the same handler. The activated and clicked signals come only from the user, so applying
    // defaults sets none of the picked flags.
    connect(snifferCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &CJXQ4700SettingMirroring::onSnifaportTargetChanged);
    // A pick counts even when it is the item already shown: a stand-in picked on purpose.
    connect(snifferCombo, QOverload<int>::of(&QComboBox::activated), this, [this] { snifferPicked = true; });
    for (int index = 0; index < portCount; ++index) {
        connect(monitorRadios[static_cast<size_t>(index)], &QRadioButton::toggled, this,
                [this, index](bool checked) { onMonitoringPortInfoPortRadiobuttonToggled(index, checked); });
        connect(monitorRadios[static_cast<size_t>(index)], &QRadioButton::clicked, this,
                [this] { monitoredPicked = true; });
        connect(directionCombos[static_cast<size_t>(index)], QOverload<int>::of(&QComboBox::activated), this,
                [this, index] { directionPicked[static_cast<size_t>(index)] = true; });
    }
}

// Records the baseline for the three "chosen" tests. It has to run after the defaults are in place
// and before the user can act.
void CJXQ4700SettingMirroring::noteShownValues()
{
    shownSniffer = snifferCombo->currentIndex();
    shownMonitored = checkedMonitorIndex();
    // With no ports there is no combo to read, although checkedMonitorIndex still returns 0.
    shownDirection = portCount > 0 ? directionCombos[static_cast<size_t>(shownMonitored)]->currentIndex() : 0;
}

// True for a pick of any item, even the one already shown, and for an index that differs from the
// noted one.
bool CJXQ4700SettingMirroring::snifferChosen() const
{
    return snifferPicked || snifferCombo->currentIndex() != shownSniffer;
}

bool CJXQ4700SettingMirroring::monitoredChosen() const
{
    return portCount > 0 && (monitoredPicked || checkedMonitorIndex() != shownMonitored);
}

bool CJXQ4700SettingMirroring::directionChosen() const
{
    if (portCount == 0)
        return false;
    const int index = checkedMonitorIndex();
    // Another monitored port brings its own row's direction with it, so choosing the port counts
    // as choosing the direction too. Otherwise only a pick or a change in the checked row counts.
    return monitoredChosen() || directionPicked[static_cast<size_t>(index)]
           || directionCombos[static_cast<size_t>(index)]->currentIndex() != shownDirection;
}

// Shows the first entry of the record and its first monitored port. Values outside the switch's
// range fall back to no sniffer port, monitored port 1 and direction 0; the record itself is not
// altered, so buildSettingValue can still return the original values.
void CJXQ4700SettingMirroring::setDefaultValue()
{
    int sniffer = 0;
    int monitored = 1;
    int direction = 0;
    if (current.mirrorCount != 0 && !current.mirrors.empty()) {
        const stMirroringAllEntry &entry = current.mirrors.front();
        if (entry.snifferPort >= 1 && entry.snifferPort <= portCount)
            sniffer = entry.snifferPort;
        else
            qCDebug(lcSettings, "%s()[%d] sniffer port outside the switch ignored : %d", __func__, __LINE__, entry.snifferPort);
        if (entry.monitoredCount != 0 && !entry.monitoredPorts.empty()) {
            const QPair<int, int> &pair = entry.monitoredPorts.front();
            if (pair.first >= 1 && pair.first <= portCount) {
                monitored = pair.first;
                direction = pair.second >= 0 && pair.second <= 2 ? pair.second : 0;
            } else {
                qCDebug(lcSettings, "%s()[%d] monitored port outside the switch ignored : %d", __func__, __LINE__, pair.first);
            }
        }
    }
    // The code below indexes the first radio, which does not exist without ports.
    if (portCount == 0)
        return;
    if (current.mirrorCount < 0) {
        // A record still being read, or that failed to read, offers no choice: nothing
        // is written until the user picks a sniffer port or none.
        {
            const QSignalBlocker blocker(snifferCombo);
            snifferCombo->setCurrentIndex(-1);
        }
        monitorRadios[0]->setChecked(true);
        // Called by hand because the combo's signal was blocked, and after the radio is checked
        // because the radio's handler enables that row's direction combo. This call disables the
        // rows again.
        onSnifaportTargetChanged(-1);
        return;
    }
    if (sniffer == 0) {
        {
            const QSignalBlocker blocker(snifferCombo);
            snifferCombo->setCurrentIndex(0);
        }
        // Checking the radio runs its handler, which enables OK while no sniffer port is set. The
        // call after it disables the rows and leaves OK as it is.
        monitorRadios[0]->setChecked(true);
        onSnifaportTargetChanged(0);
        return;
    }
    // Both calls run their handlers. With sniffer port 1 and monitored port 3, the first finds no
    // radio checked, takes port 1 as monitored and disables OK; checking radio 3 then enables OK
    // again. If both ports are the same, OK stays disabled.
    snifferCombo->setCurrentIndex(sniffer);
    monitorRadios[static_cast<size_t>(monitored - 1)]->setChecked(true);
    directionCombos[static_cast<size_t>(monitored - 1)]->setCurrentIndex(direction);
}

// Keeps setChecked calls inside the handlers from emitting toggled and re-entering them.
// Unblocking does not restore an earlier state, so pairs of calls must not be nested.
void CJXQ4700SettingMirroring::blockRadioSignals(bool block)
{
    for (int index = 0; index < portCount; ++index)
        monitorRadios[static_cast<size_t>(index)]->blockSignals(block);
}

// Returns the row, counted from 0, of the checked radio, and 0 when none is checked. That fallback
// is a usable index only if portCount is above 0, which callers have to check.
int CJXQ4700SettingMirroring::checkedMonitorIndex() const
{
    for (int index = 0; index < portCount; ++index) {
        if (monitorRadios[static_cast<size_t>(index)]->isChecked())
            return index;
    }
    return 0;
}

// Sets OK from the two ports. Sniffer 3 with monitored 3 disables it, and sniffer 2 with monitored
// 5 enables it. Without a sniffer port, keepWithoutSniffer leaves the button as it was; otherwise
// the button is enabled.
void CJXQ4700SettingMirroring::updateOkState(bool keepWithoutSniffer)
{
    const int sniffer = snifferCombo->currentIndex();
    const int monitored = checkedMonitorIndex() + 1;
    if (sniffer < 0) {
        SettingEditorButtonLook(ui.settingOK, false);
        awaitingChoice = true;
        return;
    }
    // Picking item 0 on an unread record arrives with keepWithoutSniffer set, which would leave OK
    // disabled; clearing it lets that pick through.
    if (awaitingChoice) {
        // The first choice on a record that was never read opens OK.
        awaitingChoice = false;
        keepWithoutSniffer = false;
    }
    if (sniffer > 0 && sniffer == monitored)
        SettingEditorButtonLook(ui.settingOK, false);
    else if (sniffer > 0 || !keepWithoutSniffer)
        SettingEditorButtonLook(ui.settingOK, true);
}

void CJXQ4700SettingMirroring::onSnifaportTargetChanged(int selectNum)
{
    if (selectNum < 1 || selectNum > portCount) {
        blockRadioSignals(true);
        for (int index = 0; index < portCount; ++index) {
            monitorRadios[static_cast<size_t>(index)]->setEnabled(false);
            directionCombos[static_cast<size_t>(index)]->setEnabled(false);
        }
        blockRadioSignals(false);
    } else {
        // The checked row does not move when the sniffer port changes. If the new sniffer port is
        // the monitored one, its row is disabled, no direction combo is enabled, and updateOkState
        // disables OK until the conflict is gone.
        const int noted = checkedMonitorIndex();
        blockRadioSignals(true);
        for (int index = 0; index < portCount; ++index) {
            monitorRadios[static_cast<size_t>(index)]->setEnabled(index != selectNum - 1);
            directionCombos[static_cast<size_t>(index)]->setEnabled(index != selectNum - 1 && index == noted);
        }
        blockRadioSignals(false);
    }
    // Without a sniffer port OK keeps its state: after a conflict it stays disabled
    // until another sniffer or monitored port is chosen.
    updateOkState(true);
}

// Keeps exactly one radio checked. The index is the row, counted from 0.
void CJXQ4700SettingMirroring::onMonitoringPortInfoPortRadiobuttonToggled(int index, bool checkState)
{
    if (index < 0 || index >= portCount)
        return;
    blockRadioSignals(true);
    if (!checkState) {
        // A monitored port can only be replaced, not removed.
        monitorRadios[static_cast<size_t>(index)]->setChecked(true);
    } else {
        directionCombos[static_cast<size_t>(index)]->setEnabled(true);
        monitorRadios[static_cast<size_t>(index)]->setChecked(true);
        // With port 2 checked and port 5 clicked, index is 4: row 1 is unchecked and its combo
        // disabled, though that combo keeps its selected direction.
        for (int other = 0; other < portCount; ++other) {
            if (other == index)
                continue;
            monitorRadios[static_cast<size_t>(other)]->setChecked(false);
            directionCombos[static_cast<size_t>(other)]->setEnabled(false);
        }
    }
    // Must happen before returning: on a mouse click, clicked follows toggled on the same radio,
    // and a radio still blocked would never set monitoredPicked.
    blockRadioSignals(false);
    updateOkState(false);
}

// Reads the widgets alone, without regard to the current record. Sniffer index 4, radio row 1 and
// direction 2 give one entry with sniffer port 4 and the pair (2, 2). No sniffer port gives an
// empty list with mirrorCount 0.
void CJXQ4700SettingMirroring::getMirroringDataFromObjectSet(stMirroringAll *all) const
{
    if (!all)
        return;
    const int monitoredIndex = checkedMonitorIndex();
    all->mirrors.clear();
    all->mirrorCount = 0;
    const int sniffer = snifferCombo->currentIndex();
    if (sniffer < 1 || portCount == 0)
        return;
    stMirroringAllEntry entry;
    entry.snifferPort = sniffer;
    entry.monitoredCount = 1;
    entry.monitoredPorts.push_back(
        qMakePair(monitoredIndex + 1, directionCombos[static_cast<size_t>(monitoredIndex)]->currentIndex()));
    all->mirrors.push_back(entry);
    all->mirrorCount = 1;
}

// Hands out a value only after the user confirmed it and while a sniffer item is selected;
// otherwise all is not touched.
bool CJXQ4700SettingMirroring::getSettingValue(stMirroringAll *all) const
{
    if (!settingConfirmed || !all || snifferCombo->currentIndex() < 0)
        return false;
    buildSettingValue(all);
    return true;
}

// Merges the widgets with the switch's record. Both the confirmation box and getSettingValue use
// it, so the user confirms the same data that is returned.
void CJXQ4700SettingMirroring::buildSettingValue(stMirroringAll *all) const
{
    if (!snifferChosen() && !monitoredChosen() && !directionChosen()) {
        // Nothing chosen: nothing to write, whatever the widgets had to show in its place.
        CJXQ4700SettingCommon().copyMirroringSetData(&current, all);
        return;
    }
    getMirroringDataFromObjectSet(all);
    const bool currentEntry = current.mirrorCount > 0 && !current.mirrors.empty();
    if (all->mirrorCount > 0 && currentEntry) {
        // The items left as shown keep the switch's values.
        const stMirroringAllEntry &was = current.mirrors.front();
        stMirroringAllEntry &entry = all->mirrors.front();
        if (!snifferChosen())
            entry.snifferPort = was.snifferPort;
        // Say the switch reported monitored port 60, which is out of range and shown as port 1. If
        // the user changes only the sniffer port, 60 and its direction are kept; if the user also
        // picks a direction in that row, 60 stays with the new direction.
        if (!monitoredChosen() && was.monitoredCount != 0 && !was.monitoredPorts.empty()) {
            entry.monitoredPorts.front().first = was.monitoredPorts.front().first;
            if (!directionChosen())
                entry.monitoredPorts.front().second = was.monitoredPorts.front().second;
        }
    }
    if (all->mirrorCount == 0) {
        // No sniffer port: the switch's own entries, without monitored ports.
        CJXQ4700SettingCommon().copyMirroringSetData(&current, all);
        if (all->mirrorCount < 0) {
            // A record that was never read names nothing to keep.
            all->mirrorCount = 0;
            all->mirrors.clear();
        }
        // An entry with sniffer port 3 and the pair (5, 1) keeps sniffer port 3 and ends with
        // monitoredCount 0. mirrorCount is unchanged, so the result still names the entries.
        for (stMirroringAllEntry &entry : all->mirrors) {
            entry.monitoredCount = 0;
            entry.monitoredPorts.clear();
        }
    }
}

void CJXQ4700SettingMirroring::onSettingOkSlot()
{
    if (snifferCombo->currentIndex() < 0)
        return;
    if (showMessageBox_Switch() == QMessageBox::Ok) {
        // The flag has to be set before close, because closing leads back to Run, which reads the
        // flag. Any answer other than OK leaves the dialog open for more changes.
        settingConfirmed = true;
        close();
    }
}

void CJXQ4700SettingMirroring::onSettingCancelSlot()
{
    // settingConfirmed stays unset, so Run returns false.
    close();
}

int CJXQ4700SettingMirroring::showMessageBox_Switch()
{
    const CJXQ4700SettingCommon texts;
    const QString text = texts.getMessageTable(SETTING_MESSAGE_CHANGE_AS_FOLLOWS) +
                         texts.getOtherStringTable(OTHER_STRING_LINE_FEED) +
                         texts.getMessageTable(SETTING_MESSAGE_EXECUTE_CONFIRM);
    // What OK hands back; "使用しない" when no sniffer port is chosen.
    stMirroringAll shown;
    buildSettingValue(&shown);
    // buildSettingValue still lists the switch's entries here, stripped of monitored ports. The
    // text shown is built from an empty record instead; the value handed back is not affected, as
    // shown is a local copy.
    if (snifferCombo->currentIndex() == 0 && snifferChosen()) {
        shown.mirrorCount = 0;
        shown.mirrors.clear();
    }
    const QString details = QStringLiteral("%1").arg(texts.getMirroringAllSettingString(&shown));
    return SettingEditorConfirm(openMessageBox, ui.itemLabel->text(), text, details);
}

// Shrinks the tables to their rows, then pulls the buttons and the window's edge after them. Row 0
// stands for the height of all rows in each table.
void CJXQ4700SettingMirroring::adjustWindowSizeToTableHeight()
{
    QTableWidget *sniffer = ui.tableWidget_SnifferTarget;
    QTableWidget *monitored = ui.tableWidget_MonitoringPortInfo;
    bool fixed = false;

    const int snifferHeight = sniffer->rowCount() > 0 ? sniffer->rowHeight(0) * sniffer->rowCount() : 0;
    if (snifferHeight < sniffer->height()) {
        sniffer->setFixedHeight(snifferHeight + 1);
        QRect area = monitored->geometry();
        // setTop moves only the upper edge and leaves the bottom in place. With a sniffer row of
        // 32 pixels and the table at y 48, the port table starts at 48 + 32 + 18 = 98.
        area.setTop(sniffer->y() + snifferHeight + 18);
        monitored->setGeometry(area);
        fixed = true;
    }
    if (!sniffer->verticalScrollBar()->isVisible())
        sniffer->setFixedWidth(sniffer->width() - 16);

    const int monitoredHeight = monitored->rowCount() > 0 ? monitored->rowHeight(0) * monitored->rowCount() : 0;
    // Eight rows of 32 pixels make 256, so a table taller than 282 is cut to 283. With more rows
    // than fit, the height is kept and the table scrolls.
    if (monitoredHeight + 26 < monitored->height()) {
        monitored->setFixedHeight(monitoredHeight + 27);
        fixed = true;
    }
    if (!monitored->verticalScrollBar()->isVisible())
        monitored->setFixedWidth(monitored->width() - 16);

    if (fixed) {
        // QRect's bottom is the last row of pixels inside, hence the + 1. The buttons start 11
        // pixels below the table, and the window height set next leaves 10 pixels under them.
        const int buttonTop = monitored->geometry().bottom() + 1 + 11;
        for (QPushButton *button : {ui.settingOK, ui.settingCancel})
            button->setGeometry(button->x(), buttonTop, button->width(), button->minimumHeight());
        setFixedHeight(monitored->geometry().bottom() + 1 + ui.settingOK->height() + 21);
    }
    if (!sniffer->verticalScrollBar()->isVisible() && !monitored->verticalScrollBar()->isVisible()) {
        for (QPushButton *button : {ui.settingOK, ui.settingCancel})
            button->move(button->x() - 18, button->y());
        setFixedWidth(width() - 18);
    }
    SettingEditorFitTableWidth(sniffer);
    SettingEditorFitTableWidth(monitored);
    SettingEditorFitButtons(this, ui.settingOK, ui.settingCancel, {ui.settingOK, ui.settingCancel});
}

bool CJXQ4700SettingMirroring::eventFilter(QObject *watched, QEvent *event)
{
    // Cancel, a confirmed OK, CloseRunning and the window frame all arrive here as a Close event,
    // so the open message box, the buttons and Run's loop are dealt with in one place. Returning
    // true keeps the event from QWidget's own handling.
    if (watched == this && event->type() == QEvent::Close) {
        SettingEditorEndOnClose(this, openMessageBox, {ui.settingOK, ui.settingCancel}, eventLoop);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
