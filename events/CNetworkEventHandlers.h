#pragma once
// The event intake and its handlers: switch traps, the system's own notices, the
// Dante layer's status records and the file conditions become cautions, history
// events and device status; the clearing operations end conditions; the periodic
// re-check tests the lasting cautions again; the stack-link and other-manager
// notices are derived from data the switches report.
//
// Usage: the network model holds one beside its event store and keeps its member
// names as wrappers that forward here. Every operation answers change bits for
// CNetworkManager::SendNetworkUpdateEventNotify (1 network state, 2 cautions,
// 4 history, 8 Dante panel); only the caller notifies.
//
// Locks: the handlers hold none of their own while they call the list operations,
// which take the caution or the event mutex one at a time. Whatever a handler needs
// of the tree, the registry, the facade or the window it asks the context before
// or between those calls, never inside them, so the program's lock order (tree
// before caution before event; the registry's device-list mutex never around a list
// mutex) holds. The one mutex here, the VRMP-duplicate mutex, is taken before the
// registry's and the list mutexes and never inside them.

#include "CNetworkEventStore.h"
#include "IQvzEventContext.h"

#include "protocol/codec/StEventData.h"

#include <QByteArray>
#include <QMutex>

class CDanteInfo;

class CNetworkEventHandlers
{
public:
    CNetworkEventHandlers(CNetworkEventStore *store, IQvzEventContext *context);
    CNetworkEventHandlers(const CNetworkEventHandlers &) = delete;
    CNetworkEventHandlers &operator=(const CNetworkEventHandlers &) = delete;

    // Serialises every change of a switch's duplicate-manager map.
    QMutex &VrmpDuplicateMutex() { return m_vrmpDuplicateMutex; }

    // ---- Intake ----
    // One event of a device in the tree (six zero bytes: no device); terminalMac for
    // the keep-alive and PoE-pause events 56 to 59. 0 when refused or nothing changed.
    quint32 UpdateEventInfo(const QByteArray &mac, quint32 number, quint32 port, quint32 value, StEventData &event,
                            const QByteArray &terminalMac);
    // The PoE supply levels 54 and 60 (level 1 over, 0 no longer).
    quint32 UpdateEventInfo(const QByteArray &mac, quint32 number, quint32 port, quint32 value, StEventData event,
                            quint32 level);

