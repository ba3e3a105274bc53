// The device-status handlers: Dante status, SFP receive level, QoS send load, the
// PoE guard band, keep-alive pings and PoE pauses, the stack-information trap, the
// system-monitoring traps and other VRMP managers.

#include "CNetworkEventHandlers.h"

#include "ENetworkEventNum.h"

#include "catalog/CDanteInfo.h"
#include "common/QvzConvert.h"
#include "common/QvzLog.h"
#include "common/QvzSeams.h"
#include "dante/layer/DanteLayerTypes.h"
#include "facade/IQvzNetworkController.h"
#include "registry/QvzStatusDecoders.h"

#include <QStringList>

#include <cstring>

namespace {

// Result bits that the handlers OR together and return, so each must stay a separate power of two:
// 4 | 8 gives 12 and both remain readable.
constexpr quint32 kEventsChanged = 4;
constexpr quint32 kDanteChanged = 8;

// Compared with the raw words of a mode record. A link counts as up at 1 and down at 2, so a link
// word of 0 matches neither.
constexpr quint32 kRedundant = 1;
constexpr quint32 kLinkUp = 1;
constexpr quint32 kLinkDown = 2;

// The Dante layer lays its values out as host-order words from the start of the area.
quint32 DanteWord(const StEventData &event, int index)
{
    // Copied with memcpy because the area is plain bytes and may not be aligned for a quint32. The
    // caller must keep index * 4 + 4 within the area; the highest index used here is 6, which
    // reads bytes 24 to 27.
    quint32 word = 0;
    memcpy(&word, event.eventData + index * 4, sizeof word);
    return word;
}

// The clock record: mute byte, locked byte, two zero bytes, then six port-state words.
constexpr int kClockPortStateOffsetWords = 1;
// With the offset of one word that skips the four leading bytes, the port states are words 1 to 6,
// bytes 4 to 27 of the area.
constexpr int kClockPortStateCount = 6;

// The first five words of a mode record, with the members in record order.
struct StDanteMode {
    quint32 redundancy;
    quint32 primarySpeed;
    quint32 primaryStatus;
    quint32 secondarySpeed;
    quint32 secondaryStatus;
};

// The braces fill the members by position, so the word indexes here and the member order of
// StDanteMode must be changed together.
StDanteMode ModeOf(const StEventData &event)
{
    return StDanteMode{DanteWord(event, 0), DanteWord(event, 1), DanteWord(event, 2), DanteWord(event, 3),
                       DanteWord(event, 4)};
}

// The device name of a safe-mode record: the bytes before the first zero byte, at most
// the field's 128 (a name that fills the field has no terminator).
QString DeviceNameOf(const StEventData &event)
{
    const char *name = event.deviceName;
    const size_t length = qstrnlen(name, sizeof event.deviceName);
    // The length is passed explicitly because the field may hold no terminator. Latin-1 maps each
    // byte to one character, so the text has exactly that many characters.
    return QString::fromLatin1(name, static_cast<int>(length));
}

} // namespace

// ---- Dante word clock ----

quint32 CNetworkEventHandlers::UpdateEventDanteWordClkUnlocked(const QByteArray &mac, quint32 number, quint32 port,
                                                               quint32 value)
{
    // Only the caution call's bits are kept; the event entry is reported through kEventsChanged,
    // whatever its registration returns.
    const quint32 bits = m_store->RegistNetworkCautionInfoListCmn(mac, number, port, value, 0);
    m_store->RegistNetworkEventInfoListCmn(mac, number, port, value, 0);
    return bits | kEventsChanged;
}

// Ends the caution raised by UpdateEventDanteWordClkUnlocked. The caution is stored under the
// unlocked number, so it is deleted under that number, while the event entry keeps the number
// passed in.
quint32 CNetworkEventHandlers::UpdateEventDanteWordClkLocked(const QByteArray &mac, quint32 number, quint32 port,
                                                             quint32 value)
{
    const quint32 bits = m_store->DeleteNetworkCautionInfoListCmn(mac, ENetworkEventNum::DanteWordClkUnlocked, port);
    m_store->RegistNetworkEventInfoListCmn(mac, number, port, value, 0);
    return bits | kEventsChanged;
}

