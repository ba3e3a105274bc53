/*
 * Checks three parts of the conmon client code: the record with a client's configuration, the
 * fixed-size table of rx and tx subscriptions, and the helpers that compare endpoint addresses and
 * convert device ids to and from text. A subscription record keeps a mask that tells which of its
 * fields count; the setters report whether something changed. The table finds rx records by type,
 * device name and port, and tx records by type, instance id and port. Socket addresses are derived
 * from the stored addresses in a separate step that has to follow the setting.
 */
#include <QtTest>

#include "dante/src/conmon/conmon_client_config.h"
#include "dante/src/conmon/conmon_subscription.h"

namespace {

quint32 inet(quint8 a, quint8 b, quint8 c, quint8 d)
{
    const quint8 bytes[4] = {a, b, c, d};
    quint32 value;
    memcpy(&value, bytes, sizeof value);
    return value;
}

dante_instance_id_t instance(quint8 last, quint16 process)
{
    dante_instance_id_t id = {{{0x00, 0x1d, 0xc1, 0xff, 0xfe, 0x12, 0x34, last}}, process};
    return id;
}

// valid is a bit mask over the entries: 1 marks the first, 2 the second. The second entry is the
// same in each result, so two results can differ only in count, mask and first entry.
conmon_endpoint_addresses_t addresses(quint16 count, quint16 valid, quint32 first, quint16 port)
{
    conmon_endpoint_addresses_t a = {count, valid, {{first, port, 0}, {inet(10, 0, 1, 1), 4001, 0}}};
    return a;
}

} // namespace

class TestDanteConmonSubscriptions : public QObject
{
    Q_OBJECT

private slots:
    void configDefaults();
    void configNames_data();
    void configNames();
    void configServerAddress();
    void configChannelsAndCounts();
    void configUnixPathIsRefused();
    void settersReportChangesOnce();
    void deviceNameSetter();
    void connectionsActiveFollowsAvailable();
    void tableAddFindRemove();
    void fullTableRefusesAdd();
    void rxLookupIgnoresLetterCase();
    void txLookup();
    void endpointAddressOrder_data();
    void endpointAddressOrder();
    void socketAddressesFollowValidEntries();
    void deviceIdText_data();
    void deviceIdText();
};

void TestDanteConmonSubscriptions::configDefaults()
{
    conmon_client_config *config = conmon_client_config_new("QVZ_DanteListener");
    QVERIFY(config);
    QCOMPARE(QByteArray(config->client_name), QByteArray("QVZ_DanteListener"));
    QCOMPARE(config->ipc_version, quint16(0x1500));
    // 0x15D is bits 0, 2, 3, 4, 6 and 8. Bits 1, 5 and 7 are off by default;
    // configChannelsAndCounts turns them on with three setters.
    QCOMPARE(config->channel_enable_bits, quint32(0x15D));
    QCOMPARE(config->server_address.sa.family, quint8(AUD_AF_INET));
    QCOMPARE(config->server_address.in.addr, inet(127, 0, 0, 1));
    QCOMPARE(aud_sockaddr_port(&config->server_address), quint16(8900));
    QCOMPARE(config->metering_channel_port, quint16(0));
    QCOMPARE(config->vendor_broadcast_address, quint32(0));
    QCOMPARE(config->allow_metering_channel_failure, quint32(0));
    for (quint32 count : config->packets_per_process)
        QCOMPARE(count, quint32(0));
    conmon_client_config_delete(config);
    conmon_client_config_delete(nullptr);
}

// The name field has 32 bytes, the last for the NUL, so a longer name is cut to 31 characters
// without an error. The null column is needed because constData() of an empty QByteArray still
// gives a non-null pointer.
void TestDanteConmonSubscriptions::configNames_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<bool>("null");
    QTest::addColumn<QByteArray>("stored");
    QTest::newRow("31 characters stay") << QByteArray(31, 'a') << false << QByteArray(31, 'a');
    QTest::newRow("32 characters keep 31") << QByteArray(32, 'b') << false << QByteArray(31, 'b');
    QTest::newRow("40 characters keep 31") << QByteArray(40, 'c') << false << QByteArray(31, 'c');
    QTest::newRow("no name is empty") << QByteArray() << true << QByteArray();
}

