#include "CModelInfoThreads.h"

#include "CModelInfo.h"
#include "common/QvzConvert.h"
#include "common/QvzFolders.h"
#include "common/QvzLog.h"
#include "common/QvzTiming.h"
#include "registry/QvzStackPort.h"

#include <QMutexLocker>
#include <QSet>

#include <algorithm>
#include <limits>

namespace {

int TickMs()
{
    return QvzTiming::Ms(QvzTiming::WorkerTick);
}

// How long a loop may sleep before its next pass is due: the rest of its period,
// never less than a tick (a period of 0 or one already over turns every tick).
int SleepUntilDueMs(qint64 period, const QElapsedTimer &timer)
{
    const qint64 rest = period - timer.elapsed();
    return static_cast<int>(qBound<qint64>(TickMs(), rest, std::numeric_limits<int>::max()));
}

// An interval set in seconds, in milliseconds of the (scalable) timing table.
qint64 IntervalMs(int seconds)
{
    return static_cast<qint64>(seconds) * QvzTiming::Ms(QvzTiming::MonitoringSecond);
}

} // namespace

// ---- Start and stop of the long-lived threads -----------------------------------------------

void CThreadRunGate::Attach(CQvzWorkerThread *thread)
{
    // Queued to the thread object's own thread (the registry's): the start owed to a
    // run that was returning is made there once that run has ended, and a deleted
    // thread object takes its pending call with it.
    QObject::connect(thread, &QThread::finished, thread, [this, thread]() { Ended(thread); }, Qt::QueuedConnection);
}

void CThreadRunGate::Start(CQvzWorkerThread *thread)
{
    QMutexLocker lock(&m_lock);
    if (m_leaving) {
        // The old run() has decided to end and is only returning; QThread::start()
        // would find it still running and do nothing, and waiting for it would hold
        // the caller (the window, at an interface change). Its end makes the start.
        m_again = true;
        return;
    }
    if (!thread->isRunning()) {
        m_again = false;
        thread->start(QThread::InheritPriority);
        return;
    }
    if (thread->IsStopRequested())
        m_again = true;
}

void CThreadRunGate::Stop(CQvzWorkerThread *thread)
{
    QMutexLocker lock(&m_lock);
    // The last request wins: a start still owed to a returning run is cancelled too.
    m_again = false;
    if (thread->isRunning() && !m_leaving)
        thread->RequestStop();
}

void CThreadRunGate::Ended(CQvzWorkerThread *thread)
{
    QMutexLocker lock(&m_lock);
    // Not leaving: a start after this end has begun a new run already (or this is
    // the end of a run that no gate decision ended).
    if (!m_leaving)
        return;
    m_leaving = false;
    if (!m_again)
        return;
    m_again = false;
    // finished() has been emitted: the run has returned, so this starts it again.
    thread->start(QThread::InheritPriority);
}

bool CThreadRunGate::Again(std::atomic<bool> &stop, std::atomic<bool> &restart, bool passPending)
{
    QMutexLocker lock(&m_lock);
    const bool stopped = stop.exchange(false);
    if (m_again || (passPending && !stopped && restart.load())) {
        m_again = false;
        restart = true;
        return true;
    }
    m_leaving = true;
    return false;
}

// ---- Controller ---------------------------------------------------------------------------

CModelThreadController::CModelThreadController(CModelInfo *owner) : CQvzWorkerThread(nullptr), m_owner(owner)
{
    CQvzWorkerPool::Shared().AddEndListener(this);
}

CModelThreadController::~CModelThreadController()
{
    CQvzWorkerPool::Shared().RemoveEndListener(this);
}

int CModelThreadController::StartRequest()
{
    start(QThread::InheritPriority);
    return 0;
}

