/*
 * Holds the interface configurations, options and state of a device, and converts them to and from
 * DGCP2 messages. The first half has null-tolerant accessors, comparisons and the rules for
 * building a configuration from the interfaces a host offers. The encoding half stores each
 * structure as an array of 16-bit words on the message heap, where a word is either a plain value
 * or the offset of another item. Info, options and state are read from offset 0, so their writers
 * must make that array the first allocation; nested records hand their offset back to the caller.
 * Stored counts are capped to the array size before use.
 */
#include "cmm.h"

#include "dante/platform_shared/aud_interface.h"
#include "dante/platform_shared/aud_string.h"
#include "dante/src/dgcp2/dgcp2_heap.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The address of a slot that has no interface; cmm_interface_is_configured compares against it.
const uint8_t kZeroMac[CMM_MAC_ADDRESS_SIZE] = {0, 0, 0, 0, 0, 0};

// The length limit keeps the comparison inside the field when a name fills it without a
// terminator.
bool same_name(const wchar_t *a, const wchar_t *b)
{
    return wcsncmp(a, b, CMM_INTERFACE_NAME_LENGTH) == 0;
}

// A terminated copy of a record's name, whatever the record held.
void terminated_name(const cmm_interface_t *iface, wchar_t (&name)[CMM_INTERFACE_NAME_LENGTH])
{
    // name is a reference to an array, so sizeof gives the size of the whole array and not that of
    // a pointer. The full field is copied and its last character is then given up for the
    // terminator.
    memcpy(name, iface->name, sizeof name);
    name[CMM_INTERFACE_NAME_LENGTH - 1] = 0;
}

// A terminated copy of a text field that may fill its whole field.
template <size_t N>
void copy_field(char (&target)[N], const char (&field)[N])
{
    // Looks at no more than N - 1 characters, which leaves room for the terminator. A field that
    // is full loses its last character.
    const size_t length = strnlen(field, N - 1);
    memcpy(target, field, length);
    target[length] = 0;
}

// Caps a count that came from a structure or a message before it is used as a loop bound: clamp(5,
// 2) gives 2 and clamp(1, 2) gives 1.
uint16_t clamp(uint16_t value, uint16_t limit)
{
    return value < limit ? value : limit;
}

// The record array at offset, with at least minimum elements (36 NODATA otherwise).
aud_error_t open_record(const dgcp2_message_t *message, uint16_t offset, uint16_t minimum,
                        dgcp2_heap_array_view_t *view)
{
    const aud_error_t result = dgcp2_heap_get_array16(message, offset, view);
    if (result != AUD_SUCCESS)
        return result;
    // A longer array than the minimum is accepted, and the readers leave the additional words
    // alone. A minimum of 0 lets a reader take short records and test num_words16 itself.
    return view->num_words16 < minimum ? AUD_ERR_NODATA : AUD_SUCCESS;
}

uint16_t element(const dgcp2_heap_array_view_t *view, uint16_t index)
{
    return dgcp2_heap_array_view_get16(view, index);
}

// Writes a record array of count elements; the caller stores the elements.
aud_error_t begin_record(dgcp2_message_t *message, uint16_t count, dgcp2_heap_array_t *handle)
{
    return dgcp2_heap_alloc_array16(message, count, handle);
}

void set_element(dgcp2_heap_array_t *handle, uint16_t index, uint16_t value)
{
    dgcp2_heap_array_set16(handle, index, value);
}

// Shared by the options and configuration logs. The caller passes a count already capped to its
// array and a prefix that is not null.
void log_interface_lines(aud_log_t *log, aud_loglevel_t level, uint16_t count, const cmm_interface_t *interfaces,
                         const char *prefix)
{
    for (uint16_t i = 0; i < count; ++i) {
        wchar_t name[CMM_INTERFACE_NAME_LENGTH];
        // The conversion to text needs a terminated name, which the stored field may not have.
        terminated_name(&interfaces[i], name);
        char text[1024];
        aud_wchar_print_to_ascii_or_hex(name, text, sizeof text);
        const uint8_t *mac = interfaces[i].mac_address;
        aud_log(log, level, "%sInterface %d: %s (%02x:%02x:%02x:%02x:%02x:%02x)\n", prefix, int(i), text, mac[0],
                mac[1], mac[2], mac[3], mac[4], mac[5]);
    }
}

} // namespace

// ---- interfaces ----

bool cmm_interface_equals(const cmm_interface_t *a, const cmm_interface_t *b)
{
    // Two null pointers count as equal and one null as different; the other equals functions
    // follow the same rule.
    if (!a || !b)
        return !a && !b;
    return memcmp(a->mac_address, b->mac_address, CMM_MAC_ADDRESS_SIZE) == 0 && same_name(a->name, b->name);
}

const wchar_t *cmm_interface_get_name(const cmm_interface_t *iface)
{
    return iface ? iface->name : nullptr;
}

const uint8_t *cmm_interface_get_mac_address(const cmm_interface_t *iface)
{
    return iface ? iface->mac_address : nullptr;
}

// A name or a nonzero MAC address is enough. The zeroed entry that cmm_config_add_null_interface
// makes has neither and so counts as not configured.
bool cmm_interface_is_configured(const cmm_interface_t *iface)
{
    if (!iface)
        return false;
    return iface->name[0] != 0 || memcmp(iface->mac_address, kZeroMac, CMM_MAC_ADDRESS_SIZE) != 0;
}

