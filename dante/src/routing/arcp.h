#pragma once
// What every ARCP message shares: protocol constants and version thresholds, the
// request head, the opcodes, labels, id ranges and the query-range body, the channel
// format block, the ARCP socket address and the label table that lets one request
// store each distinct label once. Each ARCP message is one DGCP version 1 packet.

#include "packet.h"

#include <cstddef>
#include <cstdint>

// ---- Protocol constants --------------------------------------------------------------
extern const uint16_t k_arcp_version_curr;      // 0x271D
extern const char k_arcp_service_type[];        // "_netaudio-arc._udp"
extern const uint16_t k_arcp_default_port;      // 4440
extern const char k_arcp_default_socket_path[]; // "/tmp/arcp"

// Versions from which (≥) or above which (>) optional fields exist in responses.
enum
{
    ARCP_VERSION_NODE_MAXIMA = 0x2600,      // ≥: node query maxima and interface count
    ARCP_VERSION_RXFLOW_STATUS = 0x2600,    // ≥: receive flow status blocks
    ARCP_VERSION_TXFLOW_STATUS = 0x2600,    // >: transmit flow status blocks
    ARCP_VERSION_NODE_STATUS = 0x2702,      // >: node query device status
    ARCP_VERSION_NODE_RXFLOW_ERRORS = 0x2710 // >: node query per-receive-flow error masks
};

// ---- Opcodes -------------------------------------------------------------------------
enum
{
    ARCP_OP_PING = 0x0000,
    ARCP_OP_NODE_QUERY = 0x1000,
    ARCP_OP_NODE_RELABEL = 0x1001,
    ARCP_OP_NAMES_QUERY = 0x1002,
    ARCP_OP_IDENTITY_QUERY = 0x1003,
    ARCP_OP_PROPERTY_QUERY = 0x1100,
    ARCP_OP_PROPERTY_SET = 0x1101,
    ARCP_OP_PROPERTY_AVAIL = 0x1102,
    ARCP_OP_LOCKDOWN_ON = 0x1601,
    ARCP_OP_LOCKDOWN_OFF = 0x1602,
    ARCP_OP_CONFIG_STORE = 0x1F01,
    ARCP_OP_DEVICE_REFRESH = 0x1F11,
    ARCP_OP_CONFIG_CLEAR = 0x1F12,
    ARCP_OP_TX_CHANNEL_QUERY = 0x2000,
    ARCP_OP_TX_LABEL_QUERY = 0x2010,
    ARCP_OP_TX_LABEL_SET = 0x2011,
    ARCP_OP_TX_CHANNEL_ENABLE = 0x2020,
    ARCP_OP_TX_CHANNEL_DISABLE = 0x2021,
    ARCP_OP_TX_CHANNEL_FLAG_SET = 0x2022,
    ARCP_OP_TX_CHANNEL_FLAG_CLEAR = 0x2023,
    ARCP_OP_TX_CHANNEL_UNMUTE = 0x2030,
    ARCP_OP_TX_CHANNEL_MUTE = 0x2031,
    ARCP_OP_TX_REFLEVEL_QUERY = 0x2032,
    ARCP_OP_TX_REFLEVEL_SET = 0x2033,
    ARCP_OP_TX_FLOW_QUERY = 0x2200,
    ARCP_OP_TX_FLOW_SET = 0x2201,
    ARCP_OP_RX_CHANNEL_QUERY = 0x3000,
    ARCP_OP_RX_CHANNEL_RENAME = 0x3001,
    ARCP_OP_RX_SUBSCRIBE = 0x3010,
    ARCP_OP_RX_UNSUBSCRIBE = 0x3014,
    ARCP_OP_RX_CHANNEL_UNMUTE = 0x3030,
    ARCP_OP_RX_CHANNEL_MUTE = 0x3031,
    ARCP_OP_RX_FLOW_QUERY = 0x3200,
    ARCP_OP_RX_FLOW_SET = 0x3201,
    ARCP_OP_RX_FLOW_REFRESH = 0x3210,
    ARCP_OP_RX_TEMPLATE_QUERY = 0x3240,
    ARCP_OP_RX_TEMPLATE_SET = 0x3241,
    ARCP_OP_RX_UNICAST_PORTS_QUERY = 0x3300,
    ARCP_OP_RX_FLOW_ERROR_FLAGS = 0x4000,
    ARCP_OP_RX_FLOW_ERROR_FIELD_0 = 0x4010,
    ARCP_OP_RX_FLOW_ERROR_FIELD_1 = 0x4011,
    ARCP_OP_RX_FLOW_ERROR_FIELD_2 = 0x4012,
    ARCP_OP_RX_FLOW_ERROR_FIELD_3 = 0x4013,
    ARCP_OP_RX_FLOW_ERROR_FIELD_4 = 0x4020
};

