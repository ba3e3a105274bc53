// The Dante device browser: one DNS-SD browse per selected service type, a
// queue of resolves run under a budget, the hand-over of resolved adverts to the
// handlers of each type, withdrawals, resolve time-outs with a reconfirm of the
// stale advert, and the AES67 socket beside them.

#include "dante/src/discovery/db_browse_private.h"

#include "dante/platform_shared/aud_log.h"
#include "dante/platform_shared/aud_string.h"
#include "dante/platform_shared/aud_time.h"
#include "dante/src/discovery/dt_dnssd.h"

#include "common/QvzTiming.h"

#include <arpa/inet.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

// A row's position is also its bit in a types mask, so row 2 is selected by 1u << 2, and rows
// cannot move without the DB_TYPE_INDEX values moving too. The AES67 row has no service, handlers
// or name limit. The type search in db_dnssd_browse stops at it as "not found", and the other
// loops branch on it before using its pointers. The last column is a limit that counts the
// terminator: 32 admits names of up to 31 characters.
const db_index_info_t DB_INDEX_INFOS[DB_NUM_TYPE_INDEXES] = {
    {"media device", 0, "_netaudio-arc", "_netaudio-arc._udp.", db_browse_media_device_resolved,
     db_browse_media_device_lost, 32},
    {"media channel", 0, "_netaudio-chan", "_netaudio-chan._udp.", db_browse_media_channel_resolved,
     db_browse_media_channel_lost, 64},
    {"conmon device", 0, "_netaudio-cmc", "_netaudio-cmc._udp.", db_browse_conmon_device_resolved,
     db_browse_conmon_device_lost, 32},
    {"safe mode", 0, "_dante-safe", "_dante-safe._udp.", db_browse_safe_mode_device_resolved,
     db_browse_safe_mode_device_lost, 32},
    {"upgrade mode", 0, "_dante-upgr", "_dante-upgr._udp.", db_browse_upgrade_mode_device_resolved,
     db_browse_upgrade_mode_device_lost, 32},
    {"via device", 1, "_netaudio-via", "_netaudio-via._tcp.", db_browse_via_device_resolved,
     db_browse_via_device_lost, 32},
    {"aes67 device", -1, nullptr, nullptr, nullptr, nullptr, 0},
};

