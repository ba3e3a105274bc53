/*
 * Builds, checks and reads sample-rate, encoding, pull-up, manufacturer and version bodies
 * directly in their big-endian bytes, without a parsed copy. A received body goes through its
 * validator first, which proves the length its format version demands; most getters then read
 * fixed offsets with no length check of their own. Getters of later fields compare the version
 * again and give a fallback for older bodies. To build a body, an init function writes the head
 * and setters follow; control setters also raise mask bits telling which values count. Returned
 * pointers lead into the body and last no longer than it does.
 */
#include "conmon_audinate.h"

#include "conmon_bytes.h"

#include <cstring>

using conmon_detail::fits;

namespace {

// Sample rate, encoding and pull-up status.
constexpr size_t kArrayOffset = 8;
// Offset and count are 16-bit fields, so both end at kCurrent; that is why array_value asks for at
// least 12 bytes before it reads them.
constexpr size_t kArrayCount = 10;
constexpr size_t kCurrent = 12;
constexpr size_t kNew = 16;
constexpr size_t kMode = 20;
// The mode takes bytes 20 and 21, so this is also where the oldest pull-up layout may end.
constexpr size_t kReserved = 22;
// Used when a body is built; readers follow the offset stored at 8 instead. Byte 24 can therefore
// start the rates in one body and hold the known flags in a pull-up body.
constexpr size_t kSrateArray = 24;
constexpr size_t kPullupFlagsKnown = 24;
constexpr size_t kPullupFlags = 28;
constexpr size_t kPullupSubdomain = 32;
constexpr size_t kPullupArray = 48;

// Controls: mask at 8, value at 12, pull-up subdomain at 16.
constexpr size_t kControlMask = 8;
constexpr size_t kControlValue = 12;
constexpr size_t kControlSubdomain = 16;

// Manufacturer versions.
constexpr size_t kManfManufacturer = 8;
constexpr size_t kManfModelId = 16;
constexpr size_t kManfSerialId = 24;
constexpr size_t kManfSoftwareVersion = 32;
constexpr size_t kManfFirmwareVersion = 36;
constexpr size_t kManfCapabilities = 40;
// A 32-bit build kept beside the version word, whose own build part has just 16 bits. The two are
// separate numbers and neither is derived from the other.
constexpr size_t kManfSoftwareBuild = 44;
constexpr size_t kManfFirmwareBuild = 48;
constexpr size_t kManfManufacturerName = 52;
constexpr size_t kManfModelName = 180;
// The terminator counts, so a readable name has at most 127 characters. The offsets build on this
// length: 52 + 128 = 180 for the model name and 180 + 128 = 308 for the model version.
constexpr size_t kManfNameLength = 128;
constexpr size_t kManfModelVersion = 308;
constexpr size_t kManfModelVersionString = 312;
constexpr size_t kManfModelVersionStringLength = 32;

// Versions.
constexpr size_t kVerSoftware = 8;
constexpr size_t kVerFirmware = 12;
constexpr size_t kVerApi = 16;
constexpr size_t kVerModelId = 20;
constexpr size_t kVerCapabilities = 28;
constexpr size_t kVerLinkSpeed = 32;
constexpr size_t kVerDeviceStatus = 36;
constexpr size_t kVerSoftwareBuild = 40;
constexpr size_t kVerFirmwareBuild = 44;
constexpr size_t kVerUboot = 48;
constexpr size_t kVerClockProtocols = 52;
// A 16-bit field, unlike its neighbours; it fills bytes 58 and 59 and ends where the read-only
// capabilities start.
constexpr size_t kVerUpgrade = 58;
constexpr size_t kVerReadonlyCapabilities = 60;
constexpr size_t kVerModelName = 64;
constexpr size_t kVerModelNameLength = 128;
constexpr size_t kVerGuppy = 192;
constexpr size_t kVerCapability1 = 196;

// The end of each field group and the format version from which a body carries it.
struct FieldEnd
{
    uint16_t first_version;
    // Offset just past the last byte of the group, so it compares directly with a body length.
    size_t end;
};

// A body older than 0x0501 may stop at byte 20, before the mode, which is why the mode getter has
// a fallback.
constexpr FieldEnd kSrateFields[] = {{0, kMode}, {0x0501, kMode + 2}};
// The array is not part of these ends: its place comes from the body, and validate_array_status
// checks it separately.
constexpr FieldEnd kPullupFields[] = {{0, kReserved}, {0x070F, kPullupSubdomain}, {0x0711, kPullupArray}};
// A getter must not read a field for a version lower than the row that covers it, or a validated
// body could still be too short. The capabilities at 40, for example, are covered from 0x0606, the
// same version their getter tests.
constexpr FieldEnd kManfFields[] = {
    {0, kManfCapabilities},
    {0x0606, kManfSoftwareBuild},
    {0x0701, kManfModelVersion},
    {0x0704, kManfModelVersionString},
    {0x0712, CONMON_AUDINATE_MANF_VERSIONS_STATUS_SIZE},
};
// Some getters start later than the row that covers their bytes. The device status at 36 lies
// inside the 48 bytes demanded from 0x0701, yet it is reported from 0x0704 on.
constexpr FieldEnd kVersionsFields[] = {
    {0, kVerCapabilities},
    {0x0200, kVerDeviceStatus},
    {0x0701, kVerUboot},
    {0x0704, kVerClockProtocols},
    {0x0707, kVerClockProtocols + 4},
    {0x0709, kVerReadonlyCapabilities},
    {0x070A, kVerModelName},
    {0x070C, kVerGuppy},
    {0x0717, kVerCapability1},
    {0x071E, kVerCapability1 + 4},
};

// Takes the largest end among the rows the version has reached, so the result does not depend on
// row order. With kManfFields, version 0x0702 reaches the rows up to 0x0701 and needs 308 bytes;
// version 0x0605 needs 40. The result is never below the head size.
template <size_t N>
size_t required_length(const FieldEnd (&fields)[N], uint16_t version)
{
    size_t end = CONMON_AUDINATE_HEAD_SIZE;
    for (const FieldEnd &field : fields) {
        if (version >= field.first_version && field.end > end)
            end = field.end;
    }
    return end;
}

// Reads the version from the body itself, so the head must have been validated or written before
// any helper or setter that depends on it.
uint16_t version_of(const conmon_message_body_t *body)
{
    return conmon_audinate_message_get_version(body);
}

// No bounds check: the caller must know that offset + 2 lies inside the body, either from a
// validator or from its own length test.
uint16_t u16_at(const conmon_message_body_t *body, size_t offset)
{
    return aud_get_u16_be(body->data + offset);
}

uint32_t u32_at(const conmon_message_body_t *body, size_t offset)
{
    return aud_get_u32_be(body->data + offset);
}

// A body record holds no more than the largest body, whatever length a caller claims.
size_t bounded(size_t body_length)
{
    const size_t limit = CONMON_MESSAGE_MAX_BODY_SIZE;
    return body_length < limit ? body_length : limit;
}

// Status and control bodies get their head through the same query initialiser; just the type and
// the delay differ.
void write_head(conmon_message_body_t *body, uint16_t type, uint32_t congestion_delay)
{
    conmon_audinate_init_query_message(body, type, congestion_delay);
}

// A name in a fixed field, or null when it is empty or has no terminator inside the field.
const char *field_text(const conmon_message_body_t *body, size_t offset, size_t size)
{
    const uint8_t *field = body->data + offset;
    // field_strlen gives the full size when it finds no zero byte, so this test keeps an
    // unterminated field from being handed out as a C string.
    if (field[0] == 0 || conmon_detail::field_strlen(field, size) == size)
        return nullptr;
    return reinterpret_cast<const char *>(field);
}

// Array of u32 values reached through the offset at 8 and the count at 10.
uint16_t array_count(const conmon_message_body_t *body)
{
    // A count with a zero or misaligned offset is treated as an empty array: offset 26 with count
    // 3 gives 0. Validation then accepts the body, and array_value rejects every index.
    const uint16_t count = u16_at(body, kArrayCount);
    const uint16_t offset = u16_at(body, kArrayOffset);
    return (count != 0 && offset != 0 && offset % 4 == 0) ? count : 0;
}

// Checks the length itself, so an index or an offset pointing past the body yields 0 rather than a
// read beyond it. Zero is also what a stored zero gives, so callers that must tell them apart
// compare the index with the count first.
uint32_t array_value(const conmon_message_body_t *body, uint16_t index, size_t body_length)
{
    const size_t length = bounded(body_length);
    // The order matters: the null and length tests come before array_count, which reads bytes 8 to
    // 11 unchecked.
    if (!body || length < kCurrent || index >= array_count(body))
        return 0;
    // With offset 24, index 2 starts at 24 + 2 * 4 = 32, so the body must have at least 36 bytes.
    const uint64_t position = u16_at(body, kArrayOffset) + uint64_t(index) * 4;
    if (!fits(position, 4, length))
        return 0;
    return u32_at(body, static_cast<size_t>(position));
}

// Computes the end of the array from the stored fields: offset 24 with 6 values gives 48 bytes. It
// uses the raw offset and count rather than array_count, and does not compare the result with any
// limit.
size_t array_status_size(const conmon_message_body_t *body)
{
    return size_t(u16_at(body, kArrayOffset)) + size_t(u16_at(body, kArrayCount)) * 4;
}

// The steps depend on each other. The head check comes before the version is read, and the
// version's minimum length, at least 20 bytes for the tables used here, covers the offset and
// count before they are read. The array itself is tested last, against the actual body length.
template <size_t N>
aud_error_t validate_array_status(const conmon_message_body_t *body, size_t body_length,
                                  const FieldEnd (&fields)[N])
{
    const aud_error_t result = conmon_audinate_head_validate(body, body_length);
    if (result != AUD_SUCCESS)
        return result;
    if (body_length < required_length(fields, version_of(body)))
        return AUD_ERR_INVALIDDATA;
    const uint16_t count = array_count(body);
    // An empty array skips this test, so its stored offset may point anywhere. With offset 48 and
    // count 5 the body must reach byte 68.
    if (count && !fits(u16_at(body, kArrayOffset), uint64_t(count) * 4, body_length))
        return AUD_ERR_INVALIDDATA;
    return AUD_SUCCESS;
}

// For bodies without an array: once the length reaches the end demanded by the version, each field
// group of that version is present. A longer body is accepted, so later formats may append fields.
template <size_t N>
aud_error_t validate_fixed(const conmon_message_body_t *body, size_t body_length, const FieldEnd (&fields)[N])
{
    const aud_error_t result = conmon_audinate_head_validate(body, body_length);
    if (result != AUD_SUCCESS)
        return result;
    return body_length < required_length(fields, version_of(body)) ? AUD_ERR_INVALIDDATA : AUD_SUCCESS;
}

// Shared by the three status bodies, which differ in type and array position. Arguments are
// checked before the first write, so a refused call leaves the body unchanged. A null values
// pointer is allowed when count is 0.
aud_error_t init_array_status(conmon_message_body_t *body, uint16_t type, size_t array_offset, uint16_t mode,
                              uint32_t current, uint32_t new_value, uint16_t count, const uint32_t *values)
{
    if (!body || (count && !values) || !fits(array_offset, size_t(count) * 4, CONMON_MESSAGE_MAX_BODY_SIZE))
        return AUD_ERR_INVALIDPARAMETER;
    // Clearing starts at byte 0 and so must precede write_head, or it would wipe the head. It
    // reaches up to the array, which also empties the reserved bytes and, with offset 48, the
    // pull-up flags and subdomain.
    memset(body->data, 0, array_offset);
    write_head(body, type, 0);
    aud_put_u16_be(body->data + kArrayOffset, static_cast<uint16_t>(array_offset));
    aud_put_u16_be(body->data + kArrayCount, count);
    aud_put_u32_be(body->data + kCurrent, current);
    aud_put_u32_be(body->data + kNew, new_value);
    aud_put_u16_be(body->data + kMode, mode);
    for (uint16_t i = 0; i < count; ++i)
        aud_put_u32_be(body->data + array_offset + 4 * size_t(i), values[i]);
    return AUD_SUCCESS;
}

// The zero mask says that no value has been set yet. When clear_value is false the value field is
// left alone until set_control_value writes it; the encoding control uses this.
void init_value_control(conmon_message_body_t *body, uint16_t type, uint32_t congestion_delay, bool clear_value)
{
    write_head(body, type, congestion_delay);
    aud_put_u32_be(body->data + kControlMask, 0);
    if (clear_value)
        aud_put_u32_be(body->data + kControlValue, 0);
}

// Needs a body prepared by an init function, because it adds its bit to the mask already there.
// Keeping the other bits lets one pull-up control carry both a rate and a subdomain.
void set_control_value(conmon_message_body_t *body, uint32_t bit, uint32_t value)
{
    aud_put_u32_be(body->data + kControlValue, value);
    aud_put_u32_be(body->data + kControlMask, u32_at(body, kControlMask) | bit);
}

// Either output may be null when the caller does not want it. The version word is present in every
// format, but the build is reported as 0 before 0x0701, where the body need not reach it.
void get_version_build(const conmon_message_body_t *body, size_t version_offset, size_t build_offset,
                       conmon_audinate_version_t *version, uint32_t *build)
{
    if (version)
        *version = conmon_audinate_version_unpack(u32_at(body, version_offset));
    if (build)
        *build = version_of(body) >= 0x0701 ? u32_at(body, build_offset) : 0;
}

// Ids are eight raw bytes, copied without byte swapping or a terminator. A null id clears the
// field.
void set_id(conmon_message_body_t *body, size_t offset, const uint8_t *id)
{
    if (id)
        memcpy(body->data + offset, id, 8);
    else
        memset(body->data + offset, 0, 8);
}

// Both words are written on each call, and a null argument writes 0, so no earlier version or
// build survives a partial update.
void set_version_build(conmon_message_body_t *body, size_t version_offset, size_t build_offset,
                       const conmon_audinate_version_t *version, const uint32_t *build)
{
    aud_put_u32_be(body->data + version_offset, version ? conmon_audinate_version_pack(version) : 0);
    aud_put_u32_be(body->data + build_offset, build ? *build : 0);
}

// The version test comes before the read because an older body that passed validation may end
// before this offset. Callers pick the fallback that stands for an absent field.
uint32_t versioned_u32(const conmon_message_body_t *body, size_t offset, uint16_t first_version,
                       uint32_t fallback)
{
    return version_of(body) >= first_version ? u32_at(body, offset) : fallback;
}

// Modules whose model id alone tells that they have the inferred capability, with the
// lowest format version from which they have it. Senders from 0x0707 say it themselves.
struct InferredModule
{
    // Exactly eight characters with no terminator, so it is compared with memcmp and must not be
    // used as a C string.
    uint8_t model_id[8];
    uint16_t first_version;
};

constexpr InferredModule kInferredModules[] = {
    {{'D', 'M', 'O', 'D', 'U', 'L', '0', '1'}, 0x0604},
    {{'D', 'M', 'O', 'D', 'U', 'L', '0', '2'}, 0x0604},
    {{'D', 'M', 'O', 'D', 'U', 'L', '0', '3'}, 0x0606},
    {{'D', 'M', 'O', 'D', 'U', 'L', '0', '4'}, 0x0700},
    {{'D', 'M', 'O', 'D', 'U', 'L', '0', '5'}, 0x0702},
    {{'D', 'M', 'O', 'D', 'U', 'L', '0', '6'}, 0x0704},
};

} // namespace

