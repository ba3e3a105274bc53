/*
 * Checks the conmon IPC message code byte by byte, with no socket or running server. Helpers in
 * the unnamed namespace build the expected bytes by hand, independently of the writers. The table
 * tests then run the validator over good and broken messages, compare what the client and server
 * writers produce with those bytes, and feed written messages back through the readers. Protocol
 * version is the main axis: fields appear or vanish at 0x1100, 0x1200, 0x1300 and 0x1500, so the
 * same call is tried at several versions. The last test cuts written messages at each length and
 * runs the readers on what the validator still accepts.
 */
#include <QtTest>

#include "conmon_test_util.h"
#include "dante/src/conmon/conmon_ipc.h"
#include "dante/src/conmon/conmon_text.h"

#include <memory>

namespace {

// An IPC message: head (host order) and what follows it; the size field is the
// message's length unless given.
QByteArray ipc(quint16 version, quint16 opcode, quint16 status, const QByteArray &payload, int size = -1,
               quint16 seqnum = 1)
{
    // Five 16-bit fields make a 10-byte head, which is the 10 added to the payload size: a 4-byte
    // payload gives a size field of 14. Passing size explicitly makes the field disagree with the
    // real length, which is how the mismatch row of the validator is built.
    return Bytes()
        .u16(version)
        .u16(quint16(size < 0 ? 10 + payload.size() : size))
        .u16(seqnum)
        .u16(opcode)
        .u16(status)
        .raw(payload);
}

// Builds the 24-byte head of a conmon message as it travels inside an IPC message: class, size, 12
// zero bytes and an 8-byte vendor id. Unlike the IPC head around it, its numbers are big-endian.
// The size counts this head too, so a message with an 8-byte body passes 32.
QByteArray conmonHead(quint16 messageClass, quint16 size)
{
    return Bytes().be16(messageClass).be16(size).zeros(12).hex("417564696e617465");
}

// Puts four octets in memory in the order given. The casts keep the bit pattern of values above
// 127, such as 192.
QByteArray raw(quint8 a, quint8 b, quint8 c, quint8 d)
{
    QByteArray bytes;
    bytes.append(char(a)).append(char(b)).append(char(c)).append(char(d));
    return bytes;
}

// Makes an address whose bytes in memory read a, b, c, d on a host of either byte order, as
// network order demands. Copying the bytes avoids shifts, whose result in memory would depend on
// the host.
quint32 inet(quint8 a, quint8 b, quint8 c, quint8 d)
{
    quint32 value;
    memcpy(&value, raw(a, b, c, d).constData(), sizeof value);
    return value;
}

// Device ids made here differ in their last byte alone, so tests can tell two devices apart by
// that and by the process id.
dante_instance_id_t instance(quint8 last, quint16 process)
{
    dante_instance_id_t id = {{{0x00, 0x1d, 0xc1, 0xff, 0xfe, 0x00, 0x00, last}}, process};
    return id;
}

conmon_networks_t twoNetworks()
{
    conmon_networks_t networks = {};
    networks.num_networks = 2;
    for (int i = 0; i < 2; ++i) {
        conmon_network_t &n = networks.networks[i];
        n.interface_index = quint32(3 + i);
        n.flags = quint32(0x10 + i);
        n.is_up = quint32(1 - i);
        // The length is given as 6 because the literals contain zero bytes, at which a string copy
        // would stop.
        memcpy(n.mac_address, i ? "\x00\x1d\xc1\x00\x00\x02" : "\x00\x1d\xc1\x00\x00\x01", 6);
        n.link_speed = i ? 100 : 1000;
        n.ip_address = inet(192, 168, quint8(1 + i), 10);
        n.netmask = inet(255, 255, 255, 0);
        n.gateway = inet(192, 168, quint8(1 + i), 1);
        n.dns_server = inet(192, 168, quint8(1 + i), 2);
    }
    return networks;
}

// The record used from version 0x1200 on, 36 bytes long: 4 + 4 + 2 + 6 bytes up to the MAC
// address, then five 4-byte fields. The up state is a 16-bit field here, though the struct holds
// 32 bits.
QByteArray networkRecord(const conmon_network_t &n)
{
    return Bytes()
        .u32(n.interface_index).u32(n.flags).u16(n.is_up ? 1 : 0)
        .raw(QByteArray(reinterpret_cast<const char *>(n.mac_address), 6))
        .u32(n.link_speed).u32(n.ip_address).u32(n.netmask).u32(n.gateway).u32(n.dns_server);
}

// The record used below version 0x1200, 88 bytes long: 64 zero bytes, then 24 bytes of fields. The
// MAC address comes before the up state, the reverse of the newer record, and flags, gateway and
// DNS server have no place in it.
QByteArray oldNetworkRecord(const conmon_network_t &n)
{
    return Bytes()
        .zeros(64).u32(n.interface_index)
        .raw(QByteArray(reinterpret_cast<const char *>(n.mac_address), 6))
        .u16(n.is_up ? 1 : 0).u32(n.link_speed).u32(n.ip_address).u32(n.netmask);
}

// Ten bytes: the 8-byte device id followed by the process id in host order. Fields that come after
// it in the records therefore start ten bytes later.
QByteArray instanceBytes(const dante_instance_id_t &id)
{
    return Bytes().raw(QByteArray(reinterpret_cast<const char *>(id.device_id.data), 8)).u16(id.process_id);
}

// A subscription with all the parts a record can carry: key, instance id, two addresses and both
// connection counts. Its values match those hard-coded in subscriptionRecord, so the two must be
// changed together.
conmon_client_subscription fullSubscription()
{
    conmon_client_subscription s = {};
    const conmon_client_subscription_rx_key key = {CONMON_CHANNEL_TYPE_STATUS, "dev1", 0};
    // Initialise first: the setters below then add to a subscription that already has its key and
    // receive status.
    conmon_client_subscription_initialise_rx(&s, &key, CONMON_RXSTATUS_UNICAST);
    const dante_instance_id_t id = instance(1, 0x1234);
    conmon_client_subscription_set_instance_id(&s, &id);
    conmon_endpoint_addresses_t addresses = {};
    addresses.num_addrs = 2;
    // One bit for each address, so 3 marks both entries as valid.
    addresses.valid_flags = 3;
    addresses.addrs[0].addr = inet(192, 168, 1, 10);
    addresses.addrs[0].port = 4000;
    addresses.addrs[1].addr = inet(192, 168, 2, 10);
    addresses.addrs[1].port = 4001;
    conmon_client_subscription_set_addresses(&s, &addresses);
    conmon_client_subscription_set_connections_available(&s, 3);
    conmon_client_subscription_set_connections_active(&s, 1);
    return s;
}

// The bytes expected for fullSubscription at a given version. Below 0x1100 the record ends after
// the status, at 2 + 2 + 32 + 10 + 2 = 48 bytes. From 0x1100 on, another 24 bytes hold the
// connection counts and two addresses, which makes 72.
QByteArray subscriptionRecord(quint16 version, quint16 flags, const char *name, quint16 status)
{
    const dante_instance_id_t id = instance(1, 0x1234);
    Bytes record;
    record.u16(flags).u16(CONMON_CHANNEL_TYPE_STATUS).text(name, 32).raw(instanceBytes(id)).u16(status);
    if (version < 0x1100)
        return record;
    record.u16(0);
    // The two bytes exist from 0x1100 on but carry the available and active counts only from
    // 0x1300. Before that they are zero, so the record length stays the same.
    if (version >= 0x1300)
        record.u8(3).u8(1);
    else
        record.zeros(2);
    return record.u16(2).u16(3).hex("c0a8010a").u16(4000).u16(0).hex("c0a8020a").u16(4001).u16(0);
}

// The message a writer left in a buffer, held in exactly its bytes.
std::unique_ptr<conmon_ipc_message_t> newMessage()
{
    std::unique_ptr<conmon_ipc_message_t> message(new conmon_ipc_message_t);
    // The 0xEE fill makes bytes a writer leaves unset visible: a reserved field it should have
    // zeroed then differs from the expected zeros.
    memset(message->data, 0xEE, sizeof message->data);
    return message;
}

} // namespace

// Qt Test runs the private slots in turn. A slot whose name ends in _data is not a test itself: it
// fills the table for the slot without the suffix, which then runs once for each row. A new row
// needs no change here, but a new test needs its slot declared.
class TestDanteConmonIpc : public QObject
{
    Q_OBJECT

private slots:
    void validate_data();
    void validate();
    void clientWriters_data();
    void clientWriters();
    void sendMessageRefusesLongBody();
    void serverWriters_data();
    void serverWriters();
    void connectResponseReader_data();
    void connectResponseReader();
    void networkCountsAndSizes_data();
    void networkCountsAndSizes();
    void subscriptionChanges_data();
    void subscriptionChanges();
    void legacyMeteringAddresses();
    void serverReaders();
    void statusTexts_data();
    void statusTexts();
    void opcodeTexts_data();
    void opcodeTexts();
    void errorMappings_data();
    void errorMappings();
    void cutMessagesAreReadSafely();
};

