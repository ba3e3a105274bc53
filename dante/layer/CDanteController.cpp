#include "CDanteController.h"

#include "common/QvzResult.h"

// Every body below is what the Dante layer does while its features are off; the
// real Dante layer replaces these bodies. Questions are refused before their
// arguments are looked at, as the real controller tests its switch first.

CDanteController::CDanteController() = default;

CDanteController::~CDanteController() = default;

quint32 CDanteController::Initialize()
{
    return QVZ_SUCCESS;
}

quint32 CDanteController::Start()
{
    return QVZ_SUCCESS;
}

quint32 CDanteController::Terminate()
{
    return QVZ_SUCCESS;
}

quint32 CDanteController::Reset()
{
    return QVZ_SUCCESS;
}

bool CDanteController::IsActive()
{
    return false;
}

quint32 CDanteController::SetUseIfIndexNum(int index)
{
    // Kept even with Dante off: the browser takes it when its thread next starts.
    m_useIfIndexNum = index;
    return QVZ_SUCCESS;
}

quint32 CDanteController::GetDeviceName(const unsigned char *, std::string *)
{
    return QVZ_ERR_GENERAL;
}

quint32 CDanteController::GetInputFlow(const std::string &, StDanteFlowData *)
{
    return QVZ_ERR_GENERAL;
}

quint32 CDanteController::GetOutputFlow(const std::string &, StDanteFlowData *)
{
    return QVZ_ERR_GENERAL;
}

quint32 CDanteController::GetSampleRate(const std::string &, quint32 *)
{
    return QVZ_ERR_GENERAL;
}

quint32 CDanteController::GetBitDepth(const std::string &, quint32 *)
{
    return QVZ_ERR_GENERAL;
}

quint32 CDanteController::GetLatency(const std::string &, quint32 *)
{
    return QVZ_ERR_GENERAL;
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

bool CDanteController::IsAlive(const unsigned char *)
{
    return false;
}
