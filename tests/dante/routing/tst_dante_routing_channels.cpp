// ARCP channel and label records: transmit and receive channel records, labels,
// signal reference levels, subscription and rename requests.

#include "RoutingDump.h"
#include "RoutingTestSupport.h"
#include "RoutingWorkedPackets.h"

#include "dante/src/routing/rx_channel.h"

#include <QtTest>

namespace {

// The label search returns an offset in packet byte order, so the expected offset is converted to
// match.
uint16_t Wire(unsigned host)
{
    return dgcp_htons(static_cast<uint16_t>(host));
}

} // namespace

// The slots ending in Worked compare a sample packet twice: byte for byte, which checks the
// writers, and as the text of a dump, which checks that the readers find the same values again.
// The remaining slots build small packets and try limits, refusals and damaged input. They share
// no state. In all these messages the fixed-size entries come first, from offset 12, and the text
// and blocks they point to follow.
class TestDanteRoutingChannels : public QObject
{
    Q_OBJECT

private slots:
    void txChannelsWorked();
    void txLabelsWorked();
    void txLabelsValidate();
    void levelRecords_data();
    void levelRecords();
    void rxChannelsWorked();
    void rxConnectionStatus();
    void rxExtensionOrder();
    void subscriptionsWorked();
    void subscriptionRules();
    void receiveRenames();
};

// Two 8-byte entries end at 12 + 16 = 28, or 001c, where the format block starts. Both entries
// hold that offset, so the 18-byte block is stored once. The names follow at 46 and 52 and end at
// 58, the 003a in the size field.
void TestDanteRoutingChannels::txChannelsWorked()
{
    const std::vector<uint8_t> packet = TxChannelsPacket();
    QCOMPARE(ToHex(packet), QByteArray("271d003a000720000001"
                                       "0202"
                                       "0001" "0002" "001c" "002e"
                                       "0002" "000a" "001c" "0034"
                                       "0000bb80" "02" "02" "0018" "0020" "04" "00" "0018" "0018" "000c"
                                       "4f7574203100"
                                       "4f7574203200"));
    QCOMPARE(QString::fromStdString(DumpTxChannels(packet.data())),
             QStringLiteral("tx channels 2\n"
                            " 0 id 1 flags 0x2 format rate 48000 enc 24 native 24 pcm 24 map 0xc [ 24 32 ] name 'Out 1'\n"
                            " 1 id 2 flags 0xa format rate 48000 enc 24 native 24 pcm 24 map 0xc [ 24 32 ] name 'Out 2'\n"));

    PacketBuf full = NewRequest(ARCP_OP_TX_CHANNEL_QUERY);
    dgcp_array_msg_buffer_init(full.get(), 1, ARCP_TX_CHANNEL_ENTRY_SIZE);
    QVERIFY(arcp_204_tx_channels_alloc(full.get(), 1, 0, 0, 0));
    // The array was set up for one entry, so a second is refused, whatever room the packet itself
    // may have.
    QVERIFY(!arcp_204_tx_channels_alloc(full.get(), 2, 0, 0, 0));
    // A record without a format or name reads them as absent.
    QVERIFY(!arcp_204_tx_channel_format(arcp_204_tx_channels_at_index(full->packet, 0), full->packet));
    QVERIFY(!arcp_204_tx_channel_label(arcp_204_tx_channels_at_index(full->packet, 0), full->packet));
}

// Three 6-byte entries put the first text at 30, or 001e, and the next at 35 after four letters
// and a NUL. The entry without a channel still takes its place in the table, so the entries keep
// their order.
void TestDanteRoutingChannels::txLabelsWorked()
{
    const std::vector<uint8_t> packet = TxLabelsPacket();
    // Label 2 has channel 0: no text is stored and its offset is 0.
    QCOMPARE(ToHex(packet), QByteArray("271d0028000720100001"
                                       "0303"
                                       "0001" "0001" "001e"
                                       "0002" "0000" "0000"
                                       "0003" "0002" "0023"
                                       "4c65616400"
                                       "4261737300"));
    QCOMPARE(QString::fromStdString(DumpTxLabels(packet.data())),
             QStringLiteral("tx labels 3 valid 1\n"
                            " 0 label 1 channel 1 'Lead'\n"
                            " 1 label 2 channel 0 '<none>'\n"
                            " 2 label 3 channel 2 'Bass'\n"));
}

