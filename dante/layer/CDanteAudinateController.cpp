/*
 * Asks a Dante device for one kind of status over the ConMon client and hands the answer back to a
 * blocking caller. A request holds m_requestLock from sending to taking its answer, so requests
 * run one at a time. The sender records kind and device name as pending, sends, waits for the
 * client's response, then waits for a status flag. The answer comes in through AnswerIfPending,
 * which matches it against the pending pair, queues it and raises that flag. Locks are taken in
 * the order request, pending, queue. Once m_stop is set, requests fail until InitData clears it.
 */
#include "CDanteAudinateController.h"

#include "common/QvzWindowWait.h"
#include "CDanteController.h"
#include "DanteCommonEnvironment.h"
#include "IDanteLayerPeers.h"
#include "common/QvzResult.h"
#include "common/QvzTiming.h"
#include "dante/src/conmon/conmon_audinate.h"
#include "dante/src/conmon/conmon_audinate_clocking.h"
#include "dante/src/conmon/conmon_audinate_interface.h"

#include <chrono>
#include <cstring>
#include <thread>

namespace {

// Serves two purposes: the general failure result, and the value the sample rate, bit depth and
// pull-up readers store when the device does not support the command.
constexpr quint32 kFailed = 0xFFFFFFFFu;
// Queries ask the device to answer within a second.
constexpr uint32_t kQueryCongestionDelay = 1000000;
// The device name field of a control message holds 31 characters and a terminator.
constexpr size_t kTargetNameLength = 32;

// Uses the steady clock, so a change of the system time neither cuts a wait short nor stretches
// it.
bool Elapsed(const std::chrono::steady_clock::time_point &start, int ms)
{
    return std::chrono::steady_clock::now() - start >= std::chrono::milliseconds(ms);
}

} // namespace

CDanteAudinateController::CDanteAudinateController(CDanteController &owner) : m_owner(owner)
{
    // The local ConMon server is only talked to while Dante is on; a switch turned on
    // later gets its client with the first request.
    if (IsDanteOn())
        SetupConmon();
}

CDanteAudinateController::~CDanteAudinateController()
{
    ShutdownConmon();
}

bool CDanteAudinateController::IsDanteOn() const
{
    return m_owner.IsDanteOn();
}

// Creates the environment, the client and its context cell, then starts connecting. Does nothing
// when a client exists, so a request may call it lazily. Apart from the constructor, callers hold
// m_requestLock.
quint32 CDanteAudinateController::SetupConmon()
{
    if (m_client)
        return QVZ_SUCCESS;
    // The environment lock covers set-up and client creation together and is let go before the
    // failure path, because ReleaseClient takes the same lock itself.
    LockDanteCommonEnvironment();
    aud_error_t result = aud_env_setup(&m_env);
    if (result == AUD_SUCCESS)
        result = conmon_client_new(m_env, &m_client, "QVZ_DanteController");
    UnlockDanteCommonEnvironment();
    if (result != AUD_SUCCESS || !m_client) {
        // Either step may have failed, so there may be an environment without a client;
        // ReleaseClient copes with both pointers being null.
        ReleaseClient();
        return kFailed;
    }
    // Port 0 means the owner names no port and the client keeps its own default. The port has to
    // be set before the connect below.
    if (m_owner.ConmonServerPort() != 0)
        conmon_client_set_server_port(m_client, m_owner.ConmonServerPort());
    // The client carries a pointer to this heap cell, which in turn holds the controller. The
    // static callbacks go through the cell to find their object, so it must live as long as the
    // client.
    m_context = new CDanteAudinateController *(this);
    conmon_client_set_context(m_client, m_context);
    conmon_client_set_networks_changed_callback(m_client, &CDanteAudinateController::CallbackHandleNetworksChanged);
    // Raised before connecting, because the connect's own response clears it in
    // CallbackHandleResponse.
    m_responsePending.store(true);
    // Success here means that the connect request was accepted. Its outcome is reported later to
    // CallbackHandleResponse under m_connectHandle. If it is refused the client is kept, and a
    // later request connects again when the client reports no connection.
    return conmon_client_connect(m_client, &CDanteAudinateController::CallbackHandleResponse, &m_connectHandle) ==
                   AUD_SUCCESS
               ? QVZ_SUCCESS
               : kFailed;
}

