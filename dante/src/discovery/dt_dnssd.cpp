/*
 * Drives DNS-SD references from an event loop and holds back caller work until a batch of results
 * is over. A service either has its own connection, registered with the loop under ServiceHandler,
 * or rides on the handle's shared one under SharedHandler; both handlers end in
 * dt_dns_sd_process_result. Work queued with dt_dnssd_set_notify_when_done runs when
 * dt_dnssd_process_morecoming sees a result without the more-coming flag. A socket has to leave
 * the loop before its reference is released, because the descriptor is obtained from the
 * reference.
 */
#include "dante/src/discovery/dt_dnssd.h"

#include "dante/platform_shared/aud_socket.h"
#include "dante/platform_shared/aud_time.h"
#include "dante/src/tools/dt_log.h"

#include <cstdlib>
#include <cstring>

// Refuses a socket that is not the reference's own, then peeks, so that a call with nothing queued
// returns the peek's error instead of waiting inside dnssd_process_result.
int32_t dt_dns_sd_process_result(aud_socket_t socket, dnssd_ref *ref)
{
    const int refSocket = dnssd_ref_socket(ref);
    if (socket != refSocket) {
        dt_log(DT_LOG_ERROR, "%s: Mismatch between passed socket (%d) and service ref fd (%d)",
               "dt_dns_sd_process_result", socket, refSocket);
        return DNSSD_ERR_BAD_PARAM;
    }
    char byte = 0;
    size_t size = sizeof byte;
    // Peeking leaves the byte queued, so dnssd_process_result still reads the message from its
    // start.
    const aud_error_t peeked = aud_socket_recv_peek_no_wait(socket, &byte, &size);
    if (peeked != AUD_SUCCESS)
        return peeked;
    // A successful peek of zero bytes is how a stream socket reports end of file: the daemon has
    // closed the connection. Both loop handlers take this error as the end of the reference.
    if (size == 0) {
        dt_log(DT_LOG_ERROR, "%s: Got nothing to read ..conmon blocks here", "dt_dns_sd_process_result");
        return DNSSD_ERR_BAD_STATE;
    }
    return dnssd_process_result(ref);
}

namespace {

void ServiceHandler(aud_error_t cause, aud_socket_t socket, int kind, void *user);
void SharedHandler(aud_error_t cause, aud_socket_t socket, int kind, void *user);

// Frees the nodes without calling their entries, so work still queued in them is dropped.
void FreeNodes(dt_dnssd_postprocess_node_t *node)
{
    while (node) {
        dt_dnssd_postprocess_node_t *next = node->_next;
        free(node);
        node = next;
    }
}

// One read on the shared connection can carry results for several services, so their deferred work
// goes into the handle's lists. A service with its own connection, or with no handle, uses its own
// lists.
dt_dnssd_postprocess_t *ListsFor(dt_dnssd_service_t *service)
{
    if (service->shared && service->handle)
        return &service->handle->postprocess;
    return &service->postprocess;
}

void ServiceHandler(aud_error_t cause, aud_socket_t socket, int kind, void *user)
{
    auto *service = static_cast<dt_dnssd_service_t *>(user);
    const char *name = "dt_dnssd_service_handle_event_callback";
    if (!service) {
        dt_log(DT_LOG_ERROR, "%s(%d,%d,%d,%p): Null context", name, cause, socket, kind, user);
        return;
    }
    const int refSocket = dnssd_ref_socket(service->sdref);
    if (socket != refSocket) {
        dt_log(DT_LOG_ERROR, "%s(%d,%d,%d,%p): Mismatch between passed socket (%d) and service ref fd (%d)", name,
               cause, socket, kind, user, socket, refSocket);
        return;
    }
    const int32_t result = dt_dns_sd_process_result(socket, service->sdref);
    if (result != 0) {
        dt_log(DT_LOG_CRITICAL, "%s(%d,%d,%d,%p): dt_dns_sd_process_result failed: %d", name, cause, socket, kind,
               user, result);
        // A closed connection stays readable, so the socket must leave the loop here or this
        // handler could be called again and again. The release zeroes the struct but does not free
        // it; its memory still belongs to whoever provided it.
        dt_dnssd_release_service(service);
    }
}

void SharedHandler(aud_error_t cause, aud_socket_t socket, int kind, void *user)
{
    auto *handle = static_cast<dt_dnssd_t *>(user);
    const char *name = "dt_dnssd_handle_handle_event_callback";
    if (!handle) {
        dt_log(DT_LOG_ERROR, "%s(%d,%d,%d,%p): Null context", name, cause, socket, kind, user);
        return;
    }
    const int refSocket = dnssd_ref_socket(handle->shared);
    if (socket != refSocket) {
        dt_log(DT_LOG_ERROR, "%s(%d,%d,%d,%p): Mismatch between passed socket (%d) and service ref fd (%d)", name,
               cause, socket, kind, user, socket, refSocket);
        return;
    }
    const int32_t result = dt_dns_sd_process_result(socket, handle->shared);
    if (result != 0) {
        dt_log(DT_LOG_CRITICAL, "%s(%d,%d,%d,%p): dt_dns_sd_process_result failed: %d", name, cause, socket, kind,
               user, result);
        // Only the reference goes; flags keeps its share bit. With shared null,
        // dt_dnssd_add_handler registers later services on their own sockets, and dt_dnssd_release
        // just logs a warning about the connection.
        aud_event_loop_socket_update(handle->loop, socket, AUD_SOCKET_EVENT_READ, nullptr, nullptr, MUST_EXIST);
        dnssd_ref_release(handle->shared);
        handle->shared = nullptr;
    }
}

} // namespace

