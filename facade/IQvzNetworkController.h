#pragma once
// The device-access facade as the layers above it use it.
//
// The registry (and later the network model, the events and the views) reach the
// switches and the Dante layer through this interface, never through the facade's
// class itself, so a scriptable fake can stand in for unit tests and the real
// CNetworkController for the end-to-end ones. It holds the operations the device
// registry and the network model call (the model's monitor thread drains the search
// replies, the other managers' search requests and the events through it); the
// callers above add theirs as they are built.
//
// Every device request takes the device's six raw MAC bytes first, blocks its caller
// until the switch (or the Dante layer) answers, and returns 0 with the value filled,
// 2 for a null argument, a port outside 1 to 800, a text buffer of 64 bytes or less
// or an argument the switch calls bad, 0x50000003 or 0x50000004 for unexpected or
// refused replies, and another non-zero code when the request fails on the network.
// The requests of all threads are serialised inside the facade.
//
// The records below are the extended-function requests and replies in the order the
// switch sends their values; each value is an ExtFuncStdValue whose INTEGER is a
// signed 64-bit number at the start of its value area (host byte order).

#include "common/SwitchFunctionTable.h"
#include "dante/layer/CDanteController.h"
#include "protocol/codec/StEventData.h"
#include "protocol/codec/StSearchReply.h"
#include "protocol/codec/WinPcapMessage.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QtGlobal>

#include <cstring>
#include <list>
#include <string>

// ---- Requests of the extended functions --------------------------------------------

// "status-port-all", version 1: one attribute (0 link and speed, 1 PoE, 2 supplied power).
struct StatusPortAllReq {
    int formVersion = 1;
    int attributeId = 0;
};

// "status-port-all", version 2 with attribute id 4: per-port traffic counters.
struct StatusPortAllV2AttrbuteID4Req {
    int formVersion = 2;
    int attributeId = 4;
    int selector3 = 0;
    int selector4 = 0;
    int selector5 = 0;
    int counterKindCount = 0;
    QList<int> counterKinds;
};

// "status-peripheral-all".
struct StatusPeripheralAllReq {
    int selectorA = 0;
    int selectorCount = 0;
    QList<int> selectorList;
};

// ---- Replies of the extended functions ---------------------------------------------

// "setting-info": thirteen INTEGERs.
struct stSettingInfoRep {
    ExtFuncStdValue settingValues[13];
};

// One unit of "stack-info": INTEGER, INTEGER, INTEGER, three OCTET STRINGs, three INTEGERs.
struct stStackInfoUnitRep {
    ExtFuncStdValue unitId;
    ExtFuncStdValue numberA;
    ExtFuncStdValue numberB;
    ExtFuncStdValue textA;
    ExtFuncStdValue textB;
    ExtFuncStdValue textC;
    ExtFuncStdValue numberC;
    ExtFuncStdValue numberD;
    ExtFuncStdValue numberE;
};

struct stStackInfoRep {
    ExtFuncStdValue firstValue;
    ExtFuncStdValue stackMode; // 2 stacked
    ExtFuncStdValue unitCount;
    QList<stStackInfoUnitRep> units;
};

// One stack unit's block of a "status-port-all" attribute.
struct stStatusPortAllUnitBlock {
    ExtFuncStdValue unitId; // 2 to 5 for units 1 to 4
    ExtFuncStdValue unitValueCount;
    ExtFuncStdValue portWordCount;
    QList<ExtFuncStdValue> unitStatusValues;
    QList<ExtFuncStdValue> portWords; // one 32-bit status word per port, in port order
};

struct stStatusPortAllRep {
    ExtFuncStdValue firstValue;
    ExtFuncStdValue secondValue;
    ExtFuncStdValue entryCount; // blocks plus one
    ExtFuncStdValue fourthValue;
    ExtFuncStdValue headerValueCount; // header values including itself
    QList<ExtFuncStdValue> headerValues;
    QList<stStatusPortAllUnitBlock> blocks;
};