// ---- configurations ----

cmm_config_t *cmm_config_new(void)
{
    // calloc gives a configuration with no interfaces and zeroed slots, or null when memory runs
    // out. The caller owns it and releases it with cmm_config_delete.
    return static_cast<cmm_config_t *>(calloc(1, sizeof(cmm_config_t)));
}

void cmm_config_delete(cmm_config_t *config)
{
    free(config);
}

void cmm_config_reset(cmm_config_t *config)
{
    if (config)
        config->num_interfaces = 0;
}

uint16_t cmm_config_num_interfaces(const cmm_config_t *config)
{
    return config ? config->num_interfaces : 0;
}

// Appends the offered interface that has this MAC address. A missing argument or a full
// configuration gives AUD_ERR_INVALIDPARAMETER, and an address that is not offered gives
// AUD_ERR_INVALIDDATA. Adding one address twice succeeds here; cmm_config_validate is what rejects
// the pair.
aud_error_t cmm_config_add_interface(cmm_config_t *config, const cmm_options_t *options, const uint8_t *mac)
{
    if (!config || !options || !mac || config->num_interfaces >= CMM_MAX_CONFIG_INTERFACES)
        return AUD_ERR_INVALIDPARAMETER;
    const cmm_interface_t *offered = cmm_options_interface_with_mac_address(options, mac);
    if (!offered)
        return AUD_ERR_INVALIDDATA;
    // The whole offered record is copied, so the name comes along with the address and the entry
    // does not depend on options afterwards.
    config->interfaces[config->num_interfaces++] = *offered;
    return AUD_SUCCESS;
}

// Appends a zeroed entry that keeps a position free. Adding a null interface and then a real one
// puts the real one at index 1.
aud_error_t cmm_config_add_null_interface(cmm_config_t *config)
{
    if (!config || config->num_interfaces >= CMM_MAX_CONFIG_INTERFACES)
        return AUD_ERR_INVALIDPARAMETER;
    memset(&config->interfaces[config->num_interfaces++], 0, sizeof(cmm_interface_t));
    return AUD_SUCCESS;
}

const cmm_interface_t *cmm_config_interface_at_index(const cmm_config_t *config, uint16_t index)
{
    // The cap matters when num_interfaces is larger than the array: an index past the last slot
    // gives null even if it is below the stored count.
    if (!config || index >= clamp(config->num_interfaces, CMM_MAX_CONFIG_INTERFACES))
        return nullptr;
    return &config->interfaces[index];
}

// Returns a pointer into config, so it lasts no longer than the configuration does. The first
// match wins.
const cmm_interface_t *cmm_config_interface_with_mac_address(const cmm_config_t *config, const uint8_t *mac)
{
    if (!config || !mac)
        return nullptr;
    for (uint16_t i = 0; i < clamp(config->num_interfaces, CMM_MAX_CONFIG_INTERFACES); ++i) {
        if (memcmp(config->interfaces[i].mac_address, mac, CMM_MAC_ADDRESS_SIZE) == 0)
            return &config->interfaces[i];
    }
    return nullptr;
}

bool cmm_config_equals(const cmm_config_t *a, const cmm_config_t *b)
{
    if (!a || !b)
        return !a && !b;
    if (a->num_interfaces != b->num_interfaces)
        return false;
    for (int i = 0; i < CMM_MAX_CONFIG_INTERFACES; ++i) {
        if (!cmm_interface_equals(&a->interfaces[i], &b->interfaces[i]))
            return false;
    }
    return true;
}

// Accepts a configuration that is within the network limit, has no two equal entries, and has at
// least one configured interface that options offers with the same name and address. An empty
// configuration therefore fails.
bool cmm_config_validate(const cmm_config_t *config, const cmm_info_t *info, const cmm_options_t *options)
{
    if (!config || !options)
        return false;
    const uint16_t count = config->num_interfaces;
    // A null info gives a limit of 0, so any configuration with interfaces is refused without it.
    if (count > CMM_MAX_CONFIG_INTERFACES || count > cmm_info_max_dante_networks(info))
        return false;
    for (uint16_t i = 0; i < count; ++i) {
        // Compares each pair once by starting at i + 1. Two null interfaces are equal too, so a
        // configuration may hold at most one of them.
        for (uint16_t j = uint16_t(i + 1); j < count; ++j) {
            if (cmm_interface_equals(&config->interfaces[i], &config->interfaces[j]))
                return false;
        }
    }
    for (uint16_t i = 0; i < count; ++i) {
        const cmm_interface_t *iface = &config->interfaces[i];
        if (!cmm_interface_is_configured(iface))
            continue;
        // The lookup goes by address alone, so the full comparison after it also demands the same
        // name.
        const cmm_interface_t *offered = cmm_options_interface_with_mac_address(options, iface->mac_address);
        // One match is enough. With two entries, of which one is no longer offered, the other
        // still makes the configuration valid.
        if (offered && cmm_interface_equals(offered, iface))
            return true;
    }
    return false;
}

// ---- options ----

uint16_t cmm_options_num_interfaces(const cmm_options_t *options)
{
    return options ? options->num_interfaces : 0;
}

