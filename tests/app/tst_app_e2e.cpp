// End to end: the Meshlook executable, started offscreen with a fresh home in a
// network namespace whose only interface is one end of a veth pair, finds three
// simulated switches on the far end, shows a switch's trap in its message area and
// ends on a close within 4 s, sending the release once; the settings then hold the
// interface it chose. It traces nothing of its searches unless asked to. Needs root;
// elsewhere it skips with the reason.

#include "support/EndToEnd.h"

#include <QJsonArray>
#include <QSettings>
#include <QtTest>

using namespace AppTest;
using namespace EndToEnd;

class TestAppE2e : public QObject
{
    Q_OBJECT

private slots:
    void switchesFoundTrapShownAndCleanEnd();
    void everySwitchInTheTreeSoonAfterTheWindowShows();
};

void TestAppE2e::switchesFoundTrapShownAndCleanEnd()
{
    CMeshlookOnSimulatedNetwork e2e(QStringLiteral("e"));
    if (!e2e.SetUp())
        return;
    VrmpTestNetwork &net = e2e.Net();

    const QByteArray a = VrmpTestNetwork::UniqueMac(0x41, 1);
    const QByteArray b = VrmpTestNetwork::UniqueMac(0x41, 2);
    const QByteArray c = VrmpTestNetwork::UniqueMac(0x41, 3);
    auto text = [](const QByteArray &mac) { return VrmpTestNetwork::MacText(mac); };
    SimSwitchProcess *peer = e2e.StartSwitches({
        {{"mac", text(a)}, {"model", "JXQ4710-8G"}, {"ports", 8}, {"systemName", "A"},
         {"portMacs", QJsonObject{{"1", "manager"}, {"2", text(b)}}}},
        {{"mac", text(b)}, {"model", "JXQ4710-8G"}, {"ports", 8}, {"systemName", "B"},
         {"portMacs", QJsonObject{{"1", text(a)}, {"3", text(c)}}}},
        {{"mac", text(c)}, {"model", "JXQ4710-8G"}, {"ports", 8}, {"systemName", "C"},
         {"portMacs", QJsonObject{{"1", text(b)}}}}});
    if (!peer)
        return;

    if (!e2e.StartMeshlook())
        return;
    CMeshlookProcess &app = e2e.App();

    // The interface is chosen without a question, and searches go out on it.
    QJsonObject state = app.State();
    QCOMPARE(state.value("interface").toString(), net.NearInterface());
    QCOMPARE(state.value("mac").toString(), QString::fromLatin1(net.NearMac().toHex()));
    QVERIFY(peer->WaitFor(SimSwitchProcess::Request(0), 1, 15000));

    // The registry and the network model hold the three switches.
    QTRY_VERIFY_WITH_TIMEOUT((state = app.State()).value("agents").toInt() == 3, 30000);
    QVERIFY2(state.value("records").toInt() >= 3, qPrintable(QJsonDocument(state).toJson()));
    QVERIFY(state.value("treeRows").toInt() >= 3);
    // Routine tracing is off unless asked for: every search reply of the three switches
    // would otherwise have written a line by now.
    QVERIFY2(!app.StandardError().contains("NetworkSearch"), app.StandardError().right(2000).constData());

    // A loop trap of switch B becomes a row of the message area.
    QVERIFY(!peer->Command({{"cmd", "trap"}, {"mac", text(b)}, {"trap", "loop"}, {"port", 3}}).isEmpty());
    // Its text names the port in both languages: "ポート(3)" and "port (3)".
    auto loopRow = [](const QJsonObject &shown) {
        for (const QJsonValue &message : shown.value("messages").toArray()) {
            const QString line = message.toString();
            if (line.contains(QStringLiteral("(3)"))
                && (line.contains(QStringLiteral("ループ")) || line.contains(QStringLiteral("loop"))))
                return true;
        }
        return false;
    };
    QVERIFY2(QTest::qWaitFor([&] { return loopRow(state = app.State()); }, 15000),
             qPrintable(QJsonDocument(state).toJson() + app.StandardError().right(3000)));
    QVERIFY(state.value("messageVisible").toBool());

    // A close ends the process within 4 s, with one release to the switches.
    const int releasesBefore = peer->Count(SimSwitchProcess::Request(14));
    QElapsedTimer closing;
    closing.start();
    app.Send("close");
    QVERIFY(app.WaitForExit(10000));
    QVERIFY2(closing.elapsed() < 4000, qPrintable(QString::number(closing.elapsed())));
    QCOMPARE(app.ExitStatus(), QProcess::NormalExit);
    QCOMPARE(app.ExitCode(), 0);
    QVERIFY(peer->Sync());
    QCOMPARE(peer->Count(SimSwitchProcess::Request(14)) - releasesBefore, 1);

    QSettings stored(e2e.Home(QStringLiteral(".config/Korvane/Meshlook.conf")), QSettings::NativeFormat);
    QCOMPARE(stored.value(QStringLiteral("NetworkIF")).toByteArray(), net.NearMac());
}

