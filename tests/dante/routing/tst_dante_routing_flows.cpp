// ARCP flow records: transmit and receive flow blocks, their addresses, status blocks
// and channel maps, and the receive flow error query.

#include "RoutingDump.h"
#include "RoutingTestSupport.h"
#include "RoutingWorkedPackets.h"

#include "dante/src/routing/bundle.h"

#include <QtTest>

namespace {

// Puts a host number into packet byte order so that it can be compared with dgcp_raw16, which
// returns the stored word unswapped. Zero needs no such step, as it reads the same in both orders.
uint16_t Wire(unsigned host)
{
    return dgcp_htons(static_cast<uint16_t>(host));
}

const uint8_t *Block(const PacketBuf &buf, unsigned offset)
{
    return buf->packet + offset;
}

} // namespace

// The class has no fields: a test builds its own packet and relies on no order of calls. A failed
// QVERIFY or QCOMPARE returns from its function, so a QVERIFY on a pointer also guards the lines
// that use it.
class TestDanteRoutingFlows : public QObject
{
    Q_OBJECT

private slots:
    void workedTxFlows();
    void workedRxFlows();
    void statusVersionGating_data();
    void statusVersionGating();
    void deleteRequests();
    void channelMapOffsets();
    void channelMapBits_data();
    void channelMapBits();
    void rxStatusWithoutClass();
    void txDestinationsRollBack();
    void validation_data();
    void validation();
    void addressSetters();
    void errorQuery();
};

void TestDanteRoutingFlows::workedTxFlows()
{
    // A transmit block is 16 fixed bytes, then one offset word per address, one word per slot and
    // the status offset. Flow 1 starts at 16, so the address offset at 32 names 44 (0x002c), the
    // slots fill 34 to 41, and the word at 42 names the status at 52 (0x0034).
    const std::vector<uint8_t> packet = TxFlowsPacket();
    // The first byte of a transmit status block counts two-byte units: 0x0a is 20 bytes, so flow
    // 1's status fills 52 to 71. The name follows at 72 and the destinations at 79 and 84; three
    // zero bytes then bring the end up to 92, a multiple of 4, for flow 2. The AES67 block at 136
    // is 0x0e units, 28 bytes, and ends at 164, the 0x00a4 in the header.
    QCOMPARE(ToHex(packet),
             QByteArray("260100a4000722000001"
                        "0202" "0010" "005c"
                        // flow 1 at 16: one address, four slots
                        "0001" "0002" "0000bb8000000018" "0001" "0004" "002c" "0001" "0002" "0000" "0004" "0034"
                        "080210e1ef010203"
                        "0a00" "0001" "004f" "0054" "0010" "0048" "000f4240" "0001" "0000"
                        "666c6f772d3100" "72782d6100" "72782d6200"
                        "000000"
                        // flow 2 at 92: two slots, AES67
                        "0002" "0001" "0000bb8000000018" "0000" "0002" "0005" "0006" "0074"
                        "0000"
                        "0a00" "0000" "0000" "0000" "0000" "0000" "00000000" "0003" "0088"
                        "0e00" "000f" "c0a8010a" "1122334455667788" "0000000000000003" "a0b0c0d0"));
    QCOMPARE(QString::fromStdString(DumpTxFlows(packet.data())),
             QStringLiteral("tx flows 2 valid 1\n"
                            " 0 id 1 flags 0x2 rate 48000 enc 24 n 1 m 4\n"
                            "  addr 0 239.1.2.3.4321\n"
                            "  slots 1 2 0 4\n"
                            "  status 1 fpp 16 latency 1000000 class 1 dest 'rx-a' 'rx-b' name 'flow-1'\n"
                            "  aes67 <none>\n"
                            " 1 id 2 flags 0x1 rate 48000 enc 24 n 0 m 2\n"
                            "  slots 5 6\n"
                            "  status 0 fpp 0 latency 0 class 3 dest '<none>' '<none>' name '<none>'\n"
                            "  aes67 flags 0xf origin 192.168.1.10 session 1234605616436508552 version 3 offset "
                            "2695938256\n"));
}

