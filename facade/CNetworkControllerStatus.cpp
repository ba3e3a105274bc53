// Status reads of the facade: forwarders to the engine's reads, the energy-saving write
// that survives its own time-out, the wireless modules of an access point and the PoE
// supply of one port.

#include "CNetworkController.h"

#include "common/QvzWindowWait.h"
#include "catalog/CAddDeviceInfoManager.h"
#include "common/QvzLog.h"
#include "common/QvzResult.h"
#include "common/QvzTiming.h"

#include <chrono>
#include <cstring>
#include <thread>

// Answers questions about one switch, named by its MAC address, mostly by handing the call to the
// engine held in m_winPcapController and returning its result code unchanged. Four methods add
// logic of their own: SetEnergySaving turns a time-out into success after a pause,
// GetWirelessApEnable combines two reads, and SetPoeSupply picks its command from the model's
// supply type, which it finds through ModelNameType. GetPortTraffic sends nothing; it searches a
// list of port records the caller already has. Without a registry or a MAC, ModelNameType answers
// MODELNAME_TERMINAL instead of failing.
int CNetworkController::ModelNameType(const unsigned char *mac)
{
    if (!m_modelRegistry || !mac)
        return MODELNAME_TERMINAL;
    return m_modelRegistry->GetModelNameType(mac);
}

quint32 CNetworkController::GetSystemName(const unsigned char *mac, char *buffer, int length)
{
    return m_winPcapController.FunctionRequestGetSystemName(mac, buffer, length);
}

quint32 CNetworkController::GetMacAddr(const unsigned char *mac, char *buffer, int length)
{
    return m_winPcapController.FunctionRequestGetMacAddress(mac, buffer, length);
}

quint32 CNetworkController::GetSerialNumber(const unsigned char *mac, char *buffer, int length)
{
    return m_winPcapController.FunctionRequestGetSerialNumber(mac, buffer, length);
}

quint32 CNetworkController::GetFirmwareRevision(const unsigned char *mac, char *buffer, int length,
                                                bool letThroughWhenIdle)
{
    return m_winPcapController.FunctionRequestGetFirmwareRevision(mac, buffer, length, letThroughWhenIdle);
}

quint32 CNetworkController::GetEnergySaving(const unsigned char *mac, int *value)
{
    // Read and write share one engine call; the access constant alone tells them apart.
    return m_winPcapController.FunctionRequestEnergySaving(mac, SWITCH_ACCESS_GET, value);
}

quint32 CNetworkController::SetEnergySaving(const unsigned char *mac, int *value)
{
    const quint32 rc = m_winPcapController.FunctionRequestEnergySaving(mac, SWITCH_ACCESS_SET, value);
    // Only a time-out is taken as the expected outcome of the write; any other code, 0 included,
    // goes straight back without the pause.
    if (rc != QVZ_ERR_NTWK_TIMEOUT)
        return rc;
    // The switch drops its link while it applies the setting, so no reply comes; give it
    // time to come back before anything else is asked of it.
    qCDebug(lcFacade, "[Set]EnergySaving Timeout Detected. 2sec Sleep.");
    QvzWindowWait::Note("energy saving settle", QvzTiming::Ms(QvzTiming::EnergySavingSettle));
    // This blocks the calling thread for the whole settle time.
    std::this_thread::sleep_for(std::chrono::milliseconds(QvzTiming::Ms(QvzTiming::EnergySavingSettle)));
    // The caller sees success although no reply confirmed the setting.
    return 0;
}

quint32 CNetworkController::GetFanStatus(const unsigned char *mac, int *out)
{
    return m_winPcapController.FunctionRequestGetStatusFan(mac, out);
}

quint32 CNetworkController::GetFanRpm(const unsigned char *mac, int fan, int *out)
{
    return m_winPcapController.FunctionRequestGetStatusFanRpm(mac, fan, out);
}

quint32 CNetworkController::GetTemperature(const unsigned char *mac, int *out)
{
    return m_winPcapController.FunctionRequestGetStatusPoeTemperature(mac, out);
}

quint32 CNetworkController::GetPortSpeed(const unsigned char *mac, int port, int *out)
{
    return m_winPcapController.FunctionRequestGetStatusPortSpeed(mac, port, out);
}

