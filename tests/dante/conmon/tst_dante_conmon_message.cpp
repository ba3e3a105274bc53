/*
 * Checks the C functions that read, build and validate conmon messages, using short hand-written
 * bytes whose fields can be worked out on paper. The cases run from the message head and the body
 * head to lock status bodies, then to the helpers that place objects in a body by offset and find
 * them again, and last to the window that tells new messages from repetitions. Offsets are kept in
 * big-endian order, so the tests swap them on the way in and out. The window tests pass in their
 * own times, so none waits on a clock.
 */
#include <QtTest>

#include "conmon_test_util.h"
#include "dante/src/conmon/conmon_audinate.h"
#include "dante/src/conmon/conmon_message.h"

namespace {

// These 24 bytes are a head without a body: class, size, sequence number, process id, then the
// 8-byte source id and the 8-byte vendor id. The size field says 0x30 = 48, so the accessor
// reports a body of 24.
const QByteArray kHead = QByteArray::fromHex("0001" "0030" "1234" "0010" "001dc1fffe123456" "417564696e617465");

dante_instance_id_t instance(quint8 last, quint16 process)
{
    dante_instance_id_t id = {{{0x00, 0x1d, 0xc1, 0xff, 0xfe, 0x12, 0x34, last}}, process};
    return id;
}

aud_sockaddr_t senderAddress(quint8 last)
{
    aud_sockaddr_t address;
    const quint8 bytes[4] = {192, 168, 1, last};
    quint32 inet;
    // Copying the bytes keeps the address in network order in memory on any host; building the
    // number with shifts would make its layout depend on the host.
    memcpy(&inet, bytes, sizeof inet);
    aud_sockaddr_init_inet(&address, inet, 8700);
    return address;
}

aud_utime_t at(qint64 seconds, qint32 micros = 0)
{
    aud_utime_t t;
    t.tv_sec = seconds;
    t.tv_usec = micros;
    return t;
}

// Lock status: locked, reset status 2, two 4-byte UUIDs at offset 20.
const QByteArray kLockStatus = Bytes()
                                   .be16(0x071F).be16(CONMON_AUDINATE_MESSAGE_TYPE_LOCK_STATUS).be32(0)
                                   .be16(1).be16(2).be16(2).be16(4).be16(20)
                                   .zeros(2)
                                   .hex("aabbccdd" "11223344");

} // namespace

// Qt Test runs the private slots in the order they are declared. A slot whose name ends in _data
// is not a test: it fills the table for the slot of the same name, so the two names must change
// together.
class TestDanteConmonMessage : public QObject
{
    Q_OBJECT

private slots:
    void headAccessors();
    void bodySizeIsComputedIn16Bits_data();
    void bodySizeIsComputedIn16Bits();
    void queryMessageBytes();
    void lockStatus();
    void lockUuidAtIndex_data();
    void lockUuidAtIndex();
    void lockStatusTruncationsAreRefused();
    void headValidation_data();
    void headValidation();
    void sizeInfoDefaults();
    void offsetAllocate_data();
    void offsetAllocate();
    void offsetAllocateString();
    void offsetToPointer_data();
    void offsetToPointer();
    void offsetToString_data();
    void offsetToString();
    void windowSecondNetworkIsRepetition();
    void windowOtherSourceIsNew();
    void windowDeadlineIsExclusive();
    void windowRingOverwritesOldest();
    void windowWithoutSourceMatchesAnySource();
    void windowRefusesNoSlots();
};

void TestDanteConmonMessage::headAccessors()
{
    ExactBytes bytes(kHead);
    const conmon_message_head *head = reinterpret_cast<const conmon_message_head *>(bytes.body());
    QCOMPARE(conmon_message_head_get_message_class(head), quint16(1));
    QCOMPARE(conmon_message_head_get_body_size(head), quint16(0x30 - 24));
    QCOMPARE(conmon_message_head_get_seqnum(head), quint16(0x1234));
    QCOMPARE(conmon_message_head_get_process_id(head), quint16(0x10));
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(conmon_message_head_get_source_id(head)->data), 8),
             QByteArray::fromHex("001dc1fffe123456"));
    QVERIFY(memcmp(conmon_message_head_get_vendor_id(head), CONMON_VENDOR_ID_AUDINATE, 8) == 0);
    dante_instance_id_t id;
    conmon_message_head_get_instance_id(head, &id);
    const dante_instance_id_t expected = instance(0x56, 0x10);
    QVERIFY(memcmp(&id, &expected, sizeof id) == 0);
}

