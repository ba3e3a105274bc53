// The DNS-SD seam's own half: connections and their result queues, references,
// the dispatch to the installed backend, full names and TXT record access.

#include "dante/src/discovery/dnssd/dnssd_backend.h"

#include <arpa/inet.h>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <new>
#include <sys/socket.h>
#include <unistd.h>

namespace dnssd {

namespace {

std::atomic<Backend *> g_backend{nullptr};
// An id is not reused, so a result queued for a released reference cannot reach a later one
// allocated at the same address. Id 0 stays the mark of a reference not yet numbered.
std::atomic<uint64_t> g_nextId{1};

} // namespace

std::shared_ptr<Connection> Connection::Create()
{
    // make_shared cannot reach the private constructor. The shared pointer must own the object
    // from the start, as Process calls shared_from_this.
    std::shared_ptr<Connection> connection(new (std::nothrow) Connection);
    if (!connection)
        return nullptr;
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, connection->m_sockets) != 0)
        return nullptr;
    // Neither end may ever block: the caller peeks and drains without waiting,
    // and a backend's thread must not stall on a full pair.
    for (int fd : connection->m_sockets)
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    return connection;
}

Connection::~Connection()
{
    for (int fd : m_sockets) {
        if (fd >= 0)
            close(fd);
    }
}

// Makes the id deliverable, since Post drops ids it does not find here. The pointer is not owned:
// unregister it before deleting the reference.
void Connection::Register(uint64_t id, dnssd_ref *ref)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_live[id] = ref;
}

void Connection::Unregister(uint64_t id)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_live.erase(id);
}

void Connection::Post(uint64_t id, Delivery delivery)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_closed || m_live.find(id) == m_live.end())
        return;
    // Only the step from an empty queue sends a byte, so three posts in a row leave three results
    // and one byte. The test and the push share the lock with the swap and drain in Process, which
    // keeps byte and queue in step.
    const bool wake = m_queue.empty();
    m_queue.push_back(Pending{id, std::move(delivery)});
    if (wake) {
        // One byte stands for the whole queue; the pair has room for it, since
        // the byte before it has been read whenever the queue ran empty.
        const char byte = 1;
        (void)send(m_sockets[1], &byte, 1, MSG_DONTWAIT | MSG_NOSIGNAL);
    }
}

void Connection::CloseFromDaemon()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_closed)
        return;
    // Set under the lock, so a result posted before the close is still delivered and one posted
    // after it is dropped.
    m_closed = true;
    shutdown(m_sockets[1], SHUT_WR);
}

bool Connection::IsClosed() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_closed;
}

dnssd_error_t Connection::Process()
{
    // A callback may release the reference being served, or the whole
    // connection: this keeps the queue and the pair alive until the batch ends.
    const std::shared_ptr<Connection> self = shared_from_this();
    std::vector<Pending> batch;
    bool closed = false;
    {
        // The queue and its wake byte are taken under one lock. A drain done after unlocking could
        // swallow the byte of a result posted in between, which would then wait with nothing to
        // wake the caller.
        std::lock_guard<std::mutex> lock(m_mutex);
        batch.swap(m_queue);
        char drain[64];
        while (recv(m_sockets[0], drain, sizeof drain, MSG_DONTWAIT) > 0) {
        }
        closed = m_closed;
    }
    // Results queued before the close go out first, with DNSSD_NO_ERROR. End of file keeps the
    // descriptor readable, so the caller comes back and gets the error once nothing is left.
    if (batch.empty())
        return closed ? DNSSD_ERR_SERVICE_NOT_RUNNING : DNSSD_NO_ERROR;
    for (size_t i = 0; i < batch.size(); ++i) {
        dnssd_ref *ref = nullptr;
        {
            // Looked up anew for each entry, because an earlier callback of the batch may have
            // released the reference. The lock is dropped before delivery: it is not recursive,
            // and a callback that starts or releases an operation takes it again.
            std::lock_guard<std::mutex> lock(m_mutex);
            const auto found = m_live.find(batch[i].id);
            if (found == m_live.end())
                continue;
            ref = found->second;
        }
        // Three live results carry MORE_COMING, MORE_COMING and 0. Results posted during the batch
        // land in the new queue and wait for the next call.
        batch[i].delivery(ref, i + 1 < batch.size() ? DNSSD_FLAG_MORE_COMING : 0);
    }
    return DNSSD_NO_ERROR;
}

// Takes no ownership. The returned pointer is null when none was installed, and passing that back
// restores the default.
Backend *SetBackend(Backend *backend)
{
    return g_backend.exchange(backend);
}

Backend *CurrentBackend()
{
    Backend *backend = g_backend.load();
    return backend ? backend : AvahiBackend();
}

