#pragma once
// ARCP receive templates (0x3240 query, 0x3241 set): per flow the receive model's flow
// record in wire form and the receive channels it feeds; and the AES67 flow
// information block that flow status blocks point at.

#include "arcp.h"
#include "routing_model_rx.h"

#include "dante/platform_shared/aud_error.h"

#include <cstdint>

enum
{
    ARCP_RX_TEMPLATES_HEAD_SIZE = 8,
    ARCP_RX_TEMPLATE_FLOW_SIZE = 44,
    ARCP_RX_TEMPLATE_MAX_CHANS = 128
};

typedef struct arcp_rx_template_chan
{
    uint16_t id;
    uint16_t value; // carried with the entry; written 0, not used on receipt
    uint8_t status;
    char tx_channel[DRM_NAME_SIZE];
} arcp_rx_template_chan;

// On reading, count is the room (at most 128) on entry and the number read on return.
typedef struct arcp_rx_template_chans
{
    uint16_t count;
    uint16_t flow_id;
    arcp_rx_template_chan chans[ARCP_RX_TEMPLATE_MAX_CHANS];
} arcp_rx_template_chans;

// Room of a flow record when reading a template: slots (not used) and interfaces.
typedef struct arcp_rx_template_room
{
    uint16_t slots;
    uint16_t interfaces;
} arcp_rx_template_room;

int arcp_rx_templates_init(dgcp_packet_buf *buf);
// Appends a template from the flow record (and its channel set when given) at the
// front of the flow list. 0, or 6 (NOMEMORY) with the packet size and the label
// table's count as before the call.
aud_error_t arcp_rx_template_alloc_flow_with_chans(dgcp_packet_buf *buf, const drm_rxflow_t *flow,
                                                   const arcp_rx_template_chans *chans, uint8_t **out_template,
                                                   uint8_t **out_chans, arcp_label_table *labels);
// Appends a channel set attached to the template, or without one at the front of the
// list of unattached sets. 0 or 6 as above.
aud_error_t arcp_rx_template_alloc_chans(dgcp_packet_buf *buf, const arcp_rx_template_chans *chans,
                                         uint8_t *flow_template, uint8_t **out_block, arcp_label_table *labels);
// The first template, or the one after previous; null at the end. Each link must point
// below the template it leaves (as lists are built front first), so a walk always ends.
const uint8_t *arcp_rx_template_next_flow(const uint8_t *packet, const uint8_t *previous);
// 0, or 4 (INVALIDDATA) when the address list, an address or the channel set does not
// resolve. Names that are too long or do not resolve read as empty.
aud_error_t arcp_rx_template_read_flow(const uint8_t *packet, const uint8_t *flow_template, drm_rxflow_t *flow,
                                       const arcp_rx_template_room *room, arcp_rx_template_chans *chans);
const uint8_t *arcp_rx_template_next_chans(const uint8_t *packet, const uint8_t *previous);
// 0, or 4 when the set's head or entries do not lie inside the packet.
aud_error_t arcp_rx_template_read_chans(const uint8_t *packet, const uint8_t *block, arcp_rx_template_chans *chans);

// ---- AES67 flow information ----------------------------------------------------------
enum
{
    ARCP_AES67_HAS_ORIGIN_ADDR = 0x1,
    ARCP_AES67_HAS_SESSION_ID = 0x2,
    ARCP_AES67_HAS_SESSION_VERSION = 0x4,
    ARCP_AES67_HAS_MEDIA_CLOCK_OFFSET = 0x8
};

typedef struct arcp_aes67_flow_info
{
    uint16_t flags;
    uint32_t origin_addr; // network order
    uint64_t sdp_session_id;
    uint64_t sdp_session_version;
    uint32_t media_clock_offset;
} arcp_aes67_flow_info;

void arcp_util_aes67_flow_info_init(arcp_aes67_flow_info *information);
// Writes the block the field names (when long enough) or a new one; null, with the
// field set to 0, when there is nothing to write.
uint8_t *arcp_aes67_flow_info_write(dgcp_packet_buf *buf, uint8_t *offset_field, const arcp_aes67_flow_info *information);
// 1 when the block exists (and, with an output, each field inside it that its flags
// announce is copied); 0 when it is absent or does not resolve.
int arcp_aes67_flow_info_read(const uint8_t *packet, uint16_t offset, arcp_aes67_flow_info *information);
