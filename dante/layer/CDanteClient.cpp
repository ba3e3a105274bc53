/*
 * Keeps one ConMon client connected on a thread of its own and sends the queued subscriptions over
 * it. Other threads only add to the mutex-guarded queue; Run makes one connection after another,
 * Connection connects and hands over to Serve, and Serve gives ProcessClientRequest one turn per
 * pass. Answers come back as callbacks that clear m_requestId, which is what WaitForResponse
 * watches. A stop is m_stop together with m_wake, which cuts short the select calls. Neither Start
 * nor Run lowers that flag, so after a stop the thread has to be joined and InitData called before
 * the next Start.
 */
#include "CDanteClient.h"

#include "common/QvzWindowWait.h"
#include "DanteCommonEnvironment.h"

#include "common/QvzLog.h"
#include "common/QvzResult.h"
#include "common/QvzTiming.h"
#include "dante/platform_shared/aud_env.h"
#include "dante/platform_shared/aud_time.h"
#include "dante/src/conmon/conmon_types.h"
#include "dante/src/conmon_client/conmon_client.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <sys/select.h>

namespace {

const char kClientName[] = "DanteClient";

// Milliseconds from now until when, a monotonic reading as the client's action
// times are; negative once it has passed.
qint64 MsUntil(const aud_utime_t &when)
{
    // Seconds and microseconds are subtracted apart, and a negative microsecond part corrects
    // itself in the sum: from 4 s 900000 us to 5 s 200000 us gives 1000 - 700 = 300 ms.
    aud_utime_t now = {0, 0};
    aud_utime_get_monotonic(&now);
    return (when.tv_sec - now.tv_sec) * 1000 + (when.tv_usec - now.tv_usec) / 1000;
}

timeval Timeval(qint64 ms)
{
    // Splits so that the microseconds stay below one million: 1500 ms becomes 1 s and 500000 us.
    // The callers pass no negative time.
    timeval tv;
    tv.tv_sec = static_cast<time_t>(ms / 1000);
    tv.tv_usec = static_cast<suseconds_t>((ms % 1000) * 1000);
    return tv;
}

} // namespace

CDanteClient::CDanteClient(IDantePartsHost *host) : m_host(host) {}

CDanteClient::~CDanteClient()
{
    // Reset returns without joining while Dante is switched off, so the other branch has to wait
    // for the thread itself.
    if (m_host->IsEnableDante())
        Reset();
    else {
        QvzWindowWait::Note("Dante Client thread");
        m_thread.wait(); // started while the switch was on: it ends by itself
    }
}

quint32 CDanteClient::Start()
{
    // Run lowers m_active when it ends on a failure too, so a later Start gets past this test.
    // With m_stop still up from an earlier stop, the new thread would end after its first
    // connection attempt.
    if (!m_host->IsEnableDante() || m_active)
        return QVZ_SUCCESS;
    QvzWindowWait::Note("Dante Client thread");
    m_thread.wait(); // a thread that ended by itself
    // Active from here, so a second Start before the thread runs starts no other.
    m_active = true;
    m_thread.Restart();
    return QVZ_SUCCESS;
}

quint32 CDanteClient::Terminate()
{
    if (!m_host->IsEnableDante())
        return QVZ_SUCCESS;
    // The flag goes up before the wake, so a thread that leaves select because of the wake finds
    // the stop already set. Nothing is joined here.
    m_stop = true;
    m_wake.Raise();
    return QVZ_SUCCESS;
}

quint32 CDanteClient::Reset()
{
    if (!m_host->IsEnableDante())
        return QVZ_SUCCESS;
    // The same request as in Terminate, followed by a join: the caller blocks until Run has
    // returned, so this must not be called on the client thread. The flags stay raised until
    // InitData.
    m_stop = true;
    m_wake.Raise();
    QvzWindowWait::Note("Dante Client thread");
    m_thread.wait();
    return QVZ_SUCCESS;
}

quint32 CDanteClient::InitData()
{
    m_stop = false;
    m_active = false;
    // A wake left raised would end the next thread's waits at once.
    m_wake.Clear();
    return QVZ_SUCCESS;
}

bool CDanteClient::IsActive()
{
    // With the switch off this is false even if the thread is still on its way out.
    return m_host->IsEnableDante() && m_active;
}

