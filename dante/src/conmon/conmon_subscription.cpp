/*
 * Keeps subscription records in fixed-size tables and converts device ids to and from hex text. A
 * record's valid bits say which fields hold data. Adding fills the first free record, removing
 * zeroes it in place, and records never move, so pointers and indexes hold until the table is
 * deleted. Lookups scan from the front and return the first match, while setters compare in stored
 * form to report whether anything changed. Socket addresses are derived separately, so
 * conmon_client_subscription_update_sockaddrs has to run after new addresses are set. Nothing here
 * locks, so callers must serialise access to a table.
 */
#include "conmon_subscription.h"

#include "conmon_bytes.h"
#include "dante/platform_shared/aud_string.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace {

// Initialising an rx record sets these three bits together, and rx matching tests the same mask.
constexpr uint32_t kRxKeyBits =
    CONMON_SUBSCRIPTION_VALID_CHANNEL_TYPE | CONMON_SUBSCRIPTION_VALID_DEVICE_NAME | CONMON_SUBSCRIPTION_VALID_PORT;
// The tx counterpart identifies the peer by instance id, so the device name bit is absent.
constexpr uint32_t kTxKeyBits =
    CONMON_SUBSCRIPTION_VALID_CHANNEL_TYPE | CONMON_SUBSCRIPTION_VALID_INSTANCE_ID | CONMON_SUBSCRIPTION_VALID_PORT;
constexpr size_t kMaxName = CONMON_NAME_LENGTH - 1;

// True when at least one of the given bits is set, not only when all are. A free record, whose
// valid is 0, therefore fails for every mask. The record must not be null.
bool has(const conmon_client_subscription *subscription, uint32_t bits)
{
    return (subscription->valid & bits) != 0;
}

// Names compare as they are stored: cut to 31 characters, letter case ignored.
bool same_name(const char *stored, const char *wanted)
{
    // A null name counts as empty, so a key without a name equals a record whose name is empty.
    const char *a = stored ? stored : "";
    const char *b = wanted ? wanted : "";
    const size_t length = strnlen(a, kMaxName);
    // The lengths must agree first, because strncasecmp over the stored length alone would accept
    // a prefix: stored "amp" has 3 characters and wanted "amp-2" has 5, so they differ.
    return length == strnlen(b, kMaxName) && strncasecmp(a, b, length) == 0;
}

bool matches_rx(const conmon_client_subscription *subscription, const conmon_client_subscription_rx_key *key,
                bool compare_port)
{
    // The valid test keeps free records out. Their zeroed fields would otherwise equal a key with
    // channel type 0, no name and port 0.
    if (!subscription || !key || !has(subscription, kRxKeyBits))
        return false;
    return subscription->channel_type == key->channel_type && same_name(subscription->device_name, key->device_name)
        && (!compare_port || subscription->port == key->port);
}

// Accepts both letter cases, although ids are written in lower case, and returns -1 for any other
// character so that callers can tell it from the digit 0.
int hex_value(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Stops at the first hit in index order, so of several matching records the lowest index wins. The
// predicate also sees free records and must reject them itself if it does not want them. A null
// table, or one of size 0 that has no array, gives null.
template <typename Match>
conmon_client_subscription *find(conmon_client_subscriptions *subscriptions, Match match)
{
    if (!subscriptions || !subscriptions->subscriptions)
        return nullptr;
    for (uint16_t i = 0; i < subscriptions->size; ++i) {
        if (match(&subscriptions->subscriptions[i]))
            return &subscriptions->subscriptions[i];
    }
    return nullptr;
}

// Cleared records are picked up again, so a new subscription can land in front of older ones and
// table order says nothing about age.
conmon_client_subscription *first_free(conmon_client_subscriptions *subscriptions)
{
    return find(subscriptions, [](const conmon_client_subscription *s) { return s->valid == 0; });
}

} // namespace

// This getter and the four after it need a non-null record and do not consult the valid bits, so a
// cleared record reads as 0 or as empty text.
uint16_t conmon_client_subscription_get_channel_type(const conmon_client_subscription *subscription)
{
    return subscription->channel_type;
}

const char *conmon_client_subscription_get_device_name(const conmon_client_subscription *subscription)
{
    return subscription->device_name;
}

uint16_t conmon_client_subscription_get_rxstatus(const conmon_client_subscription *subscription)
{
    return subscription->rxstatus;
}

uint16_t conmon_client_subscription_get_connections_available(const conmon_client_subscription *subscription)
{
    return subscription->connections_available;
}

