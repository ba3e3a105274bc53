// A routing device: opening, states, names, addresses, change reporting, the intake of
// its responses and their dispatch by opcode, closing, ping and reset.

#include "dr_device_private.h"

#include "dante/platform_shared/aud_list.h"
#include "dante/platform_shared/aud_log.h"
#include "dante/src/routing/arcp.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Accepts a null device or one with no environment and then gives a null log, so callers can pass
// the result on without a check of their own.
aud_log_t *Log(const dr_device_t *device)
{
    return device && device->env ? device->env->log : nullptr;
}

// Turns an empty name buffer into null. The name getters rely on it, so their callers see either
// null or a string with at least one character.
const char *NonEmpty(const char *text)
{
    return text && text[0] ? text : nullptr;
}

// Builds a zeroed device with an address set of the given number of slots. The zeroing matters:
// all names start empty, no changed callback is set and no batch is open. The device is not yet
// known to the registry; the caller must still pass it to dr_devices_on_device_created.
dr_device_t *Allocate(dr_devices_t *devices, unsigned slots)
{
    dr_device_t *device = static_cast<dr_device_t *>(calloc(1, sizeof(dr_device_t)));
    if (!device)
        return nullptr;
    // The address set gets the device pointer while devices and env are still null, and a failure
    // here undoes the allocation, so the caller sees a complete device or null.
    device->addresses = dr_device_addresses_new(device, slots);
    if (!device->addresses) {
        free(device);
        return nullptr;
    }
    device->devices = devices;
    device->env = dr_devices_get_env(devices);
    aud_list_node_init(&device->node, device);
    return device;
}

// Frees just what Allocate made. A registered device must first go through
// dr_devices_on_device_deleting, and one that may have gained components through
// dr_device_free_components, as dr_device_close does.
void FreeDevice(dr_device_t *device)
{
    dr_device_addresses_delete(device->addresses);
    free(device);
}

// From here until CloseBatch, dr_device_fire_changes collects bits instead of calling out. Batches
// do not nest: opening a second one would throw away the bits collected so far.
void OpenBatch(dr_device_t *device)
{
    device->pending_changes = 0;
    device->batching = 1;
}

// Reports everything collected since OpenBatch in a single callback, or makes no call when nothing
// changed. Batching ends first, so a change fired from inside the callback is delivered at once
// rather than collected and lost.
void CloseBatch(dr_device_t *device)
{
    device->batching = 0;
    if (device->changed && device->pending_changes) {
        // The bits are copied and cleared before the call, so work the callback starts on this
        // device does not find old bits mixed with its own.
        const uint32_t changes = device->pending_changes;
        device->pending_changes = 0;
        device->changed(device, changes);
    }
    // Drops bits collected while no callback was set, so they cannot surface later. This write
    // follows the callback, so the device has to outlive that call.
    device->pending_changes = 0;
}

// Shared end of the local opens. The address is already known, so the device skips resolving and
// is RESOLVED on return. Failures before the device is allocated need no cleanup.
aud_error_t OpenLocal(dr_devices_t *devices, const aud_sockaddr_t *address, uint16_t request_version,
                      dr_device_t **out)
{
    aud_log(devices->env ? devices->env->log : nullptr, AUD_LOGLEVEL_DEBUG, "%s: starting\n", __func__);
    if (!out || !address)
        return AUD_ERR_INVALIDPARAMETER;
    // The address family picks the transport, which is enabled before a device exists; a refusal
    // then leaves nothing to unregister.
    const unsigned protocol = address->sa.family == AUD_AF_UNIX ? DR_PROTOCOL_UNIX : DR_PROTOCOL_INET;
    const aud_error_t result = dr_devices_enable_protocol(devices, protocol);
    if (result != AUD_SUCCESS) {
        aud_log(devices->env ? devices->env->log : nullptr, AUD_LOGLEVEL_ERROR, "%s: failed to enable protocol %d",
                __func__, int(protocol));
        return result;
    }
    *out = nullptr;
    dr_device_t *device = Allocate(devices, 1);
    if (!device)
        return AUD_ERR_NOMEMORY;
    // Slot 0 is the one slot a local device has, since Allocate was asked for 1.
    dr_device_addresses_set_address_at_index(device->addresses, 0, address);
    device->local = 1;
    // Version 0 asks for the highest request version. A larger value than that is stored as given,
    // but dr_device_get_request_version caps it whenever a packet is built.
    device->protocol_version = request_version ? request_version : uint16_t(DR_DEVICE_REQUEST_VERSION_MAX);
    dr_devices_on_device_created(devices, device);
    // Assigned directly rather than through dr_device_set_state, so opening reports no state
    // change.
    device->state = DR_DEVICE_STATE_RESOLVED;
    *out = device;
    aud_log(Log(device), AUD_LOGLEVEL_DEBUG, "%s: finished\n", __func__);
    return AUD_SUCCESS;
}

} // namespace

// ---- Open configurations -------------------------------------------------------------

