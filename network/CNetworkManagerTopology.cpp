// The topology from search replies and the lost detection: agents, links, the
// terminals dropped on ports that lead to a switch, and the switches that stopped
// answering.

#include "CNetworkManager.h"

#include "CNetworkThreads.h"
#include "CSnapshot.h"

#include "common/QvzConvert.h"
#include "common/QvzLog.h"
#include "events/ENetworkEventNum.h"
#include "registry/CKeepAliveStateManager.h"
#include "registry/CModelInfo.h"
#include "registry/QvzStackPort.h"

#include <QMutexLocker>
#include <QSet>

#include <cstring>

namespace {

constexpr unsigned kNetworkState = 1;

bool IsZeroMac(const quint8 *mac)
{
    for (int i = 0; i < 6; ++i) {
        if (mac[i] != 0)
            return false;
    }
    return true;
}

QString Show(const QByteArray &mac)
{
    return QVZCMN_ConvertMACAddress4Display(mac);
}

// The valid port entries of a reply: its count, bounded by the table it carries.
quint32 PortEntries(const StSearchReply *reply)
{
    return qMin<quint32>(reply->portCount, static_cast<quint32>(WPC_SEARCH_PORT_MAX));
}

// The first entry of the list that matches, in list order.
template <typename List, typename Match>
bool FindFirst(List *list, typename List::iterator *it, Match match)
{
    for (auto i = list->begin(); i != list->end(); ++i) {
        if (match(*i)) {
            *it = i;
            return true;
        }
    }
    return false;
}

// Everything a reply carries but its MAC (the key it is kept under): the names, the
// model text that numbers a stack's ports and the port table, in one run of bytes;
// its length.
int ReplyPrint(const StSearchReply *reply, char *out)
{
    int length = 0;
    auto put = [&](const void *data, size_t size) {
        memcpy(out + length, data, size);
        length += static_cast<int>(size);
    };
    put(reply->modelName, sizeof reply->modelName);
    put(reply->systemName, sizeof reply->systemName);
    put(reply->stackModelName, sizeof reply->stackModelName);
    put(&reply->stacked, sizeof reply->stacked);
    put(&reply->portCount, sizeof reply->portCount);
    put(reply->portMacs, PortEntries(reply) * sizeof reply->portMacs[0]);
    return length;
}

// The reply's MAC as the lists' key. Kept from one reply to the next (replies come
// on one thread), so that an unchanged reply, nearly every one, allocates nothing:
// the key is copied first when a list kept it.
QByteArray ReplyKey(const StSearchReply *reply)
{
    thread_local QByteArray key;
    key.resize(WPC_MAC_LEN);
    memcpy(key.data(), reply->mac, WPC_MAC_LEN);
    return key;
}

} // namespace

// ---- Searches ----

bool CNetworkManager::SearchSlaveConnectInfoList(const QByteArray &mac, SlaveList *list, SlaveList::iterator *it)
{
    return FindFirst(list, it, [&](const auto &e) { return e.GetParentMacAddr() == mac; });
}

bool CNetworkManager::SearchConnectInfoList(const QByteArray &parent, quint32 port, LinkList *list,
                                            LinkList::iterator *it)
{
    return FindFirst(list, it, [&](const auto &e) { return e.GetPortNum() == port && e.GetParentMacAddr() == parent; });
}

bool CNetworkManager::SearchConnectInfoList(const QByteArray &parent, quint32 port, const QByteArray &mac,
                                            LinkList *list, LinkList::iterator *it)
{
    return FindFirst(list, it, [&](const auto &e) {
        return e.GetPortNum() == port && e.GetParentMacAddr() == parent && e.GetMacAddr() == mac;
    });
}

bool CNetworkManager::SearchConnectInfoList(const QByteArray &mac, LinkList *list, LinkList::iterator *it)
{
    return FindFirst(list, it, [&](const auto &e) { return e.GetMacAddr() == mac; });
}

