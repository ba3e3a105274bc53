/*
 * Reads, validates and builds clocking status and control bodies in place, with multi-byte fields
 * in big-endian order. A received status goes through the validator first, because the fixed-field
 * getters take no length, while getters that follow offsets take the received length and check it
 * themselves. An offset in the fixed part leads to the extension block, the descriptor behind that
 * block leads to the port-table header, and the header leads to the 16-byte port records. A
 * control body starts with its init call, after which setters store values and OR in mask bits.
 * The second status builder continues at the offset the first one returned.
 */
#include "conmon_audinate_clocking.h"

#include "conmon_audinate.h"
#include "conmon_bytes.h"

#include <cstring>

using conmon_detail::fits;

const char CONMON_AUDINATE_UNKNOWN[] = "unknown";

// The wire value is the index, so the order of strings in these four tables is part of the
// protocol. Raising a count constant without adding a string would leave a null entry, which
// name_of would hand out as if it were a name.
const char *const CONMON_AUDINATE_PORT_STATE_STRINGS[CONMON_AUDINATE_NUM_PORT_STATES] = {
    "STARTUP", "INITIALIZING", "FAULTY", "DISABLED", "LISTENING", "PRE_MASTER", "MASTER", "PASSIVE", "UNCALIBRATED",
    "SLAVE"};
const char *const CONMON_AUDINATE_CLOCK_STATE_STRINGS[CONMON_AUDINATE_NUM_CLOCK_STATES] = {
    "NONE", "PASSIVE", "UNDISCIPLINED", "DISCIPLINED"};
const char *const CONMON_AUDINATE_SERVO_STATE_STRINGS[CONMON_AUDINATE_NUM_SERVO_STATES] = {
    "FAULTY", "RESET", "SYNCING", "SYNC", "UNKNOWN", "DELAY RESET", "NONE"};
const char *const CONMON_AUDINATE_CLOCK_SOURCE_STRINGS[CONMON_AUDINATE_NUM_CLOCK_SOURCES] = {
    "INTERNAL", "BNC", "AES", "AES 1", "AES 2", "AES 3", "AES 4", "AES 5", "AES 6", "AES 7", "AES 8"};