// ---- Redundant interfaces ----

quint32 CNetworkEventHandlers::DanteInterfaceCheck(const QByteArray &mac, quint32 number, quint32 port,
                                                   const CDanteInfo &stored, const StEventData &event)
{
    using E = ENetworkEventNum;
    // The transition is judged from two sides: the stored record gives the state before, the event
    // gives the state after. Both must be redundant, since a link change outside redundancy is not
    // an interface event.
    const StDanteMode now = ModeOf(event);
    if (stored.GetRedundancyMode() != kRedundant || now.redundancy != kRedundant)
        return 0;
    // The stored and the new link states each handler acts on.
    struct Row {
        // The interface that is not the subject of a row must be up both before and after. A
        // record in which both links change at once therefore matches no row and gives 0.
        quint32 number, storedPrimary, storedSecondary, newPrimary, newSecondary;
    };
    // In every row the stored pair differs from the new pair, so a record that repeats the stored
    // state raises nothing. Example: stored up/up and new down/up fits only
    // DantePrimaryNoneActive.
    static const Row kRows[] = {
        {E::DantePrimaryNoneActive, kLinkUp, kLinkUp, kLinkDown, kLinkUp},
        {E::DanteSecondaryNoneActive, kLinkUp, kLinkUp, kLinkUp, kLinkDown},
        {E::DantePrimaryActive, kLinkDown, kLinkUp, kLinkUp, kLinkUp},
        {E::DanteSecondaryActive, kLinkUp, kLinkDown, kLinkUp, kLinkUp},
    };
    // A number without a row leaves this null, and the check below then returns 0 before the
    // pointer is used.
    const Row *row = nullptr;
    for (const Row &r : kRows) {
        if (r.number == number)
            row = &r;
    }
    if (!row || stored.GetPrimaryLinkStatus() != row->storedPrimary
        || stored.GetSecondaryLinkStatus() != row->storedSecondary || now.primaryStatus != row->newPrimary
        || now.secondaryStatus != row->newSecondary)
        return 0;

    quint32 bits = 0;
    // The cautions for the two interfaces exclude each other: raising one first withdraws the
    // other, so that a port does not show both.
    switch (number) {
    case E::DantePrimaryNoneActive:
        bits |= m_store->DeleteNetworkCautionInfoListCmn(mac, E::DanteSecondaryNoneActive, port);
        bits |= m_store->RegistNetworkCautionInfoListCmn(mac, number, port, 0, 0);
        break;
    case E::DanteSecondaryNoneActive:
        bits |= m_store->DeleteNetworkCautionInfoListCmn(mac, E::DantePrimaryNoneActive, port);
        bits |= m_store->RegistNetworkCautionInfoListCmn(mac, number, port, 0, 0);
        break;
    // Reached only for the two Active numbers, as other numbers have no row. Both links are up
    // now, so both cautions are withdrawn.
    default:
        bits |= m_store->DeleteNetworkCautionInfoListCmn(mac, E::DantePrimaryNoneActive, port);
        bits |= m_store->DeleteNetworkCautionInfoListCmn(mac, E::DanteSecondaryNoneActive, port);
        break;
    }
    // Done for all four transitions, so a recovery also gets an entry in the event list although
    // it raises no caution.
    m_store->RegistNetworkEventInfoListCmn(mac, number, port, 0, 0);
    return bits | kEventsChanged;
}

// Generates handlers that differ only in name; the number passed in selects the row. The state
// before is read from the registry at call time, so the registry must still hold the old link
// states. If the new ones were already stored, both sides would be equal and the check would
// return 0. UpdateInternalEventDanteModeChanged therefore passes its own earlier copy instead.
#define QVZ_DANTE_INTERFACE_HANDLER(Name)                                                                             \
    quint32 CNetworkEventHandlers::Name(const QByteArray &mac, quint32 number, quint32 port, quint32,                \
                                        StEventData event)                                                           \
    {                                                                                                                 \
        CDanteInfo stored;                                                                                            \
        if (m_context)                                                                                                \
            m_context->GetDanteInfo(mac, &stored);                                                                    \
        return DanteInterfaceCheck(mac, number, port, stored, event);                                                 \
    }

