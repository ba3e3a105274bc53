// Fuzz target for the text scanners: hex in its four tolerances, EUI-48 and
// EUI-64 texts, words, lines and prefix matching.
//
// In the fuzzing build it is a libFuzzer target; otherwise FuzzCorpusMain.h
// replays the seed corpus.

#include "dante/src/tools/dt_text.h"

#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace {

// Longer inputs are skipped. The text, word and line buffers are this size plus one byte for the
// terminator.
constexpr size_t kMaxInput = 1024;

void checkBounded(size_t result, size_t len)
{
    if (result > len)
        abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > kMaxInput)
        return 0;
    char text[kMaxInput + 1];
    memcpy(text, data, size);
    // The scanners read a C string, so a zero byte inside the input ends the text early and the
    // bytes behind it go unread.
    text[size] = '\0';

    // Each conversion writes only within len: the byte after is a guard.
    uint8_t out[17];
    // The largest length, 16, puts the guard at out[16], the last byte of the array; length 0 puts
    // it at out[0], so any write at all shows.
    for (size_t len : {size_t(0), size_t(1), size_t(6), size_t(8), size_t(16)}) {
        out[len] = 0xa5;
        checkBounded(dt_hex_to_bytes(text, out, len), len);
        checkBounded(dt_hex_to_bytes_ws(text, out, len), len);
        checkBounded(dt_hex_to_bytes_padded(text, out, len), len);
        checkBounded(dt_hex_to_bytes_with_separator(text, out, len, ':'), len);
        checkBounded(dt_hex_to_bytes_with_periodic_separator(text, out, len, ':', 2), len);
        if (out[len] != 0xa5)
            abort();
    }

    uint8_t eui48[DT_EUI48_SIZE];
    uint8_t eui64[DT_EUI64_SIZE];
    char printed[DT_EUI64_FORMATTED_STR_SIZE];
    // Sized for an EUI-64 so that it can also take the six bytes of an EUI-48.
    uint8_t back[DT_EUI64_SIZE];
    if (dt_eui48_from_formatted_str(eui48, text) == AUD_SUCCESS) {
        dt_eui48_to_formatted_str(eui48, printed);
        if (dt_eui48_from_formatted_str(back, printed) != AUD_SUCCESS || memcmp(back, eui48, sizeof eui48) != 0)
            abort();
    }
    if (dt_eui48_from_str(eui48, text) == AUD_SUCCESS) {
        dt_eui48_to_str(eui48, printed);
        if (dt_eui48_from_str(back, printed) != AUD_SUCCESS || memcmp(back, eui48, sizeof eui48) != 0)
            abort();
        // Widening to EUI-64 must lose nothing: the way back has to report 1 and give the same six
        // bytes.
        dt_eui64_from_eui48(eui64, eui48);
        if (dt_eui48_from_eui64(back, eui64) != 1 || memcmp(back, eui48, sizeof eui48) != 0)
            abort();
    }
    if (dt_eui64_from_formatted_str(eui64, text) == AUD_SUCCESS) {
        dt_eui64_to_formatted_str(eui64, printed);
        if (dt_eui64_from_formatted_str(back, printed) != AUD_SUCCESS || memcmp(back, eui64, sizeof eui64) != 0)
            abort();
    }
    dt_eui64_from_str(eui64, text);

    char words[kMaxInput + 1];
    // size + 1 takes the terminator along. The walk gets its own copy because it needs a writable
    // buffer, and text is used again below.
    memcpy(words, text, size + 1);
    char *rest = words;
    while (char *word = dt_get_next_word(rest, &rest)) {
        // The rest may point at the terminator, words + size, but not beyond it, and a returned
        // word has at least one character.
        if (rest < words || rest > words + size || !*word)
            abort();
    }
    char lines[kMaxInput + 1];
    memcpy(lines, text, size + 1);
    for (char *line = lines; line;) {
        line = dt_next_line(line);
        if (line && (line < lines || line > lines + size))
            abort();
    }

    // "de" begins three entries and "debug" is both an entry and the start of "debugger", so
    // ambiguous and exact matches are reached. Valid indexes are 0 to 3; the null ends the table.
    static const char *const kTable[] = {"debug", "default", "info", "debugger", nullptr};
    const int match = dt_match_prefix(text, kTable);
    const int matchCase = dt_match_prefix_case(text, kTable);
    if (match < -2 || match > 3 || matchCase < -2 || matchCase > 3)
        abort();
    dt_str_is_blank(text);
    dt_str_skip_non_whitespace(dt_str_skip_whitespace(text));
    return 0;
}

