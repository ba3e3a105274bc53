#pragma once
// Event numbers: one unsigned 32-bit number space for cautions, history events,
// queued event records and history lines. Records and files store the number
// itself, never a name.
//
//   0                      no event
//   1 to 68                switch, file, snapshot, Dante, port, PoE, keep-alive and
//                          other-manager conditions (55 has no meaning)
//   0x10000001..0x1000000D internal notices (Dante, stack links, search requests)
//   0x20NN0000/0x20NN0001  switch system monitoring, raised / cleared (81 values)
//
// The enumerators live in a struct so that `ENetworkEventNum::FanTrap` reads as a
// name and still converts to quint32 without a cast.

#include <QtGlobal>

struct ENetworkEventNum {
    enum Value : quint32 {
        None = 0,
        FanTrap = 1,
        LoopTrap = 2,
        PoeTrapTerminate = 3,
        PoeTrapSupply0 = 4,
        PoeTrapSupply1 = 5,
        PoeTrapSupply2 = 6,
        PoeTrapSupply3 = 7,
        PoeTrapSupply4 = 8,
        PoeTrapClassFailure = 9,
        PoeTrapForcedTerminate = 10,
        PoeTrapOverCurrent = 11,
        PoeTrapOverSupply = 12,
        PoeTrapOverTemp = 13,
        PoeTrapFanLock = 14,
        PoeTrapPowerFailure = 15,
        PoeContTrapOverTemp = 16,
        PoeContTrapPowerFailure = 17,
        PoeContTrapOverSupply = 18,
        BkupTrapBlocking = 19,
        BkupTrapActive = 20,
        LinkUpTrap = 21,
        LinkDownTrap = 22,
        SnapMatchOk = 23,
        SnapMatchPortUnMatch = 24,
        SnapMatchModelUnMatch = 25,
        SnapMatchUnknow = 26,
        SnapMathcLack = 27,
        SnapFileNone = 28,
        SnapFileCreateStart = 29,
        SnapFileComplete = 30,
        SnapFileCreateExcute = 31,
        SnapFileCreateStop = 32,
        SnapFileCreateFail = 33,
        SnapFileReadFormatFail = 34,
        SnapFileReadIllegalValue = 35,
        SnapFileReadOverlapValue = 36,
        LabelFileReadFormatFail = 37,
        LabelFileReadIllegalValue = 38,
        LabelFileReadOverlapValue = 39,
        DanteWordClkUnlocked = 40,
        DanteWordClkLocked = 41,
        DantePrimaryNoneActive = 42,
        DanteSecondaryNoneActive = 43,
        DantePrimaryActive = 44,
        DanteSecondaryActive = 45,
        DanteSafemode = 46,
        SfpRecvUnder = 47,
        SfpRecvOver = 48,
        SfpRecvNormal = 49,
        QosRecvHi = 50,
        QosRecvOver = 51,
        QosRecvNormal = 52,
        PoeTrapOverGuardBand = 53,
        PoeSupplyOver = 54,
        PingDetectedDown = 56,
        PingDetectedUp = 57,
        PoeSupplyStopped = 58,
        PoeSupplyStarted = 59,
        PoeSupplyTotalOver = 60,
        HistoryFileInvalid = 61,
        StackInfoTrap = 62,
        PoeTrapSupply5 = 63,
        PoeTrapSupply6 = 64,
        PoeTrapSupply7 = 65,
        PoeTrapSupply8 = 66,
        VrmpMasterDuplicateDetect = 67,
        VrmpMasterDuplicateResolve = 68,

        DanteInputflowChanged = 0x10000001,
        DanteOutputflowChanged = 0x10000002,
        DanteSampleRateChanged = 0x10000003,
        DanteBitDepthChanged = 0x10000004,
        DanteLatencyChanged = 0x10000005,
        DanteModeChanged = 0x10000006,
        DanteClockChanged = 0x10000007,
        DantePullStatusChanged = 0x10000008,
        DanteSafeChanged = 0x10000009,
        StackLinkDownNotice = 0x1000000A,
        StackLinkUpNotice = 0x1000000B,
        SearchRequestRcvNotice = 0x1000000C,
        SearchRequestRcvLost = 0x1000000D,

        // The first system-monitoring value; 0x20NN0000 raised, 0x20NN0001 cleared.
        SystemMonitoring = 0x20000000,
    };
};

