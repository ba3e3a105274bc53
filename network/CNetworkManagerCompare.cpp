// The comparison of the live network with the snapshot into the rows of the
// network tree, the keep-alive moves and the removal of duplicate rows.
//
// The steps walk the working connections and the remaining snapshot entries in
// list order and take out what they place. Taken entries are only marked, never
// erased from the middle, and every "first entry with this key" is found through a
// hash of the keys with a cursor that moves past taken entries: a network of
// thousands of devices compares in one pass over each list.

#include "CNetworkManager.h"

#include "CSnapshot.h"

#include "common/QvzConvert.h"
#include "common/QvzLog.h"
#include "registry/CKeepAliveStateManager.h"
#include "registry/CModelInfo.h"

#include <QHash>
#include <QSet>
#include <QVector>

namespace {

constexpr unsigned kNetworkState = 1;

// Entries with one key, in list order, and how many of the first ones are taken.
struct StBucket {
    QVector<int> positions;
    int cursor = 0;
};

template <typename Key>
class CBuckets
{
public:
    void Add(const Key &key, int position) { m_buckets[key].positions.append(position); }
    // The first entry with the key that is still there, or -1.
    int FirstAlive(const Key &key, const QVector<bool> &alive)
    {
        auto it = m_buckets.find(key);
        if (it == m_buckets.end())
            return -1;
        StBucket &bucket = it.value();
        while (bucket.cursor < bucket.positions.size() && !alive.at(bucket.positions.at(bucket.cursor)))
            ++bucket.cursor;
        return bucket.cursor < bucket.positions.size() ? bucket.positions.at(bucket.cursor) : -1;
    }
    // Every entry with the key that is still there, in list order.
    QVector<int> AllAlive(const Key &key, const QVector<bool> &alive)
    {
        QVector<int> found;
        auto it = m_buckets.find(key);
        if (it == m_buckets.end())
            return found;
        for (int i = it->cursor; i < it->positions.size(); ++i) {
            if (alive.at(it->positions.at(i)))
                found.append(it->positions.at(i));
        }
        return found;
    }

private:
    QHash<Key, StBucket> m_buckets;
};

const char *StatusName(ENetWorkStatus status)
{
    switch (status) {
    case NETWORK_STATUS_OK:
        return "OK";
    case NETWORK_STATUS_PORT_UNMATCH:
        return "PORT_UNMATCH";
    case NETWORK_STATUS_MODEL_UNMATCH:
        return "MODEL_UNMATCH";
    case NETWORK_STATUS_UNKNOW:
        return "UNKNOW";
    case NETWORK_STATUS_LACK:
        return "LACK";
    }
    return "?";
}

} // namespace

// The working state of one comparison with a snapshot.
struct StCompareState {
    QVector<CConnectInfo> work;
    QVector<bool> workAlive;
    QVector<CSnapConnectInfo> snap;
    QVector<bool> snapAlive;
    QHash<QByteArray, int> workMacCount; // connections still there, per MAC
    QHash<QByteArray, int> snapMacCount; // snapshot entries still there, per MAC
    CBuckets<StPlaceKey> snapByPlace;
    CBuckets<StPairKey> snapByPair;
    CBuckets<StPortKey> snapByPort;
    QList<CCompareMatchInfo> *tree = nullptr;
    QByteArray own;

    void TakeWork(int i)
    {
        workAlive[i] = false;
        --workMacCount[work.at(i).GetMacAddr()];
    }
    void TakeSnap(int j)
    {
        snapAlive[j] = false;
        --snapMacCount[snap.at(j).GetMacAddr()];
    }
    void Row(const QByteArray &parent, quint32 port, const QByteArray &mac, ENetWorkStatus status, int pass)
    {
        CCompareMatchInfo row(parent, port, mac, status);
        row.m_passNum = pass;
        tree->append(row);
    }
    int Alive(const QVector<bool> &alive) const { return static_cast<int>(alive.count(true)); }
};

bool CNetworkManager::IsEligibleTerminal(const CTermConnectInfo &terminal)
{
    if (terminal.GetRecognitionCnt() == 0)
        return false;
    if (!m_host)
        return true;
    const QByteArray parent = terminal.GetParentMacAddr();
    const QByteArray mac = terminal.GetMacAddr();
    return m_host->CheckDispAPMAC(&parent, &mac) == 0;
}