std::string WithTrailingDot(const std::string &text)
{
    std::string out = text;
    // Cuts everything through the subtype marker: in "_a._sub._x._udp" it starts at 2, so the text
    // from 2 + 6 = 8 on remains, "_x._udp", which then gains its dot.
    const size_t sub = out.find("._sub.");
    if (sub != std::string::npos)
        out = out.substr(sub + 6);
    if (out.empty() || out.back() != '.')
        out += '.';
    return out;
}

void PostBrowse(const std::shared_ptr<Connection> &connection, uint64_t id, dnssd_flags_t flags,
                uint32_t interface_index, dnssd_error_t error, const std::string &name, const std::string &type,
                const std::string &domain)
{
    // The lambda copies the strings, so the pointers the callback gets hold only while the batch
    // is being delivered. It does not capture connection, which matters: a queued entry holding
    // its own connection would keep that connection alive.
    connection->Post(id, [=](dnssd_ref *ref, dnssd_flags_t more) {
        if (ref->browse_fn)
            ref->browse_fn(ref, flags | more, interface_index, error, name.c_str(), type.c_str(), domain.c_str(),
                           ref->context);
    });
}

void PostResolve(const std::shared_ptr<Connection> &connection, uint64_t id, uint32_t interface_index,
                 dnssd_error_t error, const std::string &full_name, const std::string &host, uint16_t port_host_order,
                 const std::vector<uint8_t> &txt)
{
    std::vector<uint8_t> record = txt;
    if (record.size() > UINT16_MAX)
        record.resize(0); // cannot be told in 16 bits; whole strings only, so none
    // The port stays in host order up to this point. An empty record is told as length 0 with a
    // null pointer.
    connection->Post(id, [=](dnssd_ref *ref, dnssd_flags_t more) {
        if (ref->resolve_fn)
            ref->resolve_fn(ref, more, interface_index, error, full_name.c_str(), host.c_str(),
                            htons(port_host_order), static_cast<uint16_t>(record.size()),
                            record.empty() ? nullptr : record.data(), ref->context);
    });
}

void PostAddress(const std::shared_ptr<Connection> &connection, uint64_t id, dnssd_flags_t flags,
                 uint32_t interface_index, dnssd_error_t error, const std::string &host, uint32_t ipv4_netorder,
                 uint32_t ttl)
{
    // The address is built on the stack during delivery, so a callback that needs it later must
    // copy it.
    connection->Post(id, [=](dnssd_ref *ref, dnssd_flags_t more) {
        sockaddr_in address;
        memset(&address, 0, sizeof address);
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = ipv4_netorder;
        if (ref->address_fn)
            ref->address_fn(ref, flags | more, interface_index, error, host.c_str(),
                            reinterpret_cast<const sockaddr *>(&address), ttl, ref->context);
    });
}

} // namespace dnssd

namespace {

// Common end of the three queries. It owns prepared from the first line, so every early return
// frees it and the callers must not; *ref is written only on success.
dnssd_error_t StartOperation(dnssd_ref **ref, dnssd_flags_t flags, dnssd_ref_kind kind, const dnssd::Query &query,
                             void *context, dnssd_ref *prepared)
{
    std::unique_ptr<dnssd_ref> op(prepared);
    if (!ref)
        return DNSSD_ERR_BAD_PARAM;
    dnssd_ref *shared = nullptr;
    if (flags & DNSSD_FLAG_SHARE_CONNECTION) {
        shared = *ref;
        // Only a reference from dnssd_create_connection passes: an operation has another kind,
        // even when it owns its connection.
        if (!shared || shared->kind != DNSSD_REF_CONNECTION || shared->primary != shared)
            return DNSSD_ERR_BAD_REFERENCE;
        op->backend = shared->backend;
        op->connection = shared->connection;
        op->primary = shared;
    } else {
        op->backend = dnssd::CurrentBackend();
        const dnssd_error_t connected = op->backend->Connect(op.get());
        if (connected != DNSSD_NO_ERROR)
            return connected;
        op->primary = op.get();
    }
    op->kind = kind;
    op->context = context;
    op->id = dnssd::g_nextId++;
    // Must precede Start, because a backend may post from inside Start and Post drops unknown ids.
    // When Start fails the id has to go again before op is deleted, or the map would keep a
    // dangling pointer.
    op->connection->Register(op->id, op.get());
    const dnssd_error_t started = op->backend->Start(op.get(), query);
    if (started != DNSSD_NO_ERROR) {
        op->connection->Unregister(op->id);
        return started;
    }
    if (shared)
        shared->subordinates.push_back(op.get());
    *ref = op.release();
    return DNSSD_NO_ERROR;
}

dnssd_ref *NewRef()
{
    return new (std::nothrow) dnssd_ref;
}

} // namespace

