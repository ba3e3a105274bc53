/*
 * Holds the last stored Dante values of one device as a plain value type with no locking and no
 * link to the device itself. Setters overwrite one field each and getters hand back copies, so a
 * caller changes a record by setting the field, not by editing what a getter returned. Fields
 * start either at zero or at a marker for "not known", and the reset brings the reported ones back
 * to that start while identity fields survive it.
 */
#pragma once
// The Dante status of a device, kept inside its device record.

#include <QString>
#include <QStringList>
#include <QtGlobal>

// Which interface of a Dante device a switch port sees.
enum DanteConnectPort : int {
    DANTE_CONNECT_PORT_PRIMARY = 0,
    DANTE_CONNECT_PORT_SECONDARY = 1,
};

// The implicit copy operations are enough here, because the members are numbers, flags and Qt
// value types that own their data. A field added later needs a default below and, if the device
// reports it, a line in the reset.
class CDanteInfo
{
public:
    CDanteInfo();

    QString GetDeviceName() const { return m_deviceName; }
    int SetDeviceName(const QString &value) { m_deviceName = value; return 0; }
    quint32 GetInputFlow() const { return m_inputFlow; }
    // Like the other int setters, this stores the value without a range check and returns 0, so
    // the result carries no information about whether the value made sense.
    int SetInputFlow(quint32 value) { m_inputFlow = value; return 0; }
    quint32 GetInputFlowMax() const { return m_inputFlowMax; }
    int SetInputFlowMax(quint32 value) { m_inputFlowMax = value; return 0; }
    quint32 GetInputFlowMulticast() const { return m_inputFlowMulticast; }
    // The total is not derived from its parts: after setting multicast to 3 and unicast to 5 on a
    // new record, GetInputFlow() still returns 0 until SetInputFlow() is called. The output flows
    // behave the same way.
    int SetInputFlowMulticast(quint32 value) { m_inputFlowMulticast = value; return 0; }
    quint32 GetInputFlowUnicast() const { return m_inputFlowUnicast; }
    int SetInputFlowUnicast(quint32 value) { m_inputFlowUnicast = value; return 0; }
    quint32 GetOutputFlow() const { return m_outputFlow; }
    int SetOutputFlow(quint32 value) { m_outputFlow = value; return 0; }
    quint32 GetOutputFlowMax() const { return m_outputFlowMax; }
    int SetOutputFlowMax(quint32 value) { m_outputFlowMax = value; return 0; }
    quint32 GetOutputFlowMulticast() const { return m_outputFlowMulticast; }
    int SetOutputFlowMulticast(quint32 value) { m_outputFlowMulticast = value; return 0; }
    quint32 GetOutputFlowUnicast() const { return m_outputFlowUnicast; }
    int SetOutputFlowUnicast(quint32 value) { m_outputFlowUnicast = value; return 0; }
    quint32 GetFrequency() const { return m_frequency; }
    int SetFrequency(quint32 value) { m_frequency = value; return 0; }
    quint32 GetBitDepth() const { return m_bitDepth; }
    int SetBitDepth(quint32 value) { m_bitDepth = value; return 0; }
    quint32 GetLatency() const { return m_latency; }
    int SetLatency(quint32 value) { m_latency = value; return 0; }
    // Returns 4294967295 while the speed is not known, so compare before showing it or calculating
    // with it. The constant is private, which means callers have to test for the number itself.
    quint32 GetPrimaryLinkSpeed() const { return m_primaryLinkSpeed; }
    int SetPrimaryLinkSpeed(quint32 value) { m_primaryLinkSpeed = value; return 0; }
    quint32 GetPrimaryLinkStatus() const { return m_primaryLinkStatus; }
    int SetPrimaryLinkStatus(quint32 value) { m_primaryLinkStatus = value; return 0; }
    quint32 GetSecondaryLinkSpeed() const { return m_secondaryLinkSpeed; }
    int SetSecondaryLinkSpeed(quint32 value) { m_secondaryLinkSpeed = value; return 0; }
    quint32 GetSecondaryLinkStatus() const { return m_secondaryLinkStatus; }
    int SetSecondaryLinkStatus(quint32 value) { m_secondaryLinkStatus = value; return 0; }
    quint32 GetTxUtilization() const { return m_txUtilization; }
    int SetTxUtilization(quint32 value) { m_txUtilization = value; return 0; }
    quint32 GetTxError() const { return m_txError; }
    int SetTxError(quint32 value) { m_txError = value; return 0; }
    quint32 GetRxUtilization() const { return m_rxUtilization; }
    int SetRxUtilization(quint32 value) { m_rxUtilization = value; return 0; }
    quint32 GetRxError() const { return m_rxError; }
    int SetRxError(quint32 value) { m_rxError = value; return 0; }
    quint32 GetRedundancyMode() const { return m_redundancyMode; }
    int SetRedundancyMode(quint32 value) { m_redundancyMode = value; return 0; }
    bool GetMuteStatus() const { return m_muteStatus; }
    int SetMuteStatus(bool value) { m_muteStatus = value; return 0; }
    bool GetLockStatus() const { return m_lockStatus; }
    int SetLockStatus(bool value) { m_lockStatus = value; return 0; }
    // Entries 0-1 belong to the primary interface, 2-3 to the secondary; "-" is unknown.
    QStringList GetPortState() const { return m_portState; }
    // Replaces the whole list and does not check its length. A shorter list is kept as it is, so
    // code that reads entries by index must check the size first.
    void SetPortState(const QStringList &value) { m_portState = value; }
    quint32 GetPullUpDownStatus() const { return m_pullUpDownStatus; }
    int SetPullUpDownStatus(quint32 value) { m_pullUpDownStatus = value; return 0; }
    QString GetProductType() const { return m_productType; }
    int SetProductType(const QString &value) { m_productType = value; return 0; }
    DanteConnectPort GetConnectPort() const { return m_connectPort; }
    int SetConnectPort(DanteConnectPort value) { m_connectPort = value; return 0; }

