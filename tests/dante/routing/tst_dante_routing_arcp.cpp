// What all ARCP messages share: labels, ranges and their merging, query-range bodies,
// channel format blocks, ARCP socket addresses and the label table.

#include "RoutingTestSupport.h"

#include "dante/src/routing/arcp.h"

#include <QtTest>

#include <arpa/inet.h>

namespace {

// The ARCP calls here take and return offsets and ports as raw 16-bit values in packet byte order,
// so expected numbers are converted before comparing. On a little-endian host a bare 16 would not
// match a returned offset of 16.
uint16_t Wire(unsigned host)
{
    return dgcp_htons(static_cast<uint16_t>(host));
}

// The result of the init call is dropped, so the text must be a complete dotted quad. On text it
// refuses, the call leaves the record untouched, which here would mean uninitialised stack bytes.
// The port is given in host order.
arcp_sockaddr Inet(const char *text, uint16_t port)
{
    arcp_sockaddr address;
    arcp_sockaddr_init_inet_str(&address, text, port);
    return address;
}

// Fills an IPv6 record by hand: the init call sets length 20, family 6 and a zero address, then
// the bytes go in as given and the port is stored big-endian. Callers pass exactly 16 bytes; fewer
// would leave the tail zero, more would run past the address.
arcp_sockaddr Inet6(std::initializer_list<uint8_t> bytes, uint16_t port)
{
    arcp_sockaddr address;
    arcp_sockaddr_init_unspec(&address, ARCP_SOCKADDR_FAMILY_INET6);
    std::copy(bytes.begin(), bytes.end(), address.addr);
    aud_put_u16_be(address.port, port);
    return address;
}

} // namespace

// The slots share no state: each builds its own packets and addresses, so they can run alone or in
// any order. A slot ending in _data fills a table, and Qt Test runs the slot of the same name once
// per row. QFETCH finds a column by its name and type, so both must match the addColumn call. Many
// checks compare raw bytes as hex, which pins field order, padding and sizes along with the
// values.
class TestDanteRoutingArcp : public QObject
{
    Q_OBJECT

private slots:
    void headInit();
    void labels_data();
    void labels();
    void normaliseRange_data();
    void normaliseRange();
    void mergeRange_data();
    void mergeRange();
    void queryRangeIds();
    void queryRangeRefusals();
    void queryRangeValidate_data();
    void queryRangeValidate();
    void channelFormats();
    void channelFormatResolve_data();
    void channelFormatResolve();
    void sockaddrForms();
    void sockaddrCompare();
    void sockaddrText_data();
    void sockaddrText();
    void sockaddrResolve();
    void labelTable();
};

// The expected hex reads as five big-endian words: version, size, the number passed before the
// opcode (0, then 9), the opcode and a closing zero. The size is 000a, the ten header bytes
// themselves, so a fresh header already describes a complete packet without a body.
void TestDanteRoutingArcp::headInit()
{
    uint8_t packet[DGCP_HEADER_SIZE];
    arcp_msg_head_init(packet, 0, 0x3200);
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(packet), sizeof packet).toHex(), QByteArray("271d000a000032000000"));
    arcp_msg_head_init_vers(packet, 0x2600, 9, 0x1000);
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(packet), sizeof packet).toHex(), QByteArray("2600000a000910000000"));
    QCOMPARE(k_arcp_version_curr, uint16_t(0x271D));
    QCOMPARE(k_arcp_default_port, uint16_t(4440));
    QCOMPARE(QByteArray(k_arcp_service_type), QByteArray("_netaudio-arc._udp"));
    QCOMPARE(QByteArray(k_arcp_default_socket_path), QByteArray("/tmp/arcp"));
}

// The rows sit on both sides of each length limit: 32 characters pass and 33 do not, one passes
// and none does not. The full stop, the equals sign and the at sign make a label invalid, while
// blanks and dashes inside it are fine.
void TestDanteRoutingArcp::labels_data()
{
    QTest::addColumn<QByteArray>("label");
    QTest::addColumn<bool>("valid");
    QTest::newRow("32 characters") << QByteArray(32, 'a') << true;
    QTest::newRow("33 characters") << QByteArray(33, 'a') << false;
    QTest::newRow("one character") << QByteArray("x") << true;
    QTest::newRow("empty") << QByteArray("") << false;
    QTest::newRow("full stop") << QByteArray("a.b") << false;
    QTest::newRow("equals sign") << QByteArray("a=b") << false;
    QTest::newRow("at sign") << QByteArray("out@amp") << false;
    QTest::newRow("blanks and dashes") << QByteArray("Out 1 - L") << true;
}

