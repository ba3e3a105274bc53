#include "CAgentListPane.h"

#include "agents/AgentRoutes.h"
#include "agents/DispSettingSlavesDialog.h"

#include "catalog/CAddDeviceInfoManager.h"
#include "catalog/QvzStackPortText.h"
#include "catalog/QvzTransferJudge.h"
#include "common/QvzConvert.h"
#include "common/QvzFolders.h"
#include "common/QvzLog.h"
#include "common/QvzSaveQueue.h"
#include "common/QvzFileLimits.h"
#include "common/QvzTiming.h"
#include "common/QvzUserFile.h"
#include "network/CNetworkManager.h"
#include "network/CSnapshot.h"
#include "registry/CModelInfo.h"
#include "views/QvzSaveResultBox.h"
#include "views/DeviceListRules.h"
#include "views/QvzPictureCache.h"
#include "views/CPingExecuteThread.h"
#include "views/QvzViewRedraw.h"
#include "views/QvzUserDialogs.h"
#include "views/SortTableItems.h"
#include "views/ViewShared.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QPixmap>
#include <QPushButton>
#include <QScrollBar>
#include <QSet>
#include <QStyle>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>

#include <memory>
#include <tuple>

namespace {

QString Tr(const char *text)
{
    return QCoreApplication::translate("QVZmonitor", text);
}

#define QVZ_WHERE QStringLiteral("%1:L%2:").arg(QLatin1String(Q_FUNC_INFO)).arg(__LINE__)

// Column 1 of a row leads to the widgets its cells get once it comes near the view.
constexpr int kRoleAgentCells = Qt::UserRole + 20;
constexpr int kRoleAgentLabelEdit = Qt::UserRole + 12;
// The fewest rows from the top of the view whose cell widgets are made; all a table
// gets while it is not shown (a window not shown, a tab behind another), as its
// geometry says nothing of the rows it will show.
constexpr int kCellMinRows = 16;
constexpr int kRowHeight = 35;

const char kSearchStyle[] =
    "QTableView {gridline-color: rgb(76, 76, 76);background-color: rgb(48, 48, 48);}QHeaderView::section{background-"
    "color: #5f8ca3;color:white;}QHeaderView{background-color: #5f8ca3;}";

const char kSettingButtonStyle[] =
    "QPushButton{border-radius: 5px;border: 1px solid rgb(136, 133, 133);padding: 2px 8px;}QPushButton#"
    "SlavesSettingBtn {background-color: rgb(255, 255, 255);}QPushButton#SlavesSettingBtn:hover {background-color: "
    "rgb(145, 151, 166);color: rgb(255, 255, 255);}QPushButton#SlavesSettingBtn:pressed {background-color: rgb(107, "
    "113, 128);}";

// ---- Row order ----
//
// An item of an agent table orders its row by its column's key and, between equal
// keys, by the row's place in the agent list (the route order), that place ascending
// whichever way the column is sorted. No two rows are equal in any column, so the
// toolkit's sort has one result whatever order the rows had before: a fresh draw's
// sort, a click on a header, and the move of a row that takes a new value in place all
// give the same order.

using KeyCompare = int (*)(const QTableWidgetItem &, const QTableWidgetItem &);

// The toolkit's own order of plain items: the display text, locale-aware.
int TextKeyCompare(const QTableWidgetItem &a, const QTableWidgetItem &b)
{
    if (a.QTableWidgetItem::operator<(b))
        return -1;
    return b.QTableWidgetItem::operator<(a) ? 1 : 0;
}

int DataKeyCompare(const QTableWidgetItem &a, const QTableWidgetItem &b)
{
    return QvzCompareSortKeys(a.data(kRoleSortKey), b.data(kRoleSortKey));
}

int AddressKeyCompare(const QTableWidgetItem &a, const QTableWidgetItem &b)
{
    const QString mine = a.data(kRoleSortKey).toString();
    const QString theirs = b.data(kRoleSortKey).toString();
    if (QvzIpKeyLess(mine, theirs))
        return -1;
    return QvzIpKeyLess(theirs, mine) ? 1 : 0;
}

// The settings button's and the check box's columns: the list order alone.
int NoKeyCompare(const QTableWidgetItem &, const QTableWidgetItem &)
{
    return 0;
}

template <class Base, KeyCompare Compare>
class TAgentItem final : public Base
{
public:
    using Base::Base;
    bool operator<(const QTableWidgetItem &other) const override
    {
        const int key = Compare(*this, other);
        if (key != 0)
            return key < 0;
        const int mine = this->data(kRoleAgentCells).toInt();
        const int theirs = other.data(kRoleAgentCells).toInt();
        // A descending sort asks the items the other way round; the list order of
        // equal keys stays ascending, as the stable sort of a fresh draw leaves it.
        // Every sort the table makes (a header click, sorting turned on, a changed
        // row moved) takes its order from the header.
        const QTableWidget *table = this->tableWidget();
        const bool descending = table && table->horizontalHeader()->sortIndicatorOrder() == Qt::DescendingOrder;
        return descending ? theirs < mine : mine < theirs;
    }
};

using CAgentTextItem = TAgentItem<QTableWidgetItem, TextKeyCompare>;
using CAgentDataItem = TAgentItem<QDataSortTableWidgetItem, DataKeyCompare>;
using CAgentAddressItem = TAgentItem<QIPAddressSortTableWidgetItem, AddressKeyCompare>;
using CAgentExcludeItem = TAgentItem<QExcludeSortTableWidgetItem, NoKeyCompare>;

// The roles an agent table's item holds: a row drawn again in place takes each of them
// from a fresh draw's items. An item is given a value only through SetRole, which
// refuses at build time a role that is not listed here.
constexpr int kRowItemRoles[] = {Qt::DisplayRole,   Qt::TextAlignmentRole, Qt::BackgroundRole,  kRoleAgentColumn,
                                 kRoleAgentCells,   kRoleDeviceMac,        kRoleSortKey,        kRoleAgentLabelEdit};

constexpr bool IsRowItemRole(int role)
{
    for (int listed : kRowItemRoles) {
        if (listed == role)
            return true;
    }
    return false;
}

template <int Role>
void SetRole(QTableWidgetItem *item, const QVariant &value)
{
    static_assert(IsRowItemRole(Role), "a role an agent item holds is one a row drawn in place takes again");
    item->setData(Role, value);
}

// A text item: not editable, centred or left as the column says, on the row colour.
QTableWidgetItem *TextItem(const QString &text, int column, Qt::Alignment align, bool coloured, const QColor &colour)
{
    auto *item = new CAgentTextItem();
    SetRole<Qt::DisplayRole>(item, text);
    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    SetRole<kRoleAgentColumn>(item, column);
    if (align)
        SetRole<Qt::TextAlignmentRole>(item, int(align | Qt::AlignVCenter));
    if (coloured)
        SetRole<Qt::BackgroundRole>(item, colour);
    return item;
}

QWidget *CellContainer(QWidget *parent, const QColor &colour)
{
    auto *container = new QWidget(parent);
    auto *layout = new QHBoxLayout(container);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(20);
    layout->setAlignment(Qt::AlignCenter);
    container->setStyleSheet(QStringLiteral("background-color: ") + colour.name() + QLatin1Char(';'));
    return container;
}

// The file of a row's picture: one of ours, or the icon folder's next to the executable.
QString PictureFile(const QString &path)
{
    return QvzIconPicturePath(path, QVZCMN_GetSpecialFolder(SPECIAL_FOLDER_APPLICATION));
}

// Through the program's one picture cache: read once for each version of the file, at
// the size the kind cell shows.
QPixmap CachedPicture(const QString &path)
{
    CQvzPictureCache *pictures = CQvzPictureCache::Shared();
    return pictures ? pictures->Pixmap(PictureFile(path), QSize(kQvzIconPictureWidth, kQvzIconPictureHeight))
                    : QPixmap();
}

} // namespace

