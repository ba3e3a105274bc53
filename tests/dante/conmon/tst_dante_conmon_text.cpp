/*
 * Checks the text forms and the log output of conmon values against exact expected strings.
 * Table-driven slots take their rows from the matching _data slot, while the others build their
 * values inline from the small factories below. The log tests write a message into a zeroed
 * buffer, log it through a LogLines collector and compare the collected entries. Since whole
 * strings are compared, prefixes, spacing and line ends count as part of the expected result.
 */
#include <QtTest>

#include "conmon_test_util.h"
#include "dante/src/conmon/conmon_ipc.h"
#include "dante/src/conmon/conmon_text.h"

#include <memory>

namespace {

// Copies the octets in memory order, so the value is in network byte order on every host. inet(10,
// 0, 0, 1) is stored as 0a 00 00 01, whatever integer the host reads from that.
quint32 inet(quint8 a, quint8 b, quint8 c, quint8 d)
{
    const quint8 bytes[4] = {a, b, c, d};
    quint32 value;
    memcpy(&value, bytes, sizeof value);
    return value;
}

// Only the last device byte and the process number vary between tests. instance(0x56, 0x10) has
// the text form 001dc1fffe123456/0010.
dante_instance_id_t instance(quint8 last, quint16 process)
{
    dante_instance_id_t id = {{{0x00, 0x1d, 0xc1, 0xff, 0xfe, 0x12, 0x34, last}}, process};
    return id;
}

// Both entries are filled whatever the count is, so num_networks alone decides how many are
// printed. networksOf(1) still carries the second interface, which must then stay out of the text.
conmon_networks_t networksOf(int count)
{
    conmon_networks_t networks = {};
    networks.num_networks = quint16(count);
    conmon_network_t &up = networks.networks[0];
    up.interface_index = 3;
    up.is_up = 1;
    up.link_speed = 1000;
    memcpy(up.mac_address, "\x00\x1d\xc1\x00\x00\x01", 6);
    up.ip_address = inet(192, 168, 1, 10);
    up.netmask = inet(255, 255, 255, 0);
    up.gateway = inet(192, 168, 1, 1);
    up.dns_server = inet(192, 168, 1, 2);
    conmon_network_t &down = networks.networks[1];
    down.interface_index = 4;
    memcpy(down.mac_address, "\x00\x1d\xc1\x00\x00\x02", 6);
    return networks;
}

// Expected text for the two entries of networksOf: position in the array, interface index, link
// state and speed, MAC, then the four addresses. A change to the values there has to be repeated
// here.
const char kFirstLine[] =
    "  0: 3 up/1000 00:1d:c1:00:00:01 addr:192.168.1.10 mask:255.255.255.0 gw:192.168.1.1 dns:192.168.1.2\n";
const char kSecondLine[] = "  1: 4 down/0 00:1d:c1:00:00:02 addr:0.0.0.0 mask:0.0.0.0 gw:0.0.0.0 dns:0.0.0.0\n";

// Collects the lines a log is given.
class LogLines
{
public:
    // The DEBUG threshold lets through everything the tests log at that level. Timestamps are
    // switched off because they would make each line differ from its expected text.
    LogLines() : m_log(aud_log_new())
    {
        aud_log_set_threshold(m_log, AUD_LOG_SINK_CUSTOM, AUD_LOGLEVEL_DEBUG);
        aud_log_set_timestamping(m_log, AUD_LOG_SINK_CUSTOM, AUD_FALSE);
        aud_log_set_custom_fn(m_log, &LogLines::write);
        // The log keeps the address of this object for the callback, so the object has to stay
        // where it is while the log exists. A copy would also delete the same log twice, hence the
        // deleted copy operations.
        aud_log_set_custom_context(m_log, this);
    }
    ~LogLines() { aud_log_delete(m_log); }
    LogLines(const LogLines &) = delete;
    LogLines &operator=(const LogLines &) = delete;
    aud_log_t *log() const { return m_log; }
    // Holds one entry for each call of the callback, not for each newline. A networks block
    // arrives as a single entry with several line ends in it. Entries pile up until a test clears
    // the list.
    QStringList lines;

private:
    // Static because the log takes a plain function pointer. The collector is found again through
    // the custom context, and the text is taken by its given length rather than up to a
    // terminator.
    static void write(aud_log_t *log, const char *, aud_loglevel_t, const char *text, size_t length)
    {
        static_cast<LogLines *>(aud_log_get_custom_context(log))->lines
            << QString::fromLatin1(text, int(length));
    }
    aud_log_t *m_log;
};

// Builds the five entries that start each IPC message log. The later tests call lines.mid(5) to
// step over exactly these, so a sixth common line would shift their expected results as well.
QStringList commonLines(const char *prefix, quint16 version, quint16 size, quint16 seqnum, quint16 opcode,
                        const char *opcodeText, quint16 status, const char *statusText)
{
    return {QString::asprintf("%svers  =0x%04x\n", prefix, version), QString::asprintf("%ssize  =0x%04x\n", prefix, size),
            QString::asprintf("%sseqnum=0x%04x\n", prefix, seqnum),
            QString::asprintf("%sopcode=0x%04x (%s)\n", prefix, opcode, opcodeText),
            QString::asprintf("%sstatus=0x%04x (%s)\n", prefix, status, statusText)};
}

// Clears the whole buffer, so bytes that a test leaves unwritten read as zero instead of leftover
// heap content.
std::unique_ptr<conmon_ipc_message_t> newMessage()
{
    std::unique_ptr<conmon_ipc_message_t> message(new conmon_ipc_message_t);
    memset(message->data, 0, sizeof message->data);
    return message;
}

} // namespace

