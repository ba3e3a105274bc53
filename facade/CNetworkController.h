#pragma once
// The device-access facade: the one way of the rest of the program to the switches
// and to the Dante layer.
//
// Usage: the main window holds exactly one, built with the seams it implements (the
// selected interface, the network manager, the request policy). At start-up it calls
// Initialize() and Start(), selects the capture interface and calls
// NotifyNetworkIFChange() (with Dante on, then Reset(), SetUseIfIndexNum() and
// Start() again, which leaves running protocol threads alone). At shutdown it calls
// End(), polls IsEndComplete() and finally SendRelease() once. The monitoring thread
// sends SendSearchRequest() and drains GetSearchReply(), GetSearchRequestSenderList()
// and GetEventData() when SetQueueWake()'s call says something was queued; traps and
// the Dante layer fill the event queue through SetEventData() from their own threads.
// Switch functions are read, written, reset and executed by key through the
// FunctionRequest operations.
//
// The facade owns the switch-protocol engine (and with it the capture link and the
// request lock) and hands none of them out. Lifecycle and interface operations
// belong to the GUI thread; everything else may be called from any thread. The event
// queue has a lock of its own, never held with another.

#include "CEventDataQueue.h"
#include "IQvzNetworkController.h"
#include "dante/layer/CDanteController.h"
#include "dante/layer/IDanteEventSink.h"
#include "protocol/engine/CWinPcapController.h"
#include "protocol/codec/StEventData.h"
#include "protocol/codec/StSearchReply.h"
#include "common/QvzSeams.h"
#include "common/QvzWorkerCall.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

class CQvzWorkerThread;
class IWinPcapBackend;

// What the facade is built with. Every seam may be left out: without a selected
// interface nothing is opened, without a network manager the search's agent list
// stays empty, without a request policy every function request is answered as not
// offered.
struct StNetworkControllerSeams {
    IWinPcapBackend *backend = nullptr; // the packet-capture library by default
    IQvzSelectedInterface *selectedInterface = nullptr;
    IQvzNetworkManager *networkManager = nullptr;
    IWinPcapRequestPolicy *requestPolicy = nullptr;
    // The address watch's view of the computer's addresses; every address of every
    // interface by default. Tests fix it so that nothing else reopens their capture.
    std::function<QStringList()> addressSource;

    // The device registry: the switch requests ask it a device's model, default name
    // and firmware revision (without it every device is an unknown model); a file
    // transfer marks the switch while its firmware is sent and forwards progress
    // through it (without it a transfer knows no model: the FwUp family, no bulk).
    IQvzModelRegistry *modelRegistry = nullptr;
    // The open firmware and CONFIG file dialogs' reply counters.
    IQvzFileDialogReplies *fileDialogReplies = nullptr;
    // "setting.ini": the bulk transfer's window (BundleSize, 100 without it).
    IQvzSettings *settings = nullptr;
};

// The Dante layer's events go into the same queue as the traps (IDanteEventSink).
class CNetworkController : public IQvzNetworkController, public IDanteEventSink
{
public:
    explicit CNetworkController(const StNetworkControllerSeams &seams = StNetworkControllerSeams());
    ~CNetworkController() override;
    CNetworkController(const CNetworkController &) = delete;
    CNetworkController &operator=(const CNetworkController &) = delete;

    // ---- Lifecycle (each gives 0) ----
    int Initialize() override;
    int Start() override;
    int End() override;
    // True once neither the protocol's threads nor the Dante threads run.
    bool IsEndComplete() override;
    // The Dante layer's share of Start, Reset, SetUseIfIndexNum and SwitchDanteInterface
    // runs on the facade's Dante worker, in the order given; End hands it the layer's
    // Terminate in place of what still waits, and IsEndComplete waits for it too.
    int Reset() override;
    int SetUseIfIndexNum(int index) override;
    int SwitchDanteInterface(const QString &name, int ifIndex) override;