CAgentListPane::CAgentListPane(Ui::QVZmonitorClass &form, IAgentListPaneHost &host, QObject *parent)
    : QObject(parent), ui(form), m_host(host)
{
    m_tabs[SLAVES_TAB_LIST].table = ui.tableWidget_Slaves;
    m_tabs[SLAVES_TAB_FWUP].table = ui.tableWidget_Slaves_FwUp;
    m_tabs[SLAVES_TAB_CONFIG].table = ui.tableWidget_Slaves_Config;
    for (int kind = 0; kind < 3; ++kind) {
        QTableWidget *table = m_tabs[kind].table;
        m_normalStyle[kind] = table->styleSheet();
        // The cell widgets of a long table are made for the rows that come into view:
        // on a scroll, a resize and a sort.
        const auto make = [this, kind] { MakeVisibleCells(kind); };
        connect(table->verticalScrollBar(), &QScrollBar::valueChanged, this, make);
        connect(table->verticalScrollBar(), &QScrollBar::rangeChanged, this, make);
        connect(table->model(), &QAbstractItemModel::layoutChanged, this, make);
        // And when a table behind another tab comes into view.
        table->viewport()->installEventFilter(this);
    }
    m_switchedTab = ui.tabWidget_Slaves->currentIndex();
    m_facts = new CQvzViewRedraw(QvzTiming::AgentFactsRedraw, [this](unsigned) { DrawFactsInView(); }, this);
    // A large picture is decoded off this thread: the cells that show it take it once
    // it is there.
    if (CQvzPictureCache *pictures = CQvzPictureCache::Shared())
        connect(pictures, &CQvzPictureCache::Ready, this, &CAgentListPane::PicturesReady);
    // The form's fixed 50 pixels were drawn for a smaller font: the label under each
    // icon is given the room this font and language need, never less than the form's.
    for (QToolButton *button : {ui.toolButtonRefresh_Slaves, ui.toolButton_DispSetting, ui.toolButton_ExportCsv,
                                ui.toolButton_FwUp, ui.toolButton_Config_Apply, ui.toolButton_Config_Save}) {
        button->ensurePolished();
        const QSize hint = button->sizeHint();
        button->setFixedSize(qMax(button->minimumWidth(), hint.width()), qMax(button->minimumHeight(), hint.height()));
    }
}

bool CAgentListPane::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Show || event->type() == QEvent::Resize) {
        for (int kind = 0; kind < 3; ++kind) {
            if (m_tabs[kind].table->viewport() != watched)
                continue;
            if (event->type() == QEvent::Show) {
                if (kind == m_switchedTab) {
                    DrawComingIntoView(kind);
                } else {
                    // A tab switched to shows its page before the tab widget tells of
                    // the switch, whose handler draws it right after: drawn here too,
                    // the list would be rebuilt twice for one click, the first time
                    // with the search word of the tab left. Should no switch follow,
                    // the table is drawn once this pass's events are served.
                    QTimer::singleShot(0, this, [this, kind] {
                        if (m_switchedTab != kind && m_tabs[kind].table->isVisible())
                            DrawComingIntoView(kind);
                    });
                }
            }
            MakeVisibleCells(kind);
        }
    }
    return QObject::eventFilter(watched, event);
}

void CAgentListPane::DrawComingIntoView(int kind, bool switched)
{
    // A table out of view is not drawn at the network's changes, and the agent list is
    // only a copy of the tree and the registry as they were at its last rebuild: facts
    // the registry has read since (a firmware revision, a name) reach no table drawn
    // from it. A table coming into view is therefore drawn from the list rebuilt now,
    // never from one taken at another time. Every way a table comes into view ends
    // here (its page shown with the window, the agent view or a restore, and a tab
    // switch, which also reaches a window not on screen), so none of them can draw
    // from an older copy.
    if (m_tabs[kind].filling)
        return;
    UpdateSlavesInfo();
    StampRetrieved();
    if (switched && kind != SLAVES_TAB_LIST) {
        // A tab switched to starts with no agent marked on it.
        QTableWidget *table = m_tabs[kind].table;
        ClearChkBox_Slaves(kind, table);
        SetChkState_Slaves(kind, table);
    }
    Redraw(kind);
}

CAgentListPane::StTab &CAgentListPane::Tab(int kind)
{
    return m_tabs[kind == SLAVES_TAB_FWUP || kind == SLAVES_TAB_CONFIG ? kind : SLAVES_TAB_LIST];
}

const QList<QByteArray> &CAgentListPane::ShownMacs(int kind) const
{
    return m_tabs[kind == SLAVES_TAB_FWUP || kind == SLAVES_TAB_CONFIG ? kind : SLAVES_TAB_LIST].shown;
}

int CAgentListPane::KindOf(const QTableWidget *table) const
{
    for (int kind = 0; kind < 3; ++kind) {
        if (m_tabs[kind].table == table)
            return kind;
    }
    return -1;
}

// ---- The list ----

int CAgentListPane::UpdateSlavesInfo()
{
    ++m_rebuilds;
    QList<_SlavesInfo> old;
    m_host.GetSlavesInfoList(QVZ_WHERE, __LINE__, &old);
    m_fwupMarks.clear();
    for (const _SlavesInfo &info : qAsConst(old))
        m_fwupMarks.insert(info.mac, info.fwupCheck);
    m_configMarks.clear();
    for (const _SlavesInfo &info : qAsConst(old))
        m_configMarks.insert(info.mac, info.configCheck);
    QList<_SlavesInfo> list;
    SearchBaseDevice(&list);
    // The order depends on the routes alone: while they stay as they were, so does the
    // order, and a chain a thousand switches deep is not read again at every update.
    QStringList routes;
    routes.reserve(list.size());
    for (const _SlavesInfo &info : qAsConst(list))
        routes.append(info.route);
    const QList<int> &order = m_routeOrder.Of(routes);
    QList<_SlavesInfo> sorted;
    sorted.reserve(list.size());
    for (int i : order)
        sorted.append(list.at(i));
    m_host.SetSlavesInfoList(QVZ_WHERE, __LINE__, &sorted);
    return 0;
}

void CAgentListPane::SearchBaseDevice(QList<_SlavesInfo> *list)
{
    CNetworkManager *network = m_host.Network();
    CModelInfo *registry = m_host.Registry();
    if (!network || !registry)
        return;
    QList<CCompareMatchInfo> rows;
    network->GetNetworkTreeInfo(rows);
    // Every device's kind read at once: the walk asks it of each of the tree's devices,
    // terminals included. A switch or access point the Dante layer names is Dante's.
    CModelInfo::StTreeKinds kinds = registry->ReadTreeKinds();
    QHash<QByteArray, bool> agents;
    const auto isAgent = [registry, &kinds, &agents](const QByteArray &mac) {
        if (mac.size() != 6 || !QVZCMN_IsEnableMacAddress(mac))
            return false;
        const CModelInfo::StTreeKind *kind = kinds.records.Find(QvzMacValue(mac));
        if (!kind || !QvzIsAgentType(kind->type))
            return false;
        if (!kinds.dante)
            return true;
        auto it = agents.constFind(mac);
        if (it == agents.constEnd())
            it = agents.insert(mac, registry->IsDanteDevice(mac) != 0);
        return *it;
    };
    const auto portText = [registry](const QByteArray &parent, quint32 port) {
        return QVZCMN_PortNumToStr(registry, parent, port);
    };
    const QList<StAgentPlace> places = QvzWalkAgentRoutes(rows, m_host.GetSelectIFMacAddr(), isAgent, portText);
    for (const StAgentPlace &place : places)
        CreateDispListSlaves(list, place.mac, place.status, place.route);
}