void TestDanteRoutingArcp::labels()
{
    QFETCH(QByteArray, label);
    QFETCH(bool, valid);
    // Compared with exactly 1, so a validator that returned some other non-zero number for a good
    // label would fail the valid rows.
    QCOMPARE(arcp_is_valid_label(label.constData()) == 1, valid);
    QCOMPARE(arcp_is_valid_label(nullptr), 0);
}

// Zero has a meaning of its own in a range. Start 0 with a non-zero end names the single id in
// end, end 0 with a non-zero start runs to the maximum, and two zeros are the empty range. The
// count is last - first + 1 after cutting: 3 to 20 with maximum 8 becomes 3 to 8, which is 6 ids.
void TestDanteRoutingArcp::normaliseRange_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("end");
    QTest::addColumn<int>("maxId");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    QTest::addColumn<int>("count");
    QTest::newRow("empty") << 0 << 0 << 8 << 0 << 0 << 0;
    QTest::newRow("open end is cut at the maximum") << 5 << 0 << 8 << 5 << 8 << 4;
    // A single id above the maximum is dropped, not cut down to 8, because cutting would select an
    // id that nobody asked for. A start above the maximum is treated the same way.
    QTest::newRow("single id past the maximum") << 0 << 9 << 8 << 0 << 0 << 0;
    QTest::newRow("single id") << 0 << 3 << 8 << 3 << 3 << 1;
    QTest::newRow("end below start") << 6 << 4 << 8 << 0 << 0 << 0;
    QTest::newRow("end past the maximum") << 3 << 20 << 8 << 3 << 8 << 6;
    QTest::newRow("start past the maximum") << 9 << 12 << 8 << 0 << 0 << 0;
    QTest::newRow("whole range") << 1 << 8 << 8 << 1 << 8 << 8;
}

void TestDanteRoutingArcp::normaliseRange()
{
    QFETCH(int, start);
    QFETCH(int, end);
    QFETCH(int, maxId);
    QFETCH(int, first);
    QFETCH(int, last);
    QFETCH(int, count);
    arcp_range range;
    arcp_range_set(&range, static_cast<uint16_t>(start), static_cast<uint16_t>(end));
    // Filled with 0xFFFF so that a call which returns a count of 0 without writing its output is
    // noticed: the empty rows expect both ends to be 0.
    arcp_util_range out = {0xFFFF, 0xFFFF};
    QCOMPARE(int(arcp_util_normalise_range(&range, &out, static_cast<uint16_t>(maxId))), count);
    QCOMPARE(int(out.start), first);
    QCOMPARE(int(out.end), last);
    // A null range counts as empty and still resets the output, which holds the row's result until
    // this call.
    QCOMPARE(arcp_util_normalise_range(nullptr, &out, 8), 0u);
    QCOMPARE(int(out.start), 0);
}

