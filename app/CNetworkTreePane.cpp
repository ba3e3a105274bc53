// The network tree pane. Workers reach GetMACAddressSelectTree,
// GetMACAddressNearestDeviceOwn and the access-point checks through the window; the
// first two answer from copies the GUI thread keeps, the checks read only the
// registry and the catalogue.

#include "CNetworkTreePane.h"

#include "catalog/CAddDeviceInfoManager.h"
#include "switchsettings/CJXQ4700SettingDisplay.h"

#include "catalog/CAddDeviceInfoManager.h"
#include "common/QvzFolders.h"
#include "views/DeviceListRules.h"
#include "views/QvzPictureCache.h"
#include "views/ViewShared.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHeaderView>
#include <QJsonObject>
#include <QMessageBox>
#include <QVector>
#include <QThread>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVarLengthArray>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>

namespace {

constexpr int kRetNotDrawn = 0x10000001;
const QColor kCountColour(44, 180, 120);

QString Tr(const char *text)
{
    return QCoreApplication::translate("QMainWindow", text);
}

} // namespace

// The facts the tree's rules read, from the window's components and settings. Model
// types are kept for the life of one object: a redraw asks for each device many times.
// A redraw's facts (made with its rows) read the kinds of all devices at once, and
// what is drawn of the devices it draws, instead of copying records for each of its
// thousands of terminals.
class CWindowTreeFacts : public IQvzTreeFacts
{
public:
    CWindowTreeFacts(CModelInfo *registry, CNetworkManager *network, bool compTarget, const CQvzTreeRows *rows)
        : m_registry(registry), m_network(network), m_compTarget(compTarget), m_rows(rows)
    {
    }

    // The rows Children answers from (null: the network model's).
    void SetRows(const CQvzTreeRows *rows) { m_rows = rows; }
    // The kinds of all devices read at once.
    void ReadKinds()
    {
        if (!m_registry || m_haveKinds)
            return;
        m_kinds = m_registry->ReadTreeKinds();
        m_haveKinds = true;
    }
    int ModelType(const QByteArray &mac) override
    {
        if (m_haveKinds && mac.size() == 6) {
            const quint64 key = QvzMacValue(mac);
            const CModelInfo::StTreeKind *kind = m_kinds.records.Find(key);
            if (!m_kinds.dante)
                return kind ? kind->type : MODELTYPE_OTHER;
            // With Dante a device is also of its kind when the Dante layer names it.
            if (const int *known = m_danteTypes.Find(key))
                return *known;
            int type = kind ? kind->type : MODELTYPE_OTHER;
            if (!(kind && kind->danteFlag) && m_registry->IsDanteDevice(mac) == 0)
                type = MODELTYPE_DANTE;
            m_danteTypes.Insert(key, type);
            return type;
        }
        const auto it = m_types.constFind(mac);
        if (it != m_types.constEnd())
            return *it;
        const int type = m_registry ? static_cast<int>(m_registry->GetModelType(mac)) : MODELTYPE_OTHER;
        m_types.insert(mac, type);
        return type;
    }
    bool SnapshotUse(const QByteArray &mac) override
    {
        if (m_haveKinds)
            return !m_kinds.outOfSnapshot.contains(mac);
        const auto it = m_snapshotUse.constFind(mac);
        if (it != m_snapshotUse.constEnd())
            return *it;
        CModelLabelInfo label; // a device without a label takes part: the record's default
        if (m_registry)
            m_registry->GetModelLabelInfo(mac, label);
        m_snapshotUse.insert(mac, label.GetSnapShotUse());
        return label.GetSnapShotUse();
    }
    bool CompTargetDevice() override { return m_compTarget; }
    QList<CCompareMatchInfo> Children(const QByteArray &mac) override
    {
        if (m_rows)
            return m_rows->ChildrenOf(mac);
        QList<CCompareMatchInfo> children;
        if (m_network)
            m_network->GetConnectInfo(mac, children);
        return children;
    }
    // What is drawn of these devices, read at once. Those read just before by the same
    // slot (at their numbers in index) are moved from there.
    void ReadDrawn(const QVector<QByteArray> &macs, QVector<CModelInfo::StTreeDeviceRead> *read,
                   const CQvzMacIndex *index)
    {
        if (!m_registry)
            return;
        QVector<QByteArray> unread;
        QVector<int> taken(macs.size(), -1);
        for (int i = 0; i < macs.size(); ++i) {
            const int *at = index ? index->Find(macs.at(i)) : nullptr;
            if (at)
                taken[i] = *at;
            else
                unread.append(macs.at(i));
        }
        QVector<CModelInfo::StTreeDeviceRead> fresh = m_registry->ReadTreeDevices(unread);
        m_reads.clear();
        m_reads.reserve(macs.size());
        m_read = CQvzMacIndex();
        m_read.Reserve(macs.size());
        int next = 0;
        for (int i = 0; i < macs.size(); ++i) {
            // A MAC given twice is moved from its read once and copied after.
            const std::pair<int, bool> at = m_read.Insert(macs.at(i), m_reads.size());
            if (!at.second) {
                m_reads.append(m_reads.at(at.first));
                if (taken.at(i) < 0)
                    ++next;
                continue;
            }
            m_reads.append(taken.at(i) >= 0 ? std::move((*read)[taken.at(i)]) : std::move(fresh[next++]));
        }
    }
    // What ReadDrawn read of the device; null for one it did not read.
    const CModelInfo::StTreeDeviceRead *Read(const QByteArray &mac) const
    {
        const int *at = m_read.Find(mac);
        return at ? &m_reads.at(*at) : nullptr;
    }

private:
    CModelInfo *m_registry;
    CNetworkManager *m_network;
    bool m_compTarget;
    const CQvzTreeRows *m_rows;
    QHash<QByteArray, int> m_types;
    QHash<QByteArray, bool> m_snapshotUse;
    bool m_haveKinds = false;
    CModelInfo::StTreeKinds m_kinds;
    CQvzFlatHash<quint64, int, CModelInfo::StTreeKindKey> m_danteTypes;
    CQvzMacIndex m_read; // into m_reads
    QVector<CModelInfo::StTreeDeviceRead> m_reads;
};

// The redraw's facts while one runs, else fresh ones (made only then: a redraw asks
// for facts once for each of its items).
#define TREE_FACTS()                                                                                    \
    std::optional<CWindowTreeFacts> ownFacts;                                                           \
    IQvzTreeFacts &facts = m_redrawFacts                                                                \
        ? *m_redrawFacts                                                                                \
        : ownFacts.emplace(m_host.Registry(), m_host.Network(), m_host.IsCompTargetDevice(), nullptr)

CNetworkTreePane::CNetworkTreePane(Ui::QVZmonitorClass &form, INetworkTreePaneHost &host, QObject *parent)
    : QObject(parent), ui(form), m_host(host), m_applicationFolder(QVZCMN_GetSpecialFolder(SPECIAL_FOLDER_APPLICATION))
{
    // A large picture is decoded off this thread: once it is there, the icons made
    // without it are made again and the tree is drawn with them.
    if (CQvzPictureCache *pictures = CQvzPictureCache::Shared())
        connect(pictures, &CQvzPictureCache::Ready, this, &CNetworkTreePane::PicturesReady);
}

void CNetworkTreePane::PicturesReady(const QStringList &files)
{
    // Only the icons made of these files go: the others keep their icons, and so the
    // items that show them are left as they are by the redraw.
    QStringList paths;
    for (const QString &path : m_treeImages.keys() + m_treeIcons.keys()) {
        if (!paths.contains(path) && files.contains(QvzIconPicturePath(path, m_applicationFolder)))
            paths.append(path);
    }
    if (paths.isEmpty())
        return;
    for (const QString &path : qAsConst(paths)) {
        m_treeImages.remove(path);
        m_treeIcons.remove(path);
        const auto id = m_iconPathIds.constFind(path);
        if (id == m_iconPathIds.constEnd())
            continue;
        for (auto it = m_lookIcons.begin(); it != m_lookIcons.end();) {
            if ((it.key() >> 8) == static_cast<quint64>(*id))
                it = m_lookIcons.erase(it);
            else
                ++it;
        }
    }
    // Drawn as after a search: the same items, the new icons.
    if (!m_drawnDevices.isEmpty())
        updateNetworkState();
}

