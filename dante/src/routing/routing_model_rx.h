#pragma once
// The receive routing model: plain records of what a device receives (its receive
// channels and flows, each flow with its configuration and status), the field mask
// that names the configuration fields, and the operations that copy, compare, clear
// and allocate them. No state of its own, no locks, nothing sent.

#include "routing_model_idset.h"
#include "dante/src/discovery/dante_formats.h"

#include "dante/platform_shared/aud_error.h"
#include "dante/platform_shared/aud_sockaddr.h"

#include <cstdint>

enum
{
    DRM_NAME_SIZE = 32,
    DRM_RXCHANNEL_MAX_INTERFACES = 2
};

// Configuration field mask of a receive flow (also its manual flags).
enum
{
    DRM_RXFLOW_FIELD_PERSISTENT = 0x0001,
    DRM_RXFLOW_FIELD_NAME = 0x0002,
    DRM_RXFLOW_FIELD_FORMAT = 0x0004,
    DRM_RXFLOW_FIELD_AUX_VALUE = 0x0008,
    DRM_RXFLOW_FIELD_LATENCY = 0x0010,
    DRM_RXFLOW_FIELD_TX_DEVICE = 0x0020,
    DRM_RXFLOW_FIELD_TX_FLOW = 0x0040,
    DRM_RXFLOW_FIELD_NUM_SLOTS = 0x0080,
    DRM_RXFLOW_FIELD_NUM_INTERFACES = 0x0100,
    DRM_RXFLOW_FIELD_SLOTS = 0x0200,
    DRM_RXFLOW_FIELD_ADDRESSES = 0x0400,
    DRM_RXFLOW_FIELD_AES67 = 0x4000,
    DRM_RXFLOW_FIELD_FLOW_SUBSCRIPTION = 0x8000,
    DRM_RXFLOW_MANUAL_MEDIA_CLOCK_OFFSET = 0x10000,
    DRM_RXFLOW_MANUAL_AES67_STREAM = 0x20000,
    DRM_RXFLOW_COPY_FIELDS_DEFAULT = 0xC7FF,
    DRM_RXFLOW_COPY_MANUAL_DEFAULT = 0x3C7FF
};

// Receive flow configuration flags.
enum
{
    DRM_RXFLOW_CONFIG_PERSISTENT = 0x0001,
    DRM_RXFLOW_CONFIG_FLOW_SUBSCRIPTION = 0x0002
};

// Receive channel persistent fields that concern the flow association.
enum
{
    DRM_RXCHANNEL_PERSIST_0x08 = 0x0008,
    DRM_RXCHANNEL_PERSIST_FLOW = 0x0020
};

// Flow classes.
enum
{
    DRM_RXFLOW_CLASS_ORDINARY = 1,
    DRM_RXFLOW_CLASS_AES67 = 2
};

typedef struct drm_rx drm_rx_t;
typedef struct drm_rxflow drm_rxflow_t;

typedef struct drm_rxchannel
{
    drm_rx_t *rx;
    uint16_t id;
    uint16_t persistent_fields;
    dante_formats_t formats;
    char name[DRM_NAME_SIZE];
    uint16_t config_flags; // bit 0 muted, bit 1 disabled
    drm_rxflow_t *flow;
    uint16_t flow_slot_id;
    char subscribed_channel[DRM_NAME_SIZE];
    char subscribed_device[DRM_NAME_SIZE];
    uint8_t status;
    uint16_t num_interfaces;
    uint8_t *interface_status[DRM_RXCHANNEL_MAX_INTERFACES];
} drm_rxchannel_t;

typedef struct drm_rxflow_interface
{
    aud_sockaddr_t address;
    uint8_t status;
} drm_rxflow_interface_t;

struct drm_rxflow
{
    drm_rx_t *rx;
    uint16_t id;
    uint16_t config_flags;
    uint32_t manual_flags;
    char name[DRM_NAME_SIZE];
    dante_format_t format;
    uint16_t aux_value;
    uint32_t latency_ns;
    char tx_device[DRM_NAME_SIZE];
    char tx_flow[DRM_NAME_SIZE];
    uint16_t flow_class;
    uint64_t rtp_sdp_session_id;
    uint64_t rtp_sdp_session_version;
    uint32_t rtp_transmitter_addr; // network order
    uint32_t media_clock_offset;
    uint16_t num_slots;
    uint16_t max_slots;
    drm_idset_t **slot_sets; // not "slots": Qt code that reads flows defines that word
    uint16_t num_interfaces;
    uint16_t max_interfaces;
    drm_rxflow_interface_t **interfaces;
    uint16_t status_word;
    uint8_t status;
};

