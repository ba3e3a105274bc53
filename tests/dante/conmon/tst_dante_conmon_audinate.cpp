/*
 * Checks the readers, writers and validator of the Audinate ConMon message bodies against byte
 * strings written out by hand. Five reference bodies in format 0x071F serve as the expected output
 * of the writers and as the input of the readers; a test patches a version, count or offset into a
 * copy to reach one rule at a time. Table rows name a getter as text and readField() turns that
 * name into the call, so one test function covers the version gating of all the bodies. Validation
 * is tested apart, at exact lengths and at cut ones, because most getters take no length and rely
 * on it having passed.
 */
#include <QtTest>

#include "conmon_test_util.h"
#include "dante/src/conmon/conmon_audinate.h"

namespace {

// The body comes in by value, so patching it detaches a copy and the shared constants stay as they
// are. The version is the first big-endian word: 0x0501 becomes bytes 05 01. The rest of the body
// keeps its full 0x071F length, so an older version simply has bytes behind it that it does not
// define.
QByteArray withVersion(QByteArray body, quint16 version)
{
    body[0] = char(version >> 8);
    body[1] = char(version);
    return body;
}

// The worked bodies, as their writers produce them (the versions body has no writer).
const QByteArray kSrate = Bytes()
                              .be16(0x071F).be16(0x80).be32(0)
                              .be16(24).be16(3).be32(48000).be32(96000).be16(7).be16(0)
                              .be32(44100).be32(48000).be32(96000);
// Bytes 0 to 7 are version, type and one more word. Byte 8 holds the offset of the value array and
// byte 10 its count, followed by the current value at 12, the new value at 16 and the mode at 20.
// Here the array starts at 24 with 2 values, so the body ends at 24 + 2 * 4 = 32.
const QByteArray kEnc = Bytes()
                            .be16(0x071F).be16(0x82).be32(0)
                            .be16(24).be16(2).be32(24).be32(32).be16(2).be16(0)
                            .be32(16).be32(24);
// Same start as the other two status bodies, but the array begins at 48: the known flags sit at
// 24, the flags at 28 and a 16-byte subdomain at 32. With 2 values the body ends at 56.
const QByteArray kPullup = Bytes()
                               .be16(0x071F).be16(0x84).be32(0)
                               .be16(48).be16(2).be32(1).be32(2).be16(3).be16(0)
                               .be32(1).be32(5).text("sub1", 16)
                               .be32(0).be32(1);
// Offsets the tests below rely on: three 8-byte ids at 8, 16 and 24, software version at 32,
// firmware version at 36, capabilities at 40, the two builds at 44 and 48, names of 128 bytes at
// 52 and 180, model version at 308 and its string at 312, ending at 344.
const QByteArray kManf = Bytes()
                             .be16(0x071F).be16(0xC0).be32(0)
                             .hex("4d414e5546303031").hex("4d4f44454c303031").hex("53455249414c3031")
                             .be32(0x04020007).be32(0x01020003).be32(3).be32(1234).be32(0)
                             .text("Maker", 128).text("Model", 128)
                             .be32(0x00010002).text("v1.2", 32);
// Offsets used below: model id at 20, capability flags at 28, device status at 36, builds at 40
// and 44, upgrade version in the low half of the word at 56, model name at 64. The last two words,
// at 192 and 196, bring the size to 200.
const QByteArray kVersions = Bytes()
                                 .be16(0x071F).be16(0x60).be32(0)
                                 .be32(0x04020007).be32(0x01020003).be32(5).hex("444d4f44554c3031")
                                 .be32(0x0F).be32(1000).be32(0x11).be32(1234).be32(5678).be32(0x00010000)
                                 .be32(6).be16(0).be16(0x0203).be32(0x21).text("Model X", 128)
                                 .be32(0x31).be32(0x41);

// A null pointer becomes an invalid QVariant and an empty string a valid empty one. The rows need
// that difference: an empty model version string is reported as "", while an empty name is
// reported as null.
QVariant text(const char *value)
{
    return value ? QVariant(QByteArray(value)) : QVariant();
}

// Expected and actual numbers both pass through here, so they hold the same QVariant type and
// compare by value alone.
QVariant number(quint32 value)
{
    return QVariant(uint(value));
}

// One reader per field name, so one table covers the version gating of every body.
QVariant readField(const QString &field, const conmon_message_body_t *b, size_t length)
{
    // The build starts at 77, a value no row expects, so a getter that left its output alone would
    // show. Below 0x0701, for instance, the build getter has to store 0 and not merely return.
    conmon_audinate_version_t version = {};
    uint32_t build = 77;
    if (field == "srate.mode")
        return number(conmon_audinate_srate_get_mode(b));
    if (field == "srate.current")
        return number(conmon_audinate_srate_get_current(b));
    if (field == "srate.new")
        return number(conmon_audinate_srate_get_new(b));
    if (field == "srate.count")
        return number(conmon_audinate_srate_get_available_count(b));
    // Only the array getters take the received length, since the offset and count they follow come
    // from the body itself.
    if (field == "srate.available2")
        return number(conmon_audinate_srate_get_available(b, 2, length));
    if (field == "srate.available3")
        return number(conmon_audinate_srate_get_available(b, 3, length));
    if (field == "srate.size")
        return number(quint32(conmon_audinate_srate_status_get_size(b)));
    if (field == "enc.mode")
        return number(conmon_audinate_enc_get_mode(b));
    if (field == "enc.current")
        return number(conmon_audinate_enc_get_current(b));
    if (field == "enc.new")
        return number(conmon_audinate_enc_get_new(b));
    if (field == "enc.available1")
        return number(conmon_audinate_enc_get_available(b, 1, length));
    if (field == "enc.size")
        return number(quint32(conmon_audinate_enc_status_get_size(b)));
    if (field == "pullup.mode")
        return number(conmon_audinate_srate_pullup_get_mode(b));
    if (field == "pullup.current")
        return number(conmon_audinate_srate_pullup_get_current(b));
    if (field == "pullup.new")
        return number(conmon_audinate_srate_pullup_get_new(b));
    if (field == "pullup.flags_known")
        return number(conmon_audinate_srate_pullup_get_flags_known(b));
    if (field == "pullup.flags")
        return number(conmon_audinate_srate_pullup_get_flags(b));
    if (field == "pullup.has_subdomain")
        return number(quint32(conmon_audinate_srate_pullup_has_subdomain(b)));
    if (field == "pullup.subdomain")
        return text(conmon_audinate_srate_pullup_get_subdomain(b));
    if (field == "pullup.available1")
        return number(conmon_audinate_srate_pullup_get_available(b, 1, length));
    if (field == "pullup.size")
        return number(quint32(conmon_audinate_srate_pullup_status_get_size(b)));
    if (field == "manf.manufacturer_name")
        return text(conmon_audinate_manf_versions_status_get_manufacturer_name(b));
    if (field == "manf.model_name")
        return text(conmon_audinate_manf_versions_status_get_model_name(b));
    if (field == "manf.model_version")
        return number(conmon_audinate_manf_versions_status_get_model_version(b));
    if (field == "manf.model_version_string")
        return text(conmon_audinate_manf_versions_status_get_model_version_string(b));
    if (field == "manf.capabilities")
        return number(conmon_audinate_manf_versions_status_get_capabilities(b));
    if (field == "manf.software_version")
        return number(conmon_audinate_manf_versions_status_get_software_version(b));
    if (field == "manf.firmware_version")
        return number(conmon_audinate_manf_versions_status_get_firmware_version(b));
    if (field == "manf.software_build") {
        conmon_audinate_manf_versions_status_get_software_version_build(b, &version, &build);
        return number(build);
    }
    // Passing null for the build shows that either output may be left out. The unpacked parts are
    // put back together as major, minor and 16-bit build, so {4, 2, 7} gives 0x04020007 and can be
    // compared with the packed getter's value.
    if (field == "manf.software_triple") {
        conmon_audinate_manf_versions_status_get_software_version_build(b, &version, nullptr);
        return number(quint32(version.major) << 24 | quint32(version.minor) << 16 | version.build);
    }
    if (field == "manf.firmware_build") {
        conmon_audinate_manf_versions_status_get_firmware_version_build(b, nullptr, &build);
        return number(build);
    }
    // The ids are 8 raw bytes with no terminator, so the length is given explicitly; reading one
    // as a C string would run on into the next field.
    if (field == "manf.manufacturer")
        return QVariant(QByteArray(reinterpret_cast<const char *>(conmon_audinate_manf_versions_status_get_manufacturer(b)), 8));
    if (field == "manf.model_id")
        return QVariant(QByteArray(reinterpret_cast<const char *>(conmon_audinate_manf_versions_status_get_model_id(b)), 8));
    if (field == "manf.serial_id")
        return QVariant(QByteArray(reinterpret_cast<const char *>(conmon_audinate_manf_versions_status_get_serial_id(b)), 8));
    if (field == "versions.software")
        return number(conmon_audinate_versions_status_get_dante_software_version(b));
    if (field == "versions.firmware")
        return number(conmon_audinate_versions_status_get_dante_firmware_version(b));
    if (field == "versions.api")
        return number(conmon_audinate_versions_status_get_dante_api_version(b));
    if (field == "versions.software_build") {
        conmon_audinate_versions_status_get_dante_software_version_build(b, &version, &build);
        return number(build);
    }
    if (field == "versions.firmware_build") {
        conmon_audinate_versions_status_get_dante_firmware_version_build(b, &version, &build);
        return number(build);
    }
    if (field == "versions.firmware_triple") {
        conmon_audinate_versions_status_get_dante_firmware_version_build(b, &version, nullptr);
        return number(quint32(version.major) << 24 | quint32(version.minor) << 16 | version.build);
    }
    if (field == "versions.capability_flags")
        return number(conmon_audinate_versions_status_get_capability_flags(b));
    if (field == "versions.preferred_link_speed")
        return number(conmon_audinate_versions_status_get_preferred_link_speed(b));
    if (field == "versions.device_status")
        return number(conmon_audinate_versions_status_get_device_status(b));
    if (field == "versions.uboot_version")
        return number(conmon_audinate_versions_status_get_uboot_version(b));
    if (field == "versions.clock_protocols")
        return number(conmon_audinate_versions_status_get_clock_protocols(b));
    if (field == "versions.upgrade_version")
        return number(conmon_audinate_versions_status_get_upgrade_version(b));
    if (field == "versions.readonly_capability_flags")
        return number(conmon_audinate_versions_status_get_readonly_capability_flags(b));
    if (field == "versions.model_name")
        return text(conmon_audinate_versions_status_get_dante_model_name(b));
    if (field == "versions.guppy_monitoring_flags")
        return number(conmon_audinate_versions_status_get_guppy_monitoring_flags(b));
    if (field == "versions.capability1_flags")
        return number(conmon_audinate_versions_status_get_capability1_flags(b));
    if (field == "versions.model_id")
        return QVariant(QByteArray(reinterpret_cast<const char *>(conmon_audinate_versions_status_get_dante_model_id(b)), 8));
    if (field == "versions.inferred_flags")
        return number(conmon_audinate_versions_status_infer_all_capability_flags(b));
    // A mistyped field name has to stop the run. Returning the invalid QVariant alone would make
    // it pass any row that expects no value.
    qFatal("no reader for %s", qPrintable(field));
    return QVariant();
}

} // namespace

