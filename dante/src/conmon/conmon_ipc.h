#pragma once
// ConMon IPC messages between a ConMon client and the local ConMon server: heads,
// writers and readers of every opcode and IPC version, the validation every received
// message passes before it is read, and the IPC status codes.
//
// Both ends run on the same computer, so the head and the numbers of the IPC layer are
// in the computer's own byte order; IPv4 addresses stay in network order and an
// embedded ConMon message keeps its own big-endian head.

#include "conmon_message.h"
#include "conmon_subscription.h"
#include "conmon_types.h"

#include <cstddef>
#include <cstdint>

enum
{
    CONMON_IPC_HEAD_SIZE = 10,
    // Every IPC message is built in and received into a buffer of this size.
    CONMON_IPC_MAX_MESSAGE_SIZE = 6940
};

// IPC versions at which the layouts change; the client starts at the current one.
enum
{
    CONMON_IPC_VERSION_1100 = 0x1100,
    CONMON_IPC_VERSION_1200 = 0x1200,
    CONMON_IPC_VERSION_1300 = 0x1300,
    CONMON_IPC_VERSION_1400 = 0x1400,
    CONMON_IPC_VERSION_CURRENT = 0x1500
};

// The status word's low 12 bits.
enum
{
    CONMON_IPC_STATUS_REQUEST = 0,
    CONMON_IPC_STATUS_RESPONSE = 1,
    CONMON_IPC_STATUS_EVENT = 2,
    CONMON_IPC_STATUS_INVALID_VERSION = 3,
    CONMON_IPC_STATUS_INVALID_SIZE = 4,
    CONMON_IPC_STATUS_INVALID_OPCODE = 5,
    CONMON_IPC_STATUS_INVALID_STATUS = 6,
    CONMON_IPC_STATUS_INVALID_DATA = 7,
    CONMON_IPC_STATUS_INTERNAL_ERROR = 8,
    CONMON_IPC_STATUS_NOT_SUPPORTED = 9,
    CONMON_IPC_STATUS_TIMEOUT = 10,
    CONMON_IPC_STATUS_INVALID_STATE = 11,
    CONMON_IPC_STATUS_NO_BUFFERS = 12,
    CONMON_IPC_STATUS_NOT_FOUND = 13
};

enum
{
    CONMON_IPC_OPCODE_NULL = 0x000,
    CONMON_IPC_OPCODE_CONNECT = 0x100,
    CONMON_IPC_OPCODE_DISCONNECT = 0x101,
    CONMON_IPC_OPCODE_SET_DANTE_DEVICE_NAME = 0x200,
    CONMON_IPC_OPCODE_SET_REMOTE_CONTROL_ALLOWED = 0x210,
    CONMON_IPC_OPCODE_REGISTER = 0x300,
    CONMON_IPC_OPCODE_DEREGISTER = 0x301,
    CONMON_IPC_OPCODE_SUBSCRIBE = 0x310,
    CONMON_IPC_OPCODE_UNSUBSCRIBE = 0x311,
    CONMON_IPC_OPCODE_ENABLE_TX_METERING = 0x320,
    CONMON_IPC_OPCODE_DISABLE_TX_METERING = 0x321,
    CONMON_IPC_OPCODE_SEND_MESSAGE = 0x400,
    CONMON_IPC_OPCODE_NETWORKS_CHANGED = 0x500,
    CONMON_IPC_OPCODE_DANTE_DEVICE_NAME_CHANGED = 0x501,
    CONMON_IPC_OPCODE_DNS_DOMAIN_NAME_CHANGED = 0x502,
    CONMON_IPC_OPCODE_CHANNEL_MESSAGE = 0x510,
    CONMON_IPC_OPCODE_NAMED_CHANNEL_MESSAGE = 0x511,
    CONMON_IPC_OPCODE_LEGACY_METERING_ADDRESSES = 0x520,
    CONMON_IPC_OPCODE_SUBSCRIPTIONS_CHANGED = 0x521
};

// Where an event carries its relayed ConMon message.
enum
{
    CONMON_IPC_CHANNEL_MESSAGE_HEAD = 16,
    CONMON_IPC_NAMED_CHANNEL_MESSAGE_NAME = 16,
    CONMON_IPC_NAMED_CHANNEL_MESSAGE_HEAD = 48
};

// Head of every IPC message, host byte order.
typedef struct conmon_ipc_head
{
    uint16_t version;
    uint16_t size; // head included
    uint16_t seqnum;
    uint16_t opcode;
    uint16_t status;
} conmon_ipc_head;

static_assert(sizeof(conmon_ipc_head) == CONMON_IPC_HEAD_SIZE, "the IPC head is 10 bytes");

typedef union conmon_ipc_message
{
    conmon_ipc_head head;
    uint8_t data[CONMON_IPC_MAX_MESSAGE_SIZE];
} conmon_ipc_message_t;

// {value, text} rows, ended by a row without text.
typedef struct conmon_ipc_value_text
{
    uint16_t value;
    const char *text;
} conmon_ipc_value_text;

extern const conmon_ipc_value_text CONMON_IPC_STATUS_MAP[];
extern const conmon_ipc_value_text CONMON_IPC_OPCODE_MAP[];

// What a server reads of a Subscribe or Unsubscribe request; the name points into the message.
typedef struct conmon_ipc_subscribe_request_info
{
    uint16_t channel_type;
    const char *device_name;
    uint16_t port;
} conmon_ipc_subscribe_request_info;

