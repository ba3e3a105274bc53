/*
 * Builds, reads and checks the messages that a ConMon client and its server exchange. Writers fill
 * a caller's buffer and put the total size in the head; the receiving side passes the received
 * length to conmon_ipc_validate and then calls the reader for the opcode. The version in the head
 * selects the layout, so each writer, reader and validator of a message must agree on the same
 * version limits and offsets. Fields are in host order, except for the embedded ConMon head, whose
 * fields are big-endian. Readers take the length from the head, which is why validation, which
 * compares it with the received length, comes first.
 */
#include "conmon_ipc.h"

#include "conmon_bytes.h"

#include <cstring>

using conmon_detail::fits;
using conmon_detail::get_u16;
using conmon_detail::get_u32;
using conmon_detail::put_u16;
using conmon_detail::put_u32;

// The null text ends the table, not the value 0 beside it. A status added here also needs its case
// in conmon_ipc_status_to_error, or it is reported as a system error.
const conmon_ipc_value_text CONMON_IPC_STATUS_MAP[] = {
    {CONMON_IPC_STATUS_REQUEST, "Request"},
    {CONMON_IPC_STATUS_RESPONSE, "Response"},
    {CONMON_IPC_STATUS_EVENT, "Event"},
    {CONMON_IPC_STATUS_INVALID_VERSION, "Invalid version"},
    {CONMON_IPC_STATUS_INVALID_SIZE, "Invalid size"},
    {CONMON_IPC_STATUS_INVALID_OPCODE, "Invalid opcode"},
    {CONMON_IPC_STATUS_INVALID_STATUS, "Invalid status"},
    {CONMON_IPC_STATUS_INVALID_DATA, "Invalid data"},
    {CONMON_IPC_STATUS_INTERNAL_ERROR, "Internal error"},
    {CONMON_IPC_STATUS_NOT_SUPPORTED, "Not Supported"},
    {CONMON_IPC_STATUS_TIMEOUT, "Timeout"},
    {CONMON_IPC_STATUS_INVALID_STATE, "Invalid State"},
    {CONMON_IPC_STATUS_NO_BUFFERS, "No Buffers"},
    {CONMON_IPC_STATUS_NOT_FOUND, "Not Found"},
    {0, nullptr},
};

// lookup walks this table up to the null text, so a row placed behind the last one would not be
// found. An opcode without a row has no text, and conmon_ipc_opcode_to_string returns null for it.
const conmon_ipc_value_text CONMON_IPC_OPCODE_MAP[] = {
    {CONMON_IPC_OPCODE_NULL, "NULL"},
    {CONMON_IPC_OPCODE_CONNECT, "Connect"},
    {CONMON_IPC_OPCODE_DISCONNECT, "Disconnect"},
    {CONMON_IPC_OPCODE_SET_DANTE_DEVICE_NAME, "Set Dante Device Name"},
    {CONMON_IPC_OPCODE_SET_REMOTE_CONTROL_ALLOWED, "SET_REMOTE_CONTROL_ALLOWED"},
    {CONMON_IPC_OPCODE_REGISTER, "Register"},
    {CONMON_IPC_OPCODE_DEREGISTER, "Deregister"},
    {CONMON_IPC_OPCODE_SUBSCRIBE, "Subscribe"},
    {CONMON_IPC_OPCODE_UNSUBSCRIBE, "Unsubscribe"},
    {CONMON_IPC_OPCODE_ENABLE_TX_METERING, "Enable Tx Metering"},
    {CONMON_IPC_OPCODE_DISABLE_TX_METERING, "Disable Tx Metering"},
    {CONMON_IPC_OPCODE_SEND_MESSAGE, "Send Message"},
    {CONMON_IPC_OPCODE_NETWORKS_CHANGED, "Networks Changed"},
    {CONMON_IPC_OPCODE_DANTE_DEVICE_NAME_CHANGED, "Dante Device Name Changed"},
    {CONMON_IPC_OPCODE_DNS_DOMAIN_NAME_CHANGED, "DNS_DOMAIN_NAME_CHANGED"},
    {CONMON_IPC_OPCODE_CHANNEL_MESSAGE, "Channel Message"},
    {CONMON_IPC_OPCODE_NAMED_CHANNEL_MESSAGE, "Named Channel Message"},
    {CONMON_IPC_OPCODE_LEGACY_METERING_ADDRESSES, "Legacy Metering Addresses"},
    {CONMON_IPC_OPCODE_SUBSCRIPTIONS_CHANGED, "Subscriptions Changed"},
    {0, nullptr},
};

