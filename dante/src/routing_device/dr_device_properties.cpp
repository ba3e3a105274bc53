// A device's properties (latencies, frames per packet, default slots, clock subdomain,
// loopback, advert scopes, AES67 prefix) and its manual unicast receive port range:
// the PROPERTIES refresh, its answers and the getters.

#include "dr_device_private.h"
#include "dr_properties.h"

#include "dante/platform_shared/aud_log.h"
#include "dante/src/routing/arcp.h"

#include <cstdio>
#include <cstring>

namespace {

// Keys the PROPERTIES refresh asks for, one query entry each. The handler reads the keys that
// start with 0x8 through an offset to data elsewhere in the message, the others as the 16-bit
// value in the entry itself, so a new key needs the matching reader as well.
const uint16_t kQueriedKeys[] = {0x0201, 0x8204, 0x8205, 0x0210, 0x0211, 0x8301, 0x8302, 0x8306,
                                 0x0310, 0x0311, 0x0303, 0x8021, 0x00F0, 0x8060, 0x0022};

// Gives 0 both for a failed answer and for a key the answer lacks, so the caller cannot tell
// either from a reported 0.
uint16_t Integer(const uint8_t *message, bool ok, uint16_t key)
{
    const uint8_t *entry = ok ? dgcp_props_by_key(message, key) : nullptr;
    return entry ? dgcp_prop_valint(entry) : 0;
}

// The entry of such a key holds an offset, not the value: the four bytes it points at are read as
// a big-endian number. A missing key and an offset without data both give 0, as in Integer.
uint32_t Offset32(const uint8_t *message, bool ok, uint16_t key)
{
    const uint8_t *entry = ok ? dgcp_props_by_key(message, key) : nullptr;
    if (!entry)
        return 0;
    const uint8_t *value = dgcp_array_msg_buffer_get_data(message, dgcp_prop_offset(entry), DGCP_PROP_ENTRY_SIZE,
                                                          DGCP_OFFSET_ALIGN_8, 4);
    return value ? aud_get_u32_be(value) : 0;
}

// Only ever sets the flag, so one flag gathers the changes of a whole run of calls. Field and
// value share the type T, which is why 16-bit reads that go into 32-bit fields are cast by the
// caller.
template <typename T>
void Store(T *field, T value, bool *changed)
{
    if (*field != value) {
        *field = value;
        *changed = true;
    }
}

bool Active(const dr_device_t *device)
{
    return device->state == DR_DEVICE_STATE_ACTIVE;
}

void Complete(dr_device_t *device, dr_request_id_t request, aud_error_t result)
{
    dr_devices_complete_request(device->devices, request, result);
}

} // namespace

// When the component is not stale nothing is sent: the callback is not used and *request stays
// unwritten, so a caller must not wait for an answer. Otherwise the refresh takes one or two
// messages on a single request: the property query, then, from request version 0x2600 on, the
// unicast port range. The stale mark goes only when the last step has been answered.
aud_error_t dr_device_update_properties(dr_device_t *device, dr_device_response_fn *callback,
                                        dr_request_id_t *request)
{
    if (!dr_device_is_component_stale(device, DR_DEVICE_COMPONENT_PROPERTIES))
        return AUD_SUCCESS;
    return dr_device_send_request(device, callback, request, ARCP_OP_PROPERTY_QUERY, [](dgcp_packet_buf *buf) {
        if (!dgcp_array_msg_init(buf))
            return false;
        for (uint16_t key : kQueriedKeys) {
            if (!dgcp_props_query_alloc(buf, key))
                return false;
        }
        return true;
    });
}