namespace {

const char kDomain[] = "local";

// Value 1 gives TCP and every other value gives UDP, which fits the 0 and 1 used by the DNS-SD
// rows of DB_INDEX_INFOS.
const char *ProtocolText(int protocol)
{
    return protocol == 1 ? "_tcp" : "_udp";
}

// The count is capped at DB_BROWSE_MAX_NETWORKS, so a loop up to this value stays inside
// interface_indexes even if the configuration asks for more.
unsigned int NumNetworks(const db_browse_t *browse)
{
    return browse->config.num_networks < DB_BROWSE_MAX_NETWORKS ? browse->config.num_networks
                                                                : DB_BROWSE_MAX_NETWORKS;
}

// Any number at or past the configured count is taken as the local host, not just
// DB_BROWSE_NETWORK_LOCALHOST. With one network configured, network 0 is real and network 1
// already maps to the loopback interface.
bool IsLocalhost(const db_browse_t *browse, unsigned int network)
{
    return network >= NumNetworks(browse);
}

// The interface a network's lookups run on; 0 when it has none.
uint32_t InterfaceOf(const db_browse_t *browse, unsigned int network)
{
    return IsLocalhost(browse, network) ? browse->loopback.index : browse->config.interface_indexes[network];
}

// The range tests come before FD_ISSET because a negative descriptor, or one at or above
// FD_SETSIZE, would read outside the set. A zeroed set has n equal to 0, so nothing in it counts
// as ready.
bool SocketReady(const dante_sockets_t *ready, aud_socket_t socket)
{
    return socket >= 0 && socket < FD_SETSIZE && socket < ready->n && FD_ISSET(socket, &ready->read_fds);
}

// Takes a handled socket out of the set so that a later step of the same db_browse_process call
// does not read it again.
void ClearReady(dante_sockets_t *ready, aud_socket_t socket)
{
    if (socket >= 0 && socket < FD_SETSIZE)
        FD_CLR(socket, &ready->read_fds);
}

// A would-block peek means the socket had nothing after all: not a failure.
bool ProcessFailed(int32_t result)
{
    return result != 0 && result != AUD_ERR_TIMEDOUT;
}

// Copies the list into a vector so that callers can retire entries while they loop, since
// RetireResolve relinks the node and would break a walk along next pointers. The copied pointers
// stay usable because retired resolves are freed only by DeleteRetired. An entry may have left the
// list, or been reused, by the time it is reached.
std::vector<db_resolve_t *> ResolvesOf(const aud_list_t *list)
{
    std::vector<db_resolve_t *> resolves;
    for (aud_list_node_t *node = list->head; node; node = node->next)
        resolves.push_back(static_cast<db_resolve_t *>(node->owner));
    return resolves;
}

// Ends a resolve in any state by releasing its DNS-SD reference, blanking its fields and parking
// it on the retired list. The memory is kept because callbacks and ResolvesOf snapshots may still
// point at it. Name, network and type are gone afterwards, so callers must copy what they still
// need first.
void RetireResolve(db_resolve_t *resolve)
{
    db_browse_t *browse = resolve->browse;
    // An active resolve has a socket of its own only in per-reference mode, so only then does the
    // set returned by db_browse_get_sockets lose a member.
    if (resolve->active && browse->dnssd.mode == DB_DNSSD_CONNECTION_MODE_PER_REFERENCE)
        browse->sockets_changed_mark = AUD_TRUE;
    if (resolve->sdref) {
        dnssd_ref_release(resolve->sdref);
        resolve->sdref = nullptr;
    }
    resolve->socket = AUD_SOCKET_INVALID;
    resolve->active = AUD_FALSE;
    resolve->network = 0;
    // One past the last row marks the resolve as having no type. DeleteResolve asserts this value,
    // and it must not be used to index DB_INDEX_INFOS.
    resolve->type = DB_NUM_TYPE_INDEXES;
    resolve->name[0] = '\0';
    // No aud_list_remove comes first, so this relies on the insert to take the node off the active
    // or pending list it was on.
    aud_list_insert_tail(&browse->retired, &resolve->node);
}

// Accepts only a resolve that has been through RetireResolve. Freeing one that still held a
// reference would leave DNS-SD with a context pointer to freed memory.
void DeleteResolve(db_resolve_t *resolve)
{
    AUD_ASSERT(!resolve->active && !resolve->sdref && resolve->type == DB_NUM_TYPE_INDEXES);
    aud_list_remove(&resolve->node);
    free(resolve);
}

// Must run only when no loop or callback still holds a resolve pointer, which is why it is called
// late in db_browse_process and in db_browse_stop. Each deletion unlinks the head, so the loop
// ends when the list is empty.
void DeleteRetired(db_browse_t *browse)
{
    while (browse->retired.head)
        DeleteResolve(static_cast<db_resolve_t *>(browse->retired.head->owner));
}

// Puts a resolve on the pending list without contacting DNS-SD; db_browse_process starts it when
// the budget allows. A retired entry is reused before new memory is allocated. Duplicates are not
// looked for here, and the result is null when memory runs out.
db_resolve_t *QueueResolve(db_browse_t *browse, unsigned int network, unsigned int type, const char *name)
{
    db_resolve_t *resolve = nullptr;
    if (browse->retired.head) {
        resolve = static_cast<db_resolve_t *>(browse->retired.head->owner);
        aud_list_remove(&resolve->node);
    } else {
        resolve = static_cast<db_resolve_t *>(calloc(1, sizeof(db_resolve_t)));
        if (!resolve)
            return nullptr;
        aud_list_node_init(&resolve->node, resolve);
    }
    // A reused entry still carries values from its former use, so every field is set again here
    // rather than relying on the zeroes from calloc.
    resolve->browse = browse;
    resolve->active = AUD_FALSE;
    resolve->sdref = nullptr;
    resolve->socket = AUD_SOCKET_INVALID;
    resolve->network = network;
    resolve->type = type;
    aud_strlcpy(resolve->name, name, sizeof resolve->name);
    aud_list_insert_tail(&browse->pending, &resolve->node);
    return resolve;
}

void db_dnssd_resolve(dnssd_ref *ref, dnssd_flags_t flags, uint32_t interface_index, dnssd_error_t error,
                      const char *full_name, const char *host_target, uint16_t port, uint16_t txt_length,
                      const unsigned char *txt, void *context);

// Starts the DNS-SD lookup for a pending resolve and sets its deadline, but leaves it on the
// pending list; the caller moves it to active. On failure it stays inactive with no reference, so
// RetireResolve can take it as it is. The resolve is the callback's context and must therefore
// outlive the reference.
aud_error_t db_resolve_resolve(db_resolve_t *resolve)
{
    AUD_ASSERT(!resolve->active);
    db_browse_t *browse = resolve->browse;
    const db_index_info_t &info = DB_INDEX_INFOS[resolve->type];
    const bool shared = browse->dnssd.mode == DB_DNSSD_CONNECTION_MODE_SHARED;
    // In shared mode the call is given a copy of the connection's reference and replaces that copy
    // with one for this lookup. Passing browse->dnssd.shared directly would overwrite the
    // connection itself.
    dnssd_ref *ref = shared ? browse->dnssd.shared : nullptr;
    const dnssd_error_t result = dnssd_resolve(&ref, browse->dnssd.flags, InterfaceOf(browse, resolve->network),
                                               resolve->name, info.full_type, kDomain, db_dnssd_resolve, resolve);
    if (result != DNSSD_NO_ERROR || !ref) {
        aud_log(db_browse_log(browse), AUD_LOGLEVEL_ERROR, "Error resolving %s: %d\n", resolve->name, result);
        resolve->sdref = nullptr;
        return AUD_ERR_DNSSDFAIL;
    }
    resolve->sdref = ref;
    if (shared) {
        resolve->socket = browse->dnssd.socket;
    } else {
        resolve->socket = dnssd_ref_socket(ref);
        browse->sockets_changed_mark = AUD_TRUE;
    }
    // The deadline counts from the start of the current db_browse_process pass, not from this
    // moment. A pass at 10 s 900000 us with a timeout of 0 s 500000 us gives 11 s 400000 us.
    resolve->deadline = browse->process_time;
    aud_utime_add(&resolve->deadline, &browse->config.resolve_timeout);
    aud_utime_normalise(&resolve->deadline);
    resolve->active = AUD_TRUE;
    aud_log(db_browse_log(browse), AUD_LOGLEVEL_DEBUG, "%s: resolve '%s' initiated using socket %d\n",
            "db_resolve_resolve", resolve->name, resolve->socket);
    return AUD_SUCCESS;
}

// Asks DNS-SD to check an instance's PTR record, so a stale advert can go.
aud_error_t db_browse_reconfirm(db_browse_t *browse, const char *instance, const char *service, int protocol,
                                const char *domain, uint32_t interface_index)
{
    // The PTR record is named after the service type alone, for example _netaudio-arc._udp.local.,
    // which is why the full name below is built with a null instance. The instance goes into the
    // record's data instead.
    char regtype[64];
    snprintf(regtype, sizeof regtype, "%s.%s", service, ProtocolText(protocol));
    char domainWithDot[64];
    snprintf(domainWithDot, sizeof domainWithDot, "%s.", domain);
    char recordName[DNSSD_MAX_DOMAIN_NAME];
    if (dnssd_construct_full_name(recordName, nullptr, regtype, domainWithDot) != 0)
        return AUD_ERR_DNSSDFAIL;

    // The instance's full name in DNS wire form: length-prefixed labels and a zero.
    uint8_t rdata[1024];
    size_t length = 0;
    const char *labels[] = {instance, service, ProtocolText(protocol), domain};
    for (const char *label : labels) {
        const size_t size = strlen(label);
        // DNS limits a label to 63 bytes. The two added ones reserve room for this label's length
        // byte and for the closing zero, so the write after the loop cannot overrun the buffer.
        if (size > 63 || length + 1 + size + 1 > sizeof rdata)
            return AUD_ERR_INVALIDPARAMETER;
        // The instance is written as one label even if it contains dots. For instance "dev" of
        // _netaudio-arc over UDP in "local", the labels take 4, 14, 5 and 6 bytes, and the closing
        // zero makes 30.
        rdata[length++] = static_cast<uint8_t>(size);
        memcpy(rdata + length, label, size);
        length += size;
    }
    rdata[length++] = 0;

    aud_log(db_browse_log(browse), AUD_LOGLEVEL_DEBUG, "%s: reconfirming PTR '%s'->'%s.%s.%s.%s.'\n",
            "db_browse_reconfirm", recordName, instance, service, ProtocolText(protocol), domain);
    const dnssd_error_t result = dnssd_reconfirm_record(0, interface_index, recordName, DNSSD_RR_TYPE_PTR,
                                                        DNSSD_RR_CLASS_IN, static_cast<uint16_t>(length), rdata);
    return result == DNSSD_NO_ERROR ? AUD_SUCCESS : AUD_ERR_DNSSDFAIL;
}

// Receives each advert or withdrawal from a running browse. It maps the interface to a network and
// the service type to a table row, checks the name, then either queues a resolve or reports the
// loss. It runs inside dt_dns_sd_process_result, so it must not free resolves that an outer loop
// may hold.
void db_dnssd_browse(dnssd_ref *, dnssd_flags_t flags, uint32_t interface_index, dnssd_error_t error,
                     const char *name, const char *type, const char *domain, void *context)
{
    auto *browse = static_cast<db_browse_t *>(context);
    aud_log_t *log = db_browse_log(browse);
    if (error != DNSSD_NO_ERROR) {
        aud_log(log, AUD_LOGLEVEL_WARNING, "%s: browse %s.%s.%s failed: %d\n", "db_dnssd_browse", name, type, domain,
                error);
        // The callback has no return value, so the failure is left here for the per-reference
        // loops of db_browse_process, which check it after each socket.
        browse->pending_error = AUD_ERR_DNSSDFAIL;
        return;
    }

    // An interface a network already has wins; then the loopback for the local
    // host; only then does a network without an interface learn this one, so a
    // loopback advert never claims a network.
    const unsigned int networks = NumNetworks(browse);
    // One past the local host stands for "no network yet", and the comparisons below depend on
    // real networks being numbered lower. An advert with interface index 0 keeps this value and is
    // ignored.
    unsigned int network = DB_BROWSE_NETWORK_LOCALHOST + 1;
    if (interface_index != 0) {
        // Take interface indexes {4, 0}, loopback 1 and the local host accepted. An advert on 4
        // belongs to network 0, and one on 1 to the local host. The first advert on 7 gives
        // network 1 the index 7, and later ones on 7 match in this loop.
        for (unsigned int n = 0; n < networks; ++n) {
            if ((browse->config.network_mask & (1u << n)) && browse->config.interface_indexes[n] == interface_index) {
                network = n;
                break;
            }
        }
        if (network > DB_BROWSE_NETWORK_LOCALHOST && browse->config.accept_localhost && browse->loopback.index != 0
            && interface_index == browse->loopback.index)
            network = DB_BROWSE_NETWORK_LOCALHOST;
        if (network > DB_BROWSE_NETWORK_LOCALHOST) {
            for (unsigned int n = 0; n < networks; ++n) {
                if ((browse->config.network_mask & (1u << n)) && browse->config.interface_indexes[n] == 0) {
                    aud_log(log, AUD_LOGLEVEL_WARNING,
                            "%s: No interface index filter defined for network %u, setting interface index to %d\n",
                            "db_dnssd_browse", n, static_cast<int>(interface_index));
                    // This changes the browse's own copy of the configuration, so the learned
                    // index holds until the next db_browse_start_config and shows in
                    // db_browse_get_config. Lookups for this network now run on that interface.
                    browse->config.interface_indexes[n] = interface_index;
                    network = n;
                    break;
                }
            }
        }
    }
    if (network > DB_BROWSE_NETWORK_LOCALHOST) {
        aud_log(log, AUD_LOGLEVEL_DEBUG,
                "%s: Ignoring advertisement %s.%s.%s flags=0x%08x on invalid interface index %d", "db_dnssd_browse",
                name, type, domain, flags, static_cast<int>(interface_index));
        return;
    }
    aud_log(log, AUD_LOGLEVEL_DEBUG, "%s: name=\"%s\" type=\"%s\" domain=\"%s\" flags=0x%08x intf=%u (net=%u)\n",
            "db_dnssd_browse", name, type, domain, flags, interface_index, network);

    unsigned int row = 0;
    // The AES67 row ends the search and doubles as the "unknown type" result, so it has to stay
    // behind all the DNS-SD rows.
    while (row < DB_TYPE_INDEX_AES67 && strcmp(DB_INDEX_INFOS[row].full_type, type) != 0)
        ++row;
    if (row == DB_TYPE_INDEX_AES67) {
        aud_log(log, AUD_LOGLEVEL_DEBUG, "%s: unknown service type %s\n", "db_dnssd_browse", type);
        return;
    }
    const db_index_info_t &info = DB_INDEX_INFOS[row];
    // The limit includes the terminator, so a 32 character device name is refused while one of 31
    // passes.
    if (!name || !name[0] || strlen(name) >= info.name_limit) {
        aud_log(log, AUD_LOGLEVEL_DEBUG, "%s: Ignoring invalid name \"%s\" for service type %s\n", "db_dnssd_browse",
                name ? name : "", type);
        return;
    }
    // Without the add flag the event is a withdrawal. An add only queues work here, so a burst of
    // adverts cannot start more lookups at once than the budget permits.
    if (flags & DNSSD_FLAG_ADD) {
        if (!QueueResolve(browse, network, row, name))
            browse->pending_error = AUD_ERR_NOMEMORY;
        return;
    }
    info.lost(browse, network, name);
    // Lookups still waiting or running for the withdrawn name are dropped; otherwise a late answer
    // could bring the advert back after it was reported lost. The snapshot is needed because
    // RetireResolve relinks each node.
    for (aud_list_t *list : {&browse->active, &browse->pending}) {
        for (db_resolve_t *resolve : ResolvesOf(list)) {
            if (resolve->network == network && strcmp(resolve->name, name) == 0)
                RetireResolve(resolve);
        }
    }
}

// Delivers the answer to one lookup. A good answer goes to the resolved handler of its type and
// the resolve is then retired, so one answer completes it. An error also retires it.
void db_dnssd_resolve(dnssd_ref *, dnssd_flags_t, uint32_t interface_index, dnssd_error_t error, const char *,
                      const char *host_target, uint16_t port, uint16_t txt_length, const unsigned char *txt,
                      void *context)
{
    auto *resolve = static_cast<db_resolve_t *>(context);
    db_browse_t *browse = resolve->browse;
    aud_log_t *log = db_browse_log(browse);
    if (error != DNSSD_NO_ERROR) {
        aud_log(log, AUD_LOGLEVEL_ERROR, "%s: Error resolving '%s' using socket %d (dns error=%d)\n",
                "db_dnssd_resolve", resolve->name, resolve->socket, error);
        browse->pending_error = AUD_ERR_DNSSDFAIL;
        RetireResolve(resolve);
        return;
    }
    const uint32_t expected = InterfaceOf(browse, resolve->network);
    // An answer from another interface is ignored and the resolve stays active. The right
    // interface can still answer, and if it does not, the time-out in db_browse_process clears the
    // entry.
    if (interface_index != expected) {
        if (!IsLocalhost(browse, resolve->network))
            aud_log(log, AUD_LOGLEVEL_WARNING, "%s: ignoring resolve for %s on interface %u (not %u)",
                    "db_dnssd_resolve", resolve->name, interface_index, expected);
        return;
    }
    char target[DANTE_NAME_LENGTH];
    size_t length = 0;
    if (host_target) {
        // Keeps only the first label of the host name, so "mixer-1.local." becomes "mixer-1".
        // Longer labels are cut to leave room for the terminator, and a null host gives an empty
        // string.
        while (host_target[length] && host_target[length] != '.' && length < sizeof target - 1) {
            target[length] = host_target[length];
            ++length;
        }
    }
    target[length] = '\0';
    aud_log(log, AUD_LOGLEVEL_DEBUG, "%s: Resolved '%s' on network %u using socket %d (hosttarget=%s port=%d)\n",
            "db_dnssd_resolve", resolve->name, resolve->network, resolve->socket, host_target ? host_target : "",
            static_cast<int>(ntohs(port)));
    // The handler has to run before RetireResolve, which blanks the name, network and type it may
    // read. The port is passed on in network byte order; only the log line above converts it.
    DB_INDEX_INFOS[resolve->type].resolved(resolve, target, port, txt_length, txt);
    RetireResolve(resolve);
}

} // namespace

