// The VRMP codec: the byte reader and writer, the envelope, every message body (one
// table that drives both directions), the message table, and what the decoder refuses.

#include <QtTest>

#include "protocol/codec/CWinPcapBer.h"
#include "support/VrmpTestFrames.h"

#include <cstring>
#include <limits>

using namespace VrmpTest;

// Checks the codec in both directions against byte strings written out in hex and records filled
// in by hand. Packet builds a record with a cleared body, Envelope wraps a body as a message from
// the switch, and Encode and Decode pass them through CWinPcapBer. BerWriter and BerReader are
// also tested alone, below the level of messages. Slots ending in _data fill the table that the
// slot of the same name then runs through row by row; whole packets and routes travel in those
// tables, so both types are declared to Qt's meta-type system first. The tests share only
// constants and helpers, so no test needs another to run before it.
Q_DECLARE_METATYPE(StWPCSwitchPacket)
Q_DECLARE_METATYPE(eWPCRoute)

namespace {

// The address Envelope puts in as the target of messages from the switch. The 02 in the first
// octet marks it as locally administered, so it belongs to no manufacturer.
const QByteArray kOwnMac = QByteArray::fromHex("020000000001");
// Sender of the messages Envelope builds. handWrittenFrames expects it in every row, so a new row
// there must use it as its sender too.
const QByteArray kSwitchMac = QByteArray::fromHex("00a0de112233");
// Target of the search request example. The lowest bit of its first octet, 03, marks a group
// address, unlike the two addresses above.
const QByteArray kGroup12 = QByteArray::fromHex("034b7c00e812");

QByteArray Hex(const char *hex) { return QByteArray::fromHex(hex); } // blanks are skipped
QByteArray Bytes(const void *p, int n) { return QByteArray(static_cast<const char *>(p), n); }
// The pointer is good only as long as the byte array lives and is not changed, so pass a named
// array or use the result within the same expression.
const quint8 *U8(const QByteArray &b) { return reinterpret_cast<const quint8 *>(b.constData()); }

// A message from the switch to this computer around a body.
QByteArray Envelope(int kind, int id, const QByteArray &body) { return Payload(kind, id, kSwitchMac, kOwnMac, body); }

// Hands over exactly the payload's own size. The truncation tests rely on this: for
// payload.left(cut) the decoder is told that the data ends at the cut.
int Decode(StWPCSwitchPacket &p, const QByteArray &payload)
{
    return CWinPcapBer::BerDecode(p, U8(payload), payload.size());
}

// Returns the encoded octets, or an empty array when the encoder refuses. A caller that needs the
// reason passes rc, which gets the encoder's own result: 0, -1 or 2 in these tests.
QByteArray Encode(const StWPCSwitchPacket &p, int *rc = nullptr, int capacity = WPC_PAYLOAD_MAX)
{
    // The buffer starts full of 55 and not of zeros, so padding that the encoder counts in the
    // length but forgets to write shows up as a difference.
    QByteArray buf(capacity, '\x55');
    int length = 0;
    const int r = CWinPcapBer::BerEncode(reinterpret_cast<quint8 *>(buf.data()), &length, p, capacity);
    if (rc)
        *rc = r;
    return r == 0 ? buf.left(length) : QByteArray();
}

// A record with every byte of its body zero, then filled by the row.
template <typename Fill>
StWPCSwitchPacket Packet(quint32 kind, quint32 op, Fill fill)
{
    StWPCSwitchPacket p{};
    // The braces above need not clear every byte of a union, nor its padding. BodyDifference
    // compares all of them, so a stray byte here would make a correct decode look wrong.
    memset(&p.body, 0, sizeof p.body);
    p.kind = kind;
    p.operation = op;
    fill(p.body);
    return p;
}

ExtFuncStdValue IntValue(qint64 v)
{
    // Cleared as a whole because bodies() compares these values with memcmp: unused octets,
    // valueLength and padding count in the comparison too.
    ExtFuncStdValue e;
    memset(&e, 0, sizeof e);
    // Copies the number in the computer's own byte order, which is how the decoded value must lie
    // in the record. valueLength stays 0 for an INTEGER.
    memcpy(e.value, &v, sizeof v);
    e.valueKind = WPC_VALUE_INTEGER;
    return e;
}

ExtFuncStdValue TextValue(const QByteArray &text)
{
    // The text has to fit in the value area, since the copy below takes all of it. The longest
    // text in the tables has 257 octets, which is what the decoder keeps of a longer one.
    ExtFuncStdValue e;
    memset(&e, 0, sizeof e);
    memcpy(e.value, text.constData(), size_t(text.size()));
    e.valueKind = WPC_VALUE_OCTETS;
    e.valueLength = quint32(text.size());
    return e;
}

ExtFuncStdValue NullValue()
{
    ExtFuncStdValue e;
    memset(&e, 0, sizeof e);
    e.valueKind = WPC_VALUE_NULL;
    return e;
}

// Copies six octets whatever the size of mac, so the array must hold at least six. Rows that build
// an address from a prefix and a counter have to add up: five octets and one, or four and two.
void SetMac(quint8 *dst, const QByteArray &mac) { memcpy(dst, mac.constData(), 6); }

// The first byte where two bodies differ, for a readable failure.
QString BodyDifference(const UWPCBody &got, const UWPCBody &want)
{
    // Looks at the raw bytes of the whole union, not at the member in use, so it also finds a
    // value written into the wrong field or octets left beyond the data. Both bodies must have
    // been cleared before they were filled, or old bytes count as differences.
    const auto *g = reinterpret_cast<const quint8 *>(&got);
    const auto *w = reinterpret_cast<const quint8 *>(&want);
    for (size_t i = 0; i < sizeof(UWPCBody); ++i) {
        if (g[i] != w[i])
            return QStringLiteral("body differs at offset %1: got %2, want %3").arg(i).arg(g[i]).arg(w[i]);
    }
    // An empty string means that the bodies are equal, so callers test isEmpty() and print the
    // text otherwise.
    return QString();
}

} // namespace

// Qt Test finds the tests through these private slots and pairs a table with its test by name
// alone. Renaming one half of a pair still compiles, but the test then runs without its columns
// and its QFETCH fails.
class TestProtocolCodec : public QObject
{
    Q_OBJECT

private slots:
    void searchRequestExampleByteForByte();
    void handWrittenFrames_data();
    void handWrittenFrames();
    void primitives_data();
    void primitives();
    void writerElementsAndStickyFailure();
    void readerChildIsBoundedByItsElement();
    void bodies_data();
    void bodies();
    void messageTableFollowsTheKinds_data();
    void messageTableFollowsTheKinds();
    void messageTableInvariants();
    void macFieldsArePaddedOrCut();
    void malformed_data();
    void malformed();
    void everyTruncationIsRejected_data();
    void everyTruncationIsRejected();
    void everyBodyFieldIsRequired_data();
    void everyBodyFieldIsRequired();
    void encoderRefusals_data();
    void encoderRefusals();
    void paddingAndEnvelopeLength();
    void bulkRepliesAreIndependent();
    void decodeResetsWhatTheFrameDoesNotCarry();
};

// The worked example of a search request, byte for byte: id 5 from 02:00:00:00:00:01.
void TestProtocolCodec::searchRequestExampleByteForByte()
{
    // agentCount stays 0 from the cleared body, so the agent list goes out as an empty SEQUENCE:
    // the element is present but has no content.
    StWPCSwitchPacket p = Packet(WPC_KIND_BASIC, WPC_OP_SEARCH_REQUEST, [](UWPCBody &b) {
        b.searchRequest.value = 30;
        SetMac(b.searchRequest.managerMac, kOwnMac);
    });
    p.messageId = 5;
    SetMac(p.senderMac, kOwnMac);
    SetMac(p.targetMac, kGroup12);

    // The body counts 3 + 8 + 4 = 15 octets (0f), and the envelope 3 + 3 + 8 + 8 for its fields
    // plus 4 + 15 for the application element, which is 41 (29). With the envelope's own four
    // octets that makes 45, so the last 00 is one octet of padding up to the minimum of 46.
    const QByteArray expected = Hex("30820029 020100 020105 0406020000000001 0406034b7c00e812"
                                    "6082000f 02011e 0406020000000001 30820000 00");
    // Starts at -1 so that a result that was never stored cannot pass for success.
    int rc = -1;
    QCOMPARE(Encode(p, &rc).toHex(), expected.toHex());
    QCOMPARE(rc, 0);

    StWPCSwitchPacket back{};
    // The decoder gets all 46 octets, including the padding zero behind the envelope, and has to
    // accept it: a received short frame comes with such padding.
    QCOMPARE(Decode(back, expected), 0);
    QCOMPARE(back.messageId, 5);
    QCOMPARE(back.operation, quint32(WPC_OP_SEARCH_REQUEST));
    QCOMPARE(back.body.searchRequest.value, 30);
    QCOMPARE(back.body.searchRequest.agentCount, 0);
    QCOMPARE(Bytes(back.senderMac, 6), kOwnMac);
    QCOMPARE(Bytes(back.targetMac, 6), kGroup12);
}

// Whole payloads spelled out by hand, so a fault that our writer and reader share
// cannot hide: the switch's side of the worked exchanges.
void TestProtocolCodec::handWrittenFrames_data()
{
    // The columns say how the envelope must decode; what the body must hold is written in the
    // switch of handWrittenFrames, so a new message type needs a case there as well.
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<quint32>("kind");
    QTest::addColumn<quint32>("operation");
    QTest::addColumn<qint32>("id");

    // The application octet is 60 plus the operation: operation 20 gives 74 here, and operation 9
    // gives 69 in the next row. The envelope has 4 + 32 octets, and the ten zeros behind it fill
    // the payload up to 46.
    QTest::newRow("link-up trap on port 3, speed 5, padded to 46")
        << Hex("30820020 020100 020109 040600a0de112233 0406034b7c00e815 74820006 020103 020105"
               "00000000000000000000")
        << 0u << 20u << 9;
    // The message id takes three octets here, 01 23 45, so the fields after it start two octets
    // later than with a one-octet id. A decoder with fixed offsets would fail on this row.
    QTest::newRow("function reply with the system name")
        << Hex("3082002c 020100 0203012345 040600a0de112233 0406020000000001 69820010 020100 020100"
               "04087377697463682d31")
        << 0u << 9u << 0x12345;
    // The second port entry is all zeros and still counts: the list has 16 octets, which is two
    // entries of eight, so portCount has to be 2.
    QTest::newRow("search reply of two ports to search 5")
        << Hex("3082004d 020100 020105 040600a0de112233 0406020000000001 61820033 020101 040600a0de112233"
               "020102 040a4a5851343731302d3847 0403737973 30820010 0406020000000001 0406000000000000")
        << 0u << 1u << 5;
    // The type string has four octets, 0c01ffff, of which the first two give the type 0x0C01. The
    // port and the address come from a SEQUENCE inside the first one, after two INTEGERs for flag
    // and state.
    QTest::newRow("second manager detected on port 12")
        << Hex("3082003c 020104 020101 040600a0de112233 0406034b7c00e815 60820022 04040c01ffff 30820018 020100"
               "30820011 020100 020100 02010c 0406020000000099")
        << 4u << 0u << 1;
    QTest::newRow("bulk read block 4")
        << Hex("30820025 020108 020107 040600a0de112233 0406020000000001 6382000b 020100 020104 0403787978")
        << 8u << 3u << 7;
}

