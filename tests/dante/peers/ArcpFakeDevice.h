#pragma once
// Our own fake Dante device's routing control service for tests, on loopback: it
// answers each ARCP request from the address and port it was sent to, echoing the
// sequence number and opcode, in its own ARCP version. Per opcode a test can script
// silence, an error status, the bare empty error head, or an answer sent from another
// port or another loopback address. It can also stand for the device on this computer
// at a local datagram socket path. Writes change what it holds: labels, transmit and
// receive flows (set and delete), properties (echoed, some keys refusable) and receive
// templates (kept whole and answered to template queries). Driven by the test's own
// loop (no thread).

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class ArcpFakeDevice
{
public:
    enum class Mode
    {
        Answer,
        Silence,
        ErrorStatus,    // a head with the scripted status and no body
        EmptyErrorHead, // the bare head with status 0x0601 (a device without routing)
        OtherPort,      // the right answer, sent from another port of the same address
                        // (at a local path: from another path)
        OtherAddress,   // the right answer, sent from 127.0.0.2 at the device's port
                        // (at a local path: from a socket without a path)
        KeepAnswering   // the right answer, sent again repeat_count times, 100 ms or more apart
    };

    // How the format block of one channel record is made not to resolve.
    enum class BadFormat
    {
        Beyond,     // its offset points past the message's end
        IntoTable,  // its offset points into the record table
        Misaligned, // its offset is not 32-bit aligned
        Overlong    // its encodings would run past the message's end
    };

    struct TxFlow
    {
        uint16_t id;
        uint16_t flags;              // 0x0001 made by the device itself
        std::vector<uint16_t> slots; // transmit channel ids
        uint16_t flow_class;         // 1 ordinary, 3 AES67
        std::string name;
        uint32_t latency_ns;
    };

    struct RxFlow
    {
        uint16_t id;
        uint16_t flags;                           // 0x0001 made by the device itself
        std::vector<std::vector<uint16_t>> slots; // receive channel ids per slot
        std::string address;                      // empty: no interface address
        uint16_t port;
        uint32_t latency_ns;
    };

    struct Label
    {
        uint16_t id;
        uint16_t channel;
        std::string name;
    };

    struct Node
    {
        uint16_t version = 0x2710;
        uint16_t tx_channels = 4;
        uint16_t rx_channels = 2;
        uint16_t tx_slots = 8;
        uint16_t rx_slots = 8;
        uint16_t max_tx_flows = 32;
        uint16_t max_rx_flows = 16;
        uint16_t max_tx_labels = 64;
        uint16_t interfaces = 1;
        uint16_t flags = 0x0001;
        uint32_t status = 0;
        std::string name = "fake-dev";
        std::string default_name = "fake-default";
        std::string advertised_name;
        uint32_t router_version = 0x04010200;
        // (key, value) pairs of the property availability answer.
        std::vector<std::pair<uint16_t, uint16_t>> properties = {{0x8204, 3}, {0x8301, 1}, {0x0303, 2}};
        // Channel records per answer; beyond it the answer says 0x112 (more to ask).
        unsigned channels_per_answer = 64;
        int16_t reflevel = 0x10;
        // The channel record with this id (0: none) gets a format that does not resolve.
        uint16_t bad_format_channel = 0;
        BadFormat bad_format = BadFormat::Beyond;
        // Property values; latencies in nanoseconds.
        uint32_t tx_latency_ns = 1999999;
        uint32_t rx_latency_ns = 1000000;
        uint32_t rx_latency_max_ns = 5000000;
        uint16_t rx_fpp = 16;
        std::string clock_subdomain = "_DFLT";
        uint16_t port_low = 14336;
        uint16_t port_high = 14600;
        std::vector<TxFlow> tx_flows = {{1, 0x0002, {1, 2}, 1, "manual-1", 1000000},
                                        {2, 0x0001, {3, 4}, 1, "auto-2", 2000000},
                                        {3, 0x0001, {1}, 3, "aes67-3", 1000000}};
        unsigned flows_per_answer = 64;
        std::vector<Label> labels = {{1, 1, "Lead"}, {2, 2, "Vocal"}, {5, 1, "Main"}};
        unsigned labels_per_answer = 64;
        // Receive-flow error statistics, announced from version 0x2711 on.
        uint16_t error_flags_mask = 0;
        uint16_t error_fields_mask = 0;
        uint16_t error_flows_reported = 0; // 0: the maximum of receive flows
        uint32_t error_value_base = 1;
        uint16_t error_values_missing = 0; // entries left off the end of the value array
        std::vector<RxFlow> rx_flows = {{1, 0x0002, {{1}}, "127.0.0.1", 14400, 2000000},
                                        {2, 0x0001, {{2}}, "239.1.2.4", 5004, 1000000}};
        // Property set answers name these keys in error entries instead of taking them.
        std::vector<uint16_t> refused_properties;
        // A label set answer names this label id plus the shift (0: the id it used).
        int label_answer_shift = 0;
        // The receive template body last set (a whole message); template queries answer
        // it, the first template_answers_more of them saying that more is to come.
        std::vector<uint8_t> templates;
        unsigned template_answers_more = 0;
    };

    ArcpFakeDevice();
    ~ArcpFakeDevice();
    ArcpFakeDevice(const ArcpFakeDevice &) = delete;
    ArcpFakeDevice &operator=(const ArcpFakeDevice &) = delete;

    // Binds 127.0.0.1 on a free port; false when that fails.
    bool Open();
    // Moves the device to a local datagram socket bound at path; false when that fails.
    bool OpenPath(const std::string &path);
    uint16_t Port() const { return m_port; }
    int Socket() const { return m_socket; }

    Node &node() { return m_node; }
    void Script(uint16_t opcode, Mode mode, uint16_t status = 0);
    void ClearScripts() { m_scripts.clear(); }

    // Answers every request waiting on the socket; the number handled.
    int Process();
    // Sends the repeated answers that are due; call it from the test's loop.
    void Tick();
    int Repeated() const { return m_repeated; }
    unsigned repeat_count = 22;

    const std::vector<uint16_t> &Opcodes() const { return m_opcodes; }
    // Every request received, whole, in order.
    const std::vector<std::vector<uint8_t>> &Requests() const { return m_requests; }
    int Count(uint16_t opcode) const;

private:
    struct Rule
    {
        Mode mode;
        uint16_t status;
    };
    void Answer(const uint8_t *request, size_t size, const void *from, unsigned from_length);
    size_t Build(const uint8_t *request, uint8_t *out, size_t room);
    void BuildTxChannels(struct dgcp_packet_buf *buf, const uint8_t *request);
    void BuildRxChannels(struct dgcp_packet_buf *buf, const uint8_t *request);
    void BuildTxFlows(struct dgcp_packet_buf *buf, const uint8_t *request);
    void BuildRxFlows(struct dgcp_packet_buf *buf, const uint8_t *request);
    void BuildLabels(struct dgcp_packet_buf *buf, const uint8_t *request);
    void SetLabels(struct dgcp_packet_buf *buf, const uint8_t *request);
    void SetTxFlows(const uint8_t *request);
    void SetRxFlows(const uint8_t *request);
    void SetProperties(struct dgcp_packet_buf *buf, const uint8_t *request);
    void Templates(struct dgcp_packet_buf *buf, const uint8_t *request);
    int SideSocket(const char *address, uint16_t port);
    uint16_t FormatFor(struct dgcp_packet_buf *buf, unsigned id, uint16_t format);

    Node m_node;
    int m_socket = -1;
    int m_otherPort = -1;
    int m_otherAddress = -1;
    uint16_t m_port = 0;
    std::string m_path;
    std::map<uint16_t, Rule> m_scripts;
    std::vector<uint16_t> m_opcodes;
    std::vector<std::vector<uint8_t>> m_requests;
    struct Repeat
    {
        std::vector<uint8_t> answer;
        std::vector<uint8_t> to;
        long long next_ms;
        unsigned left;
    };
    std::vector<Repeat> m_repeats;
    int m_repeated = 0;
};