void CModelThreadController::run()
{
    while (!m_stop.load()) {
        m_owner->TerminateDanteMakerUpdateThread();
        m_owner->TerminateDanteDevNameUpdateThread();
        m_owner->TerminatePoEPortSupplyAllStartThread();
        // Nothing to reap until a pass ends; passes that end together are reaped
        // together, a tick after the first.
        if (!SleepUntilWoken())
            break;
        SleepFor(TickMs(), StopOnly);
    }
    ClearStopRequest();
}

// ---- All-update thread ----------------------------------------------------------------------

CModelInfoAllUpdateThread::CModelInfoAllUpdateThread(CModelInfo *owner) : CQvzWorkerThread(nullptr), m_owner(owner)
{
    m_gate.Attach(this);
}

int CModelInfoAllUpdateThread::StartRequest()
{
    m_restart = true;
    m_gate.Start(this);
    Wake();
    return 0;
}

int CModelInfoAllUpdateThread::StopRequest()
{
    m_gate.Stop(this);
    return 0;
}

void CModelInfoAllUpdateThread::run()
{
    do
        RunLoop();
    while (m_gate.Again(m_stop, m_restart));
}

void CModelInfoAllUpdateThread::RunLoop()
{
    if (m_stop.load())
        return;
    IQvzRegistryHost *host = m_owner->Host();
    auto interval = [host]() { return host ? IntervalMs(host->GetMonitoringTimeIntervalTerminalInfo()) : 0; };
    qint64 period = interval();
    QElapsedTimer timer;
    timer.start();
    for (;;) {
        if (!m_owner->IsIdle()) {
            if (m_restart.exchange(false)) {
                period = interval();
                timer.restart();
            } else if (timer.elapsed() >= period) {
                QList<CConnectInfo> links;
                if (IQvzRegistryNetworkManager *network = m_owner->Network())
                    network->GetConnectInfoList(links);
                GetModelInfoAllUpdate2nd(links);
                timer.restart();
            }
        }
        if (m_stop.load())
            break;
        // Until the next pass is due; a start wakes it. Held idle, until the hold
        // ends (CModelInfo::NotifyHoldChange) or a start.
        if (m_owner->IsIdle())
            SleepUntilWoken();
        else
            SleepFor(SleepUntilDueMs(period, timer));
    }
}

int CModelInfoAllUpdateThread::GetModelInfoAllUpdate2nd(const QList<CConnectInfo> &links)
{
    IQvzRegistryNetworkManager *network = m_owner->Network();
    QSet<QByteArray> done;
    for (const CConnectInfo &link : links) {
        if (m_stop.load() || m_restart.load())
            return -1;
        const QByteArray device = link.GetMacAddr();
        if (done.contains(device))
            continue;
        done.insert(device);
        if (network)
            network->UpdateTermConnectInfo_UpdateMacAddr(&m_stop, &m_restart, device);
        m_owner->SetModelUpdateTime(link.GetParentMacAddr());
    }
    return 0;
}

// ---- Common-information thread ----------------------------------------------------------------

CModelFoundRead::CModelFoundRead(CModelCmnInfoUpdateThread *reads) : CQvzWorkerThread(nullptr), m_reads(reads) {}

void CModelFoundRead::Begin()
{
    // Started by the first device handed to it, it runs until the run of the thread
    // that hands them ends; meanwhile a device handed wakes it.
    if (!isRunning())
        start(QThread::InheritPriority);
    else
        Wake();
}

void CModelFoundRead::run()
{
    while (!m_stop.load()) {
        if (!m_reads->RunFoundRead(this, &m_stop) && !SleepUntilWoken())
            break;
    }
    ClearStopRequest();
}

CModelCmnInfoUpdateThread::CModelCmnInfoUpdateThread(CModelInfo *owner) : CQvzWorkerThread(nullptr), m_owner(owner)
{
    m_gate.Attach(this);
    for (StFoundReader &reader : m_readers)
        reader.read = new CModelFoundRead(this);
}

CModelCmnInfoUpdateThread::~CModelCmnInfoUpdateThread()
{
    // At rest already: the run that started them waited for them before it ended.
    for (StFoundReader &reader : m_readers)
        QvzRetireWorker(reader.read, 0);
}