// Writes *handle only on success, so a failed call leaves the caller's variable as it was. The
// size argument has no effect. A failure to register with the loop is reported as
// DT_DNSSD_ERR_NOMEMORY, the real cause only in the log.
int dt_dnssd_new_with_size(aud_event_loop_t *loop, dt_dnssd_t **handle, uint32_t flags, size_t size)
{
    (void)size;
    if (!handle)
        return DT_DNSSD_ERR_NOMEMORY;
    auto *made = static_cast<dt_dnssd_t *>(calloc(1, sizeof(dt_dnssd_t)));
    if (!made)
        return DT_DNSSD_ERR_NOMEMORY;
    made->loop = loop;
    dt_dnssd_postprocess_init(&made->postprocess);
    if (flags & DT_DNSSD_FLAG_SHARED) {
        uint32_t version = 0;
        if (dnssd_get_daemon_version(&version) != DNSSD_NO_ERROR) {
            dt_log(DT_LOG_ERROR, "%s: failed to get DNS-SD version", "dnssd_init_shared");
            free(made);
            return DT_DNSSD_ERR_CONNECT;
        }
        // A daemon too old for sharing is not an error: flags stays 0 and shared stays null, and
        // every service then needs a connection of its own.
        if (version < DNSSD_SHARED_CONNECTION_MIN_VERSION) {
            dt_log(DT_LOG_NOTICE, "%s: shared mode not supported - initialising as non-shared mDNS connection",
                   "dnssd_init_shared");
        } else {
            const dnssd_error_t connected = dnssd_create_connection(&made->shared);
            if (connected != DNSSD_NO_ERROR) {
                dt_log(DT_LOG_ERROR, "%s: failed to initialise DNS-SD connection: %d", "dnssd_init_shared_body",
                       connected);
                free(made);
                return DT_DNSSD_ERR_CONNECT;
            }
            made->flags = DNSSD_FLAG_SHARE_CONNECTION;
            const aud_error_t added = aud_event_loop_socket_update(loop, dnssd_ref_socket(made->shared),
                                                                   AUD_SOCKET_EVENT_READ, SharedHandler, made,
                                                                   MUST_NOT_EXIST);
            if (added != AUD_SUCCESS) {
                char message[AUD_ERROR_MESSAGE_SIZE];
                dt_log(DT_LOG_ERROR, "%s: could not add to event loop: %s (%d)", "dnssd_init_shared_body",
                       aud_error_message(added, message), added);
                // The failure paths undo the steps by hand. A plain free is enough for the handle,
                // since no domain is set and nothing is queued yet.
                dnssd_ref_release(made->shared);
                free(made);
                return DT_DNSSD_ERR_NOMEMORY;
            }
        }
    }
    *handle = made;
    return 0;
}