void CAgentListPane::CreateDispListSlaves(QList<_SlavesInfo> *list, const QByteArray &mac, ENetWorkStatus status,
                                          const QString &route)
{
    StAgentFacts facts;
    if (CModelInfo *registry = m_host.Registry()) {
        registry->GetModelLabelInfo(mac, facts.label);
        registry->GetModelDataInfo(mac, facts.data);
        registry->GetModelDetailInfo(mac, facts.detail);
    }
    if (CSnapshot *snapshot = m_host.Snapshot()) {
        CModelCommentInfo comment;
        snapshot->GetModelCommentInfo(mac, comment);
        facts.comment = comment.GetModelComment();
    }
    for (const _PingThreadInfo *ping : m_host.KeepAlivePingThreads()) {
        if (ping && ping->MacAddr == mac && !ping->IpAddr.isEmpty()) {
            facts.keepAliveIp = ping->IpAddr;
            break;
        }
    }
    list->append(QvzMakeAgentRecord({mac, status, route}, facts, m_fwupMarks, m_configMarks));
}

// ---- Tables ----

int CAgentListPane::InitTable(int kind)
{
    StTab &tab = Tab(kind);
    QTableWidget *table = tab.table;
    ClearTable(kind);
    table->clear();
    int count = 0;
    const StAgentColumn *columns = QvzAgentColumns(kind, &count);
    table->setColumnCount(count);
    QStringList headers;
    for (int i = 0; i < count; ++i) {
        headers.append(*columns[i].header ? Tr(columns[i].header) : QString());
        table->setColumnWidth(i, columns[i].width);
    }
    table->setHorizontalHeaderLabels(headers);
    if (kind == SLAVES_TAB_LIST) {
        // The address shares its cell with the browser button: the column takes the
        // longest address whole beside it, whatever the font.
        QWidget *probe = m_host.AgentAddressCell(QByteArray(), QStringLiteral("255.255.255.255"), false, QColor());
        probe->ensurePolished();
        const int needed =
            probe->sizeHint().width() + 2 * table->style()->pixelMetric(QStyle::PM_FocusFrameHMargin);
        delete probe;
        if (needed > table->columnWidth(8))
            table->setColumnWidth(8, needed);
        table->setItemDelegateForColumn(11, &elideLeftItem);
    } else if (kind == SLAVES_TAB_CONFIG) {
        table->setItemDelegateForColumn(6, &elideLeftItem);
    }
    table->setAutoScroll(false);
    tab.row = 0;
    tab.column = 0;
    return 0;
}

int CAgentListPane::InitList_Slaves()
{
    return InitTable(SLAVES_TAB_LIST);
}

int CAgentListPane::InitList_Slaves_FwUp()
{
    return InitTable(SLAVES_TAB_FWUP);
}

int CAgentListPane::InitList_Slaves_Config()
{
    return InitTable(SLAVES_TAB_CONFIG);
}

void CAgentListPane::ClearTable(int kind)
{
    StTab &tab = Tab(kind);
    QTableWidget *table = tab.table;
    for (int row = 0; row < table->rowCount(); ++row)
        RemoveRowWidgets(kind, row);
    table->clearContents();
    table->setRowCount(0);
    tab.cells.clear();
    tab.plans.clear();
    tab.drawn = false;
}

void CAgentListPane::ClearList_Slaves()
{
    ClearTable(SLAVES_TAB_LIST);
}

void CAgentListPane::ClearList_Slaves_FwUp()
{
    ClearTable(SLAVES_TAB_FWUP);
}

void CAgentListPane::ClearList_Slaves_Config()
{
    ClearTable(SLAVES_TAB_CONFIG);
}

bool CAgentListPane::JdgDispData_Slaves(const _SlavesInfo &info, int kind)
{
    return QvzAgentPassesSearch(info, kind, m_searchWord, m_host.AgentColumnsShown());
}

void CAgentListPane::BeginRedraw(int kind, int rows)
{
    StTab &tab = Tab(kind);
    ClearTable(kind);
    tab.filling = true;
    tab.table->setRowCount(rows);
    tab.table->setSortingEnabled(false);
    tab.table->blockSignals(true);
    tab.shown.clear();
    QLabel *label = kind == SLAVES_TAB_FWUP ? ui.labelSearchDisp_2
        : kind == SLAVES_TAB_CONFIG         ? ui.labelSearchDisp_3
                                            : ui.labelSearchDisp_1;
    if (!m_searchWord.isEmpty()) {
        tab.table->setStyleSheet(QLatin1String(kSearchStyle));
        label->setText(Tr(QT_TRANSLATE_NOOP("QVZmonitor", "検索結果を表示中")));
    } else {
        tab.table->setStyleSheet(m_normalStyle[kind]);
        label->setText(QString());
    }
}

// The tab's count line, and the widgets of the rows in view.
void CAgentListPane::ShowCountsAndCells(int kind)
{
    if (kind == SLAVES_TAB_LIST)
        createListTargetCountText();
    else if (kind == SLAVES_TAB_FWUP)
        createFwupTargetCountText();
    else
        createConfigExecTargetCountText();
    MakeVisibleCells(kind);
}

void CAgentListPane::EndRedraw(int kind, int drawn)
{
    StTab &tab = Tab(kind);
    QTableWidget *table = tab.table;
    table->blockSignals(false);
    table->setRowCount(drawn);
    table->setSortingEnabled(true);
    tab.filling = false;
    const int lastColumn = table->columnCount() - 1;
    if (tab.column > lastColumn)
        tab.column = lastColumn;
    if (drawn == 0)
        tab.row = 0;
    else if (tab.row > drawn - 1)
        tab.row = drawn - 1;
    const int row = tab.row;
    const int column = tab.column;
    if (drawn > 0)
        table->setCurrentCell(row, column);
    tab.row = row;
    tab.column = column;
    ShowCountsAndCells(kind);
}

// ---- Row plans ----
//
// A redraw first plans every row the tab shows: the record and every look its cells
// are made from. The table is built anew only when the rows shown, their order, the
// search word or the shown columns differ from the last draw; otherwise only the rows
// whose plan changed get new cells. While switches answer one after another, each
// network update so costs what arrived, not a redraw of every row.

namespace {

// Every field of a record and of a row's looks, in their declaration order, so two
// plans are equal only when nothing a row is drawn from differs.
auto Fields(const _SlavesInfo &a)
{
    return std::tie(a.fwupCheck, a.configCheck, a.route, a.sysName, a.label, a.serialNum, a.modelName, a.macText,
                    a.ipAddr, a.fwRev, a.configApplyTime, a.configApplyFile, a.comment, a.mac, a.status);
}

} // namespace

bool CAgentListPane::StRowPlan::operator==(const StRowPlan &other) const
{
    const auto looks = [](const StRowPlan &plan) {
        const StRowCells &c = plan.cells;
        return std::tie(c.mac, c.coloured, c.colour, c.icon, c.address, c.button, c.checked, plan.noRevision);
    };
    return Fields(info) == Fields(other.info) && looks(*this) == looks(other);
}

