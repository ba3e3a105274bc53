// End to end: the Meshlook executable, offscreen in a network namespace with one end
// of a veth pair, against three simulated switches: A, which the computer hangs on,
// with B on its port 6 and C on its port 4. The agent view lists them in route order
// (A, then C, then B), and after a switch is renamed in the simulator, the refresh
// button of the list brings the new name into the list. A screenshot of the agent
// view is written under the build folder.
// Needs root; elsewhere it skips with the reason.

#include "MeshlookProcess.h"

#include "protocol/netns/VrmpTestNetwork.h"

#include <QJsonArray>
#include <QTemporaryDir>
#include <QtTest>

using namespace AppTest;

class TestAppAgentsE2e : public QObject
{
    Q_OBJECT

private slots:
    void listInRouteOrderAndRefreshed();
};

void TestAppAgentsE2e::listInRouteOrderAndRefreshed()
{
    QVERIFY2(QFileInfo(MeshlookProgram()).isExecutable(), qPrintable(MeshlookProgram()));
    VrmpTestNetwork net;
    QString whyNot;
    if (!net.SetUp(&whyNot))
        QSKIP(qPrintable(whyNot));
    CAppNamespace appNetns(QStringLiteral("g"));
    if (!appNetns.Make(&whyNot))
        QSKIP(qPrintable(whyNot));
    QString error;
    QVERIFY2(appNetns.Adopt(net.NearInterface(), &error), qPrintable(error));

    const QByteArray a = VrmpTestNetwork::UniqueMac(0x55, 1);
    const QByteArray b = VrmpTestNetwork::UniqueMac(0x55, 2);
    const QByteArray c = VrmpTestNetwork::UniqueMac(0x55, 3);
    auto text = [](const QByteArray &mac) { return VrmpTestNetwork::MacText(mac); };
    // What the list's refresh reads of a switch: its name, serial number, revision, address.
    const auto reads = [](const QString &name, const QString &serial) {
        return QJsonArray{QJsonObject{{"function", "system-name"}, {"text", name}},
                          QJsonObject{{"function", "serial-number"}, {"text", serial}}};
    };
    const auto sw = [&](const QByteArray &mac, const QString &name, const QJsonObject &ports, int n) {
        return QJsonObject{{"mac", text(mac)},
                           {"model", "JXQ4710-8G"},
                           {"ports", 8},
                           {"systemName", name},
                           {"portMacs", ports},
                           {"firmwareRevision", "1.02.03"},
                           {"ip", QJsonObject{{"address", QStringLiteral("10.20.0.%1").arg(n)}}},
                           {"values", reads(name, QStringLiteral("SER%1").arg(n))}};
    };
    QStringList args;
    for (const QJsonObject &one :
         {sw(a, "A", QJsonObject{{"1", "manager"}, {"6", text(b)}, {"4", text(c)}}, 1),
          sw(b, "B", QJsonObject{{"1", text(a)}}, 2), sw(c, "C", QJsonObject{{"1", text(a)}}, 3)})
        args << QStringLiteral("--switch") << QString::fromUtf8(QJsonDocument(one).toJson(QJsonDocument::Compact));
    SimSwitchProcess *peer = net.StartPeer(args, 0, &error);
    QVERIFY2(peer, qPrintable(error));

    QTemporaryDir home;
    QVERIFY(home.isValid());
    CMeshlookProcess app(home.path(), home.filePath(QStringLiteral("run")));
    QVERIFY(app.Start(appNetns.Name()));
    QVERIFY2(!app.WaitFor(CMeshlookProcess::Event(QStringLiteral("shown")), 30000).isEmpty(), app.StandardError());

    int from = app.Events().size();
    app.Send("click pushButton_Slaves");
    QVERIFY(app.WaitFor(CMeshlookProcess::Event(QStringLiteral("click")), 30000, from).value("found").toBool());

    auto rows = [&] {
        const int start = app.Events().size();
        app.Send("slaves");
        const QJsonObject answer = app.WaitFor(CMeshlookProcess::Event(QStringLiteral("slaves")), 30000, start);
        QStringList lines;
        for (const QJsonValue &value : answer.value(QStringLiteral("rows")).toArray()) {
            const QJsonObject row = value.toObject();
            const QByteArray mac = QByteArray::fromHex(row.value(QStringLiteral("mac")).toString().toLatin1());
            const QString who = mac == a ? "A" : mac == b ? "B" : mac == c ? "C" : row.value("mac").toString();
            lines.append(who + QLatin1Char(' ') + row.value(QStringLiteral("route")).toString() + QLatin1Char(' ')
                         + row.value(QStringLiteral("name")).toString());
        }
        return lines;
    };
    const QStringList expected{"A PC A", "C PC-4 C", "B PC-6 B"};
    QStringList got;
    QVERIFY2(QTest::qWaitFor([&] { return (got = rows()) == expected; }, 90000),
             qPrintable(got.join(QLatin1String(" | ")) + QLatin1Char('\n') + app.StandardError().right(3000)));

    // B is renamed on the switch; the refresh button reads it into the list.
    const QJsonObject renamed{{"systemName", "B-renamed"}, {"values", reads("B-renamed", "SER2")}};
    const QJsonObject ack = peer->Command({{"cmd", "update"}, {"mac", text(b)}, {"switch", renamed}});
    QCOMPARE(ack.value(QStringLiteral("event")).toString(), QStringLiteral("ack"));
    from = app.Events().size();
    app.Send("click toolButtonRefresh_Slaves");
    QVERIFY(app.WaitFor(CMeshlookProcess::Event(QStringLiteral("click")), 30000, from).value("found").toBool());
    const QStringList refreshed{"A PC A", "C PC-4 C", "B PC-6 B-renamed"};
    QVERIFY2(QTest::qWaitFor([&] { return (got = rows()) == refreshed; }, 90000),
             qPrintable(got.join(QLatin1String(" | ")) + QLatin1Char('\n') + app.StandardError().right(3000)));

    from = app.Events().size();
    app.Send("resize 1350 700");
    QVERIFY(!app.WaitFor(CMeshlookProcess::Event(QStringLiteral("resize")), 30000, from).isEmpty());
    const QString folder = QStringLiteral(QT_TESTCASE_BUILDDIR) + QStringLiteral("/artefacts");
    QVERIFY(QDir().mkpath(folder));
    const QString path = folder + QStringLiteral("/agents_e2e.png");
    QFile::remove(path);
    from = app.Events().size();
    app.Send(QByteArray("screenshot ") + path.toUtf8());
    QVERIFY(app.WaitFor(CMeshlookProcess::Event(QStringLiteral("screenshot")), 10000, from).value("saved").toBool());
    qInfo().noquote() << "screenshot of the agent view:" << path;

    app.Send("close");
    QVERIFY(app.WaitForExit(60000));
    QCOMPARE(app.ExitCode(), 0);
}

QTEST_GUILESS_MAIN(TestAppAgentsE2e)
#include "tst_app_agents_e2e.moc"
