// Switch information polling: common information, per-port state, traffic counters,
// setting and stack information, other VRMP managers, and the agent-list read.

#include "CModelInfo.h"
#include "common/QvzWindowWait.h"
#include "CModelInfoIntake.h"

#include "common/QvzLocalTime.h"
#include "common/QvzConvert.h"
#include "common/QvzLog.h"
#include "common/QvzTiming.h"
#include "registry/QvzStackPort.h"
#include "registry/QvzStatusDecoders.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QMutexLocker>
#include <QThread>

#include <cmath>

namespace {

// Asks a switch for its state through the network controller and files the answers in the record
// list, found by the switch's MAC text. Requests run with m_dataListMutex released; the lock is
// taken to look a record up and to store, so a record is looked up again after the requests. The
// setting words kept by SetModelDataInfoList_Stack steer the later reads: they choose between one
// request for the whole switch and single requests. The port-state read stores status, PoE and
// combo values, and the traffic read hands those same values back along with new counters, so port
// state has to be read first for a port to get counters.
constexpr int kNameBufferSize = 65;
// The fan field of a switch's status words is four bits wide.
constexpr int kMaxFans = 16;
// The PoE status a port starts with before anything is read. Bit 15 is clear in kPoeSupplyingMask,
// so a port left at this value gets neither a class nor a power.
constexpr quint32 kPoeStatusNone = 15;
// The PoE states that supply power: 2 to 6 and 18 to 21.
constexpr quint32 kPoeSupplyingMask = 0x3C007C;

// Either pointer may be null, which counts as not raised. The flags are read and not cleared here,
// so the worker loop that owns them still sees the request after the read has given up.
bool Cut(const std::atomic<bool> *stop, const std::atomic<bool> *restart)
{
    return (stop && stop->load()) || (restart && restart->load());
}

void LogFailure(const char *operation, int line, const char *request, quint32 code)
{
    qCDebug(lcRegistry, "[ERR][%s][%d] %s Failed. (code:0x%08X)", operation, line, request, code);
}

QString BufferText(const char *buffer)
{
    // The helper is told that the buffer holds 65 bytes whatever its real size, so a caller must
    // declare its buffer with kNameBufferSize.
    return QvzSwitchFieldText(buffer, kNameBufferSize);
}

// (port, value) pairs; a look-up takes the first pair of the port.
using PortValues = QList<QPair<unsigned, int>>;

int Lookup(const PortValues &list, unsigned port, int fallback, bool *found = nullptr)
{
    for (const auto &pair : list) {
        if (pair.first == port) {
            if (found)
                *found = true;
            return pair.second;
        }
    }
    // Lets a caller tell a port that is not listed from one whose listed value happens to equal
    // the fallback.
    if (found)
        *found = false;
    return fallback;
}

// Every port word of an attribute, bounded by the blocks and words really held.
template <typename Visit>
void ForEachPortWord(const StatusPortAll &attribute, Visit visit)
{
    if (attribute.EntryCount <= 1)
        return;
    // EntryCount is one more than the number of unit blocks, and the list may hold fewer than
    // announced. An EntryCount of 3 with one block held gives min(2, 1) = 1 pass.
    const int blocks = qMin(attribute.EntryCount - 1, attribute.UnitList.size());
    for (int b = 0; b < blocks; ++b) {
        const StatusPortAllUnit &unit = attribute.UnitList.at(b);
        const unsigned offset = GetStackPortNumOffset(unit.UnitId);
        // A negative PortCount counts as no ports, and a count beyond the words held is cut to the
        // list, so at(j) stays in range. Word 0 belongs to the unit's first port: with an offset
        // of 200 it is visited as port 201.
        const int words = qMin(qMax(unit.PortCount, 0), unit.PortWordList.size());
        for (int j = 0; j < words; ++j)
            visit(offset + static_cast<unsigned>(j) + 1, unit.PortWordList.at(j));
    }
}

// A copy of one port's stored values, taken so the traffic read can use them after the lock is
// released. The default status of 0 also stands for a port or switch that is not in the list.
struct StoredPort {
    quint32 status = 0;
    quint32 poeClass = 0;
    quint32 poeStatus = kPoeStatusNone;
    double power = 0.0;
    quint32 combo = 0;
};

} // namespace

// ---- Common information ------------------------------------------------------------------

