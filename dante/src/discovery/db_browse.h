/*
 * Turns service adverts into one tree that can be walked and watched: network to device to channel
 * to label, with parent links back up. A device is looked up by name, while each advert or
 * withdrawal also carries a network index, so the same name heard on two networks meets in one
 * node that can report its browse types per network. Changes reach the caller as a db_node_t,
 * whose type says which pointer is set. Streams announced over SAP are kept apart in a
 * db_browse_sap_t but use the same node and callback types. A caller fills a config, starts the
 * browser, then repeats get_sockets, select and process until it stops.
 */
#pragma once
// The Dante device browser: DNS-SD browsing of the Dante service types on one or
// two networks (and the local host), the browse tree of devices, channels and
// labels it keeps, and AES67 streams announced over SAP.
//
// The caller drives it: it collects the sockets to wait on (db_browse_get_sockets),
// waits with select and hands the ready set to db_browse_process, inside which
// every DNS-SD callback, tree update and caller callback runs. Nothing is locked;
// one thread at a time.

#include "dante/platform_shared/aud_env.h"
#include "dante/platform_shared/aud_error.h"
#include "dante/platform_shared/aud_types.h"
#include "dante/src/discovery/dante_common.h"
#include "dante/src/discovery/dante_formats.h"
#include "dante/src/discovery/dante_sdp.h"

#include <cstdint>

// Rows of DB_INDEX_INFOS and the bits of a browse type mask.
enum
{
    DB_TYPE_INDEX_MEDIA_DEVICE = 0,
    DB_TYPE_INDEX_MEDIA_CHANNEL = 1,
    DB_TYPE_INDEX_CONMON_DEVICE = 2,
    DB_TYPE_INDEX_SAFE_MODE = 3,
    DB_TYPE_INDEX_UPGRADE_MODE = 4,
    DB_TYPE_INDEX_VIA_DEVICE = 5,
    DB_TYPE_INDEX_AES67 = 6,
    // Equals the number of rows, so a new type has to go before it and also needs its bit in the
    // mask enum and in DB_TYPE_ALL.
    DB_NUM_TYPE_INDEXES = 7
};

// Each mask is 1 shifted left by the matching index above: upgrade mode has index 4, and 1 << 4 is
// 0x10. The two lists must stay in step. DB_TYPE_ALL is the seven bits together, (1 << 7) - 1 =
// 0x7f.
enum
{
    DB_TYPE_MEDIA_DEVICE = 0x01,
    DB_TYPE_MEDIA_CHANNEL = 0x02,
    DB_TYPE_CONMON_DEVICE = 0x04,
    DB_TYPE_SAFE_MODE = 0x08,
    DB_TYPE_UPGRADE_MODE = 0x10,
    DB_TYPE_VIA_DEVICE = 0x20,
    DB_TYPE_AES67 = 0x40,
    DB_TYPE_ALL = 0x7f
};

// Sizes interface_indexes and also supplies the loopback index below, so changing it moves both.
// With one network configured, index 0 is the network and 1 and 2 both mean the local host; with
// two, index 1 is a real network and 2 is the first that means the local host.
#define DB_BROWSE_MAX_NETWORKS 2
// Network index for adverts seen on the loopback interface; any index that is
// not below the configured number of networks means the local host as well.
#define DB_BROWSE_NETWORK_LOCALHOST DB_BROWSE_MAX_NETWORKS

// Withdrawal results beyond the platform's codes; the browser ignores them.
enum
{
    DB_BROWSE_ERR_NO_SUCH_DEVICE = 512,
    // One code covers both kinds because the withdrawal call takes just a name, which does not
    // tell a channel from a label.
    DB_BROWSE_ERR_NO_SUCH_CHANNEL_OR_LABEL = 513
};

// With DNS-SD, a shared connection carries many operations over one daemon socket, while separate
// references each have a socket of their own. The choice therefore decides how many descriptors
// the caller has to wait on, and whether db_browse_process can return a handler's pending error.
enum
{
    DB_DNSSD_CONNECTION_MODE_DEFAULT = 0,
    DB_DNSSD_CONNECTION_MODE_SHARED = 1,
    DB_DNSSD_CONNECTION_MODE_PER_REFERENCE = 2
};

#define DB_BROWSE_DEFAULT_RESOLVE_BUDGET 16
#define DB_BROWSE_SUBTYPE_MAX 17

