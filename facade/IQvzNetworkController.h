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
// The extended-function records (requests, replies and the helpers that read and make
// their values) are the protocol's own (protocol/codec/WinPcapExtendedRecords.h): the
// values in the order the switch sends them, each an ExtFuncStdValue whose INTEGER is
// a signed 64-bit number at the start of its value area (host byte order).

#include "common/SwitchFunctionTable.h"
#include "dante/layer/CDanteController.h"
#include "protocol/codec/WinPcapExtendedRecords.h"
#include "protocol/codec/StEventData.h"
#include "protocol/codec/StSearchReply.h"
#include "protocol/codec/WinPcapMessage.h"
#include "protocol/engine/WinPcapSwitchSettings.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QtGlobal>

#include <cstring>
#include <list>
#include <string>

// ---- The interface ------------------------------------------------------------------

// The extended-function reads the registry calls, a part of the interface of their own.
class IQvzExtendedFunctions
{
public:
    virtual ~IQvzExtendedFunctions() = default;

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
};

class IQvzNetworkController : public IQvzExtendedFunctions
{
public:
    ~IQvzNetworkController() override = default;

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
    // "status-routebackup-port" of the port (2 and above: the backup route is blocking).
    virtual quint32 GetBackupPortStatus(const unsigned char *mac, int port, int *out) = 0;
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
