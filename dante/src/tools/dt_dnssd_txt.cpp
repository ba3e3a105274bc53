/*
 * Builds and reads the byte form of DNS TXT records, in which each string follows a length byte
 * and may read name=value. A pair keeps the string in one buffer with a zero byte where the '='
 * goes, plus the offset and length of the value; offset 0 means no value, which differs from an
 * empty value. Pairs are made by the init and set functions or by unpacking, and are written back
 * either as an array with an ending zero byte or one by one through a cursor. Errors come back as
 * DT_DNSSD_TXT_ERR codes, except from the dump, which gives -1.
 */
#include "dt_dnssd_txt.h"

#include "dt_text.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

const uint32_t kMaxNumberOffset = 234; // room for the longest number after it

// Zeroing the first byte is enough to make the name empty; older bytes after it stay in the buffer
// but are out of reach with offset and length at 0.
void clearPair(dt_dnssd_txt_nvpair_t *pair)
{
    pair->text[0] = '\0';
    pair->value_offset = 0;
    pair->value_len = 0;
}

// The zero byte in the place of '=' ends the name, so this works with or without a value. The
// bound keeps the scan inside the buffer.
size_t nameLength(const dt_dnssd_txt_nvpair_t *pair)
{
    return strnlen(pair->text, sizeof pair->text - 1);
}

// Copies one string of a record into a pair, split at its first '='.
void fillPair(dt_dnssd_txt_nvpair_t *pair, const uint8_t *string, size_t length)
{
    memcpy(pair->text, string, length);
    pair->text[length] = '\0';
    // Only the first '=' splits, so "a=b=c" gives name "a" and value "b=c". The name keeps its
    // case here, unlike in dt_dnssd_txt_nvpair_init.
    const void *equals = memchr(pair->text, '=', length);
    if (equals) {
        const size_t at = static_cast<size_t>(static_cast<const char *>(equals) - pair->text);
        pair->text[at] = '\0';
        pair->value_offset = static_cast<uint32_t>(at + 1);
        pair->value_len = length - at - 1;
    } else {
        pair->value_offset = 0;
        pair->value_len = 0;
    }
}

// Packs one pair into room bytes; no room at all fails as "does not fit"
// unless the pair packs empty.
int packInto(const dt_dnssd_txt_nvpair_t *pair, uint8_t *out, size_t room)
{
    if (room == 0)
        return pair && dt_dnssd_txt_nvpair_len(pair) > 0 ? DT_DNSSD_TXT_ERR_NOSPACE : 0;
    return dt_dnssd_txt_nvpair_pack_one(pair, out, room);
}

} // namespace

// Packs ready-made strings, skipping null entries, and returns the bytes written including the
// ending zero byte. On failure the strings already packed stay and are closed with a zero byte.
int dt_dnssd_txt_pack(const char *const *texts, size_t count, uint8_t *out, size_t size)
{
    if (!out || size == 0)
        return DT_DNSSD_TXT_ERR_INVALID;
    if (!texts) {
        out[0] = 0;
        return 0;
    }
    size_t pos = 0;
    for (size_t i = 0; i < count; ++i) {
        if (!texts[i])
            continue;
        const size_t length = strlen(texts[i]);
        if (length > DT_DNSSD_TXT_MAXLEN || pos + length + 2 >= size) {
            out[pos] = 0;
            return DT_DNSSD_TXT_ERR_NOSPACE;
        }
        out[pos] = static_cast<uint8_t>(length);
        memcpy(out + pos + 1, texts[i], length);
        pos += length + 1;
    }
    out[pos] = 0;
    return static_cast<int>(pos + 1);
}