// First half of the refresh. An error status does not end it: with ok false each read gives 0 and
// the name is empty, so earlier values are replaced rather than kept. The request is then either
// completed here or used again for the port range query.
void dr_device_handle_properties_query(dr_device_t *device, const dr_device_response_t *response)
{
    const uint8_t *m = response->message;
    const bool ok = response->status_code == DGCP_STATUS_SUCCESS;
    auto &p = device->properties;
    bool changed = false;
    Store(&p.tx_fpp, Integer(m, ok, 0x0210), &changed);
    Store(&p.tx_fpp_suggested, Integer(m, ok, 0x0211), &changed);
    Store(&p.rx_fpp, Integer(m, ok, 0x0310), &changed);
    Store(&p.rx_fpp_min, Integer(m, ok, 0x0311), &changed);
    Store(&p.rx_flow_default_slots, Integer(m, ok, 0x0303), &changed);
    Store(&p.network_loopback, uint32_t(Integer(m, ok, 0x00F0)), &changed);
    Store(&p.dbcp_advert_scope, uint32_t(Integer(m, ok, 0x0022)), &changed);
    Store(&p.tx_advert_scope, uint32_t(Integer(m, ok, 0x0201)), &changed);
    Store(&p.tx_latency, Offset32(m, ok, 0x8204), &changed);
    Store(&p.tx_latency_min, Offset32(m, ok, 0x8205), &changed);
    Store(&p.rx_latency, Offset32(m, ok, 0x8301), &changed);
    Store(&p.rx_latency_max, Offset32(m, ok, 0x8302), &changed);
    Store(&p.rx_latency_min, Offset32(m, ok, 0x8306), &changed);
    Store(&p.rx_latency_network, Offset32(m, ok, 0x8304), &changed);
    Store(&p.aes67_mcast_prefix, Offset32(m, ok, 0x8060), &changed);
    // Zero-filled, as the whole array is copied into the device below. The text is cut to 15
    // characters and a terminator before the comparison; comparing the uncut text would report a
    // longer name as changed at each refresh.
    char name[sizeof p.clock_subdomain_name] = {};
    const uint8_t *entry = ok ? dgcp_props_by_key(m, 0x8021) : nullptr;
    const char *text = entry ? dgcp_array_msg_buffer_get_string(m, dgcp_prop_offset(entry), DGCP_PROP_ENTRY_SIZE)
                             : nullptr;
    if (text)
        snprintf(name, sizeof name, "%s", text);
    if (strcmp(name, p.clock_subdomain_name) != 0) {
        memcpy(p.clock_subdomain_name, name, sizeof name);
        changed = true;
    }
    // One notification covers all the values, sent after the last is stored so that a listener
    // reading them back sees a consistent set.
    if (changed)
        dr_device_fire_changes(device, 1u << DR_DEVICE_COMPONENT_PROPERTIES);
    // Version 0x25FF ends the refresh here, 0x2600 goes on to the port range. The getter of the
    // range refuses the same versions.
    if (dr_device_get_request_version(device) < 0x2600) {
        dr_device_clear_component_stale(device, DR_DEVICE_COMPONENT_PROPERTIES);
        Complete(device, response->request, AUD_SUCCESS);
        return;
    }
    // Sent on the same request, so the caller's one callback covers both messages. The component
    // stays stale until the range is answered; if the send fails, the request ends with that error
    // and a later update asks for everything again.
    const aud_error_t result = dr_device_resend(device, response->request, ARCP_OP_RX_UNICAST_PORTS_QUERY, nullptr);
    if (result != AUD_SUCCESS)
        Complete(device, response->request, result);
}

// Second half of the refresh, with three outcomes: a range is stored, a status of the 0x03x group
// counts as no range, and any other error ends the request with the component still stale.
void dr_device_handle_unicast_port_range(dr_device_t *device, const dr_device_response_t *response)
{
    const uint8_t *m = response->message;
    if (response->status_code == DGCP_STATUS_SUCCESS) {
        // The two ports lie at bytes 14 to 15 and 16 to 17, so 18 bytes is the least that can be
        // read. A shorter message leaves the stored range and the stale mark as they were.
        if (dgcp_size(m) < 18) {
            Complete(device, response->request, AUD_ERR_INVALIDDATA);
            return;
        }
        bool changed = false;
        Store(&device->unicast_port_low, aud_get_u16_be(m + 14), &changed);
        Store(&device->unicast_port_high, aud_get_u16_be(m + 16), &changed);
        if (changed)
            dr_device_fire_changes(device, 1u << DR_DEVICE_COMPONENT_PROPERTIES);
    } else if ((response->status_code & 0xFF0) == 0x030) {
        // The mask drops the low four bits of the status: 0x0031 & 0xFF0 is 0x030, so 0x0030 to
        // 0x003F all come here. The refresh still succeeds, with 0 for both ports.
        device->unicast_port_low = 0;
        device->unicast_port_high = 0;
    } else {
        // The stale mark is left in place, so the next update starts again with the property
        // query.
        Complete(device, response->request, dgcp_status_to_aud_error(response->status_code));
        return;
    }
    dr_device_clear_component_stale(device, DR_DEVICE_COMPONENT_PROPERTIES);
    Complete(device, response->request, AUD_SUCCESS);
}