quint32 CNetworkController::GetPortTxTraffic(const unsigned char *mac, int port, quint64 *out)
{
    return m_winPcapController.FunctionRequestGetStatusCounterOctetTx(mac, port, out);
}

quint32 CNetworkController::GetPortRxTraffic(const unsigned char *mac, int port, quint64 *out)
{
    return m_winPcapController.FunctionRequestGetStatusCounterOctetRx(mac, port, out);
}

quint32 CNetworkController::GetLoopStatus(const unsigned char *mac, int port, int *out)
{
    return m_winPcapController.FunctionRequestGetStatusLoopDetectPort(mac, port, out);
}

quint32 CNetworkController::GetPoeStatus(const unsigned char *mac, int port, int *out)
{
    return m_winPcapController.FunctionRequestGetStatusPoeState(mac, port, out);
}

quint32 CNetworkController::GetBackupPortStatus(const unsigned char *mac, int port, int *out)
{
    return m_winPcapController.FunctionRequestGetStatusRoutebackupPort(mac, port, out);
}

quint32 CNetworkController::GetPoeSupplyStatus(const unsigned char *mac, int port, int *out)
{
    return m_winPcapController.FunctionRequestGetStatusPoeSupply(mac, port, out);
}

quint32 CNetworkController::GetPoeSupplyDetailStatus(const unsigned char *mac, int port, double *out)
{
    return m_winPcapController.FunctionRequestGetStatusPoeSupplyDetail(mac, port, out);
}

quint32 CNetworkController::GetPoeConnectDeviceClass(const unsigned char *mac, int port, int *out)
{
    return m_winPcapController.FunctionRequestGetStatusPoeDetectClass(mac, port, out);
}

quint32 CNetworkController::GetStatusPortSfpRxPower(const unsigned char *mac, int port, int *out)
{
    return m_winPcapController.FunctionRequestGetStatusPortSfpRxPower(mac, port, out);
}

quint32 CNetworkController::GetStatusComboPort(const unsigned char *mac, int port, int *out)
{
    return m_winPcapController.FunctionRequestGetStatusComboPort(mac, port, out);
}

quint32 CNetworkController::GetLingAggregationType(const unsigned char *mac, int *out)
{
    return m_winPcapController.GetLingAggregationType(mac, out);
}

// A module counts as in use only when it is enabled and its bandwidth reads above 0, so an enabled
// module with bandwidth 0 gives enabled true and inUse false.
quint32 CNetworkController::GetWirelessApEnable(const unsigned char *mac, int module, bool *inUse, bool *enabled)
{
    // inUse must be given, while enabled may be null when the caller does not need it.
    if (!inUse)
        return QVZ_ERR_PARAM;
    // Cleared before the first request so that a failed read leaves false here. inUse is not
    // touched on failure, so callers must check the return code first.
    if (enabled)
        *enabled = false;
    bool on = false;
    quint32 rc = m_winPcapController.FunctionRequestGetAirlinkEnable(mac, module, &on);
    if (rc != 0)
        return rc;
    // Stored before the bandwidth read, so it holds the real answer even if that second read
    // fails.
    if (enabled)
        *enabled = on;
    // A disabled module is settled without the second request.
    if (!on) {
        *inUse = false;
        return 0;
    }
    int bandwidth = 0;
    rc = m_winPcapController.FunctionRequestGetAirlinkBandWidth(mac, module, &bandwidth);
    if (rc != 0)
        return rc;
    *inUse = bandwidth > 0;
    return 0;
}