void TestDanteRoutingFlows::workedRxFlows()
{
    // A receive block has 18 fixed bytes, as it also holds the word count of a channel map.
    // Address offsets, map offsets and the status offset follow: 52, then 42 and 46, then 60 for
    // flow 1. The maps come right after the block, and two zero bytes bring the address to 52.
    const std::vector<uint8_t> packet = RxFlowsPacket();
    QCOMPARE(ToHex(packet),
             QByteArray("26000084000732000001"
                        "0202" "0010" "004c"
                        // flow 1 at 16: one address, two slots of two map words
                        "0001" "0202" "0001770000000020" "0001" "0002" "0002" "0034" "002a" "002e" "003c"
                        "0001" "0001" "0002" "0000"
                        "0000"
                        "0802138cef010204"
                        "0001" "0001" "08000000" "001e8480" "0001" "0000"
                        // flow 2 at 76: one slot, AES67
                        "0002" "0000" "0001770000000020" "0000" "0001" "0001" "0062" "0064"
                        "0004"
                        "0001" "0002" "08000000" "000f4240" "0003" "0074"
                        "0800" "0003" "c0a8010b" "000000000000002a"));
    // Map words 0x0001 0x0001 give channels 1 and 17. The receive status has its length in byte 4,
    // not byte 0. Flow 2's AES67 block is 8 units, 16 bytes, so it ends after the session and the
    // dump shows 0 for version and offset.
    QCOMPARE(QString::fromStdString(DumpRxFlows(packet.data())),
             QStringLiteral("rx flows 2 valid 1\n"
                            " 0 id 1 flags 0x202 rate 96000 enc 32 n 1 m 2 w 2\n"
                            "  addr 0 239.1.2.4.5004\n"
                            "  slot 0: 1 17\n"
                            "  slot 1: 2\n"
                            "  status 1 active 0x1 latency 2000000 class 1:1:0\n"
                            "  aes67 <none>\n"
                            " 1 id 2 flags 0 rate 96000 enc 32 n 0 m 1 w 1\n"
                            "  slot 0: 3\n"
                            "  status 1 active 0x2 latency 1000000 class 1:3:116\n"
                            "  aes67 flags 0x3 origin 192.168.1.11 session 42 version 0 offset 0\n"));
}

void TestDanteRoutingFlows::statusVersionGating_data()
{
    QTest::addColumn<bool>("transmit");
    QTest::addColumn<int>("version");
    QTest::addColumn<bool>("hasStatus");
    // The rows come in pairs around the lowest version at which a status is found, which is one
    // higher for transmit than for receive.
    QTest::newRow("transmit, 0x2600") << true << 0x2600 << false;
    QTest::newRow("transmit, 0x2601") << true << 0x2601 << true;
    QTest::newRow("receive, 0x25FF") << false << 0x25FF << false;
    QTest::newRow("receive, 0x2600") << false << 0x2600 << true;
}

void TestDanteRoutingFlows::statusVersionGating()
{
    QFETCH(bool, transmit);
    QFETCH(int, version);
    QFETCH(bool, hasStatus);
    std::vector<uint8_t> packet = transmit ? TxFlowsPacket() : RxFlowsPacket();
    dgcp_set_version(packet.data(), static_cast<uint16_t>(version));
    const uint8_t *p = packet.data();
    const uint8_t *block = transmit ? arcp_204_tx_bundles_at_index(p, 0) : arcp_204_rx_bundles_at_index(p, 0);
    QVERIFY(block);
    const uint8_t *status = transmit ? arcp_tx_bundle_status(block, p) : arcp_rx_bundle_status(block, p);
    QCOMPARE(status != nullptr, hasStatus);
}

void TestDanteRoutingFlows::deleteRequests()
{
    PacketBuf tx = NewRequest(ARCP_OP_TX_FLOW_SET);
    dgcp_array_msg_buffer_init(tx.get(), 1, ARCP_BUNDLE_ENTRY_SIZE);
    uint8_t format[8] = {0, 0, 0xBB, 0x80, 0, 0, 0, 24};
    // With no addresses and no slots the block carries just the id to delete: the format passed in
    // is left out, and 16 zero bytes follow the id.
    QVERIFY(arcp_204_tx_bundles_alloc(tx.get(), 7, format, 0, 0));
    QCOMPARE(PacketHex(tx->packet).mid(20), QByteArray("0101" "0010" "0000" "0007" + QByteArray(32, '0')));
    // The first block ends at 34 and the next starts at 36, which gives a size of 54. A null
    // result therefore does not mean that the message is unchanged.
    QVERIFY(!arcp_204_tx_bundles_alloc(tx.get(), 8, nullptr, 0, 0)); // no entry left
    QCOMPARE(int(dgcp_size(tx->packet)), 16 + 18 + 2 + 18); // the block stays, empty

    PacketBuf rx = NewRequest(ARCP_OP_RX_FLOW_SET);
    dgcp_array_msg_buffer_init(rx.get(), 1, ARCP_BUNDLE_ENTRY_SIZE);
    QVERIFY(arcp_204_rx_bundles_alloc(rx.get(), 7, format, 0, 0, 4));
    QCOMPARE(PacketHex(rx->packet).mid(20), QByteArray("0101" "0010" "0000" "0007" + QByteArray(36, '0')));
}

