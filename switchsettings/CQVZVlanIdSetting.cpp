/*
 * Lets the user edit the program's registered VLANs in a fixed grid of 32 rows, with unused rows
 * hidden rather than removed. The host's list is split on opening: the first 32 entries fill the
 * cells, and the remainder is held aside and rejoined on OK. While the dialog is open the cell
 * texts are the working data; they are read back into entries when a row is deleted or OK is
 * clicked. Edits and the proposals of Add go through one change handler, which checks them and
 * refreshes OK. Code that rewrites cells without checking must block the table's signals first.
 */
#include "CQVZVlanIdSetting.h"

#include "IQvzVlanRegistrationHost.h"
#include "SettingDialogLooks.h"

#include "common/QvzLog.h"
#include "views/QvzLabelSaveBox.h"
#include "views/QvzUserDialogs.h"

#include <QCoreApplication>
#include <QDebug>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMap>
#include <QMessageBox>
#include <QPalette>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>

#include <algorithm>
#include <limits>

namespace {

// These sheets set their colours without a :disabled rule, so disabling a button would not change
// its look by itself; setButtonLook swaps the blue sheet for the grey one.
const char *const kBlueButtonStyle = "QPushButton { color: white; background-color: rgb(0, 0, 127); "
                                     "border-style: outset; border-width: 2px; border-radius: 5px; "
                                     "border-color: beige; min-width: 4em; min-height: 2em; }";
// The rows' delete buttons: the blue look sized to fit a 30-pixel row.
const char *const kRowButtonStyle = "QPushButton { color: white; background-color: rgb(0, 0, 127); "
                                    "border-style: outset; border-width: 2px; border-radius: 5px; "
                                    "border-color: beige; }";
const char *const kGreyButtonStyle = "QPushButton { color: gray; background-color: lightgray; "
                                     "border-style: outset; border-width: 2px; border-radius: 5px; "
                                     "border-color: beige; min-width: 4em; min-height: 2em; }";

// Must agree with the {1,32} in namePattern: the change handler cuts a name to this length before
// matching it.
constexpr int kNameMax = 32;
// The limits are inclusive and also appear as digits in the texts of getMessageDispString, so both
// places change together. Number 1 and ID 1 cannot be typed; an entry that already holds them is
// still shown, because filling the table skips the check.
constexpr int kRegistNumMin = 2;
constexpr int kRegistNumMax = 255;
constexpr int kVlanIdMin = 2;
constexpr int kVlanIdMax = 4094;
constexpr int kProposedIdBase = 101;

// Together 653 of the table's 670 pixels. The horizontal scroll bar is switched off, so columns
// wider than the table could not be scrolled into view.
const int kColumnWidths[] = {100, 100, 390, 63};

void setButtonLook(QPushButton *button, bool enabled)
{
    button->setEnabled(enabled);
    button->setStyleSheet(QLatin1String(enabled ? kBlueButtonStyle : kGreyButtonStyle));
    // A new style sheet gives the button the application's font again, not the dialog's.
    if (button->parentWidget())
        button->setFont(button->parentWidget()->font());
}

// Both parts must match, including the case of the name: an entry with ID 1 and another name is an
// ordinary row that can be edited and deleted.
bool isDefaultEntry(const vlanData_t &entry)
{
    return entry.vlanId == 1 && entry.vlanName == QLatin1String("default");
}

const QRegularExpression &namePattern()
{
    // Anchored so that the whole name must match; unanchored, "a b" would pass on its "a" alone.
    // An empty name does not match either. Being static, the pattern is built once and the
    // returned reference stays valid.
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(QStringLiteral("[0-9a-zA-Z_-]{1,32}")));
    return pattern;
}

} // namespace

// ---- Rules ---------------------------------------------------------------------------

namespace {

// The rows the dialog starts from are whatever the registered list holds, any int: the
// rules count in 64 bits, and a proposal past the largest int is the largest int, which
// the cell check then refuses like any other number out of range.
int ProposalFrom(qint64 value)
{
    return static_cast<int>(qMin<qint64>(value, std::numeric_limits<int>::max()));
}

} // namespace

