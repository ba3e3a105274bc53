// The browse tree: devices ordered by name without regard to case, each with its
// channels ordered by id, each channel with its labels ordered by name. One advert
// type on one network sets one bit on one node; a node lives while a bit or a
// child keeps it. Arrays hold pointers, so a node stays where it is while its
// siblings come and go.

#include "dante/src/discovery/db_browse_private.h"

#include "dante/platform_shared/aud_string.h"

#include <cstdlib>
#include <cstring>

namespace {

// Starting room, not limits: Grow doubles it when full. The device array is made with the tree, a
// label array with its channel, and a channel array up front only in trees that browse media
// channels.
constexpr uint32_t kInitialDevices = 8;
constexpr uint32_t kInitialChannels = 2;
constexpr uint32_t kInitialLabels = 1;

// Defines the order of the device array, so insertion and search must both use it. Only A to Z are
// folded, independent of locale, and bytes compare as unsigned, which puts those above 127 after
// ASCII. "Stage" against "stage2" is equal up to the end of the first, where 0 is below '2',
// giving -1.
int CompareNoCase(const char *a, const char *b)
{
    for (;; ++a, ++b) {
        unsigned char ca = static_cast<unsigned char>(*a);
        unsigned char cb = static_cast<unsigned char>(*b);
        if (ca >= 'A' && ca <= 'Z')
            ca = static_cast<unsigned char>(ca - 'A' + 'a');
        if (cb >= 'A' && cb <= 'Z')
            cb = static_cast<unsigned char>(cb - 'A' + 'a');
        if (ca != cb)
            return ca < cb ? -1 : 1;
        if (ca == 0)
            return 0;
    }
}

// Looks at no more than DANTE_NAME_LENGTH characters. A name of exactly that length is refused
// because its terminator would have no place.
bool NameFits(const char *name)
{
    return strnlen(name, DANTE_NAME_LENGTH) < DANTE_NAME_LENGTH;
}

// Slot of the per-network masks: 0 or 1, or DB_BROWSE_NETWORK_LOCALHOST.
unsigned int Slot(const db_browse_network_t *tree, unsigned int index)
{
    // A tree without a config uses the full number of slots. The clamp keeps a larger configured
    // number from leading outside types_on_network.
    unsigned int networks = tree->config ? tree->config->num_networks : DB_BROWSE_MAX_NETWORKS;
    if (networks > DB_BROWSE_MAX_NETWORKS)
        networks = DB_BROWSE_MAX_NETWORKS;
    // An index at or above the configured number counts as localhost: with one network configured,
    // index 0 has its own mask and index 1 lands in types_on_localhost.
    return index < networks ? index : DB_BROWSE_NETWORK_LOCALHOST;
}

// Expects a slot that came from Slot; a raw index could point outside the per-network array.
uint32_t *MaskOf(db_browse_node_header *header, unsigned int slot)
{
    return slot == DB_BROWSE_NETWORK_LOCALHOST ? &header->types_on_localhost : &header->types_on_network[slot];
}

// The types field is a cached union of the three masks and must be rebuilt after a mask changes. A
// bit cleared on network 0 but still set on network 1 stays in the union.
void RebuildUnion(db_browse_node_header *header)
{
    header->types = header->types_on_localhost | header->types_on_network[0] | header->types_on_network[1];
}

// True means new on this slot, even if another network already showed the same type. A second
// network therefore counts as a change, a repeated advert on the same one does not.
bool SetBit(db_browse_node_header *header, unsigned int slot, uint32_t bit)
{
    uint32_t *mask = MaskOf(header, slot);
    if (*mask & bit)
        return false;
    *mask |= bit;
    RebuildUnion(header);
    return true;
}

// False when the bit was not set there, which lets a device withdrawal that arrives twice pass
// without effect.
bool ClearBit(db_browse_node_header *header, unsigned int slot, uint32_t bit)
{
    uint32_t *mask = MaskOf(header, slot);
    if (!(*mask & bit))
        return false;
    *mask &= ~bit;
    RebuildUnion(header);
    return true;
}

// Only ever raises the flag, so one flag can be passed through many calls; clearing it is up to
// its owner. Null means the caller does not want to know.
void Mark(aud_bool_t *changed)
{
    if (changed)
        *changed = AUD_TRUE;
}

// The flag is raised even when no callback is set. The type must match what node really points to,
// since the pointer travels untyped. The info struct is on the stack, so a callback may not keep
// its address.
void Notify(db_browse_network_t *tree, db_node_type_t type, void *node, db_node_change_t change,
            aud_bool_t *changed)
{
    Mark(changed);
    if (!tree->node_changed)
        return;
    db_node_t info;
    info.type = type;
    info._.any = node;
    tree->node_changed(tree->browse, &info, change);
}

// Grows an array of pointers to twice its room (at least two places), keeping
// its order; false when out of memory, the array unchanged.
template <typename T>
bool Grow(T ***array, uint32_t *capacity)
{
    // Zero or one place becomes 2, then 4, 8 and so on. Zero occurs for the channel array of a
    // device made in a tree that does not browse media channels.
    const uint32_t room = *capacity < 2 ? 2 : *capacity * 2;
    // The new array is obtained before the old one is released, so running out of memory loses
    // nothing.
    T **bigger = static_cast<T **>(calloc(room, sizeof(T *)));
    if (!bigger)
        return false;
    if (*array && *capacity)
        memcpy(bigger, *array, *capacity * sizeof(T *));
    // The nodes do not move, but an address inside the old array is invalid from here on.
    free(*array);
    *array = bigger;
    *capacity = room;
    return true;
}

// The caller must have made room first, as no capacity is tested here. With 3 items and place 1,
// two pointers move up; with place equal to the count nothing moves and the item is appended.
template <typename T>
void InsertAt(T **array, uint32_t *count, uint32_t place, T *item)
{
    memmove(array + place + 1, array + place, (*count - place) * sizeof(T *));
    array[place] = item;
    ++*count;
}

// Takes the pointer out but does not free the node, so the caller can still report it. With 3
// items and place 1, one pointer moves down.
template <typename T>
void RemoveAt(T **array, uint32_t *count, uint32_t place)
{
    memmove(array + place, array + place + 1, (*count - place - 1) * sizeof(T *));
    --*count;
}

// ---- devices ----

// Binary search by name without regard to case: the device, or the place where
// one of that name would go.
bool FindDevicePlace(const db_browse_network_t *tree, const char *name, uint32_t *place)
{
    // Names before low sort below the wanted one, names from high on sort above it. For "console"
    // among "amp", "desk", "mixer": middle 1 sets high to 1, middle 0 sets low to 1, and the place
    // is 1, between "amp" and "desk".
    uint32_t low = 0;
    uint32_t high = tree->num_devices;
    while (low < high) {
        // Written as low plus half the distance so that the sum cannot overflow.
        const uint32_t middle = low + (high - low) / 2;
        const int order = CompareNoCase(tree->devices[middle]->header.name, name);
        if (order == 0) {
            *place = middle;
            return true;
        }
        if (order < 0)
            low = middle + 1;
        else
            high = middle;
    }
    *place = low;
    return false;
}

// The device whose name equals name exactly; withdrawals compare this way.
db_browse_device_t *FindDeviceExact(const db_browse_network_t *tree, const char *name, uint32_t *place)
{
    // One search is enough, since the tree holds at most one device per name without regard to
    // case. If it is stored as "Stage", asking for "stage" finds its place but fails the strcmp
    // and gives null.
    uint32_t at = 0;
    if (!name || !FindDevicePlace(tree, name, &at) || strcmp(tree->devices[at]->header.name, name) != 0)
        return nullptr;
    if (place)
        *place = at;
    return tree->devices[at];
}

// Releases the memory without notifying anyone, and does not take the channel out of its device's
// array; RemoveChannel does both first.
void FreeChannel(db_browse_channel_t *channel)
{
    for (uint32_t i = 0; i < channel->num_labels; ++i)
        free(channel->labels[i]);
    free(channel->labels);
    free(channel);
}

// Works from the bottom up, because labels and channels can be reached only through the arrays
// freed after them.
void FreeDevice(db_browse_device_t *device)
{
    for (uint32_t i = 0; i < device->num_channels; ++i)
        FreeChannel(device->channels[i]);
    free(device->channels);
    free(device);
}

aud_error_t FindOrCreateDevice(db_browse_network_t *tree, const char *name, db_browse_device_t **out,
                               bool *created)
{
    *created = false;
    uint32_t place = 0;
    // The search also yields the insertion place used below. An existing device keeps the spelling
    // it was created with, even if this advert writes the name in another case.
    if (FindDevicePlace(tree, name, &place)) {
        *out = tree->devices[place];
        return AUD_SUCCESS;
    }
    // A name that is too long is refused and not cut: the cut name would differ from the
    // advertised one, and a later exact search with the full name would miss it.
    if (!NameFits(name))
        return AUD_ERR_INVALIDPARAMETER;
    // Growing comes before the node is allocated. If a later step fails, the extra room simply
    // stays and the tree is otherwise unchanged.
    if (tree->num_devices == tree->max_devices && !Grow(&tree->devices, &tree->max_devices))
        return AUD_ERR_NOMEMORY;
    // Zeroed memory gives empty masks, no channels and empty texts. The new device thus counts as
    // empty until the caller sets a bit or adds a channel.
    auto *device = static_cast<db_browse_device_t *>(calloc(1, sizeof(db_browse_device_t)));
    if (!device)
        return AUD_ERR_NOMEMORY;
    device->header.parent = tree;
    aud_strlcpy(device->header.name, name, sizeof device->header.name);
    // Without this type the array stays null with a capacity of 0, which Grow can start from if a
    // channel is added after all.
    if (tree->types & DB_TYPE_MEDIA_CHANNEL) {
        device->channels = static_cast<db_browse_channel_t **>(calloc(kInitialChannels, sizeof(db_browse_channel_t *)));
        if (!device->channels) {
            free(device);
            return AUD_ERR_NOMEMORY;
        }
        device->max_channels = kInitialChannels;
    }
    // Insertion is the last step, after everything that can fail, so a half-built device is not
    // visible in the tree.
    InsertAt(tree->devices, &tree->num_devices, place, device);
    *out = device;
    *created = true;
    return AUD_SUCCESS;
}

// A device can outlive its own adverts: with no type bits left it stays as long as one channel
// hangs below it.
bool DeviceIsEmpty(const db_browse_device_t *device)
{
    return device->header.types == 0 && device->num_channels == 0;
}

// A channel known only through its labels has no type bits of its own and is held by the labels
// alone.
bool ChannelIsEmpty(const db_browse_channel_t *channel)
{
    return channel->header.types == 0 && channel->num_labels == 0;
}

// Compares pointers one by one and needs no name. The device must be in this tree.
uint32_t DevicePlace(const db_browse_network_t *tree, const db_browse_device_t *device)
{
    for (uint32_t i = 0; i < tree->num_devices; ++i) {
        if (tree->devices[i] == device)
            return i;
    }
    AUD_ASSERT(!"device not in its tree");
    return 0;
}

// The order matters: the device leaves the array first so that a callback sees the tree without
// it, the callback can still read the node, and the memory goes last. The pointer is dead
// afterwards.
void RemoveDevice(db_browse_network_t *tree, db_browse_device_t *device, aud_bool_t *changed)
{
    RemoveAt(tree->devices, &tree->num_devices, DevicePlace(tree, device));
    Notify(tree, DB_NODE_TYPE_DEVICE, device, DB_NODE_CHANGE_REMOVED, changed);
    FreeDevice(device);
}

// The device may be gone after this call, so callers must not touch it again.
void RemoveDeviceIfEmpty(db_browse_network_t *tree, db_browse_device_t *device, aud_bool_t *changed)
{
    if (DeviceIsEmpty(device))
        RemoveDevice(tree, device, changed);
}

// ---- channels and labels ----

bool FindChannelPlace(const db_browse_device_t *device, uint16_t id, uint32_t *place)
{
    // The same halving as for devices, but by numeric id, which is unique within a device.
    uint32_t low = 0;
    uint32_t high = device->num_channels;
    while (low < high) {
        const uint32_t middle = low + (high - low) / 2;
        const uint16_t other = device->channels[middle]->id;
        if (other == id) {
            *place = middle;
            return true;
        }
        if (other < id)
            low = middle + 1;
        else
            high = middle;
    }
    *place = low;
    return false;
}

aud_error_t FindOrCreateChannel(db_browse_device_t *device, uint16_t id, const dante_formats_t *formats,
                                db_browse_channel_t **out, bool *created)
{
    *created = false;
    uint32_t place = 0;
    // The formats are used only for a channel made here; for an id already known the stored
    // formats stay and the argument is ignored.
    if (FindChannelPlace(device, id, &place)) {
        *out = device->channels[place];
        return AUD_SUCCESS;
    }
    if (device->num_channels == device->max_channels && !Grow(&device->channels, &device->max_channels))
        return AUD_ERR_NOMEMORY;
    auto *channel = static_cast<db_browse_channel_t *>(calloc(1, sizeof(db_browse_channel_t)));
    if (!channel)
        return AUD_ERR_NOMEMORY;
    // From here on two allocations belong together: a failure must free the channel as well, as
    // nothing else points to it yet.
    channel->labels = static_cast<db_browse_label_t **>(calloc(kInitialLabels, sizeof(db_browse_label_t *)));
    if (!channel->labels) {
        free(channel);
        return AUD_ERR_NOMEMORY;
    }
    channel->max_labels = kInitialLabels;
    channel->header.parent = device;
    channel->id = id;
    // The header name is left empty here. It is filled by the channel's own advert, so a channel
    // made on behalf of a label has no name at first.
    if (formats)
        channel->formats = *formats;
    // Must follow the copy above, because the legacy encodings are derived from the stored
    // formats. The encoding getters read this derived list.
    dante_formats_get_legacy_encodings(&channel->formats, &channel->legacy);
    InsertAt(device->channels, &device->num_channels, place, channel);
    *out = channel;
    *created = true;
    return AUD_SUCCESS;
}

uint32_t ChannelPlace(const db_browse_device_t *device, const db_browse_channel_t *channel)
{
    for (uint32_t i = 0; i < device->num_channels; ++i) {
        if (device->channels[i] == channel)
            return i;
    }
    AUD_ASSERT(!"channel not in its device");
    return 0;
}

// Follows the same order as RemoveDevice: out of the array, report, free. The device is left in
// place even if this was its last channel, so callers follow up with RemoveDeviceIfEmpty.
void RemoveChannel(db_browse_network_t *tree, db_browse_device_t *device, db_browse_channel_t *channel,
                   aud_bool_t *changed)
{
    RemoveAt(device->channels, &device->num_channels, ChannelPlace(device, channel));
    Notify(tree, DB_NODE_TYPE_CHANNEL, channel, DB_NODE_CHANGE_REMOVED, changed);
    FreeChannel(channel);
}

bool FindLabelPlace(const db_browse_channel_t *channel, const char *name, uint32_t *place)
{
    // Labels are compared with strcmp, so unlike devices "In" and "in" are two separate entries,
    // with "In" first.
    uint32_t low = 0;
    uint32_t high = channel->num_labels;
    while (low < high) {
        const uint32_t middle = low + (high - low) / 2;
        const int order = strcmp(channel->labels[middle]->header.name, name);
        if (order == 0) {
            *place = middle;
            return true;
        }
        if (order < 0)
            low = middle + 1;
        else
            high = middle;
    }
    *place = low;
    return false;
}

aud_error_t FindOrCreateLabel(db_browse_channel_t *channel, const char *name, db_browse_label_t **out,
                              bool *created)
{
    *created = false;
    uint32_t place = 0;
    if (FindLabelPlace(channel, name, &place)) {
        *out = channel->labels[place];
        return AUD_SUCCESS;
    }
    // The length is tested only now because stored names fit, so a longer one cannot have been
    // found above.
    if (!NameFits(name))
        return AUD_ERR_INVALIDPARAMETER;
    // The label array starts with a single place, so the second label already makes it grow to
    // two.
    if (channel->num_labels == channel->max_labels && !Grow(&channel->labels, &channel->max_labels))
        return AUD_ERR_NOMEMORY;
    auto *label = static_cast<db_browse_label_t *>(calloc(1, sizeof(db_browse_label_t)));
    if (!label)
        return AUD_ERR_NOMEMORY;
    label->header.parent = channel;
    aud_strlcpy(label->header.name, name, sizeof label->header.name);
    InsertAt(channel->labels, &channel->num_labels, place, label);
    *out = label;
    *created = true;
    return AUD_SUCCESS;
}

// ---- field updates: each says whether it changed anything ----

// Compares with the value as the field would hold it, so a text cut to the
// field's size does not count as a change each time it is seen again.
bool UpdateText(char *field, size_t size, const char *value)
{
    // Big enough for the largest field handled; the assert below states that a field may not
    // exceed it. A null value counts as empty text and so clears the field. With a 4-byte field,
    // "abcdef" is held as "abc", and the same text seen again is cut to "abc" and reports no
    // change.
    char cut[DANTE_SDP_SESSION_NAME_SIZE];
    AUD_ASSERT(size <= sizeof cut);
    aud_strlcpy(cut, value ? value : "", size);
    if (strcmp(field, cut) == 0)
        return false;
    aud_strlcpy(field, cut, size);
    return true;
}

// Null means the advert had no id and sets the field to zero, the value that the getters report as
// null. The result is true only if the stored bytes differ from before.
bool UpdateId(dante_id64_t *field, const dante_id64_t *value)
{
    static const dante_id64_t kZero = {};
    if (value) {
        if (memcmp(field, value, sizeof *field) == 0)
            return false;
        *field = *value;
        return true;
    }
    if (memcmp(field, &kZero, sizeof *field) == 0)
        return false;
    *field = kZero;
    return true;
}

// For types that can be compared and copied as raw bytes. Null again stands for zero, so a value
// missing from a newer advert removes the old one.
template <typename T>
bool UpdatePlain(T *field, const T *value)
{
    static const T kZero = {};
    if (!value)
        value = &kZero;
    if (memcmp(field, value, sizeof *field) == 0)
        return false;
    memcpy(field, value, sizeof *field);
    return true;
}

// Shared start and end of every device advert: find or create the device, set
// the type bit for the network; the caller applies its fields in between.
struct DeviceUpdate
{
    // Callers write DeviceUpdate update{network}, which fills this member and leaves the others at
    // their defaults.
    db_browse_network_t *tree;
    db_browse_device_t *device = nullptr;
    // Kept apart from change because the two lead to different reports: created gives ADDED,
    // change alone gives MODIFIED.
    bool created = false;
    bool change = false;
};

// On failure the device is not in the tree and has not been reported, so callers return at once
// without cleaning up.
aud_error_t BeginDeviceAdvert(DeviceUpdate *update, unsigned int index, const char *name, uint32_t bit)
{
    if (!update->tree || !name)
        return AUD_ERR_INVALIDPARAMETER;
    const aud_error_t result = FindOrCreateDevice(update->tree, name, &update->device, &update->created);
    if (result != AUD_SUCCESS)
        return result;
    // An advert seen again on the same network yields false; then the field updates that follow
    // decide whether there is anything to report.
    update->change = SetBit(&update->device->header, Slot(update->tree, index), bit);
    return AUD_SUCCESS;
}

void EndDeviceAdvert(DeviceUpdate *update, aud_bool_t *changed)
{
    // An identical repeat ends here without a callback and without raising the flag. Call this
    // after the fields are applied, so the callback sees the finished device.
    if (!update->change && !update->created)
        return;
    Notify(update->tree, DB_NODE_TYPE_DEVICE, update->device,
           update->created ? DB_NODE_CHANGE_ADDED : DB_NODE_CHANGE_MODIFIED, changed);
}

aud_error_t RemoveDeviceAdvert(db_browse_network_t *tree, unsigned int index, const char *name, uint32_t bit,
                               aud_bool_t *changed)
{
    if (!tree || !name)
        return AUD_ERR_INVALIDPARAMETER;
    db_browse_device_t *device = FindDeviceExact(tree, name, nullptr);
    if (!device)
        return DB_BROWSE_ERR_NO_SUCH_DEVICE;
    // The device is known but not by this type on this network. That counts as success, with no
    // report.
    if (!ClearBit(&device->header, Slot(tree, index), bit))
        return AUD_SUCCESS;
    // The details are stored once per device, not per network. A conmon device seen on networks 0
    // and 1 keeps them when network 0 is lost, and they are wiped when network 1 goes too.
    if (!(device->header.types & bit)) {
        if (bit == DB_TYPE_MEDIA_DEVICE)
            memset(&device->media, 0, sizeof device->media);
        else if (bit == DB_TYPE_CONMON_DEVICE)
            memset(&device->conmon, 0, sizeof device->conmon);
        else if (bit == DB_TYPE_VIA_DEVICE)
            memset(&device->via, 0, sizeof device->via);
    }
    // The default name is shared by the device advert types, so it is cleared only when none is
    // left, even if channels still keep the device alive.
    if (device->header.types == 0)
        device->default_name[0] = '\0';
    Mark(changed);
    // RemoveDevice frees the device, so this must be the last use of it on that path.
    if (DeviceIsEmpty(device))
        RemoveDevice(tree, device, changed);
    else
        Notify(tree, DB_NODE_TYPE_DEVICE, device, DB_NODE_CHANGE_MODIFIED, changed);
    return AUD_SUCCESS;
}

// Answers with one bit per place: 0x1 and 0x2 for the two networks, 0x4 for localhost. One
// matching type is enough when several are asked for. Seen on network 1 and on localhost gives
// 0x6.
uint32_t NetworksFor(const db_browse_node_header *header, uint32_t types)
{
    uint32_t networks = 0;
    if (header->types_on_network[0] & types)
        networks |= 0x1;
    if (header->types_on_network[1] & types)
        networks |= 0x2;
    if (header->types_on_localhost & types)
        networks |= 0x4;
    return networks;
}

// An index out of range answers 0 here and is not taken for localhost, as Slot would do.
uint32_t OnNetwork(const db_browse_node_header *header, unsigned int index)
{
    return index < DB_BROWSE_MAX_NETWORKS ? header->types_on_network[index] : 0;
}

// Zero stands for "not given" in the stored ids, which lets the getters do without a separate
// flag.
bool IsZeroId(const dante_id64_t *id)
{
    static const dante_id64_t kZero = {};
    return memcmp(id, &kZero, sizeof *id) == 0;
}

bool IsZeroDeviceId(const dante_device_id_t *id)
{
    static const dante_device_id_t kZero = {};
    return memcmp(id, &kZero, sizeof *id) == 0;
}

} // namespace

