/*
 * Builds and reads the bodies of several ARCP messages held in one flat packet buffer: node query,
 * identity, address query and reload-defaults responses, the relabel request and the soft limits.
 * Fixed fields sit at constant byte positions in big-endian order, while strings, address records
 * and arrays are appended to the packet and reached through 16-bit offsets. Identity and address
 * responses are built in steps: the init function sizes the message and clears its body, then the
 * set and add functions append to the same buffer, so init has to run first. No state is kept
 * between calls except in the packet itself.
 */
#include "node.h"

#include <cstring>

namespace {

// Node query response fields.
constexpr unsigned kNodeFlags = 10;
constexpr unsigned kNodeTxChannels = 12;
constexpr unsigned kNodeRxChannels = 14;
constexpr unsigned kNodeTxAliases = 16;
constexpr unsigned kNodeTxSlots = 18;
constexpr unsigned kNodeRxSlots = 20;
constexpr unsigned kNodeTxMaxBund = 22;
constexpr unsigned kNodeRxMaxBund = 24;
constexpr unsigned kNodeTxMaxAliases = 26;
constexpr unsigned kNodeTxMaxChanAliases = 28;
constexpr unsigned kNodeIntfs = 30;
constexpr unsigned kNodeStatus = 32;
constexpr unsigned kNodeErrorFlags = 36;
constexpr unsigned kNodeErrorFields = 38;
constexpr unsigned kNodeReserved = 40;

// Identity response fields.
constexpr unsigned kIdentityNamesBlockField = 12;
constexpr unsigned kIdentityVersionBlockField = 14;
constexpr unsigned kIdentityInfoField = 16;
constexpr unsigned kIdentityDebugField = 18;
// Five 2-byte words make up the names block: the leading byte pair, then the offsets of the
// actual, default and advertised names and of the domain at bytes 2, 4, 6 and 8.
constexpr unsigned kNamesBlockWords = 5;
constexpr unsigned kNamesActual = ARCP_IDENTITY_NAMES_OFFSET + 2;
constexpr unsigned kNamesDefault = ARCP_IDENTITY_NAMES_OFFSET + 4;
constexpr unsigned kNamesAdvertised = ARCP_IDENTITY_NAMES_OFFSET + 6;
constexpr unsigned kNamesDomain = ARCP_IDENTITY_NAMES_OFFSET + 8;
// One byte of the fixed name field is kept for the terminator.
constexpr unsigned kMaxNameLength = ARCP_IDENTITY_NAME_FIELD_SIZE - 1;

constexpr unsigned kAddrQueryMaximum = 10;
constexpr unsigned kAddrQueryCount = 11;
constexpr unsigned kAddrQueryTable = 12;

constexpr unsigned kReloadTopArray = 10;

constexpr unsigned kSoftLimitsBlockField = 12;
constexpr unsigned kSoftLimitsBlock = 16;
constexpr unsigned kSoftLimitsLowerBound = 14;

// The end of the field is compared, not its start: a 2-byte field at 22 needs a packet of at least
// 24 bytes.
bool NodeFieldPresent(const uint8_t *packet, unsigned offset, unsigned width)
{
    return offset + width <= dgcp_size(packet);
}

// A field that the version does not carry and one cut off by the packet's end both read as 0, so a
// caller cannot tell either from a transmitted 0. Use arcp_node_query_validate first when that
// difference matters.
uint16_t NodeU16(const uint8_t *packet, unsigned offset, bool carried)
{
    return (carried && NodeFieldPresent(packet, offset, 2)) ? aud_get_u16_be(packet + offset) : 0;
}

// This gate includes the threshold version itself, while the two gates below need a version above
// theirs. Keep the comparisons as they are when adding fields.
bool HasMaxima(const uint8_t *packet)
{
    return dgcp_version(packet) >= ARCP_VERSION_NODE_MAXIMA;
}

bool HasStatus(const uint8_t *packet)
{
    return dgcp_version(packet) > ARCP_VERSION_NODE_STATUS;
}

bool HasErrorMasks(const uint8_t *packet)
{
    return dgcp_version(packet) > ARCP_VERSION_NODE_RXFLOW_ERRORS;
}

// The scan stops after kMaxNameLength + 1 characters, so an overlong name is rejected without
// walking to its end. The name must not be null; callers test that before the call.
bool NameFits(const char *name)
{
    return strnlen(name, kMaxNameLength + 1) <= kMaxNameLength;
}

// Takes a host-order offset and stores it in network order. Offsets returned by the allocator are
// already in network order and are stored with dgcp_set_raw16 instead; passing one through here
// would swap it twice.
void PutOffset(uint8_t *packet, unsigned field, unsigned offset)
{
    dgcp_set_raw16(packet + field, dgcp_htons(static_cast<uint16_t>(offset)));
}

// Null and empty text both store offset 0, which marks the text as absent, and count as success.
// If the string cannot be allocated, the field keeps its former value and 0 is returned.
int StoreOptionalText(dgcp_packet_buf *buf, unsigned field, const char *text)
{
    uint16_t offset = 0;
    if (text && text[0]) {
        offset = dgcp_offset_allocate_string(buf, text);
        if (!offset)
            return 0;
    }
    dgcp_set_raw16(buf->packet + field, offset);
    return 1;
}

} // namespace

