// The extended-function operations of the device-access facade.

#include "CNetworkController.h"

#include "common/QvzWindowWait.h"
#include "common/QvzLog.h"
#include "common/QvzResult.h"
#include "common/QvzTiming.h"

#include <thread>

// Checks the caller's pointers, passes the request to m_winPcapController and hands the engine's
// result code back. List and record reads have engine requests of their own, while the system-wide
// on/off values share ExtendedFunctionRequestSingleElement, told apart by an element name and an
// access code. Nothing is kept between calls here, so results live in the caller's list, record or
// int. SetFlowControlSystemUse is the exception to plain forwarding: it turns a timeout into
// success after a pause.
quint32 CNetworkController::GetVlanPortVlanAll(const unsigned char *mac, std::list<stVlanPortVlanAllRep> *list)
{
    if (!mac || !list)
        return QVZ_ERR_PARAM;
    return m_winPcapController.ExtendedFunctionRequestGetVlanPortVlanAll(mac, list);
}

quint32 CNetworkController::GetSettingInfo(const unsigned char *mac, std::list<stSettingInfoRep> *list)
{
    if (!mac || !list)
        return QVZ_ERR_PARAM;
    return m_winPcapController.ExtendedFunctionRequestGetSettingInfo(mac, list);
}

quint32 CNetworkController::GetStackInfo(const unsigned char *mac, std::list<stStackInfoRep> *list)
{
    if (!mac || !list)
        return QVZ_ERR_PARAM;
    return m_winPcapController.ExtendedFunctionRequestGetStackInfo(mac, list);
}

// Only the pointers are tested; request goes on as given. It stands after the list here but before
// it in GetStatusPeripheralAll.
quint32 CNetworkController::GetStatusPortAll(const unsigned char *mac, std::list<stStatusPortAllRep> *list,
                                             StatusPortAllReq request)
{
    if (!mac || !list)
        return QVZ_ERR_PARAM;
    return m_winPcapController.ExtendedFunctionRequestGetStatusPortAll(mac, list, request);
}

quint32 CNetworkController::GetStatusPortAllV2AttributeID4(const unsigned char *mac,
                                                           std::list<stStatusPortAllV2AttributeId4Rep> *list,
                                                           StatusPortAllV2AttrbuteID4Req request)
{
    if (!mac || !list)
        return QVZ_ERR_PARAM;
    return m_winPcapController.ExtendedFunctionRequestGetStatusPortAllV2AttributeId4(mac, list, request);
}

quint32 CNetworkController::GetStatusPeripheralAll(const unsigned char *mac, StatusPeripheralAllReq request,
                                                   std::list<stStatusPeripheralAllRep> *list)
{
    if (!mac || !list)
        return QVZ_ERR_PARAM;
    return m_winPcapController.ExtendedFunctionRequestGetStatusPeripheralAll(mac, request, list);
}

quint32 CNetworkController::GetStatusVrmpInfo(const unsigned char *mac, stStatusVrmpInfoRep *record)
{
    if (!mac || !record)
        return QVZ_ERR_PARAM;
    return m_winPcapController.ExtendedFunctionRequestGetStatusVrmpInfo(mac, record);
}

// The element name selects the setting and has to be spelled the same in the getter and the
// setter. It is a plain string, so a typing error compiles and shows up only at run time.
quint32 CNetworkController::GetFlowControlSystemUse(const unsigned char *mac, int *value)
{
    if (!mac || !value)
        return QVZ_ERR_PARAM;
    return m_winPcapController.ExtendedFunctionRequestSingleElement(mac, "flow-control-system-use", SWITCH_ACCESS_GET,
                                                                     value);
}

// A result of 0 has two sources: the engine's own 0, returned at once, and QVZ_ERR_NTWK_TIMEOUT,
// returned as 0 after the pause. Other codes pass through unchanged. A caller that needs proof of
// the new value has to read it back with GetFlowControlSystemUse.
quint32 CNetworkController::SetFlowControlSystemUse(const unsigned char *mac, int value)
{
    if (!mac)
        return QVZ_ERR_PARAM;
    // The engine takes an int pointer for both directions, so a write passes the address of this
    // method's own parameter. That copy ends with the call, and anything the engine stores in it
    // does not reach the caller.
    const quint32 rc = m_winPcapController.ExtendedFunctionRequestSingleElement(mac, "flow-control-system-use",
                                                                                SWITCH_ACCESS_SET, &value);
    if (rc == QVZ_ERR_NTWK_TIMEOUT) {
        // The switch restarts its ports on this write and drops the reply with them;
        // the write itself took effect.
        qCDebug(lcFacade, "[Set]FlowControlSystemUse Timeout Detected. 2sec Sleep.");
        // The note and the sleep are given the same duration expression; change them together, or
        // the noted wait no longer matches the real one.
        QvzWindowWait::Note("flow control settle", QvzTiming::Ms(QvzTiming::FlowControlSetPause));
        // This blocks the calling thread. Without it the caller's next request could go out while
        // the ports are still restarting.
        std::this_thread::sleep_for(std::chrono::milliseconds(QvzTiming::Ms(QvzTiming::FlowControlSetPause)));
        return 0;
    }
    return rc;
}

