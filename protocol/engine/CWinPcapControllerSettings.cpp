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

#include <limits>

namespace {

// The switch's transmit shaping and receive policing speeds by index (eShaping_Speed,
// ePolicing_Speed). Unit 0 owns indexes 0-1, unit 1 2-4, unit 2 5-7, unit 3 8.
constexpr int s_iShapingSpeed[9] = {1, 4, 1, 5, 10, 5, 10, 30, 17};
// Index of the enumeration is the index here. Numbers repeat between units: 1 stands at indexes 0
// and 2, 5 at 3 and 5, 10 at 4 and 6. A number read from the switch therefore identifies a speed
// only together with its unit, while an index alone is enough for a write.
constexpr int s_iPolicingSpeed[9] = {1, 4, 1, 5, 10, 5, 10, 30, 17};

// The index of the unit's group whose entry is value, else -2.
int SpeedIndex(const int (&table)[9], int unit, qint64 value)
{
    // First and last index of each unit's group, both inclusive. They must follow the grouping of
    // the two speed tables: a speed added to one group shifts the bounds of the groups after it.
    static const int kFirst[4] = {0, 2, 5, 8};
    static const int kLast[4] = {1, 4, 7, 8};
    // The unit comes from the caller and indexes the bound arrays, so it is checked before they
    // are read.
    if (unit < 0 || unit > 3)
        return -2;
    // Within one group no number repeats, so the first match is the only one. The number 5 gives
    // index 3 for unit 1 and index 5 for unit 2; the number 4 is found for unit 0 but not for unit
    // 1.
    for (int i = kFirst[unit]; i <= kLast[unit]; ++i) {
        if (table[i] == value)
            return i;
    }
    // A read that yields 0, as for a NULL, also ends here, since no speed in the tables is 0. The
    // callers cast this -2 into the enumeration and still return success, so whoever asks has to
    // test for it.
    return -2;
}

// Inclusive bounds for the three PoE supply requests at the end, which refuse a port outside them
// before anything is sent. The settings that go through the table do not use these bounds.
constexpr int kPortMin = 1;
constexpr int kPortMax = 800;

// The mirroring destination a model starts with; it is written as a reset.
int DefaultMirroringDest(int modelNameType)
{
    // Every model type other than this one gets 8, including a type the caller could not
    // determine.
    return modelNameType == MODELNAME_JXQ4700_24G ? 24 : 8;
}

} // namespace

// ---- Actions -------------------------------------------------------------------------

quint32 CWinPcapController::FunctionRequestRestart(const unsigned char *mac)
{
    // Index kind 0 with both indexes 0 addresses the switch as a whole. No reply is asked for, so
    // the caller gets the request's own result code and nothing about whether the function was
    // offered.
    return FunctionRequestExec(mac, "restart", 0, 0, 0);
}

quint32 CWinPcapController::FunctionRequestClearCounter(const unsigned char *mac)
{
    return FunctionRequestExec(mac, "clear-counter", 0, 0, 0);
}

quint32 CWinPcapController::FunctionRequestExecColdStart(const unsigned char *mac)
{
    // The reply is requested here because a result code of 0 can still come with "not offered";
    // the code alone does not show that the action was carried out. Other errors are returned
    // unchanged.
    StWPCFunctionReply reply;
    const quint32 rc = FunctionRequestExec(mac, "cold-start", 0, 0, 0, &reply);
    // A cold start the switch cannot do has not happened.
    if (rc == 0 && reply.replyType == WPC_REPLY_NOT_OFFERED)
        return QVZ_ERR_GENERAL;
    return rc;
}

// ---- The table of settings ---------------------------------------------------------------

