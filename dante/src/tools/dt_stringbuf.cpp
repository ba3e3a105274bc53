/*
 * Keeps a growing text as a linked list of heap chunks, so that an insertion in the middle moves
 * the characters of one chunk at most. The text is the chunks' contents from head to tail, and the
 * buffer's _len must equal the sum of the chunks' _len. Insertions ask locate for a place and then
 * fill spare room, split a chunk or add one; insertAllocation links a ready block without copying
 * it. Readers walk the list, and dt_stringbuf_rawbuf merges it first for callers that need one
 * contiguous string.
 */
#include "dt_stringbuf.h"

#include "dante/platform_shared/aud_list.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

dt_stringbuf_chunk_t *chunkOf(aud_list_node_t *node)
{
    return static_cast<dt_stringbuf_chunk_t *>(node->owner);
}

const dt_stringbuf_chunk_t *chunkOf(const aud_list_node_t *node)
{
    return static_cast<const dt_stringbuf_chunk_t *>(node->owner);
}

// A chunk around an allocation it takes over; null when the record cannot be had.
dt_stringbuf_chunk_t *wrapChunk(char *data, size_t capacity, size_t length)
{
    auto *chunk = static_cast<dt_stringbuf_chunk_t *>(calloc(1, sizeof(dt_stringbuf_chunk_t)));
    if (!chunk)
        return nullptr;
    aud_list_node_init(&chunk->node, chunk);
    chunk->data = data;
    // _truebuf is the address freeChunk releases, data the one the text is read from; they start
    // out the same, and dt_stringbuf_rawbuf changes both together.
    chunk->_truebuf = data;
    chunk->capacity = capacity;
    chunk->_len = length;
    return chunk;
}

// A new zero-filled chunk of the given capacity.
dt_stringbuf_chunk_t *newChunk(size_t capacity)
{
    char *data = static_cast<char *>(calloc(1, capacity));
    if (!data)
        return nullptr;
    dt_stringbuf_chunk_t *chunk = wrapChunk(data, capacity, 0);
    if (!chunk)
        free(data);
    return chunk;
}

void freeChunk(dt_stringbuf_chunk_t *chunk)
{
    // Unlinking must come first, as the node lies inside the chunk about to be freed.
    aud_list_remove(&chunk->node);
    free(chunk->_truebuf);
    free(chunk);
}

size_t maxOf(size_t a, size_t b)
{
    return a > b ? a : b;
}

// Where a text inserted at index goes: the target chunk and the offset in it,
// or no target (append a new chunk at the tail).
void locate(dt_stringbuf_t *buf, size_t index, dt_stringbuf_chunk_t **target, size_t *offset)
{
    *target = nullptr;
    *offset = 0;
    if (index < buf->_len) {
        size_t remaining = index;
        for (aud_list_node_t *node = buf->chunks.head; node; node = node->next) {
            dt_stringbuf_chunk_t *chunk = chunkOf(node);
            // An index on the border of two chunks goes to the end of the first if that has room.
            // With "abc" in a chunk of 8 followed by "def", index 3 gives the first chunk and
            // offset 3; if "abc" filled its chunk, the result would be the second chunk and offset
            // 0.
            if (remaining < chunk->_len || (remaining == chunk->_len && chunk->_len < chunk->capacity)) {
                *target = chunk;
                *offset = remaining;
                return;
            }
            remaining -= chunk->_len;
        }
        return;
    }
    // An index at or past the end means append, so too large an index is not an error.
    if (buf->chunks.tail) {
        dt_stringbuf_chunk_t *tail = chunkOf(buf->chunks.tail);
        if (tail->_len < tail->capacity) {
            *target = tail;
            *offset = tail->_len;
        }
    }
}

// Moves the target's characters from offset into a new chunk right after it.
aud_error_t split(dt_stringbuf_t *buf, dt_stringbuf_chunk_t *target, size_t offset)
{
    const size_t moved = target->_len - offset;
    // The new chunk is allocated before anything changes, so a failure leaves the buffer as it
    // was. The buffer's _len needs no update, since characters just change chunks.
    dt_stringbuf_chunk_t *second = newChunk(maxOf(buf->chunk_size, moved));
    if (!second)
        return AUD_ERR_NOMEMORY;
    memcpy(second->data, target->data + offset, moved);
    second->_len = moved;
    target->_len = offset;
    aud_list_insert_after(&target->node, &second->node);
    return AUD_SUCCESS;
}

