/*
 * Implements a bit set of 16-bit ids on a plain byte array, with the number of present ids kept
 * beside the bits. Single-id and range changes adjust that count as each bit flips, while the bulk
 * operations rewrite whole bytes and then count the bits again. Nearly every query goes through
 * one membership test that also rejects 0 and ids beyond the set's limit. A set must be
 * initialised before any other call, and storage handed in by a caller is used but not released
 * here.
 */
#include "routing_model_idset.h"

#include <cstdlib>
#include <cstring>

namespace {

// Gives 8191 bytes, the largest size whose 8 × bytes (65528) still fits the 16-bit max_id.
constexpr unsigned kMaxBytes = 0xFFFF / 8;

// Takes id as unsigned so that callers can pass id + 1 without wrapping at 65535. Id 10 tests byte
// 1, bit 1.
bool Present(const drm_idset_t *idset, unsigned id)
{
    return id != 0 && id <= idset->max_id && (idset->bytes[(id - 1) / 8] & (1u << ((id - 1) % 8)));
}

uint16_t Recount(drm_idset_t *idset)
{
    unsigned count = 0;
    for (unsigned i = 0; i < idset->num_bytes; ++i)
        count += static_cast<unsigned>(__builtin_popcount(idset->bytes[i]));
    idset->num_ids = static_cast<uint16_t>(count);
    return idset->num_ids;
}

// Keeps the invariant that no id above max_id is present.
void DropAboveMax(drm_idset_t *idset)
{
    // Starts at max_id because bit max_id belongs to id max_id + 1. With max_id 20 and 3 bytes,
    // bits 20 to 23 are cleared.
    for (unsigned bit = idset->max_id; bit < 8u * idset->num_bytes; ++bit)
        idset->bytes[bit / 8] &= static_cast<uint8_t>(~(1u << (bit % 8)));
}

} // namespace

void drm_idset_initialise(drm_idset_t *idset, uint16_t bytes, uint8_t *buffer)
{
    if (bytes > kMaxBytes)
        bytes = kMaxBytes;
    idset->num_ids = 0;
    idset->owns_bytes = 0;
    if (buffer) {
        idset->bytes = buffer;
        memset(buffer, 0, bytes);
    } else {
        // Asks for at least one byte, since calloc of zero bytes may return null, which would look
        // like a failed allocation.
        idset->bytes = static_cast<uint8_t *>(calloc(bytes ? bytes : 1, 1));
        if (!idset->bytes) {
            idset->max_id = 0;
            idset->num_bytes = 0;
            return;
        }
        idset->owns_bytes = 1;
    }
    idset->num_bytes = bytes;
    idset->max_id = static_cast<uint16_t>(8u * bytes);
}

void drm_idset_initialise_with_max(drm_idset_t *idset, uint16_t max_id)
{
    // Rounds up to whole bytes: max_id 20 needs 3 bytes, and the four spare bits stay clear
    // because max_id bounds every id.
    const unsigned bytes = (max_id + 7u) / 8u;
    idset->owns_bytes = 0;
    idset->bytes = static_cast<uint8_t *>(calloc(bytes ? bytes : 1, 1));
    if (!idset->bytes)
        return;
    idset->owns_bytes = 1;
    idset->num_bytes = static_cast<uint16_t>(bytes);
    idset->max_id = max_id;
    idset->num_ids = 0;
}

void drm_idset_free(drm_idset_t *idset)
{
    if (idset->owns_bytes)
        free(idset->bytes);
    // Resetting the pointer and the ownership flag means a second call releases nothing.
    idset->bytes = nullptr;
    idset->owns_bytes = 0;
    idset->num_bytes = 0;
    idset->max_id = 0;
    idset->num_ids = 0;
}

void drm_idset_clear(drm_idset_t *idset)
{
    idset->num_ids = 0;
    if (idset->bytes)
        memset(idset->bytes, 0, idset->num_bytes);
}

int drm_idset_add(drm_idset_t *idset, uint16_t id)
{
    // Refusing an id already present keeps num_ids equal to the number of set bits.
    if (id == 0 || id > idset->max_id || Present(idset, id))
        return 0;
    AUD_ASSERT(idset->num_ids < 8*idset->num_bytes);
    idset->bytes[(id - 1) / 8] |= static_cast<uint8_t>(1u << ((id - 1) % 8));
    ++idset->num_ids;
    return 1;
}

int drm_idset_remove(drm_idset_t *idset, uint16_t id)
{
    if (id == 0 || id > idset->max_id || !Present(idset, id))
        return 0;
    AUD_ASSERT(idset->num_ids > 0);
    idset->bytes[(id - 1) / 8] &= static_cast<uint8_t>(~(1u << ((id - 1) % 8)));
    --idset->num_ids;
    return 1;
}

aud_bool_t drm_idset_contains(const drm_idset_t *idset, uint16_t id)
{
    return Present(idset, id) ? AUD_TRUE : AUD_FALSE;
}

uint16_t drm_idset_add_range(drm_idset_t *idset, uint16_t first, uint16_t last)
{
    // The counter is wider than 16 bits, so the loop still ends when last is 65535. If first is
    // above last, nothing changes.
    for (unsigned id = first ? first : 1u; id <= last && id <= idset->max_id; ++id) {
        if (Present(idset, id))
            continue;
        AUD_ASSERT(idset->num_ids < 8*idset->num_bytes);
        idset->bytes[(id - 1) / 8] |= static_cast<uint8_t>(1u << ((id - 1) % 8));
        ++idset->num_ids;
    }
    return idset->num_ids;
}

