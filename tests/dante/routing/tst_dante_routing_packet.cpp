// DGCP version 1 packets: head, status, buffer sizes, offset resolution, allocation,
// in-packet arrays, extensible blocks, array messages and properties.

#include "RoutingTestSupport.h"

#include <QtTest>

namespace {

// Puts a host number into the byte order that the offset functions take and return, so the tests
// below can give packet offsets and expected results as plain numbers. The cast keeps only the low
// 16 bits.
uint16_t Wire(unsigned host)
{
    return dgcp_htons(static_cast<uint16_t>(host));
}

} // namespace

// Checks the packet functions by comparing raw packet bytes, returned pointers and sizes with
// values worked out by hand. Qt Test runs a slot once per row of the slot with the same name plus
// _data, and QFETCH finds a column by its name and type, so both must agree with addColumn. The
// slots share no state, as each builds its own packets. Within a slot the order of calls matters,
// because later offsets depend on what earlier calls appended.
class TestDanteRoutingPacket : public QObject
{
    Q_OBJECT

private slots:
    void headRoundTrip_data();
    void headRoundTrip();
    void statusKinds_data();
    void statusKinds();
    void setWarning_data();
    void setWarning();
    void responseMatching();
    void bufferSizes();
    void offsetResolution_data();
    void offsetResolution();
    void stringResolution_data();
    void stringResolution();
    void allocation_data();
    void allocation();
    void strings();
    void pointers();
    void inPacketArrays();
    void extensibleBlocks();
    void growingArrayMessage();
    void bufferArrayMessage();
    void properties();
};

// The hex column fixes the layout of the 10-byte head: version, size, sequence number, opcode and
// status, each two bytes with the high byte first. In the first row, 271d 000a 0102 1000 0000 is
// version 0x271D, size 10, sequence number 0x0102, opcode 0x1000 and status 0.
void TestDanteRoutingPacket::headRoundTrip_data()
{
    QTest::addColumn<int>("version");
    QTest::addColumn<int>("seqnum");
    QTest::addColumn<int>("opcode");
    QTest::addColumn<QByteArray>("hex");
    QTest::newRow("ARCP node query request") << 0x271D << 0x0102 << 0x1000 << QByteArray("271d000a010210000000");
    QTest::newRow("all zero fields") << 0 << 0 << 0 << QByteArray("0000000a000000000000");
    QTest::newRow("all ones fields") << 0xFFFF << 0xFFFF << 0xFFFF << QByteArray("ffff000affffffff0000");
}

void TestDanteRoutingPacket::headRoundTrip()
{
    QFETCH(int, version);
    QFETCH(int, seqnum);
    QFETCH(int, opcode);
    QFETCH(QByteArray, hex);
    uint8_t packet[DGCP_HEADER_SIZE];
    // The fill makes any head byte that dgcp_init leaves unwritten show up as aa in the hex
    // comparison.
    memset(packet, 0xAA, sizeof packet);
    dgcp_init(packet, static_cast<uint16_t>(version), static_cast<uint16_t>(seqnum), static_cast<uint16_t>(opcode));
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(packet), sizeof packet).toHex(), hex);
    QCOMPARE(int(dgcp_version(packet)), version);
    QCOMPARE(int(dgcp_seqnum(packet)), seqnum);
    QCOMPARE(int(dgcp_opcode(packet)), opcode);
    QCOMPARE(int(dgcp_size(packet)), 10);
    QCOMPARE(int(dgcp_status(packet)), 0);
    QCOMPARE(int(dgcp_pkt_data_size(packet)), 0);

    // A size smaller than the head must give a data size of 0, not a number that wraps below zero.
    dgcp_set_size(packet, 9);
    QCOMPARE(int(dgcp_pkt_data_size(packet)), 0);
    // Each field gets its own distinct value, and the setters run in an order other than the
    // layout, so a write to the wrong field or over a neighbour changes the hex.
    dgcp_set_size(packet, 0x0123);
    dgcp_set_status(packet, 0x8001);
    dgcp_set_seqnum(packet, 0x0203);
    dgcp_set_opcode(packet, 0x3200);
    dgcp_set_version(packet, 0x2600);
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(packet), sizeof packet).toHex(),
             QByteArray("26000123020332008001"));
    QCOMPARE(int(dgcp_pkt_data_size(packet)), 0x0123 - 10);
}

// The two predicates are not opposites. The top bit makes a warning, and a warning counts as not
// an error, as does plain success 0x0001. A request status of 0 is neither a warning nor "not an
// error", so a false second result does not prove that an error was reported.
void TestDanteRoutingPacket::statusKinds_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("warning");
    QTest::addColumn<bool>("notError");
    QTest::newRow("request") << 0x0000 << false << false;
    QTest::newRow("success") << 0x0001 << false << true;
    QTest::newRow("warning 3") << 0x8003 << true << true;
    QTest::newRow("bare warning bit") << 0x8000 << true << true;
    QTest::newRow("error 0x10") << 0x0010 << false << false;
    QTest::newRow("more items") << 0x0112 << false << false;
}

