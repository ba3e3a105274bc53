#pragma once
// The switch-protocol controller: message ids, send-and-wait with time-outs and
// retries, the abort, init and release messages, search, function requests, the
// bulk transfer messages and the address watch.
//
// Usage: the facade CNetworkController holds one by value and hands it nothing but
// its backend and its request policy. At start-up call Initialize() then Start();
// switch the capture interface with CloseDevice() and OpenDevice(name, mac); at
// shutdown Terminate(). Point SetEventSink() at the facade's event queue so traps
// arrive there.
//
// Every request that waits for a reply runs on the caller's thread: SendPacket()
// encodes once, registers a waiter for the id and the target MAC, sends, and sleeps
// on that waiter until its reply or the attempt's deadline, with the retries the
// StWPCExchange states. A whole function, extended-function, init or bulk message
// exchange holds the request lock of its switch throughout; the lock is the engine's
// own. Exchanges with one switch follow one another (its pages stay consecutive and
// its tables still while they are read), while other switches are asked meanwhile:
// each switch answers on its own, and a segment of a thousand switches waiting for
// one another's answers would take minutes to read.
//
// The exchanges waiting for one switch are served in order, by ticket, in two classes:
// a request made for the user (a dialog's read or setting, a user's action: its
// thread holds a UserRequestScope) goes before the monitor's polls that wait with it.
// A poll gives the switch up to a user's request that waits for it between any two of
// its attempts, pages and restarts, whether it has had replies or not, and goes on
// after that request, before the other polls. A poll that is waiting for its reply
// when a user's request queues for the switch is woken at once: the attempt it was
// waiting for ends without counting as one (the switch is not taken for lost, nor the
// reading for failed), the switch goes to the user, and the poll then sends that
// attempt again and waits only for the time that attempt had left; a late reply to it
// is dropped while the user's exchange runs, or completes the attempt sent again (it
// carries the same id). So a user waits for at most one attempt of a poll, never for
// a poll's further attempts, pages or restarts, nor for the polls queued before it,
// and no request waits behind ones that came after it in its own class. A read whose
// pages belong together (a table read page by page) that a user's request went
// between starts again from its first page: no table mixes pages from before and
// after what the user did.
//
// A request the user cancelled (its thread's CQvzCancelScope is set) sends nothing
// more: no further attempt, page, restart, step or block, whether it waits for a reply
// or not (every frame leaves through one send that asks first); it ends with
// QVZ_ERR_NTWK_CANCELLED. A transfer cancelled so sends its abort, once: the one frame
// that still goes out for it.
//
// Threads and locks are the standard library's. Locks, outermost first: request
// lock, id lock, then the link's own. Opens, closes, reopens and sends are ordered by
// the link itself; the engine holds no lock of its own around them, so a change of
// interface never waits behind a reopen that waits for replies, nor behind a send
// that waits for that reopen.

#include "WinPcapRequestPolicy.h"
#include "WinPcapSwitchSettings.h"
#include "catalog/CAddDeviceInfoManager.h"
#include "common/QvzSeams.h"
#include "WinPcapTransferReport.h"
#include "protocol/link/CWinPcapNIF.h"
#include "protocol/codec/WinPcapMessage.h"
#include "protocol/codec/WinPcapExtendedRecords.h"
#include "common/SwitchFunctionTable.h"
#include "common/QvzWorkerCall.h"

#include <QByteArray>
#include <QList>
#include <QStringList>
#include <QVector>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <list>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

// One exchange as a caller wants it.
struct StWPCExchange {
    quint32 kind = WPC_KIND_BASIC;
    std::optional<qint32> id;   // the message id of every attempt; none: a fresh one
    int retries = 0;            // attempts after the first; a negative count is refused
    int timeoutMs = 0;          // per attempt; 0 sends once without waiting for a reply
    IWPCReplyCollector *collector = nullptr; // several frames make the reply (a bulk read window)

    static StWPCExchange NoReply(quint32 kind) { return {kind, std::nullopt, 0, 0, nullptr}; }
    static StWPCExchange WaitReply(quint32 kind, int retries, int timeoutMs)
    {
        return {kind, std::nullopt, retries, timeoutMs, nullptr};
    }
};

// What one bulk read request brought back: the frames of its window, in order of
// arrival.
struct StWPCBulkReadWindow {
    quint32 status = 0;          // the last frame's status
    quint32 lastBlockNumber = 0; // the last frame's block number; 0 when the file ended
    QVector<quint32> blockNumbers;
    QByteArray data;             // one block of 1452 bytes per block number
};

class CWinPcapController
{
public:
    // An Init reply with status 2 asks for the init again; a switch that keeps asking
    // is given up on after this many repetitions.
    static constexpr int kInitRepeatMax = 10;
    static constexpr qint32 kInitStatusBusy = 2;
    static constexpr int kInitRetries = 60;
    static constexpr int kBulkInitRetries = 5;
    // The most frames one bulk read request is answered with (the largest window the
    // init accepts).
    static constexpr int kBulkReadWindowMax = 100;
    static constexpr int kSearchRequestValue = 30;

    // The exchanges a thread starts while it holds one are the user's (see above).
    using UserRequestScope = CWPCUserRequestScope;

    explicit CWinPcapController(IWinPcapBackend *backend = nullptr, IWinPcapRequestPolicy *policy = nullptr);
    ~CWinPcapController();
    CWinPcapController(const CWinPcapController &) = delete;
    CWinPcapController &operator=(const CWinPcapController &) = delete;

