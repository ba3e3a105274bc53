// The user's labels: their setters, the upkeep after each comparison with the
// snapshot, the default model names and the two display texts of a device.

#include "CModelInfo.h"

#include "common/QvzConvert.h"
#include "common/QvzFlatHash.h"
#include "common/QvzLog.h"

#include <QHash>
#include <QMutexLocker>
#include <QSet>
#include <QVector>

bool CModelInfo::FindModelLabelInfo(const QByteArray &mac, QList<CModelLabelInfo>::iterator *it)
{
    const int position = FindModelLabelPosition(mac, RecordMacValue(mac));
    if (it)
        *it = position >= 0 ? ModelLabelInfoList.begin() + position : ModelLabelInfoList.end();
    return position >= 0;
}

int CModelInfo::FindModelLabelPosition(const QByteArray &mac, quint64 value)
{
    auto search = [this, &mac] {
        QList<CModelLabelInfo>::iterator it;
        if (!SearchModelLabelInfo(mac, &ModelLabelInfoList, &it))
            return -1;
        return static_cast<int>(it - ModelLabelInfoList.begin());
    };
    // Labels are kept for six-byte MACs only; anything else is looked for the long way.
    if (value == kRecordMacOther)
        return search();
    CatchUpModelLabelIndex();
    const StLabelSlot *indexed = m_labelIndex.Find(value);
    if (!indexed)
        return -1;
    // The entry's own bytes confirm it (the list may have changed under the index);
    // the row's are not read: on a large network each is a cache miss.
    const QByteArray &key = ModelLabelInfoList.at(indexed->position).GetMacAddr();
    if (key.size() == 6 && QvzMacValue(key) == value)
        return indexed->position;
    ResetModelLabelIndex();
    return search();
}

void CModelInfo::CatchUpModelLabelIndex()
{
    if (m_labelIndexed > ModelLabelInfoList.size())
        ResetModelLabelIndex();
    for (; m_labelIndexed < ModelLabelInfoList.size(); ++m_labelIndexed) {
        const CModelLabelInfo &entry = ModelLabelInfoList.at(m_labelIndexed);
        const QByteArray &key = entry.GetMacAddr();
        if (key.size() == 6)
            m_labelIndex.Insert(QvzMacValue(key), StLabelSlot{m_labelIndexed, entry.GetSnapShotUse(),
                                                              !entry.GetModelMaker().isEmpty()});
    }
}

CModelInfo::StLabelSlot *CModelInfo::FindModelLabelSlot(quint64 value)
{
    CatchUpModelLabelIndex();
    return m_labelIndex.Find(value);
}

void CModelInfo::RefreshModelLabelSlot(int position)
{
    if (position >= m_labelIndexed)
        return; // read when it is indexed
    const CModelLabelInfo &entry = ModelLabelInfoList.at(position);
    if (entry.GetMacAddr().size() != 6)
        return;
    StLabelSlot *slot = m_labelIndex.Find(QvzMacValue(entry.GetMacAddr()));
    if (!slot || slot->position != position)
        return;
    slot->snapshotUse = entry.GetSnapShotUse();
    slot->makerSet = !entry.GetModelMaker().isEmpty();
    ++m_labelSlotsChanged;
}

void CModelInfo::ResetModelLabelIndex()
{
    m_labelIndex.Clear();
    m_labelIndexed = 0;
    ++m_labelSlotsChanged;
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
                             bool create, const StLabelSaveTell &tell)
{
    bool stored = false;
    {
        QMutexLocker lock(&m_labelListMutex);
        QList<CModelLabelInfo>::iterator it;
        if (FindModelLabelInfo(mac, &it)) {
            stored = change(*it);
            RefreshModelLabelSlot(static_cast<int>(it - ModelLabelInfoList.begin()));
        } else if (create) {
            CModelLabelInfo entry;
            entry.SetMacAddr(mac);
            change(entry);
            ModelLabelInfoList.append(entry);
            stored = true;
        }
    }
    // Saved after the release: the save takes the label list itself. A save refused
    // leaves the change in memory; the caller that made it tells the user.
    if (stored)
        PostLabelFileSave(tell);
    return stored;
}

