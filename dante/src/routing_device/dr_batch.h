#pragma once
// Write requests of a routing device that act on the device as a whole: name, lockdown,
// stored configuration, deletion of all flows, and batch operations that subscribe,
// label or configure many channels or flows in as few messages as the device takes,
// each message sent after the answer to the previous one.

#include "dr_device.h"

#include <cstdint>

typedef struct dr_device_subscription
{
    uint16_t rxchannel_id;
    char tx_channel[32]; // both names empty: unsubscribe
    char tx_device[32];  // "." for this device
} dr_device_subscription_t;

enum
{
    DR_DEVICE_BATCH_SUBSCRIBE_MAX_ITEMS = 16
};

// 5 for a device not opened on this computer; else the request results.
aud_error_t dr_device_set_lockdown(dr_device_t *device, dr_device_response_fn *callback, dr_request_id_t *request,
                                   aud_bool_t locked);
// The items are read as each message is filled, so the array must stay valid (and
// unchanged) until the request completes or is cancelled. 5 unless RESOLVED or ACTIVE
// or without callback or request place; 3 for no items or an item that is not valid.
aud_error_t dr_device_batch_subscribe(dr_device_t *device, dr_device_response_fn *callback,
                                      dr_request_id_t *request, unsigned count,
                                      const dr_device_subscription_t *items);

// The device's name: 4 for a non-empty name that is not a valid device name. Without
// a request place the message is sent once, untracked.
aud_error_t dr_device_set_name(dr_device_t *device, dr_device_response_fn *callback, dr_request_id_t *request,
                               const char *name);
aud_error_t dr_device_store_config(dr_device_t *device, dr_device_response_fn *callback, dr_request_id_t *request);
aud_error_t dr_device_clear_config(dr_device_t *device, dr_device_response_fn *callback, dr_request_id_t *request);
// Every transmit channel's signal reference level.
aud_error_t dr_device_set_txchannel_signal_reflevel(dr_device_t *device, dr_device_response_fn *callback,
                                                    dr_request_id_t *request, int16_t level);

typedef struct dr_device_txflow_item
{
    uint16_t flow_id;
    uint16_t num_slots;    // at most 16
    uint16_t channels[16]; // transmit channel id per slot, 0 for an empty slot
} dr_device_txflow_item_t;

enum
{
    DR_DEVICE_BATCH_TXFLOW_MAX_ITEMS = 32
};

// Configures many transmit flows, as many per message as fit (at most 32). The items
// must stay valid and unchanged until the request completes or is cancelled. 5 unless
// RESOLVED or ACTIVE or without callback or request place; 3 for no items, an item
// with neither flow id nor slots, or more than 16 slots.
aud_error_t dr_device_batch_txflow(dr_device_t *device, dr_device_response_fn *callback, dr_request_id_t *request,
                                   unsigned count, const dr_device_txflow_item_t *items);

typedef struct dr_device_txlabel_item
{
    uint16_t label_id;   // 0: the device takes a free slot
    uint16_t channel_id; // 0 removes the label
    char label[32];
} dr_device_txlabel_item_t;

typedef struct dr_device_rxlabel_item
{
    uint16_t rxchannel_id;
    char name[32]; // empty: the channel's default name
} dr_device_rxlabel_item_t;

enum
{
    DR_DEVICE_BATCH_TXLABEL_MAX_ITEMS = 16,
    DR_DEVICE_BATCH_RXLABEL_MAX_ITEMS = 32
};

// Label batches; the items must stay valid and unchanged until the request completes
// or is cancelled. 5 unless RESOLVED or ACTIVE or without callback or request place;
// 3 for no items. Transmit labels: 3 for an item with neither label id nor label, or
// a label that is not a valid label. Receive labels: 4 for channel id 0 or a name
// that is not a valid channel name.
aud_error_t dr_device_batch_txlabel(dr_device_t *device, dr_device_response_fn *callback, dr_request_id_t *request,
                                    unsigned count, const dr_device_txlabel_item_t *items);
aud_error_t dr_device_batch_rxlabel(dr_device_t *device, dr_device_response_fn *callback, dr_request_id_t *request,
                                    unsigned count, const dr_device_rxlabel_item_t *items);

// Ask the device to delete every transmit (receive) flow; the collection is emptied
// once the message is sent.
aud_error_t dr_device_delete_all_txflows(dr_device_t *device, dr_device_response_fn *callback,
                                         dr_request_id_t *request);
aud_error_t dr_device_delete_all_rxflows(dr_device_t *device, dr_device_response_fn *callback,
                                         dr_request_id_t *request);
// Sends the new name untracked and closes the device; on a send failure the device
// goes to ERROR, stays open and the error is returned. 3 without a device.
aud_error_t dr_device_close_rename(dr_device_t *device, const char *name);
