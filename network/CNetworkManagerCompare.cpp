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
#include <QVarLengthArray>
#include <QVector>

namespace {

constexpr unsigned kNetworkState = 1;

// Entries with one key, in list order, and how many of the first ones are taken.
// Most keys have one entry: it is kept inline, without an allocation of its own.
struct StBucket {
    QVarLengthArray<int, 2> positions;
    int cursor = 0;
};

template <typename Key>
class CBuckets
{
public:
    void Reserve(int count) { m_buckets.reserve(count); }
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

// Every MAC of one comparison gets a small number, so the keys of the look-ups are
// plain integers: no byte arrays are copied or hashed once the lists are read in. A
// MAC of six bytes is found by its value; anything else (never seen from a switch)
// through a hash of its bytes.
class CMacIds
{
public:
    explicit CMacIds(int expected) { m_ids.reserve(expected); }
    quint32 Of(const QByteArray &mac)
    {
        if (mac.size() != 6)
            return OfOther(mac);
        const auto *b = reinterpret_cast<const quint8 *>(mac.constData());
        const quint64 value = (quint64(b[0]) << 40) | (quint64(b[1]) << 32) | (quint64(b[2]) << 24)
            | (quint64(b[3]) << 16) | (quint64(b[4]) << 8) | quint64(b[5]);
        auto it = m_ids.constFind(value);
        if (it != m_ids.constEnd())
            return it.value();
        return m_ids.insert(value, Next()).value();
    }
    int Count() const { return static_cast<int>(m_count); }

private:
    quint32 OfOther(const QByteArray &mac)
    {
        auto it = m_otherIds.constFind(mac);
        if (it != m_otherIds.constEnd())
            return it.value();
        return m_otherIds.insert(mac, Next()).value();
    }
    quint32 Next() { return m_count++; }

    QHash<quint64, quint32> m_ids;
    QHash<QByteArray, quint32> m_otherIds;
    quint32 m_count = 0;
};

struct StIdPlace {
    quint32 parent = 0;
    quint32 port = 0;
    quint32 mac = 0;
};

inline bool operator==(const StIdPlace &a, const StIdPlace &b)
{
    return a.parent == b.parent && a.port == b.port && a.mac == b.mac;
}

inline uint qHash(const StIdPlace &key, uint seed = 0)
{
    return qHash((static_cast<quint64>(key.parent) << 32) | key.mac, seed) ^ (key.port * 0x9E3779B1u);
}

// A row as the duplicate removal compares it: place and status.
struct StIdRow {
    StIdPlace place;
    int status = 0;
};

inline bool operator==(const StIdRow &a, const StIdRow &b)
{
    return a.status == b.status && a.place == b.place;
}

inline uint qHash(const StIdRow &key, uint seed = 0)
{
    return qHash(key.place, seed) ^ static_cast<uint>(key.status);
}

inline quint64 IdPair(quint32 high, quint32 low)
{
    return (static_cast<quint64>(high) << 32) | low;
}

// One connection or snapshot entry: its MACs in the record it came from (the lists
// are not changed while the comparison runs) and as numbers.
struct StIdEntry {
    const QByteArray *parentMac = nullptr;
    const QByteArray *macAddr = nullptr;
    quint32 parent = 0;
    quint32 port = 0;
    quint32 mac = 0;
};

// The working state of one comparison with a snapshot.
struct StCompareState {
    explicit StCompareState(int expected) : ids(expected) {}

    CMacIds ids;
    QVector<StIdEntry> work;
    QVector<bool> workAlive;
    QVector<StIdEntry> snap;
    QVector<bool> snapAlive;
    QVector<int> workMacCount; // connections still there, per MAC number
    QVector<int> snapMacCount; // snapshot entries still there, per MAC number
    CBuckets<StIdPlace> snapByPlace;
    CBuckets<quint64> snapByPair; // (parent, MAC)
    CBuckets<quint64> snapByPort; // (parent, port)
    QList<CCompareMatchInfo> *tree = nullptr;
    QByteArray own;

