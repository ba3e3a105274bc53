// The subscription client against our own ConMon server on 127.0.0.1:8900, inside a
// network namespace of its own: it connects, subscribes each queued device to its
// keepalive channel one request a pass, each device once, goes on when the server
// leaves a request unanswered, waits for a server that is not there, refuses it or has
// gone (pausing between two attempts), and starts afresh after a reset.

#include "DanteWarnings.h"
#include "FakeDantePartsHost.h"

#include "dante/layer/CDanteClient.h"
#include "dante/peers/ConmonTestServer.h"
#include "dante/peers/NetnsLoopback.h"

#include "common/QvzTiming.h"
#include "dante/src/conmon/conmon_ipc.h"
#include "dante/src/conmon/conmon_types.h"
#include "support/RootTests.h"
#include "support/WorkerMain.h"

#include <QtTest>

#include <cstring>
#include <memory>

namespace {

std::string g_skipReason;
const int kWait = 15000;

// How the ConMon server is missing.
enum Absence { PortRefused, Silent, ConnectRefused };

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
    void queueHoldsEachRequestOnce_data();
    void queueHoldsEachRequestOnce();
    void unansweredRequestDoesNotHoldTheQueue();
    void serverMissingIsWaitedFor_data();
    void serverMissingIsWaitedFor();
    void serverLostWhileServing();
    void stopWhileConnecting();
    void restartsAfterReset();
    void danteOffDoesNothing();

private:
    ConmonTestServer m_server;
    std::unique_ptr<DanteWarnings> m_warnings;
    std::unique_ptr<FakeDantePartsHost> m_host;
    std::unique_ptr<CDanteClient> m_client;
};

void TestDanteLayerClient::initTestCase()
{
    if (!g_skipReason.empty())
        MESHLOOK_SKIP_NEEDS_ROOT(g_skipReason.c_str());
}

void TestDanteLayerClient::init()
{
    QvzTiming::SetScalePercent(100);
    m_server.reset();
    QVERIFY(m_server.start());
    m_warnings = std::make_unique<DanteWarnings>();
    m_host = std::make_unique<FakeDantePartsHost>();
    m_client = std::make_unique<CDanteClient>(m_host.get());
}

void TestDanteLayerClient::cleanup()
{
    m_client.reset();
    m_host.reset();
    m_warnings.reset();
    m_server.stop();
    QvzTiming::SetScalePercent(100);
}

void TestDanteLayerClient::subscribesEachQueuedDevice()
{
    // Queued before the thread runs: the repeated device waits once.
    m_client->RequestClientRequest("StageBox-1", DANTE_CLIENT_REQUEST_SUBSCRIBE);
    m_client->RequestClientRequest("StageBox-1", DANTE_CLIENT_REQUEST_SUBSCRIBE);
    m_client->RequestClientRequest("Desk", DANTE_CLIENT_REQUEST_SUBSCRIBE);
    QElapsedTimer timer;
    timer.start();
    QCOMPARE(m_client->Start(), quint32(QVZ_SUCCESS));
    QCOMPARE(m_client->Start(), quint32(QVZ_SUCCESS)); // no second thread
    QVERIFY(m_client->IsActive());
    QTRY_COMPARE_WITH_TIMEOUT(CountOf(m_server, CONMON_IPC_OPCODE_CONNECT), 1, kWait);
    // The connect request carries the client's name.
    QVERIFY(QByteArray(reinterpret_cast<const char *>(m_server.received().at(0).data()),
                       int(m_server.received().at(0).size())).contains("DanteClient"));

    QTRY_COMPARE_WITH_TIMEOUT(int(Subscriptions(m_server).size()), 2, kWait);
    // Each request waits for its answer before the next goes: answered, they follow
    // each other long before two unanswered waits could have passed.
    QVERIFY2(timer.elapsed() < 2 * QvzTiming::Ms(QvzTiming::DanteClientResponseWait),
             qPrintable(QString::number(timer.elapsed())));
    const std::vector<Subscription> sent = Subscriptions(m_server);
    QCOMPARE(QByteArray::fromStdString(sent[0].name), QByteArray("StageBox-1"));
    QCOMPARE(QByteArray::fromStdString(sent[1].name), QByteArray("Desk"));
    for (const Subscription &subscription : sent)
        QCOMPARE(int(subscription.channelType), int(CONMON_CHANNEL_TYPE_KEEPALIVE));
    QCOMPARE(m_client->PendingRequests(), 0);
    QVERIFY(m_client->IsActive());

    // Sent once, a device detected again is subscribed again.
    m_client->RequestClientRequest("Desk", DANTE_CLIENT_REQUEST_SUBSCRIBE);
    QTRY_COMPARE_WITH_TIMEOUT(int(Subscriptions(m_server).size()), 3, kWait);
}

void TestDanteLayerClient::queueHoldsEachRequestOnce_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<int>("kept");

    QTest::newRow("a device detected again waits once")
        << QStringList{"A", "A", "B", "A", "B"} << 2;
    QStringList many;
    for (int i = 0; i < CDanteClient::kMaxQueuedRequests + 3; ++i)
        many << QStringLiteral("Device-%1").arg(i);
    QTest::newRow("more devices than the queue holds")
        << many << CDanteClient::kMaxQueuedRequests;
}