namespace {

// Byte offsets from the start of the body's data. The fields from 8 to 19 sit at the same place in
// the oldest layout; from 20 on the two layouts differ.
constexpr size_t kClockState = 8;
constexpr size_t kServoState = 10;
constexpr size_t kClockSource = 12;
constexpr size_t kPreferred = 14;
constexpr size_t kStratum = 15;
constexpr size_t kDrift = 16;
constexpr size_t kUuid = 20;
constexpr size_t kMasterUuid = 28;
constexpr size_t kGrandmasterUuid = 36;
// The port count at 44, the block offset at 46 and the first 4-byte port record at 48 follow one
// another without a gap. The block offset counts only from version 0x0400.
constexpr size_t kNumPorts = 44;
constexpr size_t kBlockOffset = 46;
constexpr size_t kPorts = 48;
constexpr size_t kPortRecordSize = 4;
// The oldest layout (format version exactly 0x0100).
constexpr uint16_t kOldLayoutVersion = 0x0100;
// In the oldest layout the port count takes the place where later layouts keep the first UUID, so
// the version has to be known before offset 20 is read.
constexpr size_t kOldNumPorts = 20;
constexpr size_t kOldPorts = 24;

// Extension block fields.
constexpr size_t kExtCapabilities = 0;
// These offsets are relative to the start of the extension block, not to the body; block_field
// adds the two.
constexpr size_t kExtSubdomainIndex = 2;
constexpr size_t kExtMaxDrift = 4;
constexpr size_t kExtFlags = 10;
constexpr size_t kExtSubdomainName = 12;
constexpr size_t kExtMuteFlags = 28;
constexpr size_t kExtWcState = 30;
constexpr size_t kExtDescriptor = 32; // port-table descriptor after the 32-byte block
constexpr size_t kDescriptorSize = 4;
constexpr size_t kHeaderSize = 8;
constexpr size_t kExt2RecordSize = 16;

// Control fields.
constexpr size_t kCtlMask = 8;
// Control bodies reuse the low offsets with another meaning: 10 is the clock source here but the
// servo state in a status. Don't mix the two sets of constants.
constexpr size_t kCtlSource = 10;
constexpr size_t kCtlPreferred = 12;
constexpr size_t kCtlSubdomain = 14;
constexpr size_t kCtlSubdomainName = 16;
constexpr size_t kCtlPortFlagMask = 32;
constexpr size_t kCtlPortFlagValues = 34;
constexpr size_t kCtlPortId = 36;

// N is deduced from the array, so the bound always matches the table passed in. Values from the
// wire may be out of range and then give "unknown"; for clock states, 3 gives "DISCIPLINED" and 4
// gives "unknown".
template <size_t N>
const char *name_of(const char *const (&names)[N], uint16_t value)
{
    return value < N ? names[value] : CONMON_AUDINATE_UNKNOWN;
}

// A body record holds no more than the largest body, whatever length a caller claims.
size_t bounded(size_t body_length)
{
    const size_t limit = CONMON_MESSAGE_MAX_BODY_SIZE;
    return body_length < limit ? body_length : limit;
}

// Reads the head, so callers that have not run the validator must first know that the length
// covers it.
uint16_t version_of(const conmon_message_body_t *body)
{
    return conmon_audinate_message_get_version(body);
}

uint16_t u16_at(const conmon_message_body_t *body, size_t offset)
{
    return aud_get_u16_be(body->data + offset);
}

// Offset of the extension block, or 0 when the body has none (or not within length).
size_t block_offset(const conmon_message_body_t *body, size_t length)
{
    // The length test comes first: it guarantees that both the head, which holds the version, and
    // the two bytes at 46 were received before either is read.
    if (length < kBlockOffset + 2 || version_of(body) < 0x0400)
        return 0;
    return u16_at(body, kBlockOffset);
}

// A field of the extension block, or null when the block is absent or the field lies
// past the received length.
const uint8_t *block_field(const conmon_message_body_t *body, size_t body_length, size_t field, size_t size)
{
    if (!body)
        return nullptr;
    const size_t length = bounded(body_length);
    const size_t block = block_offset(body, length);
    // The sum is formed in 64 bits and the field is checked on its own, not the whole block, so a
    // truncated body still yields the fields that arrived. With the block at 56, the drift limit
    // at 4 needs bytes 60 to 63, hence a length of at least 64.
    if (block == 0 || !fits(uint64_t(block) + field, size, length))
        return nullptr;
    return body->data + block + field;
}

// Offset of the port-table header, or 0 when the body has no port table.
size_t table_header(const conmon_message_body_t *body, size_t body_length)
{
    // version_of reads the head, so the length has to be tested before it in this condition.
    if (!body || bounded(body_length) < CONMON_AUDINATE_HEAD_SIZE || version_of(body) < 0x071C)
        return 0;
    // The descriptor holds two 16-bit values: the header's offset from the start of the body, and
    // a second one that must be nonzero for the table to count as present.
    const uint8_t *descriptor = block_field(body, body_length, kExtDescriptor, kDescriptorSize);
    if (!descriptor || aud_get_u16_be(descriptor + 2) == 0)
        return 0;
    const uint16_t header = aud_get_u16_be(descriptor);
    // Once this passes, callers may read any of the 8 header bytes without another check; the
    // records behind the header still need their own.
    if (header == 0 || !fits(header, kHeaderSize, bounded(body_length)))
        return 0;
    return header;
}

// The extension block's need of bytes for what the body's version carries.
size_t block_need(uint16_t version)
{
    // Newest version first, since each step includes the fields of the older ones: 36 bytes from
    // 0x071C, 32 from 0x0705, 30 from 0x0704. Older blocks need 28, the end of the 16-byte
    // subdomain name that starts at 12.
    if (version >= 0x071C)
        return kExtDescriptor + kDescriptorSize;
    if (version >= 0x0705)
        return kExtWcState + 2;
    if (version >= 0x0704)
        return kExtMuteFlags + 2;
    return kExtMuteFlags;
}

// Returns 0 for unknown, 1 for a set flag and 2 for a clear one, so the result must not be used as
// a plain boolean.
uint8_t tri_state(const conmon_message_body_t *body, const conmon_audinate_port_status_ext2 *port, uint16_t flag)
{
    if (!body || !port)
        return 0;
    const uint16_t flags = aud_get_u16_be(port->port_flags);
    // From 0x071F a record also says which flags its sender knows, and a flag outside that mask is
    // reported as unknown rather than clear. For older versions the mask is not consulted and the
    // flag bit alone decides.
    if (version_of(body) >= 0x071F && !(aud_get_u16_be(port->known_port_flags) & flag))
        return 0;
    return (flags & flag) ? 1 : 2;
}

// ORs the bit into what is already there, so setters can be combined in any order, provided the
// init call has zeroed the mask before the first one.
void set_mask(conmon_message_body_t *body, uint16_t bit)
{
    aud_put_u16_be(body->data + kCtlMask, static_cast<uint16_t>(u16_at(body, kCtlMask) | bit));
}

// Records in the mask that the flag is being changed and in the values what it becomes; switching
// a flag off therefore still sets its mask bit. Turning off bit 0x0004 with values 0x0005 leaves
// values 0x0001 and adds 0x0004 to the mask.
void set_port_flag(conmon_message_body_t *body, uint16_t bit, aud_bool_t on)
{
    aud_put_u16_be(body->data + kCtlPortFlagMask, static_cast<uint16_t>(u16_at(body, kCtlPortFlagMask) | bit));
    uint16_t values = u16_at(body, kCtlPortFlagValues);
    values = on ? static_cast<uint16_t>(values | bit) : static_cast<uint16_t>(values & ~bit);
    aud_put_u16_be(body->data + kCtlPortFlagValues, values);
}

} // namespace

