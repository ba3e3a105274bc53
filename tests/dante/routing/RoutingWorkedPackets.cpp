/*
 * Builds sample ARCP packets in memory and returns each as a plain vector of bytes. A packet
 * function gets a head from NewPacket, lets the library's builders add the body, patches the few
 * fields written by hand, and ends with Bytes, which copies the result out before the buffer is
 * released. Offsets to strings and formats must exist before the entry that refers to them is
 * filled in, so the order of calls also shapes the byte layout. AllWorkedPackets runs every packet
 * function and pairs the bytes with a name and a read limit.
 */
#include "RoutingWorkedPackets.h"

#include "dante/src/routing/bundle.h"
#include "dante/src/routing/node.h"
#include "dante/src/routing/rx_channel.h"
#include "dante/src/routing/rx_template.h"

#include <arpa/inet.h>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

// The buffer is released with free, because it comes from the library's C allocator and not from
// new.
struct BufFree
{
    void operator()(dgcp_packet_buf *buf) const { free(buf); }
};
using Buf = std::unique_ptr<dgcp_packet_buf, BufFree>;

// Capacity 0 leaves the buffer size to the library. The 7 passed with the version and opcode is
// the same for every packet, so repeated builds do not differ there.
Buf NewPacket(uint16_t version, uint16_t opcode, uint16_t status)
{
    Buf buf(dgcp_packet_buf_alloc(0));
    arcp_msg_head_init_vers(buf->packet, version, 7, opcode);
    dgcp_set_status(buf->packet, status);
    return buf;
}

// The length comes from the head's size field, not from the buffer's capacity, so unused room is
// left out. The vector is a copy and outlives the buffer.
std::vector<uint8_t> Bytes(const Buf &buf)
{
    return std::vector<uint8_t>(buf->packet, buf->packet + dgcp_size(buf->packet));
}

uint32_t Inet(const char *text)
{
    return inet_addr(text);
}

arcp_sockaddr Address(const char *text, uint16_t port)
{
    arcp_sockaddr address;
    arcp_sockaddr_init_inet_str(&address, text, port);
    return address;
}

} // namespace

std::vector<uint8_t> NodeQueryPacket()
{
    Buf buf = NewPacket(0x2711, ARCP_OP_NODE_QUERY, DGCP_STATUS_SUCCESS);
    arcp_node_query_response_init(buf.get(), 32, 16, 64, 128, 64, 8, 16, 256, 2, 2, 0x0203, 0x00010002);
    // The error masks are not among the builder's arguments; a device fills them.
    aud_put_u16_be(buf->packet + 36, 0x001F);
    // Both masks are written big-endian after the builder has run: 00 1F at bytes 36 and 37, 00 0F
    // at 38 and 39. They end just below the read limit of 40 that AllWorkedPackets gives this
    // packet.
    aud_put_u16_be(buf->packet + 38, 0x000F);
    return Bytes(buf);
}

std::vector<uint8_t> IdentityPacket()
{
    // The three names, the domain and the info text all differ, so a reader that mixes up two
    // fields gives a visibly different dump.
    Buf buf = NewPacket(0x271D, ARCP_OP_IDENTITY_QUERY, DGCP_STATUS_SUCCESS);
    arcp_identity_query_response_init(buf.get(), 0x04020100, 0x1234);
    arcp_identity_query_response_set_names(buf.get(), "amp-1", "AMP-default", "Amp One");
    arcp_identity_query_response_set_domain(buf.get(), "studio");
    arcp_identity_query_response_set_debug(buf.get(), nullptr);
    arcp_identity_query_response_set_info(buf.get(), "info text");
    return Bytes(buf);
}

