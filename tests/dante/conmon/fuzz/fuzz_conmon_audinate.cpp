// Fuzz target for the Audinate body readers: a received body as a device sends it.
//
// Every reader that follows an offset, index or count of the body runs on every
// input; the fixed-field readers of a type run once the body's validator has
// accepted it. Beyond not reading past the input, it checks that validation and the
// readers agree: every index below a count that a valid body announces is readable.

#include "dante/src/conmon/conmon_audinate.h"
#include "dante/src/conmon/conmon_audinate_clocking.h"
#include "dante/src/conmon/conmon_audinate_interface.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

// Sizes from one byte above CONMON_MESSAGE_MAX_BODY_SIZE up to twice that still reach the readers
// and the validator, so the size check after validation can catch an oversized body being
// accepted. Anything longer is dropped at the entry.
constexpr size_t kMaxInput = 2 * CONMON_MESSAGE_MAX_BODY_SIZE; // past the largest body only to see it refused

// Being volatile, it forces the compiler to carry out each load and store, so the reader calls
// whose results end up here cannot be dropped as unused. The value itself is never examined.
volatile uint64_t g_sink;

void keep(uint64_t value)
{
    g_sink = g_sink + value;
}

// Folds in only the address and does not dereference it, so a null result is fine here. Memory
// behind a returned pointer is not touched by this call.
void keep(const void *pointer)
{
    keep(reinterpret_cast<uintptr_t>(pointer));
}

// Calls abort() directly instead of using assert(), so the check also works in builds that define
// NDEBUG. The fuzzer reports the abort as a crash and keeps the input that led to it.
void require(bool condition)
{
    if (!condition)
        abort();
}

// Runs before validation, so b may hold any bytes and n may be as small as 0. Only readers that
// are given n belong here, or that work on a record which such a reader returned; one that takes
// the body alone relies on the validator and belongs in the functions below.
void followingReaders(const conmon_message_body_t *b, size_t n)
{
    // The indices ignore the counts in the body: one that announces a single port is still asked
    // for indices 1, 2 and 3. This exercises the refusal of an index as well as the lookup.
    for (uint16_t i = 0; i < 4; ++i) {
        keep(conmon_audinate_get_lock_reset_uuid_at_index(b, i, n));
        keep(conmon_audinate_srate_get_available(b, i, n));
        keep(conmon_audinate_srate_pullup_get_available(b, i, n));
        keep(conmon_audinate_port_status_get_port_state(conmon_audinate_clocking_status_port_at_index(b, i, n)));
        // The lookup result goes to the flag readers without a null check, so they have to cope
        // with an index that yielded no record.
        const conmon_audinate_port_status_ext2 *port = conmon_audinate_port_status_ext2_get_port_at_index(b, i, n);
        keep(conmon_audinate_clocking_status_get_port_flag_user_disabled(b, port));
        keep(conmon_audinate_clocking_status_get_port_flag_unicast_delay_request(b, port));
        keep(conmon_audinate_port_status_ext2_get_port_at_port_id(b, i, n));
        // As with the port above, the record is passed on unchecked, together with b and n,
        // because these readers follow further offsets from the record into the body.
        const conmon_audinate_interface *record = conmon_audinate_interface_status_interface_at_index(b, i, n);
        keep(conmon_audinate_interface_is_reboot_configured(record, b, n));
        keep(conmon_audinate_interface_get_reboot_flags(record, b, n));
        keep(conmon_audinate_interface_get_reboot_ip_address(record, b, n));
        keep(conmon_audinate_interface_status_get_domain_name(record, b, n));
        keep(conmon_audinate_interface_status_get_reboot_domain_name(record, b, n));
        keep(conmon_audinate_interface_control_get_interface_domain_name(b, i, n));
        keep(conmon_audinate_ifstats_status_num_interface_ports(b, i, n));
        keep(conmon_audinate_ifstats_get_tx_util(conmon_audinate_ifstats_status_interface_at_index(b, i, n)));
        for (uint16_t p = 0; p < 3; ++p)
            keep(conmon_audinate_ifstats_get_rx_errors(conmon_audinate_ifstats_status_interface_port_at_index(b, i, p, n)));
    }
    keep(conmon_audinate_clocking_status_get_capabilities(b, n));
    keep(conmon_audinate_clocking_status_get_subdomain(b, n));
    keep(conmon_audinate_clocking_status_get_max_drift(b, n));
    keep(conmon_audinate_clocking_status_get_subdomain_name(b, n));
    keep(conmon_audinate_clocking_status_get_unicast_delay_requests(b, n));
    keep(conmon_audinate_clocking_status_get_multicast_ports_enabled(b, n));
    keep(conmon_audinate_clocking_status_get_slave_only_enabled(b, n));
    keep(conmon_audinate_clocking_status_get_mute_flags(b, n));
    keep(conmon_audinate_clocking_status_get_ext_wc_state(b, n));
    keep(conmon_audinate_clocking_status_total_num_ports(b, n));
    keep(conmon_audinate_clocking_status_get_v2_port_state(b, n));
    keep(conmon_audinate_interface_status_get_flags(b, n));
    keep(conmon_audinate_ifstats_status_get_data(b, n));
    keep(conmon_audinate_ifstats_status_get_capabilities(b, n));
}

