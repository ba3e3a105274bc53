// ARCP device queries: the node query response and its version gating, the rename
// request, the identity response, and the bodies only devices send.

#include "RoutingDump.h"
#include "RoutingTestSupport.h"
#include "RoutingWorkedPackets.h"

#include "dante/src/routing/node.h"

#include <QtTest>

#include <arpa/inet.h>

namespace {

// Gives a 16-bit value in the byte order it has inside a packet. The tests compare it with
// dgcp_raw16 reads and with the offsets the address builder returns, both of which stay in packet
// order.
uint16_t Wire(unsigned host)
{
    return dgcp_htons(static_cast<uint16_t>(host));
}

} // namespace

// Qt Test runs the private slots as tests in declaration order, and a slot ending in _data
// supplies the rows for the slot of the same name. The tests share no members: each builds its own
// packet, so they can be run or reordered singly. Builders are held against literal hex as well as
// read back, because a reader and a writer that agreed on a wrong offset would pass a pure round
// trip.
class TestDanteRoutingDevice : public QObject
{
    Q_OBJECT

private slots:
    void nodeQueryBytes();
    void nodeQueryVersionGating_data();
    void nodeQueryVersionGating();
    void nodeQueryShortPacket_data();
    void nodeQueryShortPacket();
    void relabelRequest_data();
    void relabelRequest();
    void identitySharedNames();
    void identityReadBack();
    void identityRefusals();
    void addressQuery();
    void reloadDefaults();
    void reloadDefaultsRefusals();
    void softLimits();
    void softLimitsShortPacket_data();
    void softLimitsShortPacket();
};

// Pins the 44-byte sample that the two version tests below start from. After the 10-byte head the
// counts end at byte 22, the maxima and interface count at 32, the status at 36 and the two error
// masks at 40, with four zero bytes closing the packet. The short-packet rows use exactly these
// boundaries.
void TestDanteRoutingDevice::nodeQueryBytes()
{
    QCOMPARE(ToHex(NodeQueryPacket()),
             QByteArray("2711002c000710000001"
                        "0203" "0020" "0010" "0040" "0080" "0040"
                        "0008" "0010" "0100" "0002" "0002"
                        "00010002" "001f" "000f" "00000000"));
}

// The rows sit on both sides of the three thresholds: 0x2600 opens the maxima and interfaces,
// 0x2703 the status, 0x2711 the error masks. A field whose threshold is not reached is expected to
// read 0.
void TestDanteRoutingDevice::nodeQueryVersionGating_data()
{
    QTest::addColumn<int>("version");
    QTest::addColumn<int>("maxTxFlows");
    QTest::addColumn<int>("interfaces");
    // The column type has to match the streamed values and the QFETCH type exactly, hence the 0u
    // literals in the rows.
    QTest::addColumn<uint>("status");
    QTest::addColumn<int>("errorFlags");
    QTest::addColumn<int>("errorFields");
    QTest::newRow("0x25FF: counts only") << 0x25FF << 0 << 0 << 0u << 0 << 0;
    QTest::newRow("0x2600: maxima") << 0x2600 << 8 << 2 << 0u << 0 << 0;
    QTest::newRow("0x2702: no status yet") << 0x2702 << 8 << 2 << 0u << 0 << 0;
    QTest::newRow("0x2703: status") << 0x2703 << 8 << 2 << 0x00010002u << 0 << 0;
    QTest::newRow("0x2710: no error masks yet") << 0x2710 << 8 << 2 << 0x00010002u << 0 << 0;
    QTest::newRow("0x2711: error masks") << 0x2711 << 8 << 2 << 0x00010002u << 0x1F << 0x0F;
}