// Needs ascending input, since only neighbours are compared. 1, 2, 4 gives 3, because 4 - 2 is 2;
// 1, 2, 3 has no gap and gives 4. Duplicates differ by 0 and are passed over.
int VlanRegistrationProposedNumber(const QList<int> &sortedNumbers)
{
    if (sortedNumbers.size() < 2)
        return kRegistNumMin;
    for (int i = 1; i < sortedNumbers.size(); ++i) {
        const qint64 previous = sortedNumbers.at(i - 1);
        if (sortedNumbers.at(i) - previous >= 2)
            return ProposalFrom(previous + 1);
    }
    return ProposalFrom(qint64(sortedNumbers.last()) + 1);
}

// Needs ascending input. 1, 101, 102, 105 gives 103: the run 101, 102 moves the proposal to 103,
// then 105 - 102 is 3 and ends the search. 1, 101, 102 reaches the end of the loop and gives 103
// as well.
int VlanRegistrationProposedVlanId(const QList<int> &sortedIds)
{
    // The last ID is the largest, so when it is below 101 there is no run to extend.
    if (sortedIds.size() < 2 || sortedIds.last() < kProposedIdBase)
        return kProposedIdBase;
    qint64 proposal = kProposedIdBase;
    for (int i = 1; i < sortedIds.size(); ++i) {
        const qint64 id = sortedIds.at(i);
        const qint64 previous = sortedIds.at(i - 1);
        if (id < kProposedIdBase)
            continue;
        // A gap counts only when it starts at 101 or above. With 5 and 150 the gap after 5 is
        // ignored, and the result is 151, not 6.
        if (previous >= kProposedIdBase && id - previous >= 2)
            return ProposalFrom(previous + 1);
        proposal = id + 1;
    }
    return ProposalFrom(proposal);
}

// Equal numbers can change their relative order: with A and B both numbered 2 and C numbered 1,
// the list A, B, C becomes C, B, A, because C is swapped with A. Replacing this with a stable sort
// would give a different order for such lists.
void VlanRegistrationSortByRegistNum(QList<vlanData_t> &list)
{
    // Written as i + 1 < size so that an empty list and a single entry skip the loop.
    for (int i = 0; i + 1 < list.size(); ++i) {
        int smallest = i;
        for (int j = i + 1; j < list.size(); ++j) {
            // Strictly smaller, so among equal numbers the first one found is taken.
            if (list.at(j).registNum < list.at(smallest).registNum)
                smallest = j;
        }
        if (smallest != i)
            list.swapItemsAt(i, smallest);
    }
}

// ---- Form ----------------------------------------------------------------------------

