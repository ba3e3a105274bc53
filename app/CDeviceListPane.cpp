// The connected-device list pane.

#include "CDeviceListPane.h"

#include "catalog/CAddDeviceInfoManager.h"
#include "tools/CQVZAccessBrowseSetting.h"

#include "catalog/CAddDeviceInfoManager.h"
#include "catalog/QvzStackPortText.h"
#include "common/CStringResorceCommon.h"
#include "common/QvzConvert.h"
#include "common/QvzFolders.h"
#include "common/QvzLog.h"
#include "views/QvzSaveResultBox.h"
#include "views/QvzPictureCache.h"
#include "views/QvzLabelSaveBox.h"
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
#include <QJsonObject>
#include <QKeyEvent>
#include <QFontInfo>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QScrollBar>
#include <QStyle>
#include <QTableWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <memory>

namespace {

// Lists the devices connected to the selected device and lets the user edit them in place.
// DispList asks the network for the connections, builds items and per-row cell data aside, and
// puts them into the table only when they differ from what it shows. Checkboxes, icons and browser
// buttons are made later, by MakeVisibleListCells, for rows near the view; they find their data
// through an index kept in the port item, which survives sorting. Edits go from a double click
// through RunEditPopup to an Update method, then the list is redrawn. Cell widgets carry their MAC
// as a name, from which the slots read it back.
QString Tr(const char *text)
{
    return QCoreApplication::translate("QVZmonitor", text);
}

// Put on a table only while an edit popup is open; RunEditPopup takes it off again. The selected
// cell has the same colour with and without focus, so the cell being edited stays marked when the
// focus goes to the popup.
const char kEditingStyle[] =
    "QTableView {gridline-color: rgb(76, 76, 76);background-color:rgb(48, 48, 48);}QHeaderView::section "
    "{background-color:rgb(128, 128, 128);color:white;}QHeaderView {background-color:rgb(128, 128, "
    "128);}QTableView::item:focus {selection-background-color:rgb(96, 96, 96);}QTableView::item:!focus "
    "{selection-background-color:rgb(96, 96, 96);}";

// Compared as a whole string with what GetPathIcon returns: an exact match means the device has no
// icon of its own kind, and DispList then uses the icon stored in the label. A different spelling
// of the path here would switch the user's icons off.
const char kDefaultIcon[] = "icon/A00_default.png";

// Column 0 of a row leads to the widgets its cells get once it comes near the view.
constexpr int kRoleListCells = Qt::UserRole + 20;
// The fewest rows from the top of the view whose cell widgets are made, for a view
// not laid out yet (a window not shown).
constexpr int kListCellMinRows = 16;

// A shown item: not editable, centred when asked, and on the row colour.
void Finish(QTableWidgetItem *item, bool centred, bool coloured, const QColor &colour)
{
    // Qt's own cell editor is kept out because edits go through the popup that a double click
    // opens. The text alignment and the background are left unset when not asked for, not set to a
    // default, so an uncoloured cell follows the table's style and compares as an unset value in
    // SameListRows.
    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    if (centred)
        item->setData(Qt::TextAlignmentRole, int(Qt::AlignCenter));
    if (coloured)
        item->setData(Qt::BackgroundRole, colour);
}

// The last PoE record of the port in the device record, if any.
bool FindPoeRecord(const CModelDataInfo &record, unsigned port, CModelPoeInfo *out)
{
    // Without a match, out is left untouched, so the caller keeps the values it had. The loop runs
    // on after a match: of two records for port 3, the later one is the result.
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

// Shared() may return null; then nothing is connected and DispList leaves the pictures empty. With
// this as the receiver, a Ready emitted on another thread is delivered on the pane's own thread,
// where the table may be touched.
CDeviceListPane::CDeviceListPane(Ui::QVZmonitorClass &form, IDeviceListPaneHost &host, QObject *parent)
    : QObject(parent), ui(form), m_host(host)
{
    // A picture, and the icon folder's list, are learned off this thread and shown
    // when they are there.
    if (CQvzPictureCache *pictures = CQvzPictureCache::Shared())
        connect(pictures, &CQvzPictureCache::Ready, this, &CDeviceListPane::PictureReady);
}

// Runs when the cache has learned something new. A picture is put into the rows that use it
// without a rebuild; only news of the icon folder redraws the list, since that may change which
// file a row shows.
void CDeviceListPane::PictureReady(const QStringList &files)
{
    CQvzPictureCache *pictures = CQvzPictureCache::Shared();
    if (!pictures)
        return;
    // The icon folder's list, learned on the cache's worker, chooses the rows' icons:
    // the list is drawn again once, with the pictures it names.
    if (files.contains(IconFolder())) {
        requestListUpdate();
        return;
    }
    // Rows are walked in their shown order, which a sort may have changed, so the cell data is
    // found through the index in the port item and not through the row number. Rows whose picture
    // is not among the reported files are passed over.
    QTableWidget *table = ui.tableWidget;
    for (int row = 0; row < table->rowCount(); ++row) {
        const QTableWidgetItem *portItem = table->item(row, kListColumnPort);
        bool ok = false;
        const int index = portItem ? portItem->data(kRoleListCells).toInt(&ok) : -1;
        if (!ok || index < 0 || index >= m_listCells.size() || !files.contains(m_listCells.at(index).pictureFile))
            continue;
        const QString &file = m_listCells.at(index).pictureFile;
        StListRowCells &cells = m_listCells[index];
        // The picture is stored in the row's data as well as in the label. A row whose widgets are
        // not made yet has no label, and gets the picture from here later; and SameListRows
        // compares this stored picture, so the next redraw does not take the row for a changed
        // one.
        cells.picture = pictures->Pixmap(file, QSize(kQvzIconPictureWidth, kQvzIconPictureHeight));
        if (auto *kind = qobject_cast<QLabel *>(table->cellWidget(row, kListColumnKind)))
            kind->setPixmap(cells.picture);
    }
}

// ---- The table ----

int CDeviceListPane::InitList()
{
    QTableWidget *table = ui.tableWidget;
    // This also drops the header texts, so the labels are set again further down. The signal
    // connections at the end are added at each call, so the method is meant to run once per table;
    // a second run would call MakeVisibleListCells twice for one scroll step.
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
        // A throwaway cell measures the width. It is polished first so that style and font count
        // in its size hint, and it is deleted before the table is used. If the hint is 130 and the
        // focus margin 3, the column needs 136, and it is widened only if its set width is
        // smaller.
        const StQvzBrowserCell probe = QvzNewBrowserCell(table, QString(), QStringLiteral("255.255.255.255"));
        probe.container->ensurePolished();
        const int needed = probe.container->sizeHint().width() + 2 * table->style()->pixelMetric(QStyle::PM_FocusFrameHMargin);
        delete probe.container;
        if (needed > table->columnWidth(kListColumnAddress))
            table->setColumnWidth(kListColumnAddress, needed);
    }
    table->setHorizontalHeaderLabels(headers);
    // The cell widgets of a long list are made for the rows that come into view: on a
    // scroll, a resize and a sort.
    connect(table->verticalScrollBar(), &QScrollBar::valueChanged, this, &CDeviceListPane::MakeVisibleListCells);
    // The range changes when the view is resized or rows come and go, even where the scroll value
    // stays the same, so valueChanged alone would leave newly uncovered rows without widgets.
    connect(table->verticalScrollBar(), &QScrollBar::rangeChanged, this, &CDeviceListPane::MakeVisibleListCells);
    // A sort moves other rows into view without any scrolling. The model reports it as a layout
    // change, and the rows now visible get their widgets.
    connect(table->model(), &QAbstractItemModel::layoutChanged, this, &CDeviceListPane::MakeVisibleListCells);
    return 0;
}

// Empties the table together with the data that belongs to its rows. The indexes in the port items
// point into m_listCells, so the two must go together. Clearing m_listedMac makes the next
// DispList rebuild the list, as its comparison needs the same MAC as before.
int CDeviceListPane::ClearList()
{
    QTableWidget *table = ui.tableWidget;
    for (int row = 0; row < table->rowCount(); ++row) {
        for (int column = 0; column < kListColumnCount; ++column) {
            if (column == kListColumnSnapshot || column == kListColumnKind || column == kListColumnKeepAlive
                || column == kListColumnPoePause) {
                // cellWidget returns null for a row that never came near the view, and deleting
                // null does nothing. The address widget is not among these columns; it goes when
                // the contents are cleared below.
                delete table->cellWidget(row, column);
            }
            // takeItem hands the item over to the caller, so it has to be deleted here.
            delete table->takeItem(row, column);
        }
    }
    table->clearContents();
    table->setRowCount(0);
    m_listCells.clear();
    m_listedMac.clear();
    return 0;
}

int CDeviceListPane::ClearConnectDevice()
{
    ui.labelGetDateTime->setText(QString());
    ClearList();
    return 0;
}

// Shows the update time and the list of a device, then redraws the front panel's tab if asked to.
// It takes no lock itself; requestListUpdate is the way in that holds the display mutex around it.
// Without a registry the record stays as constructed and the tab is still redrawn.
int CDeviceListPane::DispConnectDevice(const QByteArray &mac, bool redrawTab)
{
    CModelDataInfo record;
    if (m_host.Registry())
        m_host.Registry()->GetModelDataInfo(mac, record);
    ui.labelGetDateTime->setText(QLocale::system().toString(record.GetUpdateTime(), QLocale::LongFormat));
    // Shown again for the same device (the tree's redraw puts its selection back): rows
    // that did not change are left as they are.
    m_keepSameRows = true;
    // The flag is a member and not an argument, so it must be reset right after this call. The
    // redraws around an edit popup call DispList directly and with the flag off, which makes them
    // rebuild the rows even when nothing changed.
    DispList(mac);
    m_keepSameRows = false;
    // A Dante device shows its own panel in place of the front panel.
    if (redrawTab && (!m_host.Registry() || m_host.Registry()->GetModelType(mac) != 1))
        m_host.PanelRedrawDetailTab();
    return 0;
}

void CDeviceListPane::requestListUpdate()
{
    QMutexLocker lock(&m_host.DisplayMutex());
    DispConnectDevice(m_host.GetMACAddressSelectTree());
}

// Copies the MAC and address pairs out of the running ping entries. DispList takes them once per
// redraw and looks addresses up in the copy for each row.
QvzPingAddresses CDeviceListPane::PingAddresses()
{
    QvzPingAddresses pings;
    for (const _PingThreadInfo *entry : m_host.KeepAlivePingThreads())
        pings.append(qMakePair(entry->MacAddr, entry->IpAddr));
    return pings;
}

// Works in three steps: build the items and cell data for the rows to show, compare them with the
// table, then either throw them away or replace the table's content. Nothing in the table's rows
// is changed during the first two, so an unchanged list keeps its widgets and scroll position.
int CDeviceListPane::DispList(const QByteArray &mac)
{
    QTableWidget *table = ui.tableWidget;
    // Holds MakeVisibleListCells off while rows are being placed. Blocking the table's signals is
    // not enough for that, since the scroll bar and the model are separate objects and go on
    // sending theirs.
    m_listFilling = true;

    // No device selected lists nothing (rows without a parent are not its children).
    QList<CCompareMatchInfo> entries;
    if (m_host.Network() && !mac.isEmpty())
        m_host.Network()->GetConnectInfo(mac, entries);
    // The rows are built aside: when asked to keep the same rows and they are the ones
    // the list shows already, the list is left as it is.
    QVector<QVector<QTableWidgetItem *>> built(entries.size(), QVector<QTableWidgetItem *>(kListColumnCount));
    // Runs parallel to the built rows: entry n holds what the cell widgets of built row n need.
    // Both grow only at the end of the loop body, after the checks that skip a device.
    QVector<StListRowCells> cellsBuilt;
    QVector<int> armed; // rows whose PoE pause is armed once they are in the table

    CAddDeviceInfoManager *catalogue = CAddDeviceInfoManager::getInstance();
    // Without a registry a device counts as a terminal here, and as the type OTHER in the next
    // helper, so the rest of the method needs no null checks for these questions.
    const auto modelOf = [this](const QByteArray &device) {
        CModelInfo *registry = m_host.Registry();
        return registry ? static_cast<EModelNameType>(registry->GetModelNameType(device)) : MODELNAME_TERMINAL;
    };
    const auto typeOf = [this](const QByteArray &device) {
        return m_host.Registry() ? m_host.Registry()->GetModelType(device) : MODELTYPE_OTHER;
    };
    // Two devices matter here: the listed one decides which optional columns show, while the
    // selected one is used for the port's text and for whether a port may pause PoE. They are the
    // same when the list is drawn for the tree's selection.
    const EModelNameType listedModel = modelOf(mac);
    const bool keepAliveColumn = catalogue->isArriveStatusColVisible(listedModel);
    const bool powerColumn = catalogue->isPowerConsumptionColVisible(listedModel);
    const bool pauseColumn = catalogue->isPoePauseColVisible(listedModel);
    const QByteArray selected = m_host.GetMACAddressSelectTree();
    const EModelNameType selectedModel = modelOf(selected);
    const bool listedIsAp = typeOf(mac) == MODELTYPE_ACCESS_POINT;
    const QByteArray ownInterface = m_host.GetSelectIFMacAddr();
    const QvzPingAddresses pings = PingAddresses();
    // Every picture is read once per file version, not once per redraw; a large one
    // is decoded off this thread and shows when it is there (PictureReady).
    CQvzPictureCache *pictures = CQvzPictureCache::Shared();
    const QString applicationFolder = QVZCMN_GetSpecialFolder(SPECIAL_FOLDER_APPLICATION);
    QHash<QString, QString> chosenIcons;

    table->blockSignals(true);
    int row = 0;
    for (const CCompareMatchInfo &entry : qAsConst(entries)) {
        const QByteArray child = entry.GetMacAddr();
        const ENetWorkStatus status = entry.GetStatusFlg();
        const unsigned port = entry.GetPortNum();
        // Skipped devices do not advance the row count. The skips come before the first item is
        // created, so nothing has to be freed for them.
        if (!m_host.IsDisp(child, status))
            continue;

        CModelLabelInfo label;
        CModelDataInfo record;
        if (m_host.Registry()) {
            m_host.Registry()->GetModelLabelInfo(child, label);
            m_host.Registry()->GetModelDataInfo(child, record);
        }
        StListRowCells cells;
        cells.child = child;
        cells.port = port;
        cells.coloured = m_host.IsChangeColor(child, label.GetSnapShotUse(), status, cells.colour);
        const bool coloured = cells.coloured;
        const QColor colour = cells.colour;
        // A result other than 0 from either check leaves the device out of the list. This has to
        // stay above the PoE step, which may write to the registry.
        if (m_host.CheckVirtualController(&mac, &child) != 0 || m_host.CheckWirelessModule(&mac, &child) != 0)
            continue;

        // When the device has no record for this port, the registry is asked to set one with
        // watching off and no ping result, and the record is read again. The selected device
        // itself is left out. If there is still no record, cells.poe keeps its default values,
        // which is why later steps compare its port number before they trust it.
        if (!FindPoeRecord(record, port, &cells.poe) && child != selected && m_host.Registry()) {
            m_host.Registry()->SetModelPortInfoConfirmationSurveivalState(child, port, false, PING_RESULT_NONE);
            m_host.Registry()->GetModelDataInfo(child, record);
            FindPoeRecord(record, port, &cells.poe);
        }
        const CModelPoeInfo &poe = cells.poe;

        // 0: port; it also leads to the row's cell widgets.
        auto *portItem = new QPortNumberSortTableWidgetItem(
            port == 0xFFFFFFFFu ? Tr(QT_TRANSLATE_NOOP("QVZmonitor", "-"))
                                : QVZCMN_PortNumToStr(m_host.Registry(), selected, port));
        Finish(portItem, true, coloured, colour);
        // The index of this row's entry in cellsBuilt, which is appended only at the end of the
        // loop body, so its present size is the right number. The item keeps the index when a sort
        // moves it, so the row can be matched with its data later.
        portItem->setData(kRoleListCells, cellsBuilt.size());
        built[row].replace(kListColumnPort, portItem);

        // 1: VLANs of the port on the listed device.
        CModelVlanInfo vlan;
        if (m_host.Registry())
            m_host.Registry()->GetModelVlanInfo(mac, port, vlan);
        auto *vlanItem = new QTableWidgetItem(QvzVlanText(vlan.GetVlanPortInfoList()));
        Finish(vlanItem, true, coloured, colour);
        built[row].replace(kListColumnVlan, vlanItem);

        // 2: snapshot: an agent's box, none, or the label's box.
        auto *snapshotItem = new QDataSortTableWidgetItem();
        // The sort key holds what the box shows, since the item under a box has no text. An
        // agent's box is ticked and disabled; a device below an access point, or this computer's
        // own interface, gets dashes in place of a box.
        if (m_host.IsSlave(child)) {
            cells.snapshot = kSnapshotAgentBox;
            snapshotItem->setData(kRoleSortKey, QStringLiteral("ON"));
        } else if (listedIsAp || child == ownInterface) {
            cells.snapshot = kSnapshotNoBox;
            snapshotItem->setText(QStringLiteral("----"));
            snapshotItem->setData(kRoleSortKey, QStringLiteral("----"));
            Finish(snapshotItem, true, coloured, colour);
        } else {
            cells.snapshot = kSnapshotLabelBox;
            cells.snapshotUse = label.GetSnapShotUse();
            snapshotItem->setData(kRoleSortKey, cells.snapshotUse ? QStringLiteral("ON") : QStringLiteral("OFF"));
        }
        built[row].replace(kListColumnSnapshot, snapshotItem);

        // 3: kind, the user's icon for a plain terminal.
        const QString path = m_host.GetPathIcon(child);
        QString iconFile = path;
        QString picture = path;
        // Two names go on from here: iconFile gives the sort key, and picture is the file drawn.
        // For a device with the default icon both come from the label, with picture resolved
        // against the icon folder; otherwise both are the device's own path.
        if (path == QLatin1String(kDefaultIcon)) {
            iconFile = label.GetModelIconFile();
            // The folder is read once per icon file and redraw.
            auto chosen = chosenIcons.constFind(iconFile);
            if (chosen == chosenIcons.constEnd())
                chosen = chosenIcons.insert(iconFile, QvzChosenIconPath(IconFolder(), iconFile));
            picture = *chosen;
        }
        // The resolved file name is what PictureReady matches against the files the cache reports.
        // The pixmap fetched below can still be empty at this point and is filled in by that
        // method.
        cells.pictureFile = QvzIconPicturePath(picture, applicationFolder);
        if (pictures)
            cells.picture =
                pictures->Pixmap(cells.pictureFile, QSize(kQvzIconPictureWidth, kQvzIconPictureHeight));
        cells.picturePath = picture;
        auto *kindItem = new QDataSortTableWidgetItem();
        kindItem->setData(kRoleDeviceMac, child);
        kindItem->setData(kRoleSortKey, QFileInfo(iconFile).fileName());
        kindItem->setData(kRoleEditType, QVariant::fromValue(eEditType_Icon));
        built[row].replace(kListColumnKind, kindItem);

        // 4 to 7: label, model name, comment, maker.
        CModelCommentInfo comment;
        if (m_host.Snapshot())
            m_host.Snapshot()->GetModelCommentInfo(child, comment);
        const QString texts[] = {label.GetModelLabel(), label.GetModelName(), comment.GetModelComment(),
                                 label.GetModelMaker()};
        for (int i = 0; i < 4; ++i) {
            auto *item = new QTableWidgetItem(texts[i]);
            item->setData(kRoleDeviceMac, child);
            if (i != 0) // the label cell carries no edit type
                item->setData(kRoleEditType, QVariant::fromValue(eEditType_Text));
            Finish(item, false, coloured, colour);
            built[row].replace(kListColumnLabel + i, item);
        }

        // 8: power figure, where the listed device's model shows it.
        if (powerColumn) {
            // The text is rounded but the sort key is not: 12.34 shows as 12.3 and sorts as 12.34.
            // A figure not entered shows as blank and has the key -1, which keeps it apart from an
            // entered 0.0.
            const bool entered = label.GetPowerInputted();
            auto *powerItem = new QDataSortTableWidgetItem(
                entered ? QString::number(label.GetPowerConsumption(), 'f', 1) : QString());
            powerItem->setData(kRoleDeviceMac, child);
            powerItem->setData(kRoleEditType, QVariant::fromValue(eEditType_Text));
            powerItem->setData(kRoleSortKey, entered ? QVariant(label.GetPowerConsumption()) : QVariant(-1));
            Finish(powerItem, true, coloured, colour);
            built[row].replace(kListColumnPower, powerItem);
        }

        // 9: address with the browser button.
        CModelDetailInfo detail;
        if (m_host.Registry())
            m_host.Registry()->GetModelDetailInfo(child, detail);
        cells.address = QvzListAddressText(child, pings, detail.GetIpAddr());
        auto *addressItem = new QIPAddressSortTableWidgetItem();
        // The item has no text; the address shows in the widget above it. Sorting and the
        // comparison of rows work from this key, so they also cover rows whose widget is not made
        // yet.
        addressItem->setData(kRoleSortKey, cells.address);
        built[row].replace(kListColumnAddress, addressItem);

        // 10: MAC.
        auto *macItem = new QTableWidgetItem(QVZCMN_ConvertMACAddress4Display(child));
        Finish(macItem, true, coloured, colour);
        built[row].replace(kListColumnMac, macItem);

        // 11: keep-alive. A label and registry that disagree start or stop the ping.
        cells.keepAlive =
            child != selected && !QvzIsNoAddress(cells.address) && catalogue->isEnableArrive(modelOf(child));
        auto *keepAliveItem = new QDataSortTableWidgetItem();
        keepAliveItem->setData(kRoleDeviceMac, child);
        Finish(keepAliveItem, false, coloured, colour);
        // 0 for a device that cannot be watched, 1 for one that can but is not, 2 for one that is,
        // so a sort on this column groups the rows by state.
        keepAliveItem->setData(kRoleSortKey, cells.keepAlive ? (poe.GetConfirmationSurvivalEnable() ? 2 : 1) : 0);
        built[row].replace(kListColumnKeepAlive, keepAliveItem);

        // 12: PoE pause, for a terminal that can be watched on a port that may pause.
        cells.pause = cells.keepAlive && catalogue->isEnablePoePausePort(selectedModel, port)
            && typeOf(child) != MODELTYPE_SWITCH;
        auto *pauseItem = new QDataSortTableWidgetItem();
        pauseItem->setData(kRoleDeviceMac, child);
        Finish(pauseItem, false, coloured, colour);
        pauseItem->setData(kRoleSortKey, cells.pause ? int(poe.GetAutoPausePoeEnable()) : 0);
        built[row].replace(kListColumnPoePause, pauseItem);

        cellsBuilt.append(cells);
        // Equal values here mean disagreement. If the label wants watching (true) and the registry
        // has no ping result (true), the ping has to start; if the label does not want it (false)
        // and there is a result (false), it has to stop. The port check leaves out a default
        // record that belongs to no port.
        if (cells.keepAlive && poe.GetPortNum() == port
            && label.GetConfirmExist() == (poe.GetConfirmationSurvivalState() == PING_RESULT_NONE)) {
            m_host.KeepAliveChangeConfirmExistAuto(child, port);
        }
        // The label asks for the pause, but the registry has it enabled and unchecked. The arming
        // needs the row's checkbox, which does not exist until the row is in the table, so only
        // the row number is noted.
        if (cells.pause && label.GetPoEPause() && poe.GetPortNum() == port
            && poe.GetAutoPausePoeEnable() == AUTO_PAUSE_POE_UNCHECKED_ENABLED) {
            armed.append(row);
        }
        ++row;
    }
    // The list was sized for all connections, and skipped ones leave empty rows at its end. Of 5
    // entries with 2 skipped, 3 rows remain; without this, the row count would not match in
    // SameListRows.
    built.resize(row);

    // A row waiting to be armed rules out keeping the list, as its box has to be made and ticked.
    // The cheap checks come first, and the comparison of the items runs only if they all hold.
    const bool same = m_keepSameRows && armed.isEmpty() && !mac.isEmpty() && mac == m_listedMac
        && SameListRows(built, cellsBuilt);
    // Thousands of cell widgets come and go under the viewport: with updates on, each
    // one shown, placed or deleted would clip against all its siblings. Rows left as
    // they are touch no widget and need no repaint.
    if (!same)
        table->setUpdatesEnabled(false);
    // The listed device's model decides the optional columns; a list without rows
    // leaves them as they were.
    if (row > 0) {
        table->setColumnHidden(kListColumnPower, !powerColumn);
        table->setColumnHidden(kListColumnKeepAlive, !keepAliveColumn);
        table->setColumnHidden(kListColumnPoePause, !pauseColumn);
    }
    if (same) {
        // The table never took these items, so they are freed here. In the other branch setItem
        // passes them to the table, which owns them from then on.
        for (const QVector<QTableWidgetItem *> &items : qAsConst(built))
            qDeleteAll(items);
    } else {
        ClearList();
        table->setRowCount(row);
        // Sorting has to be off while the items are set. With it on, placing an item in the sorted
        // column could move the row at once, and the rest of that row's items would land in
        // another one.
        table->setSortingEnabled(false);
        m_listCells = cellsBuilt;
        for (int r = 0; r < row; ++r) {
            for (int column = 0; column < kListColumnCount; ++column) {
                // The power column has no item when the listed device's model does not show it, so
                // a null entry is skipped.
                if (built.at(r).at(column))
                    table->setItem(r, column, built.at(r).at(column));
            }
            table->setRowHeight(r, 35);
        }
        // Must run before sorting is switched on again: until then, table row r is also entry r of
        // the cell data.
        for (int r : qAsConst(armed)) {
            // The arming ticks the row's box: that row gets its cells now.
            MakeListRowCells(r);
            const StListRowCells &cells = m_listCells.at(r);
            QWidget *cell = table->cellWidget(r, kListColumnPoePause);
            if (QCheckBox *box = cell ? cell->findChild<QCheckBox *>(QStringLiteral("AutoExecCheckbox")) : nullptr)
                m_host.KeepAliveChangePoeSupplyPauseAuto(cells.child, box, cells.port);
        }
    }
    // The table's signals were blocked during the rebuild, so emptying the table did not disturb
    // the current cell kept for the restoring below.
    table->blockSignals(false);
    // Turning sorting on sorts the table straight away by the column the header marks, so from
    // here on a row number no longer tells the index of the row's data.
    if (!same)
        table->setSortingEnabled(true);
    m_listFilling = false;
    if (!same) {
        // Comes after the sort, so that widgets are made for the rows that really end up in view,
        // and after the filling flag is reset, as it would return at once otherwise. Updates stay
        // off until the widgets are in place.
        MakeVisibleListCells();
        table->setUpdatesEnabled(true);
    }
    // Set at the end because ClearList empties it during a rebuild.
    m_listedMac = mac;

    // The rebuild loses the table's current cell. It is put back from the members, fitted to the
    // new row and column counts, as the list may have become shorter.
    const StQvzCell cell = QvzRestoreCurrentCell(m_currentRow, m_currentColumn, table->rowCount(),
                                                 table->columnCount());
    m_currentRow = cell.row;
    m_currentColumn = cell.column;
    table->setCurrentCell(cell.row, cell.column);
    return 0;
}

namespace {

bool SameItemData(const QVariant &a, const QVariant &b)
{
    // QVariant can call values of different types equal, such as an int 1 and a double 1.0, so the
    // types are compared first. An edit type is then compared by its own value, as equality of
    // variants holding a custom type depends on what the meta-type system knows about that type.
    if (a.userType() != b.userType())
        return false;
    if (a.userType() == qMetaTypeId<eEditType>())
        return a.value<eEditType>() == b.value<eEditType>();
    return a == b;
}

// Compares the fields the keep-alive and PoE cells depend on. A further field that those cells
// come to show has to be added here, or a change in it alone would not redraw the list.
bool SamePoe(const CModelPoeInfo &a, const CModelPoeInfo &b)
{
    return a.GetPortNum() == b.GetPortNum() && a.GetConfirmationSurvivalEnable() == b.GetConfirmationSurvivalEnable()
        && a.GetConfirmationSurvivalState() == b.GetConfirmationSurvivalState()
        && a.GetAutoPausePoeEnable() == b.GetAutoPausePoeEnable()
        && a.GetAutoPausePoeState() == b.GetAutoPausePoeState();
}

} // namespace

// Decides whether the table already shows what DispList has just built: first the counts, then the
// data behind the cell widgets, then each item. The second step is needed because a change in a
// widget's data need not show in the item under it.
bool CDeviceListPane::SameListRows(const QVector<QVector<QTableWidgetItem *>> &built,
                                   const QVector<StListRowCells> &cells) const
{
    const QTableWidget *table = ui.tableWidget;
    if (table->rowCount() != built.size() || m_listCells.size() != cells.size())
        return false;
    for (int i = 0; i < cells.size(); ++i) {
        // Both lists are in the network's order, not the shown one, so they are compared index by
        // index. The made flag is left out on purpose: shown rows may have their widgets while
        // fresh ones never do. The picture's cache key changes when another pixmap takes its
        // place, even under the same path.
        const StListRowCells &a = m_listCells.at(i);
        const StListRowCells &b = cells.at(i);
        if (a.child != b.child || a.port != b.port || a.snapshot != b.snapshot || a.snapshotUse != b.snapshotUse
            || a.picturePath != b.picturePath || a.picture.cacheKey() != b.picture.cacheKey()
            || a.coloured != b.coloured || a.colour != b.colour
            || a.address != b.address || a.keepAlive != b.keepAlive || a.pause != b.pause || !SamePoe(a.poe, b.poe))
            return false;
    }
    // The list may be sorted by the user: a shown row is found by its cells' index.
    static const int roles[] = {Qt::DisplayRole,  Qt::TextAlignmentRole, Qt::BackgroundRole, kRoleDeviceMac,
                                kRoleSortKey,     kRoleEditType,         kRoleListCells};
    for (int row = 0; row < table->rowCount(); ++row) {
        const QTableWidgetItem *port = table->item(row, kListColumnPort);
        bool ok = false;
        const int index = port ? port->data(kRoleListCells).toInt(&ok) : -1;
        if (!ok || index < 0 || index >= built.size())
            return false;
        for (int column = 0; column < kListColumnCount; ++column) {
            const QTableWidgetItem *shown = table->item(row, column);
            const QTableWidgetItem *fresh = built.at(index).at(column);
            // Both null is equal, as in the power column of a model that does not show it. One
            // null means the column was filled or emptied since, and the list has to be rebuilt.
            if (!shown || !fresh) {
                if (shown != fresh)
                    return false;
                continue;
            }
            if (shown->type() != fresh->type() || shown->flags() != fresh->flags())
                return false;
            for (int role : roles) {
                if (!SameItemData(shown->data(role), fresh->data(role)))
                    return false;
            }
        }
    }
    return true;
}

void CDeviceListPane::MakeVisibleListCells()
{
    QTableWidget *table = ui.tableWidget;
    if (m_listFilling || table->rowCount() == 0)
        return;
    // rowAt gives -1 where no row lies. At the top that becomes row 0, and at the bottom, where a
    // short list leaves the view partly empty, the last row.
    int first = table->rowAt(0);
    int last = table->rowAt(table->viewport()->height() - 1);
    if (first < 0)
        first = 0;
    if (last < 0)
        last = table->rowCount() - 1;
    // With 100 rows and rows 40 to 47 in view, last becomes the larger of 47 and 55, so rows 40 to
    // 55 get widgets. Near the end the row count caps it: starting from row 95, it stops at 99.
    last = qMin(table->rowCount() - 1, qMax(last, first + kListCellMinRows - 1));
    for (int row = first; row <= last; ++row)
        MakeListRowCells(row);
}

// Makes the cell widgets of one row from its stored data. It may be called any number of times for
// a row: the made flag stops the second run, and the widgets move with their items in a sort, so
// they need no replacing. DispList also calls it directly for rows to be armed, while the filling
// flag is still set.
void CDeviceListPane::MakeListRowCells(int row)
{
    QTableWidget *table = ui.tableWidget;
    const QTableWidgetItem *portItem = table->item(row, kListColumnPort);
    bool ok = false;
    const int index = portItem ? portItem->data(kRoleListCells).toInt(&ok) : -1;
    if (!ok || index < 0 || index >= m_listCells.size() || m_listCells.at(index).made)
        return;
    StListRowCells &cells = m_listCells[index];
    cells.made = true;
    const bool coloured = cells.coloured;
    const QColor colour = cells.colour;
    if (cells.snapshot != kSnapshotNoBox) {
        // An agent's box is ticked whatever its label says and cannot be changed; the others show
        // the label's setting and are enabled.
        const bool agent = cells.snapshot == kSnapshotAgentBox;
        table->setCellWidget(row, kListColumnSnapshot,
                             AddSnapshotCheckBox(cells.child, agent || cells.snapshotUse, coloured, colour, !agent));
    }
    table->setCellWidget(row, kListColumnKind, QvzNewIconLabel(cells.picture, coloured, colour));
    table->setCellWidget(row, kListColumnAddress, AddBrowserOpen(cells.child, cells.address, coloured, colour));
    table->setCellWidget(row, kListColumnKeepAlive,
                         cells.keepAlive ? m_host.KeepAliveAddConfirmExistCell(cells.child, coloured, colour, &cells.poe)
                                         : QvzNewNoneLabel());
    table->setCellWidget(row, kListColumnPoePause,
                         cells.pause ? m_host.KeepAliveAddPoePauseCell(cells.child, &cells.poe) : QvzNewNoneLabel());
}

// The key handler reaches a box directly, so it can meet a disabled one that a mouse click would
// not get through to. For the PoE pause a disabled box is left alone.
void CDeviceListPane::ToggleRowCheckBox(int column, const QByteArray &mac, QCheckBox *box)
{
    if (column == kListColumnKeepAlive)
        m_host.KeepAliveChangeConfirmExistManual(mac, box);
    else if (box->isEnabled())
        m_host.KeepAliveChangePoeSupplyPauseManual(mac, box);
}

void CDeviceListPane::on_tableWidget_currentCellChanged(int nowRow, int nowClm, int, int)
{
    // A clear reports -1: the last real cell is kept for the next rebuild.
    if (nowRow != -1)
        m_currentRow = nowRow;
    if (nowClm != -1)
        m_currentColumn = nowClm;
}

// ---- Cell widgets ----

QString CDeviceListPane::IconFolder()
{
    // PictureReady looks for exactly this string among the reported files, and the icon lookups
    // pass the same one on. The spelling, with its closing slash, has to stay the same in both
    // uses.
    return QVZCMN_GetSpecialFolder(SPECIAL_FOLDER_APPLICATION) + QDir::separator() + QStringLiteral("icon/");
}

QList<CIconItem> CDeviceListPane::GetIconList(QString selected)
{
    return QvzIconList(IconFolder(), selected);
}

void CDeviceListPane::SetSnapshotPushBtnStyle(QWidget *container, bool highlighted, QColor colour)
{
    // The cells' widgets (address, boxes) speak in the size of the row's own text,
    // whatever size the system gives the window's font.
    QvzApplyCellStyle(container, highlighted, colour, QFontInfo(ui.tableWidget->font()).pointSize());
}

// The MAC travels in the cell's name, and the slot reads it back from the box. The connection is
// to clicked, which setChecked does not send, so setting the box from code does not start another
// change.
QWidget *CDeviceListPane::AddSnapshotCheckBox(QByteArray mac, bool ticked, bool highlighted, QColor colour, bool enabled)
{
    QCheckBox *box = nullptr;
    QWidget *cell =
        QvzNewSnapshotCell(m_host.DialogParent(), QvzCellNameFromMac(mac), ticked, enabled, ui.tableWidget->palette(),
                           &box);
    SetSnapshotPushBtnStyle(cell, highlighted, colour);
    connect(box, &QCheckBox::clicked, this, &CDeviceListPane::on_checkboxSnapshotUse_btnClicked);
    return cell;
}

QWidget *CDeviceListPane::AddBrowserOpen(QByteArray mac, QString address, bool highlighted, QColor colour)
{
    const StQvzBrowserCell cell = QvzNewBrowserCell(m_host.DialogParent(), QvzCellNameFromMac(mac), address);
    SetSnapshotPushBtnStyle(cell.container, highlighted, colour);
    // A cell without a button has nothing to connect. Where there is one, the button and the open
    // action lead to the same page, and the setting action opens the dialog for it.
    if (cell.button) {
        connect(cell.button, &QToolButton::clicked, this, &CDeviceListPane::on_clickedOpenBrowse_ToolButton);
        connect(cell.openAction, &QAction::triggered, this, &CDeviceListPane::on_clickedOpenBrowse_Action);
        connect(cell.settingAction, &QAction::triggered, this, &CDeviceListPane::on_clickedOpenBrowseGUI);
    }
    return cell.container;
}

void CDeviceListPane::on_checkboxSnapshotUse_btnClicked()
{
    auto *box = qobject_cast<QCheckBox *>(sender());
    if (box)
        ChangeSnapshot(QvzMacFromCellName(box->accessibleName()), box);
}

// Flips whether a device takes part in the snapshot comparison, for a click on the box or a key
// press. The registry's answer and not the click decides what the box shows, so the two agree even
// if the registry kept the old value.
void CDeviceListPane::ChangeSnapshot(QByteArray mac, QCheckBox *box)
{
    // Agents always take part, and a wireless client is compared through its access point.
    if (!m_host.Registry() || m_host.IsSlave(mac) || m_host.Registry()->IsWirelessConnectTerm(mac))
        return;
    QTableWidget *table = ui.tableWidget;
    // The redisplay may rebuild the list and lose the place the user had scrolled to, so both
    // positions are read before it and put back after it. The box is set before the redisplay as
    // well, because ClearList deletes the cell widgets.
    const int vertical = table->verticalScrollBar()->value();
    const int horizontal = table->horizontalScrollBar()->value();
    table->blockSignals(true);
    const bool use = m_host.Registry()->ChangeModelSnaplShotEnable(mac, TellLabelSave());
    if (box)
        box->setChecked(use);
    m_host.CommandsRedisplaySnapshotChange();
    if (vertical != 0)
        table->verticalScrollBar()->setValue(vertical);
    if (horizontal != 0)
        table->horizontalScrollBar()->setValue(horizontal);
    table->blockSignals(false);
}

QString CDeviceListPane::BrowseAddress(const QByteArray &mac)
{
    CModelDetailInfo detail;
    if (m_host.Registry())
        m_host.Registry()->GetModelDetailInfo(mac, detail);
    return QvzBrowseAddressText(mac, PingAddresses(), detail.GetIpAddr());
}

void CDeviceListPane::clickedOpenBrowse(QByteArray mac)
{
    const QString address = BrowseAddress(mac);
    CModelLabelInfo label;
    if (m_host.Registry())
        m_host.Registry()->GetModelLabelInfo(mac, label);
    // An invalid URL is the answer for a stored address that is not accepted for this device. It
    // ends the action with a log entry and a message, and no browser is started.
    const QUrl url = QvzCheckedBrowseUrl(label.GetAccessBrowseURL(), address);
    if (!url.isValid()) {
        // Only a device's own web page opens: the address the network reported, on
        // http or https.
        qCWarning(lcApp).noquote() << "web page of" << QVZCMN_ConvertMACAddress4Display(mac) << "not opened:"
                             << QvzBrowseUrlText(label.GetAccessBrowseURL(), address);
        m_host.Dialogs().ShowMessageBox(
            m_host.DialogParent(), QMessageBox::Warning, Tr(QT_TRANSLATE_NOOP("QVZmonitor", "警告")),
            Tr(QT_TRANSLATE_NOOP("QVZmonitor", "アクセス先URLが正しくないため、Webブラウザで開けません。")),
            QMessageBox::Ok);
        return;
    }
    if (!m_host.Dialogs().OpenUrlInBrowser(url)) {
        // Without an installed browser nothing would show at all; tell the user why.
        qCWarning(lcApp).noquote() << "no web browser started for" << url.toString();
        m_host.Dialogs().ShowMessageBox(m_host.DialogParent(), QMessageBox::Warning,
                                        Tr(QT_TRANSLATE_NOOP("QVZmonitor", "警告")),
                                        Tr(QT_TRANSLATE_NOOP("QVZmonitor", "Webブラウザを起動できませんでした。")),
                                        QMessageBox::Ok);
    }
}

void CDeviceListPane::on_clickedOpenBrowse_ToolButton()
{
    if (auto *button = qobject_cast<QToolButton *>(sender()))
        clickedOpenBrowse(QvzMacFromCellName(button->accessibleName()));
}

void CDeviceListPane::on_clickedOpenBrowse_Action()
{
    // Unlike the button, a menu action keeps the name of its cell in its data, so the MAC is read
    // from there.
    if (auto *action = qobject_cast<QAction *>(sender()))
        clickedOpenBrowse(QvzMacFromCellName(action->data().toString()));
}

void CDeviceListPane::on_clickedOpenBrowseGUI()
{
    auto *action = qobject_cast<QAction *>(sender());
    if (!action)
        return;
    const QByteArray mac = QvzMacFromCellName(action->data().toString());
    // The dialog gets the MAC and the address as they are now and no pointer to the row. show()
    // does not wait for it, so the list can be redrawn while it is open.
    auto *dialog = new CQVZAccessBrowseSetting(m_host.DialogParent(), m_host.Registry(), mac, BrowseAddress(mac));
    dialog->setWindowFlags(dialog->windowFlags() & ~Qt::WindowContextHelpButtonHint);
    dialog->show();
}

// ---- In-place editing ----

StLabelSaveTell CDeviceListPane::TellLabelSave(const std::shared_ptr<bool> &once)
{
    // The edit stays in memory (shown, and written by the next save that succeeds); the
    // file that did not take it says why, once the save queue has run it.
    return QvzLabelSaveBox(m_host.DialogParent(), QCoreApplication::translate("QMainWindow", "警告"), once);
}

void CDeviceListPane::EnsureLabelEntry(const QByteArray &mac, const StLabelSaveTell &tell)
{
    // The registry keeps an icon, label or maker only in an existing entry: a device
    // without one gets it first, as a model-name change would make it, so the edit
    // is not lost.
    CModelLabelInfo label;
    // The registry must exist; callers check it first. An entry that was found carries its MAC, so
    // an empty one means there is none. It is then created with an empty model name, and the
    // caller's own change can follow.
    m_host.Registry()->GetModelLabelInfo(mac, label);
    if (label.GetMacAddr().isEmpty())
        m_host.Registry()->ChangeModelName(mac, QString(), tell);
}

// Collects the texts that name the device in the title of an edit popup. Without a registry they
// stay empty and the MAC still identifies the device.
QPair<QString, QString> CDeviceListPane::EditTitleArgs(const QByteArray &mac, bool agentList)
{
    CModelDetailInfo detail;
    CModelLabelInfo label;
    QString text;
    if (m_host.Registry()) {
        m_host.Registry()->GetModelDetailInfo(mac, detail);
        m_host.Registry()->GetModelLabelInfo(mac, label);
        text = m_host.Registry()->GetModelLabel(mac);
    }
    return QvzEditTitleArgs(agentList, label.GetModelName(), text, detail.GetSerialNumber(),
                            QvzCellNameFromMac(mac).toUpper());
}

// Returns true if the user accepted, with the new content in value; otherwise the caller must not
// use value. The redraw is passed in because the connected-device list and the agent list share
// this method and are drawn by different code.
bool CDeviceListPane::RunEditPopup(const CTableWidgetItemChangeDialogItem &item, eLabelCommentChangeDialog key,
                              const QPair<QString, QString> &args, QTableWidget *table,
                              const std::function<void()> &redraw, QVariant &value)
{
    const QString title = CStringResorceCommon::getMsgString(QVariant::fromValue(key), args.first.toUtf8(),
                                                             args.second.toUtf8());
    std::unique_ptr<CTableWidgetItemChangeDialog> popup(
        new CTableWidgetItemChangeDialog(item, title, m_host.DialogParent()));
    // Selection is allowed only while the popup is open, so that the edited cell can be shown in
    // the editing style. Afterwards it is set to none, not to the mode found here.
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    const QString style = table->styleSheet();
    table->setStyleSheet(QLatin1String(kEditingStyle));
    redraw();
    const bool ok = popup->show(value);
    // The popup is destroyed before the table gets its own style back.
    popup.reset();
    // The style and selection mode go back however the popup ended.
    table->setStyleSheet(style);
    table->setSelectionMode(QAbstractItemView::NoSelection);
    return ok;
}

void CDeviceListPane::on_tableWidget_cellDoubleClicked(int row, int column)
{
    const QTableWidgetItem *cell = ui.tableWidget->item(row, column);
    if (!cell)
        return;
    const eEditType type = cell->data(kRoleEditType).value<eEditType>();
    const QByteArray mac = cell->data(kRoleDeviceMac).toByteArray();
    // Also settles which columns can reach the switches below: their default branches stand for
    // the power figure, so a column newly allowed by this rule needs a case of its own in both.
    if (!QvzListCellEditable(column, m_host.IsSwitchAp(mac), m_host.IsDANTE(mac)))
        return;
    // Only the MAC and the column go on: the list may be redrawn while the popup is open.
    cell = nullptr;

    CModelLabelInfo label;
    if (m_host.Registry())
        m_host.Registry()->GetModelLabelInfo(mac, label);
    QVariant initial;
    eLabelCommentChangeDialog key = CHANGE_DIALOG_LABEL;
    switch (column) {
    case kListColumnKind:
        initial = QVariant::fromValue(GetIconList(label.GetModelIconFile()));
        key = CHANGE_DIALOG_KIND;
        break;
    case kListColumnLabel:
        initial = m_host.Registry() ? m_host.Registry()->GetModelLabel(mac) : QString();
        key = CHANGE_DIALOG_LABEL;
        break;
    case kListColumnModelName:
        initial = label.GetModelName();
        key = CHANGE_DIALOG_MODEL_NAME;
        break;
    case kListColumnComment: {
        CModelCommentInfo comment;
        if (m_host.Snapshot())
            m_host.Snapshot()->GetModelCommentInfo(mac, comment);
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
    // Used twice: by RunEditPopup before the popup opens, and at the end of this method. The
    // selection is asked for at each call, so the list follows the tree if it changed in between.
    const auto redraw = [this] { DispList(m_host.GetMACAddressSelectTree()); };
    QVariant value;
    if (RunEditPopup(item, key, EditTitleArgs(mac, false), ui.tableWidget, redraw, value)) {
        switch (column) {
        case kListColumnKind:
            if (m_host.Registry()) {
                // Creating the entry and setting the icon can each start a save. Both are given
                // the same flag, so their reports belong to one edit.
                const auto once = std::make_shared<bool>(false);
                EnsureLabelEntry(mac, TellLabelSave(once));
                m_host.Registry()->ChangeModelIcon(mac, value.value<CIconItem>().getIconName(), TellLabelSave(once));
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
            m_host.DetailUpdateDetailDevInfo();
            break;
        }
    }
    // Runs after a cancelled popup too, since the list was last drawn in the editing state.
    redraw();
}

void CDeviceListPane::on_tableWidget_Slaves_cellDoubleClicked(int row, int column)
{
    const QTableWidgetItem *cell = ui.tableWidget_Slaves->item(row, column);
    if (!cell)
        return;
    // The agent list stores its column number in the item. Only 4, the label, and 12, the comment,
    // can be edited; an item without the number reads as 0 and ends the method.
    const int id = cell->data(kRoleAgentColumn).toInt();
    const QByteArray mac = cell->data(kRoleDeviceMac).toByteArray();
    cell = nullptr;
    QVariant initial;
    eLabelCommentChangeDialog key;
    if (id == 4) {
        initial = m_host.Registry() ? m_host.Registry()->GetModelLabel(mac) : QString();
        key = CHANGE_DIALOG_LABEL;
    } else if (id == 12) {
        CModelCommentInfo comment;
        if (m_host.Snapshot())
            m_host.Snapshot()->GetModelCommentInfo(mac, comment);
        initial = comment.GetModelComment();
        key = CHANGE_DIALOG_COMMENT;
    } else {
        return;
    }
    const CTableWidgetItemChangeDialogItem item(eEditType_Text, initial, false);
    QVariant value;
    if (RunEditPopup(item, key, EditTitleArgs(mac, true), ui.tableWidget_Slaves,
                     [this] { m_host.AgentsDispList_Slaves(); }, value)) {
        if (id == 4)
            UpdateLabel(mac, value.toString());
        else
            UpdateComment(mac, value.toString());
    }
    // The agents' data is refreshed before the list is drawn from it, so the new label or comment
    // shows at once.
    m_host.AgentsUpdateSlavesInfo();
    m_host.AgentsDispList_Slaves();
}

// Stores a label and carries it to the other places that show it: the messages, the tree and the
// reference node box. The work is done in a lambda called on the spot, which holds the display
// mutex for just that long and lets a return inside it release the lock.
void CDeviceListPane::UpdateLabel(QByteArray mac, QString label)
{
    if (mac.isEmpty())
        return;
    const auto once = std::make_shared<bool>(false);
    [&] {
        QMutexLocker lock(&m_host.DisplayMutex());
        if (!m_host.Registry())
            return;
        EnsureLabelEntry(mac, TellLabelSave(once));
        const bool changed = m_host.Registry()->ChangeModelLabel(mac, QvzLimitEditText(label), TellLabelSave(once));
        // Stands before the check for a change, so whichever message view is switched on is
        // redrawn even if the registry reports that the label stayed the same.
        if (CMessageArea *messages = m_host.Messages()) {
            if (ui.pushButtonNotify->isChecked())
                messages->DispNotifyMessage();
            if (ui.pushButtonHistory->isChecked())
                messages->DispHisotryMessage();
        }
        if (!changed)
            return;
        // The tree's text is asked for again and not taken from the input, because the registry
        // puts it together and the label was shortened to the edit limit.
        const QString text = m_host.Registry()->GetTreeLabel(mac);
        {
            const QSignalBlocker block(ui.treeWidget);
            // The walk goes on after a match, so a device that stands at several places in the
            // tree is renamed at each. Signals are blocked, so the new text is not taken for a
            // user's action.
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
    }();
}

void CDeviceListPane::UpdateComment(QByteArray mac, QString comment)
{
    if (mac.isEmpty())
        return;
    QMutexLocker lock(&m_host.DisplayMutex());
    // The save's outcome comes back queued, the display lock free by then.
    if (m_host.Snapshot())
        m_host.Snapshot()->ChangeModelComment(mac, QvzLimitEditText(comment), this,
                                              [this](const StQvzSaveResult &saved) {
                                                  // The comment stays in memory; the file that did
                                                  // not take it says why.
                                                  QvzShowSaveResult(m_host.DialogParent(),
                                                                    QCoreApplication::translate("QMainWindow", "警告"), saved);
                                              });
}

void CDeviceListPane::UpdateMaker(QByteArray mac, QString maker)
{
    if (mac.isEmpty())
        return;
    QMutexLocker lock(&m_host.DisplayMutex());
    if (!m_host.Registry())
        return;
    const auto once = std::make_shared<bool>(false);
    // The entry has to exist before the maker is set, or the registry would drop the edit. Both
    // steps report through the same flag.
    EnsureLabelEntry(mac, TellLabelSave(once));
    m_host.Registry()->ChangeModelMaker(mac, QvzLimitEditText(maker), TellLabelSave(once));
}

void CDeviceListPane::UpdateModelName(QByteArray mac, QString modelName)
{
    if (mac.isEmpty())
        return;
    QMutexLocker lock(&m_host.DisplayMutex());
    // Needs no EnsureLabelEntry, because changing the model name is itself what creates a missing
    // entry.
    if (m_host.Registry())
        m_host.Registry()->ChangeModelName(mac, QvzLimitEditText(modelName), TellLabelSave());
}

void CDeviceListPane::UpdatePowerConsumption(QByteArray mac, QString power)
{
    // An empty MAC would make a label entry of no device.
    if (mac.isEmpty() || !m_host.Registry())
        return;
    double watts = 0.0;
    // Text that does not parse as a power figure, blank text included, counts as not entered and
    // is stored with 0.0. The list then shows an empty cell and not a zero.
    const bool entered = QvzParsePowerText(power, &watts);
    m_host.Registry()->ChangeModelPowerConsumption(mac, entered, entered ? watts : 0.0, TellLabelSave());
}

// Gives the list keyboard control. True means the key was used up here; false passes the event on
// to the table, as for a Return in a column without a box.
bool CDeviceListPane::eventFilter_tablewidget(QObject *watched, QEvent *event)
{
    QTableWidget *table = ui.tableWidget;
    if (watched != table || event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<QKeyEvent *>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
        const int column = table->currentColumn();
        const char *name = column == kListColumnSnapshot ? "SnapshotCheckbox"
            : column == kListColumnKeepAlive             ? "ConfirmExistCheckbox"
            : column == kListColumnPoePause              ? "AutoExecCheckbox"
                                                         : nullptr;
        // The boxes are found by object name inside the cell's widget, so these names must match
        // those given where the cells are made. A cell without a box, such as one showing dashes,
        // yields null, and the key goes on as usual.
        QWidget *widget = name ? table->cellWidget(table->currentRow(), column) : nullptr;
        QCheckBox *box = widget ? widget->findChild<QCheckBox *>(QLatin1String(name)) : nullptr;
        if (box) {
            const QByteArray mac = QvzMacFromCellName(box->accessibleName());
            if (column == kListColumnSnapshot)
                ChangeSnapshot(mac, box);
            else
                ToggleRowCheckBox(column, mac, box);
            return true;
        }
    }
    if (key == Qt::Key_F2) {
        // Takes the same path as a double click. With no current cell it sends -1 for both, and
        // the slot returns because there is no item there.
        emit table->cellDoubleClicked(table->currentRow(), table->currentColumn());
        return true;
    }
    return false;
}


// ---- The test harness's view ----

QJsonArray CDeviceListPane::ListHookRows()
{
    // A cell without an item reads as empty text, so the rows can be collected whatever columns
    // are filled.
    const auto text = [this](int row, int column) {
        const QTableWidgetItem *item = ui.tableWidget->item(row, column);
        return item ? item->text() : QString();
    };
    QJsonArray rows;
    for (int row = 0; row < ui.tableWidget->rowCount(); ++row) {
        const QTableWidgetItem *port = ui.tableWidget->item(row, 0);
        const QVariant colour = port ? port->data(Qt::BackgroundRole) : QVariant();
        // Rows are reported in the order shown. The label exists only for rows that have come near
        // the view, so picture is false for the others even if their picture is loaded, and also
        // while a picture is still being decoded.
        const auto *kind = qobject_cast<const QLabel *>(ui.tableWidget->cellWidget(row, 3));
        rows.append(QJsonObject{{"port", text(row, 0)},
                                {"mac", text(row, 10)},
                                {"colour", colour.isValid() ? colour.value<QColor>().name() : QString()},
                                {"picture", kind && !kind->pixmap(Qt::ReturnByValue).isNull()}});
    }
    return rows;
}
