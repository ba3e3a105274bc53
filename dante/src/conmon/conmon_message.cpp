/*
 * Reads and builds ConMon message heads and bodies in place, and filters out repeated arrivals of
 * a message. Numbers are kept big-endian in the record and converted on access; the simple getters
 * check neither pointer nor length, so a validator must accept a body before they read it. A body
 * is built by setting up a size info record, then letting the offset allocators hand out space
 * behind the head and advance its used count. Readers turn those stored offsets back into bounded
 * pointers. The window functions share a ring of slots without locking, so calls on one window
 * must not overlap.
 */
#include "conmon_message.h"

#include "conmon_bytes.h"

#include <cstdlib>
#include <cstring>

using conmon_detail::fits;

// Eight separate characters with no closing null, so handle it as bytes and not as a C string.
const conmon_vendor_id_t CONMON_VENDOR_ID_AUDINATE_TOKEN = {{'A', 'u', 'd', 'i', 'n', 'a', 't', 'e'}};

namespace {

// Lock status body offsets.
constexpr size_t kLockStatus = 8;
constexpr size_t kLockResetStatus = 10;
constexpr size_t kLockNumUuids = 12;
constexpr size_t kLockUuidSize = 14;
// Counted from the start of the body; zero means that there is no UUID list.
constexpr size_t kLockUuidOffset = 16;
// The last fixed field starts at 16 and is two bytes wide, hence 18.
constexpr size_t kLockFixedSize = 18;

// A body record holds no more than the largest body, whatever length a caller claims.
size_t bounded(size_t body_length)
{
    const size_t limit = CONMON_MESSAGE_MAX_BODY_SIZE;
    return body_length < limit ? body_length : limit;
}

} // namespace

uint16_t conmon_message_head_get_message_class(const conmon_message_head *head)
{
    return aud_get_u16_be(head->message_class);
}

uint16_t conmon_message_head_get_body_size(const conmon_message_head *head)
{
    // The size field counts the head as well. It must be at least CONMON_MESSAGE_HEAD_SIZE,
    // because a smaller value wraps round to a large 16-bit number.
    return static_cast<uint16_t>(aud_get_u16_be(head->size) - CONMON_MESSAGE_HEAD_SIZE);
}

uint16_t conmon_message_head_get_seqnum(const conmon_message_head *head)
{
    return aud_get_u16_be(head->seqnum);
}

uint16_t conmon_message_head_get_process_id(const conmon_message_head *head)
{
    return aud_get_u16_be(head->process_id);
}

const dante_device_id_t *conmon_message_head_get_source_id(const conmon_message_head *head)
{
    return &head->source_id;
}

const conmon_vendor_id_t *conmon_message_head_get_vendor_id(const conmon_message_head *head)
{
    return &head->vendor_id;
}

void conmon_message_head_get_instance_id(const conmon_message_head *head, dante_instance_id_t *instance_id)
{
    if (!head || !instance_id)
        return;
    instance_id->device_id = head->source_id;
    instance_id->process_id = aud_get_u16_be(head->process_id);
}

size_t conmon_audinate_message_get_head_size(void)
{
    return CONMON_AUDINATE_HEAD_SIZE;
}

uint16_t conmon_audinate_message_get_version(const conmon_message_body_t *body)
{
    return aud_get_u16_be(body->data);
}

uint16_t conmon_audinate_message_get_type(const conmon_message_body_t *body)
{
    return aud_get_u16_be(body->data + 2);
}

uint32_t conmon_audinate_message_get_congestion_delay(const conmon_message_body_t *body)
{
    return aud_get_u32_be(body->data + 4);
}

void conmon_audinate_init_query_message(conmon_message_body_t *body, uint16_t type, uint32_t congestion_delay)
{
    aud_put_u16_be(body->data, CONMON_AUDINATE_FORMAT_VERSION);
    aud_put_u16_be(body->data + 2, type);
    aud_put_u32_be(body->data + 4, congestion_delay);
}

size_t conmon_audinate_query_message_get_size(const conmon_message_body_t *)
{
    return CONMON_AUDINATE_HEAD_SIZE;
}

aud_bool_t conmon_audinate_get_lock_status(const conmon_message_body_t *body)
{
    // Any nonzero value counts as locked.
    return aud_get_u16_be(body->data + kLockStatus) != 0;
}

uint16_t conmon_audinate_get_lock_reset_status(const conmon_message_body_t *body)
{
    return aud_get_u16_be(body->data + kLockResetStatus);
}

uint16_t conmon_audinate_get_lock_reset_num_uuids(const conmon_message_body_t *body)
{
    return aud_get_u16_be(body->data + kLockNumUuids);
}

uint16_t conmon_audinate_get_lock_reset_uuid_size(const conmon_message_body_t *body)
{
    return aud_get_u16_be(body->data + kLockUuidSize);
}

