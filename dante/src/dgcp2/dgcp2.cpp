/*
 * Builds and reads message heads and picks the protocol version two sides can share. Head fields
 * live as big-endian bytes inside the packet, and the accessors convert them to and from host
 * integers, so callers never handle byte order. A message has to be prepared first, because that
 * fixes the head size and the body pointer on which the init functions and the body size
 * calculation rely. An init function then writes a head that describes an empty body, and whoever
 * appends body bytes must raise the size field by the same amount.
 */
#include "dgcp2.h"

#include "dante/platform_shared/aud_types.h"

#include <cstring>

// ---- heads ----

uint16_t dgcp2_head_get_version(const dgcp2_head_t *head)
{
    return aud_get_u16_be(head->version);
}

uint16_t dgcp2_head_get_size(const dgcp2_head_t *head)
{
    // The field is a byte pair, so it can be read at any address without an alignment demand: the
    // bytes 05 C0 come back as 1472 on every host.
    return aud_get_u16_be(head->size);
}

uint16_t dgcp2_head_get_seqnum(const dgcp2_head_t *head)
{
    return aud_get_u16_be(head->seqnum);
}

uint16_t dgcp2_head_get_opcode(const dgcp2_head_t *head)
{
    return aud_get_u16_be(head->opcode);
}

uint16_t dgcp2_head_get_status(const dgcp2_head_t *head)
{
    return aud_get_u16_be(head->status);
}

void dgcp2_head_set_version(dgcp2_head_t *head, uint16_t value)
{
    aud_put_u16_be(head->version, value);
}

void dgcp2_head_set_size(dgcp2_head_t *head, uint16_t value)
{
    aud_put_u16_be(head->size, value);
}

void dgcp2_head_set_seqnum(dgcp2_head_t *head, uint16_t value)
{
    aud_put_u16_be(head->seqnum, value);
}

void dgcp2_head_set_opcode(dgcp2_head_t *head, uint16_t value)
{
    aud_put_u16_be(head->opcode, value);
}

void dgcp2_head_set_status(dgcp2_head_t *head, uint16_t value)
{
    aud_put_u16_be(head->status, value);
}

// A version 1 message that starts at 10 reads 42 after 32 body bytes are added. The packet's limit
// is not checked here: 65530 plus 10 wraps to 4, so the caller keeps the total within 1472.
void dgcp2_head_inc_size(dgcp2_head_t *head, uint16_t n)
{
    dgcp2_head_set_size(head, static_cast<uint16_t>(dgcp2_head_get_size(head) + n));
}

uint16_t dgcp2_head2_get_process_id(const dgcp2_head2_t *head)
{
    return aud_get_u16_be(head->process_id);
}

void dgcp2_head2_set_process_id(dgcp2_head2_t *head, uint16_t process_id)
{
    aud_put_u16_be(head->process_id, process_id);
}

const uint8_t *dgcp2_head2_get_device_id(const dgcp2_head2_t *head)
{
    return head->device_id;
}

void dgcp2_head2_set_device_id(dgcp2_head2_t *head, const dante_device_id_t *device_id)
{
    // The length comes from the head's field, so 8 bytes are copied as they stand, with no change
    // of byte order, unlike the process id.
    memcpy(head->device_id, device_id->data, sizeof head->device_id);
}

// Needs a message with a version 2 head: with version 1 these offsets already belong to the body.
void dgcp2_head2_get_instance_id(const dgcp2_head2_t *head, dante_instance_id_t *instance_id)
{
    memcpy(instance_id->device_id.data, head->device_id, sizeof instance_id->device_id.data);
    instance_id->process_id = dgcp2_head2_get_process_id(head);
}

void dgcp2_head2_set_instance_id(dgcp2_head2_t *head, const dante_instance_id_t *instance_id)
{
    dgcp2_head2_set_device_id(head, &instance_id->device_id);
    dgcp2_head2_set_process_id(head, instance_id->process_id);
}

void dgcp2_head2_get_client_id(const dgcp2_head2_t *head, dante_instance_id_t *client_id)
{
    dgcp2_head2_get_instance_id(head, client_id);
}

void dgcp2_head2_set_client_id(dgcp2_head2_t *head, const dante_instance_id_t *client_id)
{
    dgcp2_head2_set_instance_id(head, client_id);
}

// ---- messages ----