// Splits the word as 8, 8 and 16 bits: 0x04010203 gives major 4, minor 1 and build 0x0203, which
// is 515.
conmon_audinate_version_t conmon_audinate_version_unpack(uint32_t packed)
{
    conmon_audinate_version_t version;
    version.major = static_cast<uint8_t>(packed >> 24);
    version.minor = static_cast<uint8_t>((packed >> 16) & 0xFF);
    version.build = static_cast<uint16_t>(packed & 0xFFFF);
    return version;
}

// Inverse of the unpack function: 4, 1 and 515 give 0x04010203 again. A null version gives 0, the
// same word as version 0.0 build 0.
uint32_t conmon_audinate_version_pack(const conmon_audinate_version_t *version)
{
    if (!version)
        return 0;
    return (uint32_t(version->major) << 24) | (uint32_t(version->minor) << 16) | version->build;
}

// ---- sample rate ----

uint16_t conmon_audinate_srate_get_mode(const conmon_message_body_t *body)
{
    // Older bodies have no mode field, so they report 1 without touching bytes 20 and 21.
    return version_of(body) < 0x0501 ? 1 : u16_at(body, kMode);
}

uint32_t conmon_audinate_srate_get_current(const conmon_message_body_t *body)
{
    return u32_at(body, kCurrent);
}

