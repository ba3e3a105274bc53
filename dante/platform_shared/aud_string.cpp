/*
 * Copies, joins and converts text into caller-supplied buffers of fixed size, cutting what does
 * not fit and, apart from the hex printer, reporting the length the text would need. A caller
 * detects a cut by comparing that result with the size. The functions share no state and allocate
 * nothing; the conversions depend on the current locale.
 */
#include "aud_string.h"

#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstring>

// A result of size or more means the text was cut: "abcdef" with size 4 leaves "abc" and returns
// 6. A null source counts as empty, and size 0 or a null target only measures.
size_t aud_strlcpy(char *target, const char *source, size_t size)
{
    if (!source)
        source = "";
    const size_t length = strlen(source);
    if (size > 0 && target) {
        const size_t copied = length < size - 1 ? length : size - 1;
        memcpy(target, source, copied);
        target[copied] = '\0';
    }
    return length;
}

// With size 8 and "ab" in the buffer, appending "cde" and "fgh" leaves "abcdefg" and returns 8.
// After the first cut the remaining texts are only counted.
size_t aud_strl_concatv(char *buffer, size_t size, va_list args)
{
    if (!buffer || size == 0)
        return 0;
    size_t length = strnlen(buffer, size);
    if (length == size)
        return 0;
    size_t total = length;
    bool full = false;
    while (const char *text = va_arg(args, const char *)) {
        const size_t textLength = strlen(text);
        if (!full) {
            const size_t room = size - 1 - length;
            const size_t copied = textLength < room ? textLength : room;
            memcpy(buffer + length, text, copied);
            length += copied;
        }
        total += textLength;
        if (!full && total > size - 1) {
            buffer[size - 1] = '\0';
            full = true;
        }
    }
    if (!full)
        buffer[length] = '\0';
    return total;
}

size_t aud_strl_concat(char *buffer, size_t size, ...)
{
    va_list args;
    va_start(args, size);
    const size_t total = aud_strl_concatv(buffer, size, args);
    va_end(args);
    return total;
}

size_t aud_wcslcpy_from_str(wchar_t *target, const char *source, size_t count)
{
    if (!target)
        count = 0;
    mbstate_t state;
    memset(&state, 0, sizeof state);
    size_t characters = 0;
    const char *in = source;
    size_t remaining = strlen(source);
    while (remaining > 0) {
        wchar_t wide = 0;
        const size_t used = mbrtowc(&wide, in, remaining, &state);
        if (used == 0 || used == static_cast<size_t>(-1) || used == static_cast<size_t>(-2))
            break; // undecodable (or cut) sequence ends the text
        // Storage stops one short of count to keep room for the terminator, while characters goes
        // on counting.
        if (count > 0 && characters < count - 1)
            target[characters] = wide;
        ++characters;
        in += used;
        remaining -= used;
    }
    if (count > 0)
        target[characters < count - 1 ? characters : count - 1] = L'\0';
    return characters;
}

size_t aud_strlcpy_from_wchar(char *buffer, const wchar_t *source, size_t size)
{
    if (!buffer)
        size = 0;
    mbstate_t state;
    memset(&state, 0, sizeof state);
    size_t needed = 0;
    size_t written = 0;
    bool fits = true;
    for (const wchar_t *in = source; *in; ++in) {
        char bytes[MB_LEN_MAX];
        const size_t length = wcrtomb(bytes, *in, &state);
        if (length == static_cast<size_t>(-1))
            break;
        // The first character that does not fit ends the writing for good, so a shorter one later
        // cannot slip in after a gap. In UTF-8, "aéé" with size 4 stores 3 bytes and returns 5.
        if (fits && size > 0 && written + length <= size - 1) {
            memcpy(buffer + written, bytes, length);
            written += length;
        } else {
            fits = false; // whole characters only; the rest is only counted
        }
        needed += length;
    }
    if (size > 0)
        buffer[written] = '\0';
    return needed;
}

void aud_wchar_print_to_ascii_or_hex(const wchar_t *source, char *buffer, size_t size)
{
    if (!buffer || size == 0)
        return;
    buffer[0] = '\0';
    if (!source)
        return;
    bool ascii = true;
    for (const wchar_t *in = source; *in; ++in) {
        // The cast turns a negative wchar_t into a large number, so it counts as non-ASCII.
        if (static_cast<unsigned long>(*in) >= 128) {
            ascii = false;
            break;
        }
    }
    size_t written = 0;
    if (ascii) {
        for (const wchar_t *in = source; *in && written < size - 1; ++in)
            buffer[written++] = static_cast<char>(*in);
        buffer[written] = '\0';
        return;
    }
    for (const wchar_t *in = source; *in; ++in) {
        char item[16];
        const int length = snprintf(item, sizeof item, "%s%04x", in == source ? "" : " ",
                                    static_cast<unsigned int>(*in));
        // An item is written whole or not at all, with the last byte kept for the terminator: size
        // 10 just holds "00e9 00e8".
        if (length <= 0 || written + static_cast<size_t>(length) > size - 1)
            break;
        memcpy(buffer + written, item, static_cast<size_t>(length));
        written += static_cast<size_t>(length);
    }
    buffer[written] = '\0';
}