namespace {

// Connect.
constexpr size_t kConnectName = 10;
// The name field takes 32 bytes from offset 10, which puts the keepalive at 42 and the end of the
// request at 44. Versions below 1400 have neither the fixed name field nor the keepalive.
constexpr size_t kConnectKeepalive = 42;
constexpr size_t kConnectRequestSize = 44;
constexpr size_t kRespFlags = 10;
constexpr size_t kRespDeviceName = 12;
// Used from version 1200 on. The field runs up to the instance id at 300, which leaves 256 bytes
// for the domain name.
constexpr size_t kRespDomainName = 44;
constexpr size_t kRespInstanceId = 300;
constexpr size_t kRespNumNetworks = 310;
// Record size and record offset travel in the response itself, so a reader steps by what the
// sender announced and not by its own record size.
constexpr size_t kRespRecordSize = 312;
constexpr size_t kRespRecordsOffset = 314;
constexpr size_t kRespServerVersion = 316;
constexpr size_t kRespServerBuild = 320;
// Two networks make a response of 324 + 2 * 36 = 396 bytes.
constexpr size_t kRespRecords = 324;
// Below version 1200 the instance id stands where the newer layout has the domain name: eight
// bytes of device id at 44, the process id at 52, the network count at 54 and the records from 56.
constexpr size_t kOldRespDeviceId = 44;
constexpr size_t kOldRespProcessId = 52;
constexpr size_t kOldRespNumNetworks = 54;
constexpr size_t kOldRespRecords = 56;

// Network records.
constexpr size_t kNetworkRecordSize = 36;
// The fields of an old record begin at byte 64 and fill the remaining 24; put_network leaves the
// first 64 bytes zero.
constexpr size_t kOldNetworkRecordSize = 88;

// Subscription records.
constexpr size_t kSubRecordSize = 72;
// An old record ends right after the rxstatus at 46, so it has no room for the port, the
// connection counts or the addresses. The newer one adds four bytes for those and 20 bytes of
// addresses: 48 + 4 + 20 = 72.
constexpr size_t kOldSubRecordSize = 48;
// These bits, in the first field of a subscription record, tell the reader which optional parts
// were filled; without them a zeroed part could not be told from a real one.
constexpr uint16_t kSubFlagInstanceId = 0x1;
constexpr uint16_t kSubFlagAddresses = 0x2;

// Legacy metering addresses.
constexpr size_t kLegacyEntries = 20;
// Ten bytes of instance id, the address count at 10 and the offset of the first address at 12; the
// last two bytes stay zero.
constexpr size_t kLegacyEntrySize = 16;
// Four bytes of address and two of port, then two bytes that stay zero.
constexpr size_t kLegacyAddressSize = 8;

// Count and flags take 4 bytes, then two slots of 8 bytes each hold an address and a port.
constexpr size_t kEndpointAddressesSize = 20;
constexpr size_t kInstanceIdSize = 10;
// The largest size an embedded ConMon head may announce, its own head included.
constexpr size_t kMaxEmbeddedMessage = CONMON_MESSAGE_HEAD_SIZE + CONMON_MESSAGE_MAX_BODY_SIZE;

// Offsets count from the start of the message, head included. Nothing is checked here: the caller
// must already know that both bytes lie inside the message.
uint16_t u16(const conmon_ipc_message_t *message, size_t offset)
{
    return get_u16(message->data + offset);
}

// Caps the version of responses and events at the newest one known here. An older peer gets its
// own version back and with it the layout it can read; a newer peer gets the current one.
uint16_t response_version(uint16_t version)
{
    return version < CONMON_IPC_VERSION_CURRENT ? version : uint16_t(CONMON_IPC_VERSION_CURRENT);
}

// The received extent of a message: its size field, never past the buffer.
size_t extent(const conmon_ipc_message_t *message)
{
    // The head is what the sender wrote, not what arrived. Only after conmon_ipc_validate has
    // found both equal does this stand for the received length.
    const size_t size = message->head.size;
    return size < CONMON_IPC_MAX_MESSAGE_SIZE ? size : size_t(CONMON_IPC_MAX_MESSAGE_SIZE);
}

void write_head(conmon_ipc_message_t *buffer, uint16_t version, size_t size, uint16_t seqnum, uint16_t opcode,
                uint16_t status)
{
    // The size is narrowed to 16 bits, so callers must keep it within that range. Writers that
    // clear the buffer from its first byte have to do so before this call, or they would wipe the
    // head again.
    conmon_ipc_head head;
    head.version = version;
    head.size = static_cast<uint16_t>(size);
    head.seqnum = seqnum;
    head.opcode = opcode;
    head.status = status;
    memcpy(buffer->data, &head, sizeof head);
}

// Writes ten bytes in either case, eight of device id and two of process id; a null id becomes all
// zeros, so no old buffer content remains.
void put_instance_id(uint8_t *p, const dante_instance_id_t *id)
{
    if (!id) {
        memset(p, 0, kInstanceIdSize);
        return;
    }
    memcpy(p, id->device_id.data, sizeof id->device_id.data);
    put_u16(p + 8, id->process_id);
}

void get_instance_id(const uint8_t *p, dante_instance_id_t *id)
{
    memcpy(id->device_id.data, p, sizeof id->device_id.data);
    id->process_id = get_u16(p + 8);
}

// The clear comes first so that null addresses give an all-zero block and the two spare bytes
// behind each port are defined. Slot 0 has its address at 4 and its port at 8, slot 1 at 12 and
// 16. Both slots are written whatever num_addrs says, and num_addrs itself is written as given.
void put_endpoint_addresses(uint8_t *p, const conmon_endpoint_addresses_t *addresses)
{
    memset(p, 0, kEndpointAddressesSize);
    if (!addresses)
        return;
    put_u16(p, addresses->num_addrs);
    put_u16(p + 2, addresses->valid_flags);
    for (unsigned i = 0; i < CONMON_MAX_NETWORKS; ++i) {
        put_u32(p + 4 + 8 * i, addresses->addrs[i].addr);
        put_u16(p + 8 + 8 * i, addresses->addrs[i].port);
    }
}

void get_endpoint_addresses(const uint8_t *p, conmon_endpoint_addresses_t *addresses)
{
    memset(addresses, 0, sizeof *addresses);
    addresses->num_addrs = get_u16(p);
    // One address per network is all a record has room for.
    if (addresses->num_addrs > CONMON_MAX_NETWORKS)
        addresses->num_addrs = CONMON_MAX_NETWORKS;
    addresses->valid_flags = get_u16(p + 2);
    // Both slots are copied even when the count is lower, so users must go by num_addrs and
    // valid_flags and not by a nonzero address.
    for (unsigned i = 0; i < CONMON_MAX_NETWORKS; ++i) {
        addresses->addrs[i].addr = get_u32(p + 4 + 8 * i);
        addresses->addrs[i].port = get_u16(p + 8 + 8 * i);
    }
}

void put_network(uint8_t *p, const conmon_network_t &network, bool old_layout)
{
    // Any nonzero is_up goes out as 1.
    const uint16_t up = network.is_up ? 1 : 0;
    if (old_layout) {
        memset(p, 0, kOldNetworkRecordSize);
        // The old layout has no place for flags, gateway and DNS server, so these three are lost
        // towards a peer below version 1200.
        put_u32(p + 64, network.interface_index);
        memcpy(p + 68, network.mac_address, sizeof network.mac_address);
        put_u16(p + 74, up);
        put_u32(p + 76, network.link_speed);
        put_u32(p + 80, network.ip_address);
        put_u32(p + 84, network.netmask);
        return;
    }
    memset(p, 0, kNetworkRecordSize);
    put_u32(p, network.interface_index);
    put_u32(p + 4, network.flags);
    put_u16(p + 8, up);
    memcpy(p + 10, network.mac_address, sizeof network.mac_address);
    put_u32(p + 16, network.link_speed);
    put_u32(p + 20, network.ip_address);
    put_u32(p + 24, network.netmask);
    put_u32(p + 28, network.gateway);
    put_u32(p + 32, network.dns_server);
}

// Mirrors put_network, and the two must change together. The clear matters most for the old
// layout, where flags, gateway and DNS server are not in the record and therefore read as 0.
void get_network(const uint8_t *p, conmon_network_t *network, bool old_layout)
{
    memset(network, 0, sizeof *network);
    if (old_layout) {
        network->interface_index = get_u32(p + 64);
        memcpy(network->mac_address, p + 68, sizeof network->mac_address);
        network->is_up = get_u16(p + 74);
        network->link_speed = get_u32(p + 76);
        network->ip_address = get_u32(p + 80);
        network->netmask = get_u32(p + 84);
        return;
    }
    network->interface_index = get_u32(p);
    network->flags = get_u32(p + 4);
    network->is_up = get_u16(p + 8);
    memcpy(network->mac_address, p + 10, sizeof network->mac_address);
    network->link_speed = get_u32(p + 16);
    network->ip_address = get_u32(p + 20);
    network->netmask = get_u32(p + 24);
    network->gateway = get_u32(p + 28);
    network->dns_server = get_u32(p + 32);
}

// Null counts as no networks, which also keeps the writers' loops from touching a null pointer.
// The cap keeps a larger num_networks from running past the array and bounds the size of the
// message.
uint16_t network_count(const conmon_networks_t *networks)
{
    if (!networks)
        return 0;
    return networks->num_networks < CONMON_MAX_NETWORKS ? networks->num_networks : uint16_t(CONMON_MAX_NETWORKS);
}

// Reads up to two network records: record i at first + i * step, each read only when
// the announced size holds a record and the record lies inside the message.
void read_networks(const conmon_ipc_message_t *message, size_t length, uint16_t count, size_t first, size_t step,
                   bool old_layout, conmon_networks_t *networks)
{
    memset(networks, 0, sizeof *networks);
    // The count is set before the records are looked at. A record that is skipped below still
    // counts and stays all zero; an announced count of 5 becomes 2.
    networks->num_networks = count < CONMON_MAX_NETWORKS ? count : uint16_t(CONMON_MAX_NETWORKS);
    const size_t need = old_layout ? kOldNetworkRecordSize : kNetworkRecordSize;
    // A step below the record size would make neighbouring records overlap. A larger one is
    // accepted: with 40, record 1 is read 40 bytes after record 0 and the 4 extra bytes are
    // ignored.
    if (step < need)
        return;
    for (uint16_t i = 0; i < networks->num_networks; ++i) {
        // Offset, index and step come from the message, so the sum is formed in 64 bits, where it
        // cannot wrap before the bounds test. With first 324 and step 36, record 1 starts at 360
        // and needs a length of 396.
        const uint64_t at = first + uint64_t(i) * step;
        if (fits(at, need, length))
            get_network(message->data + at, &networks->networks[i], old_layout);
    }
}

// Writes one record in the layout of the given version: 48 bytes below 1100, 72 from then on, with
// the connection counts filled from 1300. The whole record is cleared first, so a null
// subscription gives zeros and parts that a version lacks are not left with old bytes. Callers
// need not clear the record area themselves.
void put_subscription(uint8_t *p, uint16_t version, const conmon_client_subscription *subscription)
{
    const bool old_layout = version < CONMON_IPC_VERSION_1100;
    memset(p, 0, old_layout ? kOldSubRecordSize : kSubRecordSize);
    if (!subscription)
        return;
    const dante_instance_id_t *id = conmon_client_subscription_get_instance_id(subscription);
    const conmon_endpoint_addresses_t *addresses = conmon_client_subscription_get_addresses(subscription);
    // The address flag is held back in the old layout, since its record has no address block for
    // the reader to find.
    uint16_t flags = id ? kSubFlagInstanceId : 0;
    if (addresses && !old_layout)
        flags |= kSubFlagAddresses;
    put_u16(p, flags);
    put_u16(p + 2, subscription->channel_type);
    conmon_detail::put_text_field(p + 4, CONMON_NAME_LENGTH, subscription->device_name);
    put_instance_id(p + 36, id);
    put_u16(p + 46, subscription->rxstatus);
    if (old_layout)
        return;
    put_u16(p + 48, subscription->port);
    if (version >= CONMON_IPC_VERSION_1300) {
        // Each count has one byte on the wire and keeps only its low eight bits.
        p[50] = static_cast<uint8_t>(subscription->connections_available);
        p[51] = static_cast<uint8_t>(subscription->connections_active);
    }
    put_endpoint_addresses(p + 52, addresses);
}

// Subscribe and unsubscribe share this layout and differ in the opcode alone. The port at 12
// exists from version 1100 and pushes the name from 12 to 14. A three-character name then gives 14
// + 3 + 1 + 10 = 28 bytes. Names are cut to 31 characters, and a null name is sent as an empty
// one.
aud_error_t write_subscribe(conmon_ipc_message_t *buffer, uint16_t version, uint16_t seqnum, uint16_t opcode,
                            uint16_t channel_type, const char *device_name, uint16_t port)
{
    if (!buffer)
        return AUD_ERR_INVALIDPARAMETER;
    const bool with_port = version >= CONMON_IPC_VERSION_1100;
    const size_t name_at = with_port ? 14 : 12;
    const size_t length = device_name ? strnlen(device_name, CONMON_NAME_LENGTH - 1) : 0;
    // The name, its terminator, then ten bytes that carry nothing.
    const size_t size = name_at + length + 1 + 10;
    // The copy further down brings no terminator; this clear provides it, together with the ten
    // empty bytes at the end.
    memset(buffer->data + CONMON_IPC_HEAD_SIZE, 0, size - CONMON_IPC_HEAD_SIZE);
    write_head(buffer, version, size, seqnum, opcode, CONMON_IPC_STATUS_REQUEST);
    put_u16(buffer->data + 10, channel_type);
    if (with_port)
        put_u16(buffer->data + 12, port);
    if (length)
        memcpy(buffer->data + name_at, device_name, length);
    return AUD_SUCCESS;
}

// A name that must end inside its 32-byte field and inside the message: 0 when it
// does, else the status for a name running past the message (cut_short) or over
// its field.
uint16_t check_name(const conmon_ipc_message_t *message, size_t size, size_t at, uint16_t cut_short)
{
    // The name may start beyond the end of the message, so the subtraction is guarded against
    // wrapping. With size 30 and a name at 14, 16 bytes are searched; if none of them is zero the
    // result is cut_short. Once the full 32 bytes are present and hold no zero, the result is
    // INVALID_DATA instead.
    const size_t available = size > at ? size - at : 0;
    const size_t room = available < CONMON_NAME_LENGTH ? available : size_t(CONMON_NAME_LENGTH);
    if (room && memchr(message->data + at, 0, room))
        return 0;
    return available < CONMON_NAME_LENGTH ? cut_short : uint16_t(CONMON_IPC_STATUS_INVALID_DATA);
}

// The size field of an embedded ConMon head at head_at, or 0 when it cannot head a
// message (shorter than its own head, or a body larger than any body).
size_t embedded_size(const conmon_ipc_message_t *message, size_t head_at)
{
    // Read big-endian, unlike the fields around it. The caller must have made sure that the head
    // lies inside the message, and must still compare the returned size, which includes that head,
    // with the bytes that remain.
    const size_t size = aud_get_u16_be(message->data + head_at + 2);
    return (size < CONMON_MESSAGE_HEAD_SIZE || size > kMaxEmbeddedMessage) ? 0 : size;
}

// A request is checked for its name only; the length needed for a keepalive is tested when
// conmon_ipc_read_connect_request reads it. A successful response must have exactly the size its
// own counts imply, and an event is refused because connecting has none.
uint16_t validate_connect(const conmon_ipc_message_t *message, size_t size, uint16_t version, uint16_t kind)
{
    if (kind == CONMON_IPC_STATUS_REQUEST)
        return check_name(message, size, kConnectName, CONMON_IPC_STATUS_INVALID_SIZE);
    if (kind == CONMON_IPC_STATUS_EVENT)
        return CONMON_IPC_STATUS_INVALID_STATUS;
    if (version >= CONMON_IPC_VERSION_1200) {
        if (size < kRespRecords)
            return CONMON_IPC_STATUS_INVALID_SIZE;
        // Uses the offset and record size that the response announces, so longer records pass as
        // long as the total agrees. With 324, 36 and 2 networks the size must be 396. The product
        // is formed in 64 bits because two 16-bit values can exceed a 32-bit int.
        const uint64_t expected =
            u16(message, kRespRecordsOffset) + uint64_t(u16(message, kRespRecordSize)) * u16(message, kRespNumNetworks);
        return size == expected ? 0 : uint16_t(CONMON_IPC_STATUS_INVALID_DATA);
    }
    if (size < kOldRespRecords)
        return CONMON_IPC_STATUS_INVALID_SIZE;
    // The old layout announces neither offset nor record size, so the constants are used: two
    // networks need 56 + 2 * 88 = 232 bytes.
    const uint64_t expected = kOldRespRecords + kOldNetworkRecordSize * uint64_t(u16(message, kOldRespNumNetworks));
    return size == expected ? 0 : uint16_t(CONMON_IPC_STATUS_INVALID_DATA);
}

// Responses pass at any size, events are refused, and a request must hold a complete embedded
// ConMon message. Where that message starts depends on the channel type.
uint16_t validate_send_message(const conmon_ipc_message_t *message, size_t size, uint16_t kind)
{
    if (kind == CONMON_IPC_STATUS_RESPONSE)
        return 0;
    if (kind == CONMON_IPC_STATUS_EVENT)
        return CONMON_IPC_STATUS_INVALID_STATUS;
    // Offset 12 plus 24 bytes for the embedded head. This also covers the read of the channel type
    // at 10 and, for the other channels, of the embedded size.
    if (size < 36)
        return CONMON_IPC_STATUS_INVALID_SIZE;
    const uint16_t channel_type = u16(message, 10);
    size_t head_at = 12;
    if (channel_type == CONMON_CHANNEL_TYPE_CONTROL) {
        // Control requests carry a timeout at 12 to 19 and the target's name from 20 to 51, which
        // moves the embedded head to 52. A cut name counts as bad data here, as the message did
        // reach the general minimum.
        const uint16_t name = check_name(message, size, 20, CONMON_IPC_STATUS_INVALID_DATA);
        if (name)
            return name;
        // The longer prefix needs its own minimum, 52 + 24, before the embedded size at 54 may be
        // read.
        if (size < 76)
            return CONMON_IPC_STATUS_INVALID_DATA;
        head_at = 52;
    } else if (channel_type >= CONMON_NUM_CHANNELS) {
        return CONMON_IPC_STATUS_INVALID_DATA;
    }
    const size_t embedded = embedded_size(message, head_at);
    // A size of 0 means that the embedded head was rejected. Bytes behind the embedded message are
    // tolerated.
    return (embedded && size >= head_at + embedded) ? 0 : uint16_t(CONMON_IPC_STATUS_INVALID_DATA);
}

// Channel messages are accepted as events only. The named form has a longer prefix that includes
// the source name, so the embedded head sits at another offset; the rest of the check is shared.
uint16_t validate_channel_message(const conmon_ipc_message_t *message, size_t size, uint16_t kind, bool named)
{
    if (kind != CONMON_IPC_STATUS_EVENT)
        return CONMON_IPC_STATUS_INVALID_STATUS;
    const size_t head_at = named ? CONMON_IPC_NAMED_CHANNEL_MESSAGE_HEAD : CONMON_IPC_CHANNEL_MESSAGE_HEAD;
    // Must come before embedded_size, which reads from the embedded head without a check of its
    // own.
    if (size < head_at + CONMON_MESSAGE_HEAD_SIZE)
        return CONMON_IPC_STATUS_INVALID_SIZE;
    // The source name is a name like any other: it ends inside its field.
    if (named && !memchr(message->data + CONMON_IPC_NAMED_CHANNEL_MESSAGE_NAME, 0, CONMON_NAME_LENGTH))
        return CONMON_IPC_STATUS_INVALID_DATA;
    const size_t embedded = embedded_size(message, head_at);
    return (embedded && size >= head_at + embedded) ? 0 : uint16_t(CONMON_IPC_STATUS_INVALID_DATA);
}

// The message has a fixed part of 20 bytes, then 16-byte entries, then an area of 8-byte addresses
// that the entries point into by offset. Two entries with three addresses in total need exactly 20
// + 32 + 24 = 76 bytes.
uint16_t validate_legacy_metering(const conmon_ipc_message_t *message, size_t size, uint16_t kind)
{
    if (kind != CONMON_IPC_STATUS_EVENT)
        return CONMON_IPC_STATUS_INVALID_STATUS;
    if (size < kLegacyEntries)
        return CONMON_IPC_STATUS_INVALID_SIZE;
    const uint16_t entries = u16(message, 14);
    const uint16_t addresses = u16(message, 16);
    // Also the offset at which the address area begins; the loop below uses it as the lower limit
    // for every entry's offset.
    const uint64_t area = kLegacyEntries + kLegacyEntrySize * uint64_t(entries);
    if (size != area + kLegacyAddressSize * uint64_t(addresses))
        return CONMON_IPC_STATUS_INVALID_DATA;
    // Every entry's addresses lie inside the address area.
    for (uint16_t i = 0; i < entries; ++i) {
        const size_t entry = kLegacyEntries + kLegacyEntrySize * size_t(i);
        const uint16_t count = u16(message, entry + 10);
        const uint16_t first = u16(message, entry + 12);
        // The lower limit keeps an entry from presenting entry bytes as addresses, the second test
        // keeps its last address inside the message. An entry without addresses may hold any
        // offset, since nothing is read through it. Entries may share addresses, because their
        // counts are not compared with the total.
        if (count && (first < area || !fits(first, kLegacyAddressSize * uint64_t(count), size)))
            return CONMON_IPC_STATUS_INVALID_DATA;
    }
    return 0;
}

} // namespace

