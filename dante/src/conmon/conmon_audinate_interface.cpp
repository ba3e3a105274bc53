/*
 * Checks, reads and builds three kinds of message body that start with the same head: interface
 * status, interface control and interface statistics. Most numbers are stored big-endian, while
 * addresses and string offsets are copied byte for byte. Readers that take a length check
 * positions against it and fall back to zero or null; readers without one need a body that has
 * already been validated. Building starts with an init call, because later setters read back the
 * version, counts and offsets already in the body. Names come last, since their setters need the
 * record to exist and store the offset of the allocated string in it.
 */
#include "conmon_audinate_interface.h"

#include "conmon_audinate.h"
#include "conmon_bytes.h"

#include <cstring>

using conmon_detail::fits;

namespace {

// Interface status.
constexpr size_t kNumInterfaces = 8;
// Read only from version 0x0201 on; for older bodies the validator does not even require these
// bytes to be present.
constexpr size_t kMode = 10;
// The records start here and the descriptor follows the last one, so the descriptor has no fixed
// offset and moves with the interface count.
constexpr size_t kRecords = 12;
constexpr size_t kDescriptorSize = 8;
// The three descriptor offsets count from the start of the descriptor, not from the start of the
// body.
constexpr size_t kDescRecordSize = 0;
constexpr size_t kDescOffset = 2;
constexpr size_t kDescStatusFlags = 4;
// The reboot offsets count from the start of one reboot record.
constexpr size_t kRebootFlags = 0;
constexpr size_t kRebootAddress = 4;
constexpr size_t kRebootNetmask = 8;
constexpr size_t kRebootDns = 12;
constexpr size_t kRebootGateway = 16;
// Both domain fields hold a 16-bit body offset of a string, not the text itself; 0 means no name.
constexpr size_t kRebootDomain = 20;
constexpr size_t kRebootNextDomain = 22;

// Interface control.
constexpr size_t kCtlCount = 8;
constexpr size_t kCtlRecordSize = 9;
constexpr size_t kCtlOptions = 10;
// A single byte, so the first record can start no later than offset 255; 0 means the body carries
// no records.
constexpr size_t kCtlFirstRecord = 11;
// This mask and these flags apply to the whole message; kRecMask and kRecFlags are their
// counterparts inside one record.
constexpr size_t kCtlMask = 12;
constexpr size_t kCtlFlags = 14;
// Setters put their record here, but readers follow the byte at kCtlFirstRecord and accept another
// start.
constexpr size_t kCtlRecord = 16;
constexpr size_t kRecIndex = 0;
constexpr size_t kRecFlags = 2;
constexpr size_t kRecAddress = 4;
constexpr size_t kRecNetmask = 8;
constexpr size_t kRecDns = 12;
constexpr size_t kRecGateway = 16;
constexpr size_t kRecMask = 20;
constexpr size_t kRecDomain = 24;

// Interface statistics.
constexpr size_t kStatsOldRecords = 12;
// In the newer layout one 16-bit offset per interface starts here, each leading to that
// interface's port list.
constexpr size_t kStatsListOffsets = 10;
// Counts from the start of the data block, whose first two bytes are its size.
constexpr size_t kStatsBlockCapabilities = 16;
// Up to this version the statistics are a plain array of records at kStatsOldRecords; later
// versions go through the offset lists.
constexpr uint16_t kStatsOldLayoutLast = 0x0200;

// A body record holds no more than the largest body, whatever length a caller claims.
size_t bounded(size_t body_length)
{
    // Readers check against this capped value, so an overstated length cannot move a read past the
    // largest body.
    const size_t limit = CONMON_MESSAGE_MAX_BODY_SIZE;
    return body_length < limit ? body_length : limit;
}

uint16_t version_of(const conmon_message_body_t *body)
{
    return conmon_audinate_message_get_version(body);
}

// Readers that take the received length read the head's version only when it arrived.
bool has_head(const conmon_message_body_t *body, size_t body_length)
{
    // The null test must come first, and callers must call this before version_of, which takes no
    // length.
    return body && body_length >= CONMON_AUDINATE_HEAD_SIZE;
}

uint16_t u16_at(const conmon_message_body_t *body, size_t offset)
{
    // There is no bounds check here; the caller must already know that both bytes lie inside the
    // body.
    return aud_get_u16_be(body->data + offset);
}

// Words kept as they travel (addresses in network order).
uint32_t raw_u32(const uint8_t *p)
{
    uint32_t value;
    // Copying avoids an unaligned access and keeps the byte order: bytes 01 02 03 04 become
    // 0x04030201 on a little-endian host, and put_raw_u32 writes the same four bytes back.
    memcpy(&value, p, sizeof value);
    return value;
}

uint16_t raw_u16(const uint8_t *p)
{
    // Used for string offsets. The writers store them with memcpy exactly as
    // offset_allocate_string returned them, so reading them with the big-endian helper would swap
    // them on a little-endian host.
    uint16_t value;
    memcpy(&value, p, sizeof value);
    return value;
}

void put_raw_u32(uint8_t *p, uint32_t value)
{
    memcpy(p, &value, sizeof value);
}

// Number of interfaces of a status body, or 0 when the count itself was not received.
uint16_t count_of(const conmon_message_body_t *body, size_t length)
{
    // Returning 0 for a short body makes every index test built on this count fail, so callers
    // need no separate error path.
    return fits(kNumInterfaces, 2, length) ? u16_at(body, kNumInterfaces) : 0;
}

size_t descriptor_at(uint16_t count)
{
    // With no interfaces the descriptor sits directly at offset 12. The count is widened before
    // the multiplication so that the product is computed as size_t.
    return kRecords + size_t(count) * CONMON_AUDINATE_INTERFACE_RECORD_SIZE;
}

// Position of an interface record inside the body's record array, or -1.
long record_position(const conmon_audinate_interface *record, const conmon_message_body_t *body, size_t length)
{
    // The reboot getters receive only a record pointer, so the index is recovered from its
    // address. The record must therefore point into this very body; a copy held elsewhere yields
    // -1.
    if (!record || !body)
        return -1;
    // Comparing integers instead of pointers makes it well defined to test a pointer that does not
    // belong to the body.
    const uintptr_t first = reinterpret_cast<uintptr_t>(body->data + kRecords);
    const uintptr_t at = reinterpret_cast<uintptr_t>(record);
    // The order matters: the subtraction is unsigned and would wrap if the address were below the
    // first record. A remainder means the pointer is not at the start of a record.
    if (at < first || (at - first) % CONMON_AUDINATE_INTERFACE_RECORD_SIZE != 0)
        return -1;
    const uintptr_t k = (at - first) / CONMON_AUDINATE_INTERFACE_RECORD_SIZE;
    if (k >= count_of(body, length))
        return -1;
    return static_cast<long>(k);
}

// The reboot configuration record of an interface record, or null.
const uint8_t *reboot_record(const conmon_audinate_interface *record, const conmon_message_body_t *body,
                             size_t body_length)
{
    // Goes from record address to index, from the interface count to the descriptor, and from the
    // descriptor's size and offset to the reboot record with the same index.
    const size_t length = bounded(body_length);
    const long k = record_position(record, body, length);
    if (k < 0)
        return nullptr;
    const size_t descriptor = descriptor_at(count_of(body, length));
    if (!fits(descriptor, kDescriptorSize, length))
        return nullptr;
    const uint16_t size = u16_at(body, descriptor + kDescRecordSize);
    const uint16_t offset = u16_at(body, descriptor + kDescOffset);
    // A zero size or offset means the sender supplied no reboot section.
    if (size == 0 || offset == 0)
        return nullptr;
    // The step is the size given in the message, not the local constant, so longer records can be
    // walked too. With offset 100, size 32 and index 2 the record starts at 164, and its 24 known
    // bytes need a length of at least 188.
    const uint64_t position = offset + uint64_t(k) * size;
    if (!fits(position, CONMON_AUDINATE_REBOOT_RECORD_SIZE, length))
        return nullptr;
    return body->data + position;
}

// Writer side: reboot record index through the descriptor's offset with a step of 24.
uint8_t *writer_reboot_record(conmon_message_body_t *body, uint16_t index)
{
    // Relies on the count and offset stored by the status init call and does not accept a null
    // body. The limit is the largest body, since a body under construction has no received length.
    const uint16_t count = u16_at(body, kNumInterfaces);
    const size_t descriptor = descriptor_at(count);
    if (index >= count || !fits(descriptor, kDescriptorSize, CONMON_MESSAGE_MAX_BODY_SIZE))
        return nullptr;
    // The fixed step matches the record size that the init call writes into the descriptor. With
    // offset 60, index 1 gives 84.
    const uint64_t position =
        u16_at(body, descriptor + kDescOffset) + uint64_t(index) * CONMON_AUDINATE_REBOOT_RECORD_SIZE;
    if (u16_at(body, descriptor + kDescOffset) == 0
        || !fits(position, CONMON_AUDINATE_REBOOT_RECORD_SIZE, CONMON_MESSAGE_MAX_BODY_SIZE))
        return nullptr;
    return body->data + position;
}

// An in-body string offset that is absent (0) or names a terminated string in the body.
bool string_present(const conmon_message_body_t *body, size_t body_length, uint16_t offset)
{
    // Offset 0 is accepted without looking for a string; any other offset must resolve to one
    // within body_length.
    const char *text = nullptr;
    return offset == 0 || offset_to_string(body, body_length, offset, &text) == AUD_SUCCESS;
}

const char *reboot_string(const conmon_audinate_interface *record, const conmon_message_body_t *body,
                          size_t body_length, size_t field)
{
    // Records before version 0x070B are not read for names; the head check makes the version
    // readable first.
    if (!has_head(body, body_length) || version_of(body) < 0x070B)
        return nullptr;
    const uint8_t *reboot = reboot_record(record, body, body_length);
    if (!reboot)
        return nullptr;
    const char *text = nullptr;
    if (offset_to_string(body, body_length, raw_u16(reboot + field), &text) != AUD_SUCCESS)
        return nullptr;
    return text;
}

aud_error_t place_reboot_string(conmon_message_body_t *body, conmon_message_size_info_t *cursor, uint16_t index,
                                const char *name, size_t field, bool only_when_configured)
{
    if (!body)
        return AUD_ERR_INVALIDPARAMETER;
    // The version is tested before the name, so an old body reports a version error even when
    // there is no name to store.
    if (version_of(body) < 0x070B)
        return AUD_ERR_VERSION;
    // A null name means there is nothing to store; it succeeds without checking the index and
    // leaves an existing offset alone.
    if (!name)
        return AUD_SUCCESS;
    uint8_t *reboot = writer_reboot_record(body, index);
    if (!reboot)
        return AUD_ERR_INVALIDPARAMETER;
    // Tested before the allocation, so a refused call takes no string space in the body.
    if (only_when_configured && !(aud_get_u16_be(reboot + kRebootFlags) & CONMON_AUDINATE_REBOOT_FLAG_CONFIGURED))
        return AUD_ERR_INVALIDSTATE;
    uint16_t offset = 0;
    const aud_error_t result = offset_allocate_string(body, cursor, name, &offset);
    // The record is changed only after the string has been placed, so a failed allocation leaves
    // the previous offset intact. The raw copy is the counterpart of raw_u16.
    if (result == AUD_SUCCESS)
        memcpy(reboot + field, &offset, sizeof offset);
    return result;
}

// Interface control: the one record a setter leaves in the body, cleared.
uint8_t *control_record(conmon_message_body_t *body, uint16_t interface_index)
{
    // Each call starts over with exactly one record, so a second setter on the same body replaces
    // the change made by the first, even for another interface.
    body->data[kCtlCount] = 1;
    body->data[kCtlRecordSize] = CONMON_AUDINATE_INTERFACE_RECORD_SIZE;
    body->data[kCtlFirstRecord] = kCtlRecord;
    uint8_t *record = body->data + kCtlRecord;
    // Clearing also resets the string offset, so a domain name has to be set after the setter that
    // created the record.
    memset(record, 0, CONMON_AUDINATE_INTERFACE_RECORD_SIZE);
    // The interface number travels inside the record; the record's own position in the body is
    // always 0 here.
    aud_put_u16_be(record + kRecIndex, interface_index);
    return record;
}

void set_record_change(uint8_t *record, uint16_t mask, uint16_t flags)
{
    // The mask names the setting being changed and the flags give its new value, so a masked bit
    // with a zero flag is an explicit change to zero.
    aud_put_u16_be(record + kRecMask, mask);
    aud_put_u16_be(record + kRecFlags, flags);
}

// Interface control record index as the body describes it, or null when it is absent
// or lies past the length.
template <typename Body, typename Byte>
Byte *find_control_record(Body *body, uint16_t index, size_t length)
{
    // Bytes 8 to 11 are read below, so at least 12 bytes must be present. The template lets one
    // lookup serve both const and writable bodies.
    if (length < kCtlMask)
        return nullptr;
    const uint8_t count = body->data[kCtlCount];
    const uint8_t size = body->data[kCtlRecordSize];
    const uint8_t first = body->data[kCtlFirstRecord];
    if (first == 0 || index >= count)
        return nullptr;
    // Start and step come from the body: first 16, size 32 and index 2 give 80. The whole local
    // record size must fit there, whatever step the body announces.
    const uint64_t position = first + uint64_t(index) * size;
    if (!fits(position, CONMON_AUDINATE_INTERFACE_RECORD_SIZE, length))
        return nullptr;
    return body->data + position;
}

// Interface statistics, from format version 0x0201: the port list of interface index.
bool port_list(const conmon_message_body_t *body, uint16_t index, size_t length, uint16_t *list, uint16_t *count)
{
    // Finds the list in two steps: the interface's offset word, then the list that starts with its
    // port count. For index 3 the offset word is at 10 + 6 = 16.
    if (index >= count_of(body, length))
        return false;
    const size_t at = kStatsListOffsets + 2 * size_t(index);
    if (!fits(at, 2, length))
        return false;
    const uint16_t offset = u16_at(body, at);
    // Only the count word is checked here; the port offsets behind it must be checked by whoever
    // reads them.
    if (offset == 0 || !fits(offset, 2, length))
        return false;
    *list = offset;
    *count = u16_at(body, offset);
    return true;
}

const conmon_audinate_ifstats *stats_record_at(const conmon_message_body_t *body, uint64_t position, size_t length)
{
    // Position 0 marks a port without a record. It has to be caught here, as it would otherwise
    // point at the message head.
    if (position == 0 || !fits(position, CONMON_AUDINATE_IFSTATS_RECORD_SIZE, length))
        return nullptr;
    return reinterpret_cast<const conmon_audinate_ifstats *>(body->data + position);
}

} // namespace

