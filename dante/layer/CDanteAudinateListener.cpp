/*
 * Keeps a ConMon client connected on a thread of its own and has Dante status messages delivered
 * to CallbackMonitoringMessage. Execute sets the client up, then alternates between waiting on its
 * socket and letting the library process it; the callbacks run from that processing and find their
 * state through the client's context. An accepted connect leads to the registrations and then the
 * subscriptions, while a refused one only marks a retry for the loop. The life-cycle methods steer
 * the thread through m_stop, m_running and m_active. After a stop, InitData has to clear m_stop
 * before Start, or the new loop ends at once.
 */
#include "CDanteAudinateListener.h"

#include "common/QvzWindowWait.h"
#include "CDanteController.h"
#include "DanteCommonEnvironment.h"
#include "DanteStatusHandlers.h"
#include "common/QvzResult.h"
#include "common/QvzTiming.h"

#include <cstring>
#include <sys/select.h>

namespace {

constexpr quint32 kFailed = 0xFFFFFFFFu;
// Receive states of a subscription (the library's values).
constexpr quint16 kRxUnresolved = 16;
// The two states in which CallbackConmonSubChanged counts a subscription as active.
constexpr quint16 kRxUnicast = 17;
constexpr quint16 kRxMulticast = 18;

// Works only once SetupConmon has set the context; the callbacks pass the result to DanteOn, which
// also rejects null.
StDanteAudinateListenerInfo *InfoOf(conmon_client *client)
{
    return client ? static_cast<StDanteAudinateListenerInfo *>(conmon_client_context(client)) : nullptr;
}

bool DanteOn(const StDanteAudinateListenerInfo *info)
{
    return info && info->owner && info->owner->IsDanteOn();
}

// Deletes the client before releasing the environment it was created on, both under the common
// environment lock. The pointers are nulled, so a second call does nothing; Execute relies on this
// after a failed retry has already released them.
void ReleaseClientAndEnv(StDanteAudinateListenerInfo *info)
{
    LockDanteCommonEnvironment();
    if (info->client)
        conmon_client_delete(info->client);
    if (info->env)
        aud_env_release(info->env);
    UnlockDanteCommonEnvironment();
    info->client = nullptr;
    info->env = nullptr;
}

} // namespace

CDanteAudinateListener::CDanteAudinateListener(CDanteController &owner) : m_owner(owner) {}

CDanteAudinateListener::~CDanteAudinateListener()
{
    StopAndJoin();
}

// Unlike Reset, this wait has no bound: it lasts until the thread has left its loop, which checks
// m_stop on each pass.
quint32 CDanteAudinateListener::StopAndJoin()
{
    m_stop.store(true);
    QvzWindowWait::Note("Dante AudinateListener thread");
    m_thread.wait(); // the thread uses this object: it has ended before it goes
    return QVZ_SUCCESS;
}

// Never blocks on a thread that is still working: false means it was left alone, true that it is
// joined and may be started again.
bool CDanteAudinateListener::JoinIfEnded()
{
    if (m_running.load())
        return false;
    QvzWindowWait::Note("Dante AudinateListener thread");
    m_thread.wait(); // at most returning from its run (or never started)
    return true;
}

quint32 CDanteAudinateListener::Start()
{
    if (!m_owner.IsDanteOn() || m_active.load())
        return QVZ_SUCCESS;
    // A thread left behind by a Reset that could not wait for it is joined first; one
    // still running is not doubled.
    if (!JoinIfEnded())
        return QVZ_SUCCESS;
    // Set before the thread starts, so that a second Start or a Reset arriving before Execute has
    // got going already sees it as running.
    m_running.store(true);
    m_thread.Restart();
    return QVZ_SUCCESS;
}

// Only raises the flag and returns; waiting for the thread is left to Reset or StopAndJoin.
quint32 CDanteAudinateListener::Terminate()
{
    if (m_owner.IsDanteOn())
        m_stop.store(true);
    return QVZ_SUCCESS;
}

quint32 CDanteAudinateListener::Reset()
{
    if (!m_owner.IsDanteOn())
        return QVZ_SUCCESS;
    m_stop.store(true);
    // The wait is bounded, and the loop's own wait is far shorter, so the thread has
    // normally ended well before.
    const auto start = std::chrono::steady_clock::now();
    const auto bound = std::chrono::milliseconds(QvzTiming::Ms(QvzTiming::DanteResetWait));
    QvzWindowWait::Note("Dante listener reset", QvzTiming::Ms(QvzTiming::DanteResetWait));
    // Polls m_running rather than joining, because a join could not be given up when the bound
    // expires.
    while (m_running.load() && std::chrono::steady_clock::now() - start < bound)
        std::this_thread::sleep_for(std::chrono::milliseconds(QvzTiming::Ms(QvzTiming::DanteRequestStep)));
    // Joins only if the thread ended within the bound; otherwise it is left for the next Start or
    // the destructor.
    JoinIfEnded();
    return QVZ_SUCCESS;
}

