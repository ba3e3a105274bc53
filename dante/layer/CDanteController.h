#pragma once
// The program's Dante layer as the device-access facade holds it: the one entry point,
// owning the parts of the layer, starting, resetting and stopping them and answering
// the questions the rest of the program asks about one Dante device by handing each to
// the part that knows the answer.
//
// Every operation first asks the Dante switch (IQvzSettings::IsEnableDante, read
// afresh at each call; off without settings): with Dante off, life-cycle operations do
// nothing and give 0, questions give -1, nothing is alive, the part accessors give
// null, and no part talks to the local Dante software. The parts reach each other and
// what lies above the layer (the event sink, the network model) only through here.
//
// The parts. Four run a thread each over a library object of their own: the status
// listener CDanteAudinateListener (a ConMon client whose status messages the
// handlers in DanteStatusHandlers validate against their received length before a
// field is read, and turn into Dante events or into the answer a waiting control
// request takes), the device browser CDanteBrowse (db_browse over the DNS-SD seam;
// a browse whose daemon is missing or gone starts again after a pause), the routing
// reader CDanteRouting (a dr_devices registry; each read opens the device afresh and
// ends when it goes quiet, or at the timing table's limit) and the subscription
// client CDanteClient (subscribes each detected device to its keepalive channel; a
// ConMon server missing or gone is connected again after a pause, its queue holding
// each device once and at most kMaxQueuedRequests). The control requests
// CDanteAudinateController have no thread: each runs on its caller's, one at a time.
// The status side sees the browser and the routing reader as IDanteDeviceList and
// IDanteRoutingRequests (IDanteLayerPeers.h); the browser, routing reader and client
// see the rest through IDantePartsHost, which this class answers and tests script. A
// stop wakes their waits at once through a descriptor of their own (DanteWake.h).
// The life cycle (Start, Reset, Terminate) runs on one thread at a time, never the
// window's: the facade's Dante worker. Reset asks every thread to stop and waits for
// them under one bound (DanteResetWait); a part still ending then is restarted, once
// its thread has gone, by a small starter thread that the next Start leaves behind.

#include <QList>
#include <QString>
#include <QtGlobal>

#include <atomic>
#include <string>
#include <thread>

#include "catalog/CDanteInfo.h"
#include "CDanteAudinateController.h"
#include "CDanteAudinateListener.h"
#include "CDanteBrowse.h"
#include "CDanteClient.h"
#include "CDanteRouting.h"
#include "common/QvzWorkerCall.h"

class IDanteDeviceList;
class IDanteEventSink;
class IDanteRoutingRequests;
class IQvzNetworkManager;
class IQvzSettings;

// The flows of one direction of a Dante device.
struct StDanteFlowData {
    quint32 maxFlows = 0;
    quint32 flowsInUse = 0;
    quint32 multicastFlows = 0;
    quint32 unicastFlows = 0;
};

// Interface statistics of a Dante device, primary interface first.
struct StDantePortStatus {
    quint32 primaryTxUtilization = 0;
    quint32 primaryTxErrors = 0;
    quint32 primaryRxUtilization = 0;
    quint32 primaryRxErrors = 0;
    quint32 secondaryTxUtilization = 0;
    quint32 secondaryTxErrors = 0;
    quint32 secondaryRxUtilization = 0;
    quint32 secondaryRxErrors = 0;
};

// Interface status of a Dante device. Link status: 1 up, 2 down, 0 no secondary.
struct StDanteIfStatus {
    quint32 redundancy = 0;
    quint32 primaryLinkSpeed = 0;
    quint32 primaryLinkStatus = 0;
    quint32 secondaryLinkSpeed = 0;
    quint32 secondaryLinkStatus = 0;
    DanteConnectPort connectPort = DANTE_CONNECT_PORT_PRIMARY;
};

// What the layer is handed by the facade that holds it.
struct StDanteControllerSeams {
    IQvzSettings *settings = nullptr;             // the Dante switch; Dante is off without it
    IDanteEventSink *events = nullptr;            // the facade's event queue
    IQvzNetworkManager *networkManager = nullptr; // clock-poll requests of the browser
    // Tests stand in for the browser's device list and the routing reader's queue;
    // without them the layer's own browser and routing reader answer.
    IDanteDeviceList *deviceList = nullptr;
    IDanteRoutingRequests *routingRequests = nullptr;
    // The local ConMon server's port; 0 keeps the library's (8900).
    quint16 conmonServerPort = 0;
};

class CDanteController
{
public:
    explicit CDanteController(const StDanteControllerSeams &seams = StDanteControllerSeams());
    ~CDanteController();

    CDanteController(const CDanteController &) = delete;
    CDanteController &operator=(const CDanteController &) = delete;

