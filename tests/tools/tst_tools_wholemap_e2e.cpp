// End to end: the Meshlook executable, offscreen in a network namespace with one end
// of a veth pair, against three simulated switches A - B - C that report VLANs on
// the ports linking them. The whole-map button runs the VLAN collection first and
// then opens the map: its rows list the three switches in their chain with the
// VLANs the switches report on the parent's port. A picture of the map is written
// under the build folder.
// Needs root; elsewhere it skips with the reason.

#include "../app/MeshlookProcess.h"

#include "protocol/netns/VrmpTestNetwork.h"
#include "support/RootTests.h"

#include <QJsonArray>
#include <QTemporaryDir>
#include <QtTest>

using namespace AppTest;

class TestWholeMapE2e : public QObject
{
    Q_OBJECT

private slots:
    void mapListsTheSwitchesWithTheirVlans();
};

void TestWholeMapE2e::mapListsTheSwitchesWithTheirVlans()
{
    QVERIFY2(QFileInfo(MeshlookProgram()).isExecutable(), qPrintable(MeshlookProgram()));
    VrmpTestNetwork net;
    QString whyNot;
    if (!net.SetUp(&whyNot))
        MESHLOOK_SKIP_NEEDS_ROOT(qPrintable(whyNot));
    CAppNamespace appNetns(QStringLiteral("m"));
    if (!appNetns.Make(&whyNot))
        MESHLOOK_SKIP_NEEDS_ROOT(qPrintable(whyNot));
    QString error;
    QVERIFY2(appNetns.Adopt(net.NearInterface(), &error), qPrintable(error));

    const QByteArray a = VrmpTestNetwork::UniqueMac(0x55, 1);
    const QByteArray b = VrmpTestNetwork::UniqueMac(0x55, 2);
    const QByteArray c = VrmpTestNetwork::UniqueMac(0x55, 3);
    auto text = [](const QByteArray &mac) { return VrmpTestNetwork::MacText(mac); };
    const auto speeds = [](std::initializer_list<int> ports) {
        QJsonObject byPort;
        for (int port : ports)
            byPort.insert(QString::number(port), 5);
        return QJsonObject{{"status-port-speed", byPort}};
    };
    // VLAN registers 2, 3 and 5 hold the IDs 20, 30 and 50; a port in mode 2 has its
    // access register untagged and its trunk registers tagged.
    const auto vlans = [](int port, const QJsonArray &trunk) {
        return QJsonObject{{"registers", QJsonObject{{"2", 20}, {"3", 30}, {"5", 50}}},
                           {"ports", QJsonObject{{QString::number(port),
                                                  QJsonObject{{"mode", 2}, {"access", 3}, {"registers", trunk}}}}}};
    };
    QStringList args;
    for (const QJsonObject &sw : QList<QJsonObject>{
             {{"mac", text(a)}, {"model", "JXQ4700-8PoE"}, {"ports", 8}, {"systemName", "A"},
              {"portMacs", QJsonObject{{"1", "manager"}, {"2", text(b)}}}, {"perIndex", speeds({1, 2})},
              {"vlans", vlans(2, QJsonArray{2, 5})}},
             {{"mac", text(b)}, {"model", "JXQ4700-8PoE"}, {"ports", 8}, {"systemName", "B"},
              {"portMacs", QJsonObject{{"1", text(a)}, {"3", text(c)}}}, {"perIndex", speeds({1, 3})},
              {"vlans", vlans(3, QJsonArray{5})}},
             {{"mac", text(c)}, {"model", "JXQ4700-8PoE"}, {"ports", 8}, {"systemName", "C"},
              {"portMacs", QJsonObject{{"1", text(b)}}}, {"perIndex", speeds({1})}}})
        args << QStringLiteral("--switch") << QString::fromUtf8(QJsonDocument(sw).toJson(QJsonDocument::Compact));
    SimSwitchProcess *peer = net.StartPeer(args, 0, &error);
    QVERIFY2(peer, qPrintable(error));

    QTemporaryDir home;
    QVERIFY(home.isValid());
    CMeshlookProcess app(home.path(), home.filePath(QStringLiteral("run")));
    QVERIFY(app.Start(appNetns.Name()));
    QVERIFY2(!app.WaitFor(CMeshlookProcess::Event(QStringLiteral("shown")), 30000).isEmpty(), app.StandardError());

    // The three switches in the tree first.
    QVERIFY2(QTest::qWaitFor([&] { return app.State().value(QStringLiteral("agents")).toInt() == 3; }, 90000),
             app.StandardError().right(3000).constData());

    // The map's rows as "depth name parent-port vlans" for the switches.
    const auto mapRows = [&] {
        QStringList lines;
        for (const QJsonValue &value : app.State().value(QStringLiteral("wholeMap")).toArray()) {
            const QJsonObject row = value.toObject();
            const QByteArray mac = QByteArray::fromHex(row.value(QStringLiteral("mac")).toString().toLatin1());
            if (mac != a && mac != b && mac != c)
                continue;
            lines.append(QStringLiteral("%1 %2 %3 %4")
                             .arg(row.value(QStringLiteral("depth")).toInt())
                             .arg(mac == a ? "A" : mac == b ? "B" : "C")
                             .arg(row.value(QStringLiteral("parentPort")).toInt())
                             .arg(row.value(QStringLiteral("vlan")).toString().replace(QLatin1Char('\n'), QLatin1Char(','))));
        }
        return lines;
    };
    // The switches read their ports' states a little after they are found: the
    // button is pressed again (a fresh collection and map) until the VLANs show.
    const QStringList expected{"0 A -1 ", "1 B 2 20(T),30(A),50(T)", "2 C 3 30(A),50(T)"};
    QStringList got;
    const bool drawn = QTest::qWaitFor(
        [&] {
            const int from = app.Events().size();
            app.Send("click pushButtonWholemap");
            const QJsonObject click = app.WaitFor(CMeshlookProcess::Event(QStringLiteral("click")), 60000, from);
            if (click.isEmpty())
                return false;
            got = mapRows();
            return got == expected;
        },
        120000);
    QVERIFY2(drawn, qPrintable(got.join(QLatin1String(" | ")) + QLatin1Char('\n') + app.StandardError().right(3000)));
    // The collection box came first, as a dialog run of its own; in English, as the
    // program runs outside a Japanese locale.
    bool boxShown = false;
    for (const QJsonObject &event : app.Events())
        boxShown |= event.value(QStringLiteral("event")).toString() == QLatin1String("dialog")
            && event.value(QStringLiteral("title")).toString() == QStringLiteral("Reading VLAN information");
    QVERIFY(boxShown);

    const QString folder = QStringLiteral(QT_TESTCASE_BUILDDIR) + QStringLiteral("/artefacts");
    QVERIFY(QDir().mkpath(folder));
    const QString path = folder + QStringLiteral("/wholemap_e2e.png");
    QFile::remove(path);
    const int from = app.Events().size();
    app.Send(QByteArray("grab CWholeMap ") + path.toUtf8());
    const QJsonObject grabbed = app.WaitFor(CMeshlookProcess::Event(QStringLiteral("grab")), 10000, from);
    QVERIFY2(QImage(path).width() >= 870, qPrintable(QJsonDocument(grabbed).toJson()));
    qInfo().noquote() << "picture of the map:" << path;

    app.Send("close");
    QVERIFY(app.WaitForExit(60000));
    QCOMPARE(app.ExitCode(), 0);
}

QTEST_GUILESS_MAIN(TestWholeMapE2e)
#include "tst_tools_wholemap_e2e.moc"
