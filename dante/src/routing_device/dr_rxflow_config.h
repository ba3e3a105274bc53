#pragma once
// Configuring a device's receive flows by hand: manual flows (the channels of each slot
// and the addresses to listen on, AES67 streams included) and receive templates, with
// which the device forms a flow from a transmit device by itself (multicast: its flow;
// unicast: channel associations). A configuration is the caller's until a commit
// consumes it or it is discarded; it must not outlive its device.

#include "dr_channels.h"
#include "dr_rxflow.h"

#include "dante/src/discovery/dante_sdp.h"

#include <cstdint>

typedef struct dr_rxflow_config dr_rxflow_config_t;

// Constructors: 0, 3 (bad slot or association count, null name), 4 (a name that is not
// a label), 5 (templates need an ACTIVE device), 6, 15 (manual flows need request
// version 0x2600, templates 0x2700), 0x100 for a bad handle, 9 (modify with on 0).
aud_error_t dr_rxflow_config_new_manual(dr_device_t *device, uint16_t id, uint16_t num_slots,
                                        dr_rxflow_config_t **config);
aud_error_t dr_rxflow_config_new_aes67_multicast(dr_device_t *device, uint16_t id, uint16_t num_slots,
                                                 dr_rxflow_config_t **config);
aud_error_t dr_rxflow_config_new_unicast(dr_device_t *device, uint16_t id, const char *tx_device_name,
                                         uint16_t num_associations, dr_rxflow_config_t **config);
aud_error_t dr_rxflow_config_new_multicast(dr_device_t *device, uint16_t id, const char *tx_device_name,
                                           const char *tx_flow_name, dr_rxflow_config_t **config);
aud_error_t dr_rxflow_modify_manual_flow(const dr_rxflow_t *flow, dr_rxflow_config_t **config, aud_bool_t on);
aud_error_t dr_rxflow_modify_manual_channels(const dr_rxflow_t *flow, dr_rxflow_config_t **config);
aud_error_t dr_rxflow_replace_associations(const dr_rxflow_t *flow, dr_rxflow_config_t **config);
void dr_rxflow_config_discard(dr_rxflow_config_t *config);

aud_bool_t dr_rxflow_config_is_multicast_template(const dr_rxflow_config_t *config);
aud_bool_t dr_rxflow_config_is_unicast_template(const dr_rxflow_config_t *config);
uint16_t dr_rxflow_config_num_slots(const dr_rxflow_config_t *config);
uint32_t dr_rxflow_config_get_samplerate(const dr_rxflow_config_t *config);
uint16_t dr_rxflow_config_get_encoding(const dr_rxflow_config_t *config);
const char *dr_rxflow_config_get_tx_device_name(const dr_rxflow_config_t *config);
const char *dr_rxflow_config_get_tx_flow_name(const dr_rxflow_config_t *config);
uint16_t dr_rxflow_config_num_slot_channels(const dr_rxflow_config_t *config, unsigned slot);
dr_rxchannel_t *dr_rxflow_config_slot_channel_at_index(const dr_rxflow_config_t *config, unsigned slot,
                                                       unsigned index);
// The transmit channel the channel is associated with; null when none.
const char *dr_rxflow_config_get_associated_channel_subscription(const dr_rxflow_config_t *config,
                                                                  const dr_rxchannel_t *channel);

// Setters: 3 for a null configuration or bad argument; 5 for a configuration of the
// wrong kind; 4 for one without the storage the setter needs; as noted otherwise.
aud_error_t dr_rxflow_config_set_encoding(dr_rxflow_config_t *config, uint16_t encoding);
// 20 for a channel already associated; 35 when the associations are full.
aud_error_t dr_rxflow_config_add_associated_channel(dr_rxflow_config_t *config, const dr_rxchannel_t *channel,
                                                    const char *tx_channel_name);
// 11 when no association holds the channel.
aud_error_t dr_rxflow_config_remove_associated_channel(dr_rxflow_config_t *config, const dr_rxchannel_t *channel);
// 4 when the channel cannot carry the configuration's encoding.
aud_error_t dr_rxflow_config_add_manual_channel(dr_rxflow_config_t *config, const dr_rxchannel_t *channel,
                                                unsigned slot);
aud_error_t dr_rxflow_config_remove_manual_channel(dr_rxflow_config_t *config, const dr_rxchannel_t *channel);
aud_error_t dr_rxflow_config_clear_slot(dr_rxflow_config_t *config, unsigned slot);
// A multicast address, or 0.0.0.0 with a port of the device's manual unicast range;
// null leaves the interface without an address.
aud_error_t dr_rxflow_config_set_address(dr_rxflow_config_t *config, unsigned index,
                                         const dr_rxflow_address_t *address);
aud_error_t dr_rxflow_config_set_aes67_address(dr_rxflow_config_t *config, unsigned index,
                                               const dr_rxflow_address_t *address);
aud_error_t dr_rxflow_config_add_aes67_channel(dr_rxflow_config_t *config, const dr_rxchannel_t *channel,
                                               unsigned slot);
// 13 outside the device's receive latency range.
aud_error_t dr_rxflow_config_set_latency_us(dr_rxflow_config_t *config, uint32_t latency_us);
aud_error_t dr_rxflow_config_set_aes67_media_clock_offset(dr_rxflow_config_t *config, uint32_t offset);
aud_error_t dr_rxflow_config_set_aes67_stream_id(dr_rxflow_config_t *config, uint64_t session_id,
                                                 uint32_t origin_addr);
aud_error_t dr_rxflow_config_set_flow_class(dr_rxflow_config_t *config, uint16_t flow_class);
aud_error_t dr_rxflow_config_set_flow_sub(dr_rxflow_config_t *config, aud_bool_t on);
aud_error_t dr_rxflow_config_set_persistent(dr_rxflow_config_t *config, aud_bool_t on);
// 9 for an announcement from a Dante device, 3 for one the configuration cannot take.
aud_error_t dr_rxflow_config_set_aes67_params_from_sap(dr_rxflow_config_t *config,
                                                       const dante_sdp_descriptor_t *sdp);

// Sends the configuration: a flow set for manual flows (and any flow of a device
// below 0x2700), a template set otherwise. Consumed on success and on the refusals 15
// (not a manual flow) and 3 (an AES67 flow without stream id or clock offset); else it
// stays the caller's. 3 for null, 5 for no kind, 4 for a flow with no address, 6, or
// the reserve or send error.
aud_error_t dr_rxflow_config_commit(dr_rxflow_config_t *config, dr_device_response_fn *callback,
                                    dr_request_id_t *request);
