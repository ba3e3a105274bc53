// Ending conditions: the clearing operations by number, the periodic re-check of the
// lasting cautions, and the stack-link and other-manager notices derived from what
// the switches report.

#include "CNetworkEventHandlers.h"

#include "ENetworkEventNum.h"

#include "common/QvzConvert.h"
#include "common/QvzLog.h"
#include "common/QvzSeams.h"
#include "facade/IQvzNetworkController.h"
#include "catalog/QvzStackPortText.h"
#include "registry/QvzStatusDecoders.h"

#include <QMutexLocker>
#include <QTime>

namespace {

// Bits of the change mask that most functions here return. Callers OR the masks together, and 0
// means that nothing changed.
constexpr quint32 kNetworkChanged = 1;
constexpr quint32 kEventsChanged = 4;

// The two port types of a switch's stack ports.
constexpr int kStackPortType = 6;
constexpr int kStackPortType2 = 11;

} // namespace

// ---- Clearing ----

// The rows name each number's clearing and re-check; one of a terminal's keep-alive
// conditions is ended and tested with that terminal, the others by port alone.

quint32 CNetworkEventHandlers::DeleteEventInfo(const QByteArray &mac, quint32 number, quint32 port)
{
    const StEventRow *row = FindEventRow(number);
    // A terminal's condition is refused here, since without the terminal's address it could not be
    // told from that of another terminal on the same port. An unknown number, or one without a
    // clearing, also gives 0.
    if (!row || !row->clear || (row->flags & kEventRowTerminal))
        return 0;
    // The table holds member function pointers of one common signature; the empty address fills
    // the terminal argument that these rows do not need.
    return (this->*row->clear)(mac, number, port, QByteArray());
}

quint32 CNetworkEventHandlers::DeleteEventInfo(const QByteArray &mac, quint32 number, quint32 port,
                                               const QByteArray &terminalMac)
{
    const StEventRow *row = FindEventRow(number);
    // The mirror of the test above: only rows flagged for a terminal pass, so a number given to
    // the wrong overload does nothing instead of clearing too much.
    if (!row || !row->clear || !(row->flags & kEventRowTerminal))
        return 0;
    return (this->*row->clear)(mac, number, port, terminalMac);
}

quint32 CNetworkEventHandlers::DeleteCautionOnly(const QByteArray &mac, quint32 number, quint32 port)
{
    // Touches the caution list alone; unlike the clearings below, it makes no call on the event
    // list.
    return m_store->DeleteNetworkCautionInfoListCmn(mac, number, port);
}

quint32 CNetworkEventHandlers::DeleteEventFanTrap(const QByteArray &mac, quint32 number, quint32 port)
{
    // The pattern of the trap clearings: the caution goes first, then the event list is handled by
    // the call specific to this condition. Both masks are joined, so a change in either list
    // reaches the caller.
    const quint32 bits = m_store->DeleteNetworkCautionInfoListCmn(mac, number, port);
    return bits | m_store->DeleteNetworkEventInfoListFanTrap(mac, number, port);
}

quint32 CNetworkEventHandlers::DeleteEventLoopTrap(const QByteArray &mac, quint32 number, quint32 port)
{
    const quint32 bits = m_store->DeleteNetworkCautionInfoListCmn(mac, number, port);
    return bits | m_store->DeleteNetworkEventInfoListLoopTrap(mac, number, port);
}

quint32 CNetworkEventHandlers::DeleteEventPoeTrapOverCurrent(const QByteArray &mac, quint32 number, quint32 port)
{
    // The display-off caution goes with the condition: left in the list it would be
    // asked about in every cycle and end again each time the switch answers.
    const quint32 bits = m_store->DeleteNetworkCautionInfoList1Port1Row(mac, number, port, QByteArray());
    return bits | m_store->DeleteNetworkEventInfoList1Port1Row(mac, number, port);
}

quint32 CNetworkEventHandlers::DeleteEventPoeTrapOverSupply(const QByteArray &mac, quint32 number, quint32 port)
{
    // Like the over-current clearing, this uses the one-port, one-row calls on both lists, with an
    // empty terminal address for the caution.
    const quint32 bits = m_store->DeleteNetworkCautionInfoList1Port1Row(mac, number, port, QByteArray());
    return bits | m_store->DeleteNetworkEventInfoList1Port1Row(mac, number, port);
}

