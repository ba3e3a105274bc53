#pragma once
// The registry's worker threads.
//
// Five live as long as the registry: the controller (reaps finished per-device
// passes; woken by the shared pool when one ends), the all-update thread (learned MACs behind every link at the
// terminal-information interval), the common-information thread (the selected
// device at the function-status interval, all connected devices when forced, and the
// devices found again a few at a time, their starts spaced), the
// detail-information thread (the selected device's details; a Dante device's again
// at every interval) and the connect-model thread (the devices on one switch; never
// started in this system). The PoE supply start thread runs one pass per new or
// changed switch; the Dante-name thread one pass per Dante device. Those per-device
// passes run on the shared pool (CQvzWorkerPool): a thousand switches do not make a
// thousand threads, and a stop drops a pass still queued.
//
// A loop sleeps until its next pass is due (never less than a tick of
// QvzTiming::WorkerTick), and a start, a force or a stop ends that sleep at once
// (CQvzWorkerThread::Wake). While the monitoring threads are held idle by a batch
// operation a loop sleeps until it is woken (CModelInfo::NotifyHoldChange, a start
// or a stop), and so do the common- and detail-information threads while the
// function-status interval is 0, polling off (NotifyFuncStatusIntervalChange, a
// start). With no switch selected and nothing forced, the common-information
// thread sleeps until it is woken (CModelInfo::NotifySelectionChange, a force, a
// start or a stop). The flags are atomic, set by other threads. StartRequest sets the restart flag and
// starts the thread unless it runs; StopRequest sets the stop flag while it runs; a
// thread that leaves run() clears its stop flag, so it can be started again. The
// polling bodies are handed the stop and restart flags and give up as soon as either
// is set, so a new start request or a stop cuts a running pass short.
//
// A body can sit in one request for as long as the switch takes to answer it. A start
// asked while that stop is still pending must not be lost to a thread on its way out,
// and nobody waits for the old pass (the window asks for these starts): the long-lived
// threads decide whether to leave run() under one lock with their start and stop
// requests (CThreadRunGate) and begin again once the old pass has ended; a start that
// comes after the decision to leave is made by a queued call once run() has returned.

#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QSet>

#include <atomic>

#include "catalog/CAddDeviceInfoManager.h"
#include "common/QvzWorkerThread.h"
#include "registry/NetworkRecords.h"

class CModelInfo;

// The start and stop requests of a long-lived thread and its own decision to leave
// run(), taken under one lock so that no request falls between them. The last
// request wins: a start after a stop that has not yet taken effect makes the thread
// end its old pass and begin again; a stop after that start cancels it.
//
// None of them waits for the thread. A start that finds run() returning is owed to it
// and made by Ended(), called queued on the thread object's own thread (the registry's,
// whose event loop turns) after finished(); a stop before that cancels it.
class CThreadRunGate
{
public:
    // The thread's constructor: binds Ended() to its end.
    void Attach(CQvzWorkerThread *thread);
    // StartRequest's share, after the restart flag is set: starts the thread, has a
    // thread whose stop is still pending begin again, or owes the start to a run that
    // is returning. Never waits.
    void Start(CQvzWorkerThread *thread);
    // StopRequest's share: sets the stop request while the thread runs, and cancels a
    // start still owed.
    void Stop(CQvzWorkerThread *thread);
    // The end of run()'s loop: clears the stop flag; true when the loop is to begin
    // again, with the restart flag set for it. With passPending, a loop that ended
    // without a stop begins again when its restart flag is set (a new pass was asked).
    bool Again(std::atomic<bool> &stop, std::atomic<bool> &restart, bool passPending = false);

private:
    // After run() returned (queued): makes the start owed to it.
    void Ended(CQvzWorkerThread *thread);

    QMutex m_lock;
    bool m_again = false;   // a start came after the pending stop, or while run() returned
    bool m_leaving = false; // run() has decided to end and is returning
};