const char *conmon_audinate_port_state_string(uint16_t value)
{
    return name_of(CONMON_AUDINATE_PORT_STATE_STRINGS, value);
}

const char *conmon_audinate_clock_state_string(uint16_t value)
{
    return name_of(CONMON_AUDINATE_CLOCK_STATE_STRINGS, value);
}

const char *conmon_audinate_servo_state_string(uint16_t value)
{
    return name_of(CONMON_AUDINATE_SERVO_STATE_STRINGS, value);
}

const char *conmon_audinate_clock_source_string(uint16_t value)
{
    return name_of(CONMON_AUDINATE_CLOCK_SOURCE_STRINGS, value);
}

// Follows the chain of offsets one link at a time and checks each link before reading through it.
// A link that is zero ends the walk with success, because that part is simply absent. Past the
// head check, all failures give AUD_ERR_INVALIDDATA.
aud_error_t conmon_audinate_clocking_status_validate(const conmon_message_body_t *body, size_t body_length)
{
    const aud_error_t result = conmon_audinate_head_validate(body, body_length);
    if (result != AUD_SUCCESS)
        return result;
    const uint16_t version = version_of(body);
    // Exactly this version has the short layout; other versions, including those just above it,
    // take the path below. Three ports here need 24 + 3 * 4 = 36 bytes.
    if (version == kOldLayoutVersion) {
        if (body_length < kOldNumPorts + 2)
            return AUD_ERR_INVALIDDATA;
        const uint16_t count = u16_at(body, kOldNumPorts);
        return fits(kOldPorts, uint64_t(count) * kPortRecordSize, body_length) ? AUD_SUCCESS : AUD_ERR_INVALIDDATA;
    }
    if (body_length < kNumPorts + 2)
        return AUD_ERR_INVALIDDATA;
    // From 0x0400 the block offset at 46 is read too, so the fixed part must reach 48 bytes
    // instead of 46.
    if (version >= 0x0400 && body_length < kPorts)
        return AUD_ERR_INVALIDDATA;
    const uint16_t count = u16_at(body, kNumPorts);
    // The count is tested first because a body older than 0x0400 without ports may end at 46,
    // before the place where records would start.
    if (count && !fits(kPorts, uint64_t(count) * kPortRecordSize, body_length))
        return AUD_ERR_INVALIDDATA;

    const size_t block = block_offset(body, body_length);
    if (block == 0)
        return AUD_SUCCESS;
    if (!fits(block, block_need(version), body_length))
        return AUD_ERR_INVALIDDATA;
    // The descriptor exists only from this version on; in an older body the bytes behind the block
    // belong to something else or were not received.
    if (version < 0x071C)
        return AUD_SUCCESS;
    const uint8_t *descriptor = body->data + block + kExtDescriptor;
    const uint16_t header = aud_get_u16_be(descriptor);
    // A zero in either half means that there is no port table, the same rule table_header applies.
    if (aud_get_u16_be(descriptor + 2) == 0 || header == 0)
        return AUD_SUCCESS;
    if (!fits(header, kHeaderSize, body_length))
        return AUD_ERR_INVALIDDATA;
    const uint16_t records = u16_at(body, header + 4u);
    const uint16_t total = u16_at(body, header);
    // A header without a records offset is accepted whatever total it claims. With an offset, the
    // whole table must fit: records at 100 and a total of 2 need 100 + 2 * 16 = 132 bytes.
    if (records && !fits(records, uint64_t(total) * kExt2RecordSize, body_length))
        return AUD_ERR_INVALIDDATA;
    return AUD_SUCCESS;
}

// This and the following fixed-field getters check neither for null nor for length, so they rely
// on a body that has passed the validator.
uint16_t conmon_audinate_clocking_status_get_clock_state(const conmon_message_body_t *body)
{
    return u16_at(body, kClockState);
}

uint16_t conmon_audinate_clocking_status_get_servo_state(const conmon_message_body_t *body)
{
    return u16_at(body, kServoState);
}

