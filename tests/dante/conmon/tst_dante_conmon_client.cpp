// The ConMon client end to end against our own ConMon server on 127.0.0.1:8900, in a
// network namespace of its own: connection and sequence numbers, the request table,
// the version fallback, registrations, subscriptions, control messages answered by
// a device's status, server events, the refused port, automatic reconnection, the
// request checks, and sockets select cannot watch kept out of the caller's set.

#include "ClientTestSupport.h"

#include "dante/WallClockStep.h"

#include "dante/platform_shared/aud_socket.h"
#include "dante/src/conmon/conmon_audinate.h"
#include "dante/src/conmon_client/conmon_client_private.h"
#include "dante/peers/ConmonTestServer.h"
#include "dante/peers/NetnsLoopback.h"
#include "support/RootTests.h"

#include <QtTest>

#include <arpa/inet.h>
#include <cstring>
#include <unistd.h>

namespace {

// Empty when main got the process into its own network namespace, otherwise the reason why not.
// main can only store it, since a skip needs a running test; initTestCase turns it into one.
std::string g_skipReason;

// Two devices that differ in both the eight device id bytes and the process id, so a lookup that
// returns the wrong device shows up in a comparison. Together the two parts are the 10 bytes the
// tests compare.
const dante_instance_id_t kStageBox = {{{0x00, 0x1d, 0xc1, 0x10, 0x20, 0x30, 0x40, 0x50}}, 0x0022};
const dante_instance_id_t kAmp = {{{0x00, 0x1d, 0xc1, 0x60, 0x70, 0x80, 0x90, 0xa0}}, 0x0033};

// What the client reports through its callbacks.
struct Observed
{
    // One delivered message, reduced to values copied inside the callback. The tests look at it
    // after conmon_client_process has returned, when the head, the body and the sender's name can
    // no longer be relied on.
    struct Message
    {
        uint16_t channelType;
        uint16_t origin;
        dante_instance_id_t source;
        uint16_t audinateType;
        uint32_t rate;
        QByteArray deviceName; // as the client names the sender during the callback
    };

    // In order of arrival. An id is a handle that can come back for a later request, so one id may
    // stand for two answers unless the list is cleared in between.
    std::vector<std::pair<conmon_client_request_id_t, aud_error_t>> responses;
    // One inner vector for each call of the callback: the outer size tells how often the client
    // reported a change, the inner entries tell what changed in that call.
    std::vector<std::vector<conmon_client_subscription>> subscriptionChanges;
    std::vector<Message> messages;
    // Counts callback calls, not transitions. stateChecks connects by hand and expects 0, while
    // the automatic connection of autoConnectTimesOutAndReconnects raises it to 3.
    int stateChanges = 0;
    int networksChanges = 0;
    int nameChanges = 0;
    int domainChanges = 0;
    QByteArray nameSeenInCallback;
    // Makes the next onResponse disconnect and connect again from inside the callback, once.
    bool reconnectInCallback = false;

    bool answered(conmon_client_request_id_t id) const
    {
        for (const auto &response : responses) {
            if (response.first == id)
                return true;
        }
        return false;
    }
    // Gives the first result recorded for the id, or -1 while there is none. Wait with answered or
    // a round trip before relying on it.
    aud_error_t resultOf(conmon_client_request_id_t id) const
    {
        for (const auto &response : responses) {
            if (response.first == id)
                return response.second;
        }
        return -1;
    }
};

// Works only for clients made by newClient, which sets m_seen as their context; the cast has no
// way to notice a different pointer.
Observed *observed(conmon_client *client)
{
    return static_cast<Observed *>(conmon_client_context(client));
}

// Records the answer before anything else, so the test still sees it when the callback goes on to
// tear down the connection that delivered it.
void onResponse(conmon_client *client, conmon_client_request_id_t id, aud_error_t result)
{
    Observed *seen = observed(client);
    seen->responses.emplace_back(id, result);
    if (seen->reconnectInCallback) {
        // Cleared before the new connect, so that an answer to the second attempt could not start
        // a third one.
        seen->reconnectInCallback = false;
        conmon_client_disconnect(client);
        conmon_client_connect(client, onResponse, nullptr);
    }
}

// Runs while the client dispatches the message. The sample rate is read only from a sample rate
// status, because another message type has another body layout; for those the rate stays 0.
void onMessage(conmon_client *client, uint16_t channelType, uint16_t origin, const conmon_message_head *head,
               const conmon_message_body_t *body)
{
    Observed::Message message;
    message.channelType = channelType;
    message.origin = origin;
    conmon_message_head_get_instance_id(head, &message.source);
    message.audinateType = conmon_audinate_message_get_type(body);
    message.rate = message.audinateType == CONMON_AUDINATE_MESSAGE_TYPE_SRATE_STATUS
                       ? conmon_audinate_srate_get_current(body)
                       : 0;
    // The lookup has to happen here: for a sender without a subscription the name is known only
    // during the dispatch. A null result becomes an empty QByteArray, which is what the tests
    // check for an unnamed sender.
    message.deviceName = QByteArray(conmon_client_device_name_for_instance_id(client, &message.source));
    observed(client)->messages.push_back(message);
}

// Copies the structures instead of keeping the client's pointers, so an earlier report keeps its
// old status when the same subscription changes later.
void onSubscriptions(conmon_client *client, unsigned int count, const conmon_client_subscription *const *changed)
{
    std::vector<conmon_client_subscription> copies;
    for (unsigned int i = 0; i < count; ++i)
        copies.push_back(*changed[i]);
    observed(client)->subscriptionChanges.push_back(copies);
}

void onState(conmon_client *client)
{
    ++observed(client)->stateChanges;
}

void onNetworks(conmon_client *client)
{
    ++observed(client)->networksChanges;
}

// Reads the name from the client within the callback, which shows that the client stores the new
// name before it reports the change. Reading it only afterwards would not reveal the order.
void onName(conmon_client *client)
{
    ++observed(client)->nameChanges;
    observed(client)->nameSeenInCallback = QByteArray(conmon_client_get_dante_device_name(client));
}

void onDomain(conmon_client *client)
{
    ++observed(client)->domainChanges;
}

// Builds the body with the library's own writer and cuts it to the size the body reports. The rest
// of the local buffer is never initialised, so it must not be sent.
ConmonTestServer::Bytes srateStatus(uint32_t current)
{
    conmon_message_body_t body;
    const uint32_t rates[3] = {44100, 48000, 96000};
    conmon_audinate_init_srate_status(&body, 0, current, current, 3, rates);
    const size_t size = conmon_audinate_srate_status_get_size(&body);
    return ConmonTestServer::Bytes(body.data, body.data + size);
}

// Lays 16-bit words down in the byte order of the machine, as the client writes its request
// headers. On a little-endian host 0x1500 becomes the bytes 00 15.
QByteArray hostBytes(std::initializer_list<uint16_t> words)
{
    QByteArray bytes;
    for (uint16_t word : words)
        bytes.append(reinterpret_cast<const char *>(&word), sizeof word);
    return bytes;
}

// Fills the text up with NUL bytes to a fixed width: "MeshlookTest" has 12 letters, so a width of
// 32 adds 20 NULs. The text must not be longer than the width.
QByteArray textField(const char *text, int size)
{
    QByteArray field(text);
    return field + QByteArray(size - field.size(), '\0');
}

// The opcode is the fourth 16-bit word, after version, size and sequence number, hence offset 6.
// The datagram must hold at least 8 bytes. Copying with memcpy avoids a read from an unaligned
// address.
uint16_t opcodeOf(const ConmonTestServer::Bytes &datagram)
{
    uint16_t opcode;
    memcpy(&opcode, datagram.data() + 6, sizeof opcode);
    return opcode;
}

} // namespace

