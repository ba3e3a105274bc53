// Setting requests of CWinPcapController: the actions (restart, clear counters, cold
// start), the switch-wide and per-port settings the settings window reads and writes,
// and the PoE supply requests of one port.
//
// A set sends the switch's own default as a reset (no value), so the switch keeps
// "default" rather than a value that happens to equal it; each method says which value
// that is.

#include "CWinPcapController.h"
#include "WinPcapFunctionRequest.h"

#include "catalog/CModelDataInfo.h"
#include "common/QvzLog.h"
#include "common/QvzResult.h"

namespace {

// The switch's transmit shaping and receive policing speeds by index (eShaping_Speed,
// ePolicing_Speed). Unit 0 owns indexes 0-1, unit 1 2-4, unit 2 5-7, unit 3 8.
constexpr int s_iShapingSpeed[9] = {1, 4, 1, 5, 10, 5, 10, 30, 17};
constexpr int s_iPolicingSpeed[9] = {1, 4, 1, 5, 10, 5, 10, 30, 17};

// The index of the unit's group whose entry is value, else -2.
int SpeedIndex(const int (&table)[9], int unit, qint64 value)
{
    static const int kFirst[4] = {0, 2, 5, 8};
    static const int kLast[4] = {1, 4, 7, 8};
    if (unit < 0 || unit > 3)
        return -2;
    for (int i = kFirst[unit]; i <= kLast[unit]; ++i) {
        if (table[i] == value)
            return i;
    }
    return -2;
}

constexpr int kPortMin = 1;
constexpr int kPortMax = 800;

// The mirroring destination a model starts with; it is written as a reset.
int DefaultMirroringDest(int modelNameType)
{
    return modelNameType == MODELNAME_JXQ4700_24G ? 24 : 8;
}

} // namespace

// ---- Actions -------------------------------------------------------------------------

quint32 CWinPcapController::FunctionRequestRestart(const unsigned char *mac)
{
    return FunctionRequestExec(mac, "restart", 0, 0, 0);
}

quint32 CWinPcapController::FunctionRequestClearCounter(const unsigned char *mac)
{
    return FunctionRequestExec(mac, "clear-counter", 0, 0, 0);
}

quint32 CWinPcapController::FunctionRequestExecColdStart(const unsigned char *mac)
{
    StWPCFunctionReply reply;
    const quint32 rc = FunctionRequestExec(mac, "cold-start", 0, 0, 0, &reply);
    // A cold start the switch cannot do has not happened.
    if (rc == 0 && reply.replyType == WPC_REPLY_NOT_OFFERED)
        return QVZ_ERR_GENERAL;
    return rc;
}

// ---- Switch-wide settings ------------------------------------------------------------

quint32 CWinPcapController::FunctionRequestChangeSwitchName(const QString &name, const unsigned char *mac)
{
    if (!mac)
        return QVZ_ERR_PARAM;
    if (!WinPcapGetSwitchFunctionInfo(std::string("system-name")))
        return QVZ_ERR_GENERAL;

    // The name a switch has from the factory is "<model>_<serial>"; giving it back is a reset.
    QString defaultName;
    {
        CModelDataInfo record;
        if (IQvzModelRegistry *registry = m_modelRegistry.load())
            registry->GetModelDataInfo(QByteArray(reinterpret_cast<const char *>(mac), WPC_MAC_LEN), record);
        defaultName = record.GetModelName() + QLatin1Char('_') + record.GetModelDetailInfo().GetSerialNumber();
    }
    if (name.isEmpty() || name == defaultName)
        return FunctionRequestReset(mac, "system-name", 0, 0, 0);

    // UTF-8 whatever the system's locale; a name whose octets do not fit the value area
    // with its terminator is refused rather than cut.
    const QByteArray octets = name.toUtf8();
    if (octets.size() > WPC_FUNCTION_TEXT_MAX) {
        qCDebug(lcEngine, "[ERR][%s][%d] switch name of %d octets does not fit", __func__, __LINE__,
                int(octets.size()));
        return QVZ_ERR_PARAM;
    }
    return FunctionRequestSetText(mac, "system-name", 0, 0, 0, octets);
}

