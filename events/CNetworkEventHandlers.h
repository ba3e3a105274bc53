#pragma once
// The event intake and its handlers: switch traps, the system's own notices, the
// Dante layer's status records and the file conditions become cautions, history
// events and device status; the clearing operations end conditions; the periodic
// re-check tests the lasting cautions again; the stack-link and other-manager
// notices are derived from data the switches report.
//
// Each event number's row (CNetworkEventRows.h) names its intake handler, its
// clearing and its re-check; the dispatchers here only look the row up.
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

#include "CNetworkEventRows.h"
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

    // ---- Switch traps that do more than a shared shape (the rest name a shape in their row) ----
    quint32 UpdateEventLoopTrap(const QByteArray &mac, quint32 number, quint32 port, quint32 value);
    quint32 UpdateEventPoeTrapOverCurrent(const QByteArray &mac, quint32 number, quint32 port, quint32 value);
    quint32 UpdateEventPoeTrapOverSupply(const QByteArray &mac, quint32 number, quint32 port, quint32 value);
    quint32 UpdateEventLinkUpTrap(const QByteArray &mac, quint32 number, quint32 port, quint32 value);
    quint32 UpdateEventLinkDownTrap(const QByteArray &mac, quint32 number, quint32 port, quint32 value);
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
    // By the number's row; 0 for a number that leaves nothing to end.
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
    quint32 DeleteEventPingDetectedDown(const QByteArray &mac, quint32 number, quint32 port,
                                        const QByteArray &terminalMac);
    quint32 DeleteEventPingDetectedUp(const QByteArray &mac, quint32 number, quint32 port,
                                      const QByteArray &terminalMac);

    // ---- Periodic re-check (the monitor thread, once per cycle) ----
    // Every caution whose number's row has a re-check, port by port.
    quint32 UpdateEventInfo();
    // By the number's row; 0 for a number that is not tested again.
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

private:
    friend const StEventRow *EventRows(int *count);

    // The rows of the event numbers, in ascending order (CNetworkEventRows.cpp).
    static const StEventRow s_eventRows[];

    // The shapes most numbers share.
    quint32 EventOnly(const QByteArray &mac, quint32 number, quint32 port, quint32 value);
    quint32 CautionOnly(const QByteArray &mac, quint32 number, quint32 port, quint32 value);
    quint32 CautionAndEvent(const QByteArray &mac, quint32 number, quint32 port, quint32 value);
    quint32 CautionAndMergedEvent(const QByteArray &mac, quint32 number, quint32 port, quint32 value);
    quint32 EndsOther(const QByteArray &mac, quint32 ended, quint32 number, quint32 port, quint32 value);
    quint32 DeleteCautionOnly(const QByteArray &mac, quint32 number, quint32 port);

    // A row's handler columns have one form each; these give a handler that form.
    using PortHandler = quint32 (CNetworkEventHandlers::*)(const QByteArray &, quint32, quint32, quint32);
    using DataHandler = quint32 (CNetworkEventHandlers::*)(const QByteArray &, quint32, quint32, quint32, StEventData);
    using TerminalHandler = quint32 (CNetworkEventHandlers::*)(const QByteArray &, quint32, quint32, quint32,
                                                               const QByteArray &);
    using ManagerHandler = quint32 (CNetworkEventHandlers::*)(const QByteArray &, quint32, quint32, StEventData);
    using EndHandler = quint32 (CNetworkEventHandlers::*)(const QByteArray &, quint32, quint32);
    using TerminalEndHandler = quint32 (CNetworkEventHandlers::*)(const QByteArray &, quint32, quint32,
                                                                  const QByteArray &);
    template <PortHandler F>
    quint32 ByPort(const StEventCall &c)
    {
        return (this->*F)(c.mac, c.number, c.port, c.value);
    }
    template <DataHandler F>
    quint32 WithData(const StEventCall &c)
    {
        return (this->*F)(c.mac, c.number, c.port, c.value, c.event);
    }
    template <TerminalHandler F>
    quint32 WithTerminal(const StEventCall &c)
    {
        return (this->*F)(c.mac, c.number, c.port, c.value, c.terminalMac);
    }
    template <ManagerHandler F>
    quint32 WithManager(const StEventCall &c)
    {
        return (this->*F)(c.mac, c.number, c.port, c.event);
    }
    // A report that ends the condition ended of the same port.
    template <quint32 ended>
    quint32 Ends(const StEventCall &c)
    {
        return EndsOther(c.mac, ended, c.number, c.port, c.value);
    }
    quint32 StackInfo(const StEventCall &c) { return UpdateEventStackInfo(c.mac); }
    template <EndHandler F>
    quint32 OfPort(const QByteArray &mac, quint32 number, quint32 port, const QByteArray &)
    {
        return (this->*F)(mac, number, port);
    }
    template <TerminalEndHandler F>
    quint32 OfTerminal(const QByteArray &mac, quint32 number, quint32 port, const QByteArray &terminalMac)
    {
        return (this->*F)(mac, number, port, terminalMac);
    }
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
