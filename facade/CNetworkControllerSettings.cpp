// Actions and settings of the facade: each forwards to the engine's request of the
// same name with FunctionRequest in front, with the same arguments.

#include "CNetworkController.h"

// Passes each call straight to m_winPcapController and returns its code unchanged; no argument is
// tested or stored on the way, so a null pointer reaches the engine as given. Apart from
// ReqRestart, ClearCounter and ChangeSwitchName, the methods form Set and Get pairs, where the
// getter's output pointer stands in the place of the setter's value. The mac address comes last in
// each facade method here. The order of port and value differs between groups, and many are plain
// int or bool, so the compiler accepts them swapped. GetTagVLANId alone calls an engine request
// with a different name pattern and argument order.
quint32 CNetworkController::ReqRestart(const unsigned char *mac)
{
    return m_winPcapController.FunctionRequestRestart(mac);
}

quint32 CNetworkController::ClearCounter(const unsigned char *mac)
{
    return m_winPcapController.FunctionRequestClearCounter(mac);
}

// The name is taken by value, which is cheap because QString copies share their text until one is
// modified; the caller's own string stays untouched.
quint32 CNetworkController::ChangeSwitchName(QString name, const unsigned char *mac)
{
    return m_winPcapController.FunctionRequestChangeSwitchName(name, mac);
}

quint32 CNetworkController::SetPSMode(int mode, const unsigned char *mac)
{
    return m_winPcapController.FunctionRequestSetPSMode(mode, mac);
}

// The return value is the result code, not the mode. Nothing here sets *out when the request
// fails, so check the code before using the value; the same holds for the other getters below.
quint32 CNetworkController::GetPSMode(int *out, const unsigned char *mac)
{
    return m_winPcapController.FunctionRequestGetPSMode(out, mac);
}

quint32 CNetworkController::SetLedBrightness(int level, const unsigned char *mac)
{
    return m_winPcapController.FunctionRequestSetLedBrightness(level, mac);
}

quint32 CNetworkController::GetLedBrightness(int *out, const unsigned char *mac)
{
    return m_winPcapController.FunctionRequestGetLedBrightness(out, mac);
}

quint32 CNetworkController::SetLoopdetectCount(int count, const unsigned char *mac)
{
    return m_winPcapController.FunctionRequestSetLoopdetectCount(count, mac);
}

quint32 CNetworkController::GetLoopdetectCount(int *out, const unsigned char *mac)
{
    return m_winPcapController.FunctionRequestGetLoopdetectCount(out, mac);
}

// The number is forwarded without conversion or a range check, so the caller has to supply it in
// the unit the parameter names.
quint32 CNetworkController::SetLoopdetectRecovery_timer(int seconds, const unsigned char *mac)
{
    return m_winPcapController.FunctionRequestSetLoopdetectRecovery_timer(seconds, mac);
}

quint32 CNetworkController::GetLoopdetectRecovery_timer(int *out, const unsigned char *mac)
{
    return m_winPcapController.FunctionRequestGetLoopdetectRecovery_timer(out, mac);
}

// The value is an int, not a bool as in SetMirroringUse, so 2 arrives at the engine as 2, where a
// bool parameter would have turned it into 1.
quint32 CNetworkController::SetLoopdetectLinkdown(int value, const unsigned char *mac)
{
    return m_winPcapController.FunctionRequestSetLoopdetectLinkdown(value, mac);
}

quint32 CNetworkController::GetLoopdetectLinkdown(int *out, const unsigned char *mac)
{
    return m_winPcapController.FunctionRequestGetLoopdetectLinkdown(out, mac);
}

// Use, destination and the two source directions are separate requests. Setting up mirroring this
// way takes several calls, and if one fails the earlier ones have already been sent;
// SetMirroringAll passes one record instead.
quint32 CNetworkController::SetMirroringUse(bool on, const unsigned char *mac)
{
    return m_winPcapController.FunctionRequestSetMirroringUse(on, mac);
}

quint32 CNetworkController::GetMirroringUse(bool *out, const unsigned char *mac)
{
    return m_winPcapController.FunctionRequestGetMirroringUse(out, mac);
}

quint32 CNetworkController::SetMirroringDest(int port, const unsigned char *mac)
{
    return m_winPcapController.FunctionRequestSetMirroringDest(port, mac);
}

quint32 CNetworkController::GetMirroringDest(int *out, const unsigned char *mac)
{
    return m_winPcapController.FunctionRequestGetMirroringDest(out, mac);
}