bool CNetworkManager::SearchConnectInfoList(const QByteArray &parent, const QByteArray &mac, LinkList *list,
                                            LinkList::iterator *it)
{
    return FindFirst(list, it, [&](const auto &e) { return e.GetParentMacAddr() == parent && e.GetMacAddr() == mac; });
}

bool CNetworkManager::SearchCompareMatchInfoList(const QByteArray &mac, MatchList *list, MatchList::iterator *it)
{
    return FindFirst(list, it, [&](const auto &e) { return e.GetMacAddr() == mac; });
}

bool CNetworkManager::SearchCompareMatchInfoList(const QByteArray &parent, quint32 port, const QByteArray &mac,
                                                 MatchList *list, MatchList::iterator *it)
{
    return FindFirst(list, it, [&](const auto &e) {
        return e.GetPortNum() == port && e.GetParentMacAddr() == parent && e.GetMacAddr() == mac;
    });
}

bool CNetworkManager::SearchCompareMatchInfoList(const QByteArray &parent, quint32 port, MatchList *list,
                                                 MatchList::iterator *it)
{
    return FindFirst(list, it, [&](const auto &e) { return e.GetPortNum() == port && e.GetParentMacAddr() == parent; });
}

bool CNetworkManager::SearchTermConnectInfoList(const QByteArray &parent, quint32 port, TermList *list,
                                                TermList::iterator *it)
{
    return FindFirst(list, it, [&](const auto &e) { return e.GetPortNum() == port && e.GetParentMacAddr() == parent; });
}

bool CNetworkManager::SearchTermConnectInfoList(const QByteArray &parent, quint32 port, const QByteArray &mac,
                                                TermList *list, TermList::iterator *it)
{
    return FindFirst(list, it, [&](const auto &e) {
        return e.GetPortNum() == port && e.GetParentMacAddr() == parent && e.GetMacAddr() == mac;
    });
}

unsigned CNetworkManager::GetModelConnectPortCnt(const QByteArray &mac, const LinkList &links)
{
    unsigned count = 0;
    for (const CConnectInfo &link : links) {
        if (link.GetParentMacAddr() == mac)
            ++count;
    }
    return count;
}

// ---- The search-reply path ----

unsigned CNetworkManager::UpdateNetworkInfo(StSearchReply *reply)
{
    // The four lists are held from the first read to the last write, so the update is
    // one step for the terminal refresh and the lost detection, which write them too.
    QMutexLocker agents(&m_slaveMutex);
    QMutexLocker links(&m_connectMutex);
    QMutexLocker terminals(&m_termMutex);
    QMutexLocker tree(&m_matchMutex);
    return UpdateNetworkInfo(&SlaveConnectInfoList, &ConnectInfoList, &TermConnectInfoList, &CompareMatchInfoList,
                             reply);
}

unsigned CNetworkManager::UpdateNetworkInfo(SlaveList *agents, LinkList *links, TermList *terminals, MatchList *tree,
                                            StSearchReply *reply)
{
    QList<CSnapConnectInfo> snapshot = SnapConnectList();
    QList<QByteArray> found;
    const unsigned change = reply ? AnalyzeSearchReplay(reply, agents, links, terminals, &found) : kNetworkState;
    const unsigned bits = CompareAfterReplies(change, links, terminals, tree, &snapshot);
    if (reply && (!found.isEmpty() || (change & kNetworkState)))
        RequestDetailsOfFound(found);
    return bits;
}

unsigned CNetworkManager::CompareAfterReplies(unsigned change, LinkList *links, TermList *terminals, MatchList *tree,
                                              QList<CSnapConnectInfo> *snapshot)
{
    if (tree == &CompareMatchInfoList)
        change |= TakeTerminalTreeChange(); // this recompute serves the terminal passes waiting for one
    if (CKeepAliveStateManager *keepAlive = KeepAlive()) {
        if (keepAlive->isInformationUpdate())
            change |= kNetworkState;
    }
    change |= UpdateLatestNetwork(change, links, terminals, snapshot, tree);
    if (tree == &CompareMatchInfoList)
        m_matchIndex.Invalidate();
    return change;
}