// One counter of one port in the version-2 attribute-4 reply.
struct stStatusPortALLV2Id4SEQ3 {
    ExtFuncStdValue counterKind; // 3 received octets, 4 transmitted octets
    ExtFuncStdValue counterValue; // kinds 3 and 4 only
    ExtFuncStdValue itemCount;    // kinds 1 and 2 only
    QList<QPair<ExtFuncStdValue, ExtFuncStdValue>> items;
};

struct stStatusPortALLV2Id4SEQ2 {
    ExtFuncStdValue portNumber; // within the unit
    ExtFuncStdValue counterCount;
    QList<stStatusPortALLV2Id4SEQ3> counters;
};

struct stStatusPortALLV2Id4SEQ1 {
    ExtFuncStdValue unitNumber;
    ExtFuncStdValue portCount;
    QList<stStatusPortALLV2Id4SEQ2> ports;
};

struct stStatusPortAllV2AttributeId4Rep {
    ExtFuncStdValue firstValue;
    ExtFuncStdValue secondValue;
    ExtFuncStdValue unitCount;
    QList<stStatusPortALLV2Id4SEQ1> units;
};

// One stack unit of "status-peripheral-all": every value of its items in the order sent.
struct stStatusPeripheralAllUnitRep {
    ExtFuncStdValue unitId;
    ExtFuncStdValue itemCount;
    QList<ExtFuncStdValue> unitValues;
};

struct stStatusPeripheralAllRep {
    ExtFuncStdValue replyForm; // 1 status words, 2 power supplies
    ExtFuncStdValue unitCount;
    QList<stStatusPeripheralAllUnitRep> units;
};

// One other VRMP manager a switch has seen.
struct stStatusVrmpInfoManagerRep {
    ExtFuncStdValue entryValue;
    ExtFuncStdValue timeValue1;
    ExtFuncStdValue timeValue2;
    ExtFuncStdValue managerMac; // OCTET STRING, the MAC in its first six octets
};

// "status-vrmp-info": one record, not a list.
struct stStatusVrmpInfoRep {
    ExtFuncStdValue firstValue;
    ExtFuncStdValue managerCount;
    QList<stStatusVrmpInfoManagerRep> managers;
};

// One port of "vlan-port-vlan-all".
struct stVlanPortVlanAllRep {
    ExtFuncStdValue portNumber; // the join key
    ExtFuncStdValue vlanMode;   // 0 access, 1 trunk
    ExtFuncStdValue thirdHeaderValue;
    ExtFuncStdValue nativeVlanId;
    ExtFuncStdValue vlanIdCount;
    QList<ExtFuncStdValue> vlanIds;
};

// ---- Records of the per-port requests ----------------------------------------------

// One VLAN of a port. A list holding the single entry {-1, -1} means the device does
// not offer the VLAN read, so the port's VLANs are not known.
struct StWPCVlan {
    int vlanId = 0;
    int untagged = 0; // 1 the port's access (native) VLAN, 0 carried tagged
};

// One learned MAC address, six octets in wire order.
struct StMacAddr {
    quint8 addr[6] = {};
};

inline bool operator==(const StMacAddr &a, const StMacAddr &b)
{
    return memcmp(a.addr, b.addr, sizeof a.addr) == 0;
}

// The INTEGER of a value, and a value holding one (what a switch would send).
inline qint64 ExtFuncValueInteger(const ExtFuncStdValue &value)
{
    qint64 integer = 0;
    memcpy(&integer, value.value, sizeof integer);
    return integer;
}

inline ExtFuncStdValue ExtFuncIntegerValue(qint64 integer)
{
    ExtFuncStdValue value;
    memset(&value, 0, sizeof value);
    memcpy(value.value, &integer, sizeof integer);
    value.valueKind = WPC_VALUE_INTEGER;
    return value;
}

inline ExtFuncStdValue ExtFuncOctetsValue(const QByteArray &octets)
{
    ExtFuncStdValue value;
    memset(&value, 0, sizeof value);
    const int length = qMin(octets.size(), static_cast<int>(sizeof value.value));
    memcpy(value.value, octets.constData(), static_cast<size_t>(length));
    value.valueKind = WPC_VALUE_OCTETS;
    value.valueLength = static_cast<quint32>(length);
    return value;
}

