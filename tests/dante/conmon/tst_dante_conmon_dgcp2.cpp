// DGCP version 2: heads, versions and codes, the body heap's byte layouts and its
// bounds, and the client against a scripted server on an ephemeral loopback port.

#include "ClientTestSupport.h"

#include "dante/WallClockStep.h"

#include "dante/platform_shared/aud_socket.h"
#include "dante/src/dgcp2/dgcp2.h"
#include "dante/src/dgcp2/dgcp2_client_private.h"
#include "dante/src/dgcp2/dgcp2_heap.h"

#include <QtTest>

#include <arpa/inet.h>
#include <cstring>
#include <memory>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

// Exercises the DGCP2 code in three layers: heads and codes compared byte by byte, the body heap's
// writers and readers, and a client driven by hand against a UDP peer. The message cases build a
// buffer with message(), write into it and compare the bytes that body() returns. The client cases
// join a non-blocking socket to ScriptedServer, queue the peer's datagrams, then pump the client
// until its state, its log or the recorded events change. The server has no thread of its own, so
// a reply must be sent before the pump that waits for it. Several cases set the client's state and
// clock fields directly instead of going through a connect exchange.
Q_DECLARE_METATYPE(std::function<uint16_t(dgcp2_message_t *)>)

namespace {

using Write = std::function<uint16_t(dgcp2_message_t *)>;

// The default message is a request with version 0x1001, opcode 0x0110 and an empty body. Tests
// that need something else overwrite the head fields afterwards.
std::unique_ptr<dgcp2_message_t> message(int headerVersion = 2)
{
    std::unique_ptr<dgcp2_message_t> m(new dgcp2_message_t);
    // The fill must come before prepare, which it would otherwise overwrite. Bytes that later code
    // leaves alone stay 0xEE, so expected layouts can tell a skipped pad byte from a written zero.
    memset(m.get(), 0xEE, sizeof *m);
    // The head version fixes where the body starts and how much fits, so it has to be set before
    // the head is initialised or the body is used.
    dgcp2_message_prepare(m.get(), headerVersion);
    dgcp2_message_init_request(m.get(), 0x1001, 0x0110);
    return m;
}

QByteArray body(const dgcp2_message_t *m)
{
    // The length comes from the head's size field, so unused room behind the body is left out. The
    // array is a copy and may outlive the message.
    return QByteArray(reinterpret_cast<const char *>(m->body), dgcp2_message_get_body_size(m));
}

// A received message whose body holds exactly these bytes.
std::unique_ptr<dgcp2_message_t> received(const QByteArray &bytes)
{
    // This is a version 2 message, which is why the size below adds DGCP2_HEAD2_SIZE. The bytes
    // must fit the 1452-byte body.
    auto m = message();
    // The bytes behind the copy remain 0xEE, so a reader that runs past the body meets no zero
    // that would end a string by luck.
    memcpy(m->body, bytes.constData(), size_t(bytes.size()));
    // Writing the size by hand bypasses the heap writers, which lets a test give a body no writer
    // would produce. Five bytes give a size field of 25 and a body size of 5.
    dgcp2_head_set_size(dgcp2_message_get_head(m.get()), uint16_t(DGCP2_HEAD2_SIZE + bytes.size()));
    return m;
}

void fill(dgcp2_message_t *m, uint16_t bytes)
{
    // With no source data the heap writes zeros. A failing QCOMPARE returns from this helper
    // alone: the test is marked failed, but its caller runs on.
    QCOMPARE(dgcp2_heap_write_fixed_raw(m, bytes, nullptr, nullptr), AUD_SUCCESS);
}

// One end of the scripted server: a UDP socket on 127.0.0.1 and an ephemeral port.
class ScriptedServer
{
public:
    ScriptedServer()
    {
        m_socket = socket(AF_INET, SOCK_DGRAM, 0);
        // Port 0 asks the kernel for a free port, so parallel test runs do not collide. The number
        // actually given is read back with getsockname below.
        sockaddr_in address = loopback(0);
        bind(m_socket, reinterpret_cast<sockaddr *>(&address), sizeof address);
        socklen_t length = sizeof address;
        getsockname(m_socket, reinterpret_cast<sockaddr *>(&address), &length);
        m_port = ntohs(address.sin_port);
    }
    ~ScriptedServer() { close(m_socket); }

    // A non-blocking client socket connected to this server.
    aud_socket_t connectClient()
    {
        // The caller owns the returned socket and closes it after deleting the client that uses
        // it. The server remembers one client, so a second call would redirect send() to the newer
        // socket.
        aud_socket_t client = AUD_SOCKET_INVALID;
        aud_sockaddr_t server;
        aud_sockaddr_init(&server, AUD_AF_INET, "127.0.0.1", m_port);
        aud_socket_connect_datagram(&client, &server);
        // A read with nothing waiting must return at once, because the tests call
        // dgcp2_client_process in a loop on the same thread that plays the server.
        aud_socket_set_blocking(client, 0);
        aud_sockaddr_t local;
        // The client's own port is known once it is connected. send() needs it as the destination,
        // so connectClient() must run before any send().
        aud_socket_get_name(client, &local);
        m_client = loopback(aud_sockaddr_port(&local));
        return client;
    }

    // Waits for one datagram and returns an empty array on timeout or error. A timeout of 0 polls,
    // which lets a caller drain the socket without blocking.
    QByteArray receive(int timeoutMs = 2000)
    {
        fd_set readable;
        FD_ZERO(&readable);
        FD_SET(m_socket, &readable);
        // Splits milliseconds into seconds and microseconds: 2000 becomes {2, 0} and 350 becomes
        // {0, 350000}.
        timeval wait = {timeoutMs / 1000, (timeoutMs % 1000) * 1000};
        if (select(m_socket + 1, &readable, nullptr, nullptr, &wait) <= 0)
            return QByteArray();
        // The largest message is 1472 bytes, a 20-byte head plus 1452 or a 10-byte head plus 1462,
        // so it is received whole.
        char buffer[2048];
        const ssize_t size = recv(m_socket, buffer, sizeof buffer, 0);
        return size < 0 ? QByteArray() : QByteArray(buffer, int(size));
    }

    // Sends the bytes unchanged, so a test can also send datagrams whose head is too short or
    // contradicts their length.
    void send(const QByteArray &datagram)
    {
        sendto(m_socket, datagram.constData(), size_t(datagram.size()), 0, reinterpret_cast<sockaddr *>(&m_client),
               sizeof m_client);
    }

