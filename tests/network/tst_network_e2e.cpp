// End to end: the network model's monitor thread against three simulated switches
// (vrmp_sim_switch) in a private network namespace behind a veth pair, through the
// real facade, request engine and libpcap capture link. Everything the model asks
// goes to the switches: the search, the port speeds and the learned-address tables
// the terminals come from. Needs root (or CAP_NET_ADMIN and CAP_NET_RAW); elsewhere
// the test skips with the reason.

#include "NetworkFixture.h"

#include "facade/CNetworkController.h"
#include "protocol/netns/VrmpTestNetwork.h"
#include "events/EventMessageText.h"
#include "support/OwnTestHome.h"
#include "support/ProgramEnd.h"
#include "support/RootTests.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMutex>
#include <QNetworkInterface>
#include <QProcess>
#include <QStandardPaths>

#include <thread>


using namespace NetworkTest;

namespace {

QString Json(const QJsonObject &o)
{
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

// The model and the registry on a fixture, reaching the simulated switches only
// through the real facade on the near end of the veth pair. Every thread that may
// call the facade ends before the facade goes.
class CRealFacadeRun
{
public:
    // The address watch sees addresses (none, and so never reopens the capture, when
    // not given).
    CRealFacadeRun(VrmpTestNetwork &net, Fixture &f, std::function<QStringList()> addresses = {}) : m_f(f)
    {
        f.host.SetOwnInterface(net.NearMac());
        f.host.searchSeconds = 2;
        f.host.lossCount = 2;
        m_selected.Set(net.NearInterface(), net.NearMac());
        StNetworkControllerSeams seams;
        seams.selectedInterface = &m_selected;
        seams.networkManager = f.network.get();
        seams.requestPolicy = f.registry.get();
        seams.addressSource = addresses ? std::move(addresses) : [] { return QStringList(); };
        m_facade.reset(new CNetworkController(seams));
        // No worker runs yet: the model and the registry use the real facade from
        // their first request on.
        f.host.controller = m_facade.get();
        f.Wire();
    }
    ~CRealFacadeRun()
    {
        // Taking the facade down stands for the program's end, which joins its threads.
        const CQvzProgramEnd end;
        m_f.snapshot->End();
        m_f.network->End();
        m_f.registry->End();
        for (int i = 0; i < 1000 && !(m_f.snapshot->IsEndComplete() && m_f.network->IsEndComplete()
                                      && m_f.registry->IsEndComplete()); ++i)
            QTest::qWait(10);
        m_f.host.controller = &m_f.facade;
        m_f.Wire();
        m_facade->End();
        for (int i = 0; i < 1000 && !m_facade->IsEndComplete(); ++i)
            QTest::qWait(10);
        m_facade.reset();
    }
    // Starts the facade on the interface, then the model's monitor: false when the
    // interface could not be taken.
    bool Start()
    {
        m_facade->Initialize();
        m_facade->Start();
        const bool taken = m_facade->NotifyNetworkIFChange() == 0;
        m_f.network->Start();
        return taken;
    }
    // The interface taken again, as the window does when one is chosen: the capture
    // closed and opened, the model emptied and its search sent, then the open notice.
    // False when the interface could not be taken.
    bool Reopen(SimSwitchProcess &peer)
    {
        const int searches = peer.Count(SimSwitchProcess::Request(WPC_OP_SEARCH_REQUEST));
        if (m_facade->NotifyNetworkIFChange() != 0)
            return false;
        m_f.network->NotifyNetworkIFChange();
        // The notice follows the search the change sent, as the window's does.
        if (!peer.WaitFor(SimSwitchProcess::Request(WPC_OP_SEARCH_REQUEST), searches + 1, 10000))
            return false;
        m_f.network->NotifyNetworkIFOpen();
        return true;
    }

private:
    Fixture &m_f;
    CSelectedNetworkIF m_selected;
    std::unique_ptr<CNetworkController> m_facade;
};

} // namespace

class TestNetworkE2e : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void monitorThreadFollowsTheSimulatedNetwork();
    void trapsBecomeCautionsAndHistory();
    void repliesToTheFirstSearchReachTheModel_data();
    void repliesToTheFirstSearchReachTheModel();
    void switchesLostInTimeWhileTheInterfaceIsDown();
};

