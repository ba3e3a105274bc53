/*
 * Plays the server side of the ConMon IPC protocol on a loopback UDP socket, with a thread that
 * receives and answers. run() hands each datagram to handle(), which records it, validates it and
 * answers by opcode, using scripted refusals, devices and statuses. A client entry, keyed by
 * sender address, remembers the protocol version, registrations and subscriptions, and these
 * decide which events it gets and in which layout. The public send methods push events from the
 * test's thread. One non-recursive mutex guards all of this, so the private helpers expect it to
 * be held by their caller.
 */
#include "ConmonTestServer.h"

#include "dante/src/conmon/conmon_message.h"
#include "dante/src/conmon/conmon_subscription.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cctype>
#include <chrono>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Length of the IPC head and also the offset at which the body starts in the name messages below.
constexpr size_t kHead = CONMON_IPC_HEAD_SIZE;

// Device names are compared and stored as keys in this form, so case does not matter. Going
// through unsigned char keeps tolower() defined for bytes above 127.
std::string lower(const std::string &text)
{
    std::string out = text;
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return char(tolower(c)); });
    return out;
}

// Host-order fields, laid out by hand.
void put16(ConmonTestServer::Bytes &bytes, size_t at, uint16_t value)
{
    // Copying bytes avoids an unaligned store. Nothing here checks the range, so the caller must
    // size the buffer first.
    memcpy(bytes.data() + at, &value, sizeof value);
}

void put32(ConmonTestServer::Bytes &bytes, size_t at, uint32_t value)
{
    memcpy(bytes.data() + at, &value, sizeof value);
}

// Network order for the ConMon head: 0x1234 is stored as 0x12, 0x34.
void putBe16(ConmonTestServer::Bytes &bytes, size_t at, uint16_t value)
{
    bytes[at] = uint8_t(value >> 8);
    bytes[at + 1] = uint8_t(value);
}

// Copies at most field - 1 bytes and writes no terminator, so it relies on a zero-filled buffer. A
// 40-character name in a 32-byte field leaves 31 characters and the zero.
void putText(ConmonTestServer::Bytes &bytes, size_t at, const std::string &text, size_t field)
{
    memcpy(bytes.data() + at, text.data(), std::min(text.size(), field - 1));
}

uint16_t get16(const uint8_t *p)
{
    uint16_t value;
    memcpy(&value, p, sizeof value);
    return value;
}

// The status type a device answers a control or query body with.
uint16_t statusTypeFor(uint16_t type)
{
    // Type 0x13 is the exception and gives 0x11; others give the number below, for example 0x21
    // gives 0x20.
    return type == 0x13 ? uint16_t(0x11) : uint16_t(type - 1);
}

} // namespace

ConmonTestServer::ConmonTestServer(uint16_t port)
    : m_port(port)
{
    // Identity used in connect responses until setIdentity() replaces it.
    const uint8_t device[8] = {0x00, 0x1d, 0xc1, 0xff, 0xfe, 0x01, 0x02, 0x03};
    memcpy(m_instanceId.device_id.data, device, sizeof device);
    m_instanceId.process_id = 0x0101;
}

ConmonTestServer::~ConmonTestServer()
{
    stop();
}

