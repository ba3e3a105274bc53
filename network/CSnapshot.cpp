// The snapshot store and the snapshot save.

#include "CSnapshot.h"

#include "CNetworkManager.h"

#include "common/QvzConvert.h"
#include "common/QvzFolders.h"
#include "common/QvzLog.h"
#include "common/QvzSaveQueue.h"
#include "common/QvzTiming.h"
#include "events/ENetworkEventNum.h"
#include "registry/CModelInfo.h"

#include <QMutexLocker>
#include <QSet>

#include <cstring>

namespace {

// The value of the system's own file and snapshot notices.
constexpr unsigned kOwnNoticeValue = 11;

QByteArray ZeroMac()
{
    return QByteArray(6, '\0');
}

} // namespace

// ---- Save thread ----

CSnapshotSaveThread::CSnapshotSaveThread(CSnapshot *owner, CNetworkManager *network)
    : CQvzWorkerThread(nullptr), m_owner(owner), m_network(network)
{
}

int CSnapshotSaveThread::StartRequest()
{
    if (isRunning() && Stop() != 0)
        return -1;
    start(QThread::InheritPriority);
    return 0;
}

int CSnapshotSaveThread::Stop()
{
    if (!isRunning())
        return 0;
    // One that does not end in time reports back when it does.
    return StopAndWait(QvzTiming::StopWaitMs()) ? 0 : -1;
}

void CSnapshotSaveThread::Orphan()
{
    QMutexLocker lock(&m_ownerMutex);
    m_owner = nullptr;
}

int CSnapshotSaveThread::GetUpdateConnectInfoList(QList<CConnectInfo> &out)
{
    QMutexLocker lock(&m_resultMutex);
    out = m_links;
    return 0;
}

int CSnapshotSaveThread::GetUpdateTermConnectInfoList(QList<CTermConnectInfo> &out)
{
    QMutexLocker lock(&m_resultMutex);
    out = m_terminals;
    return 0;
}

void CSnapshotSaveThread::run()
{
    qCDebug(lcNetwork, ">> Start Network Update >>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>");
    const int result = ExecNetworkUpdate();
    qCDebug(lcNetwork, "** [Emit] NotifySnapSaveNetworkUpdateComplete *****");
    {
        // Held while emitting, so the store cannot be half destroyed meanwhile; a queued
        // report that arrives before its end is dropped with it.
        QMutexLocker lock(&m_ownerMutex);
        if (m_owner)
            emit m_owner->NotifySnapSaveNetworkUpdateComplete(result == 0);
    }
    qCDebug(lcNetwork, ">> Complete Network Update >>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>");
    ClearStopRequest();
}

int CSnapshotSaveThread::ExecNetworkUpdate()
{
    {
        QMutexLocker lock(&m_resultMutex);
        m_links.clear();
        m_terminals.clear();
    }
    QList<CConnectInfo> links;
    QList<CTermConnectInfo> terminals;
    QList<QByteArray> done;
    if (m_network)
        m_network->GetConnectInfoList(links);
    if (UpdateConnectInfo(&done, &links, &terminals) != 0)
        return -1;
    {
        QMutexLocker lock(&m_resultMutex);
        m_links = links;
        m_terminals = terminals;
    }
    qCDebug(lcNetwork, "-- ConnectList(SnapSave NetworkSearch) --");
    if (links.isEmpty())
        qCDebug(lcNetwork, " (none)");
    for (int i = 0; i < links.size(); ++i)
        qCDebug(lcNetwork, "[%d] Parent:%s  Port:%02d  MacAddr:%s", i,
                qPrintable(QVZCMN_ConvertMACAddress4Display(links.at(i).GetParentMacAddr())),
                static_cast<int>(links.at(i).GetPortNum()),
                qPrintable(QVZCMN_ConvertMACAddress4Display(links.at(i).GetMacAddr())));
    return 0;
}

int CSnapshotSaveThread::UpdateConnectInfo(QList<QByteArray> *done, QList<CConnectInfo> *links,
                                           QList<CTermConnectInfo> *terminals)
{
    QSet<QByteArray> seen;
    for (const QByteArray &mac : qAsConst(*done))
        seen.insert(mac);
    // The list grows as switches are read; walk a copy of the links as they were.
    const QList<CConnectInfo> walk = *links;
    for (const CConnectInfo &link : walk) {
        if (m_stop.load())
            return -1;
        const QByteArray parent = link.GetParentMacAddr();
        if (seen.contains(parent))
            continue;
        if (m_network)
            m_network->UpdateTermConnectInfo(&m_stop, parent, links, terminals);
        seen.insert(parent);
        done->append(parent);
    }
    return m_stop.load() ? -1 : 0;
}

