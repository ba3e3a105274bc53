// ARCP receive templates and AES67 flow information.

#include "RoutingDump.h"
#include "RoutingTestSupport.h"
#include "RoutingWorkedPackets.h"

#include "dante/src/routing/rx_template.h"

#include <QtTest>

#include <arpa/inet.h>

namespace {

// Gives a value in network byte order, the form in which offsets sit in the packet. dgcp_raw16
// returns such a field unswapped and arcp_aes67_flow_info_read takes its offset that way, so both
// are matched against or given Wire(16), not 16. Anything above 16 bits is cut off by the cast.
uint16_t Wire(unsigned host)
{
    return dgcp_htons(static_cast<uint16_t>(host));
}

// Lets unique_ptr release a flow through the library's own delete call. QCOMPARE and QVERIFY
// return from the test at the first failure, so a hand-written delete at the end of a test would
// be skipped.
struct FlowFree
{
    void operator()(drm_rxflow_t *flow) const { drm_rxflow_memory_delete(flow); }
};
using Flow = std::unique_ptr<drm_rxflow_t, FlowFree>;

// The tests fill interfaces[0] and interfaces[1] of such a flow and pass a room of {2, 2} when
// reading into one, so these counts and the rooms have to change together.
Flow NewFlow()
{
    return Flow(drm_rxflow_memory_new(2, 2, 16));
}

// Flow 2 comes before flow 1 because the list is walked from its head and each new template is put
// in front. Flow 1's channels are reached through its own link, while the set for channel 3 hangs
// on a separate list and is printed after the flows. A string whose offset is 0 shows as ''.
const QString kWorkedDump = QStringLiteral(
    "flow 2 result 0 config 0 manual 0xa9 name '' txflow '' txdevice 'amp-2'\n"
    "  slots 1 rate 0 enc 0 latency 0 aux 0 word 5 status 1\n"
    "flow 1 result 0 config 0x1 manual 0x61 name 'tmpl-1' txflow 'flow-1' txdevice 'amp-1'\n"
    "  slots 2 rate 48000 enc 24 latency 1000000 aux 0 word 5 status 1\n"
    "  intf 0 status 1 addr 192.168.1.20:5004\n"
    "  chan 1 flow 1 status 9 'Out 1'\n"
    "  chan 2 flow 1 status 9 'Out 2'\n"
    "chans flow 2 result 0 count 1\n"
    "  chan 3 status 8 'Out 3'\n");

} // namespace

// Each test builds its own packet, so they can run in any order. Several of them patch the worked
// packet at fixed byte positions, which hold only while TemplatesPacket() yields exactly the bytes
// spelled out in workedTemplates(); a change to that layout means working out those positions
// again.
class TestDanteRoutingTemplates : public QObject
{
    Q_OBJECT

private slots:
    void workedTemplates();
    void unattachedSetsWalk();
    void labelTableFullRollsBack();
    void overlongNamesReadEmpty();
    void nonIpv4Interfaces();
    void readRefusals();
    void listsAlwaysEnd();
    void aes67Write_data();
    void aes67Write();
    void aes67Read();
};

void TestDanteRoutingTemplates::workedTemplates()
{
    // The size word 0x00d0 is 208. Offset 12 holds the head of the template list (0x0088 = 136)
    // and offset 14 the head of the list of sets without a flow (0x00ba = 186). Links count from
    // the start of the packet: flow 2 at 136 holds 0x0014 = 20 in its next field, which leads to
    // flow 1, whose own next field is 0 and ends the list.
    const std::vector<uint8_t> packet = TemplatesPacket();
    QCOMPARE(ToHex(packet),
             QByteArray("271d00d0000732400001"
                        "0800" "0088" "00ba" "0000"
                        "0000"
                        // flow 1 at 20
                        "2c00" "0001" "0000" "0064" "00000001" "00000061" "0040" "0047" "004e" "0002"
                        "0000bb8000000018" "000f4240" "0000" "0005" "00" "01" "0054"
                        "746d706c2d3100" "666c6f772d3100" "616d702d3100"
                        "0001" "0100005c" "0000"
                        "0802138cc0a80114"
                        // its channel set at 100
                        "0001" "0000" "0002" "0000" "0001" "00" "09" "0000" "007c" "0002" "00" "09" "0000" "0082"
                        "4f7574203100" "4f7574203200"
                        // flow 2 at 136, in front of flow 1
                        "2c00" "0002" "0014" "0000" "00000000" "000000a9" "0000" "0000" "00b4" "0001"
                        "0000000000000000" "00000000" "0000" "0005" "00" "01" "0000"
                        "616d702d3200"
                        // the set of no flow at 186
                        "0002" "0000" "0001" "0000" "0003" "00" "08" "0000" "00ca"
                        "4f7574203300"));
    QCOMPARE(QString::fromStdString(DumpTemplates(packet.data())), kWorkedDump);
}