int CModelInfo::GetSwCommonInfo(const std::atomic<bool> *stop, const std::atomic<bool> *restart,
                                const QByteArray &mac)
{
    // The answers are gathered in locals and stored by one call at the end, so a failed request or
    // a raised flag part-way leaves the stored record as it was.
    IQvzNetworkController *facade = Facade();
    unsigned char raw[6];
    // raw has no defined content until the conversion has returned 0, so no request may come
    // before this test.
    if (!facade || QVZCMN_ChgMacAddrStrToChar(mac, raw) != 0)
        return -1;

    char systemName[kNameBufferSize] = {};
    quint32 rc = facade->GetSystemName(raw, systemName, kNameBufferSize);
    if (rc != 0) {
        LogFailure(__func__, __LINE__, "GetSystemName", rc);
        return -1;
    }
    // The flags are tested between requests, so a stop waits for the request under way and no
    // longer. The result is the same -1 as for a failed request; a caller that must tell them
    // apart has to look at the flags itself.
    if (Cut(stop, restart))
        return -1;
    std::string ip;
    rc = facade->GetIPAddress(raw, &ip);
    if (rc != 0) {
        LogFailure(__func__, __LINE__, "GetIPAddress", rc);
        return -1;
    }
    if (Cut(stop, restart))
        return -1;
    char serial[kNameBufferSize] = {};
    rc = facade->GetSerialNumber(raw, serial, kNameBufferSize);
    if (rc != 0) {
        LogFailure(__func__, __LINE__, "GetSerialNumber", rc);
        return -1;
    }
    if (Cut(stop, restart))
        return -1;
    char revision[kNameBufferSize] = {};
    rc = facade->GetFirmwareRevision(raw, revision, kNameBufferSize, false);
    if (rc != 0) {
        LogFailure(__func__, __LINE__, "GetFirmwareRevision", rc);
        return -1;
    }
    if (Cut(stop, restart))
        return -1;
    int energySaving = 0;
    rc = facade->GetEnergySaving(raw, &energySaving);
    if (rc != 0) {
        LogFailure(__func__, __LINE__, "GetEnergySaving", rc);
        return -1;
    }
    if (Cut(stop, restart))
        return -1;

    QList<stPeripheralInfo> peripherals;
    CModelDataInfo record;
    GetModelDataInfo(mac, record);
    // Word 4 of the stored setting information picks the way. A value of 1 gets the peripherals
    // with one request; any other value asks for fan state, fan speeds and temperature one after
    // the other and builds a single entry from them.
    if (record.GetSettingInfo().Words[4] == 1) {
        StatusPeripheralAllReq request;
        request.selectorA = 1;
        request.selectorCount = 1;
        request.selectorList = {0};
        std::list<stStatusPeripheralAllRep> replies;
        rc = facade->GetStatusPeripheralAll(raw, request, &replies);
        if (rc != 0) {
            LogFailure(__func__, __LINE__, "GetStatusPeripheralAll", rc);
            return -1;
        }
        if (Cut(stop, restart))
            return -1;
        ConvertExtFuncToPeripheralInfo(&replies, &peripherals);
    } else {
        stPeripheralInfo unit;
        // The single requests carry no unit number, so their one entry is filed under unit 1.
        unit.UnitId = 1;
        int fanStatus = 0;
        rc = facade->GetFanStatus(raw, &fanStatus);
        if (rc != 0) {
            LogFailure(__func__, __LINE__, "GetFanStatus", rc);
            return -1;
        }
        if (Cut(stop, restart))
            return -1;
        unit.FanStatus = fanStatus;
        for (int fan = 1; fan <= kMaxFans; ++fan) {
            int rpm = 0;
            rc = facade->GetFanRpm(raw, fan, &rpm);
            // Tested before the general failure check, because code 2 is the normal end of the fan
            // list and must not fail the whole read. A switch with two fans answers fan 3 with 2,
            // and the list keeps two entries.
            if (rc == 2) // the switch has no such fan
                break;
            if (rc != 0) {
                LogFailure(__func__, __LINE__, "GetFanRpm", rc);
                return -1;
            }
            if (Cut(stop, restart))
                return -1;
            // A successful answer of -1 ends the list as well: this fan is not added and higher
            // numbers are not asked.
            if (rpm == -1)
                break;
            stPeripheralFan entry;
            entry.FanNo = fan;
            entry.Rpm = rpm;
            unit.FanList.append(entry);
        }
        int temperature = 0;
        rc = facade->GetTemperature(raw, &temperature);
        if (rc != 0) {
            LogFailure(__func__, __LINE__, "GetTemperature", rc);
            return -1;
        }
        if (Cut(stop, restart))
            return -1;
        unit.Temperature = temperature;
        unit.TemperatureStatus = 0;
        peripherals.append(unit);
    }
    int linkAggregation = 0;
    rc = facade->GetLingAggregationType(raw, &linkAggregation);
    if (rc != 0) {
        LogFailure(__func__, __LINE__, "GetLingAggregationType", rc);
        return -1;
    }
    if (Cut(stop, restart))
        return -1;

    SetModelDataSwDetailInfo(mac, BufferText(systemName), QString::fromStdString(ip), BufferText(serial),
                             BufferText(revision), energySaving, peripherals, linkAggregation);
    // Told after the store, so a host that reads the record back on the notice finds the new
    // values.
    if (IsSelected(mac)) {
        qCDebug(lcRegistry) << "** [Emit] NotifyDetailDevInfoUpdate *****";
        m_host->NotifyDetailDevInfoUpdate();
        qCDebug(lcRegistry) << "** [Emit] NotifyConnectPortInfoUpdate *****";
        m_host->NotifyConnectPortInfoUpdate();
    }
    return 0;
}

