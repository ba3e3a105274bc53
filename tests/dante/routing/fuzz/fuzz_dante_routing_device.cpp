// Fuzz target for a routing device's answer handlers: the first input byte picks the
// request that is waiting (capabilities, names, property availability, transmit or
// receive channels, properties, port range, a batch subscription, transmit or receive
// flows, labels, error statistics), the rest is the answer, given that request's
// opcode and handed to the device as the registry would hand a datagram from the
// device's own address.
//
// In the fuzzing build (MESHLOOK_FUZZ) it is a libFuzzer target; otherwise the replay
// main runs the seed corpus under CTest.

#include "FuzzPacket.h"

#include "dante/platform_shared/aud_env.h"
#include "dante/src/routing/arcp.h"
#include "dante/src/routing/node.h"
#include "dante/src/routing_device/dr_batch.h"
#include "dante/src/routing_device/dr_channels.h"
#include "dante/src/routing_device/dr_properties.h"
#include "dante/src/routing_device/dr_rxflow.h"
#include "dante/src/routing_device/dr_rxflow_config.h"
#include "dante/src/routing_device/dr_txflow.h"
#include "dante/src/routing_device/dr_txlabel.h"

#include <arpa/inet.h>

#include <cstring>

namespace {

dr_devices_t *Registry()
{
    static dr_devices_t *devices = [] {
        aud_env *env = nullptr;
        dr_devices_t *made = nullptr;
        if (aud_env_setup_local_no_log(&env, nullptr) != AUD_SUCCESS || dr_devices_new(env, &made) != AUD_SUCCESS)
            return static_cast<dr_devices_t *>(nullptr);
        return made;
    }();
    return devices;
}

aud_sockaddr_t DeviceAddress()
{
    aud_sockaddr_t address;
    // The discard port: requests go nowhere, answers come from the fuzz input.
    aud_sockaddr_init_inet(&address, htonl(INADDR_LOOPBACK), 9);
    return address;
}

void Answer(dr_device_t *device, dr_request_id_t request, uint8_t *message)
{
    const aud_sockaddr_t source = DeviceAddress();
    dr_device_handle_response(device, request, &source, message);
}

// Head-only or small answers that take a fresh device to ACTIVE with 8 + 8 channels.
bool MakeActive(dr_device_t *device)
{
    dr_request_id_t request = nullptr;
    if (dr_device_query_capabilities(device, nullptr, &request) != AUD_SUCCESS)
        return false;
    struct
    {
        dgcp_packet_buf buf;
        uint8_t bytes[256];
    } p = {};
    p.buf.size = sizeof p.bytes;
    p.buf.packet = p.bytes;
    dgcp_init(p.bytes, 0x2711, 0, ARCP_OP_NODE_QUERY);
    dgcp_set_status(p.bytes, DGCP_STATUS_SUCCESS);
    // 8 labels, 4 flows each way, 1 interface, signal reference levels, every error
    // statistic.
    arcp_node_query_response_init(&p.buf, 8, 8, 0, 8, 8, 4, 4, 8, 0, 1, 0x0200, 0);
    aud_put_u16_be(p.bytes + 36, 0x0001);
    aud_put_u16_be(p.bytes + 38, 0x001F);
    Answer(device, request, p.bytes);
    dgcp_init(p.bytes, 0x2710, 0, ARCP_OP_PROPERTY_AVAIL);
    dgcp_set_status(p.bytes, DGCP_STATUS_SUCCESS);
    dgcp_array_msg_init(&p.buf);
    dgcp_props_avail_resp_alloc(&p.buf, 0x8204, 3);
    Answer(device, request, p.bytes);
    dgcp_init(p.bytes, 0x2710, 0, ARCP_OP_NAMES_QUERY);
    dgcp_set_status(p.bytes, DGCP_STATUS_SUCCESS);
    dgcp_set_msg_size(&p.buf, DGCP_HEADER_SIZE + 5);
    memcpy(p.bytes + DGCP_HEADER_SIZE, "fuzz", 5);
    Answer(device, request, p.bytes);
    return dr_device_get_state(device) == DR_DEVICE_STATE_ACTIVE;
}

dr_device_subscription_t g_batch[40];

// A receive template set of one multicast template with one associated channel.
void CommitTemplate(dr_device_t *device, dr_request_id_t *request)
{
    dr_rxflow_config_t *config = nullptr;
    if (dr_rxflow_config_new_multicast(device, 1, "far", "flow", &config) != AUD_SUCCESS)
        return;
    dr_rxflow_config_add_associated_channel(config, dr_device_rxchannel_with_id(device, 1), "Out");
    if (dr_rxflow_config_commit(config, nullptr, request) != AUD_SUCCESS)
        dr_rxflow_config_discard(config);
}

// A receive template query, which no operation of the device sends by itself.
void QueryTemplates(dr_device_t *device, dr_request_id_t *request)
{
    dr_devices_t *devices = dr_device_get_devices(device);
    if (dr_devices_allocate_request(devices, device, nullptr, request) != AUD_SUCCESS)
        return;
    dgcp_packet_buf *packet = dr_devices_get_request_packet(devices, *request);
    dr_device_init_packet(device, packet, ARCP_OP_RX_TEMPLATE_QUERY);
    if (!arcp_query_range_init(packet) || !arcp_query_range_add_range(packet, 1, 0) ||
        dr_devices_send_message(devices, *request, packet, dr_device_get_sockaddrs(device)) != AUD_SUCCESS) {
        dr_devices_cancel_request(devices, *request);
        *request = nullptr;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const std::unique_ptr<uint8_t[]> message = fuzz::Packet(data + 1, size - 1);
    dr_devices_t *devices = Registry();
    if (!message || !devices)
        return 0;
    const aud_sockaddr_t address = DeviceAddress();
    const uint32_t host = address.in.addr;
    dr_device_t *device = nullptr;
    const uint16_t port = 9;
    if (dr_device_open_addresses_ports(devices, 1, &host, &port, &device) != AUD_SUCCESS)
        return 0;
    dr_request_id_t request = nullptr;
    uint16_t opcode = 0;
    const unsigned scenario = data[0] % 17;
    if (scenario == 0) {
        dr_device_query_capabilities(device, nullptr, &request);
        opcode = ARCP_OP_NODE_QUERY;
    } else if (scenario == 1) {
        dr_device_update_name(device, nullptr, &request);
        opcode = ARCP_OP_NAMES_QUERY;
    } else if (MakeActive(device)) {
        switch (scenario) {
        case 2:
            dr_device_query_capabilities(device, nullptr, &request);
            opcode = ARCP_OP_NODE_QUERY;
            break;
        case 3:
            dr_device_update_txchannels(device, nullptr, &request);
            opcode = ARCP_OP_TX_CHANNEL_QUERY;
            break;
        case 4:
            dr_device_update_rxchannels(device, nullptr, &request);
            opcode = ARCP_OP_RX_CHANNEL_QUERY;
            break;
        case 5:
            dr_device_update_properties(device, nullptr, &request);
            opcode = ARCP_OP_PROPERTY_QUERY;
            break;
        case 6:
            dr_device_update_properties(device, nullptr, &request);
            opcode = ARCP_OP_RX_UNICAST_PORTS_QUERY;
            break;
        case 8:
            dr_device_update_txflows(device, nullptr, &request);
            opcode = ARCP_OP_TX_FLOW_QUERY;
            break;
        case 9:
            dr_device_update_rxflows(device, nullptr, &request);
            opcode = ARCP_OP_RX_FLOW_QUERY;
            break;
        case 10:
            dr_device_update_txlabels(device, nullptr, &request);
            opcode = ARCP_OP_TX_LABEL_QUERY;
            break;
        case 11:
            dr_device_update_rxflow_error_flags(device, nullptr, &request, 0);
            opcode = ARCP_OP_RX_FLOW_ERROR_FLAGS;
            break;
        case 12:
            dr_device_update_rxflow_error_fields(device, nullptr, &request, DR_RXFLOW_ERROR_FIELD_MAX_LATENCY, 0);
            opcode = ARCP_OP_RX_FLOW_ERROR_FIELD_4;
            break;
        case 13:
            dr_device_set_rx_latency(device, nullptr, &request, 2000, 1);
            opcode = ARCP_OP_PROPERTY_SET;
            break;
        case 14:
            dr_device_remove_txlabel_with_id(device, nullptr, &request, 1);
            opcode = ARCP_OP_TX_LABEL_SET;
            break;
        case 15:
            CommitTemplate(device, &request);
            opcode = ARCP_OP_RX_TEMPLATE_SET;
            break;
        case 16:
            QueryTemplates(device, &request);
            opcode = ARCP_OP_RX_TEMPLATE_QUERY;
            break;
        default:
            for (unsigned i = 0; i < 40; ++i) {
                g_batch[i].rxchannel_id = uint16_t(i % 8 + 1);
                memcpy(g_batch[i].tx_channel, "Out", 4);
                memcpy(g_batch[i].tx_device, "dev", 4);
            }
            dr_device_batch_subscribe(device, [](dr_device_t *, dr_request_id_t, aud_error_t) {}, &request, 40,
                                      g_batch);
            opcode = ARCP_OP_RX_SUBSCRIBE;
            break;
        }
    }
    if (request && dr_device_is_request_active(device, request)) {
        dgcp_set_opcode(message.get(), opcode);
        Answer(device, request, message.get());
        // A second answer for a request that continued.
        if (dr_device_is_request_active(device, request))
            Answer(device, request, message.get());
    }
    dr_device_close(device);
    return 0;
}
