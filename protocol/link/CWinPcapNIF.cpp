#include "CWinPcapNIF.h"

#include "protocol/codec/CWinPcapBer.h"
#include "common/QvzConvert.h"
#include "common/QvzLog.h"
#include "common/QvzResult.h"
#include "common/QvzTiming.h"
#include "common/QvzWindowWait.h"

#include <algorithm>
#include <cstring>
#include <thread>

namespace {

constexpr quint64 kSourceSet = quint64(1) << 63;
constexpr int kIdle = IWinPcapHandle::NextBreak - 1; // no capture handle open

quint64 PackMac(const quint8 *mac)
{
    quint64 v = 0;
    for (int i = 0; i < WPC_MAC_LEN; ++i)
        v = (v << 8) | mac[i];
    return v;
}

bool SameMac(const quint8 *a, const quint8 *b)
{
    return memcmp(a, b, WPC_MAC_LEN) == 0;
}

qint64 SteadyMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

} // namespace

StWinPcapOpenSettings CWinPcapNIF::CaptureSettings(int mtu)
{
    if (mtu <= 0)
        mtu = kDefaultMtu;
    mtu = qMin(mtu, kLargestMtu);
    StWinPcapOpenSettings s;
    s.snapLength = mtu + kFrameHeaderBytes;
    s.promiscuous = true;
    // A read waits for a frame as long as none comes: a quiet segment costs the
    // receive thread no wake. Every stop and close breaks the read (BreakLoop), so
    // no time-out is needed to notice them.
    s.readTimeoutMs = kBlockingRead;
    // Replies are waited for in milliseconds; frames must not sit in a kernel block.
    s.immediate = true;
    const int slotBytes = s.snapLength + kSlotOverheadBytes;
    s.bufferBytes = qMin(kCaptureSlots, kCaptureRingMaxBytes / slotBytes) * slotBytes;
    return s;
}

StWinPcapOpenSettings CWinPcapNIF::SendSettings(int mtu)
{
    StWinPcapOpenSettings s = CaptureSettings(mtu);
    s.bufferBytes = kSendSlots * (s.snapLength + kSlotOverheadBytes);
    return s;
}

CWinPcapWaiter::CWinPcapWaiter(qint32 id, const quint8 *targetMac, StWPCSwitchPacket *record,
                               IWPCReplyCollector *collector)
    : m_id(id), m_record(record), m_collector(collector)
{
    if (targetMac)
        memcpy(m_target.data(), targetMac, WPC_MAC_LEN);
}

CWinPcapWaiter::~CWinPcapWaiter()
{
    while (m_pins.load(std::memory_order_acquire) != 0)
        std::this_thread::yield();
}

CWinPcapNIF::CWinPcapNIF(IWinPcapBackend *backend)
    : m_backend(backend ? backend : GetWinPcapBackend()), m_scratch(new StWPCSwitchPacket)
{
    memset(m_frame, 0, sizeof m_frame);
    m_waiters.reserve(16);
}

CWinPcapNIF::~CWinPcapNIF()
{
    Terminate();
    // The receive thread uses this link: it has ended before the link goes.
    QvzWindowWait::Note("link receive thread");
    m_thread.wait();
}

int CWinPcapNIF::Initialize()
{
    {
        std::lock_guard<std::timed_mutex> lock(m_searchRequestLock);
        m_searchRequests.clear();
    }
    {
        std::lock_guard<std::mutex> lock(m_searchReplyLock);
        m_searchReplies.clear();
        m_sentSearches.clear();
    }
    // Waiters belong to the requests that wait on them; a request in progress keeps its own.
    return 0;
}

int CWinPcapNIF::Start()
{
    // A thread object that exists already (running, or ended after Terminate) is not
    // started again: the link is not restarted after Terminate.
    if (m_thread.HasStarted() || m_terminate.load())
        return 0;
    m_active.store(true);
    m_thread.Restart();
    return 0;
}

int CWinPcapNIF::Terminate()
{
    m_terminate.store(true);
    const std::shared_ptr<IWinPcapHandle> capture = CurrentCapture();
    if (capture)
        capture->BreakLoop();
    {
        std::lock_guard<std::mutex> lock(m_pauseLock);
    }
    m_pauseCond.notify_all();
    WakeWaiters();
    return 0;
}

bool CWinPcapNIF::IsActive() const
{
    return m_active.load();
}

void CWinPcapNIF::Execute(CWinPcapNIF *self)
{
    while (!self->m_terminate.load())
        self->ReceivePacket();
    self->m_active.store(false);
}

void CWinPcapNIF::SetClock(Clock clock)
{
    std::lock_guard<std::mutex> lock(m_clockLock);
    m_clock = std::move(clock);
}

qint64 CWinPcapNIF::Now() const
{
    std::lock_guard<std::mutex> lock(m_clockLock);
    return m_clock ? m_clock() : SteadyMs();
}

// ---- Devices ------------------------------------------------------------------

int CWinPcapNIF::GetPcapDeviceList(QList<StWPCIfData> &list)
{
    const int rc = m_backend->FindAllDevs(list);
    if (rc != 0)
        return QVZ_ERR_NOIFLIST;
    return list.isEmpty() ? -1 : 0;
}

void CWinPcapNIF::CloseCapture()
{
    // Detached first, so the receive thread cannot start another read on it; then the
    // read in progress is broken off and waited for; the last copy closes the handle.
    // Detached under the send lock: a send goes out only while the capture that will
    // read its replies is in place, and that capture does not go while the frame leaves.
    std::shared_ptr<IWinPcapHandle> capture;
    {
        std::lock_guard<std::mutex> send(m_sendLock);
        std::lock_guard<std::mutex> lock(m_handleLock);
        capture.swap(m_capture);
    }
    if (!capture)
        return;
    capture->BreakLoop();
    std::lock_guard<std::mutex> captureLock(m_captureLock);
    capture.reset();
}

void CWinPcapNIF::CaptureChanged()
{
    // A request that found the capture lock held by an open sleeps until a reader lets
    // go of it; the opener is such a reader too, or the request would sleep to its
    // deadline and the receive thread stand aside meanwhile. (After a close alone there
    // is nothing to read.)
    {
        std::lock_guard<std::mutex> lock(m_waitLock);
        ++m_readerTurn;
        ++m_opensEnded;
        for (CWinPcapWaiter *waiter : m_waiters)
            waiter->m_wake.notify_one();
    }
    m_reopenCond.notify_all(); // sends held until a capture is open look again
}

void CWinPcapNIF::CloseSend()
{
    std::lock_guard<std::mutex> lock(m_sendLock);
    m_send.reset();
}