void TestProtocolCodec::handWrittenFrames()
{
    QFETCH(QByteArray, payload);
    QFETCH(quint32, kind);
    QFETCH(quint32, operation);
    QFETCH(qint32, id);

    StWPCSwitchPacket p{};
    QCOMPARE(Decode(p, payload), 0);
    QCOMPARE(p.kind, kind);
    QCOMPARE(p.operation, operation);
    QCOMPARE(p.messageId, id);
    // Only the sender is the same in all rows. The targets differ, some being group addresses, so
    // the target is not compared here.
    QCOMPARE(Bytes(p.senderMac, 6), kSwitchMac);
    const UWPCBody &b = p.body;
    // Joins kind and operation into one number: kind 4 operation 0 gives 1024, while the rows of
    // kind 0 give just their operation. The bulk reply, 8 << 8 | 3 = 2051, has no case of its own
    // and ends in default, and so would a new row without a case.
    switch (kind << 8 | operation) {
    case 20:
        QCOMPARE(b.linkUpTrap.port, 3);
        QCOMPARE(b.linkUpTrap.speed, 5);
        break;
    case 9:
        QCOMPARE(b.functionReply.valueKind, int(WPC_VALUE_OCTETS));
        QCOMPARE(b.functionReply.valueLength, 8u);
        // Reads up to the first zero octet, so this also checks that the text is terminated in the
        // record after its eight octets.
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(b.functionReply.value.octets)), QByteArray("switch-1"));
        break;
    case 1:
        QCOMPARE(QByteArray(b.searchReply.modelName), QByteArray("JXQ4710-8G"));
        QCOMPARE(QByteArray(b.searchReply.systemName), QByteArray("sys"));
        QCOMPARE(b.searchReply.portCount, 2u);
        QCOMPARE(Bytes(b.searchReply.portMacs[0], 6), kOwnMac);
        QCOMPARE(Bytes(b.searchReply.portMacs[1], 6), QByteArray(6, '\0'));
        break;
    case 4 << 8:
        QCOMPARE(b.eventNotifyTrap.notifyType, quint16(0x0C01));
        QCOMPARE(b.eventNotifyTrap.word2, 0u); // flag
        QCOMPARE(b.eventNotifyTrap.word3, 0u); // state
        QCOMPARE(b.eventNotifyTrap.word4, 12u); // port
        QCOMPARE(Bytes(b.eventNotifyTrap.mac, 6), Hex("020000000099"));
        break;
    default:
        QCOMPARE(b.bulkTransferReply.blockNumber, 4u);
        QCOMPARE(b.bulkTransferReply.dataLength, 3u);
        // Compares four octets although three came, to show that the octet behind the data is
        // zero.
        QCOMPARE(Bytes(b.bulkTransferReply.data, 4), Hex("78797800"));
        break;
    }
}

// One table for both directions of the primitives; decodeOnly rows hold forms the
// reader accepts but the writer never produces.
void TestProtocolCodec::primitives_data()
{
    // The type column chooses which call primitives() makes. The value column serves the integer
    // and length rows; octets rows are compared by content, and NULL rows need neither.
    QTest::addColumn<QString>("type");
    QTest::addColumn<qint64>("value");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QByteArray>("wire");
    QTest::addColumn<bool>("decodeOnly");

    auto integer = [](const char *name, qint64 v, const char *hex, bool decodeOnly = false) {
        QTest::newRow(name) << "integer" << v << QByteArray() << Hex(hex) << decodeOnly;
    };
    integer("INTEGER 0 takes one octet", 0, "020100");
    integer("INTEGER 30", 30, "02011e");
    integer("INTEGER 127 stays one octet", 127, "02017f");
    // 80 alone has its top bit set and would read as a negative number, so a zero octet goes in
    // front. 127 (7f) is the largest value that still fits in one octet.
    integer("INTEGER 128 gets a leading zero", 128, "02020080");
    integer("INTEGER 200", 200, "020200c8");
    integer("INTEGER 255", 255, "020200ff");
    integer("INTEGER 256", 256, "02020100");
    // The eight octets of a negative number begin with a set top bit, so the writer puts a zero in
    // front as it does for 128. The reader keeps the last eight octets of what it finds, so the
    // zero drops out and -1 comes back.
    integer("INTEGER -1 takes nine octets", -1, "020900ffffffffffffffff");
    integer("INTEGER -128 takes nine octets", -128, "020900ffffffffffffff80");
    integer("INTEGER max 64-bit", std::numeric_limits<qint64>::max(), "02087fffffffffffffff");
    integer("INTEGER min 64-bit", std::numeric_limits<qint64>::min(), "0209008000000000000000");
    // The reader extends the sign from the first content octet: ff fills the upper octets, and
    // fffffe becomes -2. The writer would use nine octets for the same number, hence the row is
    // for decoding only.
    integer("INTEGER FFFFFE reads as -2", -2, "0203fffffe", true);
    // The first two octets, 99 and 88, are pushed out and 01 to 08 remain. An over-long INTEGER is
    // thus shortened and not refused.
    integer("INTEGER of ten octets keeps its last eight", 0x0102030405060708, "020a99880102030405060708", true);
    integer("INTEGER of eight octets is taken as it is", -2, "0208fffffffffffffffe", true);
    integer("INTEGER in long-form length", 5, "02810105", true);
    integer("INTEGER without content reads as 0", 0, "0200", true);

    auto length = [](const char *name, qint64 v, const char *hex, bool decodeOnly = false) {
        QTest::newRow(name) << "length" << v << QByteArray() << Hex(hex) << decodeOnly;
    };
    // Values up to 127 fit in the length octet itself. From 128 on, the first octet is 80 plus the
    // number of length octets that follow: one up to 255, two up to 65535.
    length("length 0 short form", 0, "00");
    length("length 127 short form", 127, "7f");
    length("length 128 as 81", 128, "8180");
    length("length 255 as 81", 255, "81ff");
    length("length 256 as 82", 256, "820100");
    length("length 65535 as 82", 65535, "82ffff");
    // The low seven bits of 80 announce no further octets, so the value stays 0. In the next row
    // 84 announces four octets, more than the writer uses.
    length("length 0x80 alone reads as 0", 0, "80", true);
    length("length in four octets", 5, "8400000005", true);

    auto octets = [](const char *name, const QByteArray &content, const QByteArray &wire) {
        QTest::newRow(name) << "octets" << qint64(content.size()) << content << wire << false;
    };
    octets("OCTET STRING empty", QByteArray(), Hex("0400"));
    octets("OCTET STRING of a MAC", kOwnMac, Hex("0406020000000001"));
    // 200 is c8 and does not fit the short form, so one length octet follows 81. 300 is 1 * 256 +
    // 44, which gives 01 2c after 82 in the next row.
    octets("OCTET STRING of 200 uses 81", QByteArray(200, 'a'), Hex("0481c8") + QByteArray(200, 'a'));
    octets("OCTET STRING of 300 uses 82", QByteArray(300, 'b'), Hex("0482012c") + QByteArray(300, 'b'));

    QTest::newRow("NULL") << "null" << qint64(0) << QByteArray() << Hex("0500") << false;
    QTest::newRow("NULL in long form") << "null" << qint64(0) << QByteArray() << Hex("058100") << true;
}

void TestProtocolCodec::primitives()
{
    QFETCH(QString, type);
    QFETCH(qint64, value);
    QFETCH(QByteArray, content);
    QFETCH(QByteArray, wire);
    QFETCH(bool, decodeOnly);

    // Used for both writers below so that they get the same call. A type name that is none of the
    // first three counts as NULL here and in the branches further down, so a misspelt row would be
    // tested as NULL.
    auto write = [&](BerWriter &w) {
        if (type == "integer")
            w.BerEncodeInteger(value);
        else if (type == "length")
            w.BerEncodeLengthOctet(int(value));
        else if (type == "octets")
            w.BerEncodeOctetString(U8(content), content.size());
        else
            w.BerEncodeNull();
    };
    if (!decodeOnly) {
        // The longest row takes 304 octets, 300 of content and four in front, so this writer has
        // room to spare and a failure cannot come from the size.
        QByteArray buf(512, '\0');
        BerWriter w(reinterpret_cast<quint8 *>(buf.data()), buf.size());
        write(w);
        QVERIFY(w.Ok());
        QCOMPARE(buf.left(w.Size()).toHex(), wire.toHex());

        // One octet short of room: refused, nothing written, and the failure sticks.
        QByteArray tight(wire.size() - 1, '\xEE');
        // A wire form of a single octet, such as length 127, leaves this writer with no room at
        // all, which must be refused in the same way.
        BerWriter s(reinterpret_cast<quint8 *>(tight.data()), tight.size());
        write(s);
        QVERIFY(!s.Ok());
        QCOMPARE(s.Size(), 0);
        // The buffer was filled with EE, so an identifier or length written before the lack of
        // room was noticed would show.
        QCOMPARE(tight, QByteArray(wire.size() - 1, '\xEE'));
        // NULL takes two octets and would fit whenever the wire form has three or more. The size
        // staying at 0 then shows that the earlier failure is remembered and not worked out again.
        s.BerEncodeNull();
        QCOMPARE(s.Size(), 0);
    }

    BerReader r(U8(wire), wire.size());
    if (type == "integer") {
        // No row has this value, so a reader that reports success without storing anything fails
        // the comparison.
        qint64 got = 12345;
        QVERIFY(r.BerDecodeInteger(&got));
        QCOMPARE(got, value);
    } else if (type == "length") {
        int got = -1;
        QVERIFY(r.BerDecodeLengthOctet(&got));
        QCOMPARE(qint64(got), value);
    } else if (type == "octets") {
        // Larger than the longest content, 300 octets, and filled with x. The octets after the
        // content must come back as zeros, which shows that the reader clears the rest of the
        // destination.
        QByteArray dst(400, 'x');
        int copied = -1;
        int full = -1;
        QVERIFY(r.BerDecodeOctetString(reinterpret_cast<quint8 *>(dst.data()), dst.size(), &copied, &full));
        QCOMPARE(full, content.size());
        QCOMPARE(dst.left(copied), content);
        QCOMPARE(dst.mid(copied), QByteArray(dst.size() - copied, '\0'));
    } else {
        QVERIFY(r.BerDecodeNull());
    }
    // The reader must have used up the whole element. One that stopped early would read the next
    // element of a message from the wrong place.
    QVERIFY(r.AtEnd());

    // Every shorter cut of the same element is refused and leaves the reader where it was.
    for (int cut = 0; cut < wire.size(); ++cut) {
        // The cut at 0 stands for empty input. With 020200c8 cut at 3, identifier and length can
        // be read but one of the two content octets is missing, so the reader has to go back to
        // the identifier: Left() must again be 3.
        BerReader c(U8(wire), cut);
        bool ok = true;
        if (type == "integer") {
            qint64 got = 0;
            ok = c.BerDecodeInteger(&got);
        } else if (type == "length") {
            int got = 0;
            ok = c.BerDecodeLengthOctet(&got);
            if (cut > 0)
                continue; // a length read alone does not know how much follows
        } else if (type == "octets") {
            quint8 dst[8];
            ok = c.BerDecodeOctetString(dst, sizeof dst);
        } else {
            ok = c.BerDecodeNull();
        }
        QVERIFY2(!ok, qPrintable(QStringLiteral("accepted a cut at %1").arg(cut)));
        QCOMPARE(c.Left(), cut);
    }
}