// Returns null when memory runs out, with nothing left allocated. The callback starts out null, so
// changes go unreported until one is set.
db_browse_network_t *db_browse_network_new(db_browse_t *browse, uint32_t types)
{
    auto *tree = static_cast<db_browse_network_t *>(calloc(1, sizeof(db_browse_network_t)));
    if (!tree)
        return nullptr;
    tree->devices = static_cast<db_browse_device_t **>(calloc(kInitialDevices, sizeof(db_browse_device_t *)));
    if (!tree->devices) {
        free(tree);
        return nullptr;
    }
    tree->max_devices = kInitialDevices;
    tree->browse = browse;
    // The config is borrowed and read again whenever a slot is worked out, so it must stay valid
    // as long as the tree is in use.
    tree->config = browse ? db_browse_get_config(browse) : nullptr;
    // These types decide whether new devices get a channel array at once; they do not filter the
    // adverts that are added.
    tree->types = types;
    return tree;
}

// Frees the devices without callbacks and without raising a change flag, so node pointers and
// contexts held elsewhere must be dropped by their holders. The array and its room are kept for
// reuse.
void db_browse_network_clear(db_browse_network_t *network)
{
    if (!network)
        return;
    for (uint32_t i = 0; i < network->num_devices; ++i)
        FreeDevice(network->devices[i]);
    network->num_devices = 0;
}

