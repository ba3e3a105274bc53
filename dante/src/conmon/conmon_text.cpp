/*
 * Turns ConMon values into text and writes the log lines for message heads and whole IPC messages.
 * The converters look names up in tables or format ids, networks and addresses into a caller's
 * buffer, and return that buffer so a call can stand inside a log argument list.
 * conmon_ipc_log_message drives the rest: it logs the IPC head, checks the message, then picks the
 * body layout by opcode. Table lookups give null for an unlisted value, and the log code swaps in
 * a fallback text before printing. The body of a message is read only after the check has passed.
 */
#include "conmon_text.h"

#include "conmon_bytes.h"
#include "conmon_subscription.h"
#include "dante/platform_shared/aud_sockaddr.h"

#include <cstdio>
#include <cstring>

namespace {

// A row of a value-to-text table. A row with a null text closes the table, and the scans depend on
// it because no row count is passed along.
struct ValueText
{
    uint16_t value;
    const char *text;
};

// Row order does not matter, since both directions of the conversion scan from the top. A new
// channel type needs a row here; without one the logs show it as "unknown" and
// conmon_channel_type_from_string cannot find it.
const ValueText kChannelTypes[] = {
    {CONMON_CHANNEL_TYPE_CONTROL, "control"},
    {CONMON_CHANNEL_TYPE_METERING, "metering"},
    {CONMON_CHANNEL_TYPE_STATUS, "status"},
    {CONMON_CHANNEL_TYPE_BROADCAST, "broadcast"},
    {CONMON_CHANNEL_TYPE_LOCAL, "local"},
    {CONMON_CHANNEL_TYPE_SERIAL, "serial"},
    {CONMON_CHANNEL_TYPE_KEEPALIVE, "keepalive"},
    {CONMON_CHANNEL_TYPE_VENDOR_BROADCAST, "vendor_broadcast"},
    {CONMON_CHANNEL_TYPE_MONITORING, "monitoring"},
    {0, nullptr},
};

// The status values have gaps (0x012 is followed by 0x101), so this table is searched by value and
// cannot be indexed by status.
const ValueText kRxStatuses[] = {
    {CONMON_RXSTATUS_NONE, "none"},
    {CONMON_RXSTATUS_PREPARING, "preparing"},
    {CONMON_RXSTATUS_UNRESOLVED, "unresolved"},
    {CONMON_RXSTATUS_RESOLVED, "resolved"},
    {CONMON_RXSTATUS_UNICAST, "unicast"},
    {CONMON_RXSTATUS_MULTICAST, "multicast"},
    {CONMON_RXSTATUS_COMMS_ERROR, "comms error"},
    {CONMON_RXSTATUS_NO_CONNECTION, "no connection"},
    {CONMON_RXSTATUS_INVALID_REPLY, "invalid reply"},
    {CONMON_RXSTATUS_TX_NO_CHANNEL, "tx no channel"},
    {0, nullptr},
};

// What the logs print where a table has no text for a value.
const char kUnknown[] = "unknown";
// Stands for a subscription field whose valid bit is clear. kUnknown is the other case: the value
// is there but has no name.
const char kNotAvailable[] = "[N/A]";

// Scans for the first row with this value and returns its static text, or null when no row
// matches. Log callers wrap the result in or_unknown.
const char *lookup(const ValueText *table, uint16_t value)
{
    // The loop ends on the null text and not on a value of 0, because 0 is a real entry in both
    // tables: "control" and "none".
    for (; table->text; ++table) {
        if (table->value == value)
            return table->text;
    }
    return nullptr;
}

// Keeps a null from a failed lookup out of a %s argument, where a null pointer is undefined
// behaviour.
const char *or_unknown(const char *text)
{
    return text ? text : kUnknown;
}

// Any nonzero value counts as rx, so a 2 read from a message also prints as "rx".
const char *direction_text(uint16_t direction)
{
    return direction ? "rx" : "tx";
}

// Appends a whole entry to a terminated text of at most size bytes, or nothing when
// it does not fit.
void append_whole(char *buffer, size_t size, const char *entry)
{
    // The buffer must already hold a terminated string, which is why the callers set buffer[0] to
    // 0 before their first append.
    const size_t used = strlen(buffer);
    const size_t length = strlen(entry);
    // The 1 is for the terminator. With size 10 and 4 characters used, a 5-character entry fits
    // exactly (4 + 5 + 1 = 10), while a 6-character one is dropped and the text stays as it was.
    if (used + length + 1 <= size)
        memcpy(buffer + used, entry, length + 1);
}

// Formats 8 bytes as 16 lower-case hex digits, in byte order. The buffer needs 17 bytes, which the
// callers must provide because no size is passed.
char *hex_id(const uint8_t *bytes, char *buffer)
{
    // Each step writes two digits and a terminator, and the next step overwrites that terminator.
    // The last one, at i = 7, fills positions 14 and 15 and leaves the final terminator at 16.
    for (size_t i = 0; i < 8; ++i)
        snprintf(buffer + 2 * i, 3, "%02x", bytes[i]);
    return buffer;
}

// Makes no length check of its own. conmon_ipc_log_message calls it only after conmon_ipc_validate
// has accepted the message.
uint16_t u16(const conmon_ipc_message_t *message, size_t offset)
{
    return conmon_detail::get_u16(message->data + offset);
}

// Serves both the response to a subscribe request and the subscriptions-changed event, as both
// bodies are read by the same two functions. It logs one summary line, then one line per
// subscription, and logs nothing if the summary cannot be read.
void log_subscriptions(aud_log_t *log, aud_loglevel_t level, const conmon_ipc_message_t *message, const char *prefix)
{
    uint16_t direction = 0;
    uint16_t count = 0;
    if (conmon_ipc_read_subscription_changes(message, &direction, &count) != AUD_SUCCESS)
        return;
    aud_log(log, level, "%sdirection=%s num_subscriptions=%d:\n", prefix, direction_text(direction), count);
    for (uint16_t i = 0; i < count; ++i) {
        conmon_client_subscription subscription;
        // Stops at the first entry that cannot be read, so fewer lines than the announced
        // num_subscriptions may follow.
        if (conmon_ipc_read_subscription_change(message, i, &subscription) != AUD_SUCCESS)
            break;
        const uint32_t valid = subscription.valid;
        char port[8];
        char id[CONMON_INSTANCE_ID_STRING_SIZE];
        char addresses[128];
        // The port is made into text first so that the same %s can print either the number or
        // "[N/A]".
        snprintf(port, sizeof port, "%u", subscription.port);
        conmon_instance_id_to_string(&subscription.instance_id, id);
        conmon_endpoint_addresses_to_string(&subscription.addresses, addresses, sizeof addresses);
        // Each field with a valid bit is shown only if that bit is set. The two connection masks
        // have no such test here and are printed as they are.
        aud_log(log, level, "%s  '%s@%s/%s': status=%s instance_id=%s addresses=%s connections=%x/%x\n", prefix,
                (valid & CONMON_SUBSCRIPTION_VALID_CHANNEL_TYPE)
                    ? or_unknown(conmon_channel_type_to_string(subscription.channel_type))
                    : kNotAvailable,
                (valid & CONMON_SUBSCRIPTION_VALID_DEVICE_NAME) ? subscription.device_name : kNotAvailable,
                (valid & CONMON_SUBSCRIPTION_VALID_PORT) ? port : kNotAvailable,
                (valid & CONMON_SUBSCRIPTION_VALID_RXSTATUS)
                    ? or_unknown(conmon_rxstatus_to_string(subscription.rxstatus))
                    : kNotAvailable,
                (valid & CONMON_SUBSCRIPTION_VALID_INSTANCE_ID) ? id : kNotAvailable,
                (valid & CONMON_SUBSCRIPTION_VALID_ADDRESSES) ? addresses : kNotAvailable,
                subscription.connections_available, subscription.connections_active);
    }
}

// Logs the body of a connect message, which has one layout for requests and another for responses.
// Other kinds log nothing, and neither does a body that its reader rejects.
void log_connect(aud_log_t *log, aud_loglevel_t level, const conmon_ipc_message_t *message, const char *prefix,
                 uint16_t kind)
{
    if (kind == CONMON_IPC_STATUS_REQUEST) {
        char name[CONMON_NAME_LENGTH] = {};
        uint16_t keepalive = 0;
        if (conmon_ipc_read_connect_request(message, name, &keepalive) != AUD_SUCCESS)
            return;
        aud_log(log, level, "%sname=%s\n", prefix, name);
        // For a message version below CONMON_IPC_VERSION_1400 the line shows 0, whatever the
        // reader put in keepalive.
        if (message->head.version < CONMON_IPC_VERSION_1400)
            aud_log(log, level, "%skeepalive=0\n", prefix);
        else
            aud_log(log, level, "%s=keepalive=%u\n", prefix, keepalive);
        return;
    }
    if (kind != CONMON_IPC_STATUS_RESPONSE)
        return;
    uint16_t flags = 0;
    conmon_server_version_t version = {};
    uint32_t build = 0;
    char device_name[CONMON_NAME_LENGTH] = {};
    char domain_name[CONMON_DOMAIN_NAME_LENGTH] = {};
    dante_instance_id_t id = {};
    conmon_networks_t networks;
    if (conmon_ipc_read_connect_response(message, &flags, &version, &build, device_name, domain_name, &id,
                                         &networks)
        != AUD_SUCCESS)
        return;
    char id_text[CONMON_INSTANCE_ID_STRING_SIZE];
    char networks_text[1024];
    aud_log(log, level, "%sserver_flags=0x%04x\n", prefix, flags);
    // The fourth number comes from the separate build value and not from the version struct: a
    // version of 4, 2, 1 with a build of 7 prints as 4.2.1.7.
    aud_log(log, level, "%sserver_version=%u.%u.%u.%u\n", prefix, version.major, version.minor, version.build,
            build);
    aud_log(log, level, "%sdante_device_name=%s\n", prefix, device_name);
    aud_log(log, level, "%sdns_domain_name=%s\n", prefix, domain_name);
    aud_log(log, level, "%sid=%s\n", prefix, conmon_instance_id_to_string(&id, id_text));
    // The format has no newline after the second %s because each network line brings its own.
    aud_log(log, level, "%snetworks=%d:\n%s", prefix, networks.num_networks,
            conmon_networks_to_string(&networks, networks_text, sizeof networks_text));
}

// Logs the class and size at the start of a ConMon message carried inside an IPC message. Both are
// big-endian, class first: bytes 00 12 00 40 print as size=0x0040 class=0x0012.
void log_embedded(aud_log_t *log, aud_loglevel_t level, const char *prefix, const uint8_t *head)
{
    aud_log(log, level, "%ssize=0x%04x class=0x%04x\n", prefix, aud_get_u16_be(head + 2), aud_get_u16_be(head));
}

} // namespace

