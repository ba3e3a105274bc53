/*
 * Owns the Dante threads and helpers, starts and stops them together, and passes questions about a
 * device to the part that can answer. Reset asks the parts to stop, waits for them within one
 * shared bound and marks those still ending as late; the next Start finishes them or leaves them
 * to the late starter, a thread that starts each one once it has ended. That thread works on the
 * same parts and late flags, so Start, Terminate, Reset and the destructor end it first. With the
 * Dante switch off, starting and stopping do nothing and still succeed, while questions return an
 * error code.
 */
#include "CDanteController.h"

#include "common/QvzWindowWait.h"
#include "IDanteEventSink.h"
#include "IDanteLayerPeers.h"
#include "common/QvzResult.h"
#include "common/QvzSeams.h"
#include "common/QvzTiming.h"

#include <chrono>
#include <cstring>
#include <thread>

namespace {

// The answer to a question while Dante is off. It differs from QVZ_ERR_PARAM, so a caller can tell
// the switch from a bad argument.
constexpr quint32 kDanteOff = 0xFFFFFFFFu;

} // namespace

CDanteController::CDanteController(const StDanteControllerSeams &seams)
    : m_seams(seams), m_listener(*this), m_audinateController(*this)
{
}

CDanteController::~CDanteController()
{
    // Called directly, because Terminate returns before its own call when the switch is off. A
    // late starter still running could start a part again behind the resets below.
    StopLateStarter();
    Terminate();
    // The threads reach the other parts through here: each ends before any part goes.
    // The browser hands work to the client and the routing reader asks the browser.
    m_danteBrowse.Reset();
    m_danteRouting.Reset();
    m_danteClient.Reset();
    m_listener.StopAndJoin();
}

bool CDanteController::IsDanteOn() const
{
    // Without a settings object Dante counts as off.
    return m_seams.settings && m_seams.settings->IsEnableDante();
}

quint32 CDanteController::Initialize()
{
    return QVZ_SUCCESS;
}

quint32 CDanteController::Start()
{
    if (!IsDanteOn())
        return QVZ_SUCCESS;
    // Must come before FinishLateResets, or two threads would join and clear the same parts at
    // once.
    StopLateStarter();
    FinishLateResets();
    // A part still ending would take this Start as a second one and stay down: it is
    // started by the late starter once it has ended.
    if (!m_lateListener)
        m_listener.Start();
    if (!m_lateBrowse)
        m_danteBrowse.Start();
    if (!m_lateRouting)
        m_danteRouting.Start();
    if (!m_lateClient)
        m_danteClient.Start();
    // If only the routing reader is still ending after a Reset, the other three have been started
    // above and the late starter polls for that one alone.
    if (AnyLate())
        m_lateStarter.Restart();
    return QVZ_SUCCESS;
}

void CDanteController::RunLateStarter(CQvzCallWorker &worker)
{
    while (!worker.IsStopRequested() && IsDanteOn()) {
        // The flags are noted before FinishLateResets clears any. A part that was late and no
        // longer is has just ended and is started; one that Start already started reads false here
        // and is not started twice.
        const bool listener = m_lateListener, browse = m_lateBrowse, routing = m_lateRouting, client = m_lateClient;
        FinishLateResets();
        if (listener && !m_lateListener)
            m_listener.Start();
        if (browse && !m_lateBrowse)
            m_danteBrowse.Start();
        if (routing && !m_lateRouting)
            m_danteRouting.Start();
        if (client && !m_lateClient)
            m_danteClient.Start();
        // With nothing late the thread has no more work and ends; the next Start restarts it if
        // needed.
        if (!AnyLate())
            return;
        // A stop ends the pause at once.
        worker.SleepFor(QvzTiming::Ms(QvzTiming::DanteRequestStep), CQvzWorkerThread::StopOnly);
    }
}

void CDanteController::StopLateStarter()
{
    // It starts parts of this controller: it has ended before the caller goes on.
    m_lateStarter.StopRequest();
    QvzWindowWait::Note("Dante Controller thread");
    // The late flags stay as they are, so a part that had not ended yet is still known as late to
    // the next FinishLateResets.
    m_lateStarter.wait();
}

quint32 CDanteController::Terminate()
{
    if (!IsDanteOn())
        return QVZ_SUCCESS;
    // First, so that no part is started again after it has been asked to stop. The subscription
    // client is only asked here; its join comes with Reset or the destructor.
    StopLateStarter();
    m_audinateController.Terminate();
    m_danteClient.Terminate();
    m_danteRouting.Terminate();
    m_danteBrowse.Terminate();
    m_listener.Terminate();
    return QVZ_SUCCESS;
}