class CModelThreadController : public CQvzWorkerThread
{
    Q_OBJECT
public:
    explicit CModelThreadController(CModelInfo *owner);
    ~CModelThreadController() override;
    int StartRequest();

protected:
    void run() override;

private:
    CModelInfo *m_owner;
};

class CModelInfoAllUpdateThread : public CQvzWorkerThread
{
    Q_OBJECT
public:
    explicit CModelInfoAllUpdateThread(CModelInfo *owner);
    int StartRequest();
    int StopRequest() override;
    // One pass over the links: 0, or -1 when cut short.
    int GetModelInfoAllUpdate2nd(const QList<CConnectInfo> &links);

protected:
    void run() override;

private:
    void RunLoop();

    CModelInfo *m_owner;
    CThreadRunGate m_gate;
    std::atomic<bool> m_restart{true};
};

class CModelCmnInfoUpdateThread;

// A reader of the devices found again, a thread of its own: the common-information
// thread hands it a device at a time, and stops and waits for it before its own run
// ends. Not a pass of the shared pool: those reads would queue behind the pool's
// per-switch passes, which a network of thousands found at once fills for a minute.
class CModelFoundRead : public CQvzWorkerThread
{
    Q_OBJECT
public:
    explicit CModelFoundRead(CModelCmnInfoUpdateThread *reads);
    // The device handed to it is read: starts the reader, or wakes it.
    void Begin();

protected:
    void run() override;

private:
    CModelCmnInfoUpdateThread *m_reads;
};

class CModelCmnInfoUpdateThread : public CQvzWorkerThread
{
    Q_OBJECT
public:
    // How many devices found again are read at once at most: each switch answers on
    // its own, so a few reads side by side keep the link busy while one waits, and
    // no more keep the model's and the link's other work beside them.
    static constexpr int kFoundReadsAtOnce = 4;

    explicit CModelCmnInfoUpdateThread(CModelInfo *owner);
    // Its run has ended, and so have its reads of the devices found again.
    ~CModelCmnInfoUpdateThread() override;
    int StartRequest();
    int StopRequest() override;
    int ForceExec();
    // What a forced pass asks of the tree for every record: read again only when the
    // tree is another one (each change to it leaves a held copy with nodes of its own),
    // so a pass over every record costs the tree once a change, not once a record.
    struct StTreeView {
        bool read = false;
        QList<CCompareMatchInfo> rows;
        QByteArray nearest;
        // Each MAC with a row: whether one of its rows is other than lacking.
        QHash<QByteArray, bool> present;
    };
    // Whether a device counts as connected for a forced pass.
    bool IsConnectedMac(const QByteArray &mac, StTreeView *view);
    int GetCmnInfo1st(const QByteArray &mac);
    // Devices found again (back after a break, new, or answering otherwise than
    // before) to read again, each once, in the order given. At most kFoundReadsAtOnce
    // are read at once, each begun no sooner than FoundReadSpacing after the one
    // before, so a burst of returns reaches the link and the model as a stream at the
    // link's pace, beside the other work; the devices not named keep their own
    // schedule. Kept while the thread is stopped. 0.
    int QueueFoundReads(const QList<QByteArray> &macs);

protected:
    void run() override;

private:
    friend class CModelFoundRead;
    // A reader of devices found again and what it was handed; under m_foundLock.
    struct StFoundReader {
        CModelFoundRead *read = nullptr;
        QByteArray mac;
        bool busy = false; // handed a device and not yet through with it
    };

    void RunLoop();
    int ReadInterval() const;
    int ReadCmnInfo(const QByteArray &mac, const std::atomic<bool> *stop, const std::atomic<bool> *restart);
    // Whether a device found again waits and a reader is free for it.
    bool FoundReadDue();
    // Hands the first device found again that is still connected to a free reader;
    // those no longer connected are dropped (queued again when found again). False
    // when none was handed.
    bool BeginFoundRead(StTreeView *view);
    // The reader's turn: reads the device handed to it, with its stop; false when it
    // was handed none.
    bool RunFoundRead(CModelFoundRead *read, std::atomic<bool> *stop);
    // The end of a run: the readers are stopped, a read under way cut short, and
    // waited for; a device handed and not yet read is kept first in the queue.
    void StopFoundReads();
    // Back at the head of the queue (unless queued again meanwhile); under m_foundLock.
    void RequeueFirstLocked(const QByteArray &mac);

