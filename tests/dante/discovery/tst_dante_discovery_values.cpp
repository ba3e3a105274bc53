// Channel formats, Dante names, subscriptions, identifiers, versions, socket sets
// and status texts, as tables of cases.

#include "dante/src/discovery/dante_common.h"
#include "dante/src/discovery/dante_formats.h"

#include <QtTest>

#include <cstring>

// Checks the format, name, identifier, version, socket-set and status helpers of the Dante
// discovery code by calling them with fixed input and comparing results, output buffers and error
// codes. The helpers in the unnamed namespace build format records and identifiers, so a test
// states just the values it cares about. Where many inputs share one check, a slot ending in _data
// fills a table and the slot of the same name runs once per row. Outputs are often seeded with a
// marker value first, so that "left unchanged" can be told from "written". The metatype
// declaration lets aud_error_t serve as a column type in those tables. No state passes from one
// test to another.
Q_DECLARE_METATYPE(aud_error_t)

namespace {

// Builds an empty record: cleared to zero, then given its capacity for non-PCM encodings and a
// sample rate. The tests add encodings on top of this; a rate of 0 gives a record that counts as
// incomplete.
dante_formats_t Prepared(uint32_t rate = 48000)
{
    dante_formats_t formats;
    memset(&formats, 0, sizeof formats);
    // Set after the memset, which would otherwise wipe it. The equality test shows that this field
    // plays no part in comparing two records.
    formats._reserved = DANTE_FORMATS_MAX_NON_PCM_ENCODINGS;
    formats.samplerate = rate;
    return formats;
}

// Adds the encodings in the order given, and that order matters: the first one becomes the native
// encoding. Results of the single additions are dropped here, so tests about refusals call the add
// function themselves.
dante_formats_t With(std::initializer_list<int> encodings, uint32_t rate = 48000)
{
    dante_formats_t formats = Prepared(rate);
    for (int e : encodings)
        dante_formats_add_encoding(&formats, static_cast<dante_encoding_t>(e));
    return formats;
}

// Returns the encodings in the order the library lists them, so that a test can compare the whole
// list at once.
QList<int> Listed(const dante_formats_t &formats)
{
    // Goes in as the capacity of the array and comes back as the total number of encodings, which
    // may be larger than what was written.
    uint32_t count = 16;
    dante_encoding_t values[16];
    dante_formats_list_encodings(&formats, &count, values);
    QList<int> out;
    // The second bound is needed because the returned count can exceed the array; without it the
    // loop could read past values[15].
    for (uint32_t i = 0; i < count && i < 16; ++i)
        out << values[i];
    return out;
}

// Turns up to eight bytes into an identifier. Shorter input leaves the remaining bytes zero, and
// longer input is cut at eight.
dante_id64_t Id(const QByteArray &bytes)
{
    dante_id64_t id = {};
    memcpy(id.data, bytes.constData(), std::min<size_t>(8, static_cast<size_t>(bytes.size())));
    return id;
}

} // namespace

// Qt Test finds the private slots through the meta-object and runs them in the order declared. A
// slot with the _data suffix is not a test; it is called before its namesake to supply the rows. A
// new table test therefore needs both slots, with matching names.
class TestDanteDiscoveryValues : public QObject
{
    Q_OBJECT

private slots:
    void addEncoding();
    void ninthNonPcmIsRefusedAndDuplicatesStay();
    void setEncodingsCountsRefusals();
    void equality();
    void preferredEncoding_data();
    void preferredEncoding();
    void preferredFormatNeedsSameRate();
    void listEncodings_data();
    void listEncodings();
    void legacyEncodings();
    void filterNative();
    void deviceNames_data();
    void deviceNames();
    void channelNames_data();
    void channelNames();
    void nameCopy_data();
    void nameCopy();
    void nameCopyWithOptions_data();
    void nameCopyWithOptions();
    void advertisedNameCopy();
    void nameEquals();
    void splitSubscription_data();
    void splitSubscription();
    void id64ToText_data();
    void id64ToText();
    void id64FromText_data();
    void id64FromText();
    void id64FromTextPrefix_data();
    void id64FromTextPrefix();
    void instanceIdText();
    void versionParse_data();
    void versionParse();
    void socketSets();
    void statusTexts();
};