// Accepts null. Clearing comes first because the devices are reachable only through the array.
void db_browse_network_delete(db_browse_network_t *network)
{
    if (!network)
        return;
    db_browse_network_clear(network);
    free(network->devices);
    free(network);
}

// A null function switches the callbacks off again; the changed flags go on working.
void db_browse_network_set_node_changed_callback(db_browse_network_t *network, db_browse_node_changed_fn fn)
{
    if (network)
        network->node_changed = fn;
}

aud_error_t db_browse_network_add_media_device_on_network(db_browse_network_t *network, unsigned int index,
    const char *name, const char *default_name, const dante_version_t *arcp_version,
    const dante_version_t *arcp_min_version, const dante_version_t *router_version, const char *router_info,
    const dante_id64_t *manufacturer_id, const dante_id64_t *model_id, aud_bool_t *changed)
{
    // The common pattern of the device adverts: begin, compare and store the fields, end. Nothing
    // is reported until the last field is in, so one advert leads to at most one callback.
    DeviceUpdate update{network};
    const aud_error_t result = BeginDeviceAdvert(&update, index, name, DB_TYPE_MEDIA_DEVICE);
    if (result != AUD_SUCCESS)
        return result;
    db_browse_device_t *device = update.device;
    // The |= operator evaluates its right side every time, so later fields are stored even after a
    // change was found. A chain with || would skip them. The default name is shared, so the latest
    // advert of whichever type sets it.
    update.change |= UpdateText(device->default_name, sizeof device->default_name, default_name);
    update.change |= UpdatePlain(&device->media.arcp_version, arcp_version);
    update.change |= UpdatePlain(&device->media.arcp_min_version, arcp_min_version);
    update.change |= UpdatePlain(&device->media.router_version, router_version);
    update.change |= UpdateText(device->media.router_info, sizeof device->media.router_info, router_info);
    update.change |= UpdateId(&device->media.manufacturer_id, manufacturer_id);
    update.change |= UpdateId(&device->media.model_id, model_id);
    EndDeviceAdvert(&update, changed);
    return AUD_SUCCESS;
}