    // Back to "nothing known" when the device leaves the network; the device's
    // name, product type and the interface the switch sees are kept. Always 0.
    int ClearDanteInfo();

private:
    // The largest quint32, used where 0 could not be told apart from a real reading. Converted to
    // a 32-bit signed integer it becomes -1.
    static constexpr quint32 Unknown = 0xFFFFFFFFu;

    QString m_deviceName = QStringLiteral("");
    quint32 m_inputFlow = 0;
    quint32 m_inputFlowMax = 0;
    quint32 m_inputFlowMulticast = 0;
    quint32 m_inputFlowUnicast = 0;
    quint32 m_outputFlow = 0;
    quint32 m_outputFlowMax = 0;
    quint32 m_outputFlowMulticast = 0;
    quint32 m_outputFlowUnicast = 0;
    quint32 m_frequency = 0;
    quint32 m_bitDepth = 0;
    quint32 m_latency = 0;
    quint32 m_primaryLinkSpeed = Unknown;
    quint32 m_primaryLinkStatus = 0;
    quint32 m_secondaryLinkSpeed = Unknown;
    quint32 m_secondaryLinkStatus = 0;
    quint32 m_txUtilization = 0;
    quint32 m_txError = 0;
    quint32 m_rxUtilization = 0;
    quint32 m_rxError = 0;
    quint32 m_redundancyMode = Unknown;
    bool m_muteStatus = false;
    // A new or reset record counts as locked until SetLockStatus(false) is called, unlike the mute
    // flag, which starts out false.
    bool m_lockStatus = true;
    // Has no initializer here because the constructor fills it; a further constructor would have
    // to do the same or the list would start empty.
    QStringList m_portState;
    quint32 m_pullUpDownStatus = Unknown;
    QString m_productType = QStringLiteral("");
    // Primary is also what a record reports before anything was set, so this value alone does not
    // show that the interface was really determined.
    DanteConnectPort m_connectPort = DANTE_CONNECT_PORT_PRIMARY;
};
