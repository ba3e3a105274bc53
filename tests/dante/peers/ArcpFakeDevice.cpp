#include "ArcpFakeDevice.h"

#include "dante/src/routing/arcp.h"
#include "dante/src/routing/node.h"
#include "dante/src/routing/packet.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

namespace {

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

} // namespace

ArcpFakeDevice::ArcpFakeDevice() = default;

ArcpFakeDevice::~ArcpFakeDevice()
{
    for (int s : {m_socket, m_otherPort, m_otherAddress}) {
        if (s >= 0)
            close(s);
    }
}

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

void ArcpFakeDevice::Script(uint16_t opcode, Mode mode, uint16_t status)
{
    m_scripts[opcode] = Rule{mode, status};
}

int ArcpFakeDevice::Count(uint16_t opcode) const
{
    int count = 0;
    for (uint16_t op : m_opcodes)
        count += op == opcode;
    return count;
}

int ArcpFakeDevice::Process()
{
    int handled = 0;
    for (;;) {
        uint8_t request[1500];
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

int ArcpFakeDevice::SideSocket(const char *address, uint16_t port)
{
    return BoundSocket(address, port);
}

void ArcpFakeDevice::Answer(const uint8_t *request, size_t size, const void *from, unsigned from_length)
{
    if (size < DGCP_HEADER_SIZE || dgcp_size(request) > size)
        return;
    const uint16_t opcode = dgcp_opcode(request);
    m_opcodes.push_back(opcode);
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
        dgcp_set_status(out, rule.mode == Mode::EmptyErrorHead ? 0x0601 : rule.status);
        length = DGCP_HEADER_SIZE;
    } else {
        length = Build(request, out, sizeof out);
    }
    int via = m_socket;
    if (rule.mode == Mode::OtherPort) {
        if (m_otherPort < 0)
            m_otherPort = SideSocket("127.0.0.1", 0);
        via = m_otherPort;
    } else if (rule.mode == Mode::OtherAddress) {
        if (m_otherAddress < 0)
            m_otherAddress = SideSocket("127.0.0.2", m_port);
        via = m_otherAddress;
    }
    sendto(via, out, length, 0, static_cast<const sockaddr *>(from), from_length);
}

size_t ArcpFakeDevice::Build(const uint8_t *request, uint8_t *out, size_t room)
{
    struct
    {
        dgcp_packet_buf buf;
        uint8_t bytes[1400];
    } packet = {};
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
        break;
    case ARCP_OP_PROPERTY_AVAIL:
        dgcp_array_msg_init(buf);
        for (const auto &property : n.properties)
            dgcp_props_avail_resp_alloc(buf, property.first, property.second);
        break;
    case ARCP_OP_NAMES_QUERY: {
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
    default:
        break;
    }
    const size_t length = dgcp_size(buf->packet);
    if (length > room)
        return 0;
    memcpy(out, buf->packet, length);
    return length;
}