// A null browse or a browse without an environment gives a null log, so callers need no check
// before asking.
aud_log_t *db_browse_log(const db_browse_t *browse)
{
    return browse && browse->env ? browse->env->log : nullptr;
}

// The defaults describe one network whose interface index is 0, meaning not yet known, so
// db_dnssd_browse fills it from the first suitable advert. All mask bits are set and the local
// host is accepted.
void db_browse_config_init_defaults(db_browse_config_t *config)
{
    if (!config)
        return;
    memset(config, 0, sizeof *config);
    config->num_networks = 1;
    config->network_mask = 0xffffffffu;
    config->accept_localhost = 1;
    const int resolveMs = QvzTiming::Ms(QvzTiming::DanteResolveLimit);
    // Splits milliseconds into the two fields of the time value: 2500 ms becomes 2 s and 500000
    // us.
    config->resolve_timeout.tv_sec = resolveMs / 1000;
    config->resolve_timeout.tv_usec = (resolveMs % 1000) * 1000;
}

// Builds a stopped browse for the selected types; sockets and DNS-SD references are opened later
// by db_browse_start_config. Unknown bits are dropped first, and a mask with nothing left is
// refused. The out pointer is written only on success, and each failure frees what was already
// built.
aud_error_t db_browse_new(aud_env_t *env, uint32_t types, db_browse_t **out)
{
    if (!out)
        return AUD_ERR_INVALIDPARAMETER;
    types &= DB_TYPE_ALL;
    unsigned int count = 0;
    for (unsigned int i = 0; i < DB_NUM_TYPE_INDEXES; ++i) {
        if (types & (1u << i))
            ++count;
    }
    if (count == 0)
        return AUD_ERR_INVALIDPARAMETER;
    auto *browse = static_cast<db_browse_t *>(calloc(1, sizeof(db_browse_t)));
    if (!browse)
        return AUD_ERR_NOMEMORY;
    browse->env = env;
    aud_log(db_browse_log(browse), AUD_LOGLEVEL_DEBUG, "%s: creating new browse (types=0x%08x)\n", "db_browse_new",
            types);
    browse->types = types;
    // The number of selected types is kept because the socket limits in per-reference mode are
    // this count plus the resolve budget.
    browse->num_types = count;
    browse->max_resolves = DB_BROWSE_DEFAULT_RESOLVE_BUDGET;
    browse->dnssd.mode = db_browse_dnssd_default_connection_mode();
    browse->dnssd.socket = AUD_SOCKET_INVALID;
    // The zeroes from calloc would read as descriptor 0, which is a valid socket number, so each
    // entry has to be marked unused explicitly.
    for (unsigned int i = 0; i < DB_NUM_TYPE_INDEXES; ++i)
        browse->sockets[i] = AUD_SOCKET_INVALID;
    aud_list_init(&browse->active);
    aud_list_init(&browse->pending);
    aud_list_init(&browse->retired);
    db_browse_config_init_defaults(&browse->config);
    browse->network = db_browse_network_new(browse, types);
    if (!browse->network) {
        free(browse);
        return AUD_ERR_NOMEMORY;
    }
    const aud_error_t sap = db_browse_sap_new(browse, &browse->sap);
    if (sap != AUD_SUCCESS) {
        aud_log(db_browse_log(browse), AUD_LOGLEVEL_WARNING, "%s: Error getting AES67 SAP structure : %d\n",
                "db_browse_new", sap);
        db_browse_network_delete(browse->network);
        free(browse);
        return sap;
    }
    const aud_error_t loopback = aud_interface_get_loopback(&browse->loopback);
    if (loopback == AUD_SUCCESS) {
        aud_log(db_browse_log(browse), AUD_LOGLEVEL_DEBUG, "%s: Found localhost interface with index %d\n",
                "db_browse_new", static_cast<int>(browse->loopback.index));
    } else {
        // A missing loopback interface is not fatal. The zeroed index stops db_dnssd_browse from
        // assigning adverts to the local host and makes InterfaceOf return 0 for it.
        memset(&browse->loopback, 0, sizeof browse->loopback);
        aud_log(db_browse_log(browse), AUD_LOGLEVEL_WARNING, "%s: Error getting localhost interface index: %d\n",
                "db_browse_new", loopback);
    }
    *out = browse;
    return AUD_SUCCESS;
}