uint16_t conmon_audinate_clocking_status_get_clock_source(const conmon_message_body_t *body)
{
    return u16_at(body, kClockSource);
}

aud_bool_t conmon_audinate_clocking_status_is_clock_preferred(const conmon_message_body_t *body)
{
    return body->data[kPreferred] != 0;
}

uint8_t conmon_audinate_clocking_status_get_clock_stratum(const conmon_message_body_t *body)
{
    return body->data[kStratum];
}

uint32_t conmon_audinate_clocking_status_get_drift(const conmon_message_body_t *body)
{
    return aud_get_u32_be(body->data + kDrift);
}

// The three UUID getters return pointers into the body, valid only as long as its buffer is.
// Before 0x0200 they return null, since version 0x0100 keeps its port count and records in that
// area.
const uint8_t *conmon_audinate_clocking_status_get_uuid(const conmon_message_body_t *body)
{
    return version_of(body) >= 0x0200 ? body->data + kUuid : nullptr;
}

const uint8_t *conmon_audinate_clocking_status_get_master_uuid(const conmon_message_body_t *body)
{
    return version_of(body) >= 0x0200 ? body->data + kMasterUuid : nullptr;
}

const uint8_t *conmon_audinate_clocking_status_get_grandmaster_uuid(const conmon_message_body_t *body)
{
    return version_of(body) >= 0x0200 ? body->data + kGrandmasterUuid : nullptr;
}

// Counts the 4-byte records of the fixed part. The extended table has a total of its own, read by
// conmon_audinate_clocking_status_total_num_ports.
uint16_t conmon_audinate_clocking_status_num_ports(const conmon_message_body_t *body)
{
    return u16_at(body, version_of(body) == kOldLayoutVersion ? kOldNumPorts : kNumPorts);
}

// Works on both layouts and checks the length itself, returning null for a null body, an index at
// or above the count, or a record that ends past the received bytes. The result points into the
// body.
const conmon_audinate_port_status *conmon_audinate_clocking_status_port_at_index(const conmon_message_body_t *body,
                                                                                 uint16_t index,
                                                                                 size_t body_length)
{
    if (!body)
        return nullptr;
    const size_t length = bounded(body_length);
    if (length < CONMON_AUDINATE_HEAD_SIZE)
        return nullptr;
    const bool old = version_of(body) == kOldLayoutVersion;
    const size_t count_at = old ? kOldNumPorts : kNumPorts;
    // The count must itself lie within the length before the index is compared with it.
    if (!fits(count_at, 2, length) || index >= u16_at(body, count_at))
        return nullptr;
    // Index 2 gives 48 + 2 * 4 = 56 in the current layout and 24 + 8 = 32 in the oldest one.
    const uint64_t position = (old ? kOldPorts : kPorts) + uint64_t(index) * kPortRecordSize;
    if (!fits(position, kPortRecordSize, length))
        return nullptr;
    return reinterpret_cast<const conmon_audinate_port_status *>(body->data + position);
}

// A null port gives 0, which is also the table value for "STARTUP"; a caller that must tell them
// apart has to test the pointer.
uint16_t conmon_audinate_port_status_get_port_state(const conmon_audinate_port_status *port)
{
    return port ? aud_get_u16_be(port->port_state) : 0;
}

// Like the other numeric block getters, answers 0 when the block or the field is absent, so an
// absent field looks the same as a field that holds 0.
uint16_t conmon_audinate_clocking_status_get_capabilities(const conmon_message_body_t *body, size_t body_length)
{
    const uint8_t *field = block_field(body, body_length, kExtCapabilities, 2);
    return field ? aud_get_u16_be(field) : 0;
}

uint16_t conmon_audinate_clocking_status_get_subdomain_index(const conmon_message_body_t *body, size_t body_length)
{
    const uint8_t *field = block_field(body, body_length, kExtSubdomainIndex, 2);
    return field ? aud_get_u16_be(field) : 0;
}

uint16_t conmon_audinate_clocking_status_get_subdomain(const conmon_message_body_t *body, size_t body_length)
{
    return conmon_audinate_clocking_status_get_subdomain_index(body, body_length);
}

uint32_t conmon_audinate_clocking_status_get_max_drift(const conmon_message_body_t *body, size_t body_length)
{
    const uint8_t *field = block_field(body, body_length, kExtMaxDrift, 4);
    return field ? aud_get_u32_be(field) : 0;
}