quint32 CDanteClient::RequestClientRequest(const std::string &name, eDANTE_CLIENT_REQUEST request)
{
    if (!m_host->IsEnableDante())
        return QVZ_SUCCESS;
    std::lock_guard<std::mutex> lock(m_requestsMutex);
    // While no server is there the browser goes on detecting devices: each waits once.
    for (const auto &queued : m_requests) {
        // Only waiting requests are compared. One that ProcessClientRequest has already taken off
        // no longer counts, so the same device can be queued again while its request is under way.
        if (queued.first == name && queued.second == request)
            return QVZ_SUCCESS;
    }
    // Tested after the duplicates, so repeating a waiting request on a full queue logs nothing.
    // With 512 waiting, a new one is dropped and the caller still gets QVZ_SUCCESS.
    if (static_cast<int>(m_requests.size()) >= kMaxQueuedRequests) {
        qCWarning(lcDante) << "Dante subscription queue full; dropped the request for"
                           << QString::fromStdString(name);
        return QVZ_SUCCESS;
    }
    m_requests.emplace_back(name, request);
    return QVZ_SUCCESS;
}

int CDanteClient::PendingRequests()
{
    std::lock_guard<std::mutex> lock(m_requestsMutex);
    return static_cast<int>(m_requests.size());
}

quint32 CDanteClient::ProcessClientRequest(conmon_client *client)
{
    if (!m_host->IsEnableDante())
        return QVZ_SUCCESS;
    std::pair<std::string, eDANTE_CLIENT_REQUEST> request;
    {
        // The lock covers only the removal. Held through the wait for the answer, it would block
        // the browser's RequestClientRequest for as long as the server is silent.
        std::lock_guard<std::mutex> lock(m_requestsMutex);
        if (m_requests.empty())
            return QVZ_SUCCESS;
        request = m_requests.front();
        m_requests.pop_front();
    }
    if (request.second == DANTE_CLIENT_REQUEST_SUBSCRIBE) {
        // A null m_requestId means that no answer is awaited: after a refused call WaitForResponse
        // returns true at once.
        m_requestId = nullptr;
        // A refused subscription is not retried; its answer is not looked at.
        if (conmon_client_subscribe(client, &CDanteClient::CallbackResponse, &m_requestId,
                                    CONMON_CHANNEL_TYPE_KEEPALIVE, request.first.c_str()) != AUD_SUCCESS)
            m_requestId = nullptr;
    }
    if (!WaitForResponse(client)) {
        // The server went before it answered: the request goes to the next one first.
        std::lock_guard<std::mutex> lock(m_requestsMutex);
        // The lock was free during the wait, so the same device may have been queued again
        // meanwhile; pushing it unchecked would break the rule that each request waits once.
        const bool queued = std::find(m_requests.begin(), m_requests.end(), request) != m_requests.end();
        if (!queued)
            m_requests.push_front(request);
    } else if (request.second == DANTE_CLIENT_REQUEST_SUBSCRIBE &&
               static_cast<int>(m_subscribed.size()) < kMaxQueuedRequests) {
        // Reached after an answer, a refusal or a timeout alike: the set holds the devices asked
        // for, not those confirmed.
        m_subscribed.insert(request.first);
    }
    return QVZ_SUCCESS;
}

bool CDanteClient::WaitForResponse(conmon_client *client)
{
    // Fixed once on the steady clock, so neither the short waits below nor a change of the system
    // time moves the end.
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(QvzTiming::Ms(QvzTiming::DanteClientResponseWait));
    // The callbacks clear m_requestId from inside conmon_client_process, on this same thread, so
    // the loop sees the answer at its next test.
    while (!m_stop && m_requestId) {
        const qint64 left = std::chrono::duration_cast<std::chrono::milliseconds>(
                                deadline - std::chrono::steady_clock::now()).count();
        if (left <= 0) {
            // The server never answered: forget the request, so the table keeps room.
            conmon_client_request_cancel(client, m_requestId);
            m_requestId = nullptr;
            // True, because silence on one request does not prove the connection lost; the caller
            // goes on with the same client.
            return true;
        }
        fd_set readable;
        FD_ZERO(&readable);
        int n = 0;
        const int socket = conmon_client_get_socket(client);
        // FD_SET is undefined for a descriptor outside 0 to FD_SETSIZE - 1. Without a usable
        // socket only the wake is watched, and the tick below keeps the loop turning.
        if (socket >= 0 && socket < FD_SETSIZE) {
            FD_SET(socket, &readable);
            n = socket + 1;
        }
        m_wake.AddTo(&readable, &n);
        // The shorter of the time left and one worker tick: with 30 ms left and a tick of 100 ms
        // it waits 30 ms. The socket is asked for again on each turn.
        timeval wait = Timeval(qMin<qint64>(left, QvzTiming::Ms(QvzTiming::WorkerTick)));
        select(n, &readable, nullptr, nullptr, &wait);
        // Called whether or not select reported anything. While the connect is still pending the
        // state is not yet connected, so an error then only leads to another turn until the
        // deadline.
        const aud_error_t processed = conmon_client_process(client);
        // A connected client is told of a server that has gone by a refused request.
        if (processed != AUD_SUCCESS && processed != AUD_ERR_INTERRUPTED &&
            conmon_client_state(client) == CONMON_CLIENT_CONNECTED) {
            conmon_client_request_cancel(client, m_requestId);
            m_requestId = nullptr;
            // ProcessClientRequest returns success even in this case; this flag is how Serve
            // learns that it has to give up the connection.
            m_serverLost = true;
            return false;
        }
    }
    return true;
}

