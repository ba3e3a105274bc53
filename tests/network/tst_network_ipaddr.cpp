// IPv4 addresses: the interface and neighbour listings written from the system's
// facts, the two parsers (a MAC matches only as a whole token), the cache of one
// lookup pass, and the IP-address thread's pass over a switch's neighbours.

#include "NetworkFixture.h"

#include "network/NeighbourListing.h"
#include "support/FifoTrap.h"

#include <QFile>
#include <QTemporaryDir>

using namespace NetworkTest;

// Checks MAC-to-address lookup from the bottom up: first each parser on hand-written lines, then
// the formatters whose output those parsers must accept, then the lookup on a model whose listings
// come from lambdas, and last a whole pass of the address thread. Qt Test runs the private slots
// in declaration order, and a slot ending in _data supplies the rows for the slot of the same
// name. Parser and formatter tests call static or free functions and need no model. The later
// tests build their own Fixture, so cached listings never pass from one test to the next.
class TestNetworkIpAddr : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void ownAddressFromTheInterfaceListing_data();
    void ownAddressFromTheInterfaceListing();
    void addressFromTheArpTable_data();
    void addressFromTheArpTable();
    void kernelArpTableBecomesTheArpListing();
    void arpTableOtherThanARegularFileIsNotWaitedOn();
    void interfaceFactsBecomeAListingTheParserReads();
    void systemListingsAreRead();
    void listingsAreReadOncePerClearing();
    void failedListingGivesNoAddressAndIsTriedAgain();
    void freshReadAgreesWithTheCachedOne_data();
    void freshReadAgreesWithTheCachedOne();
    void threadPassStoresTheNeighboursAddresses();
};

void TestNetworkIpAddr::initTestCase()
{
    QvzTiming::SetScalePercent(1);
    // The results are dropped; the calls only make sure that each name has gone through M once, in
    // a fixed order, before a test starts threads.
    for (const char *name : {"S1", "S2", "PC", "T", "X"})
        M(QString::fromLatin1(name));
}

void TestNetworkIpAddr::ownAddressFromTheInterfaceListing_data()
{
    // The column names and types here must match the QFETCH lines of the test itself, or the row
    // fails at run time.
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("address");
    // The loopback address stands before the MAC line and must not be taken. The inet6 line stands
    // between the MAC and the wanted address, so a parser that accepted any word beginning with
    // inet would stop at fe80::1.
    const QStringList en0{"lo0: flags=<UP> mtu 16384", "\tinet 127.0.0.1 netmask 0xff000000",
                          "en0: flags=<UP> mtu 1500", "\tether 00:1e:0a:bb:0c:05",
                          "\tinet6 fe80::1 prefixlen 64", "\tinet 192.168.1.5 netmask 0xffffff00", ""};
    QTest::newRow("indented inet line after the MAC line") << en0 << "192.168.1.5";
    // The search runs forward from the MAC line only; an address already passed is not remembered.
    QTest::newRow("address line before the MAC line gives none")
        << QStringList{"en0: flags=<UP> mtu 1500", "\tinet 192.168.1.5 netmask 0xffffff00", "\tether 00:1e:0a:bb:0c:05", ""}
        << "";
    QTest::newRow("an unindented line ends the interface's block")
        << QStringList{"en0: flags=<UP> mtu 1500", "\tether 00:1e:0a:bb:0c:05", "en1: flags=<UP> mtu 1500",
                       "\tinet 10.0.0.1 netmask 0xff000000", ""}
        << "";
    QTest::newRow("an empty line ends it too")
        << QStringList{"\tether 00:1e:0a:bb:0c:05", "", "\tinet 10.0.0.1 netmask 0xff000000"} << "";
    // The comparison ignores case. The address line also ends right after the address, so the
    // parser may not rely on a netmask following it.
    QTest::newRow("upper-case MAC in the listing") << QStringList{"\tether 00:1E:0A:BB:0C:05", "\tinet 10.0.0.2"}
                                                   << "10.0.0.2";
    // The wanted six octets are a prefix of this seven-octet address, so a plain substring search
    // would wrongly return 10.0.0.3.
    QTest::newRow("a longer MAC with the same beginning is another interface")
        << QStringList{"\tether 00:1e:0a:bb:0c:05:ff", "\tinet 10.0.0.3"} << "";
}

