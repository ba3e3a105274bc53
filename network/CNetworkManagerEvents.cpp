// The cautions and events the compared tree raises, the port-bound cautions that
// last only while something is connected to their port, and the cautions that end
// with their device. The list work is the event store's; what to register is worked
// out here first, from copies, so no tree, snapshot or registry lock is taken while a
// caution or event mutex is held.

#include "CNetworkManager.h"

#include "CSnapshot.h"

#include "common/QvzLocalTime.h"
#include "common/QvzLog.h"
#include "events/ENetworkEventNum.h"

#include <QDateTime>
#include <QHash>
#include <QSet>

namespace {

constexpr unsigned kCautions = 2;

const QSet<quint32> &SnapshotCautionNumbers()
{
    static const QSet<quint32> numbers{ENetworkEventNum::SnapMatchPortUnMatch, ENetworkEventNum::SnapMatchModelUnMatch,
                                       ENetworkEventNum::SnapMatchUnknow, ENetworkEventNum::SnapMathcLack};
    return numbers;
}

const QSet<quint32> &PortBoundCautionNumbers()
{
    static const QSet<quint32> numbers{ENetworkEventNum::SfpRecvUnder, ENetworkEventNum::SfpRecvOver,
                                       ENetworkEventNum::QosRecvHi, ENetworkEventNum::QosRecvOver};
    return numbers;
}

const QSet<quint32> &DeviceCautionNumbers()
{
    static const QSet<quint32> numbers{ENetworkEventNum::DanteWordClkUnlocked,
                                       ENetworkEventNum::DanteSafemode,
                                       ENetworkEventNum::DantePrimaryNoneActive,
                                       ENetworkEventNum::DanteSecondaryNoneActive,
                                       ENetworkEventNum::SfpRecvUnder,
                                       ENetworkEventNum::SfpRecvOver,
                                       ENetworkEventNum::QosRecvHi,
                                       ENetworkEventNum::QosRecvOver,
                                       ENetworkEventNum::StackLinkDownNotice,
                                       ENetworkEventNum::VrmpMasterDuplicateDetect};
    return numbers;
}

// What makes two snapshot cautions the same condition.
struct StCautionKey {
    quint32 number = 0;
    QByteArray parent;
    QByteArray child;
    QList<quint32> ports;
};

bool operator==(const StCautionKey &a, const StCautionKey &b)
{
    return a.number == b.number && a.parent == b.parent && a.child == b.child && a.ports == b.ports;
}

uint qHash(const StCautionKey &key, uint seed = 0)
{
    uint h = qHash(key.parent, seed) ^ (qHash(key.child, seed) * 31u) ^ (key.number * 0x9E3779B1u);
    for (quint32 port : key.ports)
        h = h * 131u + port;
    return h;
}

StCautionKey KeyOf(const CNetworkCautionInfo &caution)
{
    return StCautionKey{caution.GetCautionNum(), caution.GetParentMacAddr(), caution.GetChildMacAddr(),
                        caution.GetPortNum()};
}

} // namespace

unsigned CNetworkManager::DeleteNetworkCautionInfoListSnapEvent(QList<CNetworkCautionInfo> *removed)
{
    return m_eventStore.DeleteNetworkCautionInfoNumbers(SnapshotCautionNumbers(), QByteArray(), removed);
}

unsigned CNetworkManager::UpdateNetworkEventInfo(MatchList tree)
{
    QVector<int> notOk;
    for (int i = 0; i < tree.size(); ++i) {
        if (tree.at(i).GetStatusFlg() != NETWORK_STATUS_OK)
            notOk.append(i);
    }
    return UpdateNetworkEventInfo(tree, notOk, nullptr);
}

