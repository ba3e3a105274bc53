/*
 * Reads the flow counts and latencies of one Dante device at a time and turns reported changes
 * into events. Direct questions and the reader's thread take the same path: under
 * m_routingDataMutex the previous device is closed, the named one is opened, and the registry is
 * processed until its sockets fall quiet, while callbacks send follow-up queries through the
 * shared StDanteRoutingInfo. Reported changes wait in a queue with a mutex of its own until the
 * thread finds them due. A restart needs Reset, InitData and Start in that order, since Start
 * leaves the stop flag as it is and Reset has taken the context down.
 */
#include "CDanteRouting.h"

#include "common/QvzWindowWait.h"
#include "CDanteBrowse.h"
#include "DanteCommonEnvironment.h"

#include "common/QvzResult.h"
#include "common/QvzTiming.h"
#include "dante/platform_shared/aud_env.h"
#include "dante/src/routing_device/dr_channels.h"
#include "dante/src/routing_device/dr_device.h"
#include "dante/src/routing_device/dr_devices.h"
#include "dante/src/routing_device/dr_properties.h"
#include "dante/src/routing_device/dr_rxflow.h"
#include "dante/src/routing_device/dr_txflow.h"
#include "protocol/codec/StEventData.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <sys/select.h>

namespace {

constexpr quint32 kEventInputFlowChanged = 0x10000001;
constexpr quint32 kEventOutputFlowChanged = 0x10000002;
constexpr quint32 kEventLatencyChanged = 0x10000005;
constexpr int kRequestSlots = 128;
constexpr char kQueryCapabilities[] = "QueryCapabilities";

} // namespace

// One outstanding query of ours: the registry's id (none when free) and its label.
struct StDanteRequest {
    // The library is handed the address of this field and writes the id through it, so a slot must
    // not move while its query is out.
    dr_request_id_t id = nullptr;
    char label[64] = {};
};

// The routing context: the registry and the open device, given to both as their
// caller context.
struct StDanteRoutingInfo {
    aud_env *env = nullptr;
    dr_devices_t *devices = nullptr;
    dr_device_t *device = nullptr;
    uint16_t txCount = 0;
    uint16_t rxCount = 0;
    dr_txchannel_t **txChannels = nullptr;
    dr_rxchannel_t **rxChannels = nullptr;
    // A fixed array inside the heap-held context keeps the slot addresses valid even when the
    // owning pointer is moved.
    StDanteRequest requests[kRequestSlots];
    // Raised by the registry's callback and at the start of each read; cleared once the
    // descriptors have been fetched again.
    bool socketsChanged = false;
    // Gates the queries in ChangedDeviceState; with false, a state change would only note the
    // channels.
    bool update = true;
};