void TestNetworkIpAddr::ownAddressFromTheInterfaceListing()
{
    QFETCH(QStringList, lines);
    QFETCH(QString, address);
    // The MAC is passed as twelve hex digits without colons, while the listing has them with
    // colons, so the parser has to bring the two to one form.
    QCOMPARE(CNetworkManager::GetOwnPcIpAddr(QStringLiteral("001e0abb0c05"), lines), address);
}

void TestNetworkIpAddr::addressFromTheArpTable_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("address");
    // The ARP form drops the leading zero of each octet: 00 1e 0a bb 0c 05 is written
    // 0:1e:a:bb:c:5. The search text has to be shortened the same way before it can match.
    QTest::newRow("octets without leading zeros") << QStringList{"? (192.168.0.20) at 0:1e:a:bb:c:5 on en0 ifscope [ethernet]"}
                                                  << "192.168.0.20";
    // The text from the second character on is exactly the wanted MAC, so the character before a
    // match has to be checked too.
    QTest::newRow("a MAC with one more digit in front is another device")
        << QStringList{"? (192.168.0.22) at 10:1e:a:bb:c:5 on en0"} << "";
    // Here the wanted MAC is followed by one more digit, so the character after a match counts as
    // well.
    QTest::newRow("a MAC with one more digit at the end is another device")
        << QStringList{"? (192.168.0.23) at 0:1e:a:bb:c:55 on en0"} << "";
    // A rejected candidate must not end the search; the next line still holds the real entry.
    QTest::newRow("the right one after a near miss")
        << QStringList{"? (192.168.0.22) at 10:1e:a:bb:c:5 on en0", "? (192.168.0.20) at 0:1e:a:bb:c:5 on en0"}
        << "192.168.0.20";
    QTest::newRow("an incomplete entry never matches") << QStringList{"? (192.168.0.21) at (incomplete) on en0"} << "";
    // The address is taken from the parentheses in front of the MAC. Parentheses after it do not
    // count, although the MAC itself matches.
    QTest::newRow("no parentheses before the MAC") << QStringList{"0:1e:a:bb:c:5 (192.168.0.20)"} << "";
}

void TestNetworkIpAddr::addressFromTheArpTable()
{
    QFETCH(QStringList, lines);
    QFETCH(QString, address);
    QCOMPARE(CNetworkManager::GetArpTableIpAddr(QStringLiteral("001e0abb0c05"), lines), address);
}

void TestNetworkIpAddr::kernelArpTableBecomesTheArpListing()
{
    QFile table(QStringLiteral(MESHLOOK_NETWORK_TEST_DATA "/proc_net_arp.txt"));
    QVERIFY(table.open(QIODevice::ReadOnly));
    const QStringList lines = QvzNeighbourListing::FormatArpListing(table.readAll());
    // The expected lines have the shape the ARP parser reads: address in parentheses, octets
    // without leading zeros, interface last, and one empty line at the end. Entries without a
    // resolved MAC stay in the listing as (incomplete).
    QCOMPARE(lines, (QStringList{"? (192.168.0.20) at 0:1e:a:bb:c:5 on eth0", "? (192.168.0.21) at (incomplete) on eth0",
                                 "? (192.168.0.22) at 10:1e:a:bb:c:5 on eth1",
                                 "? (192.168.0.23) at (incomplete) on eth0", ""}));
    QCOMPARE(CNetworkManager::GetArpTableIpAddr(QStringLiteral("001e0abb0c05"), lines), QStringLiteral("192.168.0.20"));
    // Unresolved entries were written without any MAC text, so this lookup has nothing to match in
    // them.
    QCOMPARE(CNetworkManager::GetArpTableIpAddr(QStringLiteral("000000000000"), lines), QString());
    // The list starts with a marker, so that the check below can tell a list left alone from one
    // that was emptied before the failure.
    QStringList untouched{"x"};
    QVERIFY(!QvzNeighbourListing::ArpListing(&untouched, QStringLiteral("/nonexistent/arp")));
    QCOMPARE(untouched, QStringList{"x"});
}

