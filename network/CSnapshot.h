#pragma once
// The snapshot store: the expected topology that the live network is compared with,
// the user's comment on each device, and the file "snapshot.nms" that keeps both
// (with every known device's model type and system name) between runs.
//
// Usage: the main window creates it after the network model, calls Initialize()
// (reads the file) and Start(); the snapshot button calls NotifySnapShotSaveRequest(),
// File Open NotifySnapshotFileOpenRequest() (after copying the chosen file over ours),
// File New NotifySnapshotFileDelete(), an interface change NotifyNetworkIFChange();
// at shutdown End(), IsEndComplete() every 100 ms, then delete. The network model's
// threads call the lookups (GetSnapConnectInfoList, UpdateModelCommentInfoList, the
// searches) and take copies.
//
// A save either writes the network model as it stands, or first re-reads the
// terminals behind every switch on its own thread (caution 31 while it runs); the
// file itself is always written and read on the GUI thread, whole, through QvzUserFile.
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

#include "common/QvzFlatHash.h"
#include "common/QvzWholeFile.h"
#include "common/QvzWorkerThread.h"

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QSet>
#include <QString>
#include <QTextStream>
#include <QVector>

#include <atomic>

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
    // The user's comment, kept in memory whatever becomes of its save; `saved`, when
    // given, gets the save's outcome (left as it was when nothing had to be written).
    int ChangeModelComment(QByteArray mac, QString comment, StQvzSaveResult *saved = nullptr);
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
    // Finishes a save: 0 written, -1 not. A write that fails leaves the store as it was
    // (the snapshot in use and the comments the user wrote), not as the older file has it.
    int ExecSnapshotSave(ESnapBaseData base, bool ok);
    // The outcome of the last snapshot write a save finished (ExecSnapshotSave): saved,
    // or why the file was not replaced. Read by the host when told the save is complete.
    StQvzSaveResult LastSnapshotSave() const { return m_lastSnapshotSave; }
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
    // 0, or 0x30000001 when the file cannot be written whole, or when a file the store
    // does not hold cannot be kept as "snapshot.nms.bad" first (the old one then stays).
    // `result`, when given, gets the outcome and the reason in the user's words.
    quint32 SaveSnapshotFile(ESnapBaseData base, StQvzSaveResult *result = nullptr);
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
    CModelInfo *Registry() const;
    QByteArray OwnMac() const;
    quint32 ReadSnapshotFileData();
    // ReadSnapshotFile for the flows: a file that gave nothing while the store kept what
    // it had is replaced by that.
    quint32 ReloadSnapshotFile();
    void Notify(unsigned bits, const QString &reason);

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
    // The file holds what the store does not (it was not read whole, or the store let
    // go of it): it is kept aside before it is written over. GUI thread only, as the
    // file is.
    bool m_fileUnheld = false;
    // GUI thread only.
    StQvzSaveResult m_lastSnapshotSave;
    CSnapshotSaveThread *m_saveThread = nullptr;
    QMutex m_snapMutex;
    QMutex m_commentMutex;
};
