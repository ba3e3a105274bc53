// A device's addresses, given or found through DNS-SD: a resolve of the device's
// routing service, then (unless the answer came over loopback) a query of its host's
// IPv4 address. Each running operation owns a socket the registry's owner waits on.

#include "dr_device_private.h"

#include "dante/platform_shared/aud_log.h"
#include "dante/src/discovery/dt_dnssd.h"

#include <netinet/in.h>
#include <poll.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Drives each address slot of a device through a small state machine held in its record's flags,
// port and host_target. dr_device_addresses_resolve_address_at_index starts it,
// dr_device_addresses_get_sockets hands the open sockets to the caller's wait, and
// dr_device_addresses_process_sockets advances the records whose socket became readable. The
// DNS-SD callbacks only note what they learned in the record, or a failure in set->error;
// dr_device_address_process_socket reads those notes afterwards and decides whether to wait on,
// finish or move from resolve to query. An address counts only while DR_ADDRESS_FLAG_VALID is set.
const char kArcService[] = "_netaudio-arc._udp.";

// Gives null when the device has no environment, so callers need not test for one.
aud_log_t *Log(const dr_device_addresses_t *set)
{
    const aud_env *env = set->device->env;
    return env ? env->log : nullptr;
}

const char *DeviceName(const dr_device_addresses_t *set)
{
    return set->device->connect_name;
}

// Ends whatever operation the record runs; a socket of -1 means none, which makes repeated calls
// harmless. The address, the VALID flag, host_target and port are left alone, and the step from
// resolve to query relies on that. It is called after result processing has returned, not from the
// callbacks, because it releases the reference they are being served from.
void StopOperation(dr_device_address_record *record)
{
    if (record->socket == -1)
        return;
    dnssd_ref_release(record->sdref);
    record->sdref = nullptr;
    record->socket = -1;
    // Called once the socket is already -1, so an owner that collects sockets again no longer
    // finds the released one.
    dr_devices_on_sockets_changed(record->owner->device->devices);
    record->flags &= ~(DR_ADDRESS_FLAG_RESOLVING | DR_ADDRESS_FLAG_QUERYING);
}

// An index of 0 means no interface is chosen yet: the first answer pins the record to its own.
// After an answer on interface 3, for example, one on 5 is refused, while 3 and the loopback
// interface still pass. The query that follows a resolve is held to the same pinned interface.
bool InterfaceAccepted(dr_device_address_record *record, uint32_t interface_index)
{
    if (record->interface_index == 0) {
        record->interface_index = interface_index;
        return true;
    }
    const dr_devices_t *devices = record->owner->device->devices;
    return interface_index == record->interface_index ||
           (devices->have_localhost && interface_index == devices->localhost.index);
}

// Reads "a.b.c" from a TXT value of fewer than 64 bytes.
bool ReadVersion(const void *value, uint8_t length, unsigned *major, unsigned *minor, unsigned *patch)
{
    // TXT values carry a length and no terminator, so the text is copied and ended here. The
    // caller must have refused lengths of 64 or more; 63 bytes plus the terminator just fill the
    // buffer.
    char text[64];
    memcpy(text, value, length);
    text[length] = 0;
    // All three numbers are required: "4.2" converts only two and fails. Text after the third
    // number is not looked at.
    return sscanf(text, "%u.%u.%u", major, minor, patch) == 3;
}

