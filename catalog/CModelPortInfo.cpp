/*
 * Turns the raw traffic counters of a port into levels from 0 to 10. Each constructor starts the
 * port's own clock; SetTxRxTraffic stamps a new sample with it, has CalcTrafficVolume rate both
 * directions against the previous sample and the link speed, then keeps the new sample as the next
 * reference. The port status must therefore be up to date before a sample is passed in, as it
 * selects the speed.
 */
#include "CModelPortInfo.h"

#include <limits>

// The sample time stays 0 here, which marks that there is no reference sample yet.
CModelPortInfo::CModelPortInfo()
{
    m_monoTimer.start();
}

CModelPortInfo::CModelPortInfo(quint32 portNum, quint32 portStatus, bool loopStatus,
                               quint64 txTraffic, quint64 rxTraffic, ETrafficeVolume txVolume,
                               ETrafficeVolume rxVolume, quint32 sfpRecvPortStatus,
                               quint32 sfpSendPortStatus)
    : CModelPortInfo(portNum, portStatus, loopStatus, txTraffic, rxTraffic, txVolume, rxVolume,
                     sfpRecvPortStatus, sfpSendPortStatus, 0.0, 1, 0, 0)
{
}

CModelPortInfo::CModelPortInfo(quint32 portNum, quint32 portStatus, bool loopStatus,
                               quint64 txTraffic, quint64 rxTraffic, ETrafficeVolume txVolume,
                               ETrafficeVolume rxVolume, quint32 sfpRecvPortStatus,
                               quint32 sfpSendPortStatus, double portSupplyElectricEnergy,
                               quint32 poeStatus, quint32 poeClass)
    : CModelPortInfo(portNum, portStatus, loopStatus, txTraffic, rxTraffic, txVolume, rxVolume,
                     sfpRecvPortStatus, sfpSendPortStatus, portSupplyElectricEnergy, poeStatus,
                     poeClass, 0)
{
}

// The shorter constructors delegate to this one, with 0.0, 1 and 0 for the PoE values and 0 for
// the combo status where these are not given.
CModelPortInfo::CModelPortInfo(quint32 portNum, quint32 portStatus, bool loopStatus,
                               quint64 txTraffic, quint64 rxTraffic, ETrafficeVolume txVolume,
                               ETrafficeVolume rxVolume, quint32 sfpRecvPortStatus,
                               quint32 sfpSendPortStatus, double portSupplyElectricEnergy,
                               quint32 poeStatus, quint32 poeClass, quint32 comboStatus)
    : m_portNum(portNum),
      m_portStatus(portStatus),
      m_loopStatus(loopStatus),
      m_txTraffic(txTraffic),
      m_rxTraffic(rxTraffic),
      m_txVolume(txVolume),
      m_rxVolume(rxVolume),
      m_sfpRecvPortStatus(sfpRecvPortStatus),
      m_sfpSendPortStatus(sfpSendPortStatus),
      m_portSupplyElectricEnergy(portSupplyElectricEnergy),
      m_poeStatus(poeStatus),
      m_poeClass(poeClass),
      m_comboStatus(comboStatus)
{
    m_monoTimer.start();
    // Read right after the start, the clock normally gives 0, so the first SetTxRxTraffic still
    // only sets a reference and puts both levels to 0.
    m_recvMonoTime = static_cast<quint64>(m_monoTimer.elapsed());
}

int CModelPortInfo::SetTxRxTraffic(quint64 txTraffic, quint64 rxTraffic)
{
    const quint64 now = static_cast<quint64>(m_monoTimer.elapsed());
    if (m_recvMonoTime == 0) {
        m_txVolume = TRAFFICE_VOLUME_0;
        m_rxVolume = TRAFFICE_VOLUME_0;
    } else {
        const ETrafficeVolume tx = CalcTrafficVolume(m_recvMonoTime, now, m_txTraffic, txTraffic);
        const ETrafficeVolume rx = CalcTrafficVolume(m_recvMonoTime, now, m_rxTraffic, rxTraffic);
        // Leaving before the stores keeps the old counters and time, so the next sample measures
        // the whole span. One direction is enough to drop both, because they share a single sample
        // time.
        if (tx == TRAFFICE_VOLUME_TIME_NOT_ADVANCED || rx == TRAFFICE_VOLUME_TIME_NOT_ADVANCED)
            return 0;
        m_txVolume = tx;
        m_rxVolume = rx;
    }
    m_recvMonoTime = now;
    m_txTraffic = txTraffic;
    m_rxTraffic = rxTraffic;
    return 0;
}

