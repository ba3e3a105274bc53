// Receive flow configurations: construction for new and existing flows, the setters
// with their checks, and the two commits (a receive flow set for manual flows, a
// receive template set for templates).

#include "dr_rxflow_config.h"

#include "dr_device_private.h"

#include "dante/platform_shared/aud_log.h"
#include "dante/src/routing/bundle.h"
#include "dante/src/routing/rx_template.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The three kinds carry the same numbers as the modes of drm_rxflow_get_mode, and
// dr_rxflow_replace_associations passes a mode straight on as a kind, so they must stay in step.
// The masks are or-ed into the flow's manual_flags. Neither template mask contains the latency
// bit, so setting a latency on a new multicast template turns 0x61 into 0x71.
enum
{
    kKindManual = 1,
    kKindMulticastTemplate = 2,
    kKindUnicastTemplate = 3,
    kModifyNone = 0,
    kModifyAssociations = 1,
    kModifySlots = 2,
    kMaskMulticastTemplate = 0x61,
    kMaskUnicastTemplate = 0xA9,
    kMaskLatency = 0x10,
    kMaskMediaClockOffset = 0x10000,
    kMaskStreamId = 0x20000,
    kUnicastTemplateMaxChannels = 32,
    kMulticastDefaultPort = 4321,
    kRequestCodeNew = 1,
    kRequestCodeModify = 2,
    kVersionManual = 0x2600,
    kVersionTemplates = 0x2700,
    kAes67InfoFlags = ARCP_AES67_HAS_ORIGIN_ADDR | ARCP_AES67_HAS_SESSION_ID | ARCP_AES67_HAS_MEDIA_CLOCK_OFFSET
};

// One transmit channel name and the receive channels that are to take it. An empty name marks the
// entry as free for FreeAssociation, so the name has to be cleared when the last channel leaves.
struct Association
{
    char name[32]; // empty while free
    // The bits lie in the config's association_bytes, not in the entry itself, so an entry can't
    // outlive its config.
    drm_idset_t channel_ids;
};

} // namespace

// A flow being put together. Its kind and modify values, fixed at allocation, decide which setters
// accept it and what a commit sends. The device is only pointed to and must outlive the config,
// while the buffers and both association blocks belong to it and go in Free.
struct dr_rxflow_config
{
    uint32_t kind;
    uint32_t modify;
    dr_device_t *device;
    drm_rxflow_t flow;
    drm_rxflow_buffers_t buffers;
    // Stays 0 for manual configurations, and the manual and address setters insist on that.
    uint16_t num_associations;
    Association *associations;
    uint8_t *association_bytes;
};