void TestDanteConmonSubscriptions::configNames()
{
    QFETCH(QByteArray, name);
    QFETCH(bool, null);
    QFETCH(QByteArray, stored);
    conmon_client_config config;
    // With the record filled with 0x5A, the zeros checked below must have been written by the
    // init. It works on the caller's record and returns the same pointer.
    memset(&config, 0x5A, sizeof config);
    QCOMPARE(conmon_client_config_init_defaults(&config, null ? nullptr : name.constData()), &config);
    QCOMPARE(QByteArray(config.client_name), stored);
    QCOMPARE(config.client_name[31], '\0');
    QCOMPARE(config.packets_per_process[8], quint32(0));
}

void TestDanteConmonSubscriptions::configServerAddress()
{
    conmon_client_config *config = conmon_client_config_new("c");
    // Port 0 is stored as given and does not bring back the default, and the address beside it
    // stays. Passing a null address later restores both the loopback address and port 8900.
    conmon_client_config_set_server_port(config, 0);
    QCOMPARE(aud_sockaddr_port(&config->server_address), quint16(0));
    QCOMPARE(config->server_address.in.addr, inet(127, 0, 0, 1));
    aud_sockaddr_t other;
    aud_sockaddr_init_inet(&other, inet(10, 0, 0, 9), 9000);
    conmon_client_config_set_server_address(config, &other);
    QVERIFY(memcmp(&config->server_address, &other, sizeof other) == 0);
    conmon_client_config_set_server_address(config, nullptr);
    QCOMPARE(config->server_address.in.addr, inet(127, 0, 0, 1));
    QCOMPARE(aud_sockaddr_port(&config->server_address), quint16(8900));
    conmon_client_config_set_ipc_version(config, 0x1300);
    QCOMPARE(config->ipc_version, quint16(0x1300));
    conmon_client_config_delete(config);
}

// The three setters take the mask from 0x15D to 0x1FF, a difference of 0xA2, which is bits 1, 5
// and 7. Turning them off must give 0x15D again, so the other bits have to stay untouched.
void TestDanteConmonSubscriptions::configChannelsAndCounts()
{
    conmon_client_config *config = conmon_client_config_new("c");
    conmon_client_config_set_metering_channel_enabled(config, AUD_TRUE);
    conmon_client_config_set_serial_channel_enabled(config, AUD_TRUE);
    conmon_client_config_set_vendor_broadcast_channel_enabled(config, AUD_TRUE);
    QCOMPARE(config->channel_enable_bits, quint32(0x1FF));
    conmon_client_config_set_metering_channel_enabled(config, AUD_FALSE);
    conmon_client_config_set_serial_channel_enabled(config, AUD_FALSE);
    conmon_client_config_set_vendor_broadcast_channel_enabled(config, AUD_FALSE);
    QCOMPARE(config->channel_enable_bits, quint32(0x15D));
    conmon_client_config_set_vendor_broadcast_channel_address(config, inet(239, 1, 2, 3));
    QCOMPARE(config->vendor_broadcast_address, inet(239, 1, 2, 3));
    conmon_client_config_set_metering_channel_port(config, 8800);
    QCOMPARE(config->metering_channel_port, quint16(8800));
    conmon_client_config_allow_metering_channel_init_failure(config, AUD_TRUE);
    QCOMPARE(config->allow_metering_channel_failure, quint32(1));
    // The limits are kept per channel type, so the three values must land in three places; the
    // status entry has to stay 0.
    conmon_client_config_set_max_metering_packets_per_process(config, 5);
    conmon_client_config_set_max_serial_packets_per_process(config, 6);
    conmon_client_config_set_max_vendor_broadcast_packets_per_process(config, 7);
    QCOMPARE(config->packets_per_process[CONMON_CHANNEL_TYPE_METERING], quint32(5));
    QCOMPARE(config->packets_per_process[CONMON_CHANNEL_TYPE_SERIAL], quint32(6));
    QCOMPARE(config->packets_per_process[CONMON_CHANNEL_TYPE_VENDOR_BROADCAST], quint32(7));
    QCOMPARE(config->packets_per_process[CONMON_CHANNEL_TYPE_STATUS], quint32(0));
    conmon_client_config_delete(config);
}