quint32 CWinPcapController::FunctionRequestSetPSMode(int mode, const unsigned char *mac)
{
    return SetOrReset(mac, "energy-saving", 0, 0, 0, mode != 1, 1);
}

quint32 CWinPcapController::FunctionRequestGetPSMode(int *out, const unsigned char *mac)
{
    if (!mac || !out)
        return QVZ_ERR_PARAM;
    qint64 v = 0;
    bool notOffered = false;
    const quint32 rc = GetInteger(mac, "energy-saving", 0, 0, 0, &v, &notOffered);
    if (rc == 0)
        *out = notOffered ? -1 : static_cast<int>(v);
    return rc;
}

quint32 CWinPcapController::FunctionRequestSetLedBrightness(int level, const unsigned char *mac)
{
    return SetOrReset(mac, "led-brightness", 0, 0, 0, level != 1, 1);
}

quint32 CWinPcapController::FunctionRequestGetLedBrightness(int *out, const unsigned char *mac)
{
    if (!mac || !out)
        return QVZ_ERR_PARAM;
    qint64 v = 0;
    bool notOffered = false;
    const quint32 rc = GetInteger(mac, "led-brightness", 0, 0, 0, &v, &notOffered);
    if (rc == 0)
        *out = notOffered ? -1 : static_cast<int>(v);
    return rc;
}

quint32 CWinPcapController::FunctionRequestSetLoopdetectCount(int count, const unsigned char *mac)
{
    if (!mac)
        return QVZ_ERR_PARAM;
    if (count != 3 && (count < 4 || count > 65535))
        return QVZ_ERR_GENERAL;
    return SetOrReset(mac, "loopdetect-count", 0, 0, 0, count == 3, count);
}

quint32 CWinPcapController::FunctionRequestGetLoopdetectCount(int *out, const unsigned char *mac)
{
    if (!mac || !out)
        return QVZ_ERR_PARAM;
    qint64 v = 0;
    bool notOffered = false;
    const quint32 rc = GetInteger(mac, "loopdetect-count", 0, 0, 0, &v, &notOffered);
    if (rc == 0)
        *out = notOffered ? -1 : static_cast<int>(v);
    return rc;
}

quint32 CWinPcapController::FunctionRequestSetLoopdetectRecovery_timer(int seconds, const unsigned char *mac)
{
    if (!mac)
        return QVZ_ERR_PARAM;
    if (seconds < 1 || seconds > 86400)
        return QVZ_ERR_GENERAL;
    return SetOrReset(mac, "loopdetect-recovery-timer", 0, 0, 0, seconds == 3, seconds);
}

quint32 CWinPcapController::FunctionRequestGetLoopdetectRecovery_timer(int *out, const unsigned char *mac)
{
    if (!mac || !out)
        return QVZ_ERR_PARAM;
    qint64 v = 0;
    bool notOffered = false;
    const quint32 rc = GetInteger(mac, "loopdetect-recovery-timer", 0, 0, 0, &v, &notOffered);
    if (rc == 0)
        *out = notOffered ? -1 : static_cast<int>(v);
    return rc;
}

quint32 CWinPcapController::FunctionRequestSetLoopdetectLinkdown(int value, const unsigned char *mac)
{
    return SetOrReset(mac, "loopdetect-linkdown", 0, 0, 0, value == 0, value);
}

quint32 CWinPcapController::FunctionRequestGetLoopdetectLinkdown(int *out, const unsigned char *mac)
{
    if (!mac || !out)
        return QVZ_ERR_PARAM;
    qint64 v = 0;
    bool notOffered = false;
    const quint32 rc = GetInteger(mac, "loopdetect-linkdown", 0, 0, 0, &v, &notOffered);
    if (rc != 0)
        return rc;
    if (notOffered)
        *out = -1;
    else if (v >= 0 && v <= 2)
        *out = static_cast<int>(v);
    return 0;
}