// Serves sample rate, encoding and pull-up bodies, which are read here through the same current,
// new and count readers. The pullup argument selects the mode reader and adds the fields read only
// for pull-up bodies.
void arrayStatus(const conmon_message_body_t *b, size_t n, bool pullup)
{
    keep(pullup ? conmon_audinate_srate_pullup_get_mode(b) : conmon_audinate_srate_get_mode(b));
    keep(conmon_audinate_srate_get_current(b) + conmon_audinate_srate_get_new(b));
    keep(conmon_audinate_srate_status_get_size(b));
    if (pullup) {
        keep(conmon_audinate_srate_pullup_get_flags_known(b) + conmon_audinate_srate_pullup_get_flags(b));
        keep(conmon_audinate_srate_pullup_get_subdomain(b));
    }
    const uint16_t count = conmon_audinate_srate_get_available_count(b);
    // The array's position is the big-endian 16-bit value in body bytes 8 and 9, counted from the
    // start of the body. With offset 24 and count 3, the entries are read at 24, 28 and 32.
    const size_t offset = aud_get_u16_be(b->data + 8);
    // Compares the bounds-checked reader with a direct read that has no check of its own. The
    // direct read stays inside the input only if the validator has confirmed that all count
    // entries fit in n bytes, so this must not run on an unvalidated body.
    for (uint16_t i = 0; i < count; ++i)
        require(conmon_audinate_srate_get_available(b, i, n) == aud_get_u32_be(b->data + offset + 4 * size_t(i)));
}

// None of these readers receives a length, so the validator's acceptance is all that keeps them
// within the input.
void manfVersions(const conmon_message_body_t *b)
{
    conmon_audinate_version_t version;
    uint32_t build = 0;
    keep(conmon_audinate_manf_versions_status_get_manufacturer(b));
    keep(conmon_audinate_manf_versions_status_get_manufacturer_name(b));
    keep(conmon_audinate_manf_versions_status_get_model_name(b));
    keep(conmon_audinate_manf_versions_status_get_model_version(b));
    keep(conmon_audinate_manf_versions_status_get_model_version_string(b));
    keep(conmon_audinate_manf_versions_status_get_capabilities(b));
    // Both calls are given the same two variables, and the sum below sees only what they hold
    // after the second. The calls matter for the body bytes they read, not for the values.
    conmon_audinate_manf_versions_status_get_software_version_build(b, &version, &build);
    conmon_audinate_manf_versions_status_get_firmware_version_build(b, &version, &build);
    keep(build + version.build);
}

void versions(const conmon_message_body_t *b)
{
    conmon_audinate_version_t version;
    uint32_t build = 0;
    conmon_audinate_versions_status_get_dante_software_version_build(b, &version, &build);
    conmon_audinate_versions_status_get_dante_firmware_version_build(b, &version, &build);
    keep(build + conmon_audinate_versions_status_get_dante_api_version(b));
    keep(conmon_audinate_versions_status_get_capability_flags(b) + conmon_audinate_versions_status_get_preferred_link_speed(b));
    keep(conmon_audinate_versions_status_get_device_status(b) + conmon_audinate_versions_status_get_uboot_version(b));
    keep(conmon_audinate_versions_status_get_clock_protocols(b) + conmon_audinate_versions_status_get_upgrade_version(b));
    keep(conmon_audinate_versions_status_get_readonly_capability_flags(b));
    keep(conmon_audinate_versions_status_get_guppy_monitoring_flags(b) + conmon_audinate_versions_status_get_capability1_flags(b));
    keep(conmon_audinate_versions_status_get_dante_model_name(b));
    keep(conmon_audinate_versions_status_infer_all_capability_flags(b));
}

