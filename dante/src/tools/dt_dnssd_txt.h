#pragma once
// DNS-SD TXT records (RFC 6763): a sequence of strings, each a length byte and
// that many bytes of name=value, name= or a bare name, converted to and from
// arrays of name/value pairs, whole or one pair at a time with a cursor.
//
// Results: a non-negative value is a length or a count; the failures are
// DT_DNSSD_TXT_ERR_* below.

#include <cstddef>
#include <cstdint>

enum
{
    DT_DNSSD_TXT_ERR_NOSPACE = -1, // a name or value too long, or no room
    DT_DNSSD_TXT_ERR_INVALID = -2, // no pair or output, a bad name character, a bad base
    DT_DNSSD_TXT_ERR_TRUNCATED = -3, // a length byte points past the end
    DT_DNSSD_TXT_ERR_NONAME = -4 // the pair has no name
};

#define DT_DNSSD_TXT_MAXLEN 255

typedef struct dt_dnssd_txt_nvpair
{
    char text[DT_DNSSD_TXT_MAXLEN + 1]; // name, terminator, value bytes
    uint32_t value_offset; // 0 without a value, else name length + 1
    size_t value_len;
} dt_dnssd_txt_nvpair_t;

// The next length byte and the bytes from there to the end of the data.
typedef struct dt_dnssd_txt_pack
{
    uint8_t *pos;
    size_t currlen;
} dt_dnssd_txt_pack_t;

int dt_dnssd_txt_pack(const char *const *texts, size_t count, uint8_t *out, size_t size);
int dt_dnssd_txt_nvpair_init(dt_dnssd_txt_nvpair_t *pair, const char *name, const void *value, size_t value_len);
int dt_dnssd_txt_nvpair_init_str(dt_dnssd_txt_nvpair_t *pair, const char *name, const char *value);
int dt_dnssd_txt_nvpair_init_str_num(dt_dnssd_txt_nvpair_t *pair, const char *name, long number, int base);
int dt_dnssd_txt_nvpair_set_value(dt_dnssd_txt_nvpair_t *pair, const void *value, size_t value_len);
int dt_dnssd_txt_nvpair_set_value_str(dt_dnssd_txt_nvpair_t *pair, const char *value);
// Base 16 writes "0x%lx", base 10 "%ld".
int dt_dnssd_txt_nvpair_set_value_str_num(dt_dnssd_txt_nvpair_t *pair, long number, int base);
size_t dt_dnssd_txt_nvpair_len(const dt_dnssd_txt_nvpair_t *pair);
size_t dt_dnssd_txt_nvpair_packlen(const dt_dnssd_txt_nvpair_t *pairs, size_t count);
int dt_dnssd_txt_nvpair_pack_one(const dt_dnssd_txt_nvpair_t *pair, uint8_t *out, size_t size);
int dt_dnssd_txt_nvpair_to_str(const dt_dnssd_txt_nvpair_t *pair, char *out, size_t size);
int dt_dnssd_txt_nvpair_pack(const dt_dnssd_txt_nvpair_t *pairs, size_t count, uint8_t *out, size_t size);
int dt_dnssd_txt_unpack(dt_dnssd_txt_nvpair_t *pairs, size_t capacity, const uint8_t *data, size_t length);
int dt_dnssd_txt_count_pairs(const uint8_t *data, size_t length);
const char *dt_dnssd_txt_nvpair_name(const dt_dnssd_txt_nvpair_t *pair);
const char *dt_dnssd_txt_nvpair_value(const dt_dnssd_txt_nvpair_t *pair, size_t *value_len);
// The value read as strtol does with base 0; 0 without a value.
int32_t dt_dnssd_txt_nvpair_value_int(const dt_dnssd_txt_nvpair_t *pair);
size_t dt_dnssd_txt_nvpair_value_len(const dt_dnssd_txt_nvpair_t *pair);
int dt_dnssd_txt_nvpair_pack_next(dt_dnssd_txt_pack_t *cursor, const dt_dnssd_txt_nvpair_t *pair);
int dt_dnssd_txt_nvpair_unpack_next(dt_dnssd_txt_pack_t *cursor, dt_dnssd_txt_nvpair_t *pair);
// Prints the record to standard output, one line per string.
int dt_dnssd_txt_dump(const uint8_t *data, size_t length);