void TestProtocolCodec::writerElementsAndStickyFailure()
{
    // Begin/End fill the three-octet length of each element, nested or empty.
    quint8 buf[64];
    BerWriter w(buf, sizeof buf);
    w.Begin(BER_OCTET_SEQUENCE);
    w.BerEncodeInteger(qint64(1));
    w.Begin(BerApplicationOctet(9));
    w.End();
    w.Begin(BER_OCTET_SEQUENCE);
    w.BerEncodeNull();
    w.End();
    w.End();
    QVERIFY(w.Ok());
    QCOMPARE(w.Depth(), 0);
    // The outer element holds 3 octets for the INTEGER, 4 for the empty application element and 6
    // for the inner SEQUENCE with its NULL, which is 13 (0d). Elements opened with Begin have the
    // 82 form of length even when a single octet would do.
    QCOMPARE(Bytes(buf, w.Size()).toHex(), Hex("3082000d 020101 69820000 30820002 0500").toHex());

    // An End without its Begin, a tag number above 30, a length above 65535: refused.
    BerWriter unbalanced(buf, sizeof buf);
    // Without an open element there is no length to fill in, so the writer goes into its failed
    // state.
    unbalanced.End();
    QVERIFY(!unbalanced.Ok());
    BerWriter tag(buf, sizeof buf);
    // The tag number has five bits in the identifier octet, and 31 there announces a tag number in
    // further octets. The highest number that fits in one octet is therefore 30.
    tag.BerEncodeIdentifierOctet(BER_CLASS_APPLICATION, BER_CONSTRUCTED, 31);
    QVERIFY(!tag.Ok());
    BerWriter length(buf, sizeof buf);
    // 0x10000 would need three length octets, and the writer goes no further than the two after
    // 82.
    length.BerEncodeLengthOctet(0x10000);
    QVERIFY(!length.Ok());

    // Room runs out inside an element: everything after it is refused, so a caller
    // that checks once at the end sees the failure.
    quint8 small[8];
    // Begin takes four of the eight octets. The INTEGER needs eleven, so it fails; the NULL needs
    // two and would still have room.
    BerWriter s(small, sizeof small);
    s.Begin(BER_OCTET_SEQUENCE);
    s.BerEncodeInteger(qint64(-1)); // eleven octets: does not fit
    s.BerEncodeNull();              // would fit, but the failure sticks
    s.End();
    QVERIFY(!s.Ok());
    // Only the four octets of Begin count. Size() does not tell that the element is incomplete, so
    // Ok() has to be asked before the octets are used.
    QCOMPARE(s.Size(), 4);

    // Elements nest as deep as the writer keeps track of, and no deeper.
    quint8 deep[64];
    BerWriter d(deep, sizeof deep);
    // Each Begin takes four octets, so this buffer has room for sixteen. If kMaxDepth is raised to
    // sixteen or more, enlarge the buffer too, or the refusal below could come from lack of room
    // and not from the depth.
    for (int i = 0; i < BerWriter::kMaxDepth; ++i)
        d.Begin(BER_OCTET_SEQUENCE);
    QVERIFY(d.Ok());
    d.Begin(BER_OCTET_SEQUENCE);
    QVERIFY(!d.Ok());
}

void TestProtocolCodec::readerChildIsBoundedByItsElement()
{
    // A SEQUENCE of 5 octets holding an INTEGER and the first two octets of a second
    // one; the rest of that INTEGER follows the SEQUENCE in the buffer.
    const QByteArray bytes = Hex("3005 020101 0202 00ff");
    BerReader in(U8(bytes), bytes.size());
    BerReader child;
    // The child gets the five content octets, 020101 0202, and the parent goes on at 00ff. The
    // second INTEGER claims two octets that lie only in the parent's part, so the child must not
    // reach them.
    QVERIFY(in.ReadElement(BER_OCTET_SEQUENCE, &child));
    QCOMPARE(child.Left(), 5);
    QCOMPARE(in.Left(), 2); // the parent moved past the whole element
    qint64 v = 0;
    QVERIFY(child.BerDecodeInteger(&v));
    QCOMPARE(v, qint64(1));
    QVERIFY(!child.BerDecodeInteger(&v)); // the octets after the element are not the child's
    QCOMPARE(child.Left(), 2);

    // An element longer than what is left is refused, and the wrong identifier too.
    BerReader past(U8(bytes), 4);
    // The four octets given are 30 05 02 01: the element claims five octets of content and only
    // two are there. The reader stays at the start.
    QVERIFY(!past.ReadElement(BER_OCTET_SEQUENCE, &child));
    QCOMPARE(past.Left(), 4);
    BerReader wrong(U8(bytes), bytes.size());
    // A wrong identifier does not move the reader. The last check below finds the SEQUENCE octet
    // still in place after two calls that did not match.
    QVERIFY(!wrong.ReadElement(BER_OCTET_INTEGER, &child));
    QVERIFY(!wrong.BerCheckIdentifierOctet(BER_CLASS_UNIVERSAL, BER_PRIMITIVE, BER_TAG_INTEGER));
    QVERIFY(wrong.BerCheckIdentifierOctet(BER_CLASS_UNIVERSAL, BER_CONSTRUCTED, BER_TAG_SEQUENCE));
}

