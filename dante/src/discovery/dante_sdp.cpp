/*
 * Turns one SAP datagram into a descriptor of the audio stream its SDP text describes.
 * get_sdp_parsed_structure checks the SAP header, clears the record and hands the text to
 * sdp_message_read, which takes it line by line. After the opening v= line, FindRow matches the
 * line's letter against the ordered table sdp_type_handler_map, and the row's handler, if it has
 * one, stores what it understands. Bits in session_lines and stream_attributes let several
 * handlers refuse a repeated line, so the record must start zeroed. Lines are cut in place, which
 * alters the datagram. The getters at the end read the filled record.
 */
#include "dante/src/discovery/dante_sdp.h"

#include "dante/platform_shared/aud_sockaddr.h"
#include "dante/platform_shared/aud_string.h"

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

// The splitters refuse a text of 127 characters or more, so 126 is the longest that fits.
constexpr size_t kSplitBufferSize = 128;
constexpr int kMaxWords = 10;

bool IsSpace(char c)
{
    // The cast matters because isspace is undefined for negative values, and a byte of 0x80 or
    // above is negative where char is signed.
    return isspace(static_cast<unsigned char>(c)) != 0;
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The whole text as a decimal number no larger than max.
bool ParseNumber(const char *text, uint64_t max, uint64_t *value)
{
    // Requiring a digit first refuses null, an empty text, a sign and leading blanks. The caller's
    // value is written only on success.
    if (!text || !IsDigit(*text))
        return false;
    uint64_t v = 0;
    for (const char *p = text; *p; ++p) {
        if (!IsDigit(*p))
            return false;
        const uint64_t digit = static_cast<uint64_t>(*p - '0');
        // Tests for overflow before it can happen. For 18446744073709551616 the last digit is 6
        // and the limit (UINT64_MAX - 6) / 10 is 1844674407370955160, one less than v, so the text
        // is refused; with a last digit of 5 it still passes.
        if (v > (UINT64_MAX - digit) / 10)
            return false;
        v = v * 10 + digit;
    }
    if (v > max)
        return false;
    *value = v;
    return true;
}

// Reads an unsigned 32-bit number after optional white space, as scanf's %u
// does for plain digits; false when no digit is there or it leaves 32 bits.
bool ScanNumber(const char **text, uint32_t *value)
{
    // Works on a local pointer, so a failure leaves the caller's position and value as they were.
    const char *p = *text;
    while (IsSpace(*p))
        ++p;
    if (!IsDigit(*p))
        return false;
    uint64_t v = 0;
    while (IsDigit(*p)) {
        v = v * 10 + static_cast<uint64_t>(*p - '0');
        // Checking after each digit keeps v within 32 bits before the next multiplication, so the
        // 64-bit sum cannot wrap. 4294967296 is refused at its last digit.
        if (v > UINT32_MAX)
            return false;
        ++p;
    }
    *value = static_cast<uint32_t>(v);
    *text = p;
    return true;
}

// A small scanf for unsigned numbers: "%u" reads a number, a blank skips any
// white space, any other character must match. Returns the numbers read.
int ScanUnsigned(const char *text, const char *format, ...)
{
    va_list args;
    va_start(args, format);
    int read = 0;
    const char *p = text;
    for (const char *f = format; *f; ++f) {
        if (f[0] == '%' && f[1] == 'u') {
            uint32_t *out = va_arg(args, uint32_t *);
            // A number that is missing or too large ends the scan. Numbers read before it stay
            // stored, so callers must compare the returned count with what they need.
            if (!ScanNumber(&p, out))
                break;
            ++read;
            // This passes the '%'; the loop's own step then passes the 'u'.
            ++f;
        } else if (*f == ' ') {
            while (IsSpace(*p))
                ++p;
        } else if (*p == *f) {
            // The closing zero of the text equals no format character, so a short text ends the
            // scan instead of being read past its end.
            ++p;
        } else {
            break;
        }
    }
    va_end(args);
    return read;
}

// The pieces of a cut text. The items point into the buffer of the same object, so they are valid
// only while it lives, and a plain copy of it would still point into the original.
struct Split
{
    char buffer[kSplitBufferSize];
    char *items[kMaxWords];
    // Only items below count are set; the rest are uninitialised, so handlers check the count
    // before they use an index.
    int count = 0;
};

// Copies text and cuts it at white space into at most ten words; 8 when the text
// does not fit or more than ten words are there; 4 when exact is given and the
// count differs.
aud_error_t SplitWords(const char *text, Split *split, int exact)
{
    // The result matters to sdp_message_read: TRUNCATED makes it pass over the line, whereas
    // INVALIDDATA ends the whole message.
    if (strlen(text) >= kSplitBufferSize - 1)
        return AUD_ERR_TRUNCATED;
    aud_strlcpy(split->buffer, text, sizeof split->buffer);
    split->count = 0;
    char *p = split->buffer;
    while (*p) {
        while (IsSpace(*p))
            ++p;
        if (!*p)
            break;
        // Tested only once another word has begun, so ten words followed by blanks still pass.
        if (split->count == kMaxWords)
            return AUD_ERR_TRUNCATED;
        split->items[split->count++] = p;
        while (*p && !IsSpace(*p))
            ++p;
        if (*p)
            *p++ = '\0';
    }
    // An exact of 0 accepts whatever count was found, and the caller then checks it.
    if (exact && split->count != exact)
        return AUD_ERR_INVALIDDATA;
    return AUD_SUCCESS;
}

// Copies text and cuts it at each separator into at most ten parts; an empty
// text has none. 8 when it does not fit or holds more than ten parts.
aud_error_t SplitParts(const char *text, char separator, Split *split)
{
    if (strlen(text) >= kSplitBufferSize - 1)
        return AUD_ERR_TRUNCATED;
    aud_strlcpy(split->buffer, text, sizeof split->buffer);
    split->count = 0;
    // Without this an empty text would yield one empty part.
    if (!split->buffer[0])
        return AUD_SUCCESS;
    char *p = split->buffer;
    for (;;) {
        if (split->count == kMaxWords)
            return AUD_ERR_TRUNCATED;
        // Unlike SplitWords, this keeps empty parts: "a//b" cut at '/' gives "a", "" and "b", and
        // a trailing separator gives an empty last part.
        split->items[split->count++] = p;
        char *end = strchr(p, separator);
        if (!end)
            break;
        *end = '\0';
        p = end + 1;
    }
    return AUD_SUCCESS;
}

// Copies a text field; 8 when it had to be cut (the cut text stays).
aud_error_t CopyText(char *field, size_t size, const char *value)
{
    // An empty value is an error that ends the message, unlike a cut one, which sdp_message_read
    // tolerates.
    if (!*value)
        return AUD_ERR_INVALIDDATA;
    // aud_strlcpy returns the length it wanted to write, so a result equal to size already means
    // that the last character was lost to the closing zero.
    return aud_strlcpy(field, value, size) >= size ? AUD_ERR_TRUNCATED : AUD_SUCCESS;
}

aud_error_t HandleOrigin(dante_sdp_descriptor_t *sdp, char *line)
{
    Split words;
    aud_error_t result = SplitWords(line + 2, &words, 6);
    if (result != AUD_SUCCESS)
        return result;
    if (strcmp(words.items[3], "IN") != 0)
        return AUD_ERR_NOTSUPPORTED;
    if (strcmp(words.items[4], "IP4") != 0)
        return AUD_ERR_NOTSUPPORTED;
    uint32_t address = 0;
    if (aud_inet_aton(words.items[5], &address) != AUD_SUCCESS)
        return AUD_ERR_INVALIDDATA;
    uint64_t id = 0;
    uint64_t version = 0;
    if (!ParseNumber(words.items[1], UINT64_MAX, &id) || !ParseNumber(words.items[2], UINT64_MAX, &version))
        return AUD_ERR_INVALIDDATA;
    sdp->origin_addrtype = DANTE_SDP_ADDRTYPE_IP4;
    sdp->origin_addr = address;
    sdp->session_id = id;
    sdp->session_version = version;
    // A user name longer than the field is cut without an error.
    aud_strlcpy(sdp->origin_username, words.items[0], sizeof sdp->origin_username);
    sdp->session_lines |= DANTE_SDP_SESSION_ORIGIN;
    return AUD_SUCCESS;
}

aud_error_t HandleConnection(dante_sdp_descriptor_t *sdp, char *line)
{
    if (sdp->session_lines & DANTE_SDP_SESSION_CONNECTION)
        return AUD_ERR_ALREADY;
    Split words;
    aud_error_t result = SplitWords(line + 2, &words, 0);
    if (result != AUD_SUCCESS)
        return result;
    if (words.count == 0)
        return AUD_ERR_INVALIDDATA;
    // Compared before the word count, so a line of another network type is passed over whatever
    // its length, while an "IN" line with the wrong number of words ends the message.
    if (strcmp(words.items[0], "IN") != 0)
        return AUD_ERR_NOTSUPPORTED;
    if (words.count != 3)
        return AUD_ERR_INVALIDDATA;
    if (strcmp(words.items[1], "IP4") != 0)
        return AUD_ERR_NOTSUPPORTED;
    Split parts;
    result = SplitParts(words.items[2], '/', &parts);
    if (result != AUD_SUCCESS)
        return result;
    if (parts.count < 1 || parts.count > 3)
        return AUD_ERR_INVALIDDATA;
    uint32_t address = 0;
    if (aud_inet_aton(parts.items[0], &address) != AUD_SUCCESS)
        return AUD_ERR_INVALIDDATA;
    // These defaults stand when the address has no "/ttl" or "/count" part. The limit of 255 below
    // keeps the casts to uint8_t lossless.
    uint64_t ttl = 0;
    uint64_t count = 1;
    if (parts.count >= 2 && !ParseNumber(parts.items[1], 255, &ttl))
        return AUD_ERR_INVALIDDATA;
    if (parts.count == 3 && !ParseNumber(parts.items[2], 255, &count))
        return AUD_ERR_INVALIDDATA;
    sdp->conn_addr = address;
    sdp->ttl = static_cast<uint8_t>(ttl);
    sdp->num_addrs = static_cast<uint8_t>(count);
    sdp->session_lines |= DANTE_SDP_SESSION_CONNECTION;
    return AUD_SUCCESS;
}

aud_error_t HandleSessionName(dante_sdp_descriptor_t *sdp, char *line)
{
    return CopyText(sdp->session_name, sizeof sdp->session_name, line + 2);
}

aud_error_t HandleSessionInformation(dante_sdp_descriptor_t *sdp, char *line)
{
    return CopyText(sdp->session_info, sizeof sdp->session_info, line + 2);
}

aud_error_t HandleMediaTitle(dante_sdp_descriptor_t *sdp, char *line)
{
    return CopyText(sdp->media_title, sizeof sdp->media_title, line + 2);
}

// Checks the times but does not store them; only the session bit records that the line was there.
// An empty value is accepted, and one readable number is enough.
aud_error_t HandleTime(dante_sdp_descriptor_t *sdp, char *line)
{
    if (sdp->session_lines & DANTE_SDP_SESSION_TIME)
        return AUD_ERR_ALREADY;
    const char *value = line + 2;
    if (*value) {
        uint32_t start = 0;
        uint32_t stop = 0;
        if (ScanUnsigned(line, "t=%u %u", &start, &stop) < 1)
            return AUD_ERR_INVALIDDATA;
    }
    sdp->session_lines |= DANTE_SDP_SESSION_TIME;
    return AUD_SUCCESS;
}

bool StartsWith(const char *text, const char *prefix)
{
    return strncmp(text, prefix, strlen(prefix)) == 0;
}

// Sets is_dante from the words after the colon and never clears it, so several keyword lines add
// up. A line without a colon is invalid, while an empty list is accepted and changes nothing.
aud_error_t HandleKeywords(dante_sdp_descriptor_t *sdp, char *line)
{
    const char *colon = strchr(line, ':');
    if (!colon)
        return AUD_ERR_INVALIDDATA;
    static const char kDante[] = "Dante";
    const char *p = colon + 1;
    while (*p) {
        while (IsSpace(*p))
            ++p;
        const char *start = p;
        while (*p && !IsSpace(*p))
            ++p;
        const size_t length = static_cast<size_t>(p - start);
        // The test for a length above 0 is needed because white space at the end leaves an empty
        // last word, and strncmp over zero characters would report a match.
        if (length > 0 && length <= sizeof kDante - 1 && strncmp(start, kDante, length) == 0)
            sdp->is_dante = 1;
    }
    return AUD_SUCCESS;
}

// Takes the sample format from a line such as "a=rtpmap:97 L24/48000/2": 24 bits, 48000 Hz, 2
// channels. The payload type must equal the one HandleMedia stored, so this relies on the m= line
// having been read first.
aud_error_t HandleRtpmap(dante_sdp_descriptor_t *sdp, char *line)
{
    if (sdp->stream_attributes & DANTE_SDP_STREAM_RTPMAP)
        return AUD_ERR_ALREADY;
    uint32_t payload = 0;
    uint32_t bits = 0;
    uint32_t rate = 0;
    uint32_t channels = 0;
    // A mapping that does not give four numbers in this form is ignored as a success, without
    // setting the bit, so a later line can still supply the format.
    if (ScanUnsigned(line, "a=rtpmap:%u L%u/%u/%u", &payload, &bits, &rate, &channels) != 4)
        return AUD_SUCCESS;
    if (payload != sdp->payload_type || (bits != 16 && bits != 24 && bits != 32) || channels > UINT16_MAX)
        return AUD_ERR_NOTSUPPORTED;
    sdp->encoding = static_cast<uint16_t>(bits);
    sdp->sample_rate = rate;
    sdp->num_chans = static_cast<uint16_t>(channels);
    sdp->stream_attributes |= DANTE_SDP_STREAM_RTPMAP;
    return AUD_SUCCESS;
}

// The packet time in microseconds: "1" is 1000, "0.250" is 250 and "0.5" is 500;
// the digits after the point are milliseconds' fractions, not a number of their own.
aud_error_t HandlePtime(dante_sdp_descriptor_t *sdp, char *line)
{
    if (sdp->stream_attributes & DANTE_SDP_STREAM_PTIME)
        return AUD_ERR_ALREADY;
    // HandleAttribute has already matched this prefix, so the offset lies within the line.
    const char *p = line + strlen("a=ptime");
    // A bare "a=ptime" or "a=ptime:" is accepted as 0 microseconds.
    uint32_t microseconds = 0;
    if (*p == ':')
        ++p;
    else if (*p != '\0')
        return AUD_ERR_INVALIDDATA;
    if (*p) {
        uint32_t whole = 0;
        // The limit of 4294967 keeps the later whole * 1000 within 32 bits.
        if (!ScanNumber(&p, &whole) || whole > UINT32_MAX / 1000)
            return AUD_ERR_INVALIDDATA;
        uint32_t fraction = 0;
        if (*p == '.') {
            ++p;
            // The first digit is worth 100 microseconds, the next 10, then 1. After that the scale
            // is 0 and further digits add nothing: "0.1259" gives 100 + 20 + 5 = 125.
            uint32_t scale = 100;
            while (IsDigit(*p)) {
                fraction += static_cast<uint32_t>(*p - '0') * scale;
                scale /= 10;
                ++p;
            }
        }
        // Still needed after the limit on whole: 4294967 * 1000 leaves room for only 295 more, so
        // "4294967.296" is refused.
        if (whole * 1000u > UINT32_MAX - fraction)
            return AUD_ERR_INVALIDDATA;
        microseconds = whole * 1000u + fraction;
    }
    sdp->packet_time_us = microseconds;
    sdp->stream_attributes |= DANTE_SDP_STREAM_PTIME;
    return AUD_SUCCESS;
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Exactly eight hex byte pairs joined by '-'.
bool ParseEui64(const char *text, uint8_t *eui)
{
    for (int i = 0; i < 8; ++i) {
        const int high = HexDigit(text[0]);
        // The second character is read only when the first is a hex digit, so a text that ends
        // early is not read past its closing zero.
        const int low = high < 0 ? -1 : HexDigit(text[1]);
        if (low < 0)
            return false;
        eui[i] = static_cast<uint8_t>((high << 4) | low);
        text += 2;
        if (i < 7) {
            if (*text != '-')
                return false;
            ++text;
        }
    }
    // Trailing characters are refused too. On failure eui may be partly written, so its content
    // counts only when the result is true.
    return *text == '\0';
}

// Reads the PTP clock reference, cut at ':' into standard, clock identity and optional domain.
// "IEEE1588-2008:00-11-22-FF-FE-33-44-55:0" stores the clock 00 11 22 33 44 55 and the domain "0".
aud_error_t HandleRefclk(dante_sdp_descriptor_t *sdp, char *line)
{
    if (sdp->stream_attributes & DANTE_SDP_STREAM_TS_REFCLK)
        return AUD_ERR_ALREADY;
    Split parts;
    aud_error_t result = SplitParts(line + strlen("a=ts-refclk:ptp="), ':', &parts);
    if (result != AUD_SUCCESS)
        return result;
    if (parts.count == 0)
        return AUD_ERR_INVALIDDATA;
    if (strcmp(parts.items[0], "IEEE1588-2008") != 0)
        return AUD_ERR_NOTSUPPORTED;
    if (parts.count == 1)
        return AUD_ERR_INVALIDDATA;
    uint8_t eui[8];
    // Only an identity widened from a six-byte address by FF FE in the middle is accepted, because
    // those two bytes are dropped below. Another form, such as a word in place of the identity,
    // makes the line unsupported and it is passed over.
    if (!ParseEui64(parts.items[1], eui) || eui[3] != 0xff || eui[4] != 0xfe)
        return AUD_ERR_NOTSUPPORTED;
    sdp->ptp_clock[0] = eui[0];
    sdp->ptp_clock[1] = eui[1];
    sdp->ptp_clock[2] = eui[2];
    sdp->ptp_clock[3] = eui[5];
    sdp->ptp_clock[4] = eui[6];
    sdp->ptp_clock[5] = eui[7];
    if (parts.count >= 3) {
        const char *domain = parts.items[2];
        if (StartsWith(domain, "domain-nmbr="))
            domain += strlen("domain-nmbr=");
        else if (StartsWith(domain, "domain-name="))
            domain += strlen("domain-name=");
        // The domain is kept as text, without its prefix: "domain-nmbr=5" and plain "5" both store
        // "5". One that is too long is cut without an error.
        aud_strlcpy(sdp->ptp_domain, domain, sizeof sdp->ptp_domain);
    } else {
        sdp->ptp_domain[0] = '\0';
    }
    sdp->stream_attributes |= DANTE_SDP_STREAM_TS_REFCLK;
    return AUD_SUCCESS;
}

aud_error_t HandleMediaclk(dante_sdp_descriptor_t *sdp, char *line)
{
    if (sdp->stream_attributes & DANTE_SDP_STREAM_MEDIACLK)
        return AUD_ERR_ALREADY;
    uint32_t offset = 0;
    // An offset that does not fit 32 bits counts as not read, so the line is invalid and ends the
    // message.
    if (ScanUnsigned(line, "a=mediaclk:direct=%u", &offset) != 1)
        return AUD_ERR_INVALIDDATA;
    sdp->media_clock_offset = offset;
    sdp->stream_attributes |= DANTE_SDP_STREAM_MEDIACLK;
    return AUD_SUCCESS;
}

// Picks the handler for an a= line, at session level as well as in a media section. The handlers
// called here rely on the prefix tested for them when they skip a fixed number of characters.
aud_error_t HandleAttribute(dante_sdp_descriptor_t *sdp, char *line)
{
    const char *value = line + 2;
    if (StartsWith(value, "keywds"))
        return HandleKeywords(sdp, line);
    if (StartsWith(value, "rtpmap"))
        return HandleRtpmap(sdp, line);
    // The directions must match in full and set no bit, so the last such line that is read
    // decides.
    if (strcmp(value, "sendonly") == 0) {
        sdp->direction = DANTE_SDP_DIRECTION_SENDONLY;
        return AUD_SUCCESS;
    }
    if (strcmp(value, "recvonly") == 0) {
        sdp->direction = DANTE_SDP_DIRECTION_RECVONLY;
        return AUD_SUCCESS;
    }
    if (strcmp(value, "sendrecv") == 0) {
        sdp->direction = DANTE_SDP_DIRECTION_SENDRECV;
        return AUD_SUCCESS;
    }
    if (StartsWith(value, "ptime"))
        return HandlePtime(sdp, line);
    // The prefix includes "ptp=", so a reference to another kind of clock falls through to
    // NOTSUPPORTED.
    if (StartsWith(value, "ts-refclk:ptp="))
        return HandleRefclk(sdp, line);
    if (StartsWith(value, "mediaclk"))
        return HandleMediaclk(sdp, line);
    // sdp_message_read passes over this result, so an unknown attribute does not spoil the
    // message.
    return AUD_ERR_NOTSUPPORTED;
}

// Reads an m= line: "m=audio 5004/2 RTP/AVP 97 98" gives port 5004, 2 ports and payload type 97;
// further payload types are ignored. A result of NOTSUPPORTED, TRUNCATED or ALREADY also makes
// sdp_message_read skip the lines of that section.
aud_error_t HandleMedia(dante_sdp_descriptor_t *sdp, char *line)
{
    Split words;
    aud_error_t result = SplitWords(line + 2, &words, 0);
    if (result != AUD_SUCCESS)
        return result;
    if (words.count < 4)
        return AUD_ERR_INVALIDDATA;
    if (strcmp(words.items[0], "audio") != 0 || strcmp(words.items[2], "RTP/AVP") != 0)
        return AUD_ERR_NOTSUPPORTED;
    // Only the first accepted audio section fills the descriptor. Refusing a second one here keeps
    // its attributes from mixing with those of the first.
    if (sdp->session_lines & DANTE_SDP_SESSION_MEDIA)
        return AUD_ERR_ALREADY;
    Split parts;
    result = SplitParts(words.items[1], '/', &parts);
    if (result != AUD_SUCCESS)
        return result;
    if (parts.count < 1 || parts.count > 2)
        return AUD_ERR_INVALIDDATA;
    uint64_t port = 0;
    uint64_t ports = 1;
    uint64_t payload = 0;
    if (!ParseNumber(parts.items[0], UINT16_MAX, &port))
        return AUD_ERR_INVALIDDATA;
    if (parts.count == 2 && !ParseNumber(parts.items[1], UINT16_MAX, &ports))
        return AUD_ERR_INVALIDDATA;
    if (!ParseNumber(words.items[3], 255, &payload))
        return AUD_ERR_INVALIDDATA;
    sdp->port = static_cast<uint16_t>(port);
    sdp->num_ports = static_cast<uint16_t>(ports);
    sdp->payload_type = static_cast<uint8_t>(payload);
    sdp->session_lines |= DANTE_SDP_SESSION_MEDIA;
    return AUD_SUCCESS;
}

constexpr uint32_t R = SDP_TYPE_FLAG_REQUIRED;
constexpr uint32_t P = SDP_TYPE_FLAG_REPEATABLE;
constexpr uint32_t H = SDP_TYPE_FLAG_HAS_SUBTYPE;
constexpr uint32_t S = SDP_TYPE_FLAG_IS_SUBTYPE;

bool IsAsciiLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

} // namespace

// The order of the rows is the order in which lines may come, so a letter allowed in several
// places has several rows. Rows marked S must directly follow the H row that opens their section,
// because FindRow closes it at the first row without that mark. A null handler means the line is
// accepted but not stored. The v row must stay first and the row of type 0 last.
const sdp_type_handler_t sdp_type_handler_map[] = {
    {'v', "version", nullptr, R},
    {'o', "origin", HandleOrigin, R},
    {'c', "connection", HandleConnection, 0},
    {'s', "session name", HandleSessionName, R},
    {'i', "session info", HandleSessionInformation, 0},
    {'u', "uri", nullptr, 0},
    {'e', "e-mail", nullptr, 0},
    {'p', "phone", nullptr, 0},
    {'c', "connection", HandleConnection, P},
    {'b', "bandwidth", nullptr, P},
    {'t', "time", HandleTime, R | P | H},
    {'r', "repeat", nullptr, P | S},
    {'z', "time zone", nullptr, 0},
    {'k', "encryption key", nullptr, 0},
    {'a', "attribute", HandleAttribute, P},
    {'m', "media", HandleMedia, P | H},
    {'i', "title", HandleMediaTitle, S},
    {'c', "connection", HandleConnection, P | S},
    {'b', "bandwidth", nullptr, P | S},
    {'k', "encryption key", nullptr, S},
    {'a', "attribute", HandleAttribute, P | S},
    {0, nullptr, nullptr, 0},
};

const sdp_type_handler_t k_sdp_type_handler_null = {0, nullptr, nullptr, 0};

namespace {

constexpr unsigned int kTerminatorRow = AUD_NUM_ELEMENTS(sdp_type_handler_map) - 1;

// Where the reader stands in the table from one line to the next.
struct ReadState
{
    // The first row to try. It starts at 1 because sdp_message_read handles the v= line itself.
    unsigned int search = 1;
    unsigned int opener = 0; // 0: no sub-section open
    // Goes up when a section opens and again when it closes, so a changed value tells the reader
    // that it has left the earlier section.
    unsigned int section = 0;
    // True when the row the search starts from has already been satisfied, so a required row is
    // not reported missing once its line has come.
    bool seen = false;
};

bool IsSubRow(unsigned int row)
{
    return (sdp_type_handler_map[row].flags & SDP_TYPE_FLAG_IS_SUBTYPE) != 0;
}

// The row for a line of letter type; kTerminatorRow when none at or after the
// search index fits; -1 when a required line is missing.
int FindRow(ReadState *state, char type)
{
    unsigned int i = state->search;
    for (;;) {
        const sdp_type_handler_t &row = sdp_type_handler_map[i];
        if (row.type == 0) {
            state->search = i;
            return static_cast<int>(kTerminatorRow);
        }
        // Rows of a sub-section count only while one is open; otherwise a session-level i= line
        // could match the media title.
        if (row.type == type && (state->opener != 0 || !IsSubRow(i)))
            break;
        // A required row may not be skipped before it has been met: an s= line straight after v=
        // fails here at the o row.
        if (row.type != type && (row.flags & SDP_TYPE_FLAG_REQUIRED) && !state->seen)
            return -1;
        ++i;
        state->seen = false;
        // The sub-rows are used up, so the search returns to the opener, which may repeat: a
        // second m= line after a= goes from the last row back to the m row. Marking it seen keeps
        // the required t row from failing, and clearing opener prevents a second return, without
        // which a letter with no row would loop forever.
        if (state->opener != 0 && (sdp_type_handler_map[i].type == 0 || !IsSubRow(i))) {
            i = state->opener;
            state->opener = 0;
            ++state->section;
            state->seen = true;
        }
    }
    const sdp_type_handler_t &found = sdp_type_handler_map[i];
    if (found.flags & SDP_TYPE_FLAG_HAS_SUBTYPE) {
        state->opener = i;
        state->search = i + 1;
        ++state->section;
    } else {
        // A repeatable row stays the starting point, so the next line may match it again; another
        // row is left behind once used.
        state->search = (found.flags & SDP_TYPE_FLAG_REPEATABLE) ? i : i + 1;
    }
    state->seen = true;
    return static_cast<int>(i);
}

} // namespace

// Borrows the text without copying it. It must stay writable and alive while the cursor and the
// lines taken from it are in use.
void sdp_parse_init(sdp_parse_t *cursor, char *text, uint32_t length)
{
    cursor->text = text;
    cursor->length = length;
    cursor->position = 0;
    cursor->lines = 0;
}

// Takes the next "x=value" line and returns 0, or 1 at the end of the text, or AUD_ERR_INVALIDDATA
// for a malformed line. The pointers in line lead into the text itself.
int sdp_parse_next_line(sdp_parse_t *cursor, sdp_line_t *line)
{
    const uint32_t length = cursor->length;
    uint32_t position = cursor->position;
    if (position >= length)
        return 1;
    ++cursor->lines;
    char *text = cursor->text;
    if (!IsAsciiLetter(text[position]) || position + 1 >= length || text[position + 1] != '=')
        return AUD_ERR_INVALIDDATA;
    const uint32_t value = position + 2;
    if (value >= length)
        return AUD_ERR_INVALIDDATA;
    uint32_t end = value;
    while (end < length && text[end] != '\r' && text[end] != '\n')
        ++end;
    // A line must end in CR or LF, even the last one. This also ensures that the zero written
    // below falls inside the text.
    if (end >= length)
        return AUD_ERR_INVALIDDATA;
    line->start = text + position;
    line->value = text + value;
    line->type = text[position];
    line->value_length = end - value;
    // The first CR or LF becomes the closing zero and the following ones are skipped. "v=0\r\no="
    // gets its zero at index 3 and goes on at index 5; blank lines vanish in the same way.
    text[end++] = '\0';
    while (end < length && (text[end] == '\r' || text[end] == '\n'))
        ++end;
    cursor->position = end;
    return 0;
}

// Reads the whole text into the descriptor. When it fails, values from earlier lines remain in the
// record, so the caller must heed the result.
aud_error_t sdp_message_read(sdp_parsed_structure_t *parsed, char *text, uint32_t length)
{
    sdp_parse_t cursor;
    sdp_line_t line;
    sdp_parse_init(&cursor, text, length);
    ReadState state;
    unsigned int lastSection = 0;
    bool sectionActive = true;

    if (sdp_parse_next_line(&cursor, &line) != 0 || line.type != 'v')
        return AUD_ERR_INVALIDDATA;
    uint64_t version = 0;
    if (!ParseNumber(line.value, UINT64_MAX, &version) || version != 0)
        return AUD_ERR_NOTSUPPORTED;

    for (;;) {
        const int next = sdp_parse_next_line(&cursor, &line);
        if (next == 1)
            return AUD_SUCCESS;
        if (next != 0)
            return AUD_ERR_INVALIDDATA;
        const int row = FindRow(&state, line.type);
        if (row < 0)
            return AUD_ERR_INVALIDDATA;
        // A letter that fits no remaining row ends the reading as a success, with what has been
        // gathered so far.
        if (static_cast<unsigned int>(row) == kTerminatorRow)
            return AUD_SUCCESS;
        // A new section starts out active even if the one before was refused. After a refused
        // "m=video" its a= lines keep the same section number and are skipped; the next m= line
        // changes the number and is handled.
        if (state.section != lastSection) {
            lastSection = state.section;
            sectionActive = true;
        } else if (state.opener != 0 && !sectionActive) {
            continue;
        }
        const sdp_type_handler_t &kind = sdp_type_handler_map[row];
        if (!kind.handler)
            continue;
        const aud_error_t result = kind.handler(&parsed->sdp, line.start);
        if (result == AUD_SUCCESS)
            continue;
        // These results cost only the line or, on a line that opens a section, the whole section.
        // Another error ends the message.
        if (result == AUD_ERR_TRUNCATED || result == AUD_ERR_NOTSUPPORTED || result == AUD_ERR_ALREADY) {
            if (kind.flags & SDP_TYPE_FLAG_HAS_SUBTYPE)
                sectionActive = false;
            continue;
        }
        return result;
    }
}

// Checks the SAP header and reads the text behind it. INVALIDDATA means that the header was
// refused and the record left untouched; NOTSUPPORTED means that the text could not be read, by
// which time the record has been cleared and perhaps partly filled.
aud_error_t get_sdp_parsed_structure(uint8_t *datagram, size_t length, sdp_parsed_structure_t *parsed)
{
    const auto refuse = [] {
        printf("%s : sanity check error\n", "get_sdp_parsed_structure");
        return AUD_ERR_INVALIDDATA;
    };
    if (!datagram || !parsed || length <= 8)
        return refuse();
    const uint8_t flags = datagram[0];
    // The top three bits hold the SAP version, which must be 1. The two lowest mark encrypted and
    // compressed payloads, which are not handled here.
    if ((flags >> 5) != 1 || (flags & 0x02) || (flags & 0x01))
        return refuse();
    const uint16_t hash = aud_get_u16_be(datagram + 2);
    uint32_t source;
    // Copied as bytes because the datagram need not be aligned for a 32-bit read. The address
    // keeps the byte order of the packet.
    memcpy(&source, datagram + 4, sizeof source);
    if (hash == 0 || source == 0)
        return refuse();
    // The authentication length comes from the sender: the payload type and at
    // least one byte of text must lie inside what arrived before it is looked at.
    const size_t typeOffset = 8 + 4 * static_cast<size_t>(datagram[1]);
    if (typeOffset + SAP_PAYLOAD_TYPE_SIZE >= length)
        return refuse();
    if (memcmp(datagram + typeOffset, SAP_PAYLOAD_TYPE_TEXT, SAP_PAYLOAD_TYPE_SIZE) != 0)
        return refuse();
    // Needed before the handlers run: a leftover bit from an earlier message would make a first
    // line look like a repeat.
    memset(parsed, 0, sizeof *parsed);
    parsed->message_type = (flags & 0x04) ? SAP_MESSAGE_DELETION : SAP_MESSAGE_ANNOUNCEMENT;
    parsed->message_id_hash = aud_get_u16_be(datagram + 2);
    memcpy(&parsed->originating_source, datagram + 4, sizeof parsed->originating_source);
    const size_t textOffset = typeOffset + SAP_PAYLOAD_TYPE_SIZE;
    const size_t textLength = length - textOffset;
    if (textLength > UINT32_MAX)
        return AUD_ERR_NOTSUPPORTED;
    if (sdp_message_read(parsed, reinterpret_cast<char *>(datagram + textOffset), static_cast<uint32_t>(textLength))
        != AUD_SUCCESS)
        return AUD_ERR_NOTSUPPORTED;
    return AUD_SUCCESS;
}

// The getters expect a valid record. A field whose line was absent reads as 0 or as an empty text,
// so a 0 alone does not show whether the line was there. Returned pointers lead into the record
// and last no longer than it does.
uint64_t dante_sdp_get_session_id(const dante_sdp_descriptor_t *sdp) { return sdp->session_id; }
uint32_t dante_sdp_get_origin_addr(const dante_sdp_descriptor_t *sdp) { return sdp->origin_addr; }
const char *dante_sdp_get_origin_username(const dante_sdp_descriptor_t *sdp) { return sdp->origin_username; }
const char *dante_sdp_get_session_name(const dante_sdp_descriptor_t *sdp) { return sdp->session_name; }
const char *dante_sdp_get_session_information(const dante_sdp_descriptor_t *sdp) { return sdp->session_info; }
uint32_t dante_sdp_get_session_conn_addr(const dante_sdp_descriptor_t *sdp) { return sdp->conn_addr; }
uint32_t dante_sdp_source_is_dante(const dante_sdp_descriptor_t *sdp) { return sdp->is_dante; }
uint32_t dante_sdp_get_stream_dir(const dante_sdp_descriptor_t *sdp) { return sdp->direction; }
uint16_t dante_sdp_get_stream_num_chans(const dante_sdp_descriptor_t *sdp) { return sdp->num_chans; }
uint16_t dante_sdp_get_stream_encoding(const dante_sdp_descriptor_t *sdp) { return sdp->encoding; }
uint32_t dante_sdp_get_stream_sample_rate(const dante_sdp_descriptor_t *sdp) { return sdp->sample_rate; }
uint16_t dante_sdp_stream_get_port(const dante_sdp_descriptor_t *sdp) { return sdp->port; }
uint8_t dante_sdp_get_stream_payload_type(const dante_sdp_descriptor_t *sdp) { return sdp->payload_type; }
uint32_t dante_sdp_get_media_clock_offset(const dante_sdp_descriptor_t *sdp) { return sdp->media_clock_offset; }
// Six raw bytes rather than text; they are zeros when no clock reference was accepted.
const uint8_t *dante_sdp_get_network_clock_ref(const dante_sdp_descriptor_t *sdp) { return sdp->ptp_clock; }

const char *dante_sdp_get_network_clock_ref_domain(const dante_sdp_descriptor_t *sdp)
{
    // Null stands for no domain, so callers must test the result before using it as text.
    return sdp->ptp_domain[0] ? sdp->ptp_domain : nullptr;
}

const char *dante_sdp_get_media_title(const dante_sdp_descriptor_t *sdp) { return sdp->media_title; }