const char *conmon_channel_type_to_string(uint16_t channel_type)
{
    return lookup(kChannelTypes, channel_type);
}

// The search is case-sensitive, so "Control" is not found. A failure cannot be reported as 0,
// since that is the control channel; 0xFFFF is used by no row of the table.
uint16_t conmon_channel_type_from_string(const char *text)
{
    if (!text)
        return 0xFFFF;
    for (const ValueText *entry = kChannelTypes; entry->text; ++entry) {
        if (strcmp(entry->text, text) == 0)
            return entry->value;
    }
    return 0xFFFF;
}

const char *conmon_rxstatus_to_string(uint16_t status)
{
    return lookup(kRxStatuses, status);
}

// A null buffer gives null back, and a null id gives the text "null", so a log line can be built
// without testing the id first.
char *conmon_device_id_to_string(const dante_device_id_t *device_id, char *buffer)
{
    if (!buffer)
        return nullptr;
    if (!device_id) {
        strcpy(buffer, "null");
        return buffer;
    }
    return hex_id(device_id->data, buffer);
}

char *conmon_vendor_id_to_string(const conmon_vendor_id_t *vendor_id, char *buffer)
{
    if (!buffer)
        return nullptr;
    if (!vendor_id) {
        strcpy(buffer, "null");
        return buffer;
    }
    return hex_id(vendor_id->data, buffer);
}