const char *conmon_audinate_clocking_status_get_subdomain_name(const conmon_message_body_t *body,
                                                               size_t body_length)
{
    const uint8_t *field = block_field(body, body_length, kExtSubdomainName, 16);
    // The name is handed out as a C string, so a field with no terminator in its 16 bytes is
    // refused: reading it as text would run on into the bytes behind it. The longest name returned
    // therefore has 15 characters.
    if (!field || field[0] == 0 || conmon_detail::field_strlen(field, 16) == 16)
        return nullptr;
    return reinterpret_cast<const char *>(field);
}

aud_bool_t conmon_audinate_clocking_status_get_unicast_delay_requests(const conmon_message_body_t *body,
                                                                      size_t body_length)
{
    const uint8_t *field = block_field(body, body_length, kExtFlags, 2);
    // The version is read only when the field was found, because that also proves that the body is
    // not null and that its head was received.
    const uint16_t version = field ? version_of(body) : 0;
    // The block-wide flag counts from 0x0603 up to but not including 0x071F. From 0x071F on, the
    // answer comes per port, from
    // conmon_audinate_clocking_status_get_port_flag_unicast_delay_request.
    if (!field || version < 0x0603 || version >= 0x071F)
        return AUD_FALSE;
    return (aud_get_u16_be(field) & CONMON_AUDINATE_CLOCKING_PORT_FLAG_UNICAST_DELAY_REQUESTS) != 0;
}

aud_bool_t conmon_audinate_clocking_status_get_multicast_ports_enabled(const conmon_message_body_t *body,
                                                                       size_t body_length)
{
    const uint8_t *field = block_field(body, body_length, kExtFlags, 2);
    // The default is true here, unlike the neighbouring flags: a body that cannot carry the flag
    // is reported as having multicast ports enabled.
    if (!field || version_of(body) < 0x060B)
        return AUD_TRUE;
    return (aud_get_u16_be(field) & CONMON_AUDINATE_CLOCKING_PORT_FLAG_MULTICAST_PORTS_ENABLED) != 0;
}

aud_bool_t conmon_audinate_clocking_status_get_slave_only_enabled(const conmon_message_body_t *body,
                                                                  size_t body_length)
{
    const uint8_t *field = block_field(body, body_length, kExtFlags, 2);
    if (!field || version_of(body) < 0x0717)
        return AUD_FALSE;
    return (aud_get_u16_be(field) & CONMON_AUDINATE_CLOCKING_PORT_FLAG_SLAVE_ONLY) != 0;
}

uint16_t conmon_audinate_clocking_status_get_mute_flags(const conmon_message_body_t *body, size_t body_length)
{
    const uint8_t *field = block_field(body, body_length, kExtMuteFlags, 2);
    // Finding the field is not enough. In a block older than 0x0704 the fixed need ends at 28, so
    // the two bytes there could be received yet not be mute flags.
    return (field && version_of(body) >= 0x0704) ? aud_get_u16_be(field) : 0;
}

uint16_t conmon_audinate_clocking_status_get_ext_wc_state(const conmon_message_body_t *body, size_t body_length)
{
    const uint8_t *field = block_field(body, body_length, kExtWcState, 2);
    return (field && version_of(body) >= 0x0705) ? aud_get_u16_be(field) : 0;
}

// Returns the total that the header claims, not the number of records received. It can be nonzero
// when the header has no records offset, so callers still have to test each record pointer for
// null.
uint16_t conmon_audinate_clocking_status_total_num_ports(const conmon_message_body_t *body, size_t body_length)
{
    const size_t header = table_header(body, body_length);
    return header ? u16_at(body, header) : 0;
}

const conmon_audinate_port_status_ext2 *conmon_audinate_port_status_ext2_get_port_at_index(
    const conmon_message_body_t *body, uint16_t index, size_t body_length)
{
    const size_t header = table_header(body, body_length);
    if (header == 0)
        return nullptr;
    const uint16_t records = u16_at(body, header + 4);
    if (records == 0 || index >= u16_at(body, header))
        return nullptr;
    // Computed in 64 bits, as index * 16 can exceed 16 bits. With records at 100, index 1 starts
    // at 116 and needs a length of at least 132.
    const uint64_t position = records + uint64_t(index) * kExt2RecordSize;
    if (!fits(position, kExt2RecordSize, bounded(body_length)))
        return nullptr;
    return reinterpret_cast<const conmon_audinate_port_status_ext2 *>(body->data + position);
}

// Searches in table order, since a port id is not an index. If an id occurs twice the first record
// wins, and null means not found or a table cut short before a match.
const conmon_audinate_port_status_ext2 *conmon_audinate_port_status_ext2_get_port_at_port_id(
    const conmon_message_body_t *body, uint16_t port_id, size_t body_length)
{
    const uint16_t total = conmon_audinate_clocking_status_total_num_ports(body, body_length);
    for (uint16_t i = 0; i < total; ++i) {
        const conmon_audinate_port_status_ext2 *port =
            conmon_audinate_port_status_ext2_get_port_at_index(body, i, body_length);
        if (!port)
            return nullptr; // later records lie further out
        if (aud_get_u16_be(port->port_id) == port_id)
            return port;
    }
    return nullptr;
}