// ---- Property sets ---------------------------------------------------------------------

namespace {

// The kSettable values are masks for the device's property_settable bits; the rest are a version
// limit, a request code and a range limit.
enum
{
    // The sets that apply their changes need at least this request version, one above the version
    // that brings in the port range query.
    kRequestVersionSets = 0x2601,
    kSettableTxFppSuggested = 1u << 3,
    kSettableAdvertScope = (1u << 13) | (1u << 14),
    kSettableAes67Prefix = 1u << 15,
    // Request code kept with a property set. The answer handler reads it back: non-zero lets it
    // send the refresh messages, 0 only stores the values.
    kApplyChanges = 1,
    kMaxAdvertScope = 3
};

// One property to set, its value in host byte order. PropertyBody picks the width from the key, so
// the value of a key without data must fit 16 bits.
struct Property
{
    uint16_t key;
    uint32_t value;
};

bool PropertyBody(dgcp_packet_buf *buf, const Property *properties, unsigned count)
{
    if (!dgcp_array_msg_buffer_init(buf, count, DGCP_PROP_ENTRY_SIZE))
        return false;
    for (unsigned i = 0; i < count; ++i) {
        // A key with data gets four big-endian bytes outside its entry, since latencies in
        // nanoseconds outgrow 16 bits: 250 us is 250000 ns, written as 00 03 D0 90. Other keys
        // carry their value in the entry, already in network byte order.
        if (properties[i].key & DGCP_PROP_KEY_HAS_DATA) {
            uint8_t bytes[4];
            aud_put_u32_be(bytes, properties[i].value);
            if (!dgcp_props_alloc_data(buf, properties[i].key, sizeof bytes, DGCP_OFFSET_ALIGN_32, bytes))
                return false;
        } else if (!dgcp_props_alloc(buf, properties[i].key, dgcp_htons(uint16_t(properties[i].value)))) {
            return false;
        }
    }
    return true;
}

// The common path of all property sets. The body lambda captures the arguments by reference, which
// holds because the message is built and sent before dr_device_send_request returns; callers can
// therefore pass arrays on their own stack.
aud_error_t SendProperties(dr_device_t *device, dr_device_response_fn *callback, dr_request_id_t *request,
                           const Property *properties, unsigned count, uint32_t code)
{
    // The name can be null, and a null must not reach the %s of the log.
    const char *name = dr_device_get_name(device);
    aud_log(device->env ? device->env->log : nullptr, AUD_LOGLEVEL_DEBUG, "%s: setting %u properties\n",
            name ? name : "", count);
    return dr_device_send_request(
        device, callback, request, ARCP_OP_PROPERTY_SET,
        [&](dgcp_packet_buf *buf) { return PropertyBody(buf, properties, count); }, code);
}

bool OldRouter(const dr_device_t *device)
{
    return device->router_version.major < 3;
}

// The product is 32 bits wide: 4294967 us is the largest latency that fits, and a greater one
// wraps.
uint32_t Nanoseconds(uint32_t us)
{
    return us * 1000u;
}

} // namespace

// Latency and frames per packet travel in one message, so one answer settles both. Below version
// 0x2601 nothing is sent and no request is made.
aud_error_t dr_device_set_tx_performance_us(dr_device_t *device, dr_device_response_fn *callback,
                                            dr_request_id_t *request, uint32_t latency_us, uint16_t fpp)
{
    if (dr_device_get_request_version(device) < kRequestVersionSets)
        return AUD_ERR_VERSION;
    const Property properties[] = {{0x8204, Nanoseconds(latency_us)}, {0x0210, fpp}};
    return SendProperties(device, callback, request, properties, 2, kApplyChanges);
}