CNetworkTreePane::~CNetworkTreePane() = default;

int CNetworkTreePane::InitTree()
{
    // Every row is one line of text beside an icon of the view's icon size, so all rows
    // are of one height: the view need not measure each of them at every layout.
    ui.treeWidget->setUniformRowHeights(true);
    ui.treeWidget->clear();
    // The label column is fitted by the redraw (FitLabelColumn), not by the header.
    ui.treeWidget->header()->setSectionResizeMode(QHeaderView::Interactive);
    ui.treeWidget->setColumnWidth(0, 150);
    ui.treeWidget->resizeColumnToContents(1);
    connect(ui.treeWidget->model(), &QAbstractItemModel::dataChanged, this, &CNetworkTreePane::LabelDataChanged,
            Qt::UniqueConnection);
    // Items taken out by anyone but the redraw: its index of them is made again.
    connect(ui.treeWidget->model(), &QAbstractItemModel::rowsAboutToBeRemoved, this,
            &CNetworkTreePane::ItemsRemovedElsewhere, Qt::UniqueConnection);
    connect(ui.treeWidget->model(), &QAbstractItemModel::modelAboutToBeReset, this,
            &CNetworkTreePane::ItemsRemovedElsewhere, Qt::UniqueConnection);
    m_items.clear();
    m_itemsValid = false;
    return 0;
}

// ---- Redraws ----

void CNetworkTreePane::updateNetworkState()
{
    QMutexLocker view(&m_host.DisplayMutex());
    const QByteArray selected = GetMACAddressSelectTree();
    QList<CCompareMatchInfo> rows;
    if (m_host.Network())
        m_host.Network()->GetNetworkTreeInfo(rows);
    m_host.PanelHidePortIcon();
    SetReferenceNodeComboBox(UpdateReferenceNodeList(rows));
    const QByteArray reference = GetMACAddressReferenceNode(ui.comboBoxReferenceNode->currentIndex());
    ProcTreeDisp(reference, rows, selected);
    RefreshAgentsAfterTree();
}

namespace {
const QEvent::Type kAgentsRefreshEvent = static_cast<QEvent::Type>(QEvent::registerEventType());
}

void CNetworkTreePane::RefreshAgentsAfterTree()
{
    // The agent lists are redrawn in an event of their own, of the paint's low
    // priority and posted after it: the tree the user watches is painted first, and
    // whatever waits meanwhile (input, a paint) is served between the two. When a
    // large network first appears the three lists cost more than the tree.
    if (m_agentsRefreshAsked)
        return;
    m_agentsRefreshAsked = true;
    QCoreApplication::postEvent(this, new QEvent(kAgentsRefreshEvent), Qt::LowEventPriority);
}

bool CNetworkTreePane::event(QEvent *event)
{
    if (event->type() != kAgentsRefreshEvent)
        return QObject::event(event);
    m_agentsRefreshAsked = false;
    QMutexLocker view(&m_host.DisplayMutex());
    m_host.AgentsRefreshAfterTree();
    return true;
}

void CNetworkTreePane::UpdateDanteClockStatus()
{
    const QByteArray selected = GetMACAddressSelectTree();
    QList<CCompareMatchInfo> rows;
    if (m_host.Network())
        m_host.Network()->GetNetworkTreeInfo(rows);
    ProcTreeDisp(GetMACAddressReferenceNode(ui.comboBoxReferenceNode->currentIndex()), rows, selected);
}

void CNetworkTreePane::completeConnectDeviceDetailInfoGet()
{
    QMutexLocker view(&m_host.DisplayMutex());
    const QByteArray selected = GetMACAddressSelectTree();
    if (!selected.isEmpty())
        m_host.DispConnectDevice(selected);
}

int CNetworkTreePane::ProcTreeDisp(const QByteArray &referenceMac, const QList<CCompareMatchInfo> &rows,
                             const QByteArray &selected)
{
    // The connected-device list stays through the rebuild while a selection is to be
    // put back: drawing the same rows again would cost more than the tree itself.
    // It goes unless the re-selection draws it, which it does for the kinds the
    // detail pane lists the connected devices of.
    m_keepListForReselect = !selected.isEmpty();
    // The detail text likewise: the same device's text drawn again is left as it is.
    if (m_keepListForReselect)
        m_host.DetailKeepTextForReselect(true);
    DispTree(referenceMac, rows, selected);
    m_keepListForReselect = false;
    if (!selected.isEmpty() && !(m_reselectItem && ListsConnectedDevices(selected)))
        m_host.ClearConnectDevice();
    if (!selected.isEmpty()) {
        if (m_reselectItem) {
            {
                const QSignalBlocker block(ui.treeWidget);
                m_reselectItem->setSelected(true);
            }
            StoreSelectedMac(ReadTreeSelection());
            m_host.DetailSelectTree(selected, false);
            for (QTreeWidgetItem *item : ui.treeWidget->selectedItems()) {
                treeWidget_currentItemCursolDesignChanged(item, m_markedItem);
                // The selection does not change here; blocked all the same, so that no
                // selection slot can run while the view mutex is held.
                const QSignalBlocker block(ui.treeWidget);
                ui.treeWidget->setCurrentItem(item);
                m_markedItem = item;
            }
        } else {
            m_host.DetailKeepTextForReselect(false);
            NotifyTreeNotSelect();
        }
        m_host.DetailKeepTextForReselect(false);
    }

    if (CJXQ4700SettingDisplay *display = m_host.AgentSettingDisplay()) {
        const QByteArray editing = display->getSettingMacAddr();
        m_host.AgentsJxq4700SeriesListUpdate();
        // Its close handling lets go of the dialogs it uses: a hidden window is left
        // alone, or a dialog the user has open elsewhere would go with it.
        if (display->isVisible() && !m_drawnDevices.contains(editing))
            display->close();
    }
    return 0;
}

int CNetworkTreePane::DispTree(const QByteArray &referenceMac, QList<CCompareMatchInfo> rows,
                               const QByteArray &selected)
{
    // What a redraw does to the rest of the window is that of emptying the tree and
    // drawing it again; the items themselves stay where they are drawn the same.
    const bool wasKeeping = m_keepItems;
    m_keepItems = true;
    DispNoSelectTree();
    m_keepItems = wasKeeping;
    m_drawnDevices.clear();
    m_reselectItem = nullptr;

    // What the reference-node list read just before for the same slot; nothing when
    // it did not run right before this redraw.
    StSlotRead slotRead;
    std::swap(slotRead, m_slotRead);
    m_slotReads = &slotRead;
    QVector<StTreeLook> looks;
    if (IsDevice(referenceMac)) {
        // One redraw reads each device's kind and children once, from these rows, taken
        // in parent-then-port order.
        std::unique_ptr<CWindowTreeFacts> redrawFacts = std::move(slotRead.facts);
        if (!redrawFacts) {
            redrawFacts.reset(
                new CWindowTreeFacts(m_host.Registry(), m_host.Network(), m_host.IsCompTargetDevice(), nullptr));
            redrawFacts->ReadKinds();
        }
        std::unique_ptr<CQvzTreeRows> indexed = std::move(slotRead.indexed);
        if (!indexed || !indexed->Indexes(rows))
            indexed.reset(new CQvzTreeRows(rows, *redrawFacts));
        redrawFacts->SetRows(indexed.get());
        m_redrawRows = indexed.get();
        m_redrawFacts = redrawFacts.get();
        // Drawn only when something hangs from the reference.
        if (!indexed->ChildIndices(referenceMac).isEmpty())
            looks = PlanLooks(referenceMac);
        m_redrawRows = nullptr;
        m_redrawFacts = nullptr;
    }
    m_slotReads = nullptr;
    if (looks.isEmpty()) {
        ClearTreeItemAll();
        return kRetNotDrawn;
    }

    QVector<QTreeWidgetItem *> made;
    if (!UpdateTreeInPlace(looks, &made)) {
        ClearTreeItemAll();
        BuildTree(looks, &made);
    }
    m_drawnDevices.reserve(looks.size());
    for (int i = 0; i < looks.size(); ++i) {
        m_drawnDevices.append(looks.at(i).mac);
        if (!selected.isEmpty() && looks.at(i).mac == selected)
            m_reselectItem = made.at(i);
    }
    FitLabelColumn();
    return 0;
}