// Every body, written out by hand. A row drives the decoder when the table has one for
// its kind and operation and the encoder when it has one (both for the search request);
// decodeOnly rows hold forms our encoder would write differently or not at all.
void TestProtocolCodec::bodies_data()
{
    // The row gives only the application element; bodies() puts the envelope around it. Lengths in
    // the hex text are counted by hand, so a change of content means changing each length around
    // it.
    QTest::addColumn<QByteArray>("body"); // the application element, identifier to end
    QTest::addColumn<StWPCSwitchPacket>("packet");
    QTest::addColumn<bool>("decodeOnly");

    // Rows are for both directions unless the last argument says otherwise. Set it when the
    // encoder would write the body differently, for instance because the decoder shortens
    // something or the lengths are in short form.
    auto row = [](const char *name, const QByteArray &body, const StWPCSwitchPacket &p, bool decodeOnly = false) {
        QTest::newRow(name) << body << p << decodeOnly;
    };
    const QByteArray own = kOwnMac;

    // ---- kind 0 ----
    row("search request of the worked example", Hex("6082000f 02011e 0406020000000001 30820000"),
        Packet(0, 0, [&](UWPCBody &b) { b.searchRequest.value = 30; SetMac(b.searchRequest.managerMac, own); }));
    row("search request with two agents",
        Hex("6082001f 02011e 0406020000000001 30820010 04060200000000aa 04060200000000bb"),
        Packet(0, 0, [&](UWPCBody &b) {
            b.searchRequest.value = 30;
            SetMac(b.searchRequest.managerMac, own);
            SetMac(b.searchRequest.agentMacs[0], Hex("0200000000aa"));
            SetMac(b.searchRequest.agentMacs[1], Hex("0200000000bb"));
            b.searchRequest.agentCount = 2;
        }));
    // The content is 3 + 8 + 2 = 13 octets (0d). Our writer gives every element the long 82 form,
    // so it would never produce these octets, but another sender may.
    row("search request in short-form lengths", Hex("600d 02011e 0406020000000001 3000"),
        Packet(0, 0, [&](UWPCBody &b) { b.searchRequest.value = 30; SetMac(b.searchRequest.managerMac, own); }), true);
    {
        QByteArray agents;
        for (int i = 0; i < 40; ++i)
            agents += Hex("0406 0200000000") + char(i);
        // 40 entries of eight octets make 320 (0140), and with 3 + 8 + 4 in front the body has 335
        // (014f). The record keeps the first 32 and the others are dropped without refusing the
        // message. Encoding the record would give 32 entries, so the row only decodes.
        row("a foreign request with 40 agents keeps 32",
            Hex("6082014f 02011e 0406020000000001 30820140") + agents,
            Packet(0, 0, [&](UWPCBody &b) {
                b.searchRequest.value = 30;
                SetMac(b.searchRequest.managerMac, own);
                for (int i = 0; i < 32; ++i)
                    SetMac(b.searchRequest.agentMacs[i], Hex("0200000000") + char(i));
                b.searchRequest.agentCount = 32;
            }), true);
    }
    row("search reply with two ports",
        Hex("61820033 020101 040600a0de112233 020102 040a4a5851343731302d3847 0403737973"
            "30820010 0406020000000001 0406000000000000"),
        Packet(0, 1, [&](UWPCBody &b) {
            b.searchReply.firstNumber = 1;
            SetMac(b.searchReply.deviceMac, kSwitchMac);
            b.searchReply.secondNumber = 2;
            strcpy(b.searchReply.modelName, "JXQ4710-8G");
            strcpy(b.searchReply.systemName, "sys");
            SetMac(b.searchReply.portMacs[0], own);
            b.searchReply.portCount = 2;
        }));
    {
        // 801 entries, one more than the record keeps. The counter lies in the last two octets of
        // each address, so entry 800 ends in 03 20 and a mix-up of entries would show.
        QByteArray ports;
        for (int i = 0; i < 801; ++i)
            ports += Hex("0406 00a0de00") + char(i >> 8) + char(i & 0xFF);
        // 3 + 8 + 3 + 72 + 5 + 4 + 6408 octets of content.
        row("a long model name is cut at 64; 801 ports keep 800",
            Hex("61821967 020101 040600a0de112233 020102 0446") + QByteArray(70, 'M') + Hex("0403737973 30821908")
                + ports,
            Packet(0, 1, [&](UWPCBody &b) {
                b.searchReply.firstNumber = 1;
                SetMac(b.searchReply.deviceMac, kSwitchMac);
                b.searchReply.secondNumber = 2;
                // The name on the wire has 70 octets (46) and only 64 are kept. The system name
                // behind it must still be found, so the reader has to skip all 70.
                memset(b.searchReply.modelName, 'M', 64);
                strcpy(b.searchReply.systemName, "sys");
                for (int i = 0; i < 800; ++i)
                    SetMac(b.searchReply.portMacs[i], Hex("00a0de00") + char(i >> 8) + char(i & 0xFF));
                b.searchReply.portCount = 800;
            }), true);
    }
    // A body without fields still has its application element with length 0, because the operation
    // is in that element's identifier.
    row("FwUpReady request: empty body", Hex("62820000"), Packet(0, 2, [](UWPCBody &) {}));
    // Replies that carry just a status word use the same member, statusReply, for several
    // operations; the operation tells which reply it was.
    row("FwUpReady reply: busy", Hex("63820003 020102"), Packet(0, 3, [](UWPCBody &b) { b.statusReply.status = 2; }));
    row("FwUpData request: block 1 of three octets", Hex("64820008 020101 0403616263"),
        Packet(0, 4, [](UWPCBody &b) {
            b.fwUpDataRequest.blockNumber = 1;
            memcpy(b.fwUpDataRequest.data, "abc", 3);
            b.fwUpDataRequest.dataLength = 3;
        }));
    row("FwUpData reply in short-form length", Hex("6503 020109"),
        Packet(0, 5, [](UWPCBody &b) { b.statusReply.status = 9; }), true);
    row("abort request: empty body", Hex("66820000"), Packet(0, 6, [](UWPCBody &) {}));
    // The function id is sent as an OCTET STRING only as long as the number needs: 0106 in two
    // octets here, ff031b in three and 01020304 in four in the rows below. Without an index the
    // closing SEQUENCE is still there, but empty.
    row("function request: get system-name, NULL, no index",
        Hex("68820010 020100 020102 04020106 0500 30820000"), Packet(0, 8, [](UWPCBody &b) {
            b.functionRequest.access = 2;
            b.functionRequest.functionId = 0x0106;
            b.functionRequest.valueKind = WPC_VALUE_NULL;
        }));
    row("function request: three-octet id, INTEGER 200, one index",
        Hex("68820016 020100 020102 0403ff031b 020200c8 30820003 020105"), Packet(0, 8, [](UWPCBody &b) {
            b.functionRequest.access = 2;
            b.functionRequest.functionId = 0xFF031B;
            b.functionRequest.value.integer = 200;
            b.functionRequest.valueKind = WPC_VALUE_INTEGER;
            b.functionRequest.indexKind = 1;
            b.functionRequest.index1 = 5;
        }));
    // Index kind 5 sends index1 and index2 as two INTEGERs, where kind 1 in the row above sends
    // index1 alone.
    row("function request: four-octet id, text, two indexes",
        Hex("6882001a 020100 020102 040401020304 04026162 30820006 020101 020102"), Packet(0, 8, [](UWPCBody &b) {
            b.functionRequest.access = 2;
            b.functionRequest.functionId = 0x01020304;
            memcpy(b.functionRequest.value.octets, "ab", 2);
            b.functionRequest.valueKind = WPC_VALUE_OCTETS;
            b.functionRequest.valueLength = 2;
            b.functionRequest.indexKind = 5;
            b.functionRequest.index1 = 1;
            b.functionRequest.index2 = 2;
        }));
    row("function request: MAC index from index1 and index2",
        Hex("68820018 020100 020102 04020106 0500 30820008 040600a0de010203"), Packet(0, 8, [](UWPCBody &b) {
            b.functionRequest.access = 2;
            b.functionRequest.functionId = 0x0106;
            b.functionRequest.valueKind = WPC_VALUE_NULL;
            b.functionRequest.indexKind = 2;
            // The six octets are split over the two index fields as they lie in memory: four in
            // index1 and two at the start of index2. Copying with memcpy keeps their order on any
            // computer, which assigning numbers would not.
            const QByteArray mac = Hex("00a0de010203");
            memcpy(&b.functionRequest.index1, mac.constData(), 4);
            memcpy(&b.functionRequest.index2, mac.constData() + 4, 2);
        }));
    // The first INTEGER is sequenceIndex and the second is access, so a set on page 1 starts with
    // 1 and 0. The value -1 takes the nine-octet form checked in primitives().
    row("function request: page 1 of a set to -1 on port 3",
        Hex("6882001c 020101 020100 04020201 020900ffffffffffffffff 30820003 020103"), Packet(0, 8, [](UWPCBody &b) {
            b.functionRequest.sequenceIndex = 1;
            b.functionRequest.access = 0;
            b.functionRequest.functionId = 0x0201;
            b.functionRequest.value.integer = -1;
            b.functionRequest.valueKind = WPC_VALUE_INTEGER;
            b.functionRequest.indexKind = 1;
            b.functionRequest.index1 = 3;
        }));
    row("function reply: INTEGER -5, not offered",
        Hex("69820011 020106 020100 020900fffffffffffffffb"), Packet(0, 9, [](UWPCBody &b) {
            b.functionReply.replyType = 6;
            b.functionReply.value.integer = -5;
            b.functionReply.valueKind = WPC_VALUE_INTEGER;
        }));
    row("function reply: 64 octets are kept and terminated",
        Hex("69820048 020100 020101 0440") + QByteArray(64, 'x'), Packet(0, 9, [](UWPCBody &b) {
            b.functionReply.moreFlag = 1;
            memset(b.functionReply.value.octets, 'x', 64);
            b.functionReply.valueKind = WPC_VALUE_OCTETS;
            b.functionReply.valueLength = 64;
        }));
    // The field keeps 65 of the 100 octets, and valueLength gives the number kept, not the number
    // sent. Take the length from valueLength and do not rely on a closing zero.
    row("function reply: 100 octets give 65 unterminated",
        Hex("6982006c 020100 020100 0464") + QByteArray(100, 'y'), Packet(0, 9, [](UWPCBody &b) {
            memset(b.functionReply.value.octets, 'y', 65);
            b.functionReply.valueKind = WPC_VALUE_OCTETS;
            b.functionReply.valueLength = 65;
        }));
    row("function reply: NULL in long form", Hex("69820009 020100 020100 058100"),
        Packet(0, 9, [](UWPCBody &b) { b.functionReply.valueKind = WPC_VALUE_NULL; }));
    row("init request: empty body", Hex("6c820000"), Packet(0, 12, [](UWPCBody &) {}));
    // The status may be missing in this reply, and it then reads as 0. The status reply of kind 5
    // is stricter: everyBodyFieldIsRequired expects it to be refused when it is empty.
    row("init reply without a status", Hex("6d820000"), Packet(0, 13, [](UWPCBody &) {}));
    row("init reply asking for a repeat", Hex("6d820003 020102"),
        Packet(0, 13, [](UWPCBody &b) { b.statusReply.status = 2; }));
    row("release: empty body", Hex("6e820000"), Packet(0, 14, [](UWPCBody &) {}));
    row("link-up trap", Hex("74820006 020103 020105"),
        Packet(0, 20, [](UWPCBody &b) { b.linkUpTrap.port = 3; b.linkUpTrap.speed = 5; }));
    row("link-down trap", Hex("75820003 020104"), Packet(0, 21, [](UWPCBody &b) { b.linkDownTrap.port = 4; }));
    // The content, an INTEGER 99, is left unread and must not appear anywhere in the record. The
    // expected body is therefore all zeros.
    row("fan trap: nothing read", Hex("76820003 020163"), Packet(0, 22, [](UWPCBody &) {}));
    row("loop trap", Hex("77820003 020108"), Packet(0, 23, [](UWPCBody &b) { b.loopTrap.port = 8; }));

    // ---- kind 1 ----
    row("backup trap", Hex("78820006 020107 020103"),
        Packet(1, 24, [](UWPCBody &b) { b.backupTrap.port = 7; b.backupTrap.state = 3; }));
    row("PoE trap", Hex("79820006 020104 02010d"),
        Packet(1, 25, [](UWPCBody &b) { b.poeTrap.port = 4; b.poeTrap.state = 13; }));
    row("PoE controller trap", Hex("7a820003 020102"), Packet(1, 26, [](UWPCBody &b) { b.poeContTrap.state = 2; }));

    // ---- kind 2 ----
    row("AP init request with a check value", Hex("6282000c 020100 020101 040401020304"),
        Packet(2, 2, [](UWPCBody &b) {
            b.apFileInitRequest.fileKind = 1;
            memcpy(b.apFileInitRequest.value, "\x01\x02\x03\x04", 4);
            b.apFileInitRequest.valueType = WPC_VALUE_OCTETS;
            b.apFileInitRequest.octetLength = 4;
        }));
    row("AP init request with an INTEGER value", Hex("6282000a 020102 020100 020200c8"),
        Packet(2, 2, [](UWPCBody &b) {
            b.apFileInitRequest.direction = 2;
            const qint64 v = 200;
            memcpy(b.apFileInitRequest.value, &v, sizeof v);
            b.apFileInitRequest.valueType = WPC_VALUE_INTEGER;
        }));
    // Five octets come in and four are kept, with octetLength giving the four.
    row("AP init reply keeps four octets of its value", Hex("6382000a 020100 04050102030405"),
        Packet(2, 3, [](UWPCBody &b) {
            memcpy(b.apFileInitReply.value, "\x01\x02\x03\x04", 4);
            b.apFileInitReply.valueType = WPC_VALUE_OCTETS;
            b.apFileInitReply.octetLength = 4;
        }));
    // 01 is the identifier of a BOOLEAN. This reply is accepted with its value left empty, whereas
    // malformed_data expects a bulk init reply with a BOOLEAN to be refused.
    row("AP init reply leaves another element unread", Hex("63820006 020103 010100"),
        Packet(2, 3, [](UWPCBody &b) { b.apFileInitReply.status = 3; }));
    row("AP transfer request", Hex("6482000a 020100 020102 04026869"), Packet(2, 4, [](UWPCBody &b) {
            b.apFileTransferRequest.blockNumber = 2;
            memcpy(b.apFileTransferRequest.data, "hi", 2);
            b.apFileTransferRequest.dataLength = 2;
        }));
    row("AP transfer reply", Hex("6582000b 020100 020100 0403616263"), Packet(2, 5, [](UWPCBody &b) {
            memcpy(b.apFileTransferReply.data, "abc", 3);
            b.apFileTransferReply.dataLength = 3;
        }));
    // 600 octets (0258) come in, and dataLength must be the size kept. If it gave 600, a caller
    // copying that many would read past the data field.
    row("AP transfer reply longer than its field reports what was kept",
        Hex("65820262 020100 020100 04820258") + QByteArray(600, 'c'), Packet(2, 5, [](UWPCBody &b) {
            memset(b.apFileTransferReply.data, 'c', WPC_FW_BLOCK_MAX);
            b.apFileTransferReply.dataLength = WPC_FW_BLOCK_MAX;
        }), true);

    // ---- kind 3 ----
    auto extended = [](quint32 moreFlag, const QVector<ExtFuncStdValue> &values) {
        // The body holds only the flag and the count; the values themselves are in extValues
        // beside it. The count is taken from the list, so the two always agree in the expected
        // record.
        StWPCSwitchPacket p = Packet(3, 1, [&](UWPCBody &b) {
            b.extendedReply.moreFlag = moreFlag;
            b.extendedReply.valueCount = quint32(values.size());
        });
        p.extValues = values;
        return p;
    };
    const QVector<ExtFuncStdValue> four = {IntValue(1), TextValue("ab"), NullValue(), IntValue(-2)};
    row("extended reply of four values", Hex("6182001e 020100 020101 30820014 020101 04026162 0500"
                                             "020900fffffffffffffffe"),
        extended(1, four));
    // The inner SEQUENCEs only group: 1, ab, NULL and -2 come out as one flat list in the order of
    // the octets. The BOOLEAN ends the list without an error, so the 99 after it is not among the
    // values.
    row("extended reply: nested sequences flatten, a BOOLEAN ends the list",
        Hex("61820028 020100 020101 3082001e 020101 3008 04026162 30020500 020900fffffffffffffffe 010100 020163"),
        extended(1, four), true);
    row("extended reply of an empty sequence", Hex("61820008 020100 020100 3000"), extended(0, {}), true);
    {
        // The wire carries 300 octets and 257 are kept. The INTEGER 5 after them is found only if
        // the reader moves on by the full 300 and not by what it kept.
        QByteArray kept(257, 'z');
        row("extended reply: 300 octets keep 257 and the next value follows",
            Hex("6182013d 020100 020100 30820133 0482012c") + QByteArray(300, 'z') + Hex("020105"),
            extended(0, {TextValue(kept), IntValue(5)}), true);
    }

    // ---- kind 4 ----
    auto notify = [](quint16 type, quint32 w1, quint32 w2, quint32 w3) {
        // The words take the INTEGERs of the SEQUENCE in their order. A notification with only two
        // of them leaves word3 at 0, as the rows of type 0x0102 and 0x0201 show.
        return Packet(4, 0, [=](UWPCBody &b) {
            b.eventNotifyTrap.notifyType = type;
            b.eventNotifyTrap.word1 = w1;
            b.eventNotifyTrap.word2 = w2;
            b.eventNotifyTrap.word3 = w3;
        });
    };
    row("system monitoring notification", Hex("60820011 04020101 30820009 020103 020104 020109"),
        notify(0x0101, 3, 4, 9));
    row("stack information notification", Hex("6082000e 04020102 30820006 020109 020100"), notify(0x0102, 9, 0, 0));
    row("SFP receive level notification", Hex("6082000e 04020201 30820006 020106 020101"), notify(0x0201, 6, 1, 0));
    row("transmit load notification", Hex("60820011 04020501 30820009 020106 020103 020102"),
        notify(0x0501, 6, 3, 2));
    // word1 comes from the outer SEQUENCE; word2 to word4 and the address come from the inner one.
    // The ffff after the type is passed over, or the outer SEQUENCE would not be found.
    row("second manager: a longer type string is skipped past",
        Hex("60820022 04040c01ffff 30820018 020100 30820011 020100 020101 02010c 0406020000000099"),
        Packet(4, 0, [](UWPCBody &b) {
            b.eventNotifyTrap.notifyType = 0x0C01;
            b.eventNotifyTrap.word3 = 1;
            b.eventNotifyTrap.word4 = 12;
            SetMac(b.eventNotifyTrap.mac, Hex("020000000099"));
        }));

    // ---- kind 5 ----
    row("UpdateReady request carries the image's first 512 octets",
        Hex("60820204 04820200") + QByteArray(512, 'h'), Packet(5, 0, [](UWPCBody &b) {
            memset(b.updateReadyRequest.header, 'h', WPC_FW_BLOCK_MAX);
            b.updateReadyRequest.length = WPC_FW_BLOCK_MAX;
        }));
    row("UpdateReady reply", Hex("61820003 020102"), Packet(5, 1, [](UWPCBody &b) { b.statusReply.status = 2; }));
    // An empty OCTET STRING marks the end, sent under the number after the last data block: 2
    // follows block 1. The bulk transfer differs, as its empty last block has number 0.
    row("UpdateData request: the end marker", Hex("62820005 020102 0400"),
        Packet(5, 2, [](UWPCBody &b) { b.updateDataRequest.blockNumber = 2; }));
    row("UpdateData reply", Hex("63820003 020100"), Packet(5, 3, [](UWPCBody &) {}));

    // ---- kind 8 ----
    row("bulk init of a write: 3000 octets, window 2, blocks of 1452",
        Hex("60820017 020100 020101 02020bb8 0404deadbeef 020102 020205ac"), Packet(8, 0, [](UWPCBody &b) {
            // totalLength 3000 is 0bb8 and blockSize 1452 is 05ac. The body adds up to 3 + 3 + 4 +
            // 6 + 3 + 4 = 23 octets (17).
            b.bulkInitRequest.fileType = 1;
            b.bulkInitRequest.totalLength = 3000;
            memcpy(b.bulkInitRequest.value, "\xde\xad\xbe\xef", 4);
            b.bulkInitRequest.valueType = WPC_VALUE_OCTETS;
            b.bulkInitRequest.octetLength = 4;
            b.bulkInitRequest.window = 2;
            b.bulkInitRequest.blockSize = 1452;
        }));
    row("bulk init of a read", Hex("60820012 020102 020100 020100 0500 020164 020205ac"),
        Packet(8, 0, [](UWPCBody &b) {
            // A read is direction 2 and sends totalLength 0 and a NULL as value. window and
            // blockSize are still given.
            b.bulkInitRequest.direction = 2;
            b.bulkInitRequest.valueType = WPC_VALUE_NULL;
            b.bulkInitRequest.window = 100;
            b.bulkInitRequest.blockSize = 1452;
        }));
    row("bulk init reply proposing window 20 and blocks of 512",
        Hex("6182000f 020102 020100 0500 020114 02020200"), Packet(8, 1, [](UWPCBody &b) {
            b.bulkInitReply.status = 2;
            b.bulkInitReply.valueType = WPC_VALUE_NULL;
            b.bulkInitReply.window = 20;
            b.bulkInitReply.blockSize = 512;
        }));
    row("bulk transfer request", Hex("6282000b 020100 020101 0403616263"), Packet(8, 2, [](UWPCBody &b) {
            b.bulkTransferRequest.blockNumber = 1;
            memcpy(b.bulkTransferRequest.data, "abc", 3);
            b.bulkTransferRequest.dataLength = 3;
            // The expected octets hold no element for this flag. The row can set it because
            // operation 2 of kind 8 is only encoded; with a decoder in the table the comparison
            // would fail, as the flag could not come back.
            b.bulkTransferRequest.ackWanted = true; // not sent
        }));
    row("bulk transfer request: the empty last block is number 0", Hex("62820008 020100 020100 0400"),
        Packet(8, 2, [](UWPCBody &) {}));
    row("bulk transfer reply", Hex("6382000b 020100 020104 0403787978"), Packet(8, 3, [](UWPCBody &b) {
            b.bulkTransferReply.blockNumber = 4;
            memcpy(b.bulkTransferReply.data, "xyx", 3);
            b.bulkTransferReply.dataLength = 3;
        }));
    // 1500 octets (05dc) come in, more than the 1452 of a block. The rest is cut off and
    // dataLength gives 1452.
    row("bulk transfer reply longer than a block keeps 1452",
        Hex("638205e6 020100 020104 048205dc") + QByteArray(1500, 'd'), Packet(8, 3, [](UWPCBody &b) {
            b.bulkTransferReply.blockNumber = 4;
            memset(b.bulkTransferReply.data, 'd', WPC_BULK_BLOCK_MAX);
            b.bulkTransferReply.dataLength = WPC_BULK_BLOCK_MAX;
        }), true);
}