// The test runner calls each private slot as a test, and a slot named with _data supplies the rows
// for the slot of the same name.
class TestDanteConmonText : public QObject
{
    Q_OBJECT

private slots:
    void channelTypes_data();
    void channelTypes();
    void channelTypeFromString_data();
    void channelTypeFromString();
    void rxStatuses_data();
    void rxStatuses();
    void ids();
    void endpointAddresses_data();
    void endpointAddresses();
    void networks();
    void subscriptionInfos();
    void messageHeadLog();
    void ipcLogs_data();
    void ipcLogs();
    void ipcLogOfConnectResponse();
    void ipcLogOfSubscriptions();
};

void TestDanteConmonText::channelTypes_data()
{
    QTest::addColumn<quint16>("value");
    QTest::addColumn<QString>("text");
    // The position in this array is the numeric channel type, so the order matters: "status"
    // stands at index 2 and is the name expected for value 2.
    const char *names[] = {"control", "metering", "status", "broadcast", "local",
                           "serial", "keepalive", "vendor_broadcast", "monitoring"};
    for (quint16 v = 0; v < 9; ++v)
        QTest::newRow(names[v]) << v << QString::fromLatin1(names[v]);
    // A default QString is null, which differs from empty in Qt. The check uses isNull() to tell
    // that no name is expected here.
    QTest::newRow("9 has no name") << quint16(9) << QString();
}

void TestDanteConmonText::channelTypes()
{
    QFETCH(quint16, value);
    QFETCH(QString, text);
    const char *name = conmon_channel_type_to_string(value);
    // Both sides must agree on whether a name exists. QCOMPARE leaves the function on failure, so
    // the text comparison below is reached only when a name was both expected and returned.
    QCOMPARE(name == nullptr, text.isNull());
    if (name)
        QCOMPARE(QString::fromLatin1(name), text);
}

// A match needs the full name in the right case, and 0xFFFF is the answer for everything else.
// "stat" therefore fails although "status" begins with it.
void TestDanteConmonText::channelTypeFromString_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<quint16>("value");
    QTest::newRow("status") << QByteArray("status") << quint16(2);
    QTest::newRow("capital letter does not match") << QByteArray("Status") << quint16(0xFFFF);
    QTest::newRow("vendor_broadcast") << QByteArray("vendor_broadcast") << quint16(7);
    QTest::newRow("prefix does not match") << QByteArray("stat") << quint16(0xFFFF);
    QTest::newRow("empty") << QByteArray("") << quint16(0xFFFF);
}

void TestDanteConmonText::channelTypeFromString()
{
    QFETCH(QByteArray, text);
    QFETCH(quint16, value);
    QCOMPARE(conmon_channel_type_from_string(text.constData()), value);
    // Does not depend on the row, so the null case is repeated with each one.
    QCOMPARE(conmon_channel_type_from_string(nullptr), quint16(0xFFFF));
}

