/*
 * Checks the functions that write, validate and read Dante interface status, interface control and
 * interface statistics bodies against hand-built big-endian messages. Three constants hold the
 * worked messages; tests patch the version or a 16-bit field, or cut the end off, and then expect
 * the validator to accept or refuse the result. Readers are also run on refused bodies, where they
 * still have to cope. Writer tests start from a body filled with 0xEE, so a byte written beyond
 * the expected end shows up. The numeric offsets in the patches are positions within those
 * constants, so a change to a constant's layout means working them out again.
 */
#include <QtTest>

#include "conmon_test_util.h"
#include "dante/src/conmon/conmon_audinate.h"
#include "dante/src/conmon/conmon_audinate_interface.h"

namespace {

// The body comes in by value, so patching it leaves the shared constants untouched. The version is
// big-endian in bytes 0 and 1: 0x0602 becomes 06 02. The other bytes stay, which lets a test show
// newer fields to a reader that must ignore them at that version.
QByteArray withVersion(QByteArray body, quint16 version)
{
    body[0] = char(version >> 8);
    body[1] = char(version);
    return body;
}

// Both at and at + 1 must lie inside the body. Offsets count from the version field, so 68 in
// kInterface is the first byte after the two 28-byte interface records that start at 12.
QByteArray set16(QByteArray body, int at, quint16 value)
{
    body[at] = char(value >> 8);
    body[at + 1] = char(value);
    return body;
}

quint32 inet(quint8 a, quint8 b, quint8 c, quint8 d)
{
    const quint8 bytes[4] = {a, b, c, d};
    quint32 value;
    memcpy(&value, bytes, sizeof value);
    return value;
}

// The zero initialisation matters: the secondary network sets no speed, gateway or DNS server, and
// its expected record has zeros there.
conmon_networks_t twoNetworks()
{
    conmon_networks_t networks = {};
    networks.num_networks = 2;
    conmon_network_t &primary = networks.networks[0];
    // The link state and the flags share one field in the message: up counts as 0x1, and together
    // with 0x2 the expected value is 3.
    primary.is_up = 1;
    primary.flags = 0x2;
    primary.link_speed = 1000;
    memcpy(primary.mac_address, "\x00\x1d\xc1\x00\x00\x01", 6);
    primary.ip_address = inet(192, 168, 1, 10);
    primary.netmask = inet(255, 255, 255, 0);
    // The message has the DNS server before the gateway, the reverse of the order here: c0a80102
    // comes ahead of c0a80101 in the expected bytes.
    primary.gateway = inet(192, 168, 1, 1);
    primary.dns_server = inet(192, 168, 1, 2);
    conmon_network_t &secondary = networks.networks[1];
    memcpy(secondary.mac_address, "\x00\x1d\xc1\x00\x00\x02", 6);
    secondary.ip_address = inet(192, 168, 2, 10);
    secondary.netmask = inet(255, 255, 255, 0);
    return networks;
}

// Two interfaces, the second reboot-configured; the first's domain name and the second's
// domain name after reboot placed after the reboot records.
const QByteArray kInterface = Bytes()
                                  .be16(0x071F).be16(0x11).be32(0)
                                  .be16(2).be16(1)
                                  .be32(1000).be16(3).hex("001dc1000001").hex("c0a8010a" "ffffff00" "c0a80102" "c0a80101")
                                  .be32(0).be16(2).hex("001dc1000002").hex("c0a8020a" "ffffff00" "00000000" "00000000")
                                  .be16(24).be16(76).be16(3).be16(0)
                                  .be16(0).be16(0).zeros(16).be16(124).be16(0)
                                  .be16(5).be16(0).hex("0a000005" "ff000000" "0a000002" "0a000001").be16(0).be16(128)
                                  .text("lan", 4).text("next", 5);

// Statistics up to 0x0200: one record per interface.
const QByteArray kOldStats = Bytes()
                                 .be16(0x0200).be16(0x40).be32(0)
                                 .be16(2).be16(0)
                                 .be32(10).be32(20).be32(1).be32(2).u8(0).u8(0).be16(0).be32(1000)
                                 .be32(30).be32(40).be32(3).be32(4).u8(0).u8(0).be16(0).be32(100);

// Statistics from 0x0201: port lists, records reached through them, and a data block.
const QByteArray kStats = Bytes()
                              .be16(0x071F).be16(0x40).be32(0)
                              .be16(2).be16(16).be16(22).be16(104)
                              .be16(2).be16(32).be16(56)
                              .be16(1).be16(80)
                              .zeros(6)
                              .be32(5).be32(6).be32(7).be32(8).u8(1).u8(0).be16(0).be32(100)
                              .be32(11).be32(12).be32(13).be32(14).u8(0).u8(0).be16(1).be32(1000)
                              .be32(21).be32(22).be32(23).be32(24).u8(0).u8(0).be16(0).be32(10)
                              .be16(20).zeros(14).be32(7);

// Drops the results, because the point is that the readers survive any body, including one the
// validator refused. Index 2 is one past the two worked interfaces, so a null record is passed
// through the readers as well.
void readAllFollowingInterfaceReaders(const conmon_message_body_t *b, size_t length)
{
    conmon_audinate_interface_status_get_flags(b, length);
    for (quint16 i = 0; i < 3; ++i) {
        const conmon_audinate_interface *record = conmon_audinate_interface_status_interface_at_index(b, i, length);
        conmon_audinate_interface_get_link_speed(record);
        conmon_audinate_interface_is_reboot_configured(record, b, length);
        conmon_audinate_interface_get_reboot_flags(record, b, length);
        conmon_audinate_interface_get_reboot_gateway(record, b, length);
        conmon_audinate_interface_status_get_domain_name(record, b, length);
        conmon_audinate_interface_status_get_reboot_domain_name(record, b, length);
    }
}

// Same idea for the statistics readers. Three interfaces and three ports go one past the longest
// lists in the worked bodies.
void readAllFollowingStatsReaders(const conmon_message_body_t *b, size_t length)
{
    for (quint16 i = 0; i < 3; ++i) {
        conmon_audinate_ifstats_status_num_interface_ports(b, i, length);
        // An interface without a matching record yields null, and that goes straight into the
        // getter, so the getter has to accept null.
        conmon_audinate_ifstats_get_tx_util(conmon_audinate_ifstats_status_interface_at_index(b, i, length));
        for (quint16 p = 0; p < 3; ++p)
            conmon_audinate_ifstats_get_link_speed(conmon_audinate_ifstats_status_interface_port_at_index(b, i, p, length));
    }
    conmon_audinate_ifstats_status_get_data(b, length);
    conmon_audinate_ifstats_status_get_capabilities(b, length);
}

} // namespace