bool CAgentListPane::PlanRow(int kind, const _SlavesInfo &info, const QvzAgentColumnsShown &shown, StRowPlan *plan)
{
    CModelInfo *registry = m_host.Registry();
    CAddDeviceInfoManager *catalogue = CAddDeviceInfoManager::getInstance();
    if (kind == SLAVES_TAB_LIST && !QvzAgentPassesSearch(info, kind, m_searchWord, shown))
        return false;
    CModelLabelInfo label;
    CModelDetailInfo detail;
    if (registry) {
        registry->GetModelLabelInfo(info.mac, label);
        if (kind == SLAVES_TAB_FWUP)
            registry->GetModelDetailInfo(info.mac, detail);
    }
    QColor colour = QvzTableBackground();
    const bool coloured = m_host.IsChangeColor(info.mac, label.GetSnapShotUse(), info.status, colour);
    if (kind == SLAVES_TAB_FWUP) {
        if ((coloured && info.status == NETWORK_STATUS_LACK) || info.route == QvzNoRoute() || info.fwRev.isEmpty()
            || !QvzAgentPassesSearch(info, kind, m_searchWord, shown))
            return false;
    } else if (kind == SLAVES_TAB_CONFIG) {
        if ((coloured && info.status == NETWORK_STATUS_LACK) || info.route == QvzNoRoute()
            || !QvzAgentPassesSearch(info, kind, m_searchWord, shown))
            return false;
    }
    const auto model = static_cast<EModelNameType>(registry ? registry->GetModelNameType(info.mac) : 0);
    if (kind == SLAVES_TAB_FWUP) {
        const int transfer = QVZCMN_JdgBulkTran(detail.GetFirmwareRevision(), info.mac, registry);
        if (!(transfer == 0 || (transfer == 1 && catalogue->isFirmwareConfigVisible(model))))
            return false;
    } else if (kind == SLAVES_TAB_CONFIG && !catalogue->getAPFileSaveApply(model)) {
        return false;
    }
    plan->info = info;
    StRowCells &cells = plan->cells;
    cells.mac = info.mac;
    cells.coloured = coloured;
    cells.colour = colour;
    cells.icon = m_host.GetPathIcon(info.mac);
    if (kind == SLAVES_TAB_LIST) {
        cells.address = info.ipAddr;
        cells.button = catalogue->isBaseConfigButtonVisible(model)
            && (!coloured || info.status == NETWORK_STATUS_PORT_UNMATCH || info.status == NETWORK_STATUS_UNKNOW);
        plan->noRevision = model == 0 || model == MODELNAME_DANTE || model == MODELNAME_UNKNOWN;
    } else {
        cells.checked = kind == SLAVES_TAB_FWUP ? info.fwupCheck : info.configCheck;
    }
    return true;
}

namespace {

// Every item carries its row's place in the list, the order of its equal keys; the
// route item's is also how a row finds its cell record.
void SetRowPlace(const std::array<QTableWidgetItem *, 13> &items, int index)
{
    for (QTableWidgetItem *item : items) {
        if (item)
            SetRole<kRoleAgentCells>(item, index);
    }
}

} // namespace

CAgentListPane::StRowItems CAgentListPane::MakeRowItems(int kind, int index, const StRowPlan &plan)
{
    StRowItems items{};
    const _SlavesInfo &info = plan.info;
    const bool coloured = plan.cells.coloured;
    const QColor &colour = plan.cells.colour;

    items[1] = TextItem(info.route, 1, Qt::AlignCenter, coloured, colour);
    auto *kindItem = new CAgentDataItem();
    SetRole<kRoleDeviceMac>(kindItem, info.mac);
    SetRole<kRoleSortKey>(kindItem, QFileInfo(plan.cells.icon).fileName());
    if (kind != SLAVES_TAB_LIST) {
        // The cells the firmware and CONFIG tabs share: the route (which carries the
        // row's cell record), the kind's picture key, the name and the model name; and
        // under the check box an item that sorts its column by the list order.
        auto *box = new CAgentExcludeItem();
        box->setFlags(box->flags() & ~Qt::ItemIsEditable);
        items[0] = box;
        items[2] = kindItem;
        QTableWidgetItem *name = TextItem(QvzAgentShownName(info), 3, {}, true, colour);
        SetRole<kRoleDeviceMac>(name, info.mac);
        items[3] = name;
        items[4] = TextItem(info.modelName, 4, Qt::AlignLeft, true, colour);
        if (kind == SLAVES_TAB_FWUP) {
            items[5] = TextItem(info.fwRev, 5, Qt::AlignLeft, true, colour);
        } else {
            items[5] = TextItem(info.configApplyTime, 5, Qt::AlignLeft, true, colour);
            items[6] = TextItem(info.configApplyFile, 6, Qt::AlignLeft, true, colour);
        }
        SetRowPlace(items, index);
        return items;
    }
    auto *button = new CAgentExcludeItem();
    button->setFlags(button->flags() & ~Qt::ItemIsEditable);
    SetRole<kRoleAgentColumn>(button, 0);
    if (coloured)
        SetRole<Qt::BackgroundRole>(button, colour);
    items[0] = button;
    SetRole<kRoleAgentColumn>(kindItem, 2);
    if (coloured)
        SetRole<Qt::BackgroundRole>(kindItem, colour);
    items[2] = kindItem;
    items[3] = TextItem(info.sysName, 3, Qt::AlignLeft, coloured, colour);
    QTableWidgetItem *labelItem = TextItem(info.label, 4, {}, coloured, colour);
    SetRole<kRoleDeviceMac>(labelItem, info.mac);
    SetRole<kRoleAgentLabelEdit>(labelItem, 0);
    items[4] = labelItem;
    items[5] = TextItem(info.serialNum, 5, Qt::AlignCenter, coloured, colour);
    items[6] = TextItem(info.modelName, 6, Qt::AlignLeft, coloured, colour);
    items[7] = TextItem(info.macText, 7, Qt::AlignCenter, coloured, colour);
    auto *address = new CAgentAddressItem();
    SetRole<kRoleAgentColumn>(address, 8);
    SetRole<kRoleSortKey>(address, info.ipAddr);
    if (coloured)
        SetRole<Qt::BackgroundRole>(address, colour);
    items[8] = address;
    items[9] = TextItem(plan.noRevision ? QStringLiteral("-") : info.fwRev, 9, Qt::AlignLeft, coloured, colour);
    items[10] = TextItem(info.configApplyTime, 10, Qt::AlignLeft, coloured, colour);
    items[11] = TextItem(info.configApplyFile, 11, Qt::AlignLeft, coloured, colour);
    QTableWidgetItem *comment = TextItem(info.comment, 12, {}, coloured, colour);
    SetRole<kRoleDeviceMac>(comment, info.mac);
    SetRole<kRoleAgentLabelEdit>(comment, 0);
    items[12] = comment;
    SetRowPlace(items, index);
    return items;
}

void CAgentListPane::FillRow(int kind, int row, int index, const StRowPlan &plan)
{
    StTab &tab = m_tabs[kind];
    tab.cells[static_cast<size_t>(index)] = plan.cells;
    const StRowItems items = MakeRowItems(kind, index, plan);
    for (int column = 0; column < static_cast<int>(items.size()); ++column) {
        if (items[static_cast<size_t>(column)])
            tab.table->setItem(row, column, items[static_cast<size_t>(column)]);
    }
    tab.table->setRowHeight(row, kRowHeight);
}

