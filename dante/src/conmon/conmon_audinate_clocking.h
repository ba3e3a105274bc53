#pragma once
// Audinate clocking status and clocking control bodies.
//
// Validate a received status with conmon_audinate_clocking_status_validate (or
// conmon_audinate_body_validate) before the fixed-field readers. The readers of the
// extension block and the port tables follow offsets found in the body and take the
// received length themselves.

#include "conmon_message.h"

#include <cstddef>
#include <cstdint>

enum
{
    CONMON_AUDINATE_CLOCKING_CONTROL_SIZE = 40,
    CONMON_AUDINATE_CLOCKING_EXT_SIZE = 32,
    // Port state that no port reports: the PTP version 2 port was not found.
    CONMON_AUDINATE_PORT_STATE_NONE = 10
};

// Change mask of the clocking control.
enum
{
    CONMON_AUDINATE_CLOCKING_CONTROL_SOURCE = 0x1,
    CONMON_AUDINATE_CLOCKING_CONTROL_PREFERRED = 0x2,
    CONMON_AUDINATE_CLOCKING_CONTROL_SUBDOMAIN = 0x4,
    CONMON_AUDINATE_CLOCKING_CONTROL_SUBDOMAIN_NAME = 0x8,
    CONMON_AUDINATE_CLOCKING_CONTROL_PORT_ID = 0x20
};

// Port-flag bits of the control (change mask and values) and of the status block flags.
enum
{
    CONMON_AUDINATE_CLOCKING_PORT_FLAG_UNICAST_DELAY_REQUESTS = 0x1,
    CONMON_AUDINATE_CLOCKING_PORT_FLAG_MULTICAST_PORTS_ENABLED = 0x2,
    CONMON_AUDINATE_CLOCKING_PORT_FLAG_SLAVE_ONLY = 0x4,
    CONMON_AUDINATE_CLOCKING_PORT_FLAG_V1_PORTS_ENABLED = 0x8,
    CONMON_AUDINATE_CLOCKING_PORT_FLAG_V2_PORTS_ENABLED = 0x10,
    CONMON_AUDINATE_CLOCKING_PORT_FLAG_TRANSPORT1_PORTS_ENABLED = 0x20,
    CONMON_AUDINATE_CLOCKING_PORT_FLAG_TRANSPORT2_PORTS_ENABLED = 0x40,
    CONMON_AUDINATE_CLOCKING_PORT_FLAG_PORT_ID_ENABLED = 0x80,
    CONMON_AUDINATE_CLOCKING_PORT_FLAG_PORT_ID_UNICAST_DELAY_REQUESTS = 0x100,
    CONMON_AUDINATE_CLOCKING_PORT_FLAG_V1_UNICAST_DELAY_REQUESTS = 0x200,
    CONMON_AUDINATE_CLOCKING_PORT_FLAG_V2_UNICAST_DELAY_REQUESTS = 0x400
};

// Flags of a port record of the port table.
enum
{
    CONMON_AUDINATE_PORT_FLAG_USER_DISABLED = 0x1,
    CONMON_AUDINATE_PORT_FLAG_LINK_DOWN = 0x2,
    CONMON_AUDINATE_PORT_FLAG_UNICAST_DELAY_REQUEST = 0x4
};

// Port record of the fixed part (4 bytes, big-endian).
typedef struct conmon_audinate_port_status
{
    uint8_t port_state[2];
    uint8_t reserved[2];
} conmon_audinate_port_status;

// Extension block (32 bytes, big-endian).
typedef struct conmon_audinate_clocking_status_ext
{
    uint8_t capabilities[2];
    uint8_t subdomain_index[2];
    uint8_t max_drift[4];
    uint8_t reserved[2];
    uint8_t flags[2];
    char subdomain_name[16];
    uint8_t mute_flags[2];
    uint8_t ext_wc_state[2];
} conmon_audinate_clocking_status_ext;

// Port-table header (8 bytes).
typedef struct conmon_audinate_port_status_ext2_header
{
    uint8_t num_ports[2];
    uint8_t reserved[2];
    uint8_t records_offset[2];
    uint8_t record_size[2];
} conmon_audinate_port_status_ext2_header;

// Port record of the port table (16 bytes).
typedef struct conmon_audinate_port_status_ext2
{
    uint8_t port_flags[2];
    uint8_t port_id[2];
    uint8_t ptp_version;
    uint8_t transport_layer;
    uint8_t path_type;
    uint8_t reserved;
    uint8_t interface_index[4];
    uint8_t port_state[2];
    uint8_t known_port_flags[2];
} conmon_audinate_port_status_ext2;

static_assert(sizeof(conmon_audinate_clocking_status_ext) == CONMON_AUDINATE_CLOCKING_EXT_SIZE, "32-byte block");
static_assert(sizeof(conmon_audinate_port_status_ext2) == 16, "16-byte port record");

