// The DNS-SD seam over Avahi's client library. One client and one threaded poll
// serve every connection the process holds; Avahi's callbacks run on the poll's
// thread with its lock held and only queue results on the connections, whose
// descriptors wake the callers. The client failing (the daemon or the bus gone)
// closes every connection, so their callers read end of file.
//
// Avahi has no reconfirm call: a reconfirm asks afresh for the record on the
// network through a short-lived record browser, and Avahi's own cache upkeep
// then drops an answer that no longer comes.

#include "dante/src/discovery/dnssd/dnssd_backend.h"

#include <avahi-client/client.h>
#include <avahi-client/lookup.h>
#include <avahi-common/address.h>
#include <avahi-common/error.h>
#include <avahi-common/strlst.h>
#include <avahi-common/thread-watch.h>

#include <algorithm>
#include <cstring>
#include <mutex>

namespace dnssd {

namespace {

// Any version from which connections may be shared: the seam emulates a shared
// connection whatever the daemon is.
constexpr uint32_t kReportedVersion = DNSSD_SHARED_CONNECTION_MIN_VERSION;

// Holds the one Avahi client and its poll thread, shared by whoever keeps a reference. Two locks
// are in play: the poll's own lock guards Avahi objects, and m_mutex guards the failure flag and
// the connection list.
class AvahiContext
{
public:
    static std::shared_ptr<AvahiContext> Open(dnssd_error_t *error);
    ~AvahiContext();

    AvahiClient *Client() const { return m_client; }
    bool Failed() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_failed;
    }
    // For callers' threads only. Avahi's callbacks already run with this lock held and must not
    // take it again.
    void Lock() { avahi_threaded_poll_lock(m_poll); }
    void Unlock() { avahi_threaded_poll_unlock(m_poll); }
    void Attach(const std::shared_ptr<Connection> &connection);


private:
    static void ClientCallback(AvahiClient *client, AvahiClientState state, void *userdata);

    AvahiThreadedPoll *m_poll = nullptr;
    AvahiClient *m_client = nullptr;
    mutable std::mutex m_mutex;
    bool m_failed = false;
    // Weak, so the context does not keep alive a connection its caller has dropped.
    std::vector<std::weak_ptr<Connection>> m_connections;
};

// Each early return drops the half-made context, and its destructor frees whatever was made so
// far.
std::shared_ptr<AvahiContext> AvahiContext::Open(dnssd_error_t *error)
{
    std::shared_ptr<AvahiContext> context(new AvahiContext);
    context->m_poll = avahi_threaded_poll_new();
    if (!context->m_poll) {
        *error = DNSSD_ERR_NO_MEMORY;
        return nullptr;
    }
    int avahiError = 0;
    // Made before the poll thread runs, so no lock is needed yet.
    context->m_client = avahi_client_new(avahi_threaded_poll_get(context->m_poll), static_cast<AvahiClientFlags>(0),
                                         ClientCallback, context.get(), &avahiError);
    // No flags were passed, so Avahi refuses to make a client while the daemon is absent, instead
    // of waiting for it to appear.
    if (!context->m_client) {
        *error = DNSSD_ERR_SERVICE_NOT_RUNNING;
        return nullptr;
    }
    if (avahi_threaded_poll_start(context->m_poll) < 0) {
        *error = DNSSD_ERR_UNKNOWN;
        return nullptr;
    }
    *error = DNSSD_NO_ERROR;
    return context;
}

AvahiContext::~AvahiContext()
{
    // Always on a caller's thread: references hold the context, and only
    // callers release references.
    if (m_poll)
        avahi_threaded_poll_stop(m_poll);
    // The order matters: the thread is stopped first so that no callback runs during the teardown,
    // and the client goes before the poll it is registered with. Freeing the client also frees
    // browsers and resolvers still attached to it, such as a reconfirm in progress.
    if (m_client)
        avahi_client_free(m_client);
    if (m_poll)
        avahi_threaded_poll_free(m_poll);
}

// Registers a connection to be closed if the client fails, and clears out entries whose
// connections have gone, so the list does not grow with every connection ever made.
void AvahiContext::Attach(const std::shared_ptr<Connection> &connection)
{
    bool failed = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Read under the same lock that adds the connection. Either the failure comes later and
        // finds it on the list, or it came earlier and is seen here; reading the flag outside the
        // lock would leave a gap in which the connection is never closed.
        failed = m_failed;
        for (auto it = m_connections.begin(); it != m_connections.end();) {
            if (it->expired())
                it = m_connections.erase(it);
            else
                ++it;
        }
        m_connections.push_back(connection);
    }
    if (failed)
        connection->CloseFromDaemon();
}

