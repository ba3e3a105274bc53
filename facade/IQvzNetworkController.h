#pragma once
// The device-access facade as the layers above it use it.
//
// Every layer above the facade (the composition root, the registry, the network
// model, the events, the views and the windows and tools after them) reaches the
// switches and the Dante layer through this interface, never through the facade's
// class itself, so a scriptable fake can stand in for unit tests and the real
// CNetworkController for the end-to-end ones. It holds every operation of the facade
// that a layer above calls: the lifecycle and interface choice, the registry's and
// the network model's reads (the model's monitor thread drains the search replies,
// the other managers' search requests and the events through it), and the settings,
// transfers and function requests of the agent list, the batch operations, the
// settings window, its editors and the tools.
//
// Every device request takes the device's six raw MAC bytes first, blocks its caller
// until the switch (or the Dante layer) answers, and returns 0 with the value filled,
// 2 for a null argument, a port outside 1 to 800, a text buffer of 64 bytes or less
// or an argument the switch calls bad, 0x50000003 or 0x50000004 for unexpected or
// refused replies, and another non-zero code when the request fails on the network.
// The requests of all threads to one switch are served one at a time, in the order they
// came, a user's before the monitor's: a request made for the user (a dialog's read or
// setting, a user's action) is made inside a CQvzUserRequest on the thread that sends
// it, and then never waits for the monitor's polls queued for that switch, nor for the
// attempt of a poll waiting for a silent switch (that attempt is sent again after it).
//
// The extended-function records (requests, replies and the helpers that read and make
// their values) are the protocol's own (protocol/codec/WinPcapExtendedRecords.h): the
// values in the order the switch sends them, each an ExtFuncStdValue whose INTEGER is
// a signed 64-bit number at the start of its value area (host byte order).

#include "common/QvzResult.h"
#include "common/SwitchFunctionTable.h"
#include "dante/layer/CDanteController.h"
#include "protocol/codec/WinPcapExtendedRecords.h"
#include "protocol/codec/StEventData.h"
#include "protocol/codec/StSearchReply.h"
#include "protocol/codec/WinPcapMessage.h"
#include "protocol/engine/WinPcapRequestPolicy.h"
#include "protocol/engine/WinPcapSwitchSettings.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QtGlobal>

#include <cstring>
#include <functional>
#include <list>
#include <string>

// One capture interface as the main window lists it.
struct StAllDevs {
    QString name;        // the capture device name
    QString description; // may be empty
    quint8 mac[WPC_MAC_LEN] = {};
};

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

