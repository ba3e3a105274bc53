/*
 * Checks conversions between raw bytes and text for MAC and IPv4 addresses, the escaping and
 * clean-up of strings, and the local time stamp, mostly through tables of inputs and expected
 * results. A data method declares typed columns and adds named rows; the test of the same name
 * then runs once per row and fetches the columns by name and type. Failure cases matter as much as
 * good ones: they fix the return code and also what is left in the caller's buffer. The two time
 * tests change the process-wide TZ variable and put it back at their end, because later tests in
 * the same process share it.
 */
#include <QtTest>

#include <ctime>

#include "common/QvzConvert.h"
#include "common/QvzLocalTime.h"
#include "support/FakeHost.h"
#include "support/ThreadSyscalls.h"

namespace {
// Takes two hex digits per byte, so "c0a80001" gives the four bytes 192, 168, 0 and 1. Expected
// values can thus hold zero bytes, which a plain C string literal would end at.
QByteArray Hex(const char *hex)
{
    return QByteArray::fromHex(hex);
}
// The pointer is borrowed from the array: it holds only while the array lives and is not changed.
// Callers here pass a named local, not a temporary they would outlive.
const unsigned char *Bytes(const QByteArray &a)
{
    return reinterpret_cast<const unsigned char *>(a.constData());
}
} // namespace

// Qt Test finds the private slots through the meta-object and runs them in the order declared. A
// slot ending in _data is not run as a test itself but supplies the rows for its namesake, so both
// names must change together.
class TestCommonConvert : public QObject
{
    Q_OBJECT

private slots:
    void macText_data();
    void macText();
    void macBytes_data();
    void macBytes();
    void separators_data();
    void separators();
    void initMac_data();
    void initMac();
    void rawBuffers();
    void charToStr_data();
    void charToStr();
    void nullPointersFailSafely();
    void selectedInterfaceMac();
    void ipText_data();
    void ipText();
    void ipDisplay_data();
    void ipDisplay();
    void escape_data();
    void escape();
    void localTimeNow();
    void localTimeOncePinnedMakesNoFileCall();
    void decodeOnly_data();
    void decodeOnly();
    void cutBothEnds_data();
    void cutBothEnds();
    void ctrlcode_data();
    void ctrlcode();
};

// Text check and text-to-bytes; bytes are only compared for the plain form.
void TestCommonConvert::macText_data()
{
    // Column names and types must match the QFETCH lines of the test, and each row must stream its
    // values in this column order.
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("colonForm");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("upper case digits are valid") << "021A2B3C4D5E" << false << true << Hex("021a2b3c4d5e");
    QTest::newRow("lower case digits are valid") << "ffeeddccbbaa" << false << true << Hex("ffeeddccbbaa");
    QTest::newRow("non-hex pair is refused") << "021a2b3c4dzz" << false << false << QByteArray();
    QTest::newRow("11 characters are refused") << "021a2b3c4d5" << false << false << QByteArray();
    QTest::newRow("13 characters are refused") << "021a2b3c4d5e0" << false << false << QByteArray();
    QTest::newRow("empty text is refused") << "" << false << false << QByteArray();
    // Twelve characters, so the length check alone lets this through. A general number parser
    // would accept the pair "+1" as 1, hence every character has to be a hex digit itself.
    QTest::newRow("signs are not hex digits") << "+1+2+3+4+5+6" << false << false << QByteArray();
    QTest::newRow("blanks are not hex digits") << " 1a2b3c4d5e6" << false << false << QByteArray();
    QTest::newRow("0x prefix is not a pair") << "0x1a2b3c4d5e" << false << false << QByteArray();
    // These are twelve characters that Unicode counts as digits; only a test for ASCII hex digits
    // refuses them.
    QTest::newRow("full-width digits are refused") << QString::fromUtf8("１２３４５６７８９０１２") << false << false
                                                   << QByteArray();
    QTest::newRow("colon text refused without the flag") << "02:1a:2b:3c:4d:5e" << false << false << QByteArray();
    QTest::newRow("colon form valid") << "02:1a:2b:3c:4d:5e" << true << true << QByteArray();
    // Only the six two-digit fields are checked in this form; what stands between them is not
    // compared with a colon.
    QTest::newRow("colon form ignores separators") << "02-1a-2b-3c-4d-5e" << true << true << QByteArray();
    QTest::newRow("colon form checks every field") << "02:1a:2b:3c:4d:5g" << true << false << QByteArray();
    QTest::newRow("plain text refused with the flag") << "021a2b3c4d5e" << true << false << QByteArray();
}

