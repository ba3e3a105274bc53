// The terminals behind switch ports and behind access points: the port reads, the
// merge into the model with the recognition counts, and the thread per agent.

#include "CNetworkManager.h"

#include "CNetworkThreads.h"

#include "common/QvzConvert.h"
#include "common/QvzLog.h"
#include "registry/CModelInfo.h"
#include "registry/QvzStackPort.h"
#include "registry/QvzStatusDecoders.h"

#include <QHash>
#include <QMutexLocker>
#include <QSet>

#include <algorithm>
#include <cstring>
#include <iterator>

namespace {

constexpr unsigned kNetworkState = 1;
constexpr quint32 kWirelessPort = 0xFFFFFFFFu;

QString Show(const QByteArray &mac)
{
    return QVZCMN_ConvertMACAddress4Display(mac);
}

bool Raised(const std::atomic<bool> *flag)
{
    return flag && flag->load();
}

bool EitherRaised(const std::atomic<bool> *stop, const std::atomic<bool> *force)
{
    return Raised(stop) || Raised(force);
}

// Passes that finish while others are under way wait for one recompute of the tree,
// at most this many of them (an eighth of a large network's switches, so a first
// appearance rebuilds the tree a bounded number of times whatever its size).
int TreeBatch(int agents)
{
    return qMax(8, agents / 8);
}

QByteArray MacOf(const StMacAddr &learned)
{
    return QByteArray(reinterpret_cast<const char *>(learned.addr), 6);
}

// The port statuses the registry holds for a switch now, by port number.
QHash<quint32, quint32> StoredPortStatuses(CModelInfo *registry, const QByteArray &mac)
{
    QHash<quint32, quint32> statuses;
    QList<CModelPortInfo> stored;
    registry->GetModelPortInfo(mac, stored);
    for (const CModelPortInfo &p : qAsConst(stored))
        statuses.insert(p.GetPortNum(), p.GetPortStatus());
    return statuses;
}

// Tells the window of a switch's changed ports: the first change at once (a link trap
// usually changes one port), later ones once on the way out, a read cut short included.
class CPortChangeNotice
{
public:
    CPortChangeNotice(CModelInfo *registry, const QByteArray &mac) : m_registry(registry), m_mac(mac) {}
    CPortChangeNotice(const CPortChangeNotice &) = delete;
    CPortChangeNotice &operator=(const CPortChangeNotice &) = delete;
    ~CPortChangeNotice()
    {
        if (m_pending)
            m_registry->NotifyPortInfoChanged(m_mac);
    }
    void Changed()
    {
        if (m_told) {
            m_pending = true;
            return;
        }
        m_told = true;
        m_registry->NotifyPortInfoChanged(m_mac);
    }

private:
    CModelInfo *m_registry;
    const QByteArray &m_mac;
    bool m_told = false;
    bool m_pending = false;
};

// The ports of `mac` that carry a link in `links`. A copy that still shares the
// model's own list (a pass's copy, taken just before) is read through the link index,
// so a pass costs its own switch's links and not every link of the network; any
// other list is walked whole.
QSet<quint32> LinkPortsOf(const QList<CConnectInfo> &links, const QByteArray &mac, const QList<CConnectInfo> &own,
                          CPlaceIndex<CConnectInfo> &index, QMutex &ownMutex)
{
    QSet<quint32> ports;
    {
        QMutexLocker lock(&ownMutex);
        // Shared data has the same nodes; a list changed since has nodes of its own.
        if (!links.isEmpty() && links.size() == own.size() && &links.at(0) == &own.at(0)) {
            if (const QVector<int> *positions = index.PositionsOf(own, mac)) {
                for (int i : *positions)
                    ports.insert(own.at(i).GetPortNum());
            }
            return ports;
        }
    }
    for (const CConnectInfo &link : links) {
        if (link.GetParentMacAddr() == mac)
            ports.insert(link.GetPortNum());
    }
    return ports;
}

} // namespace