    // ---- Interface and devices ----
    // While set, device requests are refused and a waiting one gives up.
    int SetSuspendCommandRequest(bool suspend) override;
    // Closes the capture device and opens the selected interface's: 0 (also when no
    // interface is selected, the device staying closed and nothing being sent), -1 or
    // 2 as the open gives.
    int NotifyNetworkIFChange() override;
    // The interface selected is read here; its close and open run on the facade's
    // interface worker.
    void RequestNetworkIFChange(std::function<void(int)> opened = {}) override;
    // Appends the capture interfaces in the library's order: 0; 2 for a missing list;
    // -1 when none can be listed.
    int GetAllDevs(QList<StAllDevs> *list) override;

    // ---- Messages ----
    // The Release message, sent even after End. 0, or 0x50000001.
    quint32 SendRelease() override;
    // 0; -1 when ending or no interface is selected; or the send result.
    quint32 SendSearchRequest() override;
    // 0x50030000 and the next reply to the latest search request; 0x50030001 none;
    // 2 for a missing record.
    quint32 GetSearchReply(StSearchReply *reply) override;
    // MACs (six raw bytes each) of other managers whose search requests were seen:
    // 0 none, 0x50050001 some, 0x50050000 no interface selected, 0x50050002 the queue
    // could not be locked, 2 for a missing list.
    quint32 GetSearchRequestSenderList(QList<QByteArray> *list) override;
    // The init exchange with one switch: 0; 2 no MAC; -1 no (usable) reply.
    quint32 InitRequest(const unsigned char *mac) override;

    // ---- Switch functions by key ----
    // Each sends one function request to the switch with this MAC (index kind and
    // indexes as sent) and judges the reply: 0 (reply type 6 when the model does not
    // offer the function, nothing sent); 2 no MAC, a bad index kind or reply type 8;
    // -1 unknown key, a text over 71 octets, a read whose value kind differs from the
    // key's, a firmware transfer running on the switch or monitoring held idle;
    // 0x50000002 no reply; 0x50000003 an unexpected reply; 0x50000004 reply type 9.
    quint32 FunctionRequestGet(const unsigned char *mac, const std::string &key, quint32 indexKind, int index1,
                               int index2, StWPCFunctionReply &reply, EWPCIdlePass idle = EWPCIdlePass::Hold) override;
    quint32 FunctionRequestSetInteger(const unsigned char *mac, const std::string &key, quint32 indexKind,
                                      int index1, int index2, qint64 value, StWPCFunctionReply *reply = nullptr) override;
    quint32 FunctionRequestSetText(const unsigned char *mac, const std::string &key, quint32 indexKind, int index1,
                                   int index2, const QByteArray &text, StWPCFunctionReply *reply = nullptr) override;
    quint32 FunctionRequestReset(const unsigned char *mac, const std::string &key, quint32 indexKind, int index1,
                                 int index2, StWPCFunctionReply *reply = nullptr) override;
    quint32 FunctionRequestExec(const unsigned char *mac, const std::string &key, quint32 indexKind, int index1,
                                int index2, StWPCFunctionReply *reply = nullptr) override;

