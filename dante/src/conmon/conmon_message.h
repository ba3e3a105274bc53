#pragma once
// ConMon messages: the 24-byte message head, the 8-byte head of every Audinate body,
// query and lock status bodies, the write cursor and in-body offsets through which a
// body carries variable data, and the window that recognises a message arriving twice.
//
// Bodies are held in a conmon_message_body_t (1448 bytes). Readers that follow an
// offset, index or count found in a body take the number of bytes received and never
// look past it; fixed fields are read after the body's validator has accepted it.

#include "conmon_platform_local.h"
#include "conmon_types.h"
#include "dante/platform_shared/aud_error.h"
#include "dante/platform_shared/aud_sockaddr.h"

#include <cstddef>
#include <cstdint>

enum
{
    CONMON_MESSAGE_HEAD_SIZE = 24,
    CONMON_MESSAGE_MAX_BODY_SIZE = 1448,
    CONMON_AUDINATE_HEAD_SIZE = 8
};

// Format version that every writer of this library stores in an Audinate head.
#define CONMON_AUDINATE_FORMAT_VERSION 0x071Fu

// Every field big-endian.
typedef struct conmon_message_head
{
    uint8_t message_class[2];
    uint8_t size[2]; // head included
    uint8_t seqnum[2];
    uint8_t process_id[2];
    dante_device_id_t source_id;
    conmon_vendor_id_t vendor_id;
} conmon_message_head;

static_assert(sizeof(conmon_message_head) == CONMON_MESSAGE_HEAD_SIZE, "the head is 24 bytes on the wire");

typedef struct conmon_message_body
{
    uint8_t data[CONMON_MESSAGE_MAX_BODY_SIZE];
} conmon_message_body_t;

// First 8 bytes of every Audinate body; big-endian.
typedef struct conmon_audinate_message_head
{
    uint8_t version[2];
    uint8_t message_type[2];
    uint8_t congestion_delay[4];
} conmon_audinate_message_head;

// The vendor id "Audinate", eight bytes without a terminator.
extern const conmon_vendor_id_t CONMON_VENDOR_ID_AUDINATE_TOKEN;
#define CONMON_VENDOR_ID_AUDINATE (&CONMON_VENDOR_ID_AUDINATE_TOKEN)

// Head accessors; the head is read in place and the numbers come back in host order.
// The caller has refused messages shorter than the head.
uint16_t conmon_message_head_get_message_class(const conmon_message_head *head);
uint16_t conmon_message_head_get_body_size(const conmon_message_head *head);
uint16_t conmon_message_head_get_seqnum(const conmon_message_head *head);
uint16_t conmon_message_head_get_process_id(const conmon_message_head *head);
const dante_device_id_t *conmon_message_head_get_source_id(const conmon_message_head *head);
const conmon_vendor_id_t *conmon_message_head_get_vendor_id(const conmon_message_head *head);
void conmon_message_head_get_instance_id(const conmon_message_head *head, dante_instance_id_t *instance_id);

// Audinate head and query messages.
size_t conmon_audinate_message_get_head_size(void);
uint16_t conmon_audinate_message_get_version(const conmon_message_body_t *body);
uint16_t conmon_audinate_message_get_type(const conmon_message_body_t *body);
uint32_t conmon_audinate_message_get_congestion_delay(const conmon_message_body_t *body);
void conmon_audinate_init_query_message(conmon_message_body_t *body, uint16_t type, uint32_t congestion_delay);
size_t conmon_audinate_query_message_get_size(const conmon_message_body_t *body);

// Lock status body.
aud_bool_t conmon_audinate_get_lock_status(const conmon_message_body_t *body);
uint16_t conmon_audinate_get_lock_reset_status(const conmon_message_body_t *body);
uint16_t conmon_audinate_get_lock_reset_num_uuids(const conmon_message_body_t *body);
uint16_t conmon_audinate_get_lock_reset_uuid_size(const conmon_message_body_t *body);
// The UUID at index, or null when the body has no UUID array, index is not below the
// number of UUIDs, or the UUID would end past body_length.
const uint8_t *conmon_audinate_get_lock_reset_uuid_at_index(const conmon_message_body_t *body, uint16_t index,
                                                            size_t body_length);