int dt_dnssd_txt_nvpair_init(dt_dnssd_txt_nvpair_t *pair, const char *name, const void *value, size_t value_len)
{
    if (!pair)
        return DT_DNSSD_TXT_ERR_INVALID;
    // Clearing first means a null or empty name gives a valid empty pair and result 0.
    clearPair(pair);
    if (!name || !name[0])
        return 0;
    size_t length = 0;
    for (; name[length]; ++length) {
        // Reached only when another character follows, so a name of exactly DT_DNSSD_TXT_MAXLEN
        // characters is accepted.
        if (length == DT_DNSSD_TXT_MAXLEN) {
            clearPair(pair);
            return DT_DNSSD_TXT_ERR_NOSPACE;
        }
        // isprint and tolower are defined only for unsigned char values and EOF, so a negative
        // char must be converted first.
        const unsigned char c = static_cast<unsigned char>(name[length]);
        if (c == '=' || !isprint(c)) {
            clearPair(pair);
            return DT_DNSSD_TXT_ERR_INVALID;
        }
        pair->text[length] = static_cast<char>(tolower(c));
    }
    pair->text[length] = '\0';
    if (!value)
        return 0;
    // The 1 is for the '=': a name of 4 and a value of 2 make a string of 7.
    if (length + 1 + value_len > DT_DNSSD_TXT_MAXLEN)
        return DT_DNSSD_TXT_ERR_NOSPACE; // the name stays, without a value
    memcpy(pair->text + length + 1, value, value_len);
    pair->value_offset = static_cast<uint32_t>(length + 1);
    pair->value_len = value_len;
    return 0;
}

int dt_dnssd_txt_nvpair_init_str(dt_dnssd_txt_nvpair_t *pair, const char *name, const char *value)
{
    return dt_dnssd_txt_nvpair_init(pair, name, value, value ? strlen(value) : 0);
}

// A null or empty name passes the init with 0, and the error DT_DNSSD_TXT_ERR_NONAME then comes
// from setting the number.
int dt_dnssd_txt_nvpair_init_str_num(dt_dnssd_txt_nvpair_t *pair, const char *name, long number, int base)
{
    const int result = dt_dnssd_txt_nvpair_init(pair, name, nullptr, 0);
    if (result != 0)
        return result;
    return dt_dnssd_txt_nvpair_set_value_str_num(pair, number, base);
}

int dt_dnssd_txt_nvpair_set_value(dt_dnssd_txt_nvpair_t *pair, const void *value, size_t value_len)
{
    if (!pair)
        return DT_DNSSD_TXT_ERR_INVALID;
    if (!pair->text[0])
        return DT_DNSSD_TXT_ERR_NONAME;
    if (!value) {
        pair->value_offset = 0;
        pair->value_len = 0;
        return 0;
    }
    const size_t offset = nameLength(pair) + 1;
    if (offset + value_len > DT_DNSSD_TXT_MAXLEN)
        return DT_DNSSD_TXT_ERR_NOSPACE;
    // The value may point into this same pair, so the ranges can overlap. No terminator is written
    // after it; readers must go by value_len.
    memmove(pair->text + offset, value, value_len);
    pair->value_offset = static_cast<uint32_t>(offset);
    pair->value_len = value_len;
    return 0;
}

// A null value drops the value before any name test, so it gives 0 even for an unnamed pair, where
// dt_dnssd_txt_nvpair_set_value gives DT_DNSSD_TXT_ERR_NONAME.
int dt_dnssd_txt_nvpair_set_value_str(dt_dnssd_txt_nvpair_t *pair, const char *value)
{
    if (!pair)
        return DT_DNSSD_TXT_ERR_INVALID;
    if (!value) {
        pair->value_offset = 0;
        pair->value_len = 0;
        return 0;
    }
    return dt_dnssd_txt_nvpair_set_value(pair, value, strlen(value));
}