int CWinPcapNIF::OpenCapture(const QString &name, bool logFailure)
{
    CloseCapture();
    CloseSend();
    {
        std::lock_guard<std::mutex> lock(m_waitLock);
        ++m_opensBegun;
    }
    QString error;
    bool opened = false;
    {
        std::lock_guard<std::mutex> captureLock(m_captureLock);
        const StWinPcapOpenSettings settings = CaptureSettings(m_backend->InterfaceMtu(name));
        std::shared_ptr<IWinPcapHandle> capture(m_backend->OpenCapture(name, settings, &error));
        if (capture) {
            // Dante audio is heavy multicast: without the filter every frame on the wire
            // would reach this thread. A capture without it still works, only slower.
            if (capture->SetFilter(EWinPcapFilter::VrmpOnly, &error) != 0)
                qCDebug(lcLink, "[ERR][%s][%d] no capture filter on %s: %s", __func__, __LINE__,
                        qUtf8Printable(name), qUtf8Printable(error));
            std::lock_guard<std::mutex> lock(m_handleLock);
            m_capture = std::move(capture);
            opened = true;
        }
    }
    CaptureChanged();
    if (!opened) {
        if (logFailure)
            qCDebug(lcLink, "[ERR][%s][%d] cannot open %s: %s", __func__, __LINE__, qUtf8Printable(name),
                    qUtf8Printable(error));
        return -1;
    }
    m_errorStart = -1; // a fresh handle: whatever failed was the old one's
    WakeReceiver();
    return 0;
}

void CWinPcapNIF::NoteDeviceChange()
{
    // Before the open lock: a reopen waiting for the old interface's replies gives up
    // its wait at once, so the caller (the window, on a change of interface) is not
    // held by replies that can no longer come.
    {
        std::lock_guard<std::mutex> lock(m_waitLock);
        ++m_deviceChanges;
    }
    m_reopenCond.notify_all();
}

quint64 CWinPcapNIF::DeviceChanges() const
{
    std::lock_guard<std::mutex> lock(m_waitLock);
    return m_deviceChanges;
}

int CWinPcapNIF::OpenDevice(const StWPCLinkIdentity &identity)
{
    if (identity.deviceName.isEmpty() || identity.mac.size() != WPC_MAC_LEN)
        return QVZ_ERR_PARAM;
    NoteDeviceChange();
    std::lock_guard<std::mutex> open(m_openLock);
    // Sends go out on the interface only once its capture is open: a request sent
    // before would have its replies go by unread. The interface left meanwhile is
    // sent on no more.
    ForgetIdentityAndCloseSend();
    m_reopenPending.store(false);
    const int rc = OpenCapture(identity.deviceName, true);
    // The receive thread tries again until the device opens, as after a reopen that
    // found none; set before the identity, so that no send finds the interface kept
    // with neither a capture nor a try to come.
    if (rc != 0)
        m_reopenPending.store(true);
    {
        std::lock_guard<std::mutex> lock(m_identityLock);
        m_identity = identity;
    }
    if (rc != 0)
        WakeReceiver();
    return rc;
}

int CWinPcapNIF::CloseDevice()
{
    NoteDeviceChange();
    std::lock_guard<std::mutex> open(m_openLock);
    // The identity goes before the handles, under the send lock: a send reads the
    // identity under that lock and opens the send handle from it, so one that began
    // before the close has gone out by the time the lock is had, and every later one
    // finds no interface. Closing the handle first would let a racing send open it
    // again on the interface being left, and send after the close returned.
    ForgetIdentityAndCloseSend();
    CloseCapture();
    m_reopenPending.store(false);
    return 0;
}

void CWinPcapNIF::ForgetIdentityAndCloseSend()
{
    std::lock_guard<std::mutex> send(m_sendLock);
    {
        std::lock_guard<std::mutex> lock(m_identityLock);
        m_identity = StWPCLinkIdentity();
    }
    m_send.reset();
    // Sends held until the capture is open fail at once now: it is closed for good.
    {
        std::lock_guard<std::mutex> lock(m_waitLock);
    }
    m_reopenCond.notify_all();
}

int CWinPcapNIF::ReopenDevice()
{
    return Reopen(false);
}

int CWinPcapNIF::Reopen(bool afterErrors)
{
    // A working capture is closed only once the replies in flight have come in: a reply
    // that arrived while no capture was open would leave its request waiting out its
    // deadline with the answer on the wire. The sends made before the reopen was asked
    // for go out first (or fail), so that none of them waits through it; the sends
    // made after it wait for it. Both waits come before the open lock, which the
    // receive thread may need meanwhile to reopen a failing capture and route those
    // replies. After capture errors (the receive thread's own reopen) nothing is waited
    // for: a capture with replies still due is not closed at all then (those replies
    // end the error run if it works, or their requests give up), and sends are held
    // while it is reopened. An open or a close of the device since the reopen began has
    // made the capture afresh (or closed it for good): there is nothing left to reopen.
    ReopenTurn turn;
    if (!afterErrors)
        turn = BeginReopen();
    else if (!HoldSendsUnlessRepliesDue(&turn))
        return kReopenPostponed;
    int rc = -1;
    {
        // Under the open lock, so a reopen after errors cannot bring back the interface
        // the user has just left.
        std::lock_guard<std::mutex> open(m_openLock);
        const StWPCLinkIdentity identity = Identity();
        if (DeviceChanges() != turn.changes) {
            rc = IsDeviceOpen() ? 0 : -1;
        } else if (identity.deviceName.isEmpty()) {
            CloseCapture();
            CloseSend();
        } else {
            rc = OpenCapture(identity.deviceName, false);
            // Under the open lock, before the sends held are let go: one that finds no
            // capture then finds the receive thread's next try asked for (and brings it
            // forward), and an open that follows is not undone by this one's outcome.
            m_reopenPending.store(rc != 0);
            if (rc != 0 && !afterErrors)
                WakeReceiver();
        }
    }
    EndReopen(turn);
    return rc;
}

bool CWinPcapNIF::HoldSendsUnlessRepliesDue(ReopenTurn *turn)
{
    // Under the wait-table lock, which a send's claim of the capture takes too: a send
    // that claimed it before this look is seen here as a reply due, and every later
    // one waits for the reopen.
    std::lock_guard<std::mutex> lock(m_waitLock);
    if (IsDeviceOpen()
        && (std::chrono::steady_clock::now() < m_searchRepliesDue
            || std::any_of(m_waiters.begin(), m_waiters.end(),
                           [](const CWinPcapWaiter *w) { return w->m_sent && !w->m_received; })))
        return false;
    ++m_errorReopens;
    turn->ticket = 0;
    turn->changes = m_deviceChanges;
    return true;
}