void TestProtocolCodec::bodies()
{
    QFETCH(QByteArray, body);
    QFETCH(StWPCSwitchPacket, packet);
    QFETCH(bool, decodeOnly);

    const StWPCMessageRow *decoder = CWinPcapBer::FindDecoder(packet.kind, packet.operation);
    const StWPCMessageRow *encoder = CWinPcapBer::FindEncoder(packet.kind, packet.operation);
    // The lookup can give a row that has no decode function, so finding a row is not enough.
    const bool decodes = decoder && decoder->decode;
    // Without these two checks a row with a mistyped kind or operation would run neither half
    // below and pass without testing anything.
    QVERIFY2(decodes || encoder, "the table has no coder for this row");
    QVERIFY2(decodes || !decodeOnly, "a decode-only row needs a decoder");

    if (decodes) {
        StWPCSwitchPacket got{};
        // The decoded body is compared byte by byte, so it starts as cleared as the expected one
        // from Packet.
        memset(&got.body, 0, sizeof got.body);
        QCOMPARE(Decode(got, Envelope(int(packet.kind), 7, body)), 0);
        QCOMPARE(got.operation, packet.operation);
        QCOMPARE(got.messageId, 7);
        const QString difference = BodyDifference(got.body, packet.body);
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
        // Has to come before the loop: QCOMPARE leaves the test when the sizes differ, so the
        // index below is valid for both lists.
        QCOMPARE(got.extValues.size(), packet.extValues.size());
        for (int i = 0; i < got.extValues.size(); ++i)
            QVERIFY2(memcmp(&got.extValues[i], &packet.extValues[i], sizeof(ExtFuncStdValue)) == 0,
                     qPrintable(QStringLiteral("value %1 differs").arg(i)));
    }
    if (encoder && !decodeOnly) {
        StWPCSwitchPacket out = packet;
        out.messageId = 7;
        // The addresses are the switch's as sender and ours as target even for messages that we
        // send, because Envelope builds the expected octets that way round.
        SetMac(out.senderMac, kSwitchMac);
        SetMac(out.targetMac, kOwnMac);
        int rc = -1;
        const QByteArray encoded = Encode(out, &rc);
        QCOMPARE(rc, 0);
        const QByteArray expected = Envelope(int(packet.kind), 7, body);
        QCOMPARE(encoded.left(expected.size()).toHex(), expected.toHex());
        // Whatever follows the message must be zeros up to 46 octets in all. An empty body gives 4
        // + 22 + 4 = 30 octets and so 16 zeros; from 46 octets on, nothing may follow.
        QCOMPARE(encoded.mid(expected.size()), QByteArray(qMax(0, WPC_PAYLOAD_MIN - expected.size()), '\0'));
    }
}