int dt_dnssd_txt_nvpair_set_value_str_num(dt_dnssd_txt_nvpair_t *pair, long number, int base)
{
    if (!pair)
        return DT_DNSSD_TXT_ERR_INVALID;
    if (!pair->text[0])
        return DT_DNSSD_TXT_ERR_NONAME;
    const uint32_t offset = pair->value_offset ? pair->value_offset : static_cast<uint32_t>(nameLength(pair) + 1);
    if (offset > kMaxNumberOffset)
        return DT_DNSSD_TXT_ERR_NOSPACE;
    if (!pair->value_offset) {
        pair->value_offset = offset;
        pair->value_len = 0;
    }
    // The longest text is -9223372036854775808 with a 64-bit long: 20 characters and the
    // terminator. From offset 234 it ends at byte 254.
    char digits[21];
    int length;
    if (base == 16)
        length = snprintf(digits, sizeof digits, "0x%lx", static_cast<unsigned long>(number));
    else if (base == 10)
        length = snprintf(digits, sizeof digits, "%ld", number);
    else
        return DT_DNSSD_TXT_ERR_INVALID;
    if (length < 0 || static_cast<size_t>(length) >= sizeof digits)
        return DT_DNSSD_TXT_ERR_NOSPACE;
    // The terminator is copied too but not counted in value_len.
    memcpy(pair->text + offset, digits, static_cast<size_t>(length) + 1);
    pair->value_len = static_cast<size_t>(length);
    return 0;
}

size_t dt_dnssd_txt_nvpair_len(const dt_dnssd_txt_nvpair_t *pair)
{
    if (!pair)
        return 0;
    // The offset already counts the name and the '='. For "rate=48" the offset is 5 and the value
    // length 2, which gives 7.
    return pair->value_offset ? pair->value_offset + pair->value_len : nameLength(pair);
}

// Size that dt_dnssd_txt_nvpair_pack needs: a length byte for each pair, its string, and the
// ending zero byte. "a=1" and "b" need 1 + 4 + 2 = 7.
size_t dt_dnssd_txt_nvpair_packlen(const dt_dnssd_txt_nvpair_t *pairs, size_t count)
{
    size_t total = 1;
    for (size_t i = 0; pairs && i < count; ++i)
        total += dt_dnssd_txt_nvpair_len(&pairs[i]) + 1;
    return total;
}

// Writes the bare string, with neither length byte nor terminator; callers add those. A null pair
// writes nothing and gives 0.
int dt_dnssd_txt_nvpair_pack_one(const dt_dnssd_txt_nvpair_t *pair, uint8_t *out, size_t size)
{
    if (!out || size == 0)
        return DT_DNSSD_TXT_ERR_INVALID;
    if (!pair)
        return 0;
    const size_t length = dt_dnssd_txt_nvpair_len(pair);
    if (length > size || length > DT_DNSSD_TXT_MAXLEN)
        return DT_DNSSD_TXT_ERR_NOSPACE;
    if (pair->value_offset) {
        const size_t name = pair->value_offset - 1;
        // The buffer holds a zero byte between name and value, so the two parts are copied
        // separately around a real '='.
        memcpy(out, pair->text, name);
        out[name] = '=';
        memcpy(out + pair->value_offset, pair->text + pair->value_offset, pair->value_len);
    } else {
        memcpy(out, pair->text, length);
    }
    return static_cast<int>(length);
}

int dt_dnssd_txt_nvpair_to_str(const dt_dnssd_txt_nvpair_t *pair, char *out, size_t size)
{
    if (!out || size == 0)
        return DT_DNSSD_TXT_ERR_INVALID;
    // The extra 1 keeps room for the terminator. A value may itself hold zero bytes, so the
    // returned length can exceed what strlen finds.
    if (dt_dnssd_txt_nvpair_len(pair) + 1 > size)
        return DT_DNSSD_TXT_ERR_NOSPACE;
    const int length = dt_dnssd_txt_nvpair_pack_one(pair, reinterpret_cast<uint8_t *>(out), size);
    if (length < 0)
        return length;
    out[length] = '\0';
    return length;
}

