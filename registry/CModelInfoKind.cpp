// Device kind and model classification.

#include "CModelInfo.h"

#include "common/QvzConvert.h"
#include "protocol/engine/WinPcapSwitchCapability.h"
#include "registry/LabelSettingFile.h"

#include <QMutexLocker>

// Sorts devices into Dante, switch, access point, unsupported switch or other, and into model name
// types, from the model name, the Dante mark and a Dante look-up by MAC. The IsModelKind checks
// answer 0 for yes and -1 for no, so they must be compared with 0. Queries by MAC first copy the
// facts under the device list lock and classify after its release, because the Dante look-up may
// wait. The port count, the colour model name and its copy in the label list, and the command set
// build on the same model names and types.
int CModelInfo::IsModelKindDante(const QByteArray &mac, const CModelDataInfo *info)
{
    if (!m_host || !m_host->IsEnableDante())
        return -1;
    if (info && info->GetModelTypeDante())
        return 0;
    return IsDanteDevice(mac) == 0 ? 0 : -1;
}

int CModelInfo::IsModelKindSwitch(const QByteArray &, const CModelDataInfo *info)
{
    const CAddDeviceInfoManager *catalog = CAddDeviceInfoManager::getInstance();
    const QString name = info ? info->GetModelName() : QString();
    return catalog->getModelType(catalog->getModelNameType(name)) == MODELTYPE_SWITCH ? 0 : -1;
}

int CModelInfo::IsModelKindWlap(const QByteArray &, const CModelDataInfo *info)
{
    const CAddDeviceInfoManager *catalog = CAddDeviceInfoManager::getInstance();
    const QString name = info ? info->GetModelName() : QString();
    return catalog->getModelType(catalog->getModelNameType(name)) == MODELTYPE_ACCESS_POINT ? 0 : -1;
}

// Accepts any non-empty model name, even one the catalogue knows as a switch or access point, so
// its answer means "unsupported" only after those checks have failed.
int CModelInfo::IsModelUnSupportSwitch(const QByteArray &, const CModelDataInfo *info)
{
    return (info && !info->GetModelName().isEmpty()) ? 0 : -1;
}

// The kind of a device is judged by its model name and its Dante mark alone: only
// those are read, as the tree asks it of every device at every update.
CModelDataInfo CModelInfo::KindFacts(const QByteArray &mac)
{
    CModelDataInfo facts;
    QMutexLocker lock(&m_dataListMutex);
    QList<CModelDataInfo>::iterator it;
    // A MAC without a record leaves the facts at their defaults; the Dante look-up by MAC can
    // still recognise such a device.
    if (FindModelDataInfo(mac, &it)) {
        facts.SetModelName(it->GetModelName());
        facts.SetModelTypeDante(it->GetModelTypeDante());
    }
    return facts;
}

EModelType CModelInfo::GetModelType(const QByteArray &mac)
{
    if (!QVZCMN_IsEnableMacAddress(mac))
        return MODELTYPE_OTHER;
    return ModelTypeOf(mac, KindFacts(mac));
}

// The order decides the result: Dante wins over whatever the model name says, and the unsupported
// check comes last because any non-empty name passes it.
EModelType CModelInfo::ModelTypeOf(const QByteArray &mac, const CModelDataInfo &record)
{
    if (!QVZCMN_IsEnableMacAddress(mac))
        return MODELTYPE_OTHER;
    if (IsModelKindDante(mac, &record) == 0)
        return MODELTYPE_DANTE;
    if (IsModelKindSwitch(mac, &record) == 0)
        return MODELTYPE_SWITCH;
    if (IsModelKindWlap(mac, &record) == 0)
        return MODELTYPE_ACCESS_POINT;
    if (IsModelUnSupportSwitch(mac, &record) == 0)
        return MODELTYPE_UNSUPPORTED_SWITCH;
    return MODELTYPE_OTHER;
}

EModelNameType CModelInfo::GetModelNameType(const QByteArray &mac, const CModelDataInfo *info)
{
    if (IsModelKindDante(mac, info) == 0)
        return MODELNAME_DANTE;
    const QString name = info ? info->GetModelName() : QString();
    const EModelNameType type = CAddDeviceInfoManager::getInstance()->getModelNameType(name);
    // A terminal answer from the catalogue stands only for a device without a model name; one that
    // has a name is reported as unknown instead.
    if (type == MODELNAME_TERMINAL)
        return name.isEmpty() ? MODELNAME_TERMINAL : MODELNAME_UNKNOWN;
    return type;
}