void TestCommonConvert::macText()
{
    QFETCH(QString, text);
    QFETCH(bool, colonForm);
    QFETCH(bool, valid);
    QFETCH(QByteArray, bytes);

    QCOMPARE(QVZCMN_IsEnableMacAddress(text, colonForm), valid);
    // The converter takes plain text only. For refused plain rows the expected array is empty, so
    // bad text must not yield a partly filled MAC.
    if (!colonForm)
        QCOMPARE(QVZCMN_ConvertMacAddr(text), bytes);
}

// Bytes to the stored and displayed texts.
void TestCommonConvert::macBytes_data()
{
    QTest::addColumn<QByteArray>("mac");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("hex");
    QTest::addColumn<QString>("display");

    QTest::newRow("six bytes give lower-case text") << Hex("021a2b3c4d5e") << true << "021a2b3c4d5e"
                                                    << "02:1a:2b:3c:4d:5e";
    // Read as signed char, 0xff would be -1 and could widen to "ffffffff" when formatted; the row
    // demands exactly two digits per byte.
    QTest::newRow("high bytes stay unsigned") << Hex("ff80fe00017f") << true << "ff80fe00017f"
                                              << "ff:80:fe:00:01:7f";
    // The two converters differ on a wrong length: the stored form gives nothing, while the
    // display form still shows the bytes, leaving out the colons.
    QTest::newRow("four bytes: no hex MAC, display without colons") << Hex("c0a80001") << false << QString()
                                                                    << "c0a80001";
    QTest::newRow("seven bytes: no hex MAC, display without colons") << Hex("01020304050607") << false << QString()
                                                                     << "01020304050607";
    QTest::newRow("empty array gives empty texts") << QByteArray() << false << QString() << QString();
}

void TestCommonConvert::macBytes()
{
    QFETCH(QByteArray, mac);
    QFETCH(bool, valid);
    QFETCH(QString, hex);
    QFETCH(QString, display);

    QCOMPARE(QVZCMN_IsEnableMacAddress(mac), valid);
    const QString text = QVZCMN_ConvertMacAddr(mac);
    QCOMPARE(text, hex);
    // QCOMPARE treats a null and an empty QString as equal, so the null result for a bad MAC needs
    // this check of its own.
    QCOMPARE(text.isNull(), !valid);
    QCOMPARE(QVZCMN_ConvertMACAddress4Display(mac), display);
    if (valid)
        QCOMPARE(QVZCMN_ConvertMacAddr(text), mac); // round trip
}

void TestCommonConvert::separators_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("withColons");
    QTest::addColumn<QString>("withHyphens");
    QTest::addColumn<QString>("withoutColons");

    // Separators go in only when the text has exactly 12 characters; at any other length,
    // including the 17 of a text that already has them, it comes back as it was.
    QTest::newRow("12 characters get separators, case kept")
        << "021A2B3C4D5E" << "02:1A:2B:3C:4D:5E" << "02-1A-2B-3C-4D-5E" << "021A2B3C4D5E";
    QTest::newRow("11 characters unchanged") << "021a2b3c4d5" << "021a2b3c4d5" << "021a2b3c4d5" << "021a2b3c4d5";
    QTest::newRow("13 characters unchanged") << "021a2b3c4d5e0" << "021a2b3c4d5e0" << "021a2b3c4d5e0"
                                             << "021a2b3c4d5e0";
    QTest::newRow("colon text loses its colons") << "02:1a:2b:3c:4d:5e" << "02:1a:2b:3c:4d:5e"
                                                 << "02:1a:2b:3c:4d:5e" << "021a2b3c4d5e";
    // Removal goes by position in the 17-character form, not by looking for colons, so hyphens
    // vanish as well.
    QTest::newRow("any separator is dropped") << "02-1a-2b-3c-4d-5e" << "02-1a-2b-3c-4d-5e"
                                              << "02-1a-2b-3c-4d-5e" << "021a2b3c4d5e";
    QTest::newRow("empty text unchanged") << "" << "" << "" << "";
}

void TestCommonConvert::separators()
{
    QFETCH(QString, input);
    QFETCH(QString, withColons);
    QFETCH(QString, withHyphens);
    QFETCH(QString, withoutColons);

    QCOMPARE(QVZCMN_AddColonMacAddr(input), withColons);
    QCOMPARE(QVZCMN_AddHyphenMacAddr(input), withHyphens);
    QCOMPARE(QVZCMN_DelColonMacAddr(input), withoutColons);
}