// Each test scripts m_server first, then connects m_client and drives it by hand: the client acts
// only when a test calls conmon_client_process, directly or through pump. Its callbacks write into
// m_seen, and the server keeps the datagrams it received, so both ends can be checked. To show
// that something did not happen, a test makes a round trip first, so that an event still under way
// is not mistaken for an absent one. init and cleanup give each test a fresh server script, empty
// records and no client.
class TestDanteConmonClient : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void connectAndReadServer_data();
    void connectAndReadServer();
    void eleventhRequestFails();
    void fireAndForget();
    void versionFallback();
    void controlMessageAnsweredByStatus();
    void sendMessageAnswers_data();
    void sendMessageAnswers();
    void serverEvents();
    void channelMessagesWithoutCallback();
    void stoppedServerRefusesTheConnect();
    void stateChecks();
    void autoConnectTimesOutAndReconnects();
    void connectWaitIgnoresAWallClockStep();
    void disconnectDropsRegistrations();
    void connectCallbackThatReconnects();
    void requestChecks();
    void socketsAboveTheSelectLimitAreLeftOut_data();
    void socketsAboveTheSelectLimitAreLeftOut();

private:
    conmon_client *newClient(const char *name, const conmon_client_config *config = nullptr);
    bool pump(const std::function<bool()> &done, int timeoutMs = 3000);
    void connectClient();
    // A round trip with the server: events it sent earlier have arrived after it.
    void roundTrip();

    ConmonTestServer m_server;
    TestEnv m_env;
    // Every client holds the address of this member as its context. init therefore assigns a new
    // value to it instead of replacing the object.
    Observed m_seen;
    conmon_client *m_client = nullptr;
};

// A skip or a failure here keeps Qt Test from running any of the test functions, so none of them
// runs outside the namespace or without a server.
void TestDanteConmonClient::initTestCase()
{
    if (!g_skipReason.empty())
        MESHLOOK_SKIP_NEEDS_ROOT(g_skipReason.c_str());
    QVERIFY(m_server.start());
}

void TestDanteConmonClient::init()
{
    m_server.reset();
    // Needed for each test, not just once, because stoppedServerRefusesTheConnect leaves the
    // server stopped.
    if (!m_server.start())
        QFAIL("the server cannot have its port");
    // Drops the answers of the previous test as well. Handles are addresses that may be reused, so
    // an old entry could pass for a new answer.
    m_seen = Observed();
    m_env.clear();
}

void TestDanteConmonClient::cleanup()
{
    // A client with an open socket says goodbye; let it arrive before the next test.
    const bool open = m_client && conmon_client_get_socket(m_client) >= 0 && m_server.running();
    // Taken before the delete, since the goodbye is sent during it. With 5 datagrams so far the
    // wait is for the sixth. A goodbye arriving later could appear among the datagrams of the next
    // test, which counts them and picks them by position.
    const size_t before = m_server.received().size();
    conmon_client_delete(m_client);
    m_client = nullptr;
    if (open)
        m_server.waitForReceived(before + 1, 1000);
}

// With a config the name argument is ignored, as the config carries its own. On failure it returns
// null, so callers check the result before use. The message callback is not set here; it belongs
// to a registration.
conmon_client *TestDanteConmonClient::newClient(const char *name, const conmon_client_config *config)
{
    conmon_client *client = nullptr;
    const aud_error_t result = config ? conmon_client_new_config(m_env.env(), config, &client)
                                      : conmon_client_new(m_env.env(), &client, name);
    if (result != AUD_SUCCESS)
        return nullptr;
    conmon_client_set_context(client, &m_seen);
    conmon_client_set_subscriptions_changed_callback(client, onSubscriptions);
    conmon_client_set_connection_state_changed_callback(client, onState);
    conmon_client_set_networks_changed_callback(client, onNetworks);
    conmon_client_set_dante_device_name_changed_callback(client, onName);
    conmon_client_set_dns_domain_name_changed_callback(client, onDomain);
    return client;
}

// Looks up the socket once, at the call, and leaves the waiting to pumpUntil. A test that expects
// the client to stop by itself uses done to say when to look, and the time-out bounds a wait that
// never ends.
bool TestDanteConmonClient::pump(const std::function<bool()> &done, int timeoutMs)
{
    return pumpUntil(conmon_client_get_socket(m_client), [this] { conmon_client_process(m_client); }, done, timeoutMs);
}

// Connects by hand and waits for the answer. A test that needs a certain name or config creates
// m_client first. A failing check returns from this helper only, so the calling test carries on
// after it.
void TestDanteConmonClient::connectClient()
{
    if (!m_client)
        m_client = newClient("MeshlookTest");
    QVERIFY(m_client);
    // Every connect hands out the same connect record.
    m_seen.responses.clear();
    // Without the clearing above, a second connect in one test, as in
    // disconnectDropsRegistrations, would find its handle already answered by the first and return
    // before the connection is up.
    conmon_client_request_id_t id = nullptr;
    QCOMPARE(conmon_client_connect(m_client, onResponse, &id), AUD_SUCCESS);
    QVERIFY(pump([&] { return m_seen.answered(id); }));
    QCOMPARE(m_seen.resultOf(id), aud_error_t(AUD_SUCCESS));
    QCOMPARE(conmon_client_state(m_client), CONMON_CLIENT_CONNECTED);
}