namespace {

// Finds a free slot but does not take it: the slot counts as free until its id is written. A
// caller must therefore send its query with &slot->id before allocating again, or the same slot is
// handed out twice. Null means all the slots are in use.
StDanteRequest *AllocateRequest(StDanteRoutingInfo *context, const char *label)
{
    for (StDanteRequest &slot : context->requests) {
        if (!slot.id) {
            strncpy(slot.label, label, sizeof slot.label - 1);
            slot.label[sizeof slot.label - 1] = '\0';
            return &slot;
        }
    }
    return nullptr;
}

void ReleaseRequest(StDanteRequest *slot)
{
    slot->id = nullptr;
    memset(slot->label, 0, sizeof slot->label);
}

// Matches an answer to its slot by request id and frees the slot. The answer's error code is not
// looked at, so a failed query ends like an answered one; what was learned is read from the device
// afterwards.
void OnResponse(dr_device_t *device, dr_request_id_t requestId, aud_error_t)
{
    auto *context = static_cast<StDanteRoutingInfo *>(dr_device_get_context(device));
    if (!context)
        return;
    for (StDanteRequest &slot : context->requests) {
        if (slot.id && slot.id == requestId) {
            ReleaseRequest(&slot);
            return;
        }
    }
}

int QueryCapabilities(StDanteRoutingInfo *context)
{
    StDanteRequest *slot = AllocateRequest(context, kQueryCapabilities);
    if (!slot)
        return -1;
    // The slot is marked taken before the query goes, since an answer can only come
    // later, from the registry's processing.
    if (dr_device_query_capabilities(context->device, &OnResponse, &slot->id) != AUD_SUCCESS || !slot->id) {
        ReleaseRequest(slot);
        return -1;
    }
    return 0;
}

// Asks for a refresh of each component the library calls stale, one slot per query. A failure ends
// the loop with -1, and queries already sent keep their slots until they are answered or the
// device is closed.
int Update(StDanteRoutingInfo *context)
{
    for (int component = 0; component < DR_DEVICE_COMPONENT_COUNT; ++component) {
        const auto which = static_cast<dr_device_component_t>(component);
        if (!dr_device_is_component_stale(context->device, which))
            continue;
        StDanteRequest *slot = AllocateRequest(context, "");
        if (!slot)
            return -1;
        if (dr_device_update_component(context->device, &OnResponse, &slot->id, which) != AUD_SUCCESS) {
            ReleaseRequest(slot);
            return -1;
        }
        if (!slot->id) // nothing was sent
            ReleaseRequest(slot);
    }
    return 0;
}

// Moves an opened device forward by its state: RESOLVED leads to the capability query, ACTIVE to
// fetching the channel arrays and refreshing stale components. It runs from the change callback
// and once directly from OpenDevice.
int ChangedDeviceState(StDanteRoutingInfo *context)
{
    if (!context || !context->device)
        return -1;
    switch (dr_device_get_state(context->device)) {
    case DR_DEVICE_STATE_ACTIVE: {
        dr_device_get_txchannels(context->device, &context->txCount, &context->txChannels);
        dr_device_get_rxchannels(context->device, &context->rxCount, &context->rxChannels);
        if (context->update) {
            uint32_t flags = 0;
            if (dr_device_get_status_flags(context->device, &flags) != AUD_SUCCESS)
                return -1;
            // Stale components are asked for only when the device reports no status flag at all.
            if (flags == 0)
                Update(context);
        }
        break;
    }
    case DR_DEVICE_STATE_RESOLVED:
        if (context->update)
            QueryCapabilities(context);
        break;
    default:
        break;
    }
    return 0;
}

// Only raises a flag; PrepareGetRoutingData fetches the new descriptors at the top of its next
// pass, before it waits again.
void CallbackRoutingSocketsChanged(dr_devices_t *devices)
{
    if (auto *context = static_cast<StDanteRoutingInfo *>(dr_devices_get_context(devices)))
        context->socketsChanged = true;
}

void CallbackRoutingDeviceChanged(dr_device_t *device, uint32_t changes)
{
    if (changes & DR_DEVICE_CHANGE_STATE)
        ChangedDeviceState(static_cast<StDanteRoutingInfo *>(dr_device_get_context(device)));
}

bool IsSapMulticast(uint32_t hostNetOrder)
{
    // 239.255.0.0/16: the flow's address text begins with "239.255".
    return (ntohl(hostNetOrder) >> 16) == 0xEFFFu;
}

quint32 GetRoutingDeviceRxFlowsData(StDanteRoutingInfo *context, RoutingData &data)
{
    dr_device_t *device = context->device;
    uint16_t maxFlows = 0;
    if (dr_device_max_rxflows(device, &maxFlows) != AUD_SUCCESS)
        return QVZ_ERR_GENERAL;
    const uint16_t count = dr_device_num_rxflows(device);
    quint32 unicast = 0;
    for (unsigned i = 0; i < count; ++i) {
        dr_rxflow_t *flow = nullptr;
        if (dr_device_rxflow_at_index(device, i, &flow) != AUD_SUCCESS)
            return QVZ_ERR_GENERAL;
        uint16_t interfaces = 0;
        bool failed = dr_rxflow_num_interfaces(flow, &interfaces) != AUD_SUCCESS;
        for (unsigned j = 0; !failed && j < interfaces; ++j) {
            dr_rxflow_address_t address;
            if (dr_rxflow_address_at_index(flow, j, &address) != AUD_SUCCESS) {
                failed = true;
            } else if (!IsSapMulticast(address.host)) {
                ++unicast;
                // Stops at the first such address, so a flow with two interfaces is not counted
                // twice.
                break;
            }
        }
        // Released before the failure is looked at, so the error path gives the flow back too.
        dr_rxflow_release(&flow);
        if (failed)
            return QVZ_ERR_GENERAL;
    }
    data.value[0] = dr_device_num_rxchannels(device);
    data.value[1] = maxFlows;
    data.value[2] = count;
    data.value[3] = dr_device_max_rxflow_slots(device);
    data.value[4] = count - unicast;
    data.value[5] = unicast;
    return QVZ_SUCCESS;
}

// Sums up the transmit flows, here by the manual mark instead of by address: with 6 flows, 2 of
// them manual, value[4] is 2 and value[5] is 4. Any library failure ends the read, and the values
// are filled in only after the whole loop has succeeded.
quint32 GetRoutingDeviceTxFlowsData(StDanteRoutingInfo *context, RoutingData &data)
{
    dr_device_t *device = context->device;
    uint16_t maxFlows = 0;
    if (dr_device_max_txflows(device, &maxFlows) != AUD_SUCCESS)
        return QVZ_ERR_GENERAL;
    const uint16_t count = dr_device_num_txflows(device);
    quint32 multicast = 0;
    for (unsigned i = 0; i < count; ++i) {
        dr_txflow_t *flow = nullptr;
        if (dr_device_txflow_at_index(device, i, &flow) != AUD_SUCCESS)
            return QVZ_ERR_GENERAL;
        aud_bool_t manual = AUD_FALSE;
        const bool failed = dr_txflow_is_manual(flow, &manual) != AUD_SUCCESS;
        dr_txflow_release(&flow);
        if (failed)
            return QVZ_ERR_GENERAL;
        // A flow set up by hand is the multicast one.
        if (manual)
            ++multicast;
    }
    data.value[0] = dr_device_num_txchannels(device);
    data.value[1] = maxFlows;
    data.value[2] = count;
    data.value[3] = dr_device_max_txflow_slots(device);
    data.value[4] = multicast;
    data.value[5] = count - multicast;
    return QVZ_SUCCESS;
}

// The cast cuts toward zero, so 0.5 ms past the limit still gives 0 and 1.5 ms past gives -1. A
// test for less than 0 therefore sees the limit as passed only after a full millisecond.
qint64 MsLeft(std::chrono::steady_clock::time_point until)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now()).count();
}

} // namespace

