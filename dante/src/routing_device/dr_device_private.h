#pragma once
// The records behind the registry, the address set and the device, shared by their
// source files only.

#include "dr_device.h"

#include "dante/platform_shared/aud_list.h"
#include "dante/src/discovery/dnssd/dnssd_client.h"
#include "dante/src/routing/routing_model_rx.h"

#include <cstdint>
#include <functional>

struct dr_handles
{
    uint32_t cursor;
    uint32_t num_handles;
    dr_handle_t *handles;
};

struct dr_request
{
    uint32_t active;
    uint16_t seqnum;
    // Opcode of the message last sent for the request: a response must echo it.
    uint16_t opcode;
    dr_device_t *device;
    dr_device_response_fn *callback;
    // When the message last sent for the request has waited long enough (monotonic
    // clock); set by each send, so a continuation waits afresh.
    uint32_t timed;
    aud_utime_t deadline;
    uint32_t code;
    aud_error_t result;
    uint8_t batch[16];
    dgcp_packet_buf packet; // packet.packet points at message
    uint8_t message[DGCP_PACKET_BUF_DEFAULT_SIZE];
    void *context;
};

struct dr_devices
{
    aud_env *env;
    dr_handles_t *handles;
    void *context;
    dr_devices_sockets_changed_fn *sockets_changed;
    uint32_t request_limit;
    uint32_t request_count;
    uint32_t request_next;
    dr_request *requests;
    uint16_t next_seqnum;
    aud_socket_t comms_socket;
    aud_socket_t unix_socket;
    aud_list_t devices;
    aud_interface_t localhost;
    aud_bool_t have_localhost;
    uint32_t processing;
    uint32_t sockets_changed_pending;
    uint8_t rx_buf[DR_DEVICES_RECV_BUF_SIZE];
    aud_sockaddr_t rx_source;
    char errbuf[AUD_ERROR_MESSAGE_SIZE];
};

enum
{
    DR_ADDRESS_FLAG_VALID = 0x1,
    DR_ADDRESS_FLAG_RESOLVING = 0x2,
    DR_ADDRESS_FLAG_QUERYING = 0x4,
    DR_ADDRESS_HOST_TARGET_SIZE = 1009
};

struct dr_device_address_record
{
    dr_device_addresses_t *owner;
    uint32_t flags;
    uint32_t interface_index;
    dnssd_ref *sdref;
    int socket;
    char host_target[DR_ADDRESS_HOST_TARGET_SIZE];
    uint16_t port;
    aud_sockaddr_t address;
};

struct dr_device_addresses
{
    dr_device_t *device;
    uint32_t num_addresses;
    dr_device_address_record addresses[DR_DEVICE_MAX_INTERFACES];
    aud_error_t error;
};

dr_device_addresses_t *dr_device_addresses_new(dr_device_t *device, unsigned count);
void dr_device_addresses_delete(dr_device_addresses_t *set);
unsigned dr_device_addresses_num_addresses(const dr_device_addresses_t *set);
const aud_sockaddr_t *dr_device_addresses_address_at_index(const dr_device_addresses_t *set, unsigned index);
unsigned dr_device_addresses_num_valid_addresses(const dr_device_addresses_t *set);
void dr_device_addresses_set_address_at_index(dr_device_addresses_t *set, unsigned index,
                                              const aud_sockaddr_t *address);
aud_error_t dr_device_addresses_resolve_address_at_index(dr_device_addresses_t *set, unsigned index,
                                                         unsigned interface_index);
unsigned dr_device_addresses_get_sockets(dr_device_addresses_t *set, dante_sockets_t *sockets);
aud_error_t dr_device_addresses_process_sockets(dr_device_addresses_t *set, dante_sockets_t *ready, int *changed);
// True when source is the address and port of one of the set's valid addresses.
aud_bool_t dr_device_addresses_contains(const dr_device_addresses_t *set, const aud_sockaddr_t *source);

struct dr_device
{
    dr_devices_t *devices;
    aud_env *env;
    aud_list_node_t node;
    void *context;
    uint32_t local;
    dr_device_changed_fn *changed;
    dr_device_addresses_t *addresses;
    dr_device_state_t state;
    uint32_t stale[DR_DEVICE_COMPONENT_COUNT];
    uint32_t safe_mode;
    dr_device_version_t router_version;
    uint16_t protocol_version;
    char connect_name[DANTE_ADVERTISED_NAME_LENGTH];
    char advertised_name[DANTE_ADVERTISED_NAME_LENGTH];
    char actual_name[DANTE_NAME_LENGTH];
    char default_name[DANTE_NAME_LENGTH];
    uint32_t status_flags;
    uint32_t capability_flags;
    uint16_t num_interfaces;
    uint16_t num_txchannels;
    uint16_t num_rxchannels;
    uint16_t max_txlabels;
    uint16_t max_txflows;
    uint16_t max_rxflows;
    uint16_t txflow_slots;
    uint16_t rxflow_slots;
    uint16_t rxflow_error_flags_available;
    uint16_t rxflow_error_fields_available;
    struct dr_txchannel **txchannels;
    struct dr_rxchannel **rxchannels;
    struct dr_txflows *txflows;
    struct dr_rxflows *rxflows;
    struct dr_txlabel *txlabels;
    // Where a receive template of an answer is read before it joins the flows.
    drm_rxflow_t *rxflow_memory;
    struct
    {
        uint32_t first;
        uint32_t second;
        uint16_t *values;
    } error_flags;
    struct
    {
        uint32_t first;
        uint32_t second;
        uint32_t *values;
    } error_fields[5];
    // Property values; latencies in nanoseconds.
    struct
    {
        uint32_t tx_latency;
        uint32_t tx_latency_min;
        uint16_t tx_fpp;
        uint16_t tx_fpp_suggested;
        uint32_t rx_latency;
        uint32_t rx_latency_max;
        uint32_t rx_latency_min;
        uint32_t rx_latency_network;
        uint16_t rx_fpp;
        uint16_t rx_fpp_min;
        uint16_t rx_flow_default_slots;
        char clock_subdomain_name[16];
        uint32_t network_loopback;
        uint32_t dbcp_advert_scope;
        uint32_t tx_advert_scope;
        uint32_t aes67_mcast_prefix;
    } properties;
    uint16_t unicast_port_low;
    uint16_t unicast_port_high;
    uint32_t property_available;
    uint32_t property_settable;
    uint32_t batching;
    uint32_t pending_changes;
    uint32_t pending_capability_queries;
    aud_error_t error_state_error;
    char error_state_action[128];
};