aud_error_t insertChars(dt_stringbuf_t *buf, size_t index, const char *text, size_t len)
{
    if (len == 0)
        return AUD_SUCCESS;
    dt_stringbuf_chunk_t *target = nullptr;
    size_t offset = 0;
    locate(buf, index, &target, &offset);

    dt_stringbuf_chunk_t *receiver = nullptr;
    // With enough room the characters behind the offset move right first. Inserting "cd" at 2 into
    // "abef" moves "ef" to 4 and then fills 2 and 3.
    if (target && target->capacity - target->_len >= len) {
        memmove(target->data + offset + len, target->data + offset, target->_len - offset);
        memcpy(target->data + offset, text, len);
        receiver = target;
    } else {
        // A split frees the target's room behind the offset, which may then be enough. Inserting
        // "XY" at 3 into a full chunk "abcdefgh" leaves "abc" and "defgh", and "XY" goes behind
        // "abc".
        if (target && offset > 0 && offset < target->_len) {
            const aud_error_t result = split(buf, target, offset);
            if (result != AUD_SUCCESS)
                return result;
            if (target->_len + len < target->capacity) {
                memcpy(target->data + target->_len, text, len);
                receiver = target;
            }
        }
        if (!receiver) {
            dt_stringbuf_chunk_t *chunk = newChunk(maxOf(buf->chunk_size, len));
            if (!chunk)
                return AUD_ERR_NOMEMORY;
            memcpy(chunk->data, text, len);
            // No target means the list is empty or its tail is full. Offset 0 puts the new chunk
            // ahead of the target; any other offset is by now the target's end, either from the
            // start or through the split.
            if (!target)
                aud_list_insert_tail(&buf->chunks, &chunk->node);
            else if (offset == 0)
                aud_list_insert_before(&target->node, &chunk->node);
            else
                aud_list_insert_after(&target->node, &chunk->node);
            receiver = chunk;
        }
    }
    // The counts change last, so an earlier error return leaves the text the same, though perhaps
    // divided into more chunks.
    receiver->_len += len;
    buf->_len += len;
    return AUD_SUCCESS;
}

// Places a ready allocation as a chunk of its own at index; the caller frees
// the allocation when this fails.
aud_error_t insertAllocation(dt_stringbuf_t *buf, size_t index, char *data, size_t capacity, size_t length)
{
    dt_stringbuf_chunk_t *target = nullptr;
    size_t offset = 0;
    locate(buf, index, &target, &offset);
    // Just an offset inside the chunk needs a split; at either border the block fits between
    // chunks. Spare room is ignored, since the block is linked and not copied.
    if (target && offset > 0 && offset < target->_len) {
        const aud_error_t result = split(buf, target, offset);
        if (result != AUD_SUCCESS)
            return result;
    }
    dt_stringbuf_chunk_t *chunk = wrapChunk(data, capacity, length);
    if (!chunk)
        return AUD_ERR_NOMEMORY;
    if (!target)
        aud_list_insert_tail(&buf->chunks, &chunk->node);
    else if (offset == 0)
        aud_list_insert_before(&target->node, &chunk->node);
    else
        aud_list_insert_after(&target->node, &chunk->node);
    buf->_len += length;
    return AUD_SUCCESS;
}

void copyText(const dt_stringbuf_t *buf, char *out)
{
    for (const aud_list_node_t *node = buf->chunks.head; node; node = node->next) {
        const dt_stringbuf_chunk_t *chunk = chunkOf(node);
        memcpy(out, chunk->data, chunk->_len);
        out += chunk->_len;
    }
    *out = '\0';
}

} // namespace

aud_error_t dt_stringbuf_new(dt_stringbuf_t **out, size_t chunk_size)
{
    if (!out)
        return AUD_ERR_INVALIDPARAMETER;
    auto *buf = static_cast<dt_stringbuf_t *>(calloc(1, sizeof(dt_stringbuf_t)));
    if (!buf)
        return AUD_ERR_NOMEMORY;
    aud_list_init(&buf->chunks);
    buf->chunk_size = chunk_size ? chunk_size : DT_STRINGBUF_DEFAULT_CHUNK_SIZE;
    *out = buf;
    return AUD_SUCCESS;
}