namespace {

// Also serves a config whose association blocks were only partly allocated: calloc left the
// missing pointers null, and free takes null.
void Free(dr_rxflow_config_t *config)
{
    drm_rxflow_buffers_delete(&config->buffers);
    free(config->associations);
    free(config->association_bytes);
    free(config);
}

// Builds a config of any kind; the constructors differ only in the sizes they ask for and the
// fields they fill in afterwards. The output pointer is written only on success, so after a
// failure the caller's variable is as it was.
aud_error_t Allocate(dr_device_t *device, uint32_t kind, uint32_t modify, uint16_t id, uint16_t slots,
                     uint16_t interfaces, uint16_t associations, dr_rxflow_config_t **out)
{
    if (!out)
        return AUD_ERR_INVALIDPARAMETER;
    // Zeroed memory matters here: it makes the association pointers null for Free.
    dr_rxflow_config_t *config = static_cast<dr_rxflow_config_t *>(calloc(1, sizeof(dr_rxflow_config_t)));
    if (!config)
        return AUD_ERR_NOMEMORY;
    const uint16_t channels = device->num_rxchannels;
    if (drm_rxflow_buffers_alloc(&config->flow, &config->buffers, slots, interfaces, channels) != AUD_SUCCESS) {
        free(config);
        return AUD_ERR_NOMEMORY;
    }
    if (associations) {
        // One bit for each receive channel, rounded up to whole bytes: 64 channels take 8 bytes,
        // 65 take 9. A device without channels still gets 1 byte, because a zero-sized calloc may
        // return null and would then pass for lack of memory.
        const unsigned bytes = channels ? (channels + 7u) / 8u : 1u;
        config->associations = static_cast<Association *>(calloc(associations, sizeof(Association)));
        config->association_bytes = static_cast<uint8_t *>(calloc(size_t(associations) * bytes, 1));
        if (!config->associations || !config->association_bytes) {
            Free(config);
            return AUD_ERR_NOMEMORY;
        }
        // The sets share one block, cut into equal pieces: with 8 bytes each, entry 2 starts at
        // offset 16.
        for (unsigned i = 0; i < associations; ++i)
            drm_idset_initialise(&config->associations[i].channel_ids, uint16_t(bytes),
                                 config->association_bytes + i * bytes);
        config->num_associations = associations;
    }
    config->kind = kind;
    config->modify = modify;
    config->device = device;
    config->flow.id = id;
    config->flow.num_slots = slots;
    config->flow.num_interfaces = interfaces;
    *out = config;
    return AUD_SUCCESS;
}

// A null name is a bad parameter, while an empty or malformed one is bad data. Emptiness is tested
// separately from the label check.
aud_error_t CheckName(const char *name)
{
    if (!name)
        return AUD_ERR_INVALIDPARAMETER;
    if (!name[0] || !arcp_is_valid_label(name))
        return AUD_ERR_INVALIDDATA;
    return AUD_SUCCESS;
}

// Templates need both a recent enough request version and an active device. The version is tested
// first, so an older device that is also inactive reports the version error.
aud_error_t CheckTemplateDevice(const dr_device_t *device)
{
    if (dr_device_get_request_version(device) < kVersionTemplates)
        return AUD_ERR_VERSION;
    if (dr_device_get_state(device) != DR_DEVICE_STATE_ACTIVE)
        return AUD_ERR_INVALIDSTATE;
    return AUD_SUCCESS;
}

// Common start of the manual constructors. It accepts 1 up to the device's maximum of slots, takes
// one interface entry for each device interface and no associations. A null config pointer is
// caught later, by Allocate.
aud_error_t NewManual(dr_device_t *device, uint16_t id, uint16_t num_slots, dr_rxflow_config_t **config)
{
    if (!device || num_slots == 0 || num_slots > dr_device_max_rxflow_slots(device))
        return AUD_ERR_INVALIDPARAMETER;
    if (dr_device_get_request_version(device) < kVersionManual)
        return AUD_ERR_VERSION;
    return Allocate(device, kKindManual, kModifyNone, id, num_slots, dr_device_num_interfaces(device), 0, config);
}

// Keeps at most 31 characters and always terminates, so a 40-character source is cut to its first
// 31. The target must have room for DRM_NAME_SIZE bytes.
void CopyName(char *target, const char *source)
{
    snprintf(target, DRM_NAME_SIZE, "%.31s", source);
}

// ---- Preconditions of the setters ----------------------------------------------------

aud_error_t AssociationGroup(const dr_rxflow_config_t *config)
{
    // Entry check of the association setters: template configurations only. The order gives the
    // error its meaning: no config, then the wrong kind, then no association entries.
    if (!config)
        return AUD_ERR_INVALIDPARAMETER;
    if (config->kind != kKindMulticastTemplate && config->kind != kKindUnicastTemplate)
        return AUD_ERR_INVALIDSTATE;
    return config->num_associations ? AUD_SUCCESS : AUD_ERR_INVALIDDATA;
}

// Asks for the storage as well as the count, since the count alone proves nothing: a new unicast
// template has num_slots set although it was allocated without slots.
bool HasSlots(const dr_rxflow_config_t *config)
{
    return config->flow.num_slots && config->flow.slot_sets;
}

// Entry check for changes to slots. It lets through new manual flows and the slot changes of
// existing ones alike.
aud_error_t ManualGroup(const dr_rxflow_config_t *config)
{
    if (!config)
        return AUD_ERR_INVALIDPARAMETER;
    if (config->kind != kKindManual)
        return AUD_ERR_INVALIDSTATE;
    return !config->num_associations && HasSlots(config) ? AUD_SUCCESS : AUD_ERR_INVALIDDATA;
}

// Stricter than ManualGroup: a slot change of an existing flow is refused as well, because it is
// allocated without interfaces and its commit sends neither status nor AES67 values. The flow
// class and AES67 setters use this check for the same reason.
aud_error_t AddressGroup(const dr_rxflow_config_t *config)
{
    if (!config)
        return AUD_ERR_INVALIDPARAMETER;
    if (config->kind != kKindManual || config->modify == kModifySlots)
        return AUD_ERR_INVALIDSTATE;
    return !config->num_associations && HasSlots(config) && config->flow.num_interfaces && config->flow.interfaces
               ? AUD_SUCCESS
               : AUD_ERR_INVALIDDATA;
}

// Finds the entry that holds a channel. The first match is enough, because
// dr_rxflow_config_add_associated_channel refuses a channel that already has one.
Association *AssociationOf(const dr_rxflow_config_t *config, uint16_t channel_id)
{
    for (unsigned i = 0; i < config->num_associations; ++i) {
        if (drm_idset_contains(&config->associations[i].channel_ids, channel_id))
            return &config->associations[i];
    }
    return nullptr;
}

Association *FreeAssociation(dr_rxflow_config_t *config)
{
    for (unsigned i = 0; i < config->num_associations; ++i) {
        if (!config->associations[i].name[0])
            return &config->associations[i];
    }
    return nullptr;
}

// Adds up the sizes of the sets. As a channel sits in one set at most, the sum is the number of
// different channels.
unsigned AssociatedChannels(const dr_rxflow_config_t *config)
{
    unsigned count = 0;
    for (unsigned i = 0; i < config->num_associations; ++i)
        count += config->associations[i].channel_ids.num_ids;
    return count;
}

} // namespace

// ---- Construction --------------------------------------------------------------------

aud_error_t dr_rxflow_config_new_manual(dr_device_t *device, uint16_t id, uint16_t num_slots,
                                        dr_rxflow_config_t **config)
{
    return NewManual(device, id, num_slots, config);
}

// A manual flow preset to the AES67 class. It can't be committed until both the media clock offset
// and the stream id have been set. The config pointer is followed only after success, when
// Allocate has already ruled out null.
aud_error_t dr_rxflow_config_new_aes67_multicast(dr_device_t *device, uint16_t id, uint16_t num_slots,
                                                 dr_rxflow_config_t **config)
{
    const aud_error_t result = NewManual(device, id, num_slots, config);
    if (result == AUD_SUCCESS) {
        (*config)->flow.flow_class = DRM_RXFLOW_CLASS_AES67;
        (*config)->flow.config_flags = DRM_RXFLOW_CONFIG_PERSISTENT | DRM_RXFLOW_CONFIG_FLOW_SUBSCRIPTION;
    }
    return result;
}