namespace {

// How a write chooses between the value and a reset to the switch's default.
enum class EWrite {
    Value,          // the value, always
    ResetAt,        // a reset when the value is the row's default, else the value
    ResetAtWithin,  // as ResetAt; a value outside [low, high] is refused unsent (-1)
    // With a row value of 1, asking for 1 sends 1, while 0 or 2 both become a reset. This is the
    // reverse of ResetAt, where the row's value is the one that resets.
    OnlyValue,      // the row's value when that is asked for, else a reset
    ModelDefault,   // a reset when the value is the model's own default, else the value
};

// How a read turns the switch's INTEGER (0 for a NULL) into the caller's value.
enum class ERead {
    Value,   // as read
    NonZero, // 1 when not 0
    IsOne,   // 1 when exactly 1
    // The getter still returns 0 when the value was out of range, so a caller has to give its
    // variable a meaningful value before the call.
    InRange, // as read when within [low, high], else the caller's value is left
};

// A read answered "not offered" converts its INTEGER like any other.
constexpr qint64 kAsRead = std::numeric_limits<qint64>::min();

// Each enumerator is used directly as a subscript of kSettings, so a new setting needs its row at
// the same position. One added at the end also becomes the new last name in SettingsInOrder.
enum ESetting {
    kPSMode,
    kLedBrightness,
    kLoopdetectCount,
    kLoopdetectRecoveryTimer,
    kLoopdetectLinkdown,
    kMirroringUse,
    kMirroringDest,
    kMultipleVLANUse,
    kQosSpeedUnit,
    kMirroringSrcRx,
    kMirroringSrcTx,
    kPoeClassSetting,
    kTxFrameCounter,
    kRxFrameCounter,
    kMultipleVLAN,
    kTagVLANId,
    kTagVLANMode,
    kTagVLANAccessWrite,
    kTagVLANAccessRead,
    kTagVLANTrunk,
    kPortAction,
    kClossStraightAutoCorrect,
    kSpeed,
    kLinkSpeedDownShift,
    kFlowControl,
    kLoopDetectPort,
    kShutoutSwitchControlPacket,
    kShutoutDataPacket,
    kDscpRemarkingType,
    kDscpRemarkingClass,
    kQosShapingUse,
    kQosShapingSpeed,
    kQosPolicingUse,
    kQosPolicingSpeed,
};

// One switch function the settings window reads or writes by value.
struct StSettingRow {
    int setting; // its own index, checked below
    const char *key;
    // Tells the request how to take the two indexes. In the calls below, kind 0 goes with both
    // indexes 0, kinds 1 and 4 with one index and a second of 0, and kinds 6, 7 and 8 with two
    // indexes.
    quint32 indexKind;
    EWrite write;
    // Not looked at for Value and ModelDefault, whose rows carry 0 as a filler. The default for
    // ModelDefault depends on the switch and comes in as an argument of SetSetting.
    qint64 writeValue;   // the default of ResetAt, the one value of OnlyValue
    ERead read;
    // The int rows with -1 let the caller tell a missing function from a real 0. The bool rows
    // give 0, so a missing function reads as off. kAsRead sends the reading on through the row's
    // conversion.
    qint64 notOffered;   // what a read answered "not offered" gives, or kAsRead
    // A row uses its bounds for writing or for reading, not both. The loop detection count is
    // limited to 3 to 65535 on a write, but a read passes on whatever the switch reports.
    qint64 low = 0;      // the bounds of ResetAtWithin and InRange
    qint64 high = 0;
};

using W = EWrite;
using R = ERead;

// A bool travels as 1 (on) or 0 (off): "on is the default" is ResetAt 1.
// clang-format off
constexpr StSettingRow kSettings[] = {
    // setting, key, index kind, write and its value, read, "not offered", low, high
    {kPSMode, "energy-saving", 0, W::OnlyValue, 1, R::Value, -1},
    {kLedBrightness, "led-brightness", 0, W::OnlyValue, 1, R::Value, -1},
    {kLoopdetectCount, "loopdetect-count", 0, W::ResetAtWithin, 3, R::Value, -1, 3, 65535},
    {kLoopdetectRecoveryTimer, "loopdetect-recovery-timer", 0, W::ResetAtWithin, 3, R::Value, -1, 1, 86400},
    {kLoopdetectLinkdown, "loopdetect-linkdown", 0, W::ResetAt, 0, R::InRange, -1, 0, 2},
    {kMirroringUse, "mirroring-use", 0, W::ResetAt, 0, R::IsOne, 0},
    {kMirroringDest, "mirroring-dest", 0, W::ModelDefault, 0, R::Value, 0},
    {kMultipleVLANUse, "vlan-multiple-use", 0, W::Value, 0, R::NonZero, kAsRead},
    {kQosSpeedUnit, "qos-speed-unit", 0, W::ResetAt, QOS_SPEED_UNIT_3, R::Value, kAsRead},
    {kMirroringSrcRx, "mirroring-src-rx", 1, W::ResetAt, 0, R::NonZero, 0},
    {kMirroringSrcTx, "mirroring-src-tx", 1, W::ResetAt, 0, R::NonZero, 0},
    {kPoeClassSetting, "poe-class", 1, W::Value, 0, R::Value, kAsRead},
    {kTxFrameCounter, "counter-frame-tx-type", 7, W::Value, 0, R::Value, kAsRead},
    {kRxFrameCounter, "counter-frame-rx-type", 7, W::Value, 0, R::Value, kAsRead},
    {kMultipleVLAN, "vlan-multiple", 6, W::Value, 0, R::Value, kAsRead},
    {kTagVLANId, "vlan-id", 4, W::Value, 0, R::Value, kAsRead},
    {kTagVLANMode, "vlan-port-mode", 1, W::Value, 0, R::Value, kAsRead},
    // The access register is written by register (index kind 4) and read by port (1).
    {kTagVLANAccessWrite, "vlan-access", 4, W::Value, 0, R::Value, kAsRead},
    {kTagVLANAccessRead, "vlan-access", 1, W::Value, 0, R::Value, kAsRead},
    {kTagVLANTrunk, "vlan-trunk", 8, W::Value, 0, R::Value, kAsRead},
    {kPortAction, "port-use", 1, W::ResetAt, 1, R::NonZero, 0},
    {kClossStraightAutoCorrect, "port-auto-crossover", 1, W::ResetAt, 1, R::NonZero, 0},
    {kSpeed, "port-speed", 1, W::ResetAt, PORT_SPEED_AUTO, R::InRange, kAsRead, PORT_SPEED_AUTO, PORT_SPEED_1000_FULL},
    {kLinkSpeedDownShift, "port-speed-downshift", 1, W::ResetAt, 1, R::NonZero, 0},
    {kFlowControl, "port-flow-control", 1, W::ResetAt, 0, R::NonZero, 0},
    {kLoopDetectPort, "loopdetect-port-use", 1, W::ResetAt, 1, R::NonZero, 0},
    {kShutoutSwitchControlPacket, "port-blocking-control-packet", 1, W::ResetAt, 0, R::NonZero, 0},
    {kShutoutDataPacket, "port-blocking-data-packet", 1, W::ResetAt, 0, R::NonZero, 0},
    {kDscpRemarkingType, "qos-dscp-remark-type", 1, W::ResetAt, QOS_DSCP_TYPE_OFF, R::Value, kAsRead},
    {kDscpRemarkingClass, "qos-dscp-remark-class", 1, W::ResetAt, QOS_DSCP_CLASS_OFF, R::Value, kAsRead},
    {kQosShapingUse, "qos-shaping-use", 1, W::ResetAt, 0, R::NonZero, 0},
    {kQosShapingSpeed, "qos-shaping-speed", 1, W::Value, 0, R::Value, kAsRead},
    {kQosPolicingUse, "qos-policing-use", 1, W::ResetAt, 0, R::NonZero, 0},
    {kQosPolicingSpeed, "qos-policing-speed", 1, W::Value, 0, R::Value, kAsRead},
};
// clang-format on
constexpr bool SettingsInOrder()
{
    // The lookups subscript the table without searching, so a swapped or missing row would send
    // one setting's key with another's rules. Running this at compile time turns such a slip into
    // a build error.
    int i = 0;
    for (const StSettingRow &row : kSettings) {
        if (row.setting != i++)
            return false;
    }
    // The loop alone would accept a table that stops early. The last enumerator is 33, so 34 rows
    // must have been counted.
    return i == kQosPolicingSpeed + 1;
}
static_assert(SettingsInOrder(), "one row per setting, each at its own index");

// The raw read of a row: the INTEGER (0 for a NULL or "not offered") and whether the
// switch offers the function.
quint32 ReadSetting(CWinPcapController &ctl, const unsigned char *mac, ESetting setting, int index1, int index2,
                    qint64 *value, bool *notOffered)
{
    // Both outputs are written even when the request fails, so they mean something only when the
    // returned code is 0. The callers check the code first.
    const StSettingRow &row = kSettings[setting];
    StWPCFunctionReply reply;
    const quint32 rc = ctl.FunctionRequestGet(mac, row.key, row.indexKind, index1, index2, reply);
    *value = reply.valueKind == static_cast<int>(WPC_VALUE_INTEGER) ? reply.value.integer : 0;
    *notOffered = reply.replyType == WPC_REPLY_NOT_OFFERED;
    return rc;
}

// A read converted by its row into *out (a bool, an int or an enumeration).
template <typename T>
quint32 GetSetting(CWinPcapController &ctl, const unsigned char *mac, ESetting setting, int index1, int index2,
                   T *out)
{
    // The pointers are tested before the request, so a bad call causes no traffic.
    if (!mac || !out)
        return QVZ_ERR_PARAM;
    const StSettingRow &row = kSettings[setting];
    qint64 v = 0;
    bool notOffered = false;
    // On failure *out is left as the caller had it; it is written only after a successful
    // exchange.
    const quint32 rc = ReadSetting(ctl, mac, setting, index1, index2, &v, &notOffered);
    if (rc != 0)
        return rc;
    // This has to come before the conversion. Otherwise a switch without LED brightness would
    // report 0, a possible level, where its row asks for -1. A kAsRead row skips this branch, so
    // for multiple VLAN use the conversion below decides.
    if (notOffered && row.notOffered != kAsRead) {
        *out = static_cast<T>(row.notOffered);
        return 0;
    }
    // The conversions differ for unusual readings. A 2 becomes true under NonZero and false under
    // IsOne, and Value hands it on as 2.
    switch (row.read) {
    case ERead::Value:
        *out = static_cast<T>(v);
        break;
    case ERead::NonZero:
        *out = static_cast<T>(v != 0);
        break;
    case ERead::IsOne:
        *out = static_cast<T>(v == 1);
        break;
    case ERead::InRange:
        // Both bounds count as valid. For the loop detection link-down setting 0, 1 and 2 are
        // stored, while a 3 leaves *out alone and the function still reports success.
        if (v >= row.low && v <= row.high)
            *out = static_cast<T>(v);
        break;
    }
    return 0;
}

// A write by its row: the value, or a reset to the switch's default.
quint32 SetSetting(CWinPcapController &ctl, const unsigned char *mac, ESetting setting, int index1, int index2,
                   qint64 value, qint64 modelDefault = 0)
{
    if (!mac)
        return QVZ_ERR_PARAM;
    const StSettingRow &row = kSettings[setting];
    // Checked before the reset is decided, so a refused value reaches the switch neither as a
    // value nor as a reset. For the loop detection count, 2 is refused, 3 becomes a reset and 4 is
    // sent as 4.
    if (row.write == EWrite::ResetAtWithin && (value < row.low || value > row.high))
        return QVZ_ERR_GENERAL;
    bool reset = false;
    switch (row.write) {
    case EWrite::Value:
        break;
    case EWrite::ResetAt:
    case EWrite::ResetAtWithin:
        // The recovery timer shows that a default need not be the lower bound: 3 seconds is sent
        // as a reset, but 1 and 2 seconds are valid values and are sent as they are.
        reset = value == row.writeValue;
        break;
    case EWrite::OnlyValue:
        // The comparison is turned round here: anything but the row's one value resets, so no
        // other number is ever sent for such a row.
        reset = value != row.writeValue;
        break;
    case EWrite::ModelDefault:
        // With a model default of 24, port 24 goes out as a reset and port 8 as the value 8; with
        // a default of 8 it is the other way round.
        reset = value == modelDefault;
        break;
    }
    // Both requests use the same key, index kind and indexes, so the reset hits exactly the item
    // that the value would have set.
    if (reset)
        return ctl.FunctionRequestReset(mac, row.key, row.indexKind, index1, index2);
    return ctl.FunctionRequestSetInteger(mac, row.key, row.indexKind, index1, index2, value);
}

} // namespace

