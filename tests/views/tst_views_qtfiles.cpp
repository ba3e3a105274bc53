// The files Qt reads or writes for the program on its own. Qt's file dialogs: whatever
// lies where Qt or the program used to keep their state (a lock left by a killed save,
// another's lock, a large or garbled state, a FIFO), a real file dialog of the dialog
// seam opens and closes at once, and no state file, lock or temporary of it is read,
// made or changed anywhere. The desktop's kdeglobals, which Qt's KDE theme reads as the
// application is built: whatever it holds, the program starts.

#include "views/QvzUserDialogs.h"

#include "support/OwnXServer.h"
#include "support/OwnTestHome.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QDir>
#include <QDirIterator>
#include <QMap>
#include <QSysInfo>
#include <QFileDialog>
#include <QFileInfo>
#include <QSettings>
#include <QTimer>
#include <QtTest>

#include <cstdio>

#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

QByteArray ReadFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

bool WriteFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

bool IsFifo(const QString &path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISFIFO(st.st_mode);
}

// Puts at `path` what `kind` says, and `lock` in its lock file unless null: "file" the
// bytes `state`, "fifo" a FIFO, "fifo lock" the bytes and a FIFO in place of the lock.
bool Place(const QString &path, const QString &kind, const QByteArray &state, const QByteArray &lock)
{
    const QString lockPath = path + QStringLiteral(".lock");
    QFile::remove(path);
    QFile::remove(lockPath);
    if (!QDir().mkpath(QFileInfo(path).path()))
        return false;
    if (kind == QLatin1String("fifo"))
        return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
    if (kind == QLatin1String("fifo lock") && ::mkfifo(QFile::encodeName(lockPath).constData(), 0600) != 0)
        return false;
    if (!lock.isNull() && !WriteFile(lockPath, lock))
        return false;
    return WriteFile(path, state);
}

// What lies under `root` by the names Qt gives a settings file, its lock and its
// temporaries: each path with its bytes, or "<fifo>".
QMap<QString, QByteArray> StateFiles(const QString &root)
{
    QMap<QString, QByteArray> found;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString name = it.fileName();
        if (!name.startsWith(QLatin1String("QtProject")) && !name.endsWith(QLatin1String(".lock")))
            continue;
        found.insert(path, IsFifo(path) ? QByteArray("<fifo>") : ReadFile(path));
    }
    return found;
}

// Runs `work` in a forked child; its exit code, or 128 + the signal that ended it.
template <typename Work>
int InChild(Work work)
{
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        // The test library's crash handler would report the child's end as the test's.
        for (const int signal : {SIGILL, SIGSEGV, SIGABRT, SIGBUS, SIGFPE})
            std::signal(signal, SIG_DFL);
        // A dialog that never opens (an open blocked on a FIFO) ends the child.
        std::signal(SIGALRM, SIG_DFL);
        ::alarm(120);
        ::_exit(work());
    }
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

const QByteArray kGarbled = "@Variant(\\0\\0\\0\\xGB2310\\0\\x1)";

// Makes the test binary, started with it, do what the program does at start: the
// theme files checked, then the application object built (under the platform the
// environment names) and its loop turned once.
const char kStartAsProgram[] = "--start-as-program";

int StartAsProgram(int argc, char **argv)
{
    QvzAvoidUnsafeThemeFiles();
    QApplication app(argc, argv);
    QTimer::singleShot(0, &app, &QCoreApplication::quit);
    return app.exec();
}

} // namespace

class TestViewsQtFiles : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void realDialogOpensWhateverTheStateHolds_data();
    void realDialogOpensWhateverTheStateHolds();
    void qtSettingsLieWhereNothingCanBe();
    void desktopThemeFileNeverStopsTheStart_data();
    void desktopThemeFileNeverStopsTheStart();

private:
    // Where Qt keeps the dialogs' state unless told otherwise, and where the program
    // once had Qt keep it.
    QString m_qtPlace;
    QString m_oldOwnPlace;
    CXServer m_x;
    QString m_display;
};

