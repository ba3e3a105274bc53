/*
 * Decides for the bandwidth and PoE tabs which ports are drawn, on which label and with which
 * picture. A record's port number passes the member filter first and is then reduced to a
 * front-panel number, the kind the stack-link and PoE tests take. For the bandwidth picture, an
 * alarm overrides the traffic level. The functions keep no state, and only the picture path needs
 * the catalogue.
 */
#include "views/PanelTabRules.h"

bool QvzJdgStackPortNum(unsigned port, int member)
{
    switch (member) {
    case 0:
        return port <= 200;
    case 1:
        return port >= 201 && port <= 400;
    case 2:
        return port >= 401 && port <= 600;
    case 3:
        return port >= 601;
    default:
        return false;
    }
}

bool QvzPassesMemberFilter(unsigned port, bool stacked, int member)
{
    // Port 200 passes for member 0 of a stack but not for a device outside one.
    return stacked ? QvzJdgStackPortNum(port, member) : port <= 199;
}

unsigned QvzPanelPortNumber(unsigned port, bool stacked, int member, unsigned labels)
{
    if (!QvzPassesMemberFilter(port, stacked, member))
        return 0;
    // Port 417 of member 2 becomes 17; port 400 of member 1 becomes 0, which reads as not drawn.
    const unsigned n = stacked ? port % 200 : port;
    return n <= labels ? n : 0;
}

bool QvzIsStackLinkPort(unsigned n, int maxPort, bool stacked)
{
    // n >= maxPort - 1 in unsigned terms: with maxPort 0 the bound wraps to the top,
    // so a model whose port count is unknown has no stack port.
    if (!stacked || maxPort <= 0)
        return false;
    // With maxPort 28 the bound is 27, so ports 27 and 28 match, as does anything higher.
    return n >= static_cast<unsigned>(maxPort) - 1u;
}

ETrafficeVolume QvzBandwidthUsageDisplay(ETrafficeVolume a, ETrafficeVolume b)
{
    return static_cast<unsigned>(a) >= static_cast<unsigned>(b) ? a : b;
}

EQvzPortAlarm QvzPortAlarm(bool loop, unsigned sfpReceiveStatus, unsigned qosSendStatus)
{
    // The enum values do not rank severity, since warning is 2 and abnormal 1, so this order of
    // tests decides which one wins.
    if (loop || qosSendStatus == 2 || sfpReceiveStatus == 1 || sfpReceiveStatus == 2)
        return kPortAlarmAbnormal;
    if (qosSendStatus == 1)
        return kPortAlarmWarning;
    return kPortAlarmNone;
}

QString QvzBandwidthIconPath(EModelNameType model, unsigned port, unsigned portStatus, bool loop,
                             unsigned sfpReceiveStatus, unsigned qosSendStatus, ETrafficeVolume level,
                             unsigned comboState, bool stackLinkPort)
{
    const CAddDeviceInfoManager *catalogue = CAddDeviceInfoManager::getInstance();
    switch (QvzPortAlarm(loop, sfpReceiveStatus, qosSendStatus)) {
    case kPortAlarmAbnormal:
        return catalogue->getAbnormalIconImageName(model, port, comboState);
    case kPortAlarmWarning:
        return catalogue->getWarningIconImageName(model, port, comboState);
    case kPortAlarmNone:
        break;
    }
    return catalogue->getBandwidthUsagePortIconImegeName(model, port, comboState, level, portStatus, stackLinkPort);
}

bool QvzPoeCopperPort(EModelNameType model, unsigned n, unsigned comboState, unsigned *placeCombo)
{
    unsigned combo = 0;
    if ((n >= 1 && n <= 8) || (n >= 11 && n <= 16) || (n >= 19 && n <= 24)) {
        combo = 0;
    } else if (n == 9 || n == 10) {
        // A refusal returns before placeCombo is written, so the caller's value is meaningful only
        // after true.
        if (model == MODELNAME_JXQ4810P_10G || model == MODELNAME_ZQJ4811P_10G)
            return false;
        combo = comboState;
    } else if (n == 17 || n == 18) {
        if (model == MODELNAME_JXQ4810P_18G)
            return false;
        combo = comboState;
    } else {
        return false;
    }
    if (placeCombo)
        *placeCombo = combo;
    return true;
}

QList<StQvzPoeComboLabel> QvzPoeComboLabels(EModelNameType model)
{
    switch (model) {
    case MODELNAME_JXQ4810P_10G:
    case MODELNAME_ZQJ4811P_10G:
        // Each combo port fills two labels: port 9 is drawn on label 9 with combo 2 and on label
        // 11 with combo 1.
        return {{9, 9, 2}, {10, 10, 2}, {11, 9, 1}, {12, 10, 1}};
    case MODELNAME_JXQ4810P_18G:
        return {{17, 17, 2}, {18, 18, 2}, {19, 17, 1}, {20, 18, 1}};
    default:
        return {};
    }
}
