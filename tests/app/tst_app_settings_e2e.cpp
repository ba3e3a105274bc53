// End to end: the Meshlook executable, offscreen in a network namespace with one end
// of a veth pair, against a simulated JXQ4610-8G that answers the settings window's
// reads ("mirroring-all" and "vlan-port-vlan-all" included). The device panel's
// settings button opens the window; once every cell of the switch tab is read it is
// grabbed (an artefact under the build folder); a restart confirmed in the window
// goes to the switch and closes the window. And the program started under a limit on
// the size of the files it writes: a save past it fails, and the program lives. Needs
// root; elsewhere it skips.

#include "support/FileSizeLimit.h"
#include "support/EndToEnd.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>

#include <csignal>
#include <sys/resource.h>

using namespace AppTest;
using namespace EndToEnd;

class TestAppSettingsE2e : public QObject
{
    Q_OBJECT

private slots:
    void settingsWindowReadsAndRestartsTheSwitch();
    void saveBeyondTheFileSizeLimitFailsAndTheProgramLives();
};

void TestAppSettingsE2e::settingsWindowReadsAndRestartsTheSwitch()
{
    CMeshlookOnSimulatedNetwork e2e(QStringLiteral("s"));
    if (!e2e.SetUp())
        return;

    const QByteArray a = VrmpTestNetwork::UniqueMac(0x57, 1);
    const QString aText = VrmpTestNetwork::MacText(a);
    // Ports 1-8: access ports of the default VLAN, port 3 a trunk carrying VLAN 10.
    QJsonArray vlanTable;
    for (int port = 1; port <= 8; ++port) {
        const bool trunk = port == 3;
        for (const QJsonValue &v : QJsonArray{port, trunk ? 1 : 0, 0, 1, trunk ? 1 : 0})
            vlanTable.append(v);
        if (trunk)
            vlanTable.append(10);
    }
    auto single = [](const char *function, int value) {
        return QJsonObject{{"function", function}, {"pages", QJsonArray{QJsonArray{0, value}}}};
    };
    QJsonArray values{QJsonObject{{"function", "led-brightness"}, {"int", 1}},
                      QJsonObject{{"function", "energy-saving"}, {"int", 0}}};
    for (int port = 1; port <= 8; ++port) {
        values.append(QJsonObject{{"function", "port-use"}, {"index", QJsonArray{port}}, {"int", 1}});
        values.append(QJsonObject{{"function", "port-speed"}, {"index", QJsonArray{port}}, {"int", 1}});
    }
    const QJsonObject sw{
        {"mac", aText},
        {"model", "JXQ4610-8G"},
        {"ports", 8},
        {"systemName", "SW-e2e"},
        {"firmwareRevision", "Rev.1.00.00"},
        {"portMacs", QJsonObject{{"1", "manager"}}},
        {"values", values},
        {"extended",
         QJsonArray{single("flow-control-system-use", 1), single("loopdetect-system-use", 1),
                    single("qos-system-use", 0), single("igmp-snooping-system-use", 1),
                    // Port 8 sniffs port 3 in both directions.
                    QJsonObject{{"function", "mirroring-all"}, {"pages", QJsonArray{QJsonArray{0, 1, 8, 1, 3, 0}}}},
                    QJsonObject{{"function", "vlan-port-vlan-all"}, {"pages", QJsonArray{vlanTable}}}}}};
    SimSwitchProcess *peer = e2e.StartSwitches({sw});
    if (!peer)
        return;

    if (!e2e.StartMeshlook())
        return;
    CMeshlookProcess &app = e2e.App();
    auto settings = [&]() { return e2e.Ask("state", QStringLiteral("state")).value(QStringLiteral("settingsWindow")).toObject(); };
    const bool listed = e2e.WaitInTree(a);
    QVERIFY2(listed, app.StandardError().right(3000));
    QVERIFY(e2e.Ask("select " + a.toHex(), QStringLiteral("select")).value(QStringLiteral("found")).toBool());

    // The panel's settings button opens the settings window for this switch.
    QJsonObject state;
    QVERIFY2(QTest::qWaitFor(
                 [&] {
                     e2e.Ask("click pushButtonBaseSetting", QStringLiteral("click"));
                     return (state = settings()).value(QStringLiteral("shown")).toBool();
                 },
                 30000),
             QJsonDocument(state).toJson(QJsonDocument::Compact) + '\n' + app.StandardError().right(3000));
    QCOMPARE(state.value(QStringLiteral("mac")).toString(), QString::fromLatin1(a.toHex()));

    // Every cell read and drawn: the pass has ended, no shown cell says "取得中" any
    // more, and the cells below have been drawn. The window draws its cells at each
    // refresh (every 100 ms) from what has been read; until the first one after the
    // opening, the name and the rows from 68 on are still blank, not "取得中", and a
    // pass can end before that refresh when the GUI thread is kept waiting.
    const QStringList checked{QStringLiteral("0"), QStringLiteral("68"), QStringLiteral("70"), QStringLiteral("72"),
                              QStringLiteral("73")};
    QVERIFY2(QTest::qWaitFor(
                 [&] {
                     state = settings();
                     const QJsonObject drawn = state.value(QStringLiteral("cells")).toObject();
                     return !state.value(QStringLiteral("reading")).toBool()
                            && state.value(QStringLiteral("pending")).toInt() == 0
                            && std::all_of(checked.begin(), checked.end(), [&drawn](const QString &row) {
                                   return !drawn.value(row).toString().isEmpty();
                               });
                 },
                 60000),
             QJsonDocument(state).toJson(QJsonDocument::Compact));
    const QJsonObject cells = state.value(QStringLiteral("cells")).toObject();
    QCOMPARE(cells.value(QStringLiteral("0")).toString(), QStringLiteral("    SW-e2e"));
    // The program runs in a C locale here, so with its English texts.
    QCOMPARE(cells.value(QStringLiteral("68")).toString(), QStringLiteral("    OFF mode"));
    QCOMPARE(cells.value(QStringLiteral("70")).toString(), QStringLiteral("    Used"));
    QCOMPARE(cells.value(QStringLiteral("73")).toString(), QStringLiteral("    Not used"));
    QVERIFY2(cells.value(QStringLiteral("72")).toString().contains(QLatin1Char('8')),
             qPrintable(cells.value(QStringLiteral("72")).toString()));

    const QString folder = QStringLiteral(QT_TESTCASE_BUILDDIR) + QStringLiteral("/artefacts");
    QVERIFY(QDir().mkpath(folder));
    const QString path = folder + QStringLiteral("/settings_window_e2e.png");
    QFile::remove(path);
    QVERIFY(e2e.Ask(QByteArray("grab JXQ4700SettingDisplayUi ") + path.toUtf8(), QStringLiteral("grab"))
                .value(QStringLiteral("saved"))
                .toBool());
    qInfo().noquote() << "the settings window:" << path;

    // A restart confirmed in the window reaches the switch and closes the window; the
    // window's thread waits for none of it.
    e2e.Ask("answer box Ok", QStringLiteral("answer"));
    QVERIFY(e2e.Ask("click switchButton79", QStringLiteral("click")).value(QStringLiteral("found")).toBool());
    QVERIFY2(QTest::qWaitFor([&] { return !(state = settings()).value(QStringLiteral("shown")).toBool(); }, 30000),
             QJsonDocument(state).toJson(QJsonDocument::Compact));
    bool restarted = false;
    for (const QJsonObject &event : peer->Events()) {
        restarted |= event.value(QStringLiteral("event")).toString() == QLatin1String("request")
                     && event.value(QStringLiteral("function")).toInt() == 0x010B; // "restart"
    }
    QVERIFY(restarted);

    app.Send("close");
    QVERIFY(app.WaitForExit(60000));
    QCOMPARE(app.ExitCode(), 0);
}