// Rows give a message and the status the validator must return. The numbers are IPC status codes:
// 0 accepts, 3 is an invalid version, 4 an invalid size, 6 an invalid status, 7 invalid data and 9
// not supported. Rows often sit in pairs just inside and just outside a limit, and the difference
// between 4 and 7 is deliberate in them.
void TestDanteConmonIpc::validate_data()
{
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("status");

    const auto row = [](const char *name, const QByteArray &message, int status, int length = -1) {
        QTest::newRow(name) << message << (length < 0 ? message.size() : length) << status;
    };
    // Fills the whole 32-byte name field and leaves no room for a terminator. Rows that use it
    // expect 7, since a name may have at most 31 characters.
    const QByteArray name32 = QByteArray(32, 'n');
    // An 8-byte message body. Together with the 24-byte conmon head it makes the 32 that the good
    // rows announce.
    const QByteArray query = Bytes().be16(0x071F).be16(0x61).be32(1000000);

    // One byte less than the head, so the fields cannot all be read and the length must be checked
    // before them.
    row("9-byte datagram", ipc(0x1500, 0x000, 0, {}).left(9), 4);
    // The major version is the top four bits of the version field and must be 1. Both neighbours,
    // 0 and 2, are refused.
    row("major version 2", ipc(0x2500, 0x000, 0, {}), 3);
    row("major version 0", ipc(0x0500, 0x000, 0, {}), 3);
    // The message really has 14 bytes. A size field that disagrees with the received length is
    // refused, even when the smaller size would hold a whole request of this opcode.
    row("size field 12 on 14 bytes", ipc(0x1500, 0x210, 0, Bytes().u16(1).u16(0), 12), 4);
    // An error response is accepted on its head alone, so opcode 0x999 passes here but gives 9
    // with status 0 a few rows down.
    row("error response of any size and opcode", ipc(0x1500, 0x999, 0x0009, {}), 0);
    // The top four bits do not take part in deciding the kind of status: 0xF007 counts as error 7.
    // Were it taken for a request, the 2-byte payload would be too short for a subscribe.
    row("error status with high bits", ipc(0x1500, 0x310, 0xF007, Bytes().u16(0)), 0);
    row("keepalive", ipc(0x1500, 0x000, 0, {}), 0);
    row("disconnect", ipc(0x1500, 0x101, 0, {}), 0);
    row("enable tx metering", ipc(0x1500, 0x320, 0, {}), 0);
    row("unknown opcode", ipc(0x1500, 0x999, 0, {}), 9);

    row("connect request", ipc(0x1500, 0x100, 0, Bytes().text("client", 32).u16(10)), 0);
    // Up to 0x1300 the connect request is a terminated name of variable length, with no keepalive
    // field behind it.
    row("old connect request", ipc(0x1300, 0x100, 0, "client" + QByteArray(1, '\0')), 0);
    // An overlong name is bad data and gives 7, whereas in the next row the message ends before a
    // terminator is found, which is a size error and gives 4.
    row("connect request name over 32 bytes", ipc(0x1500, 0x100, 0, Bytes().raw(name32).u16(10)), 7);
    row("connect request ending inside the name", ipc(0x1300, 0x100, 0, "client"), 4);
    row("connect request without a name", ipc(0x1300, 0x100, 0, {}), 4);
    // The payload has the length a response needs, so the refusal comes from the status alone:
    // connect exists as request and response but not as event.
    row("connect event", ipc(0x1500, 0x100, 2, Bytes().zeros(314)), 6);
    // The fixed part is 10 + 300 + 6 + 8 = 324 bytes. The three 16-bit fields are the record
    // count, the size of a record and the offset of the first one, here 324, right at the end
    // because there are no records.
    row("connect response", ipc(0x1500, 0x100, 1, Bytes().zeros(300).u16(0).u16(36).u16(324).zeros(8)), 0);
    row("connect response short", ipc(0x1500, 0x100, 1, Bytes().zeros(313)), 4);
    // One record of 36 bytes is announced but none follows. The fixed part is complete, so this is
    // 7 and not the 4 of the row before.
    row("connect response size not its records", ipc(0x1500, 0x100, 1, Bytes().zeros(300).u16(1).u16(36).u16(324).zeros(8)), 7);
    // Records may be longer than the 36 bytes known here. Two steps of 40 need 80 bytes, and
    // together with the 8 bytes of version and build that gives the 88 zeros.
    row("connect response records in announced steps",
        ipc(0x1500, 0x100, 1, Bytes().zeros(300).u16(2).u16(40).u16(324).zeros(88)), 0);
    // The records' own layout from 0x1200 on, the fixed one below it.
    row("connect response at 0x1200", ipc(0x1200, 0x100, 1, Bytes().zeros(300).u16(0).u16(36).u16(324).zeros(8)), 0);
    // The old layout has a 134-byte payload, less than the 314 that the fixed part of the new one
    // needs, so it fails on size.
    row("old-layout connect response at 0x1200", ipc(0x1200, 0x100, 1, Bytes().zeros(44).u16(1).raw(QByteArray(88, '\0'))), 4);
    row("old connect response at 0x11FF", ipc(0x11FF, 0x100, 1, Bytes().zeros(44).u16(1).raw(QByteArray(88, '\0'))), 0);
    // Read in the old layout, the record count comes out as zero, for which 56 bytes would be
    // right. The message has 324, hence 7.
    row("new-layout connect response at 0x11FF", ipc(0x11FF, 0x100, 1, Bytes().zeros(300).u16(0).u16(36).u16(324).zeros(8)), 7);
    row("old connect response", ipc(0x1100, 0x100, 1, Bytes().zeros(44).u16(1).raw(QByteArray(88, '\0'))), 0);
    row("old connect response short", ipc(0x1100, 0x100, 1, Bytes().zeros(45)), 4);
    // The count says two records of 88 bytes but only one is there.
    row("old connect response size not its records", ipc(0x1100, 0x100, 1, Bytes().zeros(44).u16(2).zeros(88)), 7);

    row("set device name short", ipc(0x1500, 0x200, 0, Bytes().zeros(31)), 4);
    row("set device name", ipc(0x1500, 0x200, 0, Bytes().zeros(32)), 0);
    row("device name changed short", ipc(0x1500, 0x501, 2, Bytes().zeros(31)), 4);
    // The domain name field has a fixed 256 bytes, unlike the 32 of a device name; each is tried
    // one byte short.
    row("domain name changed short", ipc(0x1500, 0x502, 2, Bytes().zeros(255)), 4);
    row("domain name changed", ipc(0x1500, 0x502, 2, Bytes().zeros(256)), 0);
    row("remote control short", ipc(0x1500, 0x210, 0, Bytes().u8(1)), 4);
    row("remote control", ipc(0x1500, 0x210, 1, Bytes().u16(1)), 0);

    row("register", ipc(0x1500, 0x300, 0, Bytes().u16(2).u16(1).u16(0)), 0);
    // Channel type and direction are range-checked: type 9 is unknown, and a direction of 2 is
    // refused in the next row.
    row("register channel type 9", ipc(0x1500, 0x300, 0, Bytes().u16(9).u16(1).u16(0)), 7);
    row("register direction 2", ipc(0x1500, 0x301, 0, Bytes().u16(2).u16(2).u16(0)), 7);
    // The port field came with 0x1100. The same four payload bytes are too short at that version
    // and complete at 0x1000.
    row("register without port from 0x1100", ipc(0x1100, 0x300, 0, Bytes().u16(2).u16(1)), 4);
    row("register without port before 0x1100", ipc(0x1000, 0x300, 0, Bytes().u16(2).u16(1)), 0);
    row("register response", ipc(0x1500, 0x300, 1, {}), 0);
    row("register event", ipc(0x1500, 0x300, 2, Bytes().u16(2).u16(1).u16(0)), 6);

    // Channel type, port, a terminated name of variable length and ten zero bytes. The smallest
    // such request, with an empty name, has 25 bytes.
    row("subscribe", ipc(0x1500, 0x310, 0, Bytes().u16(2).u16(0).text("AB", 3).zeros(10)), 0);
    row("subscribe before 0x1100", ipc(0x1000, 0x310, 0, Bytes().u16(2).text("", 1).zeros(10)), 0);
    // Channel type 0 is the control channel. It can be sent on, as the rows further down show, but
    // not subscribed to.
    row("subscribe to control", ipc(0x1500, 0x310, 0, Bytes().u16(0).u16(0).text("AB", 3).zeros(10)), 7);
    row("subscribe channel type 9", ipc(0x1500, 0x311, 0, Bytes().u16(9).u16(0).text("AB", 3).zeros(10)), 7);
    row("subscribe short", ipc(0x1500, 0x310, 0, Bytes().u16(2).u16(0).u8(0)), 4);
    row("subscribe name over 32 bytes", ipc(0x1500, 0x310, 0, Bytes().u16(2).u16(0).raw(name32).zeros(10)), 7);
    // At 34 bytes this is longer than the smallest subscribe request, so a check of the total
    // length alone would let it through. The name has no terminator before the message ends, and a
    // search for one has to stop there.
    row("subscribe name running past the message", ipc(0x1500, 0x310, 0, Bytes().u16(2).u16(0).raw(QByteArray(20, 'n'))), 4);
    // A response may stop after the head. Once it has a payload, the payload must hold the count
    // and all the records it announces, as the next rows show.
    row("subscribe response head only", ipc(0x1500, 0x310, 1, {}), 0);
    // Count, direction and two zero bytes, then one 72-byte record. At 0x1000 the records follow
    // the count directly and have 48 bytes.
    row("subscribe response", ipc(0x1500, 0x310, 1, Bytes().u16(1).u16(1).zeros(2).zeros(72)), 0);
    row("subscribe response short of its records", ipc(0x1500, 0x310, 1, Bytes().u16(2).u16(1).zeros(2).zeros(72)), 4);
    row("subscribe response without its count", ipc(0x1500, 0x310, 1, Bytes().u8(1)), 4);
    row("old subscribe response", ipc(0x1000, 0x310, 1, Bytes().u16(1).zeros(48)), 0);
    row("unsubscribe response of any size", ipc(0x1500, 0x311, 1, Bytes().u16(5)), 0);
    row("subscribe event", ipc(0x1500, 0x310, 2, Bytes().u16(2).u16(0).text("AB", 3).zeros(10)), 6);

    // The 42 bytes that precede the conmon head on the control channel: channel type, time-out in
    // seconds and microseconds, and the device name. On the other channels the conmon head follows
    // the channel type directly.
    const QByteArray control = Bytes().u16(0).u32(1).u32(0).text("dev1", 32);
    row("send control message", ipc(0x1500, 0x400, 0, control + conmonHead(1, 32) + query), 0);
    // The least a send request can have is 2 bytes of channel type and the 24-byte conmon head, 26
    // in all.
    row("send message short", ipc(0x1500, 0x400, 0, Bytes().zeros(25)), 4);
    row("send control name over 32 bytes", ipc(0x1500, 0x400, 0, Bytes().u16(0).u32(1).u32(0).raw(name32).raw(conmonHead(1, 24))), 7);
    // Long enough for the 26-byte minimum but not for the control layout, which needs 42 + 24.
    // This later check reports 7 rather than 4.
    row("send control short of its head", ipc(0x1500, 0x400, 0, control + conmonHead(1, 24).left(23)), 7);
    // The conmon head claims 33 bytes while 32 are there. The size inside the payload must be
    // checked as well as the IPC one, which is correct here.
    row("send control body past the message", ipc(0x1500, 0x400, 0, control + conmonHead(1, 33) + query), 7);
    // A size below 24 would make the body length negative, or huge in unsigned arithmetic, when
    // the head is subtracted.
    row("send control head size below its own head", ipc(0x1500, 0x400, 0, control + conmonHead(1, 0) + query), 7);
    // All 1449 body bytes are present, so only the limit of 1448 bytes on a body can refuse this
    // message.
    row("send control head size past any body", ipc(0x1500, 0x400, 0, control + conmonHead(1, 24 + 1449) + QByteArray(1449, 'b')), 7);
    row("send status message", ipc(0x1500, 0x400, 0, Bytes().u16(2).raw(conmonHead(1, 32)).raw(query)), 0);
    row("send on channel type 9", ipc(0x1500, 0x400, 0, Bytes().u16(9).raw(conmonHead(1, 32)).raw(query)), 7);
    row("send status body past the message", ipc(0x1500, 0x400, 0, Bytes().u16(2).raw(conmonHead(1, 40)).raw(query)), 7);
    row("send response", ipc(0x1500, 0x400, 1, {}), 0);
    row("send event", ipc(0x1500, 0x400, 2, Bytes().u16(2).raw(conmonHead(1, 24))), 6);

    row("networks changed as response", ipc(0x1500, 0x500, 1, Bytes().u16(0).u16(36).u16(16)), 6);
    // Count, record size and offset of the first record, which is 16: the 10-byte head and these
    // three fields. Two records take the 72 zeros.
    row("networks changed, two records", ipc(0x1200, 0x500, 2, Bytes().u16(2).u16(36).u16(16).zeros(72)), 0);
    // Missing record bytes give 7, while in the next row one of the three fixed fields is missing,
    // which gives 4.
    row("networks changed, one byte short", ipc(0x1200, 0x500, 2, Bytes().u16(2).u16(36).u16(16).zeros(71)), 7);
    row("networks changed without its fields", ipc(0x1200, 0x500, 2, Bytes().u16(0).u16(36)), 4);
    row("old networks changed", ipc(0x1100, 0x500, 2, Bytes().u16(1).zeros(88)), 0);
    row("old networks changed mismatch", ipc(0x1100, 0x500, 2, Bytes().u16(1).zeros(36)), 7);

    row("channel message", ipc(0x1500, 0x510, 2, Bytes().u16(2).u16(1).zeros(2).raw(conmonHead(1, 32)).raw(query)), 0);
    row("channel message as request", ipc(0x1500, 0x510, 0, Bytes().u16(2).u16(1).zeros(2).raw(conmonHead(1, 24))), 6);
    // The fixed part is 6 + 24 = 30 bytes, cut here to 29. With a source name in front of the
    // conmon head it is 6 + 32 + 24 = 62, and the named row below is again one byte short.
    row("channel message short", ipc(0x1500, 0x510, 2, Bytes().u16(2).u16(1).zeros(2).raw(conmonHead(1, 24)).bytes().left(29)), 4);
    row("channel message body past the message", ipc(0x1500, 0x510, 2, Bytes().u16(2).u16(1).zeros(2).raw(conmonHead(1, 33)).raw(query)), 7);
    row("channel message head size below its own head", ipc(0x1500, 0x510, 2, Bytes().u16(2).u16(1).zeros(2).raw(conmonHead(1, 8)).raw(query)), 7);
    row("named channel message", ipc(0x1500, 0x511, 2, Bytes().u16(2).u16(1).zeros(2).text("dev1", 32).raw(conmonHead(1, 24))), 0);
    row("named channel message short", ipc(0x1500, 0x511, 2, Bytes().u16(2).u16(1).zeros(2).text("dev1", 32).raw(conmonHead(1, 24).left(23))), 4);
    row("named channel source name over 32 bytes", ipc(0x1500, 0x511, 2, Bytes().u16(2).u16(1).zeros(2).raw(name32).raw(conmonHead(1, 24))), 7);

    // A 16-byte entry: instance id, number of addresses, offset of the first address and two zero
    // bytes. Offsets count from the start of the message. With a 20-byte fixed part and a single
    // entry, the address area begins at 36.
    const QByteArray entry = Bytes().raw(instanceBytes(instance(1, 1))).u16(1).u16(36).u16(0);
    row("legacy metering addresses", ipc(0x1500, 0x520, 2, Bytes().u16(1).u16(1).u16(1).u16(1).u16(0).raw(entry).hex("0a000001").u16(4000).u16(0)), 0);
    row("legacy metering short", ipc(0x1500, 0x520, 2, Bytes().zeros(9)), 4);
    // The fourth field is the total number of addresses. It says two, but only one 8-byte address
    // follows the entry.
    row("legacy metering size not its entries", ipc(0x1500, 0x520, 2, Bytes().u16(1).u16(1).u16(1).u16(2).u16(0).raw(entry).zeros(8)), 7);
    // Offset 20 lies within the message but points at the entry itself, so a check against the end
    // of the message alone would not catch it.
    const QByteArray stray = Bytes().raw(instanceBytes(instance(1, 1))).u16(1).u16(20).u16(0);
    row("legacy entry addresses outside the address area", ipc(0x1500, 0x520, 2, Bytes().u16(1).u16(1).u16(1).u16(1).u16(0).raw(stray).zeros(8)), 7);
    // Two addresses from offset 36 need 52 bytes and the message has 44. The start is right, so
    // the end has to be checked too.
    const QByteArray greedy = Bytes().raw(instanceBytes(instance(1, 1))).u16(2).u16(36).u16(0);
    row("legacy entry addresses past the message", ipc(0x1500, 0x520, 2, Bytes().u16(1).u16(1).u16(1).u16(1).u16(0).raw(greedy).zeros(8)), 7);
    row("legacy metering as response", ipc(0x1500, 0x520, 1, Bytes().zeros(10)), 6);

    row("subscriptions changed", ipc(0x1500, 0x521, 2, Bytes().u16(1).u16(1).zeros(2).zeros(72)), 0);
    // A 71-byte remainder cannot hold the 72-byte record, and here that is a size error, unlike
    // for networks changed.
    row("subscriptions changed short of its records", ipc(0x1500, 0x521, 2, Bytes().u16(1).u16(1).zeros(2).zeros(71)), 4);
    row("old subscriptions changed", ipc(0x1000, 0x521, 2, Bytes().u16(1).zeros(48)), 0);
    row("subscriptions changed without its count", ipc(0x1500, 0x521, 2, Bytes().u8(0)), 4);
    row("subscriptions changed as request", ipc(0x1500, 0x521, 0, Bytes().u16(0).u16(1).zeros(2)), 6);
}

