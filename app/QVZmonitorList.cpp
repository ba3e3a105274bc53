// The main window's connected-device list: the table of what hangs from the ports of
// the device selected in the tree, its cell widgets (snapshot box, kind picture,
// address with the browser button), and the in-place editing of the user's data
// about a device (icon, label, model name, comment, maker, power figure) in it and
// in the agent list. The rules live in views/DeviceListRules; these members read
// the registry, the network model and the snapshot store for them and build the
// widgets. Everything here runs on the GUI thread.

#include "QVZmonitor.h"

#include "catalog/CAddDeviceInfoManager.h"
#include "catalog/QvzStackPortText.h"
#include "common/CStringResorceCommon.h"
#include "common/QvzConvert.h"
#include "common/QvzFolders.h"
#include "views/CMessageArea.h"
#include "network/CSnapshot.h"
#include "views/DeviceListCells.h"
#include "views/DeviceListRules.h"
#include "views/SortTableItems.h"
#include "views/ViewShared.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QScrollBar>
#include <QStyle>
#include <QTableWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <memory>

namespace {

// Lets the free functions and the tables of plain strings use the window's translation context. A
// text that reaches it through a variable must be marked with QT_TRANSLATE_NOOP where it is
// written, or the translation tools do not find it.
QString Tr(const char *text)
{
    return QCoreApplication::translate("QVZmonitor", text);
}

// Worn by a table while its edit popup is open; RunEditPopup puts it on and restores the previous
// sheet afterwards.
const char kEditingStyle[] =
    "QTableView {gridline-color: rgb(76, 76, 76);background-color:rgb(48, 48, 48);}QHeaderView::section "
    "{background-color:rgb(128, 128, 128);color:white;}QHeaderView {background-color:rgb(128, 128, "
    "128);}QTableView::item:focus {selection-background-color:rgb(96, 96, 96);}QTableView::item:!focus "
    "{selection-background-color:rgb(96, 96, 96);}";

// Compared as text with what GetPathIcon returns, so the two spellings must stay the same: a
// difference would keep the user's chosen icons from being shown.
const char kDefaultIcon[] = "icon/A00_default.png";

// Column 0 of a row leads to the widgets its cells get once it comes near the view.
constexpr int kRoleListCells = Qt::UserRole + 20;
// The fewest rows from the top of the view whose cell widgets are made, for a view
// not laid out yet (a window not shown).
constexpr int kListCellMinRows = 16;

// A shown item: not editable, centred when asked, and on the row colour.
void Finish(QTableWidgetItem *item, bool centred, bool coloured, const QColor &colour)
{
    // Editing goes through the popup of the double-click handler, so Qt's own in-cell editor is
    // switched off. Without a row colour the background role stays unset and the table's style
    // decides.
    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    if (centred)
        item->setData(Qt::TextAlignmentRole, int(Qt::AlignCenter));
    if (coloured)
        item->setData(Qt::BackgroundRole, colour);
}

// The last PoE record of the port in the device record, if any.
bool FindPoeRecord(const CModelDataInfo &record, unsigned port, CModelPoeInfo *out)
{
    // The loop runs on after a hit, so a later record for the same port overwrites an earlier one:
    // with records for ports 3, 5 and 3, asking for 3 gives the third. Without a hit, out keeps
    // what it held.
    bool found = false;
    for (const CModelPoeInfo &poe : record.GetModelPoeInfoList()) {
        if (poe.GetPortNum() == port) {
            *out = poe;
            found = true;
        }
    }
    return found;
}

} // namespace

// ---- The table ----

int QVZmonitor::InitList()
{
    QTableWidget *table = ui.tableWidget;
    // clear() drops the header items too, which is why the labels are set again further down, once
    // the column count is known.
    table->clear();
    table->setColumnCount(kListColumnCount);
    const StQvzListColumn *columns = QvzDeviceListColumns();
    QStringList headers;
    for (int i = 0; i < kListColumnCount; ++i) {
        table->setColumnWidth(columns[i].column, columns[i].width);
        headers.append(Tr(columns[i].header));
    }
    // The address shares its cell with the browser button: the column takes the
    // longest address whole beside it, whatever the font.
    {
        // A throwaway cell with the widest dotted address is built just to be measured. It is a
        // child of the table, so it picks up the table's font and style, and it is deleted before
        // it could be shown.
        const StQvzBrowserCell probe = QvzNewBrowserCell(table, QString(), QStringLiteral("255.255.255.255"));
        // The style sheet and font are applied at polishing, normally on first show; a size hint
        // taken before that could be too small.
        probe.container->ensurePolished();
        const int needed = probe.container->sizeHint().width() + 2 * table->style()->pixelMetric(QStyle::PM_FocusFrameHMargin);
        delete probe.container;
        // Widens the column but does not shrink it: if the column table says 120 and the probe
        // needs 150, it becomes 150; if the probe needs 100, it stays 120.
        if (needed > table->columnWidth(kListColumnAddress))
            table->setColumnWidth(kListColumnAddress, needed);
    }
    // Labels are matched to columns by position while the widths above use columns[i].column, so
    // the column table has to be listed in column order.
    table->setHorizontalHeaderLabels(headers);
    // The cell widgets of a long list are made for the rows that come into view: on a
    // scroll, a resize and a sort.
    connect(table->verticalScrollBar(), &QScrollBar::valueChanged, this, &QVZmonitor::MakeVisibleListCells);
    // The range changes when the viewport is resized or rows come and go, even if the scroll value
    // stays the same.
    connect(table->verticalScrollBar(), &QScrollBar::rangeChanged, this, &QVZmonitor::MakeVisibleListCells);
    // Sorting moves the items without any scrolling, so rows without widgets can land in view; the
    // model reports that with layoutChanged.
    connect(table->model(), &QAbstractItemModel::layoutChanged, this, &QVZmonitor::MakeVisibleListCells);
    return 0;
}

