// The user's labels: their setters, the upkeep after each comparison with the
// snapshot, the default model names and the two display texts of a device.

#include "CModelInfo.h"

#include "common/QvzConvert.h"
#include "common/QvzLog.h"

#include <QHash>
#include <QMutexLocker>
#include <QSet>
#include <QVector>

bool CModelInfo::FindModelLabelInfo(const QByteArray &mac, QList<CModelLabelInfo>::iterator *it)
{
    if (m_labelIndexed > ModelLabelInfoList.size())
        ResetModelLabelIndex();
    for (; m_labelIndexed < ModelLabelInfoList.size(); ++m_labelIndexed) {
        const QByteArray key = ModelLabelInfoList.at(m_labelIndexed).GetMacAddr();
        if (!m_labelIndex.contains(key))
            m_labelIndex.insert(key, m_labelIndexed);
    }
    const int position = m_labelIndex.value(mac, -1);
    if (position >= 0 && ModelLabelInfoList.at(position).GetMacAddr() == mac) {
        if (it)
            *it = ModelLabelInfoList.begin() + position;
        return true;
    }
    if (position < 0) {
        if (it)
            *it = ModelLabelInfoList.end();
        return false;
    }
    ResetModelLabelIndex();
    return SearchModelLabelInfo(mac, &ModelLabelInfoList, it);
}

void CModelInfo::ResetModelLabelIndex()
{
    m_labelIndex.clear();
    m_labelIndexed = 0;
}

bool CModelInfo::SearchModelLabelInfo(const QByteArray &mac, QList<CModelLabelInfo> *list,
                                      QList<CModelLabelInfo>::iterator *it)
{
    QList<CModelLabelInfo>::iterator i = list->begin();
    for (; i != list->end(); ++i) {
        if (i->GetMacAddr() == mac)
            break;
    }
    if (it)
        *it = i;
    return i != list->end();
}

int CModelInfo::GetModelLabelInfo(const QByteArray &mac, CModelLabelInfo &info)
{
    QMutexLocker lock(&m_labelListMutex);
    QList<CModelLabelInfo>::iterator it;
    if (FindModelLabelInfo(mac, &it))
        info = *it;
    return 0;
}

QString CModelInfo::GetModelLabel(const QByteArray &mac)
{
    QMutexLocker lock(&m_labelListMutex);
    QList<CModelLabelInfo>::iterator it;
    if (FindModelLabelInfo(mac, &it))
        return it->GetModelLabel();
    return QStringLiteral("");
}

bool CModelInfo::GetSnapShotEnable(const QByteArray &mac)
{
    if (mac == QByteArray(6, '\0'))
        return true;
    QMutexLocker lock(&m_labelListMutex);
    QList<CModelLabelInfo>::iterator it;
    if (FindModelLabelInfo(mac, &it))
        return it->GetSnapShotUse();
    return true;
}

QList<CModelLabelInfo> CModelInfo::GetModelLabelInfoList()
{
    QMutexLocker lock(&m_labelListMutex);
    return ModelLabelInfoList;
}

bool CModelInfo::ChangeLabel(const QByteArray &mac, const std::function<bool(CModelLabelInfo &)> &change,
                             bool create)
{
    bool stored = false;
    {
        QMutexLocker lock(&m_labelListMutex);
        QList<CModelLabelInfo>::iterator it;
        if (FindModelLabelInfo(mac, &it)) {
            stored = change(*it);
        } else if (create) {
            CModelLabelInfo entry;
            entry.SetMacAddr(mac);
            change(entry);
            ModelLabelInfoList.append(entry);
            stored = true;
        }
    }
    // Saved after the release: the save takes the label list itself.
    if (stored)
        SaveLabelSettingFile();
    return stored;
}

int CModelInfo::ChangeModelIcon(const QByteArray &mac, const QString &iconFile)
{
    ChangeLabel(mac, [&iconFile](CModelLabelInfo &entry) {
        if (entry.GetModelIconFile() == iconFile)
            return false;
        entry.SetModelIconFile(iconFile);
        return true;
    }, false);
    return 0;
}