dr_device_open_config_t *dr_device_open_config_new(const char *name)
{
    // Keeps the name pointer without copying the text, so the string must stay valid until the
    // config has been used to open a device. Returns null when memory runs out.
    dr_device_open_config_t *config = static_cast<dr_device_open_config_t *>(calloc(1, sizeof *config));
    if (config)
        config->name = name;
    return config;
}

// For configs from dr_device_open_config_new. The name still belongs to the caller and is not
// freed.
void dr_device_open_config_free(dr_device_open_config_t *config)
{
    free(config);
}

// Prepares a config in the caller's own storage, as the open helpers below do on their stack.
// Earlier contents are overwritten, and the name is borrowed here too.
void dr_device_open_config_init(dr_device_open_config_t *config, const char *name)
{
    memset(config, 0, sizeof *config);
    config->name = name;
}

namespace {

// num_interfaces is the highest slot in use plus one, not the number of enabled slots. Enabling
// slot 1 alone gives 2, and slot 0 stays zeroed for the open to skip. The count never goes down,
// even when a slot is cleared again.
void RaiseCount(dr_device_open_config_t *config, unsigned slot)
{
    if (config->num_interfaces < slot + 1)
        config->num_interfaces = slot + 1;
}

} // namespace

// Selects an interface for one slot by its system index; index 0 clears the choice. Clearing
// leaves the config's INTERFACES flag and the count as they were, so the open still takes the
// interface path. A slot out of range is ignored without an error.
void dr_device_open_config_enable_interface_by_index(dr_device_open_config_t *config, unsigned slot, unsigned index)
{
    if (slot >= DR_DEVICE_MAX_INTERFACES)
        return;
    aud_interface_identifier_t *id = &config->interfaces[slot];
    if (index == 0) {
        id->flags &= ~AUD_INTERFACE_IDENTIFIER_FLAG_INDEX;
        id->index = 0;
        return;
    }
    // Plain assignment, not an OR: it drops a name flag set earlier on the slot, so the last
    // choice wins.
    id->flags = AUD_INTERFACE_IDENTIFIER_FLAG_INDEX;
    id->index = index;
    config->flags |= DR_DEVICE_OPEN_FLAG_INTERFACES;
    RaiseCount(config, slot);
}

// Like the choice by index, but a null or empty name clears it. The open resolves just those
// entries that carry an index, so a named slot takes part only if aud_interface_get_identifiers
// has given it one by then.
void dr_device_open_config_enable_interface_by_name(dr_device_open_config_t *config, unsigned slot,
                                                    const char *name)
{
    if (slot >= DR_DEVICE_MAX_INTERFACES)
        return;
    aud_interface_identifier_t *id = &config->interfaces[slot];
    if (!name || !name[0]) {
        id->flags &= ~AUD_INTERFACE_IDENTIFIER_FLAG_NAME;
        id->name[0] = 0;
        return;
    }
    id->flags = AUD_INTERFACE_IDENTIFIER_FLAG_NAME;
    // At most 62 characters and the terminator are kept; a longer name is cut without an error.
    snprintf(id->name, 63, "%s", name);
    config->flags |= DR_DEVICE_OPEN_FLAG_INTERFACES;
    RaiseCount(config, slot);
}

// Gives a slot a fixed address; address 0 clears it and its port. Port 0 with a real address is
// allowed and becomes the default ARCP port when the device is opened.
void dr_device_open_config_enable_address(dr_device_open_config_t *config, unsigned slot, uint32_t addr,
                                          uint16_t port)
{
    if (slot >= DR_DEVICE_MAX_INTERFACES)
        return;
    config->addresses[slot].addr = addr;
    config->addresses[slot].port = addr ? port : 0;
    if (addr == 0)
        return;
    // Once set, this flag takes precedence in dr_device_open_with_config: interface choices made
    // in the same config are then not looked at.
    config->flags |= DR_DEVICE_OPEN_FLAG_ADDRESSES;
    RaiseCount(config, slot);
}

// ---- Opening -------------------------------------------------------------------------

