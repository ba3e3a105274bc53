/*
 * Checks the reading, validating and writing of clocking status bodies and the writing of clocking
 * control bodies, using big-endian byte images with known offsets. Two constant images, one with
 * version 0x071F and one with 0x0100, serve as reference: the writer must reproduce the first byte
 * for byte, and the readers must return the values placed in them. Data-driven cases then patch
 * the version, a count, an offset or the length of a copy, to show which fields a version exposes
 * and which bodies are refused. Each test builds its own body, so the tests share only the
 * constant images and do not depend on order.
 */
#include <QtTest>

#include "conmon_test_util.h"
#include "dante/src/conmon/conmon_audinate.h"
#include "dante/src/conmon/conmon_audinate_clocking.h"

namespace {

// Stores a new version big-endian in bytes 0 and 1 of a copy. The argument is taken by value, so
// the shared constant images stay unchanged; 0x071B becomes the bytes 07 1B.
QByteArray withVersion(QByteArray body, quint16 version)
{
    // The high byte goes first; the cast on the next line keeps just the low eight bits.
    body[0] = char(version >> 8);
    body[1] = char(version);
    return body;
}

// Two fixed port records, the extension block at 56, then the port table: its
// descriptor at 88, its header at 92 and three records from 100.
const QByteArray kClocking = Bytes()
                                 .be16(0x071F).be16(0x20).be32(0)
                                 .be16(3).be16(3).be16(2).u8(1).u8(4).be32(0x10)
                                 .hex("0102030405060708").hex("1112131415161718").hex("2122232425262728")
                                 .be16(2).be16(56)
                                 .be16(9).be16(0).be16(6).be16(0)
                                 .be16(5).be16(1).be32(0x100).be16(0).be16(0x0005).text("DFLT", 16).be16(1).be16(2)
                                 .be16(92).hex("0400")
                                 .be16(3).be16(0).be16(100).hex("1000")
                                 .be16(0x0002).be16(1).u8(1).u8(1).u8(1).u8(0).be32(2).be16(9).be16(0x0003)
                                 .be16(0x0004).be16(2).u8(2).u8(1).u8(1).u8(0).be32(2).be16(6).be16(0x0007)
                                 .be16(0x0001).be16(3).u8(2).u8(2).u8(2).u8(0).be32(3).be16(4).be16(0x0001);

// The oldest layout: two port records right after the port count at 20.
const QByteArray kOldClocking = Bytes()
                                    .be16(0x0100).be16(0x20).be32(0)
                                    .be16(2).be16(3).be16(0).u8(0).u8(1).be32(0)
                                    .be16(2).be16(0)
                                    .be16(9).be16(0).be16(4).be16(0);

// Builds the content of kClocking through the two init functions plus direct field writes. It
// hands back the length after the status part (88) and after the port table (148). Bytes it never
// writes, such as the second word of each fixed port record, the word at 64 and the whole table
// header, have to come from the init functions for the result to equal the image.
void fillWorkedBody(conmon_message_body_t *body, size_t *size, size_t *end)
{
    // The status writer fills in both pointers, which lead into the body: the two 4-byte port
    // records at 48 and the extension block at 56. They must be set before the writes through them
    // below.
    conmon_audinate_port_status *ports = nullptr;
    conmon_audinate_clocking_status_ext *block = nullptr;
    *size = conmon_audinate_init_clocking_status(body, 2, &ports, &block);
    // These fields have no pointer from the init call, so they are written at fixed offsets: clock
    // state at 8, servo state at 10, clock source at 12, preferred at 14, stratum at 15 and drift
    // at 16.
    aud_put_u16_be(body->data + 8, 3);
    aud_put_u16_be(body->data + 10, 3);
    aud_put_u16_be(body->data + 12, 2);
    body->data[14] = 1;
    body->data[15] = 4;
    aud_put_u32_be(body->data + 16, 0x10);
    // Three 8-byte identifiers in a row fill 20 to 43: own, master and grandmaster UUID. The
    // temporary byte array lives until the end of this statement, long enough for the copy.
    memcpy(body->data + 20, QByteArray::fromHex("0102030405060708" "1112131415161718" "2122232425262728").constData(), 24);
    aud_put_u16_be(ports[0].port_state, 9);
    aud_put_u16_be(ports[1].port_state, 6);
    aud_put_u16_be(block->capabilities, 5);
    aud_put_u16_be(block->subdomain_index, 1);
    aud_put_u32_be(block->max_drift, 0x100);
    aud_put_u16_be(block->flags, 0x0005);
    // Writes five bytes with the terminator; the other eleven of the 16-byte name are left as the
    // status writer set them.
    strcpy(block->subdomain_name, "DFLT");
    aud_put_u16_be(block->mute_flags, 1);
    aud_put_u16_be(block->ext_wc_state, 2);

    // The table goes behind the status part, so this call needs the length returned above. With 88
    // passed in, the header lands at 92 and three 16-byte records run from 100 to 148.
    conmon_audinate_port_status_ext2_header *header = nullptr;
    conmon_audinate_port_status_ext2 *records = nullptr;
    *end = conmon_audinate_init_clocking_status_ext2(body, 3, *size, &header, &records);
    // One row per table record, in the order of the record's own fields, so a row can be compared
    // directly with the matching line of kClocking. The rows differ in PTP version, transport and
    // path so that a lookup picking the wrong record is noticed.
    const struct
    {
        quint16 flags, id;
        quint8 ptp, transport, path;
        quint32 interface;
        quint16 state, known;
    } ports2[] = {{2, 1, 1, 1, 1, 2, 9, 3}, {4, 2, 2, 1, 1, 2, 6, 7}, {1, 3, 2, 2, 2, 3, 4, 1}};
    for (int i = 0; i < 3; ++i) {
        aud_put_u16_be(records[i].port_flags, ports2[i].flags);
        aud_put_u16_be(records[i].port_id, ports2[i].id);
        records[i].ptp_version = ports2[i].ptp;
        records[i].transport_layer = ports2[i].transport;
        records[i].path_type = ports2[i].path;
        aud_put_u32_be(records[i].interface_index, ports2[i].interface);
        aud_put_u16_be(records[i].port_state, ports2[i].state);
        aud_put_u16_be(records[i].known_port_flags, ports2[i].known);
    }
}

// Every reader that follows an offset or count of the body, at a given length.
void readAllFollowingReaders(const conmon_message_body_t *b, size_t length)
{
    // Indexes 0 to 4 run past the two fixed records and the three table records on purpose. The
    // lookups then return null, and that null goes straight into the field getters, which have to
    // accept it. The results are dropped, because what matters here is that the calls return for a
    // damaged or cut body too.
    for (quint16 i = 0; i < 5; ++i) {
        conmon_audinate_port_status_get_port_state(conmon_audinate_clocking_status_port_at_index(b, i, length));
        const conmon_audinate_port_status_ext2 *port = conmon_audinate_port_status_ext2_get_port_at_index(b, i, length);
        conmon_audinate_clocking_status_get_port_state(b, port);
        conmon_audinate_clocking_status_get_port_flag_link_down(b, port);
        conmon_audinate_port_status_ext2_get_port_at_port_id(b, i, length);
    }
    conmon_audinate_clocking_status_get_capabilities(b, length);
    conmon_audinate_clocking_status_get_subdomain(b, length);
    conmon_audinate_clocking_status_get_max_drift(b, length);
    conmon_audinate_clocking_status_get_subdomain_name(b, length);
    conmon_audinate_clocking_status_get_unicast_delay_requests(b, length);
    conmon_audinate_clocking_status_get_multicast_ports_enabled(b, length);
    conmon_audinate_clocking_status_get_slave_only_enabled(b, length);
    conmon_audinate_clocking_status_get_mute_flags(b, length);
    conmon_audinate_clocking_status_get_ext_wc_state(b, length);
    conmon_audinate_clocking_status_total_num_ports(b, length);
    conmon_audinate_clocking_status_get_v2_port_state(b, length);
}

} // namespace