// Two ranges merge when they overlap or touch, so 1 to 5 takes in 6 to 9 but not 7 to 9, which
// would leave 6 uncovered. On 0 the old range stays as it was and the caller has to store the new
// one separately. An end of 0 in the result means the merged range is open.
void TestDanteRoutingArcp::mergeRange_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("end");
    QTest::addColumn<int>("newStart");
    QTest::addColumn<int>("newEnd");
    QTest::addColumn<int>("merged");
    QTest::addColumn<int>("resultStart");
    QTest::addColumn<int>("resultEnd");
    QTest::newRow("gap at 6") << 1 << 5 << 7 << 9 << 0 << 1 << 5;
    QTest::newRow("touching above") << 1 << 5 << 6 << 9 << 1 << 1 << 9;
    QTest::newRow("open end swallows the rest") << 1 << 5 << 3 << 0 << 1 << 1 << 0;
    // Merging an empty range reports 1 although nothing changes, since there is nothing left over
    // for the caller to store.
    QTest::newRow("nothing to merge") << 1 << 5 << 0 << 0 << 1 << 1 << 5;
    QTest::newRow("invalid new range counts as empty") << 1 << 5 << 9 << 7 << 1 << 1 << 5;
    QTest::newRow("into an empty range") << 0 << 0 << 4 << 6 << 1 << 4 << 6;
    QTest::newRow("touching below") << 5 << 8 << 2 << 4 << 1 << 2 << 8;
    QTest::newRow("gap below") << 5 << 8 << 1 << 3 << 0 << 5 << 8;
    QTest::newRow("open new range below") << 5 << 8 << 2 << 0 << 1 << 2 << 0;
    QTest::newRow("inside an open range") << 5 << 0 << 9 << 12 << 1 << 5 << 0;
    QTest::newRow("single ids that touch") << 0 << 3 << 0 << 4 << 1 << 3 << 4;
    // A refused merge keeps even the notation: the single id 3 stays 0 and 3. In the row above,
    // the merge rewrites it as an ordinary range from 3 to 4.
    QTest::newRow("single ids apart") << 0 << 3 << 0 << 5 << 0 << 0 << 3;
    QTest::newRow("contained range") << 1 << 9 << 3 << 4 << 1 << 1 << 9;
}

void TestDanteRoutingArcp::mergeRange()
{
    QFETCH(int, start);
    QFETCH(int, end);
    QFETCH(int, newStart);
    QFETCH(int, newEnd);
    QFETCH(int, merged);
    QFETCH(int, resultStart);
    QFETCH(int, resultEnd);
    arcp_util_range host = {static_cast<uint16_t>(start), static_cast<uint16_t>(end)};
    QCOMPARE(arcp_util_range_merge(&host, static_cast<uint16_t>(newStart), static_cast<uint16_t>(newEnd)), merged);
    QCOMPARE(int(host.start), resultStart);
    QCOMPARE(int(host.end), resultEnd);

    // The same row runs again on the big-endian packet form, so the host-order and the
    // packet-order merge must agree on every case.
    arcp_range wire;
    arcp_range_set(&wire, static_cast<uint16_t>(start), static_cast<uint16_t>(end));
    QCOMPARE(arcp_range_merge(&wire, static_cast<uint16_t>(newStart), static_cast<uint16_t>(newEnd)), merged);
    QCOMPARE(int(arcp_range_start(&wire)), resultStart);
    QCOMPARE(int(arcp_range_end(&wire)), resultEnd);
}

// Adding an id first tries to extend the last range and otherwise appends a new one. Id 3 starts
// as a single id, 4 and 5 stretch it to 3 to 5, and 9 leaves a gap and becomes its own entry,
// stored as 0 and 9.
void TestDanteRoutingArcp::queryRangeIds()
{
    PacketBuf buf = NewRequest(0x2010);
    QCOMPARE(arcp_query_range_init(buf.get()), 1);
    for (uint16_t id : {3, 4, 5, 9})
        QCOMPARE(arcp_query_range_add_id(buf.get(), id), 1);
    // The count byte is at offset 11 and ranges of four bytes follow from offset 12, so two ranges
    // give 12 + 2 * 4 = 20 bytes, the 0014 in the size field.
    QCOMPARE(PacketHex(buf->packet), QByteArray("271d00140000201000000002" "00030005" "00000009"));
    QCOMPARE(arcp_query_range_validate(buf->packet), uint16_t(1));
    QCOMPARE(arcp_query_range_count(buf->packet), 2u);
    QCOMPARE(int(arcp_range_end(arcp_query_range_at_index(buf->packet, 1))), 9);
    // Indexes start at 0, so with two ranges index 2 is the first one past the end and yields
    // null.
    QVERIFY(!arcp_query_range_at_index(buf->packet, 2));

    PacketBuf run = NewRequest(0x2010);
    arcp_query_range_init(run.get());
    for (uint16_t id : {1, 2, 3})
        arcp_query_range_add_id(run.get(), id);
    QCOMPARE(arcp_query_range_count(run->packet), 1u);
    QCOMPARE(PacketHex(run->packet), QByteArray("271d0010000020100000" "0001" "00010003"));

    // An open range never grows by an id added after it.
    PacketBuf open = NewRequest(0x2010);
    arcp_query_range_init(open.get());
    arcp_query_range_add_range(open.get(), 4, 0);
    arcp_query_range_add_id(open.get(), 1);
    QCOMPARE(PacketHex(open->packet), QByteArray("271d00140000201000000002" "00040000" "00000001"));
}