void TestDanteConmonIpc::validate()
{
    QFETCH(QByteArray, message);
    QFETCH(int, length);
    QFETCH(int, status);
    // The length handed to the validator is that of the bytes received, separate from the size
    // field inside them, so that the two can be compared.
    ExactBytes bytes(message, length);
    QCOMPARE(int(conmon_ipc_validate(bytes.ipc(), bytes.size())), status);
}

// Each row gives the number of a call in clientWriters and the message it must produce. The number
// ties row and switch case together, so the two have to be kept in step. All calls use sequence
// number 7.
void TestDanteConmonIpc::clientWriters_data()
{
    QTest::addColumn<int>("writer");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("connect 0x1500") << 0 << ipc(0x1500, 0x100, 0, Bytes().text("QVZ_DanteListener", 32).u16(10), -1, 7);
    // The name takes only its 11 characters and a terminator, and the keepalive of 10 that the
    // call passes is dropped, since this version has no field for it.
    QTest::newRow("connect 0x1300") << 1 << ipc(0x1300, 0x100, 0, Bytes().text("DanteClient", 12), -1, 7);
    // The call passes 40 characters; 31 arrive, which leaves the 32nd byte for the terminator.
    QTest::newRow("connect 0x1500 with a long name")
        << 2 << ipc(0x1500, 0x100, 0, Bytes().text(QByteArray(31, 'x'), 32).u16(0), -1, 7);
    QTest::newRow("connect 0x1300 with a long name") << 3 << ipc(0x1300, 0x100, 0, Bytes().text(QByteArray(31, 'x'), 32), -1, 7);
    QTest::newRow("register") << 4 << ipc(0x1500, 0x300, 0, Bytes().u16(2).u16(1).u16(0), -1, 7);
    // Below 0x1100 there is no port field, so the port 99 given in the call must not appear.
    QTest::newRow("deregister before 0x1100") << 5 << ipc(0x1000, 0x301, 0, Bytes().u16(2).u16(1), -1, 7);
    // 10 bytes of head, 2 + 2 for channel type and port, 3 for the terminated name and 10 zeros.
    QTest::newRow("subscribe AB is 27 bytes") << 6 << ipc(0x1100, 0x310, 0, Bytes().u16(2).u16(0).text("AB", 3).zeros(10), -1, 7);
    // A null name is written as an empty one, a single terminator, which subscribes without naming
    // a device. The row below does the same with an empty string and saves the two port bytes.
    QTest::newRow("global subscribe is 25 bytes") << 7 << ipc(0x1500, 0x310, 0, Bytes().u16(2).u16(0).zeros(1).zeros(10), -1, 7);
    QTest::newRow("global subscribe before 0x1100 is 23 bytes") << 8 << ipc(0x1000, 0x310, 0, Bytes().u16(2).zeros(1).zeros(10), -1, 7);
    QTest::newRow("unsubscribe with metering port") << 9 << ipc(0x1500, 0x311, 0, Bytes().u16(1).u16(4321).text("dev1", 5).zeros(10), -1, 7);
    // The time-out {2, 500000} becomes two 32-bit fields in host order, while the conmon head and
    // body that follow are big-endian.
    QTest::newRow("send control message")
        << 10
        << ipc(0x1500, 0x400, 0,
               Bytes().u16(0).u32(2).u32(500000).text("dev1", 32).raw(conmonHead(1, 32)).be16(0x071F).be16(0x61).be32(1000000),
               -1, 7);
    // Outside the control channel the time-out and device name given in the call are left out of
    // the message.
    QTest::newRow("send status message")
        << 11 << ipc(0x1500, 0x400, 0, Bytes().u16(2).raw(conmonHead(0x20, 32)).be16(0x071F).be16(0x61).be32(1000000), -1, 7);
    // Null for time-out, name and body is accepted and gives zeros, zeros and a bare 24-byte
    // conmon head.
    QTest::newRow("send control message without time-out or name")
        << 12 << ipc(0x1500, 0x400, 0, Bytes().u16(0).u32(0).u32(0).zeros(32).raw(conmonHead(1, 24)), -1, 7);
    QTest::newRow("enable tx metering") << 13 << ipc(0x1500, 0x320, 0, {}, -1, 7);
    QTest::newRow("disable tx metering") << 14 << ipc(0x1500, 0x321, 0, {}, -1, 7);
}

