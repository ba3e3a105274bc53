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
#include <QString>
#include <QtGlobal>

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
};