void dgcp2_message_prepare(dgcp2_message_t *message, int header_version)
{
    // The header version alone decides the layout: version 1 leaves 1472 - 10 = 1462 bytes for the
    // body, version 2 leaves 1472 - 20 = 1452.
    message->header_version = header_version;
    if (header_version == 1) {
        message->head_size = DGCP2_HEAD_SIZE;
        message->max_body_size = DGCP2_MAX_BODY_SIZE_V1;
    } else if (header_version == 2) {
        message->head_size = DGCP2_HEAD2_SIZE;
        message->max_body_size = DGCP2_MAX_BODY_SIZE_V2;
    } else {
        message->head_size = 0;
        message->max_body_size = 0;
        message->body = nullptr;
        return;
    }
    message->body = message->packet + message->head_size;
}

int dgcp2_message_get_header_version(const dgcp2_message_t *message)
{
    return message->header_version;
}

uint8_t *dgcp2_message_get_packet(dgcp2_message_t *message)
{
    return message->packet;
}

const uint8_t *dgcp2_message_get_const_packet(const dgcp2_message_t *message)
{
    return message->packet;
}

dgcp2_head_t *dgcp2_message_get_head(dgcp2_message_t *message)
{
    return reinterpret_cast<dgcp2_head_t *>(message->packet);
}

const dgcp2_head_t *dgcp2_message_get_const_head(const dgcp2_message_t *message)
{
    return reinterpret_cast<const dgcp2_head_t *>(message->packet);
}

// Lays the longer head over the packet whatever header_version says, so the caller looks at the
// version first, as the client does before it stores an id.
dgcp2_head2_t *dgcp2_message_get_head2(dgcp2_message_t *message)
{
    return reinterpret_cast<dgcp2_head2_t *>(message->packet);
}

const dgcp2_head2_t *dgcp2_message_get_const_head2(const dgcp2_message_t *message)
{
    return reinterpret_cast<const dgcp2_head2_t *>(message->packet);
}

uint8_t *dgcp2_message_get_body(dgcp2_message_t *message)
{
    return message->body;
}

const uint8_t *dgcp2_message_get_const_body(const dgcp2_message_t *message)
{
    return message->body;
}

uint16_t dgcp2_message_get_head_size(const dgcp2_message_t *message)
{
    return message->head_size;
}

uint16_t dgcp2_message_get_max_body_size(const dgcp2_message_t *message)
{
    return message->max_body_size;
}

// Works from the size field, not from the number of bytes received, so a receiver must compare the
// two beforehand. With a version 2 head a field of 52 gives 32, and a field of 1500 gives 1480,
// which is cut to 1452.
uint16_t dgcp2_message_get_body_size(const dgcp2_message_t *message)
{
    const uint16_t size = dgcp2_head_get_size(dgcp2_message_get_const_head(message));
    // The test has to come before the subtraction: in 16 unsigned bits, 8 - 10 would turn into
    // 65534.
    if (size <= message->head_size)
        return 0;
    const uint16_t used = static_cast<uint16_t>(size - message->head_size);
    return used < message->max_body_size ? used : message->max_body_size;
}

uint16_t dgcp2_message_get_status(const dgcp2_message_t *message)
{
    return dgcp2_head_get_status(dgcp2_message_get_const_head(message));
}

namespace {

// Takes the size from head_size, so the message must have been prepared. Body bytes left from
// earlier use are not cleared.
void init_head(dgcp2_message_t *message, uint16_t version, uint16_t seqnum, uint16_t opcode, uint16_t status)
{
    dgcp2_head_t *head = dgcp2_message_get_head(message);
    dgcp2_head_set_version(head, version);
    dgcp2_head_set_size(head, message->head_size);
    dgcp2_head_set_seqnum(head, seqnum);
    dgcp2_head_set_opcode(head, opcode);
    dgcp2_head_set_status(head, status);
}

} // namespace

void dgcp2_message_init_request(dgcp2_message_t *message, uint16_t version, uint16_t opcode)
{
    // The sequence number 0 does not last in a message sent through dgcp2_client_send_message,
    // which writes the client's next number over it.
    init_head(message, version, 0, opcode, DGCP2_SC_REQUEST);
}

void dgcp2_message_init_response(dgcp2_message_t *response, const dgcp2_message_t *request, uint16_t version)
{
    const dgcp2_head_t *asked = dgcp2_message_get_const_head(request);
    // Sequence number and opcode are echoed because the client finds the waiting request by that
    // number. They are read before init_head writes anything, so response and request may be the
    // same record.
    init_head(response, version ? version : dgcp2_head_get_version(asked), dgcp2_head_get_seqnum(asked),
              dgcp2_head_get_opcode(asked), DGCP2_SC_RESPONSE);
}

