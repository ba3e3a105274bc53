#pragma once
// Per-port and per-access-point value records kept inside a device record.
// The registry owns the stored copies and changes them under its device-list
// lock; everyone else works on copies.

#include <QElapsedTimer>
#include <QList>
#include <QtGlobal>

// Traffic level of one direction of a port, by utilisation of the link speed.
enum ETrafficeVolume : int {
    TRAFFICE_VOLUME_TIME_NOT_ADVANCED = -1, // only returned by CalcTrafficVolume
    TRAFFICE_VOLUME_0 = 0,   // below 7.5 %
    TRAFFICE_VOLUME_1 = 1,   // below 15 %
    TRAFFICE_VOLUME_2 = 2,   // below 25 %
    TRAFFICE_VOLUME_3 = 3,
    TRAFFICE_VOLUME_4 = 4,
    TRAFFICE_VOLUME_5 = 5,
    TRAFFICE_VOLUME_6 = 6,
    TRAFFICE_VOLUME_7 = 7,
    TRAFFICE_VOLUME_8 = 8,
    TRAFFICE_VOLUME_9 = 9,   // below 95 %
    TRAFFICE_VOLUME_10 = 10, // 95 % and above
};

// Keep-alive state of the terminal on a port.
enum EPingResultState : int {
    PING_RESULT_NONE = 0,     // not watched
    PING_RESULT_CHECKING = 1, // the ping thread has started
    PING_RESULT_UP = 2,
    PING_RESULT_DOWN = 3,
};

// The PoE auto-pause check box of a port in the connected-device list.
enum EAutoPausePoeCheckState : int {
    AUTO_PAUSE_POE_UNCHECKED_DISABLED = 1,
    AUTO_PAUSE_POE_UNCHECKED_ENABLED = 2,
    AUTO_PAUSE_POE_CHECKED_ENABLED = 3,
};

enum EPausePoeState : int {
    PAUSE_POE_SUPPLIED = 0,
    PAUSE_POE_PAUSED = 1,
};

enum EVlanPortKind : int {
    VLAN_PORT_KIND_ACCESS = 0, // untagged
    VLAN_PORT_KIND_TAGGED = 1,
};

class CModelPortInfo
{
public:
    CModelPortInfo();
    CModelPortInfo(quint32 portNum, quint32 portStatus, bool loopStatus, quint64 txTraffic,
                   quint64 rxTraffic, ETrafficeVolume txVolume, ETrafficeVolume rxVolume,
                   quint32 sfpRecvPortStatus, quint32 sfpSendPortStatus);
    CModelPortInfo(quint32 portNum, quint32 portStatus, bool loopStatus, quint64 txTraffic,
                   quint64 rxTraffic, ETrafficeVolume txVolume, ETrafficeVolume rxVolume,
                   quint32 sfpRecvPortStatus, quint32 sfpSendPortStatus,
                   double portSupplyElectricEnergy, quint32 poeStatus, quint32 poeClass);
    CModelPortInfo(quint32 portNum, quint32 portStatus, bool loopStatus, quint64 txTraffic,
                   quint64 rxTraffic, ETrafficeVolume txVolume, ETrafficeVolume rxVolume,
                   quint32 sfpRecvPortStatus, quint32 sfpSendPortStatus,
                   double portSupplyElectricEnergy, quint32 poeStatus, quint32 poeClass,
                   quint32 comboStatus);