// ---- interface status ----

aud_error_t conmon_audinate_interface_status_validate(const conmon_message_body_t *body, size_t body_length)
{
    // Checks run from the head outwards, each one making the fields used by the next readable:
    // count, records, descriptor, reboot records, then the names.
    const aud_error_t result = conmon_audinate_head_validate(body, body_length);
    if (result != AUD_SUCCESS)
        return result;
    const uint16_t version = version_of(body);
    // The count ends at byte 10, which is enough for versions before 0x0201; from then on the mode
    // word must be there as well.
    if (body_length < kMode || (version >= 0x0201 && body_length < kRecords))
        return AUD_ERR_INVALIDDATA;
    const uint16_t count = u16_at(body, kNumInterfaces);
    // The array is checked only for a non-zero count, because an old body without interfaces may
    // end at byte 10, before the records would start.
    if (count && !fits(kRecords, uint64_t(count) * CONMON_AUDINATE_INTERFACE_RECORD_SIZE, body_length))
        return AUD_ERR_INVALIDDATA;
    const size_t descriptor = descriptor_at(count);
    // Before version 0x0602 a body may end after its interface records; from that version on the
    // descriptor is mandatory.
    if (!fits(descriptor, kDescriptorSize, body_length))
        return version >= 0x0602 ? AUD_ERR_INVALIDDATA : AUD_SUCCESS;
    const uint16_t size = u16_at(body, descriptor + kDescRecordSize);
    const uint16_t offset = u16_at(body, descriptor + kDescOffset);
    if (!count || !size || !offset)
        return AUD_SUCCESS;
    // Checking the last record covers the others, which start no later. With offset 100, size 24
    // and three interfaces, the last starts at 148 and the body needs 172 bytes. The 64-bit
    // product avoids int overflow for large counts and sizes.
    if (!fits(offset + uint64_t(count - 1) * size, CONMON_AUDINATE_REBOOT_RECORD_SIZE, body_length))
        return AUD_ERR_INVALIDDATA;
    if (version < 0x070B)
        return AUD_SUCCESS;
    // Domain names the reboot records point at lie, terminated, inside the body.
    for (uint16_t k = 0; k < count; ++k) {
        // No further bounds check is needed, since the last record was found to fit above.
        const uint8_t *reboot = body->data + offset + size_t(k) * size;
        if (!string_present(body, body_length, raw_u16(reboot + kRebootDomain))
            || !string_present(body, body_length, raw_u16(reboot + kRebootNextDomain)))
            return AUD_ERR_INVALIDDATA;
    }
    return AUD_SUCCESS;
}