std::vector<uint8_t> TxChannelsPacket()
{
    Buf buf = NewPacket(0x271D, ARCP_OP_TX_CHANNEL_QUERY, DGCP_STATUS_SUCCESS);
    dgcp_array_msg_buffer_init(buf.get(), 2, ARCP_TX_CHANNEL_ENTRY_SIZE);
    uint8_t *format = nullptr;
    // One format block serves both channels. The call returns the block's offset for the entries
    // and sets the pointer through which the block is filled; the 2 matches the two encodings
    // added, 24 and 32.
    const uint16_t format_offset = arcp_channel_format_avail_alloc(buf.get(), &format, 2);
    arcp_channel_format_set_rate(format, 48000);
    arcp_channel_format_avail_add_encoding(format, 24);
    arcp_channel_format_avail_add_encoding(format, 32);
    arcp_channel_format_avail_set_native_encoding(format, 24);
    arcp_channel_format_avail_set_pcm(format, 24, 0x000C);
    const uint16_t name1 = dgcp_store_string(buf.get(), "Out 1");
    const uint16_t name2 = dgcp_store_string(buf.get(), "Out 2");
    // The entries take offsets, so the format and both names are stored first. The second entry
    // adds the muted flag, which makes the two differ in more than id and name.
    arcp_204_tx_channels_alloc(buf.get(), 1, ARCP_TX_CHANNEL_FLAG_ENABLED, format_offset, name1);
    arcp_204_tx_channels_alloc(buf.get(), 2, ARCP_TX_CHANNEL_FLAG_ENABLED | ARCP_TX_CHANNEL_FLAG_MUTED, format_offset,
                               name2);
    return Bytes(buf);
}

std::vector<uint8_t> TxLabelsPacket()
{
    Buf buf = NewPacket(0x271D, ARCP_OP_TX_LABEL_QUERY, DGCP_STATUS_SUCCESS);
    dgcp_array_msg_buffer_init(buf.get(), 3, ARCP_TX_ALIAS_ENTRY_SIZE);
    arcp_tx_aliases_alloc_with_label(buf.get(), 1, 1, "Lead");
    // The middle entry passes 0 where its neighbours pass 1 and 2, so a reader meets a zero
    // between two ordinary entries and must still reach "Bass".
    arcp_tx_aliases_alloc_with_label(buf.get(), 2, 0, "ignored");
    arcp_tx_aliases_alloc_with_label(buf.get(), 3, 2, "Bass");
    return Bytes(buf);
}

std::vector<uint8_t> RxChannelsPacket()
{
    Buf buf = NewPacket(0x271D, ARCP_OP_RX_CHANNEL_QUERY, DGCP_STATUS_SUCCESS);
    dgcp_array_msg_buffer_init(buf.get(), 2, ARCP_RX_CHANNEL_ENTRY_SIZE);
    // This pointer is used again after more strings and blocks have been added, so the code relies
    // on the packet memory staying in place while it grows.
    uint8_t *first = arcp_204_rx_channels_alloc(buf.get(), 1);
    aud_put_u16_be(first + 2, ARCP_RX_CHANNEL_FLAG_SUBSCRIBE_SELF | ARCP_RX_CHANNEL_FLAG_DBU);
    uint8_t *format = nullptr;
    // Offsets go in through the raw setter exactly as the library returns them, while plain
    // numbers such as the flags go through aud_put_u16_be.
    dgcp_set_raw16(first + 4, dgcp_offset_allocate(buf.get(), ARCP_CHANNEL_FORMAT_SHORT_SIZE, DGCP_OFFSET_ALIGN_32,
                                                   &format));
    arcp_channel_format_set_rate(format, 48000);
    arcp_channel_format_set_encoding(format, 24);
    dgcp_set_raw16(first + 6, dgcp_store_string(buf.get(), "Out 1"));
    dgcp_set_raw16(first + 8, dgcp_store_string(buf.get(), "amp-1"));
    dgcp_set_raw16(first + 10, dgcp_store_string(buf.get(), "In 1"));
    arcp_204_rx_channel_set_connections(first, 0x03, 0x01);
    aud_put_u16_be(first + 14, 9);
    // Both calls are needed to give the interfaces different values: interface 0 ends up with 1
    // and interface 1 with 0.
    arcp_204_rx_channel_set_connection_status_for_intf(first, buf.get(), 1, 0);
    arcp_204_rx_channel_set_connection_status_for_intf(first, buf.get(), 0, 1);
    arcp_rx_channel_set_physical_id(first, buf.get(), 3);
    arcp_rx_channel_set_dbu(first, buf.get(), 0x0010);
    uint8_t *second = arcp_204_rx_channels_alloc(buf.get(), 2);
    // Copies the offset already in the first entry, so both channels point at the same 48000, 24
    // bit format. The first entry's offset must be set by then. Bytes 6 and 8, the transmit
    // channel and device names, are not set for this channel.
    dgcp_set_raw16(second + 4, dgcp_raw16(first + 4));
    dgcp_set_raw16(second + 10, dgcp_store_string(buf.get(), "In 2"));
    return Bytes(buf);
}

