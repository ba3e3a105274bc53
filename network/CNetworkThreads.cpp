// The loops of the network model's worker threads; the passes they run are the
// model's (CNetworkManager*.cpp).

#include "CNetworkThreads.h"

#include "CNetworkManager.h"

#include "common/QvzConvert.h"
#include "common/QvzLog.h"
#include "common/QvzTiming.h"
#include "registry/CModelInfo.h"

#include <QElapsedTimer>
#include <QMutexLocker>

#include <chrono>
#include <cstddef>
#include <cstring>
#include <limits>

namespace {

int MonitoringMs(int seconds)
{
    return seconds * QvzTiming::Ms(QvzTiming::MonitoringSecond);
}

// A sleep of ms, at least 1 (a due time already past is looked at after a yield).
int SleepMs(qint64 ms)
{
    return static_cast<int>(qBound<qint64>(1, ms, std::numeric_limits<int>::max()));
}

bool IsZeroMac(const quint8 *mac)
{
    static const quint8 zero[WPC_MAC_LEN] = {};
    return memcmp(mac, zero, WPC_MAC_LEN) == 0;
}

} // namespace

// ---- Monitor thread ----

CNetworkMonitorThread::CNetworkMonitorThread(CNetworkManager *owner) : CQvzWorkerThread(nullptr), m_owner(owner) {}

int CNetworkMonitorThread::StartRequest()
{
    m_restart.store(true);
    if (!isRunning())
        start(QThread::InheritPriority);
    else
        Wake();
    return 0;
}

void CNetworkMonitorThread::NotifyQueued()
{
    // Only the one that finds the flag clear wakes the thread: a burst of replies
    // costs one wake, not one each.
    if (!m_queued.exchange(true))
        Wake();
}

void CNetworkMonitorThread::NotifyInterfaceOpened()
{
    m_interfaceOpened.store(true);
    Wake();
}

int CNetworkMonitorThread::SendNetworkSearchRequest()
{
    if (IQvzNetworkController *facade = m_owner->Facade()) {
        const quint32 rc = facade->SendSearchRequest();
        if (rc != 0)
            qCDebug(lcNetwork, "the search request could not be sent: 0x%x", rc);
    }
    return 0;
}

void CNetworkMonitorThread::SendSearch()
{
    // Cleared before the send: an opening told after it is answered by the next turn,
    // so a send that still found no interface open is made again then.
    m_interfaceOpened.store(false);
    SendNetworkSearchRequest();
}

void CNetworkMonitorThread::run()
{
    if (TakeStopRequest())
        return;
    // A facade that wakes the thread when it queues something lets it sleep until
    // then; whatever it queued before the wake was set is looked at on the first turn.
    IQvzNetworkController *facade = m_owner->Facade();
    const bool woken = facade && facade->SetQueueWake([this] { NotifyQueued(); });
    m_owner->SetMonitorToWake(this);
    m_queued.store(true);
    m_passClock.invalidate();
    m_passPending = false;
    qint64 intervalMs = 0;
    QElapsedTimer clock;
    while (!m_stop.load()) {
        bool send = false;
        if (m_restart.exchange(false)) {
            IQvzNetworkHost *host = m_owner->Host();
            intervalMs = MonitoringMs(host ? host->GetMonitoringTimeIntervalSlave() : 3);
            send = true;
        } else if (m_interfaceOpened.load()) {
            // The components start before the interface is chosen: the first search
            // found none open, and the next goes out now, not a whole cycle later.
            send = true;
        } else {
            RecvNetworkCtrlReply();
            m_passClock.restart();
            m_passPending = false;
            if (!clock.isValid() || clock.elapsed() >= intervalMs) {
                // In this order: the re-check asks only the switches the lost
                // detection has left in the agent list.
                unsigned bits = m_owner->DeleteConnectInfoListLostCntOver();
                bits |= m_owner->UpdateEventInfo();
                m_owner->SendNetworkUpdateEventNotify(bits, QStringLiteral("Retry Over."));
                send = true;
            }
        }
        if (send) {
            qCDebug(lcNetwork, "-> [Send] NetworkSearch Request ------------------------------------------>");
            SendSearch();
            clock.restart();
            m_replyClock.restart();
        }
        if (woken)
            SleepUntilDue(intervalMs - clock.elapsed());
        else
            SleepTakingReplies(QvzTiming::Ms(QvzTiming::MonitorTick));
    }
    if (woken)
        facade->SetQueueWake({});
    m_owner->SetMonitorToWake(nullptr);
    ClearStopRequest();
}