quint32 CNetworkEventHandlers::DeleteEventPoeContTrapOverTemp(const QByteArray &mac, quint32 number, quint32 port)
{
    const quint32 bits = m_store->DeleteNetworkCautionInfoListCmn(mac, number, port);
    return bits | m_store->DeleteNetworkEventInfoListPoeContTrapOverTemp(mac, number, port);
}

quint32 CNetworkEventHandlers::DeleteEventPoeContTrapPowerFailure(const QByteArray &mac, quint32 number, quint32 port)
{
    const quint32 bits = m_store->DeleteNetworkCautionInfoListCmn(mac, number, port);
    return bits | m_store->DeleteNetworkEventInfoListPoeContTrapPowerFailure(mac, number, port);
}

quint32 CNetworkEventHandlers::DeleteEventPoeContTrapOverSupply(const QByteArray &mac, quint32 number, quint32 port)
{
    const quint32 bits = m_store->DeleteNetworkCautionInfoListCmn(mac, number, port);
    return bits | m_store->DeleteNetworkEventInfoListPoeContTrapOverSupply(mac, number, port);
}

quint32 CNetworkEventHandlers::DeleteEventBkupTrapBlocking(const QByteArray &mac, quint32 number, quint32 port)
{
    // The end is written as the master route being back in use.
    const quint32 bits = m_store->DeleteNetworkCautionInfoListCmn(mac, number, port);
    m_store->RegistNetworkEventInfoListCmn(mac, ENetworkEventNum::BkupTrapActive, port, 0, 0);
    // The bit is set without looking at the caution's mask, because the line registered just above
    // changes the event list in any case.
    return bits | kEventsChanged;
}

quint32 CNetworkEventHandlers::DeleteEventPingDetectedDown(const QByteArray &mac, quint32 number, quint32 port,
                                                           const QByteArray &terminalMac)
{
    // The terminal's address goes along to the store, as several terminals behind one port can
    // each have a caution. No history line is written here.
    return m_store->DeleteNetworkCautionInfoListCmn(mac, number, port, terminalMac);
}

quint32 CNetworkEventHandlers::DeleteEventPingDetectedUp(const QByteArray &mac, quint32 number, quint32 port,
                                                         const QByteArray &terminalMac)
{
    return m_store->DeleteNetworkCautionInfoListCmn(mac, number, port, terminalMac);
}

// ---- Periodic re-check ----

quint32 CNetworkEventHandlers::UpdateEventInfo()
{
    // The loop walks a local list because the checks may delete cautions from the store while it
    // runs.
    CNetworkEventStore::CautionList cautions;
    m_store->GetNetowrkCautionInfo(cautions);

    quint32 bits = 0;
    for (const CNetworkCautionInfo &caution : qAsConst(cautions)) {
        const quint32 number = caution.GetCautionNum();
        const StEventRow *row = FindEventRow(number);
        // Conditions without a check in the table are left alone by the cycle; they have to be
        // ended by some other call.
        if (!row || !row->check)
            continue;
        // One caution can name several ports, and each is asked about and ended separately. A
        // caution on ports 3 and 5 may thus lose 3 and keep 5.
        for (quint32 port : caution.GetPortNum()) {
            if (row->flags & kEventRowTerminal)
                bits |= CheckEventInfo(caution.GetParentMacAddr(), number, port, caution.GetChildMacAddr());
            else
                bits |= CheckEventInfo(caution.GetParentMacAddr(), number, port);
        }
    }
    if (m_context)
        bits |= m_context->UpdatePortEventInfo();
    // This has to come last: the checks for the conditions that end by silence read the marks
    // gathered since the previous cycle. Reset before the loop, they would make such cautions look
    // silent and end them.
    m_store->ResetReceiveMarks();
    return bits;
}

quint32 CNetworkEventHandlers::CheckEventInfo(const QByteArray &mac, quint32 number, quint32 port)
{
    const StEventRow *row = FindEventRow(number);
    // The same split as for clearing: rows flagged for a terminal are accepted only by the
    // overload that takes its address.
    if (!row || !row->check || (row->flags & kEventRowTerminal))
        return 0;
    return (this->*row->check)(mac, number, port, QByteArray());
}