    // ---- Lifecycle (always 0) ----
    int Initialize();
    int Start();
    int Terminate();
    bool IsActive() const;
    int SetSuspendCommandRequest(bool suspend);
    int SetFwUpdateCancel(bool cancel);
    bool IsTerminate() const { return m_terminate.load(); }
    bool IsSuspendCommandRequest() const { return m_suspend.load(); }
    bool IsFwUpdateCancel() const { return m_fwUpdateCancel.load(); }
    // The flag SetFwUpdateCancel sets, for the firmware worker's CQvzCancelScope.
    const std::atomic<bool> *FwUpdateCancelFlag() const { return &m_fwUpdateCancel; }

    // ---- Devices ----
    // 0; 2 for a missing list; 3 the library cannot list devices; -1 none listed.
    int GetDeviceList(QList<StWPCIfData> *list);
    // The link keeps the interface (capture name and MAC) for its sends and reopens.
    // 0; 2 for an empty name or a bad MAC; -1 when it cannot be opened. Neither this
    // nor CloseDevice waits for the replies an address-watch reopen waits for: that
    // wait ends at once.
    int OpenDevice(const QString &name, const QByteArray &mac);
    // Closes the device and forgets the interface: nothing is sent until the next open.
    int CloseDevice();
    bool IsDeviceOpen() const;

    // ---- Messages ----
    qint32 GetMessageID();
    // One frame: sets kind, id (the given one or a fresh one), this interface's MAC
    // and the target into packet and sends it without waiting. 0; 2 without a target;
    // 0x50000001 when it cannot be encoded or sent (also without an interface).
    quint32 SendPacketData(StWPCSwitchPacket &packet, const quint8 *targetMac, quint32 kind,
                           std::optional<qint32> id = std::nullopt);
    // Send and wait as the exchange states. 0 and the reply in packet (its messageId
    // is the id used, also when nothing was waited for); 2 without a target; -1
    // refused or stopped (terminate, suspend, negative retries); 0x50000001 send
    // failed; 0x50000002 no reply after every attempt; 0x50000010 the user cancelled
    // the request (nothing more was sent: no attempt, and no frame of a request that
    // waits for no reply).
    quint32 SendPacket(StWPCSwitchPacket &packet, const quint8 *targetMac, const StWPCExchange &exchange);
    // 0 sent; 2 no target; -1 terminate or suspend set; 0x50000001 not sent. Sent also
    // from a cancelled request's thread: the abort is the one frame a cancel sends.
    quint32 AbortRequest(const quint8 *targetMac);
    // The requests waiting for a reply from this switch look at their cancel at once
    // (a canceller calls it after setting the flag, so the request ends now, not at the
    // end of its attempt).
    void WakeRequestsTo(const quint8 *targetMac);
    // 0 the switch initialised; 2 no target; -1 no (usable) reply.
    quint32 InitRequest(const quint8 *targetMac);
    // Sent even after Terminate. 0, or 0x50000001.
    quint32 Release();

    // ---- Search ----
    // Sends the facade's body (its value and agent list) with this interface's MAC as
    // the manager's: 0; -1 when terminating or without an interface; or the send result.
    quint32 SearchRequest(const StWPCSearchRequest &body);
    // Sends the body as it is and gives its message id.
    quint32 SendSearchRequest(const StWPCSearchRequest &body, qint32 *idOut);
    // The next reply to the latest search request, or null (replies to older requests
    // and every reply before the first request are discarded).
    std::unique_ptr<StWPCSwitchPacket> TakeSearchReply();
    // 0x50030000 and a copy of that reply, or 0x50030001.
    quint32 GetSearchReplyData(StWPCSwitchPacket &packet);
    // 2 for a missing list; otherwise as CWinPcapNIF::GetSearchRequestRcvData.
    quint32 GetSearchRequestRcvData(QList<QByteArray> *list);

    void SetEventSink(CWinPcapNIF::EventSink sink);
    // As CWinPcapNIF::SetSearchQueueWake.
    void SetSearchQueueWake(std::function<void()> wake);

    // ---- Function requests (CWinPcapControllerFunction.cpp) ----
    // Whether the device with this MAC may be sent this function with this access: its
    // command set from the policy, then the capability matrix. False without a MAC or
    // a policy.
    bool IsEnableWinPcapSwitchFunction(const unsigned char *mac, unsigned functionId, eSwitchAccess access);
    // One request to the switch with this MAC, under the request lock: 0 and its reply
    // (reply type 6, nothing sent, when the model does not offer the function); 2
    // without a MAC; -1 while a firmware transfer runs on the switch or monitoring is
    // held idle (a firmware-revision read passes with LetThrough); 0x50000003 for a
    // reply of another operation; else as SendPacket.
    quint32 SendFunctionRequest(StWPCFunctionRequest &request, StWPCFunctionReply &reply, const unsigned char *mac,
                                EWPCIdlePass idle = EWPCIdlePass::Hold);
    // A reply's result: 0; -1 a read whose value kind differs from the row's; 2 reply
    // type 8; 0x50000004 reply type 9; 0x50000003 any other type but 0 and 6.
    static quint32 CheckFunctionResult(const StWPCFunctionReply &reply, const StWPCFunctionInfo &row,
                                       eSwitchAccess access);
    // The common shape of a request method, by key: -1 for a key not in the table and 2
    // for a value or index kind the codec does not know (nothing sent); otherwise
    // sequenceIndex 0, the access and the key's id go into request (the caller fills
    // value and index), it is sent and judged by CheckFunctionResult. reply is
    // zero-filled first.
    quint32 FunctionRequestByKey(const unsigned char *mac, const std::string &key, eSwitchAccess access,
                                 StWPCFunctionRequest &request, StWPCFunctionReply &reply,
                                 EWPCIdlePass idle = EWPCIdlePass::Hold);
    // Shorthands of it: a read, a write of an INTEGER or a text (at most 71 octets,
    // else -1), a reset to the default, an execution. index kind and indexes as sent.
    quint32 FunctionRequestGet(const unsigned char *mac, const std::string &key, quint32 indexKind, int index1,
                               int index2, StWPCFunctionReply &reply, EWPCIdlePass idle = EWPCIdlePass::Hold);
    quint32 FunctionRequestSetInteger(const unsigned char *mac, const std::string &key, quint32 indexKind,
                                      int index1, int index2, qint64 value, StWPCFunctionReply *reply = nullptr);
    quint32 FunctionRequestSetText(const unsigned char *mac, const std::string &key, quint32 indexKind, int index1,
                                   int index2, const QByteArray &text, StWPCFunctionReply *reply = nullptr);
    quint32 FunctionRequestReset(const unsigned char *mac, const std::string &key, quint32 indexKind, int index1,
                                 int index2, StWPCFunctionReply *reply = nullptr);
    quint32 FunctionRequestExec(const unsigned char *mac, const std::string &key, quint32 indexKind, int index1,
                                int index2, StWPCFunctionReply *reply = nullptr);