// Relies on the server answering in order: whatever it sent before the answer to the no-op has
// been processed too. It needs a connected client and a server that is not silent, and it uses up
// one sequence number and one received datagram.
void TestDanteConmonClient::roundTrip()
{
    conmon_client_request_id_t id = nullptr;
    QCOMPARE(conmon_client_send_noop(m_client, onResponse, &id), AUD_SUCCESS);
    QVERIFY(pump([&] { return m_seen.answered(id); }));
}

// Runs the same checks against two responses. The one laid out by hand does not pass through the
// writer of the formats, so an error shared by writer and reader cannot hide.
void TestDanteConmonClient::connectAndReadServer_data()
{
    QTest::addColumn<bool>("handWritten");
    QTest::newRow("response from the formats' writer") << false;
    QTest::newRow("response laid out by hand") << true;
}

void TestDanteConmonClient::connectAndReadServer()
{
    QFETCH(bool, handWritten);
    // The script and the networks must be in place before the connect, because the client learns
    // its name, domain, version and networks from the connect response.
    m_server.setHandWrittenConnectResponse(handWritten);
    conmon_networks_t networks;
    memset(&networks, 0, sizeof networks);
    networks.num_networks = 1;
    networks.networks[0].interface_index = 1;
    networks.networks[0].is_up = 1;
    networks.networks[0].ip_address = htonl(INADDR_LOOPBACK);
    m_server.setNetworks(networks);
    connectClient();

    // The first message of a client carries sequence number 1.
    const QByteArray expected = hostBytes({0x1500, 44, 1, 0x0100, 0}) + textField("MeshlookTest", 32)
        + hostBytes({0});
    // The size word 44 adds up from five header words (10 bytes), the name field (32) and one last
    // word (2). That last word, at offset 42, is the keepalive: 0 for a connect by hand, 10 in the
    // automatic case. Hex makes a mismatch readable.
    QCOMPARE(toBytes(m_server.received().at(0)).toHex(), expected.toHex());

    QCOMPARE(QByteArray(conmon_client_get_dante_device_name(m_client)), QByteArray("meshlook-host"));
    QCOMPARE(QByteArray(conmon_client_get_dns_domain_name(m_client)),
             QByteArray(handWritten ? "hand.written." : "local."));
    const dante_instance_id_t *id = conmon_client_get_instance_id(m_client);
    QVERIFY(id);
    QCOMPARE(int(id->process_id), 0x0101);
    QCOMPARE(int(id->device_id.data[2]), 0xc1);
    const conmon_server_version_t *version = conmon_client_get_server_version(m_client);
    // The two rows expect different numbers in every version field checked here, so a value taken
    // from the wrong response or the wrong offset fails at least one of them.
    QCOMPARE(int(version->major), handWritten ? 3 : 4);
    QCOMPARE(int(version->build), handWritten ? 77 : 7);
    QCOMPARE(*conmon_client_get_server_version_build(m_client), handWritten ? 0x00ABCDEFu : 1234u);
    const conmon_networks_t *learned = conmon_client_get_networks(m_client);
    QCOMPARE(int(learned->num_networks), 1);
    QCOMPARE(learned->networks[0].ip_address, uint32_t(htonl(INADDR_LOOPBACK)));
    // The next message takes the next number.
    roundTrip();
    uint16_t seqnum;
    // The sequence number is the third 16-bit word, at offset 4. The connect used 1, so the no-op
    // of the round trip must carry 2.
    memcpy(&seqnum, m_server.received().back().data() + 4, sizeof seqnum);
    QCOMPARE(int(seqnum), 2);
}

void TestDanteConmonClient::eleventhRequestFails()
{
    connectClient();
    // On a connected client the call leaves the limit alone and returns the one in force, as
    // stateChecks also shows with 12 against 4. So 10 requests fit, not 20.
    QCOMPARE(conmon_client_set_request_limit(m_client, 20), 10u);
    // Only after the connect, which needs an answer. From here on no request is completed, so each
    // one keeps its place in the table.
    m_server.setSilent(true);
    for (int i = 0; i < 10; ++i) {
        conmon_client_request_id_t id = nullptr;
        QCOMPARE(conmon_client_send_noop(m_client, onResponse, &id), AUD_SUCCESS);
    }
    conmon_client_request_id_t eleventh = nullptr;
    QCOMPARE(conmon_client_send_noop(m_client, onResponse, &eleventh), aud_error_t(AUD_ERR_NOBUFS));
    QCOMPARE(conmon_client_requests_pending(m_client), 10u);
    // Eleven datagrams are the connect and the ten accepted no-ops. The pause after it gives a
    // wrongly sent twelfth one time to arrive before the count is checked again.
    QVERIFY(m_server.waitForReceived(11, 2000));
    QTest::qWait(50);
    QCOMPARE(m_server.received().size(), size_t(11));
}

// The server announces in its connect response that it understands requests without a response, so
// the flag must be set before connecting. A no-op with neither callback nor handle then takes no
// place in the request table.
void TestDanteConmonClient::fireAndForget()
{
    m_server.setServerVersion(CONMON_SERVER_FLAG_NO_RESPONSE, {4, 2, 7}, 1);
    connectClient();
    QCOMPARE(conmon_client_send_noop(m_client, nullptr, nullptr), AUD_SUCCESS);
    QCOMPARE(conmon_client_requests_pending(m_client), 0u);
    QVERIFY(m_server.waitForReceived(2, 2000));
    uint16_t status;
    // Offset 8 is the status word, the last of the five header words. It is 0 in the connect
    // request; 0xF000 marks this request as one that wants no answer.
    memcpy(&status, m_server.received().at(1).data() + 8, sizeof status);
    QCOMPARE(int(status), 0xF000);
}

