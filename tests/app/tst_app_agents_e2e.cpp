// End to end: the Meshlook executable, offscreen in a network namespace with one end
// of a veth pair, against three simulated switches: A, which the computer hangs on,
// with B on its port 6 and C on its port 4. The agent view lists them in route order
// (A, then C, then B), and after a switch is renamed in the simulator, the refresh
// button of the list brings the new name into the list. A screenshot of the agent
// view is written under the build folder.
// Needs root; elsewhere it skips with the reason.

#include "support/EndToEnd.h"

#include <QJsonArray>
#include <QtTest>

using namespace AppTest;
using namespace EndToEnd;

class TestAppAgentsE2e : public QObject
{
    Q_OBJECT

private slots:
    void listInRouteOrderAndRefreshed();
};

void TestAppAgentsE2e::listInRouteOrderAndRefreshed()
{
    CMeshlookOnSimulatedNetwork e2e(QStringLiteral("g"));
    if (!e2e.SetUp())
        return;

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
    SimSwitchProcess *peer =
        e2e.StartSwitches({sw(a, "A", QJsonObject{{"1", "manager"}, {"6", text(b)}, {"4", text(c)}}, 1),
                           sw(b, "B", QJsonObject{{"1", text(a)}}, 2), sw(c, "C", QJsonObject{{"1", text(a)}}, 3)});
    if (!peer)
        return;

    if (!e2e.StartMeshlook())
        return;
    CMeshlookProcess &app = e2e.App();

    QVERIFY(e2e.Ask("click pushButton_Slaves", QStringLiteral("click")).value("found").toBool());

    auto rows = [&] {
        const QJsonObject answer = e2e.Ask("slaves", QStringLiteral("slaves"));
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
    QVERIFY(e2e.Ask("click toolButtonRefresh_Slaves", QStringLiteral("click")).value("found").toBool());
    const QStringList refreshed{"A PC A", "C PC-4 C", "B PC-6 B-renamed"};
    QVERIFY2(QTest::qWaitFor([&] { return (got = rows()) == refreshed; }, 90000),
             qPrintable(got.join(QLatin1String(" | ")) + QLatin1Char('\n') + app.StandardError().right(3000)));

    QVERIFY(!e2e.Ask("resize 1350 700", QStringLiteral("resize")).isEmpty());
    const QString folder = QStringLiteral(QT_TESTCASE_BUILDDIR) + QStringLiteral("/artefacts");
    QVERIFY(QDir().mkpath(folder));
    const QString path = folder + QStringLiteral("/agents_e2e.png");
    QFile::remove(path);
    QVERIFY(e2e.Ask(QByteArray("screenshot ") + path.toUtf8(), QStringLiteral("screenshot"), 10000).value("saved").toBool());
    qInfo().noquote() << "screenshot of the agent view:" << path;

    app.Send("close");
    QVERIFY(app.WaitForExit(60000));
    QCOMPARE(app.ExitCode(), 0);
}

QTEST_GUILESS_MAIN(TestAppAgentsE2e)
#include "tst_app_agents_e2e.moc"