CDanteRouting::CDanteRouting(IDantePartsHost *host) : m_host(host)
{
    SetupConmon();
}

CDanteRouting::~CDanteRouting()
{
    // Whatever the switch says now, the thread is ended and the context given back.
    m_stop = true;
    m_wake.Raise();
    QvzWindowWait::Note("Dante Routing thread");
    m_thread.wait(); // the thread uses this object: it has ended before it goes
    ShutdownConmon();
}

// The context is stored even when the environment or the registry could not be had; its null
// devices pointer is what makes OpenDevice refuse. An environment obtained before the registry
// failed stays in the context and is released by ShutdownConmon.
quint32 CDanteRouting::SetupConmon()
{
    auto context = std::make_unique<StDanteRoutingInfo>();
    context->update = true;
    LockDanteCommonEnvironment();
    aud_error_t result = aud_env_setup(&context->env);
    if (result != AUD_SUCCESS)
        context->env = nullptr;
    else if ((result = dr_devices_new(context->env, &context->devices)) != AUD_SUCCESS)
        context->devices = nullptr;
    UnlockDanteCommonEnvironment();
    if (context->devices) {
        dr_devices_set_context(context->devices, context.get());
        dr_devices_set_sockets_changed_callback(context->devices, &CallbackRoutingSocketsChanged);
    }
    // Declared outside the locked block so that the old context is taken down after the mutex is
    // free. The order is device, registry, environment, each being built on the next.
    std::unique_ptr<StDanteRoutingInfo> old;
    {
        std::lock_guard<std::mutex> lock(m_routingDataMutex);
        old.swap(m_context);
        m_context = std::move(context);
        m_currentName.clear();
    }
    if (old) {
        // Made anew while one was held: give the old one back.
        if (old->device)
            dr_device_close(old->device);
        if (old->devices)
            dr_devices_delete(old->devices);
        if (old->env) {
            LockDanteCommonEnvironment();
            aud_env_release(old->env);
            UnlockDanteCommonEnvironment();
        }
    }
    return result == AUD_SUCCESS ? QVZ_SUCCESS : QVZ_ERR_GENERAL;
}