CNetworkManager::LinkList CNetworkManager::LinksOfSwitch(const QByteArray &mac)
{
    // The links from or to the switch, in list order, through the link index.
    QMutexLocker lock(&m_connectMutex);
    static const QVector<int> none;
    const QVector<int> *from = m_linkIndex.PositionsOf(ConnectInfoList, mac);
    const QVector<int> *to = m_linkIndex.PositionsOfMac(ConnectInfoList, mac);
    from = from ? from : &none;
    to = to ? to : &none;
    QVector<int> rows;
    rows.reserve(from->size() + to->size());
    std::set_union(from->cbegin(), from->cend(), to->cbegin(), to->cend(), std::back_inserter(rows));
    LinkList links;
    links.reserve(rows.size());
    for (int row : qAsConst(rows))
        links.append(ConnectInfoList.at(row));
    return links;
}

int CNetworkManager::UpdateTermConnectInfo(const std::atomic<bool> *stop, const std::atomic<bool> *force,
                                           QByteArray mac)
{
    // The pass counts as under way from here on: the last one to end, whatever way it
    // ends, recomputes the tree if another left it due.
    m_terminalPassesRunning.fetch_add(1);
    struct StPassUnderWay {
        CNetworkManager *self;
        bool recomputeNow = false;
        bool ended = false;
        void End()
        {
            if (ended)
                return;
            ended = true;
            if (self->m_terminalPassesRunning.fetch_sub(1) == 1 || recomputeNow)
                self->RecomputeTreeAfterTerminals();
        }
        ~StPassUnderWay() { End(); }
    } underWay{this};

    CModelInfo *registry = Registry();
    IQvzNetworkController *facade = Facade();
    if (!registry || !facade)
        return -1;
    unsigned notify = 0;
    bool changed = false;

    // 1. The serial number, asked until the switch gives one.
    unsigned char raw[6];
    if (QVZCMN_ChgMacAddrStrToChar(mac, raw) == 0) {
        CModelDetailInfo detail;
        registry->GetModelDetailInfo(mac, detail);
        if (detail.GetSerialNumber().isEmpty()) {
            char buffer[65] = {};
            const quint32 rc = facade->GetSerialNumber(raw, buffer, sizeof buffer);
            if (rc != 0) {
                qCDebug(lcNetwork, "[ERR][%s][%d] GetSerialNumber Failed. (code:0x%08X)", "UpdateTermConnectInfo",
                        __LINE__, rc);
            } else {
                const QString serial = QString::fromUtf8(buffer, static_cast<int>(qstrnlen(buffer, sizeof buffer)));
                if (!serial.isEmpty() && serial != QLatin1String("@")) {
                    detail.SetSerialNumber(serial);
                    registry->SetModelDetailInfo(mac, detail);
                    registry->UpdateColorModelName(mac);
                    changed = true;
                    notify |= kNetworkState;
                }
            }
        }
    }
    // 2.-4. Stack facts, then the read on a copy of the links.
    registry->SetModelDataInfoList_Stack(mac);
    LinkList links = LinksOfSwitch(mac);
    TermList found;
    int read = 0;
    const EModelType kind = registry->GetModelType(mac);
    if (kind == MODELTYPE_SWITCH)
        read = UpdateTermConnectInfoSW(stop, force, mac, &links, &found);
    else if (kind == MODELTYPE_ACCESS_POINT)
        read = UpdateTermConnectInfoWLAP(stop, force, mac, &links, &found);
    // 5. A cut-short or failed read writes nothing: its terminals would all look lost.
    if (read != 0 || EitherRaised(stop, force))
        return -1;

    // What the merge needs of the registry and the facade, asked before the lists are
    // taken (the registry may wait on the Dante layer).
    QHash<QByteArray, EModelType> kinds;
    for (const CTermConnectInfo &terminal : qAsConst(found)) {
        if (!kinds.contains(terminal.GetMacAddr()))
            kinds.insert(terminal.GetMacAddr(), registry->GetModelType(terminal.GetMacAddr()));
    }
    unsigned char portFlags = 0;
    {
        CModelDataInfo record;
        registry->GetModelDataInfo(mac, record);
        const unsigned word3 = record.GetSettingInfo().Words[3] & 0x7u;
        if (word3 != 0 && facade->isEnableExtendedFuncton(mac, "status-port-all", SWITCH_ACCESS_GET))
            portFlags = static_cast<unsigned char>(word3);
    }
    const QByteArray selected = SelectedMac();

    TermList fresh;
    bool lost = false;
    {
        // 6. The four lists, in their order.
        QMutexLocker agentsLock(&m_slaveMutex);
        QMutexLocker linksLock(&m_connectMutex);
        QMutexLocker terminalsLock(&m_termMutex);
        QMutexLocker treeLock(&m_matchMutex);

        // 7. This device's terminals so far, through the index: a pass costs what its
        // own device has, not every terminal of the network.
        const QVector<int> *own = m_termIndex.PositionsOf(TermConnectInfoList, mac);
        TermList previous;
        if (own) {
            previous.reserve(own->size());
            for (int i : *own)
                previous.append(TermConnectInfoList.at(i));
        }
        QHash<StPlaceKey, int> previousAt;
        for (int i = 0; i < previous.size(); ++i) {
            const StPlaceKey key{previous.at(i).GetParentMacAddr(), previous.at(i).GetPortNum(),
                                 previous.at(i).GetMacAddr()};
            if (!previousAt.contains(key))
                previousAt.insert(key, i);
        }
        QVector<bool> previousKept(previous.size(), false);

        // 8.-9. A port on which a switch or access point was learned carries no terminals.
        QSet<StPortKey> switchPorts;
        for (const CTermConnectInfo &terminal : qAsConst(found)) {
            const EModelType type = kinds.value(terminal.GetMacAddr(), MODELTYPE_OTHER);
            if (type == MODELTYPE_SWITCH || type == MODELTYPE_ACCESS_POINT || type == MODELTYPE_UNSUPPORTED_SWITCH)
                switchPorts.insert(StPortKey{terminal.GetParentMacAddr(), terminal.GetPortNum()});
        }

        // 11. Seen again, or new.
        TermList merged;
        merged.reserve(found.size());
        bool seenInOrder = true;
        for (CTermConnectInfo terminal : qAsConst(found)) {
            const StPortKey port{terminal.GetParentMacAddr(), terminal.GetPortNum()};
            if (switchPorts.contains(port))
                continue;
            const QVector<QByteArray> *linked = m_linkIndex.At(ConnectInfoList, port.parent, port.port);
            if (linked && !linked->isEmpty())
                continue; // the live links have a switch there
            const int before = previousAt.value(StPlaceKey{port.parent, port.port, terminal.GetMacAddr()}, -1);
            if (before >= 0 && !previousKept.at(before)) {
                StartPortInfoUpdateThread(port.parent, port.port, portFlags);
                CTermConnectInfo again = previous.at(before);
                again.SetRecognitionCnt(again.GetRecognitionCnt() + 1);
                merged.append(again);
                previousKept[before] = true;
                seenInOrder = seenInOrder && before == merged.size() - 1;
            } else {
                qCDebug(lcNetwork, "Found new terminal (Mac:%s)", qPrintable(Show(terminal.GetMacAddr())));
                terminal.SetRecognitionCnt(1);
                merged.append(terminal);
                fresh.append(terminal);
            }
        }

        // 12. Not seen again: lost.
        for (int i = 0; i < previous.size(); ++i) {
            if (previousKept.at(i))
                continue;
            lost = true;
            const CTermConnectInfo &gone = previous.at(i);
            qCDebug(lcNetwork, "Model Lost(Term)!!!  Parent:%s  Port:%02d  MacAddr:%s",
                    qPrintable(Show(gone.GetParentMacAddr())), static_cast<int>(gone.GetPortNum()),
                    qPrintable(Show(gone.GetMacAddr())));
            notify |= DeleteCautionEventTermLinkdown(gone.GetMacAddr());
            registry->ClearDanteInfo(gone.GetMacAddr());
        }

        if (fresh.isEmpty() && !lost && seenInOrder) {
            // The same terminals at the same places, in the same order: only their
            // recognition counts rise, in place. The tree takes every terminal with a
            // count above 0 and every entry here has one, so its rows stay what they
            // are; the address lookup reads the counts from this list itself.
            for (int k = 0; k < previous.size(); ++k)
                TermConnectInfoList[own->at(k)].SetRecognitionCnt(merged.at(k).GetRecognitionCnt());
        } else {
            // The device's terminals go to the end of the list, in the order read.
            if (!previous.isEmpty()) {
                const int first = own->first();
                const int last = own->last();
                if (last - first + 1 == own->size()) {
                    TermConnectInfoList.erase(TermConnectInfoList.begin() + first,
                                              TermConnectInfoList.begin() + last + 1);
                } else {
                    for (int k = own->size() - 1; k >= 0; --k)
                        TermConnectInfoList.removeAt(own->at(k));
                }
                m_termIndex.Invalidate(); // the positions after them moved
            }
            for (const CTermConnectInfo &terminal : qAsConst(merged)) {
                TermConnectInfoList.append(terminal);
                m_termIndex.Added(terminal);
            }
            changed = true;
        }

        // 13. The tree is due. One recompute takes every pass merged before it starts:
        // the last pass under way, or the one that completes a batch, asks for it, and
        // once it is asked for, the passes merged until it runs do not ask again.
        if (lost || changed) {
            m_terminalTreeDue = true;
            m_terminalTreeBits |= notify;
            ++m_terminalPassesWaiting;
            if (!m_terminalTreeClaimed && m_terminalPassesWaiting >= TreeBatch(SlaveConnectInfoList.size())) {
                m_terminalTreeClaimed = true;
                underWay.recomputeNow = true;
            }
        }
    }

    // The new terminals become records and labels once the lists are free again.
    if (!fresh.isEmpty()) {
        registry->SetModelDataInfoList(fresh);
        MatchList rows;
        rows.reserve(fresh.size());
        for (const CTermConnectInfo &terminal : qAsConst(fresh))
            rows.append(CCompareMatchInfo(terminal.GetParentMacAddr(), terminal.GetPortNum(), terminal.GetMacAddr(),
                                          NETWORK_STATUS_OK));
        registry->UpdateModelLabelInfoList(rows);
    }
    underWay.End();
    if ((lost || changed) && !selected.isEmpty() && mac == selected)
        StartIpAddrUpdateThread(mac);
    return 0;
}