void TestDanteLayerClient::queueHoldsEachRequestOnce()
{
    QFETCH(QStringList, names);
    QFETCH(int, kept);
    for (const QString &name : names)
        m_client->RequestClientRequest(name.toStdString(), DANTE_CLIENT_REQUEST_SUBSCRIBE);
    QCOMPARE(m_client->PendingRequests(), kept);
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

void TestDanteLayerClient::serverMissingIsWaitedFor_data()
{
    QTest::addColumn<int>("absence");
    QTest::newRow("the port refused") << int(PortRefused);
    QTest::newRow("a server that never answers") << int(Silent);
    QTest::newRow("a server that refuses the connect") << int(ConnectRefused);
}

void TestDanteLayerClient::serverMissingIsWaitedFor()
{
    QFETCH(int, absence);
    QvzTiming::SetScalePercent(10);
    if (absence == Silent)
        m_server.setSilent(true);
    else if (absence == ConnectRefused)
        m_server.setRefuseConnects(CONMON_IPC_STATUS_INTERNAL_ERROR);
    else
        m_server.stop();
    m_client->RequestClientRequest("Kept", DANTE_CLIENT_REQUEST_SUBSCRIBE);
    QElapsedTimer timer;
    timer.start();
    QCOMPARE(m_client->Start(), quint32(QVZ_SUCCESS));
    // The refusal, or the end of the wait for the connect answer, is told once; the
    // thread goes on waiting for a server.
    QTRY_COMPARE_WITH_TIMEOUT(DanteWarnings::Count(), 1, kWait);
    QVERIFY(m_client->IsActive());
    m_client->RequestClientRequest("Kept", DANTE_CLIENT_REQUEST_SUBSCRIBE);
    QCOMPARE(m_client->PendingRequests(), 1);
    QCOMPARE(int(Subscriptions(m_server).size()), 0);

    // A pause between two attempts: a server that answers each connect at once with a
    // refusal is not asked again and again. A busy machine only makes fewer attempts.
    const int pass = QvzTiming::Ms(QvzTiming::DanteClientPass);
    if (absence == ConnectRefused) // asked again after the pause
        QTRY_VERIFY_WITH_TIMEOUT(CountOf(m_server, CONMON_IPC_OPCODE_CONNECT) >= 2, kWait);
    QTest::qWait(6 * pass);
    const int attempts = CountOf(m_server, CONMON_IPC_OPCODE_CONNECT);
    const qint64 elapsed = timer.elapsed();
    QVERIFY2(attempts <= elapsed / pass + 2,
             qPrintable(QStringLiteral("%1 connects in %2 ms").arg(attempts).arg(elapsed)));
    QCOMPARE(DanteWarnings::Count(), 1);

    // The server comes: the client connects and sends what waited.
    if (absence == Silent)
        m_server.setSilent(false);
    else if (absence == ConnectRefused)
        m_server.setRefuseConnects(0);
    else
        QVERIFY(m_server.start());
    QTRY_COMPARE_WITH_TIMEOUT(int(Subscriptions(m_server).size()), 1, kWait);
    QCOMPARE(QByteArray::fromStdString(Subscriptions(m_server)[0].name), QByteArray("Kept"));
    QVERIFY(m_client->IsActive());
    QCOMPARE(DanteWarnings::Count(), 1);
}

void TestDanteLayerClient::serverLostWhileServing()
{
    m_client->RequestClientRequest("Before", DANTE_CLIENT_REQUEST_SUBSCRIBE);
    QCOMPARE(m_client->Start(), quint32(QVZ_SUCCESS));
    QTRY_COMPARE_WITH_TIMEOUT(int(Subscriptions(m_server).size()), 1, kWait);
    QTRY_COMPARE_WITH_TIMEOUT(m_client->PendingRequests(), 0, kWait);
    QvzTiming::SetScalePercent(10);
    m_server.stop();
    // Its request is refused: the client starts over and keeps the request.
    m_client->RequestClientRequest("Lost", DANTE_CLIENT_REQUEST_SUBSCRIBE);
    QTRY_COMPARE_WITH_TIMEOUT(DanteWarnings::Count(), 1, kWait);
    QVERIFY(m_client->IsActive());
    QCOMPARE(m_client->PendingRequests(), 1);

    // The new server is asked for the waiting request and again for the device
    // subscribed before, whose subscription went with the old one.
    QVERIFY(m_server.start());
    QTRY_COMPARE_WITH_TIMEOUT(int(Subscriptions(m_server).size()), 3, kWait);
    const std::vector<Subscription> sent = Subscriptions(m_server);
    QCOMPARE(QByteArray::fromStdString(sent[1].name), QByteArray("Lost"));
    QCOMPARE(QByteArray::fromStdString(sent[2].name), QByteArray("Before"));
    QTRY_COMPARE_WITH_TIMEOUT(m_client->PendingRequests(), 0, kWait);
    QVERIFY(m_client->IsActive());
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
    // The program makes the layer's calls on its workers (the facade's Dante worker,
    // the pollers): so do the cases; the namespace entered above is their thread's too.
    return QvzExecOnWorker(app, [] { return std::make_unique<TestDanteLayerClient>(); }, argc, argv);
}

#include "tst_dante_layer_client.moc"