    // ---- Bulk file transfer messages (CWinPcapControllerBulk.cpp) ----
    // Each under the request lock with a fresh message id; 2 for a null MAC.
    // The init: 5 retries of the request time-out; 0 for status 0 or 2 (the reply in
    // out), 0x50000003 for another status or another operation (out untouched).
    quint32 BulkFileInitRequest(const quint8 *mac, StBulkFileInitRequest request, StBulkFileInitReply *out);
    // One block of a write; waits only when the block wants an acknowledgement:
    // 0 sent (without acknowledgement) or acknowledged with status 0, 0x50000003 for
    // another status or operation; else as SendPacket.
    quint32 BulkFileTransferRequest(const quint8 *mac, StBulkFileTransferRequest request, StBulkFileTransferReply *out,
                                    int retries, int timeoutMs);
    // One request of a read, answered by up to window frames (1 to 100) of the same id:
    // the exchange ends with the window's last frame or the frame of block 0. 0 and
    // the window's blocks for a last status of 0; 0x50000003 for another status or
    // operation; else as SendPacket (an attempt that times out starts its window again).
    quint32 BulkFileReadRequest(const quint8 *mac, StBulkFileTransferRequest request, int window,
                                StWPCBulkReadWindow *out, int retries, int timeoutMs);

    // ---- Extended functions (CWinPcapControllerExtended.cpp) ----
    // An exchange restarts from its first page after a time-out at most this many
    // times in a row, and at most this many times in all: a switch that answers page 0
    // and never page 1 cannot hold the request lock for ever.
    static constexpr int kExtRestartMax = 5;
    static constexpr int kExtRestartTotalMax = 5;
    // One page under the request lock: 0 and the reply (reply type 6, nothing sent, when
    // the model does not offer the function); -1 while a firmware transfer runs on the
    // switch; 0x50000003 for a reply of another operation; else as SendPacket.
    quint32 SendExtendedFunctionRequest(StWPCExtendedFunctionRequest &request, StWPCExtendedFunctionReply &reply,
                                        QVector<ExtFuncStdValue> &values, const unsigned char *mac);
    // 2000 ms for the extended functions in use; 0 (logged) for any other id.
    static int GetExtFuncTimeout(quint32 functionId);
    // Reply type 0 and 6: 0; 8: 2; 9: 0x50000004; any other: 0x50000003.
    static quint32 CheckExtendedFunctionResult(const StWPCExtendedFunctionReply &reply);
    // The on/off functions of the whole switch ("flow-control-system-use",
    // "qos-system-use", "loopdetect-system-use", "igmp-snooping-system-use"): access 2
    // reads into *value (kept when the reply carries no INTEGER second value), 0 writes
    // it. 0; 2 for a null MAC or value, another access or reply type 8; -1 unknown key
    // or a firmware transfer running; 0x50000002 unanswered after the restarts (a write
    // of "flow-control-system-use" is not restarted); 0x50000003; 0x50000004.
    quint32 ExtendedFunctionRequestSingleElement(const unsigned char *mac, const std::string &key, int access,
                                                 int *value);
    // The list reads: the list is emptied first and on every restart. 0; 2 for a null
    // MAC or list or reply type 8; -1 unknown key, firmware transfer running, a page
    // that does not parse, or a function the model does not offer (except
    // "vlan-port-vlan-all", which then ends with 0 and an empty list); 0x50000002;
    // 0x50000003; 0x50000004.
    quint32 ExtendedFunctionRequestGetVlanPortVlanAll(const unsigned char *mac, std::list<stVlanPortVlanAllRep> *list);
    quint32 ExtendedFunctionRequestGetSettingInfo(const unsigned char *mac, std::list<stSettingInfoRep> *list);
    quint32 ExtendedFunctionRequestGetStackInfo(const unsigned char *mac, std::list<stStackInfoRep> *list);
    quint32 ExtendedFunctionRequestGetStatusPortAll(const unsigned char *mac, std::list<stStatusPortAllRep> *list,
                                                    const StatusPortAllReq &request);
    quint32 ExtendedFunctionRequestGetStatusPortAllV2AttributeId4(const unsigned char *mac,
                                                                  std::list<stStatusPortAllV2AttributeId4Rep> *list,
                                                                  const StatusPortAllV2AttrbuteID4Req &request);
    quint32 ExtendedFunctionRequestGetStatusPeripheralAll(const unsigned char *mac,
                                                          const StatusPeripheralAllReq &request,
                                                          std::list<stStatusPeripheralAllRep> *list);
    // The record reads and writes: access 2 reads (each page replaces the record's
    // contents), 0 writes the record. Results as above; another access gives 2.
    quint32 ExtendedFunctionRequestGetStatusVrmpInfo(const unsigned char *mac, stStatusVrmpInfoRep *record);
    quint32 ExtendedFunctionRequestVlanPortModeAll(const unsigned char *mac, int access, stVlanPortModeAll *record);
    quint32 ExtendedFunctionRequestMirroringAll(const unsigned char *mac, int access, stMirroringAll *record);