// Start from db_browse_config_init_defaults and then change single fields; a struct left
// uninitialised on the stack would hand random masks and interface numbers to
// db_browse_start_config.
typedef struct db_browse_config
{
    uint32_t num_networks; // 1 or 2
    // The position in this array is the network index used by the tree calls; the value is the
    // operating system's interface number. The two must not be mixed up: interface 7 stored in
    // slot 0 is still network 0.
    uint32_t interface_indexes[DB_BROWSE_MAX_NETWORKS]; // 0: learn from the first advert
    // With two networks, 0x3 serves both and 0x2 serves just the second, which keeps index 1
    // rather than moving down to 0.
    uint32_t network_mask; // bit n: network n is served
    // Loopback adverts belong to no configured network, so they have a switch of their own instead
    // of a bit in network_mask.
    uint32_t accept_localhost;
    aud_utime_t resolve_timeout;
} db_browse_config_t;

typedef struct db_browse db_browse_t;
// One object holds the tree for all the networks of a browser; it does not stand for a single
// interface. That is why the _on_network calls take both this pointer and an index.
typedef struct db_browse_network db_browse_network_t;
typedef struct db_browse_device db_browse_device_t;
typedef struct db_browse_channel db_browse_channel_t;
typedef struct db_browse_label db_browse_label_t;
typedef struct db_browse_sap db_browse_sap_t;
typedef struct db_browse_aes67_node_info db_browse_aes67_node_info_t;

typedef enum db_node_type
{
    DB_NODE_TYPE_DEVICE = 0,
    DB_NODE_TYPE_CHANNEL = 1,
    DB_NODE_TYPE_LABEL = 2,
    DB_NODE_TYPE_AES67 = 3
} db_node_type_t;

typedef enum db_node_change
{
    DB_NODE_CHANGE_ADDED = 0,
    DB_NODE_CHANGE_MODIFIED = 1,
    DB_NODE_CHANGE_REMOVED = 2
} db_node_change_t;

// A tagged pointer: read type first, then the one union member that goes with it. The members
// share storage, so reading device when type is DB_NODE_TYPE_LABEL would treat a label as a
// device.
typedef struct db_node
{
    // Holds a db_node_type value, stored with a fixed width instead of as the enum type.
    uint32_t type;
    union
    {
        db_browse_device_t *device;
        db_browse_channel_t *channel;
        db_browse_label_t *label;
        db_browse_aes67_node_info_t *aes67;
        // Gives the address without regard to type, which is enough for comparing nodes or logging
        // them.
        void *any;
    } _;
} db_node_t;

// Runs before a removed node is freed, so the node is valid during the call.
typedef void (*db_browse_node_changed_fn)(db_browse_t *browse, const db_node_t *node, db_node_change_t change);
// Carries no detail of what changed, so the receiver has to ask the browser again for its networks
// and interface indexes.
typedef void (*db_browse_network_changed_fn)(db_browse_t *browse);
// A socket set collected before this call may name closed descriptors or lack new ones; collect it
// again before the next select.
typedef void (*db_browse_sockets_changed_fn)(db_browse_t *browse);

// ---- browse tree ----

db_browse_network_t *db_browse_network_new(db_browse_t *browse, uint32_t types);
void db_browse_network_clear(db_browse_network_t *network);
// The network pointer and every device, channel and label pointer taken from it are dead
// afterwards.
void db_browse_network_delete(db_browse_network_t *network);
void db_browse_network_set_node_changed_callback(db_browse_network_t *network, db_browse_node_changed_fn fn);

// Updates: 0, 3 for missing arguments or a name of 32 characters or more, 6 when
// out of memory. changed (optional) becomes 1 whenever the update changes anything.
aud_error_t db_browse_network_add_media_device_on_network(db_browse_network_t *network, unsigned int index,
    const char *name, const char *default_name, const dante_version_t *arcp_version,
    const dante_version_t *arcp_min_version, const dante_version_t *router_version, const char *router_info,
    const dante_id64_t *manufacturer_id, const dante_id64_t *model_id, aud_bool_t *changed);