void TestDanteDiscoveryValues::addEncoding()
{
    dante_formats_t formats = With({20});
    QCOMPARE(int(formats.native_encoding), 20);
    QCOMPARE(int(formats.native_pcm), 20);
    // The map holds one bit per sample size in bytes: 20 bits take three bytes, which is bit 2, so
    // 0x4. That is why 24 counts as present below although just 20 was added, while 32, with four
    // bytes, does not.
    QCOMPARE(int(formats.pcm_map), 0x4);
    QVERIFY(dante_formats_has_encoding(&formats, 24));
    QVERIFY(!dante_formats_has_encoding(&formats, 32));
    QVERIFY(dante_formats_is_complete(&formats));

    // A non-PCM first encoding becomes the native one and sits in the list too.
    dante_formats_t other = With({0x2000, 24});
    QCOMPARE(int(other.native_encoding), 0x2000);
    QCOMPARE(int(other.num_non_pcm_encodings), 1);
    // Native encoding and native PCM width are kept apart: 0x2000 came first and stays native, and
    // 24 is merely the first PCM width.
    QCOMPARE(int(other.native_pcm), 24);
    QVERIFY(dante_formats_has_encoding(&other, 0x2000));
    QVERIFY(!dante_formats_has_encoding(&other, 0x1000));
    dante_format_t format = {48000, 0x2000};
    QVERIFY(dante_formats_has_format(&other, &format));
    // Same encoding, other rate: a format matches only if the sample rate agrees as well.
    format.samplerate = 44100;
    QVERIFY(!dante_formats_has_format(&other, &format));
}

void TestDanteDiscoveryValues::ninthNonPcmIsRefusedAndDuplicatesStay()
{
    dante_formats_t formats = Prepared();
    // Adds 200 down to 193, so the ascending order checked below must come from the library's
    // sorting and not from the order of insertion.
    for (int e = 0; e < 8; ++e)
        QCOMPARE(dante_formats_add_encoding(&formats, static_cast<dante_encoding_t>(200 - e)), AUD_SUCCESS);
    const dante_formats_t before = formats;
    QCOMPARE(dante_formats_add_encoding(&formats, 100), AUD_ERR_TRUNCATED);
    // A refused encoding must leave the record as it was, byte for byte, when a native encoding is
    // already set.
    QVERIFY(memcmp(&before, &formats, sizeof formats) == 0);
    for (int i = 0; i < 8; ++i)
        QCOMPARE(int(dante_formats_non_pcm_encoding_at_index(&formats, i)), 193 + i); // ascending
    // Index 8 is one past the last entry; the answer is 0, not an error.
    QCOMPARE(int(dante_formats_non_pcm_encoding_at_index(&formats, 8)), 0);

    // The non-PCM list is not a set: adding 300 twice takes two of the places.
    dante_formats_t twice = With({300, 300});
    QCOMPARE(int(dante_formats_num_non_pcm_encodings(&twice)), 2);

    // An empty record takes even a refused value as its native encoding.
    dante_formats_t full = formats;
    // Clearing just the native encoding leaves the list full. Adding 99 is still refused for lack
    // of room, yet the native encoding is filled in, so an error result here does not mean that
    // nothing changed.
    full.native_encoding = 0;
    QCOMPARE(dante_formats_add_encoding(&full, 99), AUD_ERR_TRUNCATED);
    QCOMPARE(int(full.native_encoding), 99);
}

void TestDanteDiscoveryValues::setEncodingsCountsRefusals()
{
    dante_formats_t formats = With({24, 300});
    const dante_encoding_t list[] = {101, 102, 103, 104, 105, 106, 107, 108, 109, 110};
    // The result is the number of refused encodings, not of stored ones: ten are offered, 101 to
    // 108 fill the eight places, and 109 and 110 are left over.
    QCOMPARE(dante_formats_set_encodings(&formats, list, 10), 2u);
    QCOMPARE(int(formats.native_encoding), 101);
    // The former 24 and 300 are gone, so setting replaces the encodings instead of adding to them.
    // The sample rate survives.
    QCOMPARE(int(formats.native_pcm), 0);
    QCOMPARE(int(formats.samplerate), 48000);
}

void TestDanteDiscoveryValues::equality()
{
    dante_formats_t a = With({24, 300});
    QVERIFY(dante_formats_equals(&a, &a));
    dante_formats_t b = a;
    // Neither the reserved field nor list entries past num_non_pcm_encodings may affect equality.
    // The list holds one entry here, so index 5 is leftover storage, whereas index 0 counts.
    b._reserved = 0;
    b.non_pcm_encodings[5] = 77; // beyond the count
    QVERIFY(dante_formats_equals(&a, &b));
    b.non_pcm_encodings[0] = 301;
    QVERIFY(!dante_formats_equals(&a, &b));
    QVERIFY(!dante_formats_equals(&a, nullptr));
    // Two null pointers are equal, while a null and a record are not.
    QVERIFY(dante_formats_equals(nullptr, nullptr));
}