    StIdEntry Ids(const QByteArray &parent, quint32 port, const QByteArray &mac)
    {
        return StIdEntry{&parent, &mac, ids.Of(parent), port, ids.Of(mac)};
    }
    void TakeWork(int i)
    {
        workAlive[i] = false;
        --workMacCount[static_cast<int>(work.at(i).mac)];
    }
    void TakeSnap(int j)
    {
        snapAlive[j] = false;
        --snapMacCount[static_cast<int>(snap.at(j).mac)];
    }
    void Row(const StIdEntry &entry, ENetWorkStatus status, int pass)
    {
        tree->append(CCompareMatchInfo(*entry.parentMac, entry.port, *entry.macAddr, status));
        tree->last().m_passNum = pass;
    }
    int Alive(const QVector<bool> &alive) const { return static_cast<int>(alive.count(true)); }
};

bool CNetworkManager::IsEligibleTerminal(const CTermConnectInfo &terminal)
{
    if (terminal.GetRecognitionCnt() == 0)
        return false;
    if (!m_host)
        return true;
    return m_host->CheckDispAPMAC(&terminal.GetParentMacAddr(), &terminal.GetMacAddr()) == 0;
}

unsigned CNetworkManager::UpdateLatestNetwork(unsigned flags, LinkList *links, TermList *terminals,
                                              QList<CSnapConnectInfo> *snapshot, MatchList *tree)
{
    const bool snapshotInUse = !snapshot->isEmpty();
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

        if (!snapshotInUse)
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
    CMacIds ids(2 * (links->size() + terminals->size()));
    QSet<StIdPlace> rows;
    rows.reserve(links->size() + terminals->size());
    tree->reserve(tree->size() + links->size() + terminals->size());
    for (const CConnectInfo &link : qAsConst(*links)) {
        tree->append(CCompareMatchInfo(link.GetParentMacAddr(), link.GetPortNum(), link.GetMacAddr(),
                                       NETWORK_STATUS_OK));
        rows.insert(StIdPlace{ids.Of(link.GetParentMacAddr()), link.GetPortNum(), ids.Of(link.GetMacAddr())});
    }
    for (const CTermConnectInfo &terminal : qAsConst(*terminals)) {
        if (!IsEligibleTerminal(terminal))
            continue;
        const StIdPlace key{ids.Of(terminal.GetParentMacAddr()), terminal.GetPortNum(), ids.Of(terminal.GetMacAddr())};
        if (rows.contains(key))
            continue;
        rows.insert(key);
        tree->append(CCompareMatchInfo(terminal.GetParentMacAddr(), terminal.GetPortNum(), terminal.GetMacAddr(),
                                       NETWORK_STATUS_OK));
    }
    return 0;
}

int CNetworkManager::UpdateConnectMatchListSnapEnable(LinkList *links, TermList *terminals,
                                                      QList<CSnapConnectInfo> *snapshot, MatchList *tree)
{
    StCompareState state(2 * (links->size() + terminals->size() + snapshot->size()));
    state.tree = tree;
    state.own = OwnMac();
    tree->reserve(tree->size() + links->size() + terminals->size() + snapshot->size());

    QSet<StIdPlace> linkPlaces;
    linkPlaces.reserve(links->size());
    state.work.reserve(links->size() + terminals->size());
    for (const CConnectInfo &link : qAsConst(*links)) {
        const StIdEntry ids = state.Ids(link.GetParentMacAddr(), link.GetPortNum(), link.GetMacAddr());
        state.work.append(ids);
        linkPlaces.insert(StIdPlace{ids.parent, ids.port, ids.mac});
    }
    for (const CTermConnectInfo &terminal : qAsConst(*terminals)) {
        if (!IsEligibleTerminal(terminal))
            continue;
        const StIdEntry ids = state.Ids(terminal.GetParentMacAddr(), terminal.GetPortNum(), terminal.GetMacAddr());
        if (linkPlaces.contains(StIdPlace{ids.parent, ids.port, ids.mac}))
            continue;
        state.work.append(ids);
    }
    state.workAlive = QVector<bool>(state.work.size(), true);

    state.snap.reserve(snapshot->size());
    state.snapByPlace.Reserve(snapshot->size());
    state.snapByPair.Reserve(snapshot->size());
    state.snapByPort.Reserve(snapshot->size());
    for (const CSnapConnectInfo &entry : qAsConst(*snapshot)) {
        const int j = state.snap.size();
        const StIdEntry ids = state.Ids(entry.GetParentMacAddr(), entry.GetPortNum(), entry.GetMacAddr());
        state.snap.append(ids);
        state.snapByPlace.Add(StIdPlace{ids.parent, ids.port, ids.mac}, j);
        state.snapByPair.Add(IdPair(ids.parent, ids.mac), j);
        state.snapByPort.Add(IdPair(ids.parent, ids.port), j);
    }
    state.snapAlive = QVector<bool>(state.snap.size(), true);
    state.workMacCount = QVector<int>(state.ids.Count(), 0);
    state.snapMacCount = QVector<int>(state.ids.Count(), 0);
    for (const StIdEntry &ids : qAsConst(state.work))
        ++state.workMacCount[static_cast<int>(ids.mac)];
    for (const StIdEntry &ids : qAsConst(state.snap))
        ++state.snapMacCount[static_cast<int>(ids.mac)];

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
            remaining.append(snapshot->at(j));
    }
    *snapshot = remaining;
    return 0;
}

void CNetworkManager::UpdateConnectMatchListSelectIFCheck(StCompareState &state)
{
    if (state.own.isEmpty())
        return;
    for (int i = 0; i < state.work.size(); ++i) {
        const StIdEntry &w = state.work.at(i);
        if (!state.workAlive.at(i) || *w.macAddr != state.own)
            continue;
        state.Row(w, NETWORK_STATUS_OK, 1);
        state.TakeWork(i);
        return;
    }
}

void CNetworkManager::UpdateConnectMatchListWLAPConnect(StCompareState &state)
{
    CModelInfo *registry = Registry();
    QHash<quint32, bool> accessPoint;
    for (int i = 0; i < state.work.size(); ++i) {
        const StIdEntry &w = state.work.at(i);
        if (!state.workAlive.at(i) || w.port != 0xFFFFFFFFu)
            continue;
        auto known = accessPoint.constFind(w.parent);
        bool isAccessPoint = false;
        if (known != accessPoint.constEnd()) {
            isAccessPoint = known.value();
        } else {
            isAccessPoint = registry && registry->GetModelType(*w.parentMac) == MODELTYPE_ACCESS_POINT;
            accessPoint.insert(w.parent, isAccessPoint);
        }
        if (!isAccessPoint)
            continue;
        state.Row(w, NETWORK_STATUS_OK, 2);
        state.TakeWork(i);
    }
}

void CNetworkManager::UpdateConnectMatchListAllMatchCheck(StCompareState &state)
{
    for (int i = 0; i < state.work.size(); ++i) {
        if (!state.workAlive.at(i))
            continue;
        const StIdEntry &w = state.work.at(i);
        const int j = state.snapByPlace.FirstAlive(StIdPlace{w.parent, w.port, w.mac}, state.snapAlive);
        if (j < 0)
            continue;
        state.Row(w, NETWORK_STATUS_OK, 3);
        state.TakeWork(i);
        state.TakeSnap(j);
    }
}

void CNetworkManager::UpdateConnectMatchListPortUnMatchCheck(StCompareState &state)
{
    for (int i = 0; i < state.work.size(); ++i) {
        if (!state.workAlive.at(i))
            continue;
        const StIdEntry &w = state.work.at(i);
        const int j = state.snapByPair.FirstAlive(IdPair(w.parent, w.mac), state.snapAlive);
        if (j < 0)
            continue;
        state.Row(w, NETWORK_STATUS_PORT_UNMATCH, 4);
        state.TakeWork(i);
        state.TakeSnap(j);
    }
}

void CNetworkManager::UpdateConnectMatchListModelUnMatchCheck(StCompareState &state)
{
    for (int i = 0; i < state.work.size(); ++i) {
        if (!state.workAlive.at(i))
            continue;
        const StIdEntry &w = state.work.at(i);
        const QVector<int> expected = state.snapByPort.AllAlive(IdPair(w.parent, w.port), state.snapAlive);
        if (expected.isEmpty())
            continue;
        for (int j : expected) {
            state.Row(state.snap.at(j), NETWORK_STATUS_MODEL_UNMATCH, 5);
            state.TakeSnap(j);
        }
        state.Row(w, NETWORK_STATUS_UNKNOW, 5);
        state.TakeWork(i);
    }
}

void CNetworkManager::UpdateConnectMatchListUnknowCheck(StCompareState &state)
{
    for (int i = 0; i < state.work.size(); ++i) {
        if (!state.workAlive.at(i))
            continue;
        const StIdEntry &w = state.work.at(i);
        if (state.snapMacCount.at(static_cast<int>(w.mac)) > 0)
            continue;
        state.Row(w, NETWORK_STATUS_UNKNOW, 6);
        state.TakeWork(i);
    }
}

void CNetworkManager::UpdateConnectMatchListLackCheck(StCompareState &state)
{
    for (int j = 0; j < state.snap.size(); ++j) {
        if (!state.snapAlive.at(j))
            continue;
        const StIdEntry &s = state.snap.at(j);
        if (state.workMacCount.at(static_cast<int>(s.mac)) > 0)
            continue;
        state.Row(s, NETWORK_STATUS_LACK, 7);
        state.TakeSnap(j);
    }
}

void CNetworkManager::UpdateConnectMatchListOther(StCompareState &state)
{
    for (int i = 0; i < state.work.size(); ++i) {
        if (state.workAlive.at(i))
            state.Row(state.work.at(i), NETWORK_STATUS_UNKNOW, 8);
    }
    for (int j = 0; j < state.snap.size(); ++j) {
        if (state.snapAlive.at(j))
            state.Row(state.snap.at(j), NETWORK_STATUS_LACK, 9);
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
    // Usually nothing repeats: the list is only rebuilt when a repeat is found.
    CMacIds ids(2 * tree->size());
    QSet<StIdRow> seen;
    seen.reserve(tree->size());
    QVector<int> repeats;
    for (int i = 0; i < tree->size(); ++i) {
        const CCompareMatchInfo &row = tree->at(i);
        const StIdRow key{StIdPlace{ids.Of(row.GetParentMacAddr()), row.GetPortNum(), ids.Of(row.GetMacAddr())},
                          static_cast<int>(row.GetStatusFlg())};
        if (seen.contains(key))
            repeats.append(i);
        else
            seen.insert(key);
    }
    if (repeats.isEmpty())
        return 0;
    MatchList kept;
    kept.reserve(tree->size() - repeats.size());
    int next = 0;
    for (int i = 0; i < tree->size(); ++i) {
        if (next < repeats.size() && repeats.at(next) == i)
            ++next;
        else
            kept.append(tree->at(i));
    }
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
