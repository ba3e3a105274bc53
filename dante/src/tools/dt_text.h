#pragma once
// Text helpers of the Dante tool layer: scanning words, lines and white space
// in text the caller owns, keyword prefix matching, hex text and bytes in four
// tolerances, and the text forms of EUI-48 and EUI-64 identifiers. White space
// is what isspace accepts.

#include "dante/platform_shared/aud_error.h"

#include <cstddef>
#include <cstdint>

#define DT_EUI48_SIZE 6
#define DT_EUI64_SIZE 8
// Text sizes with the terminator.
#define DT_EUI48_STR_SIZE 13
#define DT_EUI48_FORMATTED_STR_SIZE 18
#define DT_EUI64_STR_SIZE 17
#define DT_EUI64_FORMATTED_STR_SIZE 20

// The next word of text (terminated in place), or null at the end; rest gets
// the position after it.
char *dt_get_next_word(char *text, char **rest);
// Ends the first line in place (CR, LF, CR LF or LF CR) and returns the start of
// the next one; null when the text has no line end.
char *dt_next_line(char *text);
char *dt_str_skip_whitespace(const char *text);
char dt_str_skip_whitespace_char(const char *text);
int dt_str_is_blank(const char *text);
char *dt_str_skip_non_whitespace(const char *text);
// The position after prefix when text begins with it, else null.
char *dt_str_match_prefix(const char *text, const char *prefix);
char *dt_str_skip_ctype(const char *text, int (*classifier)(int));
char *dt_str_drop_trailing_ctype(char *text, int (*classifier)(int));
// Index of the candidate text matches exactly or alone abbreviates; -2 when it
// abbreviates several, -1 when none. The table ends with a null pointer.
int dt_match_prefix(const char *text, const char *const *table);
int dt_match_prefix_case(const char *text, const char *const *table);

int dt_hexchar_to_value(char c);
// Two digits per byte; a text that ends early zero-fills and gives len; a
// non-hex character gives the bytes completed before it.
size_t dt_hex_to_bytes(const char *text, uint8_t *out, size_t len);
size_t dt_hex_to_bytes_ws(const char *text, uint8_t *out, size_t len);
size_t dt_hex_to_bytes_padded(const char *text, uint8_t *out, size_t len);
size_t dt_hex_to_bytes_with_periodic_separator(const char *text, uint8_t *out, size_t len, char separator,
                                               unsigned int period);
size_t dt_hex_to_bytes_with_separator(const char *text, uint8_t *out, size_t len, char separator);

char dt_value_to_hexchar(unsigned int value);
// out holds 2 * len + 1 bytes; returns len.
size_t dt_bytes_to_hex(const uint8_t *bytes, size_t len, char *out);
size_t dt_bytes_to_hex_padded(const uint8_t *bytes, size_t len, char *out, const char *separator,
                              unsigned int period);
size_t dt_bytes_to_hex_padded_char(const uint8_t *bytes, size_t len, char *out, char separator,
                                   unsigned int period);

char *dt_eui48_to_str(const uint8_t *eui, char *out);
char *dt_eui48_to_formatted_str(const uint8_t *eui, char *out);
// 0, or 8 when the text holds a non-hex character.
aud_error_t dt_eui48_from_str(uint8_t *eui, const char *text);
// 0, or 4 unless the text is six ':'-separated bytes.
aud_error_t dt_eui48_from_formatted_str(uint8_t *eui, const char *text);
char *dt_eui64_to_str(const uint8_t *eui, char *out);
char *dt_eui64_to_formatted_str(const uint8_t *eui, char *out);
aud_error_t dt_eui64_from_str(uint8_t *eui, const char *text);
aud_error_t dt_eui64_from_formatted_str(uint8_t *eui, const char *text);
void dt_eui64_from_eui48(uint8_t *eui64, const uint8_t *eui48);
// 1 when the EUI-64 was made from an EUI-48 (bytes 3 and 4 are FF FE).
int dt_eui48_from_eui64(uint8_t *eui48, const uint8_t *eui64);
