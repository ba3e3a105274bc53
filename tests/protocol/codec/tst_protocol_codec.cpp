#include <QtTest>

#include "protocol/codec/CWinPcapBer.h"

#include <cstring>
#include <limits>

namespace {

const QByteArray kOwnMac = QByteArray::fromHex("020000000001");
const QByteArray kSwitchMac = QByteArray::fromHex("00a0de112233");
const QByteArray kGroup12 = QByteArray::fromHex("034b7c00e812");

// Small writers for building test payloads; the primitives they rest on are pinned
// byte for byte by the primitives table below.
QByteArray Int(qint64 v)
{
    quint8 buf[16];
    int pos = 0;
    int left = sizeof buf;
    CWinPcapBer::BerEncodeInteger(buf, pos, left, v);
    return QByteArray(reinterpret_cast<const char *>(buf), pos);
}

QByteArray Len2(int n)
{
    QByteArray b(3, '\0');
    b[0] = char(0x82);
    b[1] = char(n >> 8);
    b[2] = char(n);
    return b;
}

QByteArray Oct(const QByteArray &data)
{
    QByteArray b;
    b.append(char(0x04));
    if (data.size() < 128) {
        b.append(char(data.size()));
    } else if (data.size() < 256) {
        b.append(char(0x81));
        b.append(char(data.size()));
    } else {
        b.append(Len2(data.size()));
    }
    return b + data;
}

QByteArray Seq(const QByteArray &content) { return QByteArray(1, char(0x30)) + Len2(content.size()) + content; }
QByteArray App(int op, const QByteArray &content) { return QByteArray(1, char(0x60 | op)) + Len2(content.size()) + content; }

QByteArray Envelope(int kind, int id, const QByteArray &body, const QByteArray &sender = kSwitchMac,
                    const QByteArray &target = kOwnMac)
{
    const QByteArray inner = Int(kind) + Int(id) + Oct(sender) + Oct(target) + body;
    return QByteArray(1, char(0x30)) + Len2(inner.size()) + inner;
}

int Decode(StWPCSwitchPacket &p, const QByteArray &payload)
{
    return CWinPcapBer::BerDecode(p, reinterpret_cast<const quint8 *>(payload.constData()), payload.size());
}

QByteArray Encode(const StWPCSwitchPacket &p, int *rc = nullptr, int capacity = WPC_PAYLOAD_MAX)
{
    QByteArray buf(capacity, '\x55');
    int length = 0;
    const int r = CWinPcapBer::BerEncode(reinterpret_cast<quint8 *>(buf.data()), &length, p, capacity);
    if (rc)
        *rc = r;
    return r == 0 ? buf.left(length) : QByteArray();
}

QByteArray Bytes(const quint8 *p, int n) { return QByteArray(reinterpret_cast<const char *>(p), n); }

} // namespace

class TestProtocolCodec : public QObject
{
    Q_OBJECT

private slots:
    void searchRequestExampleByteForByte();
    void primitives_data();
    void primitives();
    void macFieldsArePaddedOrCut();
    void malformed_data();
    void malformed();
    void everyTruncationIsRejected_data();
    void everyTruncationIsRejected();
    void encoderRefusals();
    void functionRequestBody_data();
    void functionRequestBody();
    void functionReplyValues();
    void searchBodies();
    void trapBodies();
    void extendedReplyValues();
    void fileTransferReplies();
    void bulkReadCollectsBlocksApartFromRecords();
    void decodeResetsWhatTheFrameDoesNotCarry();
};

void TestProtocolCodec::searchRequestExampleByteForByte()
{
    StWPCSwitchPacket p{};
    p.kind = WPC_KIND_BASIC;
    p.operation = WPC_OP_SEARCH_REQUEST;
    p.messageId = 5;
    memcpy(p.senderMac, kOwnMac.constData(), 6);
    memcpy(p.targetMac, kGroup12.constData(), 6);
    p.body.searchRequest.value = 30;
    memcpy(p.body.searchRequest.managerMac, kOwnMac.constData(), 6);

    const QByteArray expected = QByteArray::fromHex("30820029" "020100" "020105" "0406020000000001" "0406034b7c00e812"
                                                    "6082000f" "02011e" "0406020000000001" "30820000" "00");
    int rc = -1;
    QCOMPARE(Encode(p, &rc).toHex(), expected.toHex());
    QCOMPARE(rc, 0);

    // And it reads back as the same request.
    StWPCSwitchPacket back{};
    QCOMPARE(Decode(back, expected), 0);
    QCOMPARE(back.messageId, 5);
    QCOMPARE(back.operation, quint32(WPC_OP_SEARCH_REQUEST));
    QCOMPARE(back.body.searchRequest.value, 30);
    QCOMPARE(back.body.searchRequest.agentCount, 0);
    QCOMPARE(Bytes(back.senderMac, 6), kOwnMac);
}

