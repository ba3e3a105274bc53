// The network model's store and lifecycle: lists, mutexes, thread control, reads,
// the notification hub, the event-list glue and the other managers' search requests.

#include "CNetworkManager.h"

#include "CNetworkEventContext.h"
#include "CNetworkThreads.h"
#include "CSnapshot.h"
#include "NeighbourListing.h"

#include "common/QvzLocalTime.h"
#include "common/QvzConvert.h"
#include "common/QvzFolders.h"
#include "common/QvzLog.h"
#include "common/QvzTiming.h"
#include "events/ENetworkEventNum.h"
#include "registry/CKeepAliveStateManager.h"
#include "registry/CModelInfo.h"

#include <QDateTime>
#include <QMutexLocker>

#include <type_traits>

// End sets this before it sends the first stop request. It is atomic so that threads can read it
// without a lock.
std::atomic<bool> bAppFinishRequest{false};

namespace {

// The values are single bits and are combined with OR. A flags value of 5, for example, is
// kNetworkState plus kHistory and makes SendNetworkUpdateEventNotify call the host twice, once for
// each.
constexpr unsigned kNetworkState = 1;
constexpr unsigned kCautions = 2;
constexpr unsigned kHistory = 4;
constexpr unsigned kDante = 8;

// More senders than this in the map are not tracked: a flood of forged search
// requests must not grow the map (and the caution list) without bound.
constexpr int kMaxSearchRequestSenders = 64;

// The destructor's end of a thread still held: logged, stopped, deleted once ended
// (one that does not end in time is left running and deleted when it finishes).
template <typename Thread>
void DestroyHeldThread(Thread *&thread, int line)
{
    if (!thread)
        return;
    // A thread still held at this point was not reaped by the IsFinish calls. The line number
    // comes from the destructor, so the log tells which member or list held it.
    qCDebug(lcNetwork, "****** !!!!! [CNetworkManager] Destructor Memory leak Guard. Line:%d !!!!! *****", line);
    QvzRetireWorker(thread, QvzTiming::StopWaitMs());
}

// Deletes the ended threads of a list (the caller holds its mutex); true when none runs.
template <typename Thread>
bool ReapList(QList<Thread *> &list, bool stopRunning)
{
    bool noneRunning = true;
    // The iterator moves on in just one of two ways: erase returns the next position, or ++it
    // steps past a running thread. Doing both would skip an entry.
    for (auto it = list.begin(); it != list.end();) {
        Thread *thread = *it;
        if (QvzDeleteFinishedWorker(thread)) {
            it = list.erase(it);
            continue;
        }
        noneRunning = false;
        // The request is repeated on each poll, so a worker added after End is also asked to stop
        // the next time its list is checked.
        if (stopRunning)
            thread->StopRequest();
        ++it;
    }
    return noneRunning;
}

// Whether a MAC may be an other manager: six bytes, not a group address, not zero.
bool IsIndividualMac(const QByteArray &mac)
{
    // The length comes first because at(0) below needs at least one byte.
    if (mac.size() != 6)
        return false;
    // The lowest bit of the first byte marks a group address: 01 and FF at the front are refused,
    // 00 and 02 pass.
    if (static_cast<quint8>(mac.at(0)) & 0x01)
        return false;
    return mac != QByteArray(6, '\0');
}

} // namespace

CNetworkManager::CNetworkManager(IQvzNetworkHost *host, QObject *parent, const QString &historyFolder)
    : CNetworkManager(host, StNetworkCollaborators(), parent, historyFolder)
{
}

// The parent is ignored and QObject gets a null one, so no Qt parent deletes the manager; whoever
// creates it must. Members are built in the order of their declaration, so m_eventContext has to
// be declared before m_eventStore, which receives its pointer, and before m_eventHandlers.
CNetworkManager::CNetworkManager(IQvzNetworkHost *host, const StNetworkCollaborators &with, QObject * /*parent*/,
                                 const QString &historyFolder)
    : QObject(nullptr),
      m_host(host),
      m_eventContext(new CNetworkEventContext(this)),
      m_eventStore(m_eventContext.get(), historyFolder),
      m_eventHandlers(&m_eventStore, m_eventContext.get())
{
    SetCollaborators(with);
    StNeighbourSource system;
    system.interfaceListing = [](QStringList *lines) { return QvzNeighbourListing::InterfaceListing(lines); };
    system.arpListing = [](QStringList *lines) { return QvzNeighbourListing::ArpListing(lines); };
    // The source is kept as a shared pointer to a const object. SetNeighbourSource swaps in a
    // whole new object, so a thread that still holds the old one can finish with it unchanged.
    m_neighbourSource = std::make_shared<const StNeighbourSource>(std::move(system));

    // The history is read at once, before any thread that may append to it exists.
    m_eventStore.ReadHistoryFile();

    // The threads are created here, but their start requests come later: from Start for the
    // monitor, the controller and the Dante clock, and from the two Notify switches for function
    // status and bandwidth.
    m_monitorThread = new CNetworkMonitorThread(this);
    m_threadController = new CNetmngThreadController(this);
    m_funcStatusThread = new CUpdateFuncStatus(this);
    m_bandwidthThread = new CUpdateBandwidthUsage(this);
    m_danteClockThread = new CGetDanteClockStatusThread(this);
}

