#pragma once
// Fixed-size bit sets of 16-bit ids counted from 1 (channel or flow ids). Id k is
// bit (k − 1) mod 8 of byte (k − 1) / 8, bit 0 the least significant. Sets are
// allocated once and never resized.

#include "dante/platform_shared/aud_types.h"

#include <cstddef>
#include <cstdint>

typedef struct drm_idset
{
    uint16_t num_ids;
    uint16_t max_id;
    uint16_t num_bytes;
    uint8_t *bytes;
    // Set when the storage was allocated here and drm_idset_free releases it; storage
    // a caller hands over stays the caller's.
    uint8_t owns_bytes;
} drm_idset_t;

// max_id = 8 × bytes; with a buffer it is used (and zeroed), without one storage is
// allocated (max_id and num_bytes 0 when that fails).
void drm_idset_initialise(drm_idset_t *idset, uint16_t bytes, uint8_t *buffer);
void drm_idset_initialise_with_max(drm_idset_t *idset, uint16_t max_id);
void drm_idset_free(drm_idset_t *idset);
void drm_idset_clear(drm_idset_t *idset);
// 1 when added or removed; 0 for id 0, an id above max_id, or no change.
int drm_idset_add(drm_idset_t *idset, uint16_t id);
int drm_idset_remove(drm_idset_t *idset, uint16_t id);
aud_bool_t drm_idset_contains(const drm_idset_t *idset, uint16_t id);
// Every id from max(first, 1) to last, stopping at max_id; the new num_ids.
uint16_t drm_idset_add_range(drm_idset_t *idset, uint16_t first, uint16_t last);
uint16_t drm_idset_remove_range(drm_idset_t *idset, uint16_t first, uint16_t last);
// Both sets must have storage of the same size.
aud_bool_t drm_idset_equals(const drm_idset_t *idset1, const drm_idset_t *idset2);
int drm_idset_copy(drm_idset_t *to, const drm_idset_t *from);
// a becomes a ∪ b, a ∩ b, a \ b; a's new num_ids (0 when either is missing). Bytes one
// set lacks count as empty; a never gains an id above its max_id.
uint16_t drm_idset_add_idset(drm_idset_t *a, const drm_idset_t *b);
uint16_t drm_idset_mask_idset(drm_idset_t *a, const drm_idset_t *b);
uint16_t drm_idset_exclude_idset(drm_idset_t *a, const drm_idset_t *b);
// The (n + 1)-th smallest id, 0 when n ≥ num_ids.
uint16_t drm_idset_get_nth_element(const drm_idset_t *idset, uint16_t n);
// The smallest present id above id, 0 when none.
uint16_t drm_idset_get_next_in_set(const drm_idset_t *idset, uint16_t id);
// The last id of the run of consecutive present ids from id on (at most max_id).
uint16_t drm_idset_get_range_end(const drm_idset_t *idset, uint16_t id);
// The first run after *in_from: its first id in *in_from, its last in *out_to; 0 when
// none follows. Iterate from 0, then from the previous run's end.
int drm_idset_get_next_range(const drm_idset_t *idset, uint16_t *in_from, uint16_t *out_to);
// Loads the set from min(length, num_bytes) bytes (missing bytes empty, ids above
// max_id dropped); returns the source bytes not used. A set or source without room is
// cleared and length returned.
size_t drm_idset_from_array(drm_idset_t *idset, const uint8_t *source, size_t length);