// One table for both directions; rows marked decodeOnly hold forms the reader accepts
// but the writer never produces.
void TestProtocolCodec::primitives_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<qint64>("value");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QByteArray>("wire");
    QTest::addColumn<bool>("decodeOnly");

    auto integer = [](const char *name, qint64 v, const char *hex, bool decodeOnly = false) {
        QTest::newRow(name) << "integer" << v << QByteArray() << QByteArray::fromHex(hex) << decodeOnly;
    };
    integer("INTEGER 0 takes one octet", 0, "020100");
    integer("INTEGER 30", 30, "02011e");
    integer("INTEGER 127 stays one octet", 127, "02017f");
    integer("INTEGER 128 gets a leading zero", 128, "02020080");
    integer("INTEGER 255", 255, "020200ff");
    integer("INTEGER 256", 256, "02020100");
    integer("INTEGER -1 takes nine octets", -1, "020900ffffffffffffffff");
    integer("INTEGER -128 takes nine octets", -128, "020900ffffffffffffff80");
    integer("INTEGER max 64-bit", std::numeric_limits<qint64>::max(), "02087fffffffffffffff");
    integer("INTEGER min 64-bit", std::numeric_limits<qint64>::min(), "0209008000000000000000");
    integer("INTEGER FFFFFE reads as -2", -2, "0203fffffe", true);
    integer("INTEGER of ten octets keeps its last eight", 0x0102030405060708, "020a99880102030405060708", true);
    integer("INTEGER of eight octets is taken as it is", -2, "0208fffffffffffffffe", true);
    integer("INTEGER in long-form length", 5, "02810105", true);
    integer("INTEGER without content reads as 0", 0, "0200", true);

    auto length = [](const char *name, qint64 v, const char *hex, bool decodeOnly = false) {
        QTest::newRow(name) << "length" << v << QByteArray() << QByteArray::fromHex(hex) << decodeOnly;
    };
    length("length 0 short form", 0, "00");
    length("length 127 short form", 127, "7f");
    length("length 128 as 81", 128, "8180");
    length("length 255 as 81", 255, "81ff");
    length("length 256 as 82", 256, "820100");
    length("length 65535 as 82", 65535, "82ffff");
    length("length 0x80 alone reads as 0", 0, "80", true);
    length("length in four octets", 5, "8400000005", true);

    auto octets = [](const char *name, const QByteArray &content, const QByteArray &wire) {
        QTest::newRow(name) << "octets" << qint64(content.size()) << content << wire << false;
    };
    octets("OCTET STRING empty", QByteArray(), QByteArray::fromHex("0400"));
    octets("OCTET STRING of a MAC", kOwnMac, QByteArray::fromHex("0406020000000001"));
    octets("OCTET STRING of 200 uses 81", QByteArray(200, 'a'), QByteArray::fromHex("0481c8") + QByteArray(200, 'a'));
    octets("OCTET STRING of 300 uses 82", QByteArray(300, 'b'), QByteArray::fromHex("0482012c") + QByteArray(300, 'b'));
}