// A FIFO in place of the kernel's table would block the monitor in open() for ever:
// it is refused at once, the lines left as they were.
void TestNetworkIpAddr::arpTableOtherThanARegularFileIsNotWaitedOn()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString fifo = dir.filePath(QStringLiteral("arp"));
    QVERIFY(FifoTrap::Make(fifo));
    QStringList lines{"x"};
    // Starts as true so that the later check passes only if the call really ran and returned
    // false.
    bool read = true;
    QVERIFY2(FifoTrap::RunsWithin([&] { read = QvzNeighbourListing::ArpListing(&lines, fifo); }, 20000, {fifo}),
             "the ARP listing waited on a FIFO");
    QVERIFY(!read);
    QCOMPARE(lines, QStringList{"x"});
}

void TestNetworkIpAddr::interfaceFactsBecomeAListingTheParserReads()
{
    // The loopback facts have no MAC, and the listing then has no ether line for it rather than an
    // empty one.
    StInterfaceFacts lo;
    lo.name = QStringLiteral("lo");
    lo.up = true;
    lo.mtu = 65536;
    lo.ipv4 = QStringList{"127.0.0.1"};
    lo.ipv4Netmask = QStringList{"255.0.0.0"};
    StInterfaceFacts eth;
    eth.name = QStringLiteral("eth0");
    eth.up = true;
    eth.mtu = 1500;
    eth.mac = QByteArray::fromHex("001e0abb0c05");
    eth.ipv4 = QStringList{"192.168.1.5", "10.1.2.3"};
    eth.ipv4Netmask = QStringList{"255.255.255.0", "255.0.0.0"};
    const QStringList lines = QvzNeighbourListing::FormatInterfaceListing({lo, eth});
    // The ether line has to come before the inet lines, because the parser looks for an address
    // only after the MAC.
    QCOMPARE(lines, (QStringList{"lo: flags=<UP> mtu 65536", "\tinet 127.0.0.1 netmask 0xff000000",
                                 "eth0: flags=<UP> mtu 1500", "\tether 00:1e:0a:bb:0c:05",
                                 "\tinet 192.168.1.5 netmask 0xffffff00", "\tinet 10.1.2.3 netmask 0xff000000", ""}));
    // With two addresses on the interface, the first one listed is the answer.
    QCOMPARE(CNetworkManager::GetOwnPcIpAddr(QStringLiteral("001e0abb0c05"), lines), QStringLiteral("192.168.1.5"));
}

void TestNetworkIpAddr::systemListingsAreRead()
{
    QStringList lines;
    QVERIFY(QvzNeighbourListing::InterfaceListing(&lines));
    QVERIFY(lines.size() >= 2); // at least the loopback interface and the final empty line
    QCOMPARE(lines.last(), QString());
    // The kernel's table exists only on some systems, so this half is skipped where the file is
    // missing.
    if (QFile::exists(QStringLiteral("/proc/net/arp"))) {
        QStringList arp;
        QVERIFY(QvzNeighbourListing::ArpListing(&arp));
        QCOMPARE(arp.last(), QString());
    }
}

void TestNetworkIpAddr::listingsAreReadOncePerClearing()
{
    Fixture f;
    // Each source lambda counts its calls; the counts, not the addresses, show whether the cache
    // was used.
    std::atomic<int> interfaceReads{0};
    std::atomic<int> arpReads{0};
    CNetworkManager::StNeighbourSource source;
    source.interfaceListing = [&interfaceReads](QStringList *lines) {
        ++interfaceReads;
        *lines = QStringList{"eth0: flags=<UP> mtu 1500", "\tether 02:00:00:00:00:03", "\tinet 10.0.0.9 netmask 0xff000000", ""};
        return true;
    };
    source.arpListing = [&arpReads](QStringList *lines) {
        ++arpReads;
        *lines = QStringList{QStringLiteral("? (10.0.0.20) at %1 on eth0").arg(QStringLiteral("2:0:0:0:0:4")), ""};
        return true;
    };
    f.network->SetNeighbourSource(source);
    const QByteArray own = QByteArray::fromHex("020000000003");
    const QByteArray other = QByteArray::fromHex("020000000004");
    f.network->ClearCmdResult();
    // GetIpAddr takes the six raw bytes, unlike the parsers, which take hex text.
    QCOMPARE(f.network->GetIpAddr(own), QStringLiteral("10.0.0.9"));
    QCOMPARE(f.network->GetIpAddr(other), QStringLiteral("10.0.0.20"));
    // Two lookups, one answered by each listing, have cost one read of each.
    QCOMPARE(interfaceReads.load(), 1);
    QCOMPARE(arpReads.load(), 1);
    // Clearing drops the stored listings, so the next lookup reads the ARP table a second time
    // even though the answer is unchanged.
    f.network->ClearCmdResult();
    QCOMPARE(f.network->GetIpAddr(other), QStringLiteral("10.0.0.20"));
    QCOMPARE(arpReads.load(), 2);
    // Five bytes are no MAC; the lookup gives an empty string.
    QCOMPARE(f.network->GetIpAddr(QByteArray("short")), QString());
}

