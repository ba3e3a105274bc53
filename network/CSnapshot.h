#pragma once
// The snapshot store: the expected topology that the live network is compared with,
// the user's comment on each device, and the file "snapshot.nms" that keeps both
// (with every known device's model type and system name) between runs.
//
// Usage: the main window creates it after the network model, calls Initialize()
// (reads the file) and Start(); the snapshot button calls NotifySnapShotSaveRequest(),
// File Open and File New NotifySnapshotFileReplaceAsked() before their copy or removal
// is handed to the queue, then NotifySnapshotFileOpenRequest() (the chosen file copied
// over ours), NotifySnapshotFileDelete() (removed) or NotifySnapshotFileReplaceRefused();
// an interface change NotifyNetworkIFChange();
// at shutdown End(), IsEndComplete() every 100 ms, then delete. The network model's
// threads call the lookups (GetSnapConnectInfoList, UpdateModelCommentInfoList, the
// searches) and take copies.
//
// A save either writes the network model as it stands, or first re-reads the
// terminals behind every switch on its own thread (caution 31 while it runs). After the
// start the file is written and read only on the one ordered save queue
// (common/QvzSaveQueue.h), whole, through QvzUserFile: the bytes are made here, in
// memory, the write or read runs on the queue's worker after every file command given
// before it (the window's Open copy, New's and an interface change's remove), and the
// outcome, with what was read, comes back queued. The window's thread makes no file call.
//
// A command that replaces or removes the file (Open, New) tells the store first
// (NotifySnapshotFileReplaceAsked). Until the store has what the file then holds, a
// comment the user writes is shown at once and its write waits: it is then applied to
// the snapshot opened (or to none after New) and written, so the user's last word is
// what the file and the store keep. The same holds while a snapshot save's write is out.
// Events: 29 save started, 30 written, 32 cancelled by the user, 33 failed or stopped;
// cautions 28, 34, 35, 36 for a file that could not be read as a whole.
//
// The file and the store agree: a comment entered before any snapshot creates the
// file (with no connections, which the comparison takes for no snapshot). A file that
// was not read whole, or that the store let go of (an interface change), is kept as
// "snapshot.nms.bad" before anything is written over it; one that gave nothing while
// the store kept its snapshot is replaced by that snapshot at once, so a restart finds
// what is in use now.
//
// Locks: the snapshot-list mutex, then the comment-list mutex, each guarding its list;
// neither is held while the registry, the network model or the event store is called.

#include "IQvzNetworkHost.h"
#include "NetworkModelRecords.h"
#include "SnapshotFileFormat.h"

#include "common/QvzFlatHash.h"
#include "common/QvzWholeFile.h"
#include "common/QvzWorkerThread.h"

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QTextStream>
#include <QVector>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class CNetworkManager;
class CSnapshot;

// Re-reads the terminals behind every switch that reports a link, one switch after
// the other, into lists of its own; reports back once through the store's signal.
class CSnapshotSaveThread : public CQvzWorkerThread
{
    Q_OBJECT
public:
    CSnapshotSaveThread(CSnapshot *owner, CNetworkManager *network);
    // Starts a pass; a pass still running is stopped first (bounded wait). 0, or -1
    // when the old pass would not end.
    int StartRequest();
    // Stops a running pass and waits for it with a bound: 0, or -1 when it still runs.
    int Stop();
    int GetUpdateConnectInfoList(QList<CConnectInfo> &out);
    int GetUpdateTermConnectInfoList(QList<CTermConnectInfo> &out);
    // The pass proper: 0, or -1 when stopped.
    int ExecNetworkUpdate();
    int UpdateConnectInfo(QList<QByteArray> *done, QList<CConnectInfo> *links, QList<CTermConnectInfo> *terminals);
    // The store goes while this pass would not stop: the pass ends on its own and
    // reports to no one.
    void Orphan();

protected:
    void run() override;

private:
    QMutex m_ownerMutex;
    CSnapshot *m_owner; // under m_ownerMutex
    CNetworkManager *m_network;
    QMutex m_resultMutex;
    QList<CConnectInfo> m_links;
    QList<CTermConnectInfo> m_terminals;
};