void TestProtocolCodec::primitives()
{
    QFETCH(QString, type);
    QFETCH(qint64, value);
    QFETCH(QByteArray, content);
    QFETCH(QByteArray, wire);
    QFETCH(bool, decodeOnly);

    if (!decodeOnly) {
        QByteArray buf(512, '\0');
        quint8 *b = reinterpret_cast<quint8 *>(buf.data());
        int pos = 0;
        int left = buf.size();
        int rc = -1;
        if (type == "integer")
            rc = CWinPcapBer::BerEncodeInteger(b, pos, left, value);
        else if (type == "length")
            rc = CWinPcapBer::BerEncodeLengthOctet(b, pos, left, int(value));
        else
            rc = CWinPcapBer::BerEncodeOctetString(b, pos, left, reinterpret_cast<const quint8 *>(content.constData()),
                                                   content.size());
        QCOMPARE(rc, 0);
        QCOMPARE(buf.left(pos).toHex(), wire.toHex());
        QCOMPARE(left, buf.size() - pos);

        // One octet short of room: refused, cursor unmoved.
        int shortPos = 0;
        int shortLeft = wire.size() - 1;
        if (type == "integer")
            rc = CWinPcapBer::BerEncodeInteger(b, shortPos, shortLeft, value);
        else if (type == "length")
            rc = CWinPcapBer::BerEncodeLengthOctet(b, shortPos, shortLeft, int(value));
        else
            rc = CWinPcapBer::BerEncodeOctetString(b, shortPos, shortLeft,
                                                   reinterpret_cast<const quint8 *>(content.constData()), content.size());
        QCOMPARE(rc, -1);
        QCOMPARE(shortPos, 0);
    }

    const quint8 *w = reinterpret_cast<const quint8 *>(wire.constData());
    int pos = 0;
    int left = wire.size();
    if (type == "integer") {
        qint64 got = 12345;
        QCOMPARE(CWinPcapBer::BerDecodeInteger(w, pos, left, got), 0);
        QCOMPARE(got, value);
    } else if (type == "length") {
        int got = -1;
        QCOMPARE(CWinPcapBer::BerDecodeLengthOctet(w, pos, left, got), 0);
        QCOMPARE(qint64(got), value);
    } else {
        QByteArray dst(400, 'x');
        int copied = -1;
        int full = -1;
        QCOMPARE(CWinPcapBer::BerDecodeOctetString(w, pos, left, reinterpret_cast<quint8 *>(dst.data()), dst.size(),
                                                   copied, full), 0);
        QCOMPARE(full, content.size());
        QCOMPARE(dst.left(copied), content);
        QCOMPARE(dst.mid(copied), QByteArray(dst.size() - copied, '\0'));
    }
    QCOMPARE(pos, wire.size());
    QCOMPARE(left, 0);

    // Every shorter cut of the same element is refused.
    for (int cut = 0; cut < wire.size(); ++cut) {
        int p = 0;
        int l = cut;
        int rc = 0;
        if (type == "integer") {
            qint64 got = 0;
            rc = CWinPcapBer::BerDecodeInteger(w, p, l, got);
        } else if (type == "length") {
            int got = 0;
            rc = CWinPcapBer::BerDecodeLengthOctet(w, p, l, got);
        } else {
            quint8 dst[8];
            int copied = 0;
            int full = 0;
            rc = CWinPcapBer::BerDecodeOctetString(w, p, l, dst, sizeof dst, copied, full);
        }
        if (type == "length" && cut > 0)
            continue; // a length read alone does not know how much follows
        QVERIFY2(rc == -1, qPrintable(QStringLiteral("accepted a cut at %1").arg(cut)));
    }
}