void TestDanteRoutingArcp::queryRangeRefusals()
{
    // Room for 20 bytes is exactly the 12 bytes up to the ranges plus two ranges, which makes the
    // third add the first that cannot fit.
    PacketBuf buf = NewRequest(0x2000, 20);
    arcp_query_range_init(buf.get());
    QCOMPARE(arcp_query_range_add_range(buf.get(), 0, 0), 0);
    QCOMPARE(arcp_query_range_add_id(buf.get(), 0), 0);
    QCOMPARE(arcp_query_range_add_range(buf.get(), 1, 0), 1);
    // Id 7 already lies inside the open range from 1, yet it gets an entry of its own: adding a
    // range appends it as given, without the merging that adding an id does.
    QCOMPARE(arcp_query_range_add_range(buf.get(), 0, 7), 1);
    QCOMPARE(arcp_query_range_add_range(buf.get(), 0, 9), 0); // a 24-byte packet does not fit
    // A refused add leaves both size and count alone, so the packet can still be sent with the
    // ranges it holds.
    QCOMPARE(int(dgcp_size(buf->packet)), 20);
    QCOMPARE(arcp_query_range_count(buf->packet), 2u);

    // The count is one byte: a 256th range is refused.
    PacketBuf many = NewRequest(0x2000);
    arcp_query_range_init(many.get());
    // The ids are 1, 3, 5 and so on up to 509. With a gap between neighbours no two could ever be
    // joined, so 255 adds must give 255 entries.
    for (int i = 0; i < 255; ++i)
        QCOMPARE(arcp_query_range_add_range(many.get(), 0, static_cast<uint16_t>(2 * i + 1)), 1);
    QCOMPARE(arcp_query_range_add_range(many.get(), 0, 999), 0);
    QCOMPARE(arcp_query_range_count(many->packet), 255u);
    QCOMPARE(arcp_query_range_validate(many->packet), uint16_t(1));
}

// The size has to match the count exactly: 12 + 4 * count bytes. For count 2 that is 20, so 16
// bytes give 0x22 for too short and 24 give 0x23 for too long. A valid body gives 1, not 0.
void TestDanteRoutingArcp::queryRangeValidate_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("status");
    QTest::newRow("count 2 in 16 bytes") << 2 << 16 << 0x22;
    QTest::newRow("count 2 in 24 bytes") << 2 << 24 << 0x23;
    QTest::newRow("count 2 in 20 bytes") << 2 << 20 << 1;
    QTest::newRow("count 0 in 12 bytes") << 0 << 12 << 1;
    QTest::newRow("no room for the count") << 0 << 11 << 0x22;
}

void TestDanteRoutingArcp::queryRangeValidate()
{
    QFETCH(int, count);
    QFETCH(int, size);
    QFETCH(int, status);
    PacketBuf buf = NewRequest(0x3030);
    // The count is written straight into the packet, and the size set separately, because the
    // builder calls keep the two in step and could not produce the mismatched rows.
    buf->packet[11] = static_cast<uint8_t>(count);
    dgcp_set_msg_size(buf.get(), size);
    QCOMPARE(int(arcp_query_range_validate(buf->packet)), status);
}

