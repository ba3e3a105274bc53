/*
 * Plays a scripted ARCP peer on a datagram socket. Process drains the socket and passes each
 * datagram to Answer, which logs the request, looks up the rule that Script stored for its opcode,
 * and sends an error head, the message assembled by Build, or nothing. Build reads m_node and, for
 * the set opcodes, changes it, so a later query reports what an earlier request stored. Open or
 * OpenPath has to succeed before Process, and the owner must call Process for requests and Tick
 * for repeated answers, because no thread is started here.
 */
#include "ArcpFakeDevice.h"

#include "dante/src/routing/arcp.h"
#include "dante/src/routing/bundle.h"
#include "dante/src/routing/node.h"
#include "dante/src/routing/packet.h"
#include "dante/src/routing/rx_channel.h"
#include "dante/src/routing/rx_template.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>

namespace {

// Taken from the steady clock, so a change of the wall time can't make the repeats in Tick come
// early or late.
long long NowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Gives a non-blocking UDP socket, or -1 with nothing left open. Port 0 lets the kernel choose a
// free one, which Open then asks for by getsockname.
int BoundSocket(const char *address, uint16_t port)
{
    const int s = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK, 0);
    if (s < 0)
        return -1;
    sockaddr_in in = {};
    in.sin_family = AF_INET;
    in.sin_port = htons(port);
    inet_pton(AF_INET, address, &in.sin_addr);
    if (bind(s, reinterpret_cast<sockaddr *>(&in), sizeof in) != 0) {
        close(s);
        return -1;
    }
    return s;
}

// A local datagram socket bound at path, or without a path when path is empty.
int LocalSocket(const std::string &path)
{
    const int s = socket(AF_UNIX, SOCK_DGRAM | SOCK_NONBLOCK, 0);
    // An unbound socket is a valid result here: it can still send, but its datagrams carry no path
    // as sender.
    if (s < 0 || path.empty())
        return s;
    sockaddr_un un = {};
    un.sun_family = AF_UNIX;
    // Equal length is refused too, because the copy below includes the terminating zero: the
    // longest path that fits is one character shorter than sun_path.
    if (path.size() >= sizeof un.sun_path) {
        close(s);
        return -1;
    }
    memcpy(un.sun_path, path.c_str(), path.size() + 1);
    // A socket file left at this path would make bind fail with "address in use", so it is removed
    // first.
    unlink(path.c_str());
    if (bind(s, reinterpret_cast<sockaddr *>(&un), sizeof un) != 0) {
        close(s);
        return -1;
    }
    return s;
}

// Answer binds the second socket at this name and the destructor removes it, so both must derive
// it here.
std::string OtherPath(const std::string &path)
{
    return path + ".other";
}

} // namespace

ArcpFakeDevice::ArcpFakeDevice() = default;

// Closing a Unix socket leaves its file behind, so the paths are unlinked as well. The second file
// exists only if an OtherPort answer was sent; otherwise its unlink just fails, which does no
// harm.
ArcpFakeDevice::~ArcpFakeDevice()
{
    for (int s : {m_socket, m_otherPort, m_otherAddress}) {
        if (s >= 0)
            close(s);
    }
    if (!m_path.empty()) {
        unlink(m_path.c_str());
        unlink(OtherPath(m_path).c_str());
    }
}

// Binds to port 0 and reads back the port the kernel picked. m_port is kept in host order and is
// reused by Answer when it opens the socket on the second address.
bool ArcpFakeDevice::Open()
{
    m_socket = BoundSocket("127.0.0.1", 0);
    if (m_socket < 0)
        return false;
    sockaddr_in in = {};
    socklen_t length = sizeof in;
    getsockname(m_socket, reinterpret_cast<sockaddr *>(&in), &length);
    m_port = ntohs(in.sin_port);
    return true;
}

// Replaces the main socket with one bound at a path. A non-empty m_path also switches Answer to
// local sockets for its side senders and tells the destructor which files to remove.
bool ArcpFakeDevice::OpenPath(const std::string &path)
{
    if (m_socket >= 0)
        close(m_socket);
    m_port = 0;
    m_path = path;
    m_socket = LocalSocket(path);
    return m_socket >= 0;
}

// The latest rule for an opcode replaces the earlier one, and an opcode without a rule gets a
// normal answer.
void ArcpFakeDevice::Script(uint16_t opcode, Mode mode, uint16_t status)
{
    m_scripts[opcode] = Rule{mode, status};
}

// Counts from the log that Answer fills before it applies a rule, so silenced and refused requests
// are included, while datagrams dropped by its size check are not.
int ArcpFakeDevice::Count(uint16_t opcode) const
{
    int count = 0;
    for (uint16_t op : m_opcodes)
        count += op == opcode;
    return count;
}