quint32 CNetworkEventHandlers::CheckEventInfo(const QByteArray &mac, quint32 number, quint32 port,
                                              const QByteArray &childMac)
{
    const StEventRow *row = FindEventRow(number);
    if (!row || !row->check || !(row->flags & kEventRowTerminal))
        return 0;
    // The terminal's address is passed through to the check, which needs it to find that terminal
    // and, if the condition is over, to clear the right caution.
    return (this->*row->check)(mac, number, port, childMac);
}

// A switch that does not answer says nothing about its condition: the caution stays
// (and is asked again next cycle) rather than being reported ended. Only a switch that
// answers the search is asked at all: one that has left the network would hold the
// cycle for a whole request time-out each time, and its cautions end when the lost
// detection removes it.

namespace {

IQvzNetworkController *SwitchToAsk(IQvzEventContext *context, const QByteArray &mac)
{
    // Null covers both a missing context and a switch that is not answering. The callers return 0
    // for it, which leaves the caution open.
    return context && context->IsAgent(mac) ? context->GetNetworkController() : nullptr;
}

} // namespace

quint32 CNetworkEventHandlers::CheckEventFanTrap(const QByteArray &mac, quint32 number, quint32 port)
{
    IQvzModelRegistry *registry = m_context ? m_context->GetModelRegistry() : nullptr;
    IQvzNetworkController *facade = SwitchToAsk(m_context, mac);
    unsigned char raw[6];
    // Everything needed for the question is checked first. An address that cannot be converted to
    // six raw bytes also ends here with the caution untouched.
    if (!registry || !facade || QVZCMN_ChgMacAddrStrToChar(mac, raw) != 0)
        return 0;
    CModelDataInfo record;
    registry->GetModelDataInfo(mac, record);

    // Starts as stopped, so the caution can end only after an answer has said otherwise.
    int stopped = 1;
    quint32 rc = 0;
    // The model's setting decides how to ask: with 1 in this word the peripheral status is
    // requested and its units are examined one by one, otherwise a single call gives the fan
    // state.
    if (record.GetSettingInfo().Words[4] == 1) {
        StatusPeripheralAllReq request;
        request.selectorA = 0;
        request.selectorCount = 1;
        request.selectorList = {0};
        std::list<stStatusPeripheralAllRep> replies;
        rc = facade->GetStatusPeripheralAll(raw, request, &replies);
        if (rc == 0) {
            // After a good answer the fans count as running until a unit says otherwise. With unit
            // states 0, 1, 0 the second sets stopped back to 1 and the loop ends, so one stopped
            // fan is enough to keep the caution.
            stopped = 0;
            QList<stPeripheralInfo> units;
            ConvertExtFuncToPeripheralInfo(&replies, &units);
            for (const stPeripheralInfo &unit : qAsConst(units)) {
                if (unit.FanStatus == 1) {
                    stopped = 1;
                    break;
                }
            }
        }
    } else {
        rc = facade->GetFanStatus(raw, &stopped);
    }
    // Both ways of asking meet here. A failed request is logged and returns 0, so the condition is
    // asked about again in the next cycle.
    if (rc != 0) {
        qCDebug(lcEvents, "[ERR][%s][%d] GetFanStatus Failed. (code:0x%08X)", "CheckEventFanTrap", __LINE__, rc);
        return 0;
    }
    return stopped != 0 ? 0 : DeleteEventInfo(mac, number, port);
}

quint32 CNetworkEventHandlers::CheckEventLoopTrap(const QByteArray &mac, quint32 number, quint32 port)
{
    CNetworkEventStore::CautionList cautions;
    // The list is fetched anew, as an earlier check in the same cycle may already have ended this
    // caution; then there is nothing left to do.
    m_store->GetNetowrkCautionInfo(cautions);
    CNetworkEventStore::CautionList::iterator it;
    if (!CNetworkEventStore::SearchNetworkCautionInfo(mac, ENetworkEventNum::LoopTrap, &cautions, &it))
        return 0;
    // The port is still among those for which the loop was received, so the condition lasts. The
    // switch itself is not asked.
    if (it->GetRecvLoopPortNum().contains(port))
        return 0;
    // The port's loop state is reset along with the caution, and the network bit is added for that
    // change, since the clearing's own mask speaks only for the lists.
    UpdateNetworkStatusPortLoop(mac, number, port, 0, false);
    return DeleteEventInfo(mac, number, port) | kNetworkChanged;
}