    // ---- Switch traps and file conditions ----
    quint32 UpdateEventNone(const QByteArray &mac, quint32 number, quint32 port, quint32 value);
    quint32 UpdateEventFanTrap(const QByteArray &mac, quint32 number, quint32 port, quint32 value);
    quint32 UpdateEventLoopTrap(const QByteArray &mac, quint32 number, quint32 port, quint32 value);
    quint32 UpdateEventPoeTrapTerminate(const QByteArray &mac, quint32 number, quint32 port, quint32 value);
    quint32 UpdateEventPoeTrapSupply0(const QByteArray &mac, quint32 number, quint32 port, quint32 value);
    quint32 UpdateEventPoeTrapSupply1(const QByteArray &mac, quint32 number, quint32 port, quint32 value);
    quint32 UpdateEventPoeTrapSupply2(const QByteArray &mac, quint32 number, quint32 port, quint32 value);
    quint32 UpdateEventPoeTrapSupply3(const QByteArray &mac, quint32 number, quint32 port, quint32 value);
    quint32 UpdateEventPoeTrapSupply4(const QByteArray &mac, quint32 number, quint32 port, quint32 value);
    quint32 UpdateEventPoeTrapSupply5(const QByteArray &mac, quint32 number, quint32 port, quint32 value);
    quint32 UpdateEventPoeTrapSupply6(const QByteArray &mac, quint32 number, quint32 port, quint32 value);
    quint32 UpdateEventPoeTrapSupply7(const QByteArray &mac, quint32 number, quint32 port, quint32 value);
    quint32 UpdateEventPoeTrapSupply8(const QByteArray &mac, quint32 number, quint32 port, quint32 value);
    quint32 UpdateEventPoeTrapClassFailure(const QByteArray &mac, quint32 number, quint32 port, quint32 value);
    quint32 UpdateEventPoeTrapForcedTerminate(const QByteArray &mac, quint32 number, quint32 port, quint32 value);
    quint32 UpdateEventPoeTrapOverCurrent(const QByteArray &mac, quint32 number, quint32 port, quint32 value);
    quint32 UpdateEventPoeTrapOverSupply(const QByteArray &mac, quint32 number, quint32 port, quint32 value);
    quint32 UpdateEventPoeTrapOverTemp(const QByteArray &mac, quint32 number, quint32 port, quint32 value);
    quint32 UpdateEventPoeTrapFanLock(const QByteArray &mac, quint32 number, quint32 port, quint32 value);
    quint32 UpdateEventPoeTrapPowerFailure(const QByteArray &mac, quint32 number, quint32 port, quint32 value);
    quint32 UpdateEventPoeContTrapOverTemp(const QByteArray &mac, quint32 number, quint32 port, quint32 value);
    quint32 UpdateEventPoeContTrapPowerFailure(const QByteArray &mac, quint32 number, quint32 port, quint32 value);
    quint32 UpdateEventPoeContTrapOverSupply(const QByteArray &mac, quint32 number, quint32 port, quint32 value);
    quint32 UpdateEventBkupTrapBlocking(const QByteArray &mac, quint32 number, quint32 port, quint32 value);
    quint32 UpdateEventBkupTrapActive(const QByteArray &mac, quint32 number, quint32 port, quint32 value);
    quint32 UpdateEventLinkUpTrap(const QByteArray &mac, quint32 number, quint32 port, quint32 value);
    quint32 UpdateEventLinkDownTrap(const QByteArray &mac, quint32 number, quint32 port, quint32 value);
    quint32 UpdateEventSnapMatchOk(const QByteArray &mac, quint32 number, quint32 port, quint32 value);
    quint32 UpdateEventSnapMatchPortUnMatch(const QByteArray &mac, quint32 number, quint32 port, quint32 value);
    quint32 UpdateEventSnapMatchModelUnMatch(const QByteArray &mac, quint32 number, quint32 port, quint32 value);
    quint32 UpdateEventSnapMatchUnknow(const QByteArray &mac, quint32 number, quint32 port, quint32 value);
    quint32 UpdateEventSnapMathcLack(const QByteArray &mac, quint32 number, quint32 port, quint32 value);
    quint32 UpdateEventSnapFileNone(const QByteArray &mac, quint32 number, quint32 port, quint32 value);
    quint32 UpdateEventSnapFileCreateStart(const QByteArray &mac, quint32 number, quint32 port, quint32 value);
    quint32 UpdateEventSnapFileComplete(const QByteArray &mac, quint32 number, quint32 port, quint32 value);
    quint32 UpdateEventSnapFileCreateStop(const QByteArray &mac, quint32 number, quint32 port, quint32 value);
    quint32 UpdateEventSnapFileCreateFail(const QByteArray &mac, quint32 number, quint32 port, quint32 value);
    quint32 UpdateEventSnapFileReadFormatFail(const QByteArray &mac, quint32 number, quint32 port, quint32 value);
    quint32 UpdateEventSnapFileReadIllegalValue(const QByteArray &mac, quint32 number, quint32 port, quint32 value);
    quint32 UpdateEventSnapFileReadOverlapValue(const QByteArray &mac, quint32 number, quint32 port, quint32 value);
    quint32 UpdateEventLabelFileReadFormatFail(const QByteArray &mac, quint32 number, quint32 port, quint32 value);
    quint32 UpdateEventLabelFileReadIllegalValue(const QByteArray &mac, quint32 number, quint32 port, quint32 value);
    quint32 UpdateEventLabelFileReadOverlapValue(const QByteArray &mac, quint32 number, quint32 port, quint32 value);
    quint32 UpdateEventPoeSupplyOver(const QByteArray &mac, quint32 number, quint32 port, quint32 value,
                                     quint32 level);
    quint32 UpdateEventPoeSupplyTotalOver(const QByteArray &mac, quint32 number, quint32 port, quint32 value,
                                          quint32 level);