// Takes the safe mode mark or the two versions from the service's TXT record into the device. It
// returns nothing: a missing or malformed field is left in set->error, which
// dr_device_address_process_socket checks once the callback is done.
void ReadTxt(dr_device_addresses_t *set, uint16_t txt_length, const unsigned char *txt)
{
    dr_device_t *device = set->device;
    // The presence of the key is enough, whatever its value. The versions are then neither
    // required nor read, so a device in safe mode does not fail for lacking them.
    if (dnssd_txt_contains_key(txt_length, txt, "safe")) {
        aud_log(Log(set), AUD_LOGLEVEL_ERROR, "%s: txt record has 'safe' key, marking as being in safe mode\n",
                __func__);
        device->safe_mode = 1;
        return;
    }
    uint8_t length = 0;
    const void *value = dnssd_txt_get_value(txt_length, txt, "arcp_vers", &length);
    unsigned major = 0, minor = 0, patch = 0;
    // The upper limit protects the 64-byte buffer in ReadVersion.
    if (!value || length == 0 || length >= 64) {
        aud_log(Log(set), AUD_LOGLEVEL_ERROR, "%s: txt record has missing or empty field 'arcp_vers'\n", __func__);
        set->error = AUD_ERR_DNSSDFAIL;
        return;
    }
    if (!ReadVersion(value, length, &major, &minor, &patch)) {
        aud_log(Log(set), AUD_LOGLEVEL_ERROR, "%s: error parsing txt record field 'arcp_vers'\n", __func__);
        set->error = AUD_ERR_DNSSDFAIL;
        return;
    }
    // Packs the version as four bits major, four bits minor and eight bits patch, so that versions
    // compare as plain numbers. Version 2.7.41 becomes 0x2000 | 0x0700 | 0x29 = 0x2729.
    device->protocol_version = uint16_t(((major & 0xF) << 12) | ((minor & 0xF) << 8) | (patch & 0xFF));
    aud_log(Log(set), AUD_LOGLEVEL_DEBUG, "%s: device %s has arcp version %u.%u.%u (0x%04x)\n", __func__,
            DeviceName(set), major, minor, patch, device->protocol_version);
    value = dnssd_txt_get_value(txt_length, txt, "router_vers", &length);
    if (!value || length == 0 || length >= 64) {
        aud_log(Log(set), AUD_LOGLEVEL_ERROR, "%s: txt record has missing or empty field 'router_vers'\n",
                __func__);
        set->error = AUD_ERR_DNSSDFAIL;
        return;
    }
    // A major version of 0 is refused here, though it is accepted for arcp_vers above. The
    // protocol version has already been stored by then.
    if (!ReadVersion(value, length, &major, &minor, &patch) || major == 0) {
        aud_log(Log(set), AUD_LOGLEVEL_ERROR, "%s: error parsing txt record field 'router_vers'\n", __func__);
        set->error = AUD_ERR_DNSSDFAIL;
        return;
    }
    device->router_version.major = uint8_t(major);
    device->router_version.minor = uint8_t(minor);
    device->router_version.patch = uint16_t(patch);
    aud_log(Log(set), AUD_LOGLEVEL_DEBUG, "%s: device %s has apec version %u.%u.%u\n", __func__, DeviceName(set),
            major, minor, patch);
}

// Receives an answer to the resolve, with the record as context. An answer from a refused
// interface is dropped without an error, so the resolve stays open for a better one. An accepted
// answer leaves either a finished address (loopback) or a host name and port for the query.
void device_address_resolve_callback(dnssd_ref *, dnssd_flags_t flags, uint32_t interface_index,
                                     dnssd_error_t error, const char *full_name, const char *host_target,
                                     uint16_t port, uint16_t txt_length, const unsigned char *txt, void *context)
{
    dr_device_address_record *record = static_cast<dr_device_address_record *>(context);
    dr_device_addresses_t *set = record->owner;
    if (error != DNSSD_NO_ERROR) {
        aud_log(Log(set), AUD_LOGLEVEL_ERROR, "%s: dnssd error resolving record '%s': %d\n", __func__,
                full_name ? full_name : "", int(error));
        set->error = AUD_ERR_DNSSDFAIL;
        return;
    }
    if (!InterfaceAccepted(record, interface_index)) {
        aud_log(Log(set), AUD_LOGLEVEL_DEBUG, "%s: Resolved device '%s' on invalid interface index %u using socket %d\n",
                __func__, DeviceName(set), interface_index, record->socket);
        return;
    }
    // A port already stored means an earlier answer was accepted and waits for its query; further
    // answers must not replace it.
    if (record->port)
        return;
    aud_log(Log(set), AUD_LOGLEVEL_DEBUG, "%s: Resolved device '%s' using socket %d\n", __func__, DeviceName(set),
            record->socket);
    aud_log(Log(set), AUD_LOGLEVEL_DEBUG, "%s: interface_index=%u flags=0x%08x fullname=%s hosttarget=%s port=%u)\n",
            __func__, interface_index, unsigned(flags), full_name ? full_name : "", host_target ? host_target : "",
            unsigned(ntohs(port)));
    const dr_devices_t *devices = set->device->devices;
    // An answer over loopback comes from this computer, whose loopback address the registry
    // already knows. The address is complete at once, and the empty host_target and zero port
    // leave nothing for a query to pick up.
    if (devices->have_localhost && interface_index == devices->localhost.index) {
        aud_sockaddr_init_inet(&record->address, devices->localhost.address.in.addr, ntohs(port));
        record->flags |= DR_ADDRESS_FLAG_VALID;
        record->host_target[0] = 0;
        record->port = 0;
    } else {
        // A missing host name is stored as empty, which dr_device_address_process_socket takes as
        // a resolve still pending.
        snprintf(record->host_target, sizeof record->host_target, "%s", host_target ? host_target : "");
        // The port arrives in network order and is kept in host order. Besides its value it serves
        // as a mark: non-zero tells the query callback that an address is still wanted.
        record->port = ntohs(port);
    }
    // Read for both kinds of answer. A bad TXT record fails the whole resolve even when an address
    // was found, because set->error is tested before the flags.
    ReadTxt(set, txt_length, txt);
}