bool CModelInfo::ChangeModelLabel(const QByteArray &mac, const QString &label)
{
    return ChangeLabel(mac, [&label](CModelLabelInfo &entry) {
        if (entry.GetModelLabel() == label)
            return false;
        entry.SetModelLabel(label); // a text over 128 characters is refused by the record
        return true;
    }, false);
}

bool CModelInfo::ChangeModelSnaplShotEnable(const QByteArray &mac)
{
    bool now = true;
    // A MAC without an entry counts as taking part; turning it off must be kept, so
    // the default entry is created with the new value.
    ChangeLabel(mac, [&now](CModelLabelInfo &entry) {
        now = !entry.GetSnapShotUse();
        entry.SetSnapShotUse(now);
        return true;
    }, true);
    return now;
}

int CModelInfo::ChangeModelMaker(const QByteArray &mac, const QString &maker)
{
    ChangeLabel(mac, [&maker](CModelLabelInfo &entry) {
        if (entry.GetModelMaker() == maker)
            return false;
        entry.SetModelMaker(maker);
        return true;
    }, false);
    return 0;
}

int CModelInfo::ChangeModelName(const QByteArray &mac, const QString &modelName)
{
    ChangeLabel(mac, [&modelName](CModelLabelInfo &entry) {
        if (entry.GetModelName() == modelName)
            return false;
        entry.SetModelName(modelName);
        return true;
    }, true);
    return 0;
}

int CModelInfo::ChangeModelPowerConsumption(const QByteArray &mac, bool entered, double watts)
{
    ChangeLabel(mac, [entered, watts](CModelLabelInfo &entry) {
        if (entry.GetPowerConsumption() == watts && entry.GetPowerInputted() == entered)
            return false;
        entry.SetPowerConsumption(watts);
        entry.SetPowerInputted(entered);
        return true;
    }, true);
    return 0;
}

int CModelInfo::ChangeConfirmExist(const QByteArray &mac, bool on)
{
    ChangeLabel(mac, [on](CModelLabelInfo &entry) {
        if (entry.GetConfirmExist() == on)
            return false;
        entry.SetConfirmExist(on);
        return true;
    }, true);
    return 0;
}

int CModelInfo::ChangePoEPause(const QByteArray &mac, bool on)
{
    ChangeLabel(mac, [on](CModelLabelInfo &entry) {
        if (entry.GetPoEPause() == on)
            return false;
        entry.SetPoEPause(on);
        return true;
    }, true);
    return 0;
}

int CModelInfo::ChangeAccessBrowseUrl(const QByteArray &mac, const QString &url)
{
    ChangeLabel(mac, [&url](CModelLabelInfo &entry) {
        const QString stored = entry.GetAccessBrowseURL();
        if ((stored.isEmpty() && url.isEmpty()) || stored == url)
            return false;
        entry.SetAccessBrowseURL(url);
        return true;
    }, true);
    return 0;
}

int CModelInfo::ChangeConfigApplyInfo(const QByteArray &mac, const _SlavesConfigApplyInfo &info)
{
    ChangeLabel(mac, [&info](CModelLabelInfo &entry) {
        bool changed = false;
        if (entry.GetConfigApplyFile() != info.file) {
            entry.SetConfigApplyFile(info.file);
            changed = true;
        }
        if (entry.GetConfigApplyTime() != info.time) {
            entry.SetConfigApplyTime(info.time);
            changed = true;
        }
        return changed;
    }, false);
    return 0;
}

namespace {
// A MAC as a number: the six bytes of a valid one, or one shared value for every
// other (those are never a device of any kind and have no maker).
constexpr quint64 kNoMac = ~quint64(0);

quint64 MacKey(const QByteArray &mac)
{
    if (!QVZCMN_IsEnableMacAddress(mac))
        return kNoMac;
    quint64 key = 0;
    for (int i = 0; i < 6; ++i)
        key = (key << 8) | static_cast<quint8>(mac.at(i));
    return key;
}
} // namespace