    // ---- Device status ----
    quint32 UpdateEventDanteWordClkUnlocked(const QByteArray &mac, quint32 number, quint32 port, quint32 value);
    quint32 UpdateEventDanteWordClkLocked(const QByteArray &mac, quint32 number, quint32 port, quint32 value);
    quint32 UpdateEventDantePrimaryNoneActive(const QByteArray &mac, quint32 number, quint32 port, quint32 value,
                                              StEventData event);
    quint32 UpdateEventDanteSecondaryNoneActive(const QByteArray &mac, quint32 number, quint32 port, quint32 value,
                                                StEventData event);
    quint32 UpdateEventDantePrimaryActive(const QByteArray &mac, quint32 number, quint32 port, quint32 value,
                                          StEventData event);
    quint32 UpdateEventDanteSecondaryActive(const QByteArray &mac, quint32 number, quint32 port, quint32 value,
                                            StEventData event);
    quint32 UpdateEventDanteSafemode(const QByteArray &mac, quint32 number, quint32 port, quint32 value,
                                     StEventData event);
    quint32 UpdateEventSfpRecvUnder(const QByteArray &mac, quint32 number, quint32 port, quint32 value,
                                    StEventData event);
    quint32 UpdateEventSfpRecvOver(const QByteArray &mac, quint32 number, quint32 port, quint32 value,
                                   StEventData event);
    quint32 UpdateEventSfpRecvNormal(const QByteArray &mac, quint32 number, quint32 port, quint32 value,
                                     StEventData event);
    quint32 UpdateEventQosRecvHi(const QByteArray &mac, quint32 number, quint32 port, quint32 value,
                                 StEventData event);
    quint32 UpdateEventQosRecvOver(const QByteArray &mac, quint32 number, quint32 port, quint32 value,
                                   StEventData event);
    quint32 UpdateEventQosRecvNormal(const QByteArray &mac, quint32 number, quint32 port, quint32 value,
                                     StEventData event);
    quint32 UpdateEventPoeTrapOverGuardBand(const QByteArray &mac, quint32 number, quint32 port, quint32 value);
    quint32 UpdateEventPingDetectedDown(const QByteArray &mac, quint32 number, quint32 port, quint32 value,
                                        const QByteArray &terminalMac);
    quint32 UpdateEventPingDetectedUp(const QByteArray &mac, quint32 number, quint32 port, quint32 value,
                                      const QByteArray &terminalMac);
    quint32 UpdateEventPoeSupplyStopped(const QByteArray &mac, quint32 number, quint32 port, quint32 value,
                                        const QByteArray &terminalMac);
    quint32 UpdateEventPoeSupplyStarted(const QByteArray &mac, quint32 number, quint32 port, quint32 value,
                                        const QByteArray &terminalMac);
    quint32 UpdateEventStackInfo(const QByteArray &mac);
    quint32 UpdateEventSystemMonitorintStatusTrap(const QByteArray &mac, quint32 number, StEventData event);
    quint32 UpdateInternalEventDanteInputflowChanged(const QByteArray &mac, quint32 number, quint32 port,
                                                     quint32 value, StEventData event);
    quint32 UpdateInternalEventDanteOutputflowChanged(const QByteArray &mac, quint32 number, quint32 port,
                                                      quint32 value, StEventData event);
    quint32 UpdateInternalEventDanteSampleRateChanged(const QByteArray &mac, quint32 number, quint32 port,
                                                      quint32 value, StEventData event);
    quint32 UpdateInternalEventDanteBitDepthChanged(const QByteArray &mac, quint32 number, quint32 port,
                                                    quint32 value, StEventData event);
    quint32 UpdateInternalEventDanteModeChanged(const QByteArray &mac, quint32 number, quint32 port, quint32 value,
                                                StEventData event);
    quint32 UpdateInternalEventDanteClockChanged(const QByteArray &mac, quint32 number, quint32 port, quint32 value,
                                                 StEventData event);
    quint32 UpdateInternalEventDantePullStatusChanged(const QByteArray &mac, quint32 number, quint32 port,
                                                      quint32 value, StEventData event);
    quint32 UpdateInternalEventDanteSafeChanged(const QByteArray &mac, quint32 number, quint32 port, quint32 value,
                                                StEventData event);
    quint32 UpdateVrmpMasterDuplicateDetect(const QByteArray &mac, quint32 number, quint32 port, StEventData event);
    quint32 UpdateVrmpMasterDuplicateResolve(const QByteArray &mac, quint32 number, quint32 port, StEventData event);

    // ---- Port status kept in the registry ----
    quint32 UpdateNetworkStatusPortLoop(const QByteArray &mac, quint32 number, quint32 port, quint32 value,
                                        bool loop);
    quint32 UpdateNetworkStatusLinkUpDown(const QByteArray &mac, quint32 number, quint32 port, quint32 status);
    quint32 UpdateNetworkStatusFanStop(const QByteArray &mac, quint32 number, quint32 port, quint32 value);
    // 8 when the device is the one selected in the tree.
    quint32 UpdateInternalEventDanteLatencyChanged(const QByteArray &mac, quint32 number, quint32 port,
                                                   quint32 value, StEventData event);