unsigned CNetworkManager::UpdateNetworkEventInfo(const MatchList &tree, const QVector<int> &notOk,
                                                 const QVector<StRowNumbers> *snapshotNumbers)
{
    // The facts the rows need, read before any caution or event mutex is taken.
    const QByteArray own = OwnMac();
    QSet<StPairKey> unknownRows; // (parent, MAC) of the rows with status 3
    QSet<StPairKey> mismatchedPairs; // (parent, MAC) of the rows with status 2
    for (int i : notOk) {
        const CCompareMatchInfo &row = tree.at(i);
        if (row.GetStatusFlg() == NETWORK_STATUS_UNKNOW)
            unknownRows.insert(StPairKey{row.GetParentMacAddr(), row.GetMacAddr()});
        else if (row.GetStatusFlg() == NETWORK_STATUS_PORT_UNMATCH)
            mismatchedPairs.insert(StPairKey{row.GetParentMacAddr(), row.GetMacAddr()});
    }
    // The parents a link seen from both ends asks about: is either end a parent in the
    // snapshot (the other end is the parent of the reverse row).
    QSet<QByteArray> askedParents;
    for (const StPairKey &pair : qAsConst(unknownRows)) {
        if (unknownRows.contains(StPairKey{pair.mac, pair.parent}))
            askedParents.insert(pair.parent);
    }
    // The snapshot is read only for what the rows ask it, and only that is kept: a
    // network that matches its snapshot asks nothing, and one mismatched row on a large
    // network must not index every entry.
    QSet<QByteArray> snapshotParents;         // of askedParents
    QHash<StPairKey, quint32> snapshotPortOf; // first entry per asked (parent, MAC)
    // With the snapshot as numbers the scan reads one compact array, not every entry's
    // bytes; it asks in numbers only when every MAC asked about has six bytes.
    auto numbersAnswer = [&] {
        if (!snapshotNumbers)
            return false;
        QSet<quint64> parentsAsked;
        for (const QByteArray &parent : qAsConst(askedParents)) {
            if (parent.size() != 6)
                return false;
            parentsAsked.insert(QvzMacValue(parent));
        }
        QHash<QPair<quint64, quint64>, StPairKey> pairsAsked;
        for (const StPairKey &pair : qAsConst(mismatchedPairs)) {
            if (pair.parent.size() != 6 || pair.mac.size() != 6)
                return false;
            pairsAsked.insert(qMakePair(QvzMacValue(pair.parent), QvzMacValue(pair.mac)), pair);
        }
        QSet<quint64> parentsFound;
        for (const StRowNumbers &entry : *snapshotNumbers) {
            if (!parentsAsked.isEmpty() && parentsAsked.contains(entry.parent))
                parentsFound.insert(entry.parent);
            if (pairsAsked.isEmpty())
                continue;
            const auto pair = pairsAsked.constFind(qMakePair(entry.parent, entry.mac));
            if (pair != pairsAsked.constEnd() && !snapshotPortOf.contains(pair.value()))
                snapshotPortOf.insert(pair.value(), entry.port);
        }
        for (const QByteArray &parent : qAsConst(askedParents)) {
            if (parentsFound.contains(QvzMacValue(parent)))
                snapshotParents.insert(parent);
        }
        return true;
    };
    if ((!mismatchedPairs.isEmpty() || !askedParents.isEmpty()) && !numbersAnswer()) {
        const QList<CSnapConnectInfo> snapshot = SnapConnectList();
        for (const CSnapConnectInfo &entry : snapshot) {
            if (askedParents.contains(entry.GetParentMacAddr()))
                snapshotParents.insert(entry.GetParentMacAddr());
            if (mismatchedPairs.isEmpty())
                continue;
            const StPairKey pair{entry.GetParentMacAddr(), entry.GetMacAddr()};
            if (mismatchedPairs.contains(pair) && !snapshotPortOf.contains(pair))
                snapshotPortOf.insert(pair, entry.GetPortNum());
        }
    }

    const QDateTime now = QvzCurrentDateTime();
    QList<CNetworkCautionInfo> cautions;
    for (int i : notOk) {
        // A row that matches raises nothing; on a large network nearly all do, and
        // they are not read at all.
        const CCompareMatchInfo &row = tree.at(i);
        if (row.GetStatusFlg() == NETWORK_STATUS_OK)
            continue;
        if (!own.isEmpty() && row.GetMacAddr() == own)
            continue;
        quint32 number = 0;
        CCorrectRouteInfo route(row.GetMacAddr(), row.GetPortNum());
        switch (row.GetStatusFlg()) {
        case NETWORK_STATUS_PORT_UNMATCH: {
            number = ENetworkEventNum::SnapMatchPortUnMatch;
            // Where the snapshot has the device on this parent.
            route = CCorrectRouteInfo();
            auto it = snapshotPortOf.constFind(StPairKey{row.GetParentMacAddr(), row.GetMacAddr()});
            if (it != snapshotPortOf.constEnd())
                route = CCorrectRouteInfo(row.GetMacAddr(), it.value());
            break;
        }
        case NETWORK_STATUS_MODEL_UNMATCH:
            number = ENetworkEventNum::SnapMatchModelUnMatch;
            break;
        case NETWORK_STATUS_LACK:
            number = ENetworkEventNum::SnapMathcLack;
            break;
        case NETWORK_STATUS_UNKNOW: {
            // A link seen from both ends, both unknown, is reported once: at the end
            // whose parent the snapshot knows, else at the smaller parent MAC.
            bool raise = true;
            if (unknownRows.contains(StPairKey{row.GetMacAddr(), row.GetParentMacAddr()})) {
                if (snapshotParents.contains(row.GetParentMacAddr()))
                    raise = true;
                else if (snapshotParents.contains(row.GetMacAddr()))
                    raise = false;
                else
                    raise = row.GetParentMacAddr() < row.GetMacAddr();
            }
            if (raise)
                number = ENetworkEventNum::SnapMatchUnknow;
            break;
        }
        case NETWORK_STATUS_OK:
            break;
        }
        if (number == 0)
            continue;
        cautions.append(CNetworkCautionInfo(now, number, row.GetParentMacAddr(), row.GetMacAddr(),
                                            QList<quint32>{row.GetPortNum()}, route, true, QList<quint32>(), 0));
    }

    // The old cautions go; a condition that lasts comes back with its first date and
    // is not entered in the history again.
    QList<CNetworkCautionInfo> removed;
    DeleteNetworkCautionInfoListSnapEvent(&removed);
    QHash<StCautionKey, QDateTime> before;
    for (const CNetworkCautionInfo &caution : qAsConst(removed))
        before.insert(KeyOf(caution), caution.GetDate());

    QList<CNetworkEventInfo> events;
    QSet<QByteArray> parentsWithCaution;
    bool sameSet = removed.size() == cautions.size();
    for (CNetworkCautionInfo &caution : cautions) {
        parentsWithCaution.insert(caution.GetParentMacAddr());
        auto old = before.constFind(KeyOf(caution));
        if (old != before.constEnd()) {
            caution.SetDate(old.value());
            continue;
        }
        sameSet = false;
        events.append(CNetworkEventInfo(now, caution.GetCautionNum(), caution.GetParentMacAddr(),
                                        caution.GetChildMacAddr(), caution.GetPortNum(),
                                        caution.GetCorrectRouteInfo(), 0, QString(), 0));
    }
    // The return to the snapshot, once per switch whose last snapshot caution went.
    QSet<QByteArray> told;
    for (const CNetworkCautionInfo &caution : qAsConst(removed)) {
        const QByteArray parent = caution.GetParentMacAddr();
        if (told.contains(parent))
            continue;
        told.insert(parent);
        if (parentsWithCaution.contains(parent))
            continue;
        const QList<quint32> ports = caution.GetPortNum();
        events.append(CNetworkEventInfo(now, ENetworkEventNum::SnapMatchOk, parent, parent, ports,
                                        CCorrectRouteInfo(parent, ports.isEmpty() ? 0u : ports.first()), 0, QString(),
                                        0));
    }

    m_eventStore.AppendNetworkCautionInfo(cautions);
    unsigned bits = m_eventStore.AppendNetworkEventInfo(events);
    if (!sameSet)
        bits |= kCautions;
    return bits;
}