// The storage behind one flow's slots and interfaces.
typedef struct drm_rxflow_buffers
{
    drm_rxflow_t *flow;
    drm_idset_t *slot_idsets;
    uint8_t *slot_bytes;
    drm_rxflow_interface_t *interface_records;
} drm_rxflow_buffers_t;

struct drm_rx
{
    void *device;
    uint16_t max_flow_slots;
    uint16_t num_channels;
    uint16_t num_flows;
    uint16_t requested_fpp;
    uint32_t goal_latency_ns;
    drm_rxchannel_t **channels; // channel id = index + 1
    drm_rxflow_t **flows;       // flow id = index + 1
};

typedef struct drm_rxflow_compare_options
{
    uint32_t include; // 0: every field
    uint32_t exclude;
    aud_bool_t stop;  // at the first difference
} drm_rxflow_compare_options;

// ---- Receive model -------------------------------------------------------------------
void *drm_rx_get_device(const drm_rx_t *rx);
uint16_t drm_rx_num_channels(const drm_rx_t *rx);
uint16_t drm_rx_max_flow_slots(const drm_rx_t *rx);
uint16_t drm_rx_num_flows(const drm_rx_t *rx);
uint32_t drm_rx_get_goal_latency_ns(const drm_rx_t *rx);
uint16_t drm_rx_get_requested_fpp(const drm_rx_t *rx);
drm_rxchannel_t *drm_rx_channel_at_index(const drm_rx_t *rx, unsigned index);
drm_rxflow_t *drm_rx_flow_at_index(const drm_rx_t *rx, unsigned index);
drm_rxchannel_t *drm_rx_channel_with_id(const drm_rx_t *rx, uint16_t id);
drm_rxflow_t *drm_rx_flow_with_id(const drm_rx_t *rx, uint16_t id);
aud_bool_t drm_rx_equal_config(const drm_rx_t *a, const drm_rx_t *b);

// ---- Receive channels ----------------------------------------------------------------
drm_rx_t *drm_rxchannel_get_rx(const drm_rxchannel_t *channel);
uint16_t drm_rxchannel_get_id(const drm_rxchannel_t *channel);
const char *drm_rxchannel_get_name(const drm_rxchannel_t *channel);
uint16_t drm_rxchannel_get_config_flags(const drm_rxchannel_t *channel);
const dante_formats_t *drm_rxchannel_get_formats(const drm_rxchannel_t *channel);
// Null when empty.
const char *drm_rxchannel_get_subscribed_channel(const drm_rxchannel_t *channel);
const char *drm_rxchannel_get_subscribed_device(const drm_rxchannel_t *channel);
uint8_t drm_rxchannel_get_status(const drm_rxchannel_t *channel);
drm_rxflow_t *drm_rxchannel_get_flow(const drm_rxchannel_t *channel);
uint16_t drm_rxchannel_get_flow_slot_id(const drm_rxchannel_t *channel);
uint16_t drm_rxchannel_num_interfaces(const drm_rxchannel_t *channel);
// 0 for an interface the channel does not have.
uint8_t drm_rxchannel_status_on_interface(const drm_rxchannel_t *channel, unsigned index);
// Without a persistent template flow behind it, the flow association (0x20) and 0x08
// are not persistent.
uint16_t drm_rxchannel_get_persistent_fields(const drm_rxchannel_t *channel);