// ---- The interface ------------------------------------------------------------------

class IQvzNetworkController
{
public:
    virtual ~IQvzNetworkController() = default;

    // Whether the device offers the switch function `key` with that access: its
    // model's capability set and, for some models, a minimum firmware revision (read
    // from the switch when the registry does not know it yet). False for a MAC that is
    // not six bytes long.
    virtual bool isEnableExtendedFuncton(QByteArray mac, const char *key, eSwitchAccess access) = 0;

    // ---- Status reads (text buffers must be longer than 64 bytes) ----
    virtual quint32 GetSystemName(const unsigned char *mac, char *buffer, int length) = 0;
    virtual quint32 GetSerialNumber(const unsigned char *mac, char *buffer, int length) = 0;
    // letThroughWhenIdle: the read passes while monitoring is held idle.
    virtual quint32 GetFirmwareRevision(const unsigned char *mac, char *buffer, int length,
                                        bool letThroughWhenIdle) = 0;
    // "ap-ip-vlan-address" as dotted text.
    virtual quint32 GetIPAddress(const unsigned char *mac, std::string *text) = 0;
    virtual quint32 GetEnergySaving(const unsigned char *mac, int *value) = 0;
    virtual quint32 GetFanStatus(const unsigned char *mac, int *out) = 0;
    // A fan the switch does not report gives 0 with -1; 2 when it rejects the fan number.
    virtual quint32 GetFanRpm(const unsigned char *mac, int fan, int *out) = 0;
    virtual quint32 GetTemperature(const unsigned char *mac, int *out) = 0;
    virtual quint32 GetLingAggregationType(const unsigned char *mac, int *out) = 0;

    // ---- Per-port reads ----
    // The port's status code of "status-port-speed" (0 no link).
    virtual quint32 GetPortSpeed(const unsigned char *mac, int port, int *out) = 0;
    virtual quint32 GetPoeStatus(const unsigned char *mac, int port, int *out) = 0;
    virtual quint32 GetPoeSupplyStatus(const unsigned char *mac, int port, int *out) = 0;
    // Watts.
    virtual quint32 GetPoeSupplyDetailStatus(const unsigned char *mac, int port, double *out) = 0;
    virtual quint32 GetStatusComboPort(const unsigned char *mac, int port, int *out) = 0;
    virtual quint32 GetStatusPortSfpRxPower(const unsigned char *mac, int port, int *out) = 0;
    virtual quint32 GetPortTxTraffic(const unsigned char *mac, int port, quint64 *out) = 0;
    virtual quint32 GetPortRxTraffic(const unsigned char *mac, int port, quint64 *out) = 0;
    // Sends nothing: a port's octet counters in replies already read with the
    // version-2 attribute-4 form. 0 when both were found, else -1 (what was found is
    // stored all the same). stackMode 2 shifts the unit numbers looked for by one.
    virtual int GetPortTraffic(std::list<stStatusPortAllV2AttributeId4Rep> *list, unsigned port,
                               unsigned long long *transmitted, unsigned long long *received,
                               int stackMode) = 0;

    // ---- Access points ----
    // enabled: "airlink-enable"; inUse: enabled and "airlink-bandwidth" above 0 (written
    // only on success). The first failing request's code; 2 for a null inUse.
    virtual quint32 GetWirelessApEnable(const unsigned char *mac, int module, bool *inUse, bool *enabled) = 0;

    // ---- PoE supply ----
    // request 0 start after discovery, 1 stop, 2 start again, as the model's supply type allows.
    virtual quint32 SetPoeSupply(const unsigned char *mac, int port, int request) = 0;