ETrafficeVolume CModelPortInfo::CalcTrafficVolume(quint64 prevTime, quint64 curTime,
                                                  quint64 prevCount, quint64 curCount) const
{
    if (prevTime == 0)
        return TRAFFICE_VOLUME_0;
    // Unsigned subtraction: a counter that wrapped past its maximum counts on.
    const quint64 deltaCount = curCount - prevCount;
    if (deltaCount == 0)
        return TRAFFICE_VOLUME_0;
    const quint64 deltaTime = curTime - prevTime;
    if (deltaTime == 0)
        return TRAFFICE_VOLUME_TIME_NOT_ADVANCED;

    // A counter that restarted from 0 looks like an enormous rate; clamp it
    // instead of converting an out-of-range double.
    const double rate = static_cast<double>(deltaCount) / (static_cast<double>(deltaTime) / 1000.0);
    // The largest quint64 rounds up to 2^64 as a double, so a rate below it can be converted back
    // without overflow.
    const double maxRate = static_cast<double>(std::numeric_limits<quint64>::max());
    const double byteRate = rate >= maxRate ? maxRate : static_cast<double>(static_cast<quint64>(rate));

    // Up to 1000 Mbit/s the capacity is in bits, above it in bytes (speed / 8).
    double numerator = 0.0;
    double capacity = 0.0;
    // For example, status 6 with 25,000,000 bytes in 2000 ms gives 12,500,000 bytes/s; times 8
    // that is 100 Mbit/s, or 10 % of 1 Gbit/s: level 1. A status that is not listed has no
    // capacity here, so moving traffic shows as level 1 and an unchanged counter as level 0.
    switch (m_portStatus) {
    case 2: case 3: numerator = byteRate * 8.0; capacity = 10000000.0; break;
    case 4: case 5: numerator = byteRate * 8.0; capacity = 100000000.0; break;
    case 6: numerator = byteRate * 8.0; capacity = 1000000000.0; break;
    case 7: numerator = byteRate; capacity = 1250000000.0; break;
    case 9: numerator = byteRate; capacity = 312500000.0; break;
    case 10: numerator = byteRate; capacity = 625000000.0; break;
    case 13: numerator = byteRate; capacity = 3125000000.0; break;
    case 16: numerator = byteRate; capacity = 12500000000.0; break;
    default: return TRAFFICE_VOLUME_1;
    }

    const double utilisation = numerator * 100.0 / capacity;
    // Upper bounds are exclusive and the index is the level: exactly 7.5 % is level 1, and 95 % or
    // more passes all ten.
    static const double bandUpper[] = {7.5, 15, 25, 35, 45, 55, 65, 75, 85, 95};
    for (int level = 0; level < 10; ++level) {
        if (utilisation < bandUpper[level])
            return static_cast<ETrafficeVolume>(level);
    }
    return TRAFFICE_VOLUME_10;
}

CModelPoeInfo::CModelPoeInfo(quint32 portNum, bool confirmationSurvivalEnable,
                             EPingResultState confirmationSurvivalState,
                             EAutoPausePoeCheckState autoPausePoeEnable,
                             EPausePoeState autoPausePoeState)
    : m_portNum(portNum),
      m_confirmationSurvivalEnable(confirmationSurvivalEnable),
      m_confirmationSurvivalState(confirmationSurvivalState),
      m_autoPausePoeEnable(autoPausePoeEnable),
      m_autoPausePoeState(autoPausePoeState)
{
}