// QtTest runs the private slots as test functions; a slot whose name ends in _data supplies the
// rows for the slot with the same name before the suffix. A new data-driven test needs both
// declared here.
class TestDanteConmonClocking : public QObject
{
    Q_OBJECT

private slots:
    void names_data();
    void names();
    void statusWriter();
    void ext2WriterWithoutRecords();
    void fixedPart();
    void portTable();
    void versionGates_data();
    void versionGates();
    void oldLayout();
    void portFlags_data();
    void portFlags();
    void v2PortStateWithoutV2Port();
    void validation_data();
    void validation();
    void truncationsAreRefused();
    void controlWriter();
};

void TestDanteConmonClocking::names_data()
{
    // The table column picks the name function: 0 port state, 1 clock state, 2 servo state, 3
    // clock source. Rows sit at the last named value and the one just after it, for example 9 and
    // 10 for port states, so a name list that is too short or read past its end shows up.
    QTest::addColumn<int>("table");
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("port state 0") << 0 << 0 << "STARTUP";
    QTest::newRow("port state 9") << 0 << 9 << "SLAVE";
    QTest::newRow("port state 10 has no name") << 0 << 10 << "unknown";
    QTest::newRow("clock state 3") << 1 << 3 << "DISCIPLINED";
    QTest::newRow("clock state 4 has no name") << 1 << 4 << "unknown";
    QTest::newRow("servo state 5") << 2 << 5 << "DELAY RESET";
    QTest::newRow("servo state 6") << 2 << 6 << "NONE";
    QTest::newRow("servo state 7 has no name") << 2 << 7 << "unknown";
    QTest::newRow("clock source 10") << 3 << 10 << "AES 8";
    QTest::newRow("clock source 11 has no name") << 3 << 11 << "unknown";
    // The largest 16-bit value, to show that the bound holds far from the end of the list as well.
    QTest::newRow("clock source 65535 has no name") << 3 << 65535 << "unknown";
}