void TestProtocolCodec::macFieldsArePaddedOrCut()
{
    // A four-octet sender reads as those four and two zeros; an eight-octet target
    // gives its first six and the body after it is still found.
    const QByteArray inner = Int(0) + Int(7) + Oct(QByteArray::fromHex("a1a2a3a4"))
        + Oct(QByteArray::fromHex("b1b2b3b4b5b6b7b8")) + App(WPC_OP_LINKDOWN_TRAP, Int(4));
    const QByteArray payload = QByteArray(1, char(0x30)) + Len2(inner.size()) + inner;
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

    QTest::newRow("empty payload") << QByteArray();
    QTest::newRow("first octet not SEQUENCE") << QByteArray(1, char(0x31)) + Envelope(0, 1, trap).mid(1);
    QTest::newRow("kind not an INTEGER") << QByteArray::fromHex("3082000004010002010104060000000000000406000000000000")
                                                + trap;
    {
        const QByteArray inner = Int(0) + Int(1) + QByteArray::fromHex("0206a0dee11223") + Oct(kOwnMac) + trap;
        QTest::newRow("sender MAC with INTEGER tag") << QByteArray(1, char(0x30)) + Len2(inner.size()) + inner;
    }
    {
        const QByteArray inner = Int(0) + Int(1) + Oct(kSwitchMac) + QByteArray::fromHex("0440020000");
        QTest::newRow("target MAC length past the end") << QByteArray(1, char(0x30)) + Len2(inner.size()) + inner;
    }
    QTest::newRow("application octet 0x40 (primitive)") << Envelope(0, 1, QByteArray::fromHex("54820000"));
    QTest::newRow("application octet 0xA0 (context class)") << Envelope(0, 1, QByteArray::fromHex("b4820000"));
    QTest::newRow("operation 31 of kind 0 is unknown") << Envelope(0, 1, QByteArray::fromHex("7f820000"));
    QTest::newRow("outgoing-only operation 8 of kind 0") << Envelope(0, 1, App(8, QByteArray()));
    QTest::newRow("kind 6 does not occur") << Envelope(6, 1, trap);
    QTest::newRow("kind 9 does not occur") << Envelope(9, 1, trap);
    QTest::newRow("link-up trap missing its speed") << Envelope(0, 1, App(WPC_OP_LINKUP_TRAP, Int(3)));
    QTest::newRow("INTEGER length past the end") << Envelope(0, 1, QByteArray::fromHex("748200040209"));
    QTest::newRow("INTEGER with a huge long-form length")
        << Envelope(0, 1, QByteArray::fromHex("74820008" "0284ffffffff01"));
    QTest::newRow("search reply port entry is an INTEGER")
        << Envelope(0, 1, App(1, Int(1) + Oct(kSwitchMac) + Int(2) + Oct("M") + Oct("S") + Seq(Oct(kOwnMac) + Int(5))));
    QTest::newRow("search reply port list longer than the payload")
        << Envelope(0, 1, App(1, Int(1) + Oct(kSwitchMac) + Int(2) + Oct("M") + Oct("S")
                                     + QByteArray::fromHex("30820100") + Oct(kOwnMac)));
    QTest::newRow("event notification of type 0x0301")
        << Envelope(4, 1, App(0, Oct(QByteArray::fromHex("0301")) + Seq(Int(1) + Int(2))));
    QTest::newRow("event notification SEQUENCE longer than the payload")
        << Envelope(4, 1, App(0, Oct(QByteArray::fromHex("0101")) + QByteArray::fromHex("308200ff") + Int(1)));
    QTest::newRow("function reply NULL with a non-zero long length")
        << Envelope(0, 1, App(9, Int(0) + Int(0) + QByteArray::fromHex("05810100")));
    QTest::newRow("function reply value identifier 0x30")
        << Envelope(0, 1, App(9, Int(0) + Int(0) + QByteArray::fromHex("30820000")));
    QTest::newRow("extended reply NULL of length 1")
        << Envelope(3, 1, App(1, Int(0) + Int(0) + Seq(Int(1) + QByteArray::fromHex("050100"))));
    QTest::newRow("extended reply constructed INTEGER tag")
        << Envelope(3, 1, App(1, Int(0) + Int(0) + Seq(QByteArray::fromHex("220101"))));
    QTest::newRow("extended reply without its SEQUENCE") << Envelope(3, 1, App(1, Int(0) + Int(0) + Int(1)));
    QTest::newRow("bulk init reply value BOOLEAN")
        << Envelope(8, 1, App(1, Int(0) + Int(0) + QByteArray::fromHex("010100") + Int(1) + Int(512)));
    QTest::newRow("AP transfer reply without data") << Envelope(2, 1, App(5, Int(0) + Int(0)));
}

void TestProtocolCodec::malformed()
{
    QFETCH(QByteArray, payload);
    StWPCSwitchPacket p{};
    QCOMPARE(Decode(p, payload), -1);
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
        << Envelope(4, 9, App(0, Oct(QByteArray::fromHex("0c01"))
                                     + Seq(Int(0) + Seq(Int(0) + Int(1) + Int(7) + Oct(kOwnMac)))));
    QTest::newRow("bulk init reply")
        << Envelope(8, 9, App(1, Int(2) + Int(0) + Oct(QByteArray::fromHex("01020304")) + Int(20) + Int(512)));
}

void TestProtocolCodec::everyTruncationIsRejected()
{
    QFETCH(QByteArray, payload);
    StWPCSwitchPacket p{};
    QCOMPARE(Decode(p, payload), 0);
    for (int cut = 0; cut < payload.size(); ++cut)
        QVERIFY2(Decode(p, payload.left(cut)) == -1, qPrintable(QStringLiteral("accepted a cut at %1").arg(cut)));
}

void TestProtocolCodec::encoderRefusals()
{
    StWPCSwitchPacket p{};
    p.kind = WPC_KIND_BASIC;
    p.operation = WPC_OP_FUNCTION_REPLY; // no encoder for kind 0 operation 9
    int rc = 0;
    Encode(p, &rc);
    QCOMPARE(rc, -1);

    p.operation = WPC_OP_RELEASE;
    quint8 buf[64];
    int length = 99;
    QCOMPARE(CWinPcapBer::BerEncode(nullptr, &length, p, 64), 2);
    QCOMPARE(CWinPcapBer::BerEncode(buf, nullptr, p, 64), 2);
    QCOMPARE(CWinPcapBer::BerEncode(buf, &length, p, 45), 2);

    // Room runs out inside the body: refused with -1 and no length reported.
    p.kind = WPC_KIND_BASIC;
    p.operation = WPC_OP_SEARCH_REQUEST;
    p.body.searchRequest.agentCount = 32;
    length = 99;
    QCOMPARE(CWinPcapBer::BerEncode(buf, &length, p, sizeof buf), -1);
    QCOMPARE(length, 0);

    // A message of 46 octets or more gets no padding.
    p.body.searchRequest.agentCount = 1;
    const QByteArray one = Encode(p, &rc);
    QCOMPARE(rc, 0);
    QCOMPARE(one.size(), 45 + 8);
    QCOMPARE(quint8(one[3]), quint8(one.size() - 4));
}