// ---- Switch-wide settings ------------------------------------------------------------

quint32 CWinPcapController::FunctionRequestChangeSwitchName(const QString &name, const unsigned char *mac)
{
    if (!mac)
        return QVZ_ERR_PARAM;
    // The key has to be known to the function list. If the lookup fails, the request ends before
    // the registry or the switch is asked.
    if (!WinPcapGetSwitchFunctionInfo(std::string("system-name")))
        return QVZ_ERR_GENERAL;

    // The name a switch has from the factory is "<model>_<serial>"; giving it back is a reset.
    QString defaultName;
    {
        // The registry pointer is loaded once into a local, so the null test and the call use the
        // same pointer. Without a registry the record keeps its initial content and the factory
        // name is built from that.
        CModelDataInfo record;
        if (IQvzModelRegistry *registry = m_modelRegistry.load())
            registry->GetModelDataInfo(QByteArray(reinterpret_cast<const char *>(mac), WPC_MAC_LEN), record);
        defaultName = record.GetModelName() + QLatin1Char('_') + record.GetModelDetailInfo().GetSerialNumber();
    }
    // An empty name is a request for the factory name too, and does not depend on the registry
    // knowing this switch. The comparison is exact, including upper and lower case.
    if (name.isEmpty() || name == defaultName)
        return FunctionRequestReset(mac, "system-name", 0, 0, 0);

    // UTF-8 whatever the system's locale; a name whose octets do not fit the value area
    // with its terminator is refused rather than cut.
    const QByteArray octets = name.toUtf8();
    // The limit counts octets, not characters: a Japanese kana takes three octets in UTF-8, so ten
    // of them need 30. A name of exactly the maximum length is still accepted.
    if (octets.size() > WPC_FUNCTION_TEXT_MAX) {
        qCDebug(lcEngine, "[ERR][%s][%d] switch name of %d octets does not fit", __func__, __LINE__,
                int(octets.size()));
        return QVZ_ERR_PARAM;
    }
    return FunctionRequestSetText(mac, "system-name", 0, 0, 0, octets);
}