namespace {

// The version matters only when the change is to be applied at once. Without apply the request
// carries code 0: the answer still updates the stored value, but no refresh message follows.
aud_error_t SetOneReceiveProperty(dr_device_t *device, dr_device_response_fn *callback, dr_request_id_t *request,
                                  Property property, aud_bool_t apply)
{
    if (apply && dr_device_get_request_version(device) < kRequestVersionSets)
        return AUD_ERR_VERSION;
    return SendProperties(device, callback, request, &property, 1, apply ? kApplyChanges : 0);
}

} // namespace

aud_error_t dr_device_set_rx_latency(dr_device_t *device, dr_device_response_fn *callback, dr_request_id_t *request,
                                     uint32_t latency_us, aud_bool_t apply)
{
    return SetOneReceiveProperty(device, callback, request, {0x8301, Nanoseconds(latency_us)}, apply);
}

aud_error_t dr_device_set_rx_latency_network_us(dr_device_t *device, dr_device_response_fn *callback,
                                                dr_request_id_t *request, uint32_t latency_us, aud_bool_t apply)
{
    return SetOneReceiveProperty(device, callback, request, {0x8304, Nanoseconds(latency_us)}, apply);
}

aud_error_t dr_device_set_rx_fpp(dr_device_t *device, dr_device_response_fn *callback, dr_request_id_t *request,
                                 uint16_t fpp, aud_bool_t apply)
{
    return SetOneReceiveProperty(device, callback, request, {0x0310, fpp}, apply);
}

aud_error_t dr_device_set_rx_performance_us(dr_device_t *device, dr_device_response_fn *callback,
                                            dr_request_id_t *request, uint32_t latency_us, uint16_t fpp)
{
    if (dr_device_get_request_version(device) < kRequestVersionSets)
        return AUD_ERR_VERSION;
    // Routers before 3.0.0 take the network latency as part of the set.
    const Property properties[] = {{0x8301, Nanoseconds(latency_us)}, {0x0310, fpp}, {0x8304, 1}};
    // The array always holds the network latency as its third entry; the count of 2 keeps it out
    // of the message for routers from 3.0.0 on.
    return SendProperties(device, callback, request, properties, OldRouter(device) ? 3 : 2, kApplyChanges);
}

// Sets the suggested transmit side and the receive side to the same latency and frames per packet
// in one message.
aud_error_t dr_device_set_unicast_performance_us(dr_device_t *device, dr_device_response_fn *callback,
                                                 dr_request_id_t *request, uint32_t latency_us, uint16_t fpp)
{
    if (dr_device_get_request_version(device) < kRequestVersionSets)
        return AUD_ERR_VERSION;
    // Room for the fullest case: the three entries always sent, the suggested transmit frames per
    // packet and the network latency for an older router.
    Property properties[5];
    unsigned count = 0;
    properties[count++] = {0x8205, Nanoseconds(latency_us)};
    // Left out when the device does not offer it as settable; the other entries are still sent.
    if (device->property_settable & kSettableTxFppSuggested)
        properties[count++] = {0x0211, fpp};
    properties[count++] = {0x8301, Nanoseconds(latency_us)};
    properties[count++] = {0x0310, fpp};
    if (OldRouter(device))
        properties[count++] = {0x8304, 1000};
    return SendProperties(device, callback, request, properties, count, kApplyChanges);
}

aud_error_t dr_device_set_rx_flow_default_slots(dr_device_t *device, dr_device_response_fn *callback,
                                                dr_request_id_t *request, uint16_t slots)
{
    if (dr_device_get_request_version(device) < kRequestVersionSets)
        return AUD_ERR_VERSION;
    const Property property = {0x0303, slots};
    return SendProperties(device, callback, request, &property, 1, kApplyChanges);
}