// ---- Node query response -------------------------------------------------------------

uint16_t arcp_node_query_flags(const uint8_t *packet)
{
    return NodeU16(packet, kNodeFlags, true);
}

uint16_t arcp_node_query_tx_channels(const uint8_t *packet)
{
    return NodeU16(packet, kNodeTxChannels, true);
}

uint16_t arcp_node_query_rx_channels(const uint8_t *packet)
{
    return NodeU16(packet, kNodeRxChannels, true);
}

uint16_t arcp_node_query_tx_aliases(const uint8_t *packet)
{
    return NodeU16(packet, kNodeTxAliases, true);
}

uint16_t arcp_node_query_tx_slots(const uint8_t *packet)
{
    return NodeU16(packet, kNodeTxSlots, true);
}

uint16_t arcp_node_query_rx_slots(const uint8_t *packet)
{
    return NodeU16(packet, kNodeRxSlots, true);
}

uint16_t arcp_node_query_tx_max_bund(const uint8_t *packet)
{
    return NodeU16(packet, kNodeTxMaxBund, HasMaxima(packet));
}

uint16_t arcp_node_query_rx_max_bund(const uint8_t *packet)
{
    return NodeU16(packet, kNodeRxMaxBund, HasMaxima(packet));
}

uint16_t arcp_node_query_tx_max_aliases(const uint8_t *packet)
{
    return NodeU16(packet, kNodeTxMaxAliases, HasMaxima(packet));
}

uint16_t arcp_node_query_tx_max_chan_aliases(const uint8_t *packet)
{
    return NodeU16(packet, kNodeTxMaxChanAliases, HasMaxima(packet));
}

uint16_t arcp_node_query_intfs(const uint8_t *packet)
{
    return NodeU16(packet, kNodeIntfs, HasMaxima(packet));
}

uint32_t arcp_node_query_status(const uint8_t *packet)
{
    // The status is 4 bytes wide, so the packet has to reach byte 36 as well as pass the version
    // gate.
    if (!HasStatus(packet) || !NodeFieldPresent(packet, kNodeStatus, 4))
        return 0;
    return aud_get_u32_be(packet + kNodeStatus);
}

uint16_t arcp_node_query_per_rxflow_error_flags(const uint8_t *packet)
{
    return NodeU16(packet, kNodeErrorFlags, HasErrorMasks(packet));
}

uint16_t arcp_node_query_per_rxflow_error_fields(const uint8_t *packet)
{
    return NodeU16(packet, kNodeErrorFields, HasErrorMasks(packet));
}

// Checks that the packet is long enough for the fields its own version promises. Extra bytes
// behind them are accepted.
aud_error_t arcp_node_query_validate(const uint8_t *packet)
{
    // The longest layout is tested first and the first match fixes the required size: 40 bytes
    // with error masks, 36 with status, 32 with maxima, otherwise 22. Testing the maxima first
    // would let a newer packet pass with its later fields cut off.
    unsigned end = kNodeTxMaxBund;
    if (HasErrorMasks(packet))
        end = kNodeReserved;
    else if (HasStatus(packet))
        end = kNodeErrorFlags;
    else if (HasMaxima(packet))
        end = kNodeStatus;
    return dgcp_size(packet) < end ? AUD_ERR_INVALIDDATA : AUD_SUCCESS;
}

