// The event intake and the handlers of the switch traps and the file conditions.

#include "CNetworkEventHandlers.h"

#include "ENetworkEventNum.h"

#include "catalog/CAddDeviceInfoManager.h"
#include "common/QvzLog.h"

namespace {

// History bit of the answer, the 4 in the header's list of change bits. It is joined with | to
// what a caution call answers, so a caution change of 2 gives 2 | 4 = 6.
constexpr quint32 kEventsChanged = 4;

// EModelType values the switch-only numbers accept.
constexpr int kManagedSwitch = 0;
// GetModelType answers a plain int, so these values must stay equal to the enum's. A type between
// the two, such as 1, is refused for switch-only numbers.
constexpr int kAccessPoint = 2;

// An empty array or one of another length does not count as "no device", even if all its bytes are
// zero; the intake then looks it up in the tree like a normal address.
bool IsNoDevice(const QByteArray &mac)
{
    // The filled constructor is needed because a plain "\0" string literal would end at its first
    // zero byte and compare as empty.
    return mac.size() == 6 && mac == QByteArray(6, '\0');
}

} // namespace

// Both pointers are kept as given and not deleted by this class, so they must outlive it. The
// context may be null, and handlers test for that; the store is used without a test and must not
// be null.
CNetworkEventHandlers::CNetworkEventHandlers(CNetworkEventStore *store, IQvzEventContext *context)
    : m_store(store), m_context(context)
{
}

// The empty test matters when nothing is selected: an empty mac would otherwise equal the empty
// selection and count as the selected device.
bool CNetworkEventHandlers::IsSelectedTreeDevice(const QByteArray &mac)
{
    if (!m_context)
        return false;
    const QByteArray selected = m_context->GetMACAddressCurrentSelectTree();
    return !selected.isEmpty() && selected == mac;
}

// ---- Intake ----

quint32 CNetworkEventHandlers::UpdateEventInfo(const QByteArray &mac, quint32 number, quint32 port, quint32 value,
                                               StEventData &event, const QByteArray &terminalMac)
{
    // Without a context neither the tree nor the model type can be asked, so the event is refused
    // before anything is stored.
    if (!m_context)
        return 0;
    // Only the exact six zero bytes belong to no device; anything else must be in the tree.
    if (!IsNoDevice(mac) && !m_context->IsTreeDevice(mac))
        return 0;
    // The type is also asked for the six zero bytes, so a switch-only number without a device
    // still has to pass the test below.
    const int kind = m_context->GetModelType(mac);
    if (IsSwitchEventNumber(number) && kind != kManagedSwitch && kind != kAccessPoint)
        return 0;
    // Monitoring numbers branch off before the row lookup and need no intake in their row. Port,
    // value and terminalMac are not passed on for them.
    if (IsSystemMonitoringEventNumber(number))
        return UpdateEventSystemMonitorintStatusTrap(mac, number, event);
    // 0, 31 (the snapshot save registers it itself), 54 and 60 (levels), 55, 61, the
    // latency notice and the notices registered where they arise have no intake.
    const StEventRow *row = FindEventRow(number);
    if (!row || !row->intake)
        return 0;
    // Such a row's handler works on one terminal, so an empty address is refused here, before the
    // handler can register anything under it.
    if ((row->flags & kEventRowTerminal) && terminalMac.isEmpty())
        return 0;
    // The row holds a member pointer of one common form. The adapter templates in the class
    // (ByPort, WithData, WithTerminal and the like) unpack this bundle into the arguments the real
    // handler takes, so a new handler only needs the fitting adapter in its row.
    return (this->*row->intake)(StEventCall{mac, number, port, value, event, terminalMac});
}

// Chosen over the other intake by its last argument, a level instead of a terminal address. The
// event data is not used. The model type is tested whatever the number, because the two numbers
// served here are both switch reports.
quint32 CNetworkEventHandlers::UpdateEventInfo(const QByteArray &mac, quint32 number, quint32 port, quint32 value,
                                               StEventData /*event*/, quint32 level)
{
    if (!m_context)
        return 0;
    if (!IsNoDevice(mac) && !m_context->IsTreeDevice(mac))
        return 0;
    const int kind = m_context->GetModelType(mac);
    if (kind != kManagedSwitch && kind != kAccessPoint)
        return 0;
    if (number == ENetworkEventNum::PoeSupplyTotalOver)
        return UpdateEventPoeSupplyTotalOver(mac, number, port, value, level);
    if (number == ENetworkEventNum::PoeSupplyOver)
        return UpdateEventPoeSupplyOver(mac, number, port, value, level);
    // A number other than the two supply levels changes nothing here; it is not handed on to the
    // row lookup of the other overload.
    return 0;
}

// ---- Shapes ----

quint32 CNetworkEventHandlers::EventOnly(const QByteArray &mac, quint32 number, quint32 port, quint32 value)
{
    // The registration's own result is not used: a history entry is reported as a change each
    // time.
    m_store->RegistNetworkEventInfoListCmn(mac, number, port, value, 0);
    return kEventsChanged;
}

quint32 CNetworkEventHandlers::CautionOnly(const QByteArray &mac, quint32 number, quint32 port, quint32 value)
{
    // Nothing is written to the history, so the answer is only what the caution list reports.
    return m_store->RegistNetworkCautionInfoListCmn(mac, number, port, value, 0);
}