void TestViewsQtFiles::initTestCase()
{
    OwnTestHome::Enter();
    QCoreApplication::setOrganizationName(QStringLiteral("Korvane"));
    QCoreApplication::setApplicationName(QStringLiteral("Meshlook"));
    m_qtPlace = QSettings(QSettings::UserScope, QStringLiteral("QtProject")).fileName();
    QVERIFY(m_qtPlace.startsWith(QDir::homePath()));
    QVERIFY(QDir().mkpath(QFileInfo(m_qtPlace).path()));
    m_oldOwnPlace = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)
                    + QStringLiteral("/filedialog/QtProject.conf");
    QVERIFY(m_oldOwnPlace.startsWith(QDir::homePath()));
}

void TestViewsQtFiles::realDialogOpensWhateverTheStateHolds_data()
{
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QByteArray>("state");
    QTest::addColumn<QByteArray>("lock");
    const QByteArray plain = "[FileDialog]\nlastVisited=file:///tmp\nviewMode=Detail\n";
    QTest::newRow("garbled object, last folder")
        << "open" << "file" << QByteArray("[FileDialog]\nlastVisited=" + kGarbled + "\n") << QByteArray();
    QTest::newRow("garbled object in the history list")
        << "open" << "file" << QByteArray("[FileDialog]\nhistory=file:///tmp, " + kGarbled + "\n") << QByteArray();
    QTest::newRow("garbled object, save dialog")
        << "save" << "file" << QByteArray("[FileDialog]\nqtVersion=" + kGarbled + "\n") << QByteArray();
    QTest::newRow("garbled object, folder chooser")
        << "folder" << "file" << QByteArray("[FileDialog]\nsidebarWidth=" + kGarbled + "\n") << QByteArray();
    QTest::newRow("garbled header state")
        << "open" << "file"
        << QByteArray("[FileDialog]\ntreeViewHeader=@ByteArray(\\0\\0\\0\\xff\\xff\\xff\\xff\\xff\\0\\0\\0\\x4)\n")
        << QByteArray();
    QTest::newRow("garbled old whole state")
        << "open" << "file" << QByteArray("[Qt]\nfiledialog=@ByteArray(\\0\\0\\0\\xbe\\xff\\xff\\xff\\xff)\n")
        << QByteArray();
    QTest::newRow("huge value") << "open" << "file"
                                << QByteArray("[FileDialog]\nlastVisited=" + QByteArray(4 << 20, 'x') + "\n")
                                << QByteArray();
    // Well inside any bound a reader would set: Qt lays out each shortcut and the side bar.
    QByteArray shortcuts = "[FileDialog]\nsidebarWidth=2147483647\nshortcuts=file:";
    for (int i = 0; i < 3000; ++i)
        shortcuts += ", file:///home/user/f" + QByteArray::number(i);
    shortcuts += "\n";
    QTest::newRow("a side bar of 2147483647 pixels with 3,000 shortcuts")
        << "open" << "file" << shortcuts << QByteArray();
    QTest::newRow("FIFO in its place") << "open" << "fifo" << QByteArray() << QByteArray();
    QTest::newRow("FIFO in place of its lock file") << "open" << "fifo lock" << plain << QByteArray();
    // Each lock makes Qt's save wait until the lock is thought stale.
    QTest::newRow("empty lock left by a killed save") << "open" << "file" << plain << QByteArray("");
    QTest::newRow("another host's lock")
        << "save" << "file" << plain << QByteArray("4242\nMeshlook\nanother-host.example\n");
    // This test process's own, under its own name and host: alive and not stale.
    const QByteArray live = QByteArray::number(qint64(::getpid())) + '\n'
                            + QFileInfo(QCoreApplication::applicationFilePath()).fileName().toUtf8() + '\n'
                            + QSysInfo::machineHostName().toUtf8() + '\n';
    QTest::newRow("lock of a live process") << "folder" << "file" << plain << live;
}