// Only mode 1 travels as a value. Every other mode is sent as a reset, so the switch falls back to
// its default instead of receiving that number.
quint32 CWinPcapController::FunctionRequestSetPSMode(int mode, const unsigned char *mac)
{
    return SetSetting(*this, mac, kPSMode, 0, 0, mode);
}

quint32 CWinPcapController::FunctionRequestGetPSMode(int *out, const unsigned char *mac)
{
    return GetSetting(*this, mac, kPSMode, 0, 0, out);
}

quint32 CWinPcapController::FunctionRequestSetLedBrightness(int level, const unsigned char *mac)
{
    return SetSetting(*this, mac, kLedBrightness, 0, 0, level);
}

quint32 CWinPcapController::FunctionRequestGetLedBrightness(int *out, const unsigned char *mac)
{
    return GetSetting(*this, mac, kLedBrightness, 0, 0, out);
}

// The accepted range is 3 to 65535, and its lowest value is also the default that is sent as a
// reset.
quint32 CWinPcapController::FunctionRequestSetLoopdetectCount(int count, const unsigned char *mac)
{
    return SetSetting(*this, mac, kLoopdetectCount, 0, 0, count);
}

quint32 CWinPcapController::FunctionRequestGetLoopdetectCount(int *out, const unsigned char *mac)
{
    return GetSetting(*this, mac, kLoopdetectCount, 0, 0, out);
}