// A unicast template gets one association for each transmit channel name it may use, and several
// receive channels may share a name. It is allocated without slots or interfaces, so the manual
// and address setters refuse it.
aud_error_t dr_rxflow_config_new_unicast(dr_device_t *device, uint16_t id, const char *tx_device_name,
                                         uint16_t num_associations, dr_rxflow_config_t **config)
{
    if (!device)
        return AUD_ERR_INVALIDPARAMETER;
    aud_error_t result = CheckTemplateDevice(device);
    // The name is looked at only when the device check has passed, and result holds the first
    // failure either way.
    if (result != AUD_SUCCESS || (result = CheckName(tx_device_name)) != AUD_SUCCESS)
        return result;
    if (num_associations == 0 || num_associations > dr_device_max_rxflow_slots(device))
        return AUD_ERR_INVALIDPARAMETER;
    result = Allocate(device, kKindUnicastTemplate, kModifyNone, id, 0, 0, num_associations, config);
    if (result != AUD_SUCCESS)
        return result;
    drm_rxflow_t &flow = (*config)->flow;
    flow.manual_flags |= kMaskUnicastTemplate;
    flow.config_flags |= DRM_RXFLOW_CONFIG_PERSISTENT;
    CopyName(flow.tx_device, tx_device_name);
    // Set after the allocation, so this is a count without slot storage. On an existing unicast
    // template the same field tells dr_rxflow_replace_associations how many entries to provide.
    flow.num_slots = num_associations;
    return AUD_SUCCESS;
}

// The caller gives no association count here, so the template gets as many entries as the device
// allows slots. Its num_slots stays 0.
aud_error_t dr_rxflow_config_new_multicast(dr_device_t *device, uint16_t id, const char *tx_device_name,
                                           const char *tx_flow_name, dr_rxflow_config_t **config)
{
    if (!device)
        return AUD_ERR_INVALIDPARAMETER;
    aud_error_t result = CheckTemplateDevice(device);
    if (result != AUD_SUCCESS)
        return result;
    // Tested before either name is checked for content, so a missing flow name is reported as a
    // bad parameter even when the device name is malformed.
    if (!tx_device_name || !tx_flow_name)
        return AUD_ERR_INVALIDPARAMETER;
    if ((result = CheckName(tx_device_name)) != AUD_SUCCESS || (result = CheckName(tx_flow_name)) != AUD_SUCCESS)
        return result;
    const uint16_t associations = dr_device_max_rxflow_slots(device);
    if (associations == 0)
        return AUD_ERR_INVALIDPARAMETER;
    result = Allocate(device, kKindMulticastTemplate, kModifyNone, id, 0, 0, associations, config);
    if (result != AUD_SUCCESS)
        return result;
    drm_rxflow_t &flow = (*config)->flow;
    flow.manual_flags |= kMaskMulticastTemplate;
    flow.config_flags |= DRM_RXFLOW_CONFIG_PERSISTENT;
    CopyName(flow.tx_device, tx_device_name);
    CopyName(flow.tx_flow, tx_flow_name);
    return AUD_SUCCESS;
}

// Starts a slot change of an existing manual flow under the same id. The handle is only read here
// and stays the caller's to release. Without interfaces in the config, the address, latency, flow
// class and AES67 setters refuse it.
aud_error_t dr_rxflow_modify_manual_flow(const dr_rxflow_t *handle, dr_rxflow_config_t **config, aud_bool_t on)
{
    dr_device_t *device = nullptr;
    const drm_rxflow_t *flow = dr_rxflow_handle_flow(handle, &device);
    if (!flow)
        return DR_ERR_INVALID_HANDLE;
    if (dr_device_get_request_version(device) < kVersionManual)
        return AUD_ERR_VERSION;
    if (drm_rxflow_get_mode(flow) != 1)
        return AUD_ERR_INVALIDPARAMETER;
    if (!on)
        return AUD_ERR_NOTSUPPORTED;
    const aud_error_t result = Allocate(device, kKindManual, kModifySlots, flow->id, flow->num_slots, 0, 0, config);
    if (result != AUD_SUCCESS)
        return result;
    // The commit sends the channel map of the slots as a whole, not the differences. Without this
    // copy, a slot the caller doesn't touch would go out empty.
    for (unsigned slot = 0; slot < flow->num_slots; ++slot) {
        const drm_idset_t *from = drm_rxflow_channels_at_slot(flow, slot);
        drm_idset_t *to = drm_rxflow_channels_at_slot(&(*config)->flow, slot);
        if (from && to)
            drm_idset_copy(to, from);
    }
    return AUD_SUCCESS;
}

aud_error_t dr_rxflow_modify_manual_channels(const dr_rxflow_t *flow, dr_rxflow_config_t **config)
{
    return dr_rxflow_modify_manual_flow(flow, config, 1);
}

// Starts a new set of associations for an existing template. The entries begin empty and the
// present ones aren't read back, so the caller must add the full list it wants to send.
aud_error_t dr_rxflow_replace_associations(const dr_rxflow_t *handle, dr_rxflow_config_t **config)
{
    dr_device_t *device = nullptr;
    const drm_rxflow_t *flow = dr_rxflow_handle_flow(handle, &device);
    if (!flow)
        return DR_ERR_INVALID_HANDLE;
    if (flow->manual_flags == 0)
        return AUD_ERR_INVALIDPARAMETER;
    if (dr_device_get_request_version(device) < kVersionManual)
        return AUD_ERR_VERSION;
    // The accepted modes 2 and 3 equal the two template kinds, which is why mode can be handed to
    // Allocate as the kind.
    const unsigned mode = drm_rxflow_get_mode(flow);
    if (mode != kKindMulticastTemplate && mode != kKindUnicastTemplate)
        return AUD_ERR_INVALIDPARAMETER;
    // Same sizes as in the constructors: on a device with at most 8 slots, a multicast template
    // gets 8 entries, while a unicast template with 4 slots gets 4.
    const uint16_t associations = mode == kKindMulticastTemplate ? dr_device_max_rxflow_slots(device) : flow->num_slots;
    if (associations == 0)
        return AUD_ERR_INVALIDPARAMETER;
    const aud_error_t result =
        Allocate(device, mode, kModifyAssociations, flow->id, 0, 0, associations, config);
    if (result == AUD_SUCCESS)
        (*config)->flow.manual_flags = flow->manual_flags;
    return result;
}

