// Status reads of CWinPcapController: identity texts, energy saving, fans and
// temperature, per-port link, counters, loop, PoE, backup, SFP and combo states, the
// wireless modules of an access point and the link-aggregation type.

#include "CWinPcapController.h"
#include "WinPcapFunctionRequest.h"

#include "common/QvzResult.h"

namespace {

// Each read follows one pattern: refuse bad arguments with QVZ_ERR_PARAM, ask the switch for a
// named function through GetText, GetInteger or FunctionRequestGet, and convert the answer only
// when the return code is 0. A function the switch does not offer is normally a successful read
// with a marker value, so callers have to look at both the code and the output. After a failed
// request the integer reads leave the output as the caller passed it. The methods keep no state of
// their own here; the controller does the exchange.
constexpr int kPortMin = 1;
constexpr int kPortMax = 800;
// Text reads other than the MAC need room for a whole 64-octet name and its terminator.
constexpr int kTextBufferMin = WPC_NAME_TEXT_MAX + 1;
constexpr int kMacBufferMin = WPC_MAC_LEN;

// Both ends count as valid, so 1 and 800 pass while 0 and 801 are refused before a request is
// made.
bool PortInRange(int port)
{
    return port >= kPortMin && port <= kPortMax;
}

// The switch's link value as the system's port status code: 1, 11 and 12 are states
// the system does not tell apart (11), as is anything above 16 or negative.
int PortSpeedCode(qint64 value)
{
    // The position is the switch's value: 10 stays 10, 12 becomes 11 and 13 stays 13. The table
    // needs exactly 17 entries to match the limit of 16 below.
    static const int kCodes[17] = {0, 11, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 11, 13, 14, 15, 16};
    const quint64 v = static_cast<quint64>(value);
    return v <= 16 ? kCodes[v] : 11;
}

// The value when it lies in 0..last (compared unsigned, so negatives are out), else other.
int Clamp(qint64 value, quint64 last, int other)
{
    // Despite the name, a value outside the range is replaced, not moved to the nearest end:
    // Clamp(7, 2, 3) gives 3, and Clamp(-1, 2, 3) also gives 3 because -1 turns into a huge
    // unsigned number.
    return static_cast<quint64>(value) <= last ? static_cast<int>(value) : other;
}

} // namespace

quint32 CWinPcapController::FunctionRequestGetSystemName(const unsigned char *mac, char *buffer, int length)
{
    return GetText(mac, "system-name", buffer, length, kTextBufferMin, EWPCIdlePass::Hold);
}

quint32 CWinPcapController::FunctionRequestGetMacAddress(const unsigned char *mac, char *buffer, int length)
{
    // The smaller minimum lets a caller pass a buffer of just WPC_MAC_LEN octets, which the other
    // text reads would refuse.
    return GetText(mac, "system-macaddress", buffer, length, kMacBufferMin, EWPCIdlePass::Hold);
}

quint32 CWinPcapController::FunctionRequestGetSerialNumber(const unsigned char *mac, char *buffer, int length)
{
    return GetText(mac, "serial-number", buffer, length, kTextBufferMin, EWPCIdlePass::Hold);
}

// The only text read here whose caller picks the idle pass; the name, MAC and serial number reads
// are fixed to Hold.
quint32 CWinPcapController::FunctionRequestGetFirmwareRevision(const unsigned char *mac, char *buffer, int length,
                                                               bool letThroughWhenIdle)
{
    return GetText(mac, "firmware-revision", buffer, length, kTextBufferMin,
                   letThroughWhenIdle ? EWPCIdlePass::LetThrough : EWPCIdlePass::Hold);
}

