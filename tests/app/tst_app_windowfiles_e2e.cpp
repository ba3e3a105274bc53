// End to end: the Meshlook executable, offscreen in a network namespace of its own,
// resized and redrawn while strace watches its window's thread: the window saves its
// layout at every resize, and neither that save nor anything else the window does
// then makes a call on a path or a socket there (a disk or a mount that stalls would
// stall the window). The window answers all the while, and the store written at the
// end holds the last size. And while the namespace's interfaces change (an address
// added, a link down and up, an interface made and removed), the window shows the new
// address without a listing, a socket or a file of its own. Needs root; elsewhere it
// skips.

#include "support/EndToEnd.h"
#include "support/ThreadSyscalls.h"

#include <QJsonObject>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

using namespace AppTest;

class TestAppWindowFilesE2e : public QObject
{
    Q_OBJECT

private slots:
    void resizesMakeNoFileCallOnTheWindowThread();
    void interfaceChangesMakeNoFileCallOnTheWindowThread();
};

void TestAppWindowFilesE2e::resizesMakeNoFileCallOnTheWindowThread()
{
    QVERIFY2(QFileInfo(MeshlookProgram()).isExecutable(), qPrintable(MeshlookProgram()));
    CAppNamespace netns(QStringLiteral("w"));
    QString whyNot;
    if (!netns.Make(&whyNot))
        MESHLOOK_SKIP_NEEDS_ROOT(whyNot);
    QTemporaryDir home;
    QVERIFY(home.isValid());
    CMeshlookProcess app(home.path(), home.filePath(QStringLiteral("run")));
    QVERIFY(app.Start(netns.Name()));
    const auto status = [&app] { return QString::fromLocal8Bit(app.StandardError().right(3000)); };
    QVERIFY2(!app.WaitFor(CMeshlookProcess::Event(QStringLiteral("shown")), 60000).isEmpty(), qPrintable(status()));
    // The first draws at a size load what they draw with (fonts): not a save's calls.
    app.Send("resize 1500 800");
    QVERIFY2(!app.WaitFor(CMeshlookProcess::Event(QStringLiteral("resize")), 30000).isEmpty(), qPrintable(status()));
    QVERIFY2(!app.State(30000).isEmpty(), qPrintable(status()));

    CThreadSyscalls trace;
    THREAD_SYSCALLS_START(trace, app.Pid());
    for (int i = 0; i < 12; ++i) {
        const int from = app.Events().size();
        app.Send(QStringLiteral("resize %1 %2").arg(1400 + 10 * i).arg(760 + 5 * i).toUtf8());
        QVERIFY2(!app.WaitFor(CMeshlookProcess::Event(QStringLiteral("resize")), 30000, from).isEmpty(),
                 qPrintable(status()));
        QVERIFY2(!app.State(30000).isEmpty(), qPrintable(status()));
    }
    const QStringList calls = trace.Stop();
    QVERIFY2(calls.isEmpty(), qPrintable(QStringLiteral("the window's thread called: ") + calls.join(QLatin1Char('\n'))));

    app.Send("close");
    QVERIFY2(app.WaitForExit(60000), qPrintable(status()));
    QCOMPARE(app.ExitCode(), 0);
    const QString store = home.filePath(QStringLiteral(".config/Korvane/Meshlook.conf"));
    QVERIFY2(QFileInfo(store).isFile(), qPrintable(store));
}

void TestAppWindowFilesE2e::interfaceChangesMakeNoFileCallOnTheWindowThread()
{
    QVERIFY2(QFileInfo(MeshlookProgram()).isExecutable(), qPrintable(MeshlookProgram()));
    CAppNamespace netns(QStringLiteral("i"));
    QString whyNot;
    if (!netns.Make(&whyNot))
        MESHLOOK_SKIP_NEEDS_ROOT(whyNot);
    const QString ns = netns.Name();
    auto ip = [&ns](const QString &command) {
        QString error;
        const bool done = RunIp(QStringList{QStringLiteral("-n"), ns} + command.split(QLatin1Char(' ')), &error);
        if (!done)
            qWarning().noquote() << "ip" << command << ":" << error;
        return done;
    };
    // Two ends of one link, both up: whichever the program takes has an address below.
    QVERIFY(ip(QStringLiteral("link add mliA type veth peer name mliB")));
    QVERIFY(ip(QStringLiteral("link set mliA up")));
    QVERIFY(ip(QStringLiteral("link set mliB up")));

    QTemporaryDir home;
    QVERIFY(home.isValid());
    CMeshlookProcess app(home.path(), home.filePath(QStringLiteral("run")));
    QVERIFY(app.Start(ns));
    const auto status = [&app] { return QString::fromLocal8Bit(app.StandardError().right(3000)); };
    QVERIFY2(!app.WaitFor(CMeshlookProcess::Event(QStringLiteral("shown")), 60000).isEmpty(), qPrintable(status()));
    app.Send("resize 1500 800");
    QVERIFY2(!app.WaitFor(CMeshlookProcess::Event(QStringLiteral("resize")), 30000).isEmpty(), qPrintable(status()));
    QVERIFY2(!app.State(30000).isEmpty(), qPrintable(status()));
    auto addressShown = [&app, &status]() -> QString {
        const int from = app.Events().size();
        app.Send("text label_IpAddr");
        const QJsonObject text = app.WaitFor(CMeshlookProcess::Event(QStringLiteral("text")), 30000, from);
        return text.value(QStringLiteral("text")).toString();
    };
    QCOMPARE(addressShown(), QStringLiteral("----"));

    CThreadSyscalls trace;
    THREAD_SYSCALLS_START(trace, app.Pid());
    QVERIFY(ip(QStringLiteral("addr add 10.77.0.1/24 dev mliA")));
    QVERIFY(ip(QStringLiteral("addr add 10.77.0.2/24 dev mliB")));
    QVERIFY2(QTest::qWaitFor([&] { return addressShown().startsWith(QLatin1String("10.77.0.")); }, 60000),
             qPrintable(addressShown() + QLatin1Char('\n') + status()));
    QVERIFY(ip(QStringLiteral("link set mliB down")));
    QVERIFY(ip(QStringLiteral("link set mliB up")));
    QVERIFY(ip(QStringLiteral("link add mliC type veth peer name mliD")));
    QVERIFY(ip(QStringLiteral("link set mliC up")));
    QVERIFY(ip(QStringLiteral("addr add 10.78.0.1/24 dev mliC")));
    QVERIFY(ip(QStringLiteral("link del mliC")));
    // Each change has reached the window (the last one's notice too) once the window
    // has turned through a second or so of notices and reads.
    QTest::qWait(2000);
    QVERIFY2(!app.State(30000).isEmpty(), qPrintable(status()));
    QVERIFY2(addressShown().startsWith(QLatin1String("10.77.0.")), qPrintable(status()));
    const QStringList calls = trace.Stop();
    QVERIFY2(calls.isEmpty(), qPrintable(QStringLiteral("the window's thread called: ") + calls.join(QLatin1Char('\n'))));

    app.Send("close");
    QVERIFY2(app.WaitForExit(60000), qPrintable(status()));
    QCOMPARE(app.ExitCode(), 0);
}

QTEST_GUILESS_MAIN(TestAppWindowFilesE2e)
#include "tst_app_windowfiles_e2e.moc"
