#include "views/TreeRules.h"

#include "common/QvzFlatHash.h"

#include <QPainter>
#include <QVarLengthArray>

#include <algorithm>
#include <numeric>
#include <utility>
#include <vector>

const char kTreeAlertMarkPath[] = ":/QVZmonitor/Resources/icon_tree_!.png";
const char kTreeInfoMarkPath[] = ":/QVZmonitor/Resources/icon_tree_info.png";
const char kLeaderPrimaryPath[] = ":/QVZmonitor/Resources/ptp_leader_primary.png";
const char kLeaderSecondaryPath[] = ":/QVZmonitor/Resources/ptp_leader_secondary.png";

namespace {

constexpr unsigned kModelTypeDante = 1;
constexpr unsigned kModelTypeOther = 4;

bool IsCompared(IQvzTreeFacts &facts, const QByteArray &mac)
{
    return facts.CompTargetDevice() && facts.SnapshotUse(mac);
}

} // namespace

bool QvzIsAgentModelType(int type)
{
    const unsigned t = static_cast<unsigned>(type);
    return t == 0 || t == 2 || t == 3;
}

bool QvzIsDeviceModelType(int type)
{
    return static_cast<unsigned>(type) < kModelTypeOther;
}

bool QvzIsDanteModelType(int type)
{
    return static_cast<unsigned>(type) == kModelTypeDante;
}

bool QvzIsDisp(IQvzTreeFacts &facts, const QByteArray &mac, ENetWorkStatus status)
{
    if (QvzIsAgentModelType(facts.ModelType(mac)))
        return true;
    if (status != NETWORK_STATUS_LACK)
        return true;
    return IsCompared(facts, mac);
}

bool QvzIsChangeColor(IQvzTreeFacts &facts, const QByteArray &mac, bool snapshotUse, ENetWorkStatus status,
                      QColor *colour)
{
    if (!QvzIsAgentModelType(facts.ModelType(mac)) && (!facts.CompTargetDevice() || !snapshotUse))
        return false;
    switch (status) {
    case NETWORK_STATUS_PORT_UNMATCH:
    case NETWORK_STATUS_MODEL_UNMATCH:
    case NETWORK_STATUS_LACK:
        *colour = QColor(244, 20, 0);
        return true;
    case NETWORK_STATUS_UNKNOW:
        *colour = QColor(0, 126, 230);
        return true;
    default:
        return false;
    }
}

namespace {

// Only these statuses mark: a network's thousands of matching terminals are passed
// over without looking them up.
bool IsMarkingStatus(ENetWorkStatus status)
{
    return status == NETWORK_STATUS_PORT_UNMATCH || status == NETWORK_STATUS_MODEL_UNMATCH
        || status == NETWORK_STATUS_LACK || status == NETWORK_STATUS_UNKNOW;
}

// The mark so far after one more child; an alert ends the look.
int MarkWithChild(IQvzTreeFacts &facts, const CCompareMatchInfo &child, int kind)
{
    const QByteArray &mac = child.GetMacAddr();
    const ENetWorkStatus status = child.GetStatusFlg();
    if (!IsMarkingStatus(status))
        return kind;
    if (!QvzIsDisp(facts, mac, status))
        return kind;
    if (!QvzIsAgentModelType(facts.ModelType(mac)) && !IsCompared(facts, mac))
        return kind;
    switch (status) {
    case NETWORK_STATUS_PORT_UNMATCH:
    case NETWORK_STATUS_MODEL_UNMATCH:
    case NETWORK_STATUS_LACK:
        return KIND_ABNORMAL_ICON_ALERT;
    case NETWORK_STATUS_UNKNOW:
        return KIND_ABNORMAL_ICON_INFO;
    default:
        return kind;
    }
}

// The buffer a MAC's bytes are in: two arrays on one buffer hold the same bytes.
QByteArrayData *BufferOf(const QByteArray &mac)
{
    return const_cast<QByteArray &>(mac).data_ptr();
}

// A row offers its parent as a reference node unless it lacks (or worse).
bool OffersParent(ENetWorkStatus status)
{
    return static_cast<unsigned>(status) <= NETWORK_STATUS_UNKNOW;
}

} // namespace