std::vector<uint8_t> SubscriptionPacket()
{
    // This packet carries the request status, where the others here carry success. Its channels
    // come in the order 1, 3, 2, and the device names "amp-1" and "AMP-1" differ only in case, so
    // a dump shows whether order and case survive.
    Buf buf = NewPacket(0x271D, ARCP_OP_RX_SUBSCRIBE, DGCP_STATUS_REQUEST);
    dgcp_array_msg_buffer_init(buf.get(), 3, ARCP_RX_SUB_REQ_ENTRY_SIZE);
    arcp_204_rx_sub_req_alloc_str(buf.get(), 1, "Out 1", "amp-1");
    arcp_204_rx_sub_req_alloc_str(buf.get(), 3, "", "");
    arcp_204_rx_sub_req_alloc_str(buf.get(), 2, "Out 2", "AMP-1");
    return Bytes(buf);
}

std::vector<uint8_t> TxFlowsPacket()
{
    Buf buf = NewPacket(0x2601, ARCP_OP_TX_FLOW_QUERY, DGCP_STATUS_SUCCESS);
    dgcp_array_msg_buffer_init(buf.get(), 2, ARCP_BUNDLE_ENTRY_SIZE);
    uint8_t format[ARCP_CHANNEL_FORMAT_SHORT_SIZE];
    arcp_channel_format_init(format);
    arcp_channel_format_set_rate(format, 48000);
    arcp_channel_format_set_encoding(format, 24);

    // The last two arguments are the counts of addresses and slots: one address and four slots
    // here, none and two for the second flow. The calls that follow must stay within them.
    uint8_t *first = arcp_204_tx_bundles_alloc(buf.get(), 1, format, 1, 4);
    aud_put_u16_be(first + 2, ARCP_BUNDLE_FLAG_PERSISTENT);
    const arcp_sockaddr group = Address("239.1.2.3", 4321);
    arcp_204_tx_bundle_set_addr(first, buf.get(), 0, &group);
    // Slot 2 carries 0 between used slots, so the slot position and the channel number cannot be
    // taken for each other.
    const uint16_t channels[4] = {1, 2, 0, 4};
    for (unsigned slot = 0; slot < 4; ++slot)
        arcp_204_tx_bundle_set_slot_channel(first, slot, channels[slot]);
    // These setters receive the buffer as well as the entry and can add data to the packet, so
    // changing their order can change the bytes.
    arcp_tx_bundle_set_status(first, buf.get(), 1);
    arcp_tx_bundle_set_fpp(first, buf.get(), 16);
    arcp_tx_bundle_set_latency(first, buf.get(), 1000000);
    arcp_tx_bundle_set_flow_class(first, buf.get(), 1);
    arcp_tx_bundle_set_flow_label(first, buf.get(), "flow-1");
    arcp_tx_bundle_set_dest(first, buf.get(), "rx-a", "rx-b");

    uint8_t *second = arcp_204_tx_bundles_alloc(buf.get(), 2, format, 0, 2);
    aud_put_u16_be(second + 2, ARCP_BUNDLE_FLAG_DEVICE_MADE);
    arcp_204_tx_bundle_set_slot_channel(second, 0, 5);
    arcp_204_tx_bundle_set_slot_channel(second, 1, 6);
    arcp_aes67_flow_info information;
    arcp_util_aes67_flow_info_init(&information);
    // The flags tell which fields are present. Four bits are set for the four fields filled in
    // below, and the session id has eight different bytes, so a wrong byte order shows.
    information.flags = 0xF;
    information.origin_addr = Inet("192.168.1.10");
    information.sdp_session_id = 0x1122334455667788ull;
    information.sdp_session_version = 3;
    information.media_clock_offset = 0xA0B0C0D0u;
    arcp_tx_bundle_set_flow_class_aes67(second, buf.get(), &information);
    return Bytes(buf);
}