unsigned CNetworkManager::UpdateLatestNetwork(unsigned flags, LinkList *links, TermList *terminals,
                                              QList<CSnapConnectInfo> *snapshot, MatchList *tree)
{
    const QList<CSnapConnectInfo> snapshotCopy = *snapshot;
    if (flags & kNetworkState) {
        tree->clear();
        if (!snapshot->isEmpty())
            UpdateConnectMatchListSnapEnable(links, terminals, snapshot, tree);
        else
            UpdateConnectMatchListSnapDisable(links, terminals, tree);
        UpdateConnectMatchListKeepAliveConnect(tree);
        DeleteCompareMatchInfoListOverlap(tree);

        if (CModelInfo *registry = Registry())
            registry->UpdateModelLabelInfoList(*tree);
        if (CSnapshot *store = Snapshot())
            store->UpdateModelCommentInfoList(*tree);

        if (snapshotCopy.isEmpty())
            flags |= DeleteNetworkCautionInfoListSnapEvent(nullptr);
        else
            flags |= UpdateNetworkEventInfo(*tree);
    }
    return flags | UpdatePortEventInfo(*links, *terminals);
}

int CNetworkManager::UpdateConnectMatchList(LinkList *links, TermList *terminals, QList<CSnapConnectInfo> *snapshot,
                                            MatchList *tree)
{
    tree->clear();
    if (!snapshot->isEmpty())
        UpdateConnectMatchListSnapEnable(links, terminals, snapshot, tree);
    else
        UpdateConnectMatchListSnapDisable(links, terminals, tree);
    UpdateConnectMatchListKeepAliveConnect(tree);
    return 0;
}

int CNetworkManager::UpdateConnectMatchListSnapDisable(LinkList *links, TermList *terminals, MatchList *tree)
{
    QSet<StPlaceKey> rows;
    rows.reserve(links->size() + terminals->size());
    for (const CConnectInfo &link : qAsConst(*links)) {
        tree->append(CCompareMatchInfo(link.GetParentMacAddr(), link.GetPortNum(), link.GetMacAddr(),
                                       NETWORK_STATUS_OK));
        rows.insert(StPlaceKey{link.GetParentMacAddr(), link.GetPortNum(), link.GetMacAddr()});
    }
    for (const CTermConnectInfo &terminal : qAsConst(*terminals)) {
        if (!IsEligibleTerminal(terminal))
            continue;
        const StPlaceKey key{terminal.GetParentMacAddr(), terminal.GetPortNum(), terminal.GetMacAddr()};
        if (rows.contains(key))
            continue;
        rows.insert(key);
        tree->append(CCompareMatchInfo(key.parent, key.port, key.mac, NETWORK_STATUS_OK));
    }
    return 0;
}

int CNetworkManager::UpdateConnectMatchListSnapEnable(LinkList *links, TermList *terminals,
                                                      QList<CSnapConnectInfo> *snapshot, MatchList *tree)
{
    StCompareState state;
    state.tree = tree;
    state.own = OwnMac();

    QSet<StPlaceKey> linkPlaces;
    linkPlaces.reserve(links->size());
    state.work.reserve(links->size() + terminals->size());
    for (const CConnectInfo &link : qAsConst(*links)) {
        state.work.append(link);
        linkPlaces.insert(StPlaceKey{link.GetParentMacAddr(), link.GetPortNum(), link.GetMacAddr()});
    }
    for (const CTermConnectInfo &terminal : qAsConst(*terminals)) {
        if (!IsEligibleTerminal(terminal))
            continue;
        const StPlaceKey key{terminal.GetParentMacAddr(), terminal.GetPortNum(), terminal.GetMacAddr()};
        if (!linkPlaces.contains(key))
            state.work.append(CConnectInfo(key.parent, key.port, key.mac));
    }
    state.workAlive = QVector<bool>(state.work.size(), true);
    for (const CConnectInfo &connection : qAsConst(state.work))
        ++state.workMacCount[connection.GetMacAddr()];

    state.snap.reserve(snapshot->size());
    for (const CSnapConnectInfo &entry : qAsConst(*snapshot))
        state.snap.append(entry);
    state.snapAlive = QVector<bool>(state.snap.size(), true);
    for (int j = 0; j < state.snap.size(); ++j) {
        const CSnapConnectInfo &entry = state.snap.at(j);
        ++state.snapMacCount[entry.GetMacAddr()];
        state.snapByPlace.Add(StPlaceKey{entry.GetParentMacAddr(), entry.GetPortNum(), entry.GetMacAddr()}, j);
        state.snapByPair.Add(StPairKey{entry.GetParentMacAddr(), entry.GetMacAddr()}, j);
        state.snapByPort.Add(StPortKey{entry.GetParentMacAddr(), entry.GetPortNum()}, j);
    }

    auto trace = [&state](int step) {
        qCDebug(lcNetwork, "[%d] Cnct:%d  Snap:%d  Match:%d", step, state.Alive(state.workAlive),
                state.Alive(state.snapAlive), static_cast<int>(state.tree->size()));
    };
    UpdateConnectMatchListSelectIFCheck(state);
    trace(1);
    UpdateConnectMatchListWLAPConnect(state);
    trace(2);
    UpdateConnectMatchListAllMatchCheck(state);
    trace(3);
    UpdateConnectMatchListPortUnMatchCheck(state);
    trace(4);
    UpdateConnectMatchListModelUnMatchCheck(state);
    trace(5);
    UpdateConnectMatchListUnknowCheck(state);
    trace(6);
    UpdateConnectMatchListLackCheck(state);
    trace(7);
    UpdateConnectMatchListOther(state);
    trace(8);

    // What is left of the snapshot goes back to the caller, as the steps left it.
    QList<CSnapConnectInfo> remaining;
    for (int j = 0; j < state.snap.size(); ++j) {
        if (state.snapAlive.at(j))
            remaining.append(state.snap.at(j));
    }
    *snapshot = remaining;
    return 0;
}

