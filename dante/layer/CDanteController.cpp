#include "CDanteController.h"

#include "common/QvzResult.h"

// Questions are refused before their arguments are looked at: the switch is tested first.

CDanteController::CDanteController() = default;

CDanteController::~CDanteController()
{
    // ---- Device browser, routing reader, subscription client ----
    // The browser hands work to the client and the routing reader asks the browser:
    // each is ended before the part it uses goes.
    m_danteBrowse.Reset();
    m_danteRouting.Reset();
    m_danteClient.Reset();
}

quint32 CDanteController::Initialize()
{
    return QVZ_SUCCESS;
}

quint32 CDanteController::Start()
{
    // ---- Device browser, routing reader, subscription client ----
    m_danteBrowse.Start();
    m_danteRouting.Start();
    m_danteClient.Start();
    return QVZ_SUCCESS;
}

quint32 CDanteController::Terminate()
{
    // ---- Device browser, routing reader, subscription client ----
    m_danteClient.Terminate();
    m_danteRouting.Terminate();
    m_danteBrowse.Terminate();
    return QVZ_SUCCESS;
}

quint32 CDanteController::Reset()
{
    // ---- Device browser, routing reader, subscription client ----
    if (!m_partsHost.IsEnableDante())
        return QVZ_SUCCESS;
    m_danteClient.Reset();
    m_danteRouting.Reset();
    m_danteBrowse.Reset();
    m_danteBrowse.InitData();
    m_danteRouting.InitData();
    m_danteClient.InitData();
    return QVZ_SUCCESS;
}

bool CDanteController::IsActive()
{
    // ---- Device browser, routing reader, subscription client ----
    return m_danteBrowse.IsActive();
}

quint32 CDanteController::SetUseIfIndexNum(int index)
{
    // Kept even with Dante off: the browser takes it when its thread next starts.
    return m_danteBrowse.SetUseIfIndexNum(index);
}

quint32 CDanteController::GetDeviceName(const unsigned char *mac, std::string *name)
{
    // ---- Device browser, routing reader, subscription client ----
    if (!m_partsHost.IsEnableDante())
        return QVZ_ERR_GENERAL;
    if (!mac || !name)
        return QVZ_ERR_PARAM;
    return m_danteBrowse.GetDeviceName(mac, name);
}

quint32 CDanteController::GetInputFlow(const std::string &name, StDanteFlowData *flows)
{
    // ---- Device browser, routing reader, subscription client ----
    if (!m_partsHost.IsEnableDante())
        return QVZ_ERR_GENERAL;
    if (!flows)
        return QVZ_ERR_PARAM;
    return m_danteRouting.GetInputFlow(name, flows->maxFlows, flows->flowsInUse, flows->multicastFlows,
                                       flows->unicastFlows);
}

quint32 CDanteController::GetOutputFlow(const std::string &name, StDanteFlowData *flows)
{
    // ---- Device browser, routing reader, subscription client ----
    if (!m_partsHost.IsEnableDante())
        return QVZ_ERR_GENERAL;
    if (!flows)
        return QVZ_ERR_PARAM;
    return m_danteRouting.GetOutputFlow(name, flows->maxFlows, flows->flowsInUse, flows->multicastFlows,
                                        flows->unicastFlows);
}

quint32 CDanteController::GetSampleRate(const std::string &, quint32 *)
{
    return QVZ_ERR_GENERAL;
}

quint32 CDanteController::GetBitDepth(const std::string &, quint32 *)
{
    return QVZ_ERR_GENERAL;
}

quint32 CDanteController::GetLatency(const std::string &name, quint32 *latency)
{
    // ---- Device browser, routing reader, subscription client ----
    if (!m_partsHost.IsEnableDante())
        return QVZ_ERR_GENERAL;
    if (!latency)
        return QVZ_ERR_PARAM;
    unsigned value = 0;
    const quint32 result = m_danteRouting.GetLatency(name, value);
    if (result == QVZ_SUCCESS)
        *latency = value;
    return result;
}

quint32 CDanteController::GetPortStatus(const std::string &, StDantePortStatus *, bool)
{
    return QVZ_ERR_GENERAL;
}

quint32 CDanteController::GetIfStatus(const std::string &, StDanteIfStatus *, const unsigned char *)
{
    return QVZ_ERR_GENERAL;
}

quint32 CDanteController::GetClockStatus(const std::string &, bool *, bool *, QList<QString> *)
{
    return QVZ_ERR_GENERAL;
}

quint32 CDanteController::GetManufacturerName(const std::string &, std::string *, std::string *)
{
    return QVZ_ERR_GENERAL;
}

quint32 CDanteController::GetPullUpDown(const std::string &, quint32 *)
{
    return QVZ_ERR_GENERAL;
}

bool CDanteController::IsAlive(const unsigned char *mac)
{
    // ---- Device browser, routing reader, subscription client ----
    return m_partsHost.IsEnableDante() && m_danteBrowse.IsAlive(mac);
}

// ---- Device browser, routing reader, subscription client ----

CDanteBrowse *CDanteController::GetDanteBrowse()
{
    return m_partsHost.IsEnableDante() ? &m_danteBrowse : nullptr;
}

CDanteRouting *CDanteController::GetDanteRouting()
{
    return m_partsHost.IsEnableDante() ? &m_danteRouting : nullptr;
}

CDanteClient *CDanteController::GetDanteClient()
{
    return m_partsHost.IsEnableDante() ? &m_danteClient : nullptr;
}

void CDanteController::SetPartsSeams(std::function<bool()> isEnableDante,
                                     std::function<void(const StEventData &)> setEventData,
                                     std::function<void()> requestClockStatus)
{
    m_partsHost.m_isEnableDante = std::move(isEnableDante);
    m_partsHost.m_setEventData = std::move(setEventData);
    m_partsHost.m_requestClockStatus = std::move(requestClockStatus);
}

void CDanteController::CPartsHost::SetEventData(const StEventData &event)
{
    if (m_setEventData)
        m_setEventData(event);
}

void CDanteController::CPartsHost::RequestDanteClockStatus()
{
    if (m_requestClockStatus)
        m_requestClockStatus();
}

// The ConMon control requests belong to the control-request part; without it no
// device's addresses or capabilities can be learned.
quint32 CDanteController::CPartsHost::GetMacAddr(const std::string &, std::vector<DanteMacAddress> *)
{
    return QVZ_ERR_GENERAL;
}

quint32 CDanteController::CPartsHost::GetVersionsStatus(const std::string &, quint32 *)
{
    return QVZ_ERR_GENERAL;
}