// Names of states and sources, indexed by the value; the functions below give
// "unknown" for a value without a name, never null.
enum
{
    CONMON_AUDINATE_NUM_PORT_STATES = 10,
    CONMON_AUDINATE_NUM_CLOCK_STATES = 4,
    CONMON_AUDINATE_NUM_SERVO_STATES = 7,
    CONMON_AUDINATE_NUM_CLOCK_SOURCES = 11
};
extern const char CONMON_AUDINATE_UNKNOWN[];
extern const char *const CONMON_AUDINATE_PORT_STATE_STRINGS[CONMON_AUDINATE_NUM_PORT_STATES];
extern const char *const CONMON_AUDINATE_CLOCK_STATE_STRINGS[CONMON_AUDINATE_NUM_CLOCK_STATES];
extern const char *const CONMON_AUDINATE_SERVO_STATE_STRINGS[CONMON_AUDINATE_NUM_SERVO_STATES];
extern const char *const CONMON_AUDINATE_CLOCK_SOURCE_STRINGS[CONMON_AUDINATE_NUM_CLOCK_SOURCES];
const char *conmon_audinate_port_state_string(uint16_t value);
const char *conmon_audinate_clock_state_string(uint16_t value);
const char *conmon_audinate_servo_state_string(uint16_t value);
const char *conmon_audinate_clock_source_string(uint16_t value);

// AUD_SUCCESS, or AUD_ERR_INVALIDDATA when the body is too short for its fixed part,
// its port records, its extension block or its port table; AUD_ERR_INVALIDPARAMETER
// for a null body.
aud_error_t conmon_audinate_clocking_status_validate(const conmon_message_body_t *body, size_t body_length);

// Fixed part.
uint16_t conmon_audinate_clocking_status_get_clock_state(const conmon_message_body_t *body);
uint16_t conmon_audinate_clocking_status_get_servo_state(const conmon_message_body_t *body);
uint16_t conmon_audinate_clocking_status_get_clock_source(const conmon_message_body_t *body);
aud_bool_t conmon_audinate_clocking_status_is_clock_preferred(const conmon_message_body_t *body);
uint8_t conmon_audinate_clocking_status_get_clock_stratum(const conmon_message_body_t *body);
uint32_t conmon_audinate_clocking_status_get_drift(const conmon_message_body_t *body);
const uint8_t *conmon_audinate_clocking_status_get_uuid(const conmon_message_body_t *body);
const uint8_t *conmon_audinate_clocking_status_get_master_uuid(const conmon_message_body_t *body);
const uint8_t *conmon_audinate_clocking_status_get_grandmaster_uuid(const conmon_message_body_t *body);
uint16_t conmon_audinate_clocking_status_num_ports(const conmon_message_body_t *body);
// Null when index is not below the number of port records or the record ends past body_length.
const conmon_audinate_port_status *conmon_audinate_clocking_status_port_at_index(const conmon_message_body_t *body,
                                                                                 uint16_t index,
                                                                                 size_t body_length);
uint16_t conmon_audinate_port_status_get_port_state(const conmon_audinate_port_status *port);

// Extension block; every reader gives its default when the block is absent or the
// field lies past body_length.
uint16_t conmon_audinate_clocking_status_get_capabilities(const conmon_message_body_t *body, size_t body_length);
uint16_t conmon_audinate_clocking_status_get_subdomain_index(const conmon_message_body_t *body, size_t body_length);
uint16_t conmon_audinate_clocking_status_get_subdomain(const conmon_message_body_t *body, size_t body_length);
uint32_t conmon_audinate_clocking_status_get_max_drift(const conmon_message_body_t *body, size_t body_length);
const char *conmon_audinate_clocking_status_get_subdomain_name(const conmon_message_body_t *body,
                                                               size_t body_length);
aud_bool_t conmon_audinate_clocking_status_get_unicast_delay_requests(const conmon_message_body_t *body,
                                                                      size_t body_length);
aud_bool_t conmon_audinate_clocking_status_get_multicast_ports_enabled(const conmon_message_body_t *body,
                                                                       size_t body_length);
aud_bool_t conmon_audinate_clocking_status_get_slave_only_enabled(const conmon_message_body_t *body,
                                                                  size_t body_length);
uint16_t conmon_audinate_clocking_status_get_mute_flags(const conmon_message_body_t *body, size_t body_length);
uint16_t conmon_audinate_clocking_status_get_ext_wc_state(const conmon_message_body_t *body, size_t body_length);

// Port table.
uint16_t conmon_audinate_clocking_status_total_num_ports(const conmon_message_body_t *body, size_t body_length);
// Null unless the table exists, index is below its number of ports and the record ends
// within body_length.
const conmon_audinate_port_status_ext2 *conmon_audinate_port_status_ext2_get_port_at_index(
    const conmon_message_body_t *body, uint16_t index, size_t body_length);