void TestDanteConmonClocking::names()
{
    QFETCH(int, table);
    QFETCH(int, value);
    QFETCH(QString, text);
    const quint16 v = quint16(value);
    // Table numbers other than 0, 1 and 2 fall through to the clock source names, so a fifth table
    // needs its own branch here.
    const char *name = table == 0   ? conmon_audinate_port_state_string(v)
                       : table == 1 ? conmon_audinate_clock_state_string(v)
                       : table == 2 ? conmon_audinate_servo_state_string(v)
                                    : conmon_audinate_clock_source_string(v);
    QCOMPARE(QString::fromLatin1(name), text);
}

void TestDanteConmonClocking::statusWriter()
{
    // The body starts filled with 0xEE instead of zeros. A byte that the writers should clear but
    // leave alone therefore differs from the image.
    conmon_message_body_t body = patterned_body();
    size_t size = 0;
    size_t end = 0;
    fillWorkedBody(&body, &size, &end);
    // 88 is 48 bytes of fixed part, two records of 4 bytes and a 32-byte extension block; 148 adds
    // a 4-byte descriptor, an 8-byte header and three records of 16 bytes.
    QCOMPARE(size, size_t(88));
    QCOMPARE(end, size_t(148));
    QCOMPARE(body_bytes(body, end), kClocking);

    conmon_message_body_t full = patterned_body();
    // 343 records would need 48 + 343 * 4 + 32 = 1452 bytes, which is refused with 0 before
    // anything is written, as the intact 0xEE shows. One record fewer gives 1448 and fits. Null
    // output pointers are accepted.
    QCOMPARE(conmon_audinate_init_clocking_status(&full, 343, nullptr, nullptr), size_t(0));
    QCOMPARE(full.data[0], quint8(0xEE));
    QCOMPARE(conmon_audinate_init_clocking_status(&full, 342, nullptr, nullptr), size_t(1448));
}

void TestDanteConmonClocking::ext2WriterWithoutRecords()
{
    conmon_message_body_t body = patterned_body();
    // With neither output pointer given, the table writer adds nothing: it returns the length it
    // received and leaves the descriptor at 88 untouched.
    QCOMPARE(conmon_audinate_init_clocking_status_ext2(&body, 3, 88, nullptr, nullptr), size_t(88));
    QCOMPARE(body.data[88], quint8(0xEE));
    conmon_audinate_port_status_ext2_header *header = nullptr;
    // Asking for the header alone reserves descriptor and header but no records: 88 + 4 + 8 = 100,
    // although the port count passed is 3.
    QCOMPARE(conmon_audinate_init_clocking_status_ext2(&body, 3, 88, &header, nullptr), size_t(100));
    QCOMPARE(reinterpret_cast<uint8_t *>(header), body.data + 92);
    // The descriptor holds offset 0x005C, which is 92, and size 4. The byte after it is still
    // 0xEE, so in this case the header's port count is left for the caller to write.
    QCOMPARE(body_bytes(body, 93).mid(88), QByteArray::fromHex("005c0400ee"));
    conmon_audinate_port_status_ext2 *records = nullptr;
    // 90 records alone take 1440 bytes, which from 1380 ends far beyond the 1452 bytes that the
    // status writer already refuses, so the result is 0.
    QCOMPARE(conmon_audinate_init_clocking_status_ext2(&body, 90, 1380, &header, &records), size_t(0));
}

void TestDanteConmonClocking::fixedPart()
{
    ExactBytes bytes(kClocking);
    const conmon_message_body_t *b = bytes.body();
    const size_t n = bytes.size();
    // Several getters below take no length and so cannot check bounds themselves. Validation comes
    // first to establish that the body holds the fields they read.
    QCOMPARE(conmon_audinate_clocking_status_validate(b, n), AUD_SUCCESS);
    QCOMPARE(conmon_audinate_clocking_status_get_clock_state(b), quint16(3));
    QCOMPARE(conmon_audinate_clocking_status_get_servo_state(b), quint16(3));
    QCOMPARE(conmon_audinate_clocking_status_get_clock_source(b), quint16(2));
    QVERIFY(conmon_audinate_clocking_status_is_clock_preferred(b));
    QCOMPARE(conmon_audinate_clocking_status_get_clock_stratum(b), quint8(4));
    QCOMPARE(conmon_audinate_clocking_status_get_drift(b), quint32(0x10));
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(conmon_audinate_clocking_status_get_uuid(b)), 8),
             QByteArray::fromHex("0102030405060708"));
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(conmon_audinate_clocking_status_get_master_uuid(b)), 8),
             QByteArray::fromHex("1112131415161718"));
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(conmon_audinate_clocking_status_get_grandmaster_uuid(b)), 8),
             QByteArray::fromHex("2122232425262728"));
    QCOMPARE(conmon_audinate_clocking_status_num_ports(b), quint16(2));
    QCOMPARE(conmon_audinate_port_status_get_port_state(conmon_audinate_clocking_status_port_at_index(b, 1, n)),
             quint16(6));
    // The index is zero-based and the fixed part counts two ports, so 2 is the first index
    // refused, even though the body has plenty of bytes after the second record.
    QVERIFY(!conmon_audinate_clocking_status_port_at_index(b, 2, n));
    QCOMPARE(conmon_audinate_clocking_status_get_capabilities(b, n), quint16(5));
    // Both getters return the same value here, the index stored at 58 in the extension block.
    QCOMPARE(conmon_audinate_clocking_status_get_subdomain_index(b, n), quint16(1));
    QCOMPARE(conmon_audinate_clocking_status_get_subdomain(b, n), quint16(1));
    QCOMPARE(conmon_audinate_clocking_status_get_max_drift(b, n), quint32(0x100));
    QCOMPARE(QByteArray(conmon_audinate_clocking_status_get_subdomain_name(b, n)), QByteArray("DFLT"));
    QCOMPARE(conmon_audinate_clocking_status_get_mute_flags(b, n), quint16(1));
    QCOMPARE(conmon_audinate_clocking_status_get_ext_wc_state(b, n), quint16(2));
}