CNetworkManager::~CNetworkManager()
{
    DestroyHeldThread(m_monitorThread, __LINE__);
    auto destroyList = [](auto &list, QMutex &mutex, int line) {
        std::remove_reference_t<decltype(list)> held;
        {
            QMutexLocker lock(&mutex);
            // The list is emptied under its mutex, and the threads are stopped after the mutex is
            // released. Waiting with it held could deadlock with a worker that needs the same
            // mutex in order to end.
            held.swap(list);
        }
        for (auto *thread : held)
            DestroyHeldThread(thread, line);
    };
    destroyList(VlanInfoUpdateThreadList, m_vlanThreadMutex, __LINE__);
    {
        QMutexLocker lock(&m_termThreadMutex);
        // The lookup by MAC holds plain pointers to the workers destroyed just below, so it is
        // emptied first and no lookup can hand out a deleted one.
        m_termThreadByMac.clear();
    }
    destroyList(TermConnectUpdateThreadList, m_termThreadMutex, __LINE__);
    destroyList(IpAddrUpdateThreadList, m_ipThreadMutex, __LINE__);
    destroyList(PortInfoUpdateThreadList, m_portUpdateThreadMutex, __LINE__);
    destroyList(PortInfoGetThreadList, m_portGetThreadMutex, __LINE__);
    DestroyHeldThread(m_threadController, __LINE__);
    // The pollers are stopped here, not by End; they are expected to run still.
    QvzRetireWorker(m_funcStatusThread, QvzTiming::StopWaitMs());
    QvzRetireWorker(m_bandwidthThread, QvzTiming::StopWaitMs());
    QvzRetireWorker(m_danteClockThread, QvzTiming::StopWaitMs());
    // The event store (declared after the lists) stops the history writer.
}

IQvzEventContext *CNetworkManager::EventContext() const
{
    return m_eventContext.get();
}

void CNetworkManager::SetNeighbourSource(const StNeighbourSource &source)
{
    // The source and the stored command results change under one lock. Otherwise output from the
    // old source could be taken for output of the new one.
    QMutexLocker lock(&m_ipCommandMutex);
    std::atomic_store(&m_neighbourSource, std::make_shared<const StNeighbourSource>(source));
    IpConfigCmdResult.clear();
    ArpCmdResult.clear();
}

// ---- Collaborators ----

void CNetworkManager::SetCollaborators(const StNetworkCollaborators &with)
{
    // The pointers are stored one at a time, so a thread reading during this call can see some old
    // and some new ones. Null is allowed, and the readers in this file check for it.
    m_facade = with.facade;
    m_registry = with.registry;
    m_snapshot = with.snapshot;
    m_keepAlive = with.keepAlive;
    m_selection = with.selection;
}

IQvzNetworkController *CNetworkManager::Facade() const
{
    return m_facade.load();
}

CModelInfo *CNetworkManager::Registry() const
{
    return m_registry.load();
}

CSnapshot *CNetworkManager::Snapshot() const
{
    return m_snapshot.load();
}

CKeepAliveStateManager *CNetworkManager::KeepAlive() const
{
    return m_keepAlive.load();
}

QList<CSnapConnectInfo> CNetworkManager::SnapConnectList() const
{
    CSnapshot *snapshot = Snapshot();
    return snapshot ? snapshot->GetSnapConnectInfoList() : QList<CSnapConnectInfo>();
}

QByteArray CNetworkManager::OwnMac() const
{
    IQvzRegistrySelection *selection = m_selection.load();
    // An empty result means that no selection object is set. GetNetworkTreeInfo tests for this
    // before it compares addresses.
    return selection ? selection->GetSelectIFMacAddr() : QByteArray();
}

QByteArray CNetworkManager::SelectedMac() const
{
    IQvzRegistrySelection *selection = m_selection.load();
    return selection ? selection->GetMACAddressCurrentSelectTree() : QByteArray();
}

bool CNetworkManager::IsIdle() const
{
    // Without a host the answer is false, so the model then counts as not idle.
    return m_host && m_host->GetThreadConditionChangeIdle();
}

bool CNetworkManager::IsGetAll(const QByteArray &mac) const
{
    // The leading :: selects the free function. Without it the name would resolve to this member,
    // which takes one argument. With no host, display status 0 is used.
    return ::IsGetAll(m_host ? m_host->GetDispStatus() : 0, mac);
}

// ---- Indexes of the model's own lists ----

CPlaceIndex<CConnectInfo> *CNetworkManager::LinkIndexOf(const LinkList *links)
{
    // The list is recognised by its address, not by its content. A copy, even an equal one, gets
    // null, and so LinksChanged on a caller's working copy leaves the model's index alone.
    return links == &ConnectInfoList ? &m_linkIndex : nullptr;
}

CPlaceIndex<CTermConnectInfo> *CNetworkManager::TermIndexOf(const TermList *terminals)
{
    return terminals == &TermConnectInfoList ? &m_termIndex : nullptr;
}

CAgentIndex *CNetworkManager::AgentIndexOf(const SlaveList *agents)
{
    return agents == &SlaveConnectInfoList ? &m_agentIndex : nullptr;
}