// Avahi first calls this from inside avahi_client_new, before m_client is set, so it must work
// from the user data and not from the stored client.
void AvahiContext::ClientCallback(AvahiClient *, AvahiClientState state, void *userdata)
{
    if (state != AVAHI_CLIENT_FAILURE)
        return;
    auto *context = static_cast<AvahiContext *>(userdata);
    std::vector<std::weak_ptr<Connection>> connections;
    {
        std::lock_guard<std::mutex> lock(context->m_mutex);
        context->m_failed = true;
        // Taken out under the lock and closed after it is released, so CloseFromDaemon does not
        // run with m_mutex held.
        connections.swap(context->m_connections);
    }
    for (const auto &weak : connections) {
        if (const auto connection = weak.lock())
            connection->CloseFromDaemon();
    }
}

// What a connection's reference keeps: the client, alive as long as the reference.
struct ConnectionState
{
    std::shared_ptr<AvahiContext> context;
};

// One running operation: what its callbacks need to post, and the Avahi object.
struct Operation
{
    std::shared_ptr<AvahiContext> context;
    // Weak, so a running operation does not hold the connection open. Each callback locks it first
    // and does nothing once it has gone.
    std::weak_ptr<Connection> connection;
    uint64_t id = 0;
    Query query;
    // At most one of these three is set, according to the kind of reference being started. They
    // are touched with the poll lock held.
    AvahiServiceBrowser *browser = nullptr;
    AvahiServiceResolver *resolver = nullptr;
    AvahiHostNameResolver *hostResolver = nullptr;
};

// The seam writes "any interface" as 0, Avahi as a negative number; FromAvahiInterface is the way
// back.
AvahiIfIndex ToAvahiInterface(uint32_t index)
{
    return index == 0 ? AVAHI_IF_UNSPEC : static_cast<AvahiIfIndex>(index);
}

uint32_t FromAvahiInterface(AvahiIfIndex index)
{
    return index < 0 ? 0u : static_cast<uint32_t>(index);
}

// Avahi writes types and domains without the final dot and a subtype as
// "sub._sub.type".
std::string WithoutTrailingDot(const std::string &text)
{
    if (!text.empty() && text.back() == '.')
        return text.substr(0, text.size() - 1);
    return text;
}

// Turns the seam's "type,subtype" into Avahi's order: "_a._udp.,_b" splits at the comma into
// "_a._udp." and "_b", and gives "_b._sub._a._udp". Without a comma only the final dot is taken
// off.
std::string AvahiType(const std::string &type)
{
    const size_t comma = type.find(',');
    if (comma == std::string::npos)
        return WithoutTrailingDot(type);
    return type.substr(comma + 1) + "._sub." + WithoutTrailingDot(type.substr(0, comma));
}

// Several Avahi codes share one result, and a code not listed, a time-out among them, becomes
// DNSSD_ERR_UNKNOWN.
dnssd_error_t FromAvahiError(int error)
{
    switch (error) {
    case AVAHI_ERR_NO_MEMORY: return DNSSD_ERR_NO_MEMORY;
    case AVAHI_ERR_INVALID_HOST_NAME:
    case AVAHI_ERR_INVALID_DOMAIN_NAME:
    case AVAHI_ERR_INVALID_SERVICE_NAME:
    case AVAHI_ERR_INVALID_SERVICE_TYPE:
    case AVAHI_ERR_INVALID_SERVICE_SUBTYPE:
    case AVAHI_ERR_INVALID_INTERFACE:
    case AVAHI_ERR_INVALID_ARGUMENT: return DNSSD_ERR_BAD_PARAM;
    case AVAHI_ERR_NOT_FOUND: return DNSSD_ERR_NO_SUCH_NAME;
    case AVAHI_ERR_DISCONNECTED:
    case AVAHI_ERR_NO_DAEMON: return DNSSD_ERR_SERVICE_NOT_RUNNING;
    default: return DNSSD_ERR_UNKNOWN;
    }
}