quint32 CNetworkController::GetQosSystemUse(const unsigned char *mac, int *value)
{
    if (!mac || !value)
        return QVZ_ERR_PARAM;
    return m_winPcapController.ExtendedFunctionRequestSingleElement(mac, "qos-system-use", SWITCH_ACCESS_GET, value);
}

// Unlike the flow control write, a timeout here is returned as an error, with no pause.
quint32 CNetworkController::SetQoSSystemUse(const unsigned char *mac, int value)
{
    if (!mac)
        return QVZ_ERR_PARAM;
    return m_winPcapController.ExtendedFunctionRequestSingleElement(mac, "qos-system-use", SWITCH_ACCESS_SET, &value);
}

quint32 CNetworkController::GetLoopDetectSystemUse(const unsigned char *mac, int *value)
{
    if (!mac || !value)
        return QVZ_ERR_PARAM;
    return m_winPcapController.ExtendedFunctionRequestSingleElement(mac, "loopdetect-system-use", SWITCH_ACCESS_GET,
                                                                     value);
}

quint32 CNetworkController::SetLoopDetectSystemUse(const unsigned char *mac, int value)
{
    if (!mac)
        return QVZ_ERR_PARAM;
    return m_winPcapController.ExtendedFunctionRequestSingleElement(mac, "loopdetect-system-use", SWITCH_ACCESS_SET,
                                                                     &value);
}

quint32 CNetworkController::GetIGMPSnoopingSystemUse(const unsigned char *mac, int *value)
{
    if (!mac || !value)
        return QVZ_ERR_PARAM;
    return m_winPcapController.ExtendedFunctionRequestSingleElement(mac, "igmp-snooping-system-use",
                                                                     SWITCH_ACCESS_GET, value);
}

quint32 CNetworkController::SetIGMPSnoopingSystemUse(const unsigned char *mac, int value)
{
    if (!mac)
        return QVZ_ERR_PARAM;
    return m_winPcapController.ExtendedFunctionRequestSingleElement(mac, "igmp-snooping-system-use",
                                                                     SWITCH_ACCESS_SET, &value);
}

quint32 CNetworkController::GetVlanPortModeAll(const unsigned char *, stVlanPortModeAll *)
{
    return QVZ_ERR_PARAM;
}

quint32 CNetworkController::SetVlanPortModeAll(const unsigned char *mac, stVlanPortModeAll *record)
{
    if (!mac || !record)
        return QVZ_ERR_PARAM;
    return m_winPcapController.ExtendedFunctionRequestVlanPortModeAll(mac, SWITCH_ACCESS_SET, record);
}

// Shares its engine request and record type with SetMirroringAll, and only the access code
// differs. A caller can therefore read the record, change one field and write the whole record
// back, which keeps the other fields as they were read.
quint32 CNetworkController::GetMirroringAll(const unsigned char *mac, stMirroringAll *record)
{
    if (!mac || !record)
        return QVZ_ERR_PARAM;
    return m_winPcapController.ExtendedFunctionRequestMirroringAll(mac, SWITCH_ACCESS_GET, record);
}

quint32 CNetworkController::SetMirroringAll(const unsigned char *mac, stMirroringAll *record)
{
    if (!mac || !record)
        return QVZ_ERR_PARAM;
    return m_winPcapController.ExtendedFunctionRequestMirroringAll(mac, SWITCH_ACCESS_SET, record);
}

// Goes through FunctionRequestExec, not one of the extended requests; the action is chosen by its
// name, and the three trailing arguments are fixed at 0.
quint32 CNetworkController::execColdStart(const unsigned char *mac)
{
    if (!mac)
        return QVZ_ERR_PARAM;
    return m_winPcapController.FunctionRequestExec(mac, "cold-start", 0, 0, 0);
}
