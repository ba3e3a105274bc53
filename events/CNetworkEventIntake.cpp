// The event intake and the handlers of the switch traps and the file conditions.

#include "CNetworkEventHandlers.h"

#include "ENetworkEventNum.h"

#include "catalog/CAddDeviceInfoManager.h"
#include "common/QvzLog.h"

#include <cstring>

namespace {

constexpr quint32 kEventsChanged = 4;

// EModelType values the switch-only numbers accept.
constexpr int kManagedSwitch = 0;
constexpr int kAccessPoint = 2;

bool IsNoDevice(const QByteArray &mac)
{
    return mac.size() == 6 && mac == QByteArray(6, '\0');
}

quint64 SafeModeWord(const StEventData &event)
{
    quint64 word = 0;
    memcpy(&word, event.eventData, sizeof word);
    return word;
}

} // namespace

CNetworkEventHandlers::CNetworkEventHandlers(CNetworkEventStore *store, IQvzEventContext *context)
    : m_store(store), m_context(context)
{
}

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
    if (!m_context)
        return 0;
    // Only the exact six zero bytes belong to no device; anything else must be in the tree.
    if (!IsNoDevice(mac) && !m_context->IsTreeDevice(mac))
        return 0;
    const int kind = m_context->GetModelType(mac);
    if (IsSwitchEventNumber(number) && kind != kManagedSwitch && kind != kAccessPoint)
        return 0;
    if (IsSystemMonitoringEventNumber(number))
        return UpdateEventSystemMonitorintStatusTrap(mac, number, event);
    if (number >= ENetworkEventNum::SystemMonitoring)
        return 0;

    using E = ENetworkEventNum;
    switch (number) {
    case E::FanTrap:
        return UpdateEventFanTrap(mac, number, port, value);
    case E::LoopTrap:
        return UpdateEventLoopTrap(mac, number, port, value);
    case E::PoeTrapTerminate:
        UpdateEventPoeTrapTerminate(mac, number, port, value);
        return kEventsChanged;
    case E::PoeTrapSupply0:
        return UpdateEventPoeTrapSupply0(mac, number, port, value);
    case E::PoeTrapSupply1:
        return UpdateEventPoeTrapSupply1(mac, number, port, value);
    case E::PoeTrapSupply2:
        return UpdateEventPoeTrapSupply2(mac, number, port, value);
    case E::PoeTrapSupply3:
        return UpdateEventPoeTrapSupply3(mac, number, port, value);
    case E::PoeTrapSupply4:
        return UpdateEventPoeTrapSupply4(mac, number, port, value);
    case E::PoeTrapClassFailure:
        UpdateEventPoeTrapClassFailure(mac, number, port, value);
        return kEventsChanged;
    case E::PoeTrapForcedTerminate:
        UpdateEventPoeTrapForcedTerminate(mac, number, port, value);
        return kEventsChanged;
    case E::PoeTrapOverCurrent:
        return UpdateEventPoeTrapOverCurrent(mac, number, port, value);
    case E::PoeTrapOverSupply:
        return UpdateEventPoeTrapOverSupply(mac, number, port, value);
    case E::PoeTrapOverTemp:
        UpdateEventPoeTrapOverTemp(mac, number, port, value);
        return kEventsChanged;
    case E::PoeTrapFanLock:
        UpdateEventPoeTrapFanLock(mac, number, port, value);
        return kEventsChanged;
    case E::PoeTrapPowerFailure:
        UpdateEventPoeTrapPowerFailure(mac, number, port, value);
        return kEventsChanged;
    case E::PoeContTrapOverTemp:
        return UpdateEventPoeContTrapOverTemp(mac, number, port, value);
    case E::PoeContTrapPowerFailure:
        return UpdateEventPoeContTrapPowerFailure(mac, number, port, value);
    case E::PoeContTrapOverSupply:
        return UpdateEventPoeContTrapOverSupply(mac, number, port, value);
    case E::BkupTrapBlocking:
        return UpdateEventBkupTrapBlocking(mac, number, port, value);
    case E::BkupTrapActive:
        return UpdateEventBkupTrapActive(mac, number, port, value);
    case E::LinkUpTrap:
        UpdateEventLinkUpTrap(mac, number, port, value);
        return 0;
    case E::LinkDownTrap:
        UpdateEventLinkDownTrap(mac, number, port, value);
        return 0;
    case E::SnapMatchOk:
        UpdateEventSnapMatchOk(mac, number, port, value);
        return kEventsChanged;
    case E::SnapMatchPortUnMatch:
        return UpdateEventSnapMatchPortUnMatch(mac, number, port, value);
    case E::SnapMatchModelUnMatch:
        return UpdateEventSnapMatchModelUnMatch(mac, number, port, value);
    case E::SnapMatchUnknow:
        return UpdateEventSnapMatchUnknow(mac, number, port, value);
    case E::SnapMathcLack:
        return UpdateEventSnapMathcLack(mac, number, port, value);
    case E::SnapFileNone:
        return UpdateEventSnapFileNone(mac, number, port, value);
    case E::SnapFileCreateStart:
        UpdateEventSnapFileCreateStart(mac, number, port, value);
        return kEventsChanged;
    case E::SnapFileComplete:
        UpdateEventSnapFileComplete(mac, number, port, value);
        return kEventsChanged;
    case E::SnapFileCreateStop:
        UpdateEventSnapFileCreateStop(mac, number, port, value);
        return kEventsChanged;
    case E::SnapFileCreateFail:
        UpdateEventSnapFileCreateFail(mac, number, port, value);
        return kEventsChanged;
    case E::SnapFileReadFormatFail:
        return UpdateEventSnapFileReadFormatFail(mac, number, port, value);
    case E::SnapFileReadIllegalValue:
        return UpdateEventSnapFileReadIllegalValue(mac, number, port, value);
    case E::SnapFileReadOverlapValue:
        return UpdateEventSnapFileReadOverlapValue(mac, number, port, value);
    case E::LabelFileReadFormatFail:
        return UpdateEventLabelFileReadFormatFail(mac, number, port, value);
    case E::LabelFileReadIllegalValue:
        return UpdateEventLabelFileReadIllegalValue(mac, number, port, value);
    case E::LabelFileReadOverlapValue:
        return UpdateEventLabelFileReadOverlapValue(mac, number, port, value);
    case E::DanteWordClkUnlocked:
        return UpdateEventDanteWordClkUnlocked(mac, number, port, value);
    case E::DanteWordClkLocked:
        return UpdateEventDanteWordClkLocked(mac, number, port, value);
    case E::DantePrimaryNoneActive:
        return UpdateEventDantePrimaryNoneActive(mac, number, port, value, event);
    case E::DanteSecondaryNoneActive:
        return UpdateEventDanteSecondaryNoneActive(mac, number, port, value, event);
    case E::DantePrimaryActive:
        return UpdateEventDantePrimaryActive(mac, number, port, value, event);
    case E::DanteSecondaryActive:
        return UpdateEventDanteSecondaryActive(mac, number, port, value, event);
    case E::DanteSafemode:
        UpdateEventDanteSafemode(mac, E::DanteSafemode, port, value, event);
        return kEventsChanged;
    case E::SfpRecvUnder:
        return UpdateEventSfpRecvUnder(mac, number, port, value, event);
    case E::SfpRecvOver:
        return UpdateEventSfpRecvOver(mac, number, port, value, event);
    case E::SfpRecvNormal:
        return UpdateEventSfpRecvNormal(mac, number, port, value, event);
    case E::QosRecvHi:
        return UpdateEventQosRecvHi(mac, number, port, value, event);
    case E::QosRecvOver:
        return UpdateEventQosRecvOver(mac, number, port, value, event);
    case E::QosRecvNormal:
        return UpdateEventQosRecvNormal(mac, number, port, value, event);
    case E::PoeTrapOverGuardBand:
        UpdateEventPoeTrapOverGuardBand(mac, number, port, value);
        return kEventsChanged;
    case E::PingDetectedDown:
        return terminalMac.isEmpty() ? 0 : UpdateEventPingDetectedDown(mac, number, port, value, terminalMac);
    case E::PingDetectedUp:
        return terminalMac.isEmpty() ? 0 : UpdateEventPingDetectedUp(mac, number, port, value, terminalMac);
    case E::PoeSupplyStopped:
        return terminalMac.isEmpty() ? 0 : UpdateEventPoeSupplyStopped(mac, number, port, value, terminalMac);
    case E::PoeSupplyStarted:
        return terminalMac.isEmpty() ? 0 : UpdateEventPoeSupplyStarted(mac, number, port, value, terminalMac);
    case E::StackInfoTrap:
        return UpdateEventStackInfo(mac);
    case E::PoeTrapSupply5:
        return UpdateEventPoeTrapSupply5(mac, number, port, value);
    case E::PoeTrapSupply6:
        return UpdateEventPoeTrapSupply6(mac, number, port, value);
    case E::PoeTrapSupply7:
        return UpdateEventPoeTrapSupply7(mac, number, port, value);
    case E::PoeTrapSupply8:
        return UpdateEventPoeTrapSupply8(mac, number, port, value);
    case E::VrmpMasterDuplicateDetect:
        return UpdateVrmpMasterDuplicateDetect(mac, number, port, event);
    case E::VrmpMasterDuplicateResolve:
        return UpdateVrmpMasterDuplicateResolve(mac, number, port, event);
    case E::DanteInputflowChanged:
        return UpdateInternalEventDanteInputflowChanged(mac, number, port, value, event);
    case E::DanteOutputflowChanged:
        return UpdateInternalEventDanteOutputflowChanged(mac, number, port, value, event);
    case E::DanteSampleRateChanged:
        return UpdateInternalEventDanteSampleRateChanged(mac, number, port, value, event);
    case E::DanteBitDepthChanged:
        return UpdateInternalEventDanteBitDepthChanged(mac, number, port, value, event);
    case E::DanteModeChanged:
        return UpdateInternalEventDanteModeChanged(mac, number, port, value, event);
    case E::DanteClockChanged:
        return UpdateInternalEventDanteClockChanged(mac, number, port, value, event);
    case E::DantePullStatusChanged:
        return UpdateInternalEventDantePullStatusChanged(mac, number, port, value, event);
    case E::DanteSafeChanged:
        if (SafeModeWord(event) != 1)
            return 0;
        UpdateEventDanteSafemode(mac, E::DanteSafemode, port, value, event);
        return kEventsChanged;
    default:
        // 0, 31 (the snapshot save registers it itself), 54, 55, 60, 61, the latency
        // notice and every number without a handler.
        return 0;
    }
}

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
    return 0;
}