aud_error_t dr_device_open_with_config(dr_devices_t *devices, dr_device_open_config_t *config, dr_device_t **out)
{
    aud_log(devices && devices->env ? devices->env->log : nullptr, AUD_LOGLEVEL_DEBUG, "%s: starting\n", __func__);
    if (!devices || !config || !out)
        return AUD_ERR_INVALIDPARAMETER;
    // Without a name there is nothing to resolve, so at least one address slot is required. With a
    // name but no slots, the caller's config is changed to one slot and no flags, which leads to
    // the default resolve in the last branch below.
    if (!config->name || !config->name[0]) {
        if (!(config->flags & DR_DEVICE_OPEN_FLAG_ADDRESSES) || config->num_interfaces == 0)
            return AUD_ERR_INVALIDPARAMETER;
    } else if (config->num_interfaces == 0) {
        config->num_interfaces = 1;
        config->flags = 0;
    }
    // The count sizes the address set and bounds the loops over the config's arrays, so a count
    // the caller wrote directly into the struct is checked as well.
    if (config->num_interfaces > DR_DEVICE_MAX_INTERFACES)
        return AUD_ERR_INVALIDPARAMETER;
    *out = nullptr;
    dr_device_t *device = Allocate(devices, config->num_interfaces);
    if (!device)
        return AUD_ERR_NOMEMORY;
    device->protocol_version = DR_DEVICE_REQUEST_VERSION_MAX;
    dante_advertised_name_copy(device->connect_name, config->name);
    // The device is registered before its addresses are set or resolved. Every failure from here
    // on must therefore call dr_devices_on_device_deleting before FreeDevice.
    dr_devices_on_device_created(devices, device);

    bool usable = false;
    aud_error_t last_error = AUD_SUCCESS;
    // Three ways to reach the device: given addresses, which need no resolving; chosen interfaces;
    // or the name alone. The last two leave it RESOLVING until dr_device_process_sockets sees a
    // valid address.
    if (config->flags & DR_DEVICE_OPEN_FLAG_ADDRESSES) {
        for (unsigned i = 0; i < config->num_interfaces; ++i) {
            if (!config->addresses[i].addr)
                continue;
            aud_sockaddr_t address;
            aud_sockaddr_init_inet(&address, config->addresses[i].addr,
                                   config->addresses[i].port ? config->addresses[i].port : k_arcp_default_port);
            // The address keeps its slot number even when lower slots are empty, so slots go on
            // matching the caller's config.
            dr_device_addresses_set_address_at_index(device->addresses, i, &address);
            usable = true;
        }
        device->protocol_version = DR_DEVICE_REQUEST_VERSION_MAX;
        device->advertised_name[0] = 0;
        device->actual_name[0] = 0;
        device->state = DR_DEVICE_STATE_RESOLVED;
    } else if (config->flags & DR_DEVICE_OPEN_FLAG_INTERFACES) {
        const aud_error_t result = aud_interface_get_identifiers(nullptr, config->interfaces, config->num_interfaces);
        if (result != AUD_SUCCESS) {
            dr_devices_on_device_deleting(devices, device);
            FreeDevice(device);
            return result;
        }
        // One slot that starts resolving is enough. If slot 0 succeeds and slot 1 fails,
        // last_error holds the failure but usable is true, and the open succeeds.
        for (unsigned i = 0; i < config->num_interfaces; ++i) {
            const aud_interface_identifier_t *id = &config->interfaces[i];
            if (!(id->flags & AUD_INTERFACE_IDENTIFIER_FLAG_INDEX) || id->index == 0)
                continue;
            last_error = dr_device_addresses_resolve_address_at_index(device->addresses, i, id->index);
            if (last_error == AUD_SUCCESS)
                usable = true;
        }
        device->state = DR_DEVICE_STATE_RESOLVING;
    } else {
        // No interface was chosen, so slot 0 is resolved with interface index 0, which the
        // interface loop above treats as no choice.
        last_error = dr_device_addresses_resolve_address_at_index(device->addresses, 0, 0);
        if (last_error == AUD_SUCCESS) {
            usable = true;
            device->state = DR_DEVICE_STATE_RESOLVING;
        }
    }
    // Nothing can lead to the device, so it is taken back out of the registry. The caller gets the
    // last resolve error, or NOTFOUND when no slot was even tried, for example when every address
    // was 0.
    if (!usable) {
        dr_devices_on_device_deleting(devices, device);
        FreeDevice(device);
        return last_error != AUD_SUCCESS ? last_error : AUD_ERR_NOTFOUND;
    }
    *out = device;
    aud_log(Log(device), AUD_LOGLEVEL_DEBUG, "%s: finished\n", __func__);
    return AUD_SUCCESS;
}

// The config lives on the stack with no slots enabled, so this takes the default resolve by name.
aud_error_t dr_device_open_remote(dr_devices_t *devices, const char *name, dr_device_t **device)
{
    dr_device_open_config_t config;
    dr_device_open_config_init(&config, name);
    return dr_device_open_with_config(devices, &config, device);
}

aud_error_t dr_device_open_remote_on_interface(dr_devices_t *devices, const char *name, unsigned index,
                                               dr_device_t **device)
{
    return dr_device_open_remote_on_interfaces(devices, name, 1, &index, device);
}

aud_error_t dr_device_open_remote_on_interfaces(dr_devices_t *devices, const char *name, unsigned count,
                                                const unsigned *indexes, dr_device_t **device)
{
    return dr_device_open_remote_on_interfaces_extended(devices, name, count, indexes, 0xFFFFFFFFu, device);
}

// Bit i of mask decides whether indexes[i] is used, and a chosen index keeps its position as the
// slot. With mask 2 and indexes {3, 5}, slot 1 gets interface 5 and slot 0 stays empty.
aud_error_t dr_device_open_remote_on_interfaces_extended(dr_devices_t *devices, const char *name, unsigned count,
                                                         const unsigned *indexes, uint32_t mask,
                                                         dr_device_t **device)
{
    if (!indexes || count > DR_DEVICE_MAX_INTERFACES)
        return AUD_ERR_INVALIDPARAMETER;
    dr_device_open_config_t config;
    dr_device_open_config_init(&config, name);
    bool chosen = false;
    for (unsigned i = 0; i < count; ++i) {
        if (!(mask & (1u << i)))
            continue;
        dr_device_open_config_enable_interface_by_index(&config, i, indexes[i]);
        chosen = chosen || indexes[i] != 0;
    }
    // Without this check a named device with no chosen interface would fall through to the default
    // resolve in dr_device_open_with_config, on an interface the caller did not ask for. An index
    // of 0 does not count as a choice.
    if (!chosen)
        return AUD_ERR_INVALIDPARAMETER;
    return dr_device_open_with_config(devices, &config, device);
}

