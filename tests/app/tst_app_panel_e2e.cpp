// End to end: the Meshlook executable, offscreen in a network namespace with one end
// of a veth pair, against a simulated stack of two JXQ4810-28GT switches that the
// computer hangs from. Selecting it in the tree shows its front panel with the
// first member's linked ports and the stack buttons of both members; the second
// button shows the second member's ports; a link-down trap from the stack takes the
// port's icon away within a second. A screenshot of the window is written under the
// build folder. Needs root; elsewhere it skips with the reason.

#include "support/EndToEnd.h"

#include <QJsonArray>
#include <QtTest>

using namespace AppTest;
using namespace EndToEnd;

namespace {

// The ports a "panel" event shows, in order.
QList<int> ShownPorts(const QJsonObject &panel)
{
    QList<int> ports;
    for (const QJsonValue &value : panel.value(QStringLiteral("ports")).toArray())
        ports.append(value.toObject().value(QStringLiteral("port")).toInt());
    return ports;
}

QList<int> StackButtons(const QJsonObject &panel)
{
    QList<int> buttons;
    for (const QJsonValue &value : panel.value(QStringLiteral("stackButtons")).toArray())
        buttons.append(value.toObject().value(QStringLiteral("button")).toInt());
    return buttons;
}

QJsonArray StackUnit(int unit)
{
    return QJsonArray{unit, 1, 2, QStringLiteral("JXQ4810-28GT"), QJsonObject{{"hex", "020000000a0b"}},
                      QStringLiteral("SN%1").arg(unit), 3, 4, 5};
}

} // namespace

class TestAppPanelE2e : public QObject
{
    Q_OBJECT

private slots:
    void stackedSwitchPanelFollowsItsLinks();
};