// The body size is the size field minus the 24-byte head, kept in 16 bits. A size of 16 gives 16 -
// 24 = -8, read as 0xFFF8; the accessor itself signals no error.
void TestDanteConmonMessage::bodySizeIsComputedIn16Bits_data()
{
    QTest::addColumn<quint16>("size");
    QTest::addColumn<quint16>("body");
    QTest::newRow("head alone has no body") << quint16(24) << quint16(0);
    QTest::newRow("largest body") << quint16(24 + 1448) << quint16(1448);
    QTest::newRow("size below the head wraps") << quint16(16) << quint16(0xFFF8);
}

void TestDanteConmonMessage::bodySizeIsComputedIn16Bits()
{
    QFETCH(quint16, size);
    QFETCH(quint16, body);
    conmon_message_head head = {};
    aud_put_u16_be(head.size, size);
    QCOMPARE(conmon_message_head_get_body_size(&head), body);
}

// 1000000 is 0x000F4240, so the eight bytes are the version, the type 00C1 and the delay. The
// ninth byte compared is still the 0xEE filler, which shows that the init stops after the head.
void TestDanteConmonMessage::queryMessageBytes()
{
    conmon_message_body_t body = patterned_body();
    conmon_audinate_init_query_message(&body, CONMON_AUDINATE_MESSAGE_TYPE_MANF_VERSIONS_QUERY, 1000000);
    QCOMPARE(conmon_audinate_query_message_get_size(&body), size_t(8));
    QCOMPARE(body_bytes(body, 9), QByteArray::fromHex("071f00c1000f4240ee"));
    QCOMPARE(conmon_audinate_message_get_version(&body), quint16(0x071F));
    QCOMPARE(conmon_audinate_message_get_type(&body), quint16(0xC1));
    QCOMPARE(conmon_audinate_message_get_congestion_delay(&body), quint32(1000000));
    QCOMPARE(conmon_audinate_message_get_head_size(), size_t(8));
}

// Behind the 8-byte head, kLockStatus has five 16-bit fields from byte 8 on: lock state, reset
// status, number of UUIDs, UUID size and array offset. The check for this message type and the
// general body check must agree on the same bytes.
void TestDanteConmonMessage::lockStatus()
{
    ExactBytes bytes(kLockStatus);
    QCOMPARE(conmon_audinate_lock_status_validate(bytes.body(), bytes.size()), AUD_SUCCESS);
    QVERIFY(conmon_audinate_get_lock_status(bytes.body()));
    QCOMPARE(conmon_audinate_get_lock_reset_status(bytes.body()), quint16(2));
    QCOMPARE(conmon_audinate_get_lock_reset_num_uuids(bytes.body()), quint16(2));
    QCOMPARE(conmon_audinate_get_lock_reset_uuid_size(bytes.body()), quint16(4));
    QCOMPARE(conmon_audinate_body_validate(bytes.body(), bytes.size()), AUD_SUCCESS);
}