uint32_t conmon_audinate_srate_get_new(const conmon_message_body_t *body)
{
    return u32_at(body, kNew);
}

uint16_t conmon_audinate_srate_get_available_count(const conmon_message_body_t *body)
{
    return array_count(body);
}

uint32_t conmon_audinate_srate_get_available(const conmon_message_body_t *body, uint16_t index, size_t body_length)
{
    return array_value(body, index, body_length);
}

size_t conmon_audinate_srate_status_get_size(const conmon_message_body_t *body)
{
    return array_status_size(body);
}

aud_error_t conmon_audinate_init_srate_status(conmon_message_body_t *body, uint16_t mode, uint32_t current,
                                              uint32_t new_rate, uint16_t count, const uint32_t *rates)
{
    return init_array_status(body, CONMON_AUDINATE_MESSAGE_TYPE_SRATE_STATUS, kSrateArray, mode, current, new_rate,
                             count, rates);
}

// Requires 20 bytes before 0x0501 and 22 from then on, plus whatever range the array claims.
aud_error_t conmon_audinate_srate_status_validate(const conmon_message_body_t *body, size_t body_length)
{
    return validate_array_status(body, body_length, kSrateFields);
}

void conmon_audinate_init_srate_control(conmon_message_body_t *body, uint32_t congestion_delay)
{
    init_value_control(body, CONMON_AUDINATE_MESSAGE_TYPE_SRATE_CONTROL, congestion_delay, true);
}