// A row drawn again where it stands: its items take the values a fresh draw gives them
// in place, so a table sorted by a column moves that row alone, and the others are not
// touched.
void CAgentListPane::RefillRow(int kind, QTableWidgetItem *anchor, int index, const StRowPlan &plan)
{
    StTab &tab = m_tabs[kind];
    QTableWidget *table = tab.table;
    RemoveRowWidgets(kind, anchor->row());
    tab.cells[static_cast<size_t>(index)] = plan.cells;
    // The row's items are taken before any of them changes: a new value in the column
    // the table is sorted by moves the row, its items with it, and a row number read
    // before that would name another agent's row.
    StRowItems current{};
    const int row = anchor->row();
    for (int column = 0; column < table->columnCount() && column < static_cast<int>(current.size()); ++column)
        current[static_cast<size_t>(column)] = table->item(row, column);
    const StRowItems items = MakeRowItems(kind, index, plan);
    for (size_t column = 0; column < items.size(); ++column) {
        std::unique_ptr<QTableWidgetItem> fresh(items[column]);
        QTableWidgetItem *item = current[column];
        if (!fresh)
            continue;
        if (!item) {
            table->setItem(anchor->row(), static_cast<int>(column), fresh.release());
            continue;
        }
        if (item->flags() != fresh->flags())
            item->setFlags(fresh->flags());
        for (int role : kRowItemRoles) {
            const QVariant value = fresh->data(role);
            if (item->data(role) != value)
                item->setData(role, value);
        }
    }
}

void CAgentListPane::RemoveRowWidgets(int kind, int row)
{
    StTab &tab = m_tabs[kind];
    const int index = CellIndex(kind, row);
    if (index < 0 || !tab.cells.at(static_cast<size_t>(index)).made)
        return;
    const QList<int> widgetColumns = kind == SLAVES_TAB_LIST ? QList<int>{0, 2, 8} : QList<int>{0, 2};
    for (int column : widgetColumns) {
        QWidget *widget = tab.table->cellWidget(row, column);
        tab.table->removeCellWidget(row, column);
        delete widget;
    }
}

int CAgentListPane::Redraw(int kind)
{
    StTab &tab = m_tabs[kind];
    QList<_SlavesInfo> list;
    m_host.GetSlavesInfoList(QVZ_WHERE, __LINE__, &list);
    const QvzAgentColumnsShown shown = m_host.AgentColumnsShown();
    std::vector<StRowPlan> plans;
    plans.reserve(static_cast<size_t>(list.size()));
    for (const _SlavesInfo &info : qAsConst(list)) {
        StRowPlan plan;
        if (PlanRow(kind, info, shown, &plan))
            plans.push_back(std::move(plan));
    }
    const bool sameRows = tab.drawn && tab.drawnWord == m_searchWord && tab.drawnColumns == shown
        && tab.plans.size() == plans.size() && tab.table->rowCount() == static_cast<int>(plans.size())
        && std::equal(plans.cbegin(), plans.cend(), tab.plans.cbegin(),
                      [](const StRowPlan &a, const StRowPlan &b) { return a.info.mac == b.info.mac; });
    if (sameRows) {
        UpdateChangedRows(kind, plans);
    } else {
        BeginRedraw(kind, static_cast<int>(plans.size()));
        tab.cells.resize(plans.size());
        if (kind == SLAVES_TAB_LIST && !plans.empty()) {
            // A redraw that draws nothing leaves the columns as they were.
            for (int column = 0; column < 13; ++column)
                tab.table->setColumnHidden(column, !shown[static_cast<size_t>(column)]);
        }
        for (size_t i = 0; i < plans.size(); ++i) {
            tab.shown.append(plans[i].info.mac);
            FillRow(kind, static_cast<int>(i), static_cast<int>(i), plans[i]);
        }
        EndRedraw(kind, static_cast<int>(plans.size()));
        tab.drawn = true;
        tab.drawnWord = m_searchWord;
        tab.drawnColumns = shown;
    }
    tab.plans = std::move(plans);
    return 0;
}

// The same rows in the same order: only those whose plan changed get new cells, where
// they stand now (a sort by a column may have moved them).
void CAgentListPane::UpdateChangedRows(int kind, const std::vector<StRowPlan> &plans)
{
    StTab &tab = m_tabs[kind];
    QTableWidget *table = tab.table;
    std::vector<size_t> changed;
    for (size_t i = 0; i < plans.size(); ++i) {
        if (!(plans[i] == tab.plans[i]))
            changed.push_back(i);
    }
    if (!changed.empty()) {
        // Each row is found by the item that carries its cell record (column 1, which
        // an update changes in place): a row moved by the sort of an earlier one is
        // still found.
        std::vector<QTableWidgetItem *> anchors(plans.size(), nullptr);
        for (int row = 0; row < table->rowCount(); ++row) {
            const int index = CellIndex(kind, row);
            if (index >= 0)
                anchors[static_cast<size_t>(index)] = table->item(row, 1);
        }
        tab.filling = true;
        table->blockSignals(true);
        for (size_t i : changed) {
            if (anchors[i])
                RefillRow(kind, anchors[i], static_cast<int>(i), plans[i]);
        }
        table->blockSignals(false);
        tab.filling = false;
    }
    ShowCountsAndCells(kind);
}

int CAgentListPane::DispList_Slaves()
{
    return Redraw(SLAVES_TAB_LIST);
}

int CAgentListPane::DispList_Slaves_FwUp()
{
    return Redraw(SLAVES_TAB_FWUP);
}

int CAgentListPane::DispList_Slaves_Config()
{
    return Redraw(SLAVES_TAB_CONFIG);
}

void CAgentListPane::PicturesReady(const QStringList &files)
{
    for (int kind = 0; kind < 3; ++kind) {
        StTab &tab = Tab(kind);
        for (int row = 0; row < tab.table->rowCount(); ++row) {
            const int index = CellIndex(kind, row);
            if (index < 0)
                continue;
            const StRowCells &cells = tab.cells.at(static_cast<size_t>(index));
            if (!cells.made || !files.contains(PictureFile(cells.icon)))
                continue;
            if (auto *picture = qobject_cast<QLabel *>(tab.table->cellWidget(row, 2)))
                picture->setPixmap(CachedPicture(cells.icon));
        }
    }
}

int CAgentListPane::CellIndex(int kind, int row) const
{
    const StTab &tab = m_tabs[kind];
    const QTableWidgetItem *item = tab.table->item(row, 1);
    bool ok = false;
    const int index = item ? item->data(kRoleAgentCells).toInt(&ok) : -1;
    return ok && index >= 0 && index < static_cast<int>(tab.cells.size()) ? index : -1;
}

void CAgentListPane::MakeVisibleCells(int kind)
{
    StTab &tab = Tab(kind);
    QTableWidget *table = tab.table;
    if (tab.filling || table->rowCount() == 0)
        return;
    int first = table->rowAt(0);
    if (first < 0)
        first = 0;
    // Below the last row, the view shows every row from the first on.
    int last = table->isVisible() ? table->rowAt(table->viewport()->height() - 1) : first;
    if (last < 0)
        last = table->rowCount() - 1;
    last = qMin(table->rowCount() - 1, qMax(last, first + kCellMinRows - 1));
    for (int row = first; row <= last; ++row)
        MakeRowCells(kind, row);
}