unsigned CNetworkManager::TakeTerminalTreeChange()
{
    if (!m_terminalTreeDue)
        return 0;
    const unsigned bits = kNetworkState | m_terminalTreeBits;
    m_terminalTreeDue = false;
    m_terminalTreeBits = 0;
    m_terminalPassesWaiting = 0;
    m_terminalTreeClaimed = false;
    return bits;
}

void CNetworkManager::RecomputeTreeAfterTerminals()
{
    unsigned bits = 0;
    {
        QMutexLocker agentsLock(&m_slaveMutex);
        QMutexLocker linksLock(&m_connectMutex);
        QMutexLocker terminalsLock(&m_termMutex);
        QMutexLocker treeLock(&m_matchMutex);
        if (!m_terminalTreeDue)
            return; // another recompute took it
        bits = UpdateNetworkInfo(&SlaveConnectInfoList, &ConnectInfoList, &TermConnectInfoList, &CompareMatchInfoList,
                                 nullptr);
    }
    SendNetworkUpdateEventNotify(bits, QStringLiteral("Update Term Connect."));
}

int CNetworkManager::UpdateTermConnectInfo(const std::atomic<bool> *stop, QByteArray mac, LinkList *links,
                                           TermList *terminals)
{
    CModelInfo *registry = Registry();
    if (!registry)
        return 0;
    const std::atomic<bool> force{false};
    const EModelType kind = registry->GetModelType(mac);
    if (kind == MODELTYPE_SWITCH)
        UpdateTermConnectInfoSW(stop, &force, mac, links, terminals);
    else if (kind == MODELTYPE_ACCESS_POINT)
        UpdateTermConnectInfoWLAP(stop, &force, mac, links, terminals);
    return 0;
}

