/*
 * Keeps the encodings that go with one sample rate and finds what two such records have in common.
 * PCM widths are folded into a bit map, one bit per byte size, while other encodings sit in a
 * short ascending list; the first encoding added and the first PCM width added are remembered as
 * the native ones. dante_formats_add_encoding maintains that shape, and setting or filtering a
 * record goes through it after clearing. Loops over the list cap the stored count at the array
 * size, so a wrong count cannot lead them past the end.
 */
#include "dante/src/discovery/dante_formats.h"

#include <cstring>

namespace {

// Encoding numbers from 1 to DANTE_ENCODING_PCM_MAX are themselves PCM widths in bits.
bool IsPcm(dante_encoding_t encoding)
{
    return encoding >= 1 && encoding <= DANTE_ENCODING_PCM_MAX;
}

// Bytes per sample of a PCM width; 0 for anything else.
unsigned int PcmBytes(dante_encoding_t encoding)
{
    // Rounds up to whole bytes: 16 gives 2, while 20 and 24 both give 3 and so share a bit in
    // pcm_map.
    return IsPcm(encoding) ? (encoding + 7u) / 8u : 0u;
}

// Leaves the sample rate and the old list entries in place; with a count of 0 the entries are no
// longer read.
void ClearEncodings(dante_formats_t *formats)
{
    formats->native_encoding = DANTE_ENCODING_NONE;
    formats->num_non_pcm_encodings = 0;
    formats->native_pcm = DANTE_ENCODING_NONE;
    formats->pcm_map = 0;
}

} // namespace

dante_samplerate_t dante_formats_get_samplerate(const dante_formats_t *formats)
{
    return formats->samplerate;
}

dante_encoding_t dante_formats_get_native_encoding(const dante_formats_t *formats)
{
    return formats->native_encoding;
}

uint16_t dante_formats_num_non_pcm_encodings(const dante_formats_t *formats)
{
    return formats->num_non_pcm_encodings;
}

// Points into the record itself, so later additions can shift the entries under the caller. Only
// the first num_non_pcm_encodings of them are meaningful.
const dante_encoding_t *dante_formats_get_non_pcm_encodings(const dante_formats_t *formats)
{
    return formats->non_pcm_encodings;
}

dante_encoding_t dante_formats_non_pcm_encoding_at_index(const dante_formats_t *formats, unsigned int index)
{
    // The second test matters when the stored count is larger than the array.
    if (index >= formats->num_non_pcm_encodings || index >= DANTE_FORMATS_MAX_NON_PCM_ENCODINGS)
        return DANTE_ENCODING_NONE;
    return formats->non_pcm_encodings[index];
}

dante_encoding_t dante_formats_get_native_pcm(const dante_formats_t *formats)
{
    return formats->native_pcm;
}

uint16_t dante_formats_get_pcm_map(const dante_formats_t *formats)
{
    return formats->pcm_map;
}

int dante_formats_is_complete(const dante_formats_t *formats)
{
    return formats->samplerate != 0 && formats->native_encoding != DANTE_ENCODING_NONE;
}

// PCM widths match by byte size, not exact width: after 24 was added, 20 is found too, as both use
// bit 2.
int dante_formats_has_encoding(const dante_formats_t *formats, dante_encoding_t encoding)
{
    const unsigned int bytes = PcmBytes(encoding);
    // bytes must be tested before the shift: for a non-PCM encoding it is 0, and bytes - 1 would
    // wrap to a huge shift count.
    if (formats->pcm_map != 0 && bytes >= 1 && (formats->pcm_map & (1u << (bytes - 1))) != 0)
        return 1;
    // A record never holds more than eight, whatever its count says.
    unsigned int count = formats->num_non_pcm_encodings;
    if (count > DANTE_FORMATS_MAX_NON_PCM_ENCODINGS)
        count = DANTE_FORMATS_MAX_NON_PCM_ENCODINGS;
    for (unsigned int i = 0; i < count; ++i) {
        if (formats->non_pcm_encodings[i] == encoding)
            return 1;
        if (formats->non_pcm_encodings[i] > encoding)
            break; // ascending: nothing further can match
    }
    return 0;
}