// Reads until recvfrom fails, which on this non-blocking socket is how an empty queue shows. The
// result counts received datagrams, including those that Answer drops as too short.
int ArcpFakeDevice::Process()
{
    int handled = 0;
    for (;;) {
        // A longer datagram is cut to this size; Answer then drops it if its head declares more
        // bytes than arrived.
        uint8_t request[1500];
        // Large enough for both an IPv4 and a Unix sender. The length is set anew in each round
        // because recvfrom overwrites it with the size of the address it stored.
        sockaddr_storage from = {};
        socklen_t length = sizeof from;
        const ssize_t got = recvfrom(m_socket, request, sizeof request, 0, reinterpret_cast<sockaddr *>(&from),
                                     &length);
        if (got < 0)
            return handled;
        ++handled;
        Answer(request, size_t(got), &from, length);
    }
}

// The descriptor isn't recorded here, so the caller has to close it; Answer keeps its own in
// fields that the destructor closes.
int ArcpFakeDevice::SideSocket(const char *address, uint16_t port)
{
    return BoundSocket(address, port);
}

// Validates, logs, applies the rule, then builds and sends. The order matters: the log covers
// requests that get no answer, and since Build is what changes m_node, a request met with silence
// or an error head leaves the node as it was.
void ArcpFakeDevice::Answer(const uint8_t *request, size_t size, const void *from, unsigned from_length)
{
    // The received size is checked first because dgcp_size reads the declared length out of the
    // head.
    if (size < DGCP_HEADER_SIZE || dgcp_size(request) > size)
        return;
    const uint16_t opcode = dgcp_opcode(request);
    m_opcodes.push_back(opcode);
    // Keeps the declared length, not the received one, so bytes trailing the message are left out
    // of the log.
    m_requests.emplace_back(request, request + dgcp_size(request));
    Rule rule{Mode::Answer, 0};
    const auto found = m_scripts.find(opcode);
    if (found != m_scripts.end())
        rule = found->second;
    if (rule.mode == Mode::Silence)
        return;

    uint8_t out[1400];
    size_t length = 0;
    if (rule.mode == Mode::ErrorStatus || rule.mode == Mode::EmptyErrorHead) {
        dgcp_init_response_to_msg(out, request);
        dgcp_set_version(out, m_node.version);
        // EmptyErrorHead has a fixed status and ignores the one given to Script; ErrorStatus sends
        // the scripted one.
        dgcp_set_status(out, rule.mode == Mode::EmptyErrorHead ? 0x0601 : rule.status);
        length = DGCP_HEADER_SIZE;
    } else {
        length = Build(request, out, sizeof out);
    }
    int via = m_socket;
    if (rule.mode == Mode::OtherPort) {
        // Opened on first use and then kept, so later answers in this mode come from the same
        // second sender.
        if (m_otherPort < 0)
            m_otherPort = m_path.empty() ? SideSocket("127.0.0.1", 0) : LocalSocket(OtherPath(m_path));
        via = m_otherPort;
    } else if (rule.mode == Mode::OtherAddress) {
        // Over IPv4 the port stays m_port and just the address differs, the reverse of OtherPort.
        // Over a local path the socket is left unbound, so the receiver sees no sender path.
        if (m_otherAddress < 0)
            m_otherAddress = m_path.empty() ? SideSocket("127.0.0.2", m_port) : LocalSocket(std::string());
        via = m_otherAddress;
    }
    sendto(via, out, length, 0, static_cast<const sockaddr *>(from), from_length);
    if (rule.mode == Mode::KeepAnswering) {
        // The first answer has already gone out; the copies are for Tick. The sender address must
        // be copied by value, since it points into a local variable of Process that is gone when
        // Tick runs.
        const uint8_t *to = static_cast<const uint8_t *>(from);
        const long long now = NowMs();
        m_repeats.push_back({std::vector<uint8_t>(out, out + length), std::vector<uint8_t>(to, to + from_length),
                             now + 100, repeat_count});
    }
}

// Sends at most one repeat per entry and call. The next time is counted from now, not from the
// missed time, so a late call causes no burst: an answer at 1000 ms is due again at 1100, and a
// Tick at 1350 sends one repeat and sets the next to 1450. Finished entries stay in the list with
// left at 0 and are skipped.
void ArcpFakeDevice::Tick()
{
    const long long now = NowMs();
    for (Repeat &repeat : m_repeats) {
        // Counted, not timed: a busy machine that ticks late still gets every repeat.
        if (now < repeat.next_ms || repeat.left == 0)
            continue;
        --repeat.left;
        sendto(m_socket, repeat.answer.data(), repeat.answer.size(), 0,
               reinterpret_cast<const sockaddr *>(repeat.to.data()), socklen_t(repeat.to.size()));
        repeat.next_ms = now + 100;
        ++m_repeated;
    }
}