// Qt Test calls the slot named with _data before the slot it belongs to and runs that slot once
// per row. The class holds no state, so the tests do not depend on their order.
class TestDanteConmonAudinate : public QObject
{
    Q_OBJECT

private slots:
    void statusWriters_data();
    void statusWriters();
    void statusWriterRefusesTooManyValues();
    void controlWriters();
    void manfVersionsWriter();
    void versionsModelNameWriter();
    void fields_data();
    void fields();
    void availableArrays_data();
    void availableArrays();
    void validation_data();
    void validation();
    void truncationsAreRefused_data();
    void truncationsAreRefused();
    void versionPacking();
};

void TestDanteConmonAudinate::statusWriters_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("sample rate status") << 0 << kSrate;
    QTest::newRow("encoding status") << 1 << kEnc;
    QTest::newRow("pull-up status with flags and subdomain") << 2 << kPullup;
}

// Each writer starts from a body filled with 0xEE, so a byte it forgets, such as the padding word
// at 22, differs from the expected zero. The size comes from the written body's own getter and is
// compared first, then the bytes, and last the validator has to accept what was written.
void TestDanteConmonAudinate::statusWriters()
{
    QFETCH(int, kind);
    QFETCH(QByteArray, expected);
    conmon_message_body_t body = patterned_body();
    size_t size = 0;
    if (kind == 0) {
        const uint32_t rates[] = {44100, 48000, 96000};
        QCOMPARE(conmon_audinate_init_srate_status(&body, 7, 48000, 96000, 3, rates), AUD_SUCCESS);
        size = conmon_audinate_srate_status_get_size(&body);
    } else if (kind == 1) {
        const uint32_t encodings[] = {16, 24};
        QCOMPARE(conmon_audinate_init_enc_status(&body, 2, 24, 32, 2, encodings), AUD_SUCCESS);
        size = conmon_audinate_enc_status_get_size(&body);
    } else {
        const uint32_t pullups[] = {0, 1};
        // The array is written by the init call and already lies at 48, behind the room for flags
        // and subdomain. The two setters that follow fill bytes 24 to 47 and leave the array and
        // the size of 56 unchanged.
        QCOMPARE(conmon_audinate_init_srate_pullup_status(&body, 3, 1, 2, 2, pullups), AUD_SUCCESS);
        conmon_audinate_srate_pullup_status_set_flags(&body, 5);
        conmon_audinate_srate_pullup_status_set_subdomain(&body, "sub1");
        size = conmon_audinate_srate_pullup_status_get_size(&body);
    }
    QCOMPARE(int(size), expected.size());
    QCOMPARE(body_bytes(body, size), expected);
    QCOMPARE(conmon_audinate_body_validate(&body, size), AUD_SUCCESS);
}