    quint64 GetRecvMonoTime() const { return m_recvMonoTime; }
    int SetRecvMonoTime(quint64 value) { m_recvMonoTime = value; return 0; }
    quint32 GetPortNum() const { return m_portNum; }
    int SetPortNum(quint32 value) { m_portNum = value; return 0; }
    quint32 GetPortStatus() const { return m_portStatus; }
    int SetPortStatus(quint32 value) { m_portStatus = value; return 0; }
    bool GetLoopStatus() const { return m_loopStatus; }
    int SetLoopStatus(bool value) { m_loopStatus = value; return 0; }
    quint64 GetTxTraffic() const { return m_txTraffic; }
    int SetTxTraffic(quint64 value) { m_txTraffic = value; return 0; }
    quint64 GetRxTraffic() const { return m_rxTraffic; }
    int SetRxTraffic(quint64 value) { m_rxTraffic = value; return 0; }
    ETrafficeVolume GetTxVolume() const { return m_txVolume; }
    int SetTxVolume(ETrafficeVolume value) { m_txVolume = value; return 0; }
    ETrafficeVolume GetRxVolume() const { return m_rxVolume; }
    int SetRxVolume(ETrafficeVolume value) { m_rxVolume = value; return 0; }
    quint32 GetSfpRecvPortStatus() const { return m_sfpRecvPortStatus; }
    int SetSfpRecvPortStatus(quint32 value) { m_sfpRecvPortStatus = value; return 0; }
    quint32 GetSfpSendPortStatus() const { return m_sfpSendPortStatus; }
    int SetSfpSendPortStatus(quint32 value) { m_sfpSendPortStatus = value; return 0; }
    double GetPortSupplyElectricEnergy() const { return m_portSupplyElectricEnergy; }
    int SetPortSupplyElectricEnergy(double value) { m_portSupplyElectricEnergy = value; return 0; }
    quint32 GetPoeStatus() const { return m_poeStatus; }
    int SetPoeStatus(quint32 value) { m_poeStatus = value; return 0; }
    quint32 GetPoeClass() const { return m_poeClass; }
    int SetPoeClass(quint32 value) { m_poeClass = value; return 0; }
    quint32 GetComboStatus() const { return m_comboStatus; }
    int SetComboStatus(quint32 value) { m_comboStatus = value; return 0; }

    // Takes a new counter sample and derives both traffic levels from the
    // previous one. A sample taken in the same millisecond as the previous one
    // is dropped (the previous sample stays the reference). Always 0.
    int SetTxRxTraffic(quint64 txTraffic, quint64 rxTraffic);

    // Level of the interval between two samples against this port's link speed;
    // TRAFFICE_VOLUME_TIME_NOT_ADVANCED when the time did not advance.
    ETrafficeVolume CalcTrafficVolume(quint64 prevTime, quint64 curTime, quint64 prevCount,
                                      quint64 curCount) const;

private:
    // One clock for every sample of this port: copies keep measuring from the
    // same start, so stored sample times stay comparable.
    QElapsedTimer m_monoTimer;
    quint64 m_recvMonoTime = 0;
    quint32 m_portNum = 0;
    quint32 m_portStatus = 0;
    bool m_loopStatus = false;
    quint64 m_txTraffic = 0;
    quint64 m_rxTraffic = 0;
    ETrafficeVolume m_txVolume = TRAFFICE_VOLUME_0;
    ETrafficeVolume m_rxVolume = TRAFFICE_VOLUME_0;
    quint32 m_sfpRecvPortStatus = 0;
    quint32 m_sfpSendPortStatus = 0;
    double m_portSupplyElectricEnergy = 0.0;
    quint32 m_poeStatus = 1;
    quint32 m_poeClass = 0;
    quint32 m_comboStatus = 0;
};

class CModelPoeInfo
{
public:
    CModelPoeInfo() = default;
    CModelPoeInfo(quint32 portNum, bool confirmationSurvivalEnable,
                  EPingResultState confirmationSurvivalState,
                  EAutoPausePoeCheckState autoPausePoeEnable, EPausePoeState autoPausePoeState);