std::vector<uint8_t> RxFlowsPacket()
{
    Buf buf = NewPacket(0x2600, ARCP_OP_RX_FLOW_QUERY, DGCP_STATUS_SUCCESS);
    dgcp_array_msg_buffer_init(buf.get(), 2, ARCP_BUNDLE_ENTRY_SIZE);
    uint8_t format[ARCP_CHANNEL_FORMAT_SHORT_SIZE];
    arcp_channel_format_init(format);
    arcp_channel_format_set_rate(format, 96000);
    arcp_channel_format_set_encoding(format, 32);

    uint8_t *first = arcp_204_rx_bundles_alloc(buf.get(), 1, format, 1, 2, 2);
    aud_put_u16_be(first + 2, ARCP_BUNDLE_FLAG_PERSISTENT | ARCP_RX_BUNDLE_FLAG_FLOW_SUBSCRIPTION);
    // A receive slot can feed several channels, unlike a transmit slot: slot 0 gets channels 1 and
    // 17, slot 1 gets channel 2. Channel 17 lies past the first sixteen, so a reader that stops
    // there would miss it.
    arcp_rx_channel_map_set_has_chan(arcp_204_rx_bundle_chan_map_editable(first, buf.get(), 0), 1);
    arcp_rx_channel_map_set_has_chan(arcp_204_rx_bundle_chan_map_editable(first, buf.get(), 0), 17);
    arcp_rx_channel_map_set_has_chan(arcp_204_rx_bundle_chan_map_editable(first, buf.get(), 1), 2);
    const arcp_sockaddr group = Address("239.1.2.4", 5004);
    arcp_204_rx_bundle_set_addr(first, buf.get(), 0, &group);
    arcp_rx_bundle_set_status(first, buf.get(), 1, 0x0001, 2000000);
    arcp_rx_bundle_set_flow_class(first, buf.get(), 1, 0);

    uint8_t *second = arcp_204_rx_bundles_alloc(buf.get(), 2, format, 0, 1, 1);
    arcp_rx_channel_map_set_has_chan(arcp_204_rx_bundle_chan_map_editable(second, buf.get(), 0), 3);
    arcp_rx_bundle_set_status(second, buf.get(), 1, 0x0002, 1000000);
    arcp_aes67_flow_info information;
    arcp_util_aes67_flow_info_init(&information);
    // Only two fields are marked present, and only those two are filled in, in contrast to the
    // transmit packet, which marks four.
    information.flags = ARCP_AES67_HAS_ORIGIN_ADDR | ARCP_AES67_HAS_SESSION_ID;
    information.origin_addr = Inet("192.168.1.11");
    information.sdp_session_id = 42;
    arcp_rx_bundle_set_flow_class_aes67(second, buf.get(), &information);
    return Bytes(buf);
}

