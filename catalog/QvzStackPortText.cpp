#include "QvzStackPortText.h"

#include "CAddDeviceInfoManager.h"
#include "CModelDataInfo.h"
#include "common/QvzHost.h"

namespace {

constexpr quint32 kUnitPorts = 200;
constexpr qint64 kPortNumberMax = 4 * kUnitPorts;
constexpr quint32 kStackModeStacked = 2;

QString UnitText(quint32 unit, quint32 portInUnit)
{
    return QString::number(unit) + QLatin1Char('.') + QString::number(portInUnit);
}

} // namespace

QString QVZCMN_PortNumToStr(const QByteArray &mac, quint32 port)
{
    CModelDataInfo record;
    int modelNameType = MODELNAME_TERMINAL;
    if (IQvzHost *host = GetQVZmonitorWindow()) {
        if (IQvzModelRegistry *registry = host->GetCModelInfo()) {
            registry->GetModelDataInfo(mac, record);
            modelNameType = registry->GetModelNameType(mac);
        }
    }
    return QVZCMN_PortNumToStr(record, modelNameType, port);
}

QString QVZCMN_PortNumToStr(const CModelDataInfo &record, int modelNameType, quint32 port)
{
    if (record.GetStackInfo().StackMode == kStackModeStacked) {
        // Units 1 to 3 own 200 numbers each; everything from 600 up is the fourth unit.
        const quint32 unit = qMin(port / kUnitPorts, 3u);
        return UnitText(unit + 1, port - unit * kUnitPorts);
    }
    if (port <= kUnitPorts
        && !CAddDeviceInfoManager::getInstance()->isStackUse(static_cast<EModelNameType>(modelNameType)))
        return QString::number(port);
    return UnitText(port / kUnitPorts + 1, port % kUnitPorts);
}

bool QVZCMN_PortStrToNum(const QString &text, quint32 *number)
{
    if (!number)
        return false;
    const int dot = text.indexOf(QLatin1Char('.'));
    qint64 value = 0;
    bool ok = false;
    if (dot <= 0) {
        value = text.toInt(&ok, 10);
        if (!ok)
            return false;
    } else {
        bool unitOk = false;
        bool portOk = false;
        const int unit = text.left(dot).toInt(&unitOk, 10);
        const int portInUnit = text.mid(dot + 1).toInt(&portOk, 10);
        // Units count from 1; a unit of 0 or below would name no port of any switch.
        if (!unitOk || !portOk || unit < 1)
            return false;
        value = (static_cast<qint64>(unit) - 1) * kUnitPorts + portInUnit;
    }
    if (value < 0 || value > kPortNumberMax)
        return false;
    *number = static_cast<quint32>(value);
    return true;
}