void Ui_VlanIdSettingDialog::setupUi(QDialog *dialog)
{
    dialog->setObjectName(QStringLiteral("VlanIdSettingDialog"));
    dialog->setFixedSize(740, 510);
    dialog->setFont(QFont(QStringLiteral("Meiryo UI"), 9));
    QPalette palette = dialog->palette();
    // Set for all three groups; otherwise the background could change when the window loses focus
    // or is disabled.
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::Window, Qt::white);
        palette.setColor(group, QPalette::Base, Qt::white);
    }
    dialog->setPalette(palette);
    dialog->setAutoFillBackground(true);

    label_Info = new QLabel(dialog);
    label_Info->setObjectName(QStringLiteral("label_Info"));
    label_Info->setGeometry(30, 10, 671, 41);

    tableWidget_VlanIdList = new QTableWidget(dialog);
    tableWidget_VlanIdList->setObjectName(QStringLiteral("tableWidget_VlanIdList"));
    tableWidget_VlanIdList->setGeometry(30, 60, 670, 371);
    tableWidget_VlanIdList->setFont(QFont(QStringLiteral("Meiryo UI"), 9));
    QPalette tablePalette = tableWidget_VlanIdList->palette();
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        tablePalette.setColor(group, QPalette::Button, QColor(240, 240, 240));
        tablePalette.setColor(group, QPalette::Base, QColor(240, 240, 240));
        tablePalette.setColor(group, QPalette::Window, QColor(240, 240, 240));
        tablePalette.setColor(group, QPalette::Text, Qt::white);
    }
    tablePalette.setColor(QPalette::Disabled, QPalette::Text, QColor(120, 120, 120));
    tableWidget_VlanIdList->setPalette(tablePalette);
    tableWidget_VlanIdList->setStyleSheet(
        QStringLiteral("QTableWidget { background-color: rgb(240, 240, 240); }"
                       "QHeaderView::section { background-color: rgb(240, 240, 240); color: black; }"));
    tableWidget_VlanIdList->setFrameShape(QFrame::NoFrame);
    tableWidget_VlanIdList->setSelectionMode(QAbstractItemView::NoSelection);
    tableWidget_VlanIdList->setShowGrid(true);
    tableWidget_VlanIdList->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    tableWidget_VlanIdList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    tableWidget_VlanIdList->verticalHeader()->setVisible(false);
    tableWidget_VlanIdList->verticalHeader()->setMinimumSectionSize(30);
    tableWidget_VlanIdList->verticalHeader()->setDefaultSectionSize(30);
    // Hidden only until createColumnHeader has set the titles and widths and shows it again.
    tableWidget_VlanIdList->horizontalHeader()->setVisible(false);

    settingAdd = new QPushButton(dialog);
    settingAdd->setObjectName(QStringLiteral("settingAdd"));
    settingAdd->setGeometry(27, 438, 65, 30);
    settingOK = new QPushButton(dialog);
    settingOK->setObjectName(QStringLiteral("settingOK"));
    settingOK->setGeometry(570, 470, 65, 30);
    settingCancel = new QPushButton(dialog);
    settingCancel->setObjectName(QStringLiteral("settingCancel"));
    settingCancel->setGeometry(638, 470, 65, 30);
    for (QPushButton *button : {settingAdd, settingOK, settingCancel}) {
        button->setMinimumSize(52, 28);
        button->setMaximumSize(65, 30);
        // Qt makes buttons in a dialog auto-default, which would let Enter click one of them while
        // the user is working in the table.
        button->setAutoDefault(false);
        setButtonLook(button, true);
    }
    // Comes last because it writes to the label and buttons created above.
    retranslateUi(dialog);
}

void Ui_VlanIdSettingDialog::retranslateUi(QDialog *dialog)
{
    const auto tr = [](const char *text) { return QCoreApplication::translate("VlanIdSettingDialog", text); };
    dialog->setWindowTitle(tr("VLANの登録"));
    label_Info->setText(tr("Meshlookで使用するVLAN情報を登録します。"));
    settingAdd->setText(tr("追加"));
    settingOK->setText(tr("OK"));
    settingCancel->setText(tr("キャンセル"));
}

// ---- The dialog ----------------------------------------------------------------------

CQVZVlanIdSetting::CQVZVlanIdSetting(IQvzVlanRegistrationHost &host, QWidget *parent)
    : QDialog(parent), m_host(host)
{
    ui.setupUi(this);
    // The dialog must therefore be created with new, as ShowOn does, and a pointer to it must not
    // be used after it closes. The host is held by reference and has to outlive the dialog.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowModality(Qt::ApplicationModal);

    QList<vlanData_t> registered;
    m_host.GetLabelSettingVlanList(&registered);
    // For 40 registered entries this takes 0 to 31, and the next line keeps 32 to 39. With 32 or
    // fewer, the second part is empty.
    m_vlanList = registered.mid(0, kRowMax);
    m_keptPastTable = registered.mid(kRowMax);
    if (!m_keptPastTable.isEmpty())
        qCDebug(lcSettings, "[CQVZVlanIdSetting] %d registered VLANs past the table are kept as they are",
               int(m_keptPastTable.size()));

    // The order matters: the columns must exist before cells can be placed in them, and the fill
    // counts the shown rows that both button states below depend on.
    createColumnHeader(ui.tableWidget_VlanIdList);
    createRowData(ui.tableWidget_VlanIdList);
    // Connected after the fill, so filling validates nothing.
    connect(ui.settingAdd, &QPushButton::clicked, this, &CQVZVlanIdSetting::onSettingAddSlot);
    connect(ui.settingOK, &QPushButton::clicked, this, &CQVZVlanIdSetting::onSettingOkSlot);
    connect(ui.settingCancel, &QPushButton::clicked, this, &CQVZVlanIdSetting::onSettingCancelSlot);
    // Connected by hand: the slot's name has the form Qt connects automatically, but nothing here
    // asks for that, and the table's object name is a different one.
    connect(ui.tableWidget_VlanIdList, &QTableWidget::itemChanged, this,
            &CQVZVlanIdSetting::on_VlanIdTableWidget_itemChanged);
    setAddButtonStatus();
    setOkButtonStatus();
    SettingEditorFitButtons(this, ui.settingOK, ui.settingCancel,
                            {ui.settingAdd, ui.settingOK, ui.settingCancel}, false);
}

