// Text scanning, prefix matching, hex conversions in their four tolerances,
// and EUI-48 / EUI-64 text forms.

#include "dante/src/tools/dt_text.h"

#include <QtTest>

#include <cctype>
#include <cstring>

namespace {

// Takes an explicit length because the data holds zero bytes, at which a QByteArray built from a
// plain C string would stop.
QByteArray bytes(const uint8_t *data, size_t length)
{
    return QByteArray(reinterpret_cast<const char *>(data), int(length));
}

using HexFunction = size_t (*)(const char *, uint8_t *, size_t);

} // namespace

// Lets a function pointer be stored as a test data column and fetched again by QFETCH.
Q_DECLARE_METATYPE(HexFunction)

class TestDanteText : public QObject
{
    Q_OBJECT

private slots:
    void nextWord();
    void nextLine_data();
    void nextLine();
    void whiteSpaceAndPrefixes();
    void matchPrefix_data();
    void matchPrefix();
    void hexToBytes_data();
    void hexToBytes();
    void separatedHex_data();
    void separatedHex();
    void bytesToHex();
    void eui48();
    void eui64();
};

void TestDanteText::nextWord()
{
    // A writable array, because the scanner ends each word by putting a terminator into the text
    // itself.
    char text[] = "  sdp  o=- 1\tend";
    char *rest = nullptr;
    QCOMPARE(QByteArray(dt_get_next_word(text, &rest)), QByteArray("sdp"));
    // The space right after "sdp" became the terminator and rest starts one past it, so the second
    // space is still there. The next call skips it as leading white space.
    QCOMPARE(QByteArray(rest), QByteArray(" o=- 1\tend"));
    // The same variable serves as input and output, which is how a caller walks through a text.
    QCOMPARE(QByteArray(dt_get_next_word(rest, &rest)), QByteArray("o=-"));
    QCOMPARE(QByteArray(dt_get_next_word(rest, &rest)), QByteArray("1"));
    char *last = dt_get_next_word(rest, &rest);
    QCOMPARE(QByteArray(last), QByteArray("end"));
    QCOMPARE(*rest, '\0'); // the word ended the text: rest is its terminator
    QCOMPARE(rest, last + 3);
    // With nothing but the terminator left there is no word, and the result is null rather than an
    // empty string.
    QVERIFY(!dt_get_next_word(rest, &rest));
    char blank[] = " \t\r\n ";
    // The second argument may be null when the caller doesn't need the remainder.
    QVERIFY(!dt_get_next_word(blank, nullptr));
    char single[] = "word";
    QCOMPARE(QByteArray(dt_get_next_word(single, nullptr)), QByteArray("word"));
}

void TestDanteText::nextLine_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("first");
    QTest::addColumn<QByteArray>("next");
    // CR and LF next to each other, in either order, count as a single line end.
    QTest::newRow("CR LF") << QByteArray("v=0\r\no=x") << QByteArray("v=0") << QByteArray("o=x");
    QTest::newRow("LF CR") << QByteArray("v=0\n\ro=x") << QByteArray("v=0") << QByteArray("o=x");
    QTest::newRow("lone CR") << QByteArray("v=0\ro=x") << QByteArray("v=0") << QByteArray("o=x");
    QTest::newRow("lone LF") << QByteArray("v=0\no=x") << QByteArray("v=0") << QByteArray("o=x");
    // Two equal characters don't form a pair, so the second one remains and makes an empty line.
    QTest::newRow("two line ends are two lines") << QByteArray("v=0\n\no=x") << QByteArray("v=0")
                                                 << QByteArray("\no=x");
    // CR LF is taken as the pair, leaving the last CR to end the next line.
    QTest::newRow("CR LF CR") << QByteArray("a\r\n\rb") << QByteArray("a") << QByteArray("\rb");
}