quint32 CDanteController::Reset()
{
    if (!IsDanteOn())
        return QVZ_SUCCESS;
    // One bound for the whole Reset: its caller (the facade's Dante worker) waits here.
    // Every thread is asked to stop first, so they all end side by side within it.
    const auto start = std::chrono::steady_clock::now();
    // Measured from before the stop requests on the steady clock, so the time spent in the calls
    // below counts against the bound too.
    const auto bound = std::chrono::milliseconds(QvzTiming::Ms(QvzTiming::DanteResetWait));
    StopLateStarter();
    m_audinateController.Reset();
    m_danteClient.Terminate();
    m_danteRouting.Terminate();
    m_danteBrowse.Terminate();
    m_listener.Reset();
    QvzWindowWait::Note("Dante parts at reset", static_cast<qint64>(std::chrono::duration_cast<std::chrono::milliseconds>(bound).count()));
    // Leaves as soon as the last part has ended or Dante is switched off, and otherwise runs over
    // the bound by about one step at most. PartsActive leaves out the listener, so its thread is
    // asked for separately.
    while (IsDanteOn() && (PartsActive() || m_listener.IsRunning()) && std::chrono::steady_clock::now() - start < bound)
        std::this_thread::sleep_for(std::chrono::milliseconds(QvzTiming::Ms(QvzTiming::DanteRequestStep)));
    // A part whose thread has left its loop is joined at once; one still ending is
    // finished by the next Start rather than joined here.
    m_lateClient = m_lateRouting = m_lateBrowse = m_lateListener = true;
    // All four were marked late just above; this clears the mark of each one that has ended, so
    // what stays marked is what is still ending.
    FinishLateResets();
    m_audinateController.InitData();
    return QVZ_SUCCESS;
}

void CDanteController::FinishLateResets()
{
    // Reset joins the thread, which is short once the part is no longer active. InitData comes
    // after the join because it lowers the stop flag, and a thread still running could then miss
    // its stop.
    if (m_lateClient && !m_danteClient.IsActive()) {
        m_danteClient.Reset();
        m_danteClient.InitData();
        m_lateClient = false;
    }
    if (m_lateRouting && !m_danteRouting.IsActive()) {
        m_danteRouting.Reset();
        m_danteRouting.InitData();
        m_lateRouting = false;
    }
    // Each part is handled on its own, so one that is slow to end does not hold back the others.
    if (m_lateBrowse && !m_danteBrowse.IsActive()) {
        m_danteBrowse.Reset();
        m_danteBrowse.InitData();
        m_lateBrowse = false;
    }
    // The listener joins an ended thread at its next Start; its stop flag is cleared
    // only once that thread has gone.
    if (m_lateListener && !m_listener.IsRunning()) {
        m_listener.InitData();
        m_lateListener = false;
    }
}

bool CDanteController::PartsActive()
{
    // The listener is not among these: Reset asks whether its thread runs, since its active flag
    // does not cover the whole life of the thread.
    return m_danteBrowse.IsActive() || m_danteRouting.IsActive() || m_danteClient.IsActive();
}

bool CDanteController::IsActive()
{
    // False as soon as the switch goes off, even with threads still ending. The routing reader and
    // the subscription client do not count in the answer below either.
    if (!IsDanteOn())
        return false;
    // The listener's active flag is raised only once its client is set up and lowered
    // before its thread returns: the thread itself counts, or a listener still setting
    // up (or ending) would pass for an ended one in the facade's end test.
    return m_danteBrowse.IsActive() || m_listener.IsActive() || m_listener.IsRunning();
}

quint32 CDanteController::SetUseIfIndexNum(int index)
{
    // Kept even with Dante off: the browser takes it when its thread next starts.
    return m_danteBrowse.SetUseIfIndexNum(index);
}

// ---- The parts ----

CDanteAudinateListener *CDanteController::GetAudinateDanteListener()
{
    // Points to a member, so it stays the controller's and is gone with it. It is null while Dante
    // is off; the same holds for the other parts handed out below.
    return IsDanteOn() ? &m_listener : nullptr;
}

CDanteAudinateController *CDanteController::GetAudinateDanteController()
{
    return IsDanteOn() ? &m_audinateController : nullptr;
}

IDanteDeviceList *CDanteController::GetDeviceList()
{
    if (!IsDanteOn())
        return nullptr;
    // A device list given through the seams takes the place of the controller's own browser, but
    // the browser is still started and stopped as usual.
    return m_seams.deviceList ? m_seams.deviceList : &m_danteBrowse;
}

