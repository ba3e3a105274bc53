#include "RoutingDump.h"

#include "dante/src/routing/bundle.h"
#include "dante/src/routing/node.h"
#include "dante/src/routing/rx_channel.h"
#include "dante/src/routing/rx_template.h"

#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

// The separate declaration carries the format attribute, which GCC does not accept on a function
// definition. With it the compiler checks each call's arguments against its format string, which
// matters here because fixed-width integers are passed as varargs throughout.
void Line(std::string &out, const char *format, ...) __attribute__((format(printf, 2, 3)));
void Line(std::string &out, const char *format, ...)
{
    // One line holds at most 511 characters. vsnprintf cuts a longer one and still terminates it,
    // and the newline is added afterwards, so even a cut line ends properly.
    char text[512];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    out += text;
    out += '\n';
}

const char *Text(const char *string)
{
    return string ? string : "<none>";
}

std::string Dotted(uint32_t inaddr_netorder)
{
    uint8_t bytes[4];
    memcpy(bytes, &inaddr_netorder, 4);
    char text[16];
    snprintf(text, sizeof text, "%u.%u.%u.%u", bytes[0], bytes[1], bytes[2], bytes[3]);
    return text;
}

// Gives the IPv4 address in network order, ready for Dotted. A null address or one of another
// family yields 0, so it appears in the dump as 0.0.0.0.
uint32_t InetAddr(const aud_sockaddr_t *address)
{
    uint32_t inaddr = 0;
    // In an IPv4 socket address the family and port take the first four bytes and the address
    // follows at byte 4. Copying with memcpy avoids any alignment or aliasing trouble.
    if (address && address->sa.family == AUD_AF_INET)
        memcpy(&inaddr, address->raw + 4, sizeof inaddr);
    return inaddr;
}

std::string Address(const arcp_sockaddr *address)
{
    if (!address)
        return "<none>";
    char text[64];
    size_t length = sizeof text - 1;
    arcp_sockaddr_to_string(address, text, &length);
    return text;
}

// Describes a channel format in full. The rate and encoding are always written; the native
// encoding, PCM fields and encoding list follow only when byte 4 of the format is nonzero.
std::string Format(const uint8_t *format)
{
    if (!format)
        return "<none>";
    char text[256];
    // From here on, used is the write position in text. Each snprintf result is added to it, and
    // the space left is worked out from it again for the next write.
    int used = snprintf(text, sizeof text, "rate %" PRIu32 " enc %u", arcp_channel_format_rate(format),
                        arcp_channel_format_encoding(format));
    const unsigned count = arcp_channel_format_encoding_count(format);
    if (format[4] != 0) {
        used += snprintf(text + used, sizeof text - static_cast<size_t>(used), " native %u pcm %u map %#x [",
                         arcp_channel_format_native_encoding(format), arcp_channel_format_pcm_native(format),
                         arcp_channel_format_pcm_map(format));
        // The bound of 200 keeps the position inside the 256-byte buffer. The last pass can start
        // at 199 and add at most 11 characters (a space and ten digits), reaching 210, which still
        // leaves room for the closing bracket. A longer encoding list simply ends early.
        for (unsigned i = 0; i < count && used < 200; ++i)
            used += snprintf(text + used, sizeof text - static_cast<size_t>(used), " %u",
                             arcp_channel_format_encoding_at_index(format, i));
        snprintf(text + used, sizeof text - static_cast<size_t>(used), " ]");
    }
    return text;
}

// The short form inside a flow record: its slot count is not a bound the record keeps, so
// only the rate and the one encoding are read.
std::string ShortFormat(const uint8_t *format)
{
    char text[64];
    snprintf(text, sizeof text, "rate %" PRIu32 " enc %u", arcp_channel_format_rate(format),
             arcp_channel_format_encoding(format));
    return text;
}

