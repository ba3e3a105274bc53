#pragma once
// The computer's own interfaces and its neighbour table, written as the lines of
// the BSD "ifconfig" and "arp -a -n" listings that the address lookup parses.
//
// Nothing is run: the interfaces come from QNetworkInterface and the neighbours from
// the kernel's ARP table (/proc/net/arp, complete entries only), so a lookup cannot
// hang on a child program. The formatters are pure and take the facts as given.
//
// Layouts written:
//   ifconfig: "<name>: flags=<UP|DOWN> mtu <n>", then indented "\tether aa:bb:cc:dd:ee:ff"
//             (when the interface has a hardware address) and one "\tinet a.b.c.d netmask
//             0xffffff00" per IPv4 address, the MAC line before the address lines.
//   arp:      "? (a.b.c.d) at 0:1e:a:bb:c:5 on <device>" (octets without leading
//             zeros), or "? (a.b.c.d) at (incomplete) on <device>".
// Every listing ends with an empty line, as a command's output split at its line
// ends does.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

struct StInterfaceFacts {
    QString name;
    bool up = false;
    int mtu = 0;
    QByteArray mac;          // six bytes; empty when the interface has none
    QStringList ipv4;        // dotted addresses
    QStringList ipv4Netmask; // one per address
};

namespace QvzNeighbourListing {

QStringList FormatInterfaceListing(const QList<StInterfaceFacts> &interfaces);
// The lines for the text of /proc/net/arp; malformed rows are left out.
QStringList FormatArpListing(const QByteArray &procNetArp);

// From the system. false (lines untouched) when the facts cannot be read (for the ARP
// table: anything but a regular file is not opened, and no more than a table's size
// is read).
bool InterfaceListing(QStringList *lines);
bool ArpListing(QStringList *lines, const QString &procNetArpPath = QStringLiteral("/proc/net/arp"));

} // namespace QvzNeighbourListing