// Started under "ulimit -f 32": the label-setting file read at start is written again
// at once, and here it is larger than the limit. The write fails, the old file stays
// whole, and the program goes on: no signal ends it.
void TestAppSettingsE2e::saveBeyondTheFileSizeLimitFailsAndTheProgramLives()
{
    QVERIFY2(QFileInfo(MeshlookProgram()).isExecutable(), qPrintable(MeshlookProgram()));
    CAppNamespace netns(QStringLiteral("f"));
    QString whyNot;
    if (!netns.Make(&whyNot))
        MESHLOOK_SKIP_NEEDS_ROOT(whyNot);
    QTemporaryDir home;
    QVERIFY(home.isValid());

    // Room for the settings and the small files of a start, not for a picture of
    // the whole window.
    constexpr rlim_t kLimit = 32 * 1024;
    CMeshlookProcess app(home.path(), home.filePath(QStringLiteral("run")));
    {
        CFileSizeLimit limit(kLimit, CFileSizeLimit::ForStartedPrograms);
        QVERIFY(limit.IsSet());
        QVERIFY(app.Start(netns.Name()));
    }
    const auto status = [&app] {
        return QStringLiteral("exit status %1, code %2; %3")
            .arg(app.ExitStatus() == QProcess::CrashExit ? QStringLiteral("crashed") : QStringLiteral("normal"))
            .arg(app.ExitCode())
            .arg(QString::fromLocal8Bit(app.StandardError().right(2000)));
    };
    QVERIFY2(!app.WaitFor(CMeshlookProcess::Event(QStringLiteral("shown")), 60000).isEmpty(), qPrintable(status()));

    // A picture of the window, saved whole through QSaveFile as every file the
    // program keeps, is larger than the limit: the save fails, and nothing of it stays.
    app.Send("resize 1600 1200");
    QVERIFY2(!app.WaitFor(CMeshlookProcess::Event(QStringLiteral("resize")), 30000).isEmpty(), qPrintable(status()));
    const QString picture = home.filePath(QStringLiteral("window.png"));
    app.Send("screenshot " + picture.toUtf8());
    const QJsonObject saved = app.WaitFor(CMeshlookProcess::Event(QStringLiteral("screenshot")), 30000);
    QVERIFY2(!saved.isEmpty(), qPrintable(status()));
    QCOMPARE(saved.value(QStringLiteral("saved")).toBool(), false);
    QVERIFY2(!app.State().isEmpty(), qPrintable(status()));
    const QStringList left = QDir(home.path()).entryList(QStringList{QStringLiteral("window.png*")}, QDir::Files | QDir::Hidden);
    QVERIFY2(left.isEmpty(), qPrintable(left.join(QLatin1Char(' '))));

    app.Send("close");
    QVERIFY2(app.WaitForExit(60000), qPrintable(status()));
    QCOMPARE(app.ExitStatus(), QProcess::NormalExit);
    QCOMPARE(app.ExitCode(), 0);
}

QTEST_GUILESS_MAIN(TestAppSettingsE2e)
#include "tst_app_settings_e2e.moc"