const cmm_interface_t *cmm_options_interface_at_index(const cmm_options_t *options, uint16_t index)
{
    if (!options || index >= clamp(options->num_interfaces, CMM_MAX_OPTIONS_INTERFACES))
        return nullptr;
    return &options->interfaces[index];
}

const cmm_interface_t *cmm_options_interface_with_name(const cmm_options_t *options, const wchar_t *name)
{
    if (!options || !name)
        return nullptr;
    for (uint16_t i = 0; i < clamp(options->num_interfaces, CMM_MAX_OPTIONS_INTERFACES); ++i) {
        if (same_name(options->interfaces[i].name, name))
            return &options->interfaces[i];
    }
    return nullptr;
}

// Also used by cmm_config_add_interface and cmm_config_validate to tie an address to what the host
// offers. If two entries share an address, the first is returned.
const cmm_interface_t *cmm_options_interface_with_mac_address(const cmm_options_t *options, const uint8_t *mac)
{
    if (!options || !mac)
        return nullptr;
    for (uint16_t i = 0; i < clamp(options->num_interfaces, CMM_MAX_OPTIONS_INTERFACES); ++i) {
        if (memcmp(options->interfaces[i].mac_address, mac, CMM_MAC_ADDRESS_SIZE) == 0)
            return &options->interfaces[i];
    }
    return nullptr;
}

// Entries are compared position by position, so the same interfaces in another order count as
// different. Slots beyond the count are ignored.
bool cmm_options_equals(const cmm_options_t *a, const cmm_options_t *b)
{
    if (!a || !b)
        return !a && !b;
    if (a->num_interfaces != b->num_interfaces)
        return false;
    for (uint16_t i = 0; i < clamp(a->num_interfaces, CMM_MAX_OPTIONS_INTERFACES); ++i) {
        if (!cmm_interface_equals(&a->interfaces[i], &b->interfaces[i]))
            return false;
    }
    return true;
}

// Rebuilds options from the host's current interfaces. Loopback interfaces and those without
// multicast are left out; Ethernet is taken, and wireless and other kinds only when
// include_other_kinds is set.
aud_error_t cmm_options_update_interfaces(cmm_options_t *options, bool include_other_kinds)
{
    if (!options)
        return AUD_ERR_INVALIDPARAMETER;
    // Cleared before the host is asked, so a failed listing leaves options empty instead of
    // holding the previous interfaces.
    memset(options, 0, sizeof *options);
    aud_interface_t *list = nullptr;
    size_t count = 0;
    const aud_error_t result = aud_interface_list(&list, &count);
    if (result != AUD_SUCCESS)
        return result;
    // Interfaces beyond the capacity of options are dropped without an error; the host's list
    // order decides which ones stay.
    for (size_t i = 0; i < count && options->num_interfaces < CMM_MAX_OPTIONS_INTERFACES; ++i) {
        const aud_interface_t &host = list[i];
        if (host.loopback || !host.multicast)
            continue;
        const bool wired = host.kind == AUD_INTERFACE_TYPE_ETHERNET;
        const bool other = host.kind == AUD_INTERFACE_TYPE_WIRELESS || host.kind == AUD_INTERFACE_TYPE_OTHER;
        // A kind that is none of the three named here is skipped even when include_other_kinds is
        // set.
        if (!wired && !(include_other_kinds && other))
            continue;
        cmm_interface_t *iface = &options->interfaces[options->num_interfaces++];
        aud_wcslcpy_from_str(iface->name, host.name, CMM_INTERFACE_NAME_LENGTH);
        memcpy(iface->mac_address, host.etheraddr, CMM_MAC_ADDRESS_SIZE);
    }
    // The list belongs to this function after a successful call. What options needs has been
    // copied out of it by now.
    aud_interface_list_free(list);
    return AUD_SUCCESS;
}

// ---- processes, information and state ----

const char *cmm_process_get_name(const cmm_process_t *process)
{
    return process ? process->name : nullptr;
}

int32_t cmm_process_get_id(const cmm_process_t *process)
{
    return process ? process->id : 0;
}

int32_t cmm_process_is_locking_configuration(const cmm_process_t *process)
{
    return process ? process->locking_configuration : 0;
}

bool cmm_process_equals(const cmm_process_t *a, const cmm_process_t *b)
{
    if (!a || !b)
        return !a && !b;
    return strncmp(a->name, b->name, CMM_PROCESS_NAME_LENGTH) == 0 && a->id == b->id
        && a->locking_configuration == b->locking_configuration;
}

// Leaves *version as it was when either pointer is null, so the caller should set it beforehand if
// it reads it regardless.
void cmm_info_get_version(const cmm_info_t *info, cmm_version_t *version)
{
    if (info && version)
        *version = info->version;
}

uint16_t cmm_info_max_dante_networks(const cmm_info_t *info)
{
    return info ? info->max_dante_networks : 0;
}

bool cmm_info_equals(const cmm_info_t *a, const cmm_info_t *b)
{
    if (!a || !b)
        return !a && !b;
    return a->version.major == b->version.major && a->version.minor == b->version.minor
        && a->version.build == b->version.build && a->max_dante_networks == b->max_dante_networks;
}

uint16_t cmm_state_get_system_status(const cmm_state_t *state)
{
    return state ? state->system_status : 0;
}

const char *cmm_state_get_dante_device_name(const cmm_state_t *state)
{
    return state ? state->dante_device_name : nullptr;
}

