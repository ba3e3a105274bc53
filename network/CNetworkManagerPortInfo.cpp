// Port information: speed, PoE state, class and power, combo and SFP state of the
// ports on which something changed, decoded from "status-port-all" where the switch
// offers it and requested one by one otherwise.

#include "CNetworkManager.h"

#include "CNetworkThreads.h"

#include "common/QvzConvert.h"
#include "common/QvzLog.h"
#include "registry/CModelInfo.h"
#include "registry/QvzStackPort.h"
#include "registry/QvzStatusDecoders.h"

#include <QMutexLocker>

namespace {

// Reads the state of single switch ports and stores it in the registry. A get thread stands for
// one switch and a list of ports: it has the switch's whole port table fetched, then starts one
// update thread per port, passing flags that say which attributes the table covers. Each update
// thread takes covered values from the stored table, asks the switch for the others and writes one
// port record. The two thread lists in the manager, each under its own mutex, keep the same
// request from being queued twice. Port numbers of stacked units lie 200 apart, so port 203 is
// port 3 of the unit at offset 200.
constexpr unsigned kUnitSpan = 200;

// The states for which a detection class and a power value are looked up. For any other, such as 7
// or 17, both are stored as 0.
bool IsClassedPoeState(int state)
{
    return (state >= 2 && state <= 6) || (state >= 18 && state <= 21);
}

} // namespace

// Matches on the whole port list, order included, so the same ports in another order count as a
// different request. The caller must hold the list's mutex while it searches and for as long as it
// uses the returned iterator.
bool CNetworkManager::SearchPortInfoGetThreadList(const QByteArray &mac, const QList<unsigned> &ports,
                                                  QList<CPortInfoGetThread *> *list,
                                                  QList<CPortInfoGetThread *>::iterator *it)
{
    for (auto i = list->begin(); i != list->end(); ++i) {
        if ((*i)->GetMacAddr() == mac && (*i)->GetPortNum() == ports) {
            if (it)
                *it = i;
            return true;
        }
    }
    return false;
}

bool CNetworkManager::SearchPortInfoUpdateThreadList(const QByteArray &mac, unsigned port,
                                                     QList<CPortInfoUpdateThread *> *list,
                                                     QList<CPortInfoUpdateThread *>::iterator *it)
{
    for (auto i = list->begin(); i != list->end(); ++i) {
        if ((*i)->GetPortNum() == port && (*i)->GetMacAddr() == mac) {
            if (it)
                *it = i;
            return true;
        }
    }
    return false;
}

// Returns 0 whether a thread was started or not, so the result does not tell a caller that its
// request was dropped.
int CNetworkManager::StartPortInfoGetThread(QByteArray mac, QList<unsigned> ports)
{
    // Only the switch now selected is polled in detail, and only once IsGetAll holds for it.
    if (mac != SelectedMac() || !IsGetAll(mac))
        return 0;
    QMutexLocker lock(&m_portGetThreadMutex);
    if (SearchPortInfoGetThreadList(mac, ports, &PortInfoGetThreadList, nullptr))
        return 0;
    auto *thread = new CPortInfoGetThread(this, mac, ports);
    thread->StartRequest();
    PortInfoGetThreadList.append(thread);
    return 0;
}

// A port already in the list is skipped, and the listed thread keeps the flags it was created
// with.
int CNetworkManager::StartPortInfoUpdateThread(QByteArray mac, unsigned port, unsigned char flags)
{
    // Search and append stay under one lock, or two callers could both miss the port and add it.
    // The terminal merge calls in here with the four topology mutexes held, so nothing done under
    // this lock may wait for one of those.
    QMutexLocker lock(&m_portUpdateThreadMutex);
    if (SearchPortInfoUpdateThreadList(mac, port, &PortInfoUpdateThreadList, nullptr))
        return 0;
    auto *thread = new CPortInfoUpdateThread(this, mac, port, flags);
    thread->StartRequest();
    PortInfoUpdateThreadList.append(thread);
    return 0;
}