int dt_dnssd_txt_nvpair_pack(const dt_dnssd_txt_nvpair_t *pairs, size_t count, uint8_t *out, size_t size)
{
    if (!out || size == 0)
        return DT_DNSSD_TXT_ERR_INVALID;
    size_t pos = 0;
    for (size_t i = 0; pairs && i < count; ++i) {
        // Two bytes are held back, this string's length byte and the ending zero, so the write at
        // out[pos] after the loop stays in bounds. An empty pair still takes a zero length byte,
        // at which dt_dnssd_txt_nvpair_unpack_next stops.
        const size_t room = size >= pos + 2 ? size - pos - 2 : 0;
        const int length = size >= pos + 2 ? packInto(&pairs[i], out + pos + 1, room) : DT_DNSSD_TXT_ERR_NOSPACE;
        if (length < 0) {
            out[pos] = 0;
            return length;
        }
        out[pos] = static_cast<uint8_t>(length);
        pos += static_cast<size_t>(length) + 1;
    }
    out[pos] = 0;
    return static_cast<int>(pos + 1);
}

// Returns the number of pairs filled. On an error, pairs filled before it keep their contents.
int dt_dnssd_txt_unpack(dt_dnssd_txt_nvpair_t *pairs, size_t capacity, const uint8_t *data, size_t length)
{
    if (!data && length > 0)
        return DT_DNSSD_TXT_ERR_INVALID;
    size_t filled = 0;
    size_t pos = 0;
    while (pos < length) {
        const size_t stringLength = data[pos];
        // Empty strings are skipped and take no pair, so reading goes on past a zero byte up to
        // length.
        if (stringLength == 0) {
            ++pos;
            continue;
        }
        // pos is below length here, so the subtraction cannot wrap.
        if (stringLength > length - pos - 1)
            return DT_DNSSD_TXT_ERR_TRUNCATED;
        if (!pairs || filled == capacity)
            return DT_DNSSD_TXT_ERR_NOSPACE;
        fillPair(&pairs[filled++], data + pos + 1, stringLength);
        pos += stringLength + 1;
    }
    return static_cast<int>(filled);
}

// Counts non-empty strings only, which is exactly the capacity dt_dnssd_txt_unpack needs for the
// same data.
int dt_dnssd_txt_count_pairs(const uint8_t *data, size_t length)
{
    if (!data && length > 0)
        return DT_DNSSD_TXT_ERR_INVALID;
    int count = 0;
    size_t pos = 0;
    while (pos < length) {
        const size_t stringLength = data[pos];
        if (stringLength > length - pos - 1)
            return DT_DNSSD_TXT_ERR_TRUNCATED;
        if (stringLength > 0)
            ++count;
        pos += stringLength + 1;
    }
    return count;
}

const char *dt_dnssd_txt_nvpair_name(const dt_dnssd_txt_nvpair_t *pair)
{
    return pair ? pair->text : nullptr;
}

// The result points into the pair and changes with it. An empty value gives a non-null pointer and
// length 0; no value gives null.
const char *dt_dnssd_txt_nvpair_value(const dt_dnssd_txt_nvpair_t *pair, size_t *value_len)
{
    if (value_len)
        *value_len = pair ? pair->value_len : 0;
    if (!pair || !pair->value_offset)
        return nullptr;
    return pair->text + pair->value_offset;
}

int32_t dt_dnssd_txt_nvpair_value_int(const dt_dnssd_txt_nvpair_t *pair)
{
    if (!pair || !pair->value_offset)
        return 0;
    // A value set from bytes carries no terminator: read a terminated copy.
    char value[DT_DNSSD_TXT_MAXLEN + 1];
    size_t length = pair->value_len;
    if (length > sizeof pair->text - pair->value_offset)
        length = sizeof pair->text - pair->value_offset;
    memcpy(value, pair->text + pair->value_offset, length);
    value[length] = '\0';
    // Base 0 lets the prefix decide, so both forms written by the number setter read back: "0x1f"
    // gives 31 and "31" gives 31. A leading 0 means octal, and text that is no number gives 0, the
    // same as no value.
    return static_cast<int32_t>(strtol(value, nullptr, 0));
}