bool ConmonTestServer::start()
{
    if (m_running)
        return true;
    m_socket = socket(AF_INET, SOCK_DGRAM, 0);
    if (m_socket < 0)
        return false;
    sockaddr_in address;
    memset(&address, 0, sizeof address);
    address.sin_family = AF_INET;
    address.sin_port = htons(m_port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (bind(m_socket, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
        close(m_socket);
        // Leaves the object as it was before the call, so start() can be tried again.
        m_socket = -1;
        return false;
    }
    // Set before the thread is created, because run() ends as soon as it reads false.
    m_running = true;
    m_thread = std::thread([this] { run(); });
    return true;
}

void ConmonTestServer::stop()
{
    if (!m_running)
        return;
    m_running = false;
    // Joined without holding the mutex, since the thread may be waiting for it in handle(). Only
    // after that can the socket be closed without run() still polling it.
    m_thread.join();
    std::lock_guard<std::mutex> lock(m_mutex);
    close(m_socket);
    m_socket = -1;
    m_clients.clear();
}

void ConmonTestServer::run()
{
    // The spare bytes make an oversized datagram show a size above the maximum, which handle()
    // passes on to the validation.
    uint8_t buffer[CONMON_IPC_MAX_MESSAGE_SIZE + 16];
    while (m_running) {
        pollfd wait = {m_socket, POLLIN, 0};
        // The short timeout makes the loop look at m_running again within about 5 ms when no
        // traffic arrives.
        if (poll(&wait, 1, 5) <= 0)
            continue;
        sockaddr_in from;
        socklen_t length = sizeof from;
        const ssize_t size = recvfrom(m_socket, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr *>(&from), &length);
        if (size < 0)
            continue;
        handle(from, buffer, size_t(size));
    }
}

void ConmonTestServer::sendTo(const Address &to, const void *data, size_t size)
{
    // Without an open socket the message is dropped silently. The address parts are already in
    // network order, as they came from recvfrom().
    if (m_socket < 0)
        return;
    sockaddr_in address;
    memset(&address, 0, sizeof address);
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = to.first;
    address.sin_port = to.second;
    sendto(m_socket, data, size, 0, reinterpret_cast<const sockaddr *>(&address), sizeof address);
}

void ConmonTestServer::sendMessage(const Address &to, const conmon_ipc_message_t &message)
{
    // The length comes from the message's own head, so a writer must have filled it in before this
    // call.
    sendTo(to, message.data, message.head.size);
}

// Starts from the request's head so that the sequence number and opcode are echoed; version, size
// and status are replaced.
void ConmonTestServer::sendHeadOnly(const Address &to, const conmon_ipc_head &request, uint16_t version,
                                    uint16_t status)
{
    conmon_ipc_head head = request;
    head.version = version;
    head.size = kHead;
    head.status = status;
    sendTo(to, &head, sizeof head);
}

// The first match wins. The pointer refers into m_devices, so it may be used only while the mutex
// is held and no device is added or cleared.
const ConmonTestServer::Device *ConmonTestServer::findDevice(const std::string &name) const
{
    for (const Device &device : m_devices) {
        if (lower(device.name) == lower(name))
            return &device;
    }
    return nullptr;
}

// A status set by setDeviceRxStatus() comes first; otherwise a known device is unicast and an
// unknown one is unresolved.
conmon_client_subscription ConmonTestServer::subscriptionOf(uint16_t channelType, const std::string &name) const
{
    conmon_client_subscription subscription;
    const Device *device = findDevice(name);
    const auto known = m_rxStatus.find(lower(name));
    const uint16_t status = known != m_rxStatus.end() ? known->second
                            : device                  ? uint16_t(CONMON_RXSTATUS_UNICAST)
                                                      : uint16_t(CONMON_RXSTATUS_UNRESOLVED);
    const conmon_client_subscription_rx_key key = {channelType, name.c_str(), 0};
    conmon_client_subscription_initialise_rx(&subscription, &key, status);
    // Instance id and address are filled in only for a known device with unicast status. A
    // scripted unicast status for an unknown name therefore carries neither.
    if (device && status == CONMON_RXSTATUS_UNICAST) {
        conmon_client_subscription_set_instance_id(&subscription, &device->instanceId);
        conmon_endpoint_addresses_t addresses;
        memset(&addresses, 0, sizeof addresses);
        addresses.num_addrs = 1;
        addresses.valid_flags = 1;
        addresses.addrs[0].addr = htonl(INADDR_LOOPBACK);
        addresses.addrs[0].port = 8702;
        conmon_client_subscription_set_addresses(&subscription, &addresses);
    }
    return subscription;
}

// The branches are ordered: validation first, then connect and disconnect, then the test for
// requests that want no answer, then the other opcodes. Moving that test up would make a connect
// or disconnect with those bits have no effect.
void ConmonTestServer::handle(const sockaddr_in &from, const uint8_t *data, size_t size)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Kept before the silent and length checks, so a test can see what arrived even when nothing
    // is answered.
    m_received.emplace_back(data, data + size);
    m_receivedChanged.notify_all();
    if (m_silent || size < kHead)
        return;
    // Zero-filled, so fields past the end of a short datagram read as zero.
    auto *request = static_cast<conmon_ipc_message_t *>(calloc(1, sizeof(conmon_ipc_message_t)));
    memcpy(request->data, data, std::min(size, sizeof request->data));
    auto *reply = static_cast<conmon_ipc_message_t *>(calloc(1, sizeof(conmon_ipc_message_t)));
    const Address address(from.sin_addr.s_addr, from.sin_port);
    const conmon_ipc_head head = request->head;

    if (conmon_ipc_validate(request, size) != 0) {
        sendHeadOnly(address, head, head.version, CONMON_IPC_STATUS_INVALID_DATA);
    } else if (head.opcode == CONMON_IPC_OPCODE_CONNECT) {
        // A scripted refusal is tested before the version, and neither kind of refusal adds a
        // client.
        if (m_refuseConnects) {
            sendHeadOnly(address, head, head.version, m_refuseConnects);
        } else if (m_legacyVersion && head.version > m_legacyVersion) {
            // An older server refuses the newer layout and names its own version.
            sendHeadOnly(address, head, m_legacyVersion, CONMON_IPC_STATUS_INVALID_SIZE);
        } else {
            // Connecting again from the same address starts afresh, with no registrations or
            // subscriptions. The version stored here selects the layout of later events.
            m_clients[address] = Client{head.version, {}, {}};
            if (m_handWritten) {
                // Takes just the sequence number, device name and instance id; the scripted
                // domain, networks, flags and server version do not appear in this answer.
                const Bytes bytes = handWrittenConnectResponse(head.seqnum, m_deviceName, m_instanceId);
                sendTo(address, bytes.data(), bytes.size());
            } else {
                conmon_ipc_write_connect_response(reply, request, m_flags, &m_version, m_build, m_deviceName.c_str(),
                                                  m_domainName.c_str(), &m_instanceId, &m_networks);
                sendMessage(address, *reply);
            }
        }
    } else if (head.opcode == CONMON_IPC_OPCODE_DISCONNECT) {
        // Gets no answer; the address simply stops receiving events.
        m_clients.erase(address);
    } else if (head.status & 0xF000) {
        // The client asked for no answer.
    } else if (head.opcode == CONMON_IPC_OPCODE_NULL) {
        // This and the branches below are reached only with the top four status bits clear. A
        // register request with one of them set is recorded but changes no registration.
        sendHeadOnly(address, head, head.version, CONMON_IPC_STATUS_RESPONSE);
    } else if (head.opcode == CONMON_IPC_OPCODE_REGISTER || head.opcode == CONMON_IPC_OPCODE_DEREGISTER) {
        uint16_t channelType = 0;
        uint16_t origin = 0;
        uint16_t port = 0;
        conmon_ipc_read_register(request, &channelType, &origin, &port);
        // The lookup creates an entry if the address has not connected, and clientCount() then
        // counts it.
        Client &client = m_clients[address];
        if (head.opcode == CONMON_IPC_OPCODE_REGISTER)
            client.registrations.insert({channelType, origin});
        else
            client.registrations.erase({channelType, origin});
        conmon_ipc_write_register_messages_response(reply, request);
        sendMessage(address, *reply);
    } else if (head.opcode == CONMON_IPC_OPCODE_SUBSCRIBE || head.opcode == CONMON_IPC_OPCODE_UNSUBSCRIBE) {
        conmon_ipc_subscribe_request_info info;
        conmon_ipc_read_subscribe_request(request, &info);
        // A null name becomes an empty string, which the next test answers with a bare head.
        const std::string name = info.device_name ? info.device_name : "";
        Client &client = m_clients[address];
        if (head.opcode == CONMON_IPC_OPCODE_UNSUBSCRIBE || name.empty()) {
            if (head.opcode == CONMON_IPC_OPCODE_UNSUBSCRIBE)
                client.subscriptionTypes.erase(lower(name));
            // The version is capped at the current one, so a newer client is answered in the
            // server's version and an older one in its own.
            sendHeadOnly(address, head, std::min<uint16_t>(head.version, CONMON_IPC_VERSION_CURRENT),
                         CONMON_IPC_STATUS_RESPONSE);
        } else {
            // One channel type is kept per device name and client; subscribing again with another
            // type replaces it.
            client.subscriptionTypes[lower(name)] = info.channel_type;
            const conmon_client_subscription subscription = subscriptionOf(info.channel_type, name);
            conmon_ipc_write_subscribe_response(reply, request, &subscription);
            sendMessage(address, *reply);
        }
    } else if (head.opcode == CONMON_IPC_OPCODE_SEND_MESSAGE) {
        // Any setting other than Error or Response leaves the message unanswered, and no status
        // follows in either of those cases.
        if (m_sendMessageAnswer == SendMessageAnswer::Error) {
            sendHeadOnly(address, head, head.version, m_errorStatus);
        } else if (m_sendMessageAnswer == SendMessageAnswer::Response) {
            // The response goes out before the status below, so the sender learns first that its
            // message was accepted.
            sendHeadOnly(address, head, std::min<uint16_t>(head.version, CONMON_IPC_VERSION_CURRENT),
                         CONMON_IPC_STATUS_RESPONSE);
            const uint16_t channelType = get16(request->data + 10);
            if (channelType == CONMON_CHANNEL_TYPE_CONTROL) {
                // The extra byte keeps the text terminated when the name fills the whole field.
                char target[CONMON_NAME_LENGTH + 1] = {};
                memcpy(target, request->data + 20, CONMON_NAME_LENGTH);
                const uint8_t *body = request->data + 52 + CONMON_MESSAGE_HEAD_SIZE;
                const size_t bodySize = size - 52 - CONMON_MESSAGE_HEAD_SIZE;
                const Device *device = findDevice(target);
                if (device && bodySize >= CONMON_AUDINATE_HEAD_SIZE) {
                    // The body's type is big-endian at offset 2. Bytes 0x00, 0x13 give type 0x13,
                    // for which the device's body stored under 0x11 is sent.
                    const uint16_t type = uint16_t((body[2] << 8) | body[3]);
                    const auto status = device->statusBodies.find(statusTypeFor(type));
                    if (status != device->statusBodies.end())
                        relayStatus(*device, CONMON_CHANNEL_TYPE_STATUS, status->second, true);
                }
            }
        }
    } else if (head.opcode == CONMON_IPC_OPCODE_SET_DANTE_DEVICE_NAME) {
        Bytes bytes(kHead + CONMON_NAME_LENGTH, 0);
        // Echoes the request's head and name with only the status replaced. The server's own
        // device name stays as it is; sendDeviceNameChanged() is what changes it.
        memcpy(bytes.data(), request->data, bytes.size());
        put16(bytes, 8, CONMON_IPC_STATUS_RESPONSE);
        sendTo(address, bytes.data(), bytes.size());
    } else {
        sendHeadOnly(address, head, head.version, CONMON_IPC_STATUS_RESPONSE);
    }
    // Every branch above falls through to here. A return added in between would leak both buffers.
    free(request);
    free(reply);
}

void ConmonTestServer::relayStatus(const Device &device, uint16_t channelType, const Bytes &body, bool named)
{
    // Advanced once per relay, so all clients see the same number for one status, and it moves on
    // even when nobody is registered.
    ++m_deviceSeqnum;
    for (auto &entry : m_clients) {
        if (!entry.second.registrations.count({channelType, 1}))
            continue;
        // Built anew for each client because the version in the head is that client's own.
        const Bytes message = channelMessage(entry.second.version, channelType, 1, device, m_deviceSeqnum, body, named);
        sendTo(entry.first, message.data(), message.size());
    }
}

ConmonTestServer::Bytes ConmonTestServer::channelMessage(uint16_t version, uint16_t channelType, uint16_t origin,
                                                         const Device &device, uint16_t seqnum, const Bytes &body,
                                                         bool named)
{
    // The IPC head, channel type at 10, origin at 12, the sender's name at 16 when
    // named, then the ConMon message: its big-endian head and the body.
    const size_t headAt = named ? CONMON_IPC_NAMED_CHANNEL_MESSAGE_HEAD : CONMON_IPC_CHANNEL_MESSAGE_HEAD;
    // Zero-filled, so fields not written below, such as the IPC sequence number at 4, go out as
    // zero.
    Bytes message(headAt + CONMON_MESSAGE_HEAD_SIZE + body.size(), 0);
    put16(message, 0, version);
    put16(message, 2, uint16_t(message.size()));
    put16(message, 6, named ? CONMON_IPC_OPCODE_NAMED_CHANNEL_MESSAGE : CONMON_IPC_OPCODE_CHANNEL_MESSAGE);
    put16(message, 8, CONMON_IPC_STATUS_EVENT);
    put16(message, 10, channelType);
    put16(message, 12, origin);
    if (named)
        putText(message, CONMON_IPC_NAMED_CHANNEL_MESSAGE_NAME, device.name, CONMON_NAME_LENGTH);
    putBe16(message, headAt, kStatusClass);
    // Counts the ConMon head and body only, whereas the size at offset 2 counts the whole
    // datagram.
    putBe16(message, headAt + 2, uint16_t(CONMON_MESSAGE_HEAD_SIZE + body.size()));
    putBe16(message, headAt + 4, seqnum);
    putBe16(message, headAt + 6, device.instanceId.process_id);
    memcpy(message.data() + headAt + 8, device.instanceId.device_id.data, 8);
    // Exactly eight characters, without a terminator; the field ends there.
    memcpy(message.data() + headAt + 16, "Audinate", 8);
    // An empty vector may return a null pointer, which memcpy() must not be given even for zero
    // bytes.
    if (!body.empty())
        memcpy(message.data() + headAt + CONMON_MESSAGE_HEAD_SIZE, body.data(), body.size());
    return message;
}

// Writes the answer without the library's writer, so a layout mistake shared by that writer and
// the reader would show up in a test.
ConmonTestServer::Bytes ConmonTestServer::handWrittenConnectResponse(uint16_t seqnum, const std::string &deviceName,
                                                                     const dante_instance_id_t &instanceId)
{
    // Version 0x1500: flags at 10, device name at 12, domain at 44, instance id at 300,
    // network count, record size and records offset at 310, server version at 316,
    // build at 320, one 36-byte network record at 324.
    Bytes bytes(360, 0);
    put16(bytes, 0, 0x1500);
    // The total follows from the records: they start at 324 and the single one takes 36 bytes,
    // which makes 360.
    put16(bytes, 2, 360);
    put16(bytes, 4, seqnum);
    put16(bytes, 6, 0x0100);
    put16(bytes, 8, 0x0001);
    put16(bytes, 10, 0x0001);
    putText(bytes, 12, deviceName, 32);
    putText(bytes, 44, "hand.written.", 256);
    memcpy(bytes.data() + 300, instanceId.device_id.data, 8);
    put16(bytes, 308, instanceId.process_id);
    // Count, record size and offset must agree with the record written below, since they tell a
    // reader where to find it.
    put16(bytes, 310, 1);
    put16(bytes, 312, 36);
    put16(bytes, 314, 324);
    bytes[316] = 3;
    bytes[317] = 9;
    put16(bytes, 318, 77);
    put32(bytes, 320, 0x00ABCDEF);
    put32(bytes, 324, 1); // interface index: the loopback
    put32(bytes, 328, 0);
    put16(bytes, 332, 1);
    const uint8_t mac[6] = {0x02, 0x00, 0x00, 0x00, 0x00, 0x01};
    // Offsets inside the record are relative to 324: the MAC is at 10, the address at 20 and the
    // mask at 24. The last eight bytes stay zero.
    memcpy(bytes.data() + 334, mac, 6);
    put32(bytes, 340, 1000);
    const uint8_t ip[4] = {127, 0, 0, 1};
    memcpy(bytes.data() + 344, ip, 4);
    const uint8_t mask[4] = {255, 0, 0, 0};
    memcpy(bytes.data() + 348, mask, 4);
    return bytes;
}

// Returns the scripting to its defaults between tests while the thread and socket keep running.
// Clients are forgotten and must connect again to get events. Device name, domain, instance id,
// server version, build and the status sequence number keep their values.
void ConmonTestServer::reset()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_received.clear();
    m_clients.clear();
    m_devices.clear();
    m_rxStatus.clear();
    m_flags = 0;
    m_legacyVersion = 0;
    m_silent = false;
    m_refuseConnects = 0;
    m_handWritten = false;
    m_sendMessageAnswer = SendMessageAnswer::Response;
    m_errorStatus = CONMON_IPC_STATUS_NOT_FOUND;
    memset(&m_networks, 0, sizeof m_networks);
}