// For a config that won't be committed. Null is accepted, but a config that
// dr_rxflow_config_commit has already freed must not come here.
void dr_rxflow_config_discard(dr_rxflow_config_t *config)
{
    if (config)
        Free(config);
}

// ---- Reading -------------------------------------------------------------------------

aud_bool_t dr_rxflow_config_is_multicast_template(const dr_rxflow_config_t *config)
{
    return config && drm_rxflow_get_mode(&config->flow) == 2;
}

aud_bool_t dr_rxflow_config_is_unicast_template(const dr_rxflow_config_t *config)
{
    return config && drm_rxflow_get_mode(&config->flow) == 3;
}

// For a new unicast template this is its association count. It is 0 for a multicast template and
// for a replacement of associations, even though those have entries.
uint16_t dr_rxflow_config_num_slots(const dr_rxflow_config_t *config)
{
    return config ? config->flow.num_slots : 0;
}

uint32_t dr_rxflow_config_get_samplerate(const dr_rxflow_config_t *config)
{
    return config ? config->flow.format.samplerate : 0;
}

uint16_t dr_rxflow_config_get_encoding(const dr_rxflow_config_t *config)
{
    return config ? config->flow.format.encoding : 0;
}

// An unset name comes back as null, not as an empty string. The pointer leads into the config and
// ends with it.
const char *dr_rxflow_config_get_tx_device_name(const dr_rxflow_config_t *config)
{
    return config && config->flow.tx_device[0] ? config->flow.tx_device : nullptr;
}

const char *dr_rxflow_config_get_tx_flow_name(const dr_rxflow_config_t *config)
{
    return config && config->flow.tx_flow[0] ? config->flow.tx_flow : nullptr;
}

// A slot out of range gives 0, just like an empty slot, so compare with dr_rxflow_config_num_slots
// to tell them apart.
uint16_t dr_rxflow_config_num_slot_channels(const dr_rxflow_config_t *config, unsigned slot)
{
    const drm_idset_t *set =
        config && slot < config->flow.num_slots ? drm_rxflow_channels_at_slot(&config->flow, slot) : nullptr;
    return set ? set->num_ids : 0;
}

dr_rxchannel_t *dr_rxflow_config_slot_channel_at_index(const dr_rxflow_config_t *config, unsigned slot,
                                                       unsigned index)
{
    const drm_idset_t *set =
        config && slot < config->flow.num_slots ? drm_rxflow_channels_at_slot(&config->flow, slot) : nullptr;
    if (!set || index >= set->num_ids)
        return nullptr;
    // The set holds channel ids, not positions, so the nth id is looked up on the device.
    return dr_device_rxchannel_with_id(config->device, drm_idset_get_nth_element(set, uint16_t(index)));
}

// Null means that the channel has no association. The name returned lies inside the config, and
// removing the last channel of that entry empties it.
const char *dr_rxflow_config_get_associated_channel_subscription(const dr_rxflow_config_t *config,
                                                                  const dr_rxchannel_t *channel)
{
    if (!config || !channel || !config->num_associations)
        return nullptr;
    const Association *association = AssociationOf(config, dr_rxchannel_get_id(channel));
    return association ? association->name : nullptr;
}

// ---- Setters -------------------------------------------------------------------------

aud_error_t dr_rxflow_config_set_encoding(dr_rxflow_config_t *config, uint16_t encoding)
{
    if (!config)
        return AUD_ERR_INVALIDPARAMETER;
    // Stored without a check. dr_rxflow_config_add_manual_channel compares a channel's formats
    // with this value only while adding it, so set the encoding before the channels; 0 switches
    // that comparison off.
    config->flow.format.encoding = encoding;
    return AUD_SUCCESS;
}

// Gives a receive channel its transmit channel name; a channel that already has one must be
// removed first. In a unicast template, channels of the same name share an entry: with two
// entries, channels 1 and 2 on "Left" and 3 on "Right" fit, but another name finds no room. In a
// multicast template each added channel takes an entry of its own, even for a repeated name.
aud_error_t dr_rxflow_config_add_associated_channel(dr_rxflow_config_t *config, const dr_rxchannel_t *channel,
                                                    const char *tx_channel_name)
{
    aud_error_t result = AssociationGroup(config);
    if (result != AUD_SUCCESS)
        return result;
    if (!channel || !tx_channel_name)
        return AUD_ERR_INVALIDPARAMETER;
    if (!arcp_is_valid_label(tx_channel_name))
        return AUD_ERR_INVALIDDATA;
    const uint16_t id = dr_rxchannel_get_id(channel);
    if (AssociationOf(config, id))
        return AUD_ERR_ALREADY;
    Association *target = nullptr;
    if (config->kind == kKindUnicastTemplate) {
        // The limit counts channels over all entries, so a 33rd channel is refused even if its
        // name already has an entry.
        if (AssociatedChannels(config) >= kUnicastTemplateMaxChannels)
            return AUD_ERR_NOBUFS;
        for (unsigned i = 0; i < config->num_associations && !target; ++i) {
            if (config->associations[i].name[0] && strcmp(config->associations[i].name, tx_channel_name) == 0)
                target = &config->associations[i];
        }
    }
    if (!target) {
        target = FreeAssociation(config);
        if (!target)
            return AUD_ERR_NOBUFS;
        CopyName(target->name, tx_channel_name);
    }
    // The id can't be in this set already, as AssociationOf was asked above. On failure the name
    // is taken back only when the entry holds no channel, so an entry shared with others keeps its
    // name.
    if (!drm_idset_add(&target->channel_ids, id)) {
        // The channel has no place in the set (an id beyond the device's channels).
        if (!target->channel_ids.num_ids)
            target->name[0] = 0;
        return AUD_ERR_INVALIDPARAMETER;
    }
    return AUD_SUCCESS;
}

