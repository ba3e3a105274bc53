// The ConMon channels on loopback inside a network namespace of their own: the empty
// default set, a REMOTE_ANYCAST channel's chosen port and receive path (whole
// messages once, repeats dropped also across a step of the wall clock, cut datagrams
// dropped, networks by arrival interface), the event-driven PUSH channel's sending
// and receiving, the packets-per-pass bound and group memberships following the link.

#include "ClientTestSupport.h"

#include "dante/platform_shared/aud_event_loop.h"
#include "dante/platform_shared/aud_interface.h"
#include "dante/platform_shared/aud_socket.h"
#include "dante/WallClockStep.h"
#include "dante/peers/NetnsLoopback.h"
#include "dante/src/conmon/conmon_ipc.h"
#include "dante/src/conmon_client/conmon_channel.h"
#include "support/RootTests.h"

#include <QtTest>

#include <arpa/inet.h>
#include <cstring>
#include <memory>

namespace {

std::string g_skipReason;

struct Delivered
{
    std::vector<uint16_t> seqnums;

    static void record(conmon_channel *, const conmon_message_t *message, void *context)
    {
        static_cast<Delivered *>(context)->seqnums.push_back(aud_get_u16_be(message->head.seqnum));
    }
};

// A whole ConMon message of a source, a sequence number and a body of body bytes.
QByteArray datagram(uint16_t seqnum, int body = 8, uint8_t source = 0x42)
{
    QByteArray bytes(CONMON_MESSAGE_HEAD_SIZE + body, '\0');
    auto *data = reinterpret_cast<uint8_t *>(bytes.data());
    aud_put_u16_be(data + 2, uint16_t(CONMON_MESSAGE_HEAD_SIZE + body));
    aud_put_u16_be(data + 4, seqnum);
    aud_put_u16_be(data + 6, 7);
    data[8] = source;
    memcpy(data + 16, "Audinate", 8);
    return bytes;
}

// Records like Delivered and steps the wall clock an hour ahead at the first
// message, as NTP or the user may do between two copies of one message.
struct SteppingAtFirst
{
    Delivered delivered;
    std::unique_ptr<WallClockStep> step;

    static void record(conmon_channel *channel, const conmon_message_t *message, void *context)
    {
        auto *self = static_cast<SteppingAtFirst *>(context);
        Delivered::record(channel, message, &self->delivered);
        if (!self->step)
            self->step.reset(new WallClockStep(3600));
    }
};

class Sender
{
public:
    Sender() { m_socket = socket(AF_INET, SOCK_DGRAM, 0); }
    ~Sender() { close(m_socket); }
    void send(uint16_t port, const QByteArray &bytes)
    {
        sockaddr_in to;
        memset(&to, 0, sizeof to);
        to.sin_family = AF_INET;
        to.sin_port = htons(port);
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        sendto(m_socket, bytes.constData(), size_t(bytes.size()), 0, reinterpret_cast<sockaddr *>(&to), sizeof to);
    }

private:
    int m_socket = -1;
};

} // namespace

class TestDanteConmonChannels : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void defaultSetIsEmpty();
    void remoteAnycastChoosesItsPort();
    void remoteAnycastReceivesWholeMessagesOnce();
    void repeatAfterAWallClockStepIsDropped();
    void networksByArrivalInterface();
    void pushChannelSendsAndReceives();
    void packetsPerPass();
    void membershipsFollowTheLink();

private:
    // Reads until count messages arrived or a short bound passed.
    void settle(conmon_channel *channel, const Delivered &delivered, size_t count);

    TestEnv m_env;
    aud_interface_t m_interfaces[CONMON_MAX_NETWORKS];
    conmon_networks_t m_networks;
    aud_interface_t m_loopback;
};

void TestDanteConmonChannels::initTestCase()
{
    if (!g_skipReason.empty())
        MESHLOOK_SKIP_NEEDS_ROOT(g_skipReason.c_str());
    QCOMPARE(aud_interface_get_loopback(&m_loopback), AUD_SUCCESS);
}

void TestDanteConmonChannels::init()
{
    memset(m_interfaces, 0, sizeof m_interfaces);
    memset(&m_networks, 0, sizeof m_networks);
}