int CModelCmnInfoUpdateThread::StartRequest()
{
    m_restart = true;
    m_gate.Start(this);
    Wake();
    return 0;
}

int CModelCmnInfoUpdateThread::StopRequest()
{
    m_gate.Stop(this);
    return 0;
}

int CModelCmnInfoUpdateThread::ForceExec()
{
    // Kept while the thread is stopped: its next run makes the pass first.
    m_force = true;
    Wake();
    return 0;
}

int CModelCmnInfoUpdateThread::QueueFoundReads(const QList<QByteArray> &macs)
{
    bool added = false;
    {
        QMutexLocker lock(&m_foundLock);
        for (const QByteArray &mac : macs) {
            if (m_foundSet.contains(mac))
                continue;
            m_foundSet.insert(mac);
            m_found.append(mac);
            added = true;
        }
    }
    if (added)
        Wake();
    return 0;
}

bool CModelCmnInfoUpdateThread::FoundReadDue()
{
    QMutexLocker lock(&m_foundLock);
    if (m_found.isEmpty())
        return false;
    for (const StFoundReader &reader : m_readers) {
        if (!reader.busy)
            return true;
    }
    return false;
}

bool CModelCmnInfoUpdateThread::BeginFoundRead(StTreeView *view)
{
    while (!m_stop.load()) {
        StFoundReader *free = nullptr;
        QByteArray mac;
        {
            QMutexLocker lock(&m_foundLock);
            for (StFoundReader &reader : m_readers) {
                if (!reader.busy) {
                    free = &reader;
                    break;
                }
            }
            if (!free || m_found.isEmpty())
                return false;
            mac = m_found.takeFirst();
            m_foundSet.remove(mac);
        }
        if (!IsConnectedMac(mac, view))
            continue;
        {
            // Only this thread makes a reader busy; the reader alone makes it free.
            QMutexLocker lock(&m_foundLock);
            free->mac = mac;
            free->busy = true;
        }
        free->read->Begin();
        return true;
    }
    return false;
}

bool CModelCmnInfoUpdateThread::RunFoundRead(CModelFoundRead *read, std::atomic<bool> *stop)
{
    StFoundReader *reader = nullptr;
    QByteArray mac;
    {
        QMutexLocker lock(&m_foundLock);
        for (StFoundReader &each : m_readers) {
            if (each.read == read)
                reader = &each;
        }
        if (!reader || !reader->busy)
            return false;
        mac = reader->mac;
    }
    // A read that would begin while the monitor is held, or once its reader was asked
    // to stop, leaves its device first in line for the hold's end or the next run.
    const bool held = m_owner->IsIdle() || stop->load();
    if (!held)
        ReadCmnInfo(mac, stop, nullptr);
    {
        QMutexLocker lock(&m_foundLock);
        if (held)
            RequeueFirstLocked(mac);
        reader->busy = false;
        reader->mac.clear();
    }
    Wake();
    return true;
}

void CModelCmnInfoUpdateThread::RequeueFirstLocked(const QByteArray &mac)
{
    if (m_foundSet.contains(mac))
        return;
    m_foundSet.insert(mac);
    m_found.prepend(mac);
}

void CModelCmnInfoUpdateThread::StopFoundReads()
{
    for (StFoundReader &reader : m_readers) {
        // A read under way is cut short between two requests, so its reader ends
        // within one request's attempts; it is waited for, as it reads this thread's
        // state to its end.
        while (!reader.read->StopAndWait(QvzTiming::StopWaitMs())) {
        }
        // Still busy: handed a device it never began to read. The device waits for
        // the next run, first as it was.
        QMutexLocker lock(&m_foundLock);
        if (reader.busy)
            RequeueFirstLocked(reader.mac);
        reader.busy = false;
        reader.mac.clear();
    }
}