int arcp_node_query_response_init(dgcp_packet_buf *buf, uint16_t tx_channels, uint16_t rx_channels,
                                  uint16_t tx_aliases, uint16_t tx_slots, uint16_t rx_slots, uint16_t tx_max_bund,
                                  uint16_t rx_max_bund, uint16_t tx_max_aliases, uint16_t tx_max_chan_aliases,
                                  uint16_t intfs, uint16_t flags, uint32_t status)
{
    if (!dgcp_set_msg_size(buf, ARCP_NODE_QUERY_RESPONSE_SIZE))
        return 0;
    uint8_t *packet = buf->packet;
    // Clearing starts behind the header, so header fields stay as they are. The error masks have
    // no parameter here, and whatever part of them the message size covers stays 0.
    memset(packet + DGCP_HEADER_SIZE, 0, ARCP_NODE_QUERY_RESPONSE_SIZE - DGCP_HEADER_SIZE);
    aud_put_u16_be(packet + kNodeFlags, flags);
    aud_put_u16_be(packet + kNodeTxChannels, tx_channels);
    aud_put_u16_be(packet + kNodeRxChannels, rx_channels);
    aud_put_u16_be(packet + kNodeTxAliases, tx_aliases);
    aud_put_u16_be(packet + kNodeTxSlots, tx_slots);
    aud_put_u16_be(packet + kNodeRxSlots, rx_slots);
    aud_put_u16_be(packet + kNodeTxMaxBund, tx_max_bund);
    aud_put_u16_be(packet + kNodeRxMaxBund, rx_max_bund);
    aud_put_u16_be(packet + kNodeTxMaxAliases, tx_max_aliases);
    aud_put_u16_be(packet + kNodeTxMaxChanAliases, tx_max_chan_aliases);
    aud_put_u16_be(packet + kNodeIntfs, intfs);
    aud_put_u32_be(packet + kNodeStatus, status);
    return 1;
}

// ---- Relabel request -----------------------------------------------------------------

int arcp_node_relabel_req_init(dgcp_packet_buf *buf, const char *name)
{
    // The name is the whole message body, with no offset in front of it.
    if (!name)
        return 0;
    // The length includes the terminator, and the scan is bounded by the field size. A name that
    // fills the field without room for a terminator gives the field size plus 1 and is refused,
    // while an empty name gives 1 and is sent as a single zero byte.
    const size_t length = strnlen(name, ARCP_IDENTITY_NAME_FIELD_SIZE) + 1;
    if (length > ARCP_IDENTITY_NAME_FIELD_SIZE)
        return 0;
    if (!dgcp_set_data_size(buf, static_cast<unsigned>(length)))
        return 0;
    memcpy(buf->packet + DGCP_HEADER_SIZE, name, length);
    return 1;
}

// ---- Identity response ---------------------------------------------------------------

int arcp_identity_query_response_init(dgcp_packet_buf *buf, uint32_t router_version, uint16_t value)
{
    if (!dgcp_set_msg_size(buf, ARCP_IDENTITY_RESPONSE_SIZE))
        return 0;
    uint8_t *packet = buf->packet;
    // The whole fixed part, so the info and debug offsets read 0 until they are set.
    memset(packet + DGCP_HEADER_SIZE, 0, ARCP_IDENTITY_RESPONSE_SIZE - DGCP_HEADER_SIZE);
    // Only the version block is linked here. The names block offset stays 0 until
    // arcp_identity_query_response_set_names writes it.
    PutOffset(packet, kIdentityVersionBlockField, ARCP_IDENTITY_VERSION_OFFSET);
    uint8_t *version = packet + ARCP_IDENTITY_VERSION_OFFSET;
    version[0] = 4;
    aud_put_u32_be(version + 4, router_version);
    aud_put_u16_be(version + 8, k_arcp_version_curr);
    aud_put_u16_be(version + 10, value);
    return 1;
}