quint32 CNetworkEventHandlers::CautionAndEvent(const QByteArray &mac, quint32 number, quint32 port, quint32 value)
{
    // Caution first, then event: each call takes its own mutex in turn, which keeps the order
    // caution before event. The history bit is set even when the caution call answers 0.
    const quint32 bits = m_store->RegistNetworkCautionInfoListCmn(mac, number, port, value, 0);
    m_store->RegistNetworkEventInfoListCmn(mac, number, port, value, 0);
    return bits | kEventsChanged;
}

quint32 CNetworkEventHandlers::CautionAndMergedEvent(const QByteArray &mac, quint32 number, quint32 port,
                                                     quint32 value)
{
    const quint32 bits = m_store->RegistNetworkCautionInfoListCmn(mac, number, port, value, 0);
    // Every number but FanTrap takes the loop-trap path, which does not receive the value. A
    // further number given this shape would land there too. The history bit comes from the store
    // here and is not forced as in CautionAndEvent.
    if (number == ENetworkEventNum::FanTrap)
        return bits | m_store->RegistNetworkEventInfoListFanTrap(mac, number, port, value);
    return bits | m_store->RegistNetworkEventInfoListLoopTrap(mac, number, port);
}

// Two numbers are in play: ended names the caution to remove on this port, number is the report
// written to the history. The report is recorded even if no such caution was open, so the answer
// is then 4, and 6 if the removal answers 2.
quint32 CNetworkEventHandlers::EndsOther(const QByteArray &mac, quint32 ended, quint32 number, quint32 port,
                                         quint32 value)
{
    const quint32 bits = m_store->DeleteNetworkCautionInfoListCmn(mac, ended, port);
    m_store->RegistNetworkEventInfoListCmn(mac, number, port, value, 0);
    return bits | kEventsChanged;
}

// ---- Switch traps ----

quint32 CNetworkEventHandlers::UpdateEventLoopTrap(const QByteArray &mac, quint32 number, quint32 port, quint32 value)
{
    // The port is marked as looped before the caution and the history entry are made; the answer
    // carries the bits of those two lists.
    UpdateNetworkStatusPortLoop(mac, number, port, value, true);
    return CautionAndMergedEvent(mac, number, port, value);
}

quint32 CNetworkEventHandlers::UpdateEventPoeTrapOverCurrent(const QByteArray &mac, quint32 number, quint32 port,
                                                             quint32 value)
{
    // Display-off: the message area does not list it, the re-check still tests it.
    const quint32 bits = m_store->RegistNetworkCautionInfoList1Port1Row(mac, number, port, value, 0, true, QByteArray());
    // No history bit is added here; the answer is made only of what the two registrations report.
    return bits | m_store->RegistNetworkEventInfoList1Port1Row(mac, number, port);
}

quint32 CNetworkEventHandlers::UpdateEventPoeTrapOverSupply(const QByteArray &mac, quint32 number, quint32 port,
                                                            quint32 value)
{
    quint32 bits = 0;
    // Model 0 stands in when there is no context, so the catalog is still asked and decides on
    // that value.
    const int model = m_context ? m_context->GetModelNameType(mac) : 0;
    // The catalog decides per model whether a caution is raised. The history entry below is
    // written in either case, so a model without the notice still leaves a trace.
    if (CAddDeviceInfoManager::getInstance()->getEnableNotifyPoeTrapOverSupply(static_cast<EModelNameType>(model)))
        bits |= m_store->RegistNetworkCautionInfoList1Port1Row(mac, number, port, value, 0, false, QByteArray());
    return bits | m_store->RegistNetworkEventInfoList1Port1Row(mac, number, port);
}

// A link coming up leaves no caution or history entry. It only asks the context to refresh the
// model details and this switch's terminal data, and answers 0 so the caller has nothing to
// notify.
quint32 CNetworkEventHandlers::UpdateEventLinkUpTrap(const QByteArray &mac, quint32, quint32, quint32)
{
    if (m_context) {
        m_context->ForceUpdateModelDetailInfo();
        m_context->NotifyTermConnectInfoForceUpdateRequest(mac, 3000);
    }
    return 0;
}

// Unlike link-up, this asks for the terminal data only and leaves the model details alone.
quint32 CNetworkEventHandlers::UpdateEventLinkDownTrap(const QByteArray &mac, quint32, quint32, quint32)
{
    if (m_context)
        m_context->NotifyTermConnectInfoForceUpdateRequest(mac, 0);
    return 0;
}

// Start and end of the condition both come through this one call, told apart by level (1 over, 0
// no longer). That is why this number needs no clearing handler that does work.
quint32 CNetworkEventHandlers::UpdateEventPoeSupplyOver(const QByteArray &mac, quint32 number, quint32 port,
                                                        quint32 value, quint32 level)
{
    return m_store->RegistNetworkStatusPoeSupplyLevel(mac, number, port, value, level);
}

// The same path for the total supply, but with its own store call; swapping the two would file the
// level under the wrong condition.
quint32 CNetworkEventHandlers::UpdateEventPoeSupplyTotalOver(const QByteArray &mac, quint32 number, quint32 port,
                                                             quint32 value, quint32 level)
{
    return m_store->RegistNetworkStatusPoeMaxSupplyLevel(mac, number, port, value, level);
}