// Runs before QObject deletes the child widgets, so each button is still alive here, and deleting
// it takes it out of its container. This relies on cell widgets never being replaced or removed
// while the dialog lives; the array holds plain pointers that would not notice.
CQVZVlanIdSetting::~CQVZVlanIdSetting()
{
    for (QPushButton *&button : m_deleteButtons) {
        if (button) {
            disconnect(button, &QPushButton::clicked, this, &CQVZVlanIdSetting::onSettingDeleteSlot);
            delete button;
            button = nullptr;
        }
    }
}

CQVZVlanIdSetting *CQVZVlanIdSetting::ShowOn(IQvzVlanRegistrationHost &host, QWidget *mainWindow)
{
    auto *dialog = new CQVZVlanIdSetting(host, mainWindow);
    // Must precede show(), because changing the flags of a visible Qt window hides it.
    dialog->setWindowFlags(dialog->windowFlags() & ~Qt::WindowContextHelpButtonHint);
    dialog->show();
    return dialog;
}

QPushButton *CQVZVlanIdSetting::DeleteButton(int row) const
{
    return row >= 0 && row < kRowMax ? m_deleteButtons[static_cast<size_t>(row)] : nullptr;
}

QString CQVZVlanIdSetting::getMessageDispString(int id)
{
    // Holds the untranslated source texts; tr() runs at each call, so a text follows the
    // translator installed at that moment. An unknown id is logged and gives an empty string.
    static const QMap<int, const char *> table{
        {VLANID_MSGTYPE_REGIST_NUM_RANGE, QT_TRANSLATE_NOOP("CQVZVlanIdSetting", "設定できる番号は2～255です。")},
        {VLANID_MSGTYPE_REGIST_NUM_REGISTERED, QT_TRANSLATE_NOOP("CQVZVlanIdSetting", "すでに登録されている番号です。")},
        {VLANID_MSGTYPE_VLAN_ID_RANGE, QT_TRANSLATE_NOOP("CQVZVlanIdSetting", "設定できるVLAN IDは2～4094です。")},
        {VLANID_MSGTYPE_VLAN_ID_REGISTERED, QT_TRANSLATE_NOOP("CQVZVlanIdSetting", "すでに登録されているIDです。")},
        {VLANID_MSGTYPE_NAME_CHARACTERS, QT_TRANSLATE_NOOP("CQVZVlanIdSetting", "使用できない文字が含まれています。")},
    };
    const auto it = table.constFind(id);
    if (it == table.constEnd()) {
        qCDebug(lcSettings, "[%s]No Regist String : %d", "getMessageDispString", id);
        return QString();
    }
    return tr(it.value());
}

void CQVZVlanIdSetting::createColumnHeader(QTableWidget *table)
{
    table->setColumnCount(4);
    table->setHorizontalHeaderLabels({tr("登録番号"), tr("VLAN ID"), tr("VLAN名"), QString()});
    QHeaderView *header = table->horizontalHeader();
    for (int column = 0; column < 4; ++column) {
        header->setSectionResizeMode(column, QHeaderView::Fixed);
        table->setColumnWidth(column, kColumnWidths[column]);
    }
    header->setSectionsClickable(false);
    header->setVisible(true);
}

