#pragma once
// Audinate interface status and control, interface-statistics status and control.
//
// Validate a received status with its validator (or conmon_audinate_body_validate)
// before the fixed-field readers. Readers that reach a record through a count, an index
// or an in-body offset take the received length and give their default (0 or null)
// when the record lies past it.

#include "conmon_message.h"
#include "conmon_types.h"

#include <cstddef>
#include <cstdint>

enum
{
    CONMON_AUDINATE_INTERFACE_RECORD_SIZE = 28,
    CONMON_AUDINATE_REBOOT_RECORD_SIZE = 24,
    CONMON_AUDINATE_INTERFACE_CONTROL_SIZE = 16,
    CONMON_AUDINATE_IFSTATS_RECORD_SIZE = 24,
    CONMON_AUDINATE_IFSTATS_CONTROL_SIZE = 20
};

// Interface flags of the status.
enum
{
    CONMON_AUDINATE_INTERFACE_FLAG_UP = 0x1,
    CONMON_AUDINATE_INTERFACE_FLAG_STATE = 0x2
};

// Reboot flags; the configured bit marks a filled reboot record.
enum
{
    CONMON_AUDINATE_REBOOT_FLAG_CONFIGURED = 0x4
};

// Interface control: body mask and flags, record mask and flags, option bits.
enum
{
    CONMON_AUDINATE_INTERFACE_CONTROL_SWITCH_REDUNDANCY = 0x1,
    CONMON_AUDINATE_INTERFACE_CONTROL_ADDRESS = 0x2,
    CONMON_AUDINATE_INTERFACE_CONTROL_LINK_LOCAL = 0x8,
    CONMON_AUDINATE_INTERFACE_CONTROL_LINK_LOCAL_DELAY = 0x10,
    CONMON_AUDINATE_INTERFACE_CONTROL_DHCP = 0x20,
    CONMON_AUDINATE_INTERFACE_CONTROL_OPTIONS_STATIC = 0x0F,
    CONMON_AUDINATE_INTERFACE_CONTROL_OPTIONS_DOMAIN = 0x0A
};

// Interface record of the status (28 bytes, big-endian; addresses in network order).
typedef struct conmon_audinate_interface
{
    uint8_t link_speed[4];
    uint8_t flags[2];
    uint8_t mac_address[6];
    uint8_t ip_address[4];
    uint8_t netmask[4];
    uint8_t dns_server[4];
    uint8_t gateway[4];
} conmon_audinate_interface;

// Statistics record (24 bytes, big-endian).
typedef struct conmon_audinate_ifstats
{
    uint8_t tx_util[4];
    uint8_t rx_util[4];
    uint8_t tx_errors[4];
    uint8_t rx_errors[4];
    uint8_t port_type;
    uint8_t port_type_index;
    uint8_t flags[2];
    uint8_t link_speed[4];
} conmon_audinate_ifstats;

static_assert(sizeof(conmon_audinate_interface) == CONMON_AUDINATE_INTERFACE_RECORD_SIZE, "28-byte record");
static_assert(sizeof(conmon_audinate_ifstats) == CONMON_AUDINATE_IFSTATS_RECORD_SIZE, "24-byte record");

// ---- interface status ----

// AUD_SUCCESS, or AUD_ERR_INVALIDDATA when the body is too short for its interface
// records, its reboot descriptor (from 0x0602), the reboot records the descriptor
// announces or the domain names they point at (from 0x070B); AUD_ERR_INVALIDPARAMETER
// for a null body.
aud_error_t conmon_audinate_interface_status_validate(const conmon_message_body_t *body, size_t body_length);

uint16_t conmon_audinate_interface_status_num_interfaces(const conmon_message_body_t *body);
uint16_t conmon_audinate_interface_status_get_mode(const conmon_message_body_t *body);
uint16_t conmon_audinate_interface_status_get_flags(const conmon_message_body_t *body, size_t body_length);
const conmon_audinate_interface *conmon_audinate_interface_status_interface_at_index(
    const conmon_message_body_t *body, uint16_t index, size_t body_length);