// The dialog opens (it is found shown, then cancelled) and closes in a child process,
// which a crash or a blocked open would end, while a timer of the child's own keeps
// firing; nothing where Qt or the program kept the state is read, made or changed.
void TestViewsQtFiles::realDialogOpensWhateverTheStateHolds()
{
    QFETCH(QString, dialog);
    QFETCH(QString, kind);
    QFETCH(QByteArray, state);
    QFETCH(QByteArray, lock);
    QVERIFY(Place(m_qtPlace, kind, state, lock));
    QVERIFY(Place(m_oldOwnPlace, kind, state, lock));
    const QMap<QString, QByteArray> before = StateFiles(QDir::homePath());
    QVERIFY(before.contains(m_qtPlace) && before.contains(m_oldOwnPlace));
    const QString screenshot = QDir::current().filePath(QStringLiteral("filedialogstate.png"));
    const bool first = QTest::currentDataTag() == QLatin1String("garbled object, last folder");
    // Far beyond a dialog's opening on a busy machine, far below a wait for a lock.
    const qint64 kStallMs = 15000;
    const int code = InChild([&] {
        bool shown = false;
        int sidebar = 0;
        QTimer look;
        QObject::connect(&look, &QTimer::timeout, [&] {
            for (QWidget *widget : QApplication::topLevelWidgets()) {
                auto *open = qobject_cast<QFileDialog *>(widget);
                if (!open || !open->isVisible())
                    continue;
                shown = true;
                sidebar = qMax(sidebar, open->sidebarUrls().size());
                if (first)
                    open->grab().save(screenshot);
                open->reject();
            }
        });
        look.start(20);
        QElapsedTimer sinceTick;
        qint64 stall = 0;
        QTimer tick;
        QObject::connect(&tick, &QTimer::timeout, [&] { stall = qMax(stall, sinceTick.restart()); });
        sinceTick.start();
        tick.start(50);
        CQvzUserDialogs real;
        const QString folder = QDir::homePath();
        const QString chosen = dialog == QLatin1String("save")     ? real.GetSaveFileName(nullptr, "Save", folder, "*")
                               : dialog == QLatin1String("folder") ? real.GetExistingDirectory(nullptr, "Folder", folder)
                                                                   : real.GetOpenFileName(nullptr, "Open", folder, "*");
        stall = qMax(stall, sinceTick.elapsed());
        const int faults = (shown && chosen.isEmpty() ? 0 : 1) | (stall < kStallMs ? 0 : 2) | (sidebar < 100 ? 0 : 4);
        if (faults)
            std::fprintf(stderr, "dialog shown: %d, side bar entries: %d, longest stall: %lld ms\n", int(shown),
                         sidebar, static_cast<long long>(stall));
        return faults;
    });
    QVERIFY2(code >= 0 && code < 8, qPrintable(QStringLiteral("the dialog's process ended with %1").arg(code)));
    QVERIFY2(!(code & 1), "the dialog was not shown, or not cancelled");
    QVERIFY2(!(code & 2), "the window stood still for 15 s or more while the dialog opened or closed");
    QVERIFY2(!(code & 4), "the dialog laid out the shortcuts a state file held");
    // Every file by those names is as it was; none was made, none taken away.
    const QMap<QString, QByteArray> after = StateFiles(QDir::homePath());
    QCOMPARE(after.keys(), before.keys());
    for (auto it = before.cbegin(); it != before.cend(); ++it)
        QVERIFY2(after.value(it.key()) == it.value(), qPrintable(it.key() + QStringLiteral(" was changed")));
    QFile::remove(m_qtPlace + QStringLiteral(".lock"));
    QFile::remove(m_oldOwnPlace + QStringLiteral(".lock"));
}