aud_error_t db_browse_network_add_conmon_device_on_network(db_browse_network_t *network, unsigned int index,
    const char *name, const char *default_name, const dante_instance_id_t *instance_id, const dante_id64_t *vendor_id,
    const uint8_t *vendor_broadcast_address, const dante_id64_t *manufacturer_id, const dante_id64_t *model_id,
    aud_bool_t *changed)
{
    DeviceUpdate update{network};
    const aud_error_t result = BeginDeviceAdvert(&update, index, name, DB_TYPE_CONMON_DEVICE);
    if (result != AUD_SUCCESS)
        return result;
    db_browse_device_t *device = update.device;
    update.change |= UpdateText(device->default_name, sizeof device->default_name, default_name);
    update.change |= UpdatePlain(&device->conmon.instance_id, instance_id);
    update.change |= UpdateId(&device->conmon.vendor_id, vendor_id);
    // The address is a plain byte array, so it is compared by hand. A null argument becomes four
    // zeros and replaces an older address.
    uint8_t address[4] = {};
    if (vendor_broadcast_address)
        memcpy(address, vendor_broadcast_address, sizeof address);
    if (memcmp(device->conmon.vendor_broadcast_address, address, sizeof address) != 0) {
        memcpy(device->conmon.vendor_broadcast_address, address, sizeof address);
        update.change = true;
    }
    // Kept separately from the ids in the media part; the getters choose between the two.
    update.change |= UpdateId(&device->conmon.manufacturer_id, manufacturer_id);
    update.change |= UpdateId(&device->conmon.model_id, model_id);
    EndDeviceAdvert(&update, changed);
    return AUD_SUCCESS;
}

