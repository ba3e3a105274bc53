#pragma once
// Which of the computer's interfaces the user may monitor on: those that both the
// packet-capture library and the system list, matched by MAC. Pure functions over
// plain records, so the rules are tested without the machine's interfaces.

#include <QByteArray>
#include <QList>
#include <QNetworkInterface>
#include <QString>
#include <QStringList>

struct StAllDevs;

// One interface that may be chosen.
struct _NetworkIFInfo {
    QString name;            // the system's human-readable name, shown in the combo box
    QByteArray mac;          // six raw bytes
    QString captureName;     // the capture library's name of the interface
    int flags = 0;           // QNetworkInterface flags
    int index = 0;           // the system's index of the interface that names it (0: unknown)

    bool operator==(const _NetworkIFInfo &o) const
    {
        return name == o.name && mac == o.mac && captureName == o.captureName && flags == o.flags && index == o.index;
    }
};

// One system interface as the list builder reads it.
struct StSystemInterface {
    QString humanReadableName;
    QString hardwareAddress; // "aa:bb:cc:dd:ee:ff"
    int flags = 0;
    int index = 0; // the system's interface index (0: unknown)
};

QList<StSystemInterface> SystemInterfaces(const QList<QNetworkInterface> &interfaces);

// Up, running or able to multicast, and not a loopback.
bool IsAddNetworkIFComboBox(int flags);

// One entry per capture device (in the capture library's order) that has a
// qualifying system interface of the same MAC; the first such interface names it.
QList<_NetworkIFInfo> BuildNetworkIFList(const QList<StAllDevs> &devices, const QList<StSystemInterface> &system);
