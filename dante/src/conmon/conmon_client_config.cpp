/*
 * Creates and fills the record that describes how a ConMon client reaches its server and which
 * channels it may use. A record starts from the defaults, either allocated here or supplied by the
 * caller, and the setters then overwrite single fields without checking them against each other.
 * Later calls win, which matters for the server address and port because they share one field.
 */
#include "conmon_client_config.h"

#include "conmon_ipc.h"
#include "dante/platform_shared/aud_string.h"

#include <cstdlib>
#include <cstring>

namespace {

void set_default_server_address(conmon_client_config *config)
{
    // Copying the bytes in memory order puts 127 first on hosts of either endianness, which is
    // network order.
    const uint8_t loopback[4] = {127, 0, 0, 1};
    uint32_t address;
    memcpy(&address, loopback, sizeof address);
    aud_sockaddr_init_inet(&config->server_address, address, CONMON_DEFAULT_SERVER_PORT);
}

// Channel type n owns bit n: type 4, for example, sets or clears 0x10 and leaves the other
// channels' bits alone.
void set_channel_bit(conmon_client_config *config, unsigned channel_type, aud_bool_t enabled)
{
    if (enabled)
        config->channel_enable_bits |= 1u << channel_type;
    else
        config->channel_enable_bits &= ~(1u << channel_type);
}

} // namespace

conmon_client_config *conmon_client_config_new(const char *client_name)
{
    // The caller owns the record and releases it with conmon_client_config_delete.
    conmon_client_config *config = static_cast<conmon_client_config *>(calloc(1, sizeof *config));
    if (!config)
        return nullptr;
    return conmon_client_config_init_defaults(config, client_name);
}

conmon_client_config *conmon_client_config_init_defaults(conmon_client_config *config, const char *client_name)
{
    if (!config)
        return nullptr;
    // Clearing also zeroes the packets-per-process counts, where 0 stands for the channel's
    // default, and drops whatever a reused record held.
    memset(config, 0, sizeof *config);
    aud_strlcpy(config->client_name, client_name, sizeof config->client_name);
    config->ipc_version = CONMON_IPC_VERSION_CURRENT;
    config->channel_enable_bits = CONMON_DEFAULT_CHANNEL_ENABLE_BITS;
    config->metering_channel_port = 0;
    config->allow_metering_channel_failure = 0;
    set_default_server_address(config);
    return config;
}

void conmon_client_config_delete(conmon_client_config *config)
{
    free(config);
}

// Replaces the port along with the address. Null restores loopback with the default port, so a
// port of one's own must be set after this call.
void conmon_client_config_set_server_address(conmon_client_config *config, const aud_sockaddr_t *address)
{
    if (address)
        config->server_address = *address;
    else
        set_default_server_address(config);
}

void conmon_client_config_set_server_port(conmon_client_config *config, uint16_t port)
{
    aud_sockaddr_set_port(&config->server_address, port);
}

void conmon_client_config_set_ipc_version(conmon_client_config *config, uint16_t version)
{
    config->ipc_version = version;
}

void conmon_client_config_set_metering_channel_enabled(conmon_client_config *config, aud_bool_t enabled)
{
    set_channel_bit(config, CONMON_CHANNEL_TYPE_METERING, enabled);
}

void conmon_client_config_allow_metering_channel_init_failure(conmon_client_config *config, aud_bool_t allow)
{
    // Any nonzero value is stored as 1.
    config->allow_metering_channel_failure = allow ? 1 : 0;
}

void conmon_client_config_set_metering_channel_port(conmon_client_config *config, uint16_t port)
{
    config->metering_channel_port = port;
}

void conmon_client_config_set_serial_channel_enabled(conmon_client_config *config, aud_bool_t enabled)
{
    set_channel_bit(config, CONMON_CHANNEL_TYPE_SERIAL, enabled);
}

void conmon_client_config_set_vendor_broadcast_channel_enabled(conmon_client_config *config, aud_bool_t enabled)
{
    set_channel_bit(config, CONMON_CHANNEL_TYPE_VENDOR_BROADCAST, enabled);
}

void conmon_client_config_set_vendor_broadcast_channel_address(conmon_client_config *config, uint32_t address)
{
    config->vendor_broadcast_address = address;
}

aud_error_t conmon_client_config_set_server_unix_path(conmon_client_config *, const char *)
{
    // Neither argument is used, so no record is changed.
    return AUD_ERR_NOTSUPPORTED;
}

void conmon_client_config_set_max_metering_packets_per_process(conmon_client_config *config, uint32_t count)
{
    config->packets_per_process[CONMON_CHANNEL_TYPE_METERING] = count;
}

void conmon_client_config_set_max_serial_packets_per_process(conmon_client_config *config, uint32_t count)
{
    config->packets_per_process[CONMON_CHANNEL_TYPE_SERIAL] = count;
}

void conmon_client_config_set_max_vendor_broadcast_packets_per_process(conmon_client_config *config,
                                                                       uint32_t count)
{
    config->packets_per_process[CONMON_CHANNEL_TYPE_VENDOR_BROADCAST] = count;
}