    quint32 GetPortNum() const { return m_portNum; }
    int SetPortNum(quint32 value) { m_portNum = value; return 0; }
    bool GetConfirmationSurvivalEnable() const { return m_confirmationSurvivalEnable; }
    int SetConfirmationSurvivalEnable(bool value) { m_confirmationSurvivalEnable = value; return 0; }
    EPingResultState GetConfirmationSurvivalState() const { return m_confirmationSurvivalState; }
    int SetConfirmationSurvivalState(EPingResultState value) { m_confirmationSurvivalState = value; return 0; }
    EAutoPausePoeCheckState GetAutoPausePoeEnable() const { return m_autoPausePoeEnable; }
    int SetAutoPausePoeEnable(EAutoPausePoeCheckState value) { m_autoPausePoeEnable = value; return 0; }
    EPausePoeState GetAutoPausePoeState() const { return m_autoPausePoeState; }
    int SetAutoPausePoeState(EPausePoeState value) { m_autoPausePoeState = value; return 0; }

private:
    quint32 m_portNum = 0;
    bool m_confirmationSurvivalEnable = false;
    EPingResultState m_confirmationSurvivalState = PING_RESULT_NONE;
    EAutoPausePoeCheckState m_autoPausePoeEnable = AUTO_PAUSE_POE_UNCHECKED_DISABLED;
    EPausePoeState m_autoPausePoeState = PAUSE_POE_SUPPLIED;
};

// One VLAN membership of a port. Besides real IDs the VLAN ID carries two
// end-of-list markers for display: -1 no VLAN information, -2 reading failed.
class CModelVlanPortInfo
{
public:
    CModelVlanPortInfo() = default;
    CModelVlanPortInfo(qint32 vlanId, EVlanPortKind vlanPortKind)
        : m_vlanId(vlanId), m_vlanPortKind(vlanPortKind) {}

    qint32 GetVlanId() const { return m_vlanId; }
    int SetVlanId(qint32 value) { m_vlanId = value; return 0; }
    EVlanPortKind GetVlanPortKind() const { return m_vlanPortKind; }
    int SetVlanPortKind(EVlanPortKind value) { m_vlanPortKind = value; return 0; }

private:
    qint32 m_vlanId = -1;
    EVlanPortKind m_vlanPortKind = VLAN_PORT_KIND_ACCESS;
};

class CModelVlanInfo
{
public:
    CModelVlanInfo() = default;
    CModelVlanInfo(quint32 portNum, const QList<CModelVlanPortInfo> &vlanPortInfoList)
        : m_portNum(portNum), m_vlanPortInfoList(vlanPortInfoList) {}

    quint32 GetPortNum() const { return m_portNum; }
    int SetPortNum(quint32 value) { m_portNum = value; return 0; }
    QList<CModelVlanPortInfo> GetVlanPortInfoList() const { return m_vlanPortInfoList; }
    int SetVlanPortInfoList(const QList<CModelVlanPortInfo> &value) { m_vlanPortInfoList = value; return 0; }

private:
    quint32 m_portNum = 0;
    QList<CModelVlanPortInfo> m_vlanPortInfoList;
};

// Radio flags of an access point.
class CWirelessInfo
{
public:
    bool GetZone24GHzEnable() const { return m_zone24GHzEnable; }
    int SetZone24GHzEnable(bool value) { m_zone24GHzEnable = value; return 0; }
    bool GetZone50GHzEnable() const { return m_zone50GHzEnable; }
    int SetZone50GHzEnable(bool value) { m_zone50GHzEnable = value; return 0; }
    bool GetZone50GHzEnable_2() const { return m_zone50GHzEnable_2; }
    int SetZone50GHzEnable_2(bool value) { m_zone50GHzEnable_2 = value; return 0; }
    bool GetZone60GHzEnable() const { return m_zone60GHzEnable; }
    void SetZone60GHzEnable(bool value) { m_zone60GHzEnable = value; }
    bool GetZone60GHzBinding() const { return m_zone60GHzBinding; }
    void SetZone60GHzBinding(bool value) { m_zone60GHzBinding = value; }

private:
    bool m_zone24GHzEnable = false;
    bool m_zone50GHzEnable = false;
    bool m_zone50GHzEnable_2 = false;
    bool m_zone60GHzEnable = false;
    bool m_zone60GHzBinding = false;
};