void TestDanteRoutingPacket::statusKinds()
{
    QFETCH(int, status);
    QFETCH(bool, warning);
    QFETCH(bool, notError);
    uint8_t packet[DGCP_HEADER_SIZE];
    dgcp_init(packet, 1, 2, 3);
    dgcp_set_status(packet, static_cast<uint16_t>(status));
    // Comparing with 0 first gives a bool, so any nonzero return matches true.
    QCOMPARE(dgcp_status_is_warning(packet) != 0, warning);
    QCOMPARE(dgcp_status_is_not_error(packet) != 0, notError);
}

// Only a success status may turn into a warning; errors, requests and existing warnings keep their
// value. Success is judged without the top four bits: 0xF001 leaves 0x001, so it becomes 0x8000
// plus code 5, or 0x8005, and the old top bits are dropped. 0x8003 leaves 0x003, which is not
// success, so it stays.
void TestDanteRoutingPacket::setWarning_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("expected");
    QTest::newRow("error stays") << 0x0011 << 5 << 0x0011;
    QTest::newRow("success becomes warning") << 0x0001 << 5 << 0x8005;
    QTest::newRow("top four bits are ignored") << 0xF001 << 5 << 0x8005;
    QTest::newRow("request stays") << 0x0000 << 5 << 0x0000;
    QTest::newRow("warning stays") << 0x8003 << 7 << 0x8003;
}

void TestDanteRoutingPacket::setWarning()
{
    QFETCH(int, status);
    QFETCH(int, code);
    QFETCH(int, expected);
    uint8_t packet[DGCP_HEADER_SIZE];
    dgcp_init(packet, 1, 2, 3);
    dgcp_set_status(packet, static_cast<uint16_t>(status));
    dgcp_set_warning(packet, static_cast<uint16_t>(code));
    QCOMPARE(int(dgcp_status(packet)), expected);
}

void TestDanteRoutingPacket::responseMatching()
{
    uint8_t request[DGCP_HEADER_SIZE];
    dgcp_init(request, 0x271D, 0x0042, 0x2000);
    uint8_t response[DGCP_HEADER_SIZE];
    // Starting from a nonzero fill shows that the response head is written whole: version,
    // sequence number and opcode come from the request, the size is 10 and the status is 1.
    memset(response, 0xEE, sizeof response);
    QCOMPARE(dgcp_init_response_to_msg(response, request), 1);
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(response), sizeof response).toHex(),
             QByteArray("271d000a004220000001"));
    QVERIFY(dgcp_is_response_to_msg(response, request));

    // One way to spoil a matching pair. The lambdas capture nothing, which is what lets them
    // convert to the plain function pointer here.
    struct Case
    {
        const char *what;
        void (*change)(uint8_t *response, uint8_t *request);
    };
    // Each case alters a single field, so a refusal can only come from the rule that its text
    // names. Both heads are covered: the request must still have status 0, and the response must
    // not.
    const Case refusals[] = {
        {"response with request status", [](uint8_t *r, uint8_t *) { dgcp_set_status(r, 0); }},
        {"request already answered", [](uint8_t *, uint8_t *q) { dgcp_set_status(q, 1); }},
        {"other sequence number", [](uint8_t *r, uint8_t *) { dgcp_set_seqnum(r, 0x0043); }},
        {"other opcode", [](uint8_t *r, uint8_t *) { dgcp_set_opcode(r, 0x2001); }},
        {"other version", [](uint8_t *r, uint8_t *) { dgcp_set_version(r, 0x2600); }},
    };
    // Fresh copies for each case keep one change from hiding the effect of the next.
    for (const Case &refusal : refusals) {
        uint8_t q[DGCP_HEADER_SIZE];
        uint8_t r[DGCP_HEADER_SIZE];
        memcpy(q, request, sizeof q);
        memcpy(r, response, sizeof r);
        refusal.change(r, q);
        QVERIFY2(!dgcp_is_response_to_msg(r, q), refusal.what);
    }
}

