#pragma once
// The set of formats an audio channel supports: its sample rate, the encoding it
// natively uses, the PCM widths it takes and up to eight other encodings.
//
// An encoding is a 16-bit value: 0 none, 1 to 64 PCM with that many bits per
// sample, anything above 64 another encoding that is only compared. Every
// operation works on records the caller owns and keeps no state.

#include "dante/platform_shared/aud_error.h"

#include <cstdint>

typedef uint16_t dante_encoding_t;
typedef uint32_t dante_samplerate_t;

#define DANTE_FORMATS_MAX_NON_PCM_ENCODINGS 8
#define DANTE_ENCODING_NONE 0
#define DANTE_ENCODING_PCM_MAX 64
// The legacy list's stand-in for "PCM, whatever the width".
#define DANTE_LEGACY_ENCODING_PCM 24

typedef struct dante_formats
{
    dante_samplerate_t samplerate; // 0: unknown
    dante_encoding_t native_encoding;
    uint16_t num_non_pcm_encodings;
    // Room of the non-PCM list; a record prepared for filling holds 8 here. Only
    // copied, never read.
    uint16_t _reserved;
    dante_encoding_t native_pcm;
    uint16_t pcm_map; // bit n: PCM of n + 1 bytes per sample
    dante_encoding_t non_pcm_encodings[DANTE_FORMATS_MAX_NON_PCM_ENCODINGS]; // ascending
} dante_formats_t;

typedef struct dante_format
{
    dante_samplerate_t samplerate;
    dante_encoding_t encoding;
} dante_format_t;

// The older form of a channel's encodings, in which 24 stands for PCM as a whole.
typedef struct dante_legacy_encodings
{
    uint16_t num_encodings;
    dante_encoding_t encodings[DANTE_FORMATS_MAX_NON_PCM_ENCODINGS];
} dante_legacy_encodings_t;

dante_samplerate_t dante_formats_get_samplerate(const dante_formats_t *formats);
dante_encoding_t dante_formats_get_native_encoding(const dante_formats_t *formats);
uint16_t dante_formats_num_non_pcm_encodings(const dante_formats_t *formats);
const dante_encoding_t *dante_formats_get_non_pcm_encodings(const dante_formats_t *formats);
// 0 when index is not below the number of non-PCM encodings.
dante_encoding_t dante_formats_non_pcm_encoding_at_index(const dante_formats_t *formats, unsigned int index);
dante_encoding_t dante_formats_get_native_pcm(const dante_formats_t *formats);
uint16_t dante_formats_get_pcm_map(const dante_formats_t *formats);
int dante_formats_is_complete(const dante_formats_t *formats);
int dante_formats_has_encoding(const dante_formats_t *formats, dante_encoding_t encoding);
int dante_formats_has_format(const dante_formats_t *formats, const dante_format_t *format);

// 0, or 8 TRUNCATED when the non-PCM list is full.
aud_error_t dante_formats_add_encoding(dante_formats_t *formats, dante_encoding_t encoding);
// The number of encodings that could not be added.
unsigned int dante_formats_set_encodings(dante_formats_t *formats, const dante_encoding_t *encodings,
                                         unsigned int count);
// Everything but the sample rate; 3 when either record is missing.
aud_error_t dante_formats_copy_encodings(dante_formats_t *destination, const dante_formats_t *source);
int dante_formats_equals(const dante_formats_t *a, const dante_formats_t *b);
dante_encoding_t dante_formats_get_preferred_encoding(const dante_formats_t *a, const dante_formats_t *b);
int dante_formats_get_preferred_format(const dante_formats_t *a, const dante_formats_t *b, dante_format_t *format);
unsigned int dante_formats_num_legacy_encodings(const dante_formats_t *formats);
void dante_formats_get_legacy_encodings(const dante_formats_t *formats, dante_legacy_encodings_t *legacy);
// count: the capacity of encodings on entry, every supported encoding on return.
void dante_formats_list_encodings(const dante_formats_t *formats, uint32_t *count, dante_encoding_t *encodings);
// 0, 3 INVALIDPARAMETER or 4 INVALIDDATA (the source lacks the encoding).
aud_error_t dante_formats_filter_native(dante_formats_t *destination, const dante_formats_t *source,
                                        dante_encoding_t encoding);
int dante_encodings_are_compatible(dante_encoding_t a, dante_encoding_t b);