// value works in both directions: for a SET it holds the wanted setting on entry, and for both
// kinds of access it holds the setting reported in the reply on return.
quint32 CWinPcapController::FunctionRequestEnergySaving(const unsigned char *mac, eSwitchAccess access, int *value)
{
    // value must be valid even for a GET, and an access other than GET or SET is refused here, so
    // the else branch below can only be a SET.
    if (!mac || !value || (access != SWITCH_ACCESS_SET && access != SWITCH_ACCESS_GET))
        return QVZ_ERR_PARAM;
    StWPCFunctionReply reply;
    quint32 rc = 0;
    if (access == SWITCH_ACCESS_GET)
        rc = FunctionRequestGet(mac, "energy-saving", 0, 0, 0, reply);
    else
        rc = FunctionRequestSetInteger(mac, "energy-saving", 0, 0, 0, *value, &reply);
    if (rc != 0)
        return rc;
    // Not offered is still a success, told apart by -1. Any other nonzero integer is folded to 1,
    // so a reply of 2 reads as on.
    if (reply.replyType == WPC_REPLY_NOT_OFFERED)
        *value = -1;
    else
        *value = reply.value.integer != 0 ? 1 : 0;
    return 0;
}

quint32 CWinPcapController::FunctionRequestGetStatusFan(const unsigned char *mac, int *out)
{
    if (!mac || !out)
        return QVZ_ERR_PARAM;
    qint64 v = 0;
    bool notOffered = false;
    const quint32 rc = GetInteger(mac, "status-fan", 0, 0, 0, &v, &notOffered);
    // Only the value 1 gives 1; a reply of 0, 2 or -1 gives 0, which leaves -1 free to mean not
    // offered.
    if (rc == 0)
        *out = notOffered ? -1 : (v == 1 ? 1 : 0);
    return rc;
}

quint32 CWinPcapController::FunctionRequestGetStatusFanRpm(const unsigned char *mac, int fan, int *out)
{
    if (!mac || !out)
        return QVZ_ERR_PARAM;
    qint64 v = 0;
    bool notOffered = false;
    // The fan number travels as the first index element and is not compared with a limit here.
    const quint32 rc = GetInteger(mac, "status-fan-rpm", 11, fan, 0, &v, &notOffered);
    if (rc == 0)
        *out = notOffered ? -1 : static_cast<int>(v);
    return rc;
}

quint32 CWinPcapController::FunctionRequestGetStatusPoeTemperature(const unsigned char *mac, int *out)
{
    if (!mac || !out)
        return QVZ_ERR_PARAM;
    qint64 v = 0;
    bool notOffered = false;
    const quint32 rc = GetInteger(mac, "status-poe-temperature", 0, 0, 0, &v, &notOffered);
    // The marker for not offered is 255 here, not the -1 used by the fan reads, so a caller must
    // not share one test between them.
    if (rc == 0)
        *out = notOffered ? 255 : static_cast<int>(v);
    return rc;
}

quint32 CWinPcapController::FunctionRequestGetStatusPortSpeed(const unsigned char *mac, int port, int *out)
{
    if (!mac || !out || !PortInRange(port))
        return QVZ_ERR_PARAM;
    qint64 v = 0;
    bool notOffered = false;
    // The status-port-speed value is raw; PortSpeedCode turns it into the code that callers
    // expect, so they should not compare *out with the switch's own numbers.
    const quint32 rc = GetInteger(mac, "status-port-speed", 1, port, 0, &v, &notOffered);
    // Not offered converts the reply's empty value: link down.
    if (rc == 0)
        *out = PortSpeedCode(v);
    return rc;
}

namespace {

// The frame counters carry a second index element 1; the octet counters only the port.
struct CounterRead {
    const char *key;
    quint32 indexKind;
};

// Takes the controller as an argument because it is a free function, and calls FunctionRequestGet
// directly since it needs the reply's valueKind, not just an integer.
quint32 ReadCounter(CWinPcapController &ctl, const unsigned char *mac, int port, quint64 *out,
                           const CounterRead &read)
{
    if (!mac || !out || !PortInRange(port))
        return QVZ_ERR_PARAM;
    StWPCFunctionReply reply;
    // For port 5 a frame counter is asked for with index kind 7 and elements 5 and 1, an octet
    // counter with kind 1 and elements 5 and 0.
    const quint32 rc = ctl.FunctionRequestGet(mac, read.key, read.indexKind, port, read.indexKind == 7 ? 1 : 0, reply);
    // Not offered leaves the zero-filled value: a count of 0.
    if (rc == 0)
        *out = reply.valueKind == static_cast<int>(WPC_VALUE_INTEGER) ? static_cast<quint64>(reply.value.integer) : 0;
    return rc;
}

} // namespace