QVZ_DANTE_INTERFACE_HANDLER(UpdateEventDantePrimaryNoneActive)
QVZ_DANTE_INTERFACE_HANDLER(UpdateEventDanteSecondaryNoneActive)
QVZ_DANTE_INTERFACE_HANDLER(UpdateEventDantePrimaryActive)
QVZ_DANTE_INTERFACE_HANDLER(UpdateEventDanteSecondaryActive)

#undef QVZ_DANTE_INTERFACE_HANDLER

quint32 CNetworkEventHandlers::UpdateInternalEventDanteModeChanged(const QByteArray &mac, quint32, quint32 port,
                                                                   quint32, StEventData event)
{
    using E = ENetworkEventNum;
    // Without a context there is neither a stored record to compare with nor a place to keep the
    // new one, so nothing is raised.
    if (!m_context)
        return 0;
    // The new values are stored first, in one registry operation, and the handlers
    // compare with the record as it was just before; a poll storing in between can
    // neither be lost nor undo this record.
    const StDanteMode now = ModeOf(event);
    CDanteInfo before;
    // The lambda fills a local by reference, and the code below reads it, so the callback has to
    // have run by the time this call returns.
    m_context->UpdateDanteInfo(mac, [&before, &now](CDanteInfo &info) {
        // The copy must come before the setters; after them it would equal the new values and no
        // transition would be found.
        before = info;
        info.SetRedundancyMode(now.redundancy);
        info.SetPrimaryLinkSpeed(now.primarySpeed);
        info.SetPrimaryLinkStatus(now.primaryStatus);
        info.SetSecondaryLinkSpeed(now.secondarySpeed);
        info.SetSecondaryLinkStatus(now.secondaryStatus);
    });

    quint32 bits = 0;
    // Transitions are judged only when redundancy was on before and is on now. Any other
    // combination makes the interface cautions meaningless, and the else branch withdraws them.
    if (before.GetRedundancyMode() == kRedundant && now.redundancy == kRedundant) {
        // The primary interface is judged on the device's second MAC, the secondary on its first.
        if (event.macIndex != 0) {
            // At most one of the two checks can act, because one needs the primary stored as up
            // and the other as down. Example: macIndex 1, stored up/up, new down/up: the first
            // registers the caution and the event, the second returns 0.
            bits |= DanteInterfaceCheck(mac, E::DantePrimaryNoneActive, port, before, event);
            bits |= DanteInterfaceCheck(mac, E::DantePrimaryActive, port, before, event);
        } else {
            bits |= DanteInterfaceCheck(mac, E::DanteSecondaryNoneActive, port, before, event);
            bits |= DanteInterfaceCheck(mac, E::DanteSecondaryActive, port, before, event);
        }
    } else {
        // This branch writes no event entry, so the result holds just what the store returns for
        // the deletions.
        for (quint32 number :
             {E::DantePrimaryNoneActive, E::DanteSecondaryNoneActive, E::DantePrimaryActive, E::DanteSecondaryActive})
            bits |= m_store->DeleteNetworkCautionInfoListCmn(mac, number, port);
    }
    return bits;
}

