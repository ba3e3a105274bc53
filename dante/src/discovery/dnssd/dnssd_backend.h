#pragma once
// Inside the DNS-SD seam: the connection every backend queues its results on, the
// reference record, and the interface a backend implements.

#include "dante/src/discovery/dnssd/dnssd_client.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace dnssd {

class Backend;

// One connection to the daemon as the caller sees it: a socket pair whose read
// end the caller waits on, and a queue of results. Any thread may post; only the
// caller's thread delivers. The daemon going away shuts the write end, so the
// read end gives end of file once what was sent before has been read.
class Connection : public std::enable_shared_from_this<Connection>
{
public:
    using Delivery = std::function<void(dnssd_ref *ref, dnssd_flags_t moreComing)>;

    static std::shared_ptr<Connection> Create();
    ~Connection();
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    int ReadSocket() const { return m_sockets[0]; }
    void Register(uint64_t id, dnssd_ref *ref);
    void Unregister(uint64_t id);
    // Queues a result for the reference; dropped when it has been released by
    // delivery time or the daemon has closed.
    void Post(uint64_t id, Delivery delivery);
    void CloseFromDaemon();
    bool IsClosed() const;
    dnssd_error_t Process();

private:
    Connection() = default;

    struct Pending
    {
        uint64_t id;
        Delivery delivery;
    };

    int m_sockets[2] = {-1, -1};
    mutable std::mutex m_mutex;
    std::vector<Pending> m_queue;
    std::unordered_map<uint64_t, dnssd_ref *> m_live;
    bool m_closed = false;
};

} // namespace dnssd

enum dnssd_ref_kind
{
    DNSSD_REF_CONNECTION,
    DNSSD_REF_BROWSE,
    DNSSD_REF_RESOLVE,
    DNSSD_REF_ADDRESS
};

struct dnssd_ref
{
    dnssd::Backend *backend = nullptr;
    std::shared_ptr<dnssd::Connection> connection;
    dnssd_ref *primary = nullptr; // the connection this operation runs on; itself when it owns one
    std::vector<dnssd_ref *> subordinates; // on a shared connection
    uint64_t id = 0;
    dnssd_ref_kind kind = DNSSD_REF_CONNECTION;
    dnssd_browse_reply_fn browse_fn = nullptr;
    dnssd_resolve_reply_fn resolve_fn = nullptr;
    dnssd_address_reply_fn address_fn = nullptr;
    void *context = nullptr;
    std::shared_ptr<void> backend_state; // the backend's own record of the operation
};

namespace dnssd {

// What an operation asks of the daemon, as a backend receives it.
struct Query
{
    uint32_t interface_index = 0;
    std::string name; // instance name (resolve) or host name (address query)
    std::string type; // "_netaudio-arc._udp." and an optional ",subtype"
    std::string domain;
    uint32_t protocols = 0;
};

class Backend
{
public:
    virtual ~Backend() = default;
    // A new connection to the daemon for ref: sets ref->connection and may keep
    // what the backend needs in ref->backend_state.
    virtual dnssd_error_t Connect(dnssd_ref *ref) = 0;
    // Starts an operation for ref (kind, callbacks, connection and primary set);
    // results go to ref->connection with ref->id.
    virtual dnssd_error_t Start(dnssd_ref *ref, const Query &query) = 0;
    // Stops it; no result of it is posted after this returns.
    virtual void Stop(dnssd_ref *ref) = 0;
    virtual dnssd_error_t Reconfirm(uint32_t interface_index, const std::string &full_name, uint16_t rrtype,
                                    uint16_t rrclass, const std::vector<uint8_t> &rdata) = 0;
    virtual dnssd_error_t DaemonVersion(uint32_t *version) = 0;
};

// The backend new operations use; the Avahi backend unless a test installs
// another. Returns the previous one.
Backend *SetBackend(Backend *backend);
Backend *CurrentBackend();
Backend *AvahiBackend();

// Helpers the backends share for posting results.
void PostBrowse(const std::shared_ptr<Connection> &connection, uint64_t id, dnssd_flags_t flags,
                uint32_t interface_index, dnssd_error_t error, const std::string &name, const std::string &type,
                const std::string &domain);
void PostResolve(const std::shared_ptr<Connection> &connection, uint64_t id, uint32_t interface_index,
                 dnssd_error_t error, const std::string &full_name, const std::string &host, uint16_t port_host_order,
                 const std::vector<uint8_t> &txt);
void PostAddress(const std::shared_ptr<Connection> &connection, uint64_t id, dnssd_flags_t flags,
                 uint32_t interface_index, dnssd_error_t error, const std::string &host, uint32_t ipv4_netorder,
                 uint32_t ttl);

// "_x._udp." from "_x._udp", "_x._udp." or "_sub._sub._x._udp"; "local." likewise.
std::string WithTrailingDot(const std::string &text);

} // namespace dnssd