void TestDanteConmonChannels::settle(conmon_channel *channel, const Delivered &delivered, size_t count)
{
    QElapsedTimer timer;
    timer.start();
    while (delivered.seqnums.size() < count && timer.elapsed() < 1000) {
        QCOMPARE(conmon_channel_process(channel), AUD_SUCCESS);
        QTest::qWait(2);
    }
    // Anything more that was on its way.
    QTest::qWait(20);
    QCOMPARE(conmon_channel_process(channel), AUD_SUCCESS);
}

void TestDanteConmonChannels::defaultSetIsEmpty()
{
    conmon_channels *set = conmon_channels_new(m_env.env(), m_interfaces, &m_networks, 0x15D & 0xA2, AUD_FALSE);
    QVERIFY(set);
    for (uint16_t type = 0; type < CONMON_NUM_CHANNELS; ++type)
        QVERIFY(!conmon_channels_get_channel(set, type));
    dante_sockets_t sockets;
    memset(&sockets, 0, sizeof sockets);
    QCOMPARE(conmon_channels_initialise(set), AUD_SUCCESS);
    QCOMPARE(conmon_channels_get_sockets(set, &sockets), AUD_SUCCESS);
    QCOMPARE(sockets.n, 0);
    QCOMPARE(conmon_channels_process(set), AUD_SUCCESS);
    conmon_channels_on_address_change(set);
    QCOMPARE(conmon_channels_terminate(set), AUD_SUCCESS);
    conmon_channels_delete(set);
}

void TestDanteConmonChannels::remoteAnycastChoosesItsPort()
{
    m_networks.num_networks = 1;
    m_networks.networks[0].ip_address = htonl(INADDR_LOOPBACK);
    conmon_channel *channel = conmon_channel_new(CONMON_CHANNEL_TYPE_METERING, m_env.env(), m_interfaces, &m_networks);
    QCOMPARE(conmon_channel_initialise_remote_unicast(channel, 0, nullptr, nullptr), AUD_SUCCESS);
    QVERIFY(conmon_channel_is_active(channel));
    aud_sockaddr_t bound;
    QCOMPARE(aud_socket_get_name(channel->normal_socket, &bound), AUD_SUCCESS);
    QVERIFY(conmon_channel_get_unicast_port(channel) != 0);
    QCOMPARE(conmon_channel_get_unicast_port(channel), aud_sockaddr_port(&bound));
    const conmon_endpoint_addresses_t *addresses = conmon_channel_get_unicast_addresses(channel);
    QCOMPARE(int(addresses->num_addrs), 1);
    QCOMPARE(int(addresses->valid_flags), 1);
    QCOMPARE(addresses->addrs[0].port, conmon_channel_get_unicast_port(channel));
    QCOMPARE(conmon_channel_set_max_packets_per_process(channel, 0), 32u);

    // Only a PUSH channel sends to given addresses.
    conmon_message_t message;
    memset(&message, 0, sizeof message);
    QCOMPARE(conmon_channel_send_message_to(channel, &message, addresses, nullptr),
             aud_error_t(AUD_ERR_INVALIDSTATE));
    conmon_channel_delete(channel);
}

void TestDanteConmonChannels::remoteAnycastReceivesWholeMessagesOnce()
{
    conmon_channel *channel = conmon_channel_new(CONMON_CHANNEL_TYPE_METERING, m_env.env(), m_interfaces, &m_networks);
    QCOMPARE(conmon_channel_initialise_remote_unicast(channel, 0, nullptr, nullptr), AUD_SUCCESS);
    Delivered delivered;
    conmon_channel_set_message_callback(channel, Delivered::record, &delivered);
    const uint16_t port = conmon_channel_get_unicast_port(channel);
    Sender sender;
    sender.send(port, datagram(1));
    sender.send(port, datagram(1)); // the same message again
    sender.send(port, datagram(1, 8, 0x43)); // the same number from another source
    sender.send(port, datagram(2).left(23)); // shorter than a head
    QByteArray longer = datagram(3);
    longer.append("xx"); // longer than its head says
    sender.send(port, longer);
    sender.send(port, datagram(4, 0));
    settle(channel, delivered, 3);
    QCOMPARE(delivered.seqnums, (std::vector<uint16_t>{1, 1, 4}));
    conmon_channel_delete(channel);
}