unsigned CNetworkManager::MergeSearchReply(StSearchReply *reply, StReplyDrain *drain)
{
    const QByteArray mac = ReplyKey(reply);
    const unsigned bits = drain->switches.contains(mac) ? CompareMergedReplies(drain) : 0u;
    // Each merge holds the lists as one update does; they are free between replies,
    // so a reader meets the lists of a drain under way, never half a reply.
    QMutexLocker agents(&m_slaveMutex);
    QMutexLocker links(&m_connectMutex);
    QMutexLocker terminals(&m_termMutex);
    QMutexLocker tree(&m_matchMutex);
    QList<QByteArray> found;
    const unsigned change =
        AnalyzeSearchReplay(reply, &SlaveConnectInfoList, &ConnectInfoList, &TermConnectInfoList, &found);
    drain->change |= change;
    drain->detailsDue = drain->detailsDue || !found.isEmpty() || (change & kNetworkState);
    drain->found.append(found);
    drain->switches.insert(mac);
    drain->merged = true;
    return bits;
}

unsigned CNetworkManager::CompareMergedReplies(StReplyDrain *drain)
{
    if (!drain->merged)
        return 0;
    const unsigned change = drain->change;
    const bool detailsDue = drain->detailsDue;
    const QList<QByteArray> found = drain->found;
    *drain = StReplyDrain();
    QMutexLocker agents(&m_slaveMutex);
    QMutexLocker links(&m_connectMutex);
    QMutexLocker terminals(&m_termMutex);
    QMutexLocker tree(&m_matchMutex);
    QList<CSnapConnectInfo> snapshot = SnapConnectList();
    const unsigned bits =
        CompareAfterReplies(change, &ConnectInfoList, &TermConnectInfoList, &CompareMatchInfoList, &snapshot);
    if (detailsDue)
        RequestDetailsOfFound(found);
    return bits;
}

void CNetworkManager::RequestDetailsOfFound(const QList<QByteArray> &found)
{
    // Asked only once the tree has been compared with what the replies found: the
    // registry reads a device's details only while the tree shows it connected, and
    // a read that met a tree still without a switch found again (emptied when it was
    // lost) would skip it, and its old serial number, name and firmware would stay.
    // Asked under the lists' locks, so those reads meet the tree as compared here.
    // Only the devices found are read: a network of thousands whose switches come
    // back at once is read again a switch at a time, the others not at all.
    if (CModelInfo *registry = Registry())
        registry->UpdateRequestModelDetailInfo(found);
}

unsigned CNetworkManager::AnalyzeSearchReplay(StSearchReply *reply, SlaveList *agents, LinkList *links,
                                              TermList *terminals, QList<QByteArray> *found)
{
    CModelInfo *registry = Registry();
    if (registry)
        registry->SetModelDataInfoList(reply);
    // The details of a switch found or changed are asked for by the caller once it has
    // compared the tree (RequestDetailsOfFound), never from here.
    return UpdateConnectInfoList(reply, agents, links, terminals, found);
}

