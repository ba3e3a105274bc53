#pragma once
// A routing device's transmit label table: one slot per label id (1 to the device's
// maximum), free or holding one label bound to one transmit channel; filled by the
// label queries of the TXLABELS refresh.

#include "dr_device.h"

#include <cstdint>

typedef struct dr_txchannel dr_txchannel_t;

typedef struct dr_txlabel_info
{
    dr_txchannel_t *channel;
    uint16_t id;
    char name[32];
} dr_txlabel_info_t;

// What a slot update reports: changed set to 1 on a change; with mark_stale the slot
// stays (or becomes, when changed) stale, without it the slot is no longer stale.
typedef struct dr_txlabel_changes
{
    int changed;
    int mark_stale;
} dr_txlabel_changes_t;

// 5 unless QUERYING, 4 for a device without labels, 20 when the table exists, 6.
aud_error_t dr_txlabels_new(dr_device_t *device);
void dr_txlabels_delete(dr_device_t *device);
// 13 for an id of 0 or above the maximum; 3 for a name that is not a name.
aud_error_t dr_txlabel_set(dr_device_t *device, uint16_t label_id, uint16_t channel_id, const char *name,
                           dr_txlabel_changes_t *changes);
aud_error_t dr_txlabel_set_inner(dr_device_t *device, uint16_t label_id, dr_txchannel_t *channel, const char *name,
                                 dr_txlabel_changes_t *changes);
// 13 out of range, 11 for a free slot.
aud_error_t dr_txlabel_delete(dr_device_t *device, uint16_t label_id, dr_txlabel_changes_t *changes);
aud_error_t dr_txlabels_get(const dr_device_t *device, unsigned *count, dr_txlabel_info_t *infos);
aud_error_t dr_txlabels_get_for_channel(const dr_txchannel_t *channel, unsigned *count, dr_txlabel_info_t *infos);
aud_error_t dr_txlabel_get_by_id(const dr_device_t *device, uint16_t label_id, dr_txlabel_info_t *info);
void dr_txlabels_clear_labels_for_channel(dr_device_t *device, const dr_txchannel_t *channel);
uint16_t dr_txlabels_id_for_name(const dr_device_t *device, const char *name);
dr_txchannel_t *dr_txlabels_channel_for_name(const dr_device_t *device, const char *name, uint16_t *label_id);
aud_bool_t dr_txlabels_mark_stale_inner(dr_device_t *device);
aud_error_t dr_txlabel_mark_stale(dr_device_t *device, uint16_t label_id);
aud_bool_t dr_txchannel_has_label(const dr_txchannel_t *channel, const char *name);

// Which names dr_txchannel_has_name accepts.
enum
{
    DR_TXCHANNEL_NAME_CANONICAL = 0x1,
    DR_TXCHANNEL_NAME_LABEL = 0x2
};
aud_bool_t dr_txchannel_has_name(const dr_txchannel_t *channel, const char *name, unsigned which);
// The first transmit channel that has the name (no state test); null when none.
dr_txchannel_t *dr_device_txchannel_with_name(dr_device_t *device, const char *name, unsigned which);
// 3 for a null channel, 5 for a channel with id 0.
aud_error_t dr_txchannel_get_txlabels(const dr_txchannel_t *channel, unsigned *count, dr_txlabel_info_t *infos);
void dr_txchannel_clear_txlabels(dr_txchannel_t *channel);
aud_error_t dr_device_get_txlabels(const dr_device_t *device, unsigned *count, dr_txlabel_info_t *infos);
aud_error_t dr_device_txlabel_with_id(const dr_device_t *device, uint16_t label_id, dr_txlabel_info_t *info);
aud_error_t dr_device_mark_txlabel_stale(dr_device_t *device, uint16_t label_id);

// Bit of the add and replace options: move a label held by another channel.
enum
{
    DR_TXLABEL_OPTION_MOVE = 0x1
};

// Label requests; none changes the table (the device's answer does). The request place
// is cleared once the channel is known to be usable. Results: 3 for a null channel or
// a label that is not a label, 5 for a channel with id 0, 0x150 / 0x151 for a
// canonical name of this / another channel, 0x152 for a label of another channel
// (without the move option), 11 (replace) for an old label the channel does not have,
// 0x153 (remove) for no such label; else the reserve or send error. Adding a label the
// channel already has gives 0 and sends nothing.
aud_error_t dr_txchannel_add_txlabel(dr_txchannel_t *channel, dr_device_response_fn *callback,
                                     dr_request_id_t *request, const char *label, unsigned options);
aud_error_t dr_txchannel_replace_txlabel(dr_txchannel_t *channel, dr_device_response_fn *callback,
                                         dr_request_id_t *request, const char *old_label, const char *new_label,
                                         unsigned options);
aud_error_t dr_txchannel_remove_txlabel(dr_txchannel_t *channel, dr_device_response_fn *callback,
                                        dr_request_id_t *request, const char *label);
aud_error_t dr_device_remove_txlabel_with_id(dr_device_t *device, dr_device_response_fn *callback,
                                             dr_request_id_t *request, uint16_t label_id);

// The TXLABELS refresh: nothing when the mark is clear.
aud_error_t dr_device_update_txlabels(dr_device_t *device, dr_device_response_fn *callback,
                                      dr_request_id_t *request);
