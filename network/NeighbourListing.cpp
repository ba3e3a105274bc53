/*
 * Builds ifconfig-style and arp-style text in two stages: a reader gathers facts from the system,
 * then a formatter that touches no system state turns them into lines. InterfaceListing fills one
 * fact record per interface, ArpListing reads the kernel table as raw text, and each hands its
 * result to the matching formatter. The readers write to the caller's list only once the facts are
 * gathered, so a false return leaves it as it was. Nothing is kept between calls.
 */
#include "NeighbourListing.h"

#include "common/QvzUserFile.h"

#include <QFile>
#include <QHostAddress>
#include <QNetworkInterface>

namespace QvzNeighbourListing {

namespace {

// The kernel marks an entry whose MAC is known with ATF_COM.
constexpr int kArpComplete = 0x02;
// /proc/net/arp is a few lines per neighbour; a bigger file is not that table.
constexpr qint64 kMaxArpBytes = 4 * 1024 * 1024;

QString MacTwoDigits(const QByteArray &mac)
{
    return QString::fromLatin1(mac.toHex(':')).toLower();
}

QString MacShortOctets(const QByteArray &mac)
{
    QStringList octets;
    // The cast to quint8 matters where char is signed: byte 0xbb would otherwise be negative and
    // not print as "bb". Byte 0x05 gives "5".
    for (char byte : mac)
        octets.append(QString::number(static_cast<quint8>(byte), 16));
    return octets.join(QLatin1Char(':'));
}

QString NetmaskHex(const QString &netmask)
{
    QHostAddress mask(netmask);
    if (mask.protocol() != QAbstractSocket::IPv4Protocol)
        return QStringLiteral("0x00000000");
    return QStringLiteral("0x%1").arg(mask.toIPv4Address(), 8, 16, QLatin1Char('0'));
}

// "aa:bb:cc:dd:ee:ff" to six bytes; empty for anything else.
QByteArray ParseKernelMac(const QByteArray &text)
{
    const QList<QByteArray> parts = text.split(':');
    if (parts.size() != 6)
        return QByteArray();
    QByteArray mac;
    for (const QByteArray &part : parts) {
        bool ok = false;
        const uint value = part.toUInt(&ok, 16);
        // Two characters per part are required, so the short octet "5" that MacShortOctets writes
        // is not accepted here.
        if (!ok || part.size() != 2 || value > 0xFF)
            return QByteArray();
        mac.append(static_cast<char>(value));
    }
    return mac;
}

} // namespace

QStringList FormatInterfaceListing(const QList<StInterfaceFacts> &interfaces)
{
    QStringList lines;
    for (const StInterfaceFacts &facts : interfaces) {
        lines.append(QStringLiteral("%1: flags=<%2> mtu %3")
                         .arg(facts.name, facts.up ? QStringLiteral("UP") : QStringLiteral("DOWN"))
                         .arg(facts.mtu));
        if (facts.mac.size() == 6)
            lines.append(QStringLiteral("\tether ") + MacTwoDigits(facts.mac));
        for (int i = 0; i < facts.ipv4.size(); ++i) {
            // A mask list shorter than the address list does not drop an address: the missing mask
            // becomes an empty string, which NetmaskHex writes as zeros.
            const QString mask = i < facts.ipv4Netmask.size() ? facts.ipv4Netmask.at(i) : QString();
            lines.append(QStringLiteral("\tinet %1 netmask %2").arg(facts.ipv4.at(i), NetmaskHex(mask)));
        }
    }
    lines.append(QString());
    return lines;
}

QStringList FormatArpListing(const QByteArray &procNetArp)
{
    QStringList lines;
    const QList<QByteArray> rows = procNetArp.split('\n');
    // The first row names the columns.
    for (int i = 1; i < rows.size(); ++i) {
        // The columns are padded with runs of spaces; simplified() collapses them so that the
        // field numbers hold: 0 address, 2 flags, 3 MAC, 5 device. The empty row after the last
        // newline has too few fields and is skipped.
        const QList<QByteArray> fields = rows.at(i).simplified().split(' ');
        if (fields.size() < 6)
            continue;
        const QHostAddress address(QString::fromLatin1(fields.at(0)));
        if (address.protocol() != QAbstractSocket::IPv4Protocol)
            continue;
        bool ok = false;
        // Base 0 lets the prefix choose the number system, so "0x2" is read as hexadecimal.
        const int flags = fields.at(2).toInt(&ok, 0);
        if (!ok)
            continue;
        const QString device = QString::fromLatin1(fields.at(5));
        const QByteArray mac = ParseKernelMac(fields.at(3));
        // A neighbour without a usable MAC stays in the listing as incomplete; only rows that
        // cannot be parsed are dropped.
        if (!(flags & kArpComplete) || mac.isEmpty() || mac == QByteArray(6, '\0')) {
            lines.append(QStringLiteral("? (%1) at (incomplete) on %2").arg(address.toString(), device));
            continue;
        }
        lines.append(QStringLiteral("? (%1) at %2 on %3").arg(address.toString(), MacShortOctets(mac), device));
    }
    lines.append(QString());
    return lines;
}

bool InterfaceListing(QStringList *lines)
{
    if (!lines)
        return false;
    QList<StInterfaceFacts> interfaces;
    const QList<QNetworkInterface> all = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface &nif : all) {
        StInterfaceFacts facts;
        facts.name = nif.name();
        facts.up = nif.flags().testFlag(QNetworkInterface::IsUp);
        facts.mtu = nif.maximumTransmissionUnit();
        // fromHex skips the colons. A hardware address that is not six bytes long leaves the MAC
        // empty, and the formatter then writes no ether line.
        const QByteArray mac = QByteArray::fromHex(nif.hardwareAddress().toLatin1());
        if (mac.size() == 6)
            facts.mac = mac;
        for (const QNetworkAddressEntry &entry : nif.addressEntries()) {
            if (entry.ip().protocol() != QAbstractSocket::IPv4Protocol)
                continue;
            // Address and mask are appended as a pair because the formatter matches them by index.
            facts.ipv4.append(entry.ip().toString());
            facts.ipv4Netmask.append(entry.netmask().toString());
        }
        interfaces.append(facts);
    }
    *lines = FormatInterfaceListing(interfaces);
    return true;
}

bool ArpListing(QStringList *lines, const QString &procNetArpPath)
{
    if (!lines)
        return false;
    // Only a regular file: a FIFO in its place would block the monitor for ever.
    QFile file;
    if (QvzUserFile(procNetArpPath, kMaxArpBytes).open(file) != EQvzUserFileRead::kRead)
        return false;
    // A file under /proc reports size 0: read until the end, bounded.
    const QByteArray text = file.read(kMaxArpBytes);
    *lines = FormatArpListing(text);
    return true;
}

} // namespace QvzNeighbourListing