// Takes no length and does not accept null, so the body must have been validated first.
uint16_t conmon_audinate_interface_status_num_interfaces(const conmon_message_body_t *body)
{
    return u16_at(body, kNumInterfaces);
}

uint16_t conmon_audinate_interface_status_get_mode(const conmon_message_body_t *body)
{
    // Older bodies need not contain the mode word, so they report 0 without reading it.
    return version_of(body) >= 0x0201 ? u16_at(body, kMode) : 0;
}

uint16_t conmon_audinate_interface_status_get_flags(const conmon_message_body_t *body, size_t body_length)
{
    const size_t length = bounded(body_length);
    if (!has_head(body, length) || version_of(body) < 0x0602)
        return 0;
    // If the count was not received this yields offset 12, which then fails the fits test for such
    // a short body.
    const size_t descriptor = descriptor_at(count_of(body, length));
    return fits(descriptor, kDescriptorSize, length) ? u16_at(body, descriptor + kDescStatusFlags) : 0;
}

const conmon_audinate_interface *conmon_audinate_interface_status_interface_at_index(
    const conmon_message_body_t *body, uint16_t index, size_t body_length)
{
    if (!body)
        return nullptr;
    // The result points into the body and lives only as long as it does. Pass this same pointer to
    // the reboot and domain name getters, which derive the index from its address.
    const size_t length = bounded(body_length);
    if (index >= count_of(body, length))
        return nullptr;
    const size_t position = kRecords + size_t(index) * CONMON_AUDINATE_INTERFACE_RECORD_SIZE;
    if (!fits(position, CONMON_AUDINATE_INTERFACE_RECORD_SIZE, length))
        return nullptr;
    return reinterpret_cast<const conmon_audinate_interface *>(body->data + position);
}

