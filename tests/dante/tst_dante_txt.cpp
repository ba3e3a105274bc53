// DNS-SD TXT records: the worked record both ways, pairs and their values,
// cursors, the failures of each operation, and the dump.

#include "DanteCapture.h"

#include "dante/src/tools/dt_dnssd_txt.h"

#include <QtTest>

#include <cstring>

namespace {

// "id=7" and "default", as packed.
const QByteArray kWorked = QByteArray::fromHex("0469643d370764656661756c7400");

// The pointer borrows the array's storage, so the array must outlive its use and stay unmodified.
const uint8_t *bytes(const QByteArray &data)
{
    return reinterpret_cast<const uint8_t *>(data.constData());
}

// A pair without a value gives a null array, one with an empty value an empty array that is not
// null. QCOMPARE treats the two as equal, so tests that care about the difference check isNull().
// Copying by length keeps zero bytes inside a value.
QByteArray valueOf(const dt_dnssd_txt_nvpair_t &pair)
{
    size_t length = 0;
    const char *value = dt_dnssd_txt_nvpair_value(&pair, &length);
    return value ? QByteArray(value, int(length)) : QByteArray();
}

} // namespace

// In a record each string is a length byte followed by that many characters. In a pair,
// value_offset is 0 when there is no value; otherwise it is the length of the name plus one for
// the separator, so "mf" with an empty value has 3.
class TestDanteTxt : public QObject
{
    Q_OBJECT

private slots:
    void packTexts();
    void packPairs();
    void unpack_data();
    void unpack();
    void unpackFailures();
    void pairNames_data();
    void pairNames();
    void values();
    void numbers();
    void longestString();
    void cursors();
    void packFailures();
    void dump();
};

void TestDanteTxt::packTexts()
{
    const char *texts[] = {"id=7", nullptr, "default"};
    uint8_t out[32];
    // The null entry is skipped. The strings take 1 + 4 and 1 + 7 bytes, and the final zero makes
    // 14.
    QCOMPARE(dt_dnssd_txt_pack(texts, 3, out, sizeof out), 14);
    QCOMPARE(QByteArray(reinterpret_cast<char *>(out), 14), kWorked);
    QCOMPARE(dt_dnssd_txt_pack(nullptr, 0, out, sizeof out), 0);
    // An empty list reports 0 bytes but still writes the final zero.
    QCOMPARE(out[0], uint8_t(0));
    // Too small: a terminated partial record and -1.
    memset(out, 0xee, sizeof out);
    // The first string takes 5 of the 12 bytes, and the 7 left cannot hold the 8 of "default". The
    // final zero therefore lands at index 5.
    QCOMPARE(dt_dnssd_txt_pack(texts, 3, out, 12), int(DT_DNSSD_TXT_ERR_NOSPACE));
    QCOMPARE(out[0], uint8_t(4));
    QCOMPARE(out[5], uint8_t(0));
    QCOMPARE(dt_dnssd_txt_pack(texts, 3, nullptr, 12), int(DT_DNSSD_TXT_ERR_INVALID));
}

