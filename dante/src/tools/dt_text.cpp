/*
 * Splits caller-owned text into words and lines, resolves abbreviated keywords, and converts
 * between bytes and hex digits, including 6 and 8 byte identifiers. Nothing is allocated and no
 * state is kept: results are pointers into the input or go to buffers the caller has sized. The
 * hex readers share one digit lookup and differ in what they accept between digits and at the end
 * of the text. The identifier parsers sit on top of them and turn a byte count short of the full
 * size into an error code.
 */
#include "dt_text.h"

#include <cctype>
#include <cstring>

namespace {

bool isSpace(char c)
{
    // The cast matters: isspace is undefined for negative values other than EOF, which a plain
    // char above 0x7f can be.
    return isspace(static_cast<unsigned char>(c)) != 0;
}

int matchPrefix(const char *text, const char *const *table, bool ignoreCase)
{
    if (!text || !table)
        return -1;
    // Three states: -1 nothing found, an index for a single abbreviation, -2 for several. Once -2
    // it stays so, yet the scan goes on because a later exact match still wins: "stop" against
    // "stopall", "stop" gives 1, while "sto" gives -2.
    int result = -1;
    for (int index = 0; table[index]; ++index) {
        const char *candidate = table[index];
        size_t i = 0;
        for (; text[i]; ++i) {
            char a = text[i];
            char b = candidate[i];
            if (ignoreCase) {
                a = static_cast<char>(tolower(static_cast<unsigned char>(a)));
                b = static_cast<char>(tolower(static_cast<unsigned char>(b)));
            }
            if (a != b)
                break;
        }
        if (text[i])
            continue; // not a prefix of this candidate
        if (!candidate[i])
            return index; // exact match wins at once
        result = result == -1 ? index : -2;
    }
    return result;
}

// The tolerant conversions: skip() says which characters are passed over
// before each digit.
template <typename Skip>
size_t hexToBytesSkipping(const char *text, uint8_t *out, size_t len, Skip skip)
{
    // Counts completed bytes only. Skipping happens before both digits, so the two halves of a
    // byte may stand apart: with white space skipped, "a b 1" stores AB, then 10 as an uncounted
    // half, and returns 1.
    size_t count = 0;
    const char *p = text;
    while (count < len) {
        while (*p && skip(*p))
            ++p;
        if (!*p)
            return count;
        const int high = dt_hexchar_to_value(*p);
        if (high < 0)
            return count;
        ++p;
        while (*p && skip(*p))
            ++p;
        if (!*p) {
            out[count] = static_cast<uint8_t>(high << 4); // half a byte, not counted
            return count;
        }
        const int low = dt_hexchar_to_value(*p);
        if (low < 0)
            return count;
        ++p;
        out[count++] = static_cast<uint8_t>((high << 4) | low);
    }
    return count;
}

} // namespace

char *dt_get_next_word(char *text, char **rest)
{
    if (!text)
        return nullptr;
    char *start = text;
    while (*start && isSpace(*start))
        ++start;
    // Only white space was left: rest lands on the terminator, so a further call from there also
    // returns null.
    if (!*start) {
        if (rest)
            *rest = start;
        return nullptr;
    }
    char *end = start;
    while (*end && !isSpace(*end))
        ++end;
    // The separator is overwritten and rest starts one past it. For a word that ends the text,
    // rest stays on the terminator instead, so scanning never runs beyond it.
    if (*end) {
        *end = '\0';
        if (rest)
            *rest = end + 1;
    } else if (rest) {
        *rest = end;
    }
    return start;
}

char *dt_next_line(char *text)
{
    if (!text)
        return nullptr;
    char *end = text + strcspn(text, "\r\n");
    if (!*end)
        return nullptr;
    const char first = *end;
    *end++ = '\0';
    // Only two different characters form one line end. "\n\n" is therefore two ends, and the blank
    // line between them comes back as an empty line.
    if ((first == '\r' && *end == '\n') || (first == '\n' && *end == '\r'))
        *end++ = '\0';
    return end;
}

char *dt_str_skip_whitespace(const char *text)
{
    while (*text && isSpace(*text))
        ++text;
    return const_cast<char *>(text);
}

char dt_str_skip_whitespace_char(const char *text)
{
    return *dt_str_skip_whitespace(text);
}

int dt_str_is_blank(const char *text)
{
    return !text || *dt_str_skip_whitespace(text) == '\0';
}

