// The capture reopened at random moments while a thousand simulated switches are asked
// from several threads at once, and the interface set down and up between: every
// request whose reply the switch put on the wire while the interface was up has that
// reply handed to it, and the first search after the interface comes back, or the
// one a reopen meets on its way, is answered by every switch.
//
// A reply is on the wire when a tap of its own on the interface (a packet socket beside
// the link's capture) saw it: what the simulated switch reports having sent may never
// arrive, for the far end of the veth pair carries frames again only once the kernel's
// link watch has run after the carrier came back, which a busy machine puts off for a
// while after the interface was set up. A request whose life crossed a moment with the
// interface down may lose its reply too, and is left out. Randomness is seeded, the
// counts are bounded, and every bound only ends a hang.

#include <QtTest>

#include "common/QvzTiming.h"
#include "protocol/bench/FarEndSocket.h"
#include "protocol/codec/CWinPcapBer.h"
#include "protocol/link/CWinPcapNIF.h"
#include "protocol/netns/VrmpTestNetwork.h"
#include "support/ProgramEnd.h"
#include "support/RootTests.h"

#include <QProcess>
#include <QSet>
#include <QStandardPaths>

#include <poll.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kSwitches = 1000;
// The replies to one search come spread over this much: reopens meet them.
constexpr int kSearchSpreadUs = 200000;
constexpr int kReopensDuringReplies = 8;
// Only a hang reaches it.
constexpr int kHangMs = 120000;

const quint8 *Bytes(const QByteArray &mac)
{
    return reinterpret_cast<const quint8 *>(mac.constData());
}

qint64 MsSince(Clock::time_point from, Clock::time_point to = Clock::now())
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(to - from).count();
}

QByteArray ChainMac(const QByteArray &base, int i)
{
    QByteArray mac = base;
    const int low = (quint8(base[4]) << 8 | quint8(base[5])) + i;
    mac[4] = char(low >> 8);
    mac[5] = char(low);
    return mac;
}

QByteArray Encoded(StWPCSwitchPacket &packet, qint32 id, const QByteArray &own, const quint8 *target)
{
    packet.kind = WPC_KIND_BASIC;
    packet.messageId = id;
    memcpy(packet.senderMac, own.constData(), WPC_MAC_LEN);
    memcpy(packet.targetMac, target, WPC_MAC_LEN);
    QByteArray payload(WPC_PAYLOAD_MAX, '\0');
    int length = 0;
    if (CWinPcapBer::BerEncode(reinterpret_cast<quint8 *>(payload.data()), &length, packet, payload.size()) != 0)
        return QByteArray();
    return payload.left(length);
}

// A read of a function a switch does not store: answered with "not offered".
QByteArray FunctionRequest(qint32 id, const QByteArray &own, const QByteArray &target)
{
    StWPCSwitchPacket packet{};
    packet.operation = WPC_OP_FUNCTION_REQUEST;
    packet.body.functionRequest.access = 2;
    packet.body.functionRequest.functionId = 0x0106;
    packet.body.functionRequest.valueKind = WPC_VALUE_NULL;
    return Encoded(packet, id, own, Bytes(target));
}

QByteArray SearchRequest(qint32 id, const QByteArray &own)
{
    StWPCSwitchPacket packet{};
    packet.operation = WPC_OP_SEARCH_REQUEST;
    packet.body.searchRequest.value = 30;
    memcpy(packet.body.searchRequest.managerMac, own.constData(), WPC_MAC_LEN);
    return Encoded(packet, id, own, WPC_GROUP_MAC_12);
}

