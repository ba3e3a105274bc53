#pragma once
// The raw-Ethernet link of VRMP on one capture interface, with its receive thread.
//
// Usage: owned by value by CWinPcapController, which is its only caller besides its
// own thread. Initialize() empties the queues; Start() runs the receive thread;
// OpenDevice(identity) opens the capture on the interface the facade names and keeps
// that identity (capture name and MAC) for every later send, for the bulk source
// filter and for reopening the device; CloseDevice() closes both handles and forgets
// it. SendData() frames and sends an encoded payload.
//
// A request that waits for its reply registers a CWinPcapWaiter (keyed by message
// id, completed only by a reply from its target) and waits on it. While it waits it
// reads the capture itself, so the frame that answers it wakes it straight from the
// kernel, with no second thread between; the receive thread stands aside meanwhile
// and reads whenever no request does. Whoever reads decodes each reply straight from
// the capture buffer into its waiter's record and wakes that waiter, and routes
// search replies and traps as they come. Only one thread reads at a time (the capture
// lock); a request that finds it taken sleeps until its reply is routed to it or the
// reader lets go (an open or a close of the device lets go too). Each read takes every
// frame waiting in the capture; the search-queue consumer is woken once a read. While
// no request waits, the receive thread pauses briefly after each read that found
// frames, so that replies spread over a segment and traps are taken a batch a wake
// rather than a wake a frame. A stop (WakeWaiters) is a level the waiting requests look
// at before every read, never only a wake one reader may take. A waiter given a
// collector stays open for
// every frame the collector takes, until the collector says the exchange is
// complete (a bulk read window). Traps are converted to StEventData and handed to
// the sink set with SetEventSink (the facade points it at its event queue).
// Terminate() stops the thread promptly: it breaks the read in progress instead of
// waiting out the read time-out, and a handle opened after it is never read.
// Capture errors start an error run that only a frame ends: a device that vanished
// (unplugged, deleted) reports one error and then stays silent, so the run's reads
// are bounded and the device is reopened once the run has lasted long enough, and
// again until it opens.
//
// Tests drive it without a network through ProcessFrame(), the step right below the
// capture handle, or through a fake backend (WinPcapBackend.h).
//
// Locks (standard mutexes), outermost first: open lock, then send lock (a close
// detaches the capture under it), then capture lock (only ever tried by a waiting
// request, which holds no other lock then). The queue locks and the wait-table lock
// come last: the receive thread takes them while it routes a frame under the capture
// lock, and nothing else while it holds them. The handle and identity locks are
// leaves, taken under any other and nothing under them. The wait-table lock is held
// while one reply is decoded into its waiter's record, never while anything is
// logged, and let go before the waiter is woken.
//
// Sends and reopens are served in the order they were asked for: each takes a ticket
// (under the wait-table lock) when it is made. A reopen begins once every send made
// before it has claimed the capture or failed, then waits (bounded) for the replies
// those requests expect, and only then takes its open lock; a send waits for the
// reopens made before it and for a reopen after capture errors, never for one made
// after it, and goes out under the send lock only while the capture is still in
// place. With no capture and no reopen on its way a send waits for one open of the
// device at most: when an open made since the send ends without a capture, the send
// fails at once.

#include "WinPcapBackend.h"
#include "common/QvzWorkerCall.h"
#include "protocol/codec/StEventData.h"
#include "protocol/codec/WinPcapMessage.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

// The interface the link works on, as the user selected it.
struct StWPCLinkIdentity {
    QString deviceName; // the capture device name
    QByteArray mac;     // six bytes
};

// Takes the frames that together answer one request. Called by the receive thread,
// under the wait-table lock, with each reply decoded for its waiter; keep it short.
class IWPCReplyCollector
{
public:
    virtual ~IWPCReplyCollector() = default;
    // True when the exchange is complete and the waiter is to be woken.
    virtual bool Collect(const StWPCSwitchPacket &reply) = 0;
    // Forgets what an earlier attempt collected; called while no frame can arrive.
    virtual void Restart() = 0;
};