    // A version 2 message: head fields, then the body.
    void send(uint16_t seqnum, uint16_t opcode, uint16_t status, const QByteArray &payload = QByteArray())
    {
        // The version stays 0x1001 from message(); sequence number, opcode and status are replaced
        // below.
        auto m = message();
        dgcp2_head_t *head = dgcp2_message_get_head(m.get());
        dgcp2_head_set_seqnum(head, seqnum);
        dgcp2_head_set_opcode(head, opcode);
        dgcp2_head_set_status(head, status);
        memcpy(m->body, payload.constData(), size_t(payload.size()));
        // The size field counts head and payload and must equal the datagram's length, or the
        // client drops the message as having an invalid size.
        dgcp2_head_set_size(head, uint16_t(DGCP2_HEAD2_SIZE + payload.size()));
        send(QByteArray(reinterpret_cast<const char *>(m->packet), DGCP2_HEAD2_SIZE + payload.size()));
    }

private:
    // Takes the port in host byte order and converts it here, so callers pass plain numbers.
    static sockaddr_in loopback(uint16_t port)
    {
        sockaddr_in address;
        memset(&address, 0, sizeof address);
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        return address;
    }

    // Owned by this object: opened in the constructor, closed in the destructor.
    int m_socket = -1;
    uint16_t m_port = 0;
    // The destination of send(), filled in by connectClient().
    sockaddr_in m_client{};
};

uint16_t seqnumOf(const QByteArray &datagram)
{
    // The sequence number is big-endian in bytes 4 and 5, so 12 34 reads as 0x1234. The uint8_t
    // casts stop a byte such as 0xFF from being sign-extended into the upper half. The datagram
    // must hold at least 6 bytes.
    return uint16_t((uint8_t(datagram[4]) << 8) | uint8_t(datagram[5]));
}

uint16_t opcodeOf(const QByteArray &datagram)
{
    // The opcode follows the sequence number, big-endian in bytes 6 and 7, so the datagram must
    // hold at least 8 bytes.
    return uint16_t((uint8_t(datagram[6]) << 8) | uint8_t(datagram[7]));
}

// A client that records every event callback.
struct Recorder
{
    // Copies of the event structures in the order they arrived. What a test needs from the message
    // behind the pointer is taken during the callback and kept in statuses.
    std::vector<dgcp2_client_event_info_t> events;
    // Runs parallel to events: entry i belongs to event i. 0xFFFF marks an event that carried no
    // message.
    std::vector<uint16_t> statuses;

    // Static because the client takes a plain function pointer. The object is found through the
    // client's context, so dgcp2_client_set_context must be called before an event can fire, and
    // the Recorder must outlive the client's use of it.
    static void record(dgcp2_client_t *client, const dgcp2_client_event_info_t *info)
    {
        auto *self = static_cast<Recorder *>(dgcp2_client_get_context(client));
        self->events.push_back(*info);
        self->statuses.push_back(info->message ? dgcp2_message_get_status(info->message) : 0xFFFF);
    }
};

} // namespace

// Qt Test runs the private slots as cases in the order they are declared. A slot ending in _data
// fills a table, and the slot of the same name without the suffix runs once for each row.
class TestDanteConmonDgcp2 : public QObject
{
    Q_OBJECT

private slots:
    void prepare_data();
    void prepare();
    void initialisers();
    void instanceIdInHead();
    void versions_data();
    void versions();
    void codes_data();
    void codes();

    void heapLayouts_data();
    void heapLayouts();
    void heapFits();
    void heapReads();
    void heapRefusesItemsPastTheBody_data();
    void heapRefusesItemsPastTheBody();

    void requestSlots();
    void sequenceNumbers();
    void admission_data();
    void admission();
    void connectRefusedAndEarlyEvents();
    void badDatagramsAreDropped();
    void keepalivesAndLostServer();
    void sleepingAndNotConnected();
    void keepalivesIgnoreWallClockSteps_data();
    void keepalivesIgnoreWallClockSteps();

private:
    // Shared by all cases, so log lines from earlier ones can still be there. A case that counts
    // exact occurrences clears it first.
    TestEnv m_env;
};

// Both usable heads give the same packet limit: 20 + 1452 and 10 + 1462 are each 1472. A bodyAt of
// -1 stands for a message without a body.
void TestDanteConmonDgcp2::prepare_data()
{
    QTest::addColumn<int>("headerVersion");
    QTest::addColumn<int>("headSize");
    QTest::addColumn<int>("maxBody");
    QTest::addColumn<int>("bodyAt");
    QTest::newRow("header version 2") << 2 << 20 << 1452 << 20;
    QTest::newRow("header version 1") << 1 << 10 << 1462 << 10;
    QTest::newRow("header version 3 has neither") << 3 << 0 << 0 << -1;
}

void TestDanteConmonDgcp2::prepare()
{
    QFETCH(int, headerVersion);
    QFETCH(int, headSize);
    QFETCH(int, maxBody);
    QFETCH(int, bodyAt);
    // Left uninitialised, so the sizes checked below have to come from dgcp2_message_prepare
    // itself.
    dgcp2_message_t m;
    dgcp2_message_prepare(&m, headerVersion);
    QCOMPARE(int(dgcp2_message_get_head_size(&m)), headSize);
    QCOMPARE(int(dgcp2_message_get_max_body_size(&m)), maxBody);
    // With an unknown head version the body pointer is null, so subtracting the packet's address
    // is left to the other branch.
    if (bodyAt < 0)
        QVERIFY(!dgcp2_message_get_body(&m));
    else
        QCOMPARE(dgcp2_message_get_body(&m) - m.packet, ptrdiff_t(bodyAt));
}

void TestDanteConmonDgcp2::initialisers()
{
    auto request = message();
    // Read as 16-bit big-endian fields: version 1001, size 0014 (the bare 20-byte head), sequence
    // number 0000, opcode 0110, status 0000.
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(request->packet), 10), QByteArray::fromHex("10010014000001100000"));
    QCOMPARE(int(dgcp2_message_get_body_size(request.get())), 0);
    // A non-zero number makes it visible that the response copies it from the request.
    dgcp2_head_set_seqnum(dgcp2_message_get_head(request.get()), 0x1234);

    auto response = message();
    // Version 0 means "answer in the request's version". The response therefore has 1001 again,
    // copies 1234 and 0110, and sets status 0001.
    dgcp2_message_init_response(response.get(), request.get(), 0);
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(response->packet), 10), QByteArray::fromHex("10010014123401100001"));
    // A version other than 0 replaces the request's, as after negotiating a different one.
    dgcp2_message_init_response(response.get(), request.get(), 0x1003);
    QCOMPARE(dgcp2_head_get_version(dgcp2_message_get_const_head(response.get())), uint16_t(0x1003));

    auto event = message();
    // The buffer already holds a request, so the opcode has to change from 0110 to 0101 and the
    // status to 0002, while the sequence number is 0.
    dgcp2_message_init_event(event.get(), 0x1001, 0x0101);
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(event->packet), 10), QByteArray::fromHex("10010014000001010002"));

    // A size field below the head gives an empty body, not a wrapped one.
    dgcp2_head_set_size(dgcp2_message_get_head(event.get()), 12);
    // Computed in 16 bits, 12 - 20 would come out as 65528 and let readers run far past the
    // packet.
    QCOMPARE(int(dgcp2_message_get_body_size(event.get())), 0);
}

