#pragma once
// The channel format records of the Dante library's shared types (dante_format_t and
// dante_formats_t), which the platform layer does not offer yet. They keep that
// layout and meaning under names of their own, so that the shared types can take
// their place one for one and no type is defined twice meanwhile.

#include <cstdint>

typedef struct routing_format
{
    uint32_t samplerate;
    uint16_t encoding;
} routing_format_t;

typedef struct routing_formats
{
    uint32_t samplerate;
    uint16_t native_encoding;
    uint16_t num_non_pcm_encodings;
    uint16_t reserved;
    uint16_t native_pcm;
    uint16_t pcm_map;
    uint16_t non_pcm_encodings[8];
} routing_formats_t;