void CDanteClient::QueueSubscribedAgain()
{
    std::lock_guard<std::mutex> lock(m_requestsMutex);
    // Added at the back, behind requests already waiting. On a thread's first connection the set
    // is empty and nothing happens.
    for (const std::string &name : m_subscribed) {
        const auto request = std::make_pair(name, DANTE_CLIENT_REQUEST_SUBSCRIBE);
        if (static_cast<int>(m_requests.size()) < kMaxQueuedRequests &&
            std::find(m_requests.begin(), m_requests.end(), request) == m_requests.end())
            m_requests.push_back(request);
    }
    // Each name returns to the set once ProcessClientRequest has asked the new server for it.
    m_subscribed.clear();
}

void CDanteClient::PauseBeforeReconnect()
{
    fd_set readable;
    FD_ZERO(&readable);
    int n = 0;
    m_wake.AddTo(&readable, &n);
    // A select on the wake alone serves as a sleep that a stop can interrupt; with n still 0 there
    // is no set to pass and it is a plain pause.
    timeval wait = Timeval(QvzTiming::Ms(QvzTiming::DanteClientPass));
    if (!m_stop)
        select(n, n ? &readable : nullptr, nullptr, nullptr, &wait);
}

int CDanteClient::Execute(void *self)
{
    // The worker's lambda drops the returned value, so only a direct caller sees it.
    return static_cast<CDanteClient *>(self)->Run();
}

int CDanteClient::Run()
{
    if (!m_host->IsEnableDante()) {
        // Start raised the flag before this thread ran; left up, it would make later Starts return
        // without doing anything.
        m_active = false;
        return 0;
    }
    m_active = true;
    m_absenceTold = false;
    m_subscribed.clear();

    aud_env *env = nullptr;
    // Becomes 0 only when a stop ends a connection that the server had accepted.
    int result = -1;
    // The same lock encloses the setup, the making of a client and the release. It is let go
    // before each wait, so an absent server does not hold up others who need it.
    LockDanteCommonEnvironment();
    const aud_error_t setup = aud_env_setup(&env);
    UnlockDanteCommonEnvironment();
    if (setup != AUD_SUCCESS)
        env = nullptr;

    // A server that is not there (the port refused, or no answer to the connect) or
    // that goes while it serves is waited for: the thread connects again after a pause.
    while (env) {
        // Fresh for each turn, since Connection only ever sets them to true.
        bool connected = false;
        bool made = false;
        const EServed served = Connection(env, &connected, &made);
        if (!made || served == EServed::Failed)
            break; // nothing a server's return would mend
        if (m_stop) {
            // A stop before the server accepted ends as a failed connect.
            result = connected ? 0 : -1;
            break;
        }
        // Connection lowers this flag when a server accepts. Ten failed connects in a row log one
        // line, and a loss after a later success logs again.
        if (!m_absenceTold) {
            qCWarning(lcDante) << (connected ? "The ConMon server has gone; the Dante subscription client waits for it"
                                             : "No ConMon server answers; the Dante subscription client waits for it");
            m_absenceTold = true;
        }
        PauseBeforeReconnect();
        if (m_stop)
            break;
    }

    // Connection has deleted its client before returning, so no client is left on the environment
    // here.
    if (env) {
        LockDanteCommonEnvironment();
        aud_env_release(env);
        UnlockDanteCommonEnvironment();
    }
    // Lowered last: whoever polls IsActive and sees it fall has only a short join ahead, with the
    // environment already released.
    m_active = false;
    return result;
}