// Marks the requests of this thread as the user's while it lives (see above).
using CQvzUserRequest = CWPCUserRequestScope;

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
    // The interfaces of the local Dante software, through its ConMon manager. The
    // caller waits at most QvzTiming DanteManagerCallerWait (the interface pane's and
    // the Dante worker's threads call these, never the window's); a manager that
    // answers later is left to a worker of the facade, bounded
    // by the manager's own waits, and its answer dropped. Get: 0 and the MACs of the
    // manager's first two slots (six raw bytes each, zeros where a slot is missing);
    // 2 for a missing output. Set: the named interface as the primary one (empty:
    // none), 0 or the manager operation's error. Both: 0x50000002 when the wait ended.
    virtual quint32 GetDanteManagerInterfaces(QByteArray *primary, QByteArray *secondary) = 0;
    virtual quint32 SetDanteManagerInterfaces(const QString &primary) = 0;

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
    // Has wake() called (on the queuing thread, with no lock of the caller's held)
    // whenever a search reply, another manager's search request or an event is
    // queued, so that the monitor thread can sleep until then; an empty function
    // stops the calls, and none runs once this returns. False when this facade does
    // not call it (the monitor then looks on its own tick).
    virtual bool SetQueueWake(std::function<void()> wake)
    {
        (void)wake;
        return false;
    }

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

    // ---- Lifecycle (the composition root, on the GUI thread; each gives 0) ----
    // Initialize and Start once at start-up; End, then IsEndComplete until true, then
    // SendRelease once at shutdown. Reset and SetUseIfIndexNum come before a Start
    // that follows a change of the Dante interface; Start leaves running threads alone.
    virtual int Initialize() = 0;
    virtual int Start() = 0;
    virtual int End() = 0;
    virtual bool IsEndComplete() = 0;
    virtual int Reset() = 0;
    virtual int SetUseIfIndexNum(int index) = 0;
    // A change of the Dante interface as one sequence: the ConMon manager's primary
    // interface (name; empty: none), Reset, SetUseIfIndexNum(ifIndex), Start. The
    // facade runs it on a worker of its own, after what it was given before and in
    // place of a switch still waiting there, and returns 0 at once: the window that
    // asks waits for no Dante thread and no manager. This form runs the four in turn.
    virtual int SwitchDanteInterface(const QString &name, int ifIndex)
    {
        SetDanteManagerInterfaces(name);
        Reset();
        SetUseIfIndexNum(ifIndex);
        return Start();
    }

    // ---- Interface and devices ----
    // While suspended, device requests are refused and a waiting one gives up.
    // NotifyNetworkIFChange reopens the capture on the selected interface: 0 (also with
    // none selected), -1 or 2 as the open gives. GetAllDevs appends the capture
    // interfaces: 0; 2 for a missing list; -1 when none can be listed.
    virtual int SetSuspendCommandRequest(bool suspend) = 0;
    virtual int NotifyNetworkIFChange() = 0;
    // The same, asked by the window, which waits for no capture: returns at once, and
    // the close and the open run in order on a worker, a newer change in place of one
    // still waiting; `opened`, when given, is called there with the open's result (not
    // for a change dropped in favour of a newer one or by the end). This form runs the
    // change where it is asked.
    virtual void RequestNetworkIFChange(std::function<void(int)> opened = {})
    {
        const int result = NotifyNetworkIFChange();
        if (opened)
            opened(result);
    }
    virtual int GetAllDevs(QList<StAllDevs> *list) = 0;

    // ---- Messages: the Release message (0, or 0x50000001), and the init exchange
    // with one switch (0; 2 no MAC; -1 no usable reply) ----
    virtual quint32 SendRelease() = 0;
    virtual quint32 InitRequest(const unsigned char *mac) = 0;

    // ---- Switch functions by key ----
    // One function request each (index kind and indexes as sent), the reply judged:
    // 0 (reply type 6 when the model does not offer the function, nothing sent); 2 no
    // MAC, a bad index kind or reply type 8; -1 an unknown key, a text over 71 octets,
    // a read of another value kind, a firmware transfer running or monitoring held
    // idle; 0x50000002 no reply; 0x50000003 an unexpected reply; 0x50000004 type 9.
    virtual quint32 FunctionRequestGet(const unsigned char *mac, const std::string &key, quint32 indexKind,
                                       int index1, int index2, StWPCFunctionReply &reply,
                                       EWPCIdlePass idle = EWPCIdlePass::Hold) = 0;
    virtual quint32 FunctionRequestSetInteger(const unsigned char *mac, const std::string &key, quint32 indexKind,
                                              int index1, int index2, qint64 value,
                                              StWPCFunctionReply *reply = nullptr) = 0;
    virtual quint32 FunctionRequestSetText(const unsigned char *mac, const std::string &key, quint32 indexKind,
                                           int index1, int index2, const QByteArray &text,
                                           StWPCFunctionReply *reply = nullptr) = 0;
    virtual quint32 FunctionRequestReset(const unsigned char *mac, const std::string &key, quint32 indexKind,
                                         int index1, int index2, StWPCFunctionReply *reply = nullptr) = 0;
    virtual quint32 FunctionRequestExec(const unsigned char *mac, const std::string &key, quint32 indexKind,
                                        int index1, int index2, StWPCFunctionReply *reply = nullptr) = 0;

    // ---- Extended functions of the whole switch ----
    // As the extended reads above. An unanswered flow-control write counts as 0 (the
    // switch restarts its ports); the port-mode record is written, never read (its read
    // gives 2, nothing sent); execColdStart is the function request "cold-start".
    virtual quint32 GetFlowControlSystemUse(const unsigned char *mac, int *value) = 0;
    virtual quint32 SetFlowControlSystemUse(const unsigned char *mac, int value) = 0;
    virtual quint32 GetQosSystemUse(const unsigned char *mac, int *value) = 0;
    virtual quint32 SetQoSSystemUse(const unsigned char *mac, int value) = 0;
    virtual quint32 GetLoopDetectSystemUse(const unsigned char *mac, int *value) = 0;
    virtual quint32 SetLoopDetectSystemUse(const unsigned char *mac, int value) = 0;
    virtual quint32 GetIGMPSnoopingSystemUse(const unsigned char *mac, int *value) = 0;
    virtual quint32 SetIGMPSnoopingSystemUse(const unsigned char *mac, int value) = 0;
    virtual quint32 GetVlanPortModeAll(const unsigned char *mac, stVlanPortModeAll *record) = 0;
    virtual quint32 SetVlanPortModeAll(const unsigned char *mac, stVlanPortModeAll *record) = 0;
    virtual quint32 GetMirroringAll(const unsigned char *mac, stMirroringAll *record) = 0;
    virtual quint32 SetMirroringAll(const unsigned char *mac, stMirroringAll *record) = 0;
    virtual quint32 execColdStart(const unsigned char *mac) = 0;

    // ---- Firmware and file transfers ----
    // Results are {program result, the switch's last status, program-side error}.
    // UpdateFirmware starts the transfer on the facade's worker and returns at once
    // ({0,0,0} started; {2,0,0} bad arguments; {-1,0,9} one already runs; MAC and image
    // are copied); ExecuteFwUpdate runs a whole transfer on the calling thread (the
    // batch firmware thread). CancelUpdateFirmware asks the running transfer to stop and
    // tells the switch, without waiting (0; 2 null MAC; -1 ended or suspended;
    // 0x50000001 not sent). SetBulkFile, GetConfigFile and SetConfigFile give {0,
    // status, 0} or the failure (with what was read so far; 0x50000003 past 8 MiB);
    // setInitRequest puts the switch back to its initial settings (0; 2; -1).
    virtual StQvzRetWithSwitchResult UpdateFirmware(const unsigned char *mac, const unsigned char *image,
                                                    int length) = 0;
    virtual StQvzRetWithSwitchResult ExecuteFwUpdate(const unsigned char *mac, const unsigned char *image,
                                                     int length) = 0;
    virtual quint32 CancelUpdateFirmware(const unsigned char *mac) = 0;
    virtual bool IsUpdateFirmwareRunning() const = 0;
    virtual StQvzRetWithSwitchResult SetBulkFile(const unsigned char *mac, const unsigned char *data, int length,
                                                 int fileType) = 0;
    virtual quint32 GetBulkFile(const unsigned char *mac, QString *out) = 0;
    virtual quint32 BulkFileInitRequest(const unsigned char *mac, StBulkFileInitRequest request,
                                        StBulkFileInitReply *out) = 0;
    virtual quint32 BulkFileTransferRequest(const unsigned char *mac, StBulkFileTransferRequest request,
                                            StBulkFileTransferReply *out, int retries, int timeoutMs) = 0;
    virtual StQvzRetWithSwitchResult GetConfigFile(const unsigned char *mac, QByteArray *out) = 0;
    virtual StQvzRetWithSwitchResult SetConfigFile(const unsigned char *mac, const unsigned char *data,
                                                   int length) = 0;
    virtual quint32 ApFileInitRequest(const unsigned char *mac, StApFileInitRequest request,
                                      StApFileInitReply *out) = 0;
    virtual quint32 ApFileTransferRequest(const unsigned char *mac, StApFileTransferRequest request,
                                          StApFileTransferReply *out) = 0;
    virtual quint32 setInitRequest(const unsigned char *mac) = 0;

    // ---- Events: a copy into the bounded queue (a record without a MAC is dropped,
    // except the Dante safe-mode event; the oldest goes when full). Always 0. ----
    virtual int SetEventData(const StEventData &record) = 0;

    // ---- Further status reads (text buffers longer than 64 octets). SetEnergySaving
    // is sent once: a switch applying it drops its link, so a time-out counts as 0. ----
    virtual quint32 GetMacAddr(const unsigned char *mac, char *buffer, int length) = 0;
    virtual quint32 SetEnergySaving(const unsigned char *mac, int *value) = 0;
    virtual quint32 GetLoopStatus(const unsigned char *mac, int port, int *out) = 0;
    virtual quint32 GetPoeConnectDeviceClass(const unsigned char *mac, int port, int *out) = 0;
    virtual quint32 SetJXQ4610FactoryLED(eFactTest_LedPattern pattern, const unsigned char *mac) = 0;

    // ---- Actions and settings of the switch and its ports (the settings window and
    // its editors, the tools). Outputs are written only on 0. ----
    virtual quint32 ReqRestart(const unsigned char *mac) = 0;
    virtual quint32 ClearCounter(const unsigned char *mac) = 0;
    virtual quint32 ChangeSwitchName(QString name, const unsigned char *mac) = 0;
    virtual quint32 SetPSMode(int mode, const unsigned char *mac) = 0;
    virtual quint32 GetPSMode(int *out, const unsigned char *mac) = 0;
    virtual quint32 SetLedBrightness(int level, const unsigned char *mac) = 0;
    virtual quint32 GetLedBrightness(int *out, const unsigned char *mac) = 0;
    virtual quint32 SetLoopdetectCount(int count, const unsigned char *mac) = 0;
    virtual quint32 GetLoopdetectCount(int *out, const unsigned char *mac) = 0;
    virtual quint32 SetLoopdetectRecovery_timer(int seconds, const unsigned char *mac) = 0;
    virtual quint32 GetLoopdetectRecovery_timer(int *out, const unsigned char *mac) = 0;
    virtual quint32 SetLoopdetectLinkdown(int value, const unsigned char *mac) = 0;
    virtual quint32 GetLoopdetectLinkdown(int *out, const unsigned char *mac) = 0;
    virtual quint32 SetMirroringUse(bool on, const unsigned char *mac) = 0;
    virtual quint32 GetMirroringUse(bool *out, const unsigned char *mac) = 0;
    virtual quint32 SetMirroringDest(int port, const unsigned char *mac) = 0;
    virtual quint32 GetMirroringDest(int *out, const unsigned char *mac) = 0;
    virtual quint32 SetMirroringSrcRx(int portIndex, bool on, const unsigned char *mac) = 0;
    virtual quint32 GetMirroringSrcRx(int *portIndex, bool *out, const unsigned char *mac) = 0;
    virtual quint32 SetMirroringSrcTx(int portIndex, bool on, const unsigned char *mac) = 0;
    virtual quint32 GetMirroringSrcTx(int *portIndex, bool *out, const unsigned char *mac) = 0;
    virtual quint32 SetPoeClassSetting(int port, int value, const unsigned char *mac) = 0;
    virtual quint32 GetPoeClassSetting(int port, int *out, const unsigned char *mac) = 0;
    virtual quint32 SetTxFrameCounter(int first, int second, int value, const unsigned char *mac) = 0;
    virtual quint32 GetTxFrameCounter(int first, int second, int *out, const unsigned char *mac) = 0;
    virtual quint32 SetRxFrameCounter(int first, int second, int value, const unsigned char *mac) = 0;
    virtual quint32 GetRxFrameCounter(int first, int second, int *out, const unsigned char *mac) = 0;
    virtual quint32 SetMultipleVLANUse(bool on, const unsigned char *mac) = 0;
    virtual quint32 GetMultipleVLANUse(bool *out, const unsigned char *mac) = 0;
    virtual quint32 SetMultipleVLAN(int first, int value, int second, const unsigned char *mac) = 0;
    virtual quint32 GetMultipleVLAN(int first, int *out, int second, const unsigned char *mac) = 0;
    virtual quint32 SetTagVLANId(int vlanId, int registerNumber, const unsigned char *mac) = 0;
    virtual quint32 GetTagVLANId(int *vlanId, int registerNumber, const unsigned char *mac) = 0;
    virtual quint32 SetTagVLANMode(int port, int mode, const unsigned char *mac) = 0;
    virtual quint32 GetTagVLANMode(int port, int *out, const unsigned char *mac) = 0;
    virtual quint32 SetTagVLANAccess(int port, int registerNumber, const unsigned char *mac) = 0;
    virtual quint32 GetTagVLANAccess(int port, int *out, const unsigned char *mac) = 0;
    virtual quint32 SetTagVLANTrunk(int port, int value, int registerNumber, const unsigned char *mac) = 0;
    virtual quint32 GetTagVLANTrunk(int port, int *out, int registerNumber, const unsigned char *mac) = 0;
    virtual quint32 SetPortAction(bool enabled, int port, const unsigned char *mac) = 0;
    virtual quint32 GetPortAction(bool *out, int port, const unsigned char *mac) = 0;
    virtual quint32 SetClossStraightAutoCorrect(bool on, int port, const unsigned char *mac) = 0;
    virtual quint32 GetClossStraightAutoCorrect(bool *out, int port, const unsigned char *mac) = 0;
    virtual quint32 SetSpeed(EPortSpeed speed, int port, const unsigned char *mac) = 0;
    virtual quint32 GetSpeed(EPortSpeed *out, int port, const unsigned char *mac) = 0;
    virtual quint32 SetLinkSpeedDownShift(bool on, int port, const unsigned char *mac) = 0;
    virtual quint32 GetLinkSpeedDownShift(bool *out, int port, const unsigned char *mac) = 0;
    virtual quint32 SetFlowControl(bool on, int port, const unsigned char *mac) = 0;
    virtual quint32 GetFlowControl(bool *out, int port, const unsigned char *mac) = 0;
    virtual quint32 SetLoopDetect_Port(bool on, int port, const unsigned char *mac) = 0;
    virtual quint32 GetLoopDetect_Port(bool *out, int port, const unsigned char *mac) = 0;
    virtual quint32 SetShutoutSwitchControlPacket(bool on, int port, const unsigned char *mac) = 0;
    virtual quint32 GetShutoutSwitchControlPacket(bool *out, int port, const unsigned char *mac) = 0;
    virtual quint32 SetShutoutDataPacket(bool on, int port, const unsigned char *mac) = 0;
    virtual quint32 GetShutoutDataPacket(bool *out, int port, const unsigned char *mac) = 0;
    virtual quint32 SetDscpRemarkingType(eQos_Dscp_Type type, int port, const unsigned char *mac) = 0;
    virtual quint32 GetDscpRemarkingType(eQos_Dscp_Type *out, int port, const unsigned char *mac) = 0;
    virtual quint32 SetDscpRemarkingClass(eQos_Dscp_class dscpClass, int port, const unsigned char *mac) = 0;
    virtual quint32 GetDscpRemarkingClass(eQos_Dscp_class *out, int port, const unsigned char *mac) = 0;
    virtual quint32 SetQosSpeedUnit(eQos_Speed_Unit unit, const unsigned char *mac) = 0;
    virtual quint32 GetQosSpeedUnit(eQos_Speed_Unit *out, const unsigned char *mac) = 0;
    virtual quint32 SetQosShapingUse(bool on, int port, const unsigned char *mac) = 0;
    virtual quint32 GetQosShapingUse(bool *out, int port, const unsigned char *mac) = 0;
    virtual quint32 SetQosShapingSpeed(eShaping_Speed speed, int port, const unsigned char *mac) = 0;
    virtual quint32 GetQosShapingSpeed(eShaping_Speed *out, eQos_Speed_Unit unit, int port,
                                       const unsigned char *mac) = 0;
    virtual quint32 SetQosPolicingUse(bool on, int port, const unsigned char *mac) = 0;
    virtual quint32 GetQosPolicingUse(bool *out, int port, const unsigned char *mac) = 0;
    virtual quint32 SetQosPolicingSpeed(ePolicing_Speed speed, int port, const unsigned char *mac) = 0;
    virtual quint32 GetQosPolicingSpeed(ePolicing_Speed *out, eQos_Speed_Unit unit, int port,
                                        const unsigned char *mac) = 0;

    // ---- VLAN registers and the management address ----
    // GetVlanIdFromVlanRegsiterNumber appends the VLAN of each register (0 skipped; -1
    // or a register without a VLAN leaves only {-1, -1}); the first failing read's
    // result. GetIPAddressSetting splits the setting into VLAN number and DHCP or
    // address and mask (-1 when the prefix does not convert).
    virtual quint32 GetVlanIdFromVlanRegsiterNumber(const unsigned char *mac, std::list<StVlanRegNo> &registers,
                                                    std::list<StWPCVlan> *list) = 0;
    virtual quint32 GetIPAddressSetting(const unsigned char *mac, std::string *address, std::string *mask,
                                        bool *dhcp, int *vlanNumber) = 0;
    virtual quint32 SetIPAddress(const unsigned char *mac, std::string address, std::string mask, int vlanNumber,
                                 bool dhcp) = 0;
};