uint32_t conmon_audinate_interface_get_link_speed(const conmon_audinate_interface *record)
{
    // Like the getters below, accepts null and returns zero, so a failed lookup can be passed
    // straight in; test the record itself where zero is a meaningful value.
    return record ? aud_get_u32_be(record->link_speed) : 0;
}

uint16_t conmon_audinate_interface_get_flags(const conmon_audinate_interface *record)
{
    return record ? aud_get_u16_be(record->flags) : 0;
}

const uint8_t *conmon_audinate_interface_get_mac_address(const conmon_audinate_interface *record)
{
    // Points into the record rather than to a copy, so it becomes invalid together with the body.
    return record ? record->mac_address : nullptr;
}

uint32_t conmon_audinate_interface_get_ip_address(const conmon_audinate_interface *record)
{
    // The four address getters return the bytes in network order; convert before doing arithmetic
    // or comparing with host-order values.
    return record ? raw_u32(record->ip_address) : 0;
}

uint32_t conmon_audinate_interface_get_netmask(const conmon_audinate_interface *record)
{
    return record ? raw_u32(record->netmask) : 0;
}

uint32_t conmon_audinate_interface_get_dns_server(const conmon_audinate_interface *record)
{
    return record ? raw_u32(record->dns_server) : 0;
}

uint32_t conmon_audinate_interface_get_gateway(const conmon_audinate_interface *record)
{
    return record ? raw_u32(record->gateway) : 0;
}

aud_bool_t conmon_audinate_interface_is_reboot_configured(const conmon_audinate_interface *record,
                                                          const conmon_message_body_t *body, size_t body_length)
{
    // Bodies before version 0x0600 count as not configured, even if bytes at the descriptor's
    // position could be read as one.
    if (!has_head(body, body_length) || version_of(body) < 0x0600)
        return AUD_FALSE;
    const uint8_t *reboot = reboot_record(record, body, body_length);
    return reboot && (aud_get_u16_be(reboot + kRebootFlags) & CONMON_AUDINATE_REBOOT_FLAG_CONFIGURED);
}

uint16_t conmon_audinate_interface_get_reboot_flags(const conmon_audinate_interface *record,
                                                    const conmon_message_body_t *body, size_t body_length)
{
    const uint8_t *reboot = reboot_record(record, body, body_length);
    // The configured bit is masked out, so 0 can mean either no record or no other flags;
    // conmon_audinate_interface_is_reboot_configured tells whether a configuration is present.
    return reboot ? static_cast<uint16_t>(aud_get_u16_be(reboot + kRebootFlags) & ~CONMON_AUDINATE_REBOOT_FLAG_CONFIGURED)
                  : 0;
}

uint32_t conmon_audinate_interface_get_reboot_ip_address(const conmon_audinate_interface *record,
                                                         const conmon_message_body_t *body, size_t body_length)
{
    const uint8_t *reboot = reboot_record(record, body, body_length);
    // As in the other reboot address getters, 0 stands both for a missing record and for a stored
    // zero, and the configured flag is not consulted.
    return reboot ? raw_u32(reboot + kRebootAddress) : 0;
}

uint32_t conmon_audinate_interface_get_reboot_netmask(const conmon_audinate_interface *record,
                                                      const conmon_message_body_t *body, size_t body_length)
{
    const uint8_t *reboot = reboot_record(record, body, body_length);
    return reboot ? raw_u32(reboot + kRebootNetmask) : 0;
}

uint32_t conmon_audinate_interface_get_reboot_dns_server(const conmon_audinate_interface *record,
                                                         const conmon_message_body_t *body, size_t body_length)
{
    const uint8_t *reboot = reboot_record(record, body, body_length);
    return reboot ? raw_u32(reboot + kRebootDns) : 0;
}

uint32_t conmon_audinate_interface_get_reboot_gateway(const conmon_audinate_interface *record,
                                                      const conmon_message_body_t *body, size_t body_length)
{
    const uint8_t *reboot = reboot_record(record, body, body_length);
    return reboot ? raw_u32(reboot + kRebootGateway) : 0;
}

const char *conmon_audinate_interface_status_get_domain_name(const conmon_audinate_interface *record,
                                                             const conmon_message_body_t *body,
                                                             size_t body_length)
{
    // Returns null for an old version, a missing reboot record or an offset that does not lead to
    // a string.
    return reboot_string(record, body, body_length, kRebootDomain);
}

const char *conmon_audinate_interface_status_get_reboot_domain_name(const conmon_audinate_interface *record,
                                                                    const conmon_message_body_t *body,
                                                                    size_t body_length)
{
    return reboot_string(record, body, body_length, kRebootNextDomain);
}

