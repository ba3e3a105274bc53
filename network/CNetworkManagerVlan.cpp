// VLAN membership of every port of a switch, read with one extended request for all
// ports or one VLAN-ID request per port, and handed to the registry.

#include "CNetworkManager.h"

#include "CNetworkThreads.h"

#include "common/QvzConvert.h"
#include "common/QvzLog.h"
#include "registry/CModelInfo.h"
#include "registry/QvzStackPort.h"

#include <QMutexLocker>
#include <QSet>

#include <algorithm>
#include <optional>

namespace {

// Collects which VLANs each port of a switch belongs to and hands the result to the registry as
// one list per pass. The start methods either put one worker thread per switch in the manager's
// list or, when VLAN IDs cannot be asked for, write markers at once. A pass gathers everything in
// a local list first, by the extended request or port by port, and only then clears and updates
// the registry. Failed reads travel in the same list as real memberships, as negative VLAN IDs.
constexpr int kMaxMemberVlans = 9;
// Both markers are stored where a VLAN ID goes, so they must stay negative to be told from real
// IDs and to sort ahead of them.
constexpr qint32 kNotReadable = -1;
constexpr qint32 kReadFailed = -2;
// Stands in the port field for an access point's wireless side, far above any running port number.
constexpr quint32 kWirelessSide = 0xFFFFFFFFu;

// Wraps one value as a complete membership list; it serves the markers as well as a port whose one
// VLAN is its native one.
QList<CModelVlanPortInfo> Single(qint32 vlanId)
{
    return QList<CModelVlanPortInfo>{CModelVlanPortInfo(vlanId, VLAN_PORT_KIND_ACCESS)};
}

// The running port numbers 1..count as the switch of `record` numbers them.
QList<unsigned> RunningPorts(const CModelDataInfo &record, unsigned count)
{
    // Both lists are filled and used only for a stack; otherwise they stay empty and the running
    // number is the port number.
    QList<unsigned> sizes;
    QList<unsigned> ends;
    const bool stacked = record.GetStackNo() != 0;
    if (stacked)
        QVZCMN_CalcPortSizeStack_MDI(&record, sizes, ends);
    QList<unsigned> ports;
    for (unsigned i = 1; i <= count; ++i)
        ports.append(stacked ? QVZCMN_ChgPortNumStack(i, sizes, ends) : i);
    return ports;
}

} // namespace

// Markers first, then each VLAN's access entry before its tagged one.
bool SortVlanPortInfoByVlanId(const CModelVlanPortInfo &a, const CModelVlanPortInfo &b)
{
    if (a.GetVlanId() != b.GetVlanId())
        return a.GetVlanId() < b.GetVlanId();
    // Two entries equal in ID and kind compare false both ways, as std::sort requires.
    return a.GetVlanPortKind() < b.GetVlanPortKind();
}

int CNetworkManager::StartVlanInfoUpdateThread(QByteArray mac, unsigned portCount)
{
    // Read once, so both checks judge the same selection even if the user selects another switch
    // meanwhile.
    const QByteArray selected = SelectedMac();
    if (!IsGetAll(selected) || mac != selected)
        return -1;
    return StartVlanInfoUpdateThreadBody(mac, portCount, false);
}

// Skips the selection check, so a switch that is not selected can be read too, and marks the pass
// as one the user waits for.
int CNetworkManager::StartVlanInfoUpdateThreadForce(QByteArray mac, unsigned portCount)
{
    return StartVlanInfoUpdateThreadBody(mac, portCount, true);
}

int CNetworkManager::StartVlanInfoUpdateThreadBody(QByteArray mac, unsigned portCount, bool force)
{
    unsigned char raw[6];
    if (QVZCMN_ChgMacAddrStrToChar(mac, raw) != 0)
        return -1;
    IQvzNetworkController *facade = Facade();
    CModelInfo *registry = Registry();
    if (facade && facade->IsEnableVlanIdGetCmd(raw)) {
        // Held from the search to the append, so two callers cannot both miss the switch and start
        // two threads for it.
        QMutexLocker lock(&m_vlanThreadMutex);
        for (CVlanInfoUpdateThread *thread : qAsConst(VlanInfoUpdateThreadList)) {
            if (thread->GetMacAddr() == mac) {
                // The listed thread serves this request too; a forced one only raises its user
                // mark, which takes effect from its next read.
                if (force)
                    thread->ForUser();
                return 0;
            }
        }
        if (force)
            qCDebug(lcNetwork, "VLAN collection of %s started on request",
                    qPrintable(QVZCMN_ConvertMACAddress4Display(mac)));
        auto *thread = new CVlanInfoUpdateThread(this, mac, portCount);
        // Set before the start, so that the very first request already goes out as a user's.
        if (force)
            thread->ForUser();
        thread->StartRequest();
        VlanInfoUpdateThreadList.append(thread);
        return 0;
    }
    if (!registry)
        return 0;
    // The model cannot tell its VLANs: every port is marked at once, no thread.
    CModelDataInfo record;
    registry->GetModelDataInfo(mac, record);
    QList<CModelVlanInfo> list;
    for (unsigned port : RunningPorts(record, portCount))
        list.append(CModelVlanInfo(port, Single(kNotReadable)));
    registry->UpdateModelVlanInfo(mac, list, true);
    return 0;
}

