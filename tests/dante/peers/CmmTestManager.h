#pragma once
// Our own stand-in for the local ConMon manager, for tests on loopback inside a
// network namespace of their own. It answers a connect request with its
// information and then sends the client its options and its state; answers a
// configuration change with its state and reports it in a state event, with a
// pending configuration that clears after a delay when asked; answers keepalives.
// It can also be not running (the port refused), refuse connections, stay silent,
// answer the connect and then never send its options and state, or keep every
// new configuration pending for ever. Every datagram received is kept for
// byte-for-byte comparisons.

#include "dante/src/conmon_client/cmm.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

class CmmTestManager
{
public:
    using Bytes = std::vector<uint8_t>;

    enum class Mode
    {
        Normal,
        Refusing, // every connect request gets DGCP2_SC_TOO_MANY_CLIENTS
        Silent, // receives, never answers
        Mute, // answers requests but never sends an event: no options, no state
        NeverApplying // every configuration change stays pending for ever
    };

    explicit CmmTestManager(uint16_t port = 8850);
    ~CmmTestManager();
    CmmTestManager(const CmmTestManager &) = delete;
    CmmTestManager &operator=(const CmmTestManager &) = delete;

    // Binds 127.0.0.1:port and serves on a thread of its own. A manager that was
    // never started (or is stopped) is not running: the port is refused.
    bool start();
    void stop();

    void setMode(Mode mode);
    void setInfo(const cmm_info_t &info);
    void setOptions(const cmm_options_t &options);
    void setCurrentConfig(const cmm_config_t &config);
    void setDanteDeviceName(const char *name);
    // How long a new configuration stays pending before it applies; 0 applies at once.
    void setPendingDelay(std::chrono::milliseconds delay);

    void setSystemStatus(uint16_t status);
    // Answers configuration changes with this status and the unchanged state; 0
    // applies them.
    void setConfigAnswer(uint16_t status);
    // Marks a client process as holding the configuration lock, and tells everyone.
    void setProcessLocking(int32_t processId, bool locking);

    // Sends the options event again, to every connected client.
    void announceOptions(const cmm_options_t &options);

    std::vector<Bytes> received() const;
    // The bodies of the requests received with an opcode, in order.
    std::vector<Bytes> requestBodies(uint16_t opcode) const;
    bool waitForRequest(uint16_t opcode, size_t count, int timeoutMs) const;
    cmm_state_t state() const;

    // An option of a name and MAC for test set-ups.
    static cmm_interface_t makeInterface(const wchar_t *name, const uint8_t (&mac)[6]);

private:
    using Address = std::pair<uint32_t, uint16_t>;

    void run();
    void handle(const Address &from, const uint8_t *data, size_t size);
    void send(const Address &to, const dgcp2_message_t &message);
    void sendEvent(const Address &to, uint16_t opcode);
    void broadcastState();
    void applyPending();

    const uint16_t m_port;
    int m_socket = -1;
    std::thread m_thread;
    std::atomic<bool> m_running{false};

    mutable std::mutex m_mutex;
    mutable std::condition_variable m_receivedChanged;
    std::vector<Bytes> m_received;
    std::map<Address, int32_t> m_clients; // the client's process id
    Mode m_mode = Mode::Normal;
    cmm_info_t m_info{};
    cmm_options_t m_options{};
    cmm_state_t m_state{};
    std::chrono::milliseconds m_pendingDelay{0};
    std::chrono::steady_clock::time_point m_pendingDue{};
    bool m_pending = false;
    uint16_t m_configAnswer = 0;
};