size_t conmon_audinate_init_interface_status(conmon_message_body_t *body, uint16_t mode, uint16_t status_flags,
                                             const conmon_networks_t *networks)
{
    if (!body)
        return 0;
    uint16_t count = networks ? networks->num_networks : 0;
    // Clamping keeps the loop within the networks considered and bounds the size computed below.
    if (count > CONMON_MAX_NETWORKS)
        count = CONMON_MAX_NETWORKS;
    // The layout is interface records, an 8-byte descriptor, then one 24-byte reboot record per
    // interface; all positions follow from the clamped count.
    const size_t descriptor = descriptor_at(count);
    const size_t reboot = descriptor + kDescriptorSize;
    const size_t size = reboot + size_t(count) * CONMON_AUDINATE_REBOOT_RECORD_SIZE;
    // Must precede the head init, as it wipes the head too. It also leaves every reboot record
    // unconfigured and without names.
    memset(body->data, 0, size);
    conmon_audinate_init_query_message(body, CONMON_AUDINATE_MESSAGE_TYPE_INTERFACE_STATUS, 0);
    aud_put_u16_be(body->data + kNumInterfaces, count);
    aud_put_u16_be(body->data + kMode, count ? mode : 0);
    for (uint16_t i = 0; i < count; ++i) {
        const conmon_network_t &network = networks->networks[i];
        conmon_audinate_interface *record =
            reinterpret_cast<conmon_audinate_interface *>(body->data + kRecords + i * size_t(CONMON_AUDINATE_INTERFACE_RECORD_SIZE));
        // Only the up state and the STATE bit are carried over; other bits in network.flags are
        // dropped. More can be added afterwards with
        // conmon_audinate_interface_status_add_interface_flag.
        uint16_t flags = 0;
        if (network.is_up)
            flags |= CONMON_AUDINATE_INTERFACE_FLAG_UP;
        if (network.flags & CONMON_AUDINATE_INTERFACE_FLAG_STATE)
            flags |= CONMON_AUDINATE_INTERFACE_FLAG_STATE;
        aud_put_u32_be(record->link_speed, network.link_speed);
        aud_put_u16_be(record->flags, flags);
        memcpy(record->mac_address, network.mac_address, sizeof record->mac_address);
        put_raw_u32(record->ip_address, network.ip_address);
        put_raw_u32(record->netmask, network.netmask);
        put_raw_u32(record->dns_server, network.dns_server);
        put_raw_u32(record->gateway, network.gateway);
    }
    // Readers use this size as their step and take offset 0 as no section, so both words are
    // needed for the reboot records to be found.
    aud_put_u16_be(body->data + descriptor + kDescRecordSize, CONMON_AUDINATE_REBOOT_RECORD_SIZE);
    aud_put_u16_be(body->data + descriptor + kDescOffset, static_cast<uint16_t>(reboot));
    aud_put_u16_be(body->data + descriptor + kDescStatusFlags, status_flags);
    // Covers everything up to the end of the last reboot record; names placed later are not
    // included.
    return size;
}

void conmon_audinate_interface_status_add_interface_flag(conmon_message_body_t *body, uint16_t index,
                                                         uint16_t flag)
{
    if (!body || index >= u16_at(body, kNumInterfaces))
        return;
    // The 4 skips the link speed to reach the flags word of the record.
    const size_t at = kRecords + size_t(index) * CONMON_AUDINATE_INTERFACE_RECORD_SIZE + 4;
    if (!fits(at, 2, CONMON_MESSAGE_MAX_BODY_SIZE))
        return;
    // Bits are only ever added; this call cannot clear a flag.
    aud_put_u16_be(body->data + at, static_cast<uint16_t>(aud_get_u16_be(body->data + at) | flag));
}

void conmon_audinate_interface_status_set_reboot_config(conmon_message_body_t *body, uint16_t index,
                                                        uint16_t flags, uint32_t address, uint32_t netmask,
                                                        uint32_t dns_server, uint32_t gateway)
{
    // A null body, an index past the count or a missing descriptor offset makes the call do
    // nothing, without telling the caller.
    uint8_t *reboot = body ? writer_reboot_record(body, index) : nullptr;
    if (!reboot)
        return;
    // The configured bit is set whatever flags the caller passes, which is what later allows a
    // reboot domain name to be stored. The domain offsets in the record are left as they are.
    aud_put_u16_be(reboot + kRebootFlags, static_cast<uint16_t>(flags | CONMON_AUDINATE_REBOOT_FLAG_CONFIGURED));
    put_raw_u32(reboot + kRebootAddress, address);
    put_raw_u32(reboot + kRebootNetmask, netmask);
    put_raw_u32(reboot + kRebootDns, dns_server);
    put_raw_u32(reboot + kRebootGateway, gateway);
}

aud_error_t conmon_audinate_interface_status_set_domain_name(conmon_message_body_t *body,
                                                             conmon_message_size_info_t *cursor, uint16_t index,
                                                             const char *name)
{
    // The current domain name does not depend on the reboot configuration, so the configured flag
    // is not required.
    return place_reboot_string(body, cursor, index, name, kRebootDomain, false);
}

aud_error_t conmon_audinate_interface_status_set_reboot_domain_name(conmon_message_body_t *body,
                                                                    conmon_message_size_info_t *cursor,
                                                                    uint16_t index, const char *name)
{
    // Needs conmon_audinate_interface_status_set_reboot_config first; otherwise the call returns
    // AUD_ERR_INVALIDSTATE.
    return place_reboot_string(body, cursor, index, name, kRebootNextDomain, true);
}

// ---- interface control ----

void conmon_audinate_init_interface_control(conmon_message_body_t *body, uint32_t congestion_delay)
{
    conmon_audinate_init_query_message(body, CONMON_AUDINATE_MESSAGE_TYPE_INTERFACE_CONTROL, congestion_delay);
    // Clears bytes 8 to 15, which hold the counts, options, mask and flags. The zero first-record
    // byte marks the message as having no record until a setter adds one.
    memset(body->data + kCtlCount, 0, kCtlRecord - kCtlCount);
}

void conmon_audinate_interface_control_set_switch_redundancy(conmon_message_body_t *body, aud_bool_t on)
{
    // The message-wide mask and flags are used only from version 0x0602; on an older body the call
    // does nothing.
    if (version_of(body) < 0x0602)
        return;
    // The mask bit is set for both on and off, so that switching off is sent as a change; other
    // bits in mask and flags are kept.
    aud_put_u16_be(body->data + kCtlMask,
                   static_cast<uint16_t>(u16_at(body, kCtlMask) | CONMON_AUDINATE_INTERFACE_CONTROL_SWITCH_REDUNDANCY));
    uint16_t flags = u16_at(body, kCtlFlags);
    flags = on ? static_cast<uint16_t>(flags | CONMON_AUDINATE_INTERFACE_CONTROL_SWITCH_REDUNDANCY)
               : static_cast<uint16_t>(flags & ~CONMON_AUDINATE_INTERFACE_CONTROL_SWITCH_REDUNDANCY);
    aud_put_u16_be(body->data + kCtlFlags, flags);
}