// Writes the actual name, and the default name if it differs, into fixed fields; a separate
// advertised name is appended as a string. Names that are not separate share the actual name's
// offset, so its text is stored once.
int arcp_identity_query_response_set_names(dgcp_packet_buf *buf, const char *actual_name, const char *default_name,
                                           const char *advertised_name)
{
    // The size test enforces that init has run: the fixed fields must exist before they are
    // written and before a string is appended behind them.
    if (!actual_name || !NameFits(actual_name) || dgcp_size(buf->packet) < ARCP_IDENTITY_RESPONSE_SIZE)
        return 0;
    // These compare pointers, not text, so equal text at another address is still stored
    // separately. An empty advertised name falls back to the actual name, but an empty default
    // name is kept as an empty field.
    const bool separate_default = default_name && default_name != actual_name;
    const bool separate_advertised = advertised_name && advertised_name != actual_name && advertised_name[0];
    if ((separate_default && !NameFits(default_name)) || (separate_advertised && !NameFits(advertised_name)))
        return 0;
    // The advertised string is allocated before the names block is touched, so a failed allocation
    // returns 0 with the block unchanged.
    unsigned advertised_offset = ARCP_IDENTITY_ACTUAL_NAME_OFFSET;
    if (separate_advertised) {
        const uint16_t offset = dgcp_offset_allocate_string(buf, advertised_name);
        if (!offset)
            return 0;
        // Back to host order, because PutOffset below converts it again.
        advertised_offset = dgcp_ntohs(offset);
    }
    uint8_t *packet = buf->packet;
    PutOffset(packet, kIdentityNamesBlockField, ARCP_IDENTITY_NAMES_OFFSET);
    packet[ARCP_IDENTITY_NAMES_OFFSET] = kNamesBlockWords;
    packet[ARCP_IDENTITY_NAMES_OFFSET + 1] = 0;
    // Clearing the whole field first supplies the terminator, since the copy leaves it out, and
    // removes the tail of a longer name from an earlier call.
    memset(packet + ARCP_IDENTITY_ACTUAL_NAME_OFFSET, 0, ARCP_IDENTITY_NAME_FIELD_SIZE);
    memcpy(packet + ARCP_IDENTITY_ACTUAL_NAME_OFFSET, actual_name, strlen(actual_name));
    PutOffset(packet, kNamesActual, ARCP_IDENTITY_ACTUAL_NAME_OFFSET);
    if (separate_default) {
        memset(packet + ARCP_IDENTITY_DEFAULT_NAME_OFFSET, 0, ARCP_IDENTITY_NAME_FIELD_SIZE);
        memcpy(packet + ARCP_IDENTITY_DEFAULT_NAME_OFFSET, default_name, strlen(default_name));
        PutOffset(packet, kNamesDefault, ARCP_IDENTITY_DEFAULT_NAME_OFFSET);
    } else {
        PutOffset(packet, kNamesDefault, ARCP_IDENTITY_ACTUAL_NAME_OFFSET);
    }
    PutOffset(packet, kNamesAdvertised, advertised_offset);
    return 1;
}

// Writes only the domain word of the names block. The offset that leads to the block is written by
// arcp_identity_query_response_set_names, which leaves the domain word alone, so the two calls may
// come in either order.
int arcp_identity_query_response_set_domain(dgcp_packet_buf *buf, const char *domain)
{
    // Null clears the domain. An empty string is still allocated as a string, unlike the info and
    // debug texts, where empty means absent.
    if (!domain) {
        dgcp_set_raw16(buf->packet + kNamesDomain, 0);
        return 1;
    }
    const uint16_t offset = dgcp_offset_allocate_string(buf, domain);
    if (!offset)
        return 0;
    dgcp_set_raw16(buf->packet + kNamesDomain, offset);
    return 1;
}

int arcp_identity_query_response_set_info(dgcp_packet_buf *buf, const char *text)
{
    return StoreOptionalText(buf, kIdentityInfoField, text);
}

int arcp_identity_query_response_set_debug(dgcp_packet_buf *buf, const char *text)
{
    return StoreOptionalText(buf, kIdentityDebugField, text);
}

const char *arcp_identity_query_response_name_domain(const uint8_t *packet, const uint8_t *names_block)
{
    if (!packet || !names_block || names_block[0] < kNamesBlockWords || dgcp_raw16(names_block + 8) == 0)
        return nullptr;
    return dgcp_offset_resolve_str_len(packet, dgcp_raw16(names_block + 6), ARCP_IDENTITY_NAMES_OFFSET, nullptr);
}

// ---- Address query response ----------------------------------------------------------

uint16_t arcp_addr_query_resp_init(dgcp_packet_buf *buf, unsigned max_addresses)
{
    if (max_addresses > ARCP_ADDR_QUERY_MAX_ADDRESSES)
        return 0;
    const uint16_t size = dgcp_set_msg_size(buf, kAddrQueryTable + 2 * max_addresses);
    if (!size)
        return 0;
    buf->packet[kAddrQueryMaximum] = static_cast<uint8_t>(max_addresses);
    buf->packet[kAddrQueryCount] = 0;
    memset(buf->packet + kAddrQueryTable, 0, 2 * max_addresses);
    return size;
}