// ---- Heads and labels ----------------------------------------------------------------
void arcp_msg_head_init(uint8_t *packet, uint16_t seqnum, uint16_t opcode);
void arcp_msg_head_init_vers(uint8_t *packet, uint16_t version, uint16_t seqnum, uint16_t opcode);
// 1 for a label of 1 to 32 characters without ".", "=" or "@"; else 0.
int arcp_is_valid_label(const char *text);

// ---- Ranges --------------------------------------------------------------------------
// Wire record: 16-bit start and end, big-endian, ids from 1 ({0, 0} empty, {0, e} the
// single id e, {s, 0} s to the end).
typedef struct arcp_range
{
    uint8_t start[2];
    uint8_t end[2];
} arcp_range;

typedef struct arcp_util_range
{
    uint16_t start;
    uint16_t end;
} arcp_util_range;

void arcp_range_set(arcp_range *range, uint16_t start, uint16_t end);
uint16_t arcp_range_start(const arcp_range *range);
uint16_t arcp_range_end(const arcp_range *range);
// First and last id within 1..max_id in *out; the number of ids (0: none selected).
unsigned arcp_util_normalise_range(const arcp_range *range, arcp_util_range *out, uint16_t max_id);
// Merges {start, end} into the range when they overlap or touch: 1 when merged (or
// nothing to merge), 0 when disjoint (the range is left as it was).
int arcp_util_range_merge(arcp_util_range *range, uint16_t start, uint16_t end);
int arcp_range_merge(arcp_range *range, uint16_t start, uint16_t end);

// ---- Query-range bodies --------------------------------------------------------------
int arcp_query_range_init(dgcp_packet_buf *buf);
// 0 for the empty range, a full count (255) or no room; 1 when appended.
int arcp_query_range_add_range(dgcp_packet_buf *buf, uint16_t start, uint16_t end);
// Consecutive ids added in increasing order collapse into one range.
int arcp_query_range_add_id(dgcp_packet_buf *buf, uint16_t id);
unsigned arcp_query_range_count(const uint8_t *packet);
const arcp_range *arcp_query_range_at_index(const uint8_t *packet, unsigned index);
// 1 when the size is exactly 12 + 4 × count; 0x22 when smaller, 0x23 when larger.
uint16_t arcp_query_range_validate(const uint8_t *packet);

// ---- Channel format blocks -----------------------------------------------------------
// Rate (4), encoding slots n (1), encodings in use (1), n encodings, then for n > 0 an
// extension {length 4, 0, native encoding, PCM native, PCM map}. With n = 0 the block
// is 8 bytes and the word at 6 carries the one encoding.
enum
{
    ARCP_CHANNEL_FORMAT_SHORT_SIZE = 8
};
void arcp_channel_format_init(uint8_t *format);
void arcp_channel_format_set_rate(uint8_t *format, uint32_t rate);
void arcp_channel_format_set_encoding(uint8_t *format, uint16_t encoding);
uint32_t arcp_channel_format_rate(const uint8_t *format);
uint16_t arcp_channel_format_encoding(const uint8_t *format);
unsigned arcp_channel_format_encoding_count(const uint8_t *format);
// The index is not checked: callers stay below the count in use. The encoding list and
// extension readers are for blocks resolved by arcp_channel_format_resolve or built
// here; a short form inside a flow record carries only the rate and one encoding.
uint16_t arcp_channel_format_encoding_at_index(const uint8_t *format, unsigned index);
uint16_t arcp_channel_format_native_encoding(const uint8_t *format);
uint16_t arcp_channel_format_pcm_native(const uint8_t *format);
uint16_t arcp_channel_format_pcm_map(const uint8_t *format);
// A received block at 4-byte alignment whose slots, extension and in-use count all lie
// inside the packet (at least 8 bytes); null otherwise.
const uint8_t *arcp_channel_format_resolve(const uint8_t *packet, uint16_t offset, unsigned lower);
// The full form: a zeroed block of 14 + 2 × slots bytes at 4-byte alignment.
uint16_t arcp_channel_format_avail_alloc(dgcp_packet_buf *buf, uint8_t **out_block, unsigned slots);
// The new count in use, or 0 when every slot is used.
unsigned arcp_channel_format_avail_add_encoding(uint8_t *block, uint16_t encoding);
void arcp_channel_format_avail_set_native_encoding(uint8_t *block, uint16_t encoding);
void arcp_channel_format_avail_set_pcm(uint8_t *block, uint16_t pcm_native, uint16_t pcm_map);