quint32 CDanteRouting::ShutdownConmon()
{
    // Carried out of the locked block, so the environment lock is not taken while
    // m_routingDataMutex is held.
    aud_env *env = nullptr;
    {
        // Never while a read uses the context.
        std::lock_guard<std::mutex> lock(m_routingDataMutex);
        if (m_context) {
            CloseDeviceLocked();
            if (m_context->devices)
                dr_devices_delete(m_context->devices);
            env = m_context->env;
            m_context.reset();
        }
    }
    if (env) {
        LockDanteCommonEnvironment();
        aud_env_release(env);
        UnlockDanteCommonEnvironment();
    }
    return QVZ_SUCCESS;
}

// The caller holds m_routingDataMutex. Closing with no device open is allowed and still clears the
// channel pointers, the slots and the name.
void CDanteRouting::CloseDeviceLocked()
{
    if (!m_context)
        return;
    if (m_context->device)
        dr_device_close(m_context->device);
    m_context->device = nullptr;
    m_context->txCount = 0;
    m_context->rxCount = 0;
    m_context->txChannels = nullptr;
    m_context->rxChannels = nullptr;
    // The registry drops the requests of a closed device without an answer, so
    // their slots are free again.
    for (StDanteRequest &slot : m_context->requests)
        ReleaseRequest(&slot);
    m_currentName.clear();
}

quint32 CDanteRouting::Start()
{
    if (!m_host->IsEnableDante() || m_active)
        return QVZ_SUCCESS;
    QvzWindowWait::Note("Dante Routing thread");
    // A thread that has ended must be waited for before Restart; m_active being false does not yet
    // mean that it has gone.
    m_thread.wait(); // a thread that ended by itself
    // Set before the thread runs, so a second Start returns at once and IsActive is true without
    // waiting for Run.
    m_active = true;
    m_thread.Restart();
    return QVZ_SUCCESS;
}

quint32 CDanteRouting::Terminate()
{
    if (!m_host->IsEnableDante())
        return QVZ_SUCCESS;
    // The flag goes first and the wake second, so a loop roused from select finds the stop at its
    // next check. Nothing waits here for the thread to end; Reset does that.
    m_stop = true;
    m_wake.Raise();
    return QVZ_SUCCESS;
}

quint32 CDanteRouting::Reset()
{
    if (!m_host->IsEnableDante())
        return QVZ_SUCCESS;
    m_stop = true;
    m_wake.Raise();
    QvzWindowWait::Note("Dante Routing thread");
    m_thread.wait();
    return ShutdownConmon();
}

// Call only after the thread has ended, as Reset sees to, because it clears m_active and the stop
// flag. A failed setup does not show in the result; it shows as failing reads.
quint32 CDanteRouting::InitData()
{
    m_stop = false;
    m_active = false;
    // Left raised, the descriptor would make each select return at once, and a read would spin
    // until its time limit.
    m_wake.Clear();
    SetupConmon();
    return QVZ_SUCCESS;
}

bool CDanteRouting::IsActive()
{
    return m_host->IsEnableDante() && m_active;
}

bool CDanteRouting::GetTerminated()
{
    return m_host->IsEnableDante() && m_stop;
}

quint32 CDanteRouting::GetRoutingData(eDANTE_ROUTING_REQUEST request, const std::string &name, RoutingData &data)
{
    if (!m_host->IsEnableDante())
        return QVZ_ERR_GENERAL;
    // Held for the whole read, including the waits for the device, so callers take turns and the
    // one open device is not swapped under a reader. A caller can thus wait for another's read
    // before its own begins.
    std::lock_guard<std::mutex> lock(m_routingDataMutex);
    const quint32 opened = OpenDevice(name);
    if (opened != QVZ_SUCCESS)
        return opened;
    return GetRoutingDeviceData(request, data);
}