void TestNetworkIpAddr::failedListingGivesNoAddressAndIsTriedAgain()
{
    Fixture f;
    std::atomic<bool> arpReadable{false};
    CNetworkManager::StNeighbourSource source;
    // This listing succeeds but names no interface, so the result depends on the ARP table alone.
    source.interfaceListing = [](QStringList *lines) {
        *lines = QStringList{""};
        return true;
    };
    source.arpListing = [&arpReadable](QStringList *lines) {
        if (!arpReadable)
            return false;
        *lines = QStringList{"? (10.0.0.20) at 2:0:0:0:0:4 on eth0", ""};
        return true;
    };
    f.network->SetNeighbourSource(source);
    const QByteArray other = QByteArray::fromHex("020000000004");
    QCOMPARE(f.network->GetIpAddr(other), QString());
    arpReadable = true;
    // ClearCmdResult is not called in between: a failed read must not be kept as an empty listing,
    // or this second lookup would still find nothing.
    QCOMPARE(f.network->GetIpAddr(other), QStringLiteral("10.0.0.20"));
}

// The window reads an address afresh, without the cache's lock; the model's workers
// through the cache. Both give the same answer for the same listings.
void TestNetworkIpAddr::freshReadAgreesWithTheCachedOne_data()
{
    QTest::addColumn<QByteArray>("mac");
    QTest::addColumn<bool>("interfacesReadable");
    QTest::addColumn<bool>("arpReadable");
    QTest::addColumn<QString>("expected");
    const QByteArray own = QByteArray::fromHex("020000000003");
    const QByteArray neighbour = QByteArray::fromHex("020000000004");
    QTest::newRow("the computer's own interface") << own << true << true << "10.0.0.9";
    QTest::newRow("a neighbour") << neighbour << true << true << "10.0.0.20";
    QTest::newRow("unknown") << QByteArray::fromHex("020000000005") << true << true << "";
    QTest::newRow("no MAC") << QByteArray() << true << true << "";
    QTest::newRow("a MAC cut short") << QByteArray("short") << true << true << "";
    // Both listings have to be readable. The interface listing alone would answer this row, yet
    // the result is empty; the next row shows the same the other way round.
    QTest::newRow("own, the neighbour table unreadable") << own << true << false << "";
    QTest::newRow("neighbour, the interfaces unreadable") << neighbour << false << true << "";
}

void TestNetworkIpAddr::freshReadAgreesWithTheCachedOne()
{
    QFETCH(QByteArray, mac);
    QFETCH(bool, interfacesReadable);
    QFETCH(bool, arpReadable);
    QFETCH(QString, expected);
    Fixture f;
    CNetworkManager::StNeighbourSource source;
    // The lines are filled in even when the lambda reports failure, so the unreadable rows pass
    // only if the return value is respected and the lines are ignored.
    source.interfaceListing = [interfacesReadable](QStringList *lines) {
        *lines = QStringList{"eth0: flags=<UP> mtu 1500", "\tether 02:00:00:00:00:03", "\tinet 10.0.0.9 netmask 0xff000000", ""};
        return interfacesReadable;
    };
    source.arpListing = [arpReadable](QStringList *lines) {
        *lines = QStringList{"? (10.0.0.20) at 2:0:0:0:0:4 on eth0", ""};
        return arpReadable;
    };
    f.network->SetNeighbourSource(source);
    f.network->ClearCmdResult();
    QCOMPARE(f.network->GetIpAddr(mac), expected);
    // The static read is given the source itself and does its own parsing, so it cannot simply
    // repeat what the cached call stored.
    QCOMPARE(CNetworkManager::ReadIpAddr(*f.network->NeighbourSource(), mac), expected);
}

