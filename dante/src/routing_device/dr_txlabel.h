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

// The TXLABELS refresh: nothing when the mark is clear.
aud_error_t dr_device_update_txlabels(dr_device_t *device, dr_device_response_fn *callback,
                                      dr_request_id_t *request);