void CAgentListPane::MakeRowCells(int kind, int row)
{
    StTab &tab = Tab(kind);
    const int index = CellIndex(kind, row);
    if (index < 0 || tab.cells.at(static_cast<size_t>(index)).made)
        return;
    StRowCells &cells = tab.cells[static_cast<size_t>(index)];
    cells.made = true;
    QTableWidget *table = tab.table;
    auto *picture = new QLabel();
    picture->setPixmap(CachedPicture(cells.icon));
    picture->setAlignment(Qt::AlignCenter);
    picture->setStyleSheet(QStringLiteral("background-color: ") + cells.colour.name() + QLatin1Char(';'));
    table->setCellWidget(row, 2, picture);
    if (kind == SLAVES_TAB_LIST) {
        if (cells.button)
            table->setCellWidget(row, 0, AddSlavesSettingBtnCell(cells.mac, cells.colour));
        QWidget *address = m_host.AgentAddressCell(cells.mac, cells.address, cells.coloured, cells.colour);
        if (!cells.coloured)
            address->setStyleSheet(QStringLiteral("background-color: rgb(48, 48, 48); color: white"));
        table->setCellWidget(row, 8, address);
    } else {
        QWidget *box = AddSlavesChkBoxCell(cells.mac, table, kind, cells.colour);
        if (auto *check = box->findChild<QCheckBox *>())
            check->setChecked(cells.checked);
        table->setCellWidget(row, 0, box);
    }
}

QWidget *CAgentListPane::AddSlavesSettingBtnCell(const QByteArray &mac, const QColor &colour)
{
    QWidget *container = CellContainer(m_host.DialogParent(), colour);
    auto *button = new QPushButton(Tr(QT_TRANSLATE_NOOP("QVZmonitor", "設定")), container);
    button->setObjectName(QStringLiteral("SlavesSettingBtn"));
    button->setPalette(ui.tableWidget_Slaves->palette());
    button->setAccessibleName(QvzCellNameFromMac(mac));
    button->setStyleSheet(QLatin1String(kSettingButtonStyle));
    button->setFont(QFont(QStringLiteral("Meiryo UI")));
    button->setEnabled(true);
    container->layout()->addWidget(button);
    connect(button, &QPushButton::clicked, this, [this, button] { m_host.AgentSettingsButtonClicked(button); });
    return container;
}

QWidget *CAgentListPane::AddSlavesChkBoxCell(const QByteArray &mac, QTableWidget *table, int kind,
                                             const QColor &colour)
{
    QWidget *container = CellContainer(m_host.DialogParent(), colour);
    // The row colour is for the cell only: given to the box too, it would paint the
    // box's square in the dark row colour, and an empty box would not be seen.
    container->setStyleSheet(QStringLiteral(".QWidget { background-color: ") + colour.name() + QStringLiteral("; }"));
    auto *box = new QCheckBox(container);
    box->setObjectName(QStringLiteral("SlavesCheckbox"));
    QPalette palette = table->palette();
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::Base, Qt::white);
        palette.setColor(group, QPalette::Text, Qt::black);
    }
    box->setPalette(palette);
    box->setAccessibleName(QvzCellNameFromMac(mac));
    box->setChecked(GetChkState_Slaves(mac, kind));
    box->setEnabled(true);
    container->layout()->addWidget(box);
    if (kind == SLAVES_TAB_CONFIG)
        connect(box, &QCheckBox::clicked, this, [this] { on_checkboxSlavesConfigExec_btnClicked(); });
    else
        connect(box, &QCheckBox::clicked, this, [this] { on_checkboxSlavesExec_btnClicked(); });
    return container;
}

bool CAgentListPane::RowBoxChecked(int kind, int row) const
{
    const StTab &tab = m_tabs[kind];
    if (QWidget *cell = tab.table->cellWidget(row, 0)) {
        if (const auto *box = cell->findChild<QCheckBox *>())
            return box->isChecked();
    }
    const int index = CellIndex(kind, row);
    return index >= 0 && tab.cells.at(static_cast<size_t>(index)).checked;
}

void CAgentListPane::SetRowBox(int kind, int row, bool on)
{
    StTab &tab = m_tabs[kind];
    if (QWidget *cell = tab.table->cellWidget(row, 0)) {
        if (auto *box = cell->findChild<QCheckBox *>())
            box->setChecked(on);
    }
    const int index = CellIndex(kind, row);
    if (index >= 0)
        tab.cells[static_cast<size_t>(index)].checked = on;
}

// ---- Search ----

void CAgentListPane::SetSearchWordSlaves(int kind)
{
    switch (kind) {
    case SLAVES_TAB_LIST:
        m_searchWord = ui.lineEdit_Search->text();
        DispList_Slaves();
        break;
    case SLAVES_TAB_FWUP:
        m_searchWord = ui.lineEdit_Search_FwUp->text();
        DispList_Slaves_FwUp();
        break;
    case SLAVES_TAB_CONFIG:
        m_searchWord = ui.lineEdit_Search_Config->text();
        DispList_Slaves_Config();
        break;
    default:
        break;
    }
}

void CAgentListPane::on_pushButton_Search()
{
    m_searchWord = ui.lineEdit_Search->text();
    DispSlaves(true);
}

void CAgentListPane::on_pushButton_Search_FwUp()
{
    m_searchWord = ui.lineEdit_Search_FwUp->text();
    DispList_Slaves_FwUp();
}

void CAgentListPane::on_pushButton_Search_Config()
{
    m_searchWord = ui.lineEdit_Search_Config->text();
    DispList_Slaves_Config();
}

void CAgentListPane::RedrawAfterSearch(int kind)
{
    if (kind == SLAVES_TAB_LIST)
        DispSlaves(true);
    else if (kind == SLAVES_TAB_FWUP)
        DispList_Slaves_FwUp();
    else
        DispList_Slaves_Config();
}

void CAgentListPane::on_pushButton_Search_Del()
{
    if (ui.lineEdit_Search->text().isEmpty() && !m_searchWord.isEmpty()) {
        m_searchWord.clear();
        RedrawAfterSearch(SLAVES_TAB_LIST);
    }
}

void CAgentListPane::on_pushButton_Search_Del_FwUp()
{
    if (ui.lineEdit_Search_FwUp->text().isEmpty() && !m_searchWord.isEmpty()) {
        m_searchWord.clear();
        RedrawAfterSearch(SLAVES_TAB_FWUP);
    }
}

void CAgentListPane::on_pushButton_Search_Del_Config()
{
    if (ui.lineEdit_Search_Config->text().isEmpty() && !m_searchWord.isEmpty()) {
        m_searchWord.clear();
        RedrawAfterSearch(SLAVES_TAB_CONFIG);
    }
}

int CAgentListPane::DispSlaves(bool stamp)
{
    if (stamp)
        StampRetrieved();
    return DispList_Slaves();
}

void CAgentListPane::StampRetrieved()
{
    ui.labelGetDateTime_Slaves->setText(QLocale::system().toString(QDateTime::currentDateTime(), QLocale::LongFormat));
}

void CAgentListPane::RefreshAfterTree()
{
    // The tables out of view are not drawn at every change of the network: at a large
    // network's first appearance the three cost more than the tree itself, and at
    // most one of them is seen at a time. Each is drawn from the model of the moment
    // it comes into view (DrawComingIntoView).
    UpdateSlavesInfo();
    StampRetrieved();
    for (int kind : {SLAVES_TAB_LIST, SLAVES_TAB_CONFIG, SLAVES_TAB_FWUP}) {
        if (m_tabs[kind].table->isVisible())
            Redraw(kind);
    }
}

void CAgentListPane::RegistryFactsChanged()
{
    m_facts->Ask();
}