quint32 CWinPcapController::FunctionRequestSetMirroringUse(bool on, const unsigned char *mac)
{
    return SetOrReset(mac, "mirroring-use", 0, 0, 0, !on, 1);
}

quint32 CWinPcapController::FunctionRequestGetMirroringUse(bool *out, const unsigned char *mac)
{
    if (!mac || !out)
        return QVZ_ERR_PARAM;
    qint64 v = 0;
    bool notOffered = false;
    const quint32 rc = GetInteger(mac, "mirroring-use", 0, 0, 0, &v, &notOffered);
    if (rc == 0)
        *out = !notOffered && v == 1;
    return rc;
}

quint32 CWinPcapController::FunctionRequestSetMirroringDest(int port, const unsigned char *mac)
{
    if (!mac)
        return QVZ_ERR_PARAM;
    return SetOrReset(mac, "mirroring-dest", 0, 0, 0, port == DefaultMirroringDest(ModelNameType(mac)), port);
}

quint32 CWinPcapController::FunctionRequestGetMirroringDest(int *out, const unsigned char *mac)
{
    if (!mac || !out)
        return QVZ_ERR_PARAM;
    qint64 v = 0;
    bool notOffered = false;
    const quint32 rc = GetInteger(mac, "mirroring-dest", 0, 0, 0, &v, &notOffered);
    if (rc == 0)
        *out = notOffered ? 0 : static_cast<int>(v);
    return rc;
}

quint32 CWinPcapController::FunctionRequestSetMultipleVLANUse(bool on, const unsigned char *mac)
{
    return SetOrReset(mac, "vlan-multiple-use", 0, 0, 0, false, on ? 1 : 0);
}

quint32 CWinPcapController::FunctionRequestGetMultipleVLANUse(bool *out, const unsigned char *mac)
{
    if (!mac || !out)
        return QVZ_ERR_PARAM;
    qint64 v = 0;
    bool notOffered = false;
    const quint32 rc = GetInteger(mac, "vlan-multiple-use", 0, 0, 0, &v, &notOffered);
    if (rc == 0)
        *out = v != 0;
    return rc;
}

quint32 CWinPcapController::FunctionRequestSetQosSpeedUnit(eQos_Speed_Unit unit, const unsigned char *mac)
{
    return SetOrReset(mac, "qos-speed-unit", 0, 0, 0, unit == QOS_SPEED_UNIT_3, unit);
}

quint32 CWinPcapController::FunctionRequestGetQosSpeedUnit(eQos_Speed_Unit *out, const unsigned char *mac)
{
    if (!mac || !out)
        return QVZ_ERR_PARAM;
    qint64 v = 0;
    bool notOffered = false;
    const quint32 rc = GetInteger(mac, "qos-speed-unit", 0, 0, 0, &v, &notOffered);
    if (rc == 0)
        *out = static_cast<eQos_Speed_Unit>(v);
    return rc;
}

// ---- Indexed settings ----------------------------------------------------------------

static quint32 ReadIndexed(CWinPcapController &ctl, const unsigned char *mac, const char *key, quint32 indexKind,
                           int index1, int index2, qint64 *value, bool *notOffered)
{
    StWPCFunctionReply reply;
    const quint32 rc = ctl.FunctionRequestGet(mac, key, indexKind, index1, index2, reply);
    *value = reply.valueKind == static_cast<int>(WPC_VALUE_INTEGER) ? reply.value.integer : 0;
    *notOffered = reply.replyType == WPC_REPLY_NOT_OFFERED;
    return rc;
}