    // ---- Firmware transfer (CWinPcapControllerFirmware.cpp) ----
    // Sent without the request lock (the device mark keeps other requests to the switch
    // away), each with a fresh id, one retry of the request time-out. The result is
    // {program result, the last reply's status, program-side error}; report may be null.
    //
    // The ready steps: {0, 0, 0} when accepted; a busy switch (status 2) is asked again
    // every second. FwUp family: a refusal shows only in the switch status, program
    // result 0; Update family: 0x50000003. Both report -1 unless accepted.
    StQvzRetWithSwitchResult FwUpReadyRequest(const quint8 *mac, IWPCTransferReport *report);
    // The Update family's ready step carries the image's first 512 bytes, zero-padded
    // from a shorter image.
    StQvzRetWithSwitchResult UpdateReadyRequest(const quint8 *mac, const quint8 *image, int length,
                                                IWPCTransferReport *report);
    // The data phases: blocks of 512 bytes from number 0, then an empty end marker.
    // Stops with program-side error 7 when the cancel flag is seen before a block, 8 when
    // terminating; {2, 0, 0} for a null MAC or image or a length of 0 or below.
    StQvzRetWithSwitchResult FwUpDataRequest(const quint8 *mac, const quint8 *image, int length,
                                             IWPCTransferReport *report);
    StQvzRetWithSwitchResult UpdateDataRequest(const quint8 *mac, const quint8 *image, int length,
                                               IWPCTransferReport *report);

    // ---- Access-point (CONFIG) file messages (CWinPcapControllerApFile.cpp) ----
    // Each under the request lock, a fresh id, 5 retries of the request time-out: 0 for
    // status 0 (the reply in out); 0x50000003 for another status (the reply in out) or
    // another operation (out untouched); 2 for a null MAC; else as SendPacket.
    quint32 ApFileInitRequest(const quint8 *mac, StApFileInitRequest request, StApFileInitReply *out);
    quint32 ApFileTransferRequest(const quint8 *mac, StApFileTransferRequest request, StApFileTransferReply *out);
    static constexpr int kApFileRetries = 5;

    // ---- Test seams ----
    // The address watch lists the computer's addresses through this (default: every
    // address of every interface, as text).
    void SetAddressSource(std::function<QStringList()> source);
    // Called on the address-watch thread, with no lock held, each time its reopen of the
    // capture device succeeded: what was sent just before and the replies in flight may
    // have been lost while it was closed.
    void SetReopenNotice(std::function<void()> notice);
    void SetNextMessageID(qint32 id);
    int GetAddressWatchReopenCount() const { return m_watchReopens.load(); }
    // Reopens of the capture that hold sends (the address watch's, waiting for the
    // replies in flight or opening).
    int ReopensHoldingSends() const { return m_link.ReopensHoldingSends(); }

    // ---- Switch reads and settings (CWinPcapControllerStatus.cpp, …Settings.cpp,
    // …Vlan.cpp, …Address.cpp) ----
    // Each runs get, set, reset or execute requests of one switch function under the
    // request lock, in the shape of FunctionRequestByKey, and returns its result: 0; 2 a
    // null MAC or output, a port outside 1 to 800 where checked, a text buffer too short,
    // or reply type 8; -1 an unknown key, a reply value of the wrong kind, a value the
    // method refuses, or a refusal of the request policy; 0x50000002 no reply;
    // 0x50000003 an unexpected reply; 0x50000004 reply type 9. An output is written only
    // on 0; for a function the model does not offer (reply type 6) a get stores the
    // method's "not offered" value. The MAC is the switch's six octets.

    // Status reads. Text buffers are zero-filled, then get the reply's text (at most 65
    // octets and at most length): system name, serial and revision need more than 64
    // octets, the MAC at least 6.
    quint32 FunctionRequestGetSystemName(const unsigned char *mac, char *buffer, int length);
    quint32 FunctionRequestGetMacAddress(const unsigned char *mac, char *buffer, int length);
    quint32 FunctionRequestGetSerialNumber(const unsigned char *mac, char *buffer, int length);
    quint32 FunctionRequestGetFirmwareRevision(const unsigned char *mac, char *buffer, int length,
                                               bool letThroughWhenIdle);
    // access 2 reads (1 when on, 0 off, -1 not offered); access 0 writes *value (sent
    // once) and rewrites it the same way from the reply; any other access 2.
    quint32 FunctionRequestEnergySaving(const unsigned char *mac, eSwitchAccess access, int *value);
    quint32 FunctionRequestGetStatusFan(const unsigned char *mac, int *out);       // 1 fault reported, else 0
    quint32 FunctionRequestGetStatusFanRpm(const unsigned char *mac, int fan, int *out);
    quint32 FunctionRequestGetStatusPoeTemperature(const unsigned char *mac, int *out); // 255 not offered
    // The port's link and speed code (0 down; 1, 11, 12 and anything above 16 become 11).
    quint32 FunctionRequestGetStatusPortSpeed(const unsigned char *mac, int port, int *out);
    quint32 FunctionRequestGetStatusCounterFrameTx(const unsigned char *mac, int port, quint64 *out);
    quint32 FunctionRequestGetStatusCounterFrameRx(const unsigned char *mac, int port, quint64 *out);
    quint32 FunctionRequestGetStatusCounterOctetTx(const unsigned char *mac, int port, quint64 *out);
    quint32 FunctionRequestGetStatusCounterOctetRx(const unsigned char *mac, int port, quint64 *out);
    // The next three send any port as it is; an unknown state becomes 3, 15 and 4.
    quint32 FunctionRequestGetStatusLoopDetectPort(const unsigned char *mac, int port, int *out);
    quint32 FunctionRequestGetStatusPoeState(const unsigned char *mac, int port, int *out);
    quint32 FunctionRequestGetStatusRoutebackupPort(const unsigned char *mac, int port, int *out);
    quint32 FunctionRequestGetAirlinkEnable(const unsigned char *mac, int module, bool *out);
    quint32 FunctionRequestGetAirlinkBandWidth(const unsigned char *mac, int module, int *out);
    quint32 FunctionRequestGetStatusPoeSupply(const unsigned char *mac, int port, int *out);
    // Watts (the switch's tenths / 10); not offered: -1.0 and the result -1.
    quint32 FunctionRequestGetStatusPoeSupplyDetail(const unsigned char *mac, int port, double *out);
    quint32 FunctionRequestGetStatusPoeDetectClass(const unsigned char *mac, int port, int *out); // else 10
    quint32 FunctionRequestGetStatusPortSfpRxPower(const unsigned char *mac, int port, int *out); // else -1
    quint32 FunctionRequestGetStatusComboPort(const unsigned char *mac, int port, int *out);      // else 3
    quint32 GetLingAggregationType(const unsigned char *mac, int *out);                            // else 4
    // Checks its arguments only (2 for a null MAC or a pattern above 4); sends nothing.
    quint32 FunctionRequestSetJXQ4610FactoryLED(eFactTest_LedPattern pattern, const unsigned char *mac);