// Empties the table together with m_listCells. The two belong together, since each port item holds
// an index into m_listCells.
int QVZmonitor::ClearList()
{
    QTableWidget *table = ui.tableWidget;
    for (int row = 0; row < table->rowCount(); ++row) {
        for (int column = 0; column < kListColumnCount; ++column) {
            if (column == kListColumnSnapshot || column == kListColumnKind || column == kListColumnKeepAlive
                || column == kListColumnPoePause) {
                // Null for a row that never came near the view or a cell without a widget;
                // deleting null does nothing.
                delete table->cellWidget(row, column);
            }
            // takeItem passes ownership of the item to the caller, so without the delete it would
            // leak.
            delete table->takeItem(row, column);
        }
    }
    table->clearContents();
    table->setRowCount(0);
    // Must go along with the rows: the next fill numbers its entries from 0 again, and a leftover
    // entry would shift every index.
    m_listCells.clear();
    return 0;
}

int QVZmonitor::ClearConnectDevice()
{
    ui.labelGetDateTime->setText(QString());
    ClearList();
    return 0;
}

int QVZmonitor::DispConnectDevice(const QByteArray &mac)
{
    CModelDataInfo record;
    if (m_pModelInfo)
        m_pModelInfo->GetModelDataInfo(mac, record);
    // The record stays default-constructed when there is no registry, and the time shown is then
    // that of the empty record.
    ui.labelGetDateTime->setText(QLocale::system().toString(record.GetUpdateTime(), QLocale::LongFormat));
    DispList(mac);
    // A Dante device shows its own panel in place of the front panel.
    if (!m_pModelInfo || m_pModelInfo->GetModelType(mac) != 1)
        ProcTabChange(DetailTab());
    return 0;
}

void QVZmonitor::requestListUpdate()
{
    // Held for the whole redraw. UpdateLabel, UpdateComment, UpdateMaker and UpdateModelName take
    // the same mutex around their changes.
    QMutexLocker lock(&m_mutex);
    DispConnectDevice(GetMACAddressSelectTree());
}

QvzPingAddresses QVZmonitor::PingAddresses() const
{
    // A copy of MAC and address pairs as they stand now. DispList takes it once and uses it for
    // all its rows, so one redraw works from one state of the pings.
    QvzPingAddresses pings;
    for (const _PingThreadInfo *entry : PingThreadInfoList)
        pings.append(qMakePair(entry->MacAddr, entry->IpAddr));
    return pings;
}