// ---- Socket addresses ----------------------------------------------------------------
enum
{
    ARCP_SOCKADDR_FAMILY_UNSPEC = 0,
    ARCP_SOCKADDR_FAMILY_INET = 2,
    ARCP_SOCKADDR_FAMILY_INET6 = 6,
    ARCP_SOCKADDR_LEN_UNSPEC = 2,
    ARCP_SOCKADDR_LEN_INET = 8,
    ARCP_SOCKADDR_LEN_INET6 = 20
};

typedef struct arcp_sockaddr
{
    uint8_t len;
    uint8_t family;
    uint8_t port[2];  // big-endian
    uint8_t addr[16]; // IPv4 in the first 4 bytes, network order
} arcp_sockaddr;

extern const uint8_t k_arcp_sockaddr_inaddr6_zero[16];

void arcp_sockaddr_init_unspec(arcp_sockaddr *address, unsigned family);
// 1, or 0 (record unwritten) for text that is not a dotted IPv4 address; null text: 0.0.0.0.
int arcp_sockaddr_init_inet_str(arcp_sockaddr *address, const char *text, uint16_t port);
uint16_t arcp_sockaddr_port_raw(const arcp_sockaddr *address);
unsigned arcp_sockaddr_set_port_raw(arcp_sockaddr *address, uint16_t port);
uint32_t arcp_sockaddr_inaddr_raw(const arcp_sockaddr *address);
int arcp_sockaddr_equal(const arcp_sockaddr *a, const arcp_sockaddr *b);
int arcp_sockaddr_equal_addr(const arcp_sockaddr *a, const arcp_sockaddr *b);
int arcp_sockaddr_is_zero_addr(const arcp_sockaddr *address);
int arcp_sockaddr_is_multicast(const arcp_sockaddr *address);
// *length: the room in characters on entry (the buffer holds one more for the NUL), the
// full length of the text on return. Null address: "null" and a null result.
char *arcp_sockaddr_to_string(const arcp_sockaddr *address, char *text, size_t *length);
char *arcp_sockaddr_addr_to_string(const arcp_sockaddr *address, char *text, size_t *length);
// A received address record at 4-byte alignment whose fields for its family lie inside
// the packet; null otherwise.
const arcp_sockaddr *arcp_sockaddr_resolve(const uint8_t *packet, uint16_t offset, unsigned lower);

// ---- Label table ---------------------------------------------------------------------
enum
{
    ARCP_LABEL_TABLE_CAPACITY = 64
};

typedef struct arcp_label_table_entry
{
    uint16_t offset;   // wire order
    const char *label; // the stored copy inside the packet being built
} arcp_label_table_entry;

typedef struct arcp_label_table
{
    unsigned capacity;
    unsigned count;
    arcp_label_table_entry entries[ARCP_LABEL_TABLE_CAPACITY];
} arcp_label_table;

// Empties the table; a capacity of 0 or above 64 gives 64.
void arcp_label_table_init(arcp_label_table *table, unsigned capacity);
// 1 with the label's offset in *out_offset (0 for a null or empty label), or 0 when the
// packet has no room or the table is full.
int arcp_util_add_label(dgcp_packet_buf *buf, arcp_label_table *table, const char *label, uint16_t *out_offset);
uint16_t arcp_util_get_label(const uint8_t *packet, const arcp_label_table *table, const char *label);
