// The network tree's read of many devices at once. Its answers are those of
// GetModelType, GetModelNameType and GetTreeLabel, reckoned the same way from the
// fields those read, so a redraw of ten thousand devices copies no whole record.
// The kinds of all devices are read by walking the lists once: a redraw asks for
// the kind of each of its rows, tens of thousands of terminals it does not draw.

#include "CModelInfo.h"

#include "common/QvzConvert.h"

#include <QMutexLocker>

namespace {

// What the answers need of a device's record, read under the device-list mutex.
struct StRecordPart {
    bool found = false;
    bool danteFlag = false;
    QString modelName;
    QString colorModelName;
    QString serial;
    QString productType;
    unsigned connectPort = 0;
    QStringList portStates;
};

void ReadDantePart(const CModelDataInfo &record, StRecordPart *part)
{
    const CDanteInfo dante = record.GetDanteInfo();
    part->productType = dante.GetProductType();
    part->connectPort = static_cast<unsigned>(dante.GetConnectPort());
    part->portStates = dante.GetPortState();
}

} // namespace

QVector<CModelInfo::StTreeDeviceRead> CModelInfo::ReadTreeDevices(const QVector<QByteArray> &macs)
{
    const bool danteEnabled = m_host && m_host->IsEnableDante();
    // The labels first: a device with one needs no serial number, the dearest
    // field to copy.
    QVector<StTreeDeviceRead> reads(macs.size());
    {
        QMutexLocker lock(&m_labelListMutex);
        QList<CModelLabelInfo>::iterator it;
        for (int i = 0; i < macs.size(); ++i) {
            if (!FindModelLabelInfo(macs.at(i), &it))
                continue;
            reads[i].treeLabel = it->GetModelLabel(); // the user's label, made whole below
            reads[i].snapshotUse = it->GetSnapShotUse();
        }
    }

    QVector<StRecordPart> parts(macs.size());
    {
        QMutexLocker lock(&m_dataListMutex);
        QList<CModelDataInfo>::iterator it;
        for (int i = 0; i < macs.size(); ++i) {
            if (!FindModelDataInfo(macs.at(i), &it))
                continue;
            StRecordPart &part = parts[i];
            part.found = true;
            part.danteFlag = it->GetModelTypeDante();
            part.modelName = it->GetModelName();
            part.colorModelName = it->GetColorModelName();
            if (reads.at(i).treeLabel.isEmpty())
                part.serial = it->GetModelDetailInfo().GetSerialNumber();
            if (danteEnabled && part.danteFlag)
                ReadDantePart(*it, &part);
        }
    }

    // A device is of the Dante kind by its record's flag, or when the Dante layer knows
    // a name for it; the layer is asked without the registry's locks held.
    QVector<bool> dante(macs.size(), false);
    QVector<int> named; // Dante by name only: their Dante fields are read below
    if (danteEnabled) {
        for (int i = 0; i < macs.size(); ++i) {
            dante[i] = parts.at(i).danteFlag || IsDanteDevice(macs.at(i)) == 0;
            if (dante.at(i) && !parts.at(i).danteFlag && parts.at(i).found)
                named.append(i);
        }
    }
    if (!named.isEmpty()) {
        QMutexLocker lock(&m_dataListMutex);
        QList<CModelDataInfo>::iterator it;
        for (int i : qAsConst(named)) {
            if (FindModelDataInfo(macs.at(i), &it))
                ReadDantePart(*it, &parts[i]);
        }
    }

    // Most devices are terminals without a model name, the rest mostly of a few
    // models: the catalogue is searched once per name.
    const CAddDeviceInfoManager *catalog = CAddDeviceInfoManager::getInstance();
    const EModelNameType unnamed = catalog->getModelNameType(QString());
    QString lastName;
    EModelNameType lastType = unnamed;
    for (int i = 0; i < macs.size(); ++i) {
        const QByteArray &mac = macs.at(i);
        const StRecordPart &part = parts.at(i);
        StTreeDeviceRead &read = reads[i];
        if (!part.modelName.isEmpty() && part.modelName != lastName) {
            lastName = part.modelName;
            lastType = catalog->getModelNameType(lastName);
        }
        const EModelNameType catalogued = part.modelName.isEmpty() ? unnamed : lastType;

        if (dante.at(i))
            read.nameType = MODELNAME_DANTE;
        else if (catalogued == MODELNAME_TERMINAL)
            read.nameType = part.modelName.isEmpty() ? MODELNAME_TERMINAL : MODELNAME_UNKNOWN;
        else
            read.nameType = catalogued;

        const EModelType kind = catalog->getModelType(catalogued);
        if (!QVZCMN_IsEnableMacAddress(mac))
            read.type = MODELTYPE_OTHER;
        else if (dante.at(i))
            read.type = MODELTYPE_DANTE;
        else if (kind == MODELTYPE_SWITCH || kind == MODELTYPE_ACCESS_POINT)
            read.type = kind;
        else if (!part.modelName.isEmpty())
            read.type = MODELTYPE_UNSUPPORTED_SWITCH;
        else
            read.type = MODELTYPE_OTHER;

        const QString label = read.treeLabel;
        if (read.nameType == MODELNAME_DANTE) {
            read.treeLabel = part.productType + QStringLiteral(" (") + (label.isEmpty() ? part.modelName : label)
                + QLatin1Char(')');
        } else {
            QString inner = label;
            if (inner.isEmpty()) {
                const bool usableSerial = !part.serial.isEmpty() && part.serial != QLatin1String("@");
                inner = usableSerial ? part.serial : QString::fromLatin1(mac.toHex()).toUpper();
            }
            read.treeLabel = part.modelName + QStringLiteral(" (") + inner + QLatin1Char(')');
        }
        read.colorModelName = part.colorModelName;
        read.danteConnectPort = part.connectPort;
        read.dantePortStates = part.portStates;
    }
    return reads;
}

