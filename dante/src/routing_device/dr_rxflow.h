#pragma once
// A routing device's receive flows, rebuilt from its receive flow queries, each held as
// a receive flow record of the routing model. Callers reach a flow through a
// reference-counted handle of the registry (one for the whole registry): take it,
// read, and release it in one pass, never across a refresh.

#include "dr_device.h"
#include "dr_properties.h"

#include "dante/src/routing/routing_model_rx.h"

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
aud_error_t dr_rxflow_is_multicast_template(const dr_rxflow_t *flow, aud_bool_t *multicast_template);
aud_error_t dr_rxflow_is_unicast_template(const dr_rxflow_t *flow, aud_bool_t *unicast_template);
// The AES67 values of an AES67 flow, 0 for any other.
aud_error_t dr_rxflow_get_aes67_media_clock_offset(const dr_rxflow_t *flow, uint32_t *offset);
aud_error_t dr_rxflow_get_aes67_sdp_session_id(const dr_rxflow_t *flow, uint64_t *session);
aud_error_t dr_rxflow_get_aes67_sdp_origin_addr(const dr_rxflow_t *flow, uint32_t *address);
// The flow's error statistics on one interface, each out only when given: 3 for an
// interface (or row above 4) out of range, 36 when the device keeps no such values.
aud_error_t dr_rxflow_get_error_flags(const dr_rxflow_t *flow, unsigned intf, uint16_t *flags,
                                      dr_rxflow_error_time_t *time);
aud_error_t dr_rxflow_get_error_field_uint32(const dr_rxflow_t *flow, unsigned intf, unsigned row,
                                             uint32_t *value, dr_rxflow_error_time_t *time);
// Deletes a flow made by hand: 0x100 for a bad handle, 3 for a flow the device made
// itself; on success the handle is released.
aud_error_t dr_rxflow_delete(dr_rxflow_t **flow, dr_device_response_fn *callback, dr_request_id_t *request);
// Adds or refreshes a flow from a template read from an answer: 0, 3 for a missing
// argument, or 0x140 (device to ERROR) for a template beyond the device's limits.
aud_error_t dr_rxflows_add_template_internal(dr_rxflows_t *list, const drm_rxflow_t *template_flow,
                                             struct dr_rxflow_data **out);
// The routing model's record of a flow read from a template answer.
drm_rxflow_t *dr_rxflow_data_flow(struct dr_rxflow_data *data);

uint16_t dr_device_num_rxflows(const dr_device_t *device);
aud_error_t dr_device_rxflow_at_index(dr_device_t *device, unsigned index, dr_rxflow_t **flow);
aud_error_t dr_device_rxflow_with_id(dr_device_t *device, uint16_t id, dr_rxflow_t **flow);
aud_error_t dr_device_rxflow_with_channel(dr_device_t *device, const dr_rxchannel_t *channel, dr_rxflow_t **flow);
uint32_t dr_device_rxflow_latency_us_for_channel(const dr_device_t *device, const dr_rxchannel_t *channel);
// The RXFLOWS refresh: nothing without flows or when the mark is clear.
aud_error_t dr_device_update_rxflows(dr_device_t *device, dr_device_response_fn *callback,
                                     dr_request_id_t *request);