// Returns a pointer into the body, valid only as long as the body is, or null when there is no
// such entry. It checks the bounds itself, so it also copes with a body that has not been
// validated.
const uint8_t *conmon_audinate_get_lock_reset_uuid_at_index(const conmon_message_body_t *body, uint16_t index,
                                                            size_t body_length)
{
    body_length = bounded(body_length);
    if (!body || body_length < kLockFixedSize)
        return nullptr;
    const uint16_t count = conmon_audinate_get_lock_reset_num_uuids(body);
    const uint16_t size = conmon_audinate_get_lock_reset_uuid_size(body);
    const uint16_t offset = aud_get_u16_be(body->data + kLockUuidOffset);
    if (count == 0 || offset == 0 || index >= count)
        return nullptr;
    // Widened to 64 bits because index times size can exceed an int. With offset 18, size 16 and
    // index 2 the entry starts at 50 and needs a body of at least 66 bytes.
    const uint64_t position = offset + uint64_t(index) * size;
    if (!fits(position, size, body_length))
        return nullptr;
    return body->data + position;
}

// Checks the length only; version and type are left to the caller.
aud_error_t conmon_audinate_head_validate(const conmon_message_body_t *body, size_t body_length)
{
    if (!body)
        return AUD_ERR_INVALIDPARAMETER;
    if (body_length < CONMON_AUDINATE_HEAD_SIZE || body_length > CONMON_MESSAGE_MAX_BODY_SIZE)
        return AUD_ERR_INVALIDDATA;
    return AUD_SUCCESS;
}

aud_error_t conmon_audinate_lock_status_validate(const conmon_message_body_t *body, size_t body_length)
{
    const aud_error_t result = conmon_audinate_head_validate(body, body_length);
    if (result != AUD_SUCCESS)
        return result;
    if (body_length < kLockFixedSize)
        return AUD_ERR_INVALIDDATA;
    const uint16_t count = conmon_audinate_get_lock_reset_num_uuids(body);
    const uint16_t offset = aud_get_u16_be(body->data + kLockUuidOffset);
    // A zero count or zero offset means no list and is valid. Otherwise the whole list must lie
    // inside the body, multiplied in 64 bits so that a large count cannot wrap to a small size.
    if (count != 0 && offset != 0
        && !fits(offset, uint64_t(count) * conmon_audinate_get_lock_reset_uuid_size(body), body_length))
        return AUD_ERR_INVALIDDATA;
    return AUD_SUCCESS;
}

void init_message_size_info(conmon_message_size_info_t *info, uint64_t used)
{
    if (!info)
        return;
    // Zero capacity asks for the default, so the caller must set this field before the call.
    if (info->capacity == 0)
        info->capacity = CONMON_MESSAGE_MAX_BODY_SIZE;
    // Starting behind the head keeps offset 0 free to mean "absent".
    info->used = used ? used : uint64_t(CONMON_AUDINATE_HEAD_SIZE);
}

// Reserves size bytes and gives their offset in message byte order, ready to store in a field.
// align_mask is the alignment minus one. On failure neither info nor the outputs change; the
// reserved bytes are not cleared.
aud_error_t offset_allocate(conmon_message_body_t *body, conmon_message_size_info_t *info, uint64_t align_mask,
                            uint64_t size, uint16_t *out_offset, void **out_pointer)
{
    if (!body || !info || !out_offset)
        return AUD_ERR_INVALIDPARAMETER;
    if (size == 0) {
        *out_offset = 0;
        return AUD_SUCCESS;
    }
    // The body record holds 1448 bytes whatever capacity a caller set, and an offset
    // must fit its 16 bits.
    const uint64_t limit = CONMON_MESSAGE_MAX_BODY_SIZE;
    const uint64_t capacity = info->capacity < limit ? info->capacity : limit;
    uint64_t position = info->used;
    if (position & align_mask) {
        if (position > UINT64_MAX - align_mask)
            return AUD_ERR_NOMEMORY;
        // Rounds up to the next boundary: 13 with mask 3 becomes 16.
        position = (position + align_mask) & ~align_mask;
    }
    if (!fits(position, size, capacity))
        return AUD_ERR_NOMEMORY;
    info->used = position + size;
    *out_offset = aud_swap_be16(static_cast<uint16_t>(position));
    if (out_pointer)
        *out_pointer = body->data + position;
    return AUD_SUCCESS;
}

aud_error_t offset_allocate_string(conmon_message_body_t *body, conmon_message_size_info_t *info, const char *text,
                                   uint16_t *out_offset)
{
    if (!text) {
        if (!out_offset)
            return AUD_ERR_INVALIDPARAMETER;
        *out_offset = 0;
        return AUD_SUCCESS;
    }
    // The terminator is stored too, so an empty string takes one byte and stays distinct from a
    // null text, which gets offset 0.
    const size_t length = strlen(text) + 1;
    void *place = nullptr;
    const aud_error_t result = offset_allocate(body, info, 0, length, out_offset, &place);
    if (result != AUD_SUCCESS)
        return result;
    memcpy(place, text, length);
    return AUD_SUCCESS;
}