int CModelInfo::UpdateModelLabelInfoList(QList<CCompareMatchInfo> rows)
{
    // The device kinds and the computer's own MAC are read first: the kind of a device
    // may ask the Dante layer, which must not wait while the label list is held. Each
    // MAC is looked up once, whatever the number of rows naming it, and the device
    // list is held once for all of them: a tree of thousands of rows costs one pass.
    const QByteArray ownMac = m_host ? m_host->GetSelectIFMacAddr() : QByteArray();
    struct StDevice {
        QByteArray mac;
        QString modelName;
        bool dante = false;
        EModelType kind = MODELTYPE_OTHER;
    };
    QVector<StDevice> devices;
    QHash<quint64, int> deviceOf;
    devices.reserve(rows.size() + 1);
    deviceOf.reserve(rows.size() + 1);
    auto slotOf = [&](const QByteArray &mac) {
        const quint64 key = MacKey(mac);
        auto it = deviceOf.constFind(key);
        if (it != deviceOf.constEnd())
            return it.value();
        deviceOf.insert(key, devices.size());
        devices.append(StDevice{mac, QString(), false, MODELTYPE_OTHER});
        return devices.size() - 1;
    };
    struct StRowSlots {
        int parent;
        int device;
    };
    QVector<StRowSlots> rowSlots;
    rowSlots.reserve(rows.size());
    for (const CCompareMatchInfo &row : qAsConst(rows))
        rowSlots.append({slotOf(row.GetParentMacAddr()), slotOf(row.GetMacAddr())});

    // What the kinds are made of (model name, Dante mark), copied under the device-list
    // mutex; the kinds are worked out after it is released.
    {
        QMutexLocker lock(&m_dataListMutex);
        for (StDevice &device : devices) {
            QList<CModelDataInfo>::iterator it;
            if (!QVZCMN_IsEnableMacAddress(device.mac) || !FindModelDataInfo(device.mac, &it))
                continue;
            device.modelName = it->GetModelName();
            device.dante = it->GetModelTypeDante();
        }
    }
    // Only the Dante check reads the MAC; the others depend on the model name alone,
    // so they are asked once per name, on one record per name and mark.
    QHash<QString, CModelDataInfo> factsOf[2];
    QHash<QString, EModelType> kindOfName;
    for (StDevice &device : devices) {
        if (!QVZCMN_IsEnableMacAddress(device.mac))
            continue;
        QHash<QString, CModelDataInfo> &shared = factsOf[device.dante ? 1 : 0];
        auto facts = shared.find(device.modelName);
        if (facts == shared.end()) {
            CModelDataInfo record;
            record.SetModelName(device.modelName);
            record.SetModelTypeDante(device.dante);
            facts = shared.insert(device.modelName, record);
        }
        if (IsModelKindDante(device.mac, &facts.value()) == 0) {
            device.kind = MODELTYPE_DANTE;
            continue;
        }
        auto known = kindOfName.constFind(device.modelName);
        if (known == kindOfName.constEnd())
            known = kindOfName.insert(device.modelName, ModelTypeOf(device.mac, facts.value()));
        device.kind = known.value();
    }

    auto snapshotUse = [&ownMac](bool start, const CCompareMatchInfo &row, EModelType parentKind, EModelType kind) {
        bool use = start;
        if (parentKind == MODELTYPE_ACCESS_POINT && row.GetPortNum() == 0xFFFFFFFFu)
            use = false; // a wireless client
        if (!ownMac.isEmpty() && row.GetMacAddr() == ownMac)
            use = false; // the computer itself
        if (kind == MODELTYPE_SWITCH || kind == MODELTYPE_ACCESS_POINT || kind == MODELTYPE_UNSUPPORTED_SWITCH)
            use = true; // the maker's switches always take part
        return use;
    };
    // The maker of an OUI, asked once per OUI.
    QHash<quint64, QString> makerOf;
    auto makerFor = [&](const QByteArray &mac) {
        const quint64 oui = MacKey(mac) >> 24;
        auto known = makerOf.constFind(oui);
        if (known == makerOf.constEnd())
            known = makerOf.insert(oui, GetOuiFileDataMaker(mac));
        return known.value();
    };

    QMutexLocker lock(&m_labelListMutex);
    for (int i = 0; i < rows.size(); ++i) {
        const CCompareMatchInfo &row = rows.at(i);
        const QByteArray mac = row.GetMacAddr();
        const EModelType kind = devices.at(rowSlots.at(i).device).kind;
        const EModelType parentKind = devices.at(rowSlots.at(i).parent).kind;
        QList<CModelLabelInfo>::iterator it;
        if (FindModelLabelInfo(mac, &it)) {
            if (it->GetModelMaker().isEmpty())
                it->SetModelMaker(makerFor(mac));
            it->SetSnapShotUse(snapshotUse(it->GetSnapShotUse(), row, parentKind, kind));
        } else {
            // Every new entry starts from "takes part", whatever the entry before it got.
            ModelLabelInfoList.append(CModelLabelInfo(mac, QStringLiteral(""), QStringLiteral(""), makerFor(mac),
                                                      QStringLiteral(""), snapshotUse(true, row, parentKind, kind),
                                                      0.0, false, false, false, QString(), QString(), QString()));
        }
    }
    return 0;
}