int CModelCmnInfoUpdateThread::ReadInterval() const
{
    IQvzRegistryHost *host = m_owner->Host();
    return host ? host->GetMonitoringTimeIntervalFuncStatus() : 0;
}

void CModelCmnInfoUpdateThread::run()
{
    do {
        RunLoop();
        StopFoundReads();
    } while (m_gate.Again(m_stop, m_restart));
}

void CModelCmnInfoUpdateThread::RunLoop()
{
    if (m_stop.load())
        return;
    QElapsedTimer timer;
    timer.start();
    m_restart = true;
    qint64 period = IntervalMs(ReadInterval());
    // Since the last read of a device found again began; the first of a burst begins
    // at once.
    QElapsedTimer sinceFound;
    StTreeView foundView;
    for (;;) {
        const qint64 spacing = QvzTiming::Ms(QvzTiming::FoundReadSpacing);
        if (!m_owner->IsIdle()) {
            if (!m_force.load() && m_owner->SelectedMac().isEmpty() && !FoundReadDue()) {
                // Nothing to poll until a switch is selected: asleep until the selection
                // change, a force, a device found again, a read of one ending, a start
                // or the stop wakes it. A selected switch is polled one interval after
                // it was selected, at the interval then set.
                if (!SleepUntilWoken())
                    break;
                m_restart = true;
                timer.restart();
                continue;
            }
            if (m_restart.exchange(false))
                period = IntervalMs(ReadInterval());
            // Taken as the pass begins: a force asked while it runs gets a pass of its own.
            if (m_force.exchange(false)) {
                QList<CModelDataInfo> records;
                m_owner->GetModelDataInfoList(records);
                std::stable_sort(records.begin(), records.end(), [](const CModelDataInfo &a, const CModelDataInfo &b) {
                    return a.GetMacAddr() < b.GetMacAddr();
                });
                StTreeView view;
                for (const CModelDataInfo &record : qAsConst(records)) {
                    if (m_stop.load())
                        break;
                    if (IsConnectedMac(record.GetMacAddr(), &view))
                        GetCmnInfo1st(record.GetMacAddr());
                }
            } else if (timer.elapsed() >= period) {
                timer.restart();
                if (period > 0) {
                    IQvzRegistryHost *host = m_owner->Host();
                    const QByteArray mac = m_owner->SelectedMac();
                    if (IsGetAll(host ? host->GetDispStatus() : 0, mac))
                        GetCmnInfo1st(mac);
                }
                period = IntervalMs(ReadInterval());
            }
            // One read of a device found again begins per turn, when a reader is free
            // and the spacing since the last began has passed; the reads run beside
            // this loop, so the selected switch's poll goes on between them. None
            // begins during a forced pass. One no longer connected when its turn comes
            // is dropped; it is queued again when it is found again.
            if (!m_force.load() && (!sinceFound.isValid() || sinceFound.elapsed() >= spacing)) {
                if (BeginFoundRead(&foundView))
                    sinceFound.start();
            }
        }
        if (m_stop.load())
            break;
        // Until the next pass is due; a start, a force, a device found again, a read of
        // one ending or a new selection wakes it. Held idle, or with an interval of 0
        // (polling off) and no device found again to read, until it is woken: by the
        // hold's end, a new interval (CModelInfo::NotifyFuncStatusIntervalChange), a
        // start, a force, a device found again, a read ending or a new selection. A
        // force waits for the hold's end.
        const bool foundDue = FoundReadDue();
        const qint64 foundRest =
            foundDue && sinceFound.isValid() ? qMax<qint64>(0, spacing - sinceFound.elapsed()) : 0;
        if (m_owner->IsIdle() || (period <= 0 && !m_force.load() && !foundDue))
            SleepUntilWoken();
        else if (m_force.load())
            SleepFor(TickMs());
        else if (period <= 0)
            SleepFor(static_cast<int>(foundRest));
        else
            SleepFor(foundDue ? static_cast<int>(qMin<qint64>(foundRest, SleepUntilDueMs(period, timer)))
                              : SleepUntilDueMs(period, timer));
    }
}