CModelInfo::StTreeDeviceRead CNetworkTreePane::DeviceRead(const QByteArray &mac)
{
    if (m_redrawFacts) {
        if (const CModelInfo::StTreeDeviceRead *read = m_redrawFacts->Read(mac))
            return *read;
    }
    if (!m_host.Registry())
        return CModelInfo::StTreeDeviceRead();
    return m_host.Registry()->ReadTreeDevices({mac}).value(0);
}

QString CNetworkTreePane::IconPath(const CModelInfo::StTreeDeviceRead &read)
{
    const QPair<int, QString> key(read.nameType, read.colorModelName);
    auto it = m_iconPaths.constFind(key);
    if (it == m_iconPaths.constEnd()) {
        it = m_iconPaths.insert(key, CAddDeviceInfoManager::getInstance()->getConnectViewAndTreeIconImageName(
                                         read.nameType, read.colorModelName));
    }
    return *it;
}

QIcon CNetworkTreePane::LookIcon(const CModelInfo::StTreeDeviceRead &read, int kind, bool bare)
{
    const QString path = IconPath(read);
    const QString leader = QvzIsDanteModelType(read.type)
        ? QvzLeaderMarkPath(true, read.danteConnectPort, read.dantePortStates)
        : QString();
    auto pathId = m_iconPathIds.constFind(path);
    if (pathId == m_iconPathIds.constEnd())
        pathId = m_iconPathIds.insert(path, m_iconPathIds.size());
    const quint64 leaderCode = leader.isEmpty() ? 0 : leader == QLatin1String(kLeaderPrimaryPath) ? 1 : 2;
    const quint64 key = (static_cast<quint64>(*pathId) << 8) | (leaderCode << 4)
        | (static_cast<quint64>(kind) << 1) | (bare ? 1 : 0);
    auto it = m_lookIcons.constFind(key);
    if (it != m_lookIcons.constEnd())
        return *it;
    QIcon icon;
    if (kind != KIND_ABNORMAL_ICON_NONE) {
        QList<QImage> images{TreeImage(QLatin1String(kind == KIND_ABNORMAL_ICON_ALERT ? kTreeAlertMarkPath
                                                                                     : kTreeInfoMarkPath))};
        if (!leader.isEmpty())
            images.append(TreeImage(leader));
        images.append(TreeImage(path));
        icon = CombineIconsHorizontally(images, ui.treeWidget->backgroundRole(), leader.isEmpty() ? 1 : 2);
    } else if (bare) {
        auto plain = m_treeIcons.constFind(path);
        if (plain == m_treeIcons.constEnd())
            plain = m_treeIcons.insert(path, CQvzPictureCache::Shared()->Icon(
                                                 QvzIconPicturePath(path, m_applicationFolder),
                                                 QSize(kQvzIconPictureWidth, kQvzIconPictureHeight)));
        icon = *plain;
    } else {
        QList<QImage> images;
        if (!leader.isEmpty())
            images.append(TreeImage(leader));
        images.append(TreeImage(path));
        icon = CombineIconsHorizontally(images, ui.treeWidget->backgroundRole(), leader.isEmpty() ? 0 : 1);
    }
    m_lookIcons.insert(key, icon);
    return icon;
}

bool CNetworkTreePane::TopLook(const QByteArray &mac, StTreeLook *look)
{
    if (!IsSlave(mac))
        return false;
    const CModelInfo::StTreeDeviceRead read = DeviceRead(mac);
    look->mac = mac;
    look->label = read.treeLabel;
    look->icon = LookIcon(read, GetAbnormalIconTypeIsAbnormalChildren(mac), true);
    const int present = m_redrawRows ? m_redrawRows->PresentChildCount(mac) : [&] {
        TREE_FACTS();
        return QvzPresentChildCount(facts.Children(mac));
    }();
    look->count = QLatin1Char('[') + QString::number(present) + QLatin1Char(']');
    return true;
}

CNetworkTreePane::StTreeLook CNetworkTreePane::ChildLook(const QByteArray &mac, ENetWorkStatus status)
{
    TREE_FACTS();
    const CModelInfo::StTreeDeviceRead read = DeviceRead(mac);
    const bool dante = QvzIsDanteModelType(facts.ModelType(mac));
    StTreeLook look;
    look.mac = mac;
    look.label = read.treeLabel;
    int kind;
    if (status == NETWORK_STATUS_UNKNOW) {
        const bool compared = facts.CompTargetDevice() && facts.SnapshotUse(mac);
        kind = dante && !compared ? KIND_ABNORMAL_ICON_NONE : KIND_ABNORMAL_ICON_INFO;
    } else if (status == NETWORK_STATUS_LACK && dante) {
        kind = KIND_ABNORMAL_ICON_ALERT;
    } else {
        kind = GetAbnormalIconTypeIsAbnormalChildren(mac);
    }
    look.icon = LookIcon(read, kind, false);
    look.grayLabel = status == NETWORK_STATUS_LACK;
    if (QvzIsAgentModelType(facts.ModelType(mac))) {
        const int present =
            m_redrawRows ? m_redrawRows->PresentChildCount(mac) : QvzPresentChildCount(facts.Children(mac));
        look.count = QLatin1Char('[') + QString::number(present) + QLatin1Char(']');
        look.grayCount = status == NETWORK_STATUS_LACK;
    }
    return look;
}

QVector<CNetworkTreePane::StTreeLook> CNetworkTreePane::PlanLooks(const QByteArray &referenceMac)
{
    QVector<StTreeLook> looks;
    if (!IsSlave(referenceMac))
        return looks;
    TREE_FACTS();
    CQvzMacIndex drawn;
    drawn.Reserve(m_redrawRows->RowCount() / 8 + 1);
    drawn.Insert(referenceMac, 0);
    const QList<StQvzTreeNode> plan = QvzPlanChildren(facts, *m_redrawRows, referenceMac, &drawn);
    // What is drawn of the devices, read at once for all of them.
    QVector<QByteArray> macs;
    macs.reserve(plan.size() + 1);
    macs.append(referenceMac);
    for (const StQvzTreeNode &node : plan)
        macs.append(node.mac);
    m_redrawFacts->ReadDrawn(macs, m_slotReads ? &m_slotReads->reads : nullptr,
                             m_slotReads ? &m_slotReads->readIndex : nullptr);
    looks.reserve(plan.size() + 1);
    looks.append(StTreeLook());
    TopLook(referenceMac, &looks.first());
    for (const StQvzTreeNode &node : plan) {
        looks.append(ChildLook(node.mac, node.status));
        looks.last().parent = node.parent + 1;
    }
    return looks;
}

namespace {

// An item the redraw made. It remembers the look last applied to it and its label
// cell's content width (icon and text) as last reckoned, so that a redraw touches
// only the items that differ. Whatever sets any of its data, the redraw or anyone
// else (a rename, a font, a colour), makes it forget both.
class CDrawnTreeItem : public QTreeWidgetItem
{
public:
    void setData(int column, int role, const QVariant &value) override
    {
        QTreeWidgetItem::setData(column, role, value);
        Forget();
    }

    void Forget()
    {
        lookKnown = false;
        widthKnown = false;
    }

    // The look last applied, set after its data.
    template <class Look>
    void Remember(const Look &look)
    {
        label = look.label;
        count = look.count;
        iconKey = look.icon.cacheKey();
        grayLabel = look.grayLabel;
        grayCount = look.grayCount;
        lookKnown = true;
    }