// ---- Shapes ----

quint32 CNetworkEventHandlers::EventOnly(const QByteArray &mac, quint32 number, quint32 port, quint32 value)
{
    m_store->RegistNetworkEventInfoListCmn(mac, number, port, value, 0);
    return kEventsChanged;
}

quint32 CNetworkEventHandlers::CautionOnly(const QByteArray &mac, quint32 number, quint32 port, quint32 value)
{
    return m_store->RegistNetworkCautionInfoListCmn(mac, number, port, value, 0);
}

quint32 CNetworkEventHandlers::CautionAndEvent(const QByteArray &mac, quint32 number, quint32 port, quint32 value)
{
    const quint32 bits = m_store->RegistNetworkCautionInfoListCmn(mac, number, port, value, 0);
    m_store->RegistNetworkEventInfoListCmn(mac, number, port, value, 0);
    return bits | kEventsChanged;
}

quint32 CNetworkEventHandlers::CautionAndMergedEvent(const QByteArray &mac, quint32 number, quint32 port,
                                                     quint32 value)
{
    const quint32 bits = m_store->RegistNetworkCautionInfoListCmn(mac, number, port, value, 0);
    if (number == ENetworkEventNum::FanTrap)
        return bits | m_store->RegistNetworkEventInfoListFanTrap(mac, number, port, value);
    return bits | m_store->RegistNetworkEventInfoListLoopTrap(mac, number, port);
}