unsigned CNetworkManager::UpdateConnectInfoList(StSearchReply *reply, SlaveList *agents, LinkList *links,
                                                TermList *terminals, QList<QByteArray> *found)
{
    if (!reply || QVZCMN_IsInitMacAddress(reply->mac, WPC_MAC_LEN))
        return 0;
    const QByteArray mac = ReplyKey(reply);

    int position = -1;
    if (CAgentIndex *index = AgentIndexOf(agents)) {
        position = index->Find(*agents, mac);
    } else {
        SlaveList::iterator it;
        if (SearchSlaveConnectInfoList(mac, agents, &it))
            position = static_cast<int>(it - agents->begin());
    }

    unsigned bits = 0;
    if (position >= 0) {
        (*agents)[position].SetFindFlg(true);
        // A switch is taken as the one already read only while it sends the very reply
        // kept from it. None is kept once it has missed a search or been lost (by
        // whatever path), so its first reply after either, like a reply that differs
        // in anything it carries, may come from another unit behind the same MAC, or
        // from the same one changed: its details are read again.
        const bool sameReply = SameAsKeptReply(reply, mac);
        if (!sameReply && found)
            found->append(mac);
        // Every search brings every switch's reply, nearly always the last one again.
        if (sameReply && ListsAsKept(mac, links, terminals))
            return 0;
        bits = UpdateConnectInfoList2nd(reply, nullptr, links, terminals, found);
        KeepReplyPrint(reply, mac, links, terminals);
        if (!(bits & kNetworkState))
            return bits;
    } else {
        agents->append(CSlaveConnectInfo(mac, 0, true));
        if (CAgentIndex *index = AgentIndexOf(agents))
            index->Added(agents->last(), agents->size() - 1);
        if (found)
            found->append(mac);
        bits = UpdateConnectInfoList1st(reply, nullptr, links, terminals, found);
        KeepReplyPrint(reply, mac, links, terminals);
    }
    if (mac == SelectedMac())
        StartIpAddrUpdateThread(mac);
    return bits;
}

bool CNetworkManager::SameAsKeptReply(const StSearchReply *reply, const QByteArray &mac) const
{
    const auto kept = m_replyPrints.constFind(mac);
    if (kept == m_replyPrints.constEnd())
        return false;
    char print[sizeof(StSearchReply)];
    const int length = ReplyPrint(reply, print);
    return kept->bytes.size() == length && memcmp(kept->bytes.constData(), print, static_cast<size_t>(length)) == 0;
}

bool CNetworkManager::ListsAsKept(const QByteArray &mac, const LinkList *links, const TermList *terminals)
{
    // The links and the terminals are as the last reply left them: the same reply
    // would find every link in place and no terminal on a port that leads on.
    const CPlaceIndex<CConnectInfo> *linkIndex = LinkIndexOf(links);
    const CPlaceIndex<CTermConnectInfo> *termIndex = TermIndexOf(terminals);
    if (!linkIndex || !termIndex)
        return false;
    const auto kept = m_replyPrints.constFind(mac);
    return kept != m_replyPrints.constEnd() && kept->links == linkIndex->Changes()
        && kept->terminals == termIndex->Changes();
}

void CNetworkManager::KeepReplyPrint(const StSearchReply *reply, const QByteArray &mac, const LinkList *links,
                                     const TermList *terminals)
{
    // Kept only for the model's own lists (under their mutexes): a reply merged into
    // lists of a caller's own is never taken as one already read.
    const CPlaceIndex<CConnectInfo> *linkIndex = LinkIndexOf(links);
    const CPlaceIndex<CTermConnectInfo> *termIndex = TermIndexOf(terminals);
    if (!linkIndex || !termIndex)
        return;
    char print[sizeof(StSearchReply)];
    const int length = ReplyPrint(reply, print);
    StReplyPrint &kept = m_replyPrints[mac];
    if (kept.bytes.size() != length || memcmp(kept.bytes.constData(), print, static_cast<size_t>(length)) != 0)
        kept.bytes = QByteArray(print, length);
    kept.links = linkIndex->Changes();
    kept.terminals = termIndex->Changes();
}