class CSnapshot : public QObject
{
    Q_OBJECT

public:
    // registry: the device records the comparison reads; selection: the chosen
    // interface (either may be null). dataFolder: where "snapshot.nms" lies; empty for
    // the data folder. The parent is not used: the owner deletes the store.
    CSnapshot(IQvzNetworkHost *host, CNetworkManager *network, CModelInfo *registry, IQvzRegistrySelection *selection,
              QObject *parent = nullptr, const QString &dataFolder = QString());
    ~CSnapshot() override;

    QString SnapshotFilePath() const;

    // ---- Start-up, requests, shutdown (GUI thread) ----
    int Initialize();
    int Start() { return 0; }
    // The snapshot button: 0, or -1 while a save runs (nothing registered then).
    int NotifySnapShotSaveRequest(bool refresh);
    // A command will replace or remove the file on the save queue: comment writes wait
    // until it is told what became of it (one of the three below).
    void NotifySnapshotFileReplaceAsked();
    // The command's copy or removal did not happen: the store keeps its snapshot and
    // writes the comments that waited.
    void NotifySnapshotFileReplaceRefused();
    // The file was replaced: read on the queue, the result applied when it comes back
    // (LastSnapshotRead then gives its code). 0.
    int NotifySnapshotFileOpenRequest();
    int NotifySnapshotFileDelete();
    int NotifyNetworkIFChange();
    bool GetSnapshotStatus();
    // The user's cancel of a running re-read: reported as event 32.
    void CancelSnapshotFileSaveRequest();
    // Stops a running re-read (reported as event 33). 0.
    int End();
    bool IsEndComplete();

    // ---- Comments ----
    int GetModelCommentInfo(QByteArray mac, CModelCommentInfo &out);
    QList<CModelCommentInfo> GetModelCommentInfoList();
    // The user's comment, kept in memory whatever becomes of its save. `done`, when
    // given, is told the save's outcome queued on this thread (not when nothing had to
    // be written, nor when `context`, if given, is gone by then).
    using SaveDone = std::function<void(const StQvzSaveResult &saved)>;
    int ChangeModelComment(QByteArray mac, QString comment, QObject *context = nullptr, SaveDone done = {});
    int UpdateModelCommentInfoList(QList<CCompareMatchInfo> tree);
    // The same with each row's MAC already as a number (six bytes in order, ~0 for any
    // other), as the tree comparison has them.
    int UpdateModelCommentInfoList(const QList<CCompareMatchInfo> &tree, const QVector<quint64> &macValues);
    static bool SearchModelCommentInfo(const QByteArray &mac, QList<CModelCommentInfo> *list,
                                       QList<CModelCommentInfo>::iterator *it);

    // ---- Snapshot lookups ----
    QList<CSnapConnectInfo> GetSnapConnectInfoList();
    static bool SearchSnapConnectInfoList(const QByteArray &parent, quint32 port, const QByteArray &mac,
                                          QList<CSnapConnectInfo> *list, QList<CSnapConnectInfo>::iterator *it);
    static bool SearchSnapConnectInfoList(const QByteArray &parent, quint32 port, QList<CSnapConnectInfo> *list,
                                          QList<CSnapConnectInfo>::iterator *it);
    static bool SearchSnapConnectInfoList(const QByteArray &parent, const QByteArray &mac,
                                          QList<CSnapConnectInfo> *list, QList<CSnapConnectInfo>::iterator *it);
    static bool SearchSnapConnectInfoList(const QByteArray &parent, QList<CSnapConnectInfo> *list,
                                          QList<CSnapConnectInfo>::iterator *it);
    // Where the snapshot has a device that a status-1 row shows on another port. 0.
    int GetCorrectRouteInfo(QList<CCompareMatchInfo> tree, QByteArray parent, QByteArray mac, QByteArray &outMac,
                            unsigned &outPort);