CWinPcapNIF::ReopenTurn CWinPcapNIF::BeginReopen()
{
    // The reopen holds every send made from here on. The sends made before it go out
    // first, or fail: each waits at most for a reopen asked before it, or for one open
    // of the device, and never for this one, so none is kept past its bound by reopens
    // that follow one another. Then what went out has its replies let in: the reply
    // each waiting request expects, and the replies to a search, which every switch of
    // the segment sends within one request time-out, spread over it. An open or a close
    // of the device ends both waits: the replies belong to a capture that is being
    // replaced.
    using namespace std::chrono;
    std::unique_lock<std::mutex> lock(m_waitLock);
    ReopenTurn turn;
    turn.ticket = ++m_nextTicket;
    turn.changes = m_deviceChanges;
    m_reopenTickets.insert(turn.ticket);
    const auto ended = [&] { return m_terminate.load() || m_deviceChanges != turn.changes; };
    // The earlier sends' own bound: only a hang reaches it.
    const auto sendsDone = steady_clock::now() + milliseconds(kSendBoundTimeouts * QvzTiming::Ms(QvzTiming::RequestTimeout));
    QvzWindowWait::Note("link reopen", (kSendBoundTimeouts + 1) * QvzTiming::Ms(QvzTiming::RequestTimeout));
    m_reopenCond.wait_until(lock, sendsDone, [&] {
        return ended() || m_sendTickets.empty() || *m_sendTickets.begin() > turn.ticket;
    });
    const auto until = steady_clock::now() + milliseconds(QvzTiming::Ms(QvzTiming::RequestTimeout));
    for (;;) {
        if (ended())
            break;
        const bool repliesDue = std::any_of(m_waiters.begin(), m_waiters.end(), [](const CWinPcapWaiter *w) {
            return w->m_sent && !w->m_received;
        });
        const auto now = steady_clock::now();
        if ((!repliesDue && now >= m_searchRepliesDue) || now >= until)
            break;
        m_reopenCond.wait_until(lock, repliesDue ? until : std::min(until, m_searchRepliesDue));
    }
    return turn;
}

int CWinPcapNIF::ReopensHoldingSends() const
{
    std::lock_guard<std::mutex> lock(m_waitLock);
    return static_cast<int>(m_reopenTickets.size()) + m_errorReopens;
}

int CWinPcapNIF::SendsInProgress() const
{
    std::lock_guard<std::mutex> lock(m_waitLock);
    return static_cast<int>(m_sendTickets.size());
}

int CWinPcapNIF::WaitersSeekingCapture() const
{
    std::lock_guard<std::mutex> lock(m_waitLock);
    return static_cast<int>(std::count_if(m_waiters.begin(), m_waiters.end(),
                                          [](const CWinPcapWaiter *w) { return w->m_seeking; }));
}

void CWinPcapNIF::EndReopen(const ReopenTurn &turn)
{
    {
        std::lock_guard<std::mutex> lock(m_waitLock);
        if (turn.ticket != 0)
            m_reopenTickets.erase(turn.ticket);
        else
            --m_errorReopens;
    }
    m_reopenCond.notify_all();
}

bool CWinPcapNIF::ReopenAheadLocked(quint64 sendTicket) const
{
    return m_errorReopens != 0 || (!m_reopenTickets.empty() && *m_reopenTickets.begin() < sendTicket);
}

// A send's place among the sends and reopens, from when it is made until its frame is
// claimed a capture (or the send fails).
class CWinPcapNIF::SendTurn
{
public:
    explicit SendTurn(CWinPcapNIF &link) : m_link(link)
    {
        std::lock_guard<std::mutex> lock(link.m_waitLock);
        m_ticket = ++link.m_nextTicket;
        m_opensBefore = link.m_opensBegun;
        link.m_sendTickets.insert(m_ticket);
    }
    ~SendTurn()
    {
        {
            std::lock_guard<std::mutex> lock(m_link.m_waitLock);
            if (!LeaveLocked())
                return;
        }
        m_link.m_reopenCond.notify_all(); // a reopen asked after this send may begin
    }
    SendTurn(const SendTurn &) = delete;
    SendTurn &operator=(const SendTurn &) = delete;

    quint64 Ticket() const { return m_ticket; }
    // Opens of the device begun before the send was made: one begun after it that ended
    // without a capture is the one the send may wait for.
    quint64 OpensBefore() const { return m_opensBefore; }
    // Under the wait-table lock; true when it had its place until now.
    bool LeaveLocked()
    {
        if (!m_in)
            return false;
        m_in = false;
        m_link.m_sendTickets.erase(m_ticket);
        return true;
    }

private:
    CWinPcapNIF &m_link;
    quint64 m_ticket = 0;
    quint64 m_opensBefore = 0;
    bool m_in = true;
};

int CWinPcapNIF::WaitUntilCaptureReads(const SendTurn &turn, std::chrono::steady_clock::time_point until)
{
    // A send goes out only on a capture that is open and read, so that its replies
    // are taken by the capture its requester reads. It waits for the reopens asked
    // before it (their wait for the replies in flight, then the open) and for a reopen
    // after capture errors, but never for one asked after it: those wait for it. With
    // no capture open and none on its way it waits for one open of the device at most,
    // the receive thread's next try, brought forward (a search sent as the interface
    // comes back is answered); when an open made since the send ends without a capture,
    // the send fails at once rather than wait for tries to come. The window's thread
    // does not wait at all. The bound is only for a receive thread that never comes to
    // try.
    const bool mayWait = !QvzWindowWait::OnWindowThread() || QvzWindowWait::ProgramEnding();
    bool askedForOpen = false;
    std::unique_lock<std::mutex> lock(m_waitLock);
    for (;;) {
        if (Identity().deviceName.isEmpty())
            return -1; // closed, or another interface opening: nothing is sent until it is
        // After Terminate only what needs no reply is sent (the release at the end):
        // a request is stopped before its wait.
        const bool reopenAhead = ReopenAheadLocked(turn.Ticket());
        if (!reopenAhead && IsDeviceOpen())
            return 0;
        if (m_terminate.load())
            return -1; // nothing opens a capture any more
        if (!mayWait)
            return QVZ_ERR_NTWK_SEND;
        if (!reopenAhead) {
            if (m_opensEnded > turn.OpensBefore() || !m_reopenPending.load() || !m_active.load())
                return QVZ_ERR_NTWK_SEND; // the device did not open, or nothing is to open it
            if (!askedForOpen) {
                askedForOpen = true;
                m_openWanted.store(true);
                lock.unlock();
                WakeReceiver();
                lock.lock();
                continue;
            }
        }
        if (std::chrono::steady_clock::now() >= until)
            return QVZ_ERR_NTWK_SEND;
        QvzWindowWait::Note("capture for a send",
                            std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now()).count());
        m_reopenCond.wait_until(lock, until);
    }
}