// A refused call must change nothing: the copy taken before is compared with the whole record byte
// by byte.
void TestDanteConmonSubscriptions::configUnixPathIsRefused()
{
    conmon_client_config *config = conmon_client_config_new("c");
    conmon_client_config before = *config;
    QCOMPARE(conmon_client_config_set_server_unix_path(config, "/tmp/conmon"), AUD_ERR_NOTSUPPORTED);
    QVERIFY(memcmp(&before, config, sizeof before) == 0);
    conmon_client_config_delete(config);
}

// A setter called twice with one value reports a change the first time and none the second, so a
// caller can act on real changes only. The addresses a and b differ just in the port, which is
// enough for a change.
void TestDanteConmonSubscriptions::settersReportChangesOnce()
{
    conmon_client_subscription s = {};
    const conmon_client_subscription_rx_key key = {CONMON_CHANNEL_TYPE_STATUS, "dev1", 0};
    conmon_client_subscription_initialise_rx(&s, &key, CONMON_RXSTATUS_PREPARING);
    // A fresh rx record has the mask 0x27, bits 0, 1, 2 and 5. A tx record starts with 0x2D, bits
    // 0, 2, 3 and 5, as tableAddFindRemove shows.
    QCOMPARE(s.valid, 0x27u);

    const dante_instance_id_t id = instance(1, 7);
    QCOMPARE(conmon_client_subscription_set_instance_id(&s, &id), AUD_TRUE);
    QCOMPARE(conmon_client_subscription_set_instance_id(&s, &id), AUD_FALSE);
    const dante_instance_id_t other = instance(1, 8);
    QCOMPARE(conmon_client_subscription_set_instance_id(&s, &other), AUD_TRUE);
    QVERIFY(memcmp(conmon_client_subscription_get_instance_id(&s), &other, sizeof other) == 0);

    const conmon_endpoint_addresses_t a = addresses(1, 1, inet(10, 0, 0, 1), 4000);
    QCOMPARE(conmon_client_subscription_set_addresses(&s, &a), AUD_TRUE);
    QCOMPARE(conmon_client_subscription_set_addresses(&s, &a), AUD_FALSE);
    const conmon_endpoint_addresses_t b = addresses(1, 1, inet(10, 0, 0, 1), 4002);
    QCOMPARE(conmon_client_subscription_set_addresses(&s, &b), AUD_TRUE);

    QCOMPARE(conmon_client_subscription_set_status(&s, CONMON_RXSTATUS_UNICAST), AUD_TRUE);
    QCOMPARE(conmon_client_subscription_set_status(&s, CONMON_RXSTATUS_UNICAST), AUD_FALSE);
    QCOMPARE(conmon_client_subscription_get_rxstatus(&s), quint16(CONMON_RXSTATUS_UNICAST));
    QCOMPARE(conmon_client_subscription_set_connections_available(&s, 3), AUD_TRUE);
    QCOMPARE(conmon_client_subscription_set_connections_available(&s, 3), AUD_FALSE);
    QCOMPARE(conmon_client_subscription_set_connections_active(&s, 1), AUD_TRUE);
    QCOMPARE(conmon_client_subscription_set_connections_active(&s, 1), AUD_FALSE);

    // Null takes a value away: the getter then gives null, and a second removal is no change. The
    // mask ends at 0x27 as it began, so removing the id and the addresses leaves the bits from the
    // initialisation alone.
    QCOMPARE(conmon_client_subscription_set_instance_id(&s, nullptr), AUD_TRUE);
    QVERIFY(!conmon_client_subscription_get_instance_id(&s));
    QCOMPARE(conmon_client_subscription_set_instance_id(&s, nullptr), AUD_FALSE);
    QCOMPARE(conmon_client_subscription_set_addresses(&s, nullptr), AUD_TRUE);
    QVERIFY(!conmon_client_subscription_get_addresses(&s));
    QCOMPARE(conmon_client_subscription_set_addresses(&s, nullptr), AUD_FALSE);
    QCOMPARE(s.valid, 0x27u);
}

