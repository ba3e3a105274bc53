#include "CWinPcapController.h"

#include "common/QvzWindowWait.h"
#include "protocol/codec/CWinPcapBer.h"
#include "common/QvzCancelScope.h"
#include "common/QvzLog.h"
#include "common/QvzResult.h"
#include "common/QvzTiming.h"

#include <QHostAddress>
#include <QNetworkInterface>

#include <algorithm>
#include <chrono>
#include <cstring>

CWinPcapController::CWinPcapController(IWinPcapBackend *backend, IWinPcapRequestPolicy *policy)
    : m_link(backend), m_policy(policy)
{
}

CWinPcapController::~CWinPcapController()
{
    Terminate();
    // The watch thread uses this engine: it has ended before the engine goes.
    QvzWindowWait::Note("engine watch thread");
    m_watchThread.wait();
}

int CWinPcapController::Initialize()
{
    return m_link.Initialize();
}

int CWinPcapController::Start()
{
    m_link.Start();
    if (!m_watchThread.HasStarted() && !m_terminate.load()) {
        m_watchRunning.store(true);
        m_watchThread.Restart();
    }
    return 0;
}

int CWinPcapController::Terminate()
{
    m_terminate.store(true);
    m_link.Terminate(); // also wakes every waiting request
    {
        // Exchanges waiting for their switch give up: nothing is sent any more.
        std::lock_guard<std::mutex> lock(m_requestLock);
        for (StRequestTicket *ticket : m_requestQueue)
            ticket->wake.notify_one();
    }
    {
        std::lock_guard<std::mutex> lock(m_stopLock);
    }
    m_stopCond.notify_all();
    return 0;
}

bool CWinPcapController::IsActive() const
{
    return m_link.IsActive() || m_watchRunning.load();
}

int CWinPcapController::SetSuspendCommandRequest(bool suspend)
{
    m_suspend.store(suspend);
    if (suspend)
        m_link.WakeWaiters(); // a waiting request gives up at once
    return 0;
}

int CWinPcapController::SetFwUpdateCancel(bool cancel)
{
    m_fwUpdateCancel.store(cancel);
    return 0;
}

// ---- Devices ------------------------------------------------------------------

int CWinPcapController::GetDeviceList(QList<StWPCIfData> *list)
{
    if (!list)
        return QVZ_ERR_PARAM;
    return m_link.GetPcapDeviceList(*list);
}

int CWinPcapController::OpenDevice(const QString &name, const QByteArray &mac)
{
    return m_link.OpenDevice(StWPCLinkIdentity{name, mac});
}

int CWinPcapController::CloseDevice()
{
    return m_link.CloseDevice();
}

bool CWinPcapController::IsDeviceOpen() const
{
    return m_link.IsDeviceOpen();
}

// ---- Messages -----------------------------------------------------------------

qint32 CWinPcapController::GetMessageID()
{
    std::lock_guard<std::mutex> lock(m_idLock);
    const qint32 id = m_messageId;
    m_messageId = id == 0x7FFFFFFF ? 0 : id + 1;
    return id;
}

void CWinPcapController::SetNextMessageID(qint32 id)
{
    std::lock_guard<std::mutex> lock(m_idLock);
    m_messageId = id < 0 ? 0 : id;
}

namespace {

// The envelope's addresses and id, and the encoded payload: what every attempt sends.
struct Encoded {
    quint8 payload[WPC_PAYLOAD_MAX];
    int length = 0;
};

quint32 Encode(StWPCSwitchPacket &packet, const QByteArray &ownMac, const quint8 *targetMac, quint32 kind, qint32 id,
               Encoded &out)
{
    packet.kind = kind;
    packet.messageId = id;
    memset(packet.senderMac, 0, sizeof packet.senderMac);
    if (ownMac.size() == WPC_MAC_LEN)
        memcpy(packet.senderMac, ownMac.constData(), WPC_MAC_LEN);
    memcpy(packet.targetMac, targetMac, WPC_MAC_LEN);
    return CWinPcapBer::BerEncode(out.payload, &out.length, packet, sizeof out.payload) == 0 ? 0u
                                                                                            : quint32(QVZ_ERR_NTWK_SEND);
}

} // namespace

