// The registry's store and lifecycle, and the access to single device records.

#include "CModelInfo.h"

#include "CModelInfoThreads.h"
#include "common/QvzLocalTime.h"
#include "common/QvzConvert.h"
#include "common/QvzLog.h"
#include "common/QvzTiming.h"

#include <QDateTime>
#include <QMutexLocker>

#include <algorithm>

namespace {

// Event numbers of the traps that change a port record.
constexpr unsigned kLoopTrap = 2;
// These equal WPC_EVENT_LINK_UP and WPC_EVENT_LINK_DOWN of the trap conversion; if the numbers
// part, UpdateModelDataInfoPortStatus drops the link traps without a word.
constexpr unsigned kLinkUpTrap = 21;
constexpr unsigned kLinkDownTrap = 22;

// A port record with the given status and loop state and nothing else known.
CModelPortInfo BarePort(quint32 port, quint32 status, bool loop)
{
    return CModelPortInfo(port, status, loop, 0, 0, TRAFFICE_VOLUME_0, TRAFFICE_VOLUME_0, 0, 0, 0.0, 0, 0, 0);
}

// The destructor's end of a thread object still held: stop, wait, delete if it
// ended, else leave it running to be deleted when it finishes.
template <typename Thread>
void DestroyHeldThread(Thread *&thread, int line)
{
    if (!thread)
        return;
    // IsEndComplete deletes threads that have ended, so a thread still held at this point means
    // the registry is being destroyed before its end was complete.
    qCDebug(lcRegistry, "****** !!!!! [CModelInfo] Destructor Memory leak Guard. Line:%d !!!!! *****", line);
    QvzRetireWorker(thread, QvzTiming::StopWaitMs());
}

} // namespace

// Starts with default-built collaborators; SetCollaborators can put others in place later, while
// the threads already run.
CModelInfo::CModelInfo(IQvzRegistryHost *host, QObject *parent) : CModelInfo(host, StRegistryCollaborators(), parent) {}

// The parent is ignored and QObject gets null, so no parent deletes this object: whoever created
// it has to.
CModelInfo::CModelInfo(IQvzRegistryHost *host, const StRegistryCollaborators &with, QObject * /*parent*/)
    : QObject(nullptr), m_host(host)
{
    // Set before any thread exists, so the poller started at the end of this constructor finds
    // them in place.
    SetCollaborators(with);
    LockModelLabelInfoList(QString::fromLatin1(__func__), __LINE__);
    ModelLabelInfoList.clear();
    UnLockModelLabelInfoList(QString::fromLatin1(__func__), __LINE__);
    LockModelDataInfoList(QString::fromLatin1(__func__), __LINE__);
    ModelDataInfoList.clear();
    UnLockModelDataInfoList(QString::fromLatin1(__func__), __LINE__);
    LockDanteMakerUpdateThreadList(QString::fromLatin1(__func__), __LINE__);
    DanteMakerUpdateThreadList.clear();
    UnLockDanteMakerUpdateThreadList(QString::fromLatin1(__func__), __LINE__);
    LockDanteDevNameUpdateThreadList(QString::fromLatin1(__func__), __LINE__);
    DanteDevNameUpdateThreadList.clear();
    UnLockDanteDevNameUpdateThreadList(QString::fromLatin1(__func__), __LINE__);

    // This mutex guards the five thread pointers. The methods that use one take it first and test
    // for null, because a finished thread can be deleted while the registry lives on.
    QMutexLocker lock(&m_threadObjectsMutex);
    m_allUpdateThread = new CModelInfoAllUpdateThread(this);
    m_cmnInfoUpdateThread = new CModelCmnInfoUpdateThread(this);
    m_detailInfoUpdateThread = new CModelDetailInfoUpdateThread(this);
    m_connectModelUpdateThread = new CModelConnectModelUpdateThread(this);
    m_threadController = new CModelThreadController(this);
    // Only this poller runs from construction on, and it is started last, when the lists are empty
    // and all five pointers are set. Start() starts the all-update thread and the controller; the
    // detail and connect-model threads wait for a request of their own.
    m_cmnInfoUpdateThread->StartRequest();
}

CModelInfo::~CModelInfo()
{
    QMutexLocker lock(&m_threadObjectsMutex);
    DestroyHeldThread(m_allUpdateThread, __LINE__);
    DestroyHeldThread(m_cmnInfoUpdateThread, __LINE__);
    DestroyHeldThread(m_detailInfoUpdateThread, __LINE__);
    DestroyHeldThread(m_connectModelUpdateThread, __LINE__);
    // The controller first, so it reaps nothing from the lists while they are emptied.
    DestroyHeldThread(m_threadController, __LINE__);
    // The list threads below have mutexes of their own, so the one for the thread objects is no
    // longer needed.
    lock.unlock();

    // The list is swapped out under its mutex and the threads are ended outside it, so nobody who
    // needs that mutex is held up for the length of the waits. The member list is left empty, so
    // no one else can reach these threads through it.
    QList<CDanteMakerUpdateThread *> makers;
    {
        QMutexLocker listLock(&m_danteMakerListMutex);
        makers.swap(DanteMakerUpdateThreadList);
    }
    for (CDanteMakerUpdateThread *thread : makers)
        DestroyHeldThread(thread, __LINE__);
    QList<CDanteDevNameUpdateThread *> names;
    {
        QMutexLocker listLock(&m_danteNameListMutex);
        names.swap(DanteDevNameUpdateThreadList);
    }
    for (CDanteDevNameUpdateThread *thread : names)
        DestroyHeldThread(thread, __LINE__);
    // The same swap as for the two lists above. These threads read the registry while they work,
    // so they have to be dealt with before its records go.
    QList<CPoEPortSupplyAllStartThread *> poe;
    {
        QMutexLocker listLock(&m_poeThreadListMutex);
        poe.swap(PoEPortSupplyAllStartThreadList);
    }
    for (CPoEPortSupplyAllStartThread *thread : poe)
        DestroyHeldThread(thread, __LINE__);
}

// The three pointers are stored one after the other, not as a set: a thread reading in between can
// get the new facade and still the old network manager.
void CModelInfo::SetCollaborators(const StRegistryCollaborators &with)
{
    m_facade = with.facade;
    m_network = with.network;
    m_selection = with.selection;
}

IQvzNetworkController *CModelInfo::Facade() const
{
    return m_facade.load();
}

IQvzRegistryNetworkManager *CModelInfo::Network() const
{
    return m_network.load();
}

QByteArray CModelInfo::SelectedMac() const
{
    // Loaded once into a local, so the null test and the call use the same pointer even when
    // SetCollaborators replaces it in between. With no selection object the answer is an empty
    // MAC.
    IQvzRegistrySelection *selection = m_selection.load();
    return selection ? selection->GetMACAddressCurrentSelectTree() : QByteArray();
}

QByteArray CModelInfo::OwnInterfaceMac() const
{
    IQvzRegistrySelection *selection = m_selection.load();
    return selection ? selection->GetSelectIFMacAddr() : QByteArray();
}

bool CModelInfo::IsSelected(const QByteArray &mac) const
{
    // Without a selection object SelectedMac gives an empty array, which would equal an empty
    // argument; this test keeps "no device" from counting as the selected one.
    if (mac.isEmpty())
        return false;
    return SelectedMac() == mac;
}

bool CModelInfo::IsIdle() const
{
    // Without a host the registry counts as not idle.
    return m_host && m_host->GetThreadConditionChangeIdle();
}