    // ---- Extended functions (CNetworkControllerExtended.cpp) ----
    // Each runs one extended-function exchange with the switch of this MAC under the
    // request lock: 0; 2 for a null MAC or a null list, record or value, or reply type
    // 8; -1 unknown function, firmware transfer running, a page that does not parse or
    // a function the model does not offer ("vlan-port-vlan-all" then gives 0 and an
    // empty list); 0x50000001 not encodable or sendable; 0x50000002 unanswered after
    // the restarts; 0x50000003 an unexpected reply; 0x50000004 reply type 9.
    quint32 GetVlanPortVlanAll(const unsigned char *mac, std::list<stVlanPortVlanAllRep> *list) override;
    quint32 GetSettingInfo(const unsigned char *mac, std::list<stSettingInfoRep> *list) override;
    quint32 GetStackInfo(const unsigned char *mac, std::list<stStackInfoRep> *list) override;
    quint32 GetStatusPortAll(const unsigned char *mac, std::list<stStatusPortAllRep> *list,
                             StatusPortAllReq request) override;
    quint32 GetStatusPortAllV2AttributeID4(const unsigned char *mac, std::list<stStatusPortAllV2AttributeId4Rep> *list,
                                           StatusPortAllV2AttrbuteID4Req request) override;
    quint32 GetStatusPeripheralAll(const unsigned char *mac, StatusPeripheralAllReq request,
                                   std::list<stStatusPeripheralAllRep> *list) override;
    quint32 GetStatusVrmpInfo(const unsigned char *mac, stStatusVrmpInfoRep *record) override;
    // The on/off settings of the whole switch, passed through unchanged.
    quint32 GetFlowControlSystemUse(const unsigned char *mac, int *value) override;
    // An unanswered write is logged, followed by a 2 s pause (the switch restarts its
    // ports and cannot answer), and reported as 0.
    quint32 SetFlowControlSystemUse(const unsigned char *mac, int value) override;
    quint32 GetQosSystemUse(const unsigned char *mac, int *value) override;
    quint32 SetQoSSystemUse(const unsigned char *mac, int value) override;
    quint32 GetLoopDetectSystemUse(const unsigned char *mac, int *value) override;
    quint32 SetLoopDetectSystemUse(const unsigned char *mac, int value) override;
    quint32 GetIGMPSnoopingSystemUse(const unsigned char *mac, int *value) override;
    quint32 SetIGMPSnoopingSystemUse(const unsigned char *mac, int value) override;
    // Not offered: always 2, nothing sent.
    quint32 GetVlanPortModeAll(const unsigned char *mac, stVlanPortModeAll *record) override;
    quint32 SetVlanPortModeAll(const unsigned char *mac, stVlanPortModeAll *record) override;
    quint32 GetMirroringAll(const unsigned char *mac, stMirroringAll *record) override;
    quint32 SetMirroringAll(const unsigned char *mac, stMirroringAll *record) override;
    // The function request "cold-start" (execute): as the switch-function requests.
    quint32 execColdStart(const unsigned char *mac) override;

    // ---- Firmware and file transfers (CNetworkControllerTransfer.cpp) ----
    // Results are {program result, the switch's last status, program-side error}.
    //
    // Starts sending the image to the switch on the facade's worker and returns at
    // once: {0, 0, 0} started; {2, 0, 0} a null MAC or image or a length of 0 or below;
    // {-1, 0, 9} a transfer already runs. The MAC and the image are copied: the caller
    // need not keep them. The end shows in the progress (the length, or -1) and in
    // IsUpdateFirmwareRunning().
    StQvzRetWithSwitchResult UpdateFirmware(const unsigned char *mac, const unsigned char *image, int length) override;
    // The whole transfer on the calling thread (the worker's body; the batch firmware
    // thread calls it too): the Update family, the bulk transfer or the FwUp family, as
    // the model and its revision allow. A ready step that ends with anything but {0, 0,
    // 0} (a FwUp refusal shows only in the switch status) skips the data phase.
    static StQvzRetWithSwitchResult ExecuteFwUpdate(void *controller, const unsigned char *mac,
                                                    const unsigned char *image, int length);
    // The same on this facade, for the callers that hold its interface.
    StQvzRetWithSwitchResult ExecuteFwUpdate(const unsigned char *mac, const unsigned char *image,
                                             int length) override;
    // Asks the running transfer to stop and tells the switch (the abort message): the
    // data phase stops before its next block, a bulk write before its next window, both
    // with program-side error 7. Returns at once with the abort's send result (0; 2 null
    // MAC; -1 ended or suspended; 0x50000001 not sent); never waits for the transfer.
    quint32 CancelUpdateFirmware(const unsigned char *mac) override;
    bool IsUpdateFirmwareRunning() const override { return m_fwUpdateRunning.load(); }

    // The windowed bulk write: {0, status, 0}; {2, 0, 0} null MAC or data, or a negative
    // length; -1 stopped; 0x50000001; 0x50000002 an init unanswered or a window
    // unacknowledged five times; 0x50000003 refused, another operation, or a switch that
    // keeps proposing other window and block sizes; {-1, status, 7} cancelled.
    StQvzRetWithSwitchResult SetBulkFile(const unsigned char *mac, const unsigned char *data, int length,
                                         int fileType) override;
    // Reads a file from the switch by bulk transfer as text: 0; else the code, with the
    // text read so far (0x50000003 past 8 MiB).
    quint32 GetBulkFile(const unsigned char *mac, QString *out) override;
    quint32 BulkFileInitRequest(const unsigned char *mac, StBulkFileInitRequest request, StBulkFileInitReply *out) override;
    quint32 BulkFileTransferRequest(const unsigned char *mac, StBulkFileTransferRequest request,
                                    StBulkFileTransferReply *out, int retries, int timeoutMs) override;