// The body is not used by this getter and those after it that leave the parameter unnamed; they
// read the record alone and give 0 for a null one.
uint16_t conmon_audinate_clocking_status_get_port_state(const conmon_message_body_t *,
                                                       const conmon_audinate_port_status_ext2 *port)
{
    return port ? aud_get_u16_be(port->port_state) : 0;
}

uint16_t conmon_audinate_clocking_status_get_port_id(const conmon_message_body_t *,
                                                    const conmon_audinate_port_status_ext2 *port)
{
    return port ? aud_get_u16_be(port->port_id) : 0;
}

uint16_t conmon_audinate_clocking_status_get_port_flags(const conmon_message_body_t *,
                                                       const conmon_audinate_port_status_ext2 *port)
{
    return port ? aud_get_u16_be(port->port_flags) : 0;
}

uint8_t conmon_audinate_clocking_status_get_port_ptp_version(const conmon_message_body_t *,
                                                            const conmon_audinate_port_status_ext2 *port)
{
    return port ? port->ptp_version : 0;
}

uint8_t conmon_audinate_clocking_status_get_port_transport_layer(const conmon_message_body_t *,
                                                                const conmon_audinate_port_status_ext2 *port)
{
    return port ? port->transport_layer : 0;
}

uint8_t conmon_audinate_clocking_status_get_port_path_type(const conmon_message_body_t *,
                                                          const conmon_audinate_port_status_ext2 *port)
{
    return port ? port->path_type : 0;
}

uint32_t conmon_audinate_clocking_status_get_port_interface_index(const conmon_message_body_t *,
                                                                 const conmon_audinate_port_status_ext2 *port)
{
    return port ? aud_get_u32_be(port->interface_index) : 0;
}

uint8_t conmon_audinate_clocking_status_get_port_flag_user_disabled(const conmon_message_body_t *body,
                                                                   const conmon_audinate_port_status_ext2 *port)
{
    return tri_state(body, port, CONMON_AUDINATE_PORT_FLAG_USER_DISABLED);
}

uint8_t conmon_audinate_clocking_status_get_port_flag_link_down(const conmon_message_body_t *body,
                                                               const conmon_audinate_port_status_ext2 *port)
{
    return tri_state(body, port, CONMON_AUDINATE_PORT_FLAG_LINK_DOWN);
}

uint8_t conmon_audinate_clocking_status_get_port_flag_unicast_delay_request(
    const conmon_message_body_t *body, const conmon_audinate_port_status_ext2 *port)
{
    // Unlike tri_state, which still answers for older versions, this flag is reported as unknown
    // for anything before 0x071F.
    if (!body || !port || version_of(body) < 0x071F)
        return 0;
    if (!(aud_get_u16_be(port->known_port_flags) & CONMON_AUDINATE_PORT_FLAG_UNICAST_DELAY_REQUEST))
        return 0;
    return (aud_get_u16_be(port->port_flags) & CONMON_AUDINATE_PORT_FLAG_UNICAST_DELAY_REQUEST) ? 2 : 1;
}

// Takes the first record with path type 1 and PTP version 2 and ignores later matches. Without a
// table, without a match, or when the records end early, the result is
// CONMON_AUDINATE_PORT_STATE_NONE.
uint16_t conmon_audinate_clocking_status_get_v2_port_state(const conmon_message_body_t *body, size_t body_length)
{
    const uint16_t total = conmon_audinate_clocking_status_total_num_ports(body, body_length);
    for (uint16_t i = 0; i < total; ++i) {
        const conmon_audinate_port_status_ext2 *port =
            conmon_audinate_port_status_ext2_get_port_at_index(body, i, body_length);
        if (!port)
            break;
        if (port->path_type == 1 && port->ptp_version == 2)
            return aud_get_u16_be(port->port_state);
    }
    return CONMON_AUDINATE_PORT_STATE_NONE;
}

// Has to run before any setter: the setters OR into the two masks, so leftover bits in a reused
// buffer would announce changes that nobody asked for.
void conmon_audinate_init_clocking_control(conmon_message_body_t *body, uint32_t congestion_delay)
{
    conmon_audinate_init_query_message(body, CONMON_AUDINATE_MESSAGE_TYPE_CLOCKING_CONTROL, congestion_delay);
    aud_put_u16_be(body->data + kCtlMask, 0);
    aud_put_u16_be(body->data + kCtlPortFlagMask, 0);
}

