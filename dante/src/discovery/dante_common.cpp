/*
 * Checks, copies and compares names, splits channel@device texts, and turns identifiers and
 * versions into text or back, in storage the caller passes in. The strict name checks refuse '.',
 * '=' and '@'; the subscription splitter cuts at '@' and '.'. The id64 writers and readers share
 * one convention: a leading '_' announces hex pairs, anything else is the identifier's bytes
 * themselves. Validators and parsers return 1 or 0, copies return an aud_error_t, and formatters
 * return the buffer they were given.
 */
#include "dante/src/discovery/dante_common.h"

#include <cstdio>
#include <cstring>

namespace {

bool IsAsciiLetterOrDigit(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

char AsciiLower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool IsReservedNameChar(char c)
{
    return c == '.' || c == '=' || c == '@';
}

// Gives -1 for the terminator too, so a hex pair cut short by the end of the text fails like any
// other bad digit.
int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

const char kHexDigits[] = "0123456789abcdef";

// Reads decimal digits at *text into value; false when there is none or the
// value leaves 32 bits.
bool ReadUnsigned(const char **text, unsigned long *value)
{
    // Work on copies: a failed read leaves both *text and *value as they were.
    const char *p = *text;
    if (*p < '0' || *p > '9')
        return false;
    unsigned long v = 0;
    while (*p >= '0' && *p <= '9') {
        v = v * 10 + static_cast<unsigned long>(*p - '0');
        if (v > 0xffffffffUL)
            return false;
        ++p;
    }
    *value = v;
    *text = p;
    return true;
}

} // namespace

int dante_name_is_valid_device_name(const char *name)
{
    if (!name)
        return 0;
    // strnlen looks at no more than 32 bytes, so a full field without a terminator counts as 32
    // and is refused below.
    const size_t length = strnlen(name, DANTE_NAME_LENGTH);
    if (length < 1 || length >= DANTE_NAME_LENGTH)
        return 0;
    if (!IsAsciiLetterOrDigit(name[0]) || !IsAsciiLetterOrDigit(name[length - 1]))
        return 0;
    // The first and last characters have passed the stricter test above; only the ones between may
    // be hyphens. "a-b" passes, "-ab" and "ab-" do not.
    for (size_t i = 1; i + 1 < length; ++i) {
        if (!IsAsciiLetterOrDigit(name[i]) && name[i] != '-')
            return 0;
    }
    return 1;
}

// Looser than the device rule: spaces, punctuation and bytes above 127 pass in any position, as
// long as none of the three reserved characters appears and the length is 1 to 31.
int dante_name_is_valid_channel_or_label_name(const char *name)
{
    if (!name)
        return 0;
    const size_t length = strnlen(name, DANTE_NAME_LENGTH);
    if (length < 1 || length >= DANTE_NAME_LENGTH)
        return 0;
    for (size_t i = 0; i < length; ++i) {
        if (IsReservedNameChar(name[i]))
            return 0;
    }
    return 1;
}

// Folds A to Z only, so other bytes, UTF-8 sequences included, must match exactly. Two null
// pointers are equal, but null does not equal an empty string.
int dante_name_equals(const char *a, const char *b)
{
    if (a == b)
        return 1;
    if (!a || !b)
        return 0;
    for (;; ++a, ++b) {
        if (AsciiLower(*a) != AsciiLower(*b))
            return 0;
        // The bytes have just compared equal, so a terminator in a is one in b as well; a shorter
        // name has already failed the test above.
        if (*a == '\0')
            return 1;
    }
}

// Checks and copies in one pass, so the first problem met decides the result. A null source counts
// as an empty name and succeeds.
aud_error_t dante_name_copy(dante_name_t destination, const char *source)
{
    if (!destination)
        return AUD_ERR_INVALIDPARAMETER;
    if (!source) {
        destination[0] = '\0';
        return AUD_SUCCESS;
    }
    for (size_t i = 0; i < DANTE_NAME_LENGTH; ++i) {
        const char c = source[i];
        // Tested before the reserved characters: in a name of 32 or more characters, a '.' at
        // index 31 or later gives AUD_ERR_TRUNCATED with the first 31 kept, while one at index 30
        // empties the destination.
        if (i == DANTE_NAME_LENGTH - 1 && c != '\0') {
            destination[i] = '\0';
            return AUD_ERR_TRUNCATED;
        }
        if (IsReservedNameChar(c)) {
            destination[0] = '\0';
            return AUD_ERR_INVALIDDATA;
        }
        destination[i] = c;
        if (c == '\0')
            return AUD_SUCCESS;
    }
    return AUD_SUCCESS; // not reached: the loop ends at the terminator or the limit
}

// Unlike dante_name_copy, accepts reserved characters; length is the only limit.
aud_error_t dante_advertised_name_copy(dante_advertised_name_t destination, const char *source)
{
    if (!destination)
        return AUD_ERR_INVALIDPARAMETER;
    if (!source || !source[0]) {
        destination[0] = '\0';
        return AUD_SUCCESS;
    }
    const size_t length = strnlen(source, DANTE_ADVERTISED_NAME_LENGTH);
    if (length >= DANTE_ADVERTISED_NAME_LENGTH) {
        memcpy(destination, source, DANTE_ADVERTISED_NAME_LENGTH - 1);
        destination[DANTE_ADVERTISED_NAME_LENGTH - 1] = '\0';
        return AUD_ERR_TRUNCATED;
    }
    memcpy(destination, source, length + 1);
    return AUD_SUCCESS;
}

// Differs from dante_name_copy in scanning the whole source for reserved characters before looking
// at its length, so a '.' at index 50 gives AUD_ERR_INVALIDDATA, not a cut name. On failure the
// destination keeps its old content unless DANTE_NAME_COPY_CLEAR_ON_FAILURE is set.
aud_error_t dante_name_copy_with_options(char *destination, const char *source, unsigned int options)
{
    if (!destination)
        return AUD_ERR_INVALIDPARAMETER;
    if (!source || !source[0]) {
        destination[0] = '\0';
        return AUD_SUCCESS;
    }
    // DANTE_NAME_COPY_ADVERTISED does two things: it raises the limit to 40 bytes and, on the next
    // line, lifts the reserved-character check.
    const size_t limit = (options & DANTE_NAME_COPY_ADVERTISED) ? DANTE_ADVERTISED_NAME_LENGTH : DANTE_NAME_LENGTH;
    const bool anyCharacter = (options & (DANTE_NAME_COPY_ACCEPT_ANY | DANTE_NAME_COPY_ADVERTISED)) != 0;
    aud_error_t failure = AUD_SUCCESS;
    const size_t length = strlen(source);
    if (!anyCharacter) {
        for (size_t i = 0; i < length; ++i) {
            if (IsReservedNameChar(source[i])) {
                failure = AUD_ERR_INVALIDDATA;
                break;
            }
        }
    }
    if (failure == AUD_SUCCESS) {
        if (length < limit) {
            memcpy(destination, source, length + 1);
            return AUD_SUCCESS;
        }
        // A cut copy is still reported as AUD_ERR_TRUNCATED, but it returns here, so the
        // clear-on-failure option does not wipe it.
        if (options & DANTE_NAME_COPY_TRUNCATE) {
            memcpy(destination, source, limit - 1);
            destination[limit - 1] = '\0';
            return AUD_ERR_TRUNCATED;
        }
        failure = AUD_ERR_TRUNCATED;
    }
    if (options & DANTE_NAME_COPY_CLEAR_ON_FAILURE)
        destination[0] = '\0';
    return failure;
}

const char *drm_split_subscription(const char *subscription, char *channel, char *device)
{
    if (!subscription || !subscription[0] || !channel || subscription[0] == '@' || subscription[0] == '.')
        return nullptr;
    const char *p = subscription;
    size_t length = 0;
    while (*p != '@') {
        // The loop condition looks for '@' first, so a part of exactly 32 characters passes and a
        // 33rd fails, leaving room for the terminator. A '.' before the '@' is malformed.
        if (*p == '\0' || *p == '.' || length == DANTE_SUBSCRIPTION_PART_LENGTH - 1)
            return nullptr;
        ++p;
        ++length;
    }
    if (length == 0)
        return nullptr;
    // Written before the device part is examined, so a null result can still leave channel
    // changed.
    memcpy(channel, subscription, length);
    channel[length] = '\0';
    const char *deviceStart = p + 1;
    if (!device)
        return deviceStart;
    if (*deviceStart == '\0' || *deviceStart == '@' || *deviceStart == '.')
        return nullptr;
    p = deviceStart;
    length = 0;
    // Scanning stops at the first '.', so a second '@' is refused inside the device part but not
    // in the text after it.
    while (*p != '\0' && *p != '.') {
        if (*p == '@' || length == DANTE_SUBSCRIPTION_PART_LENGTH - 1)
            return nullptr;
        ++p;
        ++length;
    }
    memcpy(device, deviceStart, length);
    device[length] = '\0';
    return *p == '.' ? p + 1 : p;
}

// The buffer needs 17 bytes: two digits for each of the 8 bytes and a terminator.
char *dante_device_id_to_string(const dante_device_id_t *id, char *buffer)
{
    for (size_t i = 0; i < DANTE_DEVICE_ID_LENGTH; ++i) {
        buffer[2 * i] = kHexDigits[id->data[i] >> 4];
        buffer[2 * i + 1] = kHexDigits[id->data[i] & 0xf];
    }
    buffer[2 * DANTE_DEVICE_ID_LENGTH] = '\0';
    return buffer;
}

char *dante_instance_id_to_string(const dante_instance_id_t *id, char *buffer)
{
    const uint8_t *d = id->device_id.data;
    // Longest text: 16 hex digits, a colon, five decimal digits for 65535 and the terminator,
    // exactly 23 bytes.
    snprintf(buffer, DANTE_INSTANCE_ID_STR_LENGTH, "%02x%02x%02x%02x%02x%02x%02x%02x:%d", d[0], d[1], d[2], d[3],
             d[4], d[5], d[6], d[7], id->process_id);
    return buffer;
}

size_t dante_id64_significant_length(const dante_id64_t *id)
{
    size_t length = DANTE_ID64_LENGTH;
    // Only the tail is trimmed; a zero between other bytes counts. 41 42 00 00 00 00 00 00 has
    // length 2, 41 00 42 followed by zeros has 3, and all zeros has 0.
    while (length > 0 && id->data[length - 1] == 0)
        --length;
    return length;
}

namespace {

// Needs up to 18 bytes: '_', 16 digits and the terminator. The bytes 41 42 become "_4142".
char *Id64ToHex(const dante_id64_t *id, size_t length, char *buffer)
{
    buffer[0] = '_';
    // An all-zero identifier still gets one pair, because the readers refuse a bare '_'; "_00"
    // reads back as all zeros.
    if (length == 0) {
        buffer[1] = '0';
        buffer[2] = '0';
        buffer[3] = '\0';
        return buffer;
    }
    for (size_t i = 0; i < length; ++i) {
        buffer[1 + 2 * i] = kHexDigits[id->data[i] >> 4];
        buffer[2 + 2 * i] = kHexDigits[id->data[i] & 0xf];
    }
    buffer[1 + 2 * length] = '\0';
    return buffer;
}

} // namespace

char *dante_id64_to_dnssd_text(const dante_id64_t *id, char *buffer)
{
    const size_t length = dante_id64_significant_length(id);
    // An identifier whose first byte is '_' must go out as hex, or a reader would take its text
    // for hex pairs. An empty one goes the same way and becomes "_00".
    if (length > 0 && id->data[0] != '_') {
        bool plain = true;
        for (size_t i = 0; i < length && plain; ++i) {
            const char c = static_cast<char>(id->data[i]);
            // A zero byte inside the significant length is not plain either, so the terminated
            // copy below cannot be cut short by one.
            plain = IsAsciiLetterOrDigit(c) || c == '-' || c == '_';
        }
        if (plain) {
            memcpy(buffer, id->data, length);
            buffer[length] = '\0';
            return buffer;
        }
    }
    return Id64ToHex(id, length, buffer);
}

char *dante_id64_to_dnssd_hex(const dante_id64_t *id, char *buffer)
{
    return Id64ToHex(id, dante_id64_significant_length(id), buffer);
}

// Returns 1 only if the whole text was read. The identifier is cleared and filled as parsing goes,
// so after a 0 result its content must not be used.
int dante_id64_from_dnssd_text(dante_id64_t *id, const char *text)
{
    if (!id || !text || !text[0])
        return 0;
    // Shorter texts leave zeros behind them, which do not count as significant bytes.
    memset(id, 0, sizeof *id);
    if (text[0] != '_') {
        for (size_t i = 0; text[i]; ++i) {
            if (i == DANTE_ID64_LENGTH)
                return 0;
            id->data[i] = static_cast<uint8_t>(text[i]);
        }
        return 1;
    }
    const char *p = text + 1;
    if (!*p)
        return 0;
    size_t pairs = 0;
    while (*p) {
        const int high = HexValue(p[0]);
        // Catches an odd number of digits: in "_414" the second pair has no low digit.
        if (high < 0 || !p[1])
            return 0;
        const int low = HexValue(p[1]);
        if (low < 0 || pairs == DANTE_ID64_LENGTH)
            return 0;
        id->data[pairs++] = static_cast<uint8_t>((high << 4) | low);
        p += 2;
    }
    return 1;
}

// Reads an identifier from the first length characters of a longer text. Without
// DANTE_ID64_PREFIX_MAY_END_EARLY the text must fill that length; with
// DANTE_ID64_PREFIX_ALLOW_LONGER, input beyond eight bytes is ignored instead of refused. Length 0
// means the text up to its terminator.
int dante_id64_from_dnssd_text_prefix(dante_id64_t *id, const char *text, size_t length, unsigned int flags)
{
    if (!id || !text || !text[0])
        return 0;
    if (length == 0) {
        // The longest hex form is 17 characters, so 18 lets the loop reach its terminator.
        length = DANTE_ID64_DNSSD_BUF_LENGTH;
        flags |= DANTE_ID64_PREFIX_MAY_END_EARLY;
    }
    memset(id, 0, sizeof *id);
    size_t position = 0;
    if (text[0] != '_') {
        size_t count = 0;
        while (position < length && text[position] != '\0') {
            if (count == DANTE_ID64_LENGTH)
                return (flags & DANTE_ID64_PREFIX_ALLOW_LONGER) ? 1 : 0;
            id->data[count++] = static_cast<uint8_t>(text[position++]);
        }
    } else {
        position = 1;
        size_t pairs = 0;
        while (position < length && text[position] != '\0') {
            // A pair must lie wholly inside the prefix: "_4142" with length 5 gives two bytes,
            // with length 4 it is refused because the second pair is split.
            if (position + 1 >= length)
                return 0;
            const int high = HexValue(text[position]);
            const int low = HexValue(text[position + 1]);
            if (high < 0 || low < 0)
                return 0;
            if (pairs == DANTE_ID64_LENGTH)
                return (flags & DANTE_ID64_PREFIX_ALLOW_LONGER) ? 1 : 0;
            id->data[pairs++] = static_cast<uint8_t>((high << 4) | low);
            position += 2;
        }
        if (pairs == 0)
            return 0;
    }
    // Reached when the prefix or the text ran out. "AB" with length 4 stops at position 2 and
    // passes only if ending early is allowed.
    return ((flags & DANTE_ID64_PREFIX_MAY_END_EARLY) || position >= length) ? 1 : 0;
}

// Reads three decimal numbers joined by dots and ignores what follows the third, so "1.2.3-x"
// gives 1.2.3. The version is written only once all three are read and in range.
int dante_version_parse_checked(const char *text, dante_version_t *version)
{
    if (!text || !version)
        return 0;
    unsigned long numbers[3];
    const char *p = text;
    for (int i = 0; i < 3; ++i) {
        if (i > 0) {
            if (*p != '.')
                return 0;
            ++p;
        }
        if (!ReadUnsigned(&p, &numbers[i]))
            return 0;
    }
    // Range check before narrowing: without it 256 would be stored as 0 in the one-byte fields.
    if (numbers[0] > 255 || numbers[1] > 255 || numbers[2] > 65535)
        return 0;
    version->major = static_cast<uint8_t>(numbers[0]);
    version->minor = static_cast<uint8_t>(numbers[1]);
    version->build = static_cast<uint16_t>(numbers[2]);
    return 1;
}

aud_error_t dante_sockets_add_read(dante_sockets_t *sockets, int descriptor)
{
    // FD_SET on a negative descriptor, or one of FD_SETSIZE or more, would write outside the set.
    if (!sockets || descriptor < 0 || descriptor >= FD_SETSIZE)
        return AUD_ERR_INVALIDPARAMETER;
    FD_SET(descriptor, &sockets->read_fds);
    // n only grows: after 3 and 7 it is 8, and adding 5 leaves it there.
    if (descriptor + 1 > sockets->n)
        sockets->n = descriptor + 1;
    return AUD_SUCCESS;
}

// Lists descriptors in ascending order and reports how many are set, even beyond the room given:
// room 2 with 3, 5 and 9 set stores 3 and 5 and returns 3. A null descriptors array just counts.
void dante_sockets_list_sockets(const dante_sockets_t *sockets, unsigned int which, size_t *count, int *descriptors)
{
    if (!count)
        return;
    if (!sockets || which > 1) {
        *count = 0;
        return;
    }
    const fd_set *set = which == 0 ? &sockets->read_fds : &sockets->write_fds;
    const size_t room = *count;
    size_t found = 0;
    // Descriptors at or above n are not looked at; the cap keeps FD_ISSET inside the set if n is
    // too large.
    const int limit = sockets->n < FD_SETSIZE ? sockets->n : FD_SETSIZE;
    for (int fd = 0; fd < limit; ++fd) {
        if (!FD_ISSET(fd, set))
            continue;
        if (descriptors && found < room)
            descriptors[found] = fd;
        ++found;
    }
    *count = found;
}

// The numbering has gaps, such as 5, 6 and 11 to 13; those values give "?", so the result is never
// null. The texts are literals and must not be freed.
const char *dante_rxstatus_to_string(dante_rxstatus_t status)
{
    switch (status) {
    case 0: return "NONE";
    case 1: return "UNRESOLVED";
    case 2: return "RESOLVED";
    case 3: return "RESOLVE_FAIL";
    case 4: return "SUBSCRIBE_SELF";
    case 7: return "IDLE";
    case 8: return "IN_PROGRESS";
    case 9: return "DYNAMIC";
    case 10: return "STATIC";
    case 14: return "MANUAL";
    case 15: return "NO_CONNECTION";
    case 16: return "CHANNEL_FORMAT";
    case 17: return "BUNDLE_FORMAT";
    case 18: return "NO_RX";
    case 19: return "RX_FAIL";
    case 20: return "NO_TX";
    case 21: return "TX_FAIL";
    case 22: return "QOS_FAIL_RX";
    case 23: return "QOS_FAIL_TX";
    case 24: return "TX_REJECTED_ADDR";
    case 25: return "INVALID_MSG";
    case 26: return "CHANNEL_LATENCY";
    case 27: return "CLOCK_DOMAIN";
    case 28: return "UNSUPPORTED";
    case 29: return "RX_LINK_DOWN";
    case 30: return "TX_LINK_DOWN";
    case 31: return "DYNAMIC_PROTOCOL";
    case 32: return "INVALID_CHANNEL";
    case 33: return "TX_SCHEDULER_FAILURE";
    case 34: return "SUBSCRIBE_SELF_POLICY";
    case 64: return "TEMPLATE_MISMATCH_DEVICE";
    case 65: return "TEMPLATE_MISMATCH_FORMAT";
    case 66: return "TEMPLATE_MISSING_CHANNEL";
    case 67: return "TEMPLATE_MISMATCH_CONFIG";
    case 68: return "TEMPLATE_FULL";
    case 96: return "TX_ACCESS_CONTROL_DENIED";
    case 97: return "TX_ACCESS_CONTROL_PENDING";
    case 255: return "SYSTEM_FAIL";
    default: return "?";
    }
}

const char *dante_client_state_to_string(dante_client_state_t state)
{
    // Without a default label, a compiler that checks enum switches can point out a state that has
    // no text; values outside the enum fall through to "?".
    switch (state) {
    case DANTE_CLIENT_STATE_NONE: return "NONE";
    case DANTE_CLIENT_STATE_DISCONNECTED: return "DISCONNECTED";
    case DANTE_CLIENT_STATE_RESOLVING: return "RESOLVING";
    case DANTE_CLIENT_STATE_CONNECTING: return "CONNECTING";
    case DANTE_CLIENT_STATE_CONNECTED: return "CONNECTED";
    case DANTE_CLIENT_STATE_DISCONNECTING: return "DISCONNECTING";
    case DANTE_CLIENT_STATE_ERROR: return "ERROR";
    }
    return "?";
}