void TestDanteTxt::packPairs()
{
    dt_dnssd_txt_nvpair_t pairs[2];
    QCOMPARE(dt_dnssd_txt_nvpair_init_str(&pairs[0], "id", "7"), 0);
    // A null value packs the bare name, without an equals sign.
    QCOMPARE(dt_dnssd_txt_nvpair_init_str(&pairs[1], "default", nullptr), 0);
    // The length counts the final zero, so it can be used directly as the size of the output
    // buffer.
    QCOMPARE(dt_dnssd_txt_nvpair_packlen(pairs, 2), size_t(14));
    uint8_t out[32];
    QCOMPARE(dt_dnssd_txt_nvpair_pack(pairs, 2, out, sizeof out), 14);
    QCOMPARE(QByteArray(reinterpret_cast<char *>(out), 14), kWorked);
    // An empty pair packs as an empty string.
    dt_dnssd_txt_nvpair_t empty;
    QCOMPARE(dt_dnssd_txt_nvpair_init(&empty, nullptr, nullptr, 0), 0);
    QCOMPARE(dt_dnssd_txt_nvpair_pack(&empty, 1, out, sizeof out), 2);
    QCOMPARE(QByteArray(reinterpret_cast<char *>(out), 2), QByteArray(2, '\0'));

    char text[16];
    // The result is the number of characters without the terminator. The terminator still needs
    // room, so a buffer of 4 is too small for "id=7".
    QCOMPARE(dt_dnssd_txt_nvpair_to_str(&pairs[0], text, sizeof text), 4);
    QCOMPARE(QByteArray(text), QByteArray("id=7"));
    QCOMPARE(dt_dnssd_txt_nvpair_to_str(&pairs[0], text, 4), int(DT_DNSSD_TXT_ERR_NOSPACE));
    // Packs the characters alone, with neither a length byte nor a final zero, so 7 bytes are
    // exactly enough for "default".
    QCOMPARE(dt_dnssd_txt_nvpair_pack_one(&pairs[1], out, 7), 7);
    QCOMPARE(dt_dnssd_txt_nvpair_pack_one(&pairs[1], out, 6), int(DT_DNSSD_TXT_ERR_NOSPACE));
    // A null pair counts as nothing to pack, whereas an output size of zero is an invalid call and
    // not a lack of space.
    QCOMPARE(dt_dnssd_txt_nvpair_pack_one(nullptr, out, 6), 0);
    QCOMPARE(dt_dnssd_txt_nvpair_pack_one(&pairs[1], out, 0), int(DT_DNSSD_TXT_ERR_INVALID));
}

void TestDanteTxt::unpack_data()
{
    QTest::addColumn<QByteArray>("record");
    QTest::newRow("with the final zero") << kWorked;
    QTest::newRow("without it") << kWorked.left(13);
    // Two zero-length strings come before the first pair and one stands between the pairs. The
    // same two pairs must come out as in the other rows.
    QTest::newRow("empty strings skipped") << QByteArray::fromHex("00000469643d3700") + kWorked.mid(5);
}

void TestDanteTxt::unpack()
{
    QFETCH(QByteArray, record);
    dt_dnssd_txt_nvpair_t pairs[4];
    // The result is the number of pairs filled, not the four that had room.
    QCOMPARE(dt_dnssd_txt_unpack(pairs, 4, bytes(record), size_t(record.size())), 2);
    QCOMPARE(QByteArray(dt_dnssd_txt_nvpair_name(&pairs[0])), QByteArray("id"));
    QCOMPARE(valueOf(pairs[0]), QByteArray("7"));
    QCOMPARE(dt_dnssd_txt_nvpair_value_len(&pairs[0]), size_t(1));
    QCOMPARE(dt_dnssd_txt_nvpair_value_int(&pairs[0]), 7);
    QCOMPARE(QByteArray(dt_dnssd_txt_nvpair_name(&pairs[1])), QByteArray("default"));
    QVERIFY(valueOf(pairs[1]).isNull());
    // A missing value reads as 0, so the number alone does not tell it from a value of "0".
    QCOMPARE(dt_dnssd_txt_nvpair_value_int(&pairs[1]), 0);
    QCOMPARE(dt_dnssd_txt_count_pairs(bytes(record), size_t(record.size())), 2);
    // Packing them again gives the worked bytes.
    uint8_t out[32];
    QCOMPARE(dt_dnssd_txt_nvpair_pack(pairs, 2, out, sizeof out), 14);
    QCOMPARE(QByteArray(reinterpret_cast<char *>(out), 14), kWorked);
}

