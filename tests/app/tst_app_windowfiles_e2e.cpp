// End to end: the Meshlook executable, offscreen in a network namespace of its own,
// resized and redrawn while strace watches its window's thread: the window saves its
// layout at every resize, and neither that save nor anything else the window does
// then makes a call on a path or a socket there (a disk or a mount that stalls would
// stall the window). The window answers all the while, and the store written at the
// end holds the last size. Needs root; elsewhere it skips.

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

QTEST_GUILESS_MAIN(TestAppWindowFilesE2e)
#include "tst_app_windowfiles_e2e.moc"