// ---- writers: each writes a whole message, head included ----
// Results: AUD_SUCCESS; AUD_ERR_INVALIDPARAMETER for a null buffer or request, or an
// argument the message cannot carry; AUD_ERR_NOBUFS when the message would not fit
// the IPC buffer. A message whose writer failed must not be sent.

aud_error_t conmon_ipc_write_connect_request(conmon_ipc_message_t *buffer, uint16_t version, uint16_t seqnum,
                                             const char *client_name, uint16_t keepalive);
aud_error_t conmon_ipc_write_register_messages_request(conmon_ipc_message_t *buffer, uint16_t version,
                                                       uint16_t seqnum, aud_bool_t register_messages,
                                                       uint16_t channel_type, uint16_t direction, uint16_t port);
aud_error_t conmon_ipc_write_subscribe_request(conmon_ipc_message_t *buffer, uint16_t version, uint16_t seqnum,
                                               uint16_t channel_type, const char *device_name, uint16_t port);
aud_error_t conmon_ipc_write_unsubscribe_request(conmon_ipc_message_t *buffer, uint16_t version, uint16_t seqnum,
                                                 uint16_t channel_type, const char *device_name, uint16_t port);
aud_error_t conmon_ipc_write_send_message(conmon_ipc_message_t *buffer, uint16_t version, uint16_t seqnum,
                                          uint16_t channel_type, const aud_utime_t *timeout,
                                          const char *device_name, uint16_t message_class,
                                          const conmon_vendor_id_t *vendor_id, const conmon_message_body_t *body,
                                          uint16_t body_length);
aud_error_t conmon_ipc_write_set_tx_metering_enabled_request(conmon_ipc_message_t *buffer, uint16_t version,
                                                             uint16_t seqnum, aud_bool_t enabled);

// Server side.
aud_error_t conmon_ipc_write_connect_response(conmon_ipc_message_t *buffer, const conmon_ipc_message_t *request,
                                              uint16_t server_flags, const conmon_server_version_t *server_version,
                                              uint32_t server_build, const char *device_name,
                                              const char *domain_name, const dante_instance_id_t *instance_id,
                                              const conmon_networks_t *networks);
aud_error_t conmon_ipc_write_register_messages_response(conmon_ipc_message_t *buffer,
                                                        const conmon_ipc_message_t *request);
aud_error_t conmon_ipc_write_subscribe_response(conmon_ipc_message_t *buffer, const conmon_ipc_message_t *request,
                                                const conmon_client_subscription *subscription);
aud_error_t conmon_ipc_write_networks_changed(conmon_ipc_message_t *buffer, uint16_t version, uint16_t seqnum,
                                              const conmon_networks_t *networks);
aud_error_t conmon_ipc_write_subscriptions_changed(conmon_ipc_message_t *buffer, uint16_t version, uint16_t seqnum,
                                                   uint16_t direction, uint16_t count,
                                                   const conmon_client_subscription *subscriptions);
aud_error_t conmon_ipc_legacy_write_metering_addresses(conmon_ipc_message_t *buffer, uint16_t version,
                                                       uint16_t seqnum, uint16_t direction, uint16_t count,
                                                       const conmon_subscription_info_t *infos);

// ---- readers: the message has passed conmon_ipc_validate ----
// They read no further than the head's size field and the IPC buffer allow.
// Results: AUD_SUCCESS, AUD_ERR_INVALIDPARAMETER (null message, index not below the
// count), AUD_ERR_INVALIDDATA (a record or address the message does not hold).

// Any place may be null. device_name holds 32 bytes, domain_name 256.
aud_error_t conmon_ipc_read_connect_response(const conmon_ipc_message_t *message, uint16_t *server_flags,
                                             conmon_server_version_t *server_version, uint32_t *server_build,
                                             char *device_name, char *domain_name, dante_instance_id_t *instance_id,
                                             conmon_networks_t *networks);
aud_error_t conmon_ipc_read_networks_changed(const conmon_ipc_message_t *message, conmon_networks_t *networks);
aud_error_t conmon_ipc_read_subscription_changes(const conmon_ipc_message_t *message, uint16_t *direction,
                                                 uint16_t *count);
aud_error_t conmon_ipc_read_subscription_change(const conmon_ipc_message_t *message, uint16_t index,
                                                conmon_client_subscription *subscription);
aud_error_t conmon_ipc_legacy_read_subscription_address(const conmon_ipc_message_t *message, uint16_t index,
                                                        conmon_subscription_info_t *info);

// Server side. client_name holds 32 bytes.
aud_error_t conmon_ipc_read_connect_request(const conmon_ipc_message_t *message, char *client_name,
                                            uint16_t *keepalive);
aud_error_t conmon_ipc_read_register(const conmon_ipc_message_t *message, uint16_t *channel_type,
                                     uint16_t *direction, uint16_t *port);
aud_error_t conmon_ipc_read_subscribe_request(const conmon_ipc_message_t *message,
                                              conmon_ipc_subscribe_request_info *address_info);

// ---- status and texts ----

// 0 when a received message of length bytes may be read; otherwise the IPC status that
// describes its fault.
uint16_t conmon_ipc_validate(const conmon_ipc_message_t *message, size_t length);
aud_error_t conmon_ipc_status_to_error(uint16_t status);
uint16_t conmon_ipc_status_from_error(aud_error_t error, uint16_t status_for_success);
// The text of status & 0xFFF, or null when the table has none.
const char *conmon_ipc_status_to_string(uint16_t status);
// The text of the opcode, or null when it is unknown.
const char *conmon_ipc_opcode_to_string(uint16_t opcode);
