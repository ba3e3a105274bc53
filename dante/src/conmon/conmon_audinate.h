#pragma once
// Audinate message types, and the sample rate, encoding, sample-rate pull-up,
// manufacturer versions and versions bodies.
//
// Status bodies are read in place. A field that appeared with a later format version
// reads as its default in a body of an older version. Run the body's validator (or
// conmon_audinate_body_validate) on a received body before its fixed-field readers:
// it refuses, with AUD_ERR_INVALIDDATA, a body too short for what its version and its
// counts claim. Readers that follow an index or an in-body offset take the received
// length themselves.

#include "conmon_message.h"

#include <cstddef>
#include <cstdint>

// The type field of the Audinate head.
enum
{
    CONMON_AUDINATE_MESSAGE_TYPE_INTERFACE_STATUS = 0x11,
    CONMON_AUDINATE_MESSAGE_TYPE_INTERFACE_CONTROL = 0x13,
    CONMON_AUDINATE_MESSAGE_TYPE_CLOCKING_STATUS = 0x20,
    CONMON_AUDINATE_MESSAGE_TYPE_CLOCKING_CONTROL = 0x21,
    CONMON_AUDINATE_MESSAGE_TYPE_IFSTATS_STATUS = 0x40,
    CONMON_AUDINATE_MESSAGE_TYPE_IFSTATS_CONTROL = 0x41,
    CONMON_AUDINATE_MESSAGE_TYPE_VERSIONS_STATUS = 0x60,
    CONMON_AUDINATE_MESSAGE_TYPE_VERSIONS_QUERY = 0x61,
    CONMON_AUDINATE_MESSAGE_TYPE_SRATE_STATUS = 0x80,
    CONMON_AUDINATE_MESSAGE_TYPE_SRATE_CONTROL = 0x81,
    CONMON_AUDINATE_MESSAGE_TYPE_ENC_STATUS = 0x82,
    CONMON_AUDINATE_MESSAGE_TYPE_ENC_CONTROL = 0x83,
    CONMON_AUDINATE_MESSAGE_TYPE_SRATE_PULLUP_STATUS = 0x84,
    CONMON_AUDINATE_MESSAGE_TYPE_SRATE_PULLUP_CONTROL = 0x85,
    CONMON_AUDINATE_MESSAGE_TYPE_MANF_VERSIONS_STATUS = 0xC0,
    CONMON_AUDINATE_MESSAGE_TYPE_MANF_VERSIONS_QUERY = 0xC1,
    // The lock status body's own type; nothing of the program sends or expects it.
    CONMON_AUDINATE_MESSAGE_TYPE_LOCK_STATUS = 0xF0,
    CONMON_AUDINATE_MESSAGE_TYPE_TX_FLOW_CHANGE = 0x104,
    CONMON_AUDINATE_MESSAGE_TYPE_RX_FLOW_CHANGE = 0x105,
    CONMON_AUDINATE_MESSAGE_TYPE_PROPERTY_CHANGE = 0x106
};

// Capability flags of the versions status that the program reads.
enum
{
    CONMON_AUDINATE_CAPABILITY_SRATE = 0x1,
    CONMON_AUDINATE_CAPABILITY_ENC = 0x2,
    CONMON_AUDINATE_CAPABILITY_SRATE_PULLUP = 0x4,
    CONMON_AUDINATE_CAPABILITY_REDUNDANCY = 0x8,
    // Inferred from the model id for senders older than 0x0707.
    CONMON_AUDINATE_CAPABILITY_INFERRED = 0x80000
};

// Mask bits of the control bodies of this module.
enum
{
    CONMON_AUDINATE_SRATE_CONTROL_RATE = 0x1,
    CONMON_AUDINATE_ENC_CONTROL_ENCODING = 0x1,
    CONMON_AUDINATE_SRATE_PULLUP_CONTROL_RATE = 0x1,
    CONMON_AUDINATE_SRATE_PULLUP_CONTROL_SUBDOMAIN = 0x2
};

enum
{
    CONMON_AUDINATE_SRATE_CONTROL_SIZE = 16,
    CONMON_AUDINATE_SRATE_PULLUP_CONTROL_SIZE = 32,
    CONMON_AUDINATE_MANF_VERSIONS_STATUS_SIZE = 344,
    CONMON_AUDINATE_SUBDOMAIN_NAME_LENGTH = 16
};

// On the wire one u32: major << 24 | minor << 16 | build.
typedef struct conmon_audinate_version
{
    uint8_t major;
    uint8_t minor;
    uint16_t build;
} conmon_audinate_version_t;

conmon_audinate_version_t conmon_audinate_version_unpack(uint32_t packed);
uint32_t conmon_audinate_version_pack(const conmon_audinate_version_t *version);

// Validates any received Audinate body by the type in its head: AUD_SUCCESS,
// AUD_ERR_INVALIDDATA (too short for what it claims, or longer than a body can be),
// AUD_ERR_INVALIDPARAMETER (null body). A type without a layout of its own passes with
// its head alone.
aud_error_t conmon_audinate_body_validate(const conmon_message_body_t *body, size_t body_length);