uint16_t conmon_client_subscription_get_connections_active(const conmon_client_subscription *subscription)
{
    return subscription->connections_active;
}

// The result points into the record, so a later setter or removal changes what the caller sees.
// Copy the id to keep it longer.
const dante_instance_id_t *conmon_client_subscription_get_instance_id(const conmon_client_subscription *subscription)
{
    return has(subscription, CONMON_SUBSCRIPTION_VALID_INSTANCE_ID) ? &subscription->instance_id : nullptr;
}

const conmon_endpoint_addresses_t *conmon_client_subscription_get_addresses(
    const conmon_client_subscription *subscription)
{
    return has(subscription, CONMON_SUBSCRIPTION_VALID_ADDRESSES) ? &subscription->addresses : nullptr;
}

void conmon_client_subscription_clear(conmon_client_subscription *subscription)
{
    if (subscription)
        memset(subscription, 0, sizeof *subscription);
}

void conmon_client_subscription_initialise_rx(conmon_client_subscription *subscription,
                                              const conmon_client_subscription_rx_key *key, uint16_t status)
{
    if (!subscription || !key)
        return;
    // The clear also wipes the name field, so key->device_name must not point into this same
    // record or it would be empty before it is copied below.
    conmon_client_subscription_clear(subscription);
    subscription->valid = kRxKeyBits | CONMON_SUBSCRIPTION_VALID_RXSTATUS;
    subscription->channel_type = key->channel_type;
    // Long names are cut here, and same_name cuts the wanted name to the same length, so a record
    // is still found by its full name.
    aud_strlcpy(subscription->device_name, key->device_name, sizeof subscription->device_name);
    subscription->port = key->port;
    subscription->rxstatus = status;
}

// The key carries no device name, so the name stays empty and its valid bit clear until
// conmon_client_subscription_set_device_name supplies one.
void conmon_client_subscription_initialise_tx(conmon_client_subscription *subscription,
                                              const conmon_client_subscription_tx_key *key, uint16_t status)
{
    if (!subscription || !key)
        return;
    conmon_client_subscription_clear(subscription);
    subscription->valid = kTxKeyBits | CONMON_SUBSCRIPTION_VALID_RXSTATUS;
    subscription->channel_type = key->channel_type;
    subscription->instance_id = key->instance_id;
    subscription->port = key->port;
    subscription->rxstatus = status;
}

aud_bool_t conmon_client_subscription_matches_rx(const conmon_client_subscription *subscription,
                                                 const conmon_client_subscription_rx_key *key)
{
    return matches_rx(subscription, key, true);
}

aud_bool_t conmon_client_subscription_matches_rx_ignore_port(const conmon_client_subscription *subscription,
                                                             const conmon_client_subscription_rx_key *key)
{
    return matches_rx(subscription, key, false);
}

aud_bool_t conmon_client_subscription_matches_tx(const conmon_client_subscription *subscription,
                                                 const conmon_client_subscription_tx_key *key)
{
    if (!subscription || !key || !has(subscription, kTxKeyBits))
        return AUD_FALSE;
    // Instance ids are compared as their 10 raw bytes, so every part of the id has to agree.
    return subscription->channel_type == key->channel_type
        && memcmp(&subscription->instance_id, &key->instance_id, sizeof key->instance_id) == 0
        && subscription->port == key->port;
}

// A null or empty name removes the stored one, which counts as a change only if there was a name
// to remove.
aud_bool_t conmon_client_subscription_set_device_name(conmon_client_subscription *subscription, const char *name)
{
    if (!subscription)
        return AUD_FALSE;
    const bool named = has(subscription, CONMON_SUBSCRIPTION_VALID_DEVICE_NAME);
    if (!name || !name[0]) {
        if (!named)
            return AUD_FALSE;
        subscription->valid &= ~uint32_t(CONMON_SUBSCRIPTION_VALID_DEVICE_NAME);
        memset(subscription->device_name, 0, sizeof subscription->device_name);
        return AUD_TRUE;
    }
    // The name is cut before it is compared. Otherwise a 40-character name would differ from its
    // stored 31 characters and report a change on every call.
    char stored[CONMON_NAME_LENGTH];
    aud_strlcpy(stored, name, sizeof stored);
    // This comparison respects letter case although lookups ignore it: going from "amp" to "AMP"
    // is stored and reported as a change, yet both spellings find the record.
    if (named && strcmp(stored, subscription->device_name) == 0)
        return AUD_FALSE;
    subscription->valid |= CONMON_SUBSCRIPTION_VALID_DEVICE_NAME;
    // Zeroing the whole field removes the tail of a longer old name and provides the terminator,
    // which the copy below leaves out.
    memset(subscription->device_name, 0, sizeof subscription->device_name);
    memcpy(subscription->device_name, stored, strlen(stored));
    return AUD_TRUE;
}

