#pragma once
// The records of the extended functions (message kind 3): the one element a request
// carries, the facade's request arguments, the settings written as a whole
// (mirroring, VLAN port modes), and the reply records the page parsers fill.
//
// Usage: an exchange builds one element of its function's type, points the
// request's element at it (StWPCExtendedFunctionRequest, WinPcapMessage.h) and the
// codec writes it by the request's function id. Reply records hold the values in the
// order the switch sends them; each value is an ExtFuncStdValue whose INTEGER is a
// signed 64-bit number at the start of its value area (host byte order).

#include "WinPcapMessage.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QtGlobal>

#include <cstring>
#include <list>

// ---- Function ids of the extended functions ----------------------------------------

enum : quint32 {
    WPC_EXT_SETTING_INFO = 0x0110,
    WPC_EXT_STACK_INFO = 0x0111,
    WPC_EXT_FLOW_CONTROL_SYSTEM_USE = 0x0112,
    WPC_EXT_STATUS_VRMP_INFO = 0x0117,
    WPC_EXT_STATUS_PORT_ALL = 0x020D,
    WPC_EXT_QOS_SYSTEM_USE = 0x050B,
    WPC_EXT_MIRRORING_ALL = 0x0605,
    WPC_EXT_LOOPDETECT_SYSTEM_USE = 0x080A,
    WPC_EXT_VLAN_PORT_MODE_ALL = 0x1201,
    WPC_EXT_VLAN_PORT_VLAN_ALL = 0x1202,
    WPC_EXT_STATUS_PERIPHERAL_ALL = 0x1502,
    WPC_EXT_IGMP_SNOOPING_SYSTEM_USE = 0x1801,
};

// ---- Settings written as a whole -----------------------------------------------------

struct stVlanPortModeAllEntry {
    int portNumber = 0;    // 1-based
    int vlanMode = 0;      // 0 access, 1 trunk
    int nativeVlanId = -1; // -1: none, sent as NULL
    int vlanPairCount = 0; // sent as it is, not counted from the list
    QList<QPair<int, int>> vlanPairs; // (VLAN id, joined flag)
};

struct stVlanPortModeAll {
    QList<stVlanPortModeAllEntry> ports;
};

struct stMirroringAllEntry {
    int snifferPort = 0;    // receives the copies
    int monitoredCount = 0; // sent as it is, not counted from the list
    std::list<QPair<int, int>> monitoredPorts; // (port, direction: 0 both, 1 received, 2 transmitted)
};

struct stMirroringAll {
    int mirrorCount = 0; // sent as it is; after a read the count the switch sent
    std::list<stMirroringAllEntry> mirrors;
};

// ---- The facade's request arguments ----------------------------------------------------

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

// ---- Request elements ------------------------------------------------------------------

// Index kinds of the second sequence beyond those of the function key table.
enum : quint32 {
    WPC_EXT_INDEX_STATUS_PORT_ALL = 13,
    WPC_EXT_INDEX_STATUS_PORT_ALL_V2 = 14,
    WPC_EXT_INDEX_STATUS_PERIPHERAL_ALL = 15,
};

// The common shape: "vlan-port-vlan-all", "setting-info", "stack-info", "status-port-all".
struct stVlanPortVlanAllReq {
    quint8 value[264] = {}; // a signed 64-bit INTEGER at its start, or octets
    int index1 = 0;
    int index2 = 0;
    int index3 = 0;
    int index4 = 0;
    int index5 = 0;
    int index6 = 0;
    QList<int> indexList; // indexListCount is its size
    quint32 valueKind = WPC_VALUE_NULL;
    quint32 valueLength = 0;
    quint32 indexKind = 0;
};
using stSettingInfoReq = stVlanPortVlanAllReq;
using stStackInfoReq = stVlanPortVlanAllReq;
using stStatusPortAllReq = stVlanPortVlanAllReq;

struct stStatusPeripheralAllReq {
    quint8 value[264] = {};
    int index1 = 0;
    int index2 = 0;
    QList<int> indexList;
    quint32 valueKind = WPC_VALUE_NULL;
    quint32 valueLength = 0;
    quint32 indexKind = 0;
};

struct stStatusVrmpInfoReq {
    quint8 value[264] = {};
    quint32 valueKind = WPC_VALUE_NULL;
    quint32 valueLength = 0;
    quint32 indexKind = 0;
};

// The on/off functions of the whole switch: NULL and INTEGER value, no index.
struct stSingleElementExtendedFunctionReq {
    qint32 value = 0;
    quint32 indexKind = 0;
};

// A read carries no record and a NULL; a write the record to be written.
struct stMirroringAllReq {
    const stMirroringAll *record = nullptr;
    quint32 valueKind = WPC_VALUE_NULL;
};

struct stVlanPortModeAllReq {
    const stVlanPortModeAll *record = nullptr;
    quint32 valueKind = WPC_VALUE_NULL;
};

// ---- Replies -----------------------------------------------------------------------------

// One port of "vlan-port-vlan-all".
struct stVlanPortVlanAllRep {
    ExtFuncStdValue portNumber; // the join key
    ExtFuncStdValue vlanMode;   // 0 access, 1 trunk
    ExtFuncStdValue thirdHeaderValue;
    ExtFuncStdValue nativeVlanId;
    ExtFuncStdValue vlanIdCount;
    QList<ExtFuncStdValue> vlanIds;
};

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
    ExtFuncStdValue counterKind;  // 3 received octets, 4 transmitted octets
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

// ---- Values ------------------------------------------------------------------------------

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

inline ExtFuncStdValue ExtFuncNullValue()
{
    ExtFuncStdValue value;
    memset(&value, 0, sizeof value);
    value.valueKind = WPC_VALUE_NULL;
    return value;
}
