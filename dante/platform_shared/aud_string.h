#pragma once
// Bounded string copies and wide-character conversions.

#include <cstdarg>
#include <cstddef>
#include <cwchar>

// Copies at most size - 1 bytes and a terminator; returns the source length.
size_t aud_strlcpy(char *target, const char *source, size_t size);
// Appends the texts (a null pointer ends the list) to the text in buffer as far
// as they fit; returns the length the whole concatenation needs, 0 when the
// buffer's text has no terminator within size.
size_t aud_strl_concat(char *buffer, size_t size, ...);
size_t aud_strl_concatv(char *buffer, size_t size, va_list args);

// Multibyte text of the current locale to at most count wide characters,
// terminated; returns the number of characters of the source.
size_t aud_wcslcpy_from_str(wchar_t *target, const char *source, size_t count);
// Wide text to multibyte text in at most size bytes, terminated, whole
// characters only; returns the bytes the whole text needs.
size_t aud_strlcpy_from_wchar(char *buffer, const wchar_t *source, size_t size);
// ASCII when every character is below 128, else "%04x" codes joined by spaces.
void aud_wchar_print_to_ascii_or_hex(const wchar_t *source, char *buffer, size_t size);