void CAgentListPane::DrawFactsInView()
{
    // The agent list is a copy of the registry taken at its last rebuild, and the
    // network may not change again for long after the registry has read a switch's
    // name or firmware revision: without this, a table in view would go on showing
    // the copy (a firmware tab without the agents whose revision came later).
    QList<int> inView;
    for (int kind : {SLAVES_TAB_LIST, SLAVES_TAB_FWUP, SLAVES_TAB_CONFIG}) {
        if (m_tabs[kind].table->isVisible() && !m_tabs[kind].filling)
            inView.append(kind);
    }
    if (inView.isEmpty())
        return;
    QList<_SlavesInfo> before;
    m_host.GetSlavesInfoList(QVZ_WHERE, __LINE__, &before);
    UpdateSlavesInfo();
    QList<_SlavesInfo> after;
    m_host.GetSlavesInfoList(QVZ_WHERE, __LINE__, &after);
    const bool same = std::equal(before.cbegin(), before.cend(), after.cbegin(), after.cend(),
                                 [](const _SlavesInfo &a, const _SlavesInfo &b) { return Fields(a) == Fields(b); });
    if (!same)
        StampRetrieved();
    // Each table compares what it would draw with what it shows, and draws the rows
    // that differ only.
    for (int kind : qAsConst(inView))
        Redraw(kind);
}

void CAgentListPane::UpdateSlaveList()
{
    UpdateSlavesInfo();
    DispSlaves(true);
    DispList_Slaves_FwUp();
    DispList_Slaves_Config();
}

// ---- Marks and counts ----

void CAgentListPane::SetChkState_Slaves(int kind, QTableWidget *table)
{
    if ((kind != SLAVES_TAB_FWUP && kind != SLAVES_TAB_CONFIG) || !table || KindOf(table) != kind)
        return;
    QList<_SlavesInfo> list;
    m_host.GetSlavesInfoList(QVZ_WHERE, __LINE__, &list);
    QHash<QByteArray, QList<int>> byMac;
    for (int i = 0; i < list.size(); ++i)
        byMac[list.at(i).mac].append(i);
    const StTab &tab = m_tabs[kind];
    for (int row = 0; row < table->rowCount(); ++row) {
        const int index = CellIndex(kind, row);
        if (index < 0)
            continue;
        const bool checked = RowBoxChecked(kind, row);
        for (int i : byMac.value(tab.cells.at(static_cast<size_t>(index)).mac)) {
            _SlavesInfo &info = list[i];
            // A missing agent keeps its mark: no tab shows it.
            if (info.route == QvzNoRoute())
                continue;
            (kind == SLAVES_TAB_FWUP ? info.fwupCheck : info.configCheck) = checked;
        }
    }
    m_host.SetSlavesInfoList(QVZ_WHERE, __LINE__, &list);
}

bool CAgentListPane::GetChkState_Slaves(const QByteArray &mac, int kind)
{
    if (kind != SLAVES_TAB_FWUP && kind != SLAVES_TAB_CONFIG)
        return false;
    QList<_SlavesInfo> list;
    m_host.GetSlavesInfoList(QVZ_WHERE, __LINE__, &list);
    bool checked = false;
    for (const _SlavesInfo &info : qAsConst(list)) {
        if (info.mac == mac)
            checked = kind == SLAVES_TAB_FWUP ? info.fwupCheck : info.configCheck;
    }
    return checked;
}

unsigned CAgentListPane::Get_CheckedNum_Slaves(int kind)
{
    QList<_SlavesInfo> list;
    m_host.GetSlavesInfoList(QVZ_WHERE, __LINE__, &list);
    return QvzAgentCheckedCount(list, kind);
}

void CAgentListPane::SetAllChkState_Slaves(bool on, int kind, QTableWidget *table)
{
    if ((kind != SLAVES_TAB_FWUP && kind != SLAVES_TAB_CONFIG) || !table || KindOf(table) != kind)
        return;
    QList<_SlavesInfo> list;
    m_host.GetSlavesInfoList(QVZ_WHERE, __LINE__, &list);
    QSet<QByteArray> listed;
    for (const _SlavesInfo &info : qAsConst(list))
        listed.insert(info.mac);
    const StTab &tab = m_tabs[kind];
    const QSet<QByteArray> shown(tab.shown.cbegin(), tab.shown.cend());
    for (int row = 0; row < table->rowCount(); ++row) {
        const int index = CellIndex(kind, row);
        if (index < 0)
            continue;
        const QByteArray &mac = tab.cells.at(static_cast<size_t>(index)).mac;
        if (shown.contains(mac) && listed.contains(mac))
            SetRowBox(kind, row, on);
    }
}

void CAgentListPane::ClearChkBox_Slaves(int kind, QTableWidget *table)
{
    if ((kind != SLAVES_TAB_FWUP && kind != SLAVES_TAB_CONFIG) || !table || KindOf(table) != kind)
        return;
    for (int row = 0; row < table->rowCount(); ++row)
        SetRowBox(kind, row, false);
}

QString CAgentListPane::createListTargetCountText()
{
    const QString text = QvzAgentCountText(m_tabs[SLAVES_TAB_LIST].shown.size(), 0, false);
    ui.labelDispSlaveNum_List->setText(text);
    return text;
}

QString CAgentListPane::createFwupTargetCountText()
{
    SetChkState_Slaves(SLAVES_TAB_FWUP, ui.tableWidget_Slaves_FwUp);
    const QString text =
        QvzAgentCountText(m_tabs[SLAVES_TAB_FWUP].shown.size(), Get_CheckedNum_Slaves(SLAVES_TAB_FWUP), true);
    ui.labelDispSlaveNum->setText(text);
    return text;
}

QString CAgentListPane::createConfigExecTargetCountText()
{
    SetChkState_Slaves(SLAVES_TAB_CONFIG, ui.tableWidget_Slaves_Config);
    const QString text =
        QvzAgentCountText(m_tabs[SLAVES_TAB_CONFIG].shown.size(), Get_CheckedNum_Slaves(SLAVES_TAB_CONFIG), true);
    ui.labelDispSlaveNum_Config->setText(text);
    return text;
}

void CAgentListPane::on_pushButton_AllChk_clicked()
{
    SetAllChkState_Slaves(true, SLAVES_TAB_FWUP, ui.tableWidget_Slaves_FwUp);
    createFwupTargetCountText();
}

void CAgentListPane::on_pushButton_AllRelease_clicked()
{
    SetAllChkState_Slaves(false, SLAVES_TAB_FWUP, ui.tableWidget_Slaves_FwUp);
    createFwupTargetCountText();
}

void CAgentListPane::on_pushButton_AllChk_Config_clicked()
{
    SetAllChkState_Slaves(true, SLAVES_TAB_CONFIG, ui.tableWidget_Slaves_Config);
    createConfigExecTargetCountText();
}

void CAgentListPane::on_pushButton_AllRelease_Config_clicked()
{
    SetAllChkState_Slaves(false, SLAVES_TAB_CONFIG, ui.tableWidget_Slaves_Config);
    createConfigExecTargetCountText();
}

// ---- Tabs, keys and cells ----

void CAgentListPane::on_tabWidget_Slaves_currentChanged(int index)
{
    m_switchedTab = index;
    for (QLineEdit *edit : {ui.lineEdit_Search, ui.lineEdit_Search_FwUp, ui.lineEdit_Search_Config}) {
        const QSignalBlocker block(edit);
        edit->setText(QString());
    }
    // The search edits were just emptied: the tab comes into view with no search word.
    m_searchWord.clear();
    if (index != SLAVES_TAB_LIST && index != SLAVES_TAB_FWUP && index != SLAVES_TAB_CONFIG)
        return;
    // Drawn as every table coming into view is (a window not on screen gets no show
    // event, and its tab comes into view here all the same).
    DrawComingIntoView(index, true);
}

