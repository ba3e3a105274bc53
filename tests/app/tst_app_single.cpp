// The executable as a user starts it: one instance per user, a second start hands
// over to the first, a stale socket of a crashed run or of another user blocks
// nothing, and the time from the start to the first frame. Every instance runs in a
// network namespace of its own with only a loopback, so nothing is captured or sent
// on the machine's interfaces; without root the test skips.

#include "MeshlookProcess.h"
#include "support/RootTests.h"

#include <QImageReader>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

using namespace AppTest;

namespace {

// A socket file left behind by a process that ended without removing it.
bool MakeStaleSocket(const QString &path, uid_t owner)
{
    const QByteArray name = QFile::encodeName(path);
    sockaddr_un address;
    memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    if (name.size() >= static_cast<int>(sizeof address.sun_path))
        return false;
    memcpy(address.sun_path, name.constData(), static_cast<size_t>(name.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0)
        return false;
    QFile::remove(path);
    const bool bound = ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
    ::close(fd);
    return bound && ::chown(name.constData(), owner, owner) == 0;
}

} // namespace

class TestAppSingle : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void secondStartHandsOverToTheFirst();
    void staleSocketsBlockNothing();
    void closeEndsTheProgramWithOtherWindowsOpen();
    void aDialogWaitsForTheHarness();
    void startUpTime();
    void commandLine_data();
    void commandLine();
    void snapshotFileNamedReachesTheWindow();

private:
    QTemporaryDir m_dir;
    std::unique_ptr<CAppNamespace> m_netns;
};

void TestAppSingle::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY2(QFileInfo(MeshlookProgram()).isExecutable(), qPrintable(MeshlookProgram()));
    m_netns.reset(new CAppNamespace(QStringLiteral("s")));
    QString whyNot;
    if (!m_netns->Make(&whyNot))
        MESHLOOK_SKIP_NEEDS_ROOT(qPrintable(whyNot));
}

void TestAppSingle::secondStartHandsOverToTheFirst()
{
    const QString home = m_dir.filePath(QStringLiteral("hand-over"));
    const QString runtime = home + QStringLiteral("/run");
    CMeshlookProcess first(home, runtime);
    QVERIFY(first.Start(m_netns->Name()));
    QVERIFY2(!first.WaitFor(CMeshlookProcess::Event(QStringLiteral("shown")), 60000).isEmpty(), first.StandardError());
    // No interface in this namespace: the start says so once (in English, as the
    // test's locale is not Japanese and the translation lies beside the program).
    const QString noInterface = first.Events().first().value("text").toString();
    QVERIFY2(noInterface == QStringLiteral("PCにネットワークインターフェースがありません。")
                 || noInterface == QStringLiteral("This computer has no network interface."),
             qPrintable(noInterface));
    QCOMPARE(first.State().value("activations").toInt(), 0);

    CMeshlookProcess second(home, runtime);
    QVERIFY(second.Start(m_netns->Name()));
    QVERIFY(second.WaitForExit(20000));
    // Its own waits are a second each; a start on a loaded machine takes seconds more,
    // but never the first instance's 30 s read wait.
    QVERIFY2(second.ElapsedMs() < 15000, qPrintable(QString::number(second.ElapsedMs())));
    QCOMPARE(second.ExitStatus(), QProcess::NormalExit);
    QCOMPARE(second.ExitCode(), 0);
    QVERIFY(second.Events().isEmpty()); // no window, no box
    QTRY_COMPARE_WITH_TIMEOUT(first.State().value("activations").toInt(), 1, 5000);

    first.Send("close");
    QVERIFY(first.WaitForExit(30000));
    QCOMPARE(first.ExitCode(), 0);
    // After a normal end the next start is the first instance again.
    CMeshlookProcess third(home, runtime);
    QVERIFY(third.Start(m_netns->Name()));
    QVERIFY(!third.WaitFor(CMeshlookProcess::Event(QStringLiteral("shown")), 60000).isEmpty());
    third.Send("close");
    QVERIFY(third.WaitForExit(30000));
}

