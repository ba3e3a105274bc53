#pragma once
// A routing device's transmit flows, rebuilt from its transmit flow queries. Callers
// reach a flow only through a reference-counted handle of the registry (one handle
// for the whole registry): take it, read, and release it in one pass, never across a
// refresh.

#include "dr_device.h"

#include <cstdint>

typedef struct dr_txflows dr_txflows_t;
typedef dr_handle_t dr_txflow_t;
typedef struct dr_txchannel dr_txchannel_t;

typedef struct dr_txflow_address
{
    uint32_t host; // network order
    uint16_t port; // host order
} dr_txflow_address_t;

dr_txflows_t *dr_txflows_new(dr_device_t *device, dr_handles_t *handles, uint16_t max_slots);
void dr_txflows_delete(dr_txflows_t *list);
void dr_txflows_clear(dr_txflows_t *list);
uint16_t dr_txflows_num_flows(const dr_txflows_t *list);
// 3 past the end, 0x101 when the handle table is full.
aud_error_t dr_txflows_flow_at_index(dr_txflows_t *list, unsigned index, dr_txflow_t **handle);
// 11 when no flow has the id.
aud_error_t dr_txflows_flow_with_id(dr_txflows_t *list, uint16_t id, dr_txflow_t **handle);
// 0, 6 out of memory, or 0x140 for a record with more slots than a flow has (the
// device then goes to ERROR).
aud_error_t dr_txflows_add_flow_internal(dr_txflows_t *list, const uint8_t *record, const uint8_t *message);

// Accessors: 0, or 0x100 for a bad handle.
aud_error_t dr_txflow_get_id(const dr_txflow_t *flow, uint16_t *id);
aud_error_t dr_txflow_get_name(const dr_txflow_t *flow, const char **name);
aud_error_t dr_txflow_is_manual(const dr_txflow_t *flow, aud_bool_t *manual);
aud_error_t dr_txflow_is_persistent(const dr_txflow_t *flow, aud_bool_t *persistent);
aud_error_t dr_txflow_is_advertised(const dr_txflow_t *flow, aud_bool_t *advertised);
aud_error_t dr_txflow_get_format(const dr_txflow_t *flow, uint32_t *sample_rate, uint16_t *encoding);
aud_error_t dr_txflow_get_latency_us(const dr_txflow_t *flow, uint32_t *latency);
aud_error_t dr_txflow_get_fpp(const dr_txflow_t *flow, uint16_t *fpp);
aud_error_t dr_txflow_get_destination(const dr_txflow_t *flow, const char **device_name, const char **flow_name);
aud_error_t dr_txflow_num_slots(const dr_txflow_t *flow, uint16_t *count);
aud_error_t dr_txflow_channel_at_slot(const dr_txflow_t *flow, unsigned index, dr_txchannel_t **channel);
aud_error_t dr_txflow_num_interfaces(const dr_txflow_t *flow, uint16_t *count);
aud_error_t dr_txflow_address_at_index(const dr_txflow_t *flow, unsigned index, dr_txflow_address_t *address);
aud_error_t dr_txflow_get_flow_class(const dr_txflow_t *flow, uint16_t *flow_class);
aud_error_t dr_txflow_get_aes67_media_clock_offset(const dr_txflow_t *flow, uint32_t *offset);
aud_error_t dr_txflow_get_aes67_sdp_origin_addr(const dr_txflow_t *flow, uint32_t *address);
aud_error_t dr_txflow_get_aes67_sdp_session_id(const dr_txflow_t *flow, uint64_t *session);
// 0x100 when the count is already 0; the caller's variable becomes null.
aud_error_t dr_txflow_release(dr_txflow_t **flow);

// ---- Changing flows ----------------------------------------------------------------------
// A pending flow configuration, the caller's until a commit succeeds or it is discarded.
typedef struct dr_txflow_config dr_txflow_config_t;