// A set allocated with a null template goes on the packet's own list, even though it names a flow
// id. Each new set becomes the head, so the walk returns the second before the first, and the
// template list stays empty.
void TestDanteRoutingTemplates::unattachedSetsWalk()
{
    PacketBuf buf = NewRequest(ARCP_OP_RX_TEMPLATE_SET);
    arcp_rx_templates_init(buf.get());
    arcp_rx_template_chans chans = {};
    chans.count = 1;
    chans.flow_id = 4;
    chans.chans[0] = arcp_rx_template_chan{1, 0, 0, "A"};
    uint8_t *first = nullptr;
    QCOMPARE(arcp_rx_template_alloc_chans(buf.get(), &chans, nullptr, &first, nullptr), AUD_SUCCESS);
    chans.flow_id = 5;
    uint8_t *second = nullptr;
    QCOMPARE(arcp_rx_template_alloc_chans(buf.get(), &chans, nullptr, &second, nullptr), AUD_SUCCESS);
    QCOMPARE(arcp_rx_template_next_chans(buf->packet, nullptr), second);
    QCOMPARE(arcp_rx_template_next_chans(buf->packet, second), first);
    QVERIFY(!arcp_rx_template_next_chans(buf->packet, first));
    QVERIFY(!arcp_rx_template_next_flow(buf->packet, nullptr));
}

// An allocation that fails part way has to leave the packet as it was: the size back at 18, where
// arcp_rx_templates_init left it, no labels kept, and the list head still 0. Otherwise a later
// walk would reach a half-written template.
void TestDanteRoutingTemplates::labelTableFullRollsBack()
{
    PacketBuf buf = NewRequest(ARCP_OP_RX_TEMPLATE_SET);
    arcp_rx_templates_init(buf.get());
    arcp_label_table labels;
    // Two labels are one too few for the three different names below, so the failure comes after
    // some of the strings are already stored.
    arcp_label_table_init(&labels, 2);
    Flow flow = NewFlow();
    strcpy(flow->name, "name");
    strcpy(flow->tx_flow, "flow");
    strcpy(flow->tx_device, "device");
    QCOMPARE(arcp_rx_template_alloc_flow_with_chans(buf.get(), flow.get(), nullptr, nullptr, nullptr, &labels),
             AUD_ERR_NOMEMORY);
    QCOMPARE(int(dgcp_size(buf->packet)), 18);
    QCOMPARE(labels.count, 0u);
    QVERIFY(!arcp_rx_template_next_flow(buf->packet, nullptr));

    // A channel set that does not fit takes its template with it.
    PacketBuf small = NewRequest(ARCP_OP_RX_TEMPLATE_SET, 100);
    arcp_rx_templates_init(small.get());
    arcp_label_table_init(&labels, 0);
    // Static storage starts out zeroed, so the three entries counted below hold zeros rather than
    // stack contents.
    static arcp_rx_template_chans chans;
    chans.count = 3;
    QCOMPARE(arcp_rx_template_alloc_flow_with_chans(small.get(), flow.get(), &chans, nullptr, nullptr, &labels),
             AUD_ERR_NOMEMORY);
    QCOMPARE(int(dgcp_size(small->packet)), 18);
    QCOMPARE(labels.count, 0u);
    // Offset 12 is the head of the template list. Zero there shows that the template was unlinked
    // as well as cut off the end.
    QCOMPARE(dgcp_raw16(small->packet + 12), uint16_t(0));
}

