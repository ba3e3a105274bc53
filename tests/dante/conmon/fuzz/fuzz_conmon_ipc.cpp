// Fuzz target for the ConMon IPC validator and the readers behind it: a datagram
// as the local ConMon server (or anything else on loopback) may send it.
//
// A message that passes validation is read by every reader and formed into log
// lines (to no log). Beyond not reading past the input, it checks round trips: the
// subscription records and networks read from a message, written again at the same
// IPC version, validate and read back the same.

#include "dante/src/conmon/conmon_ipc.h"
#include "dante/src/conmon/conmon_text.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

constexpr size_t kMaxInput = CONMON_IPC_MAX_MESSAGE_SIZE;

volatile uint64_t g_sink;

void require(bool condition)
{
    if (!condition)
        abort();
}

bool sameNetworks(const conmon_networks_t &a, const conmon_networks_t &b)
{
    if (a.num_networks != b.num_networks)
        return false;
    for (unsigned i = 0; i < a.num_networks; ++i) {
        conmon_network_t x = a.networks[i];
        conmon_network_t y = b.networks[i];
        // The link-up word travels as a flag.
        x.is_up = x.is_up != 0;
        y.is_up = y.is_up != 0;
        if (memcmp(&x, &y, sizeof x) != 0)
            return false;
    }
    return true;
}

void networksRoundTrip(const conmon_ipc_message_t *message)
{
    conmon_networks_t read;
    require(conmon_ipc_read_networks_changed(message, &read) == AUD_SUCCESS);
    std::unique_ptr<conmon_ipc_message_t> written(new conmon_ipc_message_t);
    require(conmon_ipc_write_networks_changed(written.get(), message->head.version, 1, &read) == AUD_SUCCESS);
    require(conmon_ipc_validate(written.get(), written->head.size) == 0);
    conmon_networks_t again;
    require(conmon_ipc_read_networks_changed(written.get(), &again) == AUD_SUCCESS);
    // Records an older layout does not carry, or skipped for their announced size,
    // read as zero both times.
    require(sameNetworks(read, again));
}

void subscriptionsRoundTrip(const conmon_ipc_message_t *message)
{
    uint16_t direction = 0;
    uint16_t count = 0;
    require(conmon_ipc_read_subscription_changes(message, &direction, &count) == AUD_SUCCESS);
    // Only as many records as one IPC message of the writer's can hold.
    if (count > 96)
        count = 96;
    std::unique_ptr<conmon_client_subscription[]> read(new conmon_client_subscription[count ? count : 1]);
    for (uint16_t i = 0; i < count; ++i)
        require(conmon_ipc_read_subscription_change(message, i, &read[i]) == AUD_SUCCESS);
    std::unique_ptr<conmon_ipc_message_t> written(new conmon_ipc_message_t);
    require(conmon_ipc_write_subscriptions_changed(written.get(), message->head.version, 1, direction, count,
                                                   read.get())
            == AUD_SUCCESS);
    require(conmon_ipc_validate(written.get(), written->head.size) == 0);
    for (uint16_t i = 0; i < count; ++i) {
        conmon_client_subscription again;
        require(conmon_ipc_read_subscription_change(written.get(), i, &again) == AUD_SUCCESS);
        require(memcmp(&again, &read[i], sizeof again) == 0);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > kMaxInput)
        return 0;
    const conmon_ipc_message_t *message = reinterpret_cast<const conmon_ipc_message_t *>(data);
    const uint16_t status = conmon_ipc_validate(message, size);
    g_sink = g_sink + uint64_t(conmon_ipc_status_to_error(status));
    if (status != 0)
        return 0;
    const conmon_ipc_head &head = message->head;
    require(head.size == size);

    // Every reader, whatever the opcode: each stays inside the message.
    uint16_t flags = 0;
    conmon_server_version_t version;
    uint32_t build = 0;
    char name[CONMON_NAME_LENGTH];
    char domain[CONMON_DOMAIN_NAME_LENGTH];
    dante_instance_id_t id;
    conmon_networks_t networks;
    conmon_ipc_read_connect_response(message, &flags, &version, &build, name, domain, &id, &networks);
    conmon_ipc_read_networks_changed(message, &networks);
    uint16_t count = 0;
    conmon_ipc_read_subscription_changes(message, nullptr, &count);
    conmon_client_subscription subscription;
    for (uint16_t i = 0; i < 4; ++i)
        conmon_ipc_read_subscription_change(message, i, &subscription);
    conmon_subscription_info_t info;
    for (uint16_t i = 0; i < 4; ++i)
        conmon_ipc_legacy_read_subscription_address(message, i, &info);
    uint16_t keepalive = 0;
    conmon_ipc_read_connect_request(message, name, &keepalive);
    uint16_t channel = 0;
    uint16_t port = 0;
    conmon_ipc_read_register(message, &channel, &flags, &port);
    conmon_ipc_subscribe_request_info request;
    conmon_ipc_read_subscribe_request(message, &request);
    // Lines are formed in full; the null log keeps them from being written anywhere.
    conmon_ipc_log_message(nullptr, AUD_LOGLEVEL_DEBUG, message, "");

    // An error response of any opcode is its head alone.
    const uint16_t kind = head.status & 0xFFF;
    if (head.opcode == CONMON_IPC_OPCODE_NETWORKS_CHANGED && kind == CONMON_IPC_STATUS_EVENT)
        networksRoundTrip(message);
    if ((head.opcode == CONMON_IPC_OPCODE_SUBSCRIPTIONS_CHANGED && kind == CONMON_IPC_STATUS_EVENT)
        || (head.opcode == CONMON_IPC_OPCODE_SUBSCRIBE && kind == CONMON_IPC_STATUS_RESPONSE && head.size > 10))
        subscriptionsRoundTrip(message);
    return 0;
}