uint32_t conmon_audinate_interface_get_link_speed(const conmon_audinate_interface *record);
uint16_t conmon_audinate_interface_get_flags(const conmon_audinate_interface *record);
const uint8_t *conmon_audinate_interface_get_mac_address(const conmon_audinate_interface *record);
uint32_t conmon_audinate_interface_get_ip_address(const conmon_audinate_interface *record);
uint32_t conmon_audinate_interface_get_netmask(const conmon_audinate_interface *record);
uint32_t conmon_audinate_interface_get_dns_server(const conmon_audinate_interface *record);
uint32_t conmon_audinate_interface_get_gateway(const conmon_audinate_interface *record);

// Reboot configuration of an interface record handed out by interface_at_index.
aud_bool_t conmon_audinate_interface_is_reboot_configured(const conmon_audinate_interface *record,
                                                          const conmon_message_body_t *body, size_t body_length);
uint16_t conmon_audinate_interface_get_reboot_flags(const conmon_audinate_interface *record,
                                                    const conmon_message_body_t *body, size_t body_length);
uint32_t conmon_audinate_interface_get_reboot_ip_address(const conmon_audinate_interface *record,
                                                         const conmon_message_body_t *body, size_t body_length);
uint32_t conmon_audinate_interface_get_reboot_netmask(const conmon_audinate_interface *record,
                                                      const conmon_message_body_t *body, size_t body_length);
uint32_t conmon_audinate_interface_get_reboot_dns_server(const conmon_audinate_interface *record,
                                                         const conmon_message_body_t *body, size_t body_length);
uint32_t conmon_audinate_interface_get_reboot_gateway(const conmon_audinate_interface *record,
                                                      const conmon_message_body_t *body, size_t body_length);
const char *conmon_audinate_interface_status_get_domain_name(const conmon_audinate_interface *record,
                                                             const conmon_message_body_t *body,
                                                             size_t body_length);
const char *conmon_audinate_interface_status_get_reboot_domain_name(const conmon_audinate_interface *record,
                                                                    const conmon_message_body_t *body,
                                                                    size_t body_length);

// Writers (the sending side). init returns the body size 20 + 52n.
size_t conmon_audinate_init_interface_status(conmon_message_body_t *body, uint16_t mode, uint16_t status_flags,
                                             const conmon_networks_t *networks);
void conmon_audinate_interface_status_add_interface_flag(conmon_message_body_t *body, uint16_t index,
                                                         uint16_t flag);
void conmon_audinate_interface_status_set_reboot_config(conmon_message_body_t *body, uint16_t index,
                                                        uint16_t flags, uint32_t address, uint32_t netmask,
                                                        uint32_t dns_server, uint32_t gateway);
// The allocation's result; AUD_SUCCESS with nothing done for no name;
// AUD_ERR_VERSION below 0x070B; AUD_ERR_INVALIDPARAMETER for an index without record;
// AUD_ERR_INVALIDSTATE for a reboot domain of an interface not reboot-configured.
aud_error_t conmon_audinate_interface_status_set_domain_name(conmon_message_body_t *body,
                                                             conmon_message_size_info_t *cursor, uint16_t index,
                                                             const char *name);
aud_error_t conmon_audinate_interface_status_set_reboot_domain_name(conmon_message_body_t *body,
                                                                    conmon_message_size_info_t *cursor,
                                                                    uint16_t index, const char *name);

// ---- interface control ----

void conmon_audinate_init_interface_control(conmon_message_body_t *body, uint32_t congestion_delay);
void conmon_audinate_interface_control_set_switch_redundancy(conmon_message_body_t *body, aud_bool_t on);
uint16_t conmon_audinate_interface_control_get_mask(const conmon_message_body_t *body);
uint16_t conmon_audinate_interface_control_get_flags(const conmon_message_body_t *body);
void conmon_audinate_interface_control_set_link_local_enabled(conmon_message_body_t *body,
                                                              uint16_t interface_index, aud_bool_t enabled);
void conmon_audinate_interface_control_set_link_local_delayed(conmon_message_body_t *body,
                                                              uint16_t interface_index, aud_bool_t delayed);