// Qt Test runs the private slots as test functions. A slot ending in _data supplies the rows for
// the slot of the same name without the suffix, so the two must be renamed together.
class TestDanteConmonInterface : public QObject
{
    Q_OBJECT

private slots:
    void statusWriter();
    void statusWriterWithoutNetworks();
    void statusReaders();
    void statusVersionGates_data();
    void statusVersionGates();
    void rebootDescriptorWithoutRecordSize();
    void statusValidation_data();
    void statusValidation();
    void statusTruncationsAreRefused();
    void controlWriter();
    void controlOlderSenders();
    void oldStatistics();
    void statistics();
    void statisticsCapabilities_data();
    void statisticsCapabilities();
    void statisticsValidation_data();
    void statisticsValidation();
    void statisticsTruncationsAreRefused_data();
    void statisticsTruncationsAreRefused();
    void statisticsControl();
};

// Rebuilds kInterface through the writer calls, whose order counts: init lays down the fixed part,
// a reboot configuration must exist before a reboot domain name is accepted, and names are
// appended in the order of the calls.
void TestDanteConmonInterface::statusWriter()
{
    conmon_message_body_t body = patterned_body();
    const conmon_networks_t networks = twoNetworks();
    const size_t size = conmon_audinate_init_interface_status(&body, 1, 3, &networks);
    // Header, count and mode take 12 bytes, the two interface records 28 each, the descriptor 8
    // and the two reboot records 24 each: 12 + 56 + 8 + 48 = 124.
    QCOMPARE(size, size_t(124));
    // The secondary network has no flags of its own, so the 2 in its expected record comes from
    // this call.
    conmon_audinate_interface_status_add_interface_flag(&body, 1, 0x2);
    conmon_audinate_interface_status_add_interface_flag(&body, 2, 0x2); // no third interface
    // The expected reboot flags are 5 although 0x1 is passed, so the writer adds 0x4. The
    // addresses go in as IP address, netmask, DNS server and gateway.
    conmon_audinate_interface_status_set_reboot_config(&body, 1, 0x1, inet(10, 0, 0, 5), inet(255, 0, 0, 0),
                                                       inet(10, 0, 0, 2), inet(10, 0, 0, 1));
    conmon_message_size_info_t cursor = {0, 0};
    // Starts the cursor at the end of the fixed part, so the first name lands at offset 124.
    init_message_size_info(&cursor, size);
    QCOMPARE(conmon_audinate_interface_status_set_domain_name(&body, &cursor, 0, "lan"), AUD_SUCCESS);
    // Interface 0 has no reboot configuration, so the name is refused. The failed call must leave
    // the cursor alone, or "next" would not land at 128.
    QCOMPARE(conmon_audinate_interface_status_set_reboot_domain_name(&body, &cursor, 0, "x"), AUD_ERR_INVALIDSTATE);
    QCOMPARE(conmon_audinate_interface_status_set_reboot_domain_name(&body, &cursor, 1, "next"), AUD_SUCCESS);
    // A null name succeeds, takes no space and leaves the name offset at 0.
    QCOMPARE(conmon_audinate_interface_status_set_domain_name(&body, &cursor, 1, nullptr), AUD_SUCCESS);
    QCOMPARE(conmon_audinate_interface_status_set_domain_name(&body, &cursor, 2, "none"), AUD_ERR_INVALIDPARAMETER);
    // "lan" with its terminator moves the cursor from 124 to 128, and "next" with its terminator
    // moves it to 133.
    QCOMPARE(cursor.used, quint64(133));
    // Compares one byte more than was used: it must still be the 0xEE fill, which shows that the
    // last name ended at 133.
    QCOMPARE(body_bytes(body, 134), kInterface + QByteArray(1, char(0xEE)));

    body.data[1] = 0x0A; // 0x070A carries no domain names
    QCOMPARE(conmon_audinate_interface_status_set_domain_name(&body, &cursor, 0, "old"), AUD_ERR_VERSION);
}