IDanteRoutingRequests *CDanteController::GetRoutingRequests()
{
    if (!IsDanteOn())
        return nullptr;
    // The same choice as for the device list: the given object first, the own routing reader
    // otherwise.
    return m_seams.routingRequests ? m_seams.routingRequests : &m_danteRouting;
}

IDanteEventSink *CDanteController::GetEventSink()
{
    // Can be null with Dante on as well, when no sink was given; callers have to test it.
    return IsDanteOn() ? m_seams.events : nullptr;
}

IQvzNetworkManager *CDanteController::GetNetworkManager()
{
    return IsDanteOn() ? m_seams.networkManager : nullptr;
}

CDanteBrowse *CDanteController::GetDanteBrowse()
{
    return IsDanteOn() ? &m_danteBrowse : nullptr;
}

CDanteRouting *CDanteController::GetDanteRouting()
{
    return IsDanteOn() ? &m_danteRouting : nullptr;
}

CDanteClient *CDanteController::GetDanteClient()
{
    return IsDanteOn() ? &m_danteClient : nullptr;
}

// ---- What the browser, the routing reader and the subscription client ask ----

void CDanteController::CPartsHost::SetEventData(const StEventData &event)
{
    // Without a sink the event is dropped silently.
    if (IDanteEventSink *sink = m_owner.GetEventSink())
        sink->SetEventData(event);
}

void CDanteController::CPartsHost::RequestDanteClockStatus()
{
    // The pointer is fetched anew for each request, so switching Dante off takes effect at once.
    if (IQvzNetworkManager *manager = m_owner.GetNetworkManager())
        manager->GetDanteClockStatusRequest();
}

quint32 CDanteController::CPartsHost::GetMacAddr(const std::string &name, std::vector<DanteMacAddress> *macs)
{
    if (!m_owner.IsDanteOn())
        return kDanteOff;
    if (!macs)
        return QVZ_ERR_PARAM;
    // The list is filled with heap entries that belong to this function from then on.
    QList<StMacAddrData *> list;
    const quint32 result = m_owner.m_audinateController.GetMacAddr(name, &list);
    // Cleared on a failure too, so the caller does not take old addresses for new ones. The two
    // early returns above leave the vector as it was.
    macs->clear();
    for (StMacAddrData *entry : list) {
        if (result == QVZ_SUCCESS) {
            DanteMacAddress mac;
            // The length is that of the target array, so entry->mac has to hold at least that many
            // bytes.
            memcpy(mac.data(), entry->mac, mac.size());
            macs->push_back(mac);
        }
        // Outside the success test: entries delivered along with an error are freed as well.
        delete entry;
    }
    return result;
}

quint32 CDanteController::CPartsHost::GetVersionsStatus(const std::string &name, quint32 *capabilities)
{
    if (!m_owner.IsDanteOn())
        return kDanteOff;
    if (!capabilities)
        return QVZ_ERR_PARAM;
    return m_owner.m_audinateController.GetVersionsStatus(name, *capabilities);
}

// ---- Questions ----

quint32 CDanteController::GetDeviceName(const unsigned char *mac, std::string *name)
{
    if (!IsDanteOn())
        return kDanteOff;
    // The switch is tested before the arguments, here and in the questions below: a null pointer
    // with Dante off gives kDanteOff, not QVZ_ERR_PARAM.
    if (!mac || !name)
        return QVZ_ERR_PARAM;
    return m_danteBrowse.GetDeviceName(mac, name);
}

quint32 CDanteController::GetInputFlow(const std::string &name, StDanteFlowData *flows)
{
    if (!IsDanteOn())
        return kDanteOff;
    if (!flows)
        return QVZ_ERR_PARAM;
    // The counts go straight into the caller's structure with no local copy between, so they are
    // to be used only when the call succeeds.
    return m_danteRouting.GetInputFlow(name, flows->maxFlows, flows->flowsInUse, flows->multicastFlows,
                                       flows->unicastFlows);
}

quint32 CDanteController::GetOutputFlow(const std::string &name, StDanteFlowData *flows)
{
    if (!IsDanteOn())
        return kDanteOff;
    if (!flows)
        return QVZ_ERR_PARAM;
    return m_danteRouting.GetOutputFlow(name, flows->maxFlows, flows->flowsInUse, flows->multicastFlows,
                                        flows->unicastFlows);
}

quint32 CDanteController::GetLatency(const std::string &name, quint32 *latency)
{
    if (!IsDanteOn())
        return kDanteOff;
    if (!latency)
        return QVZ_ERR_PARAM;
    // Read into a local first: on a failure the caller's latency keeps its former value.
    unsigned value = 0;
    const quint32 result = m_danteRouting.GetLatency(name, value);
    if (result == QVZ_SUCCESS)
        *latency = value;
    return result;
}