// ---- Lifecycle ----------------------------------------------------------------------

int CModelInfo::Initialize()
{
    // The two files are read independently, and only the OUI code becomes the return value. A
    // label code other than 0 is registered as an event and travels as bits in the notice; with
    // code 0 the notice still goes out, with bits 0.
    const quint32 ouiCode = ReadOuiFile();
    const quint32 labelCode = ReadLabelSettingFile();
    const unsigned bits = labelCode != 0 ? RegistLabelSettingFileEvent(labelCode) : 0;
    if (IQvzRegistryNetworkManager *network = Network())
        network->SendNetworkUpdateEventNotify(bits, QStringLiteral("Read LabelSetting File."));
    return static_cast<int>(ouiCode);
}

int CModelInfo::Start()
{
    // The common-info poller is not named here because the constructor has already started it. A
    // thread object that is gone is skipped and the result is still 0.
    QMutexLocker lock(&m_threadObjectsMutex);
    if (m_allUpdateThread)
        m_allUpdateThread->StartRequest();
    if (m_threadController)
        m_threadController->StartRequest();
    return 0;
}

int CModelInfo::NotifyNetworkIFChange()
{
    // Asked on the window's thread, which never waits for a poller: each is asked to
    // stop and the two that run on the new interface to start again, in that order
    // and under one lock. A poller still inside a request ends it and takes the start
    // as a new beginning (CThreadRunGate); one whose run is returning is started
    // again once it has returned.
    QMutexLocker lock(&m_threadObjectsMutex);
    if (m_cmnInfoUpdateThread)
        m_cmnInfoUpdateThread->StopRequest();
    // This thread and the connect-model thread get no start below: they stay stopped until a
    // request for a device starts them again.
    if (m_detailInfoUpdateThread)
        m_detailInfoUpdateThread->StopRequest();
    if (m_connectModelUpdateThread)
        m_connectModelUpdateThread->StopRequest();
    // The all-update thread is given just the start, with no stop before it in this method.
    if (m_allUpdateThread)
        m_allUpdateThread->StartRequest();
    if (m_cmnInfoUpdateThread)
        m_cmnInfoUpdateThread->StartRequest();
    return 0;
}

// Asks for the end but deletes nothing and does not confirm it. The caller goes on to ask
// IsEndComplete until that returns true; it also stops the common-info and detail threads, which
// are not asked here.
int CModelInfo::End()
{
    CModelThreadController *controller = nullptr;
    {
        QMutexLocker lock(&m_threadObjectsMutex);
        if (m_allUpdateThread)
            m_allUpdateThread->StopRequest();
        if (m_connectModelUpdateThread)
            m_connectModelUpdateThread->StopRequest();
        // Only the pointer is taken under the lock. The wait comes after the lock is released, so
        // other threads that need this mutex are not held up by it.
        controller = m_threadController;
    }
    // The controller turns every tick, so this wait is short; it is bounded all the same.
    if (controller)
        controller->StopAndWait(QvzTiming::StopWaitMs());
    // The controller has had its stop before the list threads are asked to end.
    StopRequestDanteMakerUpdateThread();
    StopRequestDanteDevNameUpdateThread();
    {
        QMutexLocker lock(&m_poeThreadListMutex);
        for (CPoEPortSupplyAllStartThread *thread : qAsConst(PoEPortSupplyAllStartThreadList))
            thread->StopRequest();
    }
    return 0;
}

// Meant to be asked repeatedly: each call deletes the threads that have ended by then and reports
// whether all are gone. The mask starts at 0 on every call, so true needs all seven groups to
// count as finished within the same call.
bool CModelInfo::IsEndComplete()
{
    unsigned mask = 0;
    {
        QMutexLocker lock(&m_threadObjectsMutex);
        // The pointer is taken by reference, so the deletion helper works on the member itself and
        // not on a copy of it.
        auto reap = [&mask](auto *&thread, unsigned bit) {
            if (QvzDeleteFinishedWorker(thread))
                mask |= bit;
        };
        reap(m_allUpdateThread, 0x01);
        // End() leaves this poller alone, so its stop request comes from here and is repeated on
        // each call for as long as the object is held.
        if (m_cmnInfoUpdateThread)
            m_cmnInfoUpdateThread->StopRequest();
        reap(m_cmnInfoUpdateThread, 0x02);
        // Like the common-info poller, this one gets no stop from End(); it is asked only while it
        // runs.
        if (m_detailInfoUpdateThread && m_detailInfoUpdateThread->isRunning())
            m_detailInfoUpdateThread->StopRequest();
        reap(m_detailInfoUpdateThread, 0x04);
        reap(m_connectModelUpdateThread, 0x08);
        reap(m_threadController, 0x10);
    }
    if (IsFinishDanteMakerUpdateThread())
        mask |= 0x20;
    if (IsFinishDanteDevNameUpdateThread())
        mask |= 0x40;
    // This only removes threads that have already ended, and it has to come before the count
    // below, which would otherwise include them.
    TerminatePoEPortSupplyAllStartThread();
    // A PoE supply start thread still at work reads this registry: the end is not
    // complete until it has gone, or the owner could be deleted under it.
    const int poeRunning = PoEPortSupplyAllStartThreadCount();
    // 0x7F is the sum of the seven bits 0x01 to 0x40. With only the controller still running the
    // mask is 0x6F, and the answer stays false until a later call adds 0x10.
    if (mask == 0x7F && poeRunning == 0)
        return true;
    if (poeRunning > 0)
        qCDebug(lcRegistry, "[CModelInfo] PoE supply start threads running: %d", poeRunning);
    qCDebug(lcRegistry, "[CModelInfo] Thread End Flg : 0x%08X", mask);
    return false;
}

int CModelInfo::GetModelDataInfoList(QList<CModelDataInfo> &list)
{
    // Records are appended to whatever the caller's list already holds. A record without a name is
    // left out: many setters create one from a MAC alone, and it stays hidden here until
    // SetModelDataModelName or SetDanteDeviceName names it.
    QMutexLocker lock(&m_dataListMutex);
    for (const CModelDataInfo &record : qAsConst(ModelDataInfoList)) {
        if (!record.GetModelName().isEmpty())
            list.append(record);
    }
    return 0;
}

int CModelInfo::NamedModelDataCount()
{
    // Uses the same condition as GetModelDataInfoList, so it is the number of records that method
    // would append at this moment, which can be less than the length of the stored list.
    QMutexLocker lock(&m_dataListMutex);
    return static_cast<int>(std::count_if(ModelDataInfoList.cbegin(), ModelDataInfoList.cend(),
                                          [](const CModelDataInfo &record) { return !record.GetModelName().isEmpty(); }));
}

// ---- Thread control -----------------------------------------------------------------

int CModelInfo::UpdateRequestModelDetailInfo()
{
    {
        // Asked of a stopped thread too (an interface change stops and starts it while
        // the search finds the switches again): the pass is owed, and runs once it starts.
        QMutexLocker lock(&m_threadObjectsMutex);
        if (m_cmnInfoUpdateThread)
            m_cmnInfoUpdateThread->ForceExec();
    }
    // The thread lock is released before the selection and the network manager are called, so
    // neither is entered with it held. The address update runs only when a valid MAC is selected.
    const QByteArray selected = SelectedMac();
    IQvzRegistryNetworkManager *network = Network();
    if (network && QVZCMN_IsEnableMacAddress(selected))
        network->StartIpAddrUpdateThread(selected);
    return 0;
}