void TestDanteRoutingDevice::nodeQueryVersionGating()
{
    QFETCH(int, version);
    QFETCH(int, maxTxFlows);
    QFETCH(int, interfaces);
    QFETCH(uint, status);
    QFETCH(int, errorFlags);
    QFETCH(int, errorFields);
    std::vector<uint8_t> packet = NodeQueryPacket();
    // Only the version is rewritten and the later fields keep their bytes, so a 0 read below comes
    // from the version check and not from missing data.
    dgcp_set_version(packet.data(), static_cast<uint16_t>(version));
    const uint8_t *p = packet.data();
    QCOMPARE(arcp_node_query_validate(p), AUD_SUCCESS);
    QCOMPARE(int(arcp_node_query_flags(p)), 0x0203);
    QCOMPARE(int(arcp_node_query_tx_channels(p)), 32);
    QCOMPARE(int(arcp_node_query_rx_channels(p)), 16);
    QCOMPARE(int(arcp_node_query_tx_aliases(p)), 64);
    QCOMPARE(int(arcp_node_query_tx_slots(p)), 128);
    QCOMPARE(int(arcp_node_query_rx_slots(p)), 64);
    QCOMPARE(int(arcp_node_query_tx_max_bund(p)), maxTxFlows);
    // The maxima share one threshold, so a nonzero maxTxFlows also tells whether the others should
    // show their sample values (16, 256, 2) or 0.
    QCOMPARE(int(arcp_node_query_rx_max_bund(p)), maxTxFlows ? 16 : 0);
    QCOMPARE(int(arcp_node_query_tx_max_aliases(p)), maxTxFlows ? 256 : 0);
    QCOMPARE(int(arcp_node_query_tx_max_chan_aliases(p)), maxTxFlows ? 2 : 0);
    QCOMPARE(int(arcp_node_query_intfs(p)), interfaces);
    QCOMPARE(uint(arcp_node_query_status(p)), status);
    QCOMPARE(int(arcp_node_query_per_rxflow_error_flags(p)), errorFlags);
    QCOMPARE(int(arcp_node_query_per_rxflow_error_fields(p)), errorFields);
}

// For each version tier one row ends exactly where its last required field ends and the next is
// one byte shorter. For 0x2711 the error fields occupy bytes 38 and 39, so 40 bytes pass and 39
// fail. The size needed depends on the version: 36 bytes are enough for 0x2703 but not for 0x2711.
void TestDanteRoutingDevice::nodeQueryShortPacket_data()
{
    QTest::addColumn<int>("version");
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("valid");
    QTest::newRow("0x2711 holds its error masks at 40") << 0x2711 << 40 << true;
    QTest::newRow("0x2711 cut inside the error fields") << 0x2711 << 39 << false;
    QTest::newRow("0x2703 holds its status at 36") << 0x2703 << 36 << true;
    QTest::newRow("0x2703 cut inside the status") << 0x2703 << 35 << false;
    QTest::newRow("0x2600 holds its maxima at 32") << 0x2600 << 32 << true;
    QTest::newRow("0x2600 cut inside the interfaces") << 0x2600 << 31 << false;
    QTest::newRow("0x25FF holds its counts at 22") << 0x25FF << 22 << true;
    QTest::newRow("0x25FF cut inside the receive slots") << 0x25FF << 21 << false;
    QTest::newRow("head only") << 0x2711 << 10 << false;
}

void TestDanteRoutingDevice::nodeQueryShortPacket()
{
    QFETCH(int, version);
    QFETCH(int, size);
    QFETCH(bool, valid);
    std::vector<uint8_t> whole = NodeQueryPacket();
    dgcp_set_version(whole.data(), static_cast<uint16_t>(version));
    // The copy holds only the first size bytes, so a read beyond them would leave the buffer.
    // Validation and accessors get just a pointer and must find the limit from the packet itself.
    const auto packet = ExactCopy(whole, static_cast<size_t>(size));
    const uint8_t *p = packet.get();
    QCOMPARE(arcp_node_query_validate(p), valid ? AUD_SUCCESS : AUD_ERR_INVALIDDATA);
    // A field the packet does not hold reads 0, never the bytes past its end.
    QCOMPARE(int(arcp_node_query_rx_slots(p)), size >= 22 ? 64 : 0);
    // A field needs both its version and its bytes. At 0x2711 with 39 bytes validation fails, yet
    // interfaces and status still read their values, and only the cut error fields give 0.
    QCOMPARE(int(arcp_node_query_intfs(p)), version >= 0x2600 && size >= 32 ? 2 : 0);
    QCOMPARE(uint(arcp_node_query_status(p)), version > 0x2702 && size >= 36 ? 0x00010002u : 0u);
    QCOMPARE(int(arcp_node_query_per_rxflow_error_fields(p)), version > 0x2710 && size >= 40 ? 0x0F : 0);
}