void TestNetworkE2e::initTestCase()
{
    OwnTestHome::Enter();
    // A request attempt lasts 600 ms, a search cycle 2 × 200 ms.
    QvzTiming::SetScalePercent(20);
}

void TestNetworkE2e::monitorThreadFollowsTheSimulatedNetwork()
{
    VrmpTestNetwork net;
    QString whyNot;
    if (!net.SetUp(&whyNot))
        MESHLOOK_SKIP_NEEDS_ROOT(qPrintable(whyNot));

    const QByteArray a = VrmpTestNetwork::UniqueMac(0x4e, 1);
    const QByteArray b = VrmpTestNetwork::UniqueMac(0x4e, 2);
    const QByteArray c = VrmpTestNetwork::UniqueMac(0x4e, 3);
    const QByteArray t1 = VrmpTestNetwork::UniqueMac(0x4e, 11);
    const QByteArray t2 = VrmpTestNetwork::UniqueMac(0x4e, 12);
    Names().lock.lock();
    for (const auto &named : {qMakePair(QStringLiteral("A"), a), qMakePair(QStringLiteral("B"), b),
                              qMakePair(QStringLiteral("C"), c), qMakePair(QStringLiteral("T1"), t1),
                              qMakePair(QStringLiteral("T2"), t2), qMakePair(QStringLiteral("PC"), net.NearMac())}) {
        Names().macs.insert(named.first, named.second);
        Names().names.insert(named.second, named.first);
    }
    Names().lock.unlock();

    // Port speeds and learned tables: T1 behind A's port 5, T2 behind C's port 4. The
    // ports without a speed answer "not offered", which reads as link down.
    const auto speeds = [](std::initializer_list<int> ports) {
        QJsonObject byPort;
        for (int port : ports)
            byPort.insert(QString::number(port), 5);
        return QJsonObject{{"status-port-speed", byPort}};
    };
    const auto learned = [](int port, const QByteArray &mac) {
        return QJsonObject{{QString::number(port), QJsonArray{VrmpTestNetwork::MacText(mac)}}};
    };
    QStringList args;
    for (const QJsonObject &sw : QList<QJsonObject>{
             {{"mac", VrmpTestNetwork::MacText(a)}, {"model", "JXQ4710-8G"}, {"ports", 8},
              {"portMacs", QJsonObject{{"1", "manager"}, {"2", VrmpTestNetwork::MacText(b)}}},
              {"perIndex", speeds({1, 2, 5, 6})}, {"learnedMacs", learned(5, t1)}},
             {{"mac", VrmpTestNetwork::MacText(b)}, {"model", "JXQ4710-8G"}, {"ports", 8},
              {"portMacs", QJsonObject{{"1", VrmpTestNetwork::MacText(a)}, {"3", VrmpTestNetwork::MacText(c)}}},
              {"perIndex", speeds({1, 3})}},
             {{"mac", VrmpTestNetwork::MacText(c)}, {"model", "JXQ4710-8G"}, {"ports", 8},
              {"portMacs", QJsonObject{{"1", VrmpTestNetwork::MacText(b)}}},
              {"perIndex", speeds({1, 4})}, {"learnedMacs", learned(4, t2)}}})
        args << QStringLiteral("--switch") << Json(sw);
    QString error;
    SimSwitchProcess *peer = net.StartPeer(args, 0, &error);
    QVERIFY2(peer, qPrintable(error));

    Fixture f;
    CRealFacadeRun run(net, f);
    QVERIFY(run.Start());
    // The topology: every switch an agent, the uplinks from the per-port MACs, the
    // terminals from the learned tables, the computer on A's port 1.
    const QStringList expected{"A.1 PC 0 0", "A.2 B 0 0", "A.5 T1 0 0", "B.1 A 0 0", "B.3 C 0 0", "C.1 B 0 0",
                               "C.4 T2 0 0"};
    auto sortedRows = [&f] {
        QStringList rows = RowTexts(f.Tree());
        rows.sort();
        return rows;
    };
    QTRY_COMPARE_WITH_TIMEOUT(sortedRows(), expected, 30000);
    QList<CSlaveConnectInfo> agents;
    f.network->GetSlaveConnectInfoList(agents);
    QCOMPARE(agents.size(), 3);

    // The snapshot of this network, then the network changes: C goes silent and T1
    // moves to A's port 6. (The computer's own row takes no snapshot entry, so its
    // entry is left over and shown lacking beside it; it raises no caution.)
    QCOMPARE(f.snapshot->NotifySnapShotSaveRequest(false), 0);
    QTRY_COMPARE(sortedRows(), (QStringList{"A.1 PC 0 1", "A.1 PC 4 7", "A.2 B 0 3", "A.5 T1 0 3", "B.1 A 0 3",
                                            "B.3 C 0 3", "C.1 B 0 3", "C.4 T2 0 3"}));
    QVERIFY(f.Cautions().isEmpty());
    // C goes down as a switch does: it answers nothing, and B no longer sees it on
    // port 3 (were C still there, B's next reply would put the link back at once).
    QVERIFY(!peer->Command({{"cmd", "update"}, {"mac", VrmpTestNetwork::MacText(c)},
                            {"switch", QJsonObject{{"answerSearch", false}}}})
                 .isEmpty());
    QVERIFY(!peer->Command({{"cmd", "update"}, {"mac", VrmpTestNetwork::MacText(b)},
                            {"switch", QJsonObject{{"portMacs", QJsonObject{{"3", "00:00:00:00:00:00"}}}}}})
                 .isEmpty());
    QVERIFY(!peer->Command({{"cmd", "update"}, {"mac", VrmpTestNetwork::MacText(a)},
                            {"switch", QJsonObject{{"learnedMacs", QJsonObject{{"5", QJsonArray()},
                                                                               {"6", QJsonArray{VrmpTestNetwork::MacText(t1)}}}}}}})
                 .isEmpty());
    f.network->NotifyTermConnectInfoForceUpdateRequest(a, 0);

    // C is lost after two silent cycles with what hung on it; the snapshot shows it and
    // T2 lacking where they belong, and T1 on the wrong port.
    const QStringList changed{"A.1 PC 0 1", "A.1 PC 4 7", "A.2 B 0 3", "A.6 T1 1 4", "B.1 A 0 3", "B.3 C 4 7",
                              "C.1 B 4 7", "C.4 T2 4 7"};
    QTRY_COMPARE_WITH_TIMEOUT(sortedRows(), changed, 30000);
    agents.clear();
    f.network->GetSlaveConnectInfoList(agents);
    QCOMPARE(agents.size(), 2);
    QStringList cautions;
    for (const CNetworkCautionInfo &caution : f.Cautions())
        cautions.append(CautionText(caution));
    cautions.sort();
    QCOMPARE(cautions, (QStringList{"24 A T1 6 T1.5", "27 B C 3 C.3", "27 C B 1 B.1", "27 C T2 4 T2.4"}));
}