    // Whether the item shows the look: nothing has set its data since it was applied.
    template <class Look>
    bool Shows(const Look &look) const
    {
        return lookKnown && grayLabel == look.grayLabel && grayCount == look.grayCount
               && iconKey == look.icon.cacheKey() && label == look.label && count == look.count;
    }

    bool lookKnown = false;
    QString label;
    QString count;
    qint64 iconKey = 0;
    bool grayLabel = false;
    bool grayCount = false;

    bool widthKnown = false;
    quint64 widthEra = 0; // the tree's font and icon size the width is of
    int contentWidth = 0;
};

const QVariant &GrayBrush()
{
    static const QVariant brush = QVariant::fromValue(QBrush(QColor(Qt::gray)));
    return brush;
}

const QVariant &CountBrush()
{
    static const QVariant brush = QVariant::fromValue(QBrush(kCountColour));
    return brush;
}

// Sets the role when it differs; true when it did.
bool SetRole(QTreeWidgetItem *item, int column, int role, const QVariant &value)
{
    if (item->data(column, role) == value)
        return false;
    item->setData(column, role, value);
    return true;
}

} // namespace

bool CNetworkTreePane::ApplyLook(QTreeWidgetItem *item, const StTreeLook &look)
{
    auto *drawn = dynamic_cast<CDrawnTreeItem *>(item);
    if (drawn && drawn->Shows(look))
        return false;
    const bool label = SetLook(item, look);
    if (drawn)
        drawn->Remember(look);
    return label;
}

bool CNetworkTreePane::SetLook(QTreeWidgetItem *item, const StTreeLook &look)
{
    bool label = false;
    if (item->text(0) != look.label) {
        item->setText(0, look.label);
        label = true;
    }
    const QIcon icon = item->icon(0);
    if (icon.cacheKey() != look.icon.cacheKey()) {
        item->setIcon(0, look.icon);
        label = true;
    }
    SetRole(item, 0, Qt::ForegroundRole, look.grayLabel ? GrayBrush() : QVariant());
    if (item->text(1) != look.count)
        item->setText(1, look.count);
    const QVariant count = look.count.isEmpty() ? QVariant() : look.grayCount ? GrayBrush() : CountBrush();
    SetRole(item, 1, Qt::ForegroundRole, count);
    return label;
}

QTreeWidgetItem *CNetworkTreePane::NewItem(const StTreeLook &look)
{
    auto *item = new CDrawnTreeItem();
    item->setText(0, look.label);
    item->setData(0, kRoleDeviceMac, look.mac);
    item->setIcon(0, look.icon);
    if (look.grayLabel)
        item->setData(0, Qt::ForegroundRole, GrayBrush());
    if (!look.count.isEmpty()) {
        item->setText(1, look.count);
        item->setData(1, Qt::ForegroundRole, look.grayCount ? GrayBrush() : CountBrush());
    }
    item->Remember(look);
    return item;
}

void CNetworkTreePane::BuildTree(const QVector<StTreeLook> &looks, QVector<QTreeWidgetItem *> *made)
{
    made->resize(looks.size());
    m_items.clear();
    m_items.reserve(looks.size());
    for (int i = 0; i < looks.size(); ++i) {
        QTreeWidgetItem *item = NewItem(looks.at(i));
        if (looks.at(i).parent >= 0)
            made->at(looks.at(i).parent)->addChild(item);
        (*made)[i] = item;
        m_items.insert(looks.at(i).mac, item);
    }
    ui.treeWidget->insertTopLevelItem(0, made->first());
    m_itemsValid = true;
    ui.treeWidget->expandAll();
}

bool CNetworkTreePane::UpdateTreeInPlace(const QVector<StTreeLook> &looks, QVector<QTreeWidgetItem *> *made)
{
    QTreeWidget *tree = ui.treeWidget;
    if (tree->topLevelItemCount() == 0)
        return false;
    IndexItems();
    QTreeWidgetItem *top = m_items.value(looks.first().mac);
    if (!top || top->parent())
        return false;
    made->resize(looks.size());
    int fresh = 0;
    for (int i = 0; i < looks.size(); ++i) {
        (*made)[i] = m_items.value(looks.at(i).mac);
        fresh += made->at(i) ? 0 : 1;
    }
    // Inserting most of the items one by one into the shown tree costs more than
    // drawing it anew.
    if (fresh > looks.size() / 2)
        return false;

    m_applying = true;
    // What is planned nowhere goes first, unless something planned hangs below it
    // (it goes once that has been moved).
    QSet<QTreeWidgetItem *> planned;
    planned.reserve(looks.size());
    for (QTreeWidgetItem *item : qAsConst(*made)) {
        if (item)
            planned.insert(item);
    }
    // Whether anything planned hangs in the item's subtree; below an item that
    // stays, the children without any are deleted whole.
    std::function<bool(QTreeWidgetItem *)> prune = [&](QTreeWidgetItem *item) {
        bool keep = planned.contains(item);
        QVarLengthArray<bool, 64> keeps(item->childCount());
        for (int i = 0; i < item->childCount(); ++i) {
            keeps[i] = prune(item->child(i));
            keep = keep || keeps[i];
        }
        if (keep) {
            for (int i = item->childCount() - 1; i >= 0; --i) {
                if (!keeps[i])
                    DeleteItem(item->child(i));
            }
        }
        return keep;
    };
    for (int i = tree->topLevelItemCount() - 1; i >= 0; --i) {
        QTreeWidgetItem *item = tree->topLevelItem(i);
        if (!prune(item))
            DeleteItem(item);
    }

    if (tree->indexOfTopLevelItem(top) != 0) {
        tree->takeTopLevelItem(tree->indexOfTopLevelItem(top));
        tree->insertTopLevelItem(0, top);
    }
    bool changed = ApplyLook(top, looks.first());
    QVector<int> placed(looks.size(), 0);
    for (int i = 1; i < looks.size(); ++i) {
        const StTreeLook &look = looks.at(i);
        QTreeWidgetItem *parent = made->at(look.parent);
        const int position = placed[look.parent]++;
        QTreeWidgetItem *item = made->at(i);
        if (!item) {
            item = NewItem(look);
            parent->insertChild(position, item);
            m_items.insert(look.mac, item);
            (*made)[i] = item;
            changed = true;
            continue;
        }
        if (item->parent() != parent || parent->child(position) != item) {
            // Moved, with what hangs below it.
            if (QTreeWidgetItem *from = item->parent())
                from->takeChild(from->indexOfChild(item));
            else
                tree->takeTopLevelItem(tree->indexOfTopLevelItem(item));
            parent->insertChild(position, item);
            changed = true;
        }
        changed = ApplyLook(item, look) || changed;
    }
    // Left over past the planned children: the unplanned that held planned ones.
    for (int i = 0; i < looks.size(); ++i) {
        QTreeWidgetItem *item = made->at(i);
        while (item->childCount() > placed.at(i))
            DeleteItem(item->child(item->childCount() - 1));
    }
    while (tree->topLevelItemCount() > 1)
        DeleteItem(tree->topLevelItem(tree->topLevelItemCount() - 1));
    // Expanded as a fresh draw is, every item with children.
    for (int i = 0; i < looks.size(); ++i) {
        if (placed.at(i) > 0 && !made->at(i)->isExpanded())
            made->at(i)->setExpanded(true);
    }
    m_applying = false;
    Q_UNUSED(changed)
    return true;
}

void CNetworkTreePane::DeleteItem(QTreeWidgetItem *item)
{
    ForgetItems(item);
    if (item == m_markedItem)
        m_markedItem = nullptr;
    const bool applying = m_applying;
    m_applying = true; // the index is kept up here
    if (QTreeWidgetItem *parent = item->parent())
        delete parent->takeChild(parent->indexOfChild(item));
    else
        delete ui.treeWidget->takeTopLevelItem(ui.treeWidget->indexOfTopLevelItem(item));
    m_applying = applying;
}

void CNetworkTreePane::ForgetItems(QTreeWidgetItem *item)
{
    const auto it = m_items.find(item->data(0, kRoleDeviceMac).toByteArray());
    if (it != m_items.end() && *it == item)
        m_items.erase(it);
    if (item == m_markedItem)
        m_markedItem = nullptr;
    for (int i = 0; i < item->childCount(); ++i)
        ForgetItems(item->child(i));
}