// Both forms and both scopes of QSettings, each name alike, lie where nothing can be:
// a settings object made there reads nothing and its write is refused at once, with
// nothing made (no folder, no lock, no temporary).
void TestViewsQtFiles::qtSettingsLieWhereNothingCanBe()
{
    QvzKeepQtSettingsOffDisk();
    const QMap<QString, QByteArray> before = StateFiles(QDir::homePath());
    for (const QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat}) {
        for (const QSettings::Scope scope : {QSettings::UserScope, QSettings::SystemScope}) {
            QSettings settings(format, scope, QStringLiteral("QtProject"));
            QVERIFY2(settings.fileName().startsWith(QvzQtSettingsFolder() + QLatin1Char('/')),
                     qPrintable(settings.fileName()));
            QVERIFY(settings.allKeys().isEmpty());
            settings.setValue(QStringLiteral("FileDialog/lastVisited"), QStringLiteral("file:///tmp"));
            settings.sync();
            QCOMPARE(settings.status(), QSettings::AccessError);
            QVERIFY(!QFileInfo::exists(settings.fileName()));
            QVERIFY(!QFileInfo::exists(settings.fileName() + QStringLiteral(".lock")));
        }
    }
    QCOMPARE(StateFiles(QDir::homePath()).keys(), before.keys());
}

void TestViewsQtFiles::desktopThemeFileNeverStopsTheStart_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QByteArray>("settings");
    // Whether the program leaves Qt's KDE theme for the generic one.
    QTest::addColumn<bool>("avoided");
    QTest::newRow("a desktop's own settings")
        << "file" << QByteArray("[General]\nfont=Noto Sans,10,-1,5,50,0,0,0,0,0\n[Icons]\nTheme=breeze\n") << false;
    QTest::newRow("garbled object, a font")
        << "file" << QByteArray("[General]\nfont=" + kGarbled + "\n[Icons]\nTheme=breeze\n") << true;
    QTest::newRow("garbled object, another key of a section read")
        << "file" << QByteArray("[KDE]\nSingleClick=false\nAnything=" + kGarbled + "\n") << true;
    QTest::newRow("huge") << "file" << QByteArray("[General]\nfont=" + QByteArray(2 << 20, 'x') + "\n") << true;
    QTest::newRow("FIFO in its place") << "fifo" << QByteArray() << true;
}

// The test binary started as the program under Xvfb on a KDE desktop: it starts and
// ends whole, and says so when it left the theme.
void TestViewsQtFiles::desktopThemeFileNeverStopsTheStart()
{
    QFETCH(QString, kind);
    QFETCH(QByteArray, settings);
    QFETCH(bool, avoided);
    if (m_display.isEmpty())
        m_display = m_x.Start(QStringLiteral("800x600x24"), 30000);
    if (m_display.isEmpty())
        QSKIP("no X server (Xvfb) to start under: Qt takes a desktop's theme only under a window system");
    const QString config = QDir::homePath() + QStringLiteral("/.config");
    QVERIFY(QDir().mkpath(config));
    QVERIFY(Place(config + QStringLiteral("/kdeglobals"), kind, settings, QByteArray()));
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"XDG_CONFIG_HOME", "XDG_CONFIG_DIRS", "QT_QPA_PLATFORMTHEME", "KDEHOME", "KDEDIRS"})
        environment.remove(QString::fromLatin1(name));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("DISPLAY"), m_display);
    environment.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), QStringLiteral("KDE"));
    environment.insert(QStringLiteral("KDE_FULL_SESSION"), QStringLiteral("true"));
    environment.insert(QStringLiteral("KDE_SESSION_VERSION"), QStringLiteral("5"));
    program.setProcessEnvironment(environment);
    program.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(kStartAsProgram)});
    QVERIFY(program.waitForStarted(30000));
    // A bound that only a start blocked for ever (a FIFO opened) reaches.
    const bool ended = program.waitForFinished(120000);
    if (!ended)
        program.kill();
    const QByteArray said = program.readAllStandardError();
    QVERIFY2(ended, said.constData());
    QVERIFY2(program.exitStatus() == QProcess::NormalExit && program.exitCode() == 0, said.constData());
    QCOMPARE(said.contains("generic theme taken"), avoided);
    QFile::remove(config + QStringLiteral("/kdeglobals"));
}

int main(int argc, char *argv[])
{
    if (argc > 1 && qstrcmp(argv[1], kStartAsProgram) == 0)
        return StartAsProgram(argc, argv);
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    TestViewsQtFiles test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_views_qtfiles.moc"