    // ---- Extended functions (0, 2 for null arguments, another code on failure) ----
    virtual quint32 GetSettingInfo(const unsigned char *mac, std::list<stSettingInfoRep> *list) = 0;
    virtual quint32 GetStackInfo(const unsigned char *mac, std::list<stStackInfoRep> *list) = 0;
    virtual quint32 GetStatusVrmpInfo(const unsigned char *mac, stStatusVrmpInfoRep *record) = 0;
    virtual quint32 GetStatusPeripheralAll(const unsigned char *mac, StatusPeripheralAllReq request,
                                           std::list<stStatusPeripheralAllRep> *list) = 0;
    virtual quint32 GetStatusPortAll(const unsigned char *mac, std::list<stStatusPortAllRep> *list,
                                     StatusPortAllReq request) = 0;
    virtual quint32 GetStatusPortAllV2AttributeID4(const unsigned char *mac,
                                                   std::list<stStatusPortAllV2AttributeId4Rep> *list,
                                                   StatusPortAllV2AttrbuteID4Req request) = 0;

    // ---- Dante (each looks the MAC up in the Dante browse list first: -1 when the
    // Dante features are off or the MAC is not listed) ----
    virtual quint32 GetDanteDeviceName(const unsigned char *mac, std::string *name) = 0;
    virtual quint32 GetDanteManufacturerName(const unsigned char *mac, std::string *manufacturer,
                                             std::string *product) = 0;
    virtual quint32 GetDanteInputFlow(const unsigned char *mac, StDanteFlowData *flows) = 0;
    virtual quint32 GetDanteOutputFlow(const unsigned char *mac, StDanteFlowData *flows) = 0;
    virtual quint32 GetDanteSampleRate(const unsigned char *mac, quint32 *rate) = 0;
    virtual quint32 GetDanteBitDepth(const unsigned char *mac, quint32 *depth) = 0;
    virtual quint32 GetDanteLatency(const unsigned char *mac, quint32 *latency) = 0;
    // clearErrors asks the device to clear its error counters.
    virtual quint32 GetDantePortStatus(const unsigned char *mac, StDantePortStatus *status, bool clearErrors) = 0;
    virtual quint32 GetDanteIfStatus(const unsigned char *mac, StDanteIfStatus *status) = 0;
    virtual quint32 GetDanteClockStatus(const unsigned char *mac, bool *mute, bool *locked,
                                        QList<QString> *portStates) = 0;
    virtual quint32 GetDantePullUpDown(const unsigned char *mac, quint32 *pull) = 0;
    // True when the Dante browser lists the MAC as alive; false with Dante off.
    virtual bool IsDanteAlive(const unsigned char *mac) = 0;

    // ---- Search cycle and events (the network model's monitor thread) ----
    // 0; -1 when ending or no interface is selected; or the send result.
    virtual quint32 SendSearchRequest() = 0;
    // 0x50030000 and the next reply to the latest search request; 0x50030001 none;
    // 2 for a missing record.
    virtual quint32 GetSearchReply(StSearchReply *reply) = 0;
    // MACs (six raw bytes each) of other managers whose search requests were seen,
    // the computer's own left out: 0 none, 0x50050001 some, 0x50050000 no interface
    // selected, 0x50050002 the queue could not be locked, 2 for a missing list.
    virtual quint32 GetSearchRequestSenderList(QList<QByteArray> *list) = 0;
    // 0x50040000 and the oldest queued event; 0x50040001 when empty; 2 for a missing record.
    virtual quint32 GetEventData(StEventData *record) = 0;

    // ---- Learned addresses and VLANs of a port ----
    // With speedCode -1 the port's "status-port-speed" is read first; only for a
    // link-up code (2 to 7, 9, 10, 13 to 16) is "status-macaddress-port" read into the
    // list, group addresses left out; any other code gives 0 and an unchanged list.
    virtual quint32 GetMacAddrConnectPort(const unsigned char *mac, int port, std::list<StMacAddr> *list,
                                          int speedCode) = 0;
    // Whether the catalogue entry of the device's model allows reading VLAN IDs.
    virtual bool IsEnableVlanIdGetCmd(const unsigned char *mac) = 0;
    // 0 and the port's VLANs, read in the model's VLAN-ID command style.
    virtual quint32 GetVlanId(const unsigned char *mac, int port, std::list<StWPCVlan> *list) = 0;
    // "vlan-port-vlan-all": 0 and one entry per port (split replies merged by port).
    virtual quint32 GetVlanPortVlanAll(const unsigned char *mac, std::list<stVlanPortVlanAllRep> *list) = 0;
};