void TestDanteText::nextLine()
{
    QFETCH(QByteArray, text);
    QByteArray buffer = text;
    // The line end is overwritten with a terminator, so buffer then reads as the first line alone.
    // data() detaches the copy, which keeps the fetched text intact.
    char *next = dt_next_line(buffer.data());
    QVERIFY(next);
    QTEST(QByteArray(buffer.constData()), "first");
    QTEST(QByteArray(next), "next");

    char none[] = "no line end";
    // Without a line end the result is null and the text stays as it was. A caller therefore still
    // has to handle the last line itself.
    QVERIFY(!dt_next_line(none));
    QCOMPARE(QByteArray(none), QByteArray("no line end"));
}

void TestDanteText::whiteSpaceAndPrefixes()
{
    const char *text = " \t value ";
    QCOMPARE(QByteArray(dt_str_skip_whitespace(text)), QByteArray("value "));
    // This variant returns the first character that is not white space, or the terminator if there
    // is none.
    QCOMPARE(dt_str_skip_whitespace_char(text), 'v');
    QCOMPARE(dt_str_skip_whitespace_char("   "), '\0');
    QCOMPARE(dt_str_is_blank(" \r\n"), 1);
    QCOMPARE(dt_str_is_blank(""), 1);
    QCOMPARE(dt_str_is_blank(" x"), 0);
    QCOMPARE(QByteArray(dt_str_skip_non_whitespace("abc def")), QByteArray(" def"));
    QCOMPARE(QByteArray(dt_str_skip_non_whitespace("abc")), QByteArray(""));
    // A match returns the position after the prefix, so the value can be read straight from the
    // result.
    QCOMPARE(QByteArray(dt_str_match_prefix("a=rtpmap:96", "a=rtpmap:")), QByteArray("96"));
    // The text ends before the prefix does, which is no match.
    QVERIFY(!dt_str_match_prefix("a=rtpmap", "a=rtpmap:"));
    // Prefixes are compared with regard to case.
    QVERIFY(!dt_str_match_prefix("A=x", "a="));
    // An empty prefix matches and gives back the whole text.
    QCOMPARE(QByteArray(dt_str_match_prefix("x", "")), QByteArray("x"));
    // The character class is passed in as a ctype-style function, here skipping the leading
    // digits.
    QCOMPARE(QByteArray(dt_str_skip_ctype("123abc", isdigit)), QByteArray("abc"));
    char trailing[] = "value \t\r\n";
    QCOMPARE(QByteArray(dt_str_drop_trailing_ctype(trailing, isspace)), QByteArray("value"));
    char all[] = "   ";
    // Trimming stops at the start of the text, so all white space becomes an empty string.
    QCOMPARE(QByteArray(dt_str_drop_trailing_ctype(all, isspace)), QByteArray(""));
}

void TestDanteText::matchPrefix_data()
{
    // The result is the index of the candidate, -1 for no match or -2 when the text abbreviates
    // more than one. The last two columns hold the results with and without regard to case.
    QTest::addColumn<QByteArrayList>("table");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("caseIndex");
    const QByteArrayList levels = {"debug", "default", "info"};
    // "de" begins both "debug" and "default"; one more letter, as in the next row, settles it.
    QTest::newRow("abbreviates two") << levels << QByteArray("de") << -2 << -2;
    QTest::newRow("abbreviates one") << levels << QByteArray("deb") << 0 << 0;
    QTest::newRow("none") << levels << QByteArray("x") << -1 << -1;
    // The text may be shorter than a candidate but not longer: "infos" doesn't select "info".
    QTest::newRow("longer than every candidate") << levels << QByteArray("infos") << -1 << -1;
    QTest::newRow("capitals") << levels << QByteArray("INF") << -1 << 2;
    // "debug" also abbreviates "debugger" at index 0, but the exact entry at index 1 is chosen
    // instead of reporting ambiguity.
    QTest::newRow("exact match wins over an earlier abbreviation") << QByteArrayList{"debugger", "debug"}
                                                                   << QByteArray("debug") << 1 << 1;
    QTest::newRow("empty text abbreviates all") << levels << QByteArray("") << -2 << -2;
}