void CNetworkManager::UpdateConnectMatchListSelectIFCheck(StCompareState &state)
{
    if (state.own.isEmpty())
        return;
    for (int i = 0; i < state.work.size(); ++i) {
        const CConnectInfo &w = state.work.at(i);
        if (!state.workAlive.at(i) || w.GetMacAddr() != state.own)
            continue;
        state.Row(w.GetParentMacAddr(), w.GetPortNum(), w.GetMacAddr(), NETWORK_STATUS_OK, 1);
        state.TakeWork(i);
        return;
    }
}

void CNetworkManager::UpdateConnectMatchListWLAPConnect(StCompareState &state)
{
    CModelInfo *registry = Registry();
    QHash<QByteArray, bool> accessPoint;
    for (int i = 0; i < state.work.size(); ++i) {
        const CConnectInfo &w = state.work.at(i);
        if (!state.workAlive.at(i) || w.GetPortNum() != 0xFFFFFFFFu)
            continue;
        auto known = accessPoint.constFind(w.GetParentMacAddr());
        bool isAccessPoint = false;
        if (known != accessPoint.constEnd()) {
            isAccessPoint = known.value();
        } else {
            isAccessPoint = registry && registry->GetModelType(w.GetParentMacAddr()) == MODELTYPE_ACCESS_POINT;
            accessPoint.insert(w.GetParentMacAddr(), isAccessPoint);
        }
        if (!isAccessPoint)
            continue;
        state.Row(w.GetParentMacAddr(), w.GetPortNum(), w.GetMacAddr(), NETWORK_STATUS_OK, 2);
        state.TakeWork(i);
    }
}

void CNetworkManager::UpdateConnectMatchListAllMatchCheck(StCompareState &state)
{
    for (int i = 0; i < state.work.size(); ++i) {
        if (!state.workAlive.at(i))
            continue;
        const CConnectInfo &w = state.work.at(i);
        const int j = state.snapByPlace.FirstAlive(StPlaceKey{w.GetParentMacAddr(), w.GetPortNum(), w.GetMacAddr()},
                                                   state.snapAlive);
        if (j < 0)
            continue;
        state.Row(w.GetParentMacAddr(), w.GetPortNum(), w.GetMacAddr(), NETWORK_STATUS_OK, 3);
        state.TakeWork(i);
        state.TakeSnap(j);
    }
}

void CNetworkManager::UpdateConnectMatchListPortUnMatchCheck(StCompareState &state)
{
    for (int i = 0; i < state.work.size(); ++i) {
        if (!state.workAlive.at(i))
            continue;
        const CConnectInfo &w = state.work.at(i);
        const int j = state.snapByPair.FirstAlive(StPairKey{w.GetParentMacAddr(), w.GetMacAddr()}, state.snapAlive);
        if (j < 0)
            continue;
        state.Row(w.GetParentMacAddr(), w.GetPortNum(), w.GetMacAddr(), NETWORK_STATUS_PORT_UNMATCH, 4);
        state.TakeWork(i);
        state.TakeSnap(j);
    }
}