void TestDanteConmonIpc::clientWriters()
{
    QFETCH(int, writer);
    QFETCH(QByteArray, expected);
    std::unique_ptr<conmon_ipc_message_t> m = newMessage();
    conmon_message_body_t body = patterned_body();
    conmon_audinate_init_query_message(&body, 0x61, 1000000);
    const aud_utime_t timeout = {2, 500000};
    const QByteArray longName(40, 'x');
    // Starts as an error, so a row whose number has no case fails at the first comparison instead
    // of passing on an untouched buffer.
    aud_error_t result = AUD_ERR_SYSTEM;
    switch (writer) {
    case 0: result = conmon_ipc_write_connect_request(m.get(), 0x1500, 7, "QVZ_DanteListener", 10); break;
    case 1: result = conmon_ipc_write_connect_request(m.get(), 0x1300, 7, "DanteClient", 10); break;
    case 2: result = conmon_ipc_write_connect_request(m.get(), 0x1500, 7, longName.constData(), 0); break;
    case 3: result = conmon_ipc_write_connect_request(m.get(), 0x1300, 7, longName.constData(), 0); break;
    case 4: result = conmon_ipc_write_register_messages_request(m.get(), 0x1500, 7, AUD_TRUE, 2, 1, 0); break;
    case 5: result = conmon_ipc_write_register_messages_request(m.get(), 0x1000, 7, AUD_FALSE, 2, 1, 99); break;
    case 6: result = conmon_ipc_write_subscribe_request(m.get(), 0x1100, 7, 2, "AB", 0); break;
    case 7: result = conmon_ipc_write_subscribe_request(m.get(), 0x1500, 7, 2, nullptr, 0); break;
    case 8: result = conmon_ipc_write_subscribe_request(m.get(), 0x1000, 7, 2, "", 5); break;
    case 9: result = conmon_ipc_write_unsubscribe_request(m.get(), 0x1500, 7, 1, "dev1", 4321); break;
    case 10:
        result = conmon_ipc_write_send_message(m.get(), 0x1500, 7, 0, &timeout, "dev1", 1, CONMON_VENDOR_ID_AUDINATE,
                                               &body, 8);
        break;
    case 11:
        result = conmon_ipc_write_send_message(m.get(), 0x1500, 7, 2, &timeout, "dev1", 0x20,
                                               CONMON_VENDOR_ID_AUDINATE, &body, 8);
        break;
    case 12:
        result = conmon_ipc_write_send_message(m.get(), 0x1500, 7, 0, nullptr, nullptr, 1, CONMON_VENDOR_ID_AUDINATE,
                                               nullptr, 0);
        break;
    case 13: result = conmon_ipc_write_set_tx_metering_enabled_request(m.get(), 0x1500, 7, AUD_TRUE); break;
    case 14: result = conmon_ipc_write_set_tx_metering_enabled_request(m.get(), 0x1500, 7, AUD_FALSE); break;
    }
    QCOMPARE(result, AUD_SUCCESS);
    QCOMPARE(ipc_bytes(*m), expected);
    // What the writers produce must also pass the validator, which keeps the two in agreement
    // about each layout.
    QCOMPARE(int(conmon_ipc_validate(m.get(), m->head.size)), 0);
}

