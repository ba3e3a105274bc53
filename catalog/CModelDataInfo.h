#pragma once
// The record of one device (switch, access point, terminal or Dante device).
// A plain value: copying it copies every nested record and list, so a copy
// handed out by the registry never shares anything with the stored record.

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include "CAddDeviceInfoManager.h"
#include "CDanteInfo.h"
#include "CModelDetailInfo.h"
#include "CModelPortInfo.h"

// A switch's "setting-info": 13 words in the order the switch sends them.
// Read: word 2 (2 = stacking), word 3 bits 0-2 (status-port-all attributes
// offered), word 4 (1 = peripherals per unit), word 5 bit 0 (status-vrmp-info),
// word 12 bit 4 (second form of the traffic counters); the rest is carried.
struct SettingInfo {
    static constexpr int WordCount = 13;
    quint32 Words[WordCount] = {};
};

// One unit of a switch's "stack-info"; only UnitId is read, the rest is carried.
struct StackUnitInfo {
    qint32 UnitId = 0; // 1 to 4
    qint32 UnitNumberA = 0;
    qint32 UnitNumberB = 0;
    char UnitTextA[65] = {}; // first 64 octets, then a zero byte
    char UnitTextB[6] = {};
    char UnitTextC[65] = {};
    qint32 UnitNumberC = 0;
    qint32 UnitNumberD = 0;
    qint32 UnitNumberE = 0;
};

// A switch's "stack-info".
struct StackInfo {
    quint32 FirstValue = 0; // the key by which split reply entries are merged
    quint32 StackMode = 0;  // 2 stacked; any other value is not stacked
    quint32 UnitCount = 0;
    QList<StackUnitInfo> UnitList;
};

class CModelDataInfo
{
public:
    const QByteArray &GetMacAddr() const { return m_macAddr; }
    int SetMacAddr(const QByteArray &value) { m_macAddr = value; return 0; }
    QDateTime GetUpdateTime() const { return m_updateTime; }
    int SetUpdateTime(const QDateTime &value) { m_updateTime = value; return 0; }
    QString GetModelName() const { return m_modelName; }
    int SetModelName(const QString &value) { m_modelName = value; return 0; }
    QString GetColorModelName() const { return m_colorModelName; }
    int SetColorModelName(const QString &value) { m_colorModelName = value; return 0; }
    // Stores the catalogue's colour model name for this record's serial number,
    // also when it is empty. Always 0.
    int UpdateColorModelName(EModelNameType type);
    QStringList GetStackList() const { return m_stackList; }
    int SetStackList(const QStringList &value) { m_stackList = value; return 0; }
    quint32 GetStackNo() const { return m_stackNo; }
    int SetStackNo(quint32 value) { m_stackNo = value; return 0; }
    QString GetSysName() const { return m_sysName; }
    int SetSysName(const QString &value) { m_sysName = value; return 0; }
    quint32 GetPortCnt() const { return m_portCnt; }
    int SetPortCnt(quint32 value) { m_portCnt = value; return 0; }
    CModelDetailInfo GetModelDetailInfo() const { return m_modelDetailInfo; }
    int SetModelDetailInfo(const CModelDetailInfo &value) { m_modelDetailInfo = value; return 0; }
    QList<CModelVlanInfo> GetModelVlanInfoList() const { return m_modelVlanInfoList; }
    int SetModelVlanInfoList(const QList<CModelVlanInfo> &value) { m_modelVlanInfoList = value; return 0; }
    QList<CModelPortInfo> GetModelPortInfoList() const { return m_modelPortInfoList; }
    int SetModelPortInfoList(const QList<CModelPortInfo> &value) { m_modelPortInfoList = value; return 0; }
    QList<CModelPoeInfo> GetModelPoeInfoList() const { return m_modelPoeInfoList; }
    int SetModelPoeInfoList(const QList<CModelPoeInfo> &value) { m_modelPoeInfoList = value; return 0; }
    CDanteInfo GetDanteInfo() const { return m_danteInfo; }
    int SetDanteInfo(const CDanteInfo &value) { m_danteInfo = value; return 0; }
    CWirelessInfo GetWirelessInfo() const { return m_wirelessInfo; }
    int SetWirelessInfo(const CWirelessInfo &value) { m_wirelessInfo = value; return 0; }
    bool GetFwUpdateExec() const { return m_fwUpdateExec; }
    int SetFwUpdateExec(bool value) { m_fwUpdateExec = value; return 0; }
    bool GetModelTypeDante() const { return m_modelTypeDante; }
    int SetModelTypeDante(bool value) { m_modelTypeDante = value; return 0; }
    QString GetDefaultName() const { return m_defaultName; }
    int SetDefaultName(const QString &value) { m_defaultName = value; return 0; }
    SettingInfo GetSettingInfo() const { return m_settingInfo; }
    int SetSettingInfo(const SettingInfo &value) { m_settingInfo = value; return 0; }
    StackInfo GetStackInfo() const { return m_stackInfo; }
    int SetStackInfo(const StackInfo &value) { m_stackInfo = value; return 0; }
    QMap<QByteArray, qint64> GetVrmpDuplicateData() const { return m_vrmpDuplicateData; }
    int SetVrmpDuplicateData(const QMap<QByteArray, qint64> &value) { m_vrmpDuplicateData = value; return 0; }
    int ClearVrmpDuplicateData() { m_vrmpDuplicateData.clear(); return 0; }
    int ClearDanteInfo() { m_danteInfo.ClearDanteInfo(); return 0; }

    // Find the first entry of the port; the iterator designates the element
    // stored in this record (so it may be changed in place), or the list's end
    // when the port has no entry.
    bool SearchModelPortInfo(quint32 port, QList<CModelPortInfo>::iterator *it);
    bool SearchModelVlanInfo(quint32 port, QList<CModelVlanInfo>::iterator *it);
    bool SearchModelPoeInfo(quint32 port, QList<CModelPoeInfo>::iterator *it);
    // Append at the end; duplicates are not prevented (searches find the first).
    int AddModelPortInfo(const CModelPortInfo &info) { m_modelPortInfoList.append(info); return 0; }
    int AddModelVlanInfo(const CModelVlanInfo &info) { m_modelVlanInfoList.append(info); return 0; }
    int AddModelPoeInfo(const CModelPoeInfo &info) { m_modelPoeInfoList.append(info); return 0; }

private:
    QByteArray m_macAddr;
    QDateTime m_updateTime;
    QString m_modelName = QStringLiteral("");
    QString m_colorModelName;
    QString m_sysName = QStringLiteral("");
    QStringList m_stackList; // "None" marks an empty member slot
    quint32 m_stackNo = 0;
    quint32 m_portCnt = 0;
    CModelDetailInfo m_modelDetailInfo;
    QList<CModelVlanInfo> m_modelVlanInfoList;
    QList<CModelPortInfo> m_modelPortInfoList;
    QList<CModelPoeInfo> m_modelPoeInfoList;
    CDanteInfo m_danteInfo;
    CWirelessInfo m_wirelessInfo;
    bool m_fwUpdateExec = false;
    bool m_modelTypeDante = false;
    QString m_defaultName = QStringLiteral("");
    SettingInfo m_settingInfo;
    StackInfo m_stackInfo;
    QMap<QByteArray, qint64> m_vrmpDuplicateData; // other manager's MAC -> time stamp
};