// With null networks the body is 12 bytes plus the 8-byte descriptor. The descriptor still gives a
// record size of 24, and its offset of 20 is simply the end of the body. The mode is expected as 0
// although 5 is passed.
void TestDanteConmonInterface::statusWriterWithoutNetworks()
{
    conmon_message_body_t body = patterned_body();
    QCOMPARE(conmon_audinate_init_interface_status(&body, 5, 0x0009, nullptr), size_t(20));
    QCOMPARE(body_bytes(body, 21), Bytes().hex("071f001100000000").be16(0).be16(0).be16(24).be16(20).be16(9).be16(0).hex("ee").bytes());
    // Leaves out the fill byte, so the validator sees a records offset equal to the length. That
    // is accepted because there are no interfaces to have records.
    ExactBytes bytes(body_bytes(body, 20));
    QCOMPARE(conmon_audinate_interface_status_validate(bytes.body(), bytes.size()), AUD_SUCCESS);
    QCOMPARE(conmon_audinate_interface_status_get_flags(bytes.body(), bytes.size()), quint16(9));
}

void TestDanteConmonInterface::statusReaders()
{
    // Layout behind these checks: count at 8, mode at 10, interface records at 12 and 40, then the
    // descriptor at 68 with record size 24, records offset 76 and status flags 3. The reboot
    // records are at 76 and 100. Each ends in two 16-bit offsets, for the current domain name and
    // the one after reboot, where 0 means no name.
    ExactBytes bytes(kInterface);
    const conmon_message_body_t *b = bytes.body();
    const size_t n = bytes.size();
    QCOMPARE(conmon_audinate_body_validate(b, n), AUD_SUCCESS);
    QCOMPARE(conmon_audinate_interface_status_num_interfaces(b), quint16(2));
    QCOMPARE(conmon_audinate_interface_status_get_mode(b), quint16(1));
    QCOMPARE(conmon_audinate_interface_status_get_flags(b, n), quint16(3));
    const conmon_audinate_interface *first = conmon_audinate_interface_status_interface_at_index(b, 0, n);
    const conmon_audinate_interface *second = conmon_audinate_interface_status_interface_at_index(b, 1, n);
    QVERIFY(first && second);
    QVERIFY(!conmon_audinate_interface_status_interface_at_index(b, 2, n));
    QCOMPARE(conmon_audinate_interface_get_link_speed(first), quint32(1000));
    QCOMPARE(conmon_audinate_interface_get_flags(first), quint16(3));
    QCOMPARE(conmon_audinate_interface_get_flags(second), quint16(2));
    // The length is given because a MAC address has no terminator and this one starts with a zero
    // byte, which would end a C string at once.
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(conmon_audinate_interface_get_mac_address(second)), 6),
             QByteArray::fromHex("001dc1000002"));
    QCOMPARE(conmon_audinate_interface_get_ip_address(first), inet(192, 168, 1, 10));
    QCOMPARE(conmon_audinate_interface_get_netmask(first), inet(255, 255, 255, 0));
    QCOMPARE(conmon_audinate_interface_get_dns_server(first), inet(192, 168, 1, 2));
    QCOMPARE(conmon_audinate_interface_get_gateway(first), inet(192, 168, 1, 1));
    QVERIFY(!conmon_audinate_interface_is_reboot_configured(first, b, n));
    QVERIFY(conmon_audinate_interface_is_reboot_configured(second, b, n));
    // The record holds 5; the reader leaves out the 0x4 bit.
    QCOMPARE(conmon_audinate_interface_get_reboot_flags(second, b, n), quint16(1));
    QCOMPARE(conmon_audinate_interface_get_reboot_ip_address(second, b, n), inet(10, 0, 0, 5));
    QCOMPARE(conmon_audinate_interface_get_reboot_netmask(second, b, n), inet(255, 0, 0, 0));
    QCOMPARE(conmon_audinate_interface_get_reboot_dns_server(second, b, n), inet(10, 0, 0, 2));
    QCOMPARE(conmon_audinate_interface_get_reboot_gateway(second, b, n), inet(10, 0, 0, 1));
    // A null result would turn into an empty QByteArray and fail the comparison instead of
    // crashing the test.
    QCOMPARE(QByteArray(conmon_audinate_interface_status_get_domain_name(first, b, n)), QByteArray("lan"));
    QVERIFY(!conmon_audinate_interface_status_get_reboot_domain_name(first, b, n));
    QCOMPARE(QByteArray(conmon_audinate_interface_status_get_reboot_domain_name(second, b, n)), QByteArray("next"));
    // A record that is not one of the body's interfaces has no reboot configuration.
    conmon_audinate_interface stray = {};
    QVERIFY(!conmon_audinate_interface_is_reboot_configured(&stray, b, n));
    QCOMPARE(conmon_audinate_interface_get_reboot_ip_address(nullptr, b, n), quint32(0));
}