int QvzChildrenMarkKind(IQvzTreeFacts &facts, const QList<CCompareMatchInfo> &children)
{
    int kind = KIND_ABNORMAL_ICON_NONE;
    for (const CCompareMatchInfo &child : children) {
        kind = MarkWithChild(facts, child, kind);
        if (kind == KIND_ABNORMAL_ICON_ALERT)
            break;
    }
    return kind;
}

int QvzPresentChildCount(const QList<CCompareMatchInfo> &children)
{
    return static_cast<int>(std::count_if(children.cbegin(), children.cend(), [](const CCompareMatchInfo &row) {
        return row.GetStatusFlg() != NETWORK_STATUS_LACK;
    }));
}

QString QvzLeaderMarkPath(bool dante, unsigned connectPort, const QStringList &portStates)
{
    if (!dante)
        return QString();
    for (int i = 0; i < portStates.size() && i < 4; ++i) {
        if (portStates.at(i) != QLatin1String("Leader"))
            continue;
        if (i <= 1 && connectPort == 0)
            return QLatin1String(kLeaderPrimaryPath);
        if (i >= 2 && connectPort == 1)
            return QLatin1String(kLeaderSecondaryPath);
    }
    return QString();
}

QImage QvzCombineImagesHorizontally(const QList<QImage> &images, int referenceIndex)
{
    constexpr int kGap = 2;
    int width = images.isEmpty() ? 0 : kGap * (images.size() - 1);
    for (const QImage &image : images)
        width += image.width();
    const int height = images.value(referenceIndex).height() + kGap;
    if (width <= 0)
        return QImage();
    QImage canvas(width, height, QImage::Format_ARGB32_Premultiplied);
    // Transparent, so that a selected row's highlight shows around the pictures.
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    int x = 0;
    for (const QImage &image : images) {
        painter.drawImage(x, (height - image.height()) / 2, image);
        x += image.width() + kGap;
    }
    painter.end();
    return canvas;
}

namespace {

bool SamePrefix(const QByteArray &ap, const QByteArray &mac)
{
    return ap.size() == 6 && mac.size() == 6 && ap.left(5) == mac.left(5);
}

} // namespace

bool QvzIsVirtualControllerMac(const QByteArray &ap, const QByteArray &mac, bool modelChecks)
{
    if (!modelChecks || !SamePrefix(ap, mac))
        return false;
    const unsigned base = static_cast<quint8>(ap.at(5));
    const unsigned m = static_cast<quint8>(mac.at(5));
    return m == base + 1;
}

bool QvzHasAccessPointOwnMacs(bool modelChecks, int moduleCount)
{
    return modelChecks || moduleCount == 1 || moduleCount == 2;
}

bool QvzIsWirelessModuleMac(const QByteArray &ap, const QByteArray &mac, int moduleCount)
{
    if (!SamePrefix(ap, mac))
        return false;
    unsigned span;
    if (moduleCount == 1)
        span = 23;
    else if (moduleCount == 2)
        span = 31;
    else
        return false;
    const unsigned base = static_cast<quint8>(ap.at(5));
    const unsigned m = static_cast<quint8>(mac.at(5));
    const unsigned low = (base + 8) % 256;
    const unsigned high = (base + span) % 256;
    return low <= m && m <= high;
}

bool QvzParentPortLess(const CCompareMatchInfo &a, const CCompareMatchInfo &b)
{
    const QByteArray pa = a.GetParentMacAddr();
    const QByteArray pb = b.GetParentMacAddr();
    if (pa != pb)
        return pa < pb; // byte-wise unsigned; a proper prefix is smaller
    return a.GetPortNum() < b.GetPortNum();
}

namespace {

// A parent MAC of up to seven bytes as one number that orders as the bytes do: the
// bytes from the top down, zero-padded, and the length in the lowest byte, so that a
// proper prefix comes first.
bool PackedParent(const QByteArray &mac, quint64 *packed)
{
    if (mac.size() > 7)
        return false;
    quint64 value = 0;
    for (int i = 0; i < 7; ++i)
        value = (value << 8) | (i < mac.size() ? static_cast<quint8>(mac.at(i)) : 0u);
    *packed = (value << 8) | static_cast<quint64>(mac.size());
    return true;
}

} // namespace