void TestDanteText::matchPrefix()
{
    QFETCH(QByteArrayList, table);
    QFETCH(QByteArray, text);
    std::vector<const char *> candidates;
    // Only pointers are stored, so table has to outlive the candidates.
    for (const QByteArray &candidate : table)
        candidates.push_back(candidate.constData());
    // The list carries no count; a null entry ends it.
    candidates.push_back(nullptr);
    QTEST(dt_match_prefix(text.constData(), candidates.data()), "index");
    QTEST(dt_match_prefix_case(text.constData(), candidates.data()), "caseIndex");
}

void TestDanteText::hexToBytes_data()
{
    QTest::addColumn<HexFunction>("function");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("result");
    QTest::addColumn<QByteArray>("bytes");
    const HexFunction plain = dt_hex_to_bytes;
    const HexFunction ws = dt_hex_to_bytes_ws;
    const HexFunction padded = dt_hex_to_bytes_padded;
    // The missing digits are read as zeros: "ab" gives ab, "c" gives c0, and two zero bytes fill
    // up to the requested 4, all of which are counted.
    QTest::newRow("plain: short text zero-fills") << plain << QByteArray("abc") << 4 << 4
                                                  << QByteArray::fromHex("abc00000");
    QTest::newRow("plain: ends at a first digit") << plain << QByteArray("abcd") << 3 << 3
                                                  << QByteArray::fromHex("abcd00");
    // A bad second digit discards the half byte, so nothing is counted. This differs from text
    // that merely ends, which is filled with zeros.
    QTest::newRow("plain: non-hex stops") << plain << QByteArray("0g") << 2 << 0 << QByteArray();
    QTest::newRow("plain: after one byte") << plain << QByteArray("1d-c1") << 3 << 1 << QByteArray::fromHex("1d");
    QTest::newRow("plain: longer text ignored") << plain << QByteArray("0011223344") << 2 << 2
                                                << QByteArray::fromHex("0011");
    QTest::newRow("plain: capitals") << plain << QByteArray("ABcdEF") << 3 << 3 << QByteArray::fromHex("abcdef");
    // White space is skipped even between the two digits of a byte: "1", line break, "d" gives 1d.
    QTest::newRow("ws: spaces and line breaks") << ws << QByteArray(" 00 1\nd c1\r\n") << 3 << 3
                                                << QByteArray::fromHex("001dc1");
    QTest::newRow("ws: ends early, no fill") << ws << QByteArray("00 1d") << 4 << 2 << QByteArray::fromHex("001d");
    // The lone digit is stored as the high half, 10, but the count stays at 1 because the byte is
    // incomplete.
    QTest::newRow("ws: half byte not counted") << ws << QByteArray("00 1") << 4 << 1 << QByteArray::fromHex("0010");
    QTest::newRow("ws: separator stops") << ws << QByteArray("00-1d") << 2 << 1 << QByteArray::fromHex("00");
    QTest::newRow("padded: any separator") << padded << QByteArray("00-1d:c1") << 3 << 3
                                           << QByteArray::fromHex("001dc1");
    // Anything that is not a hex digit is skipped, also within a byte: "0-0" gives 00 and "/" is
    // passed over.
    QTest::newRow("padded: inside a byte too") << padded << QByteArray("0-0/1d") << 2 << 2
                                               << QByteArray::fromHex("001d");
    QTest::newRow("padded: nothing hex") << padded << QByteArray("xyz") << 2 << 0 << QByteArray();
}

void TestDanteText::hexToBytes()
{
    QFETCH(HexFunction, function);
    QFETCH(QByteArray, text);
    QFETCH(int, length);
    QFETCH(QByteArray, bytes);
    uint8_t out[16];
    // The fill value makes a write beyond the requested length visible in the check at the end.
    memset(out, 0xee, sizeof out);
    QTEST(int(function(text.constData(), out, size_t(length))), "result");
    // The local variable hides the helper of the same name, hence the leading colons. Only as many
    // bytes as the row lists are compared, so rows that stop early say nothing about the rest.
    QCOMPARE(::bytes(out, size_t(bytes.size())), bytes);
    QCOMPARE(out[length], uint8_t(0xee)); // never past len
}