// Starts from a response head for the request, lets the case for its opcode add the body and any
// change to m_node, and copies the result to out. Cases that add no body, such as the flow sets,
// the two clears and an unknown opcode, answer with what the initialiser laid out.
size_t ArcpFakeDevice::Build(const uint8_t *request, uint8_t *out, size_t room)
{
    struct
    {
        dgcp_packet_buf buf;
        uint8_t bytes[1400];
    } packet = {};
    // The library writes through a descriptor, which is pointed at the zeroed bytes beside it and
    // told their size as its limit.
    packet.buf.size = sizeof packet.bytes;
    packet.buf.packet = packet.bytes;
    dgcp_packet_buf *buf = &packet.buf;
    dgcp_init_response_to_msg(buf->packet, request);
    dgcp_set_version(buf->packet, m_node.version);
    const Node &n = m_node;
    switch (dgcp_opcode(request)) {
    case ARCP_OP_NODE_QUERY:
        arcp_node_query_response_init(buf, n.tx_channels, n.rx_channels, 0, n.tx_slots, n.rx_slots, n.max_tx_flows,
                                      n.max_rx_flows, n.max_tx_labels, 0, n.interfaces, n.flags, n.status);
        // The two masks aren't passed to the initialiser above, so they are written at their
        // offsets after it has laid out the message.
        aud_put_u16_be(buf->packet + 36, n.error_flags_mask);
        aud_put_u16_be(buf->packet + 38, n.error_fields_mask);
        break;
    case ARCP_OP_PROPERTY_AVAIL:
        dgcp_array_msg_init(buf);
        for (const auto &property : n.properties)
            dgcp_props_avail_resp_alloc(buf, property.first, property.second);
        break;
    case ARCP_OP_NAMES_QUERY: {
        // The body is the name with its terminating zero: a name of 3 characters adds 4 bytes to
        // the head.
        const unsigned length = unsigned(n.name.size()) + 1;
        dgcp_set_msg_size(buf, DGCP_HEADER_SIZE + length);
        memcpy(buf->packet + DGCP_HEADER_SIZE, n.name.c_str(), length);
        break;
    }
    case ARCP_OP_IDENTITY_QUERY:
        arcp_identity_query_response_init(buf, n.router_version, 0);
        arcp_identity_query_response_set_names(buf, n.name.c_str(), n.default_name.c_str(),
                                               n.advertised_name.empty() ? nullptr : n.advertised_name.c_str());
        // Our own version, not the library's current one.
        if (dgcp_size(buf->packet) >= ARCP_IDENTITY_VERSION_OFFSET + 10)
            aud_put_u16_be(buf->packet + ARCP_IDENTITY_VERSION_OFFSET + 8, n.version);
        break;
    case ARCP_OP_PROPERTY_QUERY: {
        // Room for the six properties added below; the number has to grow with the list.
        dgcp_array_msg_buffer_init(buf, 6, DGCP_PROP_ENTRY_SIZE);
        // These values go out as four big-endian bytes in the data area with an offset in the
        // entry, while the 16-bit values further down sit in the entry itself.
        const auto offset32 = [&](uint16_t key, uint32_t value) {
            uint8_t bytes[4];
            aud_put_u32_be(bytes, value);
            dgcp_props_alloc_data(buf, key, 4, DGCP_OFFSET_ALIGN_32, bytes);
        };
        offset32(0x8204, n.tx_latency_ns);
        offset32(0x8301, n.rx_latency_ns);
        offset32(0x8302, n.rx_latency_max_ns);
        dgcp_props_alloc(buf, 0x0310, dgcp_htons(n.rx_fpp));
        dgcp_props_alloc(buf, 0x00F0, dgcp_htons(1));
        dgcp_props_alloc_data(buf, 0x8021, unsigned(n.clock_subdomain.size() + 1), DGCP_OFFSET_ALIGN_8,
                              n.clock_subdomain.c_str());
        break;
    }
    case ARCP_OP_RX_UNICAST_PORTS_QUERY:
        // The body is cleared before the ports go into the last four of the 18 bytes, so the bytes
        // ahead of them are zero.
        dgcp_set_msg_size(buf, 18);
        memset(buf->packet + DGCP_HEADER_SIZE, 0, 8);
        aud_put_u16_be(buf->packet + 14, n.port_low);
        aud_put_u16_be(buf->packet + 16, n.port_high);
        break;
    case ARCP_OP_TX_FLOW_QUERY:
        BuildTxFlows(buf, request);
        break;
    case ARCP_OP_RX_FLOW_QUERY:
        BuildRxFlows(buf, request);
        break;
    case ARCP_OP_TX_LABEL_QUERY:
        BuildLabels(buf, request);
        break;
    case ARCP_OP_RX_FLOW_ERROR_FLAGS:
    case ARCP_OP_RX_FLOW_ERROR_FIELD_0:
    case ARCP_OP_RX_FLOW_ERROR_FIELD_1:
    case ARCP_OP_RX_FLOW_ERROR_FIELD_2:
    case ARCP_OP_RX_FLOW_ERROR_FIELD_3:
    case ARCP_OP_RX_FLOW_ERROR_FIELD_4: {
        // All six opcodes share this layout and differ in the width of a value: two bytes for the
        // flags, four for the fields.
        const unsigned width = dgcp_opcode(request) == ARCP_OP_RX_FLOW_ERROR_FLAGS ? 2 : 4;
        const unsigned all = unsigned(n.max_rx_flows) * n.interfaces;
        // The min keeps the unsigned subtraction from wrapping. With 4 flows and 2 interfaces
        // there are 8 values: 3 missing leaves 5, and 10 missing leaves 0. Five values of four
        // bytes then make a message of 28 + 20 = 48 bytes.
        const unsigned entries = all - std::min<unsigned>(all, n.error_values_missing);
        dgcp_set_msg_size(buf, 28 + entries * width);
        memset(buf->packet + DGCP_HEADER_SIZE, 0, 18 + entries * width);
        // The values start at byte 28, and this field carries that offset.
        aud_put_u16_be(buf->packet + 10, 28);
        aud_put_u16_be(buf->packet + 14, 1);
        // A non-zero error_flows_reported replaces the true flow count, so the head can claim a
        // count that doesn't match the values that follow.
        aud_put_u16_be(buf->packet + 16, n.error_flows_reported ? n.error_flows_reported : n.max_rx_flows);
        aud_put_u16_be(buf->packet + 18, n.interfaces);
        aud_put_u32_be(buf->packet + 20, 0x11);
        aud_put_u32_be(buf->packet + 24, 0x22);
        for (unsigned i = 0; i < entries; ++i) {
            // Values climb by one from the base, so a reader can tell which position a value came
            // from: base 100 gives 100, 101, 102 and so on.
            if (width == 2)
                aud_put_u16_be(buf->packet + 28 + 2 * i, uint16_t(n.error_value_base + i));
            else
                aud_put_u32_be(buf->packet + 28 + 4 * i, n.error_value_base + i);
        }
        break;
    }
    case ARCP_OP_TX_CHANNEL_QUERY:
        BuildTxChannels(buf, request);
        break;
    case ARCP_OP_RX_CHANNEL_QUERY:
        BuildRxChannels(buf, request);
        break;
    case ARCP_OP_TX_REFLEVEL_QUERY:
        dgcp_array_msg_init(buf);
        arcp_tx_channel_dbu_alloc(buf, 1, n.tx_channels, uint16_t(n.reflevel));
        break;
    case ARCP_OP_TX_LABEL_SET:
        SetLabels(buf, request);
        break;
    case ARCP_OP_TX_FLOW_SET:
        SetTxFlows(request);
        break;
    case ARCP_OP_RX_FLOW_SET:
        SetRxFlows(request);
        break;
    case 0x2202:
        m_node.tx_flows.clear();
        break;
    case 0x3202:
        m_node.rx_flows.clear();
        break;
    case ARCP_OP_PROPERTY_SET:
        SetProperties(buf, request);
        break;
    case ARCP_OP_RX_TEMPLATE_SET:
        // The request is stored whole before Templates runs, because Templates answers from that
        // store.
        m_node.templates.assign(request, request + dgcp_size(request));
        Templates(buf, request);
        break;
    case ARCP_OP_RX_TEMPLATE_QUERY:
        Templates(buf, request);
        break;
    default:
        break;
    }
    const size_t length = dgcp_size(buf->packet);
    // Checked before the copy, so an answer larger than the caller's buffer leaves out untouched
    // and yields 0.
    if (length > room)
        return 0;
    memcpy(out, buf->packet, length);
    return length;
}