void TestDanteConmonDgcp2::instanceIdInHead()
{
    auto m = message();
    const dante_instance_id_t id = {{{1, 2, 3, 4, 5, 6, 7, 8}}, 0x1234};
    dgcp2_head2_set_instance_id(dgcp2_message_get_head2(m.get()), &id);
    // The order differs between memory and packet: the structure ends with 0x1234, while the head
    // stores it first, at byte 10, followed by the eight id bytes up to the head's end at byte 20.
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(m->packet + 10), 10), QByteArray::fromHex("12340102030405060708"));
    dante_instance_id_t back;
    dgcp2_head2_get_client_id(dgcp2_message_get_const_head2(m.get()), &back);
    QCOMPARE(memcmp(&back, &id, sizeof id), 0);
    // Initialising the head leaves the instance id alone.
    dgcp2_message_init_request(m.get(), 0x1001, 0x0001);
    QCOMPARE(dgcp2_head2_get_process_id(dgcp2_message_get_const_head2(m.get())), uint16_t(0x1234));
}

// One table serves three functions, chosen by kind. For "request", value and valueMax are the
// peer's range; otherwise value is a single version and valueMax is unused. The result is a
// version for the two select functions and a status code for "validate", the one kind that also
// checks version.
void TestDanteConmonDgcp2::versions_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("mineMin");
    QTest::addColumn<int>("mineMax");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("valueMax");
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("version");
    // The smaller maximum is min(0x1003, 0x1005) = 0x1003. It is not below the larger minimum,
    // 0x1002, so both sides support it.
    QTest::newRow("overlapping ranges take the smaller maximum") << "request" << 0x1000 << 0x1003 << 0x1002 << 0x1005
                                                                 << 0x1003 << 0;
    // The smaller maximum, 0x1001, lies below the peer's minimum, 0x1002, so no common version
    // exists and 0 reports that.
    QTest::newRow("disjoint ranges give 0") << "request" << 0x1000 << 0x1001 << 0x1002 << 0x1005 << 0 << 0;
    QTest::newRow("response below my minimum") << "response" << 0x1002 << 0x1004 << 0x1001 << 0 << 0 << 0;
    // A peer that is too new is answered with my maximum, while one that is too old, as in the row
    // above, gives 0.
    QTest::newRow("response above my maximum") << "response" << 0x1002 << 0x1004 << 0x1007 << 0 << 0x1004 << 0;
    // Asking for too much is no error: the status is 1, an ordinary response, and the version is
    // lowered from 0x1005 to 0x1003.
    QTest::newRow("validation lowers to the maximum") << "validate" << 0x1001 << 0x1003 << 0x1005 << 0 << 1 << 0x1003;
    // 0x0FFF and the 0x1000 of the next row are both below 0x1001 but give different statuses,
    // 0x14 and 0x16. On refusal the asked version stays as it was.
    QTest::newRow("major below the minimum") << "validate" << 0x1001 << 0x1003 << 0x0FFF << 0 << 0x14 << 0x0FFF;
    QTest::newRow("minor below the minimum") << "validate" << 0x1001 << 0x1003 << 0x1000 << 0 << 0x16 << 0x1000;
}

void TestDanteConmonDgcp2::versions()
{
    QFETCH(QString, kind);
    QFETCH(int, mineMin);
    QFETCH(int, mineMax);
    QFETCH(int, value);
    QFETCH(int, valueMax);
    QFETCH(int, result);
    QFETCH(int, version);
    const dgcp2_version_range_t mine = {uint16_t(mineMin), uint16_t(mineMax)};
    if (kind == "request") {
        const dgcp2_version_range_t peer = {uint16_t(value), uint16_t(valueMax)};
        QCOMPARE(int(dgcp2_select_request_version(&mine, &peer)), result);
    } else if (kind == "response") {
        QCOMPARE(int(dgcp2_select_response_version(&mine, uint16_t(value))), result);
    } else {
        // An in-out value: the function may lower it, so it needs a variable of its own to be
        // compared afterwards.
        uint16_t asked = uint16_t(value);
        QCOMPARE(int(dgcp2_validate_request_version(&mine, &asked)), result);
        QCOMPARE(int(asked), version);
    }
}

// The error mapping covers more codes than the text table: 0x0015 has an error of its own, yet its
// text is the "?" given for a status without a name.
void TestDanteConmonDgcp2::codes_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("text");
    QTest::newRow("response") << 0x0001 << int(AUD_SUCCESS) << "Response";
    QTest::newRow("event") << 0x0002 << int(AUD_SUCCESS) << "Event";
    QTest::newRow("version error 0x0015") << 0x0015 << int(AUD_ERR_VERSION) << "?";
    QTest::newRow("size error 0x0021") << 0x0021 << int(AUD_ERR_MSGSIZE) << "?";
    QTest::newRow("unrecognised opcode") << 0x0031 << int(AUD_ERR_INVALIDDATA) << "Unrecognised opcode";
    QTest::newRow("unsupported opcode") << 0x0032 << int(AUD_ERR_NOTSUPPORTED) << "Unsupported opcode";
    QTest::newRow("data error") << 0x0040 << int(AUD_ERR_INVALIDDATA) << "?";
    QTest::newRow("not connected") << 0x0081 << int(AUD_ERR_NOTCONN) << "Not connected";
    QTest::newRow("too many clients") << 0x0082 << int(AUD_ERR_NOBUFS) << "Too many clients";
    // 0x0015 is a version error but 0x0017 is not, so the codes cannot be mapped by their upper
    // digits alone.
    QTest::newRow("unknown 0x0017") << 0x0017 << int(AUD_ERR_SYSTEM) << "?";
}

void TestDanteConmonDgcp2::codes()
{
    QFETCH(int, status);
    QFETCH(int, error);
    QFETCH(QString, text);
    QCOMPARE(int(dgcp2_status_to_error(uint16_t(status))), error);
    QCOMPARE(QString::fromLatin1(dgcp2_status_to_string(uint16_t(status))), text);
    QCOMPARE(QByteArray(dgcp2_opcode_to_string(0x0000)), QByteArray("Null"));
    QCOMPARE(QByteArray(dgcp2_opcode_to_string(0x0002)), QByteArray("Disconnect"));
    QCOMPARE(QByteArray(dgcp2_opcode_to_string(0x0100)), QByteArray("???"));
}