quint32 CWinPcapController::SendFrame(const quint8 *payload, int length, quint32 kind, const quint8 *targetMac)
{
    // Every frame of every request passes here, whatever its shape (an attempt, a page,
    // a block that wants no acknowledgement): a request the user cancelled sends none.
    if (CQvzCancelScope::Cancelled())
        return QVZ_ERR_NTWK_CANCELLED;
    return m_link.SendData(payload, length, kind, targetMac) == 0 ? 0u : quint32(QVZ_ERR_NTWK_SEND);
}

quint32 CWinPcapController::SendPacketData(StWPCSwitchPacket &packet, const quint8 *targetMac, quint32 kind,
                                           std::optional<qint32> id)
{
    if (!targetMac)
        return QVZ_ERR_PARAM;
    Encoded encoded;
    const quint32 rc = Encode(packet, m_link.Identity().mac, targetMac, kind, id ? *id : GetMessageID(), encoded);
    if (rc != 0)
        return rc;
    return SendFrame(encoded.payload, encoded.length, kind, targetMac);
}

quint32 CWinPcapController::SendPacket(StWPCSwitchPacket &packet, const quint8 *targetMac,
                                       const StWPCExchange &exchange)
{
    if (!targetMac)
        return QVZ_ERR_PARAM;
    if (Stopping() || exchange.retries < 0)
        return QVZ_ERR_GENERAL;
    const bool waits = exchange.timeoutMs > 0;

    // Encoded once: every attempt carries the same id, so a late reply to one attempt
    // completes the next. The reply is decoded into packet by the receive thread.
    const bool isFunctionRequest = exchange.kind == WPC_KIND_BASIC && packet.operation == WPC_OP_FUNCTION_REQUEST;
    const int sequenceIndex = isFunctionRequest ? packet.body.functionRequest.sequenceIndex : 0;
    Encoded encoded;
    const qint32 id = exchange.id ? *exchange.id : GetMessageID();
    quint32 rc = Encode(packet, m_link.Identity().mac, targetMac, exchange.kind, id, encoded);
    if (rc != 0)
        return rc;

    CWinPcapWaiter waiter(id, targetMac, &packet, exchange.collector);
    // A poll ends its wait when a user's request queues for the switch (the ticket that
    // queues wakes it): that attempt gives the switch to the user and is sent again
    // after, without counting as one. A cancel ends it too, when its canceller wakes it.
    RequestLockHold *const hold = HoldOfThisThread();
    bool givingWay = false;
    const auto stop = [this, hold, &givingWay] {
        if (Stopping() || CQvzCancelScope::Cancelled())
            return true;
        givingWay = hold && hold->ShouldGiveWay();
        return givingWay;
    };
    using Clock = std::chrono::steady_clock;
    const Clock::duration attemptLength = std::chrono::milliseconds(exchange.timeoutMs);
    // What is left of the attempt under way: an attempt cut short for a user waits, when
    // sent again, only for the rest of its own time, so a silent switch is taken for lost
    // after its attempts' own length, however often users went between.
    Clock::duration attemptLeft = attemptLength;
    int sent = 0;
    for (int attempt = 0; attempt <= exchange.retries;) {
        // A request the user cancelled sends nothing more.
        if (CQvzCancelScope::Cancelled()) {
            qCDebug(lcEngine, "[%s][%d] request 0x%08X cancelled by the user after %d frame(s) went out", __func__,
                    __LINE__, quint32(id), sent);
            return QVZ_ERR_NTWK_CANCELLED;
        }
        if (!waits)
            return SendFrame(encoded.payload, encoded.length, exchange.kind, targetMac);
        if (exchange.collector)
            exchange.collector->Restart();
        givingWay = false;
        m_link.AddWaiter(waiter);
        const quint32 sendRc = SendFrame(encoded.payload, encoded.length, exchange.kind, targetMac);
        if (sendRc != 0) {
            m_link.RemoveWaiter(waiter);
            return sendRc;
        }
        ++sent;
        const auto deadline = Clock::now() + attemptLeft;
        const CWinPcapNIF::WaitEnd end = m_link.WaitForReply(waiter, deadline, stop);
        // A reply that arrives after this is dropped by the receive thread: nobody waits.
        if (m_link.RemoveWaiter(waiter))
            return 0;
        // Cancelled while it waited: not a frame more, not even the function's abort.
        if (CQvzCancelScope::Cancelled() && !Stopping()) {
            qCDebug(lcEngine, "[%s][%d] request 0x%08X cancelled by the user after %d frame(s) went out", __func__,
                    __LINE__, quint32(id), sent);
            return QVZ_ERR_NTWK_CANCELLED;
        }
        if (end == CWinPcapNIF::WaitEnd::Stopped && (!givingWay || Stopping()))
            return QVZ_ERR_GENERAL;
        const bool cut = end == CWinPcapNIF::WaitEnd::Stopped;

        if (isFunctionRequest) {
            // The switch may still be working on the request: tell it to stop.
            StWPCSwitchPacket abort{};
            abort.operation = WPC_OP_ABORT_REQUEST;
            SendPacketData(abort, targetMac, WPC_KIND_BASIC);
        }
        if (isFunctionRequest && sequenceIndex != 0 && !cut)
            return QVZ_ERR_NTWK_TIMEOUT; // a later page is not asked for again
        if (cut) {
            // Cut short for the user: the same attempt again once the user's is done,
            // for the time it had left; a read whose pages belong together starts over.
            attemptLeft = std::max(Clock::duration::zero(), deadline - Clock::now());
            const bool pagesTogether = hold->PagesBelongTogether();
            if (!hold->GiveWayInAttempt())
                return QVZ_ERR_GENERAL;
            if (pagesTogether)
                return kUserWentBetween;
            if (attemptLeft > Clock::duration::zero())
                continue;
        }
        ++attempt;
        attemptLeft = attemptLength;
        // A user waiting for this switch is not kept for this exchange's every attempt.
        bool wentBetween = false;
        if (attempt <= exchange.retries && hold && !hold->LetUserGoFirst(&wentBetween))
            return QVZ_ERR_GENERAL;
        if (wentBetween && hold->PagesBelongTogether())
            return kUserWentBetween;
    }
    return QVZ_ERR_NTWK_TIMEOUT;
}