namespace {

// The first id a query asks for: the start of its first range, or its single id.
uint16_t FirstAsked(const uint8_t *request)
{
    // A query without a range starts at id 1, the lowest channel id.
    if (arcp_query_range_count(request) == 0)
        return 1;
    const arcp_range *range = arcp_query_range_at_index(request, 0);
    // A start of 0 marks a single id held in the end field: the range 0 to 5 gives 5, while 3 to 8
    // gives 3.
    return arcp_range_start(range) ? arcp_range_start(range) : arcp_range_end(range);
}

// Adds one format block, 48000 with a 24-bit encoding, to the packet and returns its offset in
// network order, or 0 if it got no room.
uint16_t WriteFormat(dgcp_packet_buf *buf)
{
    uint8_t *format = nullptr;
    const uint16_t offset = arcp_channel_format_avail_alloc(buf, &format, 1);
    if (!offset)
        return 0;
    arcp_channel_format_set_rate(format, 48000);
    arcp_channel_format_avail_add_encoding(format, 24);
    arcp_channel_format_avail_set_native_encoding(format, 24);
    arcp_channel_format_avail_set_pcm(format, 3, 0x0004);
    return offset;
}

} // namespace

// Picks the format offset for one channel. Channels share the block passed in, except
// bad_format_channel, which gets the kind of damage set in bad_format. Offsets go in and out in
// network order.
uint16_t ArcpFakeDevice::FormatFor(dgcp_packet_buf *buf, unsigned id, uint16_t format)
{
    if (id != m_node.bad_format_channel)
        return format;
    switch (m_node.bad_format) {
    case BadFormat::Beyond:
        // 0x7FFC is 32764, far past the 1400 bytes a packet can hold here.
        return dgcp_htons(0x7FFC);
    case BadFormat::IntoTable:
        // Two bytes past the head, ahead of where the format blocks are placed.
        return dgcp_htons(DGCP_HEADER_SIZE + 2);
    case BadFormat::Misaligned:
        // Swapped to host order for the addition and back again: 0x0040 becomes 0x0042. Adding 2
        // to the network-order value would change the high byte on a little-endian machine.
        return dgcp_htons(uint16_t(dgcp_ntohs(format) + 2));
    case BadFormat::Overlong:
        break;
    }
    // A block of its own that claims 255 encodings where it has room for one.
    const uint16_t own = WriteFormat(buf);
    if (own)
        buf->packet[dgcp_ntohs(own) + 4] = 0xFF;
    return own;
}