void TestCommonConvert::initMac_data()
{
    QTest::addColumn<QByteArray>("buffer");
    QTest::addColumn<uint>("length");
    QTest::addColumn<bool>("unset");

    QTest::newRow("six zero bytes are unset") << Hex("000000000000") << 6u << true;
    QTest::newRow("a real MAC is set") << Hex("021a2b3c4d5e") << 6u << false;
    // Guards against a comparison that stops early: five zero bytes are not enough, the sixth
    // decides.
    QTest::newRow("only the last byte set is set") << Hex("000000000001") << 6u << false;
    // The buffer holds a real MAC, yet a length other than 6 makes it count as unset before its
    // content matters.
    QTest::newRow("length 5 is unset whatever the bytes") << Hex("021a2b3c4d5e") << 5u << true;
    QTest::newRow("length 7 is unset whatever the bytes") << Hex("021a2b3c4d5e07") << 7u << true;
}

void TestCommonConvert::initMac()
{
    QFETCH(QByteArray, buffer);
    QFETCH(uint, length);
    QFETCH(bool, unset);
    QCOMPARE(QVZCMN_IsInitMacAddress(Bytes(buffer), length), unset);
}

void TestCommonConvert::rawBuffers()
{
    // Array to buffer: only a six-byte array is copied; anything else leaves the buffer alone.
    const struct {
        QByteArray mac;
        int rc;
    } cases[] = {
        {Hex("021a2b3c4d5e"), 0},
        {Hex("021a2b3c4d5e07"), -1},
        {Hex("021a2b3c4d"), -1},
        {QByteArray(), -1},
    };
    for (const auto &c : cases) {
        // Two bytes longer than a MAC and filled with 0xAA, so that a write past the sixth byte,
        // or any write on a refused input, shows up.
        unsigned char buf[8];
        memset(buf, 0xAA, sizeof buf);
        QCOMPARE(QVZCMN_ChgMacAddrStrToChar(c.mac, buf), c.rc);
        // On success the six MAC bytes are followed by the two fill bytes; on failure all eight
        // fill bytes remain. The seven-byte array is thus refused, not cut down to six.
        const QByteArray expect = c.rc == 0 ? c.mac + Hex("aaaa") : QByteArray(8, char(0xAA));
        QCOMPARE(QByteArray(reinterpret_cast<char *>(buf), 8), expect);
    }

    // Buffer to array: the old content is replaced, never appended to.
    const unsigned char mac[6] = {0x02, 0x1a, 0x2b, 0x3c, 0x4d, 0x5e};
    // Starts longer than six bytes, so leftover text would show if the function only overwrote the
    // front or appended.
    QByteArray out = "stale content";
    QCOMPARE(QVZCMN_ChgMacAddrCharToStr(mac, &out), 0);
    QCOMPARE(out, Hex("021a2b3c4d5e"));
}

void TestCommonConvert::charToStr_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("first three bytes") << 3 << Hex("0a0b0c");
    QTest::newRow("whole buffer") << 5 << Hex("0a0b0c0d0e");
    // A length of zero or less is not an error: the call still returns 0 and the stale content is
    // emptied.
    QTest::newRow("zero length empties") << 0 << QByteArray();
    QTest::newRow("negative length empties") << -4 << QByteArray();
}

void TestCommonConvert::charToStr()
{
    QFETCH(int, length);
    QFETCH(QByteArray, expected);
    const QByteArray buffer = Hex("0a0b0c0d0e");
    QByteArray out = "stale";
    QCOMPARE(QVZCMN_ChgCharToStr(Bytes(buffer), out, length), 0);
    QCOMPARE(out, expected);
}

void TestCommonConvert::nullPointersFailSafely()
{
    const unsigned char mac[6] = {0x02, 0x1a, 0x2b, 0x3c, 0x4d, 0x5e};
    QByteArray out = "stale";

    // No buffer counts as an unset MAC, so the answer is true even though the length is right.
    QVERIFY(QVZCMN_IsInitMacAddress(nullptr, 6));
    QCOMPARE(QVZCMN_ChgMacAddrStrToChar(Hex("021a2b3c4d5e"), nullptr), -1);
    QCOMPARE(QVZCMN_ChgMacAddrCharToStr(mac, nullptr), -1);
    // A missing MAC must not leave the caller's previous key in place.
    QCOMPARE(QVZCMN_ChgMacAddrCharToStr(nullptr, &out), -1);
    QVERIFY(out.isEmpty());
    // Filled again because the call before emptied it; otherwise the next emptiness check would
    // pass without the function doing anything.
    out = "stale";
    QCOMPARE(QVZCMN_ChgCharToStr(nullptr, out, 4), -1);
    QVERIFY(out.isEmpty());
    QCOMPARE(QVZCMN_ChgIpAddrStrToByteArray("192.168.0.1", nullptr), -1);
    QVERIFY(!QVZCMN_CutBothEndsOneChar(nullptr));
}