// ---- writers ----

aud_error_t conmon_ipc_write_connect_request(conmon_ipc_message_t *buffer, uint16_t version, uint16_t seqnum,
                                             const char *client_name, uint16_t keepalive)
{
    if (!buffer)
        return AUD_ERR_INVALIDPARAMETER;
    // From 1400 the request has a fixed 44 bytes with a zero-padded name and the keepalive. Older
    // requests end right behind the name's terminator, so a three-character name gives 14 bytes,
    // and the keepalive is not sent. The version goes out as given, without the cap used for
    // responses.
    if (version >= CONMON_IPC_VERSION_1400) {
        memset(buffer->data + CONMON_IPC_HEAD_SIZE, 0, kConnectRequestSize - CONMON_IPC_HEAD_SIZE);
        write_head(buffer, version, kConnectRequestSize, seqnum, CONMON_IPC_OPCODE_CONNECT, CONMON_IPC_STATUS_REQUEST);
        conmon_detail::put_text_field(buffer->data + kConnectName, CONMON_NAME_LENGTH, client_name);
        put_u16(buffer->data + kConnectKeepalive, keepalive);
        return AUD_SUCCESS;
    }
    const size_t length = client_name ? strnlen(client_name, CONMON_NAME_LENGTH - 1) : 0;
    write_head(buffer, version, kConnectName + length + 1, seqnum, CONMON_IPC_OPCODE_CONNECT,
               CONMON_IPC_STATUS_REQUEST);
    if (length)
        memcpy(buffer->data + kConnectName, client_name, length);
    // The buffer was not cleared on this path, so the terminator has to be written explicitly,
    // also for an empty or null name.
    buffer->data[kConnectName + length] = 0;
    return AUD_SUCCESS;
}