void TestDanteConmonSubscriptions::deviceNameSetter()
{
    conmon_client_subscription s = {};
    QCOMPARE(conmon_client_subscription_set_device_name(&s, ""), AUD_FALSE);
    QCOMPARE(conmon_client_subscription_set_device_name(&s, "dev1"), AUD_TRUE);
    QCOMPARE(s.valid, quint32(CONMON_SUBSCRIPTION_VALID_DEVICE_NAME));
    QCOMPARE(conmon_client_subscription_set_device_name(&s, "dev1"), AUD_FALSE);
    // The stored name compares exactly: a change of letter case is a change.
    QCOMPARE(conmon_client_subscription_set_device_name(&s, "DEV1"), AUD_TRUE);
    QCOMPARE(QByteArray(conmon_client_subscription_get_device_name(&s)), QByteArray("DEV1"));
    // Only 31 of the 40 characters are stored. Setting the same long name again must report no
    // change, so the comparison has to use the cut name; comparing the full text would report a
    // change on each call.
    const QByteArray longName(40, 'n');
    QCOMPARE(conmon_client_subscription_set_device_name(&s, longName.constData()), AUD_TRUE);
    QCOMPARE(QByteArray(s.device_name), longName.left(31));
    QCOMPARE(conmon_client_subscription_set_device_name(&s, longName.constData()), AUD_FALSE);
    QCOMPARE(conmon_client_subscription_set_device_name(&s, nullptr), AUD_TRUE);
    QCOMPARE(s.valid, 0u);
    QCOMPARE(s.device_name[0], '\0');
}

// Active connections are kept within the available ones. Shrinking available from 7 to 1 cuts
// active to 7 & 1 = 1 without a call to its own setter.
void TestDanteConmonSubscriptions::connectionsActiveFollowsAvailable()
{
    conmon_client_subscription s = {};
    conmon_client_subscription_set_connections_available(&s, 0x7);
    conmon_client_subscription_set_connections_active(&s, 0x7);
    QCOMPARE(conmon_client_subscription_set_connections_available(&s, 0x1), AUD_TRUE);
    QCOMPARE(conmon_client_subscription_get_connections_active(&s), quint16(0x1));
    QCOMPARE(conmon_client_subscription_get_connections_available(&s), quint16(0x1));
}

void TestDanteConmonSubscriptions::tableAddFindRemove()
{
    conmon_client_subscriptions *table = conmon_client_subscriptions_new(3);
    QCOMPARE(conmon_client_subscriptions_size(table), quint16(3));
    // The const accessor gives null for a record not in use, while the other one hands out an
    // unused record too. Index 3 is past the last of three records, so both give null there.
    QVERIFY(!conmon_client_subscriptions_subscription_at_index_const(table, 0));
    QVERIFY(conmon_client_subscriptions_subscription_at_index(table, 2));
    QVERIFY(!conmon_client_subscriptions_subscription_at_index(table, 3));
    QVERIFY(!conmon_client_subscriptions_subscription_at_index_const(table, 3));

    conmon_client_subscription *first = nullptr;
    conmon_client_subscription *second = nullptr;
    const conmon_client_subscription_rx_key a = {CONMON_CHANNEL_TYPE_STATUS, "a", 0};
    const conmon_client_subscription_rx_key b = {CONMON_CHANNEL_TYPE_STATUS, "b", 0};
    QCOMPARE(conmon_client_subscriptions_add_rx_subscription(table, &a, 0, &first), AUD_SUCCESS);
    QCOMPARE(conmon_client_subscriptions_add_rx_subscription(table, &b, 0, &second), AUD_SUCCESS);
    QCOMPARE(first, conmon_client_subscriptions_subscription_at_index(table, 0));
    QCOMPARE(conmon_client_subscriptions_subscription_at_index_const(table, 1), second);
    QCOMPARE(conmon_client_subscriptions_get_rx_subscription(table, &b), second);

    // Clearing frees the record: the next add of any key takes it.
    conmon_client_subscriptions_remove_subscription(table, first);
    QVERIFY(!conmon_client_subscriptions_get_rx_subscription(table, &a));
    const conmon_client_subscription_tx_key t = {CONMON_CHANNEL_TYPE_METERING, instance(1, 1), 4000};
    conmon_client_subscription *third = nullptr;
    QCOMPARE(conmon_client_subscriptions_add_tx_subscription(table, &t, 0, &third), AUD_SUCCESS);
    // The tx add took slot 0, the first free record, so first and third are the same pointer. A
    // pointer kept after its record was removed can thus show another subscription, even one of
    // the other kind.
    QCOMPARE(third, first);
    QCOMPARE(third->valid, 0x2Du);

    conmon_client_subscriptions_clear(table);
    for (quint16 i = 0; i < 3; ++i)
        QVERIFY(!conmon_client_subscriptions_subscription_at_index_const(table, i));
    conmon_client_subscriptions_delete(table);
    conmon_client_subscriptions_delete(nullptr);
}