char *conmon_instance_id_to_string(const dante_instance_id_t *instance_id, char *buffer)
{
    if (!buffer)
        return nullptr;
    if (!instance_id) {
        strcpy(buffer, "null");
        return buffer;
    }
    // The 16 digits end in a terminator at position 16, which the next line overwrites with the
    // slash. The suffix takes "/", 4 digits and a terminator, which is 6 bytes and exactly what is
    // left of 22.
    hex_id(instance_id->device_id.data, buffer);
    snprintf(buffer + 16, CONMON_INSTANCE_ID_STRING_SIZE - 16, "/%04x", instance_id->process_id);
    return buffer;
}

// Writes one line per network, each ending in a newline. A null networks pointer leaves an empty
// string, while a null buffer or a size of 0 returns with nothing written.
char *conmon_networks_to_string(const conmon_networks_t *networks, char *buffer, size_t size)
{
    if (!buffer || size == 0)
        return buffer;
    buffer[0] = '\0';
    if (!networks)
        return buffer;
    // The stored count is capped because the array has two entries: a num_networks of 5 still
    // gives at most two lines.
    const unsigned count = networks->num_networks < CONMON_MAX_NETWORKS ? networks->num_networks
                                                                        : unsigned(CONMON_MAX_NETWORKS);
    for (unsigned i = 0; i < count; ++i) {
        const conmon_network_t &network = networks->networks[i];
        // Sixteen bytes hold the longest dotted address, 15 characters, and its terminator.
        char address[16] = "";
        char netmask[16] = "";
        char gateway[16] = "";
        char dns[16] = "";
        aud_inet_ntoa(network.ip_address, address, sizeof address);
        aud_inet_ntoa(network.netmask, netmask, sizeof netmask);
        aud_inet_ntoa(network.gateway, gateway, sizeof gateway);
        aud_inet_ntoa(network.dns_server, dns, sizeof dns);
        char line[256];
        snprintf(line, sizeof line, "  %d: %d %s/%d %02x:%02x:%02x:%02x:%02x:%02x addr:%s mask:%s gw:%s dns:%s\n",
                 int(i), int(network.interface_index), network.is_up ? "up" : "down", int(network.link_speed),
                 network.mac_address[0], network.mac_address[1], network.mac_address[2], network.mac_address[3],
                 network.mac_address[4], network.mac_address[5], address, netmask, gateway, dns);
        append_whole(buffer, size, line);
    }
    return buffer;
}