void conmon_audinate_clocking_control_set_source(conmon_message_body_t *body, uint16_t source)
{
    aud_put_u16_be(body->data + kCtlSource, source);
    set_mask(body, CONMON_AUDINATE_CLOCKING_CONTROL_SOURCE);
}

void conmon_audinate_clocking_control_set_preferred(conmon_message_body_t *body, uint8_t preferred)
{
    body->data[kCtlPreferred] = preferred;
    set_mask(body, CONMON_AUDINATE_CLOCKING_CONTROL_PREFERRED);
}

// The numeric subdomain and the subdomain name have separate fields and separate mask bits, so
// setting one does not announce the other.
void conmon_audinate_clocking_control_set_subdomain(conmon_message_body_t *body, uint16_t subdomain)
{
    aud_put_u16_be(body->data + kCtlSubdomain, subdomain);
    set_mask(body, CONMON_AUDINATE_CLOCKING_CONTROL_SUBDOMAIN);
}

void conmon_audinate_clocking_control_set_subdomain_name(conmon_message_body_t *body, const char *name)
{
    // The field covers bytes 16 to 31 and the port flag mask starts right behind it at 32, so the
    // size passed here must stay in step with these offsets.
    conmon_detail::put_text_field(body->data + kCtlSubdomainName, 16, name);
    set_mask(body, CONMON_AUDINATE_CLOCKING_CONTROL_SUBDOMAIN_NAME);
}

void conmon_audinate_clocking_control_set_unicast_delay_requests(conmon_message_body_t *body, aud_bool_t on)
{
    set_port_flag(body, CONMON_AUDINATE_CLOCKING_PORT_FLAG_UNICAST_DELAY_REQUESTS, on);
}

void conmon_audinate_clocking_control_set_multicast_ports_enabled(conmon_message_body_t *body, aud_bool_t on)
{
    set_port_flag(body, CONMON_AUDINATE_CLOCKING_PORT_FLAG_MULTICAST_PORTS_ENABLED, on);
}

void conmon_audinate_clocking_control_set_slave_only_enabled(conmon_message_body_t *body, aud_bool_t on)
{
    set_port_flag(body, CONMON_AUDINATE_CLOCKING_PORT_FLAG_SLAVE_ONLY, on);
}

// Versions other than 1 and 2 leave the body unchanged and the caller gets no sign of it. The two
// setters that follow treat unknown layers and versions the same way.
void conmon_audinate_clocking_control_set_version_specific_ports_enabled(conmon_message_body_t *body,
                                                                         uint8_t ptp_version, aud_bool_t on)
{
    if (ptp_version == 1)
        set_port_flag(body, CONMON_AUDINATE_CLOCKING_PORT_FLAG_V1_PORTS_ENABLED, on);
    else if (ptp_version == 2)
        set_port_flag(body, CONMON_AUDINATE_CLOCKING_PORT_FLAG_V2_PORTS_ENABLED, on);
}

void conmon_audinate_clocking_control_set_transport_layer_ports_enabled(conmon_message_body_t *body, uint8_t layer,
                                                                        aud_bool_t on)
{
    if (layer == 1)
        set_port_flag(body, CONMON_AUDINATE_CLOCKING_PORT_FLAG_TRANSPORT1_PORTS_ENABLED, on);
    else if (layer == 2)
        set_port_flag(body, CONMON_AUDINATE_CLOCKING_PORT_FLAG_TRANSPORT2_PORTS_ENABLED, on);
}

void conmon_audinate_clocking_control_set_version_specific_unicast_delay_requests(conmon_message_body_t *body,
                                                                                 uint8_t ptp_version,
                                                                                 aud_bool_t on)
{
    if (ptp_version == 1)
        set_port_flag(body, CONMON_AUDINATE_CLOCKING_PORT_FLAG_V1_UNICAST_DELAY_REQUESTS, on);
    else if (ptp_version == 2)
        set_port_flag(body, CONMON_AUDINATE_CLOCKING_PORT_FLAG_V2_UNICAST_DELAY_REQUESTS, on);
}

// A control body has room for one port id, shared with
// conmon_audinate_clocking_control_set_port_unicast_delay_requests. Both may be applied to one
// body for the same port; with different ids the later call redirects both flags to its own port.
void conmon_audinate_clocking_control_set_port_id_enabled(conmon_message_body_t *body, uint16_t port_id,
                                                          aud_bool_t on)
{
    aud_put_u16_be(body->data + kCtlPortId, port_id);
    set_mask(body, CONMON_AUDINATE_CLOCKING_CONTROL_PORT_ID);
    set_port_flag(body, CONMON_AUDINATE_CLOCKING_PORT_FLAG_PORT_ID_ENABLED, on);
}