void TestDanteConmonMessage::lockUuidAtIndex_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("index");
    QTest::addColumn<QByteArray>("uuid"); // empty: none

    QTest::newRow("first") << kLockStatus << kLockStatus.size() << 0 << QByteArray::fromHex("aabbccdd");
    QTest::newRow("last") << kLockStatus << kLockStatus.size() << 1 << QByteArray::fromHex("11223344");
    QTest::newRow("index equal to the number is none") << kLockStatus << kLockStatus.size() << 2 << QByteArray();
    // The second UUID lies at 20 + 4 = 24 and needs bytes 24 to 27. With 27 bytes received the
    // last one is absent, so the answer is null.
    QTest::newRow("UUID past the received length is none")
        << kLockStatus << kLockStatus.size() - 1 << 1 << QByteArray();
    // Bytes 16 and 17 hold the array offset. Zero means no array and must not be followed to byte
    // 0, where the version is stored.
    QByteArray noOffset = kLockStatus;
    noOffset[16] = 0;
    noOffset[17] = 0;
    QTest::newRow("no array offset is none") << noOffset << noOffset.size() << 0 << QByteArray();
    QByteArray noCount = kLockStatus;
    noCount[13] = 0;
    QTest::newRow("no UUIDs is none") << noCount << noCount.size() << 0 << QByteArray();
    QByteArray far = kLockStatus;
    far[16] = char(0xFF);
    far[17] = char(0xF0);
    QTest::newRow("offset far past the body is none") << far << far.size() << 0 << QByteArray();
}

void TestDanteConmonMessage::lockUuidAtIndex()
{
    QFETCH(QByteArray, body);
    QFETCH(int, length);
    QFETCH(int, index);
    QFETCH(QByteArray, uuid);
    ExactBytes bytes(body, length);
    const uint8_t *found = conmon_audinate_get_lock_reset_uuid_at_index(bytes.body(), quint16(index), bytes.size());
    if (uuid.isEmpty()) {
        QVERIFY(!found);
    } else {
        QVERIFY(found);
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(found), 4), uuid);
    }
}

// The second UUID ends exactly at byte 28, the full length, so both checks must refuse each
// shorter length from 0 to 27.
void TestDanteConmonMessage::lockStatusTruncationsAreRefused()
{
    for (int cut = 0; cut < kLockStatus.size(); ++cut) {
        ExactBytes bytes(kLockStatus, cut);
        QCOMPARE(conmon_audinate_lock_status_validate(bytes.body(), bytes.size()), AUD_ERR_INVALIDDATA);
        QCOMPARE(conmon_audinate_body_validate(bytes.body(), bytes.size()), AUD_ERR_INVALIDDATA);
        // The lookups must also cope with a body that failed validation. Indexes 0 to 2 cover both
        // UUIDs and the first index past the count; lockUuidAtIndex compares the results.
        for (quint16 index = 0; index < 3; ++index)
            conmon_audinate_get_lock_reset_uuid_at_index(bytes.body(), index, bytes.size());
    }
    QCOMPARE(conmon_audinate_lock_status_validate(nullptr, 20), AUD_ERR_INVALIDPARAMETER);
}

void TestDanteConmonMessage::headValidation_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("result");
    QTest::newRow("seven bytes hold no head") << 7 << int(AUD_ERR_INVALIDDATA);
    QTest::newRow("the head alone") << 8 << int(AUD_SUCCESS);
    QTest::newRow("the largest body") << 1448 << int(AUD_SUCCESS);
    QTest::newRow("longer than any body") << 1449 << int(AUD_ERR_INVALIDDATA);
}

void TestDanteConmonMessage::headValidation()
{
    QFETCH(int, length);
    QFETCH(int, result);
    conmon_message_body_t body = patterned_body(0);
    conmon_audinate_init_query_message(&body, CONMON_AUDINATE_MESSAGE_TYPE_VERSIONS_QUERY, 0);
    QCOMPARE(conmon_audinate_head_validate(&body, size_t(length)), result);
    QCOMPARE(conmon_audinate_body_validate(&body, size_t(length)), result);
}

// Zero means not given: a capacity of 0 becomes 1448, and a start of 0 becomes 8, just behind the
// head, replacing the stale 99. Values that are given stay, so a smaller limit is set before the
// call.
void TestDanteConmonMessage::sizeInfoDefaults()
{
    conmon_message_size_info_t info = {0, 99};
    init_message_size_info(&info, 0);
    QCOMPARE(info.capacity, quint64(1448));
    QCOMPARE(info.used, quint64(8));
    info.capacity = 100;
    init_message_size_info(&info, 40);
    QCOMPARE(info.capacity, quint64(100));
    QCOMPARE(info.used, quint64(40));
}