quint32 CNetworkEventHandlers::UpdateInternalEventDanteClockChanged(const QByteArray &mac, quint32, quint32 port,
                                                                    quint32 value, StEventData event)
{
    if (!m_context)
        return 0;
    // Any nonzero byte counts as true, for the mute flag here and the locked flag next to it.
    const bool mute = event.eventData[0] != 0;
    const bool locked = event.eventData[1] != 0;
    QStringList states;
    // The list always gets six entries in record order, so an entry's position identifies its
    // port. Index 0 comes from word 1 and index 5 from word 6.
    for (int i = 0; i < kClockPortStateCount; ++i)
        states.append(QString::fromStdString(DanteClockPortStateEnum2DispStr(DanteWord(event, kClockPortStateOffsetWords + i))));
    // Receives the lock state from before this record. The callback must read it before it stores
    // the new one, or the comparison below could never see a change.
    bool storedLock = true;
    m_context->UpdateDanteInfo(mac, [&](CDanteInfo &info) {
        storedLock = info.GetLockStatus();
        info.SetLockStatus(locked);
        info.SetMuteStatus(mute);
        info.SetPortState(states);
    });

    quint32 bits = 0;
    // Only the record of the device's first MAC raises the clock events, so a device
    // with two interfaces gets them once.
    if (event.macIndex == 0 && locked != storedLock) {
        // The clock events follow changes, not states. Example: stored locked, byte 1 is 0: the
        // unlocked caution and event are registered; a second identical record finds the state
        // already stored and adds nothing. The public event number is passed on, not the internal
        // number this handler was called with.
        bits = locked ? UpdateEventDanteWordClkLocked(mac, ENetworkEventNum::DanteWordClkLocked, port, value)
                      : UpdateEventDanteWordClkUnlocked(mac, ENetworkEventNum::DanteWordClkUnlocked, port, value);
    }
    // The record is stored for every device, but the Dante change bit is returned only for the
    // device selected in the tree.
    if (IsSelectedTreeDevice(mac))
        bits |= kDanteChanged;
    // Sent for every clock record that gets this far, whether or not the lock state changed or the
    // device is selected.
    m_context->NotifyDanteClockStatus();
    return bits;
}

// Change is pasted as statements into the lambda, where info and event are in scope. It may
// contain semicolons, but a comma outside parentheses would split it into further macro arguments.
// The registry is updated for any device; the returned bit depends on the selection.
#define QVZ_DANTE_VALUE_HANDLER(Name, Change)                                                                         \
    quint32 CNetworkEventHandlers::Name(const QByteArray &mac, quint32, quint32, quint32, StEventData event)          \
    {                                                                                                                 \
        if (!m_context)                                                                                               \
            return 0;                                                                                                 \
        m_context->UpdateDanteInfo(mac, [&event](CDanteInfo &info) { Change; });                                      \
        return IsSelectedTreeDevice(mac) ? kDanteChanged : 0;                                                         \
    }

// Both flow records use the same word order: maximum, current, multicast, unicast. The remaining
// handlers each read a single value from word 0.
QVZ_DANTE_VALUE_HANDLER(UpdateInternalEventDanteInputflowChanged,
                        info.SetInputFlowMax(DanteWord(event, 0));
                        info.SetInputFlow(DanteWord(event, 1)); info.SetInputFlowMulticast(DanteWord(event, 2));
                        info.SetInputFlowUnicast(DanteWord(event, 3)))
QVZ_DANTE_VALUE_HANDLER(UpdateInternalEventDanteOutputflowChanged,
                        info.SetOutputFlowMax(DanteWord(event, 0));
                        info.SetOutputFlow(DanteWord(event, 1)); info.SetOutputFlowMulticast(DanteWord(event, 2));
                        info.SetOutputFlowUnicast(DanteWord(event, 3)))
QVZ_DANTE_VALUE_HANDLER(UpdateInternalEventDanteSampleRateChanged, info.SetFrequency(DanteWord(event, 0)))
QVZ_DANTE_VALUE_HANDLER(UpdateInternalEventDanteBitDepthChanged, info.SetBitDepth(DanteWord(event, 0)))
QVZ_DANTE_VALUE_HANDLER(UpdateInternalEventDantePullStatusChanged, info.SetPullUpDownStatus(DanteWord(event, 0)))
QVZ_DANTE_VALUE_HANDLER(UpdateInternalEventDanteLatencyChanged, info.SetLatency(DanteWord(event, 0)))

#undef QVZ_DANTE_VALUE_HANDLER

// ---- Safe mode ----

quint32 CNetworkEventHandlers::UpdateEventDanteSafemode(const QByteArray &mac, quint32 number, quint32 port,
                                                        quint32 value, StEventData event)
{
    // Safe mode goes to the event list alone, with the device name kept beside it; no caution is
    // raised, so there is none to withdraw later.
    m_store->RegistNetworkEventInfoListSafemode(mac, number, port, value, DeviceNameOf(event));
    return kEventsChanged;
}