int CModelInfo::SetModelDataSwDetailInfo(const QByteArray &mac, const QString &systemName, const QString &ip,
                                         const QString &serial, const QString &revision, int energySaving,
                                         const QList<stPeripheralInfo> &peripherals, int linkAggregationType)
{
    // The model-name type may ask the Dante layer: never while the device list is held.
    CModelDataInfo before;
    GetModelDataInfo(mac, before);
    const EModelNameType type = GetModelNameType(mac, &before);

    // Stays false for a record added below, so the address notice goes out just for a switch
    // already listed whose address differs from the stored one.
    bool ipChanged = false;
    bool syncLabel = false;
    // This and treeChanged start as true for the branch that adds a record, which does not set
    // them; the branch for a known record overwrites both.
    bool shownChanged = true;
    bool treeChanged = true;
    CModelDataInfo copy;
    {
        QMutexLocker lock(&m_dataListMutex);
        QList<CModelDataInfo>::iterator it;
        if (FindModelDataInfo(mac, &it)) {
            const bool nameChanged = it->GetSysName() != systemName;
            bool changed = false;
            // A new name alone moves the update time and refreshes the agent facts, but leaves
            // syncLabel false, so the label information is not synchronised for it.
            if (nameChanged) {
                it->SetSysName(systemName);
                changed = true;
            }
            // Has to be a copy, not a reference into the record: it is compared with the candidate
            // again after the record has been overwritten.
            const CModelDetailInfo stored = it->GetModelDetailInfo();
            ipChanged = stored.GetIpAddr() != ip;
            // Compared as they would be stored: a serial number "@" is kept as a null
            // text and an empty peripheral list is refused, so neither counts as new.
            CModelDetailInfo candidate = stored;
            candidate.SetIpAddr(ip);
            candidate.SetSerialNumber(serial);
            candidate.SetFirmwareRevision(revision);
            candidate.SetEnergySaving(energySaving);
            candidate.SetPeripheralInfo(peripherals);
            candidate.SetLinkAggregationType(linkAggregationType);
            const bool detailChanged = ipChanged || candidate.GetSerialNumber() != stored.GetSerialNumber()
                || candidate.GetFirmwareRevision() != stored.GetFirmwareRevision()
                || candidate.GetEnergySaving() != stored.GetEnergySaving()
                || stored.ComparePeripheralInfo(candidate.GetPeripheralInfoAll()) != 0
                || candidate.GetLinkAggregationType() != stored.GetLinkAggregationType();
            if (detailChanged) {
                it->SetModelDetailInfo(candidate);
                // Uses the type worked out before the lock was taken; calling GetModelNameType
                // here would break the rule given at the top of this method.
                it->UpdateColorModelName(type);
                syncLabel = true;
                changed = true;
            }
            // A poll that reads back the same values leaves the time alone, so it marks the last
            // change seen and not the last poll.
            if (changed)
                it->SetUpdateTime(QvzCurrentDateTime());
            // Copied while the lock is held, because the iterator may not be used once another
            // thread can change the list.
            if (syncLabel)
                copy = *it;
            shownChanged = nameChanged || !SameShownDetail(stored, candidate);
            treeChanged = candidate.GetSerialNumber() != stored.GetSerialNumber();
        } else {
            // A switch not yet listed gets its record here. SetModelDataInfoList_Stack and
            // GetSlaveInfoData differ: they fill in a record that exists and add none.
            CModelDataInfo record;
            record.SetMacAddr(mac);
            record.SetUpdateTime(QvzCurrentDateTime());
            record.SetSysName(systemName);
            CModelDetailInfo detail;
            detail.SetIpAddr(ip);
            detail.SetSerialNumber(serial);
            detail.SetFirmwareRevision(revision);
            detail.SetEnergySaving(energySaving);
            detail.SetPeripheralInfo(peripherals);
            detail.SetLinkAggregationType(linkAggregationType);
            record.SetModelDetailInfo(detail);
            record.UpdateColorModelName(type);
            ModelDataInfoList.append(record);
            copy = record;
            syncLabel = true;
        }
    }
    // The notices wait until the mutex is released, so a receiver that calls back into the
    // registry does not run into a lock this thread still holds.
    if (ipChanged && m_host) {
        qCDebug(lcRegistry) << "** [Emit] NotifyIpAddrSettingChange *****";
        m_host->NotifyIpAddrSettingChange(mac, ip);
    }
    if (syncLabel)
        syncColorModelNameInfo(mac, copy);
    if (shownChanged)
        NotifyAgentFacts();
    // The tree names a switch by its serial number: a new one (another unit behind the
    // MAC) is shown now, not at the next change of the network.
    if (treeChanged) {
        if (IQvzRegistryNetworkManager *network = Network())
            network->SendNetworkUpdateEventNotify(1, QStringLiteral("Switch Detail Update."));
    }
    return 0;
}

int CModelInfo::GetSwCommonFanStatus(const std::atomic<bool> *, const std::atomic<bool> *, const QByteArray &)
{
    return 0;
}

// ---- Per-port state ---------------------------------------------------------------------

