#pragma once
// Text forms of ConMon values for log lines, and the logs of a ConMon message head
// and of a whole IPC message. Texts are written into the caller's buffers; the
// functions keep no state.

#include "conmon_ipc.h"
#include "conmon_message.h"
#include "conmon_platform_local.h"
#include "conmon_types.h"
#include "dante/platform_shared/aud_log.h"

#include <cstddef>
#include <cstdint>

enum
{
    CONMON_DEVICE_ID_STRING_SIZE = 17,
    CONMON_INSTANCE_ID_STRING_SIZE = 22
};

// The name of a channel type, or null.
const char *conmon_channel_type_to_string(uint16_t channel_type);
// The channel type whose name equals text exactly, or 0xFFFF.
uint16_t conmon_channel_type_from_string(const char *text);
// The name of a receive status, or null.
const char *conmon_rxstatus_to_string(uint16_t status);

// buffer holds at least 17 bytes: 16 lower-case hex digits ("null" for no id).
char *conmon_device_id_to_string(const dante_device_id_t *device_id, char *buffer);
char *conmon_vendor_id_to_string(const conmon_vendor_id_t *vendor_id, char *buffer);
// buffer holds at least 22 bytes: 16 hex digits, "/", 4 hex digits ("null" for no id).
char *conmon_instance_id_to_string(const dante_instance_id_t *instance_id, char *buffer);

// These write whole entries only, never more than size bytes with the terminator;
// an entry that no longer fits is left out.
char *conmon_networks_to_string(const conmon_networks_t *networks, char *buffer, size_t size);
char *conmon_endpoint_addresses_to_string(const conmon_endpoint_addresses_t *addresses, char *buffer, size_t size);
char *conmon_subscription_infos_to_string(uint16_t count, const conmon_subscription_info_t *infos, char *buffer,
                                          size_t size);

// Six lines for a message head, each after prefix.
void conmon_log_message(aud_log_t *log, aud_loglevel_t level, const conmon_message_head *head, const char *prefix);
// The lines of a whole IPC message that has passed conmon_ipc_validate.
void conmon_ipc_log_message(aud_log_t *log, aud_loglevel_t level, const conmon_ipc_message_t *message, const char *prefix);
