// AES67 streams announced over SAP: a UDP socket on the SAP port joined to the
// SAP group, the list of announced streams keyed by session id and origin
// address, and a time-out for streams whose announcements stop.

#include "dante/src/discovery/db_browse_private.h"

#include "dante/platform_shared/aud_interface.h"
#include "dante/platform_shared/aud_log.h"
#include "dante/platform_shared/aud_socket.h"
#include "dante/platform_shared/aud_time.h"

#include <cstdlib>
#include <cstring>

// One announced stream. It is allocated when its first announcement is parsed and freed by Unlink,
// on a deletion message, a time-out or the clearing of the list.
struct db_browse_aes67_node
{
    aud_list_node_t node; // owner: this record
    // Monotonic: only the stream's age is asked of it, and a step of the wall
    // clock must neither drop every stream at once nor keep them for ever.
    aud_utime_t last_seen;
    // Handed to the callback by address, so it is valid only while the record stays on the list.
    db_browse_aes67_node_info_t info;
};

// The state of the SAP listener. It owns the socket and the stream records, but not the browse it
// points back to.
struct db_browse_sap
{
    db_browse_t *browse;
    aud_list_t nodes;
    aud_socket_t socket;
    uint8_t buffer[DB_BROWSE_SAP_BUFFER_SIZE];
    db_browse_node_changed_fn node_changed;
    // Each datagram is parsed here first and copied into a stream record only when it is new or
    // changed.
    sdp_parsed_structure_t scratch;
};

namespace {

// Passes a pointer into the record itself, so a removal has to be notified before Unlink frees the
// record.
void Notify(db_browse_sap_t *sap, db_browse_aes67_node *node, db_node_change_t change)
{
    if (!sap->node_changed)
        return;
    db_node_t info;
    info.type = DB_NODE_TYPE_AES67;
    info._.aes67 = &node->info;
    sap->node_changed(sap->browse, &info, change);
}

// Tells nobody; a caller that wants the removal reported calls Notify first.
void Unlink(db_browse_aes67_node *node)
{
    aud_list_remove(&node->node);
    free(node);
}

} // namespace

// The zeroed allocation leaves the callback null, so changes go unreported until one is set. No
// socket is made here; db_browse_sap_open does that.
aud_error_t db_browse_sap_new(db_browse_t *browse, db_browse_sap_t **out)
{
    if (!out)
        return AUD_ERR_INVALIDPARAMETER;
    auto *sap = static_cast<db_browse_sap_t *>(calloc(1, sizeof(db_browse_sap_t)));
    if (!sap)
        return AUD_ERR_NOMEMORY;
    sap->browse = browse;
    aud_list_init(&sap->nodes);
    // Zero can be a valid descriptor, so the zeroed memory alone would not mean "no socket".
    sap->socket = AUD_SOCKET_INVALID;
    *out = sap;
    return AUD_SUCCESS;
}

// Drops the remaining streams without reporting them as removed.
void db_browse_sap_delete(db_browse_sap_t *sap)
{
    if (!sap)
        return;
    if (sap->socket != AUD_SOCKET_INVALID)
        aud_socket_close(&sap->socket);
    db_browse_aes67_delete_all(sap);
    free(sap);
}