// The server accepts only version 0x1300. The client first sends its 44-byte request, then by
// itself a second one in the older layout under the next sequence number, while the caller sees
// one successful connect.
void TestDanteConmonClient::versionFallback()
{
    m_server.setLegacyVersion(0x1300);
    m_client = newClient("Fallback");
    connectClient();
    const auto received = m_server.received();
    QCOMPARE(received.size(), size_t(2));
    QCOMPARE(received[0].size(), size_t(44));
    // The short layout of older servers: the name and its NUL, nothing after it.
    const QByteArray expected = hostBytes({0x1300, 19, 2, 0x0100, 0}) + QByteArray("Fallback", 9);
    // The size word 19 is the 10-byte header, the 8 letters of "Fallback" and the NUL. Sending the
    // 32-byte name field here would give 42 bytes.
    QCOMPARE(toBytes(received[1]).toHex(), expected.toHex());
    const conmon_server_version_t *version = conmon_client_get_server_version(m_client);
    QCOMPARE(int(version->major), 0);
    QCOMPARE(int(version->minor), 0);
    QCOMPARE(*conmon_client_get_server_version_build(m_client), 0u);
}

// Walks one client through registration, subscription, control message, status change and
// unsubscribing. The order matters: StageBox-1 is subscribed before the control messages, Amp-2
// never is, and the later checks build on that difference.
void TestDanteConmonClient::controlMessageAnsweredByStatus()
{
    m_server.addDevice({"StageBox-1", kStageBox, {{CONMON_AUDINATE_MESSAGE_TYPE_SRATE_STATUS, srateStatus(48000)}}});
    m_server.addDevice({"Amp-2", kAmp, {{CONMON_AUDINATE_MESSAGE_TYPE_SRATE_STATUS, srateStatus(96000)}}});
    connectClient();

    conmon_client_request_id_t registration = nullptr;
    QCOMPARE(conmon_client_register_monitoring_messages(m_client, onResponse, &registration, CONMON_CHANNEL_TYPE_STATUS,
                                                        CONMON_CLIENT_ORIGIN_REMOTE, onMessage),
             AUD_SUCCESS);
    QVERIFY(pump([&] { return m_seen.answered(registration); }));
    QCOMPARE(m_seen.resultOf(registration), aud_error_t(AUD_SUCCESS));
    // The pair is channel type and origin. It shows that the registration reached the server and
    // was not just noted in the client.
    QVERIFY(m_server.registrations().count({CONMON_CHANNEL_TYPE_STATUS, 1}));

    conmon_client_request_id_t subscription = nullptr;
    QCOMPARE(conmon_client_subscribe(m_client, onResponse, &subscription, CONMON_CHANNEL_TYPE_STATUS, "StageBox-1"),
             AUD_SUCCESS);
    QVERIFY(pump([&] { return m_seen.answered(subscription); }));
    QCOMPARE(m_seen.subscriptionChanges.size(), size_t(1));
    const conmon_client_subscription &first = m_seen.subscriptionChanges[0].at(0);
    QCOMPARE(QByteArray(first.device_name), QByteArray("StageBox-1"));
    QCOMPARE(int(conmon_client_subscription_get_rxstatus(&first)), int(CONMON_RXSTATUS_UNICAST));
    QCOMPARE(memcmp(conmon_client_subscription_get_instance_id(&first), &kStageBox, sizeof kStageBox), 0);
    // The lookups treat case differently. Subscriptions are found whatever the case, a subscribed
    // device's instance id only under the exact name, and the host's own name again in any case.
    QVERIFY(conmon_client_get_subscription(m_client, CONMON_CHANNEL_TYPE_STATUS, "stagebox-1"));
    QCOMPARE(memcmp(conmon_client_instance_id_for_device_name(m_client, "StageBox-1"), &kStageBox, 10), 0);
    QVERIFY(!conmon_client_instance_id_for_device_name(m_client, "stagebox-1"));
    QCOMPARE(conmon_client_instance_id_for_device_name(m_client, "MESHLOOK-HOST"),
             conmon_client_get_instance_id(m_client));

    // A control body with nothing to change: the device answers with its status.
    conmon_message_body_t body;
    conmon_audinate_init_srate_control(&body, 1000000);
    const aud_utime_t timeout = {2, 0};
    // StageBox-1 could be named through its subscription, Amp-2 only through the name in the
    // message itself, so the two targets cover both ways to a sender's name.
    for (const char *target : {"StageBox-1", "Amp-2"}) {
        conmon_client_request_id_t sent = nullptr;
        QCOMPARE(conmon_client_send_control_message(m_client, onResponse, &sent, target, 0xFFFF,
                                                    CONMON_VENDOR_ID_AUDINATE, &body,
                                                    uint16_t(conmon_audinate_srate_control_get_size(&body)), &timeout),
                 AUD_SUCCESS);
        // Waits for both the answer and the status message, so the test does not depend on which
        // of them arrives first.
        QVERIFY(pump([&] { return m_seen.answered(sent) && !m_seen.messages.empty(); }));
        QCOMPARE(m_seen.resultOf(sent), aud_error_t(AUD_SUCCESS));
        const Observed::Message message = m_seen.messages.back();
        // Emptied so that the wait for the next target cannot be satisfied by the message of this
        // one.
        m_seen.messages.clear();
        QCOMPARE(int(message.channelType), int(CONMON_CHANNEL_TYPE_STATUS));
        QCOMPARE(int(message.origin), int(CONMON_CLIENT_ORIGIN_REMOTE));
        QCOMPARE(int(message.audinateType), int(CONMON_AUDINATE_MESSAGE_TYPE_SRATE_STATUS));
        QCOMPARE(message.deviceName, QByteArray(target));
        QCOMPARE(message.rate, strcmp(target, "Amp-2") == 0 ? 96000u : 48000u);
    }
    // Amp-2 is known only while its named message is dispatched.
    QVERIFY(!conmon_client_device_name_for_instance_id(m_client, &kAmp));

    // The control request as the server received it.
    ConmonTestServer::Bytes request;
    // Stops at the first match, which is the request to StageBox-1; the one to Amp-2 follows it in
    // the list.
    for (const auto &datagram : m_server.received()) {
        if (opcodeOf(datagram) == CONMON_IPC_OPCODE_SEND_MESSAGE) {
            request = datagram;
            break;
        }
    }
    // The 76 bytes before the body are the request fields up to offset 20, the 32-byte device name
    // up to 52 and the 24-byte message head. The vendor id sits at offset 16 of that head, hence
    // 52 + 16 = 68 further down.
    QCOMPARE(request.size(), size_t(76 + conmon_audinate_srate_control_get_size(&body)));
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(request.data() + 20)), QByteArray("StageBox-1"));
    uint32_t seconds;
    memcpy(&seconds, request.data() + 12, sizeof seconds);
    QCOMPARE(seconds, 2u);
    QCOMPARE(toBytes(request.data() + 52, 2).toHex(), QByteArray("ffff"));
    QCOMPARE(toBytes(request.data() + 68, 8), QByteArray("Audinate"));

    // Subscription changes: a new status is reported, the same one again is not.
    m_server.setDeviceRxStatus("StageBox-1", CONMON_RXSTATUS_NO_CONNECTION);
    // The round trip makes both checks meaningful: the count of 2 has had time to be reached here,
    // and time to be exceeded after the repeated status.
    roundTrip();
    QCOMPARE(m_seen.subscriptionChanges.size(), size_t(2));
    QCOMPARE(int(m_seen.subscriptionChanges[1].at(0).rxstatus), int(CONMON_RXSTATUS_NO_CONNECTION));
    m_server.setDeviceRxStatus("StageBox-1", CONMON_RXSTATUS_NO_CONNECTION);
    roundTrip();
    QCOMPARE(m_seen.subscriptionChanges.size(), size_t(2));

    // Unsubscribing forgets the subscription as soon as the request is sent.
    QCOMPARE(conmon_client_unsubscribe(m_client, nullptr, nullptr, CONMON_CHANNEL_TYPE_STATUS, "STAGEBOX-1"),
             AUD_SUCCESS);
    QVERIFY(!conmon_client_get_subscription(m_client, CONMON_CHANNEL_TYPE_STATUS, "StageBox-1"));
}