// A name that is too long is neither shortened nor treated as an error: the read succeeds and
// gives an empty string. The limit is 31 characters plus the terminator, so 32 reads as empty and
// 31 comes back whole.
void TestDanteRoutingTemplates::overlongNamesReadEmpty()
{
    PacketBuf buf = NewRequest(ARCP_OP_RX_TEMPLATE_QUERY);
    arcp_rx_templates_init(buf.get());
    Flow flow = NewFlow();
    strcpy(flow->tx_device, "amp-1");
    uint8_t *flow_template = nullptr;
    QCOMPARE(arcp_rx_template_alloc_flow_with_chans(buf.get(), flow.get(), nullptr, &flow_template, nullptr, nullptr),
             AUD_SUCCESS);
    const QByteArray name32(32, 'd');
    // Offset 20 of a template holds the offset of the transmitter device name. Pointing it at a
    // newly stored string puts a name into the packet that the flow struct did not supply.
    dgcp_set_raw16(flow_template + 20, dgcp_store_string(buf.get(), name32.constData()));
    Flow read = NewFlow();
    // The old text shows that the reader clears the name rather than leaving the destination
    // untouched.
    strcpy(read->tx_device, "stale");
    const arcp_rx_template_room room = {2, 2};
    QCOMPARE(arcp_rx_template_read_flow(buf->packet, flow_template, read.get(), &room, nullptr), AUD_SUCCESS);
    QCOMPARE(QByteArray(read->tx_device), QByteArray());

    const QByteArray name31(31, 'd');
    dgcp_set_raw16(flow_template + 20, dgcp_store_string(buf.get(), name31.constData()));
    QCOMPARE(arcp_rx_template_read_flow(buf->packet, flow_template, read.get(), &room, nullptr), AUD_SUCCESS);
    QCOMPARE(QByteArray(read->tx_device), name31);
}

// Only an IPv4 address that is not zero gets a record in the packet. Other interfaces keep their
// entry and status with a record offset of 0, so the interface count and positions survive the
// round trip.
void TestDanteRoutingTemplates::nonIpv4Interfaces()
{
    PacketBuf buf = NewRequest(ARCP_OP_RX_TEMPLATE_QUERY);
    arcp_rx_templates_init(buf.get());
    Flow flow = NewFlow();
    flow->num_interfaces = 2;
    aud_sockaddr_init_inet(&flow->interfaces[0]->address, 0, 5004); // zero address
    flow->interfaces[0]->status = 3;
    aud_sockaddr_init_unix(&flow->interfaces[1]->address, "/tmp/arcp");
    uint8_t *flow_template = nullptr;
    arcp_rx_template_alloc_flow_with_chans(buf.get(), flow.get(), nullptr, &flow_template, nullptr, nullptr);
    // Offset 42 of a template holds the offset of its address list: a 16-bit count, then 4 bytes
    // per interface made up of a status byte, a zero byte and the offset of the address record.
    // Here that gives count 2, status 3 without a record, then status 0 without a record.
    const unsigned list = dgcp_ntohs(dgcp_raw16(flow_template + 42));
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(buf->packet + list), 10).toHex(), QByteArray("0002" "03000000" "00000000"));

    // An IPv6 record on the wire gives no address.
    arcp_sockaddr six;
    arcp_sockaddr_init_unspec(&six, ARCP_SOCKADDR_FAMILY_INET6);
    six.addr[15] = 1;
    // list + 4 is the record offset of the first entry, past the 2-byte count and the entry's
    // status and zero byte. The record takes 20 bytes, 4 in front of a 16-byte address, where an
    // IPv4 record takes 8.
    dgcp_set_raw16(buf->packet + list + 4, dgcp_offset_allocate_data(buf.get(), 20, DGCP_OFFSET_ALIGN_32, &six));
    Flow read = NewFlow();
    // Starting from a real address proves that the reader resets it to AUD_AF_UNSPEC instead of
    // skipping the entry.
    aud_sockaddr_init_inet(&read->interfaces[0]->address, inet_addr("10.0.0.1"), 1);
    const arcp_rx_template_room room = {2, 2};
    QCOMPARE(arcp_rx_template_read_flow(buf->packet, flow_template, read.get(), &room, nullptr), AUD_SUCCESS);
    QCOMPARE(int(read->num_interfaces), 2);
    QCOMPARE(int(read->interfaces[0]->address.sa.family), int(AUD_AF_UNSPEC));
    QCOMPARE(int(read->interfaces[0]->status), 3);
    QCOMPARE(int(read->interfaces[1]->address.sa.family), int(AUD_AF_UNSPEC));

    // The room limits the interfaces read.
    const arcp_rx_template_room one = {2, 1};
    QCOMPARE(arcp_rx_template_read_flow(buf->packet, flow_template, read.get(), &one, nullptr), AUD_SUCCESS);
    QCOMPARE(int(read->num_interfaces), 1);
}