QVector<int> QvzParentPortOrder(const QList<CCompareMatchInfo> &rows)
{
    // The keys are read once and compared as integers; the sort makes the same
    // comparisons in the same order as one over the rows themselves, so rows of
    // equal keys end up in the same order as well.
    struct StKey {
        quint64 parent;
        quint32 port;
        int index;
    };
    QVector<int> order(rows.size());
    // Kept from one redraw to the next: a network's keys are past the allocator's
    // threshold for fresh pages, and faulting them in again cost more than the sort.
    static thread_local std::vector<StKey> keys;
    keys.resize(static_cast<size_t>(rows.size()));
    bool packed = true;
    for (int i = 0; i < rows.size() && packed; ++i) {
        const CCompareMatchInfo &row = rows.at(i);
        packed = PackedParent(row.GetParentMacAddr(), &keys[static_cast<size_t>(i)].parent);
        keys[static_cast<size_t>(i)].port = row.GetPortNum();
        keys[static_cast<size_t>(i)].index = i;
    }
    if (packed) {
        const auto less = [](const StKey &a, const StKey &b) {
            return a.parent != b.parent ? a.parent < b.parent : a.port < b.port;
        };
        // Rows that come strictly in order already (no ties, whose order only the
        // sort itself decides) need no sort.
        const bool strictlyInOrder = std::adjacent_find(keys.begin(), keys.end(), [&less](const StKey &a,
                                                                                         const StKey &b) {
                                         return !less(a, b);
                                     }) == keys.end();
        if (!strictlyInOrder)
            std::sort(keys.begin(), keys.end(), less);
        for (int i = 0; i < order.size(); ++i)
            order[i] = keys[static_cast<size_t>(i)].index;
    } else {
        for (int i = 0; i < order.size(); ++i)
            order[i] = i;
        std::sort(order.begin(), order.end(),
                  [&rows](int a, int b) { return QvzParentPortLess(rows.at(a), rows.at(b)); });
    }
    return order;
}

void QvzSortByParentPort(QList<CCompareMatchInfo> &rows)
{
    const QVector<int> order = QvzParentPortOrder(rows);
    // Put in place by swaps: the rows themselves are not copied.
    std::vector<int> where(static_cast<size_t>(order.size())); // the position of the row first at i
    std::vector<int> held(static_cast<size_t>(order.size()));  // the first position of the row now at p
    for (size_t i = 0; i < where.size(); ++i)
        where[i] = held[i] = static_cast<int>(i);
    for (int p = 0; p < rows.size(); ++p) {
        const int wanted = order.at(p);
        const int from = where[static_cast<size_t>(wanted)];
        if (from == p)
            continue;
        rows.swapItemsAt(p, from);
        const int displaced = held[static_cast<size_t>(p)];
        held[static_cast<size_t>(from)] = displaced;
        where[static_cast<size_t>(displaced)] = from;
        held[static_cast<size_t>(p)] = wanted;
        where[static_cast<size_t>(wanted)] = p;
    }
}

CQvzTreeRows::CQvzTreeRows(const QList<CCompareMatchInfo> &rows) : m_rows(rows)
{
    std::vector<int> sequence(static_cast<size_t>(m_rows.size()));
    std::iota(sequence.begin(), sequence.end(), 0);
    Group(sequence.data(), m_rows.size());
}

CQvzTreeRows::CQvzTreeRows(const QList<CCompareMatchInfo> &rows, const QVector<int> &order) : m_rows(rows)
{
    Group(order.constData(), order.size());
}

CQvzTreeRows::CQvzTreeRows(const QList<CCompareMatchInfo> &rows, IQvzTreeFacts &facts) : m_rows(rows)
{
    std::vector<int> sequence(static_cast<size_t>(m_rows.size()));
    std::iota(sequence.begin(), sequence.end(), 0);
    Group(sequence.data(), m_rows.size(), &facts);
    if (!SortGroupsByPort(facts)) {
        const QVector<int> order = QvzParentPortOrder(m_rows);
        Group(order.constData(), order.size());
    }
}