// The size setters return the new packet size, or 0 when it would exceed the buffer. A refused
// call leaves the stored size as it was, so callers have to check the result.
void TestDanteRoutingPacket::bufferSizes()
{
    PacketBuf buf = NewRequest(0x1000);
    QCOMPARE(dgcp_packet_buf_infer_size(buf.get()), 1400u);
    QCOMPARE(int(dgcp_set_msg_size(buf.get(), 1400)), 1400);
    QCOMPARE(int(dgcp_set_msg_size(buf.get(), 1401)), 0);
    QCOMPARE(int(dgcp_size(buf->packet)), 1400);
    // The size never drops below the 10-byte head, so asking for 0 gives 10 rather than the 0 that
    // means refusal.
    QCOMPARE(int(dgcp_set_msg_size(buf.get(), 0)), 10);
    QCOMPARE(int(dgcp_set_data_size(buf.get(), 20)), 30);
    // 30 + 1370 = 1400 fills the buffer exactly, so one more byte is refused.
    QCOMPARE(int(dgcp_increment_size(buf.get(), 1370)), 1400);
    QCOMPARE(int(dgcp_increment_size(buf.get(), 1)), 0);
    QCOMPARE(int(dgcp_size(buf->packet)), 1400);
    // A data size excludes the head: 1391 + 10 = 1401 is one byte too many.
    QCOMPARE(int(dgcp_set_data_size(buf.get(), 1391)), 0);

    // The limit follows the capacity of this buffer, not the 1400 bytes seen above.
    PacketBuf small = NewRequest(0x1000, 16);
    QCOMPARE(int(dgcp_set_msg_size(small.get(), 16)), 16);
    QCOMPARE(int(dgcp_set_msg_size(small.get(), 17)), 0);
    QCOMPARE(int(dgcp_increment_size(small.get(), 1)), 0);
}

// An offset is accepted from the lower bound, raised to at least 10, up to but not including the
// end. The end is the packet size, or a nonzero upper bound if that is smaller, and the available
// bytes are end minus offset: with offset 20 and upper bound 24, 24 - 20 = 4. Alignment is a power
// of two given as its exponent, so 2 means multiples of 4 and the mask 3 shown in the log.
void TestDanteRoutingPacket::offsetResolution_data()
{
    QTest::addColumn<int>("offset");
    QTest::addColumn<int>("lower");
    QTest::addColumn<int>("upper");
    QTest::addColumn<int>("alignment");
    QTest::addColumn<int>("minSize");
    QTest::addColumn<int>("available"); // -1: refused
    QTest::addColumn<QString>("log");
    const QString prefix = QStringLiteral("3 dgcp_offset_resolve_sized: ");
    // The packet is 40 bytes long.
    QTest::newRow("offset 0 is absent, silently") << 0 << 0 << 0 << 0 << 0 << -1 << QString();
    QTest::newRow("offset inside the head") << 8 << 0 << 0 << 0 << 0 << -1
                                            << prefix + "offset 8 not in range 10 .. 40";
    QTest::newRow("a lower bound below 10 is raised") << 10 << 4 << 0 << 0 << 0 << 30 << QString();
    QTest::newRow("offset at the packet end") << 40 << 0 << 0 << 0 << 0 << -1
                                              << prefix + "offset 40 not in range 10 .. 40";
    QTest::newRow("last byte") << 39 << 0 << 0 << 0 << 1 << 1 << QString();
    QTest::newRow("below the lower bound") << 20 << 24 << 0 << 0 << 0 << -1
                                           << prefix + "offset 20 not in range 24 .. 40";
    // Offset 20 would also fail the range test, but the expected text shows that an empty range is
    // reported first.
    QTest::newRow("upper bound equal to the lower bound") << 20 << 20 << 20 << 0 << 0 << -1
                                                          << prefix + "upper bound 20 < lower bound 20";
    QTest::newRow("upper bound ends the range") << 20 << 12 << 24 << 0 << 4 << 4 << QString();
    QTest::newRow("upper bound past the packet is not used") << 20 << 12 << 100 << 0 << 0 << 20 << QString();
    QTest::newRow("offset at the upper bound") << 24 << 12 << 24 << 0 << 0 << -1
                                               << prefix + "offset 24 not in range 12 .. 24";
    QTest::newRow("fewer bytes left than the minimum") << 36 << 0 << 0 << 0 << 8 << -1
                                                       << prefix + "max size 4 < min size 8";
    QTest::newRow("odd offset at 4-byte alignment") << 21 << 0 << 0 << 2 << 0 << -1
                                                    << prefix + "offset 21 mismatched alignment 2 (3)";
    QTest::newRow("2-byte offset at 8-byte alignment") << 18 << 0 << 0 << 3 << 0 << -1
                                                       << prefix + "offset 18 mismatched alignment 3 (7)";
    // 40 - 24 leaves 16 bytes, so a minimum equal to what is left still passes.
    QTest::newRow("8-byte aligned offset") << 24 << 0 << 0 << 3 << 16 << 16 << QString();
}

void TestDanteRoutingPacket::offsetResolution()
{
    QFETCH(int, offset);
    QFETCH(int, lower);
    QFETCH(int, upper);
    QFETCH(int, alignment);
    QFETCH(int, minSize);
    QFETCH(int, available);
    QFETCH(QString, log);
    PacketBuf buf = NewRequest(0x1000);
    dgcp_set_msg_size(buf.get(), 40);
    // Created after the packet is set up, so the comparison at the end concerns the resolve calls.
    LogCapture capture;
    // The marker shows that a refused call leaves the caller's count untouched.
    unsigned got = 0xDEAD;
    const uint8_t *at = dgcp_offset_resolve_sized(buf->packet, Wire(offset), lower, upper, alignment, minSize, &got);
    if (available < 0) {
        QVERIFY(!at);
        QCOMPARE(got, 0xDEADu);
    } else {
        QCOMPARE(at, buf->packet + offset);
        QCOMPARE(int(got), available);
        // The unsized variant takes no upper bound, so the two can be compared only in rows
        // without one. Its lines are captured too, so it must also stay silent on success.
        if (upper == 0)
            QCOMPARE(dgcp_offset_resolve(buf->packet, Wire(offset), lower, alignment, minSize), at);
    }
    QCOMPARE(capture.Lines().join('\n'), log);
}