    // Actions. Cold start counts "not offered" as a failure (-1).
    quint32 FunctionRequestRestart(const unsigned char *mac);
    quint32 FunctionRequestClearCounter(const unsigned char *mac);
    quint32 FunctionRequestExecColdStart(const unsigned char *mac);

    // Switch-wide settings. A set sends the switch's default as a reset; a value out of
    // a method's range gives -1 without sending.
    // An empty name or the device's default name ("<model>_<serial>") is a reset; the
    // name travels as UTF-8 and one that does not fit the 71-octet value area gives 2.
    quint32 FunctionRequestChangeSwitchName(const QString &name, const unsigned char *mac);
    quint32 FunctionRequestSetPSMode(int mode, const unsigned char *mac);
    quint32 FunctionRequestGetPSMode(int *out, const unsigned char *mac);
    quint32 FunctionRequestSetLedBrightness(int level, const unsigned char *mac);
    quint32 FunctionRequestGetLedBrightness(int *out, const unsigned char *mac);
    quint32 FunctionRequestSetLoopdetectCount(int count, const unsigned char *mac);
    quint32 FunctionRequestGetLoopdetectCount(int *out, const unsigned char *mac);
    quint32 FunctionRequestSetLoopdetectRecovery_timer(int seconds, const unsigned char *mac);
    quint32 FunctionRequestGetLoopdetectRecovery_timer(int *out, const unsigned char *mac);
    quint32 FunctionRequestSetLoopdetectLinkdown(int value, const unsigned char *mac);
    quint32 FunctionRequestGetLoopdetectLinkdown(int *out, const unsigned char *mac);
    quint32 FunctionRequestSetMirroringUse(bool on, const unsigned char *mac);
    quint32 FunctionRequestGetMirroringUse(bool *out, const unsigned char *mac);
    quint32 FunctionRequestSetMirroringDest(int port, const unsigned char *mac);
    quint32 FunctionRequestGetMirroringDest(int *out, const unsigned char *mac);
    quint32 FunctionRequestSetMultipleVLANUse(bool on, const unsigned char *mac);
    quint32 FunctionRequestGetMultipleVLANUse(bool *out, const unsigned char *mac);
    quint32 FunctionRequestSetQosSpeedUnit(eQos_Speed_Unit unit, const unsigned char *mac);
    quint32 FunctionRequestGetQosSpeedUnit(eQos_Speed_Unit *out, const unsigned char *mac);