// The same key goes in twice, so adding does not refuse duplicates; a caller who wants one record
// per key has to search first. Once both records are in use, rx and tx adds fail and must not
// change a byte of the table.
void TestDanteConmonSubscriptions::fullTableRefusesAdd()
{
    conmon_client_subscriptions *table = conmon_client_subscriptions_new(2);
    const conmon_client_subscription_rx_key key = {CONMON_CHANNEL_TYPE_STATUS, "a", 0};
    QCOMPARE(conmon_client_subscriptions_add_rx_subscription(table, &key, 0, nullptr), AUD_SUCCESS);
    QCOMPARE(conmon_client_subscriptions_add_rx_subscription(table, &key, 0, nullptr), AUD_SUCCESS);
    const QByteArray before(reinterpret_cast<const char *>(table->subscriptions), 2 * sizeof(conmon_client_subscription));
    conmon_client_subscription *out = nullptr;
    QCOMPARE(conmon_client_subscriptions_add_rx_subscription(table, &key, 0, &out), AUD_ERR_NOBUFS);
    const conmon_client_subscription_tx_key tx = {CONMON_CHANNEL_TYPE_METERING, instance(1, 1), 1};
    QCOMPARE(conmon_client_subscriptions_add_tx_subscription(table, &tx, 0, &out), AUD_ERR_NOBUFS);
    QVERIFY(!out);
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(table->subscriptions), 2 * sizeof(conmon_client_subscription)), before);
    conmon_client_subscriptions_delete(table);
}

// A lookup compares type, name and port. Here letter case in the name does not matter, unlike in
// the device name setter, where a change of case is a change.
void TestDanteConmonSubscriptions::rxLookupIgnoresLetterCase()
{
    conmon_client_subscriptions *table = conmon_client_subscriptions_new(4);
    const conmon_client_subscription_rx_key stored = {CONMON_CHANNEL_TYPE_STATUS, "studio-dev", 0};
    conmon_client_subscription *record = nullptr;
    conmon_client_subscriptions_add_rx_subscription(table, &stored, 0, &record);
    const conmon_client_subscription_rx_key capitals = {CONMON_CHANNEL_TYPE_STATUS, "STUDIO-DEV", 0};
    QCOMPARE(conmon_client_subscriptions_get_rx_subscription(table, &capitals), record);
    const conmon_client_subscription_rx_key otherPort = {CONMON_CHANNEL_TYPE_STATUS, "Studio-Dev", 4000};
    QVERIFY(!conmon_client_subscriptions_get_rx_subscription(table, &otherPort));
    // Without the port, type and name still count: port 4000 finds the record stored with 0, but
    // the broadcast type finds none. In the normal lookup the whole name must match, so "studio"
    // does not find "studio-dev".
    QCOMPARE(conmon_client_subscriptions_get_rx_subscription_ignore_port(table, &otherPort), record);
    const conmon_client_subscription_rx_key otherType = {CONMON_CHANNEL_TYPE_BROADCAST, "studio-dev", 0};
    QVERIFY(!conmon_client_subscriptions_get_rx_subscription_ignore_port(table, &otherType));
    const conmon_client_subscription_rx_key prefix = {CONMON_CHANNEL_TYPE_STATUS, "studio", 0};
    QVERIFY(!conmon_client_subscriptions_get_rx_subscription(table, &prefix));
    // A name longer than a record holds finds the record made from it.
    const QByteArray longName(40, 'q');
    const conmon_client_subscription_rx_key longKey = {CONMON_CHANNEL_TYPE_STATUS, longName.constData(), 0};
    conmon_client_subscription *longRecord = nullptr;
    conmon_client_subscriptions_add_rx_subscription(table, &longKey, 0, &longRecord);
    QCOMPARE(conmon_client_subscriptions_get_rx_subscription(table, &longKey), longRecord);
    conmon_client_subscriptions_delete(table);
}