// Receives the host's address and joins it with the port kept from the resolve. As in the resolve,
// answers on other interfaces are skipped and leave the query open.
void device_address_query_callback(dnssd_ref *, dnssd_flags_t flags, uint32_t interface_index, dnssd_error_t error,
                                   const char *host_name, const struct sockaddr *address, uint32_t, void *context)
{
    dr_device_address_record *record = static_cast<dr_device_address_record *>(context);
    dr_device_addresses_t *set = record->owner;
    // The port is zeroed once an address has been taken, so later answers end here. The test comes
    // before the error check so that a late error cannot spoil an address already found.
    if (record->port == 0)
        return;
    if (error != DNSSD_NO_ERROR) {
        aud_log(Log(set), AUD_LOGLEVEL_DEBUG, "%s: dnssd error querying device %s: %d\n", __func__, DeviceName(set),
                int(error));
        set->error = AUD_ERR_DNSSDFAIL;
        return;
    }
    if (!InterfaceAccepted(record, interface_index)) {
        aud_log(Log(set), AUD_LOGLEVEL_DEBUG, "%s: Query result for %s on invalid interface %u\n", __func__,
                DeviceName(set), interface_index);
        return;
    }
    // Our DNS-SD seam hands the address record as a socket address: only an IPv4 one
    // is the 4-byte record asked for.
    if (!address || address->sa_family != AF_INET) {
        aud_log(Log(set), AUD_LOGLEVEL_DEBUG, "%s: invalid rdlen querying device %s: %d\n", __func__,
                DeviceName(set), address ? int(address->sa_family) : 0);
        set->error = AUD_ERR_INVALIDDATA;
        return;
    }
    // The address stays in network order, so its bytes in memory are already in dotted order for
    // the log line.
    const uint32_t ipv4 = reinterpret_cast<const sockaddr_in *>(address)->sin_addr.s_addr;
    const uint8_t *b = reinterpret_cast<const uint8_t *>(&ipv4);
    aud_log(Log(set), AUD_LOGLEVEL_DEBUG,
            "%s: queried device %s on interface %u using socket %d (flags=0x%08x host=%u.%u.%u.%u)\n", __func__,
            host_name ? host_name : DeviceName(set), interface_index, record->socket, unsigned(flags), b[0], b[1],
            b[2], b[3]);
    aud_sockaddr_init_inet(&record->address, ipv4, record->port);
    record->flags |= DR_ADDRESS_FLAG_VALID;
    record->host_target[0] = 0;
    // Closes the record to further answers; see the port test at the top.
    record->port = 0;
}

// Takes a handled socket out of the ready set and keeps n at the highest remaining socket plus
// one, as select expects. With sockets 5 and 9 ready, n is 10; removing 9 walks n down from 9 to
// 6, and removing 5 then brings it to 0.
void RemoveReady(dante_sockets_t *ready, int socket)
{
    FD_CLR(socket, &ready->read_fds);
    if (socket + 1 == ready->n) {
        int n = socket;
        while (n > 0 && !FD_ISSET(n - 1, &ready->read_fds))
            --n;
        ready->n = n;
    }
}

