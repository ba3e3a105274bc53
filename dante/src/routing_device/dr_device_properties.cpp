// A device's properties (latencies, frames per packet, default slots, clock subdomain,
// loopback, advert scopes, AES67 prefix) and its manual unicast receive port range:
// the PROPERTIES refresh, its answers and the getters.

#include "dr_device_private.h"
#include "dr_properties.h"

#include "dante/src/routing/arcp.h"

#include <cstdio>
#include <cstring>

namespace {

const uint16_t kQueriedKeys[] = {0x0201, 0x8204, 0x8205, 0x0210, 0x0211, 0x8301, 0x8302, 0x8306,
                                 0x0310, 0x0311, 0x0303, 0x8021, 0x00F0, 0x8060, 0x0022};

uint16_t Integer(const uint8_t *message, bool ok, uint16_t key)
{
    const uint8_t *entry = ok ? dgcp_props_by_key(message, key) : nullptr;
    return entry ? dgcp_prop_valint(entry) : 0;
}

uint32_t Offset32(const uint8_t *message, bool ok, uint16_t key)
{
    const uint8_t *entry = ok ? dgcp_props_by_key(message, key) : nullptr;
    if (!entry)
        return 0;
    const uint8_t *value = dgcp_array_msg_buffer_get_data(message, dgcp_prop_offset(entry), DGCP_PROP_ENTRY_SIZE,
                                                          DGCP_OFFSET_ALIGN_8, 4);
    return value ? aud_get_u32_be(value) : 0;
}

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
    if (changed)
        dr_device_fire_changes(device, 1u << DR_DEVICE_COMPONENT_PROPERTIES);
    if (dr_device_get_request_version(device) < 0x2600) {
        dr_device_clear_component_stale(device, DR_DEVICE_COMPONENT_PROPERTIES);
        Complete(device, response->request, AUD_SUCCESS);
        return;
    }
    const aud_error_t result = dr_device_resend(device, response->request, ARCP_OP_RX_UNICAST_PORTS_QUERY, nullptr);
    if (result != AUD_SUCCESS)
        Complete(device, response->request, result);
}

void dr_device_handle_unicast_port_range(dr_device_t *device, const dr_device_response_t *response)
{
    const uint8_t *m = response->message;
    if (response->status_code == DGCP_STATUS_SUCCESS) {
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
        device->unicast_port_low = 0;
        device->unicast_port_high = 0;
    } else {
        Complete(device, response->request, dgcp_status_to_aud_error(response->status_code));
        return;
    }
    dr_device_clear_component_stale(device, DR_DEVICE_COMPONENT_PROPERTIES);
    Complete(device, response->request, AUD_SUCCESS);
}

// ---- Getters -------------------------------------------------------------------------

#define DR_ACTIVE_VALUE(value) (Active(device) ? (value) : 0)

uint32_t dr_device_get_tx_latency_us(const dr_device_t *device)
{
    return DR_ACTIVE_VALUE(device->properties.tx_latency / 1000);
}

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

aud_bool_t dr_device_can_set_advert_scope(const dr_device_t *device)
{
    const uint32_t both = (1u << 13) | (1u << 14);
    return Active(device) && (device->property_settable & both) == both;
}

aud_error_t dr_device_get_aes67_mcast_prefix(const dr_device_t *device, uint32_t *prefix)
{
    if (!(device->property_available & (1u << 15)))
        return AUD_ERR_NOTSUPPORTED;
    if (!Active(device) || !prefix)
        return AUD_ERR_INVALIDPARAMETER;
    *prefix = device->properties.aes67_mcast_prefix & 0xFFFF0000u;
    return AUD_SUCCESS;
}

aud_bool_t dr_device_can_set_unicast_performance(const dr_device_t *device)
{
    if (dr_device_get_request_version(device) <= 0x2600)
        return 0;
    for (unsigned bit : {1u, 3u, 4u, 8u}) {
        const uint32_t mask = 1u << bit;
        if ((device->property_available & mask) && !(device->property_settable & mask))
            return 0;
    }
    return 1;
}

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

aud_bool_t dr_device_is_valid_manual_unicast_port(const dr_device_t *device, uint16_t port)
{
    return device->unicast_port_low <= port && port <= device->unicast_port_high;
}