bool CWinPcapNIF::ClaimCaptureForSend(bool search, SendTurn &turn)
{
    // Under the send lock, so the capture seen here is the one the frame goes out
    // beside. A reopen after errors that has begun since the look would close the
    // capture right after this send: the send waits for the capture it opens instead.
    // A reopen asked after this send begins once it has claimed the capture, and then
    // lets the replies of the requests this thread waits on in (they count as sent
    // from here), and a search's, before it closes the capture.
    {
        std::lock_guard<std::mutex> lock(m_waitLock);
        if (ReopenAheadLocked(turn.Ticket()) || !IsDeviceOpen())
            return false;
        const std::thread::id self = std::this_thread::get_id();
        for (CWinPcapWaiter *waiter : m_waiters) {
            if (waiter->m_owner == self)
                waiter->m_sent = true;
        }
        if (search)
            m_searchRepliesDue = std::chrono::steady_clock::now()
                + std::chrono::milliseconds(QvzTiming::Ms(QvzTiming::RequestTimeout));
        turn.LeaveLocked();
    }
    m_reopenCond.notify_all();
    return true;
}

std::shared_ptr<IWinPcapHandle> CWinPcapNIF::CurrentCapture() const
{
    std::lock_guard<std::mutex> lock(m_handleLock);
    return m_capture;
}

bool CWinPcapNIF::IsDeviceOpen() const
{
    std::lock_guard<std::mutex> lock(m_handleLock);
    return m_capture != nullptr;
}

StWPCLinkIdentity CWinPcapNIF::Identity() const
{
    std::lock_guard<std::mutex> lock(m_identityLock);
    return m_identity;
}

int CWinPcapNIF::GetBroadCastAddr(quint8 *mac)
{
    if (!mac)
        return QVZ_ERR_PARAM;
    memcpy(mac, WPC_GROUP_MAC_12, WPC_MAC_LEN);
    return 0;
}

// ---- Sending ------------------------------------------------------------------

int CWinPcapNIF::SendData(const quint8 *payload, int length, quint32 kind, const quint8 *targetMac)
{
    if (!payload || length < 0 || length > WPC_PAYLOAD_MAX || (kind == WPC_KIND_BULK && !targetMac))
        return -1;
    Envelope head;
    const bool search = PeekEnvelope(payload, length, head) == 0
        && CWinPcapBer::GetRoute(head.kind, head.operation) == WPC_ROUTE_SEARCH_REQUEST;
    const auto until = std::chrono::steady_clock::now()
        + std::chrono::milliseconds(kSendBoundTimeouts * QvzTiming::Ms(QvzTiming::RequestTimeout));
    SendTurn turn(*this);
    for (;;) {
        // Before the send lock, which a close takes to detach the capture.
        const int ready = WaitUntilCaptureReads(turn, until);
        if (ready != 0)
            return ready;
        std::lock_guard<std::mutex> lock(m_sendLock);
        const StWPCLinkIdentity identity = Identity();
        if (identity.deviceName.isEmpty() || identity.mac.size() != WPC_MAC_LEN)
            return -1;
        if (!ClaimCaptureForSend(search, turn))
            continue; // closed or being reopened since the look: wait for the capture to come
        return SendFrameLocked(identity, payload, length, kind, targetMac);
    }
}

int CWinPcapNIF::SendFrameLocked(const StWPCLinkIdentity &identity, const quint8 *payload, int length, quint32 kind,
                                 const quint8 *targetMac)
{
    quint8 *f = m_frame;
    if (kind == WPC_KIND_BASIC)
        memcpy(f, WPC_GROUP_MAC_12, WPC_MAC_LEN);
    else if (kind == WPC_KIND_BULK)
        memcpy(f, targetMac, WPC_MAC_LEN);
    else
        memcpy(f, WPC_GROUP_MAC_14, WPC_MAC_LEN);
    memcpy(f + WPC_MAC_LEN, identity.mac.constData(), WPC_MAC_LEN);
    const quint16 etherType = kind == WPC_KIND_BULK ? WPC_ETHERTYPE_BULK : WPC_ETHERTYPE_VRMP;
    f[12] = static_cast<quint8>(etherType >> 8);
    f[13] = static_cast<quint8>(etherType);
    memcpy(f + WPC_HEADER_LEN, payload, static_cast<size_t>(length));
    m_lastSource.store(kSourceSet | PackMac(f + WPC_MAC_LEN));
    NoteSentSearch(payload, length, identity.mac);

    if (!m_send) {
        QString error;
        const StWinPcapOpenSettings settings = SendSettings(m_backend->InterfaceMtu(identity.deviceName));
        m_send = m_backend->OpenSend(identity.deviceName, settings, &error);
        if (!m_send) {
            qCDebug(lcLink, "[ERR][%s][%d] cannot open %s for sending: %s", __func__, __LINE__,
                    qUtf8Printable(identity.deviceName), qUtf8Printable(error));
            return QVZ_ERR_NTWK_SEND;
        }
        // The send handle is never read: a filter that takes nothing keeps its ring empty.
        if (m_send->SetFilter(EWinPcapFilter::Nothing, &error) != 0)
            qCDebug(lcLink, "[ERR][%s][%d] no filter on the send handle: %s", __func__, __LINE__,
                    qUtf8Printable(error));
    }
    return m_send->Inject(f, length + WPC_HEADER_LEN) == 0 ? 0 : static_cast<int>(QVZ_ERR_NTWK_SEND);
}

// ---- Wait table ---------------------------------------------------------------

void CWinPcapNIF::AddWaiter(CWinPcapWaiter &waiter)
{
    std::lock_guard<std::mutex> lock(m_waitLock);
    if (waiter.m_registered)
        return;
    waiter.m_received = false;
    waiter.m_sent = false;
    waiter.m_seeking = false;
    waiter.m_turnGiven = false;
    waiter.m_owner = std::this_thread::get_id();
    waiter.m_registered = true;
    m_waiters.push_back(&waiter);
}

bool CWinPcapNIF::RemoveWaiter(CWinPcapWaiter &waiter)
{
    bool received;
    {
        std::lock_guard<std::mutex> lock(m_waitLock);
        if (waiter.m_registered) {
            m_waiters.erase(std::find(m_waiters.begin(), m_waiters.end(), &waiter));
            waiter.m_registered = false;
        }
        received = waiter.m_received;
    }
    m_reopenCond.notify_all(); // a reopen waiting for the replies in flight looks again
    return received;
}

// A request's place among the capture's readers, for one wait: taken at its first
// read, given back when the wait ends (or at once, when it cannot read).
class CWinPcapNIF::ReaderSeat
{
public:
    explicit ReaderSeat(CWinPcapNIF &link) : m_link(link) {}
    ~ReaderSeat() { Leave(); }
    ReaderSeat(const ReaderSeat &) = delete;
    ReaderSeat &operator=(const ReaderSeat &) = delete;

    bool CanRead() const { return m_canRead; }
    void Take()
    {
        if (m_taken)
            return;
        m_taken = true;
        m_link.JoinReaders();
    }
    void Leave()
    {
        m_canRead = false;
        if (m_taken) {
            m_taken = false;
            m_link.m_readers.fetch_sub(1);
        }
    }

private:
    CWinPcapNIF &m_link;
    bool m_canRead = true;
    bool m_taken = false;
};