    // Indexed settings; a mirroring source's portIndex counts from 0.
    quint32 FunctionRequestSetMirroringSrcRx(int portIndex, bool on, const unsigned char *mac);
    quint32 FunctionRequestGetMirroringSrcRx(int *portIndex, bool *out, const unsigned char *mac);
    quint32 FunctionRequestSetMirroringSrcTx(int portIndex, bool on, const unsigned char *mac);
    quint32 FunctionRequestGetMirroringSrcTx(int *portIndex, bool *out, const unsigned char *mac);
    quint32 FunctionRequestSetPoeClassSetting(int port, int value, const unsigned char *mac);
    quint32 FunctionRequestGetPoeClassSetting(int port, int *out, const unsigned char *mac);
    quint32 FunctionRequestSetTxFrameCounter(int first, int second, int value, const unsigned char *mac);
    quint32 FunctionRequestGetTxFrameCounter(int first, int second, int *out, const unsigned char *mac);
    quint32 FunctionRequestSetRxFrameCounter(int first, int second, int value, const unsigned char *mac);
    quint32 FunctionRequestGetRxFrameCounter(int first, int second, int *out, const unsigned char *mac);
    quint32 FunctionRequestSetMultipleVLAN(int first, int value, int second, const unsigned char *mac);
    quint32 FunctionRequestGetMultipleVLAN(int first, int *out, int second, const unsigned char *mac);
    quint32 FunctionRequestSetTagVLANId(int vlanId, int registerNumber, const unsigned char *mac);
    quint32 FunctionRequestSetTagVLANMode(int port, int mode, const unsigned char *mac);
    quint32 FunctionRequestGetTagVLANMode(int port, int *out, const unsigned char *mac);
    quint32 FunctionRequestSetTagVLANAccess(int port, int registerNumber, const unsigned char *mac);
    quint32 FunctionRequestGetTagVLANAccess(int port, int *out, const unsigned char *mac);
    quint32 FunctionRequestSetTagVLANTrunk(int port, int value, int registerNumber, const unsigned char *mac);
    quint32 FunctionRequestGetTagVLANTrunk(int port, int *out, int registerNumber, const unsigned char *mac);
    quint32 FunctionRequestSetPortAction(bool enabled, int port, const unsigned char *mac);
    quint32 FunctionRequestGetPortAction(bool *out, int port, const unsigned char *mac);
    quint32 FunctionRequestSetClossStraightAutoCorrect(bool on, int port, const unsigned char *mac);
    quint32 FunctionRequestGetClossStraightAutoCorrect(bool *out, int port, const unsigned char *mac);
    quint32 FunctionRequestSetSpeed(EPortSpeed speed, int port, const unsigned char *mac);
    // Values 1 to 6 are stored; any other leaves *out as it was (result 0).
    quint32 FunctionRequestGetSpeed(EPortSpeed *out, int port, const unsigned char *mac);
    quint32 FunctionRequestSetLinkSpeedDownShift(bool on, int port, const unsigned char *mac);
    quint32 FunctionRequestGetLinkSpeedDownShift(bool *out, int port, const unsigned char *mac);
    quint32 FunctionRequestSetFlowControl(bool on, int port, const unsigned char *mac);
    quint32 FunctionRequestGetFlowControl(bool *out, int port, const unsigned char *mac);
    quint32 FunctionRequestSetLoopDetect_Port(bool on, int port, const unsigned char *mac);
    quint32 FunctionRequestGetLoopDetect_Port(bool *out, int port, const unsigned char *mac);
    quint32 FunctionRequestSetShutoutSwitchControlPacket(bool on, int port, const unsigned char *mac);
    quint32 FunctionRequestGetShutoutSwitchControlPacket(bool *out, int port, const unsigned char *mac);
    quint32 FunctionRequestSetShutoutDataPacket(bool on, int port, const unsigned char *mac);
    quint32 FunctionRequestGetShutoutDataPacket(bool *out, int port, const unsigned char *mac);
    quint32 FunctionRequestSetDscpRemarkingType(eQos_Dscp_Type type, int port, const unsigned char *mac);
    quint32 FunctionRequestGetDscpRemarkingType(eQos_Dscp_Type *out, int port, const unsigned char *mac);
    quint32 FunctionRequestSetDscpRemarkingClass(eQos_Dscp_class dscpClass, int port, const unsigned char *mac);
    quint32 FunctionRequestGetDscpRemarkingClass(eQos_Dscp_class *out, int port, const unsigned char *mac);
    quint32 FunctionRequestSetQosShapingUse(bool on, int port, const unsigned char *mac);
    quint32 FunctionRequestGetQosShapingUse(bool *out, int port, const unsigned char *mac);
    // Sends the speed table's entry; -2 or an index outside 0 to 8 gives -1 unsent.
    quint32 FunctionRequestSetQosShapingSpeed(eShaping_Speed speed, int port, const unsigned char *mac);
    // The index of the unit's group whose entry equals the switch's value, else -2.
    quint32 FunctionRequestGetQosShapingSpeed(eShaping_Speed *out, eQos_Speed_Unit unit, int port,
                                              const unsigned char *mac);
    quint32 FunctionRequestSetQosPolicingUse(bool on, int port, const unsigned char *mac);
    quint32 FunctionRequestGetQosPolicingUse(bool *out, int port, const unsigned char *mac);
    quint32 FunctionRequestSetQosPolicingSpeed(ePolicing_Speed speed, int port, const unsigned char *mac);
    quint32 FunctionRequestGetQosPolicingSpeed(ePolicing_Speed *out, eQos_Speed_Unit unit, int port,
                                               const unsigned char *mac);

    // PoE supply of one port (access 3, or a "poe-class" write); each counts "not
    // offered" as a failure (-1).
    quint32 FunctionRequestExecStartPoeSupply(const unsigned char *mac, int port);
    quint32 FunctionRequestExecStopPoeSupply(const unsigned char *mac, int port);
    // reset true: back to the default class; false: the class value is written.
    quint32 FunctionRequestSetPoeClass(const unsigned char *mac, int port, bool reset, int value);

    // VLAN reads. Lists are emptied first; a device that does not offer the read leaves
    // the single entry {-1, -1} (or the register -1), result 0. A reply announcing a
    // further page is answered with an abort: only the first page is read.
    // Both lists of "port-vlan-id-all" (list 0 tagged, list 1 untagged), under one hold
    // of the request lock; a style above 3 gives 2.
    quint32 FunctionRequestGetVlanIdAll(const unsigned char *mac, GetVlanIdCommandType_e style, int port,
                                        std::list<StWPCVlan> *list);
    quint32 FunctionRequestGetVlanRegisterNumber(const unsigned char *mac, int port, std::list<int> *registers);
    // The VLAN ID of a register (above 0); -1 when not offered.
    quint32 FunctionRequestGetVlanId(const unsigned char *mac, int registerNumber, int *vlanId);
    // 0 hybrid, 1 access, 2 trunk, 3 anything else; -1 when not offered.
    quint32 FunctionRequestGetVlanPortMode(const unsigned char *mac, int port, int *mode);
    // The trunk registers (1 to 9) the port is a member of, one request each.
    quint32 FunctionRequestGetVlanTrunk(const unsigned char *mac, int port, std::list<int> *registers);
    quint32 FunctionRequestGetVlanAccess(const unsigned char *mac, int port, int *registerNumber);
    // Whether the device's model reads the VLANs of a port at all (the catalogue's flag).
    bool IsEnableFunctionRequestGetVlanId(const unsigned char *mac);

