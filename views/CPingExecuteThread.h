#pragma once
// The keep-alive ping of one watched terminal: a worker thread that pings the
// terminal's IPv4 address at the monitoring interval, writes the result into the
// terminal's port record in the registry and reports every change of state.
//
// Threads: the loop runs on its own thread and never touches a widget. The window
// changes the target (ChangeTarget) and asks it to stop (StopRequest) from the GUI
// thread; the target is guarded by the thread object's mutex and the flags are
// atomic. PingStateUpdate and PingThreadFinished are meant for queued connections;
// PingStateChanged is emitted on the ping thread.

#include "views/KeepAliveRules.h"
#include "views/PingRunner.h"

#include "catalog/CModelPortInfo.h"
#include "common/QvzWorkerThread.h"

#include <QByteArray>
#include <QMetaType>
#include <QMutex>
#include <QString>

#include <atomic>
#include <memory>

class CModelInfo;
class CNetworkManager;

Q_DECLARE_METATYPE(EPingResultState)

// What the ping thread reads of the main window: the monitoring settings (read
// again at each cycle) and the registry it writes the port records into.
class IQvzKeepAliveHost
{
public:
    virtual ~IQvzKeepAliveHost() = default;
    virtual int GetMonitoringTimeIntervalExecution() = 0; // seconds between pings
    virtual int GetMonitoringTimeWaitResponce() = 0;      // seconds to wait for a reply
    virtual int GetMonitoringNumDownDetect() = 0;         // failures in a row until down
    virtual CModelInfo *GetCModelInfo() = 0;
};

class CPingExecuteThread : public CQvzWorkerThread
{
    Q_OBJECT

public:
    // `host` gives the monitoring settings and the registry (null: defaults, no registry).
    CPingExecuteThread(QObject *parent, IQvzKeepAliveHost *host, QByteArray switchMac, QByteArray terminalMac,
                       unsigned port, QByteArray address, unsigned threadId);
    ~CPingExecuteThread() override;

    // Before StartRequest: another runner than the system's ping.
    void SetPingRunner(std::unique_ptr<IQvzPingRunner> runner);

    // Starts the loop. 0.
    int StartRequest();
    // Ends the loop of a running thread: a running ping and the wait for the next
    // one end at once. Nothing on a thread that does not run. From its return on,
    // the thread writes no state of the port any more, even one it was about to
    // write (or its first, when it has not run yet): a caller that marks the port
    // unwatched after it has the last word. 0.
    int StopRequest() override;
    // A terminal that moved, or got another address: the next judged cycle reports
    // even an unchanged state.
    void ChangeTarget(QByteArray switchMac, QByteArray terminalMac, unsigned port, QByteArray address);
    // Forgets the host, for a thread the window leaves running at its end: the loop
    // then stops at its next look without touching the host.
    void DetachHost();

    // One ping: 0 when it ran and was judged, -1 when it could not run or was stopped.
    int ExecPing(const QByteArray &address, int waitMs);

    unsigned ThreadId() const { return m_threadId; }

signals:
    void PingStateUpdate(QByteArray switchMac);
    void PingDownStateUpdate(QByteArray switchMac, uint port, QByteArray terminalMac);
    void PingThreadFinished(uint threadId);
    void PingStateChanged(QByteArray switchMac, uint port, EPingResultState state, QByteArray terminalMac);

public slots:
    // Judges the ping that just ended (the thread calls it itself).
    void processFinished();

protected:
    void run() override;

private:
    IQvzKeepAliveHost *Host();
    // Writes the port's state as watched unless a stop was asked (no registry:
    // nothing written). False when a stop was asked.
    bool MarkPort(CModelInfo *registry, const QByteArray &terminalMac, unsigned port, EPingResultState state);

    QMutex m_stopLock; // a stop request against the loop's writes of the port's state
    mutable QMutex m_lock; // the target below
    QByteArray m_switchMac;
    QByteArray m_terminalMac;
    QByteArray m_address;
    unsigned m_port;
    CQvzDownCounter m_counter;
    std::unique_ptr<IQvzPingRunner> m_runner;
    EPingOutcome m_outcome = EPingOutcome::NotRun;
    int m_cycleResult = 0;
    std::atomic<bool> m_reportAgain{false};
    std::atomic<IQvzKeepAliveHost *> m_host{nullptr};
    const unsigned m_threadId;
};

// One keep-alive ping of the window's list.
struct _PingThreadInfo {
    QByteArray ParentMacAddr; // the switch, or empty once the entry was cut loose
    quint32 PortNum = 0;
    CPingExecuteThread *PingThread = nullptr; // owned
    quint32 ThreadId = 0;
    bool StopRequested = false;
    QString IpAddr;
    QByteArray MacAddr; // the terminal
};

// Asks every thread of the list to stop, waits for them together up to `boundMs`,
// deletes those that ended and leaves (detached, without parent, deleted once it
// finishes) any that did not, then empties the list.
void QvzStopPingThreads(QList<_PingThreadInfo *> &list, unsigned long boundMs);

// The window's end of ping threads while the program runs: asks each to stop, deletes
// those that ended and leaves the others as QvzStopPingThreads does, waiting for none;
// then empties the list.
void QvzLeavePingThreads(QList<_PingThreadInfo *> &list);

// The events of a reported state through the network model's intake: 56 for down,
// 57 for up, nothing for the others; then the window is told. The change bits.
unsigned QvzReportPingState(CNetworkManager *network, const QByteArray &switchMac, unsigned port,
                            EPingResultState state, const QByteArray &terminalMac);
