// The subscription client against our own ConMon server on 127.0.0.1:8900, inside a
// network namespace of its own: it connects, subscribes each queued device to its
// keepalive channel one request a pass, goes on when the server leaves a request
// unanswered, ends when the server is not there, and starts afresh after a reset.

#include "FakeDantePartsHost.h"

#include "dante/layer/CDanteClient.h"
#include "dante/peers/ConmonTestServer.h"
#include "dante/peers/NetnsLoopback.h"

#include "common/QvzTiming.h"
#include "dante/src/conmon/conmon_ipc.h"
#include "dante/src/conmon/conmon_types.h"

#include <QtTest>

#include <cstring>
#include <memory>

namespace {

std::string g_skipReason;
const int kWait = 15000;

struct Subscription {
    uint16_t channelType;
    std::string name;
};

uint16_t OpcodeOf(const ConmonTestServer::Bytes &datagram)
{
    uint16_t opcode = 0;
    if (datagram.size() >= 8)
        memcpy(&opcode, datagram.data() + 6, sizeof opcode);
    return opcode;
}

int CountOf(const ConmonTestServer &server, uint16_t opcode)
{
    int count = 0;
    for (const ConmonTestServer::Bytes &datagram : server.received())
        count += OpcodeOf(datagram) == opcode ? 1 : 0;
    return count;
}

std::vector<Subscription> Subscriptions(const ConmonTestServer &server)
{
    std::vector<Subscription> subscriptions;
    for (const ConmonTestServer::Bytes &datagram : server.received()) {
        if (OpcodeOf(datagram) != CONMON_IPC_OPCODE_SUBSCRIBE)
            continue;
        auto message = std::make_unique<conmon_ipc_message_t>();
        memset(message.get(), 0, sizeof *message);
        memcpy(message->data, datagram.data(), std::min(datagram.size(), sizeof message->data));
        conmon_ipc_subscribe_request_info info = {};
        if (conmon_ipc_read_subscribe_request(message.get(), &info) == AUD_SUCCESS)
            subscriptions.push_back({info.channel_type, info.device_name ? info.device_name : ""});
    }
    return subscriptions;
}

} // namespace

class TestDanteLayerClient : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void subscribesEachQueuedDevice();
    void unansweredRequestDoesNotHoldTheQueue();
    void serverMissing_data();
    void serverMissing();
    void stopWhileConnecting();
    void restartsAfterReset();
    void danteOffDoesNothing();

private:
    ConmonTestServer m_server;
    std::unique_ptr<FakeDantePartsHost> m_host;
    std::unique_ptr<CDanteClient> m_client;
};

void TestDanteLayerClient::initTestCase()
{
    if (!g_skipReason.empty())
        QSKIP(g_skipReason.c_str());
}

void TestDanteLayerClient::init()
{
    QvzTiming::SetScalePercent(100);
    m_server.reset();
    QVERIFY(m_server.start());
    m_host = std::make_unique<FakeDantePartsHost>();
    m_client = std::make_unique<CDanteClient>(m_host.get());
}

void TestDanteLayerClient::cleanup()
{
    m_client.reset();
    m_host.reset();
    m_server.stop();
    QvzTiming::SetScalePercent(100);
}

void TestDanteLayerClient::subscribesEachQueuedDevice()
{
    QCOMPARE(m_client->Start(), quint32(QVZ_SUCCESS));
    QCOMPARE(m_client->Start(), quint32(QVZ_SUCCESS)); // no second thread
    QVERIFY(m_client->IsActive());
    QTRY_COMPARE_WITH_TIMEOUT(CountOf(m_server, CONMON_IPC_OPCODE_CONNECT), 1, kWait);
    // The connect request carries the client's name.
    QVERIFY(QByteArray(reinterpret_cast<const char *>(m_server.received().at(0).data()),
                       int(m_server.received().at(0).size())).contains("DanteClient"));

    QElapsedTimer timer;
    timer.start();
    m_client->RequestClientRequest("StageBox-1", DANTE_CLIENT_REQUEST_SUBSCRIBE);
    m_client->RequestClientRequest("StageBox-1", DANTE_CLIENT_REQUEST_SUBSCRIBE);
    m_client->RequestClientRequest("Desk", DANTE_CLIENT_REQUEST_SUBSCRIBE);
    QTRY_COMPARE_WITH_TIMEOUT(int(Subscriptions(m_server).size()), 3, kWait);
    // Each request waits for its answer before the next goes: answered, they follow
    // each other long before two unanswered waits could have passed.
    QVERIFY2(timer.elapsed() < 2 * QvzTiming::Ms(QvzTiming::DanteClientResponseWait),
             qPrintable(QString::number(timer.elapsed())));
    const std::vector<Subscription> sent = Subscriptions(m_server);
    QCOMPARE(QByteArray::fromStdString(sent[0].name), QByteArray("StageBox-1"));
    QCOMPARE(QByteArray::fromStdString(sent[1].name), QByteArray("StageBox-1"));
    QCOMPARE(QByteArray::fromStdString(sent[2].name), QByteArray("Desk"));
    for (const Subscription &subscription : sent)
        QCOMPARE(int(subscription.channelType), int(CONMON_CHANNEL_TYPE_KEEPALIVE));
    QCOMPARE(m_client->PendingRequests(), 0);
    QVERIFY(m_client->IsActive());
}