// Gives null while the status is unknown, so a caller does not take a zeroed configuration for a
// real one.
const cmm_config_t *cmm_state_get_current_config(const cmm_state_t *state)
{
    if (!state || state->system_status == CMM_SYSTEM_STATUS_UNKNOWN)
        return nullptr;
    return &state->current_config;
}

// Null unless a change is under way. It goes by the status and not by the contents of
// pending_config.
const cmm_config_t *cmm_state_get_pending_config(const cmm_state_t *state)
{
    if (!state || state->system_status != CMM_SYSTEM_STATUS_CHANGING)
        return nullptr;
    return &state->pending_config;
}

uint16_t cmm_state_num_processes(const cmm_state_t *state)
{
    return state ? state->num_processes : 0;
}

const cmm_process_t *cmm_state_process_at_index(const cmm_state_t *state, uint16_t index)
{
    if (!state || index >= clamp(state->num_processes, CMM_MAX_PROCESSES))
        return nullptr;
    return &state->processes[index];
}

bool cmm_state_equals(const cmm_state_t *a, const cmm_state_t *b)
{
    if (!a || !b)
        return !a && !b;
    if (a->system_status != b->system_status
        || strncmp(a->dante_device_name, b->dante_device_name, CMM_DANTE_DEVICE_NAME_LENGTH) != 0
        || !cmm_config_equals(&a->current_config, &b->current_config)
        || !cmm_config_equals(&a->pending_config, &b->pending_config) || a->num_processes != b->num_processes)
        return false;
    // Both counts are equal by this point, so capping one of them bounds both arrays.
    for (uint16_t i = 0; i < clamp(a->num_processes, CMM_MAX_PROCESSES); ++i) {
        if (!cmm_process_equals(&a->processes[i], &b->processes[i]))
            return false;
    }
    return true;
}

const char *cmm_system_status_to_string(uint16_t status)
{
    switch (status) {
    case CMM_SYSTEM_STATUS_UNKNOWN:
        return "Unknown";
    case CMM_SYSTEM_STATUS_READY:
        return "Ready";
    case CMM_SYSTEM_STATUS_CHANGING:
        return "Changing";
    case CMM_SYSTEM_STATUS_INVALID_CONFIG:
        return "Invalid Config";
    case CMM_SYSTEM_STATUS_OPTIONS_CHANGED:
        return "Options Changed";
    default:
        return "???";
    }
}

// ---- encoding ----

aud_error_t cmmp_write_process(dgcp2_message_t *message, const cmm_process_t *process, uint16_t *offset)
{
    if (!message || !process)
        return AUD_ERR_INVALIDPARAMETER;
    dgcp2_heap_array_t record;
    // The record holds three words: the offset of the name, the offset of the id and the locking
    // flag. It is allocated first and its words are filled in as each part gets an offset.
    aud_error_t result = begin_record(message, 3, &record);
    if (result != AUD_SUCCESS)
        return result;
    char name[CMM_PROCESS_NAME_LENGTH];
    copy_field(name, process->name);
    uint16_t part = 0;
    if ((result = dgcp2_heap_write_str(message, name, &part)) != AUD_SUCCESS)
        return result;
    set_element(&record, 0, part);
    // The signed id travels as an unsigned 32-bit value: -1 is written as 0xFFFFFFFF, and the
    // reader casts it back to -1.
    if ((result = dgcp2_heap_write_uint32(message, static_cast<uint32_t>(process->id), &part)) != AUD_SUCCESS)
        return result;
    set_element(&record, 1, part);
    set_element(&record, 2, process->locking_configuration ? 1 : 0);
    // The parent record stores this offset to refer to the process; a caller with no use for it
    // passes null.
    if (offset)
        *offset = record.offset;
    return AUD_SUCCESS;
}

// Accepts records of any length and leaves missing fields at zero: a two-word record gives a name
// and an id, with locking_configuration 0. An error can leave the process partly filled.
aud_error_t cmmp_read_process(const dgcp2_message_t *message, uint16_t offset, cmm_process_t *process)
{
    if (!process)
        return AUD_ERR_INVALIDPARAMETER;
    memset(process, 0, sizeof *process);
    dgcp2_heap_array_view_t record;
    aud_error_t result = open_record(message, offset, 0, &record);
    if (result != AUD_SUCCESS)
        return result;
    if (record.num_words16 > 0) {
        // The size of the name field goes in as the limit for the string.
        size_t size = sizeof process->name;
        if ((result = dgcp2_heap_read_str(message, element(&record, 0), process->name, &size)) != AUD_SUCCESS)
            return result;
    }
    if (record.num_words16 > 1) {
        uint32_t id = 0;
        if ((result = dgcp2_heap_read_uint32(message, element(&record, 1), &id)) != AUD_SUCCESS)
            return result;
        process->id = static_cast<int32_t>(id);
    }
    if (record.num_words16 > 2)
        process->locking_configuration = element(&record, 2) ? 1 : 0;
    return AUD_SUCCESS;
}