size_t dt_dnssd_txt_nvpair_value_len(const dt_dnssd_txt_nvpair_t *pair)
{
    return pair ? pair->value_len : 0;
}

// Appends one string and moves the cursor: with 10 bytes left, "a=1" takes 4 and leaves 6. No
// ending zero is written and no room is kept for it.
int dt_dnssd_txt_nvpair_pack_next(dt_dnssd_txt_pack_t *cursor, const dt_dnssd_txt_nvpair_t *pair)
{
    if (!cursor || !cursor->pos)
        return DT_DNSSD_TXT_ERR_INVALID;
    if (cursor->currlen == 0)
        return DT_DNSSD_TXT_ERR_NOSPACE;
    const int length = packInto(pair, cursor->pos + 1, cursor->currlen - 1);
    // An empty or null pair gives 0 and an error its code; either way the cursor stays where it
    // was.
    if (length <= 0)
        return length;
    cursor->pos[0] = static_cast<uint8_t>(length);
    cursor->pos += length + 1;
    cursor->currlen -= static_cast<size_t>(length) + 1;
    return length;
}

int dt_dnssd_txt_nvpair_unpack_next(dt_dnssd_txt_pack_t *cursor, dt_dnssd_txt_nvpair_t *pair)
{
    if (!cursor || !pair)
        return DT_DNSSD_TXT_ERR_INVALID;
    // 0 means the end, by a zero length byte or by no bytes left; the pair is then untouched.
    if (cursor->currlen == 0 || !cursor->pos || cursor->pos[0] == 0)
        return 0;
    const size_t length = cursor->pos[0];
    if (length + 1 > cursor->currlen)
        return DT_DNSSD_TXT_ERR_TRUNCATED;
    fillPair(pair, cursor->pos + 1, length);
    cursor->pos += length + 1;
    cursor->currlen -= length + 1;
    return static_cast<int>(length);
}

// Prints each string with its position and length, the value in hex and as text. Returns the bytes
// read, or -1 for null or cut-off data.
int dt_dnssd_txt_dump(const uint8_t *data, size_t length)
{
    if (!data && length > 0)
        return -1;
    size_t pos = 0;
    while (pos < length) {
        const size_t stringLength = data[pos];
        if (stringLength == 0) {
            printf("%3d:  0:\n", static_cast<int>(pos));
            // A zero length byte ends the dump, so bytes after it are neither printed nor counted.
            return static_cast<int>(pos + 1);
        }
        printf("%3d: %3d: ", static_cast<int>(pos), static_cast<int>(stringLength));
        const size_t available = length - pos - 1;
        if (stringLength > available) {
            printf("*insufficient data* (%d of %d bytes)\n", static_cast<int>(available),
                   static_cast<int>(stringLength));
            return -1;
        }
        const uint8_t *string = data + pos + 1;
        const void *equals = memchr(string, '=', stringLength);
        const size_t name = equals ? static_cast<size_t>(static_cast<const uint8_t *>(equals) - string) : stringLength;
        printf("%.*s ", static_cast<int>(name), reinterpret_cast<const char *>(string));
        if (equals) {
            const uint8_t *value = string + name + 1;
            const size_t valueLength = stringLength - name - 1;
            printf("=");
            for (size_t i = 0; i < valueLength; ++i)
                printf(" %c%c", dt_value_to_hexchar(value[i] >> 4), dt_value_to_hexchar(value[i]));
            if (valueLength == 1)
                printf("  (1 byte) '");
            else
                printf("  (%d bytes) '", static_cast<int>(valueLength));
            for (size_t i = 0; i < valueLength; ++i)
                putchar(isprint(value[i]) ? value[i] : '*');
            printf("'");
        }
        printf("\n");
        pos += stringLength + 1;
    }
    return static_cast<int>(length);
}