    // The switch's configuration: {0, status, 0} with out the whole file; on a failure
    // the code and what was read so far (0x50000003 past 8 MiB).
    StQvzRetWithSwitchResult GetConfigFile(const unsigned char *mac, QByteArray *out) override;
    // Writes length bytes as the switch's configuration: {0, status, 0}, or the failure.
    StQvzRetWithSwitchResult SetConfigFile(const unsigned char *mac, const unsigned char *data, int length) override;
    quint32 ApFileInitRequest(const unsigned char *mac, StApFileInitRequest request, StApFileInitReply *out) override;
    quint32 ApFileTransferRequest(const unsigned char *mac, StApFileTransferRequest request,
                                  StApFileTransferReply *out) override;
    // The switch back to its initial settings: 0; 2 null MAC; -1 failed.
    quint32 setInitRequest(const unsigned char *mac) override;

    // A configuration read stops here: no switch's configuration comes near it.
    static constexpr int kConfigFileMax = 8 * 1024 * 1024;
    // How often a switch may propose other window and block sizes.
    static constexpr int kBulkRenegotiationMax = 5;
    static constexpr int kBulkWindowResendMax = 5;

    // ---- Events ----
    // Appends a copy (a record without a MAC is dropped, except the Dante safe-mode
    // event); the bounded queue drops its oldest record when full. Always 0.
    int SetEventData(const StEventData &record) override;
    // 0x50040000 and the oldest record; 0x50040001 when empty; 2 for a missing record.
    quint32 GetEventData(StEventData *record) override;
    // The search replies, the foreign search requests and the events all wake it. True.
    bool SetQueueWake(std::function<void()> wake) override;

    // ---- Switch reads and settings (CNetworkControllerStatus.cpp, …Settings.cpp,
    // …Vlan.cpp, …Address.cpp, …Capability.cpp, …Dante.cpp) ----
    // Each forwards to the engine's request of the same name with FunctionRequest in
    // front (or the one named beside it) and returns its result: 0; 2 a null argument, a
    // port outside 1 to 800 where checked or reply type 8; -1 an unknown key, a wrong
    // reply value kind, a refused value or a refusal of the request policy; 0x50000002
    // no reply; 0x50000003 an unexpected reply; 0x50000004 reply type 9. Outputs are
    // written only on 0.

