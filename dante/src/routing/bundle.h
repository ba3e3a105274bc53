#pragma once
// ARCP flow (bundle) records: transmit and receive flow blocks of the flow queries and
// set requests (0x2200/0x2201, 0x3200/0x3201), their interface addresses, status blocks
// and receive channel maps, and the receive flow error query. A flow list is a
// buffer-form array message of 2-byte entries, each the offset of a flow block placed
// behind the entry table at 4-byte alignment; parts behind the table are resolved with
// the table's end as lower bound.

#include "arcp.h"
#include "rx_template.h"

#include <cstdint>

enum
{
    ARCP_BUNDLE_ENTRY_SIZE = 2,
    ARCP_TX_BUNDLE_MIN_SIZE = 16,
    ARCP_RX_BUNDLE_MIN_SIZE = 20,
    ARCP_TX_BUNDLE_STATUS_SIZE = 20,
    ARCP_RX_BUNDLE_STATUS_SIZE = 16,
    ARCP_RX_BUNDLES_ERROR_QUERY_SIZE = 16
};

// Flow block flags.
enum
{
    ARCP_BUNDLE_FLAG_DEVICE_MADE = 0x0001,
    ARCP_BUNDLE_FLAG_PERSISTENT = 0x0002,
    ARCP_TX_BUNDLE_FLAG_NOT_ADVERTISED = 0x0010,
    ARCP_RX_BUNDLE_FLAG_FLOW_SUBSCRIPTION = 0x0200
};

// Flow class of a status block that carries AES67 flow information.
enum
{
    ARCP_BUNDLE_FLOW_CLASS_AES67 = 3
};

// ---- Transmit flows ------------------------------------------------------------------
// Appends a zeroed block of 18 + 2(n + m) bytes and its entry; with n = m = 0 only the
// flow id is written (a delete request).
uint8_t *arcp_204_tx_bundles_alloc(dgcp_packet_buf *buf, uint16_t flow_id, const uint8_t *format, uint16_t n,
                                   uint16_t m);
// The block of an entry, only when its whole table (status offset included) lies inside
// the packet; null for an entry out of range or 0.
const uint8_t *arcp_204_tx_bundles_at_index(const uint8_t *packet, unsigned index);
uint16_t arcp_204_tx_bundle_id(const uint8_t *block);
uint16_t arcp_204_tx_bundle_flags(const uint8_t *block);
// The short-form format inside the block (rate and one encoding).
const uint8_t *arcp_204_tx_bundle_format(const uint8_t *block);
uint16_t arcp_204_tx_bundle_num_addrs(const uint8_t *block);
uint16_t arcp_204_tx_bundle_num_slots(const uint8_t *block);
// The transmit channel id of a slot below m (0 for an empty slot or a slot out of range).
uint16_t arcp_204_tx_bundle_slot_channel(const uint8_t *block, unsigned slot);
// Writes the transmit channel id of a slot below m; 0 for a slot out of range.
int arcp_204_tx_bundle_set_slot_channel(uint8_t *block, unsigned slot, uint16_t channel);
const arcp_sockaddr *arcp_204_tx_bundle_addr(const uint8_t *block, const uint8_t *packet, unsigned index);
// The status block when the response's version is above 0x2600 and it is present.
const uint8_t *arcp_tx_bundle_status(const uint8_t *block, const uint8_t *packet);
// Word index of a status block (1 status, 4 frames per packet, 8 flow class); 0 when the
// block does not carry it.
uint16_t arcp_tx_bundle_status_word(const uint8_t *status, unsigned index);
uint32_t arcp_tx_bundle_status_latency(const uint8_t *status);
// The string named by word 2 (first destination), 3 (second destination) or 5 (flow
// name); null when absent or not terminated inside the packet.
const char *arcp_tx_bundle_status_string(const uint8_t *status, const uint8_t *packet, unsigned index);
int arcp_tx_bundle_status_aes67(const uint8_t *status, const uint8_t *packet, arcp_aes67_flow_info *information);
int arcp_204_tx_bundle_set_addr(uint8_t *block, dgcp_packet_buf *buf, unsigned index, const arcp_sockaddr *address);
int arcp_tx_bundle_set_status(uint8_t *block, dgcp_packet_buf *buf, uint16_t status);
// On a failure the packet size returns to what it was before the call and both name
// words are 0.
int arcp_tx_bundle_set_dest(uint8_t *block, dgcp_packet_buf *buf, const char *first, const char *second);
int arcp_tx_bundle_set_fpp(uint8_t *block, dgcp_packet_buf *buf, uint16_t frames);
int arcp_tx_bundle_set_latency(uint8_t *block, dgcp_packet_buf *buf, uint32_t latency);
int arcp_tx_bundle_set_flow_label(uint8_t *block, dgcp_packet_buf *buf, const char *name);
int arcp_tx_bundle_set_flow_class(uint8_t *block, dgcp_packet_buf *buf, uint16_t flow_class);
int arcp_tx_bundle_set_flow_class_aes67(uint8_t *block, dgcp_packet_buf *buf, const arcp_aes67_flow_info *information);
// 1 when the entry table lies inside the packet and every non-zero entry names a block
// whose table, status offset included, ends inside it.
int arcp_204_tx_bundles_validate(const uint8_t *packet);