void dt_stringbuf_clear(dt_stringbuf_t *buf)
{
    if (!buf)
        return;
    while (aud_list_node_t *node = buf->chunks.head)
        freeChunk(chunkOf(node));
    buf->_len = 0;
}

void dt_stringbuf_free(dt_stringbuf_t *buf)
{
    if (!buf)
        return;
    dt_stringbuf_clear(buf);
    free(buf);
}

aud_error_t dt_stringbuf_dup(dt_stringbuf_t **out, const dt_stringbuf_t *buf)
{
    if (!out || !buf)
        return AUD_ERR_INVALIDPARAMETER;
    dt_stringbuf_t *copy = nullptr;
    // The pieces are appended in turn, so the copy may divide the same text into chunks
    // differently. If this call fails, copy stays null, which dt_stringbuf_free accepts.
    aud_error_t result = dt_stringbuf_new(&copy, buf->chunk_size);
    for (const aud_list_node_t *node = buf->chunks.head; node && result == AUD_SUCCESS; node = node->next)
        result = insertChars(copy, copy->_len, chunkOf(node)->data, chunkOf(node)->_len);
    if (result != AUD_SUCCESS) {
        dt_stringbuf_free(copy);
        *out = nullptr;
        return result;
    }
    *out = copy;
    return AUD_SUCCESS;
}

size_t dt_stringbuf_len(const dt_stringbuf_t *buf)
{
    return buf ? buf->_len : 0;
}

char dt_stringbuf_char(const dt_stringbuf_t *buf, size_t index)
{
    if (!buf || index >= buf->_len)
        return '\0';
    for (const aud_list_node_t *node = buf->chunks.head; node; node = node->next) {
        const dt_stringbuf_chunk_t *chunk = chunkOf(node);
        if (index < chunk->_len)
            return chunk->data[index];
        index -= chunk->_len;
    }
    return '\0';
}

// The caller owns the result and releases it with free.
char *dt_stringbuf_strdup(const dt_stringbuf_t *buf)
{
    if (!buf)
        return nullptr;
    char *text = static_cast<char *>(malloc(buf->_len + 1));
    if (text)
        copyText(buf, text);
    return text;
}

// out needs count + 1 bytes. With chunks "abc" and "def", start 2 and count 3, the first pass
// takes "c", skip drops to 0, and the second takes "de". A start at or past the end gives an empty
// string.
char *dt_stringbuf_substr(const dt_stringbuf_t *buf, char *out, size_t start, size_t count)
{
    if (!out)
        return out;
    size_t written = 0;
    if (buf && start < buf->_len) {
        size_t skip = start;
        for (const aud_list_node_t *node = buf->chunks.head; node && written < count; node = node->next) {
            const dt_stringbuf_chunk_t *chunk = chunkOf(node);
            if (skip >= chunk->_len) {
                skip -= chunk->_len;
                continue;
            }
            size_t take = chunk->_len - skip;
            if (take > count - written)
                take = count - written;
            memcpy(out + written, chunk->data + skip, take);
            written += take;
            skip = 0;
        }
    }
    out[written] = '\0';
    return out;
}

aud_error_t dt_stringbuf_insert_char(dt_stringbuf_t *buf, size_t index, char c)
{
    if (!buf)
        return AUD_ERR_INVALIDPARAMETER;
    return insertChars(buf, index, &c, 1);
}

aud_error_t dt_stringbuf_append_char(dt_stringbuf_t *buf, char c)
{
    if (!buf)
        return AUD_ERR_INVALIDPARAMETER;
    return insertChars(buf, buf->_len, &c, 1);
}

aud_error_t dt_stringbuf_insert_str(dt_stringbuf_t *buf, size_t index, const char *text)
{
    if (!buf)
        return AUD_ERR_INVALIDPARAMETER;
    if (!text)
        return AUD_SUCCESS;
    return insertChars(buf, index, text, strlen(text));
}