// The port comes before the flag, the reverse of SetPortAction and the port flags after it.
// SetMirroringSrcRx(4, true, mac) means port index 4, on; with the two swapped it still compiles,
// but true becomes port index 1 and 4 becomes true.
quint32 CNetworkController::SetMirroringSrcRx(int portIndex, bool on, const unsigned char *mac)
{
    return m_winPcapController.FunctionRequestSetMirroringSrcRx(portIndex, on, mac);
}

// The index is a pointer here, though the setter takes a plain int. The engine gets the caller's
// own variable and can change it, so a loop should pass a copy and not its counter.
quint32 CNetworkController::GetMirroringSrcRx(int *portIndex, bool *out, const unsigned char *mac)
{
    return m_winPcapController.FunctionRequestGetMirroringSrcRx(portIndex, out, mac);
}

quint32 CNetworkController::SetMirroringSrcTx(int portIndex, bool on, const unsigned char *mac)
{
    return m_winPcapController.FunctionRequestSetMirroringSrcTx(portIndex, on, mac);
}

quint32 CNetworkController::GetMirroringSrcTx(int *portIndex, bool *out, const unsigned char *mac)
{
    return m_winPcapController.FunctionRequestGetMirroringSrcTx(portIndex, out, mac);
}

// Port first, value second, both int: (3, 1, mac) is value 1 for port 3, and the reversed call
// would be value 3 for port 1 without a compiler error.
quint32 CNetworkController::SetPoeClassSetting(int port, int value, const unsigned char *mac)
{
    return m_winPcapController.FunctionRequestSetPoeClassSetting(port, value, mac);
}

quint32 CNetworkController::GetPoeClassSetting(int port, int *out, const unsigned char *mac)
{
    return m_winPcapController.FunctionRequestGetPoeClassSetting(port, out, mac);
}

// The pair first and second has to be repeated in the same order to read a value back: what was
// set with (2, 5, value, mac) is read with GetTxFrameCounter(2, 5, &value, mac).
quint32 CNetworkController::SetTxFrameCounter(int first, int second, int value, const unsigned char *mac)
{
    return m_winPcapController.FunctionRequestSetTxFrameCounter(first, second, value, mac);
}

quint32 CNetworkController::GetTxFrameCounter(int first, int second, int *out, const unsigned char *mac)
{
    return m_winPcapController.FunctionRequestGetTxFrameCounter(first, second, out, mac);
}

// The signature equals that of SetTxFrameCounter, so a body copied between the two still compiles
// when its engine request is left unchanged.
quint32 CNetworkController::SetRxFrameCounter(int first, int second, int value, const unsigned char *mac)
{
    return m_winPcapController.FunctionRequestSetRxFrameCounter(first, second, value, mac);
}

quint32 CNetworkController::GetRxFrameCounter(int first, int second, int *out, const unsigned char *mac)
{
    return m_winPcapController.FunctionRequestGetRxFrameCounter(first, second, out, mac);
}

quint32 CNetworkController::SetMultipleVLANUse(bool on, const unsigned char *mac)
{
    return m_winPcapController.FunctionRequestSetMultipleVLANUse(on, mac);
}

quint32 CNetworkController::GetMultipleVLANUse(bool *out, const unsigned char *mac)
{
    return m_winPcapController.FunctionRequestGetMultipleVLANUse(out, mac);
}

// The value sits between first and second, not after them as in the frame counter calls. Here (1,
// 0, 4, mac) means first 1, value 0, second 4; SetTxFrameCounter would read the same numbers as
// second 0 and value 4.
quint32 CNetworkController::SetMultipleVLAN(int first, int value, int second, const unsigned char *mac)
{
    return m_winPcapController.FunctionRequestSetMultipleVLAN(first, value, second, mac);
}

quint32 CNetworkController::GetMultipleVLAN(int first, int *out, int second, const unsigned char *mac)
{
    return m_winPcapController.FunctionRequestGetMultipleVLAN(first, out, second, mac);
}

// The ID comes first, the register number second: (100, 3, mac) pairs VLAN ID 100 with register 3.
// SetTagVLANAccess and SetTagVLANTrunk take a register number, so they would be given 3, not 100.
quint32 CNetworkController::SetTagVLANId(int vlanId, int registerNumber, const unsigned char *mac)
{
    return m_winPcapController.FunctionRequestSetTagVLANId(vlanId, registerNumber, mac);
}

quint32 CNetworkController::GetTagVLANId(int *vlanId, int registerNumber, const unsigned char *mac)
{
    // The engine's order is the reverse of the facade's: GetTagVLANId(&id, 3, mac) becomes
    // FunctionRequestGetVlanId(mac, 3, &id).
    return m_winPcapController.FunctionRequestGetVlanId(mac, registerNumber, vlanId);
}