CModelInfo::StTreeKinds CModelInfo::ReadTreeKinds()
{
    StTreeKinds kinds;
    kinds.dante = m_host && m_host->IsEnableDante();
    const CAddDeviceInfoManager *catalog = CAddDeviceInfoManager::getInstance();
    {
        QMutexLocker lock(&m_dataListMutex);
        QString lastName;
        EModelType lastType = MODELTYPE_OTHER;
        const QList<CModelDataInfo> &records = ModelDataInfoList;
        for (int i = 0; i < records.size(); ++i) {
            // The records and their MAC buffers lie scattered over the heap: they are
            // asked for ahead, so that their misses overlap instead of coming one by one.
            if (i + 8 < records.size())
                QvzPrefetch(&records.at(i + 8));
            if (i + 4 < records.size())
                QvzPrefetch(const_cast<QByteArray &>(records.at(i + 4).GetMacAddr()).data_ptr());
            const CModelDataInfo &record = records.at(i);
            const QByteArray &mac = record.GetMacAddr();
            if (mac.size() != 6)
                continue;
            StTreeKind kind;
            kind.danteFlag = record.GetModelTypeDante();
            const QString name = record.GetModelName();
            if (kinds.dante && kind.danteFlag) {
                kind.type = MODELTYPE_DANTE;
            } else if (!name.isEmpty()) {
                // Most named devices are of a few models: the catalogue is searched
                // once per name.
                if (name != lastName) {
                    lastName = name;
                    const EModelType catalogued = catalog->getModelType(catalog->getModelNameType(name));
                    lastType = catalogued == MODELTYPE_SWITCH || catalogued == MODELTYPE_ACCESS_POINT
                        ? catalogued
                        : MODELTYPE_UNSUPPORTED_SWITCH;
                }
                kind.type = lastType;
            }
            // A plain record answers as no record: only the others are kept, so that a
            // redraw's table holds its switches, not its ten thousand terminals.
            if (kind.type != MODELTYPE_OTHER || kind.danteFlag)
                kinds.records.Insert(QvzMacValue(mac), kind);
        }
    }
    {
        QMutexLocker lock(&m_labelListMutex);
        for (const CModelLabelInfo &label : qAsConst(ModelLabelInfoList)) {
            if (!label.GetSnapShotUse())
                kinds.outOfSnapshot.insert(label.GetMacAddr());
        }
    }
    return kinds;
}

QVector<QString> CModelInfo::ReadModelNames(const QVector<QByteArray> &macs)
{
    QVector<QString> names(macs.size());
    QMutexLocker lock(&m_dataListMutex);
    QList<CModelDataInfo>::iterator it;
    for (int i = 0; i < macs.size(); ++i) {
        if (FindModelDataInfo(macs.at(i), &it))
            names[i] = it->GetModelName();
    }
    return names;
}