// ---- Store ----

CSnapshot::CSnapshot(IQvzNetworkHost *host, CNetworkManager *network, CModelInfo *registry,
                     IQvzRegistrySelection *selection, QObject * /*parent*/, const QString &dataFolder)
    : QObject(nullptr),
      m_host(host),
      m_network(network),
      m_registry(registry),
      m_selection(selection),
      m_dataFolder(dataFolder.isEmpty() ? QVZCMN_GetSpecialFolder(SPECIAL_FOLDER_DATA) : dataFolder)
{
    m_saveThread = new CSnapshotSaveThread(this, network);
    // Emitted on the save thread; the slot runs here, on the GUI thread.
    connect(this, &CSnapshot::NotifySnapSaveNetworkUpdateComplete, this, &CSnapshot::emitExecSnapshotSave);
}

CSnapshot::~CSnapshot()
{
    if (!m_saveThread)
        return;
    qCDebug(lcNetwork, "****** !!!!! [CSnapshot] Destructor Memory leak Guard. Line:%d !!!!! *****", __LINE__);
    // A pass that will not stop is left to end on its own, and must not report to
    // this store once it is gone.
    QvzRetireWorker(m_saveThread, QvzTiming::StopWaitMs(), [](CSnapshotSaveThread *left) {
        left->Orphan();
        qCDebug(lcNetwork, "[CSnapshot] the snapshot re-read still runs; it is left to end on its own");
    });
}

QString CSnapshot::SnapshotFilePath() const
{
    return m_dataFolder + QLatin1Char('/') + QStringLiteral("snapshot.nms");
}

CModelInfo *CSnapshot::Registry() const
{
    return m_registry;
}

QByteArray CSnapshot::OwnMac() const
{
    return m_selection ? m_selection->GetSelectIFMacAddr() : QByteArray();
}

void CSnapshot::Notify(unsigned bits, const QString &reason)
{
    if (m_network)
        m_network->SendNetworkUpdateEventNotify(bits, reason);
}

int CSnapshot::Initialize()
{
    const quint32 code = ReloadSnapshotFile();
    unsigned bits = 0;
    if (code != 0)
        bits |= RegistSnapshotFileEvent(code);
    Notify(bits, QStringLiteral("Read Snapshot File."));
    return 0;
}

int CSnapshot::NotifySnapShotSaveRequest(bool refresh)
{
    if (!m_saveThread || m_saveThread->isRunning())
        return -1;
    unsigned bits = RegistSnapshotEvent(ENetworkEventNum::SnapFileCreateStart);
    if (refresh) {
        bits |= RegistSnapshotEvent(ENetworkEventNum::SnapFileCreateExcute);
        m_cancel = false;
        m_saveThread->StartRequest();
    } else {
        ExecSnapshotSave(ESnapBaseData::CurrentNetwork, true);
    }
    Notify(bits, QStringLiteral("Save Snapshot File.(Start)"));
    return 0;
}

void CSnapshot::NotifySnapshotFileReplaceAsked()
{
    ++m_replacesAsked;
    ++m_replacesPending;
}

void CSnapshot::NotifySnapshotFileReplaceRefused()
{
    if (m_replacesAsked == 0)
        return;
    --m_replacesAsked;
    EndReplace(true);
}

int CSnapshot::NotifySnapshotFileOpenRequest()
{
    // The replace asked for goes on as this read; one nobody announced starts here.
    if (m_replacesAsked > 0)
        --m_replacesAsked;
    else
        ++m_replacesPending;
    auto read = std::make_shared<StFileRead>();
    const std::shared_ptr<StFileState> state = m_fileState;
    const QString path = SnapshotFilePath();
    const quint64 generation = m_generation;
    PostFileWork(
        [path, state, read] {
            *read = ReadFileAt(path);
            state->unheld = read->code != 0 && read->code != QvzSnapshotFile::kNone;
        },
        [this, read, generation] { FinishOpen(*read, generation); });
    return 0;
}

