/*
 * Looks in the record first and returns early, so the catalogue is asked only when the record
 * holds no colour name; the type found there drives both further questions.
 */
#include "QvzPortText.h"

#include "catalog/CAddDeviceInfoManager.h"
#include "catalog/CModelDataInfo.h"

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