// alignMask is the alignment minus one: (9 + 3) & ~3 = 12, and 4 more bytes move used to 16. An
// offset of -1 marks the rows that fail; used must then keep its old value.
void TestDanteConmonMessage::offsetAllocate_data()
{
    QTest::addColumn<quint64>("capacity");
    QTest::addColumn<quint64>("used");
    QTest::addColumn<quint64>("alignMask");
    QTest::addColumn<quint64>("size");
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("offset");
    QTest::addColumn<quint64>("usedAfter");

    QTest::newRow("aligned up to 4") << quint64(1448) << quint64(9) << quint64(3) << quint64(4) << int(AUD_SUCCESS)
                                     << 12 << quint64(16);
    QTest::newRow("aligned position stays") << quint64(1448) << quint64(12) << quint64(3) << quint64(4)
                                            << int(AUD_SUCCESS) << 12 << quint64(16);
    // The object would run from 12 to 16, past the capacity of 14. used stays at 9 and not 12, so
    // the padding is not kept either.
    QTest::newRow("no room after alignment") << quint64(14) << quint64(9) << quint64(3) << quint64(4)
                                             << int(AUD_ERR_NOMEMORY) << -1 << quint64(9);
    QTest::newRow("exactly full") << quint64(16) << quint64(12) << quint64(0) << quint64(4) << int(AUD_SUCCESS) << 12
                                  << quint64(16);
    QTest::newRow("size 0 reserves nothing") << quint64(1448) << quint64(9) << quint64(3) << quint64(0)
                                             << int(AUD_SUCCESS) << 0 << quint64(9);
    QTest::newRow("capacity past the body record is bounded by it")
        << quint64(5000) << quint64(1440) << quint64(0) << quint64(16) << int(AUD_ERR_NOMEMORY) << -1 << quint64(1440);
    QTest::newRow("cursor past capacity") << quint64(100) << quint64(200) << quint64(0) << quint64(1)
                                          << int(AUD_ERR_NOMEMORY) << -1 << quint64(200);
    // In 64 bits, 8 plus the largest value wraps around to 7, which would look like a fit.
    // Comparing the size with the room left, 1448 - 8 = 1440, avoids that sum.
    QTest::newRow("size that would wrap") << quint64(1448) << quint64(8) << quint64(0) << ~quint64(0)
                                          << int(AUD_ERR_NOMEMORY) << -1 << quint64(8);
}

void TestDanteConmonMessage::offsetAllocate()
{
    QFETCH(quint64, capacity);
    QFETCH(quint64, used);
    QFETCH(quint64, alignMask);
    QFETCH(quint64, size);
    QFETCH(int, result);
    QFETCH(int, offset);
    QFETCH(quint64, usedAfter);

    conmon_message_body_t body = patterned_body(0);
    conmon_message_size_info_t info = {capacity, used};
    uint16_t out = 0xABCD;
    void *pointer = nullptr;
    QCOMPARE(offset_allocate(&body, &info, alignMask, size, &out, &pointer), result);
    QCOMPARE(info.used, usedAfter);
    if (offset >= 0) {
        // The offset comes back in wire order, ready for a message field, hence the swap. For size
        // 0 there is no object, so the pointer is not compared.
        QCOMPARE(aud_swap_be16(out), quint16(offset));
        if (size)
            QCOMPARE(pointer, static_cast<void *>(body.data + offset));
    }
    // These calls start from the state the row left. After the row that ends exactly full not one
    // byte is free, yet the result must be INVALIDPARAMETER, so arguments are checked before room.
    QCOMPARE(offset_allocate(nullptr, &info, 0, 1, &out, nullptr), AUD_ERR_INVALIDPARAMETER);
    QCOMPARE(offset_allocate(&body, nullptr, 0, 1, &out, nullptr), AUD_ERR_INVALIDPARAMETER);
    QCOMPARE(offset_allocate(&body, &info, 0, 1, nullptr, nullptr), AUD_ERR_INVALIDPARAMETER);
}