// Takes down what SetupConmon built and leaves every pointer null, so it can run twice or after a
// partial set-up. It does not take m_requestLock; ShutdownConmon and InitData hold it already.
void CDanteAudinateController::ReleaseClient()
{
    LockDanteCommonEnvironment();
    // The client goes before the environment it was created from.
    if (m_client)
        conmon_client_delete(m_client);
    if (m_env)
        aud_env_release(m_env);
    UnlockDanteCommonEnvironment();
    m_client = nullptr;
    m_env = nullptr;
    // Freed after the client, whose callbacks read this cell.
    delete m_context;
    m_context = nullptr;
    m_connectHandle = nullptr;
    m_sendHandle = nullptr;
}

quint32 CDanteAudinateController::ShutdownConmon()
{
    // A request running on another thread sees the stop flag within one step and lets
    // go of the lock; only then is its client deleted.
    std::lock_guard<std::mutex> request(m_requestLock);
    ReleaseClient();
    return QVZ_SUCCESS;
}

// Raises the stop flag and returns without waiting. A running request notices it at its next
// polling step and returns kFailed; later requests fail at once.
quint32 CDanteAudinateController::Terminate()
{
    if (!IsDanteOn())
        return QVZ_SUCCESS;
    m_stop.store(true);
    return QVZ_SUCCESS;
}

// Stops like Terminate, but also waits for the running request to leave and deletes the client.
// The flag stays raised, so InitData is needed before the next request.
quint32 CDanteAudinateController::Reset()
{
    if (!IsDanteOn())
        return QVZ_SUCCESS;
    // Raised before ShutdownConmon asks for the request lock; otherwise that call could sit
    // through the running request's full waits.
    m_stop.store(true);
    return ShutdownConmon();
}

quint32 CDanteAudinateController::InitData()
{
    // Taken before the stop flag is cleared, so a request that is being stopped has left by then
    // and cannot miss the flag.
    std::lock_guard<std::mutex> request(m_requestLock);
    m_stop.store(false);
    m_statusReceived.store(false);
    m_responsePending.store(false);
    m_responseResult.store(0);
    ClearPending();
    // Calls ReleaseClient rather than ShutdownConmon, which would lock m_requestLock a second time
    // on this thread and deadlock.
    ReleaseClient();
    return IsDanteOn() ? SetupConmon() : QVZ_SUCCESS;
}

// ---- The pending request ----

void CDanteAudinateController::BeginPending(eDANTE_AUDINATE_LISTENER_REQUEST kind, const std::string &name)
{
    std::lock_guard<std::mutex> pending(m_pendingLock);
    // An answer queued after its request gave up must not answer this one.
    {
        std::lock_guard<std::mutex> queue(m_queueLock);
        m_queue.clear();
    }
    {
        std::lock_guard<std::mutex> queue(m_strQueueLock);
        m_strQueue.clear();
    }
    // The flag is reset and the new name and kind are set under one hold of m_pendingLock, so
    // AnswerIfPending sees either the old request or the complete new one.
    m_statusReceived.store(false);
    m_pendingName = name;
    m_pendingKind = kind;
}

// Makes later answers fail the match in AnswerIfPending and, by dropping the send handle, makes a
// late client response go unnoticed. The queues are left alone, since the caller takes its answer
// after this has run.
void CDanteAudinateController::ClearPending()
{
    std::lock_guard<std::mutex> pending(m_pendingLock);
    m_statusReceived.store(false);
    m_pendingName.clear();
    m_pendingKind = DANTE_REQUEST_NONE;
    m_sendHandle = nullptr;
}