    // Status reads (text buffers longer than 64 octets; the MAC's at least 6).
    quint32 GetSystemName(const unsigned char *mac, char *buffer, int length) override;
    quint32 GetMacAddr(const unsigned char *mac, char *buffer, int length) override; // FunctionRequestGetMacAddress
    quint32 GetSerialNumber(const unsigned char *mac, char *buffer, int length) override;
    quint32 GetFirmwareRevision(const unsigned char *mac, char *buffer, int length, bool letThroughWhenIdle) override;
    quint32 GetEnergySaving(const unsigned char *mac, int *value) override;
    // Sent once; a switch applying it drops its link and never answers, so a time-out
    // waits 2 s and counts as success.
    quint32 SetEnergySaving(const unsigned char *mac, int *value) override;
    quint32 GetFanStatus(const unsigned char *mac, int *out) override;
    quint32 GetFanRpm(const unsigned char *mac, int fan, int *out) override;
    quint32 GetTemperature(const unsigned char *mac, int *out) override;
    quint32 GetPortSpeed(const unsigned char *mac, int port, int *out) override;
    quint32 GetPortTxTraffic(const unsigned char *mac, int port, quint64 *out) override;
    quint32 GetPortRxTraffic(const unsigned char *mac, int port, quint64 *out) override;
    quint32 GetLoopStatus(const unsigned char *mac, int port, int *out) override;
    quint32 GetPoeStatus(const unsigned char *mac, int port, int *out) override;
    quint32 GetBackupPortStatus(const unsigned char *mac, int port, int *out) override;
    quint32 GetPoeSupplyStatus(const unsigned char *mac, int port, int *out) override;
    quint32 GetPoeSupplyDetailStatus(const unsigned char *mac, int port, double *out) override;
    quint32 GetPoeConnectDeviceClass(const unsigned char *mac, int port, int *out) override;
    quint32 GetStatusPortSfpRxPower(const unsigned char *mac, int port, int *out) override;
    quint32 GetStatusComboPort(const unsigned char *mac, int port, int *out) override;
    quint32 GetLingAggregationType(const unsigned char *mac, int *out) override;
    // One wireless module of an access point: enabled ("airlink-enable") and in use
    // (enabled with a bandwidth above 0). 2 for a null inUse; inUse is untouched on failure.
    quint32 GetWirelessApEnable(const unsigned char *mac, int module, bool *inUse, bool *enabled) override;
    // request 0 start after discovery, 1 stop (PoE pause), 2 start again, each as the
    // model's supply type does it (start/stop, or the PoE class); 2 for another request
    // or a model without PoE supply.
    quint32 SetPoeSupply(const unsigned char *mac, int port, int request) override;
    quint32 SetJXQ4610FactoryLED(eFactTest_LedPattern pattern, const unsigned char *mac) override;
    // Sends nothing: a port's octet counters in replies already read with the
    // version-2 attribute-4 form of "status-port-all". The system port number gives
    // the unit (one more when stackMode is 2) and the port within it; later matches
    // win. 0 when both counters were found, else -1 (what was found is stored); 2 for
    // a null argument.
    int GetPortTraffic(std::list<stStatusPortAllV2AttributeId4Rep> *list, unsigned port,
                       unsigned long long *transmitted, unsigned long long *received, int stackMode) override;