void TestCommonConvert::selectedInterfaceMac()
{
    // No selection given: treated as no interface chosen.
    QVERIFY(QVZCMN_GetSelectIFMacAddr(nullptr).isEmpty());

    FakeHost host;
    QVERIFY(QVZCMN_GetSelectIFMacAddr(&host).isEmpty());
    // The same host object is changed between calls, so each result must reflect the selection at
    // the time of the call and not an earlier answer.
    host.selected.Set(QStringLiteral("veth0"), Hex("0a0b0c0d0e0f"));
    QCOMPARE(QVZCMN_GetSelectIFMacAddr(&host), Hex("0a0b0c0d0e0f"));
    // Three bytes are not a MAC; the caller gets an empty array, the same answer as for no
    // selection, and not the short value.
    host.selected.Set(QStringLiteral("veth0"), Hex("0a0b0c")); // a host handing out a bad MAC
    QVERIFY(QVZCMN_GetSelectIFMacAddr(&host).isEmpty());
    host.selected.Clear();
    QVERIFY(QVZCMN_GetSelectIFMacAddr(&host).isEmpty());
}

void TestCommonConvert::ipText_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("rc");
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("dotted text converts") << QByteArray("192.168.0.1") << 0 << Hex("c0a80001");
    QTest::newRow("all zero") << QByteArray("0.0.0.0") << 0 << Hex("00000000");
    QTest::newRow("all 255") << QByteArray("255.255.255.255") << 0 << Hex("ffffffff");
    // A C-style parser reads "010" as octal 8; here it must be 10, so the first byte is 0x0a.
    QTest::newRow("leading zeros are decimal") << QByteArray("010.001.0.9") << 0 << Hex("0a010009");
    QTest::newRow("three parts fail") << QByteArray("192.168.0") << -1 << QByteArray();
    QTest::newRow("five parts fail") << QByteArray("192.168.0.1.5") << -1 << QByteArray();
    // Splitting at the dots leaves an empty fifth part, and the count of parts is then wrong
    // although the four numbers are good.
    QTest::newRow("trailing dot is a fifth part") << QByteArray("192.168.0.1.") << -1 << QByteArray();
    QTest::newRow("empty part fails") << QByteArray("192.168..1") << -1 << QByteArray();
    QTest::newRow("256 fails") << QByteArray("256.1.1.1") << -1 << QByteArray();
    QTest::newRow("negative fails") << QByteArray("-1.1.1.1") << -1 << QByteArray();
    // Twenty nines do not fit in 64 bits, so the number must be reported as a failure and not wrap
    // round into the range 0 to 255.
    QTest::newRow("huge number fails") << QByteArray("99999999999999999999.1.1.1") << -1 << QByteArray();
    QTest::newRow("letters fail") << QByteArray("1.2.3.x") << -1 << QByteArray();
    QTest::newRow("hex is not decimal") << QByteArray("0x1.2.3.4") << -1 << QByteArray();
    QTest::newRow("non-ASCII digit fails") << QByteArray("\xd9\xa1.2.3.4") << -1 << QByteArray();
    QTest::newRow("invalid UTF-8 fails") << QByteArray("\xff.2.3.4") << -1 << QByteArray();
    QTest::newRow("empty text fails") << QByteArray() << -1 << QByteArray();
}

void TestCommonConvert::ipText()
{
    QFETCH(QByteArray, text);
    QFETCH(int, rc);
    QFETCH(QByteArray, bytes);

    // A marker text: on failure the output must still hold it. This differs from the MAC
    // buffer-to-array conversion, which empties its output when the source is null.
    QByteArray out = "untouched";
    QCOMPARE(QVZCMN_ChgIpAddrStrToByteArray(text.toStdString(), &out), rc);
    QCOMPARE(out, rc == 0 ? bytes : QByteArray("untouched"));
}

