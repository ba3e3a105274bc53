#pragma once
// ARCP channel and label records: transmit and receive channel records, transmit label
// (alias) records, signal reference level records, and the receive-side requests
// (subscription, receive channel rename). Strings and blocks an entry points at lie
// behind the array message's entry table and are resolved with its end as lower bound.

#include "arcp.h"

#include <cstdint>

enum
{
    ARCP_TX_CHANNEL_ENTRY_SIZE = 8,
    ARCP_TX_ALIAS_ENTRY_SIZE = 6,
    ARCP_TX_DBU_ENTRY_SIZE = 6,
    ARCP_RX_CHANNEL_ENTRY_SIZE = 20,
    ARCP_RX_SUB_REQ_ENTRY_SIZE = 6,
    ARCP_RX_RELABEL_ENTRY_SIZE = 4
};

// Transmit channel record flags.
enum
{
    ARCP_TX_CHANNEL_FLAG_ENABLED = 0x0002,
    ARCP_TX_CHANNEL_FLAG_MUTED = 0x0008,
    ARCP_TX_CHANNEL_FLAG_DBU = 0x0100
};

// Receive channel record flags.
enum
{
    ARCP_RX_CHANNEL_FLAG_SUBSCRIBE_SELF = 0x0008,
    ARCP_RX_CHANNEL_FLAG_MUTED = 0x0010,
    ARCP_RX_CHANNEL_FLAG_DISABLED = 0x0020,
    ARCP_RX_CHANNEL_FLAG_DBU = 0x0100
};

// ---- Transmit channels (0x2000) ------------------------------------------------------
// Offsets are stored as given (wire order).
uint8_t *arcp_204_tx_channels_alloc(dgcp_packet_buf *buf, uint16_t id, uint16_t flags, uint16_t format_offset,
                                    uint16_t name_offset);
const uint8_t *arcp_204_tx_channels_at_index(const uint8_t *packet, unsigned index);
uint16_t arcp_204_tx_channel_id(const uint8_t *entry);
uint16_t arcp_204_tx_channel_flags(const uint8_t *entry);
const uint8_t *arcp_204_tx_channel_format(const uint8_t *entry, const uint8_t *packet);
const char *arcp_204_tx_channel_label(const uint8_t *entry, const uint8_t *packet);

// ---- Transmit labels (0x2010, 0x2011) ------------------------------------------------
uint8_t *arcp_tx_aliases_alloc(dgcp_packet_buf *buf, uint16_t label_id, uint16_t channel_id, uint16_t text_offset);
// The text is stored only for a channel id other than 0.
uint8_t *arcp_tx_aliases_alloc_with_label(dgcp_packet_buf *buf, uint16_t label_id, uint16_t channel_id,
                                          const char *text);
const uint8_t *arcp_tx_aliases_at_index(const uint8_t *packet, unsigned index);
uint16_t arcp_tx_alias_id(const uint8_t *entry);
uint16_t arcp_tx_alias_channel_id(const uint8_t *entry);
const char *arcp_tx_alias_label(const uint8_t *entry, const uint8_t *packet);
// 1 when the entry table lies inside the packet and every text offset resolves.
int arcp_tx_aliases_validate(const uint8_t *packet);

// ---- Signal reference levels (0x2032, 0x2033; growing form) --------------------------
uint8_t *arcp_tx_channel_dbu_alloc(dgcp_packet_buf *buf, uint16_t start, uint16_t end, uint16_t level);
// Widens the last record when its level is the same and the ranges touch.
uint8_t *arcp_tx_channel_dbu_append(dgcp_packet_buf *buf, uint16_t start, uint16_t end, uint16_t level);

// ---- Receive channels (0x3000) -------------------------------------------------------
uint8_t *arcp_204_rx_channels_alloc(dgcp_packet_buf *buf, uint16_t id);
void arcp_204_rx_channel_set_connections(uint8_t *entry, uint8_t available, uint8_t active);
int arcp_204_rx_channel_set_connection_status_for_intf(uint8_t *entry, dgcp_packet_buf *buf, uint8_t status,
                                                       unsigned intf);
const uint8_t *arcp_204_rx_channel_connection_status(const uint8_t *entry, const uint8_t *packet);
// 255 when the interface's bit is clear or there is no status array.
uint8_t arcp_204_rx_channel_connection_status_for_intf(const uint8_t *entry, const uint8_t *packet, unsigned intf);
// Word 1 (level) needs a 4-byte block, word 2 (physical id) an 8-byte one; an existing
// shorter block is not widened, so set the physical id first when both are wanted.
int arcp_rx_channel_set_dbu(uint8_t *entry, dgcp_packet_buf *buf, uint16_t level);
int arcp_rx_channel_set_physical_id(uint8_t *entry, dgcp_packet_buf *buf, uint16_t id);

// Reading a received receive channel record.
const uint8_t *arcp_204_rx_channels_at_index(const uint8_t *packet, unsigned index);
uint16_t arcp_204_rx_channel_id(const uint8_t *entry);
uint16_t arcp_204_rx_channel_flags(const uint8_t *entry);
const uint8_t *arcp_204_rx_channel_format(const uint8_t *entry, const uint8_t *packet);
const char *arcp_204_rx_channel_subscribed_channel(const uint8_t *entry, const uint8_t *packet);
const char *arcp_204_rx_channel_subscribed_device(const uint8_t *entry, const uint8_t *packet);
const char *arcp_204_rx_channel_label(const uint8_t *entry, const uint8_t *packet);
uint8_t arcp_204_rx_channel_connections_available(const uint8_t *entry);
uint8_t arcp_204_rx_channel_connections_active(const uint8_t *entry);
uint16_t arcp_204_rx_channel_status(const uint8_t *entry);
// 1 with the word in *out when the record's extensible block carries it, else 0.
int arcp_rx_channel_get_dbu(const uint8_t *entry, const uint8_t *packet, uint16_t *out_level);
int arcp_rx_channel_get_physical_id(const uint8_t *entry, const uint8_t *packet, uint16_t *out_id);

// ---- Subscriptions (0x3010, 0x3014) and renames (0x3001) -----------------------------
uint8_t *arcp_204_rx_sub_req_alloc(dgcp_packet_buf *buf, uint16_t channel_id, uint16_t name_offset,
                                   uint16_t device_offset);
// Both names empty: an unsubscribe entry; exactly one empty: refused (null).
uint8_t *arcp_204_rx_sub_req_alloc_str(dgcp_packet_buf *buf, uint16_t channel_id, const char *tx_channel,
                                       const char *tx_device);
// The offset of a name the message already holds (compared without regard to case),
// else of a newly stored copy when store is set, else 0.
uint16_t arcp_204_rx_sub_req_find_name(dgcp_packet_buf *buf, const char *name, int store);
const uint8_t *arcp_204_rx_sub_req_at_index(const uint8_t *packet, unsigned index);
uint16_t arcp_204_rx_subscription_id(const uint8_t *entry);
const char *arcp_204_rx_subscription_channel(const uint8_t *entry, const uint8_t *packet);
const char *arcp_204_rx_subscription_host(const uint8_t *entry, const uint8_t *packet);
uint8_t *arcp_204_rx_relabel_alloc(dgcp_packet_buf *buf, uint16_t id, uint16_t name_offset);
uint8_t *arcp_204_rx_relabel_alloc_with_label(dgcp_packet_buf *buf, uint16_t id, const char *name);