quint32 CNetworkController::SetTagVLANMode(int port, int mode, const unsigned char *mac)
{
    return m_winPcapController.FunctionRequestSetTagVLANMode(port, mode, mac);
}

quint32 CNetworkController::GetTagVLANMode(int port, int *out, const unsigned char *mac)
{
    return m_winPcapController.FunctionRequestGetTagVLANMode(port, out, mac);
}

quint32 CNetworkController::SetTagVLANAccess(int port, int registerNumber, const unsigned char *mac)
{
    return m_winPcapController.FunctionRequestSetTagVLANAccess(port, registerNumber, mac);
}

quint32 CNetworkController::GetTagVLANAccess(int port, int *out, const unsigned char *mac)
{
    return m_winPcapController.FunctionRequestGetTagVLANAccess(port, out, mac);
}

quint32 CNetworkController::SetTagVLANTrunk(int port, int value, int registerNumber, const unsigned char *mac)
{
    return m_winPcapController.FunctionRequestSetTagVLANTrunk(port, value, registerNumber, mac);
}

// Needs a register number as well as a port, unlike GetTagVLANAccess, so learning a port's trunk
// values for several registers takes one call for each register.
quint32 CNetworkController::GetTagVLANTrunk(int port, int *out, int registerNumber, const unsigned char *mac)
{
    return m_winPcapController.FunctionRequestGetTagVLANTrunk(port, out, registerNumber, mac);
}

// From here on the per-port setters take the value first and the port second, the reverse of
// SetTagVLANMode. SetPortAction(true, 5, mac) addresses port 5; (5, true, mac) also compiles and
// addresses port 1.
quint32 CNetworkController::SetPortAction(bool enabled, int port, const unsigned char *mac)
{
    return m_winPcapController.FunctionRequestSetPortAction(enabled, port, mac);
}

quint32 CNetworkController::GetPortAction(bool *out, int port, const unsigned char *mac)
{
    return m_winPcapController.FunctionRequestGetPortAction(out, port, mac);
}

quint32 CNetworkController::SetClossStraightAutoCorrect(bool on, int port, const unsigned char *mac)
{
    return m_winPcapController.FunctionRequestSetClossStraightAutoCorrect(on, port, mac);
}

quint32 CNetworkController::GetClossStraightAutoCorrect(bool *out, int port, const unsigned char *mac)
{
    return m_winPcapController.FunctionRequestGetClossStraightAutoCorrect(out, port, mac);
}

// GetSpeed writes the same EPortSpeed type, so a speed read earlier can be passed back here
// without conversion.
quint32 CNetworkController::SetSpeed(EPortSpeed speed, int port, const unsigned char *mac)
{
    return m_winPcapController.FunctionRequestSetSpeed(speed, port, mac);
}

quint32 CNetworkController::GetSpeed(EPortSpeed *out, int port, const unsigned char *mac)
{
    return m_winPcapController.FunctionRequestGetSpeed(out, port, mac);
}

quint32 CNetworkController::SetLinkSpeedDownShift(bool on, int port, const unsigned char *mac)
{
    return m_winPcapController.FunctionRequestSetLinkSpeedDownShift(on, port, mac);
}

quint32 CNetworkController::GetLinkSpeedDownShift(bool *out, int port, const unsigned char *mac)
{
    return m_winPcapController.FunctionRequestGetLinkSpeedDownShift(out, port, mac);
}

// Applies to one port, and a timeout is returned as it is, without the pause and the 0 that
// SetFlowControlSystemUse gives.
quint32 CNetworkController::SetFlowControl(bool on, int port, const unsigned char *mac)
{
    return m_winPcapController.FunctionRequestSetFlowControl(on, port, mac);
}

quint32 CNetworkController::GetFlowControl(bool *out, int port, const unsigned char *mac)
{
    return m_winPcapController.FunctionRequestGetFlowControl(out, port, mac);
}

// Separate from SetLoopDetectSystemUse, which has no port argument and uses another engine
// request; calling one does not send the other.
quint32 CNetworkController::SetLoopDetect_Port(bool on, int port, const unsigned char *mac)
{
    return m_winPcapController.FunctionRequestSetLoopDetect_Port(on, port, mac);
}

quint32 CNetworkController::GetLoopDetect_Port(bool *out, int port, const unsigned char *mac)
{
    return m_winPcapController.FunctionRequestGetLoopDetect_Port(out, port, mac);
}

quint32 CNetworkController::SetShutoutSwitchControlPacket(bool on, int port, const unsigned char *mac)
{
    return m_winPcapController.FunctionRequestSetShutoutSwitchControlPacket(on, port, mac);
}