// Each row gives the scripted reply, the status word it carries and the result the callback must
// get. A result of -1 stands for no callback at all.
void TestDanteConmonClient::sendMessageAnswers_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("result");
    QTest::newRow("scripted Not Found") << int(ConmonTestServer::SendMessageAnswer::Error)
                                        << int(CONMON_IPC_STATUS_NOT_FOUND) << int(AUD_ERR_NOTFOUND);
    QTest::newRow("scripted Timeout") << int(ConmonTestServer::SendMessageAnswer::Error)
                                      << int(CONMON_IPC_STATUS_TIMEOUT) << int(AUD_ERR_TIMEDOUT);
    QTest::newRow("no answer") << int(ConmonTestServer::SendMessageAnswer::None) << 0 << -1;
}

void TestDanteConmonClient::sendMessageAnswers()
{
    QFETCH(int, answer);
    QFETCH(int, status);
    QFETCH(int, result);
    m_server.setSendMessageAnswer(ConmonTestServer::SendMessageAnswer(answer), uint16_t(status));
    connectClient();
    conmon_message_body_t body;
    conmon_audinate_init_query_message(&body, CONMON_AUDINATE_MESSAGE_TYPE_VERSIONS_QUERY, 1000000);
    conmon_client_request_id_t sent = nullptr;
    // A body of 8 bytes is accepted for the Audinate vendor id, while requestChecks sees 7
    // refused.
    QCOMPARE(conmon_client_send_control_message(m_client, onResponse, &sent, "Nobody", 0xFFFF,
                                                CONMON_VENDOR_ID_AUDINATE, &body, 8, nullptr),
             AUD_SUCCESS);
    // The server handles the control message before the no-op, so once the no-op is answered a
    // scripted error has arrived, and a missing answer is known to be missing.
    roundTrip();
    if (result < 0) {
        // Requests have no time-out of their own; the owner cancels them.
        QVERIFY(!m_seen.answered(sent));
        // The no-op has already given its place back, so the one pending request is the unanswered
        // control message. It would hold that place until cancelled or until the connection ends.
        QCOMPARE(conmon_client_requests_pending(m_client), 1u);
        conmon_client_request_cancel(m_client, sent);
        QCOMPARE(conmon_client_requests_pending(m_client), 0u);
    } else {
        QCOMPARE(m_seen.resultOf(sent), aud_error_t(result));
    }
}

// Each kind of event is sent with a round trip after it, and the networks and the device name are
// also sent twice unchanged. The client compares with what it holds and calls back only for a
// difference.
void TestDanteConmonClient::serverEvents()
{
    connectClient();
    conmon_networks_t networks;
    memset(&networks, 0, sizeof networks);
    networks.num_networks = 1;
    networks.networks[0].interface_index = 1;
    networks.networks[0].ip_address = htonl(INADDR_LOOPBACK);
    // The connect response set no networks in this test, so this first list differs from what the
    // client holds and must be reported.
    m_server.sendNetworksChanged(networks);
    roundTrip();
    QCOMPARE(m_seen.networksChanges, 1);
    QCOMPARE(int(conmon_client_get_networks(m_client)->num_networks), 1);
    m_server.sendNetworksChanged(networks);
    roundTrip();
    QCOMPARE(m_seen.networksChanges, 1);
    // A network whose interface the host does not have is still reported.
    networks.networks[0].interface_index = 77;
    m_server.sendNetworksChanged(networks);
    roundTrip();
    QCOMPARE(m_seen.networksChanges, 2);

    m_server.sendDeviceNameChanged("renamed-host");
    roundTrip();
    QCOMPARE(m_seen.nameChanges, 1);
    QCOMPARE(m_seen.nameSeenInCallback, QByteArray("renamed-host"));
    m_server.sendDeviceNameChanged("renamed-host");
    roundTrip();
    QCOMPARE(m_seen.nameChanges, 1);

    m_server.sendDomainNameChanged("studio.example.");
    roundTrip();
    QCOMPARE(m_seen.domainChanges, 1);
    QCOMPARE(QByteArray(conmon_client_get_dns_domain_name(m_client)), QByteArray("studio.example."));
}