aud_error_t dr_rxflow_config_remove_associated_channel(dr_rxflow_config_t *config, const dr_rxchannel_t *channel)
{
    aud_error_t result = AssociationGroup(config);
    if (result != AUD_SUCCESS)
        return result;
    if (!channel)
        return AUD_ERR_INVALIDPARAMETER;
    Association *association = AssociationOf(config, dr_rxchannel_get_id(channel));
    if (!association)
        return AUD_ERR_NOTFOUND;
    drm_idset_remove(&association->channel_ids, dr_rxchannel_get_id(channel));
    // Frees the entry for another name. Other channels under a shared name keep it in use.
    if (!association->channel_ids.num_ids)
        association->name[0] = 0;
    return AUD_SUCCESS;
}

// Puts a channel into a slot, moving it if it is in another one: channel 5 in slot 0, added to
// slot 2, ends up in slot 2 only. Adding it again to the same slot succeeds.
aud_error_t dr_rxflow_config_add_manual_channel(dr_rxflow_config_t *config, const dr_rxchannel_t *channel,
                                                unsigned slot)
{
    aud_error_t result = ManualGroup(config);
    if (result != AUD_SUCCESS)
        return result;
    if (!channel || slot >= config->flow.num_slots)
        return AUD_ERR_INVALIDPARAMETER;
    const uint16_t encoding = config->flow.format.encoding;
    // Only a chosen encoding is compared with what the channel supports; 0 means none has been set
    // yet.
    if (encoding) {
        const dante_formats_t *formats = dr_rxchannel_get_formats(channel);
        if (!formats || !dante_formats_has_encoding(formats, encoding))
            return AUD_ERR_INVALIDDATA;
    }
    const uint16_t id = dr_rxchannel_get_id(channel);
    drm_rxflow_remove_channel_from_slots_except(&config->flow, id, slot);
    // A refused add is an error only when the id is still absent afterwards. This separates a
    // channel that was already in the slot from an id the set has no place for.
    if (!drm_idset_add(drm_rxflow_channels_at_slot(&config->flow, slot), id) &&
        !drm_idset_contains(drm_rxflow_channels_at_slot(&config->flow, slot), id))
        return AUD_ERR_INVALIDPARAMETER;
    return AUD_SUCCESS;
}

// Tries each slot without first asking where the channel is. A channel in no slot is therefore no
// error, unlike in dr_rxflow_config_remove_associated_channel.
aud_error_t dr_rxflow_config_remove_manual_channel(dr_rxflow_config_t *config, const dr_rxchannel_t *channel)
{
    aud_error_t result = ManualGroup(config);
    if (result != AUD_SUCCESS)
        return result;
    if (!channel)
        return AUD_ERR_INVALIDPARAMETER;
    for (unsigned slot = 0; slot < config->flow.num_slots; ++slot)
        drm_idset_remove(drm_rxflow_channels_at_slot(&config->flow, slot), dr_rxchannel_get_id(channel));
    return AUD_SUCCESS;
}

// Empties the slot but keeps it, so the numbers of the other slots don't shift.
aud_error_t dr_rxflow_config_clear_slot(dr_rxflow_config_t *config, unsigned slot)
{
    aud_error_t result = ManualGroup(config);
    if (result != AUD_SUCCESS)
        return result;
    if (slot >= config->flow.num_slots)
        return AUD_ERR_INVALIDPARAMETER;
    drm_idset_clear(drm_rxflow_channels_at_slot(&config->flow, slot));
    return AUD_SUCCESS;
}

// Accepts two forms: a multicast host with any port, or host 0 with a port the device allows for
// manual unicast. A unicast host address is refused.
aud_error_t dr_rxflow_config_set_address(dr_rxflow_config_t *config, unsigned index,
                                         const dr_rxflow_address_t *address)
{
    aud_error_t result = AddressGroup(config);
    if (result != AUD_SUCCESS)
        return result;
    if (index >= config->flow.num_interfaces)
        return AUD_ERR_INVALIDPARAMETER;
    aud_sockaddr_t *target = &config->flow.interfaces[index]->address;
    // A null address unsets the interface. The commit allows that as long as another interface
    // still has one.
    if (!address) {
        aud_sockaddr_init_null(target);
        return AUD_SUCCESS;
    }
    const bool unicast_port = address->host == 0 && dr_device_is_valid_manual_unicast_port(config->device, address->port);
    if (!aud_inaddr_is_multicast(address->host) && !unicast_port)
        return AUD_ERR_INVALIDPARAMETER;
    aud_sockaddr_init_inet(target, address->host, address->port);
    return AUD_SUCCESS;
}

// Narrower than dr_rxflow_config_set_address: the host must be multicast, and null is an error
// here, not a way to clear the interface.
aud_error_t dr_rxflow_config_set_aes67_address(dr_rxflow_config_t *config, unsigned index,
                                               const dr_rxflow_address_t *address)
{
    aud_error_t result = AddressGroup(config);
    if (result != AUD_SUCCESS)
        return result;
    if (!address || !aud_inaddr_is_multicast(address->host))
        return AUD_ERR_INVALIDPARAMETER;
    return dr_rxflow_config_set_address(config, index, address);
}