// One request waiting for its reply. It lives on the requesting thread's stack for
// the wait; the reply is decoded into record, which the requester owns.
class CWinPcapWaiter
{
public:
    CWinPcapWaiter(qint32 id, const quint8 *targetMac, StWPCSwitchPacket *record,
                   IWPCReplyCollector *collector = nullptr);
    // Waits for a wake still being given to it (a few microseconds at most).
    ~CWinPcapWaiter();
    CWinPcapWaiter(const CWinPcapWaiter &) = delete;
    CWinPcapWaiter &operator=(const CWinPcapWaiter &) = delete;

    qint32 Id() const { return m_id; }

private:
    friend class CWinPcapNIF;
    qint32 m_id;
    std::array<quint8, WPC_MAC_LEN> m_target{};
    StWPCSwitchPacket *m_record;
    IWPCReplyCollector *m_collector;
    // Guarded by the link's wait-table lock.
    bool m_registered = false;
    bool m_received = false;
    // Registered by this thread; a send from it since marks the request as out.
    std::thread::id m_owner;
    bool m_sent = false;
    // Found the capture taken and sleeps until a reader hands it on.
    bool m_seeking = false;
    // Was handed the capture and has not tried it since: passes it on if it leaves.
    bool m_turnGiven = false;
    // This waiter's own: a reply, a turn at the capture or a stop wakes the one
    // request it concerns, not every request waiting beside it. Notified under the
    // wait-table lock, while the waiter is known to be registered and so alive; or,
    // for a reply, just after it, the waiter pinned meanwhile so that it outlives the
    // notify (the requester then finds the lock free when it wakes).
    std::condition_variable m_wake;
    std::atomic<int> m_pins{0};
};

class CWinPcapNIF
{
public:
    using EventSink = std::function<void(const StEventData &)>;
    using Clock = std::function<qint64()>; // monotonic milliseconds

    // A search is answered by every switch of the segment at once. The network model
    // takes the replies as they come in, and the queue holds several thousand
    // switches' answers should it be late: its bound only stops a flood (some 40 MiB
    // of decoded replies); beyond it the oldest entry is dropped and that is logged.
    static constexpr int kSearchReplyQueueMax = 8192;
    // The search requests sent whose replies are still taken: a search sent while the
    // replies to the one before are on their way (a start, a reopen, a new interval)
    // does not throw those replies away.
    static constexpr int kSearchIdsKept = 4;
    // Other managers' search requests: only their senders are kept.
    static constexpr int kSearchRequestQueueMax = 1024;
    // The consumer's tries for the search-request lock before it gives up this tick.
    static constexpr int kSearchSenderLockTries = 11;

    // The capture ring, sized by slots. In immediate mode every frame takes a whole
    // slot of the snap length, so the snap length is the largest frame the interface
    // carries (its MTU, jumbo included, plus an Ethernet header with one VLAN tag) and
    // the kernel buffer is a number of such slots: enough for a segment of a couple of
    // thousand switches answering one search at once, twice over. On an interface of
    // huge frames (loopback, some tunnels) the ring is held to a bound in bytes instead.
    static constexpr int kFrameHeaderBytes = 18; // destination, source, VLAN tag, EtherType
    static constexpr int kDefaultMtu = 1500;     // when the interface's cannot be read
    static constexpr int kLargestMtu = 65535;
    static constexpr int kSlotOverheadBytes = 128; // the ring's own header and alignment per frame
    static constexpr int kCaptureSlots = 4096;
    static constexpr int kCaptureRingMaxBytes = 64 * 1024 * 1024;
    static constexpr int kSendSlots = 16; // the send handle's ring is kept empty by its filter
    // The read time-out of the capture: none, a read waits until a frame comes or it
    // is broken off.
    static constexpr int kBlockingRead = 0;
    // The longest single read of a waiting request; it reads again until its deadline.
    static constexpr int kLongestWaitMs = 60 * 60 * 1000;
    // How the capture and the send handle are opened on an interface with this MTU.
    static StWinPcapOpenSettings CaptureSettings(int mtu);
    static StWinPcapOpenSettings SendSettings(int mtu);