unsigned CNetworkManager::UpdateConnectInfoList1st(StSearchReply *reply, SlaveList *, LinkList *links,
                                                   TermList *terminals, QList<QByteArray> *found)
{
    const QByteArray parent(reinterpret_cast<const char *>(reply->mac), WPC_MAC_LEN);
    QList<unsigned> sizes;
    QList<unsigned> ends;
    QVZCMN_CalcPortSizeStack_UCI(reply, sizes, ends);
    CModelInfo *registry = Registry();
    CPlaceIndex<CConnectInfo> *index = LinkIndexOf(links);

    QList<unsigned> linked;
    const quint32 count = PortEntries(reply);
    for (quint32 i = 1; i <= count; ++i) {
        const quint8 *entry = reply->portMacs[i - 1];
        if (IsZeroMac(entry))
            continue;
        const quint32 port = QVZCMN_ChgPortNumStack(i, sizes, ends);
        const QByteArray mac(reinterpret_cast<const char *>(entry), WPC_MAC_LEN);
        links->append(CConnectInfo(parent, port, mac));
        if (index)
            index->Added(links->last());
        if (found)
            found->append(mac);
        qCDebug(lcNetwork, "Model Find(New)!!! Parent:%s  Port:%02d  MacAddr:%s", qPrintable(Show(parent)),
                static_cast<int>(port), qPrintable(Show(mac)));
        if (registry)
            registry->SetModelDataInfoList(parent, port, mac);
        DeleteTermConnectInfo(terminals, parent, port);
        linked.append(port);
    }
    if (!linked.isEmpty())
        StartPortInfoGetThread(parent, linked);
    UpdateTermConnectUpdateThread(reply);
    StartVlanInfoUpdateThread(parent, registry ? registry->GetModelDataInfoPortCnt(parent) : 0);
    return kNetworkState;
}

unsigned CNetworkManager::UpdateConnectInfoList2nd(StSearchReply *reply, SlaveList *, LinkList *links,
                                                   TermList *terminals, QList<QByteArray> *found)
{
    const QByteArray parent(reinterpret_cast<const char *>(reply->mac), WPC_MAC_LEN);
    QList<unsigned> sizes;
    QList<unsigned> ends;
    QVZCMN_CalcPortSizeStack_UCI(reply, sizes, ends);
    CModelInfo *registry = Registry();

    // The first link at (parent, port) and whether one at (parent, port, mac) exists;
    // through the index when these are the model's own links.
    auto firstLinkMac = [&](quint32 port, QByteArray *mac) {
        if (CPlaceIndex<CConnectInfo> *index = LinkIndexOf(links)) {
            const QVector<QByteArray> *macs = index->At(*links, parent, port);
            if (!macs || macs->isEmpty())
                return false;
            *mac = macs->first();
            return true;
        }
        LinkList::iterator it;
        if (!SearchConnectInfoList(parent, port, links, &it))
            return false;
        *mac = it->GetMacAddr();
        return true;
    };
    auto hasLink = [&](quint32 port, const QByteArray &mac) {
        if (CPlaceIndex<CConnectInfo> *index = LinkIndexOf(links)) {
            const QVector<QByteArray> *macs = index->At(*links, parent, port);
            return macs && macs->contains(mac);
        }
        LinkList::iterator it;
        return SearchConnectInfoList(parent, port, mac, links, &it);
    };
    auto removeFirstLink = [&](quint32 port) {
        LinkList::iterator it;
        if (!SearchConnectInfoList(parent, port, links, &it))
            return;
        qCDebug(lcNetwork, "Model Lost!!! Parent:%s  Port:%02d  MacAddr:%s", qPrintable(Show(parent)),
                static_cast<int>(port), qPrintable(Show(it->GetMacAddr())));
        if (registry)
            registry->DelModelPortInfo(parent, port, false);
        links->erase(it);
        LinksChanged(links);
    };

    unsigned bits = 0;
    QList<unsigned> linked;
    const quint32 count = PortEntries(reply);
    for (quint32 i = 1; i <= count; ++i) {
        const quint8 *entry = reply->portMacs[i - 1];
        const quint32 port = QVZCMN_ChgPortNumStack(i, sizes, ends);
        QByteArray current;
        const bool linkThere = firstLinkMac(port, &current);
        if (IsZeroMac(entry)) {
            if (linkThere) {
                removeFirstLink(port);
                bits |= kNetworkState;
            }
            continue;
        }
        const QByteArray mac(reinterpret_cast<const char *>(entry), WPC_MAC_LEN);
        if (linkThere && current != mac) {
            removeFirstLink(port);
            bits |= kNetworkState;
        }
        bits |= DeleteTermConnectInfo(terminals, parent, port);
        if (!hasLink(port, mac)) {
            links->append(CConnectInfo(parent, port, mac));
            if (CPlaceIndex<CConnectInfo> *index = LinkIndexOf(links))
                index->Added(links->last());
            if (found)
                found->append(mac);
            qCDebug(lcNetwork, "              [+] Parent:%s  Port:%02d  MacAddr:%s", qPrintable(Show(parent)),
                    static_cast<int>(port), qPrintable(Show(mac)));
            linked.append(port);
            bits |= kNetworkState;
        }
    }
    if (!linked.isEmpty())
        StartPortInfoGetThread(parent, linked);
    return bits;
}