quint32 CWinPcapController::AbortRequest(const quint8 *targetMac)
{
    if (!targetMac)
        return QVZ_ERR_PARAM;
    const qint32 id = GetMessageID();
    if (Stopping())
        return QVZ_ERR_GENERAL;
    StWPCSwitchPacket packet{};
    packet.operation = WPC_OP_ABORT_REQUEST;
    // The abort is what a cancel tells the switch: it goes out under a cancelled scope too.
    const CQvzCancelScope notCancelled(nullptr);
    return SendPacketData(packet, targetMac, WPC_KIND_BASIC, id);
}

void CWinPcapController::WakeRequestsTo(const quint8 *targetMac)
{
    if (targetMac)
        m_link.WakeWaiterOf(targetMac);
}

quint32 CWinPcapController::InitRequest(const quint8 *targetMac)
{
    if (!targetMac)
        return QVZ_ERR_PARAM;
    RequestLockHold hold(*this, targetMac);
    for (int repeat = 0;; ++repeat) {
        StWPCSwitchPacket packet{};
        packet.operation = WPC_OP_INIT_REQUEST;
        const quint32 rc = SendPacket(packet, targetMac,
                                      StWPCExchange::WaitReply(WPC_KIND_BASIC, kInitRetries,
                                                               QvzTiming::Ms(QvzTiming::RequestTimeout)));
        if (rc != 0 || packet.kind != WPC_KIND_BASIC || packet.operation != WPC_OP_INIT_REPLY)
            return QVZ_ERR_GENERAL;
        if (packet.body.statusReply.status != kInitStatusBusy)
            return 0;
        // Status 2: the switch is not ready yet and wants the init again.
        if (repeat >= kInitRepeatMax) {
            qCDebug(lcEngine, "[ERR][%s][%d] InitRequest still busy after %d repeats", __func__, __LINE__, repeat);
            return QVZ_ERR_GENERAL;
        }
        if (WaitStop(QvzTiming::Ms(QvzTiming::InitRepeatPause)) || m_suspend.load())
            return QVZ_ERR_GENERAL;
        // A user's request waiting for the switch goes before the init is asked again.
        if (!hold.LetUserGoFirst())
            return QVZ_ERR_GENERAL;
    }
}

quint32 CWinPcapController::Release()
{
    StWPCSwitchPacket packet{};
    packet.operation = WPC_OP_RELEASE;
    return SendPacketData(packet, WPC_GROUP_MAC_12, WPC_KIND_BASIC);
}

