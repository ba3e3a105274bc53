// The user's labels: their setters, the upkeep after each comparison with the
// snapshot, the default model names and the two display texts of a device.

#include "CModelInfo.h"

#include "common/QvzConvert.h"
#include "common/QvzLog.h"

#include <QMutexLocker>
#include <QSet>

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

int CModelInfo::UpdateModelLabelInfoList(QList<CCompareMatchInfo> rows)
{
    // The device kinds and the computer's own MAC are read first: the kind of a device
    // may ask the Dante layer, which must not wait while the label list is held. Every
    // look-up goes through a hash: a tree of thousands of rows costs one pass over its
    // rows, not one walk of the lists per row.
    const QByteArray ownMac = m_host ? m_host->GetSelectIFMacAddr() : QByteArray();
    QSet<QByteArray> wanted;
    for (const CCompareMatchInfo &row : qAsConst(rows)) {
        wanted.insert(row.GetParentMacAddr());
        wanted.insert(row.GetMacAddr());
    }
    // What the kinds are made of (model name, Dante mark), copied under the device-list
    // mutex; the kinds are worked out after it is released.
    QHash<QByteArray, CModelDataInfo> records;
    {
        QMutexLocker lock(&m_dataListMutex);
        for (const QByteArray &mac : qAsConst(wanted)) {
            QList<CModelDataInfo>::iterator it;
            if (!FindModelDataInfo(mac, &it))
                continue;
            CModelDataInfo facts;
            facts.SetMacAddr(mac);
            facts.SetModelName(it->GetModelName());
            facts.SetModelTypeDante(it->GetModelTypeDante());
            records.insert(mac, facts);
        }
    }
    QHash<QByteArray, EModelType> kinds;
    kinds.reserve(wanted.size());
    auto kindOf = [&](const QByteArray &mac) {
        auto known = kinds.constFind(mac);
        if (known != kinds.constEnd())
            return known.value();
        const EModelType kind = ModelTypeOf(mac, records.value(mac));
        kinds.insert(mac, kind);
        return kind;
    };
    struct RowFacts {
        EModelType parentKind;
        EModelType kind;
    };
    QVector<RowFacts> facts;
    facts.reserve(rows.size());
    for (const CCompareMatchInfo &row : qAsConst(rows))
        facts.append({kindOf(row.GetParentMacAddr()), kindOf(row.GetMacAddr())});

    auto snapshotUse = [&ownMac](bool start, const CCompareMatchInfo &row, const RowFacts &fact) {
        bool use = start;
        if (fact.parentKind == MODELTYPE_ACCESS_POINT && row.GetPortNum() == 0xFFFFFFFFu)
            use = false; // a wireless client
        if (!ownMac.isEmpty() && row.GetMacAddr() == ownMac)
            use = false; // the computer itself
        if (fact.kind == MODELTYPE_SWITCH || fact.kind == MODELTYPE_ACCESS_POINT
            || fact.kind == MODELTYPE_UNSUPPORTED_SWITCH)
            use = true; // the maker's switches always take part
        return use;
    };

    QMutexLocker lock(&m_labelListMutex);
    for (int i = 0; i < rows.size(); ++i) {
        const CCompareMatchInfo &row = rows.at(i);
        const QByteArray mac = row.GetMacAddr();
        QList<CModelLabelInfo>::iterator it;
        if (FindModelLabelInfo(mac, &it)) {
            if (it->GetModelMaker().isEmpty())
                it->SetModelMaker(GetOuiFileDataMaker(mac));
            it->SetSnapShotUse(snapshotUse(it->GetSnapShotUse(), row, facts.at(i)));
        } else {
            // Every new entry starts from "takes part", whatever the entry before it got.
            ModelLabelInfoList.append(CModelLabelInfo(mac, QStringLiteral(""), QStringLiteral(""),
                                                      GetOuiFileDataMaker(mac), QStringLiteral(""),
                                                      snapshotUse(true, row, facts.at(i)), 0.0, false, false, false,
                                                      QString(), QString(), QString()));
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