void TestDanteConmonClocking::portTable()
{
    ExactBytes bytes(kClocking);
    const conmon_message_body_t *b = bytes.body();
    const size_t n = bytes.size();
    // This count comes from the table header and is 3, whereas the fixed part of the same body
    // counts 2 ports. The two lists are separate and must not share an index bound.
    QCOMPARE(conmon_audinate_clocking_status_total_num_ports(b, n), quint16(3));
    const conmon_audinate_port_status_ext2 *third = conmon_audinate_port_status_ext2_get_port_at_index(b, 2, n);
    QVERIFY(third);
    QCOMPARE(conmon_audinate_clocking_status_get_port_id(b, third), quint16(3));
    QCOMPARE(conmon_audinate_clocking_status_get_port_flags(b, third), quint16(1));
    QCOMPARE(conmon_audinate_clocking_status_get_port_ptp_version(b, third), quint8(2));
    QCOMPARE(conmon_audinate_clocking_status_get_port_transport_layer(b, third), quint8(2));
    QCOMPARE(conmon_audinate_clocking_status_get_port_path_type(b, third), quint8(2));
    QCOMPARE(conmon_audinate_clocking_status_get_port_interface_index(b, third), quint32(3));
    QCOMPARE(conmon_audinate_clocking_status_get_port_state(b, third), quint16(4));
    // The index is held to the table's port count, and each record to the body.
    QVERIFY(!conmon_audinate_port_status_ext2_get_port_at_index(b, 3, n));
    // The third record occupies 132 to 147, so losing a single byte is enough to make it
    // unavailable, through the index and through the port id alike.
    QVERIFY(!conmon_audinate_port_status_ext2_get_port_at_index(b, 2, n - 1));
    QCOMPARE(conmon_audinate_port_status_ext2_get_port_at_port_id(b, 3, n), third);
    QVERIFY(!conmon_audinate_port_status_ext2_get_port_at_port_id(b, 9, n));
    QVERIFY(!conmon_audinate_port_status_ext2_get_port_at_port_id(b, 3, n - 1));
    // The first port of path type 1 and PTP version 2 is the second record.
    QCOMPARE(conmon_audinate_clocking_status_get_v2_port_state(b, n), quint16(6));
    // A null port reads as zero, which lets callers pass the result of a failed lookup on without
    // a check. Zero is also a valid port state, so it does not by itself show that a port was
    // found.
    QCOMPARE(conmon_audinate_clocking_status_get_port_state(b, nullptr), quint16(0));
    QCOMPARE(conmon_audinate_clocking_status_get_port_interface_index(b, nullptr), quint32(0));

    // Clears the records offset at 96 but keeps the header. The count is still reported as 3, yet
    // lookups return null, so a nonzero count does not promise that a record can be fetched.
    QByteArray noRecords = kClocking;
    noRecords[96] = 0;
    noRecords[97] = 0;
    ExactBytes withoutRecords(noRecords);
    QCOMPARE(conmon_audinate_clocking_status_total_num_ports(withoutRecords.body(), n), quint16(3));
    QVERIFY(!conmon_audinate_port_status_ext2_get_port_at_index(withoutRecords.body(), 0, n));
    QVERIFY(!conmon_audinate_port_status_ext2_get_port_at_port_id(withoutRecords.body(), 1, n));
}