void CNetworkManager::LinksChanged(const LinkList *links)
{
    // The index stores row positions, which no longer fit once rows are added, removed or moved.
    // Code that changes the model's list must therefore report it before the next indexed read.
    if (CPlaceIndex<CConnectInfo> *index = LinkIndexOf(links))
        index->Invalidate();
}

void CNetworkManager::TermsChanged(const TermList *terminals)
{
    if (CPlaceIndex<CTermConnectInfo> *index = TermIndexOf(terminals))
        index->Invalidate();
}

void CNetworkManager::AgentsChanged(const SlaveList *agents)
{
    if (CAgentIndex *index = AgentIndexOf(agents))
        index->Invalidate();
}

// ---- Lifecycle ----

int CNetworkManager::Initialize()
{
    return 0;
}

// Sends start requests and reports 0 whatever they return. The function-status and bandwidth
// pollers are left out, since they run on demand through NotifyNetworkFuncStatus and
// NotifyNetworkBandwidthUsage.
int CNetworkManager::Start()
{
    if (m_monitorThread)
        m_monitorThread->StartRequest();
    if (m_threadController)
        m_threadController->StartRequest();
    StartHistoryFileWriteThread();
    if (m_danteClockThread)
        m_danteClockThread->StartRequest();
    return 0;
}

// Sends stop requests and returns without waiting. The caller then polls IsEndComplete until it is
// true, which also deletes the workers that have ended.
int CNetworkManager::End()
{
    bAppFinishRequest.store(true);
    StopReqNetworkMonitorThread();
    StopReqNetmngThreadController();
    StopRequestVlanInfoUpdateThread();
    StopRequestTermConnectUpdateThread();
    StopRequestIpAddrUpdateThread();
    StopRequestPortInfoUpdateThread();
    StopHistoryFileWriteThread();
    StopRequestPortInfoGetThread();
    if (m_danteClockThread)
        m_danteClockThread->StopRequest();
    return 0;
}

bool CNetworkManager::IsEndComplete()
{
    // The checks are separate statements rather than one && chain, because they also delete ended
    // threads and repeat stop requests; a chain would stop at the first group still running. If
    // just the terminal workers remain, the mask is 0xFF without 0x04, so 0xFB is logged. The
    // Dante clock thread has no bit, so true does not tell that it has ended.
    unsigned mask = 0;
    if (IsFinishNetworkMonitorThread())
        mask |= 0x01;
    if (IsFinishVlanInfoUpdateThread(true))
        mask |= 0x02;
    if (IsFinishTermConnectUpdateThread())
        mask |= 0x04;
    if (IsFinishNetmngThreadController())
        mask |= 0x08;
    if (IsFinishIpAddrUpdateThread())
        mask |= 0x10;
    if (IsFinishPortInfoUpdateThread())
        mask |= 0x20;
    if (IsFinishHistoryFileWriteThread())
        mask |= 0x40;
    if (IsFinishPortInfoGetThread())
        mask |= 0x80;
    if (mask == 0xFF)
        return true;
    qCDebug(lcNetwork, "[CNetworkManager] Thread End Flg : 0x%08X", mask);
    return false;
}

// ---- Thread control ----

int CNetworkManager::StartReqNetworkMonitorThread()
{
    if (!m_monitorThread)
        return -1;
    return m_monitorThread->StartRequest();
}

int CNetworkManager::StartReqNetmngThreadController()
{
    if (!m_threadController)
        return -1;
    return m_threadController->StartRequest();
}

int CNetworkManager::StartHistoryFileWriteThread()
{
    CHistoryFileWriteThread *writer = m_eventStore.GetHistoryFileWriteThread();
    // Once the writer has been seen as ended it is not started again, even though the event store
    // still owns the object.
    if (!writer || m_historyWriterEnded)
        return -1;
    return writer->StartRequest();
}

int CNetworkManager::StopReqNetworkMonitorThread()
{
    if (!m_monitorThread)
        return -1;
    return m_monitorThread->StopRequest();
}

int CNetworkManager::StopReqNetmngThreadController()
{
    if (!m_threadController)
        return -1;
    return m_threadController->StopRequest();
}

int CNetworkManager::StopHistoryFileWriteThread()
{
    CHistoryFileWriteThread *writer = m_eventStore.GetHistoryFileWriteThread();
    if (!writer || m_historyWriterEnded)
        return -1;
    return writer->StopRequest();
}

int CNetworkManager::StopRequestVlanInfoUpdateThread()
{
    // The mutex keeps the reaping calls from deleting a worker while it is being asked to stop.
    // The workers stay listed until one of those calls finds them ended.
    QMutexLocker lock(&m_vlanThreadMutex);
    for (CVlanInfoUpdateThread *thread : qAsConst(VlanInfoUpdateThreadList))
        thread->StopRequest();
    return 0;
}

int CNetworkManager::StopRequestTermConnectUpdateThread()
{
    QMutexLocker lock(&m_termThreadMutex);
    for (CTermConnectUpdateThread *thread : qAsConst(TermConnectUpdateThreadList))
        thread->StopRequest();
    return 0;
}