// The named values are not consecutive: 0x010 and 0x012 have names, and 3 falls into a gap. As for
// channel types, a null QString means that no name is expected.
void TestDanteConmonText::rxStatuses_data()
{
    QTest::addColumn<quint16>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("none") << quint16(0x000) << "none";
    QTest::newRow("unresolved") << quint16(0x010) << "unresolved";
    QTest::newRow("multicast") << quint16(0x012) << "multicast";
    QTest::newRow("comms error") << quint16(0x101) << "comms error";
    QTest::newRow("tx no channel") << quint16(0x110) << "tx no channel";
    QTest::newRow("3 has no name") << quint16(3) << QString();
}

void TestDanteConmonText::rxStatuses()
{
    QFETCH(quint16, value);
    QFETCH(QString, text);
    const char *name = conmon_rxstatus_to_string(value);
    QCOMPARE(name == nullptr, text.isNull());
    if (name)
        QCOMPARE(QString::fromLatin1(name), text);
}

void TestDanteConmonText::ids()
{
    // One buffer serves all three formats. The instance id is the longest text, with 16 hex
    // digits, a slash and 4 more digits. Each result is copied into a QByteArray before the next
    // call can overwrite it.
    char buffer[CONMON_INSTANCE_ID_STRING_SIZE];
    const dante_instance_id_t id = instance(0x56, 0x10);
    QCOMPARE(QByteArray(conmon_instance_id_to_string(&id, buffer)), QByteArray("001dc1fffe123456/0010"));
    QCOMPARE(QByteArray(conmon_instance_id_to_string(nullptr, buffer)), QByteArray("null"));
    const dante_device_id_t device = {{0xAB, 0xCD, 0xEF, 0x01, 0x23, 0x45, 0x67, 0x89}};
    QCOMPARE(QByteArray(conmon_device_id_to_string(&device, buffer)), QByteArray("abcdef0123456789"));
    QCOMPARE(QByteArray(conmon_vendor_id_to_string(CONMON_VENDOR_ID_AUDINATE, buffer)), QByteArray("417564696e617465"));
    QCOMPARE(QByteArray(conmon_vendor_id_to_string(nullptr, buffer)), QByteArray("null"));
}

void TestDanteConmonText::endpointAddresses_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("valid");
    QTest::addColumn<int>("size");
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("no entries") << 0 << 0 << 64 << QByteArray("[]");
    QTest::newRow("one entry") << 1 << 1 << 64 << QByteArray("[10.0.0.1:8700]");
    QTest::newRow("two entries") << 2 << 3 << 64 << QByteArray("[10.0.0.1:8700,10.0.1.1:8701]");
    QTest::newRow("only the second valid") << 2 << 2 << 64 << QByteArray("[10.0.1.1:8701]");
    QTest::newRow("room for one entry") << 2 << 3 << 16 << QByteArray("[10.0.0.1:8700]");
    QTest::newRow("room for the brackets only") << 2 << 3 << 3 << QByteArray("[]");
    // Two bytes could hold the brackets but not their terminator, so the result is an empty string
    // rather than a cut one.
    QTest::newRow("no room for the brackets") << 2 << 3 << 2 << QByteArray("");
    QTest::newRow("a count above two is cut") << 9 << 3 << 64 << QByteArray("[10.0.0.1:8700,10.0.1.1:8701]");
}

void TestDanteConmonText::endpointAddresses()
{
    QFETCH(int, count);
    QFETCH(int, valid);
    QFETCH(int, size);
    QFETCH(QByteArray, text);
    // Both entries are always filled in, which leaves count and valid to decide what is printed.
    // Addresses are in network byte order, while the ports are given as plain numbers.
    conmon_endpoint_addresses_t addresses = {quint16(count), quint16(valid),
                                             {{inet(10, 0, 0, 1), 8700, 0}, {inet(10, 0, 1, 1), 8701, 0}}};
    // The filler exposes writes past the size passed in. With size 16, the last 48 bytes must
    // still be 'x'. It also means that an empty result shows a terminator was really written at
    // the start.
    QByteArray buffer(64, 'x');
    conmon_endpoint_addresses_to_string(&addresses, buffer.data(), size_t(size));
    QCOMPARE(QByteArray(buffer.constData()), text);
    QCOMPARE(buffer.mid(size), QByteArray(64 - size, 'x'));
}