int CModelInfo::GetSwDetailInfo(const std::atomic<bool> *stop, const std::atomic<bool> *restart,
                                const QByteArray &mac)
{
    // Ports are stored one at a time as they are read, unlike the common information. A cut or a
    // failed request part-way leaves the earlier ports new and the later ones as they were, and
    // the closing notices to the host are not sent.
    CModelDataInfo record;
    GetModelDataInfo(mac, record);
    IQvzNetworkController *facade = Facade();
    unsigned char raw[6];
    if (!facade || !QVZCMN_IsEnableMacAddress(mac) || QVZCMN_ChgMacAddrStrToChar(mac, raw) != 0)
        return -1;

    const CAddDeviceInfoManager *catalog = CAddDeviceInfoManager::getInstance();
    const EModelNameType type = catalog->getModelNameType(record.GetModelName());
    const quint16 firstCombo = catalog->getStartComboPortNum(type);
    const bool detailedSupply = catalog->getMaxSupply(type);
    const bool poeTab = catalog->isPoeTabVisible(type);
    const bool sfpRxPower = catalog->getStatusPortSfpRxPower(type);

    QList<unsigned> sizes;
    QList<unsigned> ends;
    QVZCMN_CalcPortSizeStack_MDI(&record, sizes, ends);
    // Word 3 says which port values come from the bulk answer: bit 0 the port status, bit 1 the
    // PoE state, bit 2 the supplied power. With a value of 3, status and PoE state are taken from
    // the lists, while the power is asked for port by port.
    const quint32 bits = record.GetSettingInfo().Words[3];
    const bool bitStatus = bits & 0x1u;
    const bool bitPoe = bits & 0x2u;
    const bool bitSupply = bits & 0x4u;

    PortValues speedList;
    PortValues comboList;
    PortValues poeList;
    PortValues supplyList;
    // The lists are built from the stored detail and not from a result of this call, so the detail
    // must be fetched after the call has succeeded.
    if (ExtFunc_GetStatusPortAll(this, facade, mac) == 0) {
        CModelDetailInfo detail;
        GetModelDetailInfo(mac, detail);
        if (bitStatus) {
            if (IQvzRegistryNetworkManager *network = Network()) {
                const unsigned changes = network->UpdateStackLinkStatusNotification(mac);
                network->SendNetworkUpdateEventNotify(changes, QStringLiteral("Update StackLinkState."));
            }
            ForEachPortWord(detail.GetStatusPortAll(), [&](unsigned port, int word) {
                speedList.append(qMakePair(port, AnalysisSPA_StatusPortSpeed(word)));
                // A port whose word fails this test gets no pair, and its combo look-up further
                // down falls back to 0.
                if (AnalysisSPA_LinkDownUp(word) == 0)
                    comboList.append(qMakePair(port, AnalysisSPA_StatusComboPort(word)));
            });
        }
        if (bitPoe)
            ForEachPortWord(detail.GetStatusPortAll_At1(),
                            [&](unsigned port, int word) { poeList.append(qMakePair(port, word)); });
        if (bitSupply)
            ForEachPortWord(detail.GetStatusPortAll_At2(),
                            [&](unsigned port, int word) { supplyList.append(qMakePair(port, word)); });
    }

    const unsigned portCount = GetModelDataInfoPortCnt(mac);
    for (unsigned r = 1; r <= portCount; ++r) {
        // r counts the ports of all units without a gap; p is the number the requests and the
        // stored port records use. Mixing them up would file values under another port as soon as
        // the two numberings differ.
        const unsigned p = QVZCMN_ChgPortNumStack(r, sizes, ends);
        int poeStatus = static_cast<int>(kPoeStatusNone);
        int poeClass = 0;
        double power = 0.0;
        int combo = 0;

        int status = 0;
        if (bitStatus) {
            // A port absent from the bulk answer is treated like one with status 0: its stored
            // entry is removed and nothing more is read for it.
            bool found = false;
            status = Lookup(speedList, p, 0, &found);
            if (!found) {
                DelModelPortInfo(mac, p, true);
                continue;
            }
        } else {
            const quint32 rc = facade->GetPortSpeed(raw, static_cast<int>(p), &status);
            // A failed status request ends the whole read, since the steps below depend on the
            // status. Failed PoE requests are logged and the loop goes on.
            if (rc != 0) {
                LogFailure(__func__, __LINE__, "GetPortSpeed", rc);
                return -1;
            }
            if (Cut(stop, restart))
                return -1;
        }
        if (status == 0) {
            DelModelPortInfo(mac, p, true);
            continue;
        }

        bool readSupply = false;
        if (bitPoe) {
            const int word = Lookup(poeList, p, 0);
            // Just result 2 carries a real PoE state and leads to the supply step. Result 1 gives
            // status 0 and the rest give 17; a port without a word is judged as word 0.
            switch (AnalysisSPA_PoeFuncJdg(word)) {
            case 1: poeStatus = 0; break;
            case 2: poeStatus = AnalysisSPA_StatusPoeState(word); readSupply = true; break;
            default: poeStatus = 17; break;
            }
        } else if (poeTab) {
            int value = 0;
            const quint32 rc = facade->GetPoeStatus(raw, static_cast<int>(p), &value);
            // On failure the status keeps its starting 15, which the mask test below refuses, so
            // the port is still stored, with class 0 and power 0.
            if (rc != 0)
                LogFailure(__func__, __LINE__, "GetPoeStatus", rc);
            else
                poeStatus = value;
            if (Cut(stop, restart))
                return -1;
            readSupply = true;
        }

        if (readSupply) {
            if (Cut(stop, restart))
                return -1;
            // The range test has to come first, as a shift by a negative count or by 32 and more
            // is undefined. Status 3 gives bit 0x8, which is in 0x3C007C, so class and power are
            // read; status 7 gives 0x80, which is not, and both stay 0.
            if (poeStatus >= 0 && poeStatus <= 21 && (kPoeSupplyingMask & (1u << poeStatus))) {
                poeClass = PoEFuncStatus2PoEDetectClass(poeStatus);
                // The model decides the form of the power: a double for those with detailed
                // supply, taken from the bulk words or from a request for this port, and an
                // integer for the others. If the request fails, the power stays 0.
                if (detailedSupply) {
                    if (bitSupply) {
                        power = AnalysisSPA_StatusPoeSupplyDetail(Lookup(supplyList, p, 0));
                    } else {
                        double watts = 0.0;
                        const quint32 rc = facade->GetPoeSupplyDetailStatus(raw, static_cast<int>(p), &watts);
                        if (rc != 0)
                            LogFailure(__func__, __LINE__, "GetPoeStatus", rc);
                        else
                            power = watts;
                    }
                } else {
                    int supply = 0;
                    const quint32 rc = facade->GetPoeSupplyStatus(raw, static_cast<int>(p), &supply);
                    if (rc != 0)
                        LogFailure(__func__, __LINE__, "GetPoeStatus", rc);
                    else
                        power = supply;
                }
                if (Cut(stop, restart))
                    return -1;
            }
        }

        if (firstCombo != CAddDeviceInfoManager::NoComboPort) {
            if (bitStatus) {
                combo = Lookup(comboList, p, 0);
            } else if (p % 200 >= firstCombo) {
                // The remainder by 200 strips the unit's share from a stack port number, so
                // firstCombo holds for any unit. With firstCombo 25, port 225 gives 25 and is
                // asked, while port 224 gives 24 and keeps combo 0.
                quint32 rc = facade->GetStatusComboPort(raw, static_cast<int>(p), &combo);
                if (rc != 0) {
                    LogFailure(__func__, __LINE__, "GetStatusComboPort", rc);
                    return -1;
                }
                if (Cut(stop, restart))
                    return -1;
                if (sfpRxPower) {
                    int rxPower = 0;
                    rc = facade->GetStatusPortSfpRxPower(raw, static_cast<int>(p), &rxPower);
                    if (rc != 0) {
                        LogFailure(__func__, __LINE__, "GetStatusPortSfpRxPower", rc);
                        return -1;
                    }
                    if (Cut(stop, restart))
                        return -1;
                    SetModelPortInfoSfpRecvPortStatus(mac, p, static_cast<unsigned>(rxPower));
                }
            }
        }

        // The two zeros stand in the places of the sent and received counters, which this read
        // does not have. The last argument marks the call as the port-state read, as opposed to
        // the traffic read.
        SetModelPortInfo(mac, p, status, 0, 0, poeClass, poeStatus, power, combo, SET_PORT_INFO_SW_DETAIL);
    }

    if (IsSelected(mac)) {
        qCDebug(lcRegistry) << "** [Emit] NotifyConnectPortInfoUpdate *****";
        m_host->NotifyConnectPortInfoUpdate();
        qCDebug(lcRegistry) << "** [Emit] NotifyDetailDevInfoUpdate *****";
        m_host->NotifyDetailDevInfoUpdate();
    }
    return 0;
}