int CNetworkManager::StopRequestIpAddrUpdateThread()
{
    QMutexLocker lock(&m_ipThreadMutex);
    for (CIpAddrUpdateThread *thread : qAsConst(IpAddrUpdateThreadList))
        thread->StopRequest();
    return 0;
}

int CNetworkManager::StopRequestPortInfoUpdateThread()
{
    QMutexLocker lock(&m_portUpdateThreadMutex);
    for (CPortInfoUpdateThread *thread : qAsConst(PortInfoUpdateThreadList))
        thread->StopRequest();
    return 0;
}

int CNetworkManager::StopRequestPortInfoGetThread()
{
    QMutexLocker lock(&m_portGetThreadMutex);
    for (CPortInfoGetThread *thread : qAsConst(PortInfoGetThreadList))
        thread->StopRequest();
    return 0;
}

bool CNetworkManager::IsFinishNetworkMonitorThread()
{
    return QvzDeleteFinishedWorker(m_monitorThread);
}

bool CNetworkManager::IsFinishNetmngThreadController()
{
    return QvzDeleteFinishedWorker(m_threadController);
}

bool CNetworkManager::IsFinishHistoryFileWriteThread()
{
    // The writer belongs to the event store, which deletes it last; once it has
    // ended here it counts as gone.
    CHistoryFileWriteThread *writer = m_eventStore.GetHistoryFileWriteThread();
    if (!writer || m_historyWriterEnded)
        return true;
    if (writer->isRunning())
        return false;
    // The flag is not cleared again in this file, and a writer that is not running for whatever
    // reason sets it. Calling this before the writer has been started would thus make
    // StartHistoryFileWriteThread return -1 from then on.
    m_historyWriterEnded = true;
    return true;
}

// With stop set, as IsEndComplete calls it, workers still running are also asked to end. With
// false it just cleans up and reports.
bool CNetworkManager::IsFinishVlanInfoUpdateThread(bool stop)
{
    QMutexLocker lock(&m_vlanThreadMutex);
    return ReapList(VlanInfoUpdateThreadList, stop);
}

bool CNetworkManager::IsFinishTermConnectUpdateThread()
{
    QMutexLocker lock(&m_termThreadMutex);
    const bool noneRunning = ReapList(TermConnectUpdateThreadList, true);
    // The index keeps only the workers still listed.
    m_termThreadByMac.clear();
    // ReapList may have deleted workers the index still pointed to, so it is rebuilt from the list
    // under the same lock.
    for (CTermConnectUpdateThread *thread : qAsConst(TermConnectUpdateThreadList))
        m_termThreadByMac.insert(thread->GetSearchReplyMacAddr(), thread);
    return noneRunning;
}

bool CNetworkManager::IsFinishIpAddrUpdateThread()
{
    QMutexLocker lock(&m_ipThreadMutex);
    return ReapList(IpAddrUpdateThreadList, true);
}

bool CNetworkManager::IsFinishPortInfoUpdateThread()
{
    QMutexLocker lock(&m_portUpdateThreadMutex);
    return ReapList(PortInfoUpdateThreadList, true);
}

bool CNetworkManager::IsFinishPortInfoGetThread()
{
    QMutexLocker lock(&m_portGetThreadMutex);
    return ReapList(PortInfoGetThreadList, true);
}

// Ends nothing despite its name: it deletes the workers that have already finished and leaves
// running ones undisturbed. The same holds for the three Terminate calls below. The result is 0 in
// either case, so it does not tell whether workers remain.
int CNetworkManager::TerminateIpAddrUpdateThread()
{
    QMutexLocker lock(&m_ipThreadMutex);
    ReapList(IpAddrUpdateThreadList, false);
    return 0;
}

int CNetworkManager::TerminatePortInfoGetThread()
{
    QMutexLocker lock(&m_portGetThreadMutex);
    ReapList(PortInfoGetThreadList, false);
    return 0;
}

int CNetworkManager::TerminatePortInfoUpdateThread()
{
    QMutexLocker lock(&m_portUpdateThreadMutex);
    ReapList(PortInfoUpdateThreadList, false);
    return 0;
}

int CNetworkManager::TerminateVlanInfoUpdateThread()
{
    QMutexLocker lock(&m_vlanThreadMutex);
    ReapList(VlanInfoUpdateThreadList, false);
    return 0;
}

// The count is the length of the list, so it includes workers that have ended but have not been
// reaped yet. The other counts work alike.
int CNetworkManager::VlanInfoUpdateThreadCount()
{
    QMutexLocker lock(&m_vlanThreadMutex);
    return VlanInfoUpdateThreadList.size();
}

int CNetworkManager::TermConnectUpdateThreadCount()
{
    QMutexLocker lock(&m_termThreadMutex);
    return TermConnectUpdateThreadList.size();
}

int CNetworkManager::IpAddrUpdateThreadCount()
{
    QMutexLocker lock(&m_ipThreadMutex);
    return IpAddrUpdateThreadList.size();
}

int CNetworkManager::PortInfoUpdateThreadCount()
{
    QMutexLocker lock(&m_portUpdateThreadMutex);
    return PortInfoUpdateThreadList.size();
}

