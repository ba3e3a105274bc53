#pragma once
// The records of the local ConMon manager (which network interfaces the local Dante
// software uses), their operations and log texts, and their encoding in DGCP version
// 2 bodies (the cmmp encoding): every record is a 16-bit record array whose elements
// hold small values or the body offsets of the record's parts.

#include "dante/platform_shared/aud_error.h"
#include "dante/platform_shared/aud_log.h"
#include "dante/src/dgcp2/dgcp2.h"

#include <cstdint>
#include <cwchar>

enum
{
    CMM_INTERFACE_NAME_LENGTH = 64, // wide characters, terminator included
    CMM_MAC_ADDRESS_SIZE = 6,
    CMM_MAX_CONFIG_INTERFACES = 2,
    CMM_MAX_OPTIONS_INTERFACES = 16,
    CMM_PROCESS_NAME_LENGTH = 64,
    CMM_DANTE_DEVICE_NAME_LENGTH = 32,
    CMM_MAX_PROCESSES = 16
};

// The protocol version the manager and its clients speak.
#define CMMP_VERSION 0x1001u
// Up to this version a configuration carries its first interface only.
#define CMMP_VERSION_SINGLE_INTERFACE 0x1000u

enum
{
    CMM_OPCODE_OPTIONS = 0x0100,
    CMM_OPCODE_STATE = 0x0101,
    CMM_OPCODE_SET_CONFIG = 0x0110
};

enum
{
    CMMP_SC_INVALID_API = 0x0100,
    CMMP_SC_INVALID_DATA = 0x0101,
    CMMP_SC_INVALID_STATE = 0x0102,
    CMMP_SC_SYSTEM_ERROR = 0x0103
};

typedef enum cmm_system_status
{
    CMM_SYSTEM_STATUS_UNKNOWN = 0,
    CMM_SYSTEM_STATUS_READY = 1,
    CMM_SYSTEM_STATUS_CHANGING = 2,
    CMM_SYSTEM_STATUS_INVALID_CONFIG = 3,
    CMM_SYSTEM_STATUS_OPTIONS_CHANGED = 4
} cmm_system_status_t;

// Flags of a system configuration.
enum
{
    CMM_SYSTEM_CONFIG_FLAG_CONFIG = 0x1,
    CMM_SYSTEM_CONFIG_FLAG_LOCK = 0x2
};

// One network interface; the null interface (empty name, zero MAC) is no interface.
typedef struct cmm_interface
{
    wchar_t name[CMM_INTERFACE_NAME_LENGTH];
    uint8_t mac_address[CMM_MAC_ADDRESS_SIZE];
} cmm_interface_t;

// Slot 0 the primary interface, slot 1 the secondary one.
typedef struct cmm_config
{
    uint16_t num_interfaces;
    cmm_interface_t interfaces[CMM_MAX_CONFIG_INTERFACES];
} cmm_config_t;

typedef struct cmm_options
{
    uint16_t num_interfaces;
    cmm_interface_t interfaces[CMM_MAX_OPTIONS_INTERFACES];
} cmm_options_t;

typedef struct cmm_version
{
    uint8_t major;
    uint8_t minor;
    uint16_t build;
} cmm_version_t;

typedef struct cmm_info
{
    cmm_version_t version;
    uint16_t max_dante_networks; // 2 on a redundant system
} cmm_info_t;

typedef struct cmm_process
{
    char name[CMM_PROCESS_NAME_LENGTH];
    int32_t id;
    int32_t locking_configuration;
} cmm_process_t;

typedef struct cmm_state
{
    uint16_t system_status;
    char dante_device_name[CMM_DANTE_DEVICE_NAME_LENGTH];
    cmm_config_t current_config;
    cmm_config_t pending_config; // while the status is CHANGING
    uint16_t num_processes;
    cmm_process_t processes[CMM_MAX_PROCESSES];
} cmm_state_t;

typedef struct cmm_system_config
{
    uint16_t flags;
    cmm_config_t *config; // the caller's; may be null without the config flag
    int32_t lock;
} cmm_system_config_t;

// Interfaces.
bool cmm_interface_equals(const cmm_interface_t *a, const cmm_interface_t *b);
const wchar_t *cmm_interface_get_name(const cmm_interface_t *iface);
const uint8_t *cmm_interface_get_mac_address(const cmm_interface_t *iface);
bool cmm_interface_is_configured(const cmm_interface_t *iface);

// Configurations.
cmm_config_t *cmm_config_new(void);
void cmm_config_delete(cmm_config_t *config);
void cmm_config_reset(cmm_config_t *config);
uint16_t cmm_config_num_interfaces(const cmm_config_t *config);
// 3 for null arguments or a full configuration, 4 when the options lack that MAC.
aud_error_t cmm_config_add_interface(cmm_config_t *config, const cmm_options_t *options, const uint8_t *mac);
aud_error_t cmm_config_add_null_interface(cmm_config_t *config);
const cmm_interface_t *cmm_config_interface_at_index(const cmm_config_t *config, uint16_t index);
const cmm_interface_t *cmm_config_interface_with_mac_address(const cmm_config_t *config, const uint8_t *mac);
bool cmm_config_equals(const cmm_config_t *a, const cmm_config_t *b);
bool cmm_config_validate(const cmm_config_t *config, const cmm_info_t *info, const cmm_options_t *options);