bool CAgentListPane::eventFilter_LineEdit_Search(QObject *, QEvent *event, int kind)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<QKeyEvent *>(event)->key();
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return false;
    SetSearchWordSlaves(kind);
    return true;
}

bool CAgentListPane::eventFilter_tablewidget_slaves(QObject *watched, QEvent *event)
{
    auto *table = qobject_cast<QTableWidget *>(watched);
    if (!table || event->type() != QEvent::KeyPress || static_cast<QKeyEvent *>(event)->key() != Qt::Key_F2)
        return false;
    emit table->cellDoubleClicked(table->currentRow(), table->currentColumn());
    return true;
}

// The tab's current cell, restored after its rows are filled again; -1 keeps the old one.
void CAgentListPane::RememberCurrentCell(int kind, int row, int column)
{
    StTab &tab = m_tabs[kind];
    if (row != -1)
        tab.row = row;
    if (column != -1)
        tab.column = column;
}

void CAgentListPane::on_tableWidget_Slaves_currentCellChanged(int nowRow, int nowClm)
{
    RememberCurrentCell(SLAVES_TAB_LIST, nowRow, nowClm);
}

void CAgentListPane::on_tableWidget_Slaves_FwUp_currentCellChanged(int nowRow, int nowClm)
{
    RememberCurrentCell(SLAVES_TAB_FWUP, nowRow, nowClm);
}

void CAgentListPane::on_tableWidget_Slaves_Config_currentCellChanged(int nowRow, int nowClm)
{
    RememberCurrentCell(SLAVES_TAB_CONFIG, nowRow, nowClm);
}

// ---- Display settings and export ----

void CAgentListPane::on_pushButton_DispSetting()
{
    DispSettingSlavesDialog dialog(m_host.ListDisplayFlagArray(), m_host.DialogParent(),
                                   [this](const bool *flags) {
                                       bool copy[DispSettingSlavesDialog::kFlagCount];
                                       std::copy(flags, flags + DispSettingSlavesDialog::kFlagCount, copy);
                                       m_host.SetDispSettingSlavesItem(copy);
                                   });
    dialog.setWindowFlags(dialog.windowFlags() & ~Qt::WindowContextHelpButtonHint);
    if (m_host.Dialogs().Exec(&dialog) != QDialog::Accepted)
        return;
    InitList_Slaves();
    DispList_Slaves();
}

void CAgentListPane::on_pushButton_ExportCsv()
{
    const std::array<bool, 13> exported = QvzAgentCsvColumns(m_host.AgentColumnsShown());
    const QString title = Tr(QT_TRANSLATE_NOOP("QVZmonitor", "CSVエクスポート"));
    IQvzUserDialogs &dialogs = m_host.Dialogs();
    QWidget *parent = m_host.DialogParent();
    const QMessageBox::StandardButton answer = dialogs.ShowMessageBox(
        parent, QMessageBox::NoIcon, title,
        Tr(QT_TRANSLATE_NOOP("QVZmonitor", "表示されているVRMPエージェントの一覧をCSVファイルにエクスポートします。")),
        QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok,
        {{QMessageBox::Ok, QCoreApplication::translate("QWidget", "実行")},
         {QMessageBox::Cancel, QCoreApplication::translate("QWidget", "キャンセル")}});

    // The rows in the order the table shows them, each by its MAC text.
    QList<_SlavesInfo> agents;
    m_host.GetSlavesInfoList(QVZ_WHERE, __LINE__, &agents);
    QHash<QString, int> byText;
    for (int i = agents.size() - 1; i >= 0; --i)
        byText.insert(agents.at(i).macText, i);
    QList<_SlavesInfo> rows;
    QTableWidget *table = ui.tableWidget_Slaves;
    for (int row = 0; row < table->rowCount(); ++row) {
        const QTableWidgetItem *item = table->item(row, 7);
        const auto it = item ? byText.constFind(item->text()) : byText.constEnd();
        if (it != byText.constEnd())
            rows.append(agents.at(*it));
    }
    if (answer != QMessageBox::Ok)
        return;
    QList<_SlavesInfo> lines;
    for (const _SlavesInfo &info : qAsConst(rows)) {
        if (JdgDispData_Slaves(info, SLAVES_TAB_LIST))
            lines.append(info);
    }
    const QByteArray bytes = QvzAgentCsv(lines, exported, QvzAgentCsvHeaders());

    const QString proposal = QVZCMN_GetSpecialFolder(SPECIAL_FOLDER_DOCUMENTS) + QDir::separator()
        + QStringLiteral("agent_list_") + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss"));
    const QString path =
        dialogs.GetSaveFileName(parent, title, proposal, Tr(QT_TRANSLATE_NOOP("QVZmonitor", "CSV (*.csv);;All Files (*)")));
    if (path.isEmpty())
        return;
    // Written on the save queue's worker: a slow or hung disk never holds the window. A
    // failed write or commit, more than an agent list can be, or no regular file at the
    // path leaves what stands there as it was and says why instead of the completion box.
    QvzPostUserSave(
        path,
        [path, bytes] {
            QString error;
            const StQvzSaveResult saved = QvzUserFile(path, kMaxAgentListCsvFileBytes).saveWhole(bytes, &error);
            if (!saved)
                qCDebug(lcDebug).noquote() << QVZ_WHERE << "CSV not saved" << path << error;
            return saved;
        },
        this,
        [this, title](const StQvzSaveResult &saved) {
            QWidget *boxParent = m_host.DialogParent();
            if (!QvzShowSaveResult(boxParent, Tr(QT_TRANSLATE_NOOP("QVZmonitor", "Unable to open file")), saved))
                return;
            m_host.Dialogs().ShowMessageBox(
                boxParent, QMessageBox::NoIcon, title,
                Tr(QT_TRANSLATE_NOOP("QVZmonitor", "VRMPエージェント一覧のCSVファイルへのエクスポートが完了しました。")),
                QMessageBox::Ok);
        });
}

QJsonArray CAgentListPane::SlaveHookRows()
{
    const int kind = qBound(0, ui.tabWidget_Slaves->currentIndex(), 2);
    QTableWidget *table = m_tabs[kind].table;
    const auto text = [table](int row, int column) {
        const QTableWidgetItem *item = table->item(row, column);
        return item ? item->text() : QString();
    };
    QJsonArray rows;
    for (int row = 0; row < table->rowCount(); ++row) {
        const int index = CellIndex(kind, row);
        const QByteArray mac = index >= 0 ? m_tabs[kind].cells.at(static_cast<size_t>(index)).mac : QByteArray();
        const QTableWidgetItem *route = table->item(row, 1);
        const QVariant colour = route ? route->data(Qt::BackgroundRole) : QVariant();
        QJsonObject object{{"tab", kind},
                           {"route", text(row, 1)},
                           {"name", text(row, 3)},
                           {"mac", QString::fromLatin1(mac.toHex())},
                           {"colour", colour.isValid() ? colour.value<QColor>().name() : QString()}};
        if (kind != SLAVES_TAB_CONFIG)
            object.insert(QStringLiteral("revision"), text(row, kind == SLAVES_TAB_LIST ? 9 : 5));
        if (kind != SLAVES_TAB_LIST)
            object.insert(QStringLiteral("checked"), RowBoxChecked(kind, row));
        rows.append(object);
    }
    return rows;
}