uint16_t conmon_audinate_interface_control_get_mask(const conmon_message_body_t *body)
{
    return version_of(body) >= 0x0602 ? u16_at(body, kCtlMask) : 0;
}

uint16_t conmon_audinate_interface_control_get_flags(const conmon_message_body_t *body)
{
    return version_of(body) >= 0x0602 ? u16_at(body, kCtlFlags) : 0;
}

void conmon_audinate_interface_control_set_link_local_enabled(conmon_message_body_t *body,
                                                              uint16_t interface_index, aud_bool_t enabled)
{
    // The flag is inverted: a set bit means link-local is disabled, so enabling sends the mask
    // with a zero flag.
    set_record_change(control_record(body, interface_index), CONMON_AUDINATE_INTERFACE_CONTROL_LINK_LOCAL,
                      enabled ? 0 : CONMON_AUDINATE_INTERFACE_CONTROL_LINK_LOCAL);
}

void conmon_audinate_interface_control_set_link_local_delayed(conmon_message_body_t *body,
                                                              uint16_t interface_index, aud_bool_t delayed)
{
    // Unlike the enable setters, this flag is direct: a set bit means delayed.
    set_record_change(control_record(body, interface_index), CONMON_AUDINATE_INTERFACE_CONTROL_LINK_LOCAL_DELAY,
                      delayed ? CONMON_AUDINATE_INTERFACE_CONTROL_LINK_LOCAL_DELAY : 0);
}

void conmon_audinate_interface_control_set_dhcp_enabled(conmon_message_body_t *body, uint16_t interface_index,
                                                        aud_bool_t enabled)
{
    // Inverted like link-local: a set bit turns DHCP off.
    set_record_change(control_record(body, interface_index), CONMON_AUDINATE_INTERFACE_CONTROL_DHCP,
                      enabled ? 0 : CONMON_AUDINATE_INTERFACE_CONTROL_DHCP);
}

void conmon_audinate_interface_control_set_interface_address_dynamic(conmon_message_body_t *body,
                                                                     uint16_t interface_index)
{
    // Uses the same mask bit as the static setter; the cleared flag alone selects a dynamic
    // address, and the address fields stay zero.
    set_record_change(control_record(body, interface_index), CONMON_AUDINATE_INTERFACE_CONTROL_ADDRESS, 0);
}

void conmon_audinate_interface_control_set_interface_address_static(conmon_message_body_t *body,
                                                                    uint16_t interface_index, uint32_t address,
                                                                    uint32_t netmask, uint32_t dns_server,
                                                                    uint32_t gateway)
{
    uint8_t *record = control_record(body, interface_index);
    // This is an assignment, so it drops a domain option set earlier; set the domain name after
    // the static address.
    body->data[kCtlOptions] = CONMON_AUDINATE_INTERFACE_CONTROL_OPTIONS_STATIC;
    set_record_change(record, CONMON_AUDINATE_INTERFACE_CONTROL_ADDRESS, CONMON_AUDINATE_INTERFACE_CONTROL_ADDRESS);
    put_raw_u32(record + kRecAddress, address);
    put_raw_u32(record + kRecNetmask, netmask);
    put_raw_u32(record + kRecDns, dns_server);
    put_raw_u32(record + kRecGateway, gateway);
}

aud_error_t conmon_audinate_interface_control_set_interface_domain_name(conmon_message_body_t *body,
                                                                        conmon_message_size_info_t *cursor,
                                                                        uint16_t index, const char *name)
{
    if (!body)
        return AUD_ERR_INVALIDPARAMETER;
    if (version_of(body) < 0x070B)
        return AUD_ERR_VERSION;
    if (!name)
        return AUD_SUCCESS;
    // Here index is the record's position in the body, not the interface number. After one of the
    // setters above only index 0 exists.
    uint8_t *record = find_control_record<conmon_message_body_t, uint8_t>(body, index, CONMON_MESSAGE_MAX_BODY_SIZE);
    if (!record)
        return AUD_ERR_INVALIDPARAMETER;
    // A domain name is accepted only alongside a static address, so
    // conmon_audinate_interface_control_set_interface_address_static has to run first.
    if (!(aud_get_u16_be(record + kRecFlags) & CONMON_AUDINATE_INTERFACE_CONTROL_ADDRESS))
        return AUD_ERR_INVALIDSTATE;
    uint16_t offset = 0;
    const aud_error_t result = offset_allocate_string(body, cursor, name, &offset);
    if (result != AUD_SUCCESS)
        return result;
    memcpy(record + kRecDomain, &offset, sizeof offset);
    // The option is added to the existing ones, and only after the offset is in the record, so a
    // failed allocation never announces a name.
    body->data[kCtlOptions] |= CONMON_AUDINATE_INTERFACE_CONTROL_OPTIONS_DOMAIN;
    return AUD_SUCCESS;
}

const char *conmon_audinate_interface_control_get_interface_domain_name(const conmon_message_body_t *body,
                                                                        uint16_t index, size_t body_length)
{
    // The version is checked because the record's domain field is used only from 0x070B on.
    if (!has_head(body, body_length) || version_of(body) < 0x070B)
        return nullptr;
    const uint8_t *record = find_control_record<const conmon_message_body_t, const uint8_t>(body, index,
                                                                                            bounded(body_length));
    if (!record)
        return nullptr;
    const char *text = nullptr;
    if (offset_to_string(body, body_length, raw_u16(record + kRecDomain), &text) != AUD_SUCCESS)
        return nullptr;
    return text;
}

size_t conmon_audinate_interface_control_get_size(const conmon_message_body_t *body)
{
    // Without a first record the message is just its fixed part, whatever the count and size bytes
    // say.
    if (body->data[kCtlFirstRecord] == 0)
        return CONMON_AUDINATE_INTERFACE_CONTROL_SIZE;
    // For example, one record of 32 bytes starting at 16 gives 48. Strings placed behind the
    // records are not part of this sum.
    return size_t(body->data[kCtlCount]) * body->data[kCtlRecordSize] + body->data[kCtlFirstRecord];
}