CWinPcapNIF::WaitEnd CWinPcapNIF::WaitForReply(CWinPcapWaiter &waiter, std::chrono::steady_clock::time_point deadline,
                                                const std::function<bool()> &stop)
{
    // The request reads the capture itself while it waits, so that its reply wakes it
    // straight from the kernel rather than through the receive thread. Only one thread
    // reads at a time: a request that finds the capture taken sleeps until the reply
    // has been routed to it or the reader lets go, and then tries again. A request that
    // cannot read (no device, a read error) waits for the receive thread to route it.
    // A stop is a level, not a wake: WakeWaiters raises the wake generation before it
    // breaks a read, and a request reads only while the generation it saw with its
    // stop condition stands, so a stop that comes between the look and the read is
    // never lost to a read that another thread broke off or that had not begun yet.
    // Requests to several switches wait at once: each sleeps on its own condition, so
    // a reply wakes only its requester. A reader keeps the capture from one read to the
    // next until it leaves or cannot read; only then is the capture handed to one
    // request that found it taken. A request that leaves with a turn handed to it and
    // not yet tried hands it on too.
    {
        using namespace std::chrono;
        QvzWindowWait::Note("switch reply",
                            qMax<qint64>(0, duration_cast<milliseconds>(deadline - steady_clock::now()).count()));
    }
    ReaderSeat seat(*this);
    std::unique_lock<std::mutex> lock(m_waitLock);
    bool reading = false; // this request's last try was a read: it holds the turn
    const auto leave = [&](WaitEnd end) {
        if (reading || waiter.m_turnGiven) {
            waiter.m_turnGiven = false;
            HandCaptureOnLocked();
        }
        return end;
    };
    for (;;) {
        if (waiter.m_received)
            return leave(WaitEnd::Received);
        const quint64 generation = m_wakeGeneration.load();
        if (stop && stop())
            return leave(WaitEnd::Stopped);
        if (std::chrono::steady_clock::now() >= deadline)
            return leave(WaitEnd::TimedOut);
        if (!seat.CanRead()) {
            if (waiter.m_wake.wait_until(lock, deadline) == std::cv_status::timeout)
                return leave(waiter.m_received ? WaitEnd::Received : WaitEnd::TimedOut);
            continue;
        }
        const quint64 turn = m_readerTurn;
        waiter.m_turnGiven = false;
        lock.unlock();
        const ReadTry tried = ReadWhileWaiting(waiter, seat, deadline, generation);
        lock.lock();
        reading = tried == ReadTry::Read;
        if (tried == ReadTry::Unusable) {
            HandCaptureOnLocked(); // this request reads no more: another may
        } else if (tried == ReadTry::Busy && m_readerTurn == turn && m_wakeGeneration.load() == generation
                   && !waiter.m_received) {
            waiter.m_seeking = true;
            waiter.m_wake.wait_until(lock, deadline);
            waiter.m_seeking = false;
        }
    }
}

CWinPcapNIF::ReadTry CWinPcapNIF::ReadWhileWaiting(CWinPcapWaiter &waiter, ReaderSeat &seat,
                                                   std::chrono::steady_clock::time_point deadline, quint64 generation)
{
    seat.Take(); // before the capture lock: a receive thread reading is asked to let go of it
    int result = kIdle;
    bool woken = false;
    {
        std::unique_lock<std::mutex> captureLock(m_captureLock, std::try_to_lock);
        if (!captureLock.owns_lock())
            return ReadTry::Busy;
        const std::shared_ptr<IWinPcapHandle> capture = CurrentCapture();
        // The reply may have been routed since the request looked: by the reader that had
        // the capture before (the receive thread, or another request), whose wake found
        // this request on its way here, not asleep. Nothing wakes a read for it, and the
        // capture read may be a new one that will never see it again. Replies are routed
        // under the capture lock, so none comes between this look and the read but by
        // the read itself.
        woken = m_wakeGeneration.load() != generation || Answered(waiter);
        if (capture && !m_terminate.load() && !woken) {
            using namespace std::chrono;
            const auto left = duration_cast<microseconds>(deadline - steady_clock::now()).count();
            const int timeoutMs = static_cast<int>(qBound<qint64>(0, (left + 999) / 1000, kLongestWaitMs));
            result = capture->Read(&CWinPcapNIF::RouteCapturedFrame, this, timeoutMs);
        }
    }
    FlushSearchWake();
    if (woken)
        return ReadTry::Read; // the reply and the stop condition are looked at again before any read
    if (result == IWinPcapHandle::NextError)
        StartErrorRun(); // a vanished device says so once: the receive thread must know
    if (result == kIdle || result == IWinPcapHandle::NextError || m_terminate.load()) {
        // Nothing to read here, or the capture fails: the receive thread deals with it.
        seat.Leave();
        return ReadTry::Unusable;
    }
    return ReadTry::Read;
}

void CWinPcapNIF::JoinReaders()
{
    // Both sides look at the other's flag after setting their own, so either the
    // receive thread sees this request and stands aside instead of reading, or this
    // request sees it reading and breaks the read off.
    m_readers.fetch_add(1);
    if (!m_receiverReading.load())
        return;
    const std::shared_ptr<IWinPcapHandle> capture = CurrentCapture();
    if (capture)
        capture->Interrupt();
}

void CWinPcapNIF::LetGoOfCapture()
{
    if (m_readers.load() == 0)
        return;
    std::lock_guard<std::mutex> lock(m_waitLock);
    HandCaptureOnLocked();
}

void CWinPcapNIF::HandCaptureOnLocked()
{
    // A request that found the capture taken and looks at the turn after this sees it
    // raised and tries again. One woken is enough: it reads, or finds the capture taken
    // again and sleeps until that reader stops, or leaves and hands it on in turn.
    ++m_readerTurn;
    for (CWinPcapWaiter *waiter : m_waiters) {
        if (waiter->m_seeking) {
            waiter->m_seeking = false;
            waiter->m_turnGiven = true;
            waiter->m_wake.notify_one();
            return;
        }
    }
}

void CWinPcapNIF::StandAside()
{
    // Not woken when the last request stops reading: it looks again after a short
    // while. Meanwhile the capture ring keeps what comes; a request that starts reads
    // it itself.
    QvzWindowWait::Note("capture stand aside", QvzTiming::Ms(QvzTiming::CaptureStandAside));
    std::unique_lock<std::mutex> lock(m_pauseLock);
    m_pauseCond.wait_for(lock, std::chrono::milliseconds(QvzTiming::Ms(QvzTiming::CaptureStandAside)),
                         [this] { return m_terminate.load() || m_readers.load() == 0; });
}

