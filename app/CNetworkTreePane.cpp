// The network tree pane. Workers reach GetMACAddressSelectTree,
// GetMACAddressNearestDeviceOwn and the access-point checks through the window; the
// first two answer from copies the GUI thread keeps, the checks read only the
// registry and the catalogue.

#include "CNetworkTreePane.h"

#include "QvzStandins.h"
#include "switchsettings/CJXQ4700SettingDisplay.h"

#include "catalog/CAddDeviceInfoManager.h"
#include "views/ViewShared.h"

#include <QHeaderView>
#include <QJsonObject>
#include <QMessageBox>
#include <QVector>
#include <QThread>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <algorithm>
#include <memory>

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
// A redraw's facts (made with its rows) also read the registry's named records once,
// instead of one look-up for each of its thousands of terminals.
class CWindowTreeFacts : public IQvzTreeFacts
{
public:
    CWindowTreeFacts(CModelInfo *registry, CNetworkManager *network, bool compTarget, const CQvzTreeRows *rows)
        : m_registry(registry), m_network(network), m_compTarget(compTarget), m_rows(rows)
    {
        if (!m_rows || !m_registry)
            return;
        m_registry->GetModelDataInfoList(m_named);
        m_records.reserve(m_named.size());
        for (int i = 0; i < m_named.size(); ++i) {
            if (!m_records.contains(m_named.at(i).GetMacAddr()))
                m_records.insert(m_named.at(i).GetMacAddr(), i);
        }
        // A device without a named record has a record with no model name, or none:
        // its kind is read from the name, and without Dante it can only be a Dante
        // device by its record's Dante flag, so it is of the kind of an empty record.
        IQvzRegistryHost *host = m_registry->Host();
        const bool dante = host && host->IsEnableDante();
        m_unnamedPlain = !dante
            && m_registry->ModelTypeOf(QByteArray::fromHex("020000000001"), CModelDataInfo()) == MODELTYPE_OTHER;
    }

    int ModelType(const QByteArray &mac) override
    {
        // Most of a redraw's devices are terminals without a named record: one look-up.
        if (m_unnamedPlain && !m_records.contains(mac))
            return MODELTYPE_OTHER;
        const auto it = m_types.constFind(mac);
        if (it != m_types.constEnd())
            return *it;
        int type = MODELTYPE_OTHER;
        if (const CModelDataInfo *record = Record(mac))
            type = static_cast<int>(m_registry->ModelTypeOf(mac, *record));
        else if (m_registry && !m_unnamedPlain)
            type = static_cast<int>(m_registry->GetModelType(mac));
        m_types.insert(mac, type);
        return type;
    }
    bool SnapshotUse(const QByteArray &mac) override
    {
        if (m_rows && m_snapshotUse.isEmpty())
            m_snapshotUse.reserve(m_rows->RowCount());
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
    // The device's named record as the redraw read it; null outside a redraw and for
    // a device without one.
    const CModelDataInfo *Record(const QByteArray &mac) const
    {
        const auto it = m_records.constFind(mac);
        return it == m_records.constEnd() ? nullptr : &m_named.at(*it);
    }

private:
    CModelInfo *m_registry;
    CNetworkManager *m_network;
    bool m_compTarget;
    const CQvzTreeRows *m_rows;
    QHash<QByteArray, int> m_types;
    QHash<QByteArray, bool> m_snapshotUse;
    QList<CModelDataInfo> m_named;
    QHash<QByteArray, int> m_records; // into m_named
    bool m_unnamedPlain = false;
};

// The redraw's facts while one runs, else fresh ones.
#define TREE_FACTS()                                                                                      \
    CWindowTreeFacts ownFacts(m_host.Registry(), m_host.Network(), m_host.IsCompTargetDevice(), nullptr); \
    IQvzTreeFacts &facts = m_redrawFacts ? *m_redrawFacts : ownFacts

CNetworkTreePane::CNetworkTreePane(Ui::QVZmonitorClass &form, INetworkTreePaneHost &host, QObject *parent)
    : QObject(parent), ui(form), m_host(host)
{
}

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
    m_host.AgentsUpdateSlavesInfo();
    m_host.AgentsDispSlaves(true);
    m_host.AgentsDispList_Slaves_Config();
    m_host.AgentsDispList_Slaves_FwUp();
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
            NotifyTreeNotSelect();
        }
    }

    if (CJXQ4700SettingDisplay *display = m_host.AgentSettingDisplay()) {
        const QByteArray editing = display->getSettingMacAddr();
        m_host.AgentsJxq4700SeriesListUpdate();
        // Its close handling lets go of the dialogs it uses: a hidden window is left
        // alone, or a dialog the user has open elsewhere would go with it.
        if (!m_drawnSet.contains(editing) && display->isVisible())
            display->close();
    }
    return 0;
}