bool CModelCmnInfoUpdateThread::IsConnectedMac(const QByteArray &mac, StTreeView *view)
{
    IQvzRegistryHost *host = m_owner->Host();
    IQvzRegistryNetworkManager *network = m_owner->Network();
    QList<CCompareMatchInfo> rows;
    if (network)
        network->GetCompareMatchInfoList(rows);
    // The held copy shares its nodes with the tree's list until the tree changes.
    const bool same = rows.size() == view->rows.size()
        && (rows.isEmpty() || &rows.at(0) == &view->rows.at(0));
    if (!view->read || !same) {
        view->read = true;
        view->rows = rows;
        view->nearest = host ? host->GetMACAddressNearestDeviceOwn() : QByteArray();
        view->present.clear();
        view->present.reserve(rows.size());
        for (const CCompareMatchInfo &row : qAsConst(rows)) {
            bool &notLacking = view->present[row.GetMacAddr()];
            notLacking = notLacking || row.GetStatusFlg() != NETWORK_STATUS_LACK;
        }
    }
    if (!view->nearest.isEmpty() && view->nearest == mac)
        return true;
    const auto it = view->present.constFind(mac);
    if (it == view->present.constEnd())
        return false;
    return !m_owner->GetSnapShotEnable(mac) || it.value();
}

int CModelCmnInfoUpdateThread::GetCmnInfo1st(const QByteArray &mac)
{
    return ReadCmnInfo(mac, &m_stop, &m_restart);
}

int CModelCmnInfoUpdateThread::ReadCmnInfo(const QByteArray &mac, const std::atomic<bool> *stop,
                                           const std::atomic<bool> *restart)
{
    if (!QVZCMN_IsEnableMacAddress(mac))
        return -1;
    switch (m_owner->GetModelType(mac)) {
    case MODELTYPE_SWITCH:
    case MODELTYPE_ACCESS_POINT:
        return m_owner->GetSwCommonInfo(stop, restart, mac);
    case MODELTYPE_DANTE:
        return m_owner->GetDanteCommonInfo(stop, restart, mac);
    default:
        return 0;
    }
}

// ---- Detail-information thread ------------------------------------------------------------------

CModelDetailInfoUpdateThread::CModelDetailInfoUpdateThread(CModelInfo *owner) : CQvzWorkerThread(nullptr), m_owner(owner)
{
    m_gate.Attach(this);
}

int CModelDetailInfoUpdateThread::StartRequest()
{
    m_restart = true;
    m_gate.Start(this);
    Wake();
    return 0;
}

int CModelDetailInfoUpdateThread::StopRequest()
{
    m_gate.Stop(this);
    return 0;
}

int CModelDetailInfoUpdateThread::ForceUpdateRequest()
{
    if (!isRunning())
        return -1;
    m_force = true;
    Wake();
    return 0;
}

int CModelDetailInfoUpdateThread::ReadInterval() const
{
    IQvzRegistryHost *host = m_owner->Host();
    return host ? host->GetMonitoringTimeIntervalFuncStatus() : 0;
}

void CModelDetailInfoUpdateThread::run()
{
    do
        RunLoop();
    while (m_gate.Again(m_stop, m_restart));
}