QList<unsigned> CVlanInfoUpdateThread::PortNumbers() const
{
    CModelDataInfo record;
    if (CModelInfo *registry = m_owner->Registry())
        registry->GetModelDataInfo(m_mac, record);
    return RunningPorts(record, m_portCount);
}

// Runs one whole pass. Every return of -1 comes before the registry is written, so a stopped or
// refused pass leaves the earlier VLAN data in place.
int CVlanInfoUpdateThread::GetVlanInfo()
{
    unsigned char raw[6];
    if (m_mac.size() != 6 || QVZCMN_ChgMacAddrStrToChar(m_mac, raw) != 0)
        return -1;
    CModelInfo *registry = m_owner->Registry();
    IQvzNetworkController *facade = m_owner->Facade();
    if (!registry || !facade)
        return -1;

    QList<CModelVlanInfo> list;
    // The result code is not needed here: when the request fails, the method has already put a
    // failed-read marker in the list for each port.
    if (facade->isEnableExtendedFuncton(m_mac, "vlan-port-vlan-all", SWITCH_ACCESS_GET)) {
        GetVlanInfoExtFunction(m_mac, &list);
    } else {
        CModelDataInfo record;
        registry->GetModelDataInfo(m_mac, record);
        QList<CModelPortInfo> ports;
        registry->GetModelPortInfo(m_mac, ports);
        const bool stacked = record.GetStackNo() != 0;
        auto readPort = [&](unsigned port) {
            std::list<StWPCVlan> vlans;
            // Asked read by read: the user may come to wait for a collection under way.
            std::optional<CQvzUserRequest> user;
            if (m_user.load())
                user.emplace();
            const quint32 rc = facade->GetVlanId(raw, static_cast<int>(port), &vlans);
            // Ended right after the request, so the user mark does not cover the logging and
            // sorting below.
            user.reset();
            QList<CModelVlanPortInfo> memberships;
            if (rc != 0) {
                if (stacked)
                    qCDebug(lcNetwork, "[ERR][%s][%d] GetVlanId Failed. is stack Mac: %s (code:0x%08X)", "GetVlanInfo",
                            __LINE__, qPrintable(QVZCMN_ConvertMACAddress4Display(m_mac)), rc);
                else
                    qCDebug(lcNetwork, "[ERR][%s][%d] GetVlanId Failed. Mac: %s (code:0x%08X)", "GetVlanInfo",
                            __LINE__, qPrintable(QVZCMN_ConvertMACAddress4Display(m_mac)), rc);
                memberships = Single(kReadFailed);
            } else {
                // Example: VLANs 20 tagged, 1 untagged and 10 tagged become 1 access, 10 tagged,
                // 20 tagged. A successful read without VLANs gives an empty list, not a marker.
                for (const StWPCVlan &vlan : vlans)
                    memberships.append(CModelVlanPortInfo(
                        vlan.vlanId, vlan.untagged == 1 ? VLAN_PORT_KIND_ACCESS : VLAN_PORT_KIND_TAGGED));
                std::sort(memberships.begin(), memberships.end(), SortVlanPortInfoByVlanId);
            }
            list.append(CModelVlanInfo(port, memberships));
        };
        if (stacked) {
            // Every port of a stack is read, whatever its link state.
            for (unsigned port : RunningPorts(record, m_portCount)) {
                // Looked at between ports, so a request under way is finished first; what was
                // gathered so far is dropped.
                if (m_stop.load())
                    return -1;
                readPort(port);
            }
        } else {
            for (unsigned port = 1; port <= m_portCount; ++port) {
                if (m_stop.load())
                    return -1;
                auto portRecord = std::find_if(ports.cbegin(), ports.cend(),
                                               [port](const CModelPortInfo &p) { return p.GetPortNum() == port; });
                // A port without a record or with status 0 is not asked and gets no entry in this
                // list; ClearVlanInfo hands over an empty one for it.
                if (portRecord == ports.cend() || portRecord->GetPortStatus() == 0)
                    continue;
                readPort(port);
            }
        }
    }
    if (registry->GetModelType(m_mac) == MODELTYPE_ACCESS_POINT)
        list.append(CModelVlanInfo(kWirelessSide, Single(kNotReadable)));
    // Must come after the reads and before the update: earlier, a stopped pass would leave the
    // ports emptied; later, it would wipe the new result.
    ClearVlanInfo();
    registry->UpdateModelVlanInfo(m_mac, list, true);
    return 0;
}