// Stopping comes first because it releases the references and resolves and empties the network
// tree and the AES67 nodes, all of which need these objects to exist. It works equally on a browse
// that was never started.
void db_browse_delete(db_browse_t *browse)
{
    if (!browse)
        return;
    db_browse_stop(browse);
    db_browse_network_delete(browse->network);
    db_browse_sap_delete(browse->sap);
    free(browse);
}

aud_error_t db_browse_start(db_browse_t *browse)
{
    db_browse_config_t config;
    db_browse_config_init_defaults(&config);
    return db_browse_start_config(browse, &config);
}

// Opens what the selected types need: the shared connection if that mode is set, then one browse
// per DNS-SD type and the SAP socket for AES67. A failure part way calls db_browse_stop, which
// closes what was opened. A second start without a stop is refused, because it would overwrite
// live references.
aud_error_t db_browse_start_config(db_browse_t *browse, const db_browse_config_t *config)
{
    if (!browse || !config)
        return AUD_ERR_INVALIDPARAMETER;
    if (browse->started)
        return AUD_ERR_INVALIDSTATE;
    aud_log_t *log = db_browse_log(browse);
    db_browse_network_clear(browse->network);
    browse->config = *config;
    if (browse->config.num_networks > DB_BROWSE_MAX_NETWORKS)
        browse->config.num_networks = DB_BROWSE_MAX_NETWORKS;
    char indexes[32] = "";
    for (unsigned int n = 0; n < NumNetworks(browse); ++n) {
        // The longest piece is a comma and ten digits, ",4294967295", which with its terminator
        // fills the 12 bytes exactly.
        char one[12];
        snprintf(one, sizeof one, n ? ",%u" : "%u", browse->config.interface_indexes[n]);
        aud_strl_concat(indexes, sizeof indexes, one, static_cast<const char *>(nullptr));
    }
    aud_log(log, AUD_LOGLEVEL_DEBUG, "%s: starting browse on %d interfaces: %s\n", "db_browse_start_config",
            static_cast<int>(NumNetworks(browse)), indexes);
    // The browse counts as started from here, so that a failure below can stop
    // whatever was opened; it is marked not started again by the stop.
    browse->started = AUD_TRUE;

    const bool shared = browse->dnssd.mode == DB_DNSSD_CONNECTION_MODE_SHARED;
    if (shared) {
        // The connection must exist before the loop below, since each browse and each later
        // resolve is started on a copy of its reference.
        const dnssd_error_t connected = dnssd_create_connection(&browse->dnssd.shared);
        if (connected != DNSSD_NO_ERROR) {
            browse->dnssd.shared = nullptr;
            db_browse_stop(browse);
            aud_log(log, AUD_LOGLEVEL_ERROR, "Error connecting to DNS-SD service (dnssd err=%d)\n", connected);
            return AUD_ERR_DNSSDFAIL;
        }
        browse->dnssd.socket = dnssd_ref_socket(browse->dnssd.shared);
        // Both dnssd_browse and dnssd_resolve receive these flags, and this one tells DNS-SD that
        // the reference passed in is a connection to share. db_browse_stop clears it so that a
        // later start in the other mode does not inherit it.
        browse->dnssd.flags |= DNSSD_FLAG_SHARE_CONNECTION;
    }

    for (unsigned int row = 0; row < DB_NUM_TYPE_INDEXES; ++row) {
        if (!(browse->types & (1u << row)))
            continue;
        const db_index_info_t &info = DB_INDEX_INFOS[row];
        if (row == DB_TYPE_INDEX_AES67) {
            const aud_error_t opened = db_browse_sap_open(browse->sap, DB_BROWSE_SAP_GROUP);
            if (opened != AUD_SUCCESS) {
                // An invalid parameter and a missing device are returned as they are; any other
                // failure to open is reported as AUD_ERR_NOTSOCK, with the original code only in
                // the log.
                aud_error_t failure = opened;
                if (opened == AUD_ERR_INVALIDPARAMETER) {
                    aud_log(log, AUD_LOGLEVEL_ERROR, "%s: Interface index number must be provided for browsing %s\n",
                            "db_browse_start_config", info.label);
                } else {
                    aud_log(log, AUD_LOGLEVEL_ERROR, "%s: Error creating socket for type %s, err=%d)\n",
                            "db_browse_start_config", info.label, opened);
                    if (opened != AUD_ERR_NODEV)
                        failure = AUD_ERR_NOTSOCK;
                }
                browse->sockets[row] = AUD_SOCKET_INVALID;
                db_browse_stop(browse);
                return failure;
            }
            browse->sockets[row] = db_browse_sap_get_socket(browse->sap);
            aud_log(log, AUD_LOGLEVEL_DEBUG, "%s: Started browsing for type %s (%s) using socket %d\n",
                    "db_browse_start_config", info.label, "SAP", browse->sockets[row]);
            continue;
        }
        char type[64];
        // A subtype is attached after a comma, which is how DNS-SD narrows a browse to the
        // instances registered under it.
        if (browse->subtype[0])
            snprintf(type, sizeof type, "%s,%s", info.full_type, browse->subtype);
        else
            snprintf(type, sizeof type, "%s", info.full_type);
        // As with resolves, a local copy protects the connection's own reference. Interface 0 asks
        // for adverts from all interfaces, and db_dnssd_browse then decides which network each
        // belongs to.
        dnssd_ref *ref = shared ? browse->dnssd.shared : nullptr;
        const dnssd_error_t result = dnssd_browse(&ref, browse->dnssd.flags, 0, type, kDomain, db_dnssd_browse, browse);
        if (result != DNSSD_NO_ERROR || !ref) {
            aud_log(log, AUD_LOGLEVEL_ERROR, "Error starting %s (%s) browse (dnssd err=%d)\n", info.label, type, result);
            db_browse_stop(browse);
            return AUD_ERR_DNSSDFAIL;
        }
        browse->refs[row] = ref;
        // In shared mode all DNS-SD rows hold the same socket number, so db_browse_process serves
        // the connection once instead of going through the rows.
        browse->sockets[row] = shared ? browse->dnssd.socket : dnssd_ref_socket(ref);
        aud_log(log, AUD_LOGLEVEL_DEBUG, "%s: Started browsing for type %s (%s) using socket %d\n",
                "db_browse_start_config", info.label, type, browse->sockets[row]);
    }
    return AUD_SUCCESS;
}