void TestNetworkE2e::trapsBecomeCautionsAndHistory()
{
    VrmpTestNetwork net;
    QString whyNot;
    if (!net.SetUp(&whyNot))
        MESHLOOK_SKIP_NEEDS_ROOT(qPrintable(whyNot));

    const QByteArray a = VrmpTestNetwork::UniqueMac(0x4f, 1);
    const QByteArray t1 = VrmpTestNetwork::UniqueMac(0x4f, 11);
    Names().lock.lock();
    for (const auto &named : {qMakePair(QStringLiteral("E"), a), qMakePair(QStringLiteral("ET1"), t1),
                              qMakePair(QStringLiteral("EPC"), net.NearMac())}) {
        Names().macs.insert(named.first, named.second);
        Names().names.insert(named.second, named.first);
    }
    Names().lock.unlock();

    // T1 is learned behind port 5.
    const QJsonObject sw{{"mac", VrmpTestNetwork::MacText(a)}, {"model", "JXQ4710-8G"}, {"ports", 8},
                         {"portMacs", QJsonObject{{"1", "manager"}}},
                         {"perIndex", QJsonObject{{"status-port-speed", QJsonObject{{"1", 5}, {"5", 5}}}}},
                         {"learnedMacs", QJsonObject{{"5", QJsonArray{VrmpTestNetwork::MacText(t1)}}}}};
    QString error;
    SimSwitchProcess *peer = net.StartPeer({QStringLiteral("--switch"), Json(sw)}, 0, &error);
    QVERIFY2(peer, qPrintable(error));

    Fixture f;
    CRealFacadeRun run(net, f);
    QVERIFY(run.Start());

    auto sortedRows = [&f] {
        QStringList rows = RowTexts(f.Tree());
        rows.sort();
        return rows;
    };
    QTRY_COMPARE_WITH_TIMEOUT(sortedRows(), (QStringList{"E.1 EPC 0 0", "E.5 ET1 0 0"}), 30000);
    QCOMPARE(f.snapshot->NotifySnapShotSaveRequest(false), 0);
    QTRY_COMPARE_WITH_TIMEOUT(sortedRows(), (QStringList{"E.1 EPC 0 1", "E.1 EPC 4 7", "E.5 ET1 0 3"}), 30000);
    QVERIFY(f.Cautions().isEmpty());

    // The terminal's cable is pulled: the switch no longer learns it and sends a link-down
    // trap. Nothing else re-reads the terminals; the trap's handler does, at once.
    QVERIFY(!peer->Command({{"cmd", "update"}, {"mac", VrmpTestNetwork::MacText(a)},
                            {"switch", QJsonObject{{"perIndex", QJsonObject{{"status-port-speed", QJsonObject{{"5", 0}}}}},
                                                   {"learnedMacs", QJsonObject{{"5", QJsonArray()}}}}}})
                 .isEmpty());
    auto sendTrap = [&](const QJsonObject &trap) {
        QJsonObject command = trap;
        command.insert("cmd", "trap");
        command.insert("mac", VrmpTestNetwork::MacText(a));
        return peer->Command(command).value("event") == QLatin1String("ack");
    };
    auto cautionTexts = [&f] {
        QStringList texts;
        for (const CNetworkCautionInfo &caution : f.Cautions())
            texts.append(CautionText(caution));
        texts.sort();
        return texts;
    };
    // Sent again while nothing has arrived: a frame may fall into a capture reopen.
    QTRY_VERIFY_WITH_TIMEOUT(sendTrap({{"trap", "linkDown"}, {"port", 5}})
                                 && cautionTexts().contains(QStringLiteral("27 E ET1 5 ET1.5")),
                             30000);
    // A loop trap is a caution and an event of its own.
    QTRY_VERIFY_WITH_TIMEOUT(sendTrap({{"trap", "loop"}, {"port", 3}})
                                 && cautionTexts().contains(QStringLiteral("2 E E 3 E.3")),
                             30000);

    // Both are in the history with their texts, and the history file holds them.
    QString lackText;
    QString loopText;
    for (const CNetworkEventInfo &event : f.Events()) {
        QString text;
        ConvertEventMessage(*f.network->EventContext(), text, event);
        if (event.GetEventNum() == ENetworkEventNum::SnapMathcLack && event.GetChildMacAddr() == t1)
            lackText = text;
        if (event.GetEventNum() == ENetworkEventNum::LoopTrap)
            loopText = text;
    }
    QVERIFY2(lackText.contains(QStringLiteral("ポート5に")) && lackText.contains(QStringLiteral("接続されていません")),
             qPrintable(lackText));
    QVERIFY2(loopText.contains(QStringLiteral("ポート(3)でループが発生しています")), qPrintable(loopText));
    const QString csv = f.dir.filePath(QStringLiteral("history.csv"));
    // The event number is a line's second field.
    auto historyHas = [&csv](const QByteArray &number) {
        QFile file(csv);
        if (!file.open(QIODevice::ReadOnly))
            return false;
        for (const QByteArray &line : file.readAll().split('\n')) {
            const QList<QByteArray> fields = line.split(',');
            if (fields.size() > 1 && fields.at(1) == number)
                return true;
        }
        return false;
    };
    QTRY_VERIFY_WITH_TIMEOUT(historyHas("27") && historyHas("2"), 30000);
}