void clocking(const conmon_message_body_t *b, size_t n)
{
    keep(conmon_audinate_clocking_status_get_clock_state(b) + conmon_audinate_clocking_status_get_servo_state(b));
    keep(conmon_audinate_clocking_status_get_clock_source(b) + conmon_audinate_clocking_status_get_clock_stratum(b));
    keep(conmon_audinate_clocking_status_is_clock_preferred(b) + conmon_audinate_clocking_status_get_drift(b));
    keep(conmon_audinate_clocking_status_get_grandmaster_uuid(b));
    const uint16_t ports = conmon_audinate_clocking_status_num_ports(b);
    // The announced count is a promise once the body is valid: with 2 ports, indices 0 and 1 must
    // both give a record.
    for (uint16_t i = 0; i < ports; ++i)
        require(conmon_audinate_clocking_status_port_at_index(b, i, n) != nullptr);
    const uint16_t total = conmon_audinate_clocking_status_total_num_ports(b, n);
    // A valid body may announce ports without having extended records, so index 0 is probed first.
    // If it is readable, every other index below total must be too: with total 3, a record at 0
    // obliges 1 and 2. A total of 0 skips the probe.
    const bool records = total && conmon_audinate_port_status_ext2_get_port_at_index(b, 0, n);
    for (uint16_t i = 0; records && i < total; ++i)
        require(conmon_audinate_port_status_ext2_get_port_at_index(b, i, n) != nullptr);
}

void interfaces(const conmon_message_body_t *b, size_t n)
{
    keep(conmon_audinate_interface_status_get_mode(b));
    const uint16_t count = conmon_audinate_interface_status_num_interfaces(b);
    for (uint16_t i = 0; i < count; ++i) {
        const conmon_audinate_interface *record = conmon_audinate_interface_status_interface_at_index(b, i, n);
        // Must come before the field readers below, which take the record without a length and
        // have no other guard against null.
        require(record != nullptr);
        keep(conmon_audinate_interface_get_link_speed(record) + conmon_audinate_interface_get_flags(record));
        keep(conmon_audinate_interface_get_mac_address(record));
    }
}

// Walks every port of every announced interface, using the port count read for that interface. The
// lookups run for the reads they make; unlike in the clocking and interface checks, their results
// are not required to be non-null.
void statistics(const conmon_message_body_t *b, size_t n)
{
    const uint16_t count = conmon_audinate_ifstats_status_num_interfaces(b);
    for (uint16_t i = 0; i < count; ++i) {
        const uint16_t ports = conmon_audinate_ifstats_status_num_interface_ports(b, i, n);
        for (uint16_t p = 0; p < ports; ++p)
            keep(conmon_audinate_ifstats_status_interface_port_at_index(b, i, p, n));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > kMaxInput)
        return 0;
    // The input is viewed in place, not copied into a full record, so only the first size bytes
    // exist even though the type may describe more. A copy into a larger buffer would hide reads
    // past the end.
    const conmon_message_body_t *body = reinterpret_cast<const conmon_message_body_t *>(data);
    followingReaders(body, size);
    // A refused body is a normal outcome, not a finding. The type switch below depends on this
    // gate, since many of its readers have no length to check.
    if (conmon_audinate_body_validate(body, size) != AUD_SUCCESS)
        return 0;
    // Checks the validator's own limits: an accepted body has at least the full head, which the
    // type is read from next, and is no larger than the maximum.
    require(size >= CONMON_AUDINATE_HEAD_SIZE && size <= CONMON_MESSAGE_MAX_BODY_SIZE);
    switch (conmon_audinate_message_get_type(body)) {
    case CONMON_AUDINATE_MESSAGE_TYPE_SRATE_STATUS:
    case CONMON_AUDINATE_MESSAGE_TYPE_ENC_STATUS:
        arrayStatus(body, size, false);
        break;
    case CONMON_AUDINATE_MESSAGE_TYPE_SRATE_PULLUP_STATUS:
        arrayStatus(body, size, true);
        break;
    case CONMON_AUDINATE_MESSAGE_TYPE_MANF_VERSIONS_STATUS:
        manfVersions(body);
        break;
    case CONMON_AUDINATE_MESSAGE_TYPE_VERSIONS_STATUS:
        versions(body);
        break;
    case CONMON_AUDINATE_MESSAGE_TYPE_CLOCKING_STATUS:
        clocking(body, size);
        break;
    case CONMON_AUDINATE_MESSAGE_TYPE_INTERFACE_STATUS:
        interfaces(body, size);
        break;
    case CONMON_AUDINATE_MESSAGE_TYPE_IFSTATS_STATUS:
        statistics(body, size);
        break;
    case CONMON_AUDINATE_MESSAGE_TYPE_INTERFACE_CONTROL:
        keep(conmon_audinate_interface_control_get_mask(body) + conmon_audinate_interface_control_get_flags(body));
        keep(conmon_audinate_interface_control_get_size(body));
        break;
    case CONMON_AUDINATE_MESSAGE_TYPE_LOCK_STATUS:
        keep(conmon_audinate_get_lock_status(body) + conmon_audinate_get_lock_reset_status(body));
        break;
    // Accepted types without a case of their own still have one reader run on them that takes no
    // length.
    default:
        keep(conmon_audinate_message_get_congestion_delay(body));
        break;
    }
    return 0;
}