aud_error_t conmon_audinate_interface_control_validate(const conmon_message_body_t *body, size_t body_length)
{
    const aud_error_t result = conmon_audinate_head_validate(body, body_length);
    if (result != AUD_SUCCESS)
        return result;
    // The fixed length is tested first because the size calculation reads its bytes without
    // knowing the length.
    if (body_length < CONMON_AUDINATE_INTERFACE_CONTROL_SIZE
        || conmon_audinate_interface_control_get_size(body) > body_length)
        return AUD_ERR_INVALIDDATA;
    const uint8_t count = body->data[kCtlCount];
    if (!count || !body->data[kCtlFirstRecord])
        return AUD_SUCCESS;
    for (uint16_t i = 0; i < count; ++i) {
        // The size test above uses the announced record size, while this lookup requires the full
        // local record size, so a shorter announced size can still fail here.
        const uint8_t *record = find_control_record<const conmon_message_body_t, const uint8_t>(body, i, body_length);
        if (!record)
            return AUD_ERR_INVALIDDATA;
        // Older records are accepted without looking at the domain field; from 0x070B on it must
        // be 0 or lead to a string.
        if (version_of(body) >= 0x070B && !string_present(body, body_length, raw_u16(record + kRecDomain)))
            return AUD_ERR_INVALIDDATA;
    }
    return AUD_SUCCESS;
}

// ---- interface statistics ----

aud_error_t conmon_audinate_ifstats_status_validate(const conmon_message_body_t *body, size_t body_length)
{
    // After the count, the version decides between the flat record array and the offset tables;
    // the two share nothing beyond the count word.
    const aud_error_t result = conmon_audinate_head_validate(body, body_length);
    if (result != AUD_SUCCESS)
        return result;
    if (body_length < kNumInterfaces + 2)
        return AUD_ERR_INVALIDDATA;
    const uint16_t version = version_of(body);
    const uint16_t count = u16_at(body, kNumInterfaces);
    if (version <= kStatsOldLayoutLast) {
        if (body_length < kStatsOldRecords
            || !fits(kStatsOldRecords, uint64_t(count) * CONMON_AUDINATE_IFSTATS_RECORD_SIZE, body_length))
            return AUD_ERR_INVALIDDATA;
        return AUD_SUCCESS;
    }
    // From 0x0713 one more word follows the list offsets and locates the data block. Two
    // interfaces then need 10 + 4 + 2 = 16 bytes.
    const uint64_t offsets_end = kStatsListOffsets + 2 * uint64_t(count) + (version >= 0x0713 ? 2 : 0);
    if (offsets_end > body_length)
        return AUD_ERR_INVALIDDATA;
    if (version >= 0x0713) {
        // The data block holds its own size word and as many bytes as it announces.
        const uint16_t block = u16_at(body, kStatsListOffsets + 2 * size_t(count));
        // Offset 0 means there is no block. The first test makes the size word readable before the
        // second uses it.
        if (block && (!fits(block, 2, body_length) || !fits(block, u16_at(body, block), body_length)))
            return AUD_ERR_INVALIDDATA;
    }
    for (uint16_t i = 0; i < count; ++i) {
        const uint16_t list = u16_at(body, kStatsListOffsets + 2 * size_t(i));
        // An interface without a port list is valid; the readers report zero ports for it.
        if (list == 0)
            continue;
        if (!fits(list, 2, body_length))
            return AUD_ERR_INVALIDDATA;
        const uint16_t ports = u16_at(body, list);
        // A list at 40 with three ports holds its count at 40 and its offsets in bytes 42 to 47,
        // so 48 bytes are needed.
        if (!fits(list + 2u, 2 * uint64_t(ports), body_length))
            return AUD_ERR_INVALIDDATA;
        for (uint16_t p = 0; p < ports; ++p) {
            const uint16_t record = u16_at(body, list + 2u + 2 * size_t(p));
            // An entry of 0 is a port without a record and is allowed; the port reader returns
            // null for it.
            if (record && !fits(record, CONMON_AUDINATE_IFSTATS_RECORD_SIZE, body_length))
                return AUD_ERR_INVALIDDATA;
        }
    }
    return AUD_SUCCESS;
}

uint16_t conmon_audinate_ifstats_status_num_interfaces(const conmon_message_body_t *body)
{
    return u16_at(body, kNumInterfaces);
}

uint16_t conmon_audinate_ifstats_status_num_interface_ports(const conmon_message_body_t *body, uint16_t index,
                                                            size_t body_length)
{
    const size_t length = bounded(body_length);
    if (!has_head(body, length))
        return 0;
    // The old layout has no port lists, so each interface counts as having exactly one port.
    if (version_of(body) <= kStatsOldLayoutLast)
        return index < count_of(body, length) ? 1 : 0;
    uint16_t list = 0;
    uint16_t ports = 0;
    return port_list(body, index, length, &list, &ports) ? ports : 0;
}

const conmon_audinate_ifstats *conmon_audinate_ifstats_status_interface_port_at_index(
    const conmon_message_body_t *body, uint16_t index, uint16_t port, size_t body_length)
{
    const size_t length = bounded(body_length);
    if (!has_head(body, length))
        return nullptr;
    if (version_of(body) <= kStatsOldLayoutLast) {
        // Port 0 is the only port an interface has in the old layout.
        if (port != 0 || index >= count_of(body, length))
            return nullptr;
        return stats_record_at(body, kStatsOldRecords + uint64_t(index) * CONMON_AUDINATE_IFSTATS_RECORD_SIZE,
                               length);
    }
    uint16_t list = 0;
    uint16_t ports = 0;
    if (!port_list(body, index, length, &list, &ports) || port >= ports)
        return nullptr;
    // Skips the count word: with the list at 40, port 1 is at 44. The entry is checked here
    // because port_list vouches only for the count.
    const size_t entry = list + 2u + 2 * size_t(port);
    if (!fits(entry, 2, length))
        return nullptr;
    // An entry of 0 ends as null in stats_record_at.
    return stats_record_at(body, u16_at(body, entry), length);
}