// Takes the same kind of name as the media device update, so the adverts of a device's different
// services can meet in one node; the type bits then tell which of them have been seen.
aud_error_t db_browse_network_add_conmon_device_on_network(db_browse_network_t *network, unsigned int index,
    const char *name, const char *default_name, const dante_instance_id_t *instance_id, const dante_id64_t *vendor_id,
    const uint8_t *vendor_broadcast_address, const dante_id64_t *manufacturer_id, const dante_id64_t *model_id,
    aud_bool_t *changed);
// Here and in the upgrade mode call, changed comes before the version instead of last as in the
// other updates.
aud_error_t db_browse_network_add_safe_mode_device_on_network(db_browse_network_t *network, unsigned int index,
    const char *name, const char *default_name, const dante_instance_id_t *instance_id, aud_bool_t *changed,
    uint16_t safe_mode_version);
aud_error_t db_browse_network_add_upgrade_mode_device_on_network(db_browse_network_t *network, unsigned int index,
    const char *name, const char *default_name, const dante_instance_id_t *instance_id, aud_bool_t *changed,
    uint16_t upgrade_mode_version);
// The minimum version comes before the current one, the reverse of the media device update, where
// arcp_version precedes arcp_min_version. Both are pointers to the same type, so the compiler does
// not notice a swap.
aud_error_t db_browse_network_add_via_device_on_network(db_browse_network_t *network, unsigned int index,
    const char *name, const char *default_name, uint16_t port, const dante_instance_id_t *instance_id,
    const dante_version_t *min_version, const dante_version_t *curr_version, aud_bool_t *changed);
// The device is given by name, not by pointer. The results listed for updates have no code for an
// unknown device, unlike the 512 of a withdrawal.
aud_error_t db_browse_network_add_media_channel_on_network(db_browse_network_t *network, unsigned int index,
    const char *device_name, const char *channel_name, uint16_t channel_id, const dante_formats_t *formats,
    aud_bool_t *changed);
// A label belongs to a channel, and channel_id is what ties them: the call gets no channel name. A
// label "Vocal" with id 3 on device "Stage" is a further name for channel 3 of "Stage".
aud_error_t db_browse_network_add_media_label_on_network(db_browse_network_t *network, unsigned int index,
    const char *device_name, const char *label_name, uint16_t channel_id, const dante_formats_t *formats,
    aud_bool_t *changed);
// Withdrawals: 0, 512 for no device of that (exact) name, 513 for no channel or label.
aud_error_t db_browse_network_remove_media_device_on_network(db_browse_network_t *network, unsigned int index,
    const char *name, aud_bool_t *changed);
aud_error_t db_browse_network_remove_conmon_device_on_network(db_browse_network_t *network, unsigned int index,
    const char *name, aud_bool_t *changed);
aud_error_t db_browse_network_remove_safe_mode_device_on_network(db_browse_network_t *network, unsigned int index,
    const char *name, aud_bool_t *changed);
aud_error_t db_browse_network_remove_upgrade_mode_device_on_network(db_browse_network_t *network,
    unsigned int index, const char *name, aud_bool_t *changed);
aud_error_t db_browse_network_remove_via_device_on_network(db_browse_network_t *network, unsigned int index,
    const char *name, aud_bool_t *changed);
// A DNS-SD removal reports the instance name without its TXT data, so the caller cannot say
// whether a channel or a label went away; this call accepts either. The device name comes first
// here.
aud_error_t db_browse_network_remove_media_channel_or_label_on_network(db_browse_network_t *network,
    unsigned int index, const char *device_name, const char *name, aud_bool_t *changed);

unsigned int db_browse_network_get_num_devices(const db_browse_network_t *network);
// Valid positions run from 0 to the device count less one. A withdrawal handled in
// db_browse_process can free a device, so do not hold the pointer across passes unless removal
// callbacks are followed.
db_browse_device_t *db_browse_network_device_at_index(const db_browse_network_t *network, unsigned int index);
db_browse_device_t *db_browse_network_device_with_name(const db_browse_network_t *network, const char *name);
db_browse_device_t *db_browse_network_device_with_instance_id(const db_browse_network_t *network,
                                                              const dante_instance_id_t *instance_id);