// Release the services first: dt_dnssd_remove_handler reads the loop through service->handle,
// which would point to freed memory after this call.
void dt_dnssd_release(dt_dnssd_t *handle)
{
    if (!handle) {
        dt_log(DT_LOG_WARNING, "%s: null handle", "dt_dnssd_release");
        return;
    }
    if (handle->flags & DNSSD_FLAG_SHARE_CONNECTION) {
        if (!handle->shared) {
            dt_log(DT_LOG_WARNING, "%s: null SD ref for handle 0x%p", "dt_dnssd_release", static_cast<void *>(handle));
        } else {
            const aud_socket_t socket = dnssd_ref_socket(handle->shared);
            const aud_error_t removed = aud_event_loop_socket_update(handle->loop, socket, AUD_SOCKET_EVENT_READ,
                                                                     nullptr, nullptr, MUST_EXIST);
            if (removed != AUD_SUCCESS) {
                char message[AUD_ERROR_MESSAGE_SIZE];
                dt_log(DT_LOG_ERROR, "%s(%p): Failed to delete event for socket %d: %s (%d)", "dt_dnssd_release",
                       static_cast<void *>(handle), socket, aud_error_message(removed, message), removed);
            }
            // Deferred work gets its last run while the shared connection still exists. Whatever
            // the callbacks queue during that run stays pending and is freed below without being
            // called.
            dt_dnssd_postprocess(&handle->postprocess);
            dnssd_ref_release(handle->shared);
            handle->shared = nullptr;
        }
    }
    FreeNodes(handle->postprocess.pending);
    FreeNodes(handle->postprocess.processing);
    free(handle->domain);
    free(handle);
}

// A null domain clears the setting, after which dt_dnssd_domain_name falls back to "local". The
// copy is made before the old string is freed, so running out of memory keeps the old domain, and
// passing in the handle's own current string works.
aud_error_t dt_dnssd_set_domain(dt_dnssd_t *handle, const char *domain)
{
    if (!handle)
        return AUD_ERR_INVALIDPARAMETER;
    char *copy = nullptr;
    if (domain) {
        copy = strdup(domain);
        if (!copy)
            return AUD_ERR_NOMEMORY;
    }
    free(handle->domain);
    handle->domain = copy;
    return AUD_SUCCESS;
}

// Null when no domain is set. The string belongs to the handle and lasts until the next
// dt_dnssd_set_domain or the release.
const char *dt_dnssd_domain(const dt_dnssd_t *handle)
{
    return handle ? handle->domain : nullptr;
}

const char *dt_dnssd_domain_name(const dt_dnssd_t *handle)
{
    return handle && handle->domain ? handle->domain : "local";
}

// Opens a connection for this service alone. Clearing shared first makes dt_dnssd_add_handler
// register the new socket even when the handle has a shared connection. On failure the connection
// is released here and service->handle and service->sdref are left unchanged.
int dt_dnssd_init_service(dt_dnssd_t *handle, dt_dnssd_service_t *service)
{
    dnssd_ref *ref = nullptr;
    const dnssd_error_t connected = dnssd_create_connection(&ref);
    if (connected != DNSSD_NO_ERROR) {
        dt_log(DT_LOG_ERROR, "%s: failed to initialise DNS-SD connection: %d", "dt_dnssd_init_service", connected);
        return DT_DNSSD_ERR_CONNECT;
    }
    service->shared = 0;
    const int added = dt_dnssd_add_handler(handle, ref, service);
    if (added != 0) {
        dnssd_ref_release(ref);
        return added;
    }
    return 0;
}