void TestNetworkE2e::repliesToTheFirstSearchReachTheModel_data()
{
    QTest::addColumn<bool>("reopen");
    QTest::newRow("at start") << false;
    QTest::newRow("after the interface is taken again") << true;
}

void TestNetworkE2e::repliesToTheFirstSearchReachTheModel()
{
    // Independent switches that answer one search only, and late: the open notice's
    // search goes out while the replies to the search before it are on their way.
    // Those replies are the only ones there are, and they must reach the model.
    QFETCH(bool, reopen);
    VrmpTestNetwork net;
    QString whyNot;
    if (!net.SetUp(&whyNot))
        MESHLOOK_SKIP_NEEDS_ROOT(qPrintable(whyNot));
    constexpr int kSwitches = 40;
    QStringList args;
    for (int i = 0; i < kSwitches; ++i) {
        const QJsonObject sw{{"mac", VrmpTestNetwork::MacText(VrmpTestNetwork::UniqueMac(reopen ? 0x4c : 0x4d, i + 1))},
                             {"model", "JXQ4710-8G"},
                             {"ports", 8},
                             {"portMacs", QJsonObject{{"1", "manager"}}},
                             {"searchDelayMs", 1500},
                             {"searchAnswers", reopen ? 0 : 1}};
        args << QStringLiteral("--switch") << Json(sw);
    }
    QString error;
    SimSwitchProcess *peer = net.StartPeer(args, 0, &error);
    QVERIFY2(peer, qPrintable(error));

    Fixture f;
    CRealFacadeRun run(net, f);
    // No search after the first two, and nobody lost meanwhile.
    f.host.searchSeconds = 3000;
    f.host.lossCount = 100;
    auto agentCount = [&f] {
        QList<CSlaveConnectInfo> agents;
        f.network->GetSlaveConnectInfoList(agents);
        return agents.size();
    };
    QVERIFY(run.Start());
    // The start's search, then the open notice's, as the window sends them.
    QVERIFY(peer->WaitFor(SimSwitchProcess::Request(WPC_OP_SEARCH_REQUEST), 1, 10000));
    f.network->NotifyNetworkIFOpen();
    QVERIFY(peer->WaitFor(SimSwitchProcess::Request(WPC_OP_SEARCH_REQUEST), 2, 10000));
    if (reopen) {
        // Silent so far; each answers the next search once.
        for (int i = 0; i < kSwitches; ++i) {
            const QString mac = VrmpTestNetwork::MacText(VrmpTestNetwork::UniqueMac(0x4c, i + 1));
            QCOMPARE(peer->Command({{"cmd", "update"}, {"mac", mac}, {"switch", QJsonObject{{"searchAnswers", 1}}}})
                         .value("event")
                         .toString(),
                     QStringLiteral("ack"));
        }
        QCOMPARE(agentCount(), 0);
        QVERIFY(run.Reopen(*peer));
    }
    QVERIFY(peer->WaitFor(SimSwitchProcess::Sent(QStringLiteral("searchReply")), kSwitches, 20000));
    QTRY_COMPARE_WITH_TIMEOUT(agentCount(), kSwitches, 20000);
    // Every reply answered the first of the last two searches.
    QList<int> searchIds;
    QSet<int> replyIds;
    for (const QJsonObject &event : peer->Events()) {
        if (SimSwitchProcess::Request(WPC_OP_SEARCH_REQUEST)(event))
            searchIds.append(event.value("id").toInt());
        if (SimSwitchProcess::Sent(QStringLiteral("searchReply"))(event))
            replyIds.insert(event.value("id").toInt());
    }
    QVERIFY(searchIds.size() >= 2);
    QCOMPARE(replyIds, QSet<int>{searchIds.at(searchIds.size() - 2)});
}