void CNetworkManager::UpdateConnectMatchListModelUnMatchCheck(StCompareState &state)
{
    for (int i = 0; i < state.work.size(); ++i) {
        if (!state.workAlive.at(i))
            continue;
        const CConnectInfo &w = state.work.at(i);
        const QVector<int> expected =
            state.snapByPort.AllAlive(StPortKey{w.GetParentMacAddr(), w.GetPortNum()}, state.snapAlive);
        if (expected.isEmpty())
            continue;
        for (int j : expected) {
            const CSnapConnectInfo &s = state.snap.at(j);
            state.Row(s.GetParentMacAddr(), s.GetPortNum(), s.GetMacAddr(), NETWORK_STATUS_MODEL_UNMATCH, 5);
            state.TakeSnap(j);
        }
        state.Row(w.GetParentMacAddr(), w.GetPortNum(), w.GetMacAddr(), NETWORK_STATUS_UNKNOW, 5);
        state.TakeWork(i);
    }
}

void CNetworkManager::UpdateConnectMatchListUnknowCheck(StCompareState &state)
{
    for (int i = 0; i < state.work.size(); ++i) {
        if (!state.workAlive.at(i))
            continue;
        const CConnectInfo &w = state.work.at(i);
        if (state.snapMacCount.value(w.GetMacAddr()) > 0)
            continue;
        state.Row(w.GetParentMacAddr(), w.GetPortNum(), w.GetMacAddr(), NETWORK_STATUS_UNKNOW, 6);
        state.TakeWork(i);
    }
}

void CNetworkManager::UpdateConnectMatchListLackCheck(StCompareState &state)
{
    for (int j = 0; j < state.snap.size(); ++j) {
        if (!state.snapAlive.at(j))
            continue;
        const CSnapConnectInfo &s = state.snap.at(j);
        if (state.workMacCount.value(s.GetMacAddr()) > 0)
            continue;
        state.Row(s.GetParentMacAddr(), s.GetPortNum(), s.GetMacAddr(), NETWORK_STATUS_LACK, 7);
        state.TakeSnap(j);
    }
}

void CNetworkManager::UpdateConnectMatchListOther(StCompareState &state)
{
    for (int i = 0; i < state.work.size(); ++i) {
        if (!state.workAlive.at(i))
            continue;
        const CConnectInfo &w = state.work.at(i);
        state.Row(w.GetParentMacAddr(), w.GetPortNum(), w.GetMacAddr(), NETWORK_STATUS_UNKNOW, 8);
    }
    for (int j = 0; j < state.snap.size(); ++j) {
        if (!state.snapAlive.at(j))
            continue;
        const CSnapConnectInfo &s = state.snap.at(j);
        state.Row(s.GetParentMacAddr(), s.GetPortNum(), s.GetMacAddr(), NETWORK_STATUS_LACK, 9);
    }
}