// Creates the items of all 32 rows, including the hidden ones. renewVlanTable and onSettingAddSlot
// use item(row, column) without a null check and depend on this.
void CQVZVlanIdSetting::createRowData(QTableWidget *table)
{
    table->setRowCount(kRowMax);
    m_shownRows = 0;
    for (int row = 0; row < kRowMax; ++row) {
        const bool hasEntry = row < m_vlanList.size();
        const vlanData_t entry = hasEntry ? m_vlanList.at(row) : vlanData_t{};
        const bool defaultRow = hasEntry && isDefaultEntry(entry);
        if (hasEntry)
            ++m_shownRows;
        const QString texts[3] = {hasEntry ? QString::number(entry.registNum) : QString(),
                                  hasEntry ? QString::number(entry.vlanId) : QString(),
                                  hasEntry ? entry.vlanName : QString()};
        for (int column = 0; column < 3; ++column) {
            auto *item = new QTableWidgetItem(texts[column]);
            item->setForeground(Qt::black);
            item->setBackground(Qt::white);
            // Without flags a cell can be neither edited nor selected, which makes the default
            // entry's row read-only.
            if (defaultRow)
                item->setFlags(Qt::NoItemFlags);
            table->setItem(row, column, item);
        }
        auto *buttonCell = new QTableWidgetItem;
        buttonCell->setFlags(Qt::NoItemFlags);
        table->setItem(row, COLUMN_DELETE, buttonCell);
        // Empty rows get their button now too, so showing a row later needs no new widgets. For
        // the default row the array slot stays null.
        if (!defaultRow) {
            auto *container = new QWidget;
            container->setStyleSheet(QStringLiteral("background: white;"));
            auto *layout = new QHBoxLayout(container);
            layout->setContentsMargins(0, 0, 0, 0);
            layout->setAlignment(Qt::AlignCenter);
            auto *button = new QPushButton(tr("削除"));
            button->setObjectName(QStringLiteral("deleteButton%1").arg(row));
            // Not only for accessibility: onSettingDeleteSlot reads the row back from this text,
            // so it must remain the plain row number.
            button->setAccessibleName(QString::number(row));
            button->setAutoDefault(false);
            button->setStyleSheet(QLatin1String(kRowButtonStyle));
            // A widget with its own style sheet takes the application's font, not the table's.
            button->setFont(table->font());
            button->setFixedSize(52, 24);
            layout->addWidget(button);
            table->setCellWidget(row, COLUMN_DELETE, container);
            connect(button, &QPushButton::clicked, this, &CQVZVlanIdSetting::onSettingDeleteSlot);
            m_deleteButtons[static_cast<size_t>(row)] = button;
        }
        table->setRowHidden(row, !hasEntry);
    }
}

// Writes m_vlanList into the existing cells from the top, leaving no hole between shown rows.
// Buttons and items stay in place; only texts and row visibility change.
void CQVZVlanIdSetting::renewVlanTable(QTableWidget *table)
{
    // Without the blocker each setText would run the change handler: clearing a cell would bring
    // up the range message, and the default entry's ID 1 would be refused and erased.
    const QSignalBlocker blocker(table);
    m_shownRows = 0;
    for (int row = 0; row < kRowMax; ++row) {
        for (int column = 0; column < 3; ++column)
            table->item(row, column)->setText(QString());
        table->setRowHidden(row, true);
    }
    for (int i = 0; i < m_vlanList.size() && i < kRowMax; ++i) {
        const vlanData_t &entry = m_vlanList.at(i);
        table->item(i, COLUMN_REGIST_NUM)->setText(QString::number(entry.registNum));
        table->item(i, COLUMN_VLAN_ID)->setText(QString::number(entry.vlanId));
        table->item(i, COLUMN_NAME)->setText(entry.vlanName);
        table->setRowHidden(i, false);
        ++m_shownRows;
    }
}

void CQVZVlanIdSetting::setAddButtonStatus()
{
    setButtonLook(ui.settingAdd, m_shownRows < kRowMax);
}

// OK needs a number and an ID in every shown row; an empty name does not hold it back. Values are
// not checked against the ranges here, so the default entry's ID 1 passes.
void CQVZVlanIdSetting::setOkButtonStatus()
{
    bool complete = true;
    for (int row = 0; row < m_shownRows && row < kRowMax; ++row) {
        if (cellNumber(row, COLUMN_REGIST_NUM) == 0 || cellNumber(row, COLUMN_VLAN_ID) == 0) {
            complete = false;
            break;
        }
    }
    setButtonLook(ui.settingOK, complete);
}

QString CQVZVlanIdSetting::cellText(int row, int column) const
{
    const QTableWidgetItem *item = ui.tableWidget_VlanIdList->item(row, column);
    return item ? item->text() : QString();
}