void TestDanteConmonClient::channelMessagesWithoutCallback()
{
    const ConmonTestServer::Device device{"StageBox-1", kStageBox, {}};
    m_server.addDevice(device);
    connectClient();
    QCOMPARE(conmon_client_register_monitoring_messages(m_client, nullptr, nullptr, CONMON_CHANNEL_TYPE_STATUS,
                                                        CONMON_CLIENT_ORIGIN_REMOTE, onMessage),
             AUD_SUCCESS);
    // Makes sure that the server has handled the registration, sent without a callback, before the
    // status is relayed.
    roundTrip();
    // An unsolicited status, relayed as a plain channel message.
    m_server.sendStatus("StageBox-1", CONMON_CHANNEL_TYPE_STATUS, srateStatus(44100), false);
    QVERIFY(pump([&] { return !m_seen.messages.empty(); }));
    QCOMPARE(m_seen.messages[0].rate, 44100u);
    // The sender is not subscribed and the message carries no name.
    QVERIFY(m_seen.messages[0].deviceName.isEmpty());

    // Types and origins without a callback, or out of range, reach nobody.
    m_seen.messages.clear();
    const ConmonTestServer::Bytes body = srateStatus(48000);
    // The one registered pair is STATUS with origin 1. These four miss it in turn by type, by
    // origin, by a type out of range (9) and by an origin out of range (2).
    m_server.sendRaw(ConmonTestServer::channelMessage(0x1500, CONMON_CHANNEL_TYPE_BROADCAST, 1, device, 9, body, true));
    m_server.sendRaw(ConmonTestServer::channelMessage(0x1500, CONMON_CHANNEL_TYPE_STATUS, 0, device, 10, body, false));
    m_server.sendRaw(ConmonTestServer::channelMessage(0x1500, 9, 1, device, 11, body, false));
    m_server.sendRaw(ConmonTestServer::channelMessage(0x1500, CONMON_CHANNEL_TYPE_STATUS, 2, device, 12, body, true));
    // Without it the list could be empty only because the client had not yet read the four
    // messages.
    roundTrip();
    QVERIFY(m_seen.messages.empty());
}

void TestDanteConmonClient::stoppedServerRefusesTheConnect()
{
    m_server.stop();
    m_client = newClient("Refused");
    conmon_client_request_id_t id = nullptr;
    // The connect itself succeeds because the request only has to be sent. The refusal comes back
    // through the socket afterwards, so it reaches the callback when the client is processed.
    QCOMPARE(conmon_client_connect(m_client, onResponse, &id), AUD_SUCCESS);
    QCOMPARE(conmon_client_state(m_client), CONMON_CLIENT_CONNECTING);
    QVERIFY(pump([&] { return m_seen.answered(id); }));
    QCOMPARE(m_seen.resultOf(id), aud_error_t(AUD_ERR_CONNREFUSED));
    QCOMPARE(conmon_client_state(m_client), CONMON_CLIENT_NO_CONNECTION);
    // A refused connect closes the socket, and later requests fail at once instead of waiting for
    // a server. cleanup, too, then expects no goodbye.
    QCOMPARE(conmon_client_get_socket(m_client), AUD_SOCKET_INVALID);
    QCOMPARE(conmon_client_send_noop(m_client, onResponse, &id), aud_error_t(AUD_ERR_NOTCONN));
}

void TestDanteConmonClient::stateChecks()
{
    m_client = newClient("States");
    dante_sockets_t sockets;
    memset(&sockets, 0, sizeof sockets);
    // Before a connect there is no socket to watch: the call fails and leaves the caller's set as
    // it was.
    QCOMPARE(conmon_client_get_sockets(m_client, &sockets), aud_error_t(AUD_ERR_INVALIDSTATE));
    QCOMPARE(sockets.n, 0);
    QCOMPARE(conmon_client_set_request_limit(m_client, 4), 4u);
    // Asking for 0 changes nothing and returns the current limit. Once connected, 12 does not
    // change it either, so a limit has to be chosen before connecting.
    QCOMPARE(conmon_client_set_request_limit(m_client, 0), 4u);
    connectClient();
    QCOMPARE(conmon_client_set_request_limit(m_client, 12), 4u);
    QCOMPARE(conmon_client_connect(m_client, onResponse, nullptr), aud_error_t(AUD_ERR_INVALIDSTATE));
    QCOMPARE(conmon_client_get_sockets(m_client, &sockets), AUD_SUCCESS);
    // n is the first argument for select: the highest descriptor plus one, not the number of
    // sockets.
    QCOMPARE(sockets.n, conmon_client_get_socket(m_client) + 1);
    QVERIFY(FD_ISSET(conmon_client_get_socket(m_client), &sockets.read_fds));
    // Starts out non-zero to show that the call really writes the zero time, which here means that
    // nothing is scheduled. A client connected by hand has neither a connect time-out nor a
    // keepalive.
    aud_utime_t next = {1, 1};
    QCOMPARE(conmon_client_get_next_action_time(m_client, &next), AUD_SUCCESS);
    QCOMPARE(next.tv_sec, int64_t(0));
    QCOMPARE(next.tv_usec, 0);
    QCOMPARE(m_seen.stateChanges, 0);
}