// Runs on the poll's thread and turns each Avahi event into a posted result under the operation's
// id, by which results on a shared connection are told apart.
void BrowseCallback(AvahiServiceBrowser *, AvahiIfIndex interface, AvahiProtocol, AvahiBrowserEvent event,
                    const char *name, const char *type, const char *domain, AvahiLookupResultFlags, void *userdata)
{
    auto *op = static_cast<Operation *>(userdata);
    const auto connection = op->connection.lock();
    if (!connection)
        return;
    switch (event) {
    case AVAHI_BROWSER_NEW:
    case AVAHI_BROWSER_REMOVE:
        // DNS-SD has no flag for a removal: it is an answer without the add flag. The final dots
        // that Avahi leaves out are put back here.
        PostBrowse(connection, op->id, event == AVAHI_BROWSER_NEW ? DNSSD_FLAG_ADD : 0, FromAvahiInterface(interface),
                   DNSSD_NO_ERROR, name ? name : "", WithTrailingDot(type ? type : ""),
                   WithTrailingDot(domain ? domain : "local"));
        break;
    case AVAHI_BROWSER_FAILURE:
        // The failure carries no instance, so the operation's own type and domain are posted with
        // an empty name.
        PostBrowse(connection, op->id, 0, 0, FromAvahiError(avahi_client_errno(op->context->Client())), "",
                   op->query.type, op->query.domain);
        break;
    default:
        break; // all-for-now and cache-exhausted: nothing in DNS-SD's terms
    }
}

// The record in wire form, strings in the order the list holds them: the order
// the service was published with (Avahi's own serialiser writes them reversed).
std::vector<uint8_t> TxtBytes(AvahiStringList *txt)
{
    std::vector<uint8_t> bytes;
    for (AvahiStringList *item = txt; item; item = avahi_string_list_get_next(item)) {
        // The length goes into a single byte, so a longer string is cut to 255. The strings "a=1"
        // and "bc" become 3, 'a', '=', '1', 2, 'b', 'c'. An empty list gives no bytes at all.
        const size_t size = std::min<size_t>(avahi_string_list_get_size(item), 255);
        const uint8_t *text = avahi_string_list_get_text(item);
        bytes.push_back(static_cast<uint8_t>(size));
        bytes.insert(bytes.end(), text, text + size);
    }
    return bytes;
}

void ResolveCallback(AvahiServiceResolver *resolver, AvahiIfIndex interface, AvahiProtocol, AvahiResolverEvent event,
                     const char *name, const char *type, const char *domain, const char *host_name,
                     const AvahiAddress *, uint16_t port, AvahiStringList *txt, AvahiLookupResultFlags, void *userdata);

// Takes no lock itself: Start calls it with the poll lock held, and ResolveCallback calls it on
// the poll's thread, where the lock is held too.
bool StartResolver(Operation *op)
{
    op->resolver = avahi_service_resolver_new(op->context->Client(), ToAvahiInterface(op->query.interface_index),
                                              AVAHI_PROTO_INET, op->query.name.c_str(),
                                              AvahiType(op->query.type).c_str(),
                                              WithoutTrailingDot(op->query.domain).c_str(), AVAHI_PROTO_INET,
                                              static_cast<AvahiLookupFlags>(0), ResolveCallback, op);
    return op->resolver != nullptr;
}

