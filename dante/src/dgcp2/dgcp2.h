#pragma once
// DGCP version 2: the request, response and event messages spoken with the local
// ConMon manager. One message is one UDP datagram of at most 1472 bytes: a
// big-endian head (10 bytes, or 20 with the sender's instance id) and a body.
// Plain functions over caller-owned records; nothing here allocates.

#include "dante/platform_shared/aud_error.h"
#include "dante/src/discovery/dante_common.h"

#include <cstddef>
#include <cstdint>

enum
{
    DGCP2_HEAD_SIZE = 10,
    DGCP2_HEAD2_SIZE = 20,
    DGCP2_PACKET_SIZE = 1472,
    DGCP2_MAX_BODY_SIZE_V1 = DGCP2_PACKET_SIZE - DGCP2_HEAD_SIZE,
    DGCP2_MAX_BODY_SIZE_V2 = DGCP2_PACKET_SIZE - DGCP2_HEAD2_SIZE
};

// Status word of a head: tells request, response and event apart, and carries a
// server's verdict in a response.
enum
{
    DGCP2_SC_REQUEST = 0x0000,
    DGCP2_SC_RESPONSE = 0x0001,
    DGCP2_SC_EVENT = 0x0002,
    DGCP2_SC_VERSION_ERROR = 0x0010,
    DGCP2_SC_VERSION_MAJOR_TOO_LOW = 0x0014,
    DGCP2_SC_VERSION_MAJOR_TOO_HIGH = 0x0015,
    DGCP2_SC_VERSION_MINOR_TOO_LOW = 0x0016,
    DGCP2_SC_SIZE_ERROR = 0x0020,
    DGCP2_SC_SIZE_TOO_SMALL = 0x0021,
    DGCP2_SC_SIZE_TOO_LARGE = 0x0022,
    DGCP2_SC_SIZE_MISMATCH = 0x0023,
    DGCP2_SC_OPCODE_ERROR = 0x0030,
    DGCP2_SC_UNRECOGNISED_OPCODE = 0x0031,
    DGCP2_SC_UNSUPPORTED_OPCODE = 0x0032,
    DGCP2_SC_DATA_ERROR = 0x0040,
    DGCP2_SC_SERVER_ERROR = 0x0080,
    DGCP2_SC_NOT_CONNECTED = 0x0081,
    DGCP2_SC_TOO_MANY_CLIENTS = 0x0082
};

enum
{
    DGCP2_OPCODE_NULL = 0x0000,
    DGCP2_OPCODE_CONNECT = 0x0001,
    DGCP2_OPCODE_DISCONNECT = 0x0002
};

// Version 1 head; every field big-endian.
typedef struct dgcp2_head
{
    uint8_t version[2];
    uint8_t size[2]; // the whole message, head included
    uint8_t seqnum[2];
    uint8_t opcode[2];
    uint8_t status[2];
} dgcp2_head_t;

// Version 2 head: the version 1 head, then the sender's instance id.
typedef struct dgcp2_head2
{
    dgcp2_head_t head;
    uint8_t process_id[2];
    uint8_t device_id[8];
} dgcp2_head2_t;

static_assert(sizeof(dgcp2_head_t) == DGCP2_HEAD_SIZE, "the version 1 head is 10 bytes");
static_assert(sizeof(dgcp2_head2_t) == DGCP2_HEAD2_SIZE, "the version 2 head is 20 bytes");

// Minimum, then maximum. A version's top 4 bits are its major, the low 12 its minor.
typedef struct dgcp2_version_range
{
    uint16_t min;
    uint16_t max;
} dgcp2_version_range_t;

// One datagram in memory. body points into packet, so a copied record must be
// prepared again before its body is used.
typedef struct dgcp2_message
{
    int header_version;
    uint16_t head_size;
    uint16_t max_body_size;
    uint8_t *body;
    uint8_t packet[DGCP2_PACKET_SIZE];
} dgcp2_message_t;