// A string takes its length plus one for the NUL: "dante" goes to offset 20 and moves used by 6 to
// 26. A null string becomes offset 0 and takes no room.
void TestDanteConmonMessage::offsetAllocateString()
{
    conmon_message_body_t body = patterned_body();
    conmon_message_size_info_t info = {0, 0};
    init_message_size_info(&info, 20);
    uint16_t offset = 1;
    QCOMPARE(offset_allocate_string(&body, &info, nullptr, &offset), AUD_SUCCESS);
    QCOMPARE(offset, quint16(0));
    QCOMPARE(info.used, quint64(20));
    QCOMPARE(offset_allocate_string(&body, &info, "dante", &offset), AUD_SUCCESS);
    QCOMPARE(aud_swap_be16(offset), quint16(20));
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(body.data + 20), 7), QByteArray("dante\0\xee", 7));
    QCOMPARE(info.used, quint64(26));
    // "toolong" needs 8 bytes and would end at 26 + 8 = 34, past 30. Byte 26 must still be filler,
    // so room is checked before copying.
    info.capacity = 30;
    QCOMPARE(offset_allocate_string(&body, &info, "toolong", &offset), AUD_ERR_NOMEMORY);
    QCOMPARE(body.data[26], quint8(0xEE));
}

// The body has 32 bytes, and an object may end exactly there: 28 + 4 = 32 passes, 29 + 4 = 33 is
// truncated. Offset 0 means absent and has its own result, apart from damaged data.
void TestDanteConmonMessage::offsetToPointer_data()
{
    QTest::addColumn<int>("offset");
    QTest::addColumn<int>("objectSize");
    QTest::addColumn<quint64>("alignMask");
    QTest::addColumn<int>("result");

    QTest::newRow("absent") << 0 << 4 << quint64(0) << int(AUD_ERR_NOTFOUND);
    QTest::newRow("inside") << 12 << 4 << quint64(0) << int(AUD_SUCCESS);
    QTest::newRow("ends at the body end") << 28 << 4 << quint64(0) << int(AUD_SUCCESS);
    QTest::newRow("ends past the body end") << 29 << 4 << quint64(0) << int(AUD_ERR_TRUNCATED);
    QTest::newRow("starts past the body end") << 0xFFFF << 1 << quint64(0) << int(AUD_ERR_TRUNCATED);
    // 13 + 2 = 15 lies well inside the body, but 13 & 1 is 1, so the object is refused for its
    // alignment alone.
    QTest::newRow("misaligned") << 13 << 2 << quint64(1) << int(AUD_ERR_INVALIDDATA);
}

void TestDanteConmonMessage::offsetToPointer()
{
    QFETCH(int, offset);
    QFETCH(int, objectSize);
    QFETCH(quint64, alignMask);
    QFETCH(int, result);

    // Heap blocks are at least 8-aligned, so the alignment test sees the offset's own.
    ExactBytes bytes(QByteArray(32, 'x'));
    const void *pointer = nullptr;
    QCOMPARE(offset_to_pointer(bytes.body(), bytes.size(), aud_swap_be16(quint16(offset)), size_t(objectSize),
                               &pointer, alignMask),
             result);
    if (result == AUD_SUCCESS)
        QCOMPARE(pointer, static_cast<const void *>(bytes.body()->data + offset));
    else
        QVERIFY(!pointer);
    // A null output is reported first, even for offset 0xFFFF, which also lies past the end.
    // Offset 0 is left out, so its order of checks is not fixed here.
    if (offset)
        QCOMPARE(offset_to_pointer(bytes.body(), bytes.size(), aud_swap_be16(quint16(offset)), 1, nullptr, 0),
                 AUD_ERR_INVALIDPARAMETER);
}