// The size is the 10-byte head plus the name and its terminator: 10 + 31 + 1 = 42 for the longest
// accepted name. An empty name is accepted and takes just the terminator, giving 11.
void TestDanteRoutingDevice::relabelRequest_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<int>("size"); // 0: refused
    QTest::newRow("31 characters") << QByteArray(31, 'n') << 42;
    QTest::newRow("32 characters") << QByteArray(32, 'n') << 0;
    QTest::newRow("short name") << QByteArray("amp-2") << 16;
    QTest::newRow("empty name") << QByteArray("") << 11;
}

void TestDanteRoutingDevice::relabelRequest()
{
    QFETCH(QByteArray, name);
    QFETCH(int, size);
    PacketBuf buf = NewRequest(ARCP_OP_NODE_RELABEL);
    QCOMPARE(arcp_node_relabel_req_init(buf.get(), name.constData()), size ? 1 : 0);
    // A refused name must leave the packet at its bare 10-byte head, with nothing half appended.
    QCOMPARE(int(dgcp_size(buf->packet)), size ? size : 10);
    if (size)
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(buf->packet + 10)), name);
    QCOMPARE(arcp_node_relabel_req_init(buf.get(), nullptr), 0);
}

// Covers how one text serves several name fields: the offsets at bytes 22, 24 and 26 all hold
// 0x2c, which is 44, where "amp-1" is stored.
void TestDanteRoutingDevice::identitySharedNames()
{
    PacketBuf buf = NewRequest(ARCP_OP_IDENTITY_QUERY);
    QCOMPARE(arcp_identity_query_response_init(buf.get(), 0x04020100, 0x1234), 1);
    const char *name = "amp-1";
    QCOMPARE(arcp_identity_query_response_set_names(buf.get(), name, nullptr, nullptr), 1);
    // The 108 bytes are 44 of head and records plus two 32-byte name slots, at 44 and at 76. The
    // size is the same however short the names are, and later text is appended from 108 on.
    QCOMPARE(int(dgcp_size(buf->packet)), 108);
    // Hex positions are twice the byte positions, so this starts at byte 10 and covers 34 bytes,
    // up to the first name slot. The value 0x0014 at byte 12 points to the names record at 20, and
    // 0x0020 at byte 14 to the version record at 32.
    QCOMPARE(PacketHex(buf->packet).mid(20, 2 * 34),
             QByteArray("0000" "0014" "0020" "0000" "0000"
                        "0500" "002c" "002c" "002c" "0000" "0000"
                        "04000000" "04020100" "271d" "1234"));
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(buf->packet + 44)), QByteArray("amp-1"));
    // The second slot stays empty because no default name was given; its offset refers to the
    // first slot instead.
    QCOMPARE(int(buf->packet[76]), 0);
    // The same text pointer is not stored again.
    QCOMPARE(arcp_identity_query_response_set_names(buf.get(), name, name, name), 1);
    QCOMPARE(int(dgcp_size(buf->packet)), 108);
    QCOMPARE(PacketHex(buf->packet).mid(2 * 20, 2 * 10), QByteArray("0500002c002c002c0000"));
    QVERIFY(!arcp_identity_query_response_name_domain(buf->packet, buf->packet + 20));
}

// Gives three different names, so each needs its own text. The third does not go into a fixed slot
// but is appended at byte 108, followed by the domain at 116 and the info text at 123, each with
// its terminator.
void TestDanteRoutingDevice::identityReadBack()
{
    const std::vector<uint8_t> packet = IdentityPacket();
    QCOMPARE(QString::fromStdString(DumpIdentity(packet.data())),
             QStringLiteral("router 04020100 arcp 271d\n"
                            "names 'amp-1' 'AMP-default' 'Amp One' domain-name 'Amp One'\n"
                            "domain 'studio'\n"
                            "info 'info text' debug '<none>'\n"));
    QCOMPARE(ToHex(packet).mid(2 * 108), QByteArray("416d70204f6e6500" "73747564696f00" "696e666f207465787400"));
}