// Both functions refuse a string whose NUL is not inside the allowed range, but only the unbounded
// one logs it. The upper bound is exclusive: "abc" has its NUL at byte 15, so bound 16 accepts it
// and bound 15 does not. The logged length of 4 is what remains from offset 16 to the packet end
// at 20.
void TestDanteRoutingPacket::stringResolution_data()
{
    QTest::addColumn<bool>("bounded"); // dgcp_get_string, else dgcp_offset_resolve_str_len
    QTest::addColumn<int>("offset");
    QTest::addColumn<int>("upper");
    QTest::addColumn<QString>("expected"); // null: refused
    QTest::addColumn<QString>("log");
    // Bytes 12..15 hold "abc" and its NUL, 16..19 "xyzw" without one; the packet ends at 20.
    QTest::newRow("terminated string") << false << 12 << 0 << QStringLiteral("abc") << QString();
    QTest::newRow("NUL past the packet end") << false << 16 << 0 << QString()
        << QStringLiteral("3 dgcp_offset_resolve_str_len: string offset 16 does not terminate within packet len 4");
    QTest::newRow("offset 0") << false << 0 << 0 << QString() << QString();
    QTest::newRow("offset at the end") << false << 20 << 0 << QString()
        << QStringLiteral("3 dgcp_offset_resolve_str_len: offset 20 not in range 10 .. 20");
    QTest::newRow("bounded, NUL inside") << true << 12 << 16 << QStringLiteral("abc") << QString();
    QTest::newRow("bounded, NUL at the bound") << true << 12 << 15 << QString() << QString();
    QTest::newRow("bounded, NUL past the packet end") << true << 16 << 0 << QString() << QString();
}

void TestDanteRoutingPacket::stringResolution()
{
    QFETCH(bool, bounded);
    QFETCH(int, offset);
    QFETCH(int, upper);
    QFETCH(QString, expected);
    QFETCH(QString, log);
    PacketBuf buf = NewRequest(0x1002);
    dgcp_set_msg_size(buf.get(), 20);
    // Copying exactly 8 bytes leaves out the NUL that the compiler adds to the literal, so "xyzw"
    // stays unterminated inside the packet.
    memcpy(buf->packet + 12, "abc\0xyzw", 8);
    LogCapture capture;
    size_t length = 99;
    const char *text = bounded ? dgcp_get_string(buf->packet, Wire(offset), 0, upper, &length)
                               : dgcp_offset_resolve_str_len(buf->packet, Wire(offset), 0, &length);
    // Refusal is marked by a null QString, which differs from an empty one, so the expected value
    // must be tested with isNull and not isEmpty.
    if (expected.isNull()) {
        QVERIFY(!text);
    } else {
        QCOMPARE(QString::fromUtf8(text), expected);
        // The reported length leaves out the NUL, so "abc" gives 3.
        QCOMPARE(int(length), expected.size());
    }
    QCOMPARE(capture.Lines().join('\n'), log);
}

// Allocation appends at the packet end after padding to the alignment, again given as an exponent.
// From size 13 with exponent 2 the data starts at 16, and 3 bytes bring the size to 19. Offset 0
// can mean refusal because real data never starts inside the head.
void TestDanteRoutingPacket::allocation_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("capacity");
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("alignment");
    QTest::addColumn<int>("offset"); // 0: refused
    QTest::addColumn<int>("sizeAfter");
    QTest::newRow("3 bytes at 4-byte alignment from 13") << 13 << 0 << 3 << 2 << 16 << 19;
    QTest::newRow("any byte") << 13 << 0 << 3 << 0 << 13 << 16;
    QTest::newRow("8-byte alignment") << 17 << 0 << 4 << 3 << 24 << 28;
    // A length of 0 is refused before any padding is added, so the size stays 13.
    QTest::newRow("length 0") << 13 << 0 << 0 << 2 << 0 << 13;
    QTest::newRow("exactly the capacity") << 16 << 20 << 4 << 0 << 16 << 20;
    QTest::newRow("one byte past the capacity") << 16 << 20 << 5 << 0 << 0 << 16;
    // Padding and data are added in two steps. Going from 17 to 20 fits the capacity, the 2 data
    // bytes then do not, and the refused call still leaves the size at 20. A caller that gives up
    // here has a longer packet than before.
    QTest::newRow("padding stays when the data does not fit") << 17 << 20 << 2 << 2 << 0 << 20;
    // The padding alone would reach 24, past the capacity of 20, so nothing changes.
    QTest::newRow("padding past the capacity") << 19 << 20 << 1 << 3 << 0 << 19;
}

