// Discovery intake: what the network model discovers becomes a device record.

#include "CModelInfo.h"

#include "CModelInfoThreads.h"
#include "common/QvzConvert.h"
#include "common/QvzLog.h"

#include <QDateTime>
#include <QMutexLocker>

namespace {
// A zero-terminated text in a fixed field, never read past the field.
QString FieldText(const char *field, int size)
{
    return QString::fromUtf8(field, static_cast<int>(qstrnlen(field, static_cast<uint>(size))));
}
} // namespace

int CModelInfo::SetModelDataInfoList(const StSearchReply *reply)
{
    if (!reply || QVZCMN_IsInitMacAddress(reply->mac, WPC_MAC_LEN))
        return 0;
    const QString modelName = FieldText(reply->modelName, sizeof reply->modelName);
    const QString systemName = FieldText(reply->systemName, sizeof reply->systemName);
    QStringList stackList;
    for (const auto &member : reply->stackModelName)
        stackList.append(FieldText(member, sizeof member));
    const quint32 stacked = static_cast<quint32>(reply->stacked);

    QByteArray mac;
    QVZCMN_ChgMacAddrCharToStr(reply->mac, &mac);
    QString defaultName;
    bool changed = false;
    {
        QMutexLocker lock(&m_dataListMutex);
        QList<CModelDataInfo>::iterator it;
        if (FindModelDataInfo(mac, &it)) {
            changed = it->GetModelName() != modelName || it->GetSysName() != systemName
                || it->GetStackList() != stackList || it->GetStackNo() != stacked
                || it->GetPortCnt() != reply->portCount;
            if (changed) {
                it->SetModelName(modelName);
                it->SetStackList(stackList);
                it->SetStackNo(stacked);
                it->SetSysName(systemName);
                it->SetPortCnt(reply->portCount);
                defaultName = CreateLabelSettingDefaultModelName(*it);
                it->SetDefaultName(defaultName);
            }
        } else {
            CModelDataInfo record;
            record.SetMacAddr(mac);
            record.SetUpdateTime(QDateTime::currentDateTime());
            record.SetModelName(modelName);
            record.SetStackList(stackList);
            record.SetStackNo(stacked);
            record.SetSysName(systemName);
            record.SetPortCnt(reply->portCount);
            defaultName = CreateLabelSettingDefaultModelName(record);
            record.SetDefaultName(defaultName);
            ModelDataInfoList.append(record);
            changed = true;
        }
    }
    if (!changed)
        return 0;
    // Started after the device list is released: its pass reads the record through
    // the registry's getters anyway.
    auto *poe = new CPoEPortSupplyAllStartThread(this, mac);
    {
        QMutexLocker lock(&m_poeThreadListMutex);
        PoEPortSupplyAllStartThreadList.append(poe);
        poe->StartRequest();
    }
    SetLabelSettingDefaultModelName(mac, defaultName);
    return 0;
}

int CModelInfo::SetModelDataInfoList(const QByteArray &parentMac, unsigned port, const QByteArray &mac)
{
    QList<CTermConnectInfo> one;
    one.append(CTermConnectInfo(parentMac, port, mac, 0));
    return SetTerminalRecords(one, QDateTime::currentDateTime());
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
    SetTerminalRecords(terminals, QDateTime::currentDateTime());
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
        record.SetUpdateTime(QDateTime::currentDateTime());
        record.SetColorModelName(colorModelName);
        ModelDataInfoList.append(record);
    }
    return 0;
}

int CModelInfo::SetModelDataSystemName(const QByteArray &mac, const QString &systemName)
{
    QMutexLocker lock(&m_dataListMutex);
    QList<CModelDataInfo>::iterator it;
    if (FindModelDataInfo(mac, &it)) {
        if (it->GetSysName() != systemName)
            it->SetSysName(systemName);
    } else {
        CModelDataInfo record;
        record.SetMacAddr(mac);
        record.SetUpdateTime(QDateTime::currentDateTime());
        record.SetSysName(systemName);
        ModelDataInfoList.append(record);
    }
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
            record.SetUpdateTime(QDateTime::currentDateTime());
            CModelDetailInfo detail;
            detail.SetIpAddr(ip);
            record.SetModelDetailInfo(detail);
            ModelDataInfoList.append(record);
        }
    }
    // After the release: the window's slot may read the registry when it runs at once.
    if (changed && m_host)
        m_host->NotifyIpAddrSettingChange(mac, ip);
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