int CModelInfo::ChangeModelIcon(const QByteArray &mac, const QString &iconFile, const StLabelSaveTell &tell)
{
    ChangeLabel(mac, [&iconFile](CModelLabelInfo &entry) {
        if (entry.GetModelIconFile() == iconFile)
            return false;
        entry.SetModelIconFile(iconFile);
        return true;
    }, false, tell);
    return 0;
}

bool CModelInfo::ChangeModelLabel(const QByteArray &mac, const QString &label, const StLabelSaveTell &tell)
{
    return ChangeLabel(mac, [&label](CModelLabelInfo &entry) {
        if (entry.GetModelLabel() == label)
            return false;
        entry.SetModelLabel(label); // a text over 128 characters is refused by the record
        return true;
    }, false, tell);
}

bool CModelInfo::ChangeModelSnaplShotEnable(const QByteArray &mac, const StLabelSaveTell &tell)
{
    bool now = true;
    // A MAC without an entry counts as taking part; turning it off must be kept, so
    // the default entry is created with the new value.
    ChangeLabel(mac, [&now](CModelLabelInfo &entry) {
        now = !entry.GetSnapShotUse();
        entry.SetSnapShotUse(now);
        return true;
    }, true, tell);
    return now;
}

int CModelInfo::ChangeModelMaker(const QByteArray &mac, const QString &maker, const StLabelSaveTell &tell)
{
    ChangeLabel(mac, [&maker](CModelLabelInfo &entry) {
        if (entry.GetModelMaker() == maker)
            return false;
        entry.SetModelMaker(maker);
        return true;
    }, false, tell);
    return 0;
}

int CModelInfo::ChangeModelName(const QByteArray &mac, const QString &modelName, const StLabelSaveTell &tell)
{
    ChangeLabel(mac, [&modelName](CModelLabelInfo &entry) {
        if (entry.GetModelName() == modelName)
            return false;
        entry.SetModelName(modelName);
        return true;
    }, true, tell);
    return 0;
}

int CModelInfo::ChangeModelPowerConsumption(const QByteArray &mac, bool entered, double watts, const StLabelSaveTell &tell)
{
    ChangeLabel(mac, [entered, watts](CModelLabelInfo &entry) {
        if (entry.GetPowerConsumption() == watts && entry.GetPowerInputted() == entered)
            return false;
        entry.SetPowerConsumption(watts);
        entry.SetPowerInputted(entered);
        return true;
    }, true, tell);
    return 0;
}

int CModelInfo::ChangeConfirmExist(const QByteArray &mac, bool on, const StLabelSaveTell &tell)
{
    ChangeLabel(mac, [on](CModelLabelInfo &entry) {
        if (entry.GetConfirmExist() == on)
            return false;
        entry.SetConfirmExist(on);
        return true;
    }, true, tell);
    return 0;
}

int CModelInfo::ChangePoEPause(const QByteArray &mac, bool on, const StLabelSaveTell &tell)
{
    ChangeLabel(mac, [on](CModelLabelInfo &entry) {
        if (entry.GetPoEPause() == on)
            return false;
        entry.SetPoEPause(on);
        return true;
    }, true, tell);
    return 0;
}

int CModelInfo::ChangeAccessBrowseUrl(const QByteArray &mac, const QString &url, const StLabelSaveTell &tell)
{
    ChangeLabel(mac, [&url](CModelLabelInfo &entry) {
        const QString stored = entry.GetAccessBrowseURL();
        if ((stored.isEmpty() && url.isEmpty()) || stored == url)
            return false;
        entry.SetAccessBrowseURL(url);
        return true;
    }, true, tell);
    return 0;
}

int CModelInfo::ChangeConfigApplyInfo(const QByteArray &mac, const _SlavesConfigApplyInfo &info, const StLabelSaveTell &tell)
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
    }, false, tell);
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
    return UpkeepModelLabels(rows, nullptr);
}