void TestDanteRoutingFlows::channelMapOffsets()
{
    PacketBuf buf = NewRequest(ARCP_OP_RX_FLOW_SET);
    dgcp_array_msg_buffer_init(buf.get(), 1, ARCP_BUNDLE_ENTRY_SIZE);
    uint8_t *block = arcp_204_rx_bundles_alloc(buf.get(), 1, nullptr, 1, 3, 2);
    QVERIFY(block);
    // Block at 16: 20 + 2 × (1 + 3) = 28 bytes, then the three maps at 44, 4 bytes apart.
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(block + 20), 6).toHex(), QByteArray("002c" "0030" "0034"));
    QCOMPARE(int(dgcp_size(buf->packet)), 56);
    // The maps are two words, 4 bytes, so map 2 is at 44 + 2 × 4 = 52. Slots count from 0, which
    // puts index 3 past the last.
    QCOMPARE(arcp_204_rx_bundle_chan_map_editable(block, buf.get(), 2), buf->packet + 52);
    QVERIFY(!arcp_204_rx_bundle_chan_map_editable(block, buf.get(), 3));
    QCOMPARE(arcp_204_rx_bundle_chan_map(block, buf->packet, 1), buf->packet + 48);

    // Maps that do not fit leave the block without them.
    PacketBuf tight = NewRequest(ARCP_OP_RX_FLOW_SET, 48);
    dgcp_array_msg_buffer_init(tight.get(), 1, ARCP_BUNDLE_ENTRY_SIZE);
    // The block ends at 44 and fits in 48 bytes, but the three maps would end at 56. None is
    // placed, not even the first, which alone would have fitted, and the zero offsets make the
    // lookup return null.
    uint8_t *bare = arcp_204_rx_bundles_alloc(tight.get(), 1, nullptr, 1, 3, 2);
    QVERIFY(bare);
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(bare + 20), 6).toHex(), QByteArray("000000000000"));
    QVERIFY(!arcp_204_rx_bundle_chan_map_editable(bare, tight.get(), 0));
}

void TestDanteRoutingFlows::channelMapBits_data()
{
    QTest::addColumn<int>("channel");
    QTest::addColumn<QByteArray>("map");
    // Channel c is bit (c − 1) % 16 of word (c − 1) / 16, and the words are big-endian: bit 0 of
    // word 1 is therefore in the last of the four bytes.
    QTest::newRow("channel 1: word 0 bit 0") << 1 << QByteArray("00010000");
    QTest::newRow("channel 16: word 0 bit 15") << 16 << QByteArray("80000000");
    QTest::newRow("channel 17: word 1 bit 0") << 17 << QByteArray("00000001");
    QTest::newRow("channel 32: word 1 bit 15") << 32 << QByteArray("00008000");
    QTest::newRow("channel 0 is never present") << 0 << QByteArray("00000000");
}

void TestDanteRoutingFlows::channelMapBits()
{
    QFETCH(int, channel);
    QFETCH(QByteArray, map);
    uint8_t words[4] = {};
    // The map's length is not passed, so the caller must keep the channel within the storage: two
    // words reach channel 32, where the loop below stops too.
    arcp_rx_channel_map_set_has_chan(words, static_cast<uint16_t>(channel));
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(words), 4).toHex(), map);
    for (int c = 0; c <= 32; ++c)
        QCOMPARE(arcp_rx_channel_map_has_chan(words, static_cast<uint16_t>(c)), c == channel && c != 0 ? 1 : 0);
}