void CModelDetailInfoUpdateThread::RunLoop()
{
    if (m_stop.load())
        return;
    QByteArray target;
    EModelType kind = MODELTYPE_OTHER;
    qint64 period = 0;
    QElapsedTimer timer;
    timer.start();
    for (;;) {
        if (!m_owner->IsIdle()) {
            if (m_restart.exchange(false)) {
                target = m_owner->SelectedMac();
                kind = m_owner->GetModelType(target);
                const int seconds = ReadInterval();
                m_owner->SetDanteTrafficClearFlg(false);
                GetDetailInfo(target, kind, true);
                period = IntervalMs(seconds);
                timer.restart();
            } else if (kind == MODELTYPE_DANTE || m_force.load()) {
                if (period <= 0) {
                    // Off until a new interval wakes it.
                    period = IntervalMs(ReadInterval());
                } else if (timer.elapsed() >= period || m_force.load()) {
                    // Taken as the pass begins: a force asked while it runs gets a pass of its own.
                    m_force = false;
                    GetDetailInfo(target, kind, false);
                    period = IntervalMs(ReadInterval());
                    timer.restart();
                }
            }
        }
        if (m_stop.load())
            break;
        // A Dante device is read again at every interval's end; any other device only
        // when forced or restarted, which wake the sleep. Held idle, or with an
        // interval of 0 (polling off), it sleeps until it is woken: by the hold's end
        // (CModelInfo::NotifyHoldChange), a new interval, a start or a force.
        if (m_owner->IsIdle() || period <= 0 || !(kind == MODELTYPE_DANTE || m_force.load())) {
            if (!SleepUntilWoken())
                break;
        } else if (m_force.load()) {
            SleepFor(TickMs());
        } else {
            SleepFor(SleepUntilDueMs(period, timer));
        }
    }
}

int CModelDetailInfoUpdateThread::GetDetailInfo(const QByteArray &mac, EModelType kind, bool first)
{
    switch (kind) {
    case MODELTYPE_ACCESS_POINT:
        m_owner->GetWlapDetailInfo(&m_stop, &m_restart, mac);
        return 0;
    case MODELTYPE_SWITCH:
        m_owner->GetSwDetailInfo(&m_stop, &m_restart, mac);
        return 0;
    case MODELTYPE_DANTE:
        if (first)
            m_owner->GetDanteDetailInfo(&m_stop, &m_restart, mac);
        else
            m_owner->GetDanteDetailInfo2nd(&m_stop, &m_restart, mac);
        return 0;
    default:
        return -1;
    }
}

// ---- Connect-model thread ------------------------------------------------------------------------

CModelConnectModelUpdateThread::CModelConnectModelUpdateThread(CModelInfo *owner)
    : CQvzWorkerThread(nullptr), m_owner(owner)
{
    m_gate.Attach(this);
}

int CModelConnectModelUpdateThread::StartRequest(const QByteArray &mac)
{
    {
        QMutexLocker lock(&m_macLock);
        m_mac = mac;
    }
    m_restart = true;
    m_gate.Start(this);
    return 0;
}

int CModelConnectModelUpdateThread::StopRequest()
{
    m_gate.Stop(this);
    return 0;
}

void CModelConnectModelUpdateThread::run()
{
    // A request that came after the last pass's look at the restart flag is a new pass.
    do
        RunLoop();
    while (m_gate.Again(m_stop, m_restart, true));
}

void CModelConnectModelUpdateThread::RunLoop()
{
    if (m_stop.load())
        return;
    for (;;) {
        if (m_owner->IsIdle()) {
            // Until the hold ends (CModelInfo::NotifyHoldChange) or the stop.
            if (!SleepUntilWoken())
                break;
            continue;
        }
        m_restart = false;
        QByteArray mac;
        QList<CConnectInfo> links;
        GetConnectModelUpdate1st(&mac, &links);
        GetConnectModelUpdate2nd(mac, links);
        if (m_stop.load() || !m_restart.load())
            break;
        SleepFor(TickMs());
    }
}

int CModelConnectModelUpdateThread::GetConnectModelUpdate1st(QByteArray *mac, QList<CConnectInfo> *links)
{
    {
        QMutexLocker lock(&m_macLock);
        *mac = m_mac;
    }
    if (IQvzRegistryNetworkManager *network = m_owner->Network())
        network->GetConnectInfo(*mac, *links);
    return 0;
}

int CModelConnectModelUpdateThread::GetConnectModelUpdate2nd(const QByteArray &mac, const QList<CConnectInfo> &links)
{
    GetConnectModelUpdate2ndDetailInfo(mac, links);
    return 0;
}