void TestDanteLayerClient::unansweredRequestDoesNotHoldTheQueue()
{
    QCOMPARE(m_client->Start(), quint32(QVZ_SUCCESS));
    QTRY_COMPARE_WITH_TIMEOUT(m_server.clientCount(), size_t(1), kWait);
    // Connected in real time; the unanswered wait is cut short.
    QvzTiming::SetScalePercent(10);
    m_server.setSilent(true);
    m_client->RequestClientRequest("Lost", DANTE_CLIENT_REQUEST_SUBSCRIBE);
    m_client->RequestClientRequest("Next", DANTE_CLIENT_REQUEST_SUBSCRIBE);
    // The first is given up after the timing table's wait; the second still goes.
    QTRY_COMPARE_WITH_TIMEOUT(int(Subscriptions(m_server).size()), 2, kWait);
    QCOMPARE(QByteArray::fromStdString(Subscriptions(m_server)[1].name), QByteArray("Next"));
    QVERIFY(m_client->IsActive());
}

void TestDanteLayerClient::serverMissing_data()
{
    QTest::addColumn<bool>("silent");
    QTest::newRow("the port refused") << false;
    QTest::newRow("a server that never answers") << true;
}

void TestDanteLayerClient::serverMissing()
{
    QFETCH(bool, silent);
    QvzTiming::SetScalePercent(10);
    if (silent)
        m_server.setSilent(true);
    else
        m_server.stop();
    m_client->RequestClientRequest("Kept", DANTE_CLIENT_REQUEST_SUBSCRIBE);
    QCOMPARE(m_client->Start(), quint32(QVZ_SUCCESS));
    // The thread gives up by itself: the refusal, or the wait for the connect answer.
    QTRY_VERIFY_WITH_TIMEOUT(!m_client->IsActive(), kWait);
    QCOMPARE(m_client->PendingRequests(), 1);
    QCOMPARE(int(Subscriptions(m_server).size()), 0);
}

void TestDanteLayerClient::stopWhileConnecting()
{
    m_server.setSilent(true);
    QCOMPARE(m_client->Start(), quint32(QVZ_SUCCESS));
    QTRY_COMPARE_WITH_TIMEOUT(CountOf(m_server, CONMON_IPC_OPCODE_CONNECT), 1, kWait);
    QElapsedTimer timer;
    timer.start();
    m_client->Terminate();
    QTRY_VERIFY_WITH_TIMEOUT(!m_client->IsActive(), kWait);
    // Long before the connect wait of the timing table could end it.
    QVERIFY2(timer.elapsed() < QvzTiming::Ms(QvzTiming::DanteClientResponseWait),
             qPrintable(QString::number(timer.elapsed())));
}

void TestDanteLayerClient::restartsAfterReset()
{
    QCOMPARE(m_client->Start(), quint32(QVZ_SUCCESS));
    QTRY_COMPARE_WITH_TIMEOUT(m_server.clientCount(), size_t(1), kWait);
    QCOMPARE(m_client->Reset(), quint32(QVZ_SUCCESS));
    QVERIFY(!m_client->IsActive());
    m_client->RequestClientRequest("AfterReset", DANTE_CLIENT_REQUEST_SUBSCRIBE);
    QCOMPARE(m_client->InitData(), quint32(QVZ_SUCCESS));
    QCOMPARE(m_client->PendingRequests(), 1); // the queue outlives the reset
    QCOMPARE(m_client->Start(), quint32(QVZ_SUCCESS));
    QTRY_COMPARE_WITH_TIMEOUT(CountOf(m_server, CONMON_IPC_OPCODE_CONNECT), 2, kWait);
    QTRY_COMPARE_WITH_TIMEOUT(int(Subscriptions(m_server).size()), 1, kWait);
    QCOMPARE(QByteArray::fromStdString(Subscriptions(m_server)[0].name), QByteArray("AfterReset"));
}

void TestDanteLayerClient::danteOffDoesNothing()
{
    m_host->enabled = false;
    QCOMPARE(m_client->Start(), quint32(QVZ_SUCCESS));
    QVERIFY(!m_client->IsActive());
    m_client->RequestClientRequest("Nobody", DANTE_CLIENT_REQUEST_SUBSCRIBE);
    QCOMPARE(m_client->PendingRequests(), 0);
    QCOMPARE(m_client->Terminate(), quint32(QVZ_SUCCESS));
    QCOMPARE(m_client->Reset(), quint32(QVZ_SUCCESS));
    QVERIFY(m_server.received().empty());
}

int main(int argc, char **argv)
{
    // Before any thread exists, so the whole process moves.
    g_skipReason = enterLoopbackNamespace();
    QCoreApplication app(argc, argv);
    TestDanteLayerClient test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_dante_layer_client.moc"
