#pragma once
// The detail record inside every device record: what the registry reads from
// a switch beyond discovery. Unit ids: 1 a switch that is not stacked, 2 to 5
// stack units 1 to 4; ChoiceStackID counts units from 0.

#include <QList>
#include <QString>
#include <QtGlobal>

// One unit block of an attribute of "status-port-all".
struct StatusPortAllUnit {
    qint32 UnitId = 0;
    qint32 UnitValueCount = 0;
    qint32 PortCount = 0;
    QList<qint32> UnitValueList;
    QList<qint32> PortWordList; // one attribute word per port, ports 1..PortCount of the unit
};

// One attribute of "status-port-all" as the switch reports it. Readers test
// EntryCount >= 2 before they look at UnitList.
struct StatusPortAll {
    qint32 FirstValue = 0; // the key by which split reply entries are merged
    qint32 SecondValue = 0;
    qint32 EntryCount = 0; // unit blocks plus one
    qint32 FourthValue = 0;
    qint32 HeaderValueCount = 0; // header values including itself
    QList<qint32> HeaderValueList;
    QList<StatusPortAllUnit> UnitList;
};

struct stPeripheralFan {
    qint32 FanNo = 0;
    qint32 Rpm = 0;
};

struct stPeripheralPsu {
    qint32 SlotId = 0;
    QString PsuText1;
    QString PsuText2;
    qint32 PsuValue1 = 0;
    qint32 PsuValue2 = 0;
    qint32 PsuValue3 = 0;
    qint32 PsuValue4 = 0;
    qint32 PsuValue5 = 0;
    qint32 PsuFanRpm = 0;
    qint32 PsuValue7 = 0;
    QString PsuStatusText;
};

// Fans, temperature and power supplies of one unit.
struct stPeripheralInfo {
    qint32 UnitId = 0;
    qint32 FanStatus = 0; // 0 all fans normal, 1 a fan failed
    QList<stPeripheralFan> FanList;
    qint32 Temperature = 0; // degrees Celsius; 255 no reading
    qint32 TemperatureStatus = 0; // -1 none
    QList<stPeripheralPsu> PsuList;
};

class CModelDetailInfo
{
public:
    QString GetIpAddr() const { return m_ipAddr; }
    int SetIpAddr(const QString &value) { m_ipAddr = value; return 0; }
    QString GetSerialNumber() const { return m_serialNumber; }
    // A switch without a serial number reports "@"; it is kept as a null text.
    int SetSerialNumber(const QString &value);
    QString GetFirmwareRevision() const { return m_firmwareRevision; }
    int SetFirmwareRevision(const QString &value) { m_firmwareRevision = value; return 0; }
    qint32 GetEnergySaving() const { return m_energySaving; }
    int SetEnergySaving(qint32 value) { m_energySaving = value; return 0; }
    qint32 GetVlanId() const { return m_vlanId; }
    int SetVlanId(qint32 value) { m_vlanId = value; return 0; }
    qint32 GetLinkAggregationType() const { return m_linkAggregationType; }
    int SetLinkAggregationType(qint32 value) { m_linkAggregationType = value; return 0; }
    qint32 GetChoiceStackID() const { return m_choiceStackID; }
    int SetChoiceStackID(qint32 value) { m_choiceStackID = value; return 0; }
    StatusPortAll GetStatusPortAll() const { return m_statusPortAll; }
    int SetStatusPortAll(const StatusPortAll &value) { m_statusPortAll = value; return 0; }
    StatusPortAll GetStatusPortAll_At1() const { return m_statusPortAll_At1; }
    int SetStatusPortAll_At1(const StatusPortAll &value) { m_statusPortAll_At1 = value; return 0; }
    StatusPortAll GetStatusPortAll_At2() const { return m_statusPortAll_At2; }
    int SetStatusPortAll_At2(const StatusPortAll &value) { m_statusPortAll_At2 = value; return 0; }

    QList<stPeripheralInfo> GetPeripheralInfoAll() const { return m_peripheralInfo; }
    // 0 and the list stored; -1 for an empty list, which is refused and leaves the stored list as it was.
    int SetPeripheralInfo(const QList<stPeripheralInfo> &list);
    // The first entry of that unit id, or the not-found entry (unit -1, fan status -1, 255 degrees).
    stPeripheralInfo GetPeripheralInfo(qint32 unitId) const;
    qint32 GetFanStatus(qint32 unitId) const { return GetPeripheralInfo(unitId).FanStatus; }
    QList<stPeripheralFan> GetFanRpm(qint32 unitId) const { return GetPeripheralInfo(unitId).FanList; }
    qint32 GetTemperature(qint32 unitId) const { return GetPeripheralInfo(unitId).Temperature; }
    QList<stPeripheralPsu> GetPsuInfo(qint32 unitId) const { return GetPeripheralInfo(unitId).PsuList; }
    // 0 when the list equals the stored one entry by entry in order, else -1.
    int ComparePeripheralInfo(const QList<stPeripheralInfo> &other) const;

private:
    QString m_ipAddr = QStringLiteral("");
    QString m_serialNumber = QStringLiteral("");
    QString m_firmwareRevision = QStringLiteral("");
    qint32 m_energySaving = -1; // -1 unknown
    QList<stPeripheralInfo> m_peripheralInfo;
    qint32 m_vlanId = 0;
    qint32 m_linkAggregationType = -1; // -1 unknown, 0 none, 1 type A, 2 type B, 3 type C
    qint32 m_choiceStackID = 0;
    StatusPortAll m_statusPortAll;      // attribute 0: link and speed per port
    StatusPortAll m_statusPortAll_At1;  // attribute 1: PoE per port and per unit
    StatusPortAll m_statusPortAll_At2;  // attribute 2: supplied PoE power per port
};