int CPortInfoGetThread::GetPorInfoExtFunction()
{
    if (m_ports.isEmpty())
        return 0;
    CModelInfo *registry = m_owner->Registry();
    // This must succeed before any worker starts, because the workers decode the words held in the
    // registry and not a result handed to them.
    if (!registry || ExtFunc_GetStatusPortAll(registry, m_owner->Facade(), m_mac) != 0)
        return -1;
    CModelDataInfo record;
    registry->GetModelDataInfo(m_mac, record);
    const quint32 word3 = record.GetSettingInfo().Words[3];
    // The low three bits name the attributes the workers may take from the table. With 0x5, speed
    // and supply detail come from it, while the PoE state is still requested from the switch.
    for (unsigned port : qAsConst(m_ports))
        m_owner->StartPortInfoUpdateThread(m_mac, port, static_cast<unsigned char>(word3 & 0x7u));
    if (word3 & 0x1u) {
        const unsigned bits = m_owner->UpdateStackLinkStatusNotification(m_mac);
        m_owner->SendNetworkUpdateEventNotify(bits, QStringLiteral("Update StackLinkState."));
    }
    return 0;
}

// Returns -1 without storing the port record when the address is unusable, the speed request fails
// or a stop is seen. Failures of the later requests are only logged, and the record is still
// written.
int CPortInfoUpdateThread::GetPortInfo()
{
    unsigned char raw[6];
    if (!QVZCMN_IsEnableMacAddress(m_mac) || QVZCMN_ChgMacAddrStrToChar(m_mac, raw) != 0)
        return -1;
    CModelInfo *registry = m_owner->Registry();
    IQvzNetworkController *facade = m_owner->Facade();
    if (!registry || !facade)
        return -1;
    CModelDataInfo record;
    registry->GetModelDataInfo(m_mac, record);
    const QString modelName = record.GetModelName();
    const CAddDeviceInfoManager *catalog = CAddDeviceInfoManager::getInstance();
    const EModelNameType type = catalog->getModelNameType(modelName);
    const quint16 firstCombo = catalog->getStartComboPortNum(type);

    // The port's word of each attribute the switch offers.
    const unsigned unitOffset = (m_port / kUnitSpan) * kUnitSpan;
    // Table words count from 0: port 203 gives index 2. A multiple of 200 has no port in the unit;
    // its -1 wraps to 255, which the bounds check below rejects unless the unit lists that many
    // words.
    const int index = static_cast<quint8>((m_port % kUnitSpan) - 1);
    const CModelDetailInfo detail = record.GetModelDetailInfo();
    const StatusPortAll attributes[3] = {detail.GetStatusPortAll(), detail.GetStatusPortAll_At1(),
                                         detail.GetStatusPortAll_At2()};
    int words[3] = {0, 0, 0};
    for (int n = 0; n < 3; ++n) {
        // An attribute not flagged keeps the word 0, which is never decoded, since each use below
        // tests the same bit.
        if (!(m_flags & (1u << n)))
            continue;
        for (const StatusPortAllUnit &unit : attributes[n].UnitList) {
            if (GetStackPortNumOffset(unit.UnitId) != unitOffset)
                continue;
            // Bounded by the words present, whatever count the switch announced.
            const int available = qMin(qMax(unit.PortCount, 0), unit.PortWordList.size());
            if (index < available)
                words[n] = unit.PortWordList.at(index);
            else
                qCDebug(lcNetwork, "[ERR][%s][%d] PortNumOverRange Model:%s PortNum:%d MsgCountPort:%d", "GetPortInfo",
                        __LINE__, qPrintable(modelName), static_cast<int>(m_port), unit.PortCount);
            break;
        }
    }

    int speed = 0;
    if (m_flags & 0x1u) {
        speed = AnalysisSPA_StatusPortSpeed(words[0]);
    } else {
        const quint32 rc = facade->GetPortSpeed(raw, static_cast<int>(m_port), &speed);
        if (rc != 0) {
            qCDebug(lcNetwork, "[ERR][%s][%d] GetPortSpeed Failed. (code:0x%08X)", "GetPortInfo", __LINE__, rc);
            return -1;
        }
    }
    // A stop is tested after requests, which may take long, so that a cancelled thread does not
    // write its values.
    if (m_stop.load())
        return -1;

    int poeState = 0;
    int poeClass = 0;
    double power = 0.0;
    int combo = 0;
    // With speed 0 nothing more is asked, and the PoE and combo values are stored as 0, replacing
    // those of an earlier link.
    if (speed != 0) {
        // The table tells PoE ability port by port; without it the model type decides for all its
        // ports alike.
        const bool poe = (m_flags & 0x2u) ? AnalysisSPA_PoeFuncJdg(words[1]) == 2 : catalog->isPoeTabVisible(type);
        if (poe) {
            if (m_flags & 0x2u) {
                poeState = AnalysisSPA_StatusPoeState(words[1]);
            } else {
                const quint32 rc = facade->GetPoeStatus(raw, static_cast<int>(m_port), &poeState);
                if (rc != 0)
                    qCDebug(lcNetwork, "[ERR][%s][%d] GetPoeStatus Failed. (code:0x%08X)", "GetPortInfo", __LINE__, rc);
            }
            if (IsClassedPoeState(poeState)) {
                poeClass = PoEFuncStatus2PoEDetectClass(poeState);
                if (catalog->getMaxSupply(type)) {
                    if (m_flags & 0x4u) {
                        power = AnalysisSPA_StatusPoeSupplyDetail(words[2]);
                    } else {
                        const quint32 rc = facade->GetPoeSupplyDetailStatus(raw, static_cast<int>(m_port), &power);
                        if (rc != 0)
                            qCDebug(lcNetwork, "[ERR][%s][%d] GetPoeSupplyStatus Failed. (code:0x%08X)", "GetPortInfo",
                                    __LINE__, rc);
                    }
                } else {
                    int supply = 0;
                    // Models without the detailed reading are asked for a whole-number supply
                    // here, even when bit 2 is set.
                    const quint32 rc = facade->GetPoeSupplyStatus(raw, static_cast<int>(m_port), &supply);
                    if (rc != 0)
                        qCDebug(lcNetwork, "[ERR][%s][%d] GetPoeSupplyStatus Failed. (code:0x%08X)", "GetPortInfo",
                                __LINE__, rc);
                    else
                        power = supply;
                }
                if (m_stop.load())
                    return -1;
            }
        }
        // 0xFFFF marks a model type with no combo ports.
        if (firstCombo != 0xFFFF) {
            if (m_flags & 0x1u) {
                // With the table, the combo state needs no request, and SFP receive power is not
                // read on this path.
                if (AnalysisSPA_LinkDownUp(words[0]) != 1)
                    combo = AnalysisSPA_StatusComboPort(words[0]);
            } else if (m_port % kUnitSpan >= firstCombo) {
                // The first combo number counts within a unit, hence the remainder: if it is 9,
                // port 209 is asked and port 208 is not.
                const quint32 rc = facade->GetStatusComboPort(raw, static_cast<int>(m_port), &combo);
                if (rc != 0)
                    qCDebug(lcNetwork, "[ERR][%s][%d] GetStatusComboPort Failed. (code:0x%08X)", "GetPortInfo",
                            __LINE__, rc);
                if (m_stop.load())
                    return -1;
                if (catalog->getStatusPortSfpRxPower(type)) {
                    int sfp = 0;
                    const quint32 sfpRc = facade->GetStatusPortSfpRxPower(raw, static_cast<int>(m_port), &sfp);
                    if (sfpRc != 0)
                        qCDebug(lcNetwork, "[ERR][%s][%d] GetStatusPortSfpRxPower Failed. (code:0x%08X)",
                                "GetPortInfo", __LINE__, sfpRc);
                    if (m_stop.load())
                        return -1;
                    // Written apart from the port record, and only on success, so a failed read
                    // leaves the stored value as it was.
                    if (sfpRc == 0)
                        registry->SetModelPortInfoSfpRecvPortStatus(m_mac, m_port, static_cast<unsigned>(sfp));
                }
            }
        }
    }
    registry->SetModelPortInfo(m_mac, m_port, speed, 0, 0, poeClass, poeState, power, combo,
                               SET_PORT_INFO_PORT_THREAD);
    return 0;
}