// Head fields, in host order at the interface.
uint16_t dgcp2_head_get_version(const dgcp2_head_t *head);
uint16_t dgcp2_head_get_size(const dgcp2_head_t *head);
uint16_t dgcp2_head_get_seqnum(const dgcp2_head_t *head);
uint16_t dgcp2_head_get_opcode(const dgcp2_head_t *head);
uint16_t dgcp2_head_get_status(const dgcp2_head_t *head);
void dgcp2_head_set_version(dgcp2_head_t *head, uint16_t value);
void dgcp2_head_set_size(dgcp2_head_t *head, uint16_t value);
void dgcp2_head_set_seqnum(dgcp2_head_t *head, uint16_t value);
void dgcp2_head_set_opcode(dgcp2_head_t *head, uint16_t value);
void dgcp2_head_set_status(dgcp2_head_t *head, uint16_t value);
// Adds n to the size field in 16-bit arithmetic.
void dgcp2_head_inc_size(dgcp2_head_t *head, uint16_t n);

uint16_t dgcp2_head2_get_process_id(const dgcp2_head2_t *head);
void dgcp2_head2_set_process_id(dgcp2_head2_t *head, uint16_t process_id);
const uint8_t *dgcp2_head2_get_device_id(const dgcp2_head2_t *head);
void dgcp2_head2_set_device_id(dgcp2_head2_t *head, const dante_device_id_t *device_id);
void dgcp2_head2_get_instance_id(const dgcp2_head2_t *head, dante_instance_id_t *instance_id);
void dgcp2_head2_set_instance_id(dgcp2_head2_t *head, const dante_instance_id_t *instance_id);
// The client id is the instance id under another name: the same bytes.
void dgcp2_head2_get_client_id(const dgcp2_head2_t *head, dante_instance_id_t *client_id);
void dgcp2_head2_set_client_id(dgcp2_head2_t *head, const dante_instance_id_t *client_id);

// Header version 1 or 2; any other makes a message without head and body. The packet
// is left as it is.
void dgcp2_message_prepare(dgcp2_message_t *message, int header_version);
int dgcp2_message_get_header_version(const dgcp2_message_t *message);
uint8_t *dgcp2_message_get_packet(dgcp2_message_t *message);
const uint8_t *dgcp2_message_get_const_packet(const dgcp2_message_t *message);
dgcp2_head_t *dgcp2_message_get_head(dgcp2_message_t *message);
const dgcp2_head_t *dgcp2_message_get_const_head(const dgcp2_message_t *message);
dgcp2_head2_t *dgcp2_message_get_head2(dgcp2_message_t *message);
const dgcp2_head2_t *dgcp2_message_get_const_head2(const dgcp2_message_t *message);
uint8_t *dgcp2_message_get_body(dgcp2_message_t *message);
const uint8_t *dgcp2_message_get_const_body(const dgcp2_message_t *message);
uint16_t dgcp2_message_get_head_size(const dgcp2_message_t *message);
uint16_t dgcp2_message_get_max_body_size(const dgcp2_message_t *message);
// The size field minus the head size, 0 when the size field is not larger than the
// head, and never more than the body can hold.
uint16_t dgcp2_message_get_body_size(const dgcp2_message_t *message);
uint16_t dgcp2_message_get_status(const dgcp2_message_t *message);

// These write the first 10 bytes of the head only: an instance id set before stays.
void dgcp2_message_init_request(dgcp2_message_t *message, uint16_t version, uint16_t opcode);
// Version 0 takes the request's version.
void dgcp2_message_init_response(dgcp2_message_t *response, const dgcp2_message_t *request, uint16_t version);
void dgcp2_message_init_event(dgcp2_message_t *message, uint16_t version, uint16_t opcode);

// 0 when the ranges do not overlap, else the smaller maximum.
uint16_t dgcp2_select_request_version(const dgcp2_version_range_t *mine, const dgcp2_version_range_t *peer);
// 0 when requested is below my minimum, else the smaller of requested and my maximum.
uint16_t dgcp2_select_response_version(const dgcp2_version_range_t *mine, uint16_t requested);
// DGCP2_SC_RESPONSE with the version lowered to what the server speaks, or the
// version error status (0x0014 major, 0x0016 minor below the minimum).
uint16_t dgcp2_validate_request_version(const dgcp2_version_range_t *supported, uint16_t *version);

aud_error_t dgcp2_status_to_error(uint16_t status);
const char *dgcp2_status_to_string(uint16_t status);
const char *dgcp2_opcode_to_string(uint16_t opcode);