    // ---- Stack links and other VRMP managers ----
    // Compares the switch's status-port-all data with its open stack-link-down cautions.
    quint32 UpdateStackLinkStatusNotification(const QByteArray &mac);
    // mode 0 detected, 1 resolved; value is the port the switch saw the manager on.
    quint32 UpdateVrmpMasterDuplicate(const QByteArray &mac, qint64 value, qint64 mode, const QByteArray &otherMac);
    quint32 UpdateVrmpMasterDupulicate(const QByteArray &mac, qint64 value, const QByteArray &otherMac);
    quint32 DeleteVrmpMasterDupulicate(const QByteArray &mac, qint64 value, const QByteArray &otherMac);
    void ClearVrmpDuplicateDataMap(const QByteArray &mac);

    // ---- Clearing ----
    quint32 DeleteEventInfo(const QByteArray &mac, quint32 number, quint32 port);
    // The keep-alive conditions 56 and 57 of one terminal.
    quint32 DeleteEventInfo(const QByteArray &mac, quint32 number, quint32 port, const QByteArray &terminalMac);
    quint32 DeleteEventFanTrap(const QByteArray &mac, quint32 number, quint32 port);
    quint32 DeleteEventLoopTrap(const QByteArray &mac, quint32 number, quint32 port);
    quint32 DeleteEventPoeTrapOverCurrent(const QByteArray &mac, quint32 number, quint32 port);
    quint32 DeleteEventPoeTrapOverSupply(const QByteArray &mac, quint32 number, quint32 port);
    quint32 DeleteEventPoeContTrapOverTemp(const QByteArray &mac, quint32 number, quint32 port);
    quint32 DeleteEventPoeContTrapPowerFailure(const QByteArray &mac, quint32 number, quint32 port);
    quint32 DeleteEventPoeContTrapOverSupply(const QByteArray &mac, quint32 number, quint32 port);
    quint32 DeleteEventBkupTrapBlocking(const QByteArray &mac, quint32 number, quint32 port);
    quint32 DeleteEventLinkUpTrap(const QByteArray &mac, quint32 number, quint32 port);
    quint32 DeleteEventSnapMatchPortUnMatch(const QByteArray &mac, quint32 number, quint32 port);
    quint32 DeleteEventSnapMatchModelUnMatch(const QByteArray &mac, quint32 number, quint32 port);
    quint32 DeleteEventSnapMatchUnknow(const QByteArray &mac, quint32 number, quint32 port);
    quint32 DeleteEventSnapMathcLack(const QByteArray &mac, quint32 number, quint32 port);
    quint32 DeleteEventSnapFileNone(const QByteArray &mac, quint32 number, quint32 port);
    quint32 DeleteEventSnapFileReadFormatFail(const QByteArray &mac, quint32 number, quint32 port);
    quint32 DeleteEventSnapFileReadIllegalValue(const QByteArray &mac, quint32 number, quint32 port);
    quint32 DeleteEventSnapFileReadOverlapValue(const QByteArray &mac, quint32 number, quint32 port);
    quint32 DeleteEventLabelFileReadFormatFail(const QByteArray &mac, quint32 number, quint32 port);
    quint32 DeleteEventLabelFileReadIllegalValue(const QByteArray &mac, quint32 number, quint32 port);
    quint32 DeleteEventLabelFileReadOverlapValue(const QByteArray &mac, quint32 number, quint32 port);
    quint32 DeleteEventDanteWordClkUnlocked(const QByteArray &mac, quint32 number, quint32 port);
    quint32 DeleteEventDantePrimaryNoneActive(const QByteArray &mac, quint32 number, quint32 port);
    quint32 DeleteEventDanteSecondaryNoneActive(const QByteArray &mac, quint32 number, quint32 port);
    quint32 DeleteEventDanteSafemode(const QByteArray &mac, quint32 number, quint32 port);
    quint32 DeleteEventSfpRecvUnder(const QByteArray &mac, quint32 number, quint32 port);
    quint32 DeleteEventSfpRecvOver(const QByteArray &mac, quint32 number, quint32 port);
    quint32 DeleteEventQosRecvHi(const QByteArray &mac, quint32 number, quint32 port);
    quint32 DeleteEventQosRecvOver(const QByteArray &mac, quint32 number, quint32 port);
    // Numbers with nothing to end; the dispatcher answers 0 for them itself.
    quint32 DeleteEventNone(const QByteArray &mac, quint32 number, quint32 port);
    quint32 DeleteEventPoeTrapTerminate(const QByteArray &mac, quint32 number, quint32 port);
    quint32 DeleteEventPoeTrapSupply0(const QByteArray &mac, quint32 number, quint32 port);
    quint32 DeleteEventPoeTrapSupply1(const QByteArray &mac, quint32 number, quint32 port);
    quint32 DeleteEventPoeTrapSupply2(const QByteArray &mac, quint32 number, quint32 port);
    quint32 DeleteEventPoeTrapSupply3(const QByteArray &mac, quint32 number, quint32 port);
    quint32 DeleteEventPoeTrapSupply4(const QByteArray &mac, quint32 number, quint32 port);
    quint32 DeleteEventPoeTrapSupply5(const QByteArray &mac, quint32 number, quint32 port);
    quint32 DeleteEventPoeTrapSupply6(const QByteArray &mac, quint32 number, quint32 port);
    quint32 DeleteEventPoeTrapSupply7(const QByteArray &mac, quint32 number, quint32 port);
    quint32 DeleteEventPoeTrapSupply8(const QByteArray &mac, quint32 number, quint32 port);
    quint32 DeleteEventPoeTrapClassFailure(const QByteArray &mac, quint32 number, quint32 port);
    quint32 DeleteEventPoeTrapForcedTerminate(const QByteArray &mac, quint32 number, quint32 port);
    quint32 DeleteEventPoeTrapOverTemp(const QByteArray &mac, quint32 number, quint32 port);
    quint32 DeleteEventPoeTrapFanLock(const QByteArray &mac, quint32 number, quint32 port);
    quint32 DeleteEventPoeTrapPowerFailure(const QByteArray &mac, quint32 number, quint32 port);
    quint32 DeleteEventBkupTrapActive(const QByteArray &mac, quint32 number, quint32 port);
    quint32 DeleteEventLinkDownTrap(const QByteArray &mac, quint32 number, quint32 port);
    quint32 DeleteEventSnapMatchOk(const QByteArray &mac, quint32 number, quint32 port);
    quint32 DeleteEventSnapFileCreateStart(const QByteArray &mac, quint32 number, quint32 port);
    quint32 DeleteEventSnapFileComplete(const QByteArray &mac, quint32 number, quint32 port);
    quint32 DeleteEventSnapFileCreateStop(const QByteArray &mac, quint32 number, quint32 port);
    quint32 DeleteEventSnapFileCreateFail(const QByteArray &mac, quint32 number, quint32 port);
    quint32 DeleteEventDanteWordClkLocked(const QByteArray &mac, quint32 number, quint32 port);
    quint32 DeleteEventDantePrimaryActive(const QByteArray &mac, quint32 number, quint32 port);
    quint32 DeleteEventDanteSecondaryActive(const QByteArray &mac, quint32 number, quint32 port);
    quint32 DeleteEventSfpRecvNormal(const QByteArray &mac, quint32 number, quint32 port);
    quint32 DeleteEventQosRecvNormal(const QByteArray &mac, quint32 number, quint32 port);
    quint32 DeleteEventPoeTrapOverGuardBand(const QByteArray &mac, quint32 number, quint32 port);
    quint32 DeleteEventPoeSupplyOver(const QByteArray &mac, quint32 number, quint32 port);
    quint32 DeleteEventPoeSupplyStopped(const QByteArray &mac, quint32 number, quint32 port);
    quint32 DeleteEventPoeSupplyStarted(const QByteArray &mac, quint32 number, quint32 port);
    quint32 DeleteEventPoeSupplyTotalOver(const QByteArray &mac, quint32 number, quint32 port);
    quint32 DeleteEventPingDetectedDown(const QByteArray &mac, quint32 number, quint32 port,
                                        const QByteArray &terminalMac);
    quint32 DeleteEventPingDetectedUp(const QByteArray &mac, quint32 number, quint32 port,
                                      const QByteArray &terminalMac);