// Answers one page of channels. With 40 channels and 16 per answer, a query from 17 gives last =
// min(40, 32) = 32, so 16 entries and the "more items" status; a query from 33 gives 33 to 40
// without it.
void ArcpFakeDevice::BuildTxChannels(dgcp_packet_buf *buf, const uint8_t *request)
{
    const unsigned first = FirstAsked(request);
    const unsigned last = std::min<unsigned>(m_node.tx_channels, first + m_node.channels_per_answer - 1);
    // A query that starts past the last channel makes last smaller than first. One entry is
    // reserved then, but the loop adds none.
    dgcp_array_msg_buffer_init(buf, last >= first ? last - first + 1 : 1, ARCP_TX_CHANNEL_ENTRY_SIZE);
    // Written once ahead of the loop, so the entries can share its offset.
    const uint16_t format = WriteFormat(buf);
    for (unsigned id = first; id <= last; ++id) {
        const std::string name = "Out " + std::to_string(id);
        arcp_204_tx_channels_alloc(buf, uint16_t(id), ARCP_TX_CHANNEL_FLAG_ENABLED, FormatFor(buf, id, format),
                                   dgcp_store_string(buf, name.c_str()));
    }
    if (last < m_node.tx_channels)
        dgcp_set_status(buf->packet, DGCP_STATUS_WARNING_FLAG | DGCP_STATUS_MORE_ITEMS);
}

// Pages in the same way as BuildTxChannels. Channel 1 alone is shown with a source, "Out 1" on
// "far-dev", and with connections set.
void ArcpFakeDevice::BuildRxChannels(dgcp_packet_buf *buf, const uint8_t *request)
{
    const unsigned first = FirstAsked(request);
    const unsigned last = std::min<unsigned>(m_node.rx_channels, first + m_node.channels_per_answer - 1);
    dgcp_array_msg_buffer_init(buf, last >= first ? last - first + 1 : 1, ARCP_RX_CHANNEL_ENTRY_SIZE);
    const uint16_t format = WriteFormat(buf);
    for (unsigned id = first; id <= last; ++id) {
        uint8_t *entry = arcp_204_rx_channels_alloc(buf, uint16_t(id));
        if (!entry)
            break;
        const std::string name = "In " + std::to_string(id);
        // Offsets are stored raw because they already come in network order; the plain number 9
        // below needs aud_put_u16_be.
        dgcp_set_raw16(entry + 4, FormatFor(buf, id, format));
        if (id == 1) {
            dgcp_set_raw16(entry + 6, dgcp_store_string(buf, "Out 1"));
            dgcp_set_raw16(entry + 8, dgcp_store_string(buf, "far-dev"));
            aud_put_u16_be(entry + 14, 9);
            arcp_204_rx_channel_set_connections(entry, 0x01, 0x01);
        }
        dgcp_set_raw16(entry + 10, dgcp_store_string(buf, name.c_str()));
    }
    if (last < m_node.rx_channels)
        dgcp_set_status(buf->packet, DGCP_STATUS_WARNING_FLAG | DGCP_STATUS_MORE_ITEMS);
}

// Picks one page of flows from the asked id on, then writes a block for each. It relies on
// tx_flows being in id order, as SetTxFlows leaves it: with flows 1, 2 and 5 and two per answer, a
// query from 1 gives 1 and 2 with "more items", and a query from 3 gives 5.
void ArcpFakeDevice::BuildTxFlows(dgcp_packet_buf *buf, const uint8_t *request)
{
    const unsigned first = FirstAsked(request);
    // Points into m_node.tx_flows, so that list must not change until the blocks are written.
    std::vector<const TxFlow *> chosen;
    bool more = false;
    for (const TxFlow &flow : m_node.tx_flows) {
        if (flow.id < first)
            continue;
        // Tested when a further flow matches, so a page that is exactly full with nothing left
        // over doesn't report more.
        if (chosen.size() == m_node.flows_per_answer) {
            more = true;
            break;
        }
        chosen.push_back(&flow);
    }
    dgcp_array_msg_buffer_init(buf, chosen.empty() ? 1 : unsigned(chosen.size()), ARCP_BUNDLE_ENTRY_SIZE);
    uint8_t format[ARCP_CHANNEL_FORMAT_SHORT_SIZE];
    arcp_channel_format_init(format);
    arcp_channel_format_set_rate(format, 48000);
    arcp_channel_format_set_encoding(format, 24);
    for (const TxFlow *flow : chosen) {
        uint8_t *block = arcp_204_tx_bundles_alloc(buf, flow->id, format, 0, uint16_t(flow->slots.size()));
        if (!block)
            break;
        aud_put_u16_be(block + 2, flow->flags);
        for (unsigned slot = 0; slot < flow->slots.size(); ++slot)
            arcp_204_tx_bundle_set_slot_channel(block, slot, flow->slots[slot]);
        arcp_tx_bundle_set_status(block, buf, 1);
        arcp_tx_bundle_set_latency(block, buf, flow->latency_ns);
        arcp_tx_bundle_set_fpp(block, buf, 16);
        // Class 3 needs the AES67 call with its extra description. The values are the same for
        // each such flow, so they can't be used to tell flows apart.
        if (flow->flow_class == 3) {
            arcp_aes67_flow_info information;
            arcp_util_aes67_flow_info_init(&information);
            information.flags = 0xF;
            information.sdp_session_id = 0x1122334455667788ull;
            information.media_clock_offset = 0xA0B0C0D0u;
            arcp_tx_bundle_set_flow_class_aes67(block, buf, &information);
        } else {
            arcp_tx_bundle_set_flow_class(block, buf, flow->flow_class);
        }
        arcp_tx_bundle_set_flow_label(block, buf, flow->name.c_str());
    }
    if (more)
        dgcp_set_status(buf->packet, DGCP_STATUS_WARNING_FLAG | DGCP_STATUS_MORE_ITEMS);
}