int CQVZVlanIdSetting::cellNumber(int row, int column) const
{
    bool ok = false;
    // The conversion also fails for a number too large for int, which then reads as 0 like an
    // empty cell.
    const int value = cellText(row, column).toInt(&ok, 10);
    return ok ? value : 0;
}

// Compares values, not texts, so "010" clashes with "10". Hidden rows need no special case: their
// cells are empty and do not convert.
bool CQVZVlanIdSetting::numberTaken(int row, int column, int value) const
{
    for (int other = 0; other < kRowMax; ++other) {
        if (other == row)
            continue;
        bool ok = false;
        const int held = cellText(other, column).toInt(&ok, 10);
        if (ok && held == value)
            return true;
    }
    return std::any_of(m_keptPastTable.cbegin(), m_keptPastTable.cend(), [column, value](const vlanData_t &entry) {
        return (column == COLUMN_REGIST_NUM ? entry.registNum : entry.vlanId) == value;
    });
}

// Hidden rows have no ID and drop out by the same test that skips an empty one.
QList<vlanData_t> CQVZVlanIdSetting::tableEntries() const
{
    QList<vlanData_t> entries;
    for (int row = 0; row < kRowMax; ++row) {
        const int vlanId = cellNumber(row, COLUMN_VLAN_ID);
        if (vlanId == 0)
            continue;
        entries.append(vlanData_t{cellNumber(row, COLUMN_REGIST_NUM), vlanId, cellText(row, COLUMN_NAME), 0});
    }
    return entries;
}

// Checks one changed cell. A refused value is reported and the cell emptied, which turns OK grey
// until it is filled again; the earlier value is not restored.
void CQVZVlanIdSetting::on_VlanIdTableWidget_itemChanged(QTableWidgetItem *item)
{
    if (!item)
        return;
    QTableWidget *table = ui.tableWidget_VlanIdList;
    const QString title = windowTitle();
    {
        // The setText calls below would otherwise call this handler again, and an emptied number
        // cell would be refused once more, over and over. The model still notifies the view, so
        // the new text is drawn.
        const QSignalBlocker blocker(table);
        const int row = item->row();
        const QString text = item->text();
        switch (item->column()) {
        case COLUMN_REGIST_NUM:
        case COLUMN_VLAN_ID: {
            const bool number = item->column() == COLUMN_REGIST_NUM;
            const int low = number ? kRegistNumMin : kVlanIdMin;
            const int high = number ? kRegistNumMax : kVlanIdMax;
            bool ok = false;
            const int value = text.toInt(&ok, 10);
            int refusal = -1;
            // The range is tested before duplicates, so one entry gives at most one message: 1 as
            // an ID gets the range message even when the default row holds it, while 101 held by
            // another row gets the registered one. Emptying a cell fails the conversion and gets
            // the range message too.
            if (!ok || value < low || value > high)
                refusal = number ? VLANID_MSGTYPE_REGIST_NUM_RANGE : VLANID_MSGTYPE_VLAN_ID_RANGE;
            else if (numberTaken(row, item->column(), value))
                refusal = number ? VLANID_MSGTYPE_REGIST_NUM_REGISTERED : VLANID_MSGTYPE_VLAN_ID_REGISTERED;
            if (refusal >= 0) {
                showConfirmationMessageBox(title, getMessageDispString(refusal));
                item->setText(QString());
            }
            break;
        }
        case COLUMN_NAME: {
            // Cut before matching: 40 valid characters become the first 32 without a message, and
            // characters past the 32nd are not looked at.
            QString name = text.left(kNameMax);
            if (!namePattern().match(name).hasMatch()) {
                showConfirmationMessageBox(title, getMessageDispString(VLANID_MSGTYPE_NAME_CHARACTERS));
                name.clear();
            }
            item->setText(name);
            break;
        }
        default:
            break;
        }
    }
    setOkButtonStatus();
}

int CQVZVlanIdSetting::showConfirmationMessageBox(const QString &title, const QString &text)
{
    auto *box = new QMessageBox;
    box->setStandardButtons(QMessageBox::Ok);
    box->setIcon(QMessageBox::NoIcon);
    if (!title.isEmpty())
        box->setWindowTitle(title);
    if (!text.isEmpty())
        box->setText(text);
    // A QPointer, because the box may be destroyed while Exec runs. It then reads null and the
    // delete below does nothing, so the plain box pointer must not be used after Exec.
    m_openMessageBox = box;
    const int answer = QvzUserDialogs().Exec(box);
    delete m_openMessageBox.data();
    m_openMessageBox = nullptr;
    return answer;
}

