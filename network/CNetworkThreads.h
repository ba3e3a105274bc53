#pragma once
// The network model's worker threads.
//
// Long-lived: the monitor thread (the search cycle), the two pollers of the switch
// selected in the tree, the reaper (deletes finished one-pass threads every tick),
// one terminal-connection thread per agent (refreshes its terminals when forced) and
// the Dante clock-status thread. One pass each: the IP-address, port-information get
// and update, and VLAN threads.
//
// Every loop sleeps in short ticks (QvzTiming) and reads its flags each tick; the
// flags are atomic, set by other threads, and a stop request ends a sleep at once
// (CQvzWorkerThread). StartRequest sets the restart flag and starts the thread unless
// it runs; StopRequest sets the stop flag only while it runs; a thread that leaves
// run() clears its stop flag, so it can be started again. The owner
// (CNetworkManager) keeps every thread by pointer and deletes it only once it has
// ended. None has a Qt parent.

#include <QByteArray>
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
    int StartRequest();
    // One collection pass: search replies, other managers' requests, events. 0.
    int RecvNetworkCtrlReply();
    int SendNetworkSearchRequest();

protected:
    void run() override;

private:
    // Takes every search reply the facade holds into the model; the change bits.
    unsigned TakeSearchReplies();
    // Sleeps ms in short ticks, taking the search replies that arrive meanwhile.
    void SleepTakingReplies(int ms);

    CNetworkManager *m_owner;
    std::atomic<bool> m_restart{true};
    // Changes from replies taken between two collection passes, notified by the next.
    std::atomic<unsigned> m_heldBits{0};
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
    explicit CNetmngThreadController(CNetworkManager *owner);
    int StartRequest();

protected:
    void run() override;

private:
    CNetworkManager *m_owner;
};

class CTermConnectUpdateThread : public CQvzWorkerThread
{
    Q_OBJECT
public:
    CTermConnectUpdateThread(CNetworkManager *owner, const StSearchReply &reply);
    // Only while it runs: the next turn refreshes after delayMs.
    int ForceUpdateRequest(unsigned delayMs);
    QByteArray GetSearchReplyMacAddr() const { return m_mac; }
    StSearchReply GetSearchReply() const { return m_reply; }
    int SetSearchReply(const StSearchReply &reply);
    static int GetUpdateInterval() { return 3000; }
    bool IsForced() const { return m_force.load(); }

protected:
    void run() override;

private:
    CNetworkManager *m_owner;
    StSearchReply m_reply;
    QByteArray m_mac;
    std::atomic<bool> m_force{false};
    std::atomic<unsigned> m_delayMs{0};
    // Between passes the thread sleeps until a force or a stop wakes it: a large
    // network has one such thread per switch, and a thousand threads turning every
    // few milliseconds would keep the machine busy doing nothing.
    void WaitForRequest();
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

protected:
    void run() override;

private:
    // The running port numbers 1..N as the switch numbers them.
    QList<unsigned> PortNumbers() const;

    CNetworkManager *m_owner;
    QByteArray m_mac;
    unsigned m_portCount;
};

// Reads the clock status of every Dante device of the tree: at the end of the
// function-status interval running when GetClockStatusSignal came (the next tick when
// that interval is 0), within a tick after GetClockStatusForceSignal. Requests are
// coalesced: any number within one interval, or one tick, give one poll. With Dante
// off the thread ends as soon as it starts.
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