CDanteClient::EServed CDanteClient::Connection(aud_env *env, bool *connected, bool *made)
{
    m_requestId = nullptr;
    // Makes the first pass of Serve fetch the sockets even if no callback has come.
    m_socketsChanged = true;
    m_serverLost = false;
    conmon_client *client = nullptr;
    conmon_client_config *config = conmon_client_config_new(kClientName);
    if (config) {
        conmon_client_config_set_server_port(config, 0);
        LockDanteCommonEnvironment();
        const aud_error_t result = conmon_client_new_config(env, config, &client);
        UnlockDanteCommonEnvironment();
        // Freed here whether or not the client could be made.
        conmon_client_config_delete(config);
        if (result != AUD_SUCCESS)
            client = nullptr;
    }
    if (!client)
        return EServed::Failed;
    *made = true;

    // The default covers a connect that is refused at once or not answered, so Run tries again
    // instead of ending.
    EServed served = EServed::ServerLost;
    // Set before the connect, because the callbacks find this object through the context and do
    // nothing without it.
    conmon_client_set_context(client, this);
    conmon_client_set_sockets_changed_callback(client, &CDanteClient::CallbackSocketsChanged);
    if (conmon_client_connect(client, &CDanteClient::CallbackConnectResponse, &m_requestId) == AUD_SUCCESS) {
        // The returned value is not needed: answer, timeout and stop are told apart by the
        // client's state and m_stop.
        WaitForResponse(client);
        if (conmon_client_state(client) == CONMON_CLIENT_CONNECTED) {
            *connected = true;
            m_absenceTold = false;
            QueueSubscribedAgain();
            served = m_stop ? EServed::Stopped : Serve(client);
        }
    }
    conmon_client_delete(client);
    return served;
}

CDanteClient::EServed CDanteClient::Serve(conmon_client *client)
{
    dante_sockets_t sockets;
    memset(&sockets, 0, sizeof sockets);
    for (;;) {
        aud_utime_t next = {0, 0};
        conmon_client_get_next_action_time(client, &next);
        // A time of zero seconds and zero microseconds is taken as no action pending.
        const bool hasNext = next.tv_sec != 0 || next.tv_usec != 0;
        if (m_socketsChanged) {
            memset(&sockets, 0, sizeof sockets);
            conmon_client_get_sockets(client, &sockets);
            m_socketsChanged = false;
        }
        // The longest wait of a pass. Queuing a request does not raise the wake, so this also
        // limits how long a new request lies unnoticed on an idle connection.
        qint64 waitMs = QvzTiming::Ms(QvzTiming::DanteClientPass);
        if (hasNext) {
            // With a pass of 100 ms, an action due in 30 ms shortens the wait to 30 ms and one due
            // in 400 ms leaves it at 100.
            const qint64 left = MsUntil(next);
            if (left >= 0 && left < waitMs)
                waitMs = left;
        }
        // Without a ConMon socket the wait is a plain pause; the stop still ends it.
        dante_sockets_t ready = sockets;
        // select overwrites the set it is given, so it works on the copy and sockets stays whole
        // for the next pass. The wake raises only the local n, leaving the count in ready to the
        // ConMon sockets.
        int n = ready.n;
        m_wake.AddTo(&ready.read_fds, &n);
        timeval wait = Timeval(waitMs);
        const int selected = select(n, &ready.read_fds, nullptr, nullptr, &wait);
        bool interrupted = false;
        if (selected < 0) {
            // A signal is no failure. The sets are not reliable after an error, so this pass skips
            // the sockets and the request but still tests for a stop.
            if (errno != EINTR)
                return EServed::Failed;
            interrupted = true;
        }
        if (!interrupted && sockets.n > 0) {
            // Ready by the wake alone does not count: one descriptor that is the wake gives false,
            // the wake plus one ConMon socket makes two and gives true.
            const bool socketReady = selected > 0 && !(selected == 1 && m_wake.IsIn(&ready.read_fds));
            // A pending action also calls for processing, since a timer falls due without any
            // socket becoming readable.
            if (socketReady || hasNext) {
                if (conmon_client_process_sockets(client, &ready, nullptr) != AUD_SUCCESS)
                    return EServed::ServerLost;
            }
        }
        // May hold up the loop for the whole response wait; WaitForResponse keeps the client
        // processed meanwhile.
        if (!interrupted)
            ProcessClientRequest(client);
        if (m_stop)
            return EServed::Stopped;
        if (m_serverLost)
            return EServed::ServerLost;
    }
}

void CDanteClient::CallbackConnectResponse(conmon_client *client, conmon_client_request *requestId, qint32)
{
    // The result is ignored, as Connection reads the client's state instead. An answer to another
    // request, such as one already cancelled, leaves the current wait alone.
    auto *self = static_cast<CDanteClient *>(conmon_client_context(client));
    if (self && requestId == self->m_requestId)
        self->m_requestId = nullptr;
}

void CDanteClient::CallbackResponse(conmon_client *client, conmon_client_request *requestId, qint32)
{
    // A refusal from the server ends the wait just as an acceptance does.
    auto *self = static_cast<CDanteClient *>(conmon_client_context(client));
    if (self && requestId == self->m_requestId)
        self->m_requestId = nullptr;
}

void CDanteClient::CallbackSocketsChanged(conmon_client *client)
{
    // Only marks the change; Serve fetches the new sockets at its next pass, outside the callback.
    if (auto *self = static_cast<CDanteClient *>(conmon_client_context(client)))
        self->m_socketsChanged = true;
}