// Apart from the reboot address, the rows come in pairs: the last version below a gate and the
// first one at it. The bytes are the same in both, so below the gate the reader has to ignore a
// field that is present.
void TestDanteConmonInterface::statusVersionGates_data()
{
    QTest::addColumn<quint16>("version");
    QTest::addColumn<QString>("field");
    QTest::addColumn<uint>("expected");
    // The casts are needed because a value must have exactly the type of its column; a plain int
    // literal would not match quint16.
    QTest::newRow("mode at 0x0200 reads 0") << quint16(0x0200) << "mode" << 0u;
    QTest::newRow("mode from 0x0201") << quint16(0x0201) << "mode" << 1u;
    QTest::newRow("status flags at 0x0601") << quint16(0x0601) << "flags" << 0u;
    QTest::newRow("status flags from 0x0602") << quint16(0x0602) << "flags" << 3u;
    QTest::newRow("reboot configured at 0x05FF") << quint16(0x05FF) << "configured" << 0u;
    QTest::newRow("reboot configured from 0x0600") << quint16(0x0600) << "configured" << 1u;
    // This reader answers from the bytes even far below 0x0600, so an address alone does not tell
    // that a reboot configuration applies.
    QTest::newRow("reboot address without the version gate") << quint16(0x0100) << "reboot_ip" << uint(inet(10, 0, 0, 5));
    QTest::newRow("reboot domain name at 0x070A") << quint16(0x070A) << "domain" << 0u;
    QTest::newRow("reboot domain name from 0x070B") << quint16(0x070B) << "domain" << 1u;
}

void TestDanteConmonInterface::statusVersionGates()
{
    QFETCH(quint16, version);
    QFETCH(QString, field);
    QFETCH(uint, expected);
    ExactBytes bytes(withVersion(kInterface, version));
    const conmon_message_body_t *b = bytes.body();
    const size_t n = bytes.size();
    // The body must be valid at each of these versions, so a 0 further down comes from the version
    // gate and not from a refused body.
    QCOMPARE(conmon_audinate_interface_status_validate(b, n), AUD_SUCCESS);
    const conmon_audinate_interface *second = conmon_audinate_interface_status_interface_at_index(b, 1, n);
    // No row expects this value, so a misspelt field name in the table makes the comparison fail.
    uint actual = 0xFFFFFFFF;
    if (field == "mode")
        actual = conmon_audinate_interface_status_get_mode(b);
    else if (field == "flags")
        actual = conmon_audinate_interface_status_get_flags(b, n);
    else if (field == "configured")
        actual = uint(conmon_audinate_interface_is_reboot_configured(second, b, n));
    else if (field == "reboot_ip")
        actual = conmon_audinate_interface_get_reboot_ip_address(second, b, n);
    else if (field == "domain")
        actual = conmon_audinate_interface_status_get_reboot_domain_name(second, b, n) != nullptr;
    QCOMPARE(actual, expected);
}

// A record size of 0 at offset 68 means there are no reboot records, even though the offset at 70
// still says 76. The current domain name goes with them, since its offset is kept in the reboot
// record.
void TestDanteConmonInterface::rebootDescriptorWithoutRecordSize()
{
    ExactBytes bytes(set16(kInterface, 68, 0));
    const conmon_message_body_t *b = bytes.body();
    QCOMPARE(conmon_audinate_interface_status_validate(b, bytes.size()), AUD_SUCCESS);
    for (quint16 i = 0; i < 2; ++i) {
        const conmon_audinate_interface *record = conmon_audinate_interface_status_interface_at_index(b, i, bytes.size());
        QVERIFY(record);
        QVERIFY(!conmon_audinate_interface_is_reboot_configured(record, b, bytes.size()));
        QCOMPARE(conmon_audinate_interface_get_reboot_flags(record, b, bytes.size()), quint16(0));
        QVERIFY(!conmon_audinate_interface_status_get_domain_name(record, b, bytes.size()));
    }
}

// The lengths cut around the ends of the parts: 12 for the head, 68 for the interface records, 76
// for the descriptor, 124 for the reboot records and 133 for the names.
void TestDanteConmonInterface::statusValidation_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("result");

    QTest::newRow("worked body") << kInterface << kInterface.size() << int(AUD_SUCCESS);
    // The count fills bytes 8 and 9, so at least 10 bytes are needed to read it.
    QTest::newRow("count not received") << kInterface << 9 << int(AUD_ERR_INVALIDDATA);
    QTest::newRow("0x0200 count alone, no interfaces") << set16(withVersion(kInterface, 0x0200), 8, 0) << 10
                                                       << int(AUD_SUCCESS);
    // The mode fills bytes 10 and 11, and 11 bytes split it. The row above passes with 10 because
    // the mode does not belong to the body at 0x0200.
    QTest::newRow("0x0201 needs the mode") << set16(withVersion(kInterface, 0x0201), 8, 0) << 11
                                           << int(AUD_ERR_INVALIDDATA);
    // The second record covers bytes 40 to 67, so this length misses just the last one.
    QTest::newRow("second interface record cut") << kInterface << 67 << int(AUD_ERR_INVALIDDATA);
    QTest::newRow("0x0601 may end after its records") << withVersion(kInterface, 0x0601) << 68 << int(AUD_SUCCESS);
    QTest::newRow("0x0602 needs the descriptor") << withVersion(kInterface, 0x0602) << 68
                                                 << int(AUD_ERR_INVALIDDATA);
    // The descriptor is optional at this version, but once present it binds: 76 + 2 * 24 = 124
    // bytes are needed and 100 are there.
    QTest::newRow("0x0601 with a descriptor needs its records") << withVersion(kInterface, 0x0601) << 100
                                                                << int(AUD_ERR_INVALIDDATA);
    // The first name offset, 124, now points at the very end of the body. At 0x071F the same cut
    // is refused.
    QTest::newRow("0x070A ignores domain names") << withVersion(kInterface, 0x070A) << 124 << int(AUD_SUCCESS);
    // The records would need 65535 * 28 = 1834980 bytes, more than 16-bit arithmetic can hold.
    QTest::newRow("interface count of 65535") << set16(kInterface, 8, 0xFFFF) << kInterface.size()
                                              << int(AUD_ERR_INVALIDDATA);
    QTest::newRow("reboot records far past the body") << set16(kInterface, 70, 0xFF00) << kInterface.size()
                                                      << int(AUD_ERR_INVALIDDATA);
    // The first reboot record still fits at 76, but with a step of 256 the second would start at
    // 332.
    QTest::newRow("reboot record step past the body") << set16(kInterface, 68, 0x0100) << kInterface.size()
                                                      << int(AUD_ERR_INVALIDDATA);
    // Offset 96 is the current domain name field of the first reboot record; 512 is far beyond the
    // 133 bytes.
    QTest::newRow("domain name offset past the body") << set16(kInterface, 96, 0x0200) << kInterface.size()
                                                      << int(AUD_ERR_INVALIDDATA);
}