// Sends no event; the new identity appears in later connect responses.
void ConmonTestServer::setIdentity(const std::string &deviceName, const std::string &domainName,
                                   const dante_instance_id_t &instanceId)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_deviceName = deviceName;
    m_domainName = domainName;
    m_instanceId = instanceId;
}

void ConmonTestServer::setServerVersion(uint16_t flags, const conmon_server_version_t &version, uint32_t build)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_flags = flags;
    m_version = version;
    m_build = build;
}

// Changes the stored networks quietly, for later connects; sendNetworksChanged() also tells the
// connected clients.
void ConmonTestServer::setNetworks(const conmon_networks_t &networks)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_networks = networks;
}

// Zero turns this off. With 0x1400 set, a connect in version 0x1500 is refused with a head naming
// 0x1400, and one in 0x1400 is accepted.
void ConmonTestServer::setLegacyVersion(uint16_t version)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_legacyVersion = version;
}

// Stops the answers to requests, not the events that the send methods push.
void ConmonTestServer::setSilent(bool silent)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_silent = silent;
}

void ConmonTestServer::setRefuseConnects(uint16_t errorStatus)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_refuseConnects = errorStatus;
}

void ConmonTestServer::setHandWrittenConnectResponse(bool handWritten)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_handWritten = handWritten;
}