quint32 CNetworkController::GetShutoutSwitchControlPacket(bool *out, int port, const unsigned char *mac)
{
    return m_winPcapController.FunctionRequestGetShutoutSwitchControlPacket(out, port, mac);
}

// Data packets and switch control packets are set by separate requests, so changing both for a
// port takes two calls and two result checks.
quint32 CNetworkController::SetShutoutDataPacket(bool on, int port, const unsigned char *mac)
{
    return m_winPcapController.FunctionRequestSetShutoutDataPacket(on, port, mac);
}

quint32 CNetworkController::GetShutoutDataPacket(bool *out, int port, const unsigned char *mac)
{
    return m_winPcapController.FunctionRequestGetShutoutDataPacket(out, port, mac);
}

quint32 CNetworkController::SetDscpRemarkingType(eQos_Dscp_Type type, int port, const unsigned char *mac)
{
    return m_winPcapController.FunctionRequestSetDscpRemarkingType(type, port, mac);
}

quint32 CNetworkController::GetDscpRemarkingType(eQos_Dscp_Type *out, int port, const unsigned char *mac)
{
    return m_winPcapController.FunctionRequestGetDscpRemarkingType(out, port, mac);
}

// Type and class also travel separately: if this call fails after SetDscpRemarkingType succeeded,
// the new type has already been sent.
quint32 CNetworkController::SetDscpRemarkingClass(eQos_Dscp_class dscpClass, int port, const unsigned char *mac)
{
    return m_winPcapController.FunctionRequestSetDscpRemarkingClass(dscpClass, port, mac);
}

quint32 CNetworkController::GetDscpRemarkingClass(eQos_Dscp_class *out, int port, const unsigned char *mac)
{
    return m_winPcapController.FunctionRequestGetDscpRemarkingClass(out, port, mac);
}

// There is no port argument: the unit is addressed by mac alone, while shaping and policing speeds
// are set per port.
quint32 CNetworkController::SetQosSpeedUnit(eQos_Speed_Unit unit, const unsigned char *mac)
{
    return m_winPcapController.FunctionRequestSetQosSpeedUnit(unit, mac);
}

quint32 CNetworkController::GetQosSpeedUnit(eQos_Speed_Unit *out, const unsigned char *mac)
{
    return m_winPcapController.FunctionRequestGetQosSpeedUnit(out, mac);
}

quint32 CNetworkController::SetQosShapingUse(bool on, int port, const unsigned char *mac)
{
    return m_winPcapController.FunctionRequestSetQosShapingUse(on, port, mac);
}

quint32 CNetworkController::GetQosShapingUse(bool *out, int port, const unsigned char *mac)
{
    return m_winPcapController.FunctionRequestGetQosShapingUse(out, port, mac);
}

quint32 CNetworkController::SetQosShapingSpeed(eShaping_Speed speed, int port, const unsigned char *mac)
{
    return m_winPcapController.FunctionRequestSetQosShapingSpeed(speed, port, mac);
}

// The unit is an input that the caller supplies; it is not fetched here. Call GetQosSpeedUnit
// first and pass its result on, as a unit that has since changed would go through unnoticed.
quint32 CNetworkController::GetQosShapingSpeed(eShaping_Speed *out, eQos_Speed_Unit unit, int port, const unsigned char *mac)
{
    return m_winPcapController.FunctionRequestGetQosShapingSpeed(out, unit, port, mac);
}

// The on/off state and the speed are separate requests, so neither call sends the other's value.
quint32 CNetworkController::SetQosPolicingUse(bool on, int port, const unsigned char *mac)
{
    return m_winPcapController.FunctionRequestSetQosPolicingUse(on, port, mac);
}

quint32 CNetworkController::GetQosPolicingUse(bool *out, int port, const unsigned char *mac)
{
    return m_winPcapController.FunctionRequestGetQosPolicingUse(out, port, mac);
}

quint32 CNetworkController::SetQosPolicingSpeed(ePolicing_Speed speed, int port, const unsigned char *mac)
{
    return m_winPcapController.FunctionRequestSetQosPolicingSpeed(speed, port, mac);
}

// Needs the unit just as GetQosShapingSpeed does. One GetQosSpeedUnit result can serve both
// getters across several ports, provided SetQosSpeedUnit is not called in between.
quint32 CNetworkController::GetQosPolicingSpeed(ePolicing_Speed *out, eQos_Speed_Unit unit, int port, const unsigned char *mac)
{
    return m_winPcapController.FunctionRequestGetQosPolicingSpeed(out, unit, port, mac);
}