// Writes a list such as "[a:p,b:p]" with the entries whose valid bit is set. A null addresses
// pointer or a list with no valid entry gives "[]".
char *conmon_endpoint_addresses_to_string(const conmon_endpoint_addresses_t *addresses, char *buffer, size_t size)
{
    if (!buffer || size == 0)
        return buffer;
    buffer[0] = '\0';
    // Even the empty list "[]" needs 3 bytes with its terminator, so a smaller buffer gets an
    // empty string.
    if (size < 3)
        return buffer;
    strcpy(buffer, "[");
    const unsigned count = !addresses ? 0
                           : addresses->num_addrs < CONMON_MAX_NETWORKS ? addresses->num_addrs
                                                                        : unsigned(CONMON_MAX_NETWORKS);
    bool first = true;
    for (unsigned i = 0; i < count; ++i) {
        // Entries are tied to networks by position, so a gap is skipped and does not end the list.
        // With num_addrs 2 and valid_flags 0x2, entry 1 alone is printed, and without a comma
        // since first is still true.
        if (!(addresses->valid_flags & (1u << i)))
            continue;
        char address[16] = "";
        aud_inet_ntoa(addresses->addrs[i].addr, address, sizeof address);
        char entry[32];
        snprintf(entry, sizeof entry, "%s%s:%u", first ? "" : ",", address, addresses->addrs[i].port);
        // Keep room for the closing bracket.
        if (strlen(buffer) + strlen(entry) + 2 > size)
            break;
        strcat(buffer, entry);
        first = false;
    }
    strcat(buffer, "]");
    return buffer;
}