quint32 CDanteRouting::GetInputFlow(const std::string &name, unsigned &maxFlows, unsigned &flows,
                                    unsigned &multicast, unsigned &unicast)
{
    RoutingData data;
    const quint32 result = GetRoutingData(DANTE_ROUTING_REQUEST_INPUT_FLOW, name, data);
    // The caller's variables are written only on success and keep their old values otherwise.
    // value[0] and value[3], the channels and slots, are left out.
    if (result == QVZ_SUCCESS) {
        maxFlows = data.value[1];
        flows = data.value[2];
        multicast = data.value[4];
        unicast = data.value[5];
    }
    return result;
}

quint32 CDanteRouting::GetOutputFlow(const std::string &name, unsigned &maxFlows, unsigned &flows,
                                     unsigned &multicast, unsigned &unicast)
{
    RoutingData data;
    const quint32 result = GetRoutingData(DANTE_ROUTING_REQUEST_OUTPUT_FLOW, name, data);
    if (result == QVZ_SUCCESS) {
        maxFlows = data.value[1];
        flows = data.value[2];
        multicast = data.value[4];
        unicast = data.value[5];
    }
    return result;
}

quint32 CDanteRouting::GetLatency(const std::string &name, unsigned &latency)
{
    RoutingData data;
    const quint32 result = GetRoutingData(DANTE_ROUTING_REQUEST_LATENCY, name, data);
    // With 4 receive channels and a receive latency of 1000 the answer is 1000; with 0 receive
    // channels it is value[1], the minimum transmit latency.
    if (result == QVZ_SUCCESS)
        latency = data.value[5] != 0 ? data.value[3] : data.value[1];
    return result;
}

quint32 CDanteRouting::OpenDevice(const std::string &name)
{
    if (!m_context || !m_context->devices)
        return QVZ_ERR_GENERAL;
    // The device of the previous read stays open until here, or until ShutdownConmon; closing it
    // also frees slots whose queries were never answered.
    CloseDeviceLocked();
    m_currentName = name;
    m_context->socketsChanged = true;
    dr_device_open_config_t *config = dr_device_open_config_new(name.c_str());
    if (!config)
        return QVZ_ERR_GENERAL;
    dr_device_t *device = nullptr;
    const aud_error_t opened = dr_device_open_with_config(m_context->devices, config, &device);
    dr_device_open_config_free(config);
    if (opened != AUD_SUCCESS || !device)
        return QVZ_ERR_GENERAL;
    m_context->device = device;
    // The context goes in before the callback, because both the change callback and OnResponse
    // fetch it from the device.
    dr_device_set_context(device, m_context.get());
    dr_device_set_changed_callback(device, &CallbackRoutingDeviceChanged);
    // The callback was set after the opening, so the state the device already has is handled here
    // by hand.
    ChangedDeviceState(m_context.get());
    return PrepareGetRoutingData();
}