void TestDanteConmonClocking::versionGates_data()
{
    // Each gate is tested on both sides where a default and the stored value differ. The flags
    // word in the image is 0x0005, which reads as unicast on, slave only on and multicast off.
    // Multicast defaults to 1, so its stored 0 tells the flag from the default; the other fields
    // default to 0 and store something nonzero.
    QTest::addColumn<quint16>("version");
    QTest::addColumn<QString>("field");
    QTest::addColumn<uint>("expected");

    QTest::newRow("capabilities need 0x0400: 0x03FF") << quint16(0x03FF) << "capabilities" << 0u;
    QTest::newRow("capabilities from 0x0400") << quint16(0x0400) << "capabilities" << 5u;
    QTest::newRow("max drift need 0x0400: 0x03FF") << quint16(0x03FF) << "max_drift" << 0u;
    QTest::newRow("subdomain name need 0x0400: 0x03FF") << quint16(0x03FF) << "has_subdomain_name" << 0u;
    QTest::newRow("subdomain name from 0x0400") << quint16(0x0400) << "has_subdomain_name" << 1u;
    QTest::newRow("multicast ports default 1 at 0x03FF") << quint16(0x03FF) << "multicast" << 1u;
    QTest::newRow("multicast ports default 1 at 0x060A") << quint16(0x060A) << "multicast" << 1u;
    QTest::newRow("multicast ports from its flag at 0x060B") << quint16(0x060B) << "multicast" << 0u;
    QTest::newRow("unicast delay requests at 0x0602") << quint16(0x0602) << "unicast" << 0u;
    QTest::newRow("unicast delay requests from 0x0603") << quint16(0x0603) << "unicast" << 1u;
    QTest::newRow("unicast delay requests at 0x071E") << quint16(0x071E) << "unicast" << 1u;
    // This gate has an upper end too: the body-wide unicast flag counts from 0x0603 to 0x071E and
    // reads as 0 again from 0x071F, although the bit is still set.
    QTest::newRow("unicast delay requests ignored from 0x071F") << quint16(0x071F) << "unicast" << 0u;
    QTest::newRow("slave only at 0x0716") << quint16(0x0716) << "slave_only" << 0u;
    QTest::newRow("slave only from 0x0717") << quint16(0x0717) << "slave_only" << 1u;
    QTest::newRow("mute flags at 0x0703") << quint16(0x0703) << "mute" << 0u;
    QTest::newRow("mute flags from 0x0704") << quint16(0x0704) << "mute" << 1u;
    QTest::newRow("word-clock state at 0x0704") << quint16(0x0704) << "wc" << 0u;
    QTest::newRow("word-clock state from 0x0705") << quint16(0x0705) << "wc" << 2u;
    QTest::newRow("port table at 0x071B") << quint16(0x071B) << "total" << 0u;
    QTest::newRow("port table from 0x071C") << quint16(0x071C) << "total" << 3u;
    QTest::newRow("UUIDs at 0x01FF") << quint16(0x01FF) << "has_uuid" << 0u;
    QTest::newRow("UUIDs from 0x0200") << quint16(0x0200) << "has_uuid" << 1u;
}

void TestDanteConmonClocking::versionGates()
{
    QFETCH(quint16, version);
    QFETCH(QString, field);
    QFETCH(uint, expected);
    // Only the version differs between rows; the stored fields stay in place. A changed result is
    // therefore due to the version check and not to missing data.
    ExactBytes bytes(withVersion(kClocking, version));
    const conmon_message_body_t *b = bytes.body();
    const size_t n = bytes.size();
    QCOMPARE(conmon_audinate_clocking_status_validate(b, n), AUD_SUCCESS);
    // No row expects this value, so a field name that matches none of the branches fails the
    // comparison instead of passing unnoticed.
    uint actual = 0xFFFFFFFF;
    if (field == "capabilities")
        actual = conmon_audinate_clocking_status_get_capabilities(b, n);
    else if (field == "max_drift")
        actual = conmon_audinate_clocking_status_get_max_drift(b, n);
    else if (field == "has_subdomain_name")
        actual = conmon_audinate_clocking_status_get_subdomain_name(b, n) != nullptr;
    else if (field == "multicast")
        actual = uint(conmon_audinate_clocking_status_get_multicast_ports_enabled(b, n));
    else if (field == "unicast")
        actual = uint(conmon_audinate_clocking_status_get_unicast_delay_requests(b, n));
    else if (field == "slave_only")
        actual = uint(conmon_audinate_clocking_status_get_slave_only_enabled(b, n));
    else if (field == "mute")
        actual = conmon_audinate_clocking_status_get_mute_flags(b, n);
    else if (field == "wc")
        actual = conmon_audinate_clocking_status_get_ext_wc_state(b, n);
    else if (field == "total")
        actual = conmon_audinate_clocking_status_total_num_ports(b, n);
    else if (field == "has_uuid")
        actual = conmon_audinate_clocking_status_get_uuid(b) != nullptr;
    QCOMPARE(actual, expected);
}

void TestDanteConmonClocking::oldLayout()
{
    ExactBytes bytes(kOldClocking);
    const conmon_message_body_t *b = bytes.body();
    QCOMPARE(conmon_audinate_clocking_status_validate(b, bytes.size()), AUD_SUCCESS);
    QCOMPARE(conmon_audinate_clocking_status_num_ports(b), quint16(2));
    const conmon_audinate_port_status *first = conmon_audinate_clocking_status_port_at_index(b, 0, bytes.size());
    // The records start at 24 because the count at 20 is followed by one more 16-bit word. In the
    // newer layout the UUIDs occupy this place.
    QCOMPARE(reinterpret_cast<const uint8_t *>(first), b->data + 24);
    QCOMPARE(conmon_audinate_port_status_get_port_state(first), quint16(9));
    // UUIDs exist from version 0x0200, so the getter returns null here and does not point at the
    // port count and records stored at 20.
    QVERIFY(!conmon_audinate_clocking_status_get_uuid(b));
    QVERIFY(!conmon_audinate_clocking_status_get_grandmaster_uuid(b));
    QCOMPARE(conmon_audinate_clocking_status_get_capabilities(b, bytes.size()), quint16(0));
    // The second record spans 28 to 31. At 31 bytes it lacks its last byte, so validation refuses
    // the body and the lookup of index 1 returns null.
    ExactBytes cut(kOldClocking, kOldClocking.size() - 1);
    QCOMPARE(conmon_audinate_clocking_status_validate(cut.body(), cut.size()), AUD_ERR_INVALIDDATA);
    QVERIFY(!conmon_audinate_clocking_status_port_at_index(cut.body(), 1, cut.size()));
}