aud_error_t dr_device_open_addresses(dr_devices_t *devices, unsigned count, const uint32_t *addresses,
                                     dr_device_t **device)
{
    return dr_device_open_addresses_ports(devices, count, addresses, nullptr, device);
}

// A null ports array means the default port for every slot. The config has no name, so a count of
// 0 or addresses that are all 0 are refused as an invalid parameter by dr_device_open_with_config.
aud_error_t dr_device_open_addresses_ports(dr_devices_t *devices, unsigned count, const uint32_t *addresses,
                                           const uint16_t *ports, dr_device_t **device)
{
    if (!addresses || count > DR_DEVICE_MAX_INTERFACES)
        return AUD_ERR_INVALIDPARAMETER;
    dr_device_open_config_t config;
    dr_device_open_config_init(&config, nullptr);
    for (unsigned i = 0; i < count; ++i)
        dr_device_open_config_enable_address(&config, i, addresses[i], ports ? ports[i] : 0);
    return dr_device_open_with_config(devices, &config, device);
}

aud_error_t dr_device_open_local(dr_devices_t *devices, dr_device_t **device)
{
    return dr_device_open_path(devices, nullptr, 0, device);
}

// Connects over a Unix socket; a null or empty path selects the default ARCP socket path, and
// request_version 0 the highest version. dr_device_open_local relies on both defaults.
aud_error_t dr_device_open_path(dr_devices_t *devices, const char *path, uint16_t request_version,
                                dr_device_t **device)
{
    aud_sockaddr_t address;
    const aud_error_t result = aud_sockaddr_init_unix(&address, path && path[0] ? path : k_arcp_default_socket_path);
    if (result != AUD_SUCCESS)
        return result;
    return OpenLocal(devices, &address, request_version, device);
}

// Reaches the local device over IPv4 loopback instead of the Unix socket, with port 0 meaning the
// default. The device counts as local either way.
aud_error_t dr_device_open_local_extended(dr_devices_t *devices, uint16_t port, uint16_t request_version,
                                          dr_device_t **device)
{
    aud_sockaddr_t address;
    const aud_error_t result =
        aud_sockaddr_init(&address, AUD_AF_INET, "127.0.0.1", port ? port : k_arcp_default_port);
    if (result != AUD_SUCCESS)
        return result;
    return OpenLocal(devices, &address, request_version, device);
}

// Always refuses; dr_device_open_local_extended is the call that takes a port.
aud_error_t dr_device_open_local_on_port(void)
{
    return AUD_ERR_NOTSUPPORTED;
}

// ---- Closing and names ---------------------------------------------------------------

void dr_device_close(dr_device_t *device)
{
    // Closing null does nothing. Otherwise the device and all it owns are gone on return,
    // including name strings and address sets handed out by the getters.
    if (!device)
        return;
    aud_log(Log(device), AUD_LOGLEVEL_DEBUG, "%s: starting, device '%s'\n", __func__,
            dr_device_get_name(device) ? dr_device_get_name(device) : "");
    // The log is fetched now because the last message is written after the device has been freed.
    aud_log_t *log = Log(device);
    // The registry lets go first, while the device is still whole; then the components go, and the
    // address set and the struct last.
    dr_devices_on_device_deleting(device->devices, device);
    dr_device_free_components(device);
    FreeDevice(device);
    aud_log(log, AUD_LOGLEVEL_DEBUG, "%s: finished\n", __func__);
}

// A local device has just its actual name. A remote one gives the advertised name, then the actual
// name, then the name it was opened with. One opened by address can have none of these yet, so
// callers must expect null.
const char *dr_device_get_name(const dr_device_t *device)
{
    if (device->local)
        return NonEmpty(device->actual_name);
    if (device->advertised_name[0])
        return device->advertised_name;
    if (device->actual_name[0])
        return device->actual_name;
    return NonEmpty(device->connect_name);
}

const char *dr_device_get_actual_name(const dr_device_t *device)
{
    return NonEmpty(device->actual_name);
}

// Falls back to the actual name, and unlike dr_device_get_name it never gives the connect name.
const char *dr_device_get_advertised_name(const dr_device_t *device)
{
    return device->advertised_name[0] ? device->advertised_name : NonEmpty(device->actual_name);
}

const char *dr_device_get_connect_name(const dr_device_t *device)
{
    return NonEmpty(device->connect_name);
}

const char *dr_device_get_default_name(const dr_device_t *device)
{
    return NonEmpty(device->default_name);
}

// ---- State and versions --------------------------------------------------------------

dr_device_state_t dr_device_get_state(const dr_device_t *device)
{
    return device->state;
}