void TestDanteRoutingPacket::allocation()
{
    QFETCH(int, size);
    QFETCH(int, capacity);
    QFETCH(int, length);
    QFETCH(int, alignment);
    QFETCH(int, offset);
    QFETCH(int, sizeAfter);
    PacketBuf buf = NewRequest(0x1101, capacity);
    // Fills the rest of the buffer before allocating, so the loop below can tell bytes that were
    // zeroed from bytes that merely happened to be zero.
    memset(buf->packet + DGCP_HEADER_SIZE, 0xAA, dgcp_packet_buf_infer_size(buf.get()) - DGCP_HEADER_SIZE);
    dgcp_set_msg_size(buf.get(), size);
    uint8_t *space = nullptr;
    QCOMPARE(dgcp_offset_allocate(buf.get(), length, alignment, &space), Wire(offset));
    QCOMPARE(int(dgcp_size(buf->packet)), sizeAfter);
    if (offset) {
        QCOMPARE(space, buf->packet + offset);
        // Starts at the old size, not at the returned offset, so the padding is checked as well as
        // the data.
        for (int i = size; i < sizeAfter; ++i)
            QCOMPARE(int(buf->packet[i]), 0);
    }
}

// The two ways to store a string differ on empty input: dgcp_offset_allocate_string treats it like
// null and stores nothing, while dgcp_store_string writes a lone NUL and returns its offset. The
// offsets then run on from each other: the NUL at 10, "ab" at 11 to 13, "cd" at 14 to 16, which
// ends the packet at 17, or 0x11 in the head.
void TestDanteRoutingPacket::strings()
{
    PacketBuf buf = NewRequest(0x1003);
    QCOMPARE(dgcp_offset_allocate_string(buf.get(), nullptr), uint16_t(0));
    QCOMPARE(dgcp_offset_allocate_string(buf.get(), ""), uint16_t(0));
    QCOMPARE(int(dgcp_size(buf->packet)), 10);
    QCOMPARE(dgcp_store_string(buf.get(), nullptr), uint16_t(0));
    QCOMPARE(dgcp_store_string(buf.get(), ""), Wire(10));
    QCOMPARE(int(dgcp_size(buf->packet)), 11);
    QCOMPARE(dgcp_offset_allocate_string(buf.get(), "ab"), Wire(11));
    char *stored = nullptr;
    QCOMPARE(dgcp_store_string_p(buf.get(), "cd", &stored), Wire(14));
    QCOMPARE(stored, reinterpret_cast<char *>(buf->packet + 14));
    QCOMPARE(PacketHex(buf->packet), QByteArray("271d0011000010030000" "00" "616200" "636400"));

    // Six bytes are free after the head. "123456" needs seven with its NUL and is refused without
    // changing the size; "12345" fits exactly.
    PacketBuf full = NewRequest(0x1003, 16);
    QCOMPARE(dgcp_store_string(full.get(), "123456"), uint16_t(0));
    QCOMPARE(int(dgcp_size(full->packet)), 10);
    QCOMPARE(dgcp_store_string(full.get(), "12345"), Wire(10));
}

void TestDanteRoutingPacket::pointers()
{
    PacketBuf buf = NewRequest(0x1000);
    dgcp_set_msg_size(buf.get(), 20);
    const uint8_t *packet = buf->packet;
    QCOMPARE(dgcp_offset_calculate(packet, packet + 16), Wire(16));
    // The base is moved up rather than the target down, so both pointers stay inside the buffer
    // while the target still lies before the base.
    QCOMPARE(dgcp_offset_calculate(packet + 4, packet), uint16_t(0));
    QCOMPARE(dgcp_packet_validate_ptr(packet + 4, packet), -1);
    QCOMPARE(dgcp_packet_validate_ptr(packet, packet + 12), 0);
    // The position just past the last byte counts as valid; only 21 is reported as beyond the
    // packet.
    QCOMPARE(dgcp_packet_validate_ptr(packet, packet + 20), 0);
    QCOMPARE(dgcp_packet_validate_ptr(packet, packet + 21), 1);
}