void conmon_audinate_srate_control_set_rate(conmon_message_body_t *body, uint32_t rate)
{
    // A zero rate is ignored: neither value nor mask changes, so a rate set earlier stays in
    // force.
    if (rate != 0)
        set_control_value(body, CONMON_AUDINATE_SRATE_CONTROL_RATE, rate);
}

size_t conmon_audinate_srate_control_get_size(const conmon_message_body_t *)
{
    return CONMON_AUDINATE_SRATE_CONTROL_SIZE;
}

// ---- encoding ----

uint16_t conmon_audinate_enc_get_mode(const conmon_message_body_t *body)
{
    // Encoding status has the same layout as sample-rate status, so these getters forward to
    // those, including the fallback for bodies before 0x0501.
    return conmon_audinate_srate_get_mode(body);
}

uint32_t conmon_audinate_enc_get_current(const conmon_message_body_t *body)
{
    return conmon_audinate_srate_get_current(body);
}

uint32_t conmon_audinate_enc_get_new(const conmon_message_body_t *body)
{
    return conmon_audinate_srate_get_new(body);
}

uint16_t conmon_audinate_enc_get_available_count(const conmon_message_body_t *body)
{
    return array_count(body);
}

uint32_t conmon_audinate_enc_get_available(const conmon_message_body_t *body, uint16_t index, size_t body_length)
{
    return array_value(body, index, body_length);
}

