/*
 * Holds the checks and searches of a switch's detail record, where setting or reading takes more
 * than copying a member. Peripheral data is replaced as a whole list, looked up by unit id with a
 * linear search, and compared through equality helpers that nest from fans and power supplies up
 * to whole units. A setter or comparison answers 0 for success or equality and -1 otherwise.
 */
#include "CModelDetailInfo.h"

int CModelDetailInfo::SetSerialNumber(const QString &value)
{
    m_serialNumber = (value == QLatin1String("@")) ? QString() : value;
    return 0;
}

int CModelDetailInfo::SetPeripheralInfo(const QList<stPeripheralInfo> &list)
{
    if (list.isEmpty())
        return -1;
    m_peripheralInfo = list;
    return 0;
}

stPeripheralInfo CModelDetailInfo::GetPeripheralInfo(qint32 unitId) const
{
    for (const stPeripheralInfo &info : m_peripheralInfo) {
        if (info.UnitId == unitId)
            return info;
    }
    // The fan and power supply lists stay empty here, so GetFanRpm and GetPsuInfo give empty lists
    // for an unknown unit.
    stPeripheralInfo notFound;
    notFound.UnitId = -1;
    notFound.FanStatus = -1;
    notFound.Temperature = 255;
    notFound.TemperatureStatus = -1;
    return notFound;
}

namespace {
bool SameFan(const stPeripheralFan &a, const stPeripheralFan &b)
{
    return a.FanNo == b.FanNo && a.Rpm == b.Rpm;
}

bool SamePsu(const stPeripheralPsu &a, const stPeripheralPsu &b)
{
    return a.SlotId == b.SlotId && a.PsuText1 == b.PsuText1 && a.PsuText2 == b.PsuText2
        && a.PsuValue1 == b.PsuValue1 && a.PsuValue2 == b.PsuValue2
        && a.PsuValue3 == b.PsuValue3 && a.PsuValue4 == b.PsuValue4
        && a.PsuValue5 == b.PsuValue5 && a.PsuFanRpm == b.PsuFanRpm
        && a.PsuValue7 == b.PsuValue7 && a.PsuStatusText == b.PsuStatusText;
}

template <typename T, typename Eq>
bool SameList(const QList<T> &a, const QList<T> &b, Eq eq)
{
    // Equal sizes have to be settled first, since the loop reads b at the indexes of a.
    if (a.size() != b.size())
        return false;
    for (int i = 0; i < a.size(); ++i) {
        if (!eq(a.at(i), b.at(i)))
            return false;
    }
    return true;
}

bool SameUnit(const stPeripheralInfo &a, const stPeripheralInfo &b)
{
    return a.UnitId == b.UnitId && a.FanStatus == b.FanStatus
        && SameList(a.FanList, b.FanList, SameFan)
        && a.TemperatureStatus == b.TemperatureStatus && a.Temperature == b.Temperature
        && SameList(a.PsuList, b.PsuList, SamePsu);
}
} // namespace

int CModelDetailInfo::ComparePeripheralInfo(const QList<stPeripheralInfo> &other) const
{
    return SameList(m_peripheralInfo, other, SameUnit) ? 0 : -1;
}