    enum class WaitEnd { Received, TimedOut, Stopped };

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
    // Keeps the identity and opens its capture device: 0; 2 for an empty name or a MAC
    // that is not six bytes (nothing kept); -1 when the device cannot be opened (the
    // identity is kept and the receive thread tries again until it opens; a send
    // meanwhile brings its next try forward and waits for that one).
    int OpenDevice(const StWPCLinkIdentity &identity);
    // Closes both handles and forgets the identity. 0.
    int CloseDevice();
    // Closes both handles and opens the kept identity's device again: 0, or -1 (the
    // receive thread then tries again). The sends made before it go out first (or
    // fail); the sends made after it wait until it is done, so that nothing goes out
    // that nobody would read; and the replies to the requests already sent and to a
    // search sent within the last request time-out are let in before the capture is
    // closed (for one request time-out at most; an open or a close of the device
    // meanwhile ends that wait at once and stands for the reopen).
    int ReopenDevice();
    bool IsDeviceOpen() const;
    // A copy of the identity; empty when none is kept.
    StWPCLinkIdentity Identity() const;

    // Sends only on a capture that is open and read: the send waits for a reopen asked
    // before it (or after capture errors) to end, and, while no capture is open, for
    // the receive thread's next try to open the device, which it brings forward; never
    // past those (on the window's thread not at all). 0; -1 without an identity
    // (closed, or another interface being opened), after Terminate while no capture is
    // open, or for a bad argument; 0x50000001 when the device did not open, the send
    // handle cannot be opened or the frame cannot be sent.
    int SendData(const quint8 *payload, int length, quint32 kind, const quint8 *targetMac);

    // ---- Wait table ----
    void AddWaiter(CWinPcapWaiter &waiter);
    // Unregisters; true when the waiter's exchange was complete by then.
    bool RemoveWaiter(CWinPcapWaiter &waiter);
    // Blocks until the waiter's exchange completes, the deadline passes or stop()
    // turns true (checked under the wait-table lock, and again on WakeWaiters).
    WaitEnd WaitForReply(CWinPcapWaiter &waiter, std::chrono::steady_clock::time_point deadline,
                         const std::function<bool()> &stop);
    // Makes every waiting request look at its stop condition again.
    void WakeWaiters();
    // Makes the requests waiting for a reply from the switch with this MAC look at
    // their stop conditions again; a read of the capture under way is broken off, and
    // a reader whose condition still holds reads on. Nothing when no request waits for
    // that switch.
    void WakeWaiterOf(const quint8 *targetMac);
    int WaiterCount() const;
    // The passes the receive thread has made (each a wake of it, at most).
    quint64 ReceivePasses() const { return m_receivePasses.load(std::memory_order_relaxed); }

    // One pass of the receive thread: one read of the capture, every frame it hands over.
    int ReceivePacket();
    // Filter, decode and route one whole frame, as the receive thread does with each
    // frame of a read, and wake the search-queue consumer if it was queued there.
    // 0 when routed (a reply nobody waits for is routed and dropped); -1 when refused
    // by the address filter or the decoder.
    int ProcessFrame(const quint8 *frame, int length);