// Chooses its page as BuildTxFlows does and needs rx_flows in id order. A receive slot holds a set
// of channels instead of one, and the address is optional.
void ArcpFakeDevice::BuildRxFlows(dgcp_packet_buf *buf, const uint8_t *request)
{
    const unsigned first = FirstAsked(request);
    std::vector<const RxFlow *> chosen;
    bool more = false;
    for (const RxFlow &flow : m_node.rx_flows) {
        if (flow.id < first)
            continue;
        if (chosen.size() == m_node.flows_per_answer) {
            more = true;
            break;
        }
        chosen.push_back(&flow);
    }
    dgcp_array_msg_buffer_init(buf, chosen.empty() ? 1 : unsigned(chosen.size()), ARCP_BUNDLE_ENTRY_SIZE);
    uint8_t format[ARCP_CHANNEL_FORMAT_SHORT_SIZE];
    arcp_channel_format_init(format);
    arcp_channel_format_set_rate(format, 48000);
    arcp_channel_format_set_encoding(format, 24);
    for (const RxFlow *flow : chosen) {
        // An empty address reserves no address entry, and the block below that would fill it is
        // skipped.
        const uint16_t addresses = flow->address.empty() ? 0 : 1;
        // The last argument gives each slot one map word. SetRxFlows reads 16 channels per word,
        // so channels 1 to 16 have a place.
        uint8_t *block =
            arcp_204_rx_bundles_alloc(buf, flow->id, format, addresses, uint16_t(flow->slots.size()), 1);
        if (!block)
            break;
        aud_put_u16_be(block + 2, flow->flags);
        for (unsigned slot = 0; slot < flow->slots.size(); ++slot) {
            for (uint16_t channel : flow->slots[slot])
                arcp_rx_channel_map_set_has_chan(arcp_204_rx_bundle_chan_map_editable(block, buf, slot), channel);
        }
        if (addresses) {
            arcp_sockaddr address;
            arcp_sockaddr_init_inet_str(&address, flow->address.c_str(), flow->port);
            arcp_204_rx_bundle_set_addr(block, buf, 0, &address);
        }
        arcp_rx_bundle_set_status(block, buf, 1, 0x0001, flow->latency_ns);
        arcp_rx_bundle_set_flow_class(block, buf, 1, 0);
    }
    if (more)
        dgcp_set_status(buf->packet, DGCP_STATUS_WARNING_FLAG | DGCP_STATUS_MORE_ITEMS);
}

void ArcpFakeDevice::BuildLabels(dgcp_packet_buf *buf, const uint8_t *request)
{
    // Every id the query names, in order; the labels held at those ids answer.
    std::vector<const Label *> chosen;
    bool more = false;
    for (unsigned r = 0; r < arcp_query_range_count(request); ++r) {
        const arcp_range *range = arcp_query_range_at_index(request, r);
        unsigned first = arcp_range_start(range);
        unsigned last = arcp_range_end(range);
        // A missing bound is stored as 0. The range 0 to 7 means just id 7, 5 to 0 means 5 up to
        // max_tx_labels, and 0 to 0 ends up as 0 to max_tx_labels, which covers the whole table.
        if (!first)
            first = last;
        if (!last)
            last = m_node.max_tx_labels;
        for (const Label &label : m_node.labels) {
            if (label.id < first || label.id > last)
                continue;
            // The limit is shared by all ranges of the query. The break leaves just the inner
            // loop, but later ranges find chosen full and can add nothing.
            if (chosen.size() == m_node.labels_per_answer) {
                more = true;
                break;
            }
            chosen.push_back(&label);
        }
    }
    dgcp_array_msg_buffer_init(buf, chosen.empty() ? 1 : unsigned(chosen.size()), ARCP_TX_ALIAS_ENTRY_SIZE);
    for (const Label *label : chosen)
        arcp_tx_aliases_alloc_with_label(buf, label->id, label->channel, label->name.c_str());
    if (more)
        dgcp_set_status(buf->packet, DGCP_STATUS_WARNING_FLAG | DGCP_STATUS_MORE_ITEMS);
}