quint32 CNetworkEventHandlers::EndsOther(const QByteArray &mac, quint32 ended, quint32 number, quint32 port,
                                         quint32 value)
{
    const quint32 bits = m_store->DeleteNetworkCautionInfoListCmn(mac, ended, port);
    m_store->RegistNetworkEventInfoListCmn(mac, number, port, value, 0);
    return bits | kEventsChanged;
}

// ---- Switch traps ----

quint32 CNetworkEventHandlers::UpdateEventNone(const QByteArray &, quint32, quint32, quint32)
{
    return 0;
}

quint32 CNetworkEventHandlers::UpdateEventFanTrap(const QByteArray &mac, quint32 number, quint32 port, quint32 value)
{
    return CautionAndMergedEvent(mac, number, port, value);
}

quint32 CNetworkEventHandlers::UpdateEventLoopTrap(const QByteArray &mac, quint32 number, quint32 port, quint32 value)
{
    UpdateNetworkStatusPortLoop(mac, number, port, value, true);
    return CautionAndMergedEvent(mac, number, port, value);
}

#define QVZ_EVENT_HANDLER(Name, Body)                                                                                 \
    quint32 CNetworkEventHandlers::Name(const QByteArray &mac, quint32 number, quint32 port, quint32 value)          \
    {                                                                                                                 \
        return Body;                                                                                                  \
    }

