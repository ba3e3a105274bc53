// Discovery intake: what the network model discovers becomes a device record.

#include "CModelInfoIntake.h"

#include "CModelInfo.h"
#include "CModelInfoThreads.h"
#include "common/QvzLocalTime.h"
#include "common/QvzConvert.h"
#include "common/QvzLog.h"

#include <QDateTime>
#include <QMutexLocker>

#include <cstring>

// A cut name is dropped back to its last whole character, not shown with a
// replacement character; anything else, malformed or not, stays as it came.
QString QvzSwitchFieldText(const char *field, int size)
{
    int length = static_cast<int>(qstrnlen(field, static_cast<uint>(size)));
    int lead = length;
    int continuation = 0;
    while (lead > 0 && continuation < 3 && (static_cast<uchar>(field[lead - 1]) & 0xC0) == 0x80) {
        --lead;
        ++continuation;
    }
    if (lead > 0) {
        const uchar first = static_cast<uchar>(field[lead - 1]);
        int needed = 0;
        if ((first & 0xE0) == 0xC0)
            needed = 2;
        else if ((first & 0xF0) == 0xE0)
            needed = 3;
        else if ((first & 0xF8) == 0xF0)
            needed = 4;
        if (needed > continuation + 1)
            length = lead - 1;
    }
    return QString::fromUtf8(field, length);
}

namespace {

// Whether a stored text is what QvzSwitchFieldText would make of the field. Every search
// cycle brings each switch's names again, nearly always unchanged: an ASCII field
// (any switch's names in practice) is compared in place, without building a text.
bool SameFieldText(const QString &stored, const char *field, int size)
{
    const int length = static_cast<int>(qstrnlen(field, static_cast<uint>(size)));
    for (int i = 0; i < length; ++i) {
        if (static_cast<uchar>(field[i]) >= 0x80)
            return stored == QvzSwitchFieldText(field, size);
    }
    return stored == QLatin1String(field, length);
}

// Whether a record already holds the identity a reply carries.
bool SameIdentity(const CModelDataInfo &record, const StSearchReply *reply)
{
    if (record.GetStackNo() != static_cast<quint32>(reply->stacked) || record.GetPortCnt() != reply->portCount
        || !SameFieldText(record.GetModelName(), reply->modelName, sizeof reply->modelName)
        || !SameFieldText(record.GetSysName(), reply->systemName, sizeof reply->systemName))
        return false;
    const QStringList stack = record.GetStackList();
    constexpr int members = sizeof reply->stackModelName / sizeof reply->stackModelName[0];
    if (stack.size() != members)
        return false;
    for (int i = 0; i < members; ++i) {
        if (!SameFieldText(stack.at(i), reply->stackModelName[i], sizeof reply->stackModelName[i]))
            return false;
    }
    return true;
}

// The record's identity as the reply has it.
void TakeIdentity(CModelDataInfo *record, const StSearchReply *reply)
{
    QStringList stack;
    for (const auto &member : reply->stackModelName)
        stack.append(QvzSwitchFieldText(member, sizeof member));
    record->SetModelName(QvzSwitchFieldText(reply->modelName, sizeof reply->modelName));
    record->SetStackList(stack);
    record->SetStackNo(static_cast<quint32>(reply->stacked));
    record->SetSysName(QvzSwitchFieldText(reply->systemName, sizeof reply->systemName));
    record->SetPortCnt(reply->portCount);
}
} // namespace

int CModelInfo::SetModelDataInfoList(const StSearchReply *reply)
{
    if (!reply || QVZCMN_IsInitMacAddress(reply->mac, WPC_MAC_LEN))
        return 0;
    // The look-up key is kept from one reply to the next (replies come on one
    // thread): an unchanged reply, nearly every one, allocates nothing. data() copies
    // the key first when a record took it.
    thread_local QByteArray key;
    key.resize(WPC_MAC_LEN);
    memcpy(key.data(), reply->mac, WPC_MAC_LEN);
    QByteArray mac;
    QString defaultName;
    {
        QMutexLocker lock(&m_dataListMutex);
        QList<CModelDataInfo>::iterator it;
        if (FindModelDataInfo(key, &it)) {
            if (SameIdentity(*it, reply))
                return 0;
            TakeIdentity(&*it, reply);
            defaultName = CreateLabelSettingDefaultModelName(*it);
            it->SetDefaultName(defaultName);
        } else {
            CModelDataInfo record;
            record.SetMacAddr(key);
            record.SetUpdateTime(QvzCurrentDateTime());
            TakeIdentity(&record, reply);
            defaultName = CreateLabelSettingDefaultModelName(record);
            record.SetDefaultName(defaultName);
            ModelDataInfoList.append(record);
        }
        mac = key;
    }
    // Started after the device list is released: its pass reads the record through
    // the registry's getters anyway.
    auto *poe = new CPoEPortSupplyAllStartThread(this, mac);
    {
        QMutexLocker lock(&m_poeThreadListMutex);
        PoEPortSupplyAllStartThreadList.append(poe);
        poe->StartRequest();
    }
    SetLabelSettingDefaultModelName(mac, defaultName);
    // A new model or name (or a new switch) the agent list shows.
    NotifyAgentFacts();
    return 0;
}