// Appends to the caller's list and writes nothing to the registry. Returns 2 with the list
// untouched on unusable arguments, else the request's own code.
quint32 CVlanInfoUpdateThread::GetVlanInfoExtFunction(const QByteArray &mac, QList<CModelVlanInfo> *list)
{
    unsigned char raw[6];
    IQvzNetworkController *facade = m_owner->Facade();
    if (!list || !facade || QVZCMN_ChgMacAddrStrToChar(mac, raw) != 0)
        return 2;
    // The ports that must end up with an entry, whether the request fails or the reply leaves some
    // out.
    const QList<unsigned> expected = PortNumbers();
    std::list<stVlanPortVlanAllRep> replies;
    std::optional<CQvzUserRequest> user;
    if (m_user.load())
        user.emplace();
    const quint32 rc = facade->GetVlanPortVlanAll(raw, &replies);
    user.reset();
    if (rc != 0) {
        qCDebug(lcNetwork, "[ERR][%s][%d] VlanPortVlanAll Failed. (code:0x%08X)", "GetVlanInfoExtFunction", __LINE__,
                rc);
        for (unsigned port : expected)
            list->append(CModelVlanInfo(port, Single(kReadFailed)));
        return rc;
    }
    QSet<unsigned> answered;
    for (const stVlanPortVlanAllRep &entry : replies) {
        const unsigned port = static_cast<unsigned>(ExtFuncValueInteger(entry.portNumber));
        const qint64 mode = ExtFuncValueInteger(entry.vlanMode);
        const qint32 native = static_cast<qint32>(ExtFuncValueInteger(entry.nativeVlanId));
        const qint64 announced = ExtFuncValueInteger(entry.vlanIdCount);
        QList<CModelVlanPortInfo> memberships;
        // In mode 0 the native VLAN is the whole membership; the announced count and the ID list
        // are ignored.
        if (mode == 0) {
            memberships = Single(native);
        } else if (announced != 0) {
            // At most nine, and never more than the reply carries.
            const qint64 members =
                qMin<qint64>(qMin<qint64>(qMax<qint64>(announced, 0), kMaxMemberVlans), entry.vlanIds.size());
            // Announced 12 with 12 IDs carried reads 9, announced 3 with 2 carried reads 2, and a
            // negative count reads none.
            for (int k = 0; k < members; ++k) {
                const qint32 id = static_cast<qint32>(ExtFuncValueInteger(entry.vlanIds.at(k)));
                // With native VLAN 10 and IDs 20 and 10, 10 becomes access and 20 tagged.
                memberships.append(
                    CModelVlanPortInfo(id, id == native ? VLAN_PORT_KIND_ACCESS : VLAN_PORT_KIND_TAGGED));
            }
        }
        std::sort(memberships.begin(), memberships.end(), SortVlanPortInfoByVlanId);
        list->append(CModelVlanInfo(port, memberships));
        // Also noted when the membership list is empty: the port did answer, so it must not be
        // marked as failed below.
        answered.insert(port);
    }
    // A port the reply left out is marked as a failed read.
    for (unsigned port : expected) {
        if (!answered.contains(port))
            list->append(CModelVlanInfo(port, Single(kReadFailed)));
    }
    return 0;
}

// Hands over an empty membership list for each port, which differs from a marker: no VLAN known,
// rather than a read that failed.
int CVlanInfoUpdateThread::ClearVlanInfo()
{
    CModelInfo *registry = m_owner->Registry();
    if (!registry)
        return 0;
    QList<CModelVlanInfo> list;
    for (unsigned port : PortNumbers())
        list.append(CModelVlanInfo(port, QList<CModelVlanPortInfo>()));
    if (registry->GetModelType(m_mac) == MODELTYPE_ACCESS_POINT)
        list.append(CModelVlanInfo(kWirelessSide, Single(kNotReadable)));
    registry->UpdateModelVlanInfo(m_mac, list, false);
    return 0;
}