int CNetworkManager::PortInfoGetThreadCount()
{
    QMutexLocker lock(&m_portGetThreadMutex);
    return PortInfoGetThreadList.size();
}

// ---- Settings notices ----

int CNetworkManager::NotifyNetworkSearchIntervalChange()
{
    StartReqNetworkMonitorThread();
    return 0;
}

int CNetworkManager::NotifyModelLostJudgeCountChange()
{
    return ClearConnectInfoListLostCnt();
}

int CNetworkManager::ClearConnectInfoListLostCnt()
{
    QMutexLocker lock(&m_slaveMutex);
    // The loop goes by reference so that the stored rows change and not copies. Misses counted so
    // far are dropped, and counting begins again from zero. Just a counter in the row changes, so
    // the agent index is not invalidated.
    for (CSlaveConnectInfo &agent : SlaveConnectInfoList)
        agent.SetLostCnt(0);
    return 0;
}

int CNetworkManager::NotifyNetworkFuncStatus(bool on)
{
    if (!m_funcStatusThread)
        return -1;
    return on ? m_funcStatusThread->StartRequest() : m_funcStatusThread->StopRequest();
}

int CNetworkManager::NotifyNetworkBandwidthUsage(bool on)
{
    if (!m_bandwidthThread)
        return -1;
    return on ? m_bandwidthThread->StartRequest() : m_bandwidthThread->StopRequest();
}

// Wakes the two pollers that depend on the selected switch, so they need not sit out their wait
// before they notice the new one.
int CNetworkManager::NotifySelectionChange()
{
    if (m_funcStatusThread)
        m_funcStatusThread->Wake();
    if (m_bandwidthThread)
        m_bandwidthThread->Wake();
    return 0;
}

int CNetworkManager::NotifyHoldChange()
{
    if (m_funcStatusThread)
        m_funcStatusThread->Wake();
    if (m_bandwidthThread)
        m_bandwidthThread->Wake();
    // The terminal passes of every switch wait in the shared pool while held.
    CQvzWorkerPool::Shared().ReleaseHeld();
    return 0;
}

int CNetworkManager::NotifyDisplayChange()
{
    if (m_funcStatusThread)
        m_funcStatusThread->Wake();
    return 0;
}

int CNetworkManager::NotifyNetworkIFChange()
{
    // The four topology lists go in one step, as every other writer of them works.
    {
        // The four mutexes are taken in the order agents, links, terminals, tree. Code that needs
        // several of them must keep this order, or two threads can each wait for a lock the other
        // holds.
        QMutexLocker agents(&m_slaveMutex);
        QMutexLocker links(&m_connectMutex);
        QMutexLocker terminals(&m_termMutex);
        QMutexLocker tree(&m_matchMutex);
        SlaveConnectInfoList.clear();
        ConnectInfoList.clear();
        TermConnectInfoList.clear();
        CompareMatchInfoList.clear();
        // Every switch of the interface is lost with it: whatever answers next, on
        // either interface, is read as new.
        m_replyPrints.clear();
        // The lists were cleared directly, without the Changed helpers, so the indexes are
        // invalidated here, still under the locks. A reader can thus not meet an empty list with
        // old row positions.
        m_matchIndex.Invalidate();
        m_treeAsWritten = false;
        m_agentIndex.Invalidate();
        m_linkIndex.Invalidate();
        m_termIndex.Invalidate();
    }
    // The cautions belong to the old network; the events are the history and stay
    // (with the history files).
    m_eventStore.DeleteAllNetworkCautionInfo();
    {
        QMutexLocker lock(&m_searchReqMutex);
        // The senders are dropped without DeleteRcvSerchRequestNotice, so no "lost" event is
        // recorded for them. Their cautions went with the rest just above.
        SearchReqRcvNoticeInfoList.clear();
    }
    // The stop requests go out before the monitor is asked to start its search, so workers of the
    // old network are already told to end by then.
    StopRequestVlanInfoUpdateThread();
    StopRequestTermConnectUpdateThread();
    StartReqNetworkMonitorThread();
    return 0;
}

int CNetworkManager::NotifyNetworkIFOpen()
{
    if (m_monitorThread)
        m_monitorThread->NotifyInterfaceOpened();
    return 0;
}

// ---- Reads ----

int CNetworkManager::GetSlaveConnectInfoList(SlaveList &list)
{
    QMutexLocker lock(&m_slaveMutex);
    list = SlaveConnectInfoList;
    return 0;
}

int CNetworkManager::GetConnectInfoList(LinkList &list)
{
    QMutexLocker lock(&m_connectMutex);
    list = ConnectInfoList;
    return 0;
}

int CNetworkManager::GetTermConnectInfoList(TermList &list)
{
    QMutexLocker lock(&m_termMutex);
    list = TermConnectInfoList;
    return 0;
}

// The caller's list is replaced, not extended. A QList copy shares its data until one side
// changes, so the lock is held just briefly even for a large tree.
int CNetworkManager::GetCompareMatchInfoList(MatchList &list)
{
    QMutexLocker lock(&m_matchMutex);
    list = CompareMatchInfoList;
    return 0;
}