quint32 CNetworkEventHandlers::UpdateInternalEventDanteSafeChanged(const QByteArray &mac, quint32, quint32 port,
                                                                   quint32 value, StEventData event)
{
    // This record starts with a 64-bit flag, not with the 32-bit words of the other Dante records,
    // so DanteWord is not used. Only the exact value 1 leads to an event; 0 and all other values
    // are ignored.
    quint64 flag = 0;
    memcpy(&flag, event.eventData, sizeof flag);
    if (flag != 1)
        return 0;
    return UpdateEventDanteSafemode(mac, ENetworkEventNum::DanteSafemode, port, value, event);
}

// ---- SFP receive level ----

quint32 CNetworkEventHandlers::SfpRecv(const QByteArray &mac, quint32 number, quint32 port, quint32 status)
{
    using E = ENetworkEventNum;
    // Shared by the three receive-level handlers. Number selects the cautions and status is the
    // value stored for the port, so callers must pass a matching pair: under with 1, over with 2,
    // normal with 0.
    quint32 bits = 0;
    switch (number) {
    case E::SfpRecvUnder:
        // A level cannot be under and over at once, so the opposite caution goes before the new
        // one is registered. A direct swing from over to under thus needs no normal event in
        // between.
        bits |= m_store->DeleteNetworkCautionInfoListCmn(mac, E::SfpRecvOver, port);
        bits |= m_store->RegistNetworkCautionInfoListCmn1Port(mac, number, port, 0, 0);
        break;
    case E::SfpRecvOver:
        bits |= m_store->DeleteNetworkCautionInfoListCmn(mac, E::SfpRecvUnder, port);
        bits |= m_store->RegistNetworkCautionInfoListCmn1Port(mac, number, port, 0, 0);
        break;
    // Any number other than under or over is treated as normal and clears both cautions.
    default:
        bits |= m_store->DeleteNetworkCautionInfoListCmn(mac, E::SfpRecvOver, port);
        bits |= m_store->DeleteNetworkCautionInfoListCmn(mac, E::SfpRecvUnder, port);
        break;
    }
    // The event is registered for the return to normal too, so the list shows when the condition
    // ended.
    m_store->RegistNetworkEventInfoListCmn(mac, number, port, 0, 0);
    if (m_context)
        m_context->SetModelPortInfoSfpRecvPortStatus(mac, port, status);
    return bits | kEventsChanged;
}

quint32 CNetworkEventHandlers::UpdateEventSfpRecvUnder(const QByteArray &mac, quint32 number, quint32 port, quint32,
                                                       StEventData)
{
    return SfpRecv(mac, number, port, 1);
}

quint32 CNetworkEventHandlers::UpdateEventSfpRecvOver(const QByteArray &mac, quint32 number, quint32 port, quint32,
                                                      StEventData)
{
    return SfpRecv(mac, number, port, 2);
}

quint32 CNetworkEventHandlers::UpdateEventSfpRecvNormal(const QByteArray &mac, quint32 number, quint32 port, quint32,
                                                        StEventData)
{
    return SfpRecv(mac, number, port, 0);
}

// ---- QoS send load ----

quint32 CNetworkEventHandlers::Qos(const QByteArray &mac, quint32 number, quint32 port, quint32 queueNum)
{
    // Cautions are held per queue: the queue number is part of both the registration and the
    // deletion. When queue 3 of a port returns to normal, a caution for queue 5 of that port is
    // not addressed.
    quint32 bits = 0;
    if (number == ENetworkEventNum::QosRecvNormal)
        bits = m_store->DeleteNetworkCautionInfoListCmn1Port1Queue(mac, port, queueNum);
    else
        bits = m_store->RegistNetworkCautionInfoListCmn1PortQueue(mac, number, port, 0, queueNum);
    m_store->RegistNetworkEventInfoListCmn(mac, number, port, 0, queueNum);
    // Asked after the caution change, so that the level cannot predate this event. No queue is
    // passed: the store answers for the port as a whole, and the event's own number is not used as
    // the level.
    const quint32 level = m_store->GetQosSendPortStatus(mac, port);
    if (m_context)
        m_context->SetModelPortInfoSfpSendPortStatus(mac, port, level);
    return bits | kEventsChanged;
}