int CModelInfo::UpdateRequestModelDetailInfo(const QList<QByteArray> &found)
{
    {
        // Queued on a stopped thread too, as the forced pass is owed to it.
        QMutexLocker lock(&m_threadObjectsMutex);
        // An empty list queues nothing, but the address update for the selected device below is
        // started all the same.
        if (m_cmnInfoUpdateThread && !found.isEmpty())
            m_cmnInfoUpdateThread->QueueFoundReads(found);
    }
    // The selected device gets its address update whether or not it is among those found.
    const QByteArray selected = SelectedMac();
    IQvzRegistryNetworkManager *network = Network();
    if (network && QVZCMN_IsEnableMacAddress(selected))
        network->StartIpAddrUpdateThread(selected);
    return 0;
}

int CModelInfo::ForceExecModelCmnInfoUpdateThread()
{
    QMutexLocker lock(&m_threadObjectsMutex);
    if (!m_cmnInfoUpdateThread)
        return -1;
    // Unlike UpdateRequestModelDetailInfo, this forces a pass only on a running thread. A stopped
    // one is left without a pending pass, and the result is 0 as well; -1 means only that the
    // thread object is gone.
    if (m_cmnInfoUpdateThread->isRunning())
        m_cmnInfoUpdateThread->ForceExec();
    return 0;
}

int CModelInfo::NotifySelectionChange()
{
    QMutexLocker lock(&m_threadObjectsMutex);
    // The poller is woken, not restarted, so a stopped one gets no start from a change of
    // selection.
    if (m_cmnInfoUpdateThread)
        m_cmnInfoUpdateThread->Wake();
    return 0;
}

int CModelInfo::NotifyHoldChange()
{
    QMutexLocker lock(&m_threadObjectsMutex);
    // All four pollers are woken, so that each can look at the hold state again without sitting
    // out its present wait. The controller is not among them.
    if (m_allUpdateThread)
        m_allUpdateThread->Wake();
    if (m_cmnInfoUpdateThread)
        m_cmnInfoUpdateThread->Wake();
    if (m_detailInfoUpdateThread)
        m_detailInfoUpdateThread->Wake();
    if (m_connectModelUpdateThread)
        m_connectModelUpdateThread->Wake();
    return 0;
}

int CModelInfo::NotifyFuncStatusIntervalChange()
{
    QMutexLocker lock(&m_threadObjectsMutex);
    // Only the common-info and detail threads are woken for this interval; the all-update thread
    // has NotifyModelMonitoringIntervalTimeChange.
    if (m_cmnInfoUpdateThread)
        m_cmnInfoUpdateThread->Wake();
    if (m_detailInfoUpdateThread)
        m_detailInfoUpdateThread->Wake();
    return 0;
}

int CModelInfo::CancelModelDetailInfoUpdateRequest()
{
    QMutexLocker lock(&m_threadObjectsMutex);
    // The request only asks: the thread may still be finishing a pass when this returns.
    // NotifyPortConnectUpdateRequest starts it again.
    if (m_detailInfoUpdateThread)
        m_detailInfoUpdateThread->StopRequest();
    return 0;
}

int CModelInfo::CancelPortConnectUpdateRequest()
{
    QMutexLocker lock(&m_threadObjectsMutex);
    // Also returns without waiting. The next start goes through StartReqConnectModelUpdateThread,
    // which brings the MAC to work on.
    if (m_connectModelUpdateThread)
        m_connectModelUpdateThread->StopRequest();
    return 0;
}

int CModelInfo::NotifyPortConnectUpdateRequest()
{
    // The MAC is read once and used for every step below, so they all concern the same device even
    // if the selection changes meanwhile. Without a valid selection nothing is started.
    const QByteArray mac = SelectedMac();
    if (!QVZCMN_IsEnableMacAddress(mac))
        return 0;
    // Stamps the record and has the host refresh its list before the slower reads begin. It runs
    // before the thread mutex is taken because it calls out to the host.
    SetModelUpdateTime(mac);
    {
        QMutexLocker lock(&m_threadObjectsMutex);
        if (m_detailInfoUpdateThread)
            m_detailInfoUpdateThread->StartRequest();
    }
    // The thread lock ended with the block above, so the network manager is called without it. Its
    // VLAN read is given the port count held for this device.
    if (IQvzRegistryNetworkManager *network = Network()) {
        network->StartVlanInfoUpdateThread(mac, GetModelDataInfoPortCnt(mac));
        network->StartIpAddrUpdateThread(mac);
        network->NotifyTermConnectInfoForceUpdateRequest(mac, 0);
    }
    TryGetDanteDevName(mac);
    return 0;
}

int CModelInfo::NotifyModelMonitoringIntervalTimeChange()
{
    QMutexLocker lock(&m_threadObjectsMutex);
    // A start request and not a bare wake, so it also reaches an all-update thread that has been
    // stopped.
    if (m_allUpdateThread)
        m_allUpdateThread->StartRequest();
    return 0;
}

// Generates the plain start and stop requests. Each tests its pointer under the lock and returns
// -1 when the object is gone; 0 means the request was passed on, not that the thread has already
// started or stopped.
#define MODELINFO_THREAD_OP(name, member, call)   \
    int CModelInfo::name()                        \
    {                                             \
        QMutexLocker lock(&m_threadObjectsMutex); \
        if (!member)                              \
            return -1;                            \
        member->call;                             \
        return 0;                                 \
    }

// RestartReqModelDetailUpdateThread makes the same call as StartReqModelDetailUpdateThread: no
// stop comes before it.
MODELINFO_THREAD_OP(StartReqModelInfoAllUpdateThread, m_allUpdateThread, StartRequest())
MODELINFO_THREAD_OP(StartReqModelThreadController, m_threadController, StartRequest())
MODELINFO_THREAD_OP(StartReqModelCmnUpdateThread, m_cmnInfoUpdateThread, StartRequest())
MODELINFO_THREAD_OP(StartReqModelDetailUpdateThread, m_detailInfoUpdateThread, StartRequest())
MODELINFO_THREAD_OP(RestartReqModelDetailUpdateThread, m_detailInfoUpdateThread, StartRequest())
MODELINFO_THREAD_OP(StopReqModelInfoAllUpdateThread, m_allUpdateThread, StopRequest())
MODELINFO_THREAD_OP(StopReqModelCmnUpdateThread, m_cmnInfoUpdateThread, StopRequest())
MODELINFO_THREAD_OP(StopReqModelDetailUpdateThread, m_detailInfoUpdateThread, StopRequest())
MODELINFO_THREAD_OP(StopReqConnectModelUpdateThread, m_connectModelUpdateThread, StopRequest())
MODELINFO_THREAD_OP(StopReqModelThreadController, m_threadController, StopRequest())
#undef MODELINFO_THREAD_OP

int CModelInfo::StartReqConnectModelUpdateThread(QByteArray mac)
{
    // Written out by hand because this start carries the MAC whose connections are to be read,
    // which the macro has no room for.
    QMutexLocker lock(&m_threadObjectsMutex);
    if (!m_connectModelUpdateThread)
        return -1;
    m_connectModelUpdateThread->StartRequest(mac);
    return 0;
}

// Generates the finish questions. Asking has an effect: a thread found finished is deleted by the
// question itself, so these are not mere status reads and belong to shutting down.
#define MODELINFO_THREAD_FINISH(name, member)     \
    bool CModelInfo::name()                       \
    {                                             \
        QMutexLocker lock(&m_threadObjectsMutex); \
        return QvzDeleteFinishedWorker(member);   \
    }