void TestDanteRoutingDevice::identityRefusals()
{
    PacketBuf buf = NewRequest(ARCP_OP_IDENTITY_QUERY);
    // Names are refused until init has laid out the response.
    QCOMPARE(arcp_identity_query_response_set_names(buf.get(), "early", nullptr, nullptr), 0);
    arcp_identity_query_response_init(buf.get(), 1, 2);
    const QByteArray long_name(32, 'x');
    QCOMPARE(arcp_identity_query_response_set_names(buf.get(), long_name.constData(), nullptr, nullptr), 0);
    QCOMPARE(arcp_identity_query_response_set_names(buf.get(), "amp", long_name.constData(), nullptr), 0);
    QCOMPARE(arcp_identity_query_response_set_names(buf.get(), nullptr, nullptr, nullptr), 0);
    // Byte 12 holds the offset of the names record. It must still be 0 after the refused calls, so
    // a reader does not find a record that was not filled in. The next call shows that a refusal
    // does not block a later valid one.
    QCOMPARE(dgcp_raw16(buf->packet + 12), uint16_t(0));
    QCOMPARE(arcp_identity_query_response_set_names(buf.get(), "amp", nullptr, nullptr), 1);

    // Null and empty differ by field: a null domain is accepted and leaves offset 0, an empty
    // domain is refused, while empty info and null debug text succeed without storing anything.
    // The size therefore stays 108 until "dbg" is added there.
    QCOMPARE(arcp_identity_query_response_set_domain(buf.get(), nullptr), 1);
    QCOMPARE(dgcp_raw16(buf->packet + 28), uint16_t(0));
    QCOMPARE(arcp_identity_query_response_set_domain(buf.get(), ""), 0);
    QCOMPARE(arcp_identity_query_response_set_info(buf.get(), ""), 1);
    QCOMPARE(arcp_identity_query_response_set_debug(buf.get(), nullptr), 1);
    QCOMPARE(int(dgcp_size(buf->packet)), 108);
    QCOMPARE(arcp_identity_query_response_set_debug(buf.get(), "dbg"), 1);
    QCOMPARE(dgcp_raw16(buf->packet + 18), Wire(108));

    // A capacity of 110 leaves two bytes after the fixed 108. "too long" needs 9 with its
    // terminator and "advertised" needs 11, so both are refused and the size must not move.
    PacketBuf full = NewRequest(ARCP_OP_IDENTITY_QUERY, 110);
    arcp_identity_query_response_init(full.get(), 1, 2);
    arcp_identity_query_response_set_names(full.get(), "amp", nullptr, nullptr);
    QCOMPARE(arcp_identity_query_response_set_info(full.get(), "too long"), 0);
    QCOMPARE(arcp_identity_query_response_set_names(full.get(), "amp", nullptr, "advertised"), 0);
    QCOMPARE(int(dgcp_size(full->packet)), 108);
}

// The address count is fixed by init, which reserves one offset per address. Adding then fills the
// entries in order and returns each entry's offset in packet byte order, or 0 on refusal.
void TestDanteRoutingDevice::addressQuery()
{
    PacketBuf buf = NewRequest(0x1004);
    QCOMPARE(int(arcp_addr_query_resp_init(buf.get(), 21)), 0);
    // The first entry starts at 16: 10 bytes of head, 2 for the counts and 2 for each of the two
    // offsets. Entries take 8 bytes, so the second is at 24.
    QCOMPARE(int(arcp_addr_query_resp_init(buf.get(), 2)), 16);
    const uint32_t first = inet_addr("10.0.0.1");
    const uint32_t second = inet_addr("10.0.0.2");
    // The null address must not use up one of the two places, since both real addresses still fit
    // afterwards. The third real one is refused because the table is full.
    QCOMPARE(arcp_addr_query_resp_inaddr_add(buf.get(), nullptr, 4440), uint16_t(0));
    QCOMPARE(arcp_addr_query_resp_inaddr_add(buf.get(), &first, 4440), Wire(16));
    QCOMPARE(arcp_addr_query_resp_inaddr_add(buf.get(), &second, 4441), Wire(24));
    QCOMPARE(arcp_addr_query_resp_inaddr_add(buf.get(), &first, 4442), uint16_t(0));
    QCOMPARE(PacketHex(buf->packet).mid(20),
             QByteArray("0202" "0010" "0018" "080211580a000001" "080211590a000002"));
    QCOMPARE(QString::fromStdString(DumpDeviceBodies(buf->packet)).section('\n', 0, 1),
             QStringLiteral("address 0 10.0.0.1.4440\naddress 1 10.0.0.2.4441"));
    QVERIFY(!arcp_addr_query_resp_addr(buf->packet, 2));

    const std::vector<uint8_t> whole(buf->packet, buf->packet + dgcp_size(buf->packet));
    // The second entry spans bytes 24 to 31, so 31 bytes cut off its last one while the first
    // entry stays readable.
    const auto cut = ExactCopy(whole, 31);
    QVERIFY(arcp_addr_query_resp_addr(cut.get(), 0));
    QVERIFY(!arcp_addr_query_resp_addr(cut.get(), 1));
    // The first offset occupies bytes 12 and 13; with 13 bytes only half of it is present, so even
    // address 0 cannot be located.
    const auto no_table = ExactCopy(whole, 13);
    QVERIFY(!arcp_addr_query_resp_addr(no_table.get(), 0));
}