void TestDanteConmonDgcp2::heapLayouts_data()
{
    // Each row writes what comes before, then the item under test, and gives the
    // item's offset. Pad bytes are not written: they keep the packet's 0xEE.
    QTest::addColumn<Write>("write");
    // The offset the writer reports, counted from the start of the body.
    QTest::addColumn<int>("offset");
    QTest::addColumn<QByteArray>("expected");
    auto u32 = [](dgcp2_message_t *m) {
        // 0xFFFF matches no expected offset, so a write that fails without setting it cannot pass
        // as offset 0.
        uint16_t at = 0xFFFF;
        dgcp2_heap_write_uint32(m, 0xBEEF, &at);
        return at;
    };
    // The explicit Write is needed because a row's value must have exactly the column's type, and
    // a bare lambda does not.
    QTest::newRow("u32 into an empty body") << Write(u32) << 0 << QByteArray("0000beef");
    QTest::newRow("u32 after a one-element array needs no pad")
        << Write([u32](dgcp2_message_t *m) {
               // Two bytes of count and one 2-byte element end at 4, already a multiple of 4.
               dgcp2_heap_write_array16(m, 1, nullptr, nullptr);
               return u32(m);
           })
        << 4 << QByteArray("00010000" "0000beef");
    QTest::newRow("u32 after a two-element array is padded to 8")
        << Write([u32](dgcp2_message_t *m) {
               // Two bytes of count and two elements end at 6. The next multiple of 4 is 8, which
               // leaves the two pad bytes visible as eeee.
               dgcp2_heap_write_array16(m, 2, nullptr, nullptr);
               return u32(m);
           })
        << 8 << QByteArray("000200000000" "eeee" "0000beef");
    auto text = [](const char *value) {
        // Captures the pointer, not the characters, and runs later in heapLayouts(). The argument
        // must therefore be a string literal or something that lives as long.
        return Write([value](dgcp2_message_t *m) {
            uint16_t at = 0xFFFF;
            dgcp2_heap_write_str(m, value, &at);
            return at;
        });
    };
    QTest::newRow("string abc takes 4") << text("abc") << 0 << QByteArray("61626300");
    // Two letters and the terminator make 3 bytes, rounded up to 4.
    QTest::newRow("string ab takes 4 with a pad") << text("ab") << 0 << QByteArray("616200ee");
    // The lone terminator is rounded up to 2, not 4: strings are padded to an even length.
    QTest::newRow("empty string takes 2") << text("") << 0 << QByteArray("00ee");
    QTest::newRow("wide string at offset 2 is padded to 4")
        << Write([](dgcp2_message_t *m) {
               dgcp2_heap_write_fixed_raw(m, 2, nullptr, nullptr);
               uint16_t at = 0xFFFF;
               // Each character takes 4 bytes, so the string starts at a multiple of 4. Two
               // letters and the terminator fill offsets 4 to 16.
               dgcp2_heap_write_wcs32(m, L"en", &at);
               return at;
           })
        << 4 << QByteArray("0000" "eeee" "00000065" "0000006e" "00000000");
    // Reports where the elements begin rather than where the array does, because their alignment
    // is what these rows check. The 12 reserved bytes are not written and stay 0xEE.
    auto array32 = [](dgcp2_message_t *m) {
        dgcp2_heap_array_t array;
        dgcp2_heap_alloc_array32(m, 3, &array);
        return uint16_t(array.elements - m->body);
    };
    // The 2-byte count at offset 0 would put the elements at 2. A zero word after the count moves
    // them to 4, and unlike alignment pads elsewhere it is written.
    QTest::newRow("32-bit array at 0 writes its pad word")
        << Write(array32) << 4 << QByteArray("00030000" "eeeeeeeeeeeeeeeeeeeeeeee");
    QTest::newRow("32-bit array at 2 needs no pad")
        << Write([array32](dgcp2_message_t *m) {
               // With two bytes in front, the count sits at 2 and the elements fall on 4 without a
               // pad word.
               dgcp2_heap_write_fixed_raw(m, 2, nullptr, nullptr);
               return array32(m);
           })
        << 4 << QByteArray("0000" "0003" "eeeeeeeeeeeeeeeeeeeeeeee");
    QTest::newRow("IPv4 address, octets last first")
        << Write([](dgcp2_message_t *m) {
               aud_sockaddr_t address;
               // Family 0002, then port 8850 as 2292, then the octets 20, 1, 168, 192 as 14 01 a8
               // c0.
               aud_sockaddr_init(&address, AUD_AF_INET, "192.168.1.20", 8850);
               uint16_t at = 0xFFFF;
               dgcp2_heap_write_sockaddr(m, &address, &at);
               return at;
           })
        << 0 << QByteArray("000222921401a8c0");
    QTest::newRow("sized raw data with a pad")
        << Write([](dgcp2_message_t *m) {
               uint16_t at = 0xFFFF;
               // The length word holds 3, the data alone. Two bytes of length and three of data
               // make 5, and one pad byte brings the end to 6.
               dgcp2_heap_write_sized_raw(m, 3, "xyz", &at);
               return at;
           })
        << 0 << QByteArray("000378797aee");
}

void TestDanteConmonDgcp2::heapLayouts()
{
    // QFETCH can carry a std::function because of the metatype declared at the top.
    QFETCH(Write, write);
    QFETCH(int, offset);
    QFETCH(QByteArray, expected);
    auto m = message();
    // The write has to run before body() is read, since it is what moves the size field.
    QCOMPARE(int(write(m.get())), offset);
    QCOMPARE(body(m.get()).toHex(), expected);
}

void TestDanteConmonDgcp2::heapFits()
{
    // A socket address reads back as it was; another family has no layout.
    auto m = message();
    aud_sockaddr_t address;
    aud_sockaddr_init(&address, AUD_AF_INET, "192.168.1.20", 8850);
    uint16_t at = 0;
    QCOMPARE(dgcp2_heap_write_sockaddr(m.get(), &address, &at), AUD_SUCCESS);
    aud_sockaddr_t back;
    QCOMPARE(dgcp2_heap_read_sockaddr(m.get(), at, &back), AUD_SUCCESS);
    QVERIFY(aud_sockaddr_equal(&address, &back));
    QCOMPARE(aud_sockaddr_port(&back), uint16_t(8850));
    aud_sockaddr_t local;
    aud_sockaddr_init_unix(&local, "/tmp/x");
    QCOMPARE(dgcp2_heap_write_sockaddr(m.get(), &local, &at), AUD_ERR_NOTSUPPORTED);

    // Room: 6 bytes left at an unaligned end still take a padded u32 (version 2);
    // 4 bytes left at an unaligned end do not (version 1), and nothing changes.
    m = message(2);
    // The body ends at 1446. Rounding up to 1448 and adding 4 gives 1452, exactly the version 2
    // maximum.
    fill(m.get(), 1446);
    QCOMPARE(dgcp2_heap_write_uint32(m.get(), 1, &at), AUD_SUCCESS);
    QCOMPARE(int(dgcp2_message_get_body_size(m.get())), 1452);
    m = message(1);
    // Rounding 1458 up to 1460 and adding 4 gives 1464, past the limit of 1462. Alignment counts
    // from the body's start: measured from the packet's start, 10 + 1458 = 1468 would be aligned
    // and the value would fit.
    fill(m.get(), 1458);
    QCOMPARE(dgcp2_heap_write_uint32(m.get(), 1, &at), AUD_ERR_MSGSIZE);
    // A refused write must not leave its padding behind, so the size is still the head plus the
    // filled bytes.
    QCOMPARE(dgcp2_head_get_size(dgcp2_message_get_const_head(m.get())), uint16_t(10 + 1458));
    // Four letters and a terminator need 5 bytes, one more than is left.
    QCOMPARE(dgcp2_heap_write_str(m.get(), "abcd", &at), AUD_ERR_MSGSIZE);
}

