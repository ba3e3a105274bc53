#pragma once
// ConMon subscriptions: one record per subscription between this client and another
// device on one channel type, the fixed-size tables that hold them, the comparison of
// endpoint addresses, and the text form of device ids.

#include "conmon_platform_local.h"
#include "conmon_types.h"
#include "dante/platform_shared/aud_error.h"
#include "dante/platform_shared/aud_sockaddr.h"

#include <cstddef>
#include <cstdint>

// Valid bits of a subscription record; a record with none set is free.
enum
{
    CONMON_SUBSCRIPTION_VALID_CHANNEL_TYPE = 0x01,
    CONMON_SUBSCRIPTION_VALID_DEVICE_NAME = 0x02,
    CONMON_SUBSCRIPTION_VALID_PORT = 0x04,
    CONMON_SUBSCRIPTION_VALID_INSTANCE_ID = 0x08,
    CONMON_SUBSCRIPTION_VALID_ADDRESSES = 0x10,
    CONMON_SUBSCRIPTION_VALID_RXSTATUS = 0x20
};

typedef struct conmon_client_subscription
{
    uint32_t valid;
    uint16_t channel_type;
    char device_name[CONMON_NAME_LENGTH];
    uint16_t port;
    dante_instance_id_t instance_id;
    conmon_endpoint_addresses_t addresses;
    aud_sockaddr_t sockaddrs[CONMON_MAX_NETWORKS];
    uint16_t rxstatus;
    uint16_t connections_available;
    uint16_t connections_active;
} conmon_client_subscription;

// Key of an rx subscription (this client subscribed to a remote device).
typedef struct conmon_client_subscription_rx_key
{
    uint16_t channel_type;
    const char *device_name;
    uint16_t port;
} conmon_client_subscription_rx_key;

// Key of a tx subscription (another device subscribed to a channel this client serves).
typedef struct conmon_client_subscription_tx_key
{
    uint16_t channel_type;
    dante_instance_id_t instance_id;
    uint16_t port;
} conmon_client_subscription_tx_key;

typedef struct conmon_client_subscriptions
{
    uint16_t size;
    conmon_client_subscription *subscriptions;
} conmon_client_subscriptions;

// Record fields.
uint16_t conmon_client_subscription_get_channel_type(const conmon_client_subscription *subscription);
const char *conmon_client_subscription_get_device_name(const conmon_client_subscription *subscription);
uint16_t conmon_client_subscription_get_rxstatus(const conmon_client_subscription *subscription);
uint16_t conmon_client_subscription_get_connections_available(const conmon_client_subscription *subscription);
uint16_t conmon_client_subscription_get_connections_active(const conmon_client_subscription *subscription);
const dante_instance_id_t *conmon_client_subscription_get_instance_id(const conmon_client_subscription *subscription);
const conmon_endpoint_addresses_t *conmon_client_subscription_get_addresses(
    const conmon_client_subscription *subscription);

void conmon_client_subscription_clear(conmon_client_subscription *subscription);
void conmon_client_subscription_initialise_rx(conmon_client_subscription *subscription,
                                              const conmon_client_subscription_rx_key *key, uint16_t status);
void conmon_client_subscription_initialise_tx(conmon_client_subscription *subscription,
                                              const conmon_client_subscription_tx_key *key, uint16_t status);
aud_bool_t conmon_client_subscription_matches_rx(const conmon_client_subscription *subscription,
                                                 const conmon_client_subscription_rx_key *key);
aud_bool_t conmon_client_subscription_matches_rx_ignore_port(const conmon_client_subscription *subscription,
                                                             const conmon_client_subscription_rx_key *key);
aud_bool_t conmon_client_subscription_matches_tx(const conmon_client_subscription *subscription,
                                                 const conmon_client_subscription_tx_key *key);

// Setters return 1 when they changed the record, else 0.
aud_bool_t conmon_client_subscription_set_device_name(conmon_client_subscription *subscription, const char *name);
aud_bool_t conmon_client_subscription_set_instance_id(conmon_client_subscription *subscription,
                                                      const dante_instance_id_t *instance_id);
aud_bool_t conmon_client_subscription_set_addresses(conmon_client_subscription *subscription,
                                                    const conmon_endpoint_addresses_t *addresses);
aud_bool_t conmon_client_subscription_set_status(conmon_client_subscription *subscription, uint16_t status);
aud_bool_t conmon_client_subscription_set_connections_available(conmon_client_subscription *subscription,
                                                                uint16_t available);
aud_bool_t conmon_client_subscription_set_connections_active(conmon_client_subscription *subscription,
                                                             uint16_t active);
void conmon_client_subscription_update_sockaddrs(conmon_client_subscription *subscription);

// Tables.
conmon_client_subscriptions *conmon_client_subscriptions_new(uint16_t size);
void conmon_client_subscriptions_delete(conmon_client_subscriptions *subscriptions);
uint16_t conmon_client_subscriptions_size(const conmon_client_subscriptions *subscriptions);
// Record i, free or not; null when i is not below the size.
conmon_client_subscription *conmon_client_subscriptions_subscription_at_index(
    conmon_client_subscriptions *subscriptions, uint16_t index);
// Record i when it is in use; null when it is free or i is not below the size.
const conmon_client_subscription *conmon_client_subscriptions_subscription_at_index_const(
    const conmon_client_subscriptions *subscriptions, uint16_t index);
conmon_client_subscription *conmon_client_subscriptions_get_rx_subscription(
    conmon_client_subscriptions *subscriptions, const conmon_client_subscription_rx_key *key);
conmon_client_subscription *conmon_client_subscriptions_get_rx_subscription_ignore_port(
    conmon_client_subscriptions *subscriptions, const conmon_client_subscription_rx_key *key);
conmon_client_subscription *conmon_client_subscriptions_get_tx_subscription(
    conmon_client_subscriptions *subscriptions, const conmon_client_subscription_tx_key *key);
// AUD_SUCCESS with the record handed out, AUD_ERR_NOBUFS when no record is free,
// AUD_ERR_INVALIDPARAMETER for null arguments.
aud_error_t conmon_client_subscriptions_add_rx_subscription(conmon_client_subscriptions *subscriptions,
                                                            const conmon_client_subscription_rx_key *key,
                                                            uint16_t status,
                                                            conmon_client_subscription **subscription);
aud_error_t conmon_client_subscriptions_add_tx_subscription(conmon_client_subscriptions *subscriptions,
                                                            const conmon_client_subscription_tx_key *key,
                                                            uint16_t status,
                                                            conmon_client_subscription **subscription);
void conmon_client_subscriptions_remove_subscription(conmon_client_subscriptions *subscriptions,
                                                     conmon_client_subscription *subscription);
void conmon_client_subscriptions_clear(conmon_client_subscriptions *subscriptions);

// Addresses: -1, 0 or 1 by address, then port; sets of addresses by count first.
int conmon_address_compare(const conmon_endpoint_address_t *a, const conmon_endpoint_address_t *b);
int conmon_endpoint_addresses_compare(const conmon_endpoint_addresses_t *a, const conmon_endpoint_addresses_t *b);

// Device ids as 16 lower-case hex digits.
char *conmon_device_id_to_str(const dante_device_id_t *id, char *buffer);
dante_device_id_t *conmon_device_id_from_str(dante_device_id_t *id, const char *text);
dante_device_id_t *conmon_device_id_from_buf(dante_device_id_t *id, const char *text, size_t length);