// Options.
uint16_t cmm_options_num_interfaces(const cmm_options_t *options);
const cmm_interface_t *cmm_options_interface_at_index(const cmm_options_t *options, uint16_t index);
const cmm_interface_t *cmm_options_interface_with_name(const cmm_options_t *options, const wchar_t *name);
const cmm_interface_t *cmm_options_interface_with_mac_address(const cmm_options_t *options, const uint8_t *mac);
bool cmm_options_equals(const cmm_options_t *a, const cmm_options_t *b);
// Rebuilds the options from the host's multicast-capable wired interfaces (and Wi-Fi
// and other kinds when asked), at most 16.
aud_error_t cmm_options_update_interfaces(cmm_options_t *options, bool include_other_kinds);

// Processes, information and state.
const char *cmm_process_get_name(const cmm_process_t *process);
int32_t cmm_process_get_id(const cmm_process_t *process);
int32_t cmm_process_is_locking_configuration(const cmm_process_t *process);
bool cmm_process_equals(const cmm_process_t *a, const cmm_process_t *b);
void cmm_info_get_version(const cmm_info_t *info, cmm_version_t *version);
uint16_t cmm_info_max_dante_networks(const cmm_info_t *info);
bool cmm_info_equals(const cmm_info_t *a, const cmm_info_t *b);
uint16_t cmm_state_get_system_status(const cmm_state_t *state);
const char *cmm_state_get_dante_device_name(const cmm_state_t *state);
// Null for status UNKNOWN.
const cmm_config_t *cmm_state_get_current_config(const cmm_state_t *state);
// Null unless the status is CHANGING.
const cmm_config_t *cmm_state_get_pending_config(const cmm_state_t *state);
uint16_t cmm_state_num_processes(const cmm_state_t *state);
const cmm_process_t *cmm_state_process_at_index(const cmm_state_t *state, uint16_t index);
bool cmm_state_equals(const cmm_state_t *a, const cmm_state_t *b);

const char *cmm_system_status_to_string(uint16_t status);

// Encoding. Writers append to the body and pass on the heap's errors (above all 31
// when the body is full: discard the message); readers clear the destination first
// and return the heap's errors or 36 NODATA for a record array with too few
// elements. Offset places may be null.
aud_error_t cmmp_write_process(dgcp2_message_t *message, const cmm_process_t *process, uint16_t *offset);
aud_error_t cmmp_read_process(const dgcp2_message_t *message, uint16_t offset, cmm_process_t *process);
aud_error_t cmmp_write_processes(dgcp2_message_t *message, uint16_t count, const cmm_process_t *processes,
                                 uint16_t *offset);
// count: the capacity on entry, the list's length on return.
aud_error_t cmmp_read_processes(const dgcp2_message_t *message, uint16_t offset, uint16_t *count,
                                cmm_process_t *processes);
aud_error_t cmmp_write_info(dgcp2_message_t *message, const cmm_info_t *info);
aud_error_t cmmp_read_info(const dgcp2_message_t *message, cmm_info_t *info);
aud_error_t cmmp_write_interface(dgcp2_message_t *message, const cmm_interface_t *iface, uint16_t *offset);
aud_error_t cmmp_read_interface(const dgcp2_message_t *message, uint16_t offset, cmm_interface_t *iface);
aud_error_t cmmp_write_interfaces(dgcp2_message_t *message, uint16_t count, const cmm_interface_t *interfaces,
                                  uint16_t *offset);
aud_error_t cmmp_read_interfaces(const dgcp2_message_t *message, uint16_t offset, uint16_t *count,
                                 cmm_interface_t *interfaces);
aud_error_t cmmp_write_options(dgcp2_message_t *message, const cmm_options_t *options);
aud_error_t cmmp_read_options(const dgcp2_message_t *message, cmm_options_t *options);
aud_error_t cmmp_write_config(dgcp2_message_t *message, const cmm_config_t *config, uint16_t *offset,
                              uint16_t version);
aud_error_t cmmp_read_config(const dgcp2_message_t *message, uint16_t offset, cmm_config_t *config);
aud_error_t cmmp_write_system_config(dgcp2_message_t *message, const cmm_system_config_t *system_config,
                                     uint16_t *offset);
// The configuration is read into the record system_config->config refers to, which
// the caller provides; a configuration element of 0 sets the pointer to null.
aud_error_t cmmp_read_system_config(const dgcp2_message_t *message, uint16_t offset,
                                    cmm_system_config_t *system_config);
aud_error_t cmmp_write_state(dgcp2_message_t *message, const cmm_state_t *state, uint16_t version);
aud_error_t cmmp_read_state(const dgcp2_message_t *message, cmm_state_t *state);

const char *cmmp_status_to_string(uint16_t status);
aud_error_t cmmp_status_to_error(uint16_t status);

// Log lines; a null prefix counts as empty.
void cmm_log_options(aud_log_t *log, aud_loglevel_t level, const cmm_options_t *options, const char *prefix);
void cmm_log_config(aud_log_t *log, aud_loglevel_t level, const cmm_config_t *config, const char *prefix);
void cmm_log_system_config(aud_log_t *log, aud_loglevel_t level, const cmm_system_config_t *system_config,
                           const char *prefix);
void cmm_log_state(aud_log_t *log, aud_loglevel_t level, const cmm_state_t *state, const char *prefix);