void CQvzTreeRows::Group(const int *sequence, int count, IQvzTreeFacts *facts)
{
    m_byParent = CQvzMacIndex();
    m_groups.clear();
    m_byParent.Reserve(count / 8 + 1);
    if (facts) {
        m_deviceFacts = facts;
        m_deviceRows.assign(static_cast<size_t>(m_rows.size()), kUnread);
    }
    // The rows of one parent mostly come together: the parent is looked up once per run.
    std::vector<int> groupOf(static_cast<size_t>(count));
    const QByteArray *runParent = nullptr;
    int runGroup = -1;
    for (int p = 0; p < count; ++p) {
        // The rows and their MAC buffers lie scattered over the heap: the row kRow
        // places ahead is asked for, and the buffers of the one kBuffer places ahead
        // (its row asked for before), so that the misses overlap instead of coming
        // one after the other.
        constexpr int kRow = 8;
        constexpr int kBuffer = 4;
        if (p + kRow < count)
            QvzPrefetch(&m_rows.at(sequence[p + kRow]));
        if (p + kBuffer < count) {
            const CCompareMatchInfo &ahead = m_rows.at(sequence[p + kBuffer]);
            QvzPrefetch(BufferOf(ahead.GetParentMacAddr()));
            if (facts)
                QvzPrefetch(BufferOf(ahead.GetMacAddr()));
        }
        const CCompareMatchInfo &row = m_rows.at(sequence[p]);
        if (facts) {
            m_deviceRows[static_cast<size_t>(sequence[p])] =
                QvzIsDeviceModelType(facts->ModelType(row.GetMacAddr())) ? 1 : 0;
        }
        const QByteArray &parent = row.GetParentMacAddr();
        if (!runParent || (BufferOf(*runParent) != BufferOf(parent) && *runParent != parent)) {
            const std::pair<int, bool> group = m_byParent.Insert(parent, static_cast<int>(m_groups.size()));
            if (group.second)
                m_groups.emplace_back();
            runGroup = group.first;
            runParent = &parent;
        }
        groupOf[static_cast<size_t>(p)] = runGroup;
        StGroup &group = m_groups[static_cast<size_t>(runGroup)];
        ++group.last; // the group's size until the offsets are laid out
        group.present += row.GetStatusFlg() != NETWORK_STATUS_LACK ? 1 : 0;
        group.marking += IsMarkingStatus(row.GetStatusFlg()) ? 1 : 0;
        group.parent = &parent;
        if (OffersParent(row.GetStatusFlg()) && (group.offering < 0 || sequence[p] < group.offering))
            group.offering = sequence[p];
    }
    int offset = 0;
    for (StGroup &group : m_groups) {
        const int size = group.last;
        group.first = group.last = offset;
        offset += size;
    }
    m_order.resize(static_cast<size_t>(count));
    for (int p = 0; p < count; ++p)
        m_order[static_cast<size_t>(m_groups[static_cast<size_t>(groupOf[static_cast<size_t>(p)])].last++)] = sequence[p];
}

bool CQvzTreeRows::SortGroupsByPort(IQvzTreeFacts &facts)
{
    std::vector<std::pair<quint32, int>> keyed;
    for (const StGroup &group : m_groups) {
        int *const first = m_order.data() + group.first;
        int *const last = m_order.data() + group.last;
        keyed.clear();
        bool inOrder = true;
        for (int *it = first; it != last; ++it) {
            const quint32 port = m_rows.at(*it).GetPortNum();
            inOrder = inOrder && (keyed.empty() || keyed.back().first <= port);
            keyed.emplace_back(port, *it);
        }
        if (!inOrder) {
            std::stable_sort(keyed.begin(), keyed.end(),
                             [](const std::pair<quint32, int> &a, const std::pair<quint32, int> &b) {
                                 return a.first < b.first;
                             });
            for (size_t i = 0; i < keyed.size(); ++i)
                first[i] = keyed[i].second;
        }
        // Rows of one port: the order of two devices among them is the full sort's.
        for (size_t i = 0; i < keyed.size();) {
            size_t end = i + 1;
            while (end < keyed.size() && keyed[end].first == keyed[i].first)
                ++end;
            if (end - i > 1) {
                int devices = 0;
                for (size_t k = i; k < end; ++k)
                    devices += IsDeviceRow(facts, keyed[k].second) ? 1 : 0;
                if (devices > 1)
                    return false;
            }
            i = end;
        }
    }
    return true;
}