// Null forgets the id. The bytes are zeroed along with the valid bit so that no old id lingers in
// the record.
aud_bool_t conmon_client_subscription_set_instance_id(conmon_client_subscription *subscription,
                                                      const dante_instance_id_t *instance_id)
{
    if (!subscription)
        return AUD_FALSE;
    const bool known = has(subscription, CONMON_SUBSCRIPTION_VALID_INSTANCE_ID);
    if (!instance_id) {
        if (!known)
            return AUD_FALSE;
        subscription->valid &= ~uint32_t(CONMON_SUBSCRIPTION_VALID_INSTANCE_ID);
        memset(&subscription->instance_id, 0, sizeof subscription->instance_id);
        return AUD_TRUE;
    }
    // The known test matters when the new id is all zeroes: it equals the zeroed field of a record
    // without an id, but must still be stored and reported as a change.
    if (known && memcmp(&subscription->instance_id, instance_id, sizeof *instance_id) == 0)
        return AUD_FALSE;
    subscription->valid |= CONMON_SUBSCRIPTION_VALID_INSTANCE_ID;
    subscription->instance_id = *instance_id;
    return AUD_TRUE;
}

// Null forgets the addresses. Only the addresses field and its valid bit are touched here, and the
// sockaddrs derived from them stay as they were.
aud_bool_t conmon_client_subscription_set_addresses(conmon_client_subscription *subscription,
                                                    const conmon_endpoint_addresses_t *addresses)
{
    if (!subscription)
        return AUD_FALSE;
    const bool known = has(subscription, CONMON_SUBSCRIPTION_VALID_ADDRESSES);
    if (!addresses) {
        if (!known)
            return AUD_FALSE;
        subscription->valid &= ~uint32_t(CONMON_SUBSCRIPTION_VALID_ADDRESSES);
        memset(&subscription->addresses, 0, sizeof subscription->addresses);
        return AUD_TRUE;
    }
    // A record holds one address per network; a larger count is cut to that.
    conmon_endpoint_addresses_t copy = *addresses;
    if (copy.num_addrs > CONMON_MAX_NETWORKS)
        copy.num_addrs = CONMON_MAX_NETWORKS;
    // The cut copy is compared, not the caller's set. An oversized count would otherwise never
    // equal the stored count, and each repeat would look like a change.
    if (known && conmon_endpoint_addresses_compare(&subscription->addresses, &copy) == 0)
        return AUD_FALSE;
    subscription->valid |= CONMON_SUBSCRIPTION_VALID_ADDRESSES;
    subscription->addresses = copy;
    return AUD_TRUE;
}

// A cleared record already holds status 0, so setting 0 on it reports no change.
aud_bool_t conmon_client_subscription_set_status(conmon_client_subscription *subscription, uint16_t status)
{
    if (!subscription || subscription->rxstatus == status)
        return AUD_FALSE;
    subscription->rxstatus = status;
    return AUD_TRUE;
}

aud_bool_t conmon_client_subscription_set_connections_available(conmon_client_subscription *subscription,
                                                                uint16_t available)
{
    if (!subscription || subscription->connections_available == available)
        return AUD_FALSE;
    subscription->connections_available = available;
    // Both fields are bit masks, and a connection that is no longer available cannot stay active:
    // with active 0x3, setting available to 0x1 leaves active 0x1. The return value does not tell
    // whether active was trimmed.
    subscription->connections_active &= available;
    return AUD_TRUE;
}

aud_bool_t conmon_client_subscription_set_connections_active(conmon_client_subscription *subscription,
                                                             uint16_t active)
{
    if (!subscription || subscription->connections_active == active)
        return AUD_FALSE;
    // The mask is stored as given, without a check against connections_available. Setting the
    // available mask afterwards may trim it.
    subscription->connections_active = active;
    return AUD_TRUE;
}

void conmon_client_subscription_update_sockaddrs(conmon_client_subscription *subscription)
{
    if (!subscription || !has(subscription, CONMON_SUBSCRIPTION_VALID_ADDRESSES))
        return;
    for (unsigned i = 0; i < CONMON_MAX_NETWORKS; ++i) {
        // Only networks flagged valid are rebuilt: flags of 0x2 rewrite entry 1 alone. The port is
        // passed on as stored, and aud_sockaddr_init_inet does the byte swap.
        if (subscription->addresses.valid_flags & (1u << i))
            aud_sockaddr_init_inet(&subscription->sockaddrs[i], subscription->addresses.addrs[i].addr,
                                   subscription->addresses.addrs[i].port);
    }
}