void CSnapshot::FinishOpen(const StFileRead &read, quint64 generation)
{
    // A clear since (an interface change) let go of what the file held then.
    if (generation == m_generation) {
        unsigned bits = DeleteSnapshotFileEvent();
        if (m_network)
            bits |= m_network->DeleteNetworkCautionInfoListSnapEvent(nullptr);
        ApplyRead(read, true);
        for (const QPair<QByteArray, QString> &comment : qAsConst(m_commentsMeanwhile))
            SetComment(comment.first, comment.second);
        // The store goes on with what it had, which a restart would not find in the
        // file: the file is kept aside and the store's snapshot written in its place.
        if ((read.code == QvzSnapshotFile::kOpen || read.code == QvzSnapshotFile::kFormat) && HoldsSnapshot())
            m_writeDue = true;
        if (read.code != 0)
            bits |= RegistSnapshotFileEvent(read.code);
        if (m_network)
            bits |= m_network->UpdateNetworkInfo(nullptr);
        Notify(bits, QStringLiteral("Read Snapshot File."));
    }
    m_lastSnapshotRead = read.code;
    EndReplace(true);
}

int CSnapshot::NotifySnapshotFileDelete()
{
    const bool asked = m_replacesAsked > 0;
    if (asked)
        --m_replacesAsked;
    const int result = ClearSnapShotData(QStringLiteral("New Clicked"));
    // A comment written after New was asked belongs to the new, empty snapshot.
    for (const QPair<QByteArray, QString> &comment : qAsConst(m_commentsMeanwhile))
        SetComment(comment.first, comment.second);
    EndReplace(asked);
    return result;
}

void CSnapshot::PostFileWork(std::function<void()> work, std::function<void()> then)
{
    // A key of its own: no later work takes this one's place, each runs in its turn.
    const QString key = QStringLiteral("%1 store #%2").arg(SnapshotFilePath()).arg(++m_fileWorks);
    ++m_fileWorkOut;
    CQvzSaveQueue::Shared().Post(
        key,
        [work](QString *) {
            work();
            return true;
        },
        this,
        [this, then](bool, const QString &) {
            --m_fileWorkOut;
            then();
        });
}

void CSnapshot::PostWrite(std::vector<StSaveAsker> askers)
{
    const QByteArray bytes = SnapshotFileBytes(ESnapBaseData::StoredSnapshot);
    auto written = std::make_shared<StQvzSaveResult>();
    const std::shared_ptr<StFileState> state = m_fileState;
    const QString path = SnapshotFilePath();
    PostFileWork([path, bytes, state, written] { *written = WriteFileAt(path, bytes, *state); },
                 [askers, written] {
                     for (const StSaveAsker &asker : askers) {
                         if (asker.done && (asker.context || !asker.hadContext))
                             asker.done(*written);
                     }
                 });
}

void CSnapshot::EndReplace(bool oneEnded)
{
    if (oneEnded && m_replacesPending > 0)
        --m_replacesPending;
    if (m_replacesPending > 0 || !m_writeDue)
        return;
    m_writeDue = false;
    m_commentsMeanwhile.clear();
    std::vector<StSaveAsker> askers;
    askers.swap(m_writeAskers);
    PostWrite(std::move(askers));
}

int CSnapshot::NotifyNetworkIFChange()
{
    return ClearSnapShotData(QStringLiteral("Network IF Change."));
}

bool CSnapshot::GetSnapshotStatus()
{
    return m_saveThread && m_saveThread->isRunning();
}

void CSnapshot::CancelSnapshotFileSaveRequest()
{
    // Only a re-read that runs can be cancelled; its late report then says so.
    m_cancel = m_saveThread && m_saveThread->isRunning();
    if (m_saveThread)
        m_saveThread->StopRequest();
}

int CSnapshot::End()
{
    m_cancel = false;
    if (m_saveThread)
        m_saveThread->StopRequest();
    return 0;
}

bool CSnapshot::IsEndComplete()
{
    if (!m_saveThread)
        return true;
    if (!QvzDeleteFinishedWorker(m_saveThread)) {
        qCDebug(lcNetwork, "[CSnapshot] Thread End Flg : 0x%08X", 0u);
        return false;
    }
    return true;
}

// ---- Comments ----

bool CSnapshot::SearchModelCommentInfo(const QByteArray &mac, QList<CModelCommentInfo> *list,
                                       QList<CModelCommentInfo>::iterator *it)
{
    for (auto i = list->begin(); i != list->end(); ++i) {
        if (i->GetMacAddr() == mac) {
            if (it)
                *it = i;
            return true;
        }
    }
    return false;
}