// Binds a datagram socket to the SAP port on every local address, then joins the group on one
// interface. Only the first configured interface is used, even when there are two networks.
aud_error_t db_browse_sap_open(db_browse_sap_t *sap, const char *group)
{
    if (!sap || !group)
        return AUD_ERR_INVALIDPARAMETER;
    const db_browse_config_t *config = db_browse_get_config(sap->browse);
    aud_log_t *log = db_browse_log(sap->browse);
    const uint32_t wanted = config ? config->interface_indexes[0] : 0;
    // An index of 0 names no interface. It is accepted when the configuration has at least one
    // network, and the first interface listed is then taken; with no configuration or no networks
    // it is refused.
    if ((!config || config->num_networks == 0) && wanted == 0) {
        sap->socket = AUD_SOCKET_INVALID;
        return AUD_ERR_INVALIDPARAMETER;
    }
    uint32_t groupAddress = 0;
    aud_error_t result = aud_inet_aton(group, &groupAddress);
    if (result != AUD_SUCCESS)
        return result;
    aud_sockaddr_t local;
    aud_sockaddr_init_unspec(&local, AUD_AF_INET, SAP_PORT);
    if (sap->socket == AUD_SOCKET_INVALID) {
        result = aud_socket_init_datagram(&sap->socket, AUD_AF_INET);
        if (result != AUD_SUCCESS) {
            aud_log(log, AUD_LOGLEVEL_ERROR, "%s: failed to create aes67 udp socket", "db_browse_sap_open");
            sap->socket = AUD_SOCKET_INVALID;
            return result;
        }
    }
    // Both reuse options have to be set before the bind, which is where a port held by another
    // listener is refused. Failing to set them is only a warning, because the bind can still
    // succeed when nobody else holds the port.
    result = aud_socket_set_reuse_address(sap->socket, 1);
    if (result != AUD_SUCCESS)
        aud_log(log, AUD_LOGLEVEL_WARNING, "%s: failed to setopt for reusing aes67 sap address : erronum (%d)",
                "db_browse_sap_open", result);
    result = aud_socket_set_reuse_port(sap->socket, 1);
    if (result != AUD_SUCCESS)
        aud_log(log, AUD_LOGLEVEL_WARNING, "%s: failed to setopt for reusing aes67 sap port : erronum (%d)",
                "db_browse_sap_open", result);
    result = aud_socket_bind(sap->socket, &local);
    if (result != AUD_SUCCESS) {
        aud_log(log, AUD_LOGLEVEL_ERROR, "%s: failed to listen bind() for aes67", "db_browse_sap_open");
        return result;
    }
    aud_interface_t *interfaces = nullptr;
    size_t count = 0;
    result = aud_interface_list_with_env(sap->browse ? sap->browse->env : nullptr, &interfaces, &count);
    if (result != AUD_SUCCESS) {
        char message[AUD_ERROR_MESSAGE_SIZE];
        aud_log(log, AUD_LOGLEVEL_ERROR, "%s: failed to get interface list: %s (%d)", "db_browse_sap_open",
                aud_error_message(result, message), result);
        return result;
    }
    aud_interface_t chosen;
    bool found = false;
    for (size_t i = 0; i < count; ++i) {
        if (wanted == 0 || interfaces[i].index == wanted) {
            // Copied by value, because the list is freed before the membership call uses the
            // choice.
            chosen = interfaces[i];
            found = true;
            break;
        }
    }
    aud_interface_list_free(interfaces);
    if (!found) {
        aud_log(log, AUD_LOGLEVEL_ERROR, "%s: failed to get active interface index : %d", "db_browse_sap_open",
                static_cast<int>(wanted));
        return AUD_ERR_NODEV;
    }
    result = aud_socket_add_membership(sap->socket, groupAddress, &chosen);
    if (result != AUD_SUCCESS) {
        char message[AUD_ERROR_MESSAGE_SIZE];
        aud_log(log, AUD_LOGLEVEL_ERROR, "%s: failed to add membership to interface index %d, %s (%d)",
                "db_browse_sap_open", static_cast<int>(chosen.index), aud_error_message(result, message), result);
        return result;
    }
    return AUD_SUCCESS;
}

// Leaves the known streams on the list; with no more announcements arriving they go by time-out. A
// second call finds no socket and returns AUD_ERR_SHUTDOWN.
aud_error_t db_browse_sap_stop(db_browse_sap_t *sap)
{
    if (!sap || sap->socket == AUD_SOCKET_INVALID)
        return AUD_ERR_SHUTDOWN;
    aud_socket_close(&sap->socket);
    sap->socket = AUD_SOCKET_INVALID;
    return AUD_SUCCESS;
}

aud_socket_t db_browse_sap_get_socket(const db_browse_sap_t *sap)
{
    return sap ? sap->socket : AUD_SOCKET_INVALID;
}

// Reads one datagram per call, from the socket the caller passes in. Whatever the parser's own
// error was, the caller gets AUD_ERR_INVALIDDATA, and the socket stays open for the next datagram.
aud_error_t db_browse_sap_process(aud_socket_t socket, db_browse_sap_t *sap)
{
    if (!sap)
        return AUD_ERR_INVALIDPARAMETER;
    aud_log_t *log = db_browse_log(sap->browse);
    // Goes in as the room in the buffer and comes back as the datagram's length, which the parser
    // then uses.
    size_t size = sizeof sap->buffer;
    const aud_error_t received = aud_socket_recv(socket, sap->buffer, &size);
    if (received != AUD_SUCCESS) {
        aud_log(log, AUD_LOGLEVEL_ERROR, "%s: failed to get aes67 socket data - errno - %d", "db_browse_sap_process",
                received);
        return received;
    }
    if (db_browse_sap_parse(sap, sap->buffer, size) != AUD_SUCCESS) {
        aud_log(log, AUD_LOGLEVEL_ERROR, "%s: failed to parse SAP + SDP packet", "db_browse_sap_process");
        return AUD_ERR_INVALIDDATA;
    }
    return AUD_SUCCESS;
}

