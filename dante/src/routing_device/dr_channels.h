#pragma once
// A routing device's receive and transmit channels: folded from the ARCP channel
// records of the device's channel queries with change detection, their stale marks and
// read accessors. The device owns them; nobody else frees them.

#include "dr_device.h"

#include <cstdint>

typedef struct dr_rxchannel dr_rxchannel_t;
typedef struct dr_txchannel dr_txchannel_t;

enum
{
    DR_CHANNEL_NAME_SIZE = 32,
    DR_SIGNAL_REFLEVEL_NONE = 0x7fff,
    DR_SIGNAL_REFLEVEL_INVALID = 0x7ffe
};

dr_rxchannel_t *dr_rxchannel_new(dr_device_t *device);
dr_txchannel_t *dr_txchannel_new(dr_device_t *device);
void dr_rxchannel_delete(dr_rxchannel_t *channel);
void dr_txchannel_delete(dr_txchannel_t *channel);
void dr_rxchannel_set_id(dr_rxchannel_t *channel, uint16_t id);
void dr_txchannel_set_id(dr_txchannel_t *channel, uint16_t id);

// Fold one ARCP channel record of message in; *changed becomes 1 when anything
// visible changed (never cleared). 0, 3 for a name that is not a valid label, or 4
// for a record whose format block does not resolve.
aud_error_t dr_rxchannel_update(dr_rxchannel_t *channel, const uint8_t *record, const uint8_t *message,
                                aud_bool_t *changed);
aud_error_t dr_rxchannel_update_subscription(dr_rxchannel_t *channel, uint16_t flow_id, const char *channel_name,
                                             const char *device_name, uint8_t status, aud_bool_t *changed);
aud_error_t dr_txchannel_update(dr_txchannel_t *channel, const uint8_t *record, const uint8_t *message,
                                aud_bool_t *changed);
void dr_txchannel_set_flag_internal(dr_txchannel_t *channel, uint16_t bits, aud_bool_t on);
void dr_txchannel_set_signal_reflevel_internal(dr_txchannel_t *channel, int16_t level, aud_bool_t *changed);

aud_bool_t dr_rxchannel_is_stale(const dr_rxchannel_t *channel);
aud_bool_t dr_txchannel_is_stale(const dr_txchannel_t *channel);
int dr_rxchannel_mark_stale_inner(dr_rxchannel_t *channel, aud_bool_t notify);
int dr_txchannel_mark_stale_inner(dr_txchannel_t *channel, aud_bool_t notify);
int dr_rxchannel_mark_stale(dr_rxchannel_t *channel);
int dr_txchannel_mark_stale(dr_txchannel_t *channel);

dr_device_t *dr_rxchannel_get_device(const dr_rxchannel_t *channel);
dr_device_t *dr_txchannel_get_device(const dr_txchannel_t *channel);
uint16_t dr_rxchannel_get_id(const dr_rxchannel_t *channel);
uint16_t dr_txchannel_get_id(const dr_txchannel_t *channel);
const char *dr_rxchannel_get_name(const dr_rxchannel_t *channel);
const char *dr_txchannel_get_canonical_name(const dr_txchannel_t *channel);
uint16_t dr_rxchannel_get_associated_flow_id(const dr_rxchannel_t *channel);
uint8_t dr_rxchannel_get_status(const dr_rxchannel_t *channel);
const char *dr_rxchannel_get_subscription(const dr_rxchannel_t *channel);
const char *dr_rxchannel_get_subscription_channel(const dr_rxchannel_t *channel);
const char *dr_rxchannel_get_subscription_device(const dr_rxchannel_t *channel);
uint16_t dr_rxchannel_get_flow_slot_id(const dr_rxchannel_t *channel);
void dr_rxchannel_set_flow_slot_id(dr_rxchannel_t *channel, uint16_t slot);
uint32_t dr_rxchannel_get_flowsub_schedule_remove(const dr_rxchannel_t *channel);
void dr_rxchannel_set_flowsub_schedule_remove(dr_rxchannel_t *channel, uint32_t flag);
uint8_t dr_rxchannel_get_connections_available(const dr_rxchannel_t *channel);
uint8_t dr_rxchannel_get_connections_active(const dr_rxchannel_t *channel);
uint8_t dr_rxchannel_get_interface_status(const dr_rxchannel_t *channel, unsigned intf);
// The latency of the receive flow that carries the channel, 0 when none.
uint32_t dr_rxchannel_get_subscription_latency_us(const dr_rxchannel_t *channel);
aud_bool_t dr_rxchannel_can_subscribe_to_self(const dr_rxchannel_t *channel);
aud_bool_t dr_rxchannel_is_muted(const dr_rxchannel_t *channel);
aud_bool_t dr_rxchannel_is_enabled(const dr_rxchannel_t *channel);
int16_t dr_rxchannel_get_signal_reflevel(const dr_rxchannel_t *channel);
aud_bool_t dr_txchannel_is_enabled(const dr_txchannel_t *channel);
aud_bool_t dr_txchannel_is_muted(const dr_txchannel_t *channel);
int16_t dr_txchannel_get_signal_reflevel(const dr_txchannel_t *channel);
const dante_formats_t *dr_rxchannel_get_formats(const dr_rxchannel_t *channel);
const dante_formats_t *dr_txchannel_get_formats(const dr_txchannel_t *channel);
uint32_t dr_rxchannel_get_sample_rate(const dr_rxchannel_t *channel);
uint32_t dr_txchannel_get_sample_rate(const dr_txchannel_t *channel);
uint16_t dr_rxchannel_num_encodings(const dr_rxchannel_t *channel);
uint16_t dr_txchannel_num_encodings(const dr_txchannel_t *channel);
// 0 for an index at or beyond the count.
uint16_t dr_rxchannel_encoding_at_index(const dr_rxchannel_t *channel, unsigned index);
uint16_t dr_txchannel_encoding_at_index(const dr_txchannel_t *channel, unsigned index);
aud_error_t dr_rxchannel_get_preferred_format(const dr_rxchannel_t *channel, uint8_t *format);
aud_error_t dr_txchannel_get_preferred_format(const dr_txchannel_t *channel, uint8_t *format);