// Offers a received status to the waiting request. Bit n of kindMask stands for request kind n, so
// a mask of 0x0C accepts kinds 2 and 3. Returns false, queuing nothing, when no request is
// pending, the kind is not in the mask or the name differs.
bool CDanteAudinateController::AnswerIfPending(const std::string &name, quint32 kindMask, StListenerData record)
{
    if (!IsDanteOn())
        return false;
    std::lock_guard<std::mutex> pending(m_pendingLock);
    // The range test comes first: it rejects the idle state and keeps the shift below away from
    // values that are not request kinds.
    if (m_pendingKind >= DANTE_REQUEST_NONE || !(kindMask & (1u << m_pendingKind)) || m_pendingName != name)
        return false;
    // One mask can cover several kinds, so the record is stamped with the kind actually pending;
    // TakeAnswer compares against exactly that.
    record.kind = m_pendingKind;
    CreateListenerData(record);
    // Raised after the record is queued. The waiting thread goes on to take the answer as soon as
    // it sees the flag, and would find an empty queue in the reverse order.
    m_statusReceived.store(true);
    return true;
}

// The counterpart for text answers, which belong to the manufacturer request alone. The record is
// queued as given, so it must already carry that kind for TakeStrAnswer to accept it.
bool CDanteAudinateController::AnswerIfPending(const std::string &name, const StListenerStrData &record)
{
    if (!IsDanteOn())
        return false;
    std::lock_guard<std::mutex> pending(m_pendingLock);
    if (m_pendingKind != DANTE_REQUEST_MANF_VERSIONS || m_pendingName != name)
        return false;
    CreateListenerStrData(record);
    m_statusReceived.store(true);
    return true;
}

quint32 CDanteAudinateController::CreateListenerData(const StListenerData &record)
{
    std::lock_guard<std::mutex> queue(m_queueLock);
    m_queue.push_back(record);
    return QVZ_SUCCESS;
}

quint32 CDanteAudinateController::CreateListenerStrData(const StListenerStrData &record)
{
    std::lock_guard<std::mutex> queue(m_strQueueLock);
    m_strQueue.push_back(record);
    return QVZ_SUCCESS;
}

// Ends the status wait without queuing a record. SendDanteMessage then reports success, whereas a
// reader going through Ask finds no answer and returns kFailed.
quint32 CDanteAudinateController::CompleteDanteMessage()
{
    m_statusReceived.store(true);
    return QVZ_SUCCESS;
}

// Gives DANTE_REQUEST_DANTE_OFF while Dante is off and DANTE_REQUEST_NONE when Dante is on but
// nothing is pending, so callers can tell the two apart.
quint32 CDanteAudinateController::GetRequestType()
{
    if (!IsDanteOn())
        return DANTE_REQUEST_DANTE_OFF;
    std::lock_guard<std::mutex> pending(m_pendingLock);
    return m_pendingKind;
}

std::string CDanteAudinateController::GetRequestDeviceName()
{
    if (!IsDanteOn())
        return std::string();
    std::lock_guard<std::mutex> pending(m_pendingLock);
    return m_pendingName;
}

// ---- One request ----

void CDanteAudinateController::CallbackHandleResponse(conmon_client *client, conmon_client_request_id_t requestHandle,
                                                      aud_error_t result)
{
    auto *cell = static_cast<CDanteAudinateController **>(conmon_client_context(client));
    CDanteAudinateController *self = cell ? *cell : nullptr;
    // A null handle is refused because m_sendHandle and m_connectHandle are null when idle and
    // would otherwise match it.
    if (!self || !requestHandle)
        return;
    if (requestHandle == self->m_connectHandle || requestHandle == self->m_sendHandle) {
        // The result is stored before the pending flag drops, since WaitForResponse reads the
        // result as soon as it sees the flag down.
        self->m_responseResult.store(result == AUD_SUCCESS ? QVZ_SUCCESS : QVZ_ERR_DANTE_NG);
        self->m_responsePending.store(false);
    }
}

void CDanteAudinateController::CallbackHandleNetworksChanged(conmon_client *) {}