aud_error_t conmon_ipc_write_register_messages_request(conmon_ipc_message_t *buffer, uint16_t version,
                                                       uint16_t seqnum, aud_bool_t register_messages,
                                                       uint16_t channel_type, uint16_t direction, uint16_t port)
{
    if (!buffer)
        return AUD_ERR_INVALIDPARAMETER;
    const bool with_port = version >= CONMON_IPC_VERSION_1100;
    // Registering and deregistering have the same fields and differ in the opcode. The port exists
    // from version 1100 and accounts for the two extra bytes. Each byte up to the size is written,
    // so no clear is needed.
    write_head(buffer, version, with_port ? 16 : 14, seqnum,
               register_messages ? CONMON_IPC_OPCODE_REGISTER : CONMON_IPC_OPCODE_DEREGISTER,
               CONMON_IPC_STATUS_REQUEST);
    put_u16(buffer->data + 10, channel_type);
    put_u16(buffer->data + 12, direction);
    if (with_port)
        put_u16(buffer->data + 14, port);
    return AUD_SUCCESS;
}

aud_error_t conmon_ipc_write_subscribe_request(conmon_ipc_message_t *buffer, uint16_t version, uint16_t seqnum,
                                               uint16_t channel_type, const char *device_name, uint16_t port)
{
    return write_subscribe(buffer, version, seqnum, CONMON_IPC_OPCODE_SUBSCRIBE, channel_type, device_name, port);
}

aud_error_t conmon_ipc_write_unsubscribe_request(conmon_ipc_message_t *buffer, uint16_t version, uint16_t seqnum,
                                                 uint16_t channel_type, const char *device_name, uint16_t port)
{
    return write_subscribe(buffer, version, seqnum, CONMON_IPC_OPCODE_UNSUBSCRIBE, channel_type, device_name, port);
}

aud_error_t conmon_ipc_write_send_message(conmon_ipc_message_t *buffer, uint16_t version, uint16_t seqnum,
                                          uint16_t channel_type, const aud_utime_t *timeout,
                                          const char *device_name, uint16_t message_class,
                                          const conmon_vendor_id_t *vendor_id, const conmon_message_body_t *body,
                                          uint16_t body_length)
{
    // The length is tested before the buffer is touched. A null body is accepted as long as the
    // length is 0.
    if (!buffer || body_length > CONMON_MESSAGE_MAX_BODY_SIZE || (body_length && !body))
        return AUD_ERR_INVALIDPARAMETER;
    const bool control = channel_type == CONMON_CHANNEL_TYPE_CONTROL;
    // Control messages name their target device and carry a timeout, which adds 40 bytes before
    // the embedded head. validate_send_message relies on the same two offsets.
    const size_t head_at = control ? 52 : 12;
    const size_t size = head_at + CONMON_MESSAGE_HEAD_SIZE + body_length;
    // Clears up to the end of the embedded head, so that a null vendor id and head fields not set
    // below go out as zeros. The body needs no clear because the copy covers it fully.
    memset(buffer->data + CONMON_IPC_HEAD_SIZE, 0, head_at + CONMON_MESSAGE_HEAD_SIZE - CONMON_IPC_HEAD_SIZE);
    write_head(buffer, version, size, seqnum, CONMON_IPC_OPCODE_SEND_MESSAGE, CONMON_IPC_STATUS_REQUEST);
    put_u16(buffer->data + 10, channel_type);
    if (control) {
        // Seconds and microseconds are cut to 32 bits each; a null timeout is sent as 0 and 0.
        put_u32(buffer->data + 12, timeout ? static_cast<uint32_t>(timeout->tv_sec) : 0);
        put_u32(buffer->data + 16, timeout ? static_cast<uint32_t>(timeout->tv_usec) : 0);
        conmon_detail::put_text_field(buffer->data + 20, CONMON_NAME_LENGTH, device_name);
    }
    // From here the fields belong to the ConMon message itself and are big-endian. Its size counts
    // its own head and the body but not the IPC prefix, and embedded_size expects it that way.
    conmon_message_head *head = reinterpret_cast<conmon_message_head *>(buffer->data + head_at);
    aud_put_u16_be(head->message_class, message_class);
    aud_put_u16_be(head->size, static_cast<uint16_t>(CONMON_MESSAGE_HEAD_SIZE + body_length));
    if (vendor_id)
        head->vendor_id = *vendor_id;
    if (body_length)
        memcpy(buffer->data + head_at + CONMON_MESSAGE_HEAD_SIZE, body->data, body_length);
    return AUD_SUCCESS;
}

aud_error_t conmon_ipc_write_set_tx_metering_enabled_request(conmon_ipc_message_t *buffer, uint16_t version,
                                                             uint16_t seqnum, aud_bool_t enabled)
{
    if (!buffer)
        return AUD_ERR_INVALIDPARAMETER;
    // The head is the whole message: the opcode alone says on or off.
    write_head(buffer, version, CONMON_IPC_HEAD_SIZE, seqnum,
               enabled ? CONMON_IPC_OPCODE_ENABLE_TX_METERING : CONMON_IPC_OPCODE_DISABLE_TX_METERING,
               CONMON_IPC_STATUS_REQUEST);
    return AUD_SUCCESS;
}