// Reads one ready socket and moves its record on. changed is set to 1 when an address has been
// found and is otherwise not written, so the caller must initialise it.
aud_error_t dr_device_address_process_socket(dr_device_address_record *record, int *changed)
{
    dr_device_addresses_t *set = record->owner;
    dr_device_t *device = set->device;
    pollfd poller = {record->socket, POLLIN, 0};
    // A zero timeout only asks whether data is there. Reading without data could block the
    // caller's thread, so a poll result of 0 returns before any read.
    const int polled = poll(&poller, 1, 0);
    if (polled == 0) {
        fprintf(stderr,
                "%s(device=%s state=%d sdref=%p socket=%d): ERROR, about to read blocked mDNS socket (select "
                "returned %d)\n",
                __func__, DeviceName(set), int(device->state), static_cast<void *>(record->sdref), record->socket,
                polled);
        return AUD_ERR_INVALIDSTATE;
    }
    if (polled < 0)
        fprintf(stderr,
                "%s(device=%s state=%d sdref=%p socket=%d): ERROR, about to read blocked mDNS socket (select "
                "returned %d) errno=%d\n",
                __func__, DeviceName(set), int(device->state), static_cast<void *>(record->sdref), record->socket,
                polled, aud_system_error_get_last());
    // The callbacks run in here; everything below judges what they left in the record and the set.
    const int32_t dns_error = dt_dns_sd_process_result(record->socket, record->sdref);
    if (dns_error != 0) {
        aud_log(Log(set), AUD_LOGLEVEL_ERROR, "%s: dt_dns_sd_process_result finished, dns error=%d!\n", __func__,
                int(dns_error));
        StopOperation(record);
        return AUD_ERR_DNSSDFAIL;
    }
    // The callbacks cannot return an error, so theirs arrives through set->error. It ends the
    // operation before any flag is considered.
    if (set->error != AUD_SUCCESS) {
        aud_log(Log(set), AUD_LOGLEVEL_ERROR, "%s: dt_dns_sd_process_result finished, audinate error=%d!\n",
                __func__, int(set->error));
        StopOperation(record);
        return set->error;
    }
    // VALID was cleared when the resolve began, so finding it set here means that this query
    // delivered the address. Without it the socket stays open for the next answer.
    if (record->flags & DR_ADDRESS_FLAG_QUERYING) {
        if (record->flags & DR_ADDRESS_FLAG_VALID) {
            aud_log(Log(set), AUD_LOGLEVEL_DEBUG, "%s: dt_dns_sd_process_result finished, queried an address\n",
                    __func__);
            StopOperation(record);
            *changed = 1;
        } else {
            aud_log(Log(set), AUD_LOGLEVEL_DEBUG, "%s: dt_dns_sd_process_result finished, query still pending\n",
                    __func__);
        }
        return AUD_SUCCESS;
    }
    if (!(record->flags & DR_ADDRESS_FLAG_RESOLVING))
        return AUD_ERR_INVALIDSTATE;
    // Only a loopback answer makes the address valid during the resolve, and then no query is
    // needed.
    if (record->flags & DR_ADDRESS_FLAG_VALID) {
        aud_log(Log(set), AUD_LOGLEVEL_DEBUG, "%s: dt_dns_sd_process_result finished, resolved an address\n",
                __func__);
        StopOperation(record);
        *changed = 1;
        return AUD_SUCCESS;
    }
    // No acceptable answer has come yet, so the resolve keeps its socket.
    if (!record->host_target[0]) {
        aud_log(Log(set), AUD_LOGLEVEL_DEBUG, "%s: dt_dns_sd_process_result finished, resolve still pending\n",
                __func__);
        return AUD_SUCCESS;
    }
    // The record has room for one reference and one socket, so the resolve must be released before
    // the query takes its place. host_target and port survive this and feed the query.
    StopOperation(record);
    aud_log(Log(set), AUD_LOGLEVEL_DEBUG, "%s: dt_dns_sd_process_result finished, resolve finished, time to query\n",
            __func__);
    dnssd_ref *ref = nullptr;
    // Our seam has no force-multicast or long-lived flags: every query it runs is a
    // multicast one that stays open until released.
    const dnssd_error_t error = dnssd_get_addr_info(&ref, 0, 0, DNSSD_PROTOCOL_IPV4, record->host_target,
                                                    device_address_query_callback, record);
    // On failure the record is left idle with socket -1, and no address is valid; a new resolve is
    // needed to try again.
    if (error != DNSSD_NO_ERROR) {
        aud_log(Log(set), AUD_LOGLEVEL_ERROR, "%s: Error querying device %s: %d\n", __func__, DeviceName(set),
                int(error));
        return AUD_ERR_DNSSDFAIL;
    }
    record->sdref = ref;
    record->socket = dnssd_ref_socket(ref);
    record->flags |= DR_ADDRESS_FLAG_QUERYING;
    aud_log(Log(set), AUD_LOGLEVEL_DEBUG, "%s: Querying device %s using socket %d\n", __func__, DeviceName(set),
            record->socket);
    // The query's socket is a new one, so the owner has to collect the sockets again before it
    // waits.
    dr_devices_on_sockets_changed(device->devices);
    return AUD_SUCCESS;
}

} // namespace

