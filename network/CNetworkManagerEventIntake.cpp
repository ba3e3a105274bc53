// The network model's names of the event intake, the handlers' entry points and the
// list operations: each forwards to the event store or its handlers (events/), which
// read what they need of the model through CNetworkEventContext.

#include "CNetworkManager.h"

// The last argument's type picks between the two six-argument forms: a QByteArray comes here, a
// number goes to the next one. data is the caller's own object, not a copy, so the call needs a
// variable and a handler that takes a reference can change it.
unsigned CNetworkManager::UpdateEventInfo(QByteArray mac, unsigned number, unsigned port, unsigned value,
                                          StEventData &data, QByteArray terminalMac)
{
    return m_eventHandlers.UpdateEventInfo(mac, number, port, value, data, terminalMac);
}

// data is a copy here, so nothing the handler does to it reaches the caller. A literal 0 as the
// last argument lands here and not in the form above, because an integer conversion beats building
// a QByteArray.
unsigned CNetworkManager::UpdateEventInfo(QByteArray mac, unsigned number, unsigned port, unsigned value,
                                          StEventData data, unsigned level)
{
    // quint32 is an unsigned int, so the cast leaves the value as it is; it keeps the argument
    // numeric for the handlers' own overloads.
    return m_eventHandlers.UpdateEventInfo(mac, number, port, value, data, static_cast<quint32>(level));
}

// With no device, number or port to go by, the work rests wholly on state the handlers hold or can
// reach.
unsigned CNetworkManager::UpdateEventInfo()
{
    return m_eventHandlers.UpdateEventInfo();
}

// Only the device, number and port are asked about; there is no parameter for a value, so a caller
// cannot ask for a particular one.
unsigned CNetworkManager::CheckEventInfo(QByteArray mac, unsigned number, unsigned port)
{
    return m_eventHandlers.CheckEventInfo(mac, number, port);
}

// Leaving out childMac still compiles and silently asks the three-argument question instead, so
// check the argument count when changing a call.
unsigned CNetworkManager::CheckEventInfo(QByteArray mac, unsigned number, unsigned port, QByteArray childMac)
{
    return m_eventHandlers.CheckEventInfo(mac, number, port, childMac);
}

// This form has no way to name a terminal. Use the next one when the deletion concerns a
// particular terminalMac.
unsigned CNetworkManager::DeleteEventInfo(QByteArray mac, unsigned number, unsigned port)
{
    return m_eventHandlers.DeleteEventInfo(mac, number, port);
}

// terminalMac comes last, after the port. Both addresses are QByteArray, so exchanging mac and
// terminalMac is not caught by the compiler.
unsigned CNetworkManager::DeleteEventInfo(QByteArray mac, unsigned number, unsigned port, QByteArray terminalMac)
{
    return m_eventHandlers.DeleteEventInfo(mac, number, port, terminalMac);
}

// number, port, value and queue are all plain unsigned, so two of them in the wrong order compile
// without a warning. Keep the order the same here, in the header and in the store.
unsigned CNetworkManager::RegistNetworkCautionInfoListCmn(QByteArray mac, unsigned number, unsigned port,
                                                          unsigned value, unsigned queue)
{
    return m_eventStore.RegistNetworkCautionInfoListCmn(mac, number, port, value, queue);
}

// Takes neither the value nor the queue given at registration, so a deletion cannot be narrowed by
// them.
unsigned CNetworkManager::DeleteNetworkCautionInfoListCmn(QByteArray mac, unsigned number, unsigned port)
{
    return m_eventStore.DeleteNetworkCautionInfoListCmn(mac, number, port);
}

// The number of arguments selects this form: five with separate port, value and queue, three when
// they travel in a StEventData.
unsigned CNetworkManager::RegistNetworkEventInfoListCmn(QByteArray mac, unsigned number, unsigned port,
                                                        unsigned value, unsigned queue)
{
    return m_eventStore.RegistNetworkEventInfoListCmn(mac, number, port, value, queue);
}

// There is no port parameter here, so a port can reach the store only inside data. data is copied,
// and the caller's object stays unchanged.
unsigned CNetworkManager::RegistNetworkEventInfoListCmn(QByteArray mac, unsigned number, StEventData data)
{
    return m_eventStore.RegistNetworkEventInfoListCmn(mac, number, data);
}

// No value is passed for a loop trap, unlike the fan trap below.
unsigned CNetworkManager::RegistNetworkEventInfoListLoopTrap(QByteArray mac, unsigned number, unsigned port)
{
    return m_eventStore.RegistNetworkEventInfoListLoopTrap(mac, number, port);
}

// The value goes to the store at registration only; the matching delete call takes no value.
unsigned CNetworkManager::RegistNetworkEventInfoListFanTrap(QByteArray mac, unsigned number, unsigned port,
                                                            unsigned value)
{
    return m_eventStore.RegistNetworkEventInfoListFanTrap(mac, number, port, value);
}