int CModelConnectModelUpdateThread::GetConnectModelUpdate2ndDetailInfo(const QByteArray &mac,
                                                                       const QList<CConnectInfo> &links)
{
    if (links.isEmpty())
        return -1;
    IQvzRegistryNetworkManager *network = m_owner->Network();
    for (const CConnectInfo &link : links) {
        if (m_stop.load() || m_restart.load())
            return -1;
        const QByteArray device = link.GetMacAddr();
        switch (m_owner->GetModelType(device)) {
        case MODELTYPE_SWITCH:
            m_owner->GetSwCommonInfo(&m_stop, &m_restart, device);
            m_owner->GetSwDetailInfo(&m_stop, &m_restart, device);
            if (network)
                network->UpdateTermConnectInfo(&m_stop, &m_restart, mac);
            break;
        case MODELTYPE_DANTE:
            m_owner->GetDanteCommonInfo(&m_stop, &m_restart, device);
            m_owner->GetDanteDetailInfo(&m_stop, &m_restart, device);
            break;
        default:
            break;
        }
    }
    return 0;
}

// ---- PoE supply start thread ---------------------------------------------------------------------

CPoEPortSupplyAllStartThread::CPoEPortSupplyAllStartThread(CModelInfo *owner, const QByteArray &mac)
    : CQvzWorkerThread(nullptr), m_owner(owner), m_mac(mac) {}

int CPoEPortSupplyAllStartThread::StartRequest()
{
    StartInPool();
    return 0;
}

int CPoEPortSupplyAllStartThread::StopRequest()
{
    // Whether it runs or not: a pass about to begin does not begin, and one still
    // queued is dropped.
    RequestStop();
    return CQvzWorkerThread::StopRequest();
}

void CPoEPortSupplyAllStartThread::run()
{
    if (m_owner->IsIdle())
        return;
    CModelDataInfo record;
    m_owner->GetModelDataInfo(m_mac, record);
    const unsigned portCount = record.GetPortCnt();
    const bool stacked = record.GetStackNo() != 0;
    const CAddDeviceInfoManager *catalog = CAddDeviceInfoManager::getInstance();
    const EModelNameType type = catalog->getModelNameType(record.GetModelName());
    if (!catalog->isPoeTabVisible(type))
        return;
    unsigned char raw[6];
    if (QVZCMN_ChgMacAddrStrToChar(m_mac, raw) != 0)
        return;
    IQvzNetworkController *facade = m_owner->Facade();
    if (!facade)
        return;
    QList<unsigned> sizes;
    QList<unsigned> ends;
    if (stacked)
        QVZCMN_CalcPortSizeStack_MDI(&record, sizes, ends);
    for (unsigned i = 1; i <= portCount; ++i) {
        if (m_stop.load())
            return;
        const unsigned port = stacked ? QVZCMN_ChgPortNumStack(i, sizes, ends) : i;
        if (catalog->isEnablePoePausePort(type, port))
            facade->SetPoeSupply(raw, static_cast<int>(port), 0);
    }
}

// ---- Dante-name thread ---------------------------------------------------------------------------

CDanteDevNameUpdateThread::CDanteDevNameUpdateThread(CModelInfo *owner, const QByteArray &mac)
    : CQvzWorkerThread(nullptr), m_owner(owner), m_mac(mac) {}

QByteArray CDanteDevNameUpdateThread::GetMacAddr() const
{
    QMutexLocker lock(&m_macLock);
    return m_mac;
}

int CDanteDevNameUpdateThread::SetMacAddr(const QByteArray &mac)
{
    QMutexLocker lock(&m_macLock);
    m_mac = mac;
    return 0;
}

int CDanteDevNameUpdateThread::StartRequest()
{
    StartInPool();
    return 0;
}