aud_error_t conmon_ipc_write_connect_response(conmon_ipc_message_t *buffer, const conmon_ipc_message_t *request,
                                              uint16_t server_flags, const conmon_server_version_t *server_version,
                                              uint32_t server_build, const char *device_name,
                                              const char *domain_name, const dante_instance_id_t *instance_id,
                                              const conmon_networks_t *networks)
{
    if (!buffer || !request)
        return AUD_ERR_INVALIDPARAMETER;
    // Version, sequence number and opcode are copied out before the buffer is cleared. The
    // response repeats the request's sequence number and opcode.
    const uint16_t version = response_version(request->head.version);
    const uint16_t seqnum = request->head.seqnum;
    const uint16_t opcode = request->head.opcode;
    const uint16_t count = network_count(networks);
    if (version >= CONMON_IPC_VERSION_1200) {
        const size_t size = kRespRecords + kNetworkRecordSize * count;
        // Clears the head too, so it has to precede write_head. The clear also leaves the fields
        // that only newer versions fill at zero.
        memset(buffer->data, 0, size);
        write_head(buffer, version, size, seqnum, opcode, CONMON_IPC_STATUS_RESPONSE);
        put_u16(buffer->data + kRespFlags, server_flags);
        conmon_detail::put_text_field(buffer->data + kRespDeviceName, CONMON_NAME_LENGTH, device_name);
        conmon_detail::put_text_field(buffer->data + kRespDomainName, CONMON_DOMAIN_NAME_LENGTH, domain_name);
        put_instance_id(buffer->data + kRespInstanceId, instance_id);
        put_u16(buffer->data + kRespNumNetworks, count);
        // These two fields drive the reader's steps through the records, and validate_connect
        // computes the expected size from them; they must match where the loop below really puts
        // the records.
        put_u16(buffer->data + kRespRecordSize, kNetworkRecordSize);
        put_u16(buffer->data + kRespRecordsOffset, kRespRecords);
        // Peers from 1200 up to just below 1400 get this same layout with the server version and
        // build left at zero.
        if (version >= CONMON_IPC_VERSION_1400 && server_version) {
            buffer->data[kRespServerVersion] = server_version->major;
            buffer->data[kRespServerVersion + 1] = server_version->minor;
            put_u16(buffer->data + kRespServerVersion + 2, server_version->build);
        }
        if (version >= CONMON_IPC_VERSION_1400)
            put_u32(buffer->data + kRespServerBuild, server_build);
        for (uint16_t i = 0; i < count; ++i)
            put_network(buffer->data + kRespRecords + kNetworkRecordSize * i, networks->networks[i], false);
        return AUD_SUCCESS;
    }
    // Peers below 1200 get neither server flags, domain name nor server version; two networks make
    // 56 + 176 = 232 bytes.
    const size_t size = kOldRespRecords + kOldNetworkRecordSize * count;
    memset(buffer->data, 0, size);
    write_head(buffer, version, size, seqnum, opcode, CONMON_IPC_STATUS_RESPONSE);
    conmon_detail::put_text_field(buffer->data + kRespDeviceName, CONMON_NAME_LENGTH, device_name);
    // The ten bytes written here cover the device id at 44 and the process id at 52 in one go.
    put_instance_id(buffer->data + kOldRespDeviceId, instance_id);
    put_u16(buffer->data + kOldRespNumNetworks, count);
    for (uint16_t i = 0; i < count; ++i)
        put_network(buffer->data + kOldRespRecords + kOldNetworkRecordSize * i, networks->networks[i], true);
    return AUD_SUCCESS;
}

aud_error_t conmon_ipc_write_register_messages_response(conmon_ipc_message_t *buffer,
                                                        const conmon_ipc_message_t *request)
{
    if (!buffer || !request)
        return AUD_ERR_INVALIDPARAMETER;
    uint16_t channel_type = 0;
    uint16_t direction = 0;
    uint16_t port = 0;
    // Repeats the request's fields in the response. The reader writes nothing when the request is
    // too short, so the zeros set above are sent in that case.
    conmon_ipc_read_register(request, &channel_type, &direction, &port);
    const uint16_t version = response_version(request->head.version);
    const bool with_port = version >= CONMON_IPC_VERSION_1100;
    write_head(buffer, version, with_port ? 16 : 14, request->head.seqnum, request->head.opcode,
               CONMON_IPC_STATUS_RESPONSE);
    put_u16(buffer->data + 10, channel_type);
    put_u16(buffer->data + 12, direction);
    if (with_port)
        put_u16(buffer->data + 14, port);
    return AUD_SUCCESS;
}

aud_error_t conmon_ipc_write_subscribe_response(conmon_ipc_message_t *buffer, const conmon_ipc_message_t *request,
                                                const conmon_client_subscription *subscription)
{
    if (!buffer || !request)
        return AUD_ERR_INVALIDPARAMETER;
    const uint16_t version = response_version(request->head.version);
    const bool old_layout = version < CONMON_IPC_VERSION_1100;
    const size_t records = old_layout ? 12 : 16;
    const size_t size = records + (old_layout ? kOldSubRecordSize : kSubRecordSize);
    // The request's sequence number and opcode are read after this clear, so request and buffer
    // must be different messages. The record is not included because put_subscription clears it.
    memset(buffer->data, 0, records);
    write_head(buffer, version, size, request->head.seqnum, request->head.opcode, CONMON_IPC_STATUS_RESPONSE);
    // The response holds exactly one record, and the count says so even when a null subscription
    // makes that record all zeros. The total is 16 + 72 = 88 bytes, or 12 + 48 = 60 in the old
    // layout.
    put_u16(buffer->data + 10, 1);
    if (!old_layout)
        put_u16(buffer->data + 12, CONMON_CHANNEL_DIRECTION_RX);
    put_subscription(buffer->data + records, version, subscription);
    return AUD_SUCCESS;
}

aud_error_t conmon_ipc_write_networks_changed(conmon_ipc_message_t *buffer, uint16_t version, uint16_t seqnum,
                                              const conmon_networks_t *networks)
{
    if (!buffer)
        return AUD_ERR_INVALIDPARAMETER;
    version = response_version(version);
    const uint16_t count = network_count(networks);
    const bool old_layout = version < CONMON_IPC_VERSION_1200;
    // From version 1200 the record size and the record offset stand at 12 and 14, so the records
    // start four bytes later.
    const size_t records = old_layout ? 12 : 16;
    const size_t step = old_layout ? kOldNetworkRecordSize : kNetworkRecordSize;
    const size_t size = records + step * count;
    // Only the part before the records is cleared here; put_network clears each record before it
    // fills it.
    memset(buffer->data, 0, records);
    write_head(buffer, version, size, seqnum, CONMON_IPC_OPCODE_NETWORKS_CHANGED, CONMON_IPC_STATUS_EVENT);
    put_u16(buffer->data + 10, count);
    if (!old_layout) {
        put_u16(buffer->data + 12, kNetworkRecordSize);
        put_u16(buffer->data + 14, static_cast<uint16_t>(records));
    }
    for (uint16_t i = 0; i < count; ++i)
        put_network(buffer->data + records + step * i, networks->networks[i], old_layout);
    return AUD_SUCCESS;
}

aud_error_t conmon_ipc_write_subscriptions_changed(conmon_ipc_message_t *buffer, uint16_t version, uint16_t seqnum,
                                                   uint16_t direction, uint16_t count,
                                                   const conmon_client_subscription *subscriptions)
{
    if (!buffer || (count && !subscriptions))
        return AUD_ERR_INVALIDPARAMETER;
    version = response_version(version);
    const bool old_layout = version < CONMON_IPC_VERSION_1100;
    const size_t records = old_layout ? 12 : 16;
    const size_t step = old_layout ? kOldSubRecordSize : kSubRecordSize;
    const size_t size = records + step * count;
    // The count comes from the caller and is not capped, so the total is tested before the first
    // write. On AUD_ERR_NOBUFS the buffer is unchanged, and the caller can split the list.
    if (size > CONMON_IPC_MAX_MESSAGE_SIZE)
        return AUD_ERR_NOBUFS;
    memset(buffer->data, 0, records);
    write_head(buffer, version, size, seqnum, CONMON_IPC_OPCODE_SUBSCRIPTIONS_CHANGED, CONMON_IPC_STATUS_EVENT);
    put_u16(buffer->data + 10, count);
    // In the old layout the first record already starts at 12, so there is no room for a
    // direction. conmon_ipc_read_subscription_changes reports receive for such messages.
    if (!old_layout)
        put_u16(buffer->data + 12, direction);
    for (uint16_t i = 0; i < count; ++i)
        put_subscription(buffer->data + records + step * i, version, &subscriptions[i]);
    return AUD_SUCCESS;
}

aud_error_t conmon_ipc_legacy_write_metering_addresses(conmon_ipc_message_t *buffer, uint16_t version,
                                                       uint16_t seqnum, uint16_t direction, uint16_t count,
                                                       const conmon_subscription_info_t *infos)
{
    if (!buffer || (count && !infos))
        return AUD_ERR_INVALIDPARAMETER;
    version = response_version(version);
    size_t total = 0;
    // A first pass adds up the addresses so that the size is known before anything is written. It
    // must cap each count just as the second pass does, or the offsets would run past the computed
    // size.
    for (uint16_t i = 0; i < count; ++i)
        total += infos[i].addresses.num_addrs < CONMON_MAX_NETWORKS ? infos[i].addresses.num_addrs
                                                                    : size_t(CONMON_MAX_NETWORKS);
    const size_t area = kLegacyEntries + kLegacyEntrySize * count;
    const size_t size = area + kLegacyAddressSize * total;
    if (size > CONMON_IPC_MAX_MESSAGE_SIZE)
        return AUD_ERR_NOBUFS;
    memset(buffer->data, 0, size);
    write_head(buffer, version, size, seqnum, CONMON_IPC_OPCODE_LEGACY_METERING_ADDRESSES, CONMON_IPC_STATUS_EVENT);
    put_u16(buffer->data + 10, CONMON_CHANNEL_TYPE_METERING);
    put_u16(buffer->data + 12, direction);
    put_u16(buffer->data + 14, count);
    put_u16(buffer->data + 16, static_cast<uint16_t>(total));
    // Runs through the address area while the loop fills the entries. With two entries the area
    // starts at 52; if the first has two addresses, they take 52 to 67 and the second entry's
    // offset is 68.
    size_t next = area;
    for (uint16_t i = 0; i < count; ++i) {
        uint8_t *entry = buffer->data + kLegacyEntries + kLegacyEntrySize * i;
        const conmon_endpoint_addresses_t &addresses = infos[i].addresses;
        const uint16_t taken = addresses.num_addrs < CONMON_MAX_NETWORKS ? addresses.num_addrs
                                                                        : uint16_t(CONMON_MAX_NETWORKS);
        put_instance_id(entry, &infos[i].instance_id);
        put_u16(entry + 10, taken);
        // The offset counts from the start of the message, not from the address area.
        put_u16(entry + 12, static_cast<uint16_t>(next));
        for (uint16_t a = 0; a < taken; ++a) {
            put_u32(buffer->data + next, addresses.addrs[a].addr);
            put_u16(buffer->data + next + 4, addresses.addrs[a].port);
            next += kLegacyAddressSize;
        }
    }
    return AUD_SUCCESS;
}