void TestDanteTxt::unpackFailures()
{
    // A length byte of 200 in a 50-byte record.
    QByteArray record(50, 'x');
    // 49 bytes follow the length byte, far fewer than the 200 it announces. Counting has to report
    // this just as unpacking does.
    record[0] = char(200);
    dt_dnssd_txt_nvpair_t pairs[3];
    QCOMPARE(dt_dnssd_txt_unpack(pairs, 3, bytes(record), size_t(record.size())), int(DT_DNSSD_TXT_ERR_TRUNCATED));
    QCOMPARE(dt_dnssd_txt_count_pairs(bytes(record), size_t(record.size())), int(DT_DNSSD_TXT_ERR_TRUNCATED));
    // A length byte that reaches one past the end.
    const QByteArray cut = QByteArray::fromHex("0461626364") + QByteArray::fromHex("0378");
    QCOMPARE(dt_dnssd_txt_unpack(pairs, 3, bytes(cut), size_t(cut.size())), int(DT_DNSSD_TXT_ERR_TRUNCATED));
    // Three strings, room for two: the two stay filled.
    const QByteArray threeStrings = QByteArray::fromHex("016101620163");
    QCOMPARE(dt_dnssd_txt_unpack(pairs, 2, bytes(threeStrings), size_t(threeStrings.size())),
             int(DT_DNSSD_TXT_ERR_NOSPACE));
    // The error does not undo the work: pairs filled before the room ran out can still be used.
    QCOMPARE(QByteArray(pairs[0].text), QByteArray("a"));
    QCOMPARE(QByteArray(pairs[1].text), QByteArray("b"));
    // A null record of length zero is a valid empty record, not an error.
    QCOMPARE(dt_dnssd_txt_unpack(pairs, 2, nullptr, 0), 0);
    QCOMPARE(dt_dnssd_txt_count_pairs(nullptr, 0), 0);
}

void TestDanteTxt::pairNames_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<int>("result");
    // The text left in the pair after the call. A refused name leaves it empty, never partly
    // filled.
    QTest::addColumn<QByteArray>("stored");
    QTest::newRow("capitals are lowered") << QByteArray("Model") << 0 << QByteArray("model");
    QTest::newRow("equals sign") << QByteArray("a=b") << -2 << QByteArray("");
    QTest::newRow("control character") << QByteArray("a\tb") << -2 << QByteArray("");
    QTest::newRow("non-ASCII byte") << QByteArray("caf\xc3\xa9") << -2 << QByteArray("");
    // 255 is the most a single length byte can count, so one more character is refused for space
    // and not for its content.
    QTest::newRow("255 characters") << QByteArray(255, 'n') << 0 << QByteArray(255, 'n');
    QTest::newRow("256 characters") << QByteArray(256, 'n') << -1 << QByteArray("");
    QTest::newRow("empty name empties the pair") << QByteArray("") << 0 << QByteArray("");
}

void TestDanteTxt::pairNames()
{
    QFETCH(QByteArray, name);
    dt_dnssd_txt_nvpair_t pair;
    // The pair is left uninitialised on purpose: the call has to set its text and offset on the
    // failing rows as well.
    QTEST(dt_dnssd_txt_nvpair_init(&pair, name.constData(), nullptr, 0), "result");
    QTEST(QByteArray(pair.text), "stored");
    QCOMPARE(pair.value_offset, 0u);
    QCOMPARE(dt_dnssd_txt_nvpair_init(nullptr, name.constData(), nullptr, 0), int(DT_DNSSD_TXT_ERR_INVALID));
}