// Deletes a flow made by hand: 0x100 for a bad handle, 3 for a flow the device made
// itself; on success the handle is released (the caller's variable becomes null).
aud_error_t dr_txflow_delete(dr_txflow_t **flow, dr_device_response_fn *callback, dr_request_id_t *request);
// A configuration holding the flow's slots, to change its channels: 0x100, 3 for a
// flow the device made itself, 6.
aud_error_t dr_txflow_replace_channels(const dr_txflow_t *flow, dr_txflow_config_t **config);
// A new persistent flow: 3 for no slots or more than the device's flows hold, 6.
aud_error_t dr_txflow_config_new(dr_device_t *device, uint16_t id, uint16_t num_slots, dr_txflow_config_t **config);
aud_error_t dr_txflow_config_new_aes67_multicast(dr_device_t *device, uint16_t id, uint16_t num_slots,
                                                 dr_txflow_config_t **config);
void dr_txflow_config_discard(dr_txflow_config_t *config);
const char *dr_txflow_config_get_name(const dr_txflow_config_t *config);
// A valid label or nothing (null or empty empties the name); 3 otherwise.
aud_error_t dr_txflow_config_set_name(dr_txflow_config_t *config, const char *name);
aud_error_t dr_txflow_config_set_samplerate(dr_txflow_config_t *config, uint32_t sample_rate);
aud_error_t dr_txflow_config_set_encoding(dr_txflow_config_t *config, uint16_t encoding);
aud_error_t dr_txflow_config_set_fpp(dr_txflow_config_t *config, uint16_t fpp);
aud_error_t dr_txflow_config_set_latency_us(dr_txflow_config_t *config, uint32_t latency_us);
uint16_t dr_txflow_config_num_slots(const dr_txflow_config_t *config);
dr_txchannel_t *dr_txflow_config_channel_at_slot(const dr_txflow_config_t *config, unsigned index);
// Puts the channel at index, taking it out of every other slot; 3 for bad arguments.
aud_error_t dr_txflow_config_add_channel(dr_txflow_config_t *config, dr_txchannel_t *channel, unsigned index);
aud_error_t dr_txflow_config_remove_channel(dr_txflow_config_t *config, const dr_txchannel_t *channel);
aud_error_t dr_txflow_config_set_channel_at_slot(dr_txflow_config_t *config, unsigned index,
                                                 dr_txchannel_t *channel);
// A null address leaves the interface without a port. 3 past the interfaces, 6.
aud_error_t dr_txflow_config_set_address(dr_txflow_config_t *config, unsigned index,
                                         const dr_txflow_address_t *address);
// New flows only (5 otherwise).
aud_error_t dr_txflow_config_set_advertised(dr_txflow_config_t *config, aud_bool_t on);
aud_error_t dr_txflow_config_set_persistent(dr_txflow_config_t *config, aud_bool_t on);
// 1 ordinary, 2 AES67 (0 means 1); 3 for another class.
aud_error_t dr_txflow_config_set_flow_class(dr_txflow_config_t *config, uint16_t flow_class);
// Sends the configuration; on success it is freed, on failure it stays the caller's.
// The format's error (older routers take the channels' preferred format), or the
// reserve or send error.
aud_error_t dr_txflow_config_commit(dr_txflow_config_t *config, dr_device_response_fn *callback,
                                    dr_request_id_t *request);

// The device's preferred format (its first transmit channel's): 3 without transmit
// channels.
aud_error_t dr_device_get_preferred_format(dr_device_t *device, uint8_t *format);

// The device's transmit flows (3 without a collection).
uint16_t dr_device_num_txflows(const dr_device_t *device);
aud_error_t dr_device_txflow_at_index(dr_device_t *device, unsigned index, dr_txflow_t **flow);
aud_error_t dr_device_txflow_with_id(dr_device_t *device, uint16_t id, dr_txflow_t **flow);
// The TXFLOWS refresh: nothing without flows or when the mark is clear.
aud_error_t dr_device_update_txflows(dr_device_t *device, dr_device_response_fn *callback,
                                     dr_request_id_t *request);