// Drives the registry until no socket becomes readable for one quiet wait. The wait starts afresh
// in each pass, so a device that keeps sending is ended by the limit instead. Quiet counts as
// success even when the device never answered, which is why the latency read checks for ACTIVE
// itself.
quint32 CDanteRouting::PrepareGetRoutingData()
{
    if (!m_context)
        return QVZ_ERR_GENERAL;
    m_context->socketsChanged = true;
    const auto limit =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(QvzTiming::Ms(QvzTiming::DanteRoutingReadLimit));
    dante_sockets_t sockets;
    memset(&sockets, 0, sizeof sockets);
    for (;;) {
        if (m_stop)
            return QVZ_ERR_GENERAL;
        // Checked only between passes: a pass begun just before the limit may still wait one full
        // quiet period, and it gives success if nothing arrives.
        if (MsLeft(limit) < 0)
            return QVZ_ERR_DANTE_TIMEOUT;
        // The flag stays up when the descriptors cannot be fetched, so the next pass tries again.
        if (m_context->socketsChanged) {
            memset(&sockets, 0, sizeof sockets);
            if (dr_devices_get_sockets(m_context->devices, &sockets) == AUD_SUCCESS)
                m_context->socketsChanged = false;
        }
        // select overwrites the set it is given, so each pass works on a copy. The wake descriptor
        // and the raised n go into the copy and the local variable, and sockets keeps only the
        // registry's own.
        dante_sockets_t ready = sockets;
        int n = ready.n;
        m_wake.AddTo(&ready.read_fds, &n);
        const int quiet = QvzTiming::Ms(QvzTiming::DanteRoutingQuietWait);
        // Split because tv_usec has to stay below one million: 1500 ms becomes 1 s and 500000 us.
        timeval wait = {quiet / 1000, (quiet % 1000) * 1000};
        const int selected = select(n, &ready.read_fds, nullptr, nullptr, &wait);
        if (selected == 0)
            return QVZ_SUCCESS; // the device has gone quiet
        if (selected < 0) {
            if (errno == EINTR)
                continue;
            return QVZ_ERR_GENERAL;
        }
        if (m_wake.IsIn(&ready.read_fds))
            continue; // a stop: seen at the top of the pass
        if (dr_devices_process(m_context->devices, &ready) != AUD_SUCCESS)
            return QVZ_ERR_GENERAL;
    }
}

quint32 CDanteRouting::GetRoutingDeviceData(eDANTE_ROUTING_REQUEST request, RoutingData &data)
{
    if (!m_context || !m_context->device)
        return QVZ_ERR_GENERAL;
    switch (request) {
    case DANTE_ROUTING_REQUEST_INPUT_FLOW:
        return GetRoutingDeviceRxFlowsData(m_context.get(), data);
    case DANTE_ROUTING_REQUEST_OUTPUT_FLOW:
        return GetRoutingDeviceTxFlowsData(m_context.get(), data);
    case DANTE_ROUTING_REQUEST_LATENCY: {
        dr_device_t *device = m_context->device;
        // A device that never became ACTIVE has no latency to tell; zeros would
        // overwrite the one known.
        if (dr_device_get_state(device) != DR_DEVICE_STATE_ACTIVE)
            return QVZ_ERR_GENERAL;
        data.value[0] = dr_device_get_tx_latency_us(device);
        data.value[1] = dr_device_get_tx_latency_min_us(device);
        data.value[2] = dr_device_num_txchannels(device);
        data.value[3] = dr_device_get_rx_latency_us(device);
        data.value[4] = dr_device_get_rx_latency_max_us(device);
        data.value[5] = dr_device_num_rxchannels(device);
        return QVZ_SUCCESS;
    }
    }
    return QVZ_ERR_GENERAL;
}

// Only queues; the thread is not woken and finds the entry in a later pass. With Dante off the
// report is dropped and counts as success.
quint32 CDanteRouting::ReceiveListenerEvent(const std::string &name, quint32 kind)
{
    if (!m_host->IsEnableDante())
        return QVZ_SUCCESS;
    if (kind > DANTE_ROUTING_REQUEST_LATENCY)
        return QVZ_ERR_GENERAL;
    const auto request = static_cast<eDANTE_ROUTING_REQUEST>(kind);
    std::lock_guard<std::mutex> lock(m_requestsMutex);
    // A repeated report keeps the first one's due time, so a stream of changes cannot push the
    // read back forever. The thread removes an entry before it reads, so a change reported during
    // the read is queued anew.
    for (const QueuedRequest &queued : m_requests) {
        if (queued.name == name && queued.request == request)
            return QVZ_SUCCESS;
    }
    auto due = std::chrono::steady_clock::now();
    if (request != DANTE_ROUTING_REQUEST_LATENCY)
        due += std::chrono::milliseconds(QvzTiming::Ms(QvzTiming::DanteFlowReportDelay));
    m_requests.push_back({name, request, due});
    return QVZ_SUCCESS;
}