void conmon_audinate_clocking_control_set_port_unicast_delay_requests(conmon_message_body_t *body, uint16_t port_id,
                                                                      aud_bool_t on)
{
    aud_put_u16_be(body->data + kCtlPortId, port_id);
    set_mask(body, CONMON_AUDINATE_CLOCKING_CONTROL_PORT_ID);
    set_port_flag(body, CONMON_AUDINATE_CLOCKING_PORT_FLAG_PORT_ID_UNICAST_DELAY_REQUESTS, on);
}

size_t conmon_audinate_clocking_control_get_size(const conmon_message_body_t *)
{
    return CONMON_AUDINATE_CLOCKING_CONTROL_SIZE;
}

// Lays out the fixed part, then num_ports records, then the extension block, and returns the
// resulting size, or 0 for a null body or one that would grow too large. With 2 ports the block
// starts at 48 + 2 * 4 = 56. The ports and block outputs may be null; the space is reserved
// regardless.
size_t conmon_audinate_init_clocking_status(conmon_message_body_t *body, uint16_t num_ports,
                                            conmon_audinate_port_status **ports,
                                            conmon_audinate_clocking_status_ext **block)
{
    const size_t block_at = kPorts + size_t(num_ports) * kPortRecordSize;
    const size_t size = block_at + CONMON_AUDINATE_CLOCKING_EXT_SIZE;
    if (!body || size > CONMON_MESSAGE_MAX_BODY_SIZE)
        return 0;
    // The caller fills the fixed fields, the records and the block; nothing stale of the
    // buffer goes out with them.
    memset(body->data, 0, size);
    // Must come after the memset, which would otherwise wipe the head again.
    conmon_audinate_init_query_message(body, CONMON_AUDINATE_MESSAGE_TYPE_CLOCKING_STATUS, 0);
    aud_put_u16_be(body->data + kNumPorts, num_ports);
    aud_put_u16_be(body->data + kBlockOffset, static_cast<uint16_t>(block_at));
    if (ports)
        *ports = reinterpret_cast<conmon_audinate_port_status *>(body->data + kPorts);
    if (block)
        *block = reinterpret_cast<conmon_audinate_clocking_status_ext *>(body->data + block_at);
    return size;
}

// Appends descriptor, header and records at offset at and returns the new end. Readers look for
// the descriptor 32 bytes into the extension block, so at must be that place. With at = 88 and 2
// ports, the header lies at 92, the records at 100 and the end is 132.
size_t conmon_audinate_init_clocking_status_ext2(conmon_message_body_t *body, uint16_t num_ports, size_t at,
                                                 conmon_audinate_port_status_ext2_header **header,
                                                 conmon_audinate_port_status_ext2 **records)
{
    // Without a header output nothing is appended and the size so far comes back unchanged, so the
    // call can be chained unconditionally.
    if (!header)
        return at;
    const size_t header_at = at + kDescriptorSize;
    const size_t records_at = header_at + kHeaderSize;
    const size_t end = records_at + (records ? size_t(num_ports) * kExt2RecordSize : 0);
    // An at of 0, as returned by a failed conmon_audinate_init_clocking_status, is refused here
    // too, so the failure carries through to the final size.
    if (!body || at < CONMON_AUDINATE_HEAD_SIZE || end > CONMON_MESSAGE_MAX_BODY_SIZE)
        return 0;
    aud_put_u16_be(body->data + at, static_cast<uint16_t>(header_at));
    // table_header takes a zero in this half as "no table", so it has to be nonzero.
    aud_put_u16_be(body->data + at + 2, 0x0400);
    *header = reinterpret_cast<conmon_audinate_port_status_ext2_header *>(body->data + header_at);
    // Without a records output only the descriptor is written; the header's space is reserved and
    // its fields are left for the caller to fill.
    if (!records)
        return records_at;
    conmon_audinate_port_status_ext2_header *h = *header;
    aud_put_u16_be(h->num_ports, num_ports);
    aud_put_u16_be(h->reserved, 0);
    aud_put_u16_be(h->records_offset, static_cast<uint16_t>(records_at));
    aud_put_u16_be(h->record_size, 0x1000);
    // The first builder cleared only its own size, and these records lie beyond it, so they are
    // cleared here before the caller fills them.
    memset(body->data + records_at, 0, size_t(num_ports) * kExt2RecordSize);
    *records = reinterpret_cast<conmon_audinate_port_status_ext2 *>(body->data + records_at);
    return end;
}
