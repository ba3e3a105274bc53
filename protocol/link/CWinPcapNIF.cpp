#include "CWinPcapNIF.h"

#include "protocol/codec/CWinPcapBer.h"
#include "common/QvzConvert.h"
#include "common/QvzHost.h"
#include "common/QvzResult.h"
#include "common/QvzTiming.h"

#include <QDebug>
#include <QMutexLocker>

#include <chrono>
#include <cstring>

namespace {

constexpr quint64 kSourceSet = quint64(1) << 63;
constexpr int kIdle = IWinPcapHandle::NextBreak - 1; // no capture handle open

qint64 MonotonicMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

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

} // namespace

CWinPcapNIF::CWinPcapNIF(IWinPcapBackend *backend)
    : m_backend(backend ? backend : GetWinPcapBackend())
{
    memset(m_frame, 0, sizeof m_frame);
}

CWinPcapNIF::~CWinPcapNIF()
{
    Terminate();
    if (m_thread.joinable())
        m_thread.join();
}

int CWinPcapNIF::Initialize()
{
    {
        QMutexLocker lock(&m_searchRequestLock);
        m_searchRequests.clear();
    }
    {
        QMutexLocker lock(&m_searchReplyLock);
        m_searchReplies.clear();
    }
    QMutexLocker lock(&m_waitLock);
    m_waitTable.clear();
    return 0;
}

int CWinPcapNIF::Start()
{
    // A thread object that exists already (running, or ended after Terminate) is not
    // started again: the link is not restarted after Terminate.
    if (m_thread.joinable() || m_terminate.load())
        return 0;
    m_active.store(true);
    m_thread = std::thread(&CWinPcapNIF::Execute, this);
    return 0;
}

int CWinPcapNIF::Terminate()
{
    m_terminate.store(true);
    std::shared_ptr<IWinPcapHandle> capture;
    {
        QMutexLocker lock(&m_handleLock);
        capture = m_capture;
    }
    if (capture)
        capture->BreakLoop();
    {
        std::lock_guard<std::mutex> lock(m_pauseLock);
    }
    m_pauseCond.notify_all();
    Wake();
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
    std::shared_ptr<IWinPcapHandle> capture;
    {
        QMutexLocker lock(&m_handleLock);
        capture = std::move(m_capture);
        m_capture.reset();
    }
    if (!capture)
        return;
    capture->BreakLoop();
    QMutexLocker captureLock(&m_captureLock);
    capture.reset();
}

void CWinPcapNIF::CloseSend()
{
    QMutexLocker lock(&m_sendLock);
    m_send.reset();
}

int CWinPcapNIF::OpenDevice(const QString &name)
{
    if (name.isEmpty())
        return QVZ_ERR_PARAM;
    CloseCapture();
    CloseSend();
    QMutexLocker captureLock(&m_captureLock);
    std::shared_ptr<IWinPcapHandle> capture(m_backend->OpenCapture(name));
    if (!capture)
        return -1;
    QMutexLocker lock(&m_handleLock);
    m_capture = std::move(capture);
    return 0;
}

int CWinPcapNIF::CloseDevice()
{
    CloseCapture();
    CloseSend();
    return 0;
}

bool CWinPcapNIF::IsDeviceOpen() const
{
    QMutexLocker lock(&m_handleLock);
    return m_capture != nullptr;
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
    IQvzHost *host = GetQVZmonitorWindow();
    QMutexLocker lock(&m_sendLock);
    quint8 *f = m_frame;
    if (kind == WPC_KIND_BASIC)
        memcpy(f, WPC_GROUP_MAC_12, WPC_MAC_LEN);
    else if (kind == WPC_KIND_BULK)
        memcpy(f, targetMac, WPC_MAC_LEN);
    else
        memcpy(f, WPC_GROUP_MAC_14, WPC_MAC_LEN);
    const quint16 etherType = kind == WPC_KIND_BULK ? WPC_ETHERTYPE_BULK : WPC_ETHERTYPE_VRMP;
    f[12] = static_cast<quint8>(etherType >> 8);
    f[13] = static_cast<quint8>(etherType);
    if (!host || host->GetMACAddressSelectNetworkIF(f + WPC_MAC_LEN) != 0)
        return -1;
    memcpy(f + WPC_HEADER_LEN, payload, static_cast<size_t>(length));
    m_lastSource.store(kSourceSet | PackMac(f + WPC_MAC_LEN));

    const QString name = host->GetDeviceNameSelectNetworkIF();
    if (name.isEmpty())
        return -1;
    if (!m_send) {
        m_send = m_backend->OpenSend(name);
        if (!m_send)
            return QVZ_ERR_NTWK_SEND;
    }
    return m_send->Inject(f, length + WPC_HEADER_LEN) == 0 ? 0 : static_cast<int>(QVZ_ERR_NTWK_SEND);
}

// ---- Wait table ---------------------------------------------------------------