quint32 CDanteAudinateListener::InitData()
{
    // A thread still ending keeps its stop flag until it has gone.
    if (!m_running.load())
        m_stop.store(false);
    m_active.store(false);
    return QVZ_SUCCESS;
}

bool CDanteAudinateListener::IsActive()
{
    return m_owner.IsDanteOn() && m_active.load();
}

// Body of the thread. The info lives on this stack and the client's context points to it, so the
// client must be deleted before this function returns.
quint32 CDanteAudinateListener::Execute(void *listenerPointer)
{
    auto *self = static_cast<CDanteAudinateListener *>(listenerPointer);
    if (!self || !self->m_owner.IsDanteOn())
        return QVZ_SUCCESS;
    StDanteAudinateListenerInfo info;
    info.listener = self;
    info.owner = &self->m_owner;
    info.controller = self->m_owner.GetAudinateDanteController();
    if (self->m_beforeSetUp)
        self->m_beforeSetUp();
    if (SetupConmon(&info) != QVZ_SUCCESS)
        return kFailed;
    // Means that the client exists and its connect request was sent, not that the server has
    // accepted it.
    self->m_active.store(true);

    const int wait = QvzTiming::Ms(QvzTiming::DanteListenerWait);
    while (!self->m_stop.load() && info.client) {
        // Asked for again on each pass, so that no descriptor from before a reconnect is watched.
        const int socket = conmon_client_get_socket(info.client);
        fd_set readable;
        FD_ZERO(&readable);
        // FD_SET is undefined for descriptors outside 0 to FD_SETSIZE - 1. With nothing to watch,
        // select gets no set and merely sleeps for the timeout, so the stop flag and the retry
        // time are still checked.
        const bool watched = socket >= 0 && socket < FD_SETSIZE;
        if (watched)
            FD_SET(socket, &readable);
        // Splits milliseconds into seconds and microseconds: 1500 would give 1 and 500000. Built
        // anew on each pass because select may change it.
        timeval timeout = {wait / 1000, (wait % 1000) * 1000};
        const int ready = select(watched ? socket + 1 : 0, watched ? &readable : nullptr, nullptr, nullptr, &timeout);
        if (ready > 0 && watched && FD_ISSET(socket, &readable)) {
            dante_sockets_t sockets;
            sockets.n = socket + 1;
            FD_ZERO(&sockets.read_fds);
            FD_ZERO(&sockets.write_fds);
            FD_SET(socket, &sockets.read_fds);
            // After a failure the socket may stay readable, and select would then return at once
            // each time; the pause keeps the loop from spinning.
            if (conmon_client_process_sockets(info.client, &sockets, nullptr) != AUD_SUCCESS) {
                QvzWindowWait::Note("Dante listener pause", wait);
                std::this_thread::sleep_for(std::chrono::milliseconds(wait));
            }
        }
        // The retry is made here, never inside the callback that saw the refusal: the
        // client must have finished with that response first.
        if (info.retryDue && std::chrono::steady_clock::now() >= info.retryAt && !self->m_stop.load()) {
            // Cleared before the new attempt, so that another refusal can set it again.
            info.retryDue = false;
            conmon_client_disconnect(info.client);
            RetryConmon(&info); // on failure the client is gone and the loop ends
        }
    }
    // Reached with the client still present after a stop, or already released after a failed
    // retry; both are handled.
    ReleaseClientAndEnv(&info);
    self->m_active.store(false);
    return QVZ_SUCCESS;
}

// ---- Set-up ----