int CSnapshot::GetModelCommentInfo(QByteArray mac, CModelCommentInfo &out)
{
    QMutexLocker lock(&m_commentMutex);
    QList<CModelCommentInfo>::iterator it;
    if (SearchModelCommentInfo(mac, &ModelCommentInfoList, &it)) {
        out.SetMacAddr(it->GetMacAddr());
        out.SetModelComment(it->GetModelComment());
    }
    return 0;
}

QList<CModelCommentInfo> CSnapshot::GetModelCommentInfoList()
{
    QMutexLocker lock(&m_commentMutex);
    return ModelCommentInfoList;
}

bool CSnapshot::SetComment(const QByteArray &mac, const QString &comment)
{
    QMutexLocker lock(&m_commentMutex);
    QList<CModelCommentInfo>::iterator it;
    if (SearchModelCommentInfo(mac, &ModelCommentInfoList, &it)) {
        if (it->GetModelComment() == comment)
            return false;
        it->SetModelComment(comment);
    } else {
        ModelCommentInfoList.append(CModelCommentInfo(mac, comment));
        m_commentMacs.insert(mac);
        m_commentMacValuesValid = false;
    }
    return true;
}

int CSnapshot::ChangeModelComment(QByteArray mac, QString comment, QObject *context, SaveDone done)
{
    if (!SetComment(mac, comment))
        return 0;
    StSaveAsker asker;
    asker.context = context;
    asker.hadContext = context != nullptr;
    asker.done = std::move(done);
    // The file is being replaced: the comment is written once the store holds what
    // it then holds, applied to that.
    if (m_replacesPending > 0) {
        m_commentsMeanwhile.append(qMakePair(mac, comment));
        m_writeAskers.push_back(std::move(asker));
        m_writeDue = true;
        return 0;
    }
    // Also without a snapshot: the file is made with no connections, which the
    // comparison takes for no snapshot.
    PostWrite({std::move(asker)});
    return 0;
}

int CSnapshot::UpdateModelCommentInfoList(QList<CCompareMatchInfo> tree)
{
    return UpkeepModelComments(tree, nullptr);
}

int CSnapshot::UpdateModelCommentInfoList(const QList<CCompareMatchInfo> &tree, const QVector<quint64> &macValues)
{
    return UpkeepModelComments(tree, macValues.size() == tree.size() ? &macValues : nullptr);
}

int CSnapshot::UpkeepModelComments(const QList<CCompareMatchInfo> &tree, const QVector<quint64> *macValues)
{
    constexpr quint64 kOther = ~quint64(0);
    QMutexLocker lock(&m_commentMutex);
    if (!m_commentMacValuesValid) {
        m_commentMacValues.Clear();
        m_commentMacValues.Reserve(m_commentMacs.size());
        for (const QByteArray &mac : qAsConst(m_commentMacs)) {
            if (mac.size() == 6)
                m_commentMacValues.Insert(QvzMacValue(mac), true);
        }
        m_commentMacValuesValid = true;
        m_commentRowsKnown.clear();
    }
    const QVector<quint64> known = macValues ? m_commentRowsKnown : QVector<quint64>();
    const int knownRows = qMin(known.size(), int(tree.size()));
    // With the rows' numbers at hand, the slots of the rows ahead are asked for while
    // one is looked up: on a large network each is a cache miss of its own.
    constexpr int kAhead = 12;
    auto prefetch = [&](int i) {
        if (i < knownRows && known.at(i) == macValues->at(i))
            return;
        m_commentMacValues.Prefetch(macValues->at(i));
    };
    for (int i = 0; macValues && i < qMin(kAhead, int(tree.size())); ++i)
        prefetch(i);
    for (int i = 0; i < tree.size(); ++i) {
        if (macValues && i + kAhead < tree.size())
            prefetch(i + kAhead);
        const QByteArray &mac = tree.at(i).GetMacAddr();
        const quint64 value = macValues ? macValues->at(i) : (mac.size() == 6 ? QvzMacValue(mac) : kOther);
        // A MAC of other than six bytes has no number of its own: it is always looked for.
        if (value != kOther && i < knownRows && known.at(i) == value)
            continue;
        if (value != kOther) {
            // Every six-byte MAC of the set is in the numbers, so one not there is new.
            if (!m_commentMacValues.Insert(value, true).second)
                continue;
        } else if (m_commentMacs.contains(mac)) {
            continue;
        }
        m_commentMacs.insert(mac);
        ModelCommentInfoList.append(CModelCommentInfo(mac, QString()));
    }
    m_commentRowsKnown = macValues ? *macValues : QVector<quint64>();
    return 0;
}