const CQvzTreeRows::StGroup *CQvzTreeRows::FindGroup(const QByteArray &mac) const
{
    const int *group = m_byParent.Find(mac);
    return group ? &m_groups[static_cast<size_t>(*group)] : nullptr;
}

CQvzRowSpan CQvzTreeRows::ChildIndices(const QByteArray &mac) const
{
    const StGroup *group = FindGroup(mac);
    if (!group)
        return CQvzRowSpan();
    return CQvzRowSpan(m_order.data() + group->first, m_order.data() + group->last);
}

QList<CCompareMatchInfo> CQvzTreeRows::ChildrenOf(const QByteArray &mac) const
{
    QList<CCompareMatchInfo> children;
    const CQvzRowSpan indices = ChildIndices(mac);
    children.reserve(indices.size());
    for (int index : indices)
        children.append(m_rows.at(index));
    return children;
}

int CQvzTreeRows::ChildrenMarkKind(IQvzTreeFacts &facts, const QByteArray &mac) const
{
    int kind = KIND_ABNORMAL_ICON_NONE;
    // Children that all match (the usual case) are not read again.
    const StGroup *group = FindGroup(mac);
    if (!group || group->marking == 0)
        return kind;
    for (int index : CQvzRowSpan(m_order.data() + group->first, m_order.data() + group->last)) {
        kind = MarkWithChild(facts, m_rows.at(index), kind);
        if (kind == KIND_ABNORMAL_ICON_ALERT)
            break;
    }
    return kind;
}

int CQvzTreeRows::PresentChildCount(const QByteArray &mac) const
{
    const StGroup *group = FindGroup(mac);
    return group ? group->present : 0;
}

unsigned CQvzTreeRows::ChildCount(IQvzTreeFacts &facts, const QByteArray &mac, const QByteArray &child) const
{
    unsigned count = 0;
    for (int index : ChildIndices(child)) {
        if (IsDeviceRow(facts, index) && m_rows.at(index).GetMacAddr() != mac)
            ++count;
    }
    return count;
}

bool CQvzTreeRows::IsDeviceRow(IQvzTreeFacts &facts, int index) const
{
    if (m_deviceFacts != &facts) {
        m_deviceFacts = &facts;
        m_deviceRows.assign(static_cast<size_t>(m_rows.size()), kUnread);
    }
    signed char &known = m_deviceRows[static_cast<size_t>(index)];
    if (known == kUnread)
        known = QvzIsDeviceModelType(facts.ModelType(m_rows.at(index).GetMacAddr())) ? 1 : 0;
    return known != 0;
}

bool CQvzTreeRows::Indexes(const QList<CCompareMatchInfo> &rows) const
{
    // Lists that share their data share their rows: the first row's place tells.
    return rows.size() == m_rows.size() && (rows.isEmpty() || &rows.at(0) == &m_rows.at(0));
}

QList<QByteArray> CQvzTreeRows::ReferenceNodeCandidates(IQvzTreeFacts &facts) const
{
    std::vector<std::pair<int, const QByteArray *>> offered;
    for (const StGroup &group : m_groups) {
        if (group.offering >= 0 && QvzIsAgentModelType(facts.ModelType(*group.parent)))
            offered.emplace_back(group.offering, group.parent);
    }
    std::sort(offered.begin(), offered.end(),
              [](const std::pair<int, const QByteArray *> &a, const std::pair<int, const QByteArray *> &b) {
                  return a.first < b.first;
              });
    QList<QByteArray> macs;
    macs.reserve(static_cast<int>(offered.size()));
    for (const auto &entry : offered)
        macs.append(*entry.second);
    return macs;
}