    // Life cycle; each gives 0. Reset ends the threads (waiting at most about a
    // second on the calling thread) and prepares the parts for the next Start.
    quint32 Initialize();
    quint32 Start();
    quint32 Terminate();
    quint32 Reset();
    // True while the browser or the listener thread still runs; never with Dante off.
    bool IsActive();
    // The network interface number used for Dante discovery; 0.
    quint32 SetUseIfIndexNum(int index);

    // The Dante switch, read afresh.
    bool IsDanteOn() const;

    // ---- What the parts reach through their owner; null with Dante off ----
    CDanteAudinateListener *GetAudinateDanteListener();
    CDanteAudinateController *GetAudinateDanteController();
    IDanteDeviceList *GetDeviceList();
    IDanteRoutingRequests *GetRoutingRequests();
    IDanteEventSink *GetEventSink();
    IQvzNetworkManager *GetNetworkManager();
    quint16 ConmonServerPort() const { return m_seams.conmonServerPort; }

    // Questions: 0 and the value, -1 with Dante off or the device unknown,
    // 2 for a null argument, or the answering part's failure code.
    quint32 GetDeviceName(const unsigned char *mac, std::string *name);
    quint32 GetInputFlow(const std::string &name, StDanteFlowData *flows);
    quint32 GetOutputFlow(const std::string &name, StDanteFlowData *flows);
    quint32 GetSampleRate(const std::string &name, quint32 *rate);
    quint32 GetBitDepth(const std::string &name, quint32 *depth);
    quint32 GetLatency(const std::string &name, quint32 *latency);
    quint32 GetPortStatus(const std::string &name, StDantePortStatus *status, bool clearErrors);
    quint32 GetIfStatus(const std::string &name, StDanteIfStatus *status, const unsigned char *mac);
    quint32 GetClockStatus(const std::string &name, bool *mute, bool *locked, QList<QString> *portStates);
    quint32 GetManufacturerName(const std::string &name, std::string *manufacturer, std::string *product);
    quint32 GetPullUpDown(const std::string &name, quint32 *pull);
    // Whether the Dante browser lists a live device with this MAC; false with Dante off.
    bool IsAlive(const unsigned char *mac);

    // The browser, the routing reader and the subscription client; null with Dante off.
    CDanteBrowse *GetDanteBrowse();
    CDanteRouting *GetDanteRouting();
    CDanteClient *GetDanteClient();

private:
    // What the browser, the routing reader and the subscription client ask of the rest
    // of the layer and of the program, answered from the seams and the status side.
    class CPartsHost : public IDantePartsHost
    {
    public:
        explicit CPartsHost(CDanteController &owner) : m_owner(owner) {}
        bool IsEnableDante() override { return m_owner.IsDanteOn(); }
        void SetEventData(const StEventData &event) override;
        void RequestDanteClockStatus() override;
        bool IsListenerActive() override { return m_owner.m_listener.IsActive(); }
        quint32 GetMacAddr(const std::string &name, std::vector<DanteMacAddress> *macs) override;
        quint32 GetVersionsStatus(const std::string &name, quint32 *capabilities) override;
        CDanteBrowse *GetDanteBrowse() override { return m_owner.GetDanteBrowse(); }
        CDanteClient *GetDanteClient() override { return m_owner.GetDanteClient(); }

    private:
        CDanteController &m_owner;
    };

    // Whether the browser, the routing reader or the subscription client still runs.
    bool PartsActive();
    // Ends and prepares again a part whose thread outlived the last Reset's wait.
    void FinishLateResets();
    bool AnyLate() const { return m_lateBrowse || m_lateRouting || m_lateClient || m_lateListener; }
    // Starts each part that Start found still ending, once it has ended; on a thread
    // of its own, so neither Start nor the GUI thread waits for it.
    void RunLateStarter(CQvzCallWorker &worker);
    // Stops that thread and waits until it has ended; a stop ends its pause at once.
    void StopLateStarter();

    StDanteControllerSeams m_seams;

    // The parts, built in this order and destroyed in the reverse order: the browser,
    // the routing reader and the subscription client use the status side through
    // m_partsHost, so they go first.
    CDanteAudinateListener m_listener;
    CDanteAudinateController m_audinateController;
    CPartsHost m_partsHost{*this};
    CDanteBrowse m_danteBrowse{&m_partsHost};
    CDanteRouting m_danteRouting{&m_partsHost};
    CDanteClient m_danteClient{&m_partsHost};
    // Parts whose thread was still ending when Reset stopped waiting: their own Reset
    // and InitData are left for the next Start, so the GUI thread never joins a
    // running thread.
    bool m_lateBrowse = false;
    bool m_lateRouting = false;
    bool m_lateClient = false;
    bool m_lateListener = false;
    // The late starter. While it runs, only it touches the late flags and the late
    // parts' life cycle; Start, Terminate, Reset and the destructor end it before they
    // do. It uses the parts, so it is the last member made, and it has ended before
    // any goes.
    CQvzCallWorker m_lateStarter{[this](CQvzCallWorker &worker) { RunLateStarter(worker); }};
};