int dante_formats_has_format(const dante_formats_t *formats, const dante_format_t *format)
{
    return formats->samplerate == format->samplerate && dante_formats_has_encoding(formats, format->encoding);
}

// Adding 24 and then 16 makes both native fields 24 and the map 0x6. Repeating a PCM width changes
// nothing, but repeating a non-PCM encoding takes another list place. Only a non-PCM encoding can
// be refused, when the list is full.
aud_error_t dante_formats_add_encoding(dante_formats_t *formats, dante_encoding_t encoding)
{
    if (formats->native_encoding == DANTE_ENCODING_NONE)
        formats->native_encoding = encoding;
    const unsigned int bytes = PcmBytes(encoding);
    if (bytes >= 1) {
        formats->pcm_map = static_cast<uint16_t>(formats->pcm_map | (1u << (bytes - 1)));
        if (formats->native_pcm == DANTE_ENCODING_NONE)
            formats->native_pcm = encoding;
        return AUD_SUCCESS;
    }
    const unsigned int count = formats->num_non_pcm_encodings;
    if (count >= DANTE_FORMATS_MAX_NON_PCM_ENCODINGS)
        return AUD_ERR_TRUNCATED;
    // After any equal entries, so the order of arrival among equals is kept.
    unsigned int place = count;
    // Insertion from the end: adding 2000 to 1000, 3000 moves 3000 up one place and puts 2000
    // between them. Lookups stop at the first larger entry, so they depend on this order.
    while (place > 0 && formats->non_pcm_encodings[place - 1] > encoding) {
        formats->non_pcm_encodings[place] = formats->non_pcm_encodings[place - 1];
        --place;
    }
    formats->non_pcm_encodings[place] = encoding;
    formats->num_non_pcm_encodings = static_cast<uint16_t>(count + 1);
    return AUD_SUCCESS;
}

// Returns how many encodings were not stored. The order of the input matters: its first entry
// becomes native in an empty record, and once the list is full later non-PCM entries are refused
// whatever their value, while PCM widths still go in.
unsigned int dante_formats_set_encodings(dante_formats_t *formats, const dante_encoding_t *encodings,
                                         unsigned int count)
{
    // Comes before the argument checks, so a record with a native encoding is emptied even when
    // count is 0 or encodings is null.
    if (formats->native_encoding != DANTE_ENCODING_NONE)
        ClearEncodings(formats);
    if (count == 0)
        return 0;
    if (!encodings)
        return count;
    unsigned int refused = 0;
    for (unsigned int i = 0; i < count; ++i) {
        if (dante_formats_add_encoding(formats, encodings[i]) != AUD_SUCCESS)
            ++refused;
    }
    return refused;
}

// Copies everything but the sample rate, which stays the destination's own.
aud_error_t dante_formats_copy_encodings(dante_formats_t *destination, const dante_formats_t *source)
{
    if (!destination || !source)
        return AUD_ERR_INVALIDPARAMETER;
    destination->native_encoding = source->native_encoding;
    destination->num_non_pcm_encodings = source->num_non_pcm_encodings;
    destination->_reserved = source->_reserved;
    destination->native_pcm = source->native_pcm;
    destination->pcm_map = source->pcm_map;
    // Copies the whole array rather than the counted entries, so the count cannot make it overrun.
    memcpy(destination->non_pcm_encodings, source->non_pcm_encodings, sizeof destination->non_pcm_encodings);
    return AUD_SUCCESS;
}

// Two records with the same encodings can still differ: 16 then 24 and 24 then 16 have equal maps
// but different native encodings. List entries beyond the count are ignored, and two null pointers
// are equal.
int dante_formats_equals(const dante_formats_t *a, const dante_formats_t *b)
{
    if (a == b)
        return 1;
    if (!a || !b)
        return 0;
    if (a->num_non_pcm_encodings != b->num_non_pcm_encodings || a->samplerate != b->samplerate
        || a->native_encoding != b->native_encoding || a->native_pcm != b->native_pcm || a->pcm_map != b->pcm_map)
        return 0;
    unsigned int count = a->num_non_pcm_encodings;
    if (count > DANTE_FORMATS_MAX_NON_PCM_ENCODINGS)
        count = DANTE_FORMATS_MAX_NON_PCM_ENCODINGS;
    for (unsigned int i = 0; i < count; ++i) {
        if (a->non_pcm_encodings[i] != b->non_pcm_encodings[i])
            return 0;
    }
    return 1;
}