// Writes a list whose words are the offsets of the process records. A count of 0 needs no array
// and gives an empty list.
aud_error_t cmmp_write_processes(dgcp2_message_t *message, uint16_t count, const cmm_process_t *processes,
                                 uint16_t *offset)
{
    if (!message || (count && !processes))
        return AUD_ERR_INVALIDPARAMETER;
    dgcp2_heap_array_t list;
    aud_error_t result = begin_record(message, count, &list);
    if (result != AUD_SUCCESS)
        return result;
    for (uint16_t i = 0; i < count; ++i) {
        uint16_t part = 0;
        if ((result = cmmp_write_process(message, &processes[i], &part)) != AUD_SUCCESS)
            return result;
        // Ties the list to the record just written; the reader follows these offsets in the same
        // order.
        set_element(&list, i, part);
    }
    if (offset)
        *offset = list.offset;
    return AUD_SUCCESS;
}

// On entry *count is the capacity of processes, and on success it is the number in the message,
// which may be larger. With room for 4 and 6 in the list, 4 are stored and *count becomes 6, so
// callers cap it before using it as a length. A capacity of 0 with a null array just asks for the
// number.
aud_error_t cmmp_read_processes(const dgcp2_message_t *message, uint16_t offset, uint16_t *count,
                                cmm_process_t *processes)
{
    if (!count || (*count && !processes))
        return AUD_ERR_INVALIDPARAMETER;
    dgcp2_heap_array_view_t list;
    const aud_error_t result = open_record(message, offset, 0, &list);
    if (result != AUD_SUCCESS)
        return result;
    const uint16_t read = clamp(list.num_words16, *count);
    for (uint16_t i = 0; i < read; ++i) {
        const aud_error_t entry = cmmp_read_process(message, element(&list, i), &processes[i]);
        if (entry != AUD_SUCCESS)
            return entry;
    }
    *count = list.num_words16;
    return AUD_SUCCESS;
}

// The four words are the values themselves, so this record refers to nothing else on the heap.
// cmmp_read_info expects it at offset 0.
aud_error_t cmmp_write_info(dgcp2_message_t *message, const cmm_info_t *info)
{
    if (!message || !info)
        return AUD_ERR_INVALIDPARAMETER;
    dgcp2_heap_array_t record;
    const aud_error_t result = begin_record(message, 4, &record);
    if (result != AUD_SUCCESS)
        return result;
    set_element(&record, 0, info->version.major);
    set_element(&record, 1, info->version.minor);
    set_element(&record, 2, info->version.build);
    set_element(&record, 3, info->max_dante_networks);
    return AUD_SUCCESS;
}

aud_error_t cmmp_read_info(const dgcp2_message_t *message, cmm_info_t *info)
{
    if (!info)
        return AUD_ERR_INVALIDPARAMETER;
    memset(info, 0, sizeof *info);
    dgcp2_heap_array_view_t record;
    const aud_error_t result = open_record(message, 0, 4, &record);
    if (result != AUD_SUCCESS)
        return result;
    // Major and minor are one byte each but travel as 16-bit words, so only the low byte is kept:
    // 0x0102 is read as 2.
    info->version.major = static_cast<uint8_t>(element(&record, 0));
    info->version.minor = static_cast<uint8_t>(element(&record, 1));
    info->version.build = element(&record, 2);
    info->max_dante_networks = element(&record, 3);
    return AUD_SUCCESS;
}

// Writes a two-word record with the offsets of the name and of the MAC address.
aud_error_t cmmp_write_interface(dgcp2_message_t *message, const cmm_interface_t *iface, uint16_t *offset)
{
    if (!message || !iface)
        return AUD_ERR_INVALIDPARAMETER;
    dgcp2_heap_array_t record;
    aud_error_t result = begin_record(message, 2, &record);
    if (result != AUD_SUCCESS)
        return result;
    wchar_t name[CMM_INTERFACE_NAME_LENGTH];
    // The name is copied first because the string writer takes no length and the stored field may
    // lack a terminator.
    terminated_name(iface, name);
    uint16_t part = 0;
    if ((result = dgcp2_heap_write_wcs32(message, name, &part)) != AUD_SUCCESS)
        return result;
    set_element(&record, 0, part);
    if ((result = dgcp2_heap_write_fixed_raw(message, CMM_MAC_ADDRESS_SIZE, iface->mac_address, &part))
        != AUD_SUCCESS)
        return result;
    set_element(&record, 1, part);
    if (offset)
        *offset = record.offset;
    return AUD_SUCCESS;
}

// Mirrors cmmp_write_interface, but a record may be short. One that has just the name leaves the
// MAC address zero, and an empty one gives an interface that is not configured.
aud_error_t cmmp_read_interface(const dgcp2_message_t *message, uint16_t offset, cmm_interface_t *iface)
{
    if (!iface)
        return AUD_ERR_INVALIDPARAMETER;
    memset(iface, 0, sizeof *iface);
    dgcp2_heap_array_view_t record;
    aud_error_t result = open_record(message, offset, 0, &record);
    if (result != AUD_SUCCESS)
        return result;
    if (record.num_words16 > 0) {
        // This limit counts characters, not bytes, because the field is made of wchar_t; a sizeof
        // here would overstate the room.
        size_t count = CMM_INTERFACE_NAME_LENGTH;
        if ((result = dgcp2_heap_read_wcs32(message, element(&record, 0), iface->name, &count)) != AUD_SUCCESS)
            return result;
    }
    if (record.num_words16 > 1) {
        result = dgcp2_heap_read_fixed_raw(message, element(&record, 1), CMM_MAC_ADDRESS_SIZE, iface->mac_address);
        if (result != AUD_SUCCESS)
            return result;
    }
    return AUD_SUCCESS;
}