// With rows 1/1 and 2/101 the numbers 1, 2 propose 3 and the IDs 1, 101 propose 102, so the new
// row reads 3, 102, VLAN102.
void CQVZVlanIdSetting::onSettingAddSlot()
{
    if (m_shownRows >= kRowMax)
        return;
    QList<int> numbers;
    QList<int> ids;
    for (int row = 0; row < kRowMax; ++row) {
        if (const int number = cellNumber(row, COLUMN_REGIST_NUM))
            numbers.append(number);
        if (const int id = cellNumber(row, COLUMN_VLAN_ID))
            ids.append(id);
    }
    // Kept entries are not visible in the table, but numberTaken refuses their values, so a
    // proposal has to take them into account.
    for (const vlanData_t &kept : qAsConst(m_keptPastTable)) {
        numbers.append(kept.registNum);
        ids.append(kept.vlanId);
    }
    std::sort(numbers.begin(), numbers.end());
    std::sort(ids.begin(), ids.end());
    const int number = VlanRegistrationProposedNumber(numbers);
    const int id = VlanRegistrationProposedVlanId(ids);

    // Unblocked on purpose: each write is checked as if typed, with its message.
    QTableWidget *table = ui.tableWidget_VlanIdList;
    // Shown rows are contiguous from the top, so their count is the index of the first hidden row.
    const int row = m_shownRows;
    table->item(row, COLUMN_REGIST_NUM)->setText(QString::number(number));
    // A proposal out of range is refused here: IDs 1 and 4094 propose 4095, so the message
    // appears, the cell is left empty and OK turns grey although the row is shown.
    table->item(row, COLUMN_VLAN_ID)->setText(QString::number(id));
    table->item(row, COLUMN_NAME)->setText(QStringLiteral("VLAN%1").arg(id));
    table->setRowHidden(row, false);
    ++m_shownRows;
    setAddButtonStatus();
    // The checks above counted the rows before this one.
    setOkButtonStatus();
}

void CQVZVlanIdSetting::onSettingDeleteSlot()
{
    // Null when the slot is not called through a button's signal; the row is known only from the
    // button.
    const auto *button = qobject_cast<const QPushButton *>(sender());
    if (!button)
        return;
    bool ok = false;
    const int deleted = button->accessibleName().toInt(&ok, 10);
    if (!ok || deleted < 0 || deleted >= kRowMax)
        return;
    // Rebuilt from the cells, because edits since the last rebuild exist only there. Later entries
    // move up: deleting row 1 of rows 0 to 2 puts the old row 2 into row 1 and hides row 2. The
    // clicked button is only hidden, so it survives its own signal.
    m_vlanList.clear();
    for (int row = 0; row < kRowMax; ++row) {
        if (row == deleted)
            continue;
        const int vlanId = cellNumber(row, COLUMN_VLAN_ID);
        if (vlanId == 0)
            continue;
        m_vlanList.append(vlanData_t{cellNumber(row, COLUMN_REGIST_NUM), vlanId, cellText(row, COLUMN_NAME), 0});
    }
    renewVlanTable(ui.tableWidget_VlanIdList);
    setAddButtonStatus();
    setOkButtonStatus();
}

void CQVZVlanIdSetting::onSettingOkSlot()
{
    m_vlanList = tableEntries();
    // Kept entries are sorted in with the others, so after saving, one with a low number can be
    // among the first 32 the next time the dialog opens.
    QList<vlanData_t> registered = m_vlanList + m_keptPastTable;
    VlanRegistrationSortByRegistNum(registered);
    // A file that did not take the list says why, over the window that opened this
    // dialog (this one is gone by then); the list stays registered for this run all the
    // same, and the next save of the labels writes it.
    m_host.SaveRegisteredVlanList(registered, QvzLabelSaveBox(parentWidget(), windowTitle()));
    close();
}

void CQVZVlanIdSetting::onSettingCancelSlot()
{
    // Nothing to undo: edits and deletions touched only the cells and the dialog's own copy of the
    // list, and the host gets a list only from OK.
    close();
}