// Requests the routing formats have no builder of their own for.
enum
{
    DR_OP_TX_FLOW_DELETE_ALL = 0x2202,
    DR_OP_RX_FLOW_DELETE_ALL = 0x3202
};

enum
{
    DR_DEVICE_PENDING_PROP_AVAIL = 0x1,
    DR_DEVICE_PENDING_NAMES = 0x2
};

// The capabilities sequence and the component answers (dr_device_capabilities.cpp).
void dr_device_handle_capabilities(dr_device_t *device, const dr_device_response_t *response);
void dr_device_handle_property_availability(dr_device_t *device, const dr_device_response_t *response);
void dr_device_handle_router_identity(dr_device_t *device, const dr_device_response_t *response);
void dr_device_free_components(dr_device_t *device);
// Builds the collections of a device whose capabilities just arrived: 0 or 6.
aud_error_t dr_device_create_components(dr_device_t *device);

// Reserves a request, writes the head with opcode, lets body add the body (false: no
// room, 35), sends it; cancels the request on failure. The request id in *out.
aud_error_t dr_device_send_request(dr_device_t *device, dr_device_response_fn *callback, dr_request_id_t *out,
                                   uint16_t opcode, const std::function<bool(dgcp_packet_buf *)> &body,
                                   uint32_t code = 0);
// Builds a query into the request's own packet and sends it again on the same request.
aud_error_t dr_device_resend(dr_device_t *device, dr_request_id_t request, uint16_t opcode,
                             const std::function<bool(dgcp_packet_buf *)> &body);

// The component answers (dr_device_components.cpp).
void dr_device_handle_txchannel_query(dr_device_t *device, const dr_device_response_t *response);
void dr_device_handle_txchannel_reflevel(dr_device_t *device, const dr_device_response_t *response);
void dr_device_handle_rxchannel_query(dr_device_t *device, const dr_device_response_t *response);
void dr_device_handle_txflow_configure(dr_device_t *device, const dr_device_response_t *response);
void dr_device_handle_mark_all_stale(dr_device_t *device, const dr_device_response_t *response);
void dr_device_handle_txchannel_flags(dr_device_t *device, const dr_device_response_t *response);
void dr_device_handle_rxflow_error_flags(dr_device_t *device, const dr_device_response_t *response);
void dr_device_handle_rxflow_error_fields(dr_device_t *device, const dr_device_response_t *response);
aud_error_t dr_device_create_error_arrays(dr_device_t *device);
void dr_device_free_error_arrays(dr_device_t *device);
void dr_device_handle_txlabel_query(dr_device_t *device, const dr_device_response_t *response);
void dr_device_handle_rxflow_query(dr_device_t *device, const dr_device_response_t *response);
void dr_device_handle_txflow_query(dr_device_t *device, const dr_device_response_t *response);
void dr_device_handle_properties_query(dr_device_t *device, const dr_device_response_t *response);
void dr_device_handle_unicast_port_range(dr_device_t *device, const dr_device_response_t *response);
void dr_device_handle_lockdown(dr_device_t *device, const dr_device_response_t *response);
void dr_device_handle_rxchannel_subscribe(dr_device_t *device, const dr_device_response_t *response);
void dr_device_handle_rxchannel_relabel(dr_device_t *device, const dr_device_response_t *response);
// The answer to a message of a transmit label batch: true when it was one (and the
// batch went on or ended).
bool dr_device_continue_txlabel_batch(dr_device_t *device, const dr_device_response_t *response);
void dr_device_handle_txlabel_configure(dr_device_t *device, const dr_device_response_t *response);
void dr_device_handle_properties_set(dr_device_t *device, const dr_device_response_t *response);
void dr_device_handle_rxflow_configure(dr_device_t *device, const dr_device_response_t *response);
void dr_device_handle_rxtemplate_query(dr_device_t *device, const dr_device_response_t *response);
void dr_device_handle_rxtemplate_configure(dr_device_t *device, const dr_device_response_t *response);
// The one channel list the template answers and the template commit use.
struct arcp_rx_template_chans *dr_rxflow_template_scratch(void);
// The routing model's record behind a receive flow handle and its device; null for a
// bad handle.
const drm_rxflow_t *dr_rxflow_handle_flow(const dr_handle_t *handle, dr_device_t **device);