aud_error_t db_browse_network_add_safe_mode_device_on_network(db_browse_network_t *network, unsigned int index,
    const char *name, const char *default_name, const dante_instance_id_t *instance_id, aud_bool_t *changed,
    uint16_t safe_mode_version)
{
    DeviceUpdate update{network};
    // Repeats the steps of BeginDeviceAdvert, with the version stored between finding the device
    // and setting the bit.
    if (!network || !name)
        return AUD_ERR_INVALIDPARAMETER;
    const aud_error_t result = FindOrCreateDevice(network, name, &update.device, &update.created);
    if (result != AUD_SUCCESS)
        return result;
    db_browse_device_t *device = update.device;
    // Written without comparing, so the version takes no part in the decision to report; the bit,
    // the default name and the instance id do.
    device->safe_mode.version = safe_mode_version;
    update.change = SetBit(&device->header, Slot(network, index), DB_TYPE_SAFE_MODE);
    update.change |= UpdateText(device->default_name, sizeof device->default_name, default_name);
    update.change |= UpdatePlain(&device->safe_mode.instance_id, instance_id);
    EndDeviceAdvert(&update, changed);
    return AUD_SUCCESS;
}

aud_error_t db_browse_network_add_upgrade_mode_device_on_network(db_browse_network_t *network, unsigned int index,
    const char *name, const char *default_name, const dante_instance_id_t *instance_id, aud_bool_t *changed,
    uint16_t upgrade_mode_version)
{
    // The same sequence as for safe mode, on the upgrade mode fields and bit. A device can carry
    // both modes at once, as they have separate bits and storage.
    DeviceUpdate update{network};
    if (!network || !name)
        return AUD_ERR_INVALIDPARAMETER;
    const aud_error_t result = FindOrCreateDevice(network, name, &update.device, &update.created);
    if (result != AUD_SUCCESS)
        return result;
    db_browse_device_t *device = update.device;
    device->upgrade_mode.version = upgrade_mode_version;
    update.change = SetBit(&device->header, Slot(network, index), DB_TYPE_UPGRADE_MODE);
    update.change |= UpdateText(device->default_name, sizeof device->default_name, default_name);
    update.change |= UpdatePlain(&device->upgrade_mode.instance_id, instance_id);
    EndDeviceAdvert(&update, changed);
    return AUD_SUCCESS;
}

aud_error_t db_browse_network_add_via_device_on_network(db_browse_network_t *network, unsigned int index,
    const char *name, const char *default_name, uint16_t port, const dante_instance_id_t *instance_id,
    const dante_version_t *min_version, const dante_version_t *curr_version, aud_bool_t *changed)
{
    DeviceUpdate update{network};
    const aud_error_t result = BeginDeviceAdvert(&update, index, name, DB_TYPE_VIA_DEVICE);
    if (result != AUD_SUCCESS)
        return result;
    db_browse_device_t *device = update.device;
    update.change |= UpdateText(device->default_name, sizeof device->default_name, default_name);
    // The address of the parameter is fine here because UpdatePlain copies the bytes before it
    // returns.
    update.change |= UpdatePlain(&device->via.port, &port);
    update.change |= UpdatePlain(&device->via.instance_id, instance_id);
    update.change |= UpdatePlain(&device->via.min_version, min_version);
    update.change |= UpdatePlain(&device->via.curr_version, curr_version);
    EndDeviceAdvert(&update, changed);
    return AUD_SUCCESS;
}

aud_error_t db_browse_network_add_media_channel_on_network(db_browse_network_t *network, unsigned int index,
    const char *device_name, const char *channel_name, uint16_t channel_id, const dante_formats_t *formats,
    aud_bool_t *changed)
{
    // An empty name is refused because in the tree it marks a channel known only through its
    // labels.
    if (!network || !device_name || !channel_name || !channel_name[0])
        return AUD_ERR_INVALIDPARAMETER;
    // Tested before the tree is touched, so a name that is too long needs no undoing. The device
    // name is tested by FindOrCreateDevice.
    if (!NameFits(channel_name))
        return AUD_ERR_INVALIDPARAMETER;
    db_browse_device_t *device = nullptr;
    bool deviceCreated = false;
    aud_error_t result = FindOrCreateDevice(network, device_name, &device, &deviceCreated);
    if (result != AUD_SUCCESS)
        return result;
    // The parent is reported before the child, so a listener knows the device when the channel
    // arrives.
    if (deviceCreated)
        Notify(network, DB_NODE_TYPE_DEVICE, device, DB_NODE_CHANGE_ADDED, changed);
    db_browse_channel_t *channel = nullptr;
    bool channelCreated = false;
    result = FindOrCreateChannel(device, channel_id, formats, &channel, &channelCreated);
    if (result != AUD_SUCCESS) {
        // If the device was made just for this channel it goes again, and the REMOVED report
        // balances the ADDED one above. A device with bits or other channels stays.
        RemoveDeviceIfEmpty(network, device, changed);
        return result;
    }
    // Name and report depend on the bit being new on this slot, so a repeat has no effect. A
    // channel first made for a label already exists; its own advert fills in the name and is
    // reported as MODIFIED.
    if (SetBit(&channel->header, Slot(network, index), DB_TYPE_MEDIA_CHANNEL)) {
        aud_strlcpy(channel->header.name, channel_name, sizeof channel->header.name);
        Notify(network, DB_NODE_TYPE_CHANNEL, channel,
               channelCreated ? DB_NODE_CHANGE_ADDED : DB_NODE_CHANGE_MODIFIED, changed);
    }
    return AUD_SUCCESS;
}