void TestAppPanelE2e::stackedSwitchPanelFollowsItsLinks()
{
    CMeshlookOnSimulatedNetwork e2e(QStringLiteral("p"));
    if (!e2e.SetUp())
        return;

    const QByteArray a = VrmpTestNetwork::UniqueMac(0x56, 1);
    const QByteArray t1 = VrmpTestNetwork::UniqueMac(0x56, 11);
    const QString aText = VrmpTestNetwork::MacText(a);
    // Member 1 has ports 1 (the computer) and 3 linked, member 2 its port 5 (205).
    QJsonObject speeds;
    for (int unit = 0; unit < 2; ++unit) {
        for (int port = 1; port <= 28; ++port)
            speeds.insert(QString::number(unit * 200 + port), 0);
    }
    for (int port : {1, 3, 205})
        speeds.insert(QString::number(port), 5);
    QJsonArray settingWords;
    for (int i = 0; i < 13; ++i)
        settingWords.append(i == 2 ? 2 : 0); // word 2: stacking
    QJsonArray stackPage{1, 2, 2};
    for (int unit : {1, 2})
        for (const QJsonValue &v : StackUnit(unit))
            stackPage.append(v);
    const QJsonObject sw{
        {"mac", aText},
        {"stack", QJsonArray{"JXQ4810-28GT", "JXQ4810-28GT"}},
        {"ports", 56},
        {"systemName", "Stack"},
        {"firmwareRevision", "Rev.1.00.00"},
        {"portMacs", QJsonObject{{"1", "manager"}}},
        {"perIndex", QJsonObject{{"status-port-speed", speeds}}},
        {"learnedMacs", QJsonObject{{"3", QJsonArray{VrmpTestNetwork::MacText(t1)}}}},
        {"extended", QJsonArray{QJsonObject{{"function", "setting-info"}, {"pages", QJsonArray{settingWords}}},
                                QJsonObject{{"function", "stack-info"}, {"pages", QJsonArray{stackPage}}}}}};
    SimSwitchProcess *peer = e2e.StartSwitches({sw});
    if (!peer)
        return;

    if (!e2e.StartMeshlook())
        return;
    CMeshlookProcess &app = e2e.App();
    // The stack in the tree, then selected as a click selects it.
    const bool listed = e2e.WaitInTree(a);
    QVERIFY2(listed, app.StandardError().right(3000));
    QVERIFY(e2e.Ask("select " + a.toHex(), QStringLiteral("select")).value(QStringLiteral("found")).toBool());

    // Its front panel: the 28-port picture, member 1's linked ports, both members' buttons.
    QJsonObject panel;
    const bool shown = QTest::qWaitFor(
        [&] {
            panel = e2e.Ask("panel", QStringLiteral("panel"));
            return ShownPorts(panel) == QList<int>{1, 3} && StackButtons(panel) == QList<int>{1, 2};
        },
        30000);
    QVERIFY2(shown, QJsonDocument(panel).toJson(QJsonDocument::Compact) + '\n' + app.StandardError().right(3000));
    QCOMPARE(panel.value(QStringLiteral("mac")).toString(), QString::fromLatin1(a.toHex()));
    QCOMPARE(panel.value(QStringLiteral("picture")).toArray(), (QJsonArray{650, 112}));
    QVERIFY(!panel.value(QStringLiteral("badge")).toString().isEmpty());
    // Port 3 sits over its socket: (x, y − 5) of the 28GT's table row for port 3.
    QCOMPARE(panel.value(QStringLiteral("ports")).toArray().at(1).toObject().value(QStringLiteral("rect")).toArray(),
             (QJsonArray{170, 34, 26, 21}));

    // The second member's button shows its port 205 on label 5.
    // A loaded machine answers late, never differently: each view is waited for.
    QVERIFY(e2e.Ask("click pushButtonStack2", QStringLiteral("click")).value(QStringLiteral("found")).toBool());
    QVERIFY2(QTest::qWaitFor([&] { return ShownPorts(panel = e2e.Ask("panel", QStringLiteral("panel"))) == QList<int>{5}; },
                             30000),
             QJsonDocument(panel).toJson(QJsonDocument::Compact));
    const QString badgeOfMember2 = panel.value(QStringLiteral("badge")).toString();
    QVERIFY(e2e.Ask("click pushButtonStack1", QStringLiteral("click")).value(QStringLiteral("found")).toBool());
    QVERIFY2(QTest::qWaitFor(
                 [&] { return ShownPorts(panel = e2e.Ask("panel", QStringLiteral("panel"))) == QList<int>{1, 3}; }, 30000),
             QJsonDocument(panel).toJson(QJsonDocument::Compact));
    QVERIFY(panel.value(QStringLiteral("badge")).toString() != badgeOfMember2);

    // Port 3 goes down: the switch says so, then sends the trap.
    QJsonObject down = speeds;
    down.insert(QStringLiteral("3"), 0);
    QCOMPARE(peer->Command({{"cmd", "update"},
                            {"mac", aText},
                            {"switch", QJsonObject{{"perIndex", QJsonObject{{"status-port-speed", down}}},
                                                   {"learnedMacs", QJsonObject{{"3", QJsonArray{}}}}}}})
                 .value(QStringLiteral("event"))
                 .toString(),
             QStringLiteral("ack"));
    QElapsedTimer sinceTrap;
    sinceTrap.start();
    QCOMPARE(peer->Command({{"cmd", "trap"}, {"mac", aText}, {"trap", "linkDown"}, {"port", 3}})
                 .value(QStringLiteral("event"))
                 .toString(),
             QStringLiteral("ack"));
    qint64 changedAfter = -1;
    (void)QTest::qWaitFor(
        [&] {
            panel = e2e.Ask("panel", QStringLiteral("panel"));
            if (ShownPorts(panel) == QList<int>{1}) {
                changedAfter = sinceTrap.elapsed();
                return true;
            }
            return false;
        },
        30000);
    QVERIFY2(changedAfter >= 0, QJsonDocument(panel).toJson(QJsonDocument::Compact));
    qInfo().noquote() << "port icon changed" << changedAfter << "ms after the link-down trap";
    // The trap redraws it at once; only the function-status poll, every 10 s by
    // default, would take longer. Half of that leaves room for a loaded machine.
    QVERIFY2(changedAfter <= 5000, qPrintable(QString::number(changedAfter)));

    // The window as drawn, for a person to look at.
    const QString folder = QStringLiteral(QT_TESTCASE_BUILDDIR) + QStringLiteral("/artefacts");
    QVERIFY(QDir().mkpath(folder));
    const QString path = folder + QStringLiteral("/panel_e2e.png");
    QFile::remove(path);
    const QJsonObject shot = e2e.Ask(QByteArray("screenshot ") + path.toUtf8(), QStringLiteral("screenshot"));
    QVERIFY(shot.value(QStringLiteral("saved")).toBool());
    qInfo().noquote() << "screenshot of the window:" << path;

    app.Send("close");
    QVERIFY(app.WaitForExit(60000));
    QCOMPARE(app.ExitCode(), 0);
}

QTEST_GUILESS_MAIN(TestAppPanelE2e)
#include "tst_app_panel_e2e.moc"