MODELINFO_THREAD_FINISH(IsFinishModelInfoAllUpdateThread, m_allUpdateThread)
MODELINFO_THREAD_FINISH(IsFinishModelCmnUpdateThread, m_cmnInfoUpdateThread)
MODELINFO_THREAD_FINISH(IsFinishModelDetailUpdateThread, m_detailInfoUpdateThread)
MODELINFO_THREAD_FINISH(IsFinishConnectModelUpdateThread, m_connectModelUpdateThread)
MODELINFO_THREAD_FINISH(IsFinishModelThreadController, m_threadController)
#undef MODELINFO_THREAD_FINISH

int CModelInfo::StopRequestDanteMakerUpdateThread()
{
    // The stop is only requested, under the list mutex so that no thread is deleted from the list
    // during the loop. IsFinishDanteMakerUpdateThread removes the ended ones later.
    QMutexLocker lock(&m_danteMakerListMutex);
    for (CDanteMakerUpdateThread *thread : qAsConst(DanteMakerUpdateThreadList))
        thread->StopRequest();
    return 0;
}

int CModelInfo::StopRequestDanteDevNameUpdateThread()
{
    // qAsConst keeps the loop from detaching the list, which would copy it if it were shared.
    QMutexLocker lock(&m_danteNameListMutex);
    for (CDanteDevNameUpdateThread *thread : qAsConst(DanteDevNameUpdateThreadList))
        thread->StopRequest();
    return 0;
}

namespace {
// Deletes the threads of the list that do not run; true when none of them ran.
template <typename Thread>
bool ReapStopped(QList<Thread *> &list)
{
    // Stays true for an empty list. With a finished, a running and another finished thread, the
    // first and third are deleted and erased, the second stays and the result is false.
    bool noneRunning = true;
    for (auto it = list.begin(); it != list.end();) {
        Thread *thread = *it;
        // Works on a local copy of the pointer, so the list entry has to be erased at once; left
        // in place it would point to a deleted thread.
        if (QvzDeleteFinishedWorker(thread)) {
            // erase() returns the element after the removed one, so the iterator must not be
            // advanced as well or that element would be skipped.
            it = list.erase(it);
            continue;
        }
        noneRunning = false;
        ++it;
    }
    return noneRunning;
}
} // namespace

bool CModelInfo::IsFinishDanteMakerUpdateThread()
{
    // True also when no such thread was ever started, so an unused list does not hold up
    // IsEndComplete.
    QMutexLocker lock(&m_danteMakerListMutex);
    return ReapStopped(DanteMakerUpdateThreadList);
}

bool CModelInfo::IsFinishDanteDevNameUpdateThread()
{
    QMutexLocker lock(&m_danteNameListMutex);
    return ReapStopped(DanteDevNameUpdateThreadList);
}

int CModelInfo::TerminatePoEPortSupplyAllStartThread()
{
    // Neither stops a thread nor waits for one: only those that have already ended are deleted.
    // The finding of ReapStopped is dropped, so whoever needs to know what is left asks
    // PoEPortSupplyAllStartThreadCount.
    QMutexLocker lock(&m_poeThreadListMutex);
    ReapStopped(PoEPortSupplyAllStartThreadList);
    return 0;
}

int CModelInfo::PoEPortSupplyAllStartThreadCount()
{
    // Counts list entries, including threads that have ended but are not yet removed. Call
    // TerminatePoEPortSupplyAllStartThread first to get the number still at work.
    QMutexLocker lock(&m_poeThreadListMutex);
    return PoEPortSupplyAllStartThreadList.size();
}

// ---- List locks ----------------------------------------------------------------------

int CModelInfo::LockModelLabelInfoList(const QString &, unsigned)
{
    // Each lock call needs its matching unlock on the same thread on every way out, since no guard
    // object releases it. The function name and line given by the caller are ignored.
    m_labelListMutex.lock();
    return 0;
}

int CModelInfo::UnLockModelLabelInfoList(const QString &, unsigned)
{
    m_labelListMutex.unlock();
    return 0;
}

int CModelInfo::LockModelDataInfoList(const QString &, unsigned)
{
    // This is the mutex that the record getters and setters below take for themselves, so holding
    // it shuts them out until UnLockModelDataInfoList. It also guards the MAC index, which
    // FindModelDataInfo changes even for a plain read.
    m_dataListMutex.lock();
    return 0;
}

int CModelInfo::UnLockModelDataInfoList(const QString &, unsigned)
{
    m_dataListMutex.unlock();
    return 0;
}

int CModelInfo::LockDanteMakerUpdateThreadList(const QString &, unsigned)
{
    m_danteMakerListMutex.lock();
    return 0;
}

int CModelInfo::UnLockDanteMakerUpdateThreadList(const QString &, unsigned)
{
    m_danteMakerListMutex.unlock();
    return 0;
}

int CModelInfo::LockDanteDevNameUpdateThreadList(const QString &, unsigned)
{
    m_danteNameListMutex.lock();
    return 0;
}

int CModelInfo::UnLockDanteDevNameUpdateThreadList(const QString &, unsigned)
{
    m_danteNameListMutex.unlock();
    return 0;
}

// ---- Record access ---------------------------------------------------------------------

bool CModelInfo::SearchModelDataInfo(const QByteArray &mac, QList<CModelDataInfo> *list,
                                     QList<CModelDataInfo>::iterator *it)
{
    // A linear search in a list the caller supplies, which must not be null. With duplicate MACs
    // the first record wins. On a miss the iterator is the list's end() and must not be
    // dereferenced.
    QList<CModelDataInfo>::iterator i = list->begin();
    for (; i != list->end(); ++i) {
        if (i->GetMacAddr() == mac)
            break;
    }
    if (it)
        *it = i;
    return i != list->end();
}

// Finds a record of the registry's own list through an index from MAC to position that is brought
// up to date on each call. The caller must hold m_dataListMutex and keep it for as long as it uses
// the iterator, because an append or removal by another thread would invalidate it.
bool CModelInfo::FindModelDataInfo(const QByteArray &mac, QList<CModelDataInfo>::iterator *it)
{
    // A list shorter than what was indexed has lost records, so stored positions may point to the
    // wrong one or past the end. The index is thrown away and built again below.
    if (m_dataIndexed > ModelDataInfoList.size()) {
        m_dataIndex.clear();
        m_dataIndexed = 0;
    }
    // Only records appended since the last call are added. With 3 indexed and 5 in the list,
    // positions 3 and 4 are entered; with no new records the loop does not run.
    for (; m_dataIndexed < ModelDataInfoList.size(); ++m_dataIndexed) {
        const QByteArray key = ModelDataInfoList.at(m_dataIndexed).GetMacAddr();
        // The first position of a MAC is kept, so a duplicate gives the same record as the linear
        // search would.
        if (!m_dataIndex.contains(key))
            m_dataIndex.insert(key, m_dataIndexed);
    }
    const int position = m_dataIndex.value(mac, -1);
    // The position is only a hint: the record there has to carry the wanted MAC still, or the
    // index is out of date.
    if (position >= 0 && ModelDataInfoList.at(position).GetMacAddr() == mac) {
        if (it)
            *it = ModelDataInfoList.begin() + position;
        return true;
    }
    // -1 is the default for a MAC that is not in the index. The iterator is set to end(), as on a
    // miss in SearchModelDataInfo.
    if (position < 0) {
        if (it)
            *it = ModelDataInfoList.end();
        return false;
    }
    // A record changed its MAC in place: the index is rebuilt from the list.
    m_dataIndex.clear();
    // The zero makes the next call index the list from its first record. This call is answered by
    // the linear search, which needs no index.
    m_dataIndexed = 0;
    return SearchModelDataInfo(mac, &ModelDataInfoList, it);
}