aud_error_t db_browse_network_add_media_label_on_network(db_browse_network_t *network, unsigned int index,
    const char *device_name, const char *label_name, uint16_t channel_id, const dante_formats_t *formats,
    aud_bool_t *changed)
{
    if (!network || !device_name || !label_name || !label_name[0])
        return AUD_ERR_INVALIDPARAMETER;
    db_browse_device_t *device = nullptr;
    bool deviceCreated = false;
    aud_error_t result = FindOrCreateDevice(network, device_name, &device, &deviceCreated);
    if (result != AUD_SUCCESS)
        return result;
    // Reports run from top to bottom here as well: device, channel, label, each before the next
    // level is created.
    if (deviceCreated)
        Notify(network, DB_NODE_TYPE_DEVICE, device, DB_NODE_CHANGE_ADDED, changed);
    db_browse_channel_t *channel = nullptr;
    bool channelCreated = false;
    result = FindOrCreateChannel(device, channel_id, formats, &channel, &channelCreated);
    if (result != AUD_SUCCESS) {
        Mark(changed);
        RemoveDeviceIfEmpty(network, device, changed);
        return result;
    }
    // This channel has neither type bits nor a name yet; the label about to be added is what will
    // keep it.
    if (channelCreated)
        Notify(network, DB_NODE_TYPE_CHANNEL, channel, DB_NODE_CHANGE_ADDED, changed);
    db_browse_label_t *label = nullptr;
    bool labelCreated = false;
    result = FindOrCreateLabel(channel, label_name, &label, &labelCreated);
    if (result != AUD_SUCCESS) {
        // Undoes a channel that was made just for this label, for example when the label name is
        // too long. A channel held by its own bit or by other labels is left alone.
        if (ChannelIsEmpty(channel)) {
            Mark(changed);
            RemoveChannel(network, device, channel, changed);
            // Must follow the removal of the channel, because a device with a channel does not
            // count as empty.
            RemoveDeviceIfEmpty(network, device, changed);
        }
        return result;
    }
    // Labels use the media channel bit too, as there is no separate type for them. It is kept in
    // the label's own header and does not touch the channel's masks.
    if (SetBit(&label->header, Slot(network, index), DB_TYPE_MEDIA_CHANNEL))
        Notify(network, DB_NODE_TYPE_LABEL, label, labelCreated ? DB_NODE_CHANGE_ADDED : DB_NODE_CHANGE_MODIFIED,
               changed);
    return AUD_SUCCESS;
}

// The five device withdrawals differ only in the bit; the exact name match, the wiping of details
// and the reports are in RemoveDeviceAdvert.
aud_error_t db_browse_network_remove_media_device_on_network(db_browse_network_t *network, unsigned int index,
    const char *name, aud_bool_t *changed)
{
    return RemoveDeviceAdvert(network, index, name, DB_TYPE_MEDIA_DEVICE, changed);
}

aud_error_t db_browse_network_remove_conmon_device_on_network(db_browse_network_t *network, unsigned int index,
    const char *name, aud_bool_t *changed)
{
    return RemoveDeviceAdvert(network, index, name, DB_TYPE_CONMON_DEVICE, changed);
}

aud_error_t db_browse_network_remove_safe_mode_device_on_network(db_browse_network_t *network, unsigned int index,
    const char *name, aud_bool_t *changed)
{
    return RemoveDeviceAdvert(network, index, name, DB_TYPE_SAFE_MODE, changed);
}

aud_error_t db_browse_network_remove_upgrade_mode_device_on_network(db_browse_network_t *network,
    unsigned int index, const char *name, aud_bool_t *changed)
{
    return RemoveDeviceAdvert(network, index, name, DB_TYPE_UPGRADE_MODE, changed);
}

aud_error_t db_browse_network_remove_via_device_on_network(db_browse_network_t *network, unsigned int index,
    const char *name, aud_bool_t *changed)
{
    return RemoveDeviceAdvert(network, index, name, DB_TYPE_VIA_DEVICE, changed);
}

aud_error_t db_browse_network_remove_media_channel_or_label_on_network(db_browse_network_t *network,
    unsigned int index, const char *device_name, const char *name, aud_bool_t *changed)
{
    if (!network || !device_name || !name)
        return AUD_ERR_INVALIDPARAMETER;
    db_browse_device_t *device = FindDeviceExact(network, device_name, nullptr);
    if (!device)
        return DB_BROWSE_ERR_NO_SUCH_DEVICE;
    const unsigned int slot = Slot(network, index);
    // The channels are ordered by id, so a search by name has to walk through them. In each
    // channel its own name is tried before its labels, and the first match ends the search.
    for (uint32_t c = 0; c < device->num_channels; ++c) {
        db_browse_channel_t *channel = device->channels[c];
        if (strcmp(channel->header.name, name) == 0) {
            // The result is not used: a matching name raises the flag and leads to a report even
            // if the bit was not set on this slot.
            ClearBit(&channel->header, slot, DB_TYPE_MEDIA_CHANNEL);
            Mark(changed);
            // A channel survives if another network still shows it or if labels remain. Its name
            // is kept in that case.
            if (ChannelIsEmpty(channel)) {
                RemoveChannel(network, device, channel, changed);
                RemoveDeviceIfEmpty(network, device, changed);
            } else {
                Notify(network, DB_NODE_TYPE_CHANNEL, channel, DB_NODE_CHANGE_MODIFIED, changed);
            }
            return AUD_SUCCESS;
        }
        for (uint32_t l = 0; l < channel->num_labels; ++l) {
            db_browse_label_t *label = channel->labels[l];
            if (strcmp(label->header.name, name) != 0)
                continue;
            ClearBit(&label->header, slot, DB_TYPE_MEDIA_CHANNEL);
            Mark(changed);
            // The label is still seen elsewhere, so it stays. The flag is raised, but no callback
            // is made for it.
            if (label->header.types != 0)
                return AUD_SUCCESS;
            // Shifts the labels behind it, which would upset the running index; every path from
            // here returns without continuing the loop.
            RemoveAt(channel->labels, &channel->num_labels, l);
            Notify(network, DB_NODE_TYPE_LABEL, label, DB_NODE_CHANGE_REMOVED, changed);
            free(label);
            // The last label may have been all that held the channel, and the channel all that
            // held the device, so the check climbs one level at a time.
            if (ChannelIsEmpty(channel)) {
                RemoveChannel(network, device, channel, changed);
                RemoveDeviceIfEmpty(network, device, changed);
            }
            return AUD_SUCCESS;
        }
    }
    return DB_BROWSE_ERR_NO_SUCH_CHANNEL_OR_LABEL;
}