    // Actions and settings.
    quint32 ReqRestart(const unsigned char *mac) override;
    quint32 ClearCounter(const unsigned char *mac) override;
    quint32 ChangeSwitchName(QString name, const unsigned char *mac) override;
    quint32 SetPSMode(int mode, const unsigned char *mac) override;
    quint32 GetPSMode(int *out, const unsigned char *mac) override;
    quint32 SetLedBrightness(int level, const unsigned char *mac) override;
    quint32 GetLedBrightness(int *out, const unsigned char *mac) override;
    quint32 SetLoopdetectCount(int count, const unsigned char *mac) override;
    quint32 GetLoopdetectCount(int *out, const unsigned char *mac) override;
    quint32 SetLoopdetectRecovery_timer(int seconds, const unsigned char *mac) override;
    quint32 GetLoopdetectRecovery_timer(int *out, const unsigned char *mac) override;
    quint32 SetLoopdetectLinkdown(int value, const unsigned char *mac) override;
    quint32 GetLoopdetectLinkdown(int *out, const unsigned char *mac) override;
    quint32 SetMirroringUse(bool on, const unsigned char *mac) override;
    quint32 GetMirroringUse(bool *out, const unsigned char *mac) override;
    quint32 SetMirroringDest(int port, const unsigned char *mac) override;
    quint32 GetMirroringDest(int *out, const unsigned char *mac) override;
    quint32 SetMirroringSrcRx(int portIndex, bool on, const unsigned char *mac) override;
    quint32 GetMirroringSrcRx(int *portIndex, bool *out, const unsigned char *mac) override;
    quint32 SetMirroringSrcTx(int portIndex, bool on, const unsigned char *mac) override;
    quint32 GetMirroringSrcTx(int *portIndex, bool *out, const unsigned char *mac) override;
    quint32 SetPoeClassSetting(int port, int value, const unsigned char *mac) override;
    quint32 GetPoeClassSetting(int port, int *out, const unsigned char *mac) override;
    quint32 SetTxFrameCounter(int first, int second, int value, const unsigned char *mac) override;
    quint32 GetTxFrameCounter(int first, int second, int *out, const unsigned char *mac) override;
    quint32 SetRxFrameCounter(int first, int second, int value, const unsigned char *mac) override;
    quint32 GetRxFrameCounter(int first, int second, int *out, const unsigned char *mac) override;
    quint32 SetMultipleVLANUse(bool on, const unsigned char *mac) override;
    quint32 GetMultipleVLANUse(bool *out, const unsigned char *mac) override;
    quint32 SetMultipleVLAN(int first, int value, int second, const unsigned char *mac) override;
    quint32 GetMultipleVLAN(int first, int *out, int second, const unsigned char *mac) override;
    quint32 SetTagVLANId(int vlanId, int registerNumber, const unsigned char *mac) override;
    quint32 GetTagVLANId(int *vlanId, int registerNumber, const unsigned char *mac) override; // FunctionRequestGetVlanId
    quint32 SetTagVLANMode(int port, int mode, const unsigned char *mac) override;
    quint32 GetTagVLANMode(int port, int *out, const unsigned char *mac) override;
    quint32 SetTagVLANAccess(int port, int registerNumber, const unsigned char *mac) override;
    quint32 GetTagVLANAccess(int port, int *out, const unsigned char *mac) override;
    quint32 SetTagVLANTrunk(int port, int value, int registerNumber, const unsigned char *mac) override;
    quint32 GetTagVLANTrunk(int port, int *out, int registerNumber, const unsigned char *mac) override;
    quint32 SetPortAction(bool enabled, int port, const unsigned char *mac) override;
    quint32 GetPortAction(bool *out, int port, const unsigned char *mac) override;
    quint32 SetClossStraightAutoCorrect(bool on, int port, const unsigned char *mac) override;
    quint32 GetClossStraightAutoCorrect(bool *out, int port, const unsigned char *mac) override;
    quint32 SetSpeed(EPortSpeed speed, int port, const unsigned char *mac) override;
    quint32 GetSpeed(EPortSpeed *out, int port, const unsigned char *mac) override;
    quint32 SetLinkSpeedDownShift(bool on, int port, const unsigned char *mac) override;
    quint32 GetLinkSpeedDownShift(bool *out, int port, const unsigned char *mac) override;
    quint32 SetFlowControl(bool on, int port, const unsigned char *mac) override;
    quint32 GetFlowControl(bool *out, int port, const unsigned char *mac) override;
    quint32 SetLoopDetect_Port(bool on, int port, const unsigned char *mac) override;
    quint32 GetLoopDetect_Port(bool *out, int port, const unsigned char *mac) override;
    quint32 SetShutoutSwitchControlPacket(bool on, int port, const unsigned char *mac) override;
    quint32 GetShutoutSwitchControlPacket(bool *out, int port, const unsigned char *mac) override;
    quint32 SetShutoutDataPacket(bool on, int port, const unsigned char *mac) override;
    quint32 GetShutoutDataPacket(bool *out, int port, const unsigned char *mac) override;
    quint32 SetDscpRemarkingType(eQos_Dscp_Type type, int port, const unsigned char *mac) override;
    quint32 GetDscpRemarkingType(eQos_Dscp_Type *out, int port, const unsigned char *mac) override;
    quint32 SetDscpRemarkingClass(eQos_Dscp_class dscpClass, int port, const unsigned char *mac) override;
    quint32 GetDscpRemarkingClass(eQos_Dscp_class *out, int port, const unsigned char *mac) override;
    quint32 SetQosSpeedUnit(eQos_Speed_Unit unit, const unsigned char *mac) override;
    quint32 GetQosSpeedUnit(eQos_Speed_Unit *out, const unsigned char *mac) override;
    quint32 SetQosShapingUse(bool on, int port, const unsigned char *mac) override;
    quint32 GetQosShapingUse(bool *out, int port, const unsigned char *mac) override;
    quint32 SetQosShapingSpeed(eShaping_Speed speed, int port, const unsigned char *mac) override;
    quint32 GetQosShapingSpeed(eShaping_Speed *out, eQos_Speed_Unit unit, int port, const unsigned char *mac) override;
    quint32 SetQosPolicingUse(bool on, int port, const unsigned char *mac) override;
    quint32 GetQosPolicingUse(bool *out, int port, const unsigned char *mac) override;
    quint32 SetQosPolicingSpeed(ePolicing_Speed speed, int port, const unsigned char *mac) override;
    quint32 GetQosPolicingSpeed(ePolicing_Speed *out, eQos_Speed_Unit unit, int port, const unsigned char *mac) override;