// Posts what was found, or deals with the failure. A resolver that has found its service keeps
// running and may post again when the service changes, until Stop frees it.
void ResolveCallback(AvahiServiceResolver *resolver, AvahiIfIndex interface, AvahiProtocol, AvahiResolverEvent event,
                     const char *name, const char *type, const char *domain, const char *host_name,
                     const AvahiAddress *, uint16_t port, AvahiStringList *txt, AvahiLookupResultFlags, void *userdata)
{
    auto *op = static_cast<Operation *>(userdata);
    const auto connection = op->connection.lock();
    if (!connection)
        return;
    if (event == AVAHI_RESOLVER_FOUND) {
        char fullName[DNSSD_MAX_DOMAIN_NAME];
        // A name that cannot be built is posted as an empty string; the host, port and TXT data
        // still go out.
        if (dnssd_construct_full_name(fullName, name, type ? type : "", domain ? domain : "local") != 0)
            fullName[0] = '\0';
        PostResolve(connection, op->id, FromAvahiInterface(interface), DNSSD_NO_ERROR, fullName,
                    WithTrailingDot(host_name ? host_name : ""), port, TxtBytes(txt));
        return;
    }
    const int error = avahi_client_errno(op->context->Client());
    if (error == AVAHI_ERR_TIMEOUT) {
        // A DNS-SD resolve runs until it is stopped, and its caller keeps its own
        // time-out: ask again rather than report Avahi's.
        avahi_service_resolver_free(resolver);
        // Cleared before the new attempt, so that if it fails, Stop finds null and does not free
        // the old resolver a second time.
        op->resolver = nullptr;
        if (StartResolver(op))
            return;
    }
    PostResolve(connection, op->id, 0, FromAvahiError(error), "", "", 0, {});
}

void HostCallback(AvahiHostNameResolver *resolver, AvahiIfIndex interface, AvahiProtocol, AvahiResolverEvent event,
                  const char *name, const AvahiAddress *address, AvahiLookupResultFlags, void *userdata);

// Asks for one address family only when the query names exactly that one; both or neither leaves
// the choice to Avahi. Like StartResolver, it expects the poll lock to be held.
bool StartHostResolver(Operation *op)
{
    AvahiProtocol family = AVAHI_PROTO_UNSPEC;
    if (op->query.protocols == DNSSD_PROTOCOL_IPV4)
        family = AVAHI_PROTO_INET;
    else if (op->query.protocols == DNSSD_PROTOCOL_IPV6)
        family = AVAHI_PROTO_INET6;
    op->hostResolver = avahi_host_name_resolver_new(op->context->Client(),
                                                    ToAvahiInterface(op->query.interface_index), AVAHI_PROTO_UNSPEC,
                                                    WithoutTrailingDot(op->query.name).c_str(), family,
                                                    static_cast<AvahiLookupFlags>(0), HostCallback, op);
    return op->hostResolver != nullptr;
}

// Works as ResolveCallback does: a time-out starts the lookup again, and another failure is posted
// with the queried name and a zero address.
void HostCallback(AvahiHostNameResolver *resolver, AvahiIfIndex interface, AvahiProtocol, AvahiResolverEvent event,
                  const char *name, const AvahiAddress *address, AvahiLookupResultFlags, void *userdata)
{
    auto *op = static_cast<Operation *>(userdata);
    const auto connection = op->connection.lock();
    if (!connection)
        return;
    if (event == AVAHI_RESOLVER_FOUND) {
        // The seam hands out IPv4 addresses; Dante devices are reached over IPv4.
        if (address && address->proto == AVAHI_PROTO_INET)
            PostAddress(connection, op->id, DNSSD_FLAG_ADD, FromAvahiInterface(interface), DNSSD_NO_ERROR,
                        WithTrailingDot(name ? name : ""), address->data.ipv4.address, 120);
        return;
    }
    const int error = avahi_client_errno(op->context->Client());
    if (error == AVAHI_ERR_TIMEOUT) {
        avahi_host_name_resolver_free(resolver);
        op->hostResolver = nullptr;
        if (StartHostResolver(op))
            return;
    }
    PostAddress(connection, op->id, 0, 0, FromAvahiError(error), op->query.name, 0, 0);
}