// Each row gives the encodings of two records in the order they are added, so the first of each is
// its native encoding. The rows follow the order of choice: a shared non-PCM native encoding, then
// PCM, then the first shared entry of a's list.
void TestDanteDiscoveryValues::preferredEncoding_data()
{
    QTest::addColumn<QList<int>>("a");
    QTest::addColumn<QList<int>>("b");
    QTest::addColumn<int>("preferred");
    // Both sides also share 24, but the non-PCM native encoding wins over common PCM.
    QTest::newRow("a's non-PCM native that b has") << QList<int>{300, 24} << QList<int>{24, 300} << 300;
    QTest::newRow("b's non-PCM native that a has") << QList<int>{24, 400} << QList<int>{400, 24} << 400;
    // The maps are 0x4 | 0x8 and 0x8 | 0x2; the one bit they share is 0x8, hence 32.
    QTest::newRow("smallest common PCM width") << QList<int>{24, 32} << QList<int>{32, 16} << 32;
    // Both sides have PCM but no width in common, and the answer is 24, which neither of them
    // listed. Zero is kept for the case where nothing is compatible.
    QTest::newRow("PCM widths without a common byte count give 24") << QList<int>{16} << QList<int>{32} << 24;
    // Neither native encoding, 500 or 800, is known to the other side. Walking a's list gives 500,
    // which b lacks, then 600, which b has, so 700 is never reached.
    QTest::newRow("first of a's list that b has") << QList<int>{500, 600, 700} << QList<int>{800, 700, 600} << 600;
    QTest::newRow("nothing in common") << QList<int>{500} << QList<int>{600} << 0;
}

void TestDanteDiscoveryValues::preferredEncoding()
{
    QFETCH(QList<int>, a);
    QFETCH(QList<int>, b);
    QFETCH(int, preferred);
    dante_formats_t fa = Prepared();
    dante_formats_t fb = Prepared();
    for (int e : a)
        dante_formats_add_encoding(&fa, static_cast<dante_encoding_t>(e));
    for (int e : b)
        dante_formats_add_encoding(&fb, static_cast<dante_encoding_t>(e));
    QCOMPARE(int(dante_formats_get_preferred_encoding(&fa, &fb)), preferred);
}

void TestDanteDiscoveryValues::preferredFormatNeedsSameRate()
{
    dante_formats_t a = With({24}, 48000);
    dante_formats_t b = With({24}, 96000);
    // Seeded with values no match would produce, so the check on the rate below shows that a
    // failed search does not write the output.
    dante_format_t out = {1, 2};
    QCOMPARE(dante_formats_get_preferred_format(&a, &b, &out), 0);
    QCOMPARE(int(out.samplerate), 1);
    b.samplerate = 48000;
    QCOMPARE(dante_formats_get_preferred_format(&a, &b, &out), 1);
    QCOMPARE(int(out.samplerate), 48000);
    QCOMPARE(int(out.encoding), 24);
}

// The expected order is the native encoding, then the non-PCM list, then the remaining PCM widths.
// The native one is not repeated when its own group is reached.
void TestDanteDiscoveryValues::listEncodings_data()
{
    QTest::addColumn<QList<int>>("added");
    QTest::addColumn<QList<int>>("listed");
    QTest::newRow("empty") << QList<int>{} << QList<int>{};
    QTest::newRow("native 24 with 16") << QList<int>{24, 16} << QList<int>{24, 16};
    QTest::newRow("non-PCM native first, then PCM") << QList<int>{300, 24, 32} << QList<int>{300, 24, 32};
    QTest::newRow("PCM native, list, then other widths") << QList<int>{32, 300, 8} << QList<int>{32, 300, 8};
}

void TestDanteDiscoveryValues::listEncodings()
{
    QFETCH(QList<int>, added);
    QFETCH(QList<int>, listed);
    dante_formats_t formats = Prepared();
    for (int e : added)
        dante_formats_add_encoding(&formats, static_cast<dante_encoding_t>(e));
    QCOMPARE(Listed(formats), listed);
    uint32_t count = 0;
    // A null array asks just for the count, which lets a caller size its array before a second
    // call.
    dante_formats_list_encodings(&formats, &count, nullptr);
    QCOMPARE(int(count), listed.size());
    // A short array gets what fits; the count still tells the whole.
    if (listed.size() > 1) {
        count = 1;
        // The second element is a guard: with a capacity of 1 it must still hold 0xffff
        // afterwards.
        dante_encoding_t one[2] = {0, 0xffff};
        dante_formats_list_encodings(&formats, &count, one);
        QCOMPARE(int(count), listed.size());
        QCOMPARE(int(one[0]), listed.first());
        QCOMPARE(int(one[1]), 0xffff);
    }
}

void TestDanteDiscoveryValues::legacyEncodings()
{
    // The legacy form has eight places. PCM takes one entry and the non-PCM encodings follow, so
    // 101 to 107 fit and 108 is dropped. The separate count function reports all nine, so it can
    // exceed num_encodings.
    dante_formats_t formats = With({24, 101, 102, 103, 104, 105, 106, 107, 108});
    dante_legacy_encodings_t legacy = {};
    dante_formats_get_legacy_encodings(&formats, &legacy);
    QCOMPARE(int(legacy.num_encodings), 8);
    QCOMPARE(int(legacy.encodings[0]), 24);
    QCOMPARE(int(legacy.encodings[7]), 107);
    QCOMPARE(dante_formats_num_legacy_encodings(&formats), 9u);

    dante_formats_t sixteen = With({16});
    dante_formats_get_legacy_encodings(&sixteen, &legacy);
    QCOMPARE(int(legacy.num_encodings), 1);
    QCOMPARE(int(legacy.encodings[0]), 24); // PCM as a whole, whatever the width
}

