// Turning decoded traps into event records.

#include "CWinPcapNIF.h"
#include "SystemMonitoringStatusTable.h"

#include <cstring>

namespace {

// PoE trap state 0..21 to event number (0: no event).
constexpr quint32 kPoeTrapEvents[22] = {4, 5, 6, 7, 8, 3, 11, 10, 12, 13, 14, 15, 9, 53, 0, 0, 0, 0, 63, 64, 65, 66};

quint32 LinkSpeedOrInvalid(qint32 speed)
{
    const bool valid = speed == 0 || (speed >= 2 && speed <= 10) || (speed >= 13 && speed <= 16);
    return valid ? static_cast<quint32>(speed) : 11;
}

} // namespace

int CWinPcapNIF::GetSystemMonitoringStatusEventNo(quint32 &eventNum, quint32 &detail, const StWPCEventNotifyTrap &trap)
{
    eventNum = 0;
    for (const StSystemMonitoringStatus &row : SystemMonitoringStatusTable) {
        if (row.trapItem == trap.word1 && row.trapState == trap.word2) {
            eventNum = row.eventNum;
            detail = trap.word3;
            return 0;
        }
    }
    return -1;
}

StEventData CWinPcapNIF::ConvertTrap(const StWPCSwitchPacket &packet)
{
    StEventData e{};
    memcpy(e.mac, packet.senderMac, WPC_MAC_LEN);
    const UWPCBody &b = packet.body;
    const quint32 op = packet.operation;
    if (packet.kind == WPC_KIND_BASIC) {
        switch (op) {
        case WPC_OP_LINKUP_TRAP:
            e.eventNum = 21;
            e.port = static_cast<quint32>(b.linkUpTrap.port);
            e.value = LinkSpeedOrInvalid(b.linkUpTrap.speed);
            break;
        case WPC_OP_LINKDOWN_TRAP:
            e.eventNum = 22;
            e.port = static_cast<quint32>(b.linkDownTrap.port);
            break;
        case WPC_OP_FAN_TRAP:
            e.eventNum = 1;
            break;
        case WPC_OP_LOOP_TRAP:
            e.eventNum = 2;
            e.port = static_cast<quint32>(b.loopTrap.port);
            break;
        default:
            break;
        }
    } else if (packet.kind == WPC_KIND_TRAP) {
        switch (op) {
        case WPC_OP_BACKUP_TRAP:
            e.eventNum = b.backupTrap.state == 1 ? 20 : (b.backupTrap.state == 3 ? 19 : 0);
            e.port = static_cast<quint32>(b.backupTrap.port);
            break;
        case WPC_OP_POE_TRAP:
            e.eventNum = (b.poeTrap.state >= 0 && b.poeTrap.state < 22) ? kPoeTrapEvents[b.poeTrap.state] : 0;
            e.port = static_cast<quint32>(b.poeTrap.port);
            break;
        case WPC_OP_POECONT_TRAP:
            e.eventNum = b.poeContTrap.state == 2 ? 17 : (b.poeContTrap.state == 1 ? 16 : (b.poeContTrap.state == 0 ? 18 : 0));
            break;
        default:
            break;
        }
    } else if (packet.kind == WPC_KIND_EVENT && op == WPC_OP_EVENT_NOTIFY_TRAP) {
        const StWPCEventNotifyTrap &t = b.eventNotifyTrap;
        switch (t.notifyType) {
        case WPC_NOTIFY_SYSTEM_MONITORING:
            GetSystemMonitoringStatusEventNo(e.eventNum, e.detail, t);
            break;
        case WPC_NOTIFY_STACK_INFO:
            e.eventNum = t.word2 == 0 ? 62 : 0;
            break;
        case WPC_NOTIFY_SFP_RECV_LEVEL:
            e.eventNum = t.word2 == 1 ? 47 : (t.word2 == 2 ? 48 : (t.word2 == 0 ? 49 : 0));
            if (e.eventNum != 0)
                e.port = t.word1;
            break;
        case WPC_NOTIFY_TX_LOAD:
            e.eventNum = t.word3 == 1 ? 50 : (t.word3 == 2 ? 51 : (t.word3 == 0 ? 52 : 0));
            if (e.eventNum != 0) {
                e.port = t.word1;
                e.queueNum = t.word2;
            }
            break;
        case WPC_NOTIFY_OTHER_MANAGER:
            if (t.word2 == 0) {
                e.eventNum = t.word3 == 0 ? 67 : (t.word3 == 1 ? 68 : 0);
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

int CWinPcapNIF::ReceiveEvent(const StWPCSwitchPacket &packet)
{
    const StEventData record = ConvertTrap(packet);
    EventSink sink;
    {
        QMutexLocker lock(&m_sinkLock);
        sink = m_sink;
    }
    if (sink)
        sink(record); // outside the lock: the sink takes the facade's queue lock
    else
        qDebug("[%s][%d] trap %u/%u dropped: no event queue attached", __func__, __LINE__, packet.kind,
               packet.operation);
    return 0;
}