void TestDanteRoutingChannels::txLabelsValidate()
{
    const std::vector<uint8_t> packet = TxLabelsPacket();
    LogCapture capture;
    // The last label's NUL is cut off: it runs past the packet end.
    QCOMPARE(arcp_tx_aliases_validate(ExactCopy(packet, packet.size() - 1).get()), 0);
    // The entry table itself is cut.
    QCOMPARE(arcp_tx_aliases_validate(ExactCopy(packet, 29).get()), 0);
    // Eleven bytes end before offset 11 and so cut into the two bytes in front of the entries; no
    // entry may be read from such a packet.
    QCOMPARE(arcp_tx_aliases_validate(ExactCopy(packet, 11).get()), 0);
    // A text offset pointing into the entry table is refused.
    std::vector<uint8_t> inside = packet;
    // The first entry starts at 12 and holds its text offset four bytes in, at 16. The value 14
    // points back into that same entry, while text may begin no earlier than 30, behind the table.
    aud_put_u16_be(inside.data() + 16, 14);
    QCOMPARE(arcp_tx_aliases_validate(inside.data()), 0);
    // The counterpart to the refusals: the undamaged packet passes, so it is the damage that was
    // refused each time.
    QCOMPARE(arcp_tx_aliases_validate(packet.data()), 1);

    // Of the 24 bytes, 12 come before the entries and 6 are the entry, which leaves 6 for text.
    // The long label does not fit, but the four letters and NUL of the second do.
    PacketBuf full = NewRequest(ARCP_OP_TX_LABEL_SET, 24);
    dgcp_array_msg_buffer_init(full.get(), 1, ARCP_TX_ALIAS_ENTRY_SIZE);
    QVERIFY(!arcp_tx_aliases_alloc_with_label(full.get(), 1, 1, "too long for it"));
    // The failed add must not leave an entry without its text. The count stays 0, and the one
    // entry is still free for the next call.
    QCOMPARE(int(dgcp_array_msg_count(full->packet)), 0);
    QVERIFY(arcp_tx_aliases_alloc_with_label(full.get(), 1, 1, "fits"));
    QVERIFY(!arcp_tx_aliases_alloc_with_label(full.get(), 2, 0, nullptr));
}

// An append joins the previous record when the level is equal and the ranges overlap or touch;
// otherwise it starts a new 6-byte record of start, end and level. Single ids 1 and 2, given with
// start 0, are stored as the range 1 to 2. Joining 2 to 4 with the open range from 4 gives 2 with
// end 0, which is open.
void TestDanteRoutingChannels::levelRecords_data()
{
    QTest::addColumn<QList<int>>("appends"); // start, end, level triples
    QTest::addColumn<QByteArray>("records");  // the body after the count
    QTest::newRow("consecutive ids at one level") << QList<int>{1, 1, 5, 2, 2, 5, 3, 3, 5}
                                                  << QByteArray("000100030005");
    QTest::newRow("another level starts a record") << QList<int>{1, 1, 5, 2, 2, 6}
                                                   << QByteArray("000100010005" "000200020006");
    QTest::newRow("a gap starts a record") << QList<int>{1, 1, 5, 3, 3, 5}
                                           << QByteArray("000100010005" "000300030005");
    QTest::newRow("single-id ranges") << QList<int>{0, 1, 5, 0, 2, 5} << QByteArray("000100020005");
    QTest::newRow("an open range swallows") << QList<int>{2, 4, 5, 4, 0, 5} << QByteArray("000200000005");
    QTest::newRow("the empty range adds nothing") << QList<int>{0, 0, 5} << QByteArray();
}