QVZ_EVENT_HANDLER(UpdateEventPoeTrapTerminate, EventOnly(mac, number, port, value))
QVZ_EVENT_HANDLER(UpdateEventPoeTrapClassFailure, EventOnly(mac, number, port, value))
QVZ_EVENT_HANDLER(UpdateEventPoeTrapForcedTerminate, EventOnly(mac, number, port, value))
QVZ_EVENT_HANDLER(UpdateEventPoeTrapOverTemp, EventOnly(mac, number, port, value))
QVZ_EVENT_HANDLER(UpdateEventPoeTrapFanLock, EventOnly(mac, number, port, value))
QVZ_EVENT_HANDLER(UpdateEventPoeTrapPowerFailure, EventOnly(mac, number, port, value))
QVZ_EVENT_HANDLER(UpdateEventSnapMatchOk, EventOnly(mac, number, port, value))
QVZ_EVENT_HANDLER(UpdateEventSnapFileCreateStart, EventOnly(mac, number, port, value))
QVZ_EVENT_HANDLER(UpdateEventSnapFileComplete, EventOnly(mac, number, port, value))
QVZ_EVENT_HANDLER(UpdateEventSnapFileCreateStop, EventOnly(mac, number, port, value))
QVZ_EVENT_HANDLER(UpdateEventSnapFileCreateFail, EventOnly(mac, number, port, value))

QVZ_EVENT_HANDLER(UpdateEventSnapFileNone, CautionOnly(mac, number, port, value))
QVZ_EVENT_HANDLER(UpdateEventSnapFileReadFormatFail, CautionOnly(mac, number, port, value))
QVZ_EVENT_HANDLER(UpdateEventSnapFileReadIllegalValue, CautionOnly(mac, number, port, value))
QVZ_EVENT_HANDLER(UpdateEventSnapFileReadOverlapValue, CautionOnly(mac, number, port, value))
QVZ_EVENT_HANDLER(UpdateEventLabelFileReadFormatFail, CautionOnly(mac, number, port, value))
QVZ_EVENT_HANDLER(UpdateEventLabelFileReadIllegalValue, CautionOnly(mac, number, port, value))
QVZ_EVENT_HANDLER(UpdateEventLabelFileReadOverlapValue, CautionOnly(mac, number, port, value))

QVZ_EVENT_HANDLER(UpdateEventBkupTrapBlocking, CautionAndEvent(mac, number, port, value))
QVZ_EVENT_HANDLER(UpdateEventSnapMatchPortUnMatch, CautionAndEvent(mac, number, port, value))
QVZ_EVENT_HANDLER(UpdateEventSnapMatchModelUnMatch, CautionAndEvent(mac, number, port, value))
QVZ_EVENT_HANDLER(UpdateEventSnapMatchUnknow, CautionAndEvent(mac, number, port, value))
QVZ_EVENT_HANDLER(UpdateEventSnapMathcLack, CautionAndEvent(mac, number, port, value))

QVZ_EVENT_HANDLER(UpdateEventPoeContTrapOverTemp, CautionAndMergedEvent(mac, number, port, value))
QVZ_EVENT_HANDLER(UpdateEventPoeContTrapPowerFailure, CautionAndMergedEvent(mac, number, port, value))
QVZ_EVENT_HANDLER(UpdateEventPoeContTrapOverSupply, CautionAndMergedEvent(mac, number, port, value))

