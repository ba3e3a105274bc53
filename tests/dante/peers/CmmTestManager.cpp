/*
 * Serves a scripted manager on a loopback UDP socket from a thread of its own. The loop in run()
 * applies a due pending configuration, then passes each datagram to handle(), which records it,
 * checks its size and answers by opcode. Connected clients, the information, options and state and
 * the scripted behaviour share one mutex with the setters called from the test's thread. The
 * private helpers send(), sendEvent(), broadcastState() and applyPending() expect that mutex to be
 * held already, because it is not recursive. Call start() before a client connects; stop() forgets
 * the clients but keeps the received datagrams.
 */
#include "CmmTestManager.h"

#include "dante/src/dgcp2/dgcp2.h"

#include <arpa/inet.h>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The manager's own instance id in the heads it sends.
const dante_instance_id_t kManagerId = {{{0x00, 0x1d, 0xc1, 0x00, 0x00, 0x00, 0x88, 0x50}}, 8850};

// The block is cleared before dgcp2_message_prepare(), since clearing it afterwards would wipe
// what that call sets up.
std::unique_ptr<dgcp2_message_t> newMessage()
{
    std::unique_ptr<dgcp2_message_t> message(new dgcp2_message_t);
    memset(message.get(), 0, sizeof *message);
    dgcp2_message_prepare(message.get(), 2);
    return message;
}

} // namespace

CmmTestManager::CmmTestManager(uint16_t port)
    : m_port(port)
{
    // These defaults let a client connect without further set-up; a test replaces them through the
    // setters. The socket is not opened until start().
    m_info.version = {1, 2, 3};
    m_info.max_dante_networks = 1;
    m_state.system_status = CMM_SYSTEM_STATUS_READY;
    strncpy(m_state.dante_device_name, "meshlook-host", sizeof m_state.dante_device_name - 1);
}

CmmTestManager::~CmmTestManager()
{
    stop();
}

// The structure is zeroed first and at most CMM_INTERFACE_NAME_LENGTH - 1 characters are copied,
// so a longer name is cut and still ends in a zero. The array reference makes the compiler insist
// on exactly six MAC bytes.
cmm_interface_t CmmTestManager::makeInterface(const wchar_t *name, const uint8_t (&mac)[6])
{
    cmm_interface_t iface;
    memset(&iface, 0, sizeof iface);
    wcsncpy(iface.name, name, CMM_INTERFACE_NAME_LENGTH - 1);
    memcpy(iface.mac_address, mac, sizeof iface.mac_address);
    return iface;
}

bool CmmTestManager::start()
{
    // A second call while running changes nothing and reports success.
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
        // Resetting the descriptor to -1 keeps send() quiet and lets a later start() try again.
        close(m_socket);
        m_socket = -1;
        return false;
    }
    // The flag must be set before the thread exists, or run() could see false and end at once.
    m_running = true;
    m_thread = std::thread([this] { run(); });
    return true;
}

void CmmTestManager::stop()
{
    if (!m_running)
        return;
    // The thread is joined before the mutex is taken: handle() needs the same mutex, so joining
    // with it held could deadlock. The socket is closed last, when nothing polls it any more.
    m_running = false;
    m_thread.join();
    std::lock_guard<std::mutex> lock(m_mutex);
    close(m_socket);
    m_socket = -1;
    m_clients.clear();
}

void CmmTestManager::run()
{
    // The 16 spare bytes let an oversized datagram arrive longer than DGCP2_PACKET_SIZE, so
    // handle() can reject it instead of taking a cut one for a full one.
    uint8_t buffer[DGCP2_PACKET_SIZE + 16];
    while (m_running) {
        {
            // The lock covers just this block, because handle() locks the mutex itself further
            // down the loop.
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_pending && std::chrono::steady_clock::now() >= m_pendingDue)
                applyPending();
        }
        pollfd wait = {m_socket, POLLIN, 0};
        // The 5 ms limit bounds how late an idle loop notices stop() or a due configuration. With
        // a delay of 50 ms, the change applies roughly 50 to 55 ms after the request.
        if (poll(&wait, 1, 5) <= 0)
            continue;
        sockaddr_in from;
        socklen_t length = sizeof from;
        const ssize_t size = recvfrom(m_socket, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr *>(&from), &length);
        if (size < 0)
            continue;
        handle(Address(from.sin_addr.s_addr, from.sin_port), buffer, size_t(size));
    }
}

void CmmTestManager::send(const Address &to, const dgcp2_message_t &message)
{
    if (m_socket < 0)
        return;
    sockaddr_in address;
    memset(&address, 0, sizeof address);
    address.sin_family = AF_INET;
    // Address and port are kept in network byte order as recvfrom() gave them, so they are not
    // converted here.
    address.sin_addr.s_addr = to.first;
    address.sin_port = to.second;
    sendto(m_socket, message.packet, dgcp2_head_get_size(dgcp2_message_get_const_head(&message)), 0,
           reinterpret_cast<const sockaddr *>(&address), sizeof address);
}