// Applies the entries in order and answers with one id range per entry. Since a label is dropped
// by name as well as by id before it is stored, setting a name at slot 5 that was held at slot 2
// moves it instead of leaving two.
void ArcpFakeDevice::SetLabels(dgcp_packet_buf *buf, const uint8_t *request)
{
    std::vector<Label> &labels = m_node.labels;
    arcp_query_range_init(buf);
    for (unsigned i = 0; i < dgcp_array_msg_count(request); ++i) {
        const uint8_t *entry = arcp_tx_aliases_at_index(request, i);
        if (!entry)
            break;
        uint16_t id = arcp_tx_alias_id(entry);
        const uint16_t channel = arcp_tx_alias_channel_id(entry);
        const char *text = arcp_tx_alias_label(entry, request);
        const std::string name = text ? text : "";
        // Channel 0 removes the label at the given id; the name is ignored, and the id is still
        // reported back.
        if (channel == 0) {
            labels.erase(std::remove_if(labels.begin(), labels.end(), [&](const Label &l) { return l.id == id; }),
                         labels.end());
        } else {
            // A label has one slot: the one asked, or the first free one.
            labels.erase(std::remove_if(labels.begin(), labels.end(),
                                        [&](const Label &l) { return l.name == name || l.id == id; }),
                         labels.end());
            // Runs only for a request with id 0 and stops once an id is found: with 1, 2 and 4
            // taken it picks 3.
            for (uint16_t free_id = 1; id == 0 && free_id <= m_node.max_tx_labels; ++free_id) {
                if (std::none_of(labels.begin(), labels.end(), [&](const Label &l) { return l.id == free_id; }))
                    id = free_id;
            }
            labels.push_back({id, channel, name});
            // BuildLabels walks this list front to back and cuts it into pages, so it has to stay
            // in id order.
            std::sort(labels.begin(), labels.end(), [](const Label &a, const Label &b) { return a.id < b.id; });
        }
        // The shift changes the id in the answer but not the stored one: with a shift of 2, a
        // label stored at 3 is reported as 5.
        arcp_query_range_add_range(buf, 0, uint16_t(id + m_node.label_answer_shift));
    }
}

// Each block replaces the flow with its id: the old one is erased first, and the new one is added
// unless the block is a removal. Flows whose ids aren't in the request stay as they are.
void ArcpFakeDevice::SetTxFlows(const uint8_t *request)
{
    std::vector<TxFlow> &flows = m_node.tx_flows;
    for (unsigned i = 0; i < dgcp_array_msg_count(request); ++i) {
        const uint8_t *block = arcp_204_tx_bundles_at_index(request, i);
        if (!block)
            continue;
        const uint16_t id = arcp_204_tx_bundle_id(block);
        flows.erase(std::remove_if(flows.begin(), flows.end(), [&](const TxFlow &f) { return f.id == id; }),
                    flows.end());
        const uint16_t slots = arcp_204_tx_bundle_num_slots(block);
        // No slots and no addresses means removal, which the erase above has already done.
        if (slots == 0 && arcp_204_tx_bundle_num_addrs(block) == 0)
            continue;
        // Bit 0 of the flags isn't stored. Class 1, the id as name and latency 0 stand when the
        // request has no status block.
        TxFlow flow{id, uint16_t(arcp_204_tx_bundle_flags(block) & ~0x0001u), {}, 1, std::to_string(id), 0};
        for (unsigned slot = 0; slot < slots; ++slot)
            flow.slots.push_back(arcp_204_tx_bundle_slot_channel(block, slot));
        // The request carries what its own version carries: read its status block as such.
        const uint8_t *status = arcp_tx_bundle_status(block, request);
        if (status) {
            // Classes other than 3 are stored as 1, so BuildTxFlows has two cases to write.
            flow.flow_class = arcp_tx_bundle_status_word(status, 8) == 3 ? 3 : 1;
            flow.latency_ns = arcp_tx_bundle_status_latency(status);
            const char *name = arcp_tx_bundle_status_string(status, request, 5);
            if (name)
                flow.name = name;
        }
        flows.push_back(flow);
        // Restores the id order that the paging in BuildTxFlows depends on.
        std::sort(flows.begin(), flows.end(), [](const TxFlow &a, const TxFlow &b) { return a.id < b.id; });
    }
}