// ---- readers ----

aud_error_t conmon_ipc_read_connect_response(const conmon_ipc_message_t *message, uint16_t *server_flags,
                                             conmon_server_version_t *server_version, uint32_t *server_build,
                                             char *device_name, char *domain_name, dante_instance_id_t *instance_id,
                                             conmon_networks_t *networks)
{
    if (!message)
        return AUD_ERR_INVALIDPARAMETER;
    // Done before the length is tested, so a response that is too short leaves the caller with no
    // networks. The other outputs are not written in that case. Each output pointer may be null.
    if (networks)
        memset(networks, 0, sizeof *networks);
    const size_t length = extent(message);
    const uint16_t version = message->head.version;
    if (version >= CONMON_IPC_VERSION_1200) {
        if (length < kRespRecords)
            return AUD_ERR_INVALIDDATA;
        if (server_flags)
            *server_flags = u16(message, kRespFlags);
        // The copy zero-fills its target to the end, so device_name needs room for
        // CONMON_NAME_LENGTH bytes and domain_name for CONMON_DOMAIN_NAME_LENGTH. Both come back
        // terminated even if the sender's field is not.
        conmon_detail::copy_text_field(device_name, CONMON_NAME_LENGTH, message->data + kRespDeviceName,
                                       CONMON_NAME_LENGTH);
        conmon_detail::copy_text_field(domain_name, CONMON_DOMAIN_NAME_LENGTH, message->data + kRespDomainName,
                                       CONMON_DOMAIN_NAME_LENGTH);
        if (instance_id)
            get_instance_id(message->data + kRespInstanceId, instance_id);
        // Versions from 1200 to below 1400 have these bytes but do not fill them, so the version
        // and build are reported as 0 whatever the message holds there.
        const bool versioned = version >= CONMON_IPC_VERSION_1400;
        if (server_version) {
            memset(server_version, 0, sizeof *server_version);
            if (versioned) {
                server_version->major = message->data[kRespServerVersion];
                server_version->minor = message->data[kRespServerVersion + 1];
                server_version->build = u16(message, kRespServerVersion + 2);
            }
        }
        if (server_build)
            *server_build = versioned ? get_u32(message->data + kRespServerBuild) : 0;
        // Count, offset and step are passed on as the message gives them; read_networks does the
        // capping and the bounds tests.
        if (networks)
            read_networks(message, length, u16(message, kRespNumNetworks), u16(message, kRespRecordsOffset),
                          u16(message, kRespRecordSize), false, networks);
        return AUD_SUCCESS;
    }
    if (length < kOldRespRecords)
        return AUD_ERR_INVALIDDATA;
    // The old layout has no server flags and, further down, no domain name; both are reported as
    // empty.
    if (server_flags)
        *server_flags = 0;
    conmon_detail::copy_text_field(device_name, CONMON_NAME_LENGTH, message->data + kRespDeviceName,
                                   CONMON_NAME_LENGTH);
    if (domain_name)
        memset(domain_name, 0, CONMON_DOMAIN_NAME_LENGTH);
    if (instance_id) {
        memcpy(instance_id->device_id.data, message->data + kOldRespDeviceId, sizeof instance_id->device_id.data);
        instance_id->process_id = u16(message, kOldRespProcessId);
    }
    if (networks)
        read_networks(message, length, u16(message, kOldRespNumNetworks), kOldRespRecords, kOldNetworkRecordSize,
                      true, networks);
    return AUD_SUCCESS;
}

aud_error_t conmon_ipc_read_networks_changed(const conmon_ipc_message_t *message, conmon_networks_t *networks)
{
    if (!message || !networks)
        return AUD_ERR_INVALIDPARAMETER;
    memset(networks, 0, sizeof *networks);
    const size_t length = extent(message);
    if (message->head.version >= CONMON_IPC_VERSION_1200) {
        if (length < 16)
            return AUD_ERR_INVALIDDATA;
        // The arguments are the count at 10, the record offset at 14 and the record size at 12, so
        // the last two are not in wire order.
        read_networks(message, length, u16(message, 10), u16(message, 14), u16(message, 12), false, networks);
        return AUD_SUCCESS;
    }
    if (length < 12)
        return AUD_ERR_INVALIDDATA;
    // Without announced values, the records start at 12 and follow each other every 88 bytes.
    read_networks(message, length, u16(message, 10), 12, kOldNetworkRecordSize, true, networks);
    return AUD_SUCCESS;
}

// Reads only the part before the records, which tells the caller how many times to call
// conmon_ipc_read_subscription_change. It does not check that the announced records are present;
// that happens per record.
aud_error_t conmon_ipc_read_subscription_changes(const conmon_ipc_message_t *message, uint16_t *direction,
                                                 uint16_t *count)
{
    if (!message)
        return AUD_ERR_INVALIDPARAMETER;
    const bool with_direction = message->head.version >= CONMON_IPC_VERSION_1100;
    if (extent(message) < size_t(with_direction ? 14 : 12))
        return AUD_ERR_INVALIDDATA;
    if (count)
        *count = u16(message, 10);
    if (direction)
        *direction = with_direction ? u16(message, 12) : uint16_t(CONMON_CHANNEL_DIRECTION_RX);
    return AUD_SUCCESS;
}

aud_error_t conmon_ipc_read_subscription_change(const conmon_ipc_message_t *message, uint16_t index,
                                                conmon_client_subscription *subscription)
{
    if (!message || !subscription)
        return AUD_ERR_INVALIDPARAMETER;
    // Cleared before the checks, so the caller has an empty subscription and no leftover from an
    // earlier index when this fails.
    conmon_client_subscription_clear(subscription);
    const size_t length = extent(message);
    if (length < 12)
        return AUD_ERR_INVALIDDATA;
    // An index past the announced count is the caller's mistake, while an announced record that
    // does not fit in the message is bad data; the two errors keep these apart.
    if (index >= u16(message, 10))
        return AUD_ERR_INVALIDPARAMETER;
    const uint16_t version = message->head.version;
    const bool old_layout = version < CONMON_IPC_VERSION_1100;
    const size_t step = old_layout ? kOldSubRecordSize : kSubRecordSize;
    // Record 2 of the newer layout starts at 16 + 2 * 72 = 160 and needs a length of 232.
    const uint64_t at = (old_layout ? 12 : 16) + uint64_t(index) * step;
    if (!fits(at, step, length))
        return AUD_ERR_INVALIDDATA;
    const uint8_t *record = message->data + at;
    const uint16_t flags = get_u16(record);
    // A local copy guarantees a terminated name even when the field in the message is full.
    char name[CONMON_NAME_LENGTH];
    conmon_detail::copy_text_field(name, sizeof name, record + 4, CONMON_NAME_LENGTH);
    dante_instance_id_t id;
    get_instance_id(record + 36, &id);
    // Old records are rebuilt through the receive-side initialiser from channel type, name and
    // rxstatus. The instance id is the sole optional part, because 48 bytes hold no addresses.
    if (old_layout) {
        const conmon_client_subscription_rx_key key = {get_u16(record + 2), name, 0};
        conmon_client_subscription_initialise_rx(subscription, &key, get_u16(record + 46));
        if (flags & kSubFlagInstanceId)
            conmon_client_subscription_set_instance_id(subscription, &id);
        return AUD_SUCCESS;
    }
    // The four parts that are present in each newer record are marked valid at once; instance id
    // and addresses get their bits below, when the record's flags announce them.
    subscription->valid = CONMON_SUBSCRIPTION_VALID_CHANNEL_TYPE | CONMON_SUBSCRIPTION_VALID_DEVICE_NAME
                        | CONMON_SUBSCRIPTION_VALID_PORT | CONMON_SUBSCRIPTION_VALID_RXSTATUS;
    subscription->channel_type = get_u16(record + 2);
    memcpy(subscription->device_name, name, sizeof name);
    subscription->rxstatus = get_u16(record + 46);
    subscription->port = get_u16(record + 48);
    if (flags & kSubFlagInstanceId) {
        subscription->valid |= CONMON_SUBSCRIPTION_VALID_INSTANCE_ID;
        subscription->instance_id = id;
    }
    if (flags & kSubFlagAddresses) {
        subscription->valid |= CONMON_SUBSCRIPTION_VALID_ADDRESSES;
        get_endpoint_addresses(record + 52, &subscription->addresses);
    }
    // Records of 1100 up to just below 1300 have the same size but do not carry these counts, so
    // their two bytes are not interpreted.
    if (version >= CONMON_IPC_VERSION_1300) {
        subscription->connections_available = record[50];
        subscription->connections_active = record[51];
    }
    return AUD_SUCCESS;
}