unsigned CNetworkManager::UpdatePortEventInfo(const LinkList &links, const TermList &terminals)
{
    // The ports the port-bound cautions name; usually there are none, and the lists
    // are not walked at all.
    QList<CNetworkCautionInfo> cautions;
    m_eventStore.GetNetowrkCautionInfo(cautions);
    QSet<StPortKey> named;
    for (const CNetworkCautionInfo &caution : qAsConst(cautions)) {
        if (!PortBoundCautionNumbers().contains(caution.GetCautionNum()))
            continue;
        for (quint32 port : caution.GetPortNum())
            named.insert(StPortKey{caution.GetParentMacAddr(), port});
    }
    if (named.isEmpty())
        return 0;
    QSet<StPortKey> connected;
    CPlaceIndex<CConnectInfo> *linkIndex = LinkIndexOf(&links);
    CPlaceIndex<CTermConnectInfo> *termIndex = TermIndexOf(&terminals);
    if (linkIndex && termIndex) {
        // Every search reply comes here: with a caution standing, a walk of every
        // link and terminal per reply would make each search cycle cost the square
        // of the network.
        for (const StPortKey &key : qAsConst(named)) {
            if (linkIndex->At(links, key.parent, key.port) || termIndex->At(terminals, key.parent, key.port))
                connected.insert(key);
        }
    } else {
        for (const CConnectInfo &link : links) {
            const StPortKey key{link.GetParentMacAddr(), link.GetPortNum()};
            if (named.contains(key))
                connected.insert(key);
        }
        for (const CTermConnectInfo &terminal : terminals) {
            const StPortKey key{terminal.GetParentMacAddr(), terminal.GetPortNum()};
            if (named.contains(key))
                connected.insert(key);
        }
    }
    // A port named by a caution registered after the copy above was not looked at: it stays.
    return m_eventStore.KeepNetworkCautionPorts(PortBoundCautionNumbers(),
                                                [&named, &connected](const QByteArray &parent, quint32 port) {
                                                    const StPortKey key{parent, port};
                                                    return !named.contains(key) || connected.contains(key);
                                                });
}

unsigned CNetworkManager::DeleteCautionEventTermLinkdown(QByteArray mac)
{
    QList<CNetworkCautionInfo> removed;
    const unsigned bits = m_eventStore.DeleteNetworkCautionInfoNumbers(DeviceCautionNumbers(), mac, &removed);
    for (const CNetworkCautionInfo &caution : qAsConst(removed)) {
        if (caution.GetCautionNum() == ENetworkEventNum::VrmpMasterDuplicateDetect) {
            ClearVrmpDuplicateDataMap(mac);
            break;
        }
    }
    return bits;
}
