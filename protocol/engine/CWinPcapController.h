#pragma once
// The switch-protocol controller: message ids, send-and-wait with time-outs and
// retries, the abort, init and release messages, search, and the address watch.
//
// Usage: CNetworkController holds one by value (its first member). At start-up call
// Initialize() then Start(); switch the capture interface with CloseDevice() and
// OpenDevice(name); at shutdown Terminate(), poll IsActive() until false, then
// Release(). Point SetEventSink() at the facade's event queue so traps arrive there.
//
// Every request that waits for a reply runs on the caller's thread: SendPacket()
// encodes, registers the id and the target MAC in the wait table, sends, and waits
// for a reply from that target until the time-out, with the given retries. A whole
// function, extended-function or init exchange holds GetRequestLock() throughout.
//
// Locks, outermost first: request lock, id lock, device lock, then the link's own.

#include "protocol/link/CWinPcapNIF.h"
#include "protocol/codec/WinPcapMessage.h"
#include "common/SwitchFunctionTable.h"

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QStringList>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

class CWinPcapController
{
public:
    // An Init reply with status 2 asks for the init again; a switch that keeps asking
    // is given up on after this many repetitions.
    static constexpr int kInitRepeatMax = 10;
    static constexpr int kInitRetries = 60;

    explicit CWinPcapController(IWinPcapBackend *backend = nullptr);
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
    // Under the device lock. 0; 2 for an empty name; -1 when it cannot be opened.
    int OpenDevice(const QString &name);
    int CloseDevice();

    // ---- Messages ----
    qint32 GetMessageID();
    // One send. 0; 2 without a target; 0x50000001 when it cannot be encoded or sent.
    quint32 SendPacketData(StWPCSwitchPacket &packet, const quint8 *targetMac, bool waitReply, qint32 *idOut,
                           bool useGivenId, qint32 id, quint32 kind);
    // Send and wait, with retries. 0 and the reply in packet; -1 refused or stopped
    // (terminate, suspend, negative retries, entry gone); 0x50000001 send failed;
    // 0x50000002 no reply after every attempt.
    quint32 SendPacket(StWPCSwitchPacket &packet, const quint8 *targetMac, bool waitReply, int retries,
                       bool useGivenId, qint32 id, quint32 kind, int timeoutMs);
    // 0 sent; 2 no target; -1 terminate or suspend set; 0x50000001 not sent.
    quint32 AbortRequest(const quint8 *targetMac);
    // 0 the switch initialised; 2 no target; -1 no (usable) reply.
    quint32 InitRequest(const quint8 *targetMac);
    // Sent even after Terminate. 0, or 0x50000001.
    quint32 Release();

    // ---- Search ----
    // 0; -1 when terminating or no interface is selected; or the send result.
    quint32 SearchRequest();
    quint32 SendSearchRequest(const StWPCSearchRequest &body, qint32 *idOut);
    // 0x50030000 and the next reply to the latest search request, or 0x50030001.
    quint32 GetSearchReplyData(StWPCSwitchPacket &packet);
    // 2 for a missing list; otherwise as CWinPcapNIF::GetSearchRequestRcvData.
    quint32 GetSearchRequestRcvData(QList<QByteArray> *list);

    // ---- For the facade ----
    void SetEventSink(CWinPcapNIF::EventSink sink);
    QMutex &GetRequestLock() { return m_requestLock; }
    CWinPcapNIF &GetLink() { return m_link; }

    // ---- Test seams ----
    // The address watch lists the computer's addresses through this (default: every
    // address of every interface, as text).
    void SetAddressSource(std::function<QStringList()> source);
    void SetNextMessageID(qint32 id);
    int GetAddressWatchReopenCount() const { return m_watchReopens.load(); }

    // ---- Function requests and other request kinds ----
    // Declared and defined by the function-request, extended-function and transfer
    // files, which build on SendPacket and the request lock above.

    // Function requests (CWinPcapControllerFunction.cpp). One request to the switch
    // with this MAC: 0 and its reply (reply type 6, nothing sent, when the model does
    // not offer the function); 2 without a MAC; -1 while a firmware transfer runs on
    // the switch or monitoring is held idle (a firmware-revision read passes when
    // letThroughWhenIdle); 0x50000003 for a reply of another operation; else as SendPacket.
    // The caller holds the request lock.
    quint32 SendFunctionRequest(StWPCFunctionRequest &request, StWPCFunctionReply &reply, const unsigned char *mac,
                                bool letThroughWhenIdle);
    // A reply's result: 0; -1 a read whose value kind differs from the row's; 2 reply
    // type 8; 0x50000004 reply type 9; 0x50000003 any other type but 0 and 6.
    static quint32 CheckFunctionResult(const StWPCFunctionReply &reply, const StWPCFunctionInfo &row,
                                       eSwitchAccess access);
    // The common shape of a request method, by key: -1 for a key not in the table and 2
    // for a value or index kind the codec does not know (nothing sent); otherwise
    // sequenceIndex 0, the access and the key's id go into request (the caller fills
    // value and index), it is sent under the request lock and judged by
    // CheckFunctionResult. reply is zero-filled first.
    quint32 FunctionRequestByKey(const unsigned char *mac, const std::string &key, eSwitchAccess access,
                                 StWPCFunctionRequest &request, StWPCFunctionReply &reply,
                                 bool letThroughWhenIdle = false);
    // Shorthands of it: a read, a write of an INTEGER or a text (at most 71 octets,
    // else -1), a reset to the default, an execution. index kind and indexes as sent.
    quint32 FunctionRequestGet(const unsigned char *mac, const std::string &key, quint32 indexKind, int index1,
                               int index2, StWPCFunctionReply &reply, bool letThroughWhenIdle = false);
    quint32 FunctionRequestSetInteger(const unsigned char *mac, const std::string &key, quint32 indexKind,
                                      int index1, int index2, qint64 value, StWPCFunctionReply *reply = nullptr);
    quint32 FunctionRequestSetText(const unsigned char *mac, const std::string &key, quint32 indexKind, int index1,
                                   int index2, const QByteArray &text, StWPCFunctionReply *reply = nullptr);
    quint32 FunctionRequestReset(const unsigned char *mac, const std::string &key, quint32 indexKind, int index1,
                                 int index2, StWPCFunctionReply *reply = nullptr);
    quint32 FunctionRequestExec(const unsigned char *mac, const std::string &key, quint32 indexKind, int index1,
                                int index2, StWPCFunctionReply *reply = nullptr);

private:
    static void Execute(CWinPcapController *self);
    bool WaitStop(int ms); // true when terminate was set during the wait
    QStringList CurrentAddresses();

    std::atomic<bool> m_terminate{false};
    QMutex m_idLock;
    qint32 m_messageId = 0;
    std::atomic<qint32> m_lastSearchId{-1};
    QMutex m_deviceLock;
    CWinPcapNIF m_link;
    std::atomic<bool> m_fwUpdateCancel{false};
    QMutex m_requestLock;
    std::thread m_watchThread;
    std::atomic<bool> m_watchRunning{false};
    std::atomic<bool> m_suspend{false};

    std::mutex m_stopLock;
    std::condition_variable m_stopCond;
    std::mutex m_sourceLock;
    std::function<QStringList()> m_addressSource;
    std::atomic<int> m_watchReopens{0};
};