static quint32 GetIndexedInt(CWinPcapController &ctl, const unsigned char *mac, const char *key, quint32 indexKind,
                             int index1, int index2, int *out)
{
    if (!mac || !out)
        return QVZ_ERR_PARAM;
    qint64 v = 0;
    bool notOffered = false;
    const quint32 rc = ReadIndexed(ctl, mac, key, indexKind, index1, index2, &v, &notOffered);
    if (rc == 0)
        *out = static_cast<int>(v);
    return rc;
}

// true when the switch's value is not 0; "not offered" reads its empty value: false.
static quint32 GetIndexedFlag(CWinPcapController &ctl, const unsigned char *mac, const char *key, int port, bool *out)
{
    if (!mac || !out)
        return QVZ_ERR_PARAM;
    qint64 v = 0;
    bool notOffered = false;
    const quint32 rc = ReadIndexed(ctl, mac, key, 1, port, 0, &v, &notOffered);
    if (rc == 0)
        *out = !notOffered && v != 0;
    return rc;
}

quint32 CWinPcapController::FunctionRequestSetMirroringSrcRx(int portIndex, bool on, const unsigned char *mac)
{
    return SetOrReset(mac, "mirroring-src-rx", 1, portIndex + 1, 0, !on, 1);
}

quint32 CWinPcapController::FunctionRequestGetMirroringSrcRx(int *portIndex, bool *out, const unsigned char *mac)
{
    if (!portIndex)
        return QVZ_ERR_PARAM;
    return GetIndexedFlag(*this, mac, "mirroring-src-rx", *portIndex + 1, out);
}

quint32 CWinPcapController::FunctionRequestSetMirroringSrcTx(int portIndex, bool on, const unsigned char *mac)
{
    return SetOrReset(mac, "mirroring-src-tx", 1, portIndex + 1, 0, !on, 1);
}

quint32 CWinPcapController::FunctionRequestGetMirroringSrcTx(int *portIndex, bool *out, const unsigned char *mac)
{
    if (!portIndex)
        return QVZ_ERR_PARAM;
    return GetIndexedFlag(*this, mac, "mirroring-src-tx", *portIndex + 1, out);
}

quint32 CWinPcapController::FunctionRequestSetPoeClassSetting(int port, int value, const unsigned char *mac)
{
    return FunctionRequestSetInteger(mac, "poe-class", 1, port, 0, value);
}

quint32 CWinPcapController::FunctionRequestGetPoeClassSetting(int port, int *out, const unsigned char *mac)
{
    return GetIndexedInt(*this, mac, "poe-class", 1, port, 0, out);
}

quint32 CWinPcapController::FunctionRequestSetTxFrameCounter(int first, int second, int value,
                                                             const unsigned char *mac)
{
    return FunctionRequestSetInteger(mac, "counter-frame-tx-type", 7, first, second, value);
}

quint32 CWinPcapController::FunctionRequestGetTxFrameCounter(int first, int second, int *out,
                                                             const unsigned char *mac)
{
    return GetIndexedInt(*this, mac, "counter-frame-tx-type", 7, first, second, out);
}

quint32 CWinPcapController::FunctionRequestSetRxFrameCounter(int first, int second, int value,
                                                             const unsigned char *mac)
{
    return FunctionRequestSetInteger(mac, "counter-frame-rx-type", 7, first, second, value);
}

quint32 CWinPcapController::FunctionRequestGetRxFrameCounter(int first, int second, int *out,
                                                             const unsigned char *mac)
{
    return GetIndexedInt(*this, mac, "counter-frame-rx-type", 7, first, second, out);
}

quint32 CWinPcapController::FunctionRequestSetMultipleVLAN(int first, int value, int second, const unsigned char *mac)
{
    return FunctionRequestSetInteger(mac, "vlan-multiple", 6, first, second, value);
}

quint32 CWinPcapController::FunctionRequestGetMultipleVLAN(int first, int *out, int second, const unsigned char *mac)
{
    return GetIndexedInt(*this, mac, "vlan-multiple", 6, first, second, out);
}

