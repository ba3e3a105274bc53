#include "views/TreeRules.h"

#include <QPainter>
#include <QVarLengthArray>

#include <algorithm>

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

int QvzChildrenMarkKind(IQvzTreeFacts &facts, const QList<CCompareMatchInfo> &children)
{
    int kind = KIND_ABNORMAL_ICON_NONE;
    for (const CCompareMatchInfo &child : children) {
        const QByteArray mac = child.GetMacAddr();
        const ENetWorkStatus status = child.GetStatusFlg();
        if (!QvzIsDisp(facts, mac, status))
            continue;
        if (!QvzIsAgentModelType(facts.ModelType(mac)) && !IsCompared(facts, mac))
            continue;
        switch (status) {
        case NETWORK_STATUS_PORT_UNMATCH:
        case NETWORK_STATUS_MODEL_UNMATCH:
        case NETWORK_STATUS_LACK:
            return KIND_ABNORMAL_ICON_ALERT;
        case NETWORK_STATUS_UNKNOW:
            kind = KIND_ABNORMAL_ICON_INFO;
            break;
        default:
            break;
        }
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

void QvzSortByParentPort(QList<CCompareMatchInfo> &rows)
{
    std::sort(rows.begin(), rows.end(), QvzParentPortLess);
}

CQvzTreeRows::CQvzTreeRows(const QList<CCompareMatchInfo> &rows) : m_rows(rows)
{
    m_byParent.reserve(rows.size() / 4 + 1);
    for (int i = 0; i < m_rows.size(); ++i)
        m_byParent[m_rows.at(i).GetParentMacAddr()].append(i);
}

QList<CCompareMatchInfo> CQvzTreeRows::ChildrenOf(const QByteArray &mac) const
{
    QList<CCompareMatchInfo> children;
    const auto it = m_byParent.constFind(mac);
    if (it == m_byParent.constEnd())
        return children;
    children.reserve(it->size());
    for (int index : *it)
        children.append(m_rows.at(index));
    return children;
}

unsigned CQvzTreeRows::ChildCount(IQvzTreeFacts &facts, const QByteArray &mac, const QByteArray &child) const
{
    unsigned count = 0;
    const auto it = m_byParent.constFind(child);
    if (it == m_byParent.constEnd())
        return 0;
    for (int index : *it) {
        const QByteArray own = m_rows.at(index).GetMacAddr();
        if (own != mac && QvzIsDeviceModelType(facts.ModelType(own)))
            ++count;
    }
    return count;
}

namespace {

void PlanBelow(IQvzTreeFacts &facts, const CQvzTreeRows &rows, const QByteArray &mac, int parentNode,
               QSet<QByteArray> *drawn, QList<StQvzTreeNode> *plan)
{
    const QList<CCompareMatchInfo> children = rows.ChildrenOf(mac);
    // What decides a child's pass is read once per child: whether it is a device that
    // is shown, and whether it has device children of its own below mac.
    enum EPass : char { kNone, kLeaf, kBranch };
    QVarLengthArray<char, 64> pass(children.size());
    for (int i = 0; i < children.size(); ++i) {
        const CCompareMatchInfo &entry = children.at(i);
        const QByteArray &child = entry.GetMacAddr();
        if (!QvzIsDeviceModelType(facts.ModelType(child)) || !QvzIsDisp(facts, child, entry.GetStatusFlg()))
            pass[i] = kNone;
        else
            pass[i] = rows.ChildCount(facts, mac, child) != 0 ? kBranch : kLeaf;
    }
    // Whether each child is drawn is decided when its pass reaches it: an earlier
    // branch's subtree may have drawn it by then.
    for (int i = 0; i < children.size(); ++i) {
        const QByteArray &child = children.at(i).GetMacAddr();
        if (pass[i] != kLeaf || drawn->contains(child))
            continue;
        plan->append({child, children.at(i).GetStatusFlg(), parentNode});
        drawn->insert(child);
    }
    for (int i = 0; i < children.size(); ++i) {
        const QByteArray &child = children.at(i).GetMacAddr();
        if (pass[i] != kBranch || drawn->contains(child))
            continue;
        plan->append({child, children.at(i).GetStatusFlg(), parentNode});
        drawn->insert(child);
        PlanBelow(facts, rows, child, plan->size() - 1, drawn, plan);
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

QList<QByteArray> QvzReferenceNodeCandidates(IQvzTreeFacts &facts, const QList<CCompareMatchInfo> &rows)
{
    QList<QByteArray> offered;
    QSet<QByteArray> seen;
    for (const CCompareMatchInfo &row : rows) {
        const QByteArray parent = row.GetParentMacAddr();
        if (seen.contains(parent))
            continue;
        if (!QvzIsAgentModelType(facts.ModelType(parent)))
            continue;
        if (static_cast<unsigned>(row.GetStatusFlg()) > NETWORK_STATUS_UNKNOW)
            continue;
        seen.insert(parent);
        offered.append(parent);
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