void TestDanteRoutingFlows::rxStatusWithoutClass()
{
    std::vector<uint8_t> packet = RxFlowsPacket();
    const uint8_t *block = arcp_204_rx_bundles_at_index(packet.data(), 1);
    const uint8_t *status = arcp_rx_bundle_status(block, packet.data());
    QVERIFY(status);
    arcp_aes67_flow_info information;
    QCOMPARE(arcp_rx_bundle_status_aes67(status, packet.data(), &information), 1);
    // 6 units are 12 bytes, while the class is at offset 12 and the AES67 offset at 14. Both are
    // now outside the status block, although their bytes are still in the packet.
    packet[104] = 6; // the length byte of flow 2's status block
    uint16_t flow_class = 0xEEEE;
    QCOMPARE(arcp_rx_bundle_status_flow_class(status, packet.data(), &flow_class, nullptr), 0);
    QCOMPARE(int(flow_class), 0xEEEE);
    QCOMPARE(arcp_rx_bundle_status_aes67(status, packet.data(), &information), 0);
    // A block of 12 bytes at the packet's end has no class either.
    packet[104] = 8;
    // The length byte claims 16 bytes again, but the status starts at 100 and the packet stops at
    // 112, just before the class. The packet's end has to be checked as well as the length.
    const auto cut = ExactCopy(packet, 112);
    const uint8_t *cut_status = arcp_rx_bundle_status(arcp_204_rx_bundles_at_index(cut.get(), 1), cut.get());
    QCOMPARE(cut_status, cut.get() + 100);
    QCOMPARE(arcp_rx_bundle_status_flow_class(cut_status, cut.get(), &flow_class, nullptr), 0);
}

void TestDanteRoutingFlows::txDestinationsRollBack()
{
    // With the status block already there: the words are cleared.
    PacketBuf buf = NewRequest(ARCP_OP_TX_FLOW_SET, 64);
    dgcp_array_msg_buffer_init(buf.get(), 1, ARCP_BUNDLE_ENTRY_SIZE);
    uint8_t *block = arcp_204_tx_bundles_alloc(buf.get(), 1, nullptr, 0, 1);
    QVERIFY(arcp_tx_bundle_set_status(block, buf.get(), 1));
    QCOMPARE(int(dgcp_size(buf->packet)), 56);
    QVERIFY(arcp_tx_bundle_set_dest(block, buf.get(), "a", nullptr));
    QCOMPARE(int(dgcp_size(buf->packet)), 58);
    // The size is 58 here, so "first" with its terminator would reach the limit of 64 and leave no
    // room for "second". The half that fitted must be undone. The earlier "a" is dropped as well:
    // both destination words become 0, while the status block and its value 1 remain.
    QCOMPARE(arcp_tx_bundle_set_dest(block, buf.get(), "first", "second"), 0);
    QCOMPARE(int(dgcp_size(buf->packet)), 58);
    const uint8_t *status = buf->packet + 36;
    QCOMPARE(dgcp_raw16(block + 18), Wire(36));
    QCOMPARE(dgcp_raw16(status + 4), uint16_t(0));
    QCOMPARE(dgcp_raw16(status + 6), uint16_t(0));
    QCOMPARE(int(aud_get_u16_be(status + 2)), 1);

    // Without one: the block made for the call goes too.
    PacketBuf fresh = NewRequest(ARCP_OP_TX_FLOW_SET, 64);
    dgcp_array_msg_buffer_init(fresh.get(), 1, ARCP_BUNDLE_ENTRY_SIZE);
    uint8_t *other = arcp_204_tx_bundles_alloc(fresh.get(), 1, nullptr, 0, 1);
    // A new status would end at 56 and "first name" at 67, past the limit of 64. Size and status
    // offset must both fall back, or the block would point beyond the message.
    QCOMPARE(arcp_tx_bundle_set_dest(other, fresh.get(), "first name", "second name"), 0);
    QCOMPARE(int(dgcp_size(fresh->packet)), 36);
    QCOMPARE(dgcp_raw16(other + 18), uint16_t(0));
    // The space given back serves again: the status is at 36 and "second" fills 56 to 62. A null
    // destination is accepted and leaves its word 0.
    QVERIFY(arcp_tx_bundle_set_dest(other, fresh.get(), nullptr, "second"));
    QCOMPARE(int(aud_get_u16_be(fresh->packet + 36 + 4)), 0);
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(fresh->packet) + aud_get_u16_be(fresh->packet + 36 + 6)),
             QByteArray("second"));
}