void TestDanteRoutingChannels::levelRecords()
{
    QFETCH(QList<int>, appends);
    QFETCH(QByteArray, records);
    PacketBuf buf = NewRequest(ARCP_OP_TX_REFLEVEL_SET);
    dgcp_array_msg_init(buf.get());
    for (int i = 0; i + 2 < appends.size(); i += 3) {
        const uint8_t *record = arcp_tx_channel_dbu_append(buf.get(), static_cast<uint16_t>(appends[i]),
                                                           static_cast<uint16_t>(appends[i + 1]),
                                                           static_cast<uint16_t>(appends[i + 2]));
        // A joined append returns a record too, so null means just one thing here: the range was
        // empty and nothing was stored.
        QCOMPARE(record != nullptr, appends[i] != 0 || appends[i + 1] != 0);
    }
    // Twelve bytes before the records are 24 hex digits, and a 6-byte record is 12 digits. The
    // count must follow the records stored, not the appends made.
    QCOMPARE(PacketHex(buf->packet).mid(24), records);
    QCOMPARE(int(dgcp_array_msg_count(buf->packet)), records.size() / 12);
}

// Two 20-byte entries end at 52, or 0034, the format offset that both share. Channel 1 also has
// two connection status bytes at 77; a padding byte then moves its extension to 80, a multiple of
// four. Channel 2 has neither, so these offsets are 0, its levels read as 0 and its connection
// states as 255.
void TestDanteRoutingChannels::rxChannelsWorked()
{
    const std::vector<uint8_t> packet = RxChannelsPacket();
    QCOMPARE(ToHex(packet), QByteArray("271d005d000730000001"
                                       "0202"
                                       "0001" "0108" "0034" "003c" "0042" "0048" "03" "01" "0009" "004d" "0050"
                                       "0002" "0000" "0034" "0000" "0000" "0058" "00" "00" "0000" "0000" "0000"
                                       "0000bb8000000018"
                                       "4f7574203100" "616d702d3100" "496e203100"
                                       "0100" "00"
                                       "04000010" "00030000"
                                       "496e203200"));
    QCOMPARE(QString::fromStdString(DumpRxChannels(packet.data())),
             QStringLiteral(" 0 id 1 flags 0x108 format rate 48000 enc 24 name 'In 1' sub 'Out 1'@'amp-1' status 9\n"
                            "  connections 0x3 0x1 intf0 1 intf1 0 intf2 255 level 1:16 physical 1:3\n"
                            " 1 id 2 flags 0 format rate 48000 enc 24 name 'In 2' sub '<none>'@'<none>' status 0\n"
                            "  connections 0 0 intf0 255 intf1 255 intf2 255 level 0:0 physical 0:0\n")
                 .prepend(QStringLiteral("rx channels 2\n")));
}