// Moves to a new state and reports it. Setting the current state again returns at once, so a
// different error or action passed with it is not recorded.
void dr_device_set_state(dr_device_t *device, dr_device_state_t state, aud_error_t error, const char *action)
{
    if (state == device->state)
        return;
    const char *name = dr_device_get_name(device);
    aud_log(Log(device), AUD_LOGLEVEL_DEBUG, "%s(%s): Setting state to %s (was %s)\n", __func__, name ? name : "",
            dr_device_state_to_string(state), dr_device_state_to_string(device->state));
    // State, error and action are all stored before the change is fired, so a callback reads a
    // matching set. A null action clears the text of an earlier error.
    device->state = state;
    device->error_state_error = error;
    snprintf(device->error_state_action, sizeof device->error_state_action, "%s", action ? action : "");
    dr_device_fire_changes(device, DR_DEVICE_CHANGE_STATE);
}

// AUD_SUCCESS here does not rule out the ERROR state: dr_device_reset enters it with that value
// and explains itself through the action text.
aud_error_t dr_device_get_error_state_error(const dr_device_t *device)
{
    return device->error_state_error;
}

const char *dr_device_get_error_state_action(const dr_device_t *device)
{
    return NonEmpty(device->error_state_action);
}

// The lower of the device's version and the highest one this code speaks. Packets are stamped with
// it and feature checks use it, so both sides must support a feature.
uint16_t dr_device_get_request_version(const dr_device_t *device)
{
    return device->protocol_version < DR_DEVICE_REQUEST_VERSION_MAX ? device->protocol_version
                                                                    : uint16_t(DR_DEVICE_REQUEST_VERSION_MAX);
}

aud_error_t dr_device_get_protocol_version(const dr_device_t *device, dr_device_version_t *version)
{
    if (!version)
        return AUD_ERR_INVALIDPARAMETER;
    // Relies on the order of the state enumerators: those below RESOLVED have no version to
    // report.
    if (device->state < DR_DEVICE_STATE_RESOLVED)
        return AUD_ERR_INVALIDSTATE;
    // The top four bits are the major number, the next four the minor and the low byte the patch:
    // 0x2714 gives 2, 7 and 20.
    version->major = uint8_t(device->protocol_version >> 12);
    version->minor = uint8_t((device->protocol_version >> 8) & 0xF);
    version->patch = uint16_t(device->protocol_version & 0xFF);
    return AUD_SUCCESS;
}

aud_error_t dr_device_get_apec_version(const dr_device_t *device, uint32_t *version)
{
    if (!version)
        return AUD_ERR_INVALIDPARAMETER;
    if (device->state < DR_DEVICE_STATE_RESOLVED)
        return AUD_ERR_INVALIDSTATE;
    *version = (uint32_t(device->router_version.major) << 24) | (uint32_t(device->router_version.minor) << 16) |
               device->router_version.patch;
    return AUD_SUCCESS;
}

aud_bool_t dr_device_supports_rx_templates(const dr_device_t *device)
{
    // 0x2700 is version 2.7.0 in the layout that dr_device_get_protocol_version unpacks.
    return dr_device_get_request_version(device) >= 0x2700;
}

aud_bool_t dr_device_is_safe_mode(const dr_device_t *device)
{
    return device->safe_mode != 0;
}

// ---- Caller links --------------------------------------------------------------------

void dr_device_set_context(dr_device_t *device, void *context)
{
    device->context = context;
}

void *dr_device_get_context(const dr_device_t *device)
{
    return device->context;
}

// There is one callback per device; setting another replaces it, and null turns reporting off.
// Changes that occur meanwhile are not kept for a later callback.
void dr_device_set_changed_callback(dr_device_t *device, dr_device_changed_fn *callback)
{
    device->changed = callback;
}

dr_device_changed_fn *dr_device_get_changed_callback(const dr_device_t *device)
{
    return device->changed;
}

dr_devices_t *dr_device_get_devices(const dr_device_t *device)
{
    return device->devices;
}

aud_env *dr_device_get_env(const dr_device_t *device)
{
    return device->env;
}

// The node is part of the device itself, so it must be out of any list before the device is freed.
aud_list_node_t *dr_device_get_list_node(dr_device_t *device)
{
    return &device->node;
}

aud_bool_t dr_device_is_local(const dr_device_t *device)
{
    return device->local;
}

// The same flag as dr_device_is_local, set for Unix socket and loopback opens alike.
aud_bool_t dr_device_is_local_connection(const dr_device_t *device)
{
    return device->local;
}

// ---- Addresses and sockets -----------------------------------------------------------

namespace {

// The public address form holds IPv4 only. An empty slot or a Unix socket address comes out as
// host 0 and port 0, so a device opened through a socket path reports zeros.
void FillAddress(const dr_device_t *device, unsigned index, dr_device_address_t *out)
{
    const aud_sockaddr_t *address = dr_device_addresses_address_at_index(device->addresses, index);
    if (address && address->sa.family == AUD_AF_INET) {
        out->host = address->in.addr;
        out->port = aud_sockaddr_port(address);
    } else {
        out->host = 0;
        out->port = 0;
    }
}

} // namespace