// Zeroed memory makes every record start out free. Size 0 is allowed and gives a table without an
// array, in which lookups find nothing and adds return AUD_ERR_NOBUFS.
conmon_client_subscriptions *conmon_client_subscriptions_new(uint16_t size)
{
    conmon_client_subscriptions *table = static_cast<conmon_client_subscriptions *>(calloc(1, sizeof *table));
    if (!table)
        return nullptr;
    if (size) {
        table->subscriptions = static_cast<conmon_client_subscription *>(calloc(size, sizeof *table->subscriptions));
        // The table is released too, so a caller gets either a complete table or null.
        if (!table->subscriptions) {
            free(table);
            return nullptr;
        }
    }
    table->size = size;
    return table;
}

// Every record pointer handed out from this table becomes invalid here.
void conmon_client_subscriptions_delete(conmon_client_subscriptions *subscriptions)
{
    if (!subscriptions)
        return;
    free(subscriptions->subscriptions);
    free(subscriptions);
}

uint16_t conmon_client_subscriptions_size(const conmon_client_subscriptions *subscriptions)
{
    return subscriptions ? subscriptions->size : 0;
}

conmon_client_subscription *conmon_client_subscriptions_subscription_at_index(
    conmon_client_subscriptions *subscriptions, uint16_t index)
{
    if (!subscriptions || index >= subscriptions->size)
        return nullptr;
    return &subscriptions->subscriptions[index];
}

const conmon_client_subscription *conmon_client_subscriptions_subscription_at_index_const(
    const conmon_client_subscriptions *subscriptions, uint16_t index)
{
    // The index is checked before the record's valid bits are read, because an index equal to the
    // size would already lie outside the array.
    if (!subscriptions || index >= subscriptions->size || subscriptions->subscriptions[index].valid == 0)
        return nullptr;
    return &subscriptions->subscriptions[index];
}

conmon_client_subscription *conmon_client_subscriptions_get_rx_subscription(
    conmon_client_subscriptions *subscriptions, const conmon_client_subscription_rx_key *key)
{
    return find(subscriptions, [key](const conmon_client_subscription *s) { return matches_rx(s, key, true); });
}

// When records differ only in port, this returns the one with the lowest index.
conmon_client_subscription *conmon_client_subscriptions_get_rx_subscription_ignore_port(
    conmon_client_subscriptions *subscriptions, const conmon_client_subscription_rx_key *key)
{
    return find(subscriptions, [key](const conmon_client_subscription *s) { return matches_rx(s, key, false); });
}

conmon_client_subscription *conmon_client_subscriptions_get_tx_subscription(
    conmon_client_subscriptions *subscriptions, const conmon_client_subscription_tx_key *key)
{
    return find(subscriptions,
                [key](const conmon_client_subscription *s) { return conmon_client_subscription_matches_tx(s, key); });
}

// No search is made for a record with the same key: a second add takes a second slot, and lookups
// then return whichever has the lower index. The name is copied into the record, so the key need
// not outlive the call. The out pointer may be null and is left unwritten on failure.
aud_error_t conmon_client_subscriptions_add_rx_subscription(conmon_client_subscriptions *subscriptions,
                                                            const conmon_client_subscription_rx_key *key,
                                                            uint16_t status,
                                                            conmon_client_subscription **subscription)
{
    if (!subscriptions || !key)
        return AUD_ERR_INVALIDPARAMETER;
    conmon_client_subscription *record = first_free(subscriptions);
    if (!record)
        return AUD_ERR_NOBUFS;
    conmon_client_subscription_initialise_rx(record, key, status);
    if (subscription)
        *subscription = record;
    return AUD_SUCCESS;
}

aud_error_t conmon_client_subscriptions_add_tx_subscription(conmon_client_subscriptions *subscriptions,
                                                            const conmon_client_subscription_tx_key *key,
                                                            uint16_t status,
                                                            conmon_client_subscription **subscription)
{
    if (!subscriptions || !key)
        return AUD_ERR_INVALIDPARAMETER;
    conmon_client_subscription *record = first_free(subscriptions);
    if (!record)
        return AUD_ERR_NOBUFS;
    // The instance id is copied by value, so the key may be a temporary.
    conmon_client_subscription_initialise_tx(record, key, status);
    if (subscription)
        *subscription = record;
    return AUD_SUCCESS;
}