// Takes a stream through its life. The first announcement with hash 1 adds it; a repeat with hash
// 1 just renews its time; one with hash 2 replaces the description and reports a modification; a
// deletion reports the removal and frees the record. A datagram that does not parse leaves the
// list untouched.
aud_error_t db_browse_sap_parse(db_browse_sap_t *sap, uint8_t *datagram, size_t length)
{
    if (!sap)
        return AUD_ERR_INVALIDPARAMETER;
    // Cleared so that no field from the previous datagram can be taken for one of this datagram.
    memset(&sap->scratch, 0, sizeof sap->scratch);
    const aud_error_t result = get_sdp_parsed_structure(datagram, length, &sap->scratch);
    if (result != AUD_SUCCESS)
        return result;
    db_browse_aes67_node *found = nullptr;
    for (aud_list_node_t *node = sap->nodes.head; node; node = node->next) {
        auto *stream = static_cast<db_browse_aes67_node *>(node->owner);
        // Both parts must match, since two senders may pick the same session id.
        if (stream->info.parsed.sdp.session_id == sap->scratch.sdp.session_id
            && stream->info.parsed.sdp.origin_addr == sap->scratch.sdp.origin_addr) {
            found = stream;
            break;
        }
    }
    const bool deletion = sap->scratch.message_type == SAP_MESSAGE_DELETION;
    if (found) {
        if (deletion) {
            Notify(sap, found, DB_NODE_CHANGE_REMOVED);
            Unlink(found);
            return AUD_SUCCESS;
        }
        // An unchanged hash means a plain repeat: the stream is kept alive and no callback is
        // made.
        if (found->info.parsed.message_id_hash == sap->scratch.message_id_hash) {
            aud_utime_get_monotonic(&found->last_seen);
            return AUD_SUCCESS;
        }
        // Replaces the parsed part alone, so the list link and the caller's context survive. It is
        // done before the notification, so the callback sees the new description.
        found->info.parsed = sap->scratch;
        aud_utime_get_monotonic(&found->last_seen);
        Notify(sap, found, DB_NODE_CHANGE_MODIFIED);
        return AUD_SUCCESS;
    }
    // A deletion for an unknown stream is no error, for instance when it has already timed out
    // here.
    if (deletion)
        return AUD_SUCCESS;
    auto *stream = static_cast<db_browse_aes67_node *>(calloc(1, sizeof(db_browse_aes67_node)));
    if (!stream)
        return AUD_SUCCESS; // the next announcement of the stream tries again
    aud_list_node_init(&stream->node, stream);
    stream->info.parsed = sap->scratch;
    stream->info.context = db_browse_get_context(sap->browse);
    aud_utime_get_monotonic(&stream->last_seen);
    aud_list_insert_tail(&sap->nodes, &stream->node);
    Notify(sap, stream, DB_NODE_CHANGE_ADDED);
    return AUD_SUCCESS;
}

// Applies to later changes; streams already listed are not reported again. Null turns reporting
// off.
void db_browse_aes67_set_node_changed_callback(db_browse_sap_t *sap, db_browse_node_changed_fn fn)
{
    if (sap)
        sap->node_changed = fn;
}

// The descriptor lies inside the stream's record: a later changed announcement rewrites it in
// place, and a removal frees it. Copy what has to outlast that.
aud_error_t db_browse_aes67_get_sdp_descriptor(const db_browse_aes67_node_info_t *node,
                                               const dante_sdp_descriptor_t **descriptor)
{
    if (!node || !descriptor)
        return AUD_ERR_INVALIDPARAMETER;
    *descriptor = &node->parsed.sdp;
    return AUD_SUCCESS;
}

unsigned int db_browse_get_aes67_node_count(const db_browse_sap_t *sap)
{
    return sap ? sap->nodes.count : 0;
}

void db_browse_aes67_delete_all(db_browse_sap_t *sap)
{
    if (!sap)
        return;
    // The head is read afresh on each turn, because Unlink frees the record that held it.
    while (sap->nodes.head)
        Unlink(static_cast<db_browse_aes67_node *>(sap->nodes.head->owner));
}

aud_error_t db_browse_aes67_node_timeout_process(db_browse_sap_t *sap)
{
    if (!sap)
        return AUD_ERR_INVALIDPARAMETER;
    aud_list_node_t *node = sap->nodes.head;
    while (node) {
        auto *stream = static_cast<db_browse_aes67_node *>(node->owner);
        aud_utime_t now;
        aud_utime_get_monotonic(&now);
        // Compares whole seconds and drops the fractions: with a limit of N seconds, a stream last
        // seen at 100.9 goes once the clock reads 100 + N.
        if (now.tv_sec - stream->last_seen.tv_sec >= DB_BROWSE_AES67_TIMEOUT_SECONDS) {
            Notify(sap, stream, DB_NODE_CHANGE_REMOVED);
            Unlink(stream);
            // The record just freed held the link to the next one, so the walk starts again from
            // the head. Each restart has one stream fewer, so the loop ends.
            node = sap->nodes.head;
            continue;
        }
        node = node->next;
    }
    return AUD_SUCCESS;
}

// Sets a stream's last-seen time; tests age streams with it instead of waiting.
void db_browse_aes67_set_last_seen_for_test(db_browse_sap_t *sap, unsigned int index, const aud_utime_t *time)
{
    aud_list_node_t *node = sap->nodes.head;
    // Counts from the head, which is the order in which the streams were added. An index past the
    // end changes nothing.
    for (unsigned int i = 0; node && i < index; ++i)
        node = node->next;
    if (node)
        static_cast<db_browse_aes67_node *>(node->owner)->last_seen = *time;
}