void TestCommonConvert::ipDisplay_data()
{
    QTest::addColumn<QByteArray>("address");
    QTest::addColumn<QString>("text");

    QTest::newRow("four bytes") << Hex("c0a80001") << "192.168.0.1";
    // The byte 0x80 must show as 128; taken as a signed char it would come out as -128.
    QTest::newRow("high bytes are unsigned") << Hex("ff80ff00") << "255.128.255.0";
    QTest::newRow("six bytes give empty") << Hex("c0a80001aabb") << QString();
    QTest::newRow("three bytes give empty") << Hex("c0a800") << QString();
    QTest::newRow("empty gives empty") << QByteArray() << QString();
}

void TestCommonConvert::ipDisplay()
{
    QFETCH(QByteArray, address);
    QFETCH(QString, text);
    QCOMPARE(QVZCMN_ConvertIpAddress4Display(address), text);
}

// Encoding and its exact reverse.
void TestCommonConvert::escape_data()
{
    QTest::addColumn<QString>("raw");
    QTest::addColumn<QString>("encoded");

    // The three characters become six, a backslash before each. The C++ literals double the
    // backslashes once more, so "\\," here is the two characters backslash and comma.
    QTest::newRow("comma, quote, backslash each get one backslash") << ",\"\\" << "\\,\\\"\\\\";
    QTest::newRow("plain text unchanged") << "Rack 3 switch" << "Rack 3 switch";
    // The raw text has four characters, a, two backslashes and b; each backslash gains its own,
    // giving six.
    QTest::newRow("two backslashes become four") << "a\\\\b" << "a\\\\\\\\b";
    QTest::newRow("Japanese text unchanged") << QString::fromUtf8("会議室,2") << QString::fromUtf8("会議室\\,2");
    QTest::newRow("empty") << "" << "";
}

void TestCommonConvert::escape()
{
    QFETCH(QString, raw);
    QFETCH(QString, encoded);
    QCOMPARE(QVZCMN_EnCodeEscapeString(raw), encoded);
    // Decoding starts from the expected text, not from the encoder's result, so each direction is
    // checked by itself.
    QCOMPARE(QVZCMN_DecodeEscapeString(encoded), raw);
}

void TestCommonConvert::decodeOnly_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("decoded");

    QTest::newRow("final lone backslash dropped") << "abc\\" << "abc";
    QTest::newRow("only a backslash gives empty") << "\\" << "";
    // The backslash only marks the next character as literal: backslash and n give the letter n,
    // not a line feed. The encoder never writes this form, as it escapes just comma, quote and
    // backslash.
    QTest::newRow("escaped ordinary letter kept literally") << "\\n" << "n";
    QTest::newRow("double backslash gives one") << "\\\\" << "\\";
}

void TestCommonConvert::decodeOnly()
{
    QFETCH(QString, input);
    QFETCH(QString, decoded);
    QCOMPARE(QVZCMN_DecodeEscapeString(input), decoded);
}

void TestCommonConvert::cutBothEnds_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("output");
    QTest::addColumn<bool>("cut");

    QTest::newRow("quoted text loses its quotes") << "\"abc\"" << "abc" << true;
    QTest::newRow("two quotes give empty") << "\"\"" << "" << true;
    // With one character the first and the last are the same quote. A test of both ends without a
    // minimum length of two would try to cut it twice.
    QTest::newRow("single quote unchanged") << "\"" << "\"" << false;
    QTest::newRow("opening quote only unchanged") << "\"abc" << "\"abc" << false;
    QTest::newRow("closing quote only unchanged") << "abc\"" << "abc\"" << false;
    QTest::newRow("empty unchanged") << "" << "" << false;
}

void TestCommonConvert::cutBothEnds()
{
    QFETCH(QString, input);
    QFETCH(QString, output);
    QFETCH(bool, cut);
    // The string is changed in place and the result tells whether anything was cut, so the fetched
    // input also serves as the output compared below.
    QCOMPARE(QVZCMN_CutBothEndsOneChar(&input), cut);
    QCOMPARE(input, output);
}

void TestCommonConvert::ctrlcode_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("output");

    // Each control character becomes one blank, so the length stays the same: six characters in,
    // six out, with the DEL giving the final blank.
    QTest::newRow("tab, line feed and DEL become blanks") << QString("a\tb\nc") + QChar(127) << "a b c ";
    // Built from QChar values because a C string literal would end at the NUL. 31 is the last
    // control code before the blank at 32.
    QTest::newRow("NUL and 31 become blanks") << QString(QChar(0)) + QChar(31) + "x" << "  x";
    // Blank (32) and tilde (126) are the two ends of printable ASCII, next to the control codes 31
    // and 127.
    QTest::newRow("blank and tilde kept") << " ~" << " ~";
    QTest::newRow("above 127 kept") << QString::fromUtf8("スイッチ\u00a0é") << QString::fromUtf8("スイッチ\u00a0é");
}

