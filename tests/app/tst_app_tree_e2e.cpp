// End to end: the Meshlook executable, offscreen in a network namespace with one end
// of a veth pair, against three simulated switches A - B - C with a terminal learned
// behind a port of A and one behind a port of C, and a snapshot in its data folder
// that expects the first terminal and a fourth device on A's port 7 but not the
// second terminal. The tree shows the three switches in their chain, each counting
// what is found behind its ports, A alerted for the missing device, C informed of
// the new terminal. Selecting a switch lists the devices behind its ports with
// their statuses. A screenshot of the window with a switch selected is written
// under the build folder.
// Needs root; elsewhere it skips with the reason.

#include "support/EndToEnd.h"

#include <QJsonArray>
#include <QtTest>

using namespace AppTest;
using namespace EndToEnd;

class TestAppTreeE2e : public QObject
{
    Q_OBJECT

private slots:
    void treeShowsSwitchesAndWhatIsBehindThem();
};

void TestAppTreeE2e::treeShowsSwitchesAndWhatIsBehindThem()
{
    CMeshlookOnSimulatedNetwork e2e(QStringLiteral("t"));
    if (!e2e.SetUp())
        return;

    const QByteArray a = VrmpTestNetwork::UniqueMac(0x54, 1);
    const QByteArray b = VrmpTestNetwork::UniqueMac(0x54, 2);
    const QByteArray c = VrmpTestNetwork::UniqueMac(0x54, 3);
    const QByteArray t1 = VrmpTestNetwork::UniqueMac(0x54, 11);
    const QByteArray t2 = VrmpTestNetwork::UniqueMac(0x54, 12);
    const QByteArray missing = VrmpTestNetwork::UniqueMac(0x54, 13);
    auto text = [](const QByteArray &mac) { return VrmpTestNetwork::MacText(mac); };
    const auto speeds = [](std::initializer_list<int> ports) {
        QJsonObject byPort;
        for (int port : ports)
            byPort.insert(QString::number(port), 5);
        return QJsonObject{{"status-port-speed", byPort}};
    };
    const auto learned = [&](int port, const QByteArray &mac) {
        return QJsonObject{{QString::number(port), QJsonArray{text(mac)}}};
    };
    if (!e2e.StartSwitches({
            {{"mac", text(a)}, {"model", "JXQ4710-8G"}, {"ports", 8}, {"systemName", "A"},
             {"portMacs", QJsonObject{{"1", "manager"}, {"2", text(b)}}},
             {"perIndex", speeds({1, 2, 5})}, {"learnedMacs", learned(5, t1)}},
            {{"mac", text(b)}, {"model", "JXQ4710-8G"}, {"ports", 8}, {"systemName", "B"},
             {"portMacs", QJsonObject{{"1", text(a)}, {"3", text(c)}}}, {"perIndex", speeds({1, 3})}},
            {{"mac", text(c)}, {"model", "JXQ4710-8G"}, {"ports", 8}, {"systemName", "C"},
             {"portMacs", QJsonObject{{"1", text(b)}}}, {"perIndex", speeds({1, 4})},
             {"learnedMacs", learned(4, t2)}}}))
        return;

    // The expected network: the links, T1 on A's port 5 and a device on A's port 7.
    const QString data = e2e.Home(QStringLiteral(".local/share/Korvane/Meshlook"));
    QVERIFY(QDir().mkpath(data));
    QFile snapshot(data + QStringLiteral("/snapshot.nms"));
    QVERIFY(snapshot.open(QIODevice::WriteOnly));
    const auto hex = [](const QByteArray &mac) { return mac.toHex(); };
    snapshot.write("[FORMAT]\nTYPE = NETWORK_SNAPSHOT_KT\nVERSION = 1.0\n[CONNECTION]\n");
    snapshot.write(hex(a) + "_2 = " + hex(b) + "\n" + hex(b) + "_1 = " + hex(a) + "\n" + hex(b) + "_3 = " + hex(c)
                   + "\n" + hex(c) + "_1 = " + hex(b) + "\n" + hex(a) + "_5 = " + hex(t1) + "\n" + hex(a)
                   + "_7 = " + hex(missing) + "\n");
    snapshot.close();

    // The tree pane as wide as a user would drag it, so that the screenshot shows
    // the tree's count column beside the list.
    const QString config = e2e.Home(QStringLiteral(".config/Korvane"));
    QVERIFY(QDir().mkpath(config));
    QFile settings(config + QStringLiteral("/Meshlook.conf"));
    QVERIFY(settings.open(QIODevice::WriteOnly));
    settings.write("[General]\nsplitter1=560\nsplitter2=1000\n");
    settings.close();

    if (!e2e.StartMeshlook())
        return;
    CMeshlookProcess &app = e2e.App();

    // A at the top (the computer hangs from it), B below A, C below B; counts of what
    // is found behind their ports, including the computer and the terminals.
    auto outline = [&] {
        const QJsonObject tree = e2e.Ask("tree", QStringLiteral("tree"));
        QStringList lines;
        for (const QJsonValue &value : tree.value(QStringLiteral("items")).toArray()) {
            const QJsonObject item = value.toObject();
            const QByteArray mac = QByteArray::fromHex(item.value(QStringLiteral("mac")).toString().toLatin1());
            const QString name = mac == a ? "A" : mac == b ? "B" : mac == c ? "C" : item.value("mac").toString();
            lines.append(QString(item.value(QStringLiteral("depth")).toInt(), QLatin1Char('-')) + name + QLatin1Char(' ')
                         + item.value(QStringLiteral("count")).toString() + QLatin1Char(' ')
                         + item.value(QStringLiteral("mark")).toString()
                         + (item.value(QStringLiteral("gray")).toBool() ? QStringLiteral(" gray") : QString()));
            if (!item.value(QStringLiteral("label")).toString().contains(QLatin1String("JXQ4710-8G")))
                lines.append(QStringLiteral("unexpected label ") + item.value(QStringLiteral("label")).toString());
        }
        return lines;
    };
    const QStringList expected{"A [3] alert", "-B [2] plain", "--C [2] info"};
    QStringList got;
    const bool drawn = QTest::qWaitFor([&] { return (got = outline()) == expected; }, 90000);
    QVERIFY2(drawn, qPrintable(got.join(QLatin1String(" | ")) + QLatin1Char('\n') + app.StandardError().right(3000)));

    // Selecting a switch lists what is behind its ports: each device by port, with
    // its kind picture and the colour of its status (the new terminal behind C blue,
    // "other" is the computer).
    auto list = [&](const QByteArray &mac) {
        const QJsonObject selected = e2e.Ask("select " + mac.toHex(), QStringLiteral("select"));
        if (!selected.value(QStringLiteral("found")).toBool())
            return QStringList{QStringLiteral("not in the tree")};
        const QJsonObject rows = e2e.Ask("list", QStringLiteral("list"));
        QStringList lines;
        for (const QJsonValue &value : rows.value(QStringLiteral("rows")).toArray()) {
            const QJsonObject row = value.toObject();
            const QByteArray m =
                QByteArray::fromHex(row.value(QStringLiteral("mac")).toString().remove(QLatin1Char(':')).toLatin1());
            const QString name = m == a ? "A" : m == b ? "B" : m == c ? "C" : m == t1 ? "T1" : m == t2 ? "T2"
                : m == missing ? "missing" : "other";
            const QString colour = row.value(QStringLiteral("colour")).toString();
            lines.append(row.value(QStringLiteral("port")).toString() + QLatin1Char(' ') + name
                         + (colour.isEmpty() ? QString() : QLatin1Char(' ') + colour)
                         + (row.value(QStringLiteral("picture")).toBool() ? QString() : QStringLiteral(" no picture")));
        }
        return lines;
    };
    const QStringList expectedC{"1 B", "4 T2 #007ee6"};
    got.clear();
    QVERIFY2(QTest::qWaitFor([&] { return (got = list(c)) == expectedC; }, 30000),
             qPrintable(got.join(QLatin1String(" | "))));
    // On A: the computer, B, T1 as expected, and the device the snapshot expects on
    // port 7 missing, in red.
    const QStringList expectedA{"1 other", "2 B", "5 T1", "7 missing #f41400"};
    QVERIFY2(QTest::qWaitFor([&] { return (got = list(a)) == expectedA; }, 30000),
             qPrintable(got.join(QLatin1String(" | "))));

    // The window as drawn with A selected, wide enough for the tree's counts and the
    // list, for a person to look at.
    QVERIFY(!e2e.Ask("resize 1600 900", QStringLiteral("resize")).isEmpty());
    const QString folder = QStringLiteral(QT_TESTCASE_BUILDDIR) + QStringLiteral("/artefacts");
    QVERIFY(QDir().mkpath(folder));
    const QString path = folder + QStringLiteral("/tree_e2e.png");
    QFile::remove(path);
    const QJsonObject shot = e2e.Ask(QByteArray("screenshot ") + path.toUtf8(), QStringLiteral("screenshot"), 10000);
    QVERIFY(shot.value(QStringLiteral("saved")).toBool());
    QImage image(path);
    QVERIFY(!image.isNull());
    QVERIFY(image.width() >= 1600);
    qInfo().noquote() << "screenshot of the window:" << path;

    app.Send("close");
    QVERIFY(app.WaitForExit(60000));
    QCOMPARE(app.ExitCode(), 0);
}

QTEST_GUILESS_MAIN(TestAppTreeE2e)
#include "tst_app_tree_e2e.moc"