// Requests: 0 when sent; 3 null channel or bad name, 5 for id 0, 9 for a
// self-subscription the channel does not allow, or the reserve or send error.
aud_error_t dr_rxchannel_subscribe(dr_rxchannel_t *channel, dr_device_response_fn *callback,
                                   dr_request_id_t *request, const char *device_name, const char *channel_name);
aud_error_t dr_rxchannel_set_name(dr_rxchannel_t *channel, dr_device_response_fn *callback,
                                  dr_request_id_t *request, const char *name);
aud_error_t dr_rxchannel_set_muted(dr_rxchannel_t *channel, dr_device_response_fn *callback,
                                   dr_request_id_t *request, aud_bool_t muted);
aud_error_t dr_txchannel_set_muted(dr_txchannel_t *channel, dr_device_response_fn *callback,
                                   dr_request_id_t *request, aud_bool_t muted);
aud_error_t dr_txchannel_set_enabled(dr_txchannel_t *channel, dr_device_response_fn *callback,
                                     dr_request_id_t *request, aud_bool_t enabled);
aud_error_t dr_txchannel_set_signal_reflevel(dr_txchannel_t *channel, dr_device_response_fn *callback,
                                             dr_request_id_t *request, int16_t level);

// Device accessors of its channels.
// 5 unless ACTIVE.
aud_error_t dr_device_get_txchannels(dr_device_t *device, uint16_t *count, dr_txchannel_t ***channels);
aud_error_t dr_device_get_rxchannels(dr_device_t *device, uint16_t *count, dr_rxchannel_t ***channels);
dr_txchannel_t *dr_device_get_txchannel_by_id(dr_device_t *device, uint16_t id);
dr_rxchannel_t *dr_device_get_rxchannel(dr_device_t *device, unsigned index);
dr_txchannel_t *dr_device_txchannel_at_index(dr_device_t *device, unsigned index);
dr_rxchannel_t *dr_device_rxchannel_at_index(dr_device_t *device, unsigned index);
dr_txchannel_t *dr_device_txchannel_with_id(dr_device_t *device, uint16_t id);
dr_rxchannel_t *dr_device_rxchannel_with_id(dr_device_t *device, uint16_t id);

// Component refresh: 0 when sent (or nothing to ask: the request id stays null), 5
// unless ACTIVE (dr_device_update_component only), 3 for an unknown component, or the
// reserve or send error.
aud_error_t dr_device_update_component(dr_device_t *device, dr_device_response_fn *callback,
                                       dr_request_id_t *request, dr_device_component_t component);
aud_error_t dr_device_update_txchannels(dr_device_t *device, dr_device_response_fn *callback,
                                        dr_request_id_t *request);
aud_error_t dr_device_update_rxchannels(dr_device_t *device, dr_device_response_fn *callback,
                                        dr_request_id_t *request);