// Waits for the client's response, not for the device's status. Sleeps one step, then lets the
// client process its input, until the response arrives, the stop flag is raised or
// DanteRequestWait has passed. Returns the response's result, kFailed when stopped, or a timeout.
quint32 CDanteAudinateController::WaitForResponse(void *clientPointer)
{
    if (!IsDanteOn())
        return QVZ_SUCCESS;
    auto *client = static_cast<conmon_client *>(clientPointer);
    if (!client)
        return kFailed;
    m_responsePending.store(true);
    const auto start = std::chrono::steady_clock::now();
    const int step = QvzTiming::Ms(QvzTiming::DanteRequestStep);
    while (!Elapsed(start, QvzTiming::Ms(QvzTiming::DanteRequestWait))) {
        if (m_stop.load())
            return kFailed;
        if (!m_responsePending.load())
            return m_responseResult.load();
        QvzWindowWait::Note("Dante response", step);
        std::this_thread::sleep_for(std::chrono::milliseconds(step));
        conmon_client_process(client);
    }
    // Looks once more, because the last processing step may have delivered the response just as
    // the time ran out.
    return m_responsePending.load() ? QVZ_ERR_DANTE_TIMEOUT : m_responseResult.load();
}

// Sends a request and waits for its status, but leaves the answer in the queue. Ask and
// GetListenerManfVersionsData use the locked form instead, so that they can take the answer under
// the same lock.
quint32 CDanteAudinateController::SendDanteMessage(eDANTE_AUDINATE_LISTENER_REQUEST kind, const std::string &name,
                                                   StRequestOption *option)
{
    if (!IsDanteOn())
        return QVZ_SUCCESS;
    std::lock_guard<std::mutex> request(m_requestLock);
    return SendDanteMessageLocked(kind, name, option);
}

// The whole exchange; m_requestLock must be held. There are two waits in turn, each with its own
// DanteRequestWait, so a silent device can hold the caller and the lock for nearly twice that
// time.
quint32 CDanteAudinateController::SendDanteMessageLocked(eDANTE_AUDINATE_LISTENER_REQUEST kind,
                                                         const std::string &name, StRequestOption *option)
{
    if (m_stop.load())
        return kFailed;
    // Covers a controller constructed while Dante was off, or one whose earlier set-up failed.
    if (!m_client && SetupConmon() != QVZ_SUCCESS)
        return kFailed;
    // A server that was not there at the last connect may be now: ask again.
    if (conmon_client_state(m_client) == CONMON_CLIENT_NO_CONNECTION &&
        conmon_client_connect(m_client, &CDanteAudinateController::CallbackHandleResponse, &m_connectHandle) !=
            AUD_SUCCESS)
        return QVZ_ERR_DANTE_SEND;
    ClearPending();
    // Clears the pending request on every way out below, including timeout and stop, so an answer
    // arriving after that is turned away.
    struct StClearOnExit {
        CDanteAudinateController *self;
        ~StClearOnExit() { self->ClearPending(); }
    } clearOnExit{this};
    if (kind > DANTE_REQUEST_VERSIONS)
        return QVZ_ERR_PARAM;

    conmon_message_body_t body;
    // The body starts zeroed; the init call for the kind then fills it, and the matching size call
    // gives the length to send.
    memset(&body, 0, sizeof body);
    size_t length = 0;
    switch (kind) {
    case DANTE_REQUEST_INTERFACE_MAC:
    case DANTE_REQUEST_INTERFACE_STATUS:
        conmon_audinate_init_interface_control(&body, 0);
        length = conmon_audinate_interface_control_get_size(&body);
        break;
    case DANTE_REQUEST_SRATE:
        conmon_audinate_init_srate_control(&body, 0);
        length = conmon_audinate_srate_control_get_size(&body);
        break;
    case DANTE_REQUEST_ENCODING:
        conmon_audinate_init_enc_control(&body, 0);
        length = conmon_audinate_enc_control_get_size(&body);
        break;
    case DANTE_REQUEST_IFSTATS:
        conmon_audinate_init_ifstats_control(&body, 0);
        // The option is read for this kind alone; a null option means the error counters are not
        // to be cleared.
        if (option && option->clearErrors)
            conmon_audinate_ifstats_control_set_clear_errors(&body);
        length = conmon_audinate_ifstats_control_get_size(&body);
        break;
    case DANTE_REQUEST_CLOCKING:
        conmon_audinate_init_clocking_control(&body, 0);
        length = conmon_audinate_clocking_control_get_size(&body);
        break;
    case DANTE_REQUEST_MANF_VERSIONS:
        conmon_audinate_init_query_message(&body, CONMON_AUDINATE_MESSAGE_TYPE_MANF_VERSIONS_QUERY,
                                           kQueryCongestionDelay);
        length = conmon_audinate_query_message_get_size(&body);
        break;
    case DANTE_REQUEST_SRATE_PULLUP:
        conmon_audinate_init_srate_pullup_control(&body, 0);
        length = conmon_audinate_srate_pullup_control_get_size(&body);
        break;
    case DANTE_REQUEST_VERSIONS:
        conmon_audinate_init_query_message(&body, CONMON_AUDINATE_MESSAGE_TYPE_VERSIONS_QUERY, kQueryCongestionDelay);
        length = conmon_audinate_query_message_get_size(&body);
        break;
    default:
        return QVZ_ERR_PARAM;
    }

    // The pending name keeps the whole name, so the answer test compares all of it;
    // the message carries at most 31 characters.
    char target[kTargetNameLength] = {};
    // Copies at most 31 characters into a zeroed array, so the terminator is always there. A
    // 40-character name is sent as its first 31.
    strncpy(target, name.c_str(), kTargetNameLength - 1);
    // Registered before sending: an answer delivered by another thread right after the send must
    // already find its request pending.
    BeginPending(kind, name);

    const aud_utime_t timeout = {2, 0};
    if (conmon_client_send_control_message(m_client, &CDanteAudinateController::CallbackHandleResponse, &m_sendHandle,
                                           target, 0xFFFF, CONMON_VENDOR_ID_AUDINATE, &body, uint16_t(length),
                                           &timeout) != AUD_SUCCESS)
        return QVZ_ERR_DANTE_SEND;
    if (const quint32 response = WaitForResponse(m_client))
        return response;

    // The client's response is in; now the device's status has to arrive through AnswerIfPending.
    // The time starts afresh here.
    const auto start = std::chrono::steady_clock::now();
    const int step = QvzTiming::Ms(QvzTiming::DanteRequestStep);
    while (!Elapsed(start, QvzTiming::Ms(QvzTiming::DanteRequestWait))) {
        if (m_stop.load())
            return kFailed;
        if (m_statusReceived.load())
            return QVZ_SUCCESS;
        QvzWindowWait::Note("Dante status", step);
        std::this_thread::sleep_for(std::chrono::milliseconds(step));
        conmon_client_process(m_client);
    }
    return m_statusReceived.load() ? QVZ_SUCCESS : QVZ_ERR_DANTE_TIMEOUT;
}