db_browse_network_t *db_browse_device_get_network(const db_browse_device_t *device);
// The result is a DB_TYPE_ mask, to be tested by bit and not by equality: 0x05 means media device
// (0x01) together with conmon device (0x04).
uint32_t db_browse_device_get_browse_types(const db_browse_device_t *device);
uint32_t db_browse_device_get_browse_types_on_network(const db_browse_device_t *device, unsigned int index);
uint32_t db_browse_device_get_browse_types_on_localhost(const db_browse_device_t *device);
uint32_t db_browse_device_get_networks_for_browse_type(const db_browse_device_t *device, uint32_t types);
const char *db_browse_device_get_name(const db_browse_device_t *device);
const char *db_browse_device_get_default_name(const db_browse_device_t *device);
const dante_instance_id_t *db_browse_device_get_instance_id(const db_browse_device_t *device);
// Read separately from the ordinary instance id. Upgrade mode has a version accessor but no id
// accessor of its own, although its update takes an id too.
const dante_instance_id_t *db_browse_device_get_safe_mode_instance_id(const db_browse_device_t *device);
uint16_t db_browse_device_get_safe_mode_version(const db_browse_device_t *device);
uint16_t db_browse_device_get_upgrade_mode_version(const db_browse_device_t *device);
const dante_id64_t *db_browse_device_get_vendor_id(const db_browse_device_t *device);
const uint8_t *db_browse_device_get_vendor_broadcast_address(const db_browse_device_t *device);
const dante_id64_t *db_browse_device_get_manufacturer_id(const db_browse_device_t *device);
const dante_id64_t *db_browse_device_get_model_id(const db_browse_device_t *device);
const dante_version_t *db_browse_device_get_arcp_version(const db_browse_device_t *device);
const dante_version_t *db_browse_device_get_arcp_min_version(const db_browse_device_t *device);
const dante_version_t *db_browse_device_get_router_version(const db_browse_device_t *device);
const char *db_browse_device_get_router_info(const db_browse_device_t *device);
uint16_t db_browse_device_get_via_port(const db_browse_device_t *device);
const dante_version_t *db_browse_device_get_via_min_version(const db_browse_device_t *device);
const dante_version_t *db_browse_device_get_via_curr_version(const db_browse_device_t *device);
unsigned int db_browse_device_get_num_channels(const db_browse_device_t *device);
db_browse_channel_t *db_browse_device_channel_at_index(const db_browse_device_t *device, unsigned int index);
// flags 1: a channel of that name; 2: a channel with a label of that name.
db_browse_channel_t *db_browse_device_channel_with_name(const db_browse_device_t *device, const char *name,
                                                        unsigned int flags);
// A slot for the caller's own data. As a bare void pointer it tells the browser nothing about how
// to release it, so the REMOVED callback is the last chance to fetch and free what it points at.
void *db_browse_device_get_context(const db_browse_device_t *device);
void db_browse_device_set_context(db_browse_device_t *device, void *context);

// Flags for db_browse_device_channel_with_name. They are separate bits, so 0x3 asks for a match on
// either the channel's own name or one of its labels.
enum
{
    DB_BROWSE_CHANNEL_MATCH_NAME = 0x1,
    DB_BROWSE_CHANNEL_MATCH_LABEL = 0x2
};

db_browse_device_t *db_browse_channel_get_device(const db_browse_channel_t *channel);
uint32_t db_browse_channel_get_browse_types(const db_browse_channel_t *channel);
uint32_t db_browse_channel_get_browse_types_on_network(const db_browse_channel_t *channel, unsigned int index);
uint32_t db_browse_channel_get_browse_types_on_localhost(const db_browse_channel_t *channel);
uint32_t db_browse_channel_get_networks_for_browse_type(const db_browse_channel_t *channel, uint32_t types);
const char *db_browse_channel_get_canonical_name(const db_browse_channel_t *channel);
// The number that label updates use to refer to this channel; it is not the position taken by
// db_browse_device_channel_at_index.
uint16_t db_browse_channel_get_id(const db_browse_channel_t *channel);
const dante_formats_t *db_browse_channel_get_formats(const db_browse_channel_t *channel);
dante_samplerate_t db_browse_channel_get_sample_rate(const db_browse_channel_t *channel);
unsigned int db_browse_channel_get_num_encodings(const db_browse_channel_t *channel);
dante_encoding_t db_browse_channel_encoding_at_index(const db_browse_channel_t *channel, unsigned int index);
unsigned int db_browse_channel_get_num_labels(const db_browse_channel_t *channel);
db_browse_label_t *db_browse_channel_label_at_index(const db_browse_channel_t *channel, unsigned int index);
void *db_browse_channel_get_context(const db_browse_channel_t *channel);
void db_browse_channel_set_context(db_browse_channel_t *channel, void *context);