void dgcp2_message_init_event(dgcp2_message_t *message, uint16_t version, uint16_t opcode)
{
    init_head(message, version, 0, opcode, DGCP2_SC_EVENT);
}

// ---- versions ----

uint16_t dgcp2_select_request_version(const dgcp2_version_range_t *mine, const dgcp2_version_range_t *peer)
{
    // With mine 0x1000 to 0x1002 and a peer of 0x1001 to 0x1005 the ranges meet and the result is
    // 0x1002. A peer starting at 0x1003 would give 0.
    if (peer->max < mine->min || mine->max < peer->min)
        return 0;
    return peer->max < mine->max ? peer->max : mine->max;
}

uint16_t dgcp2_select_response_version(const dgcp2_version_range_t *mine, uint16_t requested)
{
    if (requested < mine->min)
        return 0;
    // A request above my maximum is answered with my maximum: for 0x1001 to 0x1003, 0x1005 gives
    // 0x1003.
    return requested < mine->max ? requested : mine->max;
}

uint16_t dgcp2_validate_request_version(const dgcp2_version_range_t *supported, uint16_t *version)
{
    if ((*version >> 12) < (supported->min >> 12))
        return DGCP2_SC_VERSION_MAJOR_TOO_LOW;
    if ((*version & 0x0FFF) < (supported->min & 0x0FFF))
        return DGCP2_SC_VERSION_MINOR_TOO_LOW;
    // *version is changed only here, after the minimum checks, so on an error the caller still
    // holds the version that was asked for.
    if (*version > supported->max)
        *version = supported->max;
    return DGCP2_SC_RESPONSE;
}

// ---- codes ----

aud_error_t dgcp2_status_to_error(uint16_t status)
{
    switch (status) {
    case DGCP2_SC_REQUEST:
    case DGCP2_SC_RESPONSE:
    case DGCP2_SC_EVENT:
        return AUD_SUCCESS;
    case DGCP2_SC_VERSION_ERROR:
    case DGCP2_SC_VERSION_MAJOR_TOO_LOW:
    case DGCP2_SC_VERSION_MAJOR_TOO_HIGH:
    case DGCP2_SC_VERSION_MINOR_TOO_LOW:
        return AUD_ERR_VERSION;
    case DGCP2_SC_SIZE_ERROR:
    case DGCP2_SC_SIZE_TOO_SMALL:
    case DGCP2_SC_SIZE_TOO_LARGE:
    case DGCP2_SC_SIZE_MISMATCH:
        return AUD_ERR_MSGSIZE;
    case DGCP2_SC_OPCODE_ERROR:
    case DGCP2_SC_UNRECOGNISED_OPCODE:
    case DGCP2_SC_DATA_ERROR:
        return AUD_ERR_INVALIDDATA;
    case DGCP2_SC_UNSUPPORTED_OPCODE:
        return AUD_ERR_NOTSUPPORTED;
    case DGCP2_SC_NOT_CONNECTED:
        return AUD_ERR_NOTCONN;
    case DGCP2_SC_TOO_MANY_CLIENTS:
        return AUD_ERR_NOBUFS;
    case DGCP2_SC_SERVER_ERROR:
    // A status without a case of its own counts as a failure, so an unknown code is never taken
    // for success.
    default:
        return AUD_ERR_SYSTEM;
    }
}

const char *dgcp2_status_to_string(uint16_t status)
{
    switch (status) {
    case DGCP2_SC_REQUEST:
        return "Request";
    case DGCP2_SC_RESPONSE:
        return "Response";
    case DGCP2_SC_EVENT:
        return "Event";
    case DGCP2_SC_OPCODE_ERROR:
        return "Opcode error";
    case DGCP2_SC_UNRECOGNISED_OPCODE:
        return "Unrecognised opcode";
    case DGCP2_SC_UNSUPPORTED_OPCODE:
        return "Unsupported opcode";
    case DGCP2_SC_SERVER_ERROR:
        return "Server error";
    case DGCP2_SC_NOT_CONNECTED:
        return "Not connected";
    case DGCP2_SC_TOO_MANY_CLIENTS:
        return "Too many clients";
    // The result is a string literal in each case, so it is never null and must not be freed.
    default:
        return "?";
    }
}

const char *dgcp2_opcode_to_string(uint16_t opcode)
{
    switch (opcode) {
    case DGCP2_OPCODE_NULL:
        return "Null";
    case DGCP2_OPCODE_CONNECT:
        return "Connect";
    case DGCP2_OPCODE_DISCONNECT:
        return "Disconnect";
    default:
        return "???";
    }
}