int CModelInfo::GetModelNameType(const QByteArray &mac)
{
    const CModelDataInfo facts = KindFacts(mac);
    return GetModelNameType(mac, &facts);
}

int CModelInfo::GetModelNameType(const unsigned char *mac)
{
    QByteArray key;
    QVZCMN_ChgMacAddrCharToStr(mac, &key);
    return GetModelNameType(key);
}

// Reads the whole record, since KindFacts leaves the stack number out. A Dante device gives 0
// whatever its record holds.
unsigned CModelInfo::GetStackNo(const QByteArray &mac)
{
    CModelDataInfo record;
    GetModelDataInfo(mac, record);
    if (IsModelKindDante(mac, &record) == 0)
        return 0;
    return record.GetStackNo();
}

unsigned CModelInfo::GetStackNo(const unsigned char *mac)
{
    QByteArray key;
    QVZCMN_ChgMacAddrCharToStr(mac, &key);
    return GetStackNo(key);
}

unsigned CModelInfo::GetModelDataInfoPortCnt(const QByteArray &mac)
{
    QMutexLocker lock(&m_dataListMutex);
    QList<CModelDataInfo>::iterator it;
    if (!FindModelDataInfo(mac, &it))
        return 0;
    const unsigned ports = it->GetPortCnt();
    const SettingInfo setting = it->GetSettingInfo();
    // Both conditions must hold for the stack calculation below; otherwise the reported count is
    // returned unchanged.
    if (setting.Words[2] != 2 || (setting.Words[3] & 0x1u) == 0)
        return ports;
    // A stack that counts its stacking ports: never more than the members' catalogue
    // maximums, never more than the reported count plus the two stacking ports per member.
    const CAddDeviceInfoManager *catalog = CAddDeviceInfoManager::getInstance();
    unsigned members = 0;
    unsigned sum = 0;
    const QStringList names = it->GetStackList();
    for (const QString &name : names) {
        if (name == QLatin1String("None"))
            continue;
        ++members;
        // A maximum of zero or less adds nothing to the sum, as a negative value cast to unsigned
        // would become huge; the member still counts towards the two extra ports.
        const int max = catalog->getMaxPort(catalog->getModelNameType(name));
        sum += max > 0 ? static_cast<unsigned>(max) : 0u;
    }
    // With 48 reported ports and two members of at most 28 each, this is min(48 + 4, 56) = 52;
    // with members of at most 24 each, the sum limits it to 48.
    return qMin(ports + 2 * members, sum);
}

int CModelInfo::UpdateColorModelName(const QByteArray &mac)
{
    // Worked out before the lock below, because it takes the device list itself and may wait on
    // the Dante look-up.
    const EModelNameType type = static_cast<EModelNameType>(GetModelNameType(mac));
    CModelDataInfo copy;
    {
        QMutexLocker lock(&m_dataListMutex);
        QList<CModelDataInfo>::iterator it;
        if (!FindModelDataInfo(mac, &it))
            return 0;
        it->UpdateColorModelName(type);
        copy = *it;
    }
    // Works on the copy with the device list released: it takes the label list, and a holder of
    // both locks takes the label list first, so calling it under the lock above could deadlock.
    syncColorModelNameInfo(mac, copy);
    return 0;
}

bool CModelInfo::syncColorModelNameInfo(const QByteArray &mac, const CModelDataInfo &info)
{
    if (GetOuiFileDataMaker(mac) != QLatin1String(LabelSettingFile::kOwnMaker) || info.GetColorModelName().isEmpty())
        return true;
    bool changed = false;
    {
        QMutexLocker lock(&m_labelListMutex);
        QList<CModelLabelInfo>::iterator it;
        if (FindModelLabelInfo(mac, &it)) {
            // Compared before the setters overwrite the old names, or no change would ever be
            // seen. A MAC without a label entry is left without one.
            changed = it->GetModelName() != info.GetModelName()
                || it->GetColorModelName() != info.GetColorModelName();
            // The label index slot needs no refresh here, as it holds only position, snapshot use
            // and whether a maker is set.
            it->SetModelName(info.GetModelName());
            it->SetColorModelName(info.GetColorModelName());
        }
    }
    // Written only when the entry changed: the terminal refresh calls this on every pass.
    if (changed)
        SaveLabelSettingFile();
    return true;
}

bool CModelInfo::IsFwUpdateRunning(const quint8 *mac)
{
    return GetModelFwUpdateExec(mac);
}

bool CModelInfo::IsMonitoringHeldIdle()
{
    return IsIdle();
}

int CModelInfo::GetCommandSet(const quint8 *mac)
{
    return WinPcapCommandSetOfModel(GetModelNameType(mac));
}