void CNetworkMonitorThread::SleepUntilDue(qint64 cycleLeftMs)
{
    // The flag is taken before the look: what is queued after it sets the flag again
    // and ends the sleep below (Wake() before the sleep ends it at once), so nothing
    // queued between the look and the sleep waits for the cycle's end. While replies
    // keep coming the thread holds the flag set itself and looks again a short tick
    // later, so a segment answering a search costs a few wakes, not one a reply; the
    // look that finds none clears it, and the next reply wakes the thread again.
    // Events and requests are not looked at here: any queued thing brings the next
    // collection pass, at most one a monitor tick, so the tree hears of a burst once.
    QElapsedTimer clock;
    clock.start();
    const qint64 tick = qMax(1, QvzTiming::Ms(QvzTiming::WorkerTick));
    const qint64 passGap = QvzTiming::Ms(QvzTiming::MonitorTick);
    while (!m_stop.load() && !m_restart.load() && !m_interfaceOpened.load()) {
        bool burst = false;
        if (m_queued.exchange(false)) {
            unsigned taken = 0;
            m_heldBits.fetch_or(TakeSearchReplies(&taken));
            m_passPending = true;
            burst = taken > 0;
        }
        qint64 wait = cycleLeftMs - clock.elapsed();
        // A notice runs out at its own time; a tick at least, should the pass fail to
        // end it (its queue's lock not had).
        const qint64 notice = m_owner->SearchRequestSenderDueMs();
        if (notice >= 0)
            wait = qMin(wait, qMax(notice, tick - clock.elapsed()));
        if (m_passPending)
            wait = qMin(wait, m_passClock.isValid() ? passGap - m_passClock.elapsed() : 0);
        if (wait <= 0)
            return;
        if (burst) {
            m_queued.store(true);
            wait = qMin(wait, tick);
        }
        SleepFor(SleepMs(wait));
    }
}

void CNetworkMonitorThread::SleepTakingReplies(int ms)
{
    // Every switch of the segment answers a search at once: the replies are taken
    // as they arrive rather than left to pile up until the monitor's tick, and the
    // tree hears of them on the tick, once. Between the bursts (a search sent, or
    // replies still coming, within a monitor tick) nothing arrives worth the wake:
    // the thread sleeps out its tick. Within a burst the look is a short tick after
    // replies came, and twice as long after each look that found none: a segment
    // that has answered costs a few wakes, not one every short tick until the
    // burst's end.
    QElapsedTimer clock;
    clock.start();
    const int tick = qMax(1, QvzTiming::Ms(QvzTiming::WorkerTick));
    const qint64 burst = QvzTiming::Ms(QvzTiming::MonitorTick);
    qint64 pause = tick;
    while (!m_stop.load() && !m_interfaceOpened.load()) {
        unsigned taken = 0;
        m_heldBits.fetch_or(TakeSearchReplies(&taken));
        if (taken > 0) {
            m_replyClock.restart();
            pause = tick;
        }
        const qint64 left = ms - clock.elapsed();
        if (left <= 0)
            return;
        const bool inBurst = m_replyClock.isValid() && m_replyClock.elapsed() < burst;
        SleepFor(static_cast<int>(inBurst ? qMin<qint64>(left, pause) : left));
        if (taken == 0)
            pause = qMin<qint64>(pause * 2, burst);
    }
}

unsigned CNetworkMonitorThread::TakeSearchReplies(unsigned *taken)
{
    IQvzNetworkController *facade = m_owner->Facade();
    if (!facade)
        return 0;
    // Drained while the facade hands out an entry; any other answer (none left, or a
    // fault) ends the drain, so a faulty facade cannot hold the thread here.
    // A segment answers a search at once: the tree is compared once the drain has
    // merged them all, not once a reply (which costs the square of the segment, and
    // meets the snapshot with the replies still queued missing).
    unsigned bits = 0;
    CNetworkManager::StReplyDrain drain;
    for (;;) {
        StSearchReply reply;
        memset(&reply, 0, sizeof reply);
        if (facade->GetSearchReply(&reply) != 0x50030000u)
            break;
        if (taken)
            ++*taken;
        qCDebug(lcNetwork, "<- [Recv] NetworkSearch Replay Mac:%s -----------",
                qPrintable(QVZCMN_ConvertMACAddress4Display(QByteArray(reinterpret_cast<const char *>(reply.mac), 6))));
        bits |= m_owner->MergeSearchReply(&reply, &drain);
    }
    return bits | m_owner->CompareMergedReplies(&drain);
}