// Finds the largest count that fits. Sample rates start at 24, so 356 values end at 24 + 1424 =
// 1448 and are accepted, while 357 would end at 1452. Pull-up values start at 48, so 351 of them
// would also end at 1452 and are refused.
void TestDanteConmonAudinate::statusWriterRefusesTooManyValues()
{
    static uint32_t values[400] = {};
    conmon_message_body_t body = patterned_body();
    QCOMPARE(conmon_audinate_init_srate_status(&body, 1, 0, 0, 357, values), AUD_ERR_INVALIDPARAMETER);
    // A refused call leaves the body as it was: the first byte still holds the fill pattern and
    // not a version.
    QCOMPARE(body.data[0], quint8(0xEE));
    QCOMPARE(conmon_audinate_init_srate_status(&body, 1, 0, 0, 356, values), AUD_SUCCESS);
    QCOMPARE(conmon_audinate_init_srate_pullup_status(&body, 1, 0, 0, 351, values), AUD_ERR_INVALIDPARAMETER);
    // A count above zero with no values is refused, whereas a count of zero with a null pointer,
    // as in the next call, is accepted.
    QCOMPARE(conmon_audinate_init_enc_status(&body, 1, 0, 0, 2, nullptr), AUD_ERR_INVALIDPARAMETER);
    // A pull-up status below 0x0711 has no subdomain to set.
    QCOMPARE(conmon_audinate_init_srate_pullup_status(&body, 1, 0, 0, 0, nullptr), AUD_SUCCESS);
    // Changing the low version byte turns 0x071F into 0x0710, one below the first version with a
    // subdomain. The setter then has to write nothing, and byte 32 keeps the zero the init call
    // gave it.
    body.data[1] = 0x10;
    conmon_audinate_srate_pullup_status_set_subdomain(&body, "late");
    QCOMPARE(body.data[32], quint8(0));
}