// Hands out the tree only if this computer's own address is one of its rows. Otherwise the
// caller's list stays as it was and the result is still 0, so pass an empty list and test it for
// content.
int CNetworkManager::GetNetworkTreeInfo(MatchList &list)
{
    // The own address is fetched before the lock is taken, so the selection object is not called
    // while the tree is held.
    const QByteArray own = OwnMac();
    QMutexLocker lock(&m_matchMutex);
    for (const CCompareMatchInfo &row : qAsConst(CompareMatchInfoList)) {
        if (!own.isEmpty() && row.GetMacAddr() == own) {
            list = CompareMatchInfoList;
            break;
        }
    }
    return 0;
}

// Appends the rows that the index gives for this parent. A parent with no rows adds nothing.
int CNetworkManager::GetConnectInfo(QByteArray parent, MatchList &list)
{
    {
        QMutexLocker lock(&m_matchMutex);
        if (const QVector<int> *rows = m_matchIndex.PositionsOf(CompareMatchInfoList, parent)) {
            for (int row : *rows)
                list.append(CompareMatchInfoList.at(row));
        }
    }
    // The rows are sorted after the lock is released, by parent and then by port, so ports 3, 1, 2
    // come out as 1, 2, 3. The sort covers the whole list, including entries the caller had in it
    // before.
    std::sort(list.begin(), list.end(), [](const CCompareMatchInfo &a, const CCompareMatchInfo &b) {
        if (a.GetParentMacAddr() != b.GetParentMacAddr())
            return a.GetParentMacAddr() < b.GetParentMacAddr();
        return a.GetPortNum() < b.GetPortNum();
    });
    return 0;
}

// Works like the overload above but keeps the order in which the index lists the rows; the caller
// must sort if it needs port order.
int CNetworkManager::GetConnectInfo(QByteArray parent, LinkList &list)
{
    QMutexLocker lock(&m_connectMutex);
    if (const QVector<int> *rows = m_linkIndex.PositionsOf(ConnectInfoList, parent)) {
        for (int row : *rows)
            list.append(ConnectInfoList.at(row));
    }
    return 0;
}

int CNetworkManager::GetTermConnectInfo(QByteArray parent, TermList &list)
{
    QMutexLocker lock(&m_termMutex);
    for (const CTermConnectInfo &terminal : qAsConst(TermConnectInfoList)) {
        // A terminal with a recognition count of 0 or 1 is returned, one with 2 or more is left
        // out. This is a plain scan of the list, without the place index.
        if (terminal.GetParentMacAddr() == parent && terminal.GetRecognitionCnt() <= 1)
            list.append(terminal);
    }
    return 0;
}

int CNetworkManager::GetNetowrkCautionInfo(QList<CNetworkCautionInfo> &list)
{
    return m_eventStore.GetNetowrkCautionInfo(list);
}

int CNetworkManager::GetNetworkEventInfo(QList<CNetworkEventInfo> &list)
{
    return m_eventStore.GetNetworkEventInfo(list);
}

// ---- Writes ----

int CNetworkManager::DeleteAllNetworkCautionInfo()
{
    return m_eventStore.DeleteAllNetworkCautionInfo();
}

int CNetworkManager::DeleteAllNetworkEventInfo()
{
    return m_eventStore.DeleteAllNetworkEventInfo();
}

int CNetworkManager::SetFindDanteFlg(bool found)
{
    // The flag is stored before the monitor is woken. The other way round, the woken pass could
    // look too early and miss it.
    m_findDanteFlg.store(found);
    // Told by the monitor's next pass, which need not wait for the cycle's end.
    if (found)
        WakeMonitor();
    return 0;
}

void CNetworkManager::SetMonitorToWake(CNetworkMonitorThread *thread)
{
    std::lock_guard<std::mutex> lock(m_monitorWakeLock);
    // Null takes the thread out of use. WakeMonitor calls the thread under this same lock, so once
    // this returns, no call to the former thread is under way or can begin from there. That makes
    // it the step to take before the thread goes away.
    m_monitorToWake = thread;
}

void CNetworkManager::WakeMonitor()
{
    std::lock_guard<std::mutex> lock(m_monitorWakeLock);
    if (m_monitorToWake)
        m_monitorToWake->NotifyQueued();
}

int CNetworkManager::ClearCmdResult()
{
    QMutexLocker lock(&m_ipCommandMutex);
    IpConfigCmdResult.clear();
    ArpCmdResult.clear();
    return 0;
}

// ---- Notification ----

int CNetworkManager::SendNetworkUpdateEventNotify(unsigned flags, QString reason)
{
    // Reading and clearing is one atomic step, so with several callers at once just one of them
    // reports the find. A call with flags 4 and the find pending goes on with 5.
    if (m_findDanteFlg.exchange(false)) {
        reason += QStringLiteral(" Regist Dante.");
        flags |= kNetworkState;
    }
    if (!m_host)
        return 0;
    // The bytes are kept in a local because constData points into them; a pointer taken from a
    // temporary would be dead by the time of the log calls.
    const QByteArray why = reason.toUtf8();
    if (flags & kNetworkState) {
        qCDebug(lcNetwork, "** [Emit] NotifyNetworkStateUpdate(%s) *****", why.constData());
        m_host->NotifyNetworkStateUpdate();
    }
    if (flags & kCautions) {
        qCDebug(lcNetwork, "** [Emit] NotifyNotifyMessageDispRequest(%s) *****", why.constData());
        m_host->NotifyNotifyMessageDispRequest();
    }
    if (flags & kHistory) {
        qCDebug(lcNetwork, "** [Emit] NotifyHistoryMessageDispRequest(%s) *****", why.constData());
        m_host->NotifyHistoryMessageDispRequest();
    }
    if (flags & kDante) {
        qCDebug(lcNetwork, "** [Emit] NotifyDANTEInfoUpdate(%s) *****", why.constData());
        m_host->NotifyDANTEInfoUpdate();
    }
    return 0;
}