    // ---- Periodic re-check (the monitor thread, once per cycle) ----
    quint32 UpdateEventInfo();
    quint32 CheckEventInfo(const QByteArray &mac, quint32 number, quint32 port);
    quint32 CheckEventInfo(const QByteArray &mac, quint32 number, quint32 port, const QByteArray &childMac);
    quint32 CheckEventFanTrap(const QByteArray &mac, quint32 number, quint32 port);
    quint32 CheckEventLoopTrap(const QByteArray &mac, quint32 number, quint32 port);
    quint32 CheckEventPoeTrapOverCurrent(const QByteArray &mac, quint32 number, quint32 port);
    quint32 CheckEventPoeTrapOverSupply(const QByteArray &mac, quint32 number, quint32 port);
    quint32 CheckEventPoeContTrapOverTemp(const QByteArray &mac, quint32 number, quint32 port);
    quint32 CheckEventPoeContTrapPowerFailure(const QByteArray &mac, quint32 number, quint32 port);
    quint32 CheckEventPoeContTrapOverSupply(const QByteArray &mac, quint32 number, quint32 port);
    quint32 CheckEventBkupTrapBlocking(const QByteArray &mac, quint32 number, quint32 port);
    quint32 CheckEventPingDetectedDown(const QByteArray &mac, quint32 number, quint32 port,
                                       const QByteArray &terminalMac);