// The information must come in by reference. Callers fill it in the very call that yields found,
// as another argument of the same expression, and argument order is unspecified, so a copy could
// be taken before it was filled.
void Aes67(std::string &out, int found, const arcp_aes67_flow_info &information)
{
    if (!found) {
        Line(out, "  aes67 <none>");
        return;
    }
    Line(out, "  aes67 flags %#x origin %s session %" PRIu64 " version %" PRIu64 " offset %" PRIu32,
         information.flags, Dotted(information.origin_addr).c_str(), information.sdp_session_id,
         information.sdp_session_version,
         information.media_clock_offset);
}

} // namespace

std::string DumpNodeQuery(const uint8_t *packet)
{
    std::string out;
    // The validation result is only printed. The lines below are written whatever it says.
    Line(out, "node query v%04x valid %d", dgcp_version(packet), arcp_node_query_validate(packet));
    Line(out, "flags %#x tx %u rx %u aliases %u txslots %u rxslots %u", arcp_node_query_flags(packet),
         arcp_node_query_tx_channels(packet), arcp_node_query_rx_channels(packet), arcp_node_query_tx_aliases(packet),
         arcp_node_query_tx_slots(packet), arcp_node_query_rx_slots(packet));
    Line(out, "maxima %u %u %u %u intfs %u", arcp_node_query_tx_max_bund(packet), arcp_node_query_rx_max_bund(packet),
         arcp_node_query_tx_max_aliases(packet), arcp_node_query_tx_max_chan_aliases(packet),
         arcp_node_query_intfs(packet));
    Line(out, "status %#" PRIx32 " errors %#x %#x", arcp_node_query_status(packet),
         arcp_node_query_per_rxflow_error_flags(packet), arcp_node_query_per_rxflow_error_fields(packet));
    return out;
}

std::string DumpIdentity(const uint8_t *packet)
{
    std::string out;
    // The four offsets read straight from the packet lie at bytes 12, 14, 16 and 18, so the last
    // one ends at byte 20. A shorter packet is reported and nothing beyond its size is read.
    if (dgcp_size(packet) < 20) {
        Line(out, "identity too short");
        return out;
    }
    // The fields used from the names record start at bytes 2, 4, 6 and 8, so they end at byte 10,
    // the size passed here. From the version record, bytes 4 to 9 of the 12 are used. Either
    // record may be missing without affecting the other or the info and debug strings.
    const uint8_t *names = dgcp_offset_resolve(packet, dgcp_raw16(packet + 12), 20, DGCP_OFFSET_ALIGN_16, 10);
    const uint8_t *version = dgcp_offset_resolve(packet, dgcp_raw16(packet + 14), 20, DGCP_OFFSET_ALIGN_16, 12);
    if (version)
        Line(out, "router %08" PRIx32 " arcp %04x", aud_get_u32_be(version + 4), aud_get_u16_be(version + 8));
    else
        Line(out, "version <none>");
    if (names) {
        const char *actual = dgcp_offset_resolve_str_len(packet, dgcp_raw16(names + 2), 20, nullptr);
        const char *default_name = dgcp_offset_resolve_str_len(packet, dgcp_raw16(names + 4), 20, nullptr);
        const char *advertised = dgcp_offset_resolve_str_len(packet, dgcp_raw16(names + 6), 20, nullptr);
        // The domain is written twice, by two routes: domain-name comes from the library's
        // accessor, and the domain line below resolves the offset at byte 8 of the names record
        // directly. If the two disagree, the dump shows it.
        Line(out, "names '%s' '%s' '%s' domain-name '%s'", Text(actual), Text(default_name), Text(advertised),
             Text(arcp_identity_query_response_name_domain(packet, names)));
        Line(out, "domain '%s'", Text(dgcp_offset_resolve_str_len(packet, dgcp_raw16(names + 8), 20, nullptr)));
    } else {
        Line(out, "names <none>");
    }
    Line(out, "info '%s' debug '%s'", Text(dgcp_offset_resolve_str_len(packet, dgcp_raw16(packet + 16), 20, nullptr)),
         Text(dgcp_offset_resolve_str_len(packet, dgcp_raw16(packet + 18), 20, nullptr)));
    return out;
}