void TestDanteRoutingChannels::rxConnectionStatus()
{
    PacketBuf buf = NewRequest(ARCP_OP_RX_CHANNEL_QUERY);
    dgcp_array_msg_buffer_init(buf.get(), 2, ARCP_RX_CHANNEL_ENTRY_SIZE);
    uint8_t *entry = arcp_204_rx_channels_alloc(buf.get(), 7);
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(entry), 20).toHex(), QByteArray("0007") + QByteArray(36, '0'));
    // The first mask says which interfaces have a status at all; 0x02 is interface 1. Interfaces 0
    // and 9 are refused below and the packet stays at 52 bytes. 255 stands for no status, both
    // before the array exists and for interface 0 afterwards.
    arcp_204_rx_channel_set_connections(entry, 0x02, 0x02);
    QCOMPARE(int(arcp_204_rx_channel_connection_status_for_intf(entry, buf->packet, 1)), 255);
    QCOMPARE(arcp_204_rx_channel_set_connection_status_for_intf(entry, buf.get(), 4, 0), 0);
    QCOMPARE(arcp_204_rx_channel_set_connection_status_for_intf(entry, buf.get(), 4, 9), 0);
    QCOMPARE(int(dgcp_size(buf->packet)), 52);
    QCOMPARE(arcp_204_rx_channel_set_connection_status_for_intf(entry, buf.get(), 6, 1), 1);
    QCOMPARE(int(dgcp_size(buf->packet)), 54); // one byte per interface up to bit 1
    QCOMPARE(int(arcp_204_rx_channel_connection_status_for_intf(entry, buf->packet, 0)), 255);
    QCOMPARE(int(arcp_204_rx_channel_connection_status_for_intf(entry, buf->packet, 1)), 6);

    uint8_t *wide = arcp_204_rx_channels_alloc(buf.get(), 8);
    // Mask 0x05 names interfaces 0 and 2, so the array has three bytes, 54 to 56, up to the
    // highest bit. The first status set allocates it and the second fills its byte in place. The
    // byte of interface 1, which is not in the mask, is 0.
    arcp_204_rx_channel_set_connections(wide, 0x05, 0x00);
    QCOMPARE(arcp_204_rx_channel_set_connection_status_for_intf(wide, buf.get(), 3, 2), 1);
    QCOMPARE(arcp_204_rx_channel_set_connection_status_for_intf(wide, buf.get(), 1, 0), 1);
    QCOMPARE(int(dgcp_size(buf->packet)), 57);
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(buf->packet + 54), 3).toHex(), QByteArray("010003"));
    // An array the packet no longer holds whole is absent.
    dgcp_set_msg_size(buf.get(), 56);
    LogCapture capture;
    QVERIFY(!arcp_204_rx_channel_connection_status(wide, buf->packet));
    QCOMPARE(int(arcp_204_rx_channel_connection_status_for_intf(wide, buf->packet, 2)), 255);
}

// The first setter fixes the size of the extension. Setting the level first makes a 4-byte one
// with no room for a physical id, and it cannot grow later, so that call returns 0. Setting the
// physical id first makes an 8-byte one that has room for both. Code that needs both values must
// set the physical id first.
void TestDanteRoutingChannels::rxExtensionOrder()
{
    PacketBuf buf = NewRequest(ARCP_OP_RX_CHANNEL_QUERY);
    dgcp_array_msg_buffer_init(buf.get(), 2, ARCP_RX_CHANNEL_ENTRY_SIZE);
    uint8_t *level_first = arcp_204_rx_channels_alloc(buf.get(), 1);
    QCOMPARE(arcp_rx_channel_set_dbu(level_first, buf.get(), 0x0010), 1);
    QCOMPARE(arcp_rx_channel_set_physical_id(level_first, buf.get(), 3), 0);
    uint8_t *id_first = arcp_204_rx_channels_alloc(buf.get(), 2);
    QCOMPARE(arcp_rx_channel_set_physical_id(id_first, buf.get(), 3), 1);
    QCOMPARE(arcp_rx_channel_set_dbu(id_first, buf.get(), 0x0010), 1);
    QCOMPARE(PacketHex(buf->packet).mid(2 * 52), QByteArray("02000010" "0400001000030000"));

    uint16_t value = 0;
    QCOMPARE(arcp_rx_channel_get_dbu(level_first, buf->packet, &value), 1);
    QCOMPARE(int(value), 0x10);
    // The short extension has no physical id, so the getter returns 0. Callers must check that
    // result before using the value, which here still holds the level from the call before.
    QCOMPARE(arcp_rx_channel_get_physical_id(level_first, buf->packet, &value), 0);
    QCOMPARE(arcp_rx_channel_get_physical_id(id_first, buf->packet, &value), 1);
    QCOMPARE(int(value), 3);
}

// Entries keep the order of the requests, channels 1, 3 and 2, and are not sorted by id. Channel 3
// has no names, so both its offsets are 0. The device name at 36 is written once and serves
// entries 1 and 3 of the table.
void TestDanteRoutingChannels::subscriptionsWorked()
{
    const std::vector<uint8_t> packet = SubscriptionPacket();
    // "AMP-1" shares the stored "amp-1".
    QCOMPARE(ToHex(packet), QByteArray("271d003000073010" "0000"
                                       "0303"
                                       "0001" "001e" "0024"
                                       "0003" "0000" "0000"
                                       "0002" "002a" "0024"
                                       "4f7574203100" "616d702d3100" "4f7574203200"));
    QCOMPARE(QString::fromStdString(DumpSubscriptions(packet.data())),
             QStringLiteral("subscriptions 3\n"
                            " 0 channel 1 'Out 1'@'amp-1'\n"
                            " 1 channel 3 '<none>'@'<none>'\n"
                            " 2 channel 2 'Out 2'@'amp-1'\n"));
}

