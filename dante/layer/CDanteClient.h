#pragma once
// The Dante layer's subscription client: a ConMon client of its own, named
// "DanteClient", that subscribes to the keepalive channel of every Dante device the
// device browser detects. One thread connects it, then serves its sockets and timers
// and takes one queued subscription per pass. A ConMon server that is not there, or
// goes away, is waited for: the thread connects again a pass later, the requests wait
// in the queue, each device once, and the devices already subscribed are subscribed
// again on the new connection.

#include "DanteWake.h"
#include "IDantePartsHost.h"

#include "common/QvzWorkerCall.h"

#include <QtGlobal>

#include <atomic>
#include <list>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>

struct aud_env;
struct conmon_client;
struct conmon_client_request;

enum eDANTE_CLIENT_REQUEST : quint32 {
    DANTE_CLIENT_REQUEST_SUBSCRIBE = 0, // subscribe to the device's keepalive channel
};

class CDanteClient
{
public:
    explicit CDanteClient(IDantePartsHost *host);
    ~CDanteClient();

    CDanteClient(const CDanteClient &) = delete;
    CDanteClient &operator=(const CDanteClient &) = delete;

    quint32 Start();
    quint32 Terminate();
    quint32 Reset();
    // Clears the flags for the next Start; the queue stays. Only while no thread runs.
    quint32 InitData();
    bool IsActive();

    // The most requests the queue holds; one more is dropped (and logged).
    static constexpr int kMaxQueuedRequests = 512;

    // Queues a request for the device unless the same one already waits; called by
    // the browser.
    quint32 RequestClientRequest(const std::string &name, eDANTE_CLIENT_REQUEST request);
    // One pass's request: takes the first queued request off and sends it on the
    // thread's client, then waits for its answer.
    quint32 ProcessClientRequest(conmon_client *client);

    // The thread body: 0 after a stop, -1 after a failure.
    static int Execute(void *self);

    // Queued requests not yet taken by the thread.
    int PendingRequests();

private:
    enum class EServed { Stopped, Failed, ServerLost };

    int Run();
    // One connection: a new client connected and, once connected, served until a
    // stop, a failure or the server's loss. Sets *made when the client could be made
    // and *connected when the server accepted it.
    EServed Connection(aud_env *env, bool *connected, bool *made);
    // The pass loop of a connected client.
    EServed Serve(conmon_client *client);
    // Lets the client work until no answer is pending, a stop is asked for or the
    // timing table's wait for an answer has passed; a request left unanswered is
    // dropped from the client's table. False when the client found the server gone.
    bool WaitForResponse(conmon_client *client);
    // Queues the devices subscribed on an earlier connection once more.
    void QueueSubscribedAgain();
    // The pause before the next connect; a stop ends it at once.
    void PauseBeforeReconnect();

    static void CallbackConnectResponse(conmon_client *client, conmon_client_request *requestId, qint32 result);
    static void CallbackResponse(conmon_client *client, conmon_client_request *requestId, qint32 result);
    static void CallbackSocketsChanged(conmon_client *client);

    IDantePartsHost *const m_host;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_active{false};
    CDanteWake m_wake;
    std::list<std::pair<std::string, eDANTE_CLIENT_REQUEST>> m_requests;
    std::mutex m_requestsMutex;

    // Both live on the client thread only, set afresh at each thread start: the
    // request whose answer the thread waits for, and whether the client's sockets
    // must be fetched again.
    conmon_client_request *m_requestId = nullptr;
    bool m_socketsChanged = true;
    // The client thread's own: whether its absence was told since the server last
    // accepted, so a long wait for it logs one line.
    bool m_absenceTold = false;
    // Set when a request of this connection found the server gone.
    bool m_serverLost = false;
    // The devices this thread has subscribed to, at most kMaxQueuedRequests: a server
    // that went took their subscriptions with it, so the next one is asked again.
    std::set<std::string> m_subscribed;
    // The subscription thread: it uses every member above, so it is the last one
    // made, and the owner has waited for it before any goes. Its stop is the client's own.
    CQvzCallWorker m_thread{[this](CQvzCallWorker &) { Execute(this); },
                            [this] {
                                m_stop = true;
                                m_wake.Raise();
                            }};
};