int CModelInfo::GetModelDataInfo(const QByteArray &mac, CModelDataInfo &info)
{
    QMutexLocker lock(&m_dataListMutex);
    QList<CModelDataInfo>::iterator it;
    // An unknown MAC leaves the caller's object as it was and the result is 0 all the same. Pass a
    // freshly built object, so that an empty one can be told from a found record.
    if (FindModelDataInfo(mac, &it))
        info = *it;
    return 0;
}

int CModelInfo::GetModelDetailInfo(const QByteArray &mac, CModelDetailInfo &info)
{
    QMutexLocker lock(&m_dataListMutex);
    QList<CModelDataInfo>::iterator it;
    // Copies just the detail part, which saves callers the copy of the whole record with its ports
    // and VLANs.
    if (FindModelDataInfo(mac, &it))
        info = it->GetModelDetailInfo();
    return 0;
}

int CModelInfo::GetModelVlanInfo(const QByteArray &mac, unsigned port, CModelVlanInfo &info)
{
    QMutexLocker lock(&m_dataListMutex);
    QList<CModelDataInfo>::iterator it;
    if (!FindModelDataInfo(mac, &it))
        return 0;
    QList<CModelVlanInfo>::iterator vlan;
    // Both an unknown device and a port without VLAN data leave the caller's object untouched. On
    // a hit only the port number and its VLAN list are written.
    if (it->SearchModelVlanInfo(port, &vlan)) {
        info.SetPortNum(vlan->GetPortNum());
        info.SetVlanPortInfoList(vlan->GetVlanPortInfoList());
    }
    return 0;
}

int CModelInfo::GetModelPortInfo(const QByteArray &mac, QList<CModelPortInfo> &list)
{
    QMutexLocker lock(&m_dataListMutex);
    QList<CModelDataInfo>::iterator it;
    // Replaces the caller's list, unlike GetModelDataInfoList, which appends. For an unknown MAC
    // the old contents stay.
    if (FindModelDataInfo(mac, &it))
        list = it->GetModelPortInfoList();
    return 0;
}

int CModelInfo::GetDanteInfo(const QByteArray &mac, CDanteInfo &info)
{
    QMutexLocker lock(&m_dataListMutex);
    QList<CModelDataInfo>::iterator it;
    if (FindModelDataInfo(mac, &it))
        info = it->GetDanteInfo();
    return 0;
}

int CModelInfo::GetWlessApInfo(const QByteArray &mac, CWirelessInfo &info)
{
    QMutexLocker lock(&m_dataListMutex);
    QList<CModelDataInfo>::iterator it;
    if (FindModelDataInfo(mac, &it))
        info = it->GetWirelessInfo();
    return 0;
}

bool CModelInfo::GetModelFwUpdateExec(const unsigned char *mac)
{
    // The records are keyed by the converted form of the MAC, so the raw bytes are converted
    // first; if that fails the answer is false.
    QByteArray key;
    if (QVZCMN_ChgMacAddrCharToStr(mac, &key) != 0)
        return false;
    CModelDataInfo record;
    // Takes the lock itself. For an unknown device the record stays default-built, and the answer
    // is the flag such a record starts with.
    GetModelDataInfo(key, record);
    return record.GetFwUpdateExec();
}

// ---- Setters --------------------------------------------------------------------------

int CModelInfo::SetModelDetailInfo(const QByteArray &mac, const CModelDetailInfo &detail)
{
    // Starts true, so a device that was not known before is announced without a comparison.
    bool shownChanged = true;
    {
        QMutexLocker lock(&m_dataListMutex);
        QList<CModelDataInfo>::iterator it;
        if (FindModelDataInfo(mac, &it)) {
            // Compared before the old detail is overwritten; the other way round the two would
            // always be equal and no change would be announced.
            shownChanged = !SameShownDetail(it->GetModelDetailInfo(), detail);
            it->SetModelDetailInfo(detail);
        } else {
            CModelDataInfo record;
            record.SetMacAddr(mac);
            record.SetModelDetailInfo(detail);
            ModelDataInfoList.append(record);
        }
    }
    // Sent after the lock is released, so a host that reads the registry in response does not run
    // into a mutex this thread still holds.
    if (shownChanged)
        NotifyAgentFacts();
    return 0;
}

// Compares the IP address, serial number and firmware revision only. A detail that differs in its
// port status, for example, is still stored by SetModelDetailInfo but causes no notice.
bool CModelInfo::SameShownDetail(const CModelDetailInfo &a, const CModelDetailInfo &b)
{
    return a.GetIpAddr() == b.GetIpAddr() && a.GetSerialNumber() == b.GetSerialNumber()
        && a.GetFirmwareRevision() == b.GetFirmwareRevision();
}

void CModelInfo::NotifyAgentFacts()
{
    // Without a host the notice is simply dropped.
    if (m_host)
        m_host->NotifyAgentFactsChange();
}

int CModelInfo::SetModelStatusPortAll(const QByteArray &mac, const StatusPortAll *const attributes[3])
{
    QMutexLocker lock(&m_dataListMutex);
    QList<CModelDataInfo>::iterator it;
    CModelDetailInfo detail;
    // The stored detail is read, changed and written back under one lock, so an update from
    // another thread cannot be lost in between. For an unknown device the change starts from an
    // empty detail.
    const bool known = FindModelDataInfo(mac, &it);
    if (known)
        detail = it->GetModelDetailInfo();
    // Element 0 is the base status, 1 is At1 and 2 is At2. A null element means there is nothing
    // new, and the stored value is kept.
    if (attributes[0])
        detail.SetStatusPortAll(*attributes[0]);
    if (attributes[1])
        detail.SetStatusPortAll_At1(*attributes[1]);
    if (attributes[2])
        detail.SetStatusPortAll_At2(*attributes[2]);
    if (known) {
        it->SetModelDetailInfo(detail);
    } else {
        CModelDataInfo record;
        record.SetMacAddr(mac);
        record.SetModelDetailInfo(detail);
        ModelDataInfoList.append(record);
    }
    return 0;
}