    // ---- Save flow and events ----
    // Finishes a save: the snapshot's bytes handed to the queue (0), or none to write
    // (-1: cancelled, or the re-read failed). The host is told the save is complete when
    // the write's outcome is back. A write that fails leaves the store as it was (the
    // snapshot in use and the comments the user wrote), not as the older file has it.
    int ExecSnapshotSave(ESnapBaseData base, bool ok);
    // The outcome of the last snapshot write a save finished (ExecSnapshotSave): saved,
    // or why the file was not replaced. Read by the host when told the save is complete.
    StQvzSaveResult LastSnapshotSave() const { return m_lastSnapshotSave; }
    // The code of the last read whose result was applied (ReadSnapshotFile's codes).
    quint32 LastSnapshotRead() const { return m_lastSnapshotRead; }
    // No write or read of the store is on the queue or on its way back (tests; GUI thread).
    bool FileWorkDone() const { return m_fileWorkOut == 0; }
    unsigned RegistSnapshotEvent(unsigned number);
    unsigned DeleteSnapshotEvent(unsigned number);
    unsigned RegistSnapshotFileEvent(quint32 code);
    unsigned DeleteSnapshotFileEvent();
    int ClearSnapShotData(QString reason);
    // Keeps the links reachable from the computer's switch and the terminals behind them. 0.
    int CheckConnectEnable(QList<CConnectInfo> *links, QList<CTermConnectInfo> *terminals);
    int CreateConnectEnableTarget(QByteArray from, QByteArray node, QList<CConnectInfo> *links,
                                  QList<CConnectInfo> *targets);

    // ---- Operations no flow calls ----
    int StartReqSnapshotSaveThread();
    int StopReqSnapshotSaveThread();
    int StopSnapshotSaveThread();
    bool IsFinishSnapshotSaveThread();
    int SetSnapshotInfoList(QList<CSnapConnectInfo> list);
    int LockSnapConnectInfoList(const QString &function, unsigned line);
    int UnLockSnapConnectInfoList(const QString &function, unsigned line);
    int LockModelCommentInfoList(const QString &function, unsigned line);
    int UnLockModelCommentInfoList(const QString &function, unsigned line);
    int DebugOutputSnapList(const QString &, bool) { return 0; }
    int DebugOutputCommentList(const QString &, bool) { return 0; }

    // ---- The file ----
    // 0, 0x30000001 no file (the store then has no snapshot), 0x30000002 cannot be
    // opened and 0x30000003 bad head or more rows than kMaxSnapshotRows (the store
    // keeps what it had), 0x30000004 and 0x30000005 (the valid lines are applied).
    // Writes nothing.
    quint32 ReadSnapshotFile();
    quint32 CheckSnapshotFile(QTextStream &in);
    int CheckSnapshotFileSection(const QString &line);
    bool CheckSnapshotFileTypeLabel(const QString &line);
    bool CheckSnapshotFileVersionLabel(const QString &line);
    quint32 SetSnapshotFileData(QTextStream &in);
    // Reads and writes now, on the calling thread, outside the queue's order: for the
    // start (before the window is shown), a program of its own and tests. The flows
    // after the start go through the queue.
    // 0, or 0x30000001 when the file cannot be written whole, or when a file the store
    // does not hold cannot be kept as "snapshot.nms.bad" first (the old one then stays).
    // `result`, when given, gets the outcome and the reason in the user's words.
    quint32 SaveSnapshotFile(ESnapBaseData base, StQvzSaveResult *result = nullptr);
    // The file's text as a save would write it (in memory).
    QByteArray SnapshotFileBytes(ESnapBaseData base);
    int SaveSnapshotFileFormatSection(QTextStream &out);
    int SaveSnapshotFileConnectionSection(QTextStream &out, ESnapBaseData base);
    int SaveSnapshotFileCommentSection(QTextStream &out);
    int SaveSnapshotFileModelTypeSection(QTextStream &out);
    int SaveSnapshotFileSystemNameSection(QTextStream &out);

signals:
    void NotifySnapSaveNetworkUpdateComplete(bool bUpdateRet);

private slots:
    void emitExecSnapshotSave(bool bUpdateRet);

private:
    // What the file's worker side knows, shared with the work on the queue (which may
    // outlive the store).
    struct StFileState {
        // The file holds what the store does not (it was not read whole, or the store let
        // go of it): it is kept aside before it is written over.
        std::atomic<bool> unheld{false};
    };
    // A read of the file, made on any thread without touching the store.
    struct StFileRead {
        quint32 code = 0;
        bool absent = false; // no file: no snapshot
        bool parsed = false; // `data` is to be applied
        QvzSnapshotFile::StData data;
    };
    struct StSaveAsker {
        QPointer<QObject> context;
        bool hadContext = false;
        SaveDone done;
    };