void CWinPcapNIF::WakeWaiters()
{
    {
        std::lock_guard<std::mutex> lock(m_waitLock);
        m_wakeGeneration.fetch_add(1);
        for (CWinPcapWaiter *waiter : m_waiters)
            waiter->m_wake.notify_one();
    }
    m_reopenCond.notify_all(); // a terminate ends a reopen's wait and the sends held by it
    // A request reading the capture looks at its stop condition once its read is broken off.
    if (m_readers.load() == 0)
        return;
    const std::shared_ptr<IWinPcapHandle> capture = CurrentCapture();
    if (capture)
        capture->Interrupt();
}

void CWinPcapNIF::WakeWaiterOf(const quint8 *targetMac)
{
    if (!targetMac)
        return;
    {
        std::lock_guard<std::mutex> lock(m_waitLock);
        bool found = false;
        for (CWinPcapWaiter *waiter : m_waiters) {
            if (!SameMac(waiter->m_target.data(), targetMac))
                continue;
            if (!found) {
                // As for a stop: the generation is raised first, so a read about to
                // begin looks at its stop condition, whichever request it belongs to.
                m_wakeGeneration.fetch_add(1);
                found = true;
            }
            waiter->m_wake.notify_one();
        }
        if (!found)
            return;
    }
    // The request may be the one reading the capture; any other reader reads again.
    if (m_readers.load() == 0)
        return;
    const std::shared_ptr<IWinPcapHandle> capture = CurrentCapture();
    if (capture)
        capture->Interrupt();
}

bool CWinPcapNIF::Answered(const CWinPcapWaiter &waiter) const
{
    std::lock_guard<std::mutex> lock(m_waitLock);
    return waiter.m_received;
}

int CWinPcapNIF::WaiterCount() const
{
    std::lock_guard<std::mutex> lock(m_waitLock);
    return static_cast<int>(m_waiters.size());
}

int CWinPcapNIF::DeliverToWaitTable(const Envelope &head, const quint8 *payload, int length)
{
    // Only the switch that was asked can answer: a reply with a matching id from any
    // other sender, and a further reply to a waiter already answered, are dropped
    // without being decoded. The first waiter registered with the id is served first.
    // The waiter is woken after the lock is let go, so that it does not wake only to
    // wait for the lock; its condition lives on its requester's stack, and the
    // requester may leave as soon as the lock is free, so it is pinned until then.
    std::unique_lock<std::mutex> lock(m_waitLock);
    for (CWinPcapWaiter *waiter : m_waiters) {
        if (waiter->m_id != head.messageId || waiter->m_received
            || !SameMac(waiter->m_target.data(), head.senderMac))
            continue;
        if (CWinPcapBer::BerDecode(*waiter->m_record, payload, length) != 0)
            return -1;
        if (!waiter->m_collector || waiter->m_collector->Collect(*waiter->m_record)) {
            waiter->m_received = true;
            waiter->m_pins.fetch_add(1, std::memory_order_relaxed);
            lock.unlock();
            waiter->m_wake.notify_one();
            waiter->m_pins.fetch_sub(1, std::memory_order_release);
            m_reopenCond.notify_all();
        }
        return 0;
    }
    return 0;
}

// ---- Receiving ----------------------------------------------------------------

void CWinPcapNIF::PauseTick()
{
    QvzWindowWait::Note("link tick", QvzTiming::Ms(QvzTiming::WorkerTick));
    std::unique_lock<std::mutex> lock(m_pauseLock);
    m_pauseCond.wait_for(lock, std::chrono::milliseconds(QvzTiming::Ms(QvzTiming::WorkerTick)),
                         [this] { return m_terminate.load(); });
}

void CWinPcapNIF::PauseFor(qint64 ms)
{
    QvzWindowWait::Note("link pause", qMax<qint64>(ms, 0));
    std::unique_lock<std::mutex> lock(m_pauseLock);
    m_pauseCond.wait_for(lock, std::chrono::milliseconds(qMax<qint64>(ms, 0)), [this] {
        return m_terminate.load() || m_receiverWoken.exchange(false);
    });
}

void CWinPcapNIF::WaitForDevice()
{
    // Nothing to read until an interface is opened (or the link ends): no tick.
    QvzWindowWait::Note("link device");
    std::unique_lock<std::mutex> lock(m_pauseLock);
    m_pauseCond.wait(lock, [this] {
        m_receiverWoken.store(false);
        return m_terminate.load() || m_reopenPending.load() || IsDeviceOpen();
    });
}

void CWinPcapNIF::WakeReceiver()
{
    {
        std::lock_guard<std::mutex> lock(m_pauseLock);
        m_receiverWoken.store(true);
    }
    m_pauseCond.notify_all();
}

void CWinPcapNIF::RetryReopen()
{
    // While the interface is missing (unplugged, renamed) every attempt fails the same
    // way: try about once a second and say so once.
    const qint64 now = Now();
    const bool sendWaits = m_openWanted.exchange(false);
    if (now < m_nextReopen && !sendWaits) {
        // Until the next try is due; an open from another thread ends the wait.
        PauseFor(m_nextReopen - now);
        return;
    }
    // The reopen says under the open lock whether tries are to go on: a capture open
    // again (by this try or by another open meanwhile) ends them.
    const int rc = Reopen(true);
    if (rc == 0 || rc == kReopenPostponed) { // postponed: a capture is open, with replies due
        if (m_reopenFailureLogged)
            qCDebug(lcLink, "[%s][%d] capture device reopened", __func__, __LINE__);
        m_reopenFailureLogged = false;
        return;
    }
    NoteReopenFailure(now);
    PauseTick();
}

void CWinPcapNIF::NoteReopenFailure(qint64 now)
{
    if (!m_reopenFailureLogged) {
        qCDebug(lcLink, "[ERR][%s][%d] cannot reopen the capture device %s; trying again every %d ms", __func__,
                __LINE__, qUtf8Printable(Identity().deviceName), QvzTiming::Ms(QvzTiming::CaptureReopenRetry));
        m_reopenFailureLogged = true;
    }
    m_nextReopen = now + QvzTiming::Ms(QvzTiming::CaptureReopenRetry);
}

