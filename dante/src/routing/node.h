#pragma once
// ARCP bodies that describe a device as a whole: the node query response (counts,
// capability flags, status), the device rename request, the names and identity
// responses, and three bodies only devices send (address query, reload defaults, soft
// limits). Fields a sender's ARCP version does not carry read as 0.

#include "arcp.h"

#include "dante/platform_shared/aud_error.h"

#include <cstdint>

// ---- Node query response (0x1000, 44 bytes) ------------------------------------------
enum
{
    ARCP_NODE_QUERY_RESPONSE_SIZE = 44
};

// Each returns the field in host order; 0 when the response's version does not carry it
// or the packet ends before it.
uint16_t arcp_node_query_flags(const uint8_t *packet);
uint16_t arcp_node_query_tx_channels(const uint8_t *packet);
uint16_t arcp_node_query_rx_channels(const uint8_t *packet);
uint16_t arcp_node_query_tx_aliases(const uint8_t *packet);
uint16_t arcp_node_query_tx_slots(const uint8_t *packet);
uint16_t arcp_node_query_rx_slots(const uint8_t *packet);
uint16_t arcp_node_query_tx_max_bund(const uint8_t *packet);
uint16_t arcp_node_query_rx_max_bund(const uint8_t *packet);
uint16_t arcp_node_query_tx_max_aliases(const uint8_t *packet);
uint16_t arcp_node_query_tx_max_chan_aliases(const uint8_t *packet);
uint16_t arcp_node_query_intfs(const uint8_t *packet);
uint32_t arcp_node_query_status(const uint8_t *packet);
uint16_t arcp_node_query_per_rxflow_error_flags(const uint8_t *packet);
uint16_t arcp_node_query_per_rxflow_error_fields(const uint8_t *packet);
// AUD_SUCCESS when the packet holds every field its version carries, else
// AUD_ERR_INVALIDDATA: a response cut short is refused rather than read as zeros.
aud_error_t arcp_node_query_validate(const uint8_t *packet);

int arcp_node_query_response_init(dgcp_packet_buf *buf, uint16_t tx_channels, uint16_t rx_channels,
                                  uint16_t tx_aliases, uint16_t tx_slots, uint16_t rx_slots, uint16_t tx_max_bund,
                                  uint16_t rx_max_bund, uint16_t tx_max_aliases, uint16_t tx_max_chan_aliases,
                                  uint16_t intfs, uint16_t flags, uint32_t status);

// ---- Relabel request (0x1001) --------------------------------------------------------
// 1, or 0 for a null name or one that with its NUL exceeds 32 bytes.
int arcp_node_relabel_req_init(dgcp_packet_buf *buf, const char *name);

// ---- Identity response (0x1003; devices only build it) -------------------------------
enum
{
    ARCP_IDENTITY_NAMES_OFFSET = 20,
    ARCP_IDENTITY_VERSION_OFFSET = 32,
    ARCP_IDENTITY_ACTUAL_NAME_OFFSET = 44,
    ARCP_IDENTITY_DEFAULT_NAME_OFFSET = 76,
    ARCP_IDENTITY_RESPONSE_SIZE = 108,
    ARCP_IDENTITY_NAME_FIELD_SIZE = 32
};

int arcp_identity_query_response_init(dgcp_packet_buf *buf, uint32_t router_version, uint16_t value);
// Names of at most 31 characters; a default or advertised name that is the same text
// pointer as the actual name (or null) repeats the actual name's offset.
int arcp_identity_query_response_set_names(dgcp_packet_buf *buf, const char *actual_name, const char *default_name,
                                           const char *advertised_name);
int arcp_identity_query_response_set_domain(dgcp_packet_buf *buf, const char *domain);
int arcp_identity_query_response_set_info(dgcp_packet_buf *buf, const char *text);
int arcp_identity_query_response_set_debug(dgcp_packet_buf *buf, const char *text);
// The advertised name, only when the names block has at least 5 words and a domain.
const char *arcp_identity_query_response_name_domain(const uint8_t *packet, const uint8_t *names_block);

// ---- Address query response (devices only) -------------------------------------------
enum
{
    ARCP_ADDR_QUERY_MAX_ADDRESSES = 20
};
uint16_t arcp_addr_query_resp_init(dgcp_packet_buf *buf, unsigned max_addresses);
uint16_t arcp_addr_query_resp_inaddr_add(dgcp_packet_buf *buf, const uint32_t *inaddr_netorder, uint16_t port);
const arcp_sockaddr *arcp_addr_query_resp_addr(const uint8_t *packet, unsigned index);

// ---- Reload-defaults response (devices only) -----------------------------------------
// 0, or 35 (NOBUFS) when an array could not be placed.
aud_error_t arcp_reload_defaults_response_init(dgcp_packet_buf *buf, unsigned count1, const uint16_t *values1,
                                               unsigned count2, const uint16_t *values2);
// For each list whose count is given: *count is the room on entry and the packet's
// count on return; min(room, count) values that lie inside the packet are copied.
// 3 for no packet, 4 for arrays that do not resolve, else 0.
aud_error_t arcp_reload_defaults_response_parse(const uint8_t *packet, uint16_t *count1, uint16_t *values1,
                                                uint16_t *count2, uint16_t *values2);

// ---- Soft limits record (devices only, 32 bytes) -------------------------------------
enum
{
    ARCP_SOFT_LIMIT_FIRST = 0x1,
    ARCP_SOFT_LIMIT_SECOND = 0x2,
    ARCP_SOFT_LIMIT_THIRD = 0x4,
    ARCP_SOFT_LIMITS_SIZE = 32
};

typedef struct arcp_soft_limits
{
    uint32_t flags;
    uint32_t mask;
    uint16_t limit1;
    uint16_t limit2;
    uint32_t limit3;
} arcp_soft_limits;

int arcp_soft_limit_init(dgcp_packet_buf *buf, const arcp_soft_limits *limits);
int arcp_soft_limits_from_packet(const uint8_t *packet, arcp_soft_limits *limits);