// Returns null for a count of 0, a count above DR_DEVICE_MAX_INTERFACES or a failed allocation.
// The set keeps a plain pointer to the device, which must outlive it.
dr_device_addresses_t *dr_device_addresses_new(dr_device_t *device, unsigned count)
{
    if (count == 0 || count > DR_DEVICE_MAX_INTERFACES)
        return nullptr;
    dr_device_addresses_t *set = static_cast<dr_device_addresses_t *>(calloc(1, sizeof(dr_device_addresses_t)));
    if (!set)
        return nullptr;
    set->device = device;
    set->num_addresses = count;
    // Every slot is prepared, not just the first count. The zero from calloc would be a possible
    // socket number, and StopOperation would take it for a running operation.
    for (dr_device_address_record &record : set->addresses) {
        record.owner = set;
        record.socket = -1;
    }
    return set;
}

// Accepts null. Stopping an operation reaches the registry through the device, so both must still
// exist when the set is deleted.
void dr_device_addresses_delete(dr_device_addresses_t *set)
{
    if (!set)
        return;
    // Open operations hold pointers to these records as callback context, so they must be released
    // before the memory goes.
    for (unsigned i = 0; i < set->num_addresses; ++i)
        StopOperation(&set->addresses[i]);
    free(set);
}

unsigned dr_device_addresses_num_addresses(const dr_device_addresses_t *set)
{
    return set->num_addresses;
}

// Null for an index out of range and for a slot without a valid address. The pointer leads into
// the set, so a later change to the slot shows through it and it dies with the set.
const aud_sockaddr_t *dr_device_addresses_address_at_index(const dr_device_addresses_t *set, unsigned index)
{
    if (index >= set->num_addresses || !(set->addresses[index].flags & DR_ADDRESS_FLAG_VALID))
        return nullptr;
    return &set->addresses[index].address;
}

unsigned dr_device_addresses_num_valid_addresses(const dr_device_addresses_t *set)
{
    unsigned count = 0;
    for (unsigned i = 0; i < set->num_addresses; ++i) {
        if (set->addresses[i].flags & DR_ADDRESS_FLAG_VALID) {
            // A valid address other than a local socket path must carry a port, since requests
            // could not be sent to it otherwise.
            AUD_ASSERT(set->addresses[i].address.sa.family == AUD_AF_UNIX ||
                       aud_sockaddr_port(&set->addresses[i].address) != 0);
            ++count;
        }
    }
    return count;
}

// Stores a copy of a given address, or clears the slot for null or an unspecified one. An index
// out of range is ignored.
void dr_device_addresses_set_address_at_index(dr_device_addresses_t *set, unsigned index,
                                              const aud_sockaddr_t *address)
{
    if (index >= set->num_addresses)
        return;
    dr_device_address_record *record = &set->addresses[index];
    // A running resolve or query is dropped first, so that its answer cannot overwrite the address
    // given here.
    StopOperation(record);
    if (address && address->sa.family != AUD_AF_UNSPEC) {
        record->address = *address;
        record->flags |= DR_ADDRESS_FLAG_VALID;
    } else {
        record->flags &= ~DR_ADDRESS_FLAG_VALID;
        aud_sockaddr_init_unspec(&record->address, AUD_AF_INET, 0);
    }
}

