#include "QvzPortText.h"

#include "catalog/CAddDeviceInfoManager.h"
#include "catalog/CModelDataInfo.h"
#include "registry/CModelInfo.h"

QString QVZCMN_PortNumToStr(CModelInfo *registry, const QByteArray &parentMac, unsigned port)
{
    CModelDataInfo record;
    int modelNameType = MODELNAME_TERMINAL;
    if (registry) {
        registry->GetModelDataInfo(parentMac, record);
        modelNameType = registry->GetModelNameType(parentMac);
    }
    return QVZCMN_PortNumToStr(record, modelNameType, port);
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
