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
// exchange holds the request lock throughout; the lock is the engine's own.
//
// Threads and locks are the standard library's. Locks, outermost first: request
// lock, id lock, device lock, then the link's own.

#include "WinPcapRequestPolicy.h"
#include "protocol/link/CWinPcapNIF.h"
#include "protocol/codec/WinPcapMessage.h"
#include "common/SwitchFunctionTable.h"

#include <QByteArray>
#include <QList>
#include <QStringList>
#include <QVector>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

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

// Whether a function request is let through while a batch operation holds
// monitoring idle (only firmware-revision reads that ask for it are).
enum class EWPCIdlePass { Hold, LetThrough };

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

    // ---- Devices ----
    // 0; 2 for a missing list; 3 the library cannot list devices; -1 none listed.
    int GetDeviceList(QList<StWPCIfData> *list);
    // Under the device lock: the link keeps the interface (capture name and MAC) for
    // its sends and reopens. 0; 2 for an empty name or a bad MAC; -1 when it cannot
    // be opened.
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
    // failed; 0x50000002 no reply after every attempt.
    quint32 SendPacket(StWPCSwitchPacket &packet, const quint8 *targetMac, const StWPCExchange &exchange);
    // 0 sent; 2 no target; -1 terminate or suspend set; 0x50000001 not sent.
    quint32 AbortRequest(const quint8 *targetMac);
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

    // ---- Test seams ----
    // The address watch lists the computer's addresses through this (default: every
    // address of every interface, as text).
    void SetAddressSource(std::function<QStringList()> source);
    void SetNextMessageID(qint32 id);
    int GetAddressWatchReopenCount() const { return m_watchReopens.load(); }

private:
    static void Execute(CWinPcapController *self);
    bool WaitStop(int ms); // true when terminate was set during the wait
    QStringList CurrentAddresses();
    bool Stopping() const { return m_terminate.load() || m_suspend.load(); }
    quint32 SendFunctionRequestLocked(StWPCFunctionRequest &request, StWPCFunctionReply &reply,
                                      const unsigned char *mac, EWPCIdlePass idle);

    std::atomic<bool> m_terminate{false};
    std::mutex m_idLock;
    qint32 m_messageId = 0;
    std::atomic<qint32> m_lastSearchId{-1};
    mutable std::mutex m_deviceLock;
    CWinPcapNIF m_link;
    IWinPcapRequestPolicy *m_policy;
    std::atomic<bool> m_fwUpdateCancel{false};
    std::mutex m_requestLock;
    std::thread m_watchThread;
    std::atomic<bool> m_watchRunning{false};
    std::atomic<bool> m_suspend{false};

    std::mutex m_stopLock;
    std::condition_variable m_stopCond;
    std::mutex m_sourceLock;
    std::function<QStringList()> m_addressSource;
    std::atomic<int> m_watchReopens{0};
};