void TestDanteConmonMessage::offsetToString_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("offset");
    QTest::addColumn<int>("result");
    QTest::addColumn<QByteArray>("text");

    // withName has 16 bytes, with the text at 10 to 13. Byte 15 is a NUL and gives a valid empty
    // string, while offset 16 is the end and counts as truncated.
    const QByteArray withName = Bytes().zeros(10).text("name", 6);
    QTest::newRow("terminated string") << withName << 10 << int(AUD_SUCCESS) << QByteArray("name");
    QTest::newRow("absent") << withName << 0 << int(AUD_ERR_NOTFOUND) << QByteArray();
    // The letters fill the body up to its end at byte 14, so the search for the NUL has to stop at
    // the body length.
    QTest::newRow("string filling the body without NUL")
        << Bytes().zeros(10).hex("6e616d65").bytes() << 10 << int(AUD_ERR_TRUNCATED) << QByteArray();
    QTest::newRow("offset at the body end") << withName << withName.size() << int(AUD_ERR_TRUNCATED) << QByteArray();
    QTest::newRow("offset past the body end") << withName << 0x7FFF << int(AUD_ERR_TRUNCATED) << QByteArray();
    QTest::newRow("empty string") << withName << 15 << int(AUD_SUCCESS) << QByteArray("");
}

void TestDanteConmonMessage::offsetToString()
{
    QFETCH(QByteArray, body);
    QFETCH(int, offset);
    QFETCH(int, result);
    QFETCH(QByteArray, text);
    ExactBytes bytes(body);
    // The non-null start value makes the truncated rows prove that the call itself sets null. For
    // an absent string the pointer is not compared, so only the result code counts.
    const char *found = "untouched";
    QCOMPARE(offset_to_string(bytes.body(), bytes.size(), aud_swap_be16(quint16(offset)), &found), result);
    if (result == AUD_SUCCESS)
        QCOMPARE(QByteArray(found), text);
    else if (result == AUD_ERR_TRUNCATED)
        QVERIFY(!found);
}

// The window has four slots and remembers a message for 2 seconds. The copy from the second
// network is a repetition that adds its bit and its sender to the same entry: networks becomes 1 |
// 2 = 3 and next_slot stays at 1.
void TestDanteConmonMessage::windowSecondNetworkIsRepetition()
{
    conmon_message_window_t *window = conmon_message_window_new(4, 2);
    QVERIFY(window);
    const dante_instance_id_t source = instance(1, 7);
    const aud_sockaddr_t primary = senderAddress(1);
    const aud_sockaddr_t secondary = senderAddress(2);
    const aud_utime_t now = at(100);
    QCOMPARE(conmon_message_window_add(window, &source, 42, 0, &primary, &now), AUD_TRUE);
    const aud_utime_t later = at(100, 500);
    QCOMPARE(conmon_message_window_add(window, &source, 42, 1, &secondary, &later), AUD_FALSE);
    QCOMPARE(window->entries[0].networks, quint16(3));
    QVERIFY(memcmp(&window->entries[0].senders[0], &primary, sizeof primary) == 0);
    QVERIFY(memcmp(&window->entries[0].senders[1], &secondary, sizeof secondary) == 0);
    QCOMPARE(window->next_slot, quint16(1));
    conmon_message_window_delete(window);
}

// The two sources share the device id and differ only in the process, 7 and 8, so the process id
// is part of what identifies a message.
void TestDanteConmonMessage::windowOtherSourceIsNew()
{
    conmon_message_window_t *window = conmon_message_window_new(4, 2);
    const dante_instance_id_t first = instance(1, 7);
    const dante_instance_id_t second = instance(1, 8);
    const aud_sockaddr_t address = senderAddress(1);
    const aud_utime_t now = at(100);
    QCOMPARE(conmon_message_window_add(window, &first, 42, 0, &address, &now), AUD_TRUE);
    QCOMPARE(conmon_message_window_add(window, &second, 42, 0, &address, &now), AUD_TRUE);
    QCOMPARE(window->next_slot, quint16(2));
    QVERIFY(memcmp(&window->entries[1].source, &second, sizeof second) == 0);
    conmon_message_window_delete(window);
}