// Appends one IPv4 record and links it from the next free table entry. The address is copied as it
// stands, already in network order, while the port is given in host order and converted. Returns
// the record's offset in network order, or 0 when the address is null, the table is full or no
// room is left.
uint16_t arcp_addr_query_resp_inaddr_add(dgcp_packet_buf *buf, const uint32_t *inaddr_netorder, uint16_t port)
{
    const unsigned count = buf->packet[kAddrQueryCount];
    if (!inaddr_netorder || count >= buf->packet[kAddrQueryMaximum])
        return 0;
    uint8_t *record = nullptr;
    const uint16_t offset = dgcp_offset_allocate(buf, ARCP_SOCKADDR_LEN_INET, DGCP_OFFSET_ALIGN_32, &record);
    if (!offset)
        return 0;
    record[0] = ARCP_SOCKADDR_LEN_INET;
    record[1] = ARCP_SOCKADDR_FAMILY_INET;
    aud_put_u16_be(record + 2, port);
    memcpy(record + 4, inaddr_netorder, 4);
    // The entry and the count are written last, so a failed allocation leaves the table unchanged.
    // With two addresses present, the new entry goes to byte 12 + 2 × 2 = 16.
    dgcp_set_raw16(buf->packet + kAddrQueryTable + 2 * count, offset);
    buf->packet[kAddrQueryCount] = static_cast<uint8_t>(count + 1);
    return offset;
}

const arcp_sockaddr *arcp_addr_query_resp_addr(const uint8_t *packet, unsigned index)
{
    const unsigned size = dgcp_size(packet);
    // The order matters: the size test covers the count byte before it is read, and the index is
    // bounded by that count before it enters the arithmetic. The last test catches a count larger
    // than the table actually received; index 3 needs 20 bytes.
    if (size < kAddrQueryTable || index >= packet[kAddrQueryCount] || kAddrQueryTable + 2 * (index + 1) > size)
        return nullptr;
    return arcp_sockaddr_resolve(packet, dgcp_raw16(packet + kAddrQueryTable + 2 * index), 0);
}

// ---- Reload-defaults response --------------------------------------------------------

aud_error_t arcp_reload_defaults_response_init(dgcp_packet_buf *buf, unsigned count1, const uint16_t *values1,
                                               unsigned count2, const uint16_t *values2)
{
    uint16_t top_offset = 0;
    uint8_t *top = dgcp_array_allocate(buf, 2, 2, DGCP_OFFSET_ALIGN_16, &top_offset);
    if (!top)
        return AUD_ERR_NOBUFS;
    const unsigned counts[2] = {count1, count2};
    const uint16_t *values[2] = {values1, values2};
    for (unsigned list = 0; list < 2; ++list) {
        uint16_t offset = 0;
        uint8_t *array = dgcp_array_allocate(buf, counts[list], 2, DGCP_OFFSET_ALIGN_16, &offset);
        if (!array)
            return AUD_ERR_NOBUFS;
        // A null value list still yields an array of the requested length, filled with zeros.
        // Values start at byte 2, behind the two leading bytes, the second of which holds the
        // count.
        for (unsigned i = 0; i < counts[list]; ++i)
            aud_put_u16_be(array + 2 + 2 * i, values[list] ? values[list][i] : 0);
        array[1] = static_cast<uint8_t>(counts[list]);
        dgcp_offset_array_add_element(top, offset);
    }
    return AUD_SUCCESS;
}