void TestDanteDiscoveryValues::filterNative()
{
    dante_formats_t source = With({24, 16, 32, 300});
    // Starts with another rate and encoding than the source, so that a partial write on failure,
    // or an old value left behind on success, would show.
    dante_formats_t destination = With({500}, 96000);
    const dante_formats_t untouched = destination;
    // The source does not have 400, so the call fails before it touches the destination.
    QCOMPARE(dante_formats_filter_native(&destination, &source, 400), AUD_ERR_INVALIDDATA);
    QVERIFY(memcmp(&destination, &untouched, sizeof destination) == 0);

    QCOMPARE(dante_formats_filter_native(&destination, &source, 16), AUD_SUCCESS);
    QCOMPARE(int(destination.samplerate), 48000);
    QCOMPARE(int(destination.native_encoding), 16);
    QCOMPARE(int(destination.native_pcm), 16);
    // Choosing 16 keeps all PCM widths of the source, since PCM widths count as compatible with
    // each other: 16, 24 and 32 bits set 0x2, 0x4 and 0x8. Encoding 300 is not compatible with 16
    // and drops out.
    QCOMPARE(int(destination.pcm_map), 0x2 | 0x4 | 0x8);
    QCOMPARE(int(destination.num_non_pcm_encodings), 0);

    // Zero stands for the source's own native encoding, here 24.
    QCOMPARE(dante_formats_filter_native(&destination, &source, 0), AUD_SUCCESS);
    QCOMPARE(int(destination.native_encoding), 24);

    // Has neither a rate nor an encoding; a source like this is refused as a bad parameter, not as
    // bad data.
    dante_formats_t incomplete = Prepared(0);
    QCOMPARE(dante_formats_filter_native(&destination, &incomplete, 0), AUD_ERR_INVALIDPARAMETER);
    QCOMPARE(dante_formats_copy_encodings(nullptr, &source), AUD_ERR_INVALIDPARAMETER);
    QVERIFY(dante_encodings_are_compatible(16, 24));
    QVERIFY(!dante_encodings_are_compatible(24, 300));
    QVERIFY(dante_encodings_are_compatible(300, 300));
}

// The rows mark the limits of a device name: 1 to 31 characters, with hyphens inside but not at
// either end. Spaces and underscores are refused.
void TestDanteDiscoveryValues::deviceNames_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<bool>("valid");
    QTest::newRow("one letter") << QByteArray("a") << true;
    QTest::newRow("31 characters") << QByteArray(31, 'x') << true;
    QTest::newRow("inner hyphen") << QByteArray("Studio-A1") << true;
    QTest::newRow("32 characters") << QByteArray(32, 'x') << false;
    QTest::newRow("leading hyphen") << QByteArray("-a") << false;
    QTest::newRow("trailing hyphen") << QByteArray("a-") << false;
    QTest::newRow("space") << QByteArray("a b") << false;
    QTest::newRow("underscore") << QByteArray("a_b") << false;
    QTest::newRow("empty") << QByteArray("") << false;
}

void TestDanteDiscoveryValues::deviceNames()
{
    QFETCH(QByteArray, name);
    QFETCH(bool, valid);
    QCOMPARE(bool(dante_name_is_valid_device_name(name.constData())), valid);
}

// Channel names are looser than device names, as a space is accepted, but the length limit is the
// same. Of the characters tested, dot, @ and = are refused; the first two also act as separators
// in a subscription text.
void TestDanteDiscoveryValues::channelNames_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<bool>("valid");
    QTest::newRow("space") << QByteArray("Left In") << true;
    QTest::newRow("31 characters") << QByteArray(31, 'c') << true;
    QTest::newRow("dot") << QByteArray("a.b") << false;
    QTest::newRow("at") << QByteArray("a@b") << false;
    QTest::newRow("equals") << QByteArray("a=b") << false;
    QTest::newRow("empty") << QByteArray("") << false;
    QTest::newRow("32 characters") << QByteArray(32, 'c') << false;
}

void TestDanteDiscoveryValues::channelNames()
{
    QFETCH(QByteArray, name);
    QFETCH(bool, valid);
    QCOMPARE(bool(dante_name_is_valid_channel_or_label_name(name.constData())), valid);
    QVERIFY(!dante_name_is_valid_channel_or_label_name(nullptr));
}