int CNetworkManager::UpdateTermConnectInfoSW(const std::atomic<bool> *stop, const std::atomic<bool> *force,
                                             QByteArray mac, LinkList *links, TermList *terminals)
{
    unsigned char raw[6];
    if (QVZCMN_ChgMacAddrStrToChar(mac, raw) != 0)
        return -1;
    CModelInfo *registry = Registry();
    IQvzNetworkController *facade = Facade();
    if (!registry || !facade)
        return -1;

    const QSet<quint32> linkPorts = LinkPortsOf(*links, mac, ConnectInfoList, m_linkIndex, m_connectMutex);
    CModelDataInfo record;
    registry->GetModelDataInfo(mac, record);
    const quint32 word3 = record.GetSettingInfo().Words[3];
    QList<unsigned> sizes;
    QList<unsigned> ends;
    QVZCMN_CalcPortSizeStack_MDI(&record, sizes, ends);

    // Attribute 0 of "status-port-all" gives every port's speed in one request.
    bool speedFromTable = false;
    QHash<quint32, int> speedTable;
    if (ExtFunc_GetStatusPortAll(registry, facade, mac) == 0 && (word3 & 0x1u)) {
        const unsigned bits = UpdateStackLinkStatusNotification(mac);
        SendNetworkUpdateEventNotify(bits, QStringLiteral("Update StackLinkState."));
        CModelDetailInfo detail;
        registry->GetModelDetailInfo(mac, detail);
        const StatusPortAll spa = detail.GetStatusPortAll();
        for (const StatusPortAllUnit &unit : spa.UnitList) {
            const unsigned offset = GetStackPortNumOffset(unit.UnitId);
            const int words = qMin(qMax(unit.PortCount, 0), unit.PortWordList.size());
            for (int j = 0; j < words; ++j)
                speedTable.insert(offset + static_cast<unsigned>(j) + 1, AnalysisSPA_StatusPortSpeed(unit.PortWordList.at(j)));
        }
        speedFromTable = true;
    }

    // The statuses stored now: a port whose link came or went is shown at once on the
    // front panel, not at the next detail poll.
    const QHash<quint32, quint32> storedStatus = StoredPortStatuses(registry, mac);
    CPortChangeNotice notice(registry, mac);
    const unsigned count = registry->GetModelDataInfoPortCnt(mac);
    for (unsigned i = 1; i <= count; ++i) {
        const quint32 port = QVZCMN_ChgPortNumStack(i, sizes, ends);
        if (EitherRaised(stop, force))
            return -1;
        int speed = 0;
        if (speedFromTable) {
            speed = speedTable.value(port, 0);
        } else {
            const quint32 rc = facade->GetPortSpeed(raw, static_cast<int>(port), &speed);
            if (rc != 0) {
                qCDebug(lcNetwork, "[ERR][%s][%d] GetPortSpeed Failed. (code:0x%08X)", "UpdateTermConnectInfoSW",
                        __LINE__, rc);
                return -1;
            }
            if (EitherRaised(stop, force))
                return -1;
        }
        if (speed != 0)
            registry->SetModelPortInfo(mac, port, speed, 0, 0, 0, 1, 0.0, 0, SET_PORT_INFO_TERMINAL);
        else
            registry->DelModelPortInfo(mac, port, false);
        if (storedStatus.value(port, 0) != quint32(speed))
            notice.Changed();
        if (linkPorts.contains(port))
            continue;
        std::list<StMacAddr> learned;
        const quint32 rc = facade->GetMacAddrConnectPort(raw, static_cast<int>(port), &learned, speed);
        if (rc != 0) {
            qCDebug(lcNetwork, "[ERR][%s][%d] GetMacAddrConnectPort Failed. (code:0x%08X)", "UpdateTermConnectInfoSW",
                    __LINE__, rc);
            return -1;
        }
        for (const StMacAddr &entry : learned) {
            const QByteArray device = MacOf(entry);
            if (registry->GetModelType(device) == MODELTYPE_DANTE) {
                if (facade->IsDanteAlive(entry.addr))
                    registry->StartDanteDevNameUpdateThread(device);
                else
                    registry->ClearModelTypeDante(device);
            }
            terminals->append(CTermConnectInfo(mac, port, device, 0));
        }
    }
    return 0;
}