void TestDanteConmonClocking::portFlags_data()
{
    QTest::addColumn<quint16>("version");
    QTest::addColumn<quint16>("flags");
    QTest::addColumn<quint16>("known");
    // The three result columns hold the getters' return values as integers, with 0 meaning not
    // known. For user disabled (bit 0x1) and link down (bit 0x2), 1 means the bit is set and 2
    // that it is clear. For unicast (bit 0x4) the numbers run the other way: set gives 2 and clear
    // gives 1.
    QTest::addColumn<int>("userDisabled");
    QTest::addColumn<int>("linkDown");
    QTest::addColumn<int>("unicast");

    // Before 0x071F the known mask is not consulted: it is 0 here, yet both of the first two flags
    // are reported.
    QTest::newRow("0x071E: set is 1, clear is 2, unicast unknown") << quint16(0x071E) << quint16(0x2) << quint16(0)
                                                                   << 2 << 1 << 0;
    // Link down is set in the flags but its bit is missing from the known mask 0x1, so the answer
    // is 0. User disabled is known and clear, so it is 2.
    QTest::newRow("0x071F: only known flags are told") << quint16(0x071F) << quint16(0x2) << quint16(0x1) << 2 << 0
                                                       << 0;
    QTest::newRow("0x071F: all known and set") << quint16(0x071F) << quint16(0x7) << quint16(0x7) << 1 << 1 << 2;
    QTest::newRow("0x071F: unicast known and clear") << quint16(0x071F) << quint16(0x0) << quint16(0x4) << 0 << 0
                                                     << 1;
}

void TestDanteConmonClocking::portFlags()
{
    QFETCH(quint16, version);
    QFETCH(quint16, flags);
    QFETCH(quint16, known);
    QFETCH(int, userDisabled);
    QFETCH(int, linkDown);
    QFETCH(int, unicast);
    QByteArray body = withVersion(kClocking, version);
    // The first table record starts at 100 with its flags; its known mask lies 14 bytes further,
    // at 114. Both are patched big-endian in a copy of the image.
    body[100] = char(flags >> 8);
    body[101] = char(flags);
    body[114] = char(known >> 8);
    body[115] = char(known);
    ExactBytes bytes(body);
    const conmon_message_body_t *b = bytes.body();
    const conmon_audinate_port_status_ext2 *port = conmon_audinate_port_status_ext2_get_port_at_index(b, 0, bytes.size());
    QVERIFY(port);
    QCOMPARE(int(conmon_audinate_clocking_status_get_port_flag_user_disabled(b, port)), userDisabled);
    QCOMPARE(int(conmon_audinate_clocking_status_get_port_flag_link_down(b, port)), linkDown);
    QCOMPARE(int(conmon_audinate_clocking_status_get_port_flag_unicast_delay_request(b, port)), unicast);
    QCOMPARE(int(conmon_audinate_clocking_status_get_port_flag_link_down(b, nullptr)), 0);
}

void TestDanteConmonClocking::v2PortStateWithoutV2Port()
{
    // One record, path type 1 but PTP version 1.
    QByteArray body = kClocking;
    // Lowers the table's port count from 3 to 1 and cuts the body at 116, the end of the first
    // record (100 + 16). Count and length have to change together, or validation would refuse the
    // body.
    body[92] = 0;
    body[93] = 1;
    body.truncate(116);
    ExactBytes bytes(body);
    QCOMPARE(conmon_audinate_clocking_status_validate(bytes.body(), bytes.size()), AUD_SUCCESS);
    // 10 is one past the last named port state, so callers can tell "no such port" from STARTUP,
    // which is 0.
    QCOMPARE(conmon_audinate_clocking_status_get_v2_port_state(bytes.body(), bytes.size()), quint16(10));
    QCOMPARE(QString::fromLatin1(conmon_audinate_port_state_string(10)), QStringLiteral("unknown"));
    // Below 0x071C the table is not read at all, and the answer is the same 10, even though the
    // bytes still contain a matching record.
    ExactBytes noTable(withVersion(kClocking, 0x071B));
    QCOMPARE(conmon_audinate_clocking_status_get_v2_port_state(noTable.body(), noTable.size()), quint16(10));
}

