#pragma once
// The Dante layer's routing reader: a device's flow counts and latencies, read
// through the routing control library. Each read opens the device by name in the
// reader's own registry, drives the registry until the device has answered its
// capability and refresh queries (or gone quiet, or the read's limit has passed) and
// sums up what it learned. Other parts ask directly; the ConMon status handlers
// report flow and property changes, which the reader's thread reads again when they
// fall due and turns into events for every known interface of the device.

#include "DanteWake.h"
#include "IDanteLayerPeers.h"
#include "IDantePartsHost.h"

#include "common/QvzWorkerCall.h"

#include <QtGlobal>

#include <atomic>
#include <chrono>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

struct StDanteRoutingInfo;

enum eDANTE_ROUTING_REQUEST : quint32 {
    DANTE_ROUTING_REQUEST_INPUT_FLOW = 0,  // receive flows
    DANTE_ROUTING_REQUEST_OUTPUT_FLOW = 1, // transmit flows
    DANTE_ROUTING_REQUEST_LATENCY = 2,
};

// Flows (requests 0 and 1): channels of that direction, maximum flows, flows,
// channel slots per flow, multicast flows, unicast flows. Latency (request 2):
// transmit latency, minimum transmit latency, transmit channels, receive latency,
// maximum receive latency, receive channels (latencies in microseconds).
struct RoutingData {
    quint32 value[6] = {};
};

class CDanteRouting : public IDanteRoutingRequests
{
public:
    explicit CDanteRouting(IDantePartsHost *host);
    ~CDanteRouting() override;

    CDanteRouting(const CDanteRouting &) = delete;
    CDanteRouting &operator=(const CDanteRouting &) = delete;

    // Takes an environment reference and makes the registry: 0, or -1 when either
    // cannot be had (the context then stays without them and every read fails).
    quint32 SetupConmon();
    // Closes the open device, deletes the registry and releases the environment.
    quint32 ShutdownConmon();

    quint32 Start();
    quint32 Terminate();
    // Stops and joins the thread, then shuts the context down.
    quint32 Reset();
    // Clears the name and the flags and makes a new context; the queue stays.
    quint32 InitData();
    bool IsActive();
    bool GetTerminated();

    // One read: 0, -1, or 0x50010002 when the device kept answering past the limit.
    quint32 GetRoutingData(eDANTE_ROUTING_REQUEST request, const std::string &name, RoutingData &data);
    quint32 GetInputFlow(const std::string &name, unsigned &maxFlows, unsigned &flows, unsigned &multicast,
                         unsigned &unicast);
    quint32 GetOutputFlow(const std::string &name, unsigned &maxFlows, unsigned &flows, unsigned &multicast,
                          unsigned &unicast);
    // The receive latency, or the minimum transmit latency of a device without
    // receive channels.
    quint32 GetLatency(const std::string &name, unsigned &latency);

    // Queues a read for a reported change; a queued read of the same device and kind
    // takes it in. Flow reads fall due after the report delay, latency reads at once.
    // kind is an eDANTE_ROUTING_REQUEST; any other is refused with -1.
    quint32 ReceiveListenerEvent(const std::string &name, quint32 kind) override;
    // Reads and raises the event for every known interface of the device.
    quint32 RequestRoutingData(eDANTE_ROUTING_REQUEST request, const std::string &name);

    // The thread body: 0 after a stop, -1 with Dante off.
    static int Execute(void *self);

    // Queued reads not yet served, and request slots taken (for tests).
    int PendingRequests();
    int RequestSlotsInUse();

private:
    struct QueuedRequest {
        std::string name;
        eDANTE_ROUTING_REQUEST request;
        std::chrono::steady_clock::time_point due;
    };

    int Run();
    // The device steps of one read, under the routing-data mutex.
    quint32 OpenDevice(const std::string &name);
    quint32 PrepareGetRoutingData();
    quint32 GetRoutingDeviceData(eDANTE_ROUTING_REQUEST request, RoutingData &data);
    void CloseDeviceLocked();
    void ShutdownLocked();

    IDantePartsHost *const m_host;
    std::string m_currentName;
    std::mutex m_routingDataMutex;
    std::unique_ptr<StDanteRoutingInfo> m_context;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_active{false};
    CDanteWake m_wake;
    std::list<QueuedRequest> m_requests;
    std::mutex m_requestsMutex;
    // The reading thread: it uses every member above, so it is the last one made, and
    // the owner has waited for it before any goes. Its stop is the reader's own.
    CQvzCallWorker m_thread{[this](CQvzCallWorker &) { Execute(this); },
                            [this] {
                                m_stop = true;
                                m_wake.Raise();
                            }};
};