// Writes one numbered line per entry with its instance id and address list. Entries that no longer
// fit are left out, but the loop goes on, so a later, shorter line can still be added.
char *conmon_subscription_infos_to_string(uint16_t count, const conmon_subscription_info_t *infos, char *buffer,
                                          size_t size)
{
    if (!buffer || size == 0)
        return buffer;
    buffer[0] = '\0';
    if (!infos)
        return buffer;
    for (uint16_t i = 0; i < count; ++i) {
        char id[CONMON_INSTANCE_ID_STRING_SIZE];
        // The longest list of two addresses is "[", 21 characters, a comma, 21 characters and "]",
        // which makes 46 bytes with the terminator.
        char addresses[64];
        char line[128];
        snprintf(line, sizeof line, "  %d: %s %s\n", int(i), conmon_instance_id_to_string(&infos[i].instance_id, id),
                 conmon_endpoint_addresses_to_string(&infos[i].addresses, addresses, sizeof addresses));
        append_whole(buffer, size, line);
    }
    return buffer;
}

void conmon_log_message(aud_log_t *log, aud_loglevel_t level, const conmon_message_head *head, const char *prefix)
{
    if (!head)
        return;
    if (!prefix)
        prefix = "";
    char source[CONMON_DEVICE_ID_STRING_SIZE];
    char vendor[CONMON_DEVICE_ID_STRING_SIZE];
    aud_log(log, level, "%ssize  =%u\n", prefix, aud_get_u16_be(head->size));
    aud_log(log, level, "%sseqnum=%u\n", prefix, conmon_message_head_get_seqnum(head));
    aud_log(log, level, "%sclass =%u\n", prefix, conmon_message_head_get_message_class(head));
    aud_log(log, level, "%ssource=%s\n", prefix, conmon_device_id_to_string(&head->source_id, source));
    aud_log(log, level, "%sprocess=%u\n", prefix, conmon_message_head_get_process_id(head));
    aud_log(log, level, "%svendor=%s\n", prefix, conmon_vendor_id_to_string(&head->vendor_id, vendor));
}