int CWinPcapNIF::ReceivePacket()
{
    m_receivePasses.fetch_add(1, std::memory_order_relaxed);
    if (m_reopenPending.load()) {
        RetryReopen();
        return 0;
    }

    // Every frame waiting at the wake is decoded and routed under the capture lock,
    // straight from the library's buffer, which stays valid only during its turn; a
    // reopen from another thread waits for one read's frames at most. A reply wakes
    // its waiter as soon as it is routed; the search-queue consumer is woken once for
    // all the search frames of the read.
    // While requests read the capture this thread stands aside. It never waits for the
    // capture lock a request holds, nor for a wake from one: either would cost that
    // request a wake of this thread on its way back with the reply.
    if (m_readers.load() > 0) {
        StandAside();
        return 0;
    }
    // In an error run the read has a bound: a device that vanished reports it once and
    // then stays silent, and that silence must not pass for a working interface.
    const bool errorRun = m_errorStart.load() >= 0;
    int result = kIdle;
    {
        std::unique_lock<std::mutex> captureLock(m_captureLock, std::try_to_lock);
        if (!captureLock.owns_lock()) {
            if (m_readers.load() > 0)
                return 0; // a request took it
            captureLock.lock(); // an open or a close
        }
        const std::shared_ptr<IWinPcapHandle> capture = CurrentCapture();
        // A handle opened after Terminate looked for one to break is never read.
        if (capture && !m_terminate.load()) {
            m_receiverReading.store(true);
            if (m_readers.load() > 0) {
                m_receiverReading.store(false);
                captureLock.unlock();
                LetGoOfCapture(); // a request may have found the capture taken meanwhile
                return 0;
            }
            result = capture->Read(&CWinPcapNIF::RouteCapturedFrame, this,
                                   errorRun ? QvzTiming::Ms(QvzTiming::WorkerTick) : IWinPcapHandle::kWaitForever);
            m_receiverReading.store(false);
        }
    }
    LetGoOfCapture();
    FlushSearchWake();

    if (result > 0) {
        // Frames were read: the interface works.
        m_errorStart = -1;
        // Nobody waits for a reply: what comes now (search replies spread over a
        // segment, traps) gathers in the ring for a moment and is taken in one wake. A
        // request reads its own reply; one that registers meanwhile needs no wake of
        // this thread. A full read has left more waiting: no pause then.
        if (result < IWinPcapHandle::kMostFramesARead && m_readers.load() == 0 && WaiterCount() == 0)
            PauseFor(QvzTiming::Ms(QvzTiming::CaptureBatch));
        return 0;
    }
    switch (result) {
    case IWinPcapHandle::NextBreak:
        return 0; // a request's turn, a close or the end: an error run goes on
    case IWinPcapHandle::NextTimeout:
        if (errorRun)
            NoteCaptureError(false);
        else
            m_errorStart = -1;
        return 0;
    case IWinPcapHandle::NextError:
        NoteCaptureError(true);
        return 0;
    default:
        WaitForDevice();
        return 0;
    }
}

void CWinPcapNIF::StartErrorRun()
{
    qint64 none = -1;
    m_errorStart.compare_exchange_strong(none, Now());
}

void CWinPcapNIF::NoteCaptureError(bool failedAtOnce)
{
    const qint64 now = Now();
    qint64 start = m_errorStart.load();
    if (start < 0) {
        m_errorStart = now;
        start = now;
    }
    if (now - start < QvzTiming::Ms(QvzTiming::CaptureErrorReopen)) {
        if (failedAtOnce)
            PauseTick(); // an interface that went down fails every read at once
        return;
    }
    const int rc = Reopen(true);
    if (rc == kReopenPostponed)
        return; // looked at again on the next read that fails or finds nothing
    m_errorStart = -1;
    qCDebug(lcLink, "[%s][%d] capture errors persist, reopening the device", __func__, __LINE__);
    if (rc != 0) {
        m_reopenFailureLogged = false;
        NoteReopenFailure(now);
        PauseTick();
    }
}

int CWinPcapNIF::PeekEnvelope(const quint8 *payload, int length, Envelope &head)
{
    // The envelope as the decoder reads it, up to the body's identifier: enough to
    // pick the record the whole message is decoded into.
    BerReader in(payload, length);
    BerReader envelope;
    quint8 target[WPC_MAC_LEN];
    quint8 application = 0;
    if (!in.ReadElement(BER_OCTET_SEQUENCE, &envelope) || !envelope.BerDecodeInteger(&head.kind)
        || !envelope.BerDecodeInteger(&head.messageId) || !envelope.BerDecodeOctetString(head.senderMac, WPC_MAC_LEN)
        || !envelope.BerDecodeOctetString(target, WPC_MAC_LEN) || !envelope.BerDecodeIdentifierOctet(&application)
        || (application & 0xE0) != BerApplicationOctet(0))
        return -1;
    head.operation = application & 0x1Fu;
    return 0;
}

void CWinPcapNIF::RouteCapturedFrame(void *self, const quint8 *frame, int length)
{
    static_cast<CWinPcapNIF *>(self)->RouteFrame(frame, length);
}

int CWinPcapNIF::ProcessFrame(const quint8 *frame, int length)
{
    const int rc = RouteFrame(frame, length);
    FlushSearchWake();
    return rc;
}

int CWinPcapNIF::RouteFrame(const quint8 *frame, int length)
{
    if (!frame || length < WPC_HEADER_LEN)
        return -1;
    const quint16 etherType = static_cast<quint16>(frame[12] << 8 | frame[13]);
    bool accepted = false;
    if (etherType == WPC_ETHERTYPE_VRMP) {
        accepted = SameMac(frame, WPC_GROUP_MAC_12) || SameMac(frame, WPC_GROUP_MAC_13)
            || SameMac(frame, WPC_GROUP_MAC_15);
    } else if (etherType == WPC_ETHERTYPE_BULK) {
        const quint64 last = m_lastSource.load();
        accepted = (last & kSourceSet) && (last & ~kSourceSet) == PackMac(frame);
    }
    if (!accepted) {
        m_errorStart = -1;
        return -1;
    }
    const int payloadLength = qMin(length - WPC_HEADER_LEN, WPC_PAYLOAD_MAX); // longer frames are cut
    if (payloadLength <= 0)
        return -1;
    const quint8 *payload = frame + WPC_HEADER_LEN;
    Envelope head;
    if (PeekEnvelope(payload, payloadLength, head) != 0 || AnalyzePacketMessageFormat(head, payload, payloadLength) != 0)
        return -1;
    m_errorStart = -1;
    return 0;
}

int CWinPcapNIF::AnalyzePacketMessageFormat(const Envelope &head, const quint8 *payload, int length)
{
    // Each message is decoded once, into where it goes: a reply into its waiter's
    // record, a search reply into the queue's new entry, anything else into the
    // receive thread's own record.
    switch (CWinPcapBer::GetRoute(head.kind, head.operation)) {
    case WPC_ROUTE_SEARCH_REQUEST:
        return AppendSearchRequest(payload, length);
    case WPC_ROUTE_SEARCH_REPLY:
        return AppendSearchReply(payload, length);
    case WPC_ROUTE_WAITER:
        return DeliverToWaitTable(head, payload, length);
    case WPC_ROUTE_TRAP:
        return HandleTrap(payload, length);
    case WPC_ROUTE_IGNORE:
    default:
        // Decoded only to tell a tolerated message from a malformed or unknown one.
        return CWinPcapBer::BerDecode(*m_scratch, payload, length);
    }
}

int CWinPcapNIF::HandleTrap(const quint8 *payload, int length)
{
    if (CWinPcapBer::BerDecode(*m_scratch, payload, length) != 0)
        return -1;
    ReceiveEvent(*m_scratch);
    return 0;
}