// The kinds and operations as the protocol lists them, with their direction and where
// the receive thread sends them.
void TestProtocolCodec::messageTableFollowsTheKinds_data()
{
    QTest::addColumn<quint32>("kind");
    QTest::addColumn<quint32>("operation");
    QTest::addColumn<bool>("sent");
    QTest::addColumn<bool>("received");
    QTest::addColumn<eWPCRoute>("route");

    auto row = [](quint32 kind, quint32 op, bool sent, bool received, eWPCRoute route) {
        QTest::addRow("kind %u operation %u", kind, op) << kind << op << sent << received << route;
    };
    // The one message here that goes both ways: we send it, and it also arrives from others, so it
    // has a route of its own.
    row(0, 0, true, true, WPC_ROUTE_SEARCH_REQUEST);
    row(0, 1, false, true, WPC_ROUTE_SEARCH_REPLY);
    // A message that is only sent gets no route to the receive side. messageTableInvariants checks
    // the same rule over the whole table.
    row(0, 2, true, false, WPC_ROUTE_IGNORE);
    row(0, 3, false, true, WPC_ROUTE_WAITER);
    row(0, 4, true, false, WPC_ROUTE_IGNORE);
    row(0, 5, false, true, WPC_ROUTE_WAITER);
    row(0, 6, true, false, WPC_ROUTE_IGNORE);
    row(0, 8, true, false, WPC_ROUTE_IGNORE);
    row(0, 9, false, true, WPC_ROUTE_WAITER);
    row(0, 12, true, false, WPC_ROUTE_IGNORE);
    row(0, 13, false, true, WPC_ROUTE_WAITER);
    row(0, 14, true, false, WPC_ROUTE_IGNORE);
    for (quint32 op = 20; op <= 23; ++op)
        row(0, op, false, true, WPC_ROUTE_TRAP);
    for (quint32 op = 24; op <= 26; ++op)
        row(1, op, false, true, WPC_ROUTE_TRAP);
    row(2, 2, true, false, WPC_ROUTE_IGNORE);
    row(2, 3, false, true, WPC_ROUTE_WAITER);
    row(2, 4, true, false, WPC_ROUTE_IGNORE);
    row(2, 5, false, true, WPC_ROUTE_WAITER);
    row(3, 1, false, true, WPC_ROUTE_WAITER);
    row(4, 0, false, true, WPC_ROUTE_TRAP);
    row(5, 0, true, false, WPC_ROUTE_IGNORE);
    row(5, 1, false, true, WPC_ROUTE_WAITER);
    row(5, 2, true, false, WPC_ROUTE_IGNORE);
    row(5, 3, false, true, WPC_ROUTE_WAITER);
    row(8, 0, true, false, WPC_ROUTE_IGNORE);
    row(8, 1, false, true, WPC_ROUTE_WAITER);
    row(8, 2, true, false, WPC_ROUTE_IGNORE);
    row(8, 3, false, true, WPC_ROUTE_WAITER); // every frame of a bulk read window
    // Not in the protocol: refused on receipt, or (kinds 3 and 5) accepted and ignored.
    row(0, 7, false, false, WPC_ROUTE_IGNORE);
    row(0, 31, false, false, WPC_ROUTE_IGNORE);
    // Operation 20 exists for kind 0 but not for kind 1, so the lookup has to use the kind and not
    // the operation alone.
    row(1, 20, false, false, WPC_ROUTE_IGNORE);
    row(4, 1, false, false, WPC_ROUTE_IGNORE);
    row(6, 0, false, false, WPC_ROUTE_IGNORE);
    row(9, 0, false, false, WPC_ROUTE_IGNORE);
}

void TestProtocolCodec::messageTableFollowsTheKinds()
{
    QFETCH(quint32, kind);
    QFETCH(quint32, operation);
    QFETCH(bool, sent);
    QFETCH(bool, received);
    QFETCH(eWPCRoute, route);

    QCOMPARE(CWinPcapBer::FindEncoder(kind, operation) != nullptr, sent);
    const StWPCMessageRow *decoder = CWinPcapBer::FindDecoder(kind, operation);
    // A row may be there without a decode function, and such a message counts as not received.
    QCOMPARE(decoder != nullptr && decoder->decode != nullptr, received);
    QCOMPARE(CWinPcapBer::GetRoute(kind, operation), route);

    // On the wire: a received message decodes with its operation set; a message this
    // system only sends is refused, except kinds 3 and 5, which are accepted without a
    // body and keep no operation, so the receive thread ignores them.
    if (received)
        return;
    StWPCSwitchPacket p{};
    const int rc = Decode(p, Envelope(int(kind), 1, App(int(operation), QByteArray())));
    const bool tolerated = kind == WPC_KIND_EXTENDED || kind == WPC_KIND_UPDATE;
    QCOMPARE(rc, tolerated ? 0 : -1);
    QCOMPARE(p.operation, WPC_OP_NONE);
    // Uses what the decoder left in the record, as a receiver would. With no operation set, even
    // an accepted message has to end up ignored.
    QCOMPARE(CWinPcapBer::GetRoute(p.kind, p.operation), WPC_ROUTE_IGNORE);
}

void TestProtocolCodec::messageTableInvariants()
{
    int count = 0;
    const StWPCMessageRow *rows = CWinPcapBer::MessageTable(&count);
    QVERIFY(count > 0);
    QSet<quint64> seen;
    for (int i = 0; i < count; ++i) {
        const StWPCMessageRow &r = rows[i];
        const QString name = QString::fromLatin1(r.name);
        QVERIFY2(!seen.contains(quint64(r.kind) << 32 | r.operation), qPrintable(name + " twice"));
        // Kind and operation together are the key, the kind in the upper 32 bits. Two rows with
        // the same key would leave it to their order which one a lookup finds.
        seen.insert(quint64(r.kind) << 32 | r.operation);
        if (r.operation == WPC_OP_ANY) {
            // A row for any operation of a kind may carry neither coder nor route. It only lets
            // the kind through, and the message is then ignored.
            QVERIFY2(!r.decode && !r.encode && r.route == WPC_ROUTE_IGNORE, qPrintable(name));
            continue;
        }
        // The operation is sent in the five tag bits of the application octet. 31 is not usable
        // there, as the writer refuses it.
        QVERIFY2(r.operation < 31, qPrintable(name));
        QVERIFY2(r.decode || r.encode, qPrintable(name + " has no coder"));
        // Only what is received has a route; what is only sent goes nowhere.
        QVERIFY2((r.route != WPC_ROUTE_IGNORE) == (r.decode != nullptr), qPrintable(name));
        // Every row is the one its own lookup finds.
        if (r.decode)
            QCOMPARE(CWinPcapBer::FindDecoder(r.kind, r.operation), &r);
        // Compares addresses, not contents: an earlier row that matched the same message would be
        // returned instead and make this fail.
        if (r.encode)
            QCOMPARE(CWinPcapBer::FindEncoder(r.kind, r.operation), &r);
    }
}

void TestProtocolCodec::macFieldsArePaddedOrCut()
{
    // A four-octet sender reads as those four and two zeros; an eight-octet target
    // gives its first six and the body after it is still found.
    const QByteArray payload = Seq(Int(0) + Int(7) + Oct(Hex("a1a2a3a4")) + Oct(Hex("b1b2b3b4b5b6b7b8"))
                                   + App(WPC_OP_LINKDOWN_TRAP, Int(4)));
    // The payload is put together from its parts because Envelope would write the usual six-octet
    // addresses.
    StWPCSwitchPacket p{};
    QCOMPARE(Decode(p, payload), 0);
    QCOMPARE(Bytes(p.senderMac, 6).toHex(), QByteArray("a1a2a3a40000"));
    QCOMPARE(Bytes(p.targetMac, 6).toHex(), QByteArray("b1b2b3b4b5b6"));
    QCOMPARE(p.operation, quint32(WPC_OP_LINKDOWN_TRAP));
    QCOMPARE(p.body.linkDownTrap.port, 4);
}