// Key and index kind are passed together because ReadCounter derives the second index element from
// the kind; a frame key given kind 1 would lose that element.
quint32 CWinPcapController::FunctionRequestGetStatusCounterFrameTx(const unsigned char *mac, int port, quint64 *out)
{
    return ReadCounter(*this, mac, port, out, {"status-counter-frame-tx", 7});
}

quint32 CWinPcapController::FunctionRequestGetStatusCounterFrameRx(const unsigned char *mac, int port, quint64 *out)
{
    return ReadCounter(*this, mac, port, out, {"status-counter-frame-rx", 7});
}

quint32 CWinPcapController::FunctionRequestGetStatusCounterOctetTx(const unsigned char *mac, int port, quint64 *out)
{
    return ReadCounter(*this, mac, port, out, {"status-counter-octet-tx", 1});
}

quint32 CWinPcapController::FunctionRequestGetStatusCounterOctetRx(const unsigned char *mac, int port, quint64 *out)
{
    return ReadCounter(*this, mac, port, out, {"status-counter-octet-rx", 1});
}

quint32 CWinPcapController::FunctionRequestGetStatusLoopDetectPort(const unsigned char *mac, int port, int *out)
{
    if (!mac || !out)
        return QVZ_ERR_PARAM;
    qint64 v = 0;
    bool notOffered = false;
    const quint32 rc = GetInteger(mac, "status-loopdetect-port", 1, port, 0, &v, &notOffered);
    // Gives -1 for not offered, 0 to 2 as sent and 3 for everything else, so an unexpected value
    // stays distinct from a missing function.
    if (rc == 0)
        *out = notOffered ? -1 : Clamp(v, 2, 3);
    return rc;
}

quint32 CWinPcapController::FunctionRequestGetStatusPoeState(const unsigned char *mac, int port, int *out)
{
    if (!mac || !out)
        return QVZ_ERR_PARAM;
    qint64 v = 0;
    bool notOffered = false;
    const quint32 rc = GetInteger(mac, "status-poe-state", 1, port, 0, &v, &notOffered);
    // Values 16 to 21 pass unchanged although they lie above the fallback; 22 and negative values
    // become 15.
    if (rc == 0)
        *out = notOffered ? -1 : Clamp(v, 21, 15); // 15 is the unknown state itself
    return rc;
}

quint32 CWinPcapController::FunctionRequestGetStatusRoutebackupPort(const unsigned char *mac, int port, int *out)
{
    if (!mac || !out)
        return QVZ_ERR_PARAM;
    qint64 v = 0;
    bool notOffered = false;
    const quint32 rc = GetInteger(mac, "status-routebackup-port", 1, port, 0, &v, &notOffered);
    // Here 0 to 3 are known states, so the fallback for other values is 4.
    if (rc == 0)
        *out = notOffered ? -1 : Clamp(v, 3, 4);
    return rc;
}

quint32 CWinPcapController::FunctionRequestGetAirlinkEnable(const unsigned char *mac, int module, bool *out)
{
    if (!mac || !out)
        return QVZ_ERR_PARAM;
    qint64 v = 0;
    bool notOffered = false;
    const quint32 rc = GetInteger(mac, "airlink-enable", 12, module, 0, &v, &notOffered);
    // A bool has no room for a marker: not offered reads as false, the same as a disabled module.
    if (rc == 0)
        *out = !notOffered && v == 1;
    return rc;
}

quint32 CWinPcapController::FunctionRequestGetAirlinkBandWidth(const unsigned char *mac, int module, int *out)
{
    if (!mac || !out)
        return QVZ_ERR_PARAM;
    qint64 v = 0;
    bool notOffered = false;
    const quint32 rc = GetInteger(mac, "airlink-bandwidth", 12, module, 0, &v, &notOffered);
    // The number is handed on as sent, without a range test, with -1 standing for not offered.
    if (rc == 0)
        *out = notOffered ? -1 : static_cast<int>(v);
    return rc;
}