// Set service->shared before the call, since it is read here. On success the service takes over
// ref, to be released by dt_dnssd_disconnect_service; on failure ref stays with the caller.
int dt_dnssd_add_handler(dt_dnssd_t *handle, dnssd_ref *ref, dt_dnssd_service_t *service)
{
    if (!handle || !service)
        return AUD_ERR_INVALIDPARAMETER;
    // Sharing needs both the service's wish and a live shared connection. With shared set to 1 but
    // handle->shared null, the socket is registered and shared drops to 0, so that
    // dt_dnssd_remove_handler later knows to unregister it.
    if (!(service->shared && handle->shared)) {
        const aud_error_t added = aud_event_loop_socket_update(handle->loop, dnssd_ref_socket(ref),
                                                               AUD_SOCKET_EVENT_READ, ServiceHandler, service,
                                                               MUST_NOT_EXIST);
        if (added != AUD_SUCCESS)
            return added;
        service->shared = 0;
    }
    service->handle = handle;
    service->sdref = ref;
    // This overwrites the list pointers without freeing nodes, so the service must come in with
    // nothing queued.
    dt_dnssd_postprocess_init(&service->postprocess);
    return 0;
}

// Needs sdref and handle still in place, so it has to come before dt_dnssd_disconnect_service. A
// shared service has no loop registration of its own to remove.
int dt_dnssd_remove_handler(dt_dnssd_service_t *service)
{
    if (!service || !service->handle || !service->handle->loop)
        return AUD_ERR_INVALIDSTATE;
    aud_error_t result = AUD_SUCCESS;
    if (!service->shared) {
        const aud_socket_t socket = dnssd_ref_socket(service->sdref);
        result = aud_event_loop_socket_update(service->handle->loop, socket, AUD_SOCKET_EVENT_READ, nullptr, nullptr,
                                              MUST_EXIST);
        if (result != AUD_SUCCESS) {
            char message[AUD_ERROR_MESSAGE_SIZE];
            dt_log(DT_LOG_ERROR, "%s(%p): Failed to delete event for socket %d: %s (%d)", "dt_dnssd_remove_handler",
                   static_cast<void *>(service), socket, aud_error_message(result, message), result);
        }
    }
    // Runs only the service's own lists, even when unregistering failed. What a shared service
    // queued sits in the handle's lists and is not run here.
    dt_dnssd_postprocess(&service->postprocess);
    return result;
}

// The order matters: queued work is cleared first so that nothing is called for a service going
// away, then the socket leaves the loop while sdref can still name it, and only then is the
// reference released. A second call finds a zeroed struct and returns AUD_ERR_INVALIDSTATE.
int dt_dnssd_release_service(dt_dnssd_service_t *service)
{
    if (!service)
        return AUD_ERR_INVALIDPARAMETER;
    dt_dnssd_clear_notify_when_done(service, nullptr, nullptr);
    const int result = dt_dnssd_remove_handler(service);
    dt_dnssd_disconnect_service(service);
    FreeNodes(service->postprocess.pending);
    FreeNodes(service->postprocess.processing);
    memset(service, 0, sizeof *service);
    return result;
}

// A null handle marks the service as disconnected, which keeps a second call from releasing sdref
// twice. The loop registration is not touched.
void dt_dnssd_disconnect_service(dt_dnssd_service_t *service)
{
    if (!service || !service->handle)
        return;
    dnssd_ref_release(service->sdref);
    service->sdref = nullptr;
    service->handle = nullptr;
}

void dt_dnssd_disconnect_sdref(dt_dnssd_t *handle, dnssd_ref *ref)
{
    (void)handle;
    dnssd_ref_release(ref);
}

int dt_dnssd_set_notify_when_done(dt_dnssd_service_t *service, dt_dnssd_postprocess_fn fn, void *context)
{
    if (!service)
        return DT_DNSSD_ERR_NOMEMORY;
    return dt_dnssd_postprocess_add_node(ListsFor(service), fn, context, service);
}

// With fn or context given, removes the entry matching both exactly; with both null, removes
// everything queued for the service. The exact match ignores the service, so on a shared
// connection it can hit an entry another service queued.
int dt_dnssd_clear_notify_when_done(dt_dnssd_service_t *service, dt_dnssd_postprocess_fn fn, void *context)
{
    if (!service)
        return DT_DNSSD_ERR_NOTFOUND;
    if (fn || context)
        return dt_dnssd_postprocess_remove_node(ListsFor(service), fn, context);
    return dt_dnssd_postprocess_remove_service(ListsFor(service), service);
}

