#pragma once
// Our own stand-in for the local ConMon server, for tests on loopback inside a
// network namespace of their own. It answers connect requests (also as an older
// server that makes a client fall back to the short layout), registrations,
// subscriptions with subscription-changed events, send-message requests with a
// status answer, a scripted error or nothing, and relays the Audinate status
// bodies its named devices answer control messages with. Tests send network,
// name and domain events and unsolicited status messages through it, silence it,
// have it refuse connects, or stop it so that clients find the port refused.
//
// Most messages are written with the ConMon formats' own server-side writers; a
// few are laid out here by hand (the connect response in hand-written mode, every
// channel message), so a mistake shared by the formats' writer and reader cannot
// hide. Every datagram received is kept for the tests to compare byte for byte.

#include "dante/src/conmon/conmon_ipc.h"
#include "dante/src/conmon/conmon_types.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <netinet/in.h>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

class ConmonTestServer
{
public:
    using Bytes = std::vector<uint8_t>;

    // A Dante device the server relays: it answers a control or query body with its
    // status body of the matching type.
    struct Device
    {
        std::string name;
        dante_instance_id_t instanceId;
        std::map<uint16_t, Bytes> statusBodies; // by Audinate status type
    };

    enum class SendMessageAnswer
    {
        Response, // status 1, then the device's status message through the registrations
        Error, // the scripted error status
        None // no answer at all
    };

    // The message class the devices' status messages carry.
    static constexpr uint16_t kStatusClass = 0x0001;

    explicit ConmonTestServer(uint16_t port = 8900);
    ~ConmonTestServer();
    ConmonTestServer(const ConmonTestServer &) = delete;
    ConmonTestServer &operator=(const ConmonTestServer &) = delete;

    // Binds 127.0.0.1:port and serves on a thread of its own; false when the port
    // cannot be had.
    bool start();
    // Closes the socket: a client's next datagram finds the port refused.
    void stop();
    bool running() const { return m_running; }

    // Forgets every client, device, received datagram and scripted mode.
    void reset();

    void setIdentity(const std::string &deviceName, const std::string &domainName,
                     const dante_instance_id_t &instanceId);
    void setServerVersion(uint16_t flags, const conmon_server_version_t &version, uint32_t build);
    void setNetworks(const conmon_networks_t &networks);
    // An older server: a connect request of a newer version gets status 4 at this
    // version. 0 answers every version.
    void setLegacyVersion(uint16_t version);
    void setSilent(bool silent);
    // A server that refuses every connect request at once with this error status
    // (0: connects are accepted).
    void setRefuseConnects(uint16_t errorStatus);
    void setHandWrittenConnectResponse(bool handWritten);
    void setSendMessageAnswer(SendMessageAnswer answer, uint16_t errorStatus = CONMON_IPC_STATUS_NOT_FOUND);
    void addDevice(const Device &device);

    // Events to every connected client.
    void sendNetworksChanged(const conmon_networks_t &networks);
    void sendDeviceNameChanged(const std::string &name);
    void sendDomainNameChanged(const std::string &name);
    // An unsolicited status message of a device, to the clients registered for the
    // channel type from remote devices; named: as a Named Channel Message.
    void sendStatus(const std::string &device, uint16_t channelType, const Bytes &body, bool named = true);
    // A new receive status of a device, reported to its subscribers.
    void setDeviceRxStatus(const std::string &device, uint16_t rxStatus);
    // Any datagram, to every connected client.
    void sendRaw(const Bytes &datagram);

    std::vector<Bytes> received() const;
    // Waits until at least count datagrams were received; false after timeoutMs.
    bool waitForReceived(size_t count, int timeoutMs) const;
    // The registrations of every client: (channel type, origin).
    std::set<std::pair<uint16_t, uint16_t>> registrations() const;
    size_t clientCount() const;

    // A Channel Message (or, named, a Named Channel Message) event of a device's
    // status body, laid out by hand.
    static Bytes channelMessage(uint16_t version, uint16_t channelType, uint16_t origin, const Device &device,
                                uint16_t seqnum, const Bytes &body, bool named);

    // The connect response written by hand, as the server sends it in hand-written mode.
    static Bytes handWrittenConnectResponse(uint16_t seqnum, const std::string &deviceName,
                                            const dante_instance_id_t &instanceId);

private:
    struct Client
    {
        uint16_t version = 0;
        std::set<std::pair<uint16_t, uint16_t>> registrations;
        std::map<std::string, uint16_t> subscriptionTypes; // channel type by lower-case device name
    };
    using Address = std::pair<uint32_t, uint16_t>;

    void run();
    void handle(const sockaddr_in &from, const uint8_t *data, size_t size);
    void sendTo(const Address &to, const void *data, size_t size);
    void sendMessage(const Address &to, const conmon_ipc_message_t &message);
    void sendHeadOnly(const Address &to, const conmon_ipc_head &request, uint16_t version, uint16_t status);
    void relayStatus(const Device &device, uint16_t channelType, const Bytes &body, bool named);
    const Device *findDevice(const std::string &name) const;
    conmon_client_subscription subscriptionOf(uint16_t channelType, const std::string &name) const;

    const uint16_t m_port;
    int m_socket = -1;
    std::thread m_thread;
    std::atomic<bool> m_running{false};

    mutable std::mutex m_mutex;
    mutable std::condition_variable m_receivedChanged;
    std::vector<Bytes> m_received;
    std::map<Address, Client> m_clients;
    std::vector<Device> m_devices;
    std::map<std::string, uint16_t> m_rxStatus;
    std::string m_deviceName = "meshlook-host";
    std::string m_domainName = "local.";
    dante_instance_id_t m_instanceId{};
    uint16_t m_flags = 0;
    conmon_server_version_t m_version{4, 2, 7};
    uint32_t m_build = 1234;
    conmon_networks_t m_networks{};
    uint16_t m_legacyVersion = 0;
    bool m_silent = false;
    uint16_t m_refuseConnects = 0;
    bool m_handWritten = false;
    SendMessageAnswer m_sendMessageAnswer = SendMessageAnswer::Response;
    uint16_t m_deviceSeqnum = 0;
    uint16_t m_errorStatus = CONMON_IPC_STATUS_NOT_FOUND;
};