dnssd_error_t dnssd_create_connection(dnssd_ref **connection)
{
    if (!connection)
        return DNSSD_ERR_BAD_PARAM;
    std::unique_ptr<dnssd_ref> ref(NewRef());
    if (!ref)
        return DNSSD_ERR_NO_MEMORY;
    ref->backend = dnssd::CurrentBackend();
    const dnssd_error_t result = ref->backend->Connect(ref.get());
    if (result != DNSSD_NO_ERROR)
        return result;
    ref->primary = ref.get();
    ref->kind = DNSSD_REF_CONNECTION;
    ref->id = dnssd::g_nextId++;
    ref->connection->Register(ref->id, ref.get());
    *connection = ref.release();
    return DNSSD_NO_ERROR;
}

int dnssd_ref_socket(const dnssd_ref *ref)
{
    return ref && ref->connection ? ref->connection->ReadSocket() : -1;
}

// Serves the whole connection: called with one operation of a shared connection, it runs the
// callbacks of its siblings as well.
dnssd_error_t dnssd_process_result(dnssd_ref *ref)
{
    if (!ref || !ref->connection)
        return DNSSD_ERR_BAD_PARAM;
    return ref->connection->Process();
}

// For each operation the order is fixed: Stop ends new results, Unregister makes Process skip
// those still queued, and only then is the memory freed. Pointers to operations on a released
// connection are dead afterwards.
void dnssd_ref_release(dnssd_ref *ref)
{
    if (!ref)
        return;
    for (dnssd_ref *sub : ref->subordinates) {
        sub->backend->Stop(sub);
        sub->connection->Unregister(sub->id);
        delete sub;
    }
    ref->subordinates.clear();
    if (ref->kind != DNSSD_REF_CONNECTION)
        ref->backend->Stop(ref);
    ref->connection->Unregister(ref->id);
    if (ref->primary && ref->primary != ref) {
        // The operation leaves its connection's list, or releasing the connection later would
        // delete it a second time.
        auto &siblings = ref->primary->subordinates;
        for (auto it = siblings.begin(); it != siblings.end(); ++it) {
            if (*it == ref) {
                siblings.erase(it);
                break;
            }
        }
    }
    delete ref;
}

dnssd_error_t dnssd_browse(dnssd_ref **ref, dnssd_flags_t flags, uint32_t interface_index, const char *type,
                           const char *domain, dnssd_browse_reply_fn fn, void *context)
{
    if (!type || !fn)
        return DNSSD_ERR_BAD_PARAM;
    dnssd_ref *op = NewRef();
    if (!op)
        return DNSSD_ERR_NO_MEMORY;
    op->browse_fn = fn;
    dnssd::Query query;
    query.interface_index = interface_index;
    query.type = type;
    query.domain = domain && *domain ? domain : "local";
    return StartOperation(ref, flags, DNSSD_REF_BROWSE, query, context, op);
}

dnssd_error_t dnssd_resolve(dnssd_ref **ref, dnssd_flags_t flags, uint32_t interface_index, const char *name,
                            const char *type, const char *domain, dnssd_resolve_reply_fn fn, void *context)
{
    if (!name || !type || !domain || !fn)
        return DNSSD_ERR_BAD_PARAM;
    dnssd_ref *op = NewRef();
    if (!op)
        return DNSSD_ERR_NO_MEMORY;
    op->resolve_fn = fn;
    dnssd::Query query;
    query.interface_index = interface_index;
    query.name = name;
    query.type = type;
    query.domain = domain;
    return StartOperation(ref, flags, DNSSD_REF_RESOLVE, query, context, op);
}

dnssd_error_t dnssd_get_addr_info(dnssd_ref **ref, dnssd_flags_t flags, uint32_t interface_index,
                                  uint32_t protocols, const char *host_name, dnssd_address_reply_fn fn,
                                  void *context)
{
    if (!host_name || !fn)
        return DNSSD_ERR_BAD_PARAM;
    dnssd_ref *op = NewRef();
    if (!op)
        return DNSSD_ERR_NO_MEMORY;
    op->address_fn = fn;
    dnssd::Query query;
    query.interface_index = interface_index;
    query.name = host_name;
    // 0 asks for both families, so the backend receives 1 | 2 = 3.
    query.protocols = protocols ? protocols : (DNSSD_PROTOCOL_IPV4 | DNSSD_PROTOCOL_IPV6);
    return StartOperation(ref, flags, DNSSD_REF_ADDRESS, query, context, op);
}