int CNetworkMonitorThread::RecvNetworkCtrlReply()
{
    IQvzNetworkController *facade = m_owner->Facade();
    if (!facade)
        return 0;
    // Each queue is drained while the facade hands out an entry; any other answer (none
    // left, or a fault) ends the drain, so a faulty facade cannot hold the thread here.
    unsigned bits = m_heldBits.exchange(0) | TakeSearchReplies();

    QList<QByteArray> senders;
    const quint32 rc = facade->GetSearchRequestSenderList(&senders);
    if (rc != 2 && rc != 0x50050002u) {
        const unsigned senderBits = m_owner->UpdateSearchRequestRcvNotification(&senders);
        m_owner->SendNetworkUpdateEventNotify(senderBits, QStringLiteral("SearchRequestRecived"));
    }

    for (;;) {
        StEventData event;
        memset(&event, 0, sizeof event);
        if (facade->GetEventData(&event) != 0x50040000u)
            break;
        const QByteArray mac(reinterpret_cast<const char *>(event.mac), 6);
        qCDebug(lcNetwork, "<- [Recv] GetEventData Mac:%s Event:%d Port:%d-----------",
                qPrintable(QVZCMN_ConvertMACAddress4Display(mac)), static_cast<int>(event.eventNum),
                static_cast<int>(event.port));
        bits |= m_owner->UpdateEventInfo(mac, event.eventNum, event.port, event.value, event, QByteArray());
    }
    m_owner->SendNetworkUpdateEventNotify(bits, QStringLiteral("Network Search."));
    return 0;
}

// ---- Function-status poller ----

CUpdateFuncStatus::CUpdateFuncStatus(CNetworkManager *owner) : CQvzWorkerThread(nullptr), m_owner(owner) {}

int CUpdateFuncStatus::StartRequest()
{
    m_restart.store(true);
    if (!isRunning())
        start(QThread::InheritPriority);
    else
        Wake();
    return 0;
}

void CUpdateFuncStatus::run()
{
    if (TakeStopRequest())
        return;
    IQvzNetworkHost *host = m_owner->Host();
    qint64 intervalMs = 0;
    QElapsedTimer clock;
    while (!m_stop.load()) {
        // Nothing to poll until a switch is selected, while held idle by a batch
        // operation, or while the agent list is shown instead of the network view:
        // asleep until the selection change, the hold's end or the view's change
        // (CNetworkManager::NotifySelectionChange, NotifyHoldChange, NotifyDisplayChange)
        // wakes it.
        if (!host || m_owner->IsIdle()) {
            SleepUntilWoken();
            continue;
        }
        const QByteArray mac = m_owner->SelectedMac();
        if (mac.isEmpty() || !m_owner->IsGetAll(mac)) {
            SleepUntilWoken();
            continue;
        }
        if (m_restart.exchange(false)) {
            intervalMs = MonitoringMs(host->GetMonitoringTimeIntervalFuncStatus());
            qCDebug(lcNetwork, "** [Emit] UpdateFuncStatus *****");
            host->UpdateFuncStatus();
            clock.restart();
        } else if (intervalMs <= 0) {
            intervalMs = MonitoringMs(host->GetMonitoringTimeIntervalFuncStatus());
        } else if (clock.elapsed() >= intervalMs) {
            qCDebug(lcNetwork, "** [Emit] UpdateFuncStatus *****");
            host->UpdateFuncStatus();
            intervalMs = MonitoringMs(host->GetMonitoringTimeIntervalFuncStatus());
            clock.restart();
        }
        // Until the next poll; a selection change or a start wakes it sooner. An
        // interval of 0 is polling off: asleep until a start (a new interval) wakes it.
        if (intervalMs > 0)
            SleepFor(SleepMs(intervalMs - clock.elapsed()));
        else
            SleepUntilWoken();
    }
    ClearStopRequest();
}

// ---- Bandwidth-usage poller ----

CUpdateBandwidthUsage::CUpdateBandwidthUsage(CNetworkManager *owner) : CQvzWorkerThread(nullptr), m_owner(owner) {}

int CUpdateBandwidthUsage::StartRequest()
{
    m_restart.store(true);
    if (!isRunning())
        start(QThread::InheritPriority);
    else
        Wake();
    return 0;
}