quint32 SetupConmon(StDanteAudinateListenerInfo *info)
{
    if (!info)
        return kFailed;
    // With Dante off this succeeds without making a client, and Execute's loop then ends on the
    // null pointer.
    if (!DanteOn(info))
        return QVZ_SUCCESS;
    info->client = nullptr;
    info->env = nullptr;
    LockDanteCommonEnvironment();
    const aud_error_t envResult = aud_env_setup(&info->env);
    UnlockDanteCommonEnvironment();
    if (envResult != AUD_SUCCESS) {
        info->env = nullptr;
        return kFailed;
    }
    bool ok = false;
    if (conmon_client_config *config = conmon_client_config_new("QVZ_DanteListener")) {
        // Port 0 means none was configured, and the library's own choice stays in force.
        if (info->owner->ConmonServerPort() != 0)
            conmon_client_config_set_server_port(config, info->owner->ConmonServerPort());
        LockDanteCommonEnvironment();
        ok = conmon_client_new_config(info->env, config, &info->client) == AUD_SUCCESS && info->client;
        UnlockDanteCommonEnvironment();
        // The configuration is needed only while the client is created, so it is deleted whether
        // or not that worked.
        conmon_client_config_delete(config);
    }
    if (ok) {
        // Must come before the connect, since the response callback reaches the info only through
        // this context.
        conmon_client_set_context(info->client, info);
        ok = conmon_client_connect(info->client, &CallbackConmonRegConnect, nullptr) == AUD_SUCCESS;
    }
    if (!ok) {
        // Copes with a half-finished set-up: a client that was never made is skipped and the
        // environment is still released.
        ReleaseClientAndEnv(info);
        return kFailed;
    }
    return QVZ_SUCCESS;
}

quint32 ShutdownConmon(StDanteAudinateListenerInfo *info)
{
    if (!info)
        return kFailed;
    if (!DanteOn(info))
        return QVZ_SUCCESS;
    ReleaseClientAndEnv(info);
    return QVZ_SUCCESS;
}

// Reuses the existing client and environment. The caller disconnects first; if the request can't
// be sent, both are released and the null client ends Execute's loop.
quint32 RetryConmon(StDanteAudinateListenerInfo *info)
{
    if (!info)
        return kFailed;
    if (!DanteOn(info))
        return QVZ_SUCCESS;
    if (info->client && conmon_client_connect(info->client, &CallbackConmonRegConnect, nullptr) == AUD_SUCCESS)
        return QVZ_SUCCESS;
    ReleaseClientAndEnv(info);
    return kFailed;
}

// Runs after each accepted connect. Status and broadcast messages are asked for from local and
// remote origin, the local channel from local origin only, all going to the same callback.
quint32 Register4Events(StDanteAudinateListenerInfo *info)
{
    if (!info)
        return kFailed;
    if (!DanteOn(info) || !info->client)
        return QVZ_SUCCESS;
    conmon_client_set_networks_changed_callback(info->client, &CallbackConmonNetwork);
    conmon_client_set_dante_device_name_changed_callback(info->client, &CallbackConmonDanteDeviceName);
    conmon_client_set_dns_domain_name_changed_callback(info->client, &CallbackConmonDnsDomainName);
    static const struct {
        quint16 channelType;
        quint16 origin;
    } kRegistrations[] = {
        {CONMON_CHANNEL_TYPE_STATUS, CONMON_CLIENT_ORIGIN_LOCAL},
        {CONMON_CHANNEL_TYPE_BROADCAST, CONMON_CLIENT_ORIGIN_LOCAL},
        {CONMON_CHANNEL_TYPE_LOCAL, CONMON_CLIENT_ORIGIN_LOCAL},
        {CONMON_CHANNEL_TYPE_STATUS, CONMON_CLIENT_ORIGIN_REMOTE},
        {CONMON_CHANNEL_TYPE_BROADCAST, CONMON_CLIENT_ORIGIN_REMOTE},
    };
    // A registration that cannot be sent is not retried: the listener runs with the rest.
    for (const auto &registration : kRegistrations)
        conmon_client_register_monitoring_messages(info->client, &CallbackConmonRegMonitoring, nullptr,
                                                   registration.channelType, registration.origin,
                                                   &CallbackMonitoringMessage);
    return QVZ_SUCCESS;
}

// Stops at the first request that can't be sent, leaving the earlier ones in place. Each entry
// receives its request id here, by which CallbackConmonRegSub later recognises the response.
quint32 Subscribe2RemoteClients(StDanteAudinateListenerInfo *info)
{
    if (!info)
        return kFailed;
    if (!DanteOn(info) || !info->client)
        return QVZ_SUCCESS;
    if (info->subscribeGlobal &&
        conmon_client_subscribe_global(info->client, &CallbackConmonRegSubAll, &info->globalRequestId,
                                       CONMON_CHANNEL_TYPE_STATUS) != AUD_SUCCESS)
        return kFailed;
    // May be null, in which case no entry is skipped. The own device needs no subscription, as its
    // status comes through the local registrations.
    const char *own = conmon_client_get_dante_device_name(info->client);
    for (StDanteRemoteSubscription &entry : info->remotes) {
        if (!entry.deviceName || (own && strcmp(own, entry.deviceName) == 0))
            continue;
        if (conmon_client_subscribe(info->client, &CallbackConmonRegSub, &entry.requestId, CONMON_CHANNEL_TYPE_STATUS,
                                    entry.deviceName) != AUD_SUCCESS)
            return kFailed;
    }
    return QVZ_SUCCESS;
}