std::vector<uint8_t> TemplatesPacket()
{
    Buf buf = NewPacket(0x271D, ARCP_OP_RX_TEMPLATE_QUERY, DGCP_STATUS_SUCCESS);
    arcp_rx_templates_init(buf.get());
    // The same table goes to all three template calls below, so it is initialised once before the
    // first and must live until the last.
    arcp_label_table labels;
    arcp_label_table_init(&labels, 0);

    drm_rxflow_t *flow = drm_rxflow_memory_new(2, 2, 16);
    flow->id = 1;
    flow->config_flags = DRM_RXFLOW_CONFIG_PERSISTENT;
    flow->manual_flags = 0x61;
    strcpy(flow->name, "tmpl-1");
    strcpy(flow->tx_flow, "flow-1");
    strcpy(flow->tx_device, "amp-1");
    flow->num_slots = 2;
    flow->format = dante_format_t{48000, 24};
    flow->latency_ns = 1000000;
    flow->status_word = 5;
    flow->status = 1;
    flow->num_interfaces = 1;
    aud_sockaddr_init_inet(&flow->interfaces[0]->address, Inet("192.168.1.20"), 5004);
    flow->interfaces[0]->status = 1;
    // Static storage is kept between calls, so count, flow id and the entries in use are written
    // anew each time. Entries past count keep old values: "Out 2" is still in place when count
    // drops to 1.
    static arcp_rx_template_chans chans;
    chans.count = 2;
    chans.flow_id = 1;
    chans.chans[0] = arcp_rx_template_chan{1, 0, 9, "Out 1"};
    chans.chans[1] = arcp_rx_template_chan{2, 0, 9, "Out 2"};
    arcp_rx_template_alloc_flow_with_chans(buf.get(), flow, &chans, nullptr, nullptr, &labels);

    // The flow object is used again for the second template, so its configuration is cleared
    // before the new values go in. This template is added without channels.
    drm_rxflow_clear_config(flow);
    flow->id = 2;
    flow->manual_flags = 0xA9;
    strcpy(flow->tx_device, "amp-2");
    flow->num_slots = 1;
    arcp_rx_template_alloc_flow_with_chans(buf.get(), flow, nullptr, nullptr, nullptr, &labels);
    drm_rxflow_memory_delete(flow);

    // The channel of flow 2 is added apart from its flow, while those of flow 1 went in together
    // with it. Readers therefore meet both arrangements.
    chans.count = 1;
    chans.flow_id = 2;
    chans.chans[0] = arcp_rx_template_chan{3, 0, 8, "Out 3"};
    arcp_rx_template_alloc_chans(buf.get(), &chans, nullptr, nullptr, &labels);
    return Bytes(buf);
}

std::vector<uint8_t> AddressQueryPacket()
{
    Buf buf = NewPacket(0x271D, 0x1004, DGCP_STATUS_SUCCESS);
    arcp_addr_query_resp_init(buf.get(), 3);
    const uint32_t first = Inet("192.168.1.30");
    const uint32_t second = Inet("169.254.1.30");
    // The address is passed by pointer, hence the named locals. Both entries use the same port, so
    // only the address tells them apart.
    arcp_addr_query_resp_inaddr_add(buf.get(), &first, 4440);
    arcp_addr_query_resp_inaddr_add(buf.get(), &second, 4440);
    return Bytes(buf);
}

std::vector<uint8_t> ReloadDefaultsPacket()
{
    Buf buf = NewPacket(0x271D, ARCP_OP_CONFIG_CLEAR, DGCP_STATUS_SUCCESS);
    const uint16_t first[] = {1, 2};
    const uint16_t second[] = {7, 8, 9};
    // Each count must match its array. The lists differ in length and share no number, so swapping
    // them would show.
    arcp_reload_defaults_response_init(buf.get(), 2, first, 3, second);
    return Bytes(buf);
}

std::vector<uint8_t> SoftLimitsPacket()
{
    Buf buf = NewPacket(0x271D, 0x1F20, DGCP_STATUS_SUCCESS);
    // The values are set by position, so they depend on the member order of the struct. All five
    // differ, and 300000 does not fit in 16 bits.
    const arcp_soft_limits limits = {0x7, 0x5, 100, 200, 300000};
    arcp_soft_limit_init(buf.get(), &limits);
    return Bytes(buf);
}

std::vector<WorkedPacket> AllWorkedPackets()
{
    std::vector<WorkedPacket> packets = {
        {"node_query", NodeQueryPacket(), 40},   {"identity", IdentityPacket(), 0},
        {"tx_channels", TxChannelsPacket(), 0},  {"tx_labels", TxLabelsPacket(), 0},
        {"rx_channels", RxChannelsPacket(), 0},  {"subscriptions", SubscriptionPacket(), 0},
        {"tx_flows", TxFlowsPacket(), 0},        {"rx_flows", RxFlowsPacket(), 0},
        {"templates", TemplatesPacket(), 0},     {"address_query", AddressQueryPacket(), 0},
        {"reload_defaults", ReloadDefaultsPacket(), 0}, {"soft_limits", SoftLimitsPacket(), 0},
    };
    // A limit of 0 in the table stands for the whole packet and is replaced by its byte count
    // here. Only node_query keeps its own limit, 40.
    for (WorkedPacket &packet : packets) {
        if (packet.read_up_to == 0)
            packet.read_up_to = packet.bytes.size();
    }
    return packets;
}