void TestDanteDiscoveryValues::nameCopy_data()
{
    QTest::addColumn<QByteArray>("source");
    QTest::addColumn<aud_error_t>("result");
    QTest::addColumn<QByteArray>("copied");
    QTest::newRow("plain") << QByteArray("Mic 1") << aud_error_t(AUD_SUCCESS) << QByteArray("Mic 1");
    QTest::newRow("40 characters keep 31") << QByteArray(40, 'n') << aud_error_t(AUD_ERR_TRUNCATED)
                                           << QByteArray(31, 'n');
    QTest::newRow("a dot empties") << QByteArray("a.b") << aud_error_t(AUD_ERR_INVALIDDATA) << QByteArray();
    // Just the first 31 characters are checked, so a bad character beyond them gives the
    // truncation result and the kept part, not an empty name with AUD_ERR_INVALIDDATA.
    QTest::newRow("a dot after the limit is not examined") << QByteArray(31, 'n') + ".x"
                                                            << aud_error_t(AUD_ERR_TRUNCATED) << QByteArray(31, 'n');
}

void TestDanteDiscoveryValues::nameCopy()
{
    QFETCH(QByteArray, source);
    QFETCH(aud_error_t, result);
    QFETCH(QByteArray, copied);
    dante_name_t name;
    // Filled with a non-zero letter so that a missing terminator would show up as extra characters
    // in the comparison.
    memset(name, 'z', sizeof name);
    QCOMPARE(dante_name_copy(name, source.constData()), result);
    QCOMPARE(QByteArray(name), copied);
    QCOMPARE(dante_name_copy(nullptr, "x"), AUD_ERR_INVALIDPARAMETER);
    // A null source is no error: it empties the name, whereas a null destination is refused. The
    // last comparison works because Qt treats a null and an empty QByteArray as equal.
    QCOMPARE(dante_name_copy(name, nullptr), AUD_SUCCESS);
    QCOMPARE(QByteArray(name), QByteArray());
}

// The options are bits: 1 accepts any character, 2 empties the destination on a bad character, 4
// keeps what fits of a long name, and 8 raises the limit from 31 to 39. The u suffix on the values
// matters, since Qt Test requires the streamed type to match the column type.
void TestDanteDiscoveryValues::nameCopyWithOptions_data()
{
    QTest::addColumn<QByteArray>("source");
    QTest::addColumn<unsigned int>("options");
    QTest::addColumn<aud_error_t>("result");
    QTest::addColumn<QByteArray>("copied");
    const QByteArray before("before");
    QTest::newRow("35 characters truncated with option 4") << QByteArray(35, 'n') << 4u
                                                           << aud_error_t(AUD_ERR_TRUNCATED) << QByteArray(31, 'n');
    // 12 is 4 | 8: cut if too long, at the higher limit. The result is still AUD_ERR_TRUNCATED, so
    // this code can come with a usable name.
    QTest::newRow("options 4 and 8 keep 39") << QByteArray(45, 'n') << 12u << aud_error_t(AUD_ERR_TRUNCATED)
                                             << QByteArray(39, 'n');
    QTest::newRow("option 2 empties on a bad character") << QByteArray("a@b") << 2u
                                                         << aud_error_t(AUD_ERR_INVALIDDATA) << QByteArray();
    QTest::newRow("no option leaves it unchanged") << QByteArray("a@b") << 0u << aud_error_t(AUD_ERR_INVALIDDATA)
                                                   << before;
    // The same error code as in the truncating rows, but nothing was copied; the options decide
    // what the destination holds.
    QTest::newRow("too long without option 4 unchanged") << QByteArray(32, 'n') << 0u
                                                          << aud_error_t(AUD_ERR_TRUNCATED) << before;
    QTest::newRow("option 1 accepts any character") << QByteArray("a.b@c") << 1u << aud_error_t(AUD_SUCCESS)
                                                    << QByteArray("a.b@c");
}

void TestDanteDiscoveryValues::nameCopyWithOptions()
{
    QFETCH(QByteArray, source);
    QFETCH(unsigned int, options);
    QFETCH(aud_error_t, result);
    QFETCH(QByteArray, copied);
    // Needs room for 39 characters and the terminator, because option 8 allows that many. The
    // initial text shows whether a failed copy left the buffer alone.
    char destination[DANTE_ADVERTISED_NAME_LENGTH] = "before";
    QCOMPARE(dante_name_copy_with_options(destination, source.constData(), options), result);
    QCOMPARE(QByteArray(destination), copied);
}

// Advertised names allow 39 characters and are not checked for content: dots and @ pass, and an
// empty source is accepted.
void TestDanteDiscoveryValues::advertisedNameCopy()
{
    dante_advertised_name_t name;
    QCOMPARE(dante_advertised_name_copy(name, QByteArray(40, 'a').constData()), AUD_ERR_TRUNCATED);
    QCOMPARE(QByteArray(name), QByteArray(39, 'a'));
    QCOMPARE(dante_advertised_name_copy(name, "x.y@z"), AUD_SUCCESS);
    QCOMPARE(QByteArray(name), QByteArray("x.y@z"));
    QCOMPARE(dante_advertised_name_copy(name, ""), AUD_SUCCESS);
    QCOMPARE(QByteArray(name), QByteArray());
}