void TestDanteRoutingDevice::reloadDefaults()
{
    PacketBuf buf = NewRequest(0x1F12);
    const uint16_t first[] = {1, 2};
    const uint16_t second[] = {7, 8, 9};
    QCOMPARE(arcp_reload_defaults_response_init(buf.get(), 2, first, 3, second), AUD_SUCCESS);
    // Two lists follow a small table: offsets 16 and 22 at bytes 12 and 14, then each list as a
    // two-byte header and its 16-bit values. The first list takes 2 + 2 * 2 = 6 bytes, which puts
    // the second at 22 and the end at 30.
    QCOMPARE(PacketHex(buf->packet).mid(20),
             QByteArray("0202" "0010" "0016" "0202" "0001" "0002" "0303" "0007" "0008" "0009"));

    // The counts work both ways: on entry they give the room in the value arrays, on return the
    // number the packet states.
    uint16_t count1 = 8;
    uint16_t count2 = 8;
    uint16_t values1[8] = {};
    uint16_t values2[8] = {};
    QCOMPARE(arcp_reload_defaults_response_parse(buf->packet, &count1, values1, &count2, values2), AUD_SUCCESS);
    QCOMPARE(int(count1), 2);
    QCOMPARE(int(count2), 3);
    QCOMPARE(QList<int>({values1[0], values1[1], values2[0], values2[1], values2[2]}), QList<int>({1, 2, 7, 8, 9}));

    // The room limits what is copied; the packet's count is reported.
    count2 = 1;
    uint16_t one[2] = {0xEEEE, 0xEEEE};
    QCOMPARE(arcp_reload_defaults_response_parse(buf->packet, nullptr, nullptr, &count2, one), AUD_SUCCESS);
    // The returned count can exceed the room passed in, so a caller must not use it alone as the
    // bound for reading its array. Here 3 is reported but only one[0] was written, as the 0xEEEE
    // behind it shows.
    QCOMPARE(int(count2), 3);
    QCOMPARE(int(one[0]), 7);
    QCOMPARE(int(one[1]), 0xEEEE);

    // A count past the packet's end copies only what is there.
    buf->packet[23] = 5;
    uint16_t many[8] = {0, 0, 0, 0xEEEE, 0xEEEE, 0, 0, 0};
    count2 = 8;
    QCOMPARE(arcp_reload_defaults_response_parse(buf->packet, nullptr, nullptr, &count2, many), AUD_SUCCESS);
    QCOMPARE(int(count2), 5);
    QCOMPARE(int(many[2]), 9);
    QCOMPARE(int(many[3]), 0xEEEE);

    // The two lists need 30 bytes, so a capacity of 24 must give the no-buffer error.
    PacketBuf small = NewRequest(0x1F12, 24);
    QCOMPARE(arcp_reload_defaults_response_init(small.get(), 2, first, 3, second), AUD_ERR_NOBUFS);
}

void TestDanteRoutingDevice::reloadDefaultsRefusals()
{
    PacketBuf buf = NewRequest(0x1F12);
    const uint16_t values[] = {1, 2};
    arcp_reload_defaults_response_init(buf.get(), 2, values, 2, values);
    uint16_t count = 2;
    QCOMPARE(arcp_reload_defaults_response_parse(nullptr, &count, nullptr, nullptr, nullptr), AUD_ERR_INVALIDPARAMETER);

    LogCapture capture;
    std::vector<uint8_t> whole(buf->packet, buf->packet + dgcp_size(buf->packet));
    whole[11] = 1; // the top array names one list
    // Only the first list is asked for in these calls, yet a fault concerning the second still
    // rejects the packet: the whole table has to hold before anything is returned.
    QCOMPARE(arcp_reload_defaults_response_parse(whole.data(), &count, nullptr, nullptr, nullptr), AUD_ERR_INVALIDDATA);
    whole[11] = 2;
    aud_put_u16_be(whole.data() + 14, 0x00F0); // the second list lies outside the packet
    QCOMPARE(arcp_reload_defaults_response_parse(whole.data(), &count, nullptr, nullptr, nullptr), AUD_ERR_INVALIDDATA);
    // The second offset occupies bytes 14 and 15, so a 15-byte packet holds just its first byte.
    const auto cut = ExactCopy(whole, 15); // the second offset is cut
    QCOMPARE(arcp_reload_defaults_response_parse(cut.get(), &count, nullptr, nullptr, nullptr), AUD_ERR_INVALIDDATA);
}

