#pragma once
// The status listener: one thread with its own ConMon client ("QVZ_DanteListener")
// that registers for the status messages of the Dante devices and of the local Dante
// software and hands each to the status handlers (DanteStatusHandlers.h), which answer
// a waiting control request or raise an event.
//
// The thread sets the client up, waits on its socket in short turns and lets the client
// deliver what arrived; a refused connect is tried again from the loop a little later.
// Only the two flags cross threads: the stop flag (set by Terminate, Reset and the
// destructor) and the active flag (read by IsActive).

#include "common/QvzWorkerCall.h"
#include "dante/src/conmon_client/conmon_client.h"

#include <QtGlobal>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

class CDanteController;
class CDanteAudinateController;
class CDanteAudinateListener;

constexpr int kDanteRemoteSubscriptionSlots = 16;

// One device the listener would subscribe to by name. Nothing fills the table today:
// the registrations bring every status message the listener needs.
struct StDanteRemoteSubscription {
    const char *deviceName = nullptr; // null: a free entry
    const conmon_client_subscription *subscription = nullptr;
    quint16 rxStatus = 0;
    bool active = false;
    conmon_client_request_id_t requestId = nullptr;
    const dante_instance_id_t *instanceId = nullptr;
};

// The listener thread's context: lives on that thread, touched by no other; it is the
// context of the thread's client, so every callback reaches it.
struct StDanteAudinateListenerInfo {
    aud_env_t *env = nullptr;
    conmon_client *client = nullptr;
    quint32 subscribeGlobal = 0;
    conmon_client_request_id_t globalRequestId = nullptr;
    quint32 remoteCount = 0;
    StDanteRemoteSubscription remotes[kDanteRemoteSubscriptionSlots];
    CDanteAudinateListener *listener = nullptr;
    CDanteAudinateController *controller = nullptr;
    CDanteController *owner = nullptr;
    // A connect answered with an error: the loop tries again once this time has come.
    bool retryDue = false;
    std::chrono::steady_clock::time_point retryAt;
};

class CDanteAudinateListener
{
public:
    explicit CDanteAudinateListener(CDanteController &owner);
    ~CDanteAudinateListener();
    CDanteAudinateListener(const CDanteAudinateListener &) = delete;
    CDanteAudinateListener &operator=(const CDanteAudinateListener &) = delete;

    // Starts the thread unless it runs. 0.
    quint32 Start();
    // Sets the stop flag; the thread ends after its current wait. 0.
    quint32 Terminate();
    // Sets the stop flag and joins the thread when it ends within DanteResetWait
    // (else it is joined by the next Start or the destructor). 0.
    quint32 Reset();
    // Clears both flags for the next Start. 0.
    quint32 InitData();
    // Sets the stop flag and waits for the thread to end, however long (the owner's
    // end: the thread reaches the other parts). 0.
    quint32 StopAndJoin();
    bool IsActive();
    // Whether a thread is there that has not yet returned (also one still ending).
    bool IsRunning() const { return m_running.load(); }

    // The thread body: 0, or 0xFFFFFFFF when the client could not be set up.
    static quint32 Execute(void *listener);

    CDanteController &Owner() { return m_owner; }

    // Tests: runs on the listener thread just before it sets its client up, so a test
    // can hold a thread there. Set it while no listener thread runs.
    void SetBeforeSetUp(std::function<void()> hook) { m_beforeSetUp = std::move(hook); }

private:
    // Joins a thread that has ended; true when no thread is left.
    bool JoinIfEnded();

    CDanteController &m_owner;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_active{false};
    std::atomic<bool> m_running{false}; // the thread has not yet returned
    std::function<void()> m_beforeSetUp;
    // The listener thread: it uses every member above, so it is the last one made, and
    // the owner has waited for it before any goes. Its stop is the listener's own.
    CQvzCallWorker m_thread{[this](CQvzCallWorker &) {
                                Execute(this);
                                m_running.store(false);
                            },
                            [this] { m_stop.store(true); }};
};

// ---- The client's set-up and callbacks (on the listener thread) ----
// Each does nothing and gives 0 with Dante off, and 0xFFFFFFFF for a null record.
quint32 SetupConmon(StDanteAudinateListenerInfo *info);
quint32 ShutdownConmon(StDanteAudinateListenerInfo *info);
quint32 RetryConmon(StDanteAudinateListenerInfo *info);
quint32 Register4Events(StDanteAudinateListenerInfo *info);
quint32 Subscribe2RemoteClients(StDanteAudinateListenerInfo *info);
StDanteRemoteSubscription *Target4Sub(StDanteAudinateListenerInfo *info, const conmon_client_subscription *subscription);

void CallbackConmonRegConnect(conmon_client *client, conmon_client_request_id_t requestId, aud_error_t result);
void CallbackConmonRegMonitoring(conmon_client *client, conmon_client_request_id_t requestId, aud_error_t result);
void CallbackConmonSubChanged(conmon_client *client, unsigned int count,
                              const conmon_client_subscription *const *subscriptions);
void CallbackConmonRegSub(conmon_client *client, conmon_client_request_id_t requestId, aud_error_t result);
void CallbackConmonRegSubAll(conmon_client *client, conmon_client_request_id_t requestId, aud_error_t result);
void CallbackConmonNetwork(conmon_client *client);
void CallbackConmonDanteDeviceName(conmon_client *client);
void CallbackConmonDnsDomainName(conmon_client *client);
