#include "CModelDataInfo.h"

int CModelDataInfo::UpdateColorModelName(EModelNameType type)
{
    m_colorModelName = CAddDeviceInfoManager::getInstance()->getColorModelName(
        type, m_modelDetailInfo.GetSerialNumber());
    return 0;
}

namespace {
// Non-const begin() detaches the list first, so the iterator handed back points
// into this record's own storage and not into data shared with a copy.
template <typename T>
bool SearchByPort(QList<T> &list, quint32 port, typename QList<T>::iterator *it)
{
    typename QList<T>::iterator i = list.begin();
    for (; i != list.end(); ++i) {
        if (i->GetPortNum() == port)
            break;
    }
    if (it)
        *it = i;
    return i != list.end();
}
} // namespace

bool CModelDataInfo::SearchModelPortInfo(quint32 port, QList<CModelPortInfo>::iterator *it)
{
    return SearchByPort(m_modelPortInfoList, port, it);
}

bool CModelDataInfo::SearchModelVlanInfo(quint32 port, QList<CModelVlanInfo>::iterator *it)
{
    return SearchByPort(m_modelVlanInfoList, port, it);
}

bool CModelDataInfo::SearchModelPoeInfo(quint32 port, QList<CModelPoeInfo>::iterator *it)
{
    return SearchByPort(m_modelPoeInfoList, port, it);
}