    // Management address ("ap-ip-vlan-address"). Not offered: an empty text, result 0.
    quint32 FunctionRequestGetIpAddress(const unsigned char *mac, std::string *text, eIPADDRESS_GET_TYPE form);
    // Writes "dhcp", or the normalised address, "/" and the mask's prefix length, with
    // the VLAN number as index; an address or mask that does not convert gives 2 unsent.
    quint32 FunctionRequestSetIpAddress(const unsigned char *mac, const std::string &address,
                                        const std::string &mask, int vlanNumber, bool dhcp);
    // The unicast and group MACs learned on a port, page by page under one hold of the
    // request lock, each listed once. A later page that times out restarts the read at
    // page 0, at most kMacTableRestartMax times; then the time-out is returned.
    static constexpr int kMacTableRestartMax = 5;
    quint32 FunctionRequestGetStatusMacAddressPort(const unsigned char *mac, int port, std::list<StMacAddr> *list);

    // The device registry as the setting requests ask it (a device's default name and
    // its model); without one every device counts as an unknown model without a record.
    void SetModelRegistry(IQvzModelRegistry *registry) { m_modelRegistry.store(registry); }
    // Debug builds: whether this thread holds a request lock of this engine (a request
    // from it could wait for itself for ever).
    bool IsRequestLockHeldByThisThread() const;
    // Test seam: exchanges waiting for their turn with the switch with this MAC.
    int RequestsWaitingFor(const quint8 *mac);

private:
    static void Execute(CWinPcapController *self);
    bool WaitStop(int ms); // true when terminate was set during the wait
    QStringList CurrentAddresses();
    bool Stopping() const { return m_terminate.load() || m_suspend.load(); }
    // The one way a frame of a request leaves the engine: refused (0x50000010) once
    // the request was cancelled; else 0 or 0x50000001.
    quint32 SendFrame(const quint8 *payload, int length, quint32 kind, const quint8 *targetMac);
    quint32 SendFunctionRequestLocked(StWPCFunctionRequest &request, StWPCFunctionReply &reply,
                                      const unsigned char *mac, EWPCIdlePass idle);

    // ---- Extended functions ----
    // What an exchange does with its pages (CWinPcapControllerExtended.cpp).
    struct StExtPaging {
        std::function<int(const StWPCExtendedFunctionReply &, const QVector<ExtFuncStdValue> &)> parse;
        std::function<void()> restart; // before the first page is asked for again
        bool type6Parses = false;      // reply type 6 goes to parse (else it ends with -1)
        int restartLimit = kExtRestartMax;
    };
    quint32 SendExtendedPageLocked(StWPCExtendedFunctionRequest &request, StWPCExtendedFunctionReply &reply,
                                   QVector<ExtFuncStdValue> &values, const unsigned char *mac);
    quint32 RunExtendedExchange(const unsigned char *mac, StWPCExtendedFunctionRequest request,
                                const StExtPaging &paging);
    // One function of the engine's table of extended functions (function is its row):
    // element goes out with access; a read parses each page into out (a list is
    // emptied first and before each restart).
    template <typename Out, typename Element>
    quint32 RunExtendedFunction(const unsigned char *mac, int function, int access, const Element &element, Out *out,
                                int (*parse)(const StWPCExtendedFunctionReply &, const QVector<ExtFuncStdValue> &,
                                             Out *));

    // ---- Firmware transfer ----
    enum class EFwFamily { FwUp, Update };
    StQvzRetWithSwitchResult FwReadyStep(EFwFamily family, const quint8 *mac, const quint8 *image, int length,
                                         IWPCTransferReport *report);
    StQvzRetWithSwitchResult FwDataPhase(EFwFamily family, const quint8 *mac, const quint8 *image, int length,
                                         IWPCTransferReport *report);
    // A firmware transfer the user cancelled: its abort, once, and the cancel's result
    // ({0 or -1 by family, status, 7}) reported as a failure.
    StQvzRetWithSwitchResult CancelledTransfer(EFwFamily family, const quint8 *mac, int status,
                                               IWPCTransferReport *report, bool dataPhase);

    std::atomic<bool> m_terminate{false};
    std::mutex m_idLock;
    qint32 m_messageId = 0;
    std::atomic<qint32> m_lastSearchId{-1};
    CWinPcapNIF m_link;
    IWinPcapRequestPolicy *m_policy;
    std::atomic<bool> m_fwUpdateCancel{false};
    // The request lock of each switch: the switches with an exchange under way (each
    // with the hold of that exchange), and the tickets of the exchanges waiting for
    // one, in order of arrival. Few at a time (the callers are bounded), so lists. An
    // exchange that ends hands its switch straight to the next ticket (the first
    // user's, else the first poll that gave the switch up, else the first) and wakes
    // that one alone; only another exchange with the same switch waits. A user's
    // ticket that queues behind a poll asks that poll to give the switch up and wakes
    // its wait for a reply.
    class RequestLockHold;
    struct StRequestTicket {
        quint64 sw = 0;
        RequestLockHold *hold = nullptr; // the exchange the ticket takes the switch for
        bool user = false;
        bool resumed = false; // a poll that gave the switch up to a user's request
        bool granted = false;
        std::condition_variable wake;
    };
    struct StSwitchUnderWay {
        quint64 sw = 0;
        RequestLockHold *hold = nullptr;
    };
    std::mutex m_requestLock;
    std::vector<StSwitchUnderWay> m_requestsUnderWay;
    std::list<StRequestTicket *> m_requestQueue;
    // Under m_requestLock: waits for the switch unless it is free and nobody queues for
    // it; false when the engine terminated first (the switch is not held then).
    bool TakeSwitchLocked(std::unique_lock<std::mutex> &lock, StRequestTicket &ticket);
    // Under m_requestLock: the switch is given to its next ticket, or freed.
    void HandSwitchOnLocked(quint64 sw);
    bool UserWaitsLocked(quint64 sw) const;
    // Under m_requestLock, by a user's ticket that queues: the poll under way with the
    // switch is asked to give it up, and its wait for a reply is woken.
    void AskPollToGiveWayLocked(quint64 sw);
    // The watch thread; its stop is the engine's end (Terminate).
    CQvzCallWorker m_watchThread{[this](CQvzCallWorker &) { Execute(this); }, [this] { Terminate(); }};
    std::atomic<bool> m_watchRunning{false};
    std::atomic<bool> m_suspend{false};