quint32 CWinPcapController::FunctionRequestGetStatusPoeSupply(const unsigned char *mac, int port, int *out)
{
    if (!mac || !out || !PortInRange(port))
        return QVZ_ERR_PARAM;
    qint64 v = 0;
    bool notOffered = false;
    const quint32 rc = GetInteger(mac, "status-poe-supply", 1, port, 0, &v, &notOffered);
    if (rc == 0)
        *out = notOffered ? -1 : static_cast<int>(v);
    return rc;
}

// Unlike the other reads, a function that is not offered fails here, and it still writes the
// output. A caller seeing QVZ_ERR_GENERAL can therefore recognise this case by -1.0, provided it
// did not put that value there itself.
quint32 CWinPcapController::FunctionRequestGetStatusPoeSupplyDetail(const unsigned char *mac, int port, double *out)
{
    if (!mac || !out || !PortInRange(port))
        return QVZ_ERR_PARAM;
    qint64 v = 0;
    bool notOffered = false;
    const quint32 rc = GetInteger(mac, "status-poe-supply-detail", 1, port, 0, &v, &notOffered);
    if (rc != 0)
        return rc;
    // This test has to come before the division, or the empty value would be reported as a supply
    // of 0.0.
    if (notOffered) {
        *out = -1.0;
        return QVZ_ERR_GENERAL;
    }
    *out = static_cast<double>(v) / 10.0;
    // The switch sends tenths, so a value of 154 has been stored as 15.4.
    return 0;
}

quint32 CWinPcapController::FunctionRequestGetStatusPoeDetectClass(const unsigned char *mac, int port, int *out)
{
    if (!mac || !out || !PortInRange(port))
        return QVZ_ERR_PARAM;
    qint64 v = 0;
    bool notOffered = false;
    const quint32 rc = GetInteger(mac, "status-poe-detect-class", 1, port, 0, &v, &notOffered);
    // States 0 to 9 are kept and other values become 10, one past the last known state.
    if (rc == 0)
        *out = notOffered ? -1 : Clamp(v, 9, 10);
    return rc;
}

quint32 CWinPcapController::FunctionRequestGetStatusPortSfpRxPower(const unsigned char *mac, int port, int *out)
{
    if (!mac || !out || !PortInRange(port))
        return QVZ_ERR_PARAM;
    qint64 v = 0;
    bool notOffered = false;
    const quint32 rc = GetInteger(mac, "status-port-sfp-rx-power", 1, port, 0, &v, &notOffered);
    // Out-of-range values share -1 with not offered, so this read does not tell those two apart.
    if (rc == 0)
        *out = notOffered ? -1 : Clamp(v, 2, -1);
    return rc;
}

quint32 CWinPcapController::FunctionRequestGetStatusComboPort(const unsigned char *mac, int port, int *out)
{
    if (!mac || !out || !PortInRange(port))
        return QVZ_ERR_PARAM;
    qint64 v = 0;
    bool notOffered = false;
    const quint32 rc = GetInteger(mac, "status-combo-port", 1, port, 0, &v, &notOffered);
    // 0 to 2 are kept, 3 stands for an unexpected value and -1 for not offered.
    if (rc == 0)
        *out = notOffered ? -1 : Clamp(v, 2, 3);
    return rc;
}

quint32 CWinPcapController::GetLingAggregationType(const unsigned char *mac, int *out)
{
    if (!mac || !out)
        return QVZ_ERR_PARAM;
    qint64 v = 0;
    bool notOffered = false;
    // The type belongs to the whole switch, so no index is sent and no port is taken. Values 0 to
    // 3 are kept and others become 4.
    const quint32 rc = GetInteger(mac, "lag-type", 0, 0, 0, &v, &notOffered);
    if (rc == 0)
        *out = notOffered ? -1 : Clamp(v, 3, 4);
    return rc;
}

// A result of 0 says only that the arguments were accepted; mac is tested for null and otherwise
// unused.
quint32 CWinPcapController::FunctionRequestSetJXQ4610FactoryLED(eFactTest_LedPattern pattern,
                                                                const unsigned char *mac)
{
    // The factory test drives the LEDs by itself; nothing goes to the switch.
    if (!mac || static_cast<int>(pattern) > FACTTEST_LED_OFF)
        return QVZ_ERR_PARAM;
    return 0;
}
