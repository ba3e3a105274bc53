#pragma once
// A growable text made of separately allocated chunks, so appending and
// inserting move existing text only inside one chunk.

#include "dante/platform_shared/aud_error.h"
#include "dante/platform_shared/aud_types.h"

#include <cstdarg>
#include <cstddef>

#define DT_STRINGBUF_DEFAULT_CHUNK_SIZE 64

typedef struct dt_stringbuf_chunk
{
    aud_list_node_t node; // owner: the chunk itself
    char *data;
    size_t capacity;
    size_t _len;
    char *_truebuf; // the allocation freed with the chunk
} dt_stringbuf_chunk_t;

typedef struct dt_stringbuf
{
    aud_list_t chunks;
    size_t _len;
    size_t chunk_size;
} dt_stringbuf_t;

// chunk_size 0 means 64. 6 is the only failure of these operations.
aud_error_t dt_stringbuf_new(dt_stringbuf_t **out, size_t chunk_size);
void dt_stringbuf_free(dt_stringbuf_t *buf);
void dt_stringbuf_clear(dt_stringbuf_t *buf);
aud_error_t dt_stringbuf_dup(dt_stringbuf_t **out, const dt_stringbuf_t *buf);
size_t dt_stringbuf_len(const dt_stringbuf_t *buf);
// 0 for an index at or past the end.
char dt_stringbuf_char(const dt_stringbuf_t *buf, size_t index);
// A terminated copy the caller frees; null when out of memory.
char *dt_stringbuf_strdup(const dt_stringbuf_t *buf);
// Up to count characters from start into out (count + 1 bytes), terminated.
char *dt_stringbuf_substr(const dt_stringbuf_t *buf, char *out, size_t start, size_t count);
aud_error_t dt_stringbuf_append_char(dt_stringbuf_t *buf, char c);
aud_error_t dt_stringbuf_insert_char(dt_stringbuf_t *buf, size_t index, char c);
aud_error_t dt_stringbuf_append_str(dt_stringbuf_t *buf, const char *text);
aud_error_t dt_stringbuf_insert_str(dt_stringbuf_t *buf, size_t index, const char *text);
aud_error_t dt_stringbuf_append_strbuf(dt_stringbuf_t *buf, const dt_stringbuf_t *other);
aud_error_t dt_stringbuf_insert_strbuf(dt_stringbuf_t *buf, size_t index, const dt_stringbuf_t *other);
// The formatted length, -1 when it could not be added, or the formatter's
// negative result.
int dt_stringbuf_append_printf(dt_stringbuf_t *buf, const char *format, ...)
    __attribute__((format(printf, 2, 3)));
int dt_stringbuf_append_vprintf(dt_stringbuf_t *buf, const char *format, va_list args)
    __attribute__((format(printf, 2, 0)));
aud_error_t dt_stringbuf_compact(dt_stringbuf_t *buf);
// The whole text as one terminated array inside the buffer, valid until the
// buffer changes; null for an empty buffer or when out of memory.
const char *dt_stringbuf_rawbuf(dt_stringbuf_t *buf);