int CNetworkManager::UpdateTermConnectInfoWLAP(const std::atomic<bool> *, const std::atomic<bool> *, QByteArray mac,
                                               LinkList *links, TermList *terminals)
{
    CModelInfo *registry = Registry();
    IQvzNetworkController *facade = Facade();
    if (!registry || !facade)
        return -1;
    LinkList::iterator uplink;
    if (!SearchConnectInfoList(mac, links, &uplink))
        return 0;
    unsigned char parent[6];
    if (QVZCMN_ChgMacAddrStrToChar(uplink->GetParentMacAddr(), parent) != 0)
        return 0;
    std::list<StMacAddr> learned;
    const quint32 rc = facade->GetMacAddrConnectPort(parent, static_cast<int>(uplink->GetPortNum()), &learned, -1);
    if (rc != 0) {
        qCDebug(lcNetwork, "[ERR][%s][%d] GetMacAddrConnectPort Failed. (code:0x%08X)", "UpdateTermConnectInfoWLAP",
                __LINE__, rc);
        return -1;
    }
    for (const StMacAddr &entry : learned) {
        const QByteArray device = MacOf(entry);
        if (device == mac)
            continue;
        if (registry->GetModelType(device) == MODELTYPE_DANTE && !facade->IsDanteAlive(entry.addr))
            continue;
        terminals->append(CTermConnectInfo(mac, kWirelessPort, device, 0));
    }
    return 0;
}