// Shared by the two PoE conditions, which differ only in their number; name serves the log line
// alone.
quint32 CNetworkEventHandlers::CheckPoePort(const char *name, const QByteArray &mac, quint32 number, quint32 port)
{
    IQvzNetworkController *facade = SwitchToAsk(m_context, mac);
    unsigned char raw[6];
    if (!facade || QVZCMN_ChgMacAddrStrToChar(mac, raw) != 0)
        return 0;
    // 0 lies outside the range that ends the condition, so a state the call did not fill in keeps
    // the caution.
    int state = 0;
    const quint32 rc = facade->GetPoeStatus(raw, static_cast<int>(port), &state);
    if (rc != 0) {
        qCDebug(lcEvents, "[ERR][%s][%d] GetPoeStatus Failed. (code:0x%08X)", name, __LINE__, rc);
        return 0;
    }
    // Only states 1 to 6 end the condition. With 0 or 7, for example, the caution stays and is
    // asked about again.
    return (state >= 1 && state <= 6) ? DeleteEventInfo(mac, number, port) : 0;
}

quint32 CNetworkEventHandlers::CheckEventPoeTrapOverCurrent(const QByteArray &mac, quint32 number, quint32 port)
{
    return CheckPoePort("CheckEventPoeTrapOverCurrent", mac, number, port);
}

quint32 CNetworkEventHandlers::CheckEventPoeTrapOverSupply(const QByteArray &mac, quint32 number, quint32 port)
{
    return CheckPoePort("CheckEventPoeTrapOverSupply", mac, number, port);
}

quint32 CNetworkEventHandlers::CheckReceived(const QByteArray &mac, quint32 number, quint32 port)
{
    CNetworkEventStore::CautionList cautions;
    m_store->GetNetowrkCautionInfo(cautions);
    CNetworkEventStore::CautionList::iterator it;
    if (!CNetworkEventStore::SearchNetworkCautionInfo(mac, number, &cautions, &it))
        return 0;
    // These conditions end by silence. A mark found in one cycle keeps the caution and is then
    // reset with the others; if it has not been set again by the next cycle, the caution ends.
    if (it->GetRecvFlg())
        return 0;
    return DeleteEventInfo(mac, number, port);
}

quint32 CNetworkEventHandlers::CheckEventPoeContTrapOverTemp(const QByteArray &mac, quint32 number, quint32 port)
{
    // Nothing is requested from the switch for the three controller conditions, so their checks
    // need neither a context nor an answering switch.
    return CheckReceived(mac, number, port);
}

quint32 CNetworkEventHandlers::CheckEventPoeContTrapPowerFailure(const QByteArray &mac, quint32 number, quint32 port)
{
    return CheckReceived(mac, number, port);
}

quint32 CNetworkEventHandlers::CheckEventPoeContTrapOverSupply(const QByteArray &mac, quint32 number, quint32 port)
{
    return CheckReceived(mac, number, port);
}

quint32 CNetworkEventHandlers::CheckEventBkupTrapBlocking(const QByteArray &mac, quint32 number, quint32 port)
{
    IQvzNetworkController *facade = SwitchToAsk(m_context, mac);
    unsigned char raw[6];
    if (!facade || QVZCMN_ChgMacAddrStrToChar(mac, raw) != 0)
        return 0;
    // Starts at a value that fails the test below, so the caution ends only on a reported state.
    int state = 4;
    const quint32 rc = facade->GetBackupPortStatus(raw, static_cast<int>(port), &state);
    if (rc != 0) {
        qCDebug(lcEvents, "[ERR][%s][%d] GetBackupPortStatus Failed. (code:0x%08X)", "CheckEventBkupTrapBlocking",
                __LINE__, rc);
        return 0;
    }
    // States 0 and 1 end the condition, and the clearing then also writes the line for the master
    // route. Higher states keep it.
    return state <= 1 ? DeleteEventInfo(mac, number, port) : 0;
}