// Sends the options for CMM_OPCODE_OPTIONS and the state for any other opcode. The Mute test sits
// here, so it silences events from all callers while responses still go out.
void CmmTestManager::sendEvent(const Address &to, uint16_t opcode)
{
    if (m_mode == Mode::Mute)
        return;
    auto event = newMessage();
    dgcp2_head2_set_instance_id(dgcp2_message_get_head2(event.get()), &kManagerId);
    dgcp2_message_init_event(event.get(), CMMP_VERSION, opcode);
    if (opcode == CMM_OPCODE_OPTIONS)
        cmmp_write_options(event.get(), &m_options);
    else
        cmmp_write_state(event.get(), &m_state, CMMP_VERSION);
    send(to, *event);
}

void CmmTestManager::broadcastState()
{
    for (const auto &client : m_clients)
        sendEvent(client.first, CMM_OPCODE_STATE);
}

// The broadcast comes last so that the event already carries the new current configuration, an
// emptied pending one and the ready status.
void CmmTestManager::applyPending()
{
    m_state.current_config = m_state.pending_config;
    memset(&m_state.pending_config, 0, sizeof m_state.pending_config);
    m_state.system_status = CMM_SYSTEM_STATUS_READY;
    m_pending = false;
    broadcastState();
}

void CmmTestManager::handle(const Address &from, const uint8_t *data, size_t size)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Recording comes before any check, so silent mode and malformed datagrams still show up in
    // received().
    m_received.emplace_back(data, data + size);
    m_receivedChanged.notify_all();
    if (m_mode == Mode::Silent || size < DGCP2_HEAD2_SIZE || size > DGCP2_PACKET_SIZE)
        return;
    auto request = newMessage();
    memcpy(request->packet, data, size);
    // The size stated in the head must equal the datagram's length; a mismatch is dropped without
    // an answer.
    if (dgcp2_head_get_size(dgcp2_message_get_const_head(request.get())) != size)
        return;
    const uint16_t opcode = dgcp2_head_get_opcode(dgcp2_message_get_const_head(request.get()));
    auto response = newMessage();
    dgcp2_head2_set_instance_id(dgcp2_message_get_head2(response.get()), &kManagerId);
    dgcp2_message_init_response(response.get(), request.get(), 0);

    switch (opcode) {
    case DGCP2_OPCODE_CONNECT: {
        if (m_mode == Mode::Refusing) {
            dgcp2_head_set_status(dgcp2_message_get_head(response.get()), DGCP2_SC_TOO_MANY_CLIENTS);
            send(from, *response);
            return;
        }
        cmm_process_t process;
        if (cmmp_read_process(request.get(), 0, &process) != AUD_SUCCESS) {
            dgcp2_head_set_status(dgcp2_message_get_head(response.get()), CMMP_SC_INVALID_DATA);
            send(from, *response);
            return;
        }
        // A repeated connect from the same address replaces its process id. Once the process list
        // is full, the client is still served but no longer listed in the state.
        m_clients[from] = process.id;
        if (m_state.num_processes < CMM_MAX_PROCESSES)
            m_state.processes[m_state.num_processes++] = process;
        cmmp_write_info(response.get(), &m_info);
        // The client gets the response first, then the options, then the state.
        send(from, *response);
        sendEvent(from, CMM_OPCODE_OPTIONS);
        sendEvent(from, CMM_OPCODE_STATE);
        return;
    }
    case DGCP2_OPCODE_DISCONNECT: {
        const auto client = m_clients.find(from);
        if (client != m_clients.end()) {
            for (uint16_t i = 0; i < m_state.num_processes; ++i) {
                if (m_state.processes[i].id != client->second)
                    continue;
                // Closes the gap in the process list. With three processes and a match at index 0,
                // two entries move down; a match at the last index moves none.
                memmove(&m_state.processes[i], &m_state.processes[i + 1],
                        sizeof(cmm_process_t) * (m_state.num_processes - i - 1));
                --m_state.num_processes;
                break;
            }
            m_clients.erase(client);
        }
        // An address that never connected gets the same plain response.
        send(from, *response);
        return;
    }
    case DGCP2_OPCODE_NULL:
        send(from, *response);
        return;
    case CMM_OPCODE_SET_CONFIG: {
        cmm_config_t config;
        cmm_system_config_t change;
        memset(&change, 0, sizeof change);
        change.config = &config;
        const bool read = cmmp_read_system_config(request.get(), 0, &change) == AUD_SUCCESS;
        // The local config holds nothing until the reader fills it, so it is validated only after
        // a successful read that left change.config non-null.
        const bool valid = read && change.config && cmm_config_validate(&config, &m_info, &m_options);
        // A scripted status wins over the outcome of validation: the state goes back unchanged and
        // no event follows.
        if (m_configAnswer) {
            dgcp2_head_set_status(dgcp2_message_get_head(response.get()), m_configAnswer);
            cmmp_write_state(response.get(), &m_state, CMMP_VERSION);
            send(from, *response);
            return;
        }
        if (valid) {
            // A later change that also has to wait replaces the pending configuration and restarts
            // the delay. In NeverApplying m_pending stays false, so run() never picks the change
            // up.
            if (m_pendingDelay.count() > 0 || m_mode == Mode::NeverApplying) {
                m_state.pending_config = config;
                m_state.system_status = CMM_SYSTEM_STATUS_CHANGING;
                m_pending = m_mode != Mode::NeverApplying;
                m_pendingDue = std::chrono::steady_clock::now() + m_pendingDelay;
            } else {
                m_state.current_config = config;
                m_state.system_status = CMM_SYSTEM_STATUS_READY;
            }
        } else {
            dgcp2_head_set_status(dgcp2_message_get_head(response.get()), CMMP_SC_INVALID_DATA);
        }
        // The response carries the state after the change, or the untouched state with an error
        // status when the request was invalid. The event to the clients follows the response.
        cmmp_write_state(response.get(), &m_state, CMMP_VERSION);
        send(from, *response);
        if (valid)
            broadcastState();
        return;
    }
    default:
        dgcp2_head_set_status(dgcp2_message_get_head(response.get()), DGCP2_SC_UNRECOGNISED_OPCODE);
        send(from, *response);
        return;
    }
}