// Tries in turn a's non-PCM native encoding, b's, a shared PCM width, and the first shared list
// entry. The arguments are not interchangeable: when each side supports the other's non-PCM
// native, a's wins.
dante_encoding_t dante_formats_get_preferred_encoding(const dante_formats_t *a, const dante_formats_t *b)
{
    if (!IsPcm(a->native_encoding) && dante_formats_has_encoding(b, a->native_encoding))
        return a->native_encoding;
    if (!IsPcm(b->native_encoding) && dante_formats_has_encoding(a, b->native_encoding))
        return b->native_encoding;
    if (a->native_pcm != 0 && b->native_pcm != 0) {
        const unsigned int smaller = a->native_pcm < b->native_pcm ? a->native_pcm : b->native_pcm;
        // Rounds down, so a native width of 20 starts the search at 16.
        unsigned int bytes = smaller / 8u;
        if (bytes == 0)
            bytes = 1; // widths below 8 bits have no bit of their own to start from
        // Searches upwards from the smaller native width. With natives 24 and 16 and both widths
        // shared the answer is 16; if only 24 is shared, 16 fails and 24 is returned. Shared
        // widths below the start are not considered.
        for (; bytes <= 8; ++bytes) {
            const unsigned int bit = 1u << (bytes - 1);
            if ((a->pcm_map & bit) && (b->pcm_map & bit))
                return static_cast<dante_encoding_t>(bytes * 8);
        }
        // Two records that both have PCM end here even when no width matched, so the list search
        // below runs only if at least one has no native PCM.
        return DANTE_LEGACY_ENCODING_PCM;
    }
    unsigned int count = a->num_non_pcm_encodings;
    if (count > DANTE_FORMATS_MAX_NON_PCM_ENCODINGS)
        count = DANTE_FORMATS_MAX_NON_PCM_ENCODINGS;
    for (unsigned int i = 0; i < count; ++i) {
        if (dante_formats_has_encoding(b, a->non_pcm_encodings[i]))
            return a->non_pcm_encodings[i];
    }
    return DANTE_ENCODING_NONE;
}

// Needs equal sample rates as well as a common encoding. format may be null to ask only whether
// one exists, and is left unchanged when the result is 0.
int dante_formats_get_preferred_format(const dante_formats_t *a, const dante_formats_t *b, dante_format_t *format)
{
    if (a->samplerate != b->samplerate)
        return 0;
    const dante_encoding_t encoding = dante_formats_get_preferred_encoding(a, b);
    if (encoding == DANTE_ENCODING_NONE)
        return 0;
    if (format) {
        format->samplerate = a->samplerate;
        format->encoding = encoding;
    }
    return 1;
}

// The legacy form has a single PCM entry, so the PCM widths together count as one.
unsigned int dante_formats_num_legacy_encodings(const dante_formats_t *formats)
{
    return formats->num_non_pcm_encodings + (formats->native_pcm != 0 ? 1u : 0u);
}

void dante_formats_get_legacy_encodings(const dante_formats_t *formats, dante_legacy_encodings_t *legacy)
{
    legacy->num_encodings = 0;
    if (formats->native_pcm != 0)
        legacy->encodings[legacy->num_encodings++] = DANTE_LEGACY_ENCODING_PCM;
    unsigned int count = formats->num_non_pcm_encodings;
    if (count > DANTE_FORMATS_MAX_NON_PCM_ENCODINGS)
        count = DANTE_FORMATS_MAX_NON_PCM_ENCODINGS;
    // The PCM entry uses one of the places, so with PCM present and a full list the highest
    // non-PCM encoding is left out.
    for (unsigned int i = 0; i < count && legacy->num_encodings < DANTE_FORMATS_MAX_NON_PCM_ENCODINGS; ++i)
        legacy->encodings[legacy->num_encodings++] = formats->non_pcm_encodings[i];
}