// Rebuilds the list for the device given. Each shown entry gets its items at once, with sort keys
// and edit roles, while the data for its widgets is put in m_listCells; MakeVisibleListCells
// builds the widgets for the rows in view at the end. Filling can also start or stop a ping or arm
// a PoE pause where the stored label asks for it.
int QVZmonitor::DispList(const QByteArray &mac)
{
    QTableWidget *table = ui.tableWidget;
    // Thousands of cell widgets come and go under the viewport: with updates on, each
    // one shown, placed or deleted would clip against all its siblings.
    table->setUpdatesEnabled(false);
    // Changing the row count moves the scroll bar range, which calls MakeVisibleListCells; the
    // flag makes it return while rows and m_listCells are still incomplete.
    m_listFilling = true;
    ClearList();

    // No device selected lists nothing (rows without a parent are not its children).
    QList<CCompareMatchInfo> entries;
    if (m_pNetworkManager && !mac.isEmpty())
        m_pNetworkManager->GetConnectInfo(mac, entries);
    // An upper bound, as entries may be skipped below; the surplus rows are cut off after the
    // loop.
    table->setRowCount(entries.size());
    // With sorting on, setting an item in the sort column could move the row at once, and the next
    // setItem for the same row number would hit another device.
    table->setSortingEnabled(false);

    CAddDeviceInfoManager *catalogue = CAddDeviceInfoManager::getInstance();
    const auto modelOf = [this](const QByteArray &device) {
        return m_pModelInfo ? static_cast<EModelNameType>(m_pModelInfo->GetModelNameType(device)) : MODELNAME_TERMINAL;
    };
    const auto typeOf = [this](const QByteArray &device) {
        return m_pModelInfo ? m_pModelInfo->GetModelType(device) : MODELTYPE_OTHER;
    };
    // The listed device decides which columns show, while the tree's selected device, read below,
    // decides the port text and whether a port may pause. They are kept apart because the MAC
    // passed in need not be the selected one.
    const EModelNameType listedModel = modelOf(mac);
    const bool keepAliveColumn = catalogue->isArriveStatusColVisible(listedModel);
    const bool powerColumn = catalogue->isPowerConsumptionColVisible(listedModel);
    const bool pauseColumn = catalogue->isPoePauseColVisible(listedModel);
    const QByteArray selected = GetMACAddressSelectTree();
    const EModelNameType selectedModel = modelOf(selected);
    const bool listedIsAp = typeOf(mac) == MODELTYPE_ACCESS_POINT;
    const QByteArray ownInterface = GetSelectIFMacAddr();
    const QvzPingAddresses pings = PingAddresses();
    // Both caches live for one redraw: many rows share a picture, and each picture is loaded from
    // disk once.
    QHash<QString, QPixmap> pictures;
    QHash<QString, QString> chosenIcons;

    table->blockSignals(true);
    // Counts the rows really filled and moves on at the end of the body, so a skipped entry leaves
    // no gap: of 5 entries with the second hidden, the others take rows 0 to 3 and the table is
    // cut to 4.
    int row = 0;
    for (const CCompareMatchInfo &entry : qAsConst(entries)) {
        const QByteArray child = entry.GetMacAddr();
        const ENetWorkStatus status = entry.GetStatusFlg();
        const unsigned port = entry.GetPortNum();
        if (!IsDisp(child, status))
            continue;

        CModelLabelInfo label;
        CModelDataInfo record;
        if (m_pModelInfo) {
            m_pModelInfo->GetModelLabelInfo(child, label);
            m_pModelInfo->GetModelDataInfo(child, record);
        }
        StListRowCells cells;
        cells.child = child;
        cells.port = port;
        cells.coloured = IsChangeColor(child, label.GetSnapShotUse(), status, cells.colour);
        const bool coloured = cells.coloured;
        const QColor colour = cells.colour;
        // The skip comes before anything is written to the table or to m_listCells, and every
        // later step relies on that: there must be no continue past this point.
        if (CheckVirtualController(&mac, &child) != 0 || CheckWirelessModule(&mac, &child) != 0)
            continue;

        // A child without a PoE record for the port gets one with keep-alive off and no ping
        // result. The record read before is a local copy, so it is fetched again to see the new
        // entry. The selected device itself is left without.
        if (!FindPoeRecord(record, port, &cells.poe) && child != selected && m_pModelInfo) {
            m_pModelInfo->SetModelPortInfoConfirmationSurveivalState(child, port, false, PING_RESULT_NONE);
            m_pModelInfo->GetModelDataInfo(child, record);
            FindPoeRecord(record, port, &cells.poe);
        }
        const CModelPoeInfo &poe = cells.poe;

        // 0: port; it also leads to the row's cell widgets.
        auto *portItem = new QPortNumberSortTableWidgetItem(
            port == 0xFFFFFFFFu ? Tr(QT_TRANSLATE_NOOP("QVZmonitor", "-")) : QVZCMN_PortNumToStr(m_pModelInfo, selected, port));
        Finish(portItem, true, coloured, colour);
        // The entry is appended at the end of the body, so the present size is the index it will
        // get: the third shown row stores 2. An index is kept rather than a row number because
        // sorting moves the item, and the index travels with it.
        portItem->setData(kRoleListCells, m_listCells.size());
        table->setItem(row, kListColumnPort, portItem);

        // 1: VLANs of the port on the listed device.
        CModelVlanInfo vlan;
        if (m_pModelInfo)
            m_pModelInfo->GetModelVlanInfo(mac, port, vlan);
        auto *vlanItem = new QTableWidgetItem(QvzVlanText(vlan.GetVlanPortInfoList()));
        Finish(vlanItem, true, coloured, colour);
        table->setItem(row, kListColumnVlan, vlanItem);

        // 2: snapshot: an agent's box, none, or the label's box.
        auto *snapshotItem = new QDataSortTableWidgetItem();
        // Tested first, so an agent keeps its box even when the listed device is an access point
        // or the agent is on the PC's own interface.
        if (IsSlave(child)) {
            cells.snapshot = kSnapshotAgentBox;
            snapshotItem->setData(kRoleSortKey, QStringLiteral("ON"));
        } else if (listedIsAp || child == ownInterface) {
            cells.snapshot = kSnapshotNoBox;
            snapshotItem->setText(QStringLiteral("----"));
            snapshotItem->setData(kRoleSortKey, QStringLiteral("----"));
            Finish(snapshotItem, true, coloured, colour);
        } else {
            // The box state is copied from the label now, since the widget may be built much
            // later, when the row is scrolled into view. The sort key makes the column sortable
            // without any widget.
            cells.snapshot = kSnapshotLabelBox;
            cells.snapshotUse = label.GetSnapShotUse();
            snapshotItem->setData(kRoleSortKey, cells.snapshotUse ? QStringLiteral("ON") : QStringLiteral("OFF"));
        }
        table->setItem(row, kListColumnSnapshot, snapshotItem);

        // 3: kind, the user's icon for a plain terminal.
        const QString path = GetPathIcon(child);
        // Two names are kept: iconFile gives the sort key, picture the image to load. They differ
        // just for the default icon, where the user's choice takes over.
        QString iconFile = path;
        QString picture = path;
        if (path == QLatin1String(kDefaultIcon)) {
            iconFile = label.GetModelIconFile();
            // The icon list loads every picture: asked once per icon file and redraw.
            auto chosen = chosenIcons.constFind(iconFile);
            if (chosen == chosenIcons.constEnd())
                chosen = chosenIcons.insert(iconFile, QvzChosenIconPath(GetIconList(iconFile)));
            picture = *chosen;
        }
        auto pictureIt = pictures.constFind(picture);
        if (pictureIt == pictures.constEnd())
            pictureIt = pictures.insert(
                picture, QPixmap(QvzIconPicturePath(picture, QVZCMN_GetSpecialFolder(SPECIAL_FOLDER_APPLICATION))));
        cells.picture = *pictureIt;
        auto *kindItem = new QDataSortTableWidgetItem();
        kindItem->setData(kRoleDeviceMac, child);
        // The cell's content is a widget, so the column sorts by the icon's file name without its
        // folder; devices with the same icon end up side by side.
        kindItem->setData(kRoleSortKey, QFileInfo(iconFile).fileName());
        kindItem->setData(kRoleEditType, QVariant::fromValue(eEditType_Icon));
        table->setItem(row, kListColumnKind, kindItem);

        // 4 to 7: label, model name, comment, maker.
        CModelCommentInfo comment;
        if (m_pSnapshot)
            m_pSnapshot->GetModelCommentInfo(child, comment);
        const QString texts[] = {label.GetModelLabel(), label.GetModelName(), comment.GetModelComment(),
                                 label.GetModelMaker()};
        // The texts are placed by position from the label column on, so their order above must
        // match the column order: index 2, the comment, goes to kListColumnLabel + 2.
        for (int i = 0; i < 4; ++i) {
            auto *item = new QTableWidgetItem(texts[i]);
            item->setData(kRoleDeviceMac, child);
            if (i != 0) // the label cell carries no edit type
                item->setData(kRoleEditType, QVariant::fromValue(eEditType_Text));
            Finish(item, false, coloured, colour);
            table->setItem(row, kListColumnLabel + i, item);
        }

        // 8: power figure, where the listed device's model shows it.
        if (powerColumn) {
            table->showColumn(kListColumnPower);
            const bool entered = label.GetPowerInputted();
            auto *powerItem = new QDataSortTableWidgetItem(
                entered ? QString::number(label.GetPowerConsumption(), 'f', 1) : QString());
            powerItem->setData(kRoleDeviceMac, child);
            powerItem->setData(kRoleEditType, QVariant::fromValue(eEditType_Text));
            // The text is rounded to one decimal but the key keeps the full figure: 12.34 reads
            // 12.3 and still sorts after 12.31. A figure not entered gets -1, which puts it below
            // an entered 0.
            powerItem->setData(kRoleSortKey, entered ? QVariant(label.GetPowerConsumption()) : QVariant(-1));
            Finish(powerItem, true, coloured, colour);
            table->setItem(row, kListColumnPower, powerItem);
        } else {
            table->hideColumn(kListColumnPower);
        }

        // 9: address with the browser button.
        CModelDetailInfo detail;
        if (m_pModelInfo)
            m_pModelInfo->GetModelDetailInfo(child, detail);
        // Worked out once and kept, because the sort key, the keep-alive test below and the
        // browser button must agree on the same address.
        cells.address = QvzListAddressText(child, pings, detail.GetIpAddr());
        auto *addressItem = new QIPAddressSortTableWidgetItem();
        addressItem->setData(kRoleSortKey, cells.address);
        table->setItem(row, kListColumnAddress, addressItem);

        // 10: MAC.
        auto *macItem = new QTableWidgetItem(QVZCMN_ConvertMACAddress4Display(child));
        Finish(macItem, true, coloured, colour);
        table->setItem(row, kListColumnMac, macItem);

        // 11: keep-alive. A label and registry that disagree start or stop the ping.
        cells.keepAlive =
            child != selected && !QvzIsNoAddress(cells.address) && catalogue->isEnableArrive(modelOf(child));
        auto *keepAliveItem = new QDataSortTableWidgetItem();
        keepAliveItem->setData(kRoleDeviceMac, child);
        Finish(keepAliveItem, false, coloured, colour);
        table->setColumnHidden(kListColumnKeepAlive, !keepAliveColumn);
        // Sorts in three groups: 0 for a row that cannot be watched, 1 for one that can but is
        // switched off, 2 for one switched on.
        keepAliveItem->setData(kRoleSortKey, cells.keepAlive ? (poe.GetConfirmationSurvivalEnable() ? 2 : 1) : 0);
        table->setItem(row, kListColumnKeepAlive, keepAliveItem);

        // 12: PoE pause, for a terminal that can be watched on a port that may pause.
        cells.pause = cells.keepAlive && catalogue->isEnablePoePausePort(selectedModel, port)
            && typeOf(child) != MODELTYPE_SWITCH;
        auto *pauseItem = new QDataSortTableWidgetItem();
        pauseItem->setData(kRoleDeviceMac, child);
        Finish(pauseItem, false, coloured, colour);
        table->setColumnHidden(kListColumnPoePause, !pauseColumn);
        pauseItem->setData(kRoleSortKey, cells.pause ? int(poe.GetAutoPausePoeEnable()) : 0);
        table->setItem(row, kListColumnPoePause, pauseItem);

        // Stores a copy, so the fields have to be complete by now, and it has to happen before the
        // arming below, where MakeListRowCells looks the row up by its index. poe still refers to
        // the local object.
        m_listCells.append(cells);
        // Equal means label and registry disagree. Wanted with no result yet gives true == true,
        // and not wanted with a result present gives false == false; both call the change. Wanted
        // with a result gives true == false and is left alone.
        if (cells.keepAlive && poe.GetPortNum() == port
            && label.GetConfirmExist() == (poe.GetConfirmationSurvivalState() == PING_RESULT_NONE)) {
            ChangeConfirmExistAuto(child, port);
        }
        if (cells.pause && label.GetPoEPause() && poe.GetPortNum() == port
            && poe.GetAutoPausePoeEnable() == AUTO_PAUSE_POE_UNCHECKED_ENABLED) {
            // The arming ticks the row's box: that row gets its cells now.
            MakeListRowCells(row);
            // Looked up after the cells were made, since before that the row has no widget here. A
            // cell without the named box is skipped.
            QWidget *cell = table->cellWidget(row, kListColumnPoePause);
            if (QCheckBox *box = cell ? cell->findChild<QCheckBox *>(QStringLiteral("AutoExecCheckbox")) : nullptr)
                ChangePoeSupplyPauseAuto(child, box, port);
        }

        table->setRowHeight(row, 35);
        ++row;
    }
    table->blockSignals(false);
    // Cuts the unfilled rows before sorting is turned on, or they would be sorted in among the
    // devices.
    table->setRowCount(row);
    // Turning sorting on sorts at once by the column chosen last. The filling flag is still set,
    // so the layout change does not build widgets yet.
    table->setSortingEnabled(true);
    // Cleared before the call below, which would otherwise return without making any cell. Updates
    // come back on last, so the finished list is painted in one go.
    m_listFilling = false;
    MakeVisibleListCells();
    table->setUpdatesEnabled(true);

    // What is restored is a position, fitted to the new table size, and not a device: after a
    // refill or sort another device may be at that row.
    const StQvzCell cell = QvzRestoreCurrentCell(m_currentRow, m_currentColumn, table->rowCount(),
                                                 table->columnCount());
    m_currentRow = cell.row;
    m_currentColumn = cell.column;
    table->setCurrentCell(cell.row, cell.column);
    return 0;
}