// A record browser started by a reconfirm; it frees itself when the network has
// been asked.
void ReconfirmCallback(AvahiRecordBrowser *browser, AvahiIfIndex, AvahiProtocol, AvahiBrowserEvent event,
                       const char *, uint16_t, uint16_t, const void *, size_t, AvahiLookupResultFlags, void *)
{
    // Nobody keeps a pointer to this browser, so it has to free itself here. Events for single
    // records are ignored, because asking the question was the whole purpose.
    if (event == AVAHI_BROWSER_ALL_FOR_NOW || event == AVAHI_BROWSER_FAILURE)
        avahi_record_browser_free(browser);
}

// Maps the seam's calls onto Avahi. Connect gives a reference its connection and a share of the
// client, Start puts an operation on it, and Stop frees the Avahi object. Connections made while
// the client is healthy share one context.
class AvahiBackendImpl : public Backend
{
public:
    dnssd_error_t Connect(dnssd_ref *ref) override;
    dnssd_error_t Start(dnssd_ref *ref, const Query &query) override;
    void Stop(dnssd_ref *ref) override;
    dnssd_error_t Reconfirm(uint32_t interface_index, const std::string &full_name, uint16_t rrtype,
                            uint16_t rrclass, const std::vector<uint8_t> &rdata) override;
    dnssd_error_t DaemonVersion(uint32_t *version) override;

private:
    // The live context, or a new one when there is none or it has failed.
    std::shared_ptr<AvahiContext> Acquire(dnssd_error_t *error);

    std::mutex m_mutex;
    // Weak, so the client and its thread end with the last reference and not with the process.
    std::weak_ptr<AvahiContext> m_current;
};

std::shared_ptr<AvahiContext> AvahiBackendImpl::Acquire(dnssd_error_t *error)
{
    // Held while a context is opened too, so two callers arriving together end up with one client
    // between them.
    std::lock_guard<std::mutex> lock(m_mutex);
    std::shared_ptr<AvahiContext> context = m_current.lock();
    if (context && !context->Failed()) {
        *error = DNSSD_NO_ERROR;
        return context;
    }
    context = AvahiContext::Open(error);
    // A failed context is merely replaced here; it lives on until the references that still hold
    // it are released.
    if (context)
        m_current = context;
    return context;
}

dnssd_error_t AvahiBackendImpl::Connect(dnssd_ref *ref)
{
    dnssd_error_t error = DNSSD_NO_ERROR;
    const std::shared_ptr<AvahiContext> context = Acquire(&error);
    if (!context)
        return error;
    std::shared_ptr<Connection> made = Connection::Create();
    if (!made)
        return DNSSD_ERR_NO_MEMORY;
    // The client may have failed since Acquire looked at it. Attach then closes the connection at
    // once, and the caller still gets a success but reads end of file.
    context->Attach(made);
    auto state = std::make_shared<ConnectionState>();
    state->context = context;
    ref->connection = made;
    ref->backend_state = state;
    return DNSSD_NO_ERROR;
}