// Order: the native encoding, the other list entries ascending, the native PCM width, then the
// remaining widths ascending. count holds the capacity on entry and the full number on return,
// which may be larger than what was stored; null encodings only counts.
void dante_formats_list_encodings(const dante_formats_t *formats, uint32_t *count, dante_encoding_t *encodings)
{
    const uint32_t capacity = *count;
    uint32_t n = 0;
    const auto put = [&](dante_encoding_t encoding) {
        if (encodings && n < capacity)
            encodings[n] = encoding;
        ++n;
    };
    if (formats->native_encoding == DANTE_ENCODING_NONE) {
        *count = 0;
        return;
    }
    const dante_encoding_t native = formats->native_encoding;
    put(native);
    unsigned int listed = formats->num_non_pcm_encodings;
    if (listed > DANTE_FORMATS_MAX_NON_PCM_ENCODINGS)
        listed = DANTE_FORMATS_MAX_NON_PCM_ENCODINGS;
    for (unsigned int i = 0; i < listed; ++i) {
        if (formats->non_pcm_encodings[i] != native)
            put(formats->non_pcm_encodings[i]);
    }
    const dante_encoding_t pcm = formats->native_pcm;
    if (pcm != 0 && pcm != native)
        put(pcm);
    for (unsigned int bit = 0; bit < 16; ++bit) {
        if (!(formats->pcm_map & (1u << bit)))
            continue;
        // Bit 2 stands for 24. With native 24 and map 0x6 the result is 24, 16; with native 20 the
        // same bit also lists 24, since only exact repeats are skipped.
        const dante_encoding_t width = static_cast<dante_encoding_t>((bit + 1) * 8);
        if (width != native && width != pcm)
            put(width);
    }
    *count = n;
}

// Builds a record whose native encoding is the chosen one, plus the source's encodings compatible
// with it. The checks come before the first write, so a failure leaves the destination unchanged.
// The two records must be distinct, because the destination is cleared before the source is read.
aud_error_t dante_formats_filter_native(dante_formats_t *destination, const dante_formats_t *source,
                                        dante_encoding_t encoding)
{
    if (!destination || !source || !dante_formats_is_complete(source))
        return AUD_ERR_INVALIDPARAMETER;
    if (encoding == DANTE_ENCODING_NONE)
        encoding = source->native_encoding;
    if (!dante_formats_has_encoding(source, encoding))
        return AUD_ERR_INVALIDDATA;
    destination->samplerate = 0;
    ClearEncodings(destination);
    destination->samplerate = source->samplerate;
    // Must be the first addition after the clear, since that is what makes the encoding native.
    dante_formats_add_encoding(destination, encoding);
    unsigned int count = source->num_non_pcm_encodings;
    if (count > DANTE_FORMATS_MAX_NON_PCM_ENCODINGS)
        count = DANTE_FORMATS_MAX_NON_PCM_ENCODINGS;
    for (unsigned int i = 0; i < count; ++i) {
        const dante_encoding_t other = source->non_pcm_encodings[i];
        if (other != encoding && dante_encodings_are_compatible(other, destination->native_encoding))
            dante_formats_add_encoding(destination, other);
    }
    // Steps through whole-byte widths. Meeting the chosen width again is harmless: it sets a bit
    // that is already set.
    for (dante_encoding_t width = 8; width <= DANTE_ENCODING_PCM_MAX; width = static_cast<dante_encoding_t>(width + 8)) {
        if (dante_formats_has_encoding(source, width) && dante_encodings_are_compatible(width, encoding))
            dante_formats_add_encoding(destination, width);
    }
    return AUD_SUCCESS;
}

// Two different encodings are compatible only when both are PCM. Filtering to a PCM width
// therefore keeps the source's other byte widths, while filtering to a non-PCM encoding drops them
// all.
int dante_encodings_are_compatible(dante_encoding_t a, dante_encoding_t b)
{
    return a == b || (IsPcm(a) && IsPcm(b));
}