// Gives the rows in view their widgets, plus a minimum from the top of the view. It can be called
// as often as wanted, as rows that already have theirs are passed over.
void QVZmonitor::MakeVisibleListCells()
{
    QTableWidget *table = ui.tableWidget;
    if (m_listFilling || table->rowCount() == 0)
        return;
    // rowAt gives -1 where there is no row. At the top that is taken as row 0, and at the bottom
    // it means the rows end inside the view, so the last row is used.
    int first = table->rowAt(0);
    int last = table->rowAt(table->viewport()->height() - 1);
    if (first < 0)
        first = 0;
    if (last < 0)
        last = table->rowCount() - 1;
    // At least 16 rows from the first, but not past the end. With 200 rows and rows 40 to 45 in
    // view, max(45, 55) makes it 40 to 55; with 50 rows the end is 49.
    last = qMin(table->rowCount() - 1, qMax(last, first + kListCellMinRows - 1));
    for (int row = first; row <= last; ++row)
        MakeListRowCells(row);
}

// Builds a row's widgets from the data DispList left in m_listCells. The row number is where the
// row stands now; the entry is found through the index in its port item, which stays right after
// sorting.
void QVZmonitor::MakeListRowCells(int row)
{
    QTableWidget *table = ui.tableWidget;
    const QTableWidgetItem *portItem = table->item(row, kListColumnPort);
    bool ok = false;
    const int index = portItem ? portItem->data(kRoleListCells).toInt(&ok) : -1;
    // Covers a row without a port item or index, an index outside the present list, and a row
    // already done.
    if (!ok || index < 0 || index >= m_listCells.size() || m_listCells.at(index).made)
        return;
    // A reference into the list, valid as long as nothing is appended to or cleared from
    // m_listCells while the widgets are built.
    StListRowCells &cells = m_listCells[index];
    // Set before the widgets are placed, so a call that comes back for the same row during the
    // work returns at once instead of building them twice.
    cells.made = true;
    const bool coloured = cells.coloured;
    const QColor colour = cells.colour;
    if (cells.snapshot != kSnapshotNoBox) {
        // An agent's box is ticked whatever the label says and is disabled; a label's box shows
        // the stored choice and can be clicked.
        const bool agent = cells.snapshot == kSnapshotAgentBox;
        table->setCellWidget(row, kListColumnSnapshot,
                             AddSnapshotCheckBox(cells.child, agent || cells.snapshotUse, coloured, colour, !agent));
    }
    table->setCellWidget(row, kListColumnKind, QvzNewIconLabel(cells.picture, coloured, colour));
    table->setCellWidget(row, kListColumnAddress, AddBrowserOpen(cells.child, cells.address, coloured, colour));
    table->setCellWidget(row, kListColumnKeepAlive,
                         cells.keepAlive ? AddConfirmExistCell(cells.child, coloured, colour, &cells.poe)
                                         : QvzNewNoneLabel());
    table->setCellWidget(row, kListColumnPoePause,
                         cells.pause ? AddPoePauseCell(cells.child, &cells.poe) : QvzNewNoneLabel());
}