void TestDanteRoutingPacket::inPacketArrays()
{
    PacketBuf buf = NewRequest(0x1F12);
    // An odd size forces one byte of padding, so the array starts at 12 and not at 11.
    dgcp_set_msg_size(buf.get(), 11);
    uint16_t offset = 0;
    QVERIFY(!dgcp_array_allocate(buf.get(), 0, 2, DGCP_OFFSET_ALIGN_16, &offset));
    // The capacity is held in a single byte, so 256 elements cannot be described.
    QVERIFY(!dgcp_array_allocate(buf.get(), 256, 2, DGCP_OFFSET_ALIGN_16, &offset));
    uint8_t *array = dgcp_array_allocate(buf.get(), 3, 2, DGCP_OFFSET_ALIGN_16, &offset);
    QVERIFY(array);
    QCOMPARE(offset, Wire(12));
    // A 2-byte head, capacity then count, and three 2-byte elements take 8 bytes, from 12 to 20.
    QCOMPARE(int(dgcp_size(buf->packet)), 20);
    QCOMPARE(dgcp_offset_array_add_element(array, Wire(0x10)), 1u);
    QCOMPARE(dgcp_offset_array_add_element(array, Wire(0x20)), 2u);
    // Capacity 3, count 2, the two offsets, and a third slot that is still zero.
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(array), 8).toHex(), QByteArray("0302001000200000"));
    uint8_t *element = nullptr;
    // Reserves the data and records its offset in the next free slot, here the third, so the array
    // is full afterwards and both ways of adding return 0.
    QCOMPARE(dgcp_offset_array_allocate_element(buf.get(), array, 4, DGCP_OFFSET_ALIGN_32, &element), Wire(20));
    QCOMPARE(element, buf->packet + 20);
    QCOMPARE(dgcp_offset_array_add_element(array, Wire(0x30)), 0u);
    QCOMPARE(dgcp_offset_array_allocate_element(buf.get(), array, 4, DGCP_OFFSET_ALIGN_32, &element), uint16_t(0));
    QCOMPARE(dgcp_offset_array_resolve(buf->packet, Wire(12), 0), array);

    // Removing must clear the slot as well as lower the count, which is why the bytes equal those
    // from before the third element was added.
    dgcp_offset_array_remove_last_element(buf.get(), array);
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(array), 8).toHex(), QByteArray("0302001000200000"));
    dgcp_offset_array_remove_last_element(buf.get(), array);
    dgcp_offset_array_remove_last_element(buf.get(), array);
    // The array is already empty at this call; the count has to stay at 0 and not wrap to 255.
    dgcp_offset_array_remove_last_element(buf.get(), array);
    QCOMPARE(int(array[1]), 0);

    // A count whose offsets would run past the packet is refused.
    array[1] = 3;
    dgcp_set_msg_size(buf.get(), 19);
    QVERIFY(!dgcp_offset_array_resolve(buf->packet, Wire(12), 0));
    dgcp_set_msg_size(buf.get(), 18);
    // With count 2 the used slots end at 12 + 2 + 4 = 18, so the array is accepted although its
    // capacity of 3 would reach 20. The count decides, not the capacity.
    array[1] = 2;
    QVERIFY(dgcp_offset_array_resolve(buf->packet, Wire(12), 0));

    // Elements of 8-byte alignment get a 4-byte head.
    PacketBuf wide = NewRequest(0x1F12);
    uint8_t *wide_array = dgcp_array_allocate(wide.get(), 2, 8, DGCP_OFFSET_ALIGN_64, &offset);
    QVERIFY(wide_array);
    QCOMPARE(int(dgcp_size(wide->packet)), 10 + 4 + 16);
}

void TestDanteRoutingPacket::extensibleBlocks()
{
    PacketBuf buf = NewRequest(0x3000);
    dgcp_set_msg_size(buf.get(), 14);
    // The two bytes at 12 hold the offset of the block. The first allocation stores it there, and
    // later calls read it to find the same block.
    uint8_t *field = buf->packet + 12;
    uint8_t *block = dgcp_extensible_data_allocate_get(buf.get(), 8, 0, DGCP_OFFSET_ALIGN_32, field);
    QVERIFY(block);
    QCOMPARE(dgcp_raw16(field), Wire(16));
    // The first byte is the block length in 16-bit words: 8 bytes give 4.
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(block), 8).toHex(), QByteArray("0400000000000000"));
    // A repeated request for the same or a smaller size returns the existing block. A larger one
    // is refused, as the block keeps the size it was first given.
    QCOMPARE(dgcp_extensible_data_allocate_get(buf.get(), 8, 0, DGCP_OFFSET_ALIGN_32, field), block);
    QCOMPARE(dgcp_extensible_data_allocate_get(buf.get(), 4, 0, DGCP_OFFSET_ALIGN_32, field), block);
    QVERIFY(!dgcp_extensible_data_allocate_get(buf.get(), 12, 0, DGCP_OFFSET_ALIGN_32, field));
    QCOMPARE(dgcp_extensible_data_resolve(buf->packet, Wire(16), 0), block);
    block[0] = 5; // declares 10 bytes, 8 are there
    QVERIFY(!dgcp_extensible_data_resolve(buf->packet, Wire(16), 0));
    block[0] = 4;

    // Word 2 names an offset array of two elements; element 1 names 4 bytes of data.
    uint16_t array_offset = 0;
    uint8_t *array = dgcp_array_allocate(buf.get(), 2, 2, DGCP_OFFSET_ALIGN_16, &array_offset);
    // array_offset is already in wire order, so it is stored raw; converting it again would swap
    // its bytes on a little-endian host.
    dgcp_set_raw16(block + 4, array_offset);
    // Element 0 points back at the block itself, which gives the index lookup a second known
    // address to return.
    dgcp_offset_array_add_element(array, Wire(16));
    uint8_t *data = nullptr;
    dgcp_offset_array_allocate_element(buf.get(), array, 4, DGCP_OFFSET_ALIGN_32, &data);
    QCOMPARE(dgcp_extensible_data_offset_array_index(block, 2, buf->packet, 1, DGCP_OFFSET_ALIGN_16), data);
    QCOMPARE(dgcp_extensible_data_offset_array_index(block, 2, buf->packet, 0, DGCP_OFFSET_ALIGN_16), block);
    QVERIFY(!dgcp_extensible_data_offset_array_index(block, 2, buf->packet, 2, DGCP_OFFSET_ALIGN_16));
    block[0] = 2; // a block of two words has no word 2
    QVERIFY(!dgcp_extensible_data_offset_array_index(block, 2, buf->packet, 1, DGCP_OFFSET_ALIGN_16));
}