// The components start before the interface is chosen; the first search must still go
// out with the interface, at every start, not a search cycle later. The cycle is the
// longest the settings allow, so a first search lost shows as ten seconds.
void TestAppE2e::everySwitchInTheTreeSoonAfterTheWindowShows()
{
    CMeshlookOnSimulatedNetwork e2e(QStringLiteral("f"));
    if (!e2e.SetUp())
        return;
    VrmpTestNetwork &net = e2e.Net();
    // A chain: each switch's port 1 toward the manager, port 2 to the next one.
    QList<QJsonObject> switches;
    for (int i = 1; i <= 3; ++i) {
        QJsonObject ports{{"1", i == 1 ? QStringLiteral("manager")
                                       : VrmpTestNetwork::MacText(VrmpTestNetwork::UniqueMac(0x42, i - 1))}};
        if (i < 3)
            ports.insert("2", VrmpTestNetwork::MacText(VrmpTestNetwork::UniqueMac(0x42, i + 1)));
        switches.append({{"mac", VrmpTestNetwork::MacText(VrmpTestNetwork::UniqueMac(0x42, i))},
                         {"model", "JXQ4710-8G"},
                         {"ports", 8},
                         {"systemName", QStringLiteral("S%1").arg(i)},
                         {"portMacs", ports}});
    }
    if (!e2e.StartSwitches(switches))
        return;
    {
        QSettings stored(e2e.Home(QStringLiteral(".config/Korvane/Meshlook.conf")), QSettings::NativeFormat);
        stored.setValue(QStringLiteral("NetworkIF"), net.NearMac());
        stored.setValue(QStringLiteral("BasicConfigInfo/MoniTimeIntSlave"), 10);
    }
    for (int start = 1; start <= 3; ++start) {
        if (!e2e.StartMeshlook())
            return;
        CMeshlookProcess &app = e2e.App();
        qint64 shown = -1;
        for (int i = 0; i < app.Events().size() && shown < 0; ++i) {
            if (app.Events().at(i).value("event").toString() == QStringLiteral("shown"))
                shown = app.Arrivals().at(i);
        }
        QVERIFY(shown >= 0);
        QJsonObject state;
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         state = app.State();
                         // The tree widget's own rows: what the user sees, not the model's list.
                         return state.value("agents").toInt() == 3 && state.value("treeSwitchRows").toInt() == 3;
                     },
                     30000),
                 qPrintable(QJsonDocument(state).toJson()));
        // The goal is within a second; a loaded machine gets five, half the cycle.
        const qint64 found = app.ElapsedMs() - shown;
        qInfo("start %d: every switch in the tree %lld ms after the window showed", start, found);
        QVERIFY2(found < 5000, qPrintable(QStringLiteral("start %1: every switch in the tree %2 ms after the window showed")
                                              .arg(start)
                                              .arg(found)));
        app.Send("close");
        QVERIFY(app.WaitForExit(10000));
    }
}

QTEST_GUILESS_MAIN(TestAppE2e)
#include "tst_app_e2e.moc"