// Control bodies carry a word at 8 whose bits say which of the following fields are to be applied:
// 1 for the value at 12 and, for pull-up, 2 for the subdomain at 16. The checks follow that word
// through init and the setters, and read a byte beyond where it matters to see that nothing was
// written there.
void TestDanteConmonAudinate::controlWriters()
{
    conmon_message_body_t body = patterned_body();
    conmon_audinate_init_srate_control(&body, 0);
    QCOMPARE(conmon_audinate_srate_control_get_size(&body), size_t(16));
    // For a sample rate, 0 means no change: the word at 8 stays 0. The 17th byte compared is still
    // 0xEE, so the body ends at 16.
    conmon_audinate_srate_control_set_rate(&body, 0);
    QCOMPARE(body_bytes(body, 17), Bytes().hex("071f008100000000" "00000000" "00000000" "ee").bytes());
    conmon_audinate_srate_control_set_rate(&body, 48000);
    QCOMPARE(body_bytes(body, 16), Bytes().hex("071f008100000000").be32(1).be32(48000).bytes());

    body = patterned_body();
    conmon_audinate_init_enc_control(&body, 5);
    // Init clears the word at 8 but leaves the encoding at 12 unwritten, hence the four pattern
    // bytes. The second argument, 5, lands in the word at 4.
    QCOMPARE(body_bytes(body, 16), Bytes().hex("071f008300000005" "00000000" "eeeeeeee").bytes());
    // As with the sample rate, encoding 0 does not set the bit; byte 11 is the low byte of the
    // word at 8. Only the call with 24 sets it.
    conmon_audinate_enc_control_set_encoding(&body, 0);
    QCOMPARE(body.data[11], quint8(0));
    conmon_audinate_enc_control_set_encoding(&body, 24);
    QCOMPARE(body_bytes(body, 16), Bytes().hex("071f008300000005").be32(1).be32(24).bytes());
    QCOMPARE(conmon_audinate_enc_control_get_size(&body), size_t(16));

    body = patterned_body();
    conmon_audinate_init_srate_pullup_control(&body, 0);
    // Init ends the subdomain with a single zero at 16 and leaves the rest of the field alone, so
    // byte 17 still shows the pattern.
    QCOMPARE(body_bytes(body, 18), Bytes().hex("071f008500000000" "00000000" "00000000" "00ee").bytes());
    // Unlike the other two controls, pull-up 0 is a real setting, so the bit is set even though
    // the value is 0.
    conmon_audinate_srate_pullup_control_set_rate(&body, 0);
    QCOMPARE(body_bytes(body, 16), Bytes().hex("071f008500000000").be32(1).be32(0).bytes());
    // The field has 16 bytes, so 17 characters are cut to 15 and a terminator. The word at 8 goes
    // from 1 to 3, which keeps the rate's bit beside the subdomain's.
    conmon_audinate_srate_pullup_control_set_subdomain(&body, "abcdefghijklmnopq");
    QCOMPARE(body_bytes(body, 32),
             Bytes().hex("071f008500000000").be32(3).be32(0).text("abcdefghijklmno", 16).bytes());
    QCOMPARE(conmon_audinate_srate_pullup_control_get_size(&body), size_t(32));
    // Null clears all 16 bytes but leaves bit 2 set: the message then asks for an empty subdomain
    // and not for no change.
    conmon_audinate_srate_pullup_control_set_subdomain(&body, nullptr);
    QCOMPARE(body_bytes(body, 32), Bytes().hex("071f008500000000").be32(3).be32(0).zeros(16).bytes());

    // A control body of a sender older than 0x0711 carries no subdomain.
    body = patterned_body();
    conmon_audinate_init_srate_pullup_control(&body, 0);
    // At 0x0710 the setter has to leave both the bit and the text alone. Setting only one of them
    // would give a body that contradicts itself.
    body.data[1] = 0x10;
    conmon_audinate_srate_pullup_control_set_subdomain(&body, "sub");
    QCOMPARE(aud_get_u32_be(body.data + 8), quint32(0));
    QCOMPARE(body.data[16], quint8(0));
}

// Sets the fields one by one and expects exactly kManf, then checks what null and overlong
// arguments do to single fields, found by their offsets.
void TestDanteConmonAudinate::manfVersionsWriter()
{
    conmon_message_body_t body = patterned_body();
    conmon_audinate_manf_versions_status_init(&body);
    conmon_audinate_manf_versions_status_set_manufacturer(&body, reinterpret_cast<const uint8_t *>("MANUF001"));
    conmon_audinate_manf_versions_status_set_model_id(&body, reinterpret_cast<const uint8_t *>("MODEL001"));
    conmon_audinate_manf_versions_status_set_serial_id(&body, reinterpret_cast<const uint8_t *>("SERIAL01"));
    const conmon_audinate_version_t software = {4, 2, 7};
    const uint32_t build = 1234;
    conmon_audinate_manf_versions_status_set_software_version_build(&body, &software, &build);
    // This stores a firmware build of 1234 with no version, and the next call must clear it again:
    // kManf has 0 at 48. Swapping the two calls would leave the build in place and fail the
    // comparison.
    conmon_audinate_manf_versions_status_set_firmware_version_build(&body, nullptr, &build);
    conmon_audinate_manf_versions_status_set_firmware_version(&body, 0x01020003); // zeroes its build
    conmon_audinate_manf_versions_status_set_capabilities(&body, 3);
    conmon_audinate_manf_versions_status_set_manufacturer_name(&body, "Maker");
    conmon_audinate_manf_versions_status_set_model_name(&body, "Model");
    conmon_audinate_manf_versions_status_set_model_version(&body, 0x00010002);
    conmon_audinate_manf_versions_status_set_model_version_string(&body, "v1.2");
    QCOMPARE(conmon_audinate_manf_versions_status_get_size(&body), size_t(344));
    // One byte more than the size is compared, to show that the writers stop at 344.
    QCOMPARE(body_bytes(body, 345), kManf + QByteArray(1, char(0xEE)));

    conmon_audinate_manf_versions_status_set_manufacturer(&body, nullptr);
    QCOMPARE(body_bytes(body, 16).mid(8), QByteArray(8, '\0'));
    // Null for both arguments clears the version at 32 and its build at 44, which lie apart in the
    // body.
    conmon_audinate_manf_versions_status_set_software_version_build(&body, nullptr, nullptr);
    QCOMPARE(aud_get_u32_be(body.data + 32), quint32(0));
    QCOMPARE(aud_get_u32_be(body.data + 44), quint32(0));
    // Null clears the whole field from 180 to 307, not just its first character, so nothing of the
    // old name is sent.
    conmon_audinate_manf_versions_status_set_model_name(&body, nullptr);
    QCOMPARE(body_bytes(body, 308).mid(180), QByteArray(128, '\0'));

    // A 200-character name keeps its first 127 characters and a terminator.
    const QByteArray longName(200, 'n');
    conmon_audinate_manf_versions_status_set_manufacturer_name(&body, longName.constData());
    // The name field covers bytes 52 to 179. With the terminator kept inside it, the getter
    // returns the shortened name; a name filling all 128 bytes would be read as none.
    QCOMPARE(body_bytes(body, 180).mid(52), longName.left(127) + QByteArray(1, '\0'));
    QCOMPARE(QByteArray(conmon_audinate_manf_versions_status_get_manufacturer_name(&body)), longName.left(127));
}