// A null pointer leaves that scope out of the message. With a dbcp scope of 2 and a tx scope of 5
// only the first is sent; with neither usable the call fails before the device's abilities are
// looked at.
aud_error_t dr_device_set_advert_scope(dr_device_t *device, dr_device_response_fn *callback,
                                       dr_request_id_t *request, const uint32_t *dbcp_scope, const uint32_t *tx_scope)
{
    // Only scopes the device knows (0 to 3) are sent: a scope above them would be
    // refused by the device while the other one stayed unsent.
    Property properties[2];
    unsigned count = 0;
    if (dbcp_scope && *dbcp_scope <= kMaxAdvertScope)
        properties[count++] = {0x0022, *dbcp_scope};
    if (tx_scope && *tx_scope <= kMaxAdvertScope)
        properties[count++] = {0x0201, *tx_scope};
    if (count == 0)
        return AUD_ERR_INVALIDPARAMETER;
    // Needs both scopes to be settable, even when only one of them is given.
    if (!dr_device_can_set_advert_scope(device))
        return AUD_ERR_NOTSUPPORTED;
    return SendProperties(device, callback, request, properties, count, 0);
}

aud_error_t dr_device_set_network_loopback(dr_device_t *device, dr_device_response_fn *callback,
                                           dr_request_id_t *request, aud_bool_t on)
{
    const Property property = {0x00F0, on ? 1u : 0u};
    return SendProperties(device, callback, request, &property, 1, 0);
}

aud_error_t dr_device_set_aes67_mcast_prefix(dr_device_t *device, dr_device_response_fn *callback,
                                             dr_request_id_t *request, uint32_t prefix)
{
    if (!(device->property_settable & kSettableAes67Prefix))
        return AUD_ERR_NOTSUPPORTED;
    if ((prefix & 0xEF000000u) != 0xEF000000u)
        return AUD_ERR_INVALIDDATA;
    device->properties.aes67_mcast_prefix = prefix;
    const Property property = {0x8060, prefix};
    return SendProperties(device, callback, request, &property, 1, 0);
}

namespace {

// What a set answer led to, gathered over all its properties. An incomplete marker makes the
// component stale, a changed one fires the notification. Transmit and receive changes are kept
// apart because each has its own refresh message; kOtherChanged has none.
enum
{
    kTxIncomplete = 0x1,
    kRxIncomplete = 0x2,
    kTxChanged = 0x4,
    kRxChanged = 0x8,
    kOtherChanged = 0x10
};

// A non-zero value that differs is stored (changed_marker); a zero value is a property
// the device did not complete (incomplete_marker, when given).
template <typename T>
void StoreSet(T *field, uint32_t value, unsigned changed_marker, unsigned incomplete_marker, unsigned *markers)
{
    if (value == 0) {
        *markers |= incomplete_marker;
        // The field keeps its old value, and the marker has the component read again from the
        // device.
        return;
    }
    if (*field != T(value)) {
        *field = T(value);
        *markers |= changed_marker;
    }
}

// For values where 0 is a real setting, such as loopback off or scope 0, so zero is stored like
// any other value and nothing counts as incomplete.
template <typename T>
void StoreOther(T *field, uint32_t value, unsigned *markers)
{
    if (*field != T(value)) {
        *field = T(value);
        *markers |= kOtherChanged;
    }
}

// Moves one accepted value into the device record. Keys without a case are passed over, such as
// 0x8205, whose field is filled from the receive latency instead.
void ApplySetValue(dr_device_t *device, uint16_t key, uint32_t value, unsigned *markers)
{
    auto &p = device->properties;
    switch (key) {
    case 0x8204:
        StoreSet(&p.tx_latency, value, kTxChanged, kTxIncomplete, markers);
        break;
    case 0x0210:
        StoreSet(&p.tx_fpp, value, kTxChanged, kTxIncomplete, markers);
        break;
    case 0x0211:
        StoreSet(&p.tx_fpp_suggested, value, kTxChanged, kTxIncomplete, markers);
        break;
    case 0x8301:
        // The receive latency doubles as the minimum transmit latency, so a change touches both
        // sides. If 1000000 is stored and 2000000 arrives, both fields become 2000000 and both
        // changed markers are set, which can lead to both refresh messages.
        if (value == 0) {
            *markers |= kRxIncomplete;
        } else if (p.rx_latency != value) {
            p.rx_latency = value;
            p.tx_latency_min = value;
            *markers |= kRxChanged | kTxChanged;
        }
        break;
    case 0x8304:
        StoreSet(&p.rx_latency_network, value, kRxChanged, kRxIncomplete, markers);
        break;
    case 0x0310:
        StoreSet(&p.rx_fpp, value, kRxChanged, kRxIncomplete, markers);
        break;
    case 0x0303:
        StoreSet(&p.rx_flow_default_slots, value, kRxChanged, kRxIncomplete, markers);
        break;
    case 0x8060:
        StoreSet(&p.aes67_mcast_prefix, value, kRxChanged, kRxIncomplete, markers);
        break;
    case 0x0311:
        // Below protocol version 0x2603 a zero here is ignored without a marker; from that version
        // on it counts as incomplete.
        StoreSet(&p.rx_fpp_min, value, kRxChanged, device->protocol_version >= 0x2603 ? kRxIncomplete : 0, markers);
        break;
    case 0x00F0:
        // Brought down to 0 or 1 before the comparison, so a different non-zero value for "on" is
        // not taken as a change.
        StoreOther(&p.network_loopback, value ? 1u : 0u, markers);
        break;
    case 0x0022:
        StoreOther(&p.dbcp_advert_scope, value, markers);
        break;
    case 0x0201:
        StoreOther(&p.tx_advert_scope, value, markers);
        break;
    default:
        break;
    }
}

// The entry's value: a 16-bit integer, or the 32-bit value its offset names (false
// when it names none).
bool EntryValue(const uint8_t *message, const uint8_t *entry, uint32_t *value)
{
    if (!(dgcp_prop_key(entry) & DGCP_PROP_KEY_HAS_DATA)) {
        *value = dgcp_prop_valint(entry);
        return true;
    }
    const uint8_t *data = dgcp_array_msg_buffer_get_data(message, dgcp_prop_offset(entry), DGCP_PROP_ENTRY_SIZE,
                                                         DGCP_OFFSET_ALIGN_8, 4);
    if (!data)
        return false;
    *value = aud_get_u32_be(data);
    return true;
}

} // namespace