int CNetworkManager::UpdateTermConnectInfo_UpdateMacAddr(const std::atomic<bool> *stop,
                                                         const std::atomic<bool> *force, QByteArray mac)
{
    CModelInfo *registry = Registry();
    if (!registry || registry->GetModelType(mac) != MODELTYPE_SWITCH)
        return 0;
    LinkList links = LinksOfSwitch(mac);
    TermList learned;
    UpdateTermConnectInfoSW_UpdateMacAddr(stop, force, mac, &links, &learned);
    return 0;
}

int CNetworkManager::UpdateTermConnectInfoSW_UpdateMacAddr(const std::atomic<bool> *stop,
                                                           const std::atomic<bool> *force, QByteArray mac,
                                                           LinkList *links, TermList *terminals)
{
    unsigned char raw[6];
    if (QVZCMN_ChgMacAddrStrToChar(mac, raw) != 0)
        return -1;
    CModelInfo *registry = Registry();
    IQvzNetworkController *facade = Facade();
    if (!registry || !facade)
        return -1;
    const QSet<quint32> linkPorts = LinkPortsOf(*links, mac, ConnectInfoList, m_linkIndex, m_connectMutex);
    CModelDataInfo record;
    registry->GetModelDataInfo(mac, record);
    QList<unsigned> sizes;
    QList<unsigned> ends;
    QVZCMN_CalcPortSizeStack_MDI(&record, sizes, ends);
    QList<CModelPortInfo> ports;
    registry->GetModelPortInfo(mac, ports);
    QHash<quint32, quint32> status;
    for (const CModelPortInfo &port : qAsConst(ports)) {
        if (!status.contains(port.GetPortNum()))
            status.insert(port.GetPortNum(), port.GetPortStatus());
    }

    // The statuses stored now: a port whose link came or went is shown at once on the
    // front panel, not at the next detail poll.
    const QHash<quint32, quint32> storedStatus = StoredPortStatuses(registry, mac);
    CPortChangeNotice notice(registry, mac);
    const unsigned count = registry->GetModelDataInfoPortCnt(mac);
    for (unsigned i = 1; i <= count; ++i) {
        const quint32 port = QVZCMN_ChgPortNumStack(i, sizes, ends);
        if (EitherRaised(stop, force))
            return -1;
        if (linkPorts.contains(port))
            continue;
        const int speed = static_cast<int>(status.value(port, 0));
        if (speed == 0)
            registry->DelModelPortInfo(mac, port, false);
        std::list<StMacAddr> learned;
        const quint32 rc = facade->GetMacAddrConnectPort(raw, static_cast<int>(port), &learned, speed);
        if (rc != 0) {
            qCDebug(lcNetwork, "[ERR][%s][%d] GetMacAddrConnectPort Failed. (code:0x%08X)",
                    "UpdateTermConnectInfoSW_UpdateMacAddr", __LINE__, rc);
            return -1;
        }
        for (const StMacAddr &entry : learned) {
            const QByteArray device = MacOf(entry);
            if (registry->GetModelType(device) == MODELTYPE_DANTE && !facade->IsDanteAlive(entry.addr))
                registry->ClearModelTypeDante(device);
            terminals->append(CTermConnectInfo(mac, port, device, 0));
        }
    }
    return 0;
}