int CNetworkTreePane::DispTree(const QByteArray &referenceMac, QList<CCompareMatchInfo> rows,
                               const QByteArray &selected)
{
    DispNoSelectTree();
    m_drawnDevices.clear();
    m_drawnSet.clear();
    m_reselectItem = nullptr;

    const bool hangs = IsDevice(referenceMac)
        && std::any_of(rows.cbegin(), rows.cend(),
                       [&](const CCompareMatchInfo &row) { return row.GetParentMacAddr() == referenceMac; });
    if (!hangs)
        return kRetNotDrawn;

    // One redraw reads each device's kind and children once, from these rows, taken
    // in parent-then-port order.
    const CQvzTreeRows indexed(rows, QvzParentPortOrder(rows));
    CWindowTreeFacts redrawFacts(m_host.Registry(), m_host.Network(), m_host.IsCompTargetDevice(), &indexed);
    m_redrawRows = &indexed;
    m_redrawFacts = &redrawFacts;
    QTreeWidgetItem *top = CreateTreeItemTop(nullptr, referenceMac, selected);
    if (top)
        AddChild(top, referenceMac, rows, selected);
    m_redrawRows = nullptr;
    m_redrawFacts = nullptr;
    if (!top)
        return kRetNotDrawn;

    ui.treeWidget->insertTopLevelItem(0, top);
    ui.treeWidget->expandAll();
    FitLabelColumn();
    return 0;
}

QTreeWidgetItem *CNetworkTreePane::CreateTreeItemTop(QTreeWidgetItem *parent, const QByteArray &mac,
                                               const QByteArray &selected)
{
    if (!IsSlave(mac))
        return nullptr;
    auto *item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem();
    item->setText(0, m_host.Registry() ? m_host.Registry()->GetTreeLabel(mac) : QString());
    item->setData(0, kRoleDeviceMac, mac);
    if (mac == selected)
        m_reselectItem = item;

    const int kind = GetAbnormalIconTypeIsAbnormalChildren(mac);
    if (kind != KIND_ABNORMAL_ICON_NONE) {
        item->setIcon(0, CreateIconAbonormalDevice(mac, kind));
    } else {
        const QString path = GetPathIcon(mac);
        auto it = m_treeIcons.constFind(path);
        if (it == m_treeIcons.constEnd())
            it = m_treeIcons.insert(path, QIcon(path));
        item->setIcon(0, *it);
    }
    SetConnectDeviceCount(item, mac);
    m_drawnDevices.append(mac);
    m_drawnSet.insert(mac);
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
    QSet<QByteArray> drawn = m_drawnSet;
    const QList<StQvzTreeNode> plan = QvzPlanChildren(facts, *indexed, mac, &drawn);
    QVector<QTreeWidgetItem *> made;
    made.reserve(plan.size());
    for (const StQvzTreeNode &node : plan) {
        QTreeWidgetItem *parent = node.parent < 0 ? item : made.at(node.parent);
        made.append(CreateTreeItem(parent, node.mac, node.status, selected));
    }
    return 0;
}

QTreeWidgetItem *CNetworkTreePane::CreateTreeItem(QTreeWidgetItem *parent, const QByteArray &mac, ENetWorkStatus status,
                                            const QByteArray &selected)
{
    auto *item = new QTreeWidgetItem(parent);
    item->setText(0, m_host.Registry() ? m_host.Registry()->GetTreeLabel(mac) : QString());
    item->setData(0, kRoleDeviceMac, mac);
    if (mac == selected)
        m_reselectItem = item;
    CreateTreeIcon(mac, status, item);
    if (IsSlave(mac)) {
        SetConnectDeviceCount(item, mac);
        if (status == NETWORK_STATUS_LACK)
            item->setForeground(1, QColor(Qt::gray));
    }
    m_drawnDevices.append(mac);
    m_drawnSet.insert(mac);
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
    m_selectedTreeMac.clear();
    m_host.SelectedTreeDeviceChanged(QByteArray());
    m_reselectItem = nullptr;
    m_markedItem = nullptr;
    m_host.ForgetLastSelectTreeMac();
    return 0;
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
    QVector<QPair<QTreeWidgetItem *, int>> pending;
    for (int i = tree->topLevelItemCount() - 1; i >= 0; --i)
        pending.append({tree->topLevelItem(i), 0});
    while (!pending.isEmpty()) {
        const QPair<QTreeWidgetItem *, int> next = pending.takeLast();
        QTreeWidgetItem *item = next.first;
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
        const int width = (next.second + rootLevel) * indentation + *iconWidth + advance;
        reckoned.append({item, next.second, width});
        widest = qMax(widest, width);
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
    if (topLeft.column() != 0 || !topLeft.isValid())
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
        it = m_treeImages.insert(path, QImage(path));
    return *it;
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
    if (const CModelDataInfo *named = m_redrawFacts ? m_redrawFacts->Record(mac) : nullptr) {
        const auto type = static_cast<EModelNameType>(m_host.Registry()->GetModelNameType(mac, named));
        return CAddDeviceInfoManager::getInstance()->getConnectViewAndTreeIconImageName(type,
                                                                                        named->GetColorModelName());
    }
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
    TREE_FACTS();
    QList<_ReferenceNodeInfo> list;
    for (const QByteArray &mac : QvzReferenceNodeCandidates(facts, rows))
        list.append({mac, m_host.Registry() ? m_host.Registry()->GetTreeLabel(mac) : QString()});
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