void TestDanteConmonClocking::validation_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("result");

    // Patches one big-endian 16-bit field of a copy, so calls can be nested to change several
    // fields.
    const auto set16 = [](QByteArray body, int at, quint16 value) {
        body[at] = char(value >> 8);
        body[at + 1] = char(value);
        return body;
    };
    QTest::newRow("worked body") << kClocking << kClocking.size() << int(AUD_SUCCESS);
    QTest::newRow("0x0100 without its second record") << kOldClocking << 27 << int(AUD_ERR_INVALIDDATA);
    QTest::newRow("0x0100 count not received") << kOldClocking << 21 << int(AUD_ERR_INVALIDDATA);
    // A block offset of 0 at 46 means there is no extension block. The body may then end at 56,
    // right after two records of 4 bytes from 48, even with version 0x071F.
    const QByteArray noBlock = set16(withVersion(kClocking.left(56), 0x071F), 46, 0);
    QTest::newRow("no block, records end the body") << noBlock << 56 << int(AUD_SUCCESS);
    QTest::newRow("no block, second record cut") << noBlock << 55 << int(AUD_ERR_INVALIDDATA);
    // The offset at 46 still says 56, where this body ends. It passes because versions below
    // 0x0400 do not look at that field.
    QTest::newRow("0x03FF needs no block offset") << withVersion(kClocking.left(56), 0x03FF) << 56
                                                  << int(AUD_SUCCESS);
    // The block's required length grows with the version. From offset 56 the body must reach 84 at
    // 0x0400, 86 at 0x0704, 88 at 0x0705 and 92 at 0x071C. The rows below stop one byte short of
    // each of these, and one row ends exactly at 84.
    QTest::newRow("0x0400 block past the end") << withVersion(kClocking.left(84), 0x0400) << 83
                                               << int(AUD_ERR_INVALIDDATA);
    QTest::newRow("0x0400 block of 28 bytes") << withVersion(kClocking.left(84), 0x0400) << 84 << int(AUD_SUCCESS);
    QTest::newRow("0x0704 block needs the mute flags") << withVersion(kClocking.left(85), 0x0704) << 85
                                                       << int(AUD_ERR_INVALIDDATA);
    QTest::newRow("0x0705 block needs the word-clock state") << withVersion(kClocking.left(88), 0x0705) << 87
                                                             << int(AUD_ERR_INVALIDDATA);
    QTest::newRow("0x071C block needs the table descriptor") << withVersion(kClocking, 0x071C) << 91
                                                             << int(AUD_ERR_INVALIDDATA);
    // 0xFFF0 plus the 36-byte block is 65556, which in 16 bits would wrap to 20 and seem to fit.
    // The sum has to be made in a wider type.
    QTest::newRow("block offset far past the body") << set16(kClocking, 46, 0xFFF0) << kClocking.size()
                                                    << int(AUD_ERR_INVALIDDATA);
    // The records would end at 48 + 65535 * 4 = 262188. Cut to 16 bits that is 44, less than the
    // body's 148 bytes, so this row also guards against wrapping.
    QTest::newRow("port count of 65535") << set16(kClocking, 44, 0xFFFF) << kClocking.size()
                                         << int(AUD_ERR_INVALIDDATA);
    QTest::newRow("table header past the body") << set16(kClocking, 88, 0x1000) << kClocking.size()
                                                << int(AUD_ERR_INVALIDDATA);
    // Moves the records from 100 to 104, so three of them end at 152, four bytes beyond the body.
    QTest::newRow("table records past the body") << set16(kClocking, 96, 0x0068) << kClocking.size()
                                                 << int(AUD_ERR_INVALIDDATA);
    // Four records from 100 would end at 164, while the body has 148 bytes.
    QTest::newRow("table claims a fourth port") << set16(kClocking, 92, 4) << kClocking.size()
                                                << int(AUD_ERR_INVALIDDATA);
    // A zero header size in the descriptor at 90 marks the table as absent. The count of 40
    // written at 92 would need 640 bytes of records, and it passes only because the header is then
    // not examined.
    QTest::newRow("table of size 0 is absent") << set16(set16(kClocking, 90, 0), 92, 40) << kClocking.size()
                                               << int(AUD_SUCCESS);
}

void TestDanteConmonClocking::validation()
{
    QFETCH(QByteArray, body);
    QFETCH(int, length);
    QFETCH(int, result);
    ExactBytes bytes(body, length);
    QCOMPARE(conmon_audinate_clocking_status_validate(bytes.body(), bytes.size()), result);
    // The general body validator has to give the same answer for this message type, so a caller
    // may use either one.
    QCOMPARE(conmon_audinate_body_validate(bytes.body(), bytes.size()), result);
    // Runs for refused bodies as well, because the readers check their own bounds and must cope
    // without a successful validation.
    readAllFollowingReaders(bytes.body(), bytes.size());
}

void TestDanteConmonClocking::truncationsAreRefused()
{
    // Tries each proper prefix, from 0 to 147 bytes. All must fail because the last record ends
    // exactly at 148, with no spare bytes behind it.
    for (int cut = 0; cut < kClocking.size(); ++cut) {
        ExactBytes bytes(kClocking, cut);
        QCOMPARE(conmon_audinate_clocking_status_validate(bytes.body(), bytes.size()), AUD_ERR_INVALIDDATA);
        readAllFollowingReaders(bytes.body(), bytes.size());
    }
    // The table readers of a body one byte short give up the last record only.
    ExactBytes shortBody(kClocking, kClocking.size() - 1);
    // The count lies in the header at 92 and survives the cut. The second record ends at 132 and
    // stays readable, while the third needs byte 147, the one that is gone.
    QCOMPARE(conmon_audinate_clocking_status_total_num_ports(shortBody.body(), shortBody.size()), quint16(3));
    QVERIFY(conmon_audinate_port_status_ext2_get_port_at_index(shortBody.body(), 1, shortBody.size()));
    QVERIFY(!conmon_audinate_port_status_ext2_get_port_at_index(shortBody.body(), 2, shortBody.size()));
}