// Takes the first queued answer of this kind and drops further ones of the same kind right behind
// it, as a device may answer more than once. Stops at the first record of another kind; *answer is
// untouched when false is returned.
bool CDanteAudinateController::TakeAnswer(quint32 kind, StListenerData *answer)
{
    std::lock_guard<std::mutex> queue(m_queueLock);
    bool taken = false;
    while (!m_queue.empty() && m_queue.front().kind == kind) {
        if (!taken)
            *answer = m_queue.front();
        taken = true;
        m_queue.pop_front();
    }
    return taken;
}

bool CDanteAudinateController::TakeStrAnswer(StListenerStrData *answer)
{
    std::lock_guard<std::mutex> queue(m_strQueueLock);
    bool taken = false;
    while (!m_strQueue.empty() && m_strQueue.front().kind == DANTE_REQUEST_MANF_VERSIONS) {
        if (!taken)
            *answer = m_strQueue.front();
        taken = true;
        m_strQueue.pop_front();
    }
    return taken;
}

quint32 CDanteAudinateController::Ask(eDANTE_AUDINATE_LISTENER_REQUEST kind, const std::string &name,
                                      StRequestOption *option, StListenerData *answer)
{
    // The answer is taken before the lock is let go: the next request empties the queue.
    std::lock_guard<std::mutex> request(m_requestLock);
    // Relies on success being zero, as the readers below do: any other result is passed straight
    // up. The locked form is needed because this thread already holds the lock.
    if (const quint32 result = SendDanteMessageLocked(kind, name, option))
        return result;
    return TakeAnswer(kind, answer) ? QVZ_SUCCESS : kFailed;
}

// ---- The readers ----