void TestDanteTxt::values()
{
    dt_dnssd_txt_nvpair_t pair;
    // An empty value is not the same as a null one: it stores the separator, which gives the pair
    // a length of 3 where the bare name has 2.
    QCOMPARE(dt_dnssd_txt_nvpair_init(&pair, "mf", "", 0), 0);
    QCOMPARE(pair.value_offset, 3u); // an empty value, not none
    QCOMPARE(dt_dnssd_txt_nvpair_len(&pair), size_t(3));
    // The value starts with a zero byte, so the length argument and not a terminator has to decide
    // how much is stored.
    QCOMPARE(dt_dnssd_txt_nvpair_set_value(&pair, "\x00\x01", 2), 0);
    QCOMPARE(valueOf(pair), QByteArray("\x00\x01", 2));
    // A null value removes the stored one, whatever length comes with it.
    QCOMPARE(dt_dnssd_txt_nvpair_set_value(&pair, nullptr, 5), 0);
    QVERIFY(valueOf(pair).isNull());
    QCOMPARE(dt_dnssd_txt_nvpair_len(&pair), size_t(2));
    // Name plus value beyond 255: refused, the pair unchanged.
    QCOMPARE(dt_dnssd_txt_nvpair_set_value_str(&pair, "v"), 0);
    const QByteArray big(253, 'v');
    // 2 + 1 + 253 = 256 characters, one too many. With 252 the pair reaches exactly 255 and is
    // accepted below.
    QCOMPARE(dt_dnssd_txt_nvpair_set_value(&pair, big.constData(), size_t(big.size())),
             int(DT_DNSSD_TXT_ERR_NOSPACE));
    QCOMPARE(valueOf(pair), QByteArray("v"));
    QCOMPARE(dt_dnssd_txt_nvpair_set_value(&pair, big.constData(), 252), 0);
    QCOMPARE(dt_dnssd_txt_nvpair_len(&pair), size_t(255));
    // A value too long at initialisation keeps the name.
    QCOMPARE(dt_dnssd_txt_nvpair_init(&pair, "mf", big.constData(), size_t(big.size())),
             int(DT_DNSSD_TXT_ERR_NOSPACE));
    QCOMPARE(QByteArray(pair.text), QByteArray("mf"));
    QCOMPARE(pair.value_offset, 0u);

    dt_dnssd_txt_nvpair_t nameless;
    dt_dnssd_txt_nvpair_init(&nameless, nullptr, nullptr, 0);
    // A value can't stand without a name, and this has its own error code, distinct from the one
    // for a null pair.
    QCOMPARE(dt_dnssd_txt_nvpair_set_value(&nameless, "x", 1), int(DT_DNSSD_TXT_ERR_NONAME));
    QCOMPARE(dt_dnssd_txt_nvpair_set_value_str_num(&nameless, 1, 10), int(DT_DNSSD_TXT_ERR_NONAME));
    QCOMPARE(dt_dnssd_txt_nvpair_set_value(nullptr, "x", 1), int(DT_DNSSD_TXT_ERR_INVALID));
    QCOMPARE(dt_dnssd_txt_nvpair_len(nullptr), size_t(0));
}

void TestDanteTxt::numbers()
{
    dt_dnssd_txt_nvpair_t pair;
    QCOMPARE(dt_dnssd_txt_nvpair_init_str_num(&pair, "rate", 255, 16), 0);
    // Base 16 writes the 0x prefix, which lets the value be read back as 255 without being told
    // the base.
    QCOMPARE(valueOf(pair), QByteArray("0xff"));
    QCOMPARE(dt_dnssd_txt_nvpair_value_len(&pair), size_t(4));
    QCOMPARE(dt_dnssd_txt_nvpair_value_int(&pair), 255);
    QCOMPARE(dt_dnssd_txt_nvpair_set_value_str_num(&pair, -48000, 10), 0);
    QCOMPARE(valueOf(pair), QByteArray("-48000"));
    QCOMPARE(dt_dnssd_txt_nvpair_value_int(&pair), -48000);
    QCOMPARE(dt_dnssd_txt_nvpair_set_value_str_num(&pair, 9, 8), int(DT_DNSSD_TXT_ERR_INVALID));
    QCOMPARE(valueOf(pair), QByteArray("-48000")); // refused: the value stays
    // Without a value a refused base leaves an empty one.
    QCOMPARE(dt_dnssd_txt_nvpair_init_str_num(&pair, "rate", 9, 8), int(DT_DNSSD_TXT_ERR_INVALID));
    QCOMPARE(valueOf(pair), QByteArray(""));
    // No room for a number after a long name.
    QCOMPARE(dt_dnssd_txt_nvpair_init(&pair, QByteArray(234, 'n').constData(), nullptr, 0), 0);
    // "1" would need just 236 characters in all, yet it is refused: the check asks for room for a
    // longest number, whatever the digits.
    QCOMPARE(dt_dnssd_txt_nvpair_set_value_str_num(&pair, 1, 10), int(DT_DNSSD_TXT_ERR_NOSPACE));
    QCOMPARE(dt_dnssd_txt_nvpair_init(&pair, QByteArray(233, 'n').constData(), nullptr, 0), 0);
    // LONG_MIN has 20 characters where long is 64 bits. After a name one shorter it fits: 233 + 1
    // + 20 = 254.
    QCOMPARE(dt_dnssd_txt_nvpair_set_value_str_num(&pair, LONG_MIN, 10), 0);
    QCOMPARE(dt_dnssd_txt_nvpair_len(&pair), size_t(234 + 20));
    // Octal and hex as strtol reads them; a value set from bytes has no terminator.
    QCOMPARE(dt_dnssd_txt_nvpair_init(&pair, "n", "010", 3), 0);
    QCOMPARE(dt_dnssd_txt_nvpair_value_int(&pair), 8);
    // Every byte after the name and separator becomes a digit, with no terminator left in the
    // array. Reading must stop at value_len, so two digits give 77.
    memset(pair.text + 2, '7', sizeof pair.text - 2);
    pair.value_len = 2;
    QCOMPARE(dt_dnssd_txt_nvpair_value_int(&pair), 77);
}