int CWinPcapNIF::AddWaitReply(qint32 id, const quint8 *targetMac)
{
    StWPCPacketInfo entry{};
    entry.messageId = id;
    entry.received = false;
    if (targetMac)
        memcpy(entry.targetMac, targetMac, WPC_MAC_LEN);
    QMutexLocker lock(&m_waitLock);
    m_waitTable.append(entry);
    return 0;
}

int CWinPcapNIF::GetWaitReply(StWPCPacketInfo &entry, qint32 id, const quint8 *targetMac)
{
    QMutexLocker lock(&m_waitLock);
    for (const StWPCPacketInfo &e : qAsConst(m_waitTable)) {
        if (e.messageId == id && (!targetMac || SameMac(e.targetMac, targetMac))) {
            entry = e;
            return 0;
        }
    }
    return -1;
}

int CWinPcapNIF::TakeWaitReply(qint32 id, const quint8 *targetMac, StWPCSwitchPacket &out)
{
    QMutexLocker lock(&m_waitLock);
    for (int i = 0; i < m_waitTable.size(); ++i) {
        const StWPCPacketInfo &e = m_waitTable.at(i);
        if (e.messageId != id || (targetMac && !SameMac(e.targetMac, targetMac)))
            continue;
        if (!e.received)
            return 0;
        out = e.packet;
        m_waitTable.removeAt(i);
        return 1;
    }
    return -1;
}

int CWinPcapNIF::DeleteWaitReply(qint32 id, const quint8 *targetMac)
{
    QMutexLocker lock(&m_waitLock);
    for (int i = 0; i < m_waitTable.size(); ++i) {
        const StWPCPacketInfo &e = m_waitTable.at(i);
        if (e.messageId == id && (!targetMac || SameMac(e.targetMac, targetMac))) {
            m_waitTable.removeAt(i);
            return 0;
        }
    }
    return -1;
}

void CWinPcapNIF::WaitForDelivery(int timeoutMs)
{
    QMutexLocker lock(&m_waitLock);
    m_waitDelivered.wait(&m_waitLock, static_cast<unsigned long>(qMax(timeoutMs, 0)));
}

void CWinPcapNIF::Wake()
{
    QMutexLocker lock(&m_waitLock);
    m_waitDelivered.wakeAll();
}

void CWinPcapNIF::DeliverToWaitTable(const StWPCSwitchPacket &packet)
{
    // Only the switch that was asked can answer: a reply with a matching id from any
    // other sender, and a second reply to an entry already answered, are dropped.
    QMutexLocker lock(&m_waitLock);
    for (StWPCPacketInfo &e : m_waitTable) {
        if (e.messageId == packet.messageId && !e.received && SameMac(e.targetMac, packet.senderMac)) {
            e.packet = packet;
            e.received = true;
            m_waitDelivered.wakeAll();
            return;
        }
    }
}

// ---- Receiving ----------------------------------------------------------------

void CWinPcapNIF::PauseTick()
{
    std::unique_lock<std::mutex> lock(m_pauseLock);
    m_pauseCond.wait_for(lock, std::chrono::milliseconds(QvzTiming::Ms(QvzTiming::WorkerTick)),
                         [this] { return m_terminate.load(); });
}

void CWinPcapNIF::ReopenFromHost()
{
    IQvzHost *host = GetQVZmonitorWindow();
    const QString name = host ? host->GetDeviceNameSelectNetworkIF() : QString();
    m_reopenPending = OpenDevice(name) != 0;
}

int CWinPcapNIF::ReceivePacket()
{
    if (m_reopenPending) {
        ReopenFromHost();
        if (m_reopenPending)
            PauseTick();
        return 0;
    }

    // The frame is copied out under the capture lock, so a reopen from another thread
    // waits for one read at most, and never for the decoding.
    quint8 frame[WPC_FRAME_MAX];
    int frameLength = 0;
    int result = IWinPcapHandle::NextTimeout;
    {
        QMutexLocker captureLock(&m_captureLock);
        std::shared_ptr<IWinPcapHandle> capture;
        {
            QMutexLocker lock(&m_handleLock);
            capture = m_capture;
        }
        if (capture) {
            const quint8 *data = nullptr;
            int length = 0;
            result = capture->Next(data, length);
            if (result == IWinPcapHandle::NextFrame) {
                frameLength = qBound(0, length, WPC_FRAME_MAX); // longer frames are cut
                if (frameLength > 0)
                    memcpy(frame, data, static_cast<size_t>(frameLength));
            }
        } else {
            result = kIdle;
        }
    }

    switch (result) {
    case IWinPcapHandle::NextFrame:
        ProcessFrame(frame, frameLength);
        return 0;
    case IWinPcapHandle::NextTimeout:
    case IWinPcapHandle::NextBreak:
        m_errorStart = -1;
        return 0;
    case IWinPcapHandle::NextError: {
        const qint64 now = MonotonicMs();
        if (m_errorStart < 0)
            m_errorStart = now;
        if (now - m_errorStart < QvzTiming::Ms(QvzTiming::CaptureErrorReopen)) {
            PauseTick(); // an interface that went down fails every read at once
            return 0;
        }
        m_errorStart = -1;
        qDebug("[%s][%d] capture errors persist, reopening the device", __func__, __LINE__);
        ReopenFromHost();
        return 0;
    }
    default:
        PauseTick(); // no device open
        return 0;
    }
}