// This setter differs from those of the manufacturer body: null keeps the name that is there. It
// is also gated by version, so the body needs a version of at least 0x070C for the name to be
// written.
void TestDanteConmonAudinate::versionsModelNameWriter()
{
    conmon_message_body_t body = patterned_body(0);
    memcpy(body.data, kVersions.constData(), size_t(kVersions.size()));
    conmon_audinate_versions_status_set_dante_model_name(&body, nullptr);
    QCOMPARE(QByteArray(conmon_audinate_versions_status_get_dante_model_name(&body)), QByteArray("Model X"));
    conmon_audinate_versions_status_set_dante_model_name(&body, "Y");
    // Comparing all 128 bytes shows that the shorter name leaves no tail of "Model X" behind its
    // terminator.
    QCOMPARE(body_bytes(body, 192).mid(64), Bytes().text("Y", 128).bytes());
    body.data[1] = 0x0B; // 0x070B carries no model name
    conmon_audinate_versions_status_set_dante_model_name(&body, "Z");
    QCOMPARE(body.data[64], quint8('Y'));
}

// Most rows come in pairs on either side of a version boundary: one below it, where the getter
// must give its fallback although the bytes are there, and one at it, where the stored value
// appears.
void TestDanteConmonAudinate::fields_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("expected");

    const auto row = [](const char *name, const QByteArray &body, quint16 version, const char *field,
                        const QVariant &expected) {
        QTest::newRow(name) << withVersion(body, version) << QString::fromLatin1(field) << expected;
    };
    // An invalid QVariant, which readField() yields when a text getter returns null.
    const QVariant none;

    row("sample rate mode before 0x0501 reads 1", kSrate, 0x0500, "srate.mode", number(1));
    row("sample rate mode from 0x0501", kSrate, 0x0501, "srate.mode", number(7));
    row("sample rate current", kSrate, 0x0100, "srate.current", number(48000));
    row("sample rate new", kSrate, 0x0100, "srate.new", number(96000));
    row("sample rate size", kSrate, 0x071F, "srate.size", number(36));
    row("encoding mode before 0x0501 reads 1", kEnc, 0x0500, "enc.mode", number(1));
    row("encoding mode from 0x0501", kEnc, 0x0501, "enc.mode", number(2));
    row("encoding current", kEnc, 0x071F, "enc.current", number(24));
    row("encoding new", kEnc, 0x071F, "enc.new", number(32));
    row("encoding size", kEnc, 0x071F, "enc.size", number(32));
    row("pull-up mode is read at every version", kPullup, 0x0500, "pullup.mode", number(3));
    row("pull-up current", kPullup, 0x0100, "pullup.current", number(1));
    row("pull-up new", kPullup, 0x0100, "pullup.new", number(2));
    row("pull-up known flags before 0x070F", kPullup, 0x070E, "pullup.flags_known", number(0));
    row("pull-up known flags from 0x070F", kPullup, 0x070F, "pullup.flags_known", number(1));
    row("pull-up flags before 0x070F", kPullup, 0x070E, "pullup.flags", number(0));
    row("pull-up flags from 0x070F", kPullup, 0x070F, "pullup.flags", number(5));
    row("pull-up has no subdomain before 0x0711", kPullup, 0x0710, "pullup.has_subdomain", number(0));
    row("pull-up has a subdomain from 0x0711", kPullup, 0x0711, "pullup.has_subdomain", number(1));
    row("pull-up subdomain before 0x0711", kPullup, 0x0710, "pullup.subdomain", none);
    row("pull-up subdomain from 0x0711", kPullup, 0x0711, "pullup.subdomain", text("sub1"));
    row("pull-up size", kPullup, 0x071F, "pullup.size", number(56));
    QByteArray emptySubdomain = kPullup;
    emptySubdomain[32] = 0;
    row("empty pull-up subdomain is none", emptySubdomain, 0x071F, "pullup.subdomain", none);
    // All 16 bytes are filled, so there is no terminator inside the field. A plain string read
    // would go on into the value array at 48; the getter has to answer null instead.
    QByteArray unterminated = kPullup;
    unterminated.replace(32, 16, QByteArray(16, 's'));
    row("pull-up subdomain without terminator is none", unterminated, 0x071F, "pullup.subdomain", none);

    row("manufacturer id", kManf, 0x0100, "manf.manufacturer", QVariant(QByteArray("MANUF001")));
    row("model id", kManf, 0x0100, "manf.model_id", QVariant(QByteArray("MODEL001")));
    row("serial id", kManf, 0x0100, "manf.serial_id", QVariant(QByteArray("SERIAL01")));
    row("software version", kManf, 0x0100, "manf.software_version", number(0x04020007));
    row("firmware version", kManf, 0x0100, "manf.firmware_version", number(0x01020003));
    row("software version unpacked", kManf, 0x0100, "manf.software_triple", number(0x04020007));
    row("manufacturer name before 0x0701", kManf, 0x0700, "manf.manufacturer_name", none);
    row("model name before 0x0701", kManf, 0x0700, "manf.model_name", none);
    row("software build before 0x0701 is 0", kManf, 0x0700, "manf.software_build", number(0));
    row("manufacturer name from 0x0701", kManf, 0x0701, "manf.manufacturer_name", text("Maker"));
    row("model name from 0x0701", kManf, 0x0701, "manf.model_name", text("Model"));
    row("software build from 0x0701", kManf, 0x0701, "manf.software_build", number(1234));
    row("firmware build zeroed by its version setter", kManf, 0x071F, "manf.firmware_build", number(0));
    row("capabilities before 0x0606", kManf, 0x0605, "manf.capabilities", number(0));
    row("capabilities from 0x0606", kManf, 0x0606, "manf.capabilities", number(3));
    row("model version before 0x0704", kManf, 0x0703, "manf.model_version", number(0));
    row("model version from 0x0704", kManf, 0x0704, "manf.model_version", number(0x00010002));
    row("model version string before 0x0712", kManf, 0x0711, "manf.model_version_string", none);
    row("model version string from 0x0712", kManf, 0x0712, "manf.model_version_string", text("v1.2"));
    // Byte 312 starts the version string. Empty counts as a value here, whereas an empty
    // manufacturer or model name below reads as none, so the two kinds of getter cannot share one
    // rule.
    QByteArray emptyVersionString = kManf;
    emptyVersionString[312] = 0;
    row("empty model version string is given", emptyVersionString, 0x0712, "manf.model_version_string", text(""));
    QByteArray emptyName = kManf;
    emptyName[52] = 0;
    row("empty manufacturer name is none", emptyName, 0x071F, "manf.manufacturer_name", none);
    QByteArray fullModelName = kManf;
    fullModelName.replace(180, 128, QByteArray(128, 'm'));
    row("model name without terminator is none", fullModelName, 0x071F, "manf.model_name", none);

    row("versions software", kVersions, 0x0100, "versions.software", number(0x04020007));
    row("versions firmware", kVersions, 0x0100, "versions.firmware", number(0x01020003));
    row("versions firmware unpacked", kVersions, 0x0100, "versions.firmware_triple", number(0x01020003));
    row("versions API", kVersions, 0x0100, "versions.api", number(5));
    row("versions model id", kVersions, 0x0100, "versions.model_id", QVariant(QByteArray("DMODUL01")));
    // One version-gated field of the versions body: the first format version that defines it, the
    // value stored in kVersions, and what its getter gives for older bodies.
    struct Gate
    {
        const char *field;
        quint16 first;
        quint32 value;
        quint32 fallback;
    };
    // The fallback is 0 except for the clock protocols, which read as 1 before 0x0707. A new gated
    // field needs a line here and a branch in readField().
    const Gate gates[] = {
        {"versions.capability_flags", 0x0200, 0x0F, 0},
        {"versions.preferred_link_speed", 0x0200, 1000, 0},
        {"versions.device_status", 0x0704, 0x11, 0},
        {"versions.software_build", 0x0701, 1234, 0},
        {"versions.firmware_build", 0x0701, 5678, 0},
        {"versions.uboot_version", 0x0704, 0x00010000, 0},
        {"versions.clock_protocols", 0x0707, 6, 1},
        {"versions.upgrade_version", 0x0709, 0x0203, 0},
        {"versions.readonly_capability_flags", 0x070A, 0x21, 0},
        {"versions.guppy_monitoring_flags", 0x0717, 0x31, 0},
        {"versions.capability1_flags", 0x071E, 0x41, 0},
    };
    // Makes two rows per gate, at first - 1 and at first. For 0x0200 these are 0x01ff, which
    // expects the fallback, and 0x0200, which expects the value.
    for (const Gate &gate : gates) {
        QTest::newRow(qPrintable(QStringLiteral("%1 before 0x%2").arg(gate.field).arg(gate.first - 1, 4, 16, QChar('0'))))
            << withVersion(kVersions, quint16(gate.first - 1)) << QString::fromLatin1(gate.field) << number(gate.fallback);
        QTest::newRow(qPrintable(QStringLiteral("%1 from 0x%2").arg(gate.field).arg(gate.first, 4, 16, QChar('0'))))
            << withVersion(kVersions, gate.first) << QString::fromLatin1(gate.field) << number(gate.value);
    }
    row("model name before 0x070C", kVersions, 0x070B, "versions.model_name", none);
    row("model name from 0x070C", kVersions, 0x070C, "versions.model_name", text("Model X"));

    // Capability bit 0x80000: the model-id list below 0x0707, the body's own flags from it.
    row("0x0706 takes the inferred bit from the model id", kVersions, 0x0706, "versions.inferred_flags",
        number(0x8000F));
    // The stored flags are 0x0F, and the listed model id adds 0x80000 at 0x0706, giving 0x8000F.
    // At 0x0603 the same id adds nothing, so the lookup depends on both id and version.
    row("0x0603 is below the module's first version", kVersions, 0x0603, "versions.inferred_flags", number(0x0F));
    row("0x0707 takes the bit from its own flags", kVersions, 0x0707, "versions.inferred_flags", number(0x0F));
    // Replaces the flags word at 28 with 0x0008000F. From 0x0707 on the bit counts only if it is
    // stored there.
    QByteArray ownBit = kVersions;
    ownBit.replace(28, 4, QByteArray::fromHex("0008000f"));
    row("0x0707 with the bit in its flags", ownBit, 0x0707, "versions.inferred_flags", number(0x8000F));
    // Replaces the 8-byte model id at 20 and keeps version 0x0706, so the id alone decides the
    // result.
    QByteArray otherModel = kVersions;
    otherModel.replace(20, 8, "OTHERMOD");
    row("unlisted model infers nothing", otherModel, 0x0706, "versions.inferred_flags", number(0x0F));
}

