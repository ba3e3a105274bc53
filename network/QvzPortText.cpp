#include "QvzPortText.h"

#include "catalog/CAddDeviceInfoManager.h"
#include "catalog/CModelDataInfo.h"
#include "registry/CModelInfo.h"

namespace {
constexpr unsigned kUnitSpan = 200;
}

QString QVZCMN_PortNumToStr(CModelInfo *registry, const QByteArray &parentMac, unsigned port)
{
    CModelDataInfo record;
    if (registry)
        registry->GetModelDataInfo(parentMac, record);
    if (record.GetStackInfo().StackMode == 2) {
        unsigned unit = 1;
        if (port >= 600)
            unit = 4;
        else if (port >= 400)
            unit = 3;
        else if (port >= 200)
            unit = 2;
        return QStringLiteral("%1.%2").arg(unit).arg(port - (unit - 1) * kUnitSpan);
    }
    const CAddDeviceInfoManager *catalog = CAddDeviceInfoManager::getInstance();
    const bool stackable = catalog->isStackUse(catalog->getModelNameType(record.GetModelName()));
    if (port <= kUnitSpan && !stackable)
        return QString::number(port);
    return QStringLiteral("%1.%2").arg(port / kUnitSpan + 1).arg(port % kUnitSpan);
}

bool QVZCMN_PortStrToNum(const QString &text, unsigned *out)
{
    const int point = text.indexOf(QLatin1Char('.'));
    bool ok = false;
    if (point >= 1) {
        const qlonglong unit = text.left(point).toLongLong(&ok, 10);
        if (!ok)
            return false;
        const qlonglong within = text.mid(point + 1).toLongLong(&ok, 10);
        if (!ok)
            return false;
        if (out)
            // Unsigned arithmetic: a hostile file's numbers wrap instead of overflowing.
            *out = static_cast<unsigned>((static_cast<quint64>(unit) - 1u) * kUnitSpan + static_cast<quint64>(within));
        return true;
    }
    const qlonglong value = text.toLongLong(&ok, 10);
    if (!ok)
        return false;
    if (out)
        *out = static_cast<unsigned>(value);
    return true;
}

QString QvzModelNameWithColorInformation(const CModelDataInfo &record)
{
    if (!record.GetColorModelName().isEmpty())
        return record.GetColorModelName();
    const CAddDeviceInfoManager *catalog = CAddDeviceInfoManager::getInstance();
    const EModelNameType type = catalog->getModelNameType(record.GetModelName());
    if (catalog->getColorInfoAvailable(type))
        return catalog->getColorModelName(type, record.GetModelDetailInfo().GetSerialNumber());
    return QString();
}