int CWinPcapNIF::ProcessFrame(const quint8 *frame, int length)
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
    const int payloadLength = qMin(length - WPC_HEADER_LEN, WPC_PAYLOAD_MAX);
    if (payloadLength <= 0)
        return -1;
    // A fresh record per frame: nothing an earlier message carried can show through.
    StWPCSwitchPacket packet{};
    if (CWinPcapBer::BerDecode(packet, frame + WPC_HEADER_LEN, payloadLength) != 0)
        return -1;
    AnalyzePacketMessageFormat(packet);
    m_errorStart = -1;
    return 0;
}

void CWinPcapNIF::AppendSearchRequest(const StWPCSwitchPacket &packet)
{
    while (!m_searchRequestLock.tryLock(QvzTiming::Ms(QvzTiming::SearchQueueLockTry))) {
        if (m_terminate.load())
            return;
    }
    if (m_searchRequests.size() >= kSearchQueueMax) {
        m_searchRequests.removeFirst();
        qDebug("[%s][%d] search-request queue full, oldest dropped", __func__, __LINE__);
    }
    m_searchRequests.append(packet);
    m_searchRequestLock.unlock();
}

void CWinPcapNIF::AnalyzePacketMessageFormat(const StWPCSwitchPacket &packet)
{
    switch (CWinPcapBer::GetRoute(packet.kind, packet.operation)) {
    case WPC_ROUTE_SEARCH_REQUEST:
        AppendSearchRequest(packet);
        break;
    case WPC_ROUTE_SEARCH_REPLY: {
        QMutexLocker lock(&m_searchReplyLock);
        if (m_searchReplies.size() >= kSearchQueueMax) {
            m_searchReplies.removeFirst();
            qDebug("[%s][%d] search-reply queue full, oldest dropped", __func__, __LINE__);
        }
        m_searchReplies.append(packet);
        break;
    }
    case WPC_ROUTE_WAITER:
        DeliverToWaitTable(packet);
        break;
    case WPC_ROUTE_TRAP:
        ReceiveEvent(packet);
        break;
    case WPC_ROUTE_IGNORE:
        break;
    }
}

// ---- Search queues ------------------------------------------------------------

quint32 CWinPcapNIF::GetSearchReplyData(StWPCSwitchPacket &packet, qint32 id)
{
    QMutexLocker lock(&m_searchReplyLock);
    while (!m_searchReplies.isEmpty()) {
        const StWPCSwitchPacket front = m_searchReplies.takeFirst();
        if (front.messageId == id) {
            packet = front;
            return QVZ_NTWK_SEARCHREP_EXIST;
        }
    }
    return QVZ_NTWK_SEARCHREP_NONE;
}

quint32 CWinPcapNIF::GetSearchRequestRcvData(QList<QByteArray> &senders)
{
    senders.clear();
    quint8 own[WPC_MAC_LEN];
    IQvzHost *host = GetQVZmonitorWindow();
    if (!host || host->GetMACAddressSelectNetworkIF(own) != 0) {
        QMutexLocker lock(&m_searchRequestLock);
        m_searchRequests.clear();
        return QVZ_NTWK_SEARCHREQ_NOIF;
    }
    bool locked = false;
    for (int i = 0; i < 11 && !locked; ++i)
        locked = m_searchRequestLock.tryLock(QvzTiming::Ms(QvzTiming::SearchSenderLockTry));
    if (!locked) {
        qDebug("QVZ_NTWK_SEARCHREQ_LOCKFAIL");
        return QVZ_NTWK_SEARCHREQ_LOCKFAIL;
    }
    QList<StWPCSwitchPacket> requests;
    requests.swap(m_searchRequests);
    m_searchRequestLock.unlock();

    quint32 rc = 0;
    for (const StWPCSwitchPacket &r : qAsConst(requests)) {
        if (SameMac(r.senderMac, own))
            continue; // our own request, captured on the wire
        QByteArray text;
        QVZCMN_ChgMacAddrCharToStr(r.senderMac, &text);
        if (!senders.contains(text))
            senders.append(text);
        rc = QVZ_NTWK_SEARCHREQ_RECV;
    }
    return rc;
}

void CWinPcapNIF::SetEventSink(EventSink sink)
{
    QMutexLocker lock(&m_sinkLock);
    m_sink = std::move(sink);
}