void TestDanteConmonText::networks()
{
    char buffer[512];
    conmon_networks_t networks = networksOf(2);
    QCOMPARE(QByteArray(conmon_networks_to_string(&networks, buffer, sizeof buffer)),
             QByteArray(kFirstLine) + kSecondLine);
    QVERIFY(QByteArray(buffer).contains(" down/0 "));
    // A line that does not fit whole is left out.
    const size_t room = strlen(kFirstLine) + strlen(kSecondLine);
    // The room equals the length of both lines and is one byte short of what they need with the
    // terminator. The second line is dropped as a whole, not trimmed by a character.
    QCOMPARE(QByteArray(conmon_networks_to_string(&networks, buffer, room)), QByteArray(kFirstLine));
    // The entries themselves stay filled, so the empty result comes from the count alone.
    networks.num_networks = 0;
    QCOMPARE(QByteArray(conmon_networks_to_string(&networks, buffer, sizeof buffer)), QByteArray());
}

void TestDanteConmonText::subscriptionInfos()
{
    conmon_subscription_info_t infos[2] = {};
    infos[0].instance_id = instance(1, 0x10);
    infos[0].addresses = {1, 1, {{inet(10, 0, 0, 1), 8700, 0}, {}}};
    // Its addresses keep a count of zero, which prints as "[]" after the id.
    infos[1].instance_id = instance(2, 0x20);
    char buffer[256];
    QCOMPARE(QByteArray(conmon_subscription_infos_to_string(2, infos, buffer, sizeof buffer)),
             QByteArray("  0: 001dc1fffe123401/0010 [10.0.0.1:8700]\n  1: 001dc1fffe123402/0020 []\n"));
}

void TestDanteConmonText::messageHeadLog()
{
    LogLines log;
    // The fields are big-endian and follow in the order class, size, seqnum, process, source,
    // vendor, which is not the order they are logged in. The bytes 12 34 give seqnum 4660 and 00
    // 30 gives size 48. Only the 24 head bytes are supplied, although the size field says 48.
    ExactBytes head(QByteArray::fromHex("0001" "0030" "1234" "0010" "001dc1fffe123456" "417564696e617465"));
    conmon_log_message(log.log(), AUD_LOGLEVEL_DEBUG, reinterpret_cast<const conmon_message_head *>(head.body()), "> ");
    QCOMPARE(log.lines, QStringList({"> size  =48\n", "> seqnum=4660\n", "> class =1\n", "> source=001dc1fffe123456\n",
                                     "> process=16\n", "> vendor=417564696e617465\n"}));
    // Lines above the log's level are not written.
    conmon_log_message(log.log(), AUD_LOGLEVEL_VERBOSE, reinterpret_cast<const conmon_message_head *>(head.body()), "> ");
    QCOMPARE(log.lines.size(), 6);
}