void TestProtocolCodec::functionRequestBody_data()
{
    QTest::addColumn<quint32>("functionId");
    QTest::addColumn<quint32>("valueKind");
    QTest::addColumn<qint64>("integer");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<quint32>("indexKind");
    QTest::addColumn<int>("index1");
    QTest::addColumn<int>("index2");
    QTest::addColumn<int>("result");
    QTest::addColumn<QByteArray>("body");

    QTest::newRow("get system-name: two-octet id, NULL, no index")
        << 0x0106u << 2u << qint64(0) << QByteArray() << 0u << 0 << 0 << 0
        << QByteArray::fromHex("68820010" "020100" "020102" "04020106" "0500" "30820000");
    QTest::newRow("three-octet id, INTEGER value, one index")
        << 0xFF031Bu << 0u << qint64(200) << QByteArray() << 1u << 5 << 0 << 0
        << QByteArray::fromHex("68820016" "020100" "020102" "0403ff031b" "020200c8" "30820003020105");
    QTest::newRow("four-octet id, text value, two indexes")
        << 0x01020304u << 1u << qint64(0) << QByteArray("ab") << 5u << 1 << 2 << 0
        << QByteArray::fromHex("6882001a" "020100" "020102" "040401020304" "04026162" "30820006020101020102");
    QTest::newRow("MAC index from index1 and index2")
        << 0x0106u << 2u << qint64(0) << QByteArray() << 2u << 0 << 0 << 0 << QByteArray();
    QTest::newRow("value kind 3 is not encoded") << 0x0106u << 3u << qint64(0) << QByteArray() << 0u << 0 << 0 << 2
                                                 << QByteArray();
    QTest::newRow("index kind 13 is not encoded") << 0x0106u << 2u << qint64(0) << QByteArray() << 13u << 0 << 0 << 2
                                                  << QByteArray();
}

void TestProtocolCodec::functionRequestBody()
{
    QFETCH(quint32, functionId);
    QFETCH(quint32, valueKind);
    QFETCH(qint64, integer);
    QFETCH(QByteArray, text);
    QFETCH(quint32, indexKind);
    QFETCH(int, index1);
    QFETCH(int, index2);
    QFETCH(int, result);
    QFETCH(QByteArray, body);

    StWPCFunctionRequest r{};
    r.access = 2;
    r.functionId = functionId;
    r.valueKind = valueKind;
    r.indexKind = indexKind;
    r.index1 = index1;
    r.index2 = index2;
    if (valueKind == WPC_VALUE_OCTETS) {
        memcpy(r.value.octets, text.constData(), size_t(text.size()));
        r.valueLength = quint32(text.size());
    } else {
        r.value.integer = integer;
    }
    const QByteArray mac = QByteArray::fromHex("00a0de010203");
    if (indexKind == 2) {
        memcpy(&r.index1, mac.constData(), 4);
        memcpy(&r.index2, mac.constData() + 4, 2);
        body = QByteArray::fromHex("68820018" "020100" "020102" "04020106" "0500" "30820008") + Oct(mac);
    }
    quint8 buf[128];
    memset(buf, 0xEE, sizeof buf);
    int pos = 0;
    int left = sizeof buf;
    QCOMPARE(CWinPcapBer::BerEncodeFunctionRequest(buf, pos, left, r), result);
    if (result != 0) {
        QCOMPARE(pos, 0);
        QCOMPARE(buf[0], quint8(0xEE));
        return;
    }
    QCOMPARE(Bytes(buf, pos).toHex(), body.toHex());
}