// Here the packet grows with each entry. Init adds a 2-byte count after the head, so entries start
// at 12, and each allocation extends the size and raises the count: 12 + 2 * 4 = 20.
void TestDanteRoutingPacket::growingArrayMessage()
{
    PacketBuf buf = NewRequest(0x2032);
    QCOMPARE(int(dgcp_array_msg_init(buf.get())), 12);
    QCOMPARE(dgcp_array_msg_count(buf->packet), 0u);
    uint8_t *first = dgcp_array_msg_alloc_entry(buf.get(), 4);
    uint8_t *second = dgcp_array_msg_alloc_entry(buf.get(), 4);
    QCOMPARE(first, buf->packet + 12);
    QCOMPARE(second, buf->packet + 16);
    QCOMPARE(dgcp_array_msg_count(buf->packet), 2u);
    QCOMPARE(int(dgcp_size(buf->packet)), 20);
    QCOMPARE(dgcp_array_msg_entry_at_index(buf->packet, 1, 4), second);
    QVERIFY(!dgcp_array_msg_entry_at_index(buf->packet, 2, 4));
    QCOMPARE(dgcp_array_msg_size(buf->packet, 4), 20u);
    dgcp_array_msg_decrement(buf.get());
    dgcp_array_msg_decrement(buf.get());
    // One more decrement than there are entries, to show that the count stops at 0.
    dgcp_array_msg_decrement(buf.get());
    QCOMPARE(dgcp_array_msg_count(buf->packet), 0u);

    PacketBuf full = NewRequest(0x2032, 16);
    dgcp_array_msg_init(full.get());
    QVERIFY(dgcp_array_msg_alloc_entry(full.get(), 4));
    // The first entry fills bytes 12 to 15, the whole buffer. The refused second one must not
    // raise the count, or readers would look for an entry that is not there.
    QVERIFY(!dgcp_array_msg_alloc_entry(full.get(), 4));
    QCOMPARE(dgcp_array_msg_count(full->packet), 1u);
}

// Here the whole entry table is reserved at the start, 12 + 2 * 6 = 24 bytes, with the maximum in
// byte 10 and the count in byte 11. Data can therefore be appended at 24 before the second entry
// is taken, and that entry still lands at 18 inside the table.
void TestDanteRoutingPacket::bufferArrayMessage()
{
    PacketBuf buf = NewRequest(0x2011);
    QCOMPARE(int(dgcp_array_msg_buffer_init(buf.get(), 2, 6)), 24);
    QCOMPARE(int(buf->packet[10]), 2);
    QCOMPARE(dgcp_array_msg_buffer_alloc_entry(buf.get(), 6), buf->packet + 12);
    const uint16_t early = dgcp_store_string(buf.get(), "early");
    QCOMPARE(early, Wire(24));
    QCOMPARE(dgcp_array_msg_buffer_alloc_entry(buf.get(), 6), buf->packet + 18);
    QVERIFY(!dgcp_array_msg_buffer_alloc_entry(buf.get(), 6));
    // Counts the head and the entries only; the string after the table has already taken the
    // packet to 30 bytes.
    QCOMPARE(dgcp_array_msg_size(buf->packet, 6), 24u);
    QCOMPARE(QString::fromUtf8(dgcp_array_msg_buffer_get_string(buf->packet, early, 6)), QStringLiteral("early"));
    {
        LogCapture capture;
        // Offset 20 lies inside the entry table, which ends at 24, so it cannot name string or
        // other data.
        QVERIFY(!dgcp_array_msg_buffer_get_string(buf->packet, Wire(20), 6));
        QVERIFY(!dgcp_array_msg_buffer_get_data(buf->packet, Wire(20), 6, DGCP_OFFSET_ALIGN_8, 1));
    }
    QCOMPARE(dgcp_array_msg_buffer_get_data(buf->packet, early, 6, DGCP_OFFSET_ALIGN_32, 6), buf->packet + 24);

    // An entry the count claims but the packet does not hold is not handed out.
    dgcp_set_msg_size(buf.get(), 24);
    QVERIFY(dgcp_array_msg_entry_at_index(buf->packet, 1, 6));
    dgcp_set_msg_size(buf.get(), 23);
    QVERIFY(!dgcp_array_msg_entry_at_index(buf->packet, 1, 6));
    // The count field ends at 12, so a packet of 11 bytes has no complete count and reads as
    // empty.
    dgcp_set_msg_size(buf.get(), 11);
    QCOMPARE(dgcp_array_msg_count(buf->packet), 0u);

    QCOMPARE(int(dgcp_array_msg_buffer_init(buf.get(), 256, 2)), 0);
    // 255 fits the count byte, but 12 + 255 * 6 = 1542 is more than the 1400-byte buffer holds.
    QCOMPARE(int(dgcp_array_msg_buffer_init(buf.get(), 255, 6)), 0);
}