void CNetworkTreePane::IndexItems()
{
    if (m_itemsValid)
        return;
    m_items.clear();
    for (QTreeWidgetItemIterator it(ui.treeWidget); *it; ++it) {
        const QByteArray mac = (*it)->data(0, kRoleDeviceMac).toByteArray();
        if (!m_items.contains(mac))
            m_items.insert(mac, *it);
    }
    m_itemsValid = true;
}

void CNetworkTreePane::ItemsRemovedElsewhere()
{
    if (!m_applying)
        m_itemsValid = false;
}

QTreeWidgetItem *CNetworkTreePane::CreateTreeItemTop(QTreeWidgetItem *parent, const QByteArray &mac,
                                                     const QByteArray &selected)
{
    StTreeLook look;
    if (!TopLook(mac, &look))
        return nullptr;
    QTreeWidgetItem *item = NewItem(look);
    if (parent)
        parent->addChild(item);
    if (mac == selected)
        m_reselectItem = item;
    m_drawnDevices.append(mac);
    return item;
}

int CNetworkTreePane::AddChild(QTreeWidgetItem *item, const QByteArray &mac, const QList<CCompareMatchInfo> &rows,
                               const QByteArray &selected)
{
    if (!item)
        return kRetNotDrawn;
    // Outside a redraw the rows are indexed here.
    std::unique_ptr<CQvzTreeRows> own;
    const CQvzTreeRows *indexed = m_redrawRows;
    if (!indexed) {
        own.reset(new CQvzTreeRows(rows));
        indexed = own.get();
    }
    TREE_FACTS();
    QSet<QByteArray> drawn(m_drawnDevices.cbegin(), m_drawnDevices.cend());
    const QList<StQvzTreeNode> plan = QvzPlanChildren(facts, *indexed, mac, &drawn);
    QVector<QTreeWidgetItem *> made;
    made.reserve(plan.size());
    for (const StQvzTreeNode &node : plan) {
        QTreeWidgetItem *parent = node.parent < 0 ? item : made.at(node.parent);
        made.append(CreateTreeItem(parent, node.mac, node.status, selected));
    }
    return 0;
}

QTreeWidgetItem *CNetworkTreePane::CreateTreeItem(QTreeWidgetItem *parent, const QByteArray &mac,
                                                  ENetWorkStatus status, const QByteArray &selected)
{
    QTreeWidgetItem *item = NewItem(ChildLook(mac, status));
    if (parent)
        parent->addChild(item);
    if (mac == selected)
        m_reselectItem = item;
    m_drawnDevices.append(mac);
    return item;
}

unsigned CNetworkTreePane::GetChildCount(const QByteArray &mac, const QByteArray &child,
                                   const QList<CCompareMatchInfo> &rows)
{
    TREE_FACTS();
    return CQvzTreeRows(rows).ChildCount(facts, mac, child);
}

void CNetworkTreePane::SetConnectDeviceCount(QTreeWidgetItem *item, const QList<CCompareMatchInfo> &children)
{
    item->setText(1, QStringLiteral("[%1]").arg(QvzPresentChildCount(children)));
    item->setForeground(1, kCountColour);
}

void CNetworkTreePane::SetConnectDeviceCount(QTreeWidgetItem *item, const QByteArray &mac)
{
    if (!m_redrawRows) {
        TREE_FACTS();
        SetConnectDeviceCount(item, facts.Children(mac));
        return;
    }
    item->setText(1, QLatin1Char('[') + QString::number(m_redrawRows->PresentChildCount(mac)) + QLatin1Char(']'));
    item->setForeground(1, kCountColour);
}

int CNetworkTreePane::ClearTreeItemAll()
{
    QMutexLocker lock(&m_selectMutex);
    {
        const QSignalBlocker block(ui.treeWidget);
        while (ui.treeWidget->topLevelItemCount() > 0)
            delete ui.treeWidget->takeTopLevelItem(0);
        ui.treeWidget->clear();
    }
    m_items.clear();
    m_itemsValid = false;
    m_selectedTreeMac.clear();
    m_host.SelectedTreeDeviceChanged(QByteArray());
    m_reselectItem = nullptr;
    m_markedItem = nullptr;
    m_host.ForgetLastSelectTreeMac();
    return 0;
}

void CNetworkTreePane::ForgetTreeSelection()
{
    QMutexLocker lock(&m_selectMutex);
    {
        // No selection, no current item and no marking, as in an emptied tree.
        const QSignalBlocker block(ui.treeWidget);
        ui.treeWidget->clearSelection();
        ui.treeWidget->selectionModel()->clearCurrentIndex();
        if (m_markedItem)
            UnmarkItem(m_markedItem);
    }
    m_selectedTreeMac.clear();
    m_host.SelectedTreeDeviceChanged(QByteArray());
    m_reselectItem = nullptr;
    m_markedItem = nullptr;
    m_host.ForgetLastSelectTreeMac();
}

void CNetworkTreePane::UnmarkItem(QTreeWidgetItem *item)
{
    // The fonts of a fresh item: none of its own.
    const bool applying = m_applying;
    m_applying = true;
    item->setData(0, Qt::FontRole, QVariant());
    item->setData(1, Qt::FontRole, QVariant());
    m_applying = applying;
}

int CNetworkTreePane::NotifyTreeNotSelect()
{
    if (ui.treeWidget->selectedItems().isEmpty() && m_host.Registry()) {
        m_host.Registry()->CancelModelDetailInfoUpdateRequest();
        m_host.Registry()->CancelPortConnectUpdateRequest();
    }
    return 0;
}

int CNetworkTreePane::treeWidget_currentItemCursolDesignChanged(QTreeWidgetItem *now, QTreeWidgetItem *previous)
{
    InittreeWidget_ItemFont(ui.treeWidget->topLevelItem(0), previous);
    if (!now)
        return 0;
    QFont label = now->font(0);
    label.setWeight(QFont::Bold);
    label.setUnderline(true);
    now->setFont(0, label);
    QFont count = now->font(1);
    count.setWeight(QFont::Bold);
    now->setFont(1, count);
    return 0;
}

int CNetworkTreePane::InittreeWidget_ItemFont(QTreeWidgetItem *start, QTreeWidgetItem *reset)
{
    if (!start || !reset)
        return 0;
    if (start == reset) {
        QFont label = start->font(0);
        label.setWeight(QFont::Normal);
        label.setUnderline(false);
        start->setFont(0, label);
        QFont count = start->font(1);
        count.setWeight(QFont::Normal);
        start->setFont(1, count);
    }
    for (int i = 0; i < start->childCount(); ++i)
        InittreeWidget_ItemFont(start->child(i), reset);
    return 0;
}