quint32 CDanteAudinateController::GetListenerInterfaceDataMacAddress(const std::string &name,
                                                                     StListenerInterfaceData &data)
{
    // With Dante off the readers report success and leave their outputs as they were, so callers
    // must set starting values themselves.
    if (!IsDanteOn())
        return QVZ_SUCCESS;
    StListenerData answer;
    if (const quint32 result = Ask(DANTE_REQUEST_INTERFACE_MAC, name, nullptr, &answer))
        return result;
    // Copies just the addresses, the redundancy and the interface count; link speeds and flags in
    // data keep their old values. GetListenerInterfaceDataRedundancy fills the whole structure.
    memcpy(data.primaryMac, answer.interfaceData.primaryMac, sizeof data.primaryMac);
    memcpy(data.secondaryMac, answer.interfaceData.secondaryMac, sizeof data.secondaryMac);
    data.redundancy = answer.interfaceData.redundancy;
    data.interfaceCount = answer.interfaceData.interfaceCount;
    return QVZ_SUCCESS;
}

// Appends one or two entries to the list without clearing it. The entries are allocated here and
// pass to the caller, who must delete them.
quint32 CDanteAudinateController::GetMacAddr(const std::string &name, QList<StMacAddrData *> *list)
{
    if (!IsDanteOn())
        return QVZ_SUCCESS;
    if (!list)
        return QVZ_ERR_PARAM;
    StListenerInterfaceData data;
    if (const quint32 result = GetListenerInterfaceDataMacAddress(name, data))
        return result;
    auto *primary = new StMacAddrData;
    memcpy(primary->mac, data.primaryMac, sizeof primary->mac);
    list->append(primary);
    static const quint8 kZero[6] = {};
    // A second interface may be counted yet have no address. With a count of 2 and an all-zero
    // secondary address, just the primary entry is added.
    if (data.interfaceCount > 1 && memcmp(data.secondaryMac, kZero, sizeof kZero) != 0) {
        auto *secondary = new StMacAddrData;
        memcpy(secondary->mac, data.secondaryMac, sizeof secondary->mac);
        list->append(secondary);
    }
    return QVZ_SUCCESS;
}

quint32 CDanteAudinateController::GetListenerInterfaceDataRedundancy(const std::string &name,
                                                                     StListenerInterfaceData &data)
{
    if (!IsDanteOn())
        return QVZ_SUCCESS;
    StListenerData answer;
    if (const quint32 result = Ask(DANTE_REQUEST_INTERFACE_STATUS, name, nullptr, &answer))
        return result;
    data = answer.interfaceData;
    return QVZ_SUCCESS;
}

// Reads the interface status and works out which port the given address belongs to. mac may be
// null; otherwise it must hold as many bytes as the primary address.
quint32 CDanteAudinateController::GetIfStatus(const std::string &name, quint32 &redundancy, quint32 &primarySpeed,
                                              quint32 &primaryStatus, quint32 &secondarySpeed,
                                              quint32 &secondaryStatus, quint32 &connectPort, const unsigned char *mac)
{
    if (!IsDanteOn())
        return QVZ_SUCCESS;
    StListenerInterfaceData data;
    if (const quint32 result = GetListenerInterfaceDataRedundancy(name, data))
        return result;
    redundancy = data.redundancy;
    primarySpeed = data.primaryLinkSpeed;
    primaryStatus = GetDantePortStatus(data.primaryFlags);
    secondarySpeed = data.secondaryLinkSpeed;
    if (data.interfaceCount > 1) {
        secondaryStatus = GetDantePortStatus(data.secondaryFlags);
        // 0 is the primary port, 1 the other one. The address is compared with the primary alone,
        // so any differing address counts as port 1; a null one gives 0.
        connectPort = (mac && memcmp(mac, data.primaryMac, sizeof data.primaryMac) != 0) ? 1 : 0;
    } else {
        secondaryStatus = 0;
        connectPort = 0;
    }
    return QVZ_SUCCESS;
}

quint32 CDanteAudinateController::GetListenerSRateData(const std::string &name, StListenerSRateData &data)
{
    if (!IsDanteOn())
        return QVZ_SUCCESS;
    StListenerData answer;
    if (const quint32 result = Ask(DANTE_REQUEST_SRATE, name, nullptr, &answer))
        return result;
    data = answer.srateData;
    return QVZ_SUCCESS;
}