void TestDanteText::separatedHex_data()
{
    // period is the number of bytes between separators; result is the number of whole bytes read
    // before the text stopped fitting the pattern.
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("period");
    QTest::addColumn<int>("result");
    QTest::newRow("colons") << QByteArray("00:1d:c1") << 3 << 1 << 3;
    QTest::newRow("stops at len") << QByteArray("00:1d:c1") << 2 << 1 << 2;
    // Reading ends with the second byte, so the invalid characters after it do no harm.
    QTest::newRow("stops at len, rest unexamined") << QByteArray("00:1dzz") << 2 << 1 << 2;
    QTest::newRow("wrong separator") << QByteArray("00-1d") << 2 << 1 << 1;
    QTest::newRow("missing separator") << QByteArray("001d") << 2 << 1 << 1;
    QTest::newRow("bad digit") << QByteArray("00:1x") << 2 << 1 << 1;
    // A single digit at the end is not counted and not filled with zeros, unlike in the plain
    // conversion.
    QTest::newRow("short text") << QByteArray("00:1") << 2 << 1 << 1;
    QTest::newRow("groups of two") << QByteArray("001d:c1ff:fe12:3456") << 8 << 2 << 8;
    // With a period of 2 the second byte must follow directly, so the colon after the first one
    // ends the conversion.
    QTest::newRow("groups of two, separator early") << QByteArray("00:1d") << 2 << 2 << 1;
}

void TestDanteText::separatedHex()
{
    QFETCH(QByteArray, text);
    QFETCH(int, length);
    QFETCH(int, period);
    uint8_t out[8];
    QTEST(int(dt_hex_to_bytes_with_periodic_separator(text.constData(), out, size_t(length), ':',
                                                       unsigned(period))),
          "result");
    // The function without a period has to agree with a period of 1, so those rows are checked
    // against both.
    if (period == 1) {
        QTEST(int(dt_hex_to_bytes_with_separator(text.constData(), out, size_t(length), ':')), "result");
    }
}

void TestDanteText::bytesToHex()
{
    const uint8_t data[] = {0x00, 0x1d, 0xc1, 0xff, 0x0a};
    char out[32];
    // The return value counts the bytes converted, not the characters written.
    QCOMPARE(dt_bytes_to_hex(data, sizeof data, out), sizeof data);
    QCOMPARE(QByteArray(out), QByteArray("001dc1ff0a"));
    QCOMPARE(dt_bytes_to_hex_padded(data, sizeof data, out, ", ", 2), sizeof data);
    // Five bytes in groups of two leave a short last group, still preceded by its separator.
    QCOMPARE(QByteArray(out), QByteArray("001d, c1ff, 0a"));
    QCOMPARE(dt_bytes_to_hex_padded(data, 4, out, "--", 2), size_t(4));
    QCOMPARE(QByteArray(out), QByteArray("001d--c1ff")); // none after the last byte
    QCOMPARE(dt_bytes_to_hex_padded_char(data, 3, out, '-', 1), size_t(3));
    QCOMPARE(QByteArray(out), QByteArray("00-1d-c1"));
    // No bytes still produce a terminator; without it the previous text would remain in out.
    QCOMPARE(dt_bytes_to_hex(data, 0, out), size_t(0));
    QCOMPARE(QByteArray(out), QByteArray(""));
    // Only the low four bits are used: 1b gives b.
    QCOMPARE(dt_value_to_hexchar(0x1b), 'b');
    QCOMPARE(dt_hexchar_to_value('F'), 15);
    QCOMPARE(dt_hexchar_to_value('g'), -1);
}