void CNetworkTreePane::FitLabelColumn()
{
    QTreeWidget *tree = ui.treeWidget;
    if (tree->font() != m_labelFont) {
        m_labelFont = tree->font();
        m_labelAdvances.clear();
        ++m_labelFontEra; // the widths items remember are of the font before
    }
    const QFontMetrics metrics(m_labelFont);
    const QSize iconSize = tree->iconSize();
    const int indentation = tree->indentation();
    const int rootLevel = tree->rootIsDecorated() ? 1 : 0;

    struct StReckoned {
        QTreeWidgetItem *item;
        int depth;
        int width;
    };
    QVector<StReckoned> reckoned;
    int widest = 0;
    auto Reckon = [&](QTreeWidgetItem *item, int depth, int content) {
        const int width = (depth + rootLevel) * indentation + content;
        reckoned.append({item, depth, width});
        return width;
    };
    QVector<QPair<QTreeWidgetItem *, int>> pending;
    for (int i = tree->topLevelItemCount() - 1; i >= 0; --i)
        pending.append({tree->topLevelItem(i), 0});
    while (!pending.isEmpty()) {
        const QPair<QTreeWidgetItem *, int> next = pending.takeLast();
        QTreeWidgetItem *item = next.first;
        auto *drawn = dynamic_cast<CDrawnTreeItem *>(item);
        if (!drawn || !drawn->widthKnown || drawn->widthEra != m_labelFontEra) {
            const int content = LabelContentWidth(item, metrics, iconSize);
            if (drawn) {
                drawn->contentWidth = content;
                drawn->widthEra = m_labelFontEra;
                drawn->widthKnown = true;
            }
            widest = qMax(widest, Reckon(item, next.second, content));
        } else {
            widest = qMax(widest, Reckon(item, next.second, drawn->contentWidth));
        }
        for (int i = item->childCount() - 1; i >= 0; --i)
            pending.append({item->child(i), next.second + 1});
    }
    if (reckoned.isEmpty())
        return;

    // The reckoning leaves out the cell's margins, the same for every item, and may
    // differ from the view's text layout by rounding: the items near the widest are
    // measured in full.
    constexpr int kNear = 8;
    constexpr int kMeasuredMost = 32;
    std::stable_sort(reckoned.begin(), reckoned.end(),
                     [](const StReckoned &a, const StReckoned &b) { return a.width > b.width; });
    int column = tree->header()->sectionSizeHint(0);
    for (int i = 0; i < reckoned.size() && i < kMeasuredMost && reckoned.at(i).width >= widest - kNear; ++i)
        column = qMax(column, MeasuredLabelWidth(ItemIndex(reckoned.at(i).item), reckoned.at(i).depth));
    tree->setColumnWidth(0, column);
}

int CNetworkTreePane::LabelContentWidth(QTreeWidgetItem *item, const QFontMetrics &metrics, const QSize &iconSize)
{
    const QString text = item->text(0);
    int advance;
    const QVariant font = item->data(0, Qt::FontRole);
    if (font.isValid()) {
        advance = QFontMetrics(qvariant_cast<QFont>(font).resolve(m_labelFont)).horizontalAdvance(text);
    } else {
        auto it = m_labelAdvances.constFind(text);
        if (it == m_labelAdvances.constEnd())
            it = m_labelAdvances.insert(text, metrics.horizontalAdvance(text));
        advance = *it;
    }
    const QIcon icon = item->icon(0);
    auto iconWidth = m_iconWidths.constFind(icon.cacheKey());
    if (iconWidth == m_iconWidths.constEnd())
        iconWidth = m_iconWidths.insert(icon.cacheKey(), icon.actualSize(iconSize).width());
    return *iconWidth + advance;
}

QModelIndex CNetworkTreePane::ItemIndex(QTreeWidgetItem *item) const
{
    QAbstractItemModel *model = ui.treeWidget->model();
    QTreeWidgetItem *parent = item->parent();
    if (!parent)
        return model->index(ui.treeWidget->indexOfTopLevelItem(item), 0);
    return model->index(parent->indexOfChild(item), 0, ItemIndex(parent));
}

int CNetworkTreePane::MeasuredLabelWidth(const QModelIndex &index, int depth) const
{
    QTreeWidget *tree = ui.treeWidget;
    const int rootLevel = tree->rootIsDecorated() ? 1 : 0;
    return tree->sizeHintForIndex(index).width() + (depth + rootLevel) * tree->indentation();
}

void CNetworkTreePane::LabelDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight)
{
    if (m_applying || topLeft.column() != 0 || !topLeft.isValid())
        return;
    int depth = 0;
    for (QModelIndex up = topLeft.parent(); up.isValid(); up = up.parent())
        ++depth;
    int column = ui.treeWidget->columnWidth(0);
    for (int row = topLeft.row(); row <= bottomRight.row(); ++row)
        column = qMax(column, MeasuredLabelWidth(topLeft.sibling(row, 0), depth));
    if (column != ui.treeWidget->columnWidth(0))
        ui.treeWidget->setColumnWidth(0, column);
}

// ---- Icons, kinds and colours ----

void CNetworkTreePane::CreateTreeIcon(const QByteArray &mac, ENetWorkStatus status, QTreeWidgetItem *item)
{
    auto plainIcon = [&] {
        QList<QImage> images;
        const QString leader = GetDantePTPLeaderIconPath(mac);
        if (!leader.isEmpty())
            images.append(TreeImage(leader));
        images.append(TreeImage(GetPathIcon(mac)));
        return CombineIconsHorizontally(images, ui.treeWidget->backgroundRole(), leader.isEmpty() ? 0 : 1);
    };
    QIcon icon;
    if (status == NETWORK_STATUS_UNKNOW) {
        TREE_FACTS();
        const bool compared = facts.CompTargetDevice() && facts.SnapshotUse(mac);
        icon = IsDANTE(mac) && !compared ? plainIcon() : CreateIconAbonormalDevice(mac, KIND_ABNORMAL_ICON_INFO);
    } else if (status == NETWORK_STATUS_LACK && IsDANTE(mac)) {
        icon = CreateIconAbonormalDevice(mac, KIND_ABNORMAL_ICON_ALERT);
    } else {
        const int kind = GetAbnormalIconTypeIsAbnormalChildren(mac);
        icon = kind != KIND_ABNORMAL_ICON_NONE ? CreateIconAbonormalDevice(mac, kind) : plainIcon();
    }
    if (status == NETWORK_STATUS_LACK)
        item->setForeground(0, QColor(Qt::gray));
    item->setIcon(0, icon);
}

int CNetworkTreePane::GetAbnormalIconTypeIsAbnormalChildren(const QByteArray &mac)
{
    TREE_FACTS();
    if (m_redrawRows)
        return m_redrawRows->ChildrenMarkKind(facts, mac);
    return QvzChildrenMarkKind(facts, facts.Children(mac));
}

QIcon CNetworkTreePane::CreateIconAbonormalDevice(const QByteArray &mac, int kind)
{
    static const QHash<int, QString> marks{{KIND_ABNORMAL_ICON_ALERT, QLatin1String(kTreeAlertMarkPath)},
                                           {KIND_ABNORMAL_ICON_INFO, QLatin1String(kTreeInfoMarkPath)}};
    const QString mark = marks.value(kind);
    if (mark.isEmpty())
        return QIcon();
    QList<QImage> images{TreeImage(mark)};
    const QString leader = IsDANTE(mac) ? GetDantePTPLeaderIconPath(mac) : QString();
    if (!leader.isEmpty())
        images.append(TreeImage(leader));
    images.append(TreeImage(GetPathIcon(mac)));
    return CombineIconsHorizontally(images, ui.treeWidget->backgroundRole(), leader.isEmpty() ? 1 : 2);
}

QImage CNetworkTreePane::TreeImage(const QString &path)
{
    if (path.isEmpty())
        return QImage();
    auto it = m_treeImages.constFind(path);
    if (it == m_treeImages.constEnd())
        it = m_treeImages.insert(path, CQvzPictureCache::Shared()->Image(
                                           QvzIconPicturePath(path, m_applicationFolder),
                                           QSize(kQvzIconPictureWidth, kQvzIconPictureHeight)));
    return *it;
}

void CNetworkTreePane::SetApplicationFolder(const QString &folder)
{
    m_applicationFolder = folder;
    m_treeImages.clear();
    m_treeIcons.clear();
    m_lookIcons.clear();
}

QIcon CNetworkTreePane::CombineIconsHorizontally(const QList<QImage> &images, QPalette::ColorRole, int index)
{
    // The same pictures give the same canvas: one icon each, made once.
    QString key = QString::number(index);
    for (const QImage &image : images)
        key += QLatin1Char('|') + QString::number(image.cacheKey());
    auto it = m_treeIcons.constFind(key);
    if (it != m_treeIcons.constEnd())
        return *it;
    QIcon icon;
    const QImage canvas = QvzCombineImagesHorizontally(images, index);
    if (!canvas.isNull())
        icon.addPixmap(QPixmap::fromImage(canvas), QIcon::Normal, QIcon::Off);
    m_treeIcons.insert(key, icon);
    return icon;
}