unsigned int db_browse_network_get_num_devices(const db_browse_network_t *network)
{
    return network ? network->num_devices : 0;
}

// The index is a position in name order. It shifts when devices come or go, so it should not be
// kept across changes.
db_browse_device_t *db_browse_network_device_at_index(const db_browse_network_t *network, unsigned int index)
{
    return network && index < network->num_devices ? network->devices[index] : nullptr;
}

// The spelling must match exactly, as for withdrawals, even though the order of the array ignores
// case.
db_browse_device_t *db_browse_network_device_with_name(const db_browse_network_t *network, const char *name)
{
    return network ? FindDeviceExact(network, name, nullptr) : nullptr;
}

db_browse_device_t *db_browse_network_device_with_instance_id(const db_browse_network_t *network,
                                                              const dante_instance_id_t *instance_id)
{
    if (!network || !instance_id)
        return nullptr;
    for (uint32_t i = 0; i < network->num_devices; ++i) {
        db_browse_device_t *device = network->devices[i];
        // The type bit is tested first because a device without a conmon advert holds zeros there
        // and would match an all-zero id. Via and mode instance ids are not searched.
        if ((device->header.types & DB_TYPE_CONMON_DEVICE)
            && memcmp(&device->conmon.instance_id, instance_id, sizeof *instance_id) == 0)
            return device;
    }
    return nullptr;
}

// The parent pointer is untyped; for a device it is the tree itself, set when the device was
// created.
db_browse_network_t *db_browse_device_get_network(const db_browse_device_t *device)
{
    return static_cast<db_browse_network_t *>(device->header.parent);
}

uint32_t db_browse_device_get_browse_types(const db_browse_device_t *device)
{
    return device->header.types;
}

uint32_t db_browse_device_get_browse_types_on_network(const db_browse_device_t *device, unsigned int index)
{
    return OnNetwork(&device->header, index);
}

uint32_t db_browse_device_get_browse_types_on_localhost(const db_browse_device_t *device)
{
    return device->header.types_on_localhost;
}

// Several types may be combined; the answer is the bit set built by NetworksFor.
uint32_t db_browse_device_get_networks_for_browse_type(const db_browse_device_t *device, uint32_t types)
{
    return NetworksFor(&device->header, types);
}

const char *db_browse_device_get_name(const db_browse_device_t *device)
{
    return device->header.name;
}

const char *db_browse_device_get_default_name(const db_browse_device_t *device)
{
    return device->default_name;
}

const dante_instance_id_t *db_browse_device_get_instance_id(const db_browse_device_t *device)
{
    // The conmon id takes precedence. The via id is the fallback, and the via handler fills only
    // the first four bytes of its device id.
    if (device->header.types & DB_TYPE_CONMON_DEVICE)
        return &device->conmon.instance_id;
    if (device->header.types & DB_TYPE_VIA_DEVICE)
        return &device->via.instance_id;
    return nullptr;
}

const dante_instance_id_t *db_browse_device_get_safe_mode_instance_id(const db_browse_device_t *device)
{
    // The mode handler also records adverts with an unusable id. Their device id stays zero, and
    // the caller gets null and not a meaningless id.
    if ((device->header.types & DB_TYPE_SAFE_MODE) && !IsZeroDeviceId(&device->safe_mode.instance_id.device_id))
        return &device->safe_mode.instance_id;
    return nullptr;
}

// Read without testing the type bit; 0 if no safe mode advert has stored a version.
uint16_t db_browse_device_get_safe_mode_version(const db_browse_device_t *device)
{
    return device->safe_mode.version;
}

uint16_t db_browse_device_get_upgrade_mode_version(const db_browse_device_t *device)
{
    return device->upgrade_mode.version;
}

// An advert without "vid" stores zero, so null here covers both "no conmon advert" and "no vendor
// given".
const dante_id64_t *db_browse_device_get_vendor_id(const db_browse_device_t *device)
{
    if ((device->header.types & DB_TYPE_CONMON_DEVICE) && !IsZeroId(&device->conmon.vendor_id))
        return &device->conmon.vendor_id;
    return nullptr;
}

const uint8_t *db_browse_device_get_vendor_broadcast_address(const db_browse_device_t *device)
{
    // Four zeros are returned as they are, not as null, unlike the ids.
    return (device->header.types & DB_TYPE_CONMON_DEVICE) ? device->conmon.vendor_broadcast_address : nullptr;
}

const dante_id64_t *db_browse_device_get_manufacturer_id(const db_browse_device_t *device)
{
    // The conmon value wins when it is set; a zero one falls through to the media device advert,
    // so either source alone is enough.
    if ((device->header.types & DB_TYPE_CONMON_DEVICE) && !IsZeroId(&device->conmon.manufacturer_id))
        return &device->conmon.manufacturer_id;
    if ((device->header.types & DB_TYPE_MEDIA_DEVICE) && !IsZeroId(&device->media.manufacturer_id))
        return &device->media.manufacturer_id;
    return nullptr;
}

const dante_id64_t *db_browse_device_get_model_id(const db_browse_device_t *device)
{
    // Chosen independently of the manufacturer, so the two ids can come from different adverts.
    if ((device->header.types & DB_TYPE_CONMON_DEVICE) && !IsZeroId(&device->conmon.model_id))
        return &device->conmon.model_id;
    if ((device->header.types & DB_TYPE_MEDIA_DEVICE) && !IsZeroId(&device->media.model_id))
        return &device->media.model_id;
    return nullptr;
}

// Does not return null: without a media device advert the version reads 0.0.0, since the media
// part starts zeroed and is wiped with its last advert.
const dante_version_t *db_browse_device_get_arcp_version(const db_browse_device_t *device)
{
    return &device->media.arcp_version;
}

const dante_version_t *db_browse_device_get_arcp_min_version(const db_browse_device_t *device)
{
    return &device->media.arcp_min_version;
}