// ---- Traffic counters ---------------------------------------------------------------------

int CModelInfo::GetSwDetailInfo_BandwidthUsage(const std::atomic<bool> *stop, const std::atomic<bool> *restart,
                                               const QByteArray &mac)
{
    CModelDataInfo record;
    GetModelDataInfo(mac, record);
    IQvzNetworkController *facade = Facade();
    unsigned char raw[6];
    if (!facade || !QVZCMN_IsEnableMacAddress(mac) || QVZCMN_ChgMacAddrStrToChar(mac, raw) != 0)
        return -1;
    QList<unsigned> sizes;
    QList<unsigned> ends;
    QVZCMN_CalcPortSizeStack_MDI(&record, sizes, ends);

    auto readStored = [this, &mac](unsigned port) {
        StoredPort stored;
        // Held for this one look-up and released on return, so the retry below can sleep while
        // another thread stores the port.
        QMutexLocker lock(&m_dataListMutex);
        QList<CModelDataInfo>::iterator it;
        if (!FindModelDataInfo(mac, &it))
            return stored;
        QList<CModelPortInfo>::iterator portIt;
        if (!it->SearchModelPortInfo(port, &portIt))
            return stored;
        stored.status = portIt->GetPortStatus();
        stored.poeClass = portIt->GetPoeClass();
        stored.poeStatus = portIt->GetPoeStatus();
        stored.power = portIt->GetPortSupplyElectricEnergy();
        stored.combo = portIt->GetComboStatus();
        return stored;
    };
    // A supplied power that reads NaN is re-read for a bounded time, without the lock
    // during the waits, as another thread may be storing the port just then.
    auto stored = [&readStored](unsigned running, unsigned port) {
        StoredPort values = readStored(port);
        if (!std::isnan(values.power))
            return values;
        QElapsedTimer timer;
        timer.start();
        qCDebug(lcRegistry).noquote() << QStringLiteral("Port:%1 dPoeSupplyStatus is nan. Try to retry.").arg(running);
        while (std::isnan(values.power) && timer.elapsed() < QvzTiming::Ms(QvzTiming::PoeSupplyNanRetry)) {
            // Just the power is refreshed; status, class and combo stay as first read. The loop
            // ends at the first real number or when the retry time is over, and a power that is
            // still NaN then is returned as it is.
            values.power = readStored(port).power;
            if (std::isnan(values.power)) {
                QvzWindowWait::Note("PoE power read", QvzTiming::Ms(QvzTiming::WorkerTick));
                QThread::msleep(static_cast<unsigned long>(QvzTiming::Ms(QvzTiming::WorkerTick)));
            }
        }
        qCDebug(lcRegistry).noquote() << QStringLiteral("Retry time : %1ms").arg(timer.elapsed());
        if (std::isnan(values.power))
            qCDebug(lcRegistry) << "failed to get again dPoeSupplyStatus.";
        else
            qCDebug(lcRegistry).noquote()
                << QStringLiteral("succeeded to get again dPoeSupplyStatus. power supply: %1").arg(values.power, 0, 'g', 6);
        return values;
    };
    auto store = [this, &mac](unsigned port, const StoredPort &values, quint64 tx, quint64 rx) {
        // Status 0 also covers a port that readStored did not find, so counters are never stored
        // for a port without a known status.
        if (values.status != 0)
            SetModelPortInfo(mac, port, static_cast<int>(values.status), tx, rx, static_cast<int>(values.poeClass),
                             static_cast<int>(values.poeStatus), values.power, static_cast<int>(values.combo),
                             SET_PORT_INFO_BANDWIDTH);
        else
            DelModelPortInfo(mac, port, true);
    };

    const unsigned portCount = GetModelDataInfoPortCnt(mac);
    // Bit 0x10 of word 12 selects one request that brings the counters together; without it, each
    // port in use costs two requests.
    if (record.GetSettingInfo().Words[12] & 0x10u) {
        std::list<stStatusPortAllV2AttributeId4Rep> replies;
        const QList<int> kinds = {3, 4};
        if (ExtFunc_GetStatusPortAllV2_AttributeID4(this, facade, mac, 0, 0, 1, 2, &kinds, &replies) != 0) {
            LogFailure(__func__, __LINE__, "ExtFunc_GetStatusPortAllV2_AttributeID4", 0xFFFFFFFFu);
            return -1;
        }
        // Tested once, before the loop: GetPortTraffic works on the replies already held and is
        // given no switch address, so no request follows for a single port.
        if (Cut(stop, restart))
            return -1;
        const int stackMode = static_cast<int>(record.GetStackInfo().StackMode);
        for (unsigned r = 1; r <= portCount; ++r) {
            const unsigned p = QVZCMN_ChgPortNumStack(r, sizes, ends);
            const StoredPort values = stored(r, p);
            unsigned long long tx = 0;
            unsigned long long rx = 0;
            // Ports with status 0 or 8 are not looked up. A port with status 8 is stored with both
            // counters 0, and one with status 0 is removed by the store step.
            if (values.status != 0 && values.status != 8) {
                if (facade->GetPortTraffic(&replies, p, &tx, &rx, stackMode) != 0)
                    return -1;
            }
            store(p, values, tx, rx);
        }
    } else {
        for (unsigned r = 1; r <= portCount; ++r) {
            const unsigned p = QVZCMN_ChgPortNumStack(r, sizes, ends);
            const StoredPort values = stored(r, p);
            quint64 tx = 0;
            quint64 rx = 0;
            if (values.status != 0 && values.status != 8) {
                quint32 rc = facade->GetPortTxTraffic(raw, static_cast<int>(p), &tx);
                if (rc != 0) {
                    LogFailure(__func__, __LINE__, "GetPortTxTraffic", rc);
                    return -1;
                }
                if (Cut(stop, restart))
                    return -1;
                // Both counters must be in hand before the port is stored. A failure or a cut
                // between the two requests leaves the port's earlier pair untouched, so a new tx
                // is never stored beside an old rx.
                rc = facade->GetPortRxTraffic(raw, static_cast<int>(p), &rx);
                if (rc != 0) {
                    LogFailure(__func__, __LINE__, "GetPortRxTraffic", rc);
                    return -1;
                }
                if (Cut(stop, restart))
                    return -1;
            }
            store(p, values, tx, rx);
        }
    }

    if (IsSelected(mac)) {
        qCDebug(lcRegistry) << "** [Emit] NotifyConnectPortInfoUpdate *****";
        m_host->NotifyConnectPortInfoUpdate();
        qCDebug(lcRegistry) << "** [Emit] NotifyDetailDevInfoUpdate *****";
        m_host->NotifyDetailDevInfoUpdate();
    }
    return 0;
}