// Goes by the properties asked for, not by those answered: each asked key is looked up in the
// answer and is refused, answered with a value, or not mentioned. The gathered markers then decide
// on the stale mark, the notification and the refresh messages, in that order, before the request
// is completed.
void dr_device_handle_properties_set(dr_device_t *device, const dr_device_response_t *response)
{
    dr_request_id_t request = response->request;
    // Read first, while the request is still in use; Complete at the end gives it up.
    const uint32_t code = dr_devices_get_request_code(device->devices, request);
    // Points into the request's own packet, which dr_device_resend builds anew. Everything needed
    // from it must be taken before the first refresh message goes out.
    const uint8_t *asked = response->request->message;
    const uint8_t *answer = response->message;
    aud_error_t result = AUD_SUCCESS;
    // Keeps the first error. Later ones do not replace it, and the remaining properties are still
    // handled.
    const auto keep = [&result](aud_error_t error) {
        if (result == AUD_SUCCESS)
            result = error;
    };
    unsigned markers = 0;
    const unsigned asked_count = dgcp_array_msg_count(asked);
    const unsigned answer_count = dgcp_array_msg_count(answer);
    for (unsigned i = 0; i < asked_count; ++i) {
        const uint8_t *own = dgcp_array_msg_entry_at_index(asked, i, DGCP_PROP_ENTRY_SIZE);
        if (!own)
            break;
        const uint16_t key = dgcp_prop_key(own);
        const uint8_t *found = nullptr;
        bool refused = false;
        for (unsigned j = 0; j < answer_count && !found && !refused; ++j) {
            const uint8_t *entry = dgcp_array_msg_entry_at_index(answer, j, DGCP_PROP_ENTRY_SIZE);
            if (!entry)
                break;
            // An entry with the key itself is the device's value. An entry with a key of 0 to 2
            // whose value is the asked key is a refusal: key 1 with value 0x0310 refuses 0x0310.
            // The first entry of either kind ends the search.
            if (dgcp_prop_key(entry) == key)
                found = entry;
            else if (dgcp_prop_key(entry) <= 2 && dgcp_prop_valint(entry) == key)
                refused = true;
        }
        // A refused value is not stored. The stale mark makes the next update fetch what the
        // device really uses, and the other properties of the set still count.
        if (refused) {
            keep(AUD_ERR_INVALIDDATA);
            dr_device_mark_component_stale(device, DR_DEVICE_COMPONENT_PROPERTIES);
            continue;
        }
        uint32_t value = 0;
        // A key the answer does not mention is taken as accepted with the value asked for: if
        // 0x0210 was set to 16 and has no entry in the answer, tx_fpp becomes 16. The request
        // fails only if the value cannot be read from its message.
        if (!(found ? EntryValue(answer, found, &value) : EntryValue(asked, own, &value))) {
            keep(AUD_ERR_INVALIDDATA);
            continue;
        }
        ApplySetValue(device, key, value, &markers);
    }
    if (markers & (kTxIncomplete | kRxIncomplete))
        dr_device_mark_component_stale(device, DR_DEVICE_COMPONENT_PROPERTIES);
    if (markers & (kTxChanged | kRxChanged | kOtherChanged))
        dr_device_fire_changes(device, 1u << DR_DEVICE_COMPONENT_PROPERTIES);
    const auto open_range = [](dgcp_packet_buf *buf) {
        return arcp_query_range_init(buf) && arcp_query_range_add_range(buf, 1, 0);
    };
    // The device applies a changed latency only when told to; its answers to these
    // find the request completed.
    if ((markers & kTxChanged) && code && !device->local) {
        const aud_error_t sent = dr_device_resend(device, request, ARCP_OP_DEVICE_REFRESH, open_range);
        if (sent != AUD_SUCCESS)
            keep(sent);
    }
    // Can follow the transmit refresh on the same request, which then holds this later message. A
    // failed first send does not stop this one.
    if ((markers & kRxChanged) && code) {
        const aud_error_t sent = dr_device_resend(device, request, ARCP_OP_RX_FLOW_REFRESH, open_range);
        if (sent != AUD_SUCCESS)
            keep(sent);
    }
    // The result covers the set and the sending of the refresh messages. Values already stored
    // stay stored when one of those sends fails.
    Complete(device, request, result);
}