void TestProtocolCodec::functionReplyValues()
{
    StWPCSwitchPacket p{};
    // 64 octets are kept whole and terminated.
    QCOMPARE(Decode(p, Envelope(0, 1, App(9, Int(0) + Int(1) + Oct(QByteArray(64, 'x'))))), 0);
    QCOMPARE(p.body.functionReply.valueKind, int(WPC_VALUE_OCTETS));
    QCOMPARE(p.body.functionReply.valueLength, 64u);
    QCOMPARE(p.body.functionReply.moreFlag, 1u);
    QCOMPARE(p.body.functionReply.value.octets[64], quint8(0));
    // 100 octets give 65 and length 65.
    QCOMPARE(Decode(p, Envelope(0, 1, App(9, Int(0) + Int(0) + Oct(QByteArray(100, 'y'))))), 0);
    QCOMPARE(p.body.functionReply.valueLength, 65u);
    QCOMPARE(p.body.functionReply.value.octets[64], quint8('y'));
    // INTEGER and NULL.
    QCOMPARE(Decode(p, Envelope(0, 1, App(9, Int(6) + Int(0) + Int(-5)))), 0);
    QCOMPARE(p.body.functionReply.replyType, 6u);
    QCOMPARE(p.body.functionReply.valueKind, int(WPC_VALUE_INTEGER));
    QCOMPARE(p.body.functionReply.value.integer, qint64(-5));
    QCOMPARE(Decode(p, Envelope(0, 1, App(9, Int(0) + Int(0) + QByteArray::fromHex("058100")))), 0);
    QCOMPARE(p.body.functionReply.valueKind, int(WPC_VALUE_NULL));
    QCOMPARE(p.body.functionReply.value.integer, qint64(0)); // not carried over from the INTEGER reply
}

void TestProtocolCodec::searchBodies()
{
    // A foreign request with 40 agents keeps 32.
    QByteArray agents;
    for (int i = 0; i < 40; ++i)
        agents += Oct(QByteArray::fromHex("0200000000") + char(i));
    StWPCSwitchPacket p{};
    QCOMPARE(Decode(p, Envelope(0, 3, App(0, Int(30) + Oct(kSwitchMac) + Seq(agents)))), 0);
    QCOMPARE(p.body.searchRequest.agentCount, 32);
    QCOMPARE(p.body.searchRequest.agentMacs[31][5], quint8(31));

    // A reply with 801 port entries keeps 800; long names are cut at 64 and terminated.
    QByteArray ports;
    for (int i = 0; i < 801; ++i)
        ports += Oct(QByteArray::fromHex("00a0de0000") + char(i & 0xFF));
    // Too big for one frame, but the body decoder bounds itself by its count, not the frame.
    const QByteArray body = App(1, Int(1) + Oct(kSwitchMac) + Int(2) + Oct(QByteArray(70, 'M')) + Oct("sys") + Seq(ports));
    const quint8 *b = reinterpret_cast<const quint8 *>(body.constData());
    int pos = 1;
    int left = body.size() - 1;
    QCOMPARE(CWinPcapBer::BerDecodeSearchReply(b, pos, left, p.body.searchReply), 0);
    QCOMPARE(p.body.searchReply.portCount, 800u);
    QCOMPARE(QByteArray(p.body.searchReply.modelName), QByteArray(64, 'M'));
    QCOMPARE(QByteArray(p.body.searchReply.systemName), QByteArray("sys"));
    QCOMPARE(p.body.searchReply.portMacs[799][5], quint8(799 & 0xFF));

    // A short reply zeroes the entries it does not carry, even in a reused record.
    QCOMPARE(Decode(p, Envelope(0, 4, App(1, Int(1) + Oct(kSwitchMac) + Int(2) + Oct("JXQ4710-8G") + Oct("")
                                                 + Seq(Oct(kOwnMac))))), 0);
    QCOMPARE(p.body.searchReply.portCount, 1u);
    QCOMPARE(Bytes(p.body.searchReply.portMacs[0], 6), kOwnMac);
    QCOMPARE(Bytes(p.body.searchReply.portMacs[1], 6), QByteArray(6, '\0'));
    QCOMPARE(QByteArray(p.body.searchReply.modelName), QByteArray("JXQ4710-8G"));
}