// Sample rate status and control.
uint16_t conmon_audinate_srate_get_mode(const conmon_message_body_t *body);
uint32_t conmon_audinate_srate_get_current(const conmon_message_body_t *body);
uint32_t conmon_audinate_srate_get_new(const conmon_message_body_t *body);
uint16_t conmon_audinate_srate_get_available_count(const conmon_message_body_t *body);
// 0 when index is not below the available count or the value ends past body_length.
uint32_t conmon_audinate_srate_get_available(const conmon_message_body_t *body, uint16_t index, size_t body_length);
size_t conmon_audinate_srate_status_get_size(const conmon_message_body_t *body);
// AUD_SUCCESS; AUD_ERR_INVALIDPARAMETER for a null body, null rates with a count, or
// more rates than a body holds (then nothing is written).
aud_error_t conmon_audinate_init_srate_status(conmon_message_body_t *body, uint16_t mode, uint32_t current,
                                              uint32_t new_rate, uint16_t count, const uint32_t *rates);
aud_error_t conmon_audinate_srate_status_validate(const conmon_message_body_t *body, size_t body_length);
void conmon_audinate_init_srate_control(conmon_message_body_t *body, uint32_t congestion_delay);
void conmon_audinate_srate_control_set_rate(conmon_message_body_t *body, uint32_t rate);
size_t conmon_audinate_srate_control_get_size(const conmon_message_body_t *body);

// Encoding status and control: the sample-rate layout with encodings as values.
uint16_t conmon_audinate_enc_get_mode(const conmon_message_body_t *body);
uint32_t conmon_audinate_enc_get_current(const conmon_message_body_t *body);
uint32_t conmon_audinate_enc_get_new(const conmon_message_body_t *body);
uint16_t conmon_audinate_enc_get_available_count(const conmon_message_body_t *body);
uint32_t conmon_audinate_enc_get_available(const conmon_message_body_t *body, uint16_t index, size_t body_length);
size_t conmon_audinate_enc_status_get_size(const conmon_message_body_t *body);
aud_error_t conmon_audinate_init_enc_status(conmon_message_body_t *body, uint16_t mode, uint32_t current,
                                            uint32_t new_encoding, uint16_t count, const uint32_t *encodings);
aud_error_t conmon_audinate_enc_status_validate(const conmon_message_body_t *body, size_t body_length);
void conmon_audinate_init_enc_control(conmon_message_body_t *body, uint32_t congestion_delay);
void conmon_audinate_enc_control_set_encoding(conmon_message_body_t *body, uint32_t encoding);
size_t conmon_audinate_enc_control_get_size(const conmon_message_body_t *body);

// Sample-rate pull-up status and control.
uint16_t conmon_audinate_srate_pullup_get_mode(const conmon_message_body_t *body);
uint32_t conmon_audinate_srate_pullup_get_current(const conmon_message_body_t *body);
uint32_t conmon_audinate_srate_pullup_get_new(const conmon_message_body_t *body);
uint32_t conmon_audinate_srate_pullup_get_flags_known(const conmon_message_body_t *body);
uint32_t conmon_audinate_srate_pullup_get_flags(const conmon_message_body_t *body);
aud_bool_t conmon_audinate_srate_pullup_has_subdomain(const conmon_message_body_t *body);
// The name, or null when empty, too old, or not terminated inside its 16 bytes.
const char *conmon_audinate_srate_pullup_get_subdomain(const conmon_message_body_t *body);
uint16_t conmon_audinate_srate_pullup_get_available_count(const conmon_message_body_t *body);
uint32_t conmon_audinate_srate_pullup_get_available(const conmon_message_body_t *body, uint16_t index,
                                                    size_t body_length);
size_t conmon_audinate_srate_pullup_status_get_size(const conmon_message_body_t *body);
aud_error_t conmon_audinate_init_srate_pullup_status(conmon_message_body_t *body, uint16_t mode, uint32_t current,
                                                     uint32_t new_pullup, uint16_t count, const uint32_t *pullups);
void conmon_audinate_srate_pullup_status_set_flags(conmon_message_body_t *body, uint32_t flags);
void conmon_audinate_srate_pullup_status_set_subdomain(conmon_message_body_t *body, const char *name);
aud_error_t conmon_audinate_srate_pullup_status_validate(const conmon_message_body_t *body, size_t body_length);
void conmon_audinate_init_srate_pullup_control(conmon_message_body_t *body, uint32_t congestion_delay);
void conmon_audinate_srate_pullup_control_set_rate(conmon_message_body_t *body, uint32_t pullup);
void conmon_audinate_srate_pullup_control_set_subdomain(conmon_message_body_t *body, const char *name);
size_t conmon_audinate_srate_pullup_control_get_size(const conmon_message_body_t *body);