void TestDanteRoutingDevice::softLimits()
{
    PacketBuf buf = NewRequest(0x1F20);
    // Flags and mask carry a bit beyond the three limits on purpose. The low three bits are kept
    // on writing: 0xF becomes 7 and 0x9 becomes 1.
    const arcp_soft_limits limits = {0xF, 0x9, 100, 200, 300000};
    QCOMPARE(arcp_soft_limit_init(buf.get(), &limits), 1);
    QCOMPARE(PacketHex(buf->packet).mid(20),
             QByteArray("0000" "0010" "0000" "00000007" "00000001" "0064" "00c8" "000493e0"));
    arcp_soft_limits read = {};
    QCOMPARE(arcp_soft_limits_from_packet(buf->packet, &read), 1);
    QCOMPARE(read.flags, 7u);
    QCOMPARE(read.mask, 1u);
    QCOMPARE(int(read.limit1), 100);
    QCOMPARE(int(read.limit2), 200);
    QCOMPARE(read.limit3, 300000u);

    // Byte 19 is the low byte of the flags, and 0x5 clears the bit of the second limit. Its bytes
    // still hold 200 and read still has 200 from the parse above, so the 0 shows that the parser
    // resets a limit that is not announced.
    buf->packet[19] = 0x5; // the second limit is not announced
    QCOMPARE(arcp_soft_limits_from_packet(buf->packet, &read), 1);
    QCOMPARE(int(read.limit2), 0);
    QCOMPARE(read.limit3, 300000u);
}

// The record runs from byte 16 to 32, with the third limit in the last four bytes. Cutting at 30
// loses only that limit, so the record is still found and limit3 reads 0. The other failing rows
// have no reachable record or an offset that is refused: 0, 12 or 18.
void TestDanteRoutingDevice::softLimitsShortPacket_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("blockOffset");
    QTest::addColumn<int>("found");
    QTest::addColumn<uint>("limit3");
    QTest::newRow("third limit cut short") << 30 << 16 << 1 << 0u;
    QTest::newRow("whole record") << 32 << 16 << 1 << 300000u;
    QTest::newRow("14 bytes") << 14 << 16 << 0 << 0u;
    QTest::newRow("no block") << 32 << 0 << 0 << 0u;
    QTest::newRow("block below the lower bound") << 32 << 12 << 0 << 0u;
    QTest::newRow("block not 4-byte aligned") << 32 << 18 << 0 << 0u;
}

void TestDanteRoutingDevice::softLimitsShortPacket()
{
    QFETCH(int, size);
    QFETCH(int, blockOffset);
    QFETCH(int, found);
    QFETCH(uint, limit3);
    PacketBuf buf = NewRequest(0x1F20);
    const arcp_soft_limits limits = {0x7, 0, 100, 200, 300000};
    arcp_soft_limit_init(buf.get(), &limits);
    // Overwrites the record offset that init stored, which is 16; the record itself stays in
    // place.
    aud_put_u16_be(buf->packet + 12, static_cast<uint16_t>(blockOffset));
    const std::vector<uint8_t> whole(buf->packet, buf->packet + 32);
    const auto cut = ExactCopy(whole, static_cast<size_t>(size));
    LogCapture capture;
    arcp_soft_limits read = {};
    QCOMPARE(arcp_soft_limits_from_packet(cut.get(), &read), found);
    QCOMPARE(uint(read.limit3), limit3);
    // The first limit is checked only when a record was found, to show that losing the third does
    // not affect the earlier ones.
    if (found)
        QCOMPARE(int(read.limit1), 100);
}

QTEST_APPLESS_MAIN(TestDanteRoutingDevice)
#include "tst_dante_routing_device.moc"
