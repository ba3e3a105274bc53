#pragma once
// A stand-in for the network tree, the registry and the main window as the event
// store reads them. Thread-safe: the history writer reads it from its own thread.

#include "events/IQvzEventContext.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QPair>

struct FakeDevice {
    int modelType = 4;
    int modelNameType = 0;
    QString ip;
    QString modelName;
    QString messageLabel;
    QString modelLabel;
    QString treeLabel;
    bool snapshotEnable = true;
    bool stacked = false;
    bool hasGuardBand = false;
    double guardBand = 0.0;
    QHash<quint32, quint32> linkStatus;
};

class FakeEventContext : public IQvzEventContext
{
public:
    QList<StEventTreeRow> GetTreeRows() override
    {
        QMutexLocker lock(&treeMutex);
        ++treeReads;
        return tree;
    }
    int GetModelType(const QByteArray &mac) override { return device(mac).modelType; }
    int GetModelNameType(const QByteArray &mac) override { return device(mac).modelNameType; }
    QString GetIpAddr(const QByteArray &mac) override { return device(mac).ip; }
    QString GetModelName(const QByteArray &mac) override { return device(mac).modelName; }
    QString GetMessageLabel(const QByteArray &mac) override { return device(mac).messageLabel; }
    QString GetModelLabel(const QByteArray &mac) override { return device(mac).modelLabel; }
    QString GetTreeLabel(const QByteArray &mac) override { return device(mac).treeLabel; }
    bool GetSnapShotEnable(const QByteArray &mac) override { return device(mac).snapshotEnable; }
    bool GetPortLinkStatus(const QByteArray &mac, quint32 port, quint32 &status) override
    {
        const FakeDevice d = device(mac);
        if (!d.linkStatus.contains(port))
            return false;
        status = d.linkStatus.value(port);
        return true;
    }
    bool GetGuardBandValue(const QByteArray &mac, double &watts) override
    {
        const FakeDevice d = device(mac);
        if (d.hasGuardBand)
            watts = d.guardBand;
        return d.hasGuardBand;
    }
    QString PortNumToStr(const QByteArray &mac, quint32 port) override
    {
        if (!device(mac).stacked)
            return QString::number(port);
        return QStringLiteral("%1.%2").arg(port / 200 + 1).arg(port % 200);
    }
    bool IsCompTargetDevice() override { return compTargetDevice; }

    void SetDevice(const QByteArray &mac, const FakeDevice &d)
    {
        QMutexLocker lock(&dataMutex);
        devices.insert(mac, d);
    }
    void SetTree(const QList<StEventTreeRow> &rows)
    {
        QMutexLocker lock(&treeMutex);
        tree = rows;
    }

    // The network model's tree mutex: a tree-locking worker holds it while it
    // registers cautions and events, as the topology update does.
    QMutex treeMutex;
    int treeReads = 0;
    bool compTargetDevice = false;

private:
    FakeDevice device(const QByteArray &mac)
    {
        QMutexLocker lock(&dataMutex);
        return devices.value(mac);
    }

    QMutex dataMutex;
    QHash<QByteArray, FakeDevice> devices;
    QList<StEventTreeRow> tree;
};

inline QByteArray Mac(quint8 last, quint8 first = 0x02)
{
    const char bytes[6] = {char(first), 0, 0, 0, 0, char(last)};
    return QByteArray(bytes, 6);
}