quint32 CDanteRouting::RequestRoutingData(eDANTE_ROUTING_REQUEST request, const std::string &name)
{
    if (!m_host->IsEnableDante() || request > DANTE_ROUTING_REQUEST_LATENCY)
        return QVZ_ERR_GENERAL;
    RoutingData data;
    const quint32 result = GetRoutingData(request, name, data);
    if (result != QVZ_SUCCESS)
        return result;
    StEventData event;
    memset(&event, 0, sizeof event);
    // Maximum flows, flows, multicast and unicast: data values {8, 32, 5, 4, 3, 2} go out as 32,
    // 5, 3, 2. A latency event carries only the receive latency, and the rest of its data stays
    // zero.
    quint32 values[4] = {data.value[1], data.value[2], data.value[4], data.value[5]};
    size_t count = 4;
    switch (request) {
    case DANTE_ROUTING_REQUEST_INPUT_FLOW:
        event.eventNum = kEventInputFlowChanged;
        break;
    case DANTE_ROUTING_REQUEST_OUTPUT_FLOW:
        event.eventNum = kEventOutputFlowChanged;
        break;
    case DANTE_ROUTING_REQUEST_LATENCY:
        event.eventNum = kEventLatencyChanged;
        values[0] = data.value[3];
        count = 1;
        break;
    }
    memcpy(event.eventData, values, count * sizeof values[0]);
    CDanteBrowse *browse = m_host->GetDanteBrowse();
    // One event per interface index, 0 and 1. The address is zeroed each time, so that of the
    // first interface cannot slip into the second event.
    for (quint32 index = 0; index < 2; ++index) {
        memset(event.mac, 0, sizeof event.mac);
        if (browse)
            browse->GetMacAddr(name, event.mac, static_cast<int>(index));
        event.macIndex = index;
        m_host->SetEventData(event);
    }
    return QVZ_SUCCESS;
}

int CDanteRouting::PendingRequests()
{
    std::lock_guard<std::mutex> lock(m_requestsMutex);
    return static_cast<int>(m_requests.size());
}

// Takes the read mutex, so a call made during a read returns only after it. Slots of unanswered
// queries still count until the device is closed.
int CDanteRouting::RequestSlotsInUse()
{
    std::lock_guard<std::mutex> lock(m_routingDataMutex);
    if (!m_context)
        return 0;
    int used = 0;
    for (const StDanteRequest &slot : m_context->requests)
        used += slot.id ? 1 : 0;
    return used;
}

int CDanteRouting::Execute(void *self)
{
    return static_cast<CDanteRouting *>(self)->Run();
}

int CDanteRouting::Run()
{
    if (!m_host->IsEnableDante()) {
        // Start has already set the flag; left true, it would make each later Start return without
        // running the thread.
        m_active = false;
        return -1;
    }
    m_active = true;
    // Serves at most one request per pass and then waits, so three due requests take three passes.
    // The first due entry in queue order is taken, not the one due longest. Requests left at a
    // stop stay queued for the next run.
    while (!m_stop) {
        QueuedRequest taken;
        bool have = false;
        {
            // Held only while the entry is taken, so ReceiveListenerEvent need not wait for a
            // device read.
            std::lock_guard<std::mutex> lock(m_requestsMutex);
            const auto now = std::chrono::steady_clock::now();
            for (auto it = m_requests.begin(); it != m_requests.end(); ++it) {
                if (it->due < now) {
                    taken = *it;
                    have = true;
                    m_requests.erase(it);
                    break;
                }
            }
        }
        if (have)
            RequestRoutingData(taken.request, taken.name);
        if (m_stop)
            break;
        fd_set readable;
        FD_ZERO(&readable);
        int n = 0;
        m_wake.AddTo(&readable, &n);
        const int pass = QvzTiming::Ms(QvzTiming::DanteRoutingPass);
        timeval wait = {pass / 1000, (pass % 1000) * 1000};
        // Used as a pause that a stop can cut short; the result does not matter, since the loop
        // checks m_stop next.
        select(n, &readable, nullptr, nullptr, &wait);
    }
    m_active = false;
    return 0;
}