// ---- Receive flows -------------------------------------------------------------------
uint8_t *arcp_204_rx_bundles_alloc(dgcp_packet_buf *buf, uint16_t flow_id, const uint8_t *format, uint16_t n,
                                   uint16_t m, uint16_t w);
const uint8_t *arcp_204_rx_bundles_at_index(const uint8_t *packet, unsigned index);
uint16_t arcp_204_rx_bundle_id(const uint8_t *block);
uint16_t arcp_204_rx_bundle_flags(const uint8_t *block);
const uint8_t *arcp_204_rx_bundle_format(const uint8_t *block);
uint16_t arcp_204_rx_bundle_num_addrs(const uint8_t *block);
uint16_t arcp_204_rx_bundle_num_slots(const uint8_t *block);
// w: words in each slot's channel map; a map holds channels 1 to 16 × w.
uint16_t arcp_204_rx_bundle_map_words(const uint8_t *block);
const arcp_sockaddr *arcp_204_rx_bundle_addr(const uint8_t *block, const uint8_t *packet, unsigned index);
// The slot's map, only when its w words lie inside the packet. Test channels 1 to
// 16 × w only: the map has no bits for others.
const uint8_t *arcp_204_rx_bundle_chan_map(const uint8_t *block, const uint8_t *packet, unsigned slot);
uint8_t *arcp_204_rx_bundle_chan_map_editable(uint8_t *block, dgcp_packet_buf *buf, unsigned slot);
// Channel c is bit (c − 1) mod 16 of big-endian word (c − 1) / 16.
int arcp_rx_channel_map_has_chan(const uint8_t *map, uint16_t channel);
void arcp_rx_channel_map_set_has_chan(uint8_t *map, uint16_t channel);
// The status block when the response's version is 0x2600 or above and it is present.
const uint8_t *arcp_rx_bundle_status(const uint8_t *block, const uint8_t *packet);
uint16_t arcp_rx_bundle_status_status(const uint8_t *status);
uint16_t arcp_rx_bundle_status_active_interfaces(const uint8_t *status);
uint32_t arcp_rx_bundle_status_latency(const uint8_t *status);
// 1 with the class and the word after it when the block is long enough to carry them.
int arcp_rx_bundle_status_flow_class(const uint8_t *status, const uint8_t *packet, uint16_t *out_class,
                                     uint16_t *out_value);
int arcp_rx_bundle_status_aes67(const uint8_t *status, const uint8_t *packet, arcp_aes67_flow_info *information);
int arcp_204_rx_bundle_set_addr(uint8_t *block, dgcp_packet_buf *buf, unsigned index, const arcp_sockaddr *address);
int arcp_rx_bundle_set_status(uint8_t *block, dgcp_packet_buf *buf, uint16_t status, uint16_t active_interfaces,
                              uint32_t latency);
int arcp_rx_bundle_set_flow_class(uint8_t *block, dgcp_packet_buf *buf, uint16_t flow_class, uint16_t value);
int arcp_rx_bundle_set_flow_class_aes67(uint8_t *block, dgcp_packet_buf *buf, const arcp_aes67_flow_info *information);
int arcp_204_rx_bundles_validate(const uint8_t *packet);

// ---- Receive flow error query --------------------------------------------------------
int arcp_rx_bundles_error_query_init(dgcp_packet_buf *buf, int option);