// The message column selects the case with the same number in ipcLogs(), so rows and cases have to
// be changed together. The third argument of commonLines is the total message size, including the
// 10 bytes of the IPC head.
void TestDanteConmonText::ipcLogs_data()
{
    QTest::addColumn<int>("message");
    QTest::addColumn<QStringList>("lines");

    QTest::newRow("register request for control")
        << 0 << (commonLines("p:", 0x1500, 16, 1, 0x300, "Register", 0, "Request") << "p:control\n");
    QTest::newRow("register response adds nothing") << 1 << commonLines("p:", 0x1500, 16, 1, 0x300, "Register", 1, "Response");
    QTest::newRow("deregister request for metering")
        << 2 << (commonLines("p:", 0x1500, 16, 1, 0x301, "Deregister", 0, "Request") << "p:rx-metering/4321\n");
    QTest::newRow("connect request 0x1500")
        << 3 << (commonLines("p:", 0x1500, 44, 1, 0x100, "Connect", 0, "Request") << "p:name=DanteClient\n" << "p:=keepalive=10\n");
    // The size of 22 is the 10-byte head plus "DanteClient" with its terminator. That leaves no
    // space for the keepalive of 10 handed to the writer, and the log shows 0.
    QTest::newRow("connect request 0x1300")
        << 4 << (commonLines("p:", 0x1300, 22, 1, 0x100, "Connect", 0, "Request") << "p:name=DanteClient\n" << "p:keepalive=0\n");
    QTest::newRow("subscribe request 0x1500")
        << 5 << (commonLines("p:", 0x1500, 29, 1, 0x310, "Subscribe", 0, "Request") << "p:status@dev1/0\n");
    // Two bytes shorter than the 0x1500 form, and the text lacks the "/0" at the end.
    QTest::newRow("subscribe request 0x1000")
        << 6 << (commonLines("p:", 0x1000, 27, 1, 0x310, "Subscribe", 0, "Request") << "p:status@dev1\n");
    // The timeout {2, 500} is seconds and microseconds, hence 2.000500. The inner size 0x0020 is
    // the 24-byte message head plus the 8 body bytes passed to the writer.
    QTest::newRow("send control message")
        << 7
        << (commonLines("p:", 0x1500, 84, 1, 0x400, "Send Message", 0, "Request")
            << "p:channel=control timeout=2.000500 device_name=dev1\n" << "p:size=0x0020 class=0x0001\n");
    // The writer gets the same timeout and device name as in the control row, yet neither is
    // logged here, and the message is 40 bytes shorter.
    QTest::newRow("send status message")
        << 8 << (commonLines("p:", 0x1500, 44, 1, 0x400, "Send Message", 0, "Request") << "p:channel=status\n" << "p:size=0x0020 class=0x0001\n");
    QTest::newRow("set device name has no prefix")
        << 9 << (commonLines("p:", 0x1500, 42, 1, 0x200, "Set Dante Device Name", 0, "Request") << "dante_device_name=studio\n");
    QTest::newRow("remote control allowed")
        << 10 << (commonLines("p:", 0x1500, 12, 1, 0x210, "SET_REMOTE_CONTROL_ALLOWED", 0, "Request") << "remote_control_allowed=true\n");
    // The direction becomes the "rx-" or "tx-" in front of the channel name, except for control,
    // which is logged without one. The double space after "rx-status" belongs to the exact text.
    QTest::newRow("channel message")
        << 11 << (commonLines("p:", 0x1500, 48, 1, 0x510, "Channel Message", 2, "Event") << "p:channel=rx-status  size=0x0020 class=0x0001\n");
    QTest::newRow("control channel message")
        << 12 << (commonLines("p:", 0x1500, 48, 1, 0x510, "Channel Message", 2, "Event") << "p:channel=control size=0x0020 class=0x0001\n");
    QTest::newRow("named channel message")
        << 13
        << (commonLines("p:", 0x1500, 80, 1, 0x511, "Named Channel Message", 2, "Event")
            << "p:channel=tx-broadcast  source='dev1' size=0x0020 class=0x0001\n");
    // The addition binds tighter than the stream operator, so the heading and the network line
    // form one list entry, matching the single entry that is logged.
    QTest::newRow("networks changed has no prefix")
        << 14 << (commonLines("p:", 0x1500, 52, 1, 0x500, "Networks Changed", 2, "Event") << QString("networks=1:\n") + kFirstLine);
    QTest::newRow("legacy metering addresses")
        << 15
        << (commonLines("p:", 0x1500, 44, 1, 0x520, "Legacy Metering Addresses", 2, "Event")
            << "p:channel=rx-metering subscriptions=1 addresses=1\n" << "p:  0: id=001dc1fffe123401/0010 addresses=[10.0.0.1:8700]\n");
    QTest::newRow("unknown opcode and status")
        << 16 << commonLines("p:", 0x1500, 10, 1, 0x999, "unknown", 0x0FF0, "unknown");
    QTest::newRow("invalid message logs its head only")
        << 17 << commonLines("p:", 0x1500, 14, 1, 0x300, "Register", 0, "Request");
    QTest::newRow("error response logs its head only")
        << 18 << commonLines("p:", 0x1500, 10, 1, 0x501, "Dante Device Name Changed", 0x0009, "Not Supported");
}

