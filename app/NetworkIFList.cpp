#include "NetworkIFList.h"

#include "common/QvzConvert.h"
#include "facade/IQvzNetworkController.h"

#include <net/if.h>

QList<StSystemInterface> SystemInterfaces(const QList<QNetworkInterface> &interfaces)
{
    QList<StSystemInterface> list;
    for (const QNetworkInterface &ni : interfaces)
        list.append({ni.humanReadableName(), ni.hardwareAddress(), static_cast<int>(ni.flags())});
    return list;
}

bool IsAddNetworkIFComboBox(int flags)
{
    const int wanted = QNetworkInterface::IsUp | QNetworkInterface::IsRunning | QNetworkInterface::CanMulticast;
    return (flags & wanted) != 0 && (flags & QNetworkInterface::IsLoopBack) == 0;
}

QList<_NetworkIFInfo> BuildNetworkIFList(const QList<StAllDevs> &devices, const QList<StSystemInterface> &system)
{
    QList<_NetworkIFInfo> list;
    for (const StAllDevs &dev : devices) {
        QByteArray raw;
        QVZCMN_ChgMacAddrCharToStr(dev.mac, &raw);
        const QString hex = QVZCMN_ConvertMacAddr(raw);
        for (const StSystemInterface &sys : system) {
            if (!IsAddNetworkIFComboBox(sys.flags))
                continue;
            const QString sysHex = QVZCMN_DelColonMacAddr(sys.hardwareAddress).toLower();
            if (sysHex != hex)
                continue;
            list.append({sys.humanReadableName, QVZCMN_ConvertMacAddr(sysHex), dev.name, sys.flags});
            break;
        }
    }
    return list;
}

QStringList IfconfigVerboseLines()
{
    QStringList lines;
    for (const QNetworkInterface &ni : QNetworkInterface::allInterfaces()) {
        const QByteArray name = ni.name().toLocal8Bit();
        const unsigned index = if_nametoindex(name.constData());
        lines.append(QStringLiteral("%1: flags=%2 mtu %3 index %4")
                         .arg(ni.name(), QString::number(static_cast<int>(ni.flags()), 16))
                         .arg(ni.maximumTransmissionUnit())
                         .arg(index));
    }
    return lines;
}

void ParseInterfaceIndex(const QStringList &lines, const QString &name, int *index)
{
    for (const QString &line : lines) {
        if (!line.contains(name))
            continue;
        const QStringList fields = line.trimmed().split(QLatin1Char(' '));
        if (fields.size() >= 6)
            *index = fields.at(5).toInt();
        return;
    }
}