// The three load handlers have the same body; what Qos does depends on the number passed in. The
// queue comes from the event, not from the unnamed value parameter.
quint32 CNetworkEventHandlers::UpdateEventQosRecvHi(const QByteArray &mac, quint32 number, quint32 port, quint32,
                                                    StEventData event)
{
    return Qos(mac, number, port, event.queueNum);
}

quint32 CNetworkEventHandlers::UpdateEventQosRecvOver(const QByteArray &mac, quint32 number, quint32 port, quint32,
                                                      StEventData event)
{
    return Qos(mac, number, port, event.queueNum);
}

quint32 CNetworkEventHandlers::UpdateEventQosRecvNormal(const QByteArray &mac, quint32 number, quint32 port, quint32,
                                                        StEventData event)
{
    return Qos(mac, number, port, event.queueNum);
}

// ---- Guard band, keep-alive pings, PoE pauses ----

quint32 CNetworkEventHandlers::UpdateEventPoeTrapOverGuardBand(const QByteArray &mac, quint32 number, quint32 port,
                                                               quint32 value)
{
    // An event entry without a caution, so there is no matching handler that clears anything.
    m_store->RegistNetworkEventInfoListCmn(mac, number, port, value, 0);
    return kEventsChanged;
}

quint32 CNetworkEventHandlers::UpdateEventPingDetectedDown(const QByteArray &mac, quint32 number, quint32 port,
                                                           quint32 value, const QByteArray &terminalMac)
{
    // The terminal's MAC is part of the caution, so that the ping-up handler can withdraw it for
    // the same terminal. The event entry's own result is returned here in place of a fixed
    // kEventsChanged.
    const quint32 bits =
        m_store->RegistNetworkCautionInfoList1Port1Row(mac, number, port, value, 0, false, terminalMac);
    return bits | m_store->RegistNetworkEventInfoListPoeStartStop(mac, number, port, value, 0, terminalMac);
}

quint32 CNetworkEventHandlers::UpdateEventPingDetectedUp(const QByteArray &mac, quint32 number, quint32 port,
                                                         quint32 value, const QByteArray &terminalMac)
{
    // Deleted under the ping-down number with the same port and terminal MAC. A different terminal
    // MAC would address another caution and leave this one standing.
    const quint32 bits =
        m_store->DeleteNetworkCautionInfoList1Port1Row(mac, ENetworkEventNum::PingDetectedDown, port, terminalMac);
    return bits | m_store->RegistNetworkEventInfoListPoeStartStop(mac, number, port, value, 0, terminalMac);
}

// Stop and start of the supply write the same kind of event entry and raise no caution; the number
// passed in tells them apart.
quint32 CNetworkEventHandlers::UpdateEventPoeSupplyStopped(const QByteArray &mac, quint32 number, quint32 port,
                                                           quint32 value, const QByteArray &terminalMac)
{
    return m_store->RegistNetworkEventInfoListPoeStartStop(mac, number, port, value, 0, terminalMac);
}

quint32 CNetworkEventHandlers::UpdateEventPoeSupplyStarted(const QByteArray &mac, quint32 number, quint32 port,
                                                           quint32 value, const QByteArray &terminalMac)
{
    return m_store->RegistNetworkEventInfoListPoeStartStop(mac, number, port, value, 0, terminalMac);
}

// ---- Stack information ----