// Tries three unrelated body layouts on the same packet, addresses, reload defaults and soft
// limits, without looking at the opcode. The results of the last two are printed with their
// values, to tell a parsed body from one that did not match.
std::string DumpDeviceBodies(const uint8_t *packet)
{
    std::string out;
    for (unsigned i = 0; i < ARCP_ADDR_QUERY_MAX_ADDRESSES; ++i) {
        const arcp_sockaddr *address = arcp_addr_query_resp_addr(packet, i);
        // Absent addresses are skipped, but the index is printed, so a packet with only the first
        // and third gives "address 0" and "address 2".
        if (address)
            Line(out, "address %u %s", i, Address(address).c_str());
    }
    uint16_t values1[8] = {};
    uint16_t values2[8] = {};
    // The counts go in as the room in each array and are printed afterwards as the parser left
    // them. All eight values of both arrays are printed regardless, and because the arrays start
    // zeroed, those the parser did not write show as 0.
    uint16_t count1 = 8;
    uint16_t count2 = 8;
    const aud_error_t reload = arcp_reload_defaults_response_parse(packet, &count1, values1, &count2, values2);
    std::string values;
    for (unsigned i = 0; i < 8; ++i)
        values += " " + std::to_string(values1[i]);
    values += " /";
    for (unsigned i = 0; i < 8; ++i)
        values += " " + std::to_string(values2[i]);
    Line(out, "reload %d counts %u %u values%s", reload, count1, count2, values.c_str());
    arcp_soft_limits limits = {};
    const int has_limits = arcp_soft_limits_from_packet(packet, &limits);
    Line(out, "limits %d flags %#" PRIx32 " mask %#" PRIx32 " %u %u %" PRIu32, has_limits, limits.flags, limits.mask,
         limits.limit1, limits.limit2, limits.limit3);
    return out;
}

std::string DumpTxChannels(const uint8_t *packet)
{
    std::string out;
    const unsigned count = dgcp_array_msg_count(packet);
    Line(out, "tx channels %u", count);
    for (unsigned i = 0; i < count; ++i) {
        const uint8_t *entry = arcp_204_tx_channels_at_index(packet, i);
        // An index without an entry still gets its line, so the numbering keeps matching positions
        // in the packet. The other list dumps do the same.
        if (!entry) {
            Line(out, " %u <none>", i);
            continue;
        }
        Line(out, " %u id %u flags %#x format %s name '%s'", i, arcp_204_tx_channel_id(entry),
             arcp_204_tx_channel_flags(entry), Format(arcp_204_tx_channel_format(entry, packet)).c_str(),
             Text(arcp_204_tx_channel_label(entry, packet)));
    }
    return out;
}

std::string DumpTxLabels(const uint8_t *packet)
{
    std::string out;
    const unsigned count = dgcp_array_msg_count(packet);
    Line(out, "tx labels %u valid %d", count, arcp_tx_aliases_validate(packet));
    for (unsigned i = 0; i < count; ++i) {
        const uint8_t *entry = arcp_tx_aliases_at_index(packet, i);
        if (!entry) {
            Line(out, " %u <none>", i);
            continue;
        }
        Line(out, " %u label %u channel %u '%s'", i, arcp_tx_alias_id(entry), arcp_tx_alias_channel_id(entry),
             Text(arcp_tx_alias_label(entry, packet)));
    }
    return out;
}