aud_error_t conmon_ipc_legacy_read_subscription_address(const conmon_ipc_message_t *message, uint16_t index,
                                                        conmon_subscription_info_t *info)
{
    if (!message || !info)
        return AUD_ERR_INVALIDPARAMETER;
    // On an error the info stays all zero, because the fields are filled only after the last
    // check.
    memset(info, 0, sizeof *info);
    const size_t length = extent(message);
    if (length < kLegacyEntries)
        return AUD_ERR_INVALIDDATA;
    const uint16_t entries = u16(message, 14);
    if (index >= entries)
        return AUD_ERR_INVALIDPARAMETER;
    const uint64_t entry = kLegacyEntries + kLegacyEntrySize * uint64_t(index);
    if (!fits(entry, kLegacyEntrySize, length))
        return AUD_ERR_INVALIDDATA;
    const uint8_t *p = message->data + entry;
    const uint16_t count = get_u16(p + 10);
    const uint16_t first = get_u16(p + 12);
    // Addresses beyond the capacity of the info are ignored, and the bounds test below covers only
    // those that are taken.
    const uint16_t taken = count < CONMON_MAX_NETWORKS ? count : uint16_t(CONMON_MAX_NETWORKS);
    const uint64_t area = kLegacyEntries + kLegacyEntrySize * uint64_t(entries);
    // The same rule as in validate_legacy_metering: the addresses start behind the last entry and
    // end inside the message.
    if (taken && (first < area || !fits(first, kLegacyAddressSize * uint64_t(taken), length)))
        return AUD_ERR_INVALIDDATA;
    get_instance_id(p, &info->instance_id);
    for (uint16_t i = 0; i < taken; ++i) {
        const uint8_t *address = message->data + first + kLegacyAddressSize * i;
        info->addresses.addrs[i].addr = get_u32(address);
        info->addresses.addrs[i].port = get_u16(address + 4);
        // The legacy layout has no valid flags, so they are derived: two addresses give 0x3.
        info->addresses.valid_flags |= static_cast<uint16_t>(1u << i);
    }
    info->addresses.num_addrs = taken;
    return AUD_SUCCESS;
}

aud_error_t conmon_ipc_read_connect_request(const conmon_ipc_message_t *message, char *client_name,
                                            uint16_t *keepalive)
{
    if (!message)
        return AUD_ERR_INVALIDPARAMETER;
    const size_t length = extent(message);
    // At least one byte of the name must be present, if only its terminator.
    if (length <= kConnectName)
        return AUD_ERR_INVALIDDATA;
    const bool with_keepalive = message->head.version >= CONMON_IPC_VERSION_1400;
    if (with_keepalive && length < kConnectRequestSize)
        return AUD_ERR_INVALIDDATA;
    // An old request may end before the 32 bytes of a name field are used up, so the copy is
    // limited to what the message holds: 14 bytes in total leave 4 for the name and its
    // terminator.
    const size_t available = length - kConnectName;
    conmon_detail::copy_text_field(client_name, CONMON_NAME_LENGTH, message->data + kConnectName,
                                   available < CONMON_NAME_LENGTH ? available : size_t(CONMON_NAME_LENGTH));
    if (keepalive)
        *keepalive = with_keepalive ? u16(message, kConnectKeepalive) : 0;
    return AUD_SUCCESS;
}

// Serves register and deregister requests, and conmon_ipc_write_register_messages_response uses it
// to repeat the fields. Outputs may be null, and none is written when the message is too short;
// that writer depends on this. Below version 1100 the port is reported as 0.
aud_error_t conmon_ipc_read_register(const conmon_ipc_message_t *message, uint16_t *channel_type,
                                     uint16_t *direction, uint16_t *port)
{
    if (!message)
        return AUD_ERR_INVALIDPARAMETER;
    const bool with_port = message->head.version >= CONMON_IPC_VERSION_1100;
    if (extent(message) < size_t(with_port ? 16 : 14))
        return AUD_ERR_INVALIDDATA;
    if (channel_type)
        *channel_type = u16(message, 10);
    if (direction)
        *direction = u16(message, 12);
    if (port)
        *port = with_port ? u16(message, 14) : 0;
    return AUD_SUCCESS;
}

aud_error_t conmon_ipc_read_subscribe_request(const conmon_ipc_message_t *message,
                                              conmon_ipc_subscribe_request_info *address_info)
{
    if (!message || !address_info)
        return AUD_ERR_INVALIDPARAMETER;
    memset(address_info, 0, sizeof *address_info);
    const size_t length = extent(message);
    const bool with_port = message->head.version >= CONMON_IPC_VERSION_1100;
    const size_t name_at = with_port ? 14 : 12;
    // A terminator found at or behind name_at also proves that the channel type at 10 and the port
    // at 12 lie inside the message, so they need no test of their own.
    if (check_name(message, length, name_at, CONMON_IPC_STATUS_INVALID_SIZE) != 0)
        return AUD_ERR_INVALIDDATA;
    address_info->channel_type = u16(message, 10);
    address_info->port = with_port ? u16(message, 12) : 0;
    // Points into the message and is not a copy: it holds only while the caller keeps that buffer
    // unchanged.
    address_info->device_name = reinterpret_cast<const char *>(message->data + name_at);
    return AUD_SUCCESS;
}

// ---- validation, statuses and texts ----