// A device known not to support the command is not asked: the rate becomes kFailed and the call
// still succeeds, so callers must check the value as well as the result. Without a device list the
// request is sent anyway.
quint32 CDanteAudinateController::GetSampleRate(const std::string &name, quint32 &rate)
{
    if (!IsDanteOn())
        return QVZ_SUCCESS;
    IDanteDeviceList *devices = m_owner.GetDeviceList();
    if (devices && !devices->IsSRateCommandSupported(name)) {
        rate = kFailed;
        return QVZ_SUCCESS;
    }
    StListenerSRateData data;
    if (const quint32 result = GetListenerSRateData(name, data))
        return result;
    rate = data.current;
    return QVZ_SUCCESS;
}

quint32 CDanteAudinateController::GetListenerEncData(const std::string &name, StListenerEncData &data)
{
    if (!IsDanteOn())
        return QVZ_SUCCESS;
    StListenerData answer;
    if (const quint32 result = Ask(DANTE_REQUEST_ENCODING, name, nullptr, &answer))
        return result;
    data = answer.encData;
    return QVZ_SUCCESS;
}

quint32 CDanteAudinateController::GetBitDepth(const std::string &name, quint32 &depth)
{
    if (!IsDanteOn())
        return QVZ_SUCCESS;
    IDanteDeviceList *devices = m_owner.GetDeviceList();
    if (devices && !devices->IsEncodingCommandSupported(name)) {
        depth = kFailed;
        return QVZ_SUCCESS;
    }
    StListenerEncData data;
    if (const quint32 result = GetListenerEncData(name, data))
        return result;
    depth = data.current;
    return QVZ_SUCCESS;
}

quint32 CDanteAudinateController::GetListenerIfStatsData(const std::string &name, StListenerIfStatsData &data,
                                                         bool clearErrors)
{
    if (!IsDanteOn())
        return QVZ_SUCCESS;
    StRequestOption option;
    // Reading and clearing travel in the same control message, so clearing needs no second
    // request.
    option.clearErrors = clearErrors;
    StListenerData answer;
    if (const quint32 result = Ask(DANTE_REQUEST_IFSTATS, name, &option, &answer))
        return result;
    data = answer.ifStatsData;
    return QVZ_SUCCESS;
}

quint32 CDanteAudinateController::GetPortStatus(const std::string &name, quint32 &primaryTxUtilization,
                                                quint32 &primaryTxErrors, quint32 &primaryRxUtilization,
                                                quint32 &primaryRxErrors, quint32 &secondaryTxUtilization,
                                                quint32 &secondaryTxErrors, quint32 &secondaryRxUtilization,
                                                quint32 &secondaryRxErrors, bool clearErrors)
{
    if (!IsDanteOn())
        return QVZ_SUCCESS;
    StListenerIfStatsData data;
    if (const quint32 result = GetListenerIfStatsData(name, data, clearErrors))
        return result;
    primaryTxUtilization = data.primaryTxUtilization;
    primaryTxErrors = data.primaryTxErrors;
    primaryRxUtilization = data.primaryRxUtilization;
    primaryRxErrors = data.primaryRxErrors;
    secondaryTxUtilization = data.secondaryTxUtilization;
    secondaryTxErrors = data.secondaryTxErrors;
    secondaryRxUtilization = data.secondaryRxUtilization;
    secondaryRxErrors = data.secondaryRxErrors;
    return QVZ_SUCCESS;
}

quint32 CDanteAudinateController::GetListenerClockingData(const std::string &name, StListenerClockingData &data)
{
    if (!IsDanteOn())
        return QVZ_SUCCESS;
    StListenerData answer;
    if (const quint32 result = Ask(DANTE_REQUEST_CLOCKING, name, nullptr, &answer))
        return result;
    data = answer.clockingData;
    return QVZ_SUCCESS;
}