bool SetLink(const QString &name, bool up)
{
    QString ip = QStandardPaths::findExecutable(QStringLiteral("ip"));
    if (ip.isEmpty())
        ip = QStandardPaths::findExecutable(QStringLiteral("ip"), {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")});
    QProcess process;
    process.start(ip, {QStringLiteral("link"), QStringLiteral("set"), name,
                       up ? QStringLiteral("up") : QStringLiteral("down")});
    return process.waitForFinished(10000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// Runs the window's thread's events (the switch's reports come in through them) until
// done() or the bound.
bool PumpUntil(const std::function<bool()> &done, int boundMs)
{
    const Clock::time_point until = Clock::now() + std::chrono::milliseconds(boundMs);
    while (!done()) {
        if (Clock::now() >= until)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// The ids of the replies from switches that reached the interface, read by a packet
// socket of its own until it is destroyed.
class ReplyTap
{
public:
    bool Open(const QString &interfaceName, const QByteArray &own)
    {
        m_own = own;
        m_fd = FarEnd::OpenPacketSocket(interfaceName, WPC_ETHERTYPE_VRMP);
        if (m_fd < 0)
            return false;
        // Thousands of replies may come while the reader waits for a core.
        const int buffer = 8 << 20;
        setsockopt(m_fd, SOL_SOCKET, SO_RCVBUFFORCE, &buffer, sizeof buffer);
        m_reader = std::thread([this] { Read(); });
        return true;
    }
    ~ReplyTap()
    {
        m_stop = true;
        if (m_reader.joinable())
            m_reader.join();
        if (m_fd >= 0)
            close(m_fd);
    }
    bool Saw(qint32 id)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_seen.contains(id);
    }

private:
    void Read()
    {
        char frame[2048];
        while (!m_stop.load()) {
            pollfd pfd{m_fd, POLLIN, 0};
            if (poll(&pfd, 1, 20) <= 0)
                continue;
            // The interface going down is reported here once, as an error.
            const ssize_t n = recv(m_fd, frame, sizeof frame, MSG_DONTWAIT);
            if (n <= WPC_HEADER_LEN)
                continue;
            BerReader in(reinterpret_cast<const quint8 *>(frame) + WPC_HEADER_LEN, int(n) - WPC_HEADER_LEN);
            BerReader envelope;
            quint32 kind = 0;
            qint32 id = 0;
            quint8 sender[WPC_MAC_LEN] = {};
            if (!in.ReadElement(BER_OCTET_SEQUENCE, &envelope) || !envelope.BerDecodeInteger(&kind)
                || !envelope.BerDecodeInteger(&id) || !envelope.BerDecodeOctetString(sender, WPC_MAC_LEN)
                || QByteArray(reinterpret_cast<const char *>(sender), WPC_MAC_LEN) == m_own)
                continue;
            std::lock_guard<std::mutex> lock(m_lock);
            m_seen.insert(id);
        }
    }

    QByteArray m_own;
    int m_fd = -1;
    std::atomic<bool> m_stop{false};
    std::thread m_reader;
    std::mutex m_lock;
    QSet<qint32> m_seen;
};

// Joins on the way out, so that a failed check does not leave a thread running.
struct Joined {
    std::thread thread;
    ~Joined()
    {
        if (thread.joinable())
            thread.join();
    }
};

// A thousand switches on a namespace link, the link open on its near end, and the ids
// of every reply the switches report on the wire.
class Segment
{
public:
    bool SetUp(const QStringList &peerArguments, QString *whyNot, bool *needsRoot)
    {
        *needsRoot = true;
        if (!m_net.SetUp(whyNot))
            return false;
        *needsRoot = false;
        QStringList arguments{QStringLiteral("--chain"), QString::number(kSwitches), QStringLiteral("--base-mac"),
                              VrmpTestNetwork::MacText(kBase), QStringLiteral("--seed"), QStringLiteral("7")};
        m_peer = m_net.StartPeer(arguments + peerArguments, 0, whyNot);
        if (!m_peer)
            return false;
        QObject::connect(m_peer, &SimSwitchProcess::eventReceived, [this](const QJsonObject &e) {
            if (e.value(QStringLiteral("event")) == QLatin1String("sent"))
                m_replyReported.insert(e.value(QStringLiteral("id")).toInt(), Clock::now());
        });
        m_link.Start();
        if (m_link.OpenDevice({m_net.NearInterface(), m_net.NearMac()}) != 0) {
            *whyNot = QStringLiteral("the capture did not open");
            return false;
        }
        return true;
    }

    static inline const QByteArray kBase = QByteArray::fromHex("025c4b000001");
    // When the switches reported each reply on the wire, by request id (after it was):
    // the window's thread's, and it outlives the switches' last reports.
    QHash<int, Clock::time_point> m_replyReported;
    VrmpTestNetwork m_net;
    SimSwitchProcess *m_peer = nullptr;
    // Taken down as at the program's end, its receive thread joined.
    std::unique_ptr<CWinPcapNIF, CQvzDeleteAtProgramEnd> m_owned{new CWinPcapNIF()};
    CWinPcapNIF &m_link = *m_owned;
};

// Every switch that answered search id, taken from the link's queue until all have or
// the queue has been quiet a while after the switches reported their last reply.
int SwitchesAnswering(Segment &s, qint32 id, int sentBefore)
{
    QSet<QByteArray> answered;
    const auto replies = SimSwitchProcess::Sent(QStringLiteral("searchReply"));
    Clock::time_point quietSince = Clock::now();
    PumpUntil(
        [&] {
            bool took = false;
            while (std::unique_ptr<StWPCSwitchPacket> reply = s.m_link.TakeSearchReply(id)) {
                if (reply->messageId == id)
                    answered.insert(QByteArray(reinterpret_cast<const char *>(reply->senderMac), WPC_MAC_LEN));
                took = true;
            }
            if (took || s.m_peer->Count(replies) < sentBefore + kSwitches)
                quietSince = Clock::now();
            return answered.size() >= kSwitches || MsSince(quietSince) > 2000;
        },
        kHangMs);
    return answered.size();
}

// Sends a search off the window's thread, as the network model does.
int SendSearchFromWorker(CWinPcapNIF &link, qint32 id, const QByteArray &own)
{
    const QByteArray payload = SearchRequest(id, own);
    std::future<int> sent = std::async(std::launch::async, [&] {
        return link.SendData(Bytes(payload), payload.size(), WPC_KIND_BASIC, WPC_GROUP_MAC_12);
    });
    PumpUntil([&] { return sent.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, kHangMs);
    return sent.get();
}

int ReopenFromWorker(CWinPcapNIF &link)
{
    std::future<int> reopened = std::async(std::launch::async, [&] { return link.ReopenDevice(); });
    PumpUntil([&] { return reopened.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, kHangMs);
    return reopened.get();
}

} // namespace

class TestProtocolReopenLoad : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void requestsAnsweredAcrossReopensAndInterfaceFlips();
    void firstSearchAnsweredByEverySwitch_data();
    void firstSearchAnsweredByEverySwitch();
};

void TestProtocolReopenLoad::initTestCase()
{
    // The link's own times, in full: the receive thread's retry is the gap measured.
    QvzTiming::SetScalePercent(100);
}

void TestProtocolReopenLoad::requestsAnsweredAcrossReopensAndInterfaceFlips()
{
    Segment s;
    QString whyNot;
    bool needsRoot = false;
    if (!s.SetUp({QStringLiteral("--function-delay-us"), QStringLiteral("3000"), QStringLiteral("--function-delay-each-reply")},
                 &whyNot, &needsRoot)) {
        if (needsRoot)
            MESHLOOK_SKIP_NEEDS_ROOT(qPrintable(whyNot));
        QFAIL(qPrintable(whyNot));
    }
    const QByteArray own = s.m_net.NearMac();
    const QString nearIf = s.m_net.NearInterface();
    ReplyTap tap;
    QVERIFY(tap.Open(nearIf, own));

    // The moments the interface was down: from before it was set down until it was up again.
    struct Down {
        Clock::time_point from, to;
    };
    std::mutex downLock;
    std::vector<Down> downs;
    struct Request {
        qint32 id;
        Clock::time_point sent, ended;
        int rc;
        bool answered;
    };
    std::mutex requestLock;
    std::vector<Request> requests;

    constexpr int kRequesters = 4;
    constexpr int kFlips = 6;
    constexpr int kReopens = 30;
    constexpr int kRequestDeadlineMs = 3000;
    std::atomic<bool> done{false};
    std::atomic<int> flips{0};
    std::atomic<int> reopens{0};
    std::atomic<bool> flipFailed{false};

    Joined reopener{std::thread([&] {
        std::mt19937 random(11);
        while (!done.load()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(std::uniform_int_distribution<int>(200, 1500)(random)));
            s.m_link.ReopenDevice();
            ++reopens;
        }
    })};
    Joined flipper{std::thread([&] {
        std::mt19937 random(13);
        while (!done.load()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(std::uniform_int_distribution<int>(500, 2000)(random)));
            if (done.load())
                break;
            Down d;
            d.from = Clock::now();
            if (!SetLink(nearIf, false))
                flipFailed = true;
            // Long enough, now and then, for a reopen to have given up waiting for the
            // replies that went down with the interface and found no device.
            std::this_thread::sleep_for(std::chrono::milliseconds(std::uniform_int_distribution<int>(500, 4500)(random)));
            // Up once the link carries frames both ways again.
            QString error;
            if (!s.m_net.SetNearUp(0, true, &error))
                flipFailed = true;
            d.to = Clock::now();
            {
                std::lock_guard<std::mutex> lock(downLock);
                downs.push_back(d);
            }
            ++flips;
        }
    })};
    const Clock::time_point bound = Clock::now() + std::chrono::milliseconds(kHangMs);
    {
        std::vector<Joined> requesters(kRequesters);
        for (int r = 0; r < kRequesters; ++r) {
            requesters[r].thread = std::thread([&, r] {
                std::mt19937 random(100 + r);
                auto reply = std::make_unique<StWPCSwitchPacket>();
                for (int i = 0; !done.load(); ++i) {
                    const qint32 id = 1000000 * (r + 1) + i;
                    const QByteArray target = ChainMac(Segment::kBase, std::uniform_int_distribution<int>(0, kSwitches - 1)(random));
                    const QByteArray payload = FunctionRequest(id, own, target);
                    CWinPcapWaiter waiter(id, Bytes(target), reply.get());
                    s.m_link.AddWaiter(waiter);
                    const int rc = s.m_link.SendData(Bytes(payload), payload.size(), WPC_KIND_BASIC, Bytes(target));
                    const Clock::time_point sent = Clock::now();
                    const CWinPcapNIF::WaitEnd end =
                        rc == 0 ? s.m_link.WaitForReply(waiter, sent + std::chrono::milliseconds(kRequestDeadlineMs), {})
                                : CWinPcapNIF::WaitEnd::Stopped;
                    s.m_link.RemoveWaiter(waiter);
                    {
                        std::lock_guard<std::mutex> lock(requestLock);
                        requests.push_back({id, sent, Clock::now(), rc, end == CWinPcapNIF::WaitEnd::Received});
                    }
                    if (rc != 0) // the interface is down: as a requester's retries would
                        std::this_thread::sleep_for(std::chrono::milliseconds(20));
                }
            });
        }
        PumpUntil([&] { return (flips.load() >= kFlips && reopens.load() >= kReopens) || Clock::now() >= bound; },
                  kHangMs + 10000);
        done = true;
    }
    flipper.thread.join();
    reopener.thread.join();
    // Every reply the switches sent has been reported by now.
    QVERIFY(s.m_peer->Sync(20000));
    QCoreApplication::processEvents();
    s.m_link.Terminate();
    QVERIFY2(!flipFailed.load(), "the interface could not be set down or up");

    int answered = 0;
    int excused = 0;
    int unansweredOnTheWire = 0;
    QStringList neverArrived; // with how long after the interface came up each was sent
    QStringList lost;
    for (const Request &r : requests) {
        if (r.answered) {
            ++answered;
            continue;
        }
        if (r.rc != 0 || !s.m_replyReported.contains(r.id)) {
            if (r.rc == 0)
                ++unansweredOnTheWire;
            continue; // never on the wire, or never answered
        }
        // Down at some moment between the request going out and its reply being on the
        // wire (reported, a little later).
        const Clock::time_point replied = s.m_replyReported.value(r.id);
        bool crossedADown = false;
        for (const Down &d : downs)
            crossedADown = crossedADown || (d.from <= replied && r.sent <= d.to);
        if (crossedADown) {
            ++excused;
            continue;
        }
        // How long after the interface last came up it was sent.
        qint64 afterUp = -1;
        for (const Down &d : downs) {
            if (d.to <= r.sent)
                afterUp = MsSince(d.to, r.sent);
        }
        if (!tap.Saw(r.id)) {
            // Sent by the switch, dropped before it reached the interface.
            neverArrived.append(QStringLiteral("%1 (%2 ms)").arg(r.id).arg(afterUp));
            continue;
        }
        lost.append(QStringLiteral("%1 (sent %2 ms after the interface came up)").arg(r.id).arg(afterUp));
    }
    qInfo("%d requests: %d answered, %d lost, %d whose reply met the interface down, %d never answered by the "
          "switch, %d whose reply never reached the interface (%s); %d reopens, %d flips",
          int(requests.size()), answered, int(lost.size()), excused, unansweredOnTheWire, int(neverArrived.size()),
          qPrintable(neverArrived.mid(0, 8).join(QLatin1String(", "))), reopens.load(), flips.load());
    QVERIFY2(lost.isEmpty(), qPrintable(QStringLiteral("%1 of %2 requests lost their replies, %3 reopens, %4 flips: %5")
                                            .arg(lost.size())
                                            .arg(requests.size())
                                            .arg(reopens.load())
                                            .arg(flips.load())
                                            .arg(lost.mid(0, 4).join(QLatin1String("; ")))));
    QVERIFY2(flips.load() >= kFlips && reopens.load() >= kReopens,
             qPrintable(QStringLiteral("only %1 flips and %2 reopens").arg(flips.load()).arg(reopens.load())));
    QVERIFY2(answered >= 100, qPrintable(QStringLiteral("only %1 requests answered").arg(answered)));
}

void TestProtocolReopenLoad::firstSearchAnsweredByEverySwitch_data()
{
    QTest::addColumn<QString>("before");
    // The interface went down and a reopen found no device: the receive thread tries
    // again, about once a second.
    QTest::newRow("reopened while down") << QStringLiteral("reopen");
    // The interface was chosen while down: the receive thread tries to open it until
    // it can.
    QTest::newRow("opened while down") << QStringLiteral("open");
    // The interface stays up; a reopen comes while the replies are on their way.
    QTest::newRow("reopened while the replies come") << QStringLiteral("during");
}

void TestProtocolReopenLoad::firstSearchAnsweredByEverySwitch()
{
    QFETCH(QString, before);
    Segment s;
    QString whyNot;
    bool needsRoot = false;
    if (!s.SetUp({QStringLiteral("--search-spread-us"), QString::number(kSearchSpreadUs)}, &whyNot, &needsRoot)) {
        if (needsRoot)
            MESHLOOK_SKIP_NEEDS_ROOT(qPrintable(whyNot));
        QFAIL(qPrintable(whyNot));
    }
    const QByteArray own = s.m_net.NearMac();
    const QString nearIf = s.m_net.NearInterface();
    const auto replies = SimSwitchProcess::Sent(QStringLiteral("searchReply"));
    // The link reads: a first search is answered in full.
    QCOMPARE(SendSearchFromWorker(s.m_link, 1, own), 0);
    QCOMPARE(SwitchesAnswering(s, 1, 0), kSwitches);

    if (before == QLatin1String("during")) {
        const int sentBefore = s.m_peer->Count(replies);
        std::future<int> reopened;
        QCOMPARE(SendSearchFromWorker(s.m_link, 2, own), 0);
        reopened = std::async(std::launch::async, [&] {
            // Once the first replies are in, and again while the rest come.
            int rc = 0;
            for (int i = 0; i < kReopensDuringReplies; ++i) {
                std::this_thread::sleep_for(std::chrono::microseconds(kSearchSpreadUs / (kReopensDuringReplies + 1)));
                rc |= s.m_link.ReopenDevice();
            }
            return rc;
        });
        const int answered = SwitchesAnswering(s, 2, sentBefore);
        PumpUntil([&] { return reopened.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, kHangMs);
        QCOMPARE(reopened.get(), 0);
        QVERIFY2(answered == kSwitches,
                 qPrintable(QStringLiteral("%1 of %2 switches answered a search a reopen met").arg(answered).arg(kSwitches)));
        s.m_link.Terminate();
        return;
    }

    QVERIFY(SetLink(nearIf, false));
    if (before == QLatin1String("reopen")) {
        QCOMPARE(ReopenFromWorker(s.m_link), -1);
    } else {
        QCOMPARE(s.m_link.CloseDevice(), 0);
        QCOMPARE(s.m_link.OpenDevice({nearIf, own}), -1);
    }
    // The receive thread's first try after it has failed too.
    PumpUntil([] { return false; }, 300);
    QVERIFY(!s.m_link.IsDeviceOpen());
    QVERIFY2(s.m_net.SetNearUp(0, true, &whyNot), qPrintable(whyNot));
    const int sentBefore = s.m_peer->Count(replies);
    QCOMPARE(SendSearchFromWorker(s.m_link, 3, own), 0);
    const int answered = SwitchesAnswering(s, 3, sentBefore);
    QVERIFY(s.m_peer->Sync(20000));
    const int onTheWire = s.m_peer->Count(replies) - sentBefore;
    s.m_link.Terminate();
    QVERIFY2(answered == kSwitches,
             qPrintable(QStringLiteral("%1 of %2 switches answered the first search after the interface came back "
                                       "(%3 replies on the wire)")
                            .arg(answered)
                            .arg(kSwitches)
                            .arg(onTheWire)));
}

QTEST_GUILESS_MAIN(TestProtocolReopenLoad)
#include "tst_protocol_reopen_load.moc"