// Covers three message forms: a query with keys only, a set message with key and value pairs plus
// appended data, and an availability reply with key and number pairs. The set message uses the
// reserved table, the other two grow entry by entry.
void TestDanteRoutingPacket::properties()
{
    PacketBuf query = NewRequest(0x1100);
    dgcp_array_msg_init(query.get());
    QVERIFY(dgcp_props_query_alloc(query.get(), 0x0001));
    QVERIFY(dgcp_props_query_alloc(query.get(), 0x8002));
    QCOMPARE(PacketHex(query->packet), QByteArray("271d001000001100000000020001" "8002"));

    PacketBuf set = NewRequest(0x1101);
    dgcp_array_msg_buffer_init(set.get(), 2, DGCP_PROP_ENTRY_SIZE);
    // A property whose value is an offset to data needs the top bit in its key. Without it the
    // call is refused and takes no entry, so 0x8001 below still becomes the first.
    QVERIFY(!dgcp_props_alloc_data(set.get(), 0x0005, 3, DGCP_OFFSET_ALIGN_16, "hi"));
    QVERIFY(dgcp_props_alloc_data(set.get(), 0x8001, 3, DGCP_OFFSET_ALIGN_16, "hi"));
    QVERIFY(dgcp_props_alloc(set.get(), 0x0002, Wire(7)));
    // Both entries are taken, so a plain value and a data value are refused alike. The size of
    // 0x17 in the hex shows that the refused data was not appended either: the table ends at 20
    // and "hi" with its NUL at 23.
    QVERIFY(!dgcp_props_alloc(set.get(), 0x0003, Wire(8)));
    QVERIFY(!dgcp_props_alloc_data(set.get(), 0x8004, 3, DGCP_OFFSET_ALIGN_16, "no"));
    QCOMPARE(PacketHex(set->packet), QByteArray("271d00170000110100000202" "80010014" "00020007" "686900"));
    const uint8_t *second = dgcp_array_msg_entry_at_index(set->packet, 1, DGCP_PROP_ENTRY_SIZE);
    QCOMPARE(dgcp_props_by_key(set->packet, 0x0002), second);
    // The lookup takes a host number, while dgcp_props_alloc above was given its value in wire
    // order.
    QCOMPARE(dgcp_props_by_valint(set->packet, 7), second);
    QVERIFY(!dgcp_props_by_key(set->packet, 0x0009));
    const uint8_t *first = dgcp_props_by_key(set->packet, 0x8001);
    QCOMPARE(int(dgcp_prop_key(first)), 0x8001);
    // dgcp_prop_offset returns the offset as it stands in the packet, ready to be passed on
    // without conversion.
    QCOMPARE(QString::fromUtf8(reinterpret_cast<const char *>(dgcp_array_msg_buffer_get_data(
                 set->packet, dgcp_prop_offset(first), DGCP_PROP_ENTRY_SIZE, DGCP_OFFSET_ALIGN_16, 3))),
             QStringLiteral("hi"));

    PacketBuf avail = NewRequest(0x1102);
    dgcp_array_msg_init(avail.get());
    // Takes key and value as host numbers, unlike dgcp_props_alloc; 10 appears as 000a in the
    // packet.
    dgcp_props_avail_resp_alloc(avail.get(), 1, 10);
    dgcp_props_avail_resp_alloc(avail.get(), 2, 10);
    QCOMPARE(PacketHex(avail->packet), QByteArray("271d0014000011020000" "0002" "0001000a" "0002000a"));
    // The first entry in order wins.
    QCOMPARE(dgcp_props_by_valint(avail->packet, 10), avail->packet + 12);
    QCOMPARE(int(dgcp_prop_valint(avail->packet + 16)), 10);
}

// Supplies a main without an application object, which is enough because no test needs an event
// loop.
QTEST_APPLESS_MAIN(TestDanteRoutingPacket)
#include "tst_dante_routing_packet.moc"