// Accepts 1 to 86400, the upper end being one day in seconds.
quint32 CWinPcapController::FunctionRequestSetLoopdetectRecovery_timer(int seconds, const unsigned char *mac)
{
    return SetSetting(*this, mac, kLoopdetectRecoveryTimer, 0, 0, seconds);
}

quint32 CWinPcapController::FunctionRequestGetLoopdetectRecovery_timer(int *out, const unsigned char *mac)
{
    return GetSetting(*this, mac, kLoopdetectRecoveryTimer, 0, 0, out);
}

quint32 CWinPcapController::FunctionRequestSetLoopdetectLinkdown(int value, const unsigned char *mac)
{
    return SetSetting(*this, mac, kLoopdetectLinkdown, 0, 0, value);
}

// A reading outside 0 to 2 leaves *out untouched with a return of 0, so set it before calling. A
// switch without the function gives -1.
quint32 CWinPcapController::FunctionRequestGetLoopdetectLinkdown(int *out, const unsigned char *mac)
{
    return GetSetting(*this, mac, kLoopdetectLinkdown, 0, 0, out);
}

quint32 CWinPcapController::FunctionRequestSetMirroringUse(bool on, const unsigned char *mac)
{
    return SetSetting(*this, mac, kMirroringUse, 0, 0, on ? 1 : 0);
}

quint32 CWinPcapController::FunctionRequestGetMirroringUse(bool *out, const unsigned char *mac)
{
    return GetSetting(*this, mac, kMirroringUse, 0, 0, out);
}

// The default port differs between models, so it cannot stand in the table and is worked out from
// the switch's model at each call.
quint32 CWinPcapController::FunctionRequestSetMirroringDest(int port, const unsigned char *mac)
{
    return SetSetting(*this, mac, kMirroringDest, 0, 0, port, DefaultMirroringDest(ModelNameType(mac)));
}

quint32 CWinPcapController::FunctionRequestGetMirroringDest(int *out, const unsigned char *mac)
{
    return GetSetting(*this, mac, kMirroringDest, 0, 0, out);
}

// Both states are sent as explicit values, 1 or 0. Unlike mirroring use, turning this off does not
// become a reset.
quint32 CWinPcapController::FunctionRequestSetMultipleVLANUse(bool on, const unsigned char *mac)
{
    return SetSetting(*this, mac, kMultipleVLANUse, 0, 0, on ? 1 : 0);
}

quint32 CWinPcapController::FunctionRequestGetMultipleVLANUse(bool *out, const unsigned char *mac)
{
    return GetSetting(*this, mac, kMultipleVLANUse, 0, 0, out);
}

quint32 CWinPcapController::FunctionRequestSetQosSpeedUnit(eQos_Speed_Unit unit, const unsigned char *mac)
{
    return SetSetting(*this, mac, kQosSpeedUnit, 0, 0, unit);
}

quint32 CWinPcapController::FunctionRequestGetQosSpeedUnit(eQos_Speed_Unit *out, const unsigned char *mac)
{
    return GetSetting(*this, mac, kQosSpeedUnit, 0, 0, out);
}

// ---- Indexed settings ----------------------------------------------------------------

// The mirroring sources are asked by port index, the switch numbers ports from 1.
quint32 CWinPcapController::FunctionRequestSetMirroringSrcRx(int portIndex, bool on, const unsigned char *mac)
{
    // Index 0 is port 1 on the switch. The per-port settings further down take the switch's own
    // port number and add nothing, so the two ways of counting must not be mixed.
    return SetSetting(*this, mac, kMirroringSrcRx, portIndex + 1, 0, on ? 1 : 0);
}

quint32 CWinPcapController::FunctionRequestGetMirroringSrcRx(int *portIndex, bool *out, const unsigned char *mac)
{
    // The index is passed by pointer but only read, and it is tested before it is dereferenced.
    // The null tests for out and mac follow in GetSetting.
    return portIndex ? GetSetting(*this, mac, kMirroringSrcRx, *portIndex + 1, 0, out) : QVZ_ERR_PARAM;
}

quint32 CWinPcapController::FunctionRequestSetMirroringSrcTx(int portIndex, bool on, const unsigned char *mac)
{
    return SetSetting(*this, mac, kMirroringSrcTx, portIndex + 1, 0, on ? 1 : 0);
}

quint32 CWinPcapController::FunctionRequestGetMirroringSrcTx(int *portIndex, bool *out, const unsigned char *mac)
{
    return portIndex ? GetSetting(*this, mac, kMirroringSrcTx, *portIndex + 1, 0, out) : QVZ_ERR_PARAM;
}