size_t conmon_audinate_enc_status_get_size(const conmon_message_body_t *body)
{
    return array_status_size(body);
}

aud_error_t conmon_audinate_init_enc_status(conmon_message_body_t *body, uint16_t mode, uint32_t current,
                                            uint32_t new_encoding, uint16_t count, const uint32_t *encodings)
{
    return init_array_status(body, CONMON_AUDINATE_MESSAGE_TYPE_ENC_STATUS, kSrateArray, mode, current, new_encoding,
                             count, encodings);
}

// Uses the sample-rate field table, so a layout change there affects both kinds of status.
aud_error_t conmon_audinate_enc_status_validate(const conmon_message_body_t *body, size_t body_length)
{
    return validate_array_status(body, body_length, kSrateFields);
}

void conmon_audinate_init_enc_control(conmon_message_body_t *body, uint32_t congestion_delay)
{
    // Leaves the value field unwritten; with a zero mask it does not count until an encoding is
    // set.
    init_value_control(body, CONMON_AUDINATE_MESSAGE_TYPE_ENC_CONTROL, congestion_delay, false);
}

void conmon_audinate_enc_control_set_encoding(conmon_message_body_t *body, uint32_t encoding)
{
    if (encoding != 0)
        set_control_value(body, CONMON_AUDINATE_ENC_CONTROL_ENCODING, encoding);
}

size_t conmon_audinate_enc_control_get_size(const conmon_message_body_t *)
{
    // Mask and value sit at the same offsets as in the sample-rate control, so both share one
    // size.
    return CONMON_AUDINATE_SRATE_CONTROL_SIZE;
}

// ---- sample-rate pull-up ----

uint16_t conmon_audinate_srate_pullup_get_mode(const conmon_message_body_t *body)
{
    return u16_at(body, kMode);
}

uint32_t conmon_audinate_srate_pullup_get_current(const conmon_message_body_t *body)
{
    return u32_at(body, kCurrent);
}

uint32_t conmon_audinate_srate_pullup_get_new(const conmon_message_body_t *body)
{
    return u32_at(body, kNew);
}

uint32_t conmon_audinate_srate_pullup_get_flags_known(const conmon_message_body_t *body)
{
    // Before 0x070F these bytes may be missing or already belong to the array, so the getter
    // reports 0.
    return versioned_u32(body, kPullupFlagsKnown, 0x070F, 0);
}

uint32_t conmon_audinate_srate_pullup_get_flags(const conmon_message_body_t *body)
{
    return versioned_u32(body, kPullupFlags, 0x070F, 0);
}

aud_bool_t conmon_audinate_srate_pullup_has_subdomain(const conmon_message_body_t *body)
{
    return version_of(body) >= 0x0711;
}

const char *conmon_audinate_srate_pullup_get_subdomain(const conmon_message_body_t *body)
{
    // Null covers three cases: a format without the field, an empty name and a name without
    // terminator. Callers that need to tell the first case apart ask has_subdomain.
    if (!conmon_audinate_srate_pullup_has_subdomain(body))
        return nullptr;
    return field_text(body, kPullupSubdomain, CONMON_AUDINATE_SUBDOMAIN_NAME_LENGTH);
}

uint16_t conmon_audinate_srate_pullup_get_available_count(const conmon_message_body_t *body)
{
    return array_count(body);
}

uint32_t conmon_audinate_srate_pullup_get_available(const conmon_message_body_t *body, uint16_t index,
                                                    size_t body_length)
{
    return array_value(body, index, body_length);
}

size_t conmon_audinate_srate_pullup_status_get_size(const conmon_message_body_t *body)
{
    return array_status_size(body);
}

aud_error_t conmon_audinate_init_srate_pullup_status(conmon_message_body_t *body, uint16_t mode, uint32_t current,
                                                     uint32_t new_pullup, uint16_t count, const uint32_t *pullups)
{
    const aud_error_t result = init_array_status(body, CONMON_AUDINATE_MESSAGE_TYPE_SRATE_PULLUP_STATUS,
                                                 kPullupArray, mode, current, new_pullup, count, pullups);
    if (result != AUD_SUCCESS)
        return result;
    // Must follow init_array_status, which clears this area. A later set_flags call replaces the
    // flags word alone and leaves the known word at 1.
    aud_put_u32_be(body->data + kPullupFlagsKnown, 1);
    aud_put_u32_be(body->data + kPullupFlags, 0);
    return AUD_SUCCESS;
}

