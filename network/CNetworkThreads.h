#pragma once
// The network model's worker threads.
//
// Long-lived threads of their own: the monitor thread (the search cycle), the two
// pollers of the switch selected in the tree, the reaper (deletes finished passes)
// and the Dante clock-status thread. The per-switch workers run as passes on the
// shared pool (CQvzWorkerPool), so their number does not set the number of threads:
// the terminal-connection worker of each agent (one pass per force) and the one-pass
// IP-address, port-information get and update, and VLAN workers.
//
// No long-lived thread wakes on a fixed tick at rest: the monitor sleeps until the
// facade queues something, its cycle's end, or the interface's opening, the pollers
// until a switch is
// selected (NotifySelectionChange), a batch operation's hold ends (NotifyHoldChange)
// or their poll is due, the Dante clock thread until a request. A terminal pass due
// while the monitoring is held waits parked in the pool until the hold ends. The
// flags are atomic, set by other threads, and a stop request ends a sleep at once
// (CQvzWorkerThread). StartRequest sets the restart flag and starts the thread
// unless it runs (a per-switch worker: queues its pass); StopRequest sets the stop
// flag only while it runs (a queued pass is dropped instead); a thread that leaves
// run() clears its stop flag, so it can be started again. The reaper sleeps until
// the pool reports an ended pass. The owner (CNetworkManager) keeps every worker by
// pointer and deletes it only once it has ended (QvzDeleteFinishedWorker). None has
// a Qt parent.

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>

#include <atomic>

#include "catalog/CAddDeviceInfoManager.h"
#include "catalog/CModelDataInfo.h"
#include "common/QvzWorkerThread.h"
#include "protocol/codec/StSearchReply.h"

class CNetworkManager;
class IQvzNetworkHost;

class CNetworkMonitorThread : public CQvzWorkerThread
{
    Q_OBJECT
public:
    explicit CNetworkMonitorThread(CNetworkManager *owner);
    // Starts it, or has the running thread begin a new cycle at once.
    int StartRequest();
    // Something was queued for the thread (a search reply, another manager's search
    // request, an event, a change to tell): it looks now, or at its next look when
    // one is due anyway. Any thread; cheap enough for every reply of a burst.
    void NotifyQueued();
    // The interface has been opened: a search goes out at once (its cycle starts over
    // from then), unless one has gone out since. Any thread.
    void NotifyInterfaceOpened();
    // One collection pass: search replies, other managers' requests, events. 0.
    int RecvNetworkCtrlReply();
    int SendNetworkSearchRequest();

protected:
    void run() override;

private:
    // Takes every search reply the facade holds into the model; the change bits.
    // taken (if given) counts the replies.
    unsigned TakeSearchReplies(unsigned *taken = nullptr);
    // Sleeps ms in short ticks, taking the search replies that arrive meanwhile: for
    // a facade that does not wake the thread.
    void SleepTakingReplies(int ms);
    // Sleeps until the next collection pass is due: the cycle's end (cycleLeftMs from
    // now), another manager's notice running out, or something queued (passes at
    // most one a monitor tick); search replies are taken as they come meanwhile.
    void SleepUntilDue(qint64 cycleLeftMs);
    // Sends the search request, which answers an opening told before it.
    void SendSearch();

    CNetworkManager *m_owner;
    std::atomic<bool> m_restart{true};
    // Changes from replies taken between two collection passes, notified by the next.
    std::atomic<unsigned> m_heldBits{0};
    // Since the last search sent or reply taken; the monitor thread's own.
    QElapsedTimer m_replyClock;
    // Set by NotifyQueued and taken before each look, so that what is queued after a
    // look is never left until the cycle's end; the one that sets it wakes the thread.
    std::atomic<bool> m_queued{false};
    // The monitor thread's own: since the last collection pass, and whether one is due.
    QElapsedTimer m_passClock;
    bool m_passPending = false;
    // Set when the interface has been opened and no search has gone out since: the
    // components start before the interface is chosen, so the first search finds none
    // open (or goes out while the capture is being opened, its replies unread).
    std::atomic<bool> m_interfaceOpened{false};
};

class CUpdateFuncStatus : public CQvzWorkerThread
{
    Q_OBJECT
public:
    explicit CUpdateFuncStatus(CNetworkManager *owner);
    int StartRequest();

protected:
    void run() override;

private:
    CNetworkManager *m_owner;
    std::atomic<bool> m_restart{true};
};

class CUpdateBandwidthUsage : public CQvzWorkerThread
{
    Q_OBJECT
public:
    explicit CUpdateBandwidthUsage(CNetworkManager *owner);
    int StartRequest();
    // Reads the bandwidth usage of a managed switch (type 0); nothing for a Dante
    // device or an access point (0); -1 for any other type.
    int GetInfo(QByteArray mac, EModelType type);

protected:
    void run() override;

private:
    CNetworkManager *m_owner;
    std::atomic<bool> m_restart{true};
};

class CNetmngThreadController : public CQvzWorkerThread
{
    Q_OBJECT
public:
    // Woken by the shared pool whenever a pass ends: it sleeps until then.
    explicit CNetmngThreadController(CNetworkManager *owner);
    ~CNetmngThreadController() override;
    int StartRequest();

protected:
    void run() override;

private:
    CNetworkManager *m_owner;
};