// The table argument is unused, since zeroing the record is enough to free its slot. The other
// records keep their indexes, and a null record is ignored.
void conmon_client_subscriptions_remove_subscription(conmon_client_subscriptions *,
                                                     conmon_client_subscription *subscription)
{
    conmon_client_subscription_clear(subscription);
}

// Frees all records at once but keeps the array and its size, so the table can be filled again
// straight away.
void conmon_client_subscriptions_clear(conmon_client_subscriptions *subscriptions)
{
    if (!subscriptions || !subscriptions->subscriptions)
        return;
    memset(subscriptions->subscriptions, 0, sizeof *subscriptions->subscriptions * subscriptions->size);
}

// Orders by the integers as they are stored, which is consistent but need not follow
// dotted-decimal order. Neither argument may be null.
int conmon_address_compare(const conmon_endpoint_address_t *a, const conmon_endpoint_address_t *b)
{
    if (a->addr != b->addr)
        return a->addr < b->addr ? -1 : 1;
    if (a->port != b->port)
        return a->port < b->port ? -1 : 1;
    return 0;
}

int conmon_endpoint_addresses_compare(const conmon_endpoint_addresses_t *a, const conmon_endpoint_addresses_t *b)
{
    // Callers should rely on the sign only, since the difference itself is returned: counts 3 and
    // 1 give 2.
    if (a->num_addrs != b->num_addrs)
        return int(a->num_addrs) - int(b->num_addrs);
    // The cap keeps the loop inside the address arrays when a set states a larger count than it
    // can hold.
    const unsigned count = a->num_addrs < CONMON_MAX_NETWORKS ? a->num_addrs : unsigned(CONMON_MAX_NETWORKS);
    for (unsigned i = 0; i < count; ++i) {
        const bool valid_a = a->valid_flags & (1u << i);
        const bool valid_b = b->valid_flags & (1u << i);
        // A network valid on one side only settles the order before its addresses are looked at,
        // and the side where it is valid ranks higher.
        if (valid_a != valid_b)
            return valid_a ? 1 : -1;
        const int order = conmon_address_compare(&a->addrs[i], &b->addrs[i]);
        if (order != 0)
            return order;
    }
    return 0;
}

// The buffer must hold 17 bytes, two digits for each of the 8 id bytes plus the terminator. A byte
// 0x1d is written as "1" from its high half, then "d" from its low half.
char *conmon_device_id_to_str(const dante_device_id_t *id, char *buffer)
{
    if (!id || !buffer)
        return nullptr;
    static const char kDigits[] = "0123456789abcdef";
    for (size_t i = 0; i < sizeof id->data; ++i) {
        buffer[2 * i] = kDigits[id->data[i] >> 4];
        buffer[2 * i + 1] = kDigits[id->data[i] & 0xF];
    }
    buffer[2 * sizeof id->data] = '\0';
    return buffer;
}

dante_device_id_t *conmon_device_id_from_str(dante_device_id_t *id, const char *text)
{
    if (!id || !text)
        return nullptr;
    // The cast matters because isspace is undefined for negative values, which a plain char above
    // 127 can have.
    while (isspace(static_cast<unsigned char>(*text)))
        ++text;
    // Only a lower-case prefix is skipped. With "0X" the X reaches hex_value, which rejects it,
    // and the result is null.
    if (text[0] == '0' && text[1] == 'x')
        text += 2;
    return conmon_device_id_from_buf(id, text, strlen(text));
}

// The text needs no terminator, as length bounds the reading. Characters after the first 16 are
// ignored, and shorter text is refused.
dante_device_id_t *conmon_device_id_from_buf(dante_device_id_t *id, const char *text, size_t length)
{
    if (!id || !text || length < 2 * sizeof id->data)
        return nullptr;
    // Digits are collected here first, so a bad character halfway through leaves the caller's id
    // unchanged.
    uint8_t bytes[sizeof id->data];
    for (size_t i = 0; i < sizeof bytes; ++i) {
        const int high = hex_value(text[2 * i]);
        const int low = hex_value(text[2 * i + 1]);
        if (high < 0 || low < 0)
            return nullptr;
        // For "A7" the halves are 10 and 7, giving 10 * 16 + 7 = 167.
        bytes[i] = static_cast<uint8_t>(high << 4 | low);
    }
    memcpy(id->data, bytes, sizeof bytes);
    return id;
}