// The three PoeCont registrations share one signature, so calling the wrong one compiles. Each has
// a delete call with the same ending, and a new condition needs both halves.
unsigned CNetworkManager::RegistNetworkEventInfoListPoeContTrapOverTemp(QByteArray mac, unsigned number,
                                                                        unsigned port)
{
    return m_eventStore.RegistNetworkEventInfoListPoeContTrapOverTemp(mac, number, port);
}

unsigned CNetworkManager::RegistNetworkEventInfoListPoeContTrapPowerFailure(QByteArray mac, unsigned number,
                                                                            unsigned port)
{
    return m_eventStore.RegistNetworkEventInfoListPoeContTrapPowerFailure(mac, number, port);
}

unsigned CNetworkManager::RegistNetworkEventInfoListPoeContTrapOverSupply(QByteArray mac, unsigned number,
                                                                          unsigned port)
{
    return m_eventStore.RegistNetworkEventInfoListPoeContTrapOverSupply(mac, number, port);
}

unsigned CNetworkManager::RegistNetworkEventInfoList1Port1Row(QByteArray mac, unsigned number, unsigned port)
{
    return m_eventStore.RegistNetworkEventInfoList1Port1Row(mac, number, port);
}

// deviceName is supplied by the caller, so this layer does not look the name up from mac.
unsigned CNetworkManager::RegistNetworkEventInfoListSafemode(QByteArray mac, unsigned number, unsigned port,
                                                             unsigned value, QString deviceName)
{
    return m_eventStore.RegistNetworkEventInfoListSafemode(mac, number, port, value, deviceName);
}

// Two addresses travel in one call: mac comes first and childMac last, after the four numbers.
unsigned CNetworkManager::RegistNetworkEventInfoListPoeStartStop(QByteArray mac, unsigned number, unsigned port,
                                                                 unsigned value, unsigned queue, QByteArray childMac)
{
    return m_eventStore.RegistNetworkEventInfoListPoeStartStop(mac, number, port, value, queue, childMac);
}

// The third number is queue here, not value as in the common registration; a call copied from
// there would put its value into the queue argument.
unsigned CNetworkManager::RegistNetworkEventInfoListVrmpMasterDuplicate(QByteArray mac, unsigned number,
                                                                        unsigned port, unsigned queue,
                                                                        QByteArray otherMac)
{
    return m_eventStore.RegistNetworkEventInfoListVrmpMasterDuplicate(mac, number, port, queue, otherMac);
}

// The RegistNetworkStatus pair goes to the event store, while the UpdateNetworkStatus calls
// further down go to the handlers. value comes before level, and both are plain unsigned.
unsigned CNetworkManager::RegistNetworkStatusPoeSupplyLevel(QByteArray mac, unsigned number, unsigned port,
                                                            unsigned value, unsigned level)
{
    return m_eventStore.RegistNetworkStatusPoeSupplyLevel(mac, number, port, value, level);
}

// Same parameters as the call above, so only the name separates the two levels.
unsigned CNetworkManager::RegistNetworkStatusPoeMaxSupplyLevel(QByteArray mac, unsigned number, unsigned port,
                                                               unsigned value, unsigned level)
{
    return m_eventStore.RegistNetworkStatusPoeMaxSupplyLevel(mac, number, port, value, level);
}

unsigned CNetworkManager::DeleteNetworkEventInfoListLoopTrap(QByteArray mac, unsigned number, unsigned port)
{
    return m_eventStore.DeleteNetworkEventInfoListLoopTrap(mac, number, port);
}

// Clears by device, number and port, whatever value the fan trap was registered with, since no
// value can be given.
unsigned CNetworkManager::DeleteNetworkEventInfoListFanTrap(QByteArray mac, unsigned number, unsigned port)
{
    return m_eventStore.DeleteNetworkEventInfoListFanTrap(mac, number, port);
}

unsigned CNetworkManager::DeleteNetworkEventInfoListPoeContTrapOverTemp(QByteArray mac, unsigned number,
                                                                        unsigned port)
{
    return m_eventStore.DeleteNetworkEventInfoListPoeContTrapOverTemp(mac, number, port);
}

unsigned CNetworkManager::DeleteNetworkEventInfoListPoeContTrapPowerFailure(QByteArray mac, unsigned number,
                                                                            unsigned port)
{
    return m_eventStore.DeleteNetworkEventInfoListPoeContTrapPowerFailure(mac, number, port);
}

unsigned CNetworkManager::DeleteNetworkEventInfoListPoeContTrapOverSupply(QByteArray mac, unsigned number,
                                                                          unsigned port)
{
    return m_eventStore.DeleteNetworkEventInfoListPoeContTrapOverSupply(mac, number, port);
}

unsigned CNetworkManager::DeleteNetworkEventInfoList1Port1Row(QByteArray mac, unsigned number, unsigned port)
{
    return m_eventStore.DeleteNetworkEventInfoList1Port1Row(mac, number, port);
}

// One call serves both forms of RegistNetworkEventInfoListCmn; for an event registered from a
// StEventData the caller has to supply the port itself.
unsigned CNetworkManager::DeleteNetworkEventInfoListCmn(QByteArray mac, unsigned number, unsigned port)
{
    return m_eventStore.DeleteNetworkEventInfoListCmn(mac, number, port);
}