namespace {

// When each search the model sent was made and, for one that failed, when it ended.
struct StSearchLog {
    QMutex lock;
    QList<QElapsedTimer> made;
    QList<qint64> failedAfterMs;
    QElapsedTimer clock;
    QtMessageHandler previous = nullptr;
};

StSearchLog &SearchLog()
{
    static StSearchLog log;
    return log;
}

void RecordSearches(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    StSearchLog &log = SearchLog();
    if (context.category && qstrcmp(context.category, "meshlook.network") == 0) {
        QMutexLocker lock(&log.lock);
        if (message.contains(QLatin1String("[Send] NetworkSearch Request"))) {
            log.made.append(QElapsedTimer());
            log.made.last().start();
        } else if (message.startsWith(QLatin1String("the search request could not be sent")) && !log.made.isEmpty()) {
            log.failedAfterMs.append(log.made.last().elapsed());
        }
    }
    if (log.previous)
        log.previous(type, context, message);
}

bool InterfaceUp(const QString &name)
{
    return QNetworkInterface::interfaceFromName(name).flags().testFlag(QNetworkInterface::IsUp);
}

bool SetLinkUp(const QString &name, bool up)
{
    QString ip = QStandardPaths::findExecutable(QStringLiteral("ip"));
    if (ip.isEmpty())
        ip = QStandardPaths::findExecutable(QStringLiteral("ip"), {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")});
    QProcess process;
    process.start(ip, {QStringLiteral("link"), QStringLiteral("set"), name,
                       up ? QStringLiteral("up") : QStringLiteral("down")});
    return process.waitForFinished(10000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

} // namespace

void TestNetworkE2e::switchesLostInTimeWhileTheInterfaceIsDown()
{
    // The computer's interface goes down and stays down: the address watch reopens the
    // capture, which finds no device. The model's searches and polls then fail at once
    // with the link's error instead of waiting for a capture that cannot come; the
    // search keeps its period, and the switches are lost after the silent searches the
    // settings ask for. Real times: a request time-out of 3 s, a search every second.
    VrmpTestNetwork net;
    QString whyNot;
    if (!net.SetUp(&whyNot))
        MESHLOOK_SKIP_NEEDS_ROOT(qPrintable(whyNot));
    struct ScaleBack {
        int scale = QvzTiming::ScalePercent();
        ~ScaleBack() { QvzTiming::SetScalePercent(scale); }
    } scaleBack;
    QvzTiming::SetScalePercent(100);
    const QByteArray a = VrmpTestNetwork::UniqueMac(0x4b, 1);
    const QByteArray b = VrmpTestNetwork::UniqueMac(0x4b, 2);
    QStringList args;
    for (const QByteArray &mac : {a, b})
        args << QStringLiteral("--switch")
             << Json({{"mac", VrmpTestNetwork::MacText(mac)}, {"model", "JXQ4710-8G"}, {"ports", 8},
                      {"portMacs", QJsonObject{{"1", "manager"}}}});
    QString error;
    SimSwitchProcess *peer = net.StartPeer(args, 0, &error);
    QVERIFY2(peer, qPrintable(error));

    const QString nearIf = net.NearInterface();
    Fixture f;
    // The watch sees the interface's state as its addresses.
    CRealFacadeRun run(net, f, [nearIf] { return QStringList{InterfaceUp(nearIf) ? QStringLiteral("up") : QStringLiteral("down")}; });
    constexpr int kLossCount = 2;
    f.host.searchSeconds = 1;
    f.host.lossCount = kLossCount;
    const int requestMs = QvzTiming::Ms(QvzTiming::RequestTimeout);
    const int intervalMs = QvzTiming::Ms(QvzTiming::MonitoringSecond);
    auto agentCount = [&f] {
        QList<CSlaveConnectInfo> agents;
        f.network->GetSlaveConnectInfoList(agents);
        return agents.size();
    };
    QVERIFY(run.Start());
    QTRY_COMPARE_WITH_TIMEOUT(agentCount(), 2, 30000);

    SearchLog().previous = qInstallMessageHandler(RecordSearches);
    struct HandlerBack {
        ~HandlerBack() { qInstallMessageHandler(SearchLog().previous); }
    } handlerBack;
    QElapsedTimer down;
    down.start();
    QVERIFY(SetLinkUp(nearIf, false));
    QTRY_VERIFY_WITH_TIMEOUT(agentCount() == 0, 60000);
    const qint64 lostAfter = down.elapsed();

    // A search and a read of a switch asked from a worker now, as the model's and the
    // registry's workers ask them.
    quint32 search = 0;
    quint32 read = 0;
    qint64 searchMs = 0;
    qint64 readMs = 0;
    std::thread worker([&] {
        QElapsedTimer clock;
        clock.start();
        search = f.host.controller->SendSearchRequest();
        searchMs = clock.restart();
        char name[WPC_NAME_TEXT_MAX + 1] = {};
        read = f.host.controller->GetSystemName(reinterpret_cast<const unsigned char *>(a.constData()), name, sizeof name);
        readMs = clock.elapsed();
    });
    worker.join();

    QList<qint64> failedAfter;
    int made = 0;
    {
        QMutexLocker lock(&SearchLog().lock);
        failedAfter = SearchLog().failedAfterMs;
        made = SearchLog().made.size();
    }
    QStringList took;
    for (qint64 ms : failedAfter)
        took.append(QString::number(ms));
    qInfo("lost %lld ms after the interface went down; %d searches made meanwhile, those that failed after %s ms; "
          "from a worker a search failed after %lld ms, a read after %lld ms",
          static_cast<long long>(lostAfter), made, qPrintable(took.join(QLatin1Char(' '))),
          static_cast<long long>(searchMs), static_cast<long long>(readMs));
    QCOMPARE(search, quint32(QVZ_ERR_NTWK_SEND));
    QVERIFY2(searchMs < requestMs, qPrintable(QStringLiteral("the search failed after %1 ms").arg(searchMs)));
    QVERIFY(read != 0);
    QVERIFY2(readMs < requestMs, qPrintable(QStringLiteral("the read failed after %1 ms").arg(readMs)));
    // The watch reopens the capture once and lets the replies in flight in first: the
    // one search that meets that reopen waits for it (a request time-out at most), no
    // other waits at all.
    QVERIFY(!failedAfter.isEmpty());
    int slow = 0;
    for (int i = 0; i < failedAfter.size(); ++i) {
        QVERIFY2(failedAfter.at(i) < 2 * requestMs,
                 qPrintable(QStringLiteral("search %1 failed after %2 ms").arg(i).arg(failedAfter.at(i))));
        if (failedAfter.at(i) >= requestMs)
            ++slow;
    }
    QVERIFY2(slow <= 1, qPrintable(QStringLiteral("%1 searches failed after a request time-out or more").arg(slow)));
    // The watch's look and its reopen's wait, then the silent searches, one interval
    // apart, with one interval to spare.
    const qint64 bound = QvzTiming::Ms(QvzTiming::AddressWatchInterval) + 2 * requestMs + (kLossCount + 2) * intervalMs;
    QVERIFY2(lostAfter < bound, qPrintable(QStringLiteral("the switches were lost %1 ms after the interface went down (bound %2 ms)")
                                               .arg(lostAfter)
                                               .arg(bound)));
}

QTEST_GUILESS_MAIN(TestNetworkE2e)
#include "tst_network_e2e.moc"