void TestProtocolCodec::malformed_data()
{
    QTest::addColumn<QByteArray>("payload");
    const QByteArray trap = App(WPC_OP_LINKUP_TRAP, Int(3) + Int(2));
    // The four fields in front of the application element, for rows that need a wrong length or
    // octet where Envelope would write a correct one.
    const QByteArray head = Int(0) + Int(1) + Oct(kSwitchMac) + Oct(kOwnMac);

    // The envelope.
    QTest::newRow("empty payload") << QByteArray();
    QTest::newRow("first octet not SEQUENCE") << QByteArray(1, char(0x31)) + Envelope(0, 1, trap).mid(1);
    // The length claims 255 octets, but the fields and the trap have only 22 + 10 = 32.
    QTest::newRow("envelope length past the end") << Hex("308200ff") + head + trap;
    // 16 octets end inside the target address: kind, id and sender take 14, and the target needs
    // eight more. The octets are there in the payload, but they lie outside the envelope.
    QTest::newRow("envelope shorter than its message") << Hex("30820010") + head + trap;
    QTest::newRow("kind not an INTEGER") << Seq(Hex("040100 020101 0406000000000000 0406000000000000") + trap);
    QTest::newRow("sender MAC with INTEGER tag") << Seq(Int(0) + Int(1) + Hex("0206a0dee1122333") + Oct(kOwnMac) + trap);
    QTest::newRow("target MAC length past the end") << Seq(Int(0) + Int(1) + Oct(kSwitchMac) + Hex("0440020000"));
    // Operation 20 is 74 when sent properly. 54 is the same without the constructed bit, and b4 in
    // the next row has the context class in place of the application class.
    QTest::newRow("application octet 0x40 (primitive)") << Envelope(0, 1, Hex("54820000"));
    QTest::newRow("application octet 0xA0 (context class)") << Envelope(0, 1, Hex("b4820000"));
    QTest::newRow("application element length past the end") << Seq(head + Hex("748200ff 020103 020102"));
    QTest::newRow("operation 31 of kind 0 is unknown") << Envelope(0, 1, Hex("7f820000"));
    QTest::newRow("outgoing-only operation 8 of kind 0") << Envelope(0, 1, App(8, QByteArray()));
    QTest::newRow("kind 6 does not occur") << Envelope(6, 1, trap);
    QTest::newRow("kind 9 does not occur") << Envelope(9, 1, trap);

    // Bodies: a field missing, of the wrong tag, or longer than what holds it.
    QTest::newRow("link-up trap missing its speed") << Envelope(0, 1, App(WPC_OP_LINKUP_TRAP, Int(3)));
    QTest::newRow("link-up trap speed runs past its body")
        << Envelope(0, 1, Hex("74820004 020103 0201") + Hex("05"));
    QTest::newRow("status reply of an OCTET STRING") << Envelope(0, 1, App(WPC_OP_FWUP_READY_REPLY, Oct("\x02")));
    QTest::newRow("INTEGER length past its body") << Envelope(0, 1, App(WPC_OP_LINKUP_TRAP, Hex("02090001")));
    // Four octets of ff are 4294967295, which is -1 in a signed 32-bit number. A bounds check made
    // on such a number would let it through, so the row makes sure that the length is refused.
    QTest::newRow("INTEGER with a huge long-form length")
        << Envelope(0, 1, App(WPC_OP_LINKUP_TRAP, Hex("0284ffffffff01")));
    QTest::newRow("search reply port entry is an INTEGER")
        << Envelope(0, 1, App(1, Int(1) + Oct(kSwitchMac) + Int(2) + Oct("M") + Oct("S") + Seq(Oct(kOwnMac) + Int(5))));
    QTest::newRow("search reply port list is no SEQUENCE")
        << Envelope(0, 1, App(1, Int(1) + Oct(kSwitchMac) + Int(2) + Oct("M") + Oct("S") + Hex("31820000")));
    QTest::newRow("search reply port list longer than the payload")
        << Envelope(0, 1, App(1, Int(1) + Oct(kSwitchMac) + Int(2) + Oct("M") + Oct("S") + Hex("30820100")
                                     + Oct(kOwnMac)));
    // The SEQUENCE claims one entry and two octets of the next; the rest of that entry
    // follows the SEQUENCE inside the body, where the list must not reach.
    QTest::newRow("search reply port list claims more than its SEQUENCE holds")
        << Envelope(0, 1, App(1, Int(1) + Oct(kSwitchMac) + Int(2) + Oct("M") + Oct("S")
                                     + Hex("3082000a 0406020000000001 0406 020000000002")));
    QTest::newRow("search request agent list claims more than its SEQUENCE holds")
        << Envelope(0, 1, App(0, Int(30) + Oct(kOwnMac) + Hex("30820004 04060200 0000aa")));
    // The body is well formed, but the type is not one that the decoder handles, and an unknown
    // type is refused, not passed on with empty words.
    QTest::newRow("event notification of type 0x0301")
        << Envelope(4, 1, App(0, Oct(Hex("0301")) + Seq(Int(1) + Int(2))));
    QTest::newRow("event notification SEQUENCE longer than the payload")
        << Envelope(4, 1, App(0, Oct(Hex("0101")) + Hex("308200ff") + Int(1)));
    // The SEQUENCE claims seven octets: two INTEGERs of three and the identifier 02 of a third.
    // The length and value of that third one come after the SEQUENCE and must not be used.
    QTest::newRow("event notification INTEGER runs past its SEQUENCE")
        << Envelope(4, 1, App(0, Oct(Hex("0101")) + Hex("30820007 020103 020104 02") + Hex("0109")));
    // The inner SEQUENCE of 11 octets ends right after the 04 06 of the address. The six octets of
    // the address still lie in the outer SEQUENCE, so only the inner bound can refuse them.
    QTest::newRow("second manager MAC runs past its inner SEQUENCE")
        << Envelope(4, 1, App(0, Oct(Hex("0c01")) + Seq(Int(0) + Hex("3082000b 020100 020100 02010c 0406")
                                                          + Hex("020000000099"))));
    QTest::newRow("function reply NULL with a non-zero long length")
        << Envelope(0, 1, App(9, Int(0) + Int(0) + Hex("05810100")));
    QTest::newRow("function reply value identifier 0x30") << Envelope(0, 1, App(9, Int(0) + Int(0) + Hex("30820000")));
    QTest::newRow("function reply without a value") << Envelope(0, 1, App(9, Int(0) + Int(0)));
    QTest::newRow("extended reply NULL of length 1")
        << Envelope(3, 1, App(1, Int(0) + Int(0) + Seq(Int(1) + Hex("050100"))));
    QTest::newRow("extended reply constructed INTEGER tag")
        << Envelope(3, 1, App(1, Int(0) + Int(0) + Seq(Hex("220101"))));
    QTest::newRow("extended reply tag above 0x3F") << Envelope(3, 1, App(1, Int(0) + Int(0) + Seq(Hex("4000"))));
    QTest::newRow("extended reply without its SEQUENCE") << Envelope(3, 1, App(1, Int(0) + Int(0) + Int(1)));
    // The nested SEQUENCE has three octets, 02 02 01, so its INTEGER lacks its second octet. The
    // 00 that follows belongs to the outer list.
    QTest::newRow("extended reply value runs past a nested SEQUENCE")
        << Envelope(3, 1, App(1, Int(0) + Int(0) + Seq(Hex("3003 020201") + Hex("00"))));
    QTest::newRow("bulk init reply value BOOLEAN")
        << Envelope(8, 1, App(1, Int(0) + Int(0) + Hex("010100") + Int(1) + Int(512)));
    QTest::newRow("bulk transfer reply without data") << Envelope(8, 1, App(3, Int(0) + Int(1)));
    QTest::newRow("AP transfer reply without data") << Envelope(2, 1, App(5, Int(0) + Int(0)));
}

void TestProtocolCodec::malformed()
{
    QFETCH(QByteArray, payload);
    StWPCSwitchPacket p{};
    QCOMPARE(Decode(p, payload), -1);
    // A receiver that looks only at the operation must not act on half a message, so a refusal
    // leaves none set.
    QCOMPARE(p.operation, WPC_OP_NONE);
}

void TestProtocolCodec::everyTruncationIsRejected_data()
{
    QTest::addColumn<QByteArray>("payload");
    QTest::newRow("link-up trap") << Envelope(0, 9, App(WPC_OP_LINKUP_TRAP, Int(3) + Int(2)));
    QTest::newRow("PoE trap") << Envelope(1, 9, App(WPC_OP_POE_TRAP, Int(3) + Int(13)));
    QTest::newRow("function reply with text")
        << Envelope(0, 9, App(WPC_OP_FUNCTION_REPLY, Int(0) + Int(0) + Oct("switch-1")));
    QTest::newRow("search reply")
        << Envelope(0, 9, App(1, Int(1) + Oct(kSwitchMac) + Int(2) + Oct("JXQ4710-8G") + Oct("sys")
                                     + Seq(Oct(kOwnMac) + Oct(kSwitchMac))));
    QTest::newRow("second manager notification")
        << Envelope(4, 9, App(0, Oct(Hex("0c01")) + Seq(Int(0) + Seq(Int(0) + Int(1) + Int(7) + Oct(kOwnMac)))));
    QTest::newRow("bulk init reply")
        << Envelope(8, 9, App(1, Int(2) + Int(0) + Oct(Hex("01020304")) + Int(20) + Int(512)));
}

void TestProtocolCodec::everyTruncationIsRejected()
{
    QFETCH(QByteArray, payload);
    StWPCSwitchPacket p{};
    // The uncut payload has to decode first; otherwise the refusals below could come from a
    // mistake in the row and prove nothing.
    QCOMPARE(Decode(p, payload), 0);
    // The lengths inside stay as they were, so at each cut the envelope claims more than is there.
    // Missing fields behind consistent lengths are the subject of everyBodyFieldIsRequired.
    for (int cut = 0; cut < payload.size(); ++cut)
        QVERIFY2(Decode(p, payload.left(cut)) == -1, qPrintable(QStringLiteral("accepted a cut at %1").arg(cut)));
}

// Bodies whose every field is required, cut at every octet and closed again with
// consistent lengths: the body decoder itself must notice what is missing.
void TestProtocolCodec::everyBodyFieldIsRequired_data()
{
    // Only the content is given, because the test closes it again with App and Envelope, which
    // work out the lengths for each cut. Messages with an optional field, such as the Init reply,
    // do not belong here.
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("operation");
    QTest::addColumn<QByteArray>("content"); // inside the application element

    QTest::newRow("link-up trap") << 0 << 20 << Hex("020103 020105");
    QTest::newRow("backup trap") << 1 << 24 << Hex("020107 020103");
    QTest::newRow("status reply") << 5 << 3 << Hex("020100");
    // The list has one entry so that cuts also fall inside an entry. A cut at 11 removes the list
    // altogether, which must be refused too: an empty list still needs its SEQUENCE.
    QTest::newRow("search request") << 0 << 0 << Hex("02011e 0406020000000001 30820008 0406020000000002");
    QTest::newRow("search reply") << 0 << 1 << Hex("020101 040600a0de112233 020102 0401 4d 0401 53 30820008 0406020000000001");
    QTest::newRow("function reply") << 0 << 9 << Hex("020100 020100 0403616263");
    QTest::newRow("system monitoring") << 4 << 0 << Hex("04020101 30820009 020103 020104 020109");
    QTest::newRow("second manager") << 4 << 0 << Hex("04020c01 30820018 020100 30820011 020100 020101 02010c 0406020000000099");
    QTest::newRow("AP init reply") << 2 << 3 << Hex("020100 0500");
    QTest::newRow("AP transfer reply") << 2 << 5 << Hex("020100 020100 0403616263");
    QTest::newRow("bulk init reply") << 8 << 1 << Hex("020100 020100 0500 020114 02020200");
    QTest::newRow("bulk transfer reply") << 8 << 3 << Hex("020100 020104 0403787978");
    QTest::newRow("extended reply") << 3 << 1 << Hex("020100 020100 30820006 020101 04016a");
}

void TestProtocolCodec::everyBodyFieldIsRequired()
{
    QFETCH(int, kind);
    QFETCH(int, operation);
    QFETCH(QByteArray, content);
    StWPCSwitchPacket p{};
    QCOMPARE(Decode(p, Envelope(kind, 3, App(operation, content))), 0);
    // Starts at 0, an empty body, so a message in this table may not be valid without content.
    for (int cut = 0; cut < content.size(); ++cut)
        QVERIFY2(Decode(p, Envelope(kind, 3, App(operation, content.left(cut)))) == -1,
                 qPrintable(QStringLiteral("accepted the body cut at %1").arg(cut)));
}