void conmon_audinate_interface_control_set_dhcp_enabled(conmon_message_body_t *body, uint16_t interface_index,
                                                        aud_bool_t enabled);
void conmon_audinate_interface_control_set_interface_address_dynamic(conmon_message_body_t *body,
                                                                     uint16_t interface_index);
void conmon_audinate_interface_control_set_interface_address_static(conmon_message_body_t *body,
                                                                    uint16_t interface_index, uint32_t address,
                                                                    uint32_t netmask, uint32_t dns_server,
                                                                    uint32_t gateway);
// The allocation's result; AUD_SUCCESS with nothing done for no name; AUD_ERR_VERSION
// below 0x070B; AUD_ERR_INVALIDPARAMETER when record index is missing;
// AUD_ERR_INVALIDSTATE when it does not set a static address.
aud_error_t conmon_audinate_interface_control_set_interface_domain_name(conmon_message_body_t *body,
                                                                        conmon_message_size_info_t *cursor,
                                                                        uint16_t index, const char *name);
const char *conmon_audinate_interface_control_get_interface_domain_name(const conmon_message_body_t *body,
                                                                        uint16_t index, size_t body_length);
size_t conmon_audinate_interface_control_get_size(const conmon_message_body_t *body);
// AUD_SUCCESS, or AUD_ERR_INVALIDDATA when the body is shorter than its size, a record
// or a record's domain name; AUD_ERR_INVALIDPARAMETER for a null body.
aud_error_t conmon_audinate_interface_control_validate(const conmon_message_body_t *body, size_t body_length);

// ---- interface statistics ----

// AUD_SUCCESS, or AUD_ERR_INVALIDDATA when the body is too short for its records, its
// port-list offsets, a port list, a record a list points at, or the data block's own
// size (from 0x0713); AUD_ERR_INVALIDPARAMETER for a null body.
aud_error_t conmon_audinate_ifstats_status_validate(const conmon_message_body_t *body, size_t body_length);

uint16_t conmon_audinate_ifstats_status_num_interfaces(const conmon_message_body_t *body);
uint16_t conmon_audinate_ifstats_status_num_interface_ports(const conmon_message_body_t *body, uint16_t index,
                                                            size_t body_length);
const conmon_audinate_ifstats *conmon_audinate_ifstats_status_interface_port_at_index(
    const conmon_message_body_t *body, uint16_t index, uint16_t port, size_t body_length);
const conmon_audinate_ifstats *conmon_audinate_ifstats_status_interface_at_index(const conmon_message_body_t *body,
                                                                                 uint16_t index,
                                                                                 size_t body_length);
uint32_t conmon_audinate_ifstats_get_tx_util(const conmon_audinate_ifstats *record);
uint32_t conmon_audinate_ifstats_get_rx_util(const conmon_audinate_ifstats *record);
uint32_t conmon_audinate_ifstats_get_tx_errors(const conmon_audinate_ifstats *record);
uint32_t conmon_audinate_ifstats_get_rx_errors(const conmon_audinate_ifstats *record);
uint32_t conmon_audinate_ifstats_get_link_speed(const conmon_audinate_ifstats *record);
uint8_t conmon_audinate_ifstats_get_port_type(const conmon_audinate_ifstats *record);
uint8_t conmon_audinate_ifstats_get_port_type_index(const conmon_audinate_ifstats *record);
uint16_t conmon_audinate_ifstats_get_flags(const conmon_audinate_ifstats *record);
const uint8_t *conmon_audinate_ifstats_status_get_data(const conmon_message_body_t *body, size_t body_length);
uint32_t conmon_audinate_ifstats_status_get_capabilities(const conmon_message_body_t *body, size_t body_length);
void conmon_audinate_init_ifstats_status(conmon_message_body_t *body);
void conmon_audinate_init_ifstats_control(conmon_message_body_t *body, uint32_t congestion_delay);
void conmon_audinate_ifstats_control_set_clear_errors(conmon_message_body_t *body);
size_t conmon_audinate_ifstats_control_get_size(const conmon_message_body_t *body);
