#pragma once
// Value types shared by the ConMon modules: channel types, endpoint addresses,
// networks, receive statuses and vendor ids.

#include "conmon_platform_local.h"

#include <cstdint>

// The ConMon channel types; every per-type table has CONMON_NUM_CHANNELS entries.
typedef enum conmon_channel_type
{
    CONMON_CHANNEL_TYPE_CONTROL = 0,
    CONMON_CHANNEL_TYPE_METERING = 1,
    CONMON_CHANNEL_TYPE_STATUS = 2,
    CONMON_CHANNEL_TYPE_BROADCAST = 3,
    CONMON_CHANNEL_TYPE_LOCAL = 4,
    CONMON_CHANNEL_TYPE_SERIAL = 5,
    CONMON_CHANNEL_TYPE_KEEPALIVE = 6,
    CONMON_CHANNEL_TYPE_VENDOR_BROADCAST = 7,
    CONMON_CHANNEL_TYPE_MONITORING = 8,
    CONMON_NUM_CHANNELS = 9
} conmon_channel_type_t;

// Message direction of registrations and channel messages: tx is this client's own
// instance (local origin), rx every other device (remote origin).
enum
{
    CONMON_CHANNEL_DIRECTION_TX = 0,
    CONMON_CHANNEL_DIRECTION_RX = 1
};

// Receive status of a subscription, as the ConMon server reports it.
enum
{
    CONMON_RXSTATUS_NONE = 0x000,
    CONMON_RXSTATUS_PREPARING = 0x001,
    CONMON_RXSTATUS_RESOLVED = 0x002,
    CONMON_RXSTATUS_UNRESOLVED = 0x010,
    CONMON_RXSTATUS_UNICAST = 0x011,
    CONMON_RXSTATUS_MULTICAST = 0x012,
    CONMON_RXSTATUS_COMMS_ERROR = 0x101,
    CONMON_RXSTATUS_NO_CONNECTION = 0x102,
    CONMON_RXSTATUS_INVALID_REPLY = 0x103,
    CONMON_RXSTATUS_TX_NO_CHANNEL = 0x110
};

// Text sizes of names carried in fixed fields, terminator included.
enum
{
    CONMON_NAME_LENGTH = 32,
    CONMON_DOMAIN_NAME_LENGTH = 256
};

// The 8-byte vendor id of a ConMon message head.
typedef struct conmon_vendor_id
{
    uint8_t data[8];
} conmon_vendor_id_t;

// The two networks a device may sit on (primary and secondary).
enum
{
    CONMON_MAX_NETWORKS = 2
};

typedef struct conmon_endpoint_address
{
    uint32_t addr; // IPv4, network order
    uint16_t port;
    uint16_t reserved;
} conmon_endpoint_address_t;

// One address per network: entry i is meaningful when valid bit i is set.
typedef struct conmon_endpoint_addresses
{
    uint16_t num_addrs;
    uint16_t valid_flags;
    conmon_endpoint_address_t addrs[CONMON_MAX_NETWORKS];
} conmon_endpoint_addresses_t;

static_assert(sizeof(conmon_endpoint_addresses_t) == 20, "endpoint addresses travel as 20 bytes");

// One network the ConMon server uses. Addresses are in network order.
typedef struct conmon_network
{
    char name[64];
    uint32_t interface_index;
    uint32_t flags;
    uint32_t is_up;
    uint8_t mac_address[6];
    uint32_t link_speed;
    uint32_t ip_address;
    uint32_t netmask;
    uint32_t gateway;
    uint32_t dns_server;
} conmon_network_t;

typedef struct conmon_networks
{
    uint16_t num_networks;
    conmon_network_t networks[CONMON_MAX_NETWORKS];
} conmon_networks_t;

// What a reader of the legacy metering addresses produces per subscription entry.
typedef struct conmon_subscription_info
{
    uint8_t reserved[32];
    dante_instance_id_t instance_id;
    conmon_endpoint_addresses_t addresses;
} conmon_subscription_info_t;

// Version of the ConMon server as its connect response gives it.
typedef struct conmon_server_version
{
    uint8_t major;
    uint8_t minor;
    uint16_t build;
} conmon_server_version_t;