void TestDanteConmonInterface::statusValidation()
{
    QFETCH(QByteArray, body);
    QFETCH(int, length);
    QFETCH(int, result);
    ExactBytes bytes(body, length);
    QCOMPARE(conmon_audinate_interface_status_validate(bytes.body(), bytes.size()), result);
    // The general validator has to reach the same verdict as the one for this message type.
    QCOMPARE(conmon_audinate_body_validate(bytes.body(), bytes.size()), result);
    readAllFollowingInterfaceReaders(bytes.body(), bytes.size());
}

void TestDanteConmonInterface::statusTruncationsAreRefused()
{
    // Cuts from 124 on leave the fixed part whole and shorten only the names. At 132 bytes just
    // the terminator of "next" is gone, and that must be refused as well.
    for (int cut = 0; cut < kInterface.size(); ++cut) {
        ExactBytes bytes(kInterface, cut);
        QCOMPARE(conmon_audinate_interface_status_validate(bytes.body(), bytes.size()), AUD_ERR_INVALIDDATA);
        readAllFollowingInterfaceReaders(bytes.body(), bytes.size());
    }
}

// A control body is a 16-byte head and, once an interface setter has run, one 28-byte record at
// 16. In the record, 16 is the interface number, 18 the flag values, 36 the mask of flags being
// set and 40 the domain name offset.
void TestDanteConmonInterface::controlWriter()
{
    conmon_message_body_t body = patterned_body();
    conmon_audinate_init_interface_control(&body, 0);
    QCOMPARE(conmon_audinate_interface_control_get_size(&body), size_t(16));
    QCOMPARE(body_bytes(body, 17), QByteArray::fromHex("071f001300000000" "0000000000000000" "ee"));

    conmon_audinate_interface_control_set_switch_redundancy(&body, AUD_TRUE);
    QCOMPARE(conmon_audinate_interface_control_get_mask(&body), quint16(1));
    QCOMPARE(conmon_audinate_interface_control_get_flags(&body), quint16(1));
    // The 2 is the interface number and is stored at offset 16. The record brings the size to 16 +
    // 28 = 44.
    conmon_audinate_interface_control_set_interface_address_static(&body, 2, inet(10, 1, 2, 3), inet(255, 255, 0, 0),
                                                                   inet(10, 1, 0, 2), inet(10, 1, 0, 1));
    QCOMPARE(conmon_audinate_interface_control_get_size(&body), size_t(44));
    conmon_message_size_info_t cursor = {0, 0};
    init_message_size_info(&cursor, 44);
    // The index counts records, not interface numbers: the settings for interface 2 are record 0,
    // and 1 is already out of range.
    QCOMPARE(conmon_audinate_interface_control_set_interface_domain_name(&body, &cursor, 0, "studio"), AUD_SUCCESS);
    QCOMPARE(conmon_audinate_interface_control_set_interface_domain_name(&body, &cursor, 1, "none"),
             AUD_ERR_INVALIDPARAMETER);
    const QByteArray expected = Bytes()
                                    .hex("071f001300000000")
                                    .u8(1).u8(28).u8(0x0F).u8(16).be16(1).be16(1)
                                    .be16(2).be16(2).hex("0a010203" "ffff0000" "0a010002" "0a010001")
                                    .be16(2).be16(0).be16(44).be16(0)
                                    .text("studio", 7);
    QCOMPARE(body_bytes(body, 51), expected);
    ExactBytes bytes(expected);
    QCOMPARE(conmon_audinate_interface_control_validate(bytes.body(), bytes.size()), AUD_SUCCESS);
    QCOMPARE(QByteArray(conmon_audinate_interface_control_get_interface_domain_name(bytes.body(), 0, bytes.size())),
             QByteArray("studio"));
    // "studio" and its terminator fill bytes 44 to 50, so 49 bytes lose the last letter and the
    // terminator. The reader must return null rather than an unterminated string.
    ExactBytes cut(expected, 49);
    QVERIFY(!conmon_audinate_interface_control_get_interface_domain_name(cut.body(), 0, cut.size()));
    QCOMPARE(conmon_audinate_interface_control_validate(cut.body(), cut.size()), AUD_ERR_INVALIDDATA);
    for (int length = 0; length < 44; ++length) {
        ExactBytes shorter(expected, length);
        QCOMPARE(conmon_audinate_interface_control_validate(shorter.body(), shorter.size()), AUD_ERR_INVALIDDATA);
        conmon_audinate_interface_control_get_interface_domain_name(shorter.body(), 0, shorter.size());
    }

    // A second setter replaces the record; the option bits stay.
    conmon_audinate_interface_control_set_link_local_enabled(&body, 1, AUD_FALSE);
    // The addresses and the domain name offset are back to 0, so nothing of the static setup
    // lingers. Value and mask both hold 0x8.
    QCOMPARE(body_bytes(body, 44).mid(8),
             Bytes().u8(1).u8(28).u8(0x0F).u8(16).be16(1).be16(1).be16(1).be16(0x8).zeros(16).be16(0x8).zeros(6).bytes());
    // The record no longer carries a static address, and a domain name is refused for it.
    QCOMPARE(conmon_audinate_interface_control_set_interface_domain_name(&body, &cursor, 0, "lan"),
             AUD_ERR_INVALIDSTATE);
    // 0x8 is a disabling bit: AUD_FALSE set it above and AUD_TRUE clears it here.
    conmon_audinate_interface_control_set_link_local_enabled(&body, 1, AUD_TRUE);
    QCOMPARE(aud_get_u16_be(body.data + 18), quint16(0));
    conmon_audinate_interface_control_set_link_local_delayed(&body, 1, AUD_TRUE);
    QCOMPARE(aud_get_u16_be(body.data + 18), quint16(0x10));
    // The mask is 0x10 alone and not 0x18, because the bit from the previous setter is dropped
    // along with its record.
    QCOMPARE(aud_get_u16_be(body.data + 36), quint16(0x10));
    conmon_audinate_interface_control_set_dhcp_enabled(&body, 3, AUD_FALSE);
    QCOMPARE(aud_get_u16_be(body.data + 16), quint16(3));
    QCOMPARE(aud_get_u16_be(body.data + 18), quint16(0x20));
    QCOMPARE(aud_get_u16_be(body.data + 36), quint16(0x20));
    conmon_audinate_interface_control_set_interface_address_dynamic(&body, 3);
    QCOMPARE(aud_get_u16_be(body.data + 18), quint16(0));
    // A dynamic address is requested by a value of 0 under mask 0x2, the same bit the static
    // setter put in both fields.
    QCOMPARE(aud_get_u16_be(body.data + 36), quint16(0x2));
}