// Damages one 16-bit field of the worked packet at a time and expects the whole read to fail with
// AUD_ERR_INVALIDDATA. The packet is 208 bytes long, so the offset 0x00F0 = 240 lies outside it,
// and 0x005E = 94 lies inside but is not a multiple of 4. A channel count of 0x0010 = 16 needs 8 +
// 16 * 8 = 136 bytes from 100, which ends at 236.
void TestDanteRoutingTemplates::readRefusals()
{
    const std::vector<uint8_t> worked = TemplatesPacket();
    const arcp_rx_template_room room = {2, 2};
    Flow read = NewFlow();
    static arcp_rx_template_chans chans;
    LogCapture capture;

    // Flow 1 (at 20): its address record, its address list, its channel set.
    struct Damage
    {
        const char *what;
        unsigned at;
        uint16_t value;
    };
    const Damage damages[] = {
        {"address record outside the packet", 88, 0x00F0},
        {"address record not 4-byte aligned", 88, 0x005E},
        {"address list outside the packet", 62, 0x00F0},
        {"address list claims more entries than it holds", 84, 0x0003},
        {"channel set outside the packet", 26, 0x00F0},
        {"channel set claims more entries than the packet holds", 104, 0x0010},
    };
    for (const Damage &damage : damages) {
        std::vector<uint8_t> packet = worked;
        aud_put_u16_be(packet.data() + damage.at, damage.value);
        // Three address entries take 2 + 3 * 4 = 14 bytes and would end at 98, still inside the
        // full packet, where the bytes that follow would pass as entries. The size is cut so that
        // the claim runs past the end.
        if (damage.at == 84)
            dgcp_set_size(packet.data(), 88); // the list is now the packet's tail
        const uint8_t *flow_template = packet.data() + 20;
        // The count goes in as the room for entries and comes back as the number read, so it is
        // set again before each call.
        chans.count = ARCP_RX_TEMPLATE_MAX_CHANS;
        QVERIFY2(arcp_rx_template_read_flow(packet.data(), flow_template, read.get(), &room, &chans)
                     == AUD_ERR_INVALIDDATA,
                 damage.what);
    }

    // Room for one channel entry reads one.
    chans.count = 1;
    QCOMPARE(arcp_rx_template_read_flow(worked.data(), worked.data() + 20, read.get(), &room, &chans), AUD_SUCCESS);
    QCOMPARE(int(chans.count), 1);
    QCOMPARE(int(chans.flow_id), 1);
}

// New entries are always linked in front of older ones, so a sound link points to a lower offset.
// The walk ends at a link that does not, which means it finishes even when a packet's links form a
// loop.
void TestDanteRoutingTemplates::listsAlwaysEnd()
{
    LogCapture capture;
    std::vector<uint8_t> packet = TemplatesPacket();
    // Flow 2 (at 136) links back to itself: the walk stops after it.
    aud_put_u16_be(packet.data() + 140, 136);
    const uint8_t *first = arcp_rx_template_next_flow(packet.data(), nullptr);
    QCOMPARE(first, packet.data() + 136);
    QVERIFY(!arcp_rx_template_next_flow(packet.data(), first));
    // A link forward is refused too.
    aud_put_u16_be(packet.data() + 12, 20);
    aud_put_u16_be(packet.data() + 24, 136);
    QCOMPARE(arcp_rx_template_next_flow(packet.data(), nullptr), packet.data() + 20);
    QVERIFY(!arcp_rx_template_next_flow(packet.data(), packet.data() + 20));
    // The set of no flow links to itself.
    aud_put_u16_be(packet.data() + 188, 186);
    const uint8_t *set = arcp_rx_template_next_chans(packet.data(), nullptr);
    QCOMPARE(set, packet.data() + 186);
    QVERIFY(!arcp_rx_template_next_chans(packet.data(), set));
    // A head the packet does not hold names nothing.
    QVERIFY(!arcp_rx_template_next_flow(ExactCopy(packet, 17).get(), nullptr));
}

// The first byte of a block is its length in 16-bit words: 8 words are 16 bytes and end after the
// session id, 14 words are 28 bytes and also hold the session version and the media clock offset.
// A late field forces the long form, and fields without a flag are written as zeros. With flags
// 0x8 the address, id and version are therefore zero in front of a0b0c0d0.
void TestDanteRoutingTemplates::aes67Write_data()
{
    QTest::addColumn<int>("flags");
    QTest::addColumn<QByteArray>("block"); // empty: nothing written
    QTest::newRow("origin and session id: 8 words")
        << 0x3 << QByteArray("0800" "0003" "c0a8010a" "1122334455667788");
    QTest::newRow("media clock offset alone: 14 words")
        << 0x8 << QByteArray("0e00" "0008" "00000000" "0000000000000000" "0000000000000000" "a0b0c0d0");
    QTest::newRow("all four") << 0xF
                              << QByteArray("0e00" "000f" "c0a8010a" "1122334455667788" "0000000000000003"
                                            "a0b0c0d0");
    QTest::newRow("no flags") << 0 << QByteArray();
    QTest::newRow("only unknown flags") << 0x30 << QByteArray();
}

