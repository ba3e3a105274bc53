// Dante reads of the facade: a device is found by its MAC among the browsed Dante
// devices, then asked by its Dante name.

#include "CNetworkController.h"

#include "common/QvzResult.h"

quint32 CNetworkController::GetDanteDeviceName(const unsigned char *mac, std::string *name)
{
    if (!mac || !name)
        return QVZ_ERR_PARAM;
    return m_danteController.GetDeviceName(mac, name);
}

quint32 CNetworkController::GetDanteInputFlow(const unsigned char *mac, StDanteFlowData *flows)
{
    if (!mac || !flows)
        return QVZ_ERR_PARAM;
    std::string name;
    if (const quint32 rc = m_danteController.GetDeviceName(mac, &name))
        return rc; // not browsed: the getter is not asked
    return m_danteController.GetInputFlow(name, flows);
}

quint32 CNetworkController::GetDanteOutputFlow(const unsigned char *mac, StDanteFlowData *flows)
{
    if (!mac || !flows)
        return QVZ_ERR_PARAM;
    std::string name;
    if (const quint32 rc = m_danteController.GetDeviceName(mac, &name))
        return rc; // not browsed: the getter is not asked
    return m_danteController.GetOutputFlow(name, flows);
}

quint32 CNetworkController::GetDanteSampleRate(const unsigned char *mac, quint32 *rate)
{
    if (!mac || !rate)
        return QVZ_ERR_PARAM;
    std::string name;
    if (const quint32 rc = m_danteController.GetDeviceName(mac, &name))
        return rc; // not browsed: the getter is not asked
    return m_danteController.GetSampleRate(name, rate);
}

quint32 CNetworkController::GetDanteBitDepth(const unsigned char *mac, quint32 *depth)
{
    if (!mac || !depth)
        return QVZ_ERR_PARAM;
    std::string name;
    if (const quint32 rc = m_danteController.GetDeviceName(mac, &name))
        return rc; // not browsed: the getter is not asked
    return m_danteController.GetBitDepth(name, depth);
}

quint32 CNetworkController::GetDanteLatency(const unsigned char *mac, quint32 *latency)
{
    if (!mac || !latency)
        return QVZ_ERR_PARAM;
    std::string name;
    if (const quint32 rc = m_danteController.GetDeviceName(mac, &name))
        return rc; // not browsed: the getter is not asked
    return m_danteController.GetLatency(name, latency);
}

quint32 CNetworkController::GetDantePortStatus(const unsigned char *mac, StDantePortStatus *status, bool clearErrors)
{
    if (!mac || !status)
        return QVZ_ERR_PARAM;
    std::string name;
    if (const quint32 rc = m_danteController.GetDeviceName(mac, &name))
        return rc; // not browsed: the getter is not asked
    return m_danteController.GetPortStatus(name, status, clearErrors);
}

quint32 CNetworkController::GetDanteIfStatus(const unsigned char *mac, StDanteIfStatus *status)
{
    if (!mac || !status)
        return QVZ_ERR_PARAM;
    std::string name;
    if (const quint32 rc = m_danteController.GetDeviceName(mac, &name))
        return rc; // not browsed: the getter is not asked
    return m_danteController.GetIfStatus(name, status, mac);
}

quint32 CNetworkController::GetDanteClockStatus(const unsigned char *mac, bool *mute, bool *locked,
                                                QList<QString> *portStates)
{
    if (!mac || !mute || !locked)
        return QVZ_ERR_PARAM;
    std::string name;
    if (const quint32 rc = m_danteController.GetDeviceName(mac, &name))
        return rc; // not browsed: the getter is not asked
    return m_danteController.GetClockStatus(name, mute, locked, portStates);
}

quint32 CNetworkController::GetDanteManufacturerName(const unsigned char *mac, std::string *manufacturer,
                                                     std::string *product)
{
    if (!mac || !manufacturer || !product)
        return QVZ_ERR_PARAM;
    std::string name;
    if (const quint32 rc = m_danteController.GetDeviceName(mac, &name))
        return rc; // not browsed: the getter is not asked
    return m_danteController.GetManufacturerName(name, manufacturer, product);
}

quint32 CNetworkController::GetDantePullUpDown(const unsigned char *mac, quint32 *pull)
{
    if (!mac || !pull)
        return QVZ_ERR_PARAM;
    std::string name;
    if (const quint32 rc = m_danteController.GetDeviceName(mac, &name))
        return rc; // not browsed: the getter is not asked
    return m_danteController.GetPullUpDown(name, pull);
}

bool CNetworkController::IsDanteAlive(const unsigned char *mac)
{
    return m_danteController.IsAlive(mac);
}