void conmon_audinate_srate_pullup_status_set_flags(conmon_message_body_t *body, uint32_t flags)
{
    aud_put_u32_be(body->data + kPullupFlags, flags);
}

void conmon_audinate_srate_pullup_status_set_subdomain(conmon_message_body_t *body, const char *name)
{
    // The version comes from the body, so the init function has to run first. For an older format
    // the call does nothing and reports nothing.
    if (version_of(body) < 0x0711)
        return;
    conmon_detail::put_text_field(body->data + kPullupSubdomain, CONMON_AUDINATE_SUBDOMAIN_NAME_LENGTH, name);
}

// From 0x0711 the body must have 48 bytes even without values, since the subdomain field ends
// there.
aud_error_t conmon_audinate_srate_pullup_status_validate(const conmon_message_body_t *body, size_t body_length)
{
    return validate_array_status(body, body_length, kPullupFields);
}

void conmon_audinate_init_srate_pullup_control(conmon_message_body_t *body, uint32_t congestion_delay)
{
    init_value_control(body, CONMON_AUDINATE_MESSAGE_TYPE_SRATE_PULLUP_CONTROL, congestion_delay, true);
    // One zero byte at the start is enough to make the subdomain an empty string.
    body->data[kControlSubdomain] = 0;
}

void conmon_audinate_srate_pullup_control_set_rate(conmon_message_body_t *body, uint32_t pullup)
{
    // Unlike the sample-rate and encoding setters this one accepts 0: it stores the value and
    // raises the mask bit, so a pull-up of 0 can be requested explicitly.
    set_control_value(body, CONMON_AUDINATE_SRATE_PULLUP_CONTROL_RATE, pullup);
}

void conmon_audinate_srate_pullup_control_set_subdomain(conmon_message_body_t *body, const char *name)
{
    if (version_of(body) < 0x0711)
        return;
    conmon_detail::put_text_field(body->data + kControlSubdomain, CONMON_AUDINATE_SUBDOMAIN_NAME_LENGTH, name);
    // The existing mask is read back and extended, so the rate and the subdomain can be set in
    // either order.
    aud_put_u32_be(body->data + kControlMask,
                   u32_at(body, kControlMask) | CONMON_AUDINATE_SRATE_PULLUP_CONTROL_SUBDOMAIN);
}

size_t conmon_audinate_srate_pullup_control_get_size(const conmon_message_body_t *)
{
    return CONMON_AUDINATE_SRATE_PULLUP_CONTROL_SIZE;
}

// ---- manufacturer versions ----

const uint8_t *conmon_audinate_manf_versions_status_get_manufacturer(const conmon_message_body_t *body)
{
    // Points at eight raw bytes inside the body, not at a terminated string; the model and serial
    // id getters do the same.
    return body->data + kManfManufacturer;
}

const uint8_t *conmon_audinate_manf_versions_status_get_model_id(const conmon_message_body_t *body)
{
    return body->data + kManfModelId;
}

const uint8_t *conmon_audinate_manf_versions_status_get_serial_id(const conmon_message_body_t *body)
{
    return body->data + kManfSerialId;
}

const char *conmon_audinate_manf_versions_status_get_manufacturer_name(const conmon_message_body_t *body)
{
    // The names start at byte 52, while an older body may end at 44, so the version must be tested
    // before the field is searched.
    if (version_of(body) < 0x0701)
        return nullptr;
    return field_text(body, kManfManufacturerName, kManfNameLength);
}

const char *conmon_audinate_manf_versions_status_get_model_name(const conmon_message_body_t *body)
{
    if (version_of(body) < 0x0701)
        return nullptr;
    return field_text(body, kManfModelName, kManfNameLength);
}

uint32_t conmon_audinate_manf_versions_status_get_model_version(const conmon_message_body_t *body)
{
    return versioned_u32(body, kManfModelVersion, 0x0704, 0);
}

const char *conmon_audinate_manf_versions_status_get_model_version_string(const conmon_message_body_t *body)
{
    if (version_of(body) < 0x0712)
        return nullptr;
    // Empty is a valid answer here; only a text without terminator is refused.
    const uint8_t *field = body->data + kManfModelVersionString;
    // Thus a null result means an older format or a broken field, whereas an empty string means
    // the sender gave no text.
    if (conmon_detail::field_strlen(field, kManfModelVersionStringLength) == kManfModelVersionStringLength)
        return nullptr;
    return reinterpret_cast<const char *>(field);
}

uint32_t conmon_audinate_manf_versions_status_get_software_version(const conmon_message_body_t *body)
{
    return u32_at(body, kManfSoftwareVersion);
}

uint32_t conmon_audinate_manf_versions_status_get_firmware_version(const conmon_message_body_t *body)
{
    return u32_at(body, kManfFirmwareVersion);
}