    // The oldest reply to search request id, or to another of the last search
    // requests this link sent from the interface it has now (kSearchIdsKept of them),
    // or null; replies to any other request met on the way are discarded.
    std::unique_ptr<StWPCSwitchPacket> TakeSearchReply(qint32 id);
    // 0x50030000 and that reply copied into packet, or 0x50030001 when there is none.
    quint32 GetSearchReplyData(StWPCSwitchPacket &packet, qint32 id);
    // Senders of queued foreign search requests as 6-byte arrays: 0 none, 0x50050001 some,
    // 0x50050000 no interface, 0x50050002 the queue lock was not had.
    quint32 GetSearchRequestRcvData(QList<QByteArray> &senders);
    // Called on the receive thread after a read that queued search replies or foreign
    // search requests (once for all of them), so that their consumer sleeps until
    // then; an empty function stops the calls, and none runs once this returns.
    void SetSearchQueueWake(std::function<void()> wake);
    static int GetBroadCastAddr(quint8 *mac);

    // Traps.
    void SetEventSink(EventSink sink);
    int ReceiveEvent(const StWPCSwitchPacket &packet);
    // 0 and the event number and detail, or -1 (event number 0) when (item, state) is unknown.
    static int GetSystemMonitoringStatusEventNo(quint32 &eventNum, quint32 &detail, const StWPCEventNotifyTrap &trap);
    // The event record of a decoded trap (kind/operation as in the routing table).
    static StEventData ConvertTrap(const StWPCSwitchPacket &packet);

    // ---- Test seams ----
    // The receive thread's clock for the capture-error run and the reopen back-off.
    void SetClock(Clock clock);
    // Holds the search-request queue's lock, as a busy receive thread would.
    std::unique_lock<std::timed_mutex> HoldSearchRequestQueue();
    // Reopens that hold sends: asked for and not ended (a reopen holds every send made
    // after it, from its start), or after capture errors.
    int ReopensHoldingSends() const;
    // Sends made that have neither claimed the capture nor failed yet.
    int SendsInProgress() const;
    // Waiting requests that found the capture taken and sleep until it is handed on.
    int WaitersSeekingCapture() const;

private:
    // What the routing needs of a message before its body is decoded.
    struct Envelope {
        quint32 kind = 0;
        qint32 messageId = 0;
        quint8 senderMac[WPC_MAC_LEN] = {};
        quint32 operation = 0;
    };

    class ReaderSeat;
    class SendTurn;
    // A reopen's place among the sends (0 after capture errors, which takes none) and
    // the count of opens and closes of the device it began with.
    struct ReopenTurn {
        quint64 ticket = 0;
        quint64 changes = 0;
    };
    // A send's bound, in request time-outs: only a receive thread that never comes to
    // try an open, or a hang, reaches it.
    static constexpr int kSendBoundTimeouts = 2;
    enum class ReadTry { Read, Busy, Unusable };
    // One read of the capture by a waiting request, until its deadline at most; none
    // once its reply has been routed or a wake has come since generation.
    ReadTry ReadWhileWaiting(CWinPcapWaiter &waiter, ReaderSeat &seat, std::chrono::steady_clock::time_point deadline,
                             quint64 generation);
    // The waiter's exchange is complete (takes the wait-table lock).
    bool Answered(const CWinPcapWaiter &waiter) const;
    void JoinReaders();
    // The receive thread after a read: one request that found the capture taken tries again.
    void LetGoOfCapture();
    // Under the wait-table lock, by a reader that stops reading: the reader turn is
    // raised and the first request that found the capture taken is woken to read.
    void HandCaptureOnLocked();
    // After an open: requests that found the capture lock taken try again.
    void CaptureChanged();
    // The receive thread's turn while requests read the capture.
    void StandAside();