void TestDanteRoutingArcp::channelFormats()
{
    uint8_t short_form[ARCP_CHANNEL_FORMAT_SHORT_SIZE];
    // The 0xEE fill exposes any byte that the init call leaves unset, since the whole block is
    // compared below.
    memset(short_form, 0xEE, sizeof short_form);
    arcp_channel_format_init(short_form);
    arcp_channel_format_set_rate(short_form, 48000);
    arcp_channel_format_set_encoding(short_form, 24);
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(short_form), 8).toHex(), QByteArray("0000bb8000000018"));
    QCOMPARE(arcp_channel_format_rate(short_form), 48000u);
    QCOMPARE(int(arcp_channel_format_encoding(short_form)), 24);
    // The short form ends after its one encoding, so the native encoding and the PCM map have no
    // bytes to come from and read as 0.
    QCOMPARE(int(arcp_channel_format_native_encoding(short_form)), 0);
    QCOMPARE(int(arcp_channel_format_pcm_map(short_form)), 0);

    PacketBuf buf = NewRequest(0x2000);
    // An odd size of 13 makes the padding visible: the block starts at 16, the offset returned,
    // and takes 20 bytes. That is 6 bytes for the rate and two counts, 3 * 2 for the encoding
    // slots and 8 for the extension.
    dgcp_set_msg_size(buf.get(), 13);
    uint8_t *block = nullptr;
    QCOMPARE(arcp_channel_format_avail_alloc(buf.get(), &block, 3), Wire(16));
    QCOMPARE(int(dgcp_size(buf->packet)), 16 + 20);
    arcp_channel_format_set_rate(block, 96000);
    QCOMPARE(arcp_channel_format_avail_add_encoding(block, 24), 1u);
    QCOMPARE(arcp_channel_format_avail_add_encoding(block, 32), 2u);
    QCOMPARE(arcp_channel_format_avail_add_encoding(block, 0x100), 3u);
    // Each add returns the new number of encodings in use. The block was allocated with three
    // slots and cannot grow, so the fourth add returns 0.
    QCOMPARE(arcp_channel_format_avail_add_encoding(block, 0x101), 0u);
    arcp_channel_format_avail_set_native_encoding(block, 24);
    arcp_channel_format_avail_set_pcm(block, 24, 0x000C);
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(block), 20).toHex(),
             QByteArray("00017700" "03" "03" "001800200100" "04" "00" "0018" "0018" "000c"));
    QCOMPARE(arcp_channel_format_encoding_count(block), 3u);
    QCOMPARE(int(arcp_channel_format_encoding_at_index(block, 2)), 0x100);
    QCOMPARE(int(arcp_channel_format_native_encoding(block)), 24);
    QCOMPARE(int(arcp_channel_format_pcm_native(block)), 24);
    QCOMPARE(int(arcp_channel_format_pcm_map(block)), 0x0C);
    QCOMPARE(arcp_channel_format_resolve(buf->packet, Wire(16), 0), block);
}

// Byte 4 is the number of slots and byte 5 the number in use. Slots of 0 mark the 8-byte short
// form, which cannot claim two encodings; in the full form the number in use may not exceed the
// slots. One slot needs 6 + 2 + 8 = 16 bytes, so the 14-byte row is cut short.
void TestDanteRoutingArcp::channelFormatResolve_data()
{
    QTest::addColumn<QByteArray>("block"); // placed at offset 12
    QTest::addColumn<bool>("accepted");
    QTest::newRow("short form") << QByteArray::fromHex("0000bb8000000018") << true;
    QTest::newRow("short form claiming two encodings") << QByteArray::fromHex("0000bb8000020018") << false;
    QTest::newRow("full form with one slot") << QByteArray::fromHex("0000bb800101001804000018001800 04") << true;
    QTest::newRow("extension cut short") << QByteArray::fromHex("0000bb8001010018040000180018") << false;
    QTest::newRow("more in use than slots") << QByteArray::fromHex("0000bb800102001804000018001800 04") << false;
    QTest::newRow("fewer than 8 bytes") << QByteArray::fromHex("0000bb80000000") << false;
}

void TestDanteRoutingArcp::channelFormatResolve()
{
    QFETCH(QByteArray, block);
    QFETCH(bool, accepted);
    PacketBuf buf = NewRequest(0x2000);
    // The packet ends exactly where the row's block ends, so a block that claims more than the row
    // supplies runs past the packet and must be refused.
    dgcp_set_msg_size(buf.get(), 12 + block.size());
    memcpy(buf->packet + 12, block.constData(), static_cast<size_t>(block.size()));
    LogCapture capture;
    QCOMPARE(arcp_channel_format_resolve(buf->packet, Wire(12), 0) != nullptr, accepted);
}