// The terminal refresh of one agent. It holds no thread between passes: a start or a
// force queues one pass on the shared pool (a force to the front, after its delay,
// the wait spent in the pool), and a pass that is due while the monitoring threads
// are held idle waits in the pool. Active from its start until its stop: what its
// owner knows as running.
class CTermConnectUpdateThread : public CQvzWorkerThread
{
    Q_OBJECT
public:
    CTermConnectUpdateThread(CNetworkManager *owner, const StSearchReply &reply);
    // Starts it (again): a first pass after the delay it holds (0 for a new one).
    int StartRequest();
    // Only while active: it stops; a pass still waiting is dropped, one that reads
    // the switch ends before it writes anything.
    int StopRequest() override;
    // Only while active: a pass after delayMs. A pass already waiting serves it; one
    // that reads the switch gives up and a new pass follows it after the delay.
    int ForceUpdateRequest(unsigned delayMs);
    bool IsActive() const { return m_active.load(); }
    const QByteArray &GetSearchReplyMacAddr() const { return m_mac; }
    StSearchReply GetSearchReply() const;
    int SetSearchReply(const StSearchReply &reply);
    static int GetUpdateInterval() { return 3000; }
    bool IsForced() const { return m_force.load(); }
    // While the monitoring is held idle: a due pass waits parked in the pool until
    // the hold ends (CNetworkManager::NotifyHoldChange releases it).
    bool IsHeld() const override;

protected:
    void run() override;

private:
    CNetworkManager *m_owner;
    // The reply as it came, without the run of empty port entries at its end (nearly
    // all of its 800 places, one worker per agent): GetSearchReply gives the same
    // bytes back.
    QByteArray m_reply;
    quint32 m_replyPortCount = 0;
    const QByteArray m_mac;
    std::atomic<bool> m_active{false};
    std::atomic<bool> m_force{false};
    std::atomic<unsigned> m_delayMs{0};
};

class CIpAddrUpdateThread : public CQvzWorkerThread
{
    Q_OBJECT
public:
    CIpAddrUpdateThread(CNetworkManager *owner, const QByteArray &mac);
    QByteArray GetMacAddr() const { return m_mac; }
    int StartRequest();
    // One pass over the switch's neighbours and new terminals: 0, or -1 when stopped
    // or a link's device MAC is not six bytes.
    int GetConnectModelIpAddr();

protected:
    void run() override;

private:
    CNetworkManager *m_owner;
    QByteArray m_mac;
};

class CPortInfoGetThread : public CQvzWorkerThread
{
    Q_OBJECT
public:
    CPortInfoGetThread(CNetworkManager *owner, const QByteArray &mac, const QList<unsigned> &ports);
    QByteArray GetMacAddr() const { return m_mac; }
    QList<unsigned> GetPortNum() const { return m_ports; }
    int StartRequest();
    // Refreshes "status-port-all" and starts one update thread per port: 0, or -1
    // when the switch does not offer it or the request failed.
    int GetPorInfoExtFunction();

protected:
    void run() override;

private:
    CNetworkManager *m_owner;
    QByteArray m_mac;
    QList<unsigned> m_ports;
};

class CPortInfoUpdateThread : public CQvzWorkerThread
{
    Q_OBJECT
public:
    CPortInfoUpdateThread(CNetworkManager *owner, const QByteArray &mac, unsigned port, unsigned char flags);
    QByteArray GetMacAddr() const { return m_mac; }
    unsigned GetPortNum() const { return m_port; }
    int StartRequest();
    // Decodes or requests the port's values and stores its record: 0, or -1.
    int GetPortInfo();

protected:
    void run() override;

private:
    CNetworkManager *m_owner;
    QByteArray m_mac;
    unsigned m_port;
    unsigned char m_flags;
};

class CVlanInfoUpdateThread : public CQvzWorkerThread
{
    Q_OBJECT
public:
    CVlanInfoUpdateThread(CNetworkManager *owner, const QByteArray &mac, unsigned portCount);
    QByteArray GetMacAddr() const { return m_mac; }
    int StartRequest();
    // 0, or -1 when the MAC is not usable or the collection was stopped (nothing stored).
    int GetVlanInfo();
    // The extended read into list; the facade's result.
    quint32 GetVlanInfoExtFunction(const QByteArray &mac, QList<CModelVlanInfo> *list);
    int ClearVlanInfo();
    // The user waits for this collection: its reads from now on are the user's.
    void ForUser() { m_user.store(true); }

protected:
    void run() override;

private:
    // The running port numbers 1..N as the switch numbers them.
    QList<unsigned> PortNumbers() const;

    CNetworkManager *m_owner;
    QByteArray m_mac;
    unsigned m_portCount;
    std::atomic<bool> m_user{false};
};

// Reads the clock status of every Dante device of the tree: at the end of the
// function-status interval running when GetClockStatusSignal came (the next tick when
// that interval is 0), within a tick after GetClockStatusForceSignal. Requests are
// coalesced: any number within one interval, or one tick, give one poll. With no
// request pending it sleeps until one comes. With Dante off the thread ends as soon
// as it starts.
class CGetDanteClockStatusThread : public CQvzWorkerThread
{
    Q_OBJECT
public:
    explicit CGetDanteClockStatusThread(CNetworkManager *owner);
    int StartRequest();
    int StopRequest() override;

signals:
    void GetClockStatusSignal();
    void GetClockStatusForceSignal();

private slots:
    void RequestPeriodic();
    void RequestForce();

protected:
    void run() override;

private:
    // One read of every Dante device of the tree; true when one answered.
    bool ReadAll();
    // A read, and the tree redrawn when a device answered.
    void Poll(IQvzNetworkHost *host);

    CNetworkManager *m_owner;
    std::atomic<bool> m_periodic{false};
    std::atomic<bool> m_force{false};
};