// ---- Setting and stack information ----------------------------------------------------------

int CModelInfo::SetModelDataInfoList_Stack(const QByteArray &mac)
{
    // The result of the conversion is not looked at, so raw has to start as zeros for the test
    // that follows to work on defined bytes.
    unsigned char raw[6] = {};
    QVZCMN_ChgMacAddrStrToChar(mac, raw);
    if (QVZCMN_IsInitMacAddress(raw, 6))
        return 0;
    {
        QMutexLocker lock(&m_dataListMutex);
        // A mere test for presence, so no iterator is asked for. A switch that is not listed costs
        // no request and returns 0, as there is nothing to fill in.
        if (!FindModelDataInfo(mac, nullptr))
            return 0;
    }
    IQvzNetworkController *facade = Facade();
    if (!facade)
        return 0;

    // The later steps test this local copy and not the stored record. If the switch does not offer
    // setting-info, the words stay as constructed and the stored ones are not touched.
    SettingInfo words;
    if (facade->isEnableExtendedFuncton(mac, "setting-info", SWITCH_ACCESS_GET)) {
        std::list<stSettingInfoRep> replies;
        const quint32 rc = facade->GetSettingInfo(raw, &replies);
        if (rc != 0) {
            LogFailure(__func__, __LINE__, "GetSettingInfo", rc);
            return -1;
        }
        ConvertExtFuncToModelInfo_SettingInfo(&replies, &words);
        QMutexLocker lock(&m_dataListMutex);
        QList<CModelDataInfo>::iterator it;
        // Looked up anew because the lock was free during the request: the record may have moved
        // or gone, in which case the words are kept just for the steps below.
        if (FindModelDataInfo(mac, &it))
            it->SetSettingInfo(words);
    }
    if ((words.Words[5] & 0x1u) && facade->isEnableExtendedFuncton(mac, "status-vrmp-info", SWITCH_ACCESS_GET)) {
        stStatusVrmpInfoRep reply;
        // Both numbers get a value before the request, so a reply that fills in neither reads as
        // zero managers.
        reply.firstValue = ExtFuncIntegerValue(0);
        reply.managerCount = ExtFuncIntegerValue(0);
        // A failed read reports nothing, whatever it left in the reply.
        if (facade->GetStatusVrmpInfo(raw, &reply) == 0)
            VrmpMasterDuplicateNotify(mac, &reply);
    }
    if (facade->isEnableExtendedFuncton(mac, "stack-info", SWITCH_ACCESS_GET) && words.Words[2] == 2) {
        std::list<stStackInfoRep> replies;
        const quint32 rc = facade->GetStackInfo(raw, &replies);
        // By now the setting words are already stored; a failure here returns -1 but does not take
        // them back.
        if (rc != 0) {
            LogFailure(__func__, __LINE__, "GetStackInfo", rc);
            return -1;
        }
        StackInfo stack;
        ConvertExtFuncToModelInfo_StackInfo(&replies, &stack);
        QMutexLocker lock(&m_dataListMutex);
        QList<CModelDataInfo>::iterator it;
        if (FindModelDataInfo(mac, &it))
            it->SetStackInfo(stack);
    }
    return 0;
}