// Compares by pointer, so an entry is found only after CallbackConmonRegSub has stored its
// subscription.
StDanteRemoteSubscription *Target4Sub(StDanteAudinateListenerInfo *info, const conmon_client_subscription *subscription)
{
    if (!info || !subscription)
        return nullptr;
    for (StDanteRemoteSubscription &entry : info->remotes) {
        if (entry.deviceName && entry.subscription == subscription)
            return &entry;
    }
    return nullptr;
}

// ---- Callbacks ----

void CallbackConmonRegConnect(conmon_client *client, conmon_client_request_id_t, aud_error_t result)
{
    StDanteAudinateListenerInfo *info = InfoOf(client);
    if (!DanteOn(info))
        return;
    if (result == AUD_SUCCESS) {
        Register4Events(info);
        Subscribe2RemoteClients(info);
        conmon_client_set_subscriptions_changed_callback(client, &CallbackConmonSubChanged);
        return;
    }
    // The loop in Execute acts on this once retryAt has passed, so a server that keeps refusing is
    // asked at intervals.
    info->retryDue = true;
    info->retryAt = std::chrono::steady_clock::now() + std::chrono::milliseconds(
                                                           QvzTiming::Ms(QvzTiming::DanteListenerWait));
}

void CallbackConmonRegMonitoring(conmon_client *, conmon_client_request_id_t, aud_error_t) {}

void CallbackConmonSubChanged(conmon_client *client, unsigned int count,
                              const conmon_client_subscription *const *subscriptions)
{
    StDanteAudinateListenerInfo *info = InfoOf(client);
    if (!DanteOn(info) || !subscriptions)
        return;
    for (unsigned int i = 0; i < count; ++i) {
        StDanteRemoteSubscription *entry = Target4Sub(info, subscriptions[i]);
        if (!entry)
            continue;
        const quint16 rxStatus = conmon_client_subscription_get_rxstatus(subscriptions[i]);
        if (rxStatus == entry->rxStatus)
            continue;
        entry->rxStatus = rxStatus;
        if (rxStatus == kRxUnicast || rxStatus == kRxMulticast) {
            // The instance id is read only on becoming active: a change from 17 to 18 keeps it,
            // while 17, 16, 17 reads it again.
            if (!entry->active) {
                entry->active = true;
                entry->instanceId = conmon_client_subscription_get_instance_id(subscriptions[i]);
            }
        } else if (rxStatus == kRxUnresolved) {
            // Unresolved keeps the last instance id, whereas the remaining states below drop it.
            entry->active = false;
        } else {
            entry->active = false;
            entry->instanceId = nullptr;
        }
    }
}

void CallbackConmonRegSub(conmon_client *client, conmon_client_request_id_t requestId, aud_error_t result)
{
    StDanteAudinateListenerInfo *info = InfoOf(client);
    // Entries with no request in flight hold a null id, so a null here would match them.
    if (!DanteOn(info) || !requestId)
        return;
    for (StDanteRemoteSubscription &entry : info->remotes) {
        if (!entry.deviceName || entry.requestId != requestId)
            continue;
        if (result == AUD_SUCCESS)
            entry.subscription = conmon_client_get_subscription(client, CONMON_CHANNEL_TYPE_STATUS, entry.deviceName);
        // Cleared on failure too, as the request is over either way; the subscription is then left
        // as it was.
        entry.requestId = nullptr;
    }
}

void CallbackConmonRegSubAll(conmon_client *client, conmon_client_request_id_t requestId, aud_error_t)
{
    StDanteAudinateListenerInfo *info = InfoOf(client);
    if (DanteOn(info) && requestId && info->globalRequestId == requestId)
        info->globalRequestId = nullptr;
}

void CallbackConmonNetwork(conmon_client *) {}

void CallbackConmonDanteDeviceName(conmon_client *) {}

void CallbackConmonDnsDomainName(conmon_client *) {}