    CModelInfo *m_owner;
    CThreadRunGate m_gate;
    std::atomic<bool> m_restart{true};
    std::atomic<bool> m_force{false};
    QMutex m_foundLock;
    QList<QByteArray> m_found;   // in the order found; under m_foundLock
    QSet<QByteArray> m_foundSet; // the same, to keep each once
    StFoundReader m_readers[kFoundReadsAtOnce];
};

class CModelDetailInfoUpdateThread : public CQvzWorkerThread
{
    Q_OBJECT
public:
    explicit CModelDetailInfoUpdateThread(CModelInfo *owner);
    int StartRequest();
    int StopRequest() override;
    // 0 and the force flag set while the thread runs, else -1.
    int ForceUpdateRequest();
    int GetDetailInfo(const QByteArray &mac, EModelType kind, bool first);

protected:
    void run() override;

private:
    void RunLoop();
    int ReadInterval() const;

    CModelInfo *m_owner;
    CThreadRunGate m_gate;
    std::atomic<bool> m_restart{true};
    std::atomic<bool> m_force{false};
};

class CModelConnectModelUpdateThread : public CQvzWorkerThread
{
    Q_OBJECT
public:
    explicit CModelConnectModelUpdateThread(CModelInfo *owner);
    int StartRequest(const QByteArray &mac);
    int StopRequest() override;
    int GetConnectModelUpdate1st(QByteArray *mac, QList<CConnectInfo> *links);
    int GetConnectModelUpdate2nd(const QByteArray &mac, const QList<CConnectInfo> &links);
    // 0 after the last link; -1 when cut short or the list is empty.
    int GetConnectModelUpdate2ndDetailInfo(const QByteArray &mac, const QList<CConnectInfo> &links);

protected:
    void run() override;

private:
    void RunLoop();

    CModelInfo *m_owner;
    CThreadRunGate m_gate;
    std::atomic<bool> m_restart{true};
    QMutex m_macLock;
    QByteArray m_mac;
};

class CPoEPortSupplyAllStartThread : public CQvzWorkerThread
{
    Q_OBJECT
public:
    CPoEPortSupplyAllStartThread(CModelInfo *owner, const QByteArray &mac);
    int StartRequest();
    // The registry's end: the pass stops before its next port.
    int StopRequest() override;
    QByteArray GetMacAddr() const { return m_mac; }

protected:
    void run() override;

private:
    CModelInfo *m_owner;
    const QByteArray m_mac;
};

class CDanteDevNameUpdateThread : public CQvzWorkerThread
{
    Q_OBJECT
public:
    CDanteDevNameUpdateThread(CModelInfo *owner, const QByteArray &mac);
    QByteArray GetMacAddr() const;
    int SetMacAddr(const QByteArray &mac);
    // A stop request is read between the pass's two requests: a stopped pass makes
    // no second request.
    int StartRequest();

protected:
    void run() override;

private:
    CModelInfo *m_owner;
    mutable QMutex m_macLock;
    QByteArray m_mac;
};

// Nothing starts one; its list stays empty and is reaped like the Dante-name list.
class CDanteMakerUpdateThread : public CQvzWorkerThread
{
    Q_OBJECT
public:
    CDanteMakerUpdateThread(CModelInfo *owner, const QByteArray &mac);
    QByteArray GetMacAddr() const;
    int SetMacAddr(const QByteArray &mac);
    int StartRequest();

protected:
    void run() override {}

private:
    mutable QMutex m_macLock;
    QByteArray m_mac;
};