void TestProtocolCodec::trapBodies()
{
    StWPCSwitchPacket p{};
    QCOMPARE(Decode(p, Envelope(1, 2, App(WPC_OP_BACKUP_TRAP, Int(7) + Int(3)))), 0);
    QCOMPARE(p.body.backupTrap.port, 7);
    QCOMPARE(p.body.backupTrap.state, 3);
    QCOMPARE(Decode(p, Envelope(1, 2, App(WPC_OP_POECONT_TRAP, Int(2)))), 0);
    QCOMPARE(p.body.poeContTrap.state, 2);
    QCOMPARE(Decode(p, Envelope(0, 2, App(WPC_OP_FAN_TRAP, QByteArray()))), 0);
    QCOMPARE(p.operation, quint32(WPC_OP_FAN_TRAP));

    QCOMPARE(Decode(p, Envelope(4, 2, App(0, Oct(QByteArray::fromHex("0101")) + Seq(Int(3) + Int(4) + Int(9))))), 0);
    QCOMPARE(p.body.eventNotifyTrap.notifyType, quint16(0x0101));
    QCOMPARE(p.body.eventNotifyTrap.word3, 9u);
    // A longer type string is skipped past; the second-manager layout with its inner SEQUENCE.
    QCOMPARE(Decode(p, Envelope(4, 2, App(0, Oct(QByteArray::fromHex("0c01ffff"))
                                               + Seq(Int(0) + Seq(Int(0) + Int(1) + Int(12) + Oct(kOwnMac)))))), 0);
    QCOMPARE(p.body.eventNotifyTrap.notifyType, quint16(0x0C01));
    QCOMPARE(p.body.eventNotifyTrap.word3, 1u);
    QCOMPARE(p.body.eventNotifyTrap.word4, 12u);
    QCOMPARE(Bytes(p.body.eventNotifyTrap.mac, 6), kOwnMac);
    // Kind 3 and 5 operations without a decoder are accepted, marked as having none.
    QCOMPARE(Decode(p, Envelope(3, 2, App(5, QByteArray()))), 0);
    QCOMPARE(p.operation, WPC_OP_NONE);
    QCOMPARE(Decode(p, Envelope(5, 2, App(0, QByteArray()))), 0);
    QCOMPARE(p.operation, WPC_OP_NONE);
}

void TestProtocolCodec::extendedReplyValues()
{
    StWPCSwitchPacket p{};
    const QByteArray flat = Int(1) + Oct("ab") + QByteArray::fromHex("0500") + Int(-2);
    QCOMPARE(Decode(p, Envelope(3, 1, App(1, Int(0) + Int(1) + Seq(flat)))), 0);
    const QVector<ExtFuncStdValue> expected = p.extValues;
    QCOMPARE(expected.size(), 4);
    QCOMPARE(p.body.extendedReply.valueCount, 4u);
    QCOMPARE(p.body.extendedReply.moreFlag, 1u);
    qint64 last = 0;
    memcpy(&last, expected[3].value, 8);
    QCOMPARE(last, qint64(-2));
    QCOMPARE(expected[1].valueLength, 2u);
    QCOMPARE(expected[2].valueKind, quint32(WPC_VALUE_NULL));

    // Nested sequences flatten to the same list; a BOOLEAN ends the list without error.
    QCOMPARE(Decode(p, Envelope(3, 1, App(1, Int(0) + Int(0) + Seq(Int(1) + Seq(Oct("ab") + Seq(QByteArray::fromHex("0500"))) + Int(-2)
                                                                   + QByteArray::fromHex("010100") + Int(99))))), 0);
    QCOMPARE(p.extValues.size(), 4);
    for (int i = 0; i < 4; ++i)
        QCOMPARE(memcmp(&p.extValues[i], &expected[i], sizeof(ExtFuncStdValue)), 0);

    // An empty sequence gives no values; a 300-octet string keeps 257 and the next value follows it.
    QCOMPARE(Decode(p, Envelope(3, 1, App(1, Int(0) + Int(0) + QByteArray::fromHex("3000")))), 0);
    QCOMPARE(p.extValues.size(), 0);
    QCOMPARE(Decode(p, Envelope(3, 1, App(1, Int(0) + Int(0) + Seq(Oct(QByteArray(300, 'z')) + Int(5))))), 0);
    QCOMPARE(p.extValues.size(), 2);
    QCOMPARE(p.extValues[0].valueLength, 257u);
    QCOMPARE(p.extValues[0].value[257], quint8(0));
    QCOMPARE(p.extValues[1].value[0], quint8(5));
}

