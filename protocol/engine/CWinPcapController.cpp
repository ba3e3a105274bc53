#include "CWinPcapController.h"

#include "protocol/codec/CWinPcapBer.h"
#include "common/QvzHost.h"
#include "common/QvzResult.h"
#include "common/QvzTiming.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QMutexLocker>
#include <QNetworkInterface>

#include <cstring>

namespace {

QString CurrentDeviceName()
{
    IQvzHost *host = GetQVZmonitorWindow();
    return host ? host->GetDeviceNameSelectNetworkIF() : QString();
}

} // namespace

CWinPcapController::CWinPcapController(IWinPcapBackend *backend)
    : m_link(backend)
{
}

CWinPcapController::~CWinPcapController()
{
    Terminate();
    if (m_watchThread.joinable())
        m_watchThread.join();
}

int CWinPcapController::Initialize()
{
    return m_link.Initialize();
}

int CWinPcapController::Start()
{
    m_link.Start();
    if (!m_watchThread.joinable() && !m_terminate.load()) {
        m_watchRunning.store(true);
        m_watchThread = std::thread(&CWinPcapController::Execute, this);
    }
    return 0;
}

int CWinPcapController::Terminate()
{
    m_terminate.store(true);
    m_link.Terminate();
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
        m_link.Wake(); // a waiting request gives up at once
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

int CWinPcapController::OpenDevice(const QString &name)
{
    QMutexLocker lock(&m_deviceLock);
    return m_link.OpenDevice(name);
}

int CWinPcapController::CloseDevice()
{
    QMutexLocker lock(&m_deviceLock);
    return m_link.CloseDevice();
}

// ---- Messages -----------------------------------------------------------------

qint32 CWinPcapController::GetMessageID()
{
    QMutexLocker lock(&m_idLock);
    const qint32 id = m_messageId;
    m_messageId = id == 0x7FFFFFFF ? 0 : id + 1;
    return id;
}

void CWinPcapController::SetNextMessageID(qint32 id)
{
    QMutexLocker lock(&m_idLock);
    m_messageId = id < 0 ? 0 : id;
}

quint32 CWinPcapController::SendPacketData(StWPCSwitchPacket &packet, const quint8 *targetMac, bool waitReply,
                                           qint32 *idOut, bool useGivenId, qint32 id, quint32 kind)
{
    if (!targetMac)
        return QVZ_ERR_PARAM;
    packet.kind = kind;
    packet.messageId = useGivenId ? id : GetMessageID();
    memset(packet.senderMac, 0, sizeof packet.senderMac);
    if (IQvzHost *host = GetQVZmonitorWindow())
        host->GetMACAddressSelectNetworkIF(packet.senderMac);
    memcpy(packet.targetMac, targetMac, WPC_MAC_LEN);

    quint8 payload[WPC_PAYLOAD_MAX];
    int length = 0;
    if (CWinPcapBer::BerEncode(payload, &length, packet, sizeof payload) != 0)
        return QVZ_ERR_NTWK_SEND;

    QMutexLocker lock(&m_deviceLock);
    if (waitReply)
        m_link.AddWaitReply(packet.messageId, targetMac);
    if (m_link.SendData(payload, length, kind, targetMac) != 0) {
        if (waitReply)
            m_link.DeleteWaitReply(packet.messageId, targetMac);
        return QVZ_ERR_NTWK_SEND;
    }
    if (idOut)
        *idOut = packet.messageId;
    return 0;
}

quint32 CWinPcapController::SendPacket(StWPCSwitchPacket &packet, const quint8 *targetMac, bool waitReply,
                                       int retries, bool useGivenId, qint32 id, quint32 kind, int timeoutMs)
{
    if (m_terminate.load() || m_suspend.load() || retries < 0)
        return QVZ_ERR_GENERAL;
    // Every attempt carries the same id, so a late reply to one attempt completes the next.
    if (waitReply && !useGivenId) {
        id = GetMessageID();
        useGivenId = true;
    }
    const bool isFunctionRequest = kind == WPC_KIND_BASIC && packet.operation == WPC_OP_FUNCTION_REQUEST;
    const int sequenceIndex = isFunctionRequest ? packet.body.functionRequest.sequenceIndex : 0;
    const int tick = QvzTiming::Ms(QvzTiming::RequestPollTick);

    for (int attempt = 0; attempt <= retries; ++attempt) {
        const quint32 rc = SendPacketData(packet, targetMac, waitReply, nullptr, useGivenId, id, kind);
        if (rc != 0 || !waitReply)
            return rc;

        QElapsedTimer timer;
        timer.start();
        bool stopped = false;
        while (timer.elapsed() <= timeoutMs) {
            const int taken = m_link.TakeWaitReply(id, targetMac, packet);
            if (taken < 0)
                return QVZ_ERR_GENERAL;
            if (taken > 0)
                return 0;
            if (m_terminate.load() || m_suspend.load()) {
                stopped = true;
                break;
            }
            m_link.WaitForDelivery(tick);
        }
        // A reply that arrives only now is too late for this attempt and is discarded.
        StWPCPacketInfo entry;
        if (m_link.GetWaitReply(entry, id, targetMac) != 0)
            return QVZ_ERR_GENERAL;
        m_link.DeleteWaitReply(id, targetMac);
        if (stopped)
            return QVZ_ERR_GENERAL;

        if (isFunctionRequest) {
            // The switch may still be working on the request: tell it to stop.
            StWPCSwitchPacket abort{};
            abort.operation = WPC_OP_ABORT_REQUEST;
            SendPacketData(abort, targetMac, false, nullptr, false, 0, WPC_KIND_BASIC);
            if (sequenceIndex != 0)
                return QVZ_ERR_NTWK_TIMEOUT; // a later page is not asked for again
        }
    }
    return QVZ_ERR_NTWK_TIMEOUT;
}

quint32 CWinPcapController::AbortRequest(const quint8 *targetMac)
{
    if (!targetMac)
        return QVZ_ERR_PARAM;
    const qint32 id = GetMessageID();
    if (m_terminate.load() || m_suspend.load())
        return QVZ_ERR_GENERAL;
    StWPCSwitchPacket packet{};
    packet.operation = WPC_OP_ABORT_REQUEST;
    return SendPacketData(packet, targetMac, false, nullptr, true, id, WPC_KIND_BASIC);
}

quint32 CWinPcapController::InitRequest(const quint8 *targetMac)
{
    if (!targetMac)
        return QVZ_ERR_PARAM;
    QMutexLocker lock(&m_requestLock);
    for (int repeat = 0;; ++repeat) {
        StWPCSwitchPacket packet{};
        packet.operation = WPC_OP_INIT_REQUEST;
        const qint32 id = GetMessageID();
        const quint32 rc = SendPacket(packet, targetMac, true, kInitRetries, true, id, WPC_KIND_BASIC,
                                      QvzTiming::Ms(QvzTiming::RequestTimeout));
        if (rc != 0 || packet.operation != WPC_OP_INIT_REPLY)
            return QVZ_ERR_GENERAL;
        if (packet.body.statusReply.status != 2)
            return 0;
        // Status 2: the switch is not ready yet and wants the init again.
        if (repeat >= kInitRepeatMax) {
            qDebug("[ERR][%s][%d] InitRequest still busy after %d repeats", __func__, __LINE__, repeat);
            return QVZ_ERR_GENERAL;
        }
        if (WaitStop(QvzTiming::Ms(QvzTiming::InitRepeatPause)) || m_suspend.load())
            return QVZ_ERR_GENERAL;
    }
}

quint32 CWinPcapController::Release()
{
    StWPCSwitchPacket packet{};
    packet.operation = WPC_OP_RELEASE;
    return SendPacketData(packet, WPC_GROUP_MAC_12, false, nullptr, false, 0, WPC_KIND_BASIC);
}

// ---- Search -------------------------------------------------------------------

quint32 CWinPcapController::SearchRequest()
{
    if (m_terminate.load())
        return QVZ_ERR_GENERAL;
    StWPCSearchRequest body{};
    body.value = 30;
    IQvzHost *host = GetQVZmonitorWindow();
    if (host) {
        // The network model's answer (1 or 2 entries) never reaches the 32 that would
        // fill the agent list, so the list goes out empty.
        if (IQvzNetworkManager *manager = host->GetCNetworkManager()) {
            quint8 macs[WPC_SEARCH_AGENT_MAX][WPC_MAC_LEN] = {};
            int count = 0;
            manager->GetNetworkSearchSwitchInfo(macs, count);
        }
    }
    if (!host || host->GetMACAddressSelectNetworkIF(body.managerMac) != 0)
        return QVZ_ERR_GENERAL;
    return SendSearchRequest(body, nullptr);
}

quint32 CWinPcapController::SendSearchRequest(const StWPCSearchRequest &body, qint32 *idOut)
{
    StWPCSwitchPacket packet{};
    packet.operation = WPC_OP_SEARCH_REQUEST;
    packet.body.searchRequest = body;
    qint32 id = -1;
    const quint32 rc = SendPacketData(packet, WPC_GROUP_MAC_12, false, &id, false, 0, WPC_KIND_BASIC);
    if (rc == 0) {
        m_lastSearchId.store(id);
        if (idOut)
            *idOut = id;
    }
    return rc;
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

// ---- Address watch --------------------------------------------------------------

void CWinPcapController::SetAddressSource(std::function<QStringList()> source)
{
    std::lock_guard<std::mutex> lock(m_sourceLock);
    m_addressSource = std::move(source);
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
    std::unique_lock<std::mutex> lock(m_stopLock);
    return m_stopCond.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_terminate.load(); });
}

void CWinPcapController::Execute(CWinPcapController *self)
{
    // The capture handle is bound to the interface as it was when opened; when the
    // computer's addresses change (a cable, DHCP, a VPN) the device is opened afresh.
    // The whole list is compared, so a change that keeps the text lengths is seen too.
    QStringList last;
    while (!self->m_terminate.load()) {
        const QStringList now = self->CurrentAddresses();
        if (!now.isEmpty() && now != last) {
            qDebug("[%s][%d] network addresses changed (%d addresses), reopening the capture device", __func__,
                   __LINE__, int(now.size()));
            {
                QMutexLocker lock(&self->m_deviceLock);
                self->m_link.CloseDevice();
                self->m_link.OpenDevice(CurrentDeviceName());
            }
            self->m_watchReopens.fetch_add(1);
            last = now;
        }
        if (self->WaitStop(QvzTiming::Ms(QvzTiming::AddressWatchInterval)))
            break;
    }
    self->m_watchRunning.store(false);
}