std::string DumpRxChannels(const uint8_t *packet)
{
    std::string out;
    const unsigned count = dgcp_array_msg_count(packet);
    Line(out, "rx channels %u", count);
    for (unsigned i = 0; i < count; ++i) {
        const uint8_t *entry = arcp_204_rx_channels_at_index(packet, i);
        if (!entry) {
            Line(out, " %u <none>", i);
            continue;
        }
        Line(out, " %u id %u flags %#x format %s name '%s' sub '%s'@'%s' status %u", i, arcp_204_rx_channel_id(entry),
             arcp_204_rx_channel_flags(entry), Format(arcp_204_rx_channel_format(entry, packet)).c_str(),
             Text(arcp_204_rx_channel_label(entry, packet)),
             Text(arcp_204_rx_channel_subscribed_channel(entry, packet)),
             Text(arcp_204_rx_channel_subscribed_device(entry, packet)), arcp_204_rx_channel_status(entry));
        // These are fetched before the line is written, not inside its argument list, where the
        // value could be read before the call had set it. The found flag is printed ahead of the
        // value: "level 0:0" means there is no level, "level 1:0" a level of zero.
        uint16_t level = 0;
        uint16_t physical = 0;
        const int has_level = arcp_rx_channel_get_dbu(entry, packet, &level);
        const int has_physical = arcp_rx_channel_get_physical_id(entry, packet, &physical);
        Line(out, "  connections %#x %#x intf0 %u intf1 %u intf2 %u level %d:%u physical %d:%u",
             arcp_204_rx_channel_connections_available(entry), arcp_204_rx_channel_connections_active(entry),
             arcp_204_rx_channel_connection_status_for_intf(entry, packet, 0),
             arcp_204_rx_channel_connection_status_for_intf(entry, packet, 1),
             arcp_204_rx_channel_connection_status_for_intf(entry, packet, 2), has_level, level, has_physical,
             physical);
    }
    return out;
}

std::string DumpSubscriptions(const uint8_t *packet)
{
    std::string out;
    const unsigned count = dgcp_array_msg_count(packet);
    Line(out, "subscriptions %u", count);
    for (unsigned i = 0; i < count; ++i) {
        const uint8_t *entry = arcp_204_rx_sub_req_at_index(packet, i);
        if (!entry) {
            Line(out, " %u <none>", i);
            continue;
        }
        Line(out, " %u channel %u '%s'@'%s'", i, arcp_204_rx_subscription_id(entry),
             Text(arcp_204_rx_subscription_channel(entry, packet)), Text(arcp_204_rx_subscription_host(entry, packet)));
    }
    return out;
}

std::string DumpTxFlows(const uint8_t *packet)
{
    std::string out;
    const unsigned count = dgcp_array_msg_count(packet);
    Line(out, "tx flows %u valid %d", count, arcp_204_tx_bundles_validate(packet));
    for (unsigned i = 0; i < count; ++i) {
        const uint8_t *block = arcp_204_tx_bundles_at_index(packet, i);
        if (!block) {
            Line(out, " %u <none>", i);
            continue;
        }
        const unsigned n = arcp_204_tx_bundle_num_addrs(block);
        const unsigned m = arcp_204_tx_bundle_num_slots(block);
        Line(out, " %u id %u flags %#x %s n %u m %u", i, arcp_204_tx_bundle_id(block), arcp_204_tx_bundle_flags(block),
             ShortFormat(arcp_204_tx_bundle_format(block)).c_str(), n, m);
        for (unsigned a = 0; a < n; ++a)
            Line(out, "  addr %u %s", a, Address(arcp_204_tx_bundle_addr(block, packet, a)).c_str());
        std::string slots;
        for (unsigned s = 0; s < m; ++s)
            slots += " " + std::to_string(arcp_204_tx_bundle_slot_channel(block, s));
        Line(out, "  slots%s", slots.c_str());
        const uint8_t *status = arcp_tx_bundle_status(block, packet);
        if (!status) {
            Line(out, "  status <none>");
            continue;
        }
        Line(out, "  status %u fpp %u latency %" PRIu32 " class %u dest '%s' '%s' name '%s'",
             arcp_tx_bundle_status_word(status, 1), arcp_tx_bundle_status_word(status, 4),
             arcp_tx_bundle_status_latency(status), arcp_tx_bundle_status_word(status, 8),
             Text(arcp_tx_bundle_status_string(status, packet, 2)), Text(arcp_tx_bundle_status_string(status, packet, 3)),
             Text(arcp_tx_bundle_status_string(status, packet, 5)));
        arcp_aes67_flow_info information = {};
        Aes67(out, arcp_tx_bundle_status_aes67(status, packet, &information), information);
    }
    return out;
}