namespace {

bool Drawn(const QSet<QByteArray> &drawn, const QByteArray &mac)
{
    return drawn.contains(mac);
}

void Draw(QSet<QByteArray> *drawn, const QByteArray &mac)
{
    drawn->insert(mac);
}

bool Drawn(const CQvzMacIndex &drawn, const QByteArray &mac)
{
    return drawn.Contains(mac);
}

void Draw(CQvzMacIndex *drawn, const QByteArray &mac)
{
    drawn->Insert(mac, 0);
}

template <typename DrawnSet>
void PlanBelow(IQvzTreeFacts &facts, const CQvzTreeRows &rows, const QByteArray &mac, int parentNode,
               DrawnSet *drawn, QList<StQvzTreeNode> *plan)
{
    const CQvzRowSpan indices = rows.ChildIndices(mac);
    const auto child = [&](int i) -> const CCompareMatchInfo & { return rows.Row(indices.at(i)); };
    // What decides a child's pass is read once per child: whether it is a device that
    // is shown, and whether it has device children of its own below mac.
    enum EPass : char { kNone, kLeaf, kBranch };
    QVarLengthArray<char, 64> pass(indices.size());
    for (int i = 0; i < indices.size(); ++i) {
        const CCompareMatchInfo &entry = child(i);
        const QByteArray &device = entry.GetMacAddr();
        if (!rows.IsDeviceRow(facts, indices.at(i)) || !QvzIsDisp(facts, device, entry.GetStatusFlg()))
            pass[i] = kNone;
        else
            pass[i] = rows.ChildCount(facts, mac, device) != 0 ? kBranch : kLeaf;
    }
    // Whether each child is drawn is decided when its pass reaches it: an earlier
    // branch's subtree may have drawn it by then.
    for (int i = 0; i < indices.size(); ++i) {
        const QByteArray &device = child(i).GetMacAddr();
        if (pass[i] != kLeaf || Drawn(*drawn, device))
            continue;
        plan->append({device, child(i).GetStatusFlg(), parentNode});
        Draw(drawn, device);
    }
    for (int i = 0; i < indices.size(); ++i) {
        const QByteArray &device = child(i).GetMacAddr();
        if (pass[i] != kBranch || Drawn(*drawn, device))
            continue;
        plan->append({device, child(i).GetStatusFlg(), parentNode});
        Draw(drawn, device);
        PlanBelow(facts, rows, device, plan->size() - 1, drawn, plan);
    }
}

} // namespace

QList<StQvzTreeNode> QvzPlanChildren(IQvzTreeFacts &facts, const CQvzTreeRows &rows, const QByteArray &mac,
                                     QSet<QByteArray> *drawn)
{
    QList<StQvzTreeNode> plan;
    PlanBelow(facts, rows, mac, -1, drawn, &plan);
    return plan;
}

QList<StQvzTreeNode> QvzPlanChildren(IQvzTreeFacts &facts, const CQvzTreeRows &rows, const QByteArray &mac,
                                     CQvzMacIndex *drawn)
{
    QList<StQvzTreeNode> plan;
    PlanBelow(facts, rows, mac, -1, drawn, &plan);
    return plan;
}

QList<QByteArray> QvzReferenceNodeCandidates(IQvzTreeFacts &facts, const QList<CCompareMatchInfo> &rows)
{
    QList<QByteArray> offered;
    QSet<QByteArray> seen;
    // Rows come grouped by parent: a parent offered already is known without a look-up.
    const QByteArray *offeredLast = nullptr;
    for (const CCompareMatchInfo &row : rows) {
        const QByteArray &parent = row.GetParentMacAddr();
        if (offeredLast && *offeredLast == parent)
            continue;
        if (seen.contains(parent))
            continue;
        if (!QvzIsAgentModelType(facts.ModelType(parent)))
            continue;
        if (!OffersParent(row.GetStatusFlg()))
            continue;
        seen.insert(parent);
        offered.append(parent);
        offeredLast = &parent;
    }
    return offered;
}

int QvzReferenceNodeIndex(const QList<QByteArray> &entries, const QByteArray &remembered,
                          const QByteArray &nearestOwn)
{
    int index = entries.indexOf(remembered);
    if (index >= 0)
        return index;
    return entries.indexOf(nearestOwn);
}