quint32 CWinPcapController::FunctionRequestSetTagVLANId(int vlanId, int registerNumber, const unsigned char *mac)
{
    return FunctionRequestSetInteger(mac, "vlan-id", 4, registerNumber, 0, vlanId);
}

quint32 CWinPcapController::FunctionRequestSetTagVLANMode(int port, int mode, const unsigned char *mac)
{
    return FunctionRequestSetInteger(mac, "vlan-port-mode", 1, port, 0, mode);
}

quint32 CWinPcapController::FunctionRequestGetTagVLANMode(int port, int *out, const unsigned char *mac)
{
    return GetIndexedInt(*this, mac, "vlan-port-mode", 1, port, 0, out);
}

quint32 CWinPcapController::FunctionRequestSetTagVLANAccess(int port, int registerNumber, const unsigned char *mac)
{
    return FunctionRequestSetInteger(mac, "vlan-access", 4, port, 0, registerNumber);
}

quint32 CWinPcapController::FunctionRequestGetTagVLANAccess(int port, int *out, const unsigned char *mac)
{
    return GetIndexedInt(*this, mac, "vlan-access", 1, port, 0, out);
}

quint32 CWinPcapController::FunctionRequestSetTagVLANTrunk(int port, int value, int registerNumber,
                                                           const unsigned char *mac)
{
    return FunctionRequestSetInteger(mac, "vlan-trunk", 8, port, registerNumber, value);
}

quint32 CWinPcapController::FunctionRequestGetTagVLANTrunk(int port, int *out, int registerNumber,
                                                           const unsigned char *mac)
{
    return GetIndexedInt(*this, mac, "vlan-trunk", 8, port, registerNumber, out);
}

quint32 CWinPcapController::FunctionRequestSetPortAction(bool enabled, int port, const unsigned char *mac)
{
    return SetOrReset(mac, "port-use", 1, port, 0, enabled, 0);
}

quint32 CWinPcapController::FunctionRequestGetPortAction(bool *out, int port, const unsigned char *mac)
{
    return GetIndexedFlag(*this, mac, "port-use", port, out);
}

quint32 CWinPcapController::FunctionRequestSetClossStraightAutoCorrect(bool on, int port, const unsigned char *mac)
{
    return SetOrReset(mac, "port-auto-crossover", 1, port, 0, on, 0);
}

quint32 CWinPcapController::FunctionRequestGetClossStraightAutoCorrect(bool *out, int port, const unsigned char *mac)
{
    return GetIndexedFlag(*this, mac, "port-auto-crossover", port, out);
}

quint32 CWinPcapController::FunctionRequestSetSpeed(EPortSpeed speed, int port, const unsigned char *mac)
{
    return SetOrReset(mac, "port-speed", 1, port, 0, speed == PORT_SPEED_AUTO, speed);
}

quint32 CWinPcapController::FunctionRequestGetSpeed(EPortSpeed *out, int port, const unsigned char *mac)
{
    if (!mac || !out)
        return QVZ_ERR_PARAM;
    qint64 v = 0;
    bool notOffered = false;
    const quint32 rc = ReadIndexed(*this, mac, "port-speed", 1, port, 0, &v, &notOffered);
    if (rc == 0 && v >= PORT_SPEED_AUTO && v <= PORT_SPEED_1000_FULL)
        *out = static_cast<EPortSpeed>(v);
    return rc;
}

quint32 CWinPcapController::FunctionRequestSetLinkSpeedDownShift(bool on, int port, const unsigned char *mac)
{
    return SetOrReset(mac, "port-speed-downshift", 1, port, 0, on, 0);
}

quint32 CWinPcapController::FunctionRequestGetLinkSpeedDownShift(bool *out, int port, const unsigned char *mac)
{
    return GetIndexedFlag(*this, mac, "port-speed-downshift", port, out);
}

quint32 CWinPcapController::FunctionRequestSetFlowControl(bool on, int port, const unsigned char *mac)
{
    return SetOrReset(mac, "port-flow-control", 1, port, 0, !on, 1);
}