void TestDanteText::eui48()
{
    const uint8_t mac[6] = {0x00, 0x1d, 0xc1, 0x12, 0x34, 0x56};
    // Sized for the form with colons, 17 characters and a terminator, so the shorter plain form of
    // 12 fits too.
    char text[DT_EUI48_FORMATTED_STR_SIZE];
    QCOMPARE(QByteArray(dt_eui48_to_str(mac, text)), QByteArray("001dc1123456"));
    QCOMPARE(QByteArray(dt_eui48_to_formatted_str(mac, text)), QByteArray("00:1d:c1:12:34:56"));
    uint8_t back[6];
    QCOMPARE(dt_eui48_from_formatted_str(back, "00:1d:c1:12:34:56"), AUD_SUCCESS);
    QCOMPARE(bytes(back, 6), bytes(mac, 6));
    // The formatted reader insists on all six bytes and on colons; anything less is invalid data.
    QCOMPARE(dt_eui48_from_formatted_str(back, "00:1d:c1:12:34"), AUD_ERR_INVALIDDATA);
    QCOMPARE(dt_eui48_from_formatted_str(back, "00-1d-c1-12-34-56"), AUD_ERR_INVALIDDATA);
    QCOMPARE(dt_eui48_from_str(back, "001DC1123456"), AUD_SUCCESS);
    QCOMPARE(bytes(back, 6), bytes(mac, 6));
    // A short text zero-fills and passes; a non-hex character does not.
    QCOMPARE(dt_eui48_from_str(back, "001d"), AUD_SUCCESS);
    QCOMPARE(bytes(back, 6), QByteArray::fromHex("001d00000000"));
    // The plain reader stops at the first colon after one byte of six, which it reports as
    // truncated.
    QCOMPARE(dt_eui48_from_str(back, "00:1d:c1:12:34:56"), AUD_ERR_TRUNCATED);
}

void TestDanteText::eui64()
{
    const uint8_t id[8] = {0x00, 0x1d, 0xc1, 0xff, 0xfe, 0x12, 0x34, 0x56};
    char text[DT_EUI64_FORMATTED_STR_SIZE];
    QCOMPARE(QByteArray(dt_eui64_to_str(id, text)), QByteArray("001dc1fffe123456"));
    // EUI-64 text is grouped by two bytes, while EUI-48 text has a colon after each byte.
    QCOMPARE(QByteArray(dt_eui64_to_formatted_str(id, text)), QByteArray("001d:c1ff:fe12:3456"));
    uint8_t back[8];
    QCOMPARE(dt_eui64_from_formatted_str(back, "001d:c1ff:fe12:3456"), AUD_SUCCESS);
    QCOMPARE(bytes(back, 8), bytes(id, 8));
    // A colon after the first byte breaks the two-byte grouping, even though all eight bytes are
    // there.
    QCOMPARE(dt_eui64_from_formatted_str(back, "00:1d:c1:ff:fe:12:34:56"), AUD_ERR_INVALIDDATA);
    QCOMPARE(dt_eui64_from_str(back, "001dc1fffe123456"), AUD_SUCCESS);
    // The last pair, "5g", is not a byte, so only 7 of 8 are converted.
    QCOMPARE(dt_eui64_from_str(back, "001dc1fffe12345g"), AUD_ERR_TRUNCATED);

    uint8_t mac[6];
    // Returns 1 because the middle bytes are ff fe, the mark of an identifier extended from an
    // EUI-48. Dropping them leaves 001dc1 and 123456.
    QCOMPARE(dt_eui48_from_eui64(mac, id), 1);
    QCOMPARE(bytes(mac, 6), QByteArray::fromHex("001dc1123456"));
    uint8_t made[8];
    dt_eui64_from_eui48(made, mac);
    // The reverse puts ff fe back in the middle. The first byte stays as it is, without the
    // flipped bit that IPv6 interface identifiers use.
    QCOMPARE(bytes(made, 8), bytes(id, 8));
    const uint8_t native[8] = {0x00, 0x1d, 0xc1, 0x00, 0x00, 0x12, 0x34, 0x56};
    // The middle bytes are 00 00 here, so the result is 0: this identifier was not made from an
    // EUI-48.
    QCOMPARE(dt_eui48_from_eui64(mac, native), 0);
    QCOMPARE(bytes(mac, 6), QByteArray::fromHex("001dc1123456")); // written either way
}

QTEST_APPLESS_MAIN(TestDanteText)
#include "tst_dante_text.moc"
