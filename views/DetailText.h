#pragma once
// The detail text of the device selected in the tree: one text for a managed switch or
// an access point (identity, fans, temperature, PoE budget and per-port supply, link
// aggregation, power supplies), one for a Dante device (identity and the clock state of
// its multicast clock ports) and one for an unsupported switch of the maker (identity
// only). The records come through IQvzDetailFacts, so a table of cases drives the
// builders without a window; the main window's members of the same names wrap them.
// Texts are translated in the main window's context; every line break is one "\n".

#include "catalog/CDanteInfo.h"
#include "catalog/CModelDataInfo.h"
#include "catalog/CModelDetailInfo.h"
#include "catalog/CModelLabelInfo.h"
#include "catalog/CModelPortInfo.h"
#include "registry/NetworkRecords.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// What the builders read of the registry, the snapshot store and the network model.
// Each getter returns a copy; a device without a record gives the record's defaults.
class IQvzDetailFacts
{
public:
    virtual ~IQvzDetailFacts() = default;
    virtual CModelDataInfo Record(const QByteArray &mac) = 0;
    virtual CModelDetailInfo Detail(const QByteArray &mac) = 0;
    virtual CModelLabelInfo Label(const QByteArray &mac) = 0;
    virtual QString Comment(const QByteArray &mac) = 0;
    // The per-port status records in the registry's order.
    virtual QList<CModelPortInfo> Ports(const QByteArray &mac) = 0;
    // EModelNameType of the device.
    virtual int NameType(const QByteArray &mac) = 0;
    virtual CDanteInfo Dante(const QByteArray &mac) = 0;
    // The links the switch's search reply reports on its ports, in list order.
    virtual QList<CConnectInfo> Links(const QByteArray &switchMac) = 0;
    // Every terminal learned behind any port, in list order.
    virtual QList<CTermConnectInfo> Terminals() = 0;
};

// The value lines: the translated label, the value, "\n".
QString QvzCreateStrLabel(const QString &value);
QString QvzCreateStrDeviceName(const QString &value);
QString QvzCreateStrComment(const QString &value);
QString QvzCreateStrMaker(const QString &value);
QString QvzCreateStrMACAddress(const QString &value);
// The snapshot line, "On" or "Off", without a line break.
QString QvzCreateStrSnapshotFunc(bool on);
// One line per clock port 0-3 that the list has, each starting with "\n".
QString QvzCreateLeaderFollower(const QStringList &states);

// Watts a device of the stored PoE class value may draw: 0 and *watts set for 0-10,
// -1 with *watts untouched above 10.
int QvzConvertPowerConsumption(double *watts, unsigned poeClass);

// The link, the first terminal, or the device (link first) on a port of the switch:
// 0 and *out set when found, else -1 with *out untouched.
int QvzGetConnectPortInfo(IQvzDetailFacts &facts, const QByteArray &switchMac, unsigned port, CConnectInfo *out);
int QvzGetTermConnectPortInfo(IQvzDetailFacts &facts, const QByteArray &switchMac, unsigned port,
                              CTermConnectInfo *out);
int QvzGetConnectPortMacAddr(IQvzDetailFacts &facts, const QByteArray &switchMac, unsigned port, QByteArray *out);

QString QvzDetailTextUnsupportSlave(IQvzDetailFacts &facts, const QByteArray &mac);
QString QvzDetailTextDante(IQvzDetailFacts &facts, const QByteArray &mac);

// The switch text, and what it found of the PoE budget. poeChecked is false for a
// model that does not report per-port supply: then the supply level must not be
// touched. overLevel is 1 when the connected devices may draw more than the switch
// can supply, else 0.
struct StQvzSwitchDetailText {
    QString text;
    bool poeChecked = false;
    unsigned overLevel = 0;
    double demand = 0.0;
};
StQvzSwitchDetailText QvzDetailTextSlave(IQvzDetailFacts &facts, const QByteArray &mac);