void TestDanteRoutingArcp::sockaddrForms()
{
    arcp_sockaddr address;
    memset(&address, 0xEE, sizeof address);
    // All 20 bytes are cleared although the IPv4 length is 8, so no stale bytes remain behind the
    // part in use.
    arcp_sockaddr_init_unspec(&address, ARCP_SOCKADDR_FAMILY_INET);
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(&address), 20).toHex(), QByteArray("0802") + QByteArray(36, '0'));
    arcp_sockaddr_init_unspec(&address, ARCP_SOCKADDR_FAMILY_INET6);
    QCOMPARE(int(address.len), 20);
    QCOMPARE(int(address.family), 6);
    // An unknown family is not stored. The record becomes length 2 and family 0, which is just the
    // two leading bytes without port or address.
    arcp_sockaddr_init_unspec(&address, 9);
    QCOMPARE(int(address.len), 2);
    QCOMPARE(int(address.family), 0);

    QCOMPARE(arcp_sockaddr_init_inet_str(&address, "192.168.0.10", 4440), 1);
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(&address), 8).toHex(), QByteArray("08021158c0a8000a"));
    QCOMPARE(arcp_sockaddr_port_raw(&address), Wire(4440));
    QCOMPARE(arcp_sockaddr_inaddr_raw(&address), inet_addr("192.168.0.10"));
    QCOMPARE(arcp_sockaddr_set_port_raw(&address, Wire(5004)), 2u);
    QCOMPARE(int(aud_get_u16_be(address.port)), 5004);
    const arcp_sockaddr kept = address;
    // A three-part address is refused, and the record is built in full or not at all: the
    // comparison with the kept copy shows that a failed parse changes nothing.
    QCOMPARE(arcp_sockaddr_init_inet_str(&address, "192.168.0", 1), 0);
    QCOMPARE(memcmp(&address, &kept, sizeof address), 0);
    // Null text is not an error; it stands for the zero address and returns 1.
    QCOMPARE(arcp_sockaddr_init_inet_str(&address, nullptr, 1), 1);
    QCOMPARE(arcp_sockaddr_inaddr_raw(&address), 0u);
    QCOMPARE(arcp_sockaddr_is_zero_addr(&address), 1);

    arcp_sockaddr six = Inet6({0xFF, 0x02, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}, 4440);
    // An IPv6 record has no IPv4 address to return, so the answer is all ones. Zero would not do,
    // because it is a real result for the zero address above.
    QCOMPARE(arcp_sockaddr_inaddr_raw(&six), 0xFFFFFFFFu);
    QCOMPARE(arcp_sockaddr_is_multicast(&six), 1);
    QCOMPARE(arcp_sockaddr_is_zero_addr(&six), 0);
    arcp_sockaddr six_zero;
    arcp_sockaddr_init_unspec(&six_zero, ARCP_SOCKADDR_FAMILY_INET6);
    QCOMPARE(arcp_sockaddr_is_zero_addr(&six_zero), 1);

    arcp_sockaddr none;
    arcp_sockaddr_init_unspec(&none, 0);
    QCOMPARE(arcp_sockaddr_port_raw(&none), uint16_t(0));
    // Family 0 has no port field, so setting one stores nothing and returns 0, where the IPv4
    // record returned 2.
    QCOMPARE(arcp_sockaddr_set_port_raw(&none, 1), 0u);
    QCOMPARE(arcp_sockaddr_is_zero_addr(&none), 0);
    QCOMPARE(arcp_sockaddr_is_zero_addr(nullptr), 0);

    for (const char *group : {"224.0.0.1", "239.1.2.3", "239.255.255.255"}) {
        const arcp_sockaddr a = Inet(group, 1);
        QVERIFY2(arcp_sockaddr_is_multicast(&a), group);
    }
    for (const char *unicast : {"223.255.255.255", "240.0.0.1", "10.0.0.1"}) {
        const arcp_sockaddr a = Inet(unicast, 1);
        QVERIFY2(!arcp_sockaddr_is_multicast(&a), unicast);
    }
}