// ---- Lookups ----

QList<CSnapConnectInfo> CSnapshot::GetSnapConnectInfoList()
{
    QMutexLocker lock(&m_snapMutex);
    return SnapConnectInfoList;
}

bool CSnapshot::SearchSnapConnectInfoList(const QByteArray &parent, quint32 port, const QByteArray &mac,
                                          QList<CSnapConnectInfo> *list, QList<CSnapConnectInfo>::iterator *it)
{
    for (auto i = list->begin(); i != list->end(); ++i) {
        if (i->GetPortNum() == port && i->GetParentMacAddr() == parent && i->GetMacAddr() == mac) {
            if (it)
                *it = i;
            return true;
        }
    }
    return false;
}

bool CSnapshot::SearchSnapConnectInfoList(const QByteArray &parent, quint32 port, QList<CSnapConnectInfo> *list,
                                          QList<CSnapConnectInfo>::iterator *it)
{
    for (auto i = list->begin(); i != list->end(); ++i) {
        if (i->GetPortNum() == port && i->GetParentMacAddr() == parent) {
            if (it)
                *it = i;
            return true;
        }
    }
    return false;
}

bool CSnapshot::SearchSnapConnectInfoList(const QByteArray &parent, const QByteArray &mac,
                                          QList<CSnapConnectInfo> *list, QList<CSnapConnectInfo>::iterator *it)
{
    for (auto i = list->begin(); i != list->end(); ++i) {
        if (i->GetParentMacAddr() == parent && i->GetMacAddr() == mac) {
            if (it)
                *it = i;
            return true;
        }
    }
    return false;
}

bool CSnapshot::SearchSnapConnectInfoList(const QByteArray &parent, QList<CSnapConnectInfo> *list,
                                          QList<CSnapConnectInfo>::iterator *it)
{
    for (auto i = list->begin(); i != list->end(); ++i) {
        if (i->GetParentMacAddr() == parent) {
            if (it)
                *it = i;
            return true;
        }
    }
    return false;
}

int CSnapshot::GetCorrectRouteInfo(QList<CCompareMatchInfo> tree, QByteArray parent, QByteArray mac,
                                   QByteArray &outMac, unsigned &outPort)
{
    QList<CSnapConnectInfo> snapshot = GetSnapConnectInfoList();
    for (const CCompareMatchInfo &row : qAsConst(tree)) {
        if (row.GetParentMacAddr() != parent || row.GetMacAddr() != mac
            || row.GetStatusFlg() != NETWORK_STATUS_PORT_UNMATCH)
            continue;
        QList<CSnapConnectInfo>::iterator it;
        if (SearchSnapConnectInfoList(parent, mac, &snapshot, &it)) {
            outMac = it->GetMacAddr();
            outPort = it->GetPortNum();
            return 0;
        }
    }
    return 0;
}

// ---- Save flow ----

void CSnapshot::emitExecSnapshotSave(bool bUpdateRet)
{
    ExecSnapshotSave(ESnapBaseData::UpdatedNetwork, bUpdateRet);
}