void TestDanteConmonSubscriptions::txLookup()
{
    conmon_client_subscriptions *table = conmon_client_subscriptions_new(4);
    const conmon_client_subscription_tx_key key = {CONMON_CHANNEL_TYPE_METERING, instance(1, 1), 4000};
    conmon_client_subscription *record = nullptr;
    conmon_client_subscriptions_add_tx_subscription(table, &key, CONMON_RXSTATUS_RESOLVED, &record);
    QCOMPARE(conmon_client_subscriptions_get_tx_subscription(table, &key), record);
    // Each of the three copies changes one part of the stored key, the process id, the port or the
    // type, and must miss, so all three take part in the match.
    conmon_client_subscription_tx_key otherProcess = key;
    otherProcess.instance_id.process_id = 2;
    QVERIFY(!conmon_client_subscriptions_get_tx_subscription(table, &otherProcess));
    conmon_client_subscription_tx_key otherPort = key;
    otherPort.port = 4001;
    QVERIFY(!conmon_client_subscriptions_get_tx_subscription(table, &otherPort));
    conmon_client_subscription_tx_key otherType = key;
    otherType.channel_type = CONMON_CHANNEL_TYPE_SERIAL;
    QVERIFY(!conmon_client_subscriptions_get_tx_subscription(table, &otherType));
    conmon_client_subscriptions_delete(table);
}

// The count decides first, then the valid mask, then address and port of the entries. With 2
// entries against 0 the difference itself, 2, is returned, so callers must go by the sign and not
// expect -1 or 1.
void TestDanteConmonSubscriptions::endpointAddressOrder_data()
{
    QTest::addColumn<int>("countA");
    QTest::addColumn<int>("validA");
    QTest::addColumn<uint>("addressA");
    QTest::addColumn<int>("portA");
    QTest::addColumn<int>("countB");
    QTest::addColumn<int>("validB");
    QTest::addColumn<uint>("addressB");
    QTest::addColumn<int>("portB");
    QTest::addColumn<int>("order");

    const uint low = inet(10, 0, 0, 1);
    const uint high = inet(10, 0, 0, 2);
    QTest::newRow("equal") << 1 << 1 << low << 4000 << 1 << 1 << low << 4000 << 0;
    QTest::newRow("fewer entries first, entries not looked at") << 1 << 1 << high << 4000 << 2 << 0 << low << 1 << -1;
    QTest::newRow("count difference is returned") << 2 << 3 << low << 1 << 0 << 0 << low << 1 << 2;
    QTest::newRow("not valid before valid") << 1 << 0 << high << 4000 << 1 << 1 << low << 4000 << -1;
    // Port 5000 against 4000 would give the opposite answer and must not be reached. The addresses
    // hold network-order bytes, so the expected sign is worked out from their numeric values on
    // the host.
    QTest::newRow("address decides before port") << 1 << 1 << low << 5000 << 1 << 1 << high << 4000
                                                 << (low < high ? -1 : 1);
    QTest::newRow("port decides on equal addresses") << 1 << 1 << low << 4001 << 1 << 1 << low << 4000 << 1;
    // Both masks are 0, yet the ports 4001 and 4000 still decide, so two sets without a valid
    // entry can compare as different.
    QTest::newRow("entries compared whether valid or not") << 1 << 0 << low << 4001 << 1 << 0 << low << 4000 << 1;
}

void TestDanteConmonSubscriptions::endpointAddressOrder()
{
    QFETCH(int, countA);
    QFETCH(int, validA);
    QFETCH(uint, addressA);
    QFETCH(int, portA);
    QFETCH(int, countB);
    QFETCH(int, validB);
    QFETCH(uint, addressB);
    QFETCH(int, portB);
    QFETCH(int, order);
    const conmon_endpoint_addresses_t a = addresses(quint16(countA), quint16(validA), addressA, quint16(portA));
    const conmon_endpoint_addresses_t b = addresses(quint16(countB), quint16(validB), addressB, quint16(portB));
    QCOMPARE(conmon_endpoint_addresses_compare(&a, &b), order);
    if (countA == countB)
        QCOMPARE(conmon_endpoint_addresses_compare(&b, &a), -order);
    QCOMPARE(conmon_address_compare(&a.addrs[0], &a.addrs[0]), 0);
}