char *dt_str_skip_non_whitespace(const char *text)
{
    while (*text && !isSpace(*text))
        ++text;
    return const_cast<char *>(text);
}

char *dt_str_match_prefix(const char *text, const char *prefix)
{
    // An empty prefix matches any text and returns its start.
    const size_t length = strlen(prefix);
    return strncmp(text, prefix, length) == 0 ? const_cast<char *>(text + length) : nullptr;
}

char *dt_str_skip_ctype(const char *text, int (*classifier)(int))
{
    while (*text && classifier(static_cast<unsigned char>(*text)))
        ++text;
    return const_cast<char *>(text);
}

char *dt_str_drop_trailing_ctype(char *text, int (*classifier)(int))
{
    size_t length = strlen(text);
    // Testing length first keeps the index from wrapping when the whole text is dropped or was
    // empty.
    while (length > 0 && classifier(static_cast<unsigned char>(text[length - 1])))
        --length;
    text[length] = '\0';
    return text;
}

int dt_match_prefix(const char *text, const char *const *table)
{
    return matchPrefix(text, table, false);
}

int dt_match_prefix_case(const char *text, const char *const *table)
{
    return matchPrefix(text, table, true);
}

int dt_hexchar_to_value(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

size_t dt_hex_to_bytes(const char *text, uint8_t *out, size_t len)
{
    const char *p = text;
    for (size_t i = 0; i < len; ++i) {
        if (!*p) {
            // The end of the text between two bytes counts as trailing zeros, so the count does
            // not tell a short text from a full one.
            memset(out + i, 0, len - i);
            return len;
        }
        const int high = dt_hexchar_to_value(*p);
        if (high < 0)
            return i;
        ++p;
        if (!*p) {
            // A lone last digit is the high half: "ABC" into three bytes gives AB C0 00 and
            // returns 3.
            out[i] = static_cast<uint8_t>(high << 4);
            memset(out + i + 1, 0, len - i - 1);
            return len;
        }
        const int low = dt_hexchar_to_value(*p);
        if (low < 0)
            return i;
        ++p;
        out[i] = static_cast<uint8_t>((high << 4) | low);
    }
    return len;
}

size_t dt_hex_to_bytes_ws(const char *text, uint8_t *out, size_t len)
{
    return hexToBytesSkipping(text, out, len, isSpace);
}

size_t dt_hex_to_bytes_padded(const char *text, uint8_t *out, size_t len)
{
    // Here every non-hex character is skipped, so only the end of the text or a full output stops
    // the conversion.
    return hexToBytesSkipping(text, out, len, [](char c) { return dt_hexchar_to_value(c) < 0; });
}

size_t dt_hex_to_bytes_with_periodic_separator(const char *text, uint8_t *out, size_t len, char separator,
                                               unsigned int period)
{
    size_t count = 0;
    const char *p = text;
    while (count < len) {
        // The separator is demanded before each group except the first, so none is expected after
        // the last byte. A period of 0 means plain digits without separators.
        if (count > 0 && period > 0 && count % period == 0) {
            if (*p != separator)
                return count;
            ++p;
        }
        const int high = dt_hexchar_to_value(p[0]);
        if (high < 0)
            return count;
        // p[0] was a digit, so p[1] is at worst the terminator, which is refused as a non-digit.
        // Unlike the other readers, this one does not accept half a byte.
        const int low = dt_hexchar_to_value(p[1]);
        if (low < 0)
            return count;
        out[count++] = static_cast<uint8_t>((high << 4) | low);
        p += 2;
    }
    return count;
}

size_t dt_hex_to_bytes_with_separator(const char *text, uint8_t *out, size_t len, char separator)
{
    return dt_hex_to_bytes_with_periodic_separator(text, out, len, separator, 1);
}

char dt_value_to_hexchar(unsigned int value)
{
    // The mask lets callers pass a whole byte for its low digit: 0x3f gives 'f'.
    return "0123456789abcdef"[value & 0xf];
}

size_t dt_bytes_to_hex(const uint8_t *bytes, size_t len, char *out)
{
    for (size_t i = 0; i < len; ++i) {
        *out++ = dt_value_to_hexchar(bytes[i] >> 4);
        *out++ = dt_value_to_hexchar(bytes[i]);
    }
    *out = '\0';
    return len;
}

size_t dt_bytes_to_hex_padded(const uint8_t *bytes, size_t len, char *out, const char *separator,
                              unsigned int period)
{
    const size_t separatorLength = separator ? strlen(separator) : 0;
    for (size_t i = 0; i < len; ++i) {
        *out++ = dt_value_to_hexchar(bytes[i] >> 4);
        *out++ = dt_value_to_hexchar(bytes[i]);
        // No separator follows the last byte. Six bytes with period 1 and one character take 12 +
        // 5 + 1 = 18 bytes with the terminator; eight bytes with period 2 take 16 + 3 + 1 = 20.
        if (period > 0 && (i + 1) % period == 0 && i + 1 < len) {
            memcpy(out, separator, separatorLength);
            out += separatorLength;
        }
    }
    *out = '\0';
    return len;
}

size_t dt_bytes_to_hex_padded_char(const uint8_t *bytes, size_t len, char *out, char separator,
                                   unsigned int period)
{
    // A '\0' separator becomes an empty string, which writes the digits without gaps.
    const char text[2] = {separator, '\0'};
    return dt_bytes_to_hex_padded(bytes, len, out, text, period);
}

char *dt_eui48_to_str(const uint8_t *eui, char *out)
{
    dt_bytes_to_hex(eui, DT_EUI48_SIZE, out);
    return out;
}

char *dt_eui48_to_formatted_str(const uint8_t *eui, char *out)
{
    dt_bytes_to_hex_padded_char(eui, DT_EUI48_SIZE, out, ':', 1);
    return out;
}

aud_error_t dt_eui48_from_str(uint8_t *eui, const char *text)
{
    if (!eui || !text)
        return AUD_ERR_INVALIDPARAMETER;
    return dt_hex_to_bytes(text, eui, DT_EUI48_SIZE) == DT_EUI48_SIZE ? AUD_SUCCESS : AUD_ERR_TRUNCATED;
}

aud_error_t dt_eui48_from_formatted_str(uint8_t *eui, const char *text)
{
    if (!eui || !text)
        return AUD_ERR_INVALIDPARAMETER;
    return dt_hex_to_bytes_with_separator(text, eui, DT_EUI48_SIZE, ':') == DT_EUI48_SIZE ? AUD_SUCCESS
                                                                                           : AUD_ERR_INVALIDDATA;
}

char *dt_eui64_to_str(const uint8_t *eui, char *out)
{
    dt_bytes_to_hex(eui, DT_EUI64_SIZE, out);
    return out;
}

char *dt_eui64_to_formatted_str(const uint8_t *eui, char *out)
{
    dt_bytes_to_hex_padded_char(eui, DT_EUI64_SIZE, out, ':', 2);
    return out;
}

aud_error_t dt_eui64_from_str(uint8_t *eui, const char *text)
{
    if (!eui || !text)
        return AUD_ERR_INVALIDPARAMETER;
    return dt_hex_to_bytes(text, eui, DT_EUI64_SIZE) == DT_EUI64_SIZE ? AUD_SUCCESS : AUD_ERR_TRUNCATED;
}

aud_error_t dt_eui64_from_formatted_str(uint8_t *eui, const char *text)
{
    if (!eui || !text)
        return AUD_ERR_INVALIDPARAMETER;
    return dt_hex_to_bytes_with_periodic_separator(text, eui, DT_EUI64_SIZE, ':', 2) == DT_EUI64_SIZE
        ? AUD_SUCCESS
        : AUD_ERR_INVALIDDATA;
}

void dt_eui64_from_eui48(uint8_t *eui64, const uint8_t *eui48)
{
    // The bytes are copied unchanged, with no bit of the first one flipped, and FF FE goes in the
    // middle. The arrays must not overlap: eui64[3] is written before eui48[3] is read.
    eui64[0] = eui48[0];
    eui64[1] = eui48[1];
    eui64[2] = eui48[2];
    eui64[3] = 0xff;
    eui64[4] = 0xfe;
    eui64[5] = eui48[3];
    eui64[6] = eui48[4];
    eui64[7] = eui48[5];
}

int dt_eui48_from_eui64(uint8_t *eui48, const uint8_t *eui64)
{
    eui48[0] = eui64[0];
    eui48[1] = eui64[1];
    eui48[2] = eui64[2];
    eui48[3] = eui64[5];
    eui48[4] = eui64[6];
    eui48[5] = eui64[7];
    // The six bytes are written whatever the result, so the caller must check it before relying on
    // them. The test reads the source after the copy, which is another reason the arrays must be
    // separate.
    return eui64[3] == 0xff && eui64[4] == 0xfe ? 1 : 0;
}