void QVZmonitor::ToggleRowCheckBox(int column, const QByteArray &mac, QCheckBox *box)
{
    // Called for a key press, which reaches the row even when the box itself is disabled; the
    // pause box is therefore tested for being enabled here, as a mouse click would be by Qt.
    if (column == kListColumnKeepAlive)
        ChangeConfirmExistManual(mac, box);
    else if (box->isEnabled())
        ChangePoeSupplyPauseManual(mac, box);
}

// ---- Cell widgets ----

QList<CIconItem> QVZmonitor::GetIconList(QString selected)
{
    const QString folder =
        QVZCMN_GetSpecialFolder(SPECIAL_FOLDER_APPLICATION) + QDir::separator() + QStringLiteral("icon/");
    return QvzIconList(folder, selected);
}

void QVZmonitor::SetSnapshotPushBtnStyle(QWidget *container, bool highlighted, QColor colour)
{
    QvzApplyCellStyle(container, highlighted, colour);
}

QWidget *QVZmonitor::AddSnapshotCheckBox(QByteArray mac, bool ticked, bool highlighted, QColor colour, bool enabled)
{
    QCheckBox *box = nullptr;
    QWidget *cell =
        QvzNewSnapshotCell(this, QvzCellNameFromMac(mac), ticked, enabled, ui.tableWidget->palette(), &box);
    SetSnapshotPushBtnStyle(cell, highlighted, colour);
    // clicked comes from the user and not from setChecked, so ChangeSnapshot can set the box
    // without being called again. The slot finds the device through the name made from the MAC
    // here.
    connect(box, &QCheckBox::clicked, this, &QVZmonitor::on_checkboxSnapshotUse_btnClicked);
    return cell;
}

QWidget *QVZmonitor::AddBrowserOpen(QByteArray mac, QString address, bool highlighted, QColor colour)
{
    const StQvzBrowserCell cell = QvzNewBrowserCell(this, QvzCellNameFromMac(mac), address);
    SetSnapshotPushBtnStyle(cell.container, highlighted, colour);
    // Without a button there are no actions to connect either, and the cell just shows its text.
    if (cell.button) {
        connect(cell.button, &QToolButton::clicked, this, &QVZmonitor::on_clickedOpenBrowse_ToolButton);
        connect(cell.openAction, &QAction::triggered, this, &QVZmonitor::on_clickedOpenBrowse_Action);
        connect(cell.settingAction, &QAction::triggered, this, &QVZmonitor::on_clickedOpenBrowseGUI);
    }
    return cell.container;
}