int CNetworkManager::GetDanteClockStatusRequest()
{
    // The request is passed to the clock thread's object as a signal, and no result comes back
    // here. The return value is 0 even if there is no such thread.
    if (m_danteClockThread)
        emit m_danteClockThread->GetClockStatusSignal();
    return 0;
}

int CNetworkManager::GetDanteClockStatusForceRequest()
{
    if (m_danteClockThread)
        emit m_danteClockThread->GetClockStatusForceSignal();
    return 0;
}

// ---- Lock wrappers ----

#define QVZ_LOCK_WRAPPERS(lockName, unlockName, mutex)                                                  \
    int CNetworkManager::lockName(const QString &, unsigned)                                            \
    {                                                                                                   \
        mutex.lock();                                                                                   \
        return 0;                                                                                       \
    }                                                                                                   \
    int CNetworkManager::unlockName(const QString &, unsigned)                                          \
    {                                                                                                   \
        mutex.unlock();                                                                                 \
        return 0;                                                                                       \
    }

// The text and the number passed to these wrappers are ignored, so the number is no timeout: the
// lock call waits until the mutex is free. Nothing unlocks on its own, so each path after a lock
// call, early returns included, must make the matching unlock call on the same thread.
QVZ_LOCK_WRAPPERS(LockSlaveConnectInfoList, UnLockSlaveConnectInfoList, m_slaveMutex)
QVZ_LOCK_WRAPPERS(LockConnectInfoList, UnLockConnectInfoList, m_connectMutex)
QVZ_LOCK_WRAPPERS(LockTermConnectInfoList, UnLockTermConnectInfoList, m_termMutex)
QVZ_LOCK_WRAPPERS(LockCompareMatchInfoList, UnLockCompareMatchInfoList, m_matchMutex)
QVZ_LOCK_WRAPPERS(LockVlanInfoUpdateThreadList, UnLockVlanInfoUpdateThreadList, m_vlanThreadMutex)
QVZ_LOCK_WRAPPERS(LockTermConnectUpdateThreadList, UnLockTermConnectUpdateThreadList, m_termThreadMutex)
QVZ_LOCK_WRAPPERS(LockIpAddrUpdateThreadList, UnLockIpAddrUpdateThreadList, m_ipThreadMutex)
QVZ_LOCK_WRAPPERS(LockIpGetCommand, UnLockIpGetCommand, m_ipCommandMutex)
QVZ_LOCK_WRAPPERS(LockPortInfoUpdateThreadList, UnLockPortInfoUpdateThreadList, m_portUpdateThreadMutex)
QVZ_LOCK_WRAPPERS(LockPortInfoGetThreadList, UnLockPortInfoGetThreadList, m_portGetThreadMutex)
QVZ_LOCK_WRAPPERS(LockSearchReqRcvNoticeInfoList, UnLockSearchReqRcvNoticeInfoList, m_searchReqMutex)
QVZ_LOCK_WRAPPERS(LockVrmpDuplicateDataList, UnLockVrmpDuplicateDataList, m_eventHandlers.VrmpDuplicateMutex())

#undef QVZ_LOCK_WRAPPERS

// ---- Search requests ----

int CNetworkManager::GetNetworkSearchSwitchInfo(quint8 (*macs)[6], int &count)
{
    QMutexLocker lock(&m_slaveMutex);
    // With no agents count becomes 1 and macs is not written. Otherwise count becomes 2, and the
    // first agent's parent address goes to macs[0] if it has six bytes. The array must have room
    // for at least one address, or be null.
    if (SlaveConnectInfoList.isEmpty()) {
        count = 1;
        return 0;
    }
    const QByteArray first = SlaveConnectInfoList.first().GetParentMacAddr();
    if (macs && first.size() == 6)
        memcpy(macs[0], first.constData(), 6);
    count = 2;
    return 0;
}

int CNetworkManager::GetNetworkSearchSwitchInfo(unsigned char (*macs)[6], int *count)
{
    int n = 0;
    // Passing an int variable selects the overload with the reference, so this does not call
    // itself. It allows the caller's count pointer to be null.
    GetNetworkSearchSwitchInfo(macs, n);
    if (count)
        *count = n;
    return 0;
}