// Reports slot 0 alone; a device reached just through slot 1 gives zeros here, and
// dr_device_get_addresses shows the rest.
aud_error_t dr_device_get_address(const dr_device_t *device, dr_device_address_t *address)
{
    if (!device || !address)
        return AUD_ERR_INVALIDPARAMETER;
    if (device->state < DR_DEVICE_STATE_RESOLVED)
        return AUD_ERR_INVALIDSTATE;
    FillAddress(device, 0, address);
    return AUD_SUCCESS;
}

// count is the array's capacity on entry and the device's slot count on return. With room for 1 on
// a device with two slots, one entry is written and count becomes 2. A null array just asks for
// the count. There is no state check, so unresolved slots read as zeros.
aud_error_t dr_device_get_addresses(const dr_device_t *device, unsigned *count, dr_device_address_t *addresses)
{
    if (!device || !count)
        return AUD_ERR_INVALIDPARAMETER;
    const unsigned slots = dr_device_addresses_num_addresses(device->addresses);
    if (addresses) {
        for (unsigned i = 0; i < *count && i < slots; ++i)
            FillAddress(device, i, &addresses[i]);
    }
    *count = slots;
    return AUD_SUCCESS;
}

dr_device_addresses_t *dr_device_get_sockaddrs(dr_device_t *device)
{
    return device->addresses;
}

aud_error_t dr_device_get_sockets(dr_device_t *device, dante_sockets_t *sockets)
{
    dr_device_addresses_get_sockets(device->addresses, sockets);
    return AUD_SUCCESS;
}

aud_error_t dr_device_process_sockets(dr_device_t *device, dante_sockets_t *ready)
{
    // The batch lets an address change and the state change it causes reach the callback as one
    // call.
    OpenBatch(device);
    int changed = 0;
    const aud_error_t result = dr_device_addresses_process_sockets(device->addresses, ready, &changed);
    if (changed) {
        dr_device_fire_changes(device, DR_DEVICE_CHANGE_ADDRESSES);
        // Only a device still RESOLVING moves on, and one valid address is enough. Later address
        // changes are reported but leave the state alone.
        if (device->state == DR_DEVICE_STATE_RESOLVING &&
            dr_device_addresses_num_valid_addresses(device->addresses) > 0)
            dr_device_set_state(device, DR_DEVICE_STATE_RESOLVED, AUD_SUCCESS, nullptr);
    }
    CloseBatch(device);
    return result;
}

// Every change report passes through here. Inside a batch the bits are merged and delivered by
// CloseBatch; outside one, the callback runs before this returns.
void dr_device_fire_changes(dr_device_t *device, uint32_t changes)
{
    if (device->batching) {
        device->pending_changes |= changes;
        return;
    }
    if (device->changed)
        device->changed(device, changes);
}

// ---- Requests ------------------------------------------------------------------------

void dr_device_init_packet(dr_device_t *device, dgcp_packet_buf *packet, uint16_t opcode)
{
    // Writes the header for the capped version, so it comes before any body is added to the
    // packet.
    dgcp_init(packet->packet, dr_device_get_request_version(device), 0, opcode);
}

aud_bool_t dr_device_is_request_active(dr_device_t *device, dr_request_id_t request)
{
    return dr_devices_is_request_active(device->devices, request);
}

aud_error_t dr_device_cancel_request(dr_device_t *device, dr_request_id_t request)
{
    return dr_devices_cancel_request(device->devices, request);
}

// Sends a request with no body. The request id is handed out on success alone, and out may be null
// when the caller does not want it.
aud_error_t dr_device_ping(dr_device_t *device, dr_device_response_fn *callback, dr_request_id_t *out)
{
    const char *name = dr_device_get_name(device);
    aud_log(Log(device), AUD_LOGLEVEL_DEBUG, "%s: pinging device '%s'\n", __func__, name ? name : "");
    dr_request_id_t request = nullptr;
    aud_error_t result = dr_devices_allocate_request(device->devices, device, callback, &request);
    if (result != AUD_SUCCESS)
        return result;
    dgcp_packet_buf *packet = dr_devices_get_request_packet(device->devices, request);
    dr_device_init_packet(device, packet, ARCP_OP_PING);
    result = dr_devices_send_message(device->devices, request, packet, device->addresses);
    if (result != AUD_SUCCESS) {
        // An unsent request would get no answer, so it is given back here instead of staying
        // active.
        dr_devices_cancel_request(device->devices, request);
        return result;
    }
    if (out)
        *out = request;
    return AUD_SUCCESS;
}