// Going back from NeverApplying does not apply a configuration already stuck, because m_pending
// was never set for it.
void CmmTestManager::setMode(Mode mode)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_mode = mode;
}

void CmmTestManager::setInfo(const cmm_info_t &info)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_info = info;
}

// Tells no client; the new options appear at the next connect and are used to validate later
// changes. announceOptions() also sends them out.
void CmmTestManager::setOptions(const cmm_options_t &options)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_options = options;
}

void CmmTestManager::setCurrentConfig(const cmm_config_t &config)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_state.current_config = config;
}

void CmmTestManager::setDanteDeviceName(const char *name)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    memset(m_state.dante_device_name, 0, sizeof m_state.dante_device_name);
    strncpy(m_state.dante_device_name, name, sizeof m_state.dante_device_name - 1);
}

// Affects later requests; a change already waiting keeps its due time.
void CmmTestManager::setPendingDelay(std::chrono::milliseconds delay)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_pendingDelay = delay;
}

void CmmTestManager::setSystemStatus(uint16_t status)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_state.system_status = status;
}

void CmmTestManager::setConfigAnswer(uint16_t status)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_configAnswer = status;
}

// An unknown process id alters nothing, yet the state event is still sent.
void CmmTestManager::setProcessLocking(int32_t processId, bool locking)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (uint16_t i = 0; i < m_state.num_processes; ++i) {
        if (m_state.processes[i].id == processId)
            m_state.processes[i].locking_configuration = locking ? 1 : 0;
    }
    broadcastState();
}

void CmmTestManager::announceOptions(const cmm_options_t &options)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_options = options;
    for (const auto &client : m_clients)
        sendEvent(client.first, CMM_OPCODE_OPTIONS);
}

std::vector<CmmTestManager::Bytes> CmmTestManager::received() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_received;
}

// Picks by opcode and request status alone, so requests that handle() dropped or refused are
// included. Datagrams too short for a full head are skipped.
std::vector<CmmTestManager::Bytes> CmmTestManager::requestBodies(uint16_t opcode) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<Bytes> bodies;
    for (const Bytes &datagram : m_received) {
        if (datagram.size() < DGCP2_HEAD2_SIZE)
            continue;
        const auto *head = reinterpret_cast<const dgcp2_head_t *>(datagram.data());
        if (dgcp2_head_get_opcode(head) == opcode && dgcp2_head_get_status(head) == DGCP2_SC_REQUEST)
            bodies.emplace_back(datagram.begin() + DGCP2_HEAD2_SIZE, datagram.end());
    }
    return bodies;
}

// Counts requests since the object was made, not since the call. requestBodies() takes the mutex
// itself, so it must run before the lock below. A notification that falls between the two costs at
// most one 5 ms wait.
bool CmmTestManager::waitForRequest(uint16_t opcode, size_t count, int timeoutMs) const
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (requestBodies(opcode).size() < count) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::unique_lock<std::mutex> lock(m_mutex);
        m_receivedChanged.wait_for(lock, std::chrono::milliseconds(5));
    }
    return true;
}

cmm_state_t CmmTestManager::state() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_state;
}
