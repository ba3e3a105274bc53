// End to end: the Meshlook executable, offscreen in a network namespace with one end
// of a veth pair, against three simulated switches: A, which the computer hangs on,
// with B on its port 6 and C on its port 4. The agent view lists them in route order
// (A, then C, then B), and after a switch is renamed in the simulator, the refresh
// button of the list brings the new name into the list. A screenshot of the agent
// view is written under the build folder. The firmware tab, clicked as the switches
// appear in the list and 2 s after, comes to show every agent the list tab shows
// with a firmware revision, its count line saying so, and check all marks them all.
// Needs root; elsewhere it skips with the reason.

#include "support/EndToEnd.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSet>
#include <QtTest>

using namespace AppTest;
using namespace EndToEnd;

class TestAppAgentsE2e : public QObject
{
    Q_OBJECT

private slots:
    void listInRouteOrderAndRefreshed();
    void firmwareTabShowsTheQualifyingAgents_data();
    void firmwareTabShowsTheQualifyingAgents();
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

void TestAppAgentsE2e::firmwareTabShowsTheQualifyingAgents_data()
{
    QTest::addColumn<int>("afterMs");
    QTest::newRow("clicked as the switches appear") << 0;
    QTest::newRow("clicked 2 s after the switches appear") << 2000;
}

void TestAppAgentsE2e::firmwareTabShowsTheQualifyingAgents()
{
    QFETCH(int, afterMs);
    CMeshlookOnSimulatedNetwork e2e(QStringLiteral("f"));
    if (!e2e.SetUp())
        return;

    // A, which the computer hangs on, with B, C and D on its ports 2 to 4.
    QList<QByteArray> macs;
    for (int n = 1; n <= 4; ++n)
        macs.append(VrmpTestNetwork::UniqueMac(0x56, n));
    auto text = [](const QByteArray &mac) { return VrmpTestNetwork::MacText(mac); };
    const auto sw = [&](int n, const QJsonObject &ports) {
        const QString name = QStringLiteral("S%1").arg(n);
        return QJsonObject{{"mac", text(macs.at(n))},
                           {"model", "JXQ4710-8G"},
                           {"ports", 8},
                           {"systemName", name},
                           {"portMacs", ports},
                           {"firmwareRevision", "1.02.03"},
                           {"ip", QJsonObject{{"address", QStringLiteral("10.21.0.%1").arg(n + 1)}}},
                           {"values", QJsonArray{QJsonObject{{"function", "system-name"}, {"text", name}},
                                                 QJsonObject{{"function", "serial-number"},
                                                             {"text", QStringLiteral("SER%1").arg(n)}}}}};
    };
    QList<QJsonObject> switches{
        sw(0, QJsonObject{{"1", "manager"}, {"2", text(macs.at(1))}, {"3", text(macs.at(2))}, {"4", text(macs.at(3))}})};
    for (int n = 1; n < macs.size(); ++n)
        switches.append(sw(n, QJsonObject{{"1", text(macs.at(0))}}));
    if (!e2e.StartSwitches(switches))
        return;
    if (!e2e.StartMeshlook())
        return;
    CMeshlookProcess &app = e2e.App();
    QVERIFY(e2e.Ask("click pushButton_Slaves", QStringLiteral("click")).value("found").toBool());

    const auto rows = [&] { return e2e.Ask("slaves", QStringLiteral("slaves")).value(QStringLiteral("rows")).toArray(); };
    const auto macsOf = [](const QJsonArray &shown) {
        QSet<QString> set;
        for (const QJsonValue &row : shown)
            set.insert(row.toObject().value(QStringLiteral("mac")).toString());
        return set;
    };
    // The count line's numbers, in the language the program shows ("表示件数:4件 4台を
    // 選択中", "Shown: 4 4 selected"): the rows shown, then the rows marked if any.
    QString countText;
    const auto counts = [&] {
        countText = e2e.Ask("text labelDispSlaveNum", QStringLiteral("text")).value(QStringLiteral("text")).toString();
        QList<int> numbers;
        QRegularExpressionMatchIterator it = QRegularExpression(QStringLiteral("\\d+")).globalMatch(countText);
        while (it.hasNext())
            numbers.append(it.next().captured().toInt());
        return numbers;
    };
    const auto clickTab = [&](const char *page, int index) {
        const QJsonObject answer = e2e.Ask(QByteArray("tab tabWidget_Slaves ") + page, QStringLiteral("tab"));
        QVERIFY2(answer.value(QStringLiteral("clicked")).toBool(), qPrintable(QJsonDocument(answer).toJson()));
        QCOMPARE(answer.value(QStringLiteral("current")).toInt(), index);
    };

    // The switches appear in the list tab.
    QJsonArray listed;
    QVERIFY2(QTest::qWaitFor([&] { return (listed = rows()).size() == macs.size(); }, 90000),
             qPrintable(QJsonDocument(listed).toJson() + app.StandardError().right(3000)));
    if (afterMs > 0)
        QTest::qWait(afterMs);
    clickTab("tab_fwup", 1);
    if (QTest::currentTestFailed())
        return;

    // Within a bounded wait the tab shows every switch, each with its revision, and
    // its count line says how many; whatever the registry reads after the click.
    QJsonArray firmware;
    const auto complete = [&] {
        firmware = rows();
        if (firmware.size() != macs.size())
            return false;
        for (const QJsonValue &row : qAsConst(firmware)) {
            if (row.toObject().value(QStringLiteral("revision")).toString().isEmpty())
                return false;
        }
        return counts() == QList<int>{firmware.size()};
    };
    QVERIFY2(QTest::qWaitFor(complete, 60000),
             qPrintable(countText + QLatin1Char(' ') + QJsonDocument(firmware).toJson()
                        + app.StandardError().right(3000)));

    // Check all marks every row, and the count line says so.
    QVERIFY(e2e.Ask("click pushButton_AllChk", QStringLiteral("click")).value("found").toBool());
    QCOMPARE(counts(), (QList<int>{firmware.size(), firmware.size()}));
    for (const QJsonValue &row : rows())
        QVERIFY(row.toObject().value(QStringLiteral("checked")).toBool());
    QVERIFY(e2e.Ask("click pushButton_AllRelease", QStringLiteral("click")).value("found").toBool());
    QCOMPARE(counts(), QList<int>{firmware.size()});

    // The list tab, drawn as it comes into view: the agents it shows with a route and a
    // revision are the firmware tab's.
    clickTab("tab_Sw", 0);
    if (QTest::currentTestFailed())
        return;
    QJsonArray qualifying;
    for (const QJsonValue &row : rows()) {
        const QJsonObject object = row.toObject();
        const QString revision = object.value(QStringLiteral("revision")).toString();
        if (object.value(QStringLiteral("route")).toString() != QLatin1String("-") && !revision.isEmpty()
            && revision != QLatin1String("-"))
            qualifying.append(object);
    }
    QCOMPARE(macsOf(firmware), macsOf(qualifying));

    app.Send("close");
    QVERIFY(app.WaitForExit(60000));
    QCOMPARE(app.ExitCode(), 0);
}

QTEST_GUILESS_MAIN(TestAppAgentsE2e)
#include "tst_app_agents_e2e.moc"