// ---- Getters -------------------------------------------------------------------------

#define DR_ACTIVE_VALUE(value) (Active(device) ? (value) : 0)

// As with the other getters built on DR_ACTIVE_VALUE, 0 can mean that the device is not active or
// that the value is 0. The division drops the rest: 250999 ns reads as 250 us.
uint32_t dr_device_get_tx_latency_us(const dr_device_t *device)
{
    return DR_ACTIVE_VALUE(device->properties.tx_latency / 1000);
}

// Follows the receive latency once that has been changed by a set, until a refresh reads the
// device's own value.
uint32_t dr_device_get_tx_latency_min_us(const dr_device_t *device)
{
    return DR_ACTIVE_VALUE(device->properties.tx_latency_min / 1000);
}

uint16_t dr_device_get_tx_fpp(const dr_device_t *device)
{
    return DR_ACTIVE_VALUE(device->properties.tx_fpp);
}

uint16_t dr_device_get_tx_fpp_suggested(const dr_device_t *device)
{
    return DR_ACTIVE_VALUE(device->properties.tx_fpp_suggested);
}

uint32_t dr_device_get_rx_latency_us(const dr_device_t *device)
{
    return DR_ACTIVE_VALUE(device->properties.rx_latency / 1000);
}

uint32_t dr_device_get_rx_latency_max_us(const dr_device_t *device)
{
    return DR_ACTIVE_VALUE(device->properties.rx_latency_max / 1000);
}

// Keeps the part that the microsecond getter drops: 1500 ns is 1500 here and 1 there.
uint32_t dr_device_get_rx_latency_max_ns(const dr_device_t *device)
{
    return DR_ACTIVE_VALUE(device->properties.rx_latency_max);
}

uint32_t dr_device_get_rx_latency_min_us(const dr_device_t *device)
{
    return DR_ACTIVE_VALUE(device->properties.rx_latency_min / 1000);
}

uint32_t dr_device_get_rx_latency_min_ns(const dr_device_t *device)
{
    return DR_ACTIVE_VALUE(device->properties.rx_latency_min);
}