void TestDanteConmonClocking::controlWriter()
{
    conmon_message_body_t body = patterned_body();
    conmon_audinate_init_clocking_control(&body, 0);
    QCOMPARE(conmon_audinate_clocking_control_get_size(&body), size_t(40));
    // Kept as a snapshot for the comparison below. Init writes the first ten bytes and clears the
    // word at 32, while 10 to 31 still hold the 0xEE filling.
    const QByteArray initial = body_bytes(body, 40);
    QCOMPARE(initial.left(10), QByteArray::fromHex("071f00210000000000" "00"));
    QCOMPARE(initial.mid(32, 2), QByteArray::fromHex("0000"));
    QCOMPARE(initial.mid(10, 22), QByteArray(22, char(0xEE)));

    // Setters that name a version or layer outside 1 and 2 change nothing.
    conmon_audinate_clocking_control_set_version_specific_ports_enabled(&body, 3, AUD_TRUE);
    conmon_audinate_clocking_control_set_transport_layer_ports_enabled(&body, 0, AUD_TRUE);
    conmon_audinate_clocking_control_set_version_specific_unicast_delay_requests(&body, 7, AUD_TRUE);
    QCOMPARE(body_bytes(body, 40), initial);

    // Each setter stores its value and marks it in a mask, at 8 for the value fields or at 32 for
    // the flags. Skipping init would leave stale mask bits that name fields nobody set.
    conmon_audinate_clocking_control_set_source(&body, 2);
    conmon_audinate_clocking_control_set_preferred(&body, 1);
    conmon_audinate_clocking_control_set_subdomain(&body, 5);
    // The field has 16 bytes including the terminator, so this 21-character name is cut to its
    // first 15, "a-very-long-sub".
    conmon_audinate_clocking_control_set_subdomain_name(&body, "a-very-long-subdomain");
    // From here on, eleven flag calls fill the mask at 32 to 0x7FF. Seven pass AUD_TRUE and appear
    // as set bits in the value word at 34; the four with AUD_FALSE clear theirs, which is visible
    // because the filling had some of them set.
    conmon_audinate_clocking_control_set_unicast_delay_requests(&body, AUD_TRUE);
    conmon_audinate_clocking_control_set_multicast_ports_enabled(&body, AUD_FALSE);
    conmon_audinate_clocking_control_set_slave_only_enabled(&body, AUD_TRUE);
    conmon_audinate_clocking_control_set_version_specific_ports_enabled(&body, 1, AUD_TRUE);
    conmon_audinate_clocking_control_set_version_specific_ports_enabled(&body, 2, AUD_FALSE);
    conmon_audinate_clocking_control_set_transport_layer_ports_enabled(&body, 1, AUD_TRUE);
    conmon_audinate_clocking_control_set_transport_layer_ports_enabled(&body, 2, AUD_TRUE);
    conmon_audinate_clocking_control_set_version_specific_unicast_delay_requests(&body, 1, AUD_FALSE);
    conmon_audinate_clocking_control_set_version_specific_unicast_delay_requests(&body, 2, AUD_TRUE);
    conmon_audinate_clocking_control_set_port_id_enabled(&body, 7, AUD_TRUE);
    // Both port setters store their id in the same word at 36, so the 9 given here replaces the 7
    // from the call before. One control body can address one port id.
    conmon_audinate_clocking_control_set_port_unicast_delay_requests(&body, 9, AUD_FALSE);
    // The upper bits 0xE800 are what remains of the filling 0xEEEE outside the mask 0x7FF. Byte 13
    // and the last two bytes keep 0xEE because neither init nor a setter writes them.
    const QByteArray expected = Bytes()
                                    .hex("071f002100000000")
                                    .be16(0x2F).be16(2).u8(1).u8(0xEE).be16(5)
                                    .text("a-very-long-sub", 16)
                                    // init clears the masks only: value bits never named keep the buffer's
                                    .be16(0x7FF).be16(0xE800 | 0x1 | 0x4 | 0x8 | 0x20 | 0x40 | 0x400 | 0x80)
                                    .be16(9).hex("eeee");
    QCOMPARE(body_bytes(body, 40), expected);
    // A null name clears all 16 bytes, so nothing of the longer name set before stays behind.
    conmon_audinate_clocking_control_set_subdomain_name(&body, nullptr);
    QCOMPARE(body_bytes(body, 32).mid(16), QByteArray(16, '\0'));
}

// Generates a main without an application object, which is enough since no test uses an event
// loop. The class with Q_OBJECT is defined in this source file, so the moc output has to be
// included after it.
QTEST_APPLESS_MAIN(TestDanteConmonClocking)
#include "tst_dante_conmon_clocking.moc"