void TestProtocolCodec::encoderRefusals_data()
{
    // Three columns: the record, the room given to the encoder and its result. In these rows 2
    // stands for a record or argument that the encoder does not take, and -1 for a missing
    // encoder, a data block over its limit or lack of room.
    QTest::addColumn<StWPCSwitchPacket>("packet");
    QTest::addColumn<int>("capacity");
    QTest::addColumn<int>("result");

    QTest::newRow("no encoder for kind 0 operation 9") << Packet(0, 9, [](UWPCBody &) {}) << 1600 << -1;
    QTest::newRow("extended request for a function without an element type") << Packet(3, 0, [](UWPCBody &b) {
        b.extendedRequest.functionId = 0x0106;
        // Only has to be a pointer that is not null. It points into the record being built, which
        // no longer exists when the row runs, so the encoder must refuse the function id before it
        // reads any element.
        b.extendedRequest.elements = &b;
        b.extendedRequest.elementCount = 1;
    }) << 1600 << 2;
    QTest::newRow("function request with value kind 3") << Packet(0, 8, [](UWPCBody &b) {
        b.functionRequest.valueKind = 3;
    }) << 1600 << 2;
    QTest::newRow("function request with index kind 13") << Packet(0, 8, [](UWPCBody &b) {
        b.functionRequest.valueKind = WPC_VALUE_NULL;
        b.functionRequest.indexKind = 13;
    }) << 1600 << 2;
    QTest::newRow("function request text longer than its area") << Packet(0, 8, [](UWPCBody &b) {
        b.functionRequest.valueKind = WPC_VALUE_OCTETS;
        b.functionRequest.valueLength = 73;
    }) << 1600 << 2;
    QTest::newRow("bulk init with value type 3") << Packet(8, 0, [](UWPCBody &b) {
        b.bulkInitRequest.valueType = 3;
    }) << 1600 << 2;
    QTest::newRow("AP init with an OCTET STRING of nine") << Packet(2, 2, [](UWPCBody &b) {
        b.apFileInitRequest.valueType = WPC_VALUE_OCTETS;
        b.apFileInitRequest.octetLength = 9;
    }) << 1600 << 2;
    QTest::newRow("FwUp data block longer than 512") << Packet(0, 4, [](UWPCBody &b) {
        b.fwUpDataRequest.dataLength = 513;
    }) << 1600 << -1;
    QTest::newRow("bulk block longer than 1452") << Packet(8, 2, [](UWPCBody &b) {
        b.bulkTransferRequest.dataLength = 1453;
    }) << 1600 << -1;
    // With 32 agents the message needs 4 + 22 + 4 + 3 + 8 + 4 + 256 = 301 octets, so the 64 run
    // out while the list is being written.
    QTest::newRow("room runs out inside the search request") << Packet(0, 0, [](UWPCBody &b) {
        b.searchRequest.agentCount = 32;
    }) << 64 << -1;
    // The data alone would fit in 520, but the envelope, its fields and the two headers in the
    // body bring it to 4 + 22 + 4 + 4 + 512 = 546.
    QTest::newRow("a 512-octet header does not fit in 520") << Packet(5, 0, [](UWPCBody &b) {
        b.updateReadyRequest.length = 512;
    }) << 520 << -1;
    // The message itself has only 30 octets and would fit. The encoder asks for room for the
    // padded size of 46 before it starts.
    QTest::newRow("capacity below 46") << Packet(0, 14, [](UWPCBody &) {}) << 45 << 2;
}

void TestProtocolCodec::encoderRefusals()
{
    QFETCH(StWPCSwitchPacket, packet);
    QFETCH(int, capacity);
    QFETCH(int, result);
    QByteArray buf(capacity, '\0');
    // Starts at a value that is neither 0 nor a likely length, so the check below shows that a
    // refusal really resets it.
    int length = 99;
    QCOMPARE(CWinPcapBer::BerEncode(reinterpret_cast<quint8 *>(buf.data()), &length, packet, capacity), result);
    // For a capacity below 46 the test leaves open what length holds, so callers should go by the
    // result there.
    if (capacity >= WPC_PAYLOAD_MIN)
        QCOMPARE(length, 0);
}

void TestProtocolCodec::paddingAndEnvelopeLength()
{
    StWPCSwitchPacket p = Packet(0, WPC_OP_RELEASE, [](UWPCBody &) {});
    quint8 buf[64];
    int length = 99;
    QCOMPARE(CWinPcapBer::BerEncode(nullptr, &length, p, 64), 2);
    QCOMPARE(CWinPcapBer::BerEncode(buf, nullptr, p, 64), 2);

    // A short message is padded to 46; a message of 46 octets or more is not, and the
    // envelope length never counts the padding.
    int rc = -1;
    const QByteArray release = Encode(p, &rc);
    QCOMPARE(rc, 0);
    QCOMPARE(release.size(), WPC_PAYLOAD_MIN);
    // The length is 22 octets of fields and 4 for the empty application element, 26 (1a), although
    // 46 octets are sent.
    QCOMPARE(release.left(4).toHex(), Hex("3082001a").toHex());
    p = Packet(0, 0, [](UWPCBody &b) { b.searchRequest.agentCount = 1; });
    const QByteArray one = Encode(p, &rc);
    QCOMPARE(rc, 0);
    // 45 is the size of a search request without agents, and one agent adds an entry of eight
    // octets. 53 is above the minimum, so no padding follows.
    QCOMPARE(one.size(), 45 + 8);
    // The envelope's length leaves out its own four octets: 53 - 4 = 49. Looking at the low length
    // octet alone is enough as long as the message stays below 256.
    QCOMPARE(quint8(one[3]), quint8(one.size() - 4));
}

void TestProtocolCodec::bulkRepliesAreIndependent()
{
    // Nothing survives from one bulk message to the next: encoding the init of a read
    // does not change how replies decode, and each reply holds only its own block.
    const QByteArray first = Envelope(8, 4, App(3, Int(0) + Int(1) + Oct("aaa")));
    const QByteArray second = Envelope(8, 4, App(3, Int(0) + Int(2) + Oct("b")));
    StWPCSwitchPacket before{};
    // Decoded before the read's init is encoded, so it serves as the reference for both
    // comparisons further down.
    QCOMPARE(Decode(before, second), 0);

    StWPCSwitchPacket init = Packet(8, 0, [](UWPCBody &b) {
        b.bulkInitRequest.direction = 2;
        b.bulkInitRequest.valueType = WPC_VALUE_NULL;
    });
    int rc = -1;
    Encode(init, &rc);
    QCOMPARE(rc, 0);

    StWPCSwitchPacket a{};
    StWPCSwitchPacket b{};
    QCOMPARE(Decode(a, first), 0);
    QCOMPARE(Decode(b, second), 0);
    QCOMPARE(a.body.bulkTransferReply.blockNumber, 1u);
    QCOMPARE(Bytes(a.body.bulkTransferReply.data, 4), Hex("61616100"));
    QCOMPARE(b.body.bulkTransferReply.blockNumber, 2u);
    QCOMPARE(b.body.bulkTransferReply.dataLength, 1u);
    QCOMPARE(Bytes(b.body.bulkTransferReply.data, 4), Hex("62000000")); // nothing of the first block
    QVERIFY(BodyDifference(b.body, before.body).isEmpty());

    // The same reply decoded into a record that held another message gives the same.
    QCOMPARE(Decode(a, second), 0);
    // The record held block 1 with its three octets just before. A decoder that wrote only the one
    // octet it received would leave two of them behind, and this comparison would find them.
    QVERIFY(BodyDifference(a.body, before.body).isEmpty());
}

void TestProtocolCodec::decodeResetsWhatTheFrameDoesNotCarry()
{
    // A status reply followed by an Init reply without a status: the Init status must
    // not be the earlier reply's word, even when the same record is reused.
    StWPCSwitchPacket p{};
    // The same record goes through the whole test, so the order matters: each message puts in the
    // value that the next one must not show.
    QCOMPARE(Decode(p, Envelope(0, 1, App(WPC_OP_FWUP_READY_REPLY, Int(2)))), 0);
    QCOMPARE(p.body.statusReply.status, 2);
    QCOMPARE(Decode(p, Envelope(0, 2, App(WPC_OP_INIT_REPLY, QByteArray()))), 0);
    QCOMPARE(p.body.statusReply.status, 0);
    // A short search reply zeroes the port entries it does not carry.
    QCOMPARE(Decode(p, Envelope(0, 3, App(1, Int(1) + Oct(kSwitchMac) + Int(2) + Oct("X") + Oct("")
                                                 + Seq(Oct(kOwnMac) + Oct(kOwnMac))))), 0);
    QCOMPARE(Decode(p, Envelope(0, 4, App(1, Int(1) + Oct(kSwitchMac) + Int(2) + Oct("JXQ4710-8G") + Oct("")
                                                 + Seq(Oct(kOwnMac))))), 0);
    QCOMPARE(p.body.searchReply.portCount, 1u);
    // The reply before this one put an address into this second entry, so the zeros can only come
    // from clearing the list.
    QCOMPARE(Bytes(p.body.searchReply.portMacs[1], 6), QByteArray(6, '\0'));
    QCOMPARE(QByteArray(p.body.searchReply.modelName), QByteArray("JXQ4710-8G"));
    // A function reply's NULL leaves no INTEGER of the one before.
    QCOMPARE(Decode(p, Envelope(0, 5, App(9, Int(0) + Int(0) + Int(-5)))), 0);
    QCOMPARE(Decode(p, Envelope(0, 6, App(9, Int(0) + Int(0) + Hex("0500")))), 0);
    // The -5 of the reply before would still be here if the decoder set only the value kind for a
    // NULL.
    QCOMPARE(p.body.functionReply.value.integer, qint64(0));
    // An extended reply's values are not carried into the next message.
    QCOMPARE(Decode(p, Envelope(3, 7, App(1, Int(0) + Int(0) + Seq(Int(1))))), 0);
    QCOMPARE(p.extValues.size(), 1);
    QCOMPARE(Decode(p, Envelope(0, 8, App(WPC_OP_LINKDOWN_TRAP, Int(4)))), 0);
    QVERIFY(p.extValues.isEmpty());
    // A failed decode leaves no operation behind.
    QCOMPARE(Decode(p, Hex("30")), -1);
    QCOMPARE(p.operation, WPC_OP_NONE);
}

// Provides main with a QCoreApplication, so the tests run without a display. The moc output is
// included after it because the class with Q_OBJECT is declared in this source and not in a
// header.
QTEST_GUILESS_MAIN(TestProtocolCodec)
#include "tst_protocol_codec.moc"