// The functions take the version from the body itself, so patching its first two bytes after init
// is enough to act as an older sender.
void TestDanteConmonInterface::controlOlderSenders()
{
    conmon_message_body_t body = patterned_body();
    conmon_audinate_init_interface_control(&body, 0);
    body.data[1] = 0x01; // 0x0701: no domain names
    // The static record has to be there first; otherwise the refusal below could be due to the
    // missing record and not to the version.
    conmon_audinate_interface_control_set_interface_address_static(&body, 1, 0, 0, 0, 0);
    conmon_message_size_info_t cursor = {0, 44};
    QCOMPARE(conmon_audinate_interface_control_set_interface_domain_name(&body, &cursor, 0, "lan"), AUD_ERR_VERSION);
    body.data[0] = 0x06; // 0x0601: no switch redundancy
    conmon_audinate_interface_control_set_switch_redundancy(&body, AUD_TRUE);
    QCOMPARE(aud_get_u16_be(body.data + 12), quint16(0));
    // Writes the mask by hand, since the setter left it at 0, to show that the reader applies the
    // version gate on its own.
    body.data[12] = 0;
    body.data[13] = 1;
    QCOMPARE(conmon_audinate_interface_control_get_mask(&body), quint16(0));
}

// In the old layout the 24-byte records follow the count directly, at 12 and 36, with no port
// lists. An existing interface therefore reports exactly one port, and port 0 is the same record
// as the interface.
void TestDanteConmonInterface::oldStatistics()
{
    ExactBytes bytes(kOldStats);
    const conmon_message_body_t *b = bytes.body();
    const size_t n = bytes.size();
    QCOMPARE(conmon_audinate_body_validate(b, n), AUD_SUCCESS);
    QCOMPARE(conmon_audinate_ifstats_status_num_interfaces(b), quint16(2));
    QCOMPARE(conmon_audinate_ifstats_status_num_interface_ports(b, 1, n), quint16(1));
    QCOMPARE(conmon_audinate_ifstats_status_num_interface_ports(b, 2, n), quint16(0));
    const conmon_audinate_ifstats *second = conmon_audinate_ifstats_status_interface_port_at_index(b, 1, 0, n);
    QCOMPARE(reinterpret_cast<const uint8_t *>(second), b->data + 36);
    QVERIFY(!conmon_audinate_ifstats_status_interface_port_at_index(b, 1, 1, n));
    QCOMPARE(conmon_audinate_ifstats_status_interface_at_index(b, 1, n), second);
    QCOMPARE(conmon_audinate_ifstats_get_tx_util(second), quint32(30));
    QCOMPARE(conmon_audinate_ifstats_get_rx_util(second), quint32(40));
    QCOMPARE(conmon_audinate_ifstats_get_tx_errors(second), quint32(3));
    QCOMPARE(conmon_audinate_ifstats_get_rx_errors(second), quint32(4));
    QCOMPARE(conmon_audinate_ifstats_get_link_speed(second), quint32(100));
    // The second record covers bytes 36 to 59 of 60, so one byte less must hide it entirely.
    QVERIFY(!conmon_audinate_ifstats_status_interface_port_at_index(b, 1, 0, n - 1));
}