// The limit on the body is tried on both sides. At 1448 bytes the message has 76 + 1448 = 1524
// bytes, the 76 being the IPC head, the 42 control bytes and the conmon head.
void TestDanteConmonIpc::sendMessageRefusesLongBody()
{
    std::unique_ptr<conmon_ipc_message_t> m = newMessage();
    conmon_message_body_t body = patterned_body();
    QCOMPARE(conmon_ipc_write_send_message(m.get(), 0x1500, 1, 0, nullptr, "dev", 1, nullptr, &body, 1449),
             AUD_ERR_INVALIDPARAMETER);
    // The fill byte is still there, so the refusal came before the writer started on the head.
    QCOMPARE(m->data[0], quint8(0xEE));
    QCOMPARE(conmon_ipc_write_send_message(m.get(), 0x1500, 1, 0, nullptr, "dev", 1, nullptr, &body, 1448), AUD_SUCCESS);
    QCOMPARE(int(m->head.size), 76 + 1448);
    QCOMPARE(int(conmon_ipc_validate(m.get(), m->head.size)), 0);
    // A null message buffer is refused with the same error and is not written to.
    QCOMPARE(conmon_ipc_write_connect_request(nullptr, 0x1500, 1, "x", 0), AUD_ERR_INVALIDPARAMETER);
}

// The server side, set up like the client one: the number selects a case in serverWriters. All
// messages carry sequence number 5, which the responses take over from the request and the events
// get as an argument.
void TestDanteConmonIpc::serverWriters_data()
{
    QTest::addColumn<int>("writer");
    QTest::addColumn<QByteArray>("expected");

    const conmon_networks_t networks = twoNetworks();
    const dante_instance_id_t server = instance(9, 0x4321);
    // The first 300 payload bytes of a connect response from 0x1200 on: flags, host name, domain
    // name and server instance. Count, record size, offset, version and build bring the fixed part
    // to 324 bytes.
    const QByteArray head = Bytes().u16(1).text("studio-pc", 32).text("local.", 256).raw(instanceBytes(server));
    QTest::newRow("connect response 0x1500")
        << 0
        << ipc(0x1500, 0x100, 1,
               Bytes().raw(head).u16(2).u16(36).u16(324).u8(4).u8(1).u16(2).u32(99)
                   .raw(networkRecord(networks.networks[0])).raw(networkRecord(networks.networks[1])),
               -1, 5);
    // The 8 bytes for version and build are already in the layout but stay zero, so the records
    // start at 324 here as well.
    QTest::newRow("connect response 0x1300 has no version")
        << 1
        << ipc(0x1300, 0x100, 1,
               Bytes().raw(head).u16(2).u16(36).u16(324).zeros(8)
                   .raw(networkRecord(networks.networks[0])).raw(networkRecord(networks.networks[1])),
               -1, 5);
    // The old layout has neither flags nor a domain name, and the 88-byte records follow the count
    // directly, with no size or offset field.
    QTest::newRow("connect response 0x1100")
        << 2
        << ipc(0x1100, 0x100, 1,
               Bytes().zeros(2).text("studio-pc", 32).raw(instanceBytes(server)).u16(2)
                   .raw(oldNetworkRecord(networks.networks[0])).raw(oldNetworkRecord(networks.networks[1])),
               -1, 5);
    // The request says 0x1700 and the answer says 0x1500: the server does not claim a version
    // above its own. A null network list gives a count of zero, but record size and offset are
    // still written.
    QTest::newRow("connect response to a newer client answers 0x1500")
        << 3 << ipc(0x1500, 0x100, 1, Bytes().raw(head).u16(0).u16(36).u16(324).u8(4).u8(1).u16(2).u32(99), -1, 5);
    QTest::newRow("register response") << 4 << ipc(0x1500, 0x300, 1, Bytes().u16(2).u16(1).u16(4321), -1, 5);
    QTest::newRow("old deregister response") << 5 << ipc(0x1000, 0x301, 1, Bytes().u16(2).u16(1), -1, 5);
    QTest::newRow("subscribe response")
        << 6 << ipc(0x1500, 0x310, 1, Bytes().u16(1).u16(1).u16(0).raw(subscriptionRecord(0x1500, 3, "dev1", 0x11)), -1, 5);
    // The flags are 1 instead of 3 because the 48-byte record has no room for addresses.
    QTest::newRow("old subscribe response")
        << 7 << ipc(0x1000, 0x310, 1, Bytes().u16(1).raw(subscriptionRecord(0x1000, 1, "dev1", 0x11)), -1, 5);
    QTest::newRow("networks changed")
        << 8 << ipc(0x1500, 0x500, 2, Bytes().u16(1).u16(36).u16(16).raw(networkRecord(networks.networks[0])), -1, 5);
    QTest::newRow("old networks changed")
        << 9 << ipc(0x1100, 0x500, 2, Bytes().u16(1).raw(oldNetworkRecord(networks.networks[0])), -1, 5);
    QTest::newRow("subscriptions changed 0x1200 without connections")
        << 10
        << ipc(0x1200, 0x521, 2,
               Bytes().u16(2).u16(1).u16(0).raw(subscriptionRecord(0x1200, 3, "dev1", 0x11))
                   .raw(subscriptionRecord(0x1200, 3, "dev1", 0x11)),
               -1, 5);
    QTest::newRow("subscriptions changed 0x1300")
        << 11 << ipc(0x1300, 0x521, 2, Bytes().u16(1).u16(0).u16(0).raw(subscriptionRecord(0x1300, 3, "dev1", 0x11)), -1, 5);
    // The entries come first and the addresses of all devices follow in one area. Two entries end
    // at 20 + 2 * 16 = 52, where the first device's addresses start; its two take 16 bytes, so the
    // second device's start at 68.
    QTest::newRow("legacy metering addresses")
        << 12
        << ipc(0x1500, 0x520, 2,
               Bytes().u16(1).u16(0).u16(2).u16(3).u16(0)
                   .raw(instanceBytes(instance(1, 1))).u16(2).u16(52).u16(0)
                   .raw(instanceBytes(instance(2, 2))).u16(1).u16(68).u16(0)
                   .hex("0a000001").u16(4000).u16(0).hex("0a000101").u16(4001).u16(0)
                   .hex("0a000002").u16(4002).u16(0),
               -1, 5);
}

void TestDanteConmonIpc::serverWriters()
{
    QFETCH(int, writer);
    QFETCH(QByteArray, expected);
    std::unique_ptr<conmon_ipc_message_t> request = newMessage();
    std::unique_ptr<conmon_ipc_message_t> m = newMessage();
    const conmon_networks_t networks = twoNetworks();
    const conmon_networks_t oneNetwork = {1, {networks.networks[0], {}}};
    const dante_instance_id_t server = instance(9, 0x4321);
    const conmon_server_version_t version = {4, 1, 2};
    const conmon_client_subscription subscription = fullSubscription();
    const conmon_client_subscription pair[2] = {subscription, subscription};
    aud_error_t result = AUD_ERR_SYSTEM;
    // The request must be written first, because the response writer gets no version or sequence
    // number of its own and reads both from it.
    const auto connect = [&](quint16 v, const conmon_networks_t *n) {
        conmon_ipc_write_connect_request(request.get(), v, 5, "client", 10);
        return conmon_ipc_write_connect_response(m.get(), request.get(), 1, &version, 99, "studio-pc", "local.", &server, n);
    };
    switch (writer) {
    case 0: result = connect(0x1500, &networks); break;
    case 1: result = connect(0x1300, &networks); break;
    case 2: result = connect(0x1100, &networks); break;
    case 3: result = connect(0x1700, nullptr); break;
    case 4:
        conmon_ipc_write_register_messages_request(request.get(), 0x1500, 5, AUD_TRUE, 2, 1, 4321);
        result = conmon_ipc_write_register_messages_response(m.get(), request.get());
        break;
    case 5:
        conmon_ipc_write_register_messages_request(request.get(), 0x1000, 5, AUD_FALSE, 2, 1, 4321);
        result = conmon_ipc_write_register_messages_response(m.get(), request.get());
        break;
    case 6:
        conmon_ipc_write_subscribe_request(request.get(), 0x1500, 5, 2, "dev1", 0);
        result = conmon_ipc_write_subscribe_response(m.get(), request.get(), &subscription);
        break;
    case 7:
        conmon_ipc_write_subscribe_request(request.get(), 0x1000, 5, 2, "dev1", 0);
        result = conmon_ipc_write_subscribe_response(m.get(), request.get(), &subscription);
        break;
    case 8: result = conmon_ipc_write_networks_changed(m.get(), 0x1500, 5, &oneNetwork); break;
    case 9: result = conmon_ipc_write_networks_changed(m.get(), 0x1100, 5, &oneNetwork); break;
    case 10: result = conmon_ipc_write_subscriptions_changed(m.get(), 0x1200, 5, 1, 2, pair); break;
    case 11: result = conmon_ipc_write_subscriptions_changed(m.get(), 0x1300, 5, 0, 1, pair); break;
    // The braces are needed for the local array, since later case labels may not jump past its
    // initialisation. In each address list the first number is the count and the second the valid
    // flags.
    case 12: {
        conmon_subscription_info_t infos[2] = {};
        infos[0].instance_id = instance(1, 1);
        infos[0].addresses = {2, 3, {{inet(10, 0, 0, 1), 4000, 0}, {inet(10, 0, 1, 1), 4001, 0}}};
        infos[1].instance_id = instance(2, 2);
        infos[1].addresses = {1, 1, {{inet(10, 0, 0, 2), 4002, 0}, {}}};
        result = conmon_ipc_legacy_write_metering_addresses(m.get(), 0x1500, 5, 0, 2, infos);
        break;
    }
    }
    QCOMPARE(result, AUD_SUCCESS);
    QCOMPARE(ipc_bytes(*m), expected);
    QCOMPARE(int(conmon_ipc_validate(m.get(), m->head.size)), 0);
}