// ---- Lost detection ----

unsigned CNetworkManager::RemoveLostAgent(const QByteArray &mac)
{
    CModelInfo *registry = Registry();
    unsigned bits = kNetworkState;
    StopRequestTermConnectUpdateThread(mac);
    m_replyPrints.remove(mac);

    for (auto it = TermConnectInfoList.begin(); it != TermConnectInfoList.end();) {
        if (it->GetParentMacAddr() != mac) {
            ++it;
            continue;
        }
        qCDebug(lcNetwork, "Term Lost!!! Parent:%s  Port:%02d  MacAddr:%s", qPrintable(Show(mac)),
                static_cast<int>(it->GetPortNum()), qPrintable(Show(it->GetMacAddr())));
        if (registry)
            registry->DelModelPortInfo(mac, it->GetPortNum(), false);
        bits |= DeleteCautionEventTermLinkdown(it->GetMacAddr());
        if (registry)
            registry->ClearDanteInfo(it->GetMacAddr());
        it = TermConnectInfoList.erase(it);
    }
    m_termIndex.Invalidate();

    bits |= DeleteCautionEventTermLinkdown(mac);

    for (auto it = ConnectInfoList.begin(); it != ConnectInfoList.end();) {
        if (it->GetParentMacAddr() != mac) {
            ++it;
            continue;
        }
        qCDebug(lcNetwork, "Model Lost!!! Parent:%s  Port:%02d  MacAddr:%s", qPrintable(Show(mac)),
                static_cast<int>(it->GetPortNum()), qPrintable(Show(it->GetMacAddr())));
        if (registry)
            registry->DelModelPortInfo(mac, it->GetPortNum(), false);
        it = ConnectInfoList.erase(it);
    }
    for (auto it = ConnectInfoList.begin(); it != ConnectInfoList.end();) {
        if (it->GetMacAddr() != mac) {
            ++it;
            continue;
        }
        qCDebug(lcNetwork, "Slave Lost!!! Parent:%s  Port:%02d  MacAddr:%s", qPrintable(Show(it->GetParentMacAddr())),
                static_cast<int>(it->GetPortNum()), qPrintable(Show(mac)));
        if (registry)
            registry->DelModelPortInfo(it->GetParentMacAddr(), it->GetPortNum(), false);
        it = ConnectInfoList.erase(it);
    }
    m_linkIndex.Invalidate();
    return bits;
}

