// Turning decoded traps into event records.

#include "CWinPcapNIF.h"
#include "SystemMonitoringStatusTable.h"
#include "WinPcapTrapEvents.h"

#include "common/QvzLog.h"

#include <cstring>

namespace {

// PoE trap state 0..21 to event number.
constexpr quint32 kPoeTrapEvents[22] = {
    WPC_EVENT_POE_SUPPLY0,        WPC_EVENT_POE_SUPPLY1,        WPC_EVENT_POE_SUPPLY2,
    WPC_EVENT_POE_SUPPLY3,        WPC_EVENT_POE_SUPPLY4,        WPC_EVENT_POE_TERMINATE,
    WPC_EVENT_POE_OVER_CURRENT,   WPC_EVENT_POE_FORCED_TERMINATE, WPC_EVENT_POE_OVER_SUPPLY,
    WPC_EVENT_POE_OVER_TEMP,      WPC_EVENT_POE_FAN_LOCK,       WPC_EVENT_POE_POWER_FAILURE,
    WPC_EVENT_POE_CLASS_FAILURE,  WPC_EVENT_POE_OVER_GUARD_BAND, WPC_EVENT_NONE,
    WPC_EVENT_NONE,               WPC_EVENT_NONE,               WPC_EVENT_NONE,
    WPC_EVENT_POE_SUPPLY5,        WPC_EVENT_POE_SUPPLY6,        WPC_EVENT_POE_SUPPLY7,
    WPC_EVENT_POE_SUPPLY8,
};

// Passes on 0, 2 to 10 and 13 to 16 unchanged. Anything else, such as 1, 11, 12 or a negative
// number, becomes WPC_LINK_SPEED_INVALID, so the cast to unsigned sees no negative value.
quint32 LinkSpeedOrInvalid(qint32 speed)
{
    const bool valid = speed == 0 || (speed >= 2 && speed <= 10) || (speed >= 13 && speed <= 16);
    return valid ? static_cast<quint32>(speed) : WPC_LINK_SPEED_INVALID;
}

// The event of a three-way state (1, 2, 0), or none for any other state.
quint32 ByState(quint32 state, quint32 one, quint32 two, quint32 zero)
{
    // A signed state cast by the caller lands in default when negative: -1 arrives as 4294967295
    // and gives WPC_EVENT_NONE.
    switch (state) {
    case 1: return one;
    case 2: return two;
    case 0: return zero;
    default: return WPC_EVENT_NONE;
    }
}

} // namespace

// Scans the table from the top for a row whose item equals word1 and whose state equals word2; the
// first match wins. eventNum is written in either case, but detail only on a match, so the caller
// must initialise detail beforehand. Returns 0 when found, -1 otherwise.
int CWinPcapNIF::GetSystemMonitoringStatusEventNo(quint32 &eventNum, quint32 &detail, const StWPCEventNotifyTrap &trap)
{
    eventNum = WPC_EVENT_NONE;
    for (const StSystemMonitoringStatus &row : SystemMonitoringStatusTable) {
        if (row.trapItem == trap.word1 && row.trapState == trap.word2) {
            eventNum = row.eventNum;
            detail = trap.word3;
            return 0;
        }
    }
    return -1;
}