// Takes an automatic connection through time-out, pause, second attempt, keepalives and
// disconnect. The deadlines are moved into the past in the client's private fields, so the test
// need not sit through the real waits.
void TestDanteConmonClient::autoConnectTimesOutAndReconnects()
{
    m_server.setSilent(true);
    m_client = newClient("Auto");
    QCOMPARE(conmon_client_auto_connect(m_client), AUD_SUCCESS);
    QCOMPARE(conmon_client_state(m_client), CONMON_CLIENT_CONNECTING);
    QCOMPARE(conmon_client_connect(m_client, onResponse, nullptr), aud_error_t(AUD_ERR_INVALIDSTATE));
    aud_utime_t next = {0, 0};
    QCOMPARE(conmon_client_get_next_action_time(m_client, &next), AUD_SUCCESS);
    QVERIFY(next.tv_sec != 0);
    QVERIFY(m_server.waitForReceived(1, 2000));
    uint16_t keepalive;
    // The last word of the 44-byte connect request, which is 0 when connecting by hand.
    memcpy(&keepalive, m_server.received()[0].data() + 42, sizeof keepalive);
    QCOMPARE(int(keepalive), 10);

    // The 2 s connect time-out, brought forward: a disconnect notice, then a pause.
    m_client->next_connection_timeout = nowPlusMs(-1);
    // One pass finds the deadline expired, sends the disconnect and enters the pause. It does not
    // reconnect in the same pass, so the intermediate state can be checked.
    conmon_client_process(m_client);
    QCOMPARE(conmon_client_state(m_client), CONMON_CLIENT_RECONNECT_PENDING);
    QCOMPARE(m_seen.stateChanges, 1);
    QVERIFY(m_server.waitForReceived(2, 2000));
    QCOMPARE(int(opcodeOf(m_server.received()[1])), int(CONMON_IPC_OPCODE_DISCONNECT));

    // The 5 s pause, brought forward: a new attempt, which the server now answers.
    m_server.setSilent(false);
    m_client->next_connection_timeout = nowPlusMs(-1);
    conmon_client_process(m_client);
    QCOMPARE(conmon_client_state(m_client), CONMON_CLIENT_CONNECTING);
    QVERIFY(pump([&] { return conmon_client_state(m_client) == CONMON_CLIENT_CONNECTED; }));
    // The three reports are RECONNECT_PENDING, CONNECTING and CONNECTED. The first CONNECTING,
    // entered inside conmon_client_auto_connect, was not reported.
    QCOMPARE(m_seen.stateChanges, 3);

    // An unanswered keepalive is forgotten when the next one goes out.
    m_server.setSilent(true);
    const size_t before = m_server.received().size();
    m_client->next_keepalive_time = nowPlusMs(-1);
    conmon_client_process(m_client);
    QVERIFY(m_server.waitForReceived(before + 1, 2000));
    // A keepalive occupies the connect record, not a place in the request table. The number is
    // kept to tell the second keepalive from the first in that same record.
    const uint16_t firstKeepalive = m_client->connect_request.seqnum;
    QCOMPARE(int(opcodeOf(m_server.received().back())), int(CONMON_IPC_OPCODE_NULL));
    m_client->next_keepalive_time = nowPlusMs(-1);
    conmon_client_process(m_client);
    QVERIFY(m_server.waitForReceived(before + 2, 2000));
    QVERIFY(m_client->connect_request.in_use);
    // The record is in use again with the next number, so the second keepalive replaced the
    // unanswered first one instead of being held back by it.
    QCOMPARE(int(m_client->connect_request.seqnum), int(firstKeepalive) + 1);

    QCOMPARE(conmon_client_disconnect(m_client), AUD_SUCCESS);
    QCOMPARE(conmon_client_state(m_client), CONMON_CLIENT_NO_CONNECTION);
    QCOMPARE(conmon_client_get_next_action_time(m_client, &next), AUD_SUCCESS);
    QCOMPARE(next.tv_sec, int64_t(0));
}

// The wall clock set an hour ahead while the connect waits for its answer: the
// 2 s wait goes on; taken from the wall clock it would have ended at once.
void TestDanteConmonClient::connectWaitIgnoresAWallClockStep()
{
    m_server.setSilent(true);
    m_client = newClient("Auto");
    QCOMPARE(conmon_client_auto_connect(m_client), AUD_SUCCESS);
    QCOMPARE(conmon_client_state(m_client), CONMON_CLIENT_CONNECTING);
    // The step must come after the request has gone out, while its deadline is running.
    QVERIFY(m_server.waitForReceived(1, 2000));
    // A deadline of 2 s on the wall clock would now lie 3598 s in the past, and the next pass
    // would give up the attempt. The object is named so that it lives until the end of the test.
    WallClockStep stepped(3600);
    conmon_client_process(m_client);
    QCOMPARE(conmon_client_state(m_client), CONMON_CLIENT_CONNECTING);
    QCOMPARE(m_seen.stateChanges, 0);
}

void TestDanteConmonClient::disconnectDropsRegistrations()
{
    connectClient();
    QCOMPARE(conmon_client_register_monitoring_messages(m_client, nullptr, nullptr, CONMON_CHANNEL_TYPE_STATUS,
                                                        CONMON_CLIENT_ORIGIN_REMOTE, onMessage),
             AUD_SUCCESS);
    QCOMPARE(conmon_client_subscribe_global(m_client, nullptr, nullptr, CONMON_CHANNEL_TYPE_STATUS), AUD_SUCCESS);
    // True as soon as the request is sent, without waiting for the server's answer.
    QVERIFY(conmon_client_is_subscribed_global(m_client, CONMON_CHANNEL_TYPE_STATUS));
    conmon_client_message_fn *callback = nullptr;
    QCOMPARE(conmon_client_get_monitoring_messages_cb(m_client, CONMON_CHANNEL_TYPE_STATUS, 1, &callback),
             AUD_SUCCESS);
    QVERIFY(callback == &onMessage);

    QCOMPARE(conmon_client_disconnect(m_client), AUD_SUCCESS);
    // What was learned from the server goes with the connection, and asking for a registration
    // without one is an error rather than an empty result.
    QVERIFY(!conmon_client_get_dante_device_name(m_client));
    QCOMPARE(conmon_client_get_monitoring_messages_cb(m_client, CONMON_CHANNEL_TYPE_STATUS, 1, &callback),
             aud_error_t(AUD_ERR_NOTCONN));
    connectClient();
    QCOMPARE(conmon_client_get_monitoring_messages_cb(m_client, CONMON_CHANNEL_TYPE_STATUS, 1, &callback),
             AUD_SUCCESS);
    // Success with a null callback means the connection is back but the registration is not: after
    // a reconnect the owner has to register and subscribe again.
    QVERIFY(!callback);
    QVERIFY(!conmon_client_is_subscribed_global(m_client, CONMON_CHANNEL_TYPE_STATUS));
}

// The answer to the first connect calls onResponse, which disconnects and connects again while the
// client is still finishing that first request. The test pins down what then happens to the second
// attempt.
void TestDanteConmonClient::connectCallbackThatReconnects()
{
    m_client = newClient("Again");
    m_seen.reconnectInCallback = true;
    conmon_client_request_id_t id = nullptr;
    QCOMPARE(conmon_client_connect(m_client, onResponse, &id), AUD_SUCCESS);
    // The new attempt's record is cleared when the callback returns: its answer is
    // an unhandled response and the client stays CONNECTING.
    QVERIFY(pump([&] { return m_env.count("Unhandled response") > 0; }));
    // Only the first attempt reached the callback. An owner that wants to reconnect should do so
    // after the callback has returned.
    QCOMPARE(m_seen.responses.size(), size_t(1));
    QCOMPARE(conmon_client_state(m_client), CONMON_CLIENT_CONNECTING);
}