void QVZmonitor::on_checkboxSnapshotUse_btnClicked()
{
    auto *box = qobject_cast<QCheckBox *>(sender());
    if (box)
        ChangeSnapshot(QvzMacFromCellName(box->accessibleName()), box);
}

// Flips the device's snapshot use in the registry and redraws what depends on it. It serves both
// the mouse click and the key press in the list.
void QVZmonitor::ChangeSnapshot(QByteArray mac, QCheckBox *box)
{
    // Agents always take part, and a wireless client is compared through its access point.
    if (!m_pModelInfo || IsSlave(mac) || m_pModelInfo->IsWirelessConnectTerm(mac))
        return;
    QTableWidget *table = ui.tableWidget;
    // The redisplay can lose the scroll position, so both values are taken before it and put back
    // afterwards.
    const int vertical = table->verticalScrollBar()->value();
    const int horizontal = table->horizontalScrollBar()->value();
    table->blockSignals(true);
    // The registry does the flipping and returns the new state. The box follows that answer, which
    // also makes the key press work, where Qt has not changed the box.
    const bool use = m_pModelInfo->ChangeModelSnaplShotEnable(mac);
    if (box)
        box->setChecked(use);
    RedisplaySnapshotChange();
    if (vertical != 0)
        table->verticalScrollBar()->setValue(vertical);
    if (horizontal != 0)
        table->horizontalScrollBar()->setValue(horizontal);
    table->blockSignals(false);
}

QString QVZmonitor::BrowseAddress(const QByteArray &mac)
{
    CModelDetailInfo detail;
    if (m_pModelInfo)
        m_pModelInfo->GetModelDetailInfo(mac, detail);
    return QvzBrowseAddressText(mac, PingAddresses(), detail.GetIpAddr());
}

void QVZmonitor::clickedOpenBrowse(QByteArray mac)
{
    const QString address = BrowseAddress(mac);
    CModelLabelInfo label;
    if (m_pModelInfo)
        m_pModelInfo->GetModelLabelInfo(mac, label);
    // Both the address setting stored in the label and the device's present address go into the
    // check; an invalid URL is its way of refusing.
    const QUrl url = QvzCheckedBrowseUrl(label.GetAccessBrowseURL(), address);
    if (!url.isValid()) {
        // Only a device's own web page opens: the address the network reported, on
        // http or https.
        qWarning().noquote() << "web page of" << QVZCMN_ConvertMACAddress4Display(mac) << "not opened:"
                             << QvzBrowseUrlText(label.GetAccessBrowseURL(), address);
        m_dialogs->ShowMessageBox(
            this, QMessageBox::Warning, Tr(QT_TRANSLATE_NOOP("QVZmonitor", "警告")),
            Tr(QT_TRANSLATE_NOOP("QVZmonitor", "アクセス先URLが正しくないため、Webブラウザで開けません。")),
            QMessageBox::Ok);
        return;
    }
    m_dialogs->OpenUrl(url);
}

void QVZmonitor::on_clickedOpenBrowse_ToolButton()
{
    if (auto *button = qobject_cast<QToolButton *>(sender()))
        clickedOpenBrowse(QvzMacFromCellName(button->accessibleName()));
}

void QVZmonitor::on_clickedOpenBrowse_Action()
{
    // A menu action has no accessible name of its own in use here, so the device's cell name is
    // carried in its data; the tool button above carries it as accessible name.
    if (auto *action = qobject_cast<QAction *>(sender()))
        clickedOpenBrowse(QvzMacFromCellName(action->data().toString()));
}

void QVZmonitor::on_clickedOpenBrowseGUI()
{
    auto *action = qobject_cast<QAction *>(sender());
    if (!action)
        return;
    const QByteArray mac = QvzMacFromCellName(action->data().toString());
    auto *dialog = new CQVZAccessBrowseSetting(this, m_pModelInfo, mac, BrowseAddress(mac));
    dialog->setWindowFlags(dialog->windowFlags() & ~Qt::WindowContextHelpButtonHint);
    // show() returns at once and the dialog stays open beside the main window, hence it is made on
    // the heap and not on the stack.
    dialog->show();
}

// ---- In-place editing ----

void QVZmonitor::EnsureLabelEntry(const QByteArray &mac)
{
    // The registry keeps an icon, label or maker only in an existing entry: a device
    // without one gets it first, as a model-name change would make it, so the edit
    // is not lost.
    CModelLabelInfo label;
    // The registry pointer is used without a test, so callers must have checked it. A label that
    // comes back with an empty MAC means there is no entry yet.
    m_pModelInfo->GetModelLabelInfo(mac, label);
    if (label.GetMacAddr().isEmpty())
        m_pModelInfo->ChangeModelName(mac, QString());
}

QPair<QString, QString> QVZmonitor::EditTitleArgs(const QByteArray &mac, bool agentList)
{
    CModelDetailInfo detail;
    CModelLabelInfo label;
    QString text;
    if (m_pModelInfo) {
        m_pModelInfo->GetModelDetailInfo(mac, detail);
        m_pModelInfo->GetModelLabelInfo(mac, label);
        text = m_pModelInfo->GetModelLabel(mac);
    }
    return QvzEditTitleArgs(agentList, label.GetModelName(), text, detail.GetSerialNumber(),
                            QvzCellNameFromMac(mac).toUpper());
}