db_browse_channel_t *db_browse_label_get_channel(const db_browse_label_t *label);
uint32_t db_browse_label_get_browse_types(const db_browse_label_t *label);
uint32_t db_browse_label_get_browse_types_on_network(const db_browse_label_t *label, unsigned int index);
uint32_t db_browse_label_get_browse_types_on_localhost(const db_browse_label_t *label);
uint32_t db_browse_label_get_networks_for_browse_type(const db_browse_label_t *label, uint32_t types);
// A label has no id or formats accessor; go through db_browse_label_get_channel for those.
const char *db_browse_label_get_name(const db_browse_label_t *label);
void *db_browse_label_get_context(const db_browse_label_t *label);
void db_browse_label_set_context(db_browse_label_t *label, void *context);

// ---- AES67 over SAP ----

#define DB_BROWSE_SAP_GROUP "239.255.255.255"
#define DB_BROWSE_SAP_BUFFER_SIZE 500
// One hour. SAP runs over plain UDP, so a sender that loses power announces no deletion and a
// deletion that is sent can get lost; without ageing, such streams would stay listed for good.
#define DB_BROWSE_AES67_TIMEOUT_SECONDS 3600

// What a node-changed callback of kind 3 points at.
struct db_browse_aes67_node_info
{
    // This struct is open, unlike the device, channel and label types, and has no context
    // accessors, so callers use the field directly.
    void *context;
    sdp_parsed_structure_t parsed;
};

// A listener gets its group from db_browse_sap_open and its input from db_browse_sap_process. It
// is tied to the browser here because the node callback needs a browser as its first argument.
aud_error_t db_browse_sap_new(db_browse_t *browse, db_browse_sap_t **sap);
void db_browse_sap_delete(db_browse_sap_t *sap);
aud_error_t db_browse_sap_open(db_browse_sap_t *sap, const char *group);
aud_error_t db_browse_sap_stop(db_browse_sap_t *sap);
aud_socket_t db_browse_sap_get_socket(const db_browse_sap_t *sap);
aud_error_t db_browse_sap_process(aud_socket_t socket, db_browse_sap_t *sap);
// Works on bytes already received and needs no socket. The buffer is not const, so pass memory
// that may be altered and do not count on its contents afterwards.
aud_error_t db_browse_sap_parse(db_browse_sap_t *sap, uint8_t *datagram, size_t length);
// Uses the same function type as the tree's callback, so one handler can serve both if it switches
// on the node type.
void db_browse_aes67_set_node_changed_callback(db_browse_sap_t *sap, db_browse_node_changed_fn fn);
// Hands out a const pointer instead of filling a caller's struct: do not free it, and copy what is
// needed beyond the life of the node.
aud_error_t db_browse_aes67_get_sdp_descriptor(const db_browse_aes67_node_info_t *node,
                                               const dante_sdp_descriptor_t **descriptor);
unsigned int db_browse_get_aes67_node_count(const db_browse_sap_t *sap);
void db_browse_aes67_delete_all(db_browse_sap_t *sap);
aud_error_t db_browse_aes67_node_timeout_process(db_browse_sap_t *sap);

// ---- the browser ----