// Null interfaces are written like the others, as entries with an empty name and a zero address,
// so positions survive the transfer.
aud_error_t cmmp_write_interfaces(dgcp2_message_t *message, uint16_t count, const cmm_interface_t *interfaces,
                                  uint16_t *offset)
{
    if (!message || (count && !interfaces))
        return AUD_ERR_INVALIDPARAMETER;
    dgcp2_heap_array_t list;
    aud_error_t result = begin_record(message, count, &list);
    if (result != AUD_SUCCESS)
        return result;
    for (uint16_t i = 0; i < count; ++i) {
        uint16_t part = 0;
        if ((result = cmmp_write_interface(message, &interfaces[i], &part)) != AUD_SUCCESS)
            return result;
        set_element(&list, i, part);
    }
    if (offset)
        *offset = list.offset;
    return AUD_SUCCESS;
}

// Uses *count as cmmp_read_processes does: capacity on entry, number in the message on success. If
// one entry cannot be read, *count keeps the capacity and the entries before it stay stored.
aud_error_t cmmp_read_interfaces(const dgcp2_message_t *message, uint16_t offset, uint16_t *count,
                                 cmm_interface_t *interfaces)
{
    if (!count || (*count && !interfaces))
        return AUD_ERR_INVALIDPARAMETER;
    dgcp2_heap_array_view_t list;
    const aud_error_t result = open_record(message, offset, 0, &list);
    if (result != AUD_SUCCESS)
        return result;
    const uint16_t read = clamp(list.num_words16, *count);
    for (uint16_t i = 0; i < read; ++i) {
        const aud_error_t entry = cmmp_read_interface(message, element(&list, i), &interfaces[i]);
        if (entry != AUD_SUCCESS)
            return entry;
    }
    *count = list.num_words16;
    return AUD_SUCCESS;
}

aud_error_t cmmp_write_options(dgcp2_message_t *message, const cmm_options_t *options)
{
    if (!message || !options)
        return AUD_ERR_INVALIDPARAMETER;
    dgcp2_heap_array_t record;
    // The single word refers to the interface list. This record is allocated before the list
    // because cmmp_read_options starts from offset 0.
    aud_error_t result = begin_record(message, 1, &record);
    if (result != AUD_SUCCESS)
        return result;
    uint16_t part = 0;
    result = cmmp_write_interfaces(message, clamp(options->num_interfaces, CMM_MAX_OPTIONS_INTERFACES),
                                   options->interfaces, &part);
    if (result != AUD_SUCCESS)
        return result;
    set_element(&record, 0, part);
    return AUD_SUCCESS;
}

aud_error_t cmmp_read_options(const dgcp2_message_t *message, cmm_options_t *options)
{
    if (!options)
        return AUD_ERR_INVALIDPARAMETER;
    memset(options, 0, sizeof *options);
    dgcp2_heap_array_view_t record;
    aud_error_t result = open_record(message, 0, 1, &record);
    if (result != AUD_SUCCESS)
        return result;
    uint16_t count = CMM_MAX_OPTIONS_INTERFACES;
    result = cmmp_read_interfaces(message, element(&record, 0), &count, options->interfaces);
    if (result != AUD_SUCCESS)
        return result;
    // The reader may report more interfaces than were stored, so the count is capped to the slots
    // that were filled.
    options->num_interfaces = clamp(count, CMM_MAX_OPTIONS_INTERFACES);
    return AUD_SUCCESS;
}

// Writes a one-word record that refers to the interface list. version is that of the receiving
// side's protocol and decides how many interfaces may go into the list.
aud_error_t cmmp_write_config(dgcp2_message_t *message, const cmm_config_t *config, uint16_t *offset,
                              uint16_t version)
{
    if (!message || !config)
        return AUD_ERR_INVALIDPARAMETER;
    dgcp2_heap_array_t record;
    aud_error_t result = begin_record(message, 1, &record);
    if (result != AUD_SUCCESS)
        return result;
    uint16_t count = clamp(config->num_interfaces, CMM_MAX_CONFIG_INTERFACES);
    // Up to this version a configuration carries one interface, so further entries are left out:
    // with two configured, only the first is written.
    if (version <= CMMP_VERSION_SINGLE_INTERFACE)
        count = clamp(count, 1);
    uint16_t part = 0;
    if ((result = cmmp_write_interfaces(message, count, config->interfaces, &part)) != AUD_SUCCESS)
        return result;
    set_element(&record, 0, part);
    if (offset)
        *offset = record.offset;
    return AUD_SUCCESS;
}

// Requires the word that refers to the interface list, and clears config before anything else, so
// a failed read does not leave earlier entries behind.
aud_error_t cmmp_read_config(const dgcp2_message_t *message, uint16_t offset, cmm_config_t *config)
{
    if (!config)
        return AUD_ERR_INVALIDPARAMETER;
    memset(config, 0, sizeof *config);
    dgcp2_heap_array_view_t record;
    aud_error_t result = open_record(message, offset, 1, &record);
    if (result != AUD_SUCCESS)
        return result;
    uint16_t count = CMM_MAX_CONFIG_INTERFACES;
    result = cmmp_read_interfaces(message, element(&record, 0), &count, config->interfaces);
    if (result != AUD_SUCCESS)
        return result;
    config->num_interfaces = clamp(count, CMM_MAX_CONFIG_INTERFACES);
    return AUD_SUCCESS;
}