int CModelInfo::SetModelPortInfo(const QByteArray &mac, unsigned port, int portStatus, unsigned long long txOctets,
                                  unsigned long long rxOctets, int poeClass, int poeStatus, double suppliedPower,
                                  int comboStatus, eSetModelPortInfoType type)
{
    // Holds every value passed in, whatever the type says, and is used when the device or the port
    // is not yet known. Its loop state is false, since this call brings no loop information.
    const CModelPortInfo fresh(port, static_cast<quint32>(portStatus), false, txOctets, rxOctets, TRAFFICE_VOLUME_0,
                               TRAFFICE_VOLUME_0, 0, 0, suppliedPower, static_cast<quint32>(poeStatus),
                               static_cast<quint32>(poeClass), static_cast<quint32>(comboStatus));
    QMutexLocker lock(&m_dataListMutex);
    QList<CModelDataInfo>::iterator it;
    if (!FindModelDataInfo(mac, &it)) {
        CModelDataInfo record;
        record.SetMacAddr(mac);
        record.AddModelPortInfo(fresh);
        ModelDataInfoList.append(record);
        return 0;
    }
    QList<CModelPortInfo>::iterator portIt;
    if (!it->SearchModelPortInfo(port, &portIt)) {
        it->AddModelPortInfo(fresh);
        return 0;
    }
    // An existing port keeps its loop state and SFP states, which other methods maintain; that is
    // why it is updated field by field and not replaced by the fresh record.
    portIt->SetPortNum(port);
    portIt->SetPortStatus(static_cast<quint32>(portStatus));
    // The type decides how much of a known port is overwritten. SET_PORT_INFO_TERMINAL changes the
    // port status alone, so the PoE and combo arguments of such a call do not reach the stored
    // values.
    if (type != SET_PORT_INFO_TERMINAL) {
        portIt->SetPoeStatus(static_cast<quint32>(poeStatus));
        portIt->SetPoeClass(static_cast<quint32>(poeClass));
        portIt->SetPortSupplyElectricEnergy(suppliedPower);
        portIt->SetComboStatus(static_cast<quint32>(comboStatus));
    }
    // The octet counts of a known port are taken over only for this type. With another type the
    // counts in the arguments are ignored and the stored traffic remains.
    if (type == SET_PORT_INFO_BANDWIDTH)
        portIt->SetTxRxTraffic(txOctets, rxOctets);
    return 0;
}

void CModelInfo::NotifyPortInfoChanged(const QByteArray &mac)
{
    // SetModelPortInfo sends no notice of its own, so a caller can write all ports of a switch and
    // then call this once. For a device that is not selected nothing is sent.
    if (m_host && IsSelected(mac)) {
        qCDebug(lcRegistry) << "** [Emit] NotifyConnectPortInfoUpdate *****";
        m_host->NotifyConnectPortInfoUpdate();
    }
}

int CModelInfo::DelModelPortInfo(const QByteArray &mac, unsigned port, bool keepLoopPort)
{
    QMutexLocker lock(&m_dataListMutex);
    QList<CModelDataInfo>::iterator it;
    if (!FindModelDataInfo(mac, &it))
        return 0;
    // With keepLoopPort set, a port whose loop state is on survives: port 5 in a loop stays, port
    // 5 without one goes. Without it the loop state makes no difference.
    const auto goes = [port, keepLoopPort](const CModelPortInfo &p) {
        return p.GetPortNum() == port && !(keepLoopPort && p.GetLoopStatus());
    };
    QList<CModelPortInfo> ports = it->GetModelPortInfoList();
    // Asked first, so a call with nothing to remove leaves the stored list alone.
    if (std::any_of(ports.cbegin(), ports.cend(), goes)) {
        // The record lets go of its list first, so the erase works on the one list
        // there is instead of copying every port of the switch to drop one.
        it->SetModelPortInfoList(QList<CModelPortInfo>());
        ports.erase(std::remove_if(ports.begin(), ports.end(), goes), ports.end());
        it->SetModelPortInfoList(ports);
    }
    // The wireless data belongs to the device, not to a port, and is reset on every call for a
    // known device, even when the port was absent or was kept for its loop.
    it->SetWirelessInfo(CWirelessInfo());
    return 0;
}

int CModelInfo::SetModelPortInfoSfpRecvPortStatus(const QByteArray &mac, unsigned port, unsigned status)
{
    {
        QMutexLocker lock(&m_dataListMutex);
        QList<CModelDataInfo>::iterator it;
        // Used for a device or port not seen before: the receive state is the only real value,
        // while the port status, traffic and send state start at zero until their own updates
        // arrive.
        const CModelPortInfo fresh(port, 0, false, 0, 0, TRAFFICE_VOLUME_0, TRAFFICE_VOLUME_0, status, 0);
        if (!FindModelDataInfo(mac, &it)) {
            CModelDataInfo record;
            record.SetMacAddr(mac);
            record.AddModelPortInfo(fresh);
            ModelDataInfoList.append(record);
        } else {
            QList<CModelPortInfo>::iterator portIt;
            if (it->SearchModelPortInfo(port, &portIt)) {
                // Only the receive state changes on a known port; the send state has its own
                // setter, so neither overwrites the other.
                portIt->SetPortNum(port);
                portIt->SetSfpRecvPortStatus(status);
            } else {
                it->AddModelPortInfo(fresh);
            }
        }
    }
    // Outside the block, so the data lock is released before the host is called. The notice is
    // sent on every call for the selected device, also when the state is the same as before.
    if (IsSelected(mac)) {
        qCDebug(lcRegistry) << "** [Emit] NotifyConnectPortInfoUpdate *****";
        m_host->NotifyConnectPortInfoUpdate();
    }
    return 0;
}

int CModelInfo::SetModelPortInfoSfpSendPortStatus(const QByteArray &mac, unsigned port, unsigned status)
{
    {
        QMutexLocker lock(&m_dataListMutex);
        QList<CModelDataInfo>::iterator it;
        // The counterpart of the receive setter: here the send state is the last argument and the
        // receive state before it is 0.
        const CModelPortInfo fresh(port, 0, false, 0, 0, TRAFFICE_VOLUME_0, TRAFFICE_VOLUME_0, 0, status);
        if (!FindModelDataInfo(mac, &it)) {
            CModelDataInfo record;
            record.SetMacAddr(mac);
            record.AddModelPortInfo(fresh);
            ModelDataInfoList.append(record);
        } else {
            QList<CModelPortInfo>::iterator portIt;
            if (it->SearchModelPortInfo(port, &portIt)) {
                portIt->SetPortNum(port);
                portIt->SetSfpSendPortStatus(status);
            } else {
                it->AddModelPortInfo(fresh);
            }
        }
    }
    // The selection is asked only after the data lock has been released, since it is an object
    // outside the registry.
    if (IsSelected(mac)) {
        qCDebug(lcRegistry) << "** [Emit] NotifyConnectPortInfoUpdate *****";
        m_host->NotifyConnectPortInfoUpdate();
    }
    return 0;
}

int CModelInfo::SetModelPortInfoConfirmationSurveivalState(const QByteArray &mac, unsigned port, bool enable,
                                                            EPingResultState state)
{
    {
        QMutexLocker lock(&m_dataListMutex);
        QList<CModelDataInfo>::iterator it;
        // A port without PoE data gets the survival check from the arguments, with auto pause
        // unchecked and PoE supplied as starting values.
        const CModelPoeInfo fresh(port, enable, state, AUTO_PAUSE_POE_UNCHECKED_DISABLED, PAUSE_POE_SUPPLIED);
        if (!FindModelDataInfo(mac, &it)) {
            CModelDataInfo record;
            record.SetMacAddr(mac);
            record.AddModelPoeInfo(fresh);
            ModelDataInfoList.append(record);
        } else {
            QList<CModelPoeInfo>::iterator poe;
            if (it->SearchModelPoeInfo(port, &poe)) {
                // The auto-pause pair of the same record is left alone;
                // SetModelPortInfoPoEAutoPauseState owns it.
                poe->SetConfirmationSurvivalEnable(enable);
                poe->SetConfirmationSurvivalState(state);
            } else {
                it->AddModelPoeInfo(fresh);
            }
        }
    }
    if (IsSelected(mac)) {
        qCDebug(lcRegistry) << "** [Emit] NotifyConnectPortInfoUpdate *****";
        m_host->NotifyConnectPortInfoUpdate();
    }
    return 0;
}