// Shared by the device list and the agent list: it dresses the table for editing, runs the popup
// and undresses the table again. It returns whether the edit was accepted; the caller stores the
// value and redraws.
bool QVZmonitor::RunEditPopup(const CTableWidgetItemChangeDialogItem &item, eLabelCommentChangeDialog key,
                              const QPair<QString, QString> &args, QTableWidget *table,
                              const std::function<void()> &redraw, QVariant &value)
{
    const QString title = CStringResorceCommon::getMsgString(QVariant::fromValue(key), args.first.toUtf8(),
                                                             args.second.toUtf8());
    std::unique_ptr<CTableWidgetItemChangeDialog> popup(new CTableWidgetItemChangeDialog(item, title, this));
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    // The sheet in force is remembered so it can be put back exactly; the selection mode is not
    // remembered but goes back to NoSelection.
    const QString style = table->styleSheet();
    table->setStyleSheet(QLatin1String(kEditingStyle));
    // The table is refilled before the popup opens. That deletes its items, so no item pointer
    // from before this call may be used afterwards.
    redraw();
    const bool ok = popup->show(value);
    // The popup is destroyed before the table gets its normal look back, so the two are not on
    // screen with different styles.
    popup.reset();
    // The style and selection mode go back however the popup ended.
    table->setStyleSheet(style);
    table->setSelectionMode(QAbstractItemView::NoSelection);
    return ok;
}

void QVZmonitor::on_tableWidget_cellDoubleClicked(int row, int column)
{
    const QTableWidgetItem *cell = ui.tableWidget->item(row, column);
    if (!cell)
        return;
    const eEditType type = cell->data(kRoleEditType).value<eEditType>();
    const QByteArray mac = cell->data(kRoleDeviceMac).toByteArray();
    // Column and kind of device decide together; a refused cell ends here, before any popup or
    // redraw.
    if (!QvzListCellEditable(column, IsSwitchAp(mac), IsDANTE(mac)))
        return;
    // Only the MAC and the column go on: the list may be redrawn while the popup is open.
    cell = nullptr;

    CModelLabelInfo label;
    if (m_pModelInfo)
        m_pModelInfo->GetModelLabelInfo(mac, label);
    QVariant initial;
    eLabelCommentChangeDialog key = CHANGE_DIALOG_LABEL;
    switch (column) {
    case kListColumnKind:
        // The list is built around the icon now in the label, so the popup can start from the
        // present choice.
        initial = QVariant::fromValue(GetIconList(label.GetModelIconFile()));
        key = CHANGE_DIALOG_KIND;
        break;
    case kListColumnLabel:
        initial = m_pModelInfo ? m_pModelInfo->GetModelLabel(mac) : QString();
        key = CHANGE_DIALOG_LABEL;
        break;
    case kListColumnModelName:
        initial = label.GetModelName();
        key = CHANGE_DIALOG_MODEL_NAME;
        break;
    case kListColumnComment: {
        CModelCommentInfo comment;
        if (m_pSnapshot)
            m_pSnapshot->GetModelCommentInfo(mac, comment);
        initial = comment.GetModelComment();
        key = CHANGE_DIALOG_COMMENT;
        break;
    }
    case kListColumnMaker:
        initial = label.GetModelMaker();
        key = CHANGE_DIALOG_MAKER;
        break;
    default: // the power figure
        initial = label.GetPowerInputted() ? QString::number(label.GetPowerConsumption(), 'f', 1) : QString();
        key = CHANGE_DIALOG_POWER;
        break;
    }

    const CTableWidgetItemChangeDialogItem item(type, initial, column == kListColumnKind);
    // Reads the tree selection at each call, not once, so the redraw after the popup lists
    // whatever is selected by then.
    const auto redraw = [this] { DispList(GetMACAddressSelectTree()); };
    QVariant value;
    if (RunEditPopup(item, key, EditTitleArgs(mac, false), ui.tableWidget, redraw, value)) {
        switch (column) {
        case kListColumnKind:
            if (m_pModelInfo) {
                // Needed here because the icon is written straight to the registry; UpdateLabel
                // and UpdateMaker see to the entry themselves.
                EnsureLabelEntry(mac);
                m_pModelInfo->ChangeModelIcon(mac, value.value<CIconItem>().getIconName());
            }
            break;
        case kListColumnLabel:
            UpdateLabel(mac, value.toString());
            break;
        case kListColumnModelName:
            UpdateModelName(mac, value.toString());
            break;
        case kListColumnComment:
            UpdateComment(mac, value.toString());
            break;
        case kListColumnMaker:
            UpdateMaker(mac, value.toString());
            break;
        default:
            UpdatePowerConsumption(mac, value.toString());
            // Besides the list, the detail view is refreshed after a change of the power figure.
            updateDetailDevInfo();
            break;
        }
    }
    // Runs after a cancel too: the list was last filled under the editing style, and the widgets
    // are made anew under the normal one.
    redraw();
}

void QVZmonitor::on_tableWidget_Slaves_cellDoubleClicked(int row, int column)
{
    const QTableWidgetItem *cell = ui.tableWidget_Slaves->item(row, column);
    if (!cell)
        return;
    // The column's id is read from the item, not from its position. An item without one reads as 0
    // and falls through to the return below.
    const int id = cell->data(kRoleAgentColumn).toInt();
    const QByteArray mac = cell->data(kRoleDeviceMac).toByteArray();
    cell = nullptr;
    QVariant initial;
    eLabelCommentChangeDialog key;
    if (id == 4) {
        initial = m_pModelInfo ? m_pModelInfo->GetModelLabel(mac) : QString();
        key = CHANGE_DIALOG_LABEL;
    } else if (id == 12) {
        CModelCommentInfo comment;
        if (m_pSnapshot)
            m_pSnapshot->GetModelCommentInfo(mac, comment);
        initial = comment.GetModelComment();
        key = CHANGE_DIALOG_COMMENT;
    } else {
        return;
    }
    const CTableWidgetItemChangeDialogItem item(eEditType_Text, initial, false);
    QVariant value;
    if (RunEditPopup(item, key, EditTitleArgs(mac, true), ui.tableWidget_Slaves, [this] { DispList_Slaves(); },
                     value)) {
        if (id == 4)
            UpdateLabel(mac, value.toString());
        else
            UpdateComment(mac, value.toString());
    }
    // Done after a cancel as well, for the same reason as in the device list, with the agents'
    // information renewed before it is drawn.
    UpdateSlavesInfo();
    DispList_Slaves();
}