quint32 CWinPcapController::FunctionRequestGetFlowControl(bool *out, int port, const unsigned char *mac)
{
    return GetIndexedFlag(*this, mac, "port-flow-control", port, out);
}

quint32 CWinPcapController::FunctionRequestSetLoopDetect_Port(bool on, int port, const unsigned char *mac)
{
    return SetOrReset(mac, "loopdetect-port-use", 1, port, 0, on, 0);
}

quint32 CWinPcapController::FunctionRequestGetLoopDetect_Port(bool *out, int port, const unsigned char *mac)
{
    return GetIndexedFlag(*this, mac, "loopdetect-port-use", port, out);
}

quint32 CWinPcapController::FunctionRequestSetShutoutSwitchControlPacket(bool on, int port, const unsigned char *mac)
{
    return SetOrReset(mac, "port-blocking-control-packet", 1, port, 0, !on, 1);
}

quint32 CWinPcapController::FunctionRequestGetShutoutSwitchControlPacket(bool *out, int port, const unsigned char *mac)
{
    return GetIndexedFlag(*this, mac, "port-blocking-control-packet", port, out);
}

quint32 CWinPcapController::FunctionRequestSetShutoutDataPacket(bool on, int port, const unsigned char *mac)
{
    return SetOrReset(mac, "port-blocking-data-packet", 1, port, 0, !on, 1);
}

quint32 CWinPcapController::FunctionRequestGetShutoutDataPacket(bool *out, int port, const unsigned char *mac)
{
    return GetIndexedFlag(*this, mac, "port-blocking-data-packet", port, out);
}

quint32 CWinPcapController::FunctionRequestSetDscpRemarkingType(eQos_Dscp_Type type, int port,
                                                                const unsigned char *mac)
{
    return SetOrReset(mac, "qos-dscp-remark-type", 1, port, 0, type == QOS_DSCP_TYPE_OFF, type);
}

quint32 CWinPcapController::FunctionRequestGetDscpRemarkingType(eQos_Dscp_Type *out, int port,
                                                                const unsigned char *mac)
{
    int v = 0;
    const quint32 rc = GetIndexedInt(*this, mac, "qos-dscp-remark-type", 1, port, 0, out ? &v : nullptr);
    if (rc == 0)
        *out = static_cast<eQos_Dscp_Type>(v);
    return rc;
}

quint32 CWinPcapController::FunctionRequestSetDscpRemarkingClass(eQos_Dscp_class dscpClass, int port,
                                                                 const unsigned char *mac)
{
    return SetOrReset(mac, "qos-dscp-remark-class", 1, port, 0, dscpClass == QOS_DSCP_CLASS_OFF, dscpClass);
}

quint32 CWinPcapController::FunctionRequestGetDscpRemarkingClass(eQos_Dscp_class *out, int port,
                                                                 const unsigned char *mac)
{
    int v = 0;
    const quint32 rc = GetIndexedInt(*this, mac, "qos-dscp-remark-class", 1, port, 0, out ? &v : nullptr);
    if (rc == 0)
        *out = static_cast<eQos_Dscp_class>(v);
    return rc;
}

quint32 CWinPcapController::FunctionRequestSetQosShapingUse(bool on, int port, const unsigned char *mac)
{
    return SetOrReset(mac, "qos-shaping-use", 1, port, 0, !on, 1);
}

quint32 CWinPcapController::FunctionRequestGetQosShapingUse(bool *out, int port, const unsigned char *mac)
{
    return GetIndexedFlag(*this, mac, "qos-shaping-use", port, out);
}

quint32 CWinPcapController::FunctionRequestSetQosShapingSpeed(eShaping_Speed speed, int port,
                                                              const unsigned char *mac)
{
    if (!mac)
        return QVZ_ERR_PARAM;
    const int index = static_cast<int>(speed);
    if (index < 0 || index > 8)
        return QVZ_ERR_GENERAL;
    return FunctionRequestSetInteger(mac, "qos-shaping-speed", 1, port, 0, s_iShapingSpeed[index]);
}