// Shows what the connect response reader does with values the version does not carry. At 0x1300
// the version and build fields are in the message as zeros and are read as such; at 0x1100 they
// have no place at all, so the caller's variables keep their contents.
void TestDanteConmonIpc::connectResponseReader_data()
{
    QTest::addColumn<quint16>("version");
    QTest::addColumn<QByteArray>("domain");
    QTest::addColumn<uint>("flags");
    QTest::addColumn<QString>("serverVersion");
    QTest::addColumn<uint>("build");

    // The caller's version 9.9.9 and build 7 show what the reader leaves alone.
    QTest::newRow("0x1500 carries version and build") << quint16(0x1500) << QByteArray("local.") << 1u << "4.1.2" << 99u;
    QTest::newRow("0x1300 reads version 0.0.0 and build 0") << quint16(0x1300) << QByteArray("local.") << 1u << "0.0.0" << 0u;
    QTest::newRow("0x1100 leaves version and build alone") << quint16(0x1100) << QByteArray() << 0u << "9.9.9" << 7u;
}

void TestDanteConmonIpc::connectResponseReader()
{
    QFETCH(quint16, version);
    QFETCH(QByteArray, domain);
    QFETCH(uint, flags);
    QFETCH(QString, serverVersion);
    QFETCH(uint, build);

    std::unique_ptr<conmon_ipc_message_t> request = newMessage();
    std::unique_ptr<conmon_ipc_message_t> m = newMessage();
    const conmon_networks_t networks = twoNetworks();
    const dante_instance_id_t server = instance(9, 0x4321);
    const conmon_server_version_t written = {4, 1, 2};
    conmon_ipc_write_connect_request(request.get(), version, 5, "client", 10);
    QCOMPARE(conmon_ipc_write_connect_response(m.get(), request.get(), 1, &written, 99, "studio-pc", "local.", &server,
                                               &networks),
             AUD_SUCCESS);
    ExactBytes bytes(ipc_bytes(*m));
    QCOMPARE(int(conmon_ipc_validate(bytes.ipc(), bytes.size())), 0);

    // The outputs start with values the message does not contain, so an output the reader did not
    // touch can be told from one it set to zero.
    uint16_t readFlags = 0xFFFF;
    conmon_server_version_t readVersion = {9, 9, 9};
    uint32_t readBuild = 7;
    char name[32];
    char readDomain[256];
    memset(readDomain, 'z', sizeof readDomain);
    dante_instance_id_t id = {};
    conmon_networks_t read;
    // Since the whole struct is filled first, the zeros expected below for missing fields must
    // come from the reader itself.
    memset(&read, 0xAB, sizeof read);
    QCOMPARE(conmon_ipc_read_connect_response(bytes.ipc(), &readFlags, &readVersion, &readBuild, name, readDomain, &id,
                                              &read),
             AUD_SUCCESS);
    QCOMPARE(uint(readFlags), flags);
    QCOMPARE(QStringLiteral("%1.%2.%3").arg(readVersion.major).arg(readVersion.minor).arg(readVersion.build), serverVersion);
    QCOMPARE(uint(readBuild), build);
    QCOMPARE(QByteArray(name), QByteArray("studio-pc"));
    QCOMPARE(QByteArray(readDomain), domain);
    QVERIFY(memcmp(&id, &server, sizeof id) == 0);
    QCOMPARE(read.num_networks, quint16(2));
    for (int i = 0; i < 2; ++i) {
        const conmon_network_t &got = read.networks[i];
        const conmon_network_t &sent = networks.networks[i];
        // Interface names are not sent in the newer records, and the reader leaves an empty string
        // rather than the fill.
        QCOMPARE(got.name[0], '\0');
        QCOMPARE(got.interface_index, sent.interface_index);
        // Compared as truth values, since the message carries only 0 or 1 for the up state.
        QCOMPARE(got.is_up != 0, sent.is_up != 0);
        QVERIFY(memcmp(got.mac_address, sent.mac_address, 6) == 0);
        QCOMPARE(got.link_speed, sent.link_speed);
        QCOMPARE(got.ip_address, sent.ip_address);
        QCOMPARE(got.netmask, sent.netmask);
        // Records before 0x1200 carry no flags, gateway or DNS server.
        const bool old = version < 0x1200;
        QCOMPARE(got.flags, old ? 0u : sent.flags);
        QCOMPARE(got.gateway, old ? 0u : sent.gateway);
        QCOMPARE(got.dns_server, old ? 0u : sent.dns_server);
    }
}

// Messages whose record count or record size differs from what the struct holds. The index of the
// second network shows how it was read: 4 means from the right place, 0 means it was left zero.
void TestDanteConmonIpc::networkCountsAndSizes_data()
{
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<int>("count");
    QTest::addColumn<uint>("secondIndex");

    const conmon_networks_t networks = twoNetworks();
    const QByteArray records = networkRecord(networks.networks[0]) + networkRecord(networks.networks[1]);
    // The struct has room for two networks, so a third one is dropped and the count is cut to
    // match.
    QTest::newRow("three networks of 36 bytes give two")
        << ipc(0x1500, 0x100, 1, Bytes().zeros(300).u16(3).u16(36).u16(324).zeros(8).raw(records).zeros(36)) << 2 << 4u;
    // A 32-byte record is too short for the 36 bytes of fields. The count still says two, so a
    // caller may see networks whose fields are zero.
    QTest::newRow("records of 32 bytes are left zero")
        << ipc(0x1500, 0x100, 1, Bytes().zeros(300).u16(2).u16(32).u16(324).zeros(8).raw(records.left(64))) << 2 << 0u;
    // The second record starts at 324 + 40 = 364. A reader that assumed 36-byte steps would begin
    // in the four zero bytes before it and get index 0.
    QTest::newRow("records in 40-byte steps")
        << ipc(0x1500, 0x100, 1,
               Bytes().zeros(300).u16(2).u16(40).u16(324).zeros(8).raw(networkRecord(networks.networks[0])).zeros(4)
                   .raw(networkRecord(networks.networks[1])).zeros(4))
        << 2 << 4u;
    QTest::newRow("networks changed with three records gives two")
        << ipc(0x1500, 0x500, 2, Bytes().u16(3).u16(36).u16(16).raw(records).zeros(36)) << 2 << 4u;
    // The second record would start at 16 + 200 = 216, past the end at 88. The validator accepts
    // this message, so the reader has to check the position of each record itself.
    QTest::newRow("networks changed announcing a step past its end")
        << ipc(0x1500, 0x500, 2, Bytes().u16(2).u16(200).u16(16).raw(records)) << 2 << 0u;
}