void TestDanteConmonInterface::statistics()
{
    // Layout behind these checks: port list offsets at 10 and 12, data block offset at 14, lists
    // at 16 and 22, records at 32, 56 and 80, and the block at 104. A list is a count followed by
    // that many record offsets.
    ExactBytes bytes(kStats);
    const conmon_message_body_t *b = bytes.body();
    const size_t n = bytes.size();
    QCOMPARE(conmon_audinate_body_validate(b, n), AUD_SUCCESS);
    QCOMPARE(conmon_audinate_ifstats_status_num_interface_ports(b, 0, n), quint16(2));
    QCOMPARE(conmon_audinate_ifstats_status_num_interface_ports(b, 1, n), quint16(1));
    QCOMPARE(conmon_audinate_ifstats_status_num_interface_ports(b, 2, n), quint16(0));
    const conmon_audinate_ifstats *port = conmon_audinate_ifstats_status_interface_port_at_index(b, 0, 0, n);
    QCOMPARE(conmon_audinate_ifstats_get_port_type(port), quint8(1));
    QCOMPARE(conmon_audinate_ifstats_get_tx_util(port), quint32(5));
    // The interface's own record is found by port type 0 and index 0, not by position: here it is
    // the second in the list, at 56.
    const conmon_audinate_ifstats *whole = conmon_audinate_ifstats_status_interface_at_index(b, 0, n);
    QCOMPARE(reinterpret_cast<const uint8_t *>(whole), b->data + 56);
    QCOMPARE(conmon_audinate_ifstats_get_flags(whole), quint16(1));
    QCOMPARE(conmon_audinate_ifstats_get_port_type_index(whole), quint8(0));
    QCOMPARE(conmon_audinate_ifstats_get_link_speed(conmon_audinate_ifstats_status_interface_at_index(b, 1, n)),
             quint32(10));
    QVERIFY(!conmon_audinate_ifstats_status_interface_port_at_index(b, 0, 2, n));
    QVERIFY(!conmon_audinate_ifstats_status_interface_port_at_index(b, 2, 0, n));
    QCOMPARE(conmon_audinate_ifstats_status_get_data(b, n), b->data + 104);

    // No record of port type 0 and index 0 in the list: no interface record.
    ExactBytes noWhole(kStats.left(72) + QByteArray(1, 2) + kStats.mid(73));
    // Byte 72 is the port type of the record at 56 (56 + 16). With 2 there, neither record in the
    // list matches.
    QVERIFY(!conmon_audinate_ifstats_status_interface_at_index(noWhole.body(), 0, noWhole.size()));
    // Access by list position does not look at the port type, so the changed record is still
    // found.
    QVERIFY(conmon_audinate_ifstats_status_interface_port_at_index(noWhole.body(), 0, 1, noWhole.size()));

    // A port list at offset 0 is absent.
    ExactBytes noList(set16(kStats, 12, 0));
    // Offset 12 belongs to the second interface. Its list is gone, yet the body stays valid and
    // the interface has 0 ports.
    QCOMPARE(conmon_audinate_body_validate(noList.body(), noList.size()), AUD_SUCCESS);
    QCOMPARE(conmon_audinate_ifstats_status_num_interface_ports(noList.body(), 1, noList.size()), quint16(0));
}

// The block's size is at 104 and the capabilities are its bytes 16 to 19, at 120 in the body, so a
// block must have at least 20 bytes to carry them.
void TestDanteConmonInterface::statisticsCapabilities_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<uint>("capabilities");
    QTest::addColumn<bool>("hasData");
    // Up to this version the answer is a fixed 3 and the block is not offered, though its bytes
    // are still there.
    QTest::newRow("0x0712 and older: 3") << withVersion(kStats, 0x0712) << 3u << false;
    QTest::newRow("0x0713 with a block") << withVersion(kStats, 0x0713) << 7u << true;
    QTest::newRow("0x0713 without a block: 0") << set16(withVersion(kStats, 0x0713), 14, 0) << 0u << false;
    // With two interfaces the offsets table runs up to byte 15, so 12 cannot be the start of a
    // block.
    QTest::newRow("block inside the offsets table") << set16(kStats, 14, 12) << 0u << false;
    // A size of 18 takes in two of the four capability bytes. The block itself is still returned;
    // just the capabilities read as 0.
    QTest::newRow("block too small to hold the capabilities") << set16(kStats, 104, 18) << 0u << true;
    QTest::newRow("block ending at its 17th byte is too short") << kStats.left(121) << 0u << true;
}