quint32 CNetworkEventHandlers::CheckEventPingDetectedDown(const QByteArray &mac, quint32 number, quint32 port,
                                                          const QByteArray &terminalMac)
{
    if (!m_context)
        return 0;
    const QList<StEventTreeRow> rows = m_context->GetTreeRows();
    for (const StEventTreeRow &row : rows) {
        // The terminal still hangs on the same port of the same switch, so its caution stays. All
        // three must match: a terminal that moved from port 3 to port 4 no longer has a row for
        // port 3, and the caution there ends.
        if (row.parentMac == mac && row.port == port && row.mac == terminalMac)
            return 0;
    }
    return DeleteEventInfo(mac, number, port, terminalMac);
}

// ---- Stack links ----

quint32 CNetworkEventHandlers::UpdateStackLinkStatusNotification(const QByteArray &mac)
{
    using E = ENetworkEventNum;
    // Compares the link states last stored for the switch with the cautions open for it; the
    // switch is not asked here.
    CModelDetailInfo detail;
    if (IQvzModelRegistry *registry = m_context ? m_context->GetModelRegistry() : nullptr)
        registry->GetModelDetailInfo(mac, detail);

    QList<quint32> down;
    // Begins as the list of ports with an open link-down caution. Each port met in the data is
    // struck off, and what remains at the end is no longer reported at all.
    m_store->GetEventStackLinkDownNotice(mac, &down);

    quint32 bits = 0;
    const StatusPortAll data = detail.GetStatusPortAll();
    // The unit blocks count only when the entry count says the switch sent them.
    const QList<StatusPortAllUnit> units = data.EntryCount >= 2 ? data.UnitList : QList<StatusPortAllUnit>();
    for (const StatusPortAllUnit &unit : units) {
        const quint32 offset = GetStackPortNumOffset(unit.UnitId);
        for (int i = 0; i < unit.PortWordList.size(); ++i) {
            const int word = unit.PortWordList.at(i);
            // Port numbers run on across the units and start at 1: with an offset of 50, the third
            // word (i = 2) is port 53.
            const quint32 port = offset + static_cast<quint32>(i) + 1;
            // Struck off before the type is tested, because being present in the data is what
            // counts here. After the test, a port of another type would be taken for one that has
            // left.
            down.removeOne(port);
            const int type = AnalysisSPA_PortTypeInfo(word);
            if (type != kStackPortType && type != kStackPortType2)
                continue;
            const bool linkDown = AnalysisSPA_LinkDownUp(word) == 1;
            // Only a disagreement between link and caution is acted on. A link that stays down
            // over many calls has its caution open already, so it yields one history line and not
            // one for each call.
            const bool open = m_store->CheckEventStackLinkDownNotice(mac, port);
            if (linkDown && !open) {
                bits |= m_store->RegistNetworkCautionInfoListCmn1Port(mac, E::StackLinkDownNotice, port, 0, 0);
                m_store->RegistNetworkEventInfoListCmn(mac, E::StackLinkDownNotice, port, 0, 0);
                bits |= kEventsChanged;
            } else if (!linkDown && open) {
                bits |= m_store->DeleteNetworkCautionInfoList1Port1Row(mac, E::StackLinkDownNotice, port, QByteArray());
                // The end has an event number of its own: the caution is deleted under the down
                // number, while the history gets the up number.
                m_store->RegistNetworkEventInfoListCmn(mac, E::StackLinkUpNotice, port, 0, 0);
                bits |= kEventsChanged;
            }
        }
    }
    // Ports no longer in the data belong to a unit that left the stack: their
    // conditions go without a history line.
    for (quint32 port : qAsConst(down))
        bits |= m_store->DeleteNetworkCautionInfoList1Port1Row(mac, E::StackLinkDownNotice, port, QByteArray());
    return bits;
}

// ---- Other VRMP managers ----