void conmon_audinate_manf_versions_status_get_software_version_build(const conmon_message_body_t *body,
                                                                     conmon_audinate_version_t *version,
                                                                     uint32_t *build)
{
    get_version_build(body, kManfSoftwareVersion, kManfSoftwareBuild, version, build);
}

void conmon_audinate_manf_versions_status_get_firmware_version_build(const conmon_message_body_t *body,
                                                                     conmon_audinate_version_t *version,
                                                                     uint32_t *build)
{
    get_version_build(body, kManfFirmwareVersion, kManfFirmwareBuild, version, build);
}

uint32_t conmon_audinate_manf_versions_status_get_capabilities(const conmon_message_body_t *body)
{
    return versioned_u32(body, kManfCapabilities, 0x0606, 0);
}

void conmon_audinate_manf_versions_status_init(conmon_message_body_t *body)
{
    // Clears the whole body before the head is written, so fields whose setters are not called
    // read as 0 or as empty text. Calling this after the setters would discard their values.
    memset(body->data, 0, CONMON_AUDINATE_MANF_VERSIONS_STATUS_SIZE);
    write_head(body, CONMON_AUDINATE_MESSAGE_TYPE_MANF_VERSIONS_STATUS, 0);
}

void conmon_audinate_manf_versions_status_set_manufacturer(conmon_message_body_t *body, const uint8_t *id)
{
    set_id(body, kManfManufacturer, id);
}

void conmon_audinate_manf_versions_status_set_model_id(conmon_message_body_t *body, const uint8_t *id)
{
    set_id(body, kManfModelId, id);
}

void conmon_audinate_manf_versions_status_set_serial_id(conmon_message_body_t *body, const uint8_t *id)
{
    set_id(body, kManfSerialId, id);
}

// The manufacturer setters write without looking at the body's version, while the matching getters
// do test it. A value set in a body of an older format would therefore not be read back.
void conmon_audinate_manf_versions_status_set_manufacturer_name(conmon_message_body_t *body, const char *name)
{
    conmon_detail::put_text_field(body->data + kManfManufacturerName, kManfNameLength, name);
}

void conmon_audinate_manf_versions_status_set_model_name(conmon_message_body_t *body, const char *name)
{
    conmon_detail::put_text_field(body->data + kManfModelName, kManfNameLength, name);
}

void conmon_audinate_manf_versions_status_set_model_version_string(conmon_message_body_t *body, const char *text)
{
    conmon_detail::put_text_field(body->data + kManfModelVersionString, kManfModelVersionStringLength, text);
}

void conmon_audinate_manf_versions_status_set_model_version(conmon_message_body_t *body, uint32_t model_version)
{
    aud_put_u32_be(body->data + kManfModelVersion, model_version);
}

void conmon_audinate_manf_versions_status_set_capabilities(conmon_message_body_t *body, uint32_t capabilities)
{
    aud_put_u32_be(body->data + kManfCapabilities, capabilities);
}

void conmon_audinate_manf_versions_status_set_software_version(conmon_message_body_t *body, uint32_t packed)
{
    aud_put_u32_be(body->data + kManfSoftwareVersion, packed);
    // The packed word says nothing about the separate build, so it is reset; otherwise a build
    // from an earlier call would be paired with the new version.
    aud_put_u32_be(body->data + kManfSoftwareBuild, 0);
}

void conmon_audinate_manf_versions_status_set_firmware_version(conmon_message_body_t *body, uint32_t packed)
{
    aud_put_u32_be(body->data + kManfFirmwareVersion, packed);
    aud_put_u32_be(body->data + kManfFirmwareBuild, 0);
}

void conmon_audinate_manf_versions_status_set_software_version_build(conmon_message_body_t *body,
                                                                     const conmon_audinate_version_t *version,
                                                                     const uint32_t *build)
{
    set_version_build(body, kManfSoftwareVersion, kManfSoftwareBuild, version, build);
}

void conmon_audinate_manf_versions_status_set_firmware_version_build(conmon_message_body_t *body,
                                                                     const conmon_audinate_version_t *version,
                                                                     const uint32_t *build)
{
    set_version_build(body, kManfFirmwareVersion, kManfFirmwareBuild, version, build);
}

size_t conmon_audinate_manf_versions_status_get_size(const conmon_message_body_t *)
{
    // Gives the full size whatever version the body carries, which matches the area cleared by the
    // init function.
    return CONMON_AUDINATE_MANF_VERSIONS_STATUS_SIZE;
}

// The minimum grows with the version: 0x0700 needs 44 bytes, while 0x0701 needs 308 because both
// names were added.
aud_error_t conmon_audinate_manf_versions_status_validate(const conmon_message_body_t *body, size_t body_length)
{
    return validate_fixed(body, body_length, kManfFields);
}

// ---- versions ----

uint32_t conmon_audinate_versions_status_get_dante_software_version(const conmon_message_body_t *body)
{
    return u32_at(body, kVerSoftware);
}