    CModelInfo *Registry() const;
    QByteArray OwnMac() const;
    static StFileRead ReadFileAt(const QString &path);
    // `bytes` over the file, after keeping a file the store does not hold (any thread).
    static StQvzSaveResult WriteFileAt(const QString &path, const QByteArray &bytes, StFileState &state);
    // Applies a read to the store and the registry (whose labels are set up again after
    // a file read whole, when `initLabels`).
    void ApplyRead(const StFileRead &read, bool initLabels);
    // The start's read: a file that gave nothing while the store kept what it had is
    // replaced by that (on the queue).
    quint32 ReloadSnapshotFile();
    bool HoldsSnapshot();
    // Sets the comment in memory: false when it is already the one there.
    bool SetComment(const QByteArray &mac, const QString &comment);
    void Notify(unsigned bits, const QString &reason);
    // Runs `work` on the save queue's worker after every file work given before, and
    // `then` here once it is done (not when the store is gone by then).
    void PostFileWork(std::function<void()> work, std::function<void()> then);
    // Writes what the store holds, telling `askers` the outcome.
    void PostWrite(std::vector<StSaveAsker> askers);
    // A replace or a snapshot save is over (`oneEnded`), or a write became due: once
    // none is pending, what is due is written.
    void EndReplace(bool oneEnded);
    void FinishOpen(const StFileRead &read, quint64 generation);
    void FinishSnapshotSave(const StQvzSaveResult &written, const StFileRead &read, quint64 generation, unsigned bits);

    IQvzNetworkHost *m_host;
    CNetworkManager *m_network;
    CModelInfo *m_registry;
    IQvzRegistrySelection *m_selection;
    QString m_dataFolder;

    QList<CSnapConnectInfo> SnapConnectInfoList;
    QList<CModelCommentInfo> ModelCommentInfoList;
    // The MACs of ModelCommentInfoList, kept with it under the comment-list mutex.
    QSet<QByteArray> m_commentMacs;
    // ---- The comment upkeep's look-up ----
    // The six-byte MACs of m_commentMacs as numbers, in one array: the upkeep looks up
    // every row of the tree here. Made again from m_commentMacs when it is not valid
    // (any change but the upkeep's own); under the comment-list mutex.
    struct StCommentMacHash {
        quint64 operator()(quint64 mac) const { return QvzMix64(mac); }
    };
    CQvzFlatHash<quint64, bool, StCommentMacHash> m_commentMacValues;
    bool m_commentMacValuesValid = false;
    // The rows' MAC numbers of the last upkeep that had them, every one in
    // m_commentMacValues: a row with the same number at the same place is known
    // without a look-up (the tree seldom changes between two passes, and on a large
    // network each look-up is a cache miss). Emptied whenever the look-up is made again.
    QVector<quint64> m_commentRowsKnown;
    int UpkeepModelComments(const QList<CCompareMatchInfo> &tree, const QVector<quint64> *macValues);
    // ---- end of the comment upkeep's look-up ----
    // The user's cancel of the running re-read; GUI thread only.
    bool m_cancel = false;
    std::shared_ptr<StFileState> m_fileState = std::make_shared<StFileState>();
    // ---- The file work (GUI thread only) ----
    StQvzSaveResult m_lastSnapshotSave;
    quint32 m_lastSnapshotRead = 0;
    int m_fileWorks = 0;   // the keys given on the queue
    int m_fileWorkOut = 0; // given and not yet back
    // Replaces a command asked for and not yet told of, and replaces (Open's read, a
    // snapshot save) whose outcome is not back: comment writes wait while any is.
    int m_replacesAsked = 0;
    int m_replacesPending = 0;
    // The comments written while a replace was pending, applied again to what it brings,
    // and those to tell of their write.
    QList<QPair<QByteArray, QString>> m_commentsMeanwhile;
    std::vector<StSaveAsker> m_writeAskers;
    bool m_writeDue = false;
    // Counts the store's clears: what a work given before one brings back is not applied.
    quint64 m_generation = 0;
    CSnapshotSaveThread *m_saveThread = nullptr;
    QMutex m_snapMutex;
    QMutex m_commentMutex;
};