// Closes everything and returns the browse to its state before a start. It does not test the
// started flag and skips whatever is not open, so it also serves to undo a start that failed half
// way and can be called twice.
void db_browse_stop(db_browse_t *browse)
{
    if (!browse)
        return;
    aud_log_t *log = db_browse_log(browse);
    const bool perReference = browse->dnssd.mode == DB_DNSSD_CONNECTION_MODE_PER_REFERENCE;
    for (unsigned int row = 0; row < DB_NUM_TYPE_INDEXES; ++row) {
        if (!(browse->types & (1u << row)))
            continue;
        if (browse->sockets[row] != AUD_SOCKET_INVALID || browse->refs[row])
            aud_log(log, AUD_LOGLEVEL_DEBUG, "%s: Stopping browsing for type %s using socket %d\n", "db_browse_stop",
                    row == DB_TYPE_INDEX_AES67 ? "AES67" : DB_INDEX_INFOS[row].label, browse->sockets[row]);
        if (row == DB_TYPE_INDEX_AES67) {
            if (db_browse_sap_get_socket(browse->sap) != AUD_SOCKET_INVALID)
                db_browse_sap_stop(browse->sap);
        } else if (perReference && browse->refs[row]) {
            // Only per-reference browses are released one by one. In shared mode the row is just
            // cleared, because releasing the connection further down ends the browses that run on
            // it.
            dnssd_ref_release(browse->refs[row]);
        }
        browse->refs[row] = nullptr;
        browse->sockets[row] = AUD_SOCKET_INVALID;
    }
    // Resolves hold references of their own in both modes. In shared mode these belong to the
    // connection, so they must be released before it is.
    for (aud_list_t *list : {&browse->active, &browse->pending}) {
        for (db_resolve_t *resolve : ResolvesOf(list))
            RetireResolve(resolve);
    }
    DeleteRetired(browse);
    db_browse_aes67_delete_all(browse->sap);
    if (browse->dnssd.shared) {
        dnssd_ref_release(browse->dnssd.shared);
        browse->dnssd.shared = nullptr;
    }
    browse->dnssd.flags &= ~static_cast<dnssd_flags_t>(DNSSD_FLAG_SHARE_CONNECTION);
    browse->dnssd.socket = AUD_SOCKET_INVALID;
    db_browse_network_clear(browse->network);
    browse->started = AUD_FALSE;
}

// Points into the browse itself, so it stays valid until db_browse_delete and shows interface
// indexes learned since the start.
const db_browse_config_t *db_browse_get_config(const db_browse_t *browse)
{
    return browse ? &browse->config : nullptr;
}

unsigned int db_browse_num_interface_indexes(const db_browse_t *browse)
{
    return NumNetworks(browse);
}

uint32_t db_browse_interface_index_at_index(const db_browse_t *browse, unsigned int index)
{
    // The bound is the size of the array, not the number of configured networks. An index past the
    // array gives 0, the same value as a network without an interface.
    return index < DB_BROWSE_MAX_NETWORKS ? browse->config.interface_indexes[index] : 0;
}

aud_bool_t db_browse_using_localhost(const db_browse_t *browse)
{
    return browse->config.accept_localhost ? AUD_TRUE : AUD_FALSE;
}

// Sets the filter added to each DNS-SD type. It is read in db_browse_start_config, so a change
// during a running browse takes effect at the next start. Null or an empty string removes it.
aud_error_t db_browse_set_subtype(db_browse_t *browse, const char *subtype)
{
    if (!browse)
        return AUD_ERR_INVALIDPARAMETER;
    if (!subtype || !subtype[0]) {
        browse->subtype[0] = '\0';
        return AUD_SUCCESS;
    }
    if (strlen(subtype) > DB_BROWSE_SUBTYPE_MAX) {
        // A subtype that is too long is not shortened, since a cut one would select other
        // instances. The previous filter is removed as well, so after this error the browse is
        // unfiltered.
        browse->subtype[0] = '\0';
        return AUD_ERR_TRUNCATED;
    }
    aud_strlcpy(browse->subtype, subtype, sizeof browse->subtype);
    return AUD_SUCCESS;
}

// Writes the identifier's text form into the same field as db_browse_set_subtype, so the two
// replace each other and whichever was called last counts. A null identifier removes the filter.
aud_error_t db_browse_set_id64_filter(db_browse_t *browse, const dante_id64_t *id)
{
    if (!browse)
        return AUD_ERR_INVALIDPARAMETER;
    if (!id) {
        browse->subtype[0] = '\0';
        return AUD_SUCCESS;
    }
    char text[DANTE_ID64_DNSSD_BUF_LENGTH];
    dante_id64_to_dnssd_text(id, text);
    aud_strlcpy(browse->subtype, text, sizeof browse->subtype);
    return AUD_SUCCESS;
}

// The mode can change only while stopped, because db_browse_stop and RetireResolve look at it to
// decide how open references and sockets are treated.
aud_error_t db_browse_set_dnssd_connection_mode(db_browse_t *browse, int mode)
{
    if (!browse)
        return AUD_ERR_INVALIDPARAMETER;
    if (browse->started)
        return AUD_ERR_INVALIDSTATE;
    // The default is turned into a concrete mode before it is stored, so the other functions need
    // to distinguish only shared and per-reference.
    if (mode == DB_DNSSD_CONNECTION_MODE_DEFAULT)
        mode = db_browse_dnssd_default_connection_mode();
    if (mode != DB_DNSSD_CONNECTION_MODE_SHARED && mode != DB_DNSSD_CONNECTION_MODE_PER_REFERENCE)
        return AUD_ERR_INVALIDPARAMETER;
    browse->dnssd.mode = mode;
    return AUD_SUCCESS;
}

int db_browse_dnssd_connection_mode(const db_browse_t *browse)
{
    return browse->dnssd.mode;
}

int db_browse_dnssd_default_connection_mode(void)
{
    return DB_DNSSD_CONNECTION_MODE_SHARED;
}

// In per-reference mode each type needs its own socket and at least one resolve must be able to
// run: three types need four sockets.
unsigned int db_browse_get_min_sockets(const db_browse_t *browse)
{
    return browse->dnssd.mode == DB_DNSSD_CONNECTION_MODE_SHARED ? 1 : browse->num_types + 1;
}

// In per-reference mode this is the count once the resolve budget is fully used. Three types with
// a budget of 5 give 8.
unsigned int db_browse_get_max_sockets(const db_browse_t *browse)
{
    return browse->dnssd.mode == DB_DNSSD_CONNECTION_MODE_SHARED ? 1 : browse->num_types + browse->max_resolves;
}