// Adds the stricter address check in front, so a slot change of an existing flow is refused here
// although dr_rxflow_config_add_manual_channel would take it.
aud_error_t dr_rxflow_config_add_aes67_channel(dr_rxflow_config_t *config, const dr_rxchannel_t *channel,
                                               unsigned slot)
{
    aud_error_t result = AddressGroup(config);
    if (result != AUD_SUCCESS)
        return result;
    return dr_rxflow_config_add_manual_channel(config, channel, slot);
}

aud_error_t dr_rxflow_config_set_latency_us(dr_rxflow_config_t *config, uint32_t latency_us)
{
    if (!config)
        return AUD_ERR_INVALIDPARAMETER;
    // Templates and new manual flows take a latency. A slot change doesn't, since its commit
    // leaves the status out.
    const bool templates = config->kind == kKindMulticastTemplate || config->kind == kKindUnicastTemplate;
    if (!templates && !(config->kind == kKindManual && config->modify != kModifySlots))
        return AUD_ERR_INVALIDSTATE;
    // Widened before multiplying: 5,000,000 us is 5,000,000,000 ns, which would wrap to
    // 705,032,704 in 32 bits and could then pass the range check. Both limits themselves are
    // allowed.
    const uint64_t latency_ns = uint64_t(latency_us) * 1000u;
    if (latency_ns < dr_device_get_rx_latency_min_ns(config->device) ||
        latency_ns > dr_device_get_rx_latency_max_ns(config->device))
        return AUD_ERR_RANGE;
    config->flow.manual_flags |= kMaskLatency;
    config->flow.latency_ns = uint32_t(latency_ns);
    return AUD_SUCCESS;
}

aud_error_t dr_rxflow_config_set_aes67_media_clock_offset(dr_rxflow_config_t *config, uint32_t offset)
{
    aud_error_t result = AddressGroup(config);
    if (result != AUD_SUCCESS)
        return result;
    // The flag records that a value was given, so the commit can tell an offset of 0 from one that
    // was never set.
    config->flow.manual_flags |= kMaskMediaClockOffset;
    config->flow.media_clock_offset = offset;
    return AUD_SUCCESS;
}

aud_error_t dr_rxflow_config_set_aes67_stream_id(dr_rxflow_config_t *config, uint64_t session_id,
                                                 uint32_t origin_addr)
{
    aud_error_t result = AddressGroup(config);
    if (result != AUD_SUCCESS)
        return result;
    // One flag stands for both values, which is why they are set together; zeros count as given
    // here too.
    config->flow.manual_flags |= kMaskStreamId;
    config->flow.rtp_sdp_session_id = session_id;
    config->flow.rtp_transmitter_addr = origin_addr;
    return AUD_SUCCESS;
}

// Choosing AES67 makes the commit demand the media clock offset and the stream id.
aud_error_t dr_rxflow_config_set_flow_class(dr_rxflow_config_t *config, uint16_t flow_class)
{
    aud_error_t result = AddressGroup(config);
    if (result != AUD_SUCCESS)
        return result;
    if (flow_class > DRM_RXFLOW_CLASS_AES67)
        return AUD_ERR_INVALIDPARAMETER;
    // 0 is taken as a request for the ordinary class, so it isn't stored as it stands.
    config->flow.flow_class = flow_class ? flow_class : uint16_t(DRM_RXFLOW_CLASS_ORDINARY);
    return AUD_SUCCESS;
}

namespace {

// Sets or clears one flag without looking at the kind of config. The cast brings the result back
// to 16 bits, since the bit operations are done in int.
aud_error_t SetConfigFlag(dr_rxflow_config_t *config, uint16_t flag, aud_bool_t on)
{
    if (!config)
        return AUD_ERR_INVALIDPARAMETER;
    config->flow.config_flags = uint16_t(on ? config->flow.config_flags | flag : config->flow.config_flags & ~flag);
    return AUD_SUCCESS;
}

} // namespace

aud_error_t dr_rxflow_config_set_flow_sub(dr_rxflow_config_t *config, aud_bool_t on)
{
    return SetConfigFlag(config, DRM_RXFLOW_CONFIG_FLOW_SUBSCRIPTION, on);
}

aud_error_t dr_rxflow_config_set_persistent(dr_rxflow_config_t *config, aud_bool_t on)
{
    return SetConfigFlag(config, DRM_RXFLOW_CONFIG_PERSISTENT, on);
}

// Fills a manual config from a session description of a source that isn't Dante. The stream is
// compared with the config before anything is changed, and then the setters run in order. Their
// different errors all come back as a bad parameter, and values set before the failing step stay
// in the config.
aud_error_t dr_rxflow_config_set_aes67_params_from_sap(dr_rxflow_config_t *config,
                                                       const dante_sdp_descriptor_t *sdp)
{
    if (!config || !sdp)
        return AUD_ERR_INVALIDPARAMETER;
    if (dante_sdp_source_is_dante(sdp))
        return AUD_ERR_NOTSUPPORTED;
    // Expects one slot for each channel of the stream, so a description with 8 channels needs a
    // config made with 8 slots. Other rates than 48000 are refused.
    if (dante_sdp_get_stream_num_chans(sdp) != config->flow.num_slots ||
        dante_sdp_get_stream_sample_rate(sdp) != 48000)
        return AUD_ERR_INVALIDPARAMETER;
    const uint16_t encoding = dante_sdp_get_stream_encoding(sdp);
    if (encoding != 24 && encoding != 16)
        return AUD_ERR_INVALIDPARAMETER;
    // The stream has a single address, and it goes to interface 0; other interfaces are left as
    // they are.
    const dr_rxflow_address_t address = {dante_sdp_get_session_conn_addr(sdp), dante_sdp_stream_get_port(sdp)};
    if (dr_rxflow_config_set_encoding(config, encoding) != AUD_SUCCESS ||
        dr_rxflow_config_set_aes67_media_clock_offset(config, dante_sdp_get_media_clock_offset(sdp)) != AUD_SUCCESS ||
        dr_rxflow_config_set_aes67_stream_id(config, dante_sdp_get_session_id(sdp), dante_sdp_get_origin_addr(sdp)) !=
            AUD_SUCCESS ||
        dr_rxflow_config_set_aes67_address(config, 0, &address) != AUD_SUCCESS)
        return AUD_ERR_INVALIDPARAMETER;
    return AUD_SUCCESS;
}