const conmon_audinate_ifstats *conmon_audinate_ifstats_status_interface_at_index(const conmon_message_body_t *body,
                                                                                 uint16_t index,
                                                                                 size_t body_length)
{
    if (!has_head(body, body_length))
        return nullptr;
    // In the old layout the single record stands for the interface; its port type fields are not
    // consulted.
    if (version_of(body) <= kStatsOldLayoutLast)
        return conmon_audinate_ifstats_status_interface_port_at_index(body, index, 0, body_length);
    const uint16_t ports = conmon_audinate_ifstats_status_num_interface_ports(body, index, body_length);
    // In the newer layout the interface is represented by the first port whose type and type index
    // are both 0. Ports without a record are passed over, and null is returned if none matches.
    for (uint16_t p = 0; p < ports; ++p) {
        const conmon_audinate_ifstats *record =
            conmon_audinate_ifstats_status_interface_port_at_index(body, index, p, body_length);
        if (record && record->port_type == 0 && record->port_type_index == 0)
            return record;
    }
    return nullptr;
}

uint32_t conmon_audinate_ifstats_get_tx_util(const conmon_audinate_ifstats *record)
{
    return record ? aud_get_u32_be(record->tx_util) : 0;
}

uint32_t conmon_audinate_ifstats_get_rx_util(const conmon_audinate_ifstats *record)
{
    return record ? aud_get_u32_be(record->rx_util) : 0;
}

uint32_t conmon_audinate_ifstats_get_tx_errors(const conmon_audinate_ifstats *record)
{
    return record ? aud_get_u32_be(record->tx_errors) : 0;
}

uint32_t conmon_audinate_ifstats_get_rx_errors(const conmon_audinate_ifstats *record)
{
    return record ? aud_get_u32_be(record->rx_errors) : 0;
}

uint32_t conmon_audinate_ifstats_get_link_speed(const conmon_audinate_ifstats *record)
{
    return record ? aud_get_u32_be(record->link_speed) : 0;
}

uint8_t conmon_audinate_ifstats_get_port_type(const conmon_audinate_ifstats *record)
{
    // Null also gives 0, which is the value used above to pick out the interface's own port, so
    // test the record before relying on it.
    return record ? record->port_type : 0;
}

uint8_t conmon_audinate_ifstats_get_port_type_index(const conmon_audinate_ifstats *record)
{
    return record ? record->port_type_index : 0;
}

uint16_t conmon_audinate_ifstats_get_flags(const conmon_audinate_ifstats *record)
{
    return record ? aud_get_u16_be(record->flags) : 0;
}

const uint8_t *conmon_audinate_ifstats_status_get_data(const conmon_message_body_t *body, size_t body_length)
{
    const size_t length = bounded(body_length);
    if (!has_head(body, length) || version_of(body) < 0x0713)
        return nullptr;
    const uint16_t count = count_of(body, length);
    // The block's offset word comes right after the last list offset: with two interfaces it is at
    // 14.
    const size_t at = kStatsListOffsets + 2 * size_t(count);
    if (!fits(at, 2, length))
        return nullptr;
    const uint16_t block = u16_at(body, at);
    // The block has to start behind its own offset word and leave more than 16 bytes after its
    // start. With that word at 14, the earliest block is at 16 and the length must be at least 33.
    if (block == 0 || block < at + 2 || uint64_t(block) + 16 >= length)
        return nullptr;
    // The announced size counts from the start of the block and includes the size word, which is
    // also where the returned pointer begins.
    if (!fits(block, u16_at(body, block), length))
        return nullptr;
    return body->data + block;
}

uint32_t conmon_audinate_ifstats_status_get_capabilities(const conmon_message_body_t *body, size_t body_length)
{
    if (!has_head(body, body_length))
        return 0;
    // Versions up to 0x0712 have no data block, so a fixed value is returned without reading any
    // further.
    if (version_of(body) <= 0x0712)
        return 3;
    const uint8_t *block = conmon_audinate_ifstats_status_get_data(body, body_length);
    if (!block)
        return 0;
    // The block's offset is recovered from the pointer so that the field can be checked against
    // the length.
    const size_t offset = static_cast<size_t>(block - body->data);
    // The field occupies bytes 16 to 19, so the block must announce at least 20. The data getter
    // accepts shorter blocks, hence the separate test here.
    if (aud_get_u16_be(block) < kStatsBlockCapabilities + 4
        || !fits(offset + kStatsBlockCapabilities, 4, bounded(body_length)))
        return 0;
    return aud_get_u32_be(block + kStatsBlockCapabilities);
}

void conmon_audinate_init_ifstats_status(conmon_message_body_t *body)
{
    // Only the version and message type are written. All other bytes keep their previous content,
    // so the caller has to fill in the rest, including the interface count.
    aud_put_u16_be(body->data, CONMON_AUDINATE_FORMAT_VERSION);
    aud_put_u16_be(body->data + 2, CONMON_AUDINATE_MESSAGE_TYPE_IFSTATS_STATUS);
}

void conmon_audinate_init_ifstats_control(conmon_message_body_t *body, uint32_t congestion_delay)
{
    conmon_audinate_init_query_message(body, CONMON_AUDINATE_MESSAGE_TYPE_IFSTATS_CONTROL, congestion_delay);
    // Clears everything behind the 8-byte head, so a request for clearing errors must be added
    // after this call.
    memset(body->data + 8, 0, CONMON_AUDINATE_IFSTATS_CONTROL_SIZE - 8);
}

void conmon_audinate_ifstats_control_set_clear_errors(conmon_message_body_t *body)
{
    // Written as bytes so that the order in the message is the same on every host; read
    // big-endian, each word is 0x01000000.
    static const uint8_t kClear[4] = {0x01, 0x00, 0x00, 0x00};
    memcpy(body->data + 12, kClear, sizeof kClear);
    memcpy(body->data + 16, kClear, sizeof kClear);
}

size_t conmon_audinate_ifstats_control_get_size(const conmon_message_body_t *)
{
    // The message has a fixed length, so the body is not looked at.
    return CONMON_AUDINATE_IFSTATS_CONTROL_SIZE;
}