// Logs the head of any message it is given, then the body if the message is valid and its opcode
// has a case below. The body cases use fixed offsets into message->data, so they must stay behind
// the validation.
void conmon_ipc_log_message(aud_log_t *log, aud_loglevel_t level, const conmon_ipc_message_t *message, const char *prefix)
{
    if (!message)
        return;
    if (!prefix)
        prefix = "";
    const conmon_ipc_head &head = message->head;
    // These lines come before the check, so a message that fails it still leaves its head in the
    // log.
    aud_log(log, level, "%svers  =0x%04x\n", prefix, head.version);
    aud_log(log, level, "%ssize  =0x%04x\n", prefix, head.size);
    aud_log(log, level, "%sseqnum=0x%04x\n", prefix, head.seqnum);
    aud_log(log, level, "%sopcode=0x%04x (%s)\n", prefix, head.opcode, or_unknown(conmon_ipc_opcode_to_string(head.opcode)));
    aud_log(log, level, "%sstatus=0x%04x (%s)\n", prefix, head.status, or_unknown(conmon_ipc_status_to_string(head.status)));

    // Only a message that would pass as received has its body read, and an error
    // response has nothing after its head.
    const uint16_t kind = head.status & 0xFFF;
    if (conmon_ipc_validate(message, head.size) != 0 || kind > CONMON_IPC_STATUS_EVENT)
        return;
    // Tells whether a subscribe request is logged with its port.
    const bool v1100 = head.version >= CONMON_IPC_VERSION_1100;
    switch (head.opcode) {
    case CONMON_IPC_OPCODE_CONNECT:
        log_connect(log, level, message, prefix, kind);
        break;
    case CONMON_IPC_OPCODE_SET_DANTE_DEVICE_NAME:
    case CONMON_IPC_OPCODE_DANTE_DEVICE_NAME_CHANGED: {
        char name[CONMON_NAME_LENGTH];
        conmon_detail::copy_text_field(name, sizeof name, message->data + 10, CONMON_NAME_LENGTH);
        aud_log(log, level, "dante_device_name=%s\n", name);
        break;
    }
    case CONMON_IPC_OPCODE_DNS_DOMAIN_NAME_CHANGED: {
        char name[CONMON_DOMAIN_NAME_LENGTH];
        conmon_detail::copy_text_field(name, sizeof name, message->data + 10, CONMON_DOMAIN_NAME_LENGTH);
        aud_log(log, level, "dns_domain_name=%s\n", name);
        break;
    }
    case CONMON_IPC_OPCODE_SET_REMOTE_CONTROL_ALLOWED:
        aud_log(log, level, "remote_control_allowed=%s\n", u16(message, 10) ? "true" : "false");
        break;
    case CONMON_IPC_OPCODE_NETWORKS_CHANGED: {
        conmon_networks_t networks;
        if (conmon_ipc_read_networks_changed(message, &networks) != AUD_SUCCESS)
            break;
        char text[1024];
        aud_log(log, level, "networks=%d:\n%s", networks.num_networks,
                conmon_networks_to_string(&networks, text, sizeof text));
        break;
    }
    case CONMON_IPC_OPCODE_REGISTER:
    case CONMON_IPC_OPCODE_DEREGISTER: {
        uint16_t channel_type = 0;
        uint16_t direction = 0;
        uint16_t port = 0;
        // Only a request is logged in detail here; for other kinds the body is left unread.
        if (kind != CONMON_IPC_STATUS_REQUEST
            || conmon_ipc_read_register(message, &channel_type, &direction, &port) != AUD_SUCCESS)
            break;
        if (channel_type == CONMON_CHANNEL_TYPE_CONTROL)
            aud_log(log, level, "%scontrol\n", prefix);
        else
            aud_log(log, level, "%s%s-%s/%u\n", prefix, direction_text(direction),
                    or_unknown(conmon_channel_type_to_string(channel_type)), port);
        break;
    }
    case CONMON_IPC_OPCODE_SUBSCRIBE:
    case CONMON_IPC_OPCODE_UNSUBSCRIBE:
        if (kind == CONMON_IPC_STATUS_REQUEST) {
            conmon_ipc_subscribe_request_info info;
            if (conmon_ipc_read_subscribe_request(message, &info) != AUD_SUCCESS)
                break;
            const char *channel = or_unknown(conmon_channel_type_to_string(info.channel_type));
            if (v1100)
                aud_log(log, level, "%s%s@%s/%u\n", prefix, channel, info.device_name, info.port);
            else
                aud_log(log, level, "%s%s@%s\n", prefix, channel, info.device_name);
        } else if (kind == CONMON_IPC_STATUS_RESPONSE && head.opcode == CONMON_IPC_OPCODE_SUBSCRIBE
                   && head.size > CONMON_IPC_HEAD_SIZE) {
            log_subscriptions(log, level, message, prefix);
        }
        break;
    case CONMON_IPC_OPCODE_SEND_MESSAGE: {
        if (kind != CONMON_IPC_STATUS_REQUEST)
            break;
        // The channel type decides the layout that follows. For control, seconds are at 12,
        // microseconds at 16 and a 32-byte name at 20, so the embedded message starts at 20 + 32 =
        // 52. For other channels it starts at 12.
        const uint16_t channel_type = u16(message, 10);
        if (channel_type == CONMON_CHANNEL_TYPE_CONTROL) {
            char name[CONMON_NAME_LENGTH];
            conmon_detail::copy_text_field(name, sizeof name, message->data + 20, CONMON_NAME_LENGTH);
            // The microseconds are padded to six digits so that they read as a fraction: 1 and
            // 2500 print as 1.002500.
            aud_log(log, level, "%schannel=control timeout=%u.%06u device_name=%s\n", prefix,
                    conmon_detail::get_u32(message->data + 12), conmon_detail::get_u32(message->data + 16), name);
            log_embedded(log, level, prefix, message->data + 52);
        } else {
            aud_log(log, level, "%schannel=%s\n", prefix, or_unknown(conmon_channel_type_to_string(channel_type)));
            log_embedded(log, level, prefix, message->data + 12);
        }
        break;
    }
    case CONMON_IPC_OPCODE_CHANNEL_MESSAGE: {
        const uint16_t channel_type = u16(message, 10);
        const uint8_t *embedded = message->data + CONMON_IPC_CHANNEL_MESSAGE_HEAD;
        if (channel_type == CONMON_CHANNEL_TYPE_CONTROL)
            aud_log(log, level, "%schannel=control size=0x%04x class=0x%04x\n", prefix, aud_get_u16_be(embedded + 2),
                    aud_get_u16_be(embedded));
        else
            aud_log(log, level, "%schannel=%s-%s  size=0x%04x class=0x%04x\n", prefix,
                    direction_text(u16(message, 12)), or_unknown(conmon_channel_type_to_string(channel_type)),
                    aud_get_u16_be(embedded + 2), aud_get_u16_be(embedded));
        break;
    }
    case CONMON_IPC_OPCODE_NAMED_CHANNEL_MESSAGE: {
        const uint8_t *embedded = message->data + CONMON_IPC_NAMED_CHANNEL_MESSAGE_HEAD;
        char name[CONMON_NAME_LENGTH];
        conmon_detail::copy_text_field(name, sizeof name, message->data + CONMON_IPC_NAMED_CHANNEL_MESSAGE_NAME,
                                       CONMON_NAME_LENGTH);
        aud_log(log, level, "%schannel=%s-%s  source='%s' size=0x%04x class=0x%04x\n", prefix,
                direction_text(u16(message, 12)), or_unknown(conmon_channel_type_to_string(u16(message, 10))), name,
                aud_get_u16_be(embedded + 2), aud_get_u16_be(embedded));
        break;
    }
    case CONMON_IPC_OPCODE_LEGACY_METERING_ADDRESSES: {
        const uint16_t entries = u16(message, 14);
        aud_log(log, level, "%schannel=%s-%s subscriptions=%d addresses=%d\n", prefix,
                direction_text(u16(message, 12)), or_unknown(conmon_channel_type_to_string(u16(message, 10))),
                entries, u16(message, 16));
        for (uint16_t i = 0; i < entries; ++i) {
            conmon_subscription_info_t info;
            // The entry count comes from the message itself, so the loop also ends at the first
            // entry the reader refuses.
            if (conmon_ipc_legacy_read_subscription_address(message, i, &info) != AUD_SUCCESS)
                break;
            char id[CONMON_INSTANCE_ID_STRING_SIZE];
            char addresses[64];
            aud_log(log, level, "%s  %u: id=%s addresses=%s\n", prefix, unsigned(i),
                    conmon_instance_id_to_string(&info.instance_id, id),
                    conmon_endpoint_addresses_to_string(&info.addresses, addresses, sizeof addresses));
        }
        break;
    }
    case CONMON_IPC_OPCODE_SUBSCRIPTIONS_CHANGED:
        log_subscriptions(log, level, message, prefix);
        break;
    // An opcode without a case has its head logged and nothing more.
    default:
        break;
    }
}