    std::mutex m_stopLock;
    std::condition_variable m_stopCond;
    std::mutex m_sourceLock;
    std::function<QStringList()> m_addressSource;
    std::function<void()> m_reopenNotice;
    std::atomic<int> m_watchReopens{0};

    // ---- Switch reads and settings ----
    // Takes the request lock of the switch and records its holder, so a thread that
    // would send a request while holding one is caught (see
    // IsRequestLockHeldByThisThread).
    class RequestLockHold
    {
    public:
        // An exchange gives the switch up in the middle of an attempt at most this many
        // times; after that it lets a user's request go only between its attempts, so
        // that requests of the user's that follow one another without end cannot keep
        // it sending the same attempt again for ever. For the same reason a read whose
        // pages belong together starts over for users at most this many times; after
        // that it keeps the switch from its first page to its last.
        static constexpr int kGiveWayInAttemptMax = 16;

        RequestLockHold(CWinPcapController &owner, const quint8 *mac);
        ~RequestLockHold();
        RequestLockHold(const RequestLockHold &) = delete;
        RequestLockHold &operator=(const RequestLockHold &) = delete;

        const CWinPcapController &Owner() const { return m_owner; }
        bool IsUser() const { return m_user; }
        // Under m_requestLock: a user's request queued for the switch (set), or the
        // switch was given to this exchange (cleared).
        void SetUserWaits(bool waits) { m_userWaits.store(waits); }
        // On the exchange's own thread, while it waits for a reply (also under the
        // link's wait-table lock): whether it is to end that wait now and give the
        // switch to the user's request that queued for it.
        bool ShouldGiveWay() const
        {
            return !m_user && m_userWaits.load() && m_givenWayInAttempt < kGiveWayInAttemptMax
                && !KeepsPages();
        }
        // A read whose pages belong together says so once it has a page that the next
        // one must match (true), and again when it starts over from its first page
        // (false). While set, an attempt that gives the switch up ends its exchange with
        // kUserWentBetween instead of being sent again: the read starts over.
        void SetPagesBelongTogether(bool together) { m_pagesTogether = together; }
        bool PagesBelongTogether() const { return m_pagesTogether; }
        // Between two attempts, pages or restarts: a poll lets a user's request waiting
        // for its switch go first, then takes the switch back. False when the engine
        // terminated meanwhile (the switch is not held any more); wentBetween tells
        // whether a user's request did go.
        bool LetUserGoFirst(bool *wentBetween = nullptr);
        // Between two pages that belong together: the pages read so far belong with the
        // next (SetPagesBelongTogether), a waiting user's request goes first, and the
        // read starts over (startOver) when one did go between. False as LetUserGoFirst.
        bool NextPageTogether(const std::function<void()> &startOver)
        {
            SetPagesBelongTogether(true);
            bool wentBetween = false;
            if (!LetUserGoFirst(&wentBetween))
                return false;
            if (wentBetween)
                startOver();
            return true;
        }
        bool GiveWayInAttempt();

    private:
        CWinPcapController &m_owner;
        quint64 m_switch;
        bool m_user;
        bool m_held = false;
        bool m_pagesTogether = false;
        std::atomic<bool> m_userWaits{false};
        int m_givenWayInAttempt = 0;
        int m_startedOverForUsers = 0;
        bool KeepsPages() const { return m_pagesTogether && m_startedOverForUsers >= kGiveWayInAttemptMax; }
    };
    // The hold of this engine's this thread has, or null.
    RequestLockHold *HoldOfThisThread() const;
    // What SendPacket gives a read whose pages belong together when a user's request
    // went between its pages: the read starts over from its first page. Never leaves
    // the engine.
    static constexpr quint32 kUserWentBetween = 0x5000FFFFu;
    // One page of a request by key while the caller holds the request lock: the
    // sequence index is the caller's, the rest as FunctionRequestByKey.
    quint32 FunctionRequestPageLocked(const unsigned char *mac, const StWPCFunctionInfo &row, eSwitchAccess access,
                                      int sequenceIndex, StWPCFunctionRequest &request, StWPCFunctionReply &reply);
    // A reply announcing a page that will not be read: the switch is told to drop it.
    void AbortFurtherPages(const unsigned char *mac);
    // An INTEGER read with the result mapping of a get; valueOut is the reply's value.
    quint32 GetInteger(const unsigned char *mac, const char *key, quint32 indexKind, int index1, int index2,
                       qint64 *valueOut, bool *notOffered);
    // A set of value, or a reset when reset is true.
    quint32 SetOrReset(const unsigned char *mac, const char *key, quint32 indexKind, int index1, int index2,
                       bool reset, qint64 value);
    quint32 GetText(const unsigned char *mac, const char *key, char *buffer, int length, int minimumLength,
                    EWPCIdlePass idle);
    int ModelNameType(const unsigned char *mac);

    std::atomic<IQvzModelRegistry *> m_modelRegistry{nullptr};
};