std::string DumpRxFlows(const uint8_t *packet)
{
    std::string out;
    const unsigned count = dgcp_array_msg_count(packet);
    Line(out, "rx flows %u valid %d", count, arcp_204_rx_bundles_validate(packet));
    for (unsigned i = 0; i < count; ++i) {
        const uint8_t *block = arcp_204_rx_bundles_at_index(packet, i);
        if (!block) {
            Line(out, " %u <none>", i);
            continue;
        }
        const unsigned n = arcp_204_rx_bundle_num_addrs(block);
        const unsigned m = arcp_204_rx_bundle_num_slots(block);
        const unsigned w = arcp_204_rx_bundle_map_words(block);
        Line(out, " %u id %u flags %#x %s n %u m %u w %u", i, arcp_204_rx_bundle_id(block),
             arcp_204_rx_bundle_flags(block), ShortFormat(arcp_204_rx_bundle_format(block)).c_str(), n, m, w);
        for (unsigned a = 0; a < n; ++a)
            Line(out, "  addr %u %s", a, Address(arcp_204_rx_bundle_addr(block, packet, a)).c_str());
        for (unsigned s = 0; s < m; ++s) {
            const uint8_t *map = arcp_204_rx_bundle_chan_map(block, packet, s);
            if (!map) {
                Line(out, "  slot %u <none>", s);
                continue;
            }
            std::string channels;
            for (unsigned c = 1; c <= 16 * w; ++c) {
                if (arcp_rx_channel_map_has_chan(map, static_cast<uint16_t>(c)))
                    channels += " " + std::to_string(c);
            }
            Line(out, "  slot %u:%s", s, channels.c_str());
        }
        const uint8_t *status = arcp_rx_bundle_status(block, packet);
        if (!status) {
            Line(out, "  status <none>");
            continue;
        }
        uint16_t flow_class = 0;
        uint16_t value = 0;
        const int has_class = arcp_rx_bundle_status_flow_class(status, packet, &flow_class, &value);
        Line(out, "  status %u active %#x latency %" PRIu32 " class %d:%u:%u", arcp_rx_bundle_status_status(status),
             arcp_rx_bundle_status_active_interfaces(status), arcp_rx_bundle_status_latency(status), has_class,
             flow_class, value);
        arcp_aes67_flow_info information = {};
        Aes67(out, arcp_rx_bundle_status_aes67(status, packet, &information), information);
    }
    return out;
}