// Takes the offset as stored in the message. Offset 0 yields AUD_ERR_NOTFOUND before any argument
// check, and out_pointer is written only on success.
aud_error_t offset_to_pointer(const conmon_message_body_t *body, size_t body_length, uint16_t offset,
                              size_t object_size, const void **out_pointer, uint64_t align_mask)
{
    if (offset == 0)
        return AUD_ERR_NOTFOUND;
    if (!out_pointer || !body)
        return AUD_ERR_INVALIDPARAMETER;
    const uint16_t position = aud_swap_be16(offset);
    if (!fits(position, object_size, bounded(body_length)))
        return AUD_ERR_TRUNCATED;
    const uint8_t *pointer = body->data + position;
    // This tests the real address, whereas offset_allocate aligns the offset, so the body itself
    // must be suitably aligned too.
    if (reinterpret_cast<uintptr_t>(pointer) & align_mask)
        return AUD_ERR_INVALIDDATA;
    *out_pointer = pointer;
    return AUD_SUCCESS;
}

aud_error_t offset_to_string(const conmon_message_body_t *body, size_t body_length, uint16_t offset,
                             const char **out_string)
{
    if (offset == 0)
        return AUD_ERR_NOTFOUND;
    if (!out_string || !body)
        return AUD_ERR_INVALIDPARAMETER;
    body_length = bounded(body_length);
    const uint16_t position = aud_swap_be16(offset);
    // The terminator must lie inside the body, otherwise later string calls would run past its
    // end.
    if (position >= body_length || !memchr(body->data + position, 0, body_length - position)) {
        *out_string = nullptr;
        return AUD_ERR_TRUNCATED;
    }
    *out_string = reinterpret_cast<const char *>(body->data + position);
    return AUD_SUCCESS;
}

conmon_message_window_t *conmon_message_window_new(uint16_t slot_count, uint16_t window_seconds)
{
    // A window without slots could remember nothing and would divide by zero.
    if (slot_count == 0)
        return nullptr;
    conmon_message_window_t *window = static_cast<conmon_message_window_t *>(calloc(1, sizeof *window));
    if (!window)
        return nullptr;
    // Zeroed slots have no network bits set, which marks them as unused for the search in
    // conmon_message_window_add.
    window->entries = static_cast<conmon_message_window_entry *>(calloc(slot_count, sizeof *window->entries));
    if (!window->entries) {
        free(window);
        return nullptr;
    }
    window->num_slots = slot_count;
    window->window_seconds = window_seconds;
    return window;
}

void conmon_message_window_delete(conmon_message_window_t *window)
{
    if (!window)
        return;
    free(window->entries);
    free(window);
}

namespace {

bool earlier(const aud_utime_t &a, const aud_utime_t &b)
{
    return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_usec < b.tv_usec);
}

} // namespace

// Returns AUD_TRUE for a message to deliver and AUD_FALSE for a repeat within the window, whether
// it came over the same network or the other one.
aud_bool_t conmon_message_window_add(conmon_message_window_t *window, const dante_instance_id_t *source,
                                     uint16_t seqnum, uint16_t network, const aud_sockaddr_t *sender,
                                     const aud_utime_t *now)
{
    // Only two networks have a place for their sender; anything else is delivered
    // without being remembered.
    if (!window || !window->entries || !now || network >= CONMON_MAX_NETWORKS)
        return AUD_TRUE;
    // Network 0 gives 1 and network 1 gives 2, so a message seen on both ends up with 3.
    const uint16_t bit = static_cast<uint16_t>(1u << network);

    for (uint16_t i = 0; i < window->num_slots; ++i) {
        conmon_message_window_entry &slot = window->entries[i];
        if (slot.seqnum != seqnum || slot.networks == 0)
            continue;
        // Without a source the sequence number alone decides the match.
        if (source && memcmp(&slot.source, source, sizeof slot.source) != 0)
            continue;
        aud_utime_t deadline = slot.first_arrival;
        deadline.tv_sec += window->window_seconds;
        // The deadline itself is already outside: first seen at 100.5 with a 5 second window, a
        // copy at 105.5 counts as new. Repeats do not move first_arrival, so they never prolong
        // the window.
        if (!earlier(*now, deadline))
            continue;
        slot.networks |= bit;
        if (sender)
            slot.senders[network] = *sender;
        return AUD_FALSE;
    }

    // Overwrites the entry added longest ago, even if its window is still open. With 4 slots, a
    // fifth new message displaces the first, so the slot count limits how many messages are
    // remembered.
    conmon_message_window_entry &slot = window->entries[window->next_slot];
    slot.seqnum = seqnum;
    slot.networks = bit;
    if (sender)
        slot.senders[network] = *sender;
    else
        memset(&slot.senders[network], 0, sizeof slot.senders[network]);
    // The slot is reused, so each field that the search compares must be set again here.
    slot.first_arrival = *now;
    if (source)
        slot.source = *source;
    else
        memset(&slot.source, 0, sizeof slot.source);
    window->next_slot = static_cast<uint16_t>((window->next_slot + 1) % window->num_slots);
    return AUD_TRUE;
}