void CModelInfo::VrmpMasterDuplicateNotify(const QByteArray &mac, const stStatusVrmpInfoRep *reply)
{
    IQvzRegistryNetworkManager *network = Network();
    if (!reply || !network)
        return;
    const qint64 announced = ExtFuncValueInteger(reply->managerCount);
    // The announced number is not relied on alone. With 5 announced and 3 entries held, 3 are
    // read; zero or a negative number reads none.
    const int count = announced <= 0 ? 0 : static_cast<int>(qMin<qint64>(announced, reply->managers.size()));
    for (int i = 0; i < count; ++i) {
        const stStatusVrmpInfoManagerRep &entry = reply->managers.at(i);
        // A MAC address has six bytes, and the conversion below takes a bare pointer without a
        // length. A shorter entry is passed over and the rest of the list is still handled.
        if (entry.managerMac.valueLength < 6) {
            qCDebug(lcRegistry) << "status-vrmp-info entry without a whole MAC skipped";
            continue;
        }
        QByteArray other;
        QVZCMN_ChgMacAddrCharToStr(entry.managerMac.value, &other);
        // timeValue2 is handed over ahead of timeValue1, the reverse of what their names suggest,
        // so keep this order when editing. An update and a notification follow for each entry with
        // a whole MAC.
        const unsigned bits = network->UpdateVrmpMasterDuplicate(mac, ExtFuncValueInteger(entry.timeValue2),
                                                                 ExtFuncValueInteger(entry.timeValue1), other);
        network->SendNetworkUpdateEventNotify(bits, QStringLiteral("VRMP Master Duplicate Detected."));
    }
}