void TestDanteRoutingArcp::sockaddrCompare()
{
    const arcp_sockaddr a = Inet("10.0.0.1", 4440);
    const arcp_sockaddr same = Inet("10.0.0.1", 4440);
    const arcp_sockaddr other_port = Inet("10.0.0.1", 4441);
    const arcp_sockaddr other_host = Inet("10.0.0.2", 4440);
    // Differs from the first address in the length byte alone, so the comparison must look at the
    // length and not just at family, port and address.
    arcp_sockaddr other_length = a;
    other_length.len = 16;
    arcp_sockaddr none;
    arcp_sockaddr_init_unspec(&none, 0);
    const arcp_sockaddr six = Inet6({0xFE, 0x80, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}, 4440);
    const arcp_sockaddr six_other = Inet6({0xFE, 0x80, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2}, 4440);

    QCOMPARE(arcp_sockaddr_equal(nullptr, nullptr), 1);
    QCOMPARE(arcp_sockaddr_equal(&a, nullptr), 0);
    QCOMPARE(arcp_sockaddr_equal(&a, &same), 1);
    QCOMPARE(arcp_sockaddr_equal(&a, &other_port), 0);
    QCOMPARE(arcp_sockaddr_equal_addr(&a, &other_port), 1);
    QCOMPARE(arcp_sockaddr_equal_addr(&a, &other_host), 0);
    QCOMPARE(arcp_sockaddr_equal(&a, &other_length), 0);
    // A record without a family is not equal even to itself, whereas two null pointers do count as
    // equal. Code that looks for an unset address therefore cannot compare it with another unset
    // one.
    QCOMPARE(arcp_sockaddr_equal(&none, &none), 0);
    QCOMPARE(arcp_sockaddr_equal(&six, &six), 1);
    QCOMPARE(arcp_sockaddr_equal(&six, &six_other), 0);
    QCOMPARE(arcp_sockaddr_equal(&six, &a), 0);
}

// Room counts characters without the closing NUL. The length is that of the full text even when it
// was cut: 12 for the address, plus a dot and four digits for the port, is 17. A caller can thus
// tell that 5 was too little and how much is needed.
void TestDanteRoutingArcp::sockaddrText_data()
{
    QTest::addColumn<int>("room");
    QTest::addColumn<bool>("withPort");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("length");
    QTest::newRow("with port") << 63 << true << QByteArray("192.168.0.10.4440") << 17;
    QTest::newRow("address only") << 63 << false << QByteArray("192.168.0.10") << 12;
    QTest::newRow("cut to the room") << 5 << true << QByteArray("192.1") << 17;
    QTest::newRow("no room") << 0 << true << QByteArray("") << 17;
}

void TestDanteRoutingArcp::sockaddrText()
{
    QFETCH(int, room);
    QFETCH(bool, withPort);
    QFETCH(QByteArray, text);
    QFETCH(int, length);
    const arcp_sockaddr address = Inet("192.168.0.10", 4440);
    char buffer[64];
    // The buffer is full of X, so the text compares equal only if the call writes its own NUL,
    // also when there is no room for any character. Rooms stay at 63 or less to leave a byte for
    // it.
    memset(buffer, 'X', sizeof buffer);
    size_t size = static_cast<size_t>(room);
    char *result = withPort ? arcp_sockaddr_to_string(&address, buffer, &size)
                            : arcp_sockaddr_addr_to_string(&address, buffer, &size);
    QCOMPARE(result, buffer);
    QCOMPARE(QByteArray(buffer), text);
    QCOMPARE(int(size), length);
}