// Writes three words: the flags, the offset of the configuration and the lock value. The flags say
// which of the other two count.
aud_error_t cmmp_write_system_config(dgcp2_message_t *message, const cmm_system_config_t *system_config,
                                     uint16_t *offset)
{
    if (!message || !system_config)
        return AUD_ERR_INVALIDPARAMETER;
    dgcp2_heap_array_t record;
    aud_error_t result = begin_record(message, 3, &record);
    if (result != AUD_SUCCESS)
        return result;
    set_element(&record, 0, system_config->flags);
    // Stays 0 when there is no configuration to send. The reader takes 0 as "none", which works
    // because a nested record does not sit at offset 0.
    uint16_t part = 0;
    if (AUD_FLAG_ISSET(system_config->flags, CMM_SYSTEM_CONFIG_FLAG_CONFIG) && system_config->config) {
        result = cmmp_write_config(message, system_config->config, &part, CMMP_VERSION);
        if (result != AUD_SUCCESS)
            return result;
    }
    set_element(&record, 1, part);
    uint16_t lock = 0;
    if (AUD_FLAG_ISSET(system_config->flags, CMM_SYSTEM_CONFIG_FLAG_LOCK)) {
        lock = system_config->lock ? 1 : 0;
        fprintf(stderr, "writing lock value %d\n", int(lock));
    }
    set_element(&record, 2, lock);
    if (offset)
        *offset = record.offset;
    return AUD_SUCCESS;
}

// system_config->config is also an input: it must point to storage if the message may carry a
// configuration. That storage is cleared before the record is opened.
aud_error_t cmmp_read_system_config(const dgcp2_message_t *message, uint16_t offset,
                                    cmm_system_config_t *system_config)
{
    if (!system_config)
        return AUD_ERR_INVALIDPARAMETER;
    system_config->flags = 0;
    system_config->lock = 0;
    if (system_config->config)
        memset(system_config->config, 0, sizeof *system_config->config);
    dgcp2_heap_array_view_t record;
    aud_error_t result = open_record(message, offset, 3, &record);
    if (result != AUD_SUCCESS)
        return result;
    system_config->flags = element(&record, 0);
    if (AUD_FLAG_ISSET(system_config->flags, CMM_SYSTEM_CONFIG_FLAG_CONFIG)) {
        const uint16_t part = element(&record, 1);
        if (part == 0) {
            // Reports that the flag was set without a configuration. The caller's pointer is
            // replaced here, so whoever owns the storage must keep another pointer to it.
            system_config->config = nullptr;
        } else {
            // The message has a configuration but the caller gave no place for it. The flags are
            // already set at this point.
            if (!system_config->config)
                return AUD_ERR_INVALIDPARAMETER;
            if ((result = cmmp_read_config(message, part, system_config->config)) != AUD_SUCCESS)
                return result;
        }
    }
    if (AUD_FLAG_ISSET(system_config->flags, CMM_SYSTEM_CONFIG_FLAG_LOCK))
        system_config->lock = element(&record, 2) ? 1 : 0;
    return AUD_SUCCESS;
}

// Writes five words: status, then the offsets of the device name, current configuration, pending
// configuration and process list. version is passed on to both configurations.
aud_error_t cmmp_write_state(dgcp2_message_t *message, const cmm_state_t *state, uint16_t version)
{
    if (!message || !state)
        return AUD_ERR_INVALIDPARAMETER;
    dgcp2_heap_array_t record;
    aud_error_t result = begin_record(message, 5, &record);
    if (result != AUD_SUCCESS)
        return result;
    set_element(&record, 0, state->system_status);
    char name[CMM_DANTE_DEVICE_NAME_LENGTH];
    copy_field(name, state->dante_device_name);
    uint16_t part = 0;
    if ((result = dgcp2_heap_write_str(message, name, &part)) != AUD_SUCCESS)
        return result;
    set_element(&record, 1, part);
    if ((result = cmmp_write_config(message, &state->current_config, &part, version)) != AUD_SUCCESS)
        return result;
    set_element(&record, 2, part);
    // part still holds the offset of the current configuration. Without this reset, a state that
    // is not changing would send that one as its pending configuration too.
    part = 0;
    if (state->system_status == CMM_SYSTEM_STATUS_CHANGING) {
        if ((result = cmmp_write_config(message, &state->pending_config, &part, version)) != AUD_SUCCESS)
            return result;
    }
    set_element(&record, 3, part);
    result = cmmp_write_processes(message, clamp(state->num_processes, CMM_MAX_PROCESSES), state->processes, &part);
    if (result != AUD_SUCCESS)
        return result;
    set_element(&record, 4, part);
    return AUD_SUCCESS;
}