QString CNetworkTreePane::GetDantePTPLeaderIconPath(const QByteArray &mac)
{
    if (!IsDANTE(mac))
        return QString();
    unsigned port = 0;
    GetDanteConnectPort(mac, port);
    CDanteInfo dante;
    if (m_host.Registry())
        m_host.Registry()->GetDanteInfo(mac, dante);
    return QvzLeaderMarkPath(true, port, dante.GetPortState());
}

int CNetworkTreePane::GetDanteConnectPort(const QByteArray &mac, unsigned &port)
{
    CDanteInfo dante;
    if (m_host.Registry())
        m_host.Registry()->GetDanteInfo(mac, dante);
    port = static_cast<unsigned>(dante.GetConnectPort());
    return 0;
}

bool CNetworkTreePane::IsDisp(const QByteArray &mac, ENetWorkStatus status)
{
    TREE_FACTS();
    return QvzIsDisp(facts, mac, status);
}

bool CNetworkTreePane::IsChangeColor(const QByteArray &mac, bool snapshotUse, ENetWorkStatus status, QColor &colour)
{
    TREE_FACTS();
    return QvzIsChangeColor(facts, mac, snapshotUse, status, &colour);
}

int CNetworkTreePane::CheckDispAPMAC(const QByteArray *apMac, const QByteArray *mac)
{
    if (CheckVirtualController(apMac, mac) != 0)
        return -1;
    if (CheckWirelessModule(apMac, mac) != 0)
        return -1;
    return 0;
}

bool CNetworkTreePane::HasDispAPMACs(const QByteArray &apMac)
{
    CModelInfo *registry = m_host.Registry();
    if (!registry)
        return false;
    const auto type = static_cast<EModelNameType>(registry->GetModelNameType(apMac));
    return QvzHasAccessPointOwnMacs(CAddDeviceInfoManager::getInstance()->getVirtualControllerMacChkFlg(type),
                                    CAddDeviceInfoManager::getInstance()->getWirelessModuleCount(type));
}

int CNetworkTreePane::CheckVirtualController(const QByteArray *apMac, const QByteArray *mac)
{
    CModelInfo *registry = m_host.Registry();
    if (!apMac || !mac || !registry)
        return 0;
    const auto type = static_cast<EModelNameType>(registry->GetModelNameType(*apMac));
    const bool checks = CAddDeviceInfoManager::getInstance()->getVirtualControllerMacChkFlg(type);
    return QvzIsVirtualControllerMac(*apMac, *mac, checks) ? -1 : 0;
}

int CNetworkTreePane::CheckWirelessModule(const QByteArray *apMac, const QByteArray *mac)
{
    CModelInfo *registry = m_host.Registry();
    if (!apMac || !mac || !registry)
        return 0;
    const auto type = static_cast<EModelNameType>(registry->GetModelNameType(*apMac));
    const int modules = CAddDeviceInfoManager::getInstance()->getWirelessModuleCount(type);
    return QvzIsWirelessModuleMac(*apMac, *mac, modules) ? -1 : 0;
}

bool CNetworkTreePane::IsDANTE(const QByteArray &mac)
{
    TREE_FACTS();
    return QvzIsDanteModelType(facts.ModelType(mac));
}

bool CNetworkTreePane::IsSlave(const QByteArray &mac)
{
    TREE_FACTS();
    return QvzIsAgentModelType(facts.ModelType(mac));
}

bool CNetworkTreePane::IsDevice(const QByteArray &mac)
{
    TREE_FACTS();
    return QvzIsDeviceModelType(facts.ModelType(mac));
}

QString CNetworkTreePane::GetPathIcon(const QByteArray &mac)
{
    if (const CModelInfo::StTreeDeviceRead *read = m_redrawFacts ? m_redrawFacts->Read(mac) : nullptr)
        return IconPath(*read);
    CModelDataInfo record;
    EModelNameType type = MODELNAME_TERMINAL;
    if (m_host.Registry()) {
        m_host.Registry()->GetModelDataInfo(mac, record);
        type = static_cast<EModelNameType>(m_host.Registry()->GetModelNameType(mac));
    }
    return CAddDeviceInfoManager::getInstance()->getConnectViewAndTreeIconImageName(type, record.GetColorModelName());
}

bool CNetworkTreePane::IsNetworkDisconnectSlave(const QByteArray &mac)
{
    QList<CCompareMatchInfo> rows;
    if (m_host.Network())
        m_host.Network()->GetNetworkTreeInfo(rows);
    for (const CCompareMatchInfo &row : qAsConst(rows)) {
        if (row.GetParentMacAddr() == mac)
            return row.GetStatusFlg() == NETWORK_STATUS_LACK;
    }
    return true;
}

// ---- The reference node ----

int CNetworkTreePane::InitReferenceNode()
{
    // Not blocked: the change slot runs and shows the nothing-selected state.
    ui.comboBoxReferenceNode->clear();
    m_referenceNode.clear();
    return 0;
}

void CNetworkTreePane::on_comboBoxReferenceNode_currentIndexChanged(int index)
{
    const QByteArray current = GetMACAddressReferenceNode(ui.comboBoxReferenceNode->currentIndex());
    if (current == m_referenceNode)
        return;
    DispNoSelectTree();
    if (index >= 0) {
        QMutexLocker view(&m_host.DisplayMutex());
        QList<CCompareMatchInfo> rows;
        if (m_host.Network())
            m_host.Network()->GetNetworkTreeInfo(rows);
        ProcTreeDisp(GetMACAddressReferenceNode(index), rows, QByteArray());
    }
    m_referenceNode = GetMACAddressReferenceNode(ui.comboBoxReferenceNode->currentIndex());
}

QByteArray CNetworkTreePane::GetMACAddressReferenceNode(int index)
{
    if (index < 0)
        return QByteArray();
    return ui.comboBoxReferenceNode->itemData(index, Qt::UserRole).toByteArray();
}

QList<CNetworkTreePane::_ReferenceNodeInfo>
CNetworkTreePane::UpdateReferenceNodeList(const QList<CCompareMatchInfo> &rows)
{
    m_referenceNode = GetMACAddressReferenceNode(ui.comboBoxReferenceNode->currentIndex());
    // The kinds of all devices read at once; the rows indexed by parent answer for
    // each parent once.
    std::unique_ptr<CWindowTreeFacts> facts(
        new CWindowTreeFacts(m_host.Registry(), m_host.Network(), m_host.IsCompTargetDevice(), nullptr));
    facts->ReadKinds();
    std::unique_ptr<CQvzTreeRows> indexed(new CQvzTreeRows(rows, *facts));
    const QList<QByteArray> candidates = indexed->ReferenceNodeCandidates(*facts);
    // The labels of a network's thousand switches read at once.
    QVector<CModelInfo::StTreeDeviceRead> reads = m_host.Registry()
        ? m_host.Registry()->ReadTreeDevices(candidates.toVector())
        : QVector<CModelInfo::StTreeDeviceRead>(candidates.size());
    QList<_ReferenceNodeInfo> list;
    list.reserve(candidates.size());
    for (int i = 0; i < candidates.size(); ++i)
        list.append({candidates.at(i), reads.at(i).treeLabel});
    // The redraw that follows in the same slot draws mostly these switches, of these
    // kinds, from these rows: it takes them instead of reading them again.
    m_slotRead = StSlotRead();
    m_slotRead.facts = std::move(facts);
    m_slotRead.indexed = std::move(indexed);
    m_slotRead.reads = std::move(reads);
    m_slotRead.readIndex.Reserve(candidates.size());
    for (int i = 0; i < candidates.size(); ++i)
        m_slotRead.readIndex.Insert(candidates.at(i), i);
    return list;
}