// Starts looking up one slot, replacing any lookup already running there. An interface_index of 0
// accepts the first interface that answers. Success means only that the resolve is under way; the
// address comes through dr_device_addresses_process_sockets.
aud_error_t dr_device_addresses_resolve_address_at_index(dr_device_addresses_t *set, unsigned index,
                                                         unsigned interface_index)
{
    if (index >= set->num_addresses)
        return AUD_ERR_INVALIDPARAMETER;
    dr_device_address_record *record = &set->addresses[index];
    StopOperation(record);
    // Clears what an earlier lookup left. An old VALID flag would pass for a result of this one,
    // and an old port would make the resolve callback ignore its answers.
    record->flags &= ~DR_ADDRESS_FLAG_VALID;
    record->host_target[0] = 0;
    record->port = 0;
    record->interface_index = interface_index;
    dnssd_ref *ref = nullptr;
    // The wanted interface is not passed on here; InterfaceAccepted sorts the answers instead. The
    // record is the callback's context, so it must stay in place while the operation runs.
    const dnssd_error_t error = dnssd_resolve(&ref, 0, 0, set->device->connect_name, kArcService, "local",
                                              device_address_resolve_callback, record);
    if (error != DNSSD_NO_ERROR)
        return AUD_ERR_DNSSDFAIL;
    record->sdref = ref;
    record->socket = dnssd_ref_socket(ref);
    aud_log(Log(set), AUD_LOGLEVEL_DEBUG, "%s: Resolving device '%s' on interface %d using socket %d\n", __func__,
            DeviceName(set), int(interface_index), record->socket);
    record->flags |= DR_ADDRESS_FLAG_RESOLVING;
    dr_devices_on_sockets_changed(set->device->devices);
    return AUD_SUCCESS;
}

// Adds the sockets of running operations only. The return value counts the address slots, whether
// or not they have a socket.
unsigned dr_device_addresses_get_sockets(dr_device_addresses_t *set, dante_sockets_t *sockets)
{
    for (unsigned i = 0; i < set->num_addresses; ++i) {
        if (set->addresses[i].socket != -1)
            dante_sockets_add_read(sockets, set->addresses[i].socket);
    }
    return set->num_addresses;
}

// Handles this set's sockets among the ready ones and takes them out, so that the caller can pass
// the same set on to others. The first failure ends the loop, and sockets of later slots then stay
// marked as ready.
aud_error_t dr_device_addresses_process_sockets(dr_device_addresses_t *set, dante_sockets_t *ready, int *changed)
{
    if (!ready)
        return AUD_SUCCESS;
    for (unsigned i = 0; i < set->num_addresses; ++i) {
        dr_device_address_record *record = &set->addresses[i];
        // Kept aside because processing may close this socket and put the query's in the record;
        // the one to remove from the ready set is the old one.
        const int socket = record->socket;
        if (socket == -1 || socket >= ready->n || !FD_ISSET(socket, &ready->read_fds))
            continue;
        const aud_error_t result = dr_device_address_process_socket(record, changed);
        aud_log(Log(set), AUD_LOGLEVEL_DEBUG, "%s: removing processed socket %d (%s) from active sockets\n",
                __func__, socket, DeviceName(set));
        RemoveReady(ready, socket);
        if (result != AUD_SUCCESS)
            return result;
    }
    return AUD_SUCCESS;
}

// Tells whether a datagram came from one of the valid addresses. Outside local sockets both
// address and port must match, so another port on the same host does not count.
aud_bool_t dr_device_addresses_contains(const dr_device_addresses_t *set, const aud_sockaddr_t *source)
{
    for (unsigned i = 0; i < set->num_addresses; ++i) {
        const aud_sockaddr_t *address = dr_device_addresses_address_at_index(set, i);
        // The families must agree before the address is compared, because the family decides which
        // member of the address is meaningful.
        if (!address || address->sa.family != source->sa.family)
            continue;
        if (address->sa.family == AUD_AF_UNIX) {
            // A local datagram reply comes from the device's own path.
            if (aud_sockaddr_equal(address, source))
                return 1;
        } else if (address->in.addr == source->in.addr && address->in.port == source->in.port) {
            return 1;
        }
    }
    return 0;
}
