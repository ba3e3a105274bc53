#pragma once
// A routing device's receive flows, rebuilt from its receive flow queries, each held as
// a receive flow record of the routing model. Callers reach a flow through a
// reference-counted handle of the registry (one for the whole registry): take it,
// read, and release it in one pass, never across a refresh.

#include "dr_device.h"

#include <cstdint>

typedef struct dr_rxflows dr_rxflows_t;
typedef dr_handle_t dr_rxflow_t;
typedef struct dr_rxchannel dr_rxchannel_t;

typedef struct dr_rxflow_address
{
    uint32_t host; // network order
    uint16_t port; // host order
} dr_rxflow_address_t;

dr_rxflows_t *dr_rxflows_new(dr_device_t *device, dr_handles_t *handles, uint16_t max_slots);
void dr_rxflows_delete(dr_rxflows_t *list);
void dr_rxflows_clear(dr_rxflows_t *list);
uint16_t dr_rxflows_num_flows(const dr_rxflows_t *list);
aud_error_t dr_rxflows_flow_at_index(dr_rxflows_t *list, unsigned index, dr_rxflow_t **handle);
aud_error_t dr_rxflows_flow_with_id(dr_rxflows_t *list, uint16_t id, dr_rxflow_t **handle);
aud_error_t dr_rxflows_flow_with_channel(dr_rxflows_t *list, const dr_rxchannel_t *channel, dr_rxflow_t **handle);
uint32_t dr_rxflows_latency_us_for_channel(const dr_rxflows_t *list, const dr_rxchannel_t *channel);
// 0; 0x140 (device to ERROR) for a record beyond the device's limits or without
// memory; 4 for a record of a 0x2600-or-later device without its status block.
aud_error_t dr_rxflows_add_flow_internal(dr_rxflows_t *list, const uint8_t *record, const uint8_t *message);

// Accessors: 0, or 0x100 for a bad handle.
aud_error_t dr_rxflow_get_id(const dr_rxflow_t *flow, uint16_t *id);
aud_error_t dr_rxflow_get_name(const dr_rxflow_t *flow, const char **name);
aud_error_t dr_rxflow_get_tx_device_name(const dr_rxflow_t *flow, const char **name);
aud_error_t dr_rxflow_get_tx_flow_name(const dr_rxflow_t *flow, const char **name);
aud_error_t dr_rxflow_is_manual(const dr_rxflow_t *flow, aud_bool_t *manual);
aud_error_t dr_rxflow_is_persistent(const dr_rxflow_t *flow, aud_bool_t *persistent);
// 36 when the flow has no interface storage.
aud_error_t dr_rxflow_is_multicast(const dr_rxflow_t *flow, aud_bool_t *multicast);
aud_error_t dr_rxflow_get_format(const dr_rxflow_t *flow, uint32_t *sample_rate, uint16_t *encoding);
aud_error_t dr_rxflow_get_latency_us(const dr_rxflow_t *flow, uint32_t *latency);
// 15 below request version 0x2600.
aud_error_t dr_rxflow_get_connections_active(const dr_rxflow_t *flow, uint16_t *mask);
aud_error_t dr_rxflow_num_slots(const dr_rxflow_t *flow, uint16_t *count);
aud_error_t dr_rxflow_num_slot_channels(const dr_rxflow_t *flow, unsigned slot, uint16_t *count);
aud_error_t dr_rxflow_slot_channel_at_index(const dr_rxflow_t *flow, unsigned slot, unsigned index,
                                            dr_rxchannel_t **channel);
aud_error_t dr_rxflow_num_interfaces(const dr_rxflow_t *flow, uint16_t *count);
aud_error_t dr_rxflow_address_at_index(const dr_rxflow_t *flow, unsigned index, dr_rxflow_address_t *address);
aud_error_t dr_rxflow_get_flow_class(const dr_rxflow_t *flow, uint16_t *flow_class);
aud_error_t dr_rxflow_release(dr_rxflow_t **flow);

uint16_t dr_device_num_rxflows(const dr_device_t *device);
aud_error_t dr_device_rxflow_at_index(dr_device_t *device, unsigned index, dr_rxflow_t **flow);
aud_error_t dr_device_rxflow_with_id(dr_device_t *device, uint16_t id, dr_rxflow_t **flow);
aud_error_t dr_device_rxflow_with_channel(dr_device_t *device, const dr_rxchannel_t *channel, dr_rxflow_t **flow);
uint32_t dr_device_rxflow_latency_us_for_channel(const dr_device_t *device, const dr_rxchannel_t *channel);
// The RXFLOWS refresh: nothing without flows or when the mark is clear.
aud_error_t dr_device_update_rxflows(dr_device_t *device, dr_device_response_fn *callback,
                                     dr_request_id_t *request);