    static void Execute(CWinPcapNIF *self);
    static void RouteCapturedFrame(void *self, const quint8 *frame, int length);
    int RouteFrame(const quint8 *frame, int length);
    static int PeekEnvelope(const quint8 *payload, int length, Envelope &head);
    int AnalyzePacketMessageFormat(const Envelope &head, const quint8 *payload, int length);
    int DeliverToWaitTable(const Envelope &head, const quint8 *payload, int length);
    int AppendSearchRequest(const quint8 *payload, int length);
    int AppendSearchReply(const quint8 *payload, int length);
    int HandleTrap(const quint8 *payload, int length);
    int OpenCapture(const QString &name, bool logFailure);
    // ReopenDevice; after capture errors (the receive thread) nothing is waited for,
    // and an open capture with replies still due is left as it is: kReopenPostponed.
    static constexpr int kReopenPostponed = 1;
    int Reopen(bool afterErrors);
    // Under the wait-table lock: false while a capture is open and replies are due on
    // it; otherwise every send is held until EndReopen.
    bool HoldSendsUnlessRepliesDue(ReopenTurn *turn);
    // Holds the sends made from now on until EndReopen; waits until the sends made
    // before have claimed the capture or failed, then until every request already
    // sent has its reply, for a stop, for an open or a close of the device, or for the
    // bound.
    ReopenTurn BeginReopen();
    // An open or a close begins: a reopen's wait ends.
    void NoteDeviceChange();
    quint64 DeviceChanges() const;
    void EndReopen(const ReopenTurn &turn);
    // Under the wait-table lock: a reopen asked before the send with this ticket, or
    // one after capture errors, has not ended.
    bool ReopenAheadLocked(quint64 sendTicket) const;
    // A send waits while no capture is open and read: 0 when one is, -1 when the
    // capture is closed for good or the link ended without one, 0x50000001 when an
    // open since the send was made found no device (at once on the window's thread).
    int WaitUntilCaptureReads(const SendTurn &turn, std::chrono::steady_clock::time_point until);
    // Under the send lock: true when the capture is open and no reopen is ahead of the
    // send; it then leaves its turn, and the replies of what goes out now are waited
    // for by a reopen that begins.
    bool ClaimCaptureForSend(bool search, SendTurn &turn);
    // Under the send lock, with the capture claimed: frames and sends the payload.
    int SendFrameLocked(const StWPCLinkIdentity &identity, const quint8 *payload, int length, quint32 kind,
                        const quint8 *targetMac);
    // A read failed, or a read in an error run came back empty: reopens the device
    // once the run has lasted long enough.
    void NoteCaptureError(bool failedAtOnce);
    // A request's read failed: the receive thread carries the run on.
    void StartErrorRun();
    void RetryReopen();
    void NoteReopenFailure(qint64 now);
    void PauseTick();
    // Sleeps ms, ended early by a stop or by WakeReceiver.
    void PauseFor(qint64 ms);
    // Sleeps until a capture device is open, a reopen is due, or a stop.
    void WaitForDevice();
    // Ends the receive thread's pause: a device was opened.
    void WakeReceiver();
    // The open capture handle, or null; a read keeps its copy while it uses it.
    std::shared_ptr<IWinPcapHandle> CurrentCapture() const;
    void CloseCapture();
    void CloseSend();
    // Under the send lock: no send can open a handle from the identity forgotten here.
    void ForgetIdentityAndCloseSend();
    qint64 Now() const;

    IWinPcapBackend *m_backend;

    // The receive thread; its stop is the link's end (Terminate).
    CQvzCallWorker m_thread{[this](CQvzCallWorker &) { Execute(this); }, [this] { Terminate(); }};
    std::atomic<bool> m_terminate{false};
    std::atomic<bool> m_active{false};
    std::mutex m_pauseLock;
    std::condition_variable m_pauseCond;
    std::atomic<bool> m_receiverWoken{false}; // set under m_pauseLock

    // The capture lock is held by a read; the handle pointer has its own small lock so
    // that another thread can break that read without waiting for it.
    std::mutex m_captureLock;
    mutable std::mutex m_handleLock;
    std::shared_ptr<IWinPcapHandle> m_capture;

    std::mutex m_sendLock;
    std::unique_ptr<IWinPcapHandle> m_send;
    quint8 m_frame[WPC_FRAME_MAX];