// AUD_SUCCESS, or AUD_ERR_INVALIDDATA when the body is too short for its fixed part or
// its UUID array; AUD_ERR_INVALIDPARAMETER for a null body.
aud_error_t conmon_audinate_lock_status_validate(const conmon_message_body_t *body, size_t body_length);

// AUD_SUCCESS when body_length holds an Audinate head and does not exceed the largest
// body; else AUD_ERR_INVALIDDATA (AUD_ERR_INVALIDPARAMETER for a null body).
aud_error_t conmon_audinate_head_validate(const conmon_message_body_t *body, size_t body_length);

// Write cursor of a body under construction.
typedef struct conmon_message_size_info
{
    uint64_t capacity; // bytes available in the body
    uint64_t used;     // offset of the first free byte
} conmon_message_size_info_t;

// Capacity 1448 when it is 0; used = the value given, or 8 (past the Audinate head) for 0.
void init_message_size_info(conmon_message_size_info_t *info, uint64_t used);
// Reserves size bytes aligned by align_mask (alignment - 1). out_offset receives the
// position as a big-endian u16. AUD_SUCCESS, AUD_ERR_INVALIDPARAMETER, AUD_ERR_NOMEMORY.
aud_error_t offset_allocate(conmon_message_body_t *body, conmon_message_size_info_t *info, uint64_t align_mask,
                            uint64_t size, uint16_t *out_offset, void **out_pointer);
// Places text with its terminator; no text stores offset 0. Results of offset_allocate.
aud_error_t offset_allocate_string(conmon_message_body_t *body, conmon_message_size_info_t *info, const char *text,
                                   uint16_t *out_offset);
// offset is big-endian as it travels. AUD_SUCCESS, AUD_ERR_NOTFOUND (offset 0),
// AUD_ERR_INVALIDPARAMETER, AUD_ERR_TRUNCATED (past the body), AUD_ERR_INVALIDDATA (misaligned).
aud_error_t offset_to_pointer(const conmon_message_body_t *body, size_t body_length, uint16_t offset,
                              size_t object_size, const void **out_pointer, uint64_t align_mask);
// AUD_SUCCESS, AUD_ERR_NOTFOUND (offset 0), AUD_ERR_INVALIDPARAMETER, AUD_ERR_TRUNCATED
// (offset past the body or no terminator before its end; *out_string becomes null).
aud_error_t offset_to_string(const conmon_message_body_t *body, size_t body_length, uint16_t offset,
                             const char **out_string);

// Window of recently seen messages, by source instance and sequence number.
typedef struct conmon_message_window_entry
{
    uint16_t seqnum;
    dante_instance_id_t source;
    uint16_t networks; // bit n: arrived on network n; 0 marks a slot never used
    aud_sockaddr_t senders[CONMON_MAX_NETWORKS];
    aud_utime_t first_arrival;
} conmon_message_window_entry;

typedef struct conmon_message_window
{
    uint16_t num_slots;
    uint16_t window_seconds;
    uint16_t next_slot;
    conmon_message_window_entry *entries; // the slots; not named so, as Qt code takes that word
} conmon_message_window_t;

// A window with all slots zero; null when memory runs out or slot_count is 0.
conmon_message_window_t *conmon_message_window_new(uint16_t slot_count, uint16_t window_seconds);
void conmon_message_window_delete(conmon_message_window_t *window);
// 1 when the message is new (deliver it), 0 when it repeats one seen within the window.
// now is a reading of the monotonic clock, as every first arrival kept.
aud_bool_t conmon_message_window_add(conmon_message_window_t *window, const dante_instance_id_t *source,
                                     uint16_t seqnum, uint16_t network, const aud_sockaddr_t *sender,
                                     const aud_utime_t *now);