uint32_t dr_device_get_rx_latency_network_us(const dr_device_t *device)
{
    return DR_ACTIVE_VALUE(device->properties.rx_latency_network / 1000);
}

uint16_t dr_device_get_rx_fpp(const dr_device_t *device)
{
    return DR_ACTIVE_VALUE(device->properties.rx_fpp);
}

uint16_t dr_device_get_rx_fpp_min(const dr_device_t *device)
{
    return DR_ACTIVE_VALUE(device->properties.rx_fpp_min);
}

uint16_t dr_device_get_rx_flow_default_slots(const dr_device_t *device)
{
    return DR_ACTIVE_VALUE(device->properties.rx_flow_default_slots);
}

// Null for an inactive device and for an empty name. Otherwise the pointer leads into the device
// record, so the text changes with a later refresh; copy it to keep it.
const char *dr_device_get_clock_subdomain_name(const dr_device_t *device)
{
    return Active(device) && device->properties.clock_subdomain_name[0] ? device->properties.clock_subdomain_name
                                                                          : nullptr;
}

uint32_t dr_device_get_dbcp_advert_scope(const dr_device_t *device)
{
    return DR_ACTIVE_VALUE(device->properties.dbcp_advert_scope);
}

uint32_t dr_device_get_tx_advert_scope(const dr_device_t *device)
{
    return DR_ACTIVE_VALUE(device->properties.tx_advert_scope);
}

uint32_t dr_device_get_network_loopback(const dr_device_t *device)
{
    return device->properties.network_loopback;
}

aud_bool_t dr_device_has_network_loopback(const dr_device_t *device)
{
    return (device->property_settable & (1u << 12)) ? 1 : 0;
}

// With only one of bits 13 and 14 set the answer is no. dr_device_set_advert_scope uses this as
// its gate.
aud_bool_t dr_device_can_set_advert_scope(const dr_device_t *device)
{
    const uint32_t both = (1u << 13) | (1u << 14);
    return Active(device) && (device->property_settable & both) == both;
}

// Lack of support is reported ahead of an inactive device or a null pointer. Only the upper 16
// bits are handed out: a stored 0xEF450123 comes back as 0xEF450000.
aud_error_t dr_device_get_aes67_mcast_prefix(const dr_device_t *device, uint32_t *prefix)
{
    if (!(device->property_available & (1u << 15)))
        return AUD_ERR_NOTSUPPORTED;
    if (!Active(device) || !prefix)
        return AUD_ERR_INVALIDPARAMETER;
    *prefix = device->properties.aes67_mcast_prefix & 0xFFFF0000u;
    return AUD_SUCCESS;
}

// Tells whether each property in question that the device has can also be set. One that is not
// available does not count against it: bit 3 missing from both masks passes, bit 3 available but
// not settable fails.
aud_bool_t dr_device_can_set_unicast_performance(const dr_device_t *device)
{
    // The same limit as in the setter: 0x2600 is too old, 0x2601 will do.
    if (dr_device_get_request_version(device) <= 0x2600)
        return 0;
    for (unsigned bit : {1u, 3u, 4u, 8u}) {
        const uint32_t mask = 1u << bit;
        if ((device->property_available & mask) && !(device->property_settable & mask))
            return 0;
    }
    return 1;
}

// Either pointer may be null when only one end is wanted. A range of 0 to 0 is also what remains
// when the device answered the query with a status of the 0x03x group.
aud_error_t dr_device_get_manual_unicast_receive_port_range(const dr_device_t *device, uint16_t *low,
                                                            uint16_t *high)
{
    if (!Active(device))
        return AUD_ERR_INVALIDSTATE;
    if (dr_device_get_request_version(device) < 0x2600)
        return AUD_ERR_VERSION;
    if (low)
        *low = device->unicast_port_low;
    if (high)
        *high = device->unicast_port_high;
    return AUD_SUCCESS;
}

// Both ends belong to the range: with 6000 to 6010, ports 6000 and 6010 pass and 6011 does not.
// With 0 stored for both ends, only port 0 passes.
aud_bool_t dr_device_is_valid_manual_unicast_port(const dr_device_t *device, uint16_t port)
{
    return device->unicast_port_low <= port && port <= device->unicast_port_high;
}