// Called with the flags of a result. If five results arrive and only the last lacks the
// more-coming flag, queued work runs once, after the fifth. On a shared connection that run covers
// the work of all its services.
void dt_dnssd_process_morecoming(dt_dnssd_service_t *service, dnssd_flags_t flags)
{
    if (!service || (flags & DNSSD_FLAG_MORE_COMING))
        return;
    dt_dnssd_postprocess(ListsFor(service));
}

// Measures against a fixed monotonic deadline, so early wake-ups do not lengthen the wait:
// interrupted 200 ms into the default 500 ms, it waits about 300 ms more. A return of 0 means the
// socket became readable; the code from dt_dns_sd_process_result is not passed on.
int dt_dnssd_sdref_process_one(dnssd_ref *ref, const aud_utime_t *timeout)
{
    aud_utime_t limit = {0, 500000};
    if (timeout)
        limit = *timeout;
    aud_utime_t deadline;
    aud_utime_get_monotonic(&deadline);
    aud_utime_add(&deadline, &limit);
    aud_utime_t remaining = limit;
    const aud_socket_t socket = dnssd_ref_socket(ref);
    for (;;) {
        // Only a negative timeout from the caller arrives here below zero, since the branches that
        // loop return once the deadline has passed. It becomes a poll.
        if (remaining.tv_sec < 0)
            remaining = {0, 0};
        const aud_error_t waited = aud_socket_wait_for_read(socket, &remaining);
        aud_utime_t now;
        aud_utime_get_monotonic(&now);
        remaining = deadline;
        aud_utime_sub(&remaining, &now);
        if (waited == AUD_SUCCESS) {
            dt_dns_sd_process_result(socket, ref);
            return 0;
        }
        if (waited == AUD_ERR_TIMEDOUT) {
            // A timeout reported before the deadline by the monotonic clock does not count, and
            // the rest is waited out.
            if (remaining.tv_sec < 0)
                return DT_DNSSD_ERR_NOTFOUND;
            dt_log(DT_LOG_NOTICE, "%s: early return from wait (%d.%06ld remains), restarting",
                   "dt_dnssd_sdref_process_one", static_cast<int>(remaining.tv_sec),
                   static_cast<long>(remaining.tv_usec));
            continue;
        }
        if (waited == AUD_ERR_INTERRUPTED) {
            if (remaining.tv_sec < 0) {
                dt_log(DT_LOG_INFO, "%s: interrupted (%d.%06ld remains), timed out", "dt_dnssd_sdref_process_one",
                       static_cast<int>(remaining.tv_sec), static_cast<long>(remaining.tv_usec));
                return DT_DNSSD_ERR_NOTFOUND;
            }
            dt_log(DT_LOG_INFO, "%s: interrupted (%d.%06ld remains), restarting", "dt_dnssd_sdref_process_one",
                   static_cast<int>(remaining.tv_sec), static_cast<long>(remaining.tv_usec));
            continue;
        }
        char message[AUD_ERROR_MESSAGE_SIZE];
        dt_log(DT_LOG_ERROR, "%s: %s (%d)", "dt_dnssd_sdref_process_one", aud_error_message(waited, message), waited);
        return DT_DNSSD_ERR_WAIT;
    }
}

void dt_dnssd_postprocess_init(dt_dnssd_postprocess_t *lists)
{
    lists->pending = nullptr;
    lists->processing = nullptr;
}