// Comparison ignores letter case. Null equals null but no actual name, so callers can pass names
// that are not set.
void TestDanteDiscoveryValues::nameEquals()
{
    QVERIFY(dante_name_equals("Studio-A", "studio-a"));
    QVERIFY(!dante_name_equals("Studio-A", "Studio-B"));
    QVERIFY(!dante_name_equals("a", nullptr));
    QVERIFY(dante_name_equals(nullptr, nullptr));
}

// A subscription is channel@device, optionally followed by a dot and more text. Each part must
// have 1 to 32 characters, one more than a valid name may have. A row that fails leaves its
// expected parts empty, as they are not compared.
void TestDanteDiscoveryValues::splitSubscription_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("splits");
    QTest::addColumn<QByteArray>("channel");
    QTest::addColumn<QByteArray>("device");
    QTest::addColumn<QByteArray>("rest");
    QTest::newRow("channel at device") << QByteArray("ch1@dev1") << true << QByteArray("ch1") << QByteArray("dev1")
                                       << QByteArray("");
    QTest::newRow("more after a dot") << QByteArray("ch1@dev1.local") << true << QByteArray("ch1")
                                      << QByteArray("dev1") << QByteArray("local");
    // 32 is the longest part accepted, so the output buffers must hold 33 characters with the
    // terminator; the 33-character row below is the first to fail.
    QTest::newRow("32-character parts") << QByteArray(32, 'c') + "@" + QByteArray(32, 'd') << true
                                        << QByteArray(32, 'c') << QByteArray(32, 'd') << QByteArray("");
    QTest::newRow("starts with @") << QByteArray("@dev") << false << QByteArray() << QByteArray() << QByteArray();
    QTest::newRow("no @") << QByteArray("ch1dev1") << false << QByteArray() << QByteArray() << QByteArray();
    QTest::newRow("ends with @") << QByteArray("ch1@") << false << QByteArray() << QByteArray() << QByteArray();
    QTest::newRow("@@") << QByteArray("ch1@@dev") << false << QByteArray() << QByteArray() << QByteArray();
    QTest::newRow("dot in the channel") << QByteArray("c.h@dev") << false << QByteArray() << QByteArray()
                                        << QByteArray();
    QTest::newRow("33-character channel") << QByteArray(33, 'c') + "@d" << false << QByteArray() << QByteArray()
                                          << QByteArray();
    QTest::newRow("@ inside the device") << QByteArray("c@de@v") << false << QByteArray() << QByteArray()
                                         << QByteArray();
}

void TestDanteDiscoveryValues::splitSubscription()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, splits);
    QFETCH(QByteArray, channel);
    QFETCH(QByteArray, device);
    QFETCH(QByteArray, rest);
    char channelOut[DANTE_SUBSCRIPTION_PART_LENGTH] = "";
    char deviceOut[DANTE_SUBSCRIPTION_PART_LENGTH] = "";
    const char *position = drm_split_subscription(text.constData(), channelOut, deviceOut);
    // Success is a non-null position, even when nothing follows the device: it then points at the
    // terminator, which reads as an empty rest.
    QCOMPARE(position != nullptr, splits);
    if (!splits)
        return;
    QCOMPARE(QByteArray(channelOut), channel);
    QCOMPARE(QByteArray(deviceOut), device);
    QCOMPARE(QByteArray(position), rest);
    // Without a device output the position is just after the '@'.
    QCOMPARE(drm_split_subscription(text.constData(), channelOut, nullptr),
             text.constData() + text.indexOf('@') + 1);
}

// An identifier is written as plain text where its characters allow, and otherwise as an
// underscore followed by two hex digits per byte. The third column is the hex form, which can be
// asked for in any case.
void TestDanteDiscoveryValues::id64ToText_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("hex");
    QTest::newRow("eight letters") << QByteArray("Audinate") << QByteArray("Audinate")
                                   << QByteArray("_417564696e617465");
    QTest::newRow("trailing zeros are not significant") << QByteArray::fromHex("001dc10000000000")
                                                        << QByteArray("_001dc1") << QByteArray("_001dc1");
    // Trailing zeros are dropped, but one pair always remains, because an underscore with no
    // digits is refused on reading.
    QTest::newRow("all zero") << QByteArray(8, '\0') << QByteArray("_00") << QByteArray("_00");
    // A leading underscore announces hex, so an identifier that itself begins with one must go
    // through hex to be read back unchanged.
    QTest::newRow("leading underscore goes hex") << QByteArray("_abc") << QByteArray("_5f616263")
                                                 << QByteArray("_5f616263");
    QTest::newRow("a space goes hex") << QByteArray("a b") << QByteArray("_612062") << QByteArray("_612062");
}