// Validates before reading, as a caller has to, since most getters trust the fixed part to be
// present. This also shows that a body longer than its version needs is accepted.
void TestDanteConmonAudinate::fields()
{
    QFETCH(QByteArray, body);
    QFETCH(QString, field);
    QFETCH(QVariant, expected);
    ExactBytes bytes(body);
    QCOMPARE(conmon_audinate_body_validate(bytes.body(), bytes.size()), AUD_SUCCESS);
    const QVariant actual = readField(field, bytes.body(), bytes.size());
    // Validity is compared first, so a null result cannot pass for an empty string or a zero.
    QCOMPARE(actual.isValid(), expected.isValid());
    if (expected.isValid())
        QCOMPARE(actual, expected);
}

void TestDanteConmonAudinate::availableArrays_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("length");
    QTest::addColumn<QString>("field");
    QTest::addColumn<uint>("expected");

    QTest::newRow("third rate") << kSrate << kSrate.size() << "srate.available2" << 96000u;
    QTest::newRow("index equal to the count is 0") << kSrate << kSrate.size() << "srate.available3" << 0u;
    // The third rate takes bytes 32 to 35, so a length of 35 cuts its last byte and the getter
    // must give 0 and not a partial value.
    QTest::newRow("rate past the received length is 0") << kSrate << kSrate.size() - 1 << "srate.available2" << 0u;
    QTest::newRow("count with every array") << kSrate << kSrate.size() << "srate.count" << 3u;
    // Byte 9 is the low byte of the array offset, so 24 becomes 26. The count getter then reports
    // 0 although 3 is stored, which keeps a loop over the count from starting.
    QByteArray misaligned = kSrate;
    misaligned[9] = 26;
    QTest::newRow("offset not a multiple of 4 gives count 0") << misaligned << kSrate.size() << "srate.count" << 0u;
    QTest::newRow("offset not a multiple of 4 gives no values")
        << misaligned << kSrate.size() << "srate.available2" << 0u;
    QByteArray noOffset = kSrate;
    noOffset[9] = 0;
    QTest::newRow("offset 0 gives count 0") << noOffset << kSrate.size() << "srate.count" << 0u;
    // 0xFFFC is a multiple of 4, so only the bounds check can refuse it. In 16 bits, 65532 + 2 * 4
    // would wrap round to 4 and seem to lie inside the body.
    QByteArray far = kSrate;
    far[8] = char(0xFF);
    far[9] = char(0xFC);
    QTest::newRow("offset far past the body gives 0") << far << far.size() << "srate.available2" << 0u;
    QTest::newRow("second encoding") << kEnc << kEnc.size() << "enc.available1" << 24u;
    QTest::newRow("second pull-up") << kPullup << kPullup.size() << "pullup.available1" << 1u;
}