void TestAppSingle::staleSocketsBlockNothing()
{
    const QString home = m_dir.filePath(QStringLiteral("stale"));
    const QString runtime = home + QStringLiteral("/run");
    QDir().mkpath(runtime);
    // A crashed run's sockets in our own folder, and another user's where a shared
    // name in the temporary folder would have put them.
    QVERIFY(MakeStaleSocket(runtime + QStringLiteral("/MeshlookMulti-Start"), getuid()));
    QVERIFY(MakeStaleSocket(runtime + QStringLiteral("/Qvz-Monitor_MultiStart"), getuid()));
    const QString shared = QDir::tempPath() + QStringLiteral("/MeshlookMulti-Start");
    const bool sharedMade = !QFileInfo::exists(shared) && MakeStaleSocket(shared, 65534);

    CMeshlookProcess first(home, runtime);
    QVERIFY(first.Start(m_netns->Name()));
    QVERIFY2(!first.WaitFor(CMeshlookProcess::Event(QStringLiteral("shown")), 60000).isEmpty(), first.StandardError());
    // It listens: a second start finds it.
    CMeshlookProcess second(home, runtime);
    QVERIFY(second.Start(m_netns->Name()));
    QVERIFY(second.WaitForExit(20000));
    QCOMPARE(second.ExitCode(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(first.State().value("activations").toInt(), 1, 5000);
    first.Send("close");
    QVERIFY(first.WaitForExit(30000));
    if (sharedMade)
        QFile::remove(shared);
}

// The whole map is a window of its own: closing the main window while it is open
// still ends the process, within the shutdown's limit, and the next start is the
// first instance again (no process left behind holding the single-instance socket).
void TestAppSingle::closeEndsTheProgramWithOtherWindowsOpen()
{
    const QString home = m_dir.filePath(QStringLiteral("other-windows"));
    const QString runtime = home + QStringLiteral("/run");
    CMeshlookProcess first(home, runtime);
    QVERIFY(first.Start(m_netns->Name()));
    QVERIFY2(!first.WaitFor(CMeshlookProcess::Event(QStringLiteral("shown")), 60000).isEmpty(), first.StandardError());
    const int from = first.Events().size();
    first.Send("click pushButtonWholemap");
    QVERIFY(first.WaitFor(CMeshlookProcess::Event(QStringLiteral("click")), 30000, from).value("found").toBool());
    QTRY_VERIFY_WITH_TIMEOUT(first.State(30000).value("windows").toInt() >= 2, 30000);

    first.Send("close");
    // A hang shows as a process still running long after the 3 s limit.
    QVERIFY2(first.WaitForExit(60000), first.StandardError().right(3000));
    QCOMPARE(first.ExitStatus(), QProcess::NormalExit);
    QCOMPARE(first.ExitCode(), 0);

    CMeshlookProcess next(home, runtime);
    QVERIFY(next.Start(m_netns->Name()));
    QVERIFY2(!next.WaitFor(CMeshlookProcess::Event(QStringLiteral("shown")), 60000).isEmpty(), next.StandardError());
    next.Send("close");
    QVERIFY(next.WaitForExit(60000));
}

// A dialog a click opens stays on screen, a window of its own, until the harness
// answers it: the harness grabs it first, and the click's own line comes once the
// dialog has ended.
void TestAppSingle::aDialogWaitsForTheHarness()
{
    const QString home = m_dir.filePath(QStringLiteral("dialog"));
    CMeshlookProcess app(home, home + QStringLiteral("/run"));
    QVERIFY(app.Start(m_netns->Name()));
    QVERIFY2(!app.WaitFor(CMeshlookProcess::Event(QStringLiteral("shown")), 60000).isEmpty(), app.StandardError());
    const int from = app.Events().size();
    app.Send("click pushButtonPing");
    const QJsonObject dialog = app.WaitFor(CMeshlookProcess::Event(QStringLiteral("dialog")), 30000, from);
    QCOMPARE(dialog.value("name").toString(), QStringLiteral("PingSendDialog"));
    QCOMPARE(app.State(30000).value("windows").toInt(), 2);

    const QString png = qEnvironmentVariable("MESHLOOK_BIN_DIR", home) + QStringLiteral("/tst_app_single_ping dialog.png");
    QFile::remove(png);
    app.Send("grab PingSendDialog " + png.toUtf8());
    const QJsonObject grab = app.WaitFor(CMeshlookProcess::Event(QStringLiteral("grab")), 30000, from);
    QVERIFY(grab.value("found").toBool() && grab.value("saved").toBool());
    QImageReader reader(png);
    QCOMPARE(reader.format(), QByteArray("png"));
    QVERIFY(!reader.size().isEmpty());
    for (int i = from; i < app.Events().size(); ++i)
        QVERIFY(app.Events().at(i).value("event").toString() != QLatin1String("click"));

    app.Send("answer exec reject");
    QVERIFY(app.WaitFor(CMeshlookProcess::Event(QStringLiteral("click")), 30000, from).value("found").toBool());
    QCOMPARE(app.State(30000).value("windows").toInt(), 1);
    app.Send("close");
    QVERIFY2(app.WaitForExit(60000), app.StandardError().right(3000));
    QVERIFY2(app.ExitCode() == 0, app.StandardError().right(3000));
}

void TestAppSingle::startUpTime()
{
    QList<qint64> times;
    for (int run = 0; run < 5; ++run) {
        const QString home = m_dir.filePath(QStringLiteral("timing%1").arg(run));
        CMeshlookProcess app(home, home + QStringLiteral("/run"));
        QVERIFY(app.Start(m_netns->Name()));
        const QJsonObject shown = app.WaitFor(CMeshlookProcess::Event(QStringLiteral("shown")), 60000);
        QVERIFY(!shown.isEmpty());
        times.append(app.Arrivals().at(app.Events().indexOf(shown)));
        app.Send("close");
        QVERIFY(app.WaitForExit(30000));
    }
    std::sort(times.begin(), times.end());
    qInfo("start to first frame: median %lld ms (%lld %lld %lld %lld %lld)", times.at(2), times.at(0), times.at(1),
          times.at(2), times.at(3), times.at(4));
    // The figure that matters comes from a release build on a quiet machine; this one
    // may carry sanitizers and share the machine with other tests, so it is only reported.
}

QTEST_GUILESS_MAIN(TestAppSingle)
#include "tst_app_single.moc"

void TestAppSingle::commandLine_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QByteArray>("output"); // what standard output says (exit 0) or standard error (2)
    QTest::addColumn<bool>("display");      // false: no window system can be reached

    // Each is answered alike with a display and without one (a terminal over ssh, a
    // service): before any window system is needed.
    for (const bool display : {true, false}) {
        const char *const where = display ? "" : ", no display";
        QTest::addRow("--help prints the usage%s", where)
            << QStringList{QStringLiteral("--help")} << 0 << QByteArray("[SNAPSHOT-FILE]") << display;
        QTest::addRow("-h prints the usage%s", where)
            << QStringList{QStringLiteral("-h")} << 0 << QByteArray("[SNAPSHOT-FILE]") << display;
        QTest::addRow("help after a file name%s", where)
            << QStringList{QStringLiteral("a.nms"), QStringLiteral("--help")} << 0 << QByteArray("[SNAPSHOT-FILE]")
            << display;
        QTest::addRow("help after Qt's own options%s", where)
            << QStringList{QStringLiteral("-style"), QStringLiteral("fusion"), QStringLiteral("-reverse"),
                           QStringLiteral("--help")}
            << 0 << QByteArray("[SNAPSHOT-FILE]") << display;
        QTest::addRow("an option not known is refused%s", where)
            << QStringList{QStringLiteral("--bogus")} << 2 << QByteArray("bogus") << display;
        QTest::addRow("two files are refused%s", where)
            << QStringList{QStringLiteral("a.nms"), QStringLiteral("b.nms")} << 2 << QByteArray("[SNAPSHOT-FILE]")
            << display;
        QTest::addRow("two files beside Qt's own options are refused%s", where)
            << QStringList{QStringLiteral("-style=fusion"), QStringLiteral("a.nms"), QStringLiteral("-qwindowtitle"),
                           QStringLiteral("t"), QStringLiteral("b.nms")}
            << 2 << QByteArray("[SNAPSHOT-FILE]") << display;
    }
}

// Help and refusals answer at once, with no window and nothing read: before, any one
// word (--help too) was taken as the name of the snapshot file to start from.
void TestAppSingle::commandLine()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QByteArray, output);
    QFETCH(bool, display);
    const QString home = m_dir.filePath(QStringLiteral("command-line-%1").arg(QTest::currentDataTag()));
    CMeshlookProcess program(home, home + QStringLiteral("/run"));
    // Qt's own X11 platform with no display to reach: the application object would end
    // the program on its platform error (134) before it read a word.
    const QStringList noDisplay{QStringLiteral("QT_QPA_PLATFORM=xcb"), QStringLiteral("DISPLAY="),
                                QStringLiteral("WAYLAND_DISPLAY=")};
    QVERIFY(program.Start(m_netns->Name(), display ? QStringList() : noDisplay, arguments));
    QVERIFY2(program.WaitForExit(30000), "the program did not end: it took the arguments for a snapshot file");
    QCOMPARE(program.ExitStatus(), QProcess::NormalExit);
    QVERIFY2(program.Events().isEmpty(), program.StandardOutput().constData()); // no window, no box
    QCOMPARE(program.ExitCode(), exitCode);
    const QByteArray said = exitCode == 0 ? program.StandardOutput() : program.StandardError();
    QVERIFY2(said.contains(output), said.constData());
    // Nothing was made in the user's folders.
    const QStringList made = QDir(home).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    QCOMPARE(made, QStringList{QStringLiteral("run")});
}

// The one file named is the one the window starts from (here one that is not there,
// which the window says at once).
void TestAppSingle::snapshotFileNamedReachesTheWindow()
{
    const QString home = m_dir.filePath(QStringLiteral("named-snapshot"));
    CMeshlookProcess program(home, home + QStringLiteral("/run"));
    QVERIFY(program.Start(m_netns->Name(), {}, {home + QStringLiteral("/none.nms")}));
    const QJsonObject box = program.WaitFor(
        [](const QJsonObject &e) {
            const QString text = e.value(QStringLiteral("text")).toString();
            return text == QStringLiteral("指定されたスナップショットファイルからの起動に失敗しました。")
                || text.contains(QStringLiteral("snapshot file"), Qt::CaseInsensitive);
        },
        60000);
    QVERIFY2(!box.isEmpty(), program.StandardOutput().constData());
    program.Send("close");
    QVERIFY(program.WaitForExit(30000));
}