// Uses the same key as FunctionRequestSetPoeClass but always sends a value, leaves the port range
// unchecked, and does not turn "not offered" into an error.
quint32 CWinPcapController::FunctionRequestSetPoeClassSetting(int port, int value, const unsigned char *mac)
{
    return SetSetting(*this, mac, kPoeClassSetting, port, 0, value);
}

quint32 CWinPcapController::FunctionRequestGetPoeClassSetting(int port, int *out, const unsigned char *mac)
{
    return GetSetting(*this, mac, kPoeClassSetting, port, 0, out);
}

quint32 CWinPcapController::FunctionRequestSetTxFrameCounter(int first, int second, int value,
                                                             const unsigned char *mac)
{
    return SetSetting(*this, mac, kTxFrameCounter, first, second, value);
}

quint32 CWinPcapController::FunctionRequestGetTxFrameCounter(int first, int second, int *out,
                                                             const unsigned char *mac)
{
    return GetSetting(*this, mac, kTxFrameCounter, first, second, out);
}

quint32 CWinPcapController::FunctionRequestSetRxFrameCounter(int first, int second, int value,
                                                             const unsigned char *mac)
{
    return SetSetting(*this, mac, kRxFrameCounter, first, second, value);
}

quint32 CWinPcapController::FunctionRequestGetRxFrameCounter(int first, int second, int *out,
                                                             const unsigned char *mac)
{
    return GetSetting(*this, mac, kRxFrameCounter, first, second, out);
}

// The value stands between the two indexes in the parameter list, and SetSetting takes it last.
// All of them are ints, so the compiler would not notice a mix-up.
quint32 CWinPcapController::FunctionRequestSetMultipleVLAN(int first, int value, int second, const unsigned char *mac)
{
    return SetSetting(*this, mac, kMultipleVLAN, first, second, value);
}

quint32 CWinPcapController::FunctionRequestGetMultipleVLAN(int first, int *out, int second, const unsigned char *mac)
{
    return GetSetting(*this, mac, kMultipleVLAN, first, second, out);
}

// The register number is the index and the VLAN ID is the value stored there, the reverse of the
// parameter order.
quint32 CWinPcapController::FunctionRequestSetTagVLANId(int vlanId, int registerNumber, const unsigned char *mac)
{
    return SetSetting(*this, mac, kTagVLANId, registerNumber, 0, vlanId);
}

quint32 CWinPcapController::FunctionRequestSetTagVLANMode(int port, int mode, const unsigned char *mac)
{
    return SetSetting(*this, mac, kTagVLANMode, port, 0, mode);
}

quint32 CWinPcapController::FunctionRequestGetTagVLANMode(int port, int *out, const unsigned char *mac)
{
    return GetSetting(*this, mac, kTagVLANMode, port, 0, out);
}

// Here the register number is the value being written and port is the index. The read below has a
// row of its own because its index kind differs.
quint32 CWinPcapController::FunctionRequestSetTagVLANAccess(int port, int registerNumber, const unsigned char *mac)
{
    return SetSetting(*this, mac, kTagVLANAccessWrite, port, 0, registerNumber);
}

quint32 CWinPcapController::FunctionRequestGetTagVLANAccess(int port, int *out, const unsigned char *mac)
{
    return GetSetting(*this, mac, kTagVLANAccessRead, port, 0, out);
}

// The port and the register number together select the entry; value is what is stored for that
// pair.
quint32 CWinPcapController::FunctionRequestSetTagVLANTrunk(int port, int value, int registerNumber,
                                                           const unsigned char *mac)
{
    return SetSetting(*this, mac, kTagVLANTrunk, port, registerNumber, value);
}

quint32 CWinPcapController::FunctionRequestGetTagVLANTrunk(int port, int *out, int registerNumber,
                                                           const unsigned char *mac)
{
    return GetSetting(*this, mac, kTagVLANTrunk, port, registerNumber, out);
}

// Enabled is the default, so true goes out as a reset and only false is sent as a value, 0. On the
// read side, a switch without the function reports false.
quint32 CWinPcapController::FunctionRequestSetPortAction(bool enabled, int port, const unsigned char *mac)
{
    return SetSetting(*this, mac, kPortAction, port, 0, enabled ? 1 : 0);
}

quint32 CWinPcapController::FunctionRequestGetPortAction(bool *out, int port, const unsigned char *mac)
{
    return GetSetting(*this, mac, kPortAction, port, 0, out);
}

quint32 CWinPcapController::FunctionRequestSetClossStraightAutoCorrect(bool on, int port, const unsigned char *mac)
{
    return SetSetting(*this, mac, kClossStraightAutoCorrect, port, 0, on ? 1 : 0);
}

quint32 CWinPcapController::FunctionRequestGetClossStraightAutoCorrect(bool *out, int port, const unsigned char *mac)
{
    return GetSetting(*this, mac, kClossStraightAutoCorrect, port, 0, out);
}

quint32 CWinPcapController::FunctionRequestSetSpeed(EPortSpeed speed, int port, const unsigned char *mac)
{
    return SetSetting(*this, mac, kSpeed, port, 0, speed);
}