// Turns a socket limit into a resolve budget: with three types, a limit of 10 leaves 7 resolves at
// a time. The budget also caps concurrent resolves in shared mode, although they open no sockets
// of their own there.
aud_error_t db_browse_set_max_sockets(db_browse_t *browse, unsigned int max_sockets)
{
    if (!browse)
        return AUD_ERR_INVALIDPARAMETER;
    // At least one socket must be left for resolves, because with a budget of 0 the pending queue
    // would never move.
    if (max_sockets < browse->num_types + 1)
        return AUD_ERR_INVALIDPARAMETER;
    // Setting the value already in force succeeds even while running; only a real change requires
    // the browse to be stopped.
    if (max_sockets != browse->num_types + browse->max_resolves) {
        if (browse->started)
            return AUD_ERR_INVALIDSTATE;
        browse->max_resolves = max_sockets - browse->num_types;
    }
    return AUD_SUCCESS;
}

// Adds the sockets to wait on to the caller's set without clearing it first. In per-reference mode
// the result changes as resolves start and end, so it has to be fetched again after the
// sockets-changed callback.
aud_error_t db_browse_get_sockets(db_browse_t *browse, dante_sockets_t *sockets)
{
    if (!browse || !sockets)
        return AUD_ERR_INVALIDPARAMETER;
    if (!browse->started)
        return AUD_ERR_INVALIDSTATE;
    aud_log_t *log = db_browse_log(browse);
    if (browse->dnssd.mode == DB_DNSSD_CONNECTION_MODE_SHARED) {
        if (!browse->dnssd.shared) {
            aud_log(log, AUD_LOGLEVEL_ERROR, "Shared DNS-SD socket has not been initialised");
            return AUD_ERR_INVALIDSTATE;
        }
        if (dante_sockets_add_read(sockets, browse->dnssd.socket) != AUD_SUCCESS) {
            aud_log(log, AUD_LOGLEVEL_ERROR, "Shared DNS-SD socket is invalid");
            return AUD_ERR_DNSSDFAIL;
        }
        const aud_socket_t sap = db_browse_sap_get_socket(browse->sap);
        if (sap != AUD_SOCKET_INVALID)
            dante_sockets_add_read(sockets, sap);
        return AUD_SUCCESS;
    }
    for (unsigned int row = 0; row < DB_NUM_TYPE_INDEXES; ++row) {
        if ((browse->types & (1u << row)) && browse->sockets[row] != AUD_SOCKET_INVALID)
            dante_sockets_add_read(sockets, browse->sockets[row]);
    }
    // Pending resolves are left out because they get a socket only when db_resolve_resolve starts
    // them.
    for (aud_list_node_t *node = browse->active.head; node; node = node->next) {
        const auto *resolve = static_cast<const db_resolve_t *>(node->owner);
        if (resolve->socket != AUD_SOCKET_INVALID)
            dante_sockets_add_read(sockets, resolve->socket);
    }
    return AUD_SUCCESS;
}

// Runs one pass: read the ready sockets, expire overdue resolves, start pending ones, free retired
// ones, then tell the owner what changed. With a null set no socket is read, but time-outs and the
// queue still advance, so it can be called from a timer. It must be called repeatedly, as lookups
// are started nowhere else.
aud_error_t db_browse_process(db_browse_t *browse, const dante_sockets_t *ready_in, aud_utime_t *next)
{
    if (!browse)
        return AUD_ERR_INVALIDPARAMETER;
    if (!browse->started)
        return AUD_ERR_INVALIDSTATE;
    aud_log_t *log = db_browse_log(browse);
    dante_sockets_t ready;
    memset(&ready, 0, sizeof ready);
    if (ready_in)
        ready = *ready_in;
    // The time is read once per pass, so expiry checks and new deadlines in the same pass use the
    // same moment.
    aud_utime_get_monotonic(&browse->process_time);
    browse->pending_error = AUD_SUCCESS;
    browse->sockets_changed_mark = AUD_FALSE;
    browse->network_changed_mark = AUD_FALSE;
    const bool shared = browse->dnssd.mode == DB_DNSSD_CONNECTION_MODE_SHARED;

    if (shared) {
        if (browse->dnssd.shared && SocketReady(&ready, browse->dnssd.socket)) {
            aud_log(log, AUD_LOGLEVEL_DEBUG, "%s: processing shared socket %d\n", "db_browse_process",
                    browse->dnssd.socket);
            // This calls db_dnssd_browse and db_dnssd_resolve from within, so resolves may be
            // queued or retired by the time it returns.
            const int32_t result = dt_dns_sd_process_result(browse->dnssd.socket, browse->dnssd.shared);
            aud_log(log, AUD_LOGLEVEL_DEBUG, "%s: processed shared socket %d with err %d\n", "db_browse_process",
                    browse->dnssd.socket, result);
            if (ProcessFailed(result))
                return AUD_ERR_DNSSDFAIL;
            ClearReady(&ready, browse->dnssd.socket);
        }
        const aud_socket_t sap = db_browse_sap_get_socket(browse->sap);
        if (sap != AUD_SOCKET_INVALID && SocketReady(&ready, sap)) {
            aud_log(log, AUD_LOGLEVEL_DEBUG, "%s: processing AES67 socket %d\n", "db_browse_process", sap);
            db_browse_sap_process(sap, browse->sap);
            ClearReady(&ready, sap);
        }
    } else {
        for (db_resolve_t *resolve : ResolvesOf(&browse->active)) {
            // Handlers run by an earlier entry of this snapshot may have retired a later one, or a
            // retired entry may have been reused and be pending again. Only those still active and
            // on the active list have a reference that can be read.
            if (!resolve->active || resolve->node.list != &browse->active || !SocketReady(&ready, resolve->socket))
                continue;
            // Kept in a local because the callback normally retires the resolve, which resets its
            // socket field before ClearReady needs the number.
            const aud_socket_t socket = resolve->socket;
            aud_log(log, AUD_LOGLEVEL_DEBUG, "%s: processing resolve %p (type=%d name=%s sdref=%p s=%u)\n",
                    "db_browse_process", static_cast<void *>(resolve), resolve->type, resolve->name,
                    static_cast<void *>(resolve->sdref), static_cast<unsigned int>(socket));
            const int32_t result = dt_dns_sd_process_result(socket, resolve->sdref);
            aud_log(log, AUD_LOGLEVEL_DEBUG, "%s: processed resolve %p with err %d\n", "db_browse_process",
                    static_cast<void *>(resolve), result);
            ClearReady(&ready, socket);
            if (ProcessFailed(result))
                return AUD_ERR_DNSSDFAIL;
            if (browse->pending_error != AUD_SUCCESS)
                return browse->pending_error;
        }
    }

    // Expiry comes after the resolve sockets have been read, so an answer that was already waiting
    // still counts. A deadline equal to the current time has not yet passed.
    for (db_resolve_t *resolve : ResolvesOf(&browse->active)) {
        if (aud_utime_compare(&resolve->deadline, &browse->process_time) >= 0)
            continue;
        const db_index_info_t &info = DB_INDEX_INFOS[resolve->type];
        char fullName[DNSSD_MAX_DOMAIN_NAME];
        if (dnssd_construct_full_name(fullName, resolve->name, info.full_type, "local.") != 0)
            fullName[0] = '\0';
        aud_log(log, AUD_LOGLEVEL_DEBUG, "%s: Resolve %s/%s (%s) timed out, removing and reconfirming\n",
                "db_browse_process", info.label, resolve->name, fullName);
        // RetireResolve clears the name and resets the network to 0, so both the name and the
        // interface index must be taken before it is called. The table row is constant and remains
        // usable.
        char name[sizeof resolve->name];
        aud_strlcpy(name, resolve->name, sizeof name);
        const uint32_t interface_index = InterfaceOf(browse, resolve->network);
        RetireResolve(resolve);
        db_browse_reconfirm(browse, name, info.service, info.protocol, kDomain, interface_index);
    }

    if (!shared) {
        for (unsigned int row = 0; row < DB_NUM_TYPE_INDEXES; ++row) {
            const aud_socket_t socket = browse->sockets[row];
            if (!(browse->types & (1u << row)) || !SocketReady(&ready, socket))
                continue;
            // Stays 0 for the SAP socket, whose processing yields no result here, so the failure
            // test below applies only to DNS-SD rows.
            int32_t result = 0;
            if (row == DB_TYPE_INDEX_AES67) {
                aud_log(log, AUD_LOGLEVEL_DEBUG, "%s: processing SAP socket %d\n", "db_browse_process", socket);
                db_browse_sap_process(socket, browse->sap);
            } else {
                aud_log(log, AUD_LOGLEVEL_DEBUG, "%s: processing %s socket %d\n", "db_browse_process",
                        DB_INDEX_INFOS[row].label, socket);
                result = dt_dns_sd_process_result(socket, browse->refs[row]);
            }
            ClearReady(&ready, socket);
            if (ProcessFailed(result))
                return AUD_ERR_DNSSDFAIL;
            if (browse->pending_error != AUD_SUCCESS)
                return browse->pending_error;
        }
    }

    // Fills the free part of the budget in order of arrival. With a budget of 5, three active and
    // four pending, two are started and two wait for a later pass.
    while (browse->active.count < browse->max_resolves && browse->pending.head) {
        auto *resolve = static_cast<db_resolve_t *>(browse->pending.head->owner);
        if (db_resolve_resolve(resolve) != AUD_SUCCESS) {
            // A lookup that cannot be started is dropped, not retried, and the rest of the queue
            // stays pending until the next call.
            RetireResolve(resolve);
            break;
        }
        // The insert must also take the node off the pending list, as the loop picks the pending
        // head each time and db_resolve_resolve asserts that it is not yet active.
        aud_list_insert_tail(&browse->active, &resolve->node);
    }

    // All snapshots and DNS-SD callbacks of this pass are finished, so no pointer to a retired
    // resolve is in use any more. A pass that returned early leaves them for reuse or for a later
    // call.
    DeleteRetired(browse);

    // The callbacks come at most once per pass, however many changes were marked, and after the
    // lists are settled. The browse is still used below, so a callback must not delete it.
    if (browse->network_changed_mark && browse->network_changed)
        browse->network_changed(browse);
    if (browse->sockets_changed_mark && browse->sockets_changed)
        browse->sockets_changed(browse);

    if (next) {
        // Resolves join the tail of the active list with the same timeout added to a clock that
        // does not run backwards, so the head is due first. The value is a point on the monotonic
        // clock, not an interval, and zero means that no resolve is running.
        if (browse->active.head)
            *next = static_cast<db_resolve_t *>(browse->active.head->owner)->deadline;
        else
            *next = {0, 0};
    }
    if (db_browse_get_aes67_node_count(browse->sap) > 0)
        db_browse_aes67_node_timeout_process(browse->sap);
    return AUD_SUCCESS;
}