uint16_t drm_idset_remove_range(drm_idset_t *idset, uint16_t first, uint16_t last)
{
    for (unsigned id = first ? first : 1u; id <= last && id <= idset->max_id; ++id) {
        if (!Present(idset, id))
            continue;
        AUD_ASSERT(idset->num_ids);
        idset->bytes[(id - 1) / 8] &= static_cast<uint8_t>(~(1u << ((id - 1) % 8)));
        --idset->num_ids;
    }
    return idset->num_ids;
}

aud_bool_t drm_idset_equals(const drm_idset_t *idset1, const drm_idset_t *idset2)
{
    AUD_ASSERT(idset1);
    AUD_ASSERT(idset2);
    AUD_ASSERT(idset1->bytes);
    AUD_ASSERT(idset2->bytes);
    // Sets of different sizes are a caller error and assert instead of comparing unequal.
    AUD_ASSERT(idset1->num_bytes == idset2->num_bytes);
    return (idset1->num_ids == idset2->num_ids && memcmp(idset1->bytes, idset2->bytes, idset1->num_bytes) == 0)
        ? AUD_TRUE
        : AUD_FALSE;
}

int drm_idset_copy(drm_idset_t *to, const drm_idset_t *from)
{
    AUD_ASSERT(to);
    AUD_ASSERT(from);
    AUD_ASSERT(to->bytes);
    AUD_ASSERT(from->bytes);
    AUD_ASSERT(to->num_bytes == from->num_bytes);
    // The count travels with the bits, so no recount is needed.
    to->num_ids = from->num_ids;
    memcpy(to->bytes, from->bytes, to->num_bytes);
    return 1;
}

uint16_t drm_idset_add_idset(drm_idset_t *a, const drm_idset_t *b)
{
    if (!a || !b || !a->bytes || !b->bytes)
        return 0;
    const unsigned shared = a->num_bytes < b->num_bytes ? a->num_bytes : b->num_bytes;
    for (unsigned i = 0; i < shared; ++i)
        a->bytes[i] |= b->bytes[i];
    // The last shared byte of b may hold ids beyond a's limit. With a's max_id 20, id 22 from b
    // arrives as bit 5 of byte 2 and is removed here, before the recount.
    DropAboveMax(a);
    return Recount(a);
}

uint16_t drm_idset_mask_idset(drm_idset_t *a, const drm_idset_t *b)
{
    if (!a || !b || !a->bytes || !b->bytes)
        return 0;
    // Bytes of a beyond the end of b become 0, because b holds none of those ids.
    for (unsigned i = 0; i < a->num_bytes; ++i)
        a->bytes[i] &= i < b->num_bytes ? b->bytes[i] : 0;
    return Recount(a);
}

uint16_t drm_idset_exclude_idset(drm_idset_t *a, const drm_idset_t *b)
{
    if (!a || !b || !a->bytes || !b->bytes)
        return 0;
    // Bytes of a beyond the end of b stay as they are, since b has nothing to take away there.
    const unsigned shared = a->num_bytes < b->num_bytes ? a->num_bytes : b->num_bytes;
    for (unsigned i = 0; i < shared; ++i)
        a->bytes[i] &= static_cast<uint8_t>(~b->bytes[i]);
    return Recount(a);
}

uint16_t drm_idset_get_nth_element(const drm_idset_t *idset, uint16_t n)
{
    if (n >= idset->num_ids)
        return 0;
    unsigned seen = 0;
    for (unsigned id = 1; id <= idset->max_id; ++id) {
        // seen advances only on present ids. In {3, 7, 9} with n = 1, id 3 raises seen to 1 and id
        // 7 matches.
        if (Present(idset, id) && seen++ == n)
            return static_cast<uint16_t>(id);
    }
    return 0;
}

uint16_t drm_idset_get_next_in_set(const drm_idset_t *idset, uint16_t id)
{
    // Starting from 0 finds the smallest id, which is how an iteration begins.
    for (unsigned next = id + 1u; next <= idset->max_id; ++next) {
        if (Present(idset, next))
            return static_cast<uint16_t>(next);
    }
    return 0;
}

uint16_t drm_idset_get_range_end(const drm_idset_t *idset, uint16_t id)
{
    // The starting id is taken as present without a test; drm_idset_get_next_range passes one it
    // has just found.
    unsigned end = id;
    while (end < idset->max_id && Present(idset, end + 1))
        ++end;
    return static_cast<uint16_t>(end);
}

int drm_idset_get_next_range(const drm_idset_t *idset, uint16_t *in_from, uint16_t *out_to)
{
    AUD_ASSERT(in_from && out_to);
    // For {1, 2, 3, 7}, starting at 0 gives 1 to 3, starting at 3 gives 7 to 7, and starting at 7
    // returns 0 with both outputs untouched. Passing the run's first id again instead of its end
    // would return 2 to 3.
    const uint16_t first = drm_idset_get_next_in_set(idset, *in_from);
    if (!first)
        return 0;
    *in_from = first;
    *out_to = drm_idset_get_range_end(idset, first);
    return 1;
}

size_t drm_idset_from_array(drm_idset_t *idset, const uint8_t *source, size_t length)
{
    if (length == 0 || !source || idset->num_bytes == 0 || idset->max_id == 0 || !idset->bytes) {
        drm_idset_clear(idset);
        return length;
    }
    const size_t used = length < idset->num_bytes ? length : idset->num_bytes;
    // Clearing first leaves the bytes that a short source does not reach empty.
    memset(idset->bytes, 0, idset->num_bytes);
    memcpy(idset->bytes, source, used);
    // The source may carry bits above max_id, so they must go before the count is taken.
    DropAboveMax(idset);
    Recount(idset);
    // With 3 bytes of storage and 5 source bytes, 2 are reported as unused.
    return length - used;
}