    // Held by every open, reopen and close, so they follow one another whole.
    std::mutex m_openLock;
    mutable std::mutex m_identityLock;
    StWPCLinkIdentity m_identity;

    std::timed_mutex m_searchRequestLock;
    std::deque<std::array<quint8, WPC_MAC_LEN>> m_searchRequests;
    std::mutex m_searchReplyLock;
    std::deque<std::unique_ptr<StWPCSwitchPacket>> m_searchReplies;
    // Under m_searchReplyLock: the ids of the last search requests sent, each with the
    // MAC of the interface it went out from, the newest last.
    struct StSentSearch {
        qint32 id = 0;
        QByteArray interfaceMac;
    };
    std::deque<StSentSearch> m_sentSearches;
    void NoteSentSearch(const quint8 *payload, int length, const QByteArray &interfaceMac);

    mutable std::mutex m_waitLock;
    // Waiting requests in the order they registered: one at most per switch, and as
    // many switches as the callers' threads (bounded) ask at once.
    std::vector<CWinPcapWaiter *> m_waiters;
    // Under the wait-table lock: the last ticket given to a send or a reopen, the sends
    // that hold one still, and the reopens asked for and not ended.
    quint64 m_nextTicket = 0;
    std::set<quint64> m_sendTickets;
    std::set<quint64> m_reopenTickets;
    // Reopens after capture errors (under the wait-table lock) that hold every send.
    int m_errorReopens = 0;
    // Opens of the capture begun and ended (under the wait-table lock).
    quint64 m_opensBegun = 0;
    quint64 m_opensEnded = 0;
    // Opens and closes of the device begun (under the wait-table lock).
    quint64 m_deviceChanges = 0;
    // Until then the replies to the last search sent may still come (under the
    // wait-table lock).
    std::chrono::steady_clock::time_point m_searchRepliesDue{};
    // Woken when a waiter is answered or removed, a reopen ends, or the link ends.
    std::condition_variable m_reopenCond;
    // Counts each time a reader stopped reading (let go for good, not between reads).
    quint64 m_readerTurn = 0;
    // Raised (under the wait-table lock) by each WakeWaiters.
    std::atomic<quint64> m_wakeGeneration{0};
    std::atomic<quint64> m_receivePasses{0};
    // Requests that read the capture while they wait; the receive thread reads only at 0.
    std::atomic<int> m_readers{0};
    // Set by the receive thread while it reads (or is about to).
    std::atomic<bool> m_receiverReading{false};

    std::mutex m_sinkLock;
    EventSink m_sink;

    // Taken alone, then the consumer's own wake under it; never inside a queue lock.
    std::mutex m_queueWakeLock;
    std::function<void()> m_queueWake;
    void WakeSearchConsumer();
    // Wakes the consumer once if the frames routed since the last call queued anything.
    void FlushSearchWake();

    mutable std::mutex m_clockLock;
    Clock m_clock;

    // Receive-side state, touched only by the receive thread (and by ProcessFrame's
    // caller in tests): the error run and the reopen back-off. The records decoded into
    // from frame to frame (every body decoder clears its own fields) belong to whoever
    // holds the capture lock; the error run is also cleared by any reader's good frame and
    // by an open, and started by a request whose read failed.
    std::atomic<qint64> m_errorStart{-1};
    std::atomic<bool> m_reopenPending{false};
    // A send waits for a capture: the receive thread's next reopen try is made at once.
    std::atomic<bool> m_openWanted{false};
    qint64 m_nextReopen = 0;
    bool m_reopenFailureLogged = false;
    std::unique_ptr<StWPCSwitchPacket> m_scratch;
    std::unique_ptr<StWPCSwitchPacket> m_spareSearchReply;
    std::atomic<bool> m_searchWakeDue{false};
    // The source MAC of the last frame sent (written by senders, read by the receive
    // filter): bit 63 set once a frame went out.
    std::atomic<quint64> m_lastSource{0};
};
