/*
 * Fills in the port state texts when a record is built and puts reported values back to their
 * starting state on a reset, using one helper for both so the two lists cannot drift apart.
 */
#include "CDanteInfo.h"

namespace {
// The Dante layer reports six clock ports; "-" until it has said anything.
QStringList UnknownPortStates()
{
    return QStringList(QStringList() << QStringLiteral("-") << QStringLiteral("-")
                                     << QStringLiteral("-") << QStringLiteral("-")
                                     << QStringLiteral("-") << QStringLiteral("-"));
}
} // namespace

CDanteInfo::CDanteInfo()
    : m_portState(UnknownPortStates())
{
}

int CDanteInfo::ClearDanteInfo()
{
    // These values repeat the member initializers in the header by hand, so a default changed
    // there has to be changed here too.
    m_inputFlow = 0;
    m_inputFlowMax = 0;
    m_inputFlowMulticast = 0;
    m_inputFlowUnicast = 0;
    m_outputFlow = 0;
    m_outputFlowMax = 0;
    m_outputFlowMulticast = 0;
    m_outputFlowUnicast = 0;
    m_frequency = 0;
    m_bitDepth = 0;
    m_latency = 0;
    m_primaryLinkSpeed = Unknown;
    m_primaryLinkStatus = 0;
    m_secondaryLinkSpeed = Unknown;
    m_secondaryLinkStatus = 0;
    m_txUtilization = 0;
    m_txError = 0;
    m_rxUtilization = 0;
    m_rxError = 0;
    m_redundancyMode = Unknown;
    m_muteStatus = false;
    m_lockStatus = true;
    m_portState = UnknownPortStates();
    m_pullUpDownStatus = Unknown;
    return 0;
}