bool CDanteController::IsAlive(const unsigned char *mac)
{
    // The address is handed on without a null test of its own, unlike in GetDeviceName; with Dante
    // off it is not looked at.
    return IsDanteOn() && m_danteBrowse.IsAlive(mac);
}
quint32 CDanteController::GetSampleRate(const std::string &name, quint32 *rate)
{
    if (!IsDanteOn())
        return kDanteOff;
    if (!rate)
        return QVZ_ERR_PARAM;
    return m_audinateController.GetSampleRate(name, *rate);
}

quint32 CDanteController::GetBitDepth(const std::string &name, quint32 *depth)
{
    if (!IsDanteOn())
        return kDanteOff;
    if (!depth)
        return QVZ_ERR_PARAM;
    return m_audinateController.GetBitDepth(name, *depth);
}

quint32 CDanteController::GetPortStatus(const std::string &name, StDantePortStatus *status, bool clearErrors)
{
    if (!IsDanteOn())
        return kDanteOff;
    if (!status)
        return QVZ_ERR_PARAM;
    // Collects all the values before any reaches the caller, so *status is either replaced as a
    // whole or left untouched.
    StDantePortStatus read;
    // The order is transmit before receive and load before errors, first for the primary port and
    // then for the secondary. It has to match the called method, as a swapped pair could still
    // compile.
    const quint32 result = m_audinateController.GetPortStatus(
        name, read.primaryTxUtilization, read.primaryTxErrors, read.primaryRxUtilization, read.primaryRxErrors,
        read.secondaryTxUtilization, read.secondaryTxErrors, read.secondaryRxUtilization, read.secondaryRxErrors,
        clearErrors);
    if (result == QVZ_SUCCESS)
        *status = read;
    return result;
}

quint32 CDanteController::GetIfStatus(const std::string &name, StDanteIfStatus *status, const unsigned char *mac)
{
    if (!IsDanteOn())
        return kDanteOff;
    if (!status)
        return QVZ_ERR_PARAM;
    quint32 redundancy = 0, primarySpeed = 0, primaryStatus = 0, secondarySpeed = 0, secondaryStatus = 0,
            connectPort = 0;
    // The address is passed on unchecked, null included; only the status pointer is required here.
    const quint32 result = m_audinateController.GetIfStatus(name, redundancy, primarySpeed, primaryStatus,
                                                            secondarySpeed, secondaryStatus, connectPort, mac);
    // Leaves *status untouched, so fields from an earlier call survive a failed one.
    if (result != QVZ_SUCCESS)
        return result;
    status->redundancy = redundancy;
    status->primaryLinkSpeed = primarySpeed;
    status->primaryLinkStatus = primaryStatus;
    status->secondaryLinkSpeed = secondarySpeed;
    status->secondaryLinkStatus = secondaryStatus;
    // Every value but 0 counts as the secondary port: 0 gives primary, 1 and 2 both give
    // secondary.
    status->connectPort = connectPort ? DANTE_CONNECT_PORT_SECONDARY : DANTE_CONNECT_PORT_PRIMARY;
    return QVZ_SUCCESS;
}

quint32 CDanteController::GetClockStatus(const std::string &name, bool *mute, bool *locked, QList<QString> *portStates)
{
    if (!IsDanteOn())
        return kDanteOff;
    // The list of port states is optional: a caller interested only in mute and lock may pass null
    // for it.
    if (!mute || !locked)
        return QVZ_ERR_PARAM;
    // Only the list goes through a local and is replaced on success alone; mute and locked are
    // handed directly to the call.
    QList<QString> states;
    const quint32 result = m_audinateController.GetClockStatus(name, *mute, *locked, states);
    if (result == QVZ_SUCCESS && portStates)
        *portStates = states;
    return result;
}

quint32 CDanteController::GetManufacturerName(const std::string &name, std::string *manufacturer, std::string *product)
{
    if (!IsDanteOn())
        return kDanteOff;
    // Both strings are required, even if the caller wants just one of them.
    if (!manufacturer || !product)
        return QVZ_ERR_PARAM;
    return m_audinateController.GetManufacturerName(name, *manufacturer, *product);
}

quint32 CDanteController::GetPullUpDown(const std::string &name, quint32 *pull)
{
    if (!IsDanteOn())
        return kDanteOff;
    if (!pull)
        return QVZ_ERR_PARAM;
    // Written directly through the caller's pointer, as with the sample rate and the bit depth, so
    // the returned code has to be checked before the value is used.
    return m_audinateController.GetPullUpDown(name, *pull);
}