quint32 CNetworkEventHandlers::UpdateVrmpMasterDuplicate(const QByteArray &mac, qint64 value, qint64 mode,
                                                         const QByteArray &otherMac)
{
    // Held from reading the map to storing it again. Two reports at once could otherwise both find
    // the manager unknown, or one could overwrite the other's entry.
    QMutexLocker lock(&m_vrmpDuplicateMutex);
    if (!m_context)
        return 0;
    // For this switch: the other manager's address, with the value its detection came with.
    QMap<QByteArray, qint64> map;
    m_context->GetVrmpDuplicateDataMap(mac, &map);
    const bool known = map.contains(otherMac);
    // Mode 0 reports a manager and mode 1 its end. A report that repeats what the map already
    // says, such as the end of an unknown manager, falls through to the final return and changes
    // nothing.
    if (mode == 0 && !known) {
        qCDebug(lcEvents, "%s VRMP manager detected by %s on %lld",
                qPrintable(QTime::currentTime().toString(QStringLiteral("HH:mm:ss.zzz"))),
                qPrintable(QVZCMN_ConvertMACAddress4Display(mac)), static_cast<long long>(value));
        map.insert(otherMac, value);
        m_context->SetVrmpDuplicateDataMap(mac, map);
        return UpdateVrmpMasterDupulicate(mac, value, otherMac);
    }
    if (mode == 1 && known) {
        qCDebug(lcEvents, "%s VRMP manager resolved at %s on %lld",
                qPrintable(QTime::currentTime().toString(QStringLiteral("HH:mm:ss.zzz"))),
                qPrintable(QVZCMN_ConvertMACAddress4Display(mac)), static_cast<long long>(value));
        // The caution is the one registered with the detection's port, whatever port
        // the resolution names; the end line names it too.
        const quint32 bits = DeleteVrmpMasterDupulicate(mac, map.value(otherMac), otherMac);
        // Removed only after the clearing has used the stored value. With the entry gone,
        // map.value() would give 0 and the caution would be looked for under the wrong port.
        map.remove(otherMac);
        m_context->SetVrmpDuplicateDataMap(mac, map);
        return bits;
    }
    return 0;
}

quint32 CNetworkEventHandlers::UpdateVrmpMasterDupulicate(const QByteArray &mac, qint64 value,
                                                          const QByteArray &otherMac)
{
    // The value is narrowed to the port number in the same way on detection and on resolution, so
    // both arrive at the same caution.
    const quint32 port = static_cast<quint32>(value);
    // The caution is tried first because its mask decides whether a history line follows; 0 means
    // that it was open already.
    const quint32 bits = m_store->RegistNetworkCautionInfoListVrmpMasterDuplicate(
        mac, ENetworkEventNum::VrmpMasterDuplicateDetect, port, 0, otherMac);
    // A switch whose map cannot be stored reports the same manager again and again:
    // while its caution is open that is no new occurrence for the history.
    if (bits == 0)
        return 0;
    m_store->RegistNetworkEventInfoListVrmpMasterDuplicate(mac, ENetworkEventNum::VrmpMasterDuplicateDetect, port, 0,
                                                           otherMac);
    return bits | kEventsChanged;
}

quint32 CNetworkEventHandlers::DeleteVrmpMasterDupulicate(const QByteArray &mac, qint64 value,
                                                          const QByteArray &otherMac)
{
    const quint32 port = static_cast<quint32>(value);
    const quint32 bits = m_store->DeleteNetworkCautionInfoListVrmpMasterDuplicate(
        mac, ENetworkEventNum::VrmpMasterDuplicateDetect, port, otherMac);
    // The resolution line is written whatever the deletion returned, so the events bit is always
    // part of the result.
    m_store->RegistNetworkEventInfoListVrmpMasterDuplicate(mac, ENetworkEventNum::VrmpMasterDuplicateResolve, port, 0,
                                                           otherMac);
    return bits | kEventsChanged;
}

void CNetworkEventHandlers::ClearVrmpDuplicateDataMap(const QByteArray &mac)
{
    // Under the mutex all the same, so a detection in progress cannot write the
    // cleared entries back.
    QMutexLocker lock(&m_vrmpDuplicateMutex);
    // Without a context there is no map to clear, and the call does nothing.
    if (m_context)
        m_context->ClearVrmpDuplicateDataMap(mac);
}