// The repeat comes within the window's 2 s, whatever the wall clock did between
// the two copies.
void TestDanteConmonChannels::repeatAfterAWallClockStepIsDropped()
{
    conmon_channel *channel = conmon_channel_new(CONMON_CHANNEL_TYPE_METERING, m_env.env(), m_interfaces, &m_networks);
    QCOMPARE(conmon_channel_initialise_remote_unicast(channel, 0, nullptr, nullptr), AUD_SUCCESS);
    SteppingAtFirst stepping;
    conmon_channel_set_message_callback(channel, SteppingAtFirst::record, &stepping);
    const uint16_t port = conmon_channel_get_unicast_port(channel);
    Sender sender;
    sender.send(port, datagram(1));
    sender.send(port, datagram(1)); // the same message again
    sender.send(port, datagram(5)); // a new one closes the row
    settle(channel, stepping.delivered, 2);
    QVERIFY(stepping.step);
    QCOMPARE(stepping.delivered.seqnums, (std::vector<uint16_t>{1, 5}));
    conmon_channel_delete(channel);
}

void TestDanteConmonChannels::networksByArrivalInterface()
{
    // A channel without loopback mapping takes datagrams of its networks' interfaces only.
    conmon_channel *channel = conmon_channel_new(CONMON_CHANNEL_TYPE_SERIAL, m_env.env(), m_interfaces, &m_networks);
    QCOMPARE(conmon_channel_initialise_remote_unicast(channel, 0, nullptr, nullptr), AUD_SUCCESS);
    channel->mode = CONMON_CHANNEL_MODE_SUBSCRIBE_ONLY;
    Delivered delivered;
    conmon_channel_set_message_callback(channel, Delivered::record, &delivered);
    const uint16_t port = conmon_channel_get_unicast_port(channel);
    Sender sender;
    m_env.clear();
    sender.send(port, datagram(10));
    settle(channel, delivered, 0);
    QVERIFY(delivered.seqnums.empty());
    QCOMPARE(m_env.count(QString("error finding network id for interface index %1").arg(m_loopback.index)), 1);

    m_networks.num_networks = 1;
    m_networks.networks[0].interface_index = m_loopback.index;
    sender.send(port, datagram(11));
    settle(channel, delivered, 1);
    QCOMPARE(delivered.seqnums, (std::vector<uint16_t>{11}));
    conmon_channel_delete(channel);
}

void TestDanteConmonChannels::pushChannelSendsAndReceives()
{
    aud_event_loop_t *loop = nullptr;
    QCOMPARE(aud_event_loop_new(&loop), AUD_SUCCESS);
    aud_env_t env = *m_env.env();
    env.events = loop;
    m_networks.num_networks = 1;
    m_networks.networks[0].interface_index = m_loopback.index;
    m_networks.networks[0].ip_address = htonl(INADDR_LOOPBACK);

    conmon_channel *receiver = conmon_channel_new(CONMON_CHANNEL_TYPE_METERING, m_env.env(), m_interfaces, &m_networks);
    QCOMPARE(conmon_channel_initialise_remote_unicast(receiver, 0, nullptr, nullptr), AUD_SUCCESS);
    Delivered received;
    conmon_channel_set_message_callback(receiver, Delivered::record, &received);

    conmon_channel *push = conmon_channel_new(CONMON_CHANNEL_TYPE_METERING, &env, m_interfaces, &m_networks);
    QCOMPARE(conmon_channel_initialise_push(push, 0), AUD_SUCCESS);
    Delivered pushed;
    conmon_channel_set_message_callback(push, Delivered::record, &pushed);

    conmon_message_t message;
    memset(&message, 0, sizeof message);
    aud_put_u16_be(message.head.size, CONMON_MESSAGE_HEAD_SIZE + 8);
    conmon_channel_prepare_message(push, &message);
    conmon_channel_prepare_message(push, &message);
    QCOMPARE(aud_get_u16_be(message.head.seqnum), uint16_t(1));
    uint16_t sent = 0;
    QCOMPARE(conmon_channel_send_message_to(push, &message, conmon_channel_get_unicast_addresses(receiver), &sent),
             AUD_SUCCESS);
    QCOMPARE(int(sent), 1);
    settle(receiver, received, 1);
    QCOMPARE(received.seqnums, (std::vector<uint16_t>{1}));

    // Without addresses the message loops back to the channel itself.
    QCOMPARE(conmon_channel_send_message_to(push, &message, nullptr, nullptr), AUD_SUCCESS);
    QCOMPARE(pushed.seqnums, (std::vector<uint16_t>{1}));

    // The event loop hands the PUSH channel its datagrams as they arrive.
    aud_sockaddr_t bound;
    aud_socket_get_name(push->normal_socket, &bound);
    Sender sender;
    m_env.clear();
    sender.send(aud_sockaddr_port(&bound), datagram(5).left(23));
    sender.send(aud_sockaddr_port(&bound), datagram(6));
    const aud_utime_t wait = {0, 20000};
    for (int i = 0; i < 50 && pushed.seqnums.size() < 2; ++i)
        aud_event_loop_process(loop, &wait, nullptr);
    QCOMPARE(pushed.seqnums, (std::vector<uint16_t>{1, 6}));
    QCOMPARE(m_env.count("receved invalid message: size 23 < conmon message head size 24"), 1);

    conmon_channel_delete(push);
    conmon_channel_delete(receiver);
    aud_event_loop_delete(loop);
}