// Mask 2 marks only the second entry, so slot 1 gets a socket address and slot 0 keeps family 0.
// Slots follow the entry numbers: a valid entry is not moved up to fill a gap.
void TestDanteConmonSubscriptions::socketAddressesFollowValidEntries()
{
    conmon_client_subscription s = {};
    conmon_client_subscription_update_sockaddrs(&s);
    QCOMPARE(s.sockaddrs[0].sa.family, quint8(0));
    const conmon_endpoint_addresses_t a = addresses(2, 2, inet(10, 0, 0, 1), 4000);
    conmon_client_subscription_set_addresses(&s, &a);
    conmon_client_subscription_update_sockaddrs(&s);
    QCOMPARE(s.sockaddrs[0].sa.family, quint8(0));
    QCOMPARE(s.sockaddrs[1].sa.family, quint8(AUD_AF_INET));
    QCOMPARE(s.sockaddrs[1].in.addr, inet(10, 0, 1, 1));
    QCOMPARE(aud_sockaddr_port(&s.sockaddrs[1]), quint16(4001));
}

void TestDanteConmonSubscriptions::deviceIdText_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("id"); // empty: refused
    const QByteArray id = QByteArray::fromHex("abcdef0123456789");
    // Sixteen hex digits give the 8 bytes. White space and then 0x may stand in front, and text
    // after the sixteenth digit is ignored.
    QTest::newRow("16 hex digits") << QByteArray("abcdef0123456789") << id;
    QTest::newRow("capital digits") << QByteArray("ABCDEF0123456789") << id;
    QTest::newRow("leading white space") << QByteArray(" \t abcdef0123456789") << id;
    QTest::newRow("0x prefix") << QByteArray("0xabcdef0123456789") << id;
    QTest::newRow("white space and prefix") << QByteArray("  0xabcdef0123456789") << id;
    QTest::newRow("more text after 16 digits") << QByteArray("abcdef0123456789zz") << id;
    // The text is 16 characters long, but the prefix takes two and leaves 14 digits, so the digits
    // must be counted after the prefix.
    QTest::newRow("0x and 14 digits") << QByteArray("0xabcdef01234567") << QByteArray();
    QTest::newRow("15 digits") << QByteArray("abcdef012345678") << QByteArray();
    QTest::newRow("a letter that is no digit") << QByteArray("abcdefg123456789") << QByteArray();
    QTest::newRow("empty") << QByteArray("") << QByteArray();
}

void TestDanteConmonSubscriptions::deviceIdText()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, id);
    dante_device_id_t parsed;
    // The 0x77 filler shows that a refused text leaves the output as it was. The row with 15
    // digits has seven full bytes before it fails, so a partial result must not stay behind.
    memset(&parsed, 0x77, sizeof parsed);
    dante_device_id_t *result = conmon_device_id_from_str(&parsed, text.constData());
    if (id.isEmpty()) {
        QVERIFY(!result);
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(parsed.data), 8), QByteArray(8, 0x77));
        return;
    }
    QCOMPARE(result, &parsed);
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(parsed.data), 8), id);
    // Sixteen digits and the NUL need 17 bytes. The text comes out in small letters, even for the
    // row with capital digits.
    char buffer[17];
    QCOMPARE(QByteArray(conmon_device_id_to_str(&parsed, buffer)), QByteArray("abcdef0123456789"));
    QVERIFY(!conmon_device_id_to_str(nullptr, buffer));
    QVERIFY(!conmon_device_id_from_str(nullptr, "abcdef0123456789"));
    // The buffer variant goes by the length passed: 15 is refused although the text holds 16
    // digits.
    QVERIFY(!conmon_device_id_from_buf(&parsed, "abcdef0123456789", 15));
}

// No application object is created, as the code under test is called directly. The moc include
// below supplies the generated code for the Q_OBJECT class in this .cpp file.
QTEST_APPLESS_MAIN(TestDanteConmonSubscriptions)
#include "tst_dante_conmon_subscriptions.moc"