unsigned CNetworkManager::DeleteTermConnectInfo(TermList *list, QByteArray parent, quint32 port)
{
    if (CPlaceIndex<CTermConnectInfo> *index = TermIndexOf(list)) {
        if (!index->At(*list, parent, port))
            return 0;
    }
    unsigned bits = 0;
    bool erased = false;
    for (auto it = list->begin(); it != list->end();) {
        if (it->GetPortNum() != port || it->GetParentMacAddr() != parent) {
            ++it;
            continue;
        }
        qCDebug(lcNetwork, "Model Lost(Term)!!!  Parent:%s  Port:%02d  MacAddr:%s", qPrintable(Show(parent)),
                static_cast<int>(port), qPrintable(Show(it->GetMacAddr())));
        bits |= DeleteCautionEventTermLinkdown(it->GetMacAddr());
        it = list->erase(it);
        erased = true;
    }
    if (erased)
        TermsChanged(list);
    return bits;
}

// ---- The thread per agent ----

CTermConnectUpdateThread *CNetworkManager::TermConnectUpdateThreadOf(const QByteArray &mac) const
{
    // By the index, not by a walk of the list: every switch that answers a search
    // looks for its worker, and a walk would cost the square of the network's size.
    return m_termThreadByMac.value(mac, nullptr);
}

int CNetworkManager::UpdateTermConnectUpdateThread(StSearchReply *reply)
{
    if (!reply)
        return 0;
    const QByteArray mac(reinterpret_cast<const char *>(reply->mac), WPC_MAC_LEN);
    QMutexLocker lock(&m_termThreadMutex);
    if (CTermConnectUpdateThread *thread = TermConnectUpdateThreadOf(mac)) {
        if (thread->IsActive())
            thread->ForceUpdateRequest(0);
        else
            thread->StartRequest();
        return 0;
    }
    auto *thread = new CTermConnectUpdateThread(this, *reply);
    thread->StartRequest();
    TermConnectUpdateThreadList.append(thread);
    m_termThreadByMac.insert(mac, thread);
    return 0;
}

int CNetworkManager::NotifyTermConnectInfoForceUpdateRequest(QByteArray mac, unsigned delayMs)
{
    QMutexLocker lock(&m_termThreadMutex);
    if (CTermConnectUpdateThread *thread = TermConnectUpdateThreadOf(mac))
        thread->ForceUpdateRequest(delayMs);
    return 0;
}

int CNetworkManager::StopRequestTermConnectUpdateThread(QByteArray mac)
{
    // Its callers hold the four topology mutexes; the thread-list mutex is a leaf.
    QMutexLocker lock(&m_termThreadMutex);
    if (CTermConnectUpdateThread *thread = TermConnectUpdateThreadOf(mac))
        thread->StopRequest();
    return 0;
}