void TestDanteConmonDgcp2::heapReads()
{
    // The three items lie back to back: the array takes 12 bytes from 0, the string 7 plus a pad
    // from 12, and the raw data 5 plus a pad from 20, so the body ends at 26.
    auto m = message();
    const uint16_t values[5] = {1, 2, 3, 4, 5};
    uint16_t arrayAt = 0;
    QCOMPARE(dgcp2_heap_write_array16(m.get(), 5, values, &arrayAt), AUD_SUCCESS);
    uint16_t textAt = 0;
    QCOMPARE(dgcp2_heap_write_str(m.get(), "abcdef", &textAt), AUD_SUCCESS);
    uint16_t rawAt = 0;
    QCOMPARE(dgcp2_heap_write_sized_raw(m.get(), 3, "xyz", &rawAt), AUD_SUCCESS);

    uint16_t copied[2] = {0, 0};
    // Capacity going in, stored count coming out. Five elements are reported though two are
    // copied, which tells the caller that the array was cut short.
    uint16_t count = 2;
    QCOMPARE(dgcp2_heap_read_array16(m.get(), arrayAt, &count, copied), AUD_SUCCESS);
    QCOMPARE(int(count), 5);
    QCOMPARE(copied[0], uint16_t(1));
    QCOMPARE(copied[1], uint16_t(2));

    char text[4];
    // Buffer size going in, full string length coming out, without the terminator. Four bytes take
    // "abc" and its terminator, while 6 is returned for "abcdef".
    size_t size = sizeof text;
    QCOMPARE(dgcp2_heap_read_str(m.get(), textAt, text, &size), AUD_SUCCESS);
    QCOMPARE(QByteArray(text), QByteArray("abc"));
    QCOMPARE(size, size_t(6));

    // Raw data has no terminator. The zeroed buffer supplies the one that the QByteArray below
    // stops at.
    char raw[8] = {};
    uint16_t length = sizeof raw;
    QCOMPARE(dgcp2_heap_read_sized_raw(m.get(), rawAt, &length, raw), AUD_SUCCESS);
    QCOMPARE(int(length), 3);
    QCOMPARE(QByteArray(raw), QByteArray("xyz"));

    uint32_t value = 0;
    // Offset 2 lies within the body but is not a multiple of 4. A bad offset is the caller's
    // mistake and gives AUD_ERR_INVALIDPARAMETER, while bad content gives AUD_ERR_INVALIDDATA.
    QCOMPARE(dgcp2_heap_read_uint32(m.get(), 2, &value), AUD_ERR_INVALIDPARAMETER);
    const uint16_t used = dgcp2_message_get_body_size(m.get());
    // The first offset behind the body, 26, is even, so it is refused for its position and not for
    // its alignment.
    QCOMPARE(dgcp2_heap_read_array16(m.get(), used, &count, copied), AUD_ERR_INVALIDPARAMETER);
    // Strings start at even offsets, so 3 is refused although the body goes on beyond it.
    QCOMPARE(dgcp2_heap_read_str(m.get(), 3, text, &size), AUD_ERR_INVALIDPARAMETER);
    // Starts inside the body at 24, but four bytes would end at 28, beyond 26.
    QCOMPARE(dgcp2_heap_read_fixed_raw(m.get(), used - 2, 4, raw), AUD_ERR_INVALIDPARAMETER);
}

// The offsets are valid and aligned in these rows; it is the body's content that does not hold
// what it announces.
void TestDanteConmonDgcp2::heapRefusesItemsPastTheBody_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("item");
    QTest::addColumn<int>("offset");
    // The length word says 9 but three bytes follow.
    QTest::newRow("sized raw longer than the body") << QByteArray::fromHex("0009616263") << "sized" << 0;
    // Starts at offset 2, and the six letters run to the body's last byte without a zero.
    QTest::newRow("string without terminator") << QByteArray::fromHex("0000616263646566") << "str" << 2;
    QTest::newRow("wide string without terminator") << QByteArray::fromHex("0000006500000066") << "wcs" << 0;
    // Four elements are announced, two are there.
    QTest::newRow("16-bit array counting past the body") << QByteArray::fromHex("000400010002") << "array16" << 0;
    // The count of 2 is followed by the pad word and a single 4-byte element.
    QTest::newRow("32-bit array counting past the body") << QByteArray::fromHex("0002000000000001") << "array32" << 0;
    // Offset 4 is aligned, but two of the four bytes are left.
    QTest::newRow("u32 cut by the body's end") << QByteArray::fromHex("00000000aabb") << "u32" << 4;
    // Family and port are there; the four address bytes are not.
    QTest::newRow("IPv4 address cut by the body's end") << QByteArray::fromHex("00022292") << "sockaddr" << 0;
    // Reading an unknown family is a data error, whereas writing an unsupported one gives
    // AUD_ERR_NOTSUPPORTED.
    QTest::newRow("address of an unknown family") << QByteArray::fromHex("00072292") << "sockaddr" << 0;
}

// The item name selects the reader, with the socket address as the final branch. The readers must
// agree on one error code, so a single comparison at the end covers them all.
void TestDanteConmonDgcp2::heapRefusesItemsPastTheBody()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, item);
    QFETCH(int, offset);
    auto m = received(bytes);
    const uint16_t at = uint16_t(offset);
    aud_error_t result = AUD_SUCCESS;
    if (item == "sized") {
        char data[16];
        uint16_t length = sizeof data;
        result = dgcp2_heap_read_sized_raw(m.get(), at, &length, data);
    } else if (item == "str") {
        // This getter returns a pointer and has no error code, so null is its refusal.
        QVERIFY(!dgcp2_heap_get_str(m.get(), at));
        char text[16];
        size_t size = sizeof text;
        result = dgcp2_heap_read_str(m.get(), at, text, &size);
    } else if (item == "wcs") {
        wchar_t text[16];
        size_t count = 16;
        result = dgcp2_heap_read_wcs32(m.get(), at, text, &count);
    } else if (item == "array16" || item == "array32") {
        dgcp2_heap_array_view_t view;
        result = item == "array16" ? dgcp2_heap_get_array16(m.get(), at, &view)
                                   : dgcp2_heap_get_array32(m.get(), at, &view);
    } else if (item == "u32") {
        uint32_t value;
        result = dgcp2_heap_read_uint32(m.get(), at, &value);
    } else {
        aud_sockaddr_t address;
        result = dgcp2_heap_read_sockaddr(m.get(), at, &address);
    }
    QCOMPARE(result, AUD_ERR_INVALIDDATA);
}