// Stored at 100.000250, the message runs out at 102.000250. One microsecond earlier it is still a
// repetition, and at the deadline it is new. The repetition must not extend the time, or the third
// call would return AUD_FALSE.
void TestDanteConmonMessage::windowDeadlineIsExclusive()
{
    conmon_message_window_t *window = conmon_message_window_new(4, 2);
    const dante_instance_id_t source = instance(1, 7);
    const aud_sockaddr_t address = senderAddress(1);
    const aud_utime_t start = at(100, 250);
    QCOMPARE(conmon_message_window_add(window, &source, 9, 0, &address, &start), AUD_TRUE);
    const aud_utime_t justBefore = at(102, 249);
    QCOMPARE(conmon_message_window_add(window, &source, 9, 0, &address, &justBefore), AUD_FALSE);
    const aud_utime_t deadline = at(102, 250);
    QCOMPARE(conmon_message_window_add(window, &source, 9, 0, &address, &deadline), AUD_TRUE);
    QCOMPARE(window->next_slot, quint16(2));
    conmon_message_window_delete(window);
}

void TestDanteConmonMessage::windowRingOverwritesOldest()
{
    conmon_message_window_t *window = conmon_message_window_new(2, 60);
    const dante_instance_id_t source = instance(1, 7);
    const aud_sockaddr_t address = senderAddress(1);
    const aud_utime_t now = at(100);
    QCOMPARE(conmon_message_window_add(window, &source, 1, 0, &address, &now), AUD_TRUE);
    QCOMPARE(conmon_message_window_add(window, &source, 2, 0, &address, &now), AUD_TRUE);
    // The ring is full: message 3 takes slot 0 although message 1's time has not run out.
    QCOMPARE(conmon_message_window_add(window, &source, 3, 0, &address, &now), AUD_TRUE);
    QCOMPARE(window->entries[0].seqnum, quint16(3));
    QCOMPARE(window->next_slot, quint16(1));
    // Message 1 was overwritten, so it is new again and takes slot 1 from message 2. Message 3 is
    // still in slot 0 and is recognised.
    QCOMPARE(conmon_message_window_add(window, &source, 1, 0, &address, &now), AUD_TRUE);
    QCOMPARE(conmon_message_window_add(window, &source, 3, 1, &address, &now), AUD_FALSE);
    conmon_message_window_delete(window);
}

// A null source matches on the sequence number alone, so 5 is found in the entry of a known
// source. Without a match, as for 6, the entry gets a source of zeros.
void TestDanteConmonMessage::windowWithoutSourceMatchesAnySource()
{
    conmon_message_window_t *window = conmon_message_window_new(3, 5);
    const dante_instance_id_t source = instance(1, 7);
    const aud_sockaddr_t address = senderAddress(1);
    const aud_utime_t now = at(10);
    QCOMPARE(conmon_message_window_add(window, &source, 5, 0, &address, &now), AUD_TRUE);
    QCOMPARE(conmon_message_window_add(window, nullptr, 5, 1, &address, &now), AUD_FALSE);
    QCOMPARE(conmon_message_window_add(window, nullptr, 6, 0, &address, &now), AUD_TRUE);
    const dante_instance_id_t zero = {};
    QVERIFY(memcmp(&window->entries[1].source, &zero, sizeof zero) == 0);
    // A network without a place for its sender is delivered and not remembered.
    QCOMPARE(conmon_message_window_add(window, &source, 5, 2, &address, &now), AUD_TRUE);
    // Messages 5 and 6 took slots 0 and 1. The call for network 2 took none, although it returned
    // AUD_TRUE for a message already in the window.
    QCOMPARE(window->next_slot, quint16(2));
    conmon_message_window_delete(window);
}

void TestDanteConmonMessage::windowRefusesNoSlots()
{
    QVERIFY(!conmon_message_window_new(0, 5));
    conmon_message_window_delete(nullptr);
}

// Gives a main without an application object, as no test needs an event loop. The moc include must
// stay below the class, since Q_OBJECT is used in a .cpp file.
QTEST_APPLESS_MAIN(TestDanteConmonMessage)
#include "tst_dante_conmon_message.moc"