// Does not validate first, because some rows are bodies the validator refuses. The array getters
// have to hold by themselves, using the length they are given.
void TestDanteConmonAudinate::availableArrays()
{
    QFETCH(QByteArray, body);
    QFETCH(int, length);
    QFETCH(QString, field);
    QFETCH(uint, expected);
    ExactBytes bytes(body, length);
    QCOMPARE(readField(field, bytes.body(), bytes.size()).toUInt(), expected);
}

void TestDanteConmonAudinate::validation_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("result");

    // Adds two rows per size: the exact length must pass and one byte less must fail, which pins
    // the minimum from both sides.
    const auto sizes = [](const char *what, const QByteArray &body, quint16 version, int need) {
        const QByteArray versioned = withVersion(body, version);
        QTest::newRow(qPrintable(QStringLiteral("%1 0x%2 in %3 bytes").arg(what).arg(version, 4, 16, QChar('0')).arg(need)))
            << versioned << need << int(AUD_SUCCESS);
        QTest::newRow(qPrintable(QStringLiteral("%1 0x%2 in %3 bytes").arg(what).arg(version, 4, 16, QChar('0')).arg(need - 1)))
            << versioned << need - 1 << int(AUD_ERR_INVALIDDATA);
    };
    // Fixed parts by format version (bodies without arrays, so the fixed part decides).
    QByteArray srateNoArray = kSrate;
    // Clears the low byte of the count, whose high byte is already 0. The body then claims no
    // array and only the fixed part sets the length needed.
    srateNoArray[11] = 0;
    // The mode word at 20 joins the fixed part with 0x0501, raising it from 20 to 22 bytes.
    // Pull-up bodies need 22 even at 0x0100, as their mode is read at every version.
    sizes("sample rate", srateNoArray, 0x0500, 20);
    sizes("sample rate", srateNoArray, 0x0501, 22);
    QByteArray encNoArray = kEnc;
    encNoArray[11] = 0;
    sizes("encoding", encNoArray, 0x0501, 22);
    QByteArray pullupNoArray = kPullup;
    pullupNoArray[11] = 0;
    sizes("pull-up", pullupNoArray, 0x0100, 22);
    sizes("pull-up", pullupNoArray, 0x070F, 32);
    sizes("pull-up", pullupNoArray, 0x0711, 48);
    sizes("manufacturer versions", kManf, 0x0100, 40);
    sizes("manufacturer versions", kManf, 0x0606, 44);
    sizes("manufacturer versions", kManf, 0x0701, 308);
    sizes("manufacturer versions", kManf, 0x0704, 312);
    sizes("manufacturer versions", kManf, 0x0712, 344);
    // The length needed grows in blocks, which need not match the getters' gates. A 0x0701 body
    // must already hold 48 bytes, which covers the device status at 36, yet that getter gives 0
    // until 0x0704.
    const struct
    {
        quint16 version;
        int need;
    } versions[] = {{0x0100, 28}, {0x0200, 36}, {0x0701, 48}, {0x0704, 52}, {0x0707, 56},
                    {0x0709, 60}, {0x070A, 64}, {0x070C, 192}, {0x0717, 196}, {0x071E, 200}};
    for (const auto &v : versions)
        sizes("versions", kVersions, v.version, v.need);

    // Arrays claimed by the fixed part.
    QTest::newRow("sample rates past the end") << kSrate << kSrate.size() - 1 << int(AUD_ERR_INVALIDDATA);
    QByteArray moreRates = kSrate;
    // Four rates would end at 24 + 16 = 40, past the 36 bytes present.
    moreRates[11] = 4;
    QTest::newRow("count larger than the array") << moreRates << moreRates.size() << int(AUD_ERR_INVALIDDATA);
    QByteArray hugeCount = kSrate;
    // The array would end at 24 + 65535 * 4 = 262164. Computed in 16 bits that wraps to 20 and
    // would seem to fit in 36 bytes.
    hugeCount[10] = char(0xFF);
    hugeCount[11] = char(0xFF);
    QTest::newRow("count of 65535") << hugeCount << hugeCount.size() << int(AUD_ERR_INVALIDDATA);
    // Accepted because the getters treat an array at such an offset as having no values, so
    // nothing would be read through it.
    QByteArray misaligned = kSrate;
    misaligned[9] = 26;
    QTest::newRow("misaligned array is not claimed") << misaligned << misaligned.size() << int(AUD_SUCCESS);
    QTest::newRow("pull-ups past the end") << kPullup << kPullup.size() - 4 << int(AUD_ERR_INVALIDDATA);

    // Heads and types.
    QTest::newRow("below the Audinate head") << kSrate << 7 << int(AUD_ERR_INVALIDDATA);
    // For a query, and for the notice in the next row, the 8-byte head is enough; there is no
    // fixed part behind it to check.
    QTest::newRow("query head alone") << Bytes().be16(0x071F).be16(0x61).be32(1000000).bytes() << 8 << int(AUD_SUCCESS);
    QTest::newRow("notice head alone") << Bytes().be16(0x071F).be16(0x106).be32(0).bytes() << 8 << int(AUD_SUCCESS);
    // The head, the word at 8 and half of the rate make 14 bytes, where a sample rate control has
    // 16. The pull-up control in the next row has 31 bytes, one short of the end of its subdomain.
    QTest::newRow("sample rate control short")
        << Bytes().be16(0x071F).be16(0x81).be32(0).be32(0).be16(0).bytes() << 14 << int(AUD_ERR_INVALIDDATA);
    QTest::newRow("pull-up control short")
        << Bytes().be16(0x071F).be16(0x85).be32(0).zeros(23).bytes() << 31 << int(AUD_ERR_INVALIDDATA);
}