// Starts the operation that the reference's kind calls for. The Avahi objects get a bare pointer
// to the Operation, so it must outlive them: the reference keeps it until Stop has freed them.
dnssd_error_t AvahiBackendImpl::Start(dnssd_ref *ref, const Query &query)
{
    // Connections (the primary references) keep a ConnectionState; an operation
    // on a connection of its own still has its state at this point.
    const auto primary = ref->primary ? std::static_pointer_cast<ConnectionState>(ref->primary->backend_state)
                                      : nullptr;
    if (!primary || !primary->context)
        return DNSSD_ERR_BAD_REFERENCE;
    const std::shared_ptr<AvahiContext> context = primary->context;
    auto op = std::make_shared<Operation>();
    op->context = context;
    op->connection = ref->connection;
    op->id = ref->id;
    op->query = query;
    // Held until the new object is stored in the operation, so no callback can run before that.
    context->Lock();
    bool started = false;
    switch (ref->kind) {
    case DNSSD_REF_BROWSE:
        op->browser = avahi_service_browser_new(context->Client(), ToAvahiInterface(query.interface_index),
                                                AVAHI_PROTO_INET, AvahiType(query.type).c_str(),
                                                WithoutTrailingDot(query.domain).c_str(),
                                                static_cast<AvahiLookupFlags>(0), BrowseCallback, op.get());
        started = op->browser != nullptr;
        break;
    case DNSSD_REF_RESOLVE:
        started = StartResolver(op.get());
        break;
    case DNSSD_REF_ADDRESS:
        started = StartHostResolver(op.get());
        break;
    case DNSSD_REF_CONNECTION:
        break;
    }
    // Read before the unlock, since other work on the client could overwrite the error afterwards.
    const int error = started ? AVAHI_OK : avahi_client_errno(context->Client());
    context->Unlock();
    if (!started)
        return FromAvahiError(error);
    // On a connection of its own this replaces the ConnectionState. The client stays alive all the
    // same, because the operation holds the context too.
    ref->backend_state = op;
    return DNSSD_NO_ERROR;
}

void AvahiBackendImpl::Stop(dnssd_ref *ref)
{
    // A plain connection keeps a ConnectionState, which must not be cast to an Operation.
    if (ref->kind == DNSSD_REF_CONNECTION)
        return;
    auto op = std::static_pointer_cast<Operation>(ref->backend_state);
    if (!op)
        return;
    // With the lock held no callback is in progress, and once the objects are freed none will come
    // with this operation's pointer.
    op->context->Lock();
    if (op->browser)
        avahi_service_browser_free(op->browser);
    if (op->resolver)
        avahi_service_resolver_free(op->resolver);
    if (op->hostResolver)
        avahi_host_name_resolver_free(op->hostResolver);
    // Cleared so that a second Stop finds nothing left to free.
    op->browser = nullptr;
    op->resolver = nullptr;
    op->hostResolver = nullptr;
    op->context->Unlock();
}

// The record data is not used: the question covers the name, type and class, whatever the answer
// holds.
dnssd_error_t AvahiBackendImpl::Reconfirm(uint32_t interface_index, const std::string &full_name, uint16_t rrtype,
                                          uint16_t rrclass, const std::vector<uint8_t> &)
{
    std::shared_ptr<AvahiContext> context;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        context = m_current.lock();
    }
    // No client is opened for this. With only a weak pointer kept, a new one would be freed on
    // return and take the browser with it before an answer came.
    if (!context || context->Failed())
        return DNSSD_ERR_SERVICE_NOT_RUNNING;
    context->Lock();
    // Avahi takes the class before the type, the reverse of this method's own parameters. No user
    // data is passed, as the callback needs nothing but the browser.
    AvahiRecordBrowser *browser = avahi_record_browser_new(context->Client(), ToAvahiInterface(interface_index),
                                                           AVAHI_PROTO_INET,
                                                           WithoutTrailingDot(full_name).c_str(), rrclass, rrtype,
                                                           static_cast<AvahiLookupFlags>(0), ReconfirmCallback,
                                                           nullptr);
    const int error = browser ? AVAHI_OK : avahi_client_errno(context->Client());
    context->Unlock();
    return browser ? DNSSD_NO_ERROR : FromAvahiError(error);
}

// The version is a constant; the client is acquired just to learn whether the daemon answers. If
// nothing else holds that client, it is closed again on return.
dnssd_error_t AvahiBackendImpl::DaemonVersion(uint32_t *version)
{
    dnssd_error_t error = DNSSD_NO_ERROR;
    const std::shared_ptr<AvahiContext> context = Acquire(&error);
    if (!context)
        return error;
    *version = kReportedVersion;
    return DNSSD_NO_ERROR;
}

} // namespace

Backend *AvahiBackend()
{
    // Made on the first call, and the language guarantees a single instance even when several
    // threads make that call together.
    static AvahiBackendImpl backend;
    return &backend;
}

} // namespace dnssd