// ---- Commit --------------------------------------------------------------------------

namespace {

// Builds the flow set body; 0, 6 when the status or AES67 information does not fit, 4
// when no interface has an address, 35 when the packet has no room otherwise.
aud_error_t FlowSetBody(dr_rxflow_config_t *config, dgcp_packet_buf *buf)
{
    drm_rxflow_t &flow = config->flow;
    const uint16_t channels = config->device->num_rxchannels;
    uint8_t format[ARCP_CHANNEL_FORMAT_SHORT_SIZE];
    arcp_channel_format_init(format);
    // Rate and encoding are written only when set; otherwise the format stays as
    // arcp_channel_format_init left it.
    if (flow.format.samplerate)
        arcp_channel_format_set_rate(format, flow.format.samplerate);
    if (flow.format.encoding)
        arcp_channel_format_set_encoding(format, flow.format.encoding);
    if (!dgcp_array_msg_buffer_init(buf, 1, ARCP_BUNDLE_ENTRY_SIZE))
        return AUD_ERR_NOBUFS;
    // Reserves the whole entry at once, so the counts must be final here. The last argument is the
    // length of a slot's channel map in 16-bit words, rounded up: 16 channels need 1 word, 17 need
    // 2.
    uint8_t *block = arcp_204_rx_bundles_alloc(buf, flow.id, format, flow.num_interfaces, flow.num_slots,
                                               uint16_t((channels + 15u) / 16u));
    if (!block)
        return AUD_ERR_NOBUFS;
    // Persistence is independent, but exactly one of the other two flags is sent: flow
    // subscription when configured, device made otherwise.
    uint16_t flags = (flow.config_flags & DRM_RXFLOW_CONFIG_PERSISTENT) ? ARCP_BUNDLE_FLAG_PERSISTENT : 0;
    flags |= (flow.config_flags & DRM_RXFLOW_CONFIG_FLOW_SUBSCRIPTION) ? ARCP_RX_BUNDLE_FLAG_FLOW_SUBSCRIPTION
                                                                        : ARCP_BUNDLE_FLAG_DEVICE_MADE;
    aud_put_u16_be(block + 2, flags);
    // A slot change has no latency or class of its own to send, as the setters refuse them, so
    // both parts are left out.
    if (config->modify != kModifySlots) {
        if (!arcp_rx_bundle_set_status(block, buf, 0, 0, flow.latency_ns))
            return AUD_ERR_NOMEMORY;
        if (flow.flow_class == DRM_RXFLOW_CLASS_AES67) {
            arcp_aes67_flow_info information;
            arcp_util_aes67_flow_info_init(&information);
            // The three values are announced as present without a test here, because
            // dr_rxflow_config_commit has turned away an AES67 flow lacking the offset or the
            // stream id.
            information.flags = kAes67InfoFlags;
            information.media_clock_offset = flow.media_clock_offset;
            information.sdp_session_id = flow.rtp_sdp_session_id;
            information.origin_addr = flow.rtp_transmitter_addr;
            if (!arcp_rx_bundle_set_flow_class_aes67(block, buf, &information))
                return AUD_ERR_NOMEMORY;
        }
    }
    for (unsigned slot = 0; slot < flow.num_slots; ++slot) {
        const drm_idset_t *set = drm_rxflow_channels_at_slot(&flow, slot);
        uint8_t *map = arcp_204_rx_bundle_chan_map_editable(block, buf, slot);
        if (!set || !map)
            continue;
        // Channel ids start at 1. The counter is wider than 16 bits, so the loop also ends for a
        // count of 65535, where a 16-bit one would wrap to 0.
        for (unsigned c = 1; c <= channels; ++c) {
            if (drm_idset_contains(set, uint16_t(c)))
                arcp_rx_channel_map_set_has_chan(map, uint16_t(c));
        }
    }
    // A slot change has no interfaces and needs no address. A new flow must have one on at least
    // one interface.
    if (flow.num_interfaces) {
        bool any = false;
        for (unsigned i = 0; i < flow.num_interfaces && flow.interfaces; ++i) {
            const aud_sockaddr_t &held = flow.interfaces[i]->address;
            if (held.sa.family != AUD_AF_INET)
                continue;
            uint16_t port = aud_sockaddr_port(&held);
            // Host 0 with a port is a manual unicast address and is kept; host 0 without a port
            // counts as no address.
            if (held.in.addr == 0 && port == 0)
                continue;
            // Fills in the port only for the packet, since the config keeps its 0. A multicast
            // address given with port 5004 is sent with 5004, one given with port 0 is sent with
            // 4321.
            if (aud_inaddr_is_multicast(held.in.addr) && port == 0)
                port = kMulticastDefaultPort;
            arcp_sockaddr address;
            memset(&address, 0, sizeof address);
            address.len = ARCP_SOCKADDR_LEN_INET;
            address.family = ARCP_SOCKADDR_FAMILY_INET;
            aud_put_u16_be(address.port, port);
            // Copied byte for byte because the host is already in network order, whereas the port
            // above is in host order and has to be converted.
            memcpy(address.addr, &held.in.addr, 4);
            if (!arcp_204_rx_bundle_set_addr(block, buf, i, &address))
                return AUD_ERR_NOBUFS;
            any = true;
        }
        if (!any)
            return AUD_ERR_INVALIDDATA;
    }
    return AUD_SUCCESS;
}

aud_error_t TemplateSetBody(dr_rxflow_config_t *config, dgcp_packet_buf *buf)
{
    if (!arcp_rx_templates_init(buf))
        return AUD_ERR_NOBUFS;
    // The label table is static and the channel list is a shared scratch area. Both are reset on
    // entry, so one call must finish before another begins.
    static arcp_label_table labels;
    arcp_label_table_init(&labels, ARCP_LABEL_TABLE_CAPACITY);
    arcp_rx_template_chans &chans = *dr_rxflow_template_scratch();
    chans.flow_id = config->flow.id;
    chans.count = 0;
    const uint16_t channels = config->device->num_rxchannels;
    for (unsigned a = 0; a < config->num_associations; ++a) {
        const Association &association = config->associations[a];
        // Flattens the sets into one entry for each channel: an association "Left" with channels 1
        // and 3 becomes two entries, ids 1 and 3, both named "Left". The bound on count keeps the
        // writes inside the fixed array.
        for (unsigned c = 1; c <= channels && chans.count < ARCP_RX_TEMPLATE_MAX_CHANS; ++c) {
            if (!drm_idset_contains(&association.channel_ids, uint16_t(c)))
                continue;
            arcp_rx_template_chan &chan = chans.chans[chans.count++];
            chan.id = uint16_t(c);
            chan.value = 0;
            chan.status = 0;
            CopyName(chan.tx_channel, association.name);
        }
    }
    // A new template carries its channel list; new associations of an existing one go
    // as a list of their own.
    if (config->modify == kModifyNone)
        return arcp_rx_template_alloc_flow_with_chans(buf, &config->flow, &chans, nullptr, nullptr, &labels);
    return arcp_rx_template_alloc_chans(buf, &chans, nullptr, nullptr, &labels);
}

// Shared course of both commits: allocate a request, start the packet, let body fill it in, send
// it. The config is freed only after a successful send; when this function fails, it is left
// untouched for the caller.
aud_error_t Commit(dr_rxflow_config_t *config, dr_device_response_fn *callback, dr_request_id_t *out, uint16_t opcode,
                   uint32_t code, aud_error_t (*body)(dr_rxflow_config_t *, dgcp_packet_buf *))
{
    dr_device_t *device = config->device;
    dr_request_id_t request = nullptr;
    aud_error_t result = dr_devices_allocate_request(device->devices, device, callback, &request);
    if (result != AUD_SUCCESS)
        return result;
    dr_devices_set_request_code(device->devices, request, code);
    dgcp_packet_buf *packet = dr_devices_get_request_packet(device->devices, request);
    dr_device_init_packet(device, packet, opcode);
    result = body(config, packet);
    if (result == AUD_SUCCESS)
        result = dr_devices_send_message(device->devices, request, packet, dr_device_get_sockaddrs(device));
    // Covers a failed body as well as a failed send; without the cancel, the request would stay
    // allocated with nothing sent for it.
    if (result != AUD_SUCCESS) {
        dr_devices_cancel_request(device->devices, request);
        return result;
    }
    // Handed out only once the message has been sent, so the caller doesn't get a cancelled
    // request.
    if (out)
        *out = request;
    Free(config);
    return AUD_SUCCESS;
}

} // namespace