// Sends the clear without registering a request, so there is no callback and no answer to wait
// for; a successful result means just that the message was sent.
aud_error_t dr_device_reset(dr_device_t *device)
{
    const char *name = dr_device_get_name(device);
    aud_log(Log(device), AUD_LOGLEVEL_DEBUG, "%s: resetting device '%s'\n", __func__, name ? name : "");
    // With no request to lend a packet buffer, the message is built in zeroed stack storage that
    // the buffer descriptor points to.
    struct
    {
        dgcp_packet_buf buf;
        uint8_t message[DGCP_HEADER_SIZE + 6];
    } packet = {};
    packet.buf.size = sizeof packet.message;
    packet.buf.packet = packet.message;
    dr_device_init_packet(device, &packet.buf, ARCP_OP_CONFIG_CLEAR);
    const aud_error_t result = dr_devices_send_message(device->devices, nullptr, &packet.buf, device->addresses);
    // The device is put in the ERROR state locally, without waiting for a reply. If sending fails,
    // the state stays as it was.
    if (result == AUD_SUCCESS)
        dr_device_set_state(device, DR_DEVICE_STATE_ERROR, AUD_SUCCESS, "Device was reset");
    return result;
}

// The common path for requests: reserve, write the header, let body append the rest, send. An
// empty body function means a header-only message. Any failure cancels the request and leaves *out
// untouched.
aud_error_t dr_device_send_request(dr_device_t *device, dr_device_response_fn *callback, dr_request_id_t *out,
                                   uint16_t opcode, const std::function<bool(dgcp_packet_buf *)> &body, uint32_t code)
{
    dr_request_id_t request = nullptr;
    aud_error_t result = dr_devices_allocate_request(device->devices, device, callback, &request);
    if (result != AUD_SUCCESS)
        return result;
    // Attached before sending, so the code is already in place when the response is handled.
    dr_devices_set_request_code(device->devices, request, code);
    dgcp_packet_buf *packet = dr_devices_get_request_packet(device->devices, request);
    dr_device_init_packet(device, packet, opcode);
    // A body that returns false did not fit the packet, and nothing has been sent at that point.
    if (body && !body(packet)) {
        dr_devices_cancel_request(device->devices, request);
        return AUD_ERR_NOBUFS;
    }
    result = dr_devices_send_message(device->devices, request, packet, device->addresses);
    if (result != AUD_SUCCESS) {
        dr_devices_cancel_request(device->devices, request);
        return result;
    }
    if (out)
        *out = request;
    return AUD_SUCCESS;
}

// Reuses a live request for another message, so its id stays the same across several exchanges.
// Unlike dr_device_send_request, a failure does not cancel the request; the caller still has to
// complete or cancel it.
aud_error_t dr_device_resend(dr_device_t *device, dr_request_id_t request, uint16_t opcode,
                             const std::function<bool(dgcp_packet_buf *)> &body)
{
    dgcp_packet_buf *packet = dr_devices_get_request_packet(device->devices, request);
    dr_device_init_packet(device, packet, opcode);
    if (body && !body(packet))
        return AUD_ERR_NOBUFS;
    return dr_devices_send_message(device->devices, request, packet, device->addresses);
}

// ---- Responses -----------------------------------------------------------------------

