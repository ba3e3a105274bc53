#pragma once
// The history writer: rewrites "history.csv" and "history.txt" whole from a copy
// of the event list, and writes the history's display text to a file the user
// chose, one queued request per turn of its own thread; a deletion of the whole
// history removes both files on it too, in its turn.
//
// Usage: the event store creates it (not started) and holds it in its reading
// state while it loads the history; StartRequest()/StopRequest() start and stop
// the thread. Request() is called by the store after every appended event (under
// the event mutex, so the queue has a lock of its own that nothing else nests),
// Request(path) for an export. Every file is written through QvzWholeFile, so a
// crash, a kill or a full disk during a rewrite leaves the old file or the new one.
//
// A request whose event list was copied before the whole history was deleted is
// dropped instead of writing the deleted events back (the store's generation
// counter says so). When the thread stops, the requests still queued are written
// once more (a full rewrite at most once) before it ends.

#include "CNetworkEventRecords.h"

#include "common/QvzWholeFile.h"
#include "common/QvzWorkerThread.h"

#include <QList>
#include <QMutex>
#include <QPointer>
#include <QString>

#include <atomic>
#include <functional>

class CNetworkEventStore;

// The outcome of a write of the display text to the user's file, on the asker's thread.
using HistorySaveTold = std::function<void(const StQvzSaveResult &)>;

// One request.
struct StHistoryWriteRequest {
    quint8 kind = 1;   // 1: a write; 2: both history files removed (path and flags unused)
    QString path;      // the file that receives the display text
    quint8 flags = 0;  // bit 0: rewrite "history.csv"; bit 1: write the display text to path
    // Told the outcome of the display text's write (of the removal, for kind 2),
    // queued to its own thread, unless `asker` is gone by then.
    QPointer<QObject> asker;
    HistorySaveTold told;
};

class CHistoryFileWriteThread : public CQvzWorkerThread
{
    Q_OBJECT

public:
    static constexpr quint8 kFlagHistoryCsv = 0x01;
    static constexpr quint8 kFlagDisplayText = 0x02;
    static constexpr quint8 kFlagFullRewrite = 0xFF;

    CHistoryFileWriteThread(CNetworkEventStore *store, QObject *parent = nullptr);
    ~CHistoryFileWriteThread() override;

    int StartRequest();

    bool IsExecRead() const { return m_execRead.load(); }
    // The end of the reading wakes the thread for the requests that waited for it.
    void SetExecRead(bool flag)
    {
        m_execRead.store(flag);
        if (!flag)
            Wake();
    }

    // Queues the full rewrite of both files in the history folder.
    void Request();
    // Queues the writing of the display text to path; `told`, when given, is told its
    // outcome on `asker`'s thread (nothing when `asker` is gone by then).
    void Request(const QString &path, QObject *asker = nullptr, HistorySaveTold told = {});
    // Queues the removal of both history files, after the requests queued before it;
    // `told`, when given, is told how it went on `asker`'s thread (nothing when `asker`
    // is gone by then).
    void RequestDelete(QObject *asker = nullptr, HistorySaveTold told = {});
    // Removes the first request of the queue.
    void UnRequest();
    bool IsRequestWrite() const;
    bool IsEnableWrite() const;
    // Performs the first request: 0, or 0x60000001 when a file cannot be opened or
    // saved (nothing of that request is written then).
    quint32 WriteHistoryFile();

    // The requests still queued (tests).
    QList<StHistoryWriteRequest> PendingRequests() const;

protected:
    void run() override;

private:
    bool TakeFirstRequest(StHistoryWriteRequest *request);
    quint32 PerformRequest(const StHistoryWriteRequest &request);
    // PerformRequest, then the asker told how the user's file fared.
    quint32 PerformAndTell(const StHistoryWriteRequest &request);
    // The outcome of the display text's write in the last PerformRequest (the writer's
    // thread only).
    StQvzSaveResult m_textResult;
    void WritePendingOnStop();

    CNetworkEventStore *m_store;
    std::atomic<bool> m_execRead{false};
    mutable QMutex m_queueMutex; // guards m_requests only; taken last in the lock order
    QList<StHistoryWriteRequest> m_requests;
};