// Walks the packet twice, first over the flow records and then over the channel records. In both
// walks null starts the iteration, the current record leads to the next, and null ends it. One
// flow object is reused for all records and freed after the second walk, so a return added in
// between must free it too.
std::string DumpTemplates(const uint8_t *packet)
{
    std::string out;
    drm_rxflow_t *flow = drm_rxflow_memory_new(4, 2, 64);
    if (!flow)
        return "no memory\n";
    arcp_rx_template_chans chans;
    for (const uint8_t *t = arcp_rx_template_next_flow(packet, nullptr); t; t = arcp_rx_template_next_flow(packet, t)) {
        // Repeats the 4 and 2 that the flow was allocated with above; change them together, or the
        // reader is told of room the flow does not have.
        const arcp_rx_template_room room = {4, 2};
        // Set again before every read, because the count is the capacity going in and the number
        // of channels read coming out. Left alone, a record with 2 channels would leave room for
        // only 2 in the next.
        chans.count = ARCP_RX_TEMPLATE_MAX_CHANS;
        const aud_error_t result = arcp_rx_template_read_flow(packet, t, flow, &room, &chans);
        Line(out, "flow %u result %d config %#x manual %#" PRIx32 " name '%s' txflow '%s' txdevice '%s'", flow->id,
             result, flow->config_flags, flow->manual_flags, flow->name, flow->tx_flow, flow->tx_device);
        Line(out, "  slots %u rate %" PRIu32 " enc %u latency %" PRIu32 " aux %u word %u status %u", flow->num_slots,
             flow->format.samplerate, flow->format.encoding, flow->latency_ns, flow->aux_value, flow->status_word,
             flow->status);
        // The result is tested in the loop condition, so after a failed read the flow's summary
        // and error code are still printed, but its interfaces and channels are not walked.
        for (unsigned i = 0; result == AUD_SUCCESS && i < flow->num_interfaces; ++i)
            Line(out, "  intf %u status %u addr %s:%u", i, drm_rxflow_status_on_interface(flow, i),
                 Dotted(InetAddr(drm_rxflow_address_on_interface(flow, i))).c_str(),
                 aud_sockaddr_port(drm_rxflow_address_on_interface(flow, i)));
        for (unsigned i = 0; result == AUD_SUCCESS && i < chans.count; ++i)
            Line(out, "  chan %u flow %u status %u '%s'", chans.chans[i].id, chans.flow_id, chans.chans[i].status,
                 chans.chans[i].tx_channel);
    }
    for (const uint8_t *c = arcp_rx_template_next_chans(packet, nullptr); c; c = arcp_rx_template_next_chans(packet, c)) {
        chans.count = ARCP_RX_TEMPLATE_MAX_CHANS;
        const aud_error_t result = arcp_rx_template_read_chans(packet, c, &chans);
        Line(out, "chans flow %u result %d count %u", chans.flow_id, result, chans.count);
        for (unsigned i = 0; result == AUD_SUCCESS && i < chans.count; ++i)
            Line(out, "  chan %u status %u '%s'", chans.chans[i].id, chans.chans[i].status, chans.chans[i].tx_channel);
    }
    drm_rxflow_memory_delete(flow);
    return out;
}

// Looks at the opcode alone. Where a query and a set share a case, both are read with the same
// layout. An opcode not listed is not an error: it goes to DumpDeviceBodies, which tries its three
// layouts on it.
std::string DumpPacket(const uint8_t *packet)
{
    switch (dgcp_opcode(packet)) {
    case ARCP_OP_NODE_QUERY:
        return DumpNodeQuery(packet);
    case ARCP_OP_IDENTITY_QUERY:
        return DumpIdentity(packet);
    case ARCP_OP_TX_CHANNEL_QUERY:
        return DumpTxChannels(packet);
    case ARCP_OP_TX_LABEL_QUERY:
    case ARCP_OP_TX_LABEL_SET:
        return DumpTxLabels(packet);
    case ARCP_OP_RX_CHANNEL_QUERY:
        return DumpRxChannels(packet);
    case ARCP_OP_RX_SUBSCRIBE:
    case ARCP_OP_RX_UNSUBSCRIBE:
        return DumpSubscriptions(packet);
    case ARCP_OP_TX_FLOW_QUERY:
    case ARCP_OP_TX_FLOW_SET:
        return DumpTxFlows(packet);
    case ARCP_OP_RX_FLOW_QUERY:
    case ARCP_OP_RX_FLOW_SET:
        return DumpRxFlows(packet);
    case ARCP_OP_RX_TEMPLATE_QUERY:
    case ARCP_OP_RX_TEMPLATE_SET:
        return DumpTemplates(packet);
    default:
        return DumpDeviceBodies(packet);
    }
}