// Values shared by several cases are set up first, then the switch writes the one message the row
// asks for. Some cases go through the real writers, others lay out the bytes by hand. What is
// logged afterwards must match the row exactly.
void TestDanteConmonText::ipcLogs()
{
    QFETCH(int, message);
    QFETCH(QStringList, lines);
    std::unique_ptr<conmon_ipc_message_t> m = newMessage();
    conmon_message_body_t body = patterned_body(0);
    conmon_audinate_init_query_message(&body, 0x61, 0);
    const aud_utime_t timeout = {2, 500};
    conmon_networks_t networks = networksOf(1);
    conmon_subscription_info_t info = {};
    info.instance_id = instance(1, 0x10);
    info.addresses = {1, 1, {{inet(10, 0, 0, 1), 8700, 0}, {}}};
    // Lays out a channel message event by hand: 10 head bytes, channel, direction and 2 zero bytes
    // make 16, and the wrapped message adds 32, giving 48. A 32-byte source name in between raises
    // that to 80. The wrapped class and size are big-endian, unlike the fields around them.
    const auto relayed = [&](quint16 opcode, quint16 channel, quint16 direction, bool named) {
        Bytes bytes;
        bytes.u16(0x1500).u16(named ? 80 : 48).u16(1).u16(opcode).u16(2).u16(channel).u16(direction).zeros(2);
        if (named)
            bytes.text("dev1", 32);
        bytes.be16(1).be16(32).zeros(20).zeros(8);
        const QByteArray raw = bytes;
        memcpy(m->data, raw.constData(), size_t(raw.size()));
    };
    switch (message) {
    case 0: conmon_ipc_write_register_messages_request(m.get(), 0x1500, 1, AUD_TRUE, 0, 1, 0); break;
    case 1:
        conmon_ipc_write_register_messages_request(m.get(), 0x1500, 1, AUD_TRUE, 0, 1, 0);
        // Turns the finished request into a response by changing only the status. The request body
        // is still in the buffer, but the log must not show it.
        m->head.status = 1;
        break;
    case 2: conmon_ipc_write_register_messages_request(m.get(), 0x1500, 1, AUD_FALSE, 1, 1, 4321); break;
    case 3: conmon_ipc_write_connect_request(m.get(), 0x1500, 1, "DanteClient", 10); break;
    case 4: conmon_ipc_write_connect_request(m.get(), 0x1300, 1, "DanteClient", 10); break;
    case 5: conmon_ipc_write_subscribe_request(m.get(), 0x1500, 1, 2, "dev1", 0); break;
    case 6: conmon_ipc_write_subscribe_request(m.get(), 0x1000, 1, 2, "dev1", 0); break;
    case 7: conmon_ipc_write_send_message(m.get(), 0x1500, 1, 0, &timeout, "dev1", 1, nullptr, &body, 8); break;
    case 8: conmon_ipc_write_send_message(m.get(), 0x1500, 1, 2, &timeout, "dev1", 1, nullptr, &body, 8); break;
    case 9: {
        const QByteArray raw = Bytes().u16(0x1500).u16(42).u16(1).u16(0x200).u16(0).text("studio", 32);
        memcpy(m->data, raw.constData(), size_t(raw.size()));
        break;
    }
    // The last value is the flag itself, logged as "true" for 1. It brings the size to 12.
    case 10: {
        const QByteArray raw = Bytes().u16(0x1500).u16(12).u16(1).u16(0x210).u16(0).u16(1);
        memcpy(m->data, raw.constData(), size_t(raw.size()));
        break;
    }
    case 11: relayed(0x510, 2, 1, false); break;
    case 12: relayed(0x510, 0, 1, false); break;
    case 13: relayed(0x511, 3, 0, true); break;
    case 14: conmon_ipc_write_networks_changed(m.get(), 0x1500, 1, &networks); break;
    case 15: conmon_ipc_legacy_write_metering_addresses(m.get(), 0x1500, 1, 1, 1, &info); break;
    case 16: {
        const QByteArray raw = Bytes().u16(0x1500).u16(10).u16(1).u16(0x999).u16(0x0FF0);
        memcpy(m->data, raw.constData(), size_t(raw.size()));
        break;
    }
    // Declares 14 bytes, where the register request of case 0 has 16. The log must stop after the
    // five head lines.
    case 17: {
        const QByteArray raw = Bytes().u16(0x1500).u16(14).u16(1).u16(0x300).u16(0).u16(9).u16(0);
        memcpy(m->data, raw.constData(), size_t(raw.size()));
        break;
    }
    case 18: {
        const QByteArray raw = Bytes().u16(0x1500).u16(10).u16(1).u16(0x501).u16(0x0009);
        memcpy(m->data, raw.constData(), size_t(raw.size()));
        // Puts readable characters behind the 10 declared bytes. If the log treated them as a
        // device name, an extra line with 'x' characters would appear.
        memset(m->data + 10, 'x', 32);
        break;
    }
    }
    LogLines log;
    conmon_ipc_log_message(log.log(), AUD_LOGLEVEL_DEBUG, m.get(), "p:");
    QCOMPARE(log.lines, lines);
}