void TestDanteDiscoveryValues::id64ToText()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, hex);
    const dante_id64_t id = Id(bytes);
    char buffer[DANTE_ID64_DNSSD_BUF_LENGTH];
    QCOMPARE(QByteArray(dante_id64_to_dnssd_text(&id, buffer)), text);
    QCOMPARE(QByteArray(dante_id64_to_dnssd_hex(&id, buffer)), hex);
    // And back.
    dante_id64_t back;
    // Works although trailing zeros were left out of the text, because reading fills the missing
    // bytes with zero.
    QVERIFY(dante_id64_from_dnssd_text(&back, text.constData()));
    QVERIFY(memcmp(&back, &id, sizeof id) == 0);
}

void TestDanteDiscoveryValues::id64FromText_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("upper-case hex") << QByteArray("_001DC1") << true << QByteArray::fromHex("001dc10000000000");
    QTest::newRow("eight characters") << QByteArray("ABCDEFGH") << true << QByteArray("ABCDEFGH");
    // Too much input reports failure but still stores the first eight bytes, as does the row with
    // nine hex pairs. Malformed hex, in contrast, leaves all bytes zero.
    QTest::newRow("nine characters keep eight") << QByteArray("ABCDEFGHI") << false << QByteArray("ABCDEFGH");
    QTest::newRow("lone digit") << QByteArray("_1") << false << QByteArray::fromHex("0000000000000000");
    QTest::newRow("non-hex letter") << QByteArray("_0g") << false << QByteArray::fromHex("0000000000000000");
    QTest::newRow("underscore alone") << QByteArray("_") << false << QByteArray::fromHex("0000000000000000");
    QTest::newRow("nine pairs") << QByteArray("_" + QByteArray(18, '1')) << false
                                << QByteArray::fromHex("1111111111111111");
}

void TestDanteDiscoveryValues::id64FromText()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, ok);
    QFETCH(QByteArray, bytes);
    dante_id64_t id;
    memset(&id, 0xee, sizeof id);
    QCOMPARE(bool(dante_id64_from_dnssd_text(&id, text.constData())), ok);
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(id.data), 8), bytes);
    dante_id64_t untouched;
    memset(&untouched, 0xee, sizeof untouched);
    // An empty text is the one failure here that does not write the identifier at all; the other
    // failing rows overwrite the 0xee filling.
    QVERIFY(!dante_id64_from_dnssd_text(&untouched, ""));
    QCOMPARE(int(untouched.data[0]), 0xee);
}

// The length limits how much of the text is read, so what follows it is ignored. Flag 1 permits
// the text to end before the length is reached, and flag 2 permits more characters than the eight
// an identifier can hold.
void TestDanteDiscoveryValues::id64FromTextPrefix_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("length");
    QTest::addColumn<unsigned int>("flags");
    QTest::addColumn<bool>("ok");
    QTest::newRow("text within its length") << QByteArray("abcXYZ") << 3 << 0u << true;
    QTest::newRow("hex within its length") << QByteArray("_0102zz") << 5 << 0u << true;
    // Four characters are "_010": one full pair and a lone digit, which fails although the text
    // itself goes on with the missing digit.
    QTest::newRow("pair cut by the length") << QByteArray("_0102") << 4 << 0u << false;
    QTest::newRow("ends early without flag 1") << QByteArray("ab") << 5 << 0u << false;
    QTest::newRow("ends early with flag 1") << QByteArray("ab") << 5 << 1u << true;
    QTest::newRow("ninth character") << QByteArray("abcdefghi") << 9 << 0u << false;
    QTest::newRow("ninth character with flag 2") << QByteArray("abcdefghi") << 9 << 2u << true;
    QTest::newRow("no pair") << QByteArray("_") << 1 << 0u << false;
}

void TestDanteDiscoveryValues::id64FromTextPrefix()
{
    QFETCH(QByteArray, text);
    QFETCH(int, length);
    QFETCH(unsigned int, flags);
    QFETCH(bool, ok);
    dante_id64_t id;
    // Just the result is compared; the rows say nothing about which bytes are stored.
    QCOMPARE(bool(dante_id64_from_dnssd_text_prefix(&id, text.constData(), static_cast<size_t>(length), flags)), ok);
}

void TestDanteDiscoveryValues::instanceIdText()
{
    dante_instance_id_t id = {};
    const uint8_t bytes[8] = {0x00, 0x1d, 0xc1, 0xff, 0xfe, 0x01, 0x02, 0xab};
    memcpy(id.device_id.data, bytes, 8);
    id.process_id = 7;
    char text[DANTE_INSTANCE_ID_STR_LENGTH];
    // Device identifiers are printed with all sixteen lower-case digits and no underscore, unlike
    // the DNS-SD form, which drops trailing zeros. The process id follows after a colon.
    QCOMPARE(QByteArray(dante_instance_id_to_string(&id, text)), QByteArray("001dc1fffe0102ab:7"));
    char device[DANTE_DEVICE_ID_STR_LENGTH];
    QCOMPARE(QByteArray(dante_device_id_to_string(&id.device_id, device)), QByteArray("001dc1fffe0102ab"));
}