void TestDanteConmonIpc::networkCountsAndSizes()
{
    QFETCH(QByteArray, message);
    QFETCH(int, count);
    QFETCH(uint, secondIndex);
    ExactBytes bytes(message);
    QCOMPARE(int(conmon_ipc_validate(bytes.ipc(), bytes.size())), 0);
    conmon_networks_t networks;
    // Both kinds of message fill the same struct. The connect response reader takes null for
    // outputs the caller does not want.
    if (bytes.ipc()->head.opcode == CONMON_IPC_OPCODE_CONNECT)
        QCOMPARE(conmon_ipc_read_connect_response(bytes.ipc(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                                  &networks),
                 AUD_SUCCESS);
    else
        QCOMPARE(conmon_ipc_read_networks_changed(bytes.ipc(), &networks), AUD_SUCCESS);
    QCOMPARE(int(networks.num_networks), count);
    QCOMPARE(uint(networks.networks[1].interface_index), secondIndex);
}

// The valid mask tells which parts the reader found. Connections holds the available count in the
// high byte and the active count in the low one, so 3 and 1 give 0x0301.
void TestDanteConmonIpc::subscriptionChanges_data()
{
    QTest::addColumn<quint16>("version");
    QTest::addColumn<uint>("valid");
    QTest::addColumn<uint>("direction");
    QTest::addColumn<uint>("connections");

    QTest::newRow("0x1500: everything known") << quint16(0x1500) << 0x3Fu << 0u << 0x0301u;
    QTest::newRow("0x1200: no connection counts") << quint16(0x1200) << 0x3Fu << 0u << 0u;
    // The test writes direction 0, but this layout has no field for it and the reader reports 1.
    // The mask lacks 0x10, the bit for addresses, because the 48-byte record ends before them.
    QTest::newRow("0x1000: rx, instance id, no addresses") << quint16(0x1000) << 0x2Fu << 1u << 0u;
}

void TestDanteConmonIpc::subscriptionChanges()
{
    QFETCH(quint16, version);
    QFETCH(uint, valid);
    QFETCH(uint, direction);
    QFETCH(uint, connections);
    std::unique_ptr<conmon_ipc_message_t> m = newMessage();
    const conmon_client_subscription written[2] = {fullSubscription(), fullSubscription()};
    QCOMPARE(conmon_ipc_write_subscriptions_changed(m.get(), version, 1, 0, 2, written), AUD_SUCCESS);
    ExactBytes bytes(ipc_bytes(*m));
    QCOMPARE(int(conmon_ipc_validate(bytes.ipc(), bytes.size())), 0);
    uint16_t readDirection = 9;
    uint16_t count = 0;
    QCOMPARE(conmon_ipc_read_subscription_changes(bytes.ipc(), &readDirection, &count), AUD_SUCCESS);
    QCOMPARE(uint(readDirection), direction);
    QCOMPARE(count, quint16(2));
    conmon_client_subscription read;
    // Index 1 is read rather than 0, so the reader has to step over a record of the right size: 48
    // bytes at 0x1000 and 72 above.
    QCOMPARE(conmon_ipc_read_subscription_change(bytes.ipc(), 1, &read), AUD_SUCCESS);
    QCOMPARE(uint(read.valid), valid);
    QCOMPARE(read.channel_type, quint16(CONMON_CHANNEL_TYPE_STATUS));
    QCOMPARE(QByteArray(read.device_name), QByteArray("dev1"));
    QCOMPARE(read.rxstatus, quint16(CONMON_RXSTATUS_UNICAST));
    QCOMPARE(read.port, quint16(0));
    QVERIFY(memcmp(conmon_client_subscription_get_instance_id(&read), &written[0].instance_id, 10) == 0);
    QCOMPARE(uint(read.connections_available) << 8 | read.connections_active, connections);
    // Addresses are compared only where the version carries them; the 0x1000 row skips this.
    if (valid & CONMON_SUBSCRIPTION_VALID_ADDRESSES)
        QCOMPARE(conmon_endpoint_addresses_compare(conmon_client_subscription_get_addresses(&read), &written[0].addresses), 0);

    memset(&read, 0x5A, sizeof read);
    // Two records have the indices 0 and 1, so 2 is the first one refused. The output is cleared
    // even then, and a caller that ignores the error does not see old contents.
    QCOMPARE(conmon_ipc_read_subscription_change(bytes.ipc(), 2, &read), AUD_ERR_INVALIDPARAMETER);
    QCOMPARE(read.valid, 0u);
    QCOMPARE(read.device_name[0], '\0');
}

void TestDanteConmonIpc::legacyMeteringAddresses()
{
    std::unique_ptr<conmon_ipc_message_t> m = newMessage();
    conmon_subscription_info_t infos[2] = {};
    infos[0].instance_id = instance(1, 1);
    // Claims three addresses with flags 7, though the array holds two. The message must come out
    // with two and flags 3, which means both count and mask are cut.
    infos[0].addresses = {3, 7, {{inet(10, 0, 0, 1), 4000, 0}, {inet(10, 0, 1, 1), 4001, 0}}};
    infos[1].instance_id = instance(2, 2);
    QCOMPARE(conmon_ipc_legacy_write_metering_addresses(m.get(), 0x1500, 5, 1, 2, infos), AUD_SUCCESS);
    ExactBytes bytes(ipc_bytes(*m));
    QCOMPARE(int(conmon_ipc_validate(bytes.ipc(), bytes.size())), 0);
    conmon_subscription_info_t read;
    QCOMPARE(conmon_ipc_legacy_read_subscription_address(bytes.ipc(), 0, &read), AUD_SUCCESS);
    QVERIFY(memcmp(&read.instance_id, &infos[0].instance_id, 10) == 0);
    QCOMPARE(read.addresses.num_addrs, quint16(2));
    QCOMPARE(read.addresses.valid_flags, quint16(3));
    QCOMPARE(read.addresses.addrs[1].addr, inet(10, 0, 1, 1));
    QCOMPARE(read.addresses.addrs[1].port, quint16(4001));
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(read.reserved), 32), QByteArray(32, '\0'));
    // A device without addresses still gets an entry, read back with a count of zero.
    QCOMPARE(conmon_ipc_legacy_read_subscription_address(bytes.ipc(), 1, &read), AUD_SUCCESS);
    QCOMPARE(read.addresses.num_addrs, quint16(0));
    memset(&read, 0x5A, sizeof read);
    QCOMPARE(conmon_ipc_legacy_read_subscription_address(bytes.ipc(), 2, &read), AUD_ERR_INVALIDPARAMETER);
    QCOMPARE(read.addresses.num_addrs, quint16(0));

    // An entry whose addresses lie outside the address area is refused, not followed.
    QByteArray stray = ipc_bytes(*m);
    // Entries start at byte 20, and within an entry 10 bytes of instance id and 2 of address count
    // come before the offset, which puts it at 12. It is set to 20, low byte first, so it points
    // back at the entry. The reader is called without the validator here, so it must check the
    // offset on its own.
    stray[20 + 12] = 20;
    stray[20 + 13] = 0;
    ExactBytes strayBytes(stray);
    QCOMPARE(conmon_ipc_legacy_read_subscription_address(strayBytes.ipc(), 0, &read), AUD_ERR_INVALIDDATA);
}

// Client writers paired with the readers a server uses. Variables are reused or start at 99, so a
// zero read from an older message shows that the reader stored it.
void TestDanteConmonIpc::serverReaders()
{
    std::unique_ptr<conmon_ipc_message_t> m = newMessage();
    char name[32];
    uint16_t keepalive = 99;
    conmon_ipc_write_connect_request(m.get(), 0x1500, 1, "client", 10);
    QCOMPARE(conmon_ipc_read_connect_request(m.get(), name, &keepalive), AUD_SUCCESS);
    QCOMPARE(QByteArray(name), QByteArray("client"));
    QCOMPARE(keepalive, quint16(10));
    conmon_ipc_write_connect_request(m.get(), 0x1300, 1, "old", 10);
    QCOMPARE(conmon_ipc_read_connect_request(m.get(), name, &keepalive), AUD_SUCCESS);
    QCOMPARE(QByteArray(name), QByteArray("old"));
    // The previous read left 10 here, so this proves the reader stores zero when the version has
    // no keepalive field.
    QCOMPARE(keepalive, quint16(0));

    uint16_t channel = 0;
    uint16_t direction = 0;
    uint16_t port = 99;
    conmon_ipc_write_register_messages_request(m.get(), 0x1000, 1, AUD_TRUE, 3, 1, 4321);
    QCOMPARE(conmon_ipc_read_register(m.get(), &channel, &direction, &port), AUD_SUCCESS);
    QCOMPARE(channel, quint16(3));
    QCOMPARE(direction, quint16(1));
    // The port 4321 was given to the writer but has no field at 0x1000, so the reader reports
    // zero.
    QCOMPARE(port, quint16(0));

    conmon_ipc_subscribe_request_info info;
    conmon_ipc_write_subscribe_request(m.get(), 0x1500, 1, 1, "meter", 4321);
    QCOMPARE(conmon_ipc_read_subscribe_request(m.get(), &info), AUD_SUCCESS);
    QCOMPARE(info.channel_type, quint16(1));
    QCOMPARE(QByteArray(info.device_name), QByteArray("meter"));
    QCOMPARE(info.port, quint16(4321));
    conmon_ipc_write_subscribe_request(m.get(), 0x1000, 1, 1, "meter", 4321);
    QCOMPARE(conmon_ipc_read_subscribe_request(m.get(), &info), AUD_SUCCESS);
    QCOMPARE(info.port, quint16(0));
}