// Adds new senders, renews known ones and then drops those silent for too long, returning the
// notification bits for the caller to send on. With a null list just the dropping is done. The
// event store is called with m_searchReqMutex held, so code reached from there must not take that
// mutex again.
unsigned CNetworkManager::UpdateSearchRequestRcvNotification(QList<QByteArray> *senders)
{
    unsigned bits = 0;
    const QByteArray own = OwnMac();
    QMutexLocker lock(&m_searchReqMutex);
    bool overflowLogged = false;
    if (senders) {
        for (const QByteArray &mac : qAsConst(*senders)) {
            // A group, zero or own address is no other manager, whatever a frame claims.
            if (!IsIndividualMac(mac) || mac == own)
                continue;
            QElapsedTimer clock;
            clock.start();
            auto it = SearchReqRcvNoticeInfoList.find(mac);
            if (it != SearchReqRcvNoticeInfoList.end()) {
                // A known sender just gets a fresh timer. No second caution or event is made,
                // however often it asks.
                it.value() = clock;
                continue;
            }
            // With 64 senders tracked, a 65th is skipped while the known ones are still renewed
            // above. Expired entries are removed after this loop, so a place they free can be used
            // from the next call on. The log line appears once per call at most.
            if (SearchReqRcvNoticeInfoList.size() >= kMaxSearchRequestSenders) {
                if (!overflowLogged)
                    qCDebug(lcNetwork, "SearchReqRecived: more than %d managers, %s and later ones not tracked",
                            kMaxSearchRequestSenders, qPrintable(QVZCMN_ConvertMACAddress4Display(mac)));
                overflowLogged = true;
                continue;
            }
            qCDebug(lcNetwork, "(%s)SearchReqRecived Add(%s) %lld",
                    qPrintable(QvzCurrentDateTime().toString(Qt::ISODateWithMs)),
                    qPrintable(QVZCMN_ConvertMACAddress4Display(mac)), static_cast<long long>(clock.msecsSinceReference()));
            SearchReqRcvNoticeInfoList.insert(mac, clock);
            bits |= UpdateRcvSerchRequestNotice(mac);
        }
    }
    const qint64 expiry = QvzTiming::Ms(QvzTiming::SearchSenderExpiry);
    for (auto it = SearchReqRcvNoticeInfoList.begin(); it != SearchReqRcvNoticeInfoList.end();) {
        // A sender is dropped as soon as its silence equals the expiry time. Those renewed in the
        // loop above have just begun a new period and stay.
        if (it.value().elapsed() < expiry) {
            ++it;
            continue;
        }
        qCDebug(lcNetwork, "(%s)SearchReqRecived Del(%s) %lld",
                qPrintable(QvzCurrentDateTime().toString(Qt::ISODateWithMs)),
                qPrintable(QVZCMN_ConvertMACAddress4Display(it.key())),
                static_cast<long long>(it.value().msecsSinceReference()));
        // The notice is withdrawn before the erase, because it.key() belongs to the entry and is
        // gone afterwards.
        bits |= DeleteRcvSerchRequestNotice(it.key());
        it = SearchReqRcvNoticeInfoList.erase(it);
    }
    return bits;
}

// Raises a caution, which lasts until the sender expires, and adds an event to the history. The
// history bit is set whatever the caution list reports, because the event is recorded in either
// case.
unsigned CNetworkManager::UpdateRcvSerchRequestNotice(QByteArray mac)
{
    const unsigned bits = m_eventStore.RegistNetworkCautionInfoListCmn(mac, ENetworkEventNum::SearchRequestRcvNotice,
                                                                       1, 0, 0);
    m_eventStore.RegistNetworkEventInfoListCmn(mac, ENetworkEventNum::SearchRequestRcvNotice, 1, 0, 0);
    return bits | kHistory;
}

unsigned CNetworkManager::DeleteRcvSerchRequestNotice(QByteArray mac)
{
    const unsigned bits = m_eventStore.DeleteNetworkCautionInfoListCmn(mac, ENetworkEventNum::SearchRequestRcvNotice, 1);
    // The caution is taken away, but the history gains a second entry with the "lost" number, so
    // both the appearance and the end of a sender can be read there.
    m_eventStore.RegistNetworkEventInfoListCmn(mac, ENetworkEventNum::SearchRequestRcvLost, 1, 0, 0);
    return bits | kHistory;
}

// Tells how long a waiting thread may sleep before the next sender expires. With an expiry of 1000
// ms and senders last seen 300 and 900 ms ago, 700 and 100 ms are left and the result is 100. With
// no senders it is -1.
qint64 CNetworkManager::SearchRequestSenderDueMs()
{
    const qint64 expiry = QvzTiming::Ms(QvzTiming::SearchSenderExpiry);
    QMutexLocker lock(&m_searchReqMutex);
    qint64 due = -1;
    for (const QElapsedTimer &seen : qAsConst(SearchReqRcvNoticeInfoList)) {
        // An overdue sender gives 0 and not a negative number, which would be mistaken for the -1
        // that means "none".
        const qint64 left = qMax<qint64>(0, expiry - seen.elapsed());
        due = due < 0 ? left : qMin(due, left);
    }
    return due;
}

QList<QByteArray> CNetworkManager::SearchRequestSenders()
{
    QMutexLocker lock(&m_searchReqMutex);
    // Returns a copy of the addresses, including senders that are past their expiry but have not
    // yet been removed by UpdateSearchRequestRcvNotification.
    return SearchReqRcvNoticeInfoList.keys();
}