// On entry each count gives the room in its value array; on success it holds the count stated in
// the packet. A null count skips its list, and a null value array asks for the count only, in
// which case the room is ignored.
aud_error_t arcp_reload_defaults_response_parse(const uint8_t *packet, uint16_t *count1, uint16_t *values1,
                                                uint16_t *count2, uint16_t *values2)
{
    if (!packet)
        return AUD_ERR_INVALIDPARAMETER;
    unsigned available = 0;
    const uint8_t *top = dgcp_offset_resolve_sized(packet, dgcp_htons(kReloadTopArray), 0, 0, DGCP_OFFSET_ALIGN_16,
                                                   4, &available);
    // Both offsets must be inside before they are read.
    if (!top || top[1] < 2 || available < 6)
        return AUD_ERR_INVALIDDATA;
    // Both arrays are resolved before any output is written, so a packet with one bad offset
    // leaves the caller's counts and values untouched.
    const uint8_t *arrays[2];
    unsigned sizes[2];
    for (unsigned list = 0; list < 2; ++list) {
        arrays[list] = dgcp_offset_resolve_sized(packet, dgcp_raw16(top + 2 + 2 * list), 0, 0, DGCP_OFFSET_ALIGN_16,
                                                 2, &sizes[list]);
        if (!arrays[list])
            return AUD_ERR_INVALIDDATA;
    }
    uint16_t *counts[2] = {count1, count2};
    uint16_t *values[2] = {values1, values2};
    for (unsigned list = 0; list < 2; ++list) {
        if (!counts[list])
            continue;
        // The room has to be read before the count is overwritten, since both use the same
        // variable.
        const unsigned room = *counts[list];
        const unsigned count = arrays[list][1];
        *counts[list] = static_cast<uint16_t>(count);
        if (!values[list])
            continue;
        // The copy is limited by the stated count, the caller's room and the values that really
        // lie inside the packet. With a count of 10, room for 4 and 22 bytes available, (22 − 2) /
        // 2 = 10 lie inside and 4 are copied, yet the returned count is 10. Elements beyond the
        // copied ones keep their old contents.
        const unsigned inside = (sizes[list] - 2) / 2;
        unsigned copy = count < room ? count : room;
        if (copy > inside)
            copy = inside;
        for (unsigned i = 0; i < copy; ++i)
            values[list][i] = aud_get_u16_be(arrays[list] + 2 + 2 * i);
    }
    return AUD_SUCCESS;
}

// ---- Soft limits ---------------------------------------------------------------------

int arcp_soft_limit_init(dgcp_packet_buf *buf, const arcp_soft_limits *limits)
{
    if (!limits || !dgcp_set_msg_size(buf, ARCP_SOFT_LIMITS_SIZE))
        return 0;
    uint8_t *packet = buf->packet;
    memset(packet + DGCP_HEADER_SIZE, 0, ARCP_SOFT_LIMITS_SIZE - DGCP_HEADER_SIZE);
    PutOffset(packet, kSoftLimitsBlockField, kSoftLimitsBlock);
    uint8_t *block = packet + kSoftLimitsBlock;
    // Only the low three bits of the flags and the mask are sent. The reader below does not mask
    // them, so higher bits from a peer reach its caller.
    aud_put_u32_be(block, limits->flags & 0x7);
    aud_put_u32_be(block + 4, limits->mask & 0x7);
    aud_put_u16_be(block + 8, limits->limit1);
    aud_put_u16_be(block + 10, limits->limit2);
    aud_put_u32_be(block + 12, limits->limit3);
    return 1;
}

// Accepts a block shorter than the one written above, as long as the flags word is there. Returns
// 0 without touching the result when the packet is too short or the block cannot be resolved.
int arcp_soft_limits_from_packet(const uint8_t *packet, arcp_soft_limits *limits)
{
    if (!packet || !limits || dgcp_size(packet) <= kSoftLimitsLowerBound)
        return 0;
    unsigned available = 0;
    const uint8_t *block = dgcp_offset_resolve_sized(packet, dgcp_raw16(packet + kSoftLimitsBlockField),
                                                     kSoftLimitsLowerBound, 0, DGCP_OFFSET_ALIGN_32, 4, &available);
    if (!block)
        return 0;
    // Cleared first, so a limit that is not flagged or not carried reads as 0.
    memset(limits, 0, sizeof *limits);
    limits->flags = aud_get_u32_be(block);
    // Each field is read only if the block reaches its end. With 10 bytes available, the flags,
    // the mask and a flagged first limit are read, while the second and third stay 0 even if their
    // flags are set; a caller relying on the flags alone cannot see that.
    if (available >= 8)
        limits->mask = aud_get_u32_be(block + 4);
    if ((limits->flags & ARCP_SOFT_LIMIT_FIRST) && available >= 10)
        limits->limit1 = aud_get_u16_be(block + 8);
    if ((limits->flags & ARCP_SOFT_LIMIT_SECOND) && available >= 12)
        limits->limit2 = aud_get_u16_be(block + 10);
    if ((limits->flags & ARCP_SOFT_LIMIT_THIRD) && available >= 16)
        limits->limit3 = aud_get_u32_be(block + 12);
    return 1;
}