void TestDanteTxt::longestString()
{
    QByteArray record;
    record.append(char(255));
    // "name=" and 250 characters fill the 255 that the length byte announces. The record has no
    // final zero.
    record.append("name=");
    record.append(QByteArray(250, 'v'));
    dt_dnssd_txt_nvpair_t pair;
    QCOMPARE(dt_dnssd_txt_unpack(&pair, 1, bytes(record), size_t(record.size())), 1);
    QCOMPARE(valueOf(pair), QByteArray(250, 'v'));
    uint8_t out[300];
    // One length byte, 255 characters and the final zero. The comparison below leaves that zero
    // out, as the record lacks it.
    QCOMPARE(dt_dnssd_txt_nvpair_pack(&pair, 1, out, sizeof out), 257);
    QCOMPARE(QByteArray(reinterpret_cast<char *>(out), 256), record);
}

void TestDanteTxt::cursors()
{
    uint8_t area[16];
    memset(area, 0xee, sizeof area);
    // A cursor holds the next position and the bytes left. 13 bytes are exactly both strings with
    // their length bytes, as this call adds no final zero.
    dt_dnssd_txt_pack_t cursor = {area, 13};
    dt_dnssd_txt_nvpair_t pair;
    dt_dnssd_txt_nvpair_init_str(&pair, "id", "7");
    QCOMPARE(dt_dnssd_txt_nvpair_pack_next(&cursor, &pair), 4);
    // The call returns the 4 characters packed, but the cursor moves past the length byte too: 13
    // - 5 = 8.
    QCOMPARE(cursor.currlen, size_t(8));
    dt_dnssd_txt_nvpair_init_str(&pair, "default", nullptr);
    QCOMPARE(dt_dnssd_txt_nvpair_pack_next(&cursor, &pair), 7);
    QCOMPARE(cursor.currlen, size_t(0));
    QCOMPARE(QByteArray(reinterpret_cast<char *>(area), 13), kWorked.left(13));
    QCOMPARE(dt_dnssd_txt_nvpair_pack_next(&cursor, &pair), int(DT_DNSSD_TXT_ERR_NOSPACE));
    // A pair that does not fit leaves the cursor where it was.
    dt_dnssd_txt_pack_t tight = {area, 5};
    QCOMPARE(dt_dnssd_txt_nvpair_pack_next(&tight, &pair), int(DT_DNSSD_TXT_ERR_NOSPACE));
    QCOMPARE(tight.pos, area);

    QByteArray record = kWorked;
    // The cursor needs a writable pointer. data() on the copy detaches it first, so the shared
    // kWorked is not at risk.
    dt_dnssd_txt_pack_t reader = {reinterpret_cast<uint8_t *>(record.data()), size_t(record.size())};
    QCOMPARE(dt_dnssd_txt_nvpair_unpack_next(&reader, &pair), 4);
    QCOMPARE(valueOf(pair), QByteArray("7"));
    QCOMPARE(dt_dnssd_txt_nvpair_unpack_next(&reader, &pair), 7);
    QCOMPARE(QByteArray(pair.text), QByteArray("default"));
    QCOMPARE(dt_dnssd_txt_nvpair_unpack_next(&reader, &pair), 0); // the zero byte ends it
    // The final zero is not consumed, so one byte is still left when reading ends.
    QCOMPARE(reader.currlen, size_t(1));
    QByteArray truncated = QByteArray::fromHex("0561");
    dt_dnssd_txt_pack_t bad = {reinterpret_cast<uint8_t *>(truncated.data()), size_t(truncated.size())};
    QCOMPARE(dt_dnssd_txt_nvpair_unpack_next(&bad, &pair), int(DT_DNSSD_TXT_ERR_TRUNCATED));
    // A truncated string leaves the cursor at its length byte, with both bytes still counted.
    QCOMPARE(bad.currlen, size_t(2));
}