int CSnapshot::ExecSnapshotSave(ESnapBaseData base, bool ok)
{
    int result = -1;
    // A save that wrote nothing (cancelled, or its re-read failed) has no file's refusal to tell.
    m_lastSnapshotSave = StQvzSaveResult::Saved(SnapshotFilePath());
    if (m_cancel) {
        m_cancel = false;
        const unsigned bits = RegistSnapshotEvent(ENetworkEventNum::SnapFileCreateStop)
            | DeleteSnapshotEvent(ENetworkEventNum::SnapFileCreateExcute);
        Notify(bits, QStringLiteral("Save Snapshot File.(Cancel)"));
    } else if (ok) {
        const unsigned bits = DeleteSnapshotEvent(ENetworkEventNum::SnapFileCreateExcute);
        // The bytes are made here; the write, and the read of what it wrote, on the
        // queue in their turn. Comments written meanwhile wait for it.
        const QByteArray bytes = SnapshotFileBytes(base);
        ++m_replacesPending;
        struct StSaved {
            StQvzSaveResult written;
            StFileRead read;
        };
        auto saved = std::make_shared<StSaved>();
        const std::shared_ptr<StFileState> state = m_fileState;
        const QString path = SnapshotFilePath();
        const quint64 generation = m_generation;
        PostFileWork(
            [path, bytes, state, saved] {
                saved->written = WriteFileAt(path, bytes, *state);
                if (!saved->written)
                    return;
                // What the file now holds, as a read of it would give.
                saved->read.code = QvzSnapshotFile::Parse(bytes, &saved->read.data);
                saved->read.parsed = true;
            },
            [this, saved, generation, bits] { FinishSnapshotSave(saved->written, saved->read, generation, bits); });
        return 0;
    } else {
        const unsigned bits = RegistSnapshotEvent(ENetworkEventNum::SnapFileCreateFail)
            | DeleteSnapshotEvent(ENetworkEventNum::SnapFileCreateExcute);
        Notify(bits, QStringLiteral("Save Snapshot File.(Cancel)"));
    }
    qCDebug(lcNetwork, "** [Emit] NotifySnapshotFileSaveComplete *****");
    if (m_host)
        m_host->NotifySnapshotFileSaveComplete();
    return result;
}

void CSnapshot::FinishSnapshotSave(const StQvzSaveResult &written, const StFileRead &read, quint64 generation,
                                   unsigned bits)
{
    m_lastSnapshotSave = written;
    bits |= RegistSnapshotEvent(written ? ENetworkEventNum::SnapFileComplete : ENetworkEventNum::SnapFileCreateFail);
    // Memory follows the file just written (unless a clear let go of it since). A write
    // that failed leaves the file as it was, older than the store: the snapshot in use
    // and the comments the user wrote since stay, and the next save that succeeds
    // writes them.
    if (written && generation == m_generation) {
        bits |= DeleteSnapshotFileEvent();
        if (m_network)
            bits |= m_network->DeleteNetworkCautionInfoListSnapEvent(nullptr);
        m_lastSnapshotRead = read.code;
        ApplyRead(read, true);
        for (const QPair<QByteArray, QString> &comment : qAsConst(m_commentsMeanwhile))
            SetComment(comment.first, comment.second);
        if (read.code != 0)
            bits |= RegistSnapshotFileEvent(read.code);
        if (m_network)
            bits |= m_network->UpdateNetworkInfo(nullptr);
    }
    Notify(bits, QStringLiteral("Save Snapshot File."));
    qCDebug(lcNetwork, "** [Emit] NotifySnapshotFileSaveComplete *****");
    if (m_host)
        m_host->NotifySnapshotFileSaveComplete();
    EndReplace(true);
}

unsigned CSnapshot::RegistSnapshotEvent(unsigned number)
{
    if (!m_network)
        return 0;
    if (number == ENetworkEventNum::SnapFileCreateExcute)
        return m_network->EventStore().UpdateEventSnapFileCreateExcute(ZeroMac(), number, 0);
    StEventData data;
    memset(&data, 0, sizeof data);
    return m_network->UpdateEventInfo(ZeroMac(), number, 0, kOwnNoticeValue, data, QByteArray());
}

unsigned CSnapshot::DeleteSnapshotEvent(unsigned number)
{
    if (!m_network)
        return 0;
    if (number == ENetworkEventNum::SnapFileCreateExcute)
        return m_network->EventStore().DeleteEventSnapFileCreateExcute(ZeroMac(), number, 0);
    return m_network->DeleteEventInfo(ZeroMac(), number, 0);
}

unsigned CSnapshot::RegistSnapshotFileEvent(quint32 code)
{
    switch (code) {
    case 0x30000002:
        return RegistSnapshotEvent(ENetworkEventNum::SnapFileNone);
    case 0x30000003:
        return RegistSnapshotEvent(ENetworkEventNum::SnapFileReadFormatFail);
    case 0x30000004:
        return RegistSnapshotEvent(ENetworkEventNum::SnapFileReadIllegalValue);
    case 0x30000005:
        return RegistSnapshotEvent(ENetworkEventNum::SnapFileReadOverlapValue);
    default:
        return 0;
    }
}

unsigned CSnapshot::DeleteSnapshotFileEvent()
{
    return DeleteSnapshotEvent(ENetworkEventNum::SnapFileNone)
        | DeleteSnapshotEvent(ENetworkEventNum::SnapFileReadFormatFail)
        | DeleteSnapshotEvent(ENetworkEventNum::SnapFileReadIllegalValue)
        | DeleteSnapshotEvent(ENetworkEventNum::SnapFileReadOverlapValue);
}