// A reading outside the known speeds is not stored although the call succeeds, so the caller's
// starting value shows through.
quint32 CWinPcapController::FunctionRequestGetSpeed(EPortSpeed *out, int port, const unsigned char *mac)
{
    return GetSetting(*this, mac, kSpeed, port, 0, out);
}

quint32 CWinPcapController::FunctionRequestSetLinkSpeedDownShift(bool on, int port, const unsigned char *mac)
{
    return SetSetting(*this, mac, kLinkSpeedDownShift, port, 0, on ? 1 : 0);
}

quint32 CWinPcapController::FunctionRequestGetLinkSpeedDownShift(bool *out, int port, const unsigned char *mac)
{
    return GetSetting(*this, mac, kLinkSpeedDownShift, port, 0, out);
}

quint32 CWinPcapController::FunctionRequestSetFlowControl(bool on, int port, const unsigned char *mac)
{
    return SetSetting(*this, mac, kFlowControl, port, 0, on ? 1 : 0);
}

quint32 CWinPcapController::FunctionRequestGetFlowControl(bool *out, int port, const unsigned char *mac)
{
    return GetSetting(*this, mac, kFlowControl, port, 0, out);
}

quint32 CWinPcapController::FunctionRequestSetLoopDetect_Port(bool on, int port, const unsigned char *mac)
{
    return SetSetting(*this, mac, kLoopDetectPort, port, 0, on ? 1 : 0);
}

quint32 CWinPcapController::FunctionRequestGetLoopDetect_Port(bool *out, int port, const unsigned char *mac)
{
    return GetSetting(*this, mac, kLoopDetectPort, port, 0, out);
}

// Off is the default here: false is sent as a reset and true as 1, the opposite of the port and
// loop detection switches above.
quint32 CWinPcapController::FunctionRequestSetShutoutSwitchControlPacket(bool on, int port, const unsigned char *mac)
{
    return SetSetting(*this, mac, kShutoutSwitchControlPacket, port, 0, on ? 1 : 0);
}

quint32 CWinPcapController::FunctionRequestGetShutoutSwitchControlPacket(bool *out, int port, const unsigned char *mac)
{
    return GetSetting(*this, mac, kShutoutSwitchControlPacket, port, 0, out);
}

quint32 CWinPcapController::FunctionRequestSetShutoutDataPacket(bool on, int port, const unsigned char *mac)
{
    return SetSetting(*this, mac, kShutoutDataPacket, port, 0, on ? 1 : 0);
}

quint32 CWinPcapController::FunctionRequestGetShutoutDataPacket(bool *out, int port, const unsigned char *mac)
{
    return GetSetting(*this, mac, kShutoutDataPacket, port, 0, out);
}

// The "off" type is sent as a reset; any other type travels as its enumeration number. The
// remarking class below follows the same pattern with its own "off".
quint32 CWinPcapController::FunctionRequestSetDscpRemarkingType(eQos_Dscp_Type type, int port,
                                                                const unsigned char *mac)
{
    return SetSetting(*this, mac, kDscpRemarkingType, port, 0, type);
}

quint32 CWinPcapController::FunctionRequestGetDscpRemarkingType(eQos_Dscp_Type *out, int port,
                                                                const unsigned char *mac)
{
    return GetSetting(*this, mac, kDscpRemarkingType, port, 0, out);
}

quint32 CWinPcapController::FunctionRequestSetDscpRemarkingClass(eQos_Dscp_class dscpClass, int port,
                                                                 const unsigned char *mac)
{
    return SetSetting(*this, mac, kDscpRemarkingClass, port, 0, dscpClass);
}

quint32 CWinPcapController::FunctionRequestGetDscpRemarkingClass(eQos_Dscp_class *out, int port,
                                                                 const unsigned char *mac)
{
    return GetSetting(*this, mac, kDscpRemarkingClass, port, 0, out);
}

quint32 CWinPcapController::FunctionRequestSetQosShapingUse(bool on, int port, const unsigned char *mac)
{
    return SetSetting(*this, mac, kQosShapingUse, port, 0, on ? 1 : 0);
}

quint32 CWinPcapController::FunctionRequestGetQosShapingUse(bool *out, int port, const unsigned char *mac)
{
    return GetSetting(*this, mac, kQosShapingUse, port, 0, out);
}

// The speeds travel as the switch's own numbers and are chosen by index.
quint32 CWinPcapController::FunctionRequestSetQosShapingSpeed(eShaping_Speed speed, int port,
                                                              const unsigned char *mac)
{
    if (!mac)
        return QVZ_ERR_PARAM;
    const int index = static_cast<int>(speed);
    // Guards the table subscript. It also stops a speed that a read could not match, -2, from
    // being written back.
    if (index < 0 || index > 8)
        return QVZ_ERR_GENERAL;
    // The unit is not part of this request. Indexes 3 and 5 both send the number 5, and what the
    // switch makes of it depends on the speed unit set separately.
    return SetSetting(*this, mac, kQosShapingSpeed, port, 0, s_iShapingSpeed[index]);
}