QString CModelInfo::CreateLabelSettingDefaultModelName(const CModelDataInfo &record)
{
    return record.GetModelTypeDante() ? record.GetDanteInfo().GetProductType() : record.GetModelName();
}

int CModelInfo::SetLabelSettingDefaultModelName(const QByteArray &mac, const QString &name)
{
    QMutexLocker lock(&m_labelListMutex);
    QList<CModelLabelInfo>::iterator it;
    if (FindModelLabelInfo(mac, &it)) {
        if (it->GetModelName().isEmpty())
            it->SetModelName(name);
    } else {
        CModelLabelInfo entry;
        entry.SetMacAddr(mac);
        entry.SetModelName(name);
        ModelLabelInfoList.append(entry);
    }
    return 0;
}

int CModelInfo::InitLabelSettingData()
{
    // Label list first, then the device list: the order every other holder of both keeps.
    QMutexLocker labels(&m_labelListMutex);
    QMutexLocker records(&m_dataListMutex);
    for (CModelLabelInfo &entry : ModelLabelInfoList) {
        QList<CModelDataInfo>::iterator it;
        if (!FindModelDataInfo(entry.GetMacAddr(), &it))
            continue;
        const QString name = CreateLabelSettingDefaultModelName(*it);
        it->SetDefaultName(name);
        if (entry.GetModelName().isEmpty())
            entry.SetModelName(name);
    }
    return 0;
}

namespace {
QString MacUpperHex(const QByteArray &mac)
{
    return QString::fromLatin1(mac.toHex()).toUpper();
}

bool UsableSerial(const QString &serial)
{
    return !serial.isEmpty() && serial != QLatin1String("@");
}
} // namespace

QString CModelInfo::GetTreeLabel(const QByteArray &mac)
{
    CModelDataInfo record;
    GetModelDataInfo(mac, record);
    const QString label = GetModelLabel(mac);
    const int type = GetModelNameType(mac);
    if (type == MODELNAME_DANTE) {
        return record.GetDanteInfo().GetProductType() + QStringLiteral(" (")
            + (label.isEmpty() ? record.GetModelName() : label) + QLatin1Char(')');
    }
    const QString serial = record.GetModelDetailInfo().GetSerialNumber();
    QString inner = label;
    if (inner.isEmpty())
        inner = UsableSerial(serial) ? serial : MacUpperHex(mac);
    return record.GetModelName() + QStringLiteral(" (") + inner + QLatin1Char(')');
}

QString CModelInfo::GetMessageLabel(const QByteArray &mac)
{
    CModelDataInfo record;
    GetModelDataInfo(mac, record);
    const QString label = GetModelLabel(mac);
    const int type = GetModelNameType(mac);
    if (!label.isEmpty())
        return label;
    if (type == MODELNAME_DANTE)
        return record.GetModelName();
    const QString serial = record.GetModelDetailInfo().GetSerialNumber();
    return UsableSerial(serial) ? serial : MacUpperHex(mac);
}

int CModelInfo::writeVlanIdToFile()
{
    return static_cast<int>(SaveLabelSettingFile());
}