void db_browse_config_init_defaults(db_browse_config_t *config);
aud_error_t db_browse_new(aud_env_t *env, uint32_t types, db_browse_t **browse);
void db_browse_delete(db_browse_t *browse);
aud_error_t db_browse_start(db_browse_t *browse);
// 0, 5 when already started, 12 when DNS-SD fails, 3, 37 or 42 from the AES67 socket.
aud_error_t db_browse_start_config(db_browse_t *browse, const db_browse_config_t *config);
// A started browser refuses a second start with 5, so stop it before starting with another
// configuration.
void db_browse_stop(db_browse_t *browse);
const db_browse_config_t *db_browse_get_config(const db_browse_t *browse);
unsigned int db_browse_num_interface_indexes(const db_browse_t *browse);
// The index is a network position below db_browse_num_interface_indexes. A network configured with
// interface 0 has no known interface until its first advert arrives.
uint32_t db_browse_interface_index_at_index(const db_browse_t *browse, unsigned int index);
aud_bool_t db_browse_using_localhost(const db_browse_t *browse);
// DNS-SD takes a subtype as part of the service type when a browse begins, and a running browse
// cannot be narrowed in place, so set this before starting.
aud_error_t db_browse_set_subtype(db_browse_t *browse, const char *subtype);
aud_error_t db_browse_set_id64_filter(db_browse_t *browse, const dante_id64_t *id);
aud_error_t db_browse_set_dnssd_connection_mode(db_browse_t *browse, int mode);
int db_browse_dnssd_connection_mode(const db_browse_t *browse);
int db_browse_dnssd_default_connection_mode(void);
// Useful for planning descriptors: select handles only values below FD_SETSIZE, and the rest of
// the program needs its share as well.
unsigned int db_browse_get_min_sockets(const db_browse_t *browse);
unsigned int db_browse_get_max_sockets(const db_browse_t *browse);
aud_error_t db_browse_set_max_sockets(db_browse_t *browse, unsigned int max_sockets);
// Call this before each wait. For the timeout, subtract the current monotonic time from the
// deadline that db_browse_process stored in next: a deadline of 105.2 s at 103.0 s gives 2.2 s. A
// deadline already past means a zero timeout, and a next of zeros means there is no deadline, so
// it must not be subtracted from.
aud_error_t db_browse_get_sockets(db_browse_t *browse, dante_sockets_t *sockets);
// One pass: 0, 12 DNSSDFAIL, or (per-reference mode) a handler's pending error.
// next (may be null) gets the earliest resolve deadline, on the monotonic clock
// (aud_utime_get_monotonic), or zeros.
aud_error_t db_browse_process(db_browse_t *browse, const dante_sockets_t *ready, aud_utime_t *next);
db_browse_network_t *db_browse_get_network(const db_browse_t *browse);
void *db_browse_get_context(const db_browse_t *browse);
void db_browse_set_context(db_browse_t *browse, void *context);
// The callback runs in the middle of a db_browse_process pass. Deleting the browser or starting
// another pass from inside it would pull the tree away from the pass still running; note the wish
// and act once process has returned.
void db_browse_set_node_changed_callback(db_browse_t *browse, db_browse_node_changed_fn fn);
void db_browse_set_network_changed_callback(db_browse_t *browse, db_browse_network_changed_fn fn);
void db_browse_set_sockets_changed_callback(db_browse_t *browse, db_browse_sockets_changed_fn fn);
db_browse_node_changed_fn db_browse_get_node_changed_callback(const db_browse_t *browse);
db_browse_network_changed_fn db_browse_get_network_changed_callback(const db_browse_t *browse);
db_browse_sockets_changed_fn db_browse_get_sockets_changed_callback(const db_browse_t *browse);
db_browse_sap_t *db_browse_get_sap(const db_browse_t *browse);

// In DNS-SD, reconfirming asks the daemon to check whether a cached record still holds. A record
// that gets no answer is dropped and shows up later as an ordinary withdrawal, so the device
// should not be expected to be gone when this returns.
aud_error_t db_browse_reconfirm_device_on_network(db_browse_t *browse, const char *device_name,
                                                  unsigned int network, uint32_t types);
// The channel or label name comes before the device name, the reverse of
// db_browse_network_remove_media_channel_or_label_on_network. Both are strings, so a swap compiles
// and simply looks for the wrong thing.
aud_error_t db_browse_reconfirm_channel_or_label_on_network(db_browse_t *browse, const char *name,
                                                            const char *device_name, unsigned int network);
// Resolving fetches a service's details anew, whereas reconfirming questions whether the service
// still exists.
aud_error_t db_browse_reresolve_device_on_network(db_browse_t *browse, const char *device_name,
                                                  unsigned int network, uint32_t types);
// Takes no network index, unlike the call by name. The types mask selects services of the device
// itself; with_channels extends the request to the channels below it.
aud_error_t db_browse_device_reconfirm(db_browse_device_t *device, uint32_t types, aud_bool_t with_channels);
aud_error_t db_browse_channel_reconfirm(db_browse_channel_t *channel, aud_bool_t with_labels);
aud_error_t db_browse_label_reconfirm(db_browse_label_t *label);
aud_error_t db_browse_device_reresolve(db_browse_device_t *device, uint32_t types);