// Keeps entries in the order they were added. A pair of fn and context already pending is not
// added twice, even for a different service. Only pending is searched, so a callback may queue
// itself again for the next run. Slots of cleared entries are not reused; the 33rd entry opens a
// second node.
int dt_dnssd_postprocess_add_node(dt_dnssd_postprocess_t *lists, dt_dnssd_postprocess_fn fn, void *context,
                                  dt_dnssd_service_t *service)
{
    dt_dnssd_postprocess_node_t *last = nullptr;
    for (dt_dnssd_postprocess_node_t *node = lists->pending; node; node = node->_next) {
        for (uint32_t i = 0; i < node->used; ++i) {
            if (node->entries[i].fn == fn && node->entries[i].context == context)
                return 0;
        }
        last = node;
    }
    if (!last || last->used >= DT_DNSSD_POSTPROCESS_ENTRIES) {
        auto *made = static_cast<dt_dnssd_postprocess_node_t *>(calloc(1, sizeof(dt_dnssd_postprocess_node_t)));
        if (!made)
            return DT_DNSSD_ERR_NOMEMORY;
        if (last)
            last->_next = made;
        else
            lists->pending = made;
        last = made;
    }
    dt_dnssd_postprocess_entry_t &entry = last->entries[last->used++];
    entry.fn = fn;
    entry.context = context;
    entry.service = service;
    return 0;
}

void dt_dnssd_postprocess(dt_dnssd_postprocess_t *lists)
{
    // A run started from inside a callback of this one leaves the work to it;
    // what callbacks add waits for the next run.
    if (lists->processing)
        return;
    lists->processing = lists->pending;
    lists->pending = nullptr;
    // The node being worked on stays at the head of processing, so the remove functions can still
    // reach entries that have not run yet.
    while (dt_dnssd_postprocess_node_t *node = lists->processing) {
        for (uint32_t i = 0; i < node->used; ++i) {
            dt_dnssd_postprocess_entry_t &entry = node->entries[i];
            // Entries removed while queued keep their slot with a null fn.
            if (!entry.fn)
                continue;
            const dt_dnssd_postprocess_fn fn = entry.fn;
            void *context = entry.context;
            // Emptied before the call, so a callback that clears its service's work does not find
            // its own entry again.
            entry.fn = nullptr;
            entry.context = nullptr;
            entry.service = nullptr;
            fn(&context);
        }
        lists->processing = node->_next;
        free(node);
    }
}

namespace {

bool ClearIn(dt_dnssd_postprocess_node_t *node, dt_dnssd_postprocess_fn fn, void *context)
{
    for (; node; node = node->_next) {
        for (uint32_t i = 0; i < node->used; ++i) {
            dt_dnssd_postprocess_entry_t &entry = node->entries[i];
            if (entry.fn && entry.fn == fn && entry.context == context) {
                entry.fn = nullptr;
                entry.context = nullptr;
                entry.service = nullptr;
                return true;
            }
        }
    }
    return false;
}

// Goes through the whole chain, as a service may have queued several entries. They are blanked
// rather than unlinked because dt_dnssd_postprocess may be stepping through these nodes.
bool ClearServiceIn(dt_dnssd_postprocess_node_t *node, dt_dnssd_service_t *service)
{
    bool found = false;
    for (; node; node = node->_next) {
        for (uint32_t i = 0; i < node->used; ++i) {
            dt_dnssd_postprocess_entry_t &entry = node->entries[i];
            if (!entry.fn || entry.service != service)
                continue;
            dt_log(DT_LOG_DEBUG, "%s: %p at index %u, context %p", "clear_nodes_for_service",
                   static_cast<void *>(service), i, entry.context);
            entry.fn = nullptr;
            entry.context = nullptr;
            entry.service = nullptr;
            found = true;
        }
    }
    return found;
}

} // namespace

int dt_dnssd_postprocess_remove_node(dt_dnssd_postprocess_t *lists, dt_dnssd_postprocess_fn fn, void *context)
{
    // Both lists are searched even after a hit: during a run, a callback can queue a pair again
    // whose first entry is still waiting in processing.
    const bool pending = ClearIn(lists->pending, fn, context);
    const bool processing = ClearIn(lists->processing, fn, context);
    return pending || processing ? 0 : DT_DNSSD_ERR_NOTFOUND;
}

// Returns 0 whenever either list holds a node, even if none of the entries belonged to the
// service.
int dt_dnssd_postprocess_remove_service(dt_dnssd_postprocess_t *lists, dt_dnssd_service_t *service)
{
    if (!service || (!lists->pending && !lists->processing))
        return DT_DNSSD_ERR_NOTFOUND;
    ClearServiceIn(lists->pending, service);
    ClearServiceIn(lists->processing, service);
    return 0;
}