// Chooses the message by kind and checks what the setters couldn't. Who owns the config afterwards
// depends on the outcome: a successful send frees it, and so do the two refusals for the version
// and for missing AES67 values. After the other errors it still belongs to the caller.
aud_error_t dr_rxflow_config_commit(dr_rxflow_config_t *config, dr_device_response_fn *callback,
                                    dr_request_id_t *request)
{
    if (request)
        *request = nullptr;
    if (!config)
        return AUD_ERR_INVALIDPARAMETER;
    if (config->kind == 0)
        return AUD_ERR_INVALIDSTATE;
    if (config->kind == kKindManual || dr_device_get_request_version(config->device) < kVersionTemplates) {
        // A template config can get this far on a device below 0x2700, because
        // dr_rxflow_replace_associations accepts one from 0x2600 on.
        if (config->kind != kKindManual) {
            Free(config);
            return AUD_ERR_VERSION;
        }
        // Both bits are needed, together 0x30000. With only the offset set, the masked flags give
        // 0x10000, which differs, and the flow is refused.
        const uint32_t aes67_needs = kMaskMediaClockOffset | kMaskStreamId;
        if (config->flow.flow_class == DRM_RXFLOW_CLASS_AES67 && (config->flow.manual_flags & aes67_needs) != aes67_needs) {
            Free(config);
            return AUD_ERR_INVALIDPARAMETER;
        }
        // New and changed flows use the same operation; only the request code, 1 or 2, tells them
        // apart.
        return Commit(config, callback, request, ARCP_OP_RX_FLOW_SET,
                      config->modify != kModifyNone ? kRequestCodeModify : kRequestCodeNew, &FlowSetBody);
    }
    return Commit(config, callback, request, ARCP_OP_RX_TEMPLATE_SET, 0, &TemplateSetBody);
}