// Kind and operation together decide which member of the body is read, so a new trap needs its
// case under the right kind. There is no failure result: an unrecognised packet still yields a
// record, holding the sender's MAC and otherwise the initial values.
StEventData CWinPcapNIF::ConvertTrap(const StWPCSwitchPacket &packet)
{
    StEventData e{};
    memcpy(e.mac, packet.senderMac, WPC_MAC_LEN);
    const UWPCBody &b = packet.body;
    const quint32 op = packet.operation;
    if (packet.kind == WPC_KIND_BASIC) {
        switch (op) {
        case WPC_OP_LINKUP_TRAP:
            e.eventNum = WPC_EVENT_LINK_UP;
            e.port = static_cast<quint32>(b.linkUpTrap.port);
            e.value = LinkSpeedOrInvalid(b.linkUpTrap.speed);
            break;
        case WPC_OP_LINKDOWN_TRAP:
            e.eventNum = WPC_EVENT_LINK_DOWN;
            e.port = static_cast<quint32>(b.linkDownTrap.port);
            break;
        case WPC_OP_FAN_TRAP:
            e.eventNum = WPC_EVENT_FAN_TRAP;
            break;
        case WPC_OP_LOOP_TRAP:
            e.eventNum = WPC_EVENT_LOOP_TRAP;
            e.port = static_cast<quint32>(b.loopTrap.port);
            break;
        default:
            break;
        }
    } else if (packet.kind == WPC_KIND_TRAP) {
        switch (op) {
        case WPC_OP_BACKUP_TRAP:
            // States 1 and 3 have events; 2, like any other state, gives WPC_EVENT_NONE, yet the
            // port is still filled in.
            e.eventNum = b.backupTrap.state == 1   ? WPC_EVENT_BACKUP_ACTIVE
                         : b.backupTrap.state == 3 ? WPC_EVENT_BACKUP_BLOCKING
                                                   : WPC_EVENT_NONE;
            e.port = static_cast<quint32>(b.backupTrap.port);
            break;
        case WPC_OP_POE_TRAP:
            // The state comes from the packet and is signed, so both bounds are checked before it
            // indexes the table; 22 must stay equal to the table's size. State 18 gives
            // WPC_EVENT_POE_SUPPLY5, while 14 to 17 are in range but map to WPC_EVENT_NONE.
            e.eventNum = (b.poeTrap.state >= 0 && b.poeTrap.state < 22) ? kPoeTrapEvents[b.poeTrap.state]
                                                                        : WPC_EVENT_NONE;
            e.port = static_cast<quint32>(b.poeTrap.port);
            break;
        case WPC_OP_POECONT_TRAP:
            // The arguments follow the order 1, 2, 0, so the last one, over-supply, belongs to
            // state 0.
            e.eventNum = ByState(static_cast<quint32>(b.poeContTrap.state), WPC_EVENT_POECONT_OVER_TEMP,
                                 WPC_EVENT_POECONT_POWER_FAILURE, WPC_EVENT_POECONT_OVER_SUPPLY);
            break;
        default:
            break;
        }
    } else if (packet.kind == WPC_KIND_EVENT && op == WPC_OP_EVENT_NOTIFY_TRAP) {
        const StWPCEventNotifyTrap &t = b.eventNotifyTrap;
        switch (t.notifyType) {
        case WPC_NOTIFY_SYSTEM_MONITORING:
            // The result can be ignored: without a match eventNum is already WPC_EVENT_NONE and
            // detail keeps its initial value.
            GetSystemMonitoringStatusEventNo(e.eventNum, e.detail, t);
            break;
        case WPC_NOTIFY_STACK_INFO:
            e.eventNum = t.word2 == 0 ? WPC_EVENT_STACK_INFO : WPC_EVENT_NONE;
            break;
        case WPC_NOTIFY_SFP_RECV_LEVEL:
            e.eventNum = ByState(t.word2, WPC_EVENT_SFP_RECV_UNDER, WPC_EVENT_SFP_RECV_OVER, WPC_EVENT_SFP_RECV_NORMAL);
            if (e.eventNum != WPC_EVENT_NONE)
                e.port = t.word1;
            break;
        case WPC_NOTIFY_TX_LOAD:
            // The state is in word3 here, not word2 as for the SFP level, because word2 carries
            // the queue number.
            e.eventNum = ByState(t.word3, WPC_EVENT_QOS_RECV_HI, WPC_EVENT_QOS_RECV_OVER, WPC_EVENT_QOS_RECV_NORMAL);
            if (e.eventNum != WPC_EVENT_NONE) {
                e.port = t.word1;
                e.queueNum = t.word2;
            }
            break;
        case WPC_NOTIFY_OTHER_MANAGER:
            // With a nonzero word2 the record stays as initialised. With zero, the port and peer
            // MAC are copied even if word3 is neither 0 nor 1 and the event is therefore
            // WPC_EVENT_NONE.
            if (t.word2 == 0) {
                e.eventNum = t.word3 == 0   ? WPC_EVENT_MANAGER_DUPLICATE_DETECT
                             : t.word3 == 1 ? WPC_EVENT_MANAGER_DUPLICATE_RESOLVE
                                            : WPC_EVENT_NONE;
                e.port = t.word4;
                memcpy(e.peerMac, t.mac, WPC_MAC_LEN);
            }
            break;
        default:
            break;
        }
    }
    return e;
}

// Records without a known event are handed on too; nothing is filtered here. The result is 0 even
// when no sink is attached and the record is dropped.
int CWinPcapNIF::ReceiveEvent(const StWPCSwitchPacket &packet)
{
    const StEventData record = ConvertTrap(packet);
    EventSink sink;
    {
        std::lock_guard<std::mutex> lock(m_sinkLock);
        // The sink is copied so that it can be called after the lock is released. A call under way
        // may thus still use the earlier sink after m_sink has changed.
        sink = m_sink;
    }
    if (sink)
        sink(record); // outside the lock: the sink takes the facade's queue lock
    else
        qCDebug(lcLink, "[%s][%d] trap %u/%u dropped: no event queue attached", __func__, __LINE__, packet.kind,
                packet.operation);
    return 0;
}