void TestDanteConmonIpc::statusTexts_data()
{
    QTest::addColumn<quint16>("status");
    QTest::addColumn<QString>("text");
    QTest::newRow("request") << quint16(0) << "Request";
    QTest::newRow("invalid size") << quint16(4) << "Invalid size";
    QTest::newRow("status kind of 0x1007") << quint16(0x1007) << "Invalid data";
    QTest::newRow("not found") << quint16(13) << "Not Found";
    // A null QString in the table stands for a null pointer from the function, which is different
    // from an empty text.
    QTest::newRow("14 has no text") << quint16(14) << QString();
}

void TestDanteConmonIpc::statusTexts()
{
    QFETCH(quint16, status);
    QFETCH(QString, text);
    const char *found = conmon_ipc_status_to_string(status);
    // Checks for null first: both must be missing or both present, and only then is the text
    // compared.
    QCOMPARE(found == nullptr, text.isNull());
    if (found)
        QCOMPARE(QString::fromLatin1(found), text);
}

void TestDanteConmonIpc::opcodeTexts_data()
{
    QTest::addColumn<quint16>("opcode");
    QTest::addColumn<QString>("text");
    QTest::newRow("NULL") << quint16(0x000) << "NULL";
    QTest::newRow("remote control") << quint16(0x210) << "SET_REMOTE_CONTROL_ALLOWED";
    QTest::newRow("domain name changed") << quint16(0x502) << "DNS_DOMAIN_NAME_CHANGED";
    QTest::newRow("subscriptions changed") << quint16(0x521) << "Subscriptions Changed";
    QTest::newRow("0x999 has no text") << quint16(0x999) << QString();
}

void TestDanteConmonIpc::opcodeTexts()
{
    QFETCH(quint16, opcode);
    QFETCH(QString, text);
    const char *found = conmon_ipc_opcode_to_string(opcode);
    QCOMPARE(found == nullptr, text.isNull());
    if (found)
        QCOMPARE(QString::fromLatin1(found), text);
}

// The way back is not the inverse. Statuses 4, 5 and 6 all become AUD_ERR_INVALIDDATA, which
// returns as 7, and AUD_ERR_VERSION returns as 8, the internal error. The last column is worked
// out from the error, not from the status.
void TestDanteConmonIpc::errorMappings_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("error");
    QTest::addColumn<int>("statusBack"); // conmon_ipc_status_from_error(error, 1)
    QTest::newRow("response") << 1 << int(AUD_SUCCESS) << 1;
    QTest::newRow("event") << 2 << int(AUD_SUCCESS) << 1;
    QTest::newRow("invalid version") << 3 << int(AUD_ERR_VERSION) << 8;
    QTest::newRow("invalid size") << 4 << int(AUD_ERR_INVALIDDATA) << 7;
    QTest::newRow("invalid opcode") << 5 << int(AUD_ERR_INVALIDDATA) << 7;
    QTest::newRow("invalid status") << 6 << int(AUD_ERR_INVALIDDATA) << 7;
    QTest::newRow("internal error") << 8 << int(AUD_ERR_SYSTEM) << 8;
    QTest::newRow("not supported") << 9 << int(AUD_ERR_NOTSUPPORTED) << 9;
    QTest::newRow("time-out") << 10 << int(AUD_ERR_TIMEDOUT) << 10;
    QTest::newRow("invalid state") << 11 << int(AUD_ERR_INVALIDSTATE) << 11;
    QTest::newRow("no buffers") << 12 << int(AUD_ERR_NOBUFS) << 12;
    QTest::newRow("not found") << 13 << int(AUD_ERR_NOTFOUND) << 13;
    QTest::newRow("unknown status") << 99 << int(AUD_ERR_SYSTEM) << 8;
}

void TestDanteConmonIpc::errorMappings()
{
    QFETCH(int, status);
    QFETCH(int, error);
    QFETCH(int, statusBack);
    QCOMPARE(int(conmon_ipc_status_to_error(quint16(status))), error);
    QCOMPARE(int(conmon_ipc_status_from_error(error, 1)), statusBack);
    QCOMPARE(int(conmon_ipc_status_from_error(AUD_ERR_INVALIDPARAMETER, 1)), 7);
    // On success the function returns its second argument, so the caller chooses between response
    // (1) and event (2). With an error that argument has no effect, as the line above shows.
    QCOMPARE(int(conmon_ipc_status_from_error(AUD_SUCCESS, 2)), 2);
}

void TestDanteConmonIpc::cutMessagesAreReadSafely()
{
    // Every writer's message cut short with its size field following the cut: the
    // validator and, where it accepts, every reader stay inside the bytes.
    std::unique_ptr<conmon_ipc_message_t> request = newMessage();
    QList<QByteArray> messages;
    std::unique_ptr<conmon_ipc_message_t> m = newMessage();
    const conmon_networks_t networks = twoNetworks();
    const dante_instance_id_t server = instance(9, 0x4321);
    const conmon_client_subscription pair[2] = {fullSubscription(), fullSubscription()};
    // One version from each side of the layout changes, six messages for each: connect, connect
    // response, networks changed, subscriptions changed, subscribe and its response.
    for (quint16 version : {quint16(0x1000), quint16(0x1100), quint16(0x1300), quint16(0x1500)}) {
        conmon_ipc_write_connect_request(request.get(), version, 5, "client", 10);
        messages << ipc_bytes(*request);
        // The request just written decides the version of the response, so the order within the
        // loop matters.
        conmon_ipc_write_connect_response(m.get(), request.get(), 1, nullptr, 0, "pc", "local", &server, &networks);
        messages << ipc_bytes(*m);
        conmon_ipc_write_networks_changed(m.get(), version, 5, &networks);
        messages << ipc_bytes(*m);
        conmon_ipc_write_subscriptions_changed(m.get(), version, 5, 1, 2, pair);
        messages << ipc_bytes(*m);
        conmon_ipc_write_subscribe_request(request.get(), version, 5, 2, "dev1", 0);
        messages << ipc_bytes(*request);
        conmon_ipc_write_subscribe_response(m.get(), request.get(), &pair[0]);
        messages << ipc_bytes(*m);
    }
    conmon_subscription_info_t infos[1] = {};
    infos[0].addresses = {2, 3, {{inet(10, 0, 0, 1), 4000, 0}, {inet(10, 0, 1, 1), 4001, 0}}};
    conmon_ipc_legacy_write_metering_addresses(m.get(), 0x1500, 5, 1, 1, infos);
    messages << ipc_bytes(*m);

    // Every line is formed and handed to a log that admits it and writes it nowhere.
    aud_log_t *log = aud_log_new();
    aud_log_set_threshold(log, AUD_LOG_SINK_CUSTOM, AUD_LOGLEVEL_DEBUG);
    aud_log_set_custom_fn(log, [](aud_log_t *, const char *, aud_loglevel_t, const char *, size_t) {});
    for (const QByteArray &whole : messages) {
        // Starts at 10, the bare head, and ends with the uncut message, so the readers also see
        // each message whole.
        for (int cut = 10; cut <= whole.size(); ++cut) {
            QByteArray message = whole.left(cut);
            // The size field is at bytes 2 and 3, low byte first. Without this update the
            // validator would refuse each shortened message for its size field alone, and the
            // readers would not be reached.
            message[2] = char(cut & 0xFF);
            message[3] = char(cut >> 8);
            ExactBytes bytes(message);
            if (conmon_ipc_validate(bytes.ipc(), bytes.size()) != 0)
                continue;
            conmon_networks_t read;
            // The readers are called whatever the opcode is, so each also meets messages of other
            // kinds. Their results are ignored, since the test is about which bytes they touch.
            conmon_ipc_read_connect_response(bytes.ipc(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &read);
            conmon_ipc_read_networks_changed(bytes.ipc(), &read);
            uint16_t count = 0;
            conmon_ipc_read_subscription_changes(bytes.ipc(), nullptr, &count);
            conmon_client_subscription subscription;
            // Goes one past the two records written, so the refused index is tried on the cut
            // messages too.
            for (quint16 i = 0; i < 3; ++i)
                conmon_ipc_read_subscription_change(bytes.ipc(), i, &subscription);
            conmon_subscription_info_t info;
            conmon_ipc_legacy_read_subscription_address(bytes.ipc(), 0, &info);
            char name[32];
            conmon_ipc_read_connect_request(bytes.ipc(), name, nullptr);
            conmon_ipc_subscribe_request_info request_info;
            conmon_ipc_read_subscribe_request(bytes.ipc(), &request_info);
            conmon_ipc_log_message(log, AUD_LOGLEVEL_DEBUG, bytes.ipc(), "");
        }
    }
    aud_log_delete(log);
}

// No application object is created, as nothing here needs an event loop. The moc output is
// included below because the Q_OBJECT class is declared in a source file, not in a header.
QTEST_APPLESS_MAIN(TestDanteConmonIpc)
#include "tst_dante_conmon_ipc.moc"