// The error status matters only with SendMessageAnswer::Error.
void ConmonTestServer::setSendMessageAnswer(SendMessageAnswer answer, uint16_t errorStatus)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_sendMessageAnswer = answer;
    m_errorStatus = errorStatus;
}

// Clients already subscribed to this name are not told; setDeviceRxStatus() sends them a change.
// If a name is added twice, the first entry is the one found.
void ConmonTestServer::addDevice(const Device &device)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_devices.push_back(device);
}

void ConmonTestServer::sendNetworksChanged(const conmon_networks_t &networks)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_networks = networks;
    auto *message = static_cast<conmon_ipc_message_t *>(calloc(1, sizeof(conmon_ipc_message_t)));
    for (const auto &entry : m_clients) {
        // The buffer is reused, but rewritten for each client because the layout depends on the
        // version it connected with.
        conmon_ipc_write_networks_changed(message, entry.second.version, 0, &networks);
        sendMessage(entry.first, *message);
    }
    free(message);
}

void ConmonTestServer::sendDeviceNameChanged(const std::string &name)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Stored as well as sent, so that a client connecting later is given the same name.
    m_deviceName = name;
    Bytes bytes(kHead + CONMON_NAME_LENGTH, 0);
    for (const auto &entry : m_clients) {
        // Only the version differs between clients; the other fields are written again with equal
        // values.
        put16(bytes, 0, entry.second.version);
        put16(bytes, 2, uint16_t(bytes.size()));
        put16(bytes, 6, CONMON_IPC_OPCODE_DANTE_DEVICE_NAME_CHANGED);
        put16(bytes, 8, CONMON_IPC_STATUS_EVENT);
        putText(bytes, kHead, name, CONMON_NAME_LENGTH);
        sendTo(entry.first, bytes.data(), bytes.size());
    }
}