// ---- Search -------------------------------------------------------------------

quint32 CWinPcapController::SearchRequest(const StWPCSearchRequest &agents)
{
    if (m_terminate.load())
        return QVZ_ERR_GENERAL;
    const QByteArray own = m_link.Identity().mac;
    if (own.size() != WPC_MAC_LEN)
        return QVZ_ERR_GENERAL;
    StWPCSearchRequest body = agents;
    memcpy(body.managerMac, own.constData(), WPC_MAC_LEN);
    return SendSearchRequest(body, nullptr);
}

quint32 CWinPcapController::SendSearchRequest(const StWPCSearchRequest &body, qint32 *idOut)
{
    StWPCSwitchPacket packet{};
    packet.operation = WPC_OP_SEARCH_REQUEST;
    packet.body.searchRequest = body;
    const quint32 rc = SendPacketData(packet, WPC_GROUP_MAC_12, WPC_KIND_BASIC);
    if (rc == 0) {
        m_lastSearchId.store(packet.messageId);
        if (idOut)
            *idOut = packet.messageId;
    }
    return rc;
}

std::unique_ptr<StWPCSwitchPacket> CWinPcapController::TakeSearchReply()
{
    return m_link.TakeSearchReply(m_lastSearchId.load());
}

quint32 CWinPcapController::GetSearchReplyData(StWPCSwitchPacket &packet)
{
    return m_link.GetSearchReplyData(packet, m_lastSearchId.load());
}

quint32 CWinPcapController::GetSearchRequestRcvData(QList<QByteArray> *list)
{
    if (!list)
        return QVZ_ERR_PARAM;
    return m_link.GetSearchRequestRcvData(*list);
}

void CWinPcapController::SetEventSink(CWinPcapNIF::EventSink sink)
{
    m_link.SetEventSink(std::move(sink));
}

void CWinPcapController::SetSearchQueueWake(std::function<void()> wake)
{
    m_link.SetSearchQueueWake(std::move(wake));
}

// ---- Address watch --------------------------------------------------------------

void CWinPcapController::SetAddressSource(std::function<QStringList()> source)
{
    std::lock_guard<std::mutex> lock(m_sourceLock);
    m_addressSource = std::move(source);
}

void CWinPcapController::SetReopenNotice(std::function<void()> notice)
{
    std::lock_guard<std::mutex> lock(m_sourceLock);
    m_reopenNotice = std::move(notice);
}

QStringList CWinPcapController::CurrentAddresses()
{
    std::function<QStringList()> source;
    {
        std::lock_guard<std::mutex> lock(m_sourceLock);
        source = m_addressSource;
    }
    QStringList list;
    if (source) {
        list = source();
    } else {
        const auto addresses = QNetworkInterface::allAddresses();
        for (const QHostAddress &a : addresses)
            list.append(a.toString());
    }
    list.sort();
    return list;
}

bool CWinPcapController::WaitStop(int ms)
{
    QvzWindowWait::Note("engine stop", ms);
    std::unique_lock<std::mutex> lock(m_stopLock);
    return m_stopCond.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_terminate.load(); });
}

void CWinPcapController::Execute(CWinPcapController *self)
{
    // The capture handle is bound to the interface as it was when opened; when the
    // computer's addresses change (a cable, DHCP, a VPN) the device is opened afresh,
    // on the interface the link was given. The whole list is compared, so a change
    // that keeps the text lengths is seen too.
    QStringList last;
    while (!self->m_terminate.load()) {
        const QStringList now = self->CurrentAddresses();
        if (!now.isEmpty() && now != last) {
            qCDebug(lcEngine, "[%s][%d] network addresses changed (%d addresses), reopening the capture device",
                    __func__, __LINE__, int(now.size()));
            const int reopened = self->m_link.ReopenDevice();
            self->m_watchReopens.fetch_add(1);
            last = now;
            // The first look reopens the device the user has just chosen: a search sent
            // meanwhile was refused or its replies lost, and is sent again now.
            std::function<void()> notice;
            {
                std::lock_guard<std::mutex> lock(self->m_sourceLock);
                notice = self->m_reopenNotice;
            }
            if (reopened == 0 && notice)
                notice();
        }
        if (self->WaitStop(QvzTiming::Ms(QvzTiming::AddressWatchInterval)))
            break;
    }
    self->m_watchRunning.store(false);
}