int CSnapshot::ClearSnapShotData(QString reason)
{
    {
        QMutexLocker lock(&m_snapMutex);
        SnapConnectInfoList.clear();
    }
    {
        QMutexLocker lock(&m_commentMutex);
        ModelCommentInfoList.clear();
        m_commentMacs.clear();
        m_commentMacValuesValid = false;
    }
    // The file, if any, stays as it is, and is no longer what the store holds. (Set
    // at once: a write still on the queue then keeps a copy of the file it replaces,
    // one too many rather than one lost.)
    m_fileState->unheld = true;
    ++m_generation;
    m_cancel = false;
    // Asked on the window's thread (an interface change, New) while a re-read may sit
    // in a switch request: it is told to stop and not waited for; it ends on its own
    // and is then told as stopped.
    if (m_saveThread)
        m_saveThread->StopRequest();
    unsigned bits = DeleteSnapshotFileEvent();
    if (m_network) {
        bits |= m_network->DeleteNetworkCautionInfoListSnapEvent(nullptr);
        bits |= m_network->UpdateNetworkInfo(nullptr);
    }
    Notify(bits, reason);
    return 0;
}

int CSnapshot::CheckConnectEnable(QList<CConnectInfo> *links, QList<CTermConnectInfo> *terminals)
{
    const QByteArray own = OwnMac();
    QList<CConnectInfo> targets;
    QList<CConnectInfo>::iterator it;
    if (!own.isEmpty() && CNetworkManager::SearchConnectInfoList(own, links, &it)) {
        const QByteArray ownSwitch = it->GetParentMacAddr();
        CreateConnectEnableTarget(own, ownSwitch, links, &targets);
        *links = targets;
    }
    QSet<QByteArray> reached;
    for (const CConnectInfo &link : qAsConst(targets))
        reached.insert(link.GetParentMacAddr());
    for (auto t = terminals->begin(); t != terminals->end();)
        t = reached.contains(t->GetParentMacAddr()) ? t + 1 : terminals->erase(t);
    return 0;
}

int CSnapshot::CreateConnectEnableTarget(QByteArray from, QByteArray node, QList<CConnectInfo> *links,
                                         QList<CConnectInfo> *targets)
{
    QList<CConnectInfo> next;
    for (auto it = links->begin(); it != links->end();) {
        if (it->GetParentMacAddr() != node) {
            ++it;
            continue;
        }
        targets->append(*it);
        if (it->GetMacAddr() != from)
            next.append(*it);
        it = links->erase(it);
    }
    // Each link leaves the list once taken, so the walk ends on any graph.
    for (const CConnectInfo &link : qAsConst(next))
        CreateConnectEnableTarget(node, link.GetMacAddr(), links, targets);
    return 0;
}

// ---- Operations no flow calls ----

int CSnapshot::StartReqSnapshotSaveThread()
{
    m_cancel = false;
    return m_saveThread ? m_saveThread->StartRequest() : -1;
}

int CSnapshot::StopReqSnapshotSaveThread()
{
    m_cancel = false;
    return m_saveThread ? m_saveThread->StopRequest() : -1;
}

int CSnapshot::StopSnapshotSaveThread()
{
    m_cancel = false;
    return m_saveThread ? m_saveThread->Stop() : -1;
}

bool CSnapshot::IsFinishSnapshotSaveThread()
{
    return QvzDeleteFinishedWorker(m_saveThread);
}

int CSnapshot::SetSnapshotInfoList(QList<CSnapConnectInfo> list)
{
    QMutexLocker lock(&m_snapMutex);
    SnapConnectInfoList = list;
    return 0;
}

int CSnapshot::LockSnapConnectInfoList(const QString &, unsigned)
{
    m_snapMutex.lock();
    return 0;
}

int CSnapshot::UnLockSnapConnectInfoList(const QString &, unsigned)
{
    m_snapMutex.unlock();
    return 0;
}

int CSnapshot::LockModelCommentInfoList(const QString &, unsigned)
{
    m_commentMutex.lock();
    return 0;
}

int CSnapshot::UnLockModelCommentInfoList(const QString &, unsigned)
{
    m_commentMutex.unlock();
    return 0;
}