void TestDanteDiscoveryValues::versionParse_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("major");
    QTest::addColumn<int>("minor");
    QTest::addColumn<int>("build");
    QTest::newRow("4.1.2") << QByteArray("4.1.2") << true << 4 << 1 << 2;
    // Parsing stops after the third number, so a suffix is accepted. 65535 is the largest build
    // allowed, and 65536 below is refused rather than wrapped to 0.
    QTest::newRow("trailing text ignored") << QByteArray("1.2.65535beta") << true << 1 << 2 << 65535;
    // The major number stops at 255. The nines expected in failing rows are the starting values,
    // so a failed parse must not store even the numbers it has already read.
    QTest::newRow("first number 256") << QByteArray("256.1.2") << false << 9 << 9 << 9;
    QTest::newRow("build 65536") << QByteArray("1.1.65536") << false << 9 << 9 << 9;
    QTest::newRow("two numbers") << QByteArray("4.1") << false << 9 << 9 << 9;
    QTest::newRow("huge number") << QByteArray("99999999999.1.1") << false << 9 << 9 << 9;
}

void TestDanteDiscoveryValues::versionParse()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, ok);
    QFETCH(int, major);
    QFETCH(int, minor);
    QFETCH(int, build);
    dante_version_t version = {9, 9, 9};
    QCOMPARE(bool(dante_version_parse_checked(text.constData(), &version)), ok);
    QCOMPARE(int(version.major), major);
    QCOMPARE(int(version.minor), minor);
    QCOMPARE(int(version.build), build);
}

void TestDanteDiscoveryValues::socketSets()
{
    dante_sockets_t sockets;
    memset(&sockets, 0, sizeof sockets);
    QCOMPARE(dante_sockets_add_read(&sockets, 7), AUD_SUCCESS);
    QCOMPARE(dante_sockets_add_read(&sockets, 3), AUD_SUCCESS);
    // n is the highest socket plus one, as select() expects: 7 gives 8, and adding 3 afterwards
    // does not lower it.
    QCOMPARE(sockets.n, 8);
    // Socket numbers must stay below FD_SETSIZE, since a larger one has no bit in the set.
    QCOMPARE(dante_sockets_add_read(&sockets, FD_SETSIZE), AUD_ERR_INVALIDPARAMETER);
    size_t count = 1;
    int out[2] = {-1, -1};
    // The count works as for the encodings: capacity in, total out. Two sockets are present but
    // there is room for one, so the lowest, 3, is stored and out[1] keeps its -1.
    dante_sockets_list_sockets(&sockets, 0, &count, out);
    QCOMPARE(int(count), 2);
    QCOMPARE(out[0], 3);
    QCOMPARE(out[1], -1);
    count = 4;
    // Selectors 1 and 2 name the other sets in the record. Both are empty, since sockets were
    // added for reading only, so the count drops from 4 to 0.
    dante_sockets_list_sockets(&sockets, 1, &count, out);
    QCOMPARE(int(count), 0);
    count = 4;
    dante_sockets_list_sockets(&sockets, 2, &count, out);
    QCOMPARE(int(count), 0);
}

void TestDanteDiscoveryValues::statusTexts()
{
    QCOMPARE(QByteArray(dante_rxstatus_to_string(0x40)), QByteArray("TEMPLATE_MISMATCH_DEVICE"));
    // A status without a name gives "?" and not a null pointer, so the result can be put straight
    // into a message. The same holds for the unknown client state 7 below.
    QCOMPARE(QByteArray(dante_rxstatus_to_string(5)), QByteArray("?"));
    QCOMPARE(QByteArray(dante_rxstatus_to_string(255)), QByteArray("SYSTEM_FAIL"));
    QCOMPARE(QByteArray(dante_rxstatus_to_string(97)), QByteArray("TX_ACCESS_CONTROL_PENDING"));
    QCOMPARE(QByteArray(dante_client_state_to_string(DANTE_CLIENT_STATE_CONNECTED)), QByteArray("CONNECTED"));
    QCOMPARE(QByteArray(dante_client_state_to_string(static_cast<dante_client_state_t>(7))), QByteArray("?"));
}

// Runs the tests without creating an application object, so a test added here cannot rely on an
// event loop. The generated .moc is included below because the Q_OBJECT class is defined in this
// source and not in a header.
QTEST_APPLESS_MAIN(TestDanteDiscoveryValues)
#include "tst_dante_discovery_values.moc"
