#pragma once
// The plain record from which a ConMon client is created: its name towards the local
// ConMon server, where that server listens, the IPC version spoken first, the channels
// the client may use and how many datagrams each of its own channels reads per pass.
// The client copies the record when it is created.

#include "conmon_types.h"
#include "dante/platform_shared/aud_error.h"
#include "dante/platform_shared/aud_sockaddr.h"

#include <cstdint>

enum
{
    CONMON_DEFAULT_SERVER_PORT = 8900,
    // control, status, broadcast, local, keepalive and monitoring
    CONMON_DEFAULT_CHANNEL_ENABLE_BITS = 0x15D,
    // What a packets-per-process count of 0 stands for.
    CONMON_DEFAULT_PACKETS_PER_PROCESS = 32
};

#define CONMON_DEFAULT_SERVER_ADDRESS "127.0.0.1"

typedef struct conmon_client_config
{
    char client_name[CONMON_NAME_LENGTH];
    aud_sockaddr_t server_address;
    uint16_t ipc_version;
    uint32_t channel_enable_bits; // bit n: channel type n may be used
    uint16_t metering_channel_port;
    uint32_t vendor_broadcast_address; // IPv4 group, as stored in an in_addr
    uint32_t allow_metering_channel_failure;
    uint32_t packets_per_process[CONMON_NUM_CHANNELS]; // 0: the channel's default
} conmon_client_config;

// A record with the defaults and the name (cut to 31 characters); null when memory runs out.
conmon_client_config *conmon_client_config_new(const char *client_name);
// Clears the record, then the defaults and the name; returns the record.
conmon_client_config *conmon_client_config_init_defaults(conmon_client_config *config, const char *client_name);
void conmon_client_config_delete(conmon_client_config *config);

// Setters take a record that is not null.
void conmon_client_config_set_server_address(conmon_client_config *config, const aud_sockaddr_t *address);
void conmon_client_config_set_server_port(conmon_client_config *config, uint16_t port);
void conmon_client_config_set_ipc_version(conmon_client_config *config, uint16_t version);
void conmon_client_config_set_metering_channel_enabled(conmon_client_config *config, aud_bool_t enabled);
void conmon_client_config_allow_metering_channel_init_failure(conmon_client_config *config, aud_bool_t allow);
void conmon_client_config_set_metering_channel_port(conmon_client_config *config, uint16_t port);
void conmon_client_config_set_serial_channel_enabled(conmon_client_config *config, aud_bool_t enabled);
void conmon_client_config_set_vendor_broadcast_channel_enabled(conmon_client_config *config, aud_bool_t enabled);
void conmon_client_config_set_vendor_broadcast_channel_address(conmon_client_config *config, uint32_t address);
// Always AUD_ERR_NOTSUPPORTED: the client reaches its server over UDP only.
aud_error_t conmon_client_config_set_server_unix_path(conmon_client_config *config, const char *path);
void conmon_client_config_set_max_metering_packets_per_process(conmon_client_config *config, uint32_t count);
void conmon_client_config_set_max_serial_packets_per_process(conmon_client_config *config, uint32_t count);
void conmon_client_config_set_max_vendor_broadcast_packets_per_process(conmon_client_config *config,
                                                                       uint32_t count);
