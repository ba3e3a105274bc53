#include "CDanteController.h"

#include "IDanteEventSink.h"
#include "IDanteLayerPeers.h"
#include "common/QvzResult.h"
#include "common/QvzSeams.h"
#include "common/QvzTiming.h"

#include <chrono>
#include <thread>

namespace {

constexpr quint32 kDanteOff = 0xFFFFFFFFu;

} // namespace

CDanteController::CDanteController(const StDanteControllerSeams &seams)
    : m_seams(seams), m_listener(*this), m_audinateController(*this)
{
}

CDanteController::~CDanteController()
{
    Terminate();
    // The threads reach the other parts through here: each ends before any part goes.
    // ---- browser, routing reader, subscription client: join ----
    m_listener.StopAndJoin();
}

bool CDanteController::IsDanteOn() const
{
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
    m_listener.Start();
    // ---- browser, routing reader, subscription client: Start ----
    return QVZ_SUCCESS;
}

quint32 CDanteController::Terminate()
{
    if (!IsDanteOn())
        return QVZ_SUCCESS;
    m_audinateController.Terminate();
    // ---- subscription client, routing reader, browser: Terminate ----
    m_listener.Terminate();
    return QVZ_SUCCESS;
}

quint32 CDanteController::Reset()
{
    if (!IsDanteOn())
        return QVZ_SUCCESS;
    // One bound for the whole Reset: the GUI thread waits here.
    const auto start = std::chrono::steady_clock::now();
    const auto bound = std::chrono::milliseconds(QvzTiming::Ms(QvzTiming::DanteResetWait));
    m_audinateController.Reset();
    // ---- subscription client, routing reader, browser: Reset ----
    m_listener.Reset();
    // The parts' own Resets have normally ended their threads already.
    while (IsDanteOn() && IsActive() && std::chrono::steady_clock::now() - start < bound)
        std::this_thread::sleep_for(std::chrono::milliseconds(QvzTiming::Ms(QvzTiming::DanteRequestStep)));
    m_audinateController.InitData();
    m_listener.InitData();
    // ---- browser, routing reader, subscription client: InitData ----
    return QVZ_SUCCESS;
}

bool CDanteController::IsActive()
{
    if (!IsDanteOn())
        return false;
    // ---- browser: IsActive ----
    return m_listener.IsActive();
}

quint32 CDanteController::SetUseIfIndexNum(int index)
{
    // Kept even with Dante off: the browser takes it when its thread next starts.
    m_useIfIndexNum = index;
    return QVZ_SUCCESS;
}

// ---- The parts ----

CDanteAudinateListener *CDanteController::GetAudinateDanteListener()
{
    return IsDanteOn() ? &m_listener : nullptr;
}

CDanteAudinateController *CDanteController::GetAudinateDanteController()
{
    return IsDanteOn() ? &m_audinateController : nullptr;
}

IDanteDeviceList *CDanteController::GetDeviceList()
{
    return IsDanteOn() ? m_seams.deviceList : nullptr;
}

IDanteRoutingRequests *CDanteController::GetRoutingRequests()
{
    return IsDanteOn() ? m_seams.routingRequests : nullptr;
}

IDanteEventSink *CDanteController::GetEventSink()
{
    return IsDanteOn() ? m_seams.events : nullptr;
}

IQvzNetworkManager *CDanteController::GetNetworkManager()
{
    return IsDanteOn() ? m_seams.networkManager : nullptr;
}

// ---- Questions ----

quint32 CDanteController::GetDeviceName(const unsigned char *mac, std::string *name)
{
    if (!IsDanteOn())
        return kDanteOff;
    if (!mac || !name)
        return QVZ_ERR_PARAM;
    // ---- browser: GetDeviceName by MAC ----
    return kDanteOff;
}

quint32 CDanteController::GetInputFlow(const std::string &, StDanteFlowData *)
{
    if (!IsDanteOn())
        return kDanteOff;
    // ---- routing reader: GetInputFlow ----
    return kDanteOff;
}

quint32 CDanteController::GetOutputFlow(const std::string &, StDanteFlowData *)
{
    if (!IsDanteOn())
        return kDanteOff;
    // ---- routing reader: GetOutputFlow ----
    return kDanteOff;
}

quint32 CDanteController::GetLatency(const std::string &, quint32 *)
{
    if (!IsDanteOn())
        return kDanteOff;
    // ---- routing reader: GetLatency ----
    return kDanteOff;
}

bool CDanteController::IsAlive(const unsigned char *)
{
    if (!IsDanteOn())
        return false;
    // ---- browser: IsAlive ----
    return false;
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
    StDantePortStatus read;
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
    const quint32 result = m_audinateController.GetIfStatus(name, redundancy, primarySpeed, primaryStatus,
                                                            secondarySpeed, secondaryStatus, connectPort, mac);
    if (result != QVZ_SUCCESS)
        return result;
    status->redundancy = redundancy;
    status->primaryLinkSpeed = primarySpeed;
    status->primaryLinkStatus = primaryStatus;
    status->secondaryLinkSpeed = secondarySpeed;
    status->secondaryLinkStatus = secondaryStatus;
    status->connectPort = connectPort ? DANTE_CONNECT_PORT_SECONDARY : DANTE_CONNECT_PORT_PRIMARY;
    return QVZ_SUCCESS;
}

quint32 CDanteController::GetClockStatus(const std::string &name, bool *mute, bool *locked, QList<QString> *portStates)
{
    if (!IsDanteOn())
        return kDanteOff;
    if (!mute || !locked)
        return QVZ_ERR_PARAM;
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
    return m_audinateController.GetPullUpDown(name, *pull);
}