int CWinPcapNIF::AppendSearchRequest(const quint8 *payload, int length)
{
    // A malformed request is dropped like any undecodable message; only its sender is kept.
    if (CWinPcapBer::BerDecode(*m_scratch, payload, length) != 0)
        return -1;
    std::array<quint8, WPC_MAC_LEN> sender;
    memcpy(sender.data(), m_scratch->senderMac, WPC_MAC_LEN);
    QvzWindowWait::Note("search queue lock");
    while (!m_searchRequestLock.try_lock_for(std::chrono::milliseconds(QvzTiming::Ms(QvzTiming::SearchQueueLockTry)))) {
        if (m_terminate.load())
            return 0;
    }
    bool dropped = false;
    if (static_cast<int>(m_searchRequests.size()) >= kSearchRequestQueueMax) {
        m_searchRequests.pop_front();
        dropped = true;
    }
    m_searchRequests.push_back(sender);
    m_searchRequestLock.unlock();
    m_searchWakeDue.store(true);
    if (dropped)
        qCDebug(lcLink, "[%s][%d] search-request queue full, oldest dropped", __func__, __LINE__);
    return 0;
}

int CWinPcapNIF::AppendSearchReply(const quint8 *payload, int length)
{
    if (!m_spareSearchReply)
        m_spareSearchReply.reset(new StWPCSwitchPacket);
    if (CWinPcapBer::BerDecode(*m_spareSearchReply, payload, length) != 0)
        return -1;
    bool dropped = false;
    {
        std::lock_guard<std::mutex> lock(m_searchReplyLock);
        if (static_cast<int>(m_searchReplies.size()) >= kSearchReplyQueueMax) {
            m_searchReplies.pop_front();
            dropped = true;
        }
        m_searchReplies.push_back(std::move(m_spareSearchReply));
    }
    m_searchWakeDue.store(true);
    if (dropped)
        qCDebug(lcLink, "[%s][%d] search-reply queue full, oldest dropped", __func__, __LINE__);
    return 0;
}

// ---- Search queues ------------------------------------------------------------

void CWinPcapNIF::NoteSentSearch(const quint8 *payload, int length, const QByteArray &interfaceMac)
{
    Envelope head;
    if (PeekEnvelope(payload, length, head) != 0
        || CWinPcapBer::GetRoute(head.kind, head.operation) != WPC_ROUTE_SEARCH_REQUEST)
        return;
    std::lock_guard<std::mutex> lock(m_searchReplyLock);
    if (static_cast<int>(m_sentSearches.size()) >= kSearchIdsKept)
        m_sentSearches.pop_front();
    m_sentSearches.push_back(StSentSearch{head.messageId, interfaceMac});
}

std::unique_ptr<StWPCSwitchPacket> CWinPcapNIF::TakeSearchReply(qint32 id)
{
    // A reply answers the latest request, or one of the last few this link sent from
    // the interface it has now: every switch answers a search within moments, and a
    // second search sent meanwhile (the start's and the open notice's, one after the
    // other) must not throw away the replies to the first still on their way. Replies
    // to anything else (another interface's requests, another manager's) met on the way
    // are discarded. Ids never go below 0: before the first request (id -1) every
    // reply goes, also one that carries -1.
    const QByteArray own = Identity().mac;
    std::lock_guard<std::mutex> lock(m_searchReplyLock);
    auto answersOurs = [&](qint32 replyId) {
        if (id >= 0 && replyId == id)
            return true;
        for (const StSentSearch &sent : m_sentSearches) {
            if (sent.id == replyId && sent.id >= 0 && !own.isEmpty() && sent.interfaceMac == own)
                return true;
        }
        return false;
    };
    while (!m_searchReplies.empty()) {
        std::unique_ptr<StWPCSwitchPacket> front = std::move(m_searchReplies.front());
        m_searchReplies.pop_front();
        if (answersOurs(front->messageId))
            return front;
    }
    return nullptr;
}

quint32 CWinPcapNIF::GetSearchReplyData(StWPCSwitchPacket &packet, qint32 id)
{
    std::unique_ptr<StWPCSwitchPacket> reply = TakeSearchReply(id);
    if (!reply)
        return QVZ_NTWK_SEARCHREP_NONE;
    packet = *reply;
    return QVZ_NTWK_SEARCHREP_EXIST;
}

std::unique_lock<std::timed_mutex> CWinPcapNIF::HoldSearchRequestQueue()
{
    return std::unique_lock<std::timed_mutex>(m_searchRequestLock);
}

quint32 CWinPcapNIF::GetSearchRequestRcvData(QList<QByteArray> &senders)
{
    senders.clear();
    const QByteArray own = Identity().mac;
    if (own.size() != WPC_MAC_LEN) {
        std::lock_guard<std::timed_mutex> lock(m_searchRequestLock);
        m_searchRequests.clear();
        return QVZ_NTWK_SEARCHREQ_NOIF;
    }
    bool locked = false;
    QvzWindowWait::Note("search senders lock", kSearchSenderLockTries * QvzTiming::Ms(QvzTiming::SearchSenderLockTry));
    for (int i = 0; i < kSearchSenderLockTries && !locked; ++i)
        locked = m_searchRequestLock.try_lock_for(
            std::chrono::milliseconds(QvzTiming::Ms(QvzTiming::SearchSenderLockTry)));
    if (!locked) {
        qCDebug(lcLink, "QVZ_NTWK_SEARCHREQ_LOCKFAIL");
        return QVZ_NTWK_SEARCHREQ_LOCKFAIL;
    }
    std::deque<std::array<quint8, WPC_MAC_LEN>> requests;
    requests.swap(m_searchRequests);
    m_searchRequestLock.unlock();

    quint32 rc = 0;
    for (const std::array<quint8, WPC_MAC_LEN> &sender : requests) {
        if (SameMac(sender.data(), reinterpret_cast<const quint8 *>(own.constData())))
            continue; // our own request, captured on the wire
        QByteArray text;
        QVZCMN_ChgMacAddrCharToStr(sender.data(), &text);
        if (!senders.contains(text))
            senders.append(text);
        rc = QVZ_NTWK_SEARCHREQ_RECV;
    }
    return rc;
}

void CWinPcapNIF::SetSearchQueueWake(std::function<void()> wake)
{
    std::lock_guard<std::mutex> lock(m_queueWakeLock);
    m_queueWake = std::move(wake);
}

void CWinPcapNIF::FlushSearchWake()
{
    if (m_searchWakeDue.exchange(false))
        WakeSearchConsumer();
}

void CWinPcapNIF::WakeSearchConsumer()
{
    std::lock_guard<std::mutex> lock(m_queueWakeLock);
    if (m_queueWake)
        m_queueWake();
}

void CWinPcapNIF::SetEventSink(EventSink sink)
{
    std::lock_guard<std::mutex> lock(m_sinkLock);
    m_sink = std::move(sink);
}