int CNetworkTreePane::SetReferenceNodeComboBox(const QList<_ReferenceNodeInfo> &list)
{
    // The same entries as the box holds (the usual case for a network's thousand
    // switches) are not refilled: the current one is put back all the same.
    QComboBox *box = ui.comboBoxReferenceNode;
    bool same = box->count() == list.size();
    for (int i = 0; same && i < list.size(); ++i)
        same = box->itemText(i) == list.at(i).text && box->itemData(i, Qt::UserRole).toByteArray() == list.at(i).mac;
    if (same) {
        RestoreSelectStateReferenceNodeComboBox(list);
        return 0;
    }
    ClearReferenceNodeComboBox();
    {
        const QSignalBlocker block(ui.comboBoxReferenceNode);
        for (const _ReferenceNodeInfo &node : list) {
            ui.comboBoxReferenceNode->addItem(node.text);
            ui.comboBoxReferenceNode->setItemData(ui.comboBoxReferenceNode->count() - 1, node.mac, Qt::UserRole);
        }
    }
    RestoreSelectStateReferenceNodeComboBox(list);
    return 0;
}

int CNetworkTreePane::ClearReferenceNodeComboBox()
{
    const QSignalBlocker block(ui.comboBoxReferenceNode);
    ui.comboBoxReferenceNode->clear();
    return 0;
}

int CNetworkTreePane::RestoreSelectStateReferenceNodeComboBox(const QList<_ReferenceNodeInfo> &list)
{
    QList<QByteArray> macs;
    for (const _ReferenceNodeInfo &node : list)
        macs.append(node.mac);
    // The nearest device is looked up only when the remembered one is not offered.
    const int remembered = macs.indexOf(m_referenceNode);
    const int index = remembered >= 0 ? remembered
                                      : QvzReferenceNodeIndex(macs, QByteArray(), GetMACAddressNearestDeviceOwn());
    const QSignalBlocker block(ui.comboBoxReferenceNode);
    ui.comboBoxReferenceNode->setCurrentIndex(index);
    return 0;
}

// ---- The selection ----

QByteArray CNetworkTreePane::ReadTreeSelection() const
{
    const QList<QTreeWidgetItem *> items = ui.treeWidget->selectedItems();
    return items.isEmpty() ? QByteArray() : items.first()->data(0, kRoleDeviceMac).toByteArray();
}

void CNetworkTreePane::StoreSelectedMac(const QByteArray &mac)
{
    {
        QMutexLocker lock(&m_selectMutex);
        m_selectedTreeMac = mac;
    }
    // The core's copy is the one the workers read; its notice is sent without our lock.
    m_host.SelectedTreeDeviceChanged(mac);
}

QByteArray CNetworkTreePane::GetMACAddressSelectTree()
{
    // Workers never read the widget: they get the copy the GUI thread keeps.
    QMutexLocker lock(&m_selectMutex);
    if (QThread::currentThread() != thread())
        return m_selectedTreeMac;
    m_selectedTreeMac = ReadTreeSelection();
    return m_selectedTreeMac;
}

void CNetworkTreePane::on_treeWidget_itemSelectionChanged()
{
    StoreSelectedMac(ReadTreeSelection());
    QTreeWidgetItem *item = ui.treeWidget->currentItem();
    if (!item)
        return;
    on_treeWidget_itemChanged(item, ui.treeWidget->currentColumn());
}

void CNetworkTreePane::on_treeWidget_itemChanged(QTreeWidgetItem *item, int)
{
    bool selection = false;
    {
        QMutexLocker view(&m_host.DisplayMutex());
        const QByteArray mac = item->data(0, kRoleDeviceMac).toByteArray();
        m_host.DetailSelectTree(mac, true);
        for (QTreeWidgetItem *selected : ui.treeWidget->selectedItems()) {
            if (!selected->isSelected())
                continue;
            treeWidget_currentItemCursolDesignChanged(selected, m_markedItem);
            const QSignalBlocker block(ui.treeWidget);
            ui.treeWidget->setCurrentItem(selected);
            m_markedItem = selected;
            selection = true;
        }
    }
    if (selection)
        m_host.EmitUpdateFuncStatus();
}

bool CNetworkTreePane::ListsConnectedDevices(const QByteArray &mac)
{
    const int type = m_host.Registry() ? static_cast<int>(m_host.Registry()->GetModelType(mac)) : MODELTYPE_OTHER;
    return type == MODELTYPE_SWITCH || type == MODELTYPE_ACCESS_POINT;
}

int CNetworkTreePane::DispNoSelectTree()
{
    if (m_keepItems)
        ForgetTreeSelection();
    else
        ClearTreeItemAll();
    m_host.DetailClearDetailInfoDevice();
    ui.pushButtonBaseSetting->hide();
    ui.pushButtonWebSetting->hide();
    if (m_host.IsEnableDante())
        ui.pushButtonDANTEController->hide();
    ui.widgetDANTEImage->hide();
    ui.tabWidgetSlaveImage->show();
    m_host.PanelClearFormatDetailImageDevice4Slave(ui.tabWidgetSlaveImage->currentIndex());
    m_host.PanelHidePortIcon();
    if (!m_keepListForReselect)
        m_host.ClearConnectDevice();
    return 0;
}

QByteArray CNetworkTreePane::GetMACAddressNearestDeviceOwn()
{
    // The computer's interface: the box's entry on the GUI thread, the locked copy of
    // the chosen interface elsewhere (a worker never reads the widget).
    const QByteArray own = QThread::currentThread() == thread()
        ? ui.comboBoxNetworkIF->currentData(Qt::UserRole).toByteArray()
        : m_host.GetSelectIFMacAddr();
    if (own.isEmpty())
        return QByteArray();
    QList<CCompareMatchInfo> rows;
    if (m_host.Network())
        m_host.Network()->GetNetworkTreeInfo(rows);
    for (const CCompareMatchInfo &row : qAsConst(rows)) {
        if (row.GetMacAddr() == own)
            return row.GetParentMacAddr();
    }
    return QByteArray();
}

void CNetworkTreePane::GetTreeViewInfo(QByteArray &referenceNode, QByteArray &networkInterface)
{
    referenceNode = ui.comboBoxReferenceNode->currentData(Qt::UserRole).toByteArray();
    networkInterface = ui.comboBoxNetworkIF->currentData(Qt::UserRole).toByteArray();
}

int CNetworkTreePane::ProcUnknownQVZSeries(const QString &text)
{
    m_host.DetailClearDetailInfoDevice();
    m_host.PanelClearFormatDetailImageDevice4Slave(ui.tabWidgetSlaveImage->currentIndex());
    m_host.ClearList();
    m_host.Dialogs().ShowMessageBox(m_host.DialogParent(), QMessageBox::Critical,
                                    Tr(QT_TRANSLATE_NOOP("QMainWindow", "警告")), text, QMessageBox::Ok);
    {
        const QSignalBlocker block(ui.treeWidget);
        ui.treeWidget->clearSelection();
    }
    StoreSelectedMac(QByteArray());
    return 0;
}

// ---- The test harness's view ----

QJsonArray CNetworkTreePane::TreeHookItems()
{
    auto image = [](const QIcon &icon) {
        const QList<QSize> sizes = icon.availableSizes();
        return sizes.isEmpty() ? QImage() : icon.pixmap(sizes.first()).toImage();
    };
    QJsonArray items;
    for (QTreeWidgetItemIterator it(ui.treeWidget); *it; ++it) {
        const QTreeWidgetItem *item = *it;
        int depth = 0;
        for (const QTreeWidgetItem *p = item->parent(); p; p = p->parent())
            ++depth;
        const QByteArray mac = item->data(0, Qt::UserRole).toByteArray();
        const QImage icon = image(item->icon(0));
        const QString mark = icon == image(CreateIconAbonormalDevice(mac, KIND_ABNORMAL_ICON_ALERT)) ? "alert"
            : icon == image(CreateIconAbonormalDevice(mac, KIND_ABNORMAL_ICON_INFO))                ? "info"
                                                                                                    : "plain";
        items.append(QJsonObject{{"depth", depth},
                                 {"mac", QString::fromLatin1(mac.toHex())},
                                 {"label", item->text(0)},
                                 {"count", item->text(1)},
                                 {"mark", mark},
                                 {"gray", item->foreground(0).color() == QColor(Qt::gray)},
                                 {"selected", item->isSelected()},
                                 {"leader", !GetDantePTPLeaderIconPath(mac).isEmpty()}});
    }
    return items;
}