int CModelInfo::SetModelPortInfoPoEAutoPauseState(const QByteArray &mac, unsigned port,
                                                   EAutoPausePoeCheckState check, EPausePoeState pause)
{
    {
        QMutexLocker lock(&m_dataListMutex);
        QList<CModelDataInfo>::iterator it;
        // The mirror of the survival setter: the auto-pause pair comes from the arguments, and the
        // survival check starts disabled with no ping result.
        const CModelPoeInfo fresh(port, false, PING_RESULT_NONE, check, pause);
        if (!FindModelDataInfo(mac, &it)) {
            CModelDataInfo record;
            record.SetMacAddr(mac);
            record.AddModelPoeInfo(fresh);
            ModelDataInfoList.append(record);
        } else {
            QList<CModelPoeInfo>::iterator poe;
            if (it->SearchModelPoeInfo(port, &poe)) {
                // The survival check and its ping result stay as they are, so the two setters can
                // be called in either order for one port.
                poe->SetAutoPausePoeEnable(check);
                poe->SetAutoPausePoeState(pause);
            } else {
                it->AddModelPoeInfo(fresh);
            }
        }
    }
    if (IsSelected(mac)) {
        qCDebug(lcRegistry) << "** [Emit] NotifyConnectPortInfoUpdate *****";
        m_host->NotifyConnectPortInfoUpdate();
    }
    return 0;
}

int CModelInfo::SetDanteDeviceName(const QByteArray &mac, const QString &name)
{
    QMutexLocker lock(&m_dataListMutex);
    QList<CModelDataInfo>::iterator it;
    if (FindModelDataInfo(mac, &it)) {
        // The name is kept in two places, as the record's model name and inside its Dante data,
        // and both are written under one lock so that readers never see them differ halfway
        // through this update.
        it->SetModelName(name);
        it->SetModelTypeDante(true);
        // The Dante data is copied, given the new name and put back, so the flows, link states and
        // other values read earlier survive.
        CDanteInfo dante = it->GetDanteInfo();
        dante.SetDeviceName(name);
        it->SetDanteInfo(dante);
    } else {
        CModelDataInfo record;
        record.SetMacAddr(mac);
        record.SetModelName(name);
        record.SetModelTypeDante(true);
        CDanteInfo dante;
        dante.SetDeviceName(name);
        record.SetDanteInfo(dante);
        ModelDataInfoList.append(record);
    }
    return 0;
}

int CModelInfo::SetDanteInfo(const QByteArray &mac, const QString &name, const StDanteFlowData *inputFlows,
                              const StDanteFlowData *outputFlows, unsigned frequency, unsigned bitDepth,
                              unsigned latency, const StDantePortStatus *portStatus, bool mute, bool lock,
                              const QList<QString> &portStates, unsigned pullUpDown, const StDanteIfStatus *ifStatus,
                              const QString &productType)
{
    // Each of the four pointers may be null; a default-built structure then stands in, and its
    // values are stored like real ones.
    const StDanteFlowData in = inputFlows ? *inputFlows : StDanteFlowData();
    const StDanteFlowData out = outputFlows ? *outputFlows : StDanteFlowData();
    const StDantePortStatus stats = portStatus ? *portStatus : StDantePortStatus();
    const StDanteIfStatus ifs = ifStatus ? *ifStatus : StDanteIfStatus();

    // Built from nothing and not from the stored data, so this call replaces the whole Dante
    // block. To change single values and keep the rest, use UpdateDanteInfo.
    CDanteInfo info;
    info.SetDeviceName(name);
    info.SetProductType(productType);
    info.SetInputFlowMax(in.maxFlows);
    info.SetInputFlow(in.flowsInUse);
    info.SetInputFlowMulticast(in.multicastFlows);
    info.SetInputFlowUnicast(in.unicastFlows);
    info.SetOutputFlowMax(out.maxFlows);
    info.SetOutputFlow(out.flowsInUse);
    info.SetOutputFlowMulticast(out.multicastFlows);
    info.SetOutputFlowUnicast(out.unicastFlows);
    info.SetFrequency(frequency);
    info.SetBitDepth(bitDepth);
    info.SetLatency(latency);
    info.SetRedundancyMode(ifs.redundancy);
    info.SetPrimaryLinkSpeed(ifs.primaryLinkSpeed);
    info.SetPrimaryLinkStatus(ifs.primaryLinkStatus);
    info.SetSecondaryLinkSpeed(ifs.secondaryLinkSpeed);
    info.SetSecondaryLinkStatus(ifs.secondaryLinkStatus);
    info.SetMuteStatus(mute);
    info.SetLockStatus(lock);
    info.SetPortState(portStates);
    info.SetPullUpDownStatus(pullUpDown);
    info.SetConnectPort(ifs.connectPort);
    // The record has one set of utilization and error values, so they are taken from the port the
    // device is connected by. Any connectPort other than DANTE_CONNECT_PORT_PRIMARY selects the
    // secondary figures; the link speed and status above are kept for both.
    const bool secondary = ifs.connectPort != DANTE_CONNECT_PORT_PRIMARY;
    info.SetTxUtilization(secondary ? stats.secondaryTxUtilization : stats.primaryTxUtilization);
    info.SetTxError(secondary ? stats.secondaryTxErrors : stats.primaryTxErrors);
    info.SetRxUtilization(secondary ? stats.secondaryRxUtilization : stats.primaryRxUtilization);
    info.SetRxError(secondary ? stats.secondaryRxErrors : stats.primaryRxErrors);
    // The lock is first taken in this overload, so all the assembling above happens without it.
    return SetDanteInfo(mac, info);
}

int CModelInfo::SetDanteInfo(const QByteArray &mac, const CDanteInfo &info)
{
    QMutexLocker lock(&m_dataListMutex);
    QList<CModelDataInfo>::iterator it;
    // Replaces the Dante data only. The record's model name is not brought in line with the device
    // name inside the data; SetDanteDeviceName writes both.
    if (FindModelDataInfo(mac, &it)) {
        it->SetDanteInfo(info);
    } else {
        CModelDataInfo record;
        record.SetMacAddr(mac);
        record.SetDanteInfo(info);
        ModelDataInfoList.append(record);
    }
    return 0;
}

// Lets a caller change some Dante values without losing an update made by another thread, because
// reading, changing and storing happen under one lock. The function must therefore be short and
// must not call registry methods that take the data lock.
int CModelInfo::UpdateDanteInfo(const QByteArray &mac, const std::function<void(CDanteInfo &)> &change)
{
    QMutexLocker lock(&m_dataListMutex);
    QList<CModelDataInfo>::iterator it;
    if (FindModelDataInfo(mac, &it)) {
        CDanteInfo info = it->GetDanteInfo();
        change(info);
        it->SetDanteInfo(info);
    } else {
        // For an unknown device the function works on default values, and the result is stored in
        // a new record. It is called exactly once in either case.
        CDanteInfo info;
        change(info);
        CModelDataInfo record;
        record.SetMacAddr(mac);
        record.SetDanteInfo(info);
        ModelDataInfoList.append(record);
    }
    return 0;
}

int CModelInfo::SetWlessApInfo(const QByteArray &mac, const CWirelessInfo &info)
{
    QMutexLocker lock(&m_dataListMutex);
    QList<CModelDataInfo>::iterator it;
    // The wireless block is replaced as a whole. DelModelPortInfo resets it again, so data set
    // here lasts until a port of the same device is deleted.
    if (FindModelDataInfo(mac, &it)) {
        it->SetWirelessInfo(info);
    } else {
        CModelDataInfo record;
        record.SetMacAddr(mac);
        record.SetWirelessInfo(info);
        ModelDataInfoList.append(record);
    }
    return 0;
}