// Replaces or removes flows by id as SetTxFlows does, and also takes over the channel map of each
// slot and the first address.
void ArcpFakeDevice::SetRxFlows(const uint8_t *request)
{
    std::vector<RxFlow> &flows = m_node.rx_flows;
    for (unsigned i = 0; i < dgcp_array_msg_count(request); ++i) {
        const uint8_t *block = arcp_204_rx_bundles_at_index(request, i);
        if (!block)
            continue;
        const uint16_t id = arcp_204_rx_bundle_id(block);
        flows.erase(std::remove_if(flows.begin(), flows.end(), [&](const RxFlow &f) { return f.id == id; }),
                    flows.end());
        const uint16_t slots = arcp_204_rx_bundle_num_slots(block);
        if (slots == 0 && arcp_204_rx_bundle_num_addrs(block) == 0)
            continue;
        RxFlow flow{id, uint16_t(arcp_204_rx_bundle_flags(block) & ~0x0001u), {}, "", 0, 0};
        const unsigned words = arcp_204_rx_bundle_map_words(block);
        for (unsigned slot = 0; slot < slots; ++slot) {
            std::vector<uint16_t> channels;
            const uint8_t *map = arcp_204_rx_bundle_chan_map(block, request, slot);
            // A map word covers 16 channels, numbered from 1, so two words test channels 1 to 32.
            // A missing map ends the loop at once.
            for (unsigned c = 1; map && c <= 16u * words; ++c) {
                if (arcp_rx_channel_map_has_chan(map, uint16_t(c)))
                    channels.push_back(uint16_t(c));
            }
            // Added even when empty, so that the position in the list remains the slot number.
            flow.slots.push_back(channels);
        }
        const arcp_sockaddr *address =
            arcp_204_rx_bundle_num_addrs(block) ? arcp_204_rx_bundle_addr(block, request, 0) : nullptr;
        // Other address families leave the address empty and the port 0, which BuildRxFlows
        // reports as a flow without an address.
        if (address && address->family == ARCP_SOCKADDR_FAMILY_INET) {
            char text[INET_ADDRSTRLEN] = {};
            inet_ntop(AF_INET, address->addr, text, sizeof text);
            flow.address = text;
            flow.port = ntohs(arcp_sockaddr_port_raw(address));
        }
        const uint8_t *status = arcp_rx_bundle_status(block, request);
        if (status)
            flow.latency_ns = arcp_rx_bundle_status_latency(status);
        flows.push_back(flow);
        std::sort(flows.begin(), flows.end(), [](const RxFlow &a, const RxFlow &b) { return a.id < b.id; });
    }
}

// Echoes each accepted property as its answer and stores the few that m_node holds, so a following
// property query shows the new value.
void ArcpFakeDevice::SetProperties(dgcp_packet_buf *buf, const uint8_t *request)
{
    const unsigned count = dgcp_array_msg_count(request);
    dgcp_array_msg_buffer_init(buf, count ? count : 1, DGCP_PROP_ENTRY_SIZE);
    for (unsigned i = 0; i < count; ++i) {
        const uint8_t *entry = dgcp_array_msg_entry_at_index(request, i, DGCP_PROP_ENTRY_SIZE);
        if (!entry)
            break;
        const uint16_t key = dgcp_prop_key(entry);
        if (std::find(m_node.refused_properties.begin(), m_node.refused_properties.end(), key) !=
            m_node.refused_properties.end()) {
            // A refused property is answered under key 1 with the refused key as its value, and
            // nothing is stored.
            dgcp_props_alloc(buf, 1, dgcp_htons(key));
            continue;
        }
        if (!(key & DGCP_PROP_KEY_HAS_DATA)) {
            dgcp_props_alloc(buf, key, dgcp_htons(dgcp_prop_valint(entry)));
            // Other in-entry properties are echoed without being kept.
            if (key == 0x0310)
                m_node.rx_fpp = dgcp_prop_valint(entry);
            continue;
        }
        // Four bytes are requested whatever the key, so properties with data are handled as 32-bit
        // values. One whose data can't be had is left out of the answer.
        const uint8_t *data = dgcp_array_msg_buffer_get_data(request, dgcp_prop_offset(entry), DGCP_PROP_ENTRY_SIZE,
                                                             DGCP_OFFSET_ALIGN_8, 4);
        if (!data)
            continue;
        dgcp_props_alloc_data(buf, key, 4, DGCP_OFFSET_ALIGN_32, data);
        if (key == 0x8204)
            m_node.tx_latency_ns = aud_get_u32_be(data);
        else if (key == 0x8301)
            m_node.rx_latency_ns = aud_get_u32_be(data);
    }
}

// Answers a template set or query from the stored request, or with an empty template message when
// none is stored.
void ArcpFakeDevice::Templates(dgcp_packet_buf *buf, const uint8_t *request)
{
    const uint16_t seqnum = dgcp_seqnum(request);
    const uint16_t opcode = dgcp_opcode(request);
    if (m_node.templates.empty()) {
        arcp_rx_templates_init(buf);
    } else if (m_node.templates.size() <= buf->size) {
        memcpy(buf->packet, m_node.templates.data(), m_node.templates.size());
        // The copy brings the head of the old set request with it. Sequence number and opcode must
        // come from the present request, or the asker couldn't match the answer to its query;
        // version and status are set for a response.
        dgcp_set_seqnum(buf->packet, seqnum);
        dgcp_set_opcode(buf->packet, opcode);
        dgcp_set_version(buf->packet, m_node.version);
        dgcp_set_status(buf->packet, DGCP_STATUS_SUCCESS);
    }
    // Counts down on queries alone, not on sets: a value of 2 makes the next two queries report
    // more items, and the third one answers without that status.
    if (opcode == ARCP_OP_RX_TEMPLATE_QUERY && m_node.template_answers_more) {
        --m_node.template_answers_more;
        dgcp_set_status(buf->packet, DGCP_STATUS_WARNING_FLAG | DGCP_STATUS_MORE_ITEMS);
    }
}