void TestDanteRoutingFlows::validation_data()
{
    QTest::addColumn<bool>("transmit");
    QTest::addColumn<int>("size");      // 0: the whole packet
    QTest::addColumn<int>("patchAt");   // 0: no patch
    QTest::addColumn<int>("patchWord");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<bool>("firstBlock");
    QTest::newRow("transmit as built") << true << 0 << 0 << 0 << true << true;
    // Flow 2's status offset word is at 112, so the packet must hold 114 bytes. The status block
    // it names, at 116, need not be there for the check to pass.
    QTest::newRow("last status offset word past the end") << true << 113 << 0 << 0 << false << true;
    QTest::newRow("last status offset word at the end") << true << 114 << 0 << 0 << true << true;
    QTest::newRow("entry table cut") << true << 15 << 0 << 0 << false << false;
    QTest::newRow("slot count past the packet") << true << 0 << 30 << 0xFFFF << false << false;
    // The table fills 12 to 15, so a block at 12 would overlap it. An offset of 0 marks an unused
    // entry instead: the packet stays valid, but there is no block to return.
    QTest::newRow("entry inside the table") << true << 0 << 12 << 0x000C << false << false;
    QTest::newRow("empty entry is skipped") << true << 0 << 12 << 0x0000 << true << false;
    QTest::newRow("receive as built") << false << 0 << 0 << 0 << true << true;
    // 18 lies inside the packet but is not a multiple of 4.
    QTest::newRow("receive block misaligned") << false << 0 << 12 << 0x0012 << false << false;
    QTest::newRow("receive address count past the packet") << false << 0 << 28 << 0x0100 << false << false;
}

void TestDanteRoutingFlows::validation()
{
    QFETCH(bool, transmit);
    QFETCH(int, size);
    QFETCH(int, patchAt);
    QFETCH(int, patchWord);
    QFETCH(bool, valid);
    QFETCH(bool, firstBlock);
    std::vector<uint8_t> packet = transmit ? TxFlowsPacket() : RxFlowsPacket();
    if (patchAt)
        aud_put_u16_be(packet.data() + patchAt, static_cast<uint16_t>(patchWord));
    const auto copy = ExactCopy(packet, size ? static_cast<size_t>(size) : packet.size());
    LogCapture capture;
    const uint8_t *p = copy.get();
    QCOMPARE(transmit ? arcp_204_tx_bundles_validate(p) : arcp_204_rx_bundles_validate(p), valid ? 1 : 0);
    const uint8_t *block = transmit ? arcp_204_tx_bundles_at_index(p, 0) : arcp_204_rx_bundles_at_index(p, 0);
    // The lookup can differ from the validator: flow 1 is still found when flow 2 is cut short,
    // and an empty first entry is valid yet gives null.
    QCOMPARE(block != nullptr, firstBlock);
}

void TestDanteRoutingFlows::addressSetters()
{
    PacketBuf buf = NewRequest(ARCP_OP_RX_FLOW_SET);
    dgcp_array_msg_buffer_init(buf.get(), 1, ARCP_BUNDLE_ENTRY_SIZE);
    uint8_t *block = arcp_204_rx_bundles_alloc(buf.get(), 1, nullptr, 2, 0, 0);
    arcp_sockaddr address;
    arcp_sockaddr_init_inet_str(&address, "239.1.1.1", 5004);
    QCOMPARE(arcp_204_rx_bundle_set_addr(block, buf.get(), 2, &address), 0);
    QCOMPARE(arcp_204_rx_bundle_set_addr(block, buf.get(), 1, &address), 1);
    // A null address is accepted and leaves the offset 0, while one with length 0 is refused.
    // Entry 0 stays empty with entry 1 filled, so the getter must go by index.
    QCOMPARE(arcp_204_rx_bundle_set_addr(block, buf.get(), 0, nullptr), 1);
    QCOMPARE(dgcp_raw16(block + 18), uint16_t(0));
    arcp_sockaddr broken = address;
    broken.len = 0;
    QCOMPARE(arcp_204_rx_bundle_set_addr(block, buf.get(), 0, &broken), 0);
    QVERIFY(!arcp_204_rx_bundle_addr(Block(buf, 16), buf->packet, 0));
    QVERIFY(arcp_sockaddr_equal(arcp_204_rx_bundle_addr(Block(buf, 16), buf->packet, 1), &address));
    QVERIFY(!arcp_204_rx_bundle_addr(Block(buf, 16), buf->packet, 2));
}

void TestDanteRoutingFlows::errorQuery()
{
    PacketBuf buf = NewRequest(ARCP_OP_RX_FLOW_ERROR_FLAGS);
    QCOMPARE(arcp_rx_bundles_error_query_init(buf.get(), 1), 1);
    QCOMPARE(PacketHex(buf->packet), QByteArray("271d0010000040000000" "0001" "00010000"));
    // A second call on the same buffer writes the six-byte body afresh and appends nothing.
    QCOMPARE(arcp_rx_bundles_error_query_init(buf.get(), 0), 1);
    QCOMPARE(PacketHex(buf->packet).mid(20), QByteArray("0000" "00010000"));
}

// The moc file has to be included because the Q_OBJECT class is defined in a source file, not in a
// header.
QTEST_APPLESS_MAIN(TestDanteRoutingFlows)
#include "tst_dante_routing_flows.moc"
