// End to end at the size of a large segment: two simulated switch processes play a
// thousand switches each on the far end of one veth pair, and the real facade with
// libpcap on the near end finds all two thousand from a single search request.
// Needs root (or CAP_NET_ADMIN and CAP_NET_RAW); elsewhere it skips with the reason.
// Every wait here only bounds a hang: the test checks counts, never a time.

#include "facade/CNetworkController.h"
#include "protocol/codec/StSearchReply.h"
#include "common/QvzResult.h"
#include "protocol/netns/VrmpTestNetwork.h"
#include "support/EndToEnd.h"
#include "support/FakeModelRegistry.h"
#include "support/OwnTestHome.h"
#include "support/ProgramEnd.h"

#include <QElapsedTimer>
#include <QSet>
#include <QtTest>

#include <cstring>
#include <memory>

namespace {

constexpr int kSwitchesPerPeer = 1000; // the most one simulator process plays
constexpr int kHangMs = 120000;

QByteArray Mac(const quint8 *mac)
{
    return QByteArray(reinterpret_cast<const char *>(mac), 6);
}

} // namespace

class TestFacadeE2eScale : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void twoThousandSwitchesAnsweringOneSearchAreAllFound();

private:
    // Takes every queued search reply, adding its sender to found; true when at
    // least one was taken.
    bool Drain(QSet<QByteArray> *found);

    std::unique_ptr<VrmpTestNetwork> m_net;
    CSelectedNetworkIF m_selected;
    FakeModelRegistry m_registry;
    FakeNetworkManager m_networkManager;
    std::unique_ptr<CNetworkController> m_facade;
};

void TestFacadeE2eScale::initTestCase()
{
    OwnTestHome::Enter();
}

void TestFacadeE2eScale::cleanup()
{
    // Taking the facade down stands for the program's end, which joins its threads.
    const CQvzProgramEnd end;
    if (m_facade) {
        m_facade->End();
        QTRY_VERIFY_WITH_TIMEOUT(m_facade->IsEndComplete(), 10000);
        m_facade.reset();
    }
    m_net.reset();
}

bool TestFacadeE2eScale::Drain(QSet<QByteArray> *found)
{
    bool any = false;
    StSearchReply reply;
    for (;;) {
        memset(&reply, 0, sizeof reply);
        if (m_facade->GetSearchReply(&reply) != QVZ_NTWK_SEARCHREP_EXIST)
            return any;
        found->insert(Mac(reply.mac));
        any = true;
    }
}

// The replies are read only after both processes have sent every one of them, as
// when the monitor's tick comes after the burst: the capture ring and the reply
// queue must hold the whole burst, and nothing may be dropped on the way.
void TestFacadeE2eScale::twoThousandSwitchesAnsweringOneSearchAreAllFound()
{
    m_net = EndToEnd::Segment();
    if (!m_net)
        return;
    StNetworkControllerSeams seams;
    seams.selectedInterface = &m_selected;
    seams.networkManager = &m_networkManager;
    seams.requestPolicy = &m_registry;
    seams.addressSource = [] { return QStringList(); }; // no reopen in the middle of the burst
    m_facade = std::make_unique<CNetworkController>(seams);
    m_selected.Set(m_net->NearInterface(), m_net->NearMac());
    m_facade->Initialize();
    m_facade->Start();
    QCOMPARE(m_facade->NotifyNetworkIFChange(), 0);

    const QList<QByteArray> bases{QByteArray::fromHex("025c4a000001"), QByteArray::fromHex("025c4b000001")};
    QList<SimSwitchProcess *> peers;
    for (const QByteArray &base : bases) {
        QString error;
        SimSwitchProcess *peer = m_net->StartPeer({QStringLiteral("--chain"), QString::number(kSwitchesPerPeer),
                                                   QStringLiteral("--base-mac"), VrmpTestNetwork::MacText(base)},
                                                  0, &error);
        QVERIFY2(peer, qPrintable(error));
        peers.append(peer);
    }
    const auto replies = SimSwitchProcess::Sent(QStringLiteral("searchReply"));
    const auto searches = SimSwitchProcess::Request(0);

    // Warm-up: search until the first switch of each process has answered, so the
    // capture and both processes are known to listen.
    QSet<QByteArray> found;
    QElapsedTimer clock;
    clock.start();
    while (!(found.contains(bases[0]) && found.contains(bases[1])) && clock.elapsed() < kHangMs) {
        QCOMPARE(m_facade->SendSearchRequest(), 0u);
        QElapsedTimer round;
        round.start();
        while (!(found.contains(bases[0]) && found.contains(bases[1])) && round.elapsed() < 3000) {
            if (!Drain(&found))
                QTest::qWait(20);
        }
    }
    QVERIFY2(found.contains(bases[0]) && found.contains(bases[1]), "the simulated switches never answered");
    // Each process finishes its warm-up bursts, and what they left is read away until
    // nothing has come for a second, so the measured burst meets empty buffers.
    for (SimSwitchProcess *peer : peers)
        QVERIFY(peer->WaitFor(replies, kSwitchesPerPeer * peer->Count(searches), kHangMs));
    QElapsedTimer quiet;
    quiet.start();
    while (quiet.elapsed() < 1000) {
        if (Drain(&found))
            quiet.restart();
        else
            QTest::qWait(20);
    }

    // One search; nothing is read until both processes have sent all their replies.
    QList<int> before;
    for (SimSwitchProcess *peer : peers)
        before.append(peer->Count(replies));
    found.clear();
    QCOMPARE(m_facade->SendSearchRequest(), 0u);
    for (int i = 0; i < peers.size(); ++i)
        QVERIFY(peers[i]->WaitFor(replies, before[i] + kSwitchesPerPeer, kHangMs));
    clock.restart();
    while (found.size() < 2 * kSwitchesPerPeer && clock.elapsed() < kHangMs) {
        if (!Drain(&found))
            QTest::qWait(20);
    }
    QCOMPARE(found.size(), 2 * kSwitchesPerPeer);
    // The last switch of each chain is among them.
    for (QByteArray last : bases) {
        last[5] = char(quint8(last[5]) + ((kSwitchesPerPeer - 1) & 0xFF));
        last[4] = char(quint8(last[4]) + ((kSwitchesPerPeer - 1) >> 8));
        QVERIFY2(found.contains(last), qPrintable(VrmpTestNetwork::MacText(last)));
    }
}

QTEST_GUILESS_MAIN(TestFacadeE2eScale)
#include "tst_facade_e2e_scale.moc"