// Stores the label and carries it to the places that show it: the message area, the tree and the
// reference-node box. The connected-device list is redrawn by the caller.
void QVZmonitor::UpdateLabel(QByteArray mac, QString label)
{
    if (mac.isEmpty())
        return;
    QMutexLocker lock(&m_mutex);
    if (!m_pModelInfo)
        return;
    EnsureLabelEntry(mac);
    const bool changed = m_pModelInfo->ChangeModelLabel(mac, QvzLimitEditText(label));
    // Comes before the test for a change, so whichever message view is switched on is redrawn even
    // if the label stayed the same.
    if (m_messageArea) {
        if (ui.pushButtonNotify->isChecked())
            m_messageArea->DispNotifyMessage();
        if (ui.pushButtonHistory->isChecked())
            m_messageArea->DispHisotryMessage();
    }
    if (!changed)
        return;
    // Asked back from the registry instead of using the typed text, which may have been shortened
    // and need not be what the tree shows.
    const QString text = m_pModelInfo->GetTreeLabel(mac);
    {
        const QSignalBlocker block(ui.treeWidget);
        // Runs through the whole tree without stopping at a hit, so each item with this MAC is
        // renamed. The signals are blocked so that the renaming does not set off the tree's
        // handlers.
        for (QTreeWidgetItemIterator it(ui.treeWidget); *it; ++it) {
            if ((*it)->data(0, kRoleDeviceMac).toByteArray() == mac)
                (*it)->setText(0, text);
        }
    }
    const QSignalBlocker block(ui.comboBoxReferenceNode);
    for (int i = 0; i < ui.comboBoxReferenceNode->count(); ++i) {
        if (ui.comboBoxReferenceNode->itemData(i, Qt::UserRole).toByteArray() == mac)
            ui.comboBoxReferenceNode->setItemText(i, text);
    }
}

void QVZmonitor::UpdateComment(QByteArray mac, QString comment)
{
    if (mac.isEmpty())
        return;
    QMutexLocker lock(&m_mutex);
    // Comments are kept by the snapshot store and not by the registry, so no label entry is needed
    // for them.
    if (m_pSnapshot)
        m_pSnapshot->ChangeModelComment(mac, QvzLimitEditText(comment));
}

void QVZmonitor::UpdateMaker(QByteArray mac, QString maker)
{
    if (mac.isEmpty())
        return;
    QMutexLocker lock(&m_mutex);
    if (!m_pModelInfo)
        return;
    EnsureLabelEntry(mac);
    m_pModelInfo->ChangeModelMaker(mac, QvzLimitEditText(maker));
}

void QVZmonitor::UpdateModelName(QByteArray mac, QString modelName)
{
    if (mac.isEmpty())
        return;
    QMutexLocker lock(&m_mutex);
    // No EnsureLabelEntry here: ChangeModelName is the very call that makes a missing entry.
    if (m_pModelInfo)
        m_pModelInfo->ChangeModelName(mac, QvzLimitEditText(modelName));
}

void QVZmonitor::UpdatePowerConsumption(QByteArray mac, QString power)
{
    // An empty MAC would make a label entry of no device.
    if (mac.isEmpty() || !m_pModelInfo)
        return;
    double watts = 0.0;
    const bool entered = QvzParsePowerText(power, &watts);
    // Text that does not parse is stored as not entered with 0.0, so the list shows an empty cell.
    // An accepted 0 is also 0.0 but counts as entered and shows as 0.0.
    m_pModelInfo->ChangeModelPowerConsumption(mac, entered, entered ? watts : 0.0);
}

// Gives the list its keyboard handling: Return, Enter or Space works the check box of the current
// cell, F2 opens the editor. True means the key is used up; with false the table handles it as
// usual.
bool QVZmonitor::eventFilter_tablewidget(QObject *watched, QEvent *event)
{
    QTableWidget *table = ui.tableWidget;
    if (watched != table || event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<QKeyEvent *>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
        const int column = table->currentColumn();
        // These are the object names the cell builders give their boxes, so a renamed box would
        // silently stop reacting to the keys. Other columns have no box and give null.
        const char *name = column == kListColumnSnapshot ? "SnapshotCheckbox"
            : column == kListColumnKeepAlive             ? "ConfirmExistCheckbox"
            : column == kListColumnPoePause              ? "AutoExecCheckbox"
                                                         : nullptr;
        QWidget *widget = name ? table->cellWidget(table->currentRow(), column) : nullptr;
        QCheckBox *box = widget ? widget->findChild<QCheckBox *>(QLatin1String(name)) : nullptr;
        if (box) {
            // The MAC is read from the box, not from the row, so it is right whatever the sort
            // order is.
            const QByteArray mac = QvzMacFromCellName(box->accessibleName());
            // No test for a disabled box is needed on this branch, since ChangeSnapshot turns
            // agents away itself.
            if (column == kListColumnSnapshot)
                ChangeSnapshot(mac, box);
            else
                ToggleRowCheckBox(column, mac, box);
            return true;
        }
    }
    if (key == Qt::Key_F2) {
        // Sends the table's own double-click signal, so F2 takes the same path as the mouse. With
        // no current cell both numbers are -1, no item is found and the handler returns.
        emit table->cellDoubleClicked(table->currentRow(), table->currentColumn());
        return true;
    }
    return false;
}