int CUpdateBandwidthUsage::GetInfo(QByteArray mac, EModelType type)
{
    switch (type) {
    case MODELTYPE_SWITCH:
        if (CModelInfo *registry = m_owner->Registry())
            registry->GetSwDetailInfo_BandwidthUsage(&m_stop, &m_restart, mac);
        return 0;
    case MODELTYPE_DANTE:
    case MODELTYPE_ACCESS_POINT:
        return 0;
    default:
        return -1;
    }
}

void CUpdateBandwidthUsage::run()
{
    if (TakeStopRequest())
        return;
    IQvzNetworkHost *host = m_owner->Host();
    auto poll = [this]() {
        const QByteArray mac = m_owner->SelectedMac();
        CModelInfo *registry = m_owner->Registry();
        GetInfo(mac, registry ? registry->GetModelType(mac) : MODELTYPE_OTHER);
    };
    qint64 intervalMs = 0;
    QElapsedTimer clock;
    while (!m_stop.load()) {
        // As the function-status poller: asleep until a switch is selected, and while
        // held idle until the hold's end.
        if (!host || m_owner->IsIdle() || m_owner->SelectedMac().isEmpty()) {
            SleepUntilWoken();
            continue;
        }
        if (m_restart.exchange(false)) {
            const int seconds = host->GetMonitoringTimeIntervalBandwidthUsage();
            poll();
            intervalMs = MonitoringMs(seconds);
            clock.restart();
        } else if (intervalMs < 1) {
            intervalMs = MonitoringMs(host->GetMonitoringTimeIntervalBandwidthUsage());
        } else if (clock.elapsed() >= intervalMs) {
            poll();
            intervalMs = MonitoringMs(host->GetMonitoringTimeIntervalBandwidthUsage());
            clock.restart();
        }
        // Until the next poll; a selection change or a start wakes it sooner. An
        // interval of 0 is polling off: asleep until a start (a new interval) wakes it.
        if (intervalMs > 0)
            SleepFor(SleepMs(intervalMs - clock.elapsed()));
        else
            SleepUntilWoken();
    }
    ClearStopRequest();
}

// ---- Reaper ----

CNetmngThreadController::CNetmngThreadController(CNetworkManager *owner) : CQvzWorkerThread(nullptr), m_owner(owner)
{
    CQvzWorkerPool::Shared().AddEndListener(this);
}

CNetmngThreadController::~CNetmngThreadController()
{
    CQvzWorkerPool::Shared().RemoveEndListener(this);
}

int CNetmngThreadController::StartRequest()
{
    start(QThread::InheritPriority);
    return 0;
}

void CNetmngThreadController::run()
{
    const int tick = QvzTiming::Ms(QvzTiming::WorkerTick);
    while (!m_stop.load()) {
        m_owner->TerminateVlanInfoUpdateThread();
        m_owner->TerminateIpAddrUpdateThread();
        m_owner->TerminatePortInfoUpdateThread();
        m_owner->TerminatePortInfoGetThread();
        // Nothing to reap until a pass ends; passes that end together (a switch's
        // ports) are reaped together, a tick after the first.
        if (!SleepUntilWoken())
            break;
        SleepFor(tick, StopOnly);
    }
    ClearStopRequest();
}

// ---- Terminal-connection thread ----

CTermConnectUpdateThread::CTermConnectUpdateThread(CNetworkManager *owner, const StSearchReply &reply)
    : CQvzWorkerThread(nullptr), m_owner(owner), m_mac(reinterpret_cast<const char *>(reply.mac), WPC_MAC_LEN)
{
    SetSearchReply(reply);
}

int CTermConnectUpdateThread::StartRequest()
{
    // The owner's list mutex orders this with the stop and the force. A stop still
    // on its way to a pass that reads the switch is taken back: the agent is there
    // again, and the pass asked here follows that one.
    m_active.store(true);
    ClearStopRequest();
    m_force.store(true);
    StartInPool(CQvzWorkerPool::Back, static_cast<int>(m_delayMs.load()));
    return 0;
}

int CTermConnectUpdateThread::StopRequest()
{
    if (!m_active.exchange(false))
        return 0;
    // A pass still waiting is dropped; one reading the switch stops.
    return CQvzWorkerThread::StopRequest();
}