const dante_version_t *db_browse_device_get_router_version(const db_browse_device_t *device)
{
    return &device->media.router_version;
}

// Empty text without a media device advert, for the same reason as the versions.
const char *db_browse_device_get_router_info(const db_browse_device_t *device)
{
    return device->media.router_info;
}

// In host byte order, as the via handler converts it; 0 means the device has no via advert.
uint16_t db_browse_device_get_via_port(const db_browse_device_t *device)
{
    return (device->header.types & DB_TYPE_VIA_DEVICE) ? device->via.port : 0;
}

const dante_version_t *db_browse_device_get_via_min_version(const db_browse_device_t *device)
{
    return (device->header.types & DB_TYPE_VIA_DEVICE) ? &device->via.min_version : nullptr;
}

const dante_version_t *db_browse_device_get_via_curr_version(const db_browse_device_t *device)
{
    return (device->header.types & DB_TYPE_VIA_DEVICE) ? &device->via.curr_version : nullptr;
}

unsigned int db_browse_device_get_num_channels(const db_browse_device_t *device)
{
    return device->num_channels;
}

// The index is a position in id order, not the id: with channels 1 and 5, index 1 gives channel 5.
db_browse_channel_t *db_browse_device_channel_at_index(const db_browse_device_t *device, unsigned int index)
{
    return index < device->num_channels ? device->channels[index] : nullptr;
}

// The flags can be combined, and with neither set nothing matches. A label hit returns the channel
// that owns the label. Channels are tried in id order, so a label on an earlier channel wins over
// the name of a later one.
db_browse_channel_t *db_browse_device_channel_with_name(const db_browse_device_t *device, const char *name,
                                                        unsigned int flags)
{
    if (!device || !name)
        return nullptr;
    for (uint32_t c = 0; c < device->num_channels; ++c) {
        db_browse_channel_t *channel = device->channels[c];
        if ((flags & DB_BROWSE_CHANNEL_MATCH_NAME) && strcmp(channel->header.name, name) == 0)
            return channel;
        if (flags & DB_BROWSE_CHANNEL_MATCH_LABEL) {
            uint32_t place = 0;
            if (FindLabelPlace(channel, name, &place))
                return channel;
        }
    }
    return nullptr;
}

void *db_browse_device_get_context(const db_browse_device_t *device)
{
    return device->header.context;
}

// The tree stores the pointer and does not free it. The owner can release it in the REMOVED
// callback, where the node is still readable; db_browse_network_clear makes no such call.
void db_browse_device_set_context(db_browse_device_t *device, void *context)
{
    device->header.context = context;
}

db_browse_device_t *db_browse_channel_get_device(const db_browse_channel_t *channel)
{
    return static_cast<db_browse_device_t *>(channel->header.parent);
}

uint32_t db_browse_channel_get_browse_types(const db_browse_channel_t *channel)
{
    return channel->header.types;
}

uint32_t db_browse_channel_get_browse_types_on_network(const db_browse_channel_t *channel, unsigned int index)
{
    return OnNetwork(&channel->header, index);
}

uint32_t db_browse_channel_get_browse_types_on_localhost(const db_browse_channel_t *channel)
{
    return channel->header.types_on_localhost;
}

uint32_t db_browse_channel_get_networks_for_browse_type(const db_browse_channel_t *channel, uint32_t types)
{
    return NetworksFor(&channel->header, types);
}

// Empty for a channel known so far only through its labels.
const char *db_browse_channel_get_canonical_name(const db_browse_channel_t *channel)
{
    return channel->header.name;
}

uint16_t db_browse_channel_get_id(const db_browse_channel_t *channel)
{
    return channel->id;
}

// Points into the channel, so it is valid only while the channel lives. The contents date from the
// advert that created the channel.
const dante_formats_t *db_browse_channel_get_formats(const db_browse_channel_t *channel)
{
    return &channel->formats;
}

dante_samplerate_t db_browse_channel_get_sample_rate(const db_browse_channel_t *channel)
{
    return channel->formats.samplerate;
}

// Counts the legacy list derived when the channel was created, the same list that
// db_browse_channel_encoding_at_index reads, so the two fit together.
unsigned int db_browse_channel_get_num_encodings(const db_browse_channel_t *channel)
{
    return channel->legacy.num_encodings;
}

dante_encoding_t db_browse_channel_encoding_at_index(const db_browse_channel_t *channel, unsigned int index)
{
    // An index past the end gives DANTE_ENCODING_NONE, so a caller can also walk the list until it
    // appears.
    return index < channel->legacy.num_encodings ? channel->legacy.encodings[index] : DANTE_ENCODING_NONE;
}

unsigned int db_browse_channel_get_num_labels(const db_browse_channel_t *channel)
{
    return channel->num_labels;
}

// Labels come in strcmp order, so upper case sorts before lower case, and the index shifts as
// labels come and go.
db_browse_label_t *db_browse_channel_label_at_index(const db_browse_channel_t *channel, unsigned int index)
{
    return index < channel->num_labels ? channel->labels[index] : nullptr;
}

void *db_browse_channel_get_context(const db_browse_channel_t *channel)
{
    return channel->header.context;
}

// The same ownership as for devices: stored untouched, not freed with the channel.
void db_browse_channel_set_context(db_browse_channel_t *channel, void *context)
{
    channel->header.context = context;
}

// For a label the untyped parent is the channel; going on with db_browse_channel_get_device leads
// to the device.
db_browse_channel_t *db_browse_label_get_channel(const db_browse_label_t *label)
{
    return static_cast<db_browse_channel_t *>(label->header.parent);
}

uint32_t db_browse_label_get_browse_types(const db_browse_label_t *label)
{
    return label->header.types;
}

uint32_t db_browse_label_get_browse_types_on_network(const db_browse_label_t *label, unsigned int index)
{
    return OnNetwork(&label->header, index);
}

uint32_t db_browse_label_get_browse_types_on_localhost(const db_browse_label_t *label)
{
    return label->header.types_on_localhost;
}

uint32_t db_browse_label_get_networks_for_browse_type(const db_browse_label_t *label, uint32_t types)
{
    return NetworksFor(&label->header, types);
}

const char *db_browse_label_get_name(const db_browse_label_t *label)
{
    return label->header.name;
}

void *db_browse_label_get_context(const db_browse_label_t *label)
{
    return label->header.context;
}

// Not freed with the label. Removing a channel or device reports that node and not each label, but
// a label can keep its channel, so by then the labels have been reported one by one.
void db_browse_label_set_context(db_browse_label_t *label, void *context)
{
    label->header.context = context;
}