void TestDanteRoutingArcp::sockaddrResolve()
{
    char buffer[64];
    // The size goes in as room and comes back as text length, so it has to be set again before
    // every call.
    size_t size = sizeof buffer - 1;
    QVERIFY(!arcp_sockaddr_to_string(nullptr, buffer, &size));
    QCOMPARE(QByteArray(buffer), QByteArray("null"));

    // The text keeps all eight groups: zero groups are written out as 0 instead of being shortened
    // to a double colon, and leading zeros are dropped, so 0x0001 becomes 1.
    const arcp_sockaddr six = Inet6({0xFE, 0x80, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x12, 0x34, 0, 1}, 4440);
    size = sizeof buffer - 1;
    arcp_sockaddr_to_string(&six, buffer, &size);
    QCOMPARE(QByteArray(buffer), QByteArray("fe80:0:0:0:0:0:1234:1.4440"));
    arcp_sockaddr unknown;
    arcp_sockaddr_init_unspec(&unknown, 0);
    size = sizeof buffer - 1;
    arcp_sockaddr_addr_to_string(&unknown, buffer, &size);
    QCOMPARE(QByteArray(buffer), QByteArray("<unknown>"));

    // A received record is accepted only when its family's fields lie in the packet.
    PacketBuf buf = NewRequest(0x2200);
    const arcp_sockaddr v4 = Inet("10.0.0.1", 1);
    memcpy(buf->packet + 12, &v4, 8);
    dgcp_set_msg_size(buf.get(), 20);
    QCOMPARE(reinterpret_cast<const uint8_t *>(arcp_sockaddr_resolve(buf->packet, Wire(12), 0)), buf->packet + 12);
    LogCapture capture;
    // Offset 14 leaves 6 bytes before the packet end at 20, fewer than the 8 of an IPv4 record.
    // The next check cuts the packet by one byte and must fail for the same reason.
    QVERIFY(!arcp_sockaddr_resolve(buf->packet, Wire(14), 0));
    dgcp_set_msg_size(buf.get(), 19);
    QVERIFY(!arcp_sockaddr_resolve(buf->packet, Wire(12), 0));
    memcpy(buf->packet + 12, &six, 20);
    // The IPv6 record needs 20 bytes from offset 12, so 31 is one byte short and 32 is enough.
    dgcp_set_msg_size(buf.get(), 31);
    QVERIFY(!arcp_sockaddr_resolve(buf->packet, Wire(12), 0));
    dgcp_set_msg_size(buf.get(), 32);
    QVERIFY(arcp_sockaddr_resolve(buf->packet, Wire(12), 0));
}

// The array takes 12 bytes plus one 6-byte entry, so label text starts at 18. The label and its
// NUL fill 18 to 23, and the second spelling returns the same offset without growing the packet,
// because the lookup ignores case.
void TestDanteRoutingArcp::labelTable()
{
    PacketBuf buf = NewRequest(0x3010);
    dgcp_array_msg_buffer_init(buf.get(), 1, 6);
    arcp_label_table table;
    arcp_label_table_init(&table, 2);
    uint16_t first = 0;
    uint16_t second = 0;
    QCOMPARE(arcp_util_add_label(buf.get(), &table, "Amp-1", &first), 1);
    QCOMPARE(arcp_util_add_label(buf.get(), &table, "AMP-1", &second), 1);
    QCOMPARE(first, Wire(18));
    QCOMPARE(second, first);
    QCOMPARE(int(dgcp_size(buf->packet)), 24);
    QCOMPARE(arcp_util_get_label(buf->packet, &table, "amp-1"), first);
    QCOMPARE(arcp_util_get_label(buf->packet, &table, "other"), uint16_t(0));

    // Starts at 99 to show that the call writes 0 for an empty label. Offset 0 can mean no label
    // because the header lies there and text cannot. Empty and null labels take no table slot,
    // which is why the next one still fits.
    uint16_t offset = 99;
    QCOMPARE(arcp_util_add_label(buf.get(), &table, "", &offset), 1);
    QCOMPARE(offset, uint16_t(0));
    QCOMPARE(arcp_util_add_label(buf.get(), &table, nullptr, &offset), 1);
    QCOMPARE(arcp_util_add_label(buf.get(), &table, "Out 1", &offset), 1);
    QCOMPARE(arcp_util_add_label(buf.get(), &table, "Out 2", &offset), 0); // the table is full
    // The refused label left no text behind: the size is 24 plus the 6 bytes of the label stored
    // just before.
    QCOMPARE(int(dgcp_size(buf->packet)), 30);
    QCOMPARE(table.count, 2u);

    // Without a table every label is stored again.
    QCOMPARE(arcp_util_add_label(buf.get(), nullptr, "Amp-1", &offset), 1);
    QCOMPARE(offset, Wire(30));
}

// Runs the slots without an application object, as no test here needs an event loop. The class is
// declared in this source file, so its moc output has to be included below it.
QTEST_APPLESS_MAIN(TestDanteRoutingArcp)
#include "tst_dante_routing_arcp.moc"