    // Numbers with nothing to test again; the dispatcher answers 0 for them itself.
    quint32 CheckEventNone(const QByteArray &mac, quint32 number, quint32 port);
    quint32 CheckEventPoeTrapTerminate(const QByteArray &mac, quint32 number, quint32 port);
    quint32 CheckEventPoeTrapSupply0(const QByteArray &mac, quint32 number, quint32 port);
    quint32 CheckEventPoeTrapSupply1(const QByteArray &mac, quint32 number, quint32 port);
    quint32 CheckEventPoeTrapSupply2(const QByteArray &mac, quint32 number, quint32 port);
    quint32 CheckEventPoeTrapSupply3(const QByteArray &mac, quint32 number, quint32 port);
    quint32 CheckEventPoeTrapSupply4(const QByteArray &mac, quint32 number, quint32 port);
    quint32 CheckEventPoeTrapSupply5(const QByteArray &mac, quint32 number, quint32 port);
    quint32 CheckEventPoeTrapSupply6(const QByteArray &mac, quint32 number, quint32 port);
    quint32 CheckEventPoeTrapSupply7(const QByteArray &mac, quint32 number, quint32 port);
    quint32 CheckEventPoeTrapSupply8(const QByteArray &mac, quint32 number, quint32 port);
    quint32 CheckEventPoeTrapClassFailure(const QByteArray &mac, quint32 number, quint32 port);
    quint32 CheckEventPoeTrapForcedTerminate(const QByteArray &mac, quint32 number, quint32 port);
    quint32 CheckEventPoeTrapOverTemp(const QByteArray &mac, quint32 number, quint32 port);
    quint32 CheckEventPoeTrapFanLock(const QByteArray &mac, quint32 number, quint32 port);
    quint32 CheckEventPoeTrapPowerFailure(const QByteArray &mac, quint32 number, quint32 port);
    quint32 CheckEventBkupTrapActive(const QByteArray &mac, quint32 number, quint32 port);
    quint32 CheckEventLinkUpTrap(const QByteArray &mac, quint32 number, quint32 port);
    quint32 CheckEventLinkDownTrap(const QByteArray &mac, quint32 number, quint32 port);
    quint32 CheckEventSnapMatchOk(const QByteArray &mac, quint32 number, quint32 port);
    quint32 CheckEventSnapMatchPortUnMatch(const QByteArray &mac, quint32 number, quint32 port);
    quint32 CheckEventSnapMatchModelUnMatch(const QByteArray &mac, quint32 number, quint32 port);
    quint32 CheckEventSnapMatchUnknow(const QByteArray &mac, quint32 number, quint32 port);
    quint32 CheckEventSnapMathcLack(const QByteArray &mac, quint32 number, quint32 port);
    quint32 CheckEventSnapFileNone(const QByteArray &mac, quint32 number, quint32 port);
    quint32 CheckEventSnapFileCreateStart(const QByteArray &mac, quint32 number, quint32 port);
    quint32 CheckEventSnapFileComplete(const QByteArray &mac, quint32 number, quint32 port);
    quint32 CheckEventSnapFileCreateStop(const QByteArray &mac, quint32 number, quint32 port);
    quint32 CheckEventSnapFileCreateFail(const QByteArray &mac, quint32 number, quint32 port);
    quint32 CheckEventSnapFileReadFormatFail(const QByteArray &mac, quint32 number, quint32 port);
    quint32 CheckEventSnapFileReadIllegalValue(const QByteArray &mac, quint32 number, quint32 port);
    quint32 CheckEventSnapFileReadOverlapValue(const QByteArray &mac, quint32 number, quint32 port);
    quint32 CheckEventLabelFileReadFormatFail(const QByteArray &mac, quint32 number, quint32 port);
    quint32 CheckEventLabelFileReadIllegalValue(const QByteArray &mac, quint32 number, quint32 port);
    quint32 CheckEventLabelFileReadOverlapValue(const QByteArray &mac, quint32 number, quint32 port);
    quint32 CheckEventDanteWordClkUnlocked(const QByteArray &mac, quint32 number, quint32 port);
    quint32 CheckEventDanteWordClkLocked(const QByteArray &mac, quint32 number, quint32 port);
    quint32 CheckEventDantePrimaryNoneActive(const QByteArray &mac, quint32 number, quint32 port);
    quint32 CheckEventDanteSecondaryNoneActive(const QByteArray &mac, quint32 number, quint32 port);
    quint32 CheckEventDantePrimaryActive(const QByteArray &mac, quint32 number, quint32 port);
    quint32 CheckEventDanteSecondaryActive(const QByteArray &mac, quint32 number, quint32 port);
    quint32 CheckEventDanteSafemode(const QByteArray &mac, quint32 number, quint32 port);
    quint32 CheckEventSfpRecvUnder(const QByteArray &mac, quint32 number, quint32 port);
    quint32 CheckEventSfpRecvOver(const QByteArray &mac, quint32 number, quint32 port);
    quint32 CheckEventSfpRecvNormal(const QByteArray &mac, quint32 number, quint32 port);
    quint32 CheckEventQosRecvHi(const QByteArray &mac, quint32 number, quint32 port);
    quint32 CheckEventQosRecvOver(const QByteArray &mac, quint32 number, quint32 port);
    quint32 CheckEventQosRecvNormal(const QByteArray &mac, quint32 number, quint32 port);
    quint32 CheckEventPoeTrapOverGuardBand(const QByteArray &mac, quint32 number, quint32 port);
    quint32 CheckEventPoeSupplyOver(const QByteArray &mac, quint32 number, quint32 port);
    quint32 CheckEventPingDetectedUp(const QByteArray &mac, quint32 number, quint32 port);
    quint32 CheckEventPoeSupplyStopped(const QByteArray &mac, quint32 number, quint32 port);
    quint32 CheckEventPoeSupplyStarted(const QByteArray &mac, quint32 number, quint32 port);
    quint32 CheckEventPoeSupplyTotalOver(const QByteArray &mac, quint32 number, quint32 port);

private:
    // The shapes most handlers share.
    quint32 EventOnly(const QByteArray &mac, quint32 number, quint32 port, quint32 value);
    quint32 CautionOnly(const QByteArray &mac, quint32 number, quint32 port, quint32 value);
    quint32 CautionAndEvent(const QByteArray &mac, quint32 number, quint32 port, quint32 value);
    quint32 CautionAndMergedEvent(const QByteArray &mac, quint32 number, quint32 port, quint32 value);
    quint32 EndsOther(const QByteArray &mac, quint32 ended, quint32 number, quint32 port, quint32 value);
    quint32 DeleteCautionOnly(const QByteArray &mac, quint32 number, quint32 port);
    // The redundant-interface handlers against a stored record the caller read.
    quint32 DanteInterfaceCheck(const QByteArray &mac, quint32 number, quint32 port, const CDanteInfo &stored,
                                const StEventData &event);
    quint32 SfpRecv(const QByteArray &mac, quint32 number, quint32 port, quint32 status);
    quint32 Qos(const QByteArray &mac, quint32 number, quint32 port, quint32 queueNum);
    // A PoE-controller caution stays while its trap came again this cycle.
    quint32 CheckReceived(const QByteArray &mac, quint32 number, quint32 port);
    quint32 CheckPoePort(const char *name, const QByteArray &mac, quint32 number, quint32 port);
    bool IsSelectedTreeDevice(const QByteArray &mac);

    CNetworkEventStore *m_store;
    IQvzEventContext *m_context;
    QMutex m_vrmpDuplicateMutex;
};