void TestDanteConmonText::ipcLogOfConnectResponse()
{
    std::unique_ptr<conmon_ipc_message_t> request = newMessage();
    std::unique_ptr<conmon_ipc_message_t> m = newMessage();
    const conmon_networks_t networks = networksOf(2);
    const dante_instance_id_t id = instance(0x56, 0x10);
    const conmon_server_version_t version = {4, 1, 2};
    conmon_ipc_write_connect_request(request.get(), 0x1500, 9, "client", 10);
    // The response is written from the request, so the request has to be filled in first. The
    // version {4, 1, 2} and the separate 99 are joined in the log as 4.1.2.99.
    conmon_ipc_write_connect_response(m.get(), request.get(), 0x11, &version, 99, "studio-pc", "local.", &id, &networks);
    LogLines log;
    conmon_ipc_log_message(log.log(), AUD_LOGLEVEL_DEBUG, m.get(), "");
    QCOMPARE(log.lines.mid(5), QStringList({"server_flags=0x0011\n", "server_version=4.1.2.99\n",
                                            "dante_device_name=studio-pc\n", "dns_domain_name=local.\n",
                                            "id=001dc1fffe123456/0010\n",
                                            QString("networks=2:\n") + kFirstLine + kSecondLine}));
}

void TestDanteConmonText::ipcLogOfSubscriptions()
{
    conmon_client_subscription subscriptions[2] = {};
    const conmon_client_subscription_rx_key key = {CONMON_CHANNEL_TYPE_STATUS, "dev1", 0};
    conmon_client_subscription_initialise_rx(&subscriptions[0], &key, CONMON_RXSTATUS_UNICAST);
    const dante_instance_id_t id = instance(0x56, 0x10);
    conmon_client_subscription_set_instance_id(&subscriptions[0], &id);
    conmon_endpoint_addresses_t addresses = {1, 1, {{inet(10, 0, 0, 1), 8700, 0}, {}}};
    conmon_client_subscription_set_addresses(&subscriptions[0], &addresses);
    // The two masks are logged in hexadecimal with the available one first, which makes 0xF and
    // 0xA appear as "f/a".
    conmon_client_subscription_set_connections_available(&subscriptions[0], 0xF);
    conmon_client_subscription_set_connections_active(&subscriptions[0], 0xA);
    const conmon_client_subscription_rx_key global = {CONMON_CHANNEL_TYPE_STATUS, "", 0};
    // Gets no instance id, addresses or connections, so the log shows [N/A] for the first two and
    // 0/0 for the last. Status 0x3 has no name and is logged as "unknown".
    conmon_client_subscription_initialise_rx(&subscriptions[1], &global, 0x3);

    std::unique_ptr<conmon_ipc_message_t> m = newMessage();
    conmon_ipc_write_subscriptions_changed(m.get(), 0x1500, 1, 1, 2, subscriptions);
    LogLines log;
    conmon_ipc_log_message(log.log(), AUD_LOGLEVEL_DEBUG, m.get(), "p:");
    QCOMPARE(log.lines.mid(5),
             QStringList({"p:direction=rx num_subscriptions=2:\n",
                          "p:  'status@dev1/0': status=unicast instance_id=001dc1fffe123456/0010 "
                          "addresses=[10.0.0.1:8700] connections=f/a\n",
                          "p:  'status@/0': status=unknown instance_id=[N/A] addresses=[N/A] connections=0/0\n"}));

    // A subscribe response lists its one record the same way.
    std::unique_ptr<conmon_ipc_message_t> request = newMessage();
    // At 0x1000 the response carries the instance id and status of the record, but its addresses
    // and connections do not reach the log: they show as [N/A] and 0/0 although both were set
    // above.
    conmon_ipc_write_subscribe_request(request.get(), 0x1000, 3, 2, "dev1", 0);
    conmon_ipc_write_subscribe_response(m.get(), request.get(), &subscriptions[0]);
    // Without this, mid(5) would step over the head of the first log and return its subscription
    // records again.
    log.lines.clear();
    conmon_ipc_log_message(log.log(), AUD_LOGLEVEL_DEBUG, m.get(), "");
    QCOMPARE(log.lines.mid(5),
             QStringList({"direction=rx num_subscriptions=1:\n",
                          "  'status@dev1/0': status=unicast instance_id=001dc1fffe123456/0010 "
                          "addresses=[N/A] connections=0/0\n"}));
}

// Generates a main() without an application object, so the tests cannot rely on an event loop. The
// moc output is included below because the Q_OBJECT class is defined in this source file and not
// in a header.
QTEST_APPLESS_MAIN(TestDanteConmonText)
#include "tst_dante_conmon_text.moc"