quint32 CNetworkEventHandlers::UpdateEventStackInfo(const QByteArray &mac)
{
    // Each early return in this handler gives 0, so the caller cannot tell a failure from a device
    // that needs no stack update.
    if (!m_context)
        return 0;
    IQvzModelRegistry *registry = m_context->GetModelRegistry();
    IQvzNetworkController *facade = m_context->GetNetworkController();
    unsigned char raw[6];
    // The controller takes the MAC as six raw bytes. Raw is filled by this conversion and must not
    // be used unless it returned 0.
    if (!registry || !facade || QVZCMN_ChgMacAddrStrToChar(mac, raw) != 0)
        return 0;
    // Fetched before the controller calls; the setting word tested further down comes from this
    // record.
    CModelDataInfo record;
    registry->GetModelDataInfo(mac, record);
    std::list<stStackInfoRep> stack;
    const quint32 rc = facade->GetStackInfo(raw, &stack);
    if (rc != 0) {
        qCDebug(lcEvents, "[ERR][%s][%d] GetStackInfo Failed. (code:0x%08X)", "UpdateEventStackInfo", __LINE__, rc);
        return 0;
    }
    // The port status of the device is fetched before the stack link check, which is skipped if
    // this fails.
    if (ExtFunc_GetStatusPortAll(registry, facade, mac) != 0)
        return 0;
    // Only bit 0 of setting word 3 decides. A word of 0x5 goes on to the stack link check, while
    // 0x4 stops here.
    if ((record.GetSettingInfo().Words[3] & 0x1u) == 0)
        return 0;
    return UpdateStackLinkStatusNotification(mac);
}

// ---- System monitoring ----

quint32 CNetworkEventHandlers::UpdateEventSystemMonitorintStatusTrap(const QByteArray &mac, quint32 number,
                                                                     StEventData event)
{
    // Two separate lookups by number decide about the caution and the event entry, so a trap can
    // affect either list or both. Any caution answer other than 1 means deletion, not "do
    // nothing".
    quint32 bits = GetSystemMonitoringStatusCautionInfoDisp(number) == 1
        ? m_store->RegistNetworkCautionInfoListCmn(mac, number, event)
        : m_store->DeleteNetworkCautionInfoListCmn(mac, number, event);
    if (GetSystemMonitoringStatusEventInfoDisp(number) == 1) {
        m_store->RegistNetworkEventInfoListCmn(mac, number, event);
        // Added only when an entry was written; otherwise the result holds just the caution bits.
        bits |= kEventsChanged;
    }
    return bits;
}

// ---- Other VRMP managers ----

quint32 CNetworkEventHandlers::UpdateVrmpMasterDuplicateDetect(const QByteArray &mac, quint32, quint32 port,
                                                               StEventData event)
{
    // Detection and resolution share UpdateVrmpMasterDuplicate and differ in its third argument: 0
    // for detected, 1 for resolved. The peer's raw MAC is first converted to the string form used
    // for device MACs here.
    QByteArray other;
    QVZCMN_ChgMacAddrCharToStr(event.peerMac, &other);
    return UpdateVrmpMasterDuplicate(mac, static_cast<qint64>(port), 0, other);
}

quint32 CNetworkEventHandlers::UpdateVrmpMasterDuplicateResolve(const QByteArray &mac, quint32, quint32 port,
                                                                StEventData event)
{
    QByteArray other;
    QVZCMN_ChgMacAddrCharToStr(event.peerMac, &other);
    return UpdateVrmpMasterDuplicate(mac, static_cast<qint64>(port), 1, other);
}

// ---- Port status kept in the registry ----

quint32 CNetworkEventHandlers::UpdateNetworkStatusPortLoop(const QByteArray &mac, quint32 number, quint32 port,
                                                           quint32, bool loop)
{
    // The loop state goes straight to the registry. No caution or event entry is written, hence
    // the result of 0.
    if (m_context)
        m_context->UpdateModelDataInfoLoopStatus(number, mac, port, loop);
    return 0;
}

quint32 CNetworkEventHandlers::UpdateNetworkStatusLinkUpDown(const QByteArray &mac, quint32 number, quint32 port,
                                                             quint32 status)
{
    // Unlike the loop state, the link state is passed on only for the device selected in the tree;
    // for other devices the call has no effect.
    if (IsSelectedTreeDevice(mac))
        m_context->UpdateModelDataInfoPortStatus(number, mac, port, status);
    return 0;
}

// Keeps no port or device state and reports no change.
quint32 CNetworkEventHandlers::UpdateNetworkStatusFanStop(const QByteArray &, quint32, quint32, quint32)
{
    return 0;
}