int CTermConnectUpdateThread::ForceUpdateRequest(unsigned delayMs)
{
    if (!m_active.load())
        return 0;
    m_delayMs.store(delayMs);
    m_force.store(true);
    // A pass already waiting serves this force; one reading the switch gives up
    // (it sees the force) and a new pass follows it after this delay.
    StartInPool(CQvzWorkerPool::Front, static_cast<int>(delayMs));
    return 0;
}

bool CTermConnectUpdateThread::IsHeld() const
{
    return m_owner->IsIdle();
}

int CTermConnectUpdateThread::SetSearchReply(const StSearchReply &reply)
{
    int used = WPC_SEARCH_PORT_MAX;
    while (used > 0 && IsZeroMac(reply.portMacs[used - 1]))
        --used;
    const size_t length = offsetof(StSearchReply, portMacs) + static_cast<size_t>(used) * WPC_MAC_LEN;
    m_reply = QByteArray(reinterpret_cast<const char *>(&reply), static_cast<int>(length));
    m_replyPortCount = reply.portCount;
    return 0;
}

StSearchReply CTermConnectUpdateThread::GetSearchReply() const
{
    StSearchReply reply;
    memset(&reply, 0, sizeof reply);
    memcpy(&reply, m_reply.constData(), static_cast<size_t>(m_reply.size()));
    reply.portCount = m_replyPortCount;
    return reply;
}

void CTermConnectUpdateThread::run()
{
    if (!m_stop.load()) {
        // A force from here on is served by a pass after this one.
        m_force.store(false);
        CModelInfo *registry = m_owner->Registry();
        const EModelType kind = registry ? registry->GetModelType(m_mac) : MODELTYPE_OTHER;
        if (kind == MODELTYPE_SWITCH || kind == MODELTYPE_ACCESS_POINT)
            m_owner->UpdateTermConnectInfo(&m_stop, &m_force, m_mac);
    }
    ClearStopRequest();
}

// ---- One-pass threads ----

CIpAddrUpdateThread::CIpAddrUpdateThread(CNetworkManager *owner, const QByteArray &mac)
    : CQvzWorkerThread(nullptr), m_owner(owner), m_mac(mac)
{
}

int CIpAddrUpdateThread::StartRequest()
{
    StartInPool();
    return 0;
}

void CIpAddrUpdateThread::run()
{
    if (!m_owner->IsIdle())
        GetConnectModelIpAddr();
    ClearStopRequest();
}

CPortInfoGetThread::CPortInfoGetThread(CNetworkManager *owner, const QByteArray &mac, const QList<unsigned> &ports)
    : CQvzWorkerThread(nullptr), m_owner(owner), m_mac(mac), m_ports(ports)
{
}

int CPortInfoGetThread::StartRequest()
{
    StartInPool();
    return 0;
}

void CPortInfoGetThread::run()
{
    if (!m_owner->IsIdle())
        GetPorInfoExtFunction();
    ClearStopRequest();
}

CPortInfoUpdateThread::CPortInfoUpdateThread(CNetworkManager *owner, const QByteArray &mac, unsigned port,
                                             unsigned char flags)
    : CQvzWorkerThread(nullptr), m_owner(owner), m_mac(mac), m_port(port), m_flags(flags)
{
}

int CPortInfoUpdateThread::StartRequest()
{
    StartInPool();
    return 0;
}

void CPortInfoUpdateThread::run()
{
    // Not held by the idle flag: the switch's own request policy holds the requests.
    GetPortInfo();
    ClearStopRequest();
}

CVlanInfoUpdateThread::CVlanInfoUpdateThread(CNetworkManager *owner, const QByteArray &mac, unsigned portCount)
    : CQvzWorkerThread(nullptr), m_owner(owner), m_mac(mac), m_portCount(portCount)
{
}

int CVlanInfoUpdateThread::StartRequest()
{
    StartInPool();
    return 0;
}

void CVlanInfoUpdateThread::run()
{
    if (!m_owner->IsIdle())
        GetVlanInfo();
    ClearStopRequest();
}

// ---- Dante clock status ----

CGetDanteClockStatusThread::CGetDanteClockStatusThread(CNetworkManager *owner) : CQvzWorkerThread(nullptr), m_owner(owner) {}

int CGetDanteClockStatusThread::StartRequest()
{
    if (isRunning())
        return 0;
    connect(this, &CGetDanteClockStatusThread::GetClockStatusSignal, this, &CGetDanteClockStatusThread::RequestPeriodic,
            Qt::DirectConnection);
    connect(this, &CGetDanteClockStatusThread::GetClockStatusForceSignal, this,
            &CGetDanteClockStatusThread::RequestForce, Qt::DirectConnection);
    start(QThread::InheritPriority);
    return 0;
}