quint32 CDanteAudinateController::GetClockStatus(const std::string &name, bool &mute, bool &locked,
                                                 QList<QString> &portStates)
{
    if (!IsDanteOn())
        return QVZ_SUCCESS;
    StListenerClockingData data;
    if (const quint32 result = GetListenerClockingData(name, data))
        return result;
    mute = GetDanteMuteStatus(data.muteFlags);
    locked = GetDanteLockStatus(data.clockState, data.servoState);
    // The list is emptied after the request has succeeded, so a failed request leaves the caller's
    // earlier states in place.
    portStates.clear();
    for (quint32 state : data.portStates)
        portStates.append(QString::fromStdString(DanteClockPortStateEnum2DispStr(state)));
    return QVZ_SUCCESS;
}

quint32 CDanteAudinateController::GetListenerManfVersionsData(const std::string &name, StListenerStrData &data)
{
    if (!IsDanteOn())
        return QVZ_SUCCESS;
    // Does the work of Ask for the text queue: the lock is held across sending and taking, so the
    // next request cannot empty the queue in between.
    std::lock_guard<std::mutex> request(m_requestLock);
    if (const quint32 result = SendDanteMessageLocked(DANTE_REQUEST_MANF_VERSIONS, name, nullptr))
        return result;
    return TakeStrAnswer(&data) ? QVZ_SUCCESS : kFailed;
}

quint32 CDanteAudinateController::GetManufacturerName(const std::string &name, std::string &manufacturer,
                                                       std::string &model)
{
    if (!IsDanteOn())
        return QVZ_SUCCESS;
    StListenerStrData data;
    if (const quint32 result = GetListenerManfVersionsData(name, data))
        return result;
    manufacturer = data.manufacturerName;
    model = data.modelName;
    return QVZ_SUCCESS;
}

quint32 CDanteAudinateController::GetListenerPullupData(const std::string &name, StListenerSRatePullupData &data)
{
    if (!IsDanteOn())
        return QVZ_SUCCESS;
    StListenerData answer;
    if (const quint32 result = Ask(DANTE_REQUEST_SRATE_PULLUP, name, nullptr, &answer))
        return result;
    data = answer.pullupData;
    return QVZ_SUCCESS;
}

quint32 CDanteAudinateController::GetPullUpDown(const std::string &name, quint32 &pullup)
{
    if (!IsDanteOn())
        return QVZ_SUCCESS;
    // Same rule as for the sample rate: an unsupported command gives kFailed as the value together
    // with a successful result.
    IDanteDeviceList *devices = m_owner.GetDeviceList();
    if (devices && !devices->IsPullupsCommandSupported(name)) {
        pullup = kFailed;
        return QVZ_SUCCESS;
    }
    StListenerSRatePullupData data;
    if (const quint32 result = GetListenerPullupData(name, data))
        return result;
    pullup = data.current;
    return QVZ_SUCCESS;
}

quint32 CDanteAudinateController::GetListenerVersionsStatusData(const std::string &name,
                                                                StListenerVersionsStatusData &data)
{
    if (!IsDanteOn())
        return QVZ_SUCCESS;
    StListenerData answer;
    if (const quint32 result = Ask(DANTE_REQUEST_VERSIONS, name, nullptr, &answer))
        return result;
    data = answer.versionsData;
    return QVZ_SUCCESS;
}

// Packs four of the device's capability flags into the low four bits of the result: flag bits 3,
// 4, 9 and 13 become 1, 2, 4 and 8. Flags of 0x2008 (bits 13 and 3) give 9; other flag bits are
// dropped.
quint32 CDanteAudinateController::GetVersionsStatus(const std::string &name, quint32 &capabilityBits)
{
    if (!IsDanteOn())
        return QVZ_SUCCESS;
    StListenerVersionsStatusData data;
    if (const quint32 result = GetListenerVersionsStatusData(name, data))
        return result;
    quint32 bits = 0;
    if (data.capabilityFlags & (1u << 3))
        bits |= 1;
    if (data.capabilityFlags & (1u << 4))
        bits |= 2;
    if (data.capabilityFlags & (1u << 9))
        bits |= 4;
    if (data.capabilityFlags & (1u << 13))
        bits |= 8;
    // Written once at the end, so the caller's value is unchanged when the request fails.
    capabilityBits = bits;
    return QVZ_SUCCESS;
}