void TestDanteConmonChannels::packetsPerPass()
{
    conmon_channel *channel = conmon_channel_new(CONMON_CHANNEL_TYPE_METERING, m_env.env(), m_interfaces, &m_networks);
    QCOMPARE(conmon_channel_initialise_remote_unicast(channel, 0, nullptr, nullptr), AUD_SUCCESS);
    QCOMPARE(conmon_channel_set_max_packets_per_process(channel, 2), 2u);
    Delivered delivered;
    conmon_channel_set_message_callback(channel, Delivered::record, &delivered);
    Sender sender;
    for (uint16_t seqnum = 1; seqnum <= 5; ++seqnum)
        sender.send(conmon_channel_get_unicast_port(channel), datagram(seqnum));
    QTest::qWait(50);
    QCOMPARE(conmon_channel_process(channel), AUD_SUCCESS);
    QCOMPARE(delivered.seqnums.size(), size_t(2));
    QCOMPARE(conmon_channel_process(channel), AUD_SUCCESS);
    QCOMPARE(delivered.seqnums.size(), size_t(4));
    conmon_channel_delete(channel);
}

void TestDanteConmonChannels::membershipsFollowTheLink()
{
    m_interfaces[0] = m_loopback;
    m_interfaces[0].up = 1;
    m_networks.num_networks = 1;
    m_networks.networks[0].interface_index = m_loopback.index;
    conmon_channel *channel =
        conmon_channel_new(CONMON_CHANNEL_TYPE_VENDOR_BROADCAST, m_env.env(), m_interfaces, &m_networks);
    QCOMPARE(conmon_channel_initialise_remote_multicast(channel, 8707, inet_addr("239.255.77.1")), AUD_SUCCESS);
    const uint32_t loopbackAddress = htonl(INADDR_LOOPBACK);
    QCOMPARE(channel->joined_interface[0], loopbackAddress);

    // The link goes down: the membership is forgotten, no leave is sent.
    m_interfaces[0].up = 0;
    conmon_channel_on_address_change(channel);
    QCOMPARE(channel->joined_interface[0], 0u);
    // Back up with the same address: joined again. The socket never left the group,
    // so the system calls it a member already, which counts as joined.
    m_env.clear();
    m_interfaces[0].up = 1;
    conmon_channel_on_address_change(channel);
    QCOMPARE(channel->joined_interface[0], loopbackAddress);
    QCOMPARE(m_env.count("Error adding multicast membership"), 1);
    conmon_channel_on_address_change(channel);
    QCOMPARE(m_env.count("Error adding multicast membership"), 1);

    // Without shared transmit sockets a REMOTE_MULTICAST channel sends nothing.
    conmon_message_t message;
    memset(&message, 0, sizeof message);
    aud_put_u16_be(message.head.size, CONMON_MESSAGE_HEAD_SIZE);
    QCOMPARE(conmon_channel_send_message(channel, &message), AUD_SUCCESS);
    conmon_channel_delete(channel);
}

int main(int argc, char **argv)
{
    // Before any thread exists, so the whole process moves.
    g_skipReason = enterLoopbackNamespace();
    QCoreApplication app(argc, argv);
    TestDanteConmonChannels test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_dante_conmon_channels.moc"