// A subscription needs both names or neither. The first two calls give one of them and are refused
// without using up an entry or any text room: the size stays at 12 + 3 * 6 = 30, and three entries
// can still be added.
void TestDanteRoutingChannels::subscriptionRules()
{
    PacketBuf buf = NewRequest(ARCP_OP_RX_SUBSCRIBE);
    dgcp_array_msg_buffer_init(buf.get(), 3, ARCP_RX_SUB_REQ_ENTRY_SIZE);
    QVERIFY(!arcp_204_rx_sub_req_alloc_str(buf.get(), 1, "Out 1", ""));
    QVERIFY(!arcp_204_rx_sub_req_alloc_str(buf.get(), 1, nullptr, "amp-1"));
    QCOMPARE(int(dgcp_size(buf->packet)), 30);
    const uint8_t *first = arcp_204_rx_sub_req_alloc_str(buf.get(), 1, "Out 1", "dev");
    // A name that equals an earlier entry's channel name is shared too.
    const uint8_t *second = arcp_204_rx_sub_req_alloc_str(buf.get(), 2, "dev", "OUT 1");
    // The texts lie at 30 and 36. The second request has them the other way round, so its two
    // offsets are those of the first, swapped, and the packet ends at 40 without new text.
    QCOMPARE(dgcp_raw16(second + 2), dgcp_raw16(first + 4));
    QCOMPARE(dgcp_raw16(second + 4), dgcp_raw16(first + 2));
    QCOMPARE(int(dgcp_size(buf->packet)), 40);
    QCOMPARE(arcp_204_rx_sub_req_find_name(buf.get(), "other", 0), uint16_t(0));
    QCOMPARE(arcp_204_rx_sub_req_find_name(buf.get(), "Dev", 0), Wire(36));
    QVERIFY(arcp_204_rx_sub_req_alloc_str(buf.get(), 3, nullptr, nullptr));
    // All three entries are taken, so the call fails before storing its names, and the size stays
    // at 40.
    QVERIFY(!arcp_204_rx_sub_req_alloc_str(buf.get(), 4, "x", "y"));
    QCOMPARE(int(dgcp_size(buf->packet)), 40);
    QCOMPARE(int(arcp_204_rx_subscription_id(arcp_204_rx_sub_req_at_index(buf->packet, 2))), 3);
}

// Channel 0 is refused with or without a label. A null label is allowed and stored as offset 0.
// With two 4-byte entries the text starts at 20, the 0014 in the first entry. Twenty hex digits
// are skipped below, so the comparison starts right behind the 10-byte header.
void TestDanteRoutingChannels::receiveRenames()
{
    PacketBuf buf = NewRequest(ARCP_OP_RX_CHANNEL_RENAME);
    dgcp_array_msg_buffer_init(buf.get(), 2, ARCP_RX_RELABEL_ENTRY_SIZE);
    QVERIFY(!arcp_204_rx_relabel_alloc(buf.get(), 0, 0));
    QVERIFY(!arcp_204_rx_relabel_alloc_with_label(buf.get(), 0, "x"));
    QVERIFY(arcp_204_rx_relabel_alloc_with_label(buf.get(), 4, "In 4"));
    QVERIFY(arcp_204_rx_relabel_alloc_with_label(buf.get(), 5, nullptr));
    QVERIFY(!arcp_204_rx_relabel_alloc_with_label(buf.get(), 6, "In 6"));
    QCOMPARE(PacketHex(buf->packet).mid(20), QByteArray("0202" "00040014" "00050000" "496e203400"));
}

QTEST_APPLESS_MAIN(TestDanteRoutingChannels)
#include "tst_dante_routing_channels.moc"