int CModelInfo::GetVrmpDuplicateDataMap(const QByteArray &mac, QMap<QByteArray, qint64> *map)
{
    QMutexLocker lock(&m_dataListMutex);
    QList<CModelDataInfo>::iterator it;
    if (!FindModelDataInfo(mac, &it))
        return -1;
    // A null map is allowed and turns the call into a test for the record. Otherwise the caller
    // gets its own copy, made under the lock.
    if (map)
        *map = it->GetVrmpDuplicateData();
    return 0;
}

int CModelInfo::SetVrmpDuplicateDataMap(const QByteArray &mac, const QMap<QByteArray, qint64> &map)
{
    QMutexLocker lock(&m_dataListMutex);
    QList<CModelDataInfo>::iterator it;
    if (!FindModelDataInfo(mac, &it))
        return -1;
    // Replaces the whole map. Get and Set take the lock separately, so a caller that reads, edits
    // and writes back must keep other writers out in between, or their entries are overwritten.
    it->SetVrmpDuplicateData(map);
    return 0;
}

int CModelInfo::ClearVrmpDuplicateDataMap(const QByteArray &mac)
{
    QMutexLocker lock(&m_dataListMutex);
    QList<CModelDataInfo>::iterator it;
    if (!FindModelDataInfo(mac, &it))
        return -1;
    // Empties the map and leaves the record itself in the list.
    it->ClearVrmpDuplicateData();
    return 0;
}

// ---- Agent-list read ------------------------------------------------------------------------

int CModelInfo::GetSlaveInfoData(const QByteArray &mac)
{
    {
        QMutexLocker lock(&m_dataListMutex);
        if (!FindModelDataInfo(mac, nullptr)) {
            qCDebug(lcRegistry, "[%s][%d] TargetInfo NotFound:%s", __func__, __LINE__,
                    qUtf8Printable(QVZCMN_ConvertMACAddress4Display(mac)));
            return -1;
        }
    }
    IQvzNetworkController *facade = Facade();
    unsigned char raw[6];
    if (!facade || QVZCMN_ChgMacAddrStrToChar(mac, raw) != 0)
        return -1;
    qCDebug(lcRegistry, "[%s][%d] GetSlaveInfo target:%s", __func__, __LINE__,
            qUtf8Printable(QVZCMN_ConvertMACAddress4Display(mac)));

    // This read takes no stop or restart flag: the four requests run on until they are done or one
    // fails. Nothing is stored before all four have succeeded.
    char systemName[kNameBufferSize] = {};
    quint32 rc = facade->GetSystemName(raw, systemName, kNameBufferSize);
    if (rc != 0) {
        LogFailure(__func__, __LINE__, "GetSystemName", rc);
        return -1;
    }
    std::string ip;
    rc = facade->GetIPAddress(raw, &ip);
    if (rc != 0) {
        LogFailure(__func__, __LINE__, "GetIPAddress", rc);
        return -1;
    }
    char serial[kNameBufferSize] = {};
    rc = facade->GetSerialNumber(raw, serial, kNameBufferSize);
    if (rc != 0) {
        LogFailure(__func__, __LINE__, "GetSerialNumber", rc);
        return -1;
    }
    char revision[kNameBufferSize] = {};
    rc = facade->GetFirmwareRevision(raw, revision, kNameBufferSize, false);
    if (rc != 0) {
        LogFailure(__func__, __LINE__, "GetFirmwareRevision", rc);
        return -1;
    }

    bool shownChanged = false;
    {
        QMutexLocker lock(&m_dataListMutex);
        QList<CModelDataInfo>::iterator it;
        // The record may have been removed during the requests. The values are then dropped, no
        // notice is sent, and the result is still 0.
        if (FindModelDataInfo(mac, &it)) {
            const QString name = BufferText(systemName);
            const CModelDetailInfo stored = it->GetModelDetailInfo();
            // Starts from the stored detail, so energy saving, peripherals and link aggregation,
            // which are not read here, keep their values.
            CModelDetailInfo detail = stored;
            detail.SetIpAddr(QString::fromStdString(ip));
            detail.SetSerialNumber(BufferText(serial));
            detail.SetFirmwareRevision(BufferText(revision));
            // Must stand before the two setters: after SetSysName the record would be compared
            // with its own new name, and a change of name would go unseen.
            shownChanged = it->GetSysName() != name || !SameShownDetail(stored, detail);
            it->SetSysName(name);
            it->SetModelDetailInfo(detail);
        }
    }
    // The tables of the agent view in sight show what was read, without waiting for
    // the next change of the network.
    if (shownChanged)
        NotifyAgentFacts();
    return 0;
}