void TestDanteConmonClient::requestChecks()
{
    connectClient();
    conmon_message_body_t body;
    memset(&body, 0, sizeof body);
    const conmon_vendor_id_t other = {{'M', 'e', 's', 'h', 'l', 'o', 'o', 'k'}};
    // The size rules depend on the vendor: 1449 bytes are too many, 7 are too few for the Audinate
    // vendor id, yet an empty body is accepted for another vendor.
    QCOMPARE(conmon_client_send_control_message(m_client, nullptr, nullptr, "Dev", 1, &other, &body, 1449, nullptr),
             aud_error_t(AUD_ERR_INVALIDPARAMETER));
    QCOMPARE(conmon_client_send_control_message(m_client, nullptr, nullptr, "Dev", 1, CONMON_VENDOR_ID_AUDINATE,
                                                &body, 7, nullptr),
             aud_error_t(AUD_ERR_MSGSIZE));
    QCOMPARE(m_env.count("message (body) size too small 7"), 1);
    QCOMPARE(conmon_client_send_control_message(m_client, nullptr, nullptr, "Dev", 1, &other, &body, 0, nullptr),
             AUD_SUCCESS);
    // A non-null value that is never dereferenced. It makes the later check for a null handle
    // meaningful, as the client must have overwritten it.
    conmon_client_request_id_t handle = reinterpret_cast<conmon_client_request_id_t>(1);
    QCOMPARE(conmon_client_register_monitoring_messages(m_client, nullptr, &handle, CONMON_CHANNEL_TYPE_SERIAL, 1,
                                                        onMessage),
             aud_error_t(AUD_ERR_NOTINITIALISED));
    QCOMPARE(conmon_client_set_tx_metering_enabled(m_client, nullptr, nullptr, AUD_TRUE),
             aud_error_t(AUD_ERR_NOTINITIALISED));
    // The enabled channels are fixed by the config a client is created with, so the second half
    // needs a new client.
    conmon_client_delete(m_client);
    m_client = nullptr;

    // Status off, serial on: registering serial sends nothing and hands out no handle;
    // registering status is refused, while a global subscription to it still goes.
    conmon_client_config config;
    conmon_client_config_init_defaults(&config, "Serial");
    config.channel_enable_bits &= ~(1u << CONMON_CHANNEL_TYPE_STATUS);
    conmon_client_config_set_serial_channel_enabled(&config, AUD_TRUE);
    m_client = newClient(nullptr, &config);
    QVERIFY(m_client);
    connectClient();
    // The baseline for all three calls that follow: only the subscription may add a datagram, so a
    // registration that did send something would make it before + 2.
    const size_t before = m_server.received().size();
    QCOMPARE(conmon_client_register_monitoring_messages(m_client, nullptr, &handle, CONMON_CHANNEL_TYPE_SERIAL, 1,
                                                        onMessage),
             AUD_SUCCESS);
    QVERIFY(!handle);
    QCOMPARE(conmon_client_register_monitoring_messages(m_client, onResponse, nullptr, CONMON_CHANNEL_TYPE_STATUS, 1,
                                                        onMessage),
             aud_error_t(AUD_ERR_NOTINITIALISED));
    QCOMPARE(conmon_client_subscribe_global(m_client, nullptr, nullptr, CONMON_CHANNEL_TYPE_STATUS), AUD_SUCCESS);
    QVERIFY(m_server.waitForReceived(before + 1, 2000));
    QTest::qWait(20);
    QCOMPARE(m_server.received().size(), before + 1);
    QCOMPARE(int(opcodeOf(m_server.received().back())), int(CONMON_IPC_OPCODE_SUBSCRIBE));
}

// The flag chooses which of the two sockets is moved out of select's range; the other must still
// be reported.
void TestDanteConmonClient::socketsAboveTheSelectLimitAreLeftOut_data()
{
    QTest::addColumn<bool>("channel");
    QTest::newRow("the client's own socket") << false;
    QTest::newRow("a channel's socket") << true;
}

void TestDanteConmonClient::socketsAboveTheSelectLimitAreLeftOut()
{
    QFETCH(bool, channel);
    // Moving a socket to FD_SETSIZE needs a descriptor limit above that number, which not every
    // system grants.
    if (!roomAboveSelectLimit())
        QSKIP("no room for descriptors above FD_SETSIZE");
    // The serial channel is one the client serves itself, with a socket of its own.
    conmon_client_config config;
    conmon_client_config_init_defaults(&config, "Sockets");
    conmon_client_config_set_serial_channel_enabled(&config, AUD_TRUE);
    m_client = newClient(nullptr, &config);
    connectClient();
    conmon_channel *serial = conmon_channels_get_channel(m_client->channels, CONMON_CHANNEL_TYPE_SERIAL);
    QVERIFY(serial && aud_socket_is_valid(serial->normal_socket));

    // The same socket, renumbered to the first descriptor select cannot watch.
    aud_socket_t *moved = channel ? &serial->normal_socket : &m_client->socket;
    // The socket that stays where it is. It shows that leaving one out does not cost the caller
    // the others.
    const aud_socket_t kept = channel ? m_client->socket : serial->normal_socket;
    const aud_socket_t original = *moved;
    // dup2 opens a second descriptor for the same socket and leaves the original open, so putting
    // the old number back is enough to restore the client.
    QCOMPARE(dup2(original, FD_SETSIZE), FD_SETSIZE);
    *moved = FD_SETSIZE;
    dante_sockets_t sockets;
    memset(&sockets, 0, sizeof sockets);
    // The result is only stored here. A failing check would return at once and leave the client
    // with the borrowed number, so all checks wait until the original is back and the duplicate
    // closed.
    const aud_error_t result = conmon_client_get_sockets(m_client, &sockets);
    *moved = original;
    close(FD_SETSIZE);

    QCOMPARE(result, AUD_SUCCESS);
    QVERIFY(FD_ISSET(kept, &sockets.read_fds));
    // Had the moved socket been counted, n would be FD_SETSIZE + 1.
    QVERIFY2(sockets.n <= FD_SETSIZE, qPrintable(QString::number(sockets.n)));
    fd_set untouched;
    FD_ZERO(&untouched);
    // Setting bit FD_SETSIZE writes beyond the end of an fd_set and may hit what lies next to it.
    // The write set is compared with an empty one to notice such a stray bit.
    QCOMPARE(memcmp(&sockets.write_fds, &untouched, sizeof untouched), 0);
}

int main(int argc, char **argv)
{
    // Before any thread exists, so the whole process moves.
    g_skipReason = enterLoopbackNamespace();
    // Created after the namespace is entered, since Qt may start threads and a thread that already
    // exists would stay behind in the old namespace.
    QCoreApplication app(argc, argv);
    TestDanteConmonClient test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_dante_conmon_client.moc"