int CModelInfo::SetModelFwUpdateExec(const unsigned char *mac, bool exec)
{
    QByteArray key;
    if (QVZCMN_ChgMacAddrCharToStr(mac, &key) != 0)
        return 0;
    QMutexLocker lock(&m_dataListMutex);
    QList<CModelDataInfo>::iterator it;
    // Unlike most setters here, this adds no record for an unknown device: the flag is dropped and
    // the result is still 0, as it is for a MAC that cannot be converted.
    if (FindModelDataInfo(key, &it))
        it->SetFwUpdateExec(exec);
    return 0;
}

int CModelInfo::SetModelDataModelName(const QByteArray &mac, const QString &name)
{
    // Stays true when a new record is made, since a new name is always news.
    bool changed = true;
    {
        QMutexLocker lock(&m_dataListMutex);
        QList<CModelDataInfo>::iterator it;
        if (FindModelDataInfo(mac, &it)) {
            // An equal name is neither written nor announced, so a poller may report the same name
            // on every pass without waking the host.
            changed = it->GetModelName() != name;
            if (changed)
                it->SetModelName(name);
        } else {
            CModelDataInfo record;
            record.SetMacAddr(mac);
            record.SetModelName(name);
            // Only a new record gets its time here; renaming a known device leaves the time of its
            // last update alone.
            record.SetUpdateTime(QvzCurrentDateTime());
            ModelDataInfoList.append(record);
        }
    }
    if (changed)
        NotifyAgentFacts();
    return 0;
}

int CModelInfo::SetModelUpdateTime(const QByteArray &mac)
{
    {
        QMutexLocker lock(&m_dataListMutex);
        QList<CModelDataInfo>::iterator it;
        // An unknown device gets no record just for a time stamp. The notice below depends on the
        // selection alone, so it goes out for the selected device even if nothing was stamped.
        if (FindModelDataInfo(mac, &it))
            it->SetUpdateTime(QvzCurrentDateTime());
    }
    if (IsSelected(mac)) {
        qCDebug(lcRegistry, "** [Emit] NotifyListUpdateRequest  Func:%s *****", __func__);
        m_host->NotifyListUpdateRequest();
    }
    return 0;
}

int CModelInfo::UpdateModelDataInfoPortStatus(unsigned event, const QByteArray &mac, unsigned port, unsigned status)
{
    // Other events carry no link state, so they leave the record alone.
    if (event != kLinkUpTrap && event != kLinkDownTrap)
        return 0;
    // A link-up stores the status it carries, a link-down stores 0 whatever it carries: event 21
    // with status 3 gives 3, event 22 with status 3 gives 0.
    const quint32 newStatus = event == kLinkUpTrap ? status : 0;
    bool changed = false;
    {
        QMutexLocker lock(&m_dataListMutex);
        QList<CModelDataInfo>::iterator it;
        // A trap alone does not create a device record, in contrast to the setters above;
        // returning here releases the lock through the locker.
        if (!FindModelDataInfo(mac, &it))
            return 0;
        QList<CModelPortInfo>::iterator portIt;
        if (it->SearchModelPortInfo(port, &portIt)) {
            // A repeated trap with the same status changes nothing, so it does not make the host
            // redraw the ports.
            if (portIt->GetPortStatus() != newStatus) {
                portIt->SetPortStatus(newStatus);
                changed = true;
            }
        } else {
            // The device is known but this port is not: it is added with the new status and
            // otherwise zero values, which a later SetModelPortInfo fills in.
            it->AddModelPortInfo(BarePort(port, newStatus, false));
            changed = true;
        }
    }
    if (changed && IsSelected(mac)) {
        qCDebug(lcRegistry) << "** [Emit] NotifyConnectPortInfoUpdate *****";
        m_host->NotifyConnectPortInfoUpdate();
    }
    return 0;
}

int CModelInfo::UpdateModelDataInfoLoopStatus(unsigned event, const QByteArray &mac, unsigned port, bool loop)
{
    // Only the loop trap, event 2, may change the loop state.
    if (event != kLoopTrap)
        return 0;
    bool changed = false;
    {
        QMutexLocker lock(&m_dataListMutex);
        QList<CModelDataInfo>::iterator it;
        if (!FindModelDataInfo(mac, &it))
            return 0;
        QList<CModelPortInfo>::iterator portIt;
        if (it->SearchModelPortInfo(port, &portIt)) {
            // Only a real change counts, so the repeated traps of a lasting loop cause a single
            // notice.
            if (portIt->GetLoopStatus() != loop) {
                portIt->SetLoopStatus(loop);
                changed = true;
            }
        } else if (loop) {
            // Reached only when a loop begins on a port without a record. The end of a loop on
            // such a port needs no entry, because a port added later starts without one.
            it->AddModelPortInfo(BarePort(port, 0, true));
            changed = true;
        }
    }
    if (changed && IsSelected(mac)) {
        qCDebug(lcRegistry) << "** [Emit] NotifyConnectPortInfoUpdate *****";
        m_host->NotifyConnectPortInfoUpdate();
    }
    return 0;
}

int CModelInfo::UpdateModelVlanInfo(const QByteArray &mac, const QList<CModelVlanInfo> &list, bool notify)
{
    {
        QMutexLocker lock(&m_dataListMutex);
        QList<CModelDataInfo>::iterator it;
        if (FindModelDataInfo(mac, &it)) {
            // The new list replaces the old one completely, so a port missing from it loses its
            // VLAN data and an empty list clears the device.
            it->SetModelVlanInfoList(list);
        } else {
            CModelDataInfo record;
            record.SetMacAddr(mac);
            record.SetModelVlanInfoList(list);
            ModelDataInfoList.append(record);
        }
    }
    // With notify false the data is stored silently, so a caller that updates several things can
    // leave the refresh to a later notice.
    if (notify && IsSelected(mac)) {
        qCDebug(lcRegistry) << "** [Emit] NotifyListUpdateRequest *****";
        m_host->NotifyListUpdateRequest();
    }
    return 0;
}

int CModelInfo::FwUpStatusUpdateRequest(int progress, StQvzRetWithSwitchResult result, bool progressOnly)
{
    qCDebug(lcRegistry) << "** [Emit] NotifyStatusFWUpdate *****";
    if (!m_host)
        return 0;
    // The plain progress goes out on every call; the version with the per-device result follows
    // only when progressOnly is false.
    m_host->NotifyStatusFWUpdate(progress);
    if (!progressOnly) {
        // The type has to be registered with Qt before it can travel by name, as in a queued
        // signal. The static variable makes this happen once, on the first pass through here, even
        // with several threads.
        static const int registered = qRegisterMetaType<StQvzRetWithSwitchResult>("StQvzRetWithSwitchResult");
        Q_UNUSED(registered);
        m_host->NotifyStatusFWUpdate_Slaves(progress, QVariant::fromValue(result));
    }
    return 0;
}

int CModelInfo::SetDanteTrafficClearFlg(bool clear)
{
    // The flag is atomic and independent of the records, so neither setting nor reading it takes
    // the data lock.
    DanteTrafficClearFlg.store(clear);
    return 0;
}

bool CModelInfo::GetDanteTrafficClearFlg() const
{
    return DanteTrafficClearFlg.load();
}

int CModelInfo::SetModelFunStatus(const QByteArray &, int)
{
    return 0;
}

int CModelInfo::UpdateModelDataInfoFanStop(unsigned, const QByteArray &)
{
    return 0;
}