aud_error_t cmmp_read_state(const dgcp2_message_t *message, cmm_state_t *state)
{
    if (!state)
        return AUD_ERR_INVALIDPARAMETER;
    memset(state, 0, sizeof *state);
    dgcp2_heap_array_view_t record;
    aud_error_t result = open_record(message, 0, 5, &record);
    if (result != AUD_SUCCESS)
        return result;
    state->system_status = element(&record, 0);
    size_t size = sizeof state->dante_device_name;
    if ((result = dgcp2_heap_read_str(message, element(&record, 1), state->dante_device_name, &size)) != AUD_SUCCESS)
        return result;
    if ((result = cmmp_read_config(message, element(&record, 2), &state->current_config)) != AUD_SUCCESS)
        return result;
    // Goes by the offset and not by the status: 0 means no pending configuration was written, and
    // pending_config stays zeroed.
    if (element(&record, 3) != 0) {
        if ((result = cmmp_read_config(message, element(&record, 3), &state->pending_config)) != AUD_SUCCESS)
            return result;
    }
    // Capacity on entry; afterwards it may be larger than the array, hence the cap when it is
    // stored.
    uint16_t count = CMM_MAX_PROCESSES;
    if ((result = cmmp_read_processes(message, element(&record, 4), &count, state->processes)) != AUD_SUCCESS)
        return result;
    state->num_processes = clamp(count, CMM_MAX_PROCESSES);
    return AUD_SUCCESS;
}

// Handles the status codes added by this protocol and leaves the rest to the general DGCP2 texts.
const char *cmmp_status_to_string(uint16_t status)
{
    switch (status) {
    case CMMP_SC_INVALID_API:
        return "Invalid API";
    case CMMP_SC_INVALID_DATA:
        return "Invalid Data";
    case CMMP_SC_INVALID_STATE:
        return "Invalid State";
    case CMMP_SC_SYSTEM_ERROR:
        return "System error";
    default:
        return dgcp2_status_to_string(status);
    }
}

// Invalid API and invalid data give the same error, so a caller that must tell them apart has to
// keep the status code.
aud_error_t cmmp_status_to_error(uint16_t status)
{
    switch (status) {
    case CMMP_SC_INVALID_API:
    case CMMP_SC_INVALID_DATA:
        return AUD_ERR_INVALIDDATA;
    case CMMP_SC_INVALID_STATE:
        return AUD_ERR_INVALIDSTATE;
    case CMMP_SC_SYSTEM_ERROR:
        return AUD_ERR_SYSTEM;
    default:
        return dgcp2_status_to_error(status);
    }
}

// ---- log texts ----

void cmm_log_options(aud_log_t *log, aud_loglevel_t level, const cmm_options_t *options, const char *prefix)
{
    if (!options)
        return;
    log_interface_lines(log, level, clamp(options->num_interfaces, CMM_MAX_OPTIONS_INTERFACES), options->interfaces,
                        prefix ? prefix : "");
}

void cmm_log_config(aud_log_t *log, aud_loglevel_t level, const cmm_config_t *config, const char *prefix)
{
    if (!config)
        return;
    log_interface_lines(log, level, clamp(config->num_interfaces, CMM_MAX_CONFIG_INTERFACES), config->interfaces,
                        prefix ? prefix : "");
}

void cmm_log_system_config(aud_log_t *log, aud_loglevel_t level, const cmm_system_config_t *system_config,
                           const char *prefix)
{
    if (!system_config)
        return;
    if (!prefix)
        prefix = "";
    char inner[256];
    // Indents the nested lines by two spaces. The text is cut at 255 characters, so a prefix of up
    // to 253 keeps both spaces.
    snprintf(inner, sizeof inner, "%s  ", prefix);
    if (AUD_FLAG_ISSET(system_config->flags, CMM_SYSTEM_CONFIG_FLAG_CONFIG)) {
        aud_log(log, level, "%sConfig:\n", prefix);
        // If the flag is set but the configuration is null, the heading stands alone, as
        // cmm_log_config returns without output.
        cmm_log_config(log, level, system_config->config, inner);
    }
    if (AUD_FLAG_ISSET(system_config->flags, CMM_SYSTEM_CONFIG_FLAG_LOCK))
        aud_log(log, level, "%sLock: %s\n", prefix, system_config->lock ? "true" : "false");
}

// Reads the fields directly and not through the accessors, so both configurations get a heading
// whatever the status is. A configuration without interfaces shows nothing under its heading.
void cmm_log_state(aud_log_t *log, aud_loglevel_t level, const cmm_state_t *state, const char *prefix)
{
    if (!state)
        return;
    if (!prefix)
        prefix = "";
    char inner[256];
    snprintf(inner, sizeof inner, "%s  ", prefix);
    char name[CMM_DANTE_DEVICE_NAME_LENGTH];
    // Copied so that a name filling its whole field is terminated before it reaches %s; the
    // process names below get the same treatment.
    copy_field(name, state->dante_device_name);
    aud_log(log, level, "%sSystem status: %s\n", prefix, cmm_system_status_to_string(state->system_status));
    aud_log(log, level, "%sDevice Name: %s\n", prefix, name);
    aud_log(log, level, "%sCurrent config:\n", prefix);
    cmm_log_config(log, level, &state->current_config, inner);
    aud_log(log, level, "%sPending config:\n", prefix);
    cmm_log_config(log, level, &state->pending_config, inner);
    aud_log(log, level, "%sProcesses:\n", prefix);
    for (uint16_t i = 0; i < clamp(state->num_processes, CMM_MAX_PROCESSES); ++i) {
        const cmm_process_t &process = state->processes[i];
        char process_name[CMM_PROCESS_NAME_LENGTH];
        copy_field(process_name, process.name);
        aud_log(log, level, "%s  %d: %s %d %s\n", prefix, int(i), process_name, int(process.id),
                process.locking_configuration ? "true" : "false");
    }
}