void TestDanteTxt::packFailures()
{
    dt_dnssd_txt_nvpair_t pairs[2];
    dt_dnssd_txt_nvpair_init_str(&pairs[0], "id", "7");
    dt_dnssd_txt_nvpair_init_str(&pairs[1], "default", nullptr);
    uint8_t out[16];
    memset(out, 0xee, sizeof out);
    // 5 bytes for the first string leave 5, too few for the 8 of the second.
    QCOMPARE(dt_dnssd_txt_nvpair_pack(pairs, 2, out, 10), int(DT_DNSSD_TXT_ERR_NOSPACE));
    QCOMPARE(out[0], uint8_t(4));
    QCOMPARE(out[5], uint8_t(0)); // a terminated partial record
    // The byte just past the given size keeps its fill, so nothing was written beyond the limit.
    QCOMPARE(out[10], uint8_t(0xee));
    QCOMPARE(dt_dnssd_txt_nvpair_pack(pairs, 2, out, 0), int(DT_DNSSD_TXT_ERR_INVALID));
    // One byte has room for the final zero but for no string, so this is a lack of space, while a
    // size of zero is an invalid call.
    QCOMPARE(dt_dnssd_txt_nvpair_pack(pairs, 2, out, 1), int(DT_DNSSD_TXT_ERR_NOSPACE));
}

void TestDanteTxt::dump()
{
    const QByteArray record = QByteArray::fromHex("0469643d3702") + "x=" + QByteArray::fromHex("03") + "k=\x01"
        + QByteArray::fromHex("00");
    DanteCapture out(stdout);
    // The result is the number of bytes read, here 5 + 3 + 4 + 1 = 13 with the final zero.
    QCOMPARE(dt_dnssd_txt_dump(bytes(record), size_t(record.size())), record.size());
    QByteArray bad(50, 'x');
    bad[0] = char(200);
    QCOMPARE(dt_dnssd_txt_dump(bytes(bad), size_t(bad.size())), -1);
    // Without the final zero the dump just ends, so the expected text has no closing line for this
    // record.
    QCOMPARE(dt_dnssd_txt_dump(bytes(kWorked), 13), 13);
    const QByteArray printed = out.take();
    // Each line starts with the offset of the length byte and the length. A value is shown in hex
    // and as text, with an unprintable byte as '*'. The bare name "default" gets no value part,
    // unlike "x=" with its 0 bytes.
    QCOMPARE(printed, QByteArray("  0:   4: id = 37  (1 byte) '7'\n"
                                 "  5:   2: x =  (0 bytes) ''\n"
                                 "  8:   3: k = 01  (1 byte) '*'\n"
                                 " 12:  0:\n"
                                 "  0: 200: *insufficient data* (49 of 200 bytes)\n"
                                 "  0:   4: id = 37  (1 byte) '7'\n"
                                 "  5:   7: default \n"));
}

// These tests need no application object or event loop.
QTEST_APPLESS_MAIN(TestDanteTxt)
#include "tst_dante_txt.moc"