// Manufacturer versions status (344 bytes).
const uint8_t *conmon_audinate_manf_versions_status_get_manufacturer(const conmon_message_body_t *body);
const uint8_t *conmon_audinate_manf_versions_status_get_model_id(const conmon_message_body_t *body);
const uint8_t *conmon_audinate_manf_versions_status_get_serial_id(const conmon_message_body_t *body);
// Names: null when empty, too old, or not terminated inside their field.
const char *conmon_audinate_manf_versions_status_get_manufacturer_name(const conmon_message_body_t *body);
const char *conmon_audinate_manf_versions_status_get_model_name(const conmon_message_body_t *body);
uint32_t conmon_audinate_manf_versions_status_get_model_version(const conmon_message_body_t *body);
const char *conmon_audinate_manf_versions_status_get_model_version_string(const conmon_message_body_t *body);
uint32_t conmon_audinate_manf_versions_status_get_software_version(const conmon_message_body_t *body);
uint32_t conmon_audinate_manf_versions_status_get_firmware_version(const conmon_message_body_t *body);
void conmon_audinate_manf_versions_status_get_software_version_build(const conmon_message_body_t *body,
                                                                     conmon_audinate_version_t *version,
                                                                     uint32_t *build);
void conmon_audinate_manf_versions_status_get_firmware_version_build(const conmon_message_body_t *body,
                                                                     conmon_audinate_version_t *version,
                                                                     uint32_t *build);
uint32_t conmon_audinate_manf_versions_status_get_capabilities(const conmon_message_body_t *body);
void conmon_audinate_manf_versions_status_init(conmon_message_body_t *body);
void conmon_audinate_manf_versions_status_set_manufacturer(conmon_message_body_t *body, const uint8_t *id);
void conmon_audinate_manf_versions_status_set_model_id(conmon_message_body_t *body, const uint8_t *id);
void conmon_audinate_manf_versions_status_set_serial_id(conmon_message_body_t *body, const uint8_t *id);
void conmon_audinate_manf_versions_status_set_manufacturer_name(conmon_message_body_t *body, const char *name);
void conmon_audinate_manf_versions_status_set_model_name(conmon_message_body_t *body, const char *name);
void conmon_audinate_manf_versions_status_set_model_version_string(conmon_message_body_t *body, const char *text);
void conmon_audinate_manf_versions_status_set_model_version(conmon_message_body_t *body, uint32_t model_version);
void conmon_audinate_manf_versions_status_set_capabilities(conmon_message_body_t *body, uint32_t capabilities);
void conmon_audinate_manf_versions_status_set_software_version(conmon_message_body_t *body, uint32_t packed);
void conmon_audinate_manf_versions_status_set_firmware_version(conmon_message_body_t *body, uint32_t packed);
void conmon_audinate_manf_versions_status_set_software_version_build(conmon_message_body_t *body,
                                                                     const conmon_audinate_version_t *version,
                                                                     const uint32_t *build);
void conmon_audinate_manf_versions_status_set_firmware_version_build(conmon_message_body_t *body,
                                                                     const conmon_audinate_version_t *version,
                                                                     const uint32_t *build);
size_t conmon_audinate_manf_versions_status_get_size(const conmon_message_body_t *body);
aud_error_t conmon_audinate_manf_versions_status_validate(const conmon_message_body_t *body, size_t body_length);

// Versions status.
uint32_t conmon_audinate_versions_status_get_dante_software_version(const conmon_message_body_t *body);
uint32_t conmon_audinate_versions_status_get_dante_firmware_version(const conmon_message_body_t *body);
uint32_t conmon_audinate_versions_status_get_dante_api_version(const conmon_message_body_t *body);
void conmon_audinate_versions_status_get_dante_software_version_build(const conmon_message_body_t *body,
                                                                      conmon_audinate_version_t *version,
                                                                      uint32_t *build);
void conmon_audinate_versions_status_get_dante_firmware_version_build(const conmon_message_body_t *body,
                                                                      conmon_audinate_version_t *version,
                                                                      uint32_t *build);
uint32_t conmon_audinate_versions_status_get_capability_flags(const conmon_message_body_t *body);
uint32_t conmon_audinate_versions_status_get_preferred_link_speed(const conmon_message_body_t *body);
uint32_t conmon_audinate_versions_status_get_device_status(const conmon_message_body_t *body);
uint32_t conmon_audinate_versions_status_get_uboot_version(const conmon_message_body_t *body);
uint32_t conmon_audinate_versions_status_get_clock_protocols(const conmon_message_body_t *body);
uint16_t conmon_audinate_versions_status_get_upgrade_version(const conmon_message_body_t *body);
uint32_t conmon_audinate_versions_status_get_readonly_capability_flags(const conmon_message_body_t *body);
uint32_t conmon_audinate_versions_status_get_guppy_monitoring_flags(const conmon_message_body_t *body);
uint32_t conmon_audinate_versions_status_get_capability1_flags(const conmon_message_body_t *body);
const uint8_t *conmon_audinate_versions_status_get_dante_model_id(const conmon_message_body_t *body);
const char *conmon_audinate_versions_status_get_dante_model_name(const conmon_message_body_t *body);
void conmon_audinate_versions_status_set_dante_model_name(conmon_message_body_t *body, const char *name);
uint32_t conmon_audinate_versions_status_infer_all_capability_flags(const conmon_message_body_t *body);
aud_error_t conmon_audinate_versions_status_validate(const conmon_message_body_t *body, size_t body_length);