// ---- Receive flows -------------------------------------------------------------------
drm_rx_t *drm_rxflow_get_rx(const drm_rxflow_t *flow);
uint16_t drm_rxflow_get_id(const drm_rxflow_t *flow);
// 1 manual, 2 multicast template, 3 unicast template, 4 and 5 named by the device, 0 other.
unsigned drm_rxflow_get_mode(const drm_rxflow_t *flow);
aud_bool_t drm_rxflow_is_active(const drm_rxflow_t *flow);
uint8_t drm_rxflow_get_status(const drm_rxflow_t *flow);
uint16_t drm_rxflow_get_config_flags(const drm_rxflow_t *flow);
uint32_t drm_rxflow_get_manual_flags(const drm_rxflow_t *flow);
uint16_t drm_rxflow_num_slots(const drm_rxflow_t *flow);
uint16_t drm_rxflow_num_interfaces(const drm_rxflow_t *flow);
const dante_format_t *drm_rxflow_get_format(const drm_rxflow_t *flow);
const char *drm_rxflow_get_tx_device(const drm_rxflow_t *flow);
const char *drm_rxflow_get_tx_flow(const drm_rxflow_t *flow);
uint32_t drm_rxflow_get_latency_ns(const drm_rxflow_t *flow);
uint16_t drm_rxflow_get_flow_class(const drm_rxflow_t *flow);
uint32_t drm_rxflow_get_media_clock_offset(const drm_rxflow_t *flow);
void drm_rxflow_set_media_clock_offset(drm_rxflow_t *flow, uint32_t offset);
uint64_t drm_rxflow_get_rtp_sdp_session_id(const drm_rxflow_t *flow);
void drm_rxflow_set_rtp_sdp_session_id(drm_rxflow_t *flow, uint64_t id);
uint64_t drm_rxflow_get_rtp_sdp_session_version(const drm_rxflow_t *flow);
void drm_rxflow_set_rtp_sdp_session_version(drm_rxflow_t *flow, uint64_t version);
uint32_t drm_rxflow_get_rtp_transmitter_addr(const drm_rxflow_t *flow);
void drm_rxflow_set_rtp_transmitter_addr(drm_rxflow_t *flow, uint32_t address);
// Null for an index at or above the allocated count.
drm_idset_t *drm_rxflow_channels_at_slot(const drm_rxflow_t *flow, unsigned slot);
aud_sockaddr_t *drm_rxflow_address_on_interface(const drm_rxflow_t *flow, unsigned index);
uint8_t drm_rxflow_status_on_interface(const drm_rxflow_t *flow, unsigned index);

// ---- Copying, comparing, clearing ----------------------------------------------------
// Copies each masked field that differs and reports the field bits it changed and the
// manual flags it changed (either out place may be null).
void drm_rxflow_copy_config_masked(drm_rxflow_t *destination, const drm_rxflow_t *source, uint32_t field_mask,
                                   uint32_t manual_mask, uint32_t *out_changed, uint32_t *out_changed_manual);
void drm_rxflow_copy_config(drm_rxflow_t *destination, const drm_rxflow_t *source, uint32_t *out_changed,
                            uint32_t *out_changed_manual);
void drm_rxflow_copy_status(drm_rxflow_t *destination, const drm_rxflow_t *source, uint32_t *out_changed);
aud_bool_t drm_rxflow_equal_config(const drm_rxflow_t *a, const drm_rxflow_t *b);
uint32_t drm_rxflow_compare_manual_config(const drm_rxflow_t *a, const drm_rxflow_t *b,
                                          const drm_rxflow_compare_options *options);
aud_bool_t drm_rxflow_equal_manual_config(const drm_rxflow_t *a, const drm_rxflow_t *b);
void drm_rxflow_clear_config(drm_rxflow_t *flow);
void drm_rxflow_clear_status(drm_rxflow_t *flow);
unsigned drm_rxflow_remove_channel_from_slots_except(drm_rxflow_t *flow, uint16_t channel_id, unsigned slot_index);

// ---- Allocation ----------------------------------------------------------------------
// A zeroed flow with its buffers and storage in one record; null when any count is 0
// or memory runs out.
drm_rxflow_t *drm_rxflow_memory_new(uint16_t slots, uint16_t interfaces, uint16_t channels);
void drm_rxflow_memory_delete(drm_rxflow_t *flow);
// 0, or 3 (INVALIDPARAMETER), 5 (INVALIDSTATE), 6 (NOMEMORY) with nothing kept.
aud_error_t drm_rxflow_buffers_alloc(drm_rxflow_t *flow, drm_rxflow_buffers_t *buffers, uint16_t slots,
                                     uint16_t interfaces, uint16_t channels);
aud_error_t drm_rxflow_buffers_update_slots(drm_rxflow_buffers_t *buffers, uint16_t slots, uint16_t channels);
aud_error_t drm_rxflow_buffers_update_interfaces(drm_rxflow_buffers_t *buffers, uint16_t interfaces);
void drm_rxflow_buffers_delete(drm_rxflow_buffers_t *buffers);