void TestNetworkIpAddr::threadPassStoresTheNeighboursAddresses()
{
    Fixture f;
    f.host.SetOwnInterface(M("PC"));
    f.host.Select(M("S1"));
    f.Switch(M("S1"));
    f.Switch(M("S2"));
    FakeNetworkController::Device s2;
    // S2's address stands in neither listing below, so it can only come from this device entry.
    s2.ip = "192.168.0.12";
    f.facade.SetDevice(M("S2"), s2);
    FakeNetworkController::Device s1;
    s1.portSpeed = {{5, 5}};
    s1.learned = {{5, {M("T")}}};
    f.facade.SetDevice(M("S1"), s1);

    CNetworkManager::StNeighbourSource source;
    // The interface listing needs two digits for each octet, joined by colons, so the converted
    // text can be used as it is.
    const QString pcMac = QVZCMN_AddColonMacAddr(QVZCMN_ConvertMacAddr(M("PC")));
    const QString tMac = QVZCMN_AddColonMacAddr(QVZCMN_ConvertMacAddr(M("T")));
    source.interfaceListing = [pcMac](QStringList *lines) {
        *lines = QStringList{"eth0: flags=<UP> mtu 1500", "\tether " + pcMac, "\tinet 192.168.0.2 netmask 0xffffff00", ""};
        return true;
    };
    QString tShort;
    // Turns the two-digit octets into the ARP form by reading each as a number and printing it
    // again: 0a becomes 10 and then a. The colon is added before every octet but the first.
    for (const QString &octet : tMac.split(QLatin1Char(':')))
        tShort += (tShort.isEmpty() ? QString() : QStringLiteral(":")) + QString::number(octet.toUInt(nullptr, 16), 16);
    source.arpListing = [tShort](QStringList *lines) {
        *lines = QStringList{"? (192.168.0.30) at " + tShort + " on eth0", ""};
        return true;
    };
    // The source is set before the first topology update, because that update starts threads.
    f.network->SetNeighbourSource(source);

    // S1 reports the computer on port 1 and S2 on port 2; T is learned on port 5.
    StSearchReply reply = Reply(M("S1"), {{1, M("PC")}, {2, M("S2")}}, 8);
    f.network->UpdateNetworkInfo(&reply); // its terminal thread learns T
    // T is learned on another thread, so the tree is polled until its rows are there; starting the
    // pass earlier could miss T.
    QTRY_COMPARE(RowTexts(f.Tree()).size(), 3);
    // An address pass that is still running has to end before the host's records are cleared, or
    // its notice could be counted as that of the pass started below.
    QTRY_VERIFY(f.network->IsFinishIpAddrUpdateThread());
    f.host.Clear();
    f.network->StartIpAddrUpdateThread(M("S1"));
    // The notice marks the end of the wait: the registry is read only after it has arrived.
    QTRY_COMPARE(f.host.count(QStringLiteral("NotifyListUpdateRequest")), 1);

    auto ip = [&f](const char *name) {
        CModelDetailInfo detail;
        f.registry->GetModelDetailInfo(M(QString::fromLatin1(name)), detail);
        return detail.GetIpAddr();
    };
    // One address from each kind of origin: the interface listing for the computer itself, the
    // switch's own device entry for S2, and the ARP table for T.
    QCOMPARE(ip("PC"), QStringLiteral("192.168.0.2"));
    QCOMPARE(ip("S2"), QStringLiteral("192.168.0.12"));
    QCOMPARE(ip("T"), QStringLiteral("192.168.0.30"));
}

// Runs the tests under a QCoreApplication, so no display is needed, while timers and queued calls
// still work.
QTEST_GUILESS_MAIN(TestNetworkIpAddr)
#include "tst_network_ipaddr.moc"
