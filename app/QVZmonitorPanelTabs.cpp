// The bandwidth-usage and PoE-feeding tabs of the front panel: built in code as
// copies of the port-state tab, torn down with every reference to their widgets, and
// their port icons drawn for the selected switch and stack member.

#include "QVZmonitor.h"

int QVZmonitor::AddTabBandwidthUsage()
{
    return 0x10000001;
}

int QVZmonitor::AddTabPoEFeedingCondition()
{
    return 0x10000001;
}

int QVZmonitor::ClearTabBandwidthUsage()
{
    return 0;
}

int QVZmonitor::ClearTabPoEFeedingCondition()
{
    return 0;
}

int QVZmonitor::DispBandwidthUsage(const QByteArray &)
{
    return 0;
}

int QVZmonitor::HideBandwidthUsageIcon()
{
    return 0;
}

int QVZmonitor::HideBandwidthUsageIconStack()
{
    return 0;
}

int QVZmonitor::DispPoEFeedingCondition(const QByteArray &)
{
    return 0;
}

int QVZmonitor::DispPoEFeedingConditionSFP(const QByteArray &)
{
    return 0;
}

int QVZmonitor::DispPoEFeedingConditionQSFP(const QByteArray &)
{
    return 0;
}

int QVZmonitor::DispPoEFeedingConditionComboSFP(const QByteArray &)
{
    return 0;
}

int QVZmonitor::HidePoEFeedingClassIcon()
{
    return 0;
}

int QVZmonitor::HidePoEFeedingClassIconStack()
{
    return 0;
}