int CGetDanteClockStatusThread::StopRequest()
{
    disconnect(this, &CGetDanteClockStatusThread::GetClockStatusSignal, this,
               &CGetDanteClockStatusThread::RequestPeriodic);
    disconnect(this, &CGetDanteClockStatusThread::GetClockStatusForceSignal, this,
               &CGetDanteClockStatusThread::RequestForce);
    return CQvzWorkerThread::StopRequest();
}

void CGetDanteClockStatusThread::RequestPeriodic()
{
    // Only the request that finds none pending wakes a thread asleep without one.
    if (!m_periodic.exchange(true))
        Wake();
}

void CGetDanteClockStatusThread::RequestForce()
{
    m_force.store(true);
    Wake();
}

bool CGetDanteClockStatusThread::ReadAll()
{
    CModelInfo *registry = m_owner->Registry();
    if (!registry)
        return false;
    QList<CCompareMatchInfo> tree;
    m_owner->GetCompareMatchInfoList(tree);
    QSet<QByteArray> asked;
    bool answered = false;
    for (const CCompareMatchInfo &row : qAsConst(tree)) {
        const QByteArray mac = row.GetMacAddr();
        if (asked.contains(mac) || registry->GetModelType(mac) != MODELTYPE_DANTE)
            continue;
        asked.insert(mac);
        // A device the Dante layer learned only after its switch's terminal pass had
        // no name read then (the pass saw no Dante device behind the port): it is
        // read now, once the device answers as a Dante device.
        CModelDataInfo record;
        registry->GetModelDataInfo(mac, record);
        if (record.GetDanteInfo().GetDeviceName().isEmpty())
            registry->StartDanteDevNameUpdateThread(mac);
        if (registry->GetClockStatus(mac, false) == 0)
            answered = true;
        if (m_stop.load())
            break;
    }
    return answered;
}

void CGetDanteClockStatusThread::run()
{
    IQvzNetworkHost *host = m_owner->Host();
    if (!host || !host->IsEnableDante()) {
        ClearStopRequest();
        return;
    }
    const int tick = QvzTiming::Ms(QvzTiming::WorkerTick);
    // The intervals run from the thread's start; intervalStart is the running one's
    // start on clock.
    QElapsedTimer clock;
    clock.start();
    qint64 intervalStart = 0;
    while (!m_stop.load()) {
        if (m_force.exchange(false)) {
            // A forced poll leaves a pending periodic request pending.
            qCDebug(lcNetwork, "Get Dante clock status via update button.");
            Poll(host);
            intervalStart = clock.elapsed();
        } else if (clock.elapsed() - intervalStart >= MonitoringMs(host->GetMonitoringTimeIntervalFuncStatus())) {
            // Every interval's end starts the next, polled or not, so a request is
            // served at the end of the interval running when it came; with the
            // interval at 0 that is the next tick.
            if (m_periodic.exchange(false)) {
                qCDebug(lcNetwork, "Obtain Dante clock status with periodic updates.");
                Poll(host);
            }
            intervalStart = clock.elapsed();
        }
        if (!m_periodic.load()) {
            // Nothing to read until a request: asleep until one wakes it (one that
            // came after the look above ends the sleep at once). The intervals ran
            // on meanwhile: the one running now began at the last of their ends.
            if (!SleepUntilWoken())
                break;
            const qint64 interval = MonitoringMs(host->GetMonitoringTimeIntervalFuncStatus());
            const qint64 now = clock.elapsed();
            if (interval > 0 && now - intervalStart >= interval)
                intervalStart = now - (now - intervalStart) % interval;
            continue;
        }
        // A request waits for the interval's end, a force waking it; the interval is
        // set in seconds, and a new one is seen within one.
        const qint64 rest = MonitoringMs(host->GetMonitoringTimeIntervalFuncStatus()) - (clock.elapsed() - intervalStart);
        SleepFor(static_cast<int>(qBound<qint64>(tick, rest, qMax(tick, MonitoringMs(1)))));
    }
    ClearStopRequest();
}

void CGetDanteClockStatusThread::Poll(IQvzNetworkHost *host)
{
    if (ReadAll()) {
        qCDebug(lcNetwork, "Tree update by acquiring Dante clock status.");
        host->NotifyDanteClockStatus();
    }
}