unsigned CNetworkManager::DeleteConnectInfoListLostCntOver()
{
    const int threshold = m_host ? m_host->GetMonitoringNumTimesUntilDetectLossSlave() : 3;
    QList<QByteArray> lost;
    unsigned bits = 0;
    {
        QMutexLocker agents(&m_slaveMutex);
        QMutexLocker links(&m_connectMutex);
        QMutexLocker terminals(&m_termMutex);
        QMutexLocker tree(&m_matchMutex);

        if (SlaveConnectInfoList.isEmpty()) {
            if (!m_emptyNetwork) {
                m_emptyNetwork = true;
                bits = kNetworkState;
            }
        } else {
            for (auto it = SlaveConnectInfoList.begin(); it != SlaveConnectInfoList.end();) {
                if (it->GetFindFlg()) {
                    it->SetFindFlg(false);
                    it->SetLostCnt(0);
                    ++it;
                    continue;
                }
                // Silent for a search, however short (a cable out and in, a restart):
                // the reply kept from it goes, so its next reply is read as a new
                // switch's (UpdateConnectInfoList).
                m_replyPrints.remove(it->GetParentMacAddr());
                it->SetLostCnt(it->GetLostCnt() + 1);
                if (it->GetLostCnt() < threshold) {
                    ++it;
                    continue;
                }
                lost.append(it->GetParentMacAddr());
                bits |= RemoveLostAgent(it->GetParentMacAddr());
                it = SlaveConnectInfoList.erase(it);
                m_agentIndex.Invalidate();
            }
            m_emptyNetwork = false;
        }
        bits |= TakeTerminalTreeChange();
        QList<CSnapConnectInfo> snapshot = SnapConnectList();
        bits |= UpdateLatestNetwork(bits, &ConnectInfoList, &TermConnectInfoList, &snapshot, &CompareMatchInfoList);
        m_matchIndex.Invalidate();
    }
    for (const QByteArray &mac : qAsConst(lost))
        bits |= DeleteSwitchFaultCautions(mac);
    return bits;
}

unsigned CNetworkManager::DeleteSwitchFaultCautions(const QByteArray &mac)
{
    // The faults that only the switch itself can say have ended. The re-check asks
    // only agents, so these would outlive a switch that has left the network; they
    // end as a switch that does not answer ends them, with the same history lines.
    static const QSet<quint32> asked{ENetworkEventNum::FanTrap, ENetworkEventNum::PoeTrapOverCurrent,
                                     ENetworkEventNum::PoeTrapOverSupply, ENetworkEventNum::BkupTrapBlocking};
    QList<CNetworkCautionInfo> cautions;
    GetNetowrkCautionInfo(cautions);
    unsigned bits = 0;
    for (const CNetworkCautionInfo &caution : qAsConst(cautions)) {
        if (caution.GetParentMacAddr() != mac || !asked.contains(caution.GetCautionNum()))
            continue;
        for (quint32 port : caution.GetPortNum())
            bits |= DeleteEventInfo(mac, caution.GetCautionNum(), port);
    }
    return bits;
}

bool CNetworkManager::IsAgent(const QByteArray &mac)
{
    QMutexLocker lock(&m_slaveMutex);
    return m_agentIndex.Find(SlaveConnectInfoList, mac) >= 0;
}

int CNetworkManager::DeleteDeviceFromCompareMatchList()
{
    if (!SnapConnectList().isEmpty())
        return 0;
    CModelInfo *registry = Registry();
    auto isMakersDevice = [registry](const QByteArray &mac) {
        if (!registry)
            return false;
        const EModelType type = registry->GetModelType(mac);
        return type == MODELTYPE_SWITCH || type == MODELTYPE_ACCESS_POINT || type == MODELTYPE_UNSUPPORTED_SWITCH;
    };
    QMutexLocker agents(&m_slaveMutex);
    QMutexLocker links(&m_connectMutex);
    QMutexLocker terminals(&m_termMutex);
    QMutexLocker tree(&m_matchMutex);
    QSet<QByteArray> known;
    for (const CSlaveConnectInfo &agent : qAsConst(SlaveConnectInfoList))
        known.insert(agent.GetParentMacAddr());
    auto stray = [&](const QByteArray &mac) { return !known.contains(mac) && isMakersDevice(mac); };
    for (auto it = CompareMatchInfoList.begin(); it != CompareMatchInfoList.end();)
        it = stray(it->GetMacAddr()) ? CompareMatchInfoList.erase(it) : it + 1;
    m_matchIndex.Invalidate();
    m_treeAsWritten = false;
    for (auto it = ConnectInfoList.begin(); it != ConnectInfoList.end();)
        it = stray(it->GetMacAddr()) ? ConnectInfoList.erase(it) : it + 1;
    m_linkIndex.Invalidate();
    return 0;
}