void TestCommonConvert::ctrlcode()
{
    QFETCH(QString, input);
    QFETCH(QString, output);
    QCOMPARE(QVZCMN_ChangeCtrlcodeString(input), output);
}

// The stamp read once a millisecond is the local time now, in the zone of the
// moment, and moves on with the clock.
void TestCommonConvert::localTimeNow()
{
    const QByteArray zone = qgetenv("TZ");
    // Japan keeps no summer time, so the offset checked below is 9 hours, 32400 seconds, on
    // whatever day the test runs.
    qputenv("TZ", "Asia/Tokyo");
    // Makes the C library take up the changed TZ value; setting the variable alone need not reach
    // its zone data.
    tzset();
    for (int i = 0; i < 2000; ++i) {
        // The stamp is taken between two readings of Qt's own clock and must lie within them,
        // which allows for a millisecond passing between the calls.
        const QDateTime before = QDateTime::currentDateTime();
        const QDateTime now = QvzCurrentDateTime();
        const QDateTime after = QDateTime::currentDateTime();
        QCOMPARE(now.timeSpec(), Qt::LocalTime);
        QVERIFY(before <= now && now <= after);
        QCOMPARE(now.offsetFromUtc(), 9 * 3600);
        // When both outer readings fall in the same millisecond, the stamp has just one right
        // value, and its full text must agree.
        if (before == after)
            QCOMPARE(now.toString(Qt::ISODateWithMs), before.toString(Qt::ISODateWithMs));
    }
    const QDateTime first = QvzCurrentDateTime();
    // Longer than the one-millisecond step of the stamp, so the next reading has to be strictly
    // later.
    QTest::qSleep(3);
    QVERIFY(QvzCurrentDateTime() > first);
    // A null array means TZ was not set before. It is then removed again, since an empty TZ is not
    // the same as none.
    if (zone.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", zone);
    tzset();
}

// Once the zone is pinned, a conversion to local time on any thread (the window's
// among them) looks at no file: the zone file was read once.
void TestCommonConvert::localTimeOncePinnedMakesNoFileCall()
{
    const QByteArray zone = qgetenv("TZ");
    const bool zoneSet = qEnvironmentVariableIsSet("TZ");
    // Without TZ, a C library such as glibc may look at the system's zone file again on later
    // conversions; the pin has to hold in that case too.
    qunsetenv("TZ");
    QvzPinLocalTimeZone();
    const qint64 base = QDateTime::currentMSecsSinceEpoch();
    // Done before the trace starts, so that the one permitted read of the zone file is not
    // counted.
    QString shown = QDateTime::fromMSecsSinceEpoch(base, Qt::LocalTime).toString(); // the zone's one read

    CThreadSyscalls trace;
    THREAD_SYSCALLS_START(trace, CThreadSyscalls::CurrentThread());
    for (int i = 1; i <= 20; ++i) {
        // Converts a different second in each round, from 1 to 20 seconds past the base, and then
        // the clock's current time as well. The texts are gathered so that their formatting falls
        // inside the traced stretch.
        shown += QDateTime::fromMSecsSinceEpoch(base + i * 1000, Qt::LocalTime).toString();
        shown += QDateTime::currentDateTime().toString(Qt::ISODateWithMs);
    }
    // Ends the trace before TZ is restored, because tzset may itself open the zone file. The
    // checks come last, so a failure still leaves the environment as it was found.
    const QStringList calls = trace.Stop();
    if (zoneSet)
        qputenv("TZ", zone);
    else
        qunsetenv("TZ");
    tzset();
    QVERIFY(!shown.isEmpty());
    // One recorded call is enough to fail; the message lists the calls, one per line, to show what
    // the conversion touched.
    QVERIFY2(calls.isEmpty(), qPrintable(QStringLiteral("the thread called: ") + calls.join(QLatin1Char('\n'))));
}

// Gives the test a main with a core application only, so it runs without a display. The moc
// include after it is needed because the Q_OBJECT class is defined in this source file and not in
// a header.
QTEST_GUILESS_MAIN(TestCommonConvert)
#include "tst_common_convert.moc"
