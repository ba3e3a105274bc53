/*
 * Lays out the records a browse keeps: a network holds devices, a device holds channels and a
 * channel holds labels, each of those three starting with the same header. The browse record ties
 * the network tree to its DNS-SD references, its AES67 part and its resolves. Service types are
 * numbered by index, and the same index picks a row of DB_INDEX_INFOS, a DNS-SD reference and a
 * socket. A row names the handlers for that type: one takes a finished resolve, the other takes
 * the name of an instance that has gone.
 */
#pragma once
// The records behind the browser's handles, shared by its modules (tree, AES67
// part, browsing, service record handlers). Callers use the accessors of db_browse.h.

#include "dante/src/discovery/db_browse.h"
#include "dante/src/discovery/dnssd/dnssd_client.h"
#include "dante/platform_shared/aud_interface.h"
#include "dante/platform_shared/aud_list.h"

// Sits first in the label, the channel and the device, so the address of such a record is also the
// address of its header. Moving it from first place would break code that relies on that.
struct db_browse_node_header
{
    void *parent; // the tree, the device or the channel
    uint32_t types; // the union of the three below
    uint32_t types_on_network[DB_BROWSE_MAX_NETWORKS];
    uint32_t types_on_localhost;
    void *context;
    dante_name_t name;
};

struct db_browse_label
{
    db_browse_node_header header;
};

struct db_browse_channel
{
    db_browse_node_header header;
    uint16_t id;
    dante_formats_t formats;
    dante_legacy_encodings_t legacy;
    uint32_t num_labels;
    uint32_t max_labels;
    // Byte order puts capitals before small letters: "Zulu" (first byte 0x5A) comes before "alpha"
    // (0x61). A label whose name changes has to be put in its new place, or a search by order will
    // miss it.
    db_browse_label_t **labels; // by name, exact byte order
};

struct db_browse_device
{
    db_browse_node_header header;
    dante_name_t default_name;
    struct
    {
        dante_instance_id_t instance_id;
        dante_id64_t vendor_id;
        uint8_t vendor_broadcast_address[4];
        dante_id64_t manufacturer_id;
        dante_id64_t model_id;
    } conmon;
    struct
    {
        uint16_t port;
        dante_instance_id_t instance_id;
        dante_version_t min_version;
        dante_version_t curr_version;
    } via;
    struct
    {
        dante_version_t arcp_version;
        dante_version_t arcp_min_version;
        dante_version_t router_version;
        char router_info[64];
        dante_id64_t manufacturer_id;
        dante_id64_t model_id;
    } media;
    uint32_t num_channels;
    uint32_t max_channels;
    // A new channel goes in by its id, not at the end: id 3 belongs between 2 and 5.
    db_browse_channel_t **channels; // by id ascending
    // One unnamed struct type serves both members, so a field added here appears in safe_mode and
    // in upgrade_mode.
    struct
    {
        dante_instance_id_t instance_id;
        uint16_t version;
    } safe_mode, upgrade_mode;
};

struct db_browse_network
{
    db_browse_t *browse;
    const db_browse_config_t *config; // null: two networks
    uint32_t types;
    db_browse_node_changed_fn node_changed;
    uint32_t num_devices;
    uint32_t max_devices;
    // Case is ignored here, unlike for labels: "alpha" sorts before "Zulu", and names differing
    // only in case compare equal.
    db_browse_device_t **devices; // by name, without regard to case
};

struct db_resolve
{
    db_browse_t *browse;
    aud_bool_t active;
    unsigned int network;
    unsigned int type; // DB_NUM_TYPE_INDEXES when the resolve belongs to nothing
    // Room for 63 bytes and a terminator, 63 being the longest label DNS allows.
    char name[64];
    dnssd_ref *sdref;
    aud_socket_t socket;
    // There is a single link, so a resolve can be on one list at a time and has to leave it before
    // joining another.
    aud_list_node_t node;
    aud_utime_t deadline;
};
typedef struct db_resolve db_resolve_t;

