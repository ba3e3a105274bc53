#pragma once
// Reading one SAP announcement (RFC 2974) and the SDP text it carries (RFC 4566)
// into a fixed description of a single AES67 audio stream. The reader is driven
// by a table of SDP line kinds in the order the RFC prescribes; lines the table
// does not expect at that point end the reading without error.

#include "dante/platform_shared/aud_error.h"

#include <cstddef>
#include <cstdint>

#define SAP_PORT 9875
#define SAP_PAYLOAD_TYPE_TEXT "application/sdp"
#define SAP_PAYLOAD_TYPE_SIZE 16 // the text and its terminator

#define DANTE_SDP_USERNAME_SIZE 16
#define DANTE_SDP_SESSION_NAME_SIZE 64
#define DANTE_SDP_SESSION_INFO_SIZE 128
#define DANTE_SDP_PTP_DOMAIN_SIZE 16
#define DANTE_SDP_MEDIA_TITLE_SIZE 128
#define DANTE_SDP_PTP_CLOCK_SIZE 6

// Session lines seen.
enum
{
    DANTE_SDP_SESSION_ORIGIN = 0x1,
    DANTE_SDP_SESSION_CONNECTION = 0x2,
    DANTE_SDP_SESSION_TIME = 0x4,
    DANTE_SDP_SESSION_MEDIA = 0x8
};

// Stream attributes seen.
enum
{
    DANTE_SDP_STREAM_RTPMAP = 0x1,
    DANTE_SDP_STREAM_PTIME = 0x2,
    DANTE_SDP_STREAM_TS_REFCLK = 0x4,
    DANTE_SDP_STREAM_MEDIACLK = 0x8
};

enum
{
    DANTE_SDP_DIRECTION_NONE = 0,
    DANTE_SDP_DIRECTION_RECVONLY = 1,
    DANTE_SDP_DIRECTION_SENDRECV = 2,
    DANTE_SDP_DIRECTION_SENDONLY = 3
};

#define DANTE_SDP_ADDRTYPE_IP4 2

enum
{
    SAP_MESSAGE_ANNOUNCEMENT = 0,
    SAP_MESSAGE_DELETION = 1
};

typedef struct dante_sdp_descriptor
{
    uint32_t session_lines;
    uint64_t session_id;
    uint64_t session_version;
    uint32_t origin_addrtype;
    uint32_t origin_addr; // network order
    char origin_username[DANTE_SDP_USERNAME_SIZE];
    char session_name[DANTE_SDP_SESSION_NAME_SIZE];
    char session_info[DANTE_SDP_SESSION_INFO_SIZE];
    uint32_t conn_addr; // network order
    uint8_t num_addrs;
    uint8_t ttl;
    uint32_t is_dante;
    uint32_t stream_attributes;
    uint32_t sample_rate;
    uint32_t packet_time_us;
    uint16_t encoding;
    uint16_t num_chans;
    uint16_t port;
    uint16_t num_ports;
    uint32_t direction;
    uint8_t payload_type;
    uint8_t ptp_clock[DANTE_SDP_PTP_CLOCK_SIZE];
    char ptp_domain[DANTE_SDP_PTP_DOMAIN_SIZE];
    uint32_t media_clock_offset;
    char media_title[DANTE_SDP_MEDIA_TITLE_SIZE];
} dante_sdp_descriptor_t;

typedef struct sdp_parsed_structure
{
    uint32_t message_type;
    uint16_t message_id_hash;
    uint32_t originating_source;
    dante_sdp_descriptor_t sdp;
} sdp_parsed_structure_t;

// Flags of a line kind.
enum
{
    SDP_TYPE_FLAG_REQUIRED = 2,
    SDP_TYPE_FLAG_REPEATABLE = 4,
    SDP_TYPE_FLAG_HAS_SUBTYPE = 8,
    SDP_TYPE_FLAG_IS_SUBTYPE = 16
};

// A handler gets the descriptor and the whole line ("x=value", terminated).
typedef aud_error_t (*sdp_line_handler_fn)(dante_sdp_descriptor_t *sdp, char *line);

typedef struct sdp_type_handler
{
    char type;
    const char *name;
    sdp_line_handler_fn handler;
    uint32_t flags;
} sdp_type_handler_t;

// The line kinds in order, ended by a row of letter 0.
extern const sdp_type_handler_t sdp_type_handler_map[];
extern const sdp_type_handler_t k_sdp_type_handler_null;

typedef struct sdp_parse
{
    char *text;
    uint32_t length;
    uint32_t position;
    uint32_t lines;
} sdp_parse_t;

typedef struct sdp_line
{
    char *start;
    char *value;
    char type;
    uint32_t value_length;
} sdp_line_t;

// 0; 4 for a bad SAP header (after a line on standard output); 9 when the SDP
// text cannot be read. The SDP text is terminated line by line in place.
aud_error_t get_sdp_parsed_structure(uint8_t *datagram, size_t length, sdp_parsed_structure_t *parsed);
aud_error_t sdp_message_read(sdp_parsed_structure_t *parsed, char *text, uint32_t length);
void sdp_parse_init(sdp_parse_t *cursor, char *text, uint32_t length);
// 0 a line was taken, 1 no more text, 4 a malformed line.
int sdp_parse_next_line(sdp_parse_t *cursor, sdp_line_t *line);

uint64_t dante_sdp_get_session_id(const dante_sdp_descriptor_t *sdp);
uint32_t dante_sdp_get_origin_addr(const dante_sdp_descriptor_t *sdp);
const char *dante_sdp_get_origin_username(const dante_sdp_descriptor_t *sdp);
const char *dante_sdp_get_session_name(const dante_sdp_descriptor_t *sdp);
const char *dante_sdp_get_session_information(const dante_sdp_descriptor_t *sdp);
uint32_t dante_sdp_get_session_conn_addr(const dante_sdp_descriptor_t *sdp);
uint32_t dante_sdp_source_is_dante(const dante_sdp_descriptor_t *sdp);
uint32_t dante_sdp_get_stream_dir(const dante_sdp_descriptor_t *sdp);
uint16_t dante_sdp_get_stream_num_chans(const dante_sdp_descriptor_t *sdp);
uint16_t dante_sdp_get_stream_encoding(const dante_sdp_descriptor_t *sdp);
uint32_t dante_sdp_get_stream_sample_rate(const dante_sdp_descriptor_t *sdp);
uint16_t dante_sdp_stream_get_port(const dante_sdp_descriptor_t *sdp);
uint8_t dante_sdp_get_stream_payload_type(const dante_sdp_descriptor_t *sdp);
uint32_t dante_sdp_get_media_clock_offset(const dante_sdp_descriptor_t *sdp);
const uint8_t *dante_sdp_get_network_clock_ref(const dante_sdp_descriptor_t *sdp);
// Null when no domain was announced.
const char *dante_sdp_get_network_clock_ref_domain(const dante_sdp_descriptor_t *sdp);
const char *dante_sdp_get_media_title(const dante_sdp_descriptor_t *sdp);