void TestDanteConmonDgcp2::requestSlots()
{
    // A limit of 0 is raised to 1, so a client can always hold at least one request.
    dgcp2_client_t *one = dgcp2_client_new(m_env.env(), 0, 2, 0);
    dgcp2_client_t *three = dgcp2_client_new(m_env.env(), 0, 2, 3);
    QCOMPARE(dgcp2_client_get_request_limit(one), 1u);
    QCOMPARE(dgcp2_client_get_request_limit(three), 3u);
    // No event loop in the environment: an event-loop client cannot be made.
    QVERIFY(!dgcp2_client_new(m_env.env(), 1, 2, 1));

    dgcp2_client_request_t *first = nullptr;
    dgcp2_client_request_t *second = nullptr;
    QCOMPARE(dgcp2_client_allocate_request(one, &first), AUD_SUCCESS);
    // The single slot is still held by first, so the second allocation fails instead of waiting.
    QCOMPARE(dgcp2_client_allocate_request(one, &second), AUD_ERR_NOBUFS);
    dgcp2_client_request_release(first);
    // Releasing a free slot again must do nothing; counting it twice would upset the pending total
    // checked next.
    dgcp2_client_request_release(first);
    QCOMPARE(dgcp2_client_num_requests_pending(one), 0u);
    QCOMPARE(dgcp2_client_allocate_request(one, &second), AUD_SUCCESS);
    // The same slot comes back, so a request pointer must not be used after its release: it may
    // already belong to another request.
    QCOMPARE(second, first);
    dgcp2_client_delete(one);
    dgcp2_client_delete(three);
}

void TestDanteConmonDgcp2::sequenceNumbers()
{
    ScriptedServer server;
    const aud_socket_t socket = server.connectClient();
    dgcp2_client_t *client = dgcp2_client_new(m_env.env(), 0, 2, 1);
    // The client works on the caller's socket, and the 1 makes it connection-oriented, so it must
    // connect before sending other requests.
    QCOMPARE(dgcp2_client_initialise(client, nullptr, socket, 1, 0, nullptr), AUD_SUCCESS);
    // A short send interval of 300 ms brings on a keepalive quickly, while 10 s of permitted
    // silence keeps the quiet server from being given up during the test.
    const aud_utime_t send = {0, 300000};
    const aud_utime_t receive = {10, 0};
    QCOMPARE(dgcp2_client_set_keepalives(client, 0x1001, &send, &receive), AUD_SUCCESS);

    // The connect request carries 0 and the client id (process id = local port).
    dgcp2_client_request_t *request = nullptr;
    QCOMPARE(dgcp2_client_allocate_request(client, &request), AUD_SUCCESS);
    dgcp2_message_init_request(dgcp2_client_request_get_message(request), 0x1001, DGCP2_OPCODE_CONNECT);
    QCOMPARE(dgcp2_client_request_send(request), AUD_SUCCESS);
    const QByteArray connect = server.receive();
    QCOMPARE(seqnumOf(connect), uint16_t(0));
    aud_sockaddr_t local;
    aud_socket_get_name(socket, &local);
    QCOMPARE(uint16_t((uint8_t(connect[10]) << 8) | uint8_t(connect[11])), aud_sockaddr_port(&local));
    // Answers with the connect request's own sequence number, 0, so that the client can match the
    // two.
    server.send(0, DGCP2_OPCODE_CONNECT, DGCP2_SC_RESPONSE);
    QVERIFY(pumpUntil(socket, [&] { dgcp2_client_process(client, nullptr); },
                      [&] { return dgcp2_client_get_state(client) == DGCP2_CLIENT_STATE_CONNECTED; }));

    // Nothing sent for longer than the send interval: a keepalive, number 1.
    QTest::qWait(350);
    // Receives the time at which the client next needs attention. It starts at zero so that the
    // check below shows it was filled in.
    aud_utime_t next = {0, 0};
    QCOMPARE(dgcp2_client_process(client, &next), AUD_SUCCESS);
    const QByteArray keepalive = server.receive();
    QCOMPARE(opcodeOf(keepalive), uint16_t(DGCP2_OPCODE_NULL));
    QCOMPARE(seqnumOf(keepalive), uint16_t(1));
    QVERIFY(next.tv_sec != 0);

    // The limit is one request, so this succeeds because the connect response has already freed
    // the slot.
    QCOMPARE(dgcp2_client_allocate_request(client, &request), AUD_SUCCESS);
    dgcp2_message_init_request(dgcp2_client_request_get_message(request), 0x1001, 0x0110);
    QCOMPARE(dgcp2_client_request_send(request), AUD_SUCCESS);
    QCOMPARE(seqnumOf(server.receive()), uint16_t(2));
    // The server never answers this request; cancelling frees the one slot for the loop below.
    dgcp2_client_request_cancel(request);

    // 16-bit numbers wrap to 0; terminating starts them again.
    client->next_seqnum = 0xFFFF;
    for (uint16_t expected : {uint16_t(0xFFFF), uint16_t(0)}) {
        QCOMPARE(dgcp2_client_allocate_request(client, &request), AUD_SUCCESS);
        dgcp2_message_init_request(dgcp2_client_request_get_message(request), 0x1001, 0x0110);
        QCOMPARE(dgcp2_client_request_send(request), AUD_SUCCESS);
        QCOMPARE(seqnumOf(server.receive()), expected);
        dgcp2_client_request_cancel(request);
    }
    dgcp2_client_terminate(client);
    QCOMPARE(int(client->next_seqnum), 0);
    dgcp2_client_delete(client);
    // aud_socket_close takes a pointer to the handle, and socket is const, so a copy is closed.
    // The client is deleted first because it still refers to the socket.
    aud_socket_t closing = socket;
    aud_socket_close(&closing);
}

// As the row names show, states 0 to 3 are disconnected, connecting, connected and disconnecting;
// opcodes 1 and 2 are connect and disconnect. A connectionless client refuses those two with
// AUD_ERR_INVALIDPARAMETER whatever its state, while a request sent at the wrong moment gives
// AUD_ERR_INVALIDSTATE.
void TestDanteConmonDgcp2::admission_data()
{
    QTest::addColumn<bool>("connectionOriented");
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("opcode");
    QTest::addColumn<int>("result");
    const int other = 0x0110;
    QTest::newRow("connectionless connect") << false << 0 << 1 << int(AUD_ERR_INVALIDPARAMETER);
    QTest::newRow("connectionless disconnect") << false << 2 << 2 << int(AUD_ERR_INVALIDPARAMETER);
    QTest::newRow("connectionless other") << false << 0 << other << int(AUD_SUCCESS);
    QTest::newRow("disconnected connect") << true << 0 << 1 << int(AUD_SUCCESS);
    QTest::newRow("disconnected disconnect") << true << 0 << 2 << int(AUD_ERR_INVALIDSTATE);
    QTest::newRow("disconnected other") << true << 0 << other << int(AUD_ERR_INVALIDSTATE);
    QTest::newRow("connecting connect") << true << 1 << 1 << int(AUD_ERR_INVALIDSTATE);
    // Disconnecting is accepted before the connect has been answered, so an attempt can be
    // abandoned.
    QTest::newRow("connecting disconnect") << true << 1 << 2 << int(AUD_SUCCESS);
    QTest::newRow("connecting other") << true << 1 << other << int(AUD_ERR_INVALIDSTATE);
    QTest::newRow("connected connect") << true << 2 << 1 << int(AUD_ERR_INVALIDSTATE);
    QTest::newRow("connected other") << true << 2 << other << int(AUD_SUCCESS);
    QTest::newRow("disconnecting other") << true << 3 << other << int(AUD_ERR_INVALIDSTATE);
}