int CModelInfo::UpdateModelLabelInfoList(const QList<CCompareMatchInfo> &rows, const QVector<StRowNumbers> &numbers)
{
    return UpkeepModelLabels(rows, numbers.size() == rows.size() ? &numbers : nullptr);
}

int CModelInfo::UpkeepModelLabels(const QList<CCompareMatchInfo> &rows, const QVector<StRowNumbers> *numbers)
{
    // A row's kinds matter only when its entry could end up out of the snapshot: a
    // wireless client, the computer itself, or an entry already out. Only those
    // devices are classified, before the label list is held: the kind of a device may
    // ask the Dante layer, which must not wait while the label list is held. Should
    // another thread take an entry out meanwhile, the pass stops at its row, lets go
    // of the list, classifies the rest and goes on from there.
    const QByteArray ownMac = OwnInterfaceMac();
    struct StMacHash {
        quint64 operator()(quint64 mac) const { return QvzMix64(mac); }
    };
    CQvzFlatHash<quint64, EModelType, StMacHash> kinds;
    // Only the Dante check reads the MAC; the others depend on the model name alone,
    // so they are asked once per name, on one record per name and mark.
    QHash<QString, CModelDataInfo> factsOf[2];
    QHash<QString, EModelType> kindOfName;
    auto classify = [&](const QVector<QByteArray> &macs) {
        struct StFacts {
            QString modelName;
            bool dante = false;
        };
        QVector<StFacts> facts(macs.size());
        {
            QMutexLocker lock(&m_dataListMutex);
            for (int i = 0; i < macs.size(); ++i) {
                QList<CModelDataInfo>::iterator it;
                if (!FindModelDataInfo(macs.at(i), &it))
                    continue;
                facts[i].modelName = it->GetModelName();
                facts[i].dante = it->GetModelTypeDante();
            }
        }
        for (int i = 0; i < macs.size(); ++i) {
            QHash<QString, CModelDataInfo> &shared = factsOf[facts.at(i).dante ? 1 : 0];
            auto record = shared.find(facts.at(i).modelName);
            if (record == shared.end()) {
                CModelDataInfo made;
                made.SetModelName(facts.at(i).modelName);
                made.SetModelTypeDante(facts.at(i).dante);
                record = shared.insert(facts.at(i).modelName, made);
            }
            EModelType kind = MODELTYPE_DANTE;
            if (IsModelKindDante(macs.at(i), &record.value()) != 0) {
                auto known = kindOfName.constFind(facts.at(i).modelName);
                if (known == kindOfName.constEnd())
                    known = kindOfName.insert(facts.at(i).modelName, ModelTypeOf(macs.at(i), record.value()));
                kind = known.value();
            }
            kinds.Insert(MacKey(macs.at(i)), kind);
        }
    };
    // The kind of a MAC (or of its number), or false when it is not classified yet.
    auto kindOfKey = [&kinds](quint64 key, EModelType *kind) {
        if (key == kNoMac) {
            *kind = MODELTYPE_OTHER;
            return true;
        }
        const EModelType *known = kinds.Find(key);
        if (known)
            *kind = *known;
        return known != nullptr;
    };
    // Collects the MACs not classified yet, each once.
    CQvzFlatHash<quint64, bool, StMacHash> asked;
    auto askKey = [&](const QByteArray &mac, quint64 key, QVector<QByteArray> *macs) {
        if (key != kNoMac && !kinds.Find(key) && asked.Insert(key, true).second)
            macs->append(mac);
    };
    auto ask = [&](const QByteArray &mac, QVector<QByteArray> *macs) { askKey(mac, MacKey(mac), macs); };

    // Each row as numbers, read once: the steps below look at every row again and
    // again, and on a large network each read of a row's record or bytes is a cache miss.
    QVector<StRowNumbers> read;
    if (!numbers) {
        read.resize(rows.size());
        for (int i = 0; i < rows.size(); ++i) {
            const CCompareMatchInfo &row = rows.at(i);
            read[i] = StRowNumbers{MacKey(row.GetParentMacAddr()), MacKey(row.GetMacAddr()), row.GetPortNum()};
        }
        numbers = &read;
    }
    const StRowNumbers *rowNumbers = numbers->constData();
    auto macKey = [rowNumbers](int i) { return rowNumbers[i].mac; };
    const quint64 ownKey = MacKey(ownMac);
    auto isOwn = [&](int i) {
        if (ownMac.isEmpty() || macKey(i) != ownKey)
            return false;
        return ownKey != kNoMac || rows.at(i).GetMacAddr() == ownMac;
    };

    // The snapshot use of a row's entry, from its current one; false in *known when a
    // kind it needs is not classified yet.
    auto snapshotUse = [&](bool start, int i, bool *known) {
        bool use = start;
        EModelType kind = MODELTYPE_OTHER;
        if (rowNumbers[i].port == 0xFFFFFFFFu) {
            if (!kindOfKey(rowNumbers[i].parent, &kind)) {
                *known = false;
                return false;
            }
            if (kind == MODELTYPE_ACCESS_POINT)
                use = false; // a wireless client
        }
        if (isOwn(i))
            use = false; // the computer itself
        if (use)
            return true;
        if (!kindOfKey(macKey(i), &kind)) {
            *known = false;
            return false;
        }
        // The maker's switches always take part.
        return kind == MODELTYPE_SWITCH || kind == MODELTYPE_ACCESS_POINT || kind == MODELTYPE_UNSUPPORTED_SWITCH;
    };

    // The rows' entries out of the snapshot now, then the devices whose kinds may
    // count. Only the rows' own entries are looked at: a pass over the whole label
    // list here made every call cost as much as the network is large. A six-byte MAC's
    // entry is read from its index slot alone, the slots of the rows ahead asked for
    // while one is read, so that a large network's misses overlap instead of queuing.
    // A row the last upkeep read at the same place, with no slot changed since, is not
    // looked up at all (`lastRead`, good while `lastGood`: set as each hold of the list
    // begins, cleared by a change of this upkeep's own). A MAC of other than six bytes
    // has no slot and no number of its own: it is always looked for.
    QVector<StLabelRowKnown> lastRead;
    bool lastGood = false;
    auto holdBegins = [&] {
        CatchUpModelLabelIndex();
        lastRead = m_labelRowsKnown;
        lastGood = m_labelRowsAt == m_labelSlotsChanged;
    };
    auto knownSlot = [&](int i) -> const StLabelSlot * {
        if (!lastGood || i >= lastRead.size() || macKey(i) == kNoMac)
            return nullptr;
        const StLabelRowKnown &row = lastRead.at(i);
        return row.mac == macKey(i) && row.slot.position >= 0 ? &row.slot : nullptr;
    };
    constexpr int kSlotAhead = 12;
    auto prefetchSlot = [&](int i) {
        if (i < rows.size() && !knownSlot(i))
            m_labelIndex.Prefetch(macKey(i));
    };
    auto prefetchSlots = [&](int from) {
        for (int i = from; i < qMin(from + kSlotAhead, int(rows.size())); ++i)
            prefetchSlot(i);
    };
    // The entry of row i: its position (or -1), snapshot use and whether it has a maker.
    auto entryFacts = [&](int i) {
        if (const StLabelSlot *slot = knownSlot(i))
            return *slot;
        StLabelSlot facts;
        if (macKey(i) != kNoMac) {
            if (const StLabelSlot *slot = FindModelLabelSlot(macKey(i)))
                facts = *slot;
            return facts;
        }
        facts.position = FindModelLabelPosition(rows.at(i).GetMacAddr(), macKey(i));
        if (facts.position >= 0) {
            const CModelLabelInfo &entry = ModelLabelInfoList.at(facts.position);
            facts.snapshotUse = entry.GetSnapShotUse();
            facts.makerSet = !entry.GetModelMaker().isEmpty();
        }
        return facts;
    };
    CQvzFlatHash<quint64, bool, StMacHash> outOfSnapshot;
    {
        QMutexLocker lock(&m_labelListMutex);
        holdBegins();
        prefetchSlots(0);
        for (int i = 0; i < rows.size(); ++i) {
            prefetchSlot(i + kSlotAhead);
            const StLabelSlot facts = entryFacts(i);
            if (facts.position >= 0 && !facts.snapshotUse)
                outOfSnapshot.Insert(macKey(i), true);
        }
    }
    QVector<QByteArray> first;
    for (int i = 0; i < rows.size(); ++i) {
        const bool wireless = rowNumbers[i].port == 0xFFFFFFFFu;
        if (wireless)
            ask(rows.at(i).GetParentMacAddr(), &first);
        if (wireless || isOwn(i) || outOfSnapshot.Find(macKey(i)))
            askKey(rows.at(i).GetMacAddr(), macKey(i), &first);
    }
    classify(first);

    // The maker of an OUI, asked once per OUI.
    QHash<quint64, QString> makerOf;
    auto makerFor = [&](const QByteArray &mac, quint64 key) {
        const quint64 oui = key >> 24;
        auto known = makerOf.constFind(oui);
        if (known == makerOf.constEnd())
            known = makerOf.insert(oui, GetOuiFileDataMaker(mac));
        return known.value();
    };

    // What this upkeep reads of each row, kept for the next when it read every row in
    // one hold of the list and changed no slot.
    QVector<StLabelRowKnown> readNow(rows.size());
    bool oneHold = true;
    int next = 0;
    while (next < rows.size()) {
        {
            QMutexLocker lock(&m_labelListMutex);
            holdBegins();
            const quint64 slotsAtHold = m_labelSlotsChanged;
            prefetchSlots(next);
            for (; next < rows.size(); ++next) {
                prefetchSlot(next + kSlotAhead);
                const QByteArray &mac = rows.at(next).GetMacAddr();
                const StLabelSlot facts = entryFacts(next);
                bool known = true;
                // Every new entry starts from "takes part", whatever the entry before it got.
                const bool use = snapshotUse(facts.snapshotUse, next, &known);
                if (!known)
                    break;
                readNow[next] = StLabelRowKnown{macKey(next), facts};
                if (facts.position >= 0) {
                    // The entry itself is only read when something of it changes (a MAC
                    // of no known maker keeps an empty one).
                    const bool makerNow = !facts.makerSet && !makerFor(mac, macKey(next)).isEmpty();
                    if (!makerNow && facts.snapshotUse == use)
                        continue;
                    CModelLabelInfo &entry = ModelLabelInfoList[facts.position];
                    if (entry.GetModelMaker().isEmpty())
                        entry.SetModelMaker(makerFor(mac, macKey(next)));
                    if (entry.GetSnapShotUse() != use)
                        entry.SetSnapShotUse(use);
                    RefreshModelLabelSlot(facts.position);
                    // A later row of the same MAC reads the slot as it is now.
                    lastGood = false;
                } else {
                    ModelLabelInfoList.append(CModelLabelInfo(mac, QStringLiteral(""), QStringLiteral(""),
                                                              makerFor(mac, macKey(next)), QStringLiteral(""), use,
                                                              0.0, false, false, false, QString(), QString(),
                                                              QString()));
                }
            }
            if (next == rows.size() && oneHold && m_labelSlotsChanged == slotsAtHold) {
                m_labelRowsKnown = readNow;
                m_labelRowsAt = m_labelSlotsChanged;
            }
        }
        oneHold = false;
        QVector<QByteArray> rest;
        for (int i = next; i < rows.size(); ++i) {
            ask(rows.at(i).GetParentMacAddr(), &rest);
            askKey(rows.at(i).GetMacAddr(), macKey(i), &rest);
        }
        classify(rest);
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