aud_error_t dt_stringbuf_append_str(dt_stringbuf_t *buf, const char *text)
{
    if (!buf)
        return AUD_ERR_INVALIDPARAMETER;
    return dt_stringbuf_insert_str(buf, buf->_len, text);
}

aud_error_t dt_stringbuf_insert_strbuf(dt_stringbuf_t *buf, size_t index, const dt_stringbuf_t *other)
{
    if (!buf)
        return AUD_ERR_INVALIDPARAMETER;
    if (!other || other->_len == 0)
        return AUD_SUCCESS;
    // Copying first lets buf and other be the same buffer; the length is likewise read before the
    // insertion changes it.
    char *copy = dt_stringbuf_strdup(other);
    if (!copy)
        return AUD_ERR_NOMEMORY;
    const size_t length = other->_len;
    const aud_error_t result = insertAllocation(buf, index, copy, length + 1, length);
    if (result != AUD_SUCCESS)
        free(copy);
    return result;
}

aud_error_t dt_stringbuf_append_strbuf(dt_stringbuf_t *buf, const dt_stringbuf_t *other)
{
    if (!buf)
        return AUD_ERR_INVALIDPARAMETER;
    return dt_stringbuf_insert_strbuf(buf, buf->_len, other);
}

// Returns the number of characters appended, 0 when the format yields nothing and a negative value
// on failure. The formatted block itself becomes a new chunk at the end.
int dt_stringbuf_append_vprintf(dt_stringbuf_t *buf, const char *format, va_list args)
{
    if (!buf || !format)
        return -1;
    va_list measure;
    va_copy(measure, args);
    const int length = vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    if (length <= 0)
        return length;
    char *text = static_cast<char *>(malloc(static_cast<size_t>(length) + 1));
    if (!text)
        return -1;
    vsnprintf(text, static_cast<size_t>(length) + 1, format, args);
    // The capacity counts the terminator's byte and _len does not, so a single character appended
    // next still fits into this chunk.
    if (insertAllocation(buf, buf->_len, text, static_cast<size_t>(length) + 1, static_cast<size_t>(length))
        != AUD_SUCCESS) {
        free(text);
        return -1;
    }
    return length;
}

int dt_stringbuf_append_printf(dt_stringbuf_t *buf, const char *format, ...)
{
    va_list args;
    va_start(args, format);
    const int length = dt_stringbuf_append_vprintf(buf, format, args);
    va_end(args);
    return length;
}

aud_error_t dt_stringbuf_compact(dt_stringbuf_t *buf)
{
    if (!buf)
        return AUD_ERR_INVALIDPARAMETER;
    if (buf->chunks.count < 2)
        return AUD_SUCCESS;
    char *text = dt_stringbuf_strdup(buf);
    if (!text)
        return AUD_ERR_NOMEMORY;
    // The copy and the length must be taken before the clear, which frees the chunks and resets
    // _len.
    const size_t length = buf->_len;
    dt_stringbuf_clear(buf);
    const aud_error_t result = insertAllocation(buf, 0, text, length + 1, length);
    if (result != AUD_SUCCESS)
        free(text);
    return result;
}

// The pointer belongs to the buffer and holds until the next change to it or its release. Null
// stands for an empty buffer as well as for a failure.
const char *dt_stringbuf_rawbuf(dt_stringbuf_t *buf)
{
    if (!buf || buf->_len == 0)
        return nullptr;
    if (dt_stringbuf_compact(buf) != AUD_SUCCESS || !buf->chunks.head)
        return nullptr;
    dt_stringbuf_chunk_t *chunk = chunkOf(buf->chunks.head);
    if (chunk->_len >= chunk->capacity) {
        // A chunk the text fills leaves no room for the terminator.
        char *grown = static_cast<char *>(realloc(chunk->_truebuf, chunk->_len + 1));
        if (!grown)
            return nullptr;
        // realloc may have moved the block, so both pointers must follow it. This happens, for
        // example, when "ab" was formatted into 3 bytes and an appended "c" took the last one; the
        // chunk then grows to 4.
        chunk->_truebuf = grown;
        chunk->data = grown;
        chunk->capacity = chunk->_len + 1;
    }
    // The terminator lies behind _len, so it is not part of the text and a later append simply
    // overwrites it.
    chunk->data[chunk->_len] = '\0';
    return chunk->data;
}