// A supply start of any class ends the port's over-supply condition.
QVZ_EVENT_HANDLER(UpdateEventPoeTrapSupply0, EndsOther(mac, ENetworkEventNum::PoeTrapOverSupply, number, port, value))
QVZ_EVENT_HANDLER(UpdateEventPoeTrapSupply1, EndsOther(mac, ENetworkEventNum::PoeTrapOverSupply, number, port, value))
QVZ_EVENT_HANDLER(UpdateEventPoeTrapSupply2, EndsOther(mac, ENetworkEventNum::PoeTrapOverSupply, number, port, value))
QVZ_EVENT_HANDLER(UpdateEventPoeTrapSupply3, EndsOther(mac, ENetworkEventNum::PoeTrapOverSupply, number, port, value))
QVZ_EVENT_HANDLER(UpdateEventPoeTrapSupply4, EndsOther(mac, ENetworkEventNum::PoeTrapOverSupply, number, port, value))
QVZ_EVENT_HANDLER(UpdateEventPoeTrapSupply5, EndsOther(mac, ENetworkEventNum::PoeTrapOverSupply, number, port, value))
QVZ_EVENT_HANDLER(UpdateEventPoeTrapSupply6, EndsOther(mac, ENetworkEventNum::PoeTrapOverSupply, number, port, value))
QVZ_EVENT_HANDLER(UpdateEventPoeTrapSupply7, EndsOther(mac, ENetworkEventNum::PoeTrapOverSupply, number, port, value))
QVZ_EVENT_HANDLER(UpdateEventPoeTrapSupply8, EndsOther(mac, ENetworkEventNum::PoeTrapOverSupply, number, port, value))
QVZ_EVENT_HANDLER(UpdateEventBkupTrapActive, EndsOther(mac, ENetworkEventNum::BkupTrapBlocking, number, port, value))

#undef QVZ_EVENT_HANDLER

quint32 CNetworkEventHandlers::UpdateEventPoeTrapOverCurrent(const QByteArray &mac, quint32 number, quint32 port,
                                                             quint32 value)
{
    // Display-off: the message area does not list it, the re-check still tests it.
    const quint32 bits = m_store->RegistNetworkCautionInfoList1Port1Row(mac, number, port, value, 0, true, QByteArray());
    return bits | m_store->RegistNetworkEventInfoList1Port1Row(mac, number, port);
}

quint32 CNetworkEventHandlers::UpdateEventPoeTrapOverSupply(const QByteArray &mac, quint32 number, quint32 port,
                                                            quint32 value)
{
    quint32 bits = 0;
    const int model = m_context ? m_context->GetModelNameType(mac) : 0;
    if (CAddDeviceInfoManager::getInstance()->getEnableNotifyPoeTrapOverSupply(static_cast<EModelNameType>(model)))
        bits |= m_store->RegistNetworkCautionInfoList1Port1Row(mac, number, port, value, 0, false, QByteArray());
    return bits | m_store->RegistNetworkEventInfoList1Port1Row(mac, number, port);
}

quint32 CNetworkEventHandlers::UpdateEventLinkUpTrap(const QByteArray &mac, quint32, quint32, quint32)
{
    if (m_context) {
        m_context->ForceUpdateModelDetailInfo();
        m_context->NotifyTermConnectInfoForceUpdateRequest(mac, 3000);
    }
    return 0;
}

quint32 CNetworkEventHandlers::UpdateEventLinkDownTrap(const QByteArray &mac, quint32, quint32, quint32)
{
    if (m_context)
        m_context->NotifyTermConnectInfoForceUpdateRequest(mac, 0);
    return 0;
}

quint32 CNetworkEventHandlers::UpdateEventPoeSupplyOver(const QByteArray &mac, quint32 number, quint32 port,
                                                        quint32 value, quint32 level)
{
    return m_store->RegistNetworkStatusPoeSupplyLevel(mac, number, port, value, level);
}

quint32 CNetworkEventHandlers::UpdateEventPoeSupplyTotalOver(const QByteArray &mac, quint32 number, quint32 port,
                                                             quint32 value, quint32 level)
{
    return m_store->RegistNetworkStatusPoeMaxSupplyLevel(mac, number, port, value, level);
}