// Every number of the enumeration but the system-monitoring values, in ascending
// order: the list the event rows (CNetworkEventRows.h) are checked against.
constexpr quint32 EventNumberList[] = {
    ENetworkEventNum::None, ENetworkEventNum::FanTrap, ENetworkEventNum::LoopTrap,
    ENetworkEventNum::PoeTrapTerminate, ENetworkEventNum::PoeTrapSupply0, ENetworkEventNum::PoeTrapSupply1,
    ENetworkEventNum::PoeTrapSupply2, ENetworkEventNum::PoeTrapSupply3, ENetworkEventNum::PoeTrapSupply4,
    ENetworkEventNum::PoeTrapClassFailure, ENetworkEventNum::PoeTrapForcedTerminate,
    ENetworkEventNum::PoeTrapOverCurrent, ENetworkEventNum::PoeTrapOverSupply, ENetworkEventNum::PoeTrapOverTemp,
    ENetworkEventNum::PoeTrapFanLock, ENetworkEventNum::PoeTrapPowerFailure, ENetworkEventNum::PoeContTrapOverTemp,
    ENetworkEventNum::PoeContTrapPowerFailure, ENetworkEventNum::PoeContTrapOverSupply,
    ENetworkEventNum::BkupTrapBlocking, ENetworkEventNum::BkupTrapActive, ENetworkEventNum::LinkUpTrap,
    ENetworkEventNum::LinkDownTrap, ENetworkEventNum::SnapMatchOk, ENetworkEventNum::SnapMatchPortUnMatch,
    ENetworkEventNum::SnapMatchModelUnMatch, ENetworkEventNum::SnapMatchUnknow, ENetworkEventNum::SnapMathcLack,
    ENetworkEventNum::SnapFileNone, ENetworkEventNum::SnapFileCreateStart, ENetworkEventNum::SnapFileComplete,
    ENetworkEventNum::SnapFileCreateExcute, ENetworkEventNum::SnapFileCreateStop,
    ENetworkEventNum::SnapFileCreateFail, ENetworkEventNum::SnapFileReadFormatFail,
    ENetworkEventNum::SnapFileReadIllegalValue, ENetworkEventNum::SnapFileReadOverlapValue,
    ENetworkEventNum::LabelFileReadFormatFail, ENetworkEventNum::LabelFileReadIllegalValue,
    ENetworkEventNum::LabelFileReadOverlapValue, ENetworkEventNum::DanteWordClkUnlocked,
    ENetworkEventNum::DanteWordClkLocked, ENetworkEventNum::DantePrimaryNoneActive,
    ENetworkEventNum::DanteSecondaryNoneActive, ENetworkEventNum::DantePrimaryActive,
    ENetworkEventNum::DanteSecondaryActive, ENetworkEventNum::DanteSafemode, ENetworkEventNum::SfpRecvUnder,
    ENetworkEventNum::SfpRecvOver, ENetworkEventNum::SfpRecvNormal, ENetworkEventNum::QosRecvHi,
    ENetworkEventNum::QosRecvOver, ENetworkEventNum::QosRecvNormal, ENetworkEventNum::PoeTrapOverGuardBand,
    ENetworkEventNum::PoeSupplyOver, ENetworkEventNum::PingDetectedDown, ENetworkEventNum::PingDetectedUp,
    ENetworkEventNum::PoeSupplyStopped, ENetworkEventNum::PoeSupplyStarted, ENetworkEventNum::PoeSupplyTotalOver,
    ENetworkEventNum::HistoryFileInvalid, ENetworkEventNum::StackInfoTrap, ENetworkEventNum::PoeTrapSupply5,
    ENetworkEventNum::PoeTrapSupply6, ENetworkEventNum::PoeTrapSupply7, ENetworkEventNum::PoeTrapSupply8,
    ENetworkEventNum::VrmpMasterDuplicateDetect, ENetworkEventNum::VrmpMasterDuplicateResolve,
    ENetworkEventNum::DanteInputflowChanged, ENetworkEventNum::DanteOutputflowChanged,
    ENetworkEventNum::DanteSampleRateChanged, ENetworkEventNum::DanteBitDepthChanged,
    ENetworkEventNum::DanteLatencyChanged, ENetworkEventNum::DanteModeChanged, ENetworkEventNum::DanteClockChanged,
    ENetworkEventNum::DantePullStatusChanged, ENetworkEventNum::DanteSafeChanged,
    ENetworkEventNum::StackLinkDownNotice, ENetworkEventNum::StackLinkUpNotice,
    ENetworkEventNum::SearchRequestRcvNotice, ENetworkEventNum::SearchRequestRcvLost,
};

// The numbers the intake accepts only from a managed switch or a wireless access
// point: 1 to 22, 47 to 53, 56 to 59, 62 to 66, 0x1000000A to 0x1000000C, then the
// 81 system-monitoring values in ascending order.
constexpr int SwitchEventNumberTableCount = 122;
extern const quint32 SwitchEventNumberTable[SwitchEventNumberTableCount];

// true when the number is in SwitchEventNumberTable.
bool IsSwitchEventNumber(quint32 number);
// true for the 81 system-monitoring values of the switches' trap table.
bool IsSystemMonitoringEventNumber(quint32 number);

// The system-monitoring table read by number: 1 the number starts a condition (a
// caution is held), 0 it only ends one, -1 (0xFFFFFFFF) not in the table.
int GetSystemMonitoringStatusCautionInfoDisp(quint32 number);
// 1 for every number of the system-monitoring table (each becomes an event), else -1.
int GetSystemMonitoringStatusEventInfoDisp(quint32 number);