quint32 CWinPcapController::FunctionRequestGetQosShapingSpeed(eShaping_Speed *out, eQos_Speed_Unit unit, int port,
                                                              const unsigned char *mac)
{
    if (!mac || !out)
        return QVZ_ERR_PARAM;
    qint64 v = 0;
    bool notOffered = false;
    const quint32 rc = ReadIndexed(*this, mac, "qos-shaping-speed", 1, port, 0, &v, &notOffered);
    if (rc == 0)
        *out = static_cast<eShaping_Speed>(SpeedIndex(s_iShapingSpeed, unit, v));
    return rc;
}

quint32 CWinPcapController::FunctionRequestSetQosPolicingUse(bool on, int port, const unsigned char *mac)
{
    return SetOrReset(mac, "qos-policing-use", 1, port, 0, !on, 1);
}

quint32 CWinPcapController::FunctionRequestGetQosPolicingUse(bool *out, int port, const unsigned char *mac)
{
    return GetIndexedFlag(*this, mac, "qos-policing-use", port, out);
}

quint32 CWinPcapController::FunctionRequestSetQosPolicingSpeed(ePolicing_Speed speed, int port,
                                                               const unsigned char *mac)
{
    if (!mac)
        return QVZ_ERR_PARAM;
    const int index = static_cast<int>(speed);
    if (index < 0 || index > 8)
        return QVZ_ERR_GENERAL;
    return FunctionRequestSetInteger(mac, "qos-policing-speed", 1, port, 0, s_iPolicingSpeed[index]);
}

quint32 CWinPcapController::FunctionRequestGetQosPolicingSpeed(ePolicing_Speed *out, eQos_Speed_Unit unit, int port,
                                                               const unsigned char *mac)
{
    if (!mac || !out)
        return QVZ_ERR_PARAM;
    qint64 v = 0;
    bool notOffered = false;
    const quint32 rc = ReadIndexed(*this, mac, "qos-policing-speed", 1, port, 0, &v, &notOffered);
    if (rc == 0)
        *out = static_cast<ePolicing_Speed>(SpeedIndex(s_iPolicingSpeed, unit, v));
    return rc;
}

// ---- PoE supply of one port ----------------------------------------------------------

namespace {

// PoE supply requests that the switch does not offer have not happened.
quint32 NotOfferedFails(quint32 rc, const StWPCFunctionReply &reply)
{
    if (rc == 0 && reply.replyType == WPC_REPLY_NOT_OFFERED)
        return QVZ_ERR_GENERAL;
    return rc;
}

} // namespace

quint32 CWinPcapController::FunctionRequestExecStartPoeSupply(const unsigned char *mac, int port)
{
    if (!mac || port < kPortMin || port > kPortMax)
        return QVZ_ERR_PARAM;
    StWPCFunctionReply reply;
    return NotOfferedFails(FunctionRequestExec(mac, "start-poe-supply", 1, port, 0, &reply), reply);
}

quint32 CWinPcapController::FunctionRequestExecStopPoeSupply(const unsigned char *mac, int port)
{
    if (!mac || port < kPortMin || port > kPortMax)
        return QVZ_ERR_PARAM;
    StWPCFunctionReply reply;
    return NotOfferedFails(FunctionRequestExec(mac, "stop-poe-supply", 1, port, 0, &reply), reply);
}

quint32 CWinPcapController::FunctionRequestSetPoeClass(const unsigned char *mac, int port, bool reset, int value)
{
    if (!mac || port < kPortMin || port > kPortMax)
        return QVZ_ERR_PARAM;
    StWPCFunctionReply reply;
    const quint32 rc = reset ? FunctionRequestReset(mac, "poe-class", 1, port, 0, &reply)
                             : FunctionRequestSetInteger(mac, "poe-class", 1, port, 0, value, &reply);
    return NotOfferedFails(rc, reply);
}