int CModelInfo::SetModelDataInfoList(const QByteArray &parentMac, unsigned port, const QByteArray &mac)
{
    QList<CTermConnectInfo> one;
    one.append(CTermConnectInfo(parentMac, port, mac, 0));
    return SetTerminalRecords(one, QvzCurrentDateTime());
}

int CModelInfo::SetModelDataInfoList(CTermConnectInfo terminal)
{
    return SetModelDataInfoList(QList<CTermConnectInfo>{terminal});
}

int CModelInfo::SetModelDataInfoList(const QList<CTermConnectInfo> &terminals)
{
    // Asked before the device list is taken: the Dante look-up may wait on the Dante layer.
    QVector<QByteArray> dante;
    for (const CTermConnectInfo &terminal : terminals) {
        if (IsDanteDevice(terminal.GetMacAddr()) == 0)
            dante.append(terminal.GetMacAddr());
    }
    SetTerminalRecords(terminals, QvzCurrentDateTime());
    for (const QByteArray &mac : qAsConst(dante))
        StartDanteDevNameUpdateThread(mac);
    return 0;
}

int CModelInfo::SetTerminalRecords(const QList<CTermConnectInfo> &terminals, const QDateTime &seen)
{
    // Every new record starts as a copy of one empty record: the copy shares its
    // empty members instead of building each of them again, thousands of times over
    // when a large network first appears.
    static const CModelDataInfo blank;
    QMutexLocker lock(&m_dataListMutex);
    for (const CTermConnectInfo &terminal : terminals) {
        const QByteArray &mac = terminal.GetMacAddr();
        QList<CModelDataInfo>::iterator it;
        if (FindModelDataInfo(mac, &it)) {
            it->SetUpdateTime(seen);
            continue;
        }
        ModelDataInfoList.append(blank);
        CModelDataInfo &record = ModelDataInfoList.last();
        record.SetMacAddr(mac);
        record.SetUpdateTime(seen);
    }
    return 0;
}

int CModelInfo::SetModelDataColorModelName(const QByteArray &mac, const QString &colorModelName)
{
    QMutexLocker lock(&m_dataListMutex);
    QList<CModelDataInfo>::iterator it;
    if (FindModelDataInfo(mac, &it)) {
        if (colorModelName != it->GetModelName())
            it->SetColorModelName(colorModelName);
    } else {
        CModelDataInfo record;
        record.SetMacAddr(mac);
        record.SetUpdateTime(QvzCurrentDateTime());
        record.SetColorModelName(colorModelName);
        ModelDataInfoList.append(record);
    }
    return 0;
}

int CModelInfo::SetModelDataSystemName(const QByteArray &mac, const QString &systemName)
{
    bool changed = true;
    {
        QMutexLocker lock(&m_dataListMutex);
        QList<CModelDataInfo>::iterator it;
        if (FindModelDataInfo(mac, &it)) {
            changed = it->GetSysName() != systemName;
            if (changed)
                it->SetSysName(systemName);
        } else {
            CModelDataInfo record;
            record.SetMacAddr(mac);
            record.SetUpdateTime(QvzCurrentDateTime());
            record.SetSysName(systemName);
            ModelDataInfoList.append(record);
        }
    }
    if (changed)
        NotifyAgentFacts();
    return 0;
}

int CModelInfo::SetModelDataIpAddr(const QByteArray &mac, const QString &ip)
{
    bool changed = false;
    {
        QMutexLocker lock(&m_dataListMutex);
        QList<CModelDataInfo>::iterator it;
        if (FindModelDataInfo(mac, &it)) {
            CModelDetailInfo detail = it->GetModelDetailInfo();
            if (detail.GetIpAddr() != ip) {
                detail.SetIpAddr(ip);
                it->SetModelDetailInfo(detail);
                changed = true;
            }
        } else {
            CModelDataInfo record;
            record.SetMacAddr(mac);
            record.SetUpdateTime(QvzCurrentDateTime());
            CModelDetailInfo detail;
            detail.SetIpAddr(ip);
            record.SetModelDetailInfo(detail);
            ModelDataInfoList.append(record);
        }
    }
    // After the release: the window's slot may read the registry when it runs at once.
    if (changed && m_host) {
        m_host->NotifyIpAddrSettingChange(mac, ip);
        NotifyAgentFacts();
    }
    return 0;
}

int CModelInfo::ForceUpdateModelDetailInfo()
{
    QMutexLocker lock(&m_threadObjectsMutex);
    if (!m_detailInfoUpdateThread)
        return -1;
    m_detailInfoUpdateThread->ForceUpdateRequest();
    return 0;
}