dnssd_error_t dnssd_reconfirm_record(dnssd_flags_t flags, uint32_t interface_index, const char *full_name,
                                     uint16_t rrtype, uint16_t rrclass, uint16_t rdata_length, const void *rdata)
{
    (void)flags;
    if (!full_name || (rdata_length && !rdata))
        return DNSSD_ERR_BAD_PARAM;
    const auto *bytes = static_cast<const uint8_t *>(rdata);
    return dnssd::CurrentBackend()->Reconfirm(interface_index, full_name, rrtype, rrclass,
                                              std::vector<uint8_t>(bytes, bytes + rdata_length));
}

dnssd_error_t dnssd_get_daemon_version(uint32_t *version)
{
    if (!version)
        return DNSSD_ERR_BAD_PARAM;
    return dnssd::CurrentBackend()->DaemonVersion(version);
}

// Builds the name in a string first, so full_name is untouched when -1 is returned. "A.B",
// "_x._udp" and "local" give "A\.B._x._udp.local."; type and domain are not escaped and only gain
// a missing dot.
int dnssd_construct_full_name(char *full_name, const char *instance, const char *type, const char *domain)
{
    if (!full_name || !type || !domain || !*type || !*domain)
        return -1;
    std::string out;
    if (instance) {
        for (const char *p = instance; *p; ++p) {
            const unsigned char c = static_cast<unsigned char>(*p);
            if (c == '.' || c == '\\') {
                out += '\\';
                out += static_cast<char>(c);
            } else if (c < 0x20 || c == 0x7f) {
                // Backslash, three decimal digits and the terminator fill the five bytes: a tab
                // becomes \009. Bytes from 0x80 up pass unchanged, which keeps UTF-8 intact.
                char escaped[5];
                snprintf(escaped, sizeof escaped, "\\%03u", c);
                out += escaped;
            } else {
                out += static_cast<char>(c);
            }
        }
        out += '.';
    }
    out += type;
    if (out.back() != '.')
        out += '.';
    out += domain;
    if (out.back() != '.')
        out += '.';
    if (out.size() >= DNSSD_MAX_DOMAIN_NAME)
        return -1;
    memcpy(full_name, out.c_str(), out.size() + 1);
    return 0;
}

namespace {

// An entry is the bare key or the key followed by '=': "ab" matches "AB" and "ab=1" but not
// "abc=1". The length tests come first, so entry[keyLength] is read only inside the entry.
bool KeyMatches(const uint8_t *entry, size_t length, const char *key, size_t keyLength)
{
    if (length < keyLength || (length > keyLength && entry[keyLength] != '='))
        return false;
    for (size_t i = 0; i < keyLength; ++i) {
        if (tolower(entry[i]) != tolower(static_cast<unsigned char>(key[i])))
            return false;
    }
    return true;
}

// The string of the record whose key is key, or null.
const uint8_t *FindKey(uint16_t txtLength, const void *txt, const char *key, uint8_t *entryLength)
{
    if (!txt || !key || !*key)
        return nullptr;
    const size_t keyLength = strlen(key);
    const auto *p = static_cast<const uint8_t *>(txt);
    const uint8_t *end = p + txtLength;
    // Each string is a length byte and that many bytes, and the first match wins. A zero length
    // matches nothing, as the key is not empty, and the walk moves on.
    while (p < end) {
        const uint8_t length = *p++;
        if (length > end - p)
            return nullptr; // a length past the end: the record is cut short
        if (KeyMatches(p, length, key, keyLength)) {
            *entryLength = length;
            return p;
        }
        p += length;
    }
    return nullptr;
}

} // namespace

const void *dnssd_txt_get_value(uint16_t txt_length, const void *txt, const char *key, uint8_t *value_length)
{
    uint8_t length = 0;
    const uint8_t *entry = FindKey(txt_length, txt, key, &length);
    const size_t keyLength = key ? strlen(key) : 0;
    // A bare key has no value, though dnssd_txt_contains_key still reports it. For "id=" the
    // result is not null and its length is 0.
    if (!entry || length == keyLength) {
        if (value_length)
            *value_length = 0;
        return nullptr;
    }
    // "rate=48" has length 7 and its key 4, leaving 7 - 4 - 1 = 2 bytes from offset 5. The value
    // lies in the caller's record, without a terminator.
    if (value_length)
        *value_length = static_cast<uint8_t>(length - keyLength - 1);
    return entry + keyLength + 1;
}

int dnssd_txt_contains_key(uint16_t txt_length, const void *txt, const char *key)
{
    uint8_t length = 0;
    return FindKey(txt_length, txt, key, &length) ? 1 : 0;
}