uint32_t conmon_audinate_versions_status_get_dante_firmware_version(const conmon_message_body_t *body)
{
    return u32_at(body, kVerFirmware);
}

uint32_t conmon_audinate_versions_status_get_dante_api_version(const conmon_message_body_t *body)
{
    return u32_at(body, kVerApi);
}

void conmon_audinate_versions_status_get_dante_software_version_build(const conmon_message_body_t *body,
                                                                      conmon_audinate_version_t *version,
                                                                      uint32_t *build)
{
    get_version_build(body, kVerSoftware, kVerSoftwareBuild, version, build);
}

void conmon_audinate_versions_status_get_dante_firmware_version_build(const conmon_message_body_t *body,
                                                                      conmon_audinate_version_t *version,
                                                                      uint32_t *build)
{
    get_version_build(body, kVerFirmware, kVerFirmwareBuild, version, build);
}

uint32_t conmon_audinate_versions_status_get_capability_flags(const conmon_message_body_t *body)
{
    return versioned_u32(body, kVerCapabilities, 0x0200, 0);
}

uint32_t conmon_audinate_versions_status_get_preferred_link_speed(const conmon_message_body_t *body)
{
    return versioned_u32(body, kVerLinkSpeed, 0x0200, 0);
}

uint32_t conmon_audinate_versions_status_get_device_status(const conmon_message_body_t *body)
{
    return versioned_u32(body, kVerDeviceStatus, 0x0704, 0);
}

uint32_t conmon_audinate_versions_status_get_uboot_version(const conmon_message_body_t *body)
{
    return versioned_u32(body, kVerUboot, 0x0704, 0);
}

uint32_t conmon_audinate_versions_status_get_clock_protocols(const conmon_message_body_t *body)
{
    // Older bodies report 1 here, not 0 as the other optional words do.
    return versioned_u32(body, kVerClockProtocols, 0x0707, 1);
}

uint16_t conmon_audinate_versions_status_get_upgrade_version(const conmon_message_body_t *body)
{
    // Read separately from versioned_u32 because the field has 16 bits; a 32-bit read at 58 would
    // take in half of the read-only capabilities.
    return version_of(body) >= 0x0709 ? u16_at(body, kVerUpgrade) : 0;
}

uint32_t conmon_audinate_versions_status_get_readonly_capability_flags(const conmon_message_body_t *body)
{
    return versioned_u32(body, kVerReadonlyCapabilities, 0x070A, 0);
}

uint32_t conmon_audinate_versions_status_get_guppy_monitoring_flags(const conmon_message_body_t *body)
{
    return versioned_u32(body, kVerGuppy, 0x0717, 0);
}

uint32_t conmon_audinate_versions_status_get_capability1_flags(const conmon_message_body_t *body)
{
    return versioned_u32(body, kVerCapability1, 0x071E, 0);
}

const uint8_t *conmon_audinate_versions_status_get_dante_model_id(const conmon_message_body_t *body)
{
    return body->data + kVerModelId;
}

const char *conmon_audinate_versions_status_get_dante_model_name(const conmon_message_body_t *body)
{
    if (version_of(body) < 0x070C)
        return nullptr;
    return field_text(body, kVerModelName, kVerModelNameLength);
}

void conmon_audinate_versions_status_set_dante_model_name(conmon_message_body_t *body, const char *name)
{
    // A null name leaves the current field as it is rather than clearing it.
    if (!name || version_of(body) < 0x070C)
        return;
    conmon_detail::put_text_field(body->data + kVerModelName, kVerModelNameLength, name);
}

// Combines the flags a body states with one that is deduced from its model id. The body is not
// changed; the extra bit exists in the result alone.
uint32_t conmon_audinate_versions_status_infer_all_capability_flags(const conmon_message_body_t *body)
{
    const uint32_t flags = conmon_audinate_versions_status_get_capability_flags(body);
    const uint16_t version = version_of(body);
    // From this version on the stated flags are final, so the table matters just for versions from
    // an entry's first_version up to 0x0706.
    if (version >= 0x0707)
        return flags;
    for (const InferredModule &module : kInferredModules) {
        // Both conditions must hold: a body with the id ending in 03 gains the bit at 0x0606 but
        // not at 0x0605. An id that matches no entry falls through to the stated flags.
        if (memcmp(module.model_id, body->data + kVerModelId, sizeof module.model_id) == 0
            && version >= module.first_version)
            return flags | CONMON_AUDINATE_CAPABILITY_INFERRED;
    }
    return flags;
}

// Sample minimums are 28 bytes before 0x0200, 56 at 0x0707, 192 at 0x070C and 200 from 0x071E.
// Passing this check is what lets the getters above read without a length.
aud_error_t conmon_audinate_versions_status_validate(const conmon_message_body_t *body, size_t body_length)
{
    return validate_fixed(body, body_length, kVersionsFields);
}