void CDanteDevNameUpdateThread::run()
{
    const QByteArray mac = GetMacAddr();
    unsigned char raw[6];
    IQvzNetworkController *facade = m_owner->Facade();
    if (!facade || QVZCMN_ChgMacAddrStrToChar(mac, raw) != 0)
        return;
    IQvzRegistryNetworkManager *network = m_owner->Network();
    CModelDataInfo record;
    m_owner->GetModelDataInfo(mac, record);
    CModelLabelInfo label;
    m_owner->GetModelLabelInfo(mac, label);
    const CDanteInfo dante = record.GetDanteInfo();
    const QString ouiMaker = m_owner->GetOuiFileDataMaker(mac);
    const bool makerDefault = label.GetModelMaker().isEmpty() || label.GetModelMaker() == ouiMaker;

    std::string name;
    const quint32 rc = facade->GetDanteDeviceName(raw, &name);
    if (rc != 0) {
        qCDebug(lcRegistry, "[ERR][%s][%d] GetDanteDeviceName Failed. (code:0x%08X)", "run", __LINE__, rc);
        return;
    }
    const QString danteName = QString::fromStdString(name);

    if (record.GetModelTypeDante()) {
        bool makerStepRan = false;
        if ((makerDefault || dante.GetProductType().isEmpty()) && !m_stop.load()) {
            std::string manufacturer;
            std::string product;
            const quint32 makerRc = facade->GetDanteManufacturerName(raw, &manufacturer, &product);
            if (makerRc == 0) {
                if (makerDefault)
                    m_owner->ChangeModelMaker(mac, QString::fromStdString(manufacturer));
                if (dante.GetProductType().isEmpty())
                    m_owner->SetDanteProductType(mac, QString::fromStdString(product));
            } else {
                qCDebug(lcRegistry, "[ERR][%s][%d] GetDanteManufacturerName Failed. (code:0x%08X)", "run", __LINE__,
                        makerRc);
            }
            makerStepRan = true;
        }
        if (dante.GetDeviceName() != danteName) {
            m_owner->SetModelDataModelName(mac, danteName);
            m_owner->SetDanteDeviceName(mac, danteName);
            if (network)
                network->SetFindDanteFlg(true);
        } else if (makerStepRan && network) {
            network->SetFindDanteFlg(true);
        }
        return;
    }

    std::string manufacturer;
    std::string product;
    quint32 makerRc = 0xFFFFFFFFu;
    // A stop between the two requests: the name read is kept, the maker is not asked.
    if (!m_stop.load()) {
        makerRc = facade->GetDanteManufacturerName(raw, &manufacturer, &product);
        if (makerRc != 0)
            qCDebug(lcRegistry, "[ERR][%s][%d] GetDanteManufacturerName Failed. (code:0x%08X)", "run", __LINE__,
                    makerRc);
    }
    m_owner->SetModelDataModelName(mac, danteName);
    m_owner->SetDanteDeviceName(mac, danteName);
    if (makerRc == 0) {
        const QString productName = QString::fromStdString(product);
        m_owner->SetDanteProductType(mac, productName);
        if (label.GetModelName().isEmpty())
            m_owner->ChangeModelName(mac, productName);
        if (makerDefault)
            m_owner->ChangeModelMaker(mac, QString::fromStdString(manufacturer));
    }
    if (network)
        network->SetFindDanteFlg(true);
}

// ---- Dante-maker thread ----------------------------------------------------------------------------

CDanteMakerUpdateThread::CDanteMakerUpdateThread(CModelInfo *, const QByteArray &mac) : CQvzWorkerThread(nullptr), m_mac(mac)
{
}

QByteArray CDanteMakerUpdateThread::GetMacAddr() const
{
    QMutexLocker lock(&m_macLock);
    return m_mac;
}

int CDanteMakerUpdateThread::SetMacAddr(const QByteArray &mac)
{
    QMutexLocker lock(&m_macLock);
    m_mac = mac;
    return 0;
}

int CDanteMakerUpdateThread::StartRequest()
{
    StartInPool();
    return 0;
}