const conmon_audinate_port_status_ext2 *conmon_audinate_port_status_ext2_get_port_at_port_id(
    const conmon_message_body_t *body, uint16_t port_id, size_t body_length);
uint16_t conmon_audinate_clocking_status_get_port_state(const conmon_message_body_t *body,
                                                       const conmon_audinate_port_status_ext2 *port);
uint16_t conmon_audinate_clocking_status_get_port_id(const conmon_message_body_t *body,
                                                    const conmon_audinate_port_status_ext2 *port);
uint16_t conmon_audinate_clocking_status_get_port_flags(const conmon_message_body_t *body,
                                                       const conmon_audinate_port_status_ext2 *port);
uint8_t conmon_audinate_clocking_status_get_port_ptp_version(const conmon_message_body_t *body,
                                                            const conmon_audinate_port_status_ext2 *port);
uint8_t conmon_audinate_clocking_status_get_port_transport_layer(const conmon_message_body_t *body,
                                                                const conmon_audinate_port_status_ext2 *port);
uint8_t conmon_audinate_clocking_status_get_port_path_type(const conmon_message_body_t *body,
                                                          const conmon_audinate_port_status_ext2 *port);
uint32_t conmon_audinate_clocking_status_get_port_interface_index(const conmon_message_body_t *body,
                                                                 const conmon_audinate_port_status_ext2 *port);
// 0 unknown, 1 set, 2 clear.
uint8_t conmon_audinate_clocking_status_get_port_flag_user_disabled(const conmon_message_body_t *body,
                                                                   const conmon_audinate_port_status_ext2 *port);
uint8_t conmon_audinate_clocking_status_get_port_flag_link_down(const conmon_message_body_t *body,
                                                               const conmon_audinate_port_status_ext2 *port);
// 0 unknown, 1 off, 2 on.
uint8_t conmon_audinate_clocking_status_get_port_flag_unicast_delay_request(
    const conmon_message_body_t *body, const conmon_audinate_port_status_ext2 *port);
uint16_t conmon_audinate_clocking_status_get_v2_port_state(const conmon_message_body_t *body, size_t body_length);

// Clocking control.
void conmon_audinate_init_clocking_control(conmon_message_body_t *body, uint32_t congestion_delay);
void conmon_audinate_clocking_control_set_source(conmon_message_body_t *body, uint16_t source);
void conmon_audinate_clocking_control_set_preferred(conmon_message_body_t *body, uint8_t preferred);
void conmon_audinate_clocking_control_set_subdomain(conmon_message_body_t *body, uint16_t subdomain);
void conmon_audinate_clocking_control_set_subdomain_name(conmon_message_body_t *body, const char *name);
void conmon_audinate_clocking_control_set_unicast_delay_requests(conmon_message_body_t *body, aud_bool_t on);
void conmon_audinate_clocking_control_set_multicast_ports_enabled(conmon_message_body_t *body, aud_bool_t on);
void conmon_audinate_clocking_control_set_slave_only_enabled(conmon_message_body_t *body, aud_bool_t on);
void conmon_audinate_clocking_control_set_version_specific_ports_enabled(conmon_message_body_t *body,
                                                                         uint8_t ptp_version, aud_bool_t on);
void conmon_audinate_clocking_control_set_transport_layer_ports_enabled(conmon_message_body_t *body, uint8_t layer,
                                                                        aud_bool_t on);
void conmon_audinate_clocking_control_set_version_specific_unicast_delay_requests(conmon_message_body_t *body,
                                                                                 uint8_t ptp_version,
                                                                                 aud_bool_t on);
void conmon_audinate_clocking_control_set_port_id_enabled(conmon_message_body_t *body, uint16_t port_id,
                                                          aud_bool_t on);
void conmon_audinate_clocking_control_set_port_unicast_delay_requests(conmon_message_body_t *body, uint16_t port_id,
                                                                      aud_bool_t on);
size_t conmon_audinate_clocking_control_get_size(const conmon_message_body_t *body);

// Status writers (the sending side). The first returns the body size 48 + 4n + 32, or 0
// (nothing written) when the body cannot hold n records. The second returns the first
// byte after what it wrote, at itself when no header is wanted, or 0 (nothing written)
// when the table would not fit the body.
size_t conmon_audinate_init_clocking_status(conmon_message_body_t *body, uint16_t num_ports,
                                            conmon_audinate_port_status **ports,
                                            conmon_audinate_clocking_status_ext **block);
size_t conmon_audinate_init_clocking_status_ext2(conmon_message_body_t *body, uint16_t num_ports, size_t at,
                                                 conmon_audinate_port_status_ext2_header **header,
                                                 conmon_audinate_port_status_ext2 **records);