db_browse_network_t *db_browse_get_network(const db_browse_t *browse)
{
    return browse ? browse->network : nullptr;
}

void *db_browse_get_context(const db_browse_t *browse)
{
    return browse ? browse->context : nullptr;
}

// The pointer is only stored and handed back; db_browse_delete does not free it.
void db_browse_set_context(db_browse_t *browse, void *context)
{
    if (browse)
        browse->context = context;
}

// Nodes live both in the network tree and in the AES67 part, and each keeps its own copy of the
// callback, so both are updated along with the one returned by the getter.
void db_browse_set_node_changed_callback(db_browse_t *browse, db_browse_node_changed_fn fn)
{
    if (!browse)
        return;
    browse->node_changed = fn;
    if (browse->sap)
        db_browse_aes67_set_node_changed_callback(browse->sap, fn);
    db_browse_network_set_node_changed_callback(browse->network, fn);
}

void db_browse_set_network_changed_callback(db_browse_t *browse, db_browse_network_changed_fn fn)
{
    if (browse)
        browse->network_changed = fn;
}

// The callback tells the owner to fetch the socket set again. It is called from db_browse_process
// after a per-reference resolve has gained or lost a socket.
void db_browse_set_sockets_changed_callback(db_browse_t *browse, db_browse_sockets_changed_fn fn)
{
    if (browse)
        browse->sockets_changed = fn;
}

db_browse_node_changed_fn db_browse_get_node_changed_callback(const db_browse_t *browse)
{
    return browse->node_changed;
}

db_browse_network_changed_fn db_browse_get_network_changed_callback(const db_browse_t *browse)
{
    return browse->network_changed;
}

db_browse_sockets_changed_fn db_browse_get_sockets_changed_callback(const db_browse_t *browse)
{
    return browse->sockets_changed;
}

db_browse_sap_t *db_browse_get_sap(const db_browse_t *browse)
{
    return browse ? browse->sap : nullptr;
}

namespace {

// These are the types advertised under the plain device name. Channels are left out because their
// instance name also carries the channel, and AES67 because it has no DNS-SD advert to reconfirm.
const unsigned int kDeviceRows[] = {DB_TYPE_INDEX_MEDIA_DEVICE, DB_TYPE_INDEX_CONMON_DEVICE, DB_TYPE_INDEX_SAFE_MODE,
                                    DB_TYPE_INDEX_UPGRADE_MODE, DB_TYPE_INDEX_VIA_DEVICE};

// Channels and labels share one service type and one name form, so this serves both. A channel
// "Left" on "mixer-1" is advertised as "Left@mixer-1". A network without an interface index is
// refused before DNS-SD is asked.
aud_error_t ReconfirmChannelAdvert(db_browse_t *browse, const char *name, const char *device_name,
                                   unsigned int network)
{
    const uint32_t interface_index = InterfaceOf(browse, network);
    if (interface_index == 0)
        return AUD_ERR_INVALIDSTATE;
    char instance[64];
    snprintf(instance, sizeof instance, "%s@%s", name, device_name);
    const db_index_info_t &info = DB_INDEX_INFOS[DB_TYPE_INDEX_MEDIA_CHANNEL];
    return db_browse_reconfirm(browse, instance, info.service, info.protocol, kDomain, interface_index);
}

// Gives null for a device that is not attached to a network tree; the public functions turn that
// into AUD_ERR_INVALIDPARAMETER. The device itself must not be null.
db_browse_t *BrowseOfDevice(const db_browse_device_t *device)
{
    const db_browse_network_t *tree = db_browse_device_get_network(device);
    return tree ? tree->browse : nullptr;
}

// The networks to visit, then the local host.
std::vector<unsigned int> NetworksThenLocalhost(const db_browse_t *browse)
{
    std::vector<unsigned int> order;
    for (unsigned int n = 0; n < NumNetworks(browse); ++n)
        order.push_back(n);
    // Added regardless of the configuration; the callers test MaskOn for each entry and pass over
    // the local host when the node has no types there.
    order.push_back(DB_BROWSE_NETWORK_LOCALHOST);
    return order;
}

// The local host's types are kept in a field of their own, so its number must not be used as an
// index into types_on_network.
uint32_t MaskOn(const db_browse_node_header &header, unsigned int network)
{
    return network == DB_BROWSE_NETWORK_LOCALHOST ? header.types_on_localhost : header.types_on_network[network];
}

} // namespace