// value and loop convert to each other implicitly, so exchanging them compiles: a value of 5 would
// become true and loop would become 0 or 1.
unsigned CNetworkManager::UpdateNetworkStatusPortLoop(QByteArray mac, unsigned number, unsigned port, unsigned value,
                                                      bool loop)
{
    return m_eventHandlers.UpdateNetworkStatusPortLoop(mac, number, port, value, loop);
}

unsigned CNetworkManager::UpdateNetworkStatusLinkUpDown(QByteArray mac, unsigned number, unsigned port,
                                                        unsigned status)
{
    return m_eventHandlers.UpdateNetworkStatusLinkUpDown(mac, number, port, status);
}

unsigned CNetworkManager::UpdateNetworkStatusFanStop(QByteArray mac, unsigned number, unsigned port, unsigned value)
{
    return m_eventHandlers.UpdateNetworkStatusFanStop(mac, number, port, value);
}

// data is passed by value, so the caller cannot read a result back from it; only the returned
// number comes back.
unsigned CNetworkManager::UpdateInternalEventDanteLatencyChanged(QByteArray mac, unsigned number, unsigned port,
                                                                 unsigned value, StEventData data)
{
    return m_eventHandlers.UpdateInternalEventDanteLatencyChanged(mac, number, port, value, data);
}

// The update, delete and check calls for the snap file take the same mac, number and port, so pass
// the same three to all of them to mean the same entry.
unsigned CNetworkManager::UpdateEventSnapFileCreateExcute(QByteArray mac, unsigned number, unsigned port)
{
    return m_eventStore.UpdateEventSnapFileCreateExcute(mac, number, port);
}

unsigned CNetworkManager::DeleteEventSnapFileCreateExcute(QByteArray mac, unsigned number, unsigned port)
{
    return m_eventStore.DeleteEventSnapFileCreateExcute(mac, number, port);
}

unsigned CNetworkManager::CheckEventSnapFileCreateExcute(QByteArray mac, unsigned number, unsigned port)
{
    return m_eventStore.CheckEventSnapFileCreateExcute(mac, number, port);
}

// Returns nothing, so a caller cannot learn from this call whether the write succeeded.
void CNetworkManager::WriteRequestForSaveToFile(QString path)
{
    m_eventStore.WriteRequestForSaveToFile(path);
}

// The store's result is returned unchanged; the caller has to look at it, as nothing here logs or
// acts on it.
quint32 CNetworkManager::ReadHistoryFile()
{
    return m_eventStore.ReadHistoryFile();
}

void CNetworkManager::DeleteHistoryFile()
{
    m_eventStore.DeleteHistoryFile();
}

unsigned CNetworkManager::UpdateStackLinkStatusNotification(QByteArray mac)
{
    return m_eventHandlers.UpdateStackLinkStatusNotification(mac);
}

// ports is handed on without a null test, and the caller keeps ownership of the list. The ports
// come back through it and the bool is the store's answer.
bool CNetworkManager::GetEventStackLinkDownNotice(QByteArray mac, QList<unsigned int> *ports)
{
    return m_eventStore.GetEventStackLinkDownNotice(mac, ports);
}

// Asks about one port, where the call above fetches a list for the whole device.
bool CNetworkManager::CheckEventStackLinkDownNotice(QByteArray mac, unsigned port)
{
    return m_eventStore.CheckEventStackLinkDownNotice(mac, port);
}

// value and mode are signed 64-bit here, unlike the unsigned numbers of the other calls, so do not
// narrow them on the way through.
unsigned CNetworkManager::UpdateVrmpMasterDuplicate(QByteArray mac, qint64 value, qint64 mode, QByteArray otherMac)
{
    return m_eventHandlers.UpdateVrmpMasterDuplicate(mac, value, mode, otherMac);
}

// Differs from the method above in spelling as well as in having no mode, and it reaches a
// different handler. Correcting the spelling would turn the two into overloads of one name, so
// change the header, handlers and callers together.
unsigned CNetworkManager::UpdateVrmpMasterDupulicate(QByteArray mac, qint64 value, QByteArray otherMac)
{
    return m_eventHandlers.UpdateVrmpMasterDupulicate(mac, value, otherMac);
}

// Carries the Dupulicate spelling and takes the same arguments as the update call with that
// spelling.
unsigned CNetworkManager::DeleteVrmpMasterDupulicate(QByteArray mac, qint64 value, QByteArray otherMac)
{
    return m_eventHandlers.DeleteVrmpMasterDupulicate(mac, value, otherMac);
}

// DeleteCautionEventTermLinkdown calls this when a removed caution was a
// VrmpMasterDuplicateDetect, so that the map does not outlive the caution.
int CNetworkManager::ClearVrmpDuplicateDataMap(QByteArray mac)
{
    m_eventHandlers.ClearVrmpDuplicateDataMap(mac);
    // The result is a constant, so 0 does not tell whether the map held anything for mac.
    return 0;
}
