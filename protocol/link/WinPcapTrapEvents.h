#pragma once
// The event numbers that the trap conversion gives (StEventData::eventNum), by the
// names the events subsystem knows them by. 0 means the trap was not recognised;
// system-monitoring traps take theirs from SystemMonitoringStatusTable.

#include <QtGlobal>

enum eWPCTrapEvent : quint32 {
    WPC_EVENT_NONE = 0,
    WPC_EVENT_FAN_TRAP = 1,
    WPC_EVENT_LOOP_TRAP = 2,
    WPC_EVENT_POE_TERMINATE = 3,
    WPC_EVENT_POE_SUPPLY0 = 4, // supply started to a device of class 0; classes 1-4 follow
    WPC_EVENT_POE_SUPPLY1 = 5,
    WPC_EVENT_POE_SUPPLY2 = 6,
    WPC_EVENT_POE_SUPPLY3 = 7,
    WPC_EVENT_POE_SUPPLY4 = 8,
    WPC_EVENT_POE_CLASS_FAILURE = 9,
    WPC_EVENT_POE_FORCED_TERMINATE = 10,
    WPC_EVENT_POE_OVER_CURRENT = 11,
    WPC_EVENT_POE_OVER_SUPPLY = 12,
    WPC_EVENT_POE_OVER_TEMP = 13,
    WPC_EVENT_POE_FAN_LOCK = 14,
    WPC_EVENT_POE_POWER_FAILURE = 15,
    WPC_EVENT_POECONT_OVER_TEMP = 16,
    WPC_EVENT_POECONT_POWER_FAILURE = 17,
    WPC_EVENT_POECONT_OVER_SUPPLY = 18,
    WPC_EVENT_BACKUP_BLOCKING = 19,
    WPC_EVENT_BACKUP_ACTIVE = 20,
    WPC_EVENT_LINK_UP = 21,
    WPC_EVENT_LINK_DOWN = 22,
    WPC_EVENT_SFP_RECV_UNDER = 47,
    WPC_EVENT_SFP_RECV_OVER = 48,
    WPC_EVENT_SFP_RECV_NORMAL = 49,
    WPC_EVENT_QOS_RECV_HI = 50,
    WPC_EVENT_QOS_RECV_OVER = 51,
    WPC_EVENT_QOS_RECV_NORMAL = 52,
    WPC_EVENT_POE_OVER_GUARD_BAND = 53,
    WPC_EVENT_STACK_INFO = 62,
    WPC_EVENT_POE_SUPPLY5 = 63, // supply started to a device of class 5; classes 6-8 follow
    WPC_EVENT_POE_SUPPLY6 = 64,
    WPC_EVENT_POE_SUPPLY7 = 65,
    WPC_EVENT_POE_SUPPLY8 = 66,
    WPC_EVENT_MANAGER_DUPLICATE_DETECT = 67,
    WPC_EVENT_MANAGER_DUPLICATE_RESOLVE = 68,
};

// The speed code a link-up event carries when the trap's code is not a valid one.
constexpr quint32 WPC_LINK_SPEED_INVALID = 11;
