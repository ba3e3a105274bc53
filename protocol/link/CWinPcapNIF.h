#pragma once
// The raw-Ethernet link of VRMP on one capture interface, with its receive thread.
//
// Usage: owned by value by CWinPcapController, which is its only caller besides its
// own thread. Initialize() empties the queues; Start() runs the receive thread;
// OpenDevice()/CloseDevice() switch the capture handle; SendData() frames and sends
// an encoded payload; the wait table (AddWaitReply/TakeWaitReply/DeleteWaitReply)
// pairs replies with waiting requests by message id and the replying switch's MAC.
// Traps are converted to StEventData and handed to the sink set with SetEventSink
// (the facade points it at its event queue). Terminate() stops the thread promptly:
// it breaks the read in progress instead of waiting out the read time-out.
//
// Tests drive it without a network through ProcessFrame(), the step right below the
// capture handle, or through a fake backend (WinPcapBackend.h).
//
// Locks, outermost first: capture lock, then the handle-pointer lock; send lock;
// each queue lock and the wait-table lock are taken alone and only to copy a record.

#include "WinPcapBackend.h"
#include "protocol/codec/StEventData.h"
#include "protocol/codec/WinPcapMessage.h"

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QWaitCondition>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

// One wait-table entry: the request's id, the sender it was sent to, and the reply.
struct StWPCPacketInfo {
    qint32 messageId;
    bool received;
    quint8 targetMac[WPC_MAC_LEN]; // only a reply whose sender is this MAC completes the entry
    StWPCSwitchPacket packet;
};

class CWinPcapNIF
{
public:
    using EventSink = std::function<void(const StEventData &)>;

    // Search and search-reply queues are drained on every monitoring tick; these bounds
    // only matter when nobody drains them (the oldest entry is dropped).
    static constexpr int kSearchQueueMax = 1024;

    explicit CWinPcapNIF(IWinPcapBackend *backend = nullptr);
    ~CWinPcapNIF();
    CWinPcapNIF(const CWinPcapNIF &) = delete;
    CWinPcapNIF &operator=(const CWinPcapNIF &) = delete;

    int Initialize();
    int Start();
    int Terminate();
    bool IsActive() const;

    // 0; 3 when the library cannot list devices; -1 when the list is empty afterwards.
    int GetPcapDeviceList(QList<StWPCIfData> &list);
    // 0; 2 for an empty name; -1 when the capture device cannot be opened.
    int OpenDevice(const QString &name);
    int CloseDevice();
    bool IsDeviceOpen() const;

    // 0; -1 without a selected interface; 0x50000001 when the send handle cannot be
    // opened or the frame cannot be sent.
    int SendData(const quint8 *payload, int length, quint32 kind, const quint8 *targetMac);

    // The wait table. An entry is completed only by a reply from targetMac.
    int AddWaitReply(qint32 id, const quint8 *targetMac);
    // Copies the first entry with this id (and MAC when given): 0, or -1 when there is none.
    int GetWaitReply(StWPCPacketInfo &entry, qint32 id, const quint8 *targetMac = nullptr);
    // -1 when no entry has this id (and MAC); 0 while it waits; 1 when its reply was
    // copied into out and the entry removed.
    int TakeWaitReply(qint32 id, const quint8 *targetMac, StWPCSwitchPacket &out);
    int DeleteWaitReply(qint32 id, const quint8 *targetMac = nullptr);
    // Blocks at most timeoutMs, returning early when a reply is delivered or on Wake().
    void WaitForDelivery(int timeoutMs);
    void Wake();

    // One pass of the receive thread.
    int ReceivePacket();
    // Filter, decode and route one whole frame, as the receive thread does after a read.
    // 0 when routed; -1 when refused by the address filter or the decoder.
    int ProcessFrame(const quint8 *frame, int length);

    // 0x50030000 and the oldest reply to search request id (older ones are discarded),
    // or 0x50030001 when there is none.
    quint32 GetSearchReplyData(StWPCSwitchPacket &packet, qint32 id);
    // Senders of queued foreign search requests as 6-byte arrays: 0 none, 0x50050001 some,
    // 0x50050000 no interface selected, 0x50050002 the queue lock was not had.
    quint32 GetSearchRequestRcvData(QList<QByteArray> &senders);
    static int GetBroadCastAddr(quint8 *mac);

    // Traps.
    void SetEventSink(EventSink sink);
    int ReceiveEvent(const StWPCSwitchPacket &packet);
    // 0 and the event number and detail, or -1 (event number 0) when (item, state) is unknown.
    static int GetSystemMonitoringStatusEventNo(quint32 &eventNum, quint32 &detail, const StWPCEventNotifyTrap &trap);
    // The event record of a decoded trap (kind/operation as in the routing table).
    static StEventData ConvertTrap(const StWPCSwitchPacket &packet);

private:
    static void Execute(CWinPcapNIF *self);
    void AnalyzePacketMessageFormat(const StWPCSwitchPacket &packet);
    void DeliverToWaitTable(const StWPCSwitchPacket &packet);
    void AppendSearchRequest(const StWPCSwitchPacket &packet);
    void ReopenFromHost();
    void PauseTick();
    void CloseCapture();
    void CloseSend();

    IWinPcapBackend *m_backend;

    std::thread m_thread;
    std::atomic<bool> m_terminate{false};
    std::atomic<bool> m_active{false};
    std::mutex m_pauseLock;
    std::condition_variable m_pauseCond;

    // The capture lock is held by a read; the handle pointer has its own small lock so
    // that another thread can break that read without waiting for it.
    QMutex m_captureLock;
    mutable QMutex m_handleLock;
    std::shared_ptr<IWinPcapHandle> m_capture;

    QMutex m_sendLock;
    std::unique_ptr<IWinPcapHandle> m_send;
    quint8 m_frame[WPC_FRAME_MAX];

    QMutex m_searchRequestLock;
    QList<StWPCSwitchPacket> m_searchRequests;
    QMutex m_searchReplyLock;
    QList<StWPCSwitchPacket> m_searchReplies;

    QMutex m_waitLock;
    QWaitCondition m_waitDelivered;
    QList<StWPCPacketInfo> m_waitTable;

    QMutex m_sinkLock;
    EventSink m_sink;

    // Receive-side state: only the receive thread touches it, except the last source MAC
    // (written by senders, read by the receive filter): bit 63 set once a frame went out.
    qint64 m_errorStart = -1;
    bool m_reopenPending = false;
    std::atomic<quint64> m_lastSource{0};
};