uint16_t conmon_ipc_validate(const conmon_ipc_message_t *message, size_t length)
{
    // Returns 0 for a message that may be read, else the IPC status that names the problem. The
    // length limits come first, as the head may be read only when all of it has arrived.
    if (!message || length < CONMON_IPC_HEAD_SIZE || length > CONMON_IPC_MAX_MESSAGE_SIZE)
        return CONMON_IPC_STATUS_INVALID_SIZE;
    const conmon_ipc_head &head = message->head;
    // The top four bits are the major version and must be 1. Any 0x1xxx is let through, also one
    // newer than the current version, while 0x2000 is refused.
    if ((head.version >> 12) != 1)
        return CONMON_IPC_STATUS_INVALID_VERSION;
    // Must match exactly. The checks below and the readers use the size from the head, so this
    // comparison ties them to the bytes that arrived.
    if (head.size != length)
        return CONMON_IPC_STATUS_INVALID_SIZE;
    // The low twelve bits hold the status; the top four are ignored here, as they are in
    // conmon_ipc_status_to_string.
    const uint16_t kind = head.status & 0xFFF;
    if (kind > CONMON_IPC_STATUS_EVENT)
        return 0; // an error response: nothing follows its head that needs checking
    const size_t size = head.size;
    const bool v1100 = head.version >= CONMON_IPC_VERSION_1100;

    switch (head.opcode) {
    case CONMON_IPC_OPCODE_NULL:
    // These opcodes say all there is to say in the head, so any kind of message and any extra
    // bytes are accepted.
    case CONMON_IPC_OPCODE_DISCONNECT:
    case CONMON_IPC_OPCODE_ENABLE_TX_METERING:
    case CONMON_IPC_OPCODE_DISABLE_TX_METERING:
        return 0;
    case CONMON_IPC_OPCODE_CONNECT:
        return validate_connect(message, size, head.version, kind);
    case CONMON_IPC_OPCODE_SET_DANTE_DEVICE_NAME:
    case CONMON_IPC_OPCODE_DANTE_DEVICE_NAME_CHANGED:
        // The 32-byte name field starts at offset 10, hence 42; only the length is tested.
        return size >= 42 ? 0 : uint16_t(CONMON_IPC_STATUS_INVALID_SIZE);
    case CONMON_IPC_OPCODE_DNS_DOMAIN_NAME_CHANGED:
        // Offset 10 plus a domain name field of 256 bytes.
        return size >= 266 ? 0 : uint16_t(CONMON_IPC_STATUS_INVALID_SIZE);
    case CONMON_IPC_OPCODE_SET_REMOTE_CONTROL_ALLOWED:
        return size >= 12 ? 0 : uint16_t(CONMON_IPC_STATUS_INVALID_SIZE);
    case CONMON_IPC_OPCODE_REGISTER:
    case CONMON_IPC_OPCODE_DEREGISTER:
        // A response passes without a look at its fields; conmon_ipc_read_register tests the
        // length for itself.
        if (kind == CONMON_IPC_STATUS_RESPONSE)
            return 0;
        if (kind == CONMON_IPC_STATUS_EVENT)
            return CONMON_IPC_STATUS_INVALID_STATUS;
        if (size < (v1100 ? 16u : 14u))
            return CONMON_IPC_STATUS_INVALID_SIZE;
        // The size test above makes both reads possible. The comparison for the direction expects
        // receive to be the highest direction value.
        if (u16(message, 10) >= CONMON_NUM_CHANNELS || u16(message, 12) > CONMON_CHANNEL_DIRECTION_RX)
            return CONMON_IPC_STATUS_INVALID_DATA;
        return 0;
    case CONMON_IPC_OPCODE_SUBSCRIBE:
    case CONMON_IPC_OPCODE_UNSUBSCRIBE:
        if (kind == CONMON_IPC_STATUS_EVENT)
            return CONMON_IPC_STATUS_INVALID_STATUS;
        if (kind == CONMON_IPC_STATUS_RESPONSE) {
            // An unsubscribe response, or a subscribe response that is just a head, has no record
            // to check.
            if (head.opcode != CONMON_IPC_OPCODE_SUBSCRIBE || size <= CONMON_IPC_HEAD_SIZE)
                return 0;
            if (size < 12)
                return CONMON_IPC_STATUS_INVALID_SIZE;
            // Records must fit, but extra bytes are allowed. One record needs 16 + 72 = 88 bytes,
            // or 12 + 48 = 60 below version 1100. The product is formed in 64 bits so that a large
            // count cannot wrap.
            const uint64_t need = v1100 ? 16 + kSubRecordSize * uint64_t(u16(message, 10))
                                        : 12 + kOldSubRecordSize * uint64_t(u16(message, 10));
            return size >= need ? 0 : uint16_t(CONMON_IPC_STATUS_INVALID_SIZE);
        }
        if (size < (v1100 ? 16u : 14u))
            return CONMON_IPC_STATUS_INVALID_SIZE;
        // The control channel takes no subscriptions; its messages name their target device
        // directly.
        if (u16(message, 10) == CONMON_CHANNEL_TYPE_CONTROL || u16(message, 10) >= CONMON_NUM_CHANNELS)
            return CONMON_IPC_STATUS_INVALID_DATA;
        return check_name(message, size, v1100 ? 14 : 12, CONMON_IPC_STATUS_INVALID_SIZE);
    case CONMON_IPC_OPCODE_SEND_MESSAGE:
        return validate_send_message(message, size, kind);
    case CONMON_IPC_OPCODE_NETWORKS_CHANGED:
        if (kind != CONMON_IPC_STATUS_EVENT)
            return CONMON_IPC_STATUS_INVALID_STATUS;
        if (head.version >= CONMON_IPC_VERSION_1200) {
            if (size < 16)
                return CONMON_IPC_STATUS_INVALID_SIZE;
            // Here the size must match exactly, with this code's own record size: two networks
            // give 16 + 72 = 88 bytes, and 12 + 176 = 188 in the old layout below.
            return size == 16 + kNetworkRecordSize * uint64_t(u16(message, 10))
                       ? 0
                       : uint16_t(CONMON_IPC_STATUS_INVALID_DATA);
        }
        if (size < 12)
            return CONMON_IPC_STATUS_INVALID_SIZE;
        return size == 12 + kOldNetworkRecordSize * uint64_t(u16(message, 10))
                   ? 0
                   : uint16_t(CONMON_IPC_STATUS_INVALID_DATA);
    case CONMON_IPC_OPCODE_CHANNEL_MESSAGE:
        return validate_channel_message(message, size, kind, false);
    case CONMON_IPC_OPCODE_NAMED_CHANNEL_MESSAGE:
        return validate_channel_message(message, size, kind, true);
    case CONMON_IPC_OPCODE_LEGACY_METERING_ADDRESSES:
        return validate_legacy_metering(message, size, kind);
    case CONMON_IPC_OPCODE_SUBSCRIPTIONS_CHANGED: {
        if (kind != CONMON_IPC_STATUS_EVENT)
            return CONMON_IPC_STATUS_INVALID_STATUS;
        // Twelve bytes are enough to read the count at 10. A newer message of 12 to 15 bytes still
        // fails, because the needed size computed next is at least 16.
        if (size < 12)
            return CONMON_IPC_STATUS_INVALID_SIZE;
        const uint64_t need = v1100 ? 16 + kSubRecordSize * uint64_t(u16(message, 10))
                                    : 12 + kOldSubRecordSize * uint64_t(u16(message, 10));
        return size >= need ? 0 : uint16_t(CONMON_IPC_STATUS_INVALID_SIZE);
    }
    default:
        // Unknown opcodes get a status of their own, so the sender can tell them from a damaged
        // message.
        return CONMON_IPC_STATUS_NOT_SUPPORTED;
    }
}

// Expects the bare status. Unlike conmon_ipc_status_to_string it does not mask the top four bits,
// so a value with one of them set ends in the default case as AUD_ERR_SYSTEM. Four statuses share
// AUD_ERR_INVALIDDATA, so the original status cannot be recovered from the result.
aud_error_t conmon_ipc_status_to_error(uint16_t status)
{
    switch (status) {
    case CONMON_IPC_STATUS_REQUEST:
    case CONMON_IPC_STATUS_RESPONSE:
    case CONMON_IPC_STATUS_EVENT:
        return AUD_SUCCESS;
    case CONMON_IPC_STATUS_INVALID_VERSION:
        return AUD_ERR_VERSION;
    case CONMON_IPC_STATUS_INVALID_SIZE:
    case CONMON_IPC_STATUS_INVALID_OPCODE:
    case CONMON_IPC_STATUS_INVALID_STATUS:
    case CONMON_IPC_STATUS_INVALID_DATA:
        return AUD_ERR_INVALIDDATA;
    case CONMON_IPC_STATUS_INTERNAL_ERROR:
        return AUD_ERR_SYSTEM;
    case CONMON_IPC_STATUS_NOT_SUPPORTED:
        return AUD_ERR_NOTSUPPORTED;
    case CONMON_IPC_STATUS_TIMEOUT:
        return AUD_ERR_TIMEDOUT;
    case CONMON_IPC_STATUS_INVALID_STATE:
        return AUD_ERR_INVALIDSTATE;
    case CONMON_IPC_STATUS_NO_BUFFERS:
        return AUD_ERR_NOBUFS;
    case CONMON_IPC_STATUS_NOT_FOUND:
        return AUD_ERR_NOTFOUND;
    default:
        return AUD_ERR_SYSTEM;
    }
}

// Success has several statuses, so the caller supplies the one that fits its message. Errors
// without a case here become an internal error, which means that a round trip through both
// functions does not always give the same value back.
uint16_t conmon_ipc_status_from_error(aud_error_t error, uint16_t status_for_success)
{
    switch (error) {
    case AUD_SUCCESS:
        return status_for_success;
    case AUD_ERR_INVALIDPARAMETER:
    case AUD_ERR_INVALIDDATA:
        return CONMON_IPC_STATUS_INVALID_DATA;
    case AUD_ERR_INVALIDSTATE:
        return CONMON_IPC_STATUS_INVALID_STATE;
    case AUD_ERR_NOTSUPPORTED:
        return CONMON_IPC_STATUS_NOT_SUPPORTED;
    case AUD_ERR_TIMEDOUT:
        return CONMON_IPC_STATUS_TIMEOUT;
    case AUD_ERR_NOTFOUND:
        return CONMON_IPC_STATUS_NOT_FOUND;
    case AUD_ERR_NOBUFS:
        return CONMON_IPC_STATUS_NO_BUFFERS;
    default:
        return CONMON_IPC_STATUS_INTERNAL_ERROR;
    }
}

namespace {

// Goes by the null text to find the end, so a row with value 0 and a text can still be matched.
// Returns null for a value without a row.
const char *lookup(const conmon_ipc_value_text *table, uint16_t value)
{
    for (; table->text; ++table) {
        if (table->value == value)
            return table->text;
    }
    return nullptr;
}

} // namespace

const char *conmon_ipc_status_to_string(uint16_t status)
{
    // Masks the top four bits, so a raw status field can be passed. The result is null for an
    // unknown status and must be tested before it is printed.
    return lookup(CONMON_IPC_STATUS_MAP, status & 0xFFF);
}

const char *conmon_ipc_opcode_to_string(uint16_t opcode)
{
    return lookup(CONMON_IPC_OPCODE_MAP, opcode);
}