void TestDanteConmonAudinate::validation()
{
    QFETCH(QByteArray, body);
    QFETCH(int, length);
    QFETCH(int, result);
    ExactBytes bytes(body, length);
    QCOMPARE(conmon_audinate_body_validate(bytes.body(), bytes.size()), result);
}

void TestDanteConmonAudinate::truncationsAreRefused_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("sample rate") << kSrate;
    QTest::newRow("encoding") << kEnc;
    QTest::newRow("pull-up") << kPullup;
    QTest::newRow("manufacturer versions") << kManf;
    QTest::newRow("versions") << kVersions;
}

// Works because each reference body is exactly as long as its version and counts demand, so losing
// a single byte must be refused. Optional bytes added to the end of one would break this test.
void TestDanteConmonAudinate::truncationsAreRefused()
{
    QFETCH(QByteArray, body);
    {
        // The whole body has to pass first; otherwise the refusals below could come from something
        // other than the cut.
        ExactBytes whole(body);
        QCOMPARE(conmon_audinate_body_validate(whole.body(), whole.size()), AUD_SUCCESS);
    }
    for (int cut = 0; cut < body.size(); ++cut) {
        ExactBytes bytes(body, cut);
        QCOMPARE(conmon_audinate_body_validate(bytes.body(), bytes.size()), AUD_ERR_INVALIDDATA);
        // Readers that follow the body's own counts stay inside what was received.
        for (quint16 index = 0; index < 4; ++index) {
            // Both getters run on bodies of other types too, and their results are dropped: only
            // where they read matters. At small cuts even the offset and count at 8 and 10 are
            // gone, so the length has to be checked before those are used.
            conmon_audinate_srate_get_available(bytes.body(), index, bytes.size());
            conmon_audinate_srate_pullup_get_available(bytes.body(), index, bytes.size());
        }
    }
}

// The major number is the top byte, the minor the next and the build the low 16 bits. A build of
// 0xFFFE has its high bit set, so sign extension in either direction would spoil the other parts.
void TestDanteConmonAudinate::versionPacking()
{
    const conmon_audinate_version_t version = conmon_audinate_version_unpack(0x0A0BFFFE);
    QCOMPARE(version.major, quint8(0x0A));
    QCOMPARE(version.minor, quint8(0x0B));
    QCOMPARE(version.build, quint16(0xFFFE));
    QCOMPARE(conmon_audinate_version_pack(&version), quint32(0x0A0BFFFE));
}

// Nothing here needs an event loop, so main() creates no application object. The .moc include
// after it is needed because a class with Q_OBJECT is defined in a source file and not in a
// header.
QTEST_APPLESS_MAIN(TestDanteConmonAudinate)
#include "tst_dante_conmon_audinate.moc"