int CNetworkManager::UpdateConnectMatchListKeepAliveConnect(MatchList *tree)
{
    CKeepAliveStateManager *keepAlive = KeepAlive();
    if (!keepAlive)
        return 0;
    CModelInfo *registry = Registry();
    QList<CKeepAliveConnectInfo> targets = keepAlive->GetKeepAliveConnectInfoList();
    if (targets.isEmpty())
        return 0;

    // First row per MAC and per place; rows appended here are found too.
    QHash<QByteArray, int> firstByMac;
    QHash<StPlaceKey, int> firstByPlace;
    auto index = [&](int i) {
        const CCompareMatchInfo &row = tree->at(i);
        if (!firstByMac.contains(row.GetMacAddr()))
            firstByMac.insert(row.GetMacAddr(), i);
        const StPlaceKey place{row.GetParentMacAddr(), row.GetPortNum(), row.GetMacAddr()};
        if (!firstByPlace.contains(place))
            firstByPlace.insert(place, i);
    };
    for (int i = 0; i < tree->size(); ++i)
        index(i);

    QList<CKeepAliveConnectInfo> moved;
    bool changed = false;
    for (auto it = targets.begin(); it != targets.end();) {
        const CKeepAliveConnectInfo target = *it;
        const int r = firstByMac.value(target.GetMacAddr(), -1);
        if (r < 0) {
            // A watched terminal that vanished stays at its last place, as OK.
            tree->append(CCompareMatchInfo(target.GetParentMacAddr(), target.GetPortNum(), target.GetMacAddr(),
                                           NETWORK_STATUS_OK));
            index(tree->size() - 1);
            ++it;
            continue;
        }
        const CCompareMatchInfo found = tree->at(r);

        CModelDataInfo record;
        CModelDetailInfo detail;
        if (registry) {
            registry->GetModelDataInfo(target.GetMacAddr(), record);
            registry->GetModelDetailInfo(target.GetMacAddr(), detail);
        }
        CModelPoeInfo poe;
        for (const CModelPoeInfo &entry : record.GetModelPoeInfoList()) {
            if (entry.GetPortNum() == target.GetPortNum()) {
                poe = entry;
                break;
            }
        }
        if (detail.GetIpAddr().isEmpty()) {
            ++it;
            continue;
        }
        if (!poe.GetConfirmationSurvivalEnable()) {
            it = targets.erase(it);
            changed = true;
            continue;
        }
        const int there = firstByPlace.value(StPlaceKey{target.GetParentMacAddr(), target.GetPortNum(),
                                                        target.GetMacAddr()},
                                             -1);
        const bool lackingThereFoundElsewhere = there >= 0 && found.GetStatusFlg() == NETWORK_STATUS_UNKNOW
            && tree->at(there).GetStatusFlg() == NETWORK_STATUS_LACK;
        if (there >= 0 && !lackingThereFoundElsewhere) {
            ++it;
            continue;
        }

        // The terminal moved to the found row's place: its ping follows it.
        if (registry) {
            registry->SetModelPortInfoConfirmationSurveivalState(found.GetMacAddr(), found.GetPortNum(), true,
                                                                 poe.GetConfirmationSurvivalState());
            registry->SetModelPortInfoPoEAutoPauseState(found.GetMacAddr(), found.GetPortNum(),
                                                        AUTO_PAUSE_POE_UNCHECKED_ENABLED, PAUSE_POE_SUPPLIED);
        }
        if (m_host)
            m_host->RequestConfirmExecutionThreadInfChange(found.GetMacAddr(), found.GetParentMacAddr(),
                                                           found.GetPortNum());
        CKeepAliveConnectInfo place;
        place.SetParentMacAddr(found.GetParentMacAddr());
        place.SetPortNum(found.GetPortNum());
        place.SetMacAddr(found.GetMacAddr());
        moved.append(place);
        if (registry) {
            registry->SetModelPortInfoConfirmationSurveivalState(target.GetMacAddr(), target.GetPortNum(), false,
                                                                 PING_RESULT_NONE);
            registry->SetModelPortInfoPoEAutoPauseState(target.GetMacAddr(), target.GetPortNum(),
                                                        AUTO_PAUSE_POE_UNCHECKED_DISABLED, PAUSE_POE_SUPPLIED);
        }
        changed = true;
        if (found.GetStatusFlg() == NETWORK_STATUS_OK)
            it = targets.erase(it);
        else
            ++it;
    }
    if (changed) {
        targets.append(moved);
        keepAlive->SetKeepAliveConnectInfoList(targets);
    }
    return 0;
}

int CNetworkManager::DeleteCompareMatchInfoListOverlap(MatchList *tree)
{
    QHash<StPlaceKey, QVector<int>> seen; // statuses already kept per place
    MatchList kept;
    kept.reserve(tree->size());
    for (const CCompareMatchInfo &row : qAsConst(*tree)) {
        QVector<int> &statuses = seen[StPlaceKey{row.GetParentMacAddr(), row.GetPortNum(), row.GetMacAddr()}];
        if (statuses.contains(row.GetStatusFlg()))
            continue;
        statuses.append(row.GetStatusFlg());
        kept.append(row);
    }
    if (kept.size() != tree->size())
        *tree = kept;
    return 0;
}

int CNetworkManager::DebugOutputAll(int step, TermList *terminals, LinkList *working, QList<CSnapConnectInfo> *snapshot,
                                    MatchList *tree)
{
    if (!lcNetwork().isDebugEnabled())
        return 0;
    qCDebug(lcNetwork, "---- comparison step %d: terminals %d, connections %d, snapshot %d, rows %d ----", step,
            terminals ? static_cast<int>(terminals->size()) : 0, working ? static_cast<int>(working->size()) : 0,
            snapshot ? static_cast<int>(snapshot->size()) : 0, tree ? static_cast<int>(tree->size()) : 0);
    if (tree) {
        for (const CCompareMatchInfo &row : qAsConst(*tree)) {
            qCDebug(lcNetwork, "  [%d] Parent:%s  Port:%02d  MacAddr:%s  %s", row.m_passNum,
                    qPrintable(QVZCMN_ConvertMACAddress4Display(row.GetParentMacAddr())),
                    static_cast<int>(row.GetPortNum()), qPrintable(QVZCMN_ConvertMACAddress4Display(row.GetMacAddr())),
                    StatusName(row.GetStatusFlg()));
        }
    }
    return 0;
}