    // VLANs of a port, read the way the model's VLAN-ID command style says; a device
    // that does not offer the read gives the single entry {-1, -1} and 0.
    quint32 GetVlanId(const unsigned char *mac, int port, std::list<StWPCVlan> *list) override;
    // Appends the VLAN of each register (0 skipped; -1 or a register without a VLAN
    // leaves only {-1, -1}); the first failing read's result.
    quint32 GetVlanIdFromVlanRegsiterNumber(const unsigned char *mac, std::list<StVlanRegNo> &registers,
                                            std::list<StWPCVlan> *list) override;

    // Management address and learned MACs.
    quint32 GetIPAddress(const unsigned char *mac, std::string *text) override;
    // The setting text split into its VLAN number and either DHCP or address and mask
    // (from its prefix length, -1 when that does not convert).
    quint32 GetIPAddressSetting(const unsigned char *mac, std::string *address, std::string *mask, bool *dhcp,
                                int *vlanNumber) override;
    quint32 SetIPAddress(const unsigned char *mac, std::string address, std::string mask, int vlanNumber,
                         bool dhcp) override;
    // The unicast MACs learned on a port whose link is up (speedCode -1: read it first);
    // a port without link gives 0 and leaves the list alone.
    quint32 GetMacAddrConnectPort(const unsigned char *mac, int port, std::list<StMacAddr> *list, int speedCode) override;

    // Capability queries. The first may read the firmware revision from the switch, so
    // it must not be asked while this thread holds the request lock (checked in debug
    // builds): false for a MAC that is not six octets, an unknown key, a function the
    // model does not offer, or a revision not newer than the model's minimum.
    bool isEnableExtendedFuncton(QByteArray mac, const char *key, eSwitchAccess access) override;
    bool IsEnableVlanIdGetCmd(const unsigned char *mac) override;

    // Dante reads: the device's Dante name by MAC first (its failure is returned and
    // the getter not asked), then the Dante controller's answer. 2 for a null MAC or output.
    quint32 GetDanteDeviceName(const unsigned char *mac, std::string *name) override;
    quint32 GetDanteInputFlow(const unsigned char *mac, StDanteFlowData *flows) override;
    quint32 GetDanteOutputFlow(const unsigned char *mac, StDanteFlowData *flows) override;
    quint32 GetDanteSampleRate(const unsigned char *mac, quint32 *rate) override;
    quint32 GetDanteBitDepth(const unsigned char *mac, quint32 *depth) override;
    quint32 GetDanteLatency(const unsigned char *mac, quint32 *latency) override;
    quint32 GetDantePortStatus(const unsigned char *mac, StDantePortStatus *status, bool clearErrors) override;
    quint32 GetDanteIfStatus(const unsigned char *mac, StDanteIfStatus *status) override;
    // portStates is handed on as it is.
    quint32 GetDanteClockStatus(const unsigned char *mac, bool *mute, bool *locked, QList<QString> *portStates) override;
    quint32 GetDanteManufacturerName(const unsigned char *mac, std::string *manufacturer, std::string *product) override;
    quint32 GetDantePullUpDown(const unsigned char *mac, quint32 *pull) override;
    bool IsDanteAlive(const unsigned char *mac) override;
    // The local Dante software's interfaces through its ConMon manager
    // (dante/layer/cmm_interfaces.h), each on a worker of its own that the caller waits
    // for at most DanteManagerCallerWait; a late worker goes on alone and its answer is
    // dropped. 0x50000002 when the wait ended first.
    quint32 GetDanteManagerInterfaces(QByteArray *primary, QByteArray *secondary) override;
    quint32 SetDanteManagerInterfaces(const QString &primary) override;

private:
    class CTransferReport : public IWPCTransferReport
    {
    public:
        explicit CTransferReport(const StNetworkControllerSeams &seams);
        void FwUpStatusUpdate(int progress, const StQvzRetWithSwitchResult &result, bool noBatch) override;
        void SetFwMaxReplyCount(int count) override;
        void SetFwReplyCount(int count, const quint8 *mac) override;
        void SetConfigMaxReplyCount(int count) override;
        void SetConfigReplyCount(int count) override;