void TestDanteConmonInterface::statisticsCapabilities()
{
    QFETCH(QByteArray, body);
    QFETCH(uint, capabilities);
    QFETCH(bool, hasData);
    QByteArray adjusted = body;
    // The cut body still claims a block of 20 bytes, so its size is lowered to 17 to end exactly
    // at 104 + 17 = 121. The choice depends on the body's length, so a new row of 121 bytes would
    // be patched too.
    if (body.size() == 121)
        adjusted = set16(body, 104, 17);
    ExactBytes bytes(adjusted);
    QCOMPARE(conmon_audinate_ifstats_status_get_capabilities(bytes.body(), bytes.size()), capabilities);
    QCOMPARE(conmon_audinate_ifstats_status_get_data(bytes.body(), bytes.size()) != nullptr, hasData);
}

void TestDanteConmonInterface::statisticsValidation_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("result");
    QTest::newRow("worked body") << kStats << kStats.size() << int(AUD_SUCCESS);
    QTest::newRow("old layout: second record cut") << kOldStats << kOldStats.size() - 1 << int(AUD_ERR_INVALIDDATA);
    QTest::newRow("count not received") << kStats << 9 << int(AUD_ERR_INVALIDDATA);
    // The two list offsets fit into 14 bytes, but the lists they point to, at 16 and 22, do not.
    QTest::newRow("0x0712 without a block offset") << withVersion(kStats, 0x0712) << 14 << int(AUD_ERR_INVALIDDATA);
    QTest::newRow("port list offset past the body") << set16(kStats, 10, 0x0400) << kStats.size()
                                                    << int(AUD_ERR_INVALIDDATA);
    // 256 record offsets of two bytes, starting at 18, would run to 530 in a body of 124 bytes.
    QTest::newRow("port count past the body") << set16(kStats, 16, 0x0100) << kStats.size()
                                              << int(AUD_ERR_INVALIDDATA);
    // 0x0070 is 112, which is inside the body, but a 24-byte record from there ends at 136.
    // Checking the start alone would not be enough.
    QTest::newRow("record offset past the body") << set16(kStats, 18, 0x0070) << kStats.size()
                                                 << int(AUD_ERR_INVALIDDATA);
    // As with the port lists, 0 marks an entry as absent, so there is nothing to check behind it.
    QTest::newRow("record offset 0 is absent") << set16(kStats, 18, 0) << kStats.size() << int(AUD_SUCCESS);
    // 104 + 21 = 125, one byte more than the body has.
    QTest::newRow("block size past the body") << set16(kStats, 104, 21) << kStats.size() << int(AUD_ERR_INVALIDDATA);
    QTest::newRow("interface count of 65535") << set16(kStats, 8, 0xFFFF) << kStats.size()
                                              << int(AUD_ERR_INVALIDDATA);
}

void TestDanteConmonInterface::statisticsValidation()
{
    QFETCH(QByteArray, body);
    QFETCH(int, length);
    QFETCH(int, result);
    ExactBytes bytes(body, length);
    QCOMPARE(conmon_audinate_ifstats_status_validate(bytes.body(), bytes.size()), result);
    // Also runs for the refused rows, so the readers have to do their own bounds checks and not
    // rely on the validator.
    readAllFollowingStatsReaders(bytes.body(), bytes.size());
}

void TestDanteConmonInterface::statisticsTruncationsAreRefused_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("up to 0x0200") << kOldStats;
    QTest::newRow("from 0x0201") << kStats;
}

void TestDanteConmonInterface::statisticsTruncationsAreRefused()
{
    QFETCH(QByteArray, body);
    // Both bodies end in bytes that are needed, the last record in the old layout and the data
    // block in the new one, so even a cut of one byte must be refused.
    for (int cut = 0; cut < body.size(); ++cut) {
        ExactBytes bytes(body, cut);
        QCOMPARE(conmon_audinate_body_validate(bytes.body(), bytes.size()), AUD_ERR_INVALIDDATA);
        readAllFollowingStatsReaders(bytes.body(), bytes.size());
    }
}

void TestDanteConmonInterface::statisticsControl()
{
    conmon_message_body_t body = patterned_body();
    // The 7 goes into bytes 4 to 7 of the header; the 12 bytes after it start as zero.
    conmon_audinate_init_ifstats_control(&body, 7);
    QCOMPARE(conmon_audinate_ifstats_control_get_size(&body), size_t(20));
    QCOMPARE(body_bytes(body, 21), QByteArray::fromHex("071f004100000007" "000000000000000000000000" "ee"));
    conmon_audinate_ifstats_control_set_clear_errors(&body);
    // Clearing the errors sets the top byte of two 32-bit fields, at 12 and 16, and changes
    // nothing else.
    QCOMPARE(body_bytes(body, 20), QByteArray::fromHex("071f004100000007" "00000000" "01000000" "01000000"));

    // Fills the body anew, so bytes left by the control message cannot pass for output of the next
    // call.
    body = patterned_body();
    conmon_audinate_init_ifstats_status(&body);
    // Init writes just the version and the type here: the fifth byte is still the fill, so the
    // rest of the body is left to the caller.
    QCOMPARE(body_bytes(body, 5), QByteArray::fromHex("071f0040ee"));
}

// Runs the tests without creating an application object, which they do not need. The moc include
// after it is required because a class with Q_OBJECT is defined in a source file.
QTEST_APPLESS_MAIN(TestDanteConmonInterface)
#include "tst_dante_conmon_interface.moc"