// Sends one reconfirm for each requested device type and ignores bits outside kDeviceRows, so a
// mask of 0 succeeds without doing anything. The first failure ends the loop, and reconfirms
// already sent stay sent.
aud_error_t db_browse_reconfirm_device_on_network(db_browse_t *browse, const char *device_name,
                                                  unsigned int network, uint32_t types)
{
    if (!browse || !device_name)
        return AUD_ERR_INVALIDPARAMETER;
    const uint32_t interface_index = InterfaceOf(browse, network);
    if (interface_index == 0)
        return AUD_ERR_INVALIDSTATE;
    for (unsigned int row : kDeviceRows) {
        if (!(types & (1u << row)))
            continue;
        const db_index_info_t &info = DB_INDEX_INFOS[row];
        const aud_error_t result =
            db_browse_reconfirm(browse, device_name, info.service, info.protocol, kDomain, interface_index);
        if (result != AUD_SUCCESS)
            return result;
    }
    return AUD_SUCCESS;
}

aud_error_t db_browse_reconfirm_channel_or_label_on_network(db_browse_t *browse, const char *name,
                                                            const char *device_name, unsigned int network)
{
    if (!browse || !name || !device_name)
        return AUD_ERR_INVALIDPARAMETER;
    return ReconfirmChannelAdvert(browse, name, device_name, network);
}

// Queues fresh lookups for a known device, which start in a later db_browse_process pass. Only the
// four types listed below are looked at; other bits are ignored.
aud_error_t db_browse_reresolve_device_on_network(db_browse_t *browse, const char *device_name,
                                                  unsigned int network, uint32_t types)
{
    if (!browse || !device_name)
        return AUD_ERR_INVALIDPARAMETER;
    if (InterfaceOf(browse, network) == 0)
        return AUD_ERR_INVALIDSTATE;
    const unsigned int rows[] = {DB_TYPE_INDEX_MEDIA_DEVICE, DB_TYPE_INDEX_CONMON_DEVICE, DB_TYPE_INDEX_SAFE_MODE,
                                 DB_TYPE_INDEX_UPGRADE_MODE};
    for (unsigned int row : rows) {
        if (!(types & (1u << row)))
            continue;
        // A lookup of the same name, type and network that is waiting or running makes the call
        // return AUD_ERR_INPROGRESS. Types earlier in the list are already queued by then and
        // remain so: with only the conmon lookup running, the media device lookup is still added.
        for (aud_list_t *list : {&browse->active, &browse->pending}) {
            for (aud_list_node_t *node = list->head; node; node = node->next) {
                const auto *resolve = static_cast<const db_resolve_t *>(node->owner);
                if (resolve->network == network && resolve->type == row && strcmp(resolve->name, device_name) == 0)
                    return AUD_ERR_INPROGRESS;
            }
        }
        if (!QueueResolve(browse, network, row, device_name))
            return AUD_ERR_NOMEMORY;
    }
    return AUD_SUCCESS;
}

// Reconfirms the device's adverts wherever it has been seen, narrowed by the types mask, where 0
// means all types present. With media device and conmon present and only conmon requested, one
// reconfirm is sent per network.
aud_error_t db_browse_device_reconfirm(db_browse_device_t *device, uint32_t types, aud_bool_t with_channels)
{
    db_browse_t *browse = device ? BrowseOfDevice(device) : nullptr;
    if (!browse)
        return AUD_ERR_INVALIDPARAMETER;
    for (unsigned int network : NetworksThenLocalhost(browse)) {
        uint32_t present = MaskOn(device->header, network);
        if (types)
            present &= types;
        // Channel and AES67 bits alone leave nothing to reconfirm under the device name. Skipping
        // here also avoids an error for a network that has no interface index.
        if (!(present & (DB_TYPE_ALL & ~(DB_TYPE_MEDIA_CHANNEL | DB_TYPE_AES67))))
            continue;
        const aud_error_t result = db_browse_reconfirm_device_on_network(browse, device->header.name, network, present);
        if (result != AUD_SUCCESS)
            return result;
    }
    // The types mask does not affect this step: every channel is reconfirmed together with its
    // labels.
    if (with_channels) {
        for (uint32_t c = 0; c < device->num_channels; ++c) {
            const aud_error_t result = db_browse_channel_reconfirm(device->channels[c], AUD_TRUE);
            if (result != AUD_SUCCESS)
                return result;
        }
    }
    return AUD_SUCCESS;
}

// The device name is part of the advert, so a channel without a device, or whose device has no
// browse, is refused. Only networks where the channel itself was advertised are visited; labels
// follow their own masks.
aud_error_t db_browse_channel_reconfirm(db_browse_channel_t *channel, aud_bool_t with_labels)
{
    db_browse_device_t *device = channel ? db_browse_channel_get_device(channel) : nullptr;
    db_browse_t *browse = device ? BrowseOfDevice(device) : nullptr;
    if (!browse)
        return AUD_ERR_INVALIDPARAMETER;
    for (unsigned int network : NetworksThenLocalhost(browse)) {
        if (!(MaskOn(channel->header, network) & DB_TYPE_MEDIA_CHANNEL))
            continue;
        const aud_error_t result = ReconfirmChannelAdvert(browse, channel->header.name, device->header.name, network);
        if (result != AUD_SUCCESS)
            return result;
    }
    if (with_labels) {
        for (uint32_t l = 0; l < channel->num_labels; ++l) {
            const aud_error_t result = db_browse_label_reconfirm(channel->labels[l]);
            if (result != AUD_SUCCESS)
                return result;
        }
    }
    return AUD_SUCCESS;
}

// Climbs from label to channel to device to find the browse, and any missing link gives
// AUD_ERR_INVALIDPARAMETER. The advert is named after the label and the device; the channel's name
// plays no part in it.
aud_error_t db_browse_label_reconfirm(db_browse_label_t *label)
{
    db_browse_channel_t *channel = label ? db_browse_label_get_channel(label) : nullptr;
    db_browse_device_t *device = channel ? db_browse_channel_get_device(channel) : nullptr;
    db_browse_t *browse = device ? BrowseOfDevice(device) : nullptr;
    if (!browse)
        return AUD_ERR_INVALIDPARAMETER;
    for (unsigned int network : NetworksThenLocalhost(browse)) {
        if (!MaskOn(label->header, network))
            continue;
        const aud_error_t result = ReconfirmChannelAdvert(browse, label->header.name, device->header.name, network);
        if (result != AUD_SUCCESS)
            return result;
    }
    return AUD_SUCCESS;
}

// Looks the device up again on each real network where it has been seen; the local host is not
// visited. Asking for channel, via or AES67 types is refused before the device is even checked.
aud_error_t db_browse_device_reresolve(db_browse_device_t *device, uint32_t types)
{
    if (types & (DB_TYPE_MEDIA_CHANNEL | DB_TYPE_VIA_DEVICE | DB_TYPE_AES67))
        return AUD_ERR_NOTSUPPORTED;
    db_browse_t *browse = device ? BrowseOfDevice(device) : nullptr;
    if (!browse)
        return AUD_ERR_INVALIDPARAMETER;
    for (unsigned int network = 0; network < NumNetworks(browse); ++network) {
        uint32_t present = device->header.types_on_network[network];
        // A mask of 0 keeps all types present. Bits that cannot be looked up again, such as via,
        // may then remain and are ignored by db_browse_reresolve_device_on_network.
        if (types)
            present &= types;
        if (!present)
            continue;
        const aud_error_t result = db_browse_reresolve_device_on_network(browse, device->header.name, network, present);
        if (result != AUD_SUCCESS)
            return result;
    }
    return AUD_SUCCESS;
}