void ConmonTestServer::sendDomainNameChanged(const std::string &name)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Kept for later connect responses, as with the device name.
    m_domainName = name;
    Bytes bytes(kHead + CONMON_DOMAIN_NAME_LENGTH, 0);
    for (const auto &entry : m_clients) {
        put16(bytes, 0, entry.second.version);
        put16(bytes, 2, uint16_t(bytes.size()));
        put16(bytes, 6, CONMON_IPC_OPCODE_DNS_DOMAIN_NAME_CHANGED);
        put16(bytes, 8, CONMON_IPC_STATUS_EVENT);
        putText(bytes, kHead, name, CONMON_DOMAIN_NAME_LENGTH);
        sendTo(entry.first, bytes.data(), bytes.size());
    }
}

void ConmonTestServer::sendStatus(const std::string &device, uint16_t channelType, const Bytes &body, bool named)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // An unknown device name sends nothing, and a known one reaches only clients registered for
    // that channel type.
    if (const Device *known = findDevice(device))
        relayStatus(*known, channelType, body, named);
}

void ConmonTestServer::setDeviceRxStatus(const std::string &device, uint16_t rxStatus)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Must be stored before the loop, because subscriptionOf() reads it from here. It also
    // overrides the status in later subscribe answers until reset().
    m_rxStatus[lower(device)] = rxStatus;
    auto *message = static_cast<conmon_ipc_message_t *>(calloc(1, sizeof(conmon_ipc_message_t)));
    for (const auto &entry : m_clients) {
        const auto subscribed = entry.second.subscriptionTypes.find(lower(device));
        if (subscribed == entry.second.subscriptionTypes.end())
            continue;
        // Built per client, since each may have subscribed to the same device with a different
        // channel type.
        const conmon_client_subscription subscription = subscriptionOf(subscribed->second, device);
        conmon_ipc_write_subscriptions_changed(message, entry.second.version, 0, CONMON_CHANNEL_DIRECTION_RX, 1,
                                               &subscription);
        sendMessage(entry.first, *message);
    }
    free(message);
}

// Sends the bytes unchanged to all clients, with no head added or checked, so a test can deliver
// malformed messages.
void ConmonTestServer::sendRaw(const Bytes &datagram)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const auto &entry : m_clients)
        sendTo(entry.first, datagram.data(), datagram.size());
}

std::vector<ConmonTestServer::Bytes> ConmonTestServer::received() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_received;
}

// Counts datagrams since the last reset(), including those already there, so it can return at
// once. False means the time ran out first.
bool ConmonTestServer::waitForReceived(size_t count, int timeoutMs) const
{
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_receivedChanged.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                      [&] { return m_received.size() >= count; });
}

// Merges the registrations of all clients, so it does not show which client holds which pair.
std::set<std::pair<uint16_t, uint16_t>> ConmonTestServer::registrations() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::set<std::pair<uint16_t, uint16_t>> all;
    for (const auto &entry : m_clients)
        all.insert(entry.second.registrations.begin(), entry.second.registrations.end());
    return all;
}

// Counts sender addresses: a reconnect from the same port does not add one.
size_t ConmonTestServer::clientCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_clients.size();
}