void TestProtocolCodec::fileTransferReplies()
{
    StWPCSwitchPacket p{};
    // An AP transfer reply longer than its 512-octet field reports what was kept.
    QCOMPARE(Decode(p, Envelope(2, 1, App(5, Int(0) + Int(0) + Oct(QByteArray(600, 'c'))))), 0);
    QCOMPARE(p.body.apFileTransferReply.dataLength, 512u);
    QCOMPARE(Decode(p, Envelope(2, 1, App(5, Int(0) + Int(0) + Oct("abc")))), 0);
    QCOMPARE(p.body.apFileTransferReply.dataLength, 3u);
    QCOMPARE(p.body.apFileTransferReply.data[3], quint8(0));
    // Init replies: OCTET STRING keeps four octets; an AP init tolerates an unknown element.
    QCOMPARE(Decode(p, Envelope(2, 1, App(3, Int(0) + Oct(QByteArray::fromHex("0102030405"))))), 0);
    QCOMPARE(p.body.apFileInitReply.octetLength, 4);
    QCOMPARE(p.body.apFileInitReply.value[4], quint8(0));
    QCOMPARE(Decode(p, Envelope(2, 1, App(3, Int(0) + QByteArray::fromHex("010100")))), 0);
    QCOMPARE(Decode(p, Envelope(8, 1, App(1, Int(2) + Int(0) + QByteArray::fromHex("0500") + Int(20) + Int(512)))), 0);
    QCOMPARE(p.body.bulkInitReply.window, 20);
    QCOMPARE(p.body.bulkInitReply.valueType, int(WPC_VALUE_NULL));
    // Status replies of both firmware families and the Init reply's optional status.
    QCOMPARE(Decode(p, Envelope(5, 1, App(3, Int(2)))), 0);
    QCOMPARE(p.body.statusReply.status, 2);
    QCOMPARE(Decode(p, Envelope(0, 1, App(13, QByteArray()))), 0);
    QCOMPARE(p.body.statusReply.status, 0);
    QCOMPARE(Decode(p, Envelope(0, 1, App(13, Int(2)))), 0);
    QCOMPARE(p.body.statusReply.status, 2);
}

void TestProtocolCodec::bulkReadCollectsBlocksApartFromRecords()
{
    quint8 buf[WPC_PAYLOAD_MAX];
    int length = 0;
    StWPCSwitchPacket init{};
    init.kind = WPC_KIND_BULK;
    init.operation = WPC_OP_BULK_INIT_REQUEST;
    init.body.bulkInitRequest.direction = 2;
    init.body.bulkInitRequest.valueType = WPC_VALUE_NULL;
    QCOMPARE(CWinPcapBer::BerEncode(buf, &length, init, sizeof buf), 0);
    QCOMPARE(CWinPcapBer::GetBulkReadMode(), 2u);
    StWPCSwitchPacket transfer{};
    transfer.kind = WPC_KIND_BULK;
    transfer.operation = WPC_OP_BULK_TRANSFER_REQUEST;
    QCOMPARE(CWinPcapBer::BerEncode(buf, &length, transfer, sizeof buf), 0);

    // Each reply decodes into a fresh record and still carries the blocks collected so far.
    for (int i = 1; i <= 12; ++i) {
        StWPCSwitchPacket r{};
        QCOMPARE(Decode(r, Envelope(8, 4, App(3, Int(0) + Int(i) + Oct(QByteArray(3, char('a' + i)))))), 0);
        const StBulkFileTransferReply &reply = r.body.bulkTransferReply;
        QCOMPARE(reply.readMode, 2u);
        const int filled = qMin(i, WPC_BULK_SLOTS);
        QCOMPARE(reply.collectedBlockNumbers[filled - 1], quint32(filled)); // blocks past ten are dropped
        QCOMPARE(reply.collected[0][0], quint8('b'));
        QCOMPARE(reply.collected[filled - 1][0], quint8('a' + filled));
    }
    // A write resets the read mode: replies then collect nothing.
    init.body.bulkInitRequest.direction = 0;
    QCOMPARE(CWinPcapBer::BerEncode(buf, &length, init, sizeof buf), 0);
    StWPCSwitchPacket r{};
    QCOMPARE(Decode(r, Envelope(8, 4, App(3, Int(0) + Int(1) + Oct("x")))), 0);
    QCOMPARE(r.body.bulkTransferReply.readMode, 0u);
    QCOMPARE(r.body.bulkTransferReply.collectedBlockNumbers[0], 0u);
    CWinPcapBer::ResetBulkState();
}

void TestProtocolCodec::decodeResetsWhatTheFrameDoesNotCarry()
{
    // A status reply followed by an Init reply without a status: the Init status must
    // not be the earlier reply's word, even when the same record is reused.
    StWPCSwitchPacket p{};
    QCOMPARE(Decode(p, Envelope(0, 1, App(WPC_OP_FWUP_READY_REPLY, Int(2)))), 0);
    QCOMPARE(p.body.statusReply.status, 2);
    QCOMPARE(Decode(p, Envelope(0, 2, App(WPC_OP_INIT_REPLY, QByteArray()))), 0);
    QCOMPARE(p.body.statusReply.status, 0);
    // A failed decode leaves no operation behind.
    QCOMPARE(Decode(p, QByteArray::fromHex("30")), -1);
    QCOMPARE(p.operation, WPC_OP_NONE);
}

QTEST_GUILESS_MAIN(TestProtocolCodec)
#include "tst_protocol_codec.moc"