void TestDanteConmonDgcp2::admission()
{
    QFETCH(bool, connectionOriented);
    QFETCH(int, state);
    QFETCH(int, opcode);
    QFETCH(int, result);
    ScriptedServer server;
    const aud_socket_t socket = server.connectClient();
    dgcp2_client_t *client = dgcp2_client_new(m_env.env(), 0, 2, 1);
    QCOMPARE(dgcp2_client_initialise(client, nullptr, socket, connectionOriented, 0, nullptr), AUD_SUCCESS);
    // Forced after initialisation, so that each state can be tested without the exchange that
    // leads to it.
    client->state = dgcp2_client_state_t(state);
    QCOMPARE(int(dgcp2_client_opcode_ok(client, uint16_t(opcode))), result);
    // A refused request leaves no slot pending.
    dgcp2_client_request_t *request = nullptr;
    QCOMPARE(dgcp2_client_allocate_request(client, &request), AUD_SUCCESS);
    dgcp2_message_init_request(dgcp2_client_request_get_message(request), 0x1001, uint16_t(opcode));
    const aud_error_t sent = dgcp2_client_request_send(request);
    // Sending must apply the same rule as dgcp2_client_opcode_ok. The send result is compared on
    // refused rows alone.
    if (result != AUD_SUCCESS) {
        QCOMPARE(int(sent), result);
        // The refused send gives the slot back itself, so the caller has nothing to cancel.
        QCOMPARE(dgcp2_client_num_requests_pending(client), 0u);
    }
    dgcp2_client_delete(client);
    aud_socket_t closing = socket;
    aud_socket_close(&closing);
}

void TestDanteConmonDgcp2::connectRefusedAndEarlyEvents()
{
    ScriptedServer server;
    const aud_socket_t socket = server.connectClient();
    dgcp2_client_t *client = dgcp2_client_new(m_env.env(), 0, 2, 1);
    Recorder recorder;
    // Context and callback are set before the first send, because sending the connect request
    // already raises an event.
    dgcp2_client_set_context(client, &recorder);
    dgcp2_client_set_event_cb(client, Recorder::record);
    QCOMPARE(dgcp2_client_initialise(client, nullptr, socket, 1, 0, nullptr), AUD_SUCCESS);
    dgcp2_client_request_t *request = nullptr;
    dgcp2_client_allocate_request(client, &request);
    dgcp2_message_init_request(dgcp2_client_request_get_message(request), 0x1001, DGCP2_OPCODE_CONNECT);
    QCOMPARE(dgcp2_client_request_send(request), AUD_SUCCESS);
    // The move to connecting is reported from within dgcp2_client_request_send, before any answer
    // is processed.
    QCOMPARE(recorder.events.size(), size_t(1));
    QCOMPARE(recorder.events[0].flags, uint32_t(DGCP2_CLIENT_EVENT_FLAG_STATE_CHANGED));
    // Takes the connect request off the server's socket; its content is checked in
    // sequenceNumbers().
    server.receive();

    // An event before the connection is complete reaches nobody.
    server.send(0, 0x0101, DGCP2_SC_EVENT);
    // Sent after the early event, so if that event were passed on, it would be recorded second and
    // the flags checked below would not match.
    server.send(0, DGCP2_OPCODE_CONNECT, DGCP2_SC_TOO_MANY_CLIENTS);
    QVERIFY(pumpUntil(socket, [&] { dgcp2_client_process(client, nullptr); },
                      [&] { return recorder.events.size() >= 2; }));
    QCOMPARE(recorder.events.size(), size_t(2));
    QCOMPARE(recorder.events[1].flags,
             uint32_t(DGCP2_CLIENT_EVENT_FLAG_STATE_CHANGED | DGCP2_CLIENT_EVENT_FLAG_RESPONSE));
    QCOMPARE(recorder.statuses[1], uint16_t(DGCP2_SC_TOO_MANY_CLIENTS));
    QCOMPARE(dgcp2_client_get_state(client), DGCP2_CLIENT_STATE_DISCONNECTED);
    // A refusal completes the request like any other answer and frees its slot.
    QCOMPARE(dgcp2_client_num_requests_pending(client), 0u);
    dgcp2_client_delete(client);
    aud_socket_t closing = socket;
    aud_socket_close(&closing);
}

void TestDanteConmonDgcp2::badDatagramsAreDropped()
{
    ScriptedServer server;
    const aud_socket_t socket = server.connectClient();
    dgcp2_client_t *client = dgcp2_client_new(m_env.env(), 0, 2, 1);
    Recorder recorder;
    dgcp2_client_set_context(client, &recorder);
    dgcp2_client_set_event_cb(client, Recorder::record);
    QCOMPARE(dgcp2_client_initialise(client, nullptr, socket, 1, 0, nullptr), AUD_SUCCESS);
    // Events are passed on when connected, and this test needs one to get through.
    client->state = DGCP2_CLIENT_STATE_CONNECTED;
    // The counts below are exact, so lines logged by earlier cases must go.
    m_env.clear();

    // One byte short of the 20-byte head.
    server.send(QByteArray(19, '\0'));
    QByteArray wrongSize(30, '\0');
    // Bytes 2 and 3 hold the size, so this makes it 28 in a datagram of 30 bytes.
    wrongSize[3] = 28;
    server.send(wrongSize);
    // The valid event goes last: once it is recorded, the two bad datagrams have been read and
    // dropped before it.
    server.send(0, 0x0100, DGCP2_SC_EVENT);
    QVERIFY(pumpUntil(socket, [&] { dgcp2_client_process(client, nullptr); },
                      [&] { return !recorder.events.empty(); }));
    QCOMPARE(recorder.events[0].flags, uint32_t(DGCP2_CLIENT_EVENT_FLAG_EVENT));
    QCOMPARE(m_env.count("dgcp2_client_process: message too small (19 < 20)"), 1);
    QCOMPARE(m_env.count("dgcp2_client_process: invalid size in message (msg=28, recved=30)"), 1);
    dgcp2_client_delete(client);
    aud_socket_t closing = socket;
    aud_socket_close(&closing);
}