quint32 CNetworkController::SetPoeSupply(const unsigned char *mac, int port, int request)
{
    enum { StartAfterDiscovery = 0, Stop = 1, StartAgain = 2 };
    if (request != StartAfterDiscovery && request != Stop && request != StartAgain)
        return QVZ_ERR_PARAM;
    // A null MAC does not stop here: it is looked up as a terminal, and the supply type listed for
    // that decides what follows.
    const int supplyType =
        CAddDeviceInfoManager::getInstance()->getSupplyType(static_cast<EModelNameType>(ModelNameType(mac)));
    switch (supplyType) {
    case 1:
        // Supply is started and stopped by command; a new switch is started explicitly.
        if (request == Stop)
            return m_winPcapController.FunctionRequestExecStopPoeSupply(mac, port);
        // StartAfterDiscovery and StartAgain both end up here.
        return m_winPcapController.FunctionRequestExecStartPoeSupply(mac, port);
    case 2:
        // Supply follows the port's PoE class: class 0 stops it, the default class restores it.
        if (request == StartAfterDiscovery)
            return 0;
        // StartAfterDiscovery has already returned, so the comparison passes 1 for StartAgain and
        // 0 for Stop.
        return m_winPcapController.FunctionRequestSetPoeClass(mac, port, request == StartAgain, 0);
    case 3:
        // These switches supply by themselves once found.
        if (request == StartAfterDiscovery)
            return 0;
        if (request == Stop)
            return m_winPcapController.FunctionRequestExecStopPoeSupply(mac, port);
        return m_winPcapController.FunctionRequestExecStartPoeSupply(mac, port);
    default:
        // A model with any other supply type gets the same code as a bad request, and nothing is
        // sent.
        return QVZ_ERR_PARAM;
    }
}

quint32 CNetworkController::SetJXQ4610FactoryLED(eFactTest_LedPattern pattern, const unsigned char *mac)
{
    return m_winPcapController.FunctionRequestSetJXQ4610FactoryLED(pattern, mac);
}

namespace {

// Takes the first eight bytes of the value as a signed number in the host's byte order. The copy
// avoids reading through a pointer that may be misaligned for a qint64.
qint64 IntegerOf(const ExtFuncStdValue &value)
{
    qint64 integer = 0;
    memcpy(&integer, value.value, sizeof integer);
    return integer;
}

} // namespace

// Walks records, units, ports and counters down to the two octet counters of one port. The port
// number runs across all units, so it is first split into a unit and a port within that unit.
int CNetworkController::GetPortTraffic(std::list<stStatusPortAllV2AttributeId4Rep> *list, unsigned port,
                                       unsigned long long *transmitted, unsigned long long *received, int stackMode)
{
    if (!list || !transmitted || !received)
        return QVZ_ERR_PARAM;
    // Each unit owns 200 port numbers; port 0 falls into the first, anything beyond
    // the fourth matches nothing.
    int group = 5;
    unsigned portInUnit = 0;
    if (port <= 800) {
        // Subtracting 1 first keeps port 200 in the first unit and 400 in the second. Port 201
        // gives group 2 and port 1 within it; port 800 gives group 4 and port 200.
        group = port <= 200 ? 1 : static_cast<int>((port - 1) / 200) + 1;
        portInUnit = port - 200u * static_cast<unsigned>(group - 1);
    }
    // A stacked switch numbers its units from 2 in these replies.
    const qint64 unitWanted = stackMode == 2 ? group + 1 : group;

    bool foundTx = false;
    bool foundRx = false;
    // The search does not stop at the first match, so if a counter appears twice the later value
    // wins.
    for (const stStatusPortAllV2AttributeId4Rep &record : *list) {
        for (const stStatusPortALLV2Id4SEQ1 &unit : record.units) {
            if (IntegerOf(unit.unitNumber) != unitWanted)
                continue;
            for (const stStatusPortALLV2Id4SEQ2 &entry : unit.ports) {
                if (IntegerOf(entry.portNumber) != static_cast<qint64>(portInUnit))
                    continue;
                for (const stStatusPortALLV2Id4SEQ3 &counter : entry.counters) {
                    const qint64 kind = IntegerOf(counter.counterKind);
                    // Kind 4 fills the transmitted count and kind 3 the received one; other kinds
                    // are passed over.
                    if (kind == 4) {
                        *transmitted = static_cast<unsigned long long>(IntegerOf(counter.counterValue));
                        foundTx = true;
                    } else if (kind == 3) {
                        *received = static_cast<unsigned long long>(IntegerOf(counter.counterValue));
                        foundRx = true;
                    }
                }
            }
        }
    }
    // Both counters must be found. On -1 one output may already hold a new value while the other
    // keeps what the caller had in it.
    return foundTx && foundRx ? 0 : -1;
}