// Writes a block for each row and reads it back. The two bytes at 12 are the field that points to
// the block; the packet ends at 14, and the block is placed at 16.
void TestDanteRoutingTemplates::aes67Write()
{
    QFETCH(int, flags);
    QFETCH(QByteArray, block);
    PacketBuf buf = NewRequest(ARCP_OP_RX_FLOW_SET);
    dgcp_set_msg_size(buf.get(), 14);
    uint8_t *field = buf->packet + 12;
    // A leftover offset in the field shows that a write with nothing to store resets it to 0
    // instead of leaving it pointing somewhere.
    dgcp_set_raw16(field, Wire(0x1234));
    arcp_aes67_flow_info information;
    arcp_util_aes67_flow_info_init(&information);
    information.flags = static_cast<uint16_t>(flags);
    // inet_addr already returns network byte order, unlike the other values here, which are given
    // in host order.
    information.origin_addr = inet_addr("192.168.1.10");
    information.sdp_session_id = 0x1122334455667788ull;
    information.sdp_session_version = 3;
    information.media_clock_offset = 0xA0B0C0D0u;
    uint8_t *written = arcp_aes67_flow_info_write(buf.get(), field, &information);
    if (block.isEmpty()) {
        QVERIFY(!written);
        QCOMPARE(dgcp_raw16(field), uint16_t(0));
        QCOMPARE(int(dgcp_size(buf->packet)), 14);
        return;
    }
    QCOMPARE(written, buf->packet + 16);
    QCOMPARE(dgcp_raw16(field), Wire(16));
    // Two hex digits per byte, so 32 digits skip the 16 bytes in front of the block.
    QCOMPARE(PacketHex(buf->packet).mid(32), block);
    arcp_aes67_flow_info read;
    QCOMPARE(arcp_aes67_flow_info_read(buf->packet, dgcp_raw16(field), &read), 1);
    QCOMPARE(int(read.flags), flags);
    // Every member was filled in above whatever the flags, so a zero here shows that a field
    // without its flag does not come through.
    QCOMPARE(read.sdp_session_id, flags & 2 ? information.sdp_session_id : 0);
    QCOMPARE(read.media_clock_offset, flags & 8 ? information.media_clock_offset : 0);
    // A second write into a long enough block reuses it.
    QCOMPARE(arcp_aes67_flow_info_write(buf.get(), field, &information), written);
    QCOMPARE(arcp_aes67_flow_info_write(buf.get(), nullptr, &information), nullptr);
}

// The reader reports 1 when it finds a usable block and 0 otherwise, and it trusts neither the
// flags nor the length byte. The field is at 10 and the packet ends at 12, so the block runs from
// 12 to 28.
void TestDanteRoutingTemplates::aes67Read()
{
    PacketBuf buf = NewRequest(ARCP_OP_RX_FLOW_QUERY);
    dgcp_set_msg_size(buf.get(), 12);
    arcp_aes67_flow_info information;
    arcp_util_aes67_flow_info_init(&information);
    information.flags = 0x3;
    information.sdp_session_id = 7;
    uint8_t *block = arcp_aes67_flow_info_write(buf.get(), buf->packet + 10, &information);
    QVERIFY(block);
    // The 8-word block's flags claim the media clock offset, which it cannot hold.
    aud_put_u16_be(block + 2, 0xB);
    arcp_aes67_flow_info read;
    QCOMPARE(arcp_aes67_flow_info_read(buf->packet, dgcp_raw16(buf->packet + 10), &read), 1);
    QCOMPARE(int(read.flags), 0x3);
    QCOMPARE(read.media_clock_offset, 0u);
    QCOMPARE(read.sdp_session_id, 7ull);
    // The output may be null, which makes the call a plain check that a block is present.
    QCOMPARE(arcp_aes67_flow_info_read(buf->packet, dgcp_raw16(buf->packet + 10), nullptr), 1);
    QCOMPARE(arcp_aes67_flow_info_read(buf->packet, 0, &read), 0);
    QCOMPARE(arcp_aes67_flow_info_read(nullptr, Wire(12), &read), 0);
    // One word is 2 bytes, which does not even reach the flags.
    block[0] = 1;
    QCOMPARE(arcp_aes67_flow_info_read(buf->packet, Wire(12), &read), 0);
    // Nine words are 18 bytes and would end at 30, 2 bytes past the packet.
    block[0] = 9; // claims more than the packet holds
    LogCapture capture;
    QCOMPARE(arcp_aes67_flow_info_read(buf->packet, Wire(12), &read), 0);
}

QTEST_APPLESS_MAIN(TestDanteRoutingTemplates)
#include "tst_dante_routing_templates.moc"
