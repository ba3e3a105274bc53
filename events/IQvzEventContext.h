#pragma once
// What the event store, the history writer, the message texts and the message
// area read of the layers above them: the network tree (network model), device
// facts (model registry) and one monitoring setting (main window).
//
// The network model implements it over CNetworkManager, CModelInfo and the main
// window once those exist; tests implement a fake. Every call may come from any
// thread (the history writer builds texts on its own thread): an implementation
// takes its own locks and returns copies. None of these calls is ever made while
// a caution or event mutex is held.

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QtGlobal>

#include <functional>

class CDanteInfo;
class IQvzModelRegistry;
class IQvzNetworkController;

// One row of the network tree as the event store needs it.
struct StEventTreeRow {
    QByteArray parentMac; // the switch
    quint32 port = 0;     // the switch port, running numbering
    QByteArray mac;       // the device on that port
};

class IQvzEventContext
{
public:
    virtual ~IQvzEventContext() = default;

    // ---- Network tree ----
    // A copy of the tree rows, taken under the tree mutex.
    virtual QList<StEventTreeRow> GetTreeRows() = 0;

    // ---- Model registry ----
    // EModelType: 0 managed switch, 1 Dante device, 2 access point, 3 unsupported
    // switch, 4 other (also an unknown or invalid MAC).
    virtual int GetModelType(const QByteArray &mac) = 0;
    // EModelNameType of the device record (0 for an unknown MAC).
    virtual int GetModelNameType(const QByteArray &mac) = 0;
    // The detail record's IP address text; empty when unknown.
    virtual QString GetIpAddr(const QByteArray &mac) = 0;
    // The device record's model name; empty when unknown.
    virtual QString GetModelName(const QByteArray &mac) = 0;
    // The label for messages: user label, else (Dante) model name, else serial, else MAC.
    virtual QString GetMessageLabel(const QByteArray &mac) = 0;
    // The user's label only; empty when there is none.
    virtual QString GetModelLabel(const QByteArray &mac) = 0;
    // The name the network tree shows for the device.
    virtual QString GetTreeLabel(const QByteArray &mac) = 0;
    // Whether the device's label takes part in the snapshot (true for unknown MACs).
    virtual bool GetSnapShotEnable(const QByteArray &mac) = 0;
    // The link status of one port from the device's port records; false when the
    // device or the port has no record.
    virtual bool GetPortLinkStatus(const QByteArray &mac, quint32 port, quint32 &status) = 0;
    // The PoE guard band in watts read from the device's status attribute set 1
    // (with word 3 of its setting information as attribute flags); false when it
    // offers none.
    virtual bool GetGuardBandValue(const QByteArray &mac, double &watts) = 0;
    // The display text of a port of that device: "unit.port" on a stacked switch,
    // else the plain number.
    virtual QString PortNumToStr(const QByteArray &mac, quint32 port) = 0;

    // ---- Main window ----
    // The monitoring setting CompTargetDevice (terminals take part in the comparison).
    virtual bool IsCompTargetDevice() = 0;

    // ---- What the event handlers ask and change ----
    // The event intake's known-device test: a tree row has the MAC as its own or as
    // its parent's. Takes the tree mutex only for the search.
    virtual bool IsTreeDevice(const QByteArray &mac) = 0;
    // Whether the switch answers the search (is in the agent list): the re-check asks
    // no other switch. Takes the agent mutex only for the search.
    virtual bool IsAgent(const QByteArray &mac) = 0;
    // The MAC of the device selected in the network tree; empty when none is.
    virtual QByteArray GetMACAddressCurrentSelectTree() = 0;
    // The facade and the registry's record seam; null while they are not built.
    virtual IQvzNetworkController *GetNetworkController() = 0;
    virtual IQvzModelRegistry *GetModelRegistry() = 0;
    // The switch's duplicate-manager map: -1 (map untouched, nothing stored) for a
    // switch the registry does not know, else 0.
    virtual int GetVrmpDuplicateDataMap(const QByteArray &mac, QMap<QByteArray, qint64> *map) = 0;
    virtual int SetVrmpDuplicateDataMap(const QByteArray &mac, const QMap<QByteArray, qint64> &map) = 0;
    virtual int ClearVrmpDuplicateDataMap(const QByteArray &mac) = 0;
    // A copy of the device's Dante record (a new CDanteInfo for an unknown MAC).
    virtual void GetDanteInfo(const QByteArray &mac, CDanteInfo *info) = 0;
    // Reads, changes and writes back the Dante record as one registry operation, so the
    // registry's own Dante polling cannot lose the change or have it lost; change takes
    // no lock. A MAC without record gets one.
    virtual void UpdateDanteInfo(const QByteArray &mac, const std::function<void(CDanteInfo &)> &change) = 0;
    // Per-port states in the registry's port records (created when missing).
    virtual void SetModelPortInfoSfpRecvPortStatus(const QByteArray &mac, quint32 port, quint32 status) = 0;
    virtual void SetModelPortInfoSfpSendPortStatus(const QByteArray &mac, quint32 port, quint32 status) = 0;
    virtual void UpdateModelDataInfoLoopStatus(quint32 number, const QByteArray &mac, quint32 port, bool loop) = 0;
    virtual void UpdateModelDataInfoPortStatus(quint32 number, const QByteArray &mac, quint32 port,
                                               quint32 status) = 0;
    // The registry's detail thread fetches the selected device's details now.
    virtual void ForceUpdateModelDetailInfo() = 0;
    // The switch's terminal-connection thread re-reads its terminals after the delay.
    virtual void NotifyTermConnectInfoForceUpdateRequest(const QByteArray &mac, quint32 delayMs) = 0;
    // The network model's link test of the re-check: drops from the SFP and QoS
    // cautions the ports without a link or a terminal. 2 when it dropped one, else 0.
    virtual quint32 UpdatePortEventInfo() = 0;
    // The main window's signal that redraws the Dante clock icons.
    virtual void NotifyDanteClockStatus() = 0;
};
