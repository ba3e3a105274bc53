/*
 * Joins capture devices to system interfaces by MAC, after reducing Qt's interface objects to
 * plain records and dropping those that fail the flag test.
 */
#include "NetworkIFList.h"

#include "common/QvzConvert.h"
#include "facade/IQvzNetworkController.h"

QList<StSystemInterface> SystemInterfaces(const QList<QNetworkInterface> &interfaces)
{
    QList<StSystemInterface> list;
    for (const QNetworkInterface &ni : interfaces)
        list.append({ni.humanReadableName(), ni.hardwareAddress(), static_cast<int>(ni.flags()), ni.index()});
    return list;
}

bool IsAddNetworkIFComboBox(int flags)
{
    const int wanted = QNetworkInterface::IsUp | QNetworkInterface::IsRunning | QNetworkInterface::CanMulticast;
    // One wanted flag is enough: 0x20 (multicast alone) passes, while 0x2B fails on the loopback
    // bit 0x8.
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
            // The comparison below is case-sensitive, so "AA:BB:CC:DD:EE:FF" has to become
            // "aabbccddeeff" first.
            const QString sysHex = QVZCMN_DelColonMacAddr(sys.hardwareAddress).toLower();
            if (sysHex != hex)
                continue;
            list.append({sys.humanReadableName, QVZCMN_ConvertMacAddr(sysHex), dev.name, sys.flags, sys.index});
            // Without this, interfaces sharing a MAC would each add an entry for the one device.
            break;
        }
    }
    return list;
}