void TestDanteConmonDgcp2::keepalivesAndLostServer()
{
    // The manager's 10 s and 31 s, scaled down a hundredfold.
    ScriptedServer server;
    const aud_socket_t socket = server.connectClient();
    dgcp2_client_t *client = dgcp2_client_new(m_env.env(), 0, 2, 1);
    Recorder recorder;
    dgcp2_client_set_context(client, &recorder);
    dgcp2_client_set_event_cb(client, Recorder::record);
    QCOMPARE(dgcp2_client_initialise(client, nullptr, socket, 1, 0, nullptr), AUD_SUCCESS);
    const aud_utime_t send = {0, 100000};
    const aud_utime_t receive = {0, 310000};
    QCOMPARE(dgcp2_client_set_keepalives(client, 0x1001, &send, &receive), AUD_SUCCESS);
    client->state = DGCP2_CLIENT_STATE_CONNECTED;
    // Forcing the state skips the traffic that would have set these times, so both intervals are
    // started here, on the monotonic clock that the client compares with.
    aud_utime_get_monotonic(&client->last_send_time);
    aud_utime_get_monotonic(&client->last_receive_time);

    int keepalives = 0;
    QVERIFY(pumpUntil(
        socket,
        [&] {
            dgcp2_client_process(client, nullptr);
            // Polls without waiting, so counting the keepalives does not hold up the client's
            // timers.
            while (!server.receive(0).isEmpty())
                ++keepalives;
        },
        [&] { return dgcp2_client_get_state(client) == DGCP2_CLIENT_STATE_DISCONNECTED; }, 2000));
    // One every 100 ms of the 310 ms (fewer when the machine is slow), never more.
    QVERIFY2(keepalives >= 1 && keepalives <= 4, qPrintable(QString::number(keepalives)));
    // The loss is reported once, although the client may be processed again afterwards.
    QCOMPARE(recorder.events.size(), size_t(1));
    QCOMPARE(recorder.events[0].flags,
             uint32_t(DGCP2_CLIENT_EVENT_FLAG_STATE_CHANGED | DGCP2_CLIENT_EVENT_FLAG_CONNECTION_LOST));
    QCOMPARE(recorder.events[0].result, aud_error_t(AUD_ERR_TIMEDOUT));
    dgcp2_client_delete(client);
    aud_socket_t closing = socket;
    aud_socket_close(&closing);
}

void TestDanteConmonDgcp2::sleepingAndNotConnected()
{
    ScriptedServer server;
    const aud_socket_t socket = server.connectClient();
    dgcp2_client_t *client = dgcp2_client_new(m_env.env(), 0, 2, 1);
    QCOMPARE(dgcp2_client_initialise(client, nullptr, socket, 1, 0, nullptr), AUD_SUCCESS);
    // Limits this long do not run out during the test. Silence is simulated by moving
    // last_receive_time back.
    const aud_utime_t send = {10, 0};
    const aud_utime_t receive = {31, 0};
    QCOMPARE(dgcp2_client_set_keepalives(client, 0x1001, &send, &receive), AUD_SUCCESS);
    client->state = DGCP2_CLIENT_STATE_CONNECTED;
    client->last_send_time = nowPlusMs(0);

    // A NOT_CONNECTED answer does not count as hearing from the server.
    client->last_receive_time = nowPlusMs(-20000);
    const aud_utime_t before = client->last_receive_time;
    // No request has number 0x4444, so the client logs it, and that line tells the pump that the
    // datagram was handled.
    server.send(0x4444, 0x0110, DGCP2_SC_NOT_CONNECTED);
    QVERIFY(pumpUntil(socket, [&] { dgcp2_client_process(client, nullptr); },
                      [&] { return m_env.count("seqnum 0x4444") > 0; }));
    QCOMPARE(aud_utime_compare(&client->last_receive_time, &before), 0);

    // Asleep, the silence does not count; waking restarts the receive clock.
    client->last_receive_time = nowPlusMs(-40000);
    dgcp2_client_set_sleeping(client, 1);
    QCOMPARE(dgcp2_client_check_keepalives(client), AUD_SUCCESS);
    QCOMPARE(dgcp2_client_get_state(client), DGCP2_CLIENT_STATE_CONNECTED);
    dgcp2_client_set_sleeping(client, 0);
    // The receive time must be later than one second ago, which proves that waking replaced the
    // 40-second-old value with about now.
    const aud_utime_t woken = nowPlusMs(-1000);
    QVERIFY(aud_utime_compare(&client->last_receive_time, &woken) > 0);
    // Awake again, this check passes because of the restarted clock; the old time would have ended
    // the connection.
    QCOMPARE(dgcp2_client_check_keepalives(client), AUD_SUCCESS);
    QCOMPARE(dgcp2_client_get_state(client), DGCP2_CLIENT_STATE_CONNECTED);
    dgcp2_client_delete(client);
    aud_socket_t closing = socket;
    aud_socket_close(&closing);
}

void TestDanteConmonDgcp2::keepalivesIgnoreWallClockSteps_data()
{
    // The step is in seconds, so 3600 is an hour, while receiveMs is in milliseconds.
    QTest::addColumn<qint64>("step");
    QTest::addColumn<int>("receiveMs");
    QTest::addColumn<bool>("lost");
    // The check right after the step: 31 s of silence cannot have passed.
    QTest::newRow("an hour forward does not lose a server just heard") << qint64(3600) << 31000 << false;
    // 310 ms of silence run out on their own; the pump's bound only shows a hang.
    QTest::newRow("an hour back does not keep a silent server") << qint64(-3600) << 310 << true;
}

void TestDanteConmonDgcp2::keepalivesIgnoreWallClockSteps()
{
    QFETCH(qint64, step);
    QFETCH(int, receiveMs);
    QFETCH(bool, lost);
    ScriptedServer server;
    const aud_socket_t socket = server.connectClient();
    dgcp2_client_t *client = dgcp2_client_new(m_env.env(), 0, 2, 1);
    QCOMPARE(dgcp2_client_initialise(client, nullptr, socket, 1, 0, nullptr), AUD_SUCCESS);
    const aud_utime_t send = {10, 0};
    // 31000 becomes {31, 0} and 310 becomes {0, 310000}.
    const aud_utime_t receive = {receiveMs / 1000, (receiveMs % 1000) * 1000};
    QCOMPARE(dgcp2_client_set_keepalives(client, 0x1001, &send, &receive), AUD_SUCCESS);
    client->state = DGCP2_CLIENT_STATE_CONNECTED;
    // Waking starts the receive clock: the client reads it itself.
    dgcp2_client_set_sleeping(client, 1);
    // Setting last_receive_time from the test would put the test's choice of clock in place of the
    // client's and hide what is being checked.
    dgcp2_client_set_sleeping(client, 0);
    // The step comes after the client has read its clock, so it falls between the start of the
    // silence and the checks. The object stays alive to the end of the test.
    WallClockStep stepped(step);
    // Passes in both rows: right after the step, neither 31 s nor 310 ms of real time has gone by.
    QCOMPARE(dgcp2_client_check_keepalives(client), AUD_SUCCESS);
    if (lost) {
        // Checks keepalives without processing the socket, so the limit running out is what
        // changes the state.
        QVERIFY(pumpUntil(socket, [&] { dgcp2_client_check_keepalives(client); },
                          [&] { return dgcp2_client_get_state(client) == DGCP2_CLIENT_STATE_DISCONNECTED; }, 5000));
    } else {
        QCOMPARE(dgcp2_client_get_state(client), DGCP2_CLIENT_STATE_CONNECTED);
    }
    dgcp2_client_delete(client);
    aud_socket_t closing = socket;
    aud_socket_close(&closing);
}

// Runs without a GUI application. The moc include that follows is needed because the Q_OBJECT
// class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestDanteConmonDgcp2)
#include "tst_dante_conmon_dgcp2.moc"