quint32 CWinPcapController::FunctionRequestGetQosShapingSpeed(eShaping_Speed *out, eQos_Speed_Unit unit, int port,
                                                              const unsigned char *mac)
{
    if (!mac || !out)
        return QVZ_ERR_PARAM;
    qint64 v = 0;
    bool notOffered = false;
    // ReadSetting is called directly because GetSetting would cast the raw number into the
    // enumeration, where an index is needed.
    const quint32 rc = ReadSetting(*this, mac, kQosShapingSpeed, port, 0, &v, &notOffered);
    // The unit passed in must be the one the switch is using. A reading of 10 becomes index 4 for
    // unit 1 and index 6 for unit 2; for unit 0 it matches nothing and gives -2.
    if (rc == 0)
        *out = static_cast<eShaping_Speed>(SpeedIndex(s_iShapingSpeed, unit, v));
    return rc;
}

quint32 CWinPcapController::FunctionRequestSetQosPolicingUse(bool on, int port, const unsigned char *mac)
{
    return SetSetting(*this, mac, kQosPolicingUse, port, 0, on ? 1 : 0);
}

quint32 CWinPcapController::FunctionRequestGetQosPolicingUse(bool *out, int port, const unsigned char *mac)
{
    return GetSetting(*this, mac, kQosPolicingUse, port, 0, out);
}

// Works as the shaping write does, with its own table: index 7 sends 30 and index 8 sends 17.
quint32 CWinPcapController::FunctionRequestSetQosPolicingSpeed(ePolicing_Speed speed, int port,
                                                               const unsigned char *mac)
{
    if (!mac)
        return QVZ_ERR_PARAM;
    const int index = static_cast<int>(speed);
    if (index < 0 || index > 8)
        return QVZ_ERR_GENERAL;
    return SetSetting(*this, mac, kQosPolicingSpeed, port, 0, s_iPolicingSpeed[index]);
}

quint32 CWinPcapController::FunctionRequestGetQosPolicingSpeed(ePolicing_Speed *out, eQos_Speed_Unit unit, int port,
                                                               const unsigned char *mac)
{
    if (!mac || !out)
        return QVZ_ERR_PARAM;
    qint64 v = 0;
    bool notOffered = false;
    const quint32 rc = ReadSetting(*this, mac, kQosPolicingSpeed, port, 0, &v, &notOffered);
    // A reading of 17 matches only for unit 3 and gives index 8. On an error *out is not touched.
    if (rc == 0)
        *out = static_cast<ePolicing_Speed>(SpeedIndex(s_iPolicingSpeed, unit, v));
    return rc;
}

// ---- PoE supply of one port ----------------------------------------------------------

namespace {

// PoE supply requests that the switch does not offer have not happened.
quint32 NotOfferedFails(quint32 rc, const StWPCFunctionReply &reply)
{
    // An error from the request itself takes precedence and is passed on as it is; the reply is
    // judged only after a successful exchange.
    if (rc == 0 && reply.replyType == WPC_REPLY_NOT_OFFERED)
        return QVZ_ERR_GENERAL;
    return rc;
}

} // namespace

quint32 CWinPcapController::FunctionRequestExecStartPoeSupply(const unsigned char *mac, int port)
{
    // Ports 1 and 800 are accepted, 0 and 801 refused before a request is made.
    if (!mac || port < kPortMin || port > kPortMax)
        return QVZ_ERR_PARAM;
    StWPCFunctionReply reply;
    // The reply is passed on by reference, so NotOfferedFails sees what the request filled in,
    // whichever argument is evaluated first.
    return NotOfferedFails(FunctionRequestExec(mac, "start-poe-supply", 1, port, 0, &reply), reply);
}

quint32 CWinPcapController::FunctionRequestExecStopPoeSupply(const unsigned char *mac, int port)
{
    if (!mac || port < kPortMin || port > kPortMax)
        return QVZ_ERR_PARAM;
    StWPCFunctionReply reply;
    return NotOfferedFails(FunctionRequestExec(mac, "stop-poe-supply", 1, port, 0, &reply), reply);
}

// When reset is true, value is ignored. The choice is the caller's: a value that equals the
// switch's default is still sent as a value unless reset is set.
quint32 CWinPcapController::FunctionRequestSetPoeClass(const unsigned char *mac, int port, bool reset, int value)
{
    if (!mac || port < kPortMin || port > kPortMax)
        return QVZ_ERR_PARAM;
    StWPCFunctionReply reply;
    // Both branches fill the same reply, so the "not offered" test below covers the reset as well
    // as the value.
    const quint32 rc = reset ? FunctionRequestReset(mac, "poe-class", 1, port, 0, &reply)
                             : FunctionRequestSetInteger(mac, "poe-class", 1, port, 0, value, &reply);
    return NotOfferedFails(rc, reply);
}