namespace {

// Routes an accepted response by opcode. A listed opcode leaves finishing the request to its
// handler, since nothing here completes it after the call.
void dr_device_dispatch_response(dr_device_t *device, const dr_device_response_t *response)
{
    switch (response->opcode) {
    case ARCP_OP_NODE_QUERY:
        dr_device_handle_capabilities(device, response);
        return;
    case ARCP_OP_NAMES_QUERY:
    case ARCP_OP_IDENTITY_QUERY:
        dr_device_handle_router_identity(device, response);
        return;
    case ARCP_OP_PROPERTY_AVAIL:
        dr_device_handle_property_availability(device, response);
        return;
    case ARCP_OP_TX_CHANNEL_QUERY:
        dr_device_handle_txchannel_query(device, response);
        return;
    // The reply to setting the level goes to the same handler as the query's, as do the paired
    // enable, flag and lockdown opcodes below.
    case ARCP_OP_TX_REFLEVEL_QUERY:
    case ARCP_OP_TX_REFLEVEL_SET:
        dr_device_handle_txchannel_reflevel(device, response);
        return;
    case ARCP_OP_RX_CHANNEL_QUERY:
        dr_device_handle_rxchannel_query(device, response);
        return;
    case ARCP_OP_PROPERTY_QUERY:
        dr_device_handle_properties_query(device, response);
        return;
    case ARCP_OP_RX_UNICAST_PORTS_QUERY:
        dr_device_handle_unicast_port_range(device, response);
        return;
    case ARCP_OP_TX_FLOW_QUERY:
        dr_device_handle_txflow_query(device, response);
        return;
    case ARCP_OP_RX_FLOW_QUERY:
        dr_device_handle_rxflow_query(device, response);
        return;
    case ARCP_OP_TX_LABEL_QUERY:
        dr_device_handle_txlabel_query(device, response);
        return;
    case ARCP_OP_TX_FLOW_SET:
        dr_device_handle_txflow_configure(device, response);
        return;
    case ARCP_OP_DEVICE_REFRESH:
        dr_device_handle_mark_all_stale(device, response);
        return;
    case ARCP_OP_TX_CHANNEL_ENABLE:
    case ARCP_OP_TX_CHANNEL_DISABLE:
    case ARCP_OP_TX_CHANNEL_FLAG_SET:
    case ARCP_OP_TX_CHANNEL_FLAG_CLEAR:
        dr_device_handle_txchannel_flags(device, response);
        return;
    case ARCP_OP_RX_FLOW_ERROR_FLAGS:
        dr_device_handle_rxflow_error_flags(device, response);
        return;
    case ARCP_OP_RX_FLOW_ERROR_FIELD_0:
    case ARCP_OP_RX_FLOW_ERROR_FIELD_1:
    case ARCP_OP_RX_FLOW_ERROR_FIELD_2:
    case ARCP_OP_RX_FLOW_ERROR_FIELD_3:
    case ARCP_OP_RX_FLOW_ERROR_FIELD_4:
        dr_device_handle_rxflow_error_fields(device, response);
        return;
    case ARCP_OP_LOCKDOWN_ON:
    case ARCP_OP_LOCKDOWN_OFF:
        dr_device_handle_lockdown(device, response);
        return;
    case ARCP_OP_RX_SUBSCRIBE:
        dr_device_handle_rxchannel_subscribe(device, response);
        return;
    case ARCP_OP_RX_CHANNEL_RENAME:
        dr_device_handle_rxchannel_relabel(device, response);
        return;
    case ARCP_OP_TX_LABEL_SET:
        dr_device_handle_txlabel_configure(device, response);
        return;
    case ARCP_OP_PROPERTY_SET:
        dr_device_handle_properties_set(device, response);
        return;
    case ARCP_OP_RX_FLOW_SET:
        dr_device_handle_rxflow_configure(device, response);
        return;
    case ARCP_OP_RX_TEMPLATE_QUERY:
        dr_device_handle_rxtemplate_query(device, response);
        return;
    case ARCP_OP_RX_TEMPLATE_SET:
        dr_device_handle_rxtemplate_configure(device, response);
        return;
    default:
        // Opcodes with nothing to fold in, such as a ping, end here: the answer itself is the
        // result.
        dr_devices_complete_request(device->devices, response->request, AUD_SUCCESS);
        return;
    }
}

// These three handlers also serve successful responses, so they must look at the status
// themselves. Any other opcode, including IDENTITY_QUERY, is completed with the translated error.
void dr_device_dispatch_error_response(dr_device_t *device, const dr_device_response_t *response)
{
    switch (response->opcode) {
    case ARCP_OP_NAMES_QUERY:
        dr_device_handle_router_identity(device, response);
        return;
    case ARCP_OP_PROPERTY_QUERY:
        dr_device_handle_properties_query(device, response);
        return;
    case ARCP_OP_RX_UNICAST_PORTS_QUERY:
        dr_device_handle_unicast_port_range(device, response);
        return;
    default:
        dr_devices_complete_request(device->devices, response->request,
                                    dgcp_status_to_aud_error(response->status_code));
        return;
    }
}

} // namespace

void dr_device_handle_response(dr_device_t *device, dr_request_id_t request, const aud_sockaddr_t *source,
                               const uint8_t *message)
{
    // The registry hands over only responses from one of the device's own addresses;
    // this second look keeps the rule when the device is driven directly.
    if (!dr_device_addresses_contains(device->addresses, source)) {
        // The message is dropped, and the request is neither completed nor cancelled by it.
        aud_log(Log(device), AUD_LOGLEVEL_ERROR, "%s: Message source port does not match any known addresses!\n",
                __func__);
        return;
    }
    // However many changes the handlers fire for this message, the callback hears of them once, at
    // CloseBatch. The early return above comes before the batch opens, so the two stay paired.
    OpenBatch(device);
    // The response lives on the stack and borrows the message, so a handler must copy whatever it
    // wants to keep.
    dr_device_response_t response;
    response.device = device;
    response.request = request;
    response.message = message;
    response.status = dgcp_status(message);
    // The low twelve bits are the code and the top four the class: 0x0601 has code 0x601 and class
    // 0.
    response.status_code = response.status & 0x0FFF;
    response.status_class = response.status & 0xF000;
    response.opcode = dgcp_opcode(message);
    const uint16_t status = response.status;
    if (response.status_code == DGCP_STATUS_SUCCESS || (status & DGCP_STATUS_WARNING_FLAG)) {
        // A response with the warning flag is treated as a success even when its code is not zero.
        dr_device_dispatch_response(device, &response);
    } else if (response.opcode == ARCP_OP_NODE_QUERY && (status == 0x000F || status == 0x0601) &&
               dgcp_size(message) == DGCP_HEADER_SIZE) {
        // A node query answered with one of these two statuses and a bare header still goes to the
        // capabilities handler. The tests below would otherwise complete it as a plain error.
        dr_device_handle_capabilities(device, &response);
    } else if ((status & 0x0F00) == 0 && ((status >> 4) & 0xFF) != 0x03) {
        // Codes up to 0xFF end here unless they lie in 0x30 to 0x3F: 0x0022 shifts to 0x02 and is
        // completed at once, while 0x0031 shifts to 0x03 and goes to the error handlers, as do
        // codes from 0x100 up. The class bits play no part.
        dr_devices_complete_request(device->devices, request, dgcp_status_to_aud_error(response.status_code));
    } else {
        dr_device_dispatch_error_response(device, &response);
    }
    CloseBatch(device);
}