// The TXT data comes with its length and has no terminator to look for.
typedef void (*db_resolved_fn)(db_resolve_t *resolve, const char *target_name, uint16_t port_netorder,
                               uint16_t txt_length, const uint8_t *txt);
// No resolve is passed, since the instance has gone; the handler has just the network and the name
// to find what to drop.
typedef void (*db_lost_fn)(db_browse_t *browse, unsigned int network, const char *name);

typedef struct db_index_info
{
    const char *label;
    int protocol; // 0 UDP, 1 TCP, -1 none
    const char *service;
    const char *full_type;
    db_resolved_fn resolved;
    db_lost_fn lost;
    unsigned int name_limit; // an instance name must be shorter
} db_index_info_t;

// Check a type against DB_NUM_TYPE_INDEXES before using it as an index: a resolve that belongs to
// nothing holds exactly that value, one past the last row.
extern const db_index_info_t DB_INDEX_INFOS[DB_NUM_TYPE_INDEXES];

struct db_browse
{
    aud_env_t *env;
    aud_interface_t loopback;
    db_browse_config_t config;
    aud_bool_t started;
    uint32_t types;
    db_browse_network_t *network;
    char subtype[DB_BROWSE_SUBTYPE_MAX + 1];
    struct
    {
        int mode;
        dnssd_ref *shared;
        dnssd_flags_t flags;
        aud_socket_t socket;
    } dnssd;
    // Runs parallel to the sockets below and to DB_INDEX_INFOS, all three being indexed by service
    // type.
    dnssd_ref *refs[DB_NUM_TYPE_INDEXES];
    aud_socket_t sockets[DB_NUM_TYPE_INDEXES];
    db_browse_sap_t *sap;
    unsigned int num_types;
    unsigned int max_resolves;
    aud_list_t active;
    aud_list_t pending;
    aud_list_t retired;
    void *context;
    db_browse_node_changed_fn node_changed;
    db_browse_network_changed_fn network_changed;
    db_browse_sockets_changed_fn sockets_changed;
    aud_utime_t process_time; // monotonic: the resolve deadlines are measured from it
    aud_error_t pending_error;
    aud_bool_t sockets_changed_mark;
    aud_bool_t network_changed_mark;
};

// The service record handlers of each type (db_browse_handlers.cpp).
void db_browse_media_device_resolved(db_resolve_t *resolve, const char *target_name, uint16_t port,
                                     uint16_t txt_length, const uint8_t *txt);
void db_browse_media_device_lost(db_browse_t *browse, unsigned int network, const char *name);
void db_browse_media_channel_resolved(db_resolve_t *resolve, const char *target_name, uint16_t port,
                                      uint16_t txt_length, const uint8_t *txt);
void db_browse_media_channel_lost(db_browse_t *browse, unsigned int network, const char *name);
void db_browse_conmon_device_resolved(db_resolve_t *resolve, const char *target_name, uint16_t port,
                                      uint16_t txt_length, const uint8_t *txt);
void db_browse_conmon_device_lost(db_browse_t *browse, unsigned int network, const char *name);
void db_browse_safe_mode_device_resolved(db_resolve_t *resolve, const char *target_name, uint16_t port,
                                         uint16_t txt_length, const uint8_t *txt);
void db_browse_safe_mode_device_lost(db_browse_t *browse, unsigned int network, const char *name);
void db_browse_upgrade_mode_device_resolved(db_resolve_t *resolve, const char *target_name, uint16_t port,
                                            uint16_t txt_length, const uint8_t *txt);
void db_browse_upgrade_mode_device_lost(db_browse_t *browse, unsigned int network, const char *name);
void db_browse_via_device_resolved(db_resolve_t *resolve, const char *target_name, uint16_t port,
                                   uint16_t txt_length, const uint8_t *txt);
void db_browse_via_device_lost(db_browse_t *browse, unsigned int network, const char *name);

// The log of the browse's environment, or null.
aud_log_t *db_browse_log(const db_browse_t *browse);

// Moves an AES67 stream's last-seen time, so a test can age it.
void db_browse_aes67_set_last_seen_for_test(db_browse_sap_t *sap, unsigned int index, const aud_utime_t *time);
