/*
 * Rebuilds the places of the agents from flat parent-child rows, then joins each place with its
 * facts into a record. The rows are indexed by parent, the walk descends from the switch above the
 * computer, and a last pass adds the lacking or unmatched agents that the walk did not place. One
 * set of placed MACs serves both passes, so the walk must run first: a real route then wins over
 * "-".
 */
#include "AgentRoutes.h"

#include "common/QvzConvert.h"

#include <QHash>
#include <QSet>

bool QvzIsAgentType(EModelType type)
{
    return type != MODELTYPE_DANTE && type != MODELTYPE_UNSUPPORTED_SWITCH && type != MODELTYPE_OTHER;
}

namespace {

bool Misplaced(ENetWorkStatus status)
{
    return status == NETWORK_STATUS_LACK || status == NETWORK_STATUS_MODEL_UNMATCH;
}

// Holds the caller's rows and callbacks by reference, so it must not outlive the call that builds
// it.
struct StWalk {
    const QList<CCompareMatchInfo> &rows;
    const std::function<bool(const QByteArray &)> &isAgent;
    const std::function<QString(const QByteArray &, quint32)> &portText;
    // The rows under each parent, in their stored order.
    QHash<QByteArray, QList<int>> children;
    QSet<QByteArray> placed;
    QList<StAgentPlace> out;

    // Recurses once per level: under "PC-3", a child at a port shown as "5" gets "PC-3-5", and its
    // own children are placed before its next sibling.
    void Down(const QString &route, const QByteArray &mac)
    {
        const QList<int> under = children.value(mac);
        for (int i : under) {
            const CCompareMatchInfo &row = rows.at(i);
            const QByteArray &child = row.GetMacAddr();
            // A device of another kind ends the walk on its branch.
            if (!isAgent(child) || placed.contains(child) || Misplaced(row.GetStatusFlg()))
                continue;
            const QString childRoute = route + QLatin1Char('-') + portText(row.GetParentMacAddr(), row.GetPortNum());
            // Marked before the descent, so a cycle leading back to this agent stops there.
            placed.insert(child);
            out.append({child, row.GetStatusFlg(), childRoute});
            Down(childRoute, child);
        }
    }
};

} // namespace

QList<StAgentPlace> QvzWalkAgentRoutes(const QList<CCompareMatchInfo> &rows, const QByteArray &pcMac,
                                       const std::function<bool(const QByteArray &)> &isAgent,
                                       const std::function<QString(const QByteArray &, quint32)> &portText)
{
    StWalk walk{rows, isAgent, portText, {}, {}, {}};
    const CCompareMatchInfo *own = nullptr;
    // A row of the computer under a parent that is no agent is passed over; the first one under an
    // agent gives the base.
    for (const CCompareMatchInfo &row : rows) {
        if (row.GetMacAddr() == pcMac && isAgent(row.GetParentMacAddr())) {
            own = &row;
            break;
        }
    }
    if (!own || pcMac.isEmpty())
        return {};
    for (int i = 0; i < rows.size(); ++i)
        walk.children[rows.at(i).GetParentMacAddr()].append(i);

    const QByteArray base = own->GetParentMacAddr();
    // Placed beforehand, or a row naming the base as a child would list it twice.
    walk.placed.insert(base);
    // The base agent takes the status of the computer's own row.
    walk.out.append({base, own->GetStatusFlg(), QStringLiteral("PC")});
    walk.Down(QStringLiteral("PC"), base);

    // The agents the snapshot misses or finds elsewhere, once each.
    for (const CCompareMatchInfo &row : rows) {
        const QByteArray &mac = row.GetMacAddr();
        if (walk.placed.contains(mac) || !isAgent(mac) || !Misplaced(row.GetStatusFlg()))
            continue;
        walk.placed.insert(mac);
        walk.out.append({mac, row.GetStatusFlg(), QvzNoRoute()});
    }
    return walk.out;
}

_SlavesInfo QvzMakeAgentRecord(const StAgentPlace &place, const StAgentFacts &facts,
                               const QMap<QByteArray, bool> &fwupMarks, const QMap<QByteArray, bool> &configMarks)
{
    const auto orDash = [](const QString &text) { return text.isEmpty() ? QvzNoRoute() : text; };
    _SlavesInfo info;
    info.route = place.route;
    info.status = place.status;
    info.mac = place.mac;
    info.sysName = facts.data.GetSysName();
    info.label = facts.label.GetModelLabel();
    info.modelName = facts.label.GetModelName();
    info.serialNum = facts.detail.GetSerialNumber();
    info.fwRev = facts.detail.GetFirmwareRevision();
    info.macText = QVZCMN_ConvertMACAddress4Display(place.mac);
    info.comment = facts.comment;
    // The keep-alive address wins over the one in the detail record.
    info.ipAddr = facts.keepAliveIp.isEmpty() ? facts.detail.GetIpAddr() : facts.keepAliveIp;
    info.configApplyTime = orDash(facts.label.GetConfigApplyTime());
    info.configApplyFile = orDash(facts.label.GetConfigApplyFile());
    info.fwupCheck = fwupMarks.value(place.mac, false);
    info.configCheck = configMarks.value(place.mac, false);
    return info;
}