    private:
        IQvzModelRegistry *m_registry;
        IQvzFileDialogReplies *m_replies;
    };
    int BulkWindowSetting() const;

    IQvzSelectedInterface *m_selectedInterface;
    IQvzNetworkManager *m_networkManager;
    // Destroyed in reverse order: the engine (whose receive thread feeds the queue)
    // and the Dante controller (whose threads do too) end before the queue goes.
    CEventDataQueue m_eventQueue;
    CDanteController m_danteController;
    CWinPcapController m_winPcapController;

    // ---- Switch reads and settings ----
    int ModelNameType(const unsigned char *mac);
    // File transfers; the firmware worker (a CQvzWorkerThread) is retired before the
    // next one starts and waited for in the destructor, since it works on this object.
    IQvzModelRegistry *m_modelRegistry = nullptr;
    IQvzSettings *m_settings;
    CTransferReport m_transferReport;
    std::atomic<bool> m_fwUpdateRunning{false};
    CQvzWorkerThread *m_fwUpdateWorker = nullptr;
    void EndFwUpdateWorker();

    // The ConMon manager's workers that outlived their caller's wait; each is deleted
    // once done (at the next operation), and in the destructor after a bounded wait or,
    // still running, once it finishes.
    struct StDanteManagerJob;
    quint32 RunDanteManagerJob(const std::function<quint32()> &work);
    void ReapDanteManagerJobs(bool finalWait);
    std::mutex m_danteManagerJobsLock;
    std::list<std::shared_ptr<StDanteManagerJob>> m_danteManagerJobs;
    // cancel, when given, ends the caller's wait early (the program's end).
    quint32 RunDanteManagerJob(const std::function<quint32()> &work, const std::atomic<bool> *cancel);
    quint32 SetDanteManagerInterfaces(const QString &primary, const std::atomic<bool> *cancel);

    // ---- The Dante worker: the layer's life cycle off the window's thread ----
    // Its steps reset, start and stop the Dante controller and wait for its threads
    // and the ConMon manager, each within its own bound; they run one after another,
    // so the controller's life cycle has one thread at a time. A switch of interface
    // queued replaces one still waiting (the newer one is the whole of what is asked).
    struct StDanteStep {
        bool isSwitch = false;
        std::function<void()> run;
    };
    void QueueDanteStep(bool isSwitch, std::function<void()> run);
    void RunDanteSteps(CQvzCallWorker &worker);
    // Nothing queued or running on the Dante worker.
    bool DanteStepsIdle();
    std::mutex m_danteStepsLock;
    std::list<StDanteStep> m_danteSteps; // under m_danteStepsLock
    bool m_danteStepRunning = false;     // under m_danteStepsLock
    // End has begun: steps that would start the layer again are dropped, and a manager
    // operation's wait ends at once (its worker goes on alone, as after its bound).
    std::atomic<bool> m_danteEnding{false};
    // ---- The interface worker: the capture's close and open off the window's thread ----
    // One change at a time, in order; a change asked while one waits takes its place.
    void RunInterfaceChanges(CQvzCallWorker &worker);
    bool InterfaceChangesIdle();
    std::mutex m_interfaceLock;
    std::function<void()> m_interfaceChange; // under m_interfaceLock: the one waiting
    bool m_interfaceChangeRunning = false;   // under m_interfaceLock
    CQvzCallWorker m_interfaceWorker{[this](CQvzCallWorker &worker) { RunInterfaceChanges(worker); }};
    // The last member: it uses the Dante controller and ends before anything goes.
    CQvzCallWorker m_danteWorker{[this](CQvzCallWorker &worker) { RunDanteSteps(worker); }};
};
